// Vok combo box: popping the drop-down list up and down, keeping it placed
// below the text field and stacked just above the window manager's frame of
// the top-level window, and hiding it when the focus goes elsewhere.
//
// Nothing here grabs the pointer or the keyboard: a popped-up list never
// freezes the desktop.  With a static list every procedure here is inert.

#include "ComboBoxI.h"
#include "MotifCompatI.h"
#include "ObserverI.h"

#include <Xm/ArrowB.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cstring>

namespace vok {
namespace {

// Catches the X errors of the requests that one display makes while the
// trap lives.  Windows of a window manager can disappear at any moment, and
// by default an X error ends the application.  Errors of requests made
// before the trap, or on other displays, go on to the application's own
// handler untouched; the application's handler is back in place when the
// trap goes.
class XErrorTrap {
public:
    explicit XErrorTrap(Display *dpy) : dpy_(dpy) {
        // Requests from here on are ours; errors of earlier ones, should
        // they arrive during the span, are handed on by their serial.
        first_ = NextRequest(dpy_);
        outer_ = current_;
        current_ = this;
        previous_ = XSetErrorHandler(Handler);
        if (!outer_ && previous_ != Handler)
            application_ = previous_;
    }
    ~XErrorTrap() {
        // Every error of our requests is in before the handler goes.
        XSync(dpy_, False);
        XSetErrorHandler(previous_);
        current_ = outer_;
    }
    XErrorTrap(const XErrorTrap &) = delete;
    XErrorTrap &operator=(const XErrorTrap &) = delete;

private:
    // Called by Xlib in the thread whose display had the error: another
    // thread's trap may be the one that lives.  The application's handler
    // is called outside the look-up's lock; on a thread whose own trap is
    // open, that trap still holds the (recursive) process lock.
    static int Handler(Display *dpy, XErrorEvent *error) {
        XErrorHandler application = nullptr;
        {
            ProcessLock process;
            for (XErrorTrap *trap = current_; trap; trap = trap->outer_)
                if (dpy == trap->dpy_ && error->serial >= trap->first_)
                    return 0; // ours: swallowed
            application = application_;
        }
        return application ? application(dpy, error) : 0;
    }

    // The handler and the traps are the process's: one thread's span at a
    // time, held from before the first member to after the last.
    ProcessLock process_;
    static inline XErrorTrap *current_ = nullptr;
    static inline XErrorHandler application_ = nullptr; // the handler before the outermost trap
    Display *dpy_;
    unsigned long first_ = 0;
    XErrorTrap *outer_ = nullptr;
    XErrorHandler previous_ = nullptr;
};

bool CallDropDownCallbacks(Widget w, int reason, XEvent *event) {
    XmAnyCallbackStruct data{};
    data.reason = reason;
    data.event = event;
    return CallOut(w, XmNdropDownCallback, &data);
}

void SetArrowDirection(const VokComboBoxPart &cb, unsigned char direction) {
    XtVaSetValues(cb.arrow_ctrl, XmNarrowDirection, direction, nullptr);
}

// Gives the text field the keyboard focus.  When it has the focus already,
// Motif would still take it away and give it back, reporting a focus loss
// of the text field that would queue a delayed hide of the list: a press on
// the arrow could then never close the list.
void FocusTextField(const VokComboBoxPart &cb) {
    if (XmGetFocusWidget(cb.edit_ctrl) != cb.edit_ctrl)
        XmProcessTraversal(cb.edit_ctrl, XmTRAVERSE_CURRENT);
}

// The root and the parent of a window; false when the window went away.
bool QueryParent(Display *dpy, Window window, Window *root, Window *parent) {
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, window, root, parent, &children, &count))
        return false;
    if (children)
        XFree(children);
    return true;
}

// Whether a window belongs to this application: it or an ancestor is the
// window of one of its widgets on the display.
bool ApplicationWindow(Display *dpy, Window window) {
    while (window != None) {
        if (XtWindowToWidget(dpy, window) != nullptr)
            return true;
        Window root = None, parent = None;
        if (!QueryParent(dpy, window, &root, &parent))
            return false;
        if (parent == root)
            return false;
        window = parent;
    }
    return false;
}

