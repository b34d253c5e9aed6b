#!/usr/bin/python3
"""The bridge where things go wrong: widgets destroyed under a screen
reader's questions, paths of destroyed widgets, bad arguments of every
kind from a D-Bus client, a list of a hundred thousand items, the
accessibility bus and the registry going away and coming back, two
displays and two application contexts, one of them closed or destroyed
under the bridge, a locale that is not UTF-8."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from a11ysession import WAIT, Session, application, check, run  # noqa: E402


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


def object_number(accessible):
    """The number in an object's path: one a made object, never used again."""
    return int(accessible.path.rsplit("/", 1)[1])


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

        # Destroyed by the program in the callback of a selection a client
        # made: the client has its answer, then the object names nothing.
        s.send("destroyonchange fruit")
        s.sync()
        fruit = kids["fruit"]
        check(fruit.querySelection().selectChild(1), "selectChild on a box that goes")
        s.expect("destroyed fruit 0")
        fails(lambda: fruit.queryText().getText(0, -1), "Text of the box gone in its callback")
        fails(lambda: fruit.getChildAtIndex(0), "the list of the box gone in its callback")
        s.sync()
        check(frame.childCount == len(frame_children(app)) and "fruit" not in frame_children(app),
              "the frame without the box")
    finally:
        s.close()


BAD = "org.freedesktop.DBus.Error.InvalidArgs"
INT_MIN, INT_MAX = -2 ** 31, 2 ** 31 - 1


