// Command-line options and the plain file list.
#include "app/shell/CmdLine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/engine/Procs.h"
#include "app/engine/Profiles.h"
#include "rtl/Files.h"
#include "rtl/System.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"

namespace {

using engine::String;
using testing_support::TempDir;

struct Parsed {
    engine::TAppParams Params;
    QStringList Added, Lists, Profiles, NotFound, Unknown, BadProfiles, BadOptions;
    int Defaults = 0;
};

Parsed Parse(const QStringList& Args, const QString& ProfilesDir = QString()) {
    Parsed p;
    engine::InitAppParams(p.Params);
    if (!ProfilesDir.isEmpty()) p.Params.ProfilesDir = p.Params.UserProfilesDir = ProfilesDir;
    shell::TRunParamsActions a;
    a.AddToList = [&](const String& f) { p.Added << f; };
    a.LoadFileList = [&](const String& f) { p.Lists << f; };
    a.SetDefaultEncoderSettings = [&] { ++p.Defaults; };
    a.LoadProfile = [&](const String& f) { p.Profiles << f; };
    a.NotFound = [&](const String& f) { p.NotFound << f; };
    a.UnknownOption = [&](const String& o) { p.Unknown << o; };
    a.BadProfile = [&](const String& v, const String& reason) { p.BadProfiles << v + ": " + reason; };
    a.BadOption = [&](const String& Text) { p.BadOptions << Text; };
    shell::ParseRunParams(Args, p.Params, a);
    return p;
}

// A profile as the program saves one.
const QByteArray ProfileText = "[MAIN]\nAppName=Tunewright\nAppVer=1.5\n\n[AUDIO]\nOutputFormat=wav\n";

// The working folder and the home folder of a test, put back afterwards.
class WorkingFolder {
public:
    WorkingFolder(const QString& Dir, const QString& Home) : FOldDir(QDir::currentPath()), FOldHome(qgetenv("HOME")) {
        QDir::setCurrent(Dir);
        qputenv("HOME", Home.toUtf8());
    }
    ~WorkingFolder() {
        QDir::setCurrent(FOldDir);
        qputenv("HOME", FOldHome);
    }

private:
    QString FOldDir;
    QByteArray FOldHome;
};

// ---- the option table ------------------------------------------------------------------------------------

struct OptionCase {
    const char* name;
    QStringList args;
    bool autoConvert = false;
    bool autoClose = false;
    int silent = 0;
    bool overwriteGiven = false;
    engine::TOverwriteParams overwrite = engine::opRename;
    QString outDir{};
    QString outFile{};
    QStringList unknown{};
    QStringList notFound{};
};

class OptionTable : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionTable, SetsTheRunParameters) {
    const auto& c = GetParam();
    const engine::TRunParams r = Parse(c.args).Params.RunParams;
    EXPECT_EQ(r.bAutoConvert, c.autoConvert);
    EXPECT_EQ(r.bAutoClose, c.autoClose);
    EXPECT_EQ(r.Silent, c.silent);
    EXPECT_EQ(r.bOverwriteParams, c.overwriteGiven);
    EXPECT_EQ(r.Overwrite, c.overwrite);
    EXPECT_EQ(r.OutDir, c.outDir);
    EXPECT_EQ(r.OutFile, c.outFile);
    EXPECT_EQ(Parse(c.args).Unknown, c.unknown);
    EXPECT_EQ(Parse(c.args).NotFound, c.notFound);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionTable,
    ::testing::Values(
        OptionCase{.name = "lowerCase", .args = {"-autoconvert", "-AutoClose"}, .autoConvert = true, .autoClose = true},
        OptionCase{.name = "silentAlone", .args = {"-SILENT"}, .silent = 1},
        OptionCase{.name = "silentWords", .args = {"-silent=noerrors"}, .silent = 2},
        OptionCase{.name = "silentLastWins", .args = {"-SILENT=2", "-SILENT=FALSE"}, .silent = 0},
        OptionCase{.name = "silentThreeUnknown", .args = {"-SILENT=3"}, .unknown = {"-SILENT=3"}},
        OptionCase{.name = "overwriteSkip", .args = {"-overwrite=skip"}, .overwriteGiven = true,
                   .overwrite = engine::opSkip},
        OptionCase{.name = "overwriteOne", .args = {"-OVERWRITE=1"}, .overwriteGiven = true,
                   .overwrite = engine::opOverwrite},
        OptionCase{.name = "overwriteRename", .args = {"-OVERWRITE=SKIP", "-OVERWRITE=0"}, .overwriteGiven = true},
        OptionCase{.name = "overwriteOtherValueUnknown", .args = {"-OVERWRITE=maybe"}, .unknown = {"-OVERWRITE=maybe"}},
        OptionCase{.name = "outDirTrailingDotAndDelimiter", .args = {"-OUTDIR=/music/Out Put/."}, .outDir = "/music/Out Put"},
        OptionCase{.name = "outDirDelimiter", .args = {"-outdir=/music/x/"}, .outDir = "/music/x"},
        OptionCase{.name = "outFileKeepsCaseQuotesAndBlanks", .args = {"-OutFile= My \"Song\".MP3"},
                   .outFile = " My \"Song\".MP3"},
        OptionCase{.name = "unknownNamed", .args = {"-VERBOSE", "/no/such/file.webm", "", "-foo"},
                   .unknown = {"-VERBOSE", "-foo"}, .notFound = {"/no/such/file.webm"}}, // "" is nothing
        OptionCase{.name = "typoConvertsNothing", .args = {"-AUTOCONVRT", "-AUTOCLOSE"}, .autoClose = true,
                   .unknown = {"-AUTOCONVRT"}},
        OptionCase{.name = "helpIsKnown", .args = {"--help", "-H", "-?", "-Help"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A working folder of the test's own, which is the home folder too.
class CommandLineNames : public ::testing::Test {
protected:
    TempDir Dir;
    WorkingFolder Cd{Dir.QPath(), Dir.QPath()};
    QString W = QDir::currentPath();
};

// Each argument is one name as the shell gave it: blanks and quotes stay, in file names and in option
// values alike; an argument with a blank in front is no option.
TEST_F(CommandLineNames, AreTakenAsGiven) {
    Dir.Write("lead.webm", "x");
    Parsed p = Parse({" lead.webm", "  -AutoClose  ", "-OUTDIR=my \"q\" dir", "-PROFILE=\"wav\""}, Dir.QFile("profiles"));
    EXPECT_TRUE(p.Added.isEmpty()) << p.Added.join('|').toStdString(); // lead.webm is another file
    EXPECT_EQ(p.NotFound, QStringList({W + "/ lead.webm", W + "/  -AutoClose  "}));
    EXPECT_FALSE(p.Params.RunParams.bAutoClose);
    EXPECT_TRUE(p.Unknown.isEmpty());
    EXPECT_EQ(p.Params.RunParams.OutDir, W + "/my \"q\" dir");
    ASSERT_EQ(p.BadProfiles.size(), 1);
    EXPECT_TRUE(p.BadProfiles[0].contains(W + "/\"wav\".ini")) << p.BadProfiles[0].toStdString();
    Dir.Write(" lead.webm", "x");
    EXPECT_EQ(Parse({" lead.webm"}).Added, QStringList{W + "/ lead.webm"});
    // Read before the window parses them, as the parse reads them.
    EXPECT_TRUE(shell::AsksToAutoConvert({"x.webm", "-autoconvert"}));
    EXPECT_FALSE(shell::AsksToAutoConvert({" -AUTOCONVERT"}));
    EXPECT_FALSE(shell::AsksToAutoConvert({"--", "-AUTOCONVERT"}));
    EXPECT_TRUE(shell::AsksForHelp({"x.webm", "-H"}));
    EXPECT_FALSE(shell::AsksForHelp({" --help"}));
    EXPECT_FALSE(shell::AsksForHelp({"--", "--help"}));
}

// "--" ends the options: every argument after it is a file or a list, a "-" in front or not, a second
// "--" too; a name that reads as an option is a file as ./-name anywhere.
TEST_F(CommandLineNames, DoubleDashEndsTheOptions) {
    Dir.Write("-x.webm", "x");
    Dir.Write("-list.lst", "x");
    const Parsed p = Parse({"-AUTOCLOSE", "--", "-AUTOCONVERT", "-x.webm", "--", "-list.lst", "-nothing"});
    EXPECT_TRUE(p.Params.RunParams.bAutoClose);
    EXPECT_FALSE(p.Params.RunParams.bAutoConvert);
    EXPECT_EQ(p.Added, QStringList{W + "/-x.webm"});
    EXPECT_EQ(p.Lists, QStringList{W + "/-list.lst"});
    EXPECT_EQ(p.NotFound, QStringList({W + "/-AUTOCONVERT", W + "/--", W + "/-nothing"}));
    EXPECT_TRUE(p.Unknown.isEmpty());
    EXPECT_EQ(Parse({"-nothing"}).Unknown, QStringList{"-nothing"}); // before "--" an unknown option
    EXPECT_EQ(Parse({"./-OUTDIR=x.webm"}).NotFound, QStringList{W + "/-OUTDIR=x.webm"});
    EXPECT_TRUE(Parse({"./-OUTDIR=x.webm"}).Params.RunParams.OutDir.isEmpty());
}

// An option that is also the name of something in the working folder (as a shell's "*" gives it) acts
// neither as the option nor as the file: it is named, with the two ways to say which is meant.
TEST_F(CommandLineNames, AnOptionThatNamesAnEntryOfTheWorkingFolderIsTakenAsNeither) {
    Dir.Write("-OUTDIR=x.webm", "x");
    Dir.Write("-ffmpeg=run.webm", "x");
    QDir(Dir.QPath()).mkpath("-SILENT");
    ASSERT_EQ(::symlink("nowhere", "-AutoClose"), 0); // a link to nothing is a name the shell gives too
    Dir.Write("run.webm", "#!/bin/sh\n");
    Dir.Write("-h", "");
    Dir.Write("-?", "");
    const QString ffmpeg = Parse({}).Params.ffmpeg;
    for (const QString& arg : {"-OUTDIR=x.webm", "-ffmpeg=run.webm", "-SILENT", "-AutoClose", "-h", "-?"}) {
        const Parsed p = Parse({arg});
        const engine::TRunParams& r = p.Params.RunParams;
        EXPECT_TRUE(r.OutDir.isEmpty() && r.Silent == 0 && !r.bAutoClose) << arg.toStdString();
        EXPECT_EQ(p.Params.ffmpeg, ffmpeg) << arg.toStdString();
        EXPECT_TRUE(p.Added.isEmpty() && p.NotFound.isEmpty()) << arg.toStdString();
        EXPECT_EQ(p.BadOptions, QStringList{"\"" + arg + "\" is an option, and the working folder holds a file of that "
                                            "name: taken as neither (write ./" + arg + " for the file, or put -- before the files)"});
    }
    // Where nothing holds the name it is the option; after "--" the file.
    EXPECT_EQ(Parse({"-OUTDIR=y.webm"}).Params.RunParams.OutDir, W + "/y.webm");
    EXPECT_EQ(Parse({"--", "-OUTDIR=x.webm"}).Added, QStringList{W + "/-OUTDIR=x.webm"});
    EXPECT_TRUE(Parse({"--help"}).BadOptions.isEmpty());
    // Nor is such a help option a request for help, read before the window parses the rest.
    EXPECT_FALSE(shell::AsksForHelp({"-h", "-?"}));
    EXPECT_TRUE(shell::AsksForHelp({"-h", "--help"}));
}

// -PROFILE=NAME looks in the working folder, then in the user's profiles folder, then in the shipped one.
TEST(CommandLineOptions, AProfileByNameIsTheUsersBeforeTheShippedOne) {
    TempDir dir;
    QDir(dir.QPath()).mkpath("user");
    QDir(dir.QPath()).mkpath("shipped");
    QDir(dir.QPath()).mkpath("w");
    const QString mine = dir.Write("user/EXTRACT.ini", ProfileText);
    dir.Write("shipped/EXTRACT.ini", ProfileText);
    const QString wav = dir.Write("shipped/wav.ini", ProfileText);
    const WorkingFolder cd(dir.QFile("w"), dir.QPath());
    String reason;
    const QStringList folders{dir.QFile("user"), dir.QFile("shipped")};
    EXPECT_EQ(shell::FindProfileFile("EXTRACT", folders, reason), mine) << reason.toStdString();
    EXPECT_EQ(shell::FindProfileFile("wav", folders, reason), wav) << reason.toStdString();
    EXPECT_EQ(shell::FindProfileFile("extract", folders, reason), ""); // names keep their case
    EXPECT_EQ(reason, "no such profile (none of " + dir.QFile("w/extract.ini") + ", " + dir.QFile("user/extract.ini") +
                          ", " + dir.QFile("shipped/extract.ini") + " exists); the profiles folders hold EXTRACT, wav");
    engine::TAppParams params;
    engine::InitAppParams(params);
    params.UserProfilesDir = dir.QFile("user/");
    params.ProfilesDir = dir.QFile("shipped");
    EXPECT_EQ(engine::ProfilesFolders(params), folders);
    params.UserProfilesDir = params.ProfilesDir + "/";
    EXPECT_EQ(engine::ProfilesFolders(params), QStringList{dir.QFile("shipped")});
}

TEST(CommandLineOptions, ToolPathsOnlyWhenTheFileExists) {
    TempDir dir;
    const QString tool = dir.Write("my ffmpeg", "#!/bin/sh\n");
    Parsed p = Parse({"-FFMPEG=" + tool, "-ffplay=" + tool});
    EXPECT_EQ(p.Params.ffmpeg, tool);
    EXPECT_EQ(p.Params.ffplay, tool);
    EXPECT_TRUE(p.BadOptions.isEmpty()) << p.BadOptions.join('\n').toStdString();
    // A tool option that names nothing changes nothing, and is named with what it names instead.
    const QString before = Parse({}).Params.ffmpeg;
    struct Case {
        QString arg, named;
    } cases[] = {
        {"-FFMPEG=" + dir.QFile("missing"), "-FFMPEG=" + dir.QFile("missing") + ": No such file or directory"},
        {"-ffmpeg=" + dir.QPath(), "-FFMPEG=" + dir.QPath() + ": Is a directory"},
        {"-FFMPEG=", "-FFMPEG=: No such file or directory"},
        {"-MEDIAINFO=" + tool + "/x", "-MEDIAINFO=" + tool + "/x: Not a directory"},
        {"-FFPLAY=/\"\"", "-FFPLAY=/\"\": No such file or directory"}, // a name of two quotes
    };
    for (const Case& c : cases) {
        const Parsed bad = Parse({c.arg});
        EXPECT_EQ(bad.Params.ffmpeg, before) << c.arg.toStdString();
        EXPECT_EQ(bad.BadOptions, QStringList{c.named}) << c.arg.toStdString();
    }
}

TEST(CommandLineOptions, ToolsFolderSetsTheToolsThatAreThere) {
    TempDir dir;
    QDir(dir.QPath()).mkpath("tools/FFmpeg");
    const QString ffmpeg = dir.Write("tools/FFmpeg/ffmpeg", "x");
    const QString before = Parse({}).Params.ffplay;
    Parsed p = Parse({"-TOOLS=" + dir.QFile("tools") + "/."});
    EXPECT_EQ(p.Params.ToolsDir, dir.QFile("tools"));
    EXPECT_EQ(p.Params.ffmpeg, ffmpeg);
    EXPECT_EQ(p.Params.ffplay, before); // no ffplay there

    EXPECT_TRUE(p.BadOptions.isEmpty());

    // A folder that is missing, not a folder, or holds none of the tools is named.
    QDir(dir.QPath()).mkpath("bare");
    struct Case {
        QString folder, named;
    } cases[] = {
        {dir.QFile("empty"), ": No such file or directory"},
        {ffmpeg, ": Not a directory"},
        {dir.QFile("bare"), ": none of FFmpeg/ffmpeg, FFmpeg/ffplay, MediaInfo/libmediainfo.so.0 is in it"},
    };
    for (const Case& c : cases) {
        p = Parse({"-TOOLS=" + c.folder});
        EXPECT_EQ(p.BadOptions, QStringList{"-TOOLS=" + c.folder + c.named}) << c.folder.toStdString();
        EXPECT_EQ(p.Params.ffmpeg, Parse({}).Params.ffmpeg);
    }
    EXPECT_NE(Parse({"-TOOLS=" + dir.QFile("empty")}).Params.ToolsDir, dir.QFile("empty")); // a missing folder changes nothing
    // Any one tool found is enough.
    QDir(dir.QPath()).mkpath("player/FFmpeg");
    dir.Write("player/FFmpeg/ffplay", "x");
    EXPECT_TRUE(Parse({"-TOOLS=" + dir.QFile("player")}).BadOptions.isEmpty());
    // A library there that cannot be loaded is named, as -MEDIAINFO= names one.
    QDir(dir.QPath()).mkpath("library/MediaInfo");
    dir.Write("library/MediaInfo/libmediainfo.so.0", "x");
    const Parsed library = Parse({"-TOOLS=" + dir.QFile("library")});
    EXPECT_EQ(library.BadOptions.value(0).section(": ", 0, 1), "-TOOLS=" + dir.QFile("library") + ": MediaInfo/libmediainfo.so.0");
    EXPECT_EQ(library.Params.MediaInfoDll, Parse({}).Params.MediaInfoDll);
}

// -MEDIAINFO= naming a file the analysis cannot load (not a library, a library of something else) is
// named with the loader's reason and changes nothing; the library itself is taken.
TEST(CommandLineOptions, AMediaInfoLibraryThatCannotBeLoadedIsNamed) {
    TempDir dir;
    Dl_info core{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&qVersion), &core), 0);
    const QString text = dir.Write("libmediainfo.so.0", QByteArray(4096, 'x'));
    const QString other = QFile::decodeName(core.dli_fname);
    struct Case {
        QString path, reason;
    } cases[] = {
        {text, "invalid ELF header"},
        {other, "not the media analysis library (it has no MediaInfo_New)"},
    };
    const QString before = Parse({}).Params.MediaInfoDll;
    for (const Case& c : cases) {
        const Parsed p = Parse({"-MEDIAINFO=" + c.path});
        EXPECT_EQ(p.BadOptions, QStringList{"-MEDIAINFO=" + c.path + ": " + c.reason});
        EXPECT_EQ(p.Params.MediaInfoDll, before);
    }
    const QString real = QStringLiteral("/usr/lib/x86_64-linux-gnu/libmediainfo.so.0");
    if (!QFileInfo::exists(real)) GTEST_SKIP() << "libmediainfo missing";
    const Parsed p = Parse({"-MEDIAINFO=" + real});
    EXPECT_TRUE(p.BadOptions.isEmpty()) << p.BadOptions.join('\n').toStdString();
    EXPECT_EQ(p.Params.MediaInfoDll, real);
}

TEST(CommandLineOptions, ProfileByNameFromTheProfilesFolderOrDefault) {
    TempDir dir;
    QDir(dir.QPath()).mkpath("profiles");
    const QString wav = dir.Write("profiles/wav.ini", ProfileText);
    Parsed p = Parse({"-PROFILE=wav"}, dir.QFile("profiles"));
    EXPECT_EQ(p.Profiles, QStringList{wav});
    p = Parse({"-profile=DeFault"});
    EXPECT_EQ(p.Defaults, 1);
    EXPECT_TRUE(p.Profiles.isEmpty());
    p = Parse({"-PROFILE=missing", "-PROFILE=" + dir.QFile("nowhere.ini")}, dir.QFile("profiles"));
    EXPECT_TRUE(p.Profiles.isEmpty());
    p = Parse({"-PROFILE=" + wav}, dir.QFile("other"));
    EXPECT_EQ(p.Profiles, QStringList{wav});
}

// Every path is taken from the working folder when it is read ("~/" from the home folder), whatever folder
// the program runs its tools in later; a bare -OUTFILE name stays a name for the run to place.
TEST(CommandLineOptions, PathsAreTakenFromTheWorkingFolder) {
    TempDir dir;
    QDir(dir.QPath()).mkpath("w/my");
    QDir(dir.QPath()).mkpath("w/bin");
    QDir(dir.QPath()).mkpath("home");
    QDir(dir.QPath()).mkpath("profiles");
    const QString w = dir.QFile("w"), home = dir.QFile("home");
    dir.Write("w/my/wav.ini", ProfileText);
    dir.Write("w/local.ini", ProfileText);
    dir.Write("profiles/local.ini", ProfileText);
    dir.Write("home/mine.ini", ProfileText);
    dir.Write("home/song.webm", "x");
    dir.Write("w/list.lst", "x");
    dir.Write("clip.webm", "x");
    dir.Write("w/bin/ff", "x");
    const WorkingFolder cd(w, home);
    struct Case {
        QString arg;
        QString outDir{}, outFile{}, profile{}, list{}, added{}, ffmpeg{};
    } cases[] = {
        {.arg = "-OUTDIR=out", .outDir = w + "/out"},
        {.arg = "-OUTDIR=../x/", .outDir = dir.QFile("x")},
        {.arg = "-OUTDIR=.", .outDir = w},
        {.arg = "-OUTDIR=~/music", .outDir = home + "/music"},
        {.arg = "-OUTDIR=~", .outDir = home},
        {.arg = "-OUTDIR=~/with space/.", .outDir = home + "/with space"},
        {.arg = "-OUTFILE=song.mp3", .outFile = "song.mp3"},
        {.arg = "-OUTFILE=sub/song.mp3", .outFile = w + "/sub/song.mp3"},
        {.arg = "-OUTFILE=~/song.mp3", .outFile = home + "/song.mp3"},
        {.arg = "-PROFILE=my/wav", .profile = w + "/my/wav.ini"},
        {.arg = "-PROFILE=local", .profile = w + "/local.ini"}, // the working folder's before the profiles folder's
        {.arg = "-PROFILE=~/mine.ini", .profile = home + "/mine.ini"},
        {.arg = "list.lst", .list = w + "/list.lst"},
        {.arg = "../clip.webm", .added = dir.QFile("clip.webm")},
        {.arg = "~/song.webm", .added = home + "/song.webm"},
        {.arg = "-FFMPEG=bin/ff", .ffmpeg = w + "/bin/ff"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse({c.arg}, dir.QFile("profiles"));
        const std::string arg = c.arg.toStdString();
        EXPECT_EQ(p.Params.RunParams.OutDir, c.outDir) << arg;
        EXPECT_EQ(p.Params.RunParams.OutFile, c.outFile) << arg;
        EXPECT_EQ(p.Profiles.value(0), c.profile) << arg;
        EXPECT_EQ(p.Lists.value(0), c.list) << arg;
        EXPECT_EQ(p.Added.value(0), c.added) << arg;
        if (!c.ffmpeg.isEmpty()) {
            EXPECT_EQ(p.Params.ffmpeg, c.ffmpeg) << arg;
        }
        EXPECT_TRUE(p.BadProfiles.isEmpty()) << arg << ": " << p.BadProfiles.join(' ').toStdString();
    }
    EXPECT_EQ(Parse({"gone.webm"}).NotFound, QStringList{w + "/gone.webm"});
}

// Without HOME, "~" is the home the password database names for this user, never "/".
TEST(CommandLineOptions, WithoutHomeTheTildeIsTheUsersHome) {
    TempDir dir;
    const passwd* me = ::getpwuid(::getuid());
    ASSERT_TRUE(me && me->pw_dir && *me->pw_dir);
    const QString home = QString::fromLocal8Bit(me->pw_dir);
    for (const bool unset : {false, true}) {
        const WorkingFolder cd(dir.QPath(), QString()); // HOME empty
        if (unset) qunsetenv("HOME");
        EXPECT_EQ(shell::HomeFolder(), home);
        EXPECT_EQ(Parse({"-OUTDIR=~/music"}).Params.RunParams.OutDir, QDir::cleanPath(home + "/music"));
        EXPECT_EQ(Parse({"~/tw-none.webm"}).NotFound, QStringList{QDir::cleanPath(home + "/tw-none.webm")});
    }
}

// With no home at all (no HOME, and a user the password database does not know), "~/" names nothing: not
// the working folder's "~", and no profile is taken from a path that names nothing.
TEST(CommandLineOptions, WithoutAnyHomeTheTildeNamesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can become a user the password database does not know";
    TempDir dir;
    QDir(dir.QPath()).mkpath("~");
    dir.Write("~/song.webm", "x");
    dir.Write("~/p.ini", ProfileText);
    const WorkingFolder cd(dir.QPath(), dir.QPath());
    EXPECT_EXIT(
        {
            qunsetenv("HOME");
            if (::setuid(54321) != 0 || ::getpwuid(54321)) std::_Exit(3);
            const Parsed p = Parse({"~/song.webm", "-OUTDIR=~/out", "-PROFILE=~/p.ini"});
            const bool nothing = shell::HomeFolder().isEmpty() && p.Added.isEmpty() && p.Profiles.isEmpty() &&
                                 p.Params.RunParams.OutDir.isEmpty() && p.NotFound.size() == 1 &&
                                 p.BadProfiles.size() == 1 && p.BadProfiles[0].endsWith(" does not exist");
            std::fprintf(stderr, "%s\n", qPrintable(p.BadProfiles.join('|')));
            std::_Exit(nothing ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Why an argument names no file, as the run says it: the system's words where a "not found" would hide
// what happened.
TEST(CommandLineOptions, TheReasonAFileWasNotFound) {
    TempDir dir;
    QDir(dir.QPath()).mkpath("shut");
    dir.Write("shut/in.webm", "x");
    ASSERT_EQ(::symlink("loop", (dir.Path() / "loop").c_str()), 0);
    struct Case {
        QString path, reason;
        bool asUser; // root may search any folder
    } cases[] = {
        {dir.QFile("none.webm"), "not found", false},
        {dir.QFile("none/x.webm"), "not found", false},
        {dir.QFile("shut"), "a folder", false},
        {dir.QFile("loop"), "too many levels of symbolic links", false},
        {dir.QFile(QStringList(QList<QString>(20, QString(250, 'n'))).join('/')), "file name too long", false},
        {dir.QFile("shut/in.webm"), "permission denied", true},
        {QString(), "not found", false},
        // A byte carried from a system name is a name like any other; a lone surrogate that is not one
        // cannot be told as bytes, even where its stand-in bytes name a file.
        {dir.QFile(QString("caf") + QChar(0xDCE9) + ".webm"), "not found", false},
        {dir.QFile(QString("caf") + QChar(0xD800) + ".webm"), "its name is not valid UTF-8", false},
    };
    ::close(::creat((dir.Path() / "caf\xED\xA0\x80.webm").c_str(), 0600));
    ::chmod(QFile::encodeName(dir.QFile("shut")).constData(), 0);
    for (const Case& c : cases) {
        if (c.asUser && ::geteuid() == 0) continue;
        EXPECT_EQ(shell::NotFoundReason(c.path, "not found", "a folder", "its name is not valid UTF-8"), c.reason) << c.path.left(80).toStdString();
    }
    ::chmod(QFile::encodeName(dir.QFile("shut")).constData(), 0700);
}

// A -PROFILE= that cannot be loaded is named with the reason, and nothing is opened that could block or
// never end.
TEST(CommandLineOptions, AProfileThatCannotBeLoadedIsNamedWithTheReason) {
    TempDir dir;
    QDir(dir.QPath()).mkpath("profiles");
    QDir(dir.QPath()).mkpath("folder.ini");
    dir.Write("profiles/EXTRACT.ini", ProfileText);
    const QString garbage = dir.Write("garbage.ini", QByteArray("\x7F" "ELF\x02\x01") + QByteArray(1, '\0') + " no sections");
    const QString other = dir.Write("other.ini", "[MAIN]\nAppName=Someone else\nAppVer=1.5\n");
    const QString large = dir.Write("large.ini", ProfileText + QByteArray(2 << 20, ';'));
    const QString fifo = dir.QFile("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QString value;
        QStringList reason; // each part in the message
    } cases[] = {
        {"EXTRAKT", {"no such profile", dir.QFile("profiles/EXTRAKT.ini"), "holds EXTRACT"}},
        {dir.QFile("nowhere/x.ini"), {dir.QFile("nowhere/x.ini") + " does not exist"}},
        {garbage, {garbage, "not a text file"}},
        {other, {"not a profile"}},
        {dir.QFile("folder"), {"is a folder"}},
        {"/dev/zero", {"/dev/zero.ini"}},
        {"/dev/zero.ini", {"/dev/zero.ini does not exist"}},
        {fifo, {fifo + " is not a regular file"}},
        {large, {"too large"}},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse({"-PROFILE=" + c.value}, dir.QFile("profiles"));
        EXPECT_TRUE(p.Profiles.isEmpty()) << c.value.toStdString();
        ASSERT_EQ(p.BadProfiles.size(), 1) << c.value.toStdString();
        for (const QString& part : c.reason)
            EXPECT_TRUE(p.BadProfiles[0].contains(part)) << p.BadProfiles[0].toStdString() << "\nlacks " << part.toStdString();
    }
    // A profile of 1 MiB is still read; a byte more is not.
    String reason;
    const QString mib = dir.Write("mib.ini", ProfileText + QByteArray((1 << 20) - ProfileText.size(), ';'));
    EXPECT_EQ(shell::FindProfileFile(mib, {dir.QFile("profiles")}, reason), mib) << reason.toStdString();
    const QString over = dir.Write("over.ini", ProfileText + QByteArray((1 << 20) + 1 - ProfileText.size(), ';'));
    EXPECT_EQ(shell::FindProfileFile(over, {dir.QFile("profiles")}, reason), "");
    EXPECT_TRUE(reason.startsWith(over + " is too large to be a profile (1048577 bytes;")) << reason.toStdString();
    // A device, by a link.
    if (::access("/dev/zero", F_OK) == 0) {
        ::symlink("/dev/zero", QFile::encodeName(dir.QFile("zero.ini")).constData());
        EXPECT_EQ(shell::FindProfileFile(dir.QFile("zero.ini"), {dir.QFile("profiles")}, reason), "");
        EXPECT_TRUE(reason.endsWith("is not a regular file")) << reason.toStdString();
    }
    // Unreadable (root reads it all the same).
    if (geteuid() != 0) {
        const QString locked = dir.Write("locked.ini", ProfileText);
        ::chmod(QFile::encodeName(locked).constData(), 0);
        EXPECT_EQ(shell::FindProfileFile(locked, {dir.QFile("profiles")}, reason), "");
        EXPECT_TRUE(reason.startsWith(locked + ": ")) << reason.toStdString();
    }
}

TEST(CommandLineOptions, UnknownOptionsAreNamedWithTheOptionsThereAre) {
    const String one = shell::UnknownOptionsText({"-FOO"});
    EXPECT_TRUE(one.startsWith("unknown option \"-FOO\"; the options are -AUTOCONVERT, -AUTOCLOSE, ")) << one.toStdString();
    EXPECT_TRUE(one.endsWith("-TOOLS=FOLDER, --help, --")) << one.toStdString();
    EXPECT_TRUE(shell::UnknownOptionsText({"-A", "-B"}).startsWith("unknown options \"-A\", \"-B\";"));
    const String usage = shell::UsageText();
    for (const char* option : {"-AUTOCONVERT", "-AUTOCLOSE", "-PROFILE=", "-OUTDIR=", "-OUTFILE=", "-OVERWRITE=",
                               "-SILENT", "-FFMPEG=", "-FFPLAY=", "-MEDIAINFO=", "-TOOLS=", "--help", "--\n"})
        EXPECT_TRUE(usage.contains(QString("\n  ") + option)) << option;
    EXPECT_TRUE(shell::AsksForHelp({"a.webm", "--HELP"}));
    EXPECT_FALSE(shell::AsksForHelp({"a.webm", "--helper"}));
    EXPECT_TRUE(shell::AsksToAutoConvert({"x", "-autoconvert"}));
    EXPECT_FALSE(shell::AsksToAutoConvert({"-AUTOCONVRT", "-AUTOCONVERT=1"}));
}

// The program's arguments are the ones after the executable, every one of them.
TEST(CommandLineOptions, ProcessArgsAreTheArgumentsAfterTheProgram) {
    char arg0[] = "tunewright", arg1[] = "-AUTOCONVERT", arg2[] = "two words.webm";
    char* argv[] = {arg0, arg1, arg2};
    rtl::InitParams(3, argv);
    const QStringList args = shell::ProcessArgs();
    rtl::InitParams(0, nullptr);
    EXPECT_EQ(args, QStringList({"-AUTOCONVERT", "two words.webm"}));
}

TEST(CommandLineOptions, FileArgumentsAreAddedOrLoadedAsLists) {
    TempDir dir;
    const QString webm = dir.Write("a.webm", "x");
    const QString lst = dir.Write("LIST.LST", "x");
    const QString odd = dir.Write("-OVERWRITE=x", "x"); // not an option value: an existing file
    Parsed p = Parse({webm, lst, odd});
    EXPECT_EQ(p.Added, QStringList({webm, odd}));
    EXPECT_EQ(p.Lists, QStringList{lst});
}

TEST(CommandLineOptions, AFailingArgumentKeepsTheArgumentsAfterIt) {
    TempDir dir;
    const QString bad = dir.Write("bad.lst", "x");
    const QString webm = dir.Write("a.webm", "x");
    engine::TAppParams params;
    engine::InitAppParams(params);
    QStringList added, failed;
    shell::TRunParamsActions a;
    a.LoadFileList = [](const String& f) { throw rtl::EFOpenError("Cannot open file " + f); };
    a.AddToList = [&](const String& f) { added << f; };
    a.Failed = [&](const String& f) {
        EXPECT_TRUE(std::current_exception()); // the handler can still look at the error
        failed << f;
    };
    shell::ParseRunParams({bad, webm, "-AUTOCONVERT"}, params, a);
    EXPECT_EQ(failed, QStringList{bad});
    EXPECT_EQ(added, QStringList{webm});
    EXPECT_TRUE(params.RunParams.bAutoConvert);
    // Without a handler the error goes on to the caller.
    a.Failed = nullptr;
    EXPECT_THROW(shell::ParseRunParams({bad, webm}, params, a), rtl::EFOpenError);
}

// ---- the file list ---------------------------------------------------------------------------------------

class FileRows : public ::testing::Test {
protected:
    void SetUp() override {
        engine::InitAppParams(Params);
        Params.SplitChapters = false;
    }
    engine::TAppParams Params;
    engine::TFileRows Rows;
    TempDir Dir;
};

TEST_F(FileRows, AcceptsKnownExtensionsOnceAndOnlyExistingFiles) {
    const QString webm = Dir.Write("a.WEBM", "x");
    const QString mp3 = Dir.Write("b.mp3", "x");
    Dir.Write("c.webm.txt", "x");
    QDir(Dir.QPath()).mkpath("folder.webm");
    EXPECT_EQ(shell::AddToList(Rows, webm, true, Params), 1);
    EXPECT_EQ(shell::AddToList(Rows, Dir.QPath() + "/./a.WEBM", true, Params), 0); // the same file
    EXPECT_EQ(shell::AddToList(Rows, mp3, true, Params), 0);
    EXPECT_EQ(shell::AddToList(Rows, Dir.QFile("c.webm.txt"), true, Params), 0);
    EXPECT_EQ(shell::AddToList(Rows, Dir.QFile("folder.webm"), true, Params), 0);
    EXPECT_EQ(shell::AddToList(Rows, Dir.QFile("missing.webm"), true, Params), 0);
    Params.AcceptAllMediaFiles = true;
    EXPECT_EQ(shell::AddToList(Rows, mp3, false, Params), 1);
    ASSERT_EQ(Rows.Rows.size(), 2u);
    EXPECT_EQ(Rows.Rows[0].Info.FileName, webm);
    EXPECT_TRUE(Rows.Rows[0].Checked);
    EXPECT_FALSE(Rows.Rows[1].Checked);
    EXPECT_EQ(Rows.Rows[1].Status, "Ready");
}

TEST_F(FileRows, ChaptersBecomeCheckedRowsUnderAnUncheckedFileRow) {
    TW_REQUIRE_FIXTURES();
    TW_REQUIRE_TOOL("ffprobe");
    Params.SplitChapters = true;
    const QString file = testing_support::Fixture(testing_support::EFixture::Chapters);
    ASSERT_EQ(shell::AddToList(Rows, file, true, Params), 4);
    EXPECT_FALSE(Rows.Rows[0].Checked);
    const auto& chapters = testing_support::FixtureInfo(testing_support::EFixture::Chapters).Chapters;
    for (size_t i = 0; i < chapters.size(); ++i) {
        const engine::TFileRow& r = Rows.Rows[i + 1];
        EXPECT_TRUE(r.Checked);
        EXPECT_TRUE(r.Info.bChapter);
        EXPECT_EQ(r.Info.FileName, file);
        EXPECT_EQ(r.Info.ChapterTitle, chapters[i].Title);
        EXPECT_EQ(r.Info.ChapterNo, QString::number(i + 1));
        EXPECT_EQ(r.Info.ChapterStartMs, chapters[i].StartMs);
        EXPECT_EQ(r.Info.ChapterEndMs, chapters[i].EndMs);
    }
    // A file without chapters is one row, checked.
    engine::TFileRows single;
    EXPECT_EQ(shell::AddToList(single, testing_support::Fixture(testing_support::EFixture::Mono), true, Params), 1);
    ASSERT_EQ(single.Rows.size(), 1u);
    EXPECT_TRUE(single.Rows[0].Checked);
    // Without analysis no chapters are read.
    engine::TFileRows plain;
    Params.FileAnalysis = engine::faNone;
    EXPECT_EQ(shell::AddToList(plain, file, true, Params), 1);
}

// The analysis library reads a file by its own bytes: a name that is not UTF-8 splits into the same
// chapters as an ASCII one.
TEST_F(FileRows, AFileWhoseNameIsNotUtf8SplitsAsAnAsciiNameDoes) {
    TW_REQUIRE_FIXTURES();
    TW_REQUIRE_TOOL("ffprobe");
    Params.SplitChapters = true;
    const auto& chapters = testing_support::FixtureInfo(testing_support::EFixture::Chapters).Chapters;
    for (const char* name : {"cafe.webm", "caf\xE9.webm", "\xF0\xE5\xF3\xEE\xF1\xFF.webm"}) {
        SCOPED_TRACE(name);
        std::filesystem::copy_file(testing_support::Fixture(testing_support::EFixture::Chapters).toStdString(),
                                   Dir.File(name));
        const String file = rtl::FromNative(QByteArray::fromStdString(Dir.File(name).string()));
        engine::TFileRows rows;
        ASSERT_EQ(shell::AddToList(rows, file, true, Params), int(chapters.size() + 1));
        EXPECT_EQ(rows.Rows.back().Info.FileName, file);
        EXPECT_EQ(rows.Rows.back().Info.ChapterTitle, chapters.back().Title);
    }
}

// A real file with as many chapters as the chapter table holds, and one with one more: every slot of the
// table becomes a row, none past it is read, and a chapter past the table is not split off.
TEST_F(FileRows, AFileWithAFullChapterTableSplitsIntoEveryChapterAndNoMore) {
    TW_REQUIRE_FIXTURES();
    TW_REQUIRE_TOOL("ffprobe");
    Params.SplitChapters = true;
    Params.FileAnalysis = engine::faQuick;
    for (const int chapters : {engine::MaxChapters, engine::MaxChapters + 1}) {
        SCOPED_TRACE(chapters);
        QByteArray meta = ";FFMETADATA1\n";
        for (int i = 0; i < chapters; ++i)
            meta += QStringLiteral("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\ntitle=Part %3\n")
                        .arg(i * 10).arg(i * 10 + 10).arg(i + 1).toUtf8();
        const QString metaFile = Dir.Write(QStringLiteral("chapters%1.txt").arg(chapters), meta);
        const QString file = Dir.QFile(QStringLiteral("chapters%1.mp4").arg(chapters));
        const auto made = testing_support::RunProgram(
            testing_support::FfmpegPath(), {"-v", "error", "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-i", metaFile,
                                            "-t", "3", "-map_metadata", "1", "-map_chapters", "1", "-c:a", "aac", file});
        ASSERT_TRUE(made.Ok()) << made.Describe();
        engine::TFileRows rows;
        ASSERT_EQ(shell::AddToList(rows, file, true, Params), engine::MaxChapters + 1);
        ASSERT_EQ(rows.Rows.size(), size_t(engine::MaxChapters + 1));
        EXPECT_FALSE(rows.Rows[0].Checked);
        const engine::TFileRow& last = rows.Rows.back();
        EXPECT_TRUE(last.Info.bChapter);
        EXPECT_EQ(last.Info.ChapterNo, QString::number(engine::MaxChapters));
        EXPECT_EQ(last.Info.ChapterTitle, QStringLiteral("Part %1").arg(engine::MaxChapters));
        EXPECT_EQ(last.Info.ChapterStartMs, (engine::MaxChapters - 1) * 10);
        EXPECT_EQ(last.Info.ChapterEndMs, engine::MaxChapters * 10);
    }
}

// A prober that reports as many chapters as the media file's text says: only more than one splits a file.
TEST_F(FileRows, OnlyMoreThanOneChapterSplitsAFile) {
    Params.SplitChapters = true;
    Params.ffprobe = Dir.Write(
        "probe.sh",
        "#!/bin/sh\n"
        "for f; do :; done\n"
        "c=$(cat \"$f\"); n=0; while [ $n -lt $c ]; do\n"
        "  printf '[chapters.chapter.%d]\\nid=%d\\nstart_time=%d.000000\\nend_time=%d.000000\\n\\n' "
        "$n $n $n $((n + 1))\n"
        "  n=$((n + 1)); done\n");
    ASSERT_TRUE(QFile::setPermissions(Params.ffprobe, QFile::ReadOwner | QFile::ExeOwner));
    const struct {
        const char* chapters;
        int rows;
        bool split = true;
        engine::TFileAnalysis analysis = engine::faQuick;
    } cases[] = {{"0", 1},
                 {"1", 1},
                 {"2", 3},
                 {"300", 257}, // the first 256 chapters, and no slot past them read
                 {"2", 1, false},
                 {"2", 1, true, engine::faNone}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chapters << " split " << c.split << " analysis " << int(c.analysis));
        Params.SplitChapters = c.split;
        Params.FileAnalysis = c.analysis;
        engine::TFileRows rows;
        const QString file = Dir.Write(QString("%1.webm").arg(c.chapters), c.chapters);
        EXPECT_EQ(shell::AddToList(rows, file, true, Params), c.rows);
        ASSERT_EQ(rows.Rows.size(), size_t(c.rows));
        EXPECT_EQ(rows.Rows[0].Checked, c.rows == 1); // a file kept whole stays checked
        EXPECT_FALSE(rows.Rows[0].Info.bChapter);
        for (size_t i = 1; i < rows.Rows.size(); ++i) {
            const engine::TFileRow& r = rows.Rows[i];
            EXPECT_TRUE(r.Checked && r.Info.bChapter);
            EXPECT_EQ(r.Info.ChapterNo, QString::number(i));
            EXPECT_EQ(r.Info.ChapterStartMs, int(i - 1) * 1000);
            EXPECT_EQ(r.Info.ChapterEndMs, int(i) * 1000);
        }
    }
}

TEST_F(FileRows, FileListsAddEveryLineInOrder) {
    QDir(Dir.QPath()).mkpath("sub");
    const QString a = Dir.Write("sub/a.webm", "x");
    const QString b = Dir.Write("b.mp4", "x");
    // No BOM and not UTF-8: Windows-1252; a folder part ending in "." loses it.
    const QString c = Dir.Write(QString::fromUtf8("c\xC3\xA9.flv"), "x");
    const QByteArray list = Dir.QPath().toUtf8() + "/sub/./a.webm\r\n\r\n" + b.toUtf8() + "\r\n" +
                            Dir.QPath().toLatin1() + "/c\xE9.flv\n";
    shell::LoadFileList(Rows, Dir.Write("list.lst", list), Params);
    ASSERT_EQ(Rows.Rows.size(), 3u);
    for (const engine::TFileRow& r : Rows.Rows) EXPECT_TRUE(r.Checked);
    EXPECT_EQ(Rows.Rows[0].Info.FileName, a);
    EXPECT_EQ(Rows.Rows[1].Info.FileName, b);
    EXPECT_EQ(Rows.Rows[2].Info.FileName, c);
    EXPECT_THROW(shell::LoadFileList(Rows, Dir.QFile("missing.lst"), Params), rtl::EFOpenError);
}

// Makes the file whose name has these bytes (Qt's file classes reach only names that are UTF-8).
QString WriteByName(const QByteArray& Name, const QByteArray& Bytes) {
    const int fd = ::open(Name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << Name.constData();
    if (fd >= 0) {
        EXPECT_EQ(::write(fd, Bytes.constData(), size_t(Bytes.size())), Bytes.size());
        ::close(fd);
    }
    return rtl::FromNative(Name);
}

// A list is read up to 64 MB: a longer one (a sparse gigabyte) is refused by name, not read into memory.
TEST(FileListLines, AListLongerThanTheBoundIsNamedAndNotRead) {
    TempDir dir;
    const QString list = dir.QFile("huge.lst");
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize((qint64(64) << 20) + 1));
    }
    try {
        shell::ReadFileListLines(list);
        ADD_FAILURE() << "a list over the bound was read";
    } catch (const rtl::EFOpenError& e) {
        EXPECT_TRUE(e.Message().contains(list) && e.Message().contains("64 MB")) << e.Message().toStdString();
    }
    // A list of exactly the bound is read (sparse: only its first line holds text).
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write("/a.webm\n"), 8);
        ASSERT_TRUE(f.resize(qint64(64) << 20));
    }
    EXPECT_EQ(shell::ReadFileListLines(list).value(0), "/a.webm");
    // 10,000 lines of long paths are well within it.
    const QByteArray line = "/" + QByteArray(300, 'p') + ".webm\n";
    EXPECT_EQ(shell::ReadFileListLines(dir.Write("long.lst", line.repeated(10000))).size(), 10000);
}

// Every encoding a list may come in gives the same lines, each break (LF, CR LF, a lone CR) ending one and
// blank lines (blanks and tabs alone too) left out; a line keeps its own blanks.
TEST(FileListLines, EveryEncodingGivesTheSameLines) {
    TempDir dir;
    // A name of Windows-1252 bytes read without a mark names its file only read that way.
    const QString euro = dir.Write(QString::fromUtf8("\xE2\x82\xAC.webm"), "x");
    dir.Write(QString::fromUtf8("\xC3\xA9.webm"), "x");
    const QString latin = WriteByName(QFile::encodeName(dir.QPath()) + "/\xE9.webm", "x");
    const QString text = QString::fromUtf8("/m\xC3\xBCsic/a.webm\r\n\r\n \t\r\n  b c.webm \rzh\xE4\xB8\xAD.webm\n\n");
    const QStringList lines{QString::fromUtf8("/m\xC3\xBCsic/a.webm"), "  b c.webm ", QString::fromUtf8("zh\xE4\xB8\xAD.webm")};
    auto utf16 = [&](bool BigEndian) {
        QByteArray bytes = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const QChar c : text) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            bytes.append(BigEndian ? hi : lo).append(BigEndian ? lo : hi);
        }
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"UTF-8", text.toUtf8(), lines},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text.toUtf8(), lines},
        {"UTF-16 little-endian", utf16(false), lines},
        {"UTF-16 big-endian", utf16(true), lines},
        {"UTF-16 big-endian, an odd last byte", utf16(true) + "\x00", lines},
        {"bytes that are not UTF-8, no break at the end", "caf\xE9.webm", {rtl::FromNative(QByteArray("caf\xE9.webm"))}},
        {"Windows-1252 naming a file", dir.QPath().toUtf8() + "/\x80.webm\r\n", {euro}},
        // Both readings name a file: the bytes are the name the list gives.
        {"bytes naming a file, their Windows-1252 reading another", dir.QPath().toUtf8() + "/\xE9.webm\n", {latin}},
        {"nothing but blank lines", QByteArray("\r\n \n\t\r").repeated(1000), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shell::ReadFileListLines(dir.Write("list.lst", c.bytes)), c.lines);
    }
}

