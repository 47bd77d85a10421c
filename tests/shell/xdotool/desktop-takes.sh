#!/bin/sh
# What a window manager does with the program's window and keys, under the one TW_WM names
# (window-manager.sh: fluxbox and icewm with the XEmbed tray of their bars, xfwm4 with xfce4-panel's
# StatusNotifier tray; openbox, kwin and marco), with real X input, run under xvfb-run. Each part starts
# the program anew and says whether it held; the script fails when any did not. TW_PARTS names the parts
# to run (by default 1 to 5).
# 1. Maximised and restored by the window manager (double clicks on the title bar), the window is back
#    at its normal place; a trip to the tray (Ctrl+Shift+M, a click on the icon) brings it back as it
#    was left, normal at that place; maximised again, a trip brings it back maximised, and restored, it is
#    at its normal place; closed so, it is saved normal, at that place.
# 2. Alt+F10, the window manager's own maximising and restoring, takes the keys: the next shortcut
#    (Ctrl+Shift+M), after two, still acts (the Alt around the taken key was no Alt tap that leaves the
#    menu bar in its keyboard mode).
# 3. The hint of the output folder's "..." button, shown while the pointer rests on the button, is gone
#    once the button's modal Browse For Folder dialog shows.
# 4. The fixed-size dialogs (Options, About) tell the window manager their size is fixed (the smallest
#    and largest sizes of WM_NORMAL_HINTS are theirs) and that they cannot be maximised (no maximising
#    function in _MOTIF_WM_HINTS).
# 5. The sizable windows tell the window manager their limits (WM_NORMAL_HINTS): the error log at least
#    400x200, the command-line window at least 500x150, File properties at least 560x620 and at most 940
#    wide (no largest height: 32767); the progress window at least 600 wide and of its own height, which
#    no maximising changes either.
# 6. A dialog the window manager minimised (Options) comes back with the key that shows it (F12), typed
#    once the main window was made active by a click on its title bar; one the window manager brought
#    back with the main window closes with that key, and shows with the next.
# 7. A dialog shown again shows where it was: Options, closed by Esc and at once opened again by F12
#    (before the window manager is done with its closing), ten times, shows at one place each time.
#    Under a Wayland desktop, the desktop has a window active all along as Esc closes Options.
# 8. The main window shows at its saved place, closed and started again three times (saved there each
#    time): a desktop that puts its frame where the client was asked moves it no further.
# 9. A dialog hidden while its showing waits for the window manager to withdraw it stays hidden.
# 10. Moved by the window manager (its title bar dragged) before any input reached the window, which it may
#    tell nothing of it (weston): a click on "File" opens the File menu under the label, so do Alt, then
#    Down, and the close saves the place the window was moved to.
# 11. A minimising the window manager refuses (weston, and i3, which lists the hidden state, minimise
#    nothing): after Ctrl+Shift+M with no tray
#    the window, still on the screen, works: Alt, then Down opens the File menu, F12 Options; so do Alt,
#    then Down typed right after Ctrl+Shift+M while the program was busy (held), which it takes in one go.
# 12. Options opened by F12 a moment after the main window was made active and closed by Esc (until it
#     is off the screen), eight times, shows each time, where it showed first.
# 13. A key typed right after the Esc that closed Options reaches the main window, whenever the window
#     manager chooses the window that has the keyboard next.
# 14. Options opened again while the window manager still withdraws it shows where it was, and asks the
#     window manager for that place (WM_NORMAL_HINTS), three times.
# 15. The main window whose frame the window manager maps at the screen's corner and moves to its place
#     only later (weston), the program having handled the framing at the corner, is saved, closed, at the
#     place it was asked at.
# 16. Ctrl+Shift+M sent to the window by another program while the keyboard is elsewhere hides it to the
#     tray, and a click on the icon brings it back, three times; so does Ctrl+Shift+M sent as one key event,
#     the modifiers only in its state (TW_SEND_KEY, tw_send_key), to the window with the keyboard and a key
#     typed there. Such a key's modifiers hold for it alone: F12 typed after one (Ctrl+Shift+Z, which does
#     nothing) opens Options.
# The window's state is read from the settings the program saves when it closes. Keys are typed only once
# the window manager has let go of the keyboard (KEYBOARD_FREE, tw_keyboard_free, tells): keys typed while
# it still holds it go to it, never to the program.
# Usage: desktop-takes.sh EXE KEYBOARD_FREE [FRAME_STOP]: FRAME_STOP (tw_frame_stop) for part 15.
set -eu
exe=$1
keyboard_free=$2
frame_stop=${3:-}
dir=$(mktemp -d)
pid=""
wm=""
trap end_run EXIT
. "$(dirname "$0")/main-window.sh"
. "$(dirname "$0")/window-manager.sh"
prog="$dir/prog/$(basename "$exe")"
ini="$dir/prog/TunewrightApp.ini"
saved() { tr -d '\r' <"$ini" | grep -qx "$1"; }
# Saved normal at LEFT TOP WIDTH HEIGHT, the output going to a folder of its own (its "..." button enabled).
settings() {
    printf '[MAIN]\r\nMaximized=0\r\nLeft=%s\r\nTop=%s\r\nWidth=%s\r\nHeight=%s\r\nOutDirMode=CUSTOM\r\nOutDir=%s\r\n' \
        "$@" "$dir" >"$ini"
}
closed() { ! kill -0 "$pid" 2>/dev/null; }
maximised() {
    case $(xprop -id "$win" _NET_WM_STATE 2>/dev/null) in
    *_NET_WM_STATE_MAXIMIZED_VERT*_NET_WM_STATE_MAXIMIZED_HORZ* | *_NET_WM_STATE_MAXIMIZED_HORZ*_NET_WM_STATE_MAXIMIZED_VERT*) ;;
    *) return 1 ;;
    esac
}
# The title bar's height: the frame's top edge beyond its bottom one, as the window manager tells them; one
# that tells none (weston) has them read from its frame's window around the client.
title_height() {
    edges=$(xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\), *\([0-9]*\)$/\1 \2/p')
    if [ -z "$edges" ] && frame=$(outermost "$win") && [ "$frame" != "$(printf '0x%x' "$win")" ]; then
        place "$frame"
        fy=$Y fh=$HEIGHT
        place "$win"
        edges="$((Y - fy)) $((fy + fh - Y - HEIGHT))"
    fi
    echo "$edges" | awk 'NF == 2 { print $1 - $2 }'
}
framed() { [ -n "$(title_height)" ] && [ "$(title_height)" -gt 0 ]; }
# The window's client area is at X Y WIDTH HEIGHT, and the window manager has it normal.
normal_at() {
    ! maximised || return 1
    place "$win"
    [ "$X $Y $WIDTH $HEIGHT" = "$*" ]
}
# The middle of the main window's title bar, where it is now: bar_x, bar_y (and place's X Y WIDTH HEIGHT).
title_bar() {
    place "$win"
    bar_x=$((X + WIDTH / 2)) bar_y=$((Y - $(title_height) / 2))
}
# A click waits a while till no client holds the pointer, as a key waits for the keyboard: fluxbox moves
# the window from the press on its title bar until the release, holding the pointer meanwhile. (A hold
# that outlasts the wait fails the wait for what the click should do, and tell_state names the hold.)
pointer_let_go() { "$keyboard_free" pointer; }
double_click_title() {
    title_bar
    within 10 pointer_let_go || true
    xdotool mousemove "$bar_x" "$bar_y" click --repeat 2 --delay 40 1
}
# A double click on the title bar, again until the window manager has acted on it (the check given
# says so): xfwm4, busy, takes a double click now and then for two single clicks (seen in 1 of 6 runs
# under load, the window managed, active and with the keyboard; the same double click again acted),
# and the faster the clicks come the more often it does; so does fluxbox under load. One it takes acts
# well within five seconds.
double_click_until() {
    double_click_title
    within 5 "$@"
}
active_with_keyboard() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$win" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$win" ]
}
keyboard_let_go() { "$keyboard_free"; }
# A request with no time (xdotool's) is timed by the desktop when it gets round to it, maybe after the
# keys typed next (see activate_by_hand): asked only of a window not yet active, as a person clicks only then.
activate() {
    active_with_keyboard || xdotool windowactivate "$win" 2>/dev/null || true
    wait_until "the window manager has made the main window active, with the keyboard" active_with_keyboard
    wait_until "the window manager holds the keyboard no more" keyboard_let_go
}
# The icon in the tray of the bar at the screen's bottom: under the work area. An XEmbed tray holds a
# window of the program there; xfce4-panel's StatusNotifier tray draws the icon itself, at the panel's
# right end (the only item of its tray).
work_bottom=""
icon_x="" icon_y=""
has_icon() {
    if [ "${TW_WM:-openbox}" = xfwm4 ]; then
        status_item_registered || return 1
        panel=$(xdotool search --onlyvisible --class xfce4-panel 2>/dev/null | head -1) && [ -n "$panel" ] || return 1
        place "$panel"
        icon_x=$((X + WIDTH - HEIGHT / 2 - 4)) icon_y=$((Y + HEIGHT / 2))
        return 0
    fi
    icon_x=""
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        place "$w"
        [ "$Y" -ge "$work_bottom" ] && icon_x=$((X + WIDTH / 2)) icon_y=$((Y + HEIGHT / 2))
    done
    [ -n "$icon_x" ]
}
status_item_registered() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems 2>/dev/null | grep -q 'string "'
}
hidden_to_tray() { gone "$win" && has_icon; }
# A click on the icon, until the window shows. xfce4-panel draws a new StatusNotifier item's button some
# time after the item is registered, and tells that to nobody: a click before it lands on no button and
# does nothing, so it goes again once the window has not come in five seconds (a click that did land
# brings it in well under a second; one more then would find its button gone with the window shown).
click_icon_until_shown() {
    xdotool mousemove "$icon_x" "$icon_y" click 1
    within 5 visible
}
visible() { shows "$win"; }
stop_program() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
close_main_window() {
    activate
    xdotool keydown alt+F4
    wait_until "Alt+F4 ends the program" closed
    xdotool keyup F4 alt
    wait "$pid" || true
}

