// The command line of real unattended runs: the tunewright executable under timeout with no display,
// Debian's ffmpeg as the encoder. Names come as the shell gives them (a glob, a blank in front, quotes in a
// value), "--" ends the options, a file in the profiles folder too large to be a profile is named and never
// read, and a profile saved beside the settings of a read-only program is found by its name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/engine/EncoderPanel.h"
#include "app/engine/Profiles.h"
#include "tests/shell/ReadOnlyFolder.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::EFixture;
using testing_support::TempDir;

struct Ran {
    int ExitCode = -1; // -1: it did not end by itself
    QString Out, Err;
    QByteArray OutBytes;
};

class CommandLineRuns : public ::testing::Test {
protected:
    void SetUp() override {
        TW_REQUIRE_FIXTURES();
        // A program folder of the test's own, the settings beside it; a configuration folder of its own.
        QDir().mkpath(Top.QFile("program"));
        QDir().mkpath(Top.QFile("work"));
        QDir().mkpath(Top.QFile("config"));
        Exe = Top.QFile("program/tunewright");
        if (::link(TW_TUNEWRIGHT_EXE, QFile::encodeName(Exe).constData()) != 0)
            ASSERT_TRUE(QFile::copy(TW_TUNEWRIGHT_EXE, Exe));
        Work = Top.QFile("work");
    }

