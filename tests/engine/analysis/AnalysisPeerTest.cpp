// The full analysis of real files, compared with what ffprobe's JSON report and `mediainfo --Full` say
// about the same files; and the analysis without the library, from the encoder's report alone.
#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "app/engine/Analysis.h"
#include "app/engine/MediaInfoDll.h"
#include "app/engine/MediaInfoReport.h"
#include "app/engine/MediaInfoSnapshots.h"
#include "app/engine/Procs.h"
#include "rtl/Files.h"
#include "tests/engine/analysis/PeerReports.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"

namespace {

using engine::TVideoFileInfo;
using testing_support::EFixture;

// `mediainfo --Full`: sections ("General", "Video", "Audio #2", ...) of keys, each key's first value
// being the raw one.
struct TMediainfoSection {
    QString Kind; // "General", "Video", "Audio", "Menu", ...
    // Two views of the same lines: First answers what the raw value of a key is, while All keeps
    // the repeats too, which the language check needs because a language is listed in several
    // forms.
    std::map<QString, QString> First;
    std::multimap<QString, QString> All;
    // A key that is absent gives an empty string, which toInt() turns into 0. Callers therefore
    // test isEmpty() before comparing a value that mediainfo may leave out.
    QString Get(const char* Key) const {
        const auto It = First.find(QString::fromLatin1(Key));
        return It == First.end() ? QString() : It->second;
    }
};

// A line without " : " opens a section and any other line adds to the last one opened. Only the
// first " : " splits a line, so a value may contain another. Key lines before the first heading
// are dropped, which keeps back() valid.
std::vector<TMediainfoSection> ParseMediainfo(const QString& Text) {
    std::vector<TMediainfoSection> Sections;
    for (const QString& Line : Text.split(u'\n')) {
        const QString T = Line.trimmed();
        if (T.isEmpty()) continue;
        const qsizetype Colon = T.indexOf(QStringLiteral(" : "));
        if (Colon < 0) {
            // The first word alone becomes the kind, so "Audio" and "Audio #2" both end up as
            // "Audio" and are told apart by position only.
            Sections.push_back({T.section(u' ', 0, 0), {}, {}});
        } else if (!Sections.empty()) {
            const QString Key = T.left(Colon).trimmed(), Value = T.mid(Colon + 3).trimmed();
            // emplace leaves an existing key alone, so the first value wins: "Bit rate : 128000"
            // followed by "Bit rate : 128 kb/s" keeps 128000. Assigning through [] would keep the
            // last, formatted one.
            Sections.back().First.emplace(Key, Value);
            Sections.back().All.emplace(Key, Value);
        }
    }
    return Sections;
}

// The pointers lead into the vector passed in, so it must outlive the result and must not grow
// meanwhile. Order is kept, which lets the n-th audio section be matched with the n-th audio
// stream.
std::vector<const TMediainfoSection*> OfKind(const std::vector<TMediainfoSection>& Sections,
                                             const char* Kind) {
    std::vector<const TMediainfoSection*> Out;
    for (const auto& S : Sections)
        if (S.Kind == QString::fromLatin1(Kind)) Out.push_back(&S);
    return Out;
}

// Picks the streams of one type in the order ffprobe lists them. The position in the result counts
// within the type; the number in the whole file is the stream's "index" value.
std::vector<QJsonObject> JsonStreams(const QJsonObject& Json, const char* Type) {
    std::vector<QJsonObject> Out;
    for (const auto& S : Json[QStringLiteral("streams")].toArray())
        if (S.toObject()[QStringLiteral("codec_type")].toString() == QString::fromLatin1(Type))
            Out.push_back(S.toObject());
    return Out;
}

// Turns ffprobe's fractions into a number: "30000/1001" gives about 29.97. Text without exactly
// one slash, or with a zero denominator such as "0/0", gives 0 instead of a division by zero.
double Rational(const QString& Text) {
    const auto Parts = Text.split(u'/');
    return Parts.size() == 2 && Parts[1].toDouble() != 0 ? Parts[0].toDouble() / Parts[1].toDouble() : 0;
}

// A failure is recorded with the program's output but does not stop the caller. -y keeps the
// encoder from asking before it overwrites a file.
int RunFfmpeg(const QStringList& Args) {
    const auto R = testing_support::RunProgram(
        testing_support::FfmpegPath(),
        QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + Args);
    EXPECT_TRUE(R.Ok()) << R.Describe();
    return R.ExitCode;
}

// Files the shared fixtures lack, made once for this suite.
struct TExtraFixtures {
    testing_support::TempDir Dir;
    QString TwelveStreams; // French AAC first, then 11 MPEG-4 video streams of widths 32, 34, ... 52
    QString Empty;         // 0 bytes
    QString Text;          // a text file named .webm
};

// The extra files are made once for the suite, while the library's path is set for each test and
// put back after it, since it lives in the global AppParams. CompareWithPeers holds the checks
// that apply to any media file; the tests add what is special to theirs.
class RealAnalysis : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without the encoder Extra stays null, so code that uses it has to check it first.
        if (testing_support::FfmpegPath().isEmpty()) return;
        Extra = std::make_unique<TExtraFixtures>();
        Extra->TwelveStreams = Extra->Dir.QFile(QStringLiteral("twelve streams.mkv"));
        QStringList Args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("sine=frequency=440:sample_rate=8000:duration=0.4")};
        // The order of the maps sets the stream numbers in the output. The audio is input 0 and is
        // mapped first, so it becomes stream 0 and video i becomes stream i + 1.
        QStringList Maps{QStringLiteral("-map"), QStringLiteral("0:a")};
        for (int i = 0; i < 11; ++i) {
            // Each width differs, so a stream's width tells which one it is: i = 0 gives 32x32 and
            // i = 10 gives 52x32. It stays even, as the usual 4:2:0 pixel format wants.
            Args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                 << QStringLiteral("testsrc=size=%1x32:rate=5:duration=0.4").arg(32 + 2 * i);
            Maps << QStringLiteral("-map") << QStringLiteral("%1:v").arg(i + 1);
        }
        // The maps have to follow all the inputs: an option given before an input applies to that
        // input, and -map belongs to the output.
        RunFfmpeg(Args + Maps +
                  QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"),
                              QStringLiteral("aac"), QStringLiteral("-metadata:s:a:0"),
                              QStringLiteral("language=fre"), Extra->TwelveStreams});
        Extra->Empty = Extra->Dir.Write(QStringLiteral("empty.webm"), QByteArray());
        Extra->Text = Extra->Dir.Write(QStringLiteral("notes.webm"), "hello, this is only text\nline two\n");
    }
    // The files are let go when the suite ends and not at program exit, where the order in which
    // statics are destroyed would matter.
    static void TearDownTestSuite() { Extra.reset(); }

    void SetUp() override {
        TW_REQUIRE_FIXTURES();
        TW_REQUIRE_TOOL("ffprobe");
        TW_REQUIRE_TOOL("mediainfo");
        engine::TAppParams Params;
        // The defaults go into a local record, and only the library's path found through them is
        // copied to the global one.
        engine::InitAppParams(Params);
        Ffmpeg = engine::GetFFmpegExe(Params);
        Library = engine::GetMediaInfoDll(Params);
        if (Ffmpeg.isEmpty() || Library.isEmpty())
            GTEST_SKIP() << "ffmpeg or libmediainfo.so.0 cannot be located";
        engine::UnloadMediaInfoLib(); // another suite may have bound a fake
        Saved = engine::AppParams.MediaInfoDll;
        engine::AppParams.MediaInfoDll = Library;
    }
    void TearDown() override { engine::AppParams.MediaInfoDll = Saved; }

    // Every value of the record that both peers report, for one file.
    void CompareWithPeers(const QString& File, const TVideoFileInfo& Info) {
        SCOPED_TRACE(File.toStdString());
        const auto& Peers = analysis_tests::PeerReports(File);
        const QJsonObject& Json = Peers.Probe;
        const auto Mi = ParseMediainfo(Peers.Mediainfo);
        ASSERT_FALSE(Mi.empty());
        const TMediainfoSection& General = Mi.front();

        const QJsonObject Format = Json[QStringLiteral("format")].toObject();
        // ffprobe gives seconds and the record holds milliseconds, hence the factor of 1000; a
        // difference of 10 ms is accepted.
        EXPECT_NEAR(Info.Duration, Format[QStringLiteral("duration")].toString().toDouble() * 1000, 10);
        const double Start = Format[QStringLiteral("start_time")].toString().toDouble();
        // The record keeps the start in whole seconds and never below zero: -0.02 gives 0 and 1.6
        // gives 2. nearbyint rounds halves to the even number in the default mode, so 2.5 gives 2.
        EXPECT_EQ(Info.Start, uint32_t(std::max(0.0, std::nearbyint(Start))));
        // Seconds is the playing time without the start offset, as a whole number. Rounding can
        // move it by half a second, and the extra 0.01 covers the duration's own inaccuracy.
        EXPECT_NEAR(double(Info.Seconds), Info.Duration / 1000 - Start, 0.51);
        EXPECT_EQ(Info.Format, General.Get("Format"));
        // Integer division drops the remainder, so 128999 bit/s is expected as 128, not 129.
        EXPECT_EQ(Info.OverallBitrate, General.Get("Overall bit rate").toInt() / 1000);
        // Counts every section but "General", so a menu counts as well as video and audio. This is
        // why the number can be larger than the number of streams ffprobe lists.
        EXPECT_EQ(Info.NumberOfDataStreams, Mi.size() - 1);
        EXPECT_EQ(Info.MenuExists, !OfKind(Mi, "Menu").empty());
        EXPECT_TRUE(Info.MediaInfoFull.startsWith(QStringLiteral("General")));

        const auto JV = JsonStreams(Json, "video"), JA = JsonStreams(Json, "audio");
        const auto MV = OfKind(Mi, "Video"), MA = OfKind(Mi, "Audio");
        // These four are assertions because the loops below use one index for the record, the JSON
        // and the mediainfo sections; with unequal counts they would read past an end.
        ASSERT_EQ(Info.NumberOfVideoStreams, JV.size());
        ASSERT_EQ(Info.NumberOfAudioStreams, JA.size());
        ASSERT_EQ(MV.size(), JV.size());
        ASSERT_EQ(MA.size(), JA.size());

        // The record counts all the streams but has only MaxVideoStreams slots, so the comparison
        // stops at whichever is smaller. The file with eleven videos reaches this limit.
        for (size_t i = 0; i < std::min<size_t>(JV.size(), engine::MaxVideoStreams); ++i) {
            const auto& V = Info.VideoStreams[i];
            SCOPED_TRACE("video " + std::to_string(i));
            EXPECT_TRUE(V.Exists);
            EXPECT_EQ(V.StreamIndex, JV[i][QStringLiteral("index")].toInt());
            EXPECT_EQ(V.Width, JV[i][QStringLiteral("width")].toInt());
            EXPECT_EQ(V.Height, JV[i][QStringLiteral("height")].toInt());
            EXPECT_NEAR(V.FPS, Rational(JV[i][QStringLiteral("r_frame_rate")].toString()), 0.01);
            // Only the start is compared, as the record may go on after the format's name with
            // details such as the colour range.
            EXPECT_TRUE(V.PixelFormat.startsWith(JV[i][QStringLiteral("pix_fmt")].toString()))
                << V.PixelFormat.toStdString();
            // The expected codec is the format with its version after " - " when there is one:
            // "MPEG Video" and "Version 2" give "MPEG Video - Version 2".
            QString Codec = MV[i]->Get("Format");
            if (!MV[i]->Get("Format version").isEmpty())
                Codec += QStringLiteral(" - ") + MV[i]->Get("Format version");
            EXPECT_EQ(V.Codec, Codec);
            // mediainfo does not report a rate for every stream. Without this test a missing one
            // would be read as 0 and compared with whatever the record holds.
            if (!MV[i]->Get("Bit rate").isEmpty()) {
                EXPECT_EQ(V.Bitrate, MV[i]->Get("Bit rate").toInt() / 1000);
            }
            if (!MV[i]->Get("Stream size").isEmpty()) {
                EXPECT_EQ(V.StreamSize, MV[i]->Get("Stream size").toLongLong());
            }
        }
        for (size_t i = 0; i < std::min<size_t>(JA.size(), engine::MaxAudioStreams); ++i) {
            const auto& A = Info.AudioStreams[i];
            SCOPED_TRACE("audio " + std::to_string(i));
            EXPECT_TRUE(A.Exists);
            EXPECT_EQ(A.StreamIndex, JA[i][QStringLiteral("index")].toInt());
            EXPECT_EQ(A.CodecFF, JA[i][QStringLiteral("codec_name")].toString());
            EXPECT_EQ(A.SamplingRate, JA[i][QStringLiteral("sample_rate")].toString().toInt());
            EXPECT_EQ(A.Channels, JA[i][QStringLiteral("channels")].toInt());
            EXPECT_TRUE(A.Codec.startsWith(MA[i]->Get("Format"))) << A.Codec.toStdString();
            const QString Rate = MA[i]->Get("Bit rate");
            if (!Rate.isEmpty()) {
                // Two adjustments, in this order. An odd constant rate goes up to the next even
                // one: 127999 bit/s is cut to 127 and becomes 128. Then, in a file with one stream
                // only (two sections, "General" being one), the overall rate takes its place if it
                // is at least as high, so 128 with an overall 130 is expected as 130.
                int Expected = Rate.toInt() / 1000;
                if (MA[i]->Get("Bit rate mode") == QStringLiteral("CBR") && Expected % 2) ++Expected;
                if (Mi.size() == 2 && Expected <= Info.OverallBitrate)
                    Expected = Info.OverallBitrate; // audio only
                EXPECT_EQ(A.Bitrate, Expected);
            }
            // A stream without tags is no error: looking up a missing key gives an undefined
            // value, and that reads as an empty string. "und" is the code for an undetermined
            // language, so it is left out as well.
            const QString Language = JA[i][QStringLiteral("tags")][QStringLiteral("language")].toString();
            if (!Language.isEmpty() && Language != QStringLiteral("und")) {
                EXPECT_FALSE(A.Language.isEmpty());
                bool Listed = false; // the library's language name is one of the forms --Full lists
                const auto Range = MA[i]->All.equal_range(QStringLiteral("Language"));
                for (auto It = Range.first; It != Range.second; ++It)
                    Listed = Listed || It->second == A.Language;
                EXPECT_TRUE(Listed) << A.Language.toStdString();
            }
        }
    }

    // Static, because gtest makes a new fixture object for each test while these files are shared
    // by the whole suite.
    static inline std::unique_ptr<TExtraFixtures> Extra;
    QString Ffmpeg, Library, Saved;
};

