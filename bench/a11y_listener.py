#!/usr/bin/python3
"""A screen reader's listener for the bridge's benchmark (a11y_bench.cpp):
registered with the accessibility bus's registry, through Debian's pyatspi
as Orca is, for every object, focus and window event.  It counts what it
hears, asks nothing back, and writes the count into COUNT_FILE ten times a
second.  Prints "listening" once registered.

    a11y_listener.py COUNT_FILE"""

import os
import sys

import pyatspi
from gi.repository import GLib

path = sys.argv[1]
heard = 0


def hear(event):
    global heard
    heard += 1


def write():
    with open(path + ".new", "w") as f:
        f.write("%d\n" % heard)
    os.replace(path + ".new", path)
    return True


pyatspi.Registry.registerEventListener(hear, "object:", "focus:", "window:")
write()
GLib.timeout_add(100, write)
print("listening", flush=True)
pyatspi.Registry.start()