def test_bad_calls(app_path):
    """Every bad argument from a D-Bus client is answered with an error,
    every good one with an answer, and the program goes on: a table of
    calls made on the bus directly, as any client may make them."""
    s = Session(app_path, ["--init"])
    try:
        app = application(s)
        kids = frame_children(app)
        name = s.app_bus_name()
        root = "/org/a11y/atspi/accessible/root"
        frame = app.getChildAtIndex(0).path
        size, fruit, colour, city = (kids[k].path for k in ("size", "fruit", "colour", "city"))
        lst = kids["size"].getChildAtIndex(0).path
        item = kids["size"].getChildAtIndex(0).getChildAtIndex(1).path
        s.send("text fruit Banana")
        s.sync()
        A, C, T, S, X, P = ("org.a11y.atspi.Accessible", "org.a11y.atspi.Component",
                            "org.a11y.atspi.Text", "org.a11y.atspi.Selection",
                            "org.a11y.atspi.Action", "org.a11y.atspi.Application")
        prefix = "/org/a11y/atspi/accessible/"
        # (path, interface, method, signature, args, expected error or None)
        calls = [
            # Paths that name nothing.
            (prefix + "999999", A, "GetRole", None, None, "UnknownObject"),
            (prefix + "0", A, "GetRole", None, None, "UnknownObject"),
            (prefix + "007", A, "GetRole", None, None, "UnknownObject"),
            (prefix + "12x", A, "GetRole", None, None, "UnknownObject"),
            (prefix + "18446744073709551616", A, "GetRole", None, None, "UnknownObject"),
            # Arguments of another type; interfaces an object lacks.
            (size, A, "GetChildAtIndex", "(s)", ("0",), BAD),
            (size, A, "GetChildAtIndex", "(ii)", (0, 0), BAD),
            (frame, T, "GetText", "(ii)", (0, -1), "UnknownMethod"),
            (item, S, "SelectChild", "(i)", (0,), "UnknownMethod"),
            (size, A, "NoSuchMethod", None, None, "UnknownMethod"),
            # Child indexes.
            (root, A, "GetChildAtIndex", "(i)", (1,), BAD),
            (root, A, "GetChildAtIndex", "(i)", (0,), None),
            (frame, A, "GetChildAtIndex", "(i)", (-1,), BAD),
            (frame, A, "GetChildAtIndex", "(i)", (INT_MAX,), BAD),
            (size, A, "GetChildAtIndex", "(i)", (1,), BAD),
            (lst, A, "GetChildAtIndex", "(i)", (4,), BAD),
            (lst, A, "GetChildAtIndex", "(i)", (INT_MIN,), BAD),
            (lst, A, "GetChildAtIndex", "(i)", (3,), None),
            (item, A, "GetChildAtIndex", "(i)", (0,), BAD),
            # Coordinate types other than screen, window and parent.
            (size, C, "GetExtents", "(u)", (3,), BAD),
            (size, C, "GetExtents", "(u)", (2,), None),
            (size, C, "GetPosition", "(u)", (7,), BAD),
            (size, C, "Contains", "(iiu)", (0, 0, 3), BAD),
            (size, C, "GetAccessibleAtPoint", "(iiu)", (0, 0, 3), BAD),
            (item, C, "GetExtents", "(u)", (4294967295,), BAD),
            (size, C, "ScrollToPoint", "(uii)", (3, 0, 0), BAD),
            (size, C, "SetExtents", "(iiiiu)", (0, 0, 9, 9, 5), BAD),
            (size, C, "SetPosition", "(iiu)", (0, 0, 5), BAD),
            (size, C, "ScrollTo", "(u)", (99,), BAD),
            # Text offsets ("Banana": six characters), boundaries, kinds.
            (fruit, T, "GetText", "(ii)", (0, 6), None),
            (fruit, T, "GetText", "(ii)", (0, -1), None),
            (fruit, T, "GetText", "(ii)", (-1, 2), BAD),
            (fruit, T, "GetText", "(ii)", (0, 7), BAD),
            (fruit, T, "GetText", "(ii)", (4, 2), BAD),
            (fruit, T, "GetText", "(ii)", (INT_MIN, INT_MAX), BAD),
            (fruit, T, "GetCharacterAtOffset", "(i)", (6,), BAD),
            (fruit, T, "GetCharacterAtOffset", "(i)", (-1,), BAD),
            (fruit, T, "GetTextAtOffset", "(iu)", (7, 0), BAD),
            (fruit, T, "GetTextAtOffset", "(iu)", (0, 7), BAD),
            (fruit, T, "GetTextBeforeOffset", "(iu)", (-1, 1), BAD),
            (fruit, T, "GetTextAfterOffset", "(iu)", (INT_MAX, 1), BAD),
            (fruit, T, "GetStringAtOffset", "(iu)", (0, 5), BAD),
            (fruit, T, "GetStringAtOffset", "(iu)", (9, 0), BAD),
            (fruit, T, "GetCharacterExtents", "(iu)", (6, 0), BAD),
            (fruit, T, "GetCharacterExtents", "(iu)", (0, 3), BAD),
            (fruit, T, "GetCharacterExtents", "(iu)", (0, 0), None),
            (fruit, T, "GetRangeExtents", "(iiu)", (3, 1, 0), BAD),
            (fruit, T, "GetRangeExtents", "(iiu)", (0, 3, 9), BAD),
            (fruit, T, "GetOffsetAtPoint", "(iiu)", (0, 0, 3), BAD),
            (fruit, T, "GetAttributes", "(i)", (7,), BAD),
            (fruit, T, "GetAttributeValue", "(is)", (-1, "weight"), BAD),
            (fruit, T, "GetAttributeRun", "(ib)", (99, False), BAD),
            (fruit, T, "SetCaretOffset", "(i)", (7,), BAD),
            (fruit, T, "SetCaretOffset", "(i)", (-1,), BAD),
            (fruit, T, "GetSelection", "(i)", (0,), BAD),
            (fruit, T, "SetSelection", "(iii)", (1, 0, 2), BAD),
            (fruit, T, "SetSelection", "(iii)", (0, 4, 2), BAD),
            (fruit, T, "AddSelection", "(ii)", (-1, 2), BAD),
            (fruit, T, "RemoveSelection", "(i)", (0,), BAD),
            (fruit, T, "ScrollSubstringTo", "(iiu)", (0, 9, 0), BAD),
            (fruit, T, "ScrollSubstringTo", "(iiu)", (2, 1, 0), BAD),
            (fruit, T, "ScrollSubstringToPoint", "(iiuii)", (0, 2, 3, 0, 0), BAD),
            (fruit, T, "ScrollSubstringToPoint", "(iiuii)", (0, 9, 0, 0, 0), BAD),
            (fruit, T, "GetBoundedRanges", "(iiiiuuu)", (0, 0, 9, 9, 3, 0, 0), BAD),
            # Selection of the items (size: four).
            (size, S, "SelectChild", "(i)", (4,), BAD),
            (size, S, "SelectChild", "(i)", (-1,), BAD),
            (lst, S, "IsChildSelected", "(i)", (INT_MAX,), BAD),
            (size, S, "GetSelectedChild", "(i)", (1,), BAD),
            (size, S, "GetSelectedChild", "(i)", (-1,), BAD),
            (size, S, "GetSelectedChild", "(i)", (0,), None),
            (size, S, "DeselectChild", "(i)", (4,), BAD),
            (size, S, "DeselectSelectedChild", "(i)", (1,), BAD),
            # Actions: one on a drop-down box, none on a static list.
            (size, X, "GetName", "(i)", (1,), BAD),
            (size, X, "GetName", "(i)", (-1,), BAD),
            (size, X, "GetName", "(i)", (0,), None),
            (size, X, "GetDescription", "(i)", (1,), BAD),
            (size, X, "GetKeyBinding", "(i)", (INT_MIN,), BAD),
            (size, X, "DoAction", "(i)", (1,), BAD),
            (colour, X, "DoAction", "(i)", (0,), BAD),
            # The application.
            (root, P, "GetLocale", "(u)", (6,), BAD),
            (root, P, "GetLocale", "(u)", (0,), None),
            # Properties: read-only ones, unknown ones, values of another type.
            (size, "org.freedesktop.DBus.Properties", "Set", "(ssv)",
             (A, "Name", GLibVariant("s", "x")), "PropertyReadOnly"),
            (size, "org.freedesktop.DBus.Properties", "Get", "(ss)", (A, "Nonesuch"),
             "UnknownProperty"),
            (root, "org.freedesktop.DBus.Properties", "Set", "(ssv)",
             (P, "Id", GLibVariant("s", "one")), BAD),
            (root, "org.freedesktop.DBus.Properties", "Set", "(ssv)",
             (P, "Id", GLibVariant("i", 7)), None),
        ]
        wrong = []
        for path, interface, method, signature, args, expected in calls:
            what = "%s %s.%s%r" % (path.rsplit("/", 1)[1], interface.rsplit(".", 1)[1], method,
                                   args if args is not None else ())
            try:
                s.call(name, path, interface, method, signature, args, timeout=20)
                got = None
            except Exception as e:  # GLib.Error: the remote error's name in the message
                text = str(e)
                got = text
                if "Timeout" in text or "timed out" in text.lower():
                    wrong.append("%s: no answer (%s)" % (what, text))
                    continue
            if expected is None and got is not None:
                wrong.append("%s: error %s" % (what, got))
            elif expected is not None and (got is None or expected not in got):
                wrong.append("%s: %s, not %s" % (what, "an answer" if got is None else got,
                                                   expected))
        check(not wrong, "%d wrong answers:\n  %s" % (len(wrong), "\n  ".join(wrong)))
        # The program lives on, its widgets unchanged by what was refused.
        s.sync()
        check(kids["size"].queryText().getText(0, -1) == "Small", "size changed")
        check(s.printed("selection .*|dropdown .*") == [], "a refused call reached a callback")
    finally:
        s.close()


