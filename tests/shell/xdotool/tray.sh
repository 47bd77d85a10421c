#!/bin/sh
# Minimise to the tray by real X input under the window manager TW_WM names (window-manager.sh), run under xvfb-run:
# 1. No tray: Ctrl+Shift+M minimises the window to an icon of the window manager (WM_STATE Iconic, never
#    withdrawn), and activated again it comes back. A tray (trayer) started then takes the icon of the next
#    Ctrl+Shift+M, and a click on it shows the window as a window (WM_STATE Normal), not as an icon.
# 2. An XEmbed tray (trayer): Ctrl+Shift+M hides the window and the tray embeds the program's icon; the
#    pointer on it shows its hint "Tunewright" (compared with expected/tray-hint.png); a right click
#    opens the icon's menu, which takes the pointer (its first item lights under it) and closes on
#    Escape and on a click elsewhere, opened and closed a few times each way; opened again, its first
#    item brings the window back; hidden again, a click on the icon brings it back. With the window back
#    the icon leaves the tray.
# 3. The XEmbed tray (trayer) ends while the window is hidden in it: the window comes back within 5 s; a
#    tray started afterwards takes the icon, and a click on it brings the window back.
# 4. Another program takes the primary selection (as selecting text does) and ends while the window is
#    hidden in the tray: the window stays there (only the tray's own selection losing its owner is the
#    tray gone).
# Under fluxbox the tray is its toolbar's, at the screen's bottom, under i3 i3bar's and under awesome its
# top bar's (they always have one: no part 1). The window shown again is where it was (its client area:
# i3 puts a floating window's frame where the window asked to be). Under i3 also a window opened maximised,
# which i3 does not do: its title bar on the screen, and back from the tray there.
# Usage: tray.sh EXE WINDOW_PICTURE TAKE_SELECTION (tw_take_selection)
set -eu
exe=$1
window_picture=$2
take_selection=$3
dir=$(mktemp -d)
tray=""
pid=""
wm=""
trap 'kill $pid $tray $wm 2>/dev/null || true; wait $pid $tray $wm 2>/dev/null || true; rm -rf "$dir"' EXIT
. "$(dirname "$0")/main-window.sh"
. "$(dirname "$0")/window-manager.sh"
# A program folder of its own: the settings another run saved beside the program (a maximised window)
# are not this run's.
mkdir "$dir/prog"
ln "$exe" "$dir/prog/" 2>/dev/null || cp "$exe" "$dir/prog/"
exe="$dir/prog/$(basename "$exe")"
start_wm
visible() { shows "$win"; }
iconic() { [ "$(wm_state "$win")" = Iconic ] && gone "$win"; }
normal() { [ "$(wm_state "$win")" = Normal ] && shows "$win"; }

# A key goes to the window the window manager has made active: the script's own focus is not enough
# while the window manager, busy, may still hand the focus on after managing the window.
active_with_keyboard() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$win" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$win" ]
}
activate() {
    xdotool windowactivate "$win" 2>/dev/null || true
    wait_until "the window manager has made the main window active, with the keyboard" active_with_keyboard
}
# The icon: a window of the program on the screen inside the tray's strip.
icon=""
has_icon() {
    icon=""
    strip_place || return 1
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        place "$w"
        [ "$X" -ge "$sx" ] && [ "$Y" -ge "$sy" ] && [ $((X + WIDTH)) -le $((sx + sw)) ] && [ $((Y + HEIGHT)) -le $((sy + sh)) ] && icon=$w
    done
    [ -n "$icon" ]
}
no_icon() { ! has_icon; }
hidden_to_tray() { gone "$win" && has_icon; }
click_icon() {
    place "$icon"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
}
if [ "${TW_WM:-openbox}" = fluxbox ]; then
    # The toolbar, below the work area (_NET_WORKAREA: x, y, width, height).
    strip_place() {
        sx=0 sy=$(xprop -root _NET_WORKAREA | awk -F '[=,]' '{print $3 + $5}')
        sw=$(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1]}')
        sh=$(($(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[2]}') - sy))
    }
elif tray_strip >/dev/null; then
    strip_place() {
        place "$(tray_strip)" || return 1
        sx=$X sy=$Y sw=$WIDTH sh=$HEIGHT
    }
else
    start_trayer() {
        trayer --edge top --align right --widthtype pixel --width 64 --heighttype pixel --height 24 &
        tray=$!
        wait_until "trayer starts" tray_shown
    }
    strip=""
    tray_shown() { strip=$(xdotool search --onlyvisible --class trayer 2>/dev/null | head -1) && [ -n "$strip" ]; }
    strip_place() {
        place "$strip"
        sx=$X sy=$Y sw=$WIDTH sh=$HEIGHT
    }
    # 1. No tray; then a tray.
    start_main_window "$exe"
    xdotool key ctrl+shift+m
    wait_until "Ctrl+Shift+M with no tray minimises the window to an icon" iconic
    # It stays so a while, as a user leaves it, until the desktop gives it back.
    within 2 normal && fail "the window minimised with no tray came back by itself"
    xdotool windowactivate "$win"
    wait_until "the minimised window comes back when activated" normal
    start_trayer
    for trip in 1 2 3; do
        activate
        xdotool key ctrl+shift+m
        wait_until "Ctrl+Shift+M hides the window minimised before to the tray started since (trip $trip)" hidden_to_tray
        click_icon
        wait_until "a click on the icon shows the window minimised before as a window, not an icon (trip $trip)" normal
    done
    kill "$pid"
    wait "$pid" || true

    # 2. A tray.
fi
start_main_window "$exe"
activate
# Its place once the desktop has framed it and the program has had its say: i3 puts a floating window's
# frame where the client asked to be, and the program asks once more (measured before that, the place
# is the client's in a frame it is about to leave).
wait_until "the main window is where the program put it" settled "$win"
was="$X,$Y"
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
# The menu comes on a right click, and its items are looked at once it stays where it shows (two looks
# at its place agree), not while the desktop may still be placing it.
last_place=""
menu_settled() {
    shows "$menu" || return 1
    place "$menu"
    now="$X $Y $WIDTH $HEIGHT"
    [ "$now" = "$last_place" ] && return 0
    last_place=$now
    return 1
}
# The menu: a new window of the program that is a popup menu to the desktop (the icon's hint may come
# and go meanwhile).
new_menu() {
    menu=""
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        case " $before " in *" $w "*) continue ;; esac
        case $(xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null) in *"= _NET_WM_WINDOW_TYPE_POPUP_MENU"*) menu=$w ;; esac
    done
    [ -n "$menu" ]
}
open_menu() {
    place "$icon"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
    wait_until "a right click on the icon opens its menu" new_menu
    last_place=""
    wait_until "the menu stays where it shows" menu_settled
}
# It takes the pointer each time (it was seen to take none, now and then), and closes on Escape and on
# a click elsewhere with the window still in the tray.
menu_gone() { gone "$menu"; }
for round in 1 2 3 4 5 6; do
    open_menu
    light_first_item "$menu" "$X" "$Y" "$WIDTH"
    if [ $((round % 2)) = 1 ]; then
        xdotool key Escape
        wait_until "Escape closes the icon's menu (opened $round times)" menu_gone
    else
        xdotool mousemove 600 600 click 1
        wait_until "a click elsewhere closes the icon's menu (opened $round times)" menu_gone
    fi
    gone "$win" || fail "the window came back with no item of its menu chosen"