# 1. The tray trip after the window manager's maximising and restoring.
tray_trip() {
    settings 150 120 900 640
    start_main_window "$prog"
    wait_until "the window manager frames the window" framed
    wait_until "the window is at its saved place" normal_at 150 120 900 640
    wait_until "a double click on the title bar maximises the window" double_click_until maximised
    wait_until "a double click on the title bar restores the window to its normal place" double_click_until normal_at 150 120 900 640
    activate
    xdotool key ctrl+shift+m
    wait_until "Ctrl+Shift+M hides the window and the tray shows the icon" hidden_to_tray
    wait_until "a click on the icon brings the window back" click_icon_until_shown
    wait_until "the window comes back as it was left: normal, at its place" normal_at 150 120 900 640
    wait_until "a double click on the title bar maximises the window again" double_click_until maximised
    activate
    xdotool key ctrl+shift+m
    wait_until "Ctrl+Shift+M hides the maximised window" hidden_to_tray
    wait_until "a click on the icon brings the maximised window back" click_icon_until_shown
    wait_until "the window comes back as it was left: maximised" maximised
    wait_until "a double click on the title bar of the window back from the tray restores it to its normal place" \
        double_click_until normal_at 150 120 900 640
    close_main_window
    saved Maximized=0 || fail "the window closed normal was saved $(tr -d '\r' <"$ini" | grep '^Maximized=')"
    saved Left=150 && saved Top=120 && saved Width=900 && saved Height=640 ||
        fail "the window closed at 150,120 900x640 saved $(tr -d '\r' <"$ini" | grep -E '^(Left|Top|Width|Height)=' | tr '\n' ' ')"
}

