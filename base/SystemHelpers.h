// base/SystemHelpers.h: message boxes, the keep-above switch, power-off, the program and temporary
// folders, the image path of a process and the cores it may use. None of them raises.
#pragma once

#include "rtl/System.h"
#include "win/user32/winwindow.h"

namespace base {

using rtl::String;

void ShowMessageBox(const String& Text, const String& Caption, HWND OwnerWindow, UINT Flags);
void ShowWarningBox(const String& Text, const String& Caption, HWND OwnerWindow);
// The identifier of the button pressed (IDYES, IDNO...).
int ShowQuestionBox(const String& Text, const String& Caption, HWND OwnerWindow, UINT Flags);

bool SetWindowTopmost(HWND Window, bool Topmost);

// Enables the shutdown privilege and asks the platform to power off (ExitWindowsEx, which goes to the
// login manager and never forces: nobody's unsaved work is thrown away). True when both succeed.
bool PowerOffWindows();

// The executable's folder without a trailing delimiter ("/" for the root).
String GetAppDir();
// TMPDIR (else /tmp) with a trailing '/'; Default when that comes out empty.
String GetTempDirDef(const String& Default);
// The full image path of a running process; empty when there is none or access is denied.
String GetProcessFileName(int ProcessID);

// The cores this process may run on (its affinity, as `taskset` sets it), at least 1: what work spread
// over threads can use, which on a shared machine is fewer than the machine has.
unsigned UsableCoreCount();

} // namespace base
