// The program's start as the executable runs it: the ten windows in their order, an unattended Convert
// once they all exist and before the message loop.
#include "app/shell/FormMainEntry.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/engine/Procs.h"
#include "tests/shell/OneSecondOfOpus.h"
#include "app/shell/FormAbout.h"
#include "app/shell/FormCheckUpdate.h"
#include "app/shell/FormCmdLine.h"
#include "app/shell/FormDirList.h"
#include "app/shell/FormErrors.h"
#include "app/shell/FormFileInfo.h"
#include "app/shell/FormMain.h"
#include "app/shell/FormOptions.h"
#include "app/shell/StopSignals.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"

namespace {

using namespace shell;
using testing_support::TempDir;

class EntryOrder : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SetProgramDirOverride(Program.QPath());
        engine::ForgetMissingTools();
    }
    void TearDown() override {
        H.reset();
        engine::SetProgramDirOverride({});
        StartArgs.reset();
        FormOptions = nullptr;
        FormProgress = nullptr;
        FormFileInfo = nullptr;
        FormErrors = nullptr;
        FormCmdLine = nullptr;
        FormAbout = nullptr;
        FormToolsInfo = nullptr;
        FormCheckUpdate = nullptr;
        FormListFileEdit = nullptr;
        bConverting = false;
    }

    // Runs the entry; the log holds its steps, and "analysis" when the run analyses a row (with the
    // number of secondary windows that exist by then, and whether the message loop runs). Step, when
    // set, sees each step after the log; Loop, when set, is the message loop.
    int Run(const QStringList& Args, bool Display) {
        StartArgs = Args;
        H = std::make_unique<testing_support::FormHarness>();
        TEntryHooks hooks;
        // The caption as the window's user (and a script) sees it when it shows and when the loop starts.
        hooks.OnStep = [this](const char* Step) {
            std::string step = Step;
            if (FormMain && (step == "shown" || step == "loop") &&
                FormMain->Caption().contains(QStringLiteral("Adding")))
                step += " (adding)";
            Log.push_back(step);
            if (Step_) Step_(Step);
        };
        hooks.OnMainCreated = [this](TFormMain* W) {
            engine::AppParams.ffmpeg = QStringLiteral(TW_FAKE_ENCODER);
            W->RunAnalyse = [this](const String& FileName, const String&) {
                const int windows = (FormOptions != nullptr) + (FormProgress != nullptr) + (FormFileInfo != nullptr) +
                                    (FormErrors != nullptr) + (FormCmdLine != nullptr) + (FormAbout != nullptr) +
                                    (FormToolsInfo != nullptr) + (FormCheckUpdate != nullptr) +
                                    (FormListFileEdit != nullptr);
                Log.push_back("analysis with " + std::to_string(windows) + " windows" +
                              (vcl::Application->Running() ? ", loop running" : ""));
                return shell_test::OneSecondOfOpus(FileName);
            };
        };
        hooks.RunLoop = [this] {
            Log.emplace_back("loop ran");
            if (Loop) Loop();
        };
        return RunEntry(Display, hooks);
    }

    // The message loop's work until the main window has closed (30 s at most); whether it closed.
    static bool PumpUntilTheWindowCloses() {
        QElapsedTimer clock;
        clock.start();
        while (FormMain && FormMain->Visible() && clock.elapsed() < 30000) {
            vcl::Application->ProcessMessages();
            QThread::msleep(5);
        }
        return FormMain && !FormMain->Visible();
    }
    std::function<void(const std::string&)> Step_;
    std::function<void()> Loop;
    TempDir Program, Dir;
    std::unique_ptr<testing_support::FormHarness> H;
    std::vector<std::string> Log;
};

const std::vector<std::string> TenWindows = {
    "window main",  "window options", "window progress",          "window file information", "window error log",
    "window command line", "window about", "window tools information", "window update check", "window output folders"};

// The path without a display (the run, then the close as with -AUTOCLOSE) is the unattended matrix's,
// run through the executable (UnattendedTest).
TEST_F(EntryOrder, AnUnattendedConvertRunsAfterEveryWindowAndBeforeTheLoop) {
    const QString input = Dir.Write(QStringLiteral("clip.webm"), QByteArray(1000, 'm'));
    EXPECT_EQ(Run({QStringLiteral("-AUTOCONVERT"), input}, true), 0);
    std::vector<std::string> steps = TenWindows;
    steps.insert(steps.end(), {"add", "convert", "analysis with 9 windows", "shown", "loop", "loop ran"});
    EXPECT_EQ(Log, steps);
    ASSERT_NE(FormMain, nullptr);
    EXPECT_TRUE(FormMain->HasRun);
    EXPECT_EQ(FormMain->LastRun.Failed, 0);
    EXPECT_TRUE(FormMain->Visible());
}

