// Drop-down list workloads: the Vok combo box beside Motif's XmComboBox
// (XmCreateDropDownComboBox) and the floor (an override shell holding a
// scrolled XmList, popped up with XtPopup), first without a window manager
// and then under twm (the argument "twm").
//
//   PopupClick[/twm]      ten items: from an XTest click on the arrow to the
//                         MapNotify of the list's shell
//   PopdownClick[/twm]    from the next click on the arrow to its UnmapNotify
//   PopupCall[/twm]       the same without the X input round trip: the
//   PopdownCall[/twm]     arrow's activation called directly (see
//                         ActivateArrow)
//   ListShow/100000       100 000 items: from an XTest click on the arrow to
//                         the list's shell mapped and the list's first
//                         Expose handled
//   PageDown/100000       100 000 items, the list shown: one Page_Down key
//                         through XTest, to idle
//
// Motif takes a pointer and a keyboard grab at each popup; this combo box
// and the floor take none.

#include "Runner.h"

#include <Vok/ComboBox.h>

#include <X11/Intrinsic.h>
#include <X11/keysym.h>
#include <Xm/List.h>

#include <stdexcept>
#include <string>

namespace vokbench {

namespace {

void NoteStructure(Widget, XtPointer, XEvent *, Boolean *) {}

// A box with a list ready to drop down.
class DropTrial : public Trial {
public:
    DropTrial(Kind kind, int n) : strings_(n) {
        box_ = MakeBox(kind, g.board, true);
        if (!box_.top)
            throw std::runtime_error("no box with a list");
        XmListAddItems(box_.list, strings_.items.data(), n, 0);
        XtRealizeWidget(box_.popup);
        // The shell's MapNotify and UnmapNotify, for the waits.
        XtAddEventHandler(box_.popup, StructureNotifyMask, False, NoteStructure, nullptr);
        DrainAll();
    }
    ~DropTrial() override {
        DestroyBox(box_);
        DrainAll();
    }

protected:
    bool Up(bool click) {
        if (click)
            ClickArrow(box_);
        else
            ActivateArrow(box_, true);
        return WaitFor(MapNotify, XtWindow(box_.popup));
    }
    bool Down(bool click) {
        if (click)
            ClickArrow(box_);
        else
            ActivateArrow(box_, false);
        return WaitFor(UnmapNotify, XtWindow(box_.popup));
    }
    static void Require(bool ok, const char *what) {
        if (!ok)
            throw std::runtime_error(std::string("the list did not ") + what);
    }

    Strings strings_;
    Box box_;
};

class PopTrial : public DropTrial {
public:
    PopTrial(Kind kind, bool popup, bool click) : DropTrial(kind, 10), popup_(popup), click_(click) {}
    // The pointer away from every box and list (a click leaves it on an
    // arrow, which another kind's list may cover), the focus in the window.
    void Enter() override {
        if (!click_)
            FocusWindow();
    }
    Sample Measure() override {
        const int reps = Quick() ? 3 : 5;
        PieceTimes times;
        for (int i = 0; i < reps; ++i) {
            if (popup_) {
                times.Start();
                Require(Up(click_), "pop up");
                times.Stop();
                DrainAll();
                Require(Down(click_), "pop down");
                DrainAll();
            } else {
                Require(Up(click_), "pop up");
                DrainAll();
                times.Start();
                Require(Down(click_), "pop down");
                times.Stop();
                DrainAll();
            }
        }
        return times.Result();
    }

private:
    bool popup_;
    bool click_;
};

class ListShowTrial : public DropTrial {
public:
    ListShowTrial(Kind kind, int n) : DropTrial(kind, n) {}
    Sample Measure() override {
        const int reps = Quick() ? 2 : 3;
        PieceTimes times;
        for (int i = 0; i < reps; ++i) {
            times.Start();
            ClickArrow(box_);
            const bool shown = WaitForAll(
                {{MapNotify, XtWindow(box_.popup)}, {Expose, XtWindow(box_.list)}});
            times.Stop();
            Require(shown, "show");
            DrainAll();
            Require(Down(true), "pop down");
            DrainAll();
        }
        return times.Result();
    }
};

class PageDownTrial : public DropTrial {
public:
    PageDownTrial(Kind kind, int n) : DropTrial(kind, n) { FocusWindow(); }
    void Enter() override {
        XmProcessTraversal(box_.text, XmTRAVERSE_CURRENT);
        DrainAll();
        Require(Up(true), "pop up");
        DrainAll();
    }
    Sample Measure() override {
        const int keys = Quick() ? 5 : 10;
        PieceTimes times;
        for (int i = 0; i < keys; ++i) {
            times.Start();
            TypeKey(XK_Page_Down);
            Drain();
            times.Stop();
        }
        return times.Result();
    }
    void Leave() override {
        Require(Down(true), "pop down");
        DrainAll();
    }
    Sample Extra() override {
        int top = 0;
        XtVaGetValues(box_.list, XmNtopItemPosition, &top, nullptr);
        if (top <= 1)
            throw std::runtime_error("Page_Down did not scroll the list");
        return {{"top_item", static_cast<double>(top)}};
    }
};

template <typename T, typename... Args>
void Add(const std::string &name, std::string arg, std::vector<Kind> kinds, bool twm,
         Args... args) {
    AddWorkload({name, std::move(arg), std::move(kinds),
                 [=](Kind kind) -> std::unique_ptr<Trial> {
                     return std::make_unique<T>(kind, args...);
                 },
                 twm, 0, 4});
}

} // namespace

// Without a window manager first, then under twm.
void RegisterDropDownWorkloads() {
    const std::vector<Kind> boxes = {Kind::Vok, Kind::Motif};
    const std::vector<Kind> all = {Kind::Vok, Kind::Motif, Kind::Floor};
    for (bool twm : {false, true}) {
        const std::string arg = twm ? "twm" : "";
        Add<PopTrial>("PopupClick", arg, boxes, twm, true, true);
        Add<PopTrial>("PopdownClick", arg, boxes, twm, false, true);
        Add<PopTrial>("PopupCall", arg, all, twm, true, false);
        Add<PopTrial>("PopdownCall", arg, all, twm, false, false);
    }
    Add<ListShowTrial>("ListShow", "100000", boxes, false, 100000);
    Add<PageDownTrial>("PageDown", "100000", boxes, false, 100000);
}

} // namespace vokbench
