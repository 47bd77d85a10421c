// The encoder command line: audio options, time range and seeks, stream choice, extension, and the texts of
// the player and the command-line window.
#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

#include <QLocale>

#include <functional>

#include "app/engine/EncoderParams.h"
#include "app/shell/AppStrings.h"
#include "rtl/SysUtils.h"
#include "win/kernel32/winbase.h"

using namespace engine;

namespace {

// A file with two audio streams: English stereo Opus at 96 kbit/s (stream #0:1) and German mono AAC
// whose bit rate is unknown (#0:2); 125 s long.
TVideoFileInfo TwoStreamFile() {
    // The 125 s come back as DurationMs 125000 wherever a test limits nothing.
    TVideoFileInfo info;
    info.Seconds = 125;
    info.NumberOfAudioStreams = 2;
    info.AudioStreams[0].Exists = true;
    // This stream has its name in CodecFF and the second one in Codec, so the extension test can
    // reach the fallback from one to the other.
    info.AudioStreams[0].CodecFF = QStringLiteral("opus");
    info.AudioStreams[0].Bitrate = 96;
    // StreamIndex is the number used in "-map 0:N", not the array position: AudioStreams[0] is
    // track item 1 and stream 0:1.
    info.AudioStreams[0].StreamIndex = 1;
    info.AudioStreams[1].Exists = true;
    info.AudioStreams[1].Codec = QStringLiteral("AAC");
    // 0 stands for an unknown rate; with the bit rate on Auto, the expected result is 128k.
    info.AudioStreams[1].Bitrate = 0;
    info.AudioStreams[1].StreamIndex = 2;
    return info;
}

// Ticks the start or end box and fills its four fields. SetTime(P, true, 0, 1, 40, 0) is 60 s + 40
// s, a start offset of 100000 ms. The conditional on the left of the assignment picks the member
// that is written.
void SetTime(TEncoderPanel& P, bool Start, int H, int M, int S, int Ms) {
    (Start ? P.chTimeStart : P.chTimeEnd) = true;
    SetSpinEditInt(Start ? P.spedTimeStartH : P.spedTimeEndH, H);
    SetSpinEditInt(Start ? P.spedTimeStartM : P.spedTimeEndM, M);
    SetSpinEditInt(Start ? P.spedTimeStartS : P.spedTimeEndS, S);
    SetSpinEditInt(Start ? P.spedTimeStartMs : P.spedTimeEndMs, Ms);
}

// One panel setting and the complete option text it must give. The text is compared as a whole, so
// the order of the options and the blanks between them count too.
struct AudioCase {
    const char* name;
    std::function<void(TEncoderPanel&)> set;
    const char16_t* expected;
};

// The instantiated cases run under the suite name "Cases/AudioPart", which is why plain TESTs
// named AudioPart can stand beside this fixture in the same program.
class AudioPart : public ::testing::TestWithParam<AudioCase> {};

TEST_P(AudioPart, FollowsThePanel) {
    TEncoderPanel panel;
    // The items are set before the case's own function runs, so a case can select track 1 or 2. A
    // case that selects none gets no "-map" and the first stream's bit rate.
    panel.SetAudioTrackItems({QStringLiteral("1: eng"), QStringLiteral("2: ger")});
    GetParam().set(panel);
    TEncodingParams ep;
    EXPECT_EQ(GetAudioParamsStr(panel, TwoStreamFile(), ep, false), QString::fromUtf16(GetParam().expected));
    // Holds for the preset cases as well: their choice shows up in the option text, while this
    // field stays at -1.
    EXPECT_EQ(ep.LamePreset, -1);
}

// The cases start from a default panel: MP3, automatic bit rate, volume 100. An option at its
// default leaves no trace in the text, so each expected string shows just what the case changed.
// The last argument names the tests by the name field, which therefore has to be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioPart,
    ::testing::Values(
        AudioCase{"Mp3Cbr192", [](TEncoderPanel& p) { p.cbAudioBitrate.SetText(QStringLiteral("192")); },
                  u"-vn -sn -c:a libmp3lame -b:a 192k"},
        AudioCase{"Mp3AbrWithEveryOption",
                  [](TEncoderPanel& p) {
                      // Item 1 of the bit rate mode is the average rate: the chosen 160 is still
                      // written as "-b:a 160k", and "-abr 1" follows it.
                      p.cbBitrateMode.SetItemIndex(1);
                      p.cbAudioBitrate.SetText(QStringLiteral("160"));
                      p.cbAudioStereoMode.SetItemIndex(2);
                      p.cbAudioAlgoQuality.SetItemIndex(3);
                      p.chAudioLowpass = true;
                      SetSpinEditInt(p.spedAudioLowpass, 15000);
                      p.cbAudioSampling.SetText(QStringLiteral("32000"));
                      p.cbAudioChannels.SetItemIndex(2);
                      // The position is a percentage, written as a factor: 50 becomes
                      // "volume=0.50". At 100 no filter is added.
                      p.tbAudioVolume.SetPosition(50);
                  },
                  u"-vn -sn -c:a libmp3lame -joint_stereo 1 -compression_level 2 -cutoff 15000 -b:a 160k -abr 1 -ar 32000 "
                  u"-ac 2 -af volume=0.50"},
        AudioCase{"MonoDropsTheStereoMode",
                  [](TEncoderPanel& p) {
                      // The same stereo mode gives "-joint_stereo 0" in the LrStereo case. With a
                      // single output channel there is nothing to join, so the option goes and
                      // "-ac 1" stays.
                      p.cbAudioStereoMode.SetItemIndex(1);
                      p.cbAudioChannels.SetItemIndex(1);
                  },
                  u"-vn -sn -c:a libmp3lame -b:a 96k -ac 1"},
        AudioCase{"LrStereo", [](TEncoderPanel& p) { p.cbAudioStereoMode.SetItemIndex(1); },
                  u"-vn -sn -c:a libmp3lame -joint_stereo 0 -b:a 96k"},
        AudioCase{"AutoCbrRoundsTheStreamRate", [](TEncoderPanel&) {}, u"-vn -sn -c:a libmp3lame -b:a 96k"},
        AudioCase{"AutoOfAnUnknownRateIs128EvenInCbr", [](TEncoderPanel& p) { p.cbAudioTrackNo.SetItemIndex(2); },
                  u"-vn -sn -c:a libmp3lame -b:a 128k -map 0:2"},
        AudioCase{"PresetInsane",
                  [](TEncoderPanel& p) {
                      // Item 2 of the bit rate mode hands the choice to the presets. Preset 0 is a
                      // fixed 320k, whereas preset 3 in the next case becomes the quality setting
                      // "-q:a 2".
                      p.cbBitrateMode.SetItemIndex(2);
                      p.cbPresets.SetItemIndex(0);
                  },
                  u"-vn -sn -c:a libmp3lame -b:a 320k"},
        AudioCase{"PresetV2Louder",
                  [](TEncoderPanel& p) {
                      p.cbBitrateMode.SetItemIndex(2);
                      p.cbPresets.SetItemIndex(3);
                      p.tbAudioVolume.SetPosition(150);
                  },
                  u"-vn -sn -c:a libmp3lame -q:a 2 -af volume=1.50"},
        AudioCase{"WavTakesNoMp3Options",
                  [](TEncoderPanel& p) {
                      // Bit rate, stereo mode and lowpass are set here but must vanish; sample
                      // rate and channel count apply to WAV as well and remain.
                      p.cbOutputFormat.SetItemIndex(ofWAV);
                      p.cbAudioBitrate.SetText(QStringLiteral("192"));
                      p.cbAudioStereoMode.SetItemIndex(2);
                      p.chAudioLowpass = true;
                      p.cbAudioSampling.SetText(QStringLiteral("44100"));
                      p.cbAudioChannels.SetItemIndex(2);
                  },
                  u"-vn -sn -ar 44100 -ac 2"},
        AudioCase{"ExtractSecondStream",
                  [](TEncoderPanel& p) {
                      p.cbOutputFormat.SetItemIndex(ofExtract);
                      p.cbAudioTrackNo.SetItemIndex(1);
                      // The volume must be ignored: a filter needs decoded sound, and ffmpeg
                      // cannot filter a stream that it copies.
                      p.tbAudioVolume.SetPosition(200);
                  },
                  u"-vn -sn -c:a copy -map 0:1"},
        AudioCase{"InvalidBitrateIsAnError", [](TEncoderPanel& p) { p.cbAudioBitrate.SetText(QStringLiteral("12x")); },
                  u"ERROR"},
        AudioCase{"InvalidSamplingIsAnErrorForWav",
                  [](TEncoderPanel& p) {
                      // WAV does use the sample rate, so a text that is no number is an error
                      // here. "ERROR" replaces the whole option text.
                      p.cbOutputFormat.SetItemIndex(ofWAV);
                      p.cbAudioSampling.SetText(QStringLiteral("fast"));
                  },
                  u"ERROR"},
        AudioCase{"ExtractionReadsNoBitrate",
                  [](TEncoderPanel& p) {
                      // Neither text is a number, yet no error results, because a copied stream
                      // takes neither value.
                      p.cbOutputFormat.SetItemIndex(ofExtract);
                      p.cbAudioBitrate.SetText(QStringLiteral("12x"));
                      p.cbAudioSampling.SetText(QStringLiteral("fast"));
                  },
                  u"-vn -sn -c:a copy"},
        AudioCase{"WavIgnoresAnInvalidBitrate",
                  [](TEncoderPanel& p) {
                      // The counterpart of the sampling case above: WAV has no use for the bit
                      // rate, so its text is not checked.
                      p.cbOutputFormat.SetItemIndex(ofWAV);
                      p.cbAudioBitrate.SetText(QStringLiteral("12x"));
                  },
                  u"-vn -sn"},
        AudioCase{"ZeroChannelsOrRateAreLeftToTheEncoder",
                  [](TEncoderPanel& p) {
                      // Zero is a valid number, hence no "ERROR", but it gives neither "-ac 0" nor
                      // "-ar 0".
                      p.cbAudioChannels.SetText(QStringLiteral("0"));
                      p.cbAudioSampling.SetText(QStringLiteral("0"));
                  },
                  u"-vn -sn -c:a libmp3lame -b:a 96k"},
        AudioCase{"ATrackBeyondTheFileMapsNothing", [](TEncoderPanel& p) {
                      // The list offers three tracks while the file has two streams. The explicit
                      // 64 keeps the automatic rate, which would depend on a stream that does not
                      // exist, out of the result.
                      p.SetAudioTrackItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
                      p.cbAudioTrackNo.SetItemIndex(3);
                      p.cbAudioBitrate.SetText(QStringLiteral("64"));
                  },
                  u"-vn -sn -c:a libmp3lame -b:a 64k"}),
    [](const auto& Info) { return std::string(Info.param.name); });

