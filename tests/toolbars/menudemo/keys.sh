#!/bin/sh
# Drives the menu demo with real X input: Alt+E opens Edit, Left moves to File (the screen is compared
# with the expected picture while it is open), Return runs Convert; Alt, F, Return runs it again; and
# a click on the toolbar's Run button runs it. Run under xvfb-run; arguments: the demo and the expected picture.
# Each step waits for what the demo reports of the one before; the program reads the keys in their order.
set -eu
demo=$1
out=$(mktemp)
trap 'rm -f "$out"; kill "$pid" 2>/dev/null || true' EXIT
"$demo" "$2" >"$out" &
pid=$!
. "$(dirname "$0")/../../support/xwait.sh"
shown() { xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; }
wait_until "the demo's form shows" shown
reported() { [ "$(wc -l <"$out")" -ge "$1" ]; }
wait_lines() { try_until reported "$1" || { echo "FAIL: never happened: line #$1 reported; so far:"; cat "$out"; exit 1; }; }
# Without a window manager the keyboard follows the pointer: keep it over the form's empty part.
xdotool mousemove 300 200
xdotool key alt+e
wait_lines 1
xdotool key Left
wait_lines 3                # the File popup, then the screen comparison
xdotool key Return
wait_lines 4
# Alt pressed and released alone selects File; F opens it, Return runs its first item, Convert.
xdotool key alt key f
wait_lines 6                # the File popup again, and its screen comparison
xdotool key Return
wait_lines 7
# The toolbar's row lies below the menu bar's; Run is its first button.
xdotool mousemove 60 72 click 1
wait_lines 8
wait "$pid" || true
cat "$out"
expected="popup Edit
popup File
screen matches
click Convert
popup File
screen matches
click Convert
click Run"
[ "$(cat "$out")" = "$expected" ] || { echo "unexpected sequence"; exit 1; }
