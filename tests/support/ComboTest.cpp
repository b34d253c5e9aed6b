/*
 * Builds combo boxes for tests, reads back their state and puts them in a known starting state.
 * Child widgets are looked up by name on each use and nothing is cached, so the item, selection
 * and text helpers take the combo box itself and go through List or Text. Start combines these
 * helpers: it clears the selection, sets the text and then selects the item.
 */
#include "ComboTest.h"

#include <Xm/List.h>
#include <Xm/TextF.h>
#include <X11/Xatom.h>

namespace combotest {

Widget Create(Widget parent, const Resources &resources, const char *name) {
    std::vector<Arg> args;
    for (auto &[n, v] : resources) {
        Arg a;
        XtSetArg(a, const_cast<String>(n), v);
        args.push_back(a);
    }
    Widget w = XmCreateComboBox(parent, const_cast<char *>(name), args.data(),
                                static_cast<Cardinal>(args.size()));
    XtManageChild(w);
    return w;
}

std::vector<std::string> CalledLists(const voktest::CallbackLog &log) {
    std::vector<std::string> out;
    for (const voktest::CallbackCall &c : log.calls())
        out.push_back(c.list);
    return out;
}

Widget List(Widget w) { return XtNameToWidget(w, "*list"); }
Widget Text(Widget w) { return XtNameToWidget(w, "text-input-pane"); }
Widget Popup(Widget w) { return XtNameToWidget(w, "combobox_shell"); }
VokComboBoxPart &Part(Widget w) { return reinterpret_cast<VokComboBoxWidget>(w)->combobox; }

void AddItems(Widget w, const std::vector<std::string> &texts) {
    for (const std::string &t : texts) {
        XmString s = XmStringCreateLocalized(const_cast<char *>(t.c_str()));
        // Position 0 means the end of the list. The list keeps its own copy, so the string is
        // freed here.
        XmListAddItemUnselected(List(w), s, 0);
        XmStringFree(s);
    }
}

void AddForeignItem(Widget w, const char *text) {
    XmString s = XmStringCreate(const_cast<char *>(text), const_cast<char *>("ISO8859-1"));
    XmListAddItemUnselected(List(w), s, 0);
    XmStringFree(s);
}

XmString Item(Widget w, int pos) {
    XmStringTable items = nullptr;
    XtVaGetValues(List(w), XmNitems, &items, nullptr);
    // Positions count from 1, so pos 1 reads items[0].
    return items[pos - 1];
}

std::vector<int> Selected(Widget w) {
    int *positions = nullptr, count = 0;
    std::vector<int> out;
    // With nothing selected the call returns False and allocates nothing, so the result stays
    // empty; otherwise the array belongs to the caller.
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

std::string TextOf(Widget w) {
    char *value = XmTextFieldGetString(Text(w));
    std::string s = value ? value : "";
    XtFree(value);
    return s;
}

void SetText(Widget w, const char *text) {
    // Must be set before the text goes in, because XmTextFieldSetString runs the modify
    // verification during the call.
    Part(w).pass_verification = True;
    XmTextFieldSetString(Text(w), const_cast<char *>(text));
}

void Start(Widget w, int pos, const char *text_without_selection) {
    XmListDeselectAllItems(List(w));
    if (pos == 0) {
        SetText(w, text_without_selection);
        // Clears again, in case the text change itself selected an item.
        XmListDeselectAllItems(List(w));
        return;
    }
    char *text = nullptr;
    XmStringGetLtoR(Item(w, pos), const_cast<char *>(XmSTRING_DEFAULT_CHARSET), &text);
    SetText(w, text);
    XtFree(text);
    // Selected last, with False so that the list's selection callbacks are not called.
    XmListSelectPos(List(w), pos, False);
}

XtArgVal Get(Widget w, const char *name) {
    // Starts at zero because XtVaGetValues writes only the resource's own size: a two-byte
    // Dimension leaves the rest of the word untouched.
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
