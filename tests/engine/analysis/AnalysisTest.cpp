// The encoder's report read into a TVideoFileInfo, the clock-text parser, the extension test and the
// corrections that follow the library. Lines are the quoted build's and Debian's ffmpeg 5.1's.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/support/QtPrint.h"

#include <functional>
#include <optional>

#include "app/engine/Analysis.h"
#include "base/Strings.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"

namespace {

using engine::TAudioStreamInfo;
using engine::TVideoFileInfo;
using engine::TVideoStreamInfo;

// The text must end in a zero unit, which a u"" literal has. The case tables hold plain char16_t
// pointers and become QStrings only here, when a test runs.
QString Q(const char16_t* Text) {
    return QString::fromUtf16(Text);
}

// Feeds the lines to the parser in the order given, as one report. The record starts out
// default-made on each call, so a field the lines don't set shows its default, and assigning a
// second result to the same variable carries nothing over from the first.
TVideoFileInfo ParseReport(std::initializer_list<const char16_t*> Lines) {
    rtl::TStringList List;
    for (const char16_t* Line : Lines) List.Add(Q(Line));
    TVideoFileInfo Info;
    engine::ParseEncoderReport(&List, Info);
    return Info;
}

// ---- clock texts and extensions -----------------------------------------------------------------------

struct TimeCase {
    const char16_t* Text;
    double Seconds;
};
class ParseTimeStrTable : public ::testing::TestWithParam<TimeCase> {};

// Fields are told apart by their place from the left: hours, minutes, seconds. "01:02:03,5" is
// 3600 + 120 + 3.5 = 3723.5, with a comma or a dot as the decimal mark.
TEST_P(ParseTimeStrTable, ReadsHoursMinutesAndSeconds) {
    EXPECT_DOUBLE_EQ(engine::ParseTimeStr(Q(GetParam().Text)), GetParam().Seconds);
}

// A field that isn't a number counts as zero and leaves the others standing: "x:05:10" is 5 * 60 +
// 10 = 310 and "02:00:xx" is 7200. With a single colon just the hours count, so "1:30" is 3600 and
// neither 90 nor 5400. Blanks around a field do no harm, and hours may pass 99.
INSTANTIATE_TEST_SUITE_P(Cases, ParseTimeStrTable,
                         ::testing::Values(TimeCase{u"01:02:03,5", 3723.5}, TimeCase{u"00:03:25.47", 205.47},
                                           TimeCase{u"N/A", 0}, TimeCase{u"", 0}, TimeCase{u"1:30", 3600},
                                           TimeCase{u" 00 : 01 : 00.50", 60.5}, TimeCase{u"x:05:10", 310},
                                           TimeCase{u"02:00:xx", 7200}, TimeCase{u"100:00:00.00", 360000}));

struct ExtCase {
    const char16_t* Name;
    bool Media;
};
class IsMediaFileExtTable : public ::testing::TestWithParam<ExtCase> {};

// The name goes into the failure message because the parameter is a struct of pointers, which
// gtest would print as raw bytes.
TEST_P(IsMediaFileExtTable, MatchesWholeKnownExtensions) {
    EXPECT_EQ(engine::IsMediaFileExt(Q(GetParam().Name)), GetParam().Media)
        << QString::fromUtf16(GetParam().Name).toStdString();
}

// What counts is the text after the last dot of the last path part, in any case. "clip.webm.part"
// fails on its final extension, "/dir.mp4/clip" has its dot in the folder, and "clip.mp" shows
// that the beginning of a known extension is not enough.
INSTANTIATE_TEST_SUITE_P(Cases, IsMediaFileExtTable,
                         ::testing::Values(ExtCase{u"clip.m4a", true}, ExtCase{u"CLIP.DVR-MS", true},
                                           ExtCase{u"/music/a.b/clip.WebM", true}, ExtCase{u"clip", false},
                                           ExtCase{u"clip.webm.part", false},
                                           ExtCase{u"/dir.mp4/clip", false}, ExtCase{u"clip.mp", false},
                                           ExtCase{u"clip.tta", true}));

// ---- the duration line
// -------------------------------------------------------------------------------------

TEST(EncoderReport, DurationStartAndBitrateOfTheDurationLine) {
    const TVideoFileInfo Info =
        ParseReport({u"  Duration: 00:01:00.50, start: 1.500000, bitrate: 1200 kb/s"});
    EXPECT_EQ(Info.DurationStr, Q(u"00:01:00.50"));
    // Duration is in milliseconds, while Start and Seconds are whole seconds: 60.5 s gives 60500.
    EXPECT_DOUBLE_EQ(Info.Duration, 60500);
    EXPECT_EQ(Info.Start, 2u);
    // The playable part is the duration less the start, 60.5 - 1.5 = 59, although Start itself is
    // stored rounded to 2.
    EXPECT_EQ(Info.Seconds, 59u);
    // The rate of the duration line goes to the first video slot even when no video line follows:
    // 1200 - 60 = 1140.
    EXPECT_EQ(Info.VideoStreams[0].Bitrate, 1140);
    EXPECT_EQ(Info.OverallBitrate, 0); // the library's value, not the report's
}

struct BitrateCase {
    const char16_t* Line;
    int Bitrate;
};
class DurationLineBitrate : public ::testing::TestWithParam<BitrateCase> {};

// The limit itself is left alone: 100 stays 100, while 101 becomes 41. So a rate just above the
// limit ends up lower than one just below it, and code that compares rates must allow for that.
TEST_P(DurationLineBitrate, LowersRatesAboveOneHundredBySixty) {
    EXPECT_EQ(ParseReport({GetParam().Line}).VideoStreams[0].Bitrate, GetParam().Bitrate);
}

// A negative or unreadable rate gives 0. The rate is found by its label and not by its position,
// so a line without a start, or with nothing between "Duration:" and the comma, still gives 500 -
// 60 = 440.
INSTANTIATE_TEST_SUITE_P(
    Cases, DurationLineBitrate,
    ::testing::Values(BitrateCase{u"  Duration: 00:00:10.00, start: 0.000000, bitrate: 90 kb/s", 90},
                      BitrateCase{u"  Duration: 00:00:10.00, start: 0.000000, bitrate: 100 kb/s", 100},
                      BitrateCase{u"  Duration: 00:00:10.00, start: 0.000000, bitrate: 101 kb/s", 41},
                      BitrateCase{u"  Duration: 00:00:10.00, start: 0.000000, bitrate: -5 kb/s", 0},
                      BitrateCase{u"  Duration: 00:00:10.00, bitrate: 500 kb/s", 440},
                      BitrateCase{u"  Duration:, bitrate: 500 kb/s", 440}, // an empty duration
                      BitrateCase{u"  Duration: N/A, start: 0.000000, bitrate: N/A", 0}));

// "N/A" is kept as text but counts as zero time. The comma ends the duration text, so a line
// without one leaves even the text empty.
TEST(EncoderReport, UnknownDurationAndDurationWithoutCommaGiveNothing) {
    TVideoFileInfo Info = ParseReport({u"  Duration: N/A, start: 0.000000, bitrate: N/A"});
    EXPECT_DOUBLE_EQ(Info.Duration, 0);
    EXPECT_EQ(Info.Seconds, 0u);
    EXPECT_EQ(Info.DurationStr, Q(u"N/A"));

    Info = ParseReport({u"  Duration: 00:00:05.00"});
    EXPECT_DOUBLE_EQ(Info.Duration, 0);
    EXPECT_TRUE(Info.DurationStr.isEmpty());
}

TEST(EncoderReport, NegativeStartLengthensThePlayablePartAndStaysZero) {
    // Debian's ffmpeg on a WebM: Matroska streams start a few milliseconds before zero.
    TVideoFileInfo Info = ParseReport({u"  Duration: 00:00:02.01, start: -0.007000, bitrate: 119 kb/s"});
    // The start of -0.007 is stored as 0 but still subtracted with its sign: 2.01 + 0.007 = 2.017,
    // which gives 2 seconds.
    EXPECT_EQ(Info.Start, 0u);
    EXPECT_EQ(Info.Seconds, 2u);
    EXPECT_EQ(Info.VideoStreams[0].Bitrate, 59);
    // A start far below zero must not wrap around in the unsigned field.
    Info = ParseReport({u"  Duration: 00:00:05.00, start: -1.600000, bitrate: 50 kb/s"});
    EXPECT_EQ(Info.Start, 0u);
    // 5 + 1.6 = 6.6 comes out as 7: the seconds are rounded, not cut off.
    EXPECT_EQ(Info.Seconds, 7u);
}

// ---- stream lines
// ----------------------------------------------------------------------------------------------

struct VideoCase {
    const char16_t* Line;
    int Index;
    const char16_t* Codec;
    const char16_t* PixelFormat;
    int Width, Height, Bitrate;
    double Fps;
};
class VideoLineTable : public ::testing::TestWithParam<VideoCase> {};

// The 10 handed to the parser is the playable time in seconds, from which the frame count follows:
// at 29.97 fps it is 299.7, rounded to 300. A line without a usable frame rate gives 0 frames.
TEST_P(VideoLineTable, ReadsIndexCodecSizeBitrateAndFrameRate) {
    const VideoCase& C = GetParam();
    TVideoStreamInfo S;
    engine::ParseVideoStreamLine(Q(C.Line), 10, S);
    EXPECT_TRUE(S.Exists);
    EXPECT_EQ(S.StreamIndex, C.Index);
    EXPECT_EQ(S.Codec, Q(C.Codec));
    EXPECT_EQ(S.PixelFormat, Q(C.PixelFormat));
    EXPECT_EQ(S.Width, C.Width);
    EXPECT_EQ(S.Height, C.Height);
    EXPECT_EQ(S.Bitrate, C.Bitrate);
    EXPECT_DOUBLE_EQ(S.FPS, C.Fps);
    EXPECT_EQ(S.Frames, uint32_t(std::nearbyint(10 * C.Fps)));
}

// Parts are split at commas outside brackets, and optional parts may be missing or stand in
// another order, such as a bitrate before the aspect ratio. Without an fps part the tbr value
// serves as frame rate, so "25 tbr" gives 25, but the "90k tbr" of an attached picture gives 0. A
// line without kb/s leaves the bitrate at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoLineTable,
    ::testing::Values(
        VideoCase{u"Stream #0:0: Video: h264 (High), yuv420p, 1280x720 [SAR 1:1 DAR 16:9], 1500 kb/s, 25 "
                  u"fps, 25 tbr, 1k tbn",
                  0, u"h264 (High)", u"yuv420p", 1280, 720, 1500, 25},
        // ffmpeg 5.1: stream id and language after the index, commas inside the pixel format.
        VideoCase{u"Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, "
                  u"progressive), "
                  u"1920x1080 [SAR 1:1 DAR 16:9], 4000 kb/s, 29.97 fps, 29.97 tbr, 30k tbn (default)",
                  0, u"h264 (High) (avc1 / 0x31637661)", u"yuv420p(tv, bt709, progressive)", 1920, 1080, 4000,
                  29.97},
        // ffmpeg 5.1 on a WebM: the stream's own aspect ratio as a part of its own.
        VideoCase{u"Stream #0:0: Video: vp9 (Profile 0), yuv420p(tv, progressive), 160x120, SAR 1:1 DAR 4:3, "
                  u"10 fps, 10 "
                  u"tbr, 1k tbn",
                  0, u"vp9 (Profile 0)", u"yuv420p(tv, progressive)", 160, 120, 0, 10},
        VideoCase{u"Stream #0:0[0x1](und): Video: h264 (avc1 / 0x31637661), yuv420p(progressive), 160x120, "
                  u"68 kb/s, SAR "
                  u"1:1 DAR 4:3, 10 fps, 10 tbr, 10240 tbn (default)",
                  0, u"h264 (avc1 / 0x31637661)", u"yuv420p(progressive)", 160, 120, 68, 10},
        VideoCase{u"Stream #0:12: Video: mpeg4 (Simple Profile), yuv420p, 32x32 [SAR 1:1 DAR 1:1], 200 kb/s, "
                  u"5 fps, 5 tbr, "
                  u"1k tbn",
                  12, u"mpeg4 (Simple Profile)", u"yuv420p", 32, 32, 200, 5},
        VideoCase{u"Stream #0:0: Video: h264, yuv420p, 1280x720, 25 tbr, 1k tbn", 0, u"h264", u"yuv420p",
                  1280, 720, 0, 25},
        // The largest size the record holds.
        VideoCase{u"Stream #0:0: Video: h264, yuv420p, 65535x65535, 25 tbr, 1k tbn", 0, u"h264", u"yuv420p",
                  65535, 65535, 0, 25},
        VideoCase{u"Stream #0:2: Video: mjpeg (Baseline), yuvj420p(pc, bt470bg/unknown/unknown), 600x600 "
                  u"[SAR 1:1 DAR "
                  u"1:1], 90k tbr, 90k tbn (attached pic)",
                  2, u"mjpeg (Baseline)", u"yuvj420p(pc, bt470bg/unknown/unknown)", 600, 600, 0, 0},
        // Brackets that do not balance: every comma splits, as the quoted build's parser did.
        VideoCase{u"Stream #0:0: Video: h264 (High, yuv420p, 640x480, 25 fps", 0, u"h264 (High", u"yuv420p",
                  640, 480, 0, 25}));

