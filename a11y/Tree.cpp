// libVokA11y: the accessible objects.  The application at the root; a frame
// per top-level shell; in each frame the Vok widgets (and the labels that
// name combo boxes) in the order of the widget tree; under a combo box its
// list, under the list an item per list item, made only when asked for.
//
// Every object has a number of its own, never used again, and its path is
// made from it: a path of a destroyed widget names nothing afterwards, even
// when a new widget comes to the same address.

#include "Bridge.h"

#include <Vok/Canvus.h>
#include <Vok/ComboBox.h>

#include <X11/ShellP.h>
#include <X11/Xlib.h>
#include <Xm/Display.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace vok::a11y {

namespace {

// Builds the accessible view of the widgets on demand and answers for its structure, names, roles,
// states and positions. ForWidget gives a widget its Node when first met and hooks its
// destruction; ItemAt makes Nodes for list positions and keeps them in the combo box's ComboState.
// Names, states and children are read from the widgets at each call, while the maps in T() hold
// identity. Forget takes a widget's records out of the maps, and Remove parks each Node in
// graveyard until Bury runs from the event loop. A looked-up id or path may therefore yield null.
struct TreeData {
    std::uint64_t next_id = 1;
    std::unordered_map<std::uint64_t, std::unique_ptr<Node>> objects;
    std::unordered_map<Widget, Node *> widgets; // shells, combo boxes, Canvus, labels
    std::unordered_map<Widget, std::unique_ptr<ComboState>> combos;
    std::vector<std::unique_ptr<Node>> graveyard;
    bool burial = false;
    Node *application = nullptr;
};

// Allocated once and not deleted, so destroy callbacks that run while the program exits still find
// the maps.
TreeData &T() {
    static TreeData *tree = new TreeData;
    return *tree;
}

// The numbers of the destroyed objects' records are freed from the event
// loop: a call of ours may still hold one.
void Bury(XtPointer, XtIntervalId *) {
    TreeData &t = T();
    // Reset so that the next Remove schedules a new burial.
    t.burial = false;
    t.graveyard.clear();
}

// The Node belongs to objects; the pointer returned is borrowed and valid until Remove and the
// Bury after it. The caller enters it in widgets, a ComboState or an item map.
Node *Make(Kind kind, Widget w) {
    TreeData &t = T();
    auto o = std::make_unique<Node>();
    // Counting starts at 1, as 0 is the application's. Ids only go up, which keeps a path from
    // coming to mean another object.
    o->id = t.next_id++;
    o->kind = kind;
    o->widget = w;
    // Works for gadgets too, which have no display of their own. ForgetDisplay compares it later.
    o->display = XtDisplayOfObject(w);
    o->path = std::string(kObjectPrefix) + "/" + Decimal(o->id);
    Node *raw = o.get();
    t.objects.emplace(raw->id, std::move(o));
    return raw;
}

void Remove(Node *o) {
    if (!o)
        return;
    // Told while the object can still be found by its id; it leaves the map only afterwards.
    Defunct(o);
    TreeData &t = T();
    auto it = t.objects.find(o->id);
    if (it == t.objects.end())
        return;
    // Moved rather than deleted, so a pointer held further up the call stack stays readable until
    // control is back in the event loop.
    t.graveyard.push_back(std::move(it->second));
    t.objects.erase(it);
    // One timer serves all the Nodes removed before it fires, such as a whole list of items.
    if (!t.burial) {
        t.burial = true;
        Soon(Bury, nullptr);
    }
}

void DestroyCallback(Widget w, XtPointer client, XtPointer) {
    Guard("destroy", 0, [&] {
        // The callback carries the id, not the Node's address, since the Node may have been freed
        // by then. An id that is gone gives null, and the widget is compared before anything is
        // forgotten.
        Node *o = ById(reinterpret_cast<std::uintptr_t>(client));
        if (o && o->widget == w)
            Forget(w);
        return 0;
    });
}

template <typename T>
T Resource(Widget w, const char *name, T fallback) {
    // XtGetValues leaves the variable untouched for a resource the widget does not have, so
    // fallback comes back. T must have the resource's exact size, because Xt writes through the
    // address.
    T value = fallback;
    Arg arg;
    XtSetArg(arg, const_cast<char *>(name), &value);
    XtGetValues(w, &arg, 1);
    return value;
}

std::string LabelText(Widget label) {
    if (!label)
        return {};
    // Motif hands out a copy of the label string, which is why it is freed here.
    XmString s = Resource<XmString>(label, XmNlabelString, nullptr);
    std::string text = XmStringToUtf8(s);
    XmStringFree(s);
    return text;
}

std::string StringResource(Widget w, const char *name) {
    String s = Resource<String>(w, name, nullptr);
    return s ? LocaleToUtf8(s) : std::string();
}


// Realized, and every window up to the root mapped.
bool Viewable(Widget w) {
    // A gadget has no window and gives false; callers pass its windowed ancestor instead. The
    // answer costs a round trip to the X server.
    if (!w || !XtIsWidget(w) || !XtIsRealized(w))
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(XtDisplay(w), XtWindow(w), &attributes))
        return false;
    return attributes.map_state == IsViewable;
}

