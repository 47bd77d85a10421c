// How a row's output ends when something goes wrong around it, end to end (the tunewright executable under
// timeout with no display, Debian's ffmpeg): a disk that fills at the encoder's last writes, an old output
// touched or a free name written by another program while a stopped run encodes, a run killed outright
// and the run after it, the output folder's link pointed elsewhere during the encode, an input removed
// before its encoder. The row says what happened, and no file but its own is ever deleted.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/shell/UnattendedRuns.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"

namespace {

class RunOutputEnds : public shell_test::UnattendedRuns {
protected:
    // Seconds of a tone as low-rate Opus in WebM (quick to make), made once per test.
    QString Source(const QString& Name, int Seconds) {
        const QString file = Dir.QFile(Name);
        if (!QFile::exists(file))
            EXPECT_EQ(QProcess::execute(testing_support::FindTool("ffmpeg"),
                                        {"-v", "error", "-f", "lavfi", "-i", QString("sine=d=%1").arg(Seconds), "-c:a",
                                         "libopus", "-b:a", "24k", file}),
                      0);
        return file;
    }
    // The encoder at Rate times real time while it writes an MP3 (a run that lasts long enough to be acted
    // on), at full speed for anything else.
    QStringList SlowEncoder(int Rate) {
        const QString go = Dir.QFile("go");
        testing_support::WriteFileBytes(go, "");
        FEncoder = HoldingEncoder(QString("-readrate %1").arg(Rate).toUtf8());
        FEnv = {"TW_STARTED=" + Dir.QFile("started"), "TW_GO=" + go, "TW_FFMPEG=" + testing_support::FindTool("ffmpeg")};
        return {"-FFMPEG=" + FEncoder};
    }
    std::unique_ptr<QProcess> StartSlow(const QStringList& Args) {
        return Start(QStringList(Args) << "-AUTOCONVERT"
                                       << "-AUTOCLOSE",
                     FEnv);
    }
    // Waits (for the state, within a bound for a stuck run) until the encoder of P reports progress: it has
    // opened the file it writes. Err receives what P said on standard error meanwhile.
    static bool WaitForEncoding(QProcess& P, QString& Err) {
        if (!P.waitForStarted()) return false;
        QElapsedTimer t;
        t.start();
        while (!Err.contains("Complete:") && P.state() == QProcess::Running && t.elapsed() < 60000) {
            P.waitForReadyRead(20);
            Err += QString::fromUtf8(P.readAllStandardError());
        }
        return Err.contains("Complete:") && P.state() == QProcess::Running;
    }
    // The program itself, under timeout (P).
    static pid_t ProgramOf(const QProcess& P) {
        const QString pid = QString::number(P.processId());
        QFile children("/proc/" + pid + "/task/" + pid + "/children");
        if (!children.open(QIODevice::ReadOnly)) return 0;
        return pid_t(QString::fromLatin1(children.readAll()).trimmed().section(' ', 0, 0).toLongLong());
    }

