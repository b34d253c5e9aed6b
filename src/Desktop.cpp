// Vok combo box on today's desktops: where a combo box stands on the root
// window and on which monitor, so that its drop-down list opens where the
// user can see it, and the window type its list's shell announces to
// compositing managers.

#include "ComboBoxI.h"

#include <X11/ShellP.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xinerama.h>

#include <algorithm>
#include <memory>

namespace vok {
namespace {

struct XFreeDeleter {
    void operator()(void *data) const { XFree(data); }
};

// Area of the intersection of two rectangles; 0 when they do not overlap.
long long SharedArea(const RootArea &a, const RootArea &b) {
    long long width = std::min<long long>(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    long long height = std::min<long long>(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return width > 0 && height > 0 ? width * height : 0;
}

// Square of the distance between the nearest points of two rectangles; 0
// when they touch or overlap.
long long GapSquared(const RootArea &a, const RootArea &b) {
    long long dx = std::max<long long>({b.x - (a.x + a.width), a.x - (b.x + b.width), 0});
    long long dy = std::max<long long>({b.y - (a.y + a.height), a.y - (b.y + b.height), 0});
    return dx * dx + dy * dy;
}

// The area of `w` on the root from a click in one of its windows: the
// server said where in the window and where on the root it happened.
// False when `event` is no such click (or a sent one, which may say
// anything).
bool AreaFromClick(Widget w, const XEvent *event, RootArea *area) {
    if (!event || (event->type != ButtonPress && event->type != ButtonRelease))
        return false;
    const XButtonEvent &click = event->xbutton;
    Widget at = XtWindowToWidget(XtDisplay(w), click.window);
    if (click.send_event || !click.same_screen || !at || click.x < 0 || click.y < 0 ||
        click.x >= at->core.width || click.y >= at->core.height)
        return false;
    int x = click.x_root - click.x, y = click.y_root - click.y;
    for (; at && at != w && !XtIsShell(at); at = XtParent(at)) {
        x -= at->core.x + at->core.border_width;
        y -= at->core.y + at->core.border_width;
    }
    if (at != w)
        return false;
    *area = {x, y, w->core.width, w->core.height};
    return true;
}

} // namespace

RootArea RootAreaOf(Widget w, const XEvent *event) {
    RootArea area{};
    if (AreaFromClick(w, event, &area))
        return area;
    const int width = w->core.width, height = w->core.height;
    // Asked of the server: Xt keeps the top-level window's position from
    // the last ConfigureNotify or its own last question, and a window
    // manager that moves its frame without the synthetic ConfigureNotify
    // (weston's for Xwayland) leaves that behind for good.
    if (XtIsRealized(w)) {
        Window child = None;
        int x = 0, y = 0;
        if (XTranslateCoordinates(XtDisplay(w), XtWindow(w), RootWindowOfScreen(XtScreen(w)), 0,
                                  0, &x, &y, &child))
            return {x, y, width, height};
    }
    Position x = 0, y = 0;
    XtTranslateCoords(w, 0, 0, &x, &y);
    return {x, y, width, height};
}

void CorrectXtPosition(Widget w, Widget shell, const XEvent *click) {
    if (!shell || !XtIsShell(shell))
        return;
    RootArea seen{};
    if (AreaFromClick(w, click, &seen)) {
        // Xt's idea costs nothing while Xt holds one, one round trip when it
        // has none (then it is the server's).
        Position x = 0, y = 0;
        XtTranslateCoords(w, 0, 0, &x, &y);
        if (x == seen.x && y == seen.y)
            return;
    }
    // Xt asks the server at its next question.
    reinterpret_cast<ShellWidget>(shell)->shell.client_specified &= ~_XtShellPositionValid;
}

RootArea MonitorOf(Widget w, const RootArea &box) {
    Display *dpy = XtDisplay(w);
    Screen *screen = ScreenOfDisplay(dpy, WidgetToScreen(w));
    const RootArea whole{0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};

    // Xinerama heads make up one X screen.  Asking for the extension first
    // keeps Xlib from reporting it missing at every placement.
    int event_base = 0, error_base = 0;
    if (ScreenCount(dpy) != 1 || !XineramaQueryExtension(dpy, &event_base, &error_base))
        return whole;
    // Read anew at every placement: monitors come and go while the
    // application runs.
    int count = 0;
    std::unique_ptr<XineramaScreenInfo, XFreeDeleter> heads(XineramaQueryScreens(dpy, &count));
    if (!heads || count < 2)
        return whole;

    // The head that holds the largest part of the combo box, the first on a
    // tie; when none holds any of it, the nearest.
    RootArea best{};
    long long best_shared = -1, best_gap = 0;
    for (int i = 0; i < count; ++i) {
        const XineramaScreenInfo &info = heads.get()[i];
        RootArea head{info.x_org, info.y_org, info.width, info.height};
        long long shared = SharedArea(box, head);
        long long gap = GapSquared(box, head);
        if (best_shared < 0 || shared > best_shared ||
            (shared == 0 && best_shared == 0 && gap < best_gap)) {
            best = head;
            best_shared = shared;
            best_gap = gap;
        }
    }
    return best;
}

void SetComboPopupWindowType(Widget shell) {
    if (!XtIsRealized(shell))
        return;
    Display *dpy = XtDisplay(shell);
    char *names[] = {const_cast<char *>("_NET_WM_WINDOW_TYPE"),
                     const_cast<char *>("_NET_WM_WINDOW_TYPE_COMBO")};
    Atom atoms[2] = {None, None};
    if (!XInternAtoms(dpy, names, 2, False, atoms))
        return;
    XChangeProperty(dpy, XtWindow(shell), atoms[0], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&atoms[1]), 1);
}

} // namespace vok
