// The unattended run end to end: the tunewright executable as a child process with no display, Debian's
// ffmpeg as the encoder, the outputs checked with ffprobe.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/engine/EncoderPanel.h"
#include "app/engine/Procs.h"
#include "app/engine/Profiles.h"
#include "app/shell/Settings.h"
#include "app/shell/Unattended.h"
#include "rtl/Files.h"
#include "tests/shell/NonRegularEntries.h"
#include "tests/shell/UnattendedRuns.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::EFixture;
using testing_support::TempDir;

struct Child {
    int ExitCode = -1;
    QString Out, Err;
};

// The program's environment: no display, no way to the tools but what the test allows.
QProcessEnvironment NoDisplay(const QString& Path = qEnvironmentVariable("PATH")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("PATH", Path);
    return env;
}

// Prefix: a command the program runs under (timeout, another user). WorkDir: its working folder; Env:
// more variables (NAME=value); Exe: the program (a copy in a folder of the test's own).
Child RunTunewright(const QStringList& Args, const QString& Path = qEnvironmentVariable("PATH"),
                    const QStringList& Prefix = {}, const QString& WorkDir = {}, const QStringList& Env = {},
                    const QString& Exe = QStringLiteral(TW_TUNEWRIGHT_EXE)) {
    QProcess p;
    QProcessEnvironment env = NoDisplay(Path);
    for (const QString& e : Env) env.insert(e.section('=', 0, 0), e.section('=', 1));
    p.setProcessEnvironment(env);
    if (!WorkDir.isEmpty()) p.setWorkingDirectory(WorkDir);
    p.setStandardInputFile(QProcess::nullDevice()); // nobody to answer
    const QStringList command = Prefix + QStringList{Exe} + Args;
    p.start(command.first(), command.mid(1));
    Child c;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "tunewright did not end: " << Args.join(' ').toStdString();
        return c;
    }
    c.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    c.Out = QString::fromUtf8(p.readAllStandardOutput());
    c.Err = QString::fromUtf8(p.readAllStandardError());
    return c;
}

struct Probed {
    QString Codec;
    int Rate = 0, Channels = 0;
    double Duration = 0;
};

Probed Probe(const QString& File) {
    Probed p;
    const QJsonDocument doc = testing_support::FfprobeJson(File);
    for (const QJsonValue& v : doc["streams"].toArray()) {
        const QJsonObject s = v.toObject();
        if (s["codec_type"].toString() != "audio") continue;
        p.Codec = s["codec_name"].toString();
        p.Rate = s["sample_rate"].toString().toInt();
        p.Channels = s["channels"].toInt();
        break;
    }
    p.Duration = doc["format"]["duration"].toString().toDouble();
    return p;
}

// The run's view on a terminal: nothing of the progress until it is shown, the file's first status line
// and then one a tenth, messages and questions always (the answer No), Unix line ends. A name holding a
// line break or an escape character keeps to its line and sends no control sequence.
TEST(ConsoleView, PrintsTheRunOnATerminal) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = ::open_memstream(&buffer, &size);
    ASSERT_NE(out, nullptr);
    {
        shell::TConsoleView v(out);
        v.SetInputFile("/hidden.webm");
        v.SetOutputFile("/hidden.mp3");
        v.SetStatus("Hidden", 0);
        v.SetStatusLine("hidden", 50);
        v.Message(engine::rmError, "Line one\r\nline two \"/a\nb\\c.mp3\"");
        v.ShowProgress();
        v.SetInputFile("/in\nput\x1b[2J.webm");
        v.SetOutputFile("/out\r\n\t.mp3");
        v.SetStatus("", 0);
        v.SetStatus("Please wait...", 0);
        v.SetStatus("Error (Couldn't create directory \"/x\ny\" !)", 0);
        for (int percent : {3, 9, 10, 15, 19, 20, 55, 100}) v.SetStatusLine(QString("at %1").arg(percent), percent);
        v.SetInputFile("/next.webm"); // a new file: its first line comes again
        v.SetStatusLine("again 0", 0);
        v.SetStatusLine("again 5", 5);
        EXPECT_FALSE(v.AskYesNo("Delete?\r\n\r\n/part\x1b]0;x\x07.mp3"));
        engine::TErrorLog log;
        log.Lines.Add("Error # 1");
        log.Lines.Add("Input file: \"/a\nb.webm\"");
        v.ShowErrorLog(log, true);
        v.HideProgress();
        v.SetStatus("Done", 0);
        v.SetStatusLine("at 100", 100);
    }
    std::fclose(out);
    const QString text = QString::fromUtf8(buffer, qsizetype(size));
    std::free(buffer);
    EXPECT_EQ(text, "Tunewright: Line one\nline two \"/a\\nb\\\\c.mp3\"\n"
                    "Input file: /in\\nput\\x1B[2J.webm\nOutput file: /out\\r\\n\\t.mp3\nStatus: Please wait...\n"
                    "Status: Error (Couldn't create directory \"/x\\ny\" !)\n"
                    "at 3\nat 10\nat 20\nat 55\nat 100\n"
                    "Input file: /next.webm\nagain 0\n"
                    "Delete?\n\n/part\\x1B]0;x\\x07.mp3\n(no answer possible here: No)\n"
                    "Error # 1\nInput file: \"/a\\nb.webm\"\n\n");
}

// The run's end is one line: a row's "Done" followed by the run's "Done" or "Done - Errors (3)" is written
// once, as the run's end; a row's other status stays, and every status is written before the next line.
TEST(ConsoleView, WritesOneLineForTheRunsEnd) {
    struct Case {
        std::vector<const char*> statuses; // a status per call; "@" starts a new file
        const char* expected;
    } cases[] = {
        {{"Please wait...", "Done", "Done"}, "Status: Please wait...\nStatus: Done\n"},
        {{"Error (x)", "@", "Done", "Done - Errors (3)"}, "Status: Error (x)\nInput file: /f\nStatus: Done - Errors (3)\n"},
        {{"Done", "@", "OK - Renamed", "Done"}, "Status: Done\nInput file: /f\nStatus: OK - Renamed\nStatus: Done\n"},
        {{"Error (x)", "Done - Errors (1)"}, "Status: Error (x)\nStatus: Done - Errors (1)\n"},
    };
    for (const Case& c : cases) {
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* out = ::open_memstream(&buffer, &size);
        ASSERT_NE(out, nullptr);
        {
            shell::TConsoleView v(out);
            v.ShowProgress();
            for (const char* status : c.statuses) {
                if (QByteArray(status) == "@")
                    v.SetInputFile("/f");
                else
                    v.SetStatus(status, 0);
            }
            v.HideProgress();
        }
        std::fclose(out);
        EXPECT_EQ(QString::fromUtf8(buffer, qsizetype(size)), c.expected);
        std::free(buffer);
    }
}

