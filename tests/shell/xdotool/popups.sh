#!/bin/sh
# The program's popups are its own under the window manager TW_WM names (window-manager.sh), with real X
# input, run under xvfb-run: shown where the program puts them, with no frame and no focus of the
# desktop's, so the item under the pointer is the one lit. The parts TW_PARTS names (all by default):
# menus: by the keyboard (Alt, then Down: "File" has no mnemonic) the File menu opens and stays open
#        for the pointer on "Add files..." (its second item, the first one enabled with no files) to
#        light it; Escape closes it; a click on "File" opens it right under the label, and the pointer
#        lights that item again; Escape closes it.
# lists: F12; a click on the style box of the Options window opens its list right under the box, and the
#        pointer on "Carbon" (its fourth item; the first is the one chosen, lit already) lights it; Esc
#        closes the list and the window.
# progress: the program again with a file; three runs of it (an encoder that waits for the word "go"), and
#        the progress window shows at the same place each time (a desktop that puts the frame where the
#        client was asked moved it down and right by its frame's edges with each run).
# elsewhere (only when named): a popup closes on a click where the screen shows none of the program's
#        windows (the desktop), whatever the desktop does with the focus on such a click (mutter and its
#        kin do nothing; on a Wayland desktop no X program hears it, and the popup closes as the pointer
#        leaves for it, while one opened by the keyboard with the pointer resting there stays open): the
#        File menu opened by a click, the grid's menu by a right click (closed at
#        the press: its release reaches the desktop alone, and the program holds no button after it:
#        Alt, then Down opens the File menu next), the style box's list in the Options window; each
#        takes the pointer while it is open. A click on another program's window over the main window
#        closes the File menu too, and goes no further: the tool bar's Options button under it opens
#        nothing (F11 opens the error log, and Options has not shown by then).
# own (only when named): a click on the program's own window while the File menu holds the pointer closes
#        the menu and reaches that window after it: the tool bar's Options button under the pointer opens
#        Options; so does a right click on the grid, which opens the grid's menu.
# refocus (only when named): a click on "File" made as the desktop takes the keyboard from every window
#        (weston does so as a dialog closes, and gives it back on the next click) opens the File menu,
#        and it stays open once the window has the keyboard again: the pointer on "Add files..." lights
#        it.
# Usage: popups.sh EXE WINDOW_PICTURE
set -eu
exe=$1
window_picture=$2
dir=$(mktemp -d)
pid=""
wm=""
trap end_run EXIT
. "$(dirname "$0")/main-window.sh"
. "$(dirname "$0")/window-manager.sh"
# A popup is no window of the desktop's: its parent is the root window, not a frame.
unframed() {
    xwininfo -children -id "$1" | grep -q 'Parent window id: .*(the root window)' ||
        fail "window $1 is framed by the window manager: $(xwininfo -children -id "$1" | grep 'Parent window id')"
}
popup=""
popup_shown() {
    popup=""
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        case " $before " in *" $w "*) ;; *) popup=$w ;; esac
    done
    [ -n "$popup" ]
}
popup_gone() { gone "$popup"; }

menus() {
    before=$win
    focus "$win"
    xdotool mousemove 0 0 key alt
    xdotool key Down
    wait_until "Alt, then Down opens the File menu" popup_shown
    place "$popup"
    unframed "$popup"
    light_item "$popup" "$X" "$Y" "$WIDTH" 40
    xdotool key Escape
    wait_until "Escape closes the File menu opened by the keyboard" popup_gone
    xdotool key Escape # and leaves the menu bar
    place "$win"
    fx=$((X + 16)) fy=$((Y + 10))
    xdotool mousemove "$fx" "$fy" click 1
    wait_until "a click on File opens its menu" popup_shown
    place "$popup"
    [ "$X" -le "$fx" ] && [ "$X" -ge $((fx - 30)) ] && [ "$Y" -ge "$fy" ] && [ "$Y" -le $((fy + 16)) ] ||
        fail "the File menu clicked at $fx,$fy opened at $X,$Y"
    unframed "$popup"
    light_item "$popup" "$X" "$Y" "$WIDTH" 40
    xdotool key Escape
    wait_until "Escape closes the File menu" popup_gone
    xdotool key Escape
}

