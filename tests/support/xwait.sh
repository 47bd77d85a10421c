# Sourced by the scripts that drive a program on a real X server: they wait for a state, never for a
# time. try_until COMMAND... runs COMMAND until it succeeds, for at most the patience (TW_X_PATIENCE
# seconds, 60 by default: far more than a busy two-core machine needs); its status says whether it did.
# wait_until WHAT COMMAND... does the same and fails the script with "never happened: WHAT" when the
# state never came, after the script's tell_state (when it defines one) has printed what the screen held
# instead. Between two tries the machine runs on for a twentieth of a second. tell_windows PID prints
# each window of that process on the screen, with its name and its client area's place and size (for a
# tell_state; xdotool's getwindowgeometry counts a framed window's offset in its frame twice).
tell_windows() {
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        echo "  $w \"$(xdotool getwindowname "$w" 2>/dev/null)\" $(xwininfo -id "$w" 2>/dev/null | awk '/Absolute upper-left X/ {x = $NF}
            /Absolute upper-left Y/ {y = $NF} /^ +Width:/ {w = $NF} /^ +Height:/ {h = $NF} END {print "at " x "," y ", " w "x" h}')"
    done
}
try_until() {
    end=$(($(date +%s) + ${TW_X_PATIENCE:-60}))
    until "$@"; do
        [ "$(date +%s)" -lt "$end" ] || return 1
        sleep 0.05
    done
}
# within SECONDS COMMAND... runs COMMAND until it succeeds, for at most SECONDS by the clock, not by a
# count of tries (on a busy machine a try takes long, and a count of them outlasted the wait around it);
# it may run inside try_until's or wait_until's COMMAND.
within() {
    within_end=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt "$within_end" ] || return 1
        sleep 0.05
    done
}
wait_until() {
    what=$1
    shift
    try_until "$@" && return 0
    echo "FAIL: never happened within ${TW_X_PATIENCE:-60} s: $what"
    if command -v tell_state >/dev/null 2>&1; then tell_state; fi
    exit 1
}
