// tests/tags/TagsOtherWritersTest.cpp: the tag front on what other writers store in their own way: an ID3
// chunk named in another letter case (kid3's WAV "ID3 ", an AIFF "id3 ", an RF64 "ID3 "), WMA attributes
// of a language or a stream (mutagen's), a FLAC or Ogg track number "n/m" (metaflac, vorbiscomment),
// ratings beyond a file's popularimeters, an AIFF author beside its ID3 chunk's artist, and Ogg Vorbis
// comment packets whose count or lengths disagree with their packet. Each is loaded, saved unchanged or
// titled, and converted as the engine does it (ffmpeg's MP3, then the source's tags through the engine),
// and mutagen, ffprobe and the FLAC and Ogg tools read the result.
#include "tags/Tags.h"

#include "rtl/Files.h"

#include "app/engine/Metadata.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <cstdio>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString Python = u"/usr/bin/python3"_s;

// Makes every file into the folder given, from ffmpeg's plain outputs: tagged by kid3-cli (when there),
// mutagen, metaflac and vorbiscomment, or changed by hand.
const char* const MakeFiles = R"PY(
import os, shutil, struct, subprocess, sys
import mutagen, mutagen.id3 as id3, mutagen.asf as asf, mutagen.aiff, mutagen.mp3
out = sys.argv[1]
p = lambda n: os.path.join(out, n)
def ff(name, *a):
    subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                    "-fflags", "+bitexact"] + list(a) + [p(name)], check=True)
def edit(name, change):
    b = bytearray(open(p(name), "rb").read())
    change(b)
    open(p(name), "wb").write(b)
def chunks(b, big):
    at = 12
    while at + 8 <= len(b):
        size = struct.unpack(">I" if big else "<I", b[at + 4:at + 8])[0]
        yield at, bytes(b[at:at + 4]), size
        at += 8 + size + (size & 1)
def title_tag(text):
    open(p("tag.id3"), "wb").close()
    t = id3.ID3(); t.add(id3.TIT2(encoding=3, text=text)); t.save(p("tag.id3"), v2_version=3)
    return open(p("tag.id3"), "rb").read()
# kid3's WAV: an upper-case "ID3 " chunk (no INFO list, which ffmpeg would read instead)
ff("kid3.wav", "-c:a", "pcm_s16le")
if shutil.which("kid3-cli"):
    subprocess.run(["kid3-cli", "-c", "tag 2", "-c", "set title 'Only ID3 Title'", p("kid3.wav")], check=True)
# an AIFF whose ID3 chunk is named "id3 "
ff("lower.aiff", "-c:a", "pcm_s16be")
f = mutagen.aiff.AIFF(p("lower.aiff")); f.add_tags(); f.tags.add(id3.TIT2(encoding=3, text="Lower Title")); f.save()
def lower(b):
    for at, kind, size in chunks(b, True):
        if kind == b"ID3 ": b[at:at + 4] = b"id3 "
edit("lower.aiff", lower)
# an RF64 file with an "ID3 " chunk behind its data, counted in the ds64 size
ff("upper-rf64.wav", "-c:a", "pcm_s16le", "-rf64", "always")
tag = title_tag("Rf64 Title")
def append(b):
    chunk = b"ID3 " + struct.pack("<I", len(tag)) + tag + b"\0" * (len(tag) & 1)
    b[20:28] = struct.pack("<Q", struct.unpack("<Q", b[20:28])[0] + len(chunk))
    b.extend(chunk)
