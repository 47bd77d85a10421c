#!/bin/sh
# The program tried as a new user would, with real X input, run under xvfb-run with no window manager:
# a copy of the program folder in a fresh folder (portable: its settings beside it), started with a good
# file and a broken one; a tagged file dragged from another program (DRAG_SOURCE, tw_drag_source); a
# file with two chapters added by Ctrl+O and a typed path; WAV and then MP3 chosen by keys, 192 kbit/s
# typed into the bitrate box; Convert clicked on the toolbar; the broken file's "Errors (1)" window;
# F12 and the keys that choose German and Carbon; File, Exit by the menu bar; a restart.
# Checks: ffprobe reads mp3 at 192 kbit/s with the source's rate and channels, one file per chapter
# with its duration; mutagen reads the dragged file's tags; after the restart the window has its size,
# and leaving it again writes the settings unchanged; pictures of the dropped row, of the rows added, of
# WAV and of MP3 chosen and of the restarted window (WINDOW_PICTURE, tw_window_picture; expected ones in
# TW_EXPECTED_DIR).
# Usage: acceptance.sh EXE DRAG_SOURCE WINDOW_PICTURE
set -eu
exe=$1
drag_source=$2
window_picture=$3
dir=$(mktemp -d)
pid=""
source=""
trap 'kill $pid $source 2>/dev/null || true; wait $pid $source 2>/dev/null || true; rm -rf "$dir"' EXIT
# The main window compared with expected/NAME.png; the file list's Directory column (a temporary
# folder) is masked.
picture() {
    "$window_picture" "$win" "$TW_EXPECTED_DIR/$1.png" 331,72,181,540 || fail "the window differs from $1.png"
}

# The program folder, copied, with a German language file beside the English one.
src=$(dirname "$exe")
mkdir "$dir/prog" "$dir/media"
cp "$exe" "$dir/prog/"
for d in lang profiles styles data; do [ -d "$src/$d" ] && cp -r "$src/$d" "$dir/prog/"; done
# Its options window has its own title, so that a script can tell when German has reached the windows.
printf '[INFO]\r\nLangName_InEnglish=German\r\nLangName_Native=Deutsch\r\n[MAIN]\r\nmnuFile=Datei\r\nbtnConvert=Los\r\n[Options]\r\nCaption=Optionen\r\n' \
    >"$dir/prog/lang/German.ini"
prog="$dir/prog/$(basename "$exe")"

# The inputs: a second of stereo tone, two one-second chapters, a file that is no media.
m="$dir/media"
ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -ac 2 -c:a libopus "$m/good.webm"
printf ';FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=One\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Two\n' >"$m/chapters.txt"
ffmpeg -v error -f lavfi -i sine=frequency=660:duration=2 -i "$m/chapters.txt" -map 0 -map_metadata 1 \
    -c:a libopus "$m/chapters.webm"
head -c 4000 /dev/zero | tr '\0' 'x' >"$m/broken.webm"
ffmpeg -v error -f lavfi -i sine=frequency=550:duration=1 -c:a libopus -metadata title="A tagged title" \
    -metadata artist="An artist" -metadata album="An album" "$m/tagged.webm"

