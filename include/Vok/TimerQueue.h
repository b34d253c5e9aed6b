/*
 * Vok timer query: how far the earliest pending Xt timer of an application
 * context lies from now.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef VOK_TIMERQUEUE_H
#define VOK_TIMERQUEUE_H

#include <Vok/Export.h>
#include <X11/Intrinsic.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Looks at the earliest timer added to app with XtAppAddTimeOut that has
 * not fired or been removed.  With one pending, stores in *seconds and
 * *microseconds its expiry time less the current time (gettimeofday),
 * each part subtracted on its own and not normalised: *microseconds lies
 * between -999999 and 999999 and may have the opposite sign to *seconds.
 * The time left is *seconds * 1000000 + *microseconds microseconds, zero or
 * negative for a timer already due.  Returns True then; with no timer
 * pending returns False and writes nothing.
 *
 * It reads the toolkit's timer queue directly: call it on the thread that
 * runs app, or while holding app's lock.
 */
VOK_EXPORT Boolean AppGetNextTimeOut2(XtAppContext app, long *seconds,
                                      long *microseconds);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VOK_TIMERQUEUE_H */
