// The settings file's pieces outside the main window: column layout texts, the output-folder list
// file kept through a save and a load, and the combo box it fills.
#include "app/shell/Settings.h"

#include <gtest/gtest.h>

#include <QDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include "app/engine/Procs.h"
#include "app/engine/Profiles.h"
#include "base/MemIniFile.h"
#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "rtl/SaveFile.h"
#include "tests/shell/ShellWindows.h"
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

// A settings file whose folder cannot be made is named with the reason the folder gave (sysfs refuses
// to make one: "Operation not permitted"), not the "No such file or directory" the save then meets.
TEST(SettingsFile, AFolderThatCannotBeMadeIsNamedWithItsOwnReason) {
    if (::mkdir("/sys/tw-settings", 0755) == 0 || errno != EPERM) {
        ::rmdir("/sys/tw-settings");
        GTEST_SKIP() << "/sys takes or refuses a new folder otherwise here";
    }
    const QString file = QStringLiteral("/sys/tw-settings/tunewright/TunewrightApp.ini");
    shell::TSettingsFile settings(file, [](base::TKwpMemIniFile& Ini) { Ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("Key"), QStringLiteral("1")); });
    try {
        settings.Save();
        ADD_FAILURE() << "no failure";
    } catch (const rtl::EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + file + "\". " + rtl::ErrorText(EPERM));
    }
}

// A folder the save cannot reach is not taken for a missing one: a name under a file, or in a loop of
// links, is refused with the look's own reason, never with the "File exists" of a folder made over it.
TEST(SettingsFile, AFolderThatCannotBeReachedIsNamedWithItsOwnReason) {
    TempDir dir;
    const QString file = dir.Write(QStringLiteral("file"), "x");
    ASSERT_EQ(::symlink(dir.File("loop").c_str(), dir.File("loop").c_str()), 0);
    const std::pair<QString, int> cases[] = {
        {file + QStringLiteral("/TunewrightApp.ini"), ENOTDIR},
        {file + QStringLiteral("/sub/TunewrightApp.ini"), ENOTDIR},
        {dir.QFile(QStringLiteral("loop/sub/TunewrightApp.ini")), ELOOP},
    };
    for (const auto& [name, reason] : cases) {
        const QString expected = "Cannot create file \"" + name + "\". " + rtl::ErrorText(reason);
        shell::TSettingsFile settings(name, [](base::TKwpMemIniFile& Ini) { Ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("Key"), QStringLiteral("1")); });
        engine::TAppParams list;
        list.ListFile_Directories = name;
        engine::AddListFileItem(true, QStringLiteral("/music/out"), list.ArrListOutputDirectories);
        for (const auto& save : std::initializer_list<std::function<void()>>{
                 [&] { settings.Save(); }, [&] { shell::SaveListChanges(list, {}); }}) {
            try {
                save();
                ADD_FAILURE() << "no failure for " << name.toStdString();
            } catch (const rtl::EFCreateError& e) {
                EXPECT_EQ(e.Message(), expected);
            }
        }
    }
    EXPECT_EQ(testing_support::ReadFileBytes(file), "x");
}