// Whether the keyboard focus of the display is in this application now.
// Keys go to the window under the pointer when that lies inside the focus
// window (a window manager's frame, say), or when the focus is on
// PointerRoot or the root window.
bool FocusInApplication(Widget w) {
    Display *dpy = XtDisplay(w);
    XErrorTrap trap(dpy); // windows of other clients may go at any moment
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    if (focus == None)
        return false;
    Window root = RootWindowOfScreen(XtScreen(w));
    // The windows under the pointer, from the root's child down.
    Window pointer = None;
    bool in_focus = focus == PointerRoot || focus == root;
    for (Window window = root;;) {
        Window root_return = None, child = None;
        int rx = 0, ry = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(dpy, window, &root_return, &child, &rx, &ry, &x, &y, &mask) ||
            child == None)
            break;
        pointer = window = child;
        in_focus = in_focus || child == focus;
    }
    return ApplicationWindow(dpy, in_focus && pointer != None ? pointer : focus);
}

} // namespace

int WidgetToScreen(Widget w) {
    Widget holder = XtIsWidget(w) ? w : XtParent(w);
    Screen *screen = XtScreen(holder);
    Display *dpy = XtDisplay(holder);
    for (int i = 0; i < ScreenCount(dpy); ++i)
        if (ScreenOfDisplay(dpy, i) == screen)
            return i;
    XtError((String) "WidgetToScreen: data structures are destroyed.");
    return 0;
}

Window GetDecorationWindow(Widget w) {
    Display *dpy = XtDisplay(w);
    // Up to the widget's shell the windows are those of the widget's
    // ancestors: the search asks the X server from the shell's window on.
    Widget shell = w;
    while (XtParent(shell) && !XtIsShell(shell))
        shell = XtParent(shell);
    Window window = XtWindow(shell);
    for (;;) {
        Window root = None, parent = None;
        if (!QueryParent(dpy, window, &root, &parent))
            return None; // the window went away meanwhile: give up the search
        if (parent == root || parent == None)
            return window;
        window = parent;
    }
}

namespace {

// Sizes and places the shown list's shell below the text field (above it
// when the monitor has no room below), for the combo box at `box` on the
// root.
void PlaceDropDownShell(Widget w, const RootArea &box) {
    VokComboBoxPart &cb = Part(w);
    // The left end of the row just below the combo box, on the root window.
    const int rx = box.x, ry = box.y + box.height;
    CheckDropDownOffset(w);

    int x = rx + cb.drop_down_offset;
    // Two pixels for the shell's border: the list's outer right edge meets
    // the combo box's right edge.
    int width = static_cast<int>(w->core.width) - cb.drop_down_offset - 2;
    const bool motif_span = MotifDropDownSpan(w, &x, &width);
    if (motif_span)
        x += rx;
    if (cb.show_label) {
        Dimension label_width = 0;
        XtVaGetValues(cb.label_ctrl, XtNwidth, &label_width, nullptr);
        width -= label_width;
        x += label_width;
    }
    width = std::max(width, 20);

    Dimension height = 0;
    XtVaGetValues(XtParent(cb.list_ctrl), XtNheight, &height, nullptr);

    // Above the combo box when the list would pass the bottom of the monitor
    // the combo box stands on (of the screen, with a single monitor), and
    // never above that monitor's top.
    int combo_height = w->core.height;
    RootArea monitor = MonitorOf(w, box);
    int y = ry;
    if (ry + height + 2 > monitor.y + monitor.height)
        y = std::max(ry - height - combo_height - 1, monitor.y);
    if (motif_span) {
        // A list wider than the box stays on the monitor.
        width = std::min(width, monitor.width - 2);
        x = std::max(std::min(x, monitor.x + monitor.width - width - 2), monitor.x);
    }

    XtConfigureWidget(cb.popup_shell, static_cast<Position>(x), static_cast<Position>(y),
                      static_cast<Dimension>(width), height, 1);
}

} // namespace