// With a display, the command line's files come once the window is on the screen, which says it is
// adding from the start until they are in.
TEST_F(EntryOrder, TheWindowShowsAddingBeforeTheCommandLinesFilesAreAdded) {
    const QString input = Dir.Write(QStringLiteral("clip.webm"), QByteArray(1000, 'm'));
    EXPECT_EQ(Run({input}, true), 0);
    std::vector<std::string> steps = TenWindows;
    steps.insert(steps.end(), {"shown (adding)", "add", "loop", "loop ran"});
    EXPECT_EQ(Log, steps);
    ASSERT_NE(FormMain, nullptr);
    EXPECT_EQ(FormMain->ng->RowCount(), 1);
}

// A window its user hides (to the tray, Ctrl+Shift+M) while the command line's files are added stays
// hidden once the message loop runs: the loop does not show it a second time.
TEST_F(EntryOrder, AWindowHiddenWhileTheFilesAreAddedStaysHidden) {
    const QString input = Dir.Write(QStringLiteral("clip.webm"), QByteArray(1000, 'm'));
    Step_ = [](const std::string& Step) {
        if (Step == "add") FormMain->Hide();
    };
    bool hiddenInLoop = false;
    Loop = [&hiddenInLoop] {
        vcl::Application->Terminate(); // the loop takes its messages, then ends
        vcl::Application->Run();
        hiddenInLoop = !FormMain->Visible();
    };
    EXPECT_EQ(Run({input}, true), 0);
    ASSERT_NE(FormMain, nullptr);
    EXPECT_TRUE(hiddenInLoop) << "the message loop showed the hidden window again";
}

// Whatever fails while the windows are made, an unattended run (no display, or -AUTOCONVERT) says so on
// standard error and converts nothing, with status 2: a window's creation that raised (the class library
// catches it) as much as an error out of the start itself. The window's user gets the error as before.
TEST_F(EntryOrder, AFailedStartEndsAnUnattendedRunWithStatusTwo) {
    const QString input = Dir.Write(QStringLiteral("clip.webm"), QByteArray(1000, 'm'));
    const auto handled = [](const std::string& Step) {
        if (Step != "window progress") return;
        try {
            throw rtl::Exception(QStringLiteral("List index out of bounds (99999)"));
        } catch (...) {
            vcl::Application->HandleException(nullptr); // as a window's creation handler that raised
        }
    };
    const auto raised = [](const std::string& Step) {
        if (Step == "window progress") throw std::runtime_error("List index out of bounds (99999)");
    };
    struct Case {
        const char* name;
        std::function<void(const std::string&)> fail;
        QStringList args;
        bool display;
    } cases[] = {
        {"handled, -AUTOCONVERT", handled, {QStringLiteral("-AUTOCONVERT"), input}, true},
        {"handled, no display", handled, {input}, false},
        {"raised, -AUTOCONVERT", raised, {QStringLiteral("-AUTOCONVERT"), QStringLiteral("-AUTOCLOSE"), input}, true},
        {"raised, no display", raised, {QStringLiteral("-AUTOCONVERT"), input}, false},
    };
    for (const Case& c : cases) {
        Log.clear();
        Step_ = c.fail;
        testing::internal::CaptureStderr();
        const int status = Run(c.args, c.display);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2) << c.name << "\n" << err;
        EXPECT_NE(err.find("Tunewright: the start failed: List index out of bounds (99999)\n"), std::string::npos)
            << c.name << "\n" << err;
        EXPECT_NE(err.find("Tunewright: nothing converted."), std::string::npos) << c.name;
        EXPECT_EQ(std::count(Log.begin(), Log.end(), "convert"), 0) << c.name;
        EXPECT_EQ(std::count(Log.begin(), Log.end(), "loop"), 0) << c.name;
        ASSERT_NE(FormMain, nullptr);
        EXPECT_FALSE(FormMain->HasRun) << c.name;
        TearDown();
        SetUp();
    }
    // With a display and no -AUTOCONVERT the error goes on as it did.
    Step_ = raised;
    EXPECT_THROW(Run({input}, true), std::runtime_error);
}