// A close keeps every line of the settings file it did not change as it was, in its place: its mark
// (one or none), comments (UTF-8 or Latin-1, before the first section or within one), blank lines,
// spacing and line ends; the changed key is written where it stood, a list replaced where it was, a new
// key after its section's last.
TEST(SettingsFile, ACloseKeepsEveryLineItDidNotChange) {
    for (const QByteArray mark : {QByteArray("\xEF\xBB\xBF"), QByteArray()}) {
        SCOPED_TRACE(mark.isEmpty() ? "without a mark" : "with a mark");
        TempDir dir;
        const QByteArray head = mark + "; my note: caf\xC3\xA9\r\n;r\xE9sum\xE9 in Latin-1\n\r\n[MAIN]\r\n"
                                       "  ; within the section\r\nLeft = 40 \r\n";
        const QByteArray tail = "RowHeight=20\n\n; before the list\r\n[MetaData_Comment]\r\n";
        const QByteArray end = "; after the list\r\n\r\n[Other]\r\nKey=x";
        const QString name =
            dir.Write(QStringLiteral("TunewrightApp.ini"),
                      head + "Top=30\r\n" + tail + "Line_001=[one]\r\nLine_002=[two]\r\n" + end);
        int top = 30;
        QString comment = QStringLiteral("one\r\ntwo");
        bool added = false;
        shell::TSettingsFile settings(name, [&](base::TKwpMemIniFile& Ini) {
            Ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("Left"), 40);
            Ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("Top"), top);
            Ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("RowHeight"), 20);
            if (added) Ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("New"), QStringLiteral("n"));
            rtl::TStringList lines;
            lines.SetText(comment);
            Ini.WriteStrings(QStringLiteral("MetaData_Comment"), &lines, 200, false);
        });
        settings.Start();
        top = 31;
        EXPECT_TRUE(settings.Save());
        EXPECT_EQ(testing_support::ReadFileBytes(name).toStdString(),
                  (head + "Top=31\r\n" + tail + "Line_001=[one]\r\nLine_002=[two]\r\n" + end).toStdString());
        comment = QStringLiteral("three");
        added = true;
        EXPECT_TRUE(settings.Save());
        EXPECT_EQ(testing_support::ReadFileBytes(name).toStdString(),
                  (head + "Top=31\r\n" +
                   QByteArray(tail).replace("RowHeight=20\n", "RowHeight=20\nNew=n\r\n") +
                   "Line_001=[three]\r\n" + end)
                      .toStdString());
    }
}

// Another copy that keeps the lock past the wait (hung in its close, or a file system whose locks never
// come back) costs this close nothing: the save goes on without the lock and lays its change over the
// file as it is, every other line kept.
TEST(SettingsFile, ALockKeptPastTheWaitCostsNoChange) {
    TempDir dir;
    const QString name = dir.Write(QStringLiteral("TunewrightApp.ini"), "; kept\r\n[MAIN]\r\nLeft=1\r\nTop=1\r\n");
    int left = 1;
    shell::TSettingsFile settings(name, [&](base::TKwpMemIniFile& Ini) { Ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("Left"), left); });
    settings.Start();
    const int holder = ::open(dir.File(".TunewrightApp.ini.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    int64_t now = 0; // a second passes at each look at the clock
    rtl::SetFileLockClock([&] { return now += 1000; });
    left = 2;
    const bool saved = settings.Save();
    rtl::SetFileLockClock({});
    ::close(holder);
    EXPECT_TRUE(saved);
    EXPECT_EQ(testing_support::ReadFileBytes(name), QByteArray("; kept\r\n[MAIN]\r\nLeft=2\r\nTop=1\r\n"));
}

// Two copies closing at once: each save reads the file, lays its change over it and replaces it while
// holding the file's lock, so the other's save, started between this one's read and its write, waits
// and then lays its own change over this one's: both changes are kept, in the settings and in the list.
TEST(SettingsFile, SavesThatMeetKeepEachOthersChanges) {
    TempDir dir;
    const QString name = dir.Write(QStringLiteral("TunewrightApp.ini"), "[MAIN]\r\nLeft=1\r\nTop=1\r\n");
    int left = 1, top = 1;
    shell::TSettingsFile first(name, [&](base::TKwpMemIniFile& Ini) { Ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("Left"), left); });
    shell::TSettingsFile second(name, [&](base::TKwpMemIniFile& Ini) { Ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("Top"), top); });
    first.Start();
    second.Start();
    left = 2, top = 3;
    // The other save runs on its own thread; this one waits for it a while (it is held at the lock, or
    // done when there is none) before it writes.
    auto meanwhile = [](std::function<void()> Other) {
        return [Other, done = std::make_shared<std::future<void>>()]() mutable {
            *done = std::async(std::launch::async, Other);
            done->wait_for(std::chrono::seconds(1));
        };
    };
    first.SetAfterRead(meanwhile([&] { second.Save(); }));
    EXPECT_TRUE(first.Save());
    first.SetAfterRead({});
    // the other save has ended by now: the future's destructor waited for it
    base::TKwpMemIniFile ini(name, rtl::TEncoding::UTF8());
    EXPECT_EQ(ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("Left"), String()), "2");
    EXPECT_EQ(ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("Top"), String()), "3");

    engine::TAppParams one, two;
    one.ListFile_Directories = two.ListFile_Directories = dir.QFile(QStringLiteral("data/directories.ini"));
    engine::AddListFileItem(true, QStringLiteral("/music/first"), one.ArrListOutputDirectories);
    shell::SaveListFiles(one);
    const engine::TListFileArray atStart = one.ArrListOutputDirectories;
    two.ArrListOutputDirectories = atStart;
    engine::AddListFileItem(true, QStringLiteral("/music/one"), one.ArrListOutputDirectories);
    engine::AddListFileItem(true, QStringLiteral("/music/two"), two.ArrListOutputDirectories);
    EXPECT_TRUE(shell::SaveListChanges(one, atStart, true, meanwhile([&] { shell::SaveListChanges(two, atStart); })));
    engine::TAppParams read;
    read.ListFile_Directories = one.ListFile_Directories;
    shell::LoadListFiles(read);
    QStringList folders;
    for (const auto& e : read.ArrListOutputDirectories) folders << e.ItemValue;
    EXPECT_EQ(folders, QStringList({"/music/first", "/music/one", "/music/two"}));
}