# 2. A shortcut after the window manager's Alt+F10, twice.
# Held as a hand holds them until the window manager has acted: fluxbox takes the keyboard as it acts on
# the press, until the press's release. A slow fluxbox that acts after a quick release holds the keyboard
# until the next key, and takes that key too.
alt_f10() {
    activate
    xdotool keydown alt+F10
    wait_until "$@"
    xdotool keyup F10 alt
}
shortcut_after_alt_f10() {
    settings 150 120 900 640
    start_main_window "$prog"
    wait_until "the window manager frames the window" framed
    alt_f10 "Alt+F10 maximises the window" maximised
    alt_f10 "Alt+F10 again restores the window" normal_at 150 120 900 640
    activate
    xdotool key ctrl+shift+m
    wait_until "Ctrl+Shift+M after the window manager's Alt+F10 twice hides the window" gone "$win"
    stop_program
}

# 16. Ctrl+Shift+M sent to the window by another program (a synthetic key event, as automation sends one)
# while the keyboard is elsewhere hides it to the tray, and a click on the icon brings it back, three times.
# xdotool sends a key to a window only while that window has not the keyboard: to the window that has it,
# it types the key (a release it sent after the window hid, typed the press, left the key held in the X
# server, which then passed no press of it on: the next Ctrl+Shift+M was lost to every program). One event
# with the modifiers in its state (tw_send_key) goes to the window wherever the keyboard is.
send_key=${TW_SEND_KEY:-}
ctrl_shift=5 # X's state: Shift 1, Control 4
# Options by its name: the pointer left on the icon may show the icon's hint, another window of the program.
options=""
options_shown() { options=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Options$' 2>/dev/null | head -1) && [ -n "$options" ]; }
sent_tray_trip() {
    settings 150 120 900 640
    start_main_window "$prog"
    wait_until "the window manager frames the window" framed
    root=$(printf %d "$(xwininfo -root | sed -n 's/.*Window id: *\(0x[0-9a-f]*\).*/\1/p')")
    for trip in 1 2 3; do
        wait_until "the window is at its place (trip $trip)" normal_at 150 120 900 640
        focus "$root"
        xdotool key --window "$win" ctrl+shift+m
        wait_until "Ctrl+Shift+M sent to the window hides it to the tray (trip $trip)" hidden_to_tray
        wait_until "a click on the icon brings the window back (trip $trip)" click_icon_until_shown
    done
    [ -n "$send_key" ] || fail "TW_SEND_KEY names no tw_send_key"
    wait_until "the window is at its place (one event)" normal_at 150 120 900 640
    activate
    xdotool key shift
    "$send_key" "$win" 0x6d "$ctrl_shift"
    wait_until "Ctrl+Shift+M sent as one event to the window with the keyboard hides it to the tray" hidden_to_tray
    wait_until "a click on the icon brings the window back (one event)" click_icon_until_shown
    # The first key since the keyboard came back to the window (given to the root and back, with no grab
    # between, whose end says the same of the next key typed): a program that takes its state for the
    # keyboard's holds Ctrl and Shift from then on.
    activate
    xdotool key shift
    focus "$root"
    focus "$win"
    "$send_key" "$win" 0x7a "$ctrl_shift"
    xdotool key F12
    wait_until "F12 typed after Ctrl+Shift+Z sent as one event opens Options" options_shown
    xdotool key Escape
    wait_until "Esc closes Options" gone "$options"
    stop_program
}

# 3. The "..." button's hint and the modal folder dialog it opens; the button ends the output folder's
# row in the settings column (its middle at 857,156 of a window 900x640).
browse_x=$((150 + 857)) browse_y=$((120 + 156))
hint=""
hint_shown() {
    hint=""
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [ "$w" != "$win" ] && hint=$w
    done
    [ -n "$hint" ]
}
nudge=0
# The pointer rests until the hint shows; when none comes it moves by a pixel and rests again, as a hand
# does (every motion restarts the hint's delay).
hint_after_a_rest() {
    nudge=$((1 - nudge))
    xdotool mousemove $((browse_x + nudge)) "$browse_y"
    looks=100 # a twentieth of a second apart (try_until here would end the wait around it)
    until hint_shown; do
        looks=$((looks - 1))
        [ "$looks" -gt 0 ] || return 1
        sleep 0.05
    done
}
browser=""
browser_shown() {
    browser=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Browse For Folder$' 2>/dev/null | head -1) && [ -n "$browser" ]
}
hint_gone() { gone "$hint"; }
hint_under_modal() {
    settings 150 120 900 640
    start_main_window "$prog"
    wait_until "the window is at its saved place" normal_at 150 120 900 640
    activate
    wait_until "the pointer resting on the \"...\" button shows its hint" hint_after_a_rest
    # Clicked as a hand does, moving a pixel while the button is down.
    xdotool mousedown 1 mousemove_relative 1 0 mouseup 1
    wait_until "a click on the \"...\" button opens Browse For Folder" browser_shown
    focus "$browser"
    hint_gone || fail "the hint stays above the main window while the modal Browse For Folder is up"
    xdotool key Escape
    wait_until "Escape closes Browse For Folder" gone "$browser"
    stop_program
}

# 4. The dialogs' hints to the window manager.
fixed_size() {
    size_hints=$(xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null)
    min=$(printf '%s\n' "$size_hints" | sed -n 's/.*program specified minimum size: *\([0-9]* by [0-9]*\).*/\1/p')
    max=$(printf '%s\n' "$size_hints" | sed -n 's/.*program specified maximum size: *\([0-9]* by [0-9]*\).*/\1/p')
    place "$1"
    [ -n "$min" ] && [ "$min" = "$max" ] && [ "$min" = "$WIDTH by $HEIGHT" ] ||
        fail "$2 is not of a fixed size to the window manager (${WIDTH}x$HEIGHT): $size_hints"
}
# _MOTIF_WM_HINTS: flags, functions, decorations...: MWM_HINTS_FUNCTIONS (1) in the flags, and neither
# MWM_FUNC_ALL (1) nor MWM_FUNC_MAXIMIZE (16) in the functions, nor MWM_DECOR_MAXIMIZE (64) in the
# decorations.
not_maximisable() {
    motif=$(xprop -id "$1" _MOTIF_WM_HINTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    flags=$(echo "$motif" | cut -d, -f1) functions=$(echo "$motif" | cut -d, -f2) decorations=$(echo "$motif" | cut -d, -f3)
    [ -n "$decorations" ] && [ $((flags & 1)) -eq 1 ] && [ $((functions & 17)) -eq 0 ] && [ $((decorations & 64)) -eq 0 ] ||
        fail "$2 may be maximised by the window manager: _MOTIF_WM_HINTS ${motif:-none}"
}
# The dialog KEYS opens: fixed (a fixed size too) or sized (only no maximising).
dialog_hints() {
    activate
    xdotool key "$1"
    dialog=$(other_window)
    [ -n "$dialog" ] || fail "$1 opened no window ($3)"
    [ "$2" = sized ] || fixed_size "$dialog" "$3"
    not_maximisable "$dialog" "$3"
    xdotool key Escape
    wait_until "Esc closes $3" gone "$dialog"
}
fixed_dialogs() {
    settings 150 120 900 640
    start_main_window "$prog"
    dialog_hints F12 fixed "the Options window"
    dialog_hints ctrl+shift+F1 fixed "the About window"
    dialog_hints F11 sized "the error log"
    stop_program
}

# 5. The sizable windows' limits.
# size_limits W "MIN" "MAX" WHAT: W's WM_NORMAL_HINTS give the smallest size MIN and the largest MAX (as
# xprop prints them: "560 by 620").
size_limits() {
    size_hints=$(xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null)
    min=$(printf '%s\n' "$size_hints" | sed -n 's/.*program specified minimum size: *\([0-9]* by [0-9]*\).*/\1/p')
    max=$(printf '%s\n' "$size_hints" | sed -n 's/.*program specified maximum size: *\([0-9]* by [0-9]*\).*/\1/p')
    [ "$min" = "$2" ] && [ "$max" = "$3" ] ||
        fail "$4 tells the window manager the sizes ${min:-none} to ${max:-none}, not $2 to $3: $size_hints"
}
# KEY opens a sizable window (WHAT) with the limits MIN to MAX; Esc closes it.
sized_window() {
    activate
    xdotool key "$1"
    dialog=$(other_window)
    [ -n "$dialog" ] || fail "$1 opened no window ($4)"
    size_limits "$dialog" "$2" "$3" "$4"
    xdotool key Escape
    wait_until "Esc closes $4" gone "$dialog"
}
sized_limits() {
    settings 150 120 900 640
    # A file in the list, which File properties and the command line are of; its conversion waits for
    # the word "go" (a file; or the end of the test), its progress window shown meanwhile.
    ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -c:a libopus "$dir/tone.webm"
    cat >"$dir/encoder" <<EOF
#!/bin/sh
case " \$* " in *" -y "*) until [ -e "$dir/go" ] || [ ! -d "$dir" ]; do sleep 0.05; done ;; esac
exec ffmpeg "\$@"
EOF
    chmod +x "$dir/encoder"
    start_main_window "$prog" -FFMPEG="$dir/encoder" "$dir/tone.webm"
    sized_window F11 "400 by 200" "32767 by 32767" "the error log"
    sized_window F2 "500 by 150" "32767 by 32767" "the command-line window"
    sized_window F10 "560 by 620" "940 by 32767" "File properties"
    # The progress window keeps its height, and so is no window to maximise.
    activate
    xdotool key ctrl+e
    progress=$(other_window)
    [ -n "$progress" ] || fail "Ctrl+E showed no progress window"
    place "$progress"
    size_limits "$progress" "600 by $HEIGHT" "32767 by $HEIGHT" "the progress window"
    not_maximisable "$progress" "the progress window"
    : >"$dir/go"
    stop_program
}

# The File menu, opened by a click on its label or by Alt, then Down: its left edge under the label, its
# top just below the bar; Escape closes it.
file_menu=""
file_menu_shown() {
    file_menu=""
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do [ "$w" != "$win" ] && file_menu=$w; done
    [ -n "$file_menu" ]
}
file_menu_under_label() {
    place "$win"
    fx=$((X + 16)) fy=$((Y + 10))
    if [ "$1" = click ]; then
        xdotool mousemove "$fx" "$fy"
        wait_until "the pointer reaches the label at $fx,$fy" pointer_passed "$fx" "$fy"
        xdotool click 1
    else
        xdotool mousemove $((X + 200)) $((Y + 300)) key alt
        xdotool key Down
    fi
    wait_until "File opens its menu ($1)" file_menu_shown
    place "$file_menu"
    [ "$X" -le "$fx" ] && [ "$X" -ge $((fx - 30)) ] && [ "$Y" -ge "$fy" ] && [ "$Y" -le $((fy + 30)) ] ||
        fail "the File menu under the label at $fx,$fy opened at $X,$Y ($1)"
    xdotool key Escape
    wait_until "Escape closes the File menu" gone "$file_menu"
    xdotool key Escape
}

# 10. A click after the window manager moved the window.
at_place() {
    place "$win"
    [ "$X $Y" = "$*" ]
}
moved_clicks() {
    settings 150 120 900 640
    start_main_window "$prog"
    wait_until "the window manager frames the window" framed
    activate
    # Moved first, as a hand moves a window that has just opened: before any input reached the window.
    place "$win"
    to_x=$((X + 100)) to_y=$((Y + 80))
    # weston put the window down and right of the place asked by its frame's edges (8): the place saved
    # is the one to ask for, that much less.
    shift_x=0 shift_y=0
    if [ "${TW_WM:-}" = weston ]; then shift_x=$((X - 150)) shift_y=$((Y - 120)); fi
    # Dragged by its title bar as a hand drags it: pressed, held until the window manager has taken the press
    # for a move, then moved in steps.
    title_bar
    xdotool mousemove "$bar_x" "$bar_y"
    wait_until "the pointer reaches the title bar at $bar_x,$bar_y" pointer_passed "$bar_x" "$bar_y"
    xdotool mousedown 1
    wait_until "the window manager takes the press on the title bar for a move" move_begun
    for step in 1 2 3 4; do xdotool mousemove_relative 25 20; done
    xdotool mouseup 1
    wait_until "the drag of the title bar moves the window to $to_x,$to_y" at_place "$to_x" "$to_y"
    # weston (10) gives the pointer back to XWayland's windows after a drag only at the next press, and
    # that press reaches no X window. A press on its own panel gives it back first: not on the title
    # bar, where weston, its pointer astray, could take the press for a drag to the screen's corner.
    if [ "${TW_WM:-}" = weston ]; then xdotool mousemove $((X + WIDTH / 2)) 12 click 1; fi
    file_menu_under_label click
    file_menu_under_label keys
    close_main_window
    saved "Left=$((to_x - shift_x))" && saved "Top=$((to_y - shift_y))" ||
        fail "the window moved to $to_x,$to_y (shifted $shift_x,$shift_y) saved $(tr -d '\r' <"$ini" | grep -E '^(Left|Top)=' | tr '\n' ' ')"
}

# 11. Ctrl+Shift+M with no tray, which the window manager does not act on.
minimise_refused() {
    settings 150 120 900 640
    start_main_window "$prog"
    activate
    xdotool key ctrl+shift+m
    file_menu_under_label keys
    xdotool key F12
    dialog=$(other_window)
    [ -n "$dialog" ] || fail "F12 opened no window (Options) after a minimising the window manager refused"
    xdotool key Escape
    wait_until "Esc closes Options" gone "$dialog"
    # Held while the keys come, the program finds them all waiting when it goes on, as on a busy machine:
    # they reached it once a watcher of the window's keys has seen the last.
    activate
    stdbuf -oL xev -id "$win" -event keyboard >"$dir/keys" 2>/dev/null &
    watcher=$!
    wait_until "the watcher sees a tap of Shift on the main window" shift_tapped_seen
    kill -STOP "$pid"
    # Nothing may end the part while the program is stopped: a stopped process never ends.
    xdotool key ctrl+shift+m alt Down
    taken=0
    try_until keys_seen && taken=1
    kill -CONT "$pid"
    kill "$watcher" 2>/dev/null || true
    [ "$taken" = 1 ] || fail "Ctrl+Shift+M, Alt and Down never reached the main window"
    wait_until "Alt, then Down typed right after Ctrl+Shift+M open the File menu" file_menu_shown
    stop_program
}
# The watcher saw the press and the release of KEYSYM.
key_seen() { [ "$(grep -c "(keysym 0x[0-9a-f]*, $1)" "$dir/keys")" -ge 2 ]; }
keys_seen() { key_seen Down; }
# A tap of Shift, which does nothing, until the watcher has seen one: it watches from then on.
shift_tapped_seen() {
    xdotool key shift
    within 2 key_seen Shift_L
}

# Options opened by F12 on the main window, made active first: dialog is its window.
open_options() {
    activate
    xdotool key F12
    dialog=$(other_window)
    [ -n "$dialog" ] || fail "F12 opened no window (Options)"
}

# 6. Options minimised by the window manager, then F12.
iconic() { [ "$(wm_state "$1")" = Iconic ]; }
# Asked again when the window manager has not minimised the window within five seconds: Enlightenment
# passes over a request that comes while it is still showing the window.
minimise_until_iconic() {
    xdotool windowminimize "$1"
    within 5 iconic "$1"
}
# The window manager has acted on the main window's activation: the main window is active, with the
# keyboard, Options still an icon or back with it (openbox minimises and restores a dialog with its
# owner); or Options back and given the keyboard by the window manager.
dialog_back_with_keyboard() { normal_shown "$dialog" && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]; }
activation_done() { { active_with_keyboard && { iconic "$dialog" || normal_shown "$dialog"; }; } || dialog_back_with_keyboard; }
normal_shown() { [ "$(wm_state "$1")" = Normal ] && shows "$1"; }
# The main window made active as a person makes it: a click on its title bar, which the desktop takes as
# of the moment it was made. A request with no time (xdotool's windowactivate) is timed by the desktop
# when it gets round to it: muffin, busy, timed it after the F12 typed next, took the program's request
# to show Options (timed at that F12) for an older one and refused it, and Options stayed an icon. A
# main window minimised with the dialog (openbox) is brought back as its task bar would.
activate_by_hand() {
    if shows "$win" && framed; then
        title_bar
        xdotool mousemove "$bar_x" "$bar_y" click 1
    else
        xdotool windowactivate "$win" 2>/dev/null || true
    fi
}
dialog_minimised() {
    settings 150 120 900 640
    start_main_window "$prog"
    open_options
    wait_until "the window manager minimises Options" minimise_until_iconic "$dialog"
    activate_by_hand
    wait_until "the window manager has made the main window active, or Options back with the keyboard" activation_done
    wait_until "the window manager holds the keyboard no more" keyboard_let_go
    if dialog_back_with_keyboard; then
        # F12 is Options' own key to close it; on the main window it shows Options again.
        xdotool key F12
        wait_until "F12 closes Options, back with the main window" gone "$dialog"
        activate
    fi
    xdotool key F12
    wait_until "F12 shows the minimised Options again" normal_shown "$dialog"
    stop_program
}