    QString FEncoder;
    QStringList FEnv;
};

// The output's file system fills while the encoder writes (a small tmpfs): ffmpeg says its trailer and its
// close failed, and still ends with 0. The row is not done: "Error (No space left on device)", exit 1, an
// old output under the overwrite rule kept as it was, and nothing of the row's left.
TEST_F(RunOutputEnds, AFullDiskAtTheLastWritesIsAnErrorAndKeepsTheOldOutput) {
    const QString in = Source("mid.webm", 60);
    const QString full = Dir.QFile("full");
    QDir().mkpath(full);
    if (::mount("tw-full", QFile::encodeName(full).constData(), "tmpfs", 0, "size=300k") != 0)
        GTEST_SKIP() << "no file system may be mounted here";
    struct Unmount {
        QString Folder;
        ~Unmount() { ::umount2(QFile::encodeName(Folder).constData(), MNT_DETACH); }
    } unmount{full};
    // An old output of 5 s: the new one does not fit beside it.
    const QString output = full + "/mid.mp3";
    ASSERT_EQ(QProcess::execute(testing_support::FindTool("ffmpeg"), {"-v", "error", "-i", Source("old.webm", 5), output}), 0);
    const QByteArray old = Digest(output);
    QString out, err;
    EXPECT_EQ(Convert({in, "-OUTDIR=" + full, "-OVERWRITE=1"}, &out, &err), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("Error (No space left on device)")) << err.toStdString();
    EXPECT_TRUE(err.contains("ExitCode: 0")) << "the disk was full before the encoder's last writes:\n" << err.toStdString();
    EXPECT_EQ(out, "");
    EXPECT_EQ(Digest(output), old) << "the old output was replaced";
    EXPECT_EQ(Entries(full), QStringList{"mid.mp3"});
}

// An MP4 with a title and a cover of noise (about 115 KB): the tag step copies the cover into the MP3,
// which then holds the encoder's output and the cover. Made once per test; CoverBytes: the cover's size.
QString CoveredSource(testing_support::TempDir& Dir, qint64& CoverBytes) {
    const QString ffmpeg = testing_support::FindTool("ffmpeg"), cover = Dir.QFile("cover.jpg"), file = Dir.QFile("covered.mp4");
    EXPECT_EQ(QProcess::execute(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "nullsrc=s=400x400,geq=random(1)*255:128:128",
                                         "-frames:v", "1", "-q:v", "2", cover}),
              0);
    EXPECT_EQ(QProcess::execute(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=d=30", "-i", cover, "-map", "0:a",
                                         "-map", "1:v", "-c:a", "aac", "-b:a", "64k", "-c:v", "copy", "-disposition:v",
                                         "attached_pic", "-metadata", "title=Covered", file}),
              0);
    CoverBytes = QFileInfo(cover).size();
    return file;
}

