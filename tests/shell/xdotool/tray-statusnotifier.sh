#!/bin/sh
# The tray menu under a StatusNotifier host (xfce4-panel's Status Tray, under xfwm4, in a D-Bus session of
# its own), by real X input, run under xvfb-run. Such a host shows the menu a program gives it and never
# asks the program for one: Ctrl+Shift+M hides the window and the panel shows the program's icon; a right
# click on the icon opens the program's menu (not the panel's own): its first item brings the window
# back. Hidden again, the panel (whose Status Tray is the StatusNotifier watcher) ends: the window comes
# back within 5 s; with no panel Ctrl+Shift+M minimises it (it stays an icon of the window manager, not
# withdrawn, for 5 s); a panel started afterwards takes the icon, and the menu's last item (Exit) ends the
# program. The item's title (which hosts list
# items by) is the program's name; the menu it exports offers Show main window while the window is in
# the tray, read as a host that never asks the program first reads it. A host that draws no menu asks the
# item for one at the point of the click, and the program's own menu opens there.
# Usage: tray-statusnotifier.sh EXE WINDOW_PICTURE
set -eu
exe=$1
window_picture=$2
dir=$(mktemp -d)
pid=""
wm=""
trap 'kill $pid $wm 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf "$dir"' EXIT
. "$(dirname "$0")/main-window.sh"
. "$(dirname "$0")/window-manager.sh"
start_xfce

panel=$(xdotool search --onlyvisible --class xfce4-panel | head -1)
[ -n "$panel" ] || fail "xfce4-panel shows no window"
# The program's item on the bus, as the host knows it.
item_registered() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems 2>/dev/null | grep -q 'string "'
}
# The icon is the status tray's last button, at the panel's right end (about as wide as the panel is
# high); it shows once the panel has drawn it there.
find_icon() {
    place "$panel"
    icon_x=$((X + WIDTH - HEIGHT / 2)) icon_y=$((Y + HEIGHT / 2))
    empty_tray=$(panel_right)
}
panel_right() { "$window_picture" "$panel" --colours $((WIDTH - HEIGHT / 2)),$((HEIGHT / 2)); }
find_icon
icon_drawn() { [ "$(panel_right)" != "$empty_tray" ]; }
active_with_keyboard() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$win" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$win" ]
}
hide_to_tray() {
    xdotool windowactivate "$win" 2>/dev/null || true
    wait_until "the window manager has made the main window active, with the keyboard" active_with_keyboard
    xdotool key ctrl+shift+m
    wait_until "Ctrl+Shift+M hides the window" gone "$win"
    wait_until "the program's icon is a StatusNotifier item on the bus" item_registered
    wait_until "the panel shows the program's icon" icon_drawn
}
# A right click on the icon opens a menu: a new window of the panel (or of the process its status tray
# runs in), looked at once it stays where it shows. Its items light under the pointer (the menu has
# taken the pointer then).
panel_windows() { xdotool search --onlyvisible --class 'xfce4-panel|wrapper' 2>/dev/null | sort | tr '\n' ' '; }
menu=""
new_menu() {
    menu=""
    for w in $(xdotool search --onlyvisible --class 'xfce4-panel|wrapper' 2>/dev/null); do
        case " $before " in *" $w "*) ;; *) menu=$w ;; esac
    done
    [ -n "$menu" ]
}
last_place=""
menu_settled() {
    shows_menu || return 1
    place "$menu"
    now="$X $Y $WIDTH $HEIGHT"
    [ "$now" = "$last_place" ] && return 0
    last_place=$now
    return 1
}
shows_menu() { xdotool search --onlyvisible --class 'xfce4-panel|wrapper' 2>/dev/null | grep -qx "$menu"; }
open_menu() {
    before=$(panel_windows)
    xdotool mousemove "$icon_x" "$icon_y" click 3
    wait_until "a right click on the icon opens a menu" new_menu
    last_place=""
    wait_until "the menu stays where it shows" menu_settled
}
# click_item DY clicks the menu's item DY pixels below its top (negative: above its bottom) once the
# pointer on it lights it.
click_item() {
    place "$menu"
    if [ "$1" -ge 0 ]; then at_y=$1; else at_y=$((HEIGHT + $1)); fi
    at_x=$((WIDTH / 2))
    cold=$("$window_picture" "$menu" --colours 8,"$at_y")
    nudge=0
    lit() {
        nudge=$((1 - nudge))
        xdotool mousemove $((X + at_x + nudge)) $((Y + at_y))
        [ "$("$window_picture" "$menu" --colours 8,"$at_y")" != "$cold" ]
    }
    wait_until "the pointer on the menu's item lights it" lit
    xdotool click 1
}

