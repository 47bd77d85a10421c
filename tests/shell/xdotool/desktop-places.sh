#!/bin/sh
# Clicks land where the pointer is, under the window manager TW_WM names (window-manager.sh), with real X
# input, run under xvfb-run, whatever place the window manager gave a window and whatever it did to it:
# 1. F12; a click on the style box of the Options window opens its list right under the box; a click on
#    the box of "Show grid lines" toggles that option, not the one of the row above ("Allow column
#    moving"); Esc closes the window.
# 2. A double click on the main window's title bar maximises it: a click on "File" in its menu bar opens
#    the File menu under that label; restored by another double click, the same. The menu and the list
#    are popups to the window manager (their window types), never buttons in its task bar.
# 3. The pointer resting on the tool bar's first button shows its hint, a tooltip to the window manager. Maximised again and
#    closed, the window is saved maximised, and a restart brings it back maximised.
# Options and the window's state are read from the settings the program saves when it closes.
# Usage: desktop-places.sh EXE
set -eu
exe=$1
dir=$(mktemp -d)
pid=""
wm=""
trap end_run EXIT
. "$(dirname "$0")/main-window.sh"
. "$(dirname "$0")/window-manager.sh"
ini="$dir/prog/TunewrightApp.ini"
saved() { tr -d '\r' <"$ini" | grep -qx "$1"; }
closed() { ! kill -0 "$pid" 2>/dev/null; }
close_main_window() {
    focus "$win"
    xdotool key alt+F4
    wait_until "Alt+F4 ends the program" closed
    wait "$pid" || true
}
maximised() {
    case $(xprop -id "$win" _NET_WM_STATE 2>/dev/null) in
    *_NET_WM_STATE_MAXIMIZED_VERT*_NET_WM_STATE_MAXIMIZED_HORZ* | *_NET_WM_STATE_MAXIMIZED_HORZ*_NET_WM_STATE_MAXIMIZED_VERT*) ;;
    *) return 1 ;;
    esac
}
normal() { ! maximised; }
title_height() {
    xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\), *[0-9]*$/\1/p'
}
framed() { [ -n "$(title_height)" ] && [ "$(title_height)" -gt 0 ]; }
double_click_title() {
    place "$win"
    xdotool mousemove $((X + WIDTH / 2)) $((Y - $(title_height) / 2)) click --repeat 2 --delay 40 1
}
# A click on "File" opens a menu whose left edge is under the label and whose top is just below the bar.
menu=""
file_menu_under_label() {
    place "$win"
    fx=$((X + 16)) fy=$((Y + 10))
    xdotool mousemove "$fx" "$fy" click 1
    menu=$(other_window)
    [ -n "$menu" ] || fail "a click on File at $fx,$fy opened no menu"
    place "$menu"
    [ "$X" -le "$fx" ] && [ "$X" -ge $((fx - 30)) ] && [ "$Y" -ge "$fy" ] && [ "$Y" -le $((fy + 30)) ] ||
        fail "the File menu clicked at $fx,$fy opened at $X,$Y"
    popup_of_type "$menu" POPUP_MENU
    xdotool key Escape
    wait_until "Esc closes the File menu" gone "$menu"
}

mkdir "$dir/prog"
ln "$exe" "$dir/prog/" 2>/dev/null || cp "$exe" "$dir/prog/"
start_wm
start_main_window "$dir/prog/$(basename "$exe")"
wait_until "the window manager frames the window" framed

# 1. The Options window: the style box 200 wide at 228,32; its list opens at its left, 18 to 26 below
# its top (the box's height).
xdotool key F12
options=$(other_window)
[ -n "$options" ] || fail "F12 opened no window"
place "$options"
ox=$X oy=$Y
xdotool mousemove $((ox + 328)) $((oy + 42)) click 1
list=""
list_shown() {
    list=""
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do [ "$w" != "$win" ] && [ "$w" != "$options" ] && list=$w; done
    [ -n "$list" ]
}
wait_until "a click on the style box opens its list" list_shown
place "$list"
[ "$X" -eq $((ox + 228)) ] && [ "$Y" -ge $((oy + 50)) ] && [ "$Y" -le $((oy + 58)) ] ||
    fail "the list of the style box at $((ox + 228)),$((oy + 32)) opened at $X,$Y"
popup_of_type "$list" COMBO
xdotool key Escape
wait_until "Esc closes the list" gone "$list"
# Its check boxes stand 24 pixels apart, "Show grid lines" (on by default) the
# third from the panel's top; the click goes to the middle of its box.
xdotool mousemove $((ox + 29)) $((oy + 222)) click 1
xdotool key Escape
wait_until "Esc closes the Options window" gone "$options"

# 2. Maximised and restored by the window manager.
place "$win"
normal_width=$WIDTH normal_height=$HEIGHT
double_click_title
wait_until "a double click on the title bar maximises the window" maximised
file_menu_under_label
double_click_title
wait_until "a double click on the title bar restores the window" normal
file_menu_under_label
double_click_title
wait_until "a double click on the title bar maximises the window again" maximised
close_main_window
saved GridLines=0 || fail "a click on the box of \"Show grid lines\" left it on"
saved AllowColumnMoving=1 || fail "a click on the box of \"Show grid lines\" turned \"Allow column moving\" off"
saved Maximized=1 || fail "the window closed maximised was saved $(tr -d '\r' <"$ini" | grep '^Maximized=')"
saved "Width=$normal_width" && saved "Height=$normal_height" ||
    fail "the window closed maximised saved the size $(tr -d '\r' <"$ini" | grep -E '^(Width|Height)=' | tr '\n' ' ')instead of its normal $normal_width x $normal_height"

start_main_window "$dir/prog/$(basename "$exe")"
wait_until "the window saved maximised comes back maximised" maximised

# 3. The pointer resting on the tool bar's first button shows its hint, a tooltip to the window manager.
place "$win"
xdotool mousemove $((X + 20)) $((Y + 40))
hint=$(other_window)
[ -n "$hint" ] || fail "the pointer on the tool bar's first button showed no hint"
popup_of_type "$hint" TOOLTIP
echo "desktop places under ${TW_WM:-openbox}: clicks on the Options window, the menu bar maximised and restored, maximised saved, popups typed"
