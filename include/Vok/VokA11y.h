/*
 * Vok and screen readers: the combo boxes and Canvus widgets of a program on
 * the accessibility bus (AT-SPI2), where Orca and other assistive
 * technologies read and drive them.
 *
 * libVokA11y is an optional companion of libVok.  libVok loads it by itself
 * (dlopen of libVokA11y.so.1) when the first Vok widget is realized and the
 * environment does not turn accessibility off; a program may instead call
 * VokA11yInitialize itself, for example before realizing anything:
 *
 *     XtAppContext app = XtCreateApplicationContext();
 *     ...
 *     VokA11yInitialize(app);
 *
 * The bridge then finds the accessibility bus (AT_SPI_BUS_ADDRESS, the
 * AT_SPI_BUS property of the root window, or the org.a11y.Bus service of the
 * session bus), turns itself on when the desktop asks for accessibility
 * (org.a11y.Status IsEnabled or ScreenReaderEnabled, or VOK_ACCESSIBILITY=1;
 * NO_AT_BRIDGE=1 and VOK_ACCESSIBILITY=0 keep it off), and runs on the Xt
 * event loop of the application context: no thread, no other main loop.
 * Nothing it does waits for the bus, except that a key event is shown to
 * the screen reader (for a short while at most) before the program gets it.
 *
 * Link with -lVokA11y (pkg-config vok-a11y, or the CMake target
 * Vok::VokA11y) only when calling VokA11yInitialize directly.  This header
 * compiles as C99 and as C++.
 */
#ifndef VOK_VOKA11Y_H
#define VOK_VOKA11Y_H

#include <Vok/Export.h>
#include <X11/Intrinsic.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Puts the Vok widgets of the application context on the accessibility bus
 * when the rules above allow it; the work goes on in the context's event
 * loop.  Calling it again, or for another application context of the same
 * program, adds that context's displays and event loop; it never blocks.
 * Nothing happens when accessibility is turned off or app is NULL. */
extern VOK_EXPORT void VokA11yInitialize(XtAppContext app);

#ifdef __cplusplus
}
#endif

#endif /* VOK_VOKA11Y_H */