def GLibVariant(kind, value):
    from gi.repository import GLib
    return GLib.Variant(kind, value)


def test_insensitive(app_path):
    """An insensitive box is read, not driven: its action and selection
    refuse, as its own input does."""
    s = Session(app_path, ["--init"])
    try:
        kids = frame_children(application(s))
        city = kids["city"]
        check(not city.queryAction().doAction(0), "press on an insensitive box")
        check(not city.querySelection().selectChild(1), "selectChild on an insensitive box")
        s.sync()
        check(city.queryText().getText(0, -1) == "", "the insensitive box's text changed")
        check(s.printed("selection .*|dropdown .*|value .*") == [], "an insensitive box's callback")
        # Sensitive again: driven again.
        s.send("sensitive city 1")
        s.sync()
        check(city.querySelection().selectChild(1), "selectChild once sensitive")
        s.expect("value city Z\u00fcrich 0")
        check(city.queryAction().doAction(0), "press once sensitive")
        s.expect("dropdown city show 0")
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
        last = lst.getChildAtIndex(99999)
        check(last.name == "Item 100000", "the last item")
        check(last.getIndexInParent() == 99999, "its index")
        # Only the items asked for are made: the next object made is the
        # one after the last item's.
        check(object_number(lst.getChildAtIndex(123)) == object_number(last) + 1,
              "objects made between two items asked for: %d" % (
                  object_number(lst.getChildAtIndex(123)) - object_number(last) - 1))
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