class Unattended : public ::testing::Test {
protected:
    void SetUp() override {
        TW_REQUIRE_FIXTURES();
        TW_REQUIRE_TOOL("ffprobe");
    }
    QString Copy(EFixture Id, const QString& Name = {}) { return testing_support::CopyFixture(Id, Dir.QPath(), Name); }
    QString Out(const QString& Name) const { return Dir.QFile("out/" + Name); }
    // A profile of the panel's defaults changed by Set.
    QString Profile(const QString& Name, const std::function<void(engine::TEncoderPanel&)>& Set) {
        engine::TEncoderPanel panel;
        Set(panel);
        const QString file = Dir.QFile(Name + ".ini");
        engine::SaveProfile(panel, file, "", "");
        return file;
    }
    TempDir Dir;
};

// The settings file beside the program holds column places and window sizes out of any range (the values
// that once stopped the start-up with "List index out of bounds"): the run converts its file all the same.
TEST_F(Unattended, ASettingsFileOutOfRangeStillConvertsTheFile) {
    // A program folder of the test's own, so that the settings beside the program are the test's.
    const QString program = Dir.QFile("program");
    QDir().mkpath(program);
    const QString exe = program + "/tunewright";
    if (::link(TW_TUNEWRIGHT_EXE, exe.toUtf8().constData()) != 0) ASSERT_TRUE(QFile::copy(TW_TUNEWRIGHT_EXE, exe));
    testing_support::WriteFileBytes(program + "/TunewrightApp.ini",
                                    "[MAIN]\r\ncolNo=99999,40,1\r\ncolActive=-1,34,1\r\ncolSize=2,2147483647,1\r\n"
                                    "Width=-1\r\nHeight=2147483647\r\ncbOutputExists=99999\r\ncbAfterConversion=-1\r\n"
                                    "RowHeight=x\r\n[PROGRESS]\r\nWidth=2147483647\r\n[FileInfo]\r\nHeight=-9\r\n");
    const QString in = Copy(EFixture::WebmVp9Opus, "hostile.webm");
    const Child r = RunTunewright({in, "-AUTOCONVERT", "-AUTOCLOSE", "-OUTDIR=" + Dir.QFile("out")},
                                  qEnvironmentVariable("PATH"), {}, {}, {}, exe);
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_FALSE(r.Err.contains("out of bounds")) << r.Err.toStdString();
    EXPECT_EQ(r.Out.trimmed(), Out("hostile.mp3"));
    EXPECT_EQ(Probe(Out("hostile.mp3")).Codec, "mp3");
}

TEST_F(Unattended, ConvertsToMp3WavAndTheOriginalStream) {
    const QString wav = Profile("wav", [](engine::TEncoderPanel& p) { p.cbOutputFormat.SetItemIndex(engine::ofWAV); });
    const QString extract =
        Profile("extract", [](engine::TEncoderPanel& p) { p.cbOutputFormat.SetItemIndex(engine::ofExtract); });
    struct Case {
        EFixture input;
        QString profile, output, codec;
    } cases[] = {
        {EFixture::WebmVp9Opus, "default", "opus.mp3", "mp3"},
        {EFixture::WebmVp9Opus, wav, "opus.wav", "pcm_s16le"},
        {EFixture::WebmVp8Vorbis, extract, "vorbis.ogg", "vorbis"},
        // Opus has no file type of its own here: PCM in a WAV file, the copy option dropped.
        {EFixture::WebmVp9Opus, extract, "decoded.wav", "pcm_s16le"},
    };
    for (const Case& c : cases) {
        const auto& info = testing_support::FixtureInfo(c.input);
        const QString in = Copy(c.input, rtl::ChangeFileExt(c.output, ".webm"));
        const Child r = RunTunewright({in, "-AUTOCONVERT", "-AUTOCLOSE", "-PROFILE=" + c.profile, "-OUTDIR=" + Dir.QFile("out")});
        EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        const QString file = Out(c.output);
        EXPECT_EQ(r.Out.trimmed(), file);
        ASSERT_TRUE(QFile::exists(file)) << QDir(Dir.QFile("out")).entryList().join(' ').toStdString();
        const Probed p = Probe(file);
        EXPECT_EQ(p.Codec, c.codec) << c.output.toStdString();
        const auto& source = info.Streams[size_t(info.StreamCount("video"))]; // audio follows video
        EXPECT_EQ(p.Rate, source.SampleRate) << c.output.toStdString();
        EXPECT_EQ(p.Channels, source.Channels) << c.output.toStdString();
        EXPECT_NEAR(p.Duration * 1000, info.DurationMs, 120) << c.output.toStdString();
        // Progress on standard error, without -SILENT.
        EXPECT_TRUE(r.Err.contains("Output file: " + file)) << r.Err.toStdString();
    }
}

TEST_F(Unattended, ChapterRowsGiveOneFilePerChapter) {
    const QString in = Copy(EFixture::Chapters, "talk.webm");
    const Child r = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", in, "-OUTDIR=" + Dir.QFile("out")});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Err, "");
    const auto& chapters = testing_support::FixtureInfo(EFixture::Chapters).Chapters;
    ASSERT_EQ(chapters.size(), 3u);
    QStringList expected;
    for (size_t i = 0; i < chapters.size(); ++i)
        expected << QString("talk - %1 - %2.mp3").arg(i + 1, 2, 10, QChar('0')).arg(chapters[i].Title);
    QStringList got = QDir(Dir.QFile("out")).entryList(QDir::Files, QDir::Name);
    expected.sort();
    EXPECT_EQ(got, expected);
    for (const QString& f : got) EXPECT_NEAR(Probe(Out(f)).Duration, 1.0, 0.12) << f.toStdString();
}

TEST_F(Unattended, AFailingInputGivesStatusOneAndTheLogOnStandardError) {
    const QString bad = Dir.Write("broken.webm", QByteArray(4000, 'x'));
    const QString good = Copy(EFixture::Mono, "good.webm");
    const Child r = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=1", bad, good, "-OUTDIR=" + Dir.QFile("out")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Err.startsWith("Errors (1)\n")) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("Error # 1"));
    EXPECT_TRUE(r.Err.contains("Input file: \"" + bad + "\""));
    EXPECT_FALSE(QFile::exists(Out("broken.mp3")));
    EXPECT_TRUE(QFile::exists(Out("good.mp3")));
    EXPECT_EQ(Probe(Out("good.mp3")).Channels, 1);

    // No -SILENT: the error log, which would be a modal window, is written out and nothing waits.
    const Child loud = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", bad, "-OUTDIR=" + Dir.QFile("out")});
    EXPECT_EQ(loud.ExitCode, 1);
    EXPECT_TRUE(loud.Err.contains("Error # 1")) << loud.Err.toStdString();

    // -SILENT=2: the same status, and nothing on standard error.
    const Child quiet = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", bad, "-OUTDIR=" + Dir.QFile("out")});
    EXPECT_EQ(quiet.ExitCode, 1);
    EXPECT_EQ(quiet.Err, "");
}

