// Opening never runs a file: an executable script named like a WebM, opened through each path of the
// windows that opens a file or its folder, reaches the desktop's opener and never runs.
#include <gtest/gtest.h>

#include <functional>

#include "app/engine/Procs.h"
#include "app/shell/FormFileInfo.h"
#include "app/shell/FormMain.h"
#include "tests/support/ExecutableDecoy.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"

namespace {

using namespace shell;
using testing_support::ExecutableDecoy;

// An action's handler, whether or not the window's state has the action enabled just now.
void RunHandler(vcl::TAction* Action) {
    ASSERT_TRUE(Action->OnExecute());
    Action->OnExecute()(Action);
}

TEST(OpenNeverRuns, EveryPathThatOpensAFileHandsItToTheOpener) {
    testing_support::TempDir program;
    engine::SetProgramDirOverride(program.QPath());
    engine::ForgetMissingTools();
    StartArgs = QStringList();
    auto h = std::make_unique<testing_support::FormHarness>();
    TFormMain* main = h->Create<TFormMain>();
    main->AnalyseForRow = [](const String&, engine::TVideoFileInfo& Info, engine::TTagRec&) { Info.Duration = 60000; };
    main->ReadChapters = [](const String&, engine::TVideoFileInfo&) {};
    main->AnalyseSelected = [](const String&) { return engine::TVideoFileInfo(); };
    TFormFileInfo* info = h->Create<TFormFileInfo>();

    const ExecutableDecoy decoy;
    ASSERT_EQ(main->AddToList(decoy.File(), true), arAdded);
    engine::TVideoFileInfo facts;
    facts.FileName = decoy.File();
    info->UpdateList(facts, 1);
    info->Show(); // above the main window, where the clicks land
    h->Pump();
    engine::AppParams.OpenFileAfterIconClick = true;
    main->ng->SetSelectedRow(0);

    const struct {
        const char* Path;
        std::function<void()> Open;
        QString Opened;
    } cases[] = {
        {"file information: the file name", [&] { h->Click(info->lblFileName); }, decoy.File()},
        {"file information: the folder", [&] { h->Click(info->lblDirectory); }, decoy.Folder()},
        {"the list's icon", [&] { main->ng->OnCellClick(main->ng, colIcon, 0); }, decoy.File()},
        {"Explore directory", [&] { RunHandler(main->actExploreDirectory); }, decoy.Folder()},
        {"Open output directory",
         [&] {
             main->cbOutDir->SetText(decoy.Folder());
             RunHandler(main->actExploreOutDir);
         },
         decoy.Folder()},
        {"the bitrate list",
         [&] {
             engine::AppParams.AudioBitratesFile = decoy.File();
             main->btnBitrateInfo->OnClick(main->btnBitrateInfo);
         },
         decoy.File()},
    };
    for (const auto& c : cases) {
        decoy.Forget();
        c.Open();
        EXPECT_EQ(decoy.WaitForOpened(), QStringList{c.Opened}) << c.Path;
        EXPECT_FALSE(decoy.Ran()) << c.Path;
    }

    // Play with no player anywhere (none set, none beside the program, none on the PATH) does nothing.
    decoy.Forget();
    engine::AppParams.ffplay.clear();
    main->actPlay->Execute();
    EXPECT_FALSE(decoy.Ran());
    EXPECT_TRUE(decoy.Opened().isEmpty());

    h.reset();
    engine::ForgetMissingTools();
    engine::SetProgramDirOverride({});
    StartArgs.reset();
}

} // namespace