// The duration passed is 0, which shows that the value doesn't depend on it. A kilobit counts as
// 1000 bits: 1500000 / (1280 * 720 * 25) is about 0.065 bits for each pixel.
TEST(EncoderReport, BitsPerPixelFollowsFromTheReportAlone) {
    TVideoStreamInfo S;
    engine::ParseVideoStreamLine(Q(u"Stream #0:0: Video: h264 (High), yuv420p, 1280x720 [SAR 1:1 DAR 16:9], "
                                   u"1500 kb/s, 25 fps, 25 tbr, 1k tbn"),
                                 0, S);
    EXPECT_NEAR(S.BitsPerPixel, 1500000.0 / (1280.0 * 720 * 25), 1e-12);
}

struct AudioCase {
    const char16_t* Line;
    int Index;
    const char16_t* Codec;
    const char16_t* CodecFF;
    int Channels, Bitrate, Bits;
};
class AudioLineTable : public ::testing::TestWithParam<AudioCase> {};

// Codec keeps the whole first part with profile and tag, while CodecFF is its first word alone:
// "aac (LC)" gives "aac".
TEST_P(AudioLineTable, ReadsIndexCodecChannelsBitrateAndSampleBits) {
    const AudioCase& C = GetParam();
    TAudioStreamInfo S;
    engine::ParseAudioStreamLine(Q(C.Line), S);
    EXPECT_TRUE(S.Exists);
    EXPECT_EQ(S.StreamIndex, C.Index);
    EXPECT_EQ(S.Codec, Q(C.Codec));
    EXPECT_EQ(S.CodecFF, Q(C.CodecFF));
    EXPECT_EQ(S.Channels, C.Channels);
    EXPECT_EQ(S.Bitrate, C.Bitrate);
    EXPECT_EQ(S.BitsPerSample, C.Bits);
    EXPECT_EQ(S.SamplingRate, 0); // the library's value
}

