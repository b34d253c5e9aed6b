// Vok: libXt's locks, for programs that run application contexts on several
// threads (XtToolkitThreadInitialize).  Never installed.
//
// Every exported function holds the application lock of its widget's
// context for its whole call, as Motif's own functions do; Xt holds it
// already around the class methods, callbacks and actions it calls.  The
// library's process-wide tables (the live combo boxes, the lists' caches,
// the registered action contexts, the X error trap, Motif's Xft table) are
// shared by every context, and are read and written under the process lock
// besides.  That one is taken after the application lock and held only
// around work that calls no application code, so that no thread waits for
// it while holding it.  Both locks are recursive, and do nothing in a
// program that never called XtToolkitThreadInitialize (and for contexts
// made before it was called).
#pragma once

#include <X11/IntrinsicP.h> // XtProcessLock

namespace vok {

class AppLock {
public:
    // A NULL widget (which the function then refuses) has no context.
    explicit AppLock(Widget w) : AppLock(w ? XtWidgetToApplicationContext(w) : nullptr) {}
    explicit AppLock(XtAppContext app) : app_(app) {
        if (app_)
            XtAppLock(app_);
    }
    ~AppLock() {
        if (app_)
            XtAppUnlock(app_);
    }
    AppLock(const AppLock &) = delete;
    AppLock &operator=(const AppLock &) = delete;

private:
    XtAppContext app_;
};

class ProcessLock {
public:
    ProcessLock() { XtProcessLock(); }
    ~ProcessLock() { XtProcessUnlock(); }
    ProcessLock(const ProcessLock &) = delete;
    ProcessLock &operator=(const ProcessLock &) = delete;
};

} // namespace vok
