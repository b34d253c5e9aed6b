// Geometry of the combo box: preferred size, placement of the children as
// the X server has it, answers to the parent's queries and to the children's
// requests.

#include "ComboTest.h"

#include <Vok/ComboBoxP.h>

#include <X11/CompositeP.h>
#include <X11/IntrinsicP.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using combotest::Arrow;
using combotest::Create;
using combotest::Label;
using combotest::Part;
using combotest::Scrolled;
using combotest::Text;
using voktest::Rect;
using voktest::WindowGeometry;

// A parent whose answer to geometry requests the test chooses, and which
// records every request.  Yes grants the request as asked; Almost offers
// the compromise in `almost`, and, when `honours_compromise`, grants a
// request that asks for that compromise in the dimensions it flagged, as
// the toolkit's rules ask of a parent.  `manage_size`, when not 0 x 0, is
// the size the parent gives its children, by their size fields, as they are
// managed.
struct ParentPolicy {
    XtGeometryResult answer = XtGeometryYes;
    XtWidgetGeometry almost{};
    bool honours_compromise = false;
    Dimension manage_width = 0, manage_height = 0;
    std::vector<XtWidgetGeometry> requests;
};
ParentPolicy *g_policy = nullptr;

XtGeometryResult Grant(Widget child, const XtWidgetGeometry *request) {
    if (!(request->request_mode & XtCWQueryOnly)) {
        if (request->request_mode & CWWidth)
            child->core.width = request->width;
        if (request->request_mode & CWHeight)
            child->core.height = request->height;
    }
    return XtGeometryYes;
}

bool AsksForTheCompromise(const XtWidgetGeometry &request, const XtWidgetGeometry &offer) {
    auto same = [&](XtGeometryMask bit, Dimension asked, Dimension offered) {
        return !(offer.request_mode & bit) || ((request.request_mode & bit) && asked == offered);
    };
    return same(CWWidth, request.width, offer.width) &&
           same(CWHeight, request.height, offer.height);
}

XtGeometryResult ParentGeometryManager(Widget child, XtWidgetGeometry *request,
                                       XtWidgetGeometry *reply) {
    g_policy->requests.push_back(*request);
    switch (g_policy->answer) {
    case XtGeometryYes:
        return Grant(child, request);
    case XtGeometryAlmost:
        if (g_policy->honours_compromise && AsksForTheCompromise(*request, g_policy->almost))
            return Grant(child, request);
        if (reply)
            *reply = g_policy->almost;
        return XtGeometryAlmost;
    default:
        return XtGeometryNo;
    }
}

void ParentChangeManaged(Widget w) {
    if (!g_policy || g_policy->manage_width == 0)
        return;
    CompositeWidget parent = reinterpret_cast<CompositeWidget>(w);
    for (Cardinal i = 0; i < parent->composite.num_children; ++i) {
        Widget child = parent->composite.children[i];
        if (XtIsManaged(child) && !XtIsRealized(child)) {
            child->core.width = g_policy->manage_width;
            child->core.height = g_policy->manage_height;
        }
    }
}

struct ParentRec {
    CorePart core;
    CompositePart composite;
};

CompositeClassRec parentClassRec = {
    {
        /* superclass            */ (WidgetClass)&compositeClassRec,
        /* class_name            */ (String) "TestParent",
        /* widget_size           */ sizeof(ParentRec),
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
        /* compress_exposure     */ True,
        /* compress_enterleave   */ True,
        /* visible_interest      */ False,
        /* destroy               */ nullptr,
        /* resize                */ nullptr,
        /* expose                */ nullptr,
        /* set_values            */ nullptr,
        /* set_values_hook       */ nullptr,
        /* set_values_almost     */ XtInheritSetValuesAlmost,
        /* get_values_hook       */ nullptr,
        /* accept_focus          */ nullptr,
        /* version               */ XtVersion,
        /* callback_private      */ nullptr,
        /* tm_table              */ nullptr,
        /* query_geometry        */ nullptr,
        /* display_accelerator   */ nullptr,
        /* extension             */ nullptr,
    },
    {
        /* geometry_manager      */ ParentGeometryManager,
        /* change_managed        */ ParentChangeManaged,
        /* insert_child          */ XtInheritInsertChild,
        /* delete_child          */ XtInheritDeleteChild,
        /* extension             */ nullptr,
    },
};

class ComboBoxGeometry : public voktest::XTestCase {
protected:
    void SetUp() override {
        XTestCase::SetUp();
        g_policy = &policy;
        parent = XtVaCreateManagedWidget("parent", (WidgetClass)&parentClassRec, board,
                                         XtNwidth, 600, XtNheight, 400, nullptr);
    }
    void TearDown() override {
        XTestCase::TearDown();
        g_policy = nullptr;
    }

