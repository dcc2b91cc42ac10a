#!/usr/bin/env python3
"""Clicks the left mouse button at a point of a top-level X11 window, as a user would: the
pointer moves there and the button goes down and up through the XTEST extension.
Usage: click-window.py <window id> <x> <y> (in the window's own pixels)."""
import ctypes
import ctypes.util
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(ctypes.c_ulong)]
x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no display")
window, x, y = int(sys.argv[1], 0), int(sys.argv[2]), int(sys.argv[3])
root = x11.XDefaultRootWindow(display)
ax, ay, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
x11.XTranslateCoordinates(display, window, root, x, y, ctypes.byref(ax), ctypes.byref(ay), ctypes.byref(child))
xtst.XTestFakeMotionEvent(display, x11.XDefaultScreen(display), ax.value, ay.value, 0)
x11.XSync(display, 0)
time.sleep(0.2)
xtst.XTestFakeButtonEvent(display, 1, 1, 0)
x11.XSync(display, 0)
time.sleep(0.05)
xtst.XTestFakeButtonEvent(display, 1, 0, 0)
x11.XSync(display, 0)
x11.XCloseDisplay(display)
