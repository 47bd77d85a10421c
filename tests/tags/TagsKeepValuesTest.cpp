// tests/tags/TagsKeepValuesTest.cpp: what the peers read from an MP3 stays as it was after the tag front
// saves it unchanged, a changed field touches only its own frame, and values written into a new ID3v2
// tag reach mutagen and ffprobe whole. The files are made by ffmpeg and tagged by mutagen or ffmpeg.
#include "tags/Tags.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Python = u"/usr/bin/python3"_s;

// Every ID3v2 frame as mutagen reads it without converting between versions, with the version; then
// the file's ID3v1 block.
const char* const DumpFrames = R"(
import json, sys
from mutagen.id3 import ID3, ID3NoHeaderError
out = {}
try:
    t = ID3(sys.argv[1], translate=False, load_v1=False)
    out["version"] = list(t.version)
    for key, f in t.items():
        text = getattr(f, "text", None)
        out[key] = [getattr(f, "lang", ""), getattr(f, "desc", ""),
                    text if isinstance(text, str) else [str(v) for v in text or []]]
except ID3NoHeaderError:
    pass
with open(sys.argv[1], "rb") as f:
    f.seek(-128, 2)
    block = f.read(128)
out["v1"] = block.hex() if block[:3] == b"TAG" else ""
print(json.dumps(out, sort_keys=True))
)";

QJsonObject MutagenFrames(const QString& File)
{
    const auto run = testing_support::RunProgram(Python, {u"-c"_s, QString::fromUtf8(DumpFrames), File});
    EXPECT_TRUE(run.Ok()) << run.Describe();
    return QJsonDocument::fromJson(run.Out).object();
}

QJsonObject FfprobeTags(const QString& File)
{
    return testing_support::FfprobeJson(File).object()[u"format"_s].toObject()[u"tags"_s].toObject();
}

std::string Text(const QJsonObject& Object) { return QJsonDocument(Object).toJson(QJsonDocument::Indented).toStdString(); }

// Given to every tagging script: mutagen sorts the frames it saves, this writes them in the order given.
const char* const SaveInOrder = R"(
from mutagen.id3._tags import save_frame, ID3SaveConfig
from mutagen.id3._util import BitPaddedInt
def save_in_order(path, version, frames):
    body = b"".join(save_frame(f, config=ID3SaveConfig(version, "/")) for f in frames)
    audio = open(path, "rb").read()
    open(path, "wb").write(b"ID3" + bytes([version, 0, 0]) + BitPaddedInt.to_str(len(body), width=4) + body + audio)
# frames as other writers laid them out, no reader's checks between: (ID, body) pairs into an ID3v2.3 tag
def save_raw(path, frames):
    import struct
    save_in_order(path, 3, [])
    body = b"".join(i + struct.pack(">IH", len(b), 0) + b for i, b in frames)
    audio = open(path, "rb").read()[10:]
    open(path, "wb").write(b"ID3\3\0\0" + BitPaddedInt.to_str(len(body), width=4) + body + audio)
latin = lambda text: b"\0" + text.encode("latin-1")
# every frame size of an ID3v2.4 tag as a plain big-endian integer, as some writers put them
def plain_sizes(path):
    import struct
    b = bytearray(open(path, "rb").read())
    end, at = 10 + BitPaddedInt(bytes(b[6:10])), 10
    while at + 10 <= end and bytes(b[at:at + 4]).isalnum():
        size = BitPaddedInt(bytes(b[at + 4:at + 8]))
        b[at + 4:at + 8] = struct.pack(">I", size)
        at += 10 + size
    open(path, "wb").write(b)
)";