TEST(AudioPart, AutoIsRecognisedInTheCurrentLanguage) {
    TEncoderPanel panel;
    TEngineTexts texts;
    texts.Auto = QStringLiteral("Automatisch");
    // Changing the texts also changes what the untouched bit rate box shows, and its translated
    // word must still mean automatic.
    panel.SetTexts(texts);
    EXPECT_EQ(panel.cbAudioBitrate.Text(), QStringLiteral("Automatisch"));
    // Surrounding blanks and letter case do not matter: the rate counts as automatic and no "-ar"
    // is written.
    panel.cbAudioSampling.SetText(QStringLiteral("  automatisch "));
    TEncodingParams ep;
    EXPECT_EQ(GetAudioParamsStr(panel, TwoStreamFile(), ep, false), QStringLiteral("-vn -sn -c:a libmp3lame -b:a 96k"));
    panel.cbAudioSampling.SetText(QStringLiteral("Auto"));   // the English word is no longer "Auto"
    EXPECT_EQ(GetAudioParamsStr(panel, TwoStreamFile(), ep, false), QStringLiteral("ERROR"));
}

// The English texts exist twice, as the defaults of TEngineTexts and in SetEN. A text changed in
// one place must be changed in the other, and a new one needs its own line here to be compared.
TEST(AudioPart, EngineTextsStartAsTheBuiltInEnglish) {
    shell::TAppStrings strings;
    strings.SetEN();
    const TEngineTexts t;
    EXPECT_EQ(t.Auto, strings.Main.Auto);
    EXPECT_EQ(t.FirstAudioTrack, strings.Main.FirstAudioTrack);
    EXPECT_EQ(t.CantCreateDirectory, strings.Main.CantCreateDirectory);
    EXPECT_EQ(t.Skipped, strings.Main.Skipped);
    EXPECT_EQ(t.OK_Renamed, strings.Main.OK_Renamed);
    EXPECT_EQ(t.OK_Overwritten, strings.Main.OK_Overwritten);
    EXPECT_EQ(t.ExtractAudioStream, strings.Main.ExtractAudioStream);
    EXPECT_EQ(t.cbProfile_TheLastSessionSettings, strings.Main.cbProfile_TheLastSessionSettings);
    EXPECT_EQ(t.cbProfile_DefaultSettings, strings.Main.cbProfile_DefaultSettings);
    EXPECT_EQ(t.CommandLineInfo, strings.Main.CommandLineInfo);
    EXPECT_EQ(t.cbOutputExists_Rename, strings.Main.cbOutputExists_Rename);
    EXPECT_EQ(t.cbOutputExists_Overwrite, strings.Main.cbOutputExists_Overwrite);
    EXPECT_EQ(t.cbOutputExists_Skip, strings.Main.cbOutputExists_Skip);
}

