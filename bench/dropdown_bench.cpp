// Drop-down list benchmarks: the Vok combo box beside Motif's XmComboBox
// (XmCreateDropDownComboBox) and the floor (an override shell holding a
// scrolled XmList, popped up with XtPopup), all with ten items, first
// without a window manager and then under twm.
//
//   PopupClick/<kind>/twm:<0|1>     from an XTest click on the arrow to the
//                                   MapNotify of the list's shell
//   PopdownClick/<kind>/twm:<0|1>   from the next click on the arrow to its
//                                   UnmapNotify
//   PopupCall/<kind>/twm:<0|1>      the same without the X input round trip:
//   PopdownCall/<kind>/twm:<0|1>    the arrow's activation called directly
//                                   (vok: the arrow's XmNactivateCallback
//                                   list; motif: its "CBDropDownList"
//                                   action; floor: XtPopup and XtPopdown)
//
// Motif takes a pointer and a keyboard grab at each popup; this combo box
// and the floor take none.

#include <benchmark/benchmark.h>

#include <Vok/ComboBox.h>

#include "BenchSupport.h"

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/extensions/XTest.h>
#include <Xm/ArrowB.h>
#include <Xm/BulletinB.h>
#include <Xm/ComboBox.h>
#include <Xm/List.h>

#include <string>

namespace vokbench {

namespace {

void NoteStructure(Widget, XtPointer, XEvent *, Boolean *) {}

// Where to click for the arrow, in the box's window (no arrow: the floor).
bool ArrowPoint(const Box &box, int *x, int *y) {
    if (box.kind == Kind::Vok) {
        Widget arrow = XtNameToWidget(box.top, "arrow");
        Position ax = 0, ay = 0;
        Dimension width = 0, height = 0;
        XtVaGetValues(arrow, XtNx, &ax, XtNy, &ay, XtNwidth, &width, XtNheight, &height,
                      nullptr);
        *x = ax + width / 2;
        *y = ay + height / 2;
        return true;
    }
    if (box.kind == Kind::Motif) {
        Dimension arrow = 0, highlight = 0, shadow = 0, width = 0, height = 0;
        XtVaGetValues(box.top, XmNarrowSize, &arrow, XmNhighlightThickness, &highlight,
                      XmNshadowThickness, &shadow, XtNwidth, &width, XtNheight, &height,
                      nullptr);
        *x = width - highlight - shadow - arrow / 2 - 2;
        *y = height / 2;
        return true;
    }
    return false;
}

// The arrow's activation without input; the floor pops its shell up or down.
void Activate(const Box &box, bool up) {
    switch (box.kind) {
    case Kind::Vok: {
        XmArrowButtonCallbackStruct data{};
        data.reason = XmCR_ACTIVATE;
        data.event = nullptr;
        data.click_count = 1;
        XtCallCallbacks(XtNameToWidget(box.top, "arrow"), XmNactivateCallback, &data);
        break;
    }
    case Kind::Motif: {
        XEvent e{};
        e.xbutton.type = ButtonPress;
        e.xbutton.display = g.dpy;
        e.xbutton.window = XtWindow(box.top);
        e.xbutton.time = CurrentTime;
        e.xbutton.button = 1;
        XtCallActionProc(box.top, const_cast<String>("CBDropDownList"), &e, nullptr, 0);
        break;
    }
    case Kind::Floor:
        if (up)
            XtPopup(box.popup, XtGrabNone);
        else
            XtPopdown(box.popup);
        break;
    }
}

bool Prepare(benchmark::State &state, Kind kind, Box &box) {
    if (!UseWindowManager(state.range(0) != 0)) {
        state.SkipWithError("twm did not start");
        return false;
    }
    box = MakeBox(kind, g.board, true);
    if (!box.top) {
        state.SkipWithError("no box with a list");
        return false;
    }
    for (int i = 1; i <= 10; ++i) {
        std::string text = "Item " + std::to_string(i);
        XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
        XmListAddItem(box.list, s, 0);
        XmStringFree(s);
    }
    XtRealizeWidget(box.popup);
    XtAddEventHandler(box.popup, StructureNotifyMask, False, NoteStructure, nullptr);
    DrainAll();
    return true;
}

void ClickArrow(const Box &box) {
    int x = 0, y = 0, rx = 0, ry = 0;
    ArrowPoint(box, &x, &y);
    Window child;
    XTranslateCoordinates(g.dpy, XtWindow(box.top), DefaultRootWindow(g.dpy), x, y, &rx, &ry,
                          &child);
    XTestFakeMotionEvent(g.dpy, DefaultScreen(g.dpy), rx, ry, CurrentTime);
    XTestFakeButtonEvent(g.dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(g.dpy, 1, False, CurrentTime);
    XFlush(g.dpy);
}

// Measures popups (popup true) or popdowns, by click or by call.
void Measure(benchmark::State &state, Kind kind, bool popup, bool click) {
    Box box;
    if (!Prepare(state, kind, box)) {
        DestroyBox(box);
        return;
    }
    const Window shell = XtWindow(box.popup);
    auto up = [&] {
        if (click)
            ClickArrow(box);
        else
            Activate(box, true);
        return WaitFor(MapNotify, shell);
    };
    auto down = [&] {
        if (click)
            ClickArrow(box);
        else
            Activate(box, false);
        return WaitFor(UnmapNotify, shell);
    };
    for (auto _ : state) {
        bool ok = true;
        if (popup) {
            ok = up();
            state.PauseTiming();
            DrainAll();
            ok = ok && down();
            DrainAll();
            state.ResumeTiming();
        } else {
            state.PauseTiming();
            ok = up();
            DrainAll();
            state.ResumeTiming();
            ok = ok && down();
            state.PauseTiming();
            DrainAll();
            state.ResumeTiming();
        }
        if (!ok) {
            state.SkipWithError("the list did not pop up and down");
            break;
        }
    }
    DestroyBox(box);
    DrainAll();
}

void Register(const char *workload, Kind kind, int twm, bool popup, bool click) {
    std::string name = std::string(workload) + "/" + KindName(kind);
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &s) {
        Measure(s, kind, popup, click);
    })->ArgName("twm")->Arg(twm)->UseRealTime()->Unit(benchmark::kMicrosecond)
        // A fixed count: the untimed settling between runs takes far longer
        // than the runs themselves.
        ->Iterations(300);
}

} // namespace

// Without a window manager first, then under twm.
void RegisterDropDownBenchmarks() {
    for (int twm : {0, 1}) {
        for (Kind kind : {Kind::Vok, Kind::Motif})
            Register("PopupClick", kind, twm, true, true);
        for (Kind kind : {Kind::Vok, Kind::Motif})
            Register("PopdownClick", kind, twm, false, true);
        for (Kind kind : {Kind::Vok, Kind::Motif, Kind::Floor})
            Register("PopupCall", kind, twm, true, false);
        for (Kind kind : {Kind::Vok, Kind::Motif, Kind::Floor})
            Register("PopdownCall", kind, twm, false, false);
    }
}

} // namespace vokbench
