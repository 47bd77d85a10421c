// The tag handoff: the panel's fields, the keep marker, auto-numbering, and tags copied from a tagged
// source read back by mutagen.
#include "app/engine/Metadata.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QFile>

#include <sys/stat.h>

#include <cerrno>

#include "tests/support/FileSizeLimit.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"

namespace {

using engine::String;
using testing_support::EFixture;
using testing_support::TempDir;

// The ID3 frames mutagen reads, as "ID=text".
QStringList MutagenFrames(const QString& File) {
    const auto run = testing_support::RunProgram(
        "/usr/bin/python3",
        {"-c",
         "import sys, json, mutagen.id3\n"
         "try:\n    t = mutagen.id3.ID3(sys.argv[1])\nexcept mutagen.id3.ID3NoHeaderError:\n    t = {}\n"
         "print(json.dumps({k[:4]: str(v) for k, v in t.items() if k[:4] in "
         "('TIT2','TPE1','TALB','TCON','TDRC','TRCK','COMM','TENC','TSSE','TCOM')}))",
         File});
    if (!run.Ok()) {
        ADD_FAILURE() << run.Describe() << run.Err.toStdString();
        return {};
    }
    const QJsonObject o = QJsonDocument::fromJson(run.Out).object();
    QStringList frames;
    for (auto it = o.begin(); it != o.end(); ++it) frames << it.key() + u'=' + it.value().toString();
    frames.sort();
    return frames;
}

QByteArray FileBytes(const QString& File) {
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
bool HasID3v2(const QString& File) { return FileBytes(File).startsWith("ID3"); }
bool HasID3v1(const QString& File) {
    const QByteArray b = FileBytes(File);
    return b.size() >= 128 && b.mid(b.size() - 128, 3) == "TAG";
}

class TagHandoff : public ::testing::Test {
protected:
    void SetUp() override {
        TW_REQUIRE_FIXTURES();
        TW_REQUIRE_TOOL("/usr/bin/python3", "import mutagen");
        // An MP3 without tags of its own, as the encoder writes with -map_metadata -1.
        Mp3 = Dir.QFile("out.mp3");
        const auto made = testing_support::RunProgram(
            testing_support::FfmpegPath(), {"-v", "error", "-i", testing_support::Fixture(EFixture::AudioMp3), "-map_metadata",
                                            "-1", "-c", "copy", "-write_xing", "0", Mp3});
        ASSERT_TRUE(made.Ok()) << made.Describe();
        // A tagged source: ID3v2 as ffmpeg writes it, with a composer beyond the ten common fields.
        Source = Dir.QFile("source.mp3");
        QStringList args{"-v", "error", "-i", testing_support::Fixture(EFixture::AudioMp3), "-c", "copy",
                         "-metadata", "composer=Anna Composer"};
        for (const auto& [key, value] : testing_support::FixtureInfo(EFixture::TaggedMp4).Tags)
            args << "-metadata" << key + u'=' + value;
        const auto tagged = testing_support::RunProgram(testing_support::FfmpegPath(), args << Source);
        ASSERT_TRUE(tagged.Ok()) << tagged.Describe();
    }
    TempDir Dir;
    QString Mp3, Source;
};

TEST_F(TagHandoff, CopiesTheSourcesTagsIntoTheOutput) {
    ASSERT_TRUE(engine::CopyTags(Source, Mp3, engine::TagKindAutomatic));
    const QStringList frames = MutagenFrames(Mp3);
    for (const char* f : {"TALB=Test Pressings", "TCON=Ambient", "TDRC=2021", "TIT2=Fixture Tone", "TPE1=Zoë Quartet",
                          "TRCK=3/12"})
        EXPECT_TRUE(frames.contains(QString::fromUtf8(f))) << f << " in " << frames.join('|').toStdString();
    engine::TTagRec rec;
    engine::ReadTagsFromFile(Mp3, rec);
    EXPECT_EQ(rec.Artist, "Zoë Quartet");
    EXPECT_EQ(rec.Title, "Fixture Tone");
    EXPECT_FALSE(engine::CopyTags(Dir.QFile("missing.mp4"), Mp3, engine::TagKindAutomatic));
    EXPECT_FALSE(engine::CopyTags(Source, Dir.QFile("missing.mp3"), engine::TagKindAutomatic));
    EXPECT_FALSE(QFile::exists(Dir.QFile("missing.mp3")));
    // A source without tags the library reads leaves the output's tags as they are.
    EXPECT_FALSE(engine::CopyTags(Dir.Write("unread.webm", "not a media file"), Mp3, engine::TagKindAutomatic));
    EXPECT_EQ(MutagenFrames(Mp3), frames);
}

TEST_F(TagHandoff, CopiesFromAnMp4SourceOnceTheLibraryReadsIt) {
    engine::TTagRec rec;
    engine::ReadTagsFromFile(testing_support::Fixture(EFixture::TaggedMp4), rec);
    if (rec.Title.isEmpty()) GTEST_SKIP() << "the tag library reads no MP4 tags yet";
    ASSERT_TRUE(engine::CopyTags(testing_support::Fixture(EFixture::TaggedMp4), Mp3, engine::TagKindAutomatic));
    EXPECT_TRUE(MutagenFrames(Mp3).contains("TIT2=Fixture Tone"));
}

TEST_F(TagHandoff, ThePanelsTagsWithFileNameAndKeepMarker) {
    ASSERT_TRUE(engine::CopyTags(Source, Mp3, engine::TagKindID3v2));
    engine::TFileRows rows;
    rows.Rows.resize(7);
    engine::TTagPanel panel;
    panel.Mode = engine::tmAddCustom;
    panel.cbMP3TagsToWrite = engine::mtID3v2;
    panel.edTagTitle = "<FILE_NAME> - live";
    panel.edTagArtist = QString::fromUtf16(engine::KeepTagMarker); // keeps the copied artist
    panel.edTagAlbum = "<@copy>";                                  // not the marker: written as text
    panel.chTagAutoNumbering = true;
    panel.chTagAddEncoderInfo = true;
    ASSERT_TRUE(engine::AddTag(panel, "/music/concert.webm", Mp3, rows, 2, "-vn -sn -c:a libmp3lame"));
    const QStringList frames = MutagenFrames(Mp3);
    EXPECT_TRUE(frames.contains("TIT2=concert - live")) << frames.join('|').toStdString();
    EXPECT_TRUE(frames.contains("TPE1=Zoë Quartet"));
    EXPECT_TRUE(frames.contains("TALB=<@copy>"));
    EXPECT_TRUE(frames.contains("TRCK=3/7"));
    EXPECT_TRUE(frames.contains("TSSE=-vn -sn -c:a libmp3lame"));
    EXPECT_FALSE(frames.filter(QRegularExpression("^TENC=Tunewright 1.5  \\[64-bit\\] - https://")).isEmpty());
}

TEST_F(TagHandoff, AChapterRowGivesItsTitleUnlessThePanelHasOneAndItsNumber) {
    engine::TFileRow row;
    row.Info.bChapter = true;
    row.Info.ChapterTitle = "Second Movement";
    row.Info.ChapterNo = " 2 ";
    engine::TFileRows rows;
    rows.Rows = {row, row, row};
    engine::TTagPanel panel;
    panel.Mode = engine::tmAddCustom;
    panel.cbMP3TagsToWrite = engine::mtID3v2;
    panel.chTagAutoNumbering = true;
    ASSERT_TRUE(engine::AddTag(panel, "/music/concert.webm", Mp3, rows, 1, ""));
    QStringList frames = MutagenFrames(Mp3);
    EXPECT_TRUE(frames.contains("TIT2=Second Movement")) << frames.join('|').toStdString();
    EXPECT_TRUE(frames.contains("TRCK=2"));
    panel.edTagTitle = "Live";
    ASSERT_TRUE(engine::AddTag(panel, "/music/concert.webm", Mp3, rows, 1, ""));
    frames = MutagenFrames(Mp3);
    EXPECT_TRUE(frames.contains("TIT2=Live")) << frames.join('|').toStdString();
}

// The encoder's output carries both kinds of ID3 tag; the custom step leaves the kinds chosen for MP3.
TEST_F(TagHandoff, TheCustomStepLeavesOnlyTheChosenMp3TagKinds) {
    struct Case {
        engine::TMP3TagsToWrite kind;
        bool v1, v2;
    };
    for (const Case c : {Case{engine::mtBoth, true, true}, Case{engine::mtID3v2, false, true},
                         Case{engine::mtID3v1, true, false}}) {
        SCOPED_TRACE(int(c.kind));
        const QString out = Dir.QFile(QStringLiteral("out%1.mp3").arg(int(c.kind)));
        ASSERT_TRUE(QFile::copy(Mp3, out));
        engine::TTagRec encoder;
        encoder.Title = "Encoder title";
        ASSERT_TRUE(engine::WriteTagsToFile(out, encoder, engine::TagKindID3v1));
        ASSERT_TRUE(engine::WriteTagsToFile(out, encoder, engine::TagKindID3v2));
        ASSERT_TRUE(HasID3v1(out) && HasID3v2(out));
        engine::TTagPanel panel;
        panel.Mode = engine::tmAddCustom;
        panel.cbMP3TagsToWrite = c.kind;
        panel.edTagTitle = "Custom";
        panel.edTagArtist = QString::fromUtf16(engine::KeepTagMarker);
        engine::TFileRows rows;
        engine::TEncodingParams ep;
        engine::MakeTagStep(panel, rows, ep)(Source, out, 0);
        EXPECT_EQ(HasID3v1(out), c.v1);
        EXPECT_EQ(HasID3v2(out), c.v2);
        engine::TTagRec rec;
        engine::ReadTagsFromFile(out, rec);
        EXPECT_EQ(rec.Title, "Custom");
        EXPECT_EQ(rec.Artist, "Zoë Quartet"); // copied from the source into the chosen kinds first
        // What only ID3v2 holds reaches it through the copy, not through the custom fields.
        EXPECT_EQ(MutagenFrames(out).contains("TCOM=Anna Composer"), c.v2);
    }
}

// The MP3 tag kinds are for MP3 outputs: an extracted Opus stream gets its own comments, no ID3 head.
TEST_F(TagHandoff, TheCustomStepGivesANonMp3OutputItsOwnTagKind) {
    const QString opus = Dir.QFile("out.opus");
    const auto made = testing_support::RunProgram(
        testing_support::FfmpegPath(), {"-v", "error", "-i", testing_support::Fixture(EFixture::WebmVp9Opus), "-vn",
                                        "-map_metadata", "-1", "-c:a", "copy", opus});
    ASSERT_TRUE(made.Ok()) << made.Describe();
    engine::TTagPanel panel;
    panel.Mode = engine::tmAddCustom; // with both MP3 kinds chosen, as by default
    panel.edTagTitle = "Custom";
    panel.edTagArtist = QString::fromUtf16(engine::KeepTagMarker);
    engine::TFileRows rows;
    engine::TEncodingParams ep;
    engine::MakeTagStep(panel, rows, ep)(Source, opus, 0);
    EXPECT_TRUE(FileBytes(opus).startsWith("OggS"));
    engine::TTagRec rec;
    engine::ReadTagsFromFile(opus, rec);
    EXPECT_EQ(rec.Title, "Custom");
    EXPECT_EQ(rec.Artist, "Zoë Quartet");
}

// The tag step says why it could not write the output (the row then fails): a size limit met while a
// tag grows, a file its owner made read-only; with nothing to write it says nothing, and the output
// stays whole.
TEST_F(TagHandoff, TheTagStepSaysWhyItCouldNotWrite) {
    struct Case {
        const char* Name;
        engine::TTagMode Mode;
        bool TaggedOutput;  // the output holds tags already
        bool Limited;       // a file-size limit at the output's size
        bool ReadOnly;
        const char* Failure;
    };
    const Case cases[] = {
        {"copy past the limit", engine::tmCopyFromSource, false, true, false, "File too large"},
        {"custom past the limit", engine::tmAddCustom, false, true, false, "File too large"},
        {"strip a read-only file", engine::tmNone, true, false, true, "The tags could not be written"},
        {"copy into a read-only file", engine::tmCopyFromSource, false, false, true, "The tags could not be written"},
        {"strip within the limit", engine::tmNone, true, true, false, ""},
        {"nothing to strip", engine::tmNone, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString out = Dir.QFile("case.mp3");
        QFile::remove(out);
        ASSERT_TRUE(QFile::copy(c.TaggedOutput ? Source : Mp3, out));
        if (c.ReadOnly) ::chmod(QFile::encodeName(out).constData(), 0444);
        const QByteArray before = FileBytes(out);
        engine::TFileRows rows;
        engine::TTagPanel panel;
        panel.Mode = c.Mode;
        panel.edTagTitle = "Custom";
        engine::TEncodingParams ep;
        String failure;
        const auto step = [&] { failure = engine::MakeTagStep(panel, rows, ep)(Source, out, 0); };
        if (c.Limited)
            testing_support::WithFileSizeLimit(rlim_t(before.size()), step);
        else
            step();
        EXPECT_EQ(failure, QString::fromLatin1(c.Failure));
        if (c.ReadOnly) EXPECT_EQ(FileBytes(out), before);
        if (!*c.Failure && c.Mode == engine::tmNone) EXPECT_EQ(MutagenFrames(out), QStringList());
        QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// The reason the tag step gives for each system reason a failed write leaves: the system's words for
// what the user can act on (a full disk, a lost network file system), a plain text for the rest.
TEST(TagWriteReason, NamesWhatTheUserCanActOn) {
    const struct {
        int Errno;
        const char* Text;
    } cases[] = {
        {ENOSPC, "No space left on device"},
        {EDQUOT, "Disk quota exceeded"},
        {EFBIG, "File too large"},
        {EIO, "Input/output error"},
        {EROFS, "Read-only file system"},
        {EACCES, "Permission denied"},
        {EPERM, "Operation not permitted"},
        {ENOTCONN, "Transport endpoint is not connected"},
        {ESTALE, "Stale file handle"},
        {ETIMEDOUT, "Connection timed out"},
        {EHOSTDOWN, "Host is down"},
        {EHOSTUNREACH, "No route to host"},
        {ECONNABORTED, "Software caused connection abort"},
        {ECONNRESET, "Connection reset by peer"},
        {ENETDOWN, "Network is down"},
        {ENETUNREACH, "Network is unreachable"},
        {EREMOTEIO, "Remote I/O error"},
        {0, "The tags could not be written"},
        {EINVAL, "The tags could not be written"},
        {EBADF, "The tags could not be written"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::TagWriteReason(c.Errno).toStdString(), c.Text) << c.Errno;
}

TEST_F(TagHandoff, TheTagStepStripsInNoneMode) {
    ASSERT_TRUE(engine::CopyTags(Source, Mp3, engine::TagKindAutomatic));
    engine::TFileRows rows;
    engine::TTagPanel panel;
    panel.Mode = engine::tmNone;
    engine::TEncodingParams ep;
    engine::MakeTagStep(panel, rows, ep)("/in.webm", Mp3, 0);
    EXPECT_EQ(MutagenFrames(Mp3), QStringList());
    EXPECT_FALSE(QFile::exists(Dir.QFile("out.tmp")));
    // Nothing left to strip is a success; a file of the user's own beside the output is left alone.
    const QString own = Dir.Write("out.tmp", "the user's notes");
    EXPECT_TRUE(engine::RemoveTags(Mp3, engine::TagKindAutomatic));
    EXPECT_EQ(FileBytes(own), "the user's notes");
}

TEST(TagHandoffFiles, MissingFilesGiveFalse) {
    engine::TFileRows rows;
    engine::TTagPanel panel;
    EXPECT_FALSE(engine::AddTag(panel, "/a.webm", "/no/such/out.mp3", rows, 0, ""));
    EXPECT_FALSE(engine::WriteTagsToFile("/no/such/out.mp3", engine::TTagRec(), engine::TagKindID3v2));
    EXPECT_FALSE(engine::RemoveTags("/no/such/out.mp3", engine::TagKindAutomatic));
    engine::TTagRec rec;
    rec.Title = "old";
    engine::ReadTagsFromFile("/no/such/in.mp3", rec);
    EXPECT_EQ(rec.Title, "");
}

} // namespace