// Mono and stereo give 1 and 2 channels; other layouts, such as "5.1(side)" or "2 channels (FL,
// FR)", leave 0. The sample bits come from the format's name, so "s32 (24 bit)" gives 32, and fltp
// gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioLineTable,
    ::testing::Values(
        AudioCase{u"Stream #0:1(eng): Audio: aac (LC), 44100 Hz, stereo, fltp, 128 kb/s (default)", 1,
                  u"aac (LC)", u"aac", 2, 128, 0},
        AudioCase{u"Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 65 "
                  u"kb/s (default)",
                  1, u"aac (LC) (mp4a / 0x6134706D)", u"aac", 1, 65, 0},
        AudioCase{u"Stream #0:1: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz, stereo, s16, 1411 kb/s",
                  1, u"pcm_s16le ([1][0][0][0] / 0x0001)", u"pcm_s16le", 2, 1411, 16},
        AudioCase{u"Stream #0:2: Audio: flac, 96000 Hz, stereo, s32 (24 bit)", 2, u"flac", u"flac", 2, 0, 32},
        AudioCase{u"Stream #0:11: Audio: opus, 48000 Hz, mono, fltp", 11, u"opus", u"opus", 1, 0, 0},
        AudioCase{u"Stream #0:1: Audio: ac3, 48000 Hz, 5.1(side), fltp, 448 kb/s", 1, u"ac3", u"ac3", 0, 448,
                  0},
        // A line that starts with its kind (no stream number) is cut there too.
        AudioCase{u"Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s", 0, u"mp3", u"mp3", 1, 64, 0},
        // A stray closing bracket (a codec tag's text) opens nothing: the bracketed layout after it is
        // still one part, and the sample format keeps its place.
        AudioCase{u"Stream #0:1: Audio: pcm_s16le (x)), 48000 Hz, 2 channels (FL, FR), s16, 1536 kb/s", 1,
                  u"pcm_s16le (x))", u"pcm_s16le", 0, 1536, 16}));

