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

} // namespace
