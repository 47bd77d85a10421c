// Chapter rows through a whole conversion run with the real encoder: each output is its chapter's range
// alone, holds no chapter table of the source, and is tagged as the metadata panel says. The outputs are
// read back with mutagen and ffprobe.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include "app/engine/Conversion.h"
#include "app/engine/Metadata.h"
#include "app/engine/Procs.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"

namespace {

using namespace engine;

// Both times are in milliseconds, the unit of the metadata file's TIMEBASE=1/1000 and of the file
// row's range, so the numbers go into both unscaled.
struct TChapter {
    const char* Title;
    int StartMs, EndMs;
};
// The ranges touch and together fill the 3 s of the generated tone. A change here also touches the
// tone's duration, the "-ss 2.000" and "-t 1.000" expected of the last row, and the 1 s expected
// of each output.
const TChapter Chapters[] = {{"Opening", 0, 1000}, {"Middle", 1000, 2000}, {"Closing", 2000, 3000}};
// Differs from the three chapter titles, so that a TIT2 frame shows whether the title came from
// the file or from the chapter.
const QString FileTitle = QStringLiteral("The Whole Thing");

// Every ID3v2 frame of an MP3 as mutagen reads it: {"TIT2": "...", "CHAP:ch0": "0..7", ...}.
QJsonObject MutagenFrames(const QString& File) {
    // The script takes the file name as sys.argv[1], so the name needs no quoting inside the
    // Python text. Frames without text are listed with an empty value, which keeps a frame such as
    // a chapter table visible by its key.
    const auto r = testing_support::RunProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json, sys, mutagen.id3\n"
                        "tags = mutagen.id3.ID3(sys.argv[1])\n"
                        "out = {}\n"
                        "for key, frame in tags.items():\n"
                        "    if key.startswith('CHAP'): out[key] = '%d..%d' % (frame.start_time, frame.end_time)\n"
                        "    elif hasattr(frame, 'text'): out[key] = str(frame.text[0])\n"
                        "    else: out[key] = ''\n"
                        "print(json.dumps(out))\n"),
         File});
    // EXPECT, because ASSERT cannot be used in a function that returns a value. If the script
    // fails, output that is not JSON gives an empty object, and the callers' title checks then
    // fail as well.
    EXPECT_TRUE(r.Ok()) << r.Describe();
    return QJsonDocument::fromJson(r.Out).object();
}

class ChapterRun : public ::testing::Test {
protected:
    // A WebM of three one-second chapters and a title of its own, made once.
    static void SetUpTestSuite() {
        const QString ffmpeg = FindTool();
        // Without the encoder Source stays empty; SetUp asks for the same tool before it puts
        // Source into a row.
        if (ffmpeg.isEmpty()) return;
        Dir = std::make_unique<testing_support::TempDir>();
        QString meta = QStringLiteral(";FFMETADATA1\ntitle=%1\n").arg(FileTitle);
        for (const TChapter& c : Chapters)
            meta += QStringLiteral("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\ntitle=%3\n")
                        .arg(c.StartMs)
                        .arg(c.EndMs)
                        .arg(QString::fromLatin1(c.Title));
        const QString metaFile = Dir->Write(QStringLiteral("chapters.txt"), meta.toUtf8());
        Source = Dir->QFile(QStringLiteral("talk.webm"));
        // Input 0 is the tone and input 1 the metadata file: the sound is mapped from the first,
        // the title and the chapters from the second.
        const auto made = testing_support::RunProgram(
            ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-i",
                     metaFile, "-map", "0:a", "-map_metadata", "1", "-map_chapters", "1", "-c:a", "libopus", Source});
        ASSERT_TRUE(made.Ok()) << made.Describe();
    }
    // Dir is static and would otherwise live until the program ends.
    static void TearDownTestSuite() { Dir.reset(); }
    static QString FindTool() { return testing_support::FindTool(QStringLiteral("ffmpeg")); }

    void SetUp() override {
        TW_REQUIRE_TOOL("ffmpeg");
        TW_REQUIRE_TOOL("ffprobe");
        TW_REQUIRE_TOOL("/usr/bin/python3", "import mutagen");
        InitAppParams(Params);
        Params.ffmpeg = FindTool();
        Params.RunParams.bAutoConvert = true;
        Params.RunParams.OutDir = Out.QPath();
        // The three rows name the same source and differ in range, title and number; the numbers
        // are the texts "1" to "3".
        for (size_t i = 0; i < std::size(Chapters); ++i) {
            TFileRow row;
            row.Info = TFileRowInfo{Source, true, Chapters[i].StartMs, Chapters[i].EndMs,
                                    QString::fromLatin1(Chapters[i].Title), QString::number(i + 1)};
            Rows.Rows.push_back(row);
        }
    }

    // The three chapter rows converted to MP3 with the panel's tags; the outputs in chapter order.
    QStringList Convert(const TTagPanel& Tags) {
        TConversionView view;
        TConversionRun run(Panel, Rows, view, Params);
        run.ErrorOutput = [](const String& Text) { ADD_FAILURE() << Text.toStdString(); };
        // The tag step is built from the run's own EncodingParams, so it can be made only after
        // the run and has to be in place before Execute.
        run.TagStep = MakeTagStep(Tags, Rows, run.EncodingParams);
        const TRunResult result = run.Execute();
        // These checks do not stop the function, so each caller asserts the number of outputs
        // again before it indexes them.
        EXPECT_EQ(result.ExitStatus(), 0);
        EXPECT_EQ(result.Outputs.size(), qsizetype(std::size(Chapters)));
        // Copied out because the run ends with this function. After three rows it holds the
        // command line of the last one, chapter 2000 to 3000.
        LastParams = run.EncodingParams.Params_OnePass;
        return result.Outputs;
    }

    // Shared by the tests of the suite, since making the WebM once is enough. The members below
    // that are not static are new for each test, so each test writes to its own output folder.
    static inline std::unique_ptr<testing_support::TempDir> Dir;
    static inline QString Source;
    testing_support::TempDir Out;
    TAppParams Params;
    TEncoderPanel Panel;
    TFileRows Rows;
    String LastParams;
};

