# Sourced by the xdotool scripts that need a window manager (stacking, iconic windows, the tray's
# docking, frames): start_wm runs the window manager TW_WM names (openbox, the default, or icewm, with
# its task bar and no tray of its own) on the display and waits until it manages the screen; wm is its
# pid. start_openbox and start_icewm start the one each. stacked_above A B says whether the window manager stacks window A above window B (both
# decimal ids, as xdotool gives them); transient_for W prints the window W is transient for (decimal,
# empty for none); wm_state W prints W's WM_STATE (Normal, Iconic; empty when withdrawn).
. "$(dirname "$0")/../../support/xwait.sh"
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
start_openbox() {
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    wait_until "openbox manages the screen" wm_running
}
# icewm manages the screen once it names its check window and keeps its task bar out of the work area.
# Its settings are its own: the task bar at the bottom, no tray in it (the tray suite starts one of its
# own) unless start_icewm is given 1.
work_area_reserved() {
    xprop -root _NET_WORKAREA 2>/dev/null | awk -F '[=,]' -v h="$(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[2]}')" \
        'NF >= 5 && $5 + 0 < h + 0 { ok = 1 } END { exit !ok }'
}
start_icewm() {
    config=$(mktemp -d)
    tray=${1:-0} # 1: the task bar holds a tray
    printf 'TaskBarEnableSystemTray=%s\nTaskBarShowTray=%s\nTaskBarAtTop=0\n' "$tray" "$tray" >"$config/preferences"
    ICEWM_PRIVCFG="$config" icewm >/dev/null 2>&1 &
    wm=$!
    wait_until "icewm manages the screen" wm_running
    wait_until "icewm's task bar is out of the work area" work_area_reserved
    rm -rf "$config" # read at the start
}
start_wm() {
    case ${TW_WM:-openbox} in
    openbox) start_openbox ;;
    icewm) start_icewm ;;
    *) echo "FAIL: no window manager named ${TW_WM}"; exit 1 ;;
    esac
}
stacked_above() {
    xprop -root _NET_CLIENT_LIST_STACKING | tr ',#' '\n\n' | awk -v a="$(printf '0x%x' "$1")" -v b="$(printf '0x%x' "$2")" '
        /0x/ { n++; if ($1 == a) ia = n; if ($1 == b) ib = n }
        END { exit !(ia && ib && ia > ib) }'
}
transient_for() {
    id=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$id" ] && printf '%d\n' "$id"
    true
}
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'; }
# popup_of_type W TYPE says (or fails the script) that window W is a popup of window type TYPE
# (_NET_WM_WINDOW_TYPE_TYPE first) that skips the task bar.
popup_of_type() {
    case $(xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null) in *"= _NET_WM_WINDOW_TYPE_$2"*) ;;
    *) fail "window $1 is no $2 to the window manager: $(xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null)" ;;
    esac
    case $(xprop -id "$1" _NET_WM_STATE 2>/dev/null) in *_NET_WM_STATE_SKIP_TASKBAR*) ;;
    *) fail "window $1 ($2) shows in the task bar: $(xprop -id "$1" _NET_WM_STATE 2>/dev/null)" ;;
    esac
}
# place W sets X, Y, WIDTH and HEIGHT to W's client area on the screen (xdotool's getwindowgeometry
# counts the frame's offset twice for a window the window manager has reparented).
place() {
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print "X=" $NF} /Absolute upper-left Y/ {print "Y=" $NF}
                                     /^ +Width:/ {print "WIDTH=" $NF} /^ +Height:/ {print "HEIGHT=" $NF}')"
}
# click_first_item MENU X Y WIDTH clicks the first item of the program's popup menu MENU (at X, Y, WIDTH
# wide) once the pointer on it lights it: the menu takes the pointer then (a motion or click that came
# before it did is lost, so each look moves the pointer by a pixel). Needs $window_picture.
click_first_item() {
    item_menu=$1 item_x=$(($2 + $4 / 2)) item_y=$(($3 + 12))
    item_cold=$("$window_picture" "$item_menu" --colours 8,12)
    item_nudge=0
    item_lit() {
        item_nudge=$((1 - item_nudge))
        xdotool mousemove $((item_x + item_nudge)) "$item_y"
        [ "$("$window_picture" "$item_menu" --colours 8,12)" != "$item_cold" ]
    }
    wait_until "the pointer on the menu's first item lights it" item_lit
    xdotool click 1
}
