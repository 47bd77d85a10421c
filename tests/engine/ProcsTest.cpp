// Application parameters, tool location, folder list files and the small helpers.
#include "app/engine/Procs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>

#include "app/engine/MediaInfoDll.h"
#include "rtl/Files.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFileBytes;

// ---- defaults ------------------------------------------------------------------------------------------

TEST(AppParams, DefaultsLiveBesideTheProgram) {
    // The defaults are built from the program folder, so a fixed one makes them predictable. The
    // override holds for the whole process and is taken back right after the call, before any
    // check.
    engine::SetProgramDirOverride(QStringLiteral("/opt/tw"));
    engine::TAppParams p;
    // Leftovers are planted in a text and in a list to show that InitAppParams resets the record
    // and does not merely fill in what is empty.
    p.LogDir = QStringLiteral("stale");
    p.ArrListOutputDirectories.push_back({true, QStringLiteral("/x")});
    engine::InitAppParams(p);
    engine::SetProgramDirOverride({});
    EXPECT_EQ(p.ffmpeg, "/opt/tw/tools/FFmpeg64/ffmpeg");
    EXPECT_EQ(p.MediaInfoDll, "/opt/tw/tools/MediaInfo64/libmediainfo.so.0");
    EXPECT_EQ(p.IniName, "/opt/tw/TunewrightApp.ini");
    EXPECT_EQ(p.LastProfileFile, "/opt/tw/profiles/__Last.ini");
    EXPECT_EQ(p.ListFile_Directories, "/opt/tw/data/directories.ini");
    EXPECT_EQ(p.FileAnalysis, engine::faFull);
    EXPECT_TRUE(p.SplitChapters);
    EXPECT_EQ(p.RunParams.Overwrite, engine::opRename);
    EXPECT_EQ(p.RunParams.Silent, 0);
    EXPECT_TRUE(p.RunParams.bSaveHtml);
    EXPECT_TRUE(p.OpenFileAfterIconClick);
    EXPECT_TRUE(p.DragAcceptDirectories);
    EXPECT_EQ(p.StyleName, "Windows");
    EXPECT_EQ(p.ColorError, 0x4B5FE7);
    EXPECT_TRUE(p.LogDir.isEmpty());
    EXPECT_TRUE(p.ArrListOutputDirectories.empty());
}

TEST(VideoFileInfo, ClearedRecordHasNoStreamsAndUnknownChapterTimes) {
    auto info = std::make_unique<engine::TVideoFileInfo>();
    info->NumberOfAudioStreams = 3;
    // Dirties one chapter in the middle of the array; the loop below then looks at each entry, not
    // just the first.
    info->Chapters[7].StartTimeMs = 5;
    info->Clear();
    EXPECT_EQ(info->NumberOfAudioStreams, 0);
    EXPECT_EQ(info->ChapterCount, 0);
    // Unknown is -1 and not 0, because a chapter may well start at 0 ms.
    for (const auto& c : info->Chapters)
        EXPECT_TRUE(c.StartTimeMs == -1 && c.EndTimeMs == -1 && c.DurationMs == -1);
    EXPECT_EQ(info->AudioStreams.size(), 98u);
    // A name that is too long is cut without an error: 600 characters go in and 511 stay, so the
    // stored name is then no longer the file's.
    info->SetFileName(QString(600, QChar('a')));
    EXPECT_EQ(info->FileName.size(), 511);
}

// ---- tool location -------------------------------------------------------------------------------------

// A program folder <root>/Apps/Conv with its own tools folder, and an empty PATH while it lives.
class ToolLocation : public ::testing::Test {
protected:
    void SetUp() override {
        Root = Dir.QPath();
        // Two levels below the root, so that folders around the program, such as Apps/_common and
        // Apps/tools, still lie inside the temporary folder.
        Program = Root + QStringLiteral("/Apps/Conv");
        QDir().mkpath(Program);
        QDir().mkpath(Root + QStringLiteral("/bin"));
        OldPath = qgetenv("PATH");
        // Replaces the PATH instead of adding to it; otherwise tools installed on the machine
        // would be found and the results would depend on it.
        qputenv("PATH", (Root + QStringLiteral("/bin")).toUtf8());
        OldLibs = engine::SystemLibraryPath;
        // The same shielding for libraries: the folder is not even created until a test needs it.
        engine::SystemLibraryPath = {Root + QStringLiteral("/lib")};
        engine::SetProgramDirOverride(Program);
        // Must come after the override, since the default tool paths are derived from the program
        // folder at this moment.
        engine::InitAppParams(Params);
        engine::ForgetMissingTools(); // each test is a run of its own
    }
    // The PATH, the library path and the override are shared by the whole process and would leak
    // into later tests. The record of missing tools is cleared in SetUp instead.
    void TearDown() override {
        qputenv("PATH", OldPath);
        engine::SystemLibraryPath = OldLibs;
        engine::SetProgramDirOverride({});
    }

