// The stop signals: the handler only notes the first signal and wakes the message loop, which calls the
// stop once; a signal that was ignored stays ignored; the earlier actions come back.
#include "app/shell/StopSignals.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <csignal>
#include <vector>

#include "tests/support/windows/FormHarness.h"
#include "vcl/Forms.h"

namespace {

using namespace shell;

// Pumps the loop until Done or 30 s.
template <class F> void PumpUntil(F Done) {
    QElapsedTimer clock;
    clock.start();
    while (!Done() && clock.elapsed() < 30000) vcl::Application->ProcessMessages();
}

sighandler_t Action(int Signal) {
    struct sigaction now {};
    ::sigaction(Signal, nullptr, &now);
    return now.sa_handler;
}

TEST(StopSignals, TheLoopCallsTheStopOnceForTheFirstSignal) {
    testing_support::FormHarness h;
    std::vector<int> stops;
    InstallStopSignals([&](int Signal) { stops.push_back(Signal); });
    ::raise(SIGTERM);
    EXPECT_EQ(StopSignalReceived(), SIGTERM);
    EXPECT_TRUE(stops.empty()); // nothing but the note in the handler
    // A second signal would now end the program at once: the handler is gone.
    EXPECT_EQ(Action(SIGTERM), SIG_DFL);
    EXPECT_EQ(Action(SIGINT), SIG_DFL);
    PumpUntil([&] { return !stops.empty(); });
    vcl::Application->ProcessMessages();
    EXPECT_EQ(stops, std::vector<int>{SIGTERM});
    RemoveStopSignals();
    EXPECT_EQ(StopSignalReceived(), 0);
}

TEST(StopSignals, AnIgnoredSignalStaysIgnoredAndTheEarlierActionsComeBack) {
    testing_support::FormHarness h;
    ::signal(SIGHUP, SIG_IGN); // as nohup starts a program
    std::vector<int> stops;
    InstallStopSignals([&](int Signal) { stops.push_back(Signal); });
    EXPECT_EQ(Action(SIGHUP), SIG_IGN);
    EXPECT_NE(Action(SIGINT), SIG_DFL);
    ::raise(SIGHUP);
    vcl::Application->ProcessMessages();
    EXPECT_EQ(StopSignalReceived(), 0);
    EXPECT_TRUE(stops.empty());
    RemoveStopSignals();
    EXPECT_EQ(Action(SIGHUP), SIG_IGN);
    EXPECT_EQ(Action(SIGINT), SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
}

} // namespace
