// Vok combo box: what the combo box's units share.  Never installed.
//
// The Xt methods of the class record (ComboBox.cpp) and the unit of each:
//   class_initialize  ClassInit        ComboBox.cpp   (the children's translations)
//   initialize        Initialize       ComboBox.cpp   (the children; MotifCompat.cpp's
//                                                      MotifInitialize, Prefetch.cpp's
//                                                      InitMirrorResources and
//                                                      Accessible.cpp's InitAccessible
//                                                      take part)
//   realize           Realize          ComboBox.cpp   (Observer.cpp's ObserveRealize,
//                                                      which may load the bridge)
//   destroy           Destroy          ComboBox.cpp   (Observer.cpp's ObserveDestroy,
//                                                      Accessible.cpp's DestroyAccessible)
//   resize            Resize           Geometry.cpp
//   set_values        SetValues        Mirror.cpp     (all of it, Motif's resources and
//                                                      Accessible.cpp's SetAccessible too)
//   get_values_hook   GetValuesAlmost  Mirror.cpp     (all of it)
//   query_geometry    QueryGeometry    Geometry.cpp
//   geometry_manager  GeometryManager  Geometry.cpp
//   the rest (expose, accept_focus, change_managed, set_values_almost, ...)
//   none or inherited from XmManager.
// The list's class (List.cpp) has two methods of its own, the rest XmList's:
//   query_geometry    ListQueryGeometry  List.cpp
//   resize            ListResize         List.cpp
//
// Each unit owns one subsystem:
//   ComboBox.cpp   class record, resource table, class initialization,
//                  creation of the children, realize, destroy; liveness of
//                  the widget across call-outs (Liveness, CallOut, Handle);
//                  what each application context is given once
//   List.cpp       the list's own class below XmList (its geometry query and
//                  resize), made in its scrolled window; the drop-down list's
//                  refit and the replacements that ask for its size again
//   Geometry.cpp   preferred size, layout, the three geometry methods
//   DropDown.cpp   popping the list up and down, its placement below the
//                  text field and its stacking above the window manager's
//                  frame, focus tracking and the shells' event handlers
//   Selection.cpp  list selections into the text field and to the application
//   Keyboard.cpp   the "ComboBox-Manager" action and the text field's callbacks
//   Mirror.cpp     the set-values method and the get-values hook: forwarding
//                  of the children's resources, colours
//   Prefetch.cpp   the children's resources from the resource database
//   Items.cpp      the exported item list functions, sorted insertion
//   TextField.cpp  the exported text field functions, child accessors,
//                  setting the text, clearing the choice, popping the list
//   Desktop.cpp    where a combo box is on the root and on which monitor, the
//                  list's window type
//   Match.cpp      the value-changed match: the first item of a given text;
//                  the item texts that sorted insertion compares
//   MotifCompat.cpp  Motif's combo box resources and functions, for programs
//                  written for Motif's combo box, and Motif's behaviour and
//                  widths on the boxes they make (declared in MotifCompatI.h)
//   XftDraws.cpp   Motif's Xft drawing state of the children's windows,
//                  dropped with the children
//   Observer.cpp   the observer of the widgets (VokSetObserver), the combo
//                  box's reports
//   Accessible.cpp the accessible name, description and label
//   BridgeLoader.cpp  loading the accessibility bridge (libVokA11y)
//                  (the three declared in ObserverI.h, which every unit that
//                  reports includes)
// and beside them:
//   LocksI.h       the locks for programs with several threads: every
//                  exported function holds its widget's application lock,
//                  the process-wide tables above (live boxes, what each
//                  context was given, list caches, the error trap, Motif's
//                  Xft table, the observer's records) are used under the
//                  process lock
//   AbiLayout.h    the records' sizes that ComboBox.cpp and Canvus.cpp
//                  assert, written by scripts/abi --update
//   Canvus.cpp     the Canvus widget, every method of its class
//   TimerQueue.cpp the timer query (TimerQueueI.h: the layout of Xt's
//                  timer queue it reads)
//   VokMrm.cpp     libVokMrm: the classes and creation functions registered
//                  with Mrm for UIL
#pragma once

#include <Vok/ComboBoxP.h>

#include "LocksI.h"

#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vok {

inline VokComboBoxPart &Part(Widget w) {
    return reinterpret_cast<VokComboBoxWidget>(w)->combobox;
}

// Every procedure that Xt calls runs its body through Guard: no exception may
// unwind into the toolkit's C frames.
void ReportException(const char *where, const char *what) noexcept;

template <typename Body>
void Guard(const char *where, Body &&body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (const std::exception &e) {
        ReportException(where, e.what());
    } catch (...) {
        ReportException(where, "unknown exception");
    }
}