// An encoder that ends well and leaves its output empty: the row fails "Empty output file", and the error
// log has it as it has any other failed row, with the encoder's words.
TEST_F(Unattended, AnEmptyOutputIsInTheErrorLog) {
    const QString encoder = Dir.Write("empty-ffmpeg", "#!/bin/sh\n"
                                                     "for last; do :; done\n"
                                                     "case \"$last\" in *.mp3) echo 'wrote nothing' >&2; : > \"$last\"; exit 0;; esac\n"
                                                     "exec ffmpeg \"$@\"\n");
    ASSERT_TRUE(QFile::setPermissions(encoder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString in = Copy(EFixture::Mono, "a.webm");
    const Child r = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=1", "-FFMPEG=" + encoder, in, "-OUTDIR=" + Dir.QFile("out")});
    EXPECT_EQ(r.ExitCode, 1) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.startsWith("Errors (1)\n")) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("Input file: \"" + in + "\"")) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("Empty output file\nwrote nothing")) << r.Err.toStdString();
    EXPECT_EQ(r.Out, "");
    EXPECT_FALSE(QFile::exists(Out("a.mp3")));
}

TEST_F(Unattended, EarlyEndsCloseWithStatusTwoAndOneMessage) {
    const QString in = Copy(EFixture::Mono, "a.webm");
    // No encoder anywhere.
    Child r = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", in}, "/nonexistent");
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Err.count("Could not find the FFmpeg encoder"), 1) << r.Err.toStdString();
    // An output folder under a file.
    const QString blocker = Dir.Write("blocker", "x");
    r = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", in, "-OUTDIR=" + blocker + "/sub"});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Err.count("Couldn't create directory"), 1) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("Not a directory")) << r.Err.toStdString();
    // A name longer than any path (near the 128 KB an argument may have): why, in the message and the
    // status, and the name once.
    const QString tooLong = Dir.QFile(QString(120000, u'x'));
    r = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", in, "-OUTDIR=" + tooLong});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Err.count(tooLong), 1) << r.Err.size() << " characters on standard error";
    EXPECT_TRUE(r.Err.contains("\" !\nFile name too long")) << r.Err.right(300).toStdString();
    EXPECT_TRUE(r.Err.contains("Status: Error (File name too long)")) << r.Err.right(300).toStdString();
    // Nothing accepted.
    r = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", Dir.Write("notes.txt", "x")});
    EXPECT_EQ(r.ExitCode, 2);
    // Without -AUTOCONVERT nothing runs, and the status says nothing was converted.
    r = RunTunewright({in, "-OUTDIR=" + Dir.QFile("out")});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_TRUE(r.Err.contains("no display; 1 row(s) listed, nothing converted")) << r.Err.toStdString();
    EXPECT_FALSE(QDir(Dir.QFile("out")).exists());
}

// An X display whose server refuses the connection (XWayland started without handing out its
// XAUTHORITY, under a Wayland session) is no display: named, and the program goes on without one, as it
// would with none (Qt alone aborted it on such a display); an unattended run converts its file.
TEST_F(Unattended, AnXDisplayThatRefusesIsNoDisplay) {
    TW_REQUIRE_TOOL("Xvfb");
    TW_REQUIRE_TOOL("xauth");
    // A server that asks for a cookie the program does not have; it writes its number once it listens.
    const QString auth = Dir.QFile("server-auth");
    ASSERT_EQ(QProcess::execute("xauth", {"-q", "-f", auth, "add", ":0", ".", "0123456789abcdef0123456789abcdef"}), 0);
    const QString numberFile = Dir.QFile("display");
    QProcess server;
    server.start("/bin/sh", {"-c", "exec Xvfb -displayfd 3 -nolisten tcp -auth \"$0\" 3>\"$1\" 2>/dev/null", auth, numberFile});
    QString number;
    QElapsedTimer clock;
    clock.start();
    while (number.isEmpty() && clock.elapsed() < 60000) {
        QThread::msleep(20);
        QFile f(numberFile);
        if (f.open(QIODevice::ReadOnly)) number = QString::fromLatin1(f.readAll()).trimmed();
    }
    ASSERT_FALSE(number.isEmpty()) << "Xvfb did not start";
    const QString display = ":" + number;
    const QStringList env{"DISPLAY=" + display, "WAYLAND_DISPLAY=wayland-0", "XAUTHORITY=" + Dir.QFile("no-cookie")};
    const QString in = Copy(EFixture::Mono, "a.webm");
    const QString named = "the X display \"" + display + "\" cannot be opened";
    Child r = RunTunewright({in, "-OUTDIR=" + Dir.QFile("out")}, qEnvironmentVariable("PATH"), {}, {}, env);
    EXPECT_EQ(r.ExitCode, 2) << r.Err.toStdString();
    EXPECT_EQ(r.Err.count(named), 1) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("no display; 1 row(s) listed, nothing converted")) << r.Err.toStdString();
    r = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", in, "-OUTDIR=" + Dir.QFile("out")}, qEnvironmentVariable("PATH"), {},
                      {}, env);
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Err.count(named), 1) << r.Err.toStdString();
    EXPECT_EQ(r.Out, Out("a.mp3") + "\n");
    server.terminate();
    server.waitForFinished();
    // Wayland alone, with no X display for the windows (Qt has no Wayland platform here).
    r = RunTunewright({in}, qEnvironmentVariable("PATH"), {}, {}, {"WAYLAND_DISPLAY=wayland-0"});
    EXPECT_EQ(r.ExitCode, 2) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("no X display (DISPLAY is not set)")) << r.Err.toStdString();
}

