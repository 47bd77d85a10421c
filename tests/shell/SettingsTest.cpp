// The settings file's pieces outside the main window: column layout texts, the output-folder list
// file kept through a save and a load, and the combo box it fills.
#include "app/shell/Settings.h"

#include <gtest/gtest.h>

#include <QDir>

#include "app/engine/Procs.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"
#include "vcl/StdCtrls.h"

namespace {

using shell::String;
using testing_support::TempDir;

TEST(ColumnLayout, WrittenAsThreeNumbersAndReadOnlyWhenItIsExactlyThat) {
    engine::TColumnInfo ci;
    ci.Position = 4, ci.Width = 220, ci.Visible = true;
    EXPECT_EQ(shell::ColumnInfoToIniStr(ci), QStringLiteral("4,220,1"));
    ci.Visible = false;
    EXPECT_EQ(shell::ColumnInfoToIniStr(ci), QStringLiteral("4,220,0"));

    const std::tuple<const char*, bool, int, int, bool> cases[] = {
        {"4,220,1", true, 4, 220, true},   {" 2 , 80 , 0 ", true, 2, 80, false}, {"1,50,7", true, 1, 50, true},
        {"3,120", false, 0, 0, false},      {"3,120,1,1", false, 0, 0, false},   {"3,wide,1", false, 0, 0, false},
        {"", false, 0, 0, false},           {"-1,-5,0", true, -1, -5, false},
    };
    for (auto [text, ok, position, width, visible] : cases) {
        engine::TColumnInfo read;
        read.Position = 9, read.Width = 99, read.Visible = true;
        EXPECT_EQ(shell::ngTryIniStrToColumnInfo(QString::fromLatin1(text), read), ok) << text;
        if (!ok) continue;
        EXPECT_EQ(read.Position, position) << text;
        EXPECT_EQ(read.Width, width) << text;
        EXPECT_EQ(read.Visible, visible) << text;
    }
}

TEST(ColumnLayout, TakenOnlyWithAPositionOfTheGridAndAWidthUpToTheDesktop) {
    const std::tuple<int, int, bool> cases[] = {
        {0, 0, true},      {31, 1920, true},  {32, 40, false},         {-1, 34, false},
        {99999, 40, false}, {4, -1, false},   {4, 1921, false},        {2147483647, 2147483647, false},
    };
    for (auto [position, width, fits] : cases) {
        engine::TColumnInfo ci;
        ci.Position = position, ci.Width = width;
        EXPECT_EQ(shell::ColumnInfoFits(ci, 32, 1920), fits) << position << "," << width;
    }
    // A window's size: 0 up to the desktop's (its limits make a small one larger), else the current one.
    EXPECT_EQ(shell::WindowExtentFromIni(0, 1024, 1920), 0);
    EXPECT_EQ(shell::WindowExtentFromIni(1920, 1024, 1920), 1920);
    EXPECT_EQ(shell::WindowExtentFromIni(1921, 1024, 1920), 1024);
    EXPECT_EQ(shell::WindowExtentFromIni(-1, 1024, 1920), 1024);
}

TEST(OutputFolderList, SavedWithoutDuplicatesAndLoadedIntoTheCombo) {
    TempDir dir;
    engine::TAppParams params;
    params.ListFile_Directories = dir.QFile(QStringLiteral("data/sub/directories.ini"));
    engine::AddListFileItem(true, QStringLiteral("/music/out/"), params.ArrListOutputDirectories);
    engine::AddListFileItem(false, QStringLiteral("/music/old"), params.ArrListOutputDirectories);
    engine::AddListFileItem(true, QStringLiteral("/music/Out"), params.ArrListOutputDirectories);
    engine::AddListFileItem(true, QStringLiteral("/music/out"), params.ArrListOutputDirectories);
    engine::AddListFileItem(true, QStringLiteral("/music/kept/"), params.ArrListOutputDirectories);
    shell::SaveListFiles(params); // makes the missing folders
    QByteArray saved = testing_support::ReadFileBytes(params.ListFile_Directories);
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF;Encoding: UTF-8\r\n;\r\n;List of directories\r\n;\r\n")) << saved.left(80).toStdString();
    EXPECT_TRUE(saved.contains("/music/kept") && !saved.contains("/music/kept/")) << "saved without the trailing slash";
    // and a folder written with one by hand is read without it
    testing_support::WriteFileBytes(params.ListFile_Directories, saved.replace("/music/kept", "/music/kept/"));

    engine::TAppParams loaded;
    loaded.ListFile_Directories = params.ListFile_Directories;
    shell::LoadListFiles(loaded);
    QStringList folders;
    for (const auto& e : loaded.ArrListOutputDirectories) folders << e.ItemValue + (e.Active ? "" : " (off)");
    EXPECT_EQ(folders, QStringList({"/music/old (off)", "/music/Out", "/music/out", "/music/kept"})) << "paths compare exactly";

    testing_support::FormHarness h;
    auto* form = h.Create<vcl::TForm>();
    auto* combo = new vcl::TComboBox(form);
    combo->SetParent(form);
    combo->SetText(QStringLiteral("/typed/here"));
    shell::LoadComboList(combo, loaded.ArrListOutputDirectories);
    EXPECT_EQ(combo->Items()->Count(), 3);
    EXPECT_EQ(combo->Items()->Strings(0), QStringLiteral("/music/Out"));
    EXPECT_EQ(combo->Text(), QStringLiteral("/typed/here"));
}

// A list the close cannot write (its folder cannot be made, or the file not made there; not even root
// may write in /proc) is never dropped silently: the failure names the file and a reason, and an old list
// elsewhere is not touched.
TEST(OutputFolderList, ASaveThatFailsNamesTheFileAndTheReason) {
    TempDir dir;
    engine::TAppParams params;
    engine::AddListFileItem(true, QStringLiteral("/music/out"), params.ArrListOutputDirectories);
    QDir(dir.QPath()).mkpath(QStringLiteral("data"));
    const QString old = dir.Write(QStringLiteral("data/directories.ini"), "old");
    for (const QString& file : {QStringLiteral("/proc/tw-none/data/directories.ini"), QStringLiteral("/proc/tw-directories.ini"),
                               old + QStringLiteral("/directories.ini")}) {
        params.ListFile_Directories = file;
        try {
            shell::SaveListFiles(params);
            ADD_FAILURE() << "no failure for " << file.toStdString();
        } catch (const rtl::EFCreateError& e) {
            const QString named = "Cannot create file \"" + file + "\". ";
            EXPECT_TRUE(e.Message().startsWith(named) && e.Message().size() > named.size()) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(testing_support::ReadFileBytes(old), QByteArray("old"));
}

} // namespace