// ---- time range and seeks -------------------------------------------------------------------------------

struct RangeCase {
    // In the three numbers -1 means not set, which differs from 0: a chapter that begins at 0 has
    // a start of 0. A null row leaves the range to the panel's time fields.
    const char* name;
    std::function<void(TEncoderPanel&)> set;
    const TFileRowInfo* row;
    int start, end, duration;   // the record's fields afterwards
    const char16_t* onePass;    // fIn "in", fOut "out"
};

// The length is 70500 - 10000 = 60500 ms, written as "-t 60.500". The cases keep pointers to these
// two rows, so the rows must live as long as the tests do.
const TFileRowInfo ChapterRow{QStringLiteral("/m/in.webm"), true, 10000, 70500, QStringLiteral("Intro"), QStringLiteral("1")};
const TFileRowInfo FirstChapterRow{QStringLiteral("/m/in.webm"), true, 0, 60000, QStringLiteral("Intro"), QStringLiteral("1")};

class TimeRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(TimeRange, GivesSeeksAndLength) {
    const RangeCase& c = GetParam();
    TEncoderPanel panel;
    // A fixed rate keeps the audio options the same in all cases, so the expected lines differ by
    // their seeks, length and chapter option.
    panel.cbAudioBitrate.SetText(QStringLiteral("128"));
    c.set(panel);
    TEncodingParams ep;
    ep.fIn = QStringLiteral("in");
    ep.fOut = QStringLiteral("out");
    TAppParams params;
    GetEncodingParams(panel, TwoStreamFile(), ep, false, c.row, params);
    EXPECT_EQ(ep.StartOffsetMs, c.start);
    EXPECT_EQ(ep.EndOffsetMs, c.end);
    EXPECT_EQ(ep.DurationMs, c.duration);
    EXPECT_EQ(ep.Params_OnePass, QString::fromUtf16(c.onePass));
    // The joining blank is there even when ParamsAdditional is empty. That is why the expected
    // lines without "-t" have two blanks before "out"; likewise an empty first seek leaves two
    // blanks before "-i".
    EXPECT_EQ(ep.ParamsALL, ep.ParamsAudio + u' ' + ep.ParamsAdditional);
}

