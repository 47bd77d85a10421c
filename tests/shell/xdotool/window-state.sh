#!/bin/sh
# The main window's place across a restart under a window manager (openbox), with real X input, run
# under xvfb-run: maximised by a double click on its title bar and closed (Alt+F4), it starts again
# maximised by the window manager, its title bar on the screen; a double click on the title bar brings
# back the normal place it had before it was maximised.
# Usage: window-state.sh EXE
set -eu
exe=$1
dir=$(mktemp -d)
pid=""
wm=""
trap 'kill $pid $wm 2>/dev/null || true; wait $pid $wm 2>/dev/null || true; rm -rf "$dir"' EXIT
. "$(dirname "$0")/main-window.sh"
. "$(dirname "$0")/window-manager.sh"
maximised() { xprop -id "$win" _NET_WM_STATE 2>/dev/null | grep -q '_NET_WM_STATE_MAXIMIZED_VERT.*_NET_WM_STATE_MAXIMIZED_HORZ\|_NET_WM_STATE_MAXIMIZED_HORZ.*_NET_WM_STATE_MAXIMIZED_VERT'; }
not_maximised() { ! maximised; }
where() {
    place "$win"
    echo "$X $Y $WIDTH $HEIGHT"
}
# The title bar lies above the client area: a double click there toggles maximising (openbox's default).
double_click_title() {
    place "$win"
    xdotool mousemove $((X + WIDTH / 2)) $((Y - 8)) click --repeat 2 --delay 80 1
}
start_openbox
start_main_window "$exe"
normal=$(where)
double_click_title
wait_until "a double click on the title bar maximises the window" maximised
xdotool key alt+F4
wait_until "Alt+F4 ends the program" sh -c "! kill -0 $pid 2>/dev/null"

start_main_window "$exe"
wait_until "the window starts again maximised by the window manager" maximised
set -- $(where)
[ "$2" -gt 0 ] || fail "the maximised window's title bar is off the screen (its client area starts at $2)"
double_click_title
wait_until "a double click on the title bar restores the window" not_maximised
restored_is_normal() { [ "$(where)" = "$normal" ]; }
wait_until "the restored window takes its normal place $normal again (it is at $(where))" restored_is_normal
echo "window state: maximised again after a restart, restored to its normal place"