// A mistake in an unattended run stops it before anything is converted, names the mistake (an unknown
// option with the options there are, a profile with the reason it cannot be loaded) and exits 2; so does
// a run that was asked nothing. --help prints the options and exits 0. Under timeout: nothing may wait.
TEST_F(Unattended, MistakesStopTheRunWithStatusTwo) {
    const QString in = Copy(EFixture::Mono, "a.webm");
    QDir(Dir.QPath()).mkpath("folder");
    const QString malformed = Dir.Write("malformed.ini", "this is\nno [profile\n\x01\x02");
    const QString zzz = Dir.Write("zzz.ini", "[MAIN]\nAppName=Tunewright\nAppVer=1.5\n[AUDIO]\nOutputFormat=zzz\n");
    const QString outDir = "-OUTDIR=" + Dir.QFile("out");
    struct Case {
        QStringList args;
        int status;
        QStringList err; // each on standard error
        QString out{};   // at the start of standard output
    } cases[] = {
        {{in, "-AUTOCONVERT", "-AUTOCLOSE", outDir, "-PROFILE=EXTRAKT"}, 2, {"-PROFILE=EXTRAKT", "no such profile", "EXTRACT"}},
        {{in, "-AUTOCONVERT", "-AUTOCLOSE", outDir, "-PROFILE=" + malformed}, 2, {malformed, "not a text file"}},
        {{in, "-AUTOCONVERT", "-AUTOCLOSE", outDir, "-PROFILE=" + zzz}, 2, {zzz, "output format \"zzz\""}},
        {{in, "-AUTOCONVERT", "-AUTOCLOSE", outDir, "-PROFILE=" + Dir.QFile("folder.ini")}, 2, {"folder.ini does not exist"}},
        {{in, "-AUTOCONVERT", "-AUTOCLOSE", outDir, "-PROFILE=/dev/zero"}, 2, {"/dev/zero.ini does not exist"}},
        // A line break in an option is written escaped: the message stays one line.
        {{in, "-AUTOCONVERT", "-AUTOCLOSE", outDir, "-FO\nO"}, 2, {"unknown option \"-FO\\nO\"", "-AUTOCONVERT, -AUTOCLOSE"}},
        {{in, "-AUTOCONVRT", "-AUTOCLOSE", outDir}, 2, {"unknown option \"-AUTOCONVRT\"", "nothing converted"}},
        // A tool option that names nothing, with what it names instead.
        {{in, "-AUTOCONVERT", "-AUTOCLOSE", outDir, "-FFMPEG=" + Dir.QFile("nope")}, 2,
         {"-FFMPEG=" + Dir.QFile("nope") + ": No such file or directory", "nothing converted"}},
        {{in, "-AUTOCONVERT", "-AUTOCLOSE", outDir, "-MEDIAINFO=" + Dir.QFile("folder")}, 2,
         {"-MEDIAINFO=" + Dir.QFile("folder") + ": Is a directory"}},
        // A file that is no library the analysis can load: chapters would go unseen.
        {{in, "-AUTOCONVERT", "-AUTOCLOSE", outDir, "-MEDIAINFO=" + malformed}, 2,
         {"-MEDIAINFO=" + malformed + ": ", "nothing converted"}},
        {{in, "-AUTOCONVERT", "-AUTOCLOSE", outDir, "-TOOLS=" + in}, 2, {"-TOOLS=" + in + ": Not a directory"}},
        {{in, "-AUTOCONVERT", "-AUTOCLOSE", outDir, "-TOOLS=" + Dir.QFile("folder")}, 2,
         {"-TOOLS=" + Dir.QFile("folder") + ": none of FFmpeg/ffmpeg"}},
        {{in, "-AUTOCONVERT", "-AUTOCLOSE", outDir, "-FFPLAY="}, 2, {"-FFPLAY=: No such file or directory"}},
        {{}, 2, {"no display; 0 row(s) listed, nothing converted"}},
        {{"--help"}, 0, {}, "Usage: tunewright"},
        {{in, "-AUTOCONVERT", "-h", outDir}, 0, {}, "Usage: tunewright"},
    };
    // The folder itself as the profile (no extension to add).
    QDir(Dir.QPath()).mkpath("folder2.ini");
    const QStringList folderCase{in, "-AUTOCONVERT", "-AUTOCLOSE", outDir, "-PROFILE=" + Dir.QFile("folder2.ini")};
    const QStringList prefix{"/usr/bin/timeout", "-k", "5", "90"};
    for (const Case& c : cases) {
        const Child r = RunTunewright(c.args, qEnvironmentVariable("PATH"), prefix);
        const std::string what = c.args.join(' ').toStdString() + "\n" + r.Err.toStdString();
        EXPECT_EQ(r.ExitCode, c.status) << what;
        for (const QString& part : c.err) EXPECT_TRUE(r.Err.contains(part)) << part.toStdString() << " not in " << what;
        if (c.out.isEmpty())
            EXPECT_EQ(r.Out, "") << what;
        else
            EXPECT_TRUE(r.Out.startsWith(c.out)) << r.Out.toStdString();
        EXPECT_FALSE(QDir(Dir.QFile("out")).exists()) << what;
    }
    const Child r = RunTunewright(folderCase, qEnvironmentVariable("PATH"), prefix);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_TRUE(r.Err.contains(Dir.QFile("folder2.ini") + " is a folder")) << r.Err.toStdString();
    EXPECT_FALSE(QDir(Dir.QFile("out")).exists());
}

// Relative paths are the caller's: taken from the working folder the program was started in, "~/" from
// the home folder, whatever folder the encoder runs in; every path printed is absolute.
TEST_F(Unattended, RelativePathsAreTheWorkingFolders) {
    Copy(EFixture::Mono, "clip.webm");
    QDir(Dir.QPath()).mkpath("w/lists");
    QDir(Dir.QPath()).mkpath("home");
    const QString w = Dir.QFile("w"), home = Dir.QFile("home");
    const QString wav = Profile("w/wav", [](engine::TEncoderPanel& p) { p.cbOutputFormat.SetItemIndex(engine::ofWAV); });
    // From the command line a list's relative lines are the working folder's too.
    Dir.Write("w/lists/clips.lst", "../clip.webm\n");
    struct Case {
        QStringList args;
        QString output;
    } cases[] = {
        {{"../clip.webm", "-OUTDIR=out"}, w + "/out/clip.mp3"},
        {{"../clip.webm", "-OUTDIR=~/music"}, home + "/music/clip.mp3"},
        {{"../clip.webm", "-OUTFILE=sub/song.mp3"}, w + "/sub/song.mp3"},
        {{"../clip.webm", "-OUTDIR=out2", "-PROFILE=wav"}, w + "/out2/clip.wav"},
        {{"lists/clips.lst", "-OUTDIR=out3"}, w + "/out3/clip.mp3"},
    };
    for (const Case& c : cases) {
        const Child r = RunTunewright(c.args + QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT"},
                                      qEnvironmentVariable("PATH"), {}, w, {"HOME=" + home});
        const std::string what = c.args.join(' ').toStdString() + "\n" + r.Err.toStdString();
        EXPECT_EQ(r.ExitCode, 0) << what;
        EXPECT_EQ(r.Out, c.output + "\n") << what;
        EXPECT_TRUE(QFile::exists(c.output)) << what;
    }
    EXPECT_FALSE(QFile::exists(w + "/~")) << "a folder named ~";
    EXPECT_EQ(Probe(w + "/out2/clip.wav").Codec, "pcm_s16le") << wav.toStdString();
}

