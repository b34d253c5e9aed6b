// Vok timer query: the view of libXt's private records that the query
// reads, and its arithmetic.  Never installed.
#pragma once

#include <sys/time.h>

namespace vok::timer {

// The leading members of libXt's timer record: it begins with the expiry
// time, in the time base of gettimeofday.  The rest is not ours to read.
struct TimerHead {
    struct timeval expiry;
};

// The leading members of libXt's application context record, up to the
// head of its timer queue.  Xt keeps the queue sorted by expiry, earliest
// first, and NULL when no timer is pending.
struct AppContextHead {
    void *next;                 // next application context
    void *process;              // process context
    void *destroy_callbacks;    // destroy callback list
    void *displays;             // display list
    TimerHead *timer_queue;     // earliest pending timer, or NULL
};

// Expiry less now, each part on its own: not normalised.
inline void TimeUntil(const timeval &expiry, const timeval &now, long *seconds,
                      long *microseconds) {
    *seconds = static_cast<long>(expiry.tv_sec - now.tv_sec);
    *microseconds = static_cast<long>(expiry.tv_usec - now.tv_usec);
}

} // namespace vok::timer
