// Vok combo box: Motif's Xft drawing state of the children's windows,
// dropped with the children.
//
// Motif built with Xft keeps an XftDraw for every window its text field,
// list and label have drawn in, in one table for the whole process.  It
// searches the table from the start at every drawing and never takes a
// window out of it: the entry of a destroyed window stays for ever.  Every
// combo box made and destroyed would leave some 150 bytes behind and make
// each later drawing of the program a little slower.  When one of the
// children is destroyed, its window (still there during the destroy
// callbacks) is taken out of Motif's table through the table's own two
// functions.  They are private to Motif, so they are looked up at run time;
// a Motif without them keeps no such table, and nothing is done.
//
// Motif's only way to find a window's entry makes one when there is none:
// a new XftDraw, and in some builds a look at the window under an error
// handler of Motif's own, which takes every error of the application that
// arrives meanwhile.  So only a window that may have an entry is looked up:
// one that drew.  Motif enters a window when its label draws (at an
// exposure), when its list sets the clip of its lines (at a resize or a
// drawing of items while realized) and when its text field draws with an
// Xft font.  The list's resizes are told by the combo box, whose resize
// method of the list runs them.

#include "ComboBoxI.h"

#include <Xm/List.h>
#include <Xm/TextF.h>

#include <dlfcn.h>

#include <unordered_map>

namespace vok {

namespace {

// Motif's table: the window's draw, made and entered when it has none; and
// the window's entry taken out, its draw destroyed.
using DrawOfWindow = void *(*)(Display *, Window);
using DropDrawOfWindow = void (*)(Display *, Window, void *);

struct MotifDrawTable {
    DrawOfWindow draw_of_window = nullptr;
    DropDrawOfWindow drop = nullptr;
};

const MotifDrawTable &DrawTable() {
    static const MotifDrawTable table = [] {
        MotifDrawTable t;
        t.draw_of_window = reinterpret_cast<DrawOfWindow>(dlsym(RTLD_DEFAULT, "_XmXftDrawCreate"));
        t.drop = reinterpret_cast<DropDrawOfWindow>(dlsym(RTLD_DEFAULT, "_XmXftDrawDestroy"));
        if (!t.draw_of_window || !t.drop)
            t = MotifDrawTable{};
        return t;
    }();
    return table;
}

// The children whose windows are dropped with them, and whether each may
// have an entry by now; a child leaves at its destroy.  The process's, read
// and written under its lock.
std::unordered_map<Widget, bool> &Children() {
    static auto *children = new std::unordered_map<Widget, bool>;
    return *children;
}

void MayHaveEntryNow(Widget child) {
    ProcessLock process;
    auto &children = Children();
    if (auto found = children.find(child); found != children.end())
        found->second = true;
}

// A text field draws in Motif's table only with an Xft font: one of its
// font list, if it has any (it takes the first, unless a font set).
bool DrawsWithXft(Widget text) {
    XmFontList fonts = nullptr;
    XtVaGetValues(text, XmNfontList, &fonts, nullptr);
    XmFontContext context = nullptr;
    if (fonts == nullptr || !XmFontListInitFontContext(&context, fonts))
        return false;
    bool xft = false;
    while (XmFontListEntry entry = XmFontListNextEntry(context)) {
        XmFontType type = XmFONT_IS_FONT;
        if (XmFontListEntryGetFont(entry, &type) != nullptr && type == XmFONT_IS_XFT) {
            xft = true;
            break;
        }
    }
    XmFontListFreeFontContext(context);
    return xft;
}

// The label and the list enter their windows at every exposure.
void ExposeHandler(Widget child, XtPointer, XEvent *event, Boolean *) {
    Guard("ExposeHandler", [&] {
        if (event->type == Expose || event->type == GraphicsExpose)
            MayHaveEntryNow(child);
    });
}

// True when Motif may have an entry for the child's window: a text field
// with an Xft font; a label that was exposed; a list that was exposed or
// resized while realized (MotifMayHaveDraw) or holds items (a realized list
// draws the items it is given).
// (XtIsSubclass, not Motif's XmIs macros, which write a global of Motif's.)
bool MayHaveEntry(Widget child, bool noted) {
    if (!XtIsRealized(child))
        return false;
    if (XtIsSubclass(child, xmTextFieldWidgetClass))
        return DrawsWithXft(child);
    return noted || (XtIsSubclass(child, xmListWidgetClass) && ItemCount(child) > 0);
}

void DropDrawOnDestroy(Widget child, XtPointer, XtPointer) {
    Guard("DropDrawOnDestroy", [&] {
        bool noted = false;
        {
            ProcessLock process;
            auto &children = Children();
            const auto found = children.find(child);
            if (found == children.end())
                return;
            noted = found->second;
            children.erase(found);
        }
        if (!MayHaveEntry(child, noted))
            return;
        const MotifDrawTable &table = DrawTable();
        Display *display = XtDisplay(child);
        Window window = XtWindow(child);
        ProcessLock process; // Motif's table is the process's
        // A window that never drew would get an entry here only to lose it
        // again; dropping one that has none would make Motif warn.
        if (void *draw = table.draw_of_window(display, window))
            table.drop(display, window, draw);
    });
}

} // namespace

void DropMotifDrawWithWidget(Widget child) {
    if (!DrawTable().drop)
        return;
    {
        ProcessLock process;
        Children().emplace(child, false);
    }
    if (!XtIsSubclass(child, xmTextFieldWidgetClass))
        XtAddEventHandler(child, ExposureMask, False, ExposeHandler, nullptr);
    XtAddCallback(child, XmNdestroyCallback, DropDrawOnDestroy, nullptr);
}

void MotifMayHaveDraw(Widget list) {
    if (XtIsRealized(list))
        MayHaveEntryNow(list);
}

} // namespace vok
