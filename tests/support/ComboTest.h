// Helpers shared by the combo box test programs: the leak checker's
// presence and the scope that excuses Motif's own leaks around single
// calls, creating a combo box from a resource table, and short ways to
// reach its children, its items, its text and its list's selection.
//
// The children are found by name, as applications address them in
// resource files, so that a test reads the widgets an application would.
#pragma once

#include "VokTest.h"

#include <Vok/ComboBoxP.h>

#include <Xm/ListP.h>

#include <string>
#include <utility>
#include <vector>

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

namespace combotest {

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
using Resources = std::vector<std::pair<const char *, XtArgVal>>;

// A managed combo box in parent, created with XmCreateComboBox.
Widget Create(Widget parent, const Resources &resources, const char *name = "combo");

// The children by their names, and the combo box's own record.
Widget List(Widget w);  // the XmList
Widget Text(Widget w);  // the XmTextField
Widget Popup(Widget w); // the drop-down list's shell
VokComboBoxPart &Part(Widget w);

// Items straight into the list, appended unselected: the combo box
// forwards no items of its own.
void AddItems(Widget w, const std::vector<std::string> &texts);
// An item whose only segment is in a character set other than the default
// one: it has no text for the default set.
void AddForeignItem(Widget w, const char *text);
// The list's own item at pos (1 for the first), not a copy.
XmString Item(Widget w, int pos);
// Every selected position of the list, in order.
std::vector<int> Selected(Widget w);
// The list's first visible position.
int Top(Widget w);

// The text field's text, "" when it gives none.
std::string TextOf(Widget w);
// The text as the combo box itself would put it there: announced, so that
// a read-only text field takes it too.
void SetText(Widget w, const char *text);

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