// A mistake on the command line of an unattended run: named, nothing added or converted, status 2, and
// the settings are not saved (the run closes as with -AUTOCLOSE).
TEST_F(EntryOrder, AMistakeStopsAnUnattendedRunWithoutSavingTheSettings) {
    const QString input = Dir.Write(QStringLiteral("clip.webm"), QByteArray(1000, 'm'));
    testing::internal::CaptureStderr();
    const int status = Run({QStringLiteral("-AUTOCONVERT"), QStringLiteral("-FOO"), input}, true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("Tunewright: unknown option \"-FOO\"; the options are -AUTOCONVERT"), std::string::npos) << err;
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "add"), 0);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "convert"), 0);
    EXPECT_FALSE(QFile::exists(Program.QFile(QStringLiteral("TunewrightApp.ini"))));
}

// The entry closes a window it will not wait for: without a display (an unattended run without -AUTOCLOSE
// too) as with -AUTOCLOSE, the settings not saved; after a stop signal that came before the window was
// shown, as Exit does, the settings saved. Without a display the run is written on the terminal, a line
// break in a name escaped there as in the list of outputs.
TEST_F(EntryOrder, TheEntryClosesTheWindowsItDoesNotShow) {
    const QString input = Dir.Write(QStringLiteral("cl\nip.webm"), QByteArray(1000, 'm'));
    const QString output = Dir.QFile(QStringLiteral("cl\nip.mp3"));
    const QString settings = Program.QFile(QStringLiteral("TunewrightApp.ini"));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run({QStringLiteral("-AUTOCONVERT"), input}, false), 0);
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    ASSERT_NE(FormMain, nullptr);
    EXPECT_TRUE(FormMain->HasRun);
    EXPECT_FALSE(QFile::exists(settings));
    EXPECT_TRUE(QFile::exists(output));
    EXPECT_EQ(out, engine::EscapeControlChars(output) + "\n");
    EXPECT_TRUE(err.contains("Input file: " + engine::EscapeControlChars(input) + "\nOutput file: " +
                             engine::EscapeControlChars(output) + "\nStatus: Please wait...\n"))
        << err.toStdString();
    EXPECT_TRUE(err.endsWith("Status: Done\n")) << err.toStdString();

    TearDown();
    SetUp();
    Step_ = [](const std::string& Step) {
        if (Step != "window output folders") return;
        InstallStopSignals(StopForSignal);
        ::raise(SIGHUP);
    };
    testing::internal::CaptureStderr();
    const int status = Run({input}, true);
    testing::internal::GetCapturedStderr();
    RemoveStopSignals();
    EXPECT_EQ(status, 128 + SIGHUP);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "shown"), 0);
    EXPECT_TRUE(QFile::exists(settings));
}

// A stop signal while the window waits for its user closes it as Exit does (the settings saved); the
// status says which signal ended it.
TEST_F(EntryOrder, AStopSignalClosesTheWindowAsExitDoes) {
    const QString settings = Program.QFile(QStringLiteral("TunewrightApp.ini"));
    ASSERT_FALSE(QFile::exists(settings));
    bool closedInLoop = false;
    Loop = [&closedInLoop] {
        InstallStopSignals(StopForSignal); // as the program does once the application object exists
        ::raise(SIGHUP);
        closedInLoop = PumpUntilTheWindowCloses();
    };
    testing::internal::CaptureStderr();
    const int status = Run({}, true);
    const std::string err = testing::internal::GetCapturedStderr();
    const int received = StopSignalReceived();
    RemoveStopSignals();
    EXPECT_EQ(received, SIGHUP);
    EXPECT_EQ(status, 128 + SIGHUP);
    ASSERT_NE(FormMain, nullptr);
    EXPECT_TRUE(closedInLoop) << "the window did not close";
    EXPECT_TRUE(QFile::exists(settings));
    EXPECT_NE(err.find("Tunewright: stopping (SIGHUP)."), std::string::npos) << err;
}

} // namespace

