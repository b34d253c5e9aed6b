// Benchmark support: see BenchSupport.h.

#include "BenchSupport.h"

#include <Vok/ComboBox.h>

#include <X11/Shell.h>
#include <X11/extensions/XTest.h>
#include <Xm/BulletinB.h>
#include <Xm/ArrowB.h>
#include <Xm/ComboBox.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vokbench {

// Builds, drives and tears down the widgets that a benchmark measures. UseWindowManager makes the
// shell, board and sink, with or without twm, and must succeed before the code that relies on
// them; the display and application context in g must be set before that. MakeBox then builds a
// box, which is operated either by faked server input, whose events still have to be dispatched by
// a drain or a wait, or by direct calls that skip the server. DestroyBox moves the focus out of
// the box before removing it.
Globals g;

// Dispatching may send requests that bring new events, so the loop ends only when a sync leaves
// the queue empty. Timers are not run here; DrainAll does that.
void Drain() {
    for (;;) {
        XSync(g.dpy, False);
        if (XEventsQueued(g.dpy, QueuedAlready) == 0)
            return;
        while (XEventsQueued(g.dpy, QueuedAlready) > 0) {
            XEvent e;
            XNextEvent(g.dpy, &e);
            XtDispatchEvent(&e);
        }
    }
}

namespace {

void SentinelFired(XtPointer client, XtIntervalId *) { *static_cast<bool *>(client) = true; }

} // namespace

void DrainAll() {
    for (int round = 0; round < 50; ++round) {
        XSync(g.dpy, False);
        bool fired = false;
        // The timer writes to a local variable. The loop below ends only once it has fired, so the
        // pointer is not used after the round is over.
        XtAppAddTimeOut(g.app, 1, SentinelFired, &fired);
        int steps = 0;
        while (!fired) {
            XtAppProcessEvent(g.app, XtIMAll);
            ++steps;
        }
        // One step means that the sentinel was the only thing handled in this round. An expose
        // event before it makes two steps and so another round. The limit of 50 rounds keeps a
        // timer that rearms itself from holding the caller forever.
        if (steps == 1 && XtAppPending(g.app) == 0)
            return;
    }
}

bool WaitFor(int type, Window window) { return WaitForAll({{type, window}}); }

// Returns as soon as the last awaited event is dispatched, in whatever order they come, and leaves
// later ones queued. Only X events are handled, so Xt timers stand still meanwhile. Pass at least
// one pair, since emptiness is tested only after an event.
bool WaitForAll(std::vector<std::pair<int, Window>> events) {
    // Generous: a loaded machine may take long, and only a failure waits it out.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        while (XPending(g.dpy)) {
            XEvent e;
            XNextEvent(g.dpy, &e);
            // Erases all equal entries, so a pair listed twice is satisfied by one event.
            std::erase(events, std::pair<int, Window>(e.type, e.xany.window));
            XtDispatchEvent(&e);
            if (events.empty())
                return true;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        XFlush(g.dpy);
        // Block in the X connection until something comes.
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(g.dpy), &fds);
        timeval tv{0, 10000};
        // Sleeps for at most 10 ms, so that the deadline is looked at even when nothing arrives.
        // The result is not needed, as the queue itself is checked next.
        select(ConnectionNumber(g.dpy) + 1, &fds, nullptr, nullptr, &tv);
        XEventsQueued(g.dpy, QueuedAfterReading);
    }
}