// Climbs from a gadget to the widget whose window it is drawn in; a widget is returned as it is.
Widget WindowedAncestor(Widget w) {
    while (w && !XtIsWidget(w))
        w = XtParent(w);
    return w;
}

// Screen position of the widget's outer top-left corner.
bool ScreenOrigin(Widget w, int *x, int *y) {
    // Fails, leaving x and y unset, when there is no realized window or the translation does not
    // work.
    Widget windowed = WindowedAncestor(w);
    if (!windowed || !XtIsRealized(windowed))
        return false;
    Window child;
    int wx = 0, wy = 0;
    Display *dpy = XtDisplay(windowed);
    if (!XTranslateCoordinates(dpy, XtWindow(windowed),
                               RootWindowOfScreen(XtScreen(windowed)), 0, 0, &wx, &wy,
                               &child))
        return false;
    // The server translates the window's inner corner. A gadget adds its offset in the parent's
    // window; a widget takes off its border to reach the outer corner: inner x 50 with a border of
    // 2 gives 48.
    if (windowed != w) { // a gadget: inside its parent's window
        wx += w->core.x;
        wy += w->core.y;
    } else {
        wx -= w->core.border_width;
        wy -= w->core.border_width;
    }
    *x = wx;
    *y = wy;
    return true;
}

// Border included on both sides: a width of 100 with a border of 2 gives 104. An unrealized widget
// gives an empty box.
Box WidgetBox(Widget w) {
    Box box;
    if (!ScreenOrigin(w, &box.x, &box.y))
        return Box{};
    box.width = w->core.width + 2 * w->core.border_width;
    box.height = w->core.height + 2 * w->core.border_width;
    return box;
}

// AT-SPI sends the states as two 32-bit words. StateVisible (30) is bit 30 of the first word,
// StateSelectableText (38) bit 6 of the second.
void Set(std::uint32_t bits[2], int state) { bits[state / 32] |= 1u << (state % 32); }

// AT-SPI's numbers of the roles and states used here.
enum : std::uint32_t {
    RoleCanvas = 6,
    RoleComboBox = 11,
    RoleDrawingArea = 18,
    RoleFrame = 23,
    RoleLabel = 29,
    RoleList = 31,
    RoleListItem = 32,
    RoleApplication = 75,
};
enum : int {
    StateActive = 1,
    StateEditable = 7,
    StateEnabled = 8,
    StateExpandable = 9,
    StateExpanded = 10,
    StateFocusable = 11,
    StateFocused = 12,
    StateResizable = 21,
    StateSelectable = 22,
    StateSelected = 23,
    StateSensitive = 24,
    StateShowing = 25,
    StateSingleLine = 26,
    StateVisible = 30,
    StateSelectableText = 38,
    StateReadOnly = 43,
};

// Collects in tree order and stops at each widget taken, so the text field, list and label inside
// a combo box do not show up as objects of their own. An unmanaged widget hides its whole subtree.
// Labels go into both vectors: found keeps the order, labels tells FrameChildren whether there are
// any.
void Walk(Widget w, std::vector<Widget> &found, std::vector<Widget> &labels) {
    if (!XtIsShell(w) && !XtIsManaged(w))
        return;
    if (w->core.being_destroyed)
        return;
    if (IsComboBox(w) || IsCanvus(w)) {
        found.push_back(w);
        return;
    }
    if (IsLabel(w)) {
        found.push_back(w);
        labels.push_back(w);
        return;
    }
    if (XtIsComposite(w)) {
        CompositeWidget c = reinterpret_cast<CompositeWidget>(w);
        for (Cardinal i = 0; i < c->composite.num_children; ++i)
            Walk(c->composite.children[i], found, labels);
    }
}