// A start of up to 40 s is one seek after "-i", where ffmpeg decodes and discards up to the exact
// point. A start of 100 s is split: 60 s before "-i", which jumps quickly in the input, and the
// remaining 40 s after it. A start alone leaves the length at -1 and writes no "-t"; an end alone
// is itself the length.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeRange,
    ::testing::Values(
        RangeCase{"NoRangeIsTheWholeFile", [](TEncoderPanel&) {}, nullptr, -1, -1, 125000,
                  u"-y  -i \"in\" -vn -sn -c:a libmp3lame -b:a 128k  \"out\""},
        RangeCase{"StartAt30SeeksOnTheOutputOnly", [](TEncoderPanel& p) { SetTime(p, true, 0, 0, 30, 0); }, nullptr, 30000,
                  -1, -1, u"-y  -i \"in\" -ss 30.000 -vn -sn -c:a libmp3lame -b:a 128k  \"out\""},
        RangeCase{"StartAt40IsStillOneSeek", [](TEncoderPanel& p) { SetTime(p, true, 0, 0, 40, 0); }, nullptr, 40000, -1, -1,
                  u"-y  -i \"in\" -ss 40.000 -vn -sn -c:a libmp3lame -b:a 128k  \"out\""},
        RangeCase{"StartAt100SeeksTwice", [](TEncoderPanel& p) { SetTime(p, true, 0, 1, 40, 0); }, nullptr, 100000, -1, -1,
                  u"-y -ss 60.000 -i \"in\" -ss 40.000 -vn -sn -c:a libmp3lame -b:a 128k  \"out\""},
        RangeCase{"EndWithoutStartIsTheLength", [](TEncoderPanel& p) { SetTime(p, false, 0, 1, 0, 0); }, nullptr, -1, 60000,
                  60000, u"-y  -i \"in\" -vn -sn -c:a libmp3lame -b:a 128k -t 60.000 \"out\""},
        RangeCase{"StartAndEnd",
                  [](TEncoderPanel& p) {
                      // 2000 - 1250 = 750 ms: the encoder is given a length, not the end position.
                      SetTime(p, true, 0, 0, 1, 250);
                      SetTime(p, false, 0, 0, 2, 0);
                  },
                  nullptr, 1250, 2000, 750, u"-y  -i \"in\" -ss 1.250 -vn -sn -c:a libmp3lame -b:a 128k -t 0.750 \"out\""},
        RangeCase{"EndBeforeStartGivesNothing",
                  [](TEncoderPanel& p) {
                      // 10000 - 20000 would be negative. End and length become 0 instead, and "-t
                      // 0.000" is written, so that the output does not run on to the end of the
                      // file.
                      SetTime(p, true, 0, 0, 20, 0);
                      SetTime(p, false, 0, 0, 10, 0);
                  },
                  nullptr, 20000, 0, 0, u"-y  -i \"in\" -ss 20.000 -vn -sn -c:a libmp3lame -b:a 128k -t 0.000 \"out\""},
        RangeCase{"UncheckedTimesAreIgnored",
                  [](TEncoderPanel& p) {
                      // The fields keep their values after the boxes are cleared, so this shows
                      // that the boxes decide and not the numbers.
                      SetTime(p, true, 0, 0, 20, 0);
                      SetTime(p, false, 0, 0, 30, 0);
                      p.chTimeStart = p.chTimeEnd = false;
                  },
                  nullptr, -1, -1, 125000, u"-y  -i \"in\" -vn -sn -c:a libmp3lame -b:a 128k  \"out\""},
        RangeCase{"ChapterRowTakesItsOwnRange", [](TEncoderPanel& p) { SetTime(p, true, 0, 0, 5, 0); }, &ChapterRow, 10000,
                  70500, 60500, u"-y  -i \"in\" -ss 10.000 -vn -sn -c:a libmp3lame -b:a 128k -t 60.500 -map_chapters -1 \"out\""},
        RangeCase{"ChapterAtTheStartSeeksNowhere", [](TEncoderPanel&) {}, &FirstChapterRow, 0, 60000, 60000,
                  u"-y  -i \"in\" -vn -sn -c:a libmp3lame -b:a 128k -t 60.000 -map_chapters -1 \"out\""}),
    [](const auto& Info) { return std::string(Info.param.name); });

