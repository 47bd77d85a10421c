#!/bin/sh
# Drives the dock demo with real X input: its second bar is dragged by its handle into a new row, out
# of the dock to float (its frame on the screen compared with the expected picture), and back by a double
# click on its frame's caption. Run under xvfb-run; arguments: the demo and the folder of expected pictures.
set -eu
demo=$1
out=$(mktemp)
trap 'rm -f "$out"; kill "$pid" 2>/dev/null || true' EXIT
"$demo" "$2" >"$out" &
pid=$!
. "$(dirname "$0")/../../support/xwait.sh"
# When a wait fails: what the demo reported, and its windows on the screen.
tell_state() {
    echo "the demo reported:"; cat "$out"
    tell_windows "$pid"
    xdotool getmouselocation
}
# The form sits at (40, 40); the dock's row is 24 pixels; the second bar's handle is 104 pixels in.
painted() { grep -qx painted "$out"; }
wait_until "the demo's second bar is drawn in its place" painted
# The placements the demo reported (it also says when a drag's loop holds the pointer).
changes() { grep -v -e '^capture ' -e '^painted$' "$out" || true; }
held() { [ "$(grep -c '^capture on' "$out")" -gt "$1" ]; }
released() { [ "$(grep -c '^capture on' "$out")" -eq "$(grep -c '^capture off' "$out")" ]; }
# The button pressed at x1 y1; once the bar's loop holds the pointer, the moves to x2 y2 and the release.
# The press waits until the last drag's loop has let the pointer go: a release and the next press within
# one look of the demo would read as a pointer held all along.
drag() {  # x1 y1 x2 y2
    wait_until "the last drag's loop lets the pointer go" released
    before=$(grep -c '^capture on' "$out" || true)
    xdotool mousemove "$1" "$2" mousedown 1
    wait_until "the bar's drag loop holds the pointer" held "$before"
    for step in 1 2 3 4 5 6; do
        xdotool mousemove $(( $1 + ($3 - $1) * step / 6 )) $(( $2 + ($4 - $2) * step / 6 ))
    done
    xdotool mouseup 1
}
reported() { [ "$(changes | wc -l)" -ge "$1" ]; }
wait_lines() { try_until reported "$1" || { echo "FAIL: never happened: change #$1 reported; so far:"; cat "$out"; exit 1; }; }
drag 144 52 150 77          # into a new row below
wait_lines 1
drag 150 77 400 400         # out of the dock
wait_lines 3                # and its frame compared once the button is up
# The frame is the program's other window; its caption runs along its top, below a 4-pixel border.
frame=""
for w in $(xdotool search --onlyvisible --pid "$pid"); do
    case "$(xdotool getwindowgeometry "$w" | sed -n 2p)" in *"40,40 "*) ;; *) frame=$w ;; esac
done
[ -n "$frame" ] || { echo "no floating frame"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$frame")"
xdotool mousemove $(( X + WIDTH / 3 )) $(( Y + 12 )) click --repeat 2 --delay 80 1
wait_lines 4
wait "$pid" || true
cat "$out"
[ "$(changes | sed -n 1p)" = "docked row 1" ] || { echo "not docked in a new row"; exit 1; }
case "$(changes | sed -n 2p)" in "floating caption "*) ;; *) echo "not floating"; exit 1 ;; esac
case "$(changes | sed -n 3p)" in "dragged-floating matches"|"dragged-floating written") ;; *) echo "the floating bar is not painted"; exit 1 ;; esac
[ "$(changes | sed -n 4p)" = "docked row 1" ] || { echo "not back in its row"; exit 1; }