def two_windows(s):
    app = application(s)
    s.wait_for(lambda: app.childCount == 2, "two frames: %d" % app.childCount)
    frames = sorted((app.getChildAtIndex(i) for i in range(2)), key=lambda f: f.name != "Vok accessibility test")
    check([f.name for f in frames] == ["Vok accessibility test", "Second window"],
          "frames %r" % [f.name for f in frames])
    return app, frames


def test_second_goes(app_path, option):
    """The second window's display closes, or its application context is
    destroyed, with its widgets never destroyed: its objects go (their
    paths name nothing), nothing of the bridge's stays on the dead context,
    and the first window lives on, its events and timers included."""
    s = Session(app_path, ["--init", option])
    try:
        app, frames = two_windows(s)
        other = frames[1].getChildAtIndex(0)
        check(other.name == "Other" and other.getChildAtIndex(0).childCount == 3,
              "the second window's combo box")
        item = other.getChildAtIndex(0).getChildAtIndex(1)
        s.send("endsecond")
        s.sync()
        s.wait_for(lambda: app.childCount == 1, "the second frame stayed: %d" % app.childCount)
        check(app.getChildAtIndex(0).name == "Vok accessibility test", "the first frame")
        for what, call in (("the frame", lambda: frames[1].getChildAtIndex(0)),
                           ("its combo box", lambda: other.queryText().getText(0, -1)),
                           ("an item", lambda: item.queryComponent().getExtents(0).width)):
            fails(call, "%s of the closed display" % what)
        # The first window: its calls, events and the bridge's timers (an
        # action done from the loop, destroyed objects freed from it).
        kids = frame_children(app)
        check(kids["size"].querySelection().selectChild(2), "selectChild after")
        s.expect("value size Large 0")
        check(kids["size"].queryAction().doAction(0), "press after")
        s.expect("dropdown size show 0")
        s.send("destroy colour")
        s.sync()
        check("colour" not in frame_children(app), "colour after its destruction")
        # The accessibility bus goes and comes back: the bridge looks for it
        # again from a timer.
        old = s.bus_address()
        s.stop_launcher()
        s.sync()
        s.start_launcher(wait_for_new=old)
        check(on_desktop(), "not back on the new accessibility bus")
        s.sync()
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


def test_latin9_locale(app_path):
    """A locale whose texts are not UTF-8 (ISO 8859-15, made for the test,
    where 0xA4 is the euro sign and 0xBD the ligature oe, not the
    characters of ISO 8859-1): the program's texts, in that encoding,
    reach the bus as UTF-8, their offsets in characters."""
    locales = tempfile.mkdtemp(prefix="vok-locales-")
    try:
        subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-15",
                        os.path.join(locales, "en_US.ISO-8859-15")], capture_output=True,
                       timeout=WAIT)
        check(os.path.isdir(os.path.join(locales, "en_US.ISO-8859-15")),
              "localedef made no ISO 8859-15 locale")
        s = Session(app_path, ["--init"],
                    env={"LC_ALL": "en_US.ISO-8859-15", "LOCPATH": locales})
        try:
            kids = frame_children(application(s))
            fruit = kids["fruit"]
            s.send_bytes(b"add fruit 0 C\xbdur \xe0 5 \xa4")
            s.send_bytes(b"text fruit Gr\xfcn \xa4")
            s.sync()
            items = [i.name for i in fruit.getChildAtIndex(0)]
            check(items[-1] == "C\u0153ur \u00e0 5 \u20ac", "the new item %r" % items[-1])
            text = fruit.queryText()
            check(text.getText(0, -1) == "Gr\u00fcn \u20ac" and text.characterCount == 6,
                  "text %r, %d characters" % (text.getText(0, -1), text.characterCount))
            check(text.getText(2, 6) == "\u00fcn \u20ac", "getText(2, 6) %r" % text.getText(2, 6))
            check(text.getCharacterAtOffset(5) == 0x20AC, "the last character")
        finally:
            s.close()
    finally:
        shutil.rmtree(locales, ignore_errors=True)


if __name__ == "__main__":
    run({"destroyed": test_destroyed, "bad_calls": test_bad_calls,
         "insensitive": test_insensitive, "many_items": test_many_items,
         "bus_restart": test_bus_restart, "contexts": test_contexts,
         "display_closed": lambda app: test_second_goes(app, "--second-display"),
         "context_destroyed": lambda app: test_second_goes(app, "--second-context"),
         "first_context_destroyed": lambda app: test_second_goes(app, "--second-first"),
         "c_locale": test_c_locale, "latin9_locale": test_latin9_locale})