    // Creates the folders, the file and its execute right, and returns the path so that it can be
    // assigned to a parameter directly. The content is never run by the tests that only look for a
    // file.
    QString Exe(const QString& Path) {
        QDir().mkpath(QFileInfo(Path).absolutePath());
        WriteFileBytes(Path, "#!/bin/sh\n");
        chmod(Path.toUtf8().constData(), 0755);
        return Path;
    }
    // Writes a .ver file with the three values a search compares: tool, bits and version. It names
    // no path; the tool itself is expected in the same folder, so tests put it there with Exe.
    void Descriptor(const QString& Folder, const QString& File, const QByteArray& Tool,
                    const QByteArray& Bits, const QByteArray& Ver) {
        QDir().mkpath(Folder);
        WriteFileBytes(Folder + u'/' + File,
                       "[MAIN]\r\ntool=" + Tool + "\r\nbits=" + Bits + "\r\nver=" + Ver + "\r\n");
    }

    TempDir Dir;
    QString Root, Program;
    QByteArray OldPath;
    QStringList OldLibs;
    engine::TAppParams Params;
};

TEST_F(ToolLocation, NothingFoundGivesEmptyPaths) {
    EXPECT_EQ(engine::GetFFmpegExe(Params), "");
    EXPECT_EQ(engine::GetFFplayExe(Params), "");
    EXPECT_EQ(engine::GetFFprobeExe(Params), "");
    EXPECT_EQ(engine::GetMediaInfoDll(Params), "");
    // The parameter held the default path under tools until the search; a search that finds
    // nothing empties it and does not leave a path to a missing file.
    EXPECT_EQ(Params.ffmpeg, "");
    EXPECT_EQ(Params.MediaInfoDll, "");
}

TEST_F(ToolLocation, DebiansProgramsOnThePathAreTheLastResort) {
    for (const char* tool : {"ffmpeg", "ffplay", "ffprobe"}) Exe(Root + QStringLiteral("/bin/") + QLatin1String(tool));
    EXPECT_EQ(engine::GetFFmpegExe(Params), Root + QStringLiteral("/bin/ffmpeg"));
    EXPECT_EQ(engine::GetFFplayExe(Params), Root + QStringLiteral("/bin/ffplay"));
    EXPECT_EQ(engine::GetFFprobeExe(Params), Root + QStringLiteral("/bin/ffprobe"));
    // The path found is also stored in the parameter, so later code can read it there.
    EXPECT_EQ(Params.ffplay, Root + QStringLiteral("/bin/ffplay"));
}

TEST_F(ToolLocation, ConfiguredPathWinsOverTheToolsFolder) {
    Exe(Program + QStringLiteral("/tools/FFmpeg64/ffmpeg"));
    Params.ffmpeg = Exe(Root + QStringLiteral("/elsewhere/ffmpeg"));
    EXPECT_EQ(engine::GetFFmpegExe(Params), Root + QStringLiteral("/elsewhere/ffmpeg"));
    // A configured path counts only while its file exists. Here it does not, so the tools folder
    // is next, and the stale setting is overwritten with what was found.
    Params.ffmpeg = Root + QStringLiteral("/missing/ffmpeg");
    EXPECT_EQ(engine::GetFFmpegExe(Params), Program + QStringLiteral("/tools/FFmpeg64/ffmpeg"));
    EXPECT_EQ(Params.ffmpeg, Program + QStringLiteral("/tools/FFmpeg64/ffmpeg"));
}

TEST_F(ToolLocation, DescriptorsInTheCommonFolderBeforeThePath) {
    // The tool also lies on the PATH, so the result shows which place comes first and not just
    // that the descriptor works.
    Exe(Root + QStringLiteral("/bin/ffmpeg"));
    const QString common = Root + QStringLiteral("/Apps/_common/ff");
    // The descriptor says "FFmpeg" and "n-100739" where others here say "ffmpeg" and "N-100739";
    // both forms are found, so upper and lower case do not matter in the tool and version values.
    Descriptor(common, QStringLiteral("ffmpeg.ver"), "FFmpeg", "64", "n-100739-gda607832b5");
    Exe(common + QStringLiteral("/ffmpeg"));
    EXPECT_EQ(engine::GetFFmpegExe(Params), common + QStringLiteral("/ffmpeg"));
}