// One record is used for two rows in turn, as values left over from the first would otherwise go
// unnoticed.
TEST(TimeRange, AChapterWithoutARangeKeepsNothingOfThePreviousRow) {
    TEncoderPanel panel;
    panel.cbAudioBitrate.SetText(QStringLiteral("128"));
    TEncodingParams ep;
    ep.fIn = QStringLiteral("in");
    ep.fOut = QStringLiteral("out");
    TAppParams params;
    GetEncodingParams(panel, TwoStreamFile(), ep, false, &ChapterRow, params);
    // Makes sure that the first call did set the field; without it the -1 below could be just a
    // default that was never touched.
    ASSERT_EQ(ep.StartOffsetMs, 10000);

    // Start and end are equal, so the range is empty and counts as none: the whole 125 s are
    // taken. The row still drops the source's chapter table.
    const TFileRowInfo broken{QStringLiteral("/m/in.webm"), true, 5000, 5000, QString(), QStringLiteral("2")};
    GetEncodingParams(panel, TwoStreamFile(), ep, false, &broken, params);
    EXPECT_EQ(ep.StartOffsetMs, -1);
    EXPECT_EQ(ep.EndOffsetMs, -1);
    EXPECT_EQ(ep.DurationMs, 125000);
    EXPECT_EQ(ep.ParamsAdditional, QStringLiteral("-map_chapters -1"));
    EXPECT_EQ(ep.Params_OnePass, QStringLiteral("-y  -i \"in\" -vn -sn -c:a libmp3lame -b:a 128k -map_chapters -1 \"out\""));
}

