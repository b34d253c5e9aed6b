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

#include "CanvusTest.h"
#include "ComboTest.h"
#include "VokTest.h"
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
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <latch>
#include <atomic>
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

const std::vector<std::string> kCountries = {"Ghana",   "Germany", "Gabon",  "Georgia", "France",
                                             "Finland", "Estonia", "Egypt",  "Denmark", "Chile",
                                             "Canada",  "Brazil",  "Austria"};

std::vector<std::string> Sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

int SortedPos(const std::string &text) {
    const std::vector<std::string> sorted = Sorted(kCountries);
    return static_cast<int>(std::find(sorted.begin(), sorted.end(), text) - sorted.begin()) + 1;
}

// A real key press and release through XTest on the display given (each
// thread's own), with Shift held for a keysym on the key's shifted level.
void FakeKey(Display *dpy, KeySym sym) {
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    ASSERT_NE(code, 0) << "no key for keysym " << sym;
    const bool shifted =
        XkbKeycodeToKeysym(dpy, code, 0, 0) != sym && XkbKeycodeToKeysym(dpy, code, 0, 1) == sym;
    const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
    if (shifted)
        XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
    XSync(dpy, False);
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
        // The context and its display stay open to the end of the program:
        // Motif keeps state by the address of a Display for good (its
        // default font list among it), and a display opened later at the
        // address of a closed one would be given the closed one's fonts
        // (its text fields then take no text).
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
        FakeKey(dpy_, sym);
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

    // A managed combo box, made by XmCreateComboBox when its name starts
    // with "xm", by VokCreateComboBox otherwise.
    Widget MakeBox(const char *name, const voktest::Resources &resources) {
        if (std::string(name).rfind("xm", 0) == 0)
            return combotest::Create(rc_, resources, name);
        std::vector<Arg> args = voktest::ArgsOf(resources);
        Widget box = VokCreateComboBox(rc_, const_cast<String>(name), args.data(),
                                       static_cast<Cardinal>(args.size()));
        XtManageChild(box);
        return box;
    }

    // Both threads at once and without waiting: boxes made in the shown
    // shell, filled in sorted order, given texts that select their items,
    // dropped down and resized while down, and destroyed, back to back, so
    // that the two contexts are inside the library at the same moments.
    void Burst() {
        together_->arrive_and_wait();
        for (int i = 0; i < 8; ++i) {
            Widget box =
                MakeBox(i % 2 ? "burst" : "xmburst", {{XmNeditable, True}, {XmNsorted, True}});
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
            "+" + std::to_string(40 + 620 * (index_ % 2)) + "+" + std::to_string(40 + 10 * round);
        shell_ = XtVaAppCreateShell("top", "Top", applicationShellWidgetClass, dpy_, XtNgeometry,
                                    geometry.c_str(), nullptr);
        rc_ = XtVaCreateManagedWidget("rc", xmRowColumnWidgetClass, shell_, nullptr);

        // Sorted insertion, one item at a time (the texts kept for it).
        Widget editable = MakeBox("editable", {{XmNeditable, True}, {XmNsorted, True}});
        // The type-ahead of a read-only box, long enough to build a prefix.
        Widget readonly = MakeBox("readonly", {{XmNtypeAheadInterval, 5000}});
        Widget statik = MakeBox(
            "static", {{XmNstaticList, True}, {XmNeditable, True}, {XmNvisibleItemCount, 4}});
        // Motif's combo box resources (the box made by XmCreateComboBox).
        Widget motif = MakeBox("xm", {{XmNcomboBoxType, XmDROP_DOWN_LIST}});
        Widget canvus =
            canvustest::Create(rc_, {{XmNwidth, 60}, {XmNheight, 20}, {XmNhighlightOnEnter, True}});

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
            {
                // Motif loses its copy of a typed text that the read-only
                // box refuses (see VokTest.h).
                voktest::MotifLosesMemory refused;
                Type("ge");
            }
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

// The X server of the program's tests, and libXt and Xlib made ready for
// threads before any context is made, so that every context has its lock.
const std::string &Server() {
    static voktest::PrivateXvfb server;
    static const bool ready = [] {
        if (server.name().empty() || !XInitThreads() || !XtToolkitThreadInitialize())
            return false;
        XtToolkitInitialize();
        XSetErrorHandler(RecordXError);
        Display *probe = XOpenDisplay(server.name().c_str());
        if (probe == nullptr)
            return false;
        int event_base, error_base, major, minor;
        const bool xtest = XTestQueryExtension(probe, &event_base, &error_base, &major, &minor);
        XCloseDisplay(probe);
        return xtest;
    }();
    static const std::string none;
    return ready ? server.name() : none;
}

class Threads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Server().empty()) << "Xvfb with XTEST did not start, or Xt has no threads";
        std::lock_guard<std::mutex> lock(g_record_mutex);
        g_warnings.clear();
        g_xerrors.clear();
    }
    void TearDown() override {
        std::lock_guard<std::mutex> lock(g_record_mutex);
        EXPECT_EQ(g_warnings, std::vector<std::string>{}) << "unexpected Xt warnings";
        EXPECT_EQ(g_xerrors, std::vector<std::string>{}) << "unexpected X errors";
    }
};

