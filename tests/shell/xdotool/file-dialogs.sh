#!/bin/sh
# The file dialogs of the main window with real X input, run under xvfb-run with no window manager:
# the error log's Save As (F11, its Save... button clicked) shows its Save button and saves on Return;
# Ctrl+O adds a file by its typed path, then a file of a shorter name chosen in the list by its first
# letter; the next Ctrl+O opens in their folder; there three files are chosen at once by Shift+End, one
# of them named -weird 'name' "q" x.webm. The list saved by Ctrl+Shift+S holds the four files, once
# each. The dialogs are compared with expected pictures (WINDOW_PICTURE, tw_window_picture; expected
# ones in TW_EXPECTED_DIR), the line naming their folder (a temporary one) masked.
# Usage: file-dialogs.sh EXE WINDOW_PICTURE
set -eu
exe=$1
window_picture=$2
dir=$(mktemp -d)
pid=""
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf "$dir"' EXIT
fail() {
    echo "FAIL: $*"
    tell_state
    exit 1
}
# A dialog (the window, its client area) compared with expected/NAME.png.
picture() {
    "$window_picture" "$1" "$TW_EXPECTED_DIR/$2.png" 10,10,460,18 || fail "the dialog differs from $2.png"
}
# The visible window whose title matches the pattern.
titled() { found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$found" ]; }
window_titled() {
    found=""
    wait_until "a window titled $1 shows" titled "$1"
    echo "$found"
}

# The program alone in a folder of its own (its error log is saved there), a link where the file system
# allows one. The media: a long and a short name in x/, three files in y/.
mkdir "$dir/prog" "$dir/x" "$dir/y"
ln "$exe" "$dir/prog/" 2>/dev/null || cp "$exe" "$dir/prog/"
prog="$dir/prog/$(basename "$exe")"
tone() { ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 "$@"; }
tone -c:a libopus "$dir/x/vp9chap.webm"
tone -c:a libmp3lame -ar 44100 "$dir/x/zz.flv"
weird="-weird 'name' \"q\" x.webm"
tone -c:a libopus "$dir/y/$weird"
tone -c:a libopus "$dir/y/a.webm"
tone -c:a aac -f 3gp "$dir/y/b.3gp"

. "$(dirname "$0")/main-window.sh"
start_main_window "$prog"

# 1. The error log's Save As, from its Save... button (a click, as a person opens it): the dialog starts
# while that button has the keyboard. Save shows from the start; Return saves the log.
xdotool key F11
errors=$(window_titled '^Errors')
focus "$errors"
eval "$(xdotool getwindowgeometry --shell "$errors")"
xdotool mousemove $((X + 180)) $((Y + HEIGHT - 20)) click 1
save=$(window_titled '^Save As$')
picture "$save" file-dialogs-save-log
xdotool key Return
wait_until "Return in the error log's Save As closes it" gone "$save"
saved() { [ -f "$dir/prog/TunewrightApp_Errors.log" ]; }
wait_until "the error log is saved in the program's folder" saved
focus "$errors"
xdotool key Escape
wait_until "Escape closes the error log" gone "$errors"

# 2. Ctrl+O: the long name typed into the name box, then in the next dialog (in x/, the long name in
# its box) the short one chosen in the list by its first letter.
add() {
    focus "$win"
    xdotool key ctrl+o
    dialog=$(window_titled '^Open$')
    focus "$dialog"
}
add
xdotool key Tab
xdotool type --delay 5 "$dir/x/vp9chap.webm"
xdotool key Return
wait_until "the first Open closes on Return" gone "$dialog"
wait_added
add
xdotool type --delay 5 z
xdotool key Return
wait_until "the second Open closes on Return" gone "$dialog"
wait_added

# 3. The third opens in x/, with the short name in its box; the typed ../y goes to the other folder,
# where the list chooses its three files from the first one down to the end.
add
picture "$dialog" file-dialogs-open-again
xdotool key Tab
xdotool type --delay 5 ../y
xdotool key Return shift+Tab Home Down shift+End
picture "$dialog" file-dialogs-three-chosen
xdotool key Return
wait_until "the third Open closes on Return" gone "$dialog"
wait_added

# 4. The list, saved by Ctrl+Shift+S.
focus "$win"
xdotool key ctrl+shift+s
dialog=$(window_titled '^Save As$')
focus "$dialog"
xdotool key Tab
xdotool type --delay 5 "$dir/files.lst"
xdotool key Return
wait_until "the file list's Save As closes on Return" gone "$dialog"
listed() { [ -s "$dir/files.lst" ]; }
wait_until "the file list is saved" listed
printf '%s\n' "$dir/x/vp9chap.webm" "$dir/x/zz.flv" "$dir/y/$weird" "$dir/y/a.webm" "$dir/y/b.3gp" >"$dir/expected.lst"
sed '1s/^\xEF\xBB\xBF//; s/\r$//' "$dir/files.lst" >"$dir/listed.lst"
diff "$dir/expected.lst" "$dir/listed.lst" || fail "the list holds other files than those chosen (above)"
echo "file dialogs: the error log saved by Return, a long and a short name added, three chosen at once"