# 7. Options closed and at once opened again, ten times.
# The window's frame: its parent, the root window once the window manager let it go.
frame_of() { xwininfo -tree -id "$1" 2>/dev/null | sed -n 's/.*Parent window id: *\(0x[0-9a-f]*\).*/\1/p'; }
# W shows in a frame other than FRAME: the window manager took it up anew.
framed_anew() {
    frame=$(frame_of "$1")
    [ -n "$frame" ] && [ "$frame" != "$2" ] && [ "$frame" != "$root" ] && normal_shown "$1"
}
dialog_reopened() {
    settings 150 120 900 640
    start_main_window "$prog"
    root=$(xwininfo -root | sed -n 's/.*Window id: *\(0x[0-9a-f]*\).*/\1/p')
    open_options
    wait_until "the window manager frames Options" framed_anew "$dialog" ""
    wait_until "Options is where the program put it" settled "$dialog"
    first="$X $Y"
    if [ -n "$nested_input" ]; then for close in 1 2 3; do closed_with_window_active "$close"; done; fi
    for round in 2 3 4 5 6 7 8 9 10; do
        was=$(frame_of "$dialog")
        focus "$dialog"
        xdotool key Escape
        xdotool key F12
        wait_until "F12 right after Esc shows Options again, opening $round" framed_anew "$dialog" "$was"
        wait_until "Options is where the program put it, opening $round" settled "$dialog"
        [ "$X $Y" = "$first" ] || fail "Options shows at $X,$Y at opening $round, first at $first"
    done
    stop_program
}