// The frame's objects in widget-tree order: the Vok widgets, and the labels
// that a combo box of the frame names as its accessibleLabel.
std::vector<Node *> FrameChildren(Widget shell) {
    std::vector<Widget> found, labels;
    if (XtIsComposite(shell)) {
        CompositeWidget c = reinterpret_cast<CompositeWidget>(shell);
        for (Cardinal i = 0; i < c->composite.num_children; ++i)
            Walk(c->composite.children[i], found, labels);
    }
    // Needs its own pass before the output: a label mostly stands ahead of the combo box that
    // names it, so on meeting the label it is not yet known whether it is tied. With no labels the
    // resource queries are saved.
    std::unordered_set<Widget> tied;
    if (!labels.empty())
        for (Widget w : found)
            if (IsComboBox(w))
                if (Widget label = AccessibleLabel(w))
                    tied.insert(label);
    std::vector<Node *> out;
    out.reserve(found.size());
    for (Widget w : found)
        if (!IsLabel(w) || tied.count(w))
            if (Node *o = ForWidget(w))
                out.push_back(o);
    return out;
}

void AddShell(std::vector<Widget> &shells, Widget w) {
    // (Motif's XmDisplay is a shell that never shows.)
    if (w && XtIsTopLevelShell(w) && !XmIsDisplay(w) && !w->core.being_destroyed &&
        std::find(shells.begin(), shells.end(), w) == shells.end())
        shells.push_back(w);
}

} // namespace

// Subclasses count, and in Motif push buttons are among them; FrameChildren later drops those that
// no combo box names.
bool IsLabel(Widget w) {
    return w && (XtIsSubclass(w, xmLabelWidgetClass) || XtIsSubclass(w, xmLabelGadgetClass));
}

bool IsComboBox(Widget w) { return w && XtIsSubclass(w, vokComboBoxWidgetClass); }
bool IsCanvus(Widget w) { return w && XtIsSubclass(w, canvusWidgetClass); }

// Made at first use with id 0 and no widget, so code that handles any Node must not touch widget
// for this kind.
Node *Application() {
    TreeData &t = T();
    if (!t.application) {
        auto o = std::make_unique<Node>();
        o->id = 0;
        o->kind = Kind::Application;
        o->path = kRootPath;
        t.application = o.get();
        t.objects.emplace(0, std::move(o));
    }
    return t.application;
}

// Null for an object already removed, even while its record still waits in graveyard.
Node *ById(std::uint64_t id) {
    TreeData &t = T();
    if (id == 0)
        return Application();
    auto it = t.objects.find(id);
    return it == t.objects.end() ? nullptr : it->second.get();
}

Node *ByPath(const char *path) {
    if (!path)
        return nullptr;
    // The slash after the prefix is checked by itself, so a longer name that merely begins with
    // the prefix is refused.
    std::size_t prefix = std::strlen(kObjectPrefix);
    if (std::strncmp(path, kObjectPrefix, prefix) != 0 || path[prefix] != '/')
        return nullptr;
    const char *rest = path + prefix + 1;
    if (std::strcmp(rest, "root") == 0)
        return Application();
    // No leading zero: each object has just one path, and the application is reached as "root",
    // not as "0".
    if (!*rest || *rest == '0')
        return nullptr;
    std::uint64_t id = 0;
    for (const char *p = rest; *p; ++p) {
        // The bound is tested before multiplying. At or below (UINT64_MAX - 9) / 10, ten times id
        // plus a digit still fits; a longer number is refused and does not wrap round to some
        // other object's id.
        if (*p < '0' || *p > '9' || id > (UINT64_MAX - 9) / 10)
            return nullptr;
        id = id * 10 + std::uint64_t(*p - '0');
    }
    return ById(id);
}