# The program's item: its registered name is its bus name and the path after it, or its bus name alone
# (the path is then the usual one); item_address sets service and path to them. item_property NAME
# prints the value of one of its properties.
item_address() {
    item=$(dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems | sed -n 's/.*string "\(.*\)"/\1/p' | head -1)
    case $item in */*) service=${item%%/*} path=/${item#*/} ;; *) service=$item path=/StatusNotifierItem ;; esac
}
item_property() {
    dbus-send --session --print-reply --dest="$service" "$path" org.freedesktop.DBus.Properties.Get \
        string:org.kde.StatusNotifierItem string:"$1" | sed -n 's/.*\(string\|object path\) "\(.*\)"/\2/p'
}
# The labels of the menu the item exports, one a line, read as a host that draws the menu itself reads
# them, without telling the program the menu is about to show.
menu_labels() {
    menu_path=$(item_property Menu)
    dbus-send --session --print-reply --dest="$service" "$menu_path" com.canonical.dbusmenu.GetLayout \
        int32:0 int32:-1 array:string:label | sed -n '/string "label"/{n;s/.*variant *string "\(.*\)"/\1/p}'
}
# The menu's first item says what it will do: bring the window back while it is in the tray.
first_item_shows() { [ "$(menu_labels | head -1)" = "Show main window" ]; }

start_main_window "$exe"
hide_to_tray
item_address
title=$(item_property Title)
[ "$title" = Tunewright ] || fail "the tray item's title is \"$title\", not the program's name"
try_until first_item_shows || fail "the menu the item exports offers $(menu_labels | tr '\n' ','), not Show main window first"
open_menu
click_item 14
wait_until "the menu's first item (Show main window) brings the window back" shows "$win"
hide_to_tray
# A host that draws no menu (swaybar) asks the item for its own with the point of the click, while the
# pointer X knows is elsewhere (under XWayland, where it last was over an X window): the program's
# menu opens at the point the host gave.
program_menu() { menu=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) && [ -n "$menu" ]; }
item_address
xdotool mousemove 20 20
dbus-send --session --print-reply --dest="$service" "$path" org.kde.StatusNotifierItem.ContextMenu int32:400 int32:300 >/dev/null
wait_until "the host's ContextMenu call opens the program's menu" program_menu
place "$menu"
[ "$X $Y" = "400 300" ] || fail "the menu asked for at 400,300 by the host opens at $X,$Y (the pointer is at 20,20)"
xdotool key Escape
no_program_menu() { ! program_menu; }
wait_until "Escape closes the program's menu" no_program_menu
# The panel ends, and the watcher with it.
panel_pid=$(echo "$wm" | awk '{print $2}')
kill "$panel_pid"
within 5 shows "$win" || fail "the window hidden in the tray is not back 5 s after the panel (the watcher) ended"
# With no panel there is no tray at all: Ctrl+Shift+M minimises the window to an icon of the window
# manager, never hides it with no way back.
xdotool windowactivate "$win" 2>/dev/null || true
wait_until "the window manager has made the main window active, with the keyboard" active_with_keyboard
minimise_with_no_tray "panel"
XDG_CONFIG_HOME="$config" xfce4-panel >/dev/null 2>&1 &
wm="$wm $!"
wait_until "xfce4-panel's Status Tray is a StatusNotifier host again" status_notifier_host
panel_shown() { panel=$(xdotool search --onlyvisible --class xfce4-panel | head -1) && [ -n "$panel" ]; }
wait_until "xfce4-panel shows again" panel_shown
find_icon
hide_to_tray
open_menu
click_item -14
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_until "the menu's last item (Exit) ends the program" ended
echo "tray under a StatusNotifier host: the item's title, its menu where a host asks for it, the program's menu on a right click, Show main window, back when the panel ended and the icon in the next, and Exit"
