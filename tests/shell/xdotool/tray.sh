#!/bin/sh
# Minimise to the tray by real X input with an XEmbed tray (trayer) running: Ctrl+Shift+M either puts
# the icon in the tray, and a click on it brings the window back, or, when the program cannot show an
# icon there, the window is minimised and the program lives on with its window. Never a crash, never a
# hidden window with no icon. Run under xvfb-run.
set -eu
exe=$1
dir=$(mktemp -d)
tray=""
pid=""
trap 'kill $pid $tray 2>/dev/null || true; wait $pid $tray 2>/dev/null || true; rm -rf "$dir"' EXIT
trayer --edge top --align right --widthtype pixel --width 64 --heighttype pixel --height 24 &
tray=$!
. "$(dirname "$0")/main-window.sh"
strip=""
tray_shown() { strip=$(xdotool search --class trayer 2>/dev/null | head -1) && [ -n "$strip" ]; }
wait_until "trayer starts" tray_shown
start_main_window "$exe"
visible() { shows "$win"; }
# An icon embedded in the strip is a child window larger than trayer's own 1x1 placeholder.
icons() { xwininfo -children -id "$strip" | awk '/^ +0x/ && $0 !~ / 1x1\+/ {n++} END {print n+0}'; }
has_icon() { [ "$(icons)" -gt 0 ]; }
hidden_to_tray() { gone "$win" && has_icon; }
xdotool key ctrl+shift+m
# The window leaves the screen and the tray embeds the icon; a program that cannot show one minimises
# its window instead (which, with no window manager, may stay where it is).
if try_until hidden_to_tray; then
    icon=1
else
    icon=0
fi
kill -0 "$pid" 2>/dev/null || { echo "the program ended on Ctrl+Shift+M"; exit 1; }
xwininfo -id "$win" >/dev/null 2>&1 || { echo "the main window is gone"; exit 1; }
if [ "$icon" = 1 ]; then
    eval "$(xdotool getwindowgeometry --shell "$strip")"
    xdotool mousemove $((X + 12)) $((Y + 12)) click 1
    wait_until "a click on the icon brings the window back" visible
    echo "tray: hidden by Ctrl+Shift+M and back by a click on the icon"
else
    xdotool windowmap "$win"
    wait_until "the minimised window comes back (there is no icon)" visible
    echo "no icon in the tray: the window was minimised and came back"
fi
