// Vok timer query: the distance to the earliest pending Xt timer.

#include <Vok/TimerQueue.h>

#include "LocksI.h"
#include "TimerQueueI.h"

#include <cstddef>

// Reads the earliest timer straight from the head of Xt's private queue, through mirror structs
// whose offsets are pinned here, and reports its distance from the current time.
static_assert(offsetof(vok::timer::AppContextHead, timer_queue) == 4 * sizeof(void *),
              "the timer queue head is the fifth pointer of the application context");
static_assert(offsetof(vok::timer::TimerHead, expiry) == 0);

extern "C" Boolean AppGetNextTimeOut2(XtAppContext app, long *seconds,
                                      long *microseconds) {
    vok::AppLock lock(app);
    timeval now;
    gettimeofday(&now, nullptr);
    const auto *context = reinterpret_cast<const vok::timer::AppContextHead *>(app);
    const vok::timer::TimerHead *head = context->timer_queue;
    // With no timer pending, neither output is written.
    if (head == nullptr)
        return False;
    // Seconds and microseconds are subtracted separately: 5.1 s less 3.9 s gives 2 and -800000,
    // which add up to 1.2 s.
    vok::timer::TimeUntil(head->expiry, now, seconds, microseconds);
    return True;
}
