// Test support: a real X server (a private Xvfb per test program), one Xt
// application context, real input through XTest, recorders for callbacks,
// Xt warnings and X errors, readings taken from X itself, and the scope that
// excuses Motif's own leaks around single calls.
//
// Every test program links this library and derives its fixtures from
// voktest::XTestCase, which gives each test a fresh top-level shell and
// fails the test on any Xt warning or X error it did not take.
//
// It sets VOK_ACCESSIBILITY=0 before main: libVok never loads the
// accessibility bridge in these programs, nor in those they start.
#pragma once

// GoogleTest first: Xlib's macros (None, Bool, ...) would break its headers.
#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include <Xm/Xm.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Xvfb.h"

// Whether LeakSanitizer runs with this program (GCC and Clang say so in
// different ways).
#if defined(__SANITIZE_ADDRESS__)
#define VOK_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOK_TEST_LSAN 1
#endif
#endif
#ifdef VOK_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace voktest {

// Motif loses memory of its own under a few calls these tests make: the
// text field's copy of a typed, pasted or inserted text that a modify
// verification refused, and the value its clipboard converts for a paste
// from the same program.  No frame of those allocations can be named in
// the leak suppressions without hiding leaks of ours, since the combo box's
// callbacks run beneath the same frames.  So only these calls are excused,
// one by one, each inside a scope of this class; every other call runs
// under the leak checker.  A scope made with excused false excuses nothing,
// for a table of cases of which only some reach Motif's leak.
class MotifLosesMemory {
public:
    explicit MotifLosesMemory(bool excused = true) : excused_(excused) {
#ifdef VOK_TEST_LSAN
        if (excused_)
            __lsan_disable();
#endif
    }
    ~MotifLosesMemory() {
#ifdef VOK_TEST_LSAN
        if (excused_)
            __lsan_enable();
#endif
    }
    MotifLosesMemory(const MotifLosesMemory &) = delete;
    MotifLosesMemory &operator=(const MotifLosesMemory &) = delete;

private:
    bool excused_;
};

// The display, the application context and the recorders, shared by every
// test of one program.  Opened on first use.
class Session {
public:
    static Session &Get();

    // The monitors of the session's server, named before the session opens
    // (in SetUpTestSuite, say): a Xephyr nested in the private Xvfb whose
    // screens Xinerama joins into one X screen, one head each.  Without
    // heads the server is the plain Xvfb (one 1280x1024 screen), unless the
    // environment names heads in VOK_TEST_HEADS ("960x1080+0+0,960x700+960+200").
    // Naming other heads once the session is open ends the program.
    static void UseHeads(std::vector<Head> heads);
    // The session's server is Xwayland under a headless weston (see
    // PrivateWeston), named before the session opens, without heads.
    static void UseWeston();
    const std::vector<Head> &heads() const { return heads_; }

    Display *display() const { return display_; }
    XtAppContext app() const { return app_; }
    const std::string &display_name() const { return display_name_; }

    // Runs the event loop until X and Xt are idle: no X event, no timer due
    // within a second, no work procedure left (bounded by max_ms).
    void Pump(int max_ms = 3000);
    // The sentinel timer that tells the loop idle (see Pump): 10 ms unless
    // a program that pumps very often (a fuzz target) takes a shorter one.
    void set_sentinel_ms(unsigned long ms) { sentinel_ms_ = ms; }

    // Adds a line such as "*foo.columns: 7" to the display's resource database.
    void PutResource(const std::string &line);

    std::vector<std::string> TakeWarnings();
    std::vector<std::string> TakeXErrors();

private:
    Session();
    Display *display_ = nullptr;
    XtAppContext app_ = nullptr;
    std::string display_name_;
    std::vector<Head> heads_;
    unsigned long sentinel_ms_ = 10;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect &o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};
std::ostream &operator<<(std::ostream &os, const Rect &r);

// Geometry of a widget's window as the X server has it: position relative
// to the parent window (outside the border) and inner size.
Rect WindowGeometry(Widget w);
// Geometry as Xt records it in the widget (core x, y, width, height).
Rect CoreGeometry(Widget w);
// Top-left corner of the widget's window in root coordinates.
Rect RootPosition(Widget w);
// True when X reports the widget's window viewable.
bool Viewable(Widget w);
bool Mapped(Widget w); // map state other than IsUnmapped
// Runs the event loop until X reports the widget's window mapped (or, with
// mapped false, unmapped); false when it never does.
bool WaitMapped(Widget w, bool mapped = true);
// Pixel value at (x, y) of a window, read with XGetImage.
unsigned long PixelAt(Window win, int x, int y);
// The monitors of the session's server, as its Xinerama reports them.
std::vector<Head> ServerHeads();

// Tells cursors apart by the serials the X server gives them (XFixes): a
// 40 x 40 override-redirect window of the test's own, raised at root x, y,
// shows the cursor asked about.  The window goes with the object.
class CursorProbe {
public:
    CursorProbe(int x, int y);
    ~CursorProbe();
    CursorProbe(const CursorProbe &) = delete;
    CursorProbe &operator=(const CursorProbe &) = delete;

