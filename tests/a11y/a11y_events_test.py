#!/usr/bin/python3
"""The events a screen reader hears as real keys and the program's own
calls change the widgets, and their order; none goes out while nobody
listens for it."""

import os
import re
import select
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from a11ysession import WAIT, Session, application, check, run  # noqa: E402

EVENTS = ["object:state-changed", "focus:", "window:activate", "window:deactivate",
          "object:text-changed", "object:text-caret-moved", "object:selection-changed",
          "object:active-descendant-changed", "object:children-changed",
          "object:property-change:accessible-name",
          "object:property-change:accessible-description"]


def describe(o):
    try:
        return o.accessibleId or o.getRoleName()
    except Exception:  # a defunct object: only its path is left
        return getattr(o, "path", "?")


class Recorder:
    def __init__(self, session, events=EVENTS):
        import pyatspi
        self.session = session
        self.log = []
        self.events = events
        pyatspi.Registry.registerEventListener(self.heard, *events)
        # The program knows of the listener before anything happens.
        session.barrier()

    def heard(self, event):
        any_data = event.any_data
        if hasattr(any_data, "getRoleName"):
            any_data = "<%s %s>" % (any_data.getRoleName(), any_data.name)
        self.log.append((event.type, describe(event.source), event.detail1, event.detail2,
                         any_data))

    def take(self):
        log, self.log = self.log, []
        return log

    def wait(self, predicate, message):
        """Pumps until predicate(log) holds; the log so far is taken."""
        try:
            self.session.wait_for(lambda: predicate(self.log), message)
        except Exception as e:
            raise type(e)("%s; heard %r" % (e, self.log))
        return self.take()


def index(log, wanted):
    """The position of the first event matching wanted (a tuple prefix)."""
    for i, event in enumerate(log):
        if event[:len(wanted)] == wanted:
            return i
    return -1


def has(*wanted):
    return lambda log: all(index(log, w) >= 0 for w in wanted)


def ordered(log, *wanted):
    places = [index(log, w) for w in wanted]
    check(all(p >= 0 for p in places), "missing %r in %r" % (
        [w for w, p in zip(wanted, places) if p < 0], log))
    check(places == sorted(places), "out of order %r in %r" % (list(wanted), log))


