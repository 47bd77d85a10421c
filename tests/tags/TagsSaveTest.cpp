// tests/tags/TagsSaveTest.cpp: how the tag front chooses the formats of a file when it saves, the ID3v2
// and ID3v1 writers, the file date, and stripping.
#include "tags/Tags.h"

#include "tags/TagAPEv2.h"
#include "tags/TagID3v1.h"
#include "tags/ID3v2ContainerWriters.h"
#include "tags/TagID3v2.h"
#include "tags/TagWAV.h"

#include "rtl/Files.h"
#include "rtl/Streams.h"

#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <string_view>

#include <sys/stat.h>
#include <utime.h>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray Q(const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); }
Bytes TextFrame(const std::string& Id, const std::string& Value) { return Frame3(Id, Cat({B({0}), S(Value)})); }

Bytes V1Block(const std::string& Title)
{
    Bytes title = S(Title);
    title.resize(30, 0);
    return Cat({S("TAG"), title, Bytes(94, 0), B({255})});
}

// MPEG-1 layer III frames (128 kbit/s, 44.1 kHz): 417 bytes each.
Bytes MpegAudio(int Frames = 4)
{
    Bytes out;
    for (int i = 0; i < Frames; ++i) {
        Bytes frame = B({0xFF, 0xFB, 0x90, 0x64});
        frame.resize(417, 0x55);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

Bytes Wave()
{
    const Bytes fmt = Cat({S("fmt "), LE32(16), LE16(1), LE16(1), LE32(8000), LE32(16000), LE16(2), LE16(16)});
    const Bytes data = Cat({S("data"), LE32(16), Bytes(16, 0)});
    return Cat({S("RIFF"), LE32(uint32_t(4 + fmt.size() + data.size())), S("WAVE"), fmt, data});
}

bool HasID3v1(const QString& File)
{
    tags::TID3v1Tag tag;
    tag.LoadFromFile(File);
    return tag.Loaded;
}

// The frames of the file's ID3v2 tag, as "ID=text".
QStringList Frames(tags::TID3v2Tag& Tag)
{
    QStringList out;
    for (int i = 0; i < Tag.FrameCount(); ++i) {
        const QString id = tags::FrameIDToString(Tag.Frames[size_t(i)]->ID);
        QString text, description;
        if (id == u"TXXX") {
            text = Tag.GetUnicodeUserDefinedTextInformation(i, description).replace(u"\r\n"_s, u"|"_s);
            text = description + u':' + text;
        } else if (id == u"WXXX") {
            text = Tag.GetUnicodeUserDefinedURLLink(i, description);
            text = description + u':' + text;
        } else if (id == u"COMM" || id == u"USLT") {
            tags::TLanguageID language;
            text = Tag.GetUnicodeContent(i, language, description);
            text = tags::LanguageIDToString(language) + u':' + description + u':' + text;
        } else if (id == u"PCNT") {
            text = QString::number(Tag.GetPlayCount(i));
        } else if (id.startsWith(u'T')) {
            text = Tag.GetUnicodeText(i).replace(u"\r\n"_s, u"|"_s);
        } else if (id.startsWith(u'W')) {
            text = Tag.GetURL(i);
        }
        out << id + u'=' + text;
    }
    return out;
}

QStringList FileFrames(const QString& File)
{
    tags::TID3v2Tag tag;
    tag.LoadFromFile(File);
    return Frames(tag);
}

} // namespace

// ---- choosing the formats --------------------------------------------------------------------------

TEST(TagsSaveAutomatic, OtherFileIsChosenByItsContentAndGetsTheSourceFrames)
{
    testing_support::TempDir dir;
    const Bytes source = Cat({Tag(3, 0, Cat({TextFrame("TIT2", "Title"), TextFrame("TLEN", "1234"),
                                             Frame3("PRIV", S("owner\0data")), TextFrame("TLEN", "99")})),
                              MpegAudio(), V1Block("V1")});
    const QString in = dir.Write(u"in.mp3"_s, Q(source));
    const QString out = dir.Write(u"out.bin"_s, Q(MpegAudio()));
    tags::TTags tags;
    ASSERT_EQ(tags.LoadFromFile(in), 0);
    tags.SetTag(u"ARTIST"_s, u"Someone"_s);
    ASSERT_EQ(tags.SaveToFile(out, tags::ttAutomatic), tags::trcSuccess);
    // The source's ID3v1 plays no part, and the format the content called for is the only one written
    // (nothing goes behind the audio); its ID3v2 frames pass, less the first TLEN, the unchanged title
    // in its place.
    EXPECT_FALSE(HasID3v1(out));
    EXPECT_TRUE(testing_support::ReadFileBytes(out).endsWith(Q(MpegAudio())));
    EXPECT_EQ(FileFrames(out), (QStringList{u"TIT2=Title"_s, u"PRIV="_s, u"TLEN=99"_s, u"TPE1=Someone"_s}));
}

// An encoder's notes (iTunNORM, iTunSMPB) tell of the source's stream: another file gets the user's
// comment alone, in ID3v2 and in a format whose comment has no description; the front and the source
// keep them.
TEST(TagsSaveAutomatic, AnotherFileGetsNoneOfTheEncodersNotes)
{
    testing_support::TempDir dir;
    auto comment = [](const std::string& Description, const std::string& Text) {
        return Frame3("COMM", Cat({B({0}), S("eng"), S(Description), B({0}), S(Text)}));
    };
    const QString in = dir.Write(u"in.mp3"_s, Q(Cat({Tag(3, 0, Cat({comment("iTunNORM", " 0318"), comment("", "mine"),
                                                                     comment("iTunSMPB", " 0000")})),
                                                     MpegAudio()})));
    tags::TTags tags;
    ASSERT_EQ(tags.LoadFromFile(in), 0);
    const QStringList frames = Frames(*tags.ID3v2Tag);
    // content no sniffer knows: the extension's APEv2 tag
    for (const auto& [name, content] : {std::pair{u"out.mp3"_s, MpegAudio()}, std::pair{u"out.ape"_s, Bytes(100, 0)}}) {
        SCOPED_TRACE(name.toStdString());
        const QString out = dir.Write(name, Q(content));
        ASSERT_EQ(tags.SaveToFile(out, tags::ttAutomatic), tags::trcSuccess);
        tags::TTags written;
        ASSERT_EQ(written.LoadFromFile(out), 0);
        rtl::TStringList comments;
        written.GetMultipleList(u"COMMENT"_s, comments);
        EXPECT_EQ(comments.Text(), u"mine\r\n"_s);
        EXPECT_EQ(tags.TypeCount(u"COMMENT"_s), 3);
        EXPECT_EQ(Frames(*tags.ID3v2Tag), frames);
    }
    EXPECT_EQ(FileFrames(dir.QFile(u"out.mp3"_s)), QStringList{u"COMM=eng::mine"_s});
    ASSERT_EQ(tags.SaveToFile(in, tags::ttAutomatic), tags::trcSuccess);
    EXPECT_EQ(FileFrames(in), frames);
}

// The ID3v1 block's comment is the user's, never an encoder's note: an unchanged save leaves it empty.
// The chapters another program wrote into the file stay there when the front brings none, their own
// frames recoded to the written tag's version: a table of contents' frame behind its children's IDs
// too, with a size whose ID3v2.4 and 2.3 forms differ.
TEST(TagsSaveAutomatic, ChaptersOfTheOtherFileStayWithTheirFramesRecoded)
{
    testing_support::TempDir dir;
    const Bytes title = Cat({B({0}), Bytes(200, 'c')});
    const Bytes toc = Cat({S(std::string("toc\0", 4)), B({3, 1}), S(std::string("ch0\0", 4))});
    const Bytes chapter = Cat({S(std::string("ch0\0", 4)), BE32(0), BE32(1000), BE32(0xFFFFFFFF), BE32(0xFFFFFFFF)});
    const QString in = dir.Write(u"in.mp3"_s, Q(Cat({Tag(3, 0, TextFrame("TIT2", "Title")), MpegAudio()})));
    const QString out = dir.Write(u"out.mp3"_s, Q(Cat({Tag(4, 0, Cat({Frame4("CTOC", Cat({toc, Frame4("TIT2", title)})),
                                                                      Frame4("CHAP", Cat({chapter, Frame4("TIT2", title)}))})),
                                                      MpegAudio()})));
    tags::TTags tags;
    ASSERT_EQ(tags.LoadFromFile(in), 0);
    ASSERT_EQ(tags.SaveToFile(out, tags::ttAutomatic), tags::trcSuccess);
    tags::TID3v2Tag written;
    ASSERT_EQ(written.LoadFromFile(out), 0);
    EXPECT_EQ(written.MajorVersion, 3);
    std::vector<std::pair<QString, Bytes>> frames;
    for (const auto& frame : written.Frames) frames.emplace_back(tags::FrameIDToString(frame->ID), Contents(*frame->Stream));
    EXPECT_EQ(frames, (std::vector<std::pair<QString, Bytes>>{{u"TIT2"_s, Cat({B({0}), S("Title")})},
                                                             {u"CTOC"_s, Cat({toc, Frame3("TIT2", title)})},
                                                             {u"CHAP"_s, Cat({chapter, Frame3("TIT2", title)})}}));
}

TEST(TagsSaveAutomatic, TheID3v1CommentIsNoEncodersNote)
{
    testing_support::TempDir dir;
    const Bytes note = Frame3("COMM", Cat({B({0}), S("eng"), S("iTunNORM"), B({0}), S(" 0318")}));
    const QString in = dir.Write(u"in.mp3"_s, Q(Cat({Tag(3, 0, note), MpegAudio(), V1Block("Old")})));
    tags::TTags tags;
    ASSERT_EQ(tags.LoadFromFile(in), 0);
    ASSERT_EQ(tags.SaveToFile(in, tags::ttAutomatic), tags::trcSuccess);
    tags::TID3v1Tag v1;
    v1.LoadFromFile(in);
    EXPECT_EQ(v1.Title, u"Old");
    EXPECT_EQ(v1.Comment, u"");
    EXPECT_TRUE(FileFrames(in).contains(u"COMM=eng:iTunNORM: 0318"_s));
}

TEST(TagsSaveAutomatic, SameNameInOtherCaseIsAnotherFile)
{
    testing_support::TempDir dir;
    const QString lower = dir.Write(u"song.mp3"_s, Q(Cat({MpegAudio(), V1Block("Old")})));
    const QString upper = dir.Write(u"SONG.MP3"_s, Q(MpegAudio()));
    tags::TTags tags;
    ASSERT_EQ(tags.LoadFromFile(lower), 0);
    ASSERT_TRUE(tags.ID3v1Tag->Loaded);
    tags.SetTag(u"TITLE"_s, u"New"_s);
    ASSERT_EQ(tags.SaveToFile(upper, tags::ttAutomatic), tags::trcSuccess);
    EXPECT_FALSE(HasID3v1(upper));   // the re-save phase belongs to the loaded file only
    EXPECT_EQ(FileFrames(upper), QStringList{u"TIT2=New"_s});
    tags::TID3v1Tag v1;
    v1.LoadFromFile(lower);
    EXPECT_EQ(v1.Title, u"Old");
}

TEST(TagsSaveAutomatic, LoadedFileWithOnlyID3v1GetsBothTags)
{
    testing_support::TempDir dir;
    const QString file = dir.Write(u"a.mp3"_s, Q(Cat({MpegAudio(), V1Block("Old")})));
    tags::TTags tags;
    ASSERT_EQ(tags.LoadFromFile(file), 0);
    tags.SetTag(u"TITLE"_s, u"New"_s);
    ASSERT_EQ(tags.SaveToFile(dir.QPath() + u"/./a.mp3"_s, tags::ttAutomatic), tags::trcSuccess);
    tags::TID3v1Tag v1;
    v1.LoadFromFile(file);
    EXPECT_EQ(v1.Title, u"New");
    EXPECT_EQ(FileFrames(file), QStringList{u"TIT2=New"_s});
}

TEST(TagsSaveAutomatic, LoadedFileWithID3v2IsRewrittenWithoutSniffing)
{
    testing_support::TempDir dir;
    // Content that no sniffer recognises: only the re-save phase can write here.
    const QString file = dir.Write(u"a.xyz"_s, Q(Cat({Tag(3, 0, TextFrame("TIT2", "Old")), Bytes(100, 0)})));
    tags::TTags tags;
    ASSERT_EQ(tags.LoadFromFile(file), 0);
    tags.SetTag(u"TITLE"_s, u"New"_s);
    ASSERT_EQ(tags.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess);
    EXPECT_EQ(FileFrames(file), QStringList{u"TIT2=New"_s});
}

// A cover added to a file of two formats that disagree goes into each, beside each one's own title, and
// a name deleted from the front goes from each.
TEST(TagsSaveAutomatic, ACoverAddedOrANameDeletedInAFileOfTwoFormatsReachesEach)
{
    testing_support::TempDir dir;
    const QString file = dir.Write(u"a.mp3"_s, Q(Cat({Tag(3, 0, Cat({TextFrame("TIT2", "Id3"), TextFrame("TPE1", "Who")})),
                                                     MpegAudio()})));
    tags::TTags ape;
    ape.SetTag(u"TITLE"_s, u"Ape"_s);
    ape.SetTag(u"ARTIST"_s, u"Who"_s);
    ASSERT_EQ(ape.SaveToFile(file, tags::ttAPEv2), tags::trcSuccess);
    tags::TTags front;
    ASSERT_EQ(front.LoadFromFile(file), tags::trcSuccess);
    tags::TCoverArt* cover = front.AddCoverArt(u"Cover"_s);
    cover->CoverType = 3;
    Fill(*cover->Stream, S("\x89PNG\r\n\x1a\n"));
    ASSERT_EQ(front.DeleteNamed(u"ARTIST"_s), 1);
    ASSERT_EQ(front.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess);
    for (const auto& [type, title] : {std::pair{tags::ttID3v2, u"Id3"_s}, std::pair{tags::ttAPEv2, u"Ape"_s}}) {
        tags::TTags one;
        one.TagLoadPriority.fill(tags::ttNone);
        one.TagLoadPriority[0] = type;
        ASSERT_EQ(one.LoadFromFile(file), tags::trcSuccess);
        EXPECT_EQ(one.GetTag(u"TITLE"_s), title);
        EXPECT_EQ(one.CoverArtCount(), 1) << title.toStdString();
        EXPECT_EQ(one.GetTag(u"ARTIST"_s), QString()) << title.toStdString();
    }
}

// The loaded file is the source itself: the frames describing its own stream stay, and its content
// is not looked at again once its tags are written.
TEST(TagsSaveAutomatic, LoadedMP3KeepsTheFramesOfItsOwnStream)
{
    testing_support::TempDir dir;
    const QString file = dir.Write(u"a.mp3"_s, Q(Cat({Tag(3, 0, Cat({TextFrame("TIT2", "Old"), TextFrame("TLEN", "1234")})),
                                                     MpegAudio()})));
    tags::TTags tags;
    ASSERT_EQ(tags.LoadFromFile(file), 0);
    tags.SetTag(u"TITLE"_s, u"New"_s);
    ASSERT_EQ(tags.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess);
    QStringList frames = FileFrames(file);
    frames.sort();
    EXPECT_EQ(frames, (QStringList{u"TIT2=New"_s, u"TLEN=1234"_s}));
}

// A WAV file gets RIFF tags (an INFO list, bext and cart) only where it had them: one tagged in its ID3
// chunk alone, or not at all, keeps to the ID3 chunk, which ffmpeg reads only where no INFO list stands
// beside it.
TEST(TagsSaveAutomatic, AWaveGetsRIFFTagsOnlyWhereItHadThem)
{
    const Bytes fmt = ChunkLE("fmt ", Cat({LE16(1), LE16(1), LE32(8000), LE32(16000), LE16(2), LE16(16)}));
    const Bytes data = ChunkLE("data", Bytes(16, 0));
    Bytes bext(602, 0);
    bext[0] = 'D';
    struct TCase {
        const char* Name;
        Bytes Chunks;   // ahead of "fmt "
        bool RIFFTags;
    };
    const TCase cases[] = {
        {"no tags", {}, false},
        {"an ID3 chunk", ChunkLE("id3 ", Tag(3, 0, TextFrame("TALB", "Al"))), false},
        {"an INFO list", ChunkLE("LIST", Cat({S("INFO"), ChunkLE("INAM", S("Old"))})), true},
        {"a bext chunk", ChunkLE("bext", bext), true},
    };
    testing_support::TempDir dir;
    for (const TCase& c : cases) {
        for (const bool loaded : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (loaded ? ", loaded and saved back" : ", a copy into it"));
            const QString out = WriteFile(dir, u"out.wav"_s, Riff("WAVE", Cat({c.Chunks, fmt, data})));
            tags::TTags tags;
            if (loaded) {
                ASSERT_EQ(tags.LoadFromFile(out), tags::trcSuccess);
            }
            tags.SetTag(u"TITLE"_s, u"In WAV"_s);
            EXPECT_EQ(tags.SaveToFile(out, tags::ttAutomatic), tags::trcSuccess);
            EXPECT_EQ(tags::SniffAudioFileFormat(out), 9);
            tags::TWAVTag riff;
            ASSERT_EQ(riff.LoadFromFile(out), tags::WAVTAGLIBRARY_SUCCESS);
            if (c.RIFFTags) {
                ASSERT_EQ(riff.Count(), 1);
                EXPECT_EQ(riff.Frames[0]->GetAsText(), u"In WAV"_s);
            } else {
                EXPECT_EQ(riff.Size, 0) << "RIFF tags were added";
                EXPECT_TRUE(FileFrames(out).contains(u"TIT2=In WAV"_s));
            }
        }
    }
}