QStringList AllFixtureFiles() {
    QStringList Files;
    for (const auto& F : testing_support::AllMediaFixtures()) Files << testing_support::Fixture(F.Id);
    return Files;
}

TEST_F(RealAnalysis, EveryFixtureMatchesBothPeers) {
    // The peers are given the whole list first, including the file with twelve streams that a
    // later test compares. Without Extra an empty path takes its place.
    analysis_tests::AskPeersAhead(AllFixtureFiles() << (Extra ? Extra->TwelveStreams : QString()));
    for (const auto& F : testing_support::AllMediaFixtures()) {
        const QString File = testing_support::Fixture(F.Id);
        // This call names no library; it depends on the path that SetUp put in the global
        // AppParams.
        const TVideoFileInfo Info = engine::GetVideoFileInfo(File, Ffmpeg);
        EXPECT_EQ(Info.FileName, File);
        EXPECT_EQ(Info.FileSize, QFile(File).size());
        CompareWithPeers(File, Info);
    }
}

TEST_F(RealAnalysis, LanguagesAndMenuOfTheFixturesThatHaveThem) {
    TVideoFileInfo Info =
        engine::GetVideoFileInfo(testing_support::Fixture(EFixture::TwoAudioStreams), Ffmpeg);
    EXPECT_EQ(Info.AudioStreams[0].Language, QStringLiteral("English"));
    EXPECT_EQ(Info.AudioStreams[1].Language, QStringLiteral("German"));
    EXPECT_EQ(Info.AudioStreams[1].Channels, 1);
    Info = engine::GetVideoFileInfo(testing_support::Fixture(EFixture::Chapters), Ffmpeg);
    EXPECT_TRUE(Info.MenuExists);
    Info = engine::GetVideoFileInfo(testing_support::Fixture(EFixture::VideoOnly), Ffmpeg);
    EXPECT_EQ(Info.NumberOfAudioStreams, 0);
    // The one data stream is the video itself, since this number counts every section after
    // "General".
    EXPECT_EQ(Info.NumberOfDataStreams, 1);
}