    static XtWidgetGeometry Preferred(Widget w) {
        XtWidgetGeometry g{};
        XtQueryGeometry(w, nullptr, &g);
        return g;
    }
    static Dimension PreferredWidth(Widget w) {
        XtWidgetGeometry proposed{};
        proposed.request_mode = CWWidth;
        proposed.width = 1;
        XtWidgetGeometry answer{};
        XtQueryGeometry(w, &proposed, &answer);
        return answer.width;
    }
    // Gives the combo box a new size the way its parent would.
    static void ResizeTo(Widget w, Dimension width, Dimension height) {
        XtResizeWidget(w, width, height, w->core.border_width);
    }

    ParentPolicy policy;
    Widget parent = nullptr;
};

// Non-square arrows are four fifths of their height, rounded down.
TEST_F(ComboBoxGeometry, ArrowWidthFollowsItsHeight) {
    Widget w = Create(parent);
    XtVaSetValues(Text(w), XmNhighlightThickness, 0, nullptr);
    ShowShell();
    struct Case {
        int height, width;
    } cases[] = {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {10, 8}, {24, 19}, {25, 20}, {27, 21}};
    for (const Case &c : cases) {
        ResizeTo(w, 200, static_cast<Dimension>(c.height));
        Pump();
        Rect arrow = WindowGeometry(Arrow(w));
        EXPECT_EQ(arrow.width, c.width) << "height " << c.height;
        EXPECT_EQ(arrow.height, c.height);
        EXPECT_EQ(arrow.x, 200 - c.width);
    }
}

// Rows with no height left for the arrow (arrow height 1 when it is not
// square, or none at all) give it no width: the text field, and a static
// list below it, keep the whole width; only the arrow's own window is held
// at 1 x 1, at the right edge.
TEST_F(ComboBoxGeometry, RowsTooLowForAnArrowLeaveItNoRoom) {
    struct Case {
        Boolean static_list, editable;
        int highlight, row_height;
    } cases[] = {
        {False, False, 0, 1}, {False, True, 0, 1}, {False, False, 2, 5},
        {False, False, 2, 4}, {False, True, 2, 3}, {True, False, 0, 1},
        {True, False, 2, 5},  {True, True, 2, 4},
    };
    for (const Case &c : cases) {
        Widget w = Create(parent, {{XmNstaticList, c.static_list}, {XmNeditable, c.editable}});
        XtVaSetValues(Text(w), XmNhighlightThickness, c.highlight, nullptr);
        ShowShell();
        Dimension row = static_cast<Dimension>(c.row_height);
        if (c.static_list) {
            XtConfigureWidget(Text(w), 0, 0, Text(w)->core.width, row,
                              Text(w)->core.border_width);
            ResizeTo(w, 200, 100);
        } else {
            ResizeTo(w, 200, row);
        }
        Pump();
        std::string what = "static " + std::to_string(c.static_list) + " editable " +
                           std::to_string(c.editable) + " highlight " +
                           std::to_string(c.highlight) + " row " + std::to_string(c.row_height);
        EXPECT_EQ(WindowGeometry(Text(w)), (Rect{0, 0, 200, c.row_height})) << what;
        Rect arrow = voktest::CoreGeometry(Arrow(w));
        EXPECT_EQ(arrow.x, 199) << what;
        EXPECT_EQ(arrow.width, 1) << what;
        EXPECT_EQ(arrow.height, 1) << what;
        if (c.static_list) {
            EXPECT_EQ(WindowGeometry(Scrolled(w)), (Rect{0, c.row_height, 200, 100 - c.row_height}))
                << what;
        }
        XtDestroyWidget(w);
        Pump();
    }
}

// Rows too low for an arrow, and combo boxes squeezed to 1 x 1, still give
// every child a window.
TEST_F(ComboBoxGeometry, TinySizesLayOutWithoutErrors) {
    for (Boolean static_list : {False, True}) {
        Widget w = Create(parent, {{XmNstaticList, static_list}, {XmNshowLabel, True}});
        ShowShell();
        for (Dimension size : {1, 2, 3, 4, 5}) {
            ResizeTo(w, size, size);
            Pump();
            for (Widget child : {Text(w), Arrow(w), Label(w), Scrolled(w)}) {
                if (child == Scrolled(w) && !static_list)
                    continue;
                Rect g = WindowGeometry(child);
                EXPECT_GE(g.width, 1);
                EXPECT_GE(g.height, 1);
            }
            // The text field is never narrower than 20.
            EXPECT_EQ(WindowGeometry(Text(w)).width, 20);
        }
        XtDestroyWidget(w);
        Pump();
    }
}