TEST_F(ToolLocation, DescriptorsOfAnotherBuildAreIgnored) {
    Exe(Root + QStringLiteral("/bin/ffprobe"));
    const QString a = Root + QStringLiteral("/Apps/_common/a"), b = Root + QStringLiteral("/Apps/_common/b");
    // Each descriptor is wrong in one value only: the first has the expected version but 32 bits,
    // the second 64 bits but another version. Both values must match for a folder to be taken.
    Descriptor(a, QStringLiteral("ffprobe.ver"), "ffprobe", "32", "N-100739-gda607832b5");
    Exe(a + QStringLiteral("/ffprobe"));
    Descriptor(b, QStringLiteral("ffprobe.ver"), "ffprobe", "64", "N-1");
    Exe(b + QStringLiteral("/ffprobe"));
    EXPECT_EQ(engine::GetFFprobeExe(Params), Root + QStringLiteral("/bin/ffprobe")); // the PATH, last
}

TEST_F(ToolLocation, LibraryFromItsDescriptorOrTheSystemLibraryPath) {
    // The comma operator makes the folder before the path is handed over for writing. Three
    // letters are enough content, because the search goes by the file's presence and does not load
    // it.
    WriteFileBytes(
        (QDir().mkpath(Root + QStringLiteral("/lib")), Root + QStringLiteral("/lib/libmediainfo.so.0")),
        "ELF");
    EXPECT_EQ(engine::GetMediaInfoDll(Params), Root + QStringLiteral("/lib/libmediainfo.so.0"));
    const QString shared = Root + QStringLiteral("/Apps/tools/mi"); // beside the program, not in _common
    Descriptor(shared, QStringLiteral("MediaInfo.ver"), "MediaInfo", "64", "20.09.0.0");
    WriteFileBytes(shared + QStringLiteral("/libmediainfo.so.0"), "ELF");
    // The first search stored the system library here, and as a configured path that exists it
    // would win again. Emptying it lets the descriptor show that it comes before the system
    // library path.
    Params.MediaInfoDll.clear();
    engine::ForgetMissingTools(); // the next run
    EXPECT_EQ(engine::GetMediaInfoDll(Params), shared + QStringLiteral("/libmediainfo.so.0"));
}

TEST_F(ToolLocation, AToolFoundMissingIsNotSearchedForAgainInTheSameRun) {
    // This failed search is what gets remembered; the descriptor and the program are added only
    // afterwards.
    EXPECT_EQ(engine::GetFFplayExe(Params), "");
    const QString common = Root + QStringLiteral("/Apps/_common/ff");
    Descriptor(common, QStringLiteral("ffplay.ver"), "ffplay", "64", "N-100739-gda607832b5");
    Exe(common + QStringLiteral("/ffplay"));
    // The tool could now be found through its descriptor, but that search is skipped until
    // ForgetMissingTools is called.
    EXPECT_EQ(engine::GetFFplayExe(Params), "");
    // The other places are still looked at, and the other tools are searched for.
    Exe(Program + QStringLiteral("/tools/FFmpeg64/ffplay"));
    EXPECT_EQ(engine::GetFFplayExe(Params), Program + QStringLiteral("/tools/FFmpeg64/ffplay"));
    // Both the file and the stored path have to go, so that the descriptor is the one place left
    // that could give ffplay.
    QFile::remove(Program + QStringLiteral("/tools/FFmpeg64/ffplay"));
    Params.ffplay.clear();
    // ffmpeg was not looked for before in this test, so no miss is on record for it and its
    // descriptor is read. The memory is kept for each tool, not for the search as a whole.
    Descriptor(common, QStringLiteral("ffmpeg.ver"), "ffmpeg", "64", "N-100739-gda607832b5");
    Exe(common + QStringLiteral("/ffmpeg"));
    EXPECT_EQ(engine::GetFFmpegExe(Params), common + QStringLiteral("/ffmpeg"));
    // With the record cleared, the descriptor written earlier is found at last.
    engine::ForgetMissingTools();
    EXPECT_EQ(engine::GetFFplayExe(Params), common + QStringLiteral("/ffplay"));
}

