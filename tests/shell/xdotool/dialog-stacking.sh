#!/bin/sh
# Dialogs above the window that opened them, under the window manager TW_WM names (window-manager.sh), with real X input, run
# under xvfb-run: the error log stays on top, and its Save As (its Save... button clicked) is transient
# for it, stacked above it and centred on it; the box asking to replace an existing log is transient for
# the Save As, above both and centred on it. The main window's folder browser (Ctrl+F) is centred on
# the main window and above it. Each owner is first moved away from the screen's centre (through the
# window manager), so that a dialog centred on the screen is not taken for one centred on its owner.
# Usage: dialog-stacking.sh EXE
set -eu
exe=$1
dir=$(mktemp -d)
pid=""
wm=""
trap end_run EXIT
. "$(dirname "$0")/main-window.sh"
. "$(dirname "$0")/window-manager.sh"
titled() { found=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1) && [ -n "$found" ]; }
window_titled() {
    found=""
    wait_until "a window titled $1 shows" titled "$1"
}
# Window A's centre lies within 30 pixels of window B's (both on the screen, as the X server says).
centre() {
    place "$1"
    echo $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
}
centred_on() {
    set -- $(centre "$1") $(centre "$2")
    dx=$(($1 - $3))
    dy=$(($2 - $4))
    [ "${dx#-}" -le 30 ] && [ "${dy#-}" -le 30 ]
}
# Moves window W (through the window manager) so that its client area's top-left is at X,Y, and waits
# until it is there: then its centre is well away from the screen's.
placed_at() {
    place "$1"
    [ $((X - $2)) -le 2 ] && [ $((X - $2)) -ge -2 ] && [ $((Y - $3)) -le 2 ] && [ $((Y - $3)) -ge -2 ]
}
move_to() {
    xdotool windowmove "$1" "$2" "$3"
    wait_until "window $1 moved to $2,$3" placed_at "$@"
}
# DIALOG OWNER: transient for its owner, stacked above it, centred on it.
over() {
    [ "$(transient_for "$1")" = "$2" ] || fail "window $1 is not transient for window $2 (it is for '$(transient_for "$1")')"
    wait_until "window $1 is stacked above window $2" stacked_above "$1" "$2"
    centred_on "$1" "$2" || fail "window $1 is not centred on window $2: $(centre "$1") against $(centre "$2")"
}

# The program alone in a folder of its own, where the error log is saved.
mkdir "$dir/prog"
ln "$exe" "$dir/prog/" 2>/dev/null || cp "$exe" "$dir/prog/"
printf 'an older log\n' >"$dir/prog/TunewrightApp_Errors.log"
start_wm
start_main_window "$dir/prog/$(basename "$exe")"

xdotool key F11
window_titled '^Errors'
errors=$found
move_to "$errors" 40 60
focus "$errors"
place "$errors"
xdotool mousemove $((X + 180)) $((Y + HEIGHT - 20)) click 1
window_titled '^Save As$'
save=$found
over "$save" "$errors"
focus "$save"
xdotool key Return
box=""
# The box takes the dialog's title.
box_shown() {
    box=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Save As$' 2>/dev/null | grep -vx "$save" | head -1) && [ -n "$box" ]
}
wait_until "saving over the old log asks first" box_shown
over "$box" "$save"
stacked_above "$box" "$errors" || fail "the box is under the error log"
xdotool key n
wait_until "No closes the box" gone "$box"
xdotool key Escape
wait_until "Escape closes the Save As" gone "$save"
[ "$(cat "$dir/prog/TunewrightApp_Errors.log")" = "an older log" ] || fail "the old log was replaced"
xdotool key Escape
wait_until "Escape closes the error log" gone "$errors"

move_to "$win" 30 40
focus "$win"
xdotool key ctrl+f
window_titled 'Browse For Folder'
browser=$found
over "$browser" "$win"
xdotool key Escape
wait_until "Escape closes the folder browser" gone "$browser"
echo "dialogs: transient for their owners, above them and centred on them"