TEST_F(ComboBoxGeometry, CreatedTinyWithoutErrors) {
    Widget w = Create(parent, {{XtNwidth, 1}, {XtNheight, 1}});
    Widget s = Create(parent, {{XtNwidth, 1}, {XtNheight, 1}, {XmNstaticList, True}});
    ShowShell();
    EXPECT_EQ(WindowGeometry(w).width, 1);
    EXPECT_EQ(WindowGeometry(s).height, 1);
    EXPECT_EQ(WindowGeometry(Arrow(w)).width, 1);
}

// The worked examples: label 40 wide, text field highlight 2, 220 x 31.
TEST_F(ComboBoxGeometry, DropDownRowWithLabel) {
    struct Case {
        Boolean square;
        Rect text, arrow;
    } cases[] = {
        {False, {40, 0, 149, 31}, {199, 2, 21, 27}},
        {True, {40, 0, 140, 31}, {193, 2, 27, 27}},
    };
    for (const Case &c : cases) {
        Widget w =
            Create(parent, {{XmNeditable, True}, {XmNshowLabel, True}, {XmNsquareArrow, c.square}});
        ShowShell();
        Dimension highlight = 0;
        XtVaGetValues(Text(w), XmNhighlightThickness, &highlight, nullptr);
        ASSERT_EQ(highlight, 2);
        XtConfigureWidget(Label(w), 0, 0, 40, 31, 0);
        ResizeTo(w, 220, 31);
        Pump();
        EXPECT_EQ(WindowGeometry(Label(w)), (Rect{0, 0, 40, 31}));
        EXPECT_EQ(WindowGeometry(Text(w)), c.text) << "square " << int(c.square);
        EXPECT_EQ(WindowGeometry(Arrow(w)), c.arrow) << "square " << int(c.square);
        XtDestroyWidget(w);
        Pump();
    }
}

TEST_F(ComboBoxGeometry, StaticListBelowTheTextField) {
    Widget w = Create(parent, {{XmNstaticList, True}});
    ShowShell();
    XtConfigureWidget(Text(w), 0, 0, Text(w)->core.width, 31, Text(w)->core.border_width);
    ResizeTo(w, 220, 150);
    Pump();
    EXPECT_EQ(WindowGeometry(Text(w)), (Rect{0, 0, 220, 31}));
    EXPECT_EQ(voktest::CoreGeometry(Arrow(w)), (Rect{199, 2, 21, 27}));
    EXPECT_FALSE(voktest::Mapped(Arrow(w)));
    EXPECT_EQ(WindowGeometry(Scrolled(w)), (Rect{21, 31, 199, 119}));

    // No room below or beside: 10 for what is missing.
    ResizeTo(w, 15, 20);
    Pump();
    Rect list = WindowGeometry(Scrolled(w));
    EXPECT_EQ(list.width, 10);
    EXPECT_EQ(list.height, 10);
}

// A parent may size a child that has no window yet by its size fields
// alone, without a resize (this one does so as the toolkit manages its
// children, which happens as the windows are made): the static layout is
// redone as the combo box's window is made.
TEST_F(ComboBoxGeometry, RealizeLaysOutAStaticList) {
    policy.manage_width = 300;
    policy.manage_height = 200;
    Widget w = Create(parent, {{XmNstaticList, True}});
    ShowShell();
    ASSERT_EQ(WindowGeometry(w), (Rect{0, 0, 300, 200}));
    Rect text = WindowGeometry(Text(w));
    Rect list = WindowGeometry(Scrolled(w));
    EXPECT_EQ(text.width, 300);
    EXPECT_EQ(list.x + list.width, 300);
    EXPECT_EQ(list.y, text.height);
    EXPECT_EQ(list.y + list.height, 200);
}

// Only an editable drop-down combo box with spacing on has a gap.
TEST_F(ComboBoxGeometry, GapBetweenTextFieldAndArrow) {
    struct Case {
        Boolean editable, spacing, static_list;
        int text_width;
    } cases[] = {
        {True, True, False, 220 - 21 - 10},
        {False, True, False, 220 - 21},
        {True, False, False, 220 - 21},
        {True, True, True, 220},
    };
    for (const Case &c : cases) {
        Widget w = Create(parent, {{XmNeditable, c.editable},
                                   {XmNarrowSpacingOn, c.spacing},
                                   {XmNstaticList, c.static_list}});
        ShowShell();
        XtConfigureWidget(Text(w), 0, 0, Text(w)->core.width, 31, Text(w)->core.border_width);
        ResizeTo(w, 220, c.static_list ? 150 : 31);
        Pump();
        EXPECT_EQ(WindowGeometry(Text(w)).width, c.text_width)
            << "editable " << int(c.editable) << " spacing " << int(c.spacing) << " static "
            << int(c.static_list);
        XtDestroyWidget(w);
        Pump();
    }
}