TEST_F(RealAnalysis, TwelveStreamsFillTenVideoSlotsAndReadTwoDigitIndexes) {
    // A failed encoder run in the suite's set-up does not stop the suite, so the file's existence
    // is checked here before it is read.
    ASSERT_TRUE(Extra && QFile::exists(Extra->TwelveStreams));
    const TVideoFileInfo Info = engine::GetVideoFileInfo(Extra->TwelveStreams, Ffmpeg);
    CompareWithPeers(Extra->TwelveStreams, Info);
    EXPECT_EQ(Info.NumberOfVideoStreams, 11);
    EXPECT_EQ(Info.NumberOfDataStreams, 12);
    // The audio holds stream 0, so the last of the ten slots, 9, holds stream 10, whose width is
    // 32 + 2 * 9 = 50. Stream 11 has no slot and is seen only in the count of eleven.
    EXPECT_EQ(Info.VideoStreams[9].StreamIndex, 10);
    EXPECT_EQ(Info.VideoStreams[9].Width, 50);
    EXPECT_EQ(Info.AudioStreams[0].Language, QStringLiteral("French"));
    EXPECT_TRUE(Info.StreamsStr[11].Str1.startsWith(QStringLiteral("Stream #0:11")));
    EXPECT_FALSE(Info.StreamsStr[12].StreamExists);
}