TEST_F(Threads, TwoApplicationContextsOnTwoThreads) {
    const int rounds = Rounds();
    // One round alone first, on a context of the main thread's.  Motif
    // grows a few process-wide caches of its own at their first use without
    // a lock (its Xft colours among them, reallocated as a new pixel is
    // drawn): races of Motif's that no lock of ours can prevent, and that
    // ThreadSanitizer sees only as a realloc in XtRealloc, which no
    // suppression can name without hiding ours.  Once they hold what the
    // rounds draw, they stay as they are.
    {
        std::barrier<> alone(1);
        Side(2, Server()).Run(alone, 1);
    }
    std::barrier<> together(2);
    std::array<Side, 2> sides{Side(0, Server()), Side(1, Server())};
    std::thread first([&] { sides[0].Run(together, rounds); });
    std::thread second([&] { sides[1].Run(together, rounds); });
    first.join();
    second.join();
}

// One context whose event loop runs on a thread of its own, as a program's
// main loop does, while a worker thread calls the exported functions on
// its widgets, makes and destroys a box in it and types into it with real
// keys (sent on a connection of its own): the loop dispatches the keys,
// the worker reads the results back through the exported functions.
class LoopAndWorker {
public:
    void Run(int rounds) {
        std::thread loop([this] { Loop(); });
        ready_.wait();
        Work(rounds);
        done_ = true;
        loop.join();
    }

private:
    void Loop() {
        app_ = XtCreateApplicationContext();
        XtAppSetFallbackResources(app_, fallback_resources);
        XtAppSetWarningHandler(app_, RecordWarning);
        int argc = 1;
        char arg0[] = "vokthreads";
        char *argv[] = {arg0, nullptr};
        Display *dpy = XtOpenDisplay(app_, Server().c_str(), "vokthreads", "VokThreads", nullptr, 0,
                                     &argc, argv);
        if (dpy == nullptr) {
            std::fprintf(stderr, "threads_test: cannot open %s\n", Server().c_str());
            std::abort();
        }
        shell_ = XtVaAppCreateShell("top", "Top", applicationShellWidgetClass, dpy, XtNgeometry,
                                    "+300+500", nullptr);
        rc_ = XtVaCreateManagedWidget("rc", xmRowColumnWidgetClass, shell_, nullptr);
        editable_ = combotest::Create(rc_, {{XmNeditable, True}, {XmNsorted, True}}, "editable");
        readonly_ = combotest::Create(rc_, {}, "readonly");
        canvustest::Create(rc_, {{XmNwidth, 60}, {XmNheight, 20}, {XmNhighlightOnEnter, True}});
        XtRealizeWidget(shell_);
        // A tick, so that the loop sees the end.
        XtAppAddTimeOut(app_, 10, Tick, this);
        ready_.count_down();
        while (!done_)
            XtAppProcessEvent(app_, XtIMAll);
        XtDestroyWidget(shell_);
        XtAppProcessEvent(app_, XtIMAll);
        // The context stays open, as the other test's do.
    }