// Two copies of the program on one settings folder: this window (the older one) started on a list of
// one folder; the newer copy's close then wrote its own additions and settings, and this window closes
// last. It writes over the files only what it changed itself, laid over what they hold by then.
class TwoCopies : public shell_test::ShellWindows {
protected:
    void SetUp() override {
        engine::TListFileArray list;
        engine::AddListFileItem(true, QStringLiteral("/music/first"), list);
        engine::AddListFileItem(true, QStringLiteral("/music/off"), list);
        QDir(Program.QPath()).mkpath(QStringLiteral("data"));
        ASSERT_TRUE(engine::SaveListFile(Program.QFile("data/directories.ini"), list, true, String(), true));
        Program.Write("TunewrightApp.ini", "[MAIN]\r\nLeft=40\r\nTop=30\r\nRowHeight=20\r\nKeepFileDates="
                                           "0\r\n[MetaData_Comment]\r\nLine_001=[one]\r\n");
        ShellWindows::SetUp();
    }
    // What the newer copy's close leaves: a folder added, the comment and a key changed, its profile.
    void NewerCopyCloses() {
        engine::TAppParams newer;
        newer.ListFile_Directories = engine::AppParams.ListFile_Directories;
        shell::LoadListFiles(newer);
        engine::AddListFileItem(true, QStringLiteral("/music/second"), newer.ArrListOutputDirectories);
        shell::SaveListFiles(newer);
        base::TKwpMemIniFile ini(engine::AppParams.IniName, rtl::TEncoding::UTF8());
        ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("RowHeight"), 31);
        rtl::TStringList comment;
        comment.SetText(QStringLiteral("newer\r\ntwo lines"));
        ini.WriteStrings(QStringLiteral("MetaData_Comment"), &comment, 200, false);
        ini.UpdateFile();
        engine::TEncoderPanel panel;
        panel.cbAudioChannels.SetItemIndex(2);
        engine::SaveProfile(panel, engine::AppParams.LastProfileFile, QStringLiteral("last"), String());
    }
    static QStringList Folders() {
        engine::TAppParams read;
        read.ListFile_Directories = engine::AppParams.ListFile_Directories;
        shell::LoadListFiles(read);
        QStringList folders;
        for (const auto& e : read.ArrListOutputDirectories)
            folders << e.ItemValue + (e.Active ? "" : " (off)");
        return folders;
    }
    // The window's close leaves the settings, the folder list and the last profile byte for byte.
    void ExpectCloseLeavesTheFiles() {
        const engine::TAppParams& p = engine::AppParams;
        const QString files[] = {p.IniName, p.ListFile_Directories, p.LastProfileFile};
        QByteArray written[3];
        for (int i = 0; i < 3; ++i) written[i] = testing_support::ReadFileBytes(files[i]);
        Main->Close();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(testing_support::ReadFileBytes(files[i]).toStdString(), written[i].toStdString())
                << files[i].toStdString();
    }
    static QString Key(const char* Section, const char* Name) {
        base::TKwpMemIniFile ini(engine::AppParams.IniName, rtl::TEncoding::UTF8());
        return ini.ReadString(QString::fromLatin1(Section), QString::fromLatin1(Name),
                              QStringLiteral("(none)"));
    }
};

