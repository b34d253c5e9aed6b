// The accessible resources: accessibleName and accessibleDescription of the
// combo box and the Canvus, the widget's own copies, and accessibleLabel of
// the combo box, a label tied to it that is forgotten when it goes.  Set at
// creation, from the resource database and by XtSetValues at any time, read
// back by XtGetValues; each change is reported to the observer.  The
// sanitizer build checks that no copy is lost or kept of the caller's, and
// that no destroyed label is touched.

#include "ComboTest.h"

#include <Vok/Canvus.h>
#include <Vok/CanvusP.h>
#include <Vok/Observer.h>

#include <Xm/BulletinB.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>

#include <string>
#include <vector>

namespace {

using namespace combotest;

std::string StringOf(Widget w, const char *name) {
    String value = nullptr;
    XtVaGetValues(w, name, &value, nullptr);
    return value ? value : "(null)";
}

Widget LabelOf(Widget w) {
    Widget label = nullptr;
    XtVaGetValues(w, XmNaccessibleLabel, &label, nullptr);
    return label;
}

class Accessible : public voktest::XTestCase {
protected:
    void SetUp() override {
        XTestCase::SetUp();
        VokSetObserver(
            [](const VokObservation *o, XtPointer client) {
                if (o->change == VokObservedName)
                    static_cast<Accessible *>(client)->renamed.push_back(XtName(o->widget));
            },
            this);
    }
    void TearDown() override {
        XTestCase::TearDown();
        VokSetObserver(nullptr, nullptr);
    }
    // The widgets whose names changed, in order, taken.
    std::vector<std::string> Renamed() {
        std::vector<std::string> taken;
        taken.swap(renamed);
        return taken;
    }
    std::vector<std::string> renamed;
};

// The strings given at creation are copied: the caller's buffers may go.
TEST_F(Accessible, CreationCopiesTheStrings) {
    Widget label = XtVaCreateManagedWidget("sizeLabel", xmLabelWidgetClass, board, nullptr);
    std::string name = "Size", description = "The size of the shirt";
    Widget combo = Create(board, {{XmNaccessibleName, reinterpret_cast<XtArgVal>(name.data())},
                                  {XmNaccessibleDescription,
                                   reinterpret_cast<XtArgVal>(description.data())},
                                  {XmNaccessibleLabel, reinterpret_cast<XtArgVal>(label)}});
    Widget canvus = XtVaCreateManagedWidget("canvus", canvusWidgetClass, board, XmNaccessibleName,
                                            name.data(), XmNaccessibleDescription,
                                            description.data(), nullptr);
    String kept = nullptr;
    XtVaGetValues(combo, XmNaccessibleName, &kept, nullptr);
    EXPECT_NE(kept, name.data());
    name.assign(name.size(), 'x'); // the caller's buffer changes (and goes)
    description.assign(description.size(), 'y');
    name.clear();
    name.shrink_to_fit();
    EXPECT_EQ(StringOf(combo, XmNaccessibleName), "Size");
    EXPECT_EQ(StringOf(combo, XmNaccessibleDescription), "The size of the shirt");
    EXPECT_EQ(LabelOf(combo), label);
    EXPECT_EQ(StringOf(canvus, XmNaccessibleName), "Size");
    EXPECT_EQ(StringOf(canvus, XmNaccessibleDescription), "The size of the shirt");

    // Unset, they read as NULL.
    Widget plain = Create(board, {}, "plain");
    Widget plain_canvus = XtVaCreateManagedWidget("plainCanvus", canvusWidgetClass, board, nullptr);
    for (Widget w : {plain, plain_canvus}) {
        EXPECT_EQ(StringOf(w, XmNaccessibleName), "(null)");
        EXPECT_EQ(StringOf(w, XmNaccessibleDescription), "(null)");
    }
    EXPECT_EQ(LabelOf(plain), nullptr);
    EXPECT_EQ(Renamed(), std::vector<std::string>{}); // creation is no change
}

// Resource files name them as any other resource, the label by its name
// beside the combo box.
TEST_F(Accessible, FromTheResourceDatabase) {
    session().PutResource("*filed.accessibleName: Colour");
    session().PutResource("*VokComboBox.accessibleDescription: Pick one");
    session().PutResource("*filed.accessibleLabel: colourLabel");
    session().PutResource("*drawing.accessibleName: Plot");
    session().PutResource("*Canvus.accessibleDescription: Where the plot goes");
    Widget label = XtVaCreateManagedWidget("colourLabel", xmLabelGadgetClass, board, nullptr);
    Widget combo = Create(board, {}, "filed");
    Widget canvus = XtVaCreateManagedWidget("drawing", canvusWidgetClass, board, nullptr);
    EXPECT_EQ(StringOf(combo, XmNaccessibleName), "Colour");
    EXPECT_EQ(StringOf(combo, XmNaccessibleDescription), "Pick one");
    EXPECT_EQ(LabelOf(combo), label);
    EXPECT_EQ(StringOf(canvus, XmNaccessibleName), "Plot");
    EXPECT_EQ(StringOf(canvus, XmNaccessibleDescription), "Where the plot goes");
}

// XtSetValues at any time, realized or not: a new copy each, the old one
// freed, NULL taken; a value read back and given again is no change.
TEST_F(Accessible, SetValuesAtAnyTime) {
    Widget combo = Create(board, {{XmNaccessibleName, reinterpret_cast<XtArgVal>("One")}});
    Widget canvus = XtVaCreateManagedWidget("canvus", canvusWidgetClass, board, XmNy, 100,
                                            nullptr);
    for (bool realized : {false, true}) {
        SCOPED_TRACE(realized ? "realized" : "not realized");
        if (realized) {
            ShowShell();
            Renamed();
        }
        for (Widget w : {combo, canvus}) {
            std::string name = "Two", description = "Second";
            XtVaSetValues(w, XmNaccessibleName, name.data(), XmNaccessibleDescription,
                          description.data(), nullptr);
            name = "changed by the caller";
            description = "also";
            EXPECT_EQ(StringOf(w, XmNaccessibleName), "Two");
            EXPECT_EQ(StringOf(w, XmNaccessibleDescription), "Second");
            // The widget's own copy, given back to it.
            String own = nullptr;
            XtVaGetValues(w, XmNaccessibleName, &own, nullptr);
            XtVaSetValues(w, XmNaccessibleName, own, nullptr);
            EXPECT_EQ(StringOf(w, XmNaccessibleName), "Two");
            XtVaSetValues(w, XmNaccessibleName, nullptr, nullptr);
            EXPECT_EQ(StringOf(w, XmNaccessibleName), "(null)");
            EXPECT_EQ(StringOf(w, XmNaccessibleDescription), "Second");
        }
        // Reported only once a window shows the widget.
        EXPECT_EQ(Renamed(), realized ? (std::vector<std::string>{"combo", "combo", "canvus",
                                                                  "canvus"})
                                      : std::vector<std::string>{});
    }
}

// accessibleLabel takes a label, widget or gadget (and its subclasses),
// refuses anything else with a warning and keeps what it had, and moves
// its watch from one label to the next.
TEST_F(Accessible, TheLabelIsALabel) {
    Widget first = XtVaCreateManagedWidget("first", xmLabelWidgetClass, board, nullptr);
    Widget second = XtVaCreateManagedWidget("second", xmLabelGadgetClass, board, nullptr);
    Widget button = XtVaCreateManagedWidget("button", xmPushButtonWidgetClass, board, nullptr);
    Widget text = XtVaCreateManagedWidget("text", xmTextFieldWidgetClass, board, nullptr);
    Widget combo = Create(board, {{XmNaccessibleLabel, reinterpret_cast<XtArgVal>(first)}});
    ShowShell();
    Renamed();
    EXPECT_EQ(XtHasCallbacks(first, XmNdestroyCallback), XtCallbackHasSome);

    XtVaSetValues(combo, XmNaccessibleLabel, text, nullptr);
    EXPECT_EQ(TakeWarnings().size(), 1u);
    EXPECT_EQ(LabelOf(combo), first);
    EXPECT_EQ(Renamed(), std::vector<std::string>{});

    XtVaSetValues(combo, XmNaccessibleLabel, second, nullptr);
    EXPECT_EQ(LabelOf(combo), second);
    EXPECT_EQ(XtHasCallbacks(first, XmNdestroyCallback), XtCallbackHasNone);
    XtVaSetValues(combo, XmNaccessibleLabel, button, nullptr);
    EXPECT_EQ(LabelOf(combo), button);
    XtVaSetValues(combo, XmNaccessibleLabel, nullptr, nullptr);
    EXPECT_EQ(LabelOf(combo), nullptr);
    EXPECT_EQ(Renamed(), (std::vector<std::string>{"combo", "combo", "combo"}));

    // The labels given up are no longer watched: their destruction changes
    // nothing.
    XtDestroyWidget(first);
    XtDestroyWidget(second);
    XtDestroyWidget(button);
    Pump();
    EXPECT_EQ(Renamed(), std::vector<std::string>{});
    // Refused at creation too.
    Widget refused = Create(board, {{XmNaccessibleLabel, reinterpret_cast<XtArgVal>(text)}},
                            "refused");
    EXPECT_EQ(TakeWarnings().size(), 1u);
    EXPECT_EQ(LabelOf(refused), nullptr);
}

// A label destroyed before the combo box leaves no widget behind: the
// resource reads NULL, the name is reported changed, and the combo box's
// own destruction touches nothing of the label (the sanitizer build would
// see a freed one read).  Whichever goes first, and both at once, in
// either order of creation.
TEST_F(Accessible, ADestroyedLabelIsForgotten) {
    ShowShell();
    struct Case {
        const char *what;
        bool label_first_in_tree; // created before the combo box
        int destroy;              // 0: the label alone, 1: the combo box alone, 2: both at once
    } cases[] = {
        {"the label alone", true, 0},
        {"the combo box alone", true, 1},
        {"both at once, the label made first", true, 2},
        {"both at once, the combo box made first", false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Widget holder = XtVaCreateManagedWidget("holder", xmBulletinBoardWidgetClass, board,
                                                nullptr);
        Widget label = nullptr, combo = nullptr;
        if (c.label_first_in_tree)
            label = XtVaCreateManagedWidget("label", xmLabelWidgetClass, holder, nullptr);
        combo = Create(holder, {}, "combo");
        if (!c.label_first_in_tree)
            label = XtVaCreateManagedWidget("label", xmLabelWidgetClass, holder, XmNy, 60, nullptr);
        XtVaSetValues(combo, XmNaccessibleLabel, label, nullptr);
        Pump();
        Renamed();
        switch (c.destroy) {
        case 0:
            XtDestroyWidget(label);
            Pump();
            EXPECT_EQ(LabelOf(combo), nullptr);
            EXPECT_EQ(Renamed(), std::vector<std::string>{"combo"});
            break;
        case 1:
            XtDestroyWidget(combo);
            Pump();
            EXPECT_EQ(XtHasCallbacks(label, XmNdestroyCallback), XtCallbackHasNone);
            break;
        default:
            break;
        }
        XtDestroyWidget(holder);
        Pump();
        EXPECT_EQ(Renamed(), std::vector<std::string>{});
    }
}

} // namespace