// A stream line is known by how it begins once trimmed. The title tag and the "Guessed Channel
// Layout" line both hold "Stream #" further in and must be neither stored nor counted.
TEST(EncoderReport, StoresStreamLinesAndCountsStreamsInReportOrder) {
    const TVideoFileInfo Info = ParseReport({
        u"Input #0, matroska,webm, from 'a.webm':",
        u"  Metadata:",
        u"    title           : Stream #0:5: Video: h264, yuv420p, 1x1", // a tag, not a stream
        u"  Duration: 00:00:02.01, start: 0.000000, bitrate: 119 kb/s",
        u"  Stream #0:0: Video: vp9 (Profile 0), yuv420p(tv, progressive), 160x120, SAR 1:1 DAR 4:3, 10 fps, "
        u"10 tbr, 1k tbn",
        u"    Metadata:",
        u"      DURATION        : 00:00:02.005000000",
        u"  Stream #0:1(eng): Audio: opus, 48000 Hz, stereo, fltp (default)",
        u"  Stream #0:2(ger): Audio: opus, 48000 Hz, mono, fltp",
        u"Guessed Channel Layout for Input Stream #0.3 : mono",
        u"At least one output file must be specified",
    });
    EXPECT_EQ(Info.NumberOfVideoStreams, 1);
    EXPECT_EQ(Info.NumberOfAudioStreams, 2);
    EXPECT_TRUE(Info.StreamsStr[0].StreamExists);
    EXPECT_TRUE(Info.StreamsStr[0].Str1.startsWith(Q(u"Stream #0:0: Video: vp9"))); // trimmed
    // StreamsStr is indexed over streams of all kinds, while VideoStreams and AudioStreams each
    // count from 0 within their own kind. The third line is therefore StreamsStr[2] but
    // AudioStreams[1], and its StreamIndex keeps the report's number, 2.
    EXPECT_TRUE(Info.StreamsStr[2].Str1.startsWith(Q(u"Stream #0:2(ger)")));
    EXPECT_FALSE(Info.StreamsStr[3].StreamExists);
    EXPECT_EQ(Info.VideoStreams[0].Width, 160);
    // The duration line above the streams supplies the time: 10 fps over about 2 seconds makes 20
    // frames.
    EXPECT_EQ(Info.VideoStreams[0].Frames, 20u);
    EXPECT_EQ(Info.AudioStreams[1].StreamIndex, 2);
    EXPECT_EQ(Info.AudioStreams[1].Channels, 1);
}