// Clearing the last field of a file tagged in ID3v2 or APEv2 alone takes the tag out (the writers refuse
// a tag with nothing in it), and the rest of the file stays byte for byte; with nothing to write and no
// tag there, the file is left alone.
TEST(TagsSaveAutomatic, ClearingTheLastFrameTakesTheTagOutAndKeepsTheRest)
{
    const Bytes title = Tag(3, 0, TextFrame("TIT2", "Old"));
    const Bytes fmtData = Cat({ChunkLE("fmt ", Cat({LE16(1), LE16(1), LE32(8000), LE32(16000), LE16(2), LE16(16)})),
                               ChunkLE("data", Bytes(16, 0))});
    const Bytes commSsnd = Cat({ChunkBE("COMM", Cat({BE16(1), BE32(4), BE16(16), B({0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0})})),
                                ChunkBE("SSND", Bytes(16, 0))});
    testing_support::TempDir dir;
    // An APEv2 tag as its writer makes it, behind bytes no sniffer knows.
    const Bytes noise(64, 0x11);
    const QString ape = WriteFile(dir, u"made.ape"_s, noise);
    tags::TAPEv2Tag apeTag;
    apeTag.AddFrame(u"Title"_s)->SetAsText(u"Old"_s);
    ASSERT_EQ(apeTag.SaveToFile(ape), tags::APEV2LIBRARY_SUCCESS);
    struct TCase {
        const char* Name;
        Bytes Tagged, Untagged;
    };
    const TCase cases[] = {
        {"a.mp3", Cat({title, MpegAudio()}), MpegAudio()},
        {"a.ape", FileBytes(ape), noise},
        {"a.wav", Riff("WAVE", Cat({fmtData, ChunkLE("id3 ", title)})), Riff("WAVE", fmtData)},
        {"a.aiff", Form("AIFF", Cat({commSsnd, ChunkBE("ID3 ", title)})), Form("AIFF", commSsnd)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = WriteFile(dir, QLatin1String(c.Name), c.Tagged);
        tags::TTags tags;
        ASSERT_EQ(tags.LoadFromFile(file), tags::trcSuccess);
        tags.DeleteNamed(u"TITLE"_s);
        EXPECT_EQ(tags.SaveToFile(file, tags::ttAutomatic), tags::trcSuccess);
        EXPECT_EQ(FileBytes(file), c.Untagged);
        tags::TTags none;
        EXPECT_EQ(none.SaveToFile(file, std::string_view(c.Name) == "a.ape" ? tags::ttAPEv2 : tags::ttID3v2), tags::trcEmptyTag);
        EXPECT_EQ(FileBytes(file), c.Untagged);
    }
}

TEST(TagsSaveAutomatic, UnknownContentFallsBackToTheExtension)
{
    testing_support::TempDir dir;
    const QString out = dir.Write(u"zeros.mp3"_s, Q(Bytes(4096, 0)));
    tags::TTags tags;
    tags.SetTag(u"TITLE"_s, u"T"_s);
    EXPECT_EQ(tags.SaveToFile(out, tags::ttAutomatic), tags::trcSuccess);
    EXPECT_EQ(FileFrames(out), QStringList{u"TIT2=T"_s});
}

// A tag the load could not walk whole is not written back as if it had been: every save into the loaded
// file that would rewrite it (the automatic one, the format's own, with a title or unchanged) answers 8 and
// leaves each byte; a save of a format the damage is not in, and a save of what was read into another
// file, go on. A frame past the tag's end is cut there, which reads the tag whole.
TEST(TagsSaveUnwalked, ATagReadShortOfItsEndOrPastItIsNotRewritten)
{
    const Bytes audio = MpegAudio();
    const Bytes title = TextFrame("TIT2", "Title"), artist = TextFrame("TPE1", "Artist");
    auto sized = [](Bytes Frame, uint32_t Size) {
        const Bytes b = BE32(Size);
        std::copy(b.begin(), b.end(), Frame.begin() + 4);
        return Frame;
    };
    const Bytes whole = Tag(3, 0, Cat({title, artist}), 30);
    Bytes sizeZero = whole;
    std::fill(sizeZero.begin() + 6, sizeZero.begin() + 10, uint8_t(0));
    struct TCase {
        const char* Name;
        Bytes File;
    } cases[] = {
        {"a frame size past the tag", Cat({Tag(3, 0, Cat({sized(title, 0xF9), artist})), audio, V1Block("V1")})},
        {"a frame of size 0 in front of others", Cat({Tag(3, 0, Cat({sized(TextFrame("TRCK", "2/10"), 0), artist})), audio})},
        {"a tag size of 0 in front of its frames", Cat({sizeZero, audio})},
        {"frames in a WAV chunk behind the tag's end", Cat({Wave(), ChunkLE("id3 ", Cat({Tag(3, 0, title), artist}))})},
    };
    testing_support::TempDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes file = c.File;
        if (file[0] == 'R') {   // the RIFF form counts the tag chunk
            const Bytes size = LE32(uint32_t(file.size() - 8));
            std::copy(size.begin(), size.end(), file.begin() + 4);
        }
        const QString path = dir.Write(u"damaged.mp3"_s, Q(file));
        tags::TTags tags;
        ASSERT_EQ(tags.LoadFromFile(path), 0);
        EXPECT_EQ(tags.UnwalkedTags(), tags::TagTypeBit(tags::ttID3v2));
        EXPECT_EQ(tags.SaveToFile(path, tags::ttAutomatic), tags::trcCorrupt);
        tags.SetTag(u"TITLE"_s, u"New"_s);
        EXPECT_EQ(tags.SaveToFile(path, tags::ttAutomatic), tags::trcCorrupt);
        EXPECT_EQ(tags.SaveToFile(path, tags::ttID3v2), tags::trcCorrupt);
        EXPECT_TRUE(FileBytes(path) == file);
        const QString other = dir.Write(u"other.mp3"_s, Q(audio));
        EXPECT_EQ(tags.SaveToFile(other, tags::ttAutomatic), tags::trcSuccess);
        EXPECT_EQ(FileFrames(other).value(0), u"TIT2=New"_s);
        // the ID3v1 block alone is rewritten, in front of it nothing changes
        EXPECT_EQ(tags.SaveToFile(path, tags::ttID3v1), tags::trcSuccess);
        const Bytes v1 = FileBytes(path);
        const size_t kept = file.size() - (HasID3v1(path) && v1.size() == file.size() ? 128 : 0);
        EXPECT_TRUE(v1.size() >= kept && Bytes(v1.begin(), v1.begin() + ptrdiff_t(kept)) == Bytes(file.begin(), file.begin() + ptrdiff_t(kept)));
    }

    // The title declaring 24 bytes in a tag that holds 20: the frame ends with the tag, saved back as it
    // was read, and the audio behind stays as it was.
    const Bytes past = Cat({S("ID3"), B({3, 0, 0, 0, 0, 0, 0x1E}), S("TIT2"), BE32(24), B({0, 0, 0}), S("title"), Bytes(14, 0)});
    const QString path = dir.Write(u"past.mp3"_s, Q(Cat({past, audio})));
    tags::TTags tags;
    ASSERT_EQ(tags.LoadFromFile(path), 0);
    EXPECT_EQ(tags.UnwalkedTags(), 0);
    EXPECT_EQ(tags.GetTag(u"TITLE"_s), u"title"_s);
    ASSERT_EQ(tags.SaveToFile(path, tags::ttAutomatic), tags::trcSuccess);
    const Bytes saved = FileBytes(path);
    ASSERT_GE(saved.size(), audio.size());
    EXPECT_TRUE(Bytes(saved.end() - ptrdiff_t(audio.size()), saved.end()) == audio);
    EXPECT_EQ(FileFrames(path), QStringList{u"TIT2=title"_s});
}