// The version shown is what the program found prints for -version; a program that cannot run, prints
// nothing or does not finish shows none.
TEST_F(ToolLocation, AToolsVersionIsWhatItPrintsWhenItFinishes) {
    // In the first case the word after "version" is taken and the rest, with the second line, is
    // dropped. The second prints just an empty line. In the third, exec puts sleep in the place of
    // the shell, so ending the process leaves no child behind; sleep needs its full path because
    // the fixture's PATH does not hold it.
    const struct {
        const char* Script;
        const char* Version;
    } cases[] = {
        {"echo 'ffmpeg version 6.1.1-3 Copyright (c) 2000-2023'; echo 'built with gcc'", "6.1.1-3"},
        {"echo", ""},
        {"echo 'ffmpeg version 9'; exec /bin/sleep 60", ""}, // killed after its time-out, its line not read
    };
    int n = 0;
    for (const auto& c : cases) {
        // Exe gives the file its execute right and a bare script; the next line replaces only the
        // content. A new name for each case keeps the runs apart.
        const QString exe = Exe(Root + QStringLiteral("/bin/tool%1").arg(n++));
        WriteFileBytes(exe, QByteArray("#!/bin/sh\n") + c.Script + '\n');
        EXPECT_EQ(engine::ToolVersion(exe), QString::fromUtf8(c.Version)) << c.Script;
    }
    const QString plain = Root + QStringLiteral("/bin/plain");
    WriteFileBytes(plain, "#!/bin/sh\necho 'version 1'\n"); // not executable
    EXPECT_EQ(engine::ToolVersion(plain), "");
    EXPECT_EQ(engine::ToolVersion({}), "");
    // tool0 was written to the bin folder that is on the PATH, so the empty answer comes from not
    // looking there and not from a missing file.
    EXPECT_EQ(engine::ToolVersion(QStringLiteral("tool0")), ""); // a name, not a file: not looked up on the PATH
}

// About shows the version the analysis library says of itself, or none when it does not load.
TEST(MediaInfoLibVersion, WhatTheLibrarySaysOrNone) {
    engine::UnloadMediaInfoLib(); // the binding keeps the first library it loads
    TempDir dir;
    EXPECT_EQ(engine::MediaInfoLibVersion(QString()), "");
    // A file that exists but cannot be loaded gives no version, and the failed attempt does not
    // stop the next call from loading a real library.
    EXPECT_EQ(engine::MediaInfoLibVersion(dir.Write(QStringLiteral("libmediainfo.so.0"), "not a library\n")), "");
    // The macro must be a string literal holding the library's path, since QStringLiteral accepts
    // nothing else.
    EXPECT_EQ(engine::MediaInfoLibVersion(QStringLiteral(TW_FAKE_MEDIAINFO_FULL)), "23.04");
    // Lets go of this library so that a later test can load its own.
    engine::UnloadMediaInfoLib();
}

// A file on the PATH that may not be run is passed over for the next folder's.
TEST_F(ToolLocation, OnlyAProgramThatMayRunIsTakenFromThePath) {
    QDir().mkpath(Root + QStringLiteral("/first"));
    WriteFileBytes(Root + QStringLiteral("/first/ffprobe"), "#!/bin/sh\n"); // not executable
    Exe(Root + QStringLiteral("/bin/ffprobe"));
    // The folder with the file that may not be run stands first, so a search that checked only for
    // existence would return that one. TearDown restores the PATH.
    qputenv("PATH", (Root + QStringLiteral("/first:") + Root + QStringLiteral("/bin")).toUtf8());
    EXPECT_EQ(engine::GetFFprobeExe(Params), Root + QStringLiteral("/bin/ffprobe"));
}

// The PATH and the library path are split on their bytes: a folder whose name is not UTF-8 (Latin-1
// here) is searched under that very name, among folders of other names.
TEST_F(ToolLocation, SearchPathFoldersKeepTheBytesOfTheirNames) {
    // The byte E9 followed by nothing is not valid UTF-8, so the name is kept as bytes here and
    // not as a QString literal.
    const QByteArray odd = QFile::encodeName(Root) + "/caf\xe9";
    // mkdir makes one level at a time, so the outer folder has to come first in the list.
    for (const QByteArray& folder : {odd, odd + "/lib"}) ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    WriteFileBytes(rtl::FromNative(odd + "/ffprobe"), "#!/bin/sh\n");
    ASSERT_EQ(::chmod((odd + "/ffprobe").constData(), 0755), 0);
    WriteFileBytes(rtl::FromNative(odd + "/lib/libmediainfo.so.0"), "ELF");
    // Tells a variable that was not set from one set to an empty text, so that it can be removed
    // again instead of being left behind empty.
    const std::optional<QByteArray> oldLibs =
        qEnvironmentVariableIsSet("LD_LIBRARY_PATH") ? std::optional(qgetenv("LD_LIBRARY_PATH")) : std::nullopt;
    // The double colon leaves an empty entry in the middle; the search has to go on past it to
    // reach the last folder.
    qputenv("PATH", QFile::encodeName(Root) + "/bin::" + odd);
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(Root) + "/none:" + odd + "/lib");
    // Both results are taken before the environment is put back and checked only afterwards.
    // TearDown restores the PATH but not LD_LIBRARY_PATH, which is why this test does that itself.
    const QByteArray probe = rtl::Native(engine::GetFFprobeExe(Params));
    const QByteArray library = rtl::Native(engine::GetMediaInfoDll(Params));
    if (oldLibs) qputenv("LD_LIBRARY_PATH", *oldLibs);
    else qunsetenv("LD_LIBRARY_PATH");
    EXPECT_EQ(probe, odd + "/ffprobe");
    EXPECT_EQ(library, odd + "/lib/libmediainfo.so.0");
}