// The one place where widgets get their Nodes. A widget being destroyed gets none, as its destroy
// callback might not run any more to remove the record. Other classes than those below yield null.
Node *ForWidget(Widget w) {
    if (!w || w->core.being_destroyed)
        return nullptr;
    TreeData &t = T();
    auto it = t.widgets.find(w);
    if (it != t.widgets.end())
        return it->second;
    Kind kind;
    if (XtIsTopLevelShell(w))
        kind = Kind::Frame;
    else if (IsComboBox(w))
        kind = Kind::ComboBox;
    else if (IsCanvus(w))
        kind = Kind::Canvus;
    else if (IsLabel(w))
        kind = Kind::Label;
    else
        return nullptr;
    Node *o = Make(kind, w);
    // Entered before the calls below, so that any of them asking for this widget finds this Node
    // and does not make a second.
    t.widgets.emplace(w, o);
    if (kind == Kind::Label)
        o->name = Name(o);
    XtAddCallback(w, XtNdestroyCallback, DestroyCallback,
                  reinterpret_cast<XtPointer>(static_cast<std::uintptr_t>(o->id)));
    // The combo box and its list share one widget, but widgets maps it to the combo box alone; the
    // list is reached through ComboState. The fields start with the present values.
    if (kind == Kind::ComboBox) {
        auto state = std::make_unique<ComboState>();
        state->combo = o;
        state->list = Make(Kind::List, w);
        state->text = ComboText(w);
        state->name = Name(o);
        state->description = Description(o);
        state->expanded = ListShown(w);
        state->selected = VokComboBoxGetSelectedPos(w);
        t.combos.emplace(w, std::move(state));
    }
    if (kind == Kind::Frame)
        FrameCreated(o);
    return o;
}

// Combo box, list and items all carry the combo box widget, so any of them leads to the same
// state. Null for other kinds and after Forget.
ComboState *Combo(Node *o) {
    if (!o || !(o->kind == Kind::ComboBox || o->kind == Kind::List || o->kind == Kind::Item))
        return nullptr;
    TreeData &t = T();
    auto it = t.combos.find(o->widget);
    return it == t.combos.end() ? nullptr : it->second.get();
}

Node *ListOf(Node *combo) {
    ComboState *state = Combo(combo);
    return state ? state->list : nullptr;
}

// Read from the list widget each time, so it is right even when items were added without notice.
int ItemCount(Node *list) {
    if (!list || !list->widget)
        return 0;
    Widget w = VokComboBoxGetListWidget(list->widget);
    return w ? Resource<int>(w, XmNitemCount, 0) : 0;
}

// position counts from 0. The Node is made the first time it is asked for and kept, so an item
// keeps its path from one call to the next.
Node *ItemAt(Node *list, int position) {
    ComboState *state = Combo(list);
    if (!state || position < 0 || position >= ItemCount(list))
        return nullptr;
    auto it = state->items.find(position);
    if (it != state->items.end())
        return it->second;
    Node *item = Make(Kind::Item, list->widget);
    item->list = state->list;
    item->position = position;
    state->items.emplace(position, item);
    return item;
}

// Drops the Nodes at from and beyond; 0 drops all. The map is ordered by position, so the walk
// starts right at the first one concerned.
void ForgetItems(ComboState *state, int from) {
    auto it = state->items.lower_bound(from);
    while (it != state->items.end()) {
        Remove(it->second);
        it = state->items.erase(it);
    }
}

void ShiftItems(ComboState *state, int position, int delta) {
    if (delta == 0)
        return;
    // Moved items are gathered aside, since putting them back at once could hit a key not yet
    // visited: with delta 1, item 2 would land on item 3.
    std::map<int, Node *> moved;
    auto it = state->items.lower_bound(position);
    while (it != state->items.end()) {
        Node *item = it->second;
        // A negative delta means that -delta items were deleted at position. With position 2 and
        // delta -3, items 2, 3 and 4 are removed and item 5 becomes 2, Node and path unchanged.
        if (delta < 0 && item->position < position - delta) {
            Remove(item);
        } else {
            item->position += delta;
            moved.emplace(item->position, item);
        }
        it = state->items.erase(it);
    }
    // Merge skips keys already present, but there are none: what stayed lies below position, what
    // moved at or above it.
    state->items.merge(moved);
}

// Safe to call twice or for an unknown widget: without an entry it does nothing.
void Forget(Widget w) {
    TreeData &t = T();
    auto it = t.widgets.find(w);
    if (it == t.widgets.end())
        return;
    Node *o = it->second;
    // The entry goes first, so while the Nodes are reported defunct the widget no longer leads to
    // them.
    t.widgets.erase(it);
    auto combo = t.combos.find(w);
    if (combo != t.combos.end()) {
        ComboState *state = combo->second.get();
        // Children before parents: the items, then the list, then the combo box itself below. The
        // state is erased only after its list and items are removed, as it holds their pointers.
        ForgetItems(state, 0);
        Remove(state->list);
        t.combos.erase(combo);
    }
    Remove(o);
}