TEST_F(ComboBoxGeometry, PreferredSizeOfADropDownRow) {
    struct Case {
        Boolean editable, show_label;
    } cases[] = {{False, False}, {True, False}, {True, True}, {False, True}};
    for (const Case &c : cases) {
        Widget w = Create(parent, {{XmNeditable, c.editable}, {XmNshowLabel, c.show_label}});
        XtWidgetGeometry text = Preferred(Text(w)), arrow = Preferred(Arrow(w)),
                         label = Preferred(Label(w));
        int aw = 4 * arrow.height / 5;
        int want = text.width + aw + (c.editable ? aw / 2 : 0) + (c.show_label ? label.width : 0);
        EXPECT_EQ(PreferredWidth(w), want)
            << "editable " << int(c.editable) << " label " << int(c.show_label);

        // The height is the text field's, whatever the arrow and label want.
        XtWidgetGeometry proposed{};
        proposed.request_mode = CWHeight;
        proposed.height = 1;
        XtWidgetGeometry answer{};
        EXPECT_EQ(XtQueryGeometry(w, &proposed, &answer), XtGeometryAlmost);
        EXPECT_EQ(answer.height, text.height);
        XtDestroyWidget(w);
    }
}

// Children that together want more than a Dimension holds make a combo box
// as large as a Dimension goes, not one whose size wrapped round to a few
// pixels: a text field within a few pixels of the largest width beside its
// arrow, a static list within a line of the largest height below its text
// field, and such sizes asked for afterwards by the list and the label.
TEST_F(ComboBoxGeometry, SizesPastTheLargestDimension) {
    // The text field's margin that brings it a few pixels short of 65535.
    Widget probe = Create(parent, {{XmNcolumns, 1}, {XmNmarginWidth, 30000}});
    const int base = Preferred(Text(probe)).width;
    XtDestroyWidget(probe);
    Widget wide =
        Create(parent, {{XmNcolumns, 1},
                        {XmNmarginWidth, static_cast<Dimension>(30000 + (65533 - base) / 2)}});
    const int text_width = Preferred(Text(wide)).width;
    ASSERT_GT(text_width, 65500);
    EXPECT_EQ(PreferredWidth(wide), 65535);
    EXPECT_EQ(wide->core.width, 65535);
    XtDestroyWidget(wide);

    // The visible count whose list alone would be a line short of 65535
    // pixels high, from the heights of lists of 100 and 200 lines.
    auto list_height = [&](int visible) {
        Widget w = Create(parent, {{XmNstaticList, True}, {XmNvisibleItemCount, visible}});
        const int height = Preferred(Scrolled(w)).height;
        XtDestroyWidget(w);
        return height;
    };
    const int at_100 = list_height(100), pitch = (list_height(200) - at_100) / 100;
    Widget row = Create(parent);
    const int text_height = Preferred(Text(row)).height;
    XtDestroyWidget(row);
    ASSERT_GT(pitch, 0);
    ASSERT_GT(text_height, pitch);
    const int visible = 100 + (65535 - at_100) / pitch;
    Widget tall = Create(parent, {{XmNstaticList, True}, {XmNvisibleItemCount, visible}});
    EXPECT_EQ(tall->core.height, 65535);
    XtDestroyWidget(tall);

    // Asked for afterwards: the scrolled window's height with the text
    // field's, and the label's width with the rest of the row.
    Widget static_box = Create(parent, {{XmNstaticList, True}});
    Widget labelled = Create(parent, {{XmNshowLabel, True}});
    ShowShell();
    policy.requests.clear();
    XtWidgetGeometry request{};
    request.request_mode = CWHeight;
    request.height = 65530;
    EXPECT_EQ(XtMakeGeometryRequest(Scrolled(static_box), &request, nullptr), XtGeometryYes);
    ASSERT_EQ(policy.requests.size(), 1u);
    EXPECT_EQ(policy.requests[0].height, 65535);

    policy.requests.clear();
    request.request_mode = CWWidth;
    request.width = 65530;
    EXPECT_EQ(XtMakeGeometryRequest(Label(labelled), &request, nullptr), XtGeometryYes);
    ASSERT_EQ(policy.requests.size(), 1u);
    EXPECT_EQ(policy.requests[0].width, 65535);
    XtDestroyWidget(static_box);
    XtDestroyWidget(labelled);
}