// Debian keeps its libraries in the multiarch folders; they are searched before the plain ones.
TEST(AppParams, TheSystemLibraryPathHasTheMultiarchFolders) {
#if defined(__x86_64__)
    const QStringList& dirs = engine::SystemLibraryPath;
    const qsizetype multiarch = dirs.indexOf(QStringLiteral("/usr/lib/x86_64-linux-gnu"));
    // indexOf gives -1 for a missing folder, and -1 would pass the comparison below, so the test
    // has to stop here in that case. A missing /usr/lib makes that comparison fail.
    ASSERT_GE(multiarch, 0) << dirs.join(u':').toStdString();
    EXPECT_LT(multiarch, dirs.indexOf(QStringLiteral("/usr/lib")));
#else
    GTEST_SKIP() << "the multiarch folder is named for x86_64 here";
#endif
}

// A program folder given without any parent (a relative name) has no folders around it to search.
TEST_F(ToolLocation, AProgramFolderWithoutAParentFindsNoDescriptors) {
    const QString here = QDir::currentPath();
    // The relative name "Conv" has to lead to a real folder, or an empty answer would prove
    // nothing. The descriptor written next matches in tool, bits and version and has its program
    // beside it.
    ASSERT_TRUE(QDir::setCurrent(Root + QStringLiteral("/Apps")));
    Descriptor(QStringLiteral("Conv/ff"), QStringLiteral("ffmpeg.ver"), "ffmpeg", "64", "v1");
    Exe(Root + QStringLiteral("/Apps/Conv/ff/ffmpeg"));
    const QString found = engine::FindToolByVerFile(QStringLiteral("Conv"), QStringLiteral("ffmpeg"), QStringLiteral("64"),
                                                    QStringLiteral("v1"));
    // The current folder is shared by the process and lies inside the temporary one, so it is
    // changed back before the result is checked.
    QDir::setCurrent(here);
    EXPECT_EQ(found, "");
}

TEST_F(ToolLocation, UnknownToolNamesFindNothing) {
    // Bits and version agree with the request below, so the name "lame" alone decides that nothing
    // is found.
    Descriptor(Root + QStringLiteral("/Apps/_common"), QStringLiteral("ffmpeg.ver"), "ffmpeg", "64", "v");
    EXPECT_EQ(
        engine::FindToolByVerFile(Program, QStringLiteral("lame"), QStringLiteral("64"), QStringLiteral("v")),
        "");
}

// ---- folder list files ---------------------------------------------------------------------------------

TEST(FolderList, RoundTripOf120EntriesInTheFileFormat) {
    TempDir dir;
    engine::TListFileArray list;
    // Adding returns the index of the new entry, one less than i here. Each third entry is
    // inactive, and the values carry blanks at both ends and a letter outside ASCII, so the file
    // has to preserve all three.
    for (int i = 1; i <= 120; ++i)
        EXPECT_EQ(engine::AddListFileItem(i % 3 != 0, QStringLiteral(" /music/ä %1 ").arg(i), list), i - 1);
    const QString file = dir.QFile(QStringLiteral("directories.ini"));
    ASSERT_TRUE(
        engine::SaveListFile(file, list, true, QStringLiteral("\r\n;List of directories\r\n;"), false));

    const QByteArray bytes = testing_support::ReadFileBytes(file);
    // The file starts with the UTF-8 byte order mark and ends its lines with CR LF. The brackets
    // around a value protect its outer blanks. Section numbers have at least two digits and grow
    // when needed: 01, 99, 100.
    EXPECT_TRUE(
        bytes.startsWith("\xEF\xBB\xBF;Encoding: UTF-8\r\n;\r\n;List of directories\r\n;\r\n[Item_01]\r\n"
                         "Active=1\r\nValue=[ /music/\xC3\xA4 1 ]\r\n\r\n[Item_02]"));
    EXPECT_TRUE(bytes.contains("[Item_99]\r\n") && bytes.contains("[Item_100]\r\n") &&
                bytes.contains("[Item_120]\r\n"));
    EXPECT_TRUE(bytes.endsWith("Value=[ /music/\xC3\xA4 120 ]\r\n\r\n"));

    // One entry is there beforehand, so reading 120 more gives 121, and entry i of the file is
    // found at i + 1.
    engine::TListFileArray read{{true, QStringLiteral("/kept")}};
    engine::LoadListFile(file, read, false);
    ASSERT_EQ(read.size(), 121u); // appended, not replaced
    for (int i = 0; i < 120; ++i) {
        EXPECT_EQ(read[i + 1].ItemValue, list[i].ItemValue);
        EXPECT_EQ(read[i + 1].Active, list[i].Active);
    }
}