    // Script run by sh in the working folder, with the program as $0 (a shell's globs expand there).
    Ran Shell(const QString& Script) { return Start({"-c", Script, Exe}); }
    // The program itself with Args, under timeout.
    Ran Program(const QStringList& Args) {
        return Start({"-c", "exec /usr/bin/timeout -k 5 90 \"$0\" \"$@\"", Exe}, Args);
    }
    QString Input(const QString& Name) { return testing_support::CopyFixture(EFixture::Mono, Work, Name); }
    // Every entry of a folder, hidden ones too.
    static QStringList Entries(const QString& Folder) {
        return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    TempDir Top;
    QString Exe, Work;

private:
    Ran Start(const QStringList& ShArgs, const QStringList& Args = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        env.insert("XDG_CONFIG_HOME", Top.QFile("config"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(Work);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start("/bin/sh", ShArgs + Args);
        Ran r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        } else if (p.exitStatus() == QProcess::NormalExit) {
            r.ExitCode = p.exitCode();
        }
        r.OutBytes = p.readAllStandardOutput();
        r.Out = QString::fromUtf8(r.OutBytes);
        r.Err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
};

// A folder holding "-OUTDIR=x.webm" and "plain.webm": "*.webm" gives the first as an argument that reads as
// an option. It acts as neither unseen (the run names it and converts nothing); after "--", or as
// "./*.webm", both are files and both are converted beside themselves.
TEST_F(CommandLineRuns, NamesFromAShellGlob) {
    Input("-OUTDIR=x.webm");
    Input("plain.webm");
    Ran r = Shell("exec /usr/bin/timeout -k 5 90 \"$0\" *.webm -AUTOCONVERT -AUTOCLOSE");
    EXPECT_EQ(r.ExitCode, 2) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("\"-OUTDIR=x.webm\" is an option, and the working folder holds a file of that name: taken "
                               "as neither (write ./-OUTDIR=x.webm for the file, or put -- before the files)"))
        << r.Err.toStdString();
    EXPECT_EQ(Entries(Work), QStringList({"-OUTDIR=x.webm", "plain.webm"})) << "no folder x.webm, no output";

    const QStringList outputs{Work + "/-OUTDIR=x.mp3", Work + "/plain.mp3"};
    for (const QString& files : {"-- *.webm", "./*.webm"}) {
        SCOPED_TRACE(files.toStdString());
        r = Shell("exec /usr/bin/timeout -k 5 90 \"$0\" -AUTOCONVERT -AUTOCLOSE " + files);
        EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        EXPECT_EQ(r.Out.split('\n', Qt::SkipEmptyParts), outputs) << r.Err.toStdString();
        for (const QString& output : outputs) EXPECT_GT(QFile(output).size(), 1000) << output.toStdString();
        for (const QString& output : outputs) QFile::remove(output);
        EXPECT_EQ(Entries(Work), QStringList({"-OUTDIR=x.webm", "plain.webm"}));
    }
}

// A name with a byte that is not UTF-8 (Latin-1 "\xE9"), from a glob and from a list without a mark: the file
// converts, and the output and the line naming it keep that byte.
TEST_F(CommandLineRuns, ANameThatIsNotUtf8KeepsItsBytes) {
    const QByteArray work = QFile::encodeName(Work);
    ASSERT_EQ(::rename(QFile::encodeName(Input("plain.webm")).constData(), (work + "/caf\xE9.webm").constData()), 0);
    QFile list(Top.QFile("names.lst"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(work + "/caf\xE9.webm\n");
    list.close();
    const QByteArray output = work + "/caf\xE9.mp3";
    for (const QString& files : {QStringLiteral("caf*"), list.fileName()}) {
        SCOPED_TRACE(files.toStdString());
        const Ran r = Shell("exec /usr/bin/timeout -k 5 90 \"$0\" -AUTOCONVERT -AUTOCLOSE " + files);
        EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        EXPECT_EQ(r.OutBytes, output + "\n") << r.Err.toStdString();
        struct stat st {};
        EXPECT_EQ(::stat(output.constData(), &st), 0);
        EXPECT_GT(st.st_size, 1000);
        ::unlink(output.constData());
    }

    // A UTF-16 list may hold a character no name's bytes give: said so, and the file its stand-in bytes
    // would name is left alone.
    ASSERT_EQ(::close(::creat((work + "/caf\xED\xA0\x80.webm").constData(), 0600)), 0);
    const QString odd = Work + "/caf" + QChar(0xD800) + ".webm";
    QFile list16(Top.QFile("odd.lst"));
    ASSERT_TRUE(list16.open(QIODevice::WriteOnly));
    list16.write("\xFF\xFE");
    list16.write(reinterpret_cast<const char*>(odd.utf16()), odd.size() * 2);
    list16.close();
    const Ran r = Shell("exec /usr/bin/timeout -k 5 90 \"$0\" -AUTOCONVERT -AUTOCLOSE " + list16.fileName());
    EXPECT_EQ(r.ExitCode, 2) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(".webm: its name is not valid UTF-8")) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
}

// The folder of the 8-bit locales ru_RU.KOI8-R and en_US.ISO-8859-1, made once for the run (LOCPATH);
// empty when localedef cannot make them.
QString EightBitLocales() {
    static TempDir dir;
    static const QString made = [] {
        for (const char* name : {"ru_RU.KOI8-R", "en_US.ISO-8859-1"}) {
            const QString locale = QString::fromLatin1(name);
            QProcess::execute("localedef", {"-i", locale.section('.', 0, 0), "-f", locale.section('.', 1), dir.QFile(locale)});
            if (!QFileInfo(dir.QFile(locale)).isDir()) return QString();
        }
        return dir.QPath();
    }();
    return made;
}

void WriteByName(const QByteArray& Name, const QByteArray& Bytes) {
    const int fd = ::open(Name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << Name.constData();
    EXPECT_EQ(::write(fd, Bytes.constData(), size_t(Bytes.size())), Bytes.size());
    ::close(fd);
}

// A list, a profile, an output folder and an output file whose names are not UTF-8 (Latin-1 "\xE9") are
// reached by their bytes in every locale, 8-bit charsets too: the file converts where they say.
TEST_F(CommandLineRuns, ListProfileAndOutputNamesThatAreNotUtf8KeepTheirBytes) {
    const QByteArray dir = QFile::encodeName(Work) + "/d\xE9";
    ASSERT_EQ(::mkdir(dir.constData(), 0700), 0);
    const QByteArray input = dir + "/t\xF0\xC5.webm"; // KOI8-R
    ASSERT_EQ(::rename(QFile::encodeName(Input("plain.webm")).constData(), input.constData()), 0);
    WriteByName(dir + "/l\xE9.lst", input + "\n");
    WriteByName(dir + "/p\xE9.ini", "[MAIN]\nAppName=Tunewright\nAppVer=1.5\n\n[AUDIO]\nOutputFormat=wav\n");
    QStringList locales{"C", "POSIX"};
    const QString eightBit = EightBitLocales();
    if (!eightBit.isEmpty()) locales << "ru_RU.KOI8-R" << "en_US.ISO-8859-1";
    else ADD_FAILURE() << "localedef cannot make the 8-bit locales (package locales)";
    // The shell gives the names by their bytes: \351 is "\xE9".
    const struct {
        const char* options;
        QByteArray output;
    } cases[] = {
        {"\"-PROFILE=$(printf 'd\\351/p\\351.ini')\" \"-OUTDIR=$(printf 'd\\351/o\\351')\"", dir + "/o\xE9/t\xF0\xC5.wav"},
        {"\"-OUTFILE=$(printf 'd\\351/f\\351.mp3')\"", dir + "/f\xE9.mp3"},
    };
    // glibc loses a few bytes of each locale it loads from LOCPATH (argz_add_sep): not the program's.
    const QByteArray suppressions = QFile::encodeName(Work) + "/lsan.supp";
    WriteByName(suppressions, "leak:argz_add_sep\n");
    for (const QString& locale : locales)
        for (const auto& c : cases) {
            SCOPED_TRACE((locale + " " + c.options).toStdString());
            const Ran r = Shell("export LC_ALL=" + locale + " LOCPATH='" + eightBit + "' LSAN_OPTIONS=suppressions='" +
                                QFile::decodeName(suppressions) + "'; exec /usr/bin/timeout -k 5 90 \"$0\" " +
                                "-AUTOCONVERT -AUTOCLOSE " + c.options + " \"$(printf 'd\\351/l\\351.lst')\"");
            EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
            EXPECT_EQ(r.OutBytes, c.output + "\n") << r.Err.toStdString();
            struct stat st {};
            EXPECT_EQ(::stat(c.output.constData(), &st), 0);
            EXPECT_GT(st.st_size, 1000);
            ::unlink(c.output.constData());
        }
}

// A file named like a help option ("-h", as "touch -- -h" leaves) in a glob: no usage and no success for a
// script to read, but the name said and nothing converted, as for the other options.
TEST_F(CommandLineRuns, AHelpOptionFromAGlobIsNamedNotAnswered) {
    Input("plain.webm");
    QFile help(Work + "/-h");
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    const Ran r = Shell("exec /usr/bin/timeout -k 5 90 \"$0\" -AUTOCONVERT -AUTOCLOSE *");
    EXPECT_EQ(r.ExitCode, 2) << r.Err.toStdString();
    EXPECT_FALSE(r.Out.contains("Usage")) << r.Out.toStdString();
    EXPECT_TRUE(r.Err.contains("\"-h\" is an option, and the working folder holds a file of that name")) << r.Err.toStdString();
    EXPECT_EQ(Entries(Work), QStringList({"-h", "plain.webm"}));
}

// " lead.webm" is not lead.webm: without such a file nothing is converted, and the name is said as given;
// with one, that file is converted.
TEST_F(CommandLineRuns, ABlankInFrontIsPartOfTheName) {
    Input("lead.webm");
    Ran r = Program({" lead.webm", "-AUTOCONVERT", "-AUTOCLOSE"});
    EXPECT_EQ(r.ExitCode, 2) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(Work + "/ lead.webm: ")) << r.Err.toStdString();
    EXPECT_FALSE(QFile::exists(Work + "/lead.mp3"));

    Input(" lead.webm");
    r = Program({" lead.webm", "-AUTOCONVERT", "-AUTOCLOSE"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, Work + "/ lead.mp3\n") << r.Err.toStdString();
    EXPECT_FALSE(QFile::exists(Work + "/lead.mp3"));
}

// Quotes in an option's value are part of it: the outputs go into the folder of that very name.
TEST_F(CommandLineRuns, QuotesInAValueStay) {
    const QString in = Input("in.webm");
    const Ran r = Program({"-OUTDIR=my \"q\" dir", in, "-AUTOCONVERT", "-AUTOCLOSE"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, Work + "/my \"q\" dir/in.mp3\n") << r.Err.toStdString();
    EXPECT_EQ(Entries(Work), QStringList({"in.webm", "my \"q\" dir"}));
}

// A link in the profiles folder to a sparse file of 256 MB: the start names it once as too large and never
// reads it (its access time stays), and the run converts as ever.
TEST_F(CommandLineRuns, ABigFileInTheProfilesFolderIsNamedOnceAndNeverRead) {
    const QString big = Top.QFile("big");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(256) << 20));
    }
    const struct timespec times[2] = {{978307200, 0}, {978307200, 0}}; // read and written in 2001
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(big).constData(), times, 0), 0);
    QDir().mkpath(Top.QFile("program/profiles"));
    const QString link = Top.QFile("program/profiles/zz.ini");
    ASSERT_EQ(::symlink(QFile::encodeName(big).constData(), QFile::encodeName(link).constData()), 0);