// Looks up without creating, unlike ForWidget, for callers that care only about objects already
// known.
Node *Existing(Widget w) {
    TreeData &t = T();
    auto it = t.widgets.find(w);
    return it == t.widgets.end() ? nullptr : it->second;
}

void ForgetDisplay(Display *dpy) {
    TreeData &t = T();
    // Gathered first, because Forget erases from widgets and would upset a loop running over it.
    std::vector<Widget> gone;
    for (auto &[w, o] : t.widgets)
        if (o->display == dpy)
            gone.push_back(w);
    for (Widget w : gone)
        Forget(w);
}

// The pointers are borrowed; each is good until Forget runs for its widget.
std::vector<ComboState *> ComboStates() {
    std::vector<ComboState *> all;
    for (auto &[w, state] : T().combos)
        all.push_back(state.get());
    return all;
}

// Starts at the parent, so a top-level shell does not count as its own shell. HasFocus and Extents
// handle that case themselves.
Widget ShellOf(Widget w) {
    for (Widget p = w ? XtParent(w) : nullptr; p; p = XtParent(p))
        if (XtIsTopLevelShell(p))
            return p;
    return nullptr;
}

std::vector<Node *> Frames() {
    std::vector<Widget> shells;
    for (Display *dpy : Displays()) {
        for (int s = 0; s < ScreenCount(dpy); ++s) {
            Window root = RootWindow(dpy, s), parent = None, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(dpy, root, &root, &parent, &children, &count))
                continue;
            for (unsigned i = 0; i < count; ++i) {
                // Null for a window that is not a widget of this program, which is also so for a
                // window manager's frame; then its children are tried, one level down.
                Widget w = XtWindowToWidget(dpy, children[i]);
                if (w) {
                    AddShell(shells, w);
                    continue;
                }
                // A window manager's frame around a shell's window.
                Window *inner = nullptr, r2, p2;
                unsigned inner_count = 0;
                if (XQueryTree(dpy, children[i], &r2, &p2, &inner, &inner_count)) {
                    for (unsigned j = 0; j < inner_count; ++j)
                        AddShell(shells, XtWindowToWidget(dpy, inner[j]));
                    if (inner)
                        XFree(inner);
                }
            }
            if (children)
                XFree(children);
        }
    }
    // Shells met before (their windows unmapped, or not yet known to the
    // window tree) stay frames as long as they live.
    TreeData &t = T();
    // Only widget pointers are collected in this loop. ForWidget can insert into the same map, so
    // it is called after the loop.
    for (auto &[w, o] : t.widgets)
        if (o->kind == Kind::Frame)
            AddShell(shells, w);
    std::vector<Node *> frames;
    for (Widget w : shells)
        if (XtIsRealized(w))
            if (Node *o = ForWidget(w))
                frames.push_back(o);
    // The server lists windows in stacking order, which changes as they are raised. Sorting by id
    // keeps each frame's index steady.
    std::sort(frames.begin(), frames.end(),
              [](Node *a, Node *b) { return a->id < b->id; });
    return frames;
}

// Goes by kind: an item knows its list, a list's parent is the combo box that shares its widget,
// and widgets look up their shell. A widget without a top-level shell falls to the application.
Node *Parent(Node *o) {
    if (!o)
        return nullptr;
    switch (o->kind) {
    case Kind::Application:
        return nullptr;
    case Kind::Frame:
        return Application();
    case Kind::ComboBox:
    case Kind::Canvus:
    case Kind::Label: {
        Widget shell = ShellOf(o->widget);
        return shell ? ForWidget(shell) : Application();
    }
    case Kind::List:
        return ForWidget(o->widget);
    case Kind::Item:
        return o->list;
    }
    return nullptr;
}