namespace {

// A stop signal while a window's run is under way stops the run as Abort does, and the window closes
// once the run has ended; one handled while the windows are still being made waits for them.
TEST_F(EntryOrder, AStopSignalDuringAWindowsRunClosesItOnceTheRunEnds) {
    const QString input = Dir.Write(QStringLiteral("abort.webm"), QByteArray(1000, 'm'));
    struct TRestore {
        engine::TFileAnalysis Saved = engine::AppParams.FileAnalysis;
        ~TRestore() { engine::AppParams.FileAnalysis = Saved; }
    } restore;
    bool raised = false, closedInLoop = false;
    Step_ = [](const std::string& Step) {
        // As if a stop were handled before the other windows exist: nothing is stopped or closed yet.
        if (Step == "window options") StopForSignal(SIGTERM);
        // The stand-in encoder reads this input as "wait for the quit key": no analysis runs it.
        if (Step == "window output folders") engine::AppParams.FileAnalysis = engine::faNone;
    };
    QTimer watch;
    watch.callOnTimeout([&raised] {
        if (raised || !FormMain || !FormMain->CurrentRun) return;
        raised = true;
        ::raise(SIGTERM);
    });
    Loop = [&] {
        InstallStopSignals(StopForSignal);
        watch.start(5);
        FormMain->actConvert->Execute();
        closedInLoop = PumpUntilTheWindowCloses();
    };
    testing::internal::CaptureStderr();
    const int status = Run({input}, true);
    const std::string err = testing::internal::GetCapturedStderr();
    RemoveStopSignals();
    ASSERT_TRUE(raised) << "no run was under way\n" << err;
    EXPECT_EQ(status, 128 + SIGTERM) << err;
    EXPECT_TRUE(closedInLoop) << "the window stayed open after the stopped run\n" << err;
    EXPECT_EQ(QString::fromStdString(err).count(QStringLiteral("Tunewright: stopping (SIGTERM).")), 1) << err;
}

// What a box raised now reaches: nobody but standard error, or the test's dialog hook.
TwMessageBoxProc CurrentBoxHandler() {
    const TwMessageBoxProc current = TwSetMessageBoxHandler(nullptr);
    TwSetMessageBoxHandler(current);
    return current;
}

// A silent unattended run with a display has nobody to click a box away: its boxes go to standard error
// and it goes on; once its window is shown to a user (no -AUTOCLOSE) and after the run, boxes are boxes
// again. A run that is not silent never touches them.
TEST_F(EntryOrder, OnlyASilentUnattendedRunAnswersItsBoxesOnStandardError) {
    const QString input = Dir.Write(QStringLiteral("clip.webm"), QByteArray(1000, 'm'));
    struct Case {
        const char* name;
        QStringList args;
        bool quietDuringTheRun;
    } cases[] = {
        {"silent", {QStringLiteral("-AUTOCONVERT"), QStringLiteral("-SILENT=1"), input}, true},
        {"not silent", {QStringLiteral("-AUTOCONVERT"), input}, false},
    };
    for (const Case& c : cases) {
        TwMessageBoxProc inLoop = nullptr;
        Step_ = [this](const std::string& Step) {
            if (Step != "convert") return;
            if (CurrentBoxHandler() != TwAnswerWithoutDisplay) H->Script({IDOK});
            vcl::Application->MessageBox(QStringLiteral("Cannot open file \"list.txt\""), QStringLiteral("Tunewright"));
        };
        Loop = [&inLoop] { inLoop = CurrentBoxHandler(); };
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(c.args, true), 0) << c.name;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("Tunewright: Cannot open file \"list.txt\"") != std::string::npos, c.quietDuringTheRun)
            << c.name << "\n" << err;
        EXPECT_EQ(H->Dialogs().size(), c.quietDuringTheRun ? 0u : 1u) << c.name;
        EXPECT_NE(inLoop, TwAnswerWithoutDisplay) << c.name << ": the shown window's boxes go to standard error";
        EXPECT_NE(inLoop, nullptr) << c.name << ": the test's dialog hook was dropped";
        EXPECT_EQ(CurrentBoxHandler(), inLoop) << c.name << ": the boxes were changed after the run";
        TearDown();
        SetUp();
    }
}

// -AUTOCLOSE with a display: a run that converted ends without showing its window; one that converted
// nothing shows it to its user (something went wrong before the run), unless it is silent, which ends as
// it would without a display.
TEST_F(EntryOrder, AutoCloseShowsTheWindowOnlyWhenARunThatIsNotSilentConvertedNothing) {
    const QString input = Dir.Write(QStringLiteral("clip.webm"), QByteArray(1000, 'm'));
    const QString absent = Dir.QFile(QStringLiteral("absent.webm"));
    const QString autoConvert = QStringLiteral("-AUTOCONVERT"), autoClose = QStringLiteral("-AUTOCLOSE");
    struct Case {
        const char* name;
        QStringList args;
        bool shown;
        int status;
    } cases[] = {
        {"converted", {autoConvert, autoClose, input}, false, 0},
        {"converted, silent", {autoConvert, autoClose, QStringLiteral("-SILENT=1"), input}, false, 0},
        {"nothing converted", {autoConvert, autoClose, absent}, true, 2},
        {"nothing converted, silent", {autoConvert, autoClose, QStringLiteral("-SILENT=1"), absent}, false, 2},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const int status = Run(c.args, true);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.name << "\n" << err;
        EXPECT_EQ(std::count(Log.begin(), Log.end(), "shown"), c.shown ? 1 : 0) << c.name << "\n" << err;
        Log.clear();
        TearDown();
        SetUp();
    }
}

} // namespace
