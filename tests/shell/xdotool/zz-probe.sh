set -u
exe=$1
dir=$(mktemp -d); pid=""; wm=""; tray=""
. "$(dirname "$0")/main-window.sh"
. "$(dirname "$0")/window-manager.sh"
mkdir "$dir/prog"; cp "$exe" "$dir/prog/"; exe="$dir/prog/$(basename "$exe")"
start_openbox
st() { echo "$1: WM_STATE=$(wm_state $win) hints=$(xprop -id $win WM_HINTS | tr '\n' ' ') net=$(xprop -id $win _NET_WM_STATE)"; }
start_main_window "$exe"
st start
xdotool key ctrl+shift+m; sleep 2; st minimised
xdotool windowactivate $win; sleep 2; st activated
trayer --edge top --align right --widthtype pixel --width 64 --heighttype pixel --height 24 & tray=$!
sleep 3
xdotool windowactivate $win; sleep 1
xdotool key ctrl+shift+m; sleep 2; st hidden
strip=$(xdotool search --onlyvisible --class trayer | head -1)
for w in $(xdotool search --onlyvisible --pid $pid); do place $w; echo "w $w $X $Y $WIDTH $HEIGHT"; done
place $strip; echo "strip $X $Y $WIDTH $HEIGHT"
xdotool mousemove $((X + WIDTH - 12)) $((Y + 12)) click 1; sleep 3; st clicked
kill $pid $tray $wm