done
# Its first item shows the window again.
open_menu
click_first_item "$menu" "$X" "$Y" "$WIDTH"
wait_until "the menu's Show/hide main window brings the window back" visible
back_where_it_was() { place "$win" && [ "$X,$Y" = "$was" ]; }
wait_until "the window hidden at $was comes back there" back_where_it_was
wait_until "the icon leaves the tray with the window back" no_icon
activate
xdotool key ctrl+shift+m
wait_until "Ctrl+Shift+M hides the window to the tray again" hidden_to_tray
# 4. Another program's primary selection, taken and dropped.
"$take_selection" PRIMARY || fail "another program could not take the primary selection"
within 3 visible && fail "the window hidden in the tray came back as another program dropped the primary selection"
has_icon || fail "the icon left the tray as another program dropped the primary selection"
click_icon
wait_until "a click on the icon brings the window back" visible
wait_until "the icon leaves the tray with the window back" no_icon
if [ -n "$tray" ]; then
    # 3. The tray gone with the window in it.
    activate
    xdotool key ctrl+shift+m
    wait_until "Ctrl+Shift+M hides the window to trayer's tray" hidden_to_tray
    kill "$tray"
    wait "$tray" 2>/dev/null || true
    within 5 visible || fail "the window hidden in the tray is not back 5 s after the tray ended"
    start_trayer
    activate
    xdotool key ctrl+shift+m
    wait_until "Ctrl+Shift+M hides the window to the tray started anew, which takes the icon" hidden_to_tray
    place "$icon"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
    wait_until "a click on the icon in the new tray brings the window back" visible
fi
if [ "${TW_WM:-}" = i3 ]; then
    # A window that opens maximised, which i3 does not do: the program places it over the screen, and i3
    # puts its title bar above the screen. The window goes down until the title bar is on the screen,
    # and from the tray it comes back there.
    kill "$pid"
    wait "$pid" || true
    printf '[MAIN]\r\nMaximized=1\r\n' >"$dir/prog/TunewrightApp.ini"
    start_main_window "$exe"
    title_bar_on_screen() {
        frame=$(xwininfo -id "$win" -tree | awk '/Parent window id/ {print $4}')
        [ -n "$frame" ] && [ "$(xwininfo -id "$frame" | awk '/Absolute upper-left Y/ {print $NF}')" -ge 0 ]
    }
    wait_until "the title bar of the window opened maximised is on the screen" title_bar_on_screen
    activate
    place "$win"
    was="$X,$Y"
    xdotool key ctrl+shift+m
    wait_until "Ctrl+Shift+M hides the maximised window to the tray" hidden_to_tray
    place "$icon"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
    wait_until "a click on the icon brings the maximised window back" visible
    wait_until "the maximised window hidden at $was comes back there" back_where_it_was
fi
echo "tray: no tray, minimised and back; with a tray, the icon, its hint and menu (closed by Escape and a click elsewhere), and back by a click${tray:+; back when the tray ended, and the icon in the next}"
