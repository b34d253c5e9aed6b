// The steps of plain_lists.h.  Every list that comes to hold only items of
// no height is one whose line pitch XmList can count with: a static scroll
// bar policy, a list spacing, or no scrolled window (XmList itself never
// ends counting lines of a pitch of 0 for its scrolled window otherwise).

#include "plain_lists.h"

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <Xm/BulletinB.h>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/ListP.h>
#include <Xm/ScrolledW.h>

#include <sstream>
#include <vector>

namespace plainlists {
namespace {

// Chooses the parent that Run gives a list, and with it the way the list is later resized: the
// lists on the board through their own outer widget, the other two through the shell around them.
enum class Holder { Board, Dialog, Popup };

// One list to make: Run turns the fields into creation arguments, and passes x and y only for a
// list on the board.
struct ListCase {
    const char *name;
    Holder holder;
    bool scrolled;
    int visible;
    Dimension spacing;
    unsigned char scroll_bars;
    std::vector<const char *> items;
    Position x, y; // in the bulletin board
};

// The order matters. Run resizes made[0] to made[3] directly, so the four board lists must come
// first, and it gives made[3], fruit, a list spacing before emptying it. Fruit needs that because
// it alone is scrolled with neither a static policy nor a spacing.
const ListCase kCases[] = {
    {"emptyStatic", Holder::Board, true, 4, 0, XmSTATIC, {"", "", ""}, 10, 10},
    {"emptySpaced", Holder::Board, true, 5, 2, XmAS_NEEDED, {"", ""}, 200, 10},
    {"bare", Holder::Board, false, 3, 0, XmAS_NEEDED, {"", "", "", ""}, 400, 10},
    {"fruit", Holder::Board, true, 6, 0, XmAS_NEEDED, {"Apple", "Pear", "Plum"}, 10, 250},
    {"inDialog", Holder::Dialog, true, 3, 0, XmSTATIC, {"", ""}, 0, 0},
    {"popped", Holder::Popup, true, 4, 1, XmAS_NEEDED, {"", "", ""}, 0, 0},
};

// A list with the case it came from. c points into kCases, whose static storage outlives every
// Made.
struct Made {
    const ListCase *c;
    Widget list;
    Widget outer; // the scrolled window, or the list itself
};

// Appends to out without clearing it. The caller owns the new XmStrings and releases them with
// FreeStrings.
void Strings(const std::vector<const char *> &texts, std::vector<XmString> &out) {
    for (const char *t : texts)
        out.push_back(XmStringCreateLocalized(const_cast<char *>(t)));
}

void FreeStrings(std::vector<XmString> &strings) {
    for (XmString s : strings)
        XmStringFree(s);
    // Leaves no freed pointers behind in the caller's vector.
    strings.clear();
}

// Replaces the whole item table in one call. XmList keeps copies of its own, so the strings can be
// freed straight afterwards.
void SetItems(Widget list, const std::vector<const char *> &texts) {
    std::vector<XmString> strings;
    Strings(texts, strings);
    XtVaSetValues(list, XmNitems, strings.data(), XmNitemCount, static_cast<int>(strings.size()),
                  nullptr);
    FreeStrings(strings);
}

void AddItems(Widget list, const std::vector<const char *> &texts) {
    for (const char *t : texts) {
        XmString s = XmStringCreateLocalized(const_cast<char *>(t));
        // Position 0 appends after the last item, so the texts keep their order.
        XmListAddItemUnselected(list, s, 0);
        XmStringFree(s);
    }
}

// Writes, for example, 100x60+10+250/0 for a borderless 100 by 60 widget at (10, 250). A negative
// x of -5 comes out as "+-5".
std::string Geometry(int x, int y, unsigned width, unsigned height, unsigned border) {
    std::ostringstream os;
    os << width << "x" << height << "+" << x << "+" << y << "/" << border;
    return os.str();
}

// The geometry as Xt's own record has it. WindowOf writes the server's answer in the same form, so
// a disagreement between the two shows in the trace.
std::string CoreOf(Widget w) {
    return Geometry(w->core.x, w->core.y, w->core.width, w->core.height, w->core.border_width);
}

std::string WindowOf(Widget w) {
    // An unrealized widget has no window yet, and asking the server about it would raise an X
    // error.
    if (!XtIsRealized(w))
        return "unrealized";
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(XtDisplay(w), XtWindow(w), &root, &x, &y, &width, &height, &border, &depth);
    XWindowAttributes attributes{};
    XGetWindowAttributes(XtDisplay(w), XtWindow(w), &attributes);
    // IsViewable needs every ancestor to be mapped too, so a mapped window inside an unmapped
    // shell reads "unviewable".
    return Geometry(x, y, width, height, border) +
           (attributes.map_state == IsViewable ? " viewable" : " unviewable");
}

std::string Reply(XtGeometryResult result, const XtWidgetGeometry &reply) {
    std::ostringstream os;
    os << (result == XtGeometryYes ? "yes" : result == XtGeometryAlmost ? "almost" : "no");
    // Only the fields flagged in request_mode are part of the answer; a reply without a width
    // prints none.
    if (reply.request_mode & CWWidth)
        os << " w" << reply.width;
    if (reply.request_mode & CWHeight)
        os << " h" << reply.height;
    return os.str();
}

void Read(std::ostream &os, int step, const Made &m) {
    // The record from Xm/ListP.h gives what the resources read below do not: the visible count
    // last set, the line height, each line's own height and the scroll bars.
    const auto lw = reinterpret_cast<XmListWidget>(m.list);
    const XmListPart &lp = lw->list;
    int visible = 0, count = 0, top = 0;
    XtVaGetValues(m.list, XmNvisibleItemCount, &visible, XmNitemCount, &count,
                  XmNtopItemPosition, &top, nullptr);
    os << "step " << step << " " << m.c->name << ": list " << CoreOf(m.list) << " window "
       << WindowOf(m.list);
    if (m.c->scrolled)
        os << " | scrolled window " << CoreOf(m.outer) << " window " << WindowOf(m.outer);
    os << " | visible " << visible << " last set " << lp.LastSetVizCount << " items " << count
       << " top " << top << " line " << lp.MaxItemHeight << " heights";
    // -1 stands for a line without an internal record, which keeps it distinct from an empty item
    // whose height is 0.
    for (int i = 0; i < lp.itemCount; ++i)
        os << " " << (lp.InternalList && lp.InternalList[i] ? lp.InternalList[i]->height : -1);
    // Tells a scroll bar that does not exist ("none") from one that exists but is unmanaged
    // ("off").
    auto managed = [](XmScrollBarWidget bar) {
        return bar == nullptr ? "none" : XtIsManaged(reinterpret_cast<Widget>(bar)) ? "on" : "off";
    };
    os << " | bars " << managed(lp.vScrollBar) << " " << managed(lp.hScrollBar) << "\n";
}

// Asks twice: with no proposal, for the size the list prefers, then with a proposal of 100x60. An
// answer of XtGeometryAlmost with only a height of 55 would print "almost h55".
void Query(std::ostream &os, int step, const Made &m) {
    XtWidgetGeometry preferred{};
    XtGeometryResult result = XtQueryGeometry(m.list, nullptr, &preferred);
    os << "step " << step << " " << m.c->name << ": preferred " << Reply(result, preferred);
    XtWidgetGeometry proposal{};
    proposal.request_mode = CWWidth | CWHeight;
    proposal.width = 100;
    proposal.height = 60;
    XtWidgetGeometry answer{};
    result = XtQueryGeometry(m.list, &proposal, &answer);
    os << "; at 100x60 " << Reply(result, answer) << "\n";
}

} // namespace

void Settle(Display *dpy, XtAppContext app) {
    // Handling events can send new requests, which bring new events, so each round syncs again and
    // it ends only when a sync leaves nothing pending. The limit of 1000 rounds keeps widgets that
    // go on answering each other from hanging the program.
    for (int round = 0; round < 1000; ++round) {
        XSync(dpy, False);
        if (!XtAppPending(app))
            return;
        // Checking first matters: XtAppProcessEvent blocks when nothing is pending.
        while (XtAppPending(app))
            XtAppProcessEvent(app, XtIMAll);
    }
}

std::string Run(Display *dpy, XtAppContext app, const Beside &beside) {
    Widget top = XtVaAppCreateShell("plain", "Plain", applicationShellWidgetClass, dpy,
                                    XtNgeometry, "+600+40", XtNallowShellResize, True, nullptr);
    Widget board = XtVaCreateManagedWidget("board", xmBulletinBoardWidgetClass, top,
                                           XmNmarginWidth, 0, XmNmarginHeight, 0, nullptr);
    Arg dialog_args[2];
    XtSetArg(dialog_args[0], XmNdefaultPosition, False);
    XtSetArg(dialog_args[1], XmNautoUnmanage, False);
    Widget form = XmCreateFormDialog(top, const_cast<String>("dialog"), dialog_args, 2);
    // XmCreateFormDialog returns the form; the shell around it is the widget that gets resized and
    // traced.
    Widget dialog = XtParent(form);
    Widget popup = XtVaCreatePopupShell("popup", overrideShellWidgetClass, top, XtNx, 40, XtNy,
                                        500, XtNallowShellResize, True, nullptr);

    std::vector<Made> made;
    // Iterates by reference because each Made keeps the address of c; a copy would dangle after
    // its turn of the loop.
    for (const ListCase &c : kCases) {
        Widget parent = c.holder == Holder::Board ? board : c.holder == Holder::Dialog ? form : popup;
        std::vector<XmString> items;
        Strings(c.items, items);
        // Holds the five arguments common to all lists plus x and y for the board, seven at most.
        Arg args[8];
        Cardinal n = 0;
        XtSetArg(args[n], XmNvisibleItemCount, c.visible); ++n;
        XtSetArg(args[n], XmNlistSpacing, c.spacing); ++n;
        XtSetArg(args[n], XmNscrollBarDisplayPolicy, c.scroll_bars); ++n;
        XtSetArg(args[n], XmNitems, items.data()); ++n;
        XtSetArg(args[n], XmNitemCount, static_cast<int>(items.size())); ++n;
        if (c.holder == Holder::Board) {
            XtSetArg(args[n], XmNx, c.x); ++n;
            XtSetArg(args[n], XmNy, c.y); ++n;
        }
        Widget list = c.scrolled ? XmCreateScrolledList(parent, const_cast<String>(c.name), args, n)
                                 : XmCreateList(parent, const_cast<String>(c.name), args, n);
        FreeStrings(items);
        Widget outer = c.scrolled ? XtParent(list) : list;
        if (c.holder == Holder::Dialog)
            XtVaSetValues(outer, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
                          XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                          XmATTACH_FORM, nullptr);
        XtManageChild(list);
        made.push_back({&c, list, outer});
    }
    // Both callbacks are optional, and calling an empty std::function would throw.
    if (beside.made)
        beside.made(board);

    std::ostringstream trace;
    int step = 0;
    // Ends a step: settles the changes, lets the caller act, settles again and reads every list.
    // With queries it then reads them all a second time under the same step number, so a query
    // that altered a list shows in the trace.
    auto readings = [&](bool queries) {
        Settle(dpy, app);
        if (beside.step)
            beside.step(step);
        Settle(dpy, app);
        trace << "step " << step << " dialog " << dialog->core.width << "x" << dialog->core.height
              << " popup " << popup->core.width << "x" << popup->core.height << "\n";
        for (const Made &m : made)
            Read(trace, step, m);
        if (queries) {
            for (const Made &m : made)
                Query(trace, step, m);
            Settle(dpy, app);
            for (const Made &m : made)
                Read(trace, step, m);
        }
        ++step;
    };
    auto each = [&](const std::function<void(const Made &)> &change) {
        for (const Made &m : made)
            change(m);
    };

    XtRealizeWidget(top);
    // Managing the form is what pops up its dialog shell.
    XtManageChild(form);
    XtPopup(popup, XtGrabNone);
    readings(true);

    // Resized, by their holders or directly.
    const Dimension heights[] = {150, 40, 61, 33};
    // Index 2 is bare, which has no scrolled window, so the 61 goes to the list itself; the other
    // three heights go to scrolled windows.
    for (int i = 0; i < 4; ++i)
        XtVaSetValues(made[i].outer, XmNheight, heights[i], nullptr);
    XtVaSetValues(dialog, XmNwidth, 240, XmNheight, 170, nullptr);
    XtVaSetValues(popup, XmNwidth, 160, XmNheight, 50, nullptr);
    readings(false);

    each([](const Made &m) { XtVaSetValues(m.list, XmNvisibleItemCount, 7, nullptr); });
    readings(false);

    // Lines with a height come to lists of empty items.
    each([](const Made &m) { AddItems(m.list, {"Apple", "Pear"}); });
    // The new items join the old ones: fruit now has five, bare six.
    readings(false);

    each([](const Made &m) { XtVaSetValues(m.list, XmNvisibleItemCount, 2, nullptr); });
    readings(true);

    // Only empty items again, by every list (fruit gets a spacing first).
    XtVaSetValues(made[3].list, XmNlistSpacing, 1, nullptr);
    each([](const Made &m) {
        // The list passes through having no items at all here, unlike with SetItems, which swaps
        // the table in one call.
        XmListDeleteAllItems(m.list);
        AddItems(m.list, {"", "", ""});
    });
    readings(false);

    each([](const Made &m) { XtVaSetValues(m.list, XmNvisibleItemCount, 5, nullptr); });
    readings(true);

    // Items with a height replace empty ones in place.
    each([](const Made &m) {
        std::vector<XmString> items;
        Strings({"Apple", "Pear"}, items);
        // Positions count from 1, so this replaces the first two of three empty items and leaves
        // Apple, Pear and an empty line.
        XmListReplaceItemsPos(m.list, items.data(), 2, 1);
        FreeStrings(items);
    });
    readings(true);

    // The items as a whole, empty ones and ones with a height, then smaller.
    each([](const Made &m) { SetItems(m.list, {"", "Plum", ""}); });
    readings(false);
    const Dimension smaller[] = {50, 25, 20, 90};
    // Not every size shrinks: fruit gets 90 after the 33 of the first resize.
    for (int i = 0; i < 4; ++i)
        XtVaSetValues(made[i].outer, XmNheight, smaller[i], nullptr);
    XtVaSetValues(dialog, XmNwidth, 200, XmNheight, 120, nullptr);
    XtVaSetValues(popup, XmNwidth, 120, XmNheight, 90, nullptr);
    readings(false);

    each([](const Made &m) { XtVaSetValues(m.list, XmNvisibleItemCount, 3, nullptr); });
    readings(true);

    // The dialog shell goes with top, its parent. Settling afterwards keeps leftover events from
    // reaching the caller.
    XtDestroyWidget(popup);
    XtDestroyWidget(top);
    Settle(dpy, app);
    return trace.str();
}

} // namespace plainlists