// An MP3 without tags, made once per run: 1 s of a sine by ffmpeg.
class TagsKeepValues : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (testing_support::FfmpegPath().isEmpty() || !testing_support::MissingTool(Python, u"import mutagen"_s).isEmpty())
            return;
        Dir = new testing_support::TempDir;
        const auto run = testing_support::RunProgram(testing_support::FfmpegPath(),
            {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=d=1"_s, u"-c:a"_s, u"libmp3lame"_s,
             u"-id3v2_version"_s, u"0"_s, Dir->QFile(u"p.mp3"_s)});
        if (run.Ok()) Plain = Dir->QFile(u"p.mp3"_s);
    }
    static void TearDownTestSuite()
    {
        delete Dir;
        Dir = nullptr;
    }

    void SetUp() override
    {
        TW_REQUIRE_TOOL("/usr/bin/python3", "import mutagen");
        TW_REQUIRE_FIXTURES();
        TW_REQUIRE_TOOL("ffprobe");
        ASSERT_FALSE(Plain.isEmpty()) << "ffmpeg could not make the plain MP3";
    }

    // A copy of the plain MP3, tagged by a mutagen script (the file is sys.argv[1]) or by ffmpeg.
    QString Tagged(const QString& Name, const char* Script)
    {
        const QString file = Own.QFile(Name);
        QFile::copy(Plain, file);
        if (Script) {
            const auto run = testing_support::RunProgram(Python, {u"-c"_s, QString::fromUtf8(SaveInOrder) + QString::fromUtf8(Script), file});
            EXPECT_TRUE(run.Ok()) << run.Describe();
        }
        return file;
    }
    QString FfmpegTagged(const QString& Name, const QStringList& Args)
    {
        const QString file = Own.QFile(Name);
        const auto run = testing_support::RunProgram(testing_support::FfmpegPath(),
            QStringList{u"-v"_s, u"error"_s, u"-i"_s, Plain, u"-c"_s, u"copy"_s} + Args + QStringList{file});
        EXPECT_TRUE(run.Ok()) << run.Describe();
        return file;
    }

    static testing_support::TempDir* Dir;
    static QString Plain;
    testing_support::TempDir Own;
};

testing_support::TempDir* TagsKeepValues::Dir = nullptr;
QString TagsKeepValues::Plain;

// The issue's own file: two comments, two lyrics, two genres and a user text of two lines, in ID3v2.4.
const char* const CommentsLyricsGenres = R"(
import sys
from mutagen.id3 import ID3, COMM, USLT, TCON, TXXX
t = ID3()
t.add(COMM(encoding=3, lang="eng", desc="", text=["My comment"]))
t.add(COMM(encoding=3, lang="deu", desc="Notiz", text=["Kommentar"]))
t.add(USLT(encoding=3, lang="eng", desc="", text="Verse one"))
t.add(USLT(encoding=3, lang="deu", desc="Strophe", text="Strophe eins"))
t.add(TCON(encoding=3, text=["Rock", "Pop"]))
t.add(TXXX(encoding=3, desc="NOTES", text=["first line\nsecond line"]))
t.save(sys.argv[1], v2_version=4)
)";

// Comments of an encoder's loudness and gapless data ahead of the user's own, in ID3v2.3.
const char* const EncoderComments = R"(
import sys
from mutagen.id3 import COMM
save_in_order(sys.argv[1], 3, [
    COMM(encoding=1, lang="eng", desc="iTunNORM", text=[" 00000318 000002F1 00001C87 00001A6C"]),
    COMM(encoding=1, lang="eng", desc="iTunSMPB", text=[" 00000000 00000210 000007D8 000000000000AC08"]),
    COMM(encoding=1, lang="eng", desc="", text=["User words"]),
    COMM(encoding=1, lang="fra", desc="Liner", text=["Notes de pochette"])])
)";

// No comment without a description: the first that is no encoder's is the user's. Lyrics: the first.
const char* const DescribedComment = R"(
import sys
from mutagen.id3 import COMM, USLT
save_in_order(sys.argv[1], 4, [
    COMM(encoding=3, lang="eng", desc="iTunNORM", text=[" 00000318 000002F1"]),
    COMM(encoding=3, lang="eng", desc="Liner", text=["Liner notes"]),
    USLT(encoding=3, lang="deu", desc="Strophe", text="Strophe eins"),
    USLT(encoding=3, lang="eng", desc="Chorus", text="Chorus words")])
)";

// Three-letter IDs of the old version behind a zero, as one player's library wrote them in ID3v2.3 tags;
// a frame of such an ID without a newer form is kept as it came.
const char* const PaddedShortIDs = R"(
import sys
save_raw(sys.argv[1], [(b"TIT2", latin("Kept Title")), (b"TP1\0", latin("Some Artist")), (b"TAL\0", latin("Some Album")),
    (b"TP2\0", latin("Band")), (b"COM\0", b"\0eng\0Nice words"), (b"TEN\0", latin("Old Encoder")), (b"XYZ\0", b"\1\2")])
)";

// Repeated text frames: mutagen reads every value, ffprobe the first frame's.
const char* const RepeatedFrames = R"(
import sys
save_raw(sys.argv[1], [(b"TRCK", latin("1")), (b"TRCK", latin("2")), (b"TRCK", latin("99")), (b"TALB", latin("Alb A")),
    (b"TALB", latin("Alb B")), (b"TPE1", latin("Art X")), (b"TPE1", latin("Art Y")), (b"TPOS", latin("1/2")), (b"TPOS", latin("2/2"))])
)";

