# Sourced by the xdotool scripts: start_main_window EXE [ARGS...] runs the program with its settings in
# "$dir/config", waits until its main window shows, has the keyboard and has added the files it was
# given; sets pid and win. added says whether the main window has no add under way (while it adds, its
# title goes on with "  -  " and what it is doing); wait_added waits for that. shows WINDOW
# says whether a window of the program is on the screen, gone WINDOW whether it is not; focus WINDOW gives it the keyboard and waits
# until it has it (there is no window manager to do that); other_window prints another visible window
# of the program (a dialog, a menu), waiting for one; empty when none came (it never fails, so that the
# script, not the command substitution, says what did not come). tell_state prints, when a wait fails,
# the program's visible windows with their names and places, which one has the keyboard, and where the
# pointer is; fail WHAT ends the script with "FAIL: WHAT" and that state.
. "$(dirname "$0")/../../support/xwait.sh"
shows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$1"; }
gone() { ! shows "$1"; }
has_focus() {
    timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}
focus() { wait_until "window $1 has the keyboard" has_focus "$1"; }
added() {
    title=$(xdotool getwindowname "$win" 2>/dev/null) || return 1
    case $title in *"  -  "*) return 1 ;; esac
}
wait_added() { wait_until "the main window has added its files" added; }
main_window_shown() { win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) && [ -n "$win" ]; }
start_main_window() {
    XDG_CONFIG_HOME="$dir/config" "$@" &
    pid=$!
    win=""
    wait_until "the program's main window shows" main_window_shown
    focus "$win"
    wait_added
}
another_window() {
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do [ "$w" != "$win" ] && found=$w; done
    [ -n "$found" ]
}
other_window() {
    found=""
    try_until another_window || true
    echo "$found"
}
fail() {
    echo "FAIL: $*"
    tell_state
    exit 1
}
tell_state() {
    if kill -0 "$pid" 2>/dev/null; then echo "the program is running"; else echo "the program has ended"; fi
    echo "the keyboard is with window $(xdotool getwindowfocus 2>/dev/null), the pointer at" \
        "$(xdotool getmouselocation 2>/dev/null); the program's windows on the screen:"
    tell_windows "$pid"
}