// Another program's file of the name the preview script once had is not the program's to delete; what
// the program keeps in the temporary folder is its own folder, gone when it ends.
TEST_F(Unattended, LeavesTheTemporaryFolderAsItWas) {
    const QString in = Copy(EFixture::Mono, "a.webm");
    QDir(Dir.QPath()).mkpath("tmp");
    const QString foreign = Dir.Write("tmp/tunewright_preview.sh", "another program's\n");
    QDir(Dir.QPath()).mkpath("run");
    ::chmod(QFile::encodeName(Dir.QFile("run")).constData(), 0700);
    for (const QStringList& args : {QStringList{in, "-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", "-OUTDIR=" + Dir.QFile("out")},
                                    QStringList{in}}) {
        // The windowing's runtime folder is set: without one it is made in the temporary folder.
        RunTunewright(args, qEnvironmentVariable("PATH"), {}, {},
                      {"TMPDIR=" + Dir.QFile("tmp"), "XDG_RUNTIME_DIR=" + Dir.QFile("run")});
        EXPECT_EQ(testing_support::ReadFileBytes(foreign), "another program's\n");
        EXPECT_EQ(QDir(Dir.QFile("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"tunewright_preview.sh"});
    }
}

TEST_F(Unattended, OutFileAndTheOverwriteRules) {
    const QString a = Copy(EFixture::Mono, "a.webm");
    const QString b = Copy(EFixture::Mono, "b.webm");
    const QString outDir = "-OUTDIR=" + Dir.QFile("out");
    // Two rows, one -OUTFILE: the second is numbered, never written over the first.
    Child r = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", a, b, outDir, "-OUTFILE=both.mp3"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out.split('\n', Qt::SkipEmptyParts), QStringList({Out("both.mp3"), Out("both_001.mp3")}));

    const QByteArray before = testing_support::ReadFileBytes(Out("both.mp3"));
    testing_support::WriteFileBytes(Out("a.mp3"), "mine");
    r = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", a, outDir, "-OVERWRITE=SKIP"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(testing_support::ReadFileBytes(Out("a.mp3")), "mine");
    r = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", a, outDir});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out.trimmed(), Out("a_001.mp3")); // rename by default
    EXPECT_EQ(testing_support::ReadFileBytes(Out("a.mp3")), "mine");
    r = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", a, outDir, "-overwrite=overwrite"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out.trimmed(), Out("a.mp3"));
    EXPECT_EQ(Probe(Out("a.mp3")).Codec, "mp3");
    EXPECT_EQ(testing_support::ReadFileBytes(Out("both.mp3")), before);
}

TEST_F(Unattended, AFileListAddsEveryFile) {
    const QString a = Copy(EFixture::Mono, "one.webm");
    QDir(Dir.QPath()).mkpath("sub");
    const QString b = testing_support::CopyFixture(EFixture::Mp4H264Aac, Dir.QFile("sub"), "two.mp4");
    const QString list = Dir.Write("files.LST", "\xEF\xBB\xBF" + a.toUtf8() + "\r\n" + Dir.QFile("sub/./two.mp4").toUtf8() + "\r\n");
    const Child r = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", list, "-OUTDIR=" + Dir.QFile("out")});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out.split('\n', Qt::SkipEmptyParts), QStringList({Out("one.mp3"), Out("two.mp3")}));
}

// A list as long as a list may be (64 MB) of blank lines around one name: the name converts, and the run
// takes about the list's size more memory than with the name alone, not a string for every line (which
// took 30 times the list). The peak is the kernel's count of the program's resident memory, read by a
// parent of its own (getrusage of its children), not a time.
TEST_F(Unattended, ALongListOfBlankLinesCostsAboutItsSize) {
    const QString in = Copy(EFixture::Mono, "one.webm");
    const qint64 bound = qint64(64) << 20;
    const QByteArray name = in.toUtf8() + "\r\n";
    const QByteArray blanks = QByteArray("\n").repeated(int((bound - name.size()) / 2));
    const QString small = Dir.Write("small.lst", name);
    const QString big = Dir.Write("big.lst", blanks + name + QByteArray(int(bound - name.size() - blanks.size()), ' '));
    ASSERT_EQ(QFileInfo(big).size(), bound);
    const QStringList peak{"/usr/bin/python3", "-c",
                           "import resource, subprocess, sys\n"
                           "status = subprocess.run(sys.argv[1:]).returncode\n"
                           "print('peak', resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, file=sys.stderr)\n"
                           "sys.exit(status)\n",
                           "/usr/bin/timeout", "-k", "5", "90"};
    qint64 peakKb[2] = {};
    for (int i = 0; i < 2; ++i) {
        const Child r = RunTunewright({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", "-OVERWRITE=1", i ? big : small,
                                       "-OUTDIR=" + Dir.QFile("out")},
                                      qEnvironmentVariable("PATH"), peak);
        EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        EXPECT_EQ(r.Out, Out("one.mp3") + "\n") << r.Err.toStdString();
        peakKb[i] = r.Err.section("peak ", -1).trimmed().toLongLong();
        ASSERT_GT(peakKb[i], 0) << r.Err.toStdString();
    }
    EXPECT_LT(peakKb[1] - peakKb[0], 4 * (bound >> 10)) << peakKb[0] << " KB with the name alone, " << peakKb[1] << " KB with the list";
}

// A FIFO, a socket, the zero device and links to them, on the command line and in a list, before a good
// file: none is opened (a FIFO would hold the run in open() until killed), each is named on standard error,
// the good file converts, and the exit status says a named file was not. A list that is itself a FIFO is
// named and not waited on.
TEST_F(Unattended, SpecialFilesAreNamedAndTheRunEnds) {
    QDir(Dir.QPath()).mkpath("special");
    const QStringList specials = shell_test::MakeSpecialFiles(Dir.QFile("special"));
    const QString good = Copy(EFixture::Mono, "good.webm");
    const QString list = Dir.Write("specials.lst", (specials + QStringList{"/dev/zero"}).join('\n').toUtf8());
    const QString fifoList = Dir.QFile("fifo.lst");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoList).constData(), 0644), 0);
    const QStringList prefix{"/usr/bin/timeout", "-k", "5", "60"};
    struct Case {
        QStringList args;
        QStringList named; // each on standard error, with its reason
    } cases[] = {
        {specials + QStringList{"/dev/zero"}, {}},
        {{list}, {}},
        {{fifoList}, {"Cannot open file \"" + fifoList + "\". Not a regular file."}},
    };
    for (const QString& s : specials) {
        cases[0].named << s + ": not a regular file";
        cases[1].named << s + ": not a regular file (named in " + list + ")";
    }
    cases[0].named << "/dev/zero: not an accepted file type";
    cases[1].named << "/dev/zero: not an accepted file type (named in " + list + ")";
    for (const Case& c : cases) {
        QDir(Dir.QFile("out")).removeRecursively();
        const Child r = RunTunewright(c.args + QStringList{good, "-AUTOCONVERT", "-AUTOCLOSE", "-OUTDIR=" + Dir.QFile("out")},
                                      qEnvironmentVariable("PATH"), prefix);
        // The good file is converted, and the run says that named files were not.
        EXPECT_EQ(r.ExitCode, 1) << c.args.join(' ').toStdString() << "\n" << r.Err.toStdString();
        EXPECT_EQ(r.Out.trimmed(), Out("good.mp3")) << c.args.join(' ').toStdString();
        EXPECT_GT(Probe(Out("good.mp3")).Duration, 0.5);
        for (const QString& line : c.named)
            EXPECT_TRUE(r.Err.contains(line)) << line.toStdString() << " not in:\n" << r.Err.toStdString();
    }
}