// A title running into the tag's zero padding, in Latin-1 and in UTF-16.
const char* const TitleIntoPadding = R"(
import sys
save_raw(sys.argv[1], [(b"TIT2", latin("Run Title") + b"\0" * 60),
    (b"TPE1", b"\1" + "Wide Artist".encode("utf-16") + b"\0" * 40)])
)";

// A title of 1,041 bytes, zeros after the text to the frame's end.
const char* const TitleOfZerosToItsEnd = R"(
import sys
save_raw(sys.argv[1], [(b"TIT2", latin("title") + b"\0" * 1035), (b"TPE1", latin("Artist"))])
)";

// ID3v2.4 frames whose sizes are plain integers: a comment of 295 bytes (00 00 01 27) between the title and
// the album; a table of contents of 372 bytes and its 61 chapters.
const char* const PlainSizedFrames = R"(
import sys
from mutagen.id3 import TIT2, COMM, TALB, TPE1
save_in_order(sys.argv[1], 4, [TIT2(encoding=3, text="Kept Title"), COMM(encoding=3, lang="eng", desc="", text="c" * 290),
    TALB(encoding=3, text="Some Album"), TPE1(encoding=3, text="Some Artist")])
plain_sizes(sys.argv[1])
)";
const char* const PlainSizedChapters = R"(
import sys
from mutagen.id3 import TIT2, CTOC, CHAP, CTOCFlags
ids = ["chp%02d" % i for i in range(61)]
save_in_order(sys.argv[1], 4, [TIT2(encoding=3, text="Chaptered"),
    CTOC(element_id="toc", flags=CTOCFlags.TOP_LEVEL | CTOCFlags.ORDERED, child_element_ids=ids)] +
    [CHAP(element_id=c, start_time=i * 10, end_time=i * 10 + 10, sub_frames=[TIT2(encoding=3, text="Part %d" % i)]) for i, c in enumerate(ids)])
plain_sizes(sys.argv[1])
)";

// One user text of 31,250 one-letter values, five letters over and over.
const char* const RepeatedUserTextValues = R"(
import sys
from mutagen.id3 import TIT2, TXXX
save_in_order(sys.argv[1], 4, [TIT2(encoding=3, text="T"), TXXX(encoding=3, desc="LETTERS", text=list("abcde") * 6250)])
)";

// Two genres by their numbers, and a track number beside a user text named like the field.
const char* const NumberedGenresUserTrack = R"PY(
import sys
save_raw(sys.argv[1], [(b"TIT2", latin("G")), (b"TCON", latin("(52)(127)")), (b"TRCK", latin("102")),
    (b"TXXX", latin("tracknumber") + b"\0" + b"2"), (b"TPOS", latin("3")), (b"TXXX", latin("DISCNUMBER") + b"\0" + b"1")])
)PY";

struct TUnchangedCase {
    const char* Name;
    const char* Script;                                   // a mutagen script, or null for ffmpeg's tags
    std::vector<std::pair<QString, QString>> FrontReads;  // GetTag of the loaded front
};

