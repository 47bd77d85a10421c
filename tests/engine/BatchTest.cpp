// A batch of children on a stack of its own: it goes on under a modal loop opened meanwhile, and what it
// throws reaches the caller.
#include "app/engine/ConRun.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "win/windows.h"

namespace {

using engine::String;

const QString FakeTool = QStringLiteral(TW_FAKE_TOOL);

struct HandlerGuard {
    ~HandlerGuard() { engine::OnConsoleLine = nullptr; }
};

// As a click on a menu during a run: the run's handler pumps, the click opens a modal loop, and that loop
// keeps the thread until something ends it. Here the batch itself ends it, after its last child: so the
// loop closes only if the batch went on under it.
TEST(OwnStackBatch, GoesOnUnderAModalLoopOpenedWhileItRuns) {
    HandlerGuard guard;
    constexpr UINT OpenLoop = WM_APP, CloseLoop = WM_APP + 1;
    int ended = 0, endedAtOpen = -1, endedAtClose = -1;
    bool onOwnStack = false, openedInBatch = false;
    auto modalLoop = [&] {
        endedAtOpen = ended;
        openedInBatch = engine::InBatch();
        // Gives up in the end, so that a batch that never goes on fails here instead of hanging.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        MSG m{};
        while (std::chrono::steady_clock::now() < giveUp) {
            if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
                continue;
            }
            if (m.message == CloseLoop) break;
        }
        endedAtClose = ended;
    };
    auto dispatch = [&](const MSG& m) {
        if (m.message == OpenLoop) modalLoop();
    };
    auto pump = [&] {
        MSG m{};
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) dispatch(m);
    };
    engine::OnConsoleLine = [&](uint32_t, const String&, bool) { engine::PumpOrYield(pump); };
    const String params = engine::QuoteFileName("out:a\\n") + u' ' + engine::QuoteFileName("sleep:50") + u' ' +
                          engine::QuoteFileName("out:b\\n");
    engine::RunAsBatch(
        [&] {
            onOwnStack = engine::InBatch();
            for (int i = 0; i < 4; ++i) {
                rtl::TStringList out;
                engine::RunConsoleApp(FakeTool, params, &out, 0);
                ++ended;
                if (i == 0) {
                    PostMessageW(nullptr, OpenLoop, 0, 0);
                    engine::PumpOrYield(
                        pump); // the batch's turn to yield: no message is dispatched on its stack
                }
            }
            PostMessageW(nullptr, CloseLoop, 0, 0);
        },
        [&] {
            MSG m{};
            if (GetMessageW(&m, nullptr, 0, 0)) dispatch(m);
        });
    EXPECT_TRUE(onOwnStack);
    EXPECT_FALSE(engine::InBatch());
    EXPECT_FALSE(openedInBatch);
    EXPECT_EQ(endedAtOpen, 1);
    EXPECT_EQ(endedAtClose, 4) << "the children after the first did not run while the modal loop was open";
    // Outside a batch the loop is pumped at once.
    int pumped = 0;
    engine::PumpOrYield([&] { ++pumped; });
    EXPECT_EQ(pumped, 1);
}

TEST(OwnStackBatch, WhatItThrowsReachesTheCallerOnceItHasEnded) {
    bool nestedInline = false;
    EXPECT_THROW(engine::RunAsBatch(
                     [&] {
                         // A batch asked for inside the batch runs at once, on the batch's stack.
                         engine::RunAsBatch([&] { nestedInline = engine::InBatch(); }, [] {});
                         engine::BatchYield(nullptr, std::chrono::steady_clock::now());
                         throw std::runtime_error("row failed");
                     },
                     [] {}),
                 std::runtime_error);
    EXPECT_TRUE(nestedInline);
    EXPECT_FALSE(engine::InBatch());

    // What the loop throws meanwhile waits for the batch's end, and then reaches the caller too.
    bool ended = false, thrown = false;
    EXPECT_THROW(engine::RunAsBatch(
                     [&] {
                         engine::BatchYield(nullptr,
                                            std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
                         ended = true;
                     },
                     [&] {
                         if (!std::exchange(thrown, true)) throw std::logic_error("a click failed");
                     }),
                 std::logic_error);
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(ended);
}

// The batch waits for its child's output, not for its idle time-out: the output resumes it at once, and a
// pause of the child shorter than the idle interval brings no idle call.
TEST(OwnStackBatch, AChildsOutputResumesTheBatchBeforeItsIdleTime) {
    HandlerGuard guard;
    struct IntervalGuard {
        ~IntervalGuard() { engine::ConsoleIdleIntervalMs = 100; }
    } interval;
    engine::ConsoleIdleIntervalMs = 30000;
    int idle = 0;
    engine::OnConsoleLine = [&](uint32_t, const String&, bool HasLine) { idle += !HasLine; };
    rtl::TStringList out;
    const auto start = std::chrono::steady_clock::now();
    engine::RunAsBatch(
        [&] {
            engine::RunConsoleApp(FakeTool,
                                  engine::QuoteFileName("out:a\\n") + u' ' +
                                      engine::QuoteFileName("sleep:50") + u' ' +
                                      engine::QuoteFileName("out:b\\n"),
                                  &out, 0);
        },
        [] {
            MSG m{};
            GetMessageW(&m, nullptr, 0, 0);
        });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20))
        << "the batch waited for its idle time-out instead of the child's output";
    EXPECT_EQ(idle, 0);
    ASSERT_EQ(out.Count(), 3);
    EXPECT_EQ(out[0], "a");
    EXPECT_EQ(out[1], "b");
}

// The mapping of /proc/self/maps that holds Address, or {0, 0}.
std::pair<uintptr_t, uintptr_t> MappingOf(const void* Address) {
    const auto a = reinterpret_cast<uintptr_t>(Address);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream in(line);
        if (in >> std::hex >> from >> dash >> to && from <= a && a < to) return {from, to};
    }
    return {0, 0};
}

// The batch's stack ends with frames that never return. Memory the system maps at its place afterwards
// (as a window's shared image is) is the program's to write: under the address sanitizer a write there
// was taken for an overflow of those dead frames and ended the program.
TEST(OwnStackBatch, MemoryMappedWhereItsStackWasIsFreeToWrite) {
    std::pair<uintptr_t, uintptr_t> stack{0, 0};
    engine::RunAsBatch(
        [&] {
            volatile char here = 0;
            stack = MappingOf(const_cast<const char*>(&here));
            engine::BatchYield(nullptr, std::chrono::steady_clock::now());
        },
        [] {});
    const auto [from, to] = stack;
    ASSERT_LT(from, to);
    ASSERT_EQ(MappingOf(reinterpret_cast<const void*>(to - 1)).first, 0u) << "the batch's stack is still mapped";
    // The stack is gone: map its pages again and write all of them.
    void* again = mmap(reinterpret_cast<void*>(from), to - from, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (again == MAP_FAILED) GTEST_SKIP() << "something else was mapped at the stack's place";
    std::memset(again, 0x5A, to - from);
    EXPECT_EQ(static_cast<unsigned char*>(again)[to - from - 1], 0x5A);
    munmap(again, to - from);
}

} // namespace