TEST_F(RealAnalysis, NameOutsideAsciiReachesTheLibrary) {
    testing_support::TempDir Dir;
    // The name mixes a Latin letter, a dash, a character outside the 16-bit range (two QChars) and
    // quotation marks, so a conversion to a narrower character set on the way to the library would
    // lose part of it.
    const QString File = testing_support::CopyFixture(
        EFixture::Mp4H264Aac, Dir.QPath(), QStringLiteral("Zo\u00eb \u2013 \U0001F3B5 \"clip\" 1.mp4"));
    const TVideoFileInfo Info = engine::GetVideoFileInfo(File, Ffmpeg);
    EXPECT_EQ(Info.FileName, File);
    EXPECT_EQ(Info.Format, QStringLiteral("MPEG-4"));
    EXPECT_EQ(Info.VideoStreams[0].Width, 160); // the encoder's report of the same file
    EXPECT_TRUE(Info.MediaInfoFull.contains(QStringLiteral("Zo\u00eb \u2013 \U0001F3B5")))
        << Info.MediaInfoFull.toStdString();
}

// A name that is not UTF-8 (Latin-1, KOI8-R) reaches the library by its bytes: its facts and its
// chapters are read, and the report names the file, not the path the library was handed.
TEST_F(RealAnalysis, NameThatIsNotUtf8ReachesTheLibraryByItsBytes) {
    testing_support::TempDir Dir;
    for (const char* Name : {"caf\xE9.webm", "\xF0\xC5\xD3\xCE\xD1.webm"}) {
        SCOPED_TRACE(Name);
        // The copy is made through std::filesystem with the raw bytes, since these names have no
        // ordinary QString form to go through.
        std::filesystem::copy_file(testing_support::Fixture(EFixture::Chapters).toStdString(), Dir.File(Name));
        const QString File = rtl::FromNative(QByteArray::fromStdString(Dir.File(Name).string()));
        TVideoFileInfo Info;
        // Calls the library's part directly, without an encoder run, so what the record holds
        // below comes from the library.
        engine::ReadMediaInfo(File, Library, Info);
        EXPECT_TRUE(Info.MenuExists);
        EXPECT_EQ(Info.Format, QStringLiteral("WebM"));
        EXPECT_TRUE(Info.MediaInfoFull.contains(QStringLiteral(": ") + File)) << Info.MediaInfoFull.toStdString();
        EXPECT_FALSE(Info.MediaInfoFull.contains(QStringLiteral("/proc/"))) << Info.MediaInfoFull.toStdString();
    }
}

TEST_F(RealAnalysis, EmptyAndNonMediaFilesGiveAnEmptyAnalysis) {
    ASSERT_TRUE(Extra);
    for (const QString& File : {Extra->Empty, Extra->Text}) {
        SCOPED_TRACE(File.toStdString());
        // Both peers agree there is nothing to play.
        const auto Probe =
            testing_support::RunProgram(testing_support::FindTool(QStringLiteral("ffprobe")),
                                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                                         QStringLiteral("json"), QStringLiteral("-show_streams"), File});
        // A non-zero exit shows that ffprobe could not open the file. mediainfo still prints its
        // "General" section for such a file, so there the sign is a missing format.
        EXPECT_NE(Probe.ExitCode, 0);
        const auto Mi = ParseMediainfo(QString::fromUtf8(
            testing_support::RunProgram(QStringLiteral("mediainfo"), {QStringLiteral("--Full"), File}).Out));
        ASSERT_EQ(Mi.size(), 1u);
        EXPECT_TRUE(Mi[0].Get("Format").isEmpty());

        const TVideoFileInfo Info = engine::GetVideoFileInfo(File, Ffmpeg);
        EXPECT_EQ(Info.FileSize, QFile(File).size());
        EXPECT_DOUBLE_EQ(Info.Duration, 0);
        EXPECT_EQ(Info.Seconds, 0u);
        EXPECT_TRUE(Info.Format.isEmpty());
        EXPECT_EQ(Info.NumberOfVideoStreams + Info.NumberOfAudioStreams + Info.NumberOfDataStreams, 0);
        EXPECT_FALSE(Info.StreamsStr[0].StreamExists);
    }
    // Only the file with content reaches the library.
    EXPECT_TRUE(engine::GetVideoFileInfo(Extra->Empty, Ffmpeg).MediaInfoFull.isEmpty());
    EXPECT_TRUE(
        engine::GetVideoFileInfo(Extra->Text, Ffmpeg).MediaInfoFull.startsWith(QStringLiteral("General")));
}