TEST(TagsSaveOneFormat, ID3v1OnlyAndTypesWithoutWriter)
{
    testing_support::TempDir dir;
    const QByteArray wave = Q(Wave());
    const QString file = dir.Write(u"a.wav"_s, wave);
    tags::TTags tags;
    tags.SetTag(u"TITLE"_s, u"T"_s);
    EXPECT_EQ(tags.SaveToFile(file, tags::ttMP4Xtra), 0xFFFF);
    EXPECT_EQ(tags.SaveToFile(file, tags::ttNone), 0xFFFF);
    EXPECT_EQ(testing_support::ReadFileBytes(file), wave);
    ASSERT_EQ(tags.SaveToFile(file, tags::ttID3v1), tags::trcSuccess);
    const QByteArray after = testing_support::ReadFileBytes(file);
    EXPECT_EQ(after.left(wave.size()), wave);
    EXPECT_EQ(after.size(), wave.size() + 128);
    EXPECT_TRUE(FileFrames(file).isEmpty());
}

TEST(TagsSaveFileDate, PreservedWithinTwoSeconds)
{
    testing_support::TempDir dir;
    const QString file = dir.Write(u"a.mp3"_s, Q(MpegAudio()));
    const time_t old = 1600000001;   // an odd second: the date goes through two-second steps
    struct utimbuf times { old, old };
    ASSERT_EQ(utime(file.toLocal8Bit().constData(), &times), 0);
    tags::TTags tags;
    tags.SetTag(u"TITLE"_s, u"T"_s);
    tags.PreserveFileDate = true;
    ASSERT_EQ(tags.SaveToFile(file, tags::ttID3v2), tags::trcSuccess);
    struct stat st {};
    ASSERT_EQ(stat(file.toLocal8Bit().constData(), &st), 0);
    EXPECT_LE(std::llabs(int64_t(st.st_mtime) - old), 2);

    tags.PreserveFileDate = false;
    tags.SetTag(u"TITLE"_s, u"Longer title that needs a rebuild of the whole file......"_s);
    ASSERT_EQ(tags.SaveToFile(file, tags::ttID3v2), tags::trcSuccess);
    ASSERT_EQ(stat(file.toLocal8Bit().constData(), &st), 0);
    EXPECT_GT(int64_t(st.st_mtime), int64_t(old) + 1000);
}

