#!/bin/sh
# Minimise to the tray by real X input under the window manager TW_WM names (window-manager.sh), run under xvfb-run:
# 1. No tray: Ctrl+Shift+M minimises the window to an icon of the window manager (WM_STATE Iconic, never
#    withdrawn), and activated again it comes back.
# 2. An XEmbed tray (trayer): Ctrl+Shift+M hides the window and the tray embeds the program's icon; the
#    pointer on it shows its hint "Tunewright" (compared with expected/tray-hint.png); a right click
#    opens the icon's menu, whose first item brings the window back; hidden again, a click on the icon
#    brings it back. With the window back the icon leaves the tray.
# Usage: tray.sh EXE WINDOW_PICTURE
set -eu
exe=$1
window_picture=$2
dir=$(mktemp -d)
tray=""
pid=""
wm=""
trap 'kill $pid $tray $wm 2>/dev/null || true; wait $pid $tray $wm 2>/dev/null || true; rm -rf "$dir"' EXIT
. "$(dirname "$0")/main-window.sh"
. "$(dirname "$0")/window-manager.sh"
start_wm
visible() { shows "$win"; }
iconic() { [ "$(wm_state "$win")" = Iconic ] && gone "$win"; }
normal() { [ "$(wm_state "$win")" = Normal ] && shows "$win"; }

# 1. No tray.
start_main_window "$exe"
xdotool key ctrl+shift+m
wait_until "Ctrl+Shift+M with no tray minimises the window to an icon" iconic
xdotool windowactivate "$win"
wait_until "the minimised window comes back when activated" normal
kill "$pid"
wait "$pid" || true

# 2. A tray.
trayer --edge top --align right --widthtype pixel --width 64 --heighttype pixel --height 24 &
tray=$!
strip=""
tray_shown() { strip=$(xdotool search --onlyvisible --class trayer 2>/dev/null | head -1) && [ -n "$strip" ]; }
wait_until "trayer starts" tray_shown
start_main_window "$exe"
# The icon: a window of the program on the screen inside the tray's strip.
icon=""
has_icon() {
    icon=""
    place "$strip"
    sx=$X sy=$Y sw=$WIDTH sh=$HEIGHT
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        place "$w"
        [ "$X" -ge "$sx" ] && [ "$Y" -ge "$sy" ] && [ $((X + WIDTH)) -le $((sx + sw)) ] && [ $((Y + HEIGHT)) -le $((sy + sh)) ] && icon=$w
    done
    [ -n "$icon" ]
}
no_icon() { ! has_icon; }
# A key goes to the window the window manager has made active: the script's own focus is not enough
# while the window manager, busy, may still hand the focus on after managing the window.
active_with_keyboard() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$win" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$win" ]
}
activate() {
    xdotool windowactivate "$win" 2>/dev/null || true
    wait_until "the window manager has made the main window active, with the keyboard" active_with_keyboard
}
hidden_to_tray() { gone "$win" && has_icon; }
activate
xdotool key ctrl+shift+m
wait_until "Ctrl+Shift+M hides the window and the tray embeds the icon" hidden_to_tray
kill -0 "$pid" 2>/dev/null || fail "the program ended on Ctrl+Shift+M"
# The program's windows on the screen now (the icon): the hint and the menu are the ones that come.
before=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort | tr '\n' ' ')
new_window() {
    found=""
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        case " $before " in *" $w "*) ;; *) found=$w ;; esac
    done
    [ -n "$found" ]
}
# The pointer rests on the icon until the hint shows; when none comes it moves by a pixel and rests
# again, as a hand does. The motion of a pointer put there as the tray embeds the icon can come before
# the icon takes pointer motion, and a resting pointer makes no more (every motion restarts the hint's
# delay, so the pointer never moves on while a hint may still come).
place "$icon"
nudge=0
hint_after_a_rest() {
    nudge=$((1 - nudge))
    xdotool mousemove $((X + WIDTH / 2 + nudge)) $((Y + HEIGHT / 2))
    looks=100 # a twentieth of a second apart (try_until here would end the wait around it)
    until new_window; do
        looks=$((looks - 1))
        [ "$looks" -gt 0 ] || return 1
        sleep 0.05
    done
}
wait_until "the pointer on the icon shows its hint" hint_after_a_rest
"$window_picture" "$found" "$TW_EXPECTED_DIR/tray-hint.png" || fail "the icon's hint differs from tray-hint.png"
xdotool mousemove 600 600
hint_gone() { gone "$found"; }
wait_until "the hint goes when the pointer leaves" hint_gone
place "$icon"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
wait_until "a right click on the icon opens its menu" new_window
menu=$found
# Its first item shows the window again, clicked once the menu stays where it shows (two looks at its
# place agree), not while the desktop may still be placing it.
last_place=""
menu_settled() {
    shows "$menu" || return 1
    place "$menu"
    now="$X $Y $WIDTH $HEIGHT"
    [ "$now" = "$last_place" ] && return 0
    last_place=$now
    return 1
}
wait_until "the menu stays where it shows" menu_settled
click_first_item "$menu" "$X" "$Y" "$WIDTH"
wait_until "the menu's Show/hide main window brings the window back" visible
wait_until "the icon leaves the tray with the window back" no_icon
activate
xdotool key ctrl+shift+m
wait_until "Ctrl+Shift+M hides the window to the tray again" hidden_to_tray
place "$icon"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
wait_until "a click on the icon brings the window back" visible
wait_until "the icon leaves the tray with the window back" no_icon
echo "tray: no tray, minimised and back; with a tray, the icon, its hint and menu, and back by a click"
