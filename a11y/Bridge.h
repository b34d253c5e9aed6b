// libVokA11y: what the bridge's units share.  Never installed.
//
//   Bridge.cpp   VokA11yInitialize, the turning-on rules, the session bus,
//                the buses on the Xt event loop, exit
//   Registry.cpp the accessibility bus: connection, registration with the
//                registry, its listeners, events out
//   Tree.cpp     the accessible objects: which widgets, their paths, names,
//                states and places on the screen
//   Interfaces.cpp  the D-Bus interfaces of the objects (Accessible,
//                Application, Component, Text, Selection, Action)
//   Events.cpp   what libVok's observer reports, as AT-SPI events
//   Keys.cpp     key events shown to the screen reader before Xt has them
//   Utf8.cpp     the locale's texts as UTF-8, character offsets
#pragma once

#include <X11/IntrinsicP.h>
#include <Xm/Xm.h>
#include <systemd/sd-bus.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vok::a11y {

// Every procedure that Xt or sd-bus calls runs its body through Guard: no
// exception may unwind into C frames.
void Report(const char *where, const char *what) noexcept;

template <typename Body>
auto Guard(const char *where, int failure, Body &&body) noexcept -> int {
    try {
        return body();
    } catch (const std::exception &e) {
        Report(where, e.what());
    } catch (...) {
        Report(where, "unknown exception");
    }
    return failure;
}

// ---------------------------------------------------------------- Bridge.cpp
// A bus whose file descriptor and timeout are watched by every application
// context the bridge serves.
class Pump {
public:
    explicit Pump(sd_bus *bus);
    ~Pump();
    Pump(const Pump &) = delete;
    Pump &operator=(const Pump &) = delete;
    sd_bus *bus() const { return bus_; }
    // Processes what is pending, then re-arms the watches: called after
    // anything that may have queued output (an event, a reply).
    void Run();
    // The watches follow sd_bus_get_events and sd_bus_get_timeout.
    void Arm();
    void AddContext(XtAppContext app);
    // The context is going (its last display closes): its watches go first.
    void RemoveContext(XtAppContext app);
    // Processes incoming messages until done(data) or until timeout_us
    // passed; false on the timeout or when the connection closed.
    bool ProcessUntil(bool (*done)(void *), void *data, std::uint64_t timeout_us);
    // True while sd_bus_process runs: sd-bus does not nest.
    bool processing() const { return processing_; }
    // Called when the connection is found closed.
    void (*on_closed)(Pump *) = nullptr;

private:
    struct Watch {
        XtAppContext app;
        XtInputId read = 0, write = 0;
        XtIntervalId timer = 0;
        std::uint64_t until = UINT64_MAX; // the deadline the timer stands for
    };
    static void ReadProc(XtPointer client, int *fd, XtInputId *id);
    static void WriteProc(XtPointer client, int *fd, XtInputId *id);
    static void TimerProc(XtPointer client, XtIntervalId *id);
    void Disarm();
    sd_bus *bus_;
    std::vector<Watch> watches_;
    bool processing_ = false;
    bool closed_ = false;
};

// The application contexts that VokA11yInitialize was given and that are
// still there (a context goes with its last display).
const std::vector<XtAppContext> &Contexts();
// Every display of those contexts, in the order they were opened.
std::vector<Display *> Displays();
// The bridge's timers.  Each runs proc once from the event loop of one of
// the contexts, after delay_ms; a context that goes hands its timers on to
// another, or keeps them until one comes.  0 is no timer.
using TimerId = std::uint64_t;
TimerId Later(unsigned long delay_ms, XtTimerCallbackProc proc, XtPointer client);
void Cancel(TimerId id);
inline void Soon(XtTimerCallbackProc proc, XtPointer client) { Later(0, proc, client); }
// A display the bridge has met (a widget realized there): followed until it
// closes, when everything of the bridge's on it goes, and with its last
// display its application context.
void Follow(Display *dpy);
// The accessibility bus went away: look for it again later.
void BusLost();

// -------------------------------------------------------------- Registry.cpp
constexpr const char *kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char *kObjectPrefix = "/org/a11y/atspi/accessible";
constexpr const char *kNullPath = "/org/a11y/atspi/null";

// Connects to the accessibility bus at address and registers there.
bool Connect(const std::string &address);
// Leaves the registry and closes the connection (at exit).
void Disconnect();
sd_bus *Bus();                       // the accessibility bus, or null
Pump *BusPump();                     // its pump, or null
const std::string &UniqueName();     // our name on it
// The desktop's reference that Embed returned ("", null path before).
const std::string &DesktopName();
const std::string &DesktopPath();
// Whether some listener wants the event category:member:detail, as the
// registry spells them ("Object", "StateChanged", "focused").
bool Listening(std::string_view category, std::string_view member, std::string_view detail);
bool AnyListener();
bool KeyListeners();                 // some keystroke listener is registered

