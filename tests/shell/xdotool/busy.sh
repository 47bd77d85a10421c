#!/bin/sh
# The window while a child runs, with real X input: a click on the menu bar during Play (F5, a stand-in
# player that prints a line every 50 ms for 3 s) opens the menu before the player has ended; a menu held
# open during a conversion of six files (an encoder that waits a second before each) does not halt it:
# the outputs are written while the menu still shows, and a TERM then ends the program with the menu
# still open. Run under xvfb-run.
set -eu
exe=$1
dir=$(mktemp -d)
pid=""
trap 'kill "$pid" 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf "$dir"' EXIT
for i in 1 2 3 4 5 6; do
    ffmpeg -v error -f lavfi -i sine=frequency=$((300 + i * 100)):duration=1 -c:a libopus "$dir/f$i.webm"
done
cat >"$dir/player" <<EOF
#!/bin/sh
i=0
while [ \$i -lt 60 ]; do echo "frame \$i"; sleep 0.05; i=\$((i + 1)); done
: >"$dir/player-ended"
EOF
# The conversion's calls (they write an output: -y) wait a second; the analysis does not.
cat >"$dir/encoder" <<'EOF'
#!/bin/sh
case " $* " in *" -y "*) sleep 1 ;; esac
exec ffmpeg "$@"
EOF
chmod +x "$dir/player" "$dir/encoder"
. "$(dirname "$0")/main-window.sh"
start_main_window "$exe" -FFPLAY="$dir/player" -FFMPEG="$dir/encoder" "$dir"/f?.webm

# The visible windows of the program, one a line; new_window prints one that was not in "$before".
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort; }
appeared() {
    found=$(windows | grep -vxF "$before" | head -1)
    [ -n "$found" ]
}
new_window() {
    found=""
    try_until appeared || true
    echo "$found"
}
open_menu() {
    before=$(windows)
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + 19)) $((Y + 11)) click 1
    menu=$(new_window)
}

# 1. Play, then a click on File while the player plays.
focus "$win"
xdotool key F5
# The player itself, not the program (whose -FFPLAY= names it too).
player_runs() { pgrep -f "sh $dir/player -i" >/dev/null; }
wait_until "F5 starts the player" player_runs
open_menu
[ -n "$menu" ] || fail "a click on File during Play opened no menu"
[ ! -e "$dir/player-ended" ] || fail "the menu opened only after the player had ended: the window was frozen while it played"
xdotool key Escape
wait_until "Escape closes the menu" gone "$menu"
# A second one leaves the menu bar, which still has the keys (without EscExit it does nothing else).
xdotool key Escape
played_out() { [ -e "$dir/player-ended" ] && ! player_runs; }
wait_until "the player ends" played_out

# 2. Ctrl+E, and File held open once the first file is converted.
focus "$win"
# Ctrl+E shows the progress window; a bar that still held the keys after the Escapes took the key, and the
# key goes again once it has left them (a run already going disables Convert).
before=$(windows)
run_shows() {
    xdotool key ctrl+e
    looks=100 # a twentieth of a second apart
    until appeared || [ -s "$dir/f1.mp3" ]; do
        looks=$((looks - 1))
        [ "$looks" -gt 0 ] || return 1
        sleep 0.05
    done
}
wait_until "Ctrl+E starts the conversion (its progress window shows)" run_shows
first_done() { [ -s "$dir/f1.mp3" ]; }
wait_until "the first output is written" first_done
open_menu
[ -n "$menu" ] || fail "a click on File during the conversion opened no menu"
all_done() { for i in 2 3 4; do [ -s "$dir/f$i.mp3" ] || return 1; done; }
try_until all_done || fail "with the menu open the conversion halted: the folder holds $(ls "$dir" | tr '\n' ' ')"
shows "$menu" || fail "the menu closed by itself during the conversion"
kill -TERM "$pid"
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_until "a TERM during the run ends the program, the menu open" ended
echo "busy: a click during Play, files converted under an open menu, and a TERM that ends the run there"