// One stream more than there are slots of each kind. The counts can therefore exceed the slots,
// and a loop that runs up to a count must also stop at the array's size.
TEST(EncoderReport, SlotsStopAtTenVideoAndNinetyEightAudioStreamsWhileCountsGoOn) {
    rtl::TStringList List;
    // The audio lines first: a video stream past the slots must not land on the audio slots after them.
    for (int i = 0; i < 99; ++i)
        List.Add(QStringLiteral("  Stream #0:%1: Audio: opus, 48000 Hz, mono, fltp").arg(i));
    // Each video line gets its own width, so a slot shows which line filled it: the tenth, i = 9,
    // has width 32 + 18 = 50 and stream number 99 + 9 = 108.
    for (int i = 0; i < 11; ++i)
        List.Add(
            QStringLiteral("  Stream #0:%1: Video: mpeg4, yuv420p, %2x32, 5 fps").arg(99 + i).arg(32 + 2 * i));
    TVideoFileInfo Info;
    engine::ParseEncoderReport(&List, Info);
    EXPECT_EQ(Info.NumberOfVideoStreams, 11);
    EXPECT_EQ(Info.NumberOfAudioStreams, 99);
    EXPECT_EQ(Info.VideoStreams[9].Width, 50);
    EXPECT_EQ(Info.VideoStreams[9].StreamIndex, 108);
    // Would read "mpeg4" if the eleventh video stream had been written past the end of the video
    // slots.
    EXPECT_EQ(Info.AudioStreams[0].Codec, QStringLiteral("opus"));
    EXPECT_EQ(Info.AudioStreams[97].StreamIndex, 97);
    // The stored lines have a larger limit than the slots: all 99 + 11 = 110 are kept, the last at
    // index 109.
    EXPECT_TRUE(Info.StreamsStr[109].StreamExists);
}

