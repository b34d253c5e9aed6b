#!/usr/bin/python3
"""Keys shown to the screen reader before the program acts on them: a
keystroke listener hears each key the program gets, a key it consumes never
reaches the widget, and a listener that stops answering does not stop the
program."""

import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from a11ysession import Session, application, check, run  # noqa: E402


def listen(consume):
    import pyatspi
    heard = []

    def on_key(event):
        heard.append((event.type, event.event_string, event.id, event.hw_code))
        return event.event_string in consume

    pyatspi.Registry.registerKeystrokeListener(
        on_key, mask=pyatspi.allModifiers(),
        kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
        synchronous=True, preemptive=True)
    return heard, on_key


def test_keys(app_path):
    import pyatspi
    s = Session(app_path, ["--init"])
    try:
        frame = application(s).getChildAtIndex(0)
        size = frame.getChildAtIndex(0)
        heard, on_key = listen({"Down"})
        s.barrier()
        s.focus()
        s.wait_for(lambda: size.getState().contains(pyatspi.STATE_FOCUSED), "size not focused")

        # Consumed: the listener hears Down, the combo box does not.
        s.key("Down")
        s.wait_for(lambda: len([h for h in heard if h[1] == "Down"]) >= 2,
                   "the listener did not hear Down: %r" % heard)
        presses = [h for h in heard if h[1] == "Down"]
        check(presses[0][0] == pyatspi.KEY_PRESSED_EVENT and
              presses[1][0] == pyatspi.KEY_RELEASED_EVENT, "press then release: %r" % presses)
        check(presses[0][2] == 0xFF54 and presses[0][3] == s.x.keysym_to_keycode(0xFF54),
              "keysym and keycode: %r" % (presses[0],))
        s.sync(pump=True)
        check(size.queryText().getText(0, -1) == "Small", "a consumed Down moved the selection")
        check(not s.printed("value size .*"), "a consumed key reached the program")

        # Not consumed: typed into the editable box, heard as text.
        s.key("Tab")
        s.key("k")
        s.expect("value fruit k 0", pump=True)
        check(any(h[1] == "k" and h[0] == pyatspi.KEY_PRESSED_EVENT for h in heard),
              "the listener did not hear k: %r" % heard)

        # Without the listener, Down reaches the widget again.
        pyatspi.Registry.deregisterKeystrokeListener(
            on_key, mask=pyatspi.allModifiers(),
            kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT))
        s.barrier()
        s.key("Tab", ["Shift_L"])
        s.wait_for(lambda: size.getState().contains(pyatspi.STATE_FOCUSED), "size not focused")
        count = len(heard)
        s.key("Down")
        s.expect("value size Medium 0", pump=True)
        check(len(heard) == count, "a deregistered listener still heard keys")
    finally:
        s.close()


HELPER = r"""
import pyatspi, sys
def on_key(event):
    return False
pyatspi.Registry.registerKeystrokeListener(
    on_key, mask=pyatspi.allModifiers(),
    kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT), synchronous=True,
    preemptive=True)
print("listening", flush=True)
pyatspi.Registry.start()
"""


def test_dead_listener(app_path):
    """A screen reader that stopped: every key still reaches the program."""
    s = Session(app_path, ["--init"])
    try:
        application(s)
        helper = subprocess.Popen([sys.executable, "-c", HELPER], stdout=subprocess.PIPE)
        s.children.append(helper)
        check(helper.stdout.readline().strip() == b"listening", "helper did not start")
        s.barrier()
        helper.send_signal(signal.SIGSTOP)
        s.focus()
        for expected in ("Medium", "Large", "Extra large"):
            s.key("Down")
            s.expect("value size %s 0" % expected, pump=True)
        helper.send_signal(signal.SIGCONT)
    finally:
        s.close()


if __name__ == "__main__":
    run({"keys": test_keys, "dead_listener": test_dead_listener})
