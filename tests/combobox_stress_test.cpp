// The combo box under long random use: a seeded generator drives an
// editable and a read-only drop-down combo box and a combo box with a static
// list (each sorted or not, with or without label, with a random selection
// policy) beside a plain XmTextField, through every exported item and text
// function with odd but legal arguments, direct edits of the list behind the
// combo box's back, XtSetValues and XtGetValues of the forwarded resources,
// real keys and clicks, focus moves, the list popped up and down, moves and
// resizes of the window, destruction and re-creation, also from inside the
// application's callbacks.  After every step it checks what a caller relies
// on: the list holds the items a model of it holds; the selection lies within
// the list; a read-only combo box shows the selected item's text after every
// transfer; the match and position functions answer as a plain scan of the
// list; the list is shown exactly when the last dropDownCallback said so and
// X has its window mapped; the callback records are well formed; sorted
// boxes stay sorted; and no X error arrives.
//
// The run is reproducible from its seed, which a failure prints together
// with the steps that led there:
//
//   VOK_STRESS_SEED=N     the seed (default: a new one for every run)
//   VOK_STRESS_OPS=N      the number of steps (default 1500)
//   VOK_STRESS_TRACE=1    print every step as it runs
//
// Long mode, many seeds of many steps (in the normal and the sanitizer build):
//
//   for i in $(seq 50); do
//       VOK_STRESS_OPS=20000 build-sanitize/tests/combobox_stress_test || break
//   done

#include "ComboTest.h"

#include <Vok/ComboBox.h>
#include <Vok/ComboBoxP.h>

#include <Xm/ArrowB.h>
#include <Xm/List.h>
#include <Xm/TextF.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace combotest;

// Faults of the combo box that are being mended at the moment.  Until its
// mend is in, the generator keeps away from each one; a switch goes on with
// its mend.
// A callback that destroys the combo box outside event dispatch (from a
// program's own call or the idle-time hide).
constexpr bool kDestroyOutsideDispatchMended = true;
// Another client grabs the keyboard and takes the focus.
constexpr bool kForeignGrabMended = true;
// Items with an empty text (a drop-down list of empty items only).
constexpr bool kEmptyItemMended = true;
// NULL items, negative counts, NULL tables, widgets that are no combo box.
constexpr bool kBadArgumentsMended = true;
// XmNitems forwarded while an item is selected.
constexpr bool kItemsWhileSelectedMended = true;
// The list's keyboard location cursor after a match of the text.
constexpr bool kLocationCursorMended = true;

// Used when VOK_STRESS_OPS is unset or empty. The count only says when to stop: it takes no part
// in the random choices, so a run with fewer steps repeats the beginning of a longer run with the
// same seed.
constexpr int kDefaultOps = 1500;

// --- Items and the model of a list --------------------------------------

// What a list item is to the model: its text, and whether it has that text
// in the default character set (a foreign item has none there).
struct Item {
    std::string text;
    bool foreign = false;
    // Both fields count. The pool holds "apple" twice, once in the default character set and once
    // foreign, and the model must keep the two apart as the list does.
    bool operator==(const Item &o) const { return text == o.text && foreign == o.foreign; }
    // The text the combo box compares and matches: none for a foreign item.
    std::string Key() const { return foreign ? std::string() : text; }
};

// A foreign item is printed with a leading tilde, as ~"apple", so that it can be told from the
// plain "apple" in a trace or a failure message.
std::string Show(const Item &item) {
    return (item.foreign ? "~" : "") + std::string("\"") + item.text + "\"";
}

std::string Show(const std::vector<Item> &items) {
    std::string s = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        s += (i ? ", " : "") + Show(items[i]);
    return s + "]";
}

// Prints plain vectors such as the selected positions: {2, 5} becomes "[2, 5]". For a vector of
// items the overload above wins, because a non-template function is preferred when both match
// equally well.
template <typename T>
std::string Show(const std::vector<T> &v) {
    std::ostringstream os;
    os << "[";
    for (std::size_t i = 0; i < v.size(); ++i)
        os << (i ? ", " : "") << v[i];
    os << "]";
    return os.str();
}

// The caller owns the result and must free it with XmStringFree. The character set tag is what
// makes an item foreign: TextOf asks for the default character set and finds no text under another
// tag.
XmString Make(const Item &item) {
    if (item.foreign)
        return XmStringCreate(const_cast<char *>(item.text.c_str()),
                              const_cast<char *>("ISO8859-1"));
    return XmStringCreateLocalized(const_cast<char *>(item.text.c_str()));
}

// The text of an item string in the default character set, if it has one.
std::optional<std::string> TextOf(XmString s) {
    // XmStringGetLtoR allocates the text, so it is copied into a std::string and freed here. An
    // empty optional means "no text in this character set", which callers must not mix up with an
    // item whose text is empty.
    char *text = nullptr;
    if (s == nullptr || !XmStringGetLtoR(s, const_cast<char *>(XmSTRING_DEFAULT_CHARSET), &text))
        return std::nullopt;
    std::string out = text ? text : "";
    XtFree(text);
    return out;
}

// The list's item table as X and Motif hold it.
struct ListState {
    // The list's own table and strings, not copies: do not free them, and do not use them after a
    // call that may change the list. The callback checks rely on this when they compare string
    // pointers with entries of this table.
    XmStringTable items = nullptr;
    int count = 0;
    std::vector<int> selected;
};

// Takes a fresh snapshot of the real list, independent of the combo box's own functions.
// XmListGetSelectedPos returns False when nothing is selected, and then selected simply stays
// empty; otherwise it hands over an allocated array that must be freed here.
ListState Read(Widget list) {
    ListState s;
    XtVaGetValues(list, XmNitems, &s.items, XmNitemCount, &s.count, nullptr);
    int *positions = nullptr, n = 0;
    if (XmListGetSelectedPos(list, &positions, &n)) {
        s.selected.assign(positions, positions + n);
        XtFree(reinterpret_cast<char *>(positions));
    }
    return s;
}

// The first position whose default-charset text is text, 0 when none: the
// value-changed match as a plain scan.
int PlainFirstMatch(const ListState &s, const std::string &text) {
    // Foreign items never match, since they have no text to compare. With the list "berry",
    // ~"apple", "apple", the text "apple" gives 3, not 2. Positions count from 1 as in XmList,
    // which leaves 0 free to mean no match.
    for (int i = 0; i < s.count; ++i)
        if (std::optional<std::string> t = TextOf(s.items[i]); t && *t == text)
            return i + 1;
    return 0;
}

// Every position holding an item equal to item, as Motif compares strings.
std::vector<int> PlainMatches(const ListState &s, XmString item) {
    // Compares whole compound strings, character set included, where PlainFirstMatch compares only
    // the default text. It is the yardstick for the ItemExists, ItemPos and GetMatchPos checks, so
    // it must not use those functions itself.
    std::vector<int> out;
    for (int i = 0; i < s.count; ++i)
        if (XmStringCompare(s.items[i], item))
            out.push_back(i + 1);
    return out;
}

// --- The boxes ---------------------------------------------------------------

enum class Kind { Editable, ReadOnly, Static };

// Drawn anew in CreateBox each time a box is created and left alone while that widget lives. The
// checks read it to know which behaviour to expect, so a step that changed one of these resources
// would have to update this record too.
struct Config {
    bool editable = false;
    bool sorted = false;
    // Set only together with sorted. It selects both the sortingCallback that is registered and
    // the order that Compare uses, so the widget and the model always sort by the same rule.
    bool by_callback = false; // sorted through the sortingCallback
    bool label = false;
    bool automatic = false;
    bool twm = false;
    // Decides which reason the selectionCallback must carry, what ClearItemSelection is expected
    // to do, and whether AddItem is held to leave the selected position alone.
    unsigned char policy = XmBROWSE_SELECT;
};

const char *PolicyName(unsigned char p) {
    switch (p) {
    case XmSINGLE_SELECT: return "single";
    case XmBROWSE_SELECT: return "browse";
    case XmMULTIPLE_SELECT: return "multiple";
    case XmEXTENDED_SELECT: return "extended";
    default: return "?";
    }
}

// Declared ahead because a Box keeps a pointer to its test, through which the static Xt callbacks
// find their way back to the checks.
struct Stress;

// One callback call as the box's callbacks saw it.
struct Call {
    // The callback list's name as CallbackName derives it from the reason, not as the widget was
    // asked to register it. CalledList searches these names after a step.
    std::string list;
    int reason = 0;
};

// The address of a Box is the client data of its widget's callbacks, so a Box must stay where it
// is while the widget lives. It does, as an element of the fixture's array; a re-created widget
// reuses the same Box with a new model.
struct Box {
    Stress *stress = nullptr;
    Kind kind = Kind::Editable;
    const char *name = "";
    // Null while the box does not exist. The Destroyed callback clears it, so code that runs after
    // any step that may destroy the box has to ask alive() before it touches the widget.
    Widget w = nullptr;
    Config config;
    std::vector<Item> items;      // the model of the list
    // Changed only by OnCall when a dropDownCallback arrives, never by the steps themselves.
    // CheckBox then compares it with the real state of the window, which catches both a missing
    // call and one that was not followed by the change.
    bool shown = false;           // as the last dropDownCallback said
    std::vector<Call> calls;      // during the current step
    // Matched against the name of each arriving callback list; the first match clears it and
    // destroys the widget. If the callback does not come, Disarm clears it after the step, so a
    // later step is not surprised by an old order.
    std::string destroy_on;       // a callback list that destroys the box when called
    bool destroyed = false;       // gone during the current step
    // Set by a step before it calls RunStep, which clears it at its end. It must not be cleared at
    // the start of RunStep, or the refusal would be lost before the operation runs.
    bool refuse = false;          // modifyVerifyCallback refuses the changes of this step
    bool placed = false;          // the list was shown, or the window moved, during this step
    // sortingCallback protocol of the current insertion
    int sort_phase = 0; // 0 idle, 1 after INIT
    // Counted from INIT on, to hold the widget to the number of comparisons that a binary search
    // needs.
    int sort_compares = 0;
    // The record seen at INIT. COMPARE and DONE must bring the same one, since the application
    // keeps its own data in the record's item_internal between the calls.
    const void *sort_record = nullptr;

    bool alive() const { return w != nullptr; }
    bool drop_down() const { return kind != Kind::Static; }
    bool editable() const { return config.editable; }
    Widget list() const { return VokComboBoxGetListWidget(w); }
    Widget text() const { return VokComboBoxGetEditWidget(w); }
    Widget popup() const { return Part(w).popup_shell; }

    // The order a sorted insertion keeps: byte order of the texts, or the
    // sortingCallback's order (shorter texts first, then byte order).
    int Compare(const std::string &a, const std::string &b) const {
        // The two orders differ on purpose: by bytes "ab" comes before "b", by the callback's rule
        // "b" comes first because it is shorter. A widget that ignored its sortingCallback would
        // thus put items in the wrong place and be noticed.
        if (config.by_callback && a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        return std::strcmp(a.c_str(), b.c_str());
    }
    // Where FindSortedItemPos puts an item: a binary search that stops at
    // the first equal item it meets and goes right behind it.
    int SortedPos(const Item &item) const {
        // The probes must be the same as the widget's, not just the resulting order. With "a",
        // "b", "b", "c" and a new "b", the first probe is index 1, which is equal, so the item
        // goes to position 3, between the two old ones. In a list that is out of order only the
        // same sequence of probes gives the same place.
        const int n = static_cast<int>(items.size());
        if (n == 0)
            return 1;
        int low = 0, high = n - 1, mid = 0, cmp = 0;
        do {
            mid = low + (high - low) / 2;
            cmp = Compare(item.Key(), items[mid].Key());
            if (cmp < 0)
                high = mid - 1;
            else if (cmp > 0)
                low = mid + 1;
        } while (cmp != 0 && low <= high);
        // The last probed index turned into a position counted from 1. A new item not smaller than
        // the probed one goes behind it, hence mid + 2; a smaller one takes its place, hence mid +
        // 1. For "zz" against "apple", "berry" the last probe is index 1, which gives 3, an
        // append.
        return cmp >= 0 ? mid + 2 : mid + 1;
    }
    // A sorted box need not be in order: its first items, AddItems and direct edits of the list go
    // in where they are put. The order is therefore demanded after an insertion only if it held
    // before, and this tells whether it did.
    bool Ordered() const {
        for (std::size_t i = 1; i < items.size(); ++i)
            if (Compare(items[i - 1].Key(), items[i].Key()) > 0)
                return false;
        return true;
    }

    // Model edits with XmList's rules for positions.
    void Insert(int pos, const std::vector<Item> &add) { // 0, negative, past the end: append
        // A position equal to the count still inserts before the last item; only a larger one
        // appends. With three items, 3 puts the new one before the old third, while 4, 0 and -1
        // all put it at the end.
        const int n = static_cast<int>(items.size());
        if (pos <= 0 || pos > n)
            pos = n + 1;
        items.insert(items.begin() + (pos - 1), add.begin(), add.end());
    }
    bool ErasePos(int pos) { // 0: the last; false when nothing is there
        // Zero stands for the last item, so on an empty list it turns into 0 again and falls out
        // at the range check. Negative positions and those past the end remove nothing.
        const int n = static_cast<int>(items.size());
        if (pos == 0)
            pos = n;
        if (pos < 1 || pos > n)
            return false;
        items.erase(items.begin() + (pos - 1));
        return true;
    }
    // The model's counterpart of a search by XmStringCompare: text and character set must both
    // agree. The result counts from 1, and 0 means the item is not there.
    int FirstEqual(const Item &item) const {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == item)
                return static_cast<int>(i) + 1;
        return 0;
    }
    // Entries that would reach past the end are dropped and the list does not grow: two new items
    // at position 3 of a list of three replace only the third.
    void ReplaceFrom(int pos, const std::vector<Item> &with) { // nothing outside 1..count
        const int n = static_cast<int>(items.size());
        if (pos < 1 || pos > n)
            return;
        for (std::size_t i = 0; i < with.size() && pos - 1 + static_cast<int>(i) < n; ++i)
            items[pos - 1 + i] = with[i];
    }
};