// ---- the ID3v2 writer ------------------------------------------------------------------------------

struct WriteCase {
    const char* name;
    std::vector<std::pair<QString, QString>> entries;
    QStringList frames;
};

class TagsID3v2Writer : public ::testing::TestWithParam<WriteCase> {};

TEST_P(TagsID3v2Writer, WritesFramesFromEntries)
{
    tags::TTags tags;
    for (const auto& [name, value] : GetParam().entries) tags.Add(name)->Value = value;
    rtl::TMemoryStream out;
    ASSERT_EQ(tags.SaveID3v2Tag(QString(), true, &out), 0);
    tags::TID3v2Tag written;
    out.SetPosition(0);
    ASSERT_EQ(written.LoadFromStream(out), 0);
    EXPECT_EQ(Frames(written), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Cases, TagsID3v2Writer, ::testing::Values(
    WriteCase{"TrackJoinsTotal", {{u"TRACKNUMBER"_s, u"3"_s}, {u"TOTALTRACKS"_s, u"12"_s}},
              {u"TRCK=3/12"_s}},
    WriteCase{"TrackTotalFallback", {{u"TRACKNUMBER"_s, u"3"_s}, {u"TRACKTOTAL"_s, u"10"_s}},
              {u"TRCK=3/10"_s}},
    WriteCase{"TotalWithoutNumberIsAUserText", {{u"TOTALTRACKS"_s, u"12"_s}}, {u"TXXX=TOTALTRACKS:12"_s}},
    WriteCase{"LaterTrackWins", {{u"TRACK"_s, u"4"_s}, {u"TRACKNUMBER"_s, u"5"_s}}, {u"TRCK=5"_s}},
    WriteCase{"DiscJoinsTotal", {{u"disc"_s, u"1"_s}, {u"DISCTOTAL"_s, u"2"_s}}, {u"TPOS=1/2"_s}},
    WriteCase{"TextValuesInOneFrame", {{u"ARTIST"_s, u"A"_s}, {u"artist"_s, u"B"_s}, {u"ARTIST"_s, u"a"_s}},
              {u"TPE1=A|B"_s}},
    WriteCase{"TextFrameAtItsLastEntry", {{u"ARTIST"_s, u"A"_s}, {u"ALBUM"_s, u"x"_s}, {u"artist"_s, u"B"_s}},
              {u"TALB=x"_s, u"TPE1=A|B"_s}},
    WriteCase{"LaterCommentJoinsTheFirst", {{u"COMMENT"_s, u"first"_s}, {u"COMMENT"_s, u"second"_s}},
              {u"COMM=eng::first\nsecond"_s}},
    WriteCase{"TotalsWithoutTheirNumbers", {{u"TOTALTRACKS"_s, u"12"_s}, {u"TOTALDISCS"_s, u"2"_s}},
              {u"TXXX=TOTALTRACKS:12"_s, u"TXXX=TOTALDISCS:2"_s}},
    WriteCase{"MappedAndUserText", {{u"MOOD"_s, u"calm"_s}, {u"CATALOGNUMBER"_s, u"C1"_s}, {u"RATING"_s, u"5"_s}},
              {u"TMOO=calm"_s, u"TXXX=CATALOGNUMBER:C1"_s, u"TXXX=RATING:5"_s}},
    WriteCase{"UserTextAtItsLastEntry", {{u"LABEL"_s, u"a"_s}, {u"ARTIST"_s, u"x"_s}, {u"label"_s, u"b"_s}},
              {u"TPE1=x"_s, u"TXXX=label:a|b"_s}},
    WriteCase{"UserTextAtItsLastEntryNonAscii",
              {{u"LABEL"_s, u"a"_s}, {u"ARTIST"_s, u"x"_s}, {u"label"_s, u"b"_s}, {u"\u00C4ra"_s, u"y"_s}},
              {u"TPE1=x"_s, u"TXXX=label:a|b"_s, u"TXXX=\u00C4ra:y"_s}},
    WriteCase{"UrlAndPlayCount", {{u"ARTISTURL"_s, u"http://a"_s}, {u"PLAYCOUNT"_s, u"12"_s}, {u"PLAYCOUNT"_s, u"x"_s}},
              {u"WOAR=http://a"_s, u"PCNT=0"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TagsID3v2Writer, KeepsUnnamedFramesAndReplacesPicturesAndUserTexts)
{
    const Bytes apic = Cat({B({0}), S("image/png"), B({0, 3, 0}), B({0x89, 'P', 'N', 'G'})});
    const Bytes txxx = Cat({B({0}), S("catalognumber"), B({0}), S("old")});
    tags::TTags tags;
    rtl::TMemoryStream s;
    Fill(s, Tag(3, 0, Cat({Frame3("APIC", apic), Frame3("APIC", apic), Frame3("TXXX", txxx), Frame3("PRIV", S("p")),
                           TextFrame("TPE1", "Old")})));
    ASSERT_EQ(tags.ID3v2Tag->LoadFromStream(s), 0);
    tags.Add(u"CATALOGNUMBER"_s)->Value = u"new"_s;
    tags::TTag* comment = tags.Add(u"COMMENT"_s);
    comment->Value = u"text"_s;
    comment->Language = u"deu"_s;
    comment->Description = u"d"_s;
    tags::TTag* url = tags.Add(u"Shop"_s);
    url->Value = u"https://shop"_s;
    url->Description = u"Shop"_s;
    url->ExtTagType = tags::ettWXXX;
    tags::TCoverArt* art = tags.AddCoverArt(u"c"_s);
    art->Stream->WriteBuffer("\xFF\xD8\xFF", 3);
    art->MIMEType = u"image/jpeg"_s;
    art->CoverType = 3;
    art->Description = u"front"_s;

    rtl::TMemoryStream out;
    ASSERT_EQ(tags.SaveID3v2Tag(QString(), true, &out), 0);
    tags::TID3v2Tag written;
    out.SetPosition(0);
    ASSERT_EQ(written.LoadFromStream(out), 0);
    EXPECT_EQ(Frames(written), (QStringList{u"PRIV="_s, u"TPE1=Old"_s, u"TXXX=CATALOGNUMBER:new"_s,
                                            u"COMM=deu:d:text"_s, u"WXXX=Shop:https://shop"_s, u"APIC="_s}));
    rtl::TMemoryStream picture;
    QString mime, description;
    int type = 0;
    ASSERT_TRUE(written.GetUnicodeCoverPictureStream(5, picture, mime, description, type));
    EXPECT_EQ(mime, u"image/jpeg");
    EXPECT_EQ(description, u"front");
    EXPECT_EQ(type, 3);
    EXPECT_EQ(picture.Size(), 3);
}

// A user text whose name is not ASCII is matched against the tag's user texts entry by entry, with the
// letter case of every alphabet folded: it takes over the frame of its name in another case, in place.
TEST(TagsID3v2Writer, NonAsciiUserTextReplacesItsNameInAnotherCase)
{
    tags::TTags tags;
    rtl::TMemoryStream s;
    Fill(s, Tag(3, 0, Cat({Frame3("TXXX", Cat({B({0}), S("caf"), B({0xE9, 0}), S("old")})),
                           Frame3("TXXX", Cat({B({0}), S("label"), B({0}), S("o")}))})));
    ASSERT_EQ(tags.ID3v2Tag->LoadFromStream(s), 0);
    tags.Add(u"CAF\u00C9"_s)->Value = u"new"_s;
    rtl::TMemoryStream out;
    ASSERT_EQ(tags.SaveID3v2Tag(QString(), true, &out), 0);
    tags::TID3v2Tag written;
    out.SetPosition(0);
    ASSERT_EQ(written.LoadFromStream(out), 0);
    EXPECT_EQ(Frames(written), (QStringList{u"TXXX=CAF\u00C9:new"_s, u"TXXX=label:o"_s}));
}

TEST(TagsID3v2Writer, PictureFramesAlreadyAsWrittenAreKept)
{
    testing_support::TempDir dir;
    const QString file = dir.Write(u"a.mp3"_s, Q(MpegAudio()));
    tags::TTags tags;
    tags.SetTag(u"TITLE"_s, u"T"_s);
    for (const char* description : {"front", "back"}) {
        tags::TCoverArt* art = tags.AddCoverArt(u"c"_s);
        art->Stream->WriteBuffer("\xFF\xD8\xFF picture", 11);
        art->MIMEType = u"image/jpeg"_s;
        art->CoverType = 3;
        art->Description = QString::fromLatin1(description);
    }
    ASSERT_EQ(tags.SaveToFile(file, tags::ttID3v2), tags::trcSuccess);
    const QByteArray first = testing_support::ReadFileBytes(file);

    tags::TTags again;
    ASSERT_EQ(again.LoadFromFile(file), 0);
    ASSERT_EQ(again.CoverArtCount(), 2);
    const tags::TID3v2Frame* kept = again.ID3v2Tag->Frames.back().get();
    ASSERT_EQ(again.SaveToFile(file, tags::ttID3v2), tags::trcSuccess);
    EXPECT_EQ(again.ID3v2Tag->Frames.back().get(), kept);   // behind the rewritten title, as rebuilt ones would be
    EXPECT_EQ(testing_support::ReadFileBytes(file), first);

    // A changed picture is written anew, and so are pictures whose order changed.
    again.CoverArts[1]->Description = u"Back"_s;
    ASSERT_EQ(again.SaveToFile(file, tags::ttID3v2), tags::trcSuccess);
    {
        // (not by the frame's address: a rebuilt frame may well get the freed one's memory)
        tags::TTags changed;
        ASSERT_EQ(changed.LoadFromFile(file), 0);
        ASSERT_EQ(changed.CoverArtCount(), 2);
        EXPECT_EQ(changed.CoverArts[1]->Description, u"Back");
    }
    // as is a picture whose bytes changed at the same size
    again.CoverArts[0]->Stream->SetPosition(4);
    again.CoverArts[0]->Stream->WriteBuffer("P", 1);
    ASSERT_EQ(again.SaveToFile(file, tags::ttID3v2), tags::trcSuccess);
    {
        tags::TTags changed;
        ASSERT_EQ(changed.LoadFromFile(file), 0);
        ASSERT_EQ(changed.CoverArtCount(), 2);
        EXPECT_EQ(Contents(*changed.CoverArts[0]->Stream), S("\xFF\xD8\xFF Picture"));
    }
    std::swap(again.CoverArts[0], again.CoverArts[1]);
    ASSERT_EQ(again.SaveToFile(file, tags::ttID3v2), tags::trcSuccess);
    tags::TTags check;
    ASSERT_EQ(check.LoadFromFile(file), 0);
    ASSERT_EQ(check.CoverArtCount(), 2);
    EXPECT_EQ(check.CoverArts[0]->Description, u"Back");
    EXPECT_EQ(check.CoverArts[1]->Description, u"front");

    // Picture frames with a flag of their own (read only) are rebuilt as plain ones.
    for (const auto& frame : check.ID3v2Tag->Frames) {
        if (!tags::FrameIDMatchesText(frame->ID, "APIC")) continue;
        frame->ReadOnly = true;
        if (check.ID3v2Tag->MajorVersion == 3)
            frame->EncodeFlags3();
        else
            frame->EncodeFlags4();
        ASSERT_NE(frame->Flags, 0);
    }
    ASSERT_EQ(check.SaveToFile(file, tags::ttID3v2), tags::trcSuccess);
    tags::TTags plain;
    ASSERT_EQ(plain.LoadFromFile(file), 0);
    ASSERT_EQ(plain.CoverArtCount(), 2);
    for (const auto& frame : plain.ID3v2Tag->Frames) {
        EXPECT_EQ(frame->Flags, 0);
        EXPECT_FALSE(frame->ReadOnly);
    }
}

TEST(TagsID3v2Writer, ClearingFramesReportsWhetherAnyWent)
{
    tags::TID3v2Tag tag;
    EXPECT_FALSE(tags::TTags::ClearAllID3v2FramesByID(tag, u"TPE1"_s));
    tag.AddFrame(u"TPE1"_s);
    tag.AddFrame(u"TIT2"_s);
    tag.AddFrame(u"TPE1"_s);
    EXPECT_TRUE(tags::TTags::ClearAllID3v2FramesByID(tag, u"TPE1"_s));
    EXPECT_EQ(tag.FrameCount(), 1);
    EXPECT_FALSE(tags::TTags::ClearAllID3v2FramesTXXXByDescription(tag, u"X"_s));
}

// A year goes into the frames of the tag's version, and a year that only repeats the tag's date, or the
// year as TYER holds it, changes nothing.
struct YearCase {
    const char* name;
    int version;
    std::vector<std::pair<std::string, std::string>> frames;   // text frames the tag had
    QString year;
    QStringList expected;
};

class TagsID3v2Year : public ::testing::TestWithParam<YearCase> {};

TEST_P(TagsID3v2Year, GoesIntoTheFramesOfTheTagsVersion)
{
    const YearCase& c = GetParam();
    Bytes body;
    for (const auto& [id, text] : c.frames) {
        const Bytes data = Cat({B({0}), S(text)});
        body = Cat({body, c.version == 4 ? Frame4(id, data) : Frame3(id, data)});
    }
    tags::TTags tags;
    rtl::TMemoryStream s;
    Fill(s, Tag(c.version, 0, Cat({body, Frame3("TIT2", B({0, 'T'}))})));
    ASSERT_EQ(tags.ID3v2Tag->LoadFromStream(s), 0);
    tags.Add(u"YEAR"_s)->Value = c.year;
    rtl::TMemoryStream out;
    ASSERT_EQ(tags.SaveID3v2Tag(QString(), true, &out), 0);
    tags::TID3v2Tag written;
    out.SetPosition(0);
    ASSERT_EQ(written.LoadFromStream(out), 0);
    EXPECT_EQ(written.MajorVersion, c.version);
    QStringList frames = Frames(written);
    frames.removeAll(u"TIT2=T"_s);
    EXPECT_EQ(frames, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TagsID3v2Year, ::testing::Values(
    YearCase{"RepeatOfTheDate", 4, {{"TDRC", "2019-04-23"}}, u"2019"_s, {u"TDRC=2019-04-23"_s}},
    YearCase{"RepeatOfTheReleaseDate", 3, {{"TDRL", "2019-04-23"}}, u"2019-04"_s, {u"TDRL=2019-04-23"_s}},
    YearCase{"ShortPrefixIsNoRepeat", 4, {{"TDRC", "2019"}}, u"20"_s, {u"TDRC=20"_s}},
    YearCase{"OtherYearReplacesTheDate", 4, {{"TDRC", "2019-04-23"}}, u"2018"_s, {u"TDRC=2018"_s}},
    YearCase{"FullDateIn24", 4, {}, u"2019-04-23"_s, {u"TDRC=2019-04-23"_s}},
    YearCase{"YearIn24ReplacesAStrayTYER", 4, {{"TYER", "2018"}}, u"2020"_s, {u"TDRC=2020"_s}},
    YearCase{"FullDateIn23", 3, {}, u"2019-04-23T10:00"_s, {u"TYER=2019"_s, u"TDAT=2304"_s}},
    YearCase{"MonthIn23", 3, {}, u"2019-04"_s, {u"TYER=2019"_s}},
    YearCase{"NoDateIn23", 3, {}, u"around 1990"_s, {u"TYER=around 1990"_s}},
    YearCase{"SameYearKeepsTheDay", 3, {{"TYER", "2019"}, {"TDAT", "2304"}}, u"2019"_s, {u"TYER=2019"_s, u"TDAT=2304"_s}},
    YearCase{"OtherYearDropsTheDay", 3, {{"TYER", "2019"}, {"TDAT", "2304"}}, u"2020"_s, {u"TYER=2020"_s}},
    YearCase{"StrayDayStaysBesideANewYear", 3, {{"TDAT", "2304"}}, u"2020"_s, {u"TDAT=2304"_s, u"TYER=2020"_s}},
    YearCase{"NewDateReplacesTheDay", 3, {{"TYER", "2019"}, {"TDAT", "2304"}}, u"2020-01-02"_s,
             {u"TYER=2020"_s, u"TDAT=0201"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

// A 2.3 tag has neither TDRC nor TDRL. A recording date goes into TYER and TDAT as a year does, also
// beside a year entry of its year; beside a year of another year, and a release date always, it goes into
// a user text of its name, which the front reads back as the same entry. A TDRC the tag already holds with
// that date stays.
TEST(TagsID3v2Year, DatesIn23GoIntoFramesThatVersionHas)
{
    struct Case {
        const char* what;
        int version;
        Bytes frames;
        const char16_t* name;   // of the date's entry
        QString year;
        QStringList expected;
    };
    const Case cases[] = {
        {"2.3", 3, {}, u"RECORDINGDATE", {}, {u"TYER=2019"_s, u"TDAT=2304"_s}},
        {"2.4", 4, {}, u"RECORDINGDATE", {}, {u"TDRC=2019-04-23"_s}},
        {"2.3 with another year", 3, {}, u"RECORDINGDATE", u"2018"_s, {u"TXXX=RECORDINGDATE:2019-04-23"_s, u"TYER=2018"_s}},
        {"2.3 with its year", 3, {}, u"RECORDINGDATE", u"2019"_s, {u"TYER=2019"_s, u"TDAT=2304"_s}},
        {"2.3 holding the date", 3, Frame3("TDRC", Cat({B({0}), S("2019-04-23")})), u"RECORDINGDATE", {}, {u"TDRC=2019-04-23"_s}},
        {"release date in 2.3", 3, {}, u"RELEASEDATE", {}, {u"TXXX=RELEASEDATE:2019-04-23"_s}},
        {"release date in 2.3 with its year", 3, {}, u"RELEASEDATE", u"2019"_s, {u"TXXX=RELEASEDATE:2019-04-23"_s, u"TYER=2019"_s}},
        {"release date in 2.4", 4, {}, u"RELEASEDATE", {}, {u"TDRL=2019-04-23"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tags::TTags tags;
        rtl::TMemoryStream s;
        Fill(s, Tag(c.version, 0, Cat({c.frames, c.version == 4 ? Frame4("TIT2", B({0, 'T'})) : Frame3("TIT2", B({0, 'T'}))})));
        ASSERT_EQ(tags.ID3v2Tag->LoadFromStream(s), 0);
        const QString name = QString::fromUtf16(c.name);
        tags.Add(name)->Value = u"2019-04-23"_s;
        if (!c.year.isEmpty()) tags.Add(u"YEAR"_s)->Value = c.year;
        rtl::TMemoryStream out;
        ASSERT_EQ(tags.SaveID3v2Tag(QString(), true, &out), 0);
        tags::TTags back;
        out.SetPosition(0);
        ASSERT_EQ(back.ID3v2Tag->LoadFromStream(out), 0);
        QStringList frames = Frames(*back.ID3v2Tag);
        frames.removeAll(u"TIT2=T"_s);
        EXPECT_EQ(frames, c.expected);
        if (c.expected.join(u' ').contains(u"TXXX")) {
            back.LoadTags();
            EXPECT_EQ(back.GetTag(name), u"2019-04-23"_s);
        }
    }
}

// Comments are told apart by language and description: an entry rewrites its own frame only when its
// text changed (an unchanged frame keeps its bytes), frames no entry names stay, and a new language or
// description gets a frame of its own.
TEST(TagsID3v2Writer, CommentsRewriteOnlyTheirOwnFrame)
{
    const Bytes mine = Cat({B({0}), S("eng"), B({0}), S("old")});
    const Bytes theirs = Cat({B({0}), S("eng"), S("iTunNORM"), B({0}), S(" 0318")});
    const Bytes kept = Cat({B({0}), S("deu"), S("d"), B({0}), S("same")});
    const Bytes zeros = Cat({B({0, 0, 0, 0}), S("u"), B({0}), S("z")});
    tags::TTags tags;
    rtl::TMemoryStream s;
    Fill(s, Tag(3, 0, Cat({Frame3("COMM", theirs), Frame3("COMM", mine), Frame3("COMM", kept), Frame3("COMM", zeros)})));
    ASSERT_EQ(tags.ID3v2Tag->LoadFromStream(s), 0);
    auto add = [&tags](const QString& Language, const QString& Description, const QString& Value) {
        tags::TTag* entry = tags.Add(u"COMMENT"_s);
        entry->Language = Language;
        entry->Description = Description;
        entry->Value = Value;
    };
    add(QString(), QString(), u"new"_s);          // no language: "eng", as a new frame would get
    add(u"deu"_s, u"d"_s, u"same"_s);
    add(QString(), u"u"_s, u"z"_s);               // the frame without a language
    add(u"fra"_s, u"x"_s, u"added"_s);
    add(u"fra"_s, u"x"_s, u"later"_s);           // one frame of a language and description: both texts
    rtl::TMemoryStream out;
    ASSERT_EQ(tags.SaveID3v2Tag(QString(), true, &out), 0);
    tags::TID3v2Tag written;
    out.SetPosition(0);
    ASSERT_EQ(written.LoadFromStream(out), 0);
    ASSERT_EQ(Frames(written), (QStringList{u"COMM=eng:iTunNORM: 0318"_s, u"COMM=eng::new"_s, u"COMM=deu:d:same"_s,
                                            u"COMM=:u:z"_s, u"COMM=fra:x:added\nlater"_s}));
    EXPECT_EQ(Contents(*written.Frames[0]->Stream), theirs);
    EXPECT_EQ(Contents(*written.Frames[2]->Stream), kept);
    EXPECT_EQ(Contents(*written.Frames[3]->Stream), zeros);

    // deleting an entry takes out its own frame
    tags.Delete(2);
    EXPECT_EQ(Frames(*tags.ID3v2Tag), (QStringList{u"COMM=eng:iTunNORM: 0318"_s, u"COMM=eng::new"_s, u"COMM=deu:d:same"_s,
                                                   u"COMM=fra:x:added\nlater"_s}));
}

// Deleting a comment takes out the frame of its own language, and an entry without a language stands for
// "eng", as a new frame would get; a picture added to a tag that holds none is written.
TEST(TagsID3v2Writer, ADeletedCommentTakesItsLanguagesFrameAndANewPictureIsWritten)
{
    auto comment = [](const std::string& Language, const std::string& Text) {
        return Frame3("COMM", Cat({B({0}), S(Language), B({0}), S(Text)}));
    };
    tags::TTags tags;
    rtl::TMemoryStream s;
    Fill(s, Tag(3, 0, Cat({comment("eng", "E"), comment("deu", "D")})));
    ASSERT_EQ(tags.ID3v2Tag->LoadFromStream(s), 0);
    for (const auto& [language, text] : {std::pair{u""_s, u"E"_s}, std::pair{u"deu"_s, u"D"_s}}) {
        tags::TTag* entry = tags.Add(u"COMMENT"_s);
        entry->Language = language;
        entry->Value = text;
    }
    ASSERT_TRUE(tags.Delete(1));
    EXPECT_EQ(Frames(*tags.ID3v2Tag), QStringList{u"COMM=eng::E"_s});
    ASSERT_TRUE(tags.Delete(0));
    EXPECT_EQ(Frames(*tags.ID3v2Tag), QStringList());

    tags::TCoverArt* art = tags.AddCoverArt(u"c"_s);
    art->Stream->WriteBuffer("\xFF\xD8\xFF picture", 11);
    art->MIMEType = u"image/jpeg"_s;
    tags.SetTag(u"TITLE"_s, u"T"_s);
    rtl::TMemoryStream out;
    ASSERT_EQ(tags.SaveID3v2Tag(QString(), true, &out), 0);
    tags::TTags back;
    out.SetPosition(0);
    ASSERT_EQ(back.ID3v2Tag->LoadFromStream(out), 0);
    EXPECT_EQ(Frames(*back.ID3v2Tag), (QStringList{u"TIT2=T"_s, u"APIC="_s}));
}

// ---- the ID3v1 writer ------------------------------------------------------------------------------

TEST(TagsID3v1Writer, YearAndTrackFallBack)
{
    testing_support::TempDir dir;
    const QString file = dir.Write(u"a.mp3"_s, Q(MpegAudio(1)));
    tags::TTags tags;
    tags.Add(u"RELEASEDATE"_s)->Value = u"2020-05-01"_s;
    tags.Add(u"RECORDINGDATE"_s)->Value = u"1990"_s;
    tags.Add(u"TRACKNUMBER"_s)->Value = u"256"_s;
    tags.Add(u"TRACK"_s)->Value = u"7"_s;
    tags.Add(u"GENRE"_s)->Value = u"Rock"_s;
    tags.ID3v1Tag->Title = u"stale"_s;
    ASSERT_EQ(tags.SaveID3v1Tag(file), 0);
    tags::TID3v1Tag v1;
    ASSERT_EQ(v1.LoadFromFile(file), 0);
    EXPECT_EQ(v1.Title, u"");
    EXPECT_EQ(v1.Year, u"2020");
    EXPECT_EQ(v1.Track, 7);
    EXPECT_EQ(v1.Genre, u"Rock");
    EXPECT_TRUE(v1.Revision1);
}

// ---- stripping -------------------------------------------------------------------------------------

TEST(TagsStrip, AutomaticRemovesBothID3TagsAndSucceedsOnAFileWithNone)
{
    testing_support::TempDir dir;
    const Bytes audio = MpegAudio();
    const QString file = dir.Write(u"a.mp3"_s, Q(Cat({Tag(3, 0, TextFrame("TIT2", "T")), audio, V1Block("V1")})));
    ASSERT_EQ(tags::StripTagsFromFile(file, tags::ttAutomatic), tags::trcSuccess);
    EXPECT_EQ(testing_support::ReadFileBytes(file), Q(audio));
    ASSERT_EQ(tags::StripTagsFromFile(file, tags::ttAutomatic), tags::trcSuccess);
    EXPECT_EQ(testing_support::ReadFileBytes(file), Q(audio));
}

TEST(TagsStrip, AutomaticReportsTheFirstRealFailure)
{
    testing_support::TempDir dir;
    const Bytes audio = MpegAudio();
    const Bytes tagged = Cat({Tag(3, 0, TextFrame("TIT2", "T")), audio, V1Block("V1")});
    const QString file = dir.Write(u"a.mp3"_s, Q(tagged));
    {
        // Another writer holds the file: neither ID3 tag can be taken out, and that is not success.
        rtl::TFileStream holder(file, rtl::fmOpenReadWrite | rtl::fmShareDenyNone);
        EXPECT_EQ(tags::StripTagsFromFile(file, tags::ttAutomatic), tags::trcOpeningFile);
    }
    EXPECT_EQ(testing_support::ReadFileBytes(file), Q(tagged));
    EXPECT_EQ(tags::StripTagsFromFile(file, tags::ttAutomatic), tags::trcSuccess);
    EXPECT_EQ(testing_support::ReadFileBytes(file), Q(audio));
}

TEST(TagsStrip, OneFormatGivesThatUnitsMappedResult)
{
    testing_support::TempDir dir;
    const QString file = dir.Write(u"a.mp3"_s, Q(Cat({MpegAudio(), V1Block("V1")})));
    EXPECT_EQ(tags::StripTagsFromFile(file, tags::ttID3v2), tags::MapID3v2Result(tags::StripID3v2FromFile(file)));
    EXPECT_EQ(tags::StripTagsFromFile(file, tags::ttID3v1), tags::trcSuccess);
    EXPECT_FALSE(HasID3v1(file));
    EXPECT_EQ(tags::StripTagsFromFile(file, tags::ttID3v1), 0xFFFF);   // no block left
}
