/*
 * Creates combo boxes for tests and reads or changes them through their child widgets. The name
 * lookups are the base: item, selection and scroll helpers go through List, text helpers through
 * Text, and PopUp through the shell. Text and position arrays that Motif allocates are copied into
 * C++ objects and freed before a helper returns, while Item hands out a string the list still
 * owns.
 */
#include "ComboTest.h"

#include <Xm/List.h>
#include <Xm/TextF.h>
#include <X11/Xatom.h>

#include <cstring>

namespace combotest {

Widget CreateUnmanaged(Widget parent, const Resources &resources, const char *name) {
    std::vector<Arg> args = voktest::ArgsOf(resources);
    return XmCreateComboBox(parent, const_cast<char *>(name), args.data(),
                            static_cast<Cardinal>(args.size()));
}

Widget CreateFromArgs(Widget parent, ArgList args, Cardinal count, const char *name) {
    Widget w = XmCreateComboBox(parent, const_cast<char *>(name), args, count);
    XtManageChild(w);
    return w;
}

Widget Create(Widget parent, const Resources &resources, const char *name) {
    Widget w = CreateUnmanaged(parent, resources, name);
    XtManageChild(w);
    return w;
}

void RecordLists(voktest::CallbackLog &log, Widget w, std::initializer_list<const char *> lists) {
    for (const char *list : lists) {
        // Called in the callback log reads value and index for the Selection kind, so that kind
        // may go only to lists whose record has those fields.
        const bool selection =
            std::strcmp(list, kSelection) == 0 || std::strcmp(list, kDefaultAction) == 0;
        log.Record(w, list,
                   selection ? voktest::CallbackLog::Kind::Selection
                             : voktest::CallbackLog::Kind::Any);
    }
}

std::vector<std::string> CalledLists(const voktest::CallbackLog &log) {
    std::vector<std::string> out;
    for (const voktest::CallbackCall &c : log.calls())
        out.push_back(c.list);
    return out;
}

// The asterisk matches at any depth, which the list needs because a scrolled window is its parent.
// The names below without one match direct children, popup shells included.
Widget List(Widget w) { return XtNameToWidget(w, "*list"); }
Widget Text(Widget w) { return XtNameToWidget(w, "text-input-pane"); }
Widget Arrow(Widget w) { return XtNameToWidget(w, "arrow"); }
Widget Label(Widget w) { return XtNameToWidget(w, "label"); }
Widget Popup(Widget w) { return XtNameToWidget(w, "combobox_shell"); }
Widget Scrolled(Widget w) { return XtParent(List(w)); }
VokComboBoxPart &Part(Widget w) { return reinterpret_cast<VokComboBoxWidget>(w)->combobox; }

int ListHeight(Widget w) {
    Dimension height = 0;
    // Xt writes exactly a Dimension here, so the variable must have that type and is widened to
    // int on return.
    XtVaGetValues(Scrolled(w), XtNheight, &height, nullptr);
    return height;
}

::testing::AssertionResult PopUp(Widget w) {
    Widget shell = Popup(w);
    if (!shell)
        return ::testing::AssertionFailure() << XtName(w) << " has no drop-down list";
    VokComboBoxHideList(w); // pops the list up
    // A mapped shell may still be hidden by an unmapped ancestor, so both conditions are checked.
    if (voktest::WaitMapped(shell, true) && voktest::Viewable(shell))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the drop-down list of " << XtName(w) << " never showed";
}

void AddItems(Widget w, const std::vector<std::string> &texts) {
    for (const std::string &t : texts) {
        XmString s = XmStringCreateLocalized(const_cast<char *>(t.c_str()));
        // Position 0 means the end of the list, which keeps the texts in order. The list copies
        // the string, so it is freed straight away.
        XmListAddItemUnselected(List(w), s, 0);
        XmStringFree(s);
    }
}

void AddForeignItem(Widget w, const char *text) {
    XmString s = XmStringCreate(const_cast<char *>(text), const_cast<char *>("ISO8859-1"));
    XmListAddItemUnselected(List(w), s, 0);
    XmStringFree(s);
}

std::vector<std::string> Numbered(int n, const std::string &prefix) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

XmString Item(Widget w, int pos) {
    XmStringTable items = nullptr;
    XtVaGetValues(List(w), XmNitems, &items, nullptr);
    // Positions count from 1, so pos 1 reads items[0]; pos must lie within the list. The string is
    // the list's own: do not free it, and fetch it again after the items change.
    return items[pos - 1];
}

std::vector<int> Selected(Widget w) {
    int *positions = nullptr, count = 0;
    std::vector<int> out;
    // With nothing selected this returns False and leaves no array to free, so the result is
    // empty.
    if (XmListGetSelectedPos(List(w), &positions, &count)) {
        out.assign(positions, positions + count);
        XtFree(reinterpret_cast<char *>(positions));
    }
    return out;
}

int Top(Widget w) {
    int top = 0;
    XtVaGetValues(List(w), XmNtopItemPosition, &top, nullptr);
    return top;
}

std::string StringText(XmString s) {
    char *text = nullptr;
    if (!s || !XmStringGetLtoR(s, const_cast<char *>(XmFONTLIST_DEFAULT_TAG), &text))
        return "<none>";
    std::string out = text;
    XtFree(text);
    return out;
}

std::string TextOf(Widget w) {
    char *value = XmTextFieldGetString(Text(w));
    std::string s = value ? value : "";
    XtFree(value);
    return s;
}

void SetText(Widget w, const char *text) {
    // Must be set before the string, because the text field runs its modify-verify callbacks
    // inside XmTextFieldSetString.
    Part(w).pass_verification = True;
    XmTextFieldSetString(Text(w), const_cast<char *>(text));
}

void Start(Widget w, int pos, const char *text_without_selection) {
    XmListDeselectAllItems(List(w));
    if (pos == 0) {
        SetText(w, text_without_selection);
        // Repeated after the text change so that nothing is selected at the end, whatever that
        // change did to the list.
        XmListDeselectAllItems(List(w));
        return;
    }
    char *text = nullptr;
    XmStringGetLtoR(Item(w, pos), const_cast<char *>(XmSTRING_DEFAULT_CHARSET), &text);
    SetText(w, text);
    XtFree(text);
    // False keeps the list from running its selection callbacks, which is what makes the start
    // quiet.
    XmListSelectPos(List(w), pos, False);
}

XtArgVal Get(Widget w, const char *name) {
    // Xt fills in just the resource's own width, so the word must start at zero. On a
    // little-endian machine a Dimension of 300 reads as 300, but a Position of -1 reads as 65535.
    XtArgVal value = 0;
    XtVaGetValues(w, name, &value, nullptr);
    return value;
}

std::string FontName(Display *dpy, XmFontList fonts) {
    XmFontContext context;
    if (!XmFontListInitFontContext(&context, fonts))
        return "";
    XmStringCharSet charset = nullptr;
    XFontStruct *font = nullptr;
    std::string name;
    if (XmFontListGetNextFont(context, &charset, &font) && font) {
        unsigned long atom = 0;
        // The FONT property holds an atom, not text; the atom's name is the font's full X name.
        if (XGetFontProperty(font, XA_FONT, &atom)) {
            char *text = XGetAtomName(dpy, atom);
            name = text;
            XFree(text);
        }
    }
    XtFree(charset);
    XmFontListFreeFontContext(context);
    return name;
}

} // namespace combotest