edit("upper-rf64.wav", append)
# WMA attributes of a language and of a stream, in the metadata library and metadata objects
ff("lang-stream.wma", "-c:a", "wmav2", "-metadata", "title=Wma Title")
f = asf.ASF(p("lang-stream.wma"))
f["WM/AlbumTitle"] = [asf.ASFUnicodeAttribute("Lang Album", language=1)]
f["WM/Composer"] = [asf.ASFUnicodeAttribute("Stream Composer", stream=1)]
f["StreamNote"] = [asf.ASFUnicodeAttribute("Of The Stream", stream=1)]   # no field: it describes the stream
f["LangNumber"] = [asf.ASFDWordAttribute(7, language=2)]
f.save()
# track numbers "n/m" as metaflac and vorbiscomment write them
ff("track.flac", "-c:a", "flac")
subprocess.run(["metaflac", "--set-tag=TRACKNUMBER=4/11", "--set-tag=TITLE=Flac Title", p("track.flac")], check=True)
ff("track.ogg", "-c:a", "libvorbis")
subprocess.run(["vorbiscomment", "-w", "-t", "TRACKNUMBER=4/11", "-t", "TITLE=Ogg Title", p("track.ogg")], check=True)
# an MP3 with one popularimeter
ff("popm.mp3", "-c:a", "libmp3lame")
f = mutagen.mp3.MP3(p("popm.mp3"))
if f.tags is None: f.add_tags()
f.tags.add(id3.TIT2(encoding=3, text="T")); f.tags.add(id3.POPM(email="", rating=196, count=2))
f.tags.add(id3.TXXX(encoding=3, desc="RATING", text=["50"])); f.save()
# an AIFF with ffmpeg's text chunks (NAME, AUTH, "(c) ", ANNO) and an ID3 chunk naming another artist
ff("auth.aiff", "-c:a", "pcm_s16be", "-metadata", "title=Name Title", "-metadata", "author=Auth Person",
   "-metadata", "copyright=Copy Text", "-metadata", "comment=Anno Text")