// Quotes and backslashes are the hard part of the splitting rules. The output name ends with two
// backslashes right before its closing quote; left as they are, they would be read as one, so they
// have to be doubled.
TEST(EncodingParams, FileNamesSurviveTheCommandLineSplit) {
    TEncoderPanel panel;
    TEncodingParams ep;
    ep.fIn = QStringLiteral("/m/a \"quoted\" name\\.webm");
    ep.fOut = QStringLiteral("/o/dir with blank\\/out\\\\");
    TAppParams params;
    GetEncodingParams(panel, TwoStreamFile(), ep, false, nullptr, params);
    const auto argv = TwCommandLineToArgv((QStringLiteral("ffmpeg ") + ep.Params_OnePass).toStdU16String());
    ASSERT_GE(argv.size(), 4u);
    // The order is ffmpeg, -y, -i, input, which holds as long as no seek is written before "-i".
    // The two blanks in between do not make an empty argument.
    EXPECT_EQ(QString::fromStdU16String(argv[3]), ep.fIn);
    EXPECT_EQ(QString::fromStdU16String(argv.back()), ep.fOut);
    EXPECT_TRUE(ep.DisableSubtitles);
    EXPECT_EQ(ep.ffmpeg, params.ffmpeg);
}

// ---- helpers -----------------------------------------------------------------------------------------------

TEST(RoundToStdBitrate, ClimbsTheLadderAndSnaps) {
    // A rate goes to the next step up, but one slightly above a step falls back to it: 130 gives
    // 128 while 131 gives 160, and 230 gives 224 while 231 gives 256. The lowest steps leave less
    // room, as 65 already gives 80. Results stay within the last two arguments, 64 and 320 here.
    const std::pair<int, int> cases[] = {{50, 64},   {64, 64},   {65, 80},   {128, 128}, {130, 128}, {131, 160},
                                         {165, 160}, {171, 192}, {199, 192}, {201, 224}, {230, 224}, {231, 256},
                                         {260, 256}, {267, 320}, {400, 320}, {-5, 64}};
    for (const auto& [in, out] : cases) EXPECT_EQ(RoundToStdBitrate(in, 64, 64, 320), out) << in;
    // With the limits opened to 0 and 2000 the ends of the ladder show: 10 climbs to 32, and 1472
    // is the last value that is kept. For 1473 no step is left and the second argument, 999, comes
    // back.
    EXPECT_EQ(RoundToStdBitrate(10, 64, 0, 2000), 32);
    EXPECT_EQ(RoundToStdBitrate(321, 64, 0, 2000), 384);
    EXPECT_EQ(RoundToStdBitrate(1472, 64, 0, 2000), 1472);
    EXPECT_EQ(RoundToStdBitrate(1473, 999, 0, 2000), 999);
}

TEST(CodecToFileExt, MapsTheCodecNames) {
    // The second argument, "-" here, comes back for a codec without an extension. Blanks and
    // letter case are ignored, but the name must match as a whole: "eac3" is not taken for "ac3",
    // nor "aac_latm" for "aac".
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"pcm_s16be", u"aiff"}, {u"pcm_s16le", u"wav"}, {u"pcm_u8", u"wav"},     {u"pcm_f32le", u"wav"},
        {u"mp3", u"mp3"},        {u"mp3float", u"mp3"},  {u"truehd", u"thd"},     {u"liba52", u"ac3"},
        {u" AC3 ", u"ac3"},      {u"AC-3", u"ac3"},      {u"eac3", u"-"},         {u"wmav2", u"wma"},
        {u"aac", u"m4a"},        {u"MPEG4AAC", u"m4a"},  {u"mp4a", u"m4a"},       {u"aac_latm", u"-"},
        {u"mp2", u"mp2"},        {u"mp1", u"mpa"},       {u"flac", u"flac"},      {u"vorbis", u"ogg"},
        {u"alac", u"m4a"},       {u"dts", u"dts"},       {u"dtshd", u"dts"},      {u"amr_nb", u"amr"},
        {u"wavpack", u"wv"},     {u"opus", u"-"},        {u"", u"-"}};
    for (const auto& [codec, ext] : cases)
        EXPECT_EQ(CodecToFileExt(QString::fromUtf16(codec), QStringLiteral("-")), QString::fromUtf16(ext))
            << QString::fromUtf16(codec).toStdString();
}