    static void Tick(XtPointer self, XtIntervalId *) {
        auto *me = static_cast<LoopAndWorker *>(self);
        if (!me->done_)
            XtAppAddTimeOut(me->app_, 10, Tick, me);
    }

    // Waits (a while at most) for what the loop thread is to do.
    template <typename Condition>
    bool Eventually(Condition &&condition) {
        for (int i = 0; i < 1000; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }

    // Every X event the server has sent the loop's display dispatched.
    bool Drained() {
        XtAppLock(app_);
        XSync(XtDisplay(shell_), False);
        const bool drained = (XtAppPending(app_) & XtIMXEvent) == 0;
        XtAppUnlock(app_);
        return drained;
    }

    bool Viewable(Widget w) {
        Window window = None;
        XtAppLock(app_);
        window = XtIsRealized(w) ? XtWindow(w) : None;
        XtAppUnlock(app_);
        XWindowAttributes a;
        return window != None && XGetWindowAttributes(input_, window, &a) &&
               a.map_state == IsViewable;
    }

    void Key(KeySym sym) { FakeKey(input_, sym); }

    void Fill(Widget box) {
        VokComboBoxDeleteAllItems(box);
        for (const std::string &text : kCountries) {
            XmStr item(text);
            VokComboBoxAddItem(box, item, 0);
        }
    }

    void Work(int rounds) {
        input_ = XOpenDisplay(Server().c_str());
        ASSERT_NE(input_, nullptr);
        Widget edit = VokComboBoxGetEditWidget(editable_);
        Widget popup = XtParent(XtParent(VokComboBoxGetListWidget(readonly_)));
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            Fill(editable_);
            Fill(readonly_);
            EXPECT_EQ(VokComboBoxItemPos(editable_, XmStr("Chile")), SortedPos("Chile"));
            VokComboBoxSetString(editable_, const_cast<char *>("Chile"));
            EXPECT_EQ(VokComboBoxGetSelectedPos(editable_), SortedPos("Chile"));
            VokComboBoxSelectPos(readonly_, 3, True);
            EXPECT_EQ(StringOf(readonly_), kCountries[2]); // in the order added
            VokComboBoxHideList(readonly_);                // pops the list up
            EXPECT_TRUE(Eventually([&] { return Viewable(popup); }));
            VokComboBoxShowList(readonly_);
            EXPECT_TRUE(Eventually([&] { return !Viewable(popup); }));

            // A box of the worker's own in the loop's shell.
            Widget box = VokCreateComboBox(rc_, const_cast<String>("worker"), nullptr, 0);
            XtManageChild(box);
            Fill(box);
            VokComboBoxSetString(box, const_cast<char *>("Egypt"));
            EXPECT_EQ(VokComboBoxGetSelectedPos(box), 8);
            XtDestroyWidget(box);

            // Real keys, which the loop takes in.
            XtAppLock(app_);
            const Window window = XtWindow(shell_);
            XtAppUnlock(app_);
            XSetInputFocus(input_, window, RevertToParent, CurrentTime);
            XSync(input_, False);
            XmProcessTraversal(edit, XmTRAVERSE_CURRENT);
            EXPECT_TRUE(Eventually([&] { return XmGetFocusWidget(shell_) == edit; }));
            VokComboBoxSetString(editable_, const_cast<char *>(""));
            for (KeySym sym : {XK_C, XK_h, XK_i, XK_l, XK_e})
                Key(sym);
            EXPECT_TRUE(Eventually([&] { return StringOf(editable_) == "Chile"; }));
            EXPECT_EQ(VokComboBoxGetSelectedPos(editable_), SortedPos("Chile"));
            Key(XK_Down);
            EXPECT_TRUE(Eventually([&] { return StringOf(editable_) == "Denmark"; }));

            // Keys that the loop handles while the worker selects in the
            // same box: at the end the read-only box shows the item it
            // has selected, as always.
            XmProcessTraversal(VokComboBoxGetEditWidget(readonly_), XmTRAVERSE_CURRENT);
            EXPECT_TRUE(Eventually(
                [&] { return XmGetFocusWidget(shell_) == VokComboBoxGetEditWidget(readonly_); }));
            for (int i = 0; i < 39; ++i) {
                Key(i % 3 == 0 ? XK_Up : XK_Down);
                VokComboBoxSelectPos(readonly_, 1 + (5 * i) % 13, i % 2 == 0);
                VokComboBoxSetString(editable_, const_cast<char *>(kCountries[i % 13].c_str()));
            }
            EXPECT_TRUE(Eventually([&] { return Drained(); }));
            EXPECT_TRUE(Eventually([&] {
                const int pos = VokComboBoxGetSelectedPos(readonly_);
                return pos >= 1 && StringOf(readonly_) == kCountries[pos - 1];
            }));
            EXPECT_EQ(VokComboBoxGetSelectedPos(editable_), SortedPos(kCountries[12]));
        }
        XCloseDisplay(input_);
    }

