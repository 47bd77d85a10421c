/*
 * Gives the program small services from the system: message boxes, window stacking, powering off,
 * program and temporary folders, and the number of usable cores. Win32-style calls serve the
 * windows and the shutdown, while paths and cores come from the environment, /proc and the
 * scheduler. The functions keep no state between calls and need no set order.
 */
#include "base/SystemHelpers.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/Strings.h"
#include "win/advapi32/winreg.h"
#include "win/kernel32/synchapi.h"
#include "win/kernel32/winbase.h"
#include "rtl/Files.h"

namespace base {

namespace {

LPCWSTR W(const String& S) { return reinterpret_cast<LPCWSTR>(S.utf16()); }

} // namespace

void ShowMessageBox(const String& Text, const String& Caption, HWND OwnerWindow, UINT Flags) {
    MessageBoxW(OwnerWindow, W(Text), W(Caption), Flags);
}

void ShowWarningBox(const String& Text, const String& Caption, HWND OwnerWindow) {
    MessageBoxW(OwnerWindow, W(Text), W(Caption), MB_OK | MB_ICONWARNING);
}

int ShowQuestionBox(const String& Text, const String& Caption, HWND OwnerWindow, UINT Flags) {
    // The icon is added to the caller's Flags, which should therefore choose only the buttons and
    // other options.
    return MessageBoxW(OwnerWindow, W(Text), W(Caption), Flags | MB_ICONQUESTION);
}

bool SetWindowTopmost(HWND Window, bool Topmost) {
    // The two flags make the call ignore the zero position and size, so only the stacking order
    // changes.
    return SetWindowPos(Window, Topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE) != 0;
}

bool PowerOffWindows() {
    OSVERSIONINFOW Version{};
    Version.dwOSVersionInfoSize = sizeof Version;
    if (!GetVersionExW(&Version)) return false;
    HANDLE Token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &Token)) return false;
    TOKEN_PRIVILEGES Privileges{};
    Privileges.PrivilegeCount = 1;
    Privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // A process normally holds the shutdown privilege switched off, so it has to be enabled before
    // ExitWindowsEx is called.
    const bool Enabled = LookupPrivilegeValueW(nullptr, reinterpret_cast<LPCWSTR>(SE_SHUTDOWN_NAME),
                                               &Privileges.Privileges[0].Luid) &&
                         AdjustTokenPrivileges(Token, FALSE, &Privileges, 0, nullptr, nullptr);
    CloseHandle(Token);
    // The platform asks the login manager and never forces, whatever the flags say.
    return Enabled && ExitWindowsEx(EWX_POWEROFF | EWX_FORCE, 0);
}

String GetAppDir() {
    const String Dir = rtl::ExtractFileDir(rtl::ParamStr(0));
    // TrimDirTail would turn the root folder into an empty text, so '/' is returned untouched.
    return Dir == u'/' ? Dir : TrimDirTail(Dir);
}

String GetTempDirDef(const String& Default) {
    String Dir = rtl::EnvironmentName("TMPDIR");
    if (Dir.isEmpty()) Dir = QStringLiteral("/tmp");
    if (!Dir.endsWith(u'/')) Dir += u'/';
    return Dir.isEmpty() ? Default : Dir;
}

String GetProcessFileName(int ProcessID) {
    if (ProcessID <= 0) return {};
    const QByteArray Link = "/proc/" + QByteArray::number(ProcessID) + "/exe";
    std::vector<char> Buf(PATH_MAX + 1);
    // readlink adds no closing zero, so the text is built from the returned length. A process that
    // is gone or may not be inspected gives an empty name.
    const ssize_t N = ::readlink(Link.constData(), Buf.data(), Buf.size() - 1);
    if (N <= 0) return {};
    return rtl::FromNative(QByteArray(Buf.data(), int(N)));
}

unsigned UsableCoreCount() {
    cpu_set_t Set;
    CPU_ZERO(&Set);
    // The affinity mask can allow fewer cores than the machine has. If it cannot be read, the
    // hardware count is used, raised to 1 because that call may return 0.
    if (sched_getaffinity(0, sizeof Set, &Set) == 0 && CPU_COUNT(&Set) > 0) return unsigned(CPU_COUNT(&Set));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace base