# A Wayland desktop passes keys on to the window it has active (_NET_ACTIVE_WINDOW), not to the one with
# XWayland's focus: while it has none active, keys reach no program. GNOME Shell, told of the keyboard
# given to the main window only by XWayland's notices, had none from Options' loss of it to the main
# window's gain (each time; tens of milliseconds on a busy machine): F12 typed right after the Esc was
# lost (1 opening in some 500 under load). Options, made active by the desktop, is closed by Esc alone
# (a key the desktop passes on before the program's request makes it refuse that request), and the
# desktop names a window active at each change until the main window is. A watcher reads the active
# window only after each change, and may read the next one's: the close is tried three times.
active_heard() { tail -1 "$dir/active" 2>/dev/null | grep -q "# $1\$"; }
closed_with_window_active() {
    wait_until "the desktop makes Options active (close $1)" active_with "$dialog"
    xprop -spy -root _NET_ACTIVE_WINDOW >"$dir/active" 2>/dev/null &
    spy=$!
    wait_until "the desktop's active window is heard" active_heard "$(printf '0x%x' "$dialog")"
    xdotool key Escape
    wait_until "Esc closes Options" gone "$dialog"
    wait_until "the desktop makes the main window active" active_heard "$(printf '0x%x' "$win")"
    kill "$spy"
    ! grep -q '# 0x0$' "$dir/active" || fail "the desktop had no window active (keys reached no program) as Esc closed Options (close $1)"
    was=$(frame_of "$dialog")
    xdotool key F12
    wait_until "F12 shows Options again" framed_anew "$dialog" "$was"
}
active_with() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# 8. The main window closed and started again shows at its saved place, and is saved there again.
# weston puts its frame's corner at the place asked for the window, the window down and right of it by
# the frame's edges, and tells nothing of it: there the window shows that far from its saved place at
# the first start, where it shows again at each later one, the place asked saved each time.
near_asked() {
    ! maximised || return 1
    place "$win"
    [ "$X" -ge 288 ] && [ "$X" -lt 352 ] && [ "$Y" -ge 139 ] && [ "$Y" -lt 203 ] && [ "$WIDTH $HEIGHT" = "900 640" ]
}
restarted_in_place() {
    settings 288 139 900 640
    at="288 139"
    for start in 1 2 3; do
        start_main_window "$prog"
        if [ "${TW_WM:-}" = weston ] && [ "$start" = 1 ]; then
            wait_until "weston frames the window at its saved place 288,139" near_asked
            at="$X $Y"
        fi
        wait_until "the window shows at $at (saved 288,139, start $start)" normal_at $at 900 640
        # Options opened and closed: the program has read the desktop's notices of the place before
        # these keys, and the stop (as Exit does) saves what it heard.
        open_options
        focus "$dialog"
        xdotool key Escape
        wait_until "Esc closes Options" gone "$dialog"
        stop_program
        saved Left=288 && saved Top=139 ||
            fail "the window shown at 288,139 saved $(tr -d '\r' <"$ini" | grep -E '^(Left|Top)=' | tr '\n' ' ')(start $start)"
    done
}

