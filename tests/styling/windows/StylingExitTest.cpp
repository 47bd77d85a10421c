// tests/styling/windows/StylingExitTest.cpp: the styling's end at the program's end, with other threads
// still running.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "styling/hooks/Hooks.h"
#include "styling/hooks/Styling.h"
#include "tests/support/windows/HeadlessApp.h"
#include "win/windows.h"

namespace {

// A thread the suspension cannot hold (it blocks every signal), that ends the process with a message
// when Done has not come within a minute: a removal waiting for ever would stop the suite otherwise.
class TWatch {
public:
    explicit TWatch(const char* Message) {
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before); // the new thread inherits the mask
        FThread = std::thread([this, Message] {
            std::unique_lock lock(FLock);
            if (FCond.wait_for(lock, std::chrono::minutes(1), [this] { return FDone; })) return;
            (void)!write(2, Message, strlen(Message));
            std::_Exit(1);
        });
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    ~TWatch() {
        {
            std::lock_guard lock(FLock);
            FDone = true;
        }
        FCond.notify_all();
        FThread.join();
    }

private:
    std::mutex FLock;
    std::condition_variable FCond;
    bool FDone = false;
    std::thread FThread;
};

// At the program's end the interceptions go while another thread keeps taking a lock that restoring the
// code takes too (the platform's memory map here; the toolkit's threads, ending with the windows, take
// the memory allocator's): no thread is held, so none is held inside that lock, and the end comes.
TEST(StylingAtExit, TheInterceptionsGoWhileAnotherThreadKeepsTakingALockTheyNeed) {
    testing_support::HeadlessApp app;
    ASSERT_TRUE(styling::ApiDetoursInstalled());
    std::atomic<bool> stop{false};
    std::atomic<int> looks{0};
    std::thread busy([&] {
        while (!stop) {
            MEMORY_BASIC_INFORMATION m{};
            VirtualQuery(&m, &m, sizeof m);
            ++looks;
        }
    });
    while (looks < 3) std::this_thread::yield();
    {
        const TWatch watch("FAIL: the interceptions' removal at the program's end held a thread that holds a lock it "
                           "needs, and waits for ever\n");
        styling::FinalizeAtExit();
    }
    const int during = looks;
    while (looks < during + 3) std::this_thread::yield(); // it was never left held
    stop = true;
    busy.join();
    EXPECT_FALSE(styling::ApiDetoursInstalled());
    styling::Initialize(); // the harness ends what it started
}

} // namespace
