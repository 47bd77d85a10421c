// The stop signals: the handler only notes the first signal and wakes the message loop, which calls the
// stop once; a signal that was ignored stays ignored; the earlier actions come back.
#include "app/shell/StopSignals.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // More signals at once (timeout sends TERM to the program and to its group) are the same stop.
    ::raise(SIGTERM);
    ::raise(SIGINT);
    EXPECT_EQ(StopSignalReceived(), SIGTERM);
    PumpUntil([&] { return !stops.empty(); });
    vcl::Application->ProcessMessages();
    EXPECT_EQ(stops, std::vector<int>{SIGTERM});
    RemoveStopSignals();
    EXPECT_EQ(StopSignalReceived(), 0);
}

// A signal after the first: within the grace time nothing happens; after it the program ends at once by
// that signal, for a stop that hangs. Tried in a child of this process, which ends by it or not.
TEST(StopSignals, ALaterSignalEndsTheProgramOnlyAfterTheGraceTime) {
    testing_support::FormHarness h;
    struct Case {
        int graceMs;
        bool ends;
    } cases[] = {{60000, false}, {0, true}};
    for (const Case& c : cases) {
        InstallStopSignals([](int) {}, c.graceMs);
        ::raise(SIGTERM);
        ASSERT_EQ(StopSignalReceived(), SIGTERM);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::raise(SIGINT);
            ::_exit(7);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.ends) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << c.graceMs << ": status " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << c.graceMs << ": status " << status;
        }
        RemoveStopSignals();
    }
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

// Started with standard input closed, the pipe takes descriptor 0: it is still the pipe, and it is closed
// and the actions given back like any other.
TEST(StopSignals, APipeOnDescriptorZeroWorksAndIsRemoved) {
    testing_support::FormHarness h;
    const int savedInput = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    ::close(0);
    std::vector<int> stops;
    InstallStopSignals([&](int Signal) { stops.push_back(Signal); });
    struct stat st {};
    ASSERT_TRUE(::fstat(0, &st) == 0 && S_ISFIFO(st.st_mode)) << "the pipe did not take descriptor 0";
    ::raise(SIGTERM);
    PumpUntil([&] { return !stops.empty(); });
    EXPECT_EQ(stops, std::vector<int>{SIGTERM});
    RemoveStopSignals();
    EXPECT_EQ(Action(SIGTERM), SIG_DFL);
    EXPECT_EQ(::fcntl(0, F_GETFD), -1) << "descriptor 0 left open";
    if (savedInput >= 0) {
        ::dup2(savedInput, 0);
        ::close(savedInput);
    }
}

} // namespace