# 15. The frame mapped at the screen's corner. weston maps its frame at 0,0 and moves it to the place asked
# only after it made the window active: a program that handles the reparent in that moment finds the frame
# at the corner and its window at its place in the frame (38,59), no shift of weston's. The stopper holds
# weston up (stopped) as it maps the frame, until the program has answered a ping sent after the reparent
# (so has handled it), and lets it go on.
frame_held_at_corner() {
    [ -n "$frame_stop" ] || fail "no frame stopper given (the script's third argument)"
    settings 150 120 900 640
    "$frame_stop" "${wm%% *}" >"$dir/held" &
    stopper=$!
    # A stopper left running lets the desktop go on as it ends.
    trap 'kill "$stopper" 2>/dev/null || true; kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT
    wait_until "the stopper watches the X server" grep -qx watching "$dir/held"
    start_main_window "$prog"
    wait "$stopper" || fail "the window manager was not held up as it mapped the main window's frame: $(tail -1 "$dir/held")"
    grep -qx 'held with the frame at 0,0' "$dir/held" ||
        fail "the window manager was held up only after it placed its frame: $(tail -1 "$dir/held")"
    close_main_window
    saved_at=$(tr -d '\r' <"$ini" | awk -F= '!/=/ && /\[/ { main = /\[MAIN\]/ } main && $1 == "Left" { l = $2 } main && $1 == "Top" { t = $2 } END { print l "," t }')
    [ "$saved_at" = 150,120 ] || fail "the window asked at 150,120, its frame mapped at 0,0 first, saved at $saved_at"
}