// Each bad argument before a good file: the run neither waits on a box nor loses the file after it, names
// what it could not take, and ends with the run's own status. Root reads a mode-000 file, so as root the
// program runs as an unprivileged user.
TEST_F(Unattended, ABadArgumentIsNamedAndTheFilesAfterItConvert) {
    const bool root = geteuid() == 0;
    const passwd* nobody = root ? getpwnam("nobody") : nullptr;
    // The other user must reach the program too: a build inside a folder only root may enter (a clone
    // under a private temporary folder) cannot run as it.
    if (nobody && QProcess::execute("/usr/bin/setpriv", {QString("--reuid=%1").arg(nobody->pw_uid),
                                                         QString("--regid=%1").arg(nobody->pw_gid), "--clear-groups",
                                                         "--", "/usr/bin/test", "-x", TW_TUNEWRIGHT_EXE}) != 0)
        nobody = nullptr;
    const bool canLock = !root || nobody;
    QStringList prefix{"/usr/bin/timeout", "-k", "5", "90"};
    if (root && nobody) {
        prefix << "/usr/bin/setpriv" << QString("--reuid=%1").arg(nobody->pw_uid)
               << QString("--regid=%1").arg(nobody->pw_gid) << "--clear-groups" << "--"
               << "/usr/bin/env" << "HOME=" + Dir.QPath() << "XDG_CONFIG_HOME=" + Dir.QFile("config");
        ::chmod(Dir.Path().c_str(), 0777); // the other user reads the inputs and writes the outputs here
    }
    const QString good = Copy(EFixture::Mono, "good.webm");
    const QString locked = Dir.Write("locked.lst", Copy(EFixture::Mono, "other.webm").toUtf8() + "\n");
    ::chmod(QFile::encodeName(locked).constData(), 0);
    QDir(Dir.QPath()).mkpath("locked");
    const QString lockedDir = Dir.QFile("locked");
    ::chmod(QFile::encodeName(lockedDir).constData(), 0);
    const QString gone1 = Dir.QFile("gone1.webm"), gone2 = Dir.QFile("gone2.webm");
    const QString goneList = Dir.Write("gone.lst", (gone1 + "\n" + gone2 + "\n").toUtf8());
    const QString missing = Dir.QFile("missing.webm");
    const QString closed = Copy(EFixture::Mono, "closed.webm");
    ::chmod(QFile::encodeName(closed).constData(), 0);
    const QString tooLong = Dir.QFile(QStringList(QList<QString>(20, QString(250, 'n'))).join('/') + ".webm");
    struct Case {
        QString arg;
        QStringList named; // each on standard error
        bool needsLock;
    } cases[] = {
        {locked, {locked}, true},
        {goneList, {gone1 + ": not found", gone2 + ": not found"}, false},
        {lockedDir, {lockedDir}, true},
        {missing, {missing + ": not found"}, false},
        // What happened is said: a folder on the way that may not be searched, a name too long, a file
        // that may not be read.
        {lockedDir + "/inside.webm", {lockedDir + "/inside.webm: permission denied"}, true},
        {tooLong, {": file name too long"}, false},
        {closed, {"Permission denied"}, true},
    };
    bool skipped = false;
    for (const Case& c : cases) {
        if (c.needsLock && !canLock) {
            skipped = true;
            continue;
        }
        QDir(Dir.QFile("out")).removeRecursively();
        const Child r = RunTunewright({c.arg, good, "-AUTOCONVERT", "-AUTOCLOSE", "-OUTDIR=" + Dir.QFile("out")},
                                      qEnvironmentVariable("PATH"), prefix);
        // A named file that was not converted is a failed file.
        EXPECT_EQ(r.ExitCode, 1) << c.arg.toStdString() << "\n" << r.Err.toStdString();
        EXPECT_EQ(r.Out.trimmed(), Out("good.mp3")) << c.arg.toStdString();
        EXPECT_TRUE(QFile::exists(Out("good.mp3"))) << c.arg.toStdString();
        for (const QString& name : c.named)
            EXPECT_TRUE(r.Err.contains(name)) << name.toStdString() << " not in:\n" << r.Err.toStdString();
    }
    ::chmod(QFile::encodeName(lockedDir).constData(), 0700);
    ::chmod(QFile::encodeName(locked).constData(), 0600);
    ::chmod(QFile::encodeName(closed).constData(), 0600);
    if (skipped) GTEST_SKIP() << "running as root and no user \"nobody\" who can run the program: the unreadable list and folder are not tried";
}

// Three hours of low-rate Opus, looped from one second: minutes of encoding for a few megabytes. Empty
// when it cannot be made.
QString LongSource(const TempDir& Dir) {
    const QString second = Dir.QFile("second.webm"), source = Dir.QFile("long.webm");
    if (QFile::exists(source)) return source;
    if (!testing_support::RunProgram("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=f=440:r=8000:d=1", "-c:a",
                                                "libopus", "-b:a", "6k", second}).Ok() ||
        !testing_support::RunProgram("ffmpeg", {"-v", "error", "-stream_loop", "10799", "-i", second, "-c", "copy", source}).Ok())
        return {};
    return source;
}

// The bytes written in Folder, hidden files too (the encoder writes a file of its own beside the output).
qint64 BytesIn(const QString& Folder) {
    qint64 n = 0;
    for (const QFileInfo& f : QDir(Folder).entryInfoList(QDir::Files | QDir::Hidden)) n += f.size();
    return n;
}

