// Vok combo box: preferred size, layout of the children, and the answers to
// the parent's queries and the children's requests.
//
// Row layout: [label][text field][gap][arrow], and with a static list the
// list's scrolled window below the text field, indented by the arrow width
// (in a box laid out as Motif's, from the left edge).

#include "ComboBoxI.h"
#include "MotifCompatI.h"

#include <algorithm>

namespace vok {
namespace {

// The arrow is as wide as it is high, or four fifths of that.
int ArrowWidth(const VokComboBoxPart &cb, int height) {
    return cb.square_arrow ? height : (4 * height) / 5;
}

// The gap between an editable text field and its drop-down arrow.
int ArrowSpacing(const VokComboBoxPart &cb, int arrow_width) {
    bool applies = cb.editable && cb.arrow_spacing_on && !cb.static_list;
    return applies ? arrow_width / 2 : 0;
}

XtWidgetGeometry Preferred(Widget child) {
    XtWidgetGeometry preferred{};
    XtQueryGeometry(child, nullptr, &preferred);
    return preferred;
}

Dimension BorderWidth(Widget child) {
    Dimension border = 0;
    XtVaGetValues(child, XtNborderWidth, &border, nullptr);
    return border;
}

// X windows cannot be empty: a child is never configured below 1 x 1.
Dimension AtLeastOne(int size) {
    return static_cast<Dimension>(std::clamp(size, 1, 0xFFFF));
}

// A sum of sizes as a size: as large as a Dimension goes, never wrapped
// round to a few pixels.
Dimension Saturated(int size) { return static_cast<Dimension>(std::clamp(size, 0, 0xFFFF)); }

Widget ScrolledWindow(const VokComboBoxPart &cb) { return XtParent(cb.list_ctrl); }

} // namespace

void CheckDropDownOffset(Widget w) {
    VokComboBoxPart &cb = Part(w);
    if (cb.drop_down_offset < 0)
        cb.drop_down_offset = static_cast<Position>(Preferred(cb.arrow_ctrl).width);
}

void DefaultGeometry(Widget w, Dimension *width, Dimension *height,
                     Dimension *text_width, Dimension *label_width) {
    VokComboBoxPart &cb = Part(w);
    XtWidgetGeometry text = Preferred(cb.edit_ctrl);
    XtWidgetGeometry arrow = Preferred(cb.arrow_ctrl);
    XtWidgetGeometry label = Preferred(cb.label_ctrl);

    int aw = ArrowWidth(cb, arrow.height);
    int preferred_width = 0;
    int preferred_height = text.height;
    *text_width = text.width;
    *label_width = label.width;

    if (cb.static_list) {
        CheckDropDownOffset(w);
        XtWidgetGeometry list = Preferred(ScrolledWindow(cb));
        // While the combo box is being made, its list does not widen it.
        if (cb.motif_layout)
            preferred_width = std::max<int>(MotifPreferredWidth(w, text), list.width);
        else if (cb.in_init)
            preferred_width = text.width;
        else
            preferred_width = std::max<int>(text.width, cb.drop_down_offset + list.width);
        preferred_height += list.height;
    } else if (cb.motif_layout) {
        preferred_width = MotifPreferredWidth(w, text);
    } else {
        preferred_width = text.width + aw + ArrowSpacing(cb, aw);
    }
    if (cb.show_label)
        preferred_width += label.width;

    *width = Saturated(preferred_width);
    *height = Saturated(preferred_height);
}

void DoLayout(Widget w) {
    VokComboBoxPart &cb = Part(w);
    Dimension text_border = 0, highlight = 0;
    XtVaGetValues(cb.edit_ctrl, XtNborderWidth, &text_border, XmNhighlightThickness,
                  &highlight, nullptr);

    int row_height = cb.static_list ? cb.edit_ctrl->core.height : w->core.height;
    int arrow_height = row_height - 2 * highlight;
    // A row with no height left for the arrow leaves it no width either.
    int aw = ArrowWidth(cb, std::max(arrow_height, 0));
    int label_width = cb.label_ctrl->core.width;
    int width = w->core.width;

    int text_width = cb.static_list ? width : width - aw - ArrowSpacing(cb, aw);
    int text_x = 0;
    if (cb.show_label) {
        text_x = label_width;
        text_width -= label_width;
    }
    text_width = std::max(text_width, 20);
    XtConfigureWidget(cb.edit_ctrl, static_cast<Position>(text_x), 0,
                      AtLeastOne(text_width), AtLeastOne(row_height), text_border);

    // The static list's arrow is laid out too, although it is never mapped.
    // Rows too low for an arrow still give it a 1 x 1 window at the right
    // edge.  Only the arrow's own window is held at that size; the text
    // field and the static list keep the arrow width computed from the row.
    int arrow_width = std::max(aw, 1);
    XtConfigureWidget(cb.arrow_ctrl, static_cast<Position>(width - arrow_width),
                      static_cast<Position>(highlight), AtLeastOne(arrow_width),
                      AtLeastOne(arrow_height), BorderWidth(cb.arrow_ctrl));

    if (cb.show_label)
        XtConfigureWidget(cb.label_ctrl, 0, 0, AtLeastOne(label_width),
                          AtLeastOne(row_height), BorderWidth(cb.label_ctrl));

    if (cb.static_list) {
        int height = w->core.height;
        const int indent = cb.motif_layout ? 0 : aw;
        int list_width = width > indent + text_x ? width - indent - text_x : 10;
        int list_height = height > row_height ? height - row_height : 10;
        XtConfigureWidget(ScrolledWindow(cb), static_cast<Position>(text_x + indent),
                          static_cast<Position>(row_height), AtLeastOne(list_width),
                          AtLeastOne(list_height), 0);
    } else if (cb.list_visible) {
        DoDropDownLayout(w);
    }
}

XtGeometryResult QueryGeometry(Widget w, XtWidgetGeometry *proposed,
                               XtWidgetGeometry *preferred) {
    XtGeometryResult answer = XtGeometryYes;
    Guard("QueryGeometry", [&] {
        proposed->request_mode &= CWWidth | CWHeight;
        if (proposed->request_mode == 0)
            return;

        Dimension width = 0, height = 0, text_width = 0, label_width = 0;
        DefaultGeometry(w, &width, &height, &text_width, &label_width);
        if ((proposed->request_mode & CWWidth) && proposed->width < width) {
            preferred->width = width;
            preferred->request_mode |= CWWidth;
            answer = XtGeometryAlmost;
        }
        if ((proposed->request_mode & CWHeight) && proposed->height < height) {
            preferred->height = height;
            preferred->request_mode |= CWHeight;
            answer = XtGeometryAlmost;
        }
    });
    return answer;
}

void Resize(Widget w) {
    Guard("Resize", [&] { DoLayout(w); });
}

namespace {

// Asks the combo box's parent for a new size on behalf of a child.  A
// query-only request of the child is passed on as a query and lays nothing
// out.
XtGeometryResult AskParent(Widget w, XtWidgetGeometry request, bool query_only,
                           bool retry_almost) {
    if (query_only)
        request.request_mode |= XtCWQueryOnly;
    XtWidgetGeometry reply{};
    XtGeometryResult answer = XtMakeGeometryRequest(w, &request, &reply);
    if (answer == XtGeometryAlmost && retry_almost) {
        // The compromise holds only where the parent flagged it; the other
        // dimension stays as asked (an unflagged one reads 0 here).
        if (reply.request_mode & CWWidth)
            request.width = reply.width;
        if (reply.request_mode & CWHeight)
            request.height = reply.height;
        answer = XtMakeGeometryRequest(w, &request, &reply);
    }
    if (answer == XtGeometryYes && !query_only)
        DoLayout(w);
    return answer;
}

// The static list's scrolled window wants another size: the combo box grows
// or shrinks around it.
XtGeometryResult ListRequest(Widget w, Widget scrolled, const XtWidgetGeometry *request) {
    VokComboBoxPart &cb = Part(w);
    XtWidgetGeometry text = Preferred(cb.edit_ctrl);
    Dimension width = 0, height = 0, text_width = 0, label_width = 0;
    DefaultGeometry(w, &width, &height, &text_width, &label_width);
    CheckDropDownOffset(w);

    XtGeometryMask mode = request->request_mode & ~XtCWQueryOnly;
    if (mode != 0) {
        // A dimension the request leaves out stays as the window has it now.
        int list_width = (mode & CWWidth) ? request->width : scrolled->core.width;
        int list_height = (mode & CWHeight) ? request->height : scrolled->core.height;
        const int indent = cb.motif_layout ? 0 : cb.drop_down_offset;
        width = Saturated(std::max<int>(width, indent + label_width + list_width));
        height = Saturated(list_height + text.height);
    }
    XtWidgetGeometry ask{};
    ask.request_mode = CWWidth | CWHeight;
    ask.width = width;
    ask.height = height;
    return AskParent(w, ask, request->request_mode & XtCWQueryOnly, true);
}

// The shown label wants another width: the combo box's preferred width with
// the label's part replaced.
XtGeometryResult LabelRequest(Widget w, Widget label, const XtWidgetGeometry *request) {
    Dimension width = 0, height = 0, text_width = 0, label_width = 0;
    DefaultGeometry(w, &width, &height, &text_width, &label_width);
    XtWidgetGeometry ask{};
    ask.request_mode = CWWidth;
    ask.width = Saturated(width - label_width + request->width);

    // A manager that answers Yes has made the change: the label takes its
    // new width before the layout that follows reads it (Xt then resizes its
    // window), and gets the old one back when the parent refuses.
    bool query_only = request->request_mode & XtCWQueryOnly;
    Dimension old_width = label->core.width;
    if (!query_only)
        label->core.width = request->width;
    XtGeometryResult answer = AskParent(w, ask, query_only, false);
    if (answer != XtGeometryYes)
        label->core.width = old_width;
    return answer;
}

// The reply to a child that is answered Almost.  The combo box has no
// compromise of its own to offer: its size is its parent's to give, and the
// parent's compromise is spent on the one retry (or, for the label, not
// taken).  The reply flags nothing and holds the child's current geometry,
// so a child that takes it as it stands keeps its size, and one that asks
// again with it asks for nothing.
void NoCompromise(Widget child, XtWidgetGeometry *reply) {
    if (reply == nullptr)
        return;
    *reply = XtWidgetGeometry{}; // request_mode 0, no sibling
    reply->x = child->core.x;
    reply->y = child->core.y;
    reply->width = child->core.width;
    reply->height = child->core.height;
    reply->border_width = child->core.border_width;
    reply->stack_mode = XtSMDontChange;
}

} // namespace

XtGeometryResult GeometryManager(Widget child, XtWidgetGeometry *request,
                                 XtWidgetGeometry *reply) {
    XtGeometryResult answer = XtGeometryNo;
    Guard("GeometryManager", [&] {
        Widget w = XtParent(child);
        VokComboBoxPart &cb = Part(w);
        if (cb.static_list && child == ScrolledWindow(cb))
            answer = ListRequest(w, child, request);
        else if (child == cb.label_ctrl && cb.show_label &&
                 (request->request_mode & CWWidth))
            answer = LabelRequest(w, child, request);
        if (answer == XtGeometryAlmost)
            NoCompromise(child, reply);
    });
    return answer;
}

} // namespace vok