// The tag step meets the end of the room (a small tmpfs, a file-size limit): the row fails with the
// system's reason, exit 1, an old output kept, nothing of the row's left, the program alive to say so.
// Room for the tagged output but not for a second copy of it beside the encoder's: the tag grows in the
// row's own file, and the row is done with its cover.
TEST_F(RunOutputEnds, TheTagStepNeedsOnlyTheTagsRoomAndItsFailureFailsTheRow) {
    qint64 cover = 0;
    const QString in = CoveredSource(Dir, cover);
    const QString reference = Dir.QFile("reference");
    QString out, err;
    ASSERT_EQ(Convert({in, "-OUTDIR=" + reference}, &out, &err), 0) << err.toStdString();
    const qint64 tagged = QFileInfo(reference + "/covered.mp3").size();
    ASSERT_GT(tagged, cover + 100000) << "the reference output lacks the cover";
    const QString old = Dir.Write("old.mp3", QByteArray(20000, 'o'));

    struct TCase {
        const char* Name;
        qint64 TmpfsBytes;   // 0: no tmpfs, the file-size limit below
        qint64 LimitBytes;   // a file-size limit (ulimit -f), 0: none
        bool OldOutput;      // an old output there, -OVERWRITE=1
        const char* Status;
    };
    // The encoder's output is the tagged one less the cover: half a cover short of the tagged size fits
    // the first and not the second.
    const qint64 between = tagged - cover / 2;
    const TCase cases[] = {
        {"full disk at the tag", 20000 + between, 0, true, "Error (No space left on device)"},
        {"room for the tagged output only", tagged + 64 * 1024, 0, true, "OK - Overwritten"},
        {"size limit at the tag", 0, between, false, "Error (File too large)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QString folder = Dir.QFile(QString("out-%1").arg(&c - cases));
        QDir().mkpath(folder);
        struct Unmount {
            QString Folder;
            bool Mounted = false;
            ~Unmount() {
                if (Mounted) ::umount2(QFile::encodeName(Folder).constData(), MNT_DETACH);
            }
        } unmount{folder};
        if (c.TmpfsBytes > 0) {
            const QByteArray size = "size=" + QByteArray::number((c.TmpfsBytes + 4095) / 4096 * 4096);
            if (::mount("tw-tag", QFile::encodeName(folder).constData(), "tmpfs", 0, size.constData()) != 0)
                GTEST_SKIP() << "no file system may be mounted here";
            unmount.Mounted = true;
        }
        const QString output = folder + "/covered.mp3";
        if (c.OldOutput) ASSERT_TRUE(QFile::copy(old, output));
        QStringList args{in, "-OUTDIR=" + folder};
        if (c.OldOutput) args << "-OVERWRITE=1";
        const QString program = Exe;
        if (c.LimitBytes > 0) {
            // The shell's ulimit -f counts blocks of 512 bytes.
            Exe = Dir.Write("limited", "#!/bin/sh\nulimit -f " + QByteArray::number(c.LimitBytes / 512) + "\nexec '" +
                                           QFile::encodeName(program) + "' \"$@\"\n");
            ASSERT_TRUE(QFile::setPermissions(Exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const int status = Convert(args, &out, &err);
        Exe = program;
        EXPECT_TRUE(err.contains(c.Status)) << err.toStdString();
        if (QByteArray(c.Status).startsWith("OK")) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(Digest(output), Digest(reference + "/covered.mp3")) << "not the tagged output";
            EXPECT_EQ(Entries(folder), QStringList{"covered.mp3"});
            continue;
        }
        EXPECT_EQ(status, 1) << err.toStdString();
        EXPECT_EQ(out, "");
        EXPECT_FALSE(err.contains("Status: Done\n")) << err.toStdString();
        if (c.OldOutput) EXPECT_EQ(Digest(output), Digest(old)) << "the old output was replaced";
        EXPECT_EQ(Entries(folder), c.OldOutput ? QStringList{"covered.mp3"} : QStringList());
    }
}

// A run stopped (TERM) while something else touched the old output it overwrites (a player's count, a tag
// editor, a backup's hard link), or wrote a file of its own at a name that was free: that file stays as it
// is then, and only the row's own hidden file goes.
TEST_F(RunOutputEnds, AStopNeverDeletesAFileTheRowDidNotMake) {
    const QString in = Source("mid.webm", 30);
    const QStringList encoder = SlowEncoder(2);
    const auto touch = [](const QString& F) { ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(F).constData(), nullptr, 0), 0); };
    const auto write = [](const QString& F) { testing_support::WriteFileBytes(F, "someone else's"); };
    struct Case {
        const char* name;
        bool old; // an old output under the overwrite rule, else a free name
        std::function<void(const QString&)> meanwhile;
        QByteArray kept;
    } cases[] = {
        {"old output touched", true, touch, "old output"},
        {"free name written", false, write, "someone else's"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Dir.QFile(QString("o%1").arg(++n));
        QDir().mkpath(folder);
        const QString output = folder + "/mid.mp3";
        if (c.old) testing_support::WriteFileBytes(output, "old output");
        auto p = StartSlow(QStringList{in, "-OUTDIR=" + folder, c.old ? "-OVERWRITE=1" : "-OVERWRITE=0"} + encoder);
        QString said;
        ASSERT_TRUE(WaitForEncoding(*p, said)) << said.toStdString();
        c.meanwhile(output);
        ::kill(pid_t(p->processId()), SIGTERM);
        ASSERT_TRUE(p->waitForFinished(60000));
        const std::string err = (said + QString::fromUtf8(p->readAllStandardError())).toStdString();
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit) << err; // ended by the signal
        EXPECT_NE(err.find("stopping (SIGTERM)"), std::string::npos) << err;
        EXPECT_EQ(testing_support::ReadFileBytes(output), c.kept) << err;
        EXPECT_EQ(Entries(folder), QStringList{"mid.mp3"});
    }
}

// A run killed outright (SIGKILL) while its encoder writes leaves its hidden file, and nothing at the
// output's name that a later run would take for an output (the skip rule would skip, the default rule
// number around it): the next run, under the skip rule, writes mid.mp3.
TEST_F(RunOutputEnds, AKilledRunLeavesNothingAtTheNameForTheNextRun) {
    const QString in = Source("mid.webm", 30);
    const QStringList encoder = SlowEncoder(2);
    const QString folder = Dir.QFile("o"), output = folder + "/mid.mp3";
    auto p = StartSlow(QStringList{in, "-OUTDIR=" + folder} + encoder);
    QString said;
    ASSERT_TRUE(WaitForEncoding(*p, said)) << said.toStdString();
    const pid_t program = ProgramOf(*p);
    ASSERT_GT(program, 0);
    ::kill(program, SIGKILL);
    ASSERT_TRUE(p->waitForFinished(60000));
    struct stat st {};
    EXPECT_NE(::lstat(QFile::encodeName(output).constData(), &st), 0) << "a file of " << st.st_size << " bytes at the name";

    QString out, err;
    EXPECT_EQ(Convert({in, "-OUTDIR=" + folder, "-OVERWRITE=2"}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(out.trimmed(), output) << err.toStdString();
    EXPECT_NEAR(Seconds(output), 30, 0.3);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"mid.mp3"}); // and the killed run's hidden file
}

// The output folder is a link, pointed at another folder while the encoder writes: the output takes its
// name beside its hidden file, in the folder the row opened, whole; the other folder gets nothing.
TEST_F(RunOutputEnds, AFolderLinkSwappedDuringTheEncodeStillGetsTheWholeOutput) {
    const QString in = Source("mid.webm", 30);
    const QStringList encoder = SlowEncoder(8);
    QDir().mkpath(Dir.QFile("a"));
    QDir().mkpath(Dir.QFile("b"));
    std::filesystem::create_directory_symlink("a", Dir.File("out"));
    auto p = StartSlow(QStringList{in, "-OUTDIR=" + Dir.QFile("out")} + encoder);
    QString said;
    ASSERT_TRUE(WaitForEncoding(*p, said)) << said.toStdString();
    ASSERT_EQ(QDir(Dir.QFile("a")).entryList({".mid-*.mp3"}, QDir::Files | QDir::Hidden).size(), 1);
    std::filesystem::create_directory_symlink("b", Dir.File("out.new"));
    std::filesystem::rename(Dir.File("out.new"), Dir.File("out"));
    QString out, err;
    EXPECT_EQ(Finish(*p, &out, &err), 0) << (said + err).toStdString();
    EXPECT_EQ(out.trimmed(), Dir.QFile("out/mid.mp3")) << (said + err).toStdString();
    EXPECT_EQ(Entries(Dir.QFile("a")), QStringList{"mid.mp3"});
    EXPECT_EQ(Entries(Dir.QFile("b")), QStringList());
    EXPECT_NEAR(Seconds(Dir.QFile("a/mid.mp3")), 30, 0.3);
}

// An input removed while its row is analysed, before its encoder runs: the row says why in the system's
// words, not by an encoder's exit code, and logs no command line, since none ran.
TEST_F(RunOutputEnds, AnInputRemovedBeforeItsEncoderSaysWhy) {
    const QString in = Source("gone.webm", 2);
    // The row's analysis asks the encoder for its report ("-i" and the file): the file goes then.
    const QString encoder = Dir.Write("removing-ffmpeg", "#!/bin/sh\n[ $# -eq 2 ] && rm -f \"$2\"\nexec \"$TW_FFMPEG\" \"$@\"\n");
    ASSERT_TRUE(QFile::setPermissions(encoder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QString out, err;
    EXPECT_EQ(Finish(*Start({in, "-AUTOCONVERT", "-AUTOCLOSE", "-OUTDIR=" + Dir.QFile("out"), "-FFMPEG=" + encoder},
                            {"TW_FFMPEG=" + testing_support::FindTool("ffmpeg")}),
                     &out, &err),
              1)
        << err.toStdString();
    EXPECT_FALSE(QFile::exists(in)) << "the input was not removed in its analysis";
    EXPECT_TRUE(err.contains("Error (No such file or directory)")) << err.toStdString();
    EXPECT_FALSE(err.contains("Parameters:")) << err.toStdString();
    EXPECT_EQ(out, "");
    EXPECT_EQ(Entries(Dir.QFile("out")), QStringList());
}

} // namespace
