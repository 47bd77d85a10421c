#!/usr/bin/env bash
# Runs a command under an X server of its own: xvfb-run's arguments (-a, -s "server arguments"), but the
# server picks a free display itself (-displayfd), so that window suites started side by side never
# race for one display number, as xvfb-run -a does under load. Exits with the command's status.
# The server repeats no key: the scripts type by synthetic key presses, and on a busy machine the tool
# that sends them can stall longer than the repeat delay between a press and its release, which typed a
# key many times over (a wrong path in a dialog, an Up that went past the menu item).
# Nor does it start over when its last client leaves (-noreset): a script's xdotool, alone on the
# server for a moment, left it resetting just as the program connected, and the program could not open
# the display.
set -uo pipefail
server_args="-screen 0 1280x1024x24"
while [ $# -gt 0 ]; do
    case "$1" in
        -a) shift ;;
        -s) server_args="$2"; shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: xvfb-run.sh [-a] [-s server-arguments] command..." >&2; exit 2; }
dir=$(mktemp -d)
server=0
finish() {
    [ "$server" -gt 0 ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$dir"
}
trap finish EXIT
# shellcheck disable=SC2086 # the server's arguments are words
Xvfb -displayfd 3 -nolisten tcp $server_args -r -noreset 3>"$dir/display" 2>"$dir/log" &
server=$!
# The server writes its display number once it accepts connections.
for _ in $(seq 1 600); do
    [ -s "$dir/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
number=$(tr -dc 0-9 <"$dir/display")
if [ -z "$number" ]; then
    echo "xvfb-run.sh: the X server did not start:" >&2
    cat "$dir/log" >&2
    exit 1
fi
# TW_X_DEADLINE (seconds) is a watchdog below the test's own time-out: a command still running then has
# what each of its processes waits in printed, with the windows on the screen, and is stopped (SIGTERM).
# Killed by the time-out instead, a suite that hung said nothing of where.
processes() {
    for child in $(pgrep -P "$1"); do
        ps -o pid=,stat=,etime=,wchan:24=,args= -p "$child" | cut -c1-200
        processes "$child"
    done
}
DISPLAY=":$number" "$@" <&0 &
command=$!
watchdog=""
if [ "${TW_X_DEADLINE:-0}" -gt 0 ]; then
    {
        sleep "$TW_X_DEADLINE" &
        wait $!
        kill -0 "$command" 2>/dev/null || exit 0
        echo "xvfb-run.sh: the command still runs after $TW_X_DEADLINE s; its processes (pid, state, time, waiting in):"
        ps -o pid=,stat=,etime=,wchan:24=,args= -p "$command" | cut -c1-200
        processes "$command"
        echo "the windows on the screen:"
        DISPLAY=":$number" timeout 10 xwininfo -root -tree 2>&1 | grep -E '^ +0x[0-9a-f]+ "' | head -30
        pkill -TERM -P "$command"
        kill -TERM "$command"
    } >&2 &
    watchdog=$!
fi
wait "$command"
status=$?
if [ -n "$watchdog" ]; then
    pkill -P "$watchdog" 2>/dev/null
    kill "$watchdog" 2>/dev/null
    wait "$watchdog" 2>/dev/null
fi
# A failed command says what became of its server: a server gone or complaining is the cause to look at.
if [ "$status" -ne 0 ]; then
    if kill -0 "$server" 2>/dev/null; then state="still running"; else state="gone"; fi
    echo "xvfb-run.sh: the command failed (status $status); the X server of display :$number is $state; it printed:" >&2
    cat "$dir/log" >&2
fi
exit "$status"
