#!/bin/sh
# Drives the main window with real X input: a file given on the command line is listed, Ctrl+O opens
# the add-files dialog, a typed path and Enter add a second file, Ctrl+E converts both next to their
# inputs; the outputs are checked with ffprobe. Run under xvfb-run.
set -eu
exe=$1
dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf "$dir"' EXIT
ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -c:a libopus "$dir/first.webm"
ffmpeg -v error -f lavfi -i sine=frequency=660:duration=1 -c:a libopus "$dir/second.webm"
. "$(dirname "$0")/main-window.sh"
# Its settings stay in the test's folder.
start_main_window "$exe" "$dir/first.webm"
xdotool key ctrl+o
dialog=$(other_window)
[ -n "$dialog" ] || fail "Ctrl+O opened no dialog"
focus "$dialog"
# The folder's list has the focus first; Tab goes on to the file name.
xdotool key Tab
xdotool type --delay 5 "$dir/second.webm"
xdotool key Return
wait_until "the dialog closes on Return" gone "$dialog"
# The dialog's file is added once it has closed: Ctrl+E is for the whole list.
wait_added
focus "$win"
xdotool key ctrl+e
# An output is there once it is whole: a second of mp3 frames (a file still being written has fewer).
whole() { [ "$(ffprobe -v error -count_packets -select_streams a:0 -show_entries stream=codec_name,sample_rate,nb_read_packets \
    -of csv=p=0 "$dir/$1.mp3" 2>/dev/null | awk -F, '{ print ($1 == "mp3" && $3 * 1152 / $2 > 0.9) ? "yes" : "no" }')" = yes ]; }
converted() { whole first && whole second; }
try_until converted || true
for f in first second; do
    [ -s "$dir/$f.mp3" ] || fail "no $f.mp3 within ${TW_X_PATIENCE:-60} s after Ctrl+E; the folder holds: $(ls "$dir" | tr '\n' ' ')"
    whole "$f" || fail "$f.mp3 is no whole second of mp3"
done
echo "converted both by Ctrl+O and Ctrl+E"
