#!/usr/bin/python3
# Whether another client holds the pointer (an active grab, as a menu takes it while it is open): this
# client asks for it and is refused. Exits 0 when taken, 1 when not (the probe's own grab given back at
# once), 2 when the display cannot be opened. Usage: pointer-taken.py
import ctypes
import ctypes.util
import sys

x = ctypes.CDLL(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_int, ctypes.c_int,
                           ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
x.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

GrabModeAsync, GrabSuccess, AlreadyGrabbed, CurrentTime = 1, 0, 1, 0

display = x.XOpenDisplay(None)
if not display:
    sys.exit(2)
status = x.XGrabPointer(display, x.XDefaultRootWindow(display), 0, 0, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime)
if status == GrabSuccess:
    x.XUngrabPointer(display, CurrentTime)
x.XCloseDisplay(display)
sys.exit(0 if status == AlreadyGrabbed else 1)