// Data streams fill neither video nor audio slots, so this tests the line limit alone. Index 254
// is the last one filled; slot 255 exists but stays unused, and the remaining lines are dropped
// without an error.
TEST(EncoderReport, KeepsAtMost255StreamLines) {
    rtl::TStringList List;
    for (int i = 0; i < 300; ++i) List.Add(QStringLiteral("  Stream #0:%1: Data: none").arg(i));
    TVideoFileInfo Info;
    engine::ParseEncoderReport(&List, Info);
    EXPECT_TRUE(Info.StreamsStr[254].StreamExists);
    EXPECT_FALSE(Info.StreamsStr[255].StreamExists);
}

// A rate on the stream line normally replaces the one from the duration line, as the mpeg2video
// case shows with 10485 in place of 1140. For mpeg1video the stream's figure is passed over and
// 1200 - 60 = 1140 stays.
TEST(EncoderReport, Mpeg1PeakRateKeepsTheRateOfTheDurationLine) {
    TVideoFileInfo Info = ParseReport({
        u"  Duration: 00:00:10.00, start: 0.000000, bitrate: 1200 kb/s",
        u"  Stream #0:0[0x1e0]: Video: mpeg1video, yuv420p(tv), 352x288 [SAR 1:1 DAR 11:9], 104857 kb/s, 25 "
        u"fps, 25 tbr, 90k tbn",
    });
    EXPECT_EQ(Info.VideoStreams[0].Bitrate, 1140);
    EXPECT_EQ(Info.VideoStreams[0].Codec, Q(u"mpeg1video"));
    Info = ParseReport({
        u"  Duration: 00:00:10.00, start: 0.000000, bitrate: 1200 kb/s",
        u"  Stream #0:0: Video: mpeg2video (Main), yuv420p(tv), 720x576, 10485 kb/s, 25 fps",
    });
    EXPECT_EQ(Info.VideoStreams[0].Bitrate, 10485);
}

// ---- corrections after the library ---------------------------------------------------------------------