// ComboBox.cpp
// A call-out to the application may destroy the combo box: at once when Xt
// is outside event dispatch (timers, work procedures, a program's own calls),
// at the end of the event otherwise.  A Liveness taken before the call-out
// tells afterwards whether the widget may still be touched: its record not
// freed and not being destroyed.  It holds a reference on the widget's token,
// so it stays readable after the widget's memory is gone.
struct LifeToken;
class Liveness {
public:
    explicit Liveness(Widget w);
    ~Liveness();
    Liveness(const Liveness &) = delete;
    Liveness &operator=(const Liveness &) = delete;
    bool Alive() const;
    // Whether the record may still be read and written: also while the
    // widget is being destroyed, until its destroy method ran.
    bool Readable() const;

private:
    Widget w_;
    LifeToken *token_;
};

// Calls the combo box's callback list `name` with call_data; true when the
// combo box is still alive afterwards.
bool CallOut(Widget w, const char *name, XtPointer call_data);

// The client data of the handlers that the combo box registers on its
// children, its shells and the event loop: a number naming the combo box,
// not a pointer into its record.  Motif may call a child's handler after an
// earlier call-out of the same operation destroyed the combo box, and then
// the records of the combo box and its children are freed.
XtPointer Handle(Widget w);
// The combo box a handle names; null once it is being destroyed or gone.
Widget LiveComboBox(XtPointer handle);
// The same while its record lasts (until its destroy method), being
// destroyed or not.
Widget ComboBoxRecord(XtPointer handle);
// What an application context is given once: true the first time a widget
// of w's context asks for it, and again once the display of the widget that
// first asked for anything has closed (the context may be gone then, and
// its address given to a new one).
enum class OncePerContext : unsigned {
    Actions = 1, // the combo box's action (ComboBox.cpp)
    Bridge = 2,  // the accessibility bridge's initialization (BridgeLoader.cpp)
};
bool FirstInContext(Widget w, OncePerContext what);
// The exported functions' checks of their arguments.  Each warns through Xt,
// naming the function, where the argument is unusable; the function then
// changes nothing and returns its zero result.  True when w is a combo box.
bool IsComboBox(Widget w, const char *function);
// Warns that function refused an argument: what says which and why.
void WarnArgument(Widget w, const char *function, const char *what);

// List.cpp
// The combo box's list and its scrolled window "listSW" in parent, made as
// XmCreateScrolledList makes a list "list" with these arguments; the list
// is of the combo box's own class below XmList, unmanaged.
Widget CreateComboBoxList(Widget parent, ArgList args, Cardinal num_args);
WidgetClass ComboBoxListClass();
// A drop-down list sized while its lines had no height (only empty items)
// takes the height of the count of lines it was asked for once they have
// one.
void RefitDropDownList(Widget w);
// XmListReplaceItemsPos or XmListReplaceItemsPosUnselected on the combo
// box's list; where items with a height replace lines of no height, the
// list asks for its size again, as XmList does when its tallest line
// changes.
void ReplaceListItemsPos(Widget w, void (*replace)(Widget, XmString *, int, int),
                         XmString *items, int item_count, int position);

// Geometry.cpp
void CheckDropDownOffset(Widget w);
void DefaultGeometry(Widget w, Dimension *width, Dimension *height,
                     Dimension *text_width, Dimension *label_width);
void DoLayout(Widget w);
XtGeometryResult QueryGeometry(Widget w, XtWidgetGeometry *proposed,
                               XtWidgetGeometry *preferred);
void Resize(Widget w);
XtGeometryResult GeometryManager(Widget child, XtWidgetGeometry *request,
                                 XtWidgetGeometry *reply);

// DropDown.cpp
// The only ways the drop-down list is shown, hidden and placed.  False when
// a call-out destroyed the combo box.
bool ShowHideDropDownList(Widget w, XEvent *event, Boolean show);
void DoDropDownLayout(Widget w);
int WidgetToScreen(Widget w);         // number of the widget's screen
Window GetDecorationWindow(Widget w); // ancestor window whose parent is the root; None on failure
Boolean DelayedFocusOutWorkProc(XtPointer client_data);
void ShellCallback(Widget shell, XtPointer client_data, XEvent *event,
                   Boolean *continue_to_dispatch);
void OverrideShellCallback(Widget shell, XtPointer client_data, XEvent *event,
                           Boolean *continue_to_dispatch);
void ArrowCrossingCallback(Widget arrow, XtPointer client_data, XEvent *event,
                           Boolean *continue_to_dispatch);
void ArrowCallback(Widget arrow, XtPointer client_data, XtPointer call_data);
void EditFocusCallback(Widget text, XtPointer client_data, XtPointer call_data);

// Selection.cpp
// Memory that Xt or Motif handed out with XtMalloc, given back with XtFree.
struct XtFreeDeleter {
    void operator()(void *p) const noexcept { XtFree(static_cast<char *>(p)); }
};
template <typename T>
using XtPtr = std::unique_ptr<T, XtFreeDeleter>;

