// The conversion run's row loop with a stand-in encoder: conversion, failure, skip, abort, forced stop,
// missing encoder, invalid parameters, batch scripts, file dates; the progress texts; the error log.
#include "app/engine/Conversion.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "app/engine/ConRun.h"
#include "app/engine/Procs.h"
#include "rtl/DateUtils.h"
#include "tests/support/FileSizeLimit.h"
#include "rtl/Files.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"
#include "tests/support/OpusAnalysis.h"

namespace {

using engine::String;
using testing_support::TempDir;

const QString FakeEncoder = QStringLiteral(TW_FAKE_ENCODER);

QStringList Lines(const rtl::TStrings& List) {
    QStringList out;
    for (int i = 0; i < List.Count(); ++i) out << List[i];
    return out;
}

// The windows of the run, recorded; a person's actions come from OnPump.
class RecordingView : public engine::TConversionView {
public:
    engine::TConversionRun* Run = nullptr;
    std::function<void(RecordingView&)> OnPump;
    uint64_t Now = 1000000; // milliseconds since boot, as a real clock gives: never near 0
    int PumpStep = 0;       // clock milliseconds per pump
    bool CloseAfter = true; // the progress window's "close after conversion" box

    bool ProgressShown = false;
    int ProgressHidden = 0;
    QStringList Messages, Questions, Statuses, MainCaptions;
    std::vector<engine::TColor> StatusColors; // beside Statuses
    bool Answer = false;
    int ErrorLogShown = 0;
    bool ErrorLogModal = false;
    String ErrorLogCaption;
    bool Closed = false;
    int AfterConversionCalls = 0;
    int LastBar = -1;
    std::vector<std::chrono::steady_clock::time_point> Pauses; // each pause's end, as asked

    void ShowProgress() override { ProgressShown = true; }
    void HideProgress() override { ++ProgressHidden; }
    bool CloseAfterConversion() const override { return CloseAfter; }
    void SetMainCaption(const String& Text) override { MainCaptions << Text; }
    void SetStatus(const String& Text, engine::TColor Color) override {
        Statuses << Text;
        StatusColors.push_back(Color);
    }
    void SetBarPosition(int Value) override { LastBar = Value; }
    void Message(engine::TRunMessageKind, const String& Text) override { Messages << Text; }
    bool AskYesNo(const String& Text) override {
        Questions << Text;
        return Answer;
    }
    void SetErrorLogCaption(const String& Caption) override { ErrorLogCaption = Caption; }
    void ShowErrorLog(const engine::TErrorLog&, bool Modal) override {
        ++ErrorLogShown;
        ErrorLogModal = Modal;
    }
    void CloseMain() override { Closed = true; }
    void AfterConversion() override { ++AfterConversionCalls; }
    void ProcessMessages() override {
        Now += uint64_t(PumpStep);
        if (OnPump) OnPump(*this);
    }
    std::function<void(std::chrono::steady_clock::time_point)> OnWait; // a pause that really waits
    void WaitUntil(std::chrono::steady_clock::time_point Until) override {
        Pauses.push_back(Until);
        if (OnWait) OnWait(Until);
    }
};

// The file list, which fails the test when the run asks it about a row it does not have.
class BoundedRows : public engine::TFileRows {
public:
    bool IsChecked(int Row) const override { return TFileRows::IsChecked(Checked(Row)); }
    engine::TFileRowInfo RowInfo(int Row) const override { return TFileRows::RowInfo(Checked(Row)); }
    void SetStatus(int Row, const String& Status) override { TFileRows::SetStatus(Checked(Row), Status); }

private:
    int Checked(int Row) const {
        if (Row >= 0 && Row < RowCount()) return Row;
        ADD_FAILURE() << "row " << Row << " of " << RowCount();
        throw std::out_of_range("row");
    }
};

class ConversionRun : public ::testing::Test {
protected:
    void SetUp() override {
        engine::InitAppParams(Params);
        Params.ffmpeg = FakeEncoder;
    }

    QString Input(const QString& Name, const QByteArray& Bytes = "media") {
        const QString path = Dir.QFile(Name);
        testing_support::WriteFileBytes(path, Bytes);
        return path;
    }
    QString AddRow(const QString& Name, bool Checked = true) {
        engine::TFileRow row;
        row.Info.FileName = Input(Name);
        row.Checked = Checked;
        Rows.Rows.push_back(row);
        return row.Info.FileName;
    }
    static QString Mp3(const QString& Input) { return rtl::ChangeFileExt(Input, QStringLiteral(".mp3")); }
    // Every input: 40 s of Opus.
    static engine::TVideoFileInfo OpusInfo(const String& FileName) {
        return test_support::OpusAnalysis(FileName, 40);
    }

    engine::TRunResult Execute() {
        Run = std::make_unique<engine::TConversionRun>(Panel, Rows, View, Params);
        Run->Analyse = [this](const String& FileName, const String&) {
            engine::TVideoFileInfo info = OpusInfo(FileName);
            info.Seconds = InputSeconds;
            info.Duration = InputDurationMs;
            return info;
        };
        Run->ErrorOutput = [this](const String& Text) { StdErr << Text; };
        Run->Clock = [this] { return View.Now; };
        Run->bSaveAsBatch = SaveAsBatch;
        Run->BatchFileName = BatchFile;
        Run->KeepFileDates = KeepDates;
        Run->TagStep = TagStep;
        Run->Texts = Texts;
        View.Run = Run.get();
        return Run->Execute();
    }