namespace {

// twm on the benchmark's display, while the object lives.
class Twm {
public:
    Twm() {
        char path[] = "/tmp/vokbench-twmrc-XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0)
            return;
        // RandomPlacement keeps twm from waiting for the user to place a window by hand.
        const char rc[] = "RandomPlacement\nNoGrabServer\nTitleFont \"fixed\"\n"
                          "ResizeFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\n"
                          "IconManagerFont \"fixed\"\n";
        bool written = write(fd, rc, sizeof rc - 1) == static_cast<ssize_t>(sizeof rc - 1);
        close(fd);
        // Stored before the write is checked, so that the destructor removes the file after a
        // failed write too.
        rc_ = path;
        if (!written)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execlp("twm", "twm", "-display", g.display_name.c_str(), "-f", rc_.c_str(),
                   static_cast<char *>(nullptr));
            // Leaves without running exit handlers, which would act on the child's copies of the
            // parent's buffers and X connection.
            _exit(127);
        }
        for (int i = 0; i < 300; ++i) {
            XWindowAttributes a;
            XGetWindowAttributes(g.dpy, DefaultRootWindow(g.dpy), &a);
            // Only one client at a time may select this mask on the root window, so its presence
            // shows that a window manager has taken over. The wait ends after 300 sleeps of 10 ms,
            // about 3 seconds, either way.
            if (a.all_event_masks & SubstructureRedirectMask)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Twm() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Reaps the child so that no zombie stays behind, and holds back the removal of its
            // file until it has ended.
            waitpid(pid_, nullptr, 0);
        }
        if (!rc_.empty())
            unlink(rc_.c_str());
    }
    Twm(const Twm &) = delete;
    Twm &operator=(const Twm &) = delete;
    // Tells that a child was forked, not that it took over the root window.
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    std::string rc_;
};
std::unique_ptr<Twm> g_twm;

} // namespace

