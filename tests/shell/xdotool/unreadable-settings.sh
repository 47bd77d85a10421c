#!/bin/sh
# A start whose settings file, last session's profile or output folder list cannot be read (mode 000, as a
# root-owned file a "sudo" start left is to its user): the window starts whole all the same, with the
# command line's file listed and converted by Ctrl+E, the settings that could be read applied (the saved
# place), the file that could not be read named on standard error and in a box, and the close writes over
# no such file; without a display the run converts, an unreadable language file named too. A close that
# cannot save (a settings folder the user may not write in) names each file on standard error and in a
# box; on a FAT file system, which keeps no modes, it saves. Run as root the program runs as nobody (root
# reads every file); run under xvfb-run.
set -eu
exe=$1
here=$(dirname "$0")
dir=$(mktemp -d)
pid=""
fat=""
trap 'kill "$pid" 2>/dev/null || true; wait $pid 2>/dev/null || true; [ -z "$fat" ] || umount "$fat" 2>/dev/null || true
      rm -rf "$dir"' EXIT
chmod 755 "$dir"
# The program runs from a copy of its folder (its libraries are beside it): nobody may be unable to reach
# the build tree, as in a clone inside a folder of mode 700.
prog="$dir/prog"
cp -al "$(dirname "$exe")" "$prog" 2>/dev/null || cp -a "$(dirname "$exe")" "$prog"
chmod 755 "$prog"
exe="$prog/$(basename "$exe")"
ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -c:a libopus "$dir/three.webm"
# Root reads every file, and a user's own program folder would hold the settings: the program runs as
# nobody, from the copy of the program folder it cannot write to.
if [ "$(id -u)" != 0 ]; then
    echo "skipped: run as root, so that the program runs as another user"
    exit 77
fi
as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
. "$here/main-window.sh"

