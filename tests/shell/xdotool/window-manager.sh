# Sourced by the xdotool scripts that need a window manager (stacking, iconic windows, the tray's
# docking, frames): start_wm runs the window manager TW_WM names (openbox, the default, or icewm, with
# its task bar and no tray of its own; fluxbox, with its toolbar's tray; xfwm4, with xfce4-panel and its
# StatusNotifier tray; kwin; marco; i3, tiling, with i3bar's XEmbed tray at the bottom; awesome, its own
# settings, with its top bar's XEmbed tray; mutter; muffin; jwm, with its tray bar; enlightenment, with its
# shelf's StatusNotifier tray; weston, a Wayland desktop nested in the X server, the script going on on
# its XWayland; gnome, GNOME Shell on Wayland nested alike; kwin_wayland, KWin on Wayland nested alike) on
# the display and waits until it manages the screen; wm is its pid (for
# xfwm4, kwin, marco, mutter, muffin and enlightenment, every pid to stop). start_openbox, start_icewm,
# start_fluxbox, start_xfce, start_kwin, start_marco, start_i3, start_awesome, start_mutter, start_muffin, start_jwm,
# start_enlightenment, start_weston, start_gnome and start_kwin_wayland start the one each; tray_strip prints the window of the desktop's own tray bar
# (i3, awesome).
# stacked_above A B says whether the window manager stacks window A above window B (both decimal ids,
# as xdotool gives them); transient_for W prints the window W is transient for (decimal, empty for
# none); wm_state W prints W's WM_STATE (Normal, Iconic; empty when withdrawn).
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
# fluxbox with its toolbar at the screen's bottom holding its XEmbed system tray; its own settings: a
# double click on a title bar and Alt+F10 maximise and restore, Alt+F4 closes. The settings name their
# version: settings without one are brought up to date first, which puts fluxbox's own mouse bindings
# before ours (a double click on a title bar shaded the window, and ours was refused as a second one).
start_fluxbox() {
    config=$(mktemp -d)
    cat >"$config/init" <<EOF
session.configVersion: 13
session.screen0.toolbar.tools: iconbar, systemtray, clock
session.screen0.toolbar.visible: true
session.screen0.toolbar.placement: BottomCenter
session.screen0.toolbar.widthPercent: 100
session.screen0.toolbar.autoHide: false
session.screen0.toolbar.maxOver: false
session.keyFile: $config/keys
session.appsFile: $config/apps
session.menuFile: $config/menu
EOF
    printf 'OnTitlebar Double Mouse1 :Maximize\nOnTitlebar Mouse1 :MacroCmd {Raise} {Focus} {StartMoving}\nMod1 F10 :Maximize\nMod1 F4 :Close\n' >"$config/keys"
    : >"$config/apps"
    : >"$config/menu"
    fluxbox -rc "$config/init" >/dev/null 2>&1 &
    wm=$!
    wait_until "fluxbox manages the screen" wm_running
    wait_until "fluxbox's toolbar is out of the work area" work_area_reserved
}
# xfwm4 with xfce4-panel at the screen's bottom, whose Status Tray is a StatusNotifier host over D-Bus
# (and an XEmbed tray for programs that find no host), in a D-Bus session of its own, which the program
# started after it shares. The panel and the window manager read their settings from a folder of their
# own. wm holds every process to stop: the window manager, the panel and the bus.
panel_settings() {
    mkdir -p "$1/xfce4/xfconf/xfce-perchannel-xml"
    cat >"$1/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="28"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
EOF
}
status_notifier_host() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:IsStatusNotifierHostRegistered 2>/dev/null | grep -q 'boolean true'
}
start_xfce() {
    config=$(mktemp -d)
    panel_settings "$config"
    eval "$(XDG_CONFIG_HOME="$config" dbus-launch --sh-syntax)"
    export DBUS_SESSION_BUS_ADDRESS
    XDG_CONFIG_HOME="$config" xfwm4 --compositor=off >/dev/null 2>&1 &
    wm=$!
    XDG_CONFIG_HOME="$config" xfce4-panel >/dev/null 2>&1 &
    wm="$wm $! $DBUS_SESSION_BUS_PID"
    wait_until "xfwm4 manages the screen" wm_running
    wait_until "xfce4-panel is out of the work area" work_area_reserved
    wait_until "xfce4-panel's Status Tray is a StatusNotifier host" status_notifier_host
}
# KWin (with its default decoration, Breeze) and marco, each in a D-Bus session of its own and with
# settings of its own (KWin writes its settings where XDG_CONFIG_HOME says); KWin without compositing,
# which a virtual screen gains nothing from. wm holds the window manager and the bus.
start_in_session() {
    config=$(mktemp -d)
    eval "$(XDG_CONFIG_HOME="$config" dbus-launch --sh-syntax)"
    export DBUS_SESSION_BUS_ADDRESS
    XDG_CONFIG_HOME="$config" "$@" >/dev/null 2>&1 &
    wm="$! $DBUS_SESSION_BUS_PID"
    wait_until "$1 manages the screen" wm_running
}
start_kwin() { KWIN_COMPOSE=N start_in_session kwin_x11; }
start_marco() {
    start_in_session marco --no-composite --sm-disable
    # TW_MATE_PANEL=1: with mate-panel, whose panels take the screen's top and bottom.
    if [ -n "${TW_MATE_PANEL:-}" ]; then
        XDG_CONFIG_HOME="$config" mate-panel >/dev/null 2>&1 &
        wm="$wm $!"
        wait_until "mate-panel is out of the work area" work_area_reserved
    fi
}
# mutter (X11, GNOME's window manager) and muffin, Cinnamon's, each in a D-Bus session of its own (as
# KWin and marco), and jwm with settings of its own, its tray bar (a task list and an XEmbed dock) at the
# bottom: none moves the focus on a click on the desktop, so only the program's own grab closes a popup then.
start_mutter() { start_in_session mutter --x11 --sm-disable; }
start_muffin() { start_in_session muffin --x11 --sm-disable; }
start_jwm() {
    config=$(mktemp)
    cat >"$config" <<'EOF'
<?xml version="1.0"?>
<JWM>
    <Tray x="0" y="-1" height="28" autohide="off"><TaskList/><Dock/></Tray>
</JWM>
EOF
    jwm -f "$config" >/dev/null 2>&1 &
    wm=$!
    wait_until "jwm manages the screen" wm_running
    wait_until "jwm's tray is out of the work area" work_area_reserved
    rm -f "$config" # read at the start
}
# i3 with no settings but a bar (i3bar, with its tray; none given 0 second) and, given 1 first, every
# window floating (as a user floats one), placed where it asks. i3bar is a window of its own, on the
# screen once it has its tray.
start_i3() {
    config=$(mktemp)
    echo '# i3 config file (v4)' >"$config"
    [ "${2:-1}" = 0 ] || { echo 'bar {'; echo '}'; } >>"$config"
    [ "${1:-0}" = 1 ] && echo 'for_window [class=".*"] floating enable' >>"$config"
    i3 -c "$config" >/dev/null 2>&1 &
    wm=$!
    wait_until "i3 manages the screen" wm_running
    [ "${2:-1}" = 0 ] || wait_until "i3bar shows" tray_shown
    rm -f "$config" # read at the start
}
# awesome with its default settings: the bar at the top holds its tray.
start_awesome() {
    awesome >/dev/null 2>&1 &
    wm=$!
    wait_until "awesome manages the screen" wm_running
    wait_until "awesome's bar shows" tray_shown
}
# Enlightenment with its standard settings (no first-start wizard; a shelf at the screen's bottom whose
# systray is a StatusNotifier host), in a D-Bus session of its own, which the program started after it
# shares, its settings written to a home of its own. A machine with ACPI but no acpid gets a box saying
# so at the start: it is closed, so as to take no keys. wm holds the window manager and the bus.
acpi_box() { acpi=$(xdotool search --onlyvisible --name '^ACPI Error$' 2>/dev/null | head -1) && [ -n "$acpi" ]; }
acpi_box_gone() { ! acpi_box; }
# Escape again when the box is still there after five seconds: a busy Enlightenment had not yet given
# it the keyboard.
close_acpi_box() {
    timeout 10 xdotool windowactivate --sync "$acpi" 2>/dev/null || true
    xdotool key Escape
    within 5 acpi_box_gone
}
start_enlightenment() {
    config=$(mktemp -d "${dir:-${TMPDIR:-/tmp}}/enlightenment.XXXXXX") # in the script's folder: gone with it
    mkdir -m 700 "$config/run"
    eval "$(dbus-launch --sh-syntax)"
    export DBUS_SESSION_BUS_ADDRESS
    HOME="$config" XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$config/run" enlightenment_start -profile standard >/dev/null 2>&1 &
    wm="$! $DBUS_SESSION_BUS_PID"
    wait_until "enlightenment manages the screen" wm_running
    wait_until "enlightenment's systray is a StatusNotifier host" status_notifier_host
    if [ -d /proc/acpi ] && [ ! -S /var/run/acpid.socket ]; then
        wait_until "enlightenment tells that acpid does not run" acpi_box
        wait_until "Escape closes enlightenment's box" close_acpi_box
    fi
}
tray_shown() { tray_strip >/dev/null; }
tray_strip() {
    case ${TW_WM:-openbox} in
    i3) xdotool search --onlyvisible --class i3bar 2>/dev/null | head -1 | grep . ;;
    # The bar: the desktop's own window as wide as the screen.
    awesome) for w in $(xdotool search --onlyvisible --class awesome 2>/dev/null); do
        [ "$(xwininfo -id "$w" | awk '/^ +Width:/ {print $NF}')" = "$(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1]}')" ] && echo "$w" && return 0
    done; return 1 ;;
    *) return 1 ;;
    esac
}
# weston, a Wayland compositor, nested in the X server the script was given (its x11 backend, its own
# settings: its desktop shell with the panel at the top) with XWayland: the program and every look at its
# windows go to XWayland's display, which becomes DISPLAY; input goes to weston's output window on the
# outer X server (nested_input), where weston takes it as a user's and passes it on to the window under the
# pointer, as a hand's input comes on a Wayland desktop. The output window fills the outer screen at its
# top left, so a point is the same on both. WAYLAND_DISPLAY is set, as in a Wayland session. weston
# starts XWayland at the first connection to its display, and its window manager manages that screen then.
# weston tells no frame's edges (_NET_FRAME_EXTENTS), minimises nothing and sends no notice of a move.
nested_input=""
start_weston() {
    config=$(mktemp -d "${dir:-${TMPDIR:-/tmp}}/weston.XXXXXX") # in the script's folder: gone with it
    mkdir -m 700 "$config/run"
    size=$(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print "--width=" d[1] " --height=" d[2]}')
    # shellcheck disable=SC2086 # the size is two words
    XDG_RUNTIME_DIR="$config/run" weston --backend=x11-backend.so --xwayland --use-pixman --socket=wayland-0 $size \
        --log="$config/log" >/dev/null 2>&1 &
    wm=$!
    wait_until "weston names its XWayland display" weston_display
    nested_on "$DISPLAY"
    export DISPLAY="$xwayland" XDG_RUNTIME_DIR="$config/run" WAYLAND_DISPLAY=wayland-0
    wait_until "weston manages XWayland's screen" wm_running
    xwayland_root=$(printf %d "$(xwininfo -root | awk '/Window id:/ {print $4}')")
    # weston maps its frame around a window at 0,0 and moves it to the window's place later, after it
    # made the window active (weston held up then: the client at 38,59, its place in the frame, and a click
    # aimed from there reached no window of ours): a window framed there is placed once its frame left 0,0.
    desktop_placed() {
        frame=$(outermost "$1") || return 1
        [ "$frame" = "$(printf '0x%x' "$1")" ] || { place "$frame" && [ "$X $Y" != "0 0" ]; }
    }
    # weston starts a move only once XWayland has told it of the press on its frame, and only while the
    # button is still down (on a busy machine a drag released before that moved nothing); the move holds
    # the pointer, and XWayland has it over none of its windows then. (Nested GNOME Shell leaves it there.)
    move_begun() { ! over_xwayland_window; }
    # weston's output window hears the pointer's moves, not its place, and may lose the first move after
    # its start (its pointer then lags behind by that move for good). Taken to the far corner and back to
    # the top left, where weston stops its own pointer, the two agree from here on.
    corner=$(xdpyinfo -display "$nested_input" | awk '/dimensions:/ {split($2, d, "x"); print d[1] - 1, d[2] - 1}')
    # shellcheck disable=SC2086 # the corner is two numbers
    DISPLAY=$nested_input command xdotool mousemove $corner
    DISPLAY=$nested_input command xdotool mousemove 0 0
}
# nested_on OUTER: the keys and the pointer go to the nested desktop's output window on the display OUTER,
# and a picture of a window is what that output shows at the window's place.
nested_on() {
    nested_input=$1
    if [ -n "${window_picture:-}" ]; then
        picture_program=$window_picture
        window_picture=nested_picture
    fi
}
# over_xwayland_window: XWayland has the pointer over one of its windows (not its root); at is where it says.
over_xwayland_window() {
    at=$(command xdotool getmouselocation 2>/dev/null)
    [ "${at##*window:}" != "$xwayland_root" ]
}
nested_picture() { DISPLAY=$nested_input TW_WINDOWS_DISPLAY=$xwayland "$picture_program" "$@"; }
weston_display() { xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$config/log" 2>/dev/null) && [ -n "$xwayland" ]; }
# Under a nested desktop, XWayland has the pointer at $1,$2 over one of its windows after a nudge by a
# pixel and back, as a hand's pointer is never quite still. weston passes the pointer on to XWayland's
# windows a while after the move (after a drag of a title bar only with a press). A move that weston
# passes on over a popup XWayland has just unmapped (on a busy machine its surface stays a moment) leaves
# XWayland holding that move's distance, which it makes at its next pointer event: with no nudge, the
# pointer, already where it should be, jumped by the whole move (to the screen's edge) at the press of
# the next click, and the click reached no window. The nudge's moves come before the press and put the
# pointer back where it should be. Always so elsewhere.
pointer_passed() {
    [ -n "$nested_input" ] || return 0
    DISPLAY=$nested_input command xdotool mousemove_relative 1 0 mousemove "$1" "$2"
    over_xwayland_window && case $at in "x:$1 y:$2 screen:"*) ;; *) false ;; esac
}
# Under a nested desktop, XWayland has the pointer over none of its windows once it went to $1,$2, a
# point of the desktop's. Under KWin, once a program took the pointer (any client's grab), XWayland keeps
# it over the window it left at its first departure for the desktop: KWin tells XWayland the pointer left
# (XWayland's protocol log shows it), XWayland goes on naming the window (weston, which sends relative
# motion with each move, where KWin sends none, has it leave at once). Taken back over that window and
# out again, as a hand's pointer that overshot, it leaves. Always so elsewhere.
pointer_left() {
    [ -n "$nested_input" ] || return 0
    over_xwayland_window || return 0
    set -- "$1" "$2" "$(echo "$at" | sed -n 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/p')"
    # shellcheck disable=SC2086 # the place left is two numbers
    DISPLAY=$nested_input command xdotool mousemove $3 mousemove "$1" "$2"
    return 1
}
# Under a nested desktop, XWayland has the pointer over one of its windows after a nudge by a pixel and
# back (a hand's pointer, never quite still, moves there before it leaves: weston may take the pointer from
# XWayland as a popup maps and give it back only with a move). Always so elsewhere.
pointer_over_window() {
    [ -n "$nested_input" ] || return 0
    DISPLAY=$nested_input command xdotool mousemove_relative 1 0 mousemove_relative -- -1 0
    over_xwayland_window
}
# move_begun: the desktop has taken the press on a window's title bar for a move (so at once, unless the
# desktop's start says otherwise: weston).
move_begun() { true; }
# GNOME Shell as the Wayland desktop of a GNOME session (gnome-shell --nested --wayland: its output a
# window on the X server the script was given, as large as its screen), with its XWayland, in a home of
# its own, on a D-Bus session and a system bus of its own (it reads the seat's login manager there; none
# answers, as on a machine without one). XWayland takes only clients with the cookie the shell wrote in
# its runtime folder: XAUTHORITY becomes a file with both servers' cookies, so that every client (the
# picture program on both displays at once) reaches either. Input and pictures go to the output window,
# as under weston. Its settings are a fresh user's but for two that would take input from the program:
# no hot corner (the pointer moved to 0,0 to keep it off the windows opened the overview), no
# notification banners (the shell's notes about the session show at the top middle, over windows). The
# overview the session starts in is closed by Escape: the desktop passes the pointer to X windows then
# (an X window of its own, the pointer on it, says so). The shell passes the pointer's moves to a place
# (xdotool's) on to XWayland only once a move by so much came, itself lost: a pixel's move comes first
# (without it XWayland kept the pointer where it was, and a click after a move landed there).
start_gnome() {
    config=$(mktemp -d "${dir:-${TMPDIR:-/tmp}}/gnome.XXXXXX") # in the script's folder: gone with it
    mkdir -m 700 "$config/run" "$config/home"
    cat >"$config/system.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN" "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:dir=$config</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
EOF
    dbus-daemon --config-file="$config/system.conf" --fork --print-address=3 --print-pid=4 3>"$config/system-bus" 4>"$config/system-pid"
    export HOME="$config/home" XDG_CONFIG_HOME="$config/home/.config" XDG_RUNTIME_DIR="$config/run"
    DBUS_SYSTEM_BUS_ADDRESS=$(cat "$config/system-bus")
    eval "$(dbus-launch --sh-syntax)"
    export DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS
    wm="$DBUS_SESSION_BUS_PID $(cat "$config/system-pid")"
    gsettings set org.gnome.desktop.interface enable-hot-corners false
    gsettings set org.gnome.desktop.notifications show-banners false
    size=$(xdpyinfo | awk '/dimensions:/ {print $2}')
    MUTTER_DEBUG_DUMMY_MODE_SPECS=$size gnome-shell --nested --wayland >>"$config/log" 2>&1 &
    shell=$!
    forks_freed "$shell" &
    wm="$shell $! $wm"
    wait_until "GNOME Shell names its XWayland display" gnome_display
    wait_until "GNOME Shell writes XWayland's XAUTHORITY" gnome_xauthority
    nested_on "$DISPLAY"
    export DISPLAY="$xwayland" WAYLAND_DISPLAY=wayland-0
    wait_until "GNOME Shell manages XWayland's screen" wm_running
    xwayland_root=$(printf %d "$(xwininfo -root | awk '/Window id:/ {print $4}')")
    xmessage -geometry 200x100+500+400 "the overview closed" >/dev/null 2>&1 &
    probe=$!
    wait_until "the overview GNOME Shell starts in closes" overview_closed
    kill "$probe"
    wait "$probe" 2>/dev/null || true
}
# GNOME Shell starts the input method's daemon (at its start, and again as XWayland starts) in a fork of
# itself that runs a piece of the shell's script before it runs the daemon. A fork made while another
# thread of the shell held a lock that script takes (GObject's type lock, seen) waits for it for good,
# being alone in its process; the shell waits for the fork to run the daemon and stands still, and
# XWayland, whose start it was serving, answers no client (4 starts in 32 on a loaded machine).
# forks_freed SHELL ends each such fork for the shell's life, as if the daemon had ended at once (it is
# not installed anyway), and says so in the shell's log (which the shell appends to, so the note stays):
# a fork of the shell's own program with one thread, asleep on a lock, can never wake (hung_fork SHELL PID
# says whether PID is one).
forks_freed() {
    while kill -0 "$1" 2>/dev/null; do
        for f in $(pgrep -P "$1"); do
            hung_fork "$1" "$f" || continue
            echo "window-manager.sh: GNOME Shell's fork $f waits for a lock held by a thread the fork does not have: ended" >>"$config/log"
            kill -KILL "$f" 2>/dev/null || true
        done
        sleep 0.2
    done
}
hung_fork() {
    [ "$(readlink "/proc/$2/exe" 2>/dev/null)" = "$(readlink "/proc/$1/exe")" ] || return 1
    [ "$(awk '/^Threads:/ {print $2}' "/proc/$2/status" 2>/dev/null)" = 1 ] || return 1
    case $(cat "/proc/$2/wchan" 2>/dev/null) in *futex*) return 0 ;; esac
    return 1
}
gnome_display() { xwayland=$(sed -n 's/.*Using public X11 display \(:[0-9]*\),.*/\1/p' "$config/log" 2>/dev/null) && [ -n "$xwayland" ]; }
gnome_xauthority() {
    set -- "$config"/run/.mutter-Xwaylandauth.*
    [ -e "$1" ] || return 1
    xauth -q -f "$config/xauthority" merge "$1" ${XAUTHORITY:+"$XAUTHORITY"} 2>/dev/null || return 1
    export XAUTHORITY="$config/xauthority"
}
# Escape, a pixel's move, then the pointer on the probe window: XWayland has it there when the desktop
# passed it on.
overview_closed() {
    xdotool search --onlyvisible --class Xmessage >/dev/null 2>&1 || return 1
    xdotool mousemove 640 1000 key Escape
    xdotool mousemove_relative 1 0
    xdotool mousemove 600 450
    [ "$(xdotool getmouselocation 2>/dev/null | sed 's/ screen.*//')" = "x:600 y:450" ]
}
# KWin on Wayland (kwin_wayland, its output a window on the X server the script was given, as large as its
# screen, drawn without OpenGL, which a virtual screen has not) with the XWayland it starts, in a D-Bus
# session, settings and a runtime folder of its own, with no lock screen and no global shortcuts. KWin
# tells XWayland's display (and XAUTHORITY, when it writes one) only to the programs it starts: it starts
# one that writes them down. kwin_wayland carries a file capability (cap_sys_resource) that a container's
# bounding set may lack, and there it cannot be run at all: a copy, which carries none, runs instead.
# Input and pictures go to the output window, as under weston.
start_kwin_wayland() {
    config=$(mktemp -d "${dir:-${TMPDIR:-/tmp}}/kwin.XXXXXX") # in the script's folder: gone with it
    mkdir -m 700 "$config/run"
    cp "$(command -v kwin_wayland)" "$config/kwin_wayland"
    printf '#!/bin/sh\necho "$DISPLAY ${XAUTHORITY:-}" >"%s/xwayland.new" && mv "%s/xwayland.new" "%s/xwayland"\n' \
        "$config" "$config" "$config" >"$config/tell"
    chmod +x "$config/tell"
    eval "$(XDG_CONFIG_HOME="$config" dbus-launch --sh-syntax)"
    export DBUS_SESSION_BUS_ADDRESS
    size=$(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print "--width " d[1] " --height " d[2]}')
    # shellcheck disable=SC2086 # the size is four words
    env -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$config/run" KWIN_COMPOSE=Q \
        "$config/kwin_wayland" --x11-display "$DISPLAY" --xwayland --socket wayland-0 $size \
        --no-lockscreen --no-global-shortcuts --no-kactivities "$config/tell" >"$config/log" 2>&1 &
    wm="$! $DBUS_SESSION_BUS_PID"
    wait_until "KWin names its XWayland display" kwin_display
    nested_on "$DISPLAY"
    export DISPLAY="$xwayland" XDG_RUNTIME_DIR="$config/run" WAYLAND_DISPLAY=wayland-0
    wait_until "KWin manages XWayland's screen" wm_running
    xwayland_root=$(printf %d "$(xwininfo -root | awk '/Window id:/ {print $4}')")
    # KWin keeps the keyboard where it is when a client sets XWayland's focus: main-window.sh's focus
    # gives a window the keyboard by activating it, as a pager asks (which raises it too: not when it has
    # the keyboard already).
    has_focus() {
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] || timeout 10 xdotool windowactivate --sync "$1" 2>/dev/null
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
    }
}
kwin_display() {
    [ -e "$config/xwayland" ] || return 1
    read -r xwayland kwin_xauthority <"$config/xwayland"
    [ -n "$xwayland" ] || return 1
    [ -z "$kwin_xauthority" ] || xauth -q -f "$config/xauthority" merge "$kwin_xauthority" ${XAUTHORITY:+"$XAUTHORITY"} 2>/dev/null || return 1
    [ -z "$kwin_xauthority" ] || export XAUTHORITY="$config/xauthority"
}
# Under weston, GNOME Shell and KWin the keys and the pointer go to its output window; every other use of
# xdotool is a look at XWayland's screen.
xdotool() {
    case ${nested_input:+$1} in
    mousemove | mousemove_relative | click | mousedown | mouseup | key | keydown | keyup | type) DISPLAY=$nested_input command xdotool "$@" ;;
    *) command xdotool "$@" ;;
    esac
}
# stop_wm ends the desktop with every process it started (enlightenment_start's enlightenment, weston's
# XWayland and shell) and waits until they are gone: enlightenment, still running, wrote its settings into
# the script's folder while the folder was being removed, and the failed removal failed a suite whose
# every part had held.
stop_wm() {
    [ -n "${wm:-}" ] || return 0
    family=$wm
    for p in $wm; do family="$family $(descendants "$p")"; done
    # shellcheck disable=SC2086 # a list of process ids
    kill $family 2>/dev/null || true
    # shellcheck disable=SC2086
    wait $wm 2>/dev/null || true
    # shellcheck disable=SC2086
    within 10 all_gone $family || true
}
# end_run, the scripts' exit: the program, then the desktop, then the script's folder.
end_run() {
    kill $pid 2>/dev/null || true
    [ -z "${pid:-}" ] || wait $pid 2>/dev/null || true
    stop_wm
    rm -rf "$dir"
}
descendants() { for c in $(pgrep -P "$1" 2>/dev/null); do echo "$c"; descendants "$c"; done; }
all_gone() {
    for p in "$@"; do ! kill -0 "$p" 2>/dev/null || return 1; done
}
start_wm() {
    case ${TW_WM:-openbox} in
    openbox) start_openbox ;;
    icewm) start_icewm ;;
    fluxbox) start_fluxbox ;;
    xfwm4) start_xfce ;;
    kwin) start_kwin ;;
    marco) start_marco ;;
    i3) start_i3 "${TW_I3_FLOATING:-0}" "${TW_I3_BAR:-1}" ;;
    awesome) start_awesome ;;
    mutter) start_mutter ;;
    muffin) start_muffin ;;
    jwm) start_jwm ;;
    enlightenment) start_enlightenment ;;
    weston) start_weston ;;
    gnome) start_gnome ;;
    kwin_wayland) start_kwin_wayland ;;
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
# Ctrl+Shift+M with no tray there ($1 names what is missing): the window goes to an icon of the window
# manager, never withdrawn with no way back, and comes back when activated.
minimise_with_no_tray() {
    xdotool key ctrl+shift+m
    wait_until "Ctrl+Shift+M with no $1 takes the window off the screen" gone "$win"
    withdrawn() { case $(wm_state "$win") in Normal | Iconic) return 1 ;; esac; }
    within 5 withdrawn && fail "Ctrl+Shift+M with no $1 hid the window, with no icon anywhere to bring it back"
    iconic() { [ "$(wm_state "$win")" = Iconic ] && gone "$win"; }
    wait_until "Ctrl+Shift+M with no $1 minimises the window" iconic
    xdotool windowactivate "$win"
    wait_until "the minimised window comes back when activated" shows "$win"
}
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
    # Never xwininfo without a window: it would wait for a click to choose one (a lookup that found
    # nothing, as awesome's bar not listed for a moment, hung the tray suite so).
    [ -n "$1" ] || return 1
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print "X=" $NF} /Absolute upper-left Y/ {print "Y=" $NF}
                                     /^ +Width:/ {print "WIDTH=" $NF} /^ +Height:/ {print "HEIGHT=" $NF}')"
}
# outermost WINDOW prints the window's outermost ancestor below the root: the desktop's frame, or the
# window itself when nothing frames it.
outermost() {
    f=$1
    while :; do
        parent=$(xwininfo -children -id "$f" 2>/dev/null | grep 'Parent window id:') || return 1
        case $parent in *"(the root window)"*) echo "$f" && return 0 ;; esac
        f=$(echo "$parent" | awk '{print $4}')
    done
}
# settled WINDOW: the window is not where the program moves it once more, its frame at the place the
# program asked for the client (WM_NORMAL_HINTS' location: its gravity is static) and the client
# elsewhere. A desktop that put the frame there (i3) is asked again, and the window moves after it
# showed: a click aimed at the first place lands beside what it was aimed at. The frame is the outermost
# window, or where the desktop's _NET_FRAME_EXTENTS put it around the client (Enlightenment's, drawn by
# itself around a window at the client's place). A place the desktop chose itself (awesome's, off what
# the window overlaps) is the desktop's to keep. The frame is read before the client: a move between the
# two then shows as the client's. Sets the client's place as place does.
settled() {
    desktop_placed "$1" || return 1
    frame=$(outermost "$1") && place "$frame" || return 1
    at="$X $Y"
    edges=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *\([0-9]*\), *[0-9]*, *\([0-9]*\), *[0-9]*$/\1 \2/p')
    place "$1" || return 1
    drawn=$(echo "$X $Y ${edges:-0 0}" | awk '{ print $1 - $3, $2 - $4 }')
    asked=$(xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null | sed -nE 's/.*specified location: (-?[0-9]+), (-?[0-9]+).*/\1 \2/p' | head -1)
    [ -z "$asked" ] || [ "$X $Y" = "$asked" ] || { [ "$at" != "$asked" ] && [ "$drawn" != "$asked" ]; }
}
# click_first_item MENU X Y WIDTH clicks the first item of the program's popup menu MENU (at X, Y, WIDTH
# wide) once the pointer on it lights it: the menu takes the pointer then (a motion or click that came
# before it did is lost, so each look moves the pointer by a pixel). light_first_item only lights it;
# light_item MENU X Y WIDTH ROW lights the item ROW pixels below the menu's top (its middle).
# Needs $window_picture.
click_first_item() {
    light_first_item "$@"
    xdotool click 1
}
light_first_item() { light_item "$1" "$2" "$3" "$4" 12; }
light_item() {
    item_menu=$1 item_x=$(($2 + $4 / 2)) item_y=$(($3 + $5)) item_at="8,$5 $(($4 - 10)),$5"
    item_cold=$("$window_picture" "$item_menu" --colours $item_at)
    item_nudge=0
    item_lit() {
        item_nudge=$((1 - item_nudge))
        xdotool mousemove $((item_x + item_nudge)) "$item_y"
        [ "$("$window_picture" "$item_menu" --colours $item_at)" != "$item_cold" ]
    }
    wait_until "the pointer on the menu's item at $5 lights it" item_lit
}
