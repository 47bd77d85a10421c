// The outputs of unattended runs, end to end: the tunewright executable under timeout with no display,
// Debian's ffmpeg as the encoder. No file but the row's own new output is ever written over or deleted,
// nothing is written through a link, two runs at once never share an output or splice one, a failed write
// says why, and a range past the file's end gives no output.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <memory>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "app/engine/EncoderPanel.h"
#include "app/engine/Profiles.h"
#include "tests/shell/UnattendedRuns.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::EFixture;
using testing_support::TempDir;

class RunOutputs : public shell_test::UnattendedRuns {};

// x.wav and x.mp3 listed together, every kind of media accepted, the overwrite rule: x.mp3 is read, not
// written over by x.wav's conversion.
TEST_F(RunOutputs, AnotherInputOfTheRunIsNeverOverwritten) {
    testing_support::WriteFileBytes(Dir.QFile("program/TunewrightApp.ini"),
                                    "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
    const QString wav = Tone("x.wav", 3), mp3 = Tone("x.mp3", 6);
    const QByteArray before = Digest(mp3);
    QString out, err;
    EXPECT_EQ(Convert({wav, mp3, "-OVERWRITE=1"}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(Digest(mp3), before) << "x.mp3 was written over";
    EXPECT_EQ(out.split('\n', Qt::SkipEmptyParts),
              QStringList({Dir.QFile("x_001.mp3"), Dir.QFile("x_002.mp3")}))
        << err.toStdString();
}

// A device node or a FIFO (with a reader) named as the output under the overwrite rule: the encoder
// writes into it, the run is not judged by its size, and the node stays.
TEST_F(RunOutputs, ADeviceOrFifoGivenAsTheOutputStays) {
    const QString in = testing_support::CopyFixture(EFixture::Mono, Dir.QPath(), "in.webm");
    const QString null = Dir.QFile("null.mp3"), fifo = Dir.QFile("fifo.mp3");
    const bool device = ::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    struct Case {
        QString node;
        bool (*kind)(mode_t);
    } cases[] = {{null, [](mode_t m) { return S_ISCHR(m); }}, {fifo, [](mode_t m) { return S_ISFIFO(m); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node.toStdString());
        if (c.node == null && !device) continue; // no device node may be made here
        QProcess reader;
        if (c.node == fifo) reader.start("/bin/cat", {fifo});
        QString out, err;
        EXPECT_EQ(Convert({in, "-OUTFILE=" + c.node, "-OVERWRITE=1"}, &out, &err), 0) << err.toStdString();
        EXPECT_FALSE(err.contains("Empty output file")) << err.toStdString();
        struct stat st {};
        EXPECT_TRUE(::lstat(QFile::encodeName(c.node).constData(), &st) == 0 && c.kind(st.st_mode))
            << "the node is gone";
        if (c.node == fifo) {
            if (!reader.waitForFinished(60000)) reader.kill(); // nothing was ever written: no end of file
            EXPECT_GT(reader.readAllStandardOutput().size(), 1000); // the MP3 went through
        }
    }
}

// Two runs of song.webm from two folders into one output folder, the second named while the first's
// encoder has not yet written: each gets a name of its own and a whole MP3.
TEST_F(RunOutputs, TwoRunsIntoOneFolderGetTwoNames) {
    const QString encoder = HoldingEncoder();
    const QString go = Dir.QFile("go");
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const char* name : {"a", "b"}) {
        const QString run = QString::fromUtf8(name);
        QDir(Dir.QPath()).mkpath(run);
        const QString in = testing_support::CopyFixture(EFixture::Mono, Dir.QFile(run), "song.webm");
        const QString started = Dir.QFile(run + ".started");
        runs.push_back(Start(
            {in, "-AUTOCONVERT", "-AUTOCLOSE", "-OUTDIR=" + Dir.QFile("out"), "-FFMPEG=" + encoder},
            {"TW_STARTED=" + started, "TW_GO=" + go, "TW_FFMPEG=" + testing_support::FindTool("ffmpeg")}));
        ASSERT_TRUE(WaitForFile(started)) << "run " << name << " never reached its encoder";
    }
    testing_support::WriteFileBytes(go, "");
    QStringList printed;
    for (auto& run : runs) {
        QString out, err;
        EXPECT_EQ(Finish(*run, &out, &err), 0) << err.toStdString();
        printed << out.trimmed();
    }
    printed.sort();
    ASSERT_EQ(printed, QStringList({Dir.QFile("out/song.mp3"), Dir.QFile("out/song_001.mp3")}));
    for (const QString& file : printed)
        EXPECT_NEAR(Seconds(file), testing_support::FixtureInfo(EFixture::Mono).DurationMs / 1000.0, 0.3)
            << file.toStdString();
}

// Two runs overwriting one name, the second encoder let go while the first writes: each writes a file of
// its own and puts it in place whole, so the name ends with one run's whole output, never a splice of
// both, and nothing else is left in the folder.
TEST_F(RunOutputs, TwoRunsOverwritingOneNameLeaveOneWholeOutput) {
    testing_support::WriteFileBytes(Dir.QFile("program/TunewrightApp.ini"), "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
    // The encoder flushes its output in pieces of 256 KB, some 6 s of sound: the first run's output is
    // written in several pieces, the second's in two.
    const QString inputs[] = {Tone("long.wav", 40), Tone("short.wav", 10)};
    // What each run writes alone.
    QByteArray whole[2];
    for (int i = 0; i < 2; ++i) {
        const QString ref = Dir.QFile(QString("ref/%1.mp3").arg(i));
        QString err;
        ASSERT_EQ(Convert({inputs[i], "-OUTFILE=" + ref}, nullptr, &err), 0) << err.toStdString();
        whole[i] = Digest(ref);
    }
    QDir().mkpath(Dir.QFile("out"));
    const QString output = Dir.QFile("out/song.mp3");
    testing_support::WriteFileBytes(output, "old");
    // At 8 times real time: the first run is still writing when the second begins, and after it ends.
    const QString encoder = HoldingEncoder("-readrate 8");
    std::unique_ptr<QProcess> runs[2];
    for (int i = 0; i < 2; ++i) {
        runs[i] = Start({inputs[i], "-AUTOCONVERT", "-AUTOCLOSE", "-OUTFILE=" + output, "-OVERWRITE=1", "-FFMPEG=" + encoder},
                        {QString("TW_STARTED=%1").arg(Dir.QFile(QString("%1.started").arg(i))),
                         QString("TW_GO=%1").arg(Dir.QFile(QString("%1.go").arg(i))),
                         "TW_FFMPEG=" + testing_support::FindTool("ffmpeg")});
        ASSERT_TRUE(WaitForFile(Dir.QFile(QString("%1.started").arg(i)))) << "run " << i << " never reached its encoder";
    }
    testing_support::WriteFileBytes(Dir.QFile("0.go"), "");
    // The first encoder has written its first piece.
    auto written = [&] {
        for (const QFileInfo& f : QDir(Dir.QFile("out")).entryInfoList(QDir::Files | QDir::Hidden))
            if (f.size() > 16000) return true;
        return false;
    };
    QElapsedTimer t;
    t.start();
    while (!written() && t.elapsed() < 60000) QThread::msleep(10);
    ASSERT_TRUE(written()) << "the first encoder wrote nothing";
    testing_support::WriteFileBytes(Dir.QFile("1.go"), "");
    for (auto& run : runs) {
        QString out, err;
        EXPECT_EQ(Finish(*run, &out, &err), 0) << err.toStdString();
        EXPECT_EQ(out.trimmed(), output) << err.toStdString();
    }
    const QByteArray got = Digest(output);
    EXPECT_TRUE(got == whole[0] || got == whole[1])
        << "a splice: " << Seconds(output) << " s, the runs alone give 40 s and 10 s";
    EXPECT_EQ(Entries(Dir.QFile("out")), QStringList{"song.mp3"});
}

// An output name held by a link, dangling or to a file outside the folder: rename numbers the output and
// skip skips the row, the link left as it was; overwrite replaces the link itself with the output. Nothing
// is ever written through the link.
TEST_F(RunOutputs, AnOutputNameHeldByALinkIsNeverWrittenThrough) {
    const QString in = testing_support::CopyFixture(EFixture::Mono, Dir.QPath(), "song.webm");
    struct Case {
        const char* rule;
        bool dangling;
        const char* printed; // in the output folder; none: skipped
    } cases[] = {
        {"0", true, "song_001.mp3"}, {"0", false, "song_001.mp3"}, {"2", true, nullptr},
        {"2", false, nullptr},       {"1", true, "song.mp3"},      {"1", false, "song.mp3"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString run = Dir.QFile(QString("run%1").arg(++n));
        SCOPED_TRACE(QString("-OVERWRITE=%1, %2 link").arg(c.rule, c.dangling ? "dangling" : "a file's").toStdString());
        QDir().mkpath(run + "/o");
        QDir().mkpath(run + "/elsewhere");
        const QString target = run + (c.dangling ? "/elsewhere/gone.mp3" : "/elsewhere/kept.mp3");
        if (!c.dangling) testing_support::WriteFileBytes(target, "someone else's file");
        const QString link = run + "/o/song.mp3";
        ASSERT_EQ(::symlink(c.dangling ? "../elsewhere/gone.mp3" : "../elsewhere/kept.mp3", QFile::encodeName(link).constData()), 0);
        QString out, err;
        EXPECT_EQ(Convert({in, "-OUTDIR=" + run + "/o", QString("-OVERWRITE=") + c.rule}, &out, &err), 0) << err.toStdString();
        EXPECT_EQ(out.trimmed(), c.printed ? run + "/o/" + c.printed : QString()) << err.toStdString();
        if (c.dangling)
            EXPECT_FALSE(QFileInfo::exists(target)) << "written through the link";
        else
            EXPECT_EQ(testing_support::ReadFileBytes(target), "someone else's file") << "written through the link";
        const bool replaced = QByteArray(c.rule) == "1";
        EXPECT_EQ(QFileInfo(link).isSymLink(), !replaced);
        QStringList expected{"song.mp3"};
        if (c.printed && !replaced) expected << c.printed;
        EXPECT_EQ(Entries(run + "/o"), expected);
        if (c.printed)
            EXPECT_NEAR(Seconds(run + "/o/" + c.printed), testing_support::FixtureInfo(EFixture::Mono).DurationMs / 1000.0, 0.3);
    }
}

// A write that fails says why in the row's status, in the system's words: a full file system (a small one
// mounted where this may be done) and a read-only output folder. The output folder is left as it was, and
// the error log gives no command line that did not run.
TEST_F(RunOutputs, AFailedWriteSaysWhyAndLeavesNothing) {
    testing_support::WriteFileBytes(Dir.QFile("program/TunewrightApp.ini"), "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
    const QString in = Tone("tone.wav", 30); // some 480 KB of MP3
    const QString full = Dir.QFile("full"), readOnly = Dir.QFile("read-only");
    QDir().mkpath(full);
    QDir().mkpath(readOnly);
    const bool mounted = ::mount("tw-full", QFile::encodeName(full).constData(), "tmpfs", 0, "size=64k") == 0;
    // Where nothing may be mounted a folder without write permission stands in (root ignores it).
    const bool roMounted =
        ::mount("tw-ro", QFile::encodeName(readOnly).constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (!roMounted) ::chmod(QFile::encodeName(readOnly).constData(), 0555);
    struct Unmount {
        QStringList Folders;
        ~Unmount() {
            for (const QString& f : Folders) ::umount(QFile::encodeName(f).constData());
        }
    } unmount{{full, readOnly}};
    struct Case {
        QString output, reason;
    } cases[] = {
        {full + "/tone.mp3", "No space left on device"},
        {readOnly + "/tone.mp3", roMounted ? "Read-only file system" : "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        if (c.output.startsWith(full) && !mounted) {
            std::printf("[ SKIPPED  ] no file system may be mounted here\n");
            continue;
        }
        if (c.output.startsWith(readOnly) && !roMounted && ::geteuid() == 0) {
            std::printf("[ SKIPPED  ] root may write in any folder, and none may be mounted here\n");
            continue;
        }
        QString out, err;
        EXPECT_EQ(Convert({in, "-OUTFILE=" + c.output, "-OVERWRITE=1"}, &out, &err), 1) << err.toStdString();
        EXPECT_TRUE(err.contains("Error (" + c.reason + ")")) << err.toStdString();
        EXPECT_FALSE(err.contains("-i \"\"")) << err.toStdString();
        EXPECT_EQ(out, "");
        EXPECT_EQ(Entries(QFileInfo(c.output).path()), QStringList());
    }
}

// A start at or after the end of the file: the row fails with the reason and leaves no file.
TEST_F(RunOutputs, ARangeStartingAfterTheEndFailsAndLeavesNothing) {
    const QString in = testing_support::CopyFixture(EFixture::Mono, Dir.QPath(), "short.webm");
    engine::TEncoderPanel panel;
    panel.chTimeStart = true;
    panel.spedTimeStartM.Value = 1;
    const QString profile = Dir.QFile("late.ini");
    engine::SaveProfile(panel, profile, "", "");
    QString out, err;
    EXPECT_EQ(Convert({in, "-PROFILE=" + profile, "-OUTDIR=" + Dir.QFile("out")}, &out, &err), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("The time range starts at 00:01:00.000, at or after the end of the file"))
        << err.toStdString();
    EXPECT_EQ(out, "");
    EXPECT_EQ(QDir(Dir.QFile("out")).entryList(QDir::Files), QStringList());
}

} // namespace
