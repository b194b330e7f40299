#!/usr/bin/env python3
"""Drags components from the first browser onto the canvas and stamps them with the real
pointer (X test extension), reading the layout that driver.cpp printed. Not part of the product."""
import ctypes
import sys
import time

# Component, then the canvas points (top-left of each stamp) where it is clicked.
FACE = [
    ("brow1.bmp", [(8, 62), (122, 62)]),
    ("eye1.bmp", [(12, 110), (128, 110)]),
    ("nose1.bmp", [(90, 160)]),
    ("mouth1.bmp", [(65, 240)]),
]

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtest = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")


def move(x, y):
    xtest.XTestFakeMotionEvent(display, -1, x, y, 0)
    x11.XFlush(display)
    time.sleep(0.02)


def button(down):
    xtest.XTestFakeButtonEvent(display, 1, 1 if down else 0, 0)
    x11.XFlush(display)
    time.sleep(0.2)


def drag(start, end, steps=30):
    move(*start)
    button(True)
    for i in range(1, steps + 1):
        move(start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
    time.sleep(0.3)
    button(False)
    time.sleep(0.3)


def read_layout(path):
    items, canvas = {}, None
    for line in open(path):
        words = line.split()
        if words[0] == "item":
            items[words[1]] = (int(words[2]), int(words[3]))
        elif words[0] == "canvas":
            canvas = (int(words[1]), int(words[2]))
    return items, canvas


items, canvas = read_layout(sys.argv[1])
for name, points in FACE:
    drag(items[name], (canvas[0] + 120, canvas[1] + 160))
    for x, y in points:
        move(canvas[0] + x, canvas[1] + y)
        button(True)
        button(False)
x11.XCloseDisplay(display)
