// app/engine/Analysis.h: the analysis of one media file into a TVideoFileInfo: the encoder's report
// ("ffmpeg -i"), then the media-analysis library, then two corrections. Also the clock-text parser and
// the media-extension test.
#pragma once
#include <memory>
#include <vector>

#include "app/engine/ConRun.h"
#include "app/engine/MediaInfoReport.h"
#include "app/engine/Types.h"
#include "rtl/Classes.h"

namespace engine {

// The full analysis. Runs the encoder (EncoderPath) with "-i" on the file, parses its report, then asks
// the library at AppParams.MediaInfoDll. With a missing file or encoder, only FileName and FileSize
// are set. A runner failure (the process cannot be created) raises rtl::EOSError.
TVideoFileInfo GetVideoFileInfo(const String& FileName, const String& EncoderPath);
// The same with the library's path given (a worker thread reads no AppParams).
TVideoFileInfo GetVideoFileInfo(const String& FileName, const String& EncoderPath, const String& LibPath);
// The same with the library's reading of the file done already (Library, perhaps applied elsewhere too):
// a caller that looked at the library's values first does not have the file read twice.
TVideoFileInfo GetVideoFileInfo(const String& FileName, const String& EncoderPath,
                                TPendingMediaInfo& Library);

// GetVideoFileInfo in two halves: the encoder's report starts with the object (its child is then the
// running one), and so does the library's reading of the file, on a thread of its own; Finish reads the
// report, takes the library's values and corrects, so that the caller can wait for something else while
// the encoder starts up and the library reads. A runner failure is raised by Finish. Finish is called once.
class TPendingVideoFileInfo {
public:
    TPendingVideoFileInfo(const String& FileName, const String& EncoderPath);
    TPendingVideoFileInfo(const String& FileName, const String& EncoderPath, const String& LibPath);
    // Library is read from by Finish and outlives the object.
    TPendingVideoFileInfo(const String& FileName, const String& EncoderPath, TPendingMediaInfo& Library);
    ~TPendingVideoFileInfo();
    TVideoFileInfo Finish();

private:
    bool StartReport(const String& FileName, const String& EncoderPath);

    TVideoFileInfo FInfo;
    std::unique_ptr<TConsoleChild> FReport;
    std::unique_ptr<TPendingMediaInfo> FMediaInfo; // when the object reads the library itself
    TPendingMediaInfo* FLibrary = nullptr;
};

// GetVideoFileInfo for several files, the library's reading of each done already (Libraries[i] for
// Files[i]): one run of the encoder reports on all of them, which spares a start of it for every file
// (most of what a report of a small file costs). Each record is the one GetVideoFileInfo gives for its
// file alone. The encoder stops at the first file it cannot open; the files after it are run again. A
// runner failure raises rtl::EOSError.
std::vector<TVideoFileInfo> GetVideoFileInfos(const std::vector<String>& Files, const String& EncoderPath,
                                              const std::vector<TPendingMediaInfo*>& Libraries);
// The report of one run of the encoder over Inputs (the names as given to it) cut into the report of each
// input as a run on it alone would give it: its "Input #n" block with its stream lines numbered as the
// only input's ("Stream #0:..."), after the lines printed since the block before. A block's head takes
// one more line for each line feed in its input's name. Reports[k] (the vector holds one list per
// input) is input k's; returns how many inputs the run opened (their blocks come in order; the input
// after them was the one that failed).
size_t SplitEncoderReports(const rtl::TStrings* Lines, const std::vector<String>& Inputs,
                           std::vector<rtl::TStringList>& Reports);

// Why a file gives no sound, from what its analysis found, in Texts' words: "No audio stream" (streams,
// none of sound), "Empty file" (0 bytes), "Not a media file" (no stream at all); empty text when an audio stream was
// found or the analysis cannot tell. EncoderReportRead: Info holds the encoder's report on the file (a
// full analysis, GetVideoFileInfo); without it, a file in which the library found nothing may still be
// media (the library may be missing or not know the format), so only streams the library found count.
String NoAudioReason(const TVideoFileInfo& Info, bool EncoderReportRead, const TNoAudioTexts& Texts = {});

// Every text empty, every number and flag 0, every chapter's three times -1.
void ClearVideoFileInfo(TVideoFileInfo& Info);

// "hh:mm:ss.ss" in seconds ('.' or ',' as decimal mark, blanks ignored); 0 without any ':', and the
// hours alone with only one ':'.
double ParseTimeStr(const String& TimeStr);

// True when the file's extension is one of MediaFileExtensions (any letter case).
bool IsMediaFileExt(const String& FileName);

// A number read from tool output, where both '.' and ',' are decimal marks. False, Value untouched,
// when Text is not a number.
bool TryReadDecimal(const String& Text, double& Value);
// Round half to even into 0..UINT32_MAX (the record's whole-second and frame fields).
uint32_t RoundToCardinal(double Value);

// ---- the steps of GetVideoFileInfo, for the callers that have a report already ----------------------------

// Reads the encoder's report lines into Info: durations, start, the first video bit rate from the
// "Duration:" line, the "Stream #" lines, and the video and audio streams they describe. Info is
// expected cleared (counters and slots are added to).
void ParseEncoderReport(rtl::TStrings* Lines, TVideoFileInfo& Info);
// One "Stream #" line of the report into a stream slot.
void ParseVideoStreamLine(const String& Line, uint32_t Seconds, TVideoStreamInfo& Stream);
void ParseAudioStreamLine(const String& Line, TAudioStreamInfo& Stream);
// After the library: the single video stream's size from the file size less the audio sizes, and the
// single audio stream of an audio-only file takes the overall bit rate.
void ApplyAnalysisCorrections(TVideoFileInfo& Info);

} // namespace engine
