// Vok combo box: its list.  A class of its own below XmList, private to the
// combo box, so that its answers to geometry queries and resizes apply to
// the combo box's lists alone and no other XmList of the program runs them;
// its class name stays "XmList", so that resource files naming the class
// match it, and XmIsList holds.  The list is made in a scrolled window as
// XmCreateScrolledList makes one.

#include "ComboBoxI.h"

#include <Xm/ListP.h>
#include <Xm/ScrolledW.h>

#include <algorithm>

namespace vok {
namespace {

// The combo box whose list this is: the scrolled window's parent, or the
// drop-down shell's.  Null while the combo box has not yet taken the list
// as its own (during its creation): the list then answers as XmList does.
Widget ComboBoxOfList(Widget list) {
    Widget scrolled = XtParent(list);
    Widget holder = scrolled ? XtParent(scrolled) : nullptr;
    if (holder && XtIsShell(holder))
        holder = XtParent(holder);
    if (holder == nullptr || !XtIsSubclass(holder, vokComboBoxWidgetClass) ||
        Part(holder).list_ctrl != list)
        return nullptr;
    return holder;
}

// The list's frame above and below its lines: shadow, highlight, margin.
int ListFrameHeight(Widget list) {
    const auto lw = reinterpret_cast<XmListWidget>(list);
    return 2 * (lw->primitive.shadow_thickness + lw->list.HighlightThickness +
                lw->list.margin_height);
}

// The height of count lines of no height: their spacing alone.  Wide
// enough for any count an application can give.
long long SpacingOfLines(int count, int spacing) {
    return (static_cast<long long>(count) - 1) * spacing;
}

bool OnlyItemsWithoutHeight(const XmListPart &lp) {
    if (lp.itemCount <= 0 || lp.items == nullptr || lp.spacing != 0)
        return false;
    for (int i = 0; i < lp.itemCount; ++i) {
        Dimension width = 0, height = 0;
        if (lp.items[i] != nullptr)
            XmStringExtent(lp.font, lp.items[i], &width, &height);
        if (height != 0)
            return false;
    }
    return true;
}

// True when the extents XmList keeps of its items give its lines no height.
bool KeptLinesHaveNoHeight(const XmListPart &lp) {
    if (lp.itemCount <= 0 || lp.InternalList == nullptr)
        return false;
    for (int i = 0; i < lp.itemCount; ++i)
        if (lp.InternalList[i] != nullptr && lp.InternalList[i]->height != 0)
            return false;
    return true;
}

// Measures the items again into the extents XmList keeps of them.
void RemeasureItems(XmListPart &lp) {
    if (lp.items == nullptr)
        return;
    for (int i = 0; i < lp.itemCount; ++i) {
        Element *element = lp.InternalList[i];
        if (element != nullptr && lp.items[i] != nullptr)
            XmStringExtent(lp.font, lp.items[i], &element->width, &element->height);
    }
}

// XmList's geometry query, under the scroll bar policy XmAS_NEEDED and for a
// proposal of a size, counts the lines that fit into the proposed height by
// adding up the line pitch: the tallest item's height plus the list
// spacing.  A list that holds only items of no height (empty strings) with
// no spacing has a pitch of 0, and the count never ends; the scrolled window
// asks so at its layouts, of a drop-down list at every change of its items.
// The combo box's list is answered here in that state: every line fits into
// any height, so the proposal is taken.  The vertical scroll bar stays
// XmList's to show or hide: XmList wants it for a list shorter than its
// count of lines (a pitch of 0 makes each line a pixel), and taking it down
// here undid that at every layout, which then never came to rest.  The
// list measures its items only inside its query, so the state is read from
// the items themselves; the first item with a height ends the search.
bool CountsEndlessly(Widget list, const XtWidgetGeometry *proposed) {
    const XmListPart &lp = reinterpret_cast<XmListWidget>(list)->list;
    return proposed != nullptr && (proposed->request_mode & (CWWidth | CWHeight)) != 0 &&
           lp.ScrollBarDisplayPolicy == XmAS_NEEDED && OnlyItemsWithoutHeight(lp);
}

// The query itself counts with the extents XmList keeps of its items, and
// XmListReplaceItemsPos keeps the old ones of items replaced while nothing
// is selected: a list of empty items that items with a height replaced
// still has lines of no height there (a pitch of 0, or of the spacing
// alone).  Before any query (the preferred size too) those kept extents are
// taken afresh from the items whenever none of them has a height.
XtGeometryResult ListQueryGeometry(Widget list, XtWidgetGeometry *proposed,
                                   XtWidgetGeometry *preferred) {
    const XtGeometryHandler query = xmListWidgetClass->core_class.query_geometry;
    Widget w = ComboBoxOfList(list);
    if (w == nullptr)
        return query(list, proposed, preferred);
    bool answered = false;
    XmListPart &lp = reinterpret_cast<XmListWidget>(list)->list;
    const int last_set = lp.LastSetVizCount;
    Guard("ListQueryGeometry", [&] {
        if (KeptLinesHaveNoHeight(lp))
            RemeasureItems(lp);
        if (!CountsEndlessly(list, proposed))
            return;
        preferred->request_mode = 0;
        answered = true;
    });
    if (answered)
        return XtGeometryYes;
    const XtGeometryResult result = query(list, proposed, preferred);
    // A query of the preferred size makes the count XmList last took from
    // its height the one it was asked for.  Lines of no height give no
    // count (XmList then takes the height in pixels for one): the combo
    // box's lists keep the count they were asked for.
    Guard("ListQueryGeometry", [&] {
        if (lp.MaxItemHeight == 0 && lp.itemCount > 0 && last_set > 0 &&
            (lp.spacing == 0 || !Part(w).static_list)) {
            lp.LastSetVizCount = last_set;
            lp.visibleItemCount = last_set;
        }
    });
    return result;
}

// XmList takes its count of visible lines from its height at each resize,
// dividing by the line pitch.  A pitch of 0 (only items of no height) makes
// any height one line, and XmList keeps that count as the one it was given:
// a drop-down list made with only an empty item showed one line for good.
// Lines of no height have no count to take from a height, so the combo
// box's lists keep the count they had; a drop-down list's too when the list
// spacing alone makes its pitch (a line a pixel or a few: a count of
// dozens).  A drop-down list's height follows its own requests alone, and
// one with no more room than that of its count of lines of no height was
// measured while they had none: once they have a height, that height gives
// no count either, and the list keeps the one it was asked for until it
// takes the height of that count (RefitDropDownList, or XmList's own new
// size at the next change of its items).
void ListResize(Widget list) {
    XmListPart &lp = reinterpret_cast<XmListWidget>(list)->list;
    const int visible = lp.visibleItemCount, last_set = lp.LastSetVizCount;
    xmListWidgetClass->core_class.resize(list);
    Guard("ListResize", [&] {
        MotifMayHaveDraw(list);
        Widget w = ComboBoxOfList(list);
        if (lp.itemCount <= 0 || w == nullptr)
            return;
        const bool drop_down = !Part(w).static_list;
        const int height = list->core.height, frame = ListFrameHeight(list);
        const bool no_line_height =
            lp.MaxItemHeight + lp.spacing == 0 || (lp.MaxItemHeight == 0 && drop_down);
        const bool measured_without =
            drop_down && (height <= frame || (last_set > 1 && height == frame + SpacingOfLines(
                                                                                 last_set,
                                                                                 lp.spacing)));
        if (no_line_height || measured_without) {
            lp.visibleItemCount = visible;
            lp.LastSetVizCount = last_set;
        }
    });
}

// The class of the combo box's lists: XmList's in all but the two methods.
// Xt compiles and fills in class records at class initialization: it must
// stay mutable.
XmListClassRec listClassRec = {
    {
        /* superclass            */ reinterpret_cast<WidgetClass>(&xmListClassRec),
        /* class_name            */ const_cast<String>("XmList"),
        /* widget_size           */ sizeof(XmListRec),
        /* class_initialize      */ nullptr,
        /* class_part_initialize */ nullptr,
        /* class_inited          */ False,
        /* initialize            */ nullptr,
        /* initialize_hook       */ nullptr,
        /* realize               */ XtInheritRealize,
        /* actions               */ nullptr,
        /* num_actions           */ 0,
        /* resources             */ nullptr,
        /* num_resources         */ 0,
        /* xrm_class             */ NULLQUARK,
        /* compress_motion       */ True,
        /* compress_exposure     */ XtExposeCompressMaximal | XtExposeNoRegion,
        /* compress_enterleave   */ True,
        /* visible_interest      */ False,
        /* destroy               */ nullptr,
        /* resize                */ ListResize,
        /* expose                */ XtInheritExpose,
        /* set_values            */ nullptr,
        /* set_values_hook       */ nullptr,
        /* set_values_almost     */ XtInheritSetValuesAlmost,
        /* get_values_hook       */ nullptr,
        /* accept_focus          */ XtInheritAcceptFocus,
        /* version               */ XtVersion,
        /* callback_private      */ nullptr,
        /* tm_table              */ XtInheritTranslations,
        /* query_geometry        */ ListQueryGeometry,
        /* display_accelerator   */ XtInheritDisplayAccelerator,
        /* extension             */ nullptr,
    },
    {
        /* border_highlight      */ XmInheritBorderHighlight,
        /* border_unhighlight    */ XmInheritBorderUnhighlight,
        /* translations          */ XtInheritTranslations,
        /* arm_and_activate      */ XmInheritArmAndActivate,
        /* syn_resources         */ nullptr,
        /* num_syn_resources     */ 0,
        /* extension             */ nullptr,
    },
    {
        /* extension             */ nullptr,
    },
};

// XmCreateScrolledList's list takes its scrolled window along when it goes.
void DestroyScrolledWindow(Widget list, XtPointer, XtPointer) {
    Guard("DestroyScrolledWindow", [&] { XtDestroyWidget(XtParent(list)); });
}

} // namespace

WidgetClass ComboBoxListClass() { return reinterpret_cast<WidgetClass>(&listClassRec); }

Widget CreateComboBoxList(Widget parent, ArgList args, Cardinal num_args) {
    // The scrolled window as XmCreateScrolledList makes it: managed, named
    // after the list, given the list's arguments and then the four it
    // forces (see XmCreateScrolledList(3)).
    Arg forced[4];
    Cardinal n = 0;
    XtSetArg(forced[n], XmNscrollingPolicy, XmAPPLICATION_DEFINED); ++n;
    XtSetArg(forced[n], XmNvisualPolicy, XmVARIABLE); ++n;
    XtSetArg(forced[n], XmNscrollBarDisplayPolicy, XmSTATIC); ++n;
    XtSetArg(forced[n], XmNshadowThickness, 0); ++n;
    XtPtr<Arg> window_args(XtMergeArgLists(args, num_args, forced, n));
    Widget scrolled = XtCreateManagedWidget("listSW", xmScrolledWindowWidgetClass, parent,
                                            window_args.get(), num_args + n);
    Widget list = XtCreateWidget("list", ComboBoxListClass(), scrolled, args, num_args);
    XtAddCallback(list, XmNdestroyCallback, DestroyScrolledWindow, nullptr);
    return list;
}

// XmList asks for a new size only where it sees the tallest line change.
// The extents of items measured afresh at a query, and a count set while
// the lines had no height, leave a drop-down list at the height of lines
// of no height, or with a count XmList took from a height while its lines
// had none.  Once the lines have a height, such a list is given the height
// of the count it was asked for, and takes its count from that height.
void RefitDropDownList(Widget w) {
    VokComboBoxPart &cb = Part(w);
    Widget list = cb.list_ctrl;
    if (cb.static_list || list == nullptr)
        return;
    const auto lw = reinterpret_cast<XmListWidget>(list);
    XmListPart &lp = lw->list;
    const int wanted = lp.LastSetVizCount;
    if (wanted <= 0 || lp.itemCount <= 0 || lp.InternalList == nullptr)
        return;
    // Each height XmList takes gives it both counts: apart, or at the height
    // of lines of no height, they tell of a count taken while the lines had
    // none.
    const int frame = ListFrameHeight(list);
    const int height = list->core.height;
    const bool measured_without =
        height <= frame || height == frame + SpacingOfLines(wanted, lp.spacing);
    if (lp.visibleItemCount == wanted && !measured_without)
        return;
    Dimension line = lp.MaxItemHeight;
    if (line == 0) {
        if (KeptLinesHaveNoHeight(lp))
            RemeasureItems(lp);
        for (int i = 0; i < lp.itemCount; ++i)
            if (lp.InternalList[i] != nullptr)
                line = std::max(line, lp.InternalList[i]->height);
    }
    if (line == 0) {
        lp.visibleItemCount = wanted; // no height to take a count from
        return;
    }
    lp.MaxItemHeight = line;
    const long long fit = static_cast<long long>(wanted) * line + SpacingOfLines(wanted, lp.spacing) +
                          frame;
    const auto fitted = static_cast<Dimension>(std::clamp(fit, 1LL, 0xFFFFLL));
    if (list->core.height != fitted) {
        const unsigned char units = lw->primitive.unit_type;
        lw->primitive.unit_type = XmPIXELS;
        XtVaSetValues(list, XmNheight, fitted, nullptr);
        lw->primitive.unit_type = units;
    }
    if (list->core.height == fitted && lp.visibleItemCount != wanted)
        ListResize(list); // the count from the height it has now
}

// XmList asks for the size of its lines again when its tallest line
// changes.  XmListReplaceItemsPos compares the tallest line with the
// extents it kept of the replaced items (see ListQueryGeometry), so that
// items with a height replacing empty ones change nothing it looks at, and
// a layout that takes the extents afresh meanwhile asks for no size either.
// Where the lines had no height before the combo box's own replacement and
// have one after it, a drop-down list asks as XmList would have: for its
// preferred size, in pixels.  A static list keeps the room its combo box
// gives it; like a drop-down list that already has its size, it takes its
// count of lines from its height and is drawn with the new extents.
void ReplaceListItemsPos(Widget w, void (*replace)(Widget, XmString *, int, int),
                         XmString *items, int item_count, int position) {
    Widget list = Part(w).list_ctrl;
    const auto lw = reinterpret_cast<XmListWidget>(list);
    XmListPart &lp = lw->list;
    const bool had_no_height = KeptLinesHaveNoHeight(lp);
    replace(list, items, item_count, position);
    if (!had_no_height)
        return;
    Guard("ReplaceListItemsPos", [&] {
        if (KeptLinesHaveNoHeight(lp))
            RemeasureItems(lp);
        if (KeptLinesHaveNoHeight(lp))
            return; // empty items in place of empty ones
        XtWidgetGeometry preferred{};
        XtQueryGeometry(list, nullptr, &preferred); // takes the tallest line
        const Dimension width = list->core.width, height = list->core.height;
        if (!Part(w).static_list &&
            (preferred.request_mode & (CWWidth | CWHeight)) == (CWWidth | CWHeight) &&
            (preferred.width != width || preferred.height != height)) {
            const unsigned char units = lw->primitive.unit_type;
            lw->primitive.unit_type = XmPIXELS;
            XtVaSetValues(list, XmNwidth, preferred.width, XmNheight, preferred.height, nullptr);
            lw->primitive.unit_type = units;
        }
        if (list->core.width == width && list->core.height == height) {
            ListResize(list);
            if (XtIsRealized(list))
                XClearArea(XtDisplay(list), XtWindow(list), 0, 0, 0, 0, True);
        }
    });
}

} // namespace vok
