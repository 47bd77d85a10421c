// Where the main window's profile dialogs open, and where a profile saved there is found again, when the
// program's folder cannot be written (installed read-only): beside the settings.
#include "app/shell/FormMain.h"

#include <gtest/gtest.h>

#include <QDir>

#include "app/engine/Procs.h"
#include "app/engine/Profiles.h"
#include "app/shell/CmdLine.h"
#include "tests/shell/ReadOnlyFolder.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"
#include "win/comdlg32/commdlg.h"

namespace {

using testing_support::FormHarness;
using testing_support::TempDir;

class ProfileFolders : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(Program.QFile("profiles"));
        Program.Write("profiles/EXTRACT.ini", "[MAIN]\nAppName=Tunewright\nAppVer=1.5\nType=EXTRACT\n\n[AUDIO]\nOutputFormat=extract\n");
        qputenv("XDG_CONFIG_HOME", Config.QPath().toUtf8());
        engine::SetProgramDirOverride(Program.QPath());
        engine::ForgetMissingTools();
    }
    void TearDown() override {
        H.reset();
        engine::SetProgramDirOverride({});
        shell::StartArgs.reset();
        qunsetenv("XDG_CONFIG_HOME");
    }
    // The folder a common dialog shows.
    static QString FolderShown(HWND Dialog) {
        WCHAR text[1024] = {};
        GetDlgItemTextW(Dialog, stc1, text, 1024);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
    }

    TempDir Program, Config;
    std::unique_ptr<FormHarness> H;
};

// Save and Load open in the user's profiles folder; a profile saved there by its bare name is listed at
// once (chosen in the profile box), is still listed at the next start beside the shipped one, and is
// what -PROFILE= finds by its name.
TEST_F(ProfileFolders, TheDialogsOpenWhereAProfileCanBeSavedAndFoundAgain) {
    const shell_test::ReadOnlyFolder readOnly(Program.QPath());
    if (!readOnly.Ok()) GTEST_SKIP() << "root may write in any folder, and none may be mounted here";
    const QString user = Config.QFile("tunewright/profiles");

    shell::StartArgs = QStringList();
    H = std::make_unique<FormHarness>();
    shell::TFormMain* w = H->Create<shell::TFormMain>();
    QString saveShown, loadShown;
    H->Script({FormHarness::Answer(IDOK, [&](const FormHarness::Dialog& d) {
        saveShown = FolderShown(d.window);
        SetDlgItemTextW(d.window, edt1, u"mine");
    })});
    w->actSaveProfile->Execute();
    EXPECT_EQ(saveShown, user);
    EXPECT_TRUE(QFile::exists(user + "/mine.ini"));
    ASSERT_EQ(w->cbProfileNew->Items()->Count(), 4);
    EXPECT_EQ(w->cbProfileNew->Items()->Strings(w->cbProfileNew->ItemIndex()), "mine");

    H->Script({FormHarness::Answer(IDCANCEL, [&](const FormHarness::Dialog& d) { loadShown = FolderShown(d.window); })});
    w->actLoadProfile->Execute();
    EXPECT_EQ(loadShown, user);

    // The next start lists it beside the shipped one.
    H.reset();
    H = std::make_unique<FormHarness>();
    w = H->Create<shell::TFormMain>();
    QStringList listed;
    for (const engine::TProfileInfo& p : w->Profiles.List) listed << p.FileName;
    QStringList expected{Program.QFile("profiles/EXTRACT.ini"), user + "/mine.ini"};
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
    QString reason;
    EXPECT_EQ(shell::FindProfileFile("mine", engine::ProfilesFolders(engine::AppParams), reason), user + "/mine.ini")
        << reason.toStdString();
}

} // namespace