    // The serial of the cursor X shows with the pointer moved to root x, y.
    unsigned long SerialAt(int x, int y);
    // The serial of a cursor, shown on the probe's window.
    unsigned long SerialOf(Cursor cursor);

private:
    Window window_ = None;
    int x_ = 0, y_ = 0;
};

// Resource names and values, in the order they go to a widget.
using Resources = std::vector<std::pair<const char *, XtArgVal>>;
// The same as the argument list Xt takes; it names the table's strings.
std::vector<Arg> ArgsOf(const Resources &resources);

// A widget of class cls in parent from a resource table, managed unless
// told otherwise.
Widget CreateWidget(WidgetClass cls, Widget parent, const char *name,
                    const Resources &resources = {}, bool manage = true);

// One callback call, as recorded.
struct CallbackCall {
    Widget widget = nullptr;
    std::string list;       // callback list name
    int reason = 0;
    bool has_event = false;
    int event_type = 0;
    // selection and default-action records of the combo box
    int index = 0;
    XmString value = nullptr;
};

// Records calls of callback lists, in order, across widgets.
class CallbackLog {
public:
    // Any: a Motif record (reason, event); Selection: the combo box's
    // selection record besides; Plain: a record of another kind (a shell's
    // popup and popdown lists), of which only the call is recorded.
    enum class Kind { Any, Selection, Plain };
    void Record(Widget w, const char *list, Kind kind = Kind::Any);
    const std::vector<CallbackCall> &calls() const { return calls_; }
    std::vector<CallbackCall> Of(const std::string &list) const;
    void Clear() { calls_.clear(); }

private:
    struct Hook {
        CallbackLog *log;
        std::string list;
        Kind kind;
    };
    static void Called(Widget w, XtPointer client, XtPointer call);
    std::vector<CallbackCall> calls_;
    std::vector<std::unique_ptr<Hook>> hooks_;
};

// A real reparenting window manager (twm) on the test display, with a
// configuration of our own; stopped when the object goes.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;
    bool running() const { return pid_ > 0; }
    // Ends the window manager at once (SIGKILL), as a crash would, and
    // waits for the process to go.  The X server then puts its clients'
    // windows back on the root.
    void Kill();

private:
    int pid_ = -1;
    std::string rc_path_;
};

// A window manager of the test's own, on a connection of its own served by
// a thread of its own: it frames each top-level window that asks to be
// mapped (reparents it into a frame window, kLeft and kTop pixels in), and
// moves or resizes frames when the test says so.  Like the window manager
// of weston's Xwayland it never sends the synthetic ConfigureNotify the
// ICCCM asks for: after the reparenting and after a move of the frame the
// client has no event that tells where its window is.  Stopped when the
// object goes; the X server then puts the framed windows back on the root.
class FramingWindowManager {
public:
    static constexpr int kLeft = 7, kTop = 25; // the client's place in its frame

    FramingWindowManager();
    ~FramingWindowManager();
    FramingWindowManager(const FramingWindowManager &) = delete;
    FramingWindowManager &operator=(const FramingWindowManager &) = delete;
    // False when another window manager runs or the display did not open.
    bool running() const { return running_; }

    // The frame of a top-level window, once framed (waits a while for it);
    // None when it is not.
    Window FrameOf(Window client);
    // Moves the frame so that the client's window lies at root x, y.
    void MoveClientTo(Window client, int x, int y);
    // Resizes the client's window (and its frame), as a user's resize would.
    void ResizeClient(Window client, int width, int height);

private:
    struct Shared;
    void Serve();
    std::unique_ptr<Shared> shared_;
    bool running_ = false;
};

// Base fixture: a fresh application shell per test, at a fixed position on
// the screen, holding a bulletin board for the widgets under test; fails on
// warnings and X errors that the test did not take.
class XTestCase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Session &session() { return Session::Get(); }
    Display *dpy() { return session().display(); }
    void Pump(int max_ms = 3000) { session().Pump(max_ms); }

    // Realizes the shell, waits for its window to be mapped and gives it
    // the keyboard focus, with the pointer inside.
    void ShowShell();
    void FocusShell();

    // Real input through XTest.
    void PressKey(KeySym sym, unsigned int modifiers = 0); // ShiftMask, Mod1Mask, ControlMask
    void TypeText(const std::string &text);
    void MovePointer(Widget w, int x, int y); // a warp with several heads (see there)
    void Click(Widget w, int x, int y, unsigned int button = 1);
    // A click at a person's pace: the event loop goes idle between press
    // and release, so that what the press queued (a delayed hide, a work
    // procedure) runs before the release arrives.
    void PacedClick(Widget w, int x, int y, unsigned int button = 1);
    // A paced click in the middle of a combo box's arrow button.
    void ClickArrow(Widget combo);

    // Another client of the display, opened on first use and closed as the
    // test ends: the moves and grabs of a window manager or a user come
    // from outside the application.
    Display *Other();

    // Warnings recorded so far, emptied; the test asserts on them.
    std::vector<std::string> TakeWarnings() { return session().TakeWarnings(); }
    std::vector<std::string> TakeXErrors() { return session().TakeXErrors(); }

    Widget shell = nullptr;
    Widget board = nullptr; // managed XmBulletinBoard in the shell, no margins
    CallbackLog log;

private:
    Display *other_display_ = nullptr;
};

} // namespace voktest
