// Stopping the children being read, however their runs nest: the players only (started shown), or all.
#include "app/engine/ConRun.h"

#include <gtest/gtest.h>

#include "rtl/Classes.h"

namespace {

const QString FakeTool = QStringLiteral(TW_FAKE_TOOL);
// Deaf to "q": only a kill ends it before its time.
const QString Deaf = QStringLiteral("sleep:30000 exit:0");

HANDLE HandleOf(const engine::TChildProcessInfo& Info) {
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(Info.hProcess));
}

// A player with an analysis started inside its run (the analysis is the running child now): the players'
// stop kills the player alone; the analysis goes on, and the record stays the analysis's.
TEST(StopChildren, ThePlayersStopAloneAndWhatRunsInsideTheirRunsGoesOn) {
    rtl::TStringList output;
    engine::TConsoleChild player(FakeTool, Deaf, SW_SHOW);
    const engine::TChildProcessInfo playerInfo = engine::ChildProcessInfo;
    engine::TConsoleChild analysis(FakeTool, QStringLiteral("waitq exit:4"), SW_HIDE);
    const engine::TChildProcessInfo analysisInfo = engine::ChildProcessInfo;
    EXPECT_EQ(engine::StopChildren(true, 7), 1);
    EXPECT_EQ(WaitForSingleObject(HandleOf(playerInfo), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(HandleOf(analysisInfo), 200), WAIT_TIMEOUT) << "the analysis was stopped";
    EXPECT_EQ(engine::ChildProcessInfo.dwProcessId, analysisInfo.dwProcessId);
    ASSERT_TRUE(engine::WriteToChildStdIn(QStringLiteral("q")));
    EXPECT_EQ(analysis.Finish(&output), 4u);
    EXPECT_EQ(player.Finish(&output), 7u);
    EXPECT_EQ(engine::StopChildren(true, 7), 0); // none runs
}

// Every child being read stops at once, with its group, nested ones and the one below them alike; a
// running child recorded without a runner is stopped by the stop of all only.
TEST(StopChildren, AllStopsEveryChildReadAndARecordedOne) {
    rtl::TStringList output;
    engine::TConsoleChild outer(FakeTool, Deaf, SW_HIDE);
    engine::TConsoleChild inner(FakeTool, Deaf, SW_HIDE);
    EXPECT_EQ(engine::StopChildren(true, 5), 0);
    EXPECT_EQ(engine::StopChildren(false, 5), 2);
    EXPECT_EQ(inner.Finish(&output), 5u);
    EXPECT_EQ(outer.Finish(&output), 5u);

    // The record names a child an outer run reads (its caller set it back): it is stopped once, as read.
    engine::TConsoleChild first(FakeTool, Deaf, SW_HIDE);
    const engine::TChildProcessInfo firstInfo = engine::ChildProcessInfo;
    engine::TConsoleChild second(FakeTool, Deaf, SW_HIDE);
    engine::ChildProcessInfo = firstInfo;
    EXPECT_EQ(engine::StopChildren(false, 6), 2);
    EXPECT_EQ(second.Finish(&output), 6u);
    EXPECT_EQ(first.Finish(&output), 6u);

    STARTUPINFOW si{};
    PROCESS_INFORMATION pi{};
    std::u16string sleeper = u"sleep 30";
    ASSERT_TRUE(CreateProcessW(nullptr, reinterpret_cast<LPWSTR>(sleeper.data()), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi));
    engine::ChildProcessInfo = {uint32_t(reinterpret_cast<uintptr_t>(pi.hProcess)), pi.dwProcessId, 0, 0};
    EXPECT_EQ(engine::StopChildren(true, 5), 0);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 200), WAIT_TIMEOUT);
    EXPECT_EQ(engine::StopChildren(false, 5), 1);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), WAIT_OBJECT_0);
    engine::ChildProcessInfo = {};
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

} // namespace