# The style box is 200 wide at 228,32 in the Options window; its list opens at its left, 18 to 26 below
# its top (the box's height).
lists() {
    focus "$win"
    xdotool key F12
    options=$(other_window)
    [ -n "$options" ] || fail "F12 opened no window"
    wait_until "the Options window is where the program put it" settled "$options"
    ox=$X oy=$Y
    before="$win $options"
    xdotool mousemove $((ox + 328)) $((oy + 42)) click 1
    wait_until "a click on the style box opens its list" popup_shown
    place "$popup"
    [ "$X" -eq $((ox + 228)) ] && [ "$Y" -ge $((oy + 50)) ] && [ "$Y" -le $((oy + 58)) ] ||
        fail "the list of the style box at $((ox + 228)),$((oy + 32)) opened at $X,$Y"
    unframed "$popup"
    light_item "$popup" "$X" "$Y" "$WIDTH" 45
    xdotool key Escape
    wait_until "Esc closes the list" popup_gone
    xdotool key Escape
    wait_until "Esc closes the Options window" gone "$options"
}

# desktop_point sets DX and DY to a point beside the main window where the screen shows the desktop:
# the root window under the pointer, or a window of the desktop's as large as the screen (mutter's
# guard window, below every other); under a nested GNOME Shell that maximised the window, to a point on
# the shell's top bar; else to the main window's title bar. uncovered X Y says whether none of the
# program's windows is at X,Y.
on_desktop() {
    [ "$1" -ge 0 ] && [ "$2" -ge 0 ] || return 1
    xdotool mousemove "$1" "$2"
    under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
    [ "$under" = "$root" ] || [ "$(xwininfo -id "$under" | awk '/^ +Width:|^ +Height:/ {printf "%sx", $NF}')" = "${screen}x" ]
}
uncovered() {
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        place "$(outermost "$w")"
        [ "$1" -lt "$X" ] || [ "$1" -ge $((X + WIDTH)) ] || [ "$2" -lt "$Y" ] || [ "$2" -ge $((Y + HEIGHT)) ] || return 1
    done
}
desktop_point() {
    root=$(printf '%d' "$(xwininfo -root | awk '/Window id:/ {print $4}')")
    screen=$(xdpyinfo | awk '/dimensions:/ {print $2}')
    place "$win"
    cx=$X cy=$Y
    place "$(outermost "$win")"
    for at in "$((X + WIDTH + 30)) $((Y + 30))" "$((X - 30)) $((Y + 30))" "$((X + 30)) $((Y + HEIGHT + 30))" "$((X + 30)) $((Y - 30))"; do
        set -- $at
        on_desktop "$1" "$2" && DX=$1 DY=$2 && return 0
    done
    # A main window GNOME Shell maximised leaves only the shell's top bar above its frame: a point there
    # right of the clock, under none of the program's windows (XWayland is not told the pointer went there).
    tx=$((${screen%x*} * 7 / 10)) ty=$((Y / 2)) frame_y=$Y
    if [ -n "$nested_input" ] && [ "$frame_y" -gt 0 ] && uncovered "$tx" "$ty"; then
        DX=$tx DY=$ty
        return 0
    fi
    Y=$frame_y
    # A main window the desktop maximised (mutter does so on a busy machine) leaves none beside it: its
    # title bar, which the desktop draws, is none of the program's windows either.
    [ "$Y" -lt "$cy" ] || fail "no point beside the main window shows the desktop, and it has no title bar"
    DX=$((cx + 100)) DY=$(((Y + cy) / 2))
}
# popup_held POPUP: the popup just asked for shows and takes the pointer (a click before that reaches
# the desktop alone); closes_elsewhere POPUP: then goes on a click on the desktop.
pointer_taken() { /usr/bin/python3 "$(dirname "$0")/pointer-taken.py"; }
# The screen shows the other program's window at the tool bar's Options button.
over_options() {
    xdotool mousemove $((X + 412)) $((Y + 36))
    [ "$(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')" = "$(xdotool search --class Xmessage 2>/dev/null | head -1)" ]
}
popup_held() {
    wait_until "$1 opens" popup_shown
    wait_until "$1 takes the pointer" pointer_taken
    # The pointer over the program's windows first, as a hand's that has just clicked there is (weston
    # may pass it on to XWayland only when it moves).
    wait_until "the pointer is over the program's windows" pointer_over_window
}
closes_elsewhere() {
    popup_held "$1"
    xdotool mousemove "$DX" "$DY"
    wait_until "the pointer leaves the program's windows for the desktop" pointer_left "$DX" "$DY"
    xdotool click 1
    wait_until "a click on the desktop closes $1" popup_gone
}
# The same, the button let go only once the popup is gone, as a hand's click slower than the program
# is: the popup lets go of the pointer at the press, and the release goes to the desktop.
closes_at_the_press() {
    popup_held "$1"
    xdotool mousemove "$DX" "$DY"
    wait_until "the pointer leaves the program's windows for the desktop" pointer_left "$DX" "$DY"
    xdotool mousedown 1
    wait_until "a press on the desktop closes $1" popup_gone
    xdotool mouseup 1
}
elsewhere() {
    desktop_point
    before=$win
    # On a Wayland desktop, the File menu opened by the keyboard with the pointer resting on the desktop
    # stays open (the pointer never left the program's windows while the menu held it): the pointer
    # brought onto it lights its item. A click on the empty grid first: weston gives the keyboard back
    # to the main window after a dialog closed only then (keys typed before it reach no window).
    if [ -n "$nested_input" ]; then
        place "$win"
        click_at $((X + 200)) $((Y + 200)) 1
        focus "$win"
        xdotool mousemove "$DX" "$DY"
        wait_until "the pointer rests on the desktop" pointer_left "$DX" "$DY"
        xdotool key alt
        xdotool key Down
        wait_until "Alt, then Down opens the File menu with the pointer on the desktop" popup_shown
        place "$popup"
        light_item "$popup" "$X" "$Y" "$WIDTH" 40
        xdotool key Escape
        wait_until "Escape closes the File menu opened with the pointer on the desktop" popup_gone
        xdotool key Escape # and leaves the menu bar
    fi
    place "$win"
    xdotool mousemove $((X + 16)) $((Y + 10))
    wait_until "the pointer reaches the File label" pointer_passed $((X + 16)) $((Y + 10))
    xdotool click 1
    closes_elsewhere "the File menu"
    xdotool mousemove $((X + 200)) $((Y + 200)) # the grid, left of the settings
    wait_until "the pointer reaches the grid" pointer_passed $((X + 200)) $((Y + 200))
    xdotool click 3
    closes_at_the_press "the grid's menu"
    # Another program's window over the tool bar's Options button, the main window keeping the keyboard
    # (weston gives the keyboard to every new window, and KWin on Wayland raises the window it gives the
    # keyboard to: they cannot show this).
    if [ "${TW_WM:-}" != weston ] && [ "${TW_WM:-}" != kwin_wayland ]; then
        xmessage -geometry 160x60+$((X + 360))+$((Y + 10)) "another program" &
        other_pid=$!
        wait_until "another program's window shows over the tool bar" over_options
        focus "$win"
        xdotool mousemove 0 0 key alt
        xdotool key Down
        wait_until "Alt, then Down opens the File menu after a release on the desktop" popup_shown
        wait_until "the File menu takes the pointer" pointer_taken
        xdotool mousemove $((X + 412)) $((Y + 36)) click 1
        wait_until "a click on another program's window over the main window closes the File menu" popup_gone
        kill "$other_pid"
        wait "$other_pid" 2>/dev/null || true
        focus "$win"
        xdotool key F11
        errors=$(other_window)
        [ -n "$errors" ] || fail "F11 opened no window (the error log)"
        ! xdotool search --all --onlyvisible --pid "$pid" --name '^Options$' >/dev/null 2>&1 ||
            fail "the click on another program's window reached the tool bar's Options button under it"
        focus "$errors"
        xdotool key Escape
        wait_until "Esc closes the error log" gone "$errors"
    fi
    focus "$win"
    xdotool key F12
    options=$(other_window)
    [ -n "$options" ] || fail "F12 opened no window"
    wait_until "the Options window is where the program put it" settled "$options"
    before="$win $options"
    xdotool mousemove $((X + 328)) $((Y + 42))
    wait_until "the pointer reaches the style box" pointer_passed $((X + 328)) $((Y + 42))
    xdotool click 1
    closes_elsewhere "the style box's list"
    focus "$options"
    xdotool key Escape
    wait_until "Esc closes the Options window" gone "$options"
}