TEST(AnalysisCorrections, SingleVideoStreamSizeIsTheFileLessItsAudio) {
    TVideoFileInfo Info;
    Info.FileSize = 4000;
    Info.NumberOfVideoStreams = 1;
    Info.NumberOfAudioStreams = 2;
    Info.AudioStreams[0].StreamSize = 700;
    Info.AudioStreams[1].StreamSize = 300;
    engine::ApplyAnalysisCorrections(Info);
    EXPECT_EQ(Info.VideoStreams[0].StreamSize, 3000);
    EXPECT_EQ(Info.VideoStreams[0].StreamSizeStr, QStringLiteral("2.93 KB"));
    EXPECT_EQ(Info.VideoStreams[0].StreamSizeInPercent, 75);

    // A size the library gave stays, the smallest too, and so does a file with two video streams.
    TVideoFileInfo Known = Info;
    Known.VideoStreams[0].StreamSize = 1;
    engine::ApplyAnalysisCorrections(Known);
    EXPECT_EQ(Known.VideoStreams[0].StreamSize, 1);
    TVideoFileInfo Two = Info;
    // Info was corrected above and its copy already holds 3000, which would be kept as a known
    // size. The slot is emptied so that the number of streams alone decides.
    Two.VideoStreams[0] = {};
    Two.NumberOfVideoStreams = 2;
    engine::ApplyAnalysisCorrections(Two);
    EXPECT_EQ(Two.VideoStreams[0].StreamSize, 0);
}

// The overall rate can raise the rate of a lone audio stream but not lower it: 60 becomes 64,
// while 70 stays.
TEST(AnalysisCorrections, AudioOnlyFileTakesTheOverallBitrate) {
    TVideoFileInfo Info;
    Info.NumberOfAudioStreams = 1;
    Info.NumberOfDataStreams = 1;
    Info.OverallBitrate = 64;
    Info.AudioStreams[0].Bitrate = 60;
    engine::ApplyAnalysisCorrections(Info);
    EXPECT_EQ(Info.AudioStreams[0].Bitrate, 64);
    Info.AudioStreams[0].Bitrate = 70;
    engine::ApplyAnalysisCorrections(Info);
    EXPECT_EQ(Info.AudioStreams[0].Bitrate, 70);
    Info.AudioStreams[0].Bitrate = 60;
    Info.NumberOfDataStreams = 2; // a video or a menu besides
    engine::ApplyAnalysisCorrections(Info);
    EXPECT_EQ(Info.AudioStreams[0].Bitrate, 60);
}

// The name is filled in even when the file is missing, and the last chapter slot still gets its -1
// start, so callers can read the record without checking first. With a file but no encoder, the
// size is known and no report lines are stored.
TEST(Analysis, MissingFileOrEncoderRunsNothing) {
    TVideoFileInfo Info =
        engine::GetVideoFileInfo(QStringLiteral("/nonexistent/clip.webm"), QStringLiteral("/bin/sh"));
    EXPECT_EQ(Info.FileName, QStringLiteral("/nonexistent/clip.webm"));
    EXPECT_EQ(Info.FileSize, 0);
    EXPECT_EQ(Info.NumberOfVideoStreams + Info.NumberOfAudioStreams, 0);
    EXPECT_EQ(Info.Chapters[255].StartTimeMs, -1);

    Info = engine::GetVideoFileInfo(QStringLiteral("/bin/sh"), QStringLiteral("/nonexistent/ffmpeg"));
    EXPECT_GT(Info.FileSize, 0);
    EXPECT_FALSE(Info.StreamsStr[0].StreamExists);
}

