#!/bin/sh
# A silent unattended run on a display (-AUTOCONVERT -AUTOCLOSE -SILENT=1) with a list that cannot be read
# (longer than a list may be, mode 000, a FIFO): nobody is there to click a box away, so the run must
# name the list on standard error, convert the other file and end by itself with status 1, as it does
# without a display; with the list alone it ends with status 2 and shows no window. A run that waits is
# stopped by the time-out, which is the failure. Run as root, the program runs as nobody (root reads a
# file of mode 000). Run under xvfb-run with QT_QPA_PLATFORM=xcb.
set -eu
exe=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
fail() {
    echo "FAIL: $*"
    exit 1
}
# The program from a copy of its folder (its libraries are beside it, and what it writes there is the
# test's), which nobody may reach too.
cp -al "$(dirname "$exe")" "$dir/prog" 2>/dev/null || cp -a "$(dirname "$exe")" "$dir/prog"
chmod 755 "$dir/prog"
exe="$dir/prog/$(basename "$exe")"
as_user=""
[ "$(id -u)" != 0 ] || as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -c:a libopus "$dir/a.webm"
truncate -s 65M "$dir/long.lst"
printf '%s\n' "$dir/a.webm" >"$dir/closed.lst"
chmod 000 "$dir/closed.lst"
mkfifo "$dir/fifo.lst"
mkdir "$dir/home"
[ -z "$as_user" ] || chown -R 65534:65534 "$dir/home" "$dir/a.webm" "$dir/long.lst" "$dir/closed.lst" "$dir/fifo.lst"

# run EXPECTED-STATUS FILES...: the silent run on the files, its standard error in $dir/stderr.
run() {
    expected=$1
    shift
    rm -rf "$dir/home/out"
    status=0
    # shellcheck disable=SC2086 # the user switch is words
    timeout -k 5 120 $as_user env HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/config" \
        "$exe" -AUTOCONVERT -AUTOCLOSE -SILENT=1 -OUTDIR="$dir/home/out" "$@" >"$dir/stdout" 2>"$dir/stderr" || status=$?
    [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "the run on $* waited (a box nobody can click?): $(cat "$dir/stderr")"
    [ "$status" -eq "$expected" ] || fail "the run on $* ended with $status, not $expected: $(cat "$dir/stderr")"
}

for list in long.lst closed.lst fifo.lst; do
    run 1 "$dir/a.webm" "$dir/$list"
    grep -qF "$dir/$list" "$dir/stderr" || fail "standard error does not name $list: $(cat "$dir/stderr")"
    [ -s "$dir/home/out/a.mp3" ] || fail "the file beside $list was not converted: $(cat "$dir/stderr")"
    grep -qxF "$dir/home/out/a.mp3" "$dir/stdout" || fail "the output is not on standard output: $(cat "$dir/stdout")"
    echo "a list that cannot be read ($list): named, the other file converted, status 1"
done
run 2 "$dir/long.lst"
grep -qF "nothing to convert" "$dir/stderr" || fail "a run with nothing to convert does not say so: $(cat "$dir/stderr")"
echo "the unreadable list alone: named, nothing to convert, status 2, no window waits"