TEST(VolumeToFactorStr, UsesAPointInEveryLocale) {
    // The format locale is shared by the whole program, so it is saved here and put back before
    // the last check.
    const QLocale before = rtl::DefaultFormatLocale();
    rtl::SetDefaultFormatLocale(QLocale(QLocale::German, QLocale::Germany));
    // Proves that the comma is in force, since otherwise the checks below would pass without
    // testing anything. In a filter text the comma separates filters, so "volume=1,50" would not
    // be read as one number.
    ASSERT_EQ(LocaleDecimalSeparator(), u',');
    EXPECT_EQ(VolumeToFactorStr(150), QStringLiteral("1.50"));
    EXPECT_EQ(VolumeToFactorStr(5), QStringLiteral("0.05"));
    EXPECT_EQ(VolumeToFactorStr(300), QStringLiteral("3.00"));
    rtl::SetDefaultFormatLocale(before);
    EXPECT_EQ(VolumeToFactorStr(50), QStringLiteral("0.50"));
}

TEST(GetExt, FollowsTheFormatAndTheChosenStream) {
    TEncoderPanel panel;
    const TVideoFileInfo info = TwoStreamFile();
    // The last argument decides whether the dot is included: ".mp3" here, "wav" without it below.
    EXPECT_EQ(GetExt(panel, info, true), QStringLiteral(".mp3"));
    panel.cbOutputFormat.SetItemIndex(ofWAV);
    EXPECT_EQ(GetExt(panel, info, false), QStringLiteral("wav"));
    // With no format selected the extension falls back to WAV and the codec name is empty.
    panel.cbOutputFormat.SetItemIndex(-1);
    EXPECT_EQ(GetExt(panel, info, true), QStringLiteral(".wav"));
    EXPECT_EQ(GetAudioCodecStr(panel), QString());

    panel.cbOutputFormat.SetItemIndex(ofExtract);
    panel.SetAudioTrackItems({QStringLiteral("1"), QStringLiteral("2")});
    // Opus has no file type of its own here: PCM in a WAV file, named in lower case as every output.
    EXPECT_EQ(GetExt(panel, info, true), QStringLiteral(".wav"));
    EXPECT_TRUE(ExtractsAsPcm(panel, info));
    // The second stream has no CodecFF, so its Codec "AAC" is looked up, which gives m4a. That
    // stream can be copied and needs no decoding to PCM.
    panel.cbAudioTrackNo.SetItemIndex(2);                           // the library's name when the report had none
    EXPECT_EQ(GetExt(panel, info, true), QStringLiteral(".m4a"));
    EXPECT_FALSE(ExtractsAsPcm(panel, info));
    // A file without any audio stream has no codec name to look up and ends at the same WAV
    // fallback.
    EXPECT_EQ(GetExt(panel, TVideoFileInfo(), true), QStringLiteral(".wav"));
    EXPECT_TRUE(ExtractsAsPcm(panel, TVideoFileInfo()));
    // Only an extraction is decoded: a WAV output of the same stream is no fallback.
    panel.cbOutputFormat.SetItemIndex(ofWAV);
    EXPECT_FALSE(ExtractsAsPcm(panel, TVideoFileInfo()));
}

// ---- the player and the command-line window -----------------------------------------------------------

TEST(PlayerParams, CarryStartLengthVolumeAndTitle) {
    // Times are padded to four digits before the point here, so 75250 ms is "0075.250", unlike the
    // encoder's "-ss 30.000". The window title takes the file name without its folder.
    TEncoderPanel panel;
    TEncodingParams ep;
    ep.fIn = QStringLiteral("/m/my song.webm");
    ep.StartOffsetMs = 75250;
    ep.DurationMs = 5000;
    panel.tbAudioVolume.SetPosition(120);
    EXPECT_EQ(GetFFplayParamsStr(panel, ep),
              QStringLiteral(" -i \"/m/my song.webm\" -ss 0075.250  -t 0005.000 -af volume=1.20  -sn -alwaysontop -window_title "
                             "\"Tunewright - my song.webm - Press Q to exit!\""));
    // A zero start or length leaves its option out. That differs from the encoder line, where a
    // length of 0 is written as "-t 0.000".
    ep.StartOffsetMs = 0;
    ep.DurationMs = 0;
    panel.tbAudioVolume.SetPosition(100);
    EXPECT_EQ(GetFFplayParamsStr(panel, ep),
              QStringLiteral(" -i \"/m/my song.webm\"  -sn -alwaysontop -window_title \"Tunewright - my song.webm - Press Q to exit!\""));
}

