#!/usr/bin/env python3
"""Types text as a keyboard does: each key goes down and up through the XTEST extension of the
X server, to whatever window holds the input focus (Shift for capitals). Letters, digits, space,
"." and ",", and the names of keys as arguments of their own: "Return", "Escape", "Tab".
Usage: type-keys.py <text or key name>..."""
import ctypes
import ctypes.util
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no display")


def code_of(keysym_name):
    code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(keysym_name.encode()))
    if code == 0:
        sys.exit("no key for " + keysym_name)
    return code


shift = code_of("Shift_L")
punctuation = {" ": "space", ".": "period", ",": "comma"}


def press(keysym_name, shifted=False):
    code = code_of(keysym_name)
    if shifted:
        xtst.XTestFakeKeyEvent(display, shift, 1, 0)
    xtst.XTestFakeKeyEvent(display, code, 1, 0)
    xtst.XTestFakeKeyEvent(display, code, 0, 0)
    if shifted:
        xtst.XTestFakeKeyEvent(display, shift, 0, 0)
    x11.XSync(display, 0)
    time.sleep(0.02)  # a fast typist, not a paste


for argument in sys.argv[1:]:
    if argument in ("Return", "Escape", "Tab", "BackSpace"):
        press(argument)
        continue
    for ch in argument:
        if ch in punctuation:
            press(punctuation[ch])
        elif ch.isascii() and ch.isalnum():
            press(ch.lower(), ch.isupper())
        else:
            sys.exit("cannot type " + repr(ch))

x11.XCloseDisplay(display)
