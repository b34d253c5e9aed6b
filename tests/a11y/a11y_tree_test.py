#!/usr/bin/python3
"""The tree a screen reader reads, and the interfaces it calls: the
application, its frame, the combo boxes with their names, states, texts,
lists and items, the Canvus, their places against X's geometry; Text,
Selection, Action and Component called from the client and checked on the
widget."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from a11ysession import Session, application, check, run  # noqa: E402


def states(accessible):
    import pyatspi
    s = accessible.getState()
    return {name for name, value in (
        ("active", pyatspi.STATE_ACTIVE), ("editable", pyatspi.STATE_EDITABLE),
        ("enabled", pyatspi.STATE_ENABLED), ("expandable", pyatspi.STATE_EXPANDABLE),
        ("expanded", pyatspi.STATE_EXPANDED), ("focusable", pyatspi.STATE_FOCUSABLE),
        ("focused", pyatspi.STATE_FOCUSED), ("selectable", pyatspi.STATE_SELECTABLE),
        ("selected", pyatspi.STATE_SELECTED), ("sensitive", pyatspi.STATE_SENSITIVE),
        ("showing", pyatspi.STATE_SHOWING), ("visible", pyatspi.STATE_VISIBLE),
        ("read-only", pyatspi.STATE_READ_ONLY), ("single-line", pyatspi.STATE_SINGLE_LINE))
        if s.contains(value)}


def frame_of(app):
    frames = [app.getChildAtIndex(i) for i in range(app.childCount)]
    check([f.name for f in frames] == ["Vok accessibility test"],
          "frames: %r" % [f.name for f in frames])
    return frames[0]


def by_id(frame):
    return {c.accessibleId: c for c in frame}


def close_to(a, b, what):
    check(tuple(a) == tuple(b), "%s: %r, X says %r" % (what, tuple(a), tuple(b)))


def test_tree(app_path):
    import pyatspi
    s = Session(app_path, ["--init"])
    try:
        app = application(s)
        check(app.getRoleName() == "application", "role %s" % app.getRoleName())
        check(app.toolkitName == "Vok", "toolkit %r" % app.toolkitName)
        check(app.toolkitVersion == "1.0.0", "version %r" % app.toolkitVersion)
        frame = frame_of(app)
        check(frame.getRole() == pyatspi.ROLE_FRAME, "frame role %s" % frame.getRoleName())
        check(frame.parent == app, "frame's parent")
        check({"showing", "visible"} <= states(frame), "frame states %s" % states(frame))
        check("active" not in states(frame), "frame active without the focus")

        # The widgets in widget-tree order, with the tied label.
        order = [(c.accessibleId, c.getRoleName(), c.name) for c in frame]
        check(order == [("size", "combo box", "Size:"),
                        ("fruitCaption", "label", "Fruit"),
                        ("fruit", "combo box", "Fruit"),
                        ("colour", "combo box", "Colour"),
                        ("city", "combo box", "City"),
                        ("canvus", "drawing area", "Drawing")],
              "frame's children: %r" % order)
        kids = by_id(frame)
        for i, child in enumerate(frame):
            check(child.getIndexInParent() == i and child.parent == frame,
                  "%s's place in its parent" % child.accessibleId)

        fruit = kids["fruit"]
        check(fruit.description == "Pick a fruit", "description %r" % fruit.description)
        relations = [(r.getRelationType(), r.getTarget(0).accessibleId)
                     for r in fruit.getRelationSet()]
        check(relations == [(pyatspi.RELATION_LABELLED_BY, "fruitCaption")],
              "fruit's relations %r" % relations)
        back = [(r.getRelationType(), r.getTarget(0).accessibleId)
                for r in kids["fruitCaption"].getRelationSet()]
        check(back == [(pyatspi.RELATION_LABEL_FOR, "fruit")], "label's relations %r" % back)

        expected_states = {
            "size": {"enabled", "sensitive", "focusable", "showing", "visible", "read-only",
                     "expandable", "single-line"},
            "fruit": {"enabled", "sensitive", "focusable", "showing", "visible", "editable",
                      "expandable", "single-line"},
            "colour": {"enabled", "sensitive", "focusable", "showing", "visible", "read-only",
                       "single-line"},
            "city": {"showing", "visible", "read-only", "expandable", "single-line"},
            "canvus": {"enabled", "sensitive", "focusable", "showing", "visible"},
        }
        for name, expected in expected_states.items():
            check(states(kids[name]) == expected,
                  "%s's states %s, expected %s" % (name, sorted(states(kids[name])),
                                                   sorted(expected)))

        # Lists and items.
        size = kids["size"]
        check(size.childCount == 1, "combo box children %d" % size.childCount)
        lst = size.getChildAtIndex(0)
        check(lst.getRoleName() == "list" and lst.parent == size, "the list")
        check("showing" not in states(lst), "drop-down list showing while down")
        names = [item.name for item in lst]
        check(names == ["Small", "Medium", "Large", "Extra large"], "items %r" % names)
        check([item.getRoleName() for item in lst] == ["list item"] * 4, "item roles")
        check(lst.getChildAtIndex(0).getIndexInParent() == 0 and
              lst.getChildAtIndex(3).getIndexInParent() == 3, "items' indexes")
        check("selected" in states(lst.getChildAtIndex(0)) and
              "selected" not in states(lst.getChildAtIndex(1)), "selected item")
        city = kids["city"].getChildAtIndex(0)
        check([i.name for i in city] == ["K\u00f8benhavn", "Z\u00fcrich", "S\u00e3o Paulo"],
              "UTF-8 items %r" % [i.name for i in city])
        static = kids["colour"].getChildAtIndex(0)
        check({"showing", "visible"} <= states(static), "static list states %s" % states(static))
        check(all({"showing", "selectable"} <= states(i) for i in static),
              "static list items in view")

        # Text of the read-only box.
        text = size.queryText()
        check(text.getText(0, -1) == "Small" and text.characterCount == 5, "size's text")

        # Places, from X.
        for name in ("size", "fruit", "canvus", "colour"):
            box = kids[name].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            close_to((box.x, box.y, box.width, box.height), s.geometry(s.window_of(name)),
                     name + "'s extents")
        frame_box = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        close_to((frame_box.x, frame_box.y, frame_box.width, frame_box.height),
                 s.geometry(s.shell_window), "frame's extents")
        rel = kids["size"].queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        whole = kids["size"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        check((rel.x, rel.y) == (whole.x - frame_box.x, whole.y - frame_box.y),
              "window coordinates")
        lx, ly, lw, lh = s.geometry(s.window_of("colour", "listwindow"))
        tops = []
        for item in static:
            b = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            check(lx <= b.x and b.x + b.width <= lx + lw and ly <= b.y and
                  b.y + b.height <= ly + lh and b.height > 0,
                  "item %s at %r outside its list %r" % (item.name, (b.x, b.y, b.width, b.height),
                                                        (lx, ly, lw, lh)))
            tops.append(b.y)
        check(tops == sorted(tops) and len(set(tops)) == 3, "items one below the other")
    finally:
        s.close()


def test_interfaces(app_path):
    import pyatspi
    s = Session(app_path, ["--init"])
    try:
        kids = by_id(frame_of(application(s)))
        size, fruit, colour = kids["size"], kids["fruit"], kids["colour"]

        # Selection, checked on the widget: its callback and its text.
        sel = size.querySelection()
        check(sel.nSelectedChildren == 1 and sel.getSelectedChild(0).name == "Small",
              "selected child")
        check(sel.selectChild(2), "selectChild")
        s.expect("value size Large 0")
        check(size.queryText().getText(0, -1) == "Large", "text after selectChild")
        check(sel.isChildSelected(2) and not sel.isChildSelected(0), "isChildSelected")
        check(sel.getSelectedChild(0).name == "Large", "selected child after")
        for bad in (-1, 4, 1000):
            try:
                sel.selectChild(bad)
                raise AssertionError("selectChild(%d) accepted" % bad)
            except AssertionError:
                raise
            except Exception:
                pass
        # The list answers the same Selection.
        check(size.getChildAtIndex(0).querySelection().getSelectedChild(0).name == "Large",
              "selection on the list")

        # Text of the editable box, driven from the client.
        s.send("text fruit Banana split")
        s.sync()
        text = fruit.queryText()
        check(text.getText(0, -1) == "Banana split", "text %r" % text.getText(0, -1))
        check(text.getText(7, 12) == "split", "getText(7, 12)")
        check(text.characterCount == 12, "characterCount")
        check(text.getCharacterAtOffset(1) == ord("a"), "character at 1")
        word = text.getTextAtOffset(8, pyatspi.TEXT_BOUNDARY_WORD_START)
        check((word[0], word[1], word[2]) == ("split", 7, 12), "word at 8: %r" % (word,))
        word = text.getTextAtOffset(2, pyatspi.TEXT_BOUNDARY_WORD_START)
        check((word[0], word[1], word[2]) == ("Banana ", 0, 7), "word at 2: %r" % (word,))
        check(text.setCaretOffset(3) and text.caretOffset == 3, "caret")
        check(text.setSelection(0, 0, 6), "setSelection")
        check(text.getNSelections() == 1 and tuple(text.getSelection(0)) == (0, 6),
              "text selection %r" % (tuple(text.getSelection(0)),))
        check(text.removeSelection(0) and text.getNSelections() == 0, "removeSelection")
        box = text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
        field = fruit.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        check(box[2] > 0 and box[3] > 0 and field.x <= box[0] < field.x + field.width and
              field.y <= box[1] < field.y + field.height, "character extents %r" % (box,))
        check(text.getOffsetAtPoint(box[0] + 1, box[1] + 1, pyatspi.DESKTOP_COORDS) == 0,
              "offset at the first character")
        for call in (lambda: text.getText(5, 2), lambda: text.getText(-1, 3),
                     lambda: text.getText(0, 99), lambda: text.getCharacterAtOffset(12),
                     lambda: text.getTextAtOffset(99, 0), lambda: text.setCaretOffset(99),
                     lambda: text.getSelection(3), lambda: text.getCharacterExtents(-5, 0)):
            try:
                value = call()
            except Exception:
                continue
            # libatspi turns some errors into empty results; none may be a
            # real answer for out-of-range offsets.
            check(value in ("", 0, -1, False, None) or value == (0, 0) or
                  (isinstance(value, (tuple, list)) and not any(value)) or
                  str(value).startswith("<"), "out-of-range call answered %r" % (value,))

        # Action: press shows and hides the list, as the widget says.
        action = size.queryAction()
        check(action.nActions == 1 and action.getName(0) == "press", "action")
        check(action.doAction(0), "doAction")
        s.expect("dropdown size show 0")
        s.wait_for(lambda: "expanded" in states(size), "expanded after press")
        lst = size.getChildAtIndex(0)
        check({"showing", "visible"} <= states(lst), "the list up")
        # Up in a window of its own, the list is still the combo box's child,
        # not a frame of the application.
        app = application(s)
        check(app.childCount == 1 and lst.parent == size and size.childCount == 1 and
              lst.getIndexInParent() == 0, "the list up: %d frames" % app.childCount)
        lx, ly, lw, lh = s.geometry(s.window_of("size", "listwindow"))
        item = lst.getChildAtIndex(2)
        b = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        check(lx <= b.x and b.y >= ly and b.y + b.height <= ly + lh and "showing" in states(item),
              "item of the dropped list at %r, %s, the list at %r" % (
                  (b.x, b.y, b.width, b.height), states(item), (lx, ly, lw, lh)))
        check(action.doAction(0), "doAction again")
        s.expect("dropdown size hide 0")
        s.wait_for(lambda: "expanded" not in states(size), "not expanded after press")
        check(colour.queryAction().nActions == 0, "a static list has nothing to press")

        # Component: focus from the client.
        s.focus()
        check(fruit.queryComponent().grabFocus(), "grabFocus")
        s.wait_for(lambda: "focused" in states(fruit), "fruit focused after grabFocus")
        check("focused" not in states(size), "size focused too")
        s.wait_for(lambda: "active" in states(frame_of(application(s))), "frame active")
    finally:
        s.close()


if __name__ == "__main__":
    run({"tree": test_tree, "interfaces": test_interfaces})
