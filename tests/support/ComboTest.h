// Helpers shared by the combo box test programs: creating a combo box from
// a resource table, recording its callback lists, popping its list up, and
// short ways to reach its children, its items, its text and its
// list's selection.
//
// The children are found by name, as applications address them in
// resource files, so that a test reads the widgets an application would.
#pragma once

#include "VokTest.h"

#include <Vok/ComboBoxP.h>

#include <Xm/ListP.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace combotest {

using voktest::MotifLosesMemory;

// The combo box's callback lists, by the names the callback log records.
constexpr const char *kSelection = "selectionCallback";
constexpr const char *kUnselection = "unselectionCallback";
constexpr const char *kDefaultAction = "defaultActionCallback";
constexpr const char *kValueChanged = "valueChangedCallback";
constexpr const char *kModifyVerify = "modifyVerifyCallback";
constexpr const char *kMotionVerify = "motionVerifyCallback";
constexpr const char *kActivate = "activateCallback";
constexpr const char *kDropDown = "dropDownCallback";

// The names of the callback lists the log recorded, in the order called.
std::vector<std::string> CalledLists(const voktest::CallbackLog &log);

// Resource names and values, in the order they go to the combo box.
using voktest::Resources;

// A managed combo box in parent, created with XmCreateComboBox.
Widget Create(Widget parent, const Resources &resources = {}, const char *name = "combo");
// The same from an argument list as the caller built it (with names of its
// own copying, say).
Widget CreateFromArgs(Widget parent, ArgList args, Cardinal count, const char *name = "combo");
// One its parent has not managed yet.
Widget CreateUnmanaged(Widget parent, const Resources &resources = {}, const char *name = "combo");

// Records the combo box's callback lists in log, in the order given; the
// selection and default-action lists with their records' fields.
void RecordLists(voktest::CallbackLog &log, Widget w, std::initializer_list<const char *> lists);

// The children by their names, and the combo box's own record.
Widget List(Widget w);  // the XmList
Widget Text(Widget w);  // the XmTextField
Widget Arrow(Widget w); // the XmArrowButton
Widget Label(Widget w); // the XmLabel
Widget Popup(Widget w); // the drop-down list's shell
Widget Scrolled(Widget w); // the list's scrolled window
VokComboBoxPart &Part(Widget w);
// The height Xt gives the list's scrolled window.
int ListHeight(Widget w);

// Pops the drop-down list up as a program does (VokComboBoxHideList) and
// runs the event loop until the X server has the list's shell viewable.
[[nodiscard]] ::testing::AssertionResult PopUp(Widget w);

// Items straight into the list, appended unselected: the combo box
// forwards no items of its own.
void AddItems(Widget w, const std::vector<std::string> &texts);
// The texts "item 1" to "item n" (or with another prefix), for lists whose
// items only need to differ.
std::vector<std::string> Numbered(int n, const std::string &prefix = "item ");
// An item whose only segment is in a character set other than the default
// one: it has no text for the default set.
void AddForeignItem(Widget w, const char *text);
// The list's own item at pos (1 for the first), not a copy.
XmString Item(Widget w, int pos);
// Every selected position of the list, in order.
std::vector<int> Selected(Widget w);
// The list's first visible position.
int Top(Widget w);

// The text of a compound string's segments of the default tag, "<none>"
// when it has none (or is no string).
std::string StringText(XmString s);

// The text field's text, "" when it gives none.
std::string TextOf(Widget w);
// The text as the combo box itself would put it there: announced, so that
// a read-only text field takes it too.
void SetText(Widget w, const char *text);
// A quiet starting point: the item at pos selected and its text shown, or
// (pos 0) nothing selected and the text given.
void Start(Widget w, int pos, const char *text_without_selection = "");

// One resource of a widget, widened to a word (the resources read this way
// are all unsigned or small).
XtArgVal Get(Widget w, const char *name);

// The X name of the first font of a font list, "" when it has none.
std::string FontName(Display *dpy, XmFontList fonts);

// Motif's replacement functions (XmListReplaceItemsPos and its siblings)
// lose, while the list has a selection, the list's array of selected items
// and a second one they build, in static functions of Motif's that no
// suppression can name.  Under LeakSanitizer the list's current array is
// marked as ignored and nothing allocated during the call is tracked; what
// the combo box does afterwards runs tracked again.
template <typename Call>
void WithMotifReplaceLosses(Widget list, Call &&call) {
#ifdef VOK_TEST_LSAN
    if (XmString *selected = reinterpret_cast<XmListWidget>(list)->list.selectedItems)
        __lsan_ignore_object(selected);
    __lsan::ScopedDisabler untracked;
#else
    (void)list;
#endif
    std::forward<Call>(call)();
}

} // namespace combotest