void DoDropDownLayout(Widget w) {
    VokComboBoxPart &cb = Part(w);
    if (!cb.list_visible || cb.static_list)
        return;
    PlaceDropDownShell(w, RootAreaOf(w));
    if (!XtIsRealized(w))
        return;

    // Directly above the frame of the top-level window: the list goes up
    // and down in the stacking order with its window.
    Display *dpy = XtDisplay(w);
    XErrorTrap trap(dpy);
    Window frame = GetDecorationWindow(w); // None when a window of the walk went away
    if (frame == None)
        return;
    XWindowChanges changes{};
    changes.sibling = frame;
    changes.stack_mode = Above;
    XReconfigureWMWindow(dpy, XtWindow(cb.popup_shell), WidgetToScreen(cb.popup_shell),
                         CWSibling | CWStackMode, &changes);
}

bool ShowHideDropDownList(Widget w, XEvent *event, Boolean show) {
    VokComboBoxPart &cb = Part(w);
    if (cb.static_list || show == cb.list_visible)
        return true;
    cb.list_visible = show;
    // The shell calls its popup and popdown callbacks, which an application
    // may have registered too.
    Liveness life(w);
    if (show) {
        // Placed, not restacked: XtPopup maps the shell raised, above every
        // window, so a restack just above the frame now would be undone
        // at once.  Its round trips (the walk up to the frame, the syncs of
        // the restack) would only delay the list.
        //
        // The box's place is asked of the server before the list's own
        // requests queue up; the click that shows the list tells it
        // without asking.
        const RootArea box = RootAreaOf(w, event);
        RefitDropDownList(w);
        PlaceDropDownShell(w, box);
        if (!CallDropDownCallbacks(w, XmCR_SHOW_LIST, event))
            return false;
        XDefineCursor(XtDisplay(w), XtWindow(cb.popup_shell), cb.drop_down_cursor);
        XtPopup(cb.popup_shell, XtGrabNone);
        if (!life.Alive())
            return false;
        SetArrowDirection(cb, XmARROW_UP);
        Observe(w, VokObservedListShown, event);
        return true;
    }
    XtPopdown(cb.popup_shell);
    if (!life.Alive())
        return false;
    SetArrowDirection(cb, XmARROW_DOWN);
    Observe(w, VokObservedListHidden, event);
    return CallDropDownCallbacks(w, XmCR_HIDE_LIST, event);
}

void ShellCallback(Widget, XtPointer client_data, XEvent *event,
                   Boolean *continue_to_dispatch) {
    Guard("ShellCallback", [&] {
        Widget w = LiveComboBox(client_data);
        if (w == nullptr)
            return;
        VokComboBoxPart &cb = Part(w);
        if (cb.static_list)
            return;
        switch (event->type) {
        case FocusOut:
            if (cb.persistent_drop_down) {
                cb.ignore_focus_out = True;
                break;
            }
            // The application window loses the focus to a grab (a menu, a
            // window manager) while the list is up: keep it up, for the
            // focus change of that grab.
            if (event->xfocus.mode == NotifyGrab) {
                if (cb.list_visible)
                    cb.ignore_focus_out = True;
                break;
            }
            // The focus really goes.  When it ends outside the application
            // (a window switcher, a click into another client), nothing
            // keeps the list up any more, and the text field may not report
            // the loss again: the list goes down now.
            if (event->xfocus.detail != NotifyInferior && cb.list_visible &&
                !FocusInApplication(w)) {
                cb.ignore_focus_out = False;
                ShowHideDropDownList(w, event, False);
            }
            break;
        case FocusIn:
            // A keyboard grab ended with the focus back here: its focus
            // change is over.  A hide that it cancels is still queued, and
            // its run clears the flag.
            if (event->xfocus.mode == NotifyUngrab && !cb.persistent_drop_down &&
                !cb.pending_focus_out)
                cb.ignore_focus_out = False;
            break;
        case UnmapNotify: // unmapped or iconified
            ShowHideDropDownList(w, event, False);
            break;
        case ConfigureNotify: // moved, resized
        case CirculateNotify: // restacked
            DoDropDownLayout(w);
            break;
        default:
            break;
        }
    });
    *continue_to_dispatch = True;
}