    std::latch ready_{1};
    std::atomic<bool> done_{false};
    XtAppContext app_ = nullptr;
    Display *input_ = nullptr;
    Widget shell_ = nullptr, rc_ = nullptr, editable_ = nullptr, readonly_ = nullptr;
};

TEST_F(Threads, WorkerThreadBesideTheEventLoop) { LoopAndWorker().Run(5 * Rounds()); }

// Every exported function of the libraries, as the lists of exported names
// give them, holds the application lock of its widget or context from its
// first line, so that no code of ours runs outside it.  A function with
// neither has a line below saying why it needs none.
const std::map<std::string, std::string> kWithoutContext = {
    {"VokSetObserver", "process-wide: its state is under the process lock"},
    {"VokMrmInitialize", "registers with Mrm, which locks for itself"},
    {"VokMrmRegisterXmComboBox", "registers with Mrm, which locks for itself"},
};

std::string ReadFile(const std::string &path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ExportedFunctions, TakeTheApplicationLock) {
    const std::string root = VOK_SOURCE_DIR;
    std::string sources;
    for (const char *dir : {"/src", "/a11y"})
        for (const auto &entry : std::filesystem::directory_iterator(root + dir))
            if (entry.path().extension() == ".cpp")
                sources += ReadFile(entry.path()) + "\n";
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(root + "/tests/abi"))
        if (entry.path().filename().string().rfind("exported_names", 0) == 0) {
            std::istringstream lines(ReadFile(entry.path()));
            for (std::string line; std::getline(lines, line);)
                if (!line.empty() && line[0] != '#')
                    names.push_back(line);
        }
    ASSERT_GT(names.size(), 50u);
    int functions = 0;
    for (const std::string &name : names) {
        // The definition: the name, its parameter list, the opening brace
        // and the first line of the body.
        const std::regex definition("^" + name +
                                    "\\(\\s*(\\w+)\\s*\\*?\\s*(\\w*)[^)]*\\)\\s*\\{\\n([^\\n]*)");
        std::smatch m;
        std::string piece; // what m points into
        bool defined = false;
        for (std::size_t at = sources.find(name + "("); at != std::string::npos && !defined;
             at = sources.find(name + "(", at + 1)) {
            const char before = at == 0 ? ' ' : sources[at - 1];
            piece = sources.substr(at, 600);
            defined = !(std::isalnum(static_cast<unsigned char>(before)) || before == '_') &&
                      std::regex_search(piece, m, definition);
        }
        if (!defined)
            continue; // a variable: a class record, a class pointer, a table
        ++functions;
        SCOPED_TRACE(name);
        const std::string type = m[1], parameter = m[2], first = m[3];
        if (type != "Widget" && type != "XtAppContext") {
            EXPECT_EQ(kWithoutContext.count(name), 1u)
                << name << " takes no widget or context: say in kWithoutContext why it needs none";
            continue;
        }
        EXPECT_EQ(kWithoutContext.count(name), 0u);
        EXPECT_EQ(first, "    vok::AppLock lock(" + parameter + ");")
            << name << " does not take the application lock of " << parameter << " first";
    }
    EXPECT_GT(functions, 50);
}

} // namespace