// --- The test ------------------------------------------------------------------

std::vector<std::string> g_xerrors;
// Errors are collected rather than reported on the spot, because an Xlib error handler must not
// make requests on the display and Xlib's default handler would end the program. RunStep turns
// them into failures. The buffer is zeroed and one byte is held back, so the text is terminated in
// any case.
int StressXError(Display *dpy, XErrorEvent *e) {
    char text[256] = {};
    XGetErrorText(dpy, e->error_code, text, sizeof text - 1);
    g_xerrors.push_back(std::string(text) + " (request " + std::to_string(e->request_code) + "." +
                        std::to_string(e->minor_code) + ", serial " + std::to_string(e->serial) +
                        ")");
    return 0;
}

// The fixture owns the generator, the three boxes and the string pool. Run calls Once for each
// step; Once picks a kind of step, which notes what it will do and hands the work to RunStep, and
// RunStep checks every living box afterwards.
struct Stress : voktest::XTestCase {
    // Every random choice after seeding comes from this one generator, so the order of the draws
    // is what a seed reproduces. An added, removed or reordered draw gives old seeds a different
    // run. The distributions are not fixed by the C++ standard, so a seed is only sure to replay
    // with the same standard library.
    std::mt19937_64 rng;
    std::uint64_t seed = 0;
    int step = 0;
    std::string failure;
    int failed_step = 0; // the step whose check failed
    // Holds the latest notes for the failure report. One step may write several, for instance the
    // line that arms a destroy and then the operation itself.
    std::deque<std::string> trace;
    bool print_trace = false;

    Box boxes[3];
    Widget plain = nullptr; // the plain XmTextField beside the boxes
    // The pool of item strings, created once and shared by every call.
    std::vector<Item> pool_items;
    // Parallel to pool_items: the string at index k was made from the item at index k. PickItem
    // and CreateBox depend on this to give the widget and the model the same thing.
    std::vector<XmString> pool;
    XmString hot = nullptr; // handed to the list so often that Motif stops sharing it

    // Another client, whose window can take the keyboard focus.
    Display *other = nullptr;
    // Takes the focus, and sometimes a keyboard grab, in the last kind of InputStep. It belongs to
    // the second connection, so to the X server it is another client's window.
    Window other_window = None;

    XErrorHandler previous_handler = nullptr;
    // Counts the calls of RunStep, which may exceed the number of steps: giving the focus back
    // after another client took it is a second call within one step.
    long long total_ops = 0;

    // --- random choices
    int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    // The vector must not be empty, since Rand would then be asked for a number between 0 and -1.
    // The result refers into the vector, so it must not outlive it.
    template <typename T>
    const T &Pick(const std::vector<T> &v) {
        return v[static_cast<std::size_t>(Rand(0, static_cast<int>(v.size()) - 1))];
    }

    // --- failures
    bool Check(bool ok, const std::string &what) {
        // Only the first failure is kept, as later ones are mostly its consequences. It does not
        // stop the step; it returns ok so that a caller can leave when the following checks would
        // make no sense, and Run ends its loop once a failure is recorded.
        if (!ok && failure.empty()) {
            failure = what;
            failed_step = step;
        }
        return ok;
    }
    // Steps call this before they run, and the printed line is flushed at once. If the program
    // dies in the middle of an operation, the last line of a traced run is the operation that did
    // it.
    void Note(const std::string &line) {
        trace.push_back(line);
        if (trace.size() > 60)
            trace.pop_front();
        if (print_trace)
            std::printf("stress %d: %s\n", step, line.c_str()), std::fflush(stdout);
    }

