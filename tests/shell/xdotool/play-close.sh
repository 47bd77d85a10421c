#!/bin/sh
# Play and the desktop's close, under a real window manager (the first argument: openbox or icewm) with
# the real player on a ten-minute file, so that a player left running is seen long before it would end:
# 1. F5: the player's window shows above the main window, even once the main window is active again.
# 2. F2 during Play (the command-line window analyses the row, a run nested in the player's), then F5
#    again: the first player stops before the second starts, and the desktop's close ends the second
#    player and the program.
# 3. A fresh start, F5, and the desktop's close while Play's analysis still runs: the close ends the
#    program and no player outlives it.
# 4. A fresh start, F5, a menu opened and closed with one Escape (the menu bar keeps the keys), then the
#    desktop's close: it ends the player and the program.
# Run under xvfb-run.
set -eu
wmname=$1
exe=$2
here=$(dirname "$0")
dir=$(mktemp -d)
pid=""
wm=""
leftovers() { pgrep -f -- "-window_title Tunewright - long.webm" || true; }
trap 'kill "$pid" 2>/dev/null || true; for p in $(leftovers); do kill "$p" 2>/dev/null || true; done
      kill "$wm" 2>/dev/null || true; rm -rf "$dir"' EXIT
export SDL_AUDIODRIVER=dummy # the player's sound goes nowhere: there is no sound card
ffmpeg -v error -f lavfi -i sine=frequency=440:duration=600 -c:a libopus -b:a 8k "$dir/long.webm"
# Play's analysis waits while "$dir/gate" exists, saying so in "$dir/analysing" (its pid).
cat >"$dir/encoder" <<SCRIPT
#!/bin/sh
if [ -e "$dir/gate" ]; then
    echo \$\$ >"$dir/analysing"
    while [ -e "$dir/gate" ]; do sleep 0.05; done
fi
exec ffmpeg "\$@"
SCRIPT
chmod +x "$dir/encoder"
. "$here/window-manager.sh"
. "$here/main-window.sh"
"start_$wmname"

# The players the program started (direct children, not yet ended), one a line.
players() { pgrep -P "$pid" -x -r R,S,D,T ffplay || true; }
player_window() { xdotool search --onlyvisible --name "Tunewright - long.webm - Press Q to exit" 2>/dev/null | head -1; }
player_shows() { pw=$(player_window) && [ -n "$pw" ]; }
one_player() { [ "$(players | wc -l)" -eq 1 ]; }
ended() { ! kill -0 "$pid" 2>/dev/null; }
all_ended() { ended && [ -z "$(leftovers)" ]; }
activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; has_focus "$1"; }
close_window() { /usr/bin/python3 "$here/close-window.py" "$1"; }
start() {
    rm -rf "$dir/config"
    start_main_window "$exe" -FFMPEG="$dir/encoder" "$dir/long.webm"
}

# 1 and 2.
start
xdotool key F5
wait_until "F5 starts the player and its window shows" player_shows
first=$(players)
wait_until "the main window has the keyboard again" activate "$win"
# The desktop raises the window it activates: the player's must stay above it all the same.
wait_until "the player's window shows above the main window" stacked_above "$pw" "$win"
xdotool key F2
cmdline() { found=$(xdotool search --all --onlyvisible --pid "$pid" --name "command-line parameters" 2>/dev/null | head -1) && [ -n "$found" ]; }
wait_until "F2 shows the command-line window for the row" cmdline
second_only() { one_player && [ "$(players)" != "$first" ]; }
# icewm may hand the keyboard to the player's window (which ignores the key) right after the main window
# was activated: the key goes again, to the main window, until the state comes. Another F5 stops the
# player it started, so the state stays the same.
f5_reaches() {
    second_only && return 0
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$win" ] && [ "${sent:-}" = yes ] && return 1
    activate "$win" && xdotool key F5 && sent=yes
    return 1
}
try_until f5_reaches || wait_until "F5 stops the first player (after an analysis nested in its run) and starts a second alone" second_only
close_window "$win"
wait_until "the desktop's close after an analysis during Play ends the player and the program" all_ended

# 3.
start
: >"$dir/gate"
xdotool key F5
analysing() { [ -s "$dir/analysing" ]; }
wait_until "Play's analysis runs" analysing
close_window "$win"
stopped() { ! kill -0 "$(cat "$dir/analysing")" 2>/dev/null; }
wait_until "the close stops the analysis" stopped
rm -f "$dir/gate" "$dir/analysing"
wait_until "the desktop's close during Play's analysis ends the program, and no player outlives it" all_ended

# 4.
start
xdotool key F5
wait_until "F5 starts the player and its window shows" player_shows
wait_until "the main window has the keyboard again" activate "$win"
before=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort)
place "$win"
xdotool mousemove $((X + 19)) $((Y + 11)) click 1
menu_opened() { found=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort | grep -vxF "$before" | head -1) && [ -n "$found" ]; }
wait_until "a click on File opens its menu" menu_opened
menu=$found
xdotool key Escape
wait_until "Escape closes the menu" gone "$menu"
close_window "$win"
wait_until "the desktop's close with the menu bar in its keyboard mode ends the player and the program" all_ended
echo "play-close ($wmname): the player above the window; a close after a nested analysis, during Play's analysis and with the menu bar holding the keys ends the player and the program"