std::vector<Node *> Children(Node *o) {
    std::vector<Node *> out;
    if (!o)
        return out;
    switch (o->kind) {
    case Kind::Application:
        return Frames();
    case Kind::Frame:
        return FrameChildren(o->widget);
    case Kind::ComboBox:
        if (Node *list = ListOf(o))
            out.push_back(list);
        return out;
    // Makes a Node for every item, which is costly in a long list; ChildCount and ChildAt take
    // shortcuts for lists to avoid it.
    case Kind::List: {
        int count = ItemCount(o);
        out.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            if (Node *item = ItemAt(o, i))
                out.push_back(item);
        return out;
    }
    default:
        return out;
    }
}

// A list is counted without making item Nodes, and a combo box has its list as its one child.
// Application and frames are counted by building their child list.
int ChildCount(Node *o) {
    if (!o)
        return 0;
    switch (o->kind) {
    case Kind::List:
        return ItemCount(o);
    case Kind::ComboBox:
        return 1;
    case Kind::Item:
    case Kind::Canvus:
    case Kind::Label:
        return 0;
    default:
        return int(Children(o).size());
    }
}

Node *ChildAt(Node *o, int index) {
    if (!o || index < 0)
        return nullptr;
    if (o->kind == Kind::List)
        return ItemAt(o, index);
    std::vector<Node *> children = Children(o);
    return std::size_t(index) < children.size() ? children[std::size_t(index)] : nullptr;
}

// For widgets the parent's children are built and searched. -1 comes back for the application and
// for an object its parent does not show at present, such as an unmanaged combo box.
int IndexInParent(Node *o) {
    if (!o)
        return -1;
    if (o->kind == Kind::Item)
        return o->position;
    if (o->kind == Kind::List)
        return 0;
    Node *parent = Parent(o);
    if (!parent)
        return -1;
    std::vector<Node *> siblings = Children(parent);
    auto it = std::find(siblings.begin(), siblings.end(), o);
    return it == siblings.end() ? -1 : int(it - siblings.begin());
}

std::string ApplicationName() {
    std::vector<Display *> displays = Displays();
    if (displays.empty())
        return {};
    String name = nullptr, app_class = nullptr;
    XtGetApplicationNameAndClass(displays.front(), &name, &app_class);
    return LocaleToUtf8(name);
}

Widget AccessibleLabel(Widget w) {
    Widget label = Resource<Widget>(w, "accessibleLabel", nullptr);
    // A label on its way out, or a widget that is no label, counts as none, so callers can read
    // its text without checking.
    if (label && (label->core.being_destroyed || !IsLabel(label)))
        return nullptr;
    return label;
}

bool StaticList(Widget combo) { return Resource<Boolean>(combo, XmNstaticList, False); }
bool Editable(Widget combo) { return Resource<Boolean>(combo, XmNeditable, False); }

bool ListShown(Widget combo) {
    // A static list is part of the combo box and shows whenever that does.
    if (StaticList(combo))
        return Viewable(combo);
    Widget list = VokComboBoxGetListWidget(combo);
    // A drop-down list sits in a popup shell of its own, so the nearest shell above it tells
    // whether it is down. Reaching the combo box first means there is none.
    for (Widget p = list; p && p != combo; p = XtParent(p))
        if (XtIsShell(p))
            return XtIsRealized(p) && reinterpret_cast<ShellWidget>(p)->shell.popped_up;
    return false;
}

std::string ItemText(Widget combo, int position) {
    Widget list = VokComboBoxGetListWidget(combo);
    if (!list)
        return {};
    int count = 0;
    XmStringTable items = nullptr;
    XtVaGetValues(list, XmNitemCount, &count, XmNitems, &items, nullptr);
    // position counts from 0, like the array. It is checked against the present count, as the list
    // may have shrunk since the item's Node was made.
    if (position < 0 || position >= count || !items)
        return {};
    return XmStringToUtf8(items[position]);
}

std::string ComboText(Widget combo) {
    char *text = VokComboBoxGetString(combo);
    std::string out = LocaleToUtf8(text);
    // The string is the caller's to free, and is released once converted.
    XtFree(text);
    return out;
}

std::string Name(Node *o) {
    if (!o)
        return {};
    switch (o->kind) {
    case Kind::Application:
        return ApplicationName();
    case Kind::Frame:
        return StringResource(o->widget, XtNtitle);
    case Kind::ComboBox: {
        // The first text that is not empty wins: the accessibleName resource, then the combo box's
        // own label if managed, then the label named as accessibleLabel.
        std::string name = StringResource(o->widget, "accessibleName");
        if (!name.empty())
            return name;
        Widget label = VokComboBoxGetLabelWidget(o->widget);
        if (label && XtIsManaged(label)) {
            name = LabelText(label);
            if (!name.empty())
                return name;
        }
        return LabelText(AccessibleLabel(o->widget));
    }
    case Kind::Canvus:
        return StringResource(o->widget, "accessibleName");
    case Kind::Label:
        return LabelText(o->widget);
    case Kind::List:
        return {};
    case Kind::Item:
        return ItemText(o->widget, o->position);
    }
    return {};
}

