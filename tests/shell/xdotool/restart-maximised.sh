#!/bin/sh
# A restart of a window closed maximised, under the window manager TW_WM names (window-manager.sh), with real X input, run under
# xvfb-run: the window comes back maximised as the window manager knows it (its _NET_WM_STATE), its
# title bar at the top of the screen; a double click on that title bar brings back the saved normal
# place and size, which a close then saves. A window saved at the top of the screen opens with its title
# bar on the screen too.
# Usage: restart-maximised.sh EXE
set -eu
exe=$1
dir=$(mktemp -d)
pid=""
wm=""
trap end_run EXIT
. "$(dirname "$0")/main-window.sh"
. "$(dirname "$0")/window-manager.sh"
maximised() {
    state=$(xprop -id "$win" _NET_WM_STATE 2>/dev/null)
    case $state in *_NET_WM_STATE_MAXIMIZED_VERT*_NET_WM_STATE_MAXIMIZED_HORZ* | *_NET_WM_STATE_MAXIMIZED_HORZ*_NET_WM_STATE_MAXIMIZED_VERT*) ;;
    *) return 1 ;;
    esac
}
normal() { ! maximised; }
# The height of the title bar the window manager puts over the window: _NET_FRAME_EXTENTS' top less its
# bottom, the width of the frame's border (a maximised window's borders may lie beyond the screen).
title_height() {
    xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\), *\([0-9]*\)$/\1 \2/p' |
        awk '{ print $1 - $2 }'
}
framed() { [ -n "$(title_height)" ] && [ "$(title_height)" -gt 0 ]; }
# The window's client area is at X Y WIDTH HEIGHT (as the X server says).
placed_at() {
    place "$win"
    [ "$X $Y $WIDTH $HEIGHT" = "$*" ]
}
title_on_screen() {
    place "$win"
    [ $((Y - $(title_height))) -ge 0 ]
}
settings() { printf '[MAIN]\r\nMaximized=%s\r\nLeft=%s\r\nTop=%s\r\nWidth=900\r\nHeight=640\r\n' "$@" >"$dir/prog/TunewrightApp.ini"; }
closed() { ! kill -0 "$pid" 2>/dev/null; }
close_main_window() {
    focus "$win"
    xdotool key alt+F4
    wait_until "Alt+F4 ends the program" closed
    wait "$pid" || true
}

# The program alone in a folder of its own, where its settings are.
mkdir "$dir/prog"
ln "$exe" "$dir/prog/" 2>/dev/null || cp "$exe" "$dir/prog/"
settings 1 150 120
start_wm
start_main_window "$dir/prog/$(basename "$exe")"
wait_until "the window manager frames the window" framed
wait_until "the window manager knows the window maximised" maximised
wait_until "the window's title bar is at the top of the screen" title_on_screen
place "$win"
[ "$WIDTH" -ge 1200 ] || fail "the maximised window is $WIDTH pixels wide on a screen of 1280"

xdotool mousemove $((X + WIDTH / 2)) $((Y - $(title_height) / 2)) click --repeat 2 --delay 40 1
wait_until "a double click on the title bar restores the window" normal
wait_until "the restored window is at its saved place and size" placed_at 150 120 900 640
close_main_window
grep -q '^Maximized=0' "$dir/prog/TunewrightApp.ini" || fail "the window closed normal was saved maximised"
grep -q '^Left=150' "$dir/prog/TunewrightApp.ini" && grep -q '^Top=120' "$dir/prog/TunewrightApp.ini" ||
    fail "the normal place was not saved: $(grep -E '^(Left|Top)=' "$dir/prog/TunewrightApp.ini" | tr '\r\n' '  ')"

# Saved with its client area at the top of the screen: the title bar above it is kept on the screen.
settings 0 200 0
start_main_window "$dir/prog/$(basename "$exe")"
wait_until "the window manager frames the window" framed
wait_until "the window's title bar is on the screen" title_on_screen
normal || fail "the window saved normal opened maximised"
echo "restart: maximised as the window manager knows it, title bar on the screen, restored to the saved place"
