// Benchmark support: the one X connection of the benchmark program, the
// realized application window, twm on demand, draining the event queue, and
// the three kinds of box that the benchmarks compare:
//
//   vok     this library's combo box (VokCreateComboBox)
//   motif   Motif's own XmComboBox: XmCreateDropDownComboBox when editable,
//           XmCreateDropDownList when read-only
//   floor   the raw parts: a bare XmTextField beside an override shell that
//           holds a scrolled XmList, realized as the combo boxes realize theirs
//   a11y    this library's combo box as vok, in a second process that has the
//           accessibility bridge on, with a listener on the accessibility bus
//           (a11y_bench.cpp); the benchmark process itself never loads it
#pragma once

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include <memory>
#include <string>
#include <vector>

namespace vokbench {

struct Globals {
    XtAppContext app = nullptr;
    Display *dpy = nullptr;
    std::string display_name;
    Widget shell = nullptr; // the application window
    Widget board = nullptr; // an XmBulletinBoard filling it
    Widget sink = nullptr;  // a push button that takes the focus away from a box
    int window_x = 50;      // where the application window is placed
};
extern Globals g;

// Handles every X event there is, until the server has nothing more for
// us: the state a keystroke or a change has reached when the program is
// idle again.  Timers and work procedures are not run.
void Drain();
// The same, with timers and work procedures (a short Xt timeout marks the
// end), for the setup between measurements.
void DrainAll();
// Dispatches events until `type` arrives for `window`; false after a
// few seconds without it.
bool WaitFor(int type, Window window);

// The application window, realized and mapped, with or without twm on the
// display; false when twm does not start.
bool UseWindowManager(bool wanted);
// Gives the application window the keyboard focus, with the pointer in it.
void FocusWindow();

enum class Kind { Vok, Motif, Floor, A11y };
const char *KindName(Kind kind);

// One box under measurement.
struct Box {
    Kind kind = Kind::Vok;
    Widget top = nullptr;   // the combo box, or the floor's text field
    Widget text = nullptr;  // its text field
    Widget list = nullptr;  // its list
    Widget popup = nullptr; // the shell the list is in (the floor's own shell)
};

// Creates a managed box in parent; top is null when creation failed (an
// a11y box is made as a vok box, in the process that has the bridge).  In
// the application window each kind has a place of its own, so that the
// boxes of one workload can be clicked side by side.
Box MakeBox(Kind kind, Widget parent, bool editable);
// Moves the focus away from it (Motif's combo box must not be destroyed
// while it holds the focus) and destroys it.
void DestroyBox(Box &box);

// N item strings: "Item 000001", ... in order or shuffled with a fixed
// seed, or lettered ("aitem000001", "bitem000002", ...: the first letters
// run through the alphabet).  Every object of the same count and order
// that is alive at once shares one table, freed with the last of them: the
// kinds of a workload, made one after the other, then fill their lists
// from the very same strings.  Strings of their own would lie differently
// in memory: the first kind's are made into the gaps the workload before
// left in the heap and lie scattered, the later kinds' lie packed, and
// reading scattered strings (XmListAddItems measures every item) cost the
// first kind some 10 to 20 percent at 10 000 items and more.
enum class Order { Sequential, Shuffled, Lettered };
struct StringTable;
class Strings {
public:
    explicit Strings(int n, Order order = Order::Sequential);
    Strings(const Strings &) = delete;
    Strings &operator=(const Strings &) = delete;

private:
    std::shared_ptr<StringTable> table_;

public:
    std::vector<XmString> &items; // not to be changed: XmListAddItems takes no const table
    const std::vector<std::string> &texts;
};

// Sends one key press and release through XTest.
void TypeKey(KeySym sym);

// Clicks the box's arrow through XTest (the floor has none: false).
bool ClickArrow(const Box &box);
// The arrow's activation without input (vok: the arrow's
// XmNactivateCallback list; motif: its "CBDropDownList" action); the floor
// pops its shell up or down with XtPopup and XtPopdown.
void ActivateArrow(const Box &box, bool up);
// Dispatches events until every one of the (type, window) pairs has
// arrived; false after five seconds without them.
bool WaitForAll(std::vector<std::pair<int, Window>> events);

// The first selected position of a list, 0 when none.
int FirstSelected(Widget list);
// What the floors do for a jump: selects pos quietly, scrolls it into view
// and shows text in the text field.
void FloorShow(const Box &box, int pos, const char *text);

} // namespace vokbench