# 9. Options hidden while its showing waits for the desktop to withdraw it: the desktop, held up (stopped),
# has not yet withdrawn Options closed by Esc when F12 shows it again and Esc closes it once more; the
# File menu, the program's own window, which shows with no desktop, says the keys were taken. Going on,
# the desktop withdraws Options, which stays hidden: once the error log that F11 opens shows, Options
# has not. F12 then shows it again.
menu=""
menu_shown() {
    menu=""
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do [ "$w" != "$win" ] && [ "$w" != "$dialog" ] && menu=$w; done
    [ -n "$menu" ]
}
withdrawn() { [ -z "$(wm_state "$1")" ]; }
withdrawn_or_shown() { withdrawn "$1" || shows "$1"; }
unmapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsUnMapped'; }
dialog_hidden_waiting() {
    settings 150 120 900 640
    start_main_window "$prog"
    open_options
    wait_until "the window manager frames Options" normal_shown "$dialog"
    desktop=${wm%% *}
    kill -STOP "$desktop"
    # Nothing may end the part while the desktop is stopped: a stopped process never ends. The keyboard
    # goes to the main window once Options is off the screen (no desktop gives it to another window);
    # the program passes the keys on to its active window, Options while it is shown.
    xdotool key Escape
    taken=0
    if try_until unmapped "$dialog"; then
        timeout 10 xdotool windowfocus --sync "$win" 2>/dev/null || true
        xdotool key F12 Escape alt Down
        try_until menu_shown && taken=1
    fi
    kill -CONT "$desktop"
    [ "$taken" = 1 ] || fail "Esc, F12, Esc and Alt, Down were never taken (no File menu) while the window manager was held up"
    xdotool key Escape Escape
    wait_until "Esc closes the File menu" gone "$menu"
    wait_until "the window manager withdraws Options (or it shows)" withdrawn_or_shown "$dialog"
    activate
    xdotool key F11
    errors=$(other_window)
    [ "$errors" != "$dialog" ] || fail "Options closed while its showing waited for the window manager shows after all"
    [ -n "$errors" ] || fail "F11 opened no window (the error log)"
    gone "$dialog" || fail "Options closed while its showing waited for the window manager shows after all"
    xdotool key Escape
    wait_until "Esc closes the error log" gone "$errors"
    activate
    xdotool key F12
    wait_until "F12 shows Options again" normal_shown "$dialog"
    stop_program
}

# 10. Options opened a moment after the main window was made active, and closed, eight times. The keys
# come as a person's do: F12 a fifth of a second after the main window came to the front (the pause is
# the person's, not a wait for the program), Esc once Options has the keyboard.
dialog_has_keyboard() { normal_shown "$dialog" && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]; }
options_after_activation() {
    settings 150 120 900 640
    start_main_window "$prog"
    first=""
    dialog=""
    for opening in 1 2 3 4 5 6 7 8; do
        activate
        sleep 0.2
        xdotool key F12
        [ -n "$dialog" ] || dialog=$(other_window)
        [ -n "$dialog" ] || fail "F12 opened no window (Options), opening $opening"
        wait_until "F12 shows Options, opening $opening" normal_shown "$dialog"
        wait_until "Options is where the program put it, opening $opening" settled "$dialog"
        [ -n "$first" ] || first="$X $Y"
        [ "$X $Y" = "$first" ] || fail "Options shows at $X,$Y at opening $opening, first at $first"
        wait_until "the window manager gives Options the keyboard, opening $opening" dialog_has_keyboard
        wait_until "the window manager holds the keyboard no more" keyboard_let_go
        xdotool key Escape
        wait_until "Esc takes Options off the screen, opening $opening" unmapped "$dialog"
    done
    stop_program
}

