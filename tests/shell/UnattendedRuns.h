// tests/shell/UnattendedRuns.h: whole unattended runs of the tunewright executable, under timeout with no
// display and Debian's ffmpeg as the encoder, each from a program folder of the test's own (its settings
// are the test's), with the fixtures and helpers such runs share.
#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <memory>

#include <unistd.h>

#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"

namespace shell_test {

using testing_support::TempDir;

class UnattendedRuns : public ::testing::Test {
protected:
    void SetUp() override {
        TW_REQUIRE_FIXTURES();
        TW_REQUIRE_TOOL("ffprobe");
        // A program folder of the test's own: the settings beside the program are the test's.
        QDir().mkpath(Dir.QFile("program"));
        Exe = Dir.QFile("program/tunewright");
        if (::link(TW_TUNEWRIGHT_EXE, QFile::encodeName(Exe).constData()) != 0)
            ASSERT_TRUE(QFile::copy(TW_TUNEWRIGHT_EXE, Exe));
    }

    // The program under timeout, started; Env: more variables (NAME=value).
    std::unique_ptr<QProcess> Start(const QStringList& Args, const QStringList& Env = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        for (const QString& e : Env) env.insert(e.section('=', 0, 0), e.section('=', 1));
        p->setProcessEnvironment(env);
        p->setStandardInputFile(QProcess::nullDevice());
        p->start("/usr/bin/timeout", QStringList{"-k", "5", "90", Exe} + Args);
        return p;
    }
    // Its exit status (-1: it did not end), standard output and error.
    static int Finish(QProcess& P, QString* Out = nullptr, QString* Err = nullptr) {
        const bool ended = P.waitForFinished(120000);
        if (Out) *Out = QString::fromUtf8(P.readAllStandardOutput());
        if (Err) *Err = QString::fromUtf8(P.readAllStandardError());
        return ended && P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    }
    int Convert(const QStringList& Args, QString* Out = nullptr, QString* Err = nullptr) {
        return Finish(*Start(QStringList(Args) << "-AUTOCONVERT"
                                               << "-AUTOCLOSE",
                             {}),
                      Out, Err);
    }
    // A tone of Seconds made by the encoder, with a title.
    QString Tone(const QString& Name, int Seconds) {
        const QString file = Dir.QFile(Name);
        EXPECT_EQ(QProcess::execute(testing_support::FindTool("ffmpeg"),
                                    {"-v", "error", "-y", "-f", "lavfi", "-i",
                                     QString("sine=d=%1").arg(Seconds), "-metadata", "title=Keep me", file}),
                  0);
        return file;
    }
    static QByteArray Digest(const QString& File) {
        return QCryptographicHash::hash(testing_support::ReadFileBytes(File), QCryptographicHash::Sha256);
    }
    // An encoder that holds before a conversion (an MP3 output last), having made the file $TW_STARTED,
    // until the file $TW_GO exists; then the encoder $TW_FFMPEG with Options in front of the arguments.
    QString HoldingEncoder(const QByteArray& Options = {}) {
        const QString encoder = Dir.Write("hold-ffmpeg", "#!/bin/sh\n"
                                                         "for last; do :; done\n"
                                                         "case \"$last\" in *.mp3) : > \"$TW_STARTED\"\n"
                                                         "  while [ ! -e \"$TW_GO\" ]; do sleep 0.02; done\n"
                                                         "  exec \"$TW_FFMPEG\" " +
                                                             Options + " \"$@\";; esac\n"
                                                                       "exec \"$TW_FFMPEG\" \"$@\"\n");
        EXPECT_TRUE(QFile::setPermissions(encoder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        return encoder;
    }
    // Every entry of a folder, hidden ones too.
    static QStringList Entries(const QString& Folder) {
        return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    static double Seconds(const QString& File) {
        return testing_support::FfprobeJson(File)["format"]["duration"].toString().toDouble();
    }
    static bool WaitForFile(const QString& File) {
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(File) && t.elapsed() < 60000) QThread::msleep(20);
        return QFile::exists(File);
    }

    TempDir Dir;
    QString Exe;
};

} // namespace shell_test