// A static list stands below the text field: the preferred height is both
// together, at creation and in answers to queries.
TEST_F(ComboBoxGeometry, PreferredHeightOfAStaticList) {
    for (int visible : {3, 12}) {
        Widget w = Create(parent, {{XmNstaticList, True}, {XmNvisibleItemCount, visible}});
        int want = Preferred(Text(w)).height + Preferred(Scrolled(w)).height;
        EXPECT_EQ(w->core.height, want) << visible << " visible items";
        XtWidgetGeometry proposed{};
        proposed.request_mode = CWHeight;
        proposed.height = static_cast<Dimension>(want - 1);
        XtWidgetGeometry answer{};
        EXPECT_EQ(XtQueryGeometry(w, &proposed, &answer), XtGeometryAlmost);
        EXPECT_EQ(answer.height, want) << visible << " visible items";
        proposed.height = static_cast<Dimension>(want);
        EXPECT_EQ(XtQueryGeometry(w, &proposed, &answer), XtGeometryYes);
        XtDestroyWidget(w);
    }
}

// While it is being made, a static-list combo box is as wide as its text
// field however wide its list; afterwards it asks for room for the list.
TEST_F(ComboBoxGeometry, StaticListWidthBeforeAndAfterCreation) {
    // The list gets its wide item from a resource file line, so that it is
    // there while the combo box is made.
    session().PutResource(
        "*wide*list.items: an item far wider than any text field would be on its own");
    session().PutResource("*wide*list.itemCount: 1");
    Widget w =
        combotest::CreateUnmanaged(parent, {{XmNstaticList, True}, {XmNshowLabel, True}}, "wide");
    int count = 0;
    XtVaGetValues(Part(w).list_ctrl, XmNitemCount, &count, nullptr);
    ASSERT_EQ(count, 1);

    // The size chosen at creation came from the text field and the label.
    XtWidgetGeometry text = Preferred(Text(w)), label = Preferred(Label(w));
    EXPECT_EQ(w->core.width, text.width + label.width);

    Dimension after = PreferredWidth(w);
    XtWidgetGeometry list = Preferred(Scrolled(w));
    EXPECT_GE(after, Part(w).drop_down_offset + list.width + label.width);
    EXPECT_GT(after, text.width + label.width);
}

TEST_F(ComboBoxGeometry, QueryAnswers) {
    Widget w = Create(parent);
    Dimension pw = PreferredWidth(w);
    XtWidgetGeometry ph = Preferred(Text(w));
    struct Case {
        XtGeometryMask mode;
        int width, height;
        XtGeometryResult answer;
        XtGeometryMask reply_mode;
    } cases[] = {
        {0, 0, 0, XtGeometryYes, 0},
        {CWWidth, pw - 1, 0, XtGeometryAlmost, CWWidth},
        {CWWidth, pw, 0, XtGeometryYes, 0},
        {CWWidth, pw + 50, 0, XtGeometryYes, 0},
        {CWHeight, 0, ph.height - 1, XtGeometryAlmost, CWHeight},
        {CWWidth | CWHeight, pw - 1, ph.height - 1, XtGeometryAlmost, CWWidth | CWHeight},
        {CWWidth | CWHeight, pw + 1, ph.height - 1, XtGeometryAlmost, CWHeight},
        // Position and border bits are not the combo box's to answer.
        {CWX | CWBorderWidth, 0, 0, XtGeometryYes, 0},
    };
    for (const Case &c : cases) {
        XtWidgetGeometry proposed{};
        proposed.request_mode = c.mode;
        proposed.width = static_cast<Dimension>(c.width);
        proposed.height = static_cast<Dimension>(c.height);
        XtWidgetGeometry reply{};
        reply.request_mode = 0;
        XtGeometryResult answer = XtQueryGeometry(w, &proposed, &reply);
        EXPECT_EQ(answer, c.answer) << "mode " << c.mode << " " << c.width << " x " << c.height;
        if (c.answer == XtGeometryAlmost) {
            EXPECT_EQ(reply.request_mode & (CWWidth | CWHeight), c.reply_mode);
            if (c.reply_mode & CWWidth) {
                EXPECT_EQ(reply.width, pw);
            }
            if (c.reply_mode & CWHeight) {
                EXPECT_EQ(reply.height, ph.height);
            }
        }
    }
    // No proposal at all.
    XtWidgetGeometry reply{};
    EXPECT_EQ(XtQueryGeometry(w, nullptr, &reply), XtGeometryYes);
}