    const QString in = Input("in.webm");
    const Ran r = Program({in, "-AUTOCONVERT", "-AUTOCLOSE"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, Work + "/in.mp3\n") << r.Err.toStdString();
    EXPECT_EQ(r.Err.count("zz.ini"), 1) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(link + " is too large to be a profile (268435456 bytes; a profile has at most 1048576); "
                                      "not listed\n"))
        << r.Err.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(big).constData(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 978307200) << "the file was read";
}

// A program folder that cannot be written: a profile saved beside the settings (where the profile dialogs
// open) is found by its name, before the shipped one of that name.
TEST_F(CommandLineRuns, AProfileSavedBesideTheSettingsIsFoundByName) {
    engine::TEncoderPanel panel;
    QDir().mkpath(Top.QFile("program/profiles"));
    engine::SaveProfile(panel, Top.QFile("program/profiles/mine.ini"), "", ""); // MP3, shipped
    QDir().mkpath(Top.QFile("config/tunewright/profiles"));
    panel.cbOutputFormat.SetItemIndex(engine::ofWAV);
    engine::SaveProfile(panel, Top.QFile("config/tunewright/profiles/mine.ini"), "", "");
    const QString in = Input("in.webm");
    const shell_test::ReadOnlyFolder readOnly(Top.QFile("program"));
    if (!readOnly.Ok()) GTEST_SKIP() << "root may write in any folder, and none may be mounted here";

    const Ran r = Program({"-PROFILE=mine", in, "-AUTOCONVERT", "-AUTOCLOSE"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, Work + "/in.wav\n") << r.Err.toStdString();
    EXPECT_EQ(testing_support::FfprobeJson(Work + "/in.wav")["streams"][0]["codec_name"].toString(), "pcm_s16le");
}

// A copy of the program's folder runs with the build tree out of reach (an empty file system mounted over
// it): the program's own libraries go with its folder and are found beside the executable.
TEST_F(CommandLineRuns, ACopyOfTheProgramFolderRunsWithoutTheBuildTree) {
    QDir build(QFileInfo(TW_TUNEWRIGHT_EXE).absolutePath());
    ASSERT_TRUE(build.cd("../.."));
    const QString copy = Top.QFile("copy");
    ASSERT_EQ(QProcess::execute("/bin/cp", {"-a", QFileInfo(TW_TUNEWRIGHT_EXE).absolutePath(), copy}), 0);
    const QString in = Input("in.webm");
    const Ran r = Shell(QStringLiteral("unshare -m true 2>/dev/null || exit 77; exec unshare -m /bin/sh -c 'mount -t tmpfs none \"$1\" || exit 77; exec /usr/bin/timeout "
                                       "-k 5 90 \"$2\" \"$3\" -AUTOCONVERT -AUTOCLOSE' sh \"%1\" \"%2\" \"%3\"")
                            .arg(build.absolutePath(), copy + "/tunewright", in));
    if (r.ExitCode == 77) GTEST_SKIP() << "the build tree cannot be hidden here (a mount namespace needs root)";
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, Work + "/in.mp3\n") << r.Err.toStdString();
    EXPECT_GT(QFile(Work + "/in.mp3").size(), 1000);
}

} // namespace
