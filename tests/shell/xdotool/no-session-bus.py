#!/usr/bin/python3
# A window run on a display with no session bus to be found (no DBUS_SESSION_BUS_ADDRESS, an empty
# runtime folder) leaves nothing running once it has ended: the D-Bus library would start a bus of its own
# for the display (dbus-launch and a daemon), which outlives the program. This script is the subreaper of
# all the program starts, so whatever it leaves is this script's child afterwards. Usage: no-session-bus.py
# EXE, under xvfb-run.
import ctypes
import os
import signal
import subprocess
import sys
import tempfile

exe = sys.argv[1]
libc = ctypes.CDLL(None, use_errno=True)
PR_SET_CHILD_SUBREAPER = 36
if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
    print("skipped: this system has no subreapers, so what a run leaves cannot be told")
    sys.exit(77)


def left_behind():
    """This script's children that still run (a zombie is reaped)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) != os.getpid():
            continue
        if fields[0] == "Z":
            os.waitpid(int(entry), 0)
            continue
        found.append((int(entry), command))
    return found


with tempfile.TemporaryDirectory() as work:
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=runtime,
               QT_QPA_PLATFORM="xcb")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    program = subprocess.Popen([exe], env=env, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE)
    # The window on the screen, then Ctrl+Shift+M (minimise to the tray), which asks whether a tray is there
    # (a StatusNotifier host on the bus, or an XEmbed tray): with none, the window is minimised.
    search = ["timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--pid", str(program.pid)]
    found = subprocess.run(search, stdout=subprocess.PIPE, text=True)
    window = found.stdout.split()[0] if found.returncode == 0 and found.stdout.split() else ""
    shown = bool(window) and subprocess.run(["timeout", "10", "xdotool", "windowfocus", "--sync", window]).returncode == 0
    if shown:
        subprocess.run(["xdotool", "key", "ctrl+shift+m"])
        minimised = subprocess.run(["timeout", "60", "sh", "-c", f"while xdotool search --onlyvisible --pid {program.pid}"
                                    " >/dev/null; do sleep 0.05; done"]).returncode == 0
    program.send_signal(signal.SIGTERM)  # closes the program as Exit does
    try:
        _, err = program.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        program.kill()
        _, err = program.communicate()
        print("FAIL: the program did not end on TERM")
        sys.exit(1)
    left = left_behind()
    for pid, _ in left:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    if not shown:
        print("FAIL: the main window never showed:", err.decode(errors="replace"))
        sys.exit(1)
    if not minimised:
        print("FAIL: Ctrl+Shift+M did not minimise the window")
        sys.exit(1)
    if left:
        print("FAIL: the run left running:", "; ".join(f"{pid} {command}" for pid, command in left))
        sys.exit(1)
    print("a window run with no session bus: nothing left running")