TEST_F(TwoCopies, TheOlderClosingLastKeepsWhatTheNewerSavedAndWritesOnlyItsOwnChanges) {
    // Nothing changed here: the close leaves every file as the newer copy wrote it.
    Main->Show();
    NewerCopyCloses();
    ExpectCloseLeavesTheFiles();
    EXPECT_EQ(Folders(), QStringList({"/music/first", "/music/off", "/music/second"}));
}

TEST_F(TwoCopies, TheOlderClosingLastLaysItsChangesOverTheNewersFiles) {
    engine::TAppParams& p = engine::AppParams;
    Main->Show();
    // This window removes a folder, switches one off and adds one, and changes a key and the comment.
    p.ArrListOutputDirectories.erase(p.ArrListOutputDirectories.begin());
    p.ArrListOutputDirectories[0].Active = false;
    engine::AddListFileItem(true, QStringLiteral("/music/third"), p.ArrListOutputDirectories);
    Main->KeepFileDates = true;
    Main->TagPanel.meTagComment = QStringLiteral("older");
    NewerCopyCloses();
    Main->Close();
    EXPECT_EQ(Folders(), QStringList({"/music/off (off)", "/music/second", "/music/third"}));
    EXPECT_EQ(Key("MAIN", "KeepFileDates"), "1");
    EXPECT_EQ(Key("MAIN", "RowHeight"), "31") << "the newer copy's, which this window never changed";
    EXPECT_EQ(Key("MetaData_Comment", "Line_001"), "[older]");
    EXPECT_EQ(Key("MetaData_Comment", "Line_002"), "(none)") << "a list is one value: replaced whole";
    base::TKwpMemIniFile profile(p.LastProfileFile, rtl::TEncoding::UTF8());
    EXPECT_EQ(profile.ReadInteger(QStringLiteral("Audio"), QStringLiteral("AudioChannels"), -1), 2);
}

// An unattended run writes no settings file and no last profile, but the folder list gets what it
// changed, as at every close; one that changed nothing writes nothing.
TEST_F(TwoCopies, AnUnattendedCloseWritesOnlyTheFolderItAdded) {
    engine::TAppParams& p = engine::AppParams;
    p.RunParams.bAutoClose = true;
    engine::AddListFileItem(true, QStringLiteral("/music/unattended"), p.ArrListOutputDirectories);
    Main->KeepFileDates = true;
    NewerCopyCloses();
    const QByteArray settings = testing_support::ReadFileBytes(p.IniName);
    const QByteArray profile = testing_support::ReadFileBytes(p.LastProfileFile);
    Main->Close();
    EXPECT_EQ(Folders(), QStringList({"/music/first", "/music/off", "/music/second", "/music/unattended"}));
    EXPECT_EQ(testing_support::ReadFileBytes(p.IniName), settings);
    EXPECT_EQ(testing_support::ReadFileBytes(p.LastProfileFile), profile);
}

TEST_F(TwoCopies, AnUnattendedCloseThatChangedNothingWritesNoFile) {
    engine::AppParams.RunParams.bAutoClose = true;
    Main->KeepFileDates = true;
    NewerCopyCloses();
    ExpectCloseLeavesTheFiles();
}

// A save of a name as long as the folder takes goes through, also through the window's own saves.
TEST_F(TwoCopies, AFileListOfTheLongestNameIsSaved) {
    const QString list = Dir.QFile(QString(251, u'l') + ".lst");
    Main->SaveFileList(list);
    EXPECT_TRUE(QFile::exists(list));
}

} // namespace