// An encoder in a folder with a blank in its name is one program, not two words: a program named as the
// part before the blank ("…/my") never runs in its place.
TEST(Analysis, AnEncoderPathWithABlankRunsThatEncoder) {
    const QString Ffmpeg = testing_support::FindTool(QStringLiteral("ffmpeg"));
    if (Ffmpeg.isEmpty()) GTEST_SKIP() << "ffmpeg is not installed";
    testing_support::TempDir Dir;
    const QString Tools = Dir.QFile(QStringLiteral("my tools"));
    // The folder has to exist first, since creating a link doesn't create the folders above it.
    ASSERT_TRUE(QDir().mkpath(Tools));
    ASSERT_TRUE(QFile::link(Ffmpeg, Tools + QStringLiteral("/ffmpeg")));
    const QString Decoy = Dir.Write(QStringLiteral("my"), "#!/bin/sh\nexit 0\n");
    // Without the execute right the decoy could not start, and a wrongly split path would show up
    // as a start error instead of a silent empty report.
    ASSERT_TRUE(QFile::setPermissions(Decoy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString Media = Dir.QFile(QStringLiteral("tone.wav"));
    ASSERT_TRUE(testing_support::RunProgram(Ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "sine=duration=0.2", Media}).Ok());
    const TVideoFileInfo Info = engine::GetVideoFileInfo(Media, Tools + QStringLiteral("/ffmpeg"), QString());
    EXPECT_EQ(Info.NumberOfAudioStreams, 1);
}

// The encoder file exists, so this differs from the missing encoder above, which is passed over
// quietly. Here the failure is held back by the constructor and thrown by Finish.
TEST(Analysis, AnEncoderThatCannotStartFailsWhenTheResultIsAskedFor) {
    testing_support::TempDir Dir;
    const QString Media = Dir.Write(QStringLiteral("clip.webm"), "x");
    const QString NotAProgram = Dir.Write(QStringLiteral("not-a-program"), "data");
    // The optional lets the object be built inside the assertion and outlive it; a variable
    // declared within the macro would be gone before Finish is called.
    std::optional<engine::TPendingVideoFileInfo> Pending;
    ASSERT_NO_THROW(Pending.emplace(Media, NotAProgram, QString())); // files analysed side by side all start
    try {
        Pending->Finish();
        ADD_FAILURE() << "no error";
    } catch (const rtl::EOSError& e) {
        // The message must quote the full path of the program, so that a user can tell which one
        // failed.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("cannot run \"") + NotAProgram + u'"')) << e.Message().toStdString();
    }
}

// What the analysis found that gives no sound. The library alone (no encoder report) tells only by the
// streams it found: a file it could not read may still be media.
struct NoAudioCase {
    const char* Name;
    std::function<void(TVideoFileInfo&)> Set;
    const char* Full;        // with the encoder's report read
    const char* LibraryOnly; // without it
};
class NoAudioTable : public ::testing::TestWithParam<NoAudioCase> {};

TEST_P(NoAudioTable, SaysWhyAFileGivesNoSound) {
    TVideoFileInfo Info;
    // Set before the case's own change, so that a case can put the size back to 0.
    Info.FileSize = 1000;
    GetParam().Set(Info);
    EXPECT_EQ(engine::NoAudioReason(Info, true), QString::fromLatin1(GetParam().Full));
    EXPECT_EQ(engine::NoAudioReason(Info, false), QString::fromLatin1(GetParam().LibraryOnly));
}

// Stored report lines and stream counts each suffice: an "Audio:" line clears the file even with
// NumberOfAudioStreams at 0, and so does the count without any line. When nothing at all was
// found, the two columns differ: with a report the file is called empty or not media, without one
// no verdict is given.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoAudioTable,
    ::testing::Values(
        NoAudioCase{"AudioLineInTheReport",
                    [](TVideoFileInfo& I) {
                        I.StreamsStr[0] = {true, Q(u"Stream #0:0: Video: vp9")};
                        I.StreamsStr[1] = {true, Q(u"Stream #0:1: Audio: opus, 48000 Hz, stereo")};
                    },
                    "", ""},
        NoAudioCase{"AudioFromTheLibrary", [](TVideoFileInfo& I) { I.NumberOfAudioStreams = 1; }, "", ""},
        NoAudioCase{"VideoLineOnly", [](TVideoFileInfo& I) { I.StreamsStr[0] = {true, Q(u"Stream #0:0: Video: vp9")}; },
                    "No audio stream", "No audio stream"},
        NoAudioCase{"LibraryVideoOnly", [](TVideoFileInfo& I) { I.NumberOfVideoStreams = 1; }, "No audio stream",
                    "No audio stream"},
        NoAudioCase{"LibraryOtherStream", [](TVideoFileInfo& I) { I.NumberOfDataStreams = 1; }, "No audio stream",
                    "No audio stream"},
        NoAudioCase{"NothingFound", [](TVideoFileInfo&) {}, "Not a media file", ""},
        NoAudioCase{"NothingInAnEmptyFile", [](TVideoFileInfo& I) { I.FileSize = 0; }, "Empty file", ""}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