TEST(FolderList, ReaderSkipsEmptyValuesAndDefaultsToActive) {
    TempDir dir;
    // Four sections give three entries. "/a/" loses its last slash and "/b/." its whole ending,
    // the name "Other" is accepted as a section, Item_03 is dropped for its empty value, and
    // "maybe" counts as active. Plain line feeds are read as well as CR LF.
    const QString file =
        dir.Write(QStringLiteral("x.dirlist"),
                  "[Item_01]\nValue=[/a/]\n[Other]\nActive=0\nValue=/b/.\n[Item_03]\nActive=0\n"
                  "Value=[]\n[Item_04]\nActive=maybe\nValue=[/]\n");
    engine::TListFileArray list;
    engine::LoadListFile(file, list, true);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].ItemValue, "/a");
    EXPECT_TRUE(list[0].Active);
    EXPECT_EQ(list[1].ItemValue, "/b");
    EXPECT_FALSE(list[1].Active);
    EXPECT_EQ(list[2].ItemValue, "/"); // the root folder survives the trailing-delimiter rule
    EXPECT_TRUE(list[2].Active);

    // A file that is not there leaves the list as it was instead of emptying it.
    engine::LoadListFile(dir.QFile(QStringLiteral("missing")), list, true);
    EXPECT_EQ(list.size(), 3u);
}