// One AT-SPI event; the variant's value by its kind.
struct Any {
    enum { Int, String, Ref } kind = Int;
    int i = 0;
    std::string s;   // String: the text; Ref: the object path
};
void Emit(const char *path, const char *interface, const char *member,
          const char *detail, int detail1, int detail2, const Any &any);
// After emitting from inside widget processing: out now, not at the next
// event of the loop.
void Flush();

// ------------------------------------------------------------------ Tree.cpp
enum class Kind { Application, Frame, ComboBox, List, Item, Canvus, Label };

struct Node {
    std::uint64_t id = 0;
    Kind kind = Kind::Application;
    Widget widget = nullptr;   // Frame: the shell; ComboBox, Canvus, Label: itself;
                               // List, Item: the combo box
    Display *display = nullptr; // the widget's
    Node *list = nullptr;    // Item: its list
    int position = 0;          // Item: 0-based position in the list
    std::string path;
    std::string name;          // Label: its text as last reported
};

// Per combo box: its list object, the items made so far, and what the
// events compare with.
struct ComboState {
    Node *combo = nullptr;
    Node *list = nullptr;
    std::map<int, Node *> items; // by position
    std::string text;              // the text field's value, UTF-8, as last seen
    std::string name;              // the name as last reported
    std::string description;
    bool focused = false;
    bool expanded = false;
    int selected = 0;              // 1-based first selected position as last seen
};

Node *ById(std::uint64_t id);
Node *ByPath(const char *path);     // null when unknown, destroyed or malformed
Node *Application();
Node *ForWidget(Widget w);          // makes the object of a shell, combo box, Canvus, label
Node *Existing(Widget w);           // the same, only when made before
bool IsLabel(Widget w);             // an XmLabel or XmLabelGadget
ComboState *Combo(Node *combo_or_list_or_item);
Node *ListOf(Node *combo);
Node *ItemAt(Node *list, int position); // makes it; null out of range
int ItemCount(Node *list);
// Forgets a widget's objects (destroyed); calls back for each, before.
void Forget(Widget w);
// Forgets the objects of every widget of the display (it closes).
void ForgetDisplay(Display *dpy);
// Every object of a combo box.
std::vector<ComboState *> ComboStates();
// Every created item at or after position moves by delta; those in
// [position, position - delta) when delta < 0 are forgotten.
void ShiftItems(ComboState *state, int position, int delta);
void ForgetItems(ComboState *state, int from);

Node *Parent(Node *o);            // null for the application
std::vector<Node *> Children(Node *o);   // the list: not for items (lazy)
int ChildCount(Node *o);
Node *ChildAt(Node *o, int index);       // null out of range
int IndexInParent(Node *o);
std::vector<Node *> Frames();

std::string Name(Node *o);
std::string Description(Node *o);
std::uint32_t Role(Node *o);
const char *RoleName(std::uint32_t role);
void States(Node *o, std::uint32_t bits[2]);
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};
// Extents by AT-SPI coordinate type (0 screen, 1 window, 2 parent).
Box Extents(Node *o, std::uint32_t coord_type);
Widget ShellOf(Widget w);             // nearest top-level shell, or null
bool HasFocus(Widget shell);          // the shell holds the X keyboard focus
void FocusMayHaveMoved(Display *dpy);
Widget AccessibleLabel(Widget w);     // the label tied to a combo box, or null
std::string ApplicationName();
std::string PathOf(Node *o);        // "" for null: the null path then
bool IsComboBox(Widget w);
bool IsCanvus(Widget w);
bool ListShown(Widget combo);
bool StaticList(Widget combo);
bool Editable(Widget combo);
std::string ItemText(Widget combo, int position);   // 0-based; UTF-8
std::string ComboText(Widget combo);                // UTF-8

// ------------------------------------------------------------------ Utf8.cpp
// The locale's multibyte text as UTF-8; bytes the locale does not decode
// are taken as Latin-1.
std::string LocaleToUtf8(const char *text);
std::string LocaleToUtf8(const char *text, std::size_t length);
std::string XmStringToUtf8(XmString s);
// Characters (code points) of valid UTF-8.
std::size_t CharCount(std::string_view utf8);
// Byte offset of character index (clamped to the end).
std::size_t ByteOffset(std::string_view utf8, std::size_t index);
std::u32string Decode(std::string_view utf8);
// A number in decimal (std::to_string would export libstdc++'s digit
// table from the library).
std::string Decimal(std::uint64_t n);
std::string Encode(std::u32string_view text);

// ------------------------------------------------------------ Interfaces.cpp
bool RegisterInterfaces(sd_bus *bus);

// ---------------------------------------------------------------- Events.cpp
void StartObserving();
void StopObserving();
// Node paths gone: the events say so when someone listens.
void Defunct(Node *o);
void FrameCreated(Node *frame);
// A label's resources changed (XtSetValues): the names it gives.
void LabelChanged(Widget label);
void ForgetDisplayFocus(Display *dpy);

// ------------------------------------------------------------------ Keys.cpp
void WatchKeys(Display *dpy);
void ForgetKeys(Display *dpy);
void SetKeystrokeListeners(int count);

} // namespace vok::a11y