void PrintTo(const TUnchangedCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TagsKeepValuesUnchanged : public TagsKeepValues, public ::testing::WithParamInterface<TUnchangedCase> {};

TEST_P(TagsKeepValuesUnchanged, SaveLeavesWhatThePeersRead)
{
    const TUnchangedCase& c = GetParam();
    // ffmpeg's own tags: lyrics of two lines, a comment and a mood as user texts, a date, an ID3v1 block.
    const QString file = c.Script ? Tagged(u"f.mp3"_s, c.Script)
                                  : FfmpegTagged(u"f.mp3"_s, {u"-metadata"_s, u"lyrics=line one\nline two"_s,
                                                              u"-metadata"_s, u"comment=ff comment"_s, u"-metadata"_s,
                                                              u"mood=calm"_s, u"-metadata"_s, u"date=2019-04-23"_s,
                                                              u"-write_id3v1"_s, u"1"_s});
    const QJsonObject frames = MutagenFrames(file);
    const QJsonObject probed = FfprobeTags(file);
    const QJsonArray chapters = testing_support::FfprobeJson(file).object()[u"chapters"_s].toArray();
    ASSERT_GT(frames.size(), 2) << Text(frames);

    tags::TTags front;
    ASSERT_EQ(front.LoadFromFile(file), tags::trcSuccess);
    for (const auto& [name, value] : c.FrontReads) EXPECT_EQ(front.GetTag(name), value) << name.toStdString();
    ASSERT_EQ(front.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess);

    EXPECT_EQ(Text(MutagenFrames(file)), Text(frames));
    // ffprobe may read more than before (a frame it could not name, now upgraded), never less
    const QJsonObject reprobed = FfprobeTags(file);
    for (auto it = probed.begin(); it != probed.end(); ++it)
        EXPECT_EQ(reprobed[it.key()].toString().toStdString(), it.value().toString().toStdString()) << it.key().toStdString();
    const QJsonArray rechaptered = testing_support::FfprobeJson(file).object()[u"chapters"_s].toArray();
    EXPECT_EQ(rechaptered.size(), chapters.size());
    EXPECT_EQ(rechaptered, chapters);
}

INSTANTIATE_TEST_SUITE_P(Files, TagsKeepValuesUnchanged, ::testing::Values(
    TUnchangedCase{"CommentsLyricsGenres", CommentsLyricsGenres,
                   {{u"COMMENT"_s, u"My comment"_s}, {u"LYRICS"_s, u"Verse one"_s}, {u"NOTES"_s, u"first line\nsecond line"_s}}},
    TUnchangedCase{"EncoderComments", EncoderComments, {{u"COMMENT"_s, u"User words"_s}}},
    TUnchangedCase{"DescribedComment", DescribedComment, {{u"COMMENT"_s, u"Liner notes"_s}, {u"LYRICS"_s, u"Strophe eins"_s}}},
    TUnchangedCase{"PaddedShortIDs", PaddedShortIDs,
                   {{u"ARTIST"_s, u"Some Artist"_s}, {u"ALBUM"_s, u"Some Album"_s}, {u"ALBUMARTIST"_s, u"Band"_s},
                    {u"COMMENT"_s, u"Nice words"_s}, {u"ENCODEDBY"_s, u"Old Encoder"_s}}},
    TUnchangedCase{"RepeatedFrames", RepeatedFrames,
                   {{u"TRACKNUMBER"_s, u"1"_s}, {u"ALBUM"_s, u"Alb A"_s}, {u"ARTIST"_s, u"Art X"_s},
                    {u"DISCNUMBER"_s, u"1"_s}, {u"TOTALDISCS"_s, u"2"_s}}},
    TUnchangedCase{"TitleIntoPadding", TitleIntoPadding, {{u"TITLE"_s, u"Run Title"_s}, {u"ARTIST"_s, u"Wide Artist"_s}}},
    TUnchangedCase{"TitleOfZerosToItsEnd", TitleOfZerosToItsEnd, {{u"TITLE"_s, u"title"_s}, {u"ARTIST"_s, u"Artist"_s}}},
    TUnchangedCase{"PlainSizedFrames", PlainSizedFrames,
                   {{u"COMMENT"_s, QString(290, u'c')}, {u"ALBUM"_s, u"Some Album"_s}, {u"ARTIST"_s, u"Some Artist"_s}}},
    TUnchangedCase{"PlainSizedChapters", PlainSizedChapters, {{u"TITLE"_s, u"Chaptered"_s}}},
    TUnchangedCase{"RepeatedUserTextValues", RepeatedUserTextValues, {{u"TITLE"_s, u"T"_s}}},
    TUnchangedCase{"NumberedGenresUserTrack", NumberedGenresUserTrack,
                   {{u"GENRE"_s, u"Electronic Drum & Bass"_s}, {u"TRACKNUMBER"_s, u"102"_s}, {u"DISCNUMBER"_s, u"3"_s}}},
    TUnchangedCase{"FfmpegUserTexts", nullptr, {{u"USLT"_s, u"line one\nline two"_s}, {u"RECORDINGDATE"_s, u"2019-04-23"_s}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The title of zeros to its frame's end stays the one title mutagen reads when a cover added writes the
// tag anew.
TEST_F(TagsKeepValues, ATitleOfZerosToItsEndStaysOneValueBesideANewCover)
{
    const QString file = Tagged(u"f.mp3"_s, TitleOfZerosToItsEnd);
    tags::TTags front;
    ASSERT_EQ(front.LoadFromFile(file), tags::trcSuccess);
    tags::TCoverArt* cover = front.AddCoverArt(u"Cover"_s);
    const QByteArray jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\0\1\1\0\0\1\0\1\0\0\xFF\xD9", 22);
    cover->Stream->WriteBuffer(jpeg.constData(), jpeg.size());
    cover->MIMEType = u"image/jpeg"_s;
    cover->CoverType = 3;
    ASSERT_EQ(front.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess);
    const QJsonObject frames = MutagenFrames(file);
    EXPECT_EQ(frames[u"TIT2"_s].toArray().at(2).toVariant().toStringList(), QStringList{u"title"_s}) << Text(frames);
    EXPECT_EQ(frames.keys().filter(u"APIC"_s).size(), 1) << Text(frames);
}

// A padded three-letter frame of no newer form, which no peer names, goes back byte for byte; the ones
// upgraded are written under their new IDs only.
TEST_F(TagsKeepValues, PaddedShortIDWithoutUpgradeIsKept)
{
    const QString file = Tagged(u"f.mp3"_s, PaddedShortIDs);
    tags::TTags front;
    ASSERT_EQ(front.LoadFromFile(file), tags::trcSuccess);
    front.SetTag(u"TITLE"_s, u"New"_s);
    ASSERT_EQ(front.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    EXPECT_TRUE(bytes.contains(QByteArray("XYZ\0\0\0\0\2\0\0\1\2", 12)));
    EXPECT_FALSE(bytes.contains(QByteArray("TP1\0", 4)));
}

TEST_F(TagsKeepValues, FrontSeesEveryGenreOfTheFrame)
{
    const QString file = Tagged(u"f.mp3"_s, CommentsLyricsGenres);
    tags::TTags front;
    ASSERT_EQ(front.LoadFromFile(file), tags::trcSuccess);
    QStringList genres;
    for (const auto& entry : front.Tags)
        if (entry->Name == u"GENRE"_s) genres << entry->Value;
    EXPECT_EQ(genres, (QStringList{u"Rock"_s, u"Pop"_s}));
}

// A changed comment rewrites the frame it was read from; deleting lyrics takes out the frame they came
// from; the other comments and lyrics stay as they were.
TEST_F(TagsKeepValues, ChangeTouchesOnlyTheFrameOfTheEntry)
{
    const QString file = Tagged(u"f.mp3"_s, EncoderComments);
    {
        const QString second = Own.QFile(u"g.mp3"_s);
        QFile::copy(Tagged(u"g0.mp3"_s, DescribedComment), second);
        tags::TTags front;
        ASSERT_EQ(front.LoadFromFile(second), tags::trcSuccess);
        int chorus = -1;
        for (int i = 0; i < front.Count(); ++i)
            if (front.Tags[size_t(i)]->Description == u"Chorus"_s) chorus = i;
        ASSERT_GE(chorus, 0);
        ASSERT_TRUE(front.Delete(chorus));
        ASSERT_EQ(front.SaveToFile(second, tags::ttAutomatic), tags::trcSuccess);
        QJsonObject expected = MutagenFrames(Own.QFile(u"g0.mp3"_s));
        expected.remove(u"USLT:Chorus:eng"_s);
        EXPECT_EQ(Text(MutagenFrames(second)), Text(expected));
    }
    QJsonObject expected = MutagenFrames(file);
    tags::TTags front;
    ASSERT_EQ(front.LoadFromFile(file), tags::trcSuccess);
    front.SetTag(u"COMMENT"_s, u"Changed"_s);
    ASSERT_EQ(front.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess);
    expected[u"COMM::eng"_s] = QJsonArray{u"eng"_s, u""_s, QJsonArray{u"Changed"_s}};
    EXPECT_EQ(Text(MutagenFrames(file)), Text(expected));
}

// Of repeated artist frames, the second made the same as the first: the frames are written again with
// the one value left.
TEST_F(TagsKeepValues, RepeatedFramesMadeAlikeKeepOneValue)
{
    const QString file = Tagged(u"f.mp3"_s, RepeatedFrames);
    tags::TTags front;
    ASSERT_EQ(front.LoadFromFile(file), tags::trcSuccess);
    bool changed = false;
    for (const auto& entry : front.Tags)
        if (entry->Value == u"Art Y"_s) entry->Value = u"Art X"_s, changed = true;
    ASSERT_TRUE(changed);
    ASSERT_EQ(front.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess);
    const QJsonObject frames = MutagenFrames(file);
    EXPECT_EQ(frames[u"TPE1"_s].toArray().at(2).toVariant().toStringList(), QStringList{u"Art X"_s}) << Text(frames);
}

struct TNewTagCase {
    const char* Name;
    const char* Script;   // what the file had, or null for none
    QString Year;
    QJsonObject Frames;   // the frames mutagen reads afterwards, besides the version
    QString ProbedDate;
};

void PrintTo(const TNewTagCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TagsKeepValuesNewTag : public TagsKeepValues, public ::testing::WithParamInterface<TNewTagCase> {};

// Values set on the front (or copied from another format) reach the file's ID3v2 tag as frames of its
// version: a full date as TDRC in 2.4 and as TYER with TDAT in 2.3; genres and multi-line texts whole.
TEST_P(TagsKeepValuesNewTag, DatesAndValuesAsTheTagVersionWritesThem)
{
    const TNewTagCase& c = GetParam();
    const QString file = Tagged(u"n.mp3"_s, c.Script);
    tags::TTags front;
    ASSERT_EQ(front.LoadFromFile(file), tags::trcSuccess);
    front.SetTag(u"YEAR"_s, c.Year);
    front.Add(u"GENRE"_s)->Value = u"Rock"_s;
    front.Add(u"GENRE"_s)->Value = u"Pop"_s;
    front.Add(u"NOTES"_s)->Value = u"first line\nsecond line"_s;
    ASSERT_EQ(front.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess);

    QJsonObject frames = MutagenFrames(file);
    frames.remove(u"version"_s);
    frames.remove(u"v1"_s);
    EXPECT_EQ(Text(frames), Text(c.Frames));
    EXPECT_EQ(FfprobeTags(file)[u"date"_s].toString(), c.ProbedDate);
}

const QJsonArray Genres{u""_s, u""_s, QJsonArray{u"Rock"_s, u"Pop"_s}};
const QJsonArray Notes{u""_s, u"NOTES"_s, QJsonArray{u"first line\nsecond line"_s}};

QJsonArray TextOf(const QString& Value) { return QJsonArray{u""_s, u""_s, QJsonArray{Value}}; }

const char* const Dated24 = R"(
import sys
from mutagen.id3 import ID3, TDRC, TIT2
t = ID3()
t.add(TIT2(encoding=3, text=["T"]))
t.add(TDRC(encoding=3, text=["2018-01-02"]))
t.save(sys.argv[1], v2_version=4)
)";

INSTANTIATE_TEST_SUITE_P(Cases, TagsKeepValuesNewTag, ::testing::Values(
    TNewTagCase{"FullDateIn23", nullptr, u"2019-04-23"_s,
                {{u"TYER"_s, TextOf(u"2019"_s)}, {u"TDAT"_s, TextOf(u"2304"_s)}, {u"TCON"_s, Genres}, {u"TXXX:NOTES"_s, Notes}},
                u"2019-04-23"_s},
    TNewTagCase{"YearIn23", nullptr, u"2019"_s,
                {{u"TYER"_s, TextOf(u"2019"_s)}, {u"TCON"_s, Genres}, {u"TXXX:NOTES"_s, Notes}}, u"2019"_s},
    TNewTagCase{"FullDateIn24", Dated24, u"2019-04-23"_s,
                {{u"TIT2"_s, TextOf(u"T"_s)}, {u"TDRC"_s, TextOf(u"2019-04-23"_s)}, {u"TCON"_s, Genres},
                 {u"TXXX:NOTES"_s, Notes}},
                u"2019-04-23"_s}),
    [](const auto& info) { return std::string(info.param.Name); });

// The conversion of the issue: an APEv2 "Year" with a full date copied into a new ID3v2.3 tag.
TEST_F(TagsKeepValues, APEv2FullDateBecomesYearAndDayMonth)
{
    const QString source = Tagged(u"s.mp3"_s, R"(
import sys
from mutagen.apev2 import APEv2
t = APEv2()
t["Year"] = "2019-04-23"
t["Title"] = "T"
t.save(sys.argv[1])
)");
    const QString output = Tagged(u"o.mp3"_s, nullptr);
    tags::TTags front;
    ASSERT_EQ(front.LoadFromFile(source), tags::trcSuccess);
    ASSERT_EQ(front.SaveToFile(output, tags::ttAutomatic), tags::trcSuccess);
    const QJsonObject frames = MutagenFrames(output);
    EXPECT_EQ(frames[u"TYER"_s], TextOf(u"2019"_s)) << Text(frames);
    EXPECT_EQ(frames[u"TDAT"_s], TextOf(u"2304"_s)) << Text(frames);
    EXPECT_EQ(FfprobeTags(output)[u"date"_s].toString(), u"2019-04-23"_s);
}

} // namespace