// Starts an unattended run of Source into Out (TMPDIR: Tmp, made here; OwnGroup: a process group of its
// own) and waits until its encoder is writing for "long.mp3". False when it never does.
bool StartLongEncode(QProcess& P, const QString& Source, const QString& Out, const QString& Tmp, bool OwnGroup) {
    QDir().mkpath(Tmp);
    QProcessEnvironment env = NoDisplay();
    env.insert("TMPDIR", Tmp);
    P.setProcessEnvironment(env);
    P.setStandardInputFile(QProcess::nullDevice());
    if (OwnGroup) P.setChildProcessModifier([] { ::setpgid(0, 0); });
    P.start(TW_TUNEWRIGHT_EXE, {Source, "-AUTOCONVERT", "-AUTOCLOSE", "-OUTDIR=" + Out});
    if (!P.waitForStarted()) return false;
    QElapsedTimer clock;
    clock.start();
    while (BytesIn(Out) <= 0 && P.state() == QProcess::Running && clock.elapsed() < 240000) P.waitForFinished(20);
    return BytesIn(Out) > 0;
}

// The processes whose command line names Text (the encoder writing into a test's folder).
QList<qint64> ProcessesNaming(const QString& Text) {
    QList<qint64> found;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        if (!number) continue;
        QFile f("/proc/" + pid + "/cmdline");
        if (f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll().replace('\0', ' ')).contains(Text)) found << id;
    }
    return found;
}

// TERM, INT to the whole process group (Ctrl+C) and HUP in the middle of a long encode stop the run as
// Abort does: the encoder is stopped, its unfinished output and the temporary folder removed, and the
// program ends by the signal. Two TERMs 50 ms apart (as timeout sends them, to the program and to its
// group) are one stop: the second cuts nothing short.
TEST_F(Unattended, AStopSignalStopsTheEncoderAndRemovesTheUnfinishedOutput) {
    TW_REQUIRE_TOOL("ffmpeg");
    const QString source = LongSource(Dir);
    ASSERT_FALSE(source.isEmpty());
    struct Case {
        const char* name;
        int signal;
        bool group;
        int count = 1;
    } cases[] = {{"TERM", SIGTERM, false}, {"INT", SIGINT, true}, {"HUP", SIGHUP, false}, {"TERM", SIGTERM, true, 2}};
    int n = 0;
    for (const Case& c : cases) {
        const QString out = Dir.QFile(QString("out-%1-%2").arg(c.name).arg(++n));
        const QString tmp = Dir.QFile(QString("tmp-%1").arg(n));
        QProcess p;
        // Its own process group, as a shell gives a job: Ctrl+C reaches it and its encoder, not the test.
        ASSERT_TRUE(StartLongEncode(p, source, out, tmp, true)) << c.name << " " << p.readAllStandardError().toStdString();
        for (int k = 0; k < c.count; ++k) {
            if (k > 0) ::usleep(50000);
            ::kill(c.group ? -pid_t(p.processId()) : pid_t(p.processId()), c.signal);
        }
        const bool ended = p.waitForFinished(60000);
        const QList<qint64> left = ProcessesNaming(out);
        for (qint64 pid : left) ::kill(pid_t(pid), SIGKILL); // an orphan encoder would write for minutes
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        const std::string err = p.readAllStandardError().toStdString();
        ASSERT_TRUE(ended) << c.name << " did not end\n" << err;
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << c.name << " ended by itself, status " << p.exitCode() << "\n" << err;
        EXPECT_EQ(p.exitCode(), c.signal) << c.name; // the signal it ended by
        EXPECT_TRUE(left.isEmpty()) << c.name << ": a process still writes into " << out.toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
            << c.name << " x" << c.count << ": the unfinished output is left\n" << err;
        EXPECT_EQ(QDir(tmp).entryList({"tunewright-*"}, QDir::AllEntries | QDir::Hidden), QStringList())
            << c.name << " x" << c.count << ": the temporary folder is left";
        EXPECT_EQ(p.readAllStandardOutput(), "") << c.name; // no output was written
        EXPECT_TRUE(QString::fromStdString(err).contains(QString("Tunewright: stopping (SIG") + c.name + ").")) << err;
    }
}