f = mutagen.aiff.AIFF(p("auth.aiff")); f.add_tags()
f.tags.add(id3.TPE1(encoding=3, text="Id3 Artist")); f.tags.add(id3.TIT2(encoding=3, text="Id3 Title")); f.save()
# Ogg Vorbis comment packets that disagree with their count or lengths (page checksums made right)
def crc(data):
    r = 0
    for x in data:
        r ^= x << 24
        for _ in range(8): r = ((r << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if r & 0x80000000 else (r << 1) & 0xFFFFFFFF
    return r
def second_page(b, change):
    at = 27 + b[26] + sum(b[27:27 + b[26]])
    body = at + 27 + b[at + 26]
    change(b, body)
    b[at + 22:at + 26] = b"\0\0\0\0"
    b[at + 22:at + 26] = struct.pack("<I", crc(b[at:body + sum(b[at + 27:body])]))
def count_at(b, body):
    return body + 7 + 4 + struct.unpack("<I", b[body + 7:body + 11])[0]
def no_count(b, body):
    b[count_at(b, body):count_at(b, body) + 4] = struct.pack("<I", 0)
def overrun(b, body):   # the last comment 20 bytes longer, into the setup header
    at = count_at(b, body)
    for _ in range(struct.unpack("<I", b[at:at + 4])[0] - 1): at += 4 + struct.unpack("<I", b[at + 4:at + 8])[0]
    b[at + 4:at + 8] = struct.pack("<I", struct.unpack("<I", b[at + 4:at + 8])[0] + 20)
for name, change in (("count-zero.ogg", no_count), ("overrun.ogg", overrun)):
    ff(name, "-c:a", "libvorbis")
    subprocess.run(["vorbiscomment", "-w", "-t", "ARTIST=Hidden Artist", "-t", "TITLE=Hidden Title", p(name)], check=True)
    edit(name, lambda b: second_page(b, change))
)PY";

class OtherWriters : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!testing_support::MissingTool(Python, u"import mutagen"_s).isEmpty() || testing_support::FfmpegPath().isEmpty() ||
            !testing_support::MissingTool(u"metaflac"_s).isEmpty() || !testing_support::MissingTool(u"vorbiscomment"_s).isEmpty())
            return;
        Dir = new testing_support::TempDir;
        Made = new testing_support::TRunResult(testing_support::RunProgram(Python, {u"-c"_s, QString::fromUtf8(MakeFiles), Dir->QPath()}));
    }

    static void TearDownTestSuite()
    {
        delete Made;
        Made = nullptr;
        delete Dir;
        Dir = nullptr;
    }

    void SetUp() override
    {
        TW_REQUIRE_TOOL(Python, u"import mutagen"_s);
        TW_REQUIRE_TOOL(u"metaflac"_s);
        TW_REQUIRE_TOOL(u"vorbiscomment"_s);
        TW_REQUIRE_FIXTURES();
        ASSERT_TRUE(Made && Made->Ok()) << (Made ? Made->Describe() : std::string());
    }

    // A copy of a made file, for one test to change.
    static QString Copy(const QString& Name, const QString& As)
    {
        const QString file = Dir->QFile(As);
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(Dir->QFile(Name), file)) << Name.toStdString();
        return file;
    }

    // The engine's conversion into an MP3: ffmpeg's encoder run, then the source's tags as the front reads them.
    static QString Convert(const QString& Source)
    {
        const QString out = Source + u".mp3"_s;
        const auto run = testing_support::RunProgram(testing_support::FfmpegPath(),
            {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-i"_s, Source, u"-c:a"_s, u"libmp3lame"_s, out});
        EXPECT_TRUE(run.Ok()) << run.Describe();
        EXPECT_TRUE(engine::CopyTags(Source, out, engine::TagKindAutomatic)) << Source.toStdString();
        return out;
    }

    static testing_support::TempDir* Dir;
    static testing_support::TRunResult* Made;
};

testing_support::TempDir* OtherWriters::Dir = nullptr;
testing_support::TRunResult* OtherWriters::Made = nullptr;

// Runs a Python check on the file (`f` is mutagen's reading, None where it reads none, `path` the file,
// `run` a program's output, `chunks()` the names of a RIFF, RF64 or FORM file's chunks); its failure
// message names the check and what the script printed.
void ExpectPeer(const QString& File, const QString& Check)
{
    const auto run = testing_support::RunProgram(Python, {u"-c"_s, uR"(
import sys, subprocess, mutagen
path = sys.argv[1]
try:
    f = mutagen.File(path)
except Exception:
    f = None
run = lambda *a: subprocess.run(list(a), capture_output=True, text=True, check=True).stdout
def chunks():
    b = open(path, "rb").read()
    order = "big" if b[:4] == b"FORM" else "little"
    data64 = int.from_bytes(b[28:36], "little") if b[:4] == b"RF64" else 0
    names, at = [], 12
    while at + 8 <= len(b):
        size = int.from_bytes(b[at + 4:at + 8], order)
        if b[at:at + 4] == b"data" and size == 0xFFFFFFFF: size = data64
        names.append(b[at:at + 4].decode("latin-1"))
        at += 8 + size + (size & 1)
    return names
print(f.tags if f is not None else None, chunks())
sys.exit(0 if ()"_s + Check + u") else 1)"_s, File});
    EXPECT_TRUE(run.Ok()) << File.toStdString() << ": " << Check.toStdString() << "\n" << run.Describe()
                          << run.Out.left(3000).toStdString();
}

// The file's entries as "NAME=value" lines, in the front's order.
QStringList Entries(const QString& File)
{
    tags::TTags t;
    t.LoadFromFile(File);
    QStringList lines;
    for (int i = 0; i < t.Count(); ++i) lines << t.Tags[size_t(i)]->Name + u'=' + t.Tags[size_t(i)]->Value;
    return lines;
}

int Save(const QString& File, const QString& Title = {})
{
    tags::TTags t;
    t.LoadFromFile(File);
    if (!Title.isEmpty()) t.SetTag(u"TITLE"_s, Title);
    return t.SaveToFile(File, tags::ttAutomatic);
}

// ---------------------------------------------------------------------------------------------
// ID3 chunks named in another letter case

struct TChunkCase {
    const char* File;
    const char* Title;     // the title the chunk holds
    const char* Name;      // the chunk's name, which a save keeps
    const char* Peers;     // further checks of the titled file ("" for none): ffprobe and mutagen read the title
};

void PrintTo(const TChunkCase& Case, std::ostream* Os) { *Os << Case.File; }

class ID3ChunkNames : public OtherWriters, public ::testing::WithParamInterface<TChunkCase> {};

// The front reads the chunk, a titled save rewrites it in place under its own name (one ID3 chunk, the
// audio as it was), and the conversion's MP3 carries the title.
TEST_P(ID3ChunkNames, AreReadRewrittenInPlaceAndConverted)
{
    const TChunkCase& c = GetParam();
    if (QLatin1String(c.File) == u"kid3.wav"_s) TW_REQUIRE_TOOL(u"kid3-cli"_s);
    const QString file = Copy(QLatin1String(c.File), u"titled-"_s + QLatin1String(c.File));
    EXPECT_TRUE(Entries(file).contains(u"TITLE="_s + QLatin1String(c.Title))) << Entries(file).join(u", "_s).toStdString();
    const QByteArray audio = DecodedAudioMd5(file);

    EXPECT_EQ(Save(file, u"New Title"_s), tags::trcSuccess);
    EXPECT_EQ(Entries(file).filter(u"TITLE="_s), QStringList{u"TITLE=New Title"_s});
    EXPECT_EQ(DecodedAudioMd5(file), audio);
    ExpectPeer(file, u"[n for n in chunks() if n.upper() in ('ID3 ', 'ID32')] == ['"_s + QLatin1String(c.Name) + u"']"_s);
    if (*c.Peers) ExpectPeer(file, QLatin1String(c.Peers));

    const QString mp3 = Convert(Dir->QFile(QLatin1String(c.File)));
    ExpectPeer(mp3, u"f.tags['TIT2'].text == ['"_s + QLatin1String(c.Title) + u"']"_s);
}

INSTANTIATE_TEST_SUITE_P(Files, ID3ChunkNames, ::testing::Values(
    TChunkCase{"kid3.wav", "Only ID3 Title", "ID3 ",
               "f.tags['TIT2'].text == ['New Title'] and 'title=New Title' in run('ffprobe', '-v', 'error', '-show_entries', "
               "'format_tags=title', '-of', 'default=nw=1', path)"},
    TChunkCase{"lower.aiff", "Lower Title", "id3 ", ""},
    TChunkCase{"upper-rf64.wav", "Rf64 Title", "ID3 ", ""}),
    [](const ::testing::TestParamInfo<TChunkCase>& Info) {
        std::string name = Info.param.File;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// ---------------------------------------------------------------------------------------------
// WMA attributes of a language or a stream

// The album of language 1 and the composer of stream 1 are the file's album and composer: the front
// reads them, an unchanged or titled save keeps both with their language and stream, and the
// conversion's MP3 holds them as ffmpeg's own does; an edit of them keeps them of their language and
// stream. A stream's attribute of no field is no entry and goes into no other file; it and a number of a
// language keep their stream and language in their own file.
TEST_F(OtherWriters, WmaAttributesOfALanguageOrAStreamAreReadAndKept)
{
    const QString source = Dir->QFile(u"lang-stream.wma"_s);
    const QStringList entries = Entries(source);
    EXPECT_TRUE(entries.contains(u"ALBUM=Lang Album"_s)) << entries.join(u", "_s).toStdString();
    EXPECT_TRUE(entries.contains(u"COMPOSER=Stream Composer"_s)) << entries.join(u", "_s).toStdString();

    EXPECT_FALSE(entries.join(u' ').contains(u"Of The Stream"_s)) << entries.join(u", "_s).toStdString();
    const QString both = u"f.tags['TALB'].text == ['Lang Album'] and f.tags['TCOM'].text == ['Stream Composer']"_s;
    ExpectPeer(Convert(source), both + u" and 'Of The Stream' not in str(f.tags)"_s);
    // ffmpeg's own output keeps them too
    const QString plain = Dir->QFile(u"plain-lang-stream.mp3"_s);
    const auto run = testing_support::RunProgram(testing_support::FfmpegPath(),
        {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-i"_s, source, u"-c:a"_s, u"libmp3lame"_s, plain});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    ExpectPeer(plain, both);

    const QString saved = Copy(u"lang-stream.wma"_s, u"saved-lang-stream.wma"_s);
    EXPECT_EQ(Save(saved), tags::trcSuccess);
    ExpectPeer(saved, u"[(str(v), v.stream) for v in f.tags['StreamNote']] == [('Of The Stream', 1)] and "
                      u"[(v.value, v.language) for v in f.tags['LangNumber']] == [(7, 2)]"_s);
    const QString kept = u"[(str(v), v.language) for v in f.tags['WM/AlbumTitle']] == [('Lang Album', 1)] and "
                         u"[(str(v), v.stream) for v in f.tags['WM/Composer']] == [('Stream Composer', 1)] and "_s;
    ExpectPeer(saved, kept + u"[str(v) for v in f.tags['Title']] == ['Wma Title']"_s);
    // a title edit leaves the others as they were
    EXPECT_EQ(Save(saved, u"Edited"_s), tags::trcSuccess);
    ExpectPeer(saved, kept + u"[str(v) for v in f.tags['Title']] == ['Edited']"_s);
    // an edit of the album and the composer keeps their language and stream
    tags::TTags t;
    t.LoadFromFile(saved);
    t.SetTag(u"ALBUM"_s, u"New Album"_s);
    t.SetTag(u"COMPOSER"_s, u"New Composer"_s);
    EXPECT_EQ(t.SaveToFile(saved, tags::ttAutomatic), tags::trcSuccess);
    ExpectPeer(saved, u"[(str(v), v.language) for v in f.tags['WM/AlbumTitle']] == [('New Album', 1)] and "
                      u"[(str(v), v.stream) for v in f.tags['WM/Composer']] == [('New Composer', 1)]"_s);
}

// ---------------------------------------------------------------------------------------------
// Track numbers "n/m"

// An unchanged save, or an edit of another field, keeps "4/11" as the one comment it was; an edit of the
// number writes it with the total beside it.
TEST_F(OtherWriters, ATrackNumberWithItsTotalStaysOneCommentUntilItChanges)
{
    struct TCase {
        QString File;
        QStringList Program;   // prints the comments, one NAME=value a line
    };
    const std::vector<TCase> cases = {
        {u"track.flac"_s, {u"metaflac"_s, u"--export-tags-to=-"_s}},
        {u"track.ogg"_s, {u"vorbiscomment"_s, u"-l"_s}},
    };
    for (const TCase& c : cases) {
        const QString file = Copy(c.File, u"saved-"_s + c.File);
        auto comments = [&] {
            const auto run = testing_support::RunProgram(testing_support::FindTool(c.Program[0]), c.Program.mid(1) + QStringList{file});
            EXPECT_TRUE(run.Ok()) << run.Describe();
            QStringList lines = QString::fromUtf8(run.Out).split(u'\n', Qt::SkipEmptyParts);
            return lines.filter(QRegularExpression(u"^(TRACK|TOTALTRACKS|TRACKTOTAL|TITLE)"_s, QRegularExpression::CaseInsensitiveOption));
        };
        const QString title = comments().filter(u"TITLE="_s).value(0);
        const QByteArray audio = DecodedAudioMd5(file);
        EXPECT_TRUE(Entries(file).contains(u"TOTALTRACKS=11"_s)) << Entries(file).join(u", "_s).toStdString();
        EXPECT_EQ(Save(file), tags::trcSuccess);
        EXPECT_EQ(comments(), (QStringList{u"TRACKNUMBER=4/11"_s, title})) << c.File.toStdString() << ": unchanged";
        EXPECT_EQ(Save(file, u"Other"_s), tags::trcSuccess);
        EXPECT_EQ(comments(), (QStringList{u"TRACKNUMBER=4/11"_s, u"TITLE=Other"_s})) << c.File.toStdString() << ": titled";
        EXPECT_EQ(DecodedAudioMd5(file), audio);
        tags::TTags t;
        t.LoadFromFile(file);
        t.SetTag(u"TRACKNUMBER"_s, u"5"_s);
        EXPECT_EQ(t.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess);
        EXPECT_EQ(comments(), (QStringList{u"TRACKNUMBER=5"_s, u"TOTALTRACKS=11"_s, u"TITLE=Other"_s})) << c.File.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// Ratings beyond the popularimeters

// Two ratings into an MP3 with one popularimeter and a user text "RATING": the first stays in the
// popularimeter, the second joins the user text's value; all come back, and a save changes nothing more.
TEST_F(OtherWriters, EveryRatingIsWrittenWhereThePopularimetersAreTooFew)
{
    const QString file = Copy(u"popm.mp3"_s, u"ratings.mp3"_s);
    {
        tags::TTags t;
        t.LoadFromFile(file);
        EXPECT_EQ(t.GetTag(u"RATING"_s), u"196"_s);
        t.Add(u"RATING"_s)->Value = u"64"_s;
        EXPECT_EQ(t.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess);
    }
    const QString written = u"[(p.rating, p.count) for p in f.tags.getall('POPM')] == [(196, 2)] and "
                            u"f.tags['TXXX:RATING'].text == ['50', '64']"_s;
    ExpectPeer(file, written);
    QStringList ratings = Entries(file).filter(u"RATING="_s);
    ratings.sort();
    EXPECT_EQ(ratings, (QStringList{u"RATING=196"_s, u"RATING=50"_s, u"RATING=64"_s}));
    EXPECT_EQ(Save(file), tags::trcSuccess);
    ExpectPeer(file, written);
}

// ---------------------------------------------------------------------------------------------
// An AIFF's author beside its ID3 chunk's artist

// Both stand, as in ffmpeg's MP3 (its "author" user text): the ID3 chunk's artist is the artist, the AUTH
// chunk's text the author. A save into the AIFF writes neither into its ID3 chunk anew.
TEST_F(OtherWriters, AnAiffAuthorBesideAnotherArtistIsKept)
{
    const QString source = Dir->QFile(u"auth.aiff"_s);
    const QStringList entries = Entries(source);
    EXPECT_TRUE(entries.contains(u"ARTIST=Id3 Artist"_s) && entries.contains(u"TITLE=Id3 Title"_s)) << entries.join(u", "_s).toStdString();
    // the other text chunks beside fields of the ID3 chunk are what ffmpeg reads too: no entries of their own
    EXPECT_EQ(entries.filter(u"AUTHOR="_s), QStringList{u"AUTHOR=Auth Person"_s});
    EXPECT_FALSE(entries.join(u' ').contains(u"Name Title"_s)) << entries.join(u", "_s).toStdString();
    ExpectPeer(Convert(source), u"f.tags['TPE1'].text == ['Id3 Artist'] and f.tags['TIT2'].text == ['Id3 Title'] and "
                                   u"[t.text for t in f.tags.getall('TXXX') if t.desc.upper() == 'AUTHOR'] == [['Auth Person']]"_s);
    const QString plain = Dir->QFile(u"plain-auth.mp3"_s);
    const auto run = testing_support::RunProgram(testing_support::FfmpegPath(),
        {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-i"_s, source, u"-c:a"_s, u"libmp3lame"_s, plain});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    ExpectPeer(plain, u"'Auth Person' in str(f.tags)"_s);

    const QString titled = Copy(u"auth.aiff"_s, u"titled-auth.aiff"_s);
    EXPECT_EQ(Save(titled, u"New"_s), tags::trcSuccess);
    ExpectPeer(titled, u"sorted(f.tags.keys()) == ['TIT2', 'TPE1'] and f.tags['TPE1'].text == ['Id3 Artist']"_s);
    EXPECT_TRUE(Entries(titled).contains(u"AUTHOR=Auth Person"_s));

    // The same under a name that is not UTF-8 (a Latin-1 byte): its text chunks are read all the same.
    const QByteArray latin1 = QFile::encodeName(Copy(u"auth.aiff"_s, u"latin1-auth.aiff"_s));
    const QByteArray odd = QFile::encodeName(Dir->QFile(u"caf"_s)) + "\xE9.aiff";
    ASSERT_EQ(::rename(latin1.constData(), odd.constData()), 0);
    EXPECT_EQ(Entries(rtl::FromNative(odd)), entries);
    ::unlink(odd.constData());
}

// ---------------------------------------------------------------------------------------------
// Ogg Vorbis comment packets that disagree with their count or lengths

// A packet whose count says no comments but which holds them still plays: an unchanged save keeps the
// setup header where the lacing puts it (the audio decodes the same). Comments whose lengths run past
// their packet make a header no save rewrites: refused as corrupt, the file as it was.
TEST_F(OtherWriters, AnOggCommentPacketIsBoundedByItsLacing)
{
    const QString zero = Copy(u"count-zero.ogg"_s, u"saved-count-zero.ogg"_s);
    const QByteArray audio = DecodedAudioMd5(zero);
    ASSERT_FALSE(audio.isEmpty());
    EXPECT_EQ(Save(zero), tags::trcSuccess);
    EXPECT_EQ(DecodedAudioMd5(zero), audio);
    const auto ogginfo = testing_support::RunProgram(testing_support::FindTool(u"ogginfo"_s), {zero});
    EXPECT_FALSE(ogginfo.Out.contains("Header processing failed")) << ogginfo.Out.toStdString();
    EXPECT_EQ(Save(zero, u"Seen"_s), tags::trcSuccess);
    EXPECT_EQ(DecodedAudioMd5(zero), audio);
    ExpectPeer(zero, u"f.tags['title'] == ['Seen']"_s);

    const QString overrun = Copy(u"overrun.ogg"_s, u"saved-overrun.ogg"_s);
    const Bytes before = FileBytes(overrun);
    EXPECT_EQ(Save(overrun), tags::trcCorrupt);
    EXPECT_TRUE(FileBytes(overrun) == before);
    EXPECT_EQ(Save(overrun, u"T"_s), tags::trcCorrupt);
    EXPECT_TRUE(FileBytes(overrun) == before);
}

} // namespace