// The text of a list item in the default character set; null when the item
// has no text in that set.
XtPtr<char> ItemText(XmString item);

// Selects a list position (clamped into the list) and scrolls it into view;
// returns the position selected, 0 when the list is empty.  With notify the
// list calls its selection callbacks, and 0 is returned too when they
// destroyed the combo box.
int SetSelectionPos(Widget w, int pos, Boolean notify);
// Selects a position and puts its text into the text field; 0 clears.  With
// toggle, choosing the last transferred position again under single
// selection clears.  False when the text change's call-outs destroyed the
// combo box.
bool TransferToEditCtrl(Widget w, int pos, Boolean toggle);
// The combo box's own change of the text field, made by change: the text
// field's modify verification lets it pass without asking the application,
// and the application's valueChangedCallback for it is called once the text
// field's function has returned, so that the callback may destroy the combo
// box.  False when the combo box did not survive it.
bool ChangeOwnText(Widget w, void (*change)(Widget edit, const char *text), const char *text);
// Called by the text field's value-changed handling: true, with the record
// kept, when the change is the combo box's own and its call-out waits.
bool DeferValueChanged(Widget w, XtPointer call_data);
// Calls selectionCallback for the selected item, or unselectionCallback;
// false when the combo box did not survive it.
bool CallSelectionCBL(Widget w, XEvent *event);
// Commits the list's selection into the text field and reports it, for a
// static list or a shown drop-down list with items.  toggle False: the
// "activate" commit, which hides the drop-down list.  toggle True: the
// programmatic commit, which may clear under single selection.  False when
// the combo box did not survive it.
bool CommitSelection(Widget w, XEvent *event, Boolean toggle);
void ListSelectionCallback(Widget list, XtPointer client_data, XtPointer call_data);
void ListDefaultActionCallback(Widget list, XtPointer client_data,
                               XtPointer call_data);
void Button1UpInList(Widget list, XtPointer client_data, XEvent *event,
                     Boolean *continue_to_dispatch);

// Keyboard.cpp
void CBoxManager(Widget w, XEvent *event, String *params, Cardinal *num_params);
// The action's work for the combo box w and its parameter word; false when
// the combo box did not survive it.
bool Manage(Widget w, XEvent *event, const char *word);
// VokComboBoxSelectItem; false when the combo box did not survive it.
bool SelectItem(Widget w, XmString item, Boolean notify);
void EditVerifyCallback(Widget text, XtPointer client_data, XtPointer call_data);
void EditChangedCallback(Widget text, XtPointer client_data, XtPointer call_data);
void MotionVerifyCallback(Widget text, XtPointer client_data, XtPointer call_data);
void HelpCallback(Widget child, XtPointer client_data, XtPointer call_data);
void ActivateCallback(Widget text, XtPointer client_data, XtPointer call_data);
// Ends the prefix that typed characters build (typeAheadInterval): every
// change of the selection other than the type-ahead's own starts a new one.
void ForgetTypeAhead(Widget w) noexcept;
// A type-ahead jump's own selection is done (its text set, the application
// not yet told): the prefix goes on from the selection the jump left.
void ResumeTypeAhead(Widget w) noexcept;
void FreeTypeAhead(Widget w) noexcept; // at destroy

// One character of a text in the current locale (LC_CTYPE): a wide
// character, or a byte that starts no valid character there.  In a
// single-byte locale every character is a byte.
struct Char {
    unsigned int value; // the wide character, or the byte
    bool byte;
};
// Reads the character at the start of text, never past length bytes;
// returns the number of bytes it takes (1 for a byte), 0 when length is 0.
std::size_t ReadChar(const char *text, std::size_t length, Char *out);
// Whether the character c of an item's text is the typed one in either
// case, by the locale's case mapping.
struct Letter {
    explicit Letter(Char typed);
    bool Matches(Char c) const { return c.byte == byte && (c.value == lower || c.value == upper); }
    unsigned int lower, upper;
    bool byte;
};

// Mirror.cpp
// Bits of the colour mask of UpdateColors.
constexpr int COLOR_BOTTOM_SHADOW = 1;
constexpr int COLOR_TOP_SHADOW = 2;
constexpr int COLOR_FOREGROUND = 4;
constexpr int COLOR_BACKGROUND = 8;
constexpr int COLOR_SKIP_EDIT = 16; // leave the text field's colours alone

Boolean SetValues(Widget current, Widget request, Widget new_w, ArgList args,
                  Cardinal *num_args);
void GetValuesAlmost(Widget w, ArgList args, Cardinal *num_args);
void UpdateColors(VokComboBoxWidget w, int mask);

