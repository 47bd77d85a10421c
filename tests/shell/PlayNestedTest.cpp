// Play with runs nested in the player's: the command line's analysis (F2) started from the player's
// message loop, and a second Play or a close while that analysis still runs. Stand-in player and encoder
// scripts; the analysis is slow once, until the test lets it go.
#include "app/shell/FormMain.h"

#include <gtest/gtest.h>

#include <QFile>

#include "app/engine/ConRun.h"
#include "app/engine/Procs.h"
#include "app/shell/FormCmdLine.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"
#include "tests/toolbars/MenuFixture.h"

namespace {

using namespace shell;
using testing_support::FormHarness;
using testing_support::TempDir;

class PlayNested : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SetProgramDirOverride(Program.QPath());
        engine::ForgetMissingTools();
        H = std::make_unique<FormHarness>();
        W = H->Create<TFormMain>();
        FormCmdLine = H->Create<TFormCmdLine>();
        W->Show();
        engine::AppParams.ffplay = Tool("player", "i=0\nwhile [ $i -lt 600 ]; do echo frame $i; sleep 0.05; i=$((i + 1)); done\n");
        // While "slow" exists the analysis takes it away, says so (its id in "analysing") and waits for
        // "go"; "analysed" says it ran to its end.
        engine::AppParams.ffmpeg = Tool("encoder", "if [ -e '" + Dir.QFile("slow") + "' ]; then\n  rm '" +
                                                       Dir.QFile("slow") + "'\n  echo $$ >'" + Dir.QFile("analysing") +
                                                       "'\n  while [ ! -e '" + Dir.QFile("go") +
                                                       "' ]; do sleep 0.02; done\n  : >'" + Dir.QFile("analysed") +
                                                       "'\nfi\necho \"Input #0, matroska,webm, from 'a.webm':\"\n");
        W->AddToList(Dir.Write("a.webm", QByteArray(1000, 'm')), true);
        Pump = engine::OnConsoleLine;
    }
    void TearDown() override {
        engine::OnConsoleLine = Pump;
        H.reset();
        FormCmdLine = nullptr;
        engine::SetProgramDirOverride({});
    }
    QString Tool(const QString& Name, const QString& Script) {
        const QString path = Dir.Write(Name, ("#!/bin/sh\n" + Script).toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    bool Analysing() const { return QFile::exists(Dir.QFile("analysing")); }
    static bool Ended(HANDLE Process) { return WaitForSingleObject(Process, 5000) == WAIT_OBJECT_0; }
    // Whether the process runs (not ended, nor ended and waiting to be reaped).
    static bool Runs(pid_t Pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(Pid));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray text = stat.readAll();
        const qsizetype at = text.lastIndexOf(')');
        return at >= 0 && text.size() > at + 2 && text[at + 2] != 'Z';
    }

    // F5, and F2 at the player's first frame: Then runs (from the message loop of the analysis's run,
    // the player's run below it) once that analysis waits.
    void PlayThenCmdLine(const std::function<void()>& Then) {
        bool asked = false, done = false;
        engine::OnConsoleLine = [&](uint32_t Pid, const String& Line, bool HasLine) {
            if (!asked && HasLine && Line.startsWith("frame")) {
                asked = true;
                First = engine::ChildProcessHandle();
                FirstPid = engine::ChildProcessInfo.dwProcessId;
                Dir.Write("slow", {});
                W->actShowCmdLine->Execute();
            } else if (asked && !done && Analysing()) {
                done = true;
                AnalysisPid = QString::fromUtf8(testing_support::ReadFileBytes(Dir.QFile("analysing"))).trimmed().toInt();
                Then();
            }
            Pump(Pid, Line, HasLine);
        };
        W->actPlay->Execute();
        engine::OnConsoleLine = Pump;
        ASSERT_TRUE(done) << "the command line's analysis never ran inside the player's run";
    }

    TempDir Program, Dir;
    std::unique_ptr<FormHarness> H;
    TFormMain* W = nullptr;
    engine::TConsoleLineEvent Pump;
    HANDLE First = nullptr; // the first player's, open while its run reads it
    DWORD FirstPid = 0;
    pid_t AnalysisPid = 0;
};

