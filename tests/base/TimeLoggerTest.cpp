// tests/base/TimeLoggerTest.cpp: the stopwatch's stamps are milliseconds of the monotonic clock.
#include <gtest/gtest.h>

#include <time.h>

#include "base/TimeLogger.h"

namespace {

int64_t MonotonicMs() {
    timespec Ts{};
    clock_gettime(CLOCK_MONOTONIC, &Ts);
    return int64_t(Ts.tv_sec) * 1000 + Ts.tv_nsec / 1000000;
}

// No waiting: only the order of the readings counts, so a busy machine changes nothing.
TEST(TimeLogger, StampsAreMonotonicMillisecondsAndElapsedIsEndMinusStart) {
    const int64_t Before = MonotonicMs();
    const int64_t Now = base::GetTimeMs();
    EXPECT_GE(Now, Before);
    EXPECT_LE(Now, MonotonicMs() + 1); // rounded to the nearest millisecond

    base::TClassTimeLogger Logger;
    Logger.StartLog();
    Logger.EndLog();
    EXPECT_GE(Logger.ElapsedTimeMs(), 0);
    EXPECT_LE(Logger.ElapsedTimeMs(), MonotonicMs() + 1 - Before);
}

// A reading falls between two clock readings in nanoseconds. Once both of those lie in the same upper half
// of one millisecond, the stamp can only be that millisecond rounded up; the loop waits for such a
// window (about every other try), not for a time.
TEST(TimeLogger, StampsRoundToTheNearestMillisecond) {
    for (int Try = 0; Try < 100000; ++Try) {
        timespec B{}, A{};
        clock_gettime(CLOCK_MONOTONIC, &B);
        const int64_t Now = base::GetTimeMs();
        clock_gettime(CLOCK_MONOTONIC, &A);
        const int64_t BeforeNs = int64_t(B.tv_sec) * 1000000000 + B.tv_nsec;
        const int64_t AfterNs = int64_t(A.tv_sec) * 1000000000 + A.tv_nsec;
        if (BeforeNs / 1000000 != AfterNs / 1000000 || BeforeNs % 1000000 < 500000) continue;
        EXPECT_EQ(Now, BeforeNs / 1000000 + 1);
        return;
    }
    FAIL() << "no two clock readings fell into the upper half of one millisecond";
}

// The end stamp is the clock's when EndLog runs: once the clock has moved two milliseconds past the start,
// so has the count.
TEST(TimeLogger, EndLogStampsTheEnd) {
    base::TClassTimeLogger Logger;
    Logger.StartLog();
    const int64_t Started = base::GetTimeMs();
    while (base::GetTimeMs() < Started + 2) {
    }
    Logger.EndLog();
    EXPECT_GE(Logger.ElapsedTimeMs(), 2);
}

// A restarted stopwatch counts from the restart: once its start and end stamps lie within the same
// millisecond as the readings around them, nothing has elapsed, however long ago it was made.
TEST(TimeLogger, StartLogRestartsTheCount) {
    base::TClassTimeLogger Logger;
    const int64_t Made = base::GetTimeMs();
    while (base::GetTimeMs() < Made + 2) {
    }
    for (int Try = 0; Try < 100000; ++Try) {
        const int64_t Before = base::GetTimeMs();
        Logger.StartLog();
        Logger.EndLog();
        if (base::GetTimeMs() != Before) continue;
        EXPECT_EQ(Logger.ElapsedTimeMs(), 0);
        return;
    }
    FAIL() << "no start and end within one millisecond";
}

} // namespace
