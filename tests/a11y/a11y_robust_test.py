#!/usr/bin/python3
"""The bridge where things go wrong: widgets destroyed under a screen
reader's questions, paths of destroyed widgets, indexes out of range, a
list of a hundred thousand items, the accessibility bus and the registry
going away and coming back, two application contexts, a locale that is not
UTF-8."""

import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from a11ysession import Session, application, check, run  # noqa: E402


def fails(call, what):
    """The call raises (a D-Bus error through pyatspi) or gives nothing."""
    try:
        value = call()
    except Exception:
        return
    check(value is None or value == "" or (hasattr(value, "childCount") is False and not value),
          "%s answered %r" % (what, value))


def frame_children(app):
    return {c.accessibleId: c for c in app.getChildAtIndex(0)}


def test_destroyed(app_path):
    s = Session(app_path, ["--init"])
    try:
        app = application(s)
        kids = frame_children(app)
        size = kids["size"]
        item = size.getChildAtIndex(0).getChildAtIndex(1)
        check(item.name == "Medium", "item before")
        old_path = size.path
        s.send("destroy size")
        s.sync()
        fails(lambda: size.queryText().getText(0, -1), "Text of a destroyed combo box")
        fails(lambda: item.queryComponent().getExtents(0).width, "extents of a destroyed item")
        fails(lambda: size.getChildAtIndex(0), "child of a destroyed combo box")
        # A new combo box of the same name (perhaps at the same address): a
        # new path; the old one still names nothing.
        s.send("recreate size")
        s.sync()
        kids = frame_children(app)
        check("size" in kids and kids["size"].path != old_path, "the new combo box's path")
        check(kids["size"].queryText().getText(0, -1) == "Small", "the new combo box's text")
        fails(lambda: size.queryText().getText(0, -1), "the old path after the new box")

        # Indexes out of range.
        frame = app.getChildAtIndex(0)
        fails(lambda: frame.getChildAtIndex(99), "child 99 of the frame")
        fails(lambda: frame.getChildAtIndex(-1), "child -1 of the frame")
        lst = kids["fruit"].getChildAtIndex(0)
        fails(lambda: lst.getChildAtIndex(3), "item 3 of 3")
        fails(lambda: kids["fruit"].queryAction().getName(1), "action 1")
    finally:
        s.close()


def test_many_items(app_path):
    import pyatspi
    s = Session(app_path, ["--init", "--items", "100000"])
    try:
        kids = frame_children(application(s))
        big = kids["big"]
        lst = big.getChildAtIndex(0)
        check(lst.childCount == 100000, "item count %d" % lst.childCount)
        check(lst.getChildAtIndex(99999).name == "Item 100000", "the last item")
        check(lst.getChildAtIndex(99999).getIndexInParent() == 99999, "its index")
        sel = big.querySelection()
        check(sel.selectChild(50000), "selectChild in the middle")
        check(big.queryText().getText(0, -1) == "Item 50001", "text after the selection")
        check(sel.isChildSelected(50000) and sel.getSelectedChild(0).name == "Item 50001",
              "the selected item")
        # Items added before a known item keep its identity.
        item = lst.getChildAtIndex(5)
        s.send("add big 1 Item 0")
        s.sync()
        check(item.getIndexInParent() == 6 and item.name == "Item 6", "a known item moved")
        check(lst.getChildAtIndex(0).name == "Item 0", "the new first item")
        s.send("delete big 7")
        s.sync()
        fails(lambda: item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width,
              "a deleted item")
    finally:
        s.close()


DESKTOP = r"""
import pyatspi, sys, time
deadline = time.monotonic() + 20
while time.monotonic() < deadline:
    d = pyatspi.Registry.getDesktop(0)
    names = []
    for i in range(d.childCount):
        try:
            names.append(d.getChildAtIndex(i).name)
        except Exception:
            pass
    if sys.argv[1] in names:
        print("found", flush=True)
        sys.exit(0)
    time.sleep(0.2)
print("missing", names, flush=True)
sys.exit(1)
"""


def on_desktop(name="a11y-app"):
    """A new client (pyatspi keeps its first bus) finds the program."""
    out = subprocess.run([sys.executable, "-c", DESKTOP, name], capture_output=True,
                         timeout=60).stdout.decode()
    return out.strip() == "found"


def test_bus_restart(app_path):
    s = Session(app_path, ["--init"])
    try:
        check(on_desktop(), "not on the first desktop")
        old = s.bus_address()
        s.stop_launcher()
        s.sync()  # the program lives on without its bus
        s.start_launcher(wait_for_new=old)
        check(on_desktop(), "not back on the new accessibility bus")
        # The registry alone restarts: the program embeds again.  (Its
        # process is asked of this session's bus: other sessions have theirs.)
        reply = subprocess.run(
            ["dbus-send", "--bus=" + s.bus_address(), "--print-reply=literal",
             "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.GetConnectionUnixProcessID",
             "string:org.a11y.atspi.Registry"], capture_output=True, timeout=20)
        check(reply.returncode == 0, "no registry: %s" % reply.stderr.decode())
        pid = int(reply.stdout.split()[-1])
        os.kill(pid, signal.SIGTERM)
        s.sync()
        check(on_desktop(), "not back after the registry restarted")
    finally:
        s.close()


def test_contexts(app_path):
    s = Session(app_path, ["--init", "--second-context"])
    try:
        app = application(s)
        s.wait_for(lambda: app.childCount == 2, "two frames: %d" % app.childCount)
        frames = [app.getChildAtIndex(i) for i in range(2)]
        check([f.name for f in frames] == ["Vok accessibility test", "Second window"],
              "frames %r" % [f.name for f in frames])
        other = frames[1].getChildAtIndex(0)
        check(other.name == "Other" and other.getChildAtIndex(0).childCount == 3,
              "the second context's combo box")
        check(other.querySelection().selectChild(1), "selection in the second context")
        s.expect("value other Banana 0")
    finally:
        s.close()


def test_c_locale(app_path):
    """Texts in the C locale reach the bus as valid UTF-8 all the same."""
    s = Session(app_path, ["--init"], env={"LC_ALL": "C"})
    try:
        kids = frame_children(application(s))
        names = [i.name for i in kids["city"].getChildAtIndex(0)]
        check(len(names) == 3 and names[1] == "Z\u00c3\u00bcrich", "C locale items %r" % names)
    finally:
        s.close()


if __name__ == "__main__":
    run({"destroyed": test_destroyed, "many_items": test_many_items,
         "bus_restart": test_bus_restart, "contexts": test_contexts, "c_locale": test_c_locale})