TEST_F(ComboBoxGeometry, TextFieldAndArrowRequestsAreRefused) {
    Widget w = Create(parent, {{XmNshowLabel, False}});
    ShowShell();
    // (An unmanaged label is not the combo box's to answer: Xt grants it.)
    for (Widget child : {Text(w), Arrow(w)}) {
        Rect before = WindowGeometry(child);
        XtWidgetGeometry request{};
        request.request_mode = CWWidth | CWHeight;
        request.width = 333;
        request.height = 77;
        EXPECT_EQ(XtMakeGeometryRequest(child, &request, nullptr), XtGeometryNo)
            << XtName(child);
        Pump();
        EXPECT_EQ(WindowGeometry(child), before);
    }
    EXPECT_TRUE(policy.requests.empty());
}

// A shown label asking for a width: the combo box asks for its preferred
// width with the label's part replaced, and on Yes the label has it.
TEST_F(ComboBoxGeometry, ShownLabelWidthRequest) {
    Widget w = Create(parent, {{XmNshowLabel, True}, {XmNeditable, True}});
    ShowShell();
    Dimension pw = PreferredWidth(w);
    Dimension lw = Preferred(Label(w)).width;
    policy.requests.clear();

    XtWidgetGeometry request{};
    request.request_mode = CWWidth;
    request.width = static_cast<Dimension>(lw + 60);
    EXPECT_EQ(XtMakeGeometryRequest(Label(w), &request, nullptr), XtGeometryYes);
    Pump();
    ASSERT_EQ(policy.requests.size(), 1u);
    EXPECT_EQ(policy.requests[0].request_mode, CWWidth);
    EXPECT_EQ(policy.requests[0].width, pw + 60);
    EXPECT_EQ(w->core.width, pw + 60);
    EXPECT_EQ(WindowGeometry(Label(w)).width, lw + 60);
    EXPECT_EQ(WindowGeometry(Text(w)).x, lw + 60);

    // Refused by the parent: nothing moves, and the label is told No.
    policy.answer = XtGeometryNo;
    Rect label = WindowGeometry(Label(w)), text = WindowGeometry(Text(w));
    request.width = static_cast<Dimension>(lw + 100);
    EXPECT_EQ(XtMakeGeometryRequest(Label(w), &request, nullptr), XtGeometryNo);
    Pump();
    EXPECT_EQ(WindowGeometry(Label(w)), label);
    EXPECT_EQ(WindowGeometry(Text(w)), text);

    // Almost is passed on without a retry.
    policy.answer = XtGeometryAlmost;
    policy.almost.request_mode = CWWidth;
    policy.almost.width = 250;
    policy.requests.clear();
    EXPECT_EQ(XtMakeGeometryRequest(Label(w), &request, nullptr), XtGeometryAlmost);
    EXPECT_EQ(policy.requests.size(), 1u);
    EXPECT_EQ(WindowGeometry(Label(w)), label);

    // A request that asks for no width is refused.
    request.request_mode = CWHeight;
    request.height = 50;
    EXPECT_EQ(XtMakeGeometryRequest(Label(w), &request, nullptr), XtGeometryNo);
}

// The static list's scrolled window asking for a size: the combo box asks
// its parent to grow around it, once more on Almost, and lays out on Yes.
TEST_F(ComboBoxGeometry, StaticListSizeRequest) {
    Widget w = Create(parent, {{XmNstaticList, True}});
    ShowShell();
    Widget scrolled = Scrolled(w);
    XtWidgetGeometry text = Preferred(Text(w));
    Dimension lw = Preferred(Label(w)).width;
    Position offset = Part(w).drop_down_offset;
    policy.requests.clear();

    struct Case {
        XtGeometryMask mode;
        int width, height;  // what the scrolled window asks for
        int want_width, want_height; // what the combo box asks its parent for
    } cases[] = {
        {CWWidth | CWHeight, 400, 200, offset + lw + 400, 200 + text.height},
        // An unflagged dimension stays as the scrolled window has it now.
        {CWWidth, 420, 0, offset + lw + 420, -1},
        {CWHeight, 0, 180, -1, 180 + text.height},
    };
    for (const Case &c : cases) {
        policy.answer = XtGeometryYes;
        policy.requests.clear();
        int current_w = scrolled->core.width, current_h = scrolled->core.height;
        int preferred_w = PreferredWidth(w);
        XtWidgetGeometry request{};
        request.request_mode = c.mode;
        request.width = static_cast<Dimension>(c.width);
        request.height = static_cast<Dimension>(c.height);
        EXPECT_EQ(XtMakeGeometryRequest(scrolled, &request, nullptr), XtGeometryYes);
        Pump();
        ASSERT_EQ(policy.requests.size(), 1u);
        const XtWidgetGeometry &asked = policy.requests[0];
        EXPECT_EQ(asked.request_mode, CWWidth | CWHeight);
        int want_w = c.want_width >= 0 ? c.want_width : offset + lw + current_w;
        int want_h = c.want_height >= 0 ? c.want_height : current_h + text.height;
        EXPECT_EQ(asked.width, std::max<int>(preferred_w, want_w));
        EXPECT_EQ(asked.height, want_h);
        // Laid out for the granted size: the list fills the rest.
        EXPECT_EQ(w->core.width, asked.width);
        Rect list = WindowGeometry(scrolled);
        EXPECT_EQ(list.width, asked.width - list.x);
        EXPECT_EQ(list.height, w->core.height - Text(w)->core.height);
    }

    // Almost: asked once more with the compromise, then passed on.
    policy.answer = XtGeometryAlmost;
    policy.almost.request_mode = CWWidth | CWHeight;
    policy.almost.width = 300;
    policy.almost.height = 120;
    policy.requests.clear();
    XtWidgetGeometry request{};
    request.request_mode = CWWidth | CWHeight;
    request.width = 500;
    request.height = 300;
    EXPECT_EQ(XtMakeGeometryRequest(scrolled, &request, nullptr), XtGeometryAlmost);
    ASSERT_EQ(policy.requests.size(), 2u);
    EXPECT_EQ(policy.requests[1].width, 300);
    EXPECT_EQ(policy.requests[1].height, 120);

    // Refused: nothing changes.
    policy.answer = XtGeometryNo;
    Rect before = WindowGeometry(scrolled);
    EXPECT_EQ(XtMakeGeometryRequest(scrolled, &request, nullptr), XtGeometryNo);
    Pump();
    EXPECT_EQ(WindowGeometry(scrolled), before);
}