# click_at X Y BUTTON: a click once XWayland has the pointer there (under a nested desktop).
click_at() {
    xdotool mousemove "$1" "$2"
    wait_until "the pointer reaches $1,$2" pointer_passed "$1" "$2"
    xdotool click "$3"
}
keyboard_with() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
options_shown() { xdotool search --all --onlyvisible --pid "$pid" --name '^Options$' >/dev/null 2>&1; }
own() {
    before=$win
    focus "$win"
    place "$win"
    click_at $((X + 16)) $((Y + 10)) 1
    wait_until "a click on File opens its menu" popup_shown
    file_menu=$popup
    wait_until "the File menu takes the pointer" pointer_taken
    click_at $((X + 412)) $((Y + 36)) 1
    wait_until "a click on the tool bar's Options button closes the File menu" gone "$file_menu"
    wait_until "the click on the tool bar's Options button under the File menu opens Options" options_shown
    options=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Options$' | head -1)
    focus "$options"
    xdotool key Escape
    wait_until "Esc closes the Options window" gone "$options"
    focus "$win"
    click_at $((X + 16)) $((Y + 10)) 1
    wait_until "a click on File opens its menu again" popup_shown
    file_menu=$popup
    wait_until "the File menu takes the pointer again" pointer_taken
    click_at $((X + 400)) $((Y + 300)) 3 # the grid, right of and below the File menu
    wait_until "a right click on the grid closes the File menu" gone "$file_menu"
    wait_until "the right click on the grid under the File menu opens the grid's menu" popup_shown
    # weston took the keyboard from every window as Options closed, and gives it back on a click, late
    # on a busy machine: a key typed before then reaches no window.
    wait_until "the main window has the keyboard" keyboard_with "$win"
    xdotool key Escape
    wait_until "Esc closes the grid's menu" popup_gone
}