void OverrideShellCallback(Widget, XtPointer client_data, XEvent *event, Boolean *) {
    Guard("OverrideShellCallback", [&] {
        Widget w = LiveComboBox(client_data);
        if (w == nullptr)
            return;
        VokComboBoxPart &cb = Part(w);
        if (cb.static_list)
            return;
        if (event->type == EnterNotify && cb.pending_focus_out)
            cb.ignore_focus_out = True; // the pointer went to the list
        if ((event->type == EnterNotify || event->type == LeaveNotify) && cb.twm_handling_on)
            cb.skip_focus_out = True;
    });
}

void ArrowCrossingCallback(Widget, XtPointer client_data, XEvent *event, Boolean *) {
    Guard("ArrowCrossingCallback", [&] {
        Widget w = LiveComboBox(client_data);
        if (w == nullptr)
            return;
        VokComboBoxPart &cb = Part(w);
        if (cb.static_list || event->type != LeaveNotify)
            return;
        // A leave caused by a grab keeps the list up; an ordinary one ends that.
        cb.ignore_focus_out = event->xcrossing.mode == NotifyGrab;
    });
}

void ArrowCallback(Widget, XtPointer client_data, XtPointer call_data) {
    Guard("ArrowCallback", [&] {
        Widget w = LiveComboBox(client_data);
        if (w == nullptr)
            return;
        VokComboBoxPart &cb = Part(w);
        auto *data = static_cast<XmArrowButtonCallbackStruct *>(call_data);
        if (cb.static_list || !data)
            return;
        // Moving the focus calls the focus callbacks of the application's
        // widgets, which may destroy the combo box.
        Liveness life(w);
        switch (data->reason) {
        case XmCR_ACTIVATE:
            FocusTextField(cb);
            if (life.Alive())
                ShowHideDropDownList(w, data->event, !cb.list_visible);
            break;
        case XmCR_ARM:
            // The arrow decides at the release whether it was clicked, from
            // Xt's idea of where it is on the root, which a window manager
            // may have left behind: then Xt asks the server anew.
            CorrectXtPosition(w, cb.ancestor_shell, data->event);
            FocusTextField(cb);
            if (!life.Alive())
                break;
            // A delayed hide that runs before the activation must not take
            // the list down: the activation toggles it itself.
            if (cb.twm_handling_on && cb.list_visible)
                cb.ignore_focus_out = True;
            break;
        default:
            break;
        }
    });
}

void EditFocusCallback(Widget, XtPointer client_data, XtPointer call_data) {
    Guard("EditFocusCallback", [&] {
        Widget w = LiveComboBox(client_data);
        if (w == nullptr)
            return;
        VokComboBoxPart &cb = Part(w);
        auto *data = static_cast<XmTextVerifyCallbackStruct *>(call_data);
        if (data)
            Observe(w, data->reason == XmCR_FOCUS ? VokObservedFocusIn : VokObservedFocusOut,
                    data->event);
        if (cb.static_list || !data || data->reason != XmCR_LOSING_FOCUS)
            return;
        if (!cb.pending_focus_out && !cb.skip_focus_out) {
            // A notification without an event leaves none for the hide to
            // pass on (an event type of 0 marks it), never an older one.
            if (data->event)
                cb.focus_event = *data->event;
            else
                std::memset(&cb.focus_event, 0, sizeof cb.focus_event);
            cb.work_proc_id =
                XtAppAddWorkProc(XtWidgetToApplicationContext(w), DelayedFocusOutWorkProc,
                                 Handle(w));
            cb.pending_focus_out = True;
        }
        cb.skip_focus_out = False;
    });
}

Boolean DelayedFocusOutWorkProc(XtPointer client_data) {
    Guard("DelayedFocusOutWorkProc", [&] {
        Widget w = LiveComboBox(client_data);
        if (w == nullptr)
            return;
        VokComboBoxPart &cb = Part(w);
        // The hide calls out, and the combo box may be gone after it: the
        // state is settled before, and the event handed on is a copy.
        const bool hide = !cb.ignore_focus_out;
        XEvent event = cb.focus_event;
        cb.ignore_focus_out = False;
        cb.pending_focus_out = False;
        if (hide)
            ShowHideDropDownList(w, event.type != 0 ? &event : nullptr, False);
    });
    return True; // run once
}

} // namespace vok
