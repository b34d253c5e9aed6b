// Plain XmLists, made and driven the same way in two programs: one that
// uses Vok's combo boxes beside them, and one that never links Vok
// (plain_lists_probe).  Each step's readings of every list (its geometry as
// Xt and the X server have it, its scrolled window's, its visible count and
// the heights of its lines, its answers to geometry queries) go into a
// trace; the two programs' traces must be the same, byte for byte.
#pragma once

#include <X11/Intrinsic.h>

#include <functional>
#include <string>

namespace plainlists {

struct Beside {
    // Called once the lists are made, with the bulletin board that holds
    // most of them, before any shell is realized.
    std::function<void(Widget board)> made;
    // Called after each step, before the step's readings.
    std::function<void(int step)> step;
};

// Runs the steps on dpy in shells of their own (an application shell
// "plain" of class "Plain" holding a bulletin board, a form dialog, an
// override shell) and returns the trace.  Destroys its shells before
// returning.
std::string Run(Display *dpy, XtAppContext app, const Beside &beside = {});

// Processes events until the X server and Xt have nothing left for the
// program (timers not yet due are not waited for).
void Settle(Display *dpy, XtAppContext app);

} // namespace plainlists
