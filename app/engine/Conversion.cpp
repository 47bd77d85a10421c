// The conversion run.
#include "app/engine/Conversion.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <thread>

#include "app/engine/Analysis.h"
#include "app/engine/ConRun.h"
#include "app/engine/EncoderParams.h"
#include "app/engine/Procs.h"
#include "base/DateTime.h"
#include "base/Files.h"
#include "rtl/DateUtils.h"
#include "rtl/Files.h"
#include "rtl/SaveFile.h"
#include "rtl/SysUtils.h"
#include "win/windows.h"

#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

const String CrLf = QStringLiteral("\r\n");

// Milliseconds of a time-range control group.
int RangeMs(const TSpinEditModel& H, const TSpinEditModel& M, const TSpinEditModel& S, const TSpinEditModel& Ms) {
    return ((GetSpinEditInt(H) * 60 + GetSpinEditInt(M)) * 60 + GetSpinEditInt(S)) * 1000 + GetSpinEditInt(Ms);
}

// Why a row's time range gives no audio at all, or empty text. A chapter row brings its own range. A
// start at or after the end the analysis found gives nothing either (an unknown length tells nothing).
String EmptyRangeReason(const TEncoderPanel& Panel, const TFileRowInfo& Row, const TVideoFileInfo& Info,
                        const TRunTexts& Texts) {
    if (Row.bChapter) return String();
    const int start = Panel.chTimeStart ? std::max(RangeMs(Panel.spedTimeStartH, Panel.spedTimeStartM,
                                                           Panel.spedTimeStartS, Panel.spedTimeStartMs),
                                                   0)
                                        : 0;
    if (Panel.chTimeEnd) {
        const int end =
            RangeMs(Panel.spedTimeEndH, Panel.spedTimeEndM, Panel.spedTimeEndS, Panel.spedTimeEndMs);
        if (end <= start)
            return QStringLiteral("The time range is empty: its end (%1) is not after its start (%2).")
                .arg(base::MsToClockText(end, false), base::MsToClockText(start, false));
    }
    const double lengthMs = Info.Duration > 0 ? Info.Duration : double(Info.Seconds) * 1000;
    if (start <= 0 || lengthMs <= 0 || start < lengthMs) return String();
    return FillRunText(Texts.TimeRangeStartsAfterEnd, base::MsToClockText(start, false),
                       base::MsToClockText(int(std::min(lengthMs, double(INT32_MAX))), false));
}

// The language's texts for each typed value that is not a whole number, a line break between them.
String InvalidParamsReason(const TEncoderPanel& Panel, const TEncodingParams& ep, const TRunTexts& Texts) {
    QStringList parts;
    if (ep.AudioBitrateInvalid) parts << FillRunText(Texts.AudioBitrateMustBeInteger, Panel.cbAudioBitrate.Text());
    if (ep.AudioSamplingInvalid) parts << FillRunText(Texts.AudioSamplingMustBeInteger, Panel.cbAudioSampling.Text());
    if (parts.isEmpty()) parts << QStringLiteral("Invalid encoder parameters."); // never a failed row without a reason
    return parts.join(CrLf);
}

// A message as one line of a status: its first paragraph, the lines joined by blanks.
String StatusLine(const String& Message) {
    QStringList lines;
    for (const String& line : String(Message).replace(CrLf, QStringLiteral("\n")).split(u'\n')) {
        const String t = rtl::Trim(line);
        if (t.isEmpty()) {
            if (!lines.isEmpty()) break;
            continue;
        }
        lines << t;
    }
    return lines.join(u' ');
}

// Why a row's input cannot be converted now, in the system's words; empty when it can. The file may
// have changed since it was listed: a FIFO put in its place would hold the analysis and the encoder in
// open() for ever, so nothing is opened but a regular file this process may read.
String InputProblem(const String& FileName, const TRunTexts& Texts) {
    const QByteArray native = rtl::Native(FileName);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) return rtl::ErrorText(errno);
    if (S_ISDIR(st.st_mode)) return rtl::ErrorText(EISDIR);
    if (!S_ISREG(st.st_mode)) return Texts.InputNotRegularFile;
    if (::access(native.constData(), R_OK) != 0) return rtl::ErrorText(errno);
    return String();
}

// The system's reasons a failed write or open ends the encoder's line with, the first in the last 40 lines
// (from the end) that ends with one, or empty text. A file system reached over the network that is lost
// gives its own reasons to every call.
String LastSystemReason(const rtl::TStrings& EncoderOutput, std::initializer_list<int> Errors) {
    auto endsWith = [](const String& Line, int Error) {
        return Line.endsWith(QStringLiteral(": ") + rtl::ErrorText(Error));
    };
    for (int i = EncoderOutput.Count() - 1; i >= std::max(0, EncoderOutput.Count() - 40); --i) {
        const String line = EncoderOutput[i].trimmed();
        for (const int error : Errors)
            if (endsWith(line, error)) return rtl::ErrorText(error);
        for (const int error : rtl::NetworkFileErrors)
            if (endsWith(line, error)) return rtl::ErrorText(error);
    }
    return String();
}