std::string Description(Node *o) {
    if (o && (o->kind == Kind::ComboBox || o->kind == Kind::Canvus))
        return StringResource(o->widget, "accessibleDescription");
    return {};
}

std::uint32_t Role(Node *o) {
    // A null Node is given the application's role.
    switch (o ? o->kind : Kind::Application) {
    case Kind::Application:
        return RoleApplication;
    case Kind::Frame:
        return RoleFrame;
    case Kind::ComboBox:
        return RoleComboBox;
    case Kind::List:
        return RoleList;
    case Kind::Item:
        return RoleListItem;
    case Kind::Canvus:
        return RoleDrawingArea;
    case Kind::Label:
        return RoleLabel;
    }
    return 0;
}

const char *RoleName(std::uint32_t role) {
    switch (role) {
    case RoleCanvas:
        return "canvas";
    case RoleComboBox:
        return "combo box";
    case RoleDrawingArea:
        return "drawing area";
    case RoleFrame:
        return "frame";
    case RoleLabel:
        return "label";
    case RoleList:
        return "list";
    case RoleListItem:
        return "list item";
    case RoleApplication:
        return "application";
    }
    return "unknown";
}

bool HasFocus(Widget shell) {
    if (!shell || !XtIsRealized(shell))
        return false;
    Window focus = None;
    int revert = 0;
    Display *dpy = XtDisplay(shell);
    XGetInputFocus(dpy, &focus, &revert);
    // Neither value is a real window: the first means no focus, the second that it follows the
    // pointer.
    if (focus == None || focus == PointerRoot)
        return false;
    Widget w = XtWindowToWidget(dpy, focus);
    if (!w)
        return false;
    // The focus may be on the shell's own window or on one inside it, and ShellOf skips the shell
    // itself, so both are tested.
    return w == shell || ShellOf(w) == shell;
}

void States(Node *o, std::uint32_t bits[2]) {
    // Both words are cleared first, so a null Node or the application yields no states and not
    // leftovers.
    bits[0] = bits[1] = 0;
    if (!o)
        return;
    Widget w = o->widget;
    switch (o->kind) {
    case Kind::Application:
        return;
    case Kind::Frame:
        Set(bits, StateEnabled);
        Set(bits, StateSensitive);
        Set(bits, StateResizable);
        if (Viewable(w)) {
            Set(bits, StateShowing);
            Set(bits, StateVisible);
        }
        if (HasFocus(w))
            Set(bits, StateActive);
        return;
    case Kind::ComboBox: {
        bool sensitive = XtIsSensitive(w);
        if (sensitive) {
            Set(bits, StateEnabled);
            Set(bits, StateSensitive);
            Set(bits, StateFocusable);
        }
        if (Viewable(w)) {
            Set(bits, StateShowing);
            Set(bits, StateVisible);
        }
        if (Editable(w)) {
            Set(bits, StateEditable);
            Set(bits, StateSelectableText);
        } else {
            Set(bits, StateReadOnly);
        }
        Set(bits, StateSingleLine);
        if (!StaticList(w)) {
            Set(bits, StateExpandable);
            if (ListShown(w))
                Set(bits, StateExpanded);
        }
        // The edit widget is no object of its own, so its focus is shown on the combo box. Motif
        // remembers a focus widget for a shell that is not active too, hence the second test that
        // the X focus is in this shell.
        Widget edit = VokComboBoxGetEditWidget(w);
        if (edit && XmGetFocusWidget(w) == edit && HasFocus(ShellOf(w)))
            Set(bits, StateFocused);
        return;
    }
    case Kind::Canvus:
        if (XtIsSensitive(w)) {
            Set(bits, StateEnabled);
            Set(bits, StateSensitive);
            Set(bits, StateFocusable);
        }
        if (Viewable(w)) {
            Set(bits, StateShowing);
            Set(bits, StateVisible);
        }
        if (XmGetFocusWidget(w) == w && HasFocus(ShellOf(w)))
            Set(bits, StateFocused);
        return;
    case Kind::Label:
        if (XtIsSensitive(w)) {
            Set(bits, StateEnabled);
            Set(bits, StateSensitive);
        }
        // A label may be a gadget, which has no window to ask about.
        if (Viewable(WindowedAncestor(w))) {
            Set(bits, StateShowing);
            Set(bits, StateVisible);
        }
        return;
    case Kind::List:
        if (XtIsSensitive(w)) {
            Set(bits, StateEnabled);
            Set(bits, StateSensitive);
        }
        if (ListShown(w)) {
            Set(bits, StateShowing);
            Set(bits, StateVisible);
        }
        return;
    case Kind::Item: {
        if (XtIsSensitive(w)) {
            Set(bits, StateEnabled);
            Set(bits, StateSensitive);
        }
        Set(bits, StateSelectable);
        Widget list = VokComboBoxGetListWidget(w);
        // Motif counts list positions from 1, Nodes from 0.
        if (list && XmListPosSelected(list, o->position + 1))
            Set(bits, StateSelected);
        if (list && ListShown(w)) {
            int top = 0, visible = 0;
            XtVaGetValues(list, XmNtopItemPosition, &top, XmNvisibleItemCount, &visible,
                          nullptr);
            int pos = o->position + 1;
            // With top 3 and 5 visible rows, list positions 3 to 7 show, which are the Nodes at 2
            // to 6.
            if (pos >= top && pos < top + visible) {
                Set(bits, StateShowing);
                Set(bits, StateVisible);
            }
        }
        return;
    }
    }
}