// The one retry after an Almost takes the parent's compromise only in the
// dimensions the parent flagged, and the request's own size in the other.
TEST_F(ComboBoxGeometry, RetryTakesOnlyTheFlaggedDimensions) {
    Widget w = Create(parent, {{XmNstaticList, True}});
    ShowShell();
    Widget scrolled = Scrolled(w);
    struct Case {
        XtGeometryMask mode;
        int width, height; // the parent's compromise
    } cases[] = {
        {CWWidth, 310, 0},
        {CWHeight, 0, 170},
        {CWWidth | CWHeight, 330, 150},
    };
    int size = 200;
    for (const Case &c : cases) {
        policy.answer = XtGeometryAlmost;
        policy.honours_compromise = true;
        policy.almost = XtWidgetGeometry{};
        policy.almost.request_mode = c.mode;
        policy.almost.width = static_cast<Dimension>(c.width);
        policy.almost.height = static_cast<Dimension>(c.height);
        policy.requests.clear();
        XtWidgetGeometry request{};
        request.request_mode = CWWidth | CWHeight;
        request.width = static_cast<Dimension>(size += 20);
        request.height = static_cast<Dimension>(size - 80);
        EXPECT_EQ(XtMakeGeometryRequest(scrolled, &request, nullptr), XtGeometryYes)
            << "mode " << c.mode;
        Pump();
        ASSERT_EQ(policy.requests.size(), 2u) << "mode " << c.mode;
        const XtWidgetGeometry &first = policy.requests[0], &retry = policy.requests[1];
        EXPECT_EQ(retry.request_mode, CWWidth | CWHeight);
        EXPECT_EQ(retry.width, (c.mode & CWWidth) ? c.width : first.width) << "mode " << c.mode;
        EXPECT_EQ(retry.height, (c.mode & CWHeight) ? c.height : first.height)
            << "mode " << c.mode;
        EXPECT_EQ(WindowGeometry(w), (Rect{0, 0, retry.width, retry.height}));
        Rect list = WindowGeometry(scrolled);
        EXPECT_EQ(list.x + list.width, retry.width);
        EXPECT_EQ(list.y + list.height, retry.height);
    }
}

// A child answered Almost finds in its reply no compromise (nothing
// flagged) and its own current geometry, never what its stack held.
TEST_F(ComboBoxGeometry, AlmostLeavesTheChildAnEmptyReply) {
    Widget w = Create(parent, {{XmNstaticList, True}, {XmNshowLabel, True}});
    ShowShell();
    policy.answer = XtGeometryAlmost;
    policy.almost.request_mode = CWWidth | CWHeight;
    policy.almost.width = 250;
    policy.almost.height = 140;
    for (Widget child : {Scrolled(w), Label(w)}) {
        Rect before = WindowGeometry(child);
        XtWidgetGeometry request{};
        request.request_mode = CWWidth | CWHeight;
        request.width = 420;
        request.height = 230;
        XtWidgetGeometry reply;
        std::memset(&reply, 0xA5, sizeof reply);
        EXPECT_EQ(XtMakeGeometryRequest(child, &request, &reply), XtGeometryAlmost)
            << XtName(child);
        EXPECT_EQ(reply.request_mode, 0u) << XtName(child);
        EXPECT_EQ((Rect{reply.x, reply.y, reply.width, reply.height}), before) << XtName(child);
        EXPECT_EQ(reply.border_width, child->core.border_width) << XtName(child);
        Pump();
        EXPECT_EQ(WindowGeometry(child), before) << XtName(child);
    }
}

