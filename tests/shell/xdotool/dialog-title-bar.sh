#!/bin/sh
# A styled dialog under the window manager TW_WM names (window-manager.sh) shows one title bar, its own, with real X input, run
# under xvfb-run: in Carbon and in TabletDark the folder browser (Ctrl+F) asks the window manager for no
# frame (none is added around it), looks as expected/dialog-title-bar-STYLE.png (the folder line masked),
# moves when its title bar is dragged and closes by its own close button.
# Usage: dialog-title-bar.sh EXE WINDOW_PICTURE
set -eu
exe=$1
window_picture=$2
dir=$(mktemp -d)
pid=""
wm=""
trap end_run EXIT
. "$(dirname "$0")/main-window.sh"
. "$(dirname "$0")/window-manager.sh"
frame_of() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p'; }
framed() { [ -n "$(frame_of "$1")" ]; }

start_wm
for style in Carbon TabletDark; do
    rm -rf "$dir/prog"
    mkdir "$dir/prog"
    ln "$exe" "$dir/prog/" 2>/dev/null || cp "$exe" "$dir/prog/"
    printf '[MAIN]\r\nStyleName=%s\r\nStylesDir=%s\r\n' "$style" "$TW_STYLES_DIR" >"$dir/prog/TunewrightApp.ini"
    start_main_window "$dir/prog/$(basename "$exe")"
    wait_until "the window manager frames the main window" framed "$win"
    [ "$(frame_of "$win")" != "0, 0, 0, 0" ] || fail "the main window has no frame of the window manager"

    xdotool key ctrl+f
    browser=$(other_window)
    [ -n "$browser" ] || fail "Ctrl+F opened no folder browser"
    wait_until "the window manager manages the folder browser" framed "$browser"
    [ "$(frame_of "$browser")" = "0, 0, 0, 0" ] ||
        fail "$style: the window manager frames the styled folder browser too ($(frame_of "$browser"))"
    "$window_picture" "$browser" "$TW_EXPECTED_DIR/dialog-title-bar-$style.png" 10,60,340,24 ||
        fail "$style: the folder browser differs from dialog-title-bar-$style.png"

    # Dragged by its own title bar, it follows the pointer (the pointer is nudged a pixel and back until
    # the window has taken the press: a drag as quick as a script's can come before the program follows).
    place "$browser"
    x0=$X y0=$Y
    xdotool mousemove $((X + 60)) $((Y + 10)) mousedown 1
    nudge=0
    follows() {
        nudge=$((1 - nudge))
        xdotool mousemove $((x0 + 160 + nudge)) $((y0 + 70))
        [ "$nudge" -eq 0 ] || return 1
        place "$browser"
        [ "$X" -eq $((x0 + 100)) ] && [ "$Y" -eq $((y0 + 60)) ]
    }
    wait_until "$style: the folder browser follows its title bar 100 right, 60 down" follows
    xdotool mouseup 1
    # Its own close button closes it.
    xdotool mousemove $((X + WIDTH - 20)) $((Y + 10)) click 1
    wait_until "$style: the close button of the title bar closes the folder browser" gone "$browser"
    kill "$pid"
    wait "$pid" || true
done
echo "styled dialogs: one title bar, their own, movable and closable"