    void SetUp() override {
        XTestCase::SetUp();
        // The handler is global to the process, so it also catches errors on the second
        // connection. The old one is kept for TearDown to put back.
        previous_handler = XSetErrorHandler(StressXError);
        const char *seed_env = std::getenv("VOK_STRESS_SEED");
        // A given seed is read as a decimal number. Otherwise two draws from the random device
        // fill the upper and the lower half of the 64 bits, since one draw gives only an unsigned
        // int.
        seed = seed_env && *seed_env ? std::strtoull(seed_env, nullptr, 10)
                                     : (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                           std::random_device{}();
        rng.seed(seed);
        print_trace = std::getenv("VOK_STRESS_TRACE") != nullptr;

        // Texts that lie close together: "cherry" and "Cherry" differ only in case, "apple " has a
        // trailing space, and "a", "ab" and "apple" share a beginning. A comparison that ignores
        // case, trims blanks or stops at a prefix finds the wrong one of them.
        const std::vector<std::string> texts = {"apple",  "apricot", "Banana", "berry", "blueberry",
                                                "cherry", "Cherry",  "c",      "date",  "fig",
                                                "a",      "ab",      "b",      "ba",    "bb",
                                                "kiwi",   "lime",    "apple ", "a b",   "zz"};
        for (const auto &t : texts)
            pool_items.push_back({t, false});
        // "apple" and "berry" exist in the default character set as well, so a foreign item can
        // stand beside one that looks the same; "zeta" exists only as a foreign item.
        for (const char *t : {"apple", "berry", "zeta"})
            pool_items.push_back({t, true});
        if (kEmptyItemMended)
            pool_items.push_back({"", false});
        // Runs once the list of items is complete, which keeps the two vectors in step index by
        // index.
        for (const Item &item : pool_items)
            pool.push_back(Make(item));
        hot = XmStringCreateLocalized(const_cast<char *>("hot"));

        // A second connection from the same process. What is sent on it reaches the server only
        // when it is flushed, so code that uses it has to sync it before it waits for effects on
        // the main connection.
        other = XOpenDisplay(session().display_name().c_str());
        ASSERT_NE(other, nullptr);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        other_window =
            XCreateWindow(other, DefaultRootWindow(other), 1200, 0, 60, 60, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect, &a);
        XMapWindow(other, other_window);
        // The window has to be mapped on the server before it is given the focus: XSetInputFocus
        // on a window that is not viewable is answered with a BadMatch error.
        XSync(other, False);

        // Gives the focus a place to go outside the boxes, and serves BadArgumentStep as a real
        // widget that is no combo box.
        plain = XtVaCreateManagedWidget("plain", xmTextFieldWidgetClass, board, XmNx, 10, XmNy, 100,
                                        nullptr);
        const Kind kinds[3] = {Kind::Editable, Kind::ReadOnly, Kind::Static};
        const char *names[3] = {"editable", "readonly", "static"};
        for (int i = 0; i < 3; ++i) {
            boxes[i].stress = this;
            boxes[i].kind = kinds[i];
            boxes[i].name = names[i];
            CreateBox(boxes[i]);
        }
        ShowShell();
        FocusShell();
        TakeXErrors();
        // Errors from building the window must not be charged to the first random step.
        g_xerrors.clear();
    }

    // The widgets go first and the events are pumped before the strings are freed, so nothing that
    // still runs during the destruction meets a freed pool string. This also runs when SetUp
    // stopped at its assertion, so the second display may be null and boxes may never have been
    // created.
    void TearDown() override {
        for (Box &b : boxes)
            if (b.alive()) {
                XtDestroyWidget(b.w);
                b.w = nullptr;
            }
        Pump();
        for (XmString s : pool)
            XmStringFree(s);
        XmStringFree(hot);
        if (other) {
            XDestroyWindow(other, other_window);
            XCloseDisplay(other);
        }
        XSetErrorHandler(previous_handler);
        XTestCase::TearDown();
    }

    // --- creation

    void CreateBox(Box &b) {
        // Used both at the start and for boxes that come back later, so the whole per-widget state
        // of the Box is reset here. What belongs to the slot, its kind, name and test, stays as
        // SetUp put it.
        Config c;
        // The kind settles this for the two drop-down boxes; only the static one draws it. For the
        // other kinds the condition short-circuits and takes no number from the generator.
        c.editable = b.kind == Kind::Editable || (b.kind == Kind::Static && Chance(0.5));
        c.sorted = Chance(0.35);
        c.by_callback = c.sorted && Chance(0.5);
        c.label = Chance(0.5);
        c.automatic = Chance(0.3);
        c.twm = Chance(0.2);
        const unsigned char policies[] = {XmSINGLE_SELECT, XmBROWSE_SELECT, XmMULTIPLE_SELECT,
                                          XmEXTENDED_SELECT};
        c.policy = policies[Rand(0, 3)];
        b.config = c;
        b.items.clear();
        b.shown = false;
        b.destroy_on.clear();
        b.refuse = false;
        b.sort_phase = 0;

        Position x = b.kind == Kind::Static ? 360 : 10;
        Position y = b.kind == Kind::ReadOnly ? 55 : 10;
        Resources r = {{XmNx, x},
                       {XmNy, y},
                       {XmNeditable, c.editable},
                       {XmNstaticList, b.kind == Kind::Static},
                       {XmNsorted, c.sorted},
                       {XmNshowLabel, c.label},
                       {XmNselectionPolicy, c.policy},
                       {XmNautomaticSelection, c.automatic},
                       {XmNtwmHandlingOn, c.twm},
                       {XmNvisibleItemCount, Rand(3, 8)}};
        // The strings are borrowed from the pool. The vector must live until Create returns, since
        // the resource list holds only a pointer to its data.
        std::vector<XmString> initial;
        if (Chance(0.5)) {
            int n = Rand(1, 8);
            for (int i = 0; i < n; ++i) {
                int k = Rand(0, static_cast<int>(pool.size()) - 1);
                initial.push_back(pool[static_cast<std::size_t>(k)]);
                // The model takes the first items in the order given, also for a sorted box, and
                // CheckBox compares the order exactly. Initial items are thus expected to stay
                // unsorted.
                b.items.push_back(pool_items[static_cast<std::size_t>(k)]);
            }
            r.push_back({XmNitems, reinterpret_cast<XtArgVal>(initial.data())});
            r.push_back({XmNitemCount, static_cast<XtArgVal>(initial.size())});
        }
        XmString label = nullptr;
        if (c.label) {
            label = XmStringCreateLocalized(const_cast<char *>(b.name));
            r.push_back({XmNlabelString, reinterpret_cast<XtArgVal>(label)});
        }
        b.w = Create(board, r, b.name);
        if (label)
            XmStringFree(label);
        // Clicks of one step follow each other faster than a person's: only
        // a deliberate double click is one.
        XtVaSetValues(b.list(), XmNdoubleClickInterval, 1, nullptr);
        // All these lists share one function, which tells them apart by the record's reason. They
        // are added after creation, so calls made while the widget was being built are not seen.
        XtAddCallback(b.w, XmNselectionCallback, Called, &b);
        XtAddCallback(b.w, XmNunselectionCallback, Called, &b);
        XtAddCallback(b.w, XmNdefaultActionCallback, Called, &b);
        XtAddCallback(b.w, XmNdropDownCallback, Called, &b);
        XtAddCallback(b.w, XmNvalueChangedCallback, Called, &b);
        XtAddCallback(b.w, XmNmodifyVerifyCallback, Called, &b);
        XtAddCallback(b.w, XmNmotionVerifyCallback, Called, &b);
        XtAddCallback(b.w, XmNactivateCallback, Called, &b);
        XtAddCallback(b.w, XmNhelpCallback, Called, &b);
        if (c.by_callback)
            XtAddCallback(b.w, XmNsortingCallback, Sorting, &b);
        XtAddCallback(b.w, XmNdestroyCallback, Destroyed, &b);
        std::ostringstream os;
        os << "create " << b.name << (c.editable ? " editable" : " read-only")
           << (c.sorted ? (c.by_callback ? " sorted(callback)" : " sorted") : "")
           << (c.label ? " label" : "") << (c.automatic ? " automatic" : "")
           << (c.twm ? " twm" : "") << " " << PolicyName(c.policy) << " " << Show(b.items);
        Note(os.str());
    }

    // --- the application's callbacks

    static void Destroyed(Widget w, XtPointer client, XtPointer) {
        // The comparison guards a slot that is already in use again: a destroy callback for an
        // older widget must not clear the pointer to the new one.
        auto *b = static_cast<Box *>(client);
        if (b->w == w) {
            b->w = nullptr;
            b->destroyed = true;
        }
    }

    static void Called(Widget w, XtPointer client, XtPointer call) {
        auto *b = static_cast<Box *>(client);
        b->stress->OnCall(*b, w, call);
    }

    // The list that calls, told apart by the record's reason.
    static std::string CallbackName(XtPointer call) {
        // Single and browse selection share a name because both arrive through selectionCallback;
        // OnCall checks separately which of the two fits the policy. An unknown reason yields a
        // name that fits no branch there and so becomes a failure.
        auto *any = static_cast<XmAnyCallbackStruct *>(call);
        switch (any->reason) {
        case XmCR_SINGLE_SELECT:
        case XmCR_BROWSE_SELECT: return kSelection;
        case XmCR_UNSELECT: return kUnselection;
        case XmCR_DEFAULT_ACTION: return kDefaultAction;
        case XmCR_SHOW_LIST:
        case XmCR_HIDE_LIST: return kDropDown;
        case XmCR_VALUE_CHANGED: return kValueChanged;
        case XmCR_MODIFYING_TEXT_VALUE: return kModifyVerify;
        case XmCR_MOVING_INSERT_CURSOR: return kMotionVerify;
        case XmCR_ACTIVATE: return kActivate;
        case XmCR_HELP: return "helpCallback";
        default: return "reason " + std::to_string(any->reason);
        }
    }

    void OnCall(Box &b, Widget w, XtPointer call) {
        // Runs inside the widget's own call, so it tests what an application sees at that moment:
        // the list must already be in the state that the record describes. The armed destroy comes
        // last, since the checks before it still read the widget.
        if (!Check(call != nullptr, std::string(b.name) + ": a callback without record"))
            return;
        auto *any = static_cast<XmAnyCallbackStruct *>(call);
        const std::string list = CallbackName(call);
        const std::string where = std::string(b.name) + " " + list + ": ";
        // Recorded before the checks that may return early, so that CalledList knows of the call
        // even when the record turns out to be wrong.
        b.calls.push_back({list, any->reason});
        // The rest reads the list through b.w, which makes sense only if that is the widget that
        // called.
        if (!Check(w == b.w, where + "called for another widget"))
            return;
        const ListState s = Read(b.list());
        const int first = s.selected.empty() ? 0 : s.selected.front();

        if (list == kSelection || list == kDefaultAction) {
            auto *r = static_cast<VokComboBoxSelectionCallbackStruct *>(call);
            // Only single selection has a reason of its own; browse, multiple and extended
            // selection all report XmCR_BROWSE_SELECT.
            if (list == kSelection)
                Check(r->reason == (b.config.policy == XmSINGLE_SELECT ? XmCR_SINGLE_SELECT
                                                                       : XmCR_BROWSE_SELECT),
                      where + "reason " + std::to_string(r->reason) + " under " +
                          PolicyName(b.config.policy));
            // A defaultActionCallback may come with nothing selected, and then says so with index
            // 0 and a null value. A selectionCallback has no such form: its index must name the
            // first selected item.
            if (list == kSelection || r->index != 0) {
                Check(r->index >= 1 && r->index <= s.count, where + "index " +
                                                                std::to_string(r->index) + " of " +
                                                                std::to_string(s.count));
                Check(r->index == first, where + "index " + std::to_string(r->index) + " while " +
                                             std::to_string(first) + " is selected");
                if (r->index >= 1 && r->index <= s.count)
                    Check(r->value == s.items[r->index - 1],
                          where + "value is not the list's own item string");
            } else {
                Check(r->value == nullptr && first == 0,
                      where + "index 0 with a value or a selection");
            }
        } else if (list == kUnselection) {
            Check(s.selected.empty(), where + "called with " + Show(s.selected) + " selected");
        } else if (list == kDropDown) {
            Check(b.drop_down(), where + "called for a static list");
            const bool show = any->reason == XmCR_SHOW_LIST;
            // The calls must alternate. A second show without a hide in between leaves b.shown
            // true already and fails here, and so does a second hide.
            Check(show != b.shown, where + (show ? "shown twice" : "hidden twice"));
            // Called before the list maps, after it unmapped.
            Check(!voktest::Mapped(b.popup()),
                  where + "the list's window is mapped during the call");
            b.shown = show;
            // Placement is checked after the step if the list was shown at any time during it, so
            // a later hide does not clear the mark. CheckBox looks at b.shown as well before it
            // measures.
            b.placed = b.placed || show;
        } else if (list == kValueChanged) {
            char *value = XmTextFieldGetString(b.text());
            const std::string text = value ? value : "";
            XtFree(value);
            // After a change of the text the selection must be the first item with that text, or
            // empty when there is none. If two items read "fig", only the upper one may be
            // selected, whatever the selection policy.
            const int m = PlainFirstMatch(s, text);
            const std::vector<int> expected = m ? std::vector<int>{m} : std::vector<int>{};
            Check(s.selected == expected, where + "text \"" + text + "\" with " + Show(s.selected) +
                                              " selected, not " + Show(expected));
            if (kLocationCursorMended && m != 0)
                Check(XmListGetKbdItemPos(b.list()) == m,
                      where + "location cursor on " +
                          std::to_string(XmListGetKbdItemPos(b.list())) + ", not " +
                          std::to_string(m));
        } else if (list == kModifyVerify) {
            Check(b.editable(), where + "a read-only combo box offers a change");
            auto *v = static_cast<XmTextVerifyCallbackStruct *>(call);
            // Refuses the change for the whole step, so an operation that asks more than once is
            // refused each time. The field is then expected to keep its text.
            if (b.refuse)
                v->doit = False;
        } else if (list == kMotionVerify) {
            Check(b.editable(), where + "a read-only combo box reports a motion");
        } else if (list == kActivate || list == "helpCallback") {
            // forwarded as they came
        } else {
            Check(false, where + "unknown reason");
        }

        // The order is cleared before the destruction, so a callback that the destruction itself
        // brings cannot start it again. During event dispatch Xt puts off the second phase of
        // XtDestroyWidget, so the widget's code may still run for a while after this.
        if (!b.destroy_on.empty() && b.destroy_on == list) {
            b.destroy_on.clear();
            Note(std::string("  ") + b.name + " destroyed from its " + list);
            XtDestroyWidget(b.w);
        }
    }

    static void Sorting(Widget w, XtPointer client, XtPointer call) {
        auto *b = static_cast<Box *>(client);
        b->stress->OnSorting(*b, w, static_cast<VokComboBoxSortingCallbackStruct *>(call));
    }

    // Checks the protocol of one sorted insertion: INIT with the new item, COMPARE once for each
    // probed list item, then DONE. Here the callback plays an application that keeps the new
    // item's text between the calls and frees it at the end.
    void OnSorting(Box &b, Widget w, VokComboBoxSortingCallbackStruct *r) {
        const std::string where = std::string(b.name) + " sortingCallback: ";
        if (!Check(w == b.w && r != nullptr, where + "bad widget or record"))
            return;
        Check(r->reason == XmCR_SORTING && r->event == nullptr, where + "reason or event");
        const ListState s = Read(b.list());
        auto key = [](XmString item) { return TextOf(item).value_or(""); };
        switch (r->operation) {
        case XmOP_INIT:
            Check(b.sort_phase == 0, where + "INIT twice");
            // An insertion into an empty list has nothing to compare with, so the callback must
            // not be called at all.
            Check(s.count > 0, where + "called for an empty list");
            b.sort_phase = 1;
            b.sort_compares = 0;
            b.sort_record = r;
            // The new item's text, kept by the application until DONE.
            r->item_internal = reinterpret_cast<XtPointer>(new std::string(key(r->item)));
            break;
        case XmOP_COMPARE: {
            Check(b.sort_phase == 1 && b.sort_record == r, where + "COMPARE outside INIT..DONE");
            // An application that does not set a result must get a defined outcome: 1 says that
            // the new item is larger than the one compared with.
            Check(r->result == 1, where + "result not preset to 1");
            bool in_list = false;
            // Looks for the pointer, not for an equal string: the record must carry the list's own
            // item.
            for (int i = 0; i < s.count; ++i)
                in_list = in_list || s.items[i] == r->item;
            Check(in_list, where + "compares with a string the list does not hold");
            ++b.sort_compares;
            // The most probes a binary search can need, one more than the number of halvings down
            // to 1. Ten items go 10, 5, 2, 1, which makes the bound 4.
            int bound = 1;
            for (int n = s.count; n > 1; n /= 2)
                ++bound;
            Check(b.sort_compares <= bound, where + std::to_string(b.sort_compares) +
                                                " comparisons for " + std::to_string(s.count) +
                                                " items");
            // The sign speaks for the new item against the one in the list. It is the same
            // function that SortedPos uses, so the widget and the model take the same turns in
            // their searches.
            if (b.sort_phase == 1 && r->item_internal)
                r->result = b.Compare(*static_cast<std::string *>(r->item_internal), key(r->item));
            break;
        }
        case XmOP_DONE:
            Check(b.sort_phase == 1 && b.sort_record == r, where + "DONE without INIT");
            // The string made at INIT is freed here, so an INIT without its DONE would leak it and
            // also trip the check for a second INIT.
            delete static_cast<std::string *>(r->item_internal);
            r->item_internal = nullptr;
            b.sort_phase = 0;
            // The destroy waits for DONE, when the application's data is released and the phase is
            // idle again. The widget still has its insertion to finish after the callback returns.
            if (b.destroy_on == "sortingCallback") {
                b.destroy_on.clear();
                Note(std::string("  ") + b.name + " destroyed from its sortingCallback");
                XtDestroyWidget(b.w);
            }
            break;
        default: Check(false, where + "operation " + std::to_string(r->operation));
        }
    }

    // --- checks after every step

    std::string TextNow(const Box &b) {
        char *value = XmTextFieldGetString(b.text());
        std::string s = value ? value : "";
        XtFree(value);
        return s;
    }

    // Compares the widget with the model, and its answers with those of the list and the text
    // field. settled says that the events were pumped, which the placement check needs because
    // window positions on the server may lag behind until then.
    void CheckBox(Box &b, bool settled) {
        const std::string where = std::string(b.name) + ": ";
        const ListState s = Read(b.list());
        // The items against the model.
        std::vector<Item> actual;
        // Rebuilds model items from the real strings. One without text in the default character
        // set counts as foreign, and its text is then read under the tag that Make used.
        for (int i = 0; i < s.count; ++i) {
            std::optional<std::string> t = TextOf(s.items[i]);
            if (t) {
                actual.push_back({*t, false});
            } else {
                // A foreign item: its text in its own character set.
                char *own = nullptr;
                XmStringGetLtoR(s.items[i], const_cast<char *>("ISO8859-1"), &own);
                actual.push_back({own ? own : "", true});
                XtFree(own);
            }
        }
        // Leaves at the first difference, since positions and matches mean nothing once the list
        // and the model disagree.
        if (!Check(actual == b.items,
                   where + "the list holds " + Show(actual) + ", the model " + Show(b.items)))
            return;
        // The selection within the list.
        for (std::size_t i = 0; i < s.selected.size(); ++i)
            Check(s.selected[i] >= 1 && s.selected[i] <= s.count &&
                      (i == 0 || s.selected[i] > s.selected[i - 1]),
                  where + "selected " + Show(s.selected) + " of " + std::to_string(s.count));
        const int first = s.selected.empty() ? 0 : s.selected.front();
        Check(VokComboBoxGetSelectedPos(b.w) == first,
              where + "VokComboBoxGetSelectedPos " +
                  std::to_string(VokComboBoxGetSelectedPos(b.w)) + ", list " +
                  std::to_string(first));
        // The forwarded item resources read back from the list.
        XmStringTable items = nullptr;
        // Starts at -1, a value no list can have, so that a resource that was not filled in is
        // noticed. The table is compared by pointer: the box must hand out the list's own table.
        int count = -1;
        XtVaGetValues(b.w, XmNitems, &items, XmNitemCount, &count, nullptr);
        Check(items == s.items && count == s.count, where + "XmNitems/XmNitemCount of the box");
        // The text, three ways.
        const std::string text = TextNow(b);
        // Both this string and the XmNvalue below are the caller's copies and are freed. A null
        // result counts as a failure even when the text is empty.
        char *got = VokComboBoxGetString(b.w);
        Check(got && text == got, where + "VokComboBoxGetString differs");
        XtFree(got);
        String value = nullptr;
        XtVaGetValues(b.w, XmNvalue, &value, nullptr);
        Check(value && text == value, where + "XmNvalue differs");
        XtFree(value);
        // The shown state.
        if (b.drop_down()) {
            // Viewable asks for more than mapped, the ancestors must be mapped too. The callback
            // comes before mapping and after unmapping, so the two can agree only after the step,
            // not inside OnCall.
            Check(voktest::Viewable(b.popup()) == b.shown,
                  where + (b.shown ? "dropDownCallback said shown, the window is not viewable"
                                   : "dropDownCallback said hidden, the window is mapped"));
            unsigned char direction = 0;
            XtVaGetValues(VokComboBoxGetArrowWidget(b.w), XmNarrowDirection, &direction, nullptr);
            Check(direction == (b.shown ? XmARROW_UP : XmARROW_DOWN),
                  where + "arrow direction does not follow the list");
            // Placed when shown and when the window moves; while it is up, the
            // list's own size requests reach its shell.
            if (settled && b.shown && b.placed)
                CheckPlacement(b);
        }
        // The match and position functions against a plain scan.
        for (int k = 0; k < 2; ++k) {
            // The first probe comes from the pool and may well be missing from the list; the
            // second is one of the list's own strings, so a hit is tested too. On an empty list
            // both come from the pool.
            XmString probe = k == 0 || s.count == 0 ? Pick(pool) : s.items[Rand(0, s.count - 1)];
            const std::vector<int> scan = PlainMatches(s, probe);
            Check(VokComboBoxItemExists(b.w, probe) == !scan.empty(), where + "ItemExists");
            Check(VokComboBoxItemPos(b.w, probe) == (scan.empty() ? 0 : scan.front()),
                  where + "ItemPos " + std::to_string(VokComboBoxItemPos(b.w, probe)) +
                      " against " + Show(scan));
            // When nothing matches, the function may leave the pointer null, which XtFree accepts.
            // The positions must be complete and in ascending order, as the scan produces them.
            int *positions = nullptr, n = 0;
            Boolean found = VokComboBoxGetMatchPos(b.w, probe, &positions, &n);
            std::vector<int> got_positions;
            if (found && positions)
                got_positions.assign(positions, positions + n);
            XtFree(reinterpret_cast<char *>(positions));
            Check(static_cast<bool>(found) == !scan.empty() && got_positions == scan,
                  where + "GetMatchPos " + Show(got_positions) + " against " + Show(scan));
        }
    }

    // The list below the combo box (above it at the bottom of the screen),
    // from the offset to the combo box's right edge.
    void CheckPlacement(Box &b) {
        // The point asked for is the lower left corner of the combo box, so wy is the first row
        // below it on the screen.
        Window child;
        int wx = 0, wy = 0;
        XTranslateCoordinates(dpy(), XtWindow(b.w), DefaultRootWindow(dpy()), 0, b.w->core.height,
                              &wx, &wy, &child);
        Position offset = 0;
        XtVaGetValues(b.w, XmNdropDownOffset, &offset, nullptr);
        int x = wx + offset;
        // The list ends at the box's right edge, so whatever moves its left side also narrows it.
        // A box 200 wide with offset 5 and a label of 40 gives a width of 200 - 5 - 2 - 40 = 153,
        // starting 45 to the right of the box.
        int width = static_cast<int>(b.w->core.width) - offset - 2;
        if (b.config.label) {
            Dimension lw = 0;
            XtVaGetValues(VokComboBoxGetLabelWidget(b.w), XtNwidth, &lw, nullptr);
            x += lw;
            width -= lw;
        }
        // Keeps the expected width positive when a small box, a wide label and the offset leave
        // next to nothing.
        width = std::max(width, 20);
        Dimension h = 0;
        XtVaGetValues(XtParent(b.list()), XtNheight, &h, nullptr);
        // The private server has a single monitor: the screen.
        int y = wy;
        // Too little room below puts the list above the box. On a screen 1000 high, with wy 950, a
        // list 100 high and a box 30 high, 950 + 102 exceeds 1000, so the list goes to 950 - 100 -
        // 30 - 1 = 819. It never starts above the top of the screen.
        if (wy + h + 2 > HeightOfScreen(XtScreen(b.w)))
            y = std::max(wy - h - static_cast<int>(b.w->core.height) - 1, 0);
        const voktest::Rect got = voktest::WindowGeometry(b.popup());
        const voktest::Rect want{x, y, width, h};
        std::ostringstream os;
        os << b.name << ": the list at " << got << ", not " << want;
        Check(got == want, os.str());
    }

    // --- one step

    struct Expect {
        // These are permitted, not required: a step lists a warning that its arguments may bring,
        // and its absence is no failure. Any other warning is one.
        std::vector<std::string> warnings; // substrings of the warnings it may bring
        std::function<void()> first;       // a check before those of every step
    };

    // The frame of every operation. The per-step records are cleared first; op then changes the
    // widget and the model together, and only after that are the two compared. Steps may go on to
    // look at b.calls, which stays until the next RunStep.
    void RunStep(const std::function<void(Expect &)> &op, bool settled) {
        for (Box &b : boxes) {
            b.calls.clear();
            b.destroyed = false;
            b.placed = false;
        }
        Expect expect;
        op(expect);
        ++total_ops;
        // An armed destroy covers one step.
        Disarm();
        // Comes before the general checks because only the first failure is kept, and the step's
        // own check usually says more about what went wrong.
        if (expect.first)
            expect.first();
        for (const std::string &w : TakeWarnings()) {
            bool allowed = false;
            for (const std::string &a : expect.warnings)
                allowed = allowed || w.find(a) != std::string::npos;
            Check(allowed, "unexpected Xt warning: " + w);
        }
        // Errors arrive with later traffic from the server, so one may belong to an earlier
        // request. The serial number in the text helps to place it.
        for (const std::string &e : g_xerrors)
            Check(false, "X error: " + e);
        g_xerrors.clear();
        for (Box &b : boxes) {
            b.refuse = false;
            if (b.alive())
                CheckBox(b, settled);
        }
    }

    void Fail() {
        std::ostringstream os;
        // Steps count from 0, so reaching step 41 again takes 42 steps. The replay therefore asks
        // for one more than the number of the failed step.
        os << "step " << failed_step << " of seed " << seed << ": " << failure << "\n"
           << "replay: VOK_STRESS_SEED=" << seed << " VOK_STRESS_OPS=" << failed_step + 1
           << " VOK_STRESS_TRACE=1 " << ::testing::internal::GetArgvs()[0] << "\n"
           << "last steps:\n";
        for (const std::string &line : trace)
            os << "  " << line << "\n";
        ADD_FAILURE() << os.str();
    }

    // --- argument generators

    // An item string: from the shared pool, the list's own, or a fresh one.
    struct ItemArg {
        // Who owns the string depends on its source: only a fresh one must be freed by the step
        // that picked it. Pool strings live until TearDown, and the list's own belong to the list.
        XmString s = nullptr;
        Item item;
        bool fresh = false;
    };
    ItemArg PickItem(const Box &b, bool may_be_lists_own) {
        const int count = static_cast<int>(b.items.size());
        // Hands a function a string out of the very table it is about to change, as an application
        // does that passes on an entry of XmNitems. Such a pointer is good only until the list
        // changes, so tables of several items are built without them.
        if (may_be_lists_own && count > 0 && Chance(0.2)) {
            int i = Rand(0, count - 1);
            return {Read(b.list()).items[i], b.items[static_cast<std::size_t>(i)], false};
        }
        int k = Rand(0, static_cast<int>(pool.size()) - 1);
        if (Chance(0.15))
            return {Make(pool_items[static_cast<std::size_t>(k)]),
                    pool_items[static_cast<std::size_t>(k)], true};
        return {pool[static_cast<std::size_t>(k)], pool_items[static_cast<std::size_t>(k)], false};
    }
    // The same arguments in three forms: table for the library, items for the model, args to know
    // what to free. It must not be copied, or fresh strings would be freed twice; the steps pass
    // it by reference.
    struct Args {
        std::vector<ItemArg> args;
        std::vector<XmString> table;
        std::vector<Item> items;
        ~Args() {
            for (ItemArg &a : args)
                if (a.fresh)
                    XmStringFree(a.s);
        }
        void Add(ItemArg a) {
            table.push_back(a.s);
            items.push_back(a.item);
            args.push_back(a);
        }
        int size() const { return static_cast<int>(table.size()); }
        XmString *data() { return table.data(); }
    };
    void PickItems(const Box &b, Args &out, int n) {
        for (int i = 0; i < n; ++i) {
            // The same string twice in one table now and then.
            if (i > 0 && Chance(0.2)) {
                ItemArg again = out.args.back();
                // The repeated entry shares the string of the one before it, which remains its
                // only owner, so the destructor frees it once.
                again.fresh = false;
                out.Add(again);
            } else {
                out.Add(PickItem(b, false));
            }
        }
    }
    // Each test sees only what the one before let through: about 10% zero, 9% negative, 8% past
    // the end, and the remaining 73% a real position. An empty list has no real one, so 0 to 2 are
    // drawn instead.
    int PickPos(const Box &b) {
        const int n = static_cast<int>(b.items.size());
        if (Chance(0.1))
            return 0;
        if (Chance(0.1))
            return Rand(-3, -1);
        if (Chance(0.1))
            return n + Rand(1, 3);
        return n > 0 ? Rand(1, n) : Rand(0, 2);
    }
    std::string ShowArgs(const Args &a) { return Show(a.items); }

    // --- the generator

    Box &PickBox() {
        // Needs at least one living box; Once makes sure of that before it calls.
        std::vector<Box *> live;
        for (Box &b : boxes)
            if (b.alive())
                live.push_back(&b);
        return *Pick(live);
    }

    void Once() {
        // Dead boxes come back soon.
        for (Box &b : boxes)
            if (!b.alive() && Chance(0.5)) {
                // A creation is a step of its own and is checked like any other. At most one box
                // comes back per step, so the others go on being used meanwhile.
                RunStep([&](Expect &) { CreateBox(b); }, false);
                return;
            }
        // With every box gone and every chance above missed, something must be created, since the
        // steps below need a box.
        bool any = false;
        for (Box &b : boxes)
            any = any || b.alive();
        if (!any) {
            RunStep([&](Expect &) { CreateBox(boxes[Rand(0, 2)]); }, false);
            return;
        }
        Box &b = PickBox();
        // The bounds are cumulative percentages: 36 for items, 4 for Motif's functions, 12 for
        // text, 8 for direct list edits, 7 for resources, 26 for input, 4 for life and 3 for bad
        // arguments. Moving one bound changes what existing seeds do.
        const int roll = Rand(0, 99);
        if (roll < 36)
            ItemStep(b);
        else if (roll < 40)
            MotifFunctionStep(b);
        else if (roll < 52)
            TextStep(b);
        else if (roll < 60)
            DirectListStep(b);
        else if (roll < 67)
            ResourceStep(b);
        else if (roll < 93)
            InputStep(b);
        else if (roll < 97 || !kBadArgumentsMended)
            LifeStep(b);
        else
            BadArgumentStep(b);
    }

    // The functions of Motif's combo box, on a Vok combo box.
    void MotifFunctionStep(Box &b) {
        // The text, the selection and the count are read before the call, because the expectations
        // afterwards are stated in terms of the old state.
        const std::string before = TextNow(b);
        const int selected = VokComboBoxGetSelectedPos(b.w);
        const int n = static_cast<int>(b.items.size());
        std::ostringstream os;
        os << b.name << ": ";
        const int roll = Rand(0, 99);
        if (roll < 35) {
            ItemArg a = PickItem(b, true);
            const int pos = Rand(0, n + 1);
            const bool unique = Chance(0.5);
            os << "XmComboBoxAddItem " << Show(a.item) << " at " << pos
               << (unique ? " unique" : "");
            Note(os.str());
            // With unique set, an item already in the list makes the call a no-op. Equality
            // includes the character set, so a foreign "apple" may still join a plain one.
            const bool adds = !unique || b.FirstEqual(a.item) == 0;
            RunStep(
                [&](Expect &) {
                    XmComboBoxAddItem(b.w, a.s, pos, unique);
                    if (adds)
                        b.Insert(b.config.sorted ? b.SortedPos(a.item) : pos, {a.item});
                },
                false);
            if (a.fresh)
                XmStringFree(a.s);
            if (b.alive())
                Check(TextNow(b) == before && !CalledList(b, kValueChanged),
                      std::string(b.name) + ": XmComboBoxAddItem touched the text");
        } else if (roll < 60) {
            const int pos = Rand(-1, n + 1);
            os << "XmComboBoxDeletePos " << pos;
            Note(os.str());
            // Zero names the last item. Any other value is taken as it is, and if it lies outside
            // the list the call may warn and must remove nothing.
            const int deleted = pos == 0 ? n : pos;
            RunStep(
                [&](Expect &e) {
                    e.warnings.push_back("XmComboBoxDeletePos");
                    XmComboBoxDeletePos(b.w, pos);
                    if (deleted >= 1 && deleted <= n)
                        b.ErasePos(deleted);
                },
                false);
            // When the selected item goes and others remain, the box moves to the one now at that
            // position. CheckShows clamps it, so deleting the fifth of five expects the fourth to
            // be shown.
            if (b.alive() && deleted == selected && deleted >= 1 && n > 1)
                CheckShows(b, deleted, before);
            else if (b.alive() && deleted != selected)
                Check(TextNow(b) == before,
                      std::string(b.name) + ": XmComboBoxDeletePos changed the text");
        } else if (roll < 90) {
            ItemArg a = PickItem(b, true);
            const bool set = Chance(0.5);
            os << (set ? "XmComboBoxSetItem " : "XmComboBoxSelectItem ") << Show(a.item);
            Note(os.str());
            const int at = b.FirstEqual(a.item);
            RunStep(
                [&](Expect &e) {
                    e.warnings.push_back(set ? "XmComboBoxSetItem" : "XmComboBoxSelectItem");
                    if (set)
                        XmComboBoxSetItem(b.w, a.s);
                    else
                        XmComboBoxSelectItem(b.w, a.s);
                },
                false);
            if (a.fresh)
                XmStringFree(a.s);
            // An item that is in the list is shown as after any transfer. A missing one may bring
            // a warning but must leave the text alone and call nothing.
            if (b.alive() && at)
                CheckShows(b, at, before);
            else if (b.alive())
                Check(TextNow(b) == before && b.calls.empty(),
                      std::string(b.name) + ": an item not in the list was selected");
        } else {
            os << "XmComboBoxUpdate";
            Note(os.str());
            RunStep([&](Expect &) { XmComboBoxUpdate(b.w); }, false);
            // An update transfers the selected item again, so the box must show it even if the
            // text had been changed since. Without a selection there is nothing to transfer and
            // the text stays.
            if (b.alive() && selected)
                CheckShows(b, selected, before);
            else if (b.alive())
                Check(TextNow(b) == before,
                      std::string(b.name) + ": XmComboBoxUpdate without a selection");
        }
    }

    // Arguments the library refuses with a warning naming the function,
    // changing nothing: NULL items and tables, negative counts, and widgets
    // that are no combo box.
    void BadArgumentStep(Box &b) {
        const std::string before = TextNow(b);
        const std::vector<Item> items = b.items;
        XmString some[2] = {pool[0], nullptr}; // a table holding a NULL item
        // The number picks both the name expected in the warning and the case in the switch below,
        // so the table and the cases must be kept in the same order.
        const int roll = Rand(0, 13);
        static const char *names[] = {"VokComboBoxAddItem",
                                      "VokComboBoxAddItems",
                                      "VokComboBoxAddItemsUnselected",
                                      "VokComboBoxAddItemUnselected",
                                      "VokComboBoxDeleteItem",
                                      "VokComboBoxDeleteItems",
                                      "VokComboBoxReplaceItems",
                                      "VokComboBoxReplaceItemsPos",
                                      "VokComboBoxReplaceItemsPosUnselected",
                                      "VokComboBoxSelectItem",
                                      "VokComboBoxItemPos",
                                      "VokComboBoxGetSelectedPos",
                                      "VokComboBoxAddItem",
                                      "VokComboBoxGetString"};
        const char *name = names[roll];
        Note(std::string(b.name) + ": " + name + " with a bad argument (" + std::to_string(roll) +
             ")");
        RunStep(
            [&](Expect &e) {
                // The model is not touched in this step, so the comparison in RunStep already
                // demands that the list stayed as it was.
                e.warnings.push_back(name);
                Widget w = b.w;
                switch (roll) {
                case 0: VokComboBoxAddItem(w, nullptr, 1); break;
                case 1: VokComboBoxAddItems(w, some, -Rand(1, 3), 1); break;
                case 2: VokComboBoxAddItemsUnselected(w, Chance(0.5) ? nullptr : some, 2, 0); break;
                case 3: VokComboBoxAddItemUnselected(w, nullptr, 0); break;
                case 4: VokComboBoxDeleteItem(w, nullptr); break;
                case 5: VokComboBoxDeleteItems(w, Chance(0.5) ? nullptr : some, 2); break;
                case 6: VokComboBoxReplaceItems(w, some, 2, some); break;
                case 7: VokComboBoxReplaceItemsPos(w, nullptr, 2, 1); break;
                case 8: VokComboBoxReplaceItemsPosUnselected(w, some, -2, 1); break;
                case 9: VokComboBoxSelectItem(w, nullptr, True); break;
                case 10: Check(VokComboBoxItemPos(w, nullptr) == 0, "ItemPos of NULL"); break;
                case 11:
                    Check(VokComboBoxGetSelectedPos(plain) == 0, "a text field's position");
                    break;
                case 12: VokComboBoxAddItem(nullptr, pool[0], 0); break;
                default:
                    Check(VokComboBoxGetString(plain) == nullptr, "a text field's string");
                    break;
                }
            },
            false);
        if (b.alive())
            Check(b.items == items && TextNow(b) == before,
                  std::string(b.name) + ": " + name + " changed something for a bad argument");
    }

    // Arms a destroy of the box from one of its callbacks during the next
    // step; outside event dispatch only once that is mended.
    void MaybeArmDestroy(Box &b, bool inside_dispatch) {
        // Less often outside dispatch, where the steps that call the library directly are far more
        // frequent. A destroyed box is missing from the steps until it is created again.
        if (!Chance(inside_dispatch ? 0.1 : 0.03))
            return;
        if (!inside_dispatch && !kDestroyOutsideDispatchMended)
            return;
        std::vector<std::string> lists = {kSelection, kUnselection, kDefaultAction, kActivate};
        // Motif's XmTextField reads its freed record after its valueChanged or
        // modifyVerify callbacks destroyed it outside dispatch: inside only.
        if (inside_dispatch) {
            lists.push_back(kValueChanged);
            if (b.editable())
                lists.push_back(kModifyVerify);
        }
        // The idle-time hide calls dropDownCallback outside dispatch, and
        // sorted insertion its sortingCallback.
        if (kDestroyOutsideDispatchMended) {
            lists.push_back(kDropDown);
            if (b.config.by_callback)
                lists.push_back("sortingCallback");
        }
        // The chosen callback may well not come during the step; the order then lapses and the box
        // lives on.
        b.destroy_on = Pick(lists);
        Note(std::string("  arm: ") + b.name + " goes in its " + b.destroy_on);
    }

    void Disarm() {
        for (Box &b : boxes)
            b.destroy_on.clear();
    }

    // Text of a read-only box before a step that may transfer; after it, a
    // changed text is the first selected item's.
    void CheckReadOnlyTransfer(Box &b, const std::string &before) {
        // A weak check for steps whose exact outcome depends on the policy or on several
        // transfers. An unchanged or empty text says nothing; a changed one must be explained by
        // the selection.
        if (!b.alive() || b.editable())
            return;
        const std::string text = TextNow(b);
        if (text == before || text.empty())
            return;
        const ListState s = Read(b.list());
        // The list emptied after a transfer: the text stays.
        if (s.count == 0)
            return;
        // Stays empty when nothing is selected, and then the final check fails: a read-only text
        // that changed without a selected item has no source.
        std::optional<std::string> t;
        if (!s.selected.empty()) {
            t = TextOf(s.items[s.selected.front() - 1]);
            // Transferred last, an item without text leaves the text as an
            // earlier transfer of the same step put it.
            if (!t)
                return;
        }
        Check(t && *t == text, std::string(b.name) + ": read-only text \"" + text +
                                   "\" after a transfer, selected " + Show(s.selected) +
                                   (t ? " \"" + *t + "\"" : std::string(" (no text)")));
    }

    // A read-only box shows the transferred item: the text of the item at
    // pos (clamped), and the first item of that text selected.
    void CheckShows(Box &b, int pos, const std::string &before, bool committed = false) {
        if (!b.alive())
            return;
        const ListState s = Read(b.list());
        if (s.count == 0) {
            Check(TextNow(b) == before, std::string(b.name) + ": text changed on an empty list");
            return;
        }
        // Functions that take a position treat anything below the list as the first item and
        // anything beyond it as the last, so 0 stands for 1 here and 9 in a list of four for 4.
        pos = std::clamp(pos, 1, s.count);
        std::optional<std::string> t = TextOf(s.items[pos - 1]);
        const std::string text = TextNow(b);
        if (!t) {
            // The item stays selected, under every policy, and the text
            // as it was.
            const bool chosen =
                std::find(s.selected.begin(), s.selected.end(), pos) != s.selected.end();
            Check(committed || (text == before && chosen),
                  std::string(b.name) + ": \"" + text + "\" with " + Show(s.selected) +
                      " selected after a transfer of " + std::to_string(pos) +
                      ", an item without text");
            return;
        }
        // The transfer puts the item's text into the field, and the match of that text starts from
        // the top. With "fig", "apple", "apple", asking for 3 shows "apple" and leaves 2 selected,
        // the only selected position under any policy.
        const int m = PlainFirstMatch(s, *t);
        Check(text == *t && s.selected == std::vector<int>{m},
              std::string(b.name) + ": shows \"" + text + "\" with " + Show(s.selected) +
                  " selected after a transfer of " + std::to_string(pos) + " \"" + *t + "\"");
    }

    // A read-only box after the deletion of its selected item: the item
    // at pos shown, or no text once the list is empty.
    void CheckShowsAfterDeletion(Box &b, int pos, const std::string &before) {
        // An emptied list is a case of its own: here the text must be gone, while CheckShows
        // expects it to stay on an empty list.
        if (b.alive() && Read(b.list()).count == 0) {
            Check(TextNow(b).empty(), std::string(b.name) + ": shows \"" + TextNow(b) +
                                          "\" after its last item was deleted");
            return;
        }
        CheckShows(b, pos, before);
    }

    static std::string Calls(const Box &b) {
        std::string out;
        for (const Call &c : b.calls)
            out += (out.empty() ? "" : ", ") + c.list;
        return "[" + out + "]";
    }

    // Answers for the latest RunStep only, since each one starts by clearing the records.
    bool CalledList(const Box &b, const std::string &list) {
        for (const Call &c : b.calls)
            if (c.list == list)
                return true;
        return false;
    }

    void ItemStep(Box &b) {
        const int n = static_cast<int>(b.items.size());
        const std::string before = TextNow(b);
        const int selected = VokComboBoxGetSelectedPos(b.w);
        // Long lists come from the "hot" insertions below. Rolls of 100 to 130 exist only then and
        // lead to the shrinking branch, which thus takes about a quarter of the steps until the
        // list is short again.
        const bool big = n > 40;
        const int roll = Rand(0, big ? 130 : 99);
        std::ostringstream os;
        os << b.name << ": ";
        MaybeArmDestroy(b, false);
        auto step = [&](const std::function<void(Expect &)> &f) { RunStep(f, false); };

        if (roll < 22) {
            ItemArg a = PickItem(b, true);
            int pos = PickPos(b);
            os << "AddItem " << Show(a.item) << " at " << pos;
            Note(os.str());
            // Must be read before the model changes. If the list was already out of order, no
            // place for the new item can put it right.
            const bool sorted_before = b.Ordered();
            step([&](Expect &e) {
                VokComboBoxAddItem(b.w, a.s, pos);
                b.Insert(b.config.sorted ? b.SortedPos(a.item) : pos, {a.item});
                // A sorted insertion into a list in order keeps it in order,
                // whatever the model says of the place.
                if (b.config.sorted && sorted_before)
                    e.first = [&] {
                        if (b.alive())
                            Check(Ordered(Read(b.list()), b),
                                  std::string(b.name) + ": a sorted insertion out of order");
                    };
            });
            if (a.fresh)
                XmStringFree(a.s);
            if (b.alive()) {
                Check(TextNow(b) == before && !CalledList(b, kValueChanged),
                      std::string(b.name) + ": AddItem touched the text");
                // What must stay is the position number, not the item: with 3 selected and an
                // insertion at 1, position 3 is still reported, which now holds the item that
                // stood at 2.
                if (b.config.policy == XmBROWSE_SELECT || b.config.policy == XmSINGLE_SELECT)
                    Check(selected == 0 || VokComboBoxGetSelectedPos(b.w) == selected,
                          std::string(b.name) + ": the selection left position " +
                              std::to_string(selected));
            }
        } else if (roll < 30) {
            Args a;
            PickItems(b, a, Rand(0, 4));
            int pos = PickPos(b);
            const bool unselected = Chance(0.5);
            os << (unselected ? "AddItemsUnselected " : "AddItems ") << ShowArgs(a) << " at "
               << pos;
            Note(os.str());
            step([&](Expect &) {
                if (unselected)
                    VokComboBoxAddItemsUnselected(b.w, a.data(), a.size(), pos);
                else
                    VokComboBoxAddItems(b.w, a.data(), a.size(), pos);
                // The functions that add several items put them at the given position even in a
                // sorted box, so the model does not ask SortedPos here as it does for AddItem.
                b.Insert(pos, a.items);
            });
            if (b.alive())
                Check(TextNow(b) == before, std::string(b.name) + ": AddItems touched the text");
        } else if (roll < 35) {
            ItemArg a = PickItem(b, true);
            int pos = PickPos(b);
            os << "AddItemUnselected " << Show(a.item) << " at " << pos;
            Note(os.str());
            step([&](Expect &) {
                VokComboBoxAddItemUnselected(b.w, a.s, pos);
                b.Insert(pos, {a.item});
            });
            if (a.fresh)
                XmStringFree(a.s);
            if (b.alive())
                Check(TextNow(b) == before && b.calls.empty(),
                      std::string(b.name) + ": AddItemUnselected did more than add");
        } else if (roll < 45) {
            int pos = PickPos(b);
            os << "DeletePos " << pos;
            Note(os.str());
            const int deleted = pos == 0 ? n : pos;
            step([&](Expect &e) {
                e.warnings.push_back(
                    "VokComboBoxDeletePos: the list holds no item at the position");
                VokComboBoxDeletePos(b.w, pos);
                b.ErasePos(pos);
            });
            if (b.alive()) {
                // Only a read-only box has to follow, because its text must stand for an item. An
                // editable one keeps what is in its field, even when the item it came from is
                // gone.
                if (deleted == selected && deleted >= 1 && !b.editable()) {
                    CheckShowsAfterDeletion(b, deleted, before);
                } else {
                    Check(TextNow(b) == before,
                          std::string(b.name) + ": DeletePos changed the text");
                }
            }
        } else if (roll < 52) {
            ItemArg a = PickItem(b, true);
            os << "DeleteItem " << Show(a.item);
            Note(os.str());
            // Only the first equal item is deleted. A missing one is passed over in silence: this
            // step permits no warning, so one would count as a failure.
            const int at = b.FirstEqual(a.item);
            step([&](Expect &) {
                VokComboBoxDeleteItem(b.w, a.s);
                if (at)
                    b.ErasePos(at);
            });
            if (a.fresh)
                XmStringFree(a.s);
            if (b.alive() && at == selected && at != 0 && !b.editable())
                CheckShowsAfterDeletion(b, at, before);
            else if (b.alive())
                Check(TextNow(b) == before, std::string(b.name) + ": DeleteItem changed the text");
        } else if (roll < 57) {
            Args a;
            PickItems(b, a, Rand(0, 3));
            os << "DeleteItems " << ShowArgs(a);
            Note(os.str());
            step([&](Expect &e) {
                e.warnings.push_back("Item(s) to be deleted are not present");
                VokComboBoxDeleteItems(b.w, a.data(), a.size());
                // Each table entry removes one item, the first equal one left at that time. An
                // entry that occurs twice therefore removes two equal items if the list has them.
                for (const Item &item : a.items)
                    if (int at = b.FirstEqual(item))
                        b.ErasePos(at);
            });
            if (b.alive())
                Check(TextNow(b) == before, std::string(b.name) + ": DeleteItems changed the text");
        } else if (roll < 62) {
            int count = Rand(0, 4), pos = PickPos(b);
            os << "DeleteItemsPos " << count << " at " << pos;
            Note(os.str());
            step([&](Expect &e) {
                e.warnings.push_back(
                    "VokComboBoxDeleteItemsPos: the list holds no item at the position");
                VokComboBoxDeleteItemsPos(b.w, count, pos);
                // The position stays the same because the items behind a deleted one move up. Once
                // the end is reached the remaining rounds remove nothing; at 0 each round takes
                // the last item.
                for (int i = 0; i < count; ++i)
                    b.ErasePos(pos);
            });
            CheckReadOnlyTransfer(b, before);
        } else if (roll < 65) {
            os << "DeleteAllItems";
            Note(os.str());
            step([&](Expect &) {
                VokComboBoxDeleteAllItems(b.w);
                b.items.clear();
            });
            if (b.alive())
                Check(TextNow(b) == (b.editable() ? before : std::string()),
                      std::string(b.name) + ": text after DeleteAllItems");
        } else if (roll < 70) {
            Args olds, news;
            int count = Rand(0, 3);
            PickItems(b, olds, count);
            PickItems(b, news, count);
            os << "ReplaceItems " << ShowArgs(olds) << " by " << ShowArgs(news);
            Note(os.str());
            step([&](Expect &) {
                WithMotifReplaceLosses(b.list(), [&] {
                    VokComboBoxReplaceItems(b.w, olds.data(), count, news.data());
                });
                // One pass per pair over the whole list, and a later pass also sees what an
                // earlier one wrote. Replacing "a" by "b" and "b" by "c" in one call turns an "a"
                // into "c".
                for (int i = 0; i < count; ++i)
                    for (Item &item : b.items)
                        if (item == olds.items[static_cast<std::size_t>(i)])
                            item = news.items[static_cast<std::size_t>(i)];
            });
            // The item transferred is the one selected between the list's
            // replacement and the transfer: a changed text is the selection's.
            CheckReadOnlyTransfer(b, before);
        } else if (roll < 77) {
            Args news;
            int count = Rand(0, 3), pos = PickPos(b);
            PickItems(b, news, count);
            // Motif's XmListReplaceItemsPosUnselected over a selected item corrupts the
            // list's selection (a later deletion reports garbage positions): not there.
            bool over_selection = false;
            for (int p : Read(b.list()).selected)
                over_selection = over_selection || (pos <= p && p < pos + count);
            const bool unselected = !over_selection && Chance(0.5);
            os << (unselected ? "ReplaceItemsPosUnselected " : "ReplaceItemsPos ") << ShowArgs(news)
               << " at " << pos;
            Note(os.str());
            // True when the selected position lies in the replaced range: with 4 selected, three
            // items at 2 cover 2 to 4 and hit it, two cover 2 and 3 and do not. Only a hit may
            // change the text or call valueChangedCallback.
            const bool hit = selected >= 1 && pos >= 1 && pos <= selected && selected < pos + count;
            step([&](Expect &) {
                WithMotifReplaceLosses(b.list(), [&] {
                    if (unselected)
                        VokComboBoxReplaceItemsPosUnselected(b.w, news.data(), count, pos);
                    else
                        VokComboBoxReplaceItemsPos(b.w, news.data(), count, pos);
                });
                b.ReplaceFrom(pos, news.items);
            });
            if (b.alive()) {
                if (!hit)
                    Check(TextNow(b) == before && !CalledList(b, kValueChanged),
                          std::string(b.name) + ": a replacement beside the selection (" +
                              std::to_string(selected) + ") transferred: \"" + before +
                              "\" became \"" + TextNow(b) + "\", calls " + Calls(b));
                else if (!b.editable())
                    CheckShows(b, selected, before);
            }
        } else if (roll < 88) {
            int pos = PickPos(b);
            Boolean notify = Chance(0.5);
            os << "SelectPos " << pos << (notify ? " notify" : "");
            Note(os.str());
            step([&](Expect &) { VokComboBoxSelectPos(b.w, pos, notify); });
            // With notify, the commit of the list's callbacks may have shown
            // another item before an item without text was selected.
            if (b.alive())
                CheckShows(b, pos, before, notify);
        } else if (roll < 95) {
            ItemArg a = PickItem(b, true);
            Boolean notify = Chance(0.5);
            os << "SelectItem " << Show(a.item) << (notify ? " notify" : "");
            Note(os.str());
            step([&](Expect &) { VokComboBoxSelectItem(b.w, a.s, notify); });
            if (a.fresh)
                XmStringFree(a.s);
            CheckReadOnlyTransfer(b, before);
            if (b.alive() && b.config.policy == XmBROWSE_SELECT) {
                int at = b.FirstEqual(a.item);
                // Under browse selection something always ends up selected: the item if the list
                // has it, else the item selected before, else the first.
                int expect_pos = at ? at : (selected ? selected : 1);
                CheckShows(b, expect_pos, before);
            }
        } else if (roll < 97) {
            // One string handed to the list more often than Motif shares it.
            const int count = Rand(100, 300);
            os << "AddItemsUnselected \"hot\" x" << count;
            Note(os.str());
            // Every entry is the same pointer, so the number of references to one string climbs
            // with each such step and falls again as items are deleted.
            std::vector<XmString> table(static_cast<std::size_t>(count), hot);
            step([&](Expect &) {
                VokComboBoxAddItemsUnselected(b.w, table.data(), count, 0);
                b.Insert(0, std::vector<Item>(static_cast<std::size_t>(count), Item{"hot", false}));
            });
        } else if (roll < 100) {
            os << "queries";
            Note(os.str());
            // Does nothing itself: the checks that follow every step are the queries, and here
            // they run without a change just before them.
            step([&](Expect &) {});
        } else {
            // A long list: mostly shrink it.
            int count = Rand(5, n), pos = Rand(1, n);
            os << "DeleteItemsPos " << count << " at " << pos;
            Note(os.str());
            step([&](Expect &e) {
                e.warnings.push_back(
                    "VokComboBoxDeleteItemsPos: the list holds no item at the position");
                VokComboBoxDeleteItemsPos(b.w, count, pos);
                for (int i = 0; i < count; ++i)
                    b.ErasePos(pos);
            });
        }
        Disarm();
    }

    // Looks at the real list, not at the model, so the order is proved even if the model's idea of
    // the place were mistaken. Items without default text count as empty and so come first.
    bool Ordered(const ListState &s, const Box &b) {
        for (int i = 1; i < s.count; ++i)
            if (b.Compare(TextOf(s.items[i - 1]).value_or(""), TextOf(s.items[i]).value_or("")) > 0)
                return false;
        return true;
    }

    void TextStep(Box &b) {
        const std::string before = TextNow(b);
        const int selected = VokComboBoxGetSelectedPos(b.w);
        std::ostringstream os;
        os << b.name << ": ";
        MaybeArmDestroy(b, false);
        const int roll = Rand(0, 99);
        // The selection functions want the time of a real event, since the server compares times
        // when a selection changes its owner. The last one Xt processed is the best at hand.
        const Time now = XtLastTimestampProcessed(dpy());
        if (roll < 20) {
            static const char *texts[] = {"apple", "b",       "berry", "zz",       "Cherry",
                                          "",      "nothing", "a b",   "blueberry"};
            const char *t = Chance(0.1) ? nullptr : texts[Rand(0, 8)];
            os << "SetString " << (t ? std::string("\"") + t + "\"" : std::string("NULL"));
            Note(os.str());
            RunStep([&](Expect &) { VokComboBoxSetString(b.w, const_cast<char *>(t)); }, false);
            if (b.alive()) {
                const std::string want = t ? t : "";
                const ListState s = Read(b.list());
                // The selection follows the new text as it does after typing: the first item with
                // that text, or none. A NULL string counts as an empty text, which an empty item
                // in the list can match.
                const int m = PlainFirstMatch(s, want);
                Check(TextNow(b) == want &&
                          s.selected == (m ? std::vector<int>{m} : std::vector<int>{}),
                      std::string(b.name) + ": after SetString \"" + want + "\": \"" + TextNow(b) +
                          "\", selected " + Show(s.selected));
                Check(!CalledList(b, kModifyVerify),
                      std::string(b.name) + ": SetString asked modifyVerifyCallback");
            }
        } else if (roll < 30) {
            os << "ClearItemSelection";
            Note(os.str());
            RunStep([&](Expect &) { VokComboBoxClearItemSelection(b.w); }, false);
            if (b.alive()) {
                // Three outcomes. With nothing selected the text is just emptied; single selection
                // gives up its item and the text with it; the other policies insist on a
                // selection, so item and text stay and selectionCallback reports the item again.
                if (selected == 0) {
                    Check(TextNow(b).empty() && !CalledList(b, kSelection) &&
                              !CalledList(b, kUnselection),
                          std::string(b.name) + ": ClearItemSelection with nothing selected");
                } else if (b.config.policy == XmSINGLE_SELECT) {
                    // The emptied text selects an empty item, when the list has one.
                    const int m = PlainFirstMatch(Read(b.list()), "");
                    Check(TextNow(b).empty() && VokComboBoxGetSelectedPos(b.w) == m &&
                              CalledList(b, m ? kSelection : kUnselection),
                          std::string(b.name) + ": ClearItemSelection under single selection");
                } else {
                    Check(TextNow(b) == before && VokComboBoxGetSelectedPos(b.w) == selected &&
                              CalledList(b, kSelection),
                          std::string(b.name) + ": ClearItemSelection kept nothing");
                }
            }
        } else if (roll < 45) {
            const bool up = Chance(0.6);
            os << (up ? "HideList (pops up)" : "ShowList (pops down)");
            Note(os.str());
            const bool was = b.shown;
            RunStep(
                [&](Expect &) {
                    if (up)
                        VokComboBoxHideList(b.w);
                    else
                        VokComboBoxShowList(b.w);
                },
                false);
            if (b.alive()) {
                // A static list has nothing to pop up, so it must ignore both calls. For the
                // others the callback must come exactly when the state changed, not when the list
                // was already there.
                Check(b.shown == (b.drop_down() ? up : false),
                      std::string(b.name) + ": the list is not where the call put it");
                Check((was != b.shown) == CalledList(b, kDropDown),
                      std::string(b.name) + ": dropDownCallback without a change, or none");
            }
        } else {
            // The text field wrappers: verified like typed input.
            const int last = static_cast<int>(VokComboBoxGetLastPosition(b.w));
            const int which = Rand(0, 12);
            static const char *inserts[] = {"a", "b", "c", "berry", "x", "apple", "zz"};
            const char *value = inserts[Rand(0, 6)];
            // May lie up to two places behind the end, which the library has to cope with. The two
            // are unordered; the calls that take a range sort them first.
            const int p1 = Rand(0, last + 2), p2 = Rand(0, last + 2);
            // A read-only box refuses anyway, so the flag is left alone and no number is drawn. An
            // editable one refuses in a tenth of the cases, through modifyVerifyCallback.
            const bool refused = !b.editable() || (b.refuse = Chance(0.1));
            bool inserts_text = false, pastes = false;
            switch (which) {
            case 0:
                os << "Insert " << p1 << " \"" << value << "\"";
                inserts_text = true;
                break;
            case 1:
                os << "Replace " << p1 << ".." << p2 << " \"" << value << "\"";
                inserts_text = true;
                break;
            case 2: os << "SetSelection " << p1 << ".." << p2; break;
            case 3: os << "Remove"; break;
            case 4: os << "Copy"; break;
            case 5: os << "Cut"; break;
            case 6:
                os << "Paste";
                pastes = true;
                inserts_text = true;
                break;
            case 7: os << "SetInsertionPosition " << p1; break;
            case 8: os << "ClearSelection"; break;
            case 9: os << "SetHighlight " << p1 << ".." << p2; break;
            case 10: os << "SetMaxLength"; break;
            case 11: os << "SetAddMode"; break;
            default: os << "ShowPosition " << p1; break;
            }
            // Motif's XmTextFieldReplace goes on drawing after a callback run
            // from its modifyVerify (a read-only box's selectionCallback) has
            // destroyed the text field outside dispatch: no destroy there.
            if (which == 0 || which == 1 || which == 3 || which == 5 || which == 6)
                b.destroy_on.clear();
            Note(os.str());
            RunStep(
                [&](Expect &) {
                    MotifLosesMemory excused((inserts_text && refused) || pastes);
                    Widget w = b.w;
                    switch (which) {
                    case 0: VokComboBoxInsert(w, p1, const_cast<char *>(value)); break;
                    case 1:
                        VokComboBoxReplace(w, std::min(p1, p2), std::max(p1, p2),
                                           const_cast<char *>(value));
                        break;
                    case 2:
                        VokComboBoxSetSelection(w, std::max(0, std::min(p1, p2)),
                                                std::max(0, std::max(p1, p2)), now);
                        break;
                    case 3: VokComboBoxRemove(w); break;
                    case 4: VokComboBoxCopy(w, now); break;
                    case 5: VokComboBoxCut(w, now); break;
                    case 6:
                        VokComboBoxPaste(w);
                        // A paste asks the owner of the selection for its contents and gets them
                        // through events, so the insertion happens only while these are pumped.
                        Pump();
                        break;
                    case 7: VokComboBoxSetInsertionPosition(w, std::max(0, p1)); break;
                    case 8: VokComboBoxClearSelection(w, now); break;
                    case 9:
                        VokComboBoxSetHighlight(w, std::max(0, std::min(p1, p2)),
                                                std::max(0, std::max(p1, p2)),
                                                XmHIGHLIGHT_SELECTED);
                        break;
                    case 10: {
                        int len = Rand(20, 60);
                        VokComboBoxSetMaxLength(w, len);
                        Check(VokComboBoxGetMaxLength(w) == len,
                              std::string(b.name) + ": GetMaxLength");
                        break;
                    }
                    case 11: VokComboBoxSetAddMode(w, Chance(0.5)); break;
                    default: VokComboBoxShowPosition(w, std::max(0, p1)); break;
                    }
                    XmTextPosition left = 0, right = 0;
                    // Only a range of at least one character has to yield a text; an empty
                    // selection may answer with nothing.
                    if (b.alive() && VokComboBoxGetSelectionPosition(b.w, &left, &right) &&
                        left < right) {
                        char *sel = VokComboBoxGetSelection(b.w);
                        Check(sel != nullptr, std::string(b.name) + ": a selection without text");
                        XtFree(sel);
                    }
                    if (b.alive())
                        Check(VokComboBoxGetInsertionPosition(b.w) <=
                                  VokComboBoxGetLastPosition(b.w),
                              std::string(b.name) + ": insertion past the end");
                },
                false);
            if (b.alive() && !b.editable())
                Check(CalledList(b, kModifyVerify) == false, std::string(b.name) + ": asked");
            CheckReadOnlyTransfer(b, before);
        }
        Disarm();
    }

    // Edits of the list behind the combo box's back, as an application may
    // make them through the list widget.
    void DirectListStep(Box &b) {
        // Fetched once and used throughout. The combo box is not told about these edits, so beyond
        // the checks of every step little is asked of the text: it may lag behind the list.
        Widget list = b.list();
        const int n = static_cast<int>(b.items.size());
        const std::string before = TextNow(b);
        std::ostringstream os;
        os << b.name << " list: ";
        const int roll = Rand(0, 99);
        if (roll < 25) {
            ItemArg a = PickItem(b, true);
            int pos = PickPos(b);
            const bool unselected = Chance(0.5);
            os << (unselected ? "XmListAddItemUnselected " : "XmListAddItem ") << Show(a.item)
               << " at " << pos;
            Note(os.str());
            RunStep(
                [&](Expect &) {
                    if (unselected)
                        XmListAddItemUnselected(list, a.s, pos);
                    else
                        XmListAddItem(list, a.s, pos);
                    // The list widget knows nothing of the combo box's sorting, so the item goes
                    // where the call said. A sorted box may be out of order from here on.
                    b.Insert(pos, {a.item});
                },
                false);
            if (a.fresh)
                XmStringFree(a.s);
        } else if (roll < 40) {
            int pos = PickPos(b);
            os << "XmListDeletePos " << pos;
            Note(os.str());
            RunStep(
                [&](Expect &e) {
                    e.warnings.push_back("Item(s) to be deleted are not present");
                    XmListDeletePos(list, pos);
                    b.ErasePos(pos);
                },
                false);
        } else if (roll < 55) {
            Args a;
            PickItems(b, a, Rand(1, 3));
            int pos = n > 0 ? Rand(1, n) : 1;
            os << "XmListReplaceItemsPos " << ShowArgs(a) << " at " << pos;
            Note(os.str());
            RunStep(
                [&](Expect &) {
                    WithMotifReplaceLosses(
                        list, [&] { XmListReplaceItemsPos(list, a.data(), a.size(), pos); });
                    b.ReplaceFrom(pos, a.items);
                },
                false);
        } else if (roll < 70) {
            int pos = PickPos(b);
            Boolean notify = Chance(0.3);
            os << "XmListSelectPos " << pos << (notify ? " notify" : "");
            Note(os.str());
            MaybeArmDestroy(b, false);
            RunStep([&](Expect &) { XmListSelectPos(list, pos, notify); }, false);
            CheckReadOnlyTransfer(b, before);
            Disarm();
        } else if (roll < 78) {
            os << "XmListDeselectAllItems";
            Note(os.str());
            RunStep([&](Expect &) { XmListDeselectAllItems(list); }, false);
        } else if (roll < 85) {
            int pos = n > 0 ? Rand(1, n) : 1;
            os << "XmListSetPos " << pos;
            Note(os.str());
            RunStep(
                [&](Expect &) {
                    // Scrolls only, changing neither items nor selection; an empty list has no
                    // position that could be brought to the top.
                    if (n > 0)
                        XmListSetPos(list, pos);
                },
                false);
        } else {
            Args a;
            PickItems(b, a, Rand(0, 6));
            os << "XtSetValues(list, items) " << ShowArgs(a);
            Note(os.str());
            RunStep(
                [&](Expect &) {
                    // Motif's XmList keeps stale selection state when its items are
                    // set while one is selected (later XmListGetSelectedPos reads
                    // freed memory): an application deselects first.
                    XmListDeselectAllItems(list);
                    XtVaSetValues(list, XmNitems, a.data(), XmNitemCount, a.size(), nullptr);
                    b.items = a.items;
                },
                false);
        }
    }

    void ResourceStep(Box &b) {
        const std::string before = TextNow(b);
        std::ostringstream os;
        os << b.name << ": ";
        const int roll = Rand(0, 99);
        if (roll < 25) {
            Args a;
            PickItems(b, a, Rand(0, 6));
            const bool selected = VokComboBoxGetSelectedPos(b.w) != 0;
            const bool with_count = Chance(0.85);
            if (selected && with_count && !kItemsWhileSelectedMended) {
                Note(os.str() + "XmListDeselectAllItems (before items)");
                RunStep([&](Expect &) { XmListDeselectAllItems(b.list()); }, false);
                if (!b.alive())
                    return;
            }
            os << "XtSetValues items " << ShowArgs(a) << (with_count ? "" : " without count");
            Note(os.str());
            RunStep(
                [&](Expect &) {
                    if (with_count) {
                        // The count first, as the combo box takes the pair in any order.
                        XtVaSetValues(b.w, XmNitemCount, a.size(), XmNitems, a.data(), nullptr);
                        b.items = a.items;
                    } else {
                        // The model stays as it is: a new table without a count must leave the
                        // list's items alone.
                        XtVaSetValues(b.w, XmNitems, a.data(), nullptr);
                    }
                },
                false);
        } else if (roll < 40) {
            static const char *values[] = {"apple", "b", "zz", "", "berry"};
            const char *v = values[Rand(0, 4)];
            os << "XtSetValues value \"" << v << "\"";
            Note(os.str());
            RunStep([&](Expect &) { XtVaSetValues(b.w, XmNvalue, v, nullptr); }, false);
            if (b.alive()) {
                if (b.editable())
                    Check(TextNow(b) == v, std::string(b.name) + ": value not set");
                else
                    Check(TextNow(b) == before && b.calls.empty(),
                          std::string(b.name) + ": a read-only box took a value");
            }
        } else if (roll < 55) {
            int visible = Rand(1, 9);
            short columns = static_cast<short>(Rand(4, 25));
            os << "XtSetValues visibleItemCount " << visible << " columns " << columns;
            Note(os.str());
            RunStep(
                [&](Expect &) {
                    XtVaSetValues(b.w, XmNvisibleItemCount, visible, XmNcolumns, columns, nullptr);
                    int v = 0;
                    short c = 0;
                    XtVaGetValues(b.list(), XmNvisibleItemCount, &v, nullptr);
                    XtVaGetValues(b.w, XmNcolumns, &c, nullptr);
                    // A static list's visible count follows the room the combo
                    // box lays it out in.
                    Check((v == visible || !b.drop_down()) && c == columns,
                          std::string(b.name) + ": visibleItemCount " + std::to_string(v) +
                              " or columns " + std::to_string(c) + " not forwarded");
                },
                false);
        } else if (roll < 65) {
            Dimension margin = static_cast<Dimension>(Rand(0, 6));
            Dimension spacing = static_cast<Dimension>(Rand(0, 4));
            os << "XtSetValues labelMarginTop " << margin << " listSpacing " << spacing;
            Note(os.str());
            RunStep(
                [&](Expect &) {
                    XtVaSetValues(b.w, XmNlabelMarginTop, margin, XmNlistSpacing, spacing, nullptr);
                    Dimension got_margin = 0, label_margin = 0, got_spacing = 0;
                    XtVaGetValues(b.w, XmNlabelMarginTop, &got_margin, XmNlistSpacing, &got_spacing,
                                  nullptr);
                    XtVaGetValues(VokComboBoxGetLabelWidget(b.w), XmNmarginTop, &label_margin,
                                  nullptr);
                    Check(got_margin == margin && label_margin == margin && got_spacing == spacing,
                          std::string(b.name) + ": label margin or list spacing not forwarded");
                },
                false);
        } else if (roll < 75) {
            os << "XtGetValues topItemPosition, maxLength";
            Note(os.str());
            RunStep(
                [&](Expect &) {
                    // The three start with different impossible values, so a resource that was not
                    // filled in cannot pass as equal by accident.
                    int top = -1, list_top = -2, max = -1;
                    XtVaGetValues(b.w, XmNtopItemPosition, &top, XmNmaxLength, &max, nullptr);
                    XtVaGetValues(b.list(), XmNtopItemPosition, &list_top, nullptr);
                    Check(top == list_top && max == VokComboBoxGetMaxLength(b.w),
                          std::string(b.name) + ": read back wrong");
                },
                false);
        } else if (roll < 85) {
            const bool square = Chance(0.5), spacing = Chance(0.5);
            os << "XtSetValues squareArrow " << square << " arrowSpacingOn " << spacing;
            Note(os.str());
            RunStep(
                [&](Expect &) {
                    XtVaSetValues(b.w, XmNsquareArrow, square, XmNarrowSpacingOn, spacing, nullptr);
                },
                false);
        } else {
            // An insensitive box always becomes sensitive again, while a sensitive one is turned
            // off in about a third of the cases. Input steps pass over insensitive boxes, so they
            // must not stay that way for long.
            const bool sensitive = !XtIsSensitive(b.w) || Chance(0.3) == false;
            const bool was = b.shown;
            os << "XtSetSensitive " << sensitive;
            Note(os.str());
            RunStep([&](Expect &) { XtSetSensitive(b.w, sensitive ? True : False); }, false);
            // Going insensitive takes a shown list down, with one report through dropDownCallback.
            // If the list was not up there must be no call.
            if (b.alive() && !sensitive)
                Check(!b.shown && (was == CalledList(b, kDropDown)),
                      std::string(b.name) + ": insensitive with the list up");
        }
    }

    // --- real input

    Widget FocusWidget() { return XmGetFocusWidget(shell); }
    // The text field is a combo box's that refuses typed changes now (keys
    // go where the focus is, also when it could not be moved).
    bool Refuses(Widget focus) {
        // The plain text field and the lists are not found here, so keys typed there are not
        // counted as refused.
        for (const Box &b : boxes)
            if (b.alive() && focus == b.text())
                return !b.editable() || b.refuse;
        return false;
    }

    // The window has the keyboard focus and Motif gives it to target.
    void FocusOn(Widget target) {
        // Two levels have to agree: the X server's focus must be on the shell's window, and within
        // it Motif must choose the target. The traversal may still fail, so callers ask for the
        // focus widget afterwards instead of assuming it.
        Window focus = None;
        int revert = 0;
        XGetInputFocus(dpy(), &focus, &revert);
        if (focus != XtWindow(shell))
            FocusShell();
        if (XmGetFocusWidget(shell) != target) {
            XmProcessTraversal(target, XmTRAVERSE_CURRENT);
            Pump();
        }
    }

    Widget FocusTarget() {
        // The plain field is always there, so there is something to choose even with every box
        // dead or insensitive. A list is a target only for the static editable box.
        std::vector<Widget> targets = {plain};
        for (Box &b : boxes)
            if (b.alive() && XtIsSensitive(b.w)) {
                targets.push_back(b.text());
                if (b.kind == Kind::Static && b.editable())
                    targets.push_back(b.list());
            }
        return Pick(targets);
    }

    void InputStep(Box &b) {
        std::ostringstream os;
        const std::string before = TextNow(b);
        const int roll = Rand(0, 99);
        MaybeArmDestroy(b, true);
        if (roll < 12) {
            Widget target = FocusTarget();
            os << "focus " << XtName(XtParent(target)) << "/" << XtName(target);
            Note(os.str());
            // Sometimes the events of the focus change are left waiting, so that a later step
            // meets them in the middle of its own work. The step then counts as unsettled and
            // placement is not checked.
            const bool pump = Chance(0.8);
            RunStep(
                [&](Expect &) {
                    XmProcessTraversal(target, XmTRAVERSE_CURRENT);
                    if (pump)
                        Pump();
                },
                pump);
        } else if (roll < 50) {
            // A key in the text field of the box.
            struct Key {
                KeySym sym;
                unsigned int mods;
                const char *name;
            };
            static const Key keys[] = {
                {XK_Up, 0, "Up"},
                {XK_Down, 0, "Down"},
                {XK_Prior, 0, "Prior"},
                {XK_Next, 0, "Next"},
                {XK_Home, 0, "Home"},
                {XK_End, 0, "End"},
                {XK_Delete, 0, "Delete"},
                {XK_BackSpace, 0, "BackSpace"},
                {XK_Return, 0, "Return"},
                {XK_Escape, 0, "Escape"},
                {XK_Down, Mod1Mask, "Alt+Down"},
                {XK_Up, Mod1Mask, "Alt+Up"},
                {XK_Tab, 0, "Tab"},
                {XK_F1, 0, "F1"},
                {XK_a, 0, "a"},
                {XK_b, 0, "b"},
                {XK_c, 0, "c"},
                {XK_B, 0, "B"},
                {XK_z, 0, "z"},
                {XK_space, 0, "space"},
            };
            const Key &k = keys[Rand(0, static_cast<int>(std::size(keys)) - 1)];
            Widget target = b.text();
            if (b.kind == Kind::Static && b.editable() && Chance(0.3))
                target = b.list();
            // Keys that change the text; refused, Motif loses its copy of the change.
            const bool printable = k.sym == XK_a || k.sym == XK_b || k.sym == XK_c ||
                                   k.sym == XK_B || k.sym == XK_z || k.sym == XK_space ||
                                   k.sym == XK_BackSpace || (b.editable() && k.sym == XK_Delete);
            const bool refused = !b.editable() || (b.refuse = Chance(0.1));
            os << b.name << ": key " << k.name << " in " << XtName(target);
            Note(os.str());
            if (!XtIsSensitive(b.w)) {
                RunStep([&](Expect &) {}, true);
                return;
            }
            RunStep(
                [&](Expect &) {
                    // The focus moves first, because the next line depends on where it really
                    // ended up: the key goes to that widget, which may not be the intended target.
                    FocusOn(target);
                    MotifLosesMemory excused(printable && (refused || Refuses(FocusWidget())));
                    PressKey(k.sym, k.mods);
                },
                true);
            if (b.alive() && target == b.text())
                CheckReadOnlyTransfer(b, before);
        } else if (roll < 62) {
            if (!b.drop_down() || !XtIsSensitive(b.w)) {
                Note(std::string(b.name) + ": pump");
                RunStep([&](Expect &) { Pump(); }, true);
                return;
            }
            os << b.name << ": click the arrow";
            Note(os.str());
            RunStep([&](Expect &) { ClickArrow(b.w); }, true);
        } else if (roll < 82) {
            // A click on an item of a shown or static list, or a double click.
            const bool visible = b.kind == Kind::Static || b.shown;
            const int n = static_cast<int>(b.items.size());
            // Without something to click the step only pumps the events, which still lets queued
            // work run and be checked.
            if (!visible || n == 0 || !XtIsSensitive(b.w)) {
                Note(std::string(b.name) + ": pump");
                RunStep([&](Expect &) { Pump(); }, true);
                return;
            }
            int top = 0, visible_count = 0;
            XtVaGetValues(b.list(), XmNtopItemPosition, &top, XmNvisibleItemCount, &visible_count,
                          nullptr);
            // One of the rows on view: with the top at 3 and five visible rows it is 3 to 7, cut
            // to the number of items. If the list reports no bounds for it, nothing is clicked.
            const int pos = std::min(n, top + Rand(0, std::max(0, visible_count - 1)));
            Position px = 0, py = 0;
            Dimension pw = 0, ph = 0;
            if (!XmListPosToBounds(b.list(), pos, &px, &py, &pw, &ph)) {
                Note(std::string(b.name) + ": pump");
                RunStep([&](Expect &) { Pump(); }, true);
                return;
            }
            const bool twice = Chance(0.25);
            const unsigned button = Chance(0.9) ? 1 : 2;
            os << b.name << ": " << (twice ? "double click" : "click") << " item " << pos
               << " button " << button;
            Note(os.str());
            RunStep(
                [&](Expect &) {
                    const int x = px + pw / 2, y = py + ph / 2;
                    if (twice) {
                        MovePointer(b.list(), x, y);
                        // The interval decides how the list reads a press. With 1 ms the first
                        // click cannot join an earlier one; with 10 s the second surely joins the
                        // first and makes the double click. The first may already destroy the box,
                        // so it is asked for again before the second.
                        for (int interval : {1, 10000}) {
                            if (!b.alive())
                                break;
                            XtVaSetValues(b.list(), XmNdoubleClickInterval, interval, nullptr);
                            XTestFakeButtonEvent(dpy(), 1, True, CurrentTime);
                            XTestFakeButtonEvent(dpy(), 1, False, CurrentTime);
                            Pump();
                        }
                        // Back to the value set at creation, or single clicks of the following
                        // steps would join into double clicks.
                        if (b.alive())
                            XtVaSetValues(b.list(), XmNdoubleClickInterval, 1, nullptr);
                    } else {
                        Click(b.list(), x, y, button);
                    }
                },
                true);
            CheckReadOnlyTransfer(b, before);
        } else if (roll < 88) {
            Widget target = Chance(0.5) ? plain : b.text();
            os << "click " << XtName(target);
            Note(os.str());
            RunStep([&](Expect &) { Click(target, 5, 5); }, true);
        } else if (roll < 94) {
            // The window moved or resized; sometimes near the bottom of the screen.
            const int x = Rand(0, 900), y = Chance(0.3) ? Rand(850, 980) : Rand(0, 700);
            const bool resize = Chance(0.3);
            const int w = Rand(300, 700), h = Rand(150, 400);
            os << "move the window to " << x << "," << y;
            if (resize)
                os << " size " << w << "x" << h;
            Note(os.str());
            RunStep(
                [&](Expect &) {
                    // Moved through the server, as a user's window manager would do it, so the
                    // application learns of it only through events. The placement is therefore
                    // checked after the pump.
                    if (resize)
                        XMoveResizeWindow(dpy(), XtWindow(shell), x, y, w, h);
                    else
                        XMoveWindow(dpy(), XtWindow(shell), x, y);
                    // Set inside the operation, since RunStep clears the marks before it starts.
                    // The move concerns all boxes, not just the one that was picked.
                    for (Box &box : boxes)
                        box.placed = true;
                    Pump();
                },
                true);
        } else {
            // Another application takes the keyboard focus, and gives it back.
            const bool grab = kForeignGrabMended && Chance(0.5);
            os << "another client takes the focus" << (grab ? " under a keyboard grab" : "");
            Note(os.str());
            RunStep(
                [&](Expect &) {
                    if (grab)
                        XGrabKeyboard(other, other_window, False, GrabModeAsync, GrabModeAsync,
                                      CurrentTime);
                    XSetInputFocus(other, other_window, RevertToParent, CurrentTime);
                    if (grab)
                        XUngrabKeyboard(other, CurrentTime);
                    // The requests sit in the other connection's buffer until it is synced;
                    // without this the pump could look for focus events that the server had not
                    // yet been asked to cause.
                    XSync(other, False);
                    Pump();
                },
                true);
            // The focus ended outside the application: no list stays up.
            if (kForeignGrabMended)
                for (const Box &box : boxes)
                    Check(!box.alive() || !box.shown,
                          std::string(box.name) + ": the list stays up over another client");
            Note("focus back to the window");
            // A step of its own, so that the checks above see the time without focus and the boxes
            // are checked again once it is back.
            RunStep([&](Expect &) { FocusShell(); }, true);
        }
        Disarm();
    }

    void LifeStep(Box &b) {
        std::ostringstream os;
        const int roll = Rand(0, 99);
        if (roll < 30) {
            os << b.name << ": destroy" << (b.shown ? " (shown)" : "");
            Note(os.str());
            // Called outside event dispatch, where Xt completes the destruction before it returns.
            // The destroy callback has then cleared b.w, and the check after the step passes over
            // the box.
            RunStep([&](Expect &) { XtDestroyWidget(b.w); }, false);
        } else if (roll < 55) {
            // Typed into, still focused, then destroyed.
            os << b.name << ": type, then destroy while focused";
            Note(os.str());
            const bool refused = !b.editable() || (b.refuse = Chance(0.1));
            RunStep(
                [&](Expect &) {
                    FocusOn(b.text());
                    {
                        MotifLosesMemory excused(refused || Refuses(FocusWidget()));
                        TypeText(Chance(0.5) ? "b" : "ab");
                    }
                    // A typed key may have brought a callback that destroyed the box already. The
                    // pump afterwards handles events still queued for windows that are gone.
                    if (b.alive())
                        XtDestroyWidget(b.w);
                    Pump();
                },
                true);
        } else if (roll < 75) {
            // The focus leaves a shown list's box: a hide is queued, and the box
            // goes before the loop is idle.
            os << b.name << ": shown, focus away, destroy before idle";
            Note(os.str());
            RunStep(
                [&](Expect &) {
                    FocusOn(b.text());
                    // Despite its name this call pops the list up, as TextStep also notes. The
                    // events must not be pumped until the box is destroyed, or the queued hide
                    // would run first and the case would be missed.
                    VokComboBoxHideList(b.w);
                    XmProcessTraversal(plain, XmTRAVERSE_CURRENT);
                    XtDestroyWidget(b.w);
                    Pump();
                },
                true);
        } else {
            os << "pump";
            Note(os.str());
            RunStep([&](Expect &) { Pump(); }, true);
        }
    }

    void Run() {
        const char *ops_env = std::getenv("VOK_STRESS_OPS");
        const int ops = ops_env && *ops_env ? std::atoi(ops_env) : kDefaultOps;
        // Printed and flushed before the first step, so the seed is known even when the program
        // dies without a report.
        std::printf("stress: seed %llu, %d steps\n", static_cast<unsigned long long>(seed), ops);
        std::fflush(stdout);
        // Ends at the first failure, since a widget and a model that have parted would only
        // produce more of them. The report needs the recorded step, because the loop has counted
        // on by then.
        for (step = 0; step < ops && failure.empty(); ++step)
            Once();
        if (!failure.empty())
            Fail();
        std::printf("stress: %lld steps run\n", total_ops);
    }
};

// One test for the whole run; its length and seed come from the environment, so the same program
// serves for the short run and for long ones.
TEST_F(Stress, RandomUseKeepsTheComboBoxesInStep) { Run(); }

} // namespace
