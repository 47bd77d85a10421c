// qt/QtBackend.h: the Qt presentation of the window model. main() and the test harness install it.
#pragma once

#include "win/windows.h"

#include <Qt>

class QWindow;

namespace twqt {

// Whether the display Qt's X platform would open cannot be opened, which would abort the program in Qt:
// the platform is X's (QT_QPA_PLATFORM empty or xcb) and DISPLAY names a server that refuses the
// connection (XWayland without its XAUTHORITY), or none that listens; or, on Wayland alone, no DISPLAY is
// set and Qt has no Wayland platform either. Asked before Qt starts.
bool XDisplayRefused();
// Starts Qt when no application object exists yet (TwStartGui: the offscreen platform when there is
// no display) and installs the presentation into the window model; screens, work area and DPI go into the metrics.
// Returns false when Qt cannot start.
bool Install();
// Takes the presentation out again (windows stay in the model, hidden from the screen).
void Uninstall();
// Qt's screens as monitors (the provider Install gives the window model); how many there are.
int ScreenMonitors(TwMonitorDesc* monitors, int max);
// The Qt window showing a top-level window, or nullptr.
QWindow* WindowOf(HWND hwnd);
// Whether a window manager runs (one that follows the desktop conventions, on X11; true elsewhere): only
// one minimises and maximises windows.
bool WindowManagerRunning();
// Whether the window manager maximises windows (it names the maximised states as supported, on X11).
bool DesktopMaximizes();
// Our virtual-key code for a Qt key; `extended` tells whether Windows marks the key extended.
UINT VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, bool& extended);

} // namespace twqt