bool UseWindowManager(bool wanted) {
    // The shell is tested too, because after a failed start g_twm is set while there is no shell,
    // and the next call must begin afresh.
    if (g.shell && wanted == (g_twm != nullptr))
        return true;
    if (g.shell)
        XtDestroyWidget(g.shell);
    g.shell = nullptr;
    // The old shell's teardown is finished before its window manager is stopped. The new one
    // starts before the new shell exists, so that it manages that shell from its first mapping.
    DrainAll();
    g_twm.reset();
    if (wanted) {
        g_twm = std::make_unique<Twm>();
        if (!g_twm->running())
            return false;
    }
    std::string geometry = "+";
    geometry += std::to_string(g.window_x);
    geometry += "+50";
    g.shell = XtVaAppCreateShell("bench", "VokBench", applicationShellWidgetClass, g.dpy,
                                 XtNgeometry, geometry.c_str(), XmNwidth, 400, XmNheight, 300,
                                 nullptr);
    // The board keeps its size while boxes come and go, so that they cause no resizing of the
    // shell.
    g.board = XtVaCreateManagedWidget("board", xmBulletinBoardWidgetClass, g.shell,
                                      XmNresizePolicy, XmRESIZE_NONE, nullptr);
    g.sink = XtVaCreateManagedWidget("sink", xmPushButtonWidgetClass, g.board, XmNx, 300,
                                     XmNy, 250, nullptr);
    XtRealizeWidget(g.shell);
    // Mapping is asynchronous, and with twm it passes through another process. FocusWindow needs
    // the result, because XSetInputFocus on a window that is not viewable is a BadMatch error.
    for (int i = 0; i < 200; ++i) {
        DrainAll();
        XWindowAttributes a;
        XGetWindowAttributes(g.dpy, XtWindow(g.shell), &a);
        if (a.map_state == IsViewable)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FocusWindow();
    return true;
}

void FocusWindow() {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(g.dpy, XtWindow(g.shell), DefaultRootWindow(g.dpy), 5, 5, &x, &y,
                          &child);
    // The pointer is moved inside the window as well, since twm lets the focus follow the pointer.
    XTestFakeMotionEvent(g.dpy, DefaultScreen(g.dpy), x, y, CurrentTime);
    XSetInputFocus(g.dpy, XtWindow(g.shell), RevertToParent, CurrentTime);
    DrainAll();
}

const char *KindName(Kind kind) {
    switch (kind) {
    case Kind::Vok: return "vok";
    case Kind::Motif: return "motif";
    case Kind::Floor: return "floor";
    case Kind::A11y: return "a11y";
    }
    return "?";
}

// Returns a box with top, text, list and popup set and top managed, or an empty Box when a part
// could not be made. Kind::A11y gives an empty one by design, so callers must check.
Box MakeBox(Kind kind, Widget parent, bool editable) {
    Box box;
    box.kind = kind;
    switch (kind) {
    case Kind::Vok: {
        Arg args[1];
        XtSetArg(args[0], XmNeditable, editable);
        box.top = VokCreateComboBox(parent, const_cast<String>("combo"), args, 1);
        if (box.top) {
            box.text = VokComboBoxGetEditWidget(box.top);
            box.list = VokComboBoxGetListWidget(box.top);
        }
        break;
    }
    case Kind::Motif:
        box.top = editable
                      ? XmCreateDropDownComboBox(parent, const_cast<String>("combo"), nullptr, 0)
                      : XmCreateDropDownList(parent, const_cast<String>("combo"), nullptr, 0);
        if (box.top)
            XtVaGetValues(box.top, XmNtextField, &box.text, XmNlist, &box.list, nullptr);
        break;
    case Kind::Floor: {
        Arg args[1];
        XtSetArg(args[0], XmNeditable, editable);
        box.top = XmCreateTextField(parent, const_cast<String>("text"), args, 1);
        box.text = box.top;
        // The shell as the combo box makes its own: it takes the list's size.
        // No size of its own: realized at one, it would shrink the list to
        // a single row, and the floor's list would draw less than the
        // combo boxes' eight.
        box.popup = XtVaCreatePopupShell("floor_shell", overrideShellWidgetClass, parent,
                                         XtNborderWidth, 0, XtNallowShellResize, True,
                                         nullptr);
        // Eight rows, as the combo boxes show by default.
        Arg list_args[2];
        XtSetArg(list_args[0], XmNvisibleItemCount, 8);
        XtSetArg(list_args[1], XmNhighlightThickness, 0);
        box.list = XmCreateScrolledList(box.popup, const_cast<String>("list"), list_args, 2);
        XtManageChild(box.list);
        break;
    }
    case Kind::A11y:
        return Box{};
    }
    if (!box.top || !box.text || !box.list) {
        if (box.top)
            XtDestroyWidget(box.top);
        if (box.popup)
            XtDestroyWidget(box.popup);
        return Box{};
    }
    // Vok and Motif boxes bring their own popup shell, found here as the nearest shell above the
    // list.
    if (!box.popup) {
        Widget w = box.list;
        while (w && !XtIsShell(w))
            w = XtParent(w);
        box.popup = w;
    }
    if (parent == g.board) {
        const int place = static_cast<int>(kind);
        // Each kind has its own row, 60 pixels apart, so boxes of different kinds do not share a
        // place: a kind of value 2 sits at y 130.
        XtVaSetValues(box.top, XmNx, 10, XmNy, 10 + 60 * place, nullptr);
    }
    XtManageChild(box.top);
    // Ready to pop up, like the combo boxes' lists: those are realized at
    // creation.
    if (kind == Kind::Floor && XtIsRealized(parent)) {
        XtRealizeWidget(box.popup);
        int visible = 0;
        XtVaGetValues(box.list, XmNvisibleItemCount, &visible, nullptr);
        if (visible != 8)
            throw std::runtime_error("the floor's list shows " + std::to_string(visible) +
                                     " rows, not eight");
    }
    return box;
}

void DestroyBox(Box &box) {
    if (!box.top)
        return;
    // Only when the box holds the focus: the traversal costs time of its own.
    for (Widget f = XmGetFocusWidget(g.shell); f; f = XtParent(f)) {
        if (f == box.top) {
            XmProcessTraversal(g.sink, XmTRAVERSE_CURRENT);
            Drain();
            break;
        }
    }
    XtDestroyWidget(box.top);
    // The floor's shell was created under the parent, not under top, and does not go away with it.
    if (box.kind == Kind::Floor && box.popup)
        XtDestroyWidget(box.popup);
    Drain();
    // Clears the dangling widget pointers, so that a second call returns at once.
    box = Box{};
}

// Owns the XmStrings, with items[i] made from texts[i]. Copying is barred because both copies
// would free the same strings.
struct StringTable {
    StringTable(int n, Order order);
    ~StringTable();
    StringTable(const StringTable &) = delete;
    StringTable &operator=(const StringTable &) = delete;
    std::vector<XmString> items;
    std::vector<std::string> texts;
};

StringTable::StringTable(int n, Order order) {
    char text[64];
    for (int i = 0; i < n; ++i) {
        // Lettered texts change their first letter from one to the next: i = 27 gives
        // "bitem000028". The zero padding makes the order of "Item" texts by character that of
        // their numbers.
        if (order == Order::Lettered)
            std::snprintf(text, sizeof text, "%citem%06d", 'a' + i % 26, i + 1);
        else
            std::snprintf(text, sizeof text, "Item %06d", i + 1);
        texts.emplace_back(text);
    }
    if (order == Order::Shuffled) {
        // The fixed seed gives the same order in each run with the same standard library.
        // Shuffling comes before the XmStrings are made, which keeps both vectors in step.
        std::mt19937 random(12345);
        std::shuffle(texts.begin(), texts.end(), random);
    }
    for (const std::string &t : texts)
        items.push_back(XmStringCreateLocalized(const_cast<char *>(t.c_str())));
}

StringTable::~StringTable() {
    for (XmString s : items)
        XmStringFree(s);
}

namespace {

// Strings of the same size and order share one table. The map holds only weak pointers, so a table
// is freed with its last user and built again on the next request.
std::shared_ptr<StringTable> SharedTable(int n, Order order) {
    static std::map<std::pair<int, Order>, std::weak_ptr<StringTable>> tables;
    std::weak_ptr<StringTable> &slot = tables[{n, order}];
    std::shared_ptr<StringTable> table = slot.lock();
    if (!table) {
        table = std::make_shared<StringTable>(n, order);
        slot = table;
    }
    return table;
}

} // namespace

// Members are initialised in the order of their declaration, so table_ must be declared before
// items and texts.
Strings::Strings(int n, Order order)
    : table_(SharedTable(n, order)), items(table_->items), texts(table_->texts) {}

// No modifier is pressed, so a keysym that needs Shift types the unshifted one of its key. Nothing
// is flushed here; the caller's next drain or wait sends the events.
void TypeKey(KeySym sym) {
    KeyCode code = XKeysymToKeycode(g.dpy, sym);
    XTestFakeKeyEvent(g.dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(g.dpy, code, False, CurrentTime);
}

} // namespace vokbench

namespace vokbench {

namespace {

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
        // The arrow has no widget to ask, so its centre is reckoned from the right edge: width
        // 200, highlight 2, shadow 2 and arrow 16 give x = 186.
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

} // namespace

// Goes the whole way through the server, and returns before the click has been handled. The
// pointer moves first because the button events go to the window under it. The box must be
// realized.
bool ClickArrow(const Box &box) {
    int x = 0, y = 0, rx = 0, ry = 0;
    if (!ArrowPoint(box, &x, &y))
        return false;
    Window child;
    XTranslateCoordinates(g.dpy, XtWindow(box.top), DefaultRootWindow(g.dpy), x, y, &rx, &ry,
                          &child);
    XTestFakeMotionEvent(g.dpy, DefaultScreen(g.dpy), rx, ry, CurrentTime);
    XTestFakeButtonEvent(g.dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(g.dpy, 1, False, CurrentTime);
    XFlush(g.dpy);
    return true;
}

// Calls the box's code directly, without a round trip through the server. The parameter up matters
// only for the floor.
void ActivateArrow(const Box &box, bool up) {
    switch (box.kind) {
    case Kind::Vok: {
        XmArrowButtonCallbackStruct data{};
        data.reason = XmCR_ACTIVATE;
        // The arrow's callbacks get no event here and must not read through the pointer.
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
    case Kind::A11y:
        break;
    }
}

// List positions count from 1, so 0 means that nothing is selected. The array is allocated only
// when the call succeeds, and is then ours to free.
int FirstSelected(Widget list) {
    int *positions = nullptr, count = 0;
    if (!XmListGetSelectedPos(list, &positions, &count))
        return 0;
    const int first = count > 0 ? positions[0] : 0;
    XtFree(reinterpret_cast<char *>(positions));
    return first;
}

void FloorShow(const Box &box, int pos, const char *text) {
    int top = 0, visible = 0;
    XtVaGetValues(box.list, XmNtopItemPosition, &top, XmNvisibleItemCount, &visible, nullptr);
    if (pos < top)
        XmListSetPos(box.list, pos);
    // With top 1 and 8 rows visible, position 8 needs no scrolling, while 9 scrolls to show rows 2
    // to 9. At most one of the two tests can hold.
    if (pos >= top + visible)
        XmListSetBottomPos(box.list, pos);
    // False keeps the list from calling its selection callbacks.
    XmListSelectPos(box.list, pos, False);
    XmTextFieldSetString(box.text, const_cast<char *>(text));
}

} // namespace vokbench
