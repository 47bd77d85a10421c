# Sourced by the xdotool scripts: start_main_window EXE [ARGS...] runs the program (one outside the
# script's folder from a folder of the script's own: own_program) with XDG_CONFIG_HOME "$dir/config", waits until its main window shows, has the keyboard and has added the files it was
# given, once the desktop has put it in its place (desktop_placed); sets pid and win. added says whether the main window has no add under way (while it adds, its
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
# desktop_placed WINDOW: the desktop has put WINDOW where it shows it (so at once where no desktop, or an X
# window manager, maps it; window-manager.sh's start of weston says otherwise there).
desktop_placed() { true; }
main_window_shown() { win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) && [ -n "$win" ]; }
start_main_window() {
    main_program=$1
    shift
    case $main_program in "$dir"/*) ;; */*) main_program=$(own_program "$main_program") ;; esac
    XDG_CONFIG_HOME="$dir/config" "$main_program" "$@" &
    pid=$!
    win=""
    wait_until "the program's main window shows" main_window_shown
    wait_until "the desktop has put the main window in its place" desktop_placed "$win"
    focus "$win"
    wait_added
}
# own_program EXE (a path with a folder) prints the program in a folder of the script's own ("$dir/prog", made once): EXE's
# own file (linked, or copied where the file system links none) beside links to what it only reads
# (its libraries, languages, skins, styles, icons), with copies of the shipped profiles. The program
# keeps its settings, its folder list and the last session's profile beside itself while its folder can
# be written: run from the build tree, every suite read and wrote the same files (a window one suite
# saved maximised opened so in the next, and suites running side by side raced on them).
own_program() {
    src=$(cd "$(dirname "$1")" && pwd)
    name=$(basename "$1")
    if [ ! -e "$dir/prog/$name" ]; then
        mkdir -p "$dir/prog/data" "$dir/prog/profiles"
        ln "$src/$name" "$dir/prog/" 2>/dev/null || cp "$src/$name" "$dir/prog/"
        for e in "$src"/*; do
            case ${e##*/} in "$name" | TunewrightApp.ini | data | profiles | CMakeFiles | *.cmake | *.a) ;; *) ln -s "$e" "$dir/prog/" ;; esac
        done
        for e in "$src"/data/*; do [ "${e##*/}" = directories.ini ] || ln -s "$e" "$dir/prog/data/"; done
        for e in "$src"/profiles/*.ini; do [ "${e##*/}" = __Last.ini ] || cp "$e" "$dir/prog/profiles/"; done
    fi
    echo "$dir/prog/$name"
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
    # The keyboard and the pointer held by a client (the window manager, or the program) take every key and click.
    if [ -n "${keyboard_free:-}" ]; then
        "$keyboard_free" && echo "no client holds the keyboard" || echo "a client holds the keyboard"
        "$keyboard_free" pointer && echo "no client holds the pointer" || echo "a client holds the pointer"
    fi
}