// The encoder's exit code as a status says it: the size limit (ulimit -f) ends it by SIGXFSZ; a failed
// write, or an input gone, ends its last lines with the system's reason (a full disk, a read-only file
// system, no such file), which the status gives in place of the bare code.
String ExitCodeText(uint32_t Code, const rtl::TStrings& EncoderOutput) {
    if (Code == uint32_t(128 + SIGXFSZ)) return rtl::ErrorText(EFBIG);
    const String reason = LastSystemReason(
        EncoderOutput, {ENOSPC, EDQUOT, EROFS, EIO, EFBIG, EACCES, EPERM, ENAMETOOLONG, EISDIR, ENOENT});
    return reason.isEmpty() ? QString::number(Code) : reason;
}

// Why an encoder that ended with 0 left no whole output, or empty text: its last writes or its close
// failed (the file system full at the trailer), which it reports ("Error writing trailer of …: No space
// left on device", "Error closing file …") without a failing exit code.
String WriteFailureReason(const rtl::TStrings& EncoderOutput) {
    const String reason = LastSystemReason(EncoderOutput, {ENOSPC, EDQUOT, EIO, EFBIG, EROFS});
    if (!reason.isEmpty()) return reason;
    for (int i = EncoderOutput.Count() - 1; i >= std::max(0, EncoderOutput.Count() - 40); --i) {
        const String line = EncoderOutput[i].trimmed();
        if (line.startsWith(QStringLiteral("Error writing trailer of ")) || line.startsWith(QStringLiteral("Error closing file ")))
        {
            const int at = line.lastIndexOf(QStringLiteral(": "));
            return at < 0 ? line : line.mid(at + 2);
        }
    }
    return String();
}

