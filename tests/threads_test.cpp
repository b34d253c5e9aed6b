// Programs that call XtToolkitThreadInitialize and run an application
// context on each of several threads.  Two threads, each with a context and
// a display connection of its own to one X server, make combo boxes of
// every kind and a Canvus at the same time, fill them, call the exported
// functions on them, show them, type into them with real keys, drop their
// lists down and destroy them, round after round.  Every result is checked
// as a single-threaded program would see it.
//
// Built with ThreadSanitizer (VOK_TSAN, scripts/test --tsan) the same test
// checks that the library's shared state is touched under libXt's locks:
// a data race is reported and fails the run (tests/tsan.supp names what
// belongs to Motif and Xt themselves).
//
// The keyboard focus and the pointer belong to the whole X server, so the
// threads take turns for real input: one at a time gives its own window
// the focus, sends its keys and clicks through XTest and lets its own
// event loop take them in.  Everything else runs side by side.

#include <gtest/gtest.h>

#include "Xvfb.h"

#include <Vok/Canvus.h>
#include <Vok/ComboBox.h>
#include <Vok/TimerQueue.h>

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/List.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <barrier>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The rounds each thread makes (VOK_THREADS_ROUNDS overrides).
int Rounds() {
    const char *given = std::getenv("VOK_THREADS_ROUNDS");
    return given && *given ? std::max(1, std::atoi(given)) : 6;
}

// Xt's warning handler and Xlib's error handler are the process's, shared
// by both contexts and displays: they record under a mutex of their own.
std::mutex g_record_mutex;
std::vector<std::string> g_warnings, g_xerrors;

void RecordWarning(String message) {
    std::lock_guard<std::mutex> lock(g_record_mutex);
    g_warnings.emplace_back(message ? message : "");
}

int RecordXError(Display *dpy, XErrorEvent *e) {
    char text[256] = {};
    XGetErrorText(dpy, e->error_code, text, sizeof text - 1);
    std::lock_guard<std::mutex> lock(g_record_mutex);
    g_xerrors.push_back(std::string(text) + " (request " + std::to_string(e->request_code) + "." +
                        std::to_string(e->minor_code) + ")");
    return 0;
}

// Real input goes to whichever window has the server's focus: one thread
// at a time.
std::mutex g_input_mutex;

String fallback_resources[] = {
    const_cast<String>("*blinkRate: 0"),
    nullptr,
};

const std::vector<std::string> kCountries = {"Ghana", "Germany", "Gabon", "Georgia", "France",
                                             "Finland", "Estonia", "Egypt", "Denmark",
                                             "Chile", "Canada", "Brazil", "Austria"};

std::vector<std::string> Sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

int SortedPos(const std::string &text) {
    const std::vector<std::string> sorted = Sorted(kCountries);
    return static_cast<int>(std::find(sorted.begin(), sorted.end(), text) - sorted.begin()) + 1;
}

class XmStr {
public:
    explicit XmStr(const std::string &text)
        : s_(XmStringCreateLocalized(const_cast<char *>(text.c_str()))) {}
    ~XmStr() { XmStringFree(s_); }
    XmStr(const XmStr &) = delete;
    XmStr &operator=(const XmStr &) = delete;
    operator XmString() const { return s_; }

private:
    XmString s_;
};

std::string StringOf(Widget box) {
    char *value = VokComboBoxGetString(box);
    std::string text = value ? value : "";
    XtFree(value);
    return text;
}

// One thread's application context, display and widgets.
class Side {
public:
    Side(int index, const std::string &display) : index_(index), display_name_(display) {}

    void Run(std::barrier<> &together, int rounds) {
        app_ = XtCreateApplicationContext();
        XtAppSetFallbackResources(app_, fallback_resources);
        XtAppSetWarningHandler(app_, RecordWarning);
        int argc = 1;
        char arg0[] = "vokthreads";
        char *argv[] = {arg0, nullptr};
        dpy_ = XtOpenDisplay(app_, display_name_.c_str(), "vokthreads", "VokThreads", nullptr, 0,
                             &argc, argv);
        if (dpy_ == nullptr) {
            // The other thread would wait for this one for ever.
            std::fprintf(stderr, "threads_test: cannot open %s\n", display_name_.c_str());
            std::abort();
        }
        together_ = &together;
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE("thread " + std::to_string(index_) + ", round " + std::to_string(round));
            Round(round);
        }
        XtCloseDisplay(dpy_);
        XtDestroyApplicationContext(app_);
    }