// Works out the box in screen coordinates first and then shifts it for coord_type 1 (window) or 2
// (parent); other values leave it on the screen.
Box Extents(Node *o, std::uint32_t coord_type) {
    Box box;
    if (!o)
        return box;
    switch (o->kind) {
    case Kind::Application:
        return box;
    case Kind::Frame:
    case Kind::ComboBox:
    case Kind::Canvus:
    case Kind::Label:
        box = WidgetBox(o->widget);
        break;
    case Kind::List: {
        Widget list = VokComboBoxGetListWidget(o->widget);
        // The scrolled window around the list: scroll bars included.
        Widget around = list ? XtParent(list) : nullptr;
        // When the list sits right in the shell there is no scrolled window, and the list itself
        // is measured.
        if (around && XtIsShell(around))
            around = list;
        box = around ? WidgetBox(around) : Box{};
        break;
    }
    case Kind::Item: {
        Widget list = VokComboBoxGetListWidget(o->widget);
        Position x = 0, y = 0;
        Dimension width = 0, height = 0;
        int lx = 0, ly = 0;
        // Motif gives bounds only for an item in view; otherwise the box keeps no size. The bounds
        // count from inside the list's window, so the border that ScreenOrigin took off is added
        // again.
        if (list && XmListPosToBounds(list, o->position + 1, &x, &y, &width, &height) &&
            ScreenOrigin(list, &lx, &ly)) {
            box.x = lx + list->core.border_width + x;
            box.y = ly + list->core.border_width + y;
            box.width = width;
            box.height = height;
        }
        break;
    }
    }
    if (coord_type == 1) { // window: from the top-level shell's corner
        // ShellOf would miss a frame's own shell, so a frame is measured against itself and lands
        // at 0, 0. A combo box at screen x 120 in a shell at 100 gets 20.
        Widget shell = o->kind == Kind::Frame ? o->widget : ShellOf(o->widget);
        Box frame = shell ? WidgetBox(shell) : Box{};
        box.x -= frame.x;
        box.y -= frame.y;
    } else if (coord_type == 2) { // parent: from the parent's corner
        Node *parent = Parent(o);
        if (parent && parent->kind != Kind::Application) {
            // The parent is measured in screen coordinates so that both corners have the same
            // origin; asking with type 2 would go on up the tree. Frames stay as they are, since
            // the application has no box.
            Box p = Extents(parent, 0);
            box.x -= p.x;
            box.y -= p.y;
        }
    }
    return box;
}

// The null path stands for "no object" on the bus, where a reference cannot be left out.
std::string PathOf(Node *o) { return o ? o->path : std::string(kNullPath); }

} // namespace vok::a11y