    TempDir Dir;
    engine::TAppParams Params;
    engine::TEncoderPanel Panel;
    BoundedRows Rows;
    RecordingView View;
    std::unique_ptr<engine::TConversionRun> Run;
    engine::TRunTexts Texts;
    QStringList StdErr;
    bool SaveAsBatch = false;
    QString BatchFile;
    bool KeepDates = false;
    engine::TTagStep TagStep;
    uint32_t InputSeconds = 40; // the analysis's length of every input: whole seconds and milliseconds
    double InputDurationMs = 0;
};

TEST_F(ConversionRun, ConvertsTheCheckedRowsTopToBottom) {
    const QString a = AddRow(QStringLiteral("a.webm"));
    const QString b = AddRow(QStringLiteral("b.webm"), false);
    const QString c = AddRow(QStringLiteral("c.webm"));
    const engine::TRunResult r = Execute();

    EXPECT_EQ(r.ExitStatus(), 0);
    EXPECT_EQ(r.Checked, 2);
    EXPECT_EQ(r.Converted, 2);
    EXPECT_EQ(r.Outputs, QStringList({Mp3(a), Mp3(c)}));
    EXPECT_FALSE(QFile::exists(Mp3(b)));
    EXPECT_EQ(Run->CurrentFileNo, 2);
    EXPECT_EQ(Rows.Rows[0].Status, "Done");
    EXPECT_EQ(Rows.Rows[1].Status, ""); // untouched
    EXPECT_EQ(Rows.Rows[2].Status, "Done");
    EXPECT_TRUE(View.ProgressShown);
    EXPECT_EQ(View.LastBar, 100);
    EXPECT_EQ(View.Statuses.last(), "Done");
    EXPECT_EQ(View.StatusColors.at(size_t(View.Statuses.indexOf("Done"))), Params.ColorOK); // the row's end
    EXPECT_EQ(View.ProgressHidden, 1);
    EXPECT_EQ(View.AfterConversionCalls, 1);
    EXPECT_EQ(View.ErrorLogShown, 0);
    EXPECT_FALSE(View.Closed);
    EXPECT_FALSE(Run->bConverting);
    // The encoder got the input, the MP3 codec and the output, as separate arguments; the output it
    // wrote is a hidden file of its own beside a.mp3, renamed to a.mp3 once whole.
    const QStringList args = QString::fromUtf8(testing_support::ReadFileBytes(Mp3(a))).split(u'\n');
    EXPECT_EQ(args.mid(0, 3), QStringList({"-y", "-i", a}));
    EXPECT_TRUE(args.contains("libmp3lame"));
    const QFileInfo written(args.at(args.size() - 2));
    EXPECT_EQ(written.path(), QFileInfo(Mp3(a)).path());
    EXPECT_TRUE(written.fileName().startsWith(".a-") && written.fileName().endsWith(".mp3")) << written.fileName().toStdString();
    EXPECT_FALSE(written.exists());
    // The last progress line of the run: 10 s of 40.
    EXPECT_EQ(Run->ExpectedDurationSec, 40);
    EXPECT_TRUE(View.MainCaptions.contains("(1/2) 25 % - Tunewright")) << View.MainCaptions.join('|').toStdString();
    EXPECT_TRUE(View.MainCaptions.contains("(2/2) 25 % - Tunewright"));
}

TEST_F(ConversionRun, TheProgressWindowStaysAfterTheRunWhenItsBoxSaysSo) {
    AddRow(QStringLiteral("a.webm"));
    View.CloseAfter = false;
    EXPECT_EQ(Execute().ExitStatus(), 0);
    EXPECT_TRUE(View.ProgressShown);
    EXPECT_EQ(View.ProgressHidden, 0);
}

TEST_F(ConversionRun, AFailingRowIsLoggedNumberedAndTheRunGoesOn) {
    const QString bad = AddRow(QStringLiteral("fail.webm"));
    const QString good = AddRow(QStringLiteral("good.webm"));
    const engine::TRunResult r = Execute();

    EXPECT_EQ(r.ExitStatus(), 1);
    EXPECT_EQ(r.Failed, 1);
    EXPECT_EQ(r.Outputs, QStringList({Mp3(good)}));
    EXPECT_FALSE(QFile::exists(Mp3(bad)));
    EXPECT_EQ(Rows.Rows[0].Status, "Error (1)");
    EXPECT_EQ(Rows.Rows[1].Status, "Done");
    // The last row converted, but the run's status says that one failed.
    EXPECT_EQ(View.Statuses.last(), "Done - Errors (1)");
    EXPECT_EQ(View.StatusColors.at(size_t(View.Statuses.indexOf("Error (1)"))), Params.ColorError);
    EXPECT_EQ(Run->ErrorLog.Count, 1);
    const QStringList log = Lines(Run->ErrorLog.Lines);
    ASSERT_GE(log.size(), 10);
    EXPECT_EQ(log.mid(0, 4), QStringList({engine::ErrorLogSeparator(), "", "Error # 1", ""}));
    EXPECT_TRUE(log[4].startsWith("Date & Time: "));
    EXPECT_EQ(log[5], "Input file: \"" + bad + "\"");
    EXPECT_EQ(log[6], "Output file: \"" + Mp3(bad) + "\"");
    EXPECT_TRUE(log[7].startsWith("Parameters: -y  -i ")) << log[7].toStdString();
    EXPECT_EQ(log[8], "");
    EXPECT_EQ(log[9], "ExitCode: 1");
    EXPECT_TRUE(log.contains("Error while decoding stream #0:1: Invalid argument"));
    // The noise filter ran over the encoder's output before it was logged.
    EXPECT_FALSE(log.join('\n').contains("configuration:"));
    EXPECT_FALSE(log.join('\n').contains("Press [q]"));
    EXPECT_EQ(View.ErrorLogShown, 1);
    EXPECT_FALSE(View.ErrorLogModal);
    EXPECT_EQ(View.ErrorLogCaption, "Errors (1)");
    EXPECT_EQ(View.AfterConversionCalls, 0); // not after errors
}

// A row that fails before its encoder runs logs the reason and no command line: not the row before's,
// nor the empty one the run starts with, nor its own that never ran (naming a file never written). Its
// input gone since it was listed, or during its analysis (in the system's words, not an encoder's code),
// or no sound found in it.
TEST_F(ConversionRun, ARowThatFailsBeforeItsEncoderLogsNoCommandLine) {
    enum When { Listed, Analysed, NoSound };
    struct Case {
        const char* name;
        bool first;
        When when;
        const char* reason;
    } cases[] = {
        {"first row, gone since listed", true, Listed, "No such file or directory"},
        {"after a converted row, gone since listed", false, Listed, "No such file or directory"},
        {"gone during its analysis", false, Analysed, "No such file or directory"},
        {"no sound found", true, NoSound, "No audio stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows.Rows.clear();
        if (!c.first) AddRow(QStringLiteral("good.webm"));
        const QString gone = AddRow(QStringLiteral("gone.webm"));
        if (c.when == Listed) QFile::remove(gone);
        Run = std::make_unique<engine::TConversionRun>(Panel, Rows, View, Params);
        Run->Analyse = [&](const String& FileName, const String&) {
            engine::TVideoFileInfo info = OpusInfo(FileName);
            if (FileName == gone && c.when == Analysed) QFile::remove(gone);
            if (FileName == gone && c.when == NoSound) {
                info.NumberOfAudioStreams = 0;
                info.AudioStreams[0] = engine::TAudioStreamInfo();
                info.NumberOfVideoStreams = 1;
            }
            return info;
        };
        View.Run = Run.get();
        EXPECT_EQ(Run->Execute().Failed, 1);
        EXPECT_EQ(Rows.Rows.back().Status, QStringLiteral("Error (%1)").arg(c.reason));
        const QStringList log = Lines(Run->ErrorLog.Lines);
        EXPECT_TRUE(log.contains(c.reason)) << log.join('\n').toStdString();
        for (const QString& line : log) EXPECT_FALSE(line.startsWith("Parameters:")) << line.toStdString();
        EXPECT_EQ(QDir(Dir.QPath()).entryList({"gone.mp3", ".gone*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST_F(ConversionRun, TheSkipRuleCountsTheRowButRunsNothing) {
    const QString a = AddRow(QStringLiteral("a.webm"));
    const QString b = AddRow(QStringLiteral("b.webm"));
    testing_support::WriteFileBytes(Mp3(b), "mine");
    Panel.cbOutputExists.SetItemIndex(2);
    const engine::TRunResult r = Execute();
    EXPECT_EQ(r.ExitStatus(), 0);
    EXPECT_EQ(r.Skipped, 1);
    EXPECT_EQ(r.Converted, 1);
    EXPECT_EQ(Run->CurrentFileNo, 2);
    EXPECT_EQ(Rows.Rows[0].Status, "Done");
    EXPECT_EQ(Rows.Rows[1].Status, "Skipped");
    EXPECT_EQ(testing_support::ReadFileBytes(Mp3(b)), "mine");
    // The skip was the last thing shown; the run's own end follows it.
    EXPECT_EQ(View.Statuses.last(), "Done") << View.Statuses.join('|').toStdString();

    // A run of nothing but skipped rows is done too.
    Rows.Rows.erase(Rows.Rows.begin());
    View = RecordingView();
    const engine::TRunResult skipped = Execute();
    EXPECT_EQ(skipped.Skipped, 1);
    EXPECT_EQ(skipped.ExitStatus(), 0);
    EXPECT_EQ(View.Statuses.last(), "Done") << View.Statuses.join('|').toStdString();
}

// A run that says it is done shows a full bar beside it, also when its last row ended before its encoder
// ran (skipped by the rule, or its input gone) and left that row's 0 %.
TEST_F(ConversionRun, TheRunsEndShowsAFullBarBesideDone) {
    for (const bool skipped : {true, false}) {
        SCOPED_TRACE(skipped ? "last row skipped" : "last row's input gone");
        Rows.Rows.clear();
        View = RecordingView();
        AddRow(QStringLiteral("a.webm"));
        const QString b = AddRow(QStringLiteral("b.webm"));
        if (skipped)
            testing_support::WriteFileBytes(Mp3(b), "mine");
        else
            QFile::remove(b);
        Panel.cbOutputExists.SetItemIndex(skipped ? 2 : 0);
        Execute();
        EXPECT_EQ(View.Statuses.last(), skipped ? "Done" : "Done - Errors (1)") << View.Statuses.join('|').toStdString();
        EXPECT_EQ(View.LastBar, 100);
    }
}

// An output of 0 bytes, or one of only a header that the encoder says holds nothing: the row fails, and the
// error log has it, with what the encoder said, as it has any other failed row.
TEST_F(ConversionRun, AnEmptyOutputIsDeletedAndCountsAsFailed) {
    for (const char* name : {"empty.webm", "silent.webm"}) {
        SCOPED_TRACE(name);
        Rows.Rows.clear();
        View = RecordingView();
        const QString a = AddRow(QString::fromUtf8(name));
        const engine::TRunResult r = Execute();
        EXPECT_FALSE(QFile::exists(Mp3(a)));
        EXPECT_EQ(r.Failed, 1);
        EXPECT_EQ(r.ExitStatus(), 1);
        EXPECT_TRUE(r.Outputs.isEmpty());
        // Neither the row nor the run says "Done" about a file that is not there.
        EXPECT_EQ(Rows.Rows[0].Status, "Error (Empty output file)");
        EXPECT_FALSE(View.Statuses.contains("Done")) << View.Statuses.join('|').toStdString();
        EXPECT_EQ(View.Statuses.last(), "Done - Errors (1)");
        EXPECT_EQ(Run->ErrorLog.Count, 1);
        const QString log = Run->ErrorLog.Lines.Text();
        EXPECT_TRUE(log.contains("Error # 1") && log.contains("Input file: \"" + a + "\"") &&
                    log.contains("\r\nEmpty output file\r\n"))
            << log.toStdString();
        if (QByteArray(name) == "silent.webm") EXPECT_TRUE(log.contains("nothing was encoded")) << log.toStdString();
        EXPECT_EQ(View.ErrorLogShown, 1);
        EXPECT_EQ(View.ErrorLogCaption, "Errors (1)");
    }
}

// x.wav and x.mp3 in one run under the overwrite rule, the command line's or the window's: the first
// row's MP3 must not land on the second row's input, nor the second on itself.
TEST_F(ConversionRun, NoOutputIsAnInputOfTheRun) {
    struct Case {
        const char* name;
        bool commandLine; // else the window's choice
    } cases[] = {{"-OVERWRITE=1", true}, {"Overwrite it", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows.Rows.clear();
        Params.RunParams.bOverwriteParams = c.commandLine;
        Params.RunParams.Overwrite = engine::opOverwrite;
        Panel.cbOutputExists.SetItemIndex(c.commandLine ? 0 : 1);
        const QString folder = QString::fromUtf8(c.name).remove(u' ') + u'/';
        QDir(Dir.QPath()).mkpath(folder);
        const QString wav = AddRow(folder + "x.wav");
        const QString mp3 = AddRow(folder + "x.mp3");
        const engine::TRunResult r = Execute();
        EXPECT_EQ(r.ExitStatus(), 0);
        EXPECT_EQ(testing_support::ReadFileBytes(mp3), "media");
        EXPECT_EQ(testing_support::ReadFileBytes(wav), "media");
        EXPECT_EQ(r.Outputs, QStringList({Dir.QFile(folder + "x_001.mp3"), Dir.QFile(folder + "x_002.mp3")}));
        for (const engine::TFileRow& row : Rows.Rows) EXPECT_EQ(row.Status, "OK - Renamed");
    }
}

// What the row may delete: only a regular file it created. A device or a FIFO given as the output stays
// whatever the encoder did, and is not judged by its size; a file that was there stays as it was unless
// the row converted (the encoder writes a file of its own, which then takes its place), and an encoder
// that ends well without writing fails the row.
TEST_F(ConversionRun, OnlyAFileTheRowWroteIsEverDeleted) {
    enum Kind { Device, Fifo, Regular, None };
    struct Case {
        const char* name;
        Kind kind;
        const char* input; // the fake encoder's behaviour
        const char* status;
        bool kept;
        QByteArray content; // of a kept regular file, or what a FIFO's reader got
    } cases[] = {
        {"device, nothing written", Device, "empty.webm", "OK - Overwritten", true, {}},
        {"device, encoder fails", Device, "fail.webm", "Error (1)", true, {}},
        {"fifo, written", Fifo, "song.webm", "OK - Overwritten", true, "-y\n"},
        {"fifo, encoder fails", Fifo, "fail.webm", "Error (1)", true, {}},
        {"file, written", Regular, "song.webm", "OK - Overwritten", true, "-y\n"},
        {"file, encoder fails before writing", Regular, "fail.webm", "Error (1)", true, "old"},
        {"file, encoder fails after writing", Regular, "broken.webm", "Error (1)", true, "old"},
        // Exit code 0 and nothing written: the old file is no output of the row, and stays.
        {"file, encoder never opens it", Regular, "idle.webm", "Error (Empty output file)", true, "old"},
        {"file, encoder removes what it wrote", Regular, "vanish.webm", "Error (Empty output file)", true, "old"},
        {"new file, encoder removes what it wrote", None, "vanish.webm", "Error (Empty output file)", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows.Rows.clear();
        const QString folder = QString::fromUtf8(c.name).remove(u' ').remove(u',') + u'/';
        QDir(Dir.QPath()).mkpath(folder);
        const QString output = Dir.QFile(folder + "out.mp3");
        const QByteArray native = QFile::encodeName(output);
        int reader = -1;
        if (c.kind == Device && ::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            std::printf("[ SKIPPED  ] %s: no device node may be made here\n", c.name);
            continue;
        }
        if (c.kind == Fifo) {
            ASSERT_EQ(::mkfifo(native.constData(), 0666), 0);
            reader = ::open(native.constData(), O_RDONLY | O_NONBLOCK); // the encoder's open does not block
        }
        if (c.kind == Regular) testing_support::WriteFileBytes(output, "old");
        int tagged = 0; // a FIFO or device has no tags to write (opening it to read them would block)
        TagStep = [&tagged](const String&, const String&, int) {
            ++tagged;
            return String();
        };
        AddRow(folder + c.input);
        Params.RunParams.bAutoConvert = true;
        Params.RunParams.OutFile = output;
        Params.RunParams.bOverwriteParams = true;
        Params.RunParams.Overwrite = engine::opOverwrite;
        const engine::TRunResult r = Execute();

        EXPECT_EQ(Rows.Rows[0].Status, c.status);
        const bool converted = QByteArray(c.status).startsWith("OK");
        EXPECT_EQ(r.ExitStatus(), converted ? 0 : 1);
        EXPECT_EQ(r.Outputs, converted ? QStringList{output} : QStringList());
        EXPECT_EQ(tagged, c.kind == Regular && converted ? 1 : 0);
        struct stat st {};
        const bool there = ::lstat(native.constData(), &st) == 0;
        EXPECT_EQ(there, c.kept);
        if (c.kind == Device) {
            EXPECT_TRUE(there && S_ISCHR(st.st_mode));
        }
        if (c.kind == Fifo) {
            EXPECT_TRUE(there && S_ISFIFO(st.st_mode));
            char buffer[4096];
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            EXPECT_EQ(QByteArray(buffer, int(std::max<ssize_t>(n, 0))).left(c.content.size()), c.content);
            ::close(reader);
        }
        if (c.kind == Regular && c.kept) {
            EXPECT_EQ(testing_support::ReadFileBytes(output).left(c.content.size()), c.content);
        }
        EXPECT_EQ(QDir(Dir.QFile(folder)).entryList({"*.mp3", ".*.mp3"}, QDir::AllEntries | QDir::Hidden | QDir::System),
                  there ? QStringList{"out.mp3"} : QStringList()) << "a file of the row's is left";
    }
}

// A row whose analysis found no sound fails with what was found, before the encoder runs; the rows
// after it convert.
TEST_F(ConversionRun, ARowWithoutAudioFailsWithWhatTheAnalysisFound) {
    const QString silent = AddRow(QStringLiteral("video only.webm"));
    const QString good = AddRow(QStringLiteral("good.webm"));
    Run = std::make_unique<engine::TConversionRun>(Panel, Rows, View, Params);
    Run->Analyse = [&](const String& FileName, const String&) {
        engine::TVideoFileInfo info = OpusInfo(FileName);
        if (FileName == silent) {
            info.NumberOfAudioStreams = 0;
            info.AudioStreams[0] = engine::TAudioStreamInfo();
            info.NumberOfVideoStreams = 1;
        }
        return info;
    };
    View.Run = Run.get();
    const engine::TRunResult r = Run->Execute();
    EXPECT_EQ(r.Failed, 1);
    EXPECT_EQ(r.Outputs, QStringList({Mp3(good)}));
    EXPECT_FALSE(QFile::exists(Mp3(silent)));
    EXPECT_EQ(Rows.Rows[0].Status, "Error (No audio stream)");
    EXPECT_EQ(Rows.Rows[1].Status, "Done");
    const QString log = Run->ErrorLog.Lines.Text();
    EXPECT_TRUE(log.contains("Input file: \"" + silent + "\"")) << log.toStdString();
    EXPECT_TRUE(log.contains("No audio stream")) << log.toStdString();
}

// An encoder that is there but cannot be started ends the run with an error that names it; the status
// says the run ended so, not "Done".
TEST_F(ConversionRun, AnEncoderThatCannotStartIsNamed) {
    const QString a = AddRow(QStringLiteral("a.webm"));
    Params.ffmpeg = Input(QStringLiteral("not executable"), "#!/bin/sh\n"); // no execute bit
    QString message;
    try {
        Execute();
    } catch (const rtl::EOSError& e) {
        message = e.Message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("cannot run \"") + Params.ffmpeg + u'"')) << message.toStdString();
    EXPECT_FALSE(View.Statuses.contains("Done")) << View.Statuses.join('|').toStdString();
    ASSERT_FALSE(View.Statuses.isEmpty());
    EXPECT_TRUE(View.Statuses.last().startsWith("Error (System Error.")) << View.Statuses.last().toStdString();
    EXPECT_TRUE(View.Statuses.last().contains(Params.ffmpeg)) << View.Statuses.last().toStdString();
    EXPECT_EQ(Rows.Rows[0].Status, View.Statuses.last());
    EXPECT_FALSE(Run->bConverting);
    // Nothing ran: no question about a partial file, and nothing is left at the output's name.
    EXPECT_TRUE(View.Questions.isEmpty()) << View.Questions.join('|').toStdString();
    EXPECT_FALSE(QFile::exists(Mp3(a)));
}

// The row's status says how the encoder ended: its exit code, what a file size limit's end (SIGXFSZ)
// means, or that it wrote nothing, even when its word for that is all it printed. A blank or a quote in
// the encoder's name does not split it.
TEST_F(ConversionRun, TheStatusSaysHowTheEncoderEnded) {
    const struct {
        const char* encoder;
        const char* script;
        const char* status;
    } cases[] = {
        {"encoder.sh", "exit 3", "Error (3)"},
        {"my encoder.sh", "kill -XFSZ $$", "Error (File too large)"},
        {"the\"encoder\".sh", "kill -TERM $$", "Error (143)"},
        {"my \"encoder\".sh", "exit 4", "Error (4)"},
        // A failed write: the system's reason that ends the encoder's last lines, not a reason of its
        // input before them.
        {"encoder.sh",
         "echo 'Error while decoding stream #0:0: Invalid argument' >&2\n"
         "echo 'av_interleaved_write_frame(): No space left on device' >&2\n"
         "echo 'Error writing trailer of x.mp3: No space left on device' >&2; exit 1",
         "Error (No space left on device)"},
        {"encoder.sh", "echo 'x.mp3: Read-only file system' >&2; exit 1", "Error (Read-only file system)"},
        // A file system reached over the network, lost during the write (sshfs, NFS).
        {"encoder.sh",
         "echo 'av_interleaved_write_frame(): Transport endpoint is not connected' >&2\n"
         "echo 'Error writing trailer of x.mp3: Transport endpoint is not connected' >&2; exit 1",
         "Error (Transport endpoint is not connected)"},
        {"encoder.sh", "echo 'x.mp3: Stale file handle' >&2; exit 1", "Error (Stale file handle)"},
        {"encoder.sh", "echo 'x.mp3: Connection timed out' >&2; exit 1", "Error (Connection timed out)"},
        {"encoder.sh", "echo 'x.mp3: Remote I/O error' >&2; exit 1", "Error (Remote I/O error)"},
        {"encoder.sh", "for a; do out=$a; done; printf most > \"$out\"\necho 'x.mp3: Host is down' >&2",
         "Error (Host is down)"},
        {"encoder.sh", "echo 'x.webm: Invalid argument' >&2; exit 1", "Error (1)"},
        // Only the last lines tell why the encoder ended: a reason far before them is of something else.
        {"encoder.sh", "echo 'x.mp3: Permission denied' >&2; for i in $(seq 45); do echo line; done; exit 1", "Error (1)"},
        {"encoder.sh",
         "for a; do out=$a; done; printf header > \"$out\"\n"
         "echo 'Output file is empty, nothing was encoded' >&2",
         "Error (Empty output file)"},
        // An input gone before the encoder opened it.
        {"encoder.sh", "echo 'a.webm: No such file or directory' >&2; exit 1", "Error (No such file or directory)"},
        // Exit code 0, but the last writes or the close failed (a disk full at the trailer): no output.
        {"encoder.sh",
         "for a; do out=$a; done; printf most > \"$out\"\n"
         "echo 'size=     256kB time=00:00:59.62 bitrate=  35.2kbits/s speed=59.1x' >&2\n"
         "echo 'Error writing trailer of x.mp3: No space left on device' >&2\n"
         "echo 'Error closing file x.mp3: No space left on device' >&2",
         "Error (No space left on device)"},
        {"encoder.sh",
         "for a; do out=$a; done; printf most > \"$out\"\n"
         "echo 'Error closing file x: y.mp3: Stale file handle' >&2",
         "Error (Stale file handle)"},
        {"encoder.sh", "for a; do out=$a; done; printf most > \"$out\"\necho 'Error writing trailer of x.mp3' >&2",
         "Error (Error writing trailer of x.mp3)"},
        {"encoder.sh", "for a; do out=$a; done; printf most > \"$out\"\necho 'x.mp3: Disk quota exceeded' >&2",
         "Error (Disk quota exceeded)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Rows.Rows.clear();
        Params.ffmpeg = Dir.Write(QString::fromUtf8(c.encoder), QByteArray("#!/bin/sh\n") + c.script + "\n");
        QFile::setPermissions(Params.ffmpeg, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString a = AddRow(QStringLiteral("a.webm"));
        EXPECT_EQ(Execute().ExitStatus(), 1);
        EXPECT_EQ(Rows.Rows[0].Status, c.status);
        EXPECT_FALSE(QFile::exists(Mp3(a))); // nothing of a failed row is left
        EXPECT_EQ(QDir(Dir.QPath()).entryList({".*.mp3"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// A FAT file system under FUSE, as a stick is: it folds case, and each spelling of a name has an inode
// number of its own. Unmounted at the end; Why() says why it could not be mounted.
class FatStick {
public:
    explicit FatStick(const QString& Folder) : FMount(Folder + QStringLiteral("/mnt")) {
        const QString mkfs = testing_support::FindTool(QStringLiteral("/usr/sbin/mkfs.fat"));
        const QString fuse = testing_support::FindTool(QStringLiteral("fusefat"));
        if (mkfs.isEmpty() || fuse.isEmpty()) {
            FWhy = QStringLiteral("fusefat and mkfs.fat (packages fusefat, dosfstools) are needed");
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            FWhy = QStringLiteral("/dev/fuse cannot be opened here");
            return;
        }
        const QString image = Folder + QStringLiteral("/stick.img");
        QDir().mkpath(FMount);
        testing_support::WriteFileBytes(image, QByteArray());
        ::truncate(QFile::encodeName(image).constData(), 40 << 20);
        auto made = testing_support::RunProgram(mkfs, {QStringLiteral("-F"), QStringLiteral("32"), image});
        if (!made.Ok()) {
            FWhy = QString::fromStdString(made.Describe());
            return;
        }
        // Mounted when it returns: the file system's process goes to the background once it serves.
        made = testing_support::RunProgram(fuse, {QStringLiteral("-o"), QStringLiteral("rw+"), image, FMount});
        struct stat folder {}, mount {};
        FMounted = made.Ok() && ::stat(QFile::encodeName(Folder).constData(), &folder) == 0 &&
                   ::stat(QFile::encodeName(FMount).constData(), &mount) == 0 && folder.st_dev != mount.st_dev;
        if (!FMounted) FWhy = QStringLiteral("fusefat did not mount: ") + QString::fromStdString(made.Describe());
    }
    ~FatStick() {
        if (FMounted) testing_support::RunProgram(QStringLiteral("fusermount"), {QStringLiteral("-u"), FMount});
    }
    bool Mounted() const { return FMounted; }
    const QString& Why() const { return FWhy; }
    const QString& Path() const { return FMount; }

private:
    QString FMount, FWhy;
    bool FMounted = false;
};

// On such a stick the run's own output is known in every spelling: "-OVERWRITE=OVERWRITE" with Song.webm
// and song.webm gives two files, the second numbered, never one file written over by the other.
TEST_F(ConversionRun, OnACaseFoldingStickTheRunsOwnOutputIsNeverReplaced) {
    const FatStick stick(Dir.QPath());
    if (!stick.Mounted()) GTEST_SKIP() << stick.Why().toStdString();
    const QString out = stick.Path() + QStringLiteral("/o");
    Params.RunParams.bAutoConvert = true;
    Params.RunParams.OutDir = out;
    Params.RunParams.bOverwriteParams = true;
    Params.RunParams.Overwrite = engine::opOverwrite;
    AddRow(QStringLiteral("Song.webm"));
    AddRow(QStringLiteral("song.webm"));
    const engine::TRunResult r = Execute();
    EXPECT_EQ(r.ExitStatus(), 0);
    EXPECT_EQ(r.Outputs, QStringList({out + QStringLiteral("/Song.mp3"), out + QStringLiteral("/song_001.mp3")}));
    EXPECT_EQ(Rows.Rows[1].Status, QStringLiteral("OK - Renamed"));
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList({"Song.mp3", "song_001.mp3"}));
    QFile first(out + QStringLiteral("/Song.mp3")), second(out + QStringLiteral("/song_001.mp3"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_TRUE(first.readAll().contains("/Song.webm"));
    EXPECT_TRUE(second.readAll().contains("/song.webm"));
}

// Another program puts its own file at the output's name, free when the row chose it, while the encoder
// writes: that file stays, and the row's rule decides again as it would have then (rename: the next
// number; skip: the row is skipped; overwrite: replaced). Nothing of the row's is left beside it.
TEST_F(ConversionRun, ANameTakenByAnotherProgramMeanwhileIsDecidedByTheRule) {
    Params.ffmpeg = Dir.Write(QStringLiteral("encoder.sh"), "#!/bin/sh\nfor a; do out=$a; done; printf whole > \"$out\"\n"
                                                            "d=$(dirname \"$out\"); printf theirs > \"$d/x\"; mv \"$d/x\" \"$d/a.mp3\"\n");
    QFile::setPermissions(Params.ffmpeg, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct Case {
        int rule; // the window's existing-file rule
        const char* status;
        const char* output; // none: skipped
        QByteArray atTheName;
    } cases[] = {
        {0, "OK - Renamed", "a_001.mp3", "theirs"},
        {2, "Skipped", nullptr, "theirs"},
        {1, "OK - Overwritten", "a.mp3", "whole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Rows.Rows.clear();
        for (const char* f : {"a.mp3", "a_001.mp3"}) QFile::remove(Dir.QFile(f));
        Panel.cbOutputExists.SetItemIndex(c.rule);
        AddRow(QStringLiteral("a.webm"));
        const engine::TRunResult r = Execute();
        EXPECT_EQ(r.ExitStatus(), 0);
        EXPECT_EQ(Rows.Rows[0].Status, c.status);
        EXPECT_EQ(r.Outputs, c.output ? QStringList{Dir.QFile(c.output)} : QStringList());
        EXPECT_EQ(r.Skipped, c.output ? 0 : 1);
        EXPECT_EQ(testing_support::ReadFileBytes(Dir.QFile("a.mp3")), c.atTheName);
        if (c.output) EXPECT_EQ(testing_support::ReadFileBytes(Dir.QFile(c.output)), "whole");
        EXPECT_EQ(QDir(Dir.QPath()).entryList({"*.mp3", ".*.mp3"}, QDir::Files | QDir::Hidden),
                  c.rule == 0 ? QStringList({"a.mp3", "a_001.mp3"}) : QStringList{"a.mp3"});
    }
}

// An old output that another program touches or rewrites while a failing overwrite encodes is not the
// row's: it stays as it is then, and only the row's own hidden file goes.
TEST_F(ConversionRun, AFailedOverwriteKeepsTheOldOutputWhateverTouchedIt) {
    struct Case {
        const char* act; // on the old output, in the encoder's time
        QByteArray kept;
    } cases[] = {{"touch", "old"}, {"printf theirs >", "theirs"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.act);
        Rows.Rows.clear();
        Params.ffmpeg = Dir.Write(QStringLiteral("encoder.sh"), QByteArray("#!/bin/sh\nfor a; do out=$a; done; printf half > \"$out\"\n") +
                                                                    c.act + " \"$(dirname \"$out\")/a.mp3\"; exit 1\n");
        QFile::setPermissions(Params.ffmpeg, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString a = AddRow(QStringLiteral("a.webm"));
        testing_support::WriteFileBytes(Mp3(a), "old");
        Panel.cbOutputExists.SetItemIndex(1); // overwrite
        EXPECT_EQ(Execute().ExitStatus(), 1);
        EXPECT_EQ(Rows.Rows[0].Status, "Error (1)");
        EXPECT_EQ(testing_support::ReadFileBytes(Mp3(a)), c.kept);
        EXPECT_EQ(QDir(Dir.QPath()).entryList({"*.mp3", ".*.mp3"}, QDir::Files | QDir::Hidden), QStringList{"a.mp3"});
    }
}

// An output folder where no file may be made (a read-only file system where one may be mounted, else a
// folder without write permission, which root ignores): the row fails with the system's reason before
// its encoder runs, and logs no command line.
TEST_F(ConversionRun, AFolderWhereNoFileMayBeMadeFailsTheRowBeforeItsEncoder) {
    const QString locked = Dir.QFile(QStringLiteral("locked"));
    QDir().mkpath(locked);
    const QByteArray lockedName = QFile::encodeName(locked);
    const bool mounted = ::mount("tw-ro", lockedName.constData(), "tmpfs", MS_RDONLY, "size=16k") == 0;
    if (!mounted) ::chmod(lockedName.constData(), 0555);
    struct Unmount {
        QByteArray Folder;
        bool Mounted;
        ~Unmount() {
            if (Mounted) ::umount2(Folder.constData(), MNT_DETACH);
        }
    } unmount{lockedName, mounted};
    if (!mounted && ::geteuid() == 0) GTEST_SKIP() << "root, and nothing may be mounted here";
    AddRow(QStringLiteral("a.webm"));
    Params.RunParams.bAutoConvert = true;
    Params.RunParams.OutDir = locked;
    const engine::TRunResult r = Execute();
    EXPECT_EQ(r.ExitStatus(), 1);
    EXPECT_EQ(Rows.Rows[0].Status, mounted ? "Error (Read-only file system)" : "Error (Permission denied)");
    EXPECT_EQ(Run->EncoderOutputList.Count(), 0) << "the encoder ran";
    const QString log = Run->ErrorLog.Lines.Text();
    EXPECT_FALSE(log.contains("Parameters:")) << log.toStdString();
}

// Parameters that cannot give a good output fail the row, with the reason in the language's words, and the
// run goes on. The status cell shows the reason on one line; the error log keeps its line breaks.
struct BadParamsCase {
    const char* name;
    std::function<void(engine::TEncoderPanel&)> set;
    const char* logged; // the reason's lines in the log, "|" between them
};

class BadParams : public ConversionRun, public ::testing::WithParamInterface<BadParamsCase> {};

TEST_P(BadParams, FailTheRowWithTheReason) {
    Texts.Error = QStringLiteral("Fehler");
    Texts.AudioBitrateMustBeInteger = QStringLiteral("Audio-Bitrate: %s\\nDie Bitrate muss eine ganze Zahl sein!");
    Texts.AudioSamplingMustBeInteger = QStringLiteral("Abtastrate: %s\\nDie Frequenz muss eine ganze Zahl sein!");
    Texts.TimeRangeStartsAfterEnd = QStringLiteral("Beginn %s am oder nach dem Ende (%s)");
    AddRow(QStringLiteral("a.webm"));
    AddRow(QStringLiteral("b.webm"));
    InputDurationMs = 39500;
    GetParam().set(Panel);
    const engine::TRunResult r = Execute();
    EXPECT_EQ(r.EndedEarly, engine::reNone);
    EXPECT_EQ(r.Failed, 2);
    EXPECT_EQ(r.ExitStatus(), 1);
    EXPECT_TRUE(r.Outputs.isEmpty());
    for (const engine::TFileRow& row : Rows.Rows) EXPECT_FALSE(QFile::exists(Mp3(row.Info.FileName))); // nothing left
    const QStringList reason = QString::fromUtf8(GetParam().logged).split(u'|');
    for (const engine::TFileRow& row : Rows.Rows)
        EXPECT_EQ(row.Status, QStringLiteral("Fehler (") + reason.join(u' ') + u')');
    EXPECT_EQ(Run->ErrorLog.Count, 2);
    const QStringList log = Lines(Run->ErrorLog.Lines);
    const int at = log.indexOf(reason[0]);
    ASSERT_GE(at, 0) << log.join('\n').toStdString();
    EXPECT_EQ(log.mid(at, reason.size()), reason);
    EXPECT_NE(View.Statuses.last(), "Done");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadParams,
    ::testing::Values(
        BadParamsCase{"bitrate", [](engine::TEncoderPanel& p) { p.cbAudioBitrate.SetText("12x"); },
                      "Audio-Bitrate: 12x|Die Bitrate muss eine ganze Zahl sein!"},
        BadParamsCase{"sampling", [](engine::TEncoderPanel& p) { p.cbAudioSampling.SetText("44.1k"); },
                      "Abtastrate: 44.1k|Die Frequenz muss eine ganze Zahl sein!"},
        BadParamsCase{"both",
                      [](engine::TEncoderPanel& p) {
                          p.cbAudioBitrate.SetText("12x");
                          p.cbAudioSampling.SetText("44.1k");
                      },
                      "Audio-Bitrate: 12x|Die Bitrate muss eine ganze Zahl sein!|Abtastrate: 44.1k|Die Frequenz muss "
                      "eine ganze Zahl sein!"},
        // The language files have no text for an empty range: it stays English.
        BadParamsCase{"endAtZero",
                      [](engine::TEncoderPanel& p) { p.chTimeEnd = true; },
                      "The time range is empty: its end (00:00:00.000) is not after its start (00:00:00.000)."},
        BadParamsCase{"endBeforeStart",
                      [](engine::TEncoderPanel& p) {
                          p.chTimeStart = true;
                          p.spedTimeStartS.Value = 30;
                          p.chTimeEnd = true;
                          p.spedTimeEndS.Value = 20;
                      },
                      "The time range is empty: its end (00:00:20.000) is not after its start (00:00:30.000)."},
        // The analysis found 39.5 s: a start there gives nothing, with or without an end.
        BadParamsCase{"startAtTheEnd",
                      [](engine::TEncoderPanel& p) {
                          p.chTimeStart = true;
                          p.spedTimeStartS.Value = 39;
                          p.spedTimeStartMs.Value = 500;
                      },
                      "Beginn 00:00:39.500 am oder nach dem Ende (00:00:39.500)"},
        BadParamsCase{"startAfterTheEndWithAnEnd",
                      [](engine::TEncoderPanel& p) {
                          p.chTimeStart = true;
                          p.spedTimeStartM.Value = 1;
                          p.chTimeEnd = true;
                          p.spedTimeEndM.Value = 2;
                      },
                      "Beginn 00:01:00.000 am oder nach dem Ende (00:00:39.500)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConversionRun, AChapterRowAfterARowWithAnEmptyRangeConverts) {
    const QString a = AddRow(QStringLiteral("a.webm"));
    engine::TFileRow chapter = Rows.Rows[0];
    chapter.Info.bChapter = true;
    chapter.Info.ChapterStartMs = 5000;
    chapter.Info.ChapterEndMs = 9000;
    chapter.Info.ChapterTitle = QStringLiteral("Two");
    Rows.Rows.push_back(chapter);
    Panel.chTimeEnd = true; // an end at 0: empty for the whole file, not for the chapter's own range
    const engine::TRunResult r = Execute();
    EXPECT_EQ(r.Failed, 1);
    EXPECT_EQ(r.Converted, 1);
    EXPECT_TRUE(Rows.Rows[0].Status.startsWith(QStringLiteral("Error (The time range is empty")));
    ASSERT_EQ(r.Outputs.size(), 1);
    EXPECT_NE(r.Outputs[0], Mp3(a));
}

TEST_F(ConversionRun, AGoodTimeRangeStillConverts) {
    const QString a = AddRow(QStringLiteral("a.webm"));
    Panel.chTimeStart = true;
    Panel.spedTimeStartS.Value = 5;
    Panel.chTimeEnd = true;
    Panel.spedTimeEndS.Value = 6;
    ASSERT_EQ(Execute().ExitStatus(), 0);
    const QStringList args = QString::fromUtf8(testing_support::ReadFileBytes(Mp3(a))).split(u'\n');
    const int t = args.indexOf("-t");
    ASSERT_GE(t, 0);
    EXPECT_EQ(args[t + 1], "1.000");
}

// A start before the end the analysis found, or on a file whose length it does not know, is left to the
// encoder.
TEST_F(ConversionRun, AStartBeforeTheEndOrInAnUnknownLengthConverts) {
    struct Case {
        const char* name;
        uint32_t seconds;
        double durationMs;
        int startMs;
    } cases[] = {{"just before", 40, 39500, 39499}, {"whole seconds only", 40, 0, 39999}, {"unknown", 0, 0, 60000}};
    Panel.chTimeStart = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows.Rows.clear();
        const QString a = AddRow(QString::fromUtf8(c.name) + ".webm");
        InputSeconds = c.seconds;
        InputDurationMs = c.durationMs;
        Panel.spedTimeStartS.Value = c.startMs / 1000;
        Panel.spedTimeStartMs.Value = c.startMs % 1000;
        EXPECT_EQ(Execute().Outputs, QStringList({Mp3(a)}));
        EXPECT_EQ(Rows.Rows[0].Status, "Done");
        // Without a length the encoder's lines give no figure: the titles keep the row's own.
        EXPECT_FALSE(View.MainCaptions.contains("")) << View.MainCaptions.join('|').toStdString();
    }
}

// The progress figure counts the range's own length: 5 s of a range of 20 s is a quarter, of 10 s half.
TEST_F(ConversionRun, TheFigureCountsTheRangesLength) {
    Panel.chTimeStart = true;
    Panel.spedTimeStartS.Value = 20;
    Panel.spedTimeEndS.Value = 30;
    for (const bool end : {false, true}) {
        SCOPED_TRACE(end);
        Rows.Rows.clear();
        View = RecordingView();
        Panel.chTimeEnd = end;
        AddRow(QStringLiteral("a.webm"));
        EXPECT_EQ(Execute().ExitStatus(), 0);
        EXPECT_EQ(Run->ExpectedDurationSec, end ? 10 : 20);
        const QString half = end ? "(1/1) 50 % - Tunewright" : "(1/1) 25 % - Tunewright"; // at 5 s
        EXPECT_TRUE(View.MainCaptions.contains(half)) << View.MainCaptions.join('|').toStdString();
    }
}

// Where the analysis knows only whole seconds, they are the length.
TEST_F(ConversionRun, AStartAtTheWholeSecondsLengthFails) {
    const QString a = AddRow(QStringLiteral("a.webm"));
    InputSeconds = 40;
    Panel.chTimeStart = true;
    Panel.spedTimeStartS.Value = 40;
    EXPECT_TRUE(Execute().Outputs.isEmpty());
    EXPECT_EQ(Rows.Rows[0].Status,
              "Error (The time range starts at 00:00:40.000, at or after the end of the file (00:00:40.000).)");
    EXPECT_FALSE(QFile::exists(Mp3(a)));
}

// Debian's encoder on a range past the end of a file whose length the analysis did not know: it writes a
// header and a tag without sound, says so, and exits 0. The row fails and the file is gone.
TEST_F(ConversionRun, AnOutputWithoutSoundFromTheRealEncoderFails) {
    TW_REQUIRE_TOOL("ffmpeg");
    Params.ffmpeg = testing_support::FindTool(QStringLiteral("ffmpeg"));
    const QString wav = Dir.QFile(QStringLiteral("tone.wav"));
    ASSERT_EQ(QProcess::execute(Params.ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=d=1", wav}), 0);
    engine::TFileRow row;
    row.Info.FileName = wav;
    Rows.Rows.push_back(row);
    InputSeconds = 0;
    Panel.chTimeStart = true;
    Panel.spedTimeStartS.Value = 10;
    const engine::TRunResult r = Execute();
    EXPECT_EQ(Rows.Rows[0].Status, "Error (Empty output file)");
    EXPECT_EQ(r.ExitStatus(), 1);
    EXPECT_FALSE(QFile::exists(Mp3(wav)));
}

TEST_F(ConversionRun, AMissingOutputFolderIsMadeBeforeTheEncoderRuns) {
    const QString a = AddRow(QStringLiteral("a.webm"));
    const QString folder = Dir.QFile(QStringLiteral("made/here"));
    Panel.cbOutDirMode.SetItemIndex(4);
    Panel.cbOutDir.SetText(folder);
    const engine::TRunResult r = Execute();
    EXPECT_EQ(r.ExitStatus(), 0);
    EXPECT_EQ(r.Outputs, QStringList({folder + "/a.mp3"}));
    EXPECT_TRUE(QFile::exists(folder + "/a.mp3"));
}

// A folder removed while its output was encoded: the row fails with the system's word for the file
// there, not as an empty output.
TEST_F(ConversionRun, AnOutputFolderRemovedDuringTheEncodeFailsWithTheSystemsReason) {
    AddRow(QStringLiteral("unfolder.webm"));
    const QString folder = Dir.QFile(QStringLiteral("out"));
    Panel.cbOutDirMode.SetItemIndex(4);
    Panel.cbOutDir.SetText(folder);
    const engine::TRunResult r = Execute();
    EXPECT_EQ(r.ExitStatus(), 1);
    EXPECT_EQ(Rows.Rows[0].Status, "Error (No such file or directory)");
    EXPECT_TRUE(Run->ErrorLog.Lines.Text().contains("\r\nNo such file or directory\r\n")) << Run->ErrorLog.Lines.Text().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A whole output that cannot take its name (a folder stands there, under the overwrite rule) fails the row
// with the system's reason; the folder stays and no hidden file is left.
TEST_F(ConversionRun, AnOutputThatCannotTakeItsNameFailsWithTheSystemsReason) {
    const QString a = AddRow(QStringLiteral("a.webm"));
    ASSERT_TRUE(QDir().mkpath(Mp3(a)));
    Panel.cbOutputExists.SetItemIndex(1); // overwrite
    const engine::TRunResult r = Execute();
    EXPECT_EQ(r.ExitStatus(), 1);
    EXPECT_EQ(Rows.Rows[0].Status, "Error (Is a directory)");
    EXPECT_TRUE(QFileInfo(Mp3(a)).isDir());
    EXPECT_EQ(QDir(Dir.QPath()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(a).fileName()});
}

// An -OUTFILE the file system cannot hold is not cut to another name: its row fails, named, before the
// encoder runs, and the exit status says so.
TEST_F(ConversionRun, AnOutFileTooLongForTheSystemFailsItsRowNamed) {
    const QString a = AddRow(QStringLiteral("a.webm"));
    Params.RunParams.bAutoConvert = true;
    Params.RunParams.OutFile = Dir.QFile(QString(296, u'o') + QStringLiteral(".mp3"));
    const engine::TRunResult r = Execute();
    EXPECT_EQ(r.ExitStatus(), 1);
    EXPECT_EQ(Rows.Rows[0].Status, "Error (File name too long)");
    EXPECT_EQ(Run->EncoderOutputList.Count(), 0) << "the encoder ran";
    const QString log = Run->ErrorLog.Lines.Text();
    EXPECT_TRUE(log.contains("Output file: \"" + Params.RunParams.OutFile + "\"")) << log.toStdString();
    EXPECT_EQ(QDir(Dir.QPath()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(a).fileName()});
}

// Early ends: every one closes an unattended run, says why exactly once, and gives exit status 2.
struct EarlyEndCase {
    const char* name;
    int silent;
    bool missingEncoder; // else: an output folder that cannot be made
};

class EarlyEnd : public ConversionRun, public ::testing::WithParamInterface<EarlyEndCase> {};

TEST_P(EarlyEnd, ClosesWithStatusTwoAndOneMessage) {
    const auto& c = GetParam();
    AddRow(QStringLiteral("a.webm"));
    Params.RunParams.bAutoConvert = true;
    Params.RunParams.bAutoClose = true;
    Params.RunParams.Silent = c.silent;
    const QByteArray path = qgetenv("PATH");
    if (c.missingEncoder) {
        Params.ffmpeg = Dir.QFile(QStringLiteral("no-such-encoder"));
        Params.ToolsDir = Dir.QFile(QStringLiteral("no-tools"));
        qputenv("PATH", "/nonexistent");
    } else {
        Input(QStringLiteral("block\x1b[er"));
        Params.RunParams.OutDir = Dir.QFile(QStringLiteral("block\x1b[er/out"));
    }
    const engine::TRunResult r = Execute();
    qputenv("PATH", path);
    EXPECT_EQ(r.ExitStatus(), 2);
    EXPECT_TRUE(View.Closed);
    EXPECT_EQ(View.Messages.size() + StdErr.size(), 1) << (View.Messages + StdErr).join('|').toStdString();
    if (c.silent > 0)
        EXPECT_TRUE(View.Messages.isEmpty());
    else
        EXPECT_TRUE(StdErr.isEmpty());
    const QString said = (View.Messages + StdErr).join('|');
    EXPECT_TRUE(said.contains(c.missingEncoder ? "Could not find the FFmpeg encoder" : "Couldn't create directory"))
        << said.toStdString();
    // On standard error the escape character in the folder's name is written escaped; a window shows the
    // name as it is.
    if (!c.missingEncoder) {
        EXPECT_TRUE(said.contains(c.silent > 0 ? engine::EscapeControlChars(Params.RunParams.OutDir)
                                               : Params.RunParams.OutDir)) << said.toStdString();
    }
    EXPECT_FALSE(View.ProgressShown && c.silent > 0);
    EXPECT_EQ(View.ProgressHidden, 1);
    EXPECT_FALSE(Run->bConverting);
    // The status says how the run ended, on the row it ended at too; never "Done".
    EXPECT_FALSE(View.Statuses.contains("Done")) << View.Statuses.join('|').toStdString();
    ASSERT_FALSE(View.Statuses.isEmpty());
    const QString status = View.Statuses.last();
    if (c.missingEncoder) {
        EXPECT_EQ(status, "Error (Could not find the FFmpeg encoder (ffmpeg)!)") << status.toStdString();
        EXPECT_EQ(Rows.Rows[0].Status, "");
    } else {
        EXPECT_EQ(status, "Error (Not a directory)"); // the message names the folder
        EXPECT_TRUE(said.contains("Not a directory")) << said.toStdString();
        EXPECT_EQ(Rows.Rows[0].Status, status);
    }
    // No run is left to stop: an abort now (the window's close) hides the window.
    Run->Abort();
    EXPECT_EQ(View.ProgressHidden, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, EarlyEnd,
                         ::testing::Values(EarlyEndCase{"encoderLoud", 0, true}, EarlyEndCase{"encoderSilent", 1, true},
                                           EarlyEndCase{"folderLoud", 0, false},
                                           EarlyEndCase{"folderSilent", 1, false},
                                           EarlyEndCase{"folderNoErrors", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An encoder found missing is looked for again when the next run starts: one installed meanwhile
// (found through its descriptor beside the program folder) converts without a restart.
TEST_F(ConversionRun, AnEncoderInstalledSinceTheLastLookIsFoundByTheNextRun) {
    const QString program = Dir.QFile(QStringLiteral("Apps/Conv")), common = Dir.QFile(QStringLiteral("Apps/_common/ff"));
    QDir().mkpath(program);
    engine::SetProgramDirOverride(program);
    engine::InitAppParams(Params);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    engine::ForgetMissingTools();
    EXPECT_EQ(engine::GetFFmpegExe(Params), "");

    QDir().mkpath(common);
    testing_support::WriteFileBytes(common + QStringLiteral("/ffmpeg.ver"), "[MAIN]\r\ntool=ffmpeg\r\nbits=64\r\nver=N-100739-gda607832b5\r\n");
    ASSERT_TRUE(QFile::copy(FakeEncoder, common + QStringLiteral("/ffmpeg")));
    chmod((common + QStringLiteral("/ffmpeg")).toUtf8().constData(), 0755);
    AddRow(QStringLiteral("a.webm"));
    const engine::TRunResult r = Execute();
    qputenv("PATH", path);
    engine::SetProgramDirOverride({});
    EXPECT_EQ(r.Converted, 1) << View.Messages.join('|').toStdString();
    EXPECT_EQ(Params.ffmpeg, common + QStringLiteral("/ffmpeg"));
}

TEST_F(ConversionRun, NothingCheckedEndsEarlyWithoutAWord) {
    AddRow(QStringLiteral("a.webm"), false);
    const engine::TRunResult r = Execute();
    EXPECT_EQ(r.EndedEarly, engine::reNothingChecked);
    EXPECT_TRUE(View.Messages.isEmpty());
    EXPECT_TRUE(View.Statuses.isEmpty()) << View.Statuses.join('|').toStdString(); // no "Error ()"
    EXPECT_FALSE(View.ProgressShown);
}

TEST_F(ConversionRun, SilentUnattendedErrorsGoToStandardErrorNotToAWindow) {
    const QString input = AddRow(QStringLiteral("fail\n\x1b[2J.webm"));
    Params.RunParams.bAutoConvert = true;
    Params.RunParams.bAutoClose = true;
    Params.RunParams.Silent = 1;
    const engine::TRunResult r = Execute();
    EXPECT_EQ(r.ExitStatus(), 1);
    EXPECT_FALSE(View.ProgressShown);
    EXPECT_EQ(View.ErrorLogShown, 0);
    EXPECT_TRUE(View.Closed);
    ASSERT_EQ(StdErr.size(), 1);
    EXPECT_TRUE(StdErr[0].startsWith("Errors (1)\n")) << StdErr[0].toStdString();
    EXPECT_TRUE(StdErr[0].contains("ExitCode: 1"));
    // The log's lines on a terminal: the input's name escaped, on its own line.
    EXPECT_TRUE(StdErr[0].contains("\nInput file: \"" + engine::EscapeControlChars(input) + "\"\n")) << StdErr[0].toStdString();
    EXPECT_FALSE(StdErr[0].contains(QChar(0x1B)));

    // -SILENT=2: no error log at all, and still the close.
    StdErr.clear();
    View = RecordingView();
    Params.RunParams.Silent = 2;
    EXPECT_EQ(Execute().ExitStatus(), 1);
    EXPECT_TRUE(StdErr.isEmpty());
    EXPECT_TRUE(View.Closed);

    // Loud: the error log window, modally, then the close.
    View = RecordingView();
    Params.RunParams.Silent = 0;
    EXPECT_EQ(Execute().ExitStatus(), 1);
    EXPECT_EQ(View.ErrorLogShown, 1);
    EXPECT_TRUE(View.ErrorLogModal);
    EXPECT_TRUE(View.Closed);
}

// Without errors an unattended run closes without an error log, in a window or on standard error.
TEST_F(ConversionRun, AnUnattendedRunWithoutErrorsClosesWithoutALog) {
    AddRow(QStringLiteral("good.webm"));
    Params.RunParams.bAutoConvert = true;
    Params.RunParams.bAutoClose = true;
    for (const int silent : {0, 1}) {
        SCOPED_TRACE(silent);
        View = RecordingView();
        Params.RunParams.Silent = silent;
        EXPECT_EQ(Execute().ExitStatus(), 0);
        EXPECT_TRUE(View.Closed);
        EXPECT_EQ(View.ErrorLogShown, 0);
        EXPECT_EQ(View.ErrorLogCaption, "Errors"); // the run's start caption, no count
        EXPECT_TRUE(StdErr.isEmpty()) << StdErr.join('|').toStdString();
    }
}

class AbortRun : public ConversionRun, public ::testing::WithParamInterface<bool> {};

// The partial file is the encoder's own file beside the output: it goes without a question, and the
// output's name keeps what it held (an older output under the overwrite rule, else nothing).
TEST_P(AbortRun, SendsQStopsTheLoopAndRemovesThePartialFile) {
    const QString a = AddRow(QStringLiteral("abort.webm"));
    const QString b = AddRow(QStringLiteral("later.webm"));
    const bool older = GetParam();
    if (older) {
        testing_support::WriteFileBytes(Mp3(a), "older whole file");
        Panel.cbOutputExists.SetItemIndex(1); // overwrite
    }
    View.Answer = true;
    View.OnPump = [](RecordingView& v) {
        if (v.Run->bConverting && v.Run->EncoderOutputList.Text().contains("time=")) v.Run->Abort();
    };
    const engine::TRunResult r = Execute();

    EXPECT_TRUE(r.Aborted);
    EXPECT_EQ(r.ExitStatus(), 1);
    EXPECT_TRUE(Lines(Run->EncoderOutputList).contains("got q"));
    EXPECT_EQ(Rows.Rows[0].Status, "Aborted");
    EXPECT_EQ(Rows.Rows[1].Status, ""); // never reached
    EXPECT_FALSE(QFile::exists(Mp3(b)));
    EXPECT_TRUE(View.Questions.isEmpty()) << View.Questions.join('|').toStdString();
    if (older)
        EXPECT_EQ(testing_support::ReadFileBytes(Mp3(a)), "older whole file");
    EXPECT_EQ(QDir(Dir.QPath()).entryList({"*.mp3", ".*.mp3"}, QDir::Files | QDir::Hidden),
              older ? QStringList{"abort.mp3"} : QStringList());
    EXPECT_EQ(View.AfterConversionCalls, 0);
    EXPECT_FALSE(Run->bAbortRequested);
}

// A stop by a signal deletes the unfinished output without a question, and says nothing when it could.
TEST_F(ConversionRun, AStopBySignalDeletesTheUnfinishedOutputUnasked) {
    const QString a = AddRow(QStringLiteral("abort.webm"));
    View.OnPump = [](RecordingView& v) {
        if (!v.Run->bConverting || !v.Run->EncoderOutputList.Text().contains("time=")) return;
        v.Run->Abort();
    };
    EXPECT_TRUE(Execute().Aborted);
    EXPECT_TRUE(View.Questions.isEmpty());
    EXPECT_TRUE(View.Messages.isEmpty()) << View.Messages.join('|').toStdString();
    EXPECT_FALSE(QFile::exists(Mp3(a)));
}

// Each row pauses twice before its encoder, 150 ms and 150 ms, timed from the row's start: the analysis
// (here 30 ms) lies inside the pauses instead of after the first, and the encoder starts when both end.
TEST_F(ConversionRun, TheRowsPausesRunFromItsStartWithTheAnalysisInside) {
    AddRow(QStringLiteral("a.webm"));
    AddRow(QStringLiteral("b.webm"));
    using std::chrono::milliseconds;
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> analysed;
    Run = std::make_unique<engine::TConversionRun>(Panel, Rows, View, Params);
    Run->Analyse = [&](const String& FileName, const String&) {
        analysed.push_back(Clock::now());
        std::this_thread::sleep_for(milliseconds(30));
        return OpusInfo(FileName);
    };
    View.Run = Run.get();
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(Run->Execute().Converted, 2);

    ASSERT_EQ(View.Pauses.size(), 4u);
    ASSERT_EQ(analysed.size(), 2u);
    EXPECT_GE(View.Pauses[0], start + milliseconds(150));
    for (size_t row = 0; row < 2; ++row) {
        const Clock::time_point first = View.Pauses[2 * row], second = View.Pauses[2 * row + 1];
        EXPECT_EQ(second - first, milliseconds(150)) << "row " << row;
        EXPECT_LT(first - milliseconds(150), analysed[row]) << "the first pause starts before the analysis";
    }
    EXPECT_GE(View.Pauses[2], analysed[0] + milliseconds(30 + 150)); // the next row's start after this one's end
}

INSTANTIATE_TEST_SUITE_P(Outputs, AbortRun, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "older" : "none"); });

// A program being stopped (a signal) deletes the unfinished output without a question, silent or not.
TEST_F(ConversionRun, AStopDeletesTheUnfinishedOutputUnasked) {
    for (const int silent : {0, 1}) {
        Rows.Rows.clear();
        // The tag step writes its file anew and renames it over the output: still the row's own.
        TagStep = silent == 0 ? engine::TTagStep() : [](const String&, const String& Output, int) {
            testing_support::WriteFileBytes(Output + ".tmp", "tagged");
            std::filesystem::rename(QFile::encodeName(Output + ".tmp").toStdString(), QFile::encodeName(Output).toStdString());
            return String();
        };
        const QString a = AddRow(QStringLiteral("abort.webm"));
        Params.RunParams.bAutoConvert = true;
        Params.RunParams.Silent = silent;
        View.Answer = false;
        View.Questions.clear();
        View.OnPump = [](RecordingView& v) {
            if (v.Run->bConverting && !v.Run->bAbortRequested && v.Run->EncoderOutputList.Text().contains("time=")) {
                        v.Run->Abort();
            }
        };
        const engine::TRunResult r = Execute();
        EXPECT_TRUE(r.Aborted) << silent;
        EXPECT_TRUE(View.Questions.isEmpty()) << silent;
        EXPECT_FALSE(QFile::exists(Mp3(a))) << "the unfinished output is left, silent " << silent;
    }
}

// An abort while the second row is analysed: its output (an older whole file of the same name under the
// overwrite rule) and the first row's finished output are no partial files, so nothing is asked.
TEST_F(ConversionRun, AbortDuringTheAnalysisAsksNothing) {
    const QString a = AddRow(QStringLiteral("first.webm"));
    const QString b = AddRow(QStringLiteral("second.webm"));
    testing_support::WriteFileBytes(Mp3(b), "older whole file");
    Panel.cbOutputExists.SetItemIndex(1); // overwrite
    View.Answer = true;
    int analysed = 0;
    Run = std::make_unique<engine::TConversionRun>(Panel, Rows, View, Params);
    Run->Analyse = [&](const String& FileName, const String&) {
        if (++analysed == 2) Run->Abort();
        return OpusInfo(FileName);
    };
    Run->Clock = [this] { return View.Now; };
    View.Run = Run.get();
    const engine::TRunResult r = Run->Execute();

    EXPECT_TRUE(r.Aborted);
    EXPECT_TRUE(View.Questions.isEmpty()) << View.Questions.join('|').toStdString();
    EXPECT_TRUE(QFile::exists(Mp3(a)));
    EXPECT_EQ(testing_support::ReadFileBytes(Mp3(b)), "older whole file");
}

TEST_F(ConversionRun, AbortWhenIdleOnlyHidesTheWindow) {
    engine::TConversionRun run(Panel, Rows, View, Params);
    run.Abort();
    EXPECT_FALSE(run.bAbortRequested);
}

TEST_F(ConversionRun, AForcedStopKillsOnlyOurOwnEncoder) {
    // Another copy of the encoder, not our child, must survive.
    qint64 otherPid = 0;
    QProcess other;
    other.setProgram(FakeEncoder);
    other.setArguments({"-i", Input("stubborn-other.webm"), Dir.QFile("other.mp3")});
    other.setStandardOutputFile(QProcess::nullDevice());
    ASSERT_TRUE(other.startDetached(&otherPid));
    AddRow(QStringLiteral("stubborn.webm"));
    View.PumpStep = 300;
    View.OnPump = [](RecordingView& v) {
        if (v.Run->bConverting && !v.Run->bAbortRequested && v.Run->EncoderOutputList.Count() > 0) v.Run->Abort();
    };
    const engine::TRunResult r = Execute();
    // Still running: a killed process stays a zombie until whoever adopted it reaps it.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(otherPid));
    const bool otherAlive = stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ");
    ::kill(pid_t(otherPid), SIGKILL);

    EXPECT_TRUE(r.Aborted);
    EXPECT_EQ(Rows.Rows[0].Status, "Aborted");
    EXPECT_EQ(Run->ErrorLog.Count, 1); // killed: a non-zero exit code
    EXPECT_EQ(r.Failed, 1);
    EXPECT_TRUE(otherAlive);
    EXPECT_EQ(View.ErrorLogShown, 0); // not after a forced stop
}

// The abort timer forces the stop on the first encoder line once the abort is one second old, not before
// and not a line later.
TEST_F(ConversionRun, TheForcedStopComesWhenTheAbortIsOneSecondOld) {
    AddRow(QStringLiteral("stubborn.webm"));
    uint64_t abortedAt = 0, forcedAt = 0;
    int linesAfter = 0;
    View.OnPump = [&](RecordingView& v) {
        if (!v.Run->bConverting || v.Run->EncoderOutputList.Count() == 0) return;
        if (!v.Run->bAbortRequested) {
            v.Run->Abort();
            abortedAt = v.Now;
            return;
        }
        // A millisecond short of the second for some lines, then on it, then past it (a stop that comes
        // late still ends the test).
        ++linesAfter;
        v.Now = abortedAt + (linesAfter <= 5 ? 999 : linesAfter <= 10 ? 1000 : 1001);
    };
    View.OnWait = [&](std::chrono::steady_clock::time_point) { // the forced stop's grace time for its "q"
        if (abortedAt != 0 && forcedAt == 0) forcedAt = View.Now;
    };
    EXPECT_TRUE(Execute().Aborted);
    EXPECT_EQ(forcedAt - abortedAt, uint64_t(engine::TConversionRun::AbortTimerMs));
}

// The forced stop's "q" comes with a grace time: an encoder that obeys only the second "q" closes its output
// and ends by itself instead of being killed.
TEST_F(ConversionRun, AForcedStopGivesTheEncoderTimeToObeyItsSecondQ) {
    const QString a = AddRow(QStringLiteral("twice.webm"));
    View.PumpStep = 300;
    View.OnPump = [](RecordingView& v) {
        if (v.Run->bConverting && !v.Run->bAbortRequested && v.Run->EncoderOutputList.Count() > 0)
            v.Run->Abort();
    };
    // The grace time ends early once the encoder has ended.
    View.OnWait = [](std::chrono::steady_clock::time_point Until) {
        const DWORD pid = engine::ChildProcessInfo.dwProcessId;
        auto ended = [pid] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
        };
        while (pid != 0 && !ended() && std::chrono::steady_clock::now() < Until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    const engine::TRunResult r = Execute();
    EXPECT_TRUE(r.Aborted);
    EXPECT_TRUE(Lines(Run->EncoderOutputList).contains("got the second q"));
    EXPECT_TRUE(Lines(Run->EncoderOutputList).contains("output closed"))
        << "the encoder was killed before it closed its output";
    EXPECT_FALSE(QFile::exists(Mp3(a))); // a stopped row's output is no output
}

// An encoder behind a wrapper script that ignores "q" and prints nothing: no child of ours has the
// encoder's path, yet the forced stop ends it, its own children with it (they hold the output pipe).
TEST_F(ConversionRun, AForcedStopEndsAHangingEncoderBehindAWrapper) {
    Params.ffmpeg = Dir.Write("hang.sh", "#!/bin/sh\nsleep 60\n");
    QFile::setPermissions(Params.ffmpeg, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AddRow(QStringLiteral("hang.webm"));
    View.PumpStep = 300;
    View.OnPump = [](RecordingView& v) {
        if (v.Run->bConverting && !v.Run->bAbortRequested && engine::ChildProcessInfo.hProcess != 0) v.Run->Abort();
    };
    const auto start = std::chrono::steady_clock::now();
    const engine::TRunResult r = Execute();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30))
        << "the hanging encoder ran to its end: the stop did not reach it";
    EXPECT_TRUE(r.Aborted);
    EXPECT_EQ(Rows.Rows[0].Status, "Aborted");
}

TEST_F(ConversionRun, BatchModeWritesAScriptThatShRunsToTheSameOutputs) {
    // Names the shell would expand or split if they were not quoted.
    const QString odd = AddRow(QStringLiteral("it's $HOME `id` %x \"q\" a  b.webm"));
    const QString plain = AddRow(QStringLiteral("plain.webm"));
    SaveAsBatch = true;
    BatchFile = Dir.QFile(QStringLiteral("convert.sh"));
    int tagged = 0;
    Panel.cbOutputFormat.SetItemIndex(engine::ofMP3); // a format whose outputs get tags
    TagStep = [&tagged](const String&, const String&, int) {
            ++tagged;
            return String();
        };
    const engine::TRunResult r = Execute();

    EXPECT_EQ(r.ExitStatus(), 0);
    EXPECT_EQ(tagged, 0); // no tags written
    EXPECT_FALSE(QFile::exists(Mp3(odd))); // nothing ran
    EXPECT_FALSE(QFile::exists(Mp3(plain)));
    EXPECT_EQ(Rows.Rows[0].Status, ""); // no status cells in batch mode
    EXPECT_FALSE(View.ProgressShown);
    ASSERT_TRUE(QFile::exists(BatchFile));
    EXPECT_TRUE(QFileInfo(BatchFile).isExecutable());
    const QString text = QString::fromUtf8(testing_support::ReadFileBytes(BatchFile));
    const QStringList lines = text.split(u'\n');
    EXPECT_EQ(lines.mid(0, 5), QStringList({"#!/bin/sh", "# shellcheck disable=SC2016", "# UTF-8 encoding", "",
                                            "ffmpeg='" + FakeEncoder + "'"}));
    EXPECT_EQ(lines[5], "# //////// file 1 " + QString(93, u'/'));
    EXPECT_TRUE(lines[6].startsWith("\"$ffmpeg\" '-y' '-i' ")) << lines[6].toStdString();
    EXPECT_EQ(lines[7], "# //////// file 2 " + QString(93, u'/'));
    EXPECT_EQ(lines.at(lines.size() - 3), "");
    EXPECT_TRUE(lines.at(lines.size() - 2).contains("read -r"));

    if (testing_support::RequireTool("shellcheck")) {
        const auto check = testing_support::RunProgram("shellcheck", {BatchFile});
        EXPECT_TRUE(check.Ok()) << check.Describe() << check.Out.toStdString();
    }
    const auto sh = testing_support::RunProgram("/bin/sh", {BatchFile});
    ASSERT_TRUE(sh.Ok()) << sh.Describe();
    for (const QString& input : {odd, plain}) {
        const QStringList args = QString::fromUtf8(testing_support::ReadFileBytes(Mp3(input))).split(u'\n');
        EXPECT_EQ(args.mid(0, 3), QStringList({"-y", "-i", input}));
        EXPECT_EQ(args.at(args.size() - 2), Mp3(input));
    }
}

// A disk that takes no more (a file size limit stands for it): the script is reported as not written and
// nothing of it is left, whether the write itself or only the final flush fails.
TEST(BatchScript, AScriptTheDiskCannotTakeIsNotSaved) {
    TempDir dir;
    engine::TBatchScript small, big;
    small.Start();
    small.Finish();
    big.Start();
    for (int i = 0; i < 400; ++i) big.AddCommand(QStringLiteral("-i '%1' ").arg(i) + QString(100, u'x'));
    ASSERT_GT(big.Text().toUtf8().size(), 32 * 1024); // more than a write buffer holds
    bool smallSaved = true, bigSaved = true;
    testing_support::WithFileSizeLimit(16, [&] {
        smallSaved = small.SaveToFile(dir.QFile(QStringLiteral("small.sh")));
        bigSaved = big.SaveToFile(dir.QFile(QStringLiteral("big.sh")));
    });
    EXPECT_FALSE(smallSaved);
    EXPECT_FALSE(bigSaved);
    EXPECT_TRUE(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(small.SaveToFile(dir.QFile(QStringLiteral("small.sh")))); // the limit gone, it is written
    EXPECT_FALSE(small.SaveToFile(dir.QFile(QStringLiteral("no such folder/small.sh"))));
    QDir(dir.QPath()).mkpath(QStringLiteral("a folder/in it"));
    EXPECT_FALSE(small.SaveToFile(dir.QFile(QStringLiteral("a folder"))));

    // A name that is not UTF-8: the script names its file by the bytes, and is saved under its own.
    engine::TBatchScript odd;
    odd.Start();
    odd.AddCommand(QStringLiteral("-i 'caf") + QChar(0xDCE9) + QStringLiteral(".webm'"));
    odd.Finish();
    ASSERT_TRUE(odd.SaveToFile(dir.QFile(QStringLiteral("odd.sh"))));
    EXPECT_TRUE(testing_support::ReadFileBytes(dir.QFile(QStringLiteral("odd.sh"))).contains("'caf\xE9.webm'"));
    EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden), QStringList({"odd.sh", "small.sh"}));
    ASSERT_TRUE(odd.SaveToFile(dir.QFile(QStringLiteral("caf")) + QChar(0xDCE9) + QStringLiteral(".sh")));
    struct stat st {};
    ASSERT_EQ(::stat((QFile::encodeName(dir.QPath()) + "/caf\xE9.sh").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(ConversionRun, KeepFileDatesGivesTheOutputTheInputsTimes) {
    const QString a = AddRow(QStringLiteral("a.webm"));
    struct utimbuf times {};
    times.actime = 1000000000;  // 2001-09-09
    times.modtime = 1100000000; // 2004-11-09
    ASSERT_EQ(::utime(QFile::encodeName(a).constData(), &times), 0);
    KeepDates = true;
    ASSERT_EQ(Execute().ExitStatus(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Mp3(a)).constData(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1100000000);
    EXPECT_EQ(st.st_atime, 1000000000);

    KeepDates = false;
    Panel.cbOutputExists.SetItemIndex(1);
    ASSERT_EQ(Execute().ExitStatus(), 0);
    ASSERT_EQ(::stat(QFile::encodeName(Mp3(a)).constData(), &st), 0);
    EXPECT_GT(st.st_mtime, 1100000000);
}

TEST_F(ConversionRun, TheTagStepRunsOnlyAfterASuccessfulMp3OrExtraction) {
    AddRow(QStringLiteral("a.webm"));
    AddRow(QStringLiteral("fail.webm"));
    QStringList tagged;
    Run = nullptr;
    auto execute = [&] {
        Run = std::make_unique<engine::TConversionRun>(Panel, Rows, View, Params);
        Run->Analyse = [](const String& FileName, const String&) { return OpusInfo(FileName); };
        // The tags go to the whole file before it takes the output's place: nothing is at a.mp3 yet.
        Run->TagStep = [&](const String&, const String& Output, int Row) {
            tagged << rtl::ExtractFileName(Output).section(u'-', 0, 0) + u'@' + QString::number(Row);
            EXPECT_TRUE(QFileInfo(Output).isFile());
            EXPECT_FALSE(QFileInfo::exists(Dir.QFile(QStringLiteral("a.mp3"))));
            return String();
        };
        View.Run = Run.get();
        return Run->Execute();
    };
    execute();
    EXPECT_EQ(tagged, QStringList({".a@0"}));
    tagged.clear();
    Panel.cbOutputFormat.SetItemIndex(engine::ofWAV);
    execute();
    EXPECT_TRUE(tagged.isEmpty());
}

// A tag step that cannot write the output (a full disk) fails the row with its reason: no "Done", no
// output printed, an old output under the overwrite rule kept as it was, the row's hidden file gone, and
// the rows after it still converted.
TEST_F(ConversionRun, ATagStepThatFailsFailsTheRowAndKeepsTheOldOutput) {
    const QString a = AddRow(QStringLiteral("a.webm"));
    const QString b = AddRow(QStringLiteral("b.webm"));
    testing_support::WriteFileBytes(Mp3(a), "old");
    Panel.cbOutputFormat.SetItemIndex(engine::ofMP3);
    Params.RunParams.bAutoConvert = true;
    Params.RunParams.bOverwriteParams = true;
    Params.RunParams.Overwrite = engine::opOverwrite;
    TagStep = [](const String& Input, const String&, int) {
        return Input.endsWith(QStringLiteral("a.webm")) ? QStringLiteral("No space left on device") : String();
    };
    const engine::TRunResult r = Execute();

    EXPECT_EQ(r.ExitStatus(), 1);
    EXPECT_EQ(r.Failed, 1);
    EXPECT_EQ(r.Outputs, QStringList{Mp3(b)});
    EXPECT_EQ(Rows.Rows[0].Status, "Error (No space left on device)");
    EXPECT_EQ(Rows.Rows[1].Status, "Done");
    EXPECT_EQ(testing_support::ReadFileBytes(Mp3(a)), "old");
    EXPECT_EQ(QDir(Dir.QPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({"a.mp3", "a.webm", "b.mp3", "b.webm"}));
    EXPECT_EQ(Run->ErrorLog.Count, 1);
    EXPECT_TRUE(Run->ErrorLog.Lines.Text().contains("No space left on device"));
    EXPECT_NE(View.Statuses.last(), "Done");
}

// ---- progress texts ------------------------------------------------------------------------------------

TEST(ProgressTexts, FromAnEncoderProgressLine) {
    rtl::TStringList out;
    out.Add("Press [q] to stop, [?] for help");
    out.Add("size=     512kB time=00:00:10.00 bitrate= 419.4kbits/s speed=20.1x");
    engine::TProgressTexts t;
    ASSERT_TRUE(engine::GetProgressTexts(&out, 2, 5, 40, engine::TRunTexts(), t));
    EXPECT_EQ(t.Percent, 25);
    EXPECT_EQ(t.Status, "Converting file: 2 / 5  ::::  Complete: 25 %");
    EXPECT_EQ(t.AppTitle, "2 / 5  ::::  25% Tunewright 1.5  [64-bit]");
    EXPECT_EQ(t.Caption, "Progress: 25% (2 / 5)");
    EXPECT_EQ(t.RunTitle, "(2/5) 25 % - Tunewright");
    EXPECT_EQ(t.TimeText, "00:00:10.00 / 00:00:40");
    EXPECT_EQ(t.Values.Size, "512.00 KB");
    EXPECT_EQ(t.Values.Bitrate, "419.4 kbits/s");
    EXPECT_EQ(t.Values.Speed, "20.1x");

    // No expected duration: no percent, no status or titles, but the values still.
    ASSERT_TRUE(engine::GetProgressTexts(&out, 2, 5, 0, engine::TRunTexts(), t));
    EXPECT_EQ(t.Percent, 0);
    EXPECT_EQ(t.Status, "");
    EXPECT_EQ(t.Caption, "");
    EXPECT_EQ(t.TimeText, "00:00:10.00 / 00:00:00");
    EXPECT_EQ(t.Values.Speed, "20.1x");

    // Past the end: clamped to 100.
    ASSERT_TRUE(engine::GetProgressTexts(&out, 1, 1, 5, engine::TRunTexts(), t));
    EXPECT_EQ(t.Percent, 100);

    // A "Multiple frames" notice after the newest progress line holds this update back.
    out.Add("Multiple frames in a packet from stream 1");
    EXPECT_FALSE(engine::GetProgressTexts(&out, 2, 5, 40, engine::TRunTexts(), t));
}

// With a scan, the handler reuses the texts of an unchanged progress line: what it gives still equals
// reading the whole list afresh, whatever changed since the last line (a new progress line, the file
// number, the expected length, the language, a cleared list).
TEST(ProgressTexts, AScanGivesWhatTheWholeListGivesLineAfterLine) {
    rtl::TStringList out;
    engine::TEncoderProgressScan scan;
    engine::TRunTexts texts;
    int fileNo = 1, files = 3;
    int64_t expected = 40;
    int step = 0;
    const auto check = [&] {
        ++step;
        engine::TProgressTexts whole, incremental;
        const bool a = engine::GetProgressTexts(&out, fileNo, files, expected, texts, whole);
        const bool b = engine::GetProgressTexts(&out, fileNo, files, expected, texts, incremental, &scan);
        ASSERT_EQ(a, b) << "step " << step;
        EXPECT_EQ(QStringList({whole.Status, whole.AppTitle, whole.Caption, whole.RunTitle, whole.TimeText}),
                  QStringList({incremental.Status, incremental.AppTitle, incremental.Caption, incremental.RunTitle,
                               incremental.TimeText}))
            << "step " << step;
        EXPECT_EQ(whole.Percent, incremental.Percent) << "step " << step;
    };
    out.Add("size=     512kB time=00:00:10.00 bitrate= 419.4kbits/s speed=20.1x");
    check();
    out.Add("[mp3float @ 0x55] overread, skip -5 enddists: -1 -1");
    check();
    fileNo = 2;
    check();
    expected = 20;
    check();
    // Each text of the language alone.
    texts.ConvertingFile = "Konvertiere:";
    check();
    texts.Conversion_Complete = "Fertig:";
    check();
    texts.lblProgress = "Fortschritt:";
    check();
    out.Add("size=    1024kB time=00:00:15.00 bitrate= 419.4kbits/s speed=20.1x");
    check();
    out.Clear();
    check();
    out.Add("size=      64kB time=00:00:01.00 bitrate= 419.4kbits/s speed=20.1x");
    check();
    EXPECT_EQ(step, 10);
}

// ---- language texts -----------------------------------------------------------------------------------

TEST(RunTexts, FillReplacesEscapesAndTheFirstTwoPlaceholdersInOrder) {
    const struct {
        const char* text;
        const char* first;
        const char* expected;
    } cases[] = {
        {"%s", "A", "A"}, // a placeholder at the very start
        {"%s and %s", "A", "A and B"},
        {"File:\\n%s\\t%s %s", "A", "File:\r\nA\tB %s"}, // a third one stays
        {"no placeholder", "A", "no placeholder"},
        {"%s%s", "", "B"}, // the second at the start once the first is filled
        // A placeholder inside the first value is its text, not the second placeholder.
        {"typed %s, not %s", "12%s", "typed 12%s, not B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::FillRunText(QString::fromUtf8(c.text), QString::fromUtf8(c.first), "B"),
                  QString::fromUtf8(c.expected))
            << c.text;
}

TEST(FileRows, HasFileFindsWholeFileRowsOnly) {
    engine::TFileRows rows;
    engine::TFileRow file, chapter;
    file.Info.FileName = QStringLiteral("/m/a.webm");
    chapter.Info.FileName = QStringLiteral("/m/b.webm");
    chapter.Info.bChapter = true;
    rows.Rows = {chapter, file};
    EXPECT_TRUE(rows.HasFile(QStringLiteral("/m/a.webm")));
    EXPECT_FALSE(rows.HasFile(QStringLiteral("/m/b.webm"))); // only a chapter of it
    EXPECT_FALSE(rows.HasFile(QStringLiteral("/m/c.webm")));
}

// ---- error log -----------------------------------------------------------------------------------------

TEST(ErrorLog, EntriesAreNumberedOnlyAboveZeroAndSkipEmptyParameters) {
    engine::TErrorLog log;
    engine::AddErrorLogEntry(log, "ExitCode: 3\r\nline one\r\nline two", "/in/a.webm", "/out/a.mp3", 2, "-y -i x");
    engine::AddErrorLogEntry(log, "plain", "/in/b.webm", "/out/b.mp3", 0, "");
    QStringList got = Lines(log.Lines);
    ASSERT_EQ(got.size(), 17);
    for (int i : {4, 12}) {
        EXPECT_TRUE(QRegularExpression("^Date & Time: \\S+ / \\S+").match(got[i]).hasMatch()) << got[i].toStdString();
        got[i] = got[i].left(13);
    }
    EXPECT_EQ(got, QStringList({"//------------------------------------------------------------", "", "Error # 2", "",
                                "Date & Time: ", "Input file: \"/in/a.webm\"", "Output file: \"/out/a.mp3\"",
                                "Parameters: -y -i x", "", "ExitCode: 3", "line one", "line two",
                                // the second entry: no number, no parameters
                                "Date & Time: ", "Input file: \"/in/b.webm\"", "Output file: \"/out/b.mp3\"", "",
                                "plain"}));
    engine::ClearErrorLog(log);
    EXPECT_EQ(log.Lines.Count(), 0);
    EXPECT_EQ(log.Count, 0);
}

// ---- shell quoting -------------------------------------------------------------------------------------

TEST(ShellQuoting, EveryArgumentComesBackExactly) {
    EXPECT_EQ(engine::ShellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(engine::ShellQuoteParams("-y -i \"/a b/$x `y` %z.webm\" -vn \"/o/\\\"q\\\".mp3\""),
              "'-y' '-i' '/a b/$x `y` %z.webm' '-vn' '/o/\"q\".mp3'");
    EXPECT_EQ(engine::ShellQuoteParams(engine::QuoteFileName("/tmp/back\\slash\\")), "'/tmp/back\\slash\\'");
}

} // namespace