TEST(PlayerParams, PreviewPipesTheEncoderIntoThePlayer) {
    // The record is filled by hand, so the test depends on the text building alone and not on how
    // GetEncodingParams splits a start.
    TEncodingParams ep;
    ep.fIn = QStringLiteral("/m/in.webm");
    ep.ffplay = QStringLiteral("/usr/bin/ffplay");
    // The quick part stands before "-i" and the slow part after it; together they seek to 100 s.
    // The encoder writes to "-", its standard output, and the player reads the same pipe through
    // "-i -".
    ep.StartOffsetQuickMs = 60000;
    ep.StartOffsetSlowMs = 40000;
    ep.ParamsAudio = QStringLiteral("-vn -sn -c:a libmp3lame -b:a 128k");
    ep.ParamsAdditional = QStringLiteral("-t 1.000");
    EXPECT_EQ(GetPreviewParams_Encoding(ep),
              QStringLiteral("-ss 0060.000  -i \"/m/in.webm\" -ss 0040.000 -vn -sn -c:a libmp3lame -b:a 128k -t 1.000 - | "
                             "\"/usr/bin/ffplay\" -i - -window_title \"Tunewright - Conversion Preview - Press Q to exit!\""));
}

TEST(CmdLineInfo, ShowsPlaceholdersWithoutARow) {
    TEncoderPanel panel;
    panel.cbAudioBitrate.SetText(QStringLiteral("192"));
    // 1 min 40 s is 100 s, so both seeks appear and the break can be seen to fall between the
    // input part and the audio options.
    SetTime(panel, true, 0, 1, 40, 0);
    TEncodingParams ep;
    ep.fIn = QStringLiteral("<input_file>");
    ep.fOut = QStringLiteral("<output_file>");
    TAppParams params;
    GetEncodingParams(panel, TVideoFileInfo(), ep, false, nullptr, params);
    const TCmdLineInfo info = GetCmdLineInfo(panel, TVideoFileInfo(), ep);
    EXPECT_EQ(info.Caption, QStringLiteral("FFmpeg command-line parameters"));
    EXPECT_EQ(info.Params, QStringLiteral("-y -ss 60.000 -i \"<input_file>\" -ss 40.000 \r\n-vn -sn -c:a libmp3lame -b:a 192k"));
    // The angle brackets of the placeholder are dropped and the extension of the chosen format is
    // added.
    EXPECT_EQ(info.OutputName, QStringLiteral("output_file.mp3"));
    EXPECT_EQ(info.Text().split(QStringLiteral("\r\n")).size(), 4);   // the parameters hold their own break
    EXPECT_TRUE(info.Text().endsWith(QStringLiteral("\r\n\"output_file.mp3\"")));
}

// The first stream is Opus, which has no file type of its own here and becomes WAV. "-c:a copy"
// would put the Opus data into that file unchanged; without it ffmpeg decodes to its default for
// WAV, which is PCM. GetAudioParamsStr alone still gives the copy for this stream, as the
// ExtractSecondStream case shows.
TEST(CmdLineInfo, ExtractionToWavDropsTheCopy) {
    TEncoderPanel panel;
    panel.cbOutputFormat.SetItemIndex(ofExtract);
    TEncodingParams ep;
    ep.fIn = QStringLiteral("/m/in.webm");
    ep.fOut = QStringLiteral("<output_file>");
    TAppParams params;
    const TVideoFileInfo info = TwoStreamFile();
    GetEncodingParams(panel, info, ep, false, nullptr, params);
    const TCmdLineInfo cmd = GetCmdLineInfo(panel, info, ep);
    EXPECT_EQ(cmd.Params, QStringLiteral("-y  -i \"/m/in.webm\" \r\n-vn -sn"));
    EXPECT_EQ(cmd.OutputName, QStringLiteral("output_file.wav"));
}

} // namespace