def test_events(app_path):
    s = Session(app_path, ["--init"])
    try:
        app = application(s)
        frame = app.getChildAtIndex(0)
        r = Recorder(s)

        # The focus comes to the window: the frame is active before its
        # first combo box reports the focus.
        s.focus()
        log = r.wait(has(("object:state-changed:focused", "size", 1)), "no focus on size")
        ordered(log, ("window:activate", "a11y-app"), ("object:state-changed:active", "a11y-app", 1),
                ("object:state-changed:focused", "size", 1))
        check(index(log, ("focus:", "size")) >= 0, "no legacy focus: %r" % log)

        # Down selects the next item: selection, active descendant, text.
        s.key("Down")
        log = r.wait(has(("object:text-changed:insert", "size", 0, 6, "Medium")),
                     "no text insertion after Down")
        ordered(log, ("object:selection-changed", "size"),
                ("object:text-changed:delete", "size", 0, 5, "Small"),
                ("object:text-changed:insert", "size", 0, 6, "Medium"))
        # With the list down, no step into the hidden list.
        check(index(log, ("object:active-descendant-changed",)) < 0,
              "active descendant of a hidden list: %r" % log)
        check(index(log, ("object:state-changed:selected", "size.1", 1)) >= 0,
              "item's selected state: %r" % log)

        # Alt+Down pops the list up, Escape takes it down.
        s.key("Down", ["Alt_L"])
        r.wait(has(("object:state-changed:expanded", "size", 1)), "not expanded")
        s.expect("dropdown size show 0", pump=True)
        # Down in the list that shows: the keyboard moves through the items.
        s.key("Down")
        log = r.wait(has(("object:active-descendant-changed", "size.list")),
                     "no active descendant in the list")
        ordered(log, ("object:selection-changed", "size"),
                ("object:active-descendant-changed", "size.list", 0, 0, "<list item Large>"))
        s.key("Escape")
        r.wait(has(("object:state-changed:expanded", "size", 0)), "not collapsed")

        # Typing in the editable box: text and caret.
        s.key("Tab")
        r.wait(has(("object:state-changed:focused", "fruit", 1)), "Tab did not reach fruit")
        s.key("k")
        log = r.wait(has(("object:text-changed:insert", "fruit", 0, 1, "k"),
                         ("object:text-caret-moved", "fruit", 1)), "typing in fruit")

        # Changes of texts of several bytes a character: offsets and
        # lengths in characters, the texts whole.
        s.send("text fruit Gr\u00fcn\u20ac")
        r.wait(has(("object:text-changed:insert", "fruit", 0, 5, "Gr\u00fcn\u20ac")),
               "the new text")
        s.send("text fruit Gr\u00f6n\u20ac")
        log = r.wait(has(("object:text-changed:insert", "fruit", 2, 1, "\u00f6")),
                     "a character of two bytes replaced")
        ordered(log, ("object:text-changed:delete", "fruit", 2, 1, "\u00fc"),
                ("object:text-changed:insert", "fruit", 2, 1, "\u00f6"))
        s.send("text fruit Gr\u00f6n\u20ac\u20ac")
        r.wait(has(("object:text-changed:insert", "fruit", 5, 1, "\u20ac")),
               "a character of three bytes after one the same")

        # The program's own changes.
        s.send("add size 0 Huge")
        log = r.wait(has(("object:children-changed:add", "size.list", 4)), "no children-changed add")
        check(log[index(log, ("object:children-changed:add", "size.list", 4))][4] == "<list item Huge>",
              "added child %r" % log)
        s.send("delete size 1")
        r.wait(has(("object:children-changed:remove", "size.list", 0)), "no children-changed remove")
        check(s.printed("no .*") == [], "commands refused")
        # The label tied to fruit changes: fruit's name with it, and the
        # label's own (known to the client).
        check([c.name for c in frame if c.accessibleId == "fruitCaption"] == ["Fruit"],
              "the label's name before")
        s.send("label fruitCaption Fruit or nut")
        log = r.wait(has(("object:property-change:accessible-name", "fruit"),
                         ("object:property-change:accessible-name", "fruitCaption")),
                     "no name change through the tied label")
        check(log[index(log, ("object:property-change:accessible-name", "fruit"))][4] ==
              "Fruit or nut", "fruit's name through its label %r" % log)
        check([c.name for c in frame if c.accessibleId == "fruit"] == ["Fruit or nut"],
              "fruit's name read after the label changed")
        s.send("name fruit Fruits")
        log = r.wait(has(("object:property-change:accessible-name", "fruit")), "no name change")
        check(log[index(log, ("object:property-change:accessible-name", "fruit"))][4] == "Fruits",
              "new name %r" % log)
        s.send("label size Dimension:")
        log = r.wait(has(("object:property-change:accessible-name", "size")), "no label change")
        s.send("sensitive size 0")
        r.wait(has(("object:state-changed:sensitive", "size", 0)), "no sensitivity change")
        # Known to the client, then destroyed: its path goes defunct.
        colour = [c for c in frame if c.accessibleId == "colour"][0]
        check(colour.name == "Colour", "colour's name")
        path = colour.path
        s.send("destroy colour")
        r.wait(has(("object:state-changed:defunct", path, 1)), "no defunct")
    finally:
        s.close()


class Monitor:
    """dbus-monitor on the accessibility bus: what the program sends."""

    def __init__(self, session):
        self.session = session
        self.proc = subprocess.Popen(["dbus-monitor", "--address", session.bus_address()],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        session.children.append(self.proc)
        self.text = b""
        # It sees every message once it has lost its own name.
        self.wait_for(lambda text: b"member=NameLost" in text, "dbus-monitor did not start")

    def wait_for(self, predicate, message):
        deadline = time.monotonic() + WAIT
        while not predicate(self.text):
            check(time.monotonic() < deadline, message)
            if select.select([self.proc.stdout], [], [], 0.05)[0]:
                chunk = os.read(self.proc.stdout.fileno(), 65536)
                check(chunk, "dbus-monitor ended")
                self.text += chunk
            self.session.pump(0)

    def members(self):
        return re.findall(r"interface=org\.a11y\.atspi\.Event\.(\w+); member=(\w+)",
                          self.text.decode("utf-8", "replace"))


def test_silent(app_path):
    """No event leaves while nobody listens; once one listener wants
    text changes, only those leave."""
    s = Session(app_path, ["--init"])
    try:
        application(s)
        watch = Monitor(s)
        s.focus()
        s.key("Down")
        s.expect("value size Medium 0", pump=True)
        r = Recorder(s, ["object:text-changed"])
        s.key("Down")
        r.wait(has(("object:text-changed:insert", "size", 0, 5, "Large")), "text change")
        # The signals of one sender arrive in the order sent: once the
        # monitor has the text change, it has everything sent before it.
        watch.wait_for(lambda text: b"member=TextChanged" in text,
                       "the monitor missed the text change")
        members = watch.members()
        check(members and set(members) == {("Object", "TextChanged")},
              "signals sent: %r" % sorted(set(members)))
    finally:
        s.close()


if __name__ == "__main__":
    run({"events": test_events, "silent": test_silent})
