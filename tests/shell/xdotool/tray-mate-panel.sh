#!/bin/sh
# The tray under mate-panel's notification area, whose applet (a process of its own) is both the
# StatusNotifier watcher and its host, under marco in a D-Bus session of its own, by real X input, run
# under xvfb-run: Ctrl+Shift+M hides the window and the applet shows the program's item; a click on it
# brings the window back. Hidden again, the applet ends (as one that crashes): the window comes back
# within 5 s, and Ctrl+Shift+M then, with no tray, minimises the window to an icon of the window manager
# (never withdrawn with no way back), from which it comes back when activated.
# Usage: tray-mate-panel.sh EXE
set -eu
exe=$1
dir=$(mktemp -d)
pid=""
wm=""
trap end_run EXIT
. "$(dirname "$0")/main-window.sh"
. "$(dirname "$0")/window-manager.sh"
TW_MATE_PANEL=1 start_marco
wait_until "mate-panel's notification area is a StatusNotifier host" status_notifier_host
applet=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetConnectionUnixProcessID \
    string:org.kde.StatusNotifierWatcher | awk '/uint32/ {print $2}')
area=""
area_shown() { area=$(xdotool search --onlyvisible --pid "$applet" 2>/dev/null | head -1) && [ -n "$area" ]; }
wait_until "the notification area is on the panel" area_shown
# The area holds a button for each item: empty it is a pixel wide.
icon_shown() { place "$area" && [ "$WIDTH" -gt 8 ]; }
item_registered() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems 2>/dev/null | grep -q 'string "'
}
active_with_keyboard() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$win" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$win" ]
}
activate() {
    xdotool windowactivate "$win" 2>/dev/null || true
    wait_until "the window manager has made the main window active, with the keyboard" active_with_keyboard
}
hide_to_tray() {
    activate
    xdotool key ctrl+shift+m
    wait_until "Ctrl+Shift+M hides the window" gone "$win"
    wait_until "the program's icon is a StatusNotifier item on the bus" item_registered
    wait_until "the notification area shows the program's icon" icon_shown
}
start_main_window "$exe"
hide_to_tray
place "$area"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
wait_until "a click on the icon brings the window back" shows "$win"
no_icon() { ! icon_shown; }
wait_until "the icon leaves the notification area with the window back" no_icon
hide_to_tray
kill "$applet"
within 5 shows "$win" || fail "the window hidden in the tray is not back 5 s after the notification area (the watcher) ended"
activate
minimise_with_no_tray "tray"
echo "tray under mate-panel: the item shown by its notification area, back by a click; back when the area ended; with no tray minimised and back"