// Copying the tags from the source gives every chapter the file's own title, as a copy does.
TEST_F(ChapterRun, EachOutputIsItsRangeAloneWithoutTheSourcesChapters) {
    const QStringList outputs = Convert(TTagPanel());
    ASSERT_EQ(outputs.size(), qsizetype(std::size(Chapters)));
    // The blank after each number makes it match as a whole argument: start 2000 ms gives "-ss
    // 2.000 ", and 3000 - 2000 gives "-t 1.000 ".
    EXPECT_TRUE(LastParams.contains(QStringLiteral("-ss 2.000 ")) && LastParams.contains(QStringLiteral("-t 1.000 ")) &&
                LastParams.contains(QStringLiteral(" -map_chapters -1 ")))
        << LastParams.toStdString();
    for (size_t i = 0; i < std::size(Chapters); ++i) {
        const QString& out = outputs[qsizetype(i)];
        SCOPED_TRACE(out.toStdString());
        // The number is padded to two digits, so the first output ends with "talk - 01 -
        // Opening.mp3".
        EXPECT_TRUE(out.endsWith(QStringLiteral("talk - %1 - %2.mp3").arg(i + 1, 2, 10, QChar(u'0')).arg(Chapters[i].Title)));
        const QJsonDocument probe = testing_support::FfprobeJson(out);
        EXPECT_EQ(probe["chapters"].toArray().size(), 0);
        // ffprobe gives the duration as a JSON string, hence the detour through toString. The
        // tolerance leaves room for MP3's whole frames and encoder padding.
        EXPECT_NEAR(probe["format"]["duration"].toString().toDouble(), 1.0, 0.1);
        const QJsonObject frames = MutagenFrames(out);
        // Compared by prefix, because the keys of these frames carry an element id after the
        // colon, as in "CHAP:ch0".
        for (const QString& key : frames.keys())
            EXPECT_FALSE(key.startsWith(QStringLiteral("CHAP")) || key.startsWith(QStringLiteral("CTOC")))
                << key.toStdString() << " " << frames[key].toString().toStdString();
        EXPECT_EQ(frames["TIT2"].toString(), FileTitle);
    }
}

// The panel's own tags: an empty title gives each output its chapter's title, and numbering its number.
TEST_F(ChapterRun, CustomTagsNameAndNumberEachChapter) {
    // The title is left unset on purpose; that is what lets the chapter's title take its place.
    TTagPanel tags;
    tags.Mode = tmAddCustom;
    tags.edTagArtist = QStringLiteral("Speaker");
    tags.chTagAutoNumbering = true;
    const QStringList outputs = Convert(tags);
    ASSERT_EQ(outputs.size(), qsizetype(std::size(Chapters)));
    for (size_t i = 0; i < std::size(Chapters); ++i) {
        SCOPED_TRACE(outputs[qsizetype(i)].toStdString());
        const QJsonObject frames = MutagenFrames(outputs[qsizetype(i)]);
        EXPECT_EQ(frames["TIT2"].toString(), QString::fromLatin1(Chapters[i].Title));
        // The whole text is compared, so a track number with a total, such as "1/3", would fail.
        EXPECT_EQ(frames["TRCK"].toString(), QString::number(i + 1));
        EXPECT_EQ(frames["TPE1"].toString(), QStringLiteral("Speaker"));
        EXPECT_FALSE(frames.contains(QStringLiteral("CHAP:ch0")));
        EXPECT_FALSE(frames.contains(QStringLiteral("CTOC:toc")));
    }
}

} // namespace
