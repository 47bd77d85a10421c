#!/bin/sh
# The tray of icewm's own task bar, at the screen's bottom, by real X input, run under xvfb-run:
# Ctrl+Shift+M hides the window and the task bar's tray embeds the program's icon; a right click on the
# icon opens its menu above the task bar, wholly inside the work area; its first item brings the window
# back.
# Usage: taskbar-tray.sh EXE WINDOW_PICTURE
set -eu
exe=$1
window_picture=$2
dir=$(mktemp -d)
pid=""
wm=""
trap 'kill $pid $wm 2>/dev/null || true; wait $pid $wm 2>/dev/null || true; rm -rf "$dir"' EXIT
. "$(dirname "$0")/main-window.sh"
. "$(dirname "$0")/window-manager.sh"
start_icewm 1
# The work area's bottom edge (_NET_WORKAREA: x, y, width, height).
work_bottom=$(xprop -root _NET_WORKAREA | awk -F '[=,]' '{print $3 + $5}')

start_main_window "$exe"
icon=""
# The icon: a window of the program below the work area, in the task bar.
has_icon() {
    icon=""
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        place "$w"
        [ "$Y" -ge "$work_bottom" ] && icon=$w
    done
    [ -n "$icon" ]
}
hidden_to_tray() { gone "$win" && has_icon; }
xdotool windowactivate "$win" 2>/dev/null || true
focus "$win"
xdotool key ctrl+shift+m
wait_until "Ctrl+Shift+M hides the window and the task bar's tray embeds the icon" hidden_to_tray
before=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort | tr '\n' ' ')
menu=""
menu_shown() {
    menu=""
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        case " $before " in *" $w "*) ;; *) menu=$w ;; esac
    done
    [ -n "$menu" ]
}
place "$icon"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
wait_until "a right click on the icon opens its menu" menu_shown
place "$menu"
[ $((Y + HEIGHT)) -le "$work_bottom" ] ||
    fail "the icon's menu reaches down to $((Y + HEIGHT)), under the task bar (the work area ends at $work_bottom)"
[ "$Y" -ge 0 ] || fail "the icon's menu starts above the screen, at $Y"
popup_of_type "$menu" POPUP_MENU
# Its first item brings the window back.
click_first_item "$menu" "$X" "$Y" "$WIDTH"
wait_until "the menu's Show/hide main window brings the window back" shows "$win"
echo "taskbar tray: the icon in icewm's task bar, its menu above the task bar inside the work area"