// The output holds no sound: an empty regular file, or the encoder's own word that it wrote nothing (a
// file of only a header or a tag, a FIFO or device that got nothing). Cheaper and surer across the
// output formats than reading each format's frames back.
bool OutputIsEmpty(const String& FileName, const rtl::TStrings& EncoderOutput) {
    for (int i = EncoderOutput.Count() - 1; i >= 0; --i)
        if (EncoderOutput[i].contains(QStringLiteral("Output file is empty, nothing was encoded")))
            return true;
    struct stat st {};
    return ::stat(rtl::Native(FileName).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size == 0;
}

// Nothing at all is at the name (a FIFO or device the encoder was given is gone).
bool Gone(const String& FileName) {
    struct stat st {};
    return ::lstat(rtl::Native(FileName).constData(), &st) != 0 && errno == ENOENT;
}

bool IsRegularFile(const String& FileName) {
    struct stat st {};
    return ::stat(rtl::Native(FileName).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

String FillRunText(const String& Text, const String& Arg1, const String& Arg2) {
    String s = Text;
    s.replace(QStringLiteral("\\n"), CrLf);
    s.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    int p = s.indexOf(QStringLiteral("%s"));
    if (p < 0) return s;
    s.replace(p, 2, Arg1);
    // After the first value: a "%s" typed into it (a bitrate, a file name) stays as typed.
    p = s.indexOf(QStringLiteral("%s"), p + Arg1.size());
    if (p >= 0) s.replace(p, 2, Arg2);
    return s;
}

bool TFileRows::HasFile(const String& FileName) const {
    for (const TFileRow& r : Rows)
        if (!r.Info.bChapter && r.Info.FileName == FileName) return true;
    return false;
}

// ---- error log -----------------------------------------------------------------------------------------

String ErrorLogSeparator() {
    return QStringLiteral("//") + String(60, u'-');
}

void ClearErrorLog(TErrorLog& Log) {
    Log.Count = 0;
    Log.Lines.Clear();
}

void AddErrorLogEntry(TErrorLog& Log, const String& LogText, const String& InputFile, const String& OutputFile,
                      int Number, const String& Params) {
    rtl::TStringList& l = Log.Lines;
    if (Number > 0) {
        l.Add(ErrorLogSeparator());
        l.Add(String());
        l.Add(QStringLiteral("Error # ") + QString::number(Number));
        l.Add(String());
    }
    const rtl::TDateTime now = rtl::Now();
    l.Add(QStringLiteral("Date & Time: ") + rtl::DateToStr(now) + QStringLiteral(" / ") + rtl::TimeToStr(now));
    l.Add(QStringLiteral("Input file: \"") + InputFile + u'"');
    l.Add(QStringLiteral("Output file: \"") + OutputFile + u'"');
    if (!Params.isEmpty()) l.Add(QStringLiteral("Parameters: ") + Params);
    l.Add(String());
    String text = LogText;
    text.replace(CrLf, QStringLiteral("\n"));
    for (const String& line : text.split(u'\n')) l.Add(line);
}

// ---- batch script ---------------------------------------------------------------------------------------

String ShellQuote(const String& Text) {
    String s = Text;
    s.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + s + u'\'';
}

String ShellQuoteParams(const String& Params) {
    // Split as the child's argument vector is made: behind a program name, whose own rules differ.
    const std::vector<std::u16string> args = TwCommandLineToArgv(u"x " + Params.toStdU16String());
    QStringList quoted;
    for (size_t i = 1; i < args.size(); ++i) quoted << ShellQuote(String::fromStdU16String(args[i]));
    return quoted.join(u' ');
}

void TBatchScript::Start() {
    // Names stand in single quotes on purpose: a "$" in one is a character, not an expansion.
    FLines = {QStringLiteral("#!/bin/sh"), QStringLiteral("# shellcheck disable=SC2016"), QStringLiteral("# UTF-8 encoding"),
              String()};
}

void TBatchScript::SetEncoder(const String& EncoderPath) {
    FLines << QStringLiteral("ffmpeg=") + ShellQuote(EncoderPath);
}

void TBatchScript::AddRowComment(int FileNo) {
    FLines << QStringLiteral("# //////// file ") + QString::number(FileNo) + u' ' + String(93, u'/');
}

void TBatchScript::AddCommand(const String& Params) {
    FLines << QStringLiteral("\"$ffmpeg\" ") + ShellQuoteParams(Params);
}

void TBatchScript::Finish() {
    // The pause waits only for a person at a terminal.
    FLines << String() << QStringLiteral("if [ -t 0 ]; then printf 'Press Enter to continue . . . '; read -r _; fi");
}

String TBatchScript::Text() const {
    return FLines.join(u'\n') + u'\n';
}

bool TBatchScript::SaveToFile(const String& FileName) const {
    // Under the name's own bytes, through a temporary file: a failed write leaves no script. Runnable by
    // everyone, whatever the umask.
    try {
        rtl::ReplaceFileBytes(FileName, rtl::Native(Text()));
    } catch (const rtl::Exception&) {
        return false;
    }
    return ::chmod(rtl::Native(FileName).constData(), 0755) == 0;
}

// ---- the view --------------------------------------------------------------------------------------------

void TConversionView::WaitUntil(std::chrono::steady_clock::time_point Until) {
    std::this_thread::sleep_until(Until);
}

// ---- progress texts ----------------------------------------------------------------------------------

namespace {

// The status line and the titles, each with the same figure.
void FillFigureTexts(int FileNo, int FileCount, int Percent, const TRunTexts& Texts, TProgressTexts& Result) {
    Result.Percent = Percent;
    const String no = QString::number(FileNo), count = QString::number(FileCount), pc = QString::number(Percent);
    Result.Status = Texts.ConvertingFile + u' ' + no + QStringLiteral(" / ") + count + QStringLiteral("  ::::  ") +
                    Texts.Conversion_Complete + u' ' + pc + QStringLiteral(" %");
    Result.AppTitle = no + QStringLiteral(" / ") + count + QStringLiteral("  ::::  ") + pc + QStringLiteral("% ") +
                      String::fromUtf16(AppTitleText);
    Result.Caption = Texts.lblProgress + u' ' + pc + QStringLiteral("% (") + no + QStringLiteral(" / ") + count + u')';
    Result.RunTitle = u'(' + no + u'/' + count + QStringLiteral(") ") + pc + QStringLiteral(" %") + QStringLiteral(" - ") +
                      String::fromUtf16(AppShortName);
}

// The bar at a file's start or end, and the titles with its figure, not one the file before left.
void ShowFileFigure(TConversionView& View, int FileNo, int FileCount, int Percent, const TRunTexts& Texts) {
    TProgressTexts t;
    FillFigureTexts(FileNo, FileCount, Percent, Texts, t);
    View.SetBarPosition(Percent);
    View.SetProgressCaption(t.Caption);
    View.SetAppTitle(t.RunTitle);
    View.SetMainCaption(t.RunTitle);
}

void MakeProgressTexts(int FileNo, int FileCount, int64_t ExpectedSec, const TRunTexts& Texts, TProgressTexts& Result) {
    const int percent = ProgressPercent(Result.Values.PositionSec, ExpectedSec);
    Result.Percent = percent;
    if (percent > 0) FillFigureTexts(FileNo, FileCount, percent, Texts, Result);
    if (!Result.Values.Time.isEmpty())
        Result.TimeText = Result.Values.Time + QStringLiteral(" / ") +
                          base::MsToClockText(std::clamp<int64_t>(ExpectedSec, 0, INT32_MAX / 1000) * 1000, true);
}

} // namespace

bool GetProgressTexts(rtl::TStrings* Output, int FileNo, int FileCount, int64_t ExpectedSec, const TRunTexts& Texts,
                      TProgressTexts& Result, TEncoderProgressScan* Scan) {
    Result = TProgressTexts();
    if (!(Scan ? Scan->Scan(Output, Result.Values) : ParseEncoderProgress(Output, Result.Values))) return false;
    if (Scan) {
        TEncoderProgressScan::TTextsMemo& m = Scan->Memo;
        if (m.Valid && m.FileNo == FileNo && m.FileCount == FileCount && m.ExpectedSec == ExpectedSec &&
            m.ConvertingFile == Texts.ConvertingFile && m.Complete == Texts.Conversion_Complete &&
            m.ProgressLabel == Texts.lblProgress) {
            Result = m.Texts;
            return true;
        }
        MakeProgressTexts(FileNo, FileCount, ExpectedSec, Texts, Result);
        m = {true, FileNo, FileCount, ExpectedSec, Texts.ConvertingFile, Texts.Conversion_Complete, Texts.lblProgress, Result};
        return true;
    }
    MakeProgressTexts(FileNo, FileCount, ExpectedSec, Texts, Result);
    return true;
}


// ---- the run ---------------------------------------------------------------------------------------------

int TRunResult::ExitStatus() const {
    if (EndedEarly != reNone) return 2;
    if (Failed > 0 || Aborted) return 1;
    return 0;
}

TConversionRun::TConversionRun(TEncoderPanel& Panel, TConvertList& List, TConversionView& View, TAppParams& Params)
    : VideoFileInfo(std::make_unique<TVideoFileInfo>()), FPanel(Panel), FList(List), FView(View), FParams(Params) {
    ErrorOutput = [](const String& Text) {
        const QByteArray bytes = rtl::Native(Text);
        std::fprintf(stderr, "%s\n", bytes.constData());
        std::fflush(stderr);
    };
    Clock = [] { return uint64_t(GetTickCount64()); };
}

TConversionRun::~TConversionRun() = default;

bool TConversionRun::Silent() const {
    return FParams.RunParams.bAutoConvert && FParams.RunParams.Silent > 0;
}

void TConversionRun::Report(TRunMessageKind Kind, const String& Text) {
    // An unattended silent run has nobody to click a box away: the message goes to standard error.
    if (Silent()) {
        ErrorOutput(String::fromUtf16(AppShortName) + QStringLiteral(": ") + TerminalText(Text));
    } else {
        FView.Message(Kind, Text);
    }
}

void TConversionRun::Abort() {
    if (bAbortRequested) return;
    if (!bConverting) {
        FView.HideProgress();
        return;
    }
    const QByteArray q = StrToOem(QStringLiteral("q"));
    WriteToChildStdIn(QString::fromLatin1(q)); // a failed write still arms the forced stop
    FAbortTick = Clock();
    FAbortTimerArmed = true;
    bAbortRequested = true;
}

void TConversionRun::AbortTimerFired() {
    FAbortTimerArmed = false;
    bForceKill = true;
}

void TConversionRun::ForceStop() {
    if (WriteToChildStdIn(QStringLiteral("q"))) FView.Wait(500);
    TerminateApp(GetFFmpegExe(FParams));
    // An encoder behind a wrapper has another path: our own child is stopped by its process group.
    TerminateRunningChild(1);
}

void TConversionRun::OnEncoderLine() {
    FView.ProcessMessages();
    if (FAbortTimerArmed && Clock() - FAbortTick >= uint64_t(AbortTimerMs)) AbortTimerFired();
    if (bForceKill) ForceStop();

    TProgressTexts t;
    if (!GetProgressTexts(&EncoderOutputList, CurrentFileNo, FilesToConvert, ExpectedDurationSec, Texts, t, &FProgressScan))
        return;
    if (t.Percent > 0) {
        FView.SetBarPosition(t.Percent);
        FView.SetStatusLine(t.Status, t.Percent);
        FView.SetAppTitle(t.AppTitle);
        FView.SetProgressCaption(t.Caption);
        if (bConverting) {
            FView.SetAppTitle(t.RunTitle);
            FView.SetMainCaption(t.RunTitle);
        }
    }
    FView.ShowEncoderValues(t.Values, t.TimeText);
}

void TConversionRun::FailRow(int Row, const String& Reason, const String& Input, const String& Output,
                             const String& Params) {
    ++ErrorLog.Count;
    AddErrorLogEntry(ErrorLog, Reason, Input, Output, ErrorLog.Count, Params);
    // The log keeps the reason's line breaks; the status cell has one line.
    String line = Reason;
    line.replace(CrLf, QStringLiteral(" "));
    const String status = Texts.Error + QStringLiteral(" (") + line + u')';
    FView.SetStatus(status, FParams.ColorError);
    if (!bSaveAsBatch) FList.SetStatus(Row, status);
}

void TConversionRun::EndEarly(TRunResult& Result, TRunEnd Why, const String& Message, int Row) {
    Result.EndedEarly = Why;
    FEndReason = Message;
    FEndRow = Row;
}

TRunResult TConversionRun::FinishEarly(TRunResult Result) {
    FilterEncoderLog(&EncoderOutputList);
    bConverting = false;
    FView.EnableControls();
    FView.SetAppTitle(String::fromUtf16(AppTitleText));
    FView.SetProgressCaption(Texts.ProgressCaption);
    const bool stopped = Stopping();
    // A run that ended early is not done: the status says why it ended, on the row it ended at too.
    if (!stopped && !FEndReason.isEmpty()) {
        const String status = Texts.Error + QStringLiteral(" (") + StatusLine(FEndReason) + u')';
        FView.SetStatus(status, FParams.ColorError);
        if (FEndRow >= 0 && !bSaveAsBatch) FList.SetStatus(FEndRow, status);
    }
    bAbortRequested = false;
    FAbortTimerArmed = false;
    if (FView.CloseAfterConversion()) FView.HideProgress();
    FView.HideProgressUnderMinimisedMain();
    Result.Aborted = stopped;
    // An unattended run always ends the program, early ends included.
    if (FParams.RunParams.bAutoClose) FView.CloseMain();
    return Result;
}

TConversionRun::TRowOutcome TConversionRun::ConvertRow(int Row, TRunResult& Result) {
    TEncodingParams& ep = EncodingParams;
    const TFileRowInfo row = FList.RowInfo(Row);
    // A row that fails before its command line is made logs none, not the row before's.
    ep.Params_OnePass.clear();

    if (const String problem = InputProblem(row.FileName, Texts); !problem.isEmpty()) {
        ++CurrentFileNo;
        ShowFileFigure(FView, CurrentFileNo, FilesToConvert, 0, Texts);
        FView.SetInputFile(row.FileName);
        FailRow(Row, problem, row.FileName, String());
        FLastRowFailed = true;
        return roFailed;
    }

    // The row's two pauses run from the row's start, one after the other: the analysis is started before
    // the first and read in the second, so the row takes no longer than its pauses while the analysis
    // lasts less than both together.
    const auto pause = std::chrono::milliseconds(RowWaitMs);
    const auto firstEnds = std::chrono::steady_clock::now() + pause;
    std::optional<TPendingVideoFileInfo> pending;
    if (!Analyse) pending.emplace(row.FileName, ep.ffmpeg);
    FView.WaitUntil(firstEnds);
    ++CurrentFileNo;
    // The row's own figure from its start: the analysis may take a while, and a row skipped or failed
    // before its encoder runs would leave the row before's 100 % beside this row's name.
    ShowFileFigure(FView, CurrentFileNo, FilesToConvert, 0, Texts);
    // The prober's lines reach the line handler too: the row before's output must not speak for this row.
    EncoderOutputList.Clear();

    VideoFileInfo->Clear();
    *VideoFileInfo = pending ? pending->Finish() : Analyse(row.FileName, ep.ffmpeg);
    const TVideoFileInfo& info = *VideoFileInfo;

    FView.WaitUntil(firstEnds + pause);
    FView.SetInputFile(row.FileName);
    FView.SetStatus(String(), -1);

    const String ext = GetExt(FPanel, info, true);
    String status = Texts.Done, sErr;
    String output = FNamer->GetOutputFileName(row, ext, row.bChapter, status, sErr);
    if (sErr == QStringLiteral("skip")) return roSkipped;
    if (!sErr.isEmpty()) {
        Report(rmWarning, sErr);
        // The message names the folder; the status gives the reason alone, not the folder again.
        const String folderProblem = FNamer->FolderProblem();
        if (folderProblem.isEmpty())
            EndEarly(Result, reOutputName, sErr, Row);
        else
            EndEarly(Result, reOutputFolder, folderProblem, Row);
        return roEnd;
    }

    const String dir = rtl::ExtractFileDir(output);
    if (const String problem = dir.isEmpty() ? String() : MakeFolder(dir); !problem.isEmpty()) {
        Report(rmWarning, FillRunText(FPanel.Texts.CantCreateDirectory, dir) + CrLf + problem);
        EndEarly(Result, reOutputFolder, problem, Row);
        return roEnd;
    }
    FView.SetOutputFile(output);
    EncoderOutputList.Clear();
    FView.SetStatus(Texts.PleaseWait, -1);
    FView.ProcessMessages();

    // The command line, for the output's name (a batch script's), then for the file the encoder writes.
    auto makeParams = [&](const String& Written) {
        ep.fIn = row.FileName;
        ep.fOut = Written;
        GetEncodingParams(FPanel, info, ep, false, &row, FParams);
        ep.Params_OnePass = RunParamsOnePass(FPanel, info, ep);
    };
    makeParams(output);

    ExpectedDurationSec = ep.DurationMs / 1000;
    if (ep.StartOffsetMs > 0 && ep.EndOffsetMs < 0) ExpectedDurationSec = int64_t(info.Seconds) - ep.StartOffsetMs / 1000;

    Batch.AddRowComment(CurrentFileNo);

    // Parameters that cannot give a good output fail the row, with the reason, instead of ending the run
    // without a word (or writing an output without audio). So does an input gone or changed since the row
    // started, in the system's words. None of these ran a command, so none is logged.
    String reason;
    if (ep.ParamsAudio == QStringLiteral("ERROR") || ep.ParamsAdditional == QStringLiteral("ERROR"))
        reason = InvalidParamsReason(FPanel, ep, Texts);
    else
        reason = EmptyRangeReason(FPanel, row, info, Texts);
    if (reason.isEmpty()) reason = InputProblem(row.FileName, Texts);
    // A file the analysis found no sound in fails with what was found, not with the encoder's words for
    // an output without a stream.
    if (reason.isEmpty()) reason = NoAudioReason(info, true, Texts.NoAudio);
    if (!reason.isEmpty()) {
        FailRow(Row, reason, row.FileName, output);
        FLastRowFailed = true;
        return roFailed;
    }

    // The encoder writes a file of its own beside the output, put in the output's place once whole: a
    // reader never sees a partial output, an abort leaves the existing one as it was, and of two runs
    // writing one name the last to finish wins, whole. A FIFO or device is written in place.
    const std::unique_ptr<THiddenOutput> hidden = FNamer->MakeTemporary(output, sErr);
    if (!hidden && !sErr.isEmpty()) {
        FailRow(Row, sErr, row.FileName, output);
        FLastRowFailed = true;
        return roFailed;
    }
    if (hidden) makeParams(hidden->FileName());
    // This process's own steps reach the hidden file through its folder's descriptor.
    const String written = hidden ? hidden->Path() : output;
    // What the row leaves when it ends without an output: nothing of its own. A file that was at the
    // name, or that another program put there, is never the row's to delete.
    auto discard = [&] {
        if (hidden) hidden->Remove();
    };
    FLastRowFailed = false;

    FLastExitCode = 0;
    Batch.AddCommand(ep.Params_OnePass);

    TFileTimes times;
    bool timesRead = false;
    // Why the row has no output although the encoder ended with 0: a write or close that failed.
    String writeFailure;
    if (!bSaveAsBatch) {
        EncoderOutputList.Clear();
        FView.ClearEncoderValues();
        if (KeepFileDates) timesRead = GetFileTimes(row.FileName, times);
        const String exe = ToolCommand(ep.ffmpeg);
        if (!Stopping()) {
            try {
                FLastExitCode = RunConsoleApp(exe, ep.Params_OnePass, &EncoderOutputList, SW_HIDE);
            } catch (...) {
                // The encoder never started: its file goes.
                discard();
                throw;
            }
        }
        if (FLastExitCode == 0 && !Stopping()) writeFailure = WriteFailureReason(EncoderOutputList);
        if (FLastExitCode != 0 || !writeFailure.isEmpty()) {
            const String why = FLastExitCode != 0 ? ExitCodeText(FLastExitCode, EncoderOutputList) : writeFailure;
            status = Texts.Error + QStringLiteral(" (") + why + u')';
            ++ErrorLog.Count;
            FilterEncoderLog(&EncoderOutputList);
            AddErrorLogEntry(ErrorLog, QStringLiteral("ExitCode: ") + QString::number(FLastExitCode) + CrLf + EncoderOutputList.Text(),
                             row.FileName, output, ErrorLog.Count, ep.Params_OnePass);
            discard();
        }
    }
    const bool failed = FLastExitCode != 0 || !writeFailure.isEmpty();

    // The output's folder removed meanwhile: the row fails with what the system says of the file there,
    // not as an empty output.
    if (const String removed = hidden && !failed && !Stopping() ? hidden->FolderRemoved() : String(); !removed.isEmpty()) {
        FailRow(Row, removed, row.FileName, output, ep.Params_OnePass);
        FLastRowFailed = true;
        return roFailed;
    }
    // A file the encoder left empty or removed (its own, never opened or removed; a FIFO or device gone)
    // holds nothing of this row either.
    bool empty = false;
    if (!bSaveAsBatch && !failed && (OutputIsEmpty(written, EncoderOutputList) || Gone(written))) {
        discard();
        empty = true;
    }
    // A FIFO or device takes the sound and keeps nothing: no tags to write, no dates to set.
    const bool regular = !bSaveAsBatch && IsRegularFile(written);

    const bool stopped = Stopping();
    // Stopped, the hidden file is what is unfinished: it goes, and the existing output stays as it was.
    if (stopped) discard();

    // Tags and dates go to the hidden file, which then takes the output's place whole, once on the disk.
    const bool whole = !failed && !stopped && !empty;
    const int format = FPanel.cbOutputFormat.ItemIndex();
    if (whole && regular && (format == ofMP3 || format == ofExtract) && TagStep) {
        // An output without the tags it was to carry is no converted file: the row fails with the reason,
        // and an old output at the name stays as it was.
        if (const String failure = TagStep(row.FileName, written, Row); !failure.isEmpty()) {
            discard();
            FailRow(Row, failure, row.FileName, output, ep.Params_OnePass);
            FLastRowFailed = true;
            return roFailed;
        }
    }
    if (KeepFileDates && timesRead && regular && whole) SetFileTimes(written, times);
    if (hidden && whole) {
        TOutputNamer::TCommit moved = TOutputNamer::cmFailed;
        if (hidden->Flush(sErr)) moved = FNamer->Commit(*hidden, output, status, sErr);
        if (moved == TOutputNamer::cmSkipped) {
            // Another program wrote the name meanwhile, and the rule keeps what is there.
            discard();
            FView.SetOutputFile(output);
            FView.SetStatus(status, -1);
            return roSkipped;
        }
        if (moved == TOutputNamer::cmFailed) {
            discard();
            FailRow(Row, sErr, row.FileName, output, ep.Params_OnePass);
            FLastRowFailed = true;
            return roFailed;
        }
        FView.SetOutputFile(output);
    }

    if (!stopped)
        ShowFileFigure(FView, CurrentFileNo, FilesToConvert, 100, Texts);
    else
        status = Texts.Aborted;
    // An empty output is no converted file: the row says so, the error log has it with what the encoder
    // said, and the run does not end "Done" on it.
    if (empty && !stopped) {
        status = Texts.Error + QStringLiteral(" (Empty output file)");
        FLastRowFailed = true;
        ++ErrorLog.Count;
        FilterEncoderLog(&EncoderOutputList);
        AddErrorLogEntry(ErrorLog, QStringLiteral("Empty output file") + CrLf + EncoderOutputList.Text(), row.FileName,
                         output, ErrorLog.Count, ep.Params_OnePass);
    }
    if (!writeFailure.isEmpty()) FLastRowFailed = true;
    const bool ok = !failed && !stopped && !empty;
    FView.SetStatus(status, ok ? FParams.ColorOK : FParams.ColorError);
    if (!bSaveAsBatch) FList.SetStatus(Row, status);

    if (stopped) return roEnd;
    if (failed || empty) return roFailed;
    Result.Outputs << output;
    return roConverted;
}

TRunResult TConversionRun::Execute() {
    TRunResult result;
    TEncodingParams& ep = EncodingParams;

    bForceKill = false;
    bAbortRequested = false;
    FAbortTimerArmed = false;
    bConverting = true;
    CurrentFileNo = 0;
    ClearErrorLog(ErrorLog);
    FView.ClearErrorLog();
    FView.StopPreview();
    ep.StartOffsetMs = 0;
    FParams.KeepFileDates = KeepFileDates;
    FLastExitCode = 0;
    FLastRowFailed = false;
    FEndReason.clear();
    FEndRow = -1;

    FView.SetErrorLogCaption(Texts.ErrorsCaption);
    ForgetMissingTools(); // a tool installed since the last look is found now
    VideoFileInfo->Clear();
    GetEncodingParams(FPanel, *VideoFileInfo, ep, false, nullptr, FParams);
    FView.DisableControls();
    Batch.Start();

    if (ep.ffmpeg.isEmpty() || !rtl::FileExists(ep.ffmpeg)) {
        const String message =
            FillRunText(Texts.FFmpegNotExists, QStringLiteral("Tunewright_PORTABLE.zip"), String::fromUtf16(AppShortName));
        Report(rmWarning, message);
        EndEarly(result, reNoEncoder, message, -1);
        return FinishEarly(result);
    }

    Batch.SetEncoder(ep.ffmpeg);
    FView.SetBarPosition(0);
    FView.SetAbortCaption(Texts.Abort);

    FilesToConvert = 0;
    for (int i = 0; i < FList.RowCount(); ++i)
        if (FList.IsChecked(i)) ++FilesToConvert;
    result.Checked = FilesToConvert;
    if (FilesToConvert == 0) {
        result.EndedEarly = reNothingChecked;
        return FinishEarly(result);
    }

    if (!bSaveAsBatch && !Silent()) FView.ShowProgress();

    FNamer = std::make_unique<TOutputNamer>(FPanel, FParams.RunParams, bSaveAsBatch);
    QStringList inputs;
    for (int i = 0; i < FList.RowCount(); ++i)
        if (FList.IsChecked(i)) inputs << FList.RowInfo(i).FileName;
    FNamer->ProtectInputs(inputs);
    FNamer->Hooks.OnSkip = [this](const String& Status, const String& FileName, bool ShowInRow) {
        FView.SetOutputFile(FileName);
        FView.SetStatus(Status, -1);
        (void)ShowInRow; // the row's cell is set by the loop, which knows the row
    };

    // The runner hands every encoder line to the progress display while this run lasts.
    const TConsoleLineEvent savedHandler = OnConsoleLine;
    OnConsoleLine = [this](uint32_t, const String&, bool) { OnEncoderLine(); };
    struct Restore {
        TConsoleLineEvent Saved;
        ~Restore() { OnConsoleLine = Saved; }
    } restore{savedHandler};

    int row = -1;
    try {
        for (int i = 0; i < FList.RowCount(); ++i) {
            if (!FList.IsChecked(i)) continue;
            row = i;
            const TRowOutcome outcome = ConvertRow(i, result);
            if (outcome == roSkipped) {
                ++result.Skipped;
                if (!bSaveAsBatch) FList.SetStatus(i, FPanel.Texts.Skipped);
                continue;
            }
            if (outcome == roConverted) ++result.Converted;
            if (outcome == roFailed) ++result.Failed;
            if (outcome == roEnd) {
                if (result.EndedEarly != reNone) return FinishEarly(result);
                break; // aborted
            }
        }
    } catch (const std::exception& e) {
        EndEarly(result, reException, QString::fromUtf8(e.what()), row);
        FinishEarly(result);
        throw;
    } catch (...) {
        EndEarly(result, reException, QStringLiteral("An unknown error ended the run."), row);
        FinishEarly(result);
        throw;
    }
    // Every failed row has its entry in the error log: the two counts agree, the larger stands if not.
    result.Failed = std::max(result.Failed, ErrorLog.Count);

    // Normal end
    Batch.Finish();
    if (bSaveAsBatch && !Batch.SaveToFile(BatchFileName))
        Report(rmError, QStringLiteral("Cannot write the batch script \"%1\".").arg(BatchFileName));

    FView.SetAbortCaption(Texts.Close);
    FilterEncoderLog(&EncoderOutputList);
    bConverting = false;
    FView.EnableControls();
    FView.SetAppTitle(String::fromUtf16(AppTitleText));
    FView.SetProgressCaption(Texts.ProgressCaption);
    const bool stopped = Stopping();
    result.Aborted = stopped;
    // A run whose rows failed says so at its end, whichever row came last. A run that says it is done
    // shows a full bar beside it, also when its last row was skipped or failed before its encoder ran.
    if (!stopped && result.Failed > 0) {
        FView.SetBarPosition(100);
        FView.SetStatus(Texts.Done + QStringLiteral(" - ") + Texts.Errors + QStringLiteral(" (") +
                            QString::number(result.Failed) + u')',
                        FParams.ColorError);
    } else if (!stopped && FLastExitCode == 0 && !FLastRowFailed) {
        FView.SetBarPosition(100);
        FView.SetStatus(Texts.Done, -1);
    }

    if (FView.CloseAfterConversion()) FView.HideProgress();
    FView.HideProgressUnderMinimisedMain();

    const String errorsCaption = Texts.Errors + QStringLiteral(" (") + QString::number(ErrorLog.Count) + u')';
    if (FParams.RunParams.bAutoClose) {
        if (ErrorLog.Count > 0 && FParams.RunParams.Silent != 2) {
            FView.SetErrorLogCaption(errorsCaption);
            if (!bForceKill) {
                if (Silent())
                    ErrorOutput(errorsCaption + u'\n' + TerminalText(ErrorLog.Lines.Text()));
                else
                    FView.ShowErrorLog(ErrorLog, true);
            }
        }
        FView.HideProgress();
        FView.CloseMain();
    } else {
        if (ErrorLog.Count > 0) {
            FView.SetErrorLogCaption(errorsCaption);
            if (!bForceKill) FView.ShowErrorLog(ErrorLog, false);
        }
        if (FilesToConvert > 0 && !stopped && ErrorLog.Count == 0) FView.AfterConversion();
        bForceKill = false;
    }
    bAbortRequested = false;
    FAbortTimerArmed = false;
    return result;
}

} // namespace engine