// Prefetch.cpp
void InitMirrorResources(VokComboBoxWidget w);
// Creation arguments that set a label pixmap replace the database's bitmap:
// that one is then neither converted nor ever freed by the combo box.
void KeepApplicationPixmaps(VokComboBoxWidget w, ArgList args, Cardinal num_args);
// A pixmap of the label's depth drawn from the bitmap it holds under
// resource, set on the label in its place; None when it holds no bitmap.
Pixmap BitmapToPixmap(VokComboBoxWidget w, String resource, GC gc);

// Items.cpp
// The list's own item table and its number of items.
struct ListContents {
    XmStringTable items = nullptr;
    int count = 0;
};
ListContents Contents(Widget list);
int ItemCount(Widget list);
// The first of the list's selected positions, 0 with none.
int FirstSelectedPos(Widget list);
// Where the list holds the string that stood at pos before a call-out (the
// string itself, not an equal one): pos while it still does there, else its
// first position, 0 when the list no longer holds it.
int PositionNow(Widget list, XmString item, int pos);
// Deletes the item at pos, 1 to the list's count, also from a list holding
// a NULL item (which XmListDeletePos would drop too, leaving a string twice
// in the list's table).
void DeleteListPos(Widget list, int pos);
// The 1-based position at which item belongs in the current list: a binary
// search comparing the items' texts byte by byte, or asking the
// sortingCallback list when it has callbacks, reading the list again after
// each call (a callback may change it).  A position of the list as the
// callbacks left it: 1 for an empty list; 0 when a sortingCallback destroyed
// the combo box.
int FindSortedItemPos(Widget w, XmString item);
// Brings the selection and (in a read-only combo box) the text field back in
// step after the list changed.  With reselect, a position that the list
// still reports as selected is selected again, clamped into the list.
// False when the combo box did not survive the text change.
bool UpdateComboBox(Widget w, int pos, Boolean reselect);
// Desktop.cpp
// A rectangle in root-window coordinates, in pixels.
struct RootArea {
    int x, y, width, height;
};
// The area of a widget on the root window, its border left out, as the X
// server has it once the widget is realized: from `event` when that is a
// button event the server reported in a window of the widget's, otherwise
// with one round trip.
RootArea RootAreaOf(Widget w, const XEvent *event = nullptr);
// Makes Xt ask the server at its next question for the position of `shell`
// (the shell of `w`) on the root, when what Xt last learned is not where
// `click` (in a window of `w`'s) says `w` is, or when there is no click to
// go by.
void CorrectXtPosition(Widget w, Widget shell, const XEvent *click);
// The part of the screen that the drop-down list is kept in: the monitor
// (Xinerama head) that holds the largest part of `box`, the combo box's own
// area; the whole screen of `w` with a single monitor or without Xinerama.
RootArea MonitorOf(Widget w, const RootArea &box);
// Marks the realized shell's window as a combo box's popup
// (_NET_WM_WINDOW_TYPE_COMBO), for compositing managers.
void SetComboPopupWindowType(Widget shell);

// XftDraws.cpp
// Takes child's window out of Motif's table of Xft drawing state when child
// is destroyed (Motif itself never does).
void DropMotifDrawWithWidget(Widget child);

// Match.cpp
// The first position (1-based) of the list's items whose text in the default
// character set equals text exactly, 0 when none: the plain scan's answer,
// from a cache of the list's item texts while the list holds the same item
// strings.
int FirstMatchPos(Widget list, XmStringTable items, int count, const char *text);
// The texts of the list's items by position as the match above keeps them
// (built when the list holds another number of items), and the first
// character of each in the current locale, {0, false} for an item without
// text or with an empty one.  A kept text belongs to a position only while
// the list's string there is still the one kept (items): the cache holds a
// reference on each, so no other string can have its address.  Valid until
// the next call on the list.  False when the list holds a string that
// cannot be kept (or no items): then every item's text must be converted.
struct ItemTexts {
    const std::vector<XmString> *items;            // the strings the texts are of
    const std::vector<const std::string *> *texts; // null entries: no text
    const std::vector<Char> *firsts;
};
bool KeptItemTexts(Widget list, XmStringTable items, int count, ItemTexts *out);
// The same answer by converting every item's text, first to last.
int PlainMatchPos(XmStringTable items, int count, const char *text);
// Leaves the list with the item at pos selected, quietly and scrolled into
// view, and no other; pos 0: with none selected.
void SelectOnly(Widget w, Widget list, int pos);
// The 1-based position at which item belongs among the list's count items
// (count at least 1), by a binary search comparing texts in the default
// character set byte by byte, an item without text as "": equal or after,
// right behind the last item compared; before, in its place.  The texts
// compared are kept from one insertion to the next.
int SortedPosByText(Widget list, XmStringTable items, int count, XmString item);

} // namespace vok
