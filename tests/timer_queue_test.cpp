// The timer query: the distance from now to the earliest pending Xt timer.
//
// The query reads libXt's private application context and timer records
// through a declaration of its own.  The tests against real timers prove
// that declaration right for the libXt this program runs with: a libXt of
// another layout gives answers that miss the clock, and fails here.
// They need no display: timers live on a bare application context.

#include "VokTest.h"

#include <Vok/TimerQueue.h>

#include "../src/TimerQueueI.h"

#include <sys/time.h>

#include <cstdint>

namespace {

int64_t Micros(const timeval &t) { return int64_t(t.tv_sec) * 1000000 + t.tv_usec; }

timeval Now() {
    timeval t;
    gettimeofday(&t, nullptr);
    return t;
}

void NeverCalled(XtPointer, XtIntervalId *) { ADD_FAILURE() << "a timer fired"; }

class TimerQueue : public ::testing::Test {
protected:
    void SetUp() override { app = XtCreateApplicationContext(); }
    void TearDown() override {
        for (XtIntervalId id : timers)
            XtRemoveTimeOut(id);
        XtDestroyApplicationContext(app);
    }

    // Adds a timer interval_ms ahead; its expiry lies between the two
    // readings of the clock taken around the call, plus the interval.
    struct Added {
        XtIntervalId id;
        int64_t earliest, latest; // bounds of its expiry, in microseconds
    };
    Added Add(unsigned long interval_ms) {
        int64_t before = Micros(Now());
        XtIntervalId id = XtAppAddTimeOut(app, interval_ms, NeverCalled, nullptr);
        int64_t after = Micros(Now());
        timers.push_back(id);
        int64_t interval = int64_t(interval_ms) * 1000;
        return {id, before + interval, after + interval};
    }
    void Remove(XtIntervalId id) {
        XtRemoveTimeOut(id);
        std::erase(timers, id);
    }

    // Asks the query and brackets its reading of the clock.
    struct Answer {
        Boolean pending;
        long seconds, microseconds;
        timeval before, after;
        int64_t left() const { return int64_t(seconds) * 1000000 + microseconds; }
    };
    Answer Ask() {
        Answer a{False, 0, 0, {}, {}};
        a.before = Now();
        a.pending = AppGetNextTimeOut2(app, &a.seconds, &a.microseconds);
        a.after = Now();
        return a;
    }

    // The time left must put the expiry within the timer's bounds for a
    // reading of now between the two clock readings around the query.
    static void ExpectLeftFor(const Answer &a, const Added &timer) {
        ASSERT_TRUE(a.pending);
        EXPECT_LE(a.left(), timer.latest - Micros(a.before));
        EXPECT_GE(a.left(), timer.earliest - Micros(a.after));
        EXPECT_GT(a.microseconds, -1000000);
        EXPECT_LT(a.microseconds, 1000000);
    }

    XtAppContext app = nullptr;
    std::vector<XtIntervalId> timers;
};

TEST_F(TimerQueue, NoTimerAnswersFalseAndWritesNothing) {
    long seconds = 12345, microseconds = -6789;
    EXPECT_FALSE(AppGetNextTimeOut2(app, &seconds, &microseconds));
    EXPECT_EQ(seconds, 12345);
    EXPECT_EQ(microseconds, -6789);

    Added t = Add(60000);
    Remove(t.id);
    EXPECT_FALSE(AppGetNextTimeOut2(app, &seconds, &microseconds))
        << "a removed timer is no longer pending";
    EXPECT_EQ(seconds, 12345);
    EXPECT_EQ(microseconds, -6789);
}

// The arithmetic, on exact expiry and now values: each part subtracted on
// its own, never normalised.
TEST(TimerQueueArithmetic, PartsAreSubtractedSeparately) {
    struct Case {
        timeval expiry, now;
        long seconds, microseconds, left;
    } cases[] = {
        {{100, 200000}, {99, 900000}, 1, -700000, 300000},   // 0.3 s left
        {{100, 900000}, {101, 100000}, -1, 800000, -200000}, // due 0.2 s ago
        {{100, 500000}, {100, 500000}, 0, 0, 0},             // due now
        {{5, 0}, {3, 999999}, 2, -999999, 1000001},
        {{3, 999999}, {5, 0}, -2, 999999, -1000001},
    };
    for (const Case &c : cases) {
        long seconds = 0, microseconds = 0;
        vok::timer::TimeUntil(c.expiry, c.now, &seconds, &microseconds);
        EXPECT_EQ(seconds, c.seconds);
        EXPECT_EQ(microseconds, c.microseconds);
        EXPECT_EQ(seconds * 1000000 + microseconds, c.left);
    }
}

// A timer 1.5 s ahead asked about at once: 1 s and a little under 0.5 s
// while the current microseconds are below half a second, else 2 s and a
// little under -0.5 s, since the parts are not normalised.
TEST_F(TimerQueue, TimerOneAndAHalfSecondsAhead) {
    bool decided = false;
    for (int attempt = 0; attempt < 5 && !decided; ++attempt) {
        Added t = Add(1500);
        Answer a = Ask();
        ExpectLeftFor(a, t);
        // Which half of the second applies is certain only when adding
        // and asking fell within one half of one second.
        int64_t first = t.earliest - 1500000, last = Micros(a.after);
        decided = first / 500000 == last / 500000;
        if (decided) {
            if (a.after.tv_usec < 500000) {
                EXPECT_EQ(a.seconds, 1);
                EXPECT_GT(a.microseconds, 0);
                EXPECT_LE(a.microseconds, 500000);
            } else {
                EXPECT_EQ(a.seconds, 2);
                EXPECT_LE(a.microseconds, -500000);
                EXPECT_GT(a.microseconds, -1000000);
            }
        }
        Remove(t.id);
    }
    EXPECT_TRUE(decided) << "adding and asking never fell within one half second";
}

// Only the timer that expires first counts, in whatever order they came.
TEST_F(TimerQueue, OnlyTheEarliestTimerCounts) {
    Added late = Add(30000);
    Added early = Add(5000);
    Added middle = Add(20000);
    ExpectLeftFor(Ask(), early);

    Remove(early.id);
    ExpectLeftFor(Ask(), middle);

    Remove(middle.id);
    ExpectLeftFor(Ask(), late);
}

// A timer already due and not yet dispatched: zero or negative time left.
TEST_F(TimerQueue, DueTimerHasNoTimeLeft) {
    Added t = Add(0);
    Answer a = Ask();
    ExpectLeftFor(a, t);
    EXPECT_LE(a.left(), 0);
}

// Each application context has its own queue.
TEST_F(TimerQueue, OtherContextsTimersDoNotCount) {
    XtAppContext other = XtCreateApplicationContext();
    XtIntervalId there = XtAppAddTimeOut(other, 1000, NeverCalled, nullptr);
    long seconds = 1, microseconds = 2;
    EXPECT_FALSE(AppGetNextTimeOut2(app, &seconds, &microseconds));
    EXPECT_EQ(seconds, 1);
    EXPECT_EQ(microseconds, 2);
    Added here = Add(8000);
    ExpectLeftFor(Ask(), here);
    XtRemoveTimeOut(there);
    XtDestroyApplicationContext(other);
}

} // namespace