private:
    // Runs the context's event loop until X and Xt are idle (a sentinel
    // timer the only work left, no timer due within a second), bounded.
    void Pump(int max_ms = 3000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(max_ms);
        for (;;) {
            XSync(dpy_, False);
            bool fired = false;
            XtAppAddTimeOut(
                app_, 10, [](XtPointer done, XtIntervalId *) { *static_cast<bool *>(done) = true; },
                &fired);
            int steps = 0;
            while (!fired) {
                XtAppProcessEvent(app_, XtIMAll);
                ++steps;
            }
            XSync(dpy_, False);
            if (Clock::now() > deadline)
                return;
            if (steps != 1 || XtAppPending(app_) != 0)
                continue;
            long seconds = 0, microseconds = 0;
            if (AppGetNextTimeOut2(app_, &seconds, &microseconds) &&
                seconds * 1000000 + microseconds <= 1000000)
                continue;
            return;
        }
    }

    bool Viewable(Widget w) {
        XWindowAttributes a;
        return XtIsRealized(w) && XGetWindowAttributes(dpy_, XtWindow(w), &a) &&
               a.map_state == IsViewable;
    }

    void WaitViewable(Widget w, bool viewable) {
        for (int i = 0; i < 200 && Viewable(w) != viewable; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Pump(200);
        }
    }

    void Key(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(dpy_, sym);
        ASSERT_NE(code, 0) << "no key for keysym " << sym;
        const bool shifted = XkbKeycodeToKeysym(dpy_, code, 0, 0) != sym &&
                             XkbKeycodeToKeysym(dpy_, code, 0, 1) == sym;
        const KeyCode shift = XKeysymToKeycode(dpy_, XK_Shift_L);
        if (shifted)
            XTestFakeKeyEvent(dpy_, shift, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(dpy_, shift, False, CurrentTime);
        XSync(dpy_, False);
        Pump();
    }

    void Type(const std::string &text) {
        for (char ch : text) {
            const char name[2] = {ch, 0};
            Key(XStringToKeysym(name));
        }
    }

    // The focus of the server on the shell's window, Motif's in the shell on
    // `target`; the pointer on the shell, away from the widgets.
    void Focus(Widget target) {
        Window child = None;
        int x = 0, y = 0;
        XTranslateCoordinates(dpy_, XtWindow(shell_), DefaultRootWindow(dpy_), 2, 2, &x, &y,
                              &child);
        XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
        XSetInputFocus(dpy_, XtWindow(shell_), RevertToParent, CurrentTime);
        Pump();
        XmProcessTraversal(target, XmTRAVERSE_CURRENT);
        Pump();
    }

    void Click(Widget w) {
        Window child = None;
        int x = 0, y = 0;
        XTranslateCoordinates(dpy_, XtWindow(w), DefaultRootWindow(dpy_), w->core.width / 2,
                              w->core.height / 2, &x, &y, &child);
        XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
        XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
        XSync(dpy_, False);
        Pump();
        XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
        XSync(dpy_, False);
        Pump();
    }

    Widget MakeBox(const char *name, std::vector<Arg> args) {
        Widget box = name[0] == 'x'
                         ? XmCreateComboBox(rc_, const_cast<String>(name), args.data(),
                                            static_cast<Cardinal>(args.size()))
                         : VokCreateComboBox(rc_, const_cast<String>(name), args.data(),
                                             static_cast<Cardinal>(args.size()));
        XtManageChild(box);
        return box;
    }

    static Arg A(const char *name, XtArgVal value) {
        Arg a;
        XtSetArg(a, const_cast<String>(name), value);
        return a;
    }

    // Both threads at once and without waiting: boxes made in the shown
    // shell, filled in sorted order, given texts that select their items,
    // dropped down and resized while down, and destroyed, back to back, so
    // that the two contexts are inside the library at the same moments.
    void Burst() {
        together_->arrive_and_wait();
        for (int i = 0; i < 8; ++i) {
            Widget box = MakeBox(i % 2 ? "burst" : "xburst",
                                 {A(XmNeditable, True), A(XmNsorted, True)});
            for (const std::string &text : kCountries) {
                XmStr item(text);
                VokComboBoxAddItem(box, item, 0);
            }
            VokComboBoxSetString(box, const_cast<char *>("Chile"));
            EXPECT_EQ(VokComboBoxGetSelectedPos(box), SortedPos("Chile"));
            VokComboBoxSetString(box, const_cast<char *>("Ch"));
            EXPECT_EQ(VokComboBoxGetSelectedPos(box), 0);
            VokComboBoxHideList(box); // pops the list up
            XtVaSetValues(box, XmNwidth, 150 + 10 * i, nullptr);
            XtDestroyWidget(box);
        }
        Pump();
    }

    void Round(int round) {
        const std::string geometry =
            "+" + std::to_string(40 + 620 * index_) + "+" + std::to_string(40 + 10 * round);
        shell_ = XtVaAppCreateShell("top", "Top", applicationShellWidgetClass, dpy_,
                                    XtNgeometry, geometry.c_str(), nullptr);
        rc_ = XtVaCreateManagedWidget("rc", xmRowColumnWidgetClass, shell_, nullptr);

        // Sorted insertion, one item at a time (the texts kept for it).
        Widget editable = MakeBox("editable", {A(XmNeditable, True), A(XmNsorted, True)});
        // The type-ahead of a read-only box, long enough to build a prefix.
        Widget readonly = MakeBox("readonly", {A(XmNtypeAheadInterval, 5000)});
        Widget statik =
            MakeBox("static", {A(XmNstaticList, True), A(XmNeditable, True), A(XmNvisibleItemCount, 4)});
        // Motif's combo box resources (the box made by XmCreateComboBox).
        Widget motif = MakeBox("xm", {A(XmNcomboBoxType, XmDROP_DOWN_LIST)});
        Widget canvus = XtVaCreateManagedWidget("canvus", canvusWidgetClass, rc_, XmNwidth, 60,
                                                XmNheight, 20, XmNhighlightOnEnter, True,
                                                nullptr);

        for (const std::string &text : kCountries) {
            XmStr item(text);
            VokComboBoxAddItem(editable, item, 0);
            XmComboBoxAddItem(motif, item, 0, False);
        }
        {
            const std::vector<std::string> sorted = Sorted(kCountries);
            std::vector<XmString> table;
            for (const std::string &text : sorted)
                table.push_back(XmStringCreateLocalized(const_cast<char *>(text.c_str())));
            VokComboBoxAddItems(readonly, table.data(), static_cast<int>(table.size()), 0);
            VokComboBoxAddItemsUnselected(statik, table.data(), static_cast<int>(table.size()), 0);
            for (XmString s : table)
                XmStringFree(s);
        }

        // The value-changed match: the text of an item selects it.
        VokComboBoxSetString(editable, const_cast<char *>("Ghana"));
        EXPECT_EQ(VokComboBoxGetSelectedPos(editable), SortedPos("Ghana"));
        VokComboBoxSetString(statik, const_cast<char *>("Chile"));
        EXPECT_EQ(VokComboBoxGetSelectedPos(statik), SortedPos("Chile"));
        VokComboBoxSelectPos(readonly, 3, True);
        EXPECT_EQ(StringOf(readonly), Sorted(kCountries)[2]);
        {
            XmStr france("France"), nowhere("Atlantis");
            EXPECT_TRUE(VokComboBoxItemExists(editable, france));
            EXPECT_EQ(VokComboBoxItemPos(editable, france), SortedPos("France"));
            EXPECT_FALSE(VokComboBoxItemExists(editable, nowhere));
            int *positions = nullptr, count = 0;
            EXPECT_TRUE(VokComboBoxGetMatchPos(readonly, france, &positions, &count));
            EXPECT_EQ(count, 1);
            XtFree(reinterpret_cast<char *>(positions));
            XmComboBoxSelectItem(motif, france);
            XmComboBoxSetItem(motif, france);
            XmComboBoxUpdate(motif);
            VokComboBoxSelectItem(statik, france, False);
            EXPECT_EQ(StringOf(statik), "France");
        }
        VokComboBoxDeletePos(statik, 1);
        XmComboBoxDeletePos(motif, 1);
        VokComboBoxReplaceItemsPos(statik, nullptr, 0, 1);
        // Under browse selection the item stays, and is reported again.
        VokComboBoxClearItemSelection(editable);
        EXPECT_EQ(VokComboBoxGetSelectedPos(editable), SortedPos("Ghana"));
        VokComboBoxSetMaxLength(editable, 40);
        EXPECT_EQ(VokComboBoxGetMaxLength(editable), 40);
        EXPECT_NE(VokComboBoxGetEditWidget(editable), nullptr);
        EXPECT_NE(VokComboBoxGetListWidget(readonly), nullptr);
        EXPECT_NE(VokComboBoxGetArrowWidget(motif), nullptr);
        EXPECT_NE(VokComboBoxGetLabelWidget(statik), nullptr);

        XtRealizeWidget(shell_);
        WaitViewable(shell_, true);
        Burst();

        // Shown and hidden by the program (HideList pops the list up).
        Widget popup = XtParent(XtParent(VokComboBoxGetListWidget(readonly)));
        VokComboBoxHideList(readonly);
        WaitViewable(popup, true);
        EXPECT_TRUE(Viewable(popup));
        VokComboBoxShowList(readonly);
        WaitViewable(popup, false);
        EXPECT_FALSE(Viewable(popup));

        {
            std::lock_guard<std::mutex> input(g_input_mutex);
            // Typed into the editable box: the text, and the item of that
            // text selected.
            Focus(VokComboBoxGetEditWidget(editable));
            VokComboBoxSetString(editable, const_cast<char *>(""));
            Type("Chile");
            EXPECT_EQ(StringOf(editable), "Chile");
            EXPECT_EQ(VokComboBoxGetSelectedPos(editable), SortedPos("Chile"));
            // The next item by the down arrow.
            Key(XK_Down);
            EXPECT_EQ(StringOf(editable), Sorted(kCountries)[SortedPos("Chile")]);
            // The read-only box's type-ahead: "g", then "ge" within the
            // interval.
            Focus(VokComboBoxGetEditWidget(readonly));
            Type("ge");
            EXPECT_EQ(StringOf(readonly), "Georgia");
            // Motif's box dropped down by its arrow, and closed by Escape.
            Widget motif_popup = XtParent(XtParent(VokComboBoxGetListWidget(motif)));
            Focus(VokComboBoxGetEditWidget(motif));
            Click(VokComboBoxGetArrowWidget(motif));
            WaitViewable(motif_popup, true);
            EXPECT_TRUE(Viewable(motif_popup));
            Key(XK_Escape);
            WaitViewable(motif_popup, false);
            EXPECT_FALSE(Viewable(motif_popup));
            // The Canvus takes the focus by traversal.
            Focus(canvus);
            EXPECT_EQ(XmGetFocusWidget(canvus), canvus);
        }

        // Destroyed one by one and with their shell, inside and outside
        // the event loop.
        XtDestroyWidget(statik);
        Pump();
        if (round % 2 == 0)
            XtDestroyWidget(editable);
        XtDestroyWidget(shell_);
        Pump();
        shell_ = rc_ = nullptr;
    }

    int index_;
    std::string display_name_;
    XtAppContext app_ = nullptr;
    Display *dpy_ = nullptr;
    Widget shell_ = nullptr;
    Widget rc_ = nullptr;
    std::barrier<> *together_ = nullptr;
};

TEST(Threads, TwoApplicationContextsOnTwoThreads) {
    voktest::PrivateXvfb server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    // Before any context is made: the contexts are made with their locks.
    ASSERT_TRUE(XInitThreads());
    ASSERT_TRUE(XtToolkitThreadInitialize());
    XtToolkitInitialize();
    XSetErrorHandler(RecordXError);
    {
        Display *probe = XOpenDisplay(server.name().c_str());
        ASSERT_NE(probe, nullptr);
        int event_base, error_base, major, minor;
        ASSERT_TRUE(XTestQueryExtension(probe, &event_base, &error_base, &major, &minor));
        XCloseDisplay(probe);
    }

    const int rounds = Rounds();
    std::barrier<> together(2);
    std::array<Side, 2> sides{Side(0, server.name()), Side(1, server.name())};
    std::thread first([&] { sides[0].Run(together, rounds); });
    std::thread second([&] { sides[1].Run(together, rounds); });
    first.join();
    second.join();

    std::lock_guard<std::mutex> lock(g_record_mutex);
    EXPECT_EQ(g_warnings, std::vector<std::string>{}) << "unexpected Xt warnings";
    EXPECT_EQ(g_xerrors, std::vector<std::string>{}) << "unexpected X errors";
}

} // namespace