# 11. A key typed right after the Esc that closed Options. The desktop, held up (stopped) once Options
# has the keyboard, has chosen no window for the keyboard when Esc takes Options off the screen: the
# keyboard is then with the main window already, and F12 typed then shows Options again once the
# desktop goes on. Then five times Esc and F12 typed a millisecond apart, the desktop running.
key_after_modal_close() {
    settings 150 120 900 640
    start_main_window "$prog"
    open_options
    wait_until "the window manager gives Options the keyboard" dialog_has_keyboard
    wait_until "the window manager holds the keyboard no more" keyboard_let_go
    desktop=${wm%% *}
    kill -STOP "$desktop"
    # Nothing may end the part while the desktop is stopped: a stopped process never ends.
    xdotool key Escape
    keyboard=""
    if try_until unmapped "$dialog"; then
        keyboard=$(xdotool getwindowfocus 2>/dev/null || true)
        xdotool key F12
    fi
    kill -CONT "$desktop"
    [ "$keyboard" = "$win" ] || fail "Options closed by Esc left the keyboard with window ${keyboard:-none}, not the main window $win"
    wait_until "F12 typed right after Esc shows Options again" normal_shown "$dialog"
    root=$(xwininfo -root | sed -n 's/.*Window id: *\(0x[0-9a-f]*\).*/\1/p')
    for round in 1 2 3 4 5; do
        wait_until "the window manager gives Options the keyboard, round $round" dialog_has_keyboard
        wait_until "the window manager holds the keyboard no more" keyboard_let_go
        was=$(frame_of "$dialog")
        xdotool key --delay 1 Escape F12
        wait_until "Esc then F12 a millisecond later shows Options again, round $round" framed_anew "$dialog" "$was"
    done
    stop_program
}

# 14. Options opened again while the desktop still withdraws it. The desktop, held up (stopped) once
# Options has the keyboard, has not withdrawn Options closed by Esc when F12 places it again (the program
# rewrites its size hints then, which says F12 was taken); going on, the desktop withdraws Options, telling
# the window a place of its own (marco: its frame's corner), and frames it anew. Options shows where it
# showed first and asks for that place: a desktop that takes the asked place (marco at times) moved it by
# its frame's edges.
hints_written() { [ "$(grep -c '^WM_NORMAL_HINTS' "$dir/hints")" -ge "$1" ]; }
asked_place() { xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null | sed -nE 's/.*specified location: (-?[0-9]+), (-?[0-9]+).*/\1 \2/p' | head -1; }
shown_while_withdrawing() {
    settings 150 120 900 640
    start_main_window "$prog"
    open_options
    wait_until "the window manager frames Options" normal_shown "$dialog"
    wait_until "Options is where the program put it" settled "$dialog"
    first="$X $Y"
    root=$(xwininfo -root | sed -n 's/.*Window id: *\(0x[0-9a-f]*\).*/\1/p')
    desktop=${wm%% *}
    for round in 1 2 3; do
        wait_until "the window manager gives Options the keyboard, round $round" dialog_has_keyboard
        wait_until "the window manager holds the keyboard no more" keyboard_let_go
        was=$(frame_of "$dialog")
        kill -STOP "$desktop"
        # Nothing may end the part while the desktop is stopped: a stopped process never ends.
        xdotool key Escape
        taken=0
        if try_until unmapped "$dialog"; then
            # The hints as they are, then each rewriting of them.
            xprop -spy -id "$dialog" WM_NORMAL_HINTS >"$dir/hints" 2>/dev/null &
            spy=$!
            if try_until hints_written 1; then
                xdotool key F12
                try_until hints_written 2 && taken=1
            fi
            kill "$spy" 2>/dev/null || true
        fi
        kill -CONT "$desktop"
        [ "$taken" = 1 ] || fail "Esc and F12 were never taken (Options placed again) while the window manager was held up, round $round"
        wait_until "F12 shows Options again once the window manager goes on, round $round" framed_anew "$dialog" "$was"
        asked=$(asked_place "$dialog")
        [ "$asked" = "$first" ] || fail "Options shown again asks the window manager for $asked (WM_NORMAL_HINTS), not $first where it showed, round $round"
        wait_until "Options is where the program put it, round $round" settled "$dialog"
        [ "$X $Y" = "$first" ] || fail "Options shows at $X,$Y, first at $first, round $round"
    done
    stop_program
}

mkdir "$dir/prog"
ln "$exe" "$dir/prog/" 2>/dev/null || cp "$exe" "$dir/prog/"
# icewm with the tray in its task bar.
if [ "${TW_WM:-openbox}" = icewm ]; then start_icewm 1; else start_wm; fi
work_bottom=$(xprop -root _NET_WORKAREA | awk -F '[=,]' '{print $3 + $5}')
failed=""
for part in tray_trip shortcut_after_alt_f10 hint_under_modal fixed_dialogs sized_limits dialog_minimised dialog_reopened \
    restarted_in_place dialog_hidden_waiting moved_clicks minimise_refused options_after_activation \
    key_after_modal_close shown_while_withdrawing frame_held_at_corner sent_tray_trip; do
    case " ${TW_PARTS:-tray_trip shortcut_after_alt_f10 hint_under_modal fixed_dialogs sized_limits} " in *" $part "*) ;; *) continue ;; esac
    # Each part in a shell of its own: a part that fails ends there, and the program with it.
    # It waits for the program's end: a program stopped late saves its settings over the next part's.
    if (trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT; $part); then echo "held: $part"; else failed="$failed $part"; fi
done
[ -z "$failed" ] || { echo "FAIL under ${TW_WM:-openbox}:$failed"; exit 1; }
echo "desktop takes under ${TW_WM:-openbox}:${TW_PARTS:- tray_trip shortcut_after_alt_f10 hint_under_modal fixed_dialogs sized_limits}"