refocus() {
    before=$win
    focus "$win"
    place "$win"
    xdotool mousemove $((X + 16)) $((Y + 10))
    wait_until "the pointer reaches the File label" pointer_passed $((X + 16)) $((Y + 10))
    /usr/bin/python3 "$(dirname "$0")/focus-away-click.py" || fail "no click could be sent as the focus went"
    wait_until "a click on File as the desktop takes the keyboard away opens its menu" popup_shown
    wait_until "the File menu takes the pointer" pointer_taken
    focus "$win"
    place "$popup"
    light_item "$popup" "$X" "$Y" "$WIDTH" 40
    xdotool key Escape
    wait_until "Escape closes the File menu" popup_gone
    xdotool key Escape
}

progress() {
    kill "$pid"
    wait "$pid" || true
    ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -c:a libopus "$dir/tone.webm"
    printf '#!/bin/sh\ncase " $* " in *" -y "*) until [ -e "%s/go" ] || [ ! -d "%s" ]; do sleep 0.05; done; rm -f "%s/go" ;; esac\nexec ffmpeg "$@"\n' \
        "$dir" "$dir" "$dir" >"$dir/encoder"
    chmod +x "$dir/encoder"
    start_main_window "$exe" -FFMPEG="$dir/encoder" "$dir/tone.webm"
    places=""
    for run in 1 2 3; do
        focus "$win"
        before=$win
        xdotool key ctrl+e
        wait_until "Ctrl+E shows the progress window (run $run)" popup_shown
        progress=$popup
        wait_until "the progress window is where the program put it (run $run)" settled "$progress"
        places="$places $X,$Y"
        : >"$dir/go"
        wait_until "the progress window closes at the end of run $run" gone "$progress"
    done
    set -- $places
    [ "$1" = "$2" ] && [ "$2" = "$3" ] || fail "the progress window walked with each run:$places"
}

parts=${TW_PARTS:-menus lists progress}
start_wm
start_main_window "$exe"
for part in menus lists elsewhere own refocus progress; do
    case " $parts " in *" $part "*) ;; *) continue ;; esac
    "$part"
done
echo "popups under ${TW_WM:-openbox}: $parts shown where the program puts them"