# The settings saved by an earlier session: a place of its own, a profile that is the user's, an output
# folder of the user's.
settings='[MAIN]\r\nLeft=111\r\nTop=77\r\nWidth=900\r\nHeight=640\r\n'
profile='[AUDIO]\r\nOutputFormat=mp3\r\nAudioBitrate=96\r\n'
list='[Item_01]\r\nActive=1\r\nValue=[/music/kept]\r\n'
# write_settings FOLDER: an earlier session's files in FOLDER/tunewright.
write_settings() {
    mkdir -p "$1/tunewright/profiles" "$1/tunewright/data"
    printf "$settings" >"$1/tunewright/TunewrightApp.ini"
    printf "$profile" >"$1/tunewright/profiles/__Last.ini"
    printf "$list" >"$1/tunewright/data/directories.ini"
}
# prepare [UNREADABLE]: the user's settings and input afresh, with that file unreadable.
prepare() {
    rm -rf "$dir/config" "$dir/in"
    mkdir -p "$dir/in"
    cp "$dir/three.webm" "$dir/in/"
    write_settings "$dir/config"
    [ -z "${1:-}" ] || chmod 000 "$1"
    chown -R 65534:65534 "$dir/config" "$dir/in"
}
whole() { [ "$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$dir/in/three.mp3" 2>/dev/null)" = mp3 ]; }
closed() { ! kill -0 "$pid" 2>/dev/null; }
# The file as it stands: a write over it or a replacement changes one of these.
signature() { stat -c '%i %s %y %a' "$1"; }

# run UNREADABLE NOTE: starts on three.webm with that file unreadable, expects NOTE on standard error,
# answers the box, converts by Ctrl+E, closes by Alt+F4.
run() {
    unreadable=$1
    note=$2
    prepare "$unreadable"
    before=$(signature "$unreadable")
    # shellcheck disable=SC2086 # the user switch is words
    start_main_window $as_user env HOME="$dir" "$exe" "$dir/in/three.webm" 2>"$dir/stderr"
    box=$(other_window)
    [ -n "$box" ] || fail "no box names the file that could not be read"
    focus "$box"
    xdotool key Return
    wait_until "Return closes the box" gone "$box"
    grep -qF "$unreadable: $note" "$dir/stderr" || fail "standard error does not name $unreadable: $(cat "$dir/stderr")"
    focus "$win"
    xdotool key ctrl+e
    wait_until "Ctrl+E converts the command line's file" whole
    focus "$win"
    xdotool key alt+F4
    wait_until "Alt+F4 ends the program" closed
    wait "$pid" || true
    pid=""
    [ "$(signature "$unreadable")" = "$before" ] ||
        fail "$unreadable was written over: $before became $(signature "$unreadable"): $(head -5 "$unreadable")"
    # The file left alone is no failed save: the close has nothing to report.
    ! grep -q "not saved" "$dir/stderr" || fail "the close tried to save what was not read: $(cat "$dir/stderr")"
}

# The last profile unreadable: the settings file is read all the same (the saved place), and written.
run "$dir/config/tunewright/profiles/__Last.ini" "the last session's profile was not read"
grep -q '^Left=111' "$dir/config/tunewright/TunewrightApp.ini" ||
    fail "the settings were not read after the profile failed: $(head -5 "$dir/config/tunewright/TunewrightApp.ini")"
echo "an unreadable last profile: the window whole, the settings read, the profile kept"

# The settings file unreadable: the window whole, the file kept.
run "$dir/config/tunewright/TunewrightApp.ini" "the settings were not read"
echo "an unreadable settings file: the window whole, the file kept"

# The output folder list unreadable: the settings read all the same (the saved place), and written.
run "$dir/config/tunewright/data/directories.ini" "the output folder list was not read"
grep -q '^Left=111' "$dir/config/tunewright/TunewrightApp.ini" ||
    fail "the settings were not read after the list failed: $(head -5 "$dir/config/tunewright/TunewrightApp.ini")"
echo "an unreadable output folder list: the window whole, the settings read, the list kept"

# Without a display, as a script runs it: the list unreadable and the language file too (a copy of the
# program's own in the program's copy, which is all nobody has): both named, the file converted.
prepare "$dir/config/tunewright/data/directories.ini"
before=$(signature "$dir/config/tunewright/data/directories.ini")
lang="$prog/lang/English.ini"
mv "$lang" "$lang.kept"
cp "$lang.kept" "$lang"
chmod 000 "$lang"
status=0
# shellcheck disable=SC2086 # the user switch is words
env -u DISPLAY -u QT_QPA_PLATFORM $as_user env HOME="$dir" XDG_CONFIG_HOME="$dir/config" LC_ALL=C.UTF-8 \
    timeout -k 5 120 "$exe" -AUTOCONVERT -AUTOCLOSE "$dir/in/three.webm" >/dev/null 2>"$dir/stderr" || status=$?
mv -f "$lang.kept" "$lang"
[ "$status" = 0 ] || fail "the run without a display ended with $status: $(cat "$dir/stderr")"
whole || fail "the run without a display converted nothing: $(cat "$dir/stderr")"
for note in "$dir/config/tunewright/data/directories.ini: the output folder list was not read" \
    "$prog/lang/English.ini: the language file was not read"; do
    grep -qF "$note" "$dir/stderr" || fail "standard error does not say \"$note\": $(cat "$dir/stderr")"
done
[ "$(signature "$dir/config/tunewright/data/directories.ini")" = "$before" ] || fail "the run wrote over the list"
echo "without a display: an unreadable list and language file named, the file converted"

# closed_or_box: the program has ended, or shows a box.
closed_or_box() { closed || another_window; }
# close_main_window: Alt+F4, then the program ends, or shows a box (found).
close_main_window() {
    focus "$win"
    found=""
    xdotool key alt+F4
    wait_until "Alt+F4 ends the program or shows a box" closed_or_box
}

# A settings folder the user may not write in (left by a "sudo" start, the files readable): the close
# names each file it could not save, on standard error and in a box.
prepare
chown -R 0:0 "$dir/config"
chmod -R go+rX "$dir/config"
# shellcheck disable=SC2086 # the user switch is words
start_main_window $as_user env HOME="$dir" "$exe" "$dir/in/three.webm" 2>"$dir/stderr"
close_main_window
[ -n "$found" ] || fail "no box says the settings were not saved: $(cat "$dir/stderr")"
focus "$found"
xdotool key Return
wait_until "Return closes the box, and the program ends" closed
wait "$pid" || true
pid=""
for note in "TunewrightApp.ini: the settings were not saved" "data/directories.ini: the output folder list was not saved" \
    "profiles/__Last.ini: the last session's profile was not saved"; do
    grep -qF "$dir/config/tunewright/$note (Cannot create file" "$dir/stderr" ||
        fail "standard error does not say \"$note\" with the reason: $(cat "$dir/stderr")"
done
grep -qF "TunewrightApp.ini\". Permission denied)" "$dir/stderr" || fail "the reason is not the system's: $(cat "$dir/stderr")"
echo "an unwritable settings folder: each file the close could not save named, with the reason"

# A portable copy's settings on a FAT stick (an image under the FUSE FAT driver, which sets no modes): the
# close saves the settings, the last session's profile and the list all the same.
PATH="$PATH:/usr/sbin:/sbin"
if ! [ -c /dev/fuse ] || ! command -v fusefat >/dev/null || ! command -v mkfs.fat >/dev/null; then
    echo "skipped: no FUSE device or no fusefat and mkfs.fat (scripts/bootstrap.sh), so no FAT file system"
    exit 0
fi
truncate -s 40M "$dir/fat.img"
mkfs.fat -F 32 "$dir/fat.img" >/dev/null
mkdir "$dir/fat"
if ! fusefat -o rw+,allow_other "$dir/fat.img" "$dir/fat" >/dev/null 2>&1; then
    echo "skipped: this machine does not allow a FUSE mount, so no FAT file system"
    exit 0
fi
fat="$dir/fat"
write_settings "$fat/config"
# shellcheck disable=SC2086 # the user switch is words
start_main_window $as_user env HOME="$dir" XDG_CONFIG_HOME="$fat/config" "$exe" "$dir/in/three.webm" 2>"$dir/stderr"
close_main_window
[ -z "$found" ] || fail "the close on the FAT file system showed a box: $(cat "$dir/stderr")"
wait "$pid" || true
pid=""
saved="$fat/config/tunewright"
grep -q '^RightPanelCollapsed=' "$saved/TunewrightApp.ini" && grep -q '^Left=111' "$saved/TunewrightApp.ini" ||
    fail "the settings were not saved on FAT: $(cat "$saved/TunewrightApp.ini") $(cat "$dir/stderr")"
grep -q '^AppName=' "$saved/profiles/__Last.ini" && grep -q '^AudioBitrate=96' "$saved/profiles/__Last.ini" ||
    fail "the last session's profile was not saved on FAT: $(cat "$saved/profiles/__Last.ini")"
grep -q 'List of directories' "$saved/data/directories.ini" || fail "the list was not saved on FAT"
echo "settings on a FAT file system: saved at the close"