// A list and a profile whose own names, or their folders' names, are not UTF-8 are reached by their bytes;
// a name no system gives (a lone surrogate) is no file.
TEST(FileListLines, AListOrProfileWhoseNameIsNotUtf8IsRead) {
    TempDir dir;
    const QByteArray latin = QFile::encodeName(dir.QPath()) + "/d\xE9";
    ASSERT_EQ(::mkdir(latin.constData(), 0700), 0);
    const QString list = WriteByName(latin + "/\xF0\xC5\xD3\xCE\xD1.lst", "/a.webm\r\n/caf\xE9.webm\n"); // KOI8-R
    EXPECT_EQ(shell::ReadFileListLines(list), (QStringList{"/a.webm", rtl::FromNative(QByteArray("/caf\xE9.webm"))}));

    const QString profile = WriteByName(latin + "/p\xE9.ini", ProfileText);
    String reason;
    EXPECT_EQ(shell::FindProfileFile(profile, {}, reason), profile) << reason.toStdString();
    // Asked by a name it lacks, the profiles folder is listed by its entries' bytes.
    EXPECT_EQ(shell::FindProfileFile("none", {rtl::FromNative(latin)}, reason), "");
    EXPECT_TRUE(reason.endsWith("; the profiles folders hold " + rtl::FromNative(QByteArray("p\xE9"))) ||
                reason.endsWith("; the profiles folder holds " + rtl::FromNative(QByteArray("p\xE9"))))
        << reason.toStdString();

    const QString odd = dir.QFile(QString("l") + QChar(0xD800) + ".lst");
    try {
        shell::ReadFileListLines(odd);
        ADD_FAILURE() << "a name no system gives was read";
    } catch (const rtl::EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + odd + "\". " + QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
}

TEST(FileListLines, RebuildThePath) {
    EXPECT_EQ(shell::FileListLinePath("/music/./song.webm"), "/music/song.webm");
    EXPECT_EQ(shell::FileListLinePath("../song.webm"), "../song.webm");
    EXPECT_EQ(shell::FileListLinePath("/music/a./song.webm"), "/music/a./song.webm"); // "a." is a name here
    EXPECT_EQ(shell::FileListLinePath("./song.webm"), "song.webm");
    EXPECT_EQ(shell::FileListLinePath("/music/song.webm"), "/music/song.webm");
    EXPECT_EQ(shell::FileListLinePath("/song.webm"), "/song.webm");
    EXPECT_EQ(shell::FileListLinePath("song.webm"), "song.webm");
}

} // namespace

// How silent a run asks to be, as the parse takes it: the last switch counts, and the end of the
// options ends the search.
TEST(CommandLineOptions, TheSilenceAskedForIsTheLastSwitchs) {
    const struct {
        QStringList args;
        int level;
    } cases[] = {
        {{}, 0},
        {{"-AUTOCONVERT", "a.webm"}, 0},
        {{"-SILENT"}, 1},
        {{"-silent=noerrors"}, 2},
        {{"-SILENT=2", "-SILENT=0"}, 0},
        {{"-SILENT=0", "-SILENT=TRUE"}, 1},
        {{"--", "-SILENT"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        EXPECT_EQ(shell::AsksForSilence(c.args), c.level);
    }
}