TEST(FolderList, SaveFailureReportsFalseAndKeepsTheOldFile) {
    TempDir dir;
    // Saving does not create missing folders; it reports the failure.
    EXPECT_FALSE(engine::SaveListFile(dir.QFile(QStringLiteral("no/such/folder/x.ini")), {{true, "/a"}}, true,
                                      {}, false));
    // A name of the full 255 bytes is saved: the temporary file beside it takes a shorter name.
    const QString file = dir.Write(QString(251, u'o') + QStringLiteral(".ini"), "old");
    EXPECT_TRUE(engine::SaveListFile(file, {{true, "/a"}}, true, {}, false));
    EXPECT_TRUE(testing_support::ReadFileBytes(file).contains("/a"));
    EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary file left
    // A disk that takes no more: the old list stays whole, and no success is reported.
    const QString list = dir.Write(QStringLiteral("list.ini"), "old list");
    // Starts as true so that the false checked below can only come from the call.
    bool saved = true;
    // Sixteen bytes hold the old content of eight but not the new list, so the write breaks off
    // partway. The old file survives because the new text goes to a temporary file first.
    testing_support::WithFileSizeLimit(16, [&] { saved = engine::SaveListFile(list, {{true, "/music/a"}}, true, {}, true); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(testing_support::ReadFileBytes(list), "old list");
    // The two files are the long-named one from above and this list; the temporary file of the
    // failed save is gone too.
    EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// The expected paths are written as the surviving entries hold them, in list order, and not in a
// cleaned-up form.
struct DedupCase {
    QStringList paths;
    bool ignoreCase;
    QStringList expected;
};

class RemoveDuplicates : public ::testing::TestWithParam<DedupCase> {};

TEST_P(RemoveDuplicates, KeepsTheLastOfEqualFolders) {
    engine::TListFileArray list;
    for (int i = 0; i < GetParam().paths.size(); ++i)
        engine::AddListFileItem(i % 2 == 0, GetParam().paths[i], list);
    // Works on the list in place; the order of the entries that stay does not change.
    engine::RemoveDuplicateDirs(list, GetParam().ignoreCase);
    QStringList got;
    for (const auto& e : list) got << e.ItemValue;
    EXPECT_EQ(got, GetParam().expected);
}

// Paths are compared without outer blanks and without a closing slash. In the first case "/A"
// equals "/a/" once case is ignored, so the earlier one goes and "/B", "/a/" stay. The second
// compares with case and removes nothing. In the third " /x " gives way to "/x/" and the first
// "/y" to the last.
INSTANTIATE_TEST_SUITE_P(Cases, RemoveDuplicates,
                         ::testing::Values(DedupCase{{"/A", "/B", "/a/"}, true, {"/B", "/a/"}},
                                           DedupCase{{"/A", "/B", "/a/"}, false, {"/A", "/B", "/a/"}},
                                           DedupCase{{" /x ", "/y", "/x/", "/y"}, false, {"/x/", "/y"}},
                                           DedupCase{{}, false, {}}));

TEST(RemoveDuplicatesLimit, ListsOfMoreThan1000AreLeftAlone) {
    // With 1001 entries the list is over the limit and stays whole although they are all equal;
    // one fewer and they shrink to a single entry.
    engine::TListFileArray list(1001, engine::TListFileRec{true, QStringLiteral("/same")});
    engine::RemoveDuplicateDirs(list, false);
    EXPECT_EQ(list.size(), 1001u);
    list.pop_back();
    // An inactive entry among the duplicates must not pass its flag on to the one that stays.
    list[5].Active = false;
    engine::RemoveDuplicateDirs(list, false);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].Active); // the last one, with its own flag
}

// ---- helpers ---------------------------------------------------------------------------------------------

TEST(Helpers, StyleTokensExtensionsAndDigits) {
    // The token ends at the first blank, dot or colon, and blanks in front are skipped.
    EXPECT_EQ(engine::GetStyleNameToken("Windows10 Blue"), "Windows10");
    EXPECT_EQ(engine::GetStyleNameToken("Carbon"), "Carbon");
    EXPECT_EQ(engine::GetStyleNameToken("Tablet.Dark"), "Tablet");
    EXPECT_EQ(engine::GetStyleNameToken("  Iceberg:Classico,x "), "Iceberg");
    EXPECT_EQ(engine::GetStyleNameToken(".Dark"), ""); // a separator first: no first word
    // The name is compared whole, without outer blanks or case, so "Windows10 Blue" does not count
    // as the system style although it begins like it. An empty name does count.
    EXPECT_TRUE(engine::IsSystemStyleName(" windows "));
    EXPECT_TRUE(engine::IsSystemStyleName(""));
    EXPECT_FALSE(engine::IsSystemStyleName("Windows10 Blue"));
    // The dot is optional, case is ignored and outer blanks are dropped. A dot alone is no
    // extension.
    EXPECT_TRUE(engine::IsSupportedInputExt(".webm"));
    EXPECT_TRUE(engine::IsSupportedInputExt("MP4"));
    EXPECT_TRUE(engine::IsSupportedInputExt(" .3gp "));
    EXPECT_FALSE(engine::IsSupportedInputExt(".mkv"));
    EXPECT_FALSE(engine::IsSupportedInputExt(""));
    EXPECT_FALSE(engine::IsSupportedInputExt("."));
    // Blanks before the digits are skipped, but other characters are not, and one digit is enough.
    EXPECT_TRUE(engine::HasLeadingDigits("  01 Intro"));
    EXPECT_FALSE(engine::HasLeadingDigits("Intro 01"));
    EXPECT_TRUE(engine::HasLeadingDigits("9th Movement"));
    EXPECT_FALSE(engine::HasLeadingDigits(":9"));
    // Characters outside ASCII become a question mark, one byte for each, so the text cannot be
    // turned back into the original.
    EXPECT_EQ(engine::StrToOem("q"), QByteArray("q"));
    EXPECT_EQ(engine::StrToOem(QStringLiteral("é")), QByteArray("?"));
    EXPECT_EQ(engine::StrToOem(QString(QChar(0x7F)) + QChar(0x80)), QByteArray("\x7F?")); // ASCII ends at 0x7F
}

// A listed name stays on its line whatever it holds, and the escapes read back to the name.
TEST(Helpers, ListLinesEscapeControlCharactersAndBackslashes) {
    // Backslashes are doubled so that a name with a real backslash and n, written \\n in the line,
    // differs from one with a line feed, written \n. Control characters without a short form get
    // two hexadecimal digits: 0x1B becomes \x1B.
    const struct {
        QString Name, Line;
    } cases[] = {
        {QStringLiteral("/m/a\nbad.mp3"), QStringLiteral("/m/a\\nbad.mp3")},
        {QStringLiteral("a\r\tb"), QStringLiteral("a\\r\\tb")},
        {QStringLiteral("back\\slash\\n"), QStringLiteral("back\\\\slash\\\\n")},
        {QString(QChar(0)) + QChar(0x1B) + QChar(0x1F) + QChar(0x7F) + QChar(0x85) + QChar(0x9F),
         QStringLiteral("\\x00\\x1B\\x1F\\x7F\\x85\\x9F")},
        {QStringLiteral("Überleitung – \u00A0\u2028 $(x) 'q'.mp3"), QStringLiteral("Überleitung – \u00A0\u2028 $(x) 'q'.mp3")},
        {QStringLiteral(" "), QStringLiteral(" ")},
    };
    for (const auto& c : cases) {
        const QString line = engine::EscapeControlChars(c.Name);
        EXPECT_EQ(line, c.Line) << c.Name.toStdString();
        // Checks by range that no control character is left, neither below the blank nor from 0x7F
        // to 0x9F. The no-break space at 0xA0 is just outside and passes unescaped.
        for (const QChar ch : line) EXPECT_TRUE(ch >= u' ' && !(ch >= QChar(0x7F) && ch < QChar(0xA0))) << line.toStdString();
    }
}

// A message on a terminal ends lines at its own CR LF only; a line feed, an escape or a backslash of a
// name inside is escaped.
TEST(Helpers, TerminalTextBreaksOnlyAtItsOwnLineEnds) {
    // The three CR LF pairs become plain line feeds, while the lone line feed between a and b is
    // written out as \n, the escape as \x1B and the backslash twice.
    EXPECT_EQ(engine::TerminalText(QStringLiteral("Delete?\r\n\r\n/a\nb\x1b[2J\\c.mp3\r\n")),
              QStringLiteral("Delete?\n\n/a\\nb\\x1B[2J\\\\c.mp3\n"));
    // The same two characters in the wrong order are no line end, so each is escaped by itself.
    EXPECT_EQ(engine::TerminalText(QStringLiteral("one\n\rline")), QStringLiteral("one\\n\\rline"));
    EXPECT_EQ(engine::TerminalText(QString()), QString());
}

TEST(Helpers, FileTimesCopyFromOneFileToAnother) {
    TempDir dir;
    const QString a = dir.Write("a", "1"), b = dir.Write("b", "2");
    engine::TFileTimes t;
    // The times are used as the starting point below, so the test stops if they cannot be read.
    ASSERT_TRUE(engine::GetFileTimes(a, t));
    t.LastWriteTime -= 10; // ten days earlier
    t.LastAccessTime -= 20;
    EXPECT_TRUE(engine::SetFileTimes(b, t));
    engine::TFileTimes back;
    engine::GetFileTimes(b, back);
    // Times are counted in days, so 1e-5 is a little under one second; it leaves room for rounding
    // when the file system stores them.
    EXPECT_NEAR(back.LastWriteTime, t.LastWriteTime, 1e-5);
    EXPECT_NEAR(back.LastAccessTime, t.LastAccessTime, 1e-5);
    EXPECT_TRUE(engine::SetFileTimes(dir.QFile("missing"), t)); // failures are swallowed
}

} // namespace

