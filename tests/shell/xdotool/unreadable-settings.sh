#!/bin/sh
# A start whose settings file or last session's profile cannot be read (mode 000, as a root-owned file a
# "sudo" start left is to its user): the window starts whole all the same, with the command line's file
# listed and converted by Ctrl+E, the settings that could be read applied (the saved place), the file
# that could not be read named on standard error and in a box, and the close writes over neither such
# file. Run as root the program runs as nobody (root reads every file); run under xvfb-run.
set -eu
exe=$1
here=$(dirname "$0")
dir=$(mktemp -d)
pid=""
trap 'kill "$pid" 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf "$dir"' EXIT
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

# The settings saved by an earlier session: a place of its own, a profile that is the user's.
settings='[MAIN]\r\nLeft=111\r\nTop=77\r\nWidth=900\r\nHeight=640\r\n'
profile='[AUDIO]\r\nOutputFormat=mp3\r\nAudioBitrate=96\r\n'
prepare() {
    rm -rf "$dir/config" "$dir/in"
    mkdir -p "$dir/config/tunewright/profiles" "$dir/in"
    cp "$dir/three.webm" "$dir/in/"
    printf "$settings" >"$dir/config/tunewright/TunewrightApp.ini"
    printf "$profile" >"$dir/config/tunewright/profiles/__Last.ini"
    chmod 000 "$1"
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
}

# The last profile unreadable: the settings file is read all the same (the saved place), and written.
run "$dir/config/tunewright/profiles/__Last.ini" "the last session's profile was not read"
grep -q '^Left=111' "$dir/config/tunewright/TunewrightApp.ini" ||
    fail "the settings were not read after the profile failed: $(head -5 "$dir/config/tunewright/TunewrightApp.ini")"
echo "an unreadable last profile: the window whole, the settings read, the profile kept"

# The settings file unreadable: the window whole, the file kept.
run "$dir/config/tunewright/TunewrightApp.ini" "the settings were not read"
echo "an unreadable settings file: the window whole, the file kept"