// Children that grow by themselves under a parent that compromises: the
// list takes the compromise, the label, offered none, keeps its width.
TEST_F(ComboBoxGeometry, ChildrenGrowUnderACompromisingParent) {
    Widget w = Create(parent, {{XmNstaticList, True}, {XmNshowLabel, True}});
    ShowShell();
    policy.answer = XtGeometryAlmost;
    policy.honours_compromise = true;
    policy.almost.request_mode = CWWidth | CWHeight;
    policy.almost.width = 360;
    policy.almost.height = 180;

    Dimension label_width = Label(w)->core.width;
    XmString text = XmStringCreateLocalized(const_cast<char *>("a label much longer than before"));
    XtVaSetValues(Label(w), XmNlabelString, text, nullptr);
    XmStringFree(text);
    Pump();
    EXPECT_EQ(WindowGeometry(Label(w)).width, label_width);
    EXPECT_EQ(WindowGeometry(Text(w)).x, label_width);

    XmString item = XmStringCreateLocalized(
        const_cast<char *>("an item far wider than the list has been so far, by a lot"));
    policy.requests.clear();
    XmListAddItem(Part(w).list_ctrl, item, 0);
    XmStringFree(item);
    Pump();
    ASSERT_FALSE(policy.requests.empty());
    EXPECT_EQ(WindowGeometry(w), (Rect{0, 0, 360, 180}));
    Rect list = WindowGeometry(Scrolled(w));
    EXPECT_EQ(list.x + list.width, 360);
    EXPECT_EQ(list.y + list.height, 180);

    // A parent that grants nothing, not even its own compromise: the list
    // asks, is answered Almost with nothing to take, and stays as it is.
    policy.honours_compromise = false;
    policy.almost.width = 500;
    policy.almost.height = 300;
    policy.requests.clear();
    item = XmStringCreateLocalized(const_cast<char *>(
        "another item, wider still than the widest of the items before it, by far"));
    XmListAddItem(Part(w).list_ctrl, item, 0);
    XmStringFree(item);
    Pump();
    EXPECT_FALSE(policy.requests.empty());
    EXPECT_EQ(WindowGeometry(w), (Rect{0, 0, 360, 180}));
    EXPECT_EQ(WindowGeometry(Scrolled(w)), list);
}

// A query-only request is answered as the real one would be and moves
// nothing.
TEST_F(ComboBoxGeometry, QueryOnlyRequestsChangeNothing) {
    Widget w = Create(parent, {{XmNstaticList, True}, {XmNshowLabel, True}});
    ShowShell();
    Rect combo = WindowGeometry(w), list = WindowGeometry(Scrolled(w)),
         label = WindowGeometry(Label(w));
    policy.requests.clear();
    for (Widget child : {Scrolled(w), Label(w)}) {
        XtWidgetGeometry request{};
        request.request_mode = CWWidth | CWHeight | XtCWQueryOnly;
        request.width = 450;
        request.height = 250;
        XtWidgetGeometry reply{};
        EXPECT_EQ(XtMakeGeometryRequest(child, &request, &reply), XtGeometryYes) << XtName(child);
    }
    Pump();
    ASSERT_EQ(policy.requests.size(), 2u);
    for (const XtWidgetGeometry &asked : policy.requests)
        EXPECT_TRUE(asked.request_mode & XtCWQueryOnly);
    EXPECT_EQ(WindowGeometry(w), combo);
    EXPECT_EQ(WindowGeometry(Scrolled(w)), list);
    EXPECT_EQ(WindowGeometry(Label(w)), label);
}

// The offset of the list is the arrow's preferred width, resolved once.
TEST_F(ComboBoxGeometry, DropDownOffsetResolvedOnce) {
    Widget w = Create(parent, {{XmNstaticList, True}});
    Position first = Part(w).drop_down_offset;
    EXPECT_GT(first, 0);
    ShowShell();
    ResizeTo(w, 400, 300);
    PreferredWidth(w);
    EXPECT_EQ(Part(w).drop_down_offset, first);
    // A given offset is kept.
    Widget given = Create(parent, {{XmNstaticList, True}, {XmNdropDownOffset, 7}});
    EXPECT_EQ(Part(given).drop_down_offset, 7);
}

} // namespace
