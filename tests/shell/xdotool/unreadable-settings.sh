#!/bin/sh
# A start whose settings file, last session's profile or output folder list cannot be read (mode 000, as a
# root-owned file a "sudo" start left is to its user): the window starts whole all the same, with the
# command line's file listed and converted by Ctrl+E, the settings that could be read applied (the saved
# place), the file that could not be read named on standard error and in a box, and the close writes over
# no such file; a start file that is no text (junk) is named and kept byte for byte the same way, while one
# in UTF-16 with its mark or with a Latin-1 line is read and its values (a Latin-1 value's bytes) kept;
# without a display the run converts, an unreadable language file named too, and a user with neither a
# home nor a writable program folder is told so. A close that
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
# The same files as another editor leaves them: each with a line in Latin-1 (a comment, and a value whose
# bytes must come back as they were).
settings_latin1='[MAIN]\r\nLeft=111\r\nTop=77\r\nWidth=900\r\nHeight=640\r\n[MetaData]\r\nArtist=Caf\351\r\n'
profile_latin1=';r\351sum\351\r\n[AUDIO]\r\nOutputFormat=mp3\r\nAudioBitrate=96\r\n'
list_latin1=';r\351sum\351\r\n[Item_01]\r\nActive=1\r\nValue=[/music/caf\351]\r\n'
# spoil FILE KIND: 000 (no permission), junk (bytes of a media file: no text), utf16 (UTF-16 with its mark)
# or latin1 (the file's Latin-1 version).
spoil() {
    case $2 in
    000) chmod 000 "$1" ;;
    junk) head -c 700 "$dir/three.webm" >"$1" ;;
    utf16) { printf '\377\376' && iconv -f UTF-8 -t UTF-16LE "$1"; } >"$1.16" && mv "$1.16" "$1" ;;
    latin1)
        case $1 in
        */TunewrightApp.ini) printf "$settings_latin1" >"$1" ;;
        */__Last.ini) printf "$profile_latin1" >"$1" ;;
        *) printf "$list_latin1" >"$1" ;;
        esac
        ;;
    esac
}
# prepare [FILE [KIND]]: the user's settings and input afresh, with that file spoilt (by default unreadable).
prepare() {
    rm -rf "$dir/config" "$dir/in"
    mkdir -p "$dir/in"
    cp "$dir/three.webm" "$dir/in/"
    write_settings "$dir/config"
    [ -z "${1:-}" ] || spoil "$1" "${2:-000}"
    chown -R 65534:65534 "$dir/config" "$dir/in"
}
# text FILE: the file's text, UTF-16 with its mark decoded.
text() {
    if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = fffe ]; then tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8
    else cat "$1"; fi
}
whole() { [ "$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$dir/in/three.mp3" 2>/dev/null)" = mp3 ]; }
closed() { ! kill -0 "$pid" 2>/dev/null; }
# The file as it stands: a write over it or a replacement changes one of these.
signature() { stat -c '%i %s %y %a' "$1"; }
# Ctrl+E converts the command line's file, then Alt+F4 closes the window and the program ends.
convert_and_close() {
    focus "$win"
    xdotool key ctrl+e
    wait_until "Ctrl+E converts the command line's file" whole
    focus "$win"
    xdotool key alt+F4
    wait_until "Alt+F4 ends the program" closed
    wait "$pid" || true
    pid=""
}

# run UNREADABLE NOTE [KIND]: starts on three.webm with that file spoilt (by default unreadable), expects
# NOTE on standard error, answers the box, converts by Ctrl+E, closes by Alt+F4; the file is left byte for
# byte as it was.
run() {
    unreadable=$1
    note=$2
    prepare "$unreadable" "${3:-000}"
    before=$(signature "$unreadable")
    cp "$unreadable" "$dir/before"
    # shellcheck disable=SC2086 # the user switch is words
    start_main_window $as_user env HOME="$dir" "$exe" "$dir/in/three.webm" 2>"$dir/stderr"
    box=$(other_window)
    [ -n "$box" ] || fail "no box names the file that could not be read"
    focus "$box"
    xdotool key Return
    wait_until "Return closes the box" gone "$box"
    grep -qF "$unreadable: $note" "$dir/stderr" || fail "standard error does not name $unreadable: $(cat "$dir/stderr")"
    convert_and_close
    [ "$(signature "$unreadable")" = "$before" ] && cmp -s "$unreadable" "$dir/before" ||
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

# A start file that is no text (bytes of a media file, as a wrong copy leaves): named and spared as an
# unreadable one is.
run "$dir/config/tunewright/TunewrightApp.ini" "the settings were not read" junk
run "$dir/config/tunewright/profiles/__Last.ini" "the last session's profile was not read" junk
run "$dir/config/tunewright/data/directories.ini" "the output folder list was not read" junk
echo "start files that are no text: each named, and kept byte for byte"

# run_read KIND: every start file in KIND (utf16, latin1), which is read: no file is named, the place and
# the profile's bitrate act, and the close keeps every value (a Latin-1 value by its bytes).
run_read() {
    prepare
    for f in TunewrightApp.ini profiles/__Last.ini data/directories.ini; do spoil "$dir/config/tunewright/$f" "$1"; done
    # shellcheck disable=SC2086 # the user switch is words
    start_main_window $as_user env HOME="$dir" "$exe" "$dir/in/three.webm" 2>"$dir/stderr"
    convert_and_close
    ! grep -q "not read\|not saved" "$dir/stderr" || fail "$1 start files were not read or saved: $(cat "$dir/stderr")"
    rate=$(ffprobe -v error -show_entries stream=bit_rate -of csv=p=0 "$dir/in/three.mp3")
    [ "$rate" = 96000 ] || fail "$1: the profile's bitrate 96 was not used ($rate bit/s)"
    saved="$dir/config/tunewright"
    text "$saved/TunewrightApp.ini" | grep -q '^Left=111' || fail "$1: the saved place was lost: $(text "$saved/TunewrightApp.ini")"
    text "$saved/profiles/__Last.ini" | grep -q '^AudioBitrate=96' ||
        fail "$1: the last profile's bitrate was lost: $(text "$saved/profiles/__Last.ini")"
}
run_read utf16
text "$dir/config/tunewright/data/directories.ini" | grep -qF 'Value=[/music/kept]' ||
    fail "the UTF-16 list lost its folder: $(cat "$dir/config/tunewright/data/directories.ini")"
echo "start files in UTF-16 with a mark: read, and their values kept"
run_read latin1
LC_ALL=C grep -q "$(printf '^Artist=Caf\351')" "$dir/config/tunewright/TunewrightApp.ini" ||
    fail "the Latin-1 artist lost its bytes: $(od -c "$dir/config/tunewright/TunewrightApp.ini" | tail -5)"
LC_ALL=C grep -qF "$(printf 'Value=[/music/caf\351]')" "$dir/config/tunewright/data/directories.ini" ||
    fail "the Latin-1 folder lost its bytes: $(od -c "$dir/config/tunewright/data/directories.ini")"
echo "start files with a Latin-1 line: read, and their bytes kept"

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

# Neither HOME nor an entry in the password database (a user id no account has), and a program folder
# this user may not write in: the start says so, and converts reading and writing no settings, never in
# a folder of the root's.
nohome=54321
if [ -z "$(getent passwd "$nohome")" ]; then
    prepare
    chown -R "$nohome:$nohome" "$dir/in"
    status=0
    env -u DISPLAY -u QT_QPA_PLATFORM -u HOME -u XDG_CONFIG_HOME setpriv --reuid=$nohome --regid=$nohome --clear-groups \
        env LC_ALL=C.UTF-8 timeout -k 5 120 "$exe" -AUTOCONVERT -AUTOCLOSE "$dir/in/three.webm" >/dev/null 2>"$dir/stderr" ||
        status=$?
    [ "$status" = 0 ] || fail "the run without a home ended with $status: $(cat "$dir/stderr")"
    whole || fail "the run without a home converted nothing: $(cat "$dir/stderr")"
    grep -qF "$prog: the program folder cannot be written and this user has no home folder" "$dir/stderr" ||
        fail "the run without a home does not say where its settings are not: $(cat "$dir/stderr")"
    ! grep -q "not saved" "$dir/stderr" || fail "the run without a home tried to save: $(cat "$dir/stderr")"
    echo "no home and no writable program folder: named, the file converted"
fi

# closed_or_box: the program has ended, or shows a box.
closed_or_box() { closed || another_window; }
# close_main_window: Alt+F4, then the program ends, or shows a box (found).
close_main_window() {
    focus "$win"
    found=""
    xdotool key alt+F4
    wait_until "Alt+F4 ends the program or shows a box" closed_or_box
}

# A settings folder the user may not write in (left by a "sudo" start): the close names each file it
# could not save, on standard error and in a box. The files are not there yet, so the close must make them.
prepare
rm "$dir/config/tunewright/TunewrightApp.ini" "$dir/config/tunewright/profiles/__Last.ini" \
    "$dir/config/tunewright/data/directories.ini"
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
# No files yet: the close makes each of them there.
mkdir -p "$fat/config/tunewright/profiles" "$fat/config/tunewright/data"
# shellcheck disable=SC2086 # the user switch is words
start_main_window $as_user env HOME="$dir" XDG_CONFIG_HOME="$fat/config" "$exe" "$dir/in/three.webm" 2>"$dir/stderr"
close_main_window
[ -z "$found" ] || fail "the close on the FAT file system showed a box: $(cat "$dir/stderr")"
wait "$pid" || true
pid=""
saved="$fat/config/tunewright"
grep -q '^RightPanelCollapsed=' "$saved/TunewrightApp.ini" && grep -q '^Left=' "$saved/TunewrightApp.ini" ||
    fail "the settings were not saved on FAT: $(cat "$saved/TunewrightApp.ini") $(cat "$dir/stderr")"
grep -q '^AppName=' "$saved/profiles/__Last.ini" && grep -q '^AudioBitrate=' "$saved/profiles/__Last.ini" ||
    fail "the last session's profile was not saved on FAT: $(cat "$saved/profiles/__Last.ini")"
grep -q 'List of directories' "$saved/data/directories.ini" || fail "the list was not saved on FAT"
echo "settings on a FAT file system: saved at the close"