// F5, F2, F5 while the command line's analysis runs: the second Play stops the first player, not the
// analysis, and plays alone; the analysis runs to its end and the window shows its row.
TEST_F(PlayNested, ASecondPlayStopsTheFirstPlayerNotTheAnalysisInsideItsRun) {
    bool secondPlayed = false, firstEnded = false, analysisRan = false;
    PlayThenCmdLine([&] {
        engine::OnConsoleLine = [&, outer = engine::OnConsoleLine](uint32_t Pid, const String& Line, bool HasLine) {
            if (!secondPlayed && HasLine && Line.startsWith("frame") && engine::ChildProcessInfo.dwProcessId != FirstPid) {
                secondPlayed = true;
                firstEnded = WaitForSingleObject(First, 0) == WAIT_OBJECT_0;
                analysisRan = Runs(AnalysisPid);
                TerminateProcess(First, 0); // a first player left running must not hold the test
                Dir.Write("go", {});
                W->ClosePreview(); // the second player stops
            }
            outer(Pid, Line, HasLine);
        };
        W->actPlay->Execute();
    });
    EXPECT_TRUE(secondPlayed);
    EXPECT_TRUE(firstEnded) << "the first player played on beside the second";
    EXPECT_TRUE(analysisRan) << "the second Play stopped the command line's analysis";
    EXPECT_TRUE(QFile::exists(Dir.QFile("analysed"))) << "the analysis was not let run to its end";
    EXPECT_TRUE(FormCmdLine->Visible());
    EXPECT_TRUE(FormCmdLine->me->Lines()->Text().contains("a.webm"));
    EXPECT_EQ(engine::ChildProcessInfo.hProcess, 0u);
}

// A close while that analysis runs stops it and the player under it at once (neither waits for a retry),
// and the retry then closes the window.
TEST_F(PlayNested, ACloseStopsEveryChildOfTheNestedRunsAtOnce) {
    HANDLE analysis = nullptr;
    bool analysisEnded = false, playerEnded = false;
    PlayThenCmdLine([&] {
        analysis = engine::ChildProcessHandle();
        W->Close();
        analysisEnded = Ended(analysis);
        playerEnded = Ended(First);
        Dir.Write("go", {});
        TerminateProcess(First, 0); // a player left running must not hold the test
    });
    EXPECT_TRUE(analysisEnded) << "the close left the analysis running";
    EXPECT_TRUE(playerEnded) << "the close left the player under the analysis running";
    EXPECT_TRUE(W->Visible());
    H->Advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(W->Visible());
}

// A child waited for from inside a menu's loop (the row's analysis on a timer while the grid's menu is
// open): its wait keeps the windows' posted messages going, but leaves the keys to the menu, whose loop
// then closes it by the Escape queued before the wait; with no menu, the wait takes them as before.
TEST_F(PlayNested, AWaitInsideAMenuLoopLeavesTheMenuItsKeys) {
    const QString child = Tool("lines", "echo one\necho two\n");
    struct TQueued {
        bool Key, Posted;
    };
    auto waitWithInputQueued = [&] {
        TwInputKey(VK_ESCAPE, TRUE, FALSE, nullptr, FALSE);
        TwInputKey(VK_ESCAPE, FALSE, FALSE, nullptr, FALSE);
        PostMessageW(W->Handle(), WM_APP + 7, 0, 0);
        engine::RunConsoleApp(child, QString(), nullptr, SW_HIDE);
        MSG m;
        return TQueued{PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && m.wParam == VK_ESCAPE,
                       bool(PeekMessageW(&m, nullptr, WM_APP + 7, WM_APP + 7, PM_NOREMOVE))};
    };
    SetFocus(W->Handle());
    bool menuShown = false;
    TQueued inMenu{};
    H->WhenIdle([&] {
        menuShown = bars_test::PopupOf(W->popNg->Items()) != nullptr;
        inMenu = waitWithInputQueued();
    });
    W->popNg->Popup(300, 300);
    ASSERT_TRUE(menuShown);
    EXPECT_TRUE(inMenu.Key) << "the wait took the key the menu's loop waits for";
    EXPECT_FALSE(inMenu.Posted) << "the wait held the posted messages back too";
    EXPECT_EQ(bars_test::PopupOf(W->popNg->Items()), nullptr) << "the Escape left to the menu did not close it";
    const TQueued noMenu = waitWithInputQueued();
    EXPECT_FALSE(noMenu.Key) << "with no menu open the wait left the keys";
    EXPECT_FALSE(noMenu.Posted);
}

} // namespace
