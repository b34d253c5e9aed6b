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

#include "ComboBoxI.h"

#include <dlfcn.h>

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

void DropDrawOnDestroy(Widget child, XtPointer, XtPointer) {
    Guard("DropDrawOnDestroy", [&] {
        const MotifDrawTable &table = DrawTable();
        if (!table.drop || !XtIsRealized(child))
            return;
        Display *display = XtDisplay(child);
        Window window = XtWindow(child);
        ProcessLock process; // the table is the process's
        // A window that never drew gets an entry here only to lose it again;
        // dropping one that has none would make Motif warn.
        if (void *draw = table.draw_of_window(display, window))
            table.drop(display, window, draw);
    });
}

} // namespace

void DropMotifDrawWithWidget(Widget child) {
    if (DrawTable().drop)
        XtAddCallback(child, XmNdestroyCallback, DropDrawOnDestroy, nullptr);
}

} // namespace vok