. "$(dirname "$0")/main-window.sh"
start() { start_main_window "$prog" "$@"; }
# X, Y, WIDTH and HEIGHT of a window that must be there.
geometry() {
    place=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || fail "window $1 is gone"
    eval "$place"
}
# A click at a point of the main window (its client coordinates). The program reads the events in their
# order, so what follows (keys, another click) reaches it after the click.
click() {
    geometry "$win"
    xdotool mousemove $((X + $1)) $((Y + $2)) click 1
}
# The visible window whose title matches the pattern, waited for; empty when none came.
titled() { found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$found" ]; }
named_window() {
    found=""
    try_until titled "$1" || true
    echo "$found"
}
untitled() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

# The main window drawn in Carbon's colours: its menu bar, the file list below its rows and the profile
# box (points outside the options window).
in_carbon() { [ "$("$window_picture" "$win" --colours 5,5 200,400 900,300)" = "#2e2e2e #202020 #171717" ]; }

# 1. Started with the good and the broken file.
start "$m/good.webm" "$m/broken.webm"

# 2. The tagged file dragged from another program's window onto the list, then Ctrl+O, the chapters'
# path typed into the dialog's file name.
# Each move of the drag waits for what the one before came to: the drag holding the pointer, the list
# taking the files, the drop.
"$drag_source" 1160 920 "$m/tagged.webm" >"$dir/drag.out" &
source=$!
[ -n "$(named_window '^drag source$')" ] || fail "the drag source has no window"
said() { grep -q "^$1" "$dir/drag.out"; }
xdotool mousemove 1200 960 mousedown 1
wait_until "the drag starts" said dragging
geometry "$win"
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((1200 - (1200 - X - 300) * step / 8)) $((960 - (960 - Y - 300) * step / 8))
done
wait_until "the file list takes the dragged file" said accepted
xdotool mouseup 1
wait_until "the drag ends" said dropped
said "dropped 1" || fail "the drop was not taken: $(cat "$dir/drag.out")"
# The drop is read from the program's queue after the drag has ended: its row shows before Ctrl+O.
picture acceptance-dropped
wait_added
kill "$source" 2>/dev/null || true
focus "$win"

xdotool key ctrl+o
dialog=$(other_window)
[ -n "$dialog" ] || fail "Ctrl+O opened no dialog"
focus "$dialog"
xdotool key Tab
xdotool type --delay 5 "$m/chapters.webm"
xdotool key Return
wait_until "the dialog closes on Return" gone "$dialog"
wait_added
focus "$win"

# 3. The rows: the durations, the chapters under their file.
picture acceptance-rows

# 4. In the Audio panel the output format list: W for WAV (the metadata panel goes), then M for MP3
# again; then 192 typed into the bitrate box (CBR is the new user's mode).
# The keys go to the list only once it shows; Return closes it.
choose_format() {
    click 740 392
    list=$(other_window)
    [ -n "$list" ] || fail "a click on the output format (to choose $1) opened no list"
    xdotool key "$1" Return
    wait_until "the output format's list closes on $1 Return" gone "$list"
}
choose_format W
picture acceptance-wav
choose_format M
# MP3 is applied once the list has closed: the bitrate box takes the click only when it is enabled again.
picture acceptance-mp3
click 680 497
xdotool key End shift+Home
xdotool type --delay 100 192
xdotool key Tab

# 5. Convert on the toolbar.
click 261 36
converted() { [ -s "$m/good.mp3" ] && [ -s "$m/tagged.mp3" ] && [ "$(ls "$m" | grep -c '^chapters.*\.mp3$')" -ge 2 ]; }
try_until converted || true

# 6. The broken file's error log.
errors=$(named_window '^Errors \(1\)$')
[ -n "$errors" ] || fail "no window titled \"Errors (1)\""
# Closed by its Close button (at its bottom right), as its log holds today's date; then the list as the
# run left it.
geometry "$errors"
xdotool mousemove $((X + WIDTH - 62)) $((Y + HEIGHT - 20)) click 1
wait_until "the error log's Close closes it" untitled '^Errors \(1\)$'
focus "$win"
picture acceptance-converted

# The outputs.
probe() { ffprobe -v error -select_streams a:0 -show_entries "$2" -of csv=p=0 "$1"; }
[ -s "$m/good.mp3" ] || fail "no good.mp3"
[ "$(probe "$m/good.mp3" stream=codec_name,sample_rate,channels)" = "mp3,48000,2" ] ||
    fail "good.mp3: $(probe "$m/good.mp3" stream=codec_name,sample_rate,channels)"
rate=$(probe "$m/good.mp3" stream=bit_rate)
[ "$rate" = 192000 ] || fail "good.mp3 at $rate bit/s"
n=0
for f in "$m"/chapters*.mp3; do
    [ -s "$f" ] || continue
    n=$((n + 1))
    d=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$f")
    awk -v d="$d" 'BEGIN { exit !(d > 0.9 && d < 1.2) }' || fail "$f lasts $d s"
done
[ "$n" = 2 ] || fail "$n chapter files: $(ls "$m")"
# The tags copied from the dragged file, as another reader (mutagen) finds them.
[ -s "$m/tagged.mp3" ] || fail "no tagged.mp3: the drag added nothing"
tags=$(/usr/bin/python3 -c 'import sys, mutagen
f = mutagen.File(sys.argv[1], easy=True)
print("|".join(f.get(k, ["-"])[0] for k in ("title", "artist", "album")))' "$m/tagged.mp3")
[ "$tags" = "A tagged title|An artist|An album" ] || fail "tagged.mp3 holds $tags"

# 7. F12; in the options window the language list has the focus: D for Deutsch, then Tab to the style
# list and C for its first C, Carbon; F12 again closes it. The picture is of the state its name says,
# each step of it waited for: German in the windows (the options window retitled), the main window in
# Carbon's colours, the options window closed.
focus "$win"
xdotool key F12
options=$(named_window '^Options$')
[ -n "$options" ] || fail "F12 opened no window"
# The lists find the item of one letter typed at a time; the program reads the keys in their order.
focus "$options"
xdotool type --delay 50 D
wait_until "D chooses German (the options window titled \"Optionen\")" titled '^Optionen$'
xdotool key Tab
xdotool type --delay 50 C
wait_until "C chooses Carbon (the main window drawn in its colours)" in_carbon
xdotool key F12
wait_until "F12 closes the options window" gone "$options"
picture acceptance-german-carbon

# 8. File (Datei now), Exit by the menu bar: the menu clicked, and once it shows, Up to its last item,
# Return.
ended() { ! kill -0 "$pid" 2>/dev/null; }
leave() {
    focus "$win"
    click 19 11
    [ -n "$(other_window)" ] || fail "a click on File opened no menu"
    xdotool key Up Return
    wait_until "File, Exit ends the program" ended
    wait "$pid" || fail "the program ended with status $? on File, Exit"
}
# The window moved and resized as a window manager would, so the bounds are not the new user's.
xdotool windowmove --sync "$win" 60 40 2>/dev/null || xdotool windowmove "$win" 60 40
xdotool windowsize --sync "$win" 1000 700 2>/dev/null || xdotool windowsize "$win" 1000 700
geometry "$win"
bounds="$X $Y $WIDTH $HEIGHT"
[ "$bounds" = "60 40 1000 700" ] || echo "note: the window is at $bounds"
leave
ini="$dir/prog/TunewrightApp.ini"
grep -q '^StyleName=Carbon' "$ini" || fail "style: $(grep StyleName "$ini")"
grep -q '^LanguageIni=German.ini' "$ini" || fail "language: $(grep LanguageIni "$ini")"
grep -q "^Left=${bounds%% *}" "$ini" || fail "the position $bounds was not written: $(grep '^Left=' "$ini" | head -1)"
cp "$ini" "$dir/first.ini"

# The restart: the same bounds; left again at once, every setting (style, language, bounds, columns,
# encoder settings) is written as it was read.
start
# The window opens where it was left, at the size it had.
geometry "$win"
[ "$X $Y $WIDTH $HEIGHT" = "$bounds" ] || fail "bounds $X $Y $WIDTH $HEIGHT after the restart, $bounds before"
grep -rqs '=192' "$dir/prog/profiles" "$ini" || fail "the bitrate was not kept"
wait_until "the restarted window is drawn in Carbon" in_carbon
picture acceptance-restarted
leave
# The progress window's Left, Top and Height stay out of the comparison: they are written but never read
# back (a run shows it centred).
kept() { awk '/^\[/ { progress = ($0 == "[PROGRESS]\r" || $0 == "[PROGRESS]") } !(progress && /^(Left|Top|Height)=/)' "$1"; }
kept "$dir/first.ini" >"$dir/first.kept"
kept "$ini" >"$dir/second.kept"
diff "$dir/first.kept" "$dir/second.kept" || fail "the settings changed across the restart"
echo "acceptance: listed, added by Ctrl+O, converted from the toolbar at 192 kbit/s, Errors (1), Carbon and German" \
    "by F12, File Exit, restarted as left"
