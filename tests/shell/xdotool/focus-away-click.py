#!/usr/bin/python3
# A desktop takes the keyboard from every window (the focus to none, as weston does as a dialog closes)
# and the user clicks where the pointer is at that very moment: both reach the X server together, so the
# program reads the press before it could hear any return of the focus. Exits 0 when sent, 2 when the
# display or the test extension cannot be had. Usage: focus-away-click.py
import ctypes
import ctypes.util
import sys

x = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst_name = ctypes.util.find_library("Xtst")
if not xtst_name:
    sys.exit(2)
xtst = ctypes.CDLL(xtst_name)
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

NoFocus, RevertToNone, CurrentTime = 0, 0, 0

display = x.XOpenDisplay(None)
if not display:
    sys.exit(2)
x.XSetInputFocus(display, NoFocus, RevertToNone, CurrentTime)
xtst.XTestFakeButtonEvent(display, 1, 1, CurrentTime)
xtst.XTestFakeButtonEvent(display, 1, 0, CurrentTime)
x.XSync(display, 0)
x.XCloseDisplay(display)