// The program killed by SIGKILL in the middle of an encode (nothing of it cleans up): its encoder dies with
// it instead of writing on, and the next start removes the temporary folder it left.
TEST_F(Unattended, AKilledRunLeavesNoEncoderAndTheNextStartRemovesItsTemporaryFolder) {
    TW_REQUIRE_TOOL("ffmpeg");
    const QString source = LongSource(Dir);
    ASSERT_FALSE(source.isEmpty());
    const QString out = Dir.QFile("out-killed"), tmp = Dir.QFile("tmp-killed");
    QProcess p;
    ASSERT_TRUE(StartLongEncode(p, source, out, tmp, false)) << p.readAllStandardError().toStdString();
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished(60000);
    // The encoder ends with it (a generous wait for the state, not for a time).
    QElapsedTimer clock;
    clock.start();
    QList<qint64> left = ProcessesNaming(out);
    while (!left.isEmpty() && clock.elapsed() < 20000) {
        QThread::msleep(20);
        left = ProcessesNaming(out);
    }
    for (qint64 pid : left) ::kill(pid_t(pid), SIGKILL);
    EXPECT_TRUE(left.isEmpty()) << "the encoder still writes into " << out.toStdString();
    // (Qt's own runtime folder may be there too.)
    const QStringList leftBehind = QDir(tmp).entryList({"tunewright-*"}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(leftBehind.size(), 1) << leftBehind.join(' ').toStdString();
    EXPECT_TRUE(leftBehind[0].startsWith("tunewright-"));

    // Any start of the program clears it (here one without a display, which lists nothing).
    const Child r = RunTunewright({}, qEnvironmentVariable("PATH"), {"/usr/bin/timeout", "-k", "5", "60"}, {}, {"TMPDIR=" + tmp});
    EXPECT_EQ(r.ExitCode, 2) << r.Err.toStdString();
    EXPECT_EQ(QDir(tmp).entryList({"tunewright-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

// A listed file swapped for a FIFO before its row comes (the encoder of the row before swaps it): the row
// fails with what it found instead of holding the run in open() for ever; the file after it converts.
TEST_F(Unattended, AFileSwappedForAFifoBeforeItsRowFailsTheRow) {
    const QString a = Copy(EFixture::Mono, "a.webm");
    const QString b = Copy(EFixture::Mono, "b.webm");
    const QString c = Copy(EFixture::Mono, "c.webm");
    const QString wrapper = Dir.Write("encoder.sh", "#!/bin/sh\ncase \"$*\" in *a.webm*.mp3*) rm -f '" + b.toUtf8() +
                                                        "'; mkfifo '" + b.toUtf8() + "';; esac\nexec ffmpeg \"$@\"\n");
    ::chmod(QFile::encodeName(wrapper).constData(), 0755);
    const Child r = RunTunewright({a, b, c, "-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", "-FFMPEG=" + wrapper,
                                   "-OUTDIR=" + Dir.QFile("out")},
                                  qEnvironmentVariable("PATH"), {"/usr/bin/timeout", "-k", "5", "180"}); // a bound for a stuck run, not a measure
    EXPECT_EQ(r.ExitCode, 1) << r.Err.toStdString();
    EXPECT_EQ(r.Out.split('\n', Qt::SkipEmptyParts), QStringList({Out("a.mp3"), Out("c.mp3")})) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("Input file: \"" + b + "\"")) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("Not a regular file")) << r.Err.toStdString();
}

// The run's limits and what it says at them: an encoder ended by the file size limit says "File too
// large"; a list longer than 64 MB (here a sparse gigabyte) is named and not read; with HOME unset "~/" is
// the user's home from the password database, never "/"; the chapters past the 256th are named.
TEST_F(Unattended, TheRunSaysWhatHappenedAtItsLimits) {
    const QString good = Copy(EFixture::Mono, "good.webm");
    const QString huge = Dir.QFile("huge.lst");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(1) << 30));
    }
    const passwd* me = ::getpwuid(::getuid());
    ASSERT_NE(me, nullptr);
    const QString home = QString::fromLocal8Bit(me->pw_dir);
    const QString unique = "tw-no-such-file-" + QString::number(::getpid()) + ".webm";
    const QStringList timeout{"/usr/bin/timeout", "-k", "5", "90"};
    struct Case {
        QStringList args, prefix, env;
        int status;
        QStringList err;
    } cases[] = {
        {{good, "-AUTOCONVERT", "-AUTOCLOSE"},
         {"/bin/sh", "-c", "ulimit -f 2; exec \"$@\"", "sh"},
         {},
         1,
         {"Error (File too large)"}},
        // Under the program's name, as every message of a run.
        {{huge, good, "-AUTOCONVERT", "-AUTOCLOSE", "-SILENT"}, {}, {}, 1, {"Tunewright: Cannot read file \"" + huge, "64 MB"}},
        {{"~/" + unique, good, "-AUTOCONVERT", "-AUTOCLOSE", "-SILENT"}, {}, {"HOME="}, 1, {home + "/" + unique + ": not found"}},
    };
    for (const Case& c : cases) {
        QDir(Dir.QFile("out")).removeRecursively();
        const Child r = RunTunewright(c.args + QStringList{"-OUTDIR=" + Dir.QFile("out")}, qEnvironmentVariable("PATH"),
                                      timeout + c.prefix, {}, c.env);
        const std::string what = c.args.join(' ').toStdString() + "\n" + r.Err.toStdString();
        EXPECT_EQ(r.ExitCode, c.status) << what;
        for (const QString& part : c.err) EXPECT_TRUE(r.Err.contains(part)) << part.toStdString() << " not in " << what;
        EXPECT_FALSE(r.Err.contains("Error (153)")) << what;
    }
}

// 300 chapters: the first 256 are rows, and the file is named with the chapters left out.
TEST_F(Unattended, ChaptersPastTheCapAreNamed) {
    TW_REQUIRE_TOOL("ffmpeg");
    QByteArray meta = ";FFMETADATA1\n";
    for (int i = 0; i < 300; ++i)
        meta += QString("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\ntitle=c%3\n").arg(i * 10).arg(i * 10 + 10).arg(i + 1).toUtf8();
    const QString metaFile = Dir.Write("chapters.txt", meta);
    const QString in = Dir.QFile("many.webm");
    ASSERT_TRUE(testing_support::RunProgram("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=f=440:r=8000:d=3", "-i", metaFile,
                                                       "-map_metadata", "1", "-map_chapters", "1", "-c:a", "libopus", in}).Ok());
    const Child r = RunTunewright({in}, qEnvironmentVariable("PATH"), {"/usr/bin/timeout", "-k", "5", "90"});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_TRUE(r.Err.contains("no display; 257 row(s) listed")) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(in + ": chapters 257-300 left out (at most 256 chapters are split)")) << r.Err.toStdString();
}

class UnattendedSettings : public shell_test::UnattendedRuns {};

// An unattended run saves no settings: while it converts, another copy's window adds a folder to the list
// (the editor's OK) and closes, saving its settings; the run's end leaves every file as that close wrote it.
TEST_F(UnattendedSettings, ARunLeavesTheFilesAnotherCopySavedMeanwhile) {
    engine::TAppParams other;
    other.ListFile_Directories = Dir.QFile("program/data/directories.ini");
    engine::AddListFileItem(true, QStringLiteral("/music/first"), other.ArrListOutputDirectories);
    shell::SaveListFiles(other);
    const QString go = Dir.QFile("go"), started = Dir.QFile("started");
    auto run =
        Start({testing_support::CopyFixture(EFixture::Mono, Dir.QPath(), "song.webm"), "-AUTOCONVERT",
               "-AUTOCLOSE", "-OUTDIR=" + Dir.QFile("out"), "-FFMPEG=" + HoldingEncoder()},
              {"TW_STARTED=" + started, "TW_GO=" + go, "TW_FFMPEG=" + testing_support::FindTool("ffmpeg")});
    ASSERT_TRUE(WaitForFile(started)) << "the run never reached its encoder";
    engine::AddListFileItem(true, QStringLiteral("/music/second"), other.ArrListOutputDirectories);
    shell::SaveListFiles(other);
    QDir().mkpath(Dir.QFile("program/profiles"));
    engine::SaveProfile(engine::TEncoderPanel(), Dir.QFile("program/profiles/__Last.ini"),
                        QStringLiteral("last"), QString());
    const QStringList files = {other.ListFile_Directories,
                               Dir.Write("program/TunewrightApp.ini", "[MAIN]\r\nRowHeight=31\r\n"),
                               Dir.QFile("program/profiles/__Last.ini")};
    QList<QByteArray> saved;
    for (const QString& file : files) saved << testing_support::ReadFileBytes(file);
    testing_support::WriteFileBytes(go, "");
    QString err;
    EXPECT_EQ(Finish(*run, nullptr, &err), 0) << err.toStdString();
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(testing_support::ReadFileBytes(files[i]), saved[i]) << files[i].toStdString();
}

} // namespace