namespace {

// The prober's -pretty times carry the sign on each field; shown, a negative time has one sign in front.
TEST(SignedProbeTimes, ANegativeTimeHasOneSignInFront) {
    // The three fields are added up with their signs and written again behind one sign: 0:-2:30 is
    // -120 + 30 = -90 seconds, so -0:01:30, and 0:-1:30.5 is -60 + 30.5 = -29.5. The fraction is
    // shortened to three digits when the rest are zeros, as in .007, and keeps six otherwise. A
    // time with its sign already in front is left as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"start_time: 0:00:-0.007000", "start_time: -0:00:00.007"},
        {"0:-1:-15.500000", "-0:01:15.500"},
        {"-1:00:00.000100 and 0:00:-0.123456", "-1:00:00.000100 and -0:00:00.123456"},
        {"0:00:-5", "-0:00:05"},
        {"0:-2:30", "-0:01:30"}, // one negative field is enough
        {"0:-1:30.5", "-0:00:29.5"}, // the fraction borrows from the whole seconds
        {"0:00:00.208000 duration", "0:00:00.208000 duration"}, // positive times stay as they are
        {"0:00:-0.000000", "0:00:-0.000000"},                   // nothing below zero: left alone
        {"10:20:30 1:2:3:-4", "10:20:30 1:2:3:-4"},             // not a time of three fields
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(engine::SignedProbeTimes(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

} // namespace