TEST_F(RealAnalysis, WithoutTheLibraryTheEncoderReportStillDescribesTheStreams) {
    // Changing the path is not enough: a library bound by an earlier test would stay in use, so it
    // is let go first. TearDown puts the path back.
    engine::UnloadMediaInfoLib();
    engine::AppParams.MediaInfoDll = QStringLiteral("/nonexistent/libmediainfo.so.0");
    // The report's kinds: a WebM (pixel format with commas, aspect ratio apart), an MP4 (stream ids and
    // rates), FLV (audio first), 3GP (mono), and audio alone.
    for (const EFixture Id : {EFixture::WebmVp9Opus, EFixture::Mp4H264Aac, EFixture::Flv, EFixture::ThreeGp,
                              EFixture::AudioMp3}) {
        const QString File = testing_support::Fixture(Id);
        SCOPED_TRACE(File.toStdString());
        const QJsonObject& Json = analysis_tests::PeerReports(File).Probe;
        const TVideoFileInfo Info = engine::GetVideoFileInfo(File, Ffmpeg);
        EXPECT_TRUE(Info.MediaInfoFull.isEmpty());
        EXPECT_TRUE(Info.Format.isEmpty());
        // This count comes from the library alone and stays 0, while the video and audio counts
        // below come from the encoder's report and have to be right without it.
        EXPECT_EQ(Info.NumberOfDataStreams, 0);
        EXPECT_NEAR(Info.Duration,
                    Json[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble() * 1000,
                    10);

        const auto JV = JsonStreams(Json, "video"), JA = JsonStreams(Json, "audio");
        ASSERT_EQ(Info.NumberOfVideoStreams, JV.size());
        ASSERT_EQ(Info.NumberOfAudioStreams, JA.size());
        // Unlike CompareWithPeers, these loops are not limited to the number of slots, so a file
        // added to the list above must not have more streams than the record has room for.
        for (size_t i = 0; i < JV.size(); ++i) {
            const auto& V = Info.VideoStreams[i];
            EXPECT_EQ(V.Width, JV[i][QStringLiteral("width")].toInt());
            EXPECT_EQ(V.Height, JV[i][QStringLiteral("height")].toInt());
            EXPECT_NEAR(V.FPS, Rational(JV[i][QStringLiteral("r_frame_rate")].toString()), 0.01);
            // Without the library the codec is the encoder's own text, which begins with the name
            // ffprobe uses and may go on with a profile.
            EXPECT_TRUE(V.Codec.startsWith(JV[i][QStringLiteral("codec_name")].toString()))
                << V.Codec.toStdString();
            const QString Rate = JV[i][QStringLiteral("bit_rate")].toString();
            if (!Rate.isEmpty()) {
                EXPECT_EQ(V.Bitrate, Rate.toInt() / 1000); // the stream's own rate
            }
            EXPECT_GT(V.Frames, 0u);
        }
        for (size_t i = 0; i < JA.size(); ++i) {
            const auto& A = Info.AudioStreams[i];
            EXPECT_EQ(A.CodecFF, JA[i][QStringLiteral("codec_name")].toString());
            EXPECT_EQ(A.Channels, JA[i][QStringLiteral("channels")].toInt());
            EXPECT_EQ(A.SamplingRate, 0); // only the library reports it
        }
    }
}

// Every field of a record as "name=value", so that a comparison of two records names what differs.
QStringList Fields(const TVideoFileInfo& I) {
    QStringList F;
    // Turns one value into text by its type. Seventeen significant digits are enough to tell any
    // two doubles apart, so a difference in the last bit still shows. What is neither a string nor
    // floating goes through int64_t, flags included, which print as 0 or 1.
    auto add = [&](const QString& Name, const auto& V) {
        using T = std::decay_t<decltype(V)>;
        if constexpr (std::is_same_v<T, QString>)
            F << Name + u'=' + V;
        else if constexpr (std::is_floating_point_v<T>)
            F << Name + u'=' + QString::number(V, 'g', 17);
        else
            F << Name + u'=' + QString::number(int64_t(V));
    };
// The macro takes the label from the field's own name, so label and value cannot drift apart. A
// field added to the record has to be added here too, or a difference in it will not be named.
#define TW_FIELD(Prefix, Record, Field) add(Prefix + QStringLiteral(#Field), Record.Field)
    const QString Top;
    for (const auto& [Name, Value] : {std::pair{"FileName", &I.FileName}, {"DurationStr", &I.DurationStr},
                                      {"Format", &I.Format}, {"FormatInfo", &I.FormatInfo},
                                      {"EncodedApplication", &I.EncodedApplication}, {"MediaInfoFull", &I.MediaInfoFull}})
        add(QString::fromLatin1(Name), *Value);
    TW_FIELD(Top, I, FileSize);
    TW_FIELD(Top, I, Seconds);
    TW_FIELD(Top, I, Duration);
    TW_FIELD(Top, I, Start);
    TW_FIELD(Top, I, OverallBitrate);
    TW_FIELD(Top, I, NumberOfAudioStreams);
    TW_FIELD(Top, I, NumberOfVideoStreams);
    TW_FIELD(Top, I, NumberOfDataStreams);
    TW_FIELD(Top, I, MenuExists);
    TW_FIELD(Top, I, ChapterCount);
    // Unused slots are listed as well, so a value left behind in a slot that should be empty shows
    // up as a difference.
    for (size_t i = 0; i < I.StreamsStr.size(); ++i) {
        const QString P = QStringLiteral("line %1 ").arg(i);
        TW_FIELD(P, I.StreamsStr[i], StreamExists);
        TW_FIELD(P, I.StreamsStr[i], Str1);
    }
    for (size_t i = 0; i < I.VideoStreams.size(); ++i) {
        const QString P = QStringLiteral("video %1 ").arg(i);
        const auto& V = I.VideoStreams[i];
        TW_FIELD(P, V, Exists), TW_FIELD(P, V, Codec), TW_FIELD(P, V, CodecID), TW_FIELD(P, V, Profile);
        TW_FIELD(P, V, PixelFormat), TW_FIELD(P, V, DAR), TW_FIELD(P, V, DARStr), TW_FIELD(P, V, ScanType);
        TW_FIELD(P, V, Width), TW_FIELD(P, V, Height), TW_FIELD(P, V, Bitrate), TW_FIELD(P, V, FPS);
        TW_FIELD(P, V, BitsPerPixel), TW_FIELD(P, V, Frames), TW_FIELD(P, V, StreamSize), TW_FIELD(P, V, StreamSizeStr);
        TW_FIELD(P, V, StreamSizeInPercent), TW_FIELD(P, V, EncodedLibrary), TW_FIELD(P, V, StreamIndex);
    }
    for (size_t i = 0; i < I.AudioStreams.size(); ++i) {
        const QString P = QStringLiteral("audio %1 ").arg(i);
        const auto& A = I.AudioStreams[i];
        TW_FIELD(P, A, Exists), TW_FIELD(P, A, Codec), TW_FIELD(P, A, CodecID), TW_FIELD(P, A, CodecFF);
        TW_FIELD(P, A, Profile), TW_FIELD(P, A, SamplingRate), TW_FIELD(P, A, Channels), TW_FIELD(P, A, ChannelsStr);
        TW_FIELD(P, A, BitsPerSample), TW_FIELD(P, A, Frames), TW_FIELD(P, A, Bitrate), TW_FIELD(P, A, BitrateMode);
        TW_FIELD(P, A, Language), TW_FIELD(P, A, VideoDelay), TW_FIELD(P, A, StreamSize), TW_FIELD(P, A, StreamSizeStr);
        TW_FIELD(P, A, StreamSizeInPercent), TW_FIELD(P, A, EncodedLibrary), TW_FIELD(P, A, StreamIndex);
        TW_FIELD(P, A, DurationMs);
    }
    for (size_t i = 0; i < I.Chapters.size(); ++i) {
        const QString P = QStringLiteral("chapter %1 ").arg(i);
        const auto& C = I.Chapters[i];
        TW_FIELD(P, C, Title), TW_FIELD(P, C, IDStr), TW_FIELD(P, C, StartTimeStr), TW_FIELD(P, C, EndTimeStr);
        TW_FIELD(P, C, StartTimeMs), TW_FIELD(P, C, EndTimeMs), TW_FIELD(P, C, DurationMs), TW_FIELD(P, C, Exists);
    }
#undef TW_FIELD
    return F;
}

// The fields in which a record read with other files differs from the one read alone, a line each.
std::string DifferingFields(const TVideoFileInfo& Together, const TVideoFileInfo& Alone) {
    // The lists are compared by position, which works because one function builds both in the same
    // order. Equal records give an empty text; otherwise a line reads like "Seconds=2  (alone:
    // Seconds=3)".
    const QStringList Got = Fields(Together), Want = Fields(Alone);
    QStringList Differ;
    for (qsizetype k = 0; k < Got.size(); ++k)
        if (Got[k] != Want[k]) Differ << Got[k] + QStringLiteral("  (alone: ") + Want[k] + u')';
    return Differ.join(u'\n').toStdString();
}

// One run of the encoder over several files gives each the record its own run gives: stream lines
// numbered as the only input's (two-digit input and stream numbers among them), and the files after
// one the encoder cannot open (an empty file, text, a file gone) read on a run of their own.
TEST_F(RealAnalysis, SeveralFilesInOneEncoderRunGiveTheRecordsOfEachAlone) {
    ASSERT_TRUE(Extra);
    std::vector<QString> Files;
    for (const auto& F : testing_support::AllMediaFixtures()) {
        Files.push_back(testing_support::Fixture(F.Id));
        // The text file becomes entry 2, after two fixtures, and the missing file entry 4, after
        // the third. Each has readable files on both sides, so the run has to be taken up again
        // after each failure.
        if (Files.size() == 2) Files.push_back(Extra->Text);
        if (Files.size() == 4) Files.push_back(Extra->Dir.QFile(QStringLiteral("gone.webm")));
    }
    while (Files.size() < 11) Files.push_back(QString(Files[Files.size() % 2]));
    // The padding above repeats the first two files in turn until there are eleven entries,
    // however few fixtures there are. The same file may thus appear several times in one call.
    const size_t Twelve = Files.size(); // input 11 or later: two-digit input numbers
    Files.push_back(Extra->TwelveStreams);
    // The empty file stands before a readable one on purpose: the last entry is reached only if
    // reading goes on after it.
    Files.push_back(Extra->Empty);
    Files.push_back(testing_support::Fixture(EFixture::Chapters));
    const QString Library = engine::AppParams.MediaInfoDll;
    // Readings owns the objects and Libraries only points at them, in the order of Files. Readings
    // therefore has to live until GetVideoFileInfos returns.
    std::vector<std::unique_ptr<engine::TPendingMediaInfo>> Readings;
    std::vector<engine::TPendingMediaInfo*> Libraries;
    for (const QString& File : Files) {
        Readings.push_back(std::make_unique<engine::TPendingMediaInfo>(File, Library, false));
        Libraries.push_back(Readings.back().get());
    }
    const std::vector<TVideoFileInfo> Together = engine::GetVideoFileInfos(Files, Ffmpeg, Libraries);
    ASSERT_EQ(Together.size(), Files.size());
    for (size_t i = 0; i < Files.size(); ++i) {
        SCOPED_TRACE(Files[i].toStdString());
        // Comparing the text of differences with "" makes a failure print the fields that differ,
        // where a plain comparison of records would only say that they do.
        EXPECT_EQ(DifferingFields(Together[i], engine::GetVideoFileInfo(Files[i], Ffmpeg)), "");
    }
    EXPECT_TRUE(Together[Twelve].StreamsStr[11].Str1.startsWith(QStringLiteral("Stream #0:11")));
    EXPECT_GT(Together.back().NumberOfVideoStreams, 0);
}

// A file listed (the library's values alone, into an empty record) and then converted (the encoder's
// report, then the library's values): the conversion takes the listing's reading of the unchanged file
// and gets the record a fresh reading gives.
TEST_F(RealAnalysis, ConversionAfterListingGivesTheRecordOfAFreshReading) {
    // The limit is global, so it is remembered here and put back at the end. The loop also sets it
    // again for each file, because the fresh reading at the end of each pass leaves it at 0.
    const size_t Limit = engine::MediaInfoSnapshotLimit();
    for (const EFixture Id : {EFixture::Mp4H264Aac, EFixture::TwoAudioStreams}) {
        const QString File = testing_support::Fixture(Id);
        SCOPED_TRACE(File.toStdString());
        // Starts with no readings kept, so the one looked for below can only come from this
        // listing.
        engine::ForgetMediaInfoSnapshots();
        engine::SetMediaInfoSnapshotLimit(Limit);
        TVideoFileInfo Listed;
        engine::TPendingMediaInfo(File, Library, false).Apply(Listed);
        engine::TFileIdentity Identity;
        ASSERT_TRUE(engine::ReadSettledFileIdentity(File, Identity));
        // Shows that the listing really left a reading behind. Without this check the test would
        // also pass if the conversion simply opened the file again.
        EXPECT_NE(engine::FindMediaInfoSnapshot(File, Library, Identity), nullptr);
        const TVideoFileInfo Converted = engine::GetVideoFileInfo(File, Ffmpeg, Library);
        engine::SetMediaInfoSnapshotLimit(0); // the file is opened again
        const TVideoFileInfo Fresh = engine::GetVideoFileInfo(File, Ffmpeg, Library);
        EXPECT_EQ(DifferingFields(Converted, Fresh), "");
        // The record's own comparison backs up the list of fields, which covers only those named
        // in Fields.
        EXPECT_TRUE(Converted == Fresh);
    }
    engine::SetMediaInfoSnapshotLimit(Limit);
}

// Joins a list's lines with '|' so that a whole report fits in one expected string. An empty line
// shows as "||".
QString text(const rtl::TStringList& L) {
    QStringList Out;
    for (int i = 0; i < L.Count(); ++i) Out << L.Strings(i);
    return Out.join(u'|');
}

// The cut of one run's report: each input's block and what was printed while it was opened, a tag
// value that reads like a block's head staying in its block, a stream indented deeper (in a program)
// renumbered too, and the input after the last block the one
// that failed.
TEST(EncoderReports, EachInputGetsItsBlockNumberedAsTheOnlyOne) {
    rtl::TStringList Lines;
    for (const char* Line : {"banner", "Input #0, wav, from 'a.wav':", "  Duration: 00:00:01.00, bitrate: 1 kb/s",
                             "  Stream #0:0: Audio: pcm_s16le", "[mp3 @ 0x1] warning", "Input #1, mp3, from 'b.mp3':",
                             "    title           : Input #7, x", "  Stream #1:0: Audio: mp3", "    Stream #1:1: Audio: mp3",
                             "Input #2, mp3, from 'c.mp3':", "  Stream #2:12[0x2](eng): Audio: mp3",
                             "d.webm: Invalid data found when processing input"})
        Lines.Add(QString::fromUtf8(Line));
    const std::vector<QString> Names{"a.wav", "b.mp3", "c.mp3", "d.webm"};
    std::vector<rtl::TStringList> Reports(4);
    // Reports has to hold one list for each name before the call. The result counts the inputs
    // that were opened, so 3 is also the index of the one that failed, d.webm.
    ASSERT_EQ(engine::SplitEncoderReports(&Lines, Names, Reports), 3u);
    EXPECT_EQ(text(Reports[0]), "banner|Input #0, wav, from 'a.wav':|  Duration: 00:00:01.00, bitrate: 1 kb/s|"
                                "  Stream #0:0: Audio: pcm_s16le");
    EXPECT_EQ(text(Reports[1]), "[mp3 @ 0x1] warning|Input #0, mp3, from 'b.mp3':|    title           : Input #7, x|"
                                "  Stream #0:0: Audio: mp3|    Stream #0:1: Audio: mp3");
    // Only the input's number changes; the stream's number 12, its id and its language stay.
    EXPECT_EQ(text(Reports[2]), "Input #0, mp3, from 'c.mp3':|  Stream #0:12[0x2](eng): Audio: mp3");
    EXPECT_EQ(text(Reports[3]), "d.webm: Invalid data found when processing input");
    // A block out of order ends the cut.
    std::vector<rtl::TStringList> Again(4);
    rtl::TStringList Odd;
    // The head says input 1 where input 0 has to come first, so nothing counts as opened.
    Odd.Add(QStringLiteral("Input #1, wav, from 'a.wav':"));
    EXPECT_EQ(engine::SplitEncoderReports(&Odd, Names, Again), 0u);
}

// One run of the encoder over a stereo file whose name holds a line feed and mono files after it: each
// file keeps its own streams, as a run on it alone gives them.
TEST(EncoderReports, ANameWithALineFeedKeepsItsOwnStreams) {
    TW_REQUIRE_FIXTURES();
    testing_support::TempDir Dir;
    const QString Ffmpeg = testing_support::FfmpegPath();
    // The file with the broken name comes first, so its wrapped head is followed by other inputs
    // whose lines could be mistaken for its own.
    std::vector<QString> Files{testing_support::CopyFixture(EFixture::WebmVp9Opus, Dir.QPath(), "a\nbad.webm")};
    for (int i = 1; i <= 4; ++i)
        Files.push_back(testing_support::CopyFixture(EFixture::Mono, Dir.QPath(), QString("n%1.webm").arg(i, 2, 10, QChar('0'))));
    std::vector<std::unique_ptr<engine::TPendingMediaInfo>> Readings; // no library: the encoder's report alone
    std::vector<engine::TPendingMediaInfo*> Libraries;
    for (const QString& File : Files) {
        Readings.push_back(std::make_unique<engine::TPendingMediaInfo>(File, QString(), false));
        Libraries.push_back(Readings.back().get());
    }
    const std::vector<TVideoFileInfo> Together = engine::GetVideoFileInfos(Files, Ffmpeg, Libraries);
    ASSERT_EQ(Together.size(), Files.size());
    for (size_t i = 0; i < Files.size(); ++i) {
        SCOPED_TRACE(Files[i].toStdString());
        EXPECT_EQ(Together[i].NumberOfAudioStreams, 1);
        // The first file is stereo and the others mono, so a block given to the wrong file shows
        // in the channel count.
        EXPECT_EQ(Together[i].AudioStreams[0].Channels, i == 0 ? 2 : 1);
        EXPECT_EQ(DifferingFields(Together[i], engine::GetVideoFileInfo(Files[i], Ffmpeg, QString())), "");
    }
}

// A line feed in a name breaks its block's head over several lines of the report: the block goes on
// after them, whatever they read like, and the next input's lines stay its own.
struct TWrappedHeadCase {
    // Becomes part of the generated test's name, so it may hold only letters, digits and
    // underscores.
    const char* Name;
    std::vector<const char*> Names;
    std::vector<const char*> Lines;
    std::vector<const char*> Reports; // each input's lines joined by '|'
    // How many inputs are opened. When it is less than the number of names, it is also the index
    // of the input that failed.
    size_t Opened;
};

class WrappedHeads : public ::testing::TestWithParam<TWrappedHeadCase> {};

TEST_P(WrappedHeads, KeepEachBlockWithItsInput) {
    const TWrappedHeadCase& c = GetParam();
    rtl::TStringList Lines;
    for (const char* Line : c.Lines) Lines.Add(QString::fromUtf8(Line));
    std::vector<QString> Names;
    for (const char* Name : c.Names) Names.push_back(QString::fromUtf8(Name));
    std::vector<rtl::TStringList> Reports(Names.size());
    EXPECT_EQ(engine::SplitEncoderReports(&Lines, Names, Reports), c.Opened);
    // A case needs an expected report for every name, including an input that fails; a shorter
    // list would be read past its end.
    for (size_t k = 0; k < Names.size(); ++k) EXPECT_EQ(text(Reports[k]), QString::fromUtf8(c.Reports[k])) << "input " << k;
}

// In HeadInsideTheName the middle file's name ends with text shaped like a head. The line "Input
// #2, mp3, from 'y.mp3':':" has one "':" from the name and a second that closes the real head of
// input 1. The line therefore stays in that block, and only the later head naming z.mp3 opens
// input 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrappedHeads,
    ::testing::Values(
        TWrappedHeadCase{"OneLineFeed",
                         {"a\nbad.webm", "m.webm"},
                         {"Input #0, matroska,webm, from 'a", "bad.webm':", "  Stream #0:0: Audio: opus, 48000 Hz, stereo",
                          "Input #1, matroska,webm, from 'm.webm':", "  Stream #1:0: Audio: vorbis, 22050 Hz, mono"},
                         {"Input #0, matroska,webm, from 'a|bad.webm':|  Stream #0:0: Audio: opus, 48000 Hz, stereo",
                          "Input #0, matroska,webm, from 'm.webm':|  Stream #0:0: Audio: vorbis, 22050 Hz, mono"},
                         2},
        // An empty line, and a line that reads like the next block's head, inside the name.
        TWrappedHeadCase{"HeadInsideTheName",
                         {"m.webm", "x\n\nInput #2, mp3, from 'y.mp3':", "z.mp3"},
                         {"Input #0, mp3, from 'm.webm':", "  Stream #0:0: Audio: mp3", "Input #1, mp3, from 'x", "",
                          "Input #2, mp3, from 'y.mp3':':", "  Stream #1:0: Audio: mp3, 44100 Hz, stereo",
                          "[mp3 @ 0x2] warning", "Input #2, mp3, from 'z.mp3':", "  Stream #2:0: Audio: mp3, 44100 Hz, mono"},
                         {"Input #0, mp3, from 'm.webm':|  Stream #0:0: Audio: mp3",
                          "Input #0, mp3, from 'x||Input #2, mp3, from 'y.mp3':':|  Stream #0:0: Audio: mp3, 44100 Hz, stereo",
                          "[mp3 @ 0x2] warning|Input #0, mp3, from 'z.mp3':|  Stream #0:0: Audio: mp3, 44100 Hz, mono"},
                         3},
        // The input that fails names itself over two lines too: both are its report.
        TWrappedHeadCase{"TheFailingInputWraps",
                         {"a.wav", "b\nc.webm"},
                         {"Input #0, wav, from 'a.wav':", "  Stream #0:0: Audio: pcm_s16le", "b",
                          "c.webm: Invalid data found when processing input"},
                         {"Input #0, wav, from 'a.wav':|  Stream #0:0: Audio: pcm_s16le",
                          "b|c.webm: Invalid data found when processing input"},
                         1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
