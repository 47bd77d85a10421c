// tests/tags/TagAPEv2Test.cpp: APEv2 tags in files with and without a trailing ID3v1 block; the front's
// APEv2 converters; mutagen reading what we write and we reading what it writes.
#include "tags/TagAPEv2.h"
#include "tags/SafeFile.h"
#include "tags/Tags.h"

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <map>
#include <stdexcept>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

const Bytes Audio = S("MAC audio frames 0123456789");

Bytes ID3v1(const std::string& Title)
{
    Bytes b = Cat({S("TAG"), S(Title)});
    b.resize(128, 0);
    return b;
}

Bytes Item(const std::string& Key, const Bytes& Value, uint32_t Flags = 0)
{
    return Cat({LE32(uint32_t(Value.size())), LE32(Flags), S(Key), B({0}), Value});
}

Bytes Block(uint32_t Version, uint32_t TagSize, uint32_t Count, uint32_t Flags)
{
    return Cat({S("APETAGEX"), LE32(Version), LE32(TagSize), LE32(Count), LE32(Flags), Bytes(8, 0)});
}

// A tag as another writer would store it: header (optional), items, footer.
Bytes Ape(const std::vector<Bytes>& Items, uint32_t Version = 2000, bool Header = true)
{
    Bytes body;
    for (const auto& i : Items) body = Cat({body, i});
    const auto size = uint32_t(body.size() + 32);
    const auto count = uint32_t(Items.size());
    return Cat({Header ? Block(Version, size, count, 0xA0000000u) : Bytes(), body,
                Block(Version, size, count, Header ? 0x80000000u : 0)});
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Files

TEST(APEv2File, SaveWritesHeaderItemsFooterBeforeTheID3v1Tag)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.ape"_s, Cat({Audio, ID3v1("v1")}));
    tags::TAPEv2Tag tag;
    EXPECT_TRUE(tag.AddFrame(u"Artist"_s)->SetAsText(u"Zoë"_s));
    tag.AddFrame(u"Empty"_s);   // empty items are not written
    ASSERT_EQ(tag.SaveToFile(file), 0);
    const Bytes expected = Cat({Audio, Ape({Item("ARTIST", S("Zo\xC3\xAB"))}), ID3v1("v1")});
    EXPECT_EQ(FileBytes(file), expected);

    tags::TAPEv2Tag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_EQ(back.FileName, file);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Frames[0]->Name, u"ARTIST"_s);
    EXPECT_EQ(back.Frames[0]->GetAsText(), u"Zoë"_s);
    EXPECT_EQ(back.Size, uint32_t(tag.CalculateTagSize()));
}

TEST(APEv2File, GrowShrinkAndStripAroundAnID3v1Tag)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.ape"_s, Cat({Audio, Ape({Item("TITLE", S("old"))}), ID3v1("v1")}));
    tags::TAPEv2Tag tag;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    tag.Frames[0]->SetAsText(QString(500, u'x'));
    tag.AddFrame(u"Album"_s)->SetAsText(u"B"_s);
    ASSERT_EQ(tag.SaveToFile(file), 0);
    EXPECT_EQ(FileBytes(file),
              Cat({Audio, Ape({Item("TITLE", Bytes(500, 'x')), Item("ALBUM", S("B"))}), ID3v1("v1")}));

    tag.DeleteFrame(0);
    ASSERT_EQ(tag.SaveToFile(file), 0);
    EXPECT_EQ(FileBytes(file), Cat({Audio, Ape({Item("ALBUM", S("B"))}), ID3v1("v1")}));

    EXPECT_EQ(tags::StripAPEv2FromFile(file), 0);
    EXPECT_EQ(FileBytes(file), Cat({Audio, ID3v1("v1")}));
    EXPECT_EQ(tags::StripAPEv2FromFile(file), tags::APEV2LIBRARY_ERROR_NO_TAG_FOUND);
}

// A version 1000 text is in a code page of its own, read as ANSI where its bytes are not UTF-8 (0xE9 is
// "é"); the tag keeps its version, its layout and each item it does not change as it was, and a changed
// text goes in as UTF-8, which reads back.
TEST(APEv2File, Version1000KeepsItsVersionLayoutAndBytes)
{
    testing_support::TempDir dir;
    const Bytes tag1000 = Ape({Item("Title", S("Caf\xE9  ")), Item("Artist", S("Ren\xE9"))}, 1000, false);
    const QString file = WriteFile(dir, u"a.mpc"_s, Cat({Audio, tag1000, ID3v1("v1")}));
    tags::TAPEv2Tag tag;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    EXPECT_EQ(tag.Version, 1000u);
    ASSERT_EQ(tag.Count(), 2);
    EXPECT_EQ(tag.Frames[0]->Stream.Size(), 6);   // the bytes as stored
    EXPECT_EQ(tag.Frames[0]->GetAsText(), u"Café"_s);
    EXPECT_EQ(tag.Size, uint32_t(tag.CalculateTagSize()));
    ASSERT_EQ(tag.SaveToFile(file), 0);
    EXPECT_EQ(FileBytes(file), Cat({Audio, tag1000, ID3v1("v1")}));
    tag.Frames[0]->SetAsText(u"Neu é"_s);
    ASSERT_EQ(tag.SaveToFile(file), 0);
    EXPECT_EQ(FileBytes(file), Cat({Audio, Ape({Item("TITLE", S("Neu \xC3\xA9")), Item("Artist", S("Ren\xE9"))}, 1000, false), ID3v1("v1")}));
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    EXPECT_EQ(tag.Frames[0]->GetAsText(), u"Neu é"_s);
    EXPECT_EQ(tag.Frames[1]->GetAsText(), u"René"_s);
}

// A link to an outside file (type 2) is neither text nor binary: no value the front reads, kept as read.
TEST(APEv2File, LocatorItemsAreKeptAndBinaryToo)
{
    rtl::TMemoryStream s;
    Fill(s, Cat({Audio, Ape({Item("A", S("1")), Item("Link", S("http://x"), 4), Item("Blob", Bytes(2048, 7), 2),
                             Item("B", S("2"))})}));
    tags::TAPEv2Tag tag;
    ASSERT_EQ(tag.LoadFromStream(s), 0);
    EXPECT_EQ(s.Position(), 0);
    ASSERT_EQ(tag.Count(), 4);
    EXPECT_EQ(tag.Frames[0]->GetAsText(), u"1"_s);
    EXPECT_TRUE(tag.Frames[0]->AlreadyParsed);
    EXPECT_EQ(tag.Frames[1]->Format, tags::ffUnknown);
    EXPECT_EQ(tag.Frames[2]->Format, tags::ffBinary);
    EXPECT_EQ(tag.Frames[2]->GetAsText(), u"BINARY 2.00 KB"_s);
    EXPECT_TRUE(tag.Frames[2]->AlreadyParsed);
    EXPECT_EQ(tag.Frames[3]->GetAsText(), u"2"_s);
}

// Sizes and keys that do not fit the bytes there are refused before anything is allocated.
TEST(APEv2File, DamagedTagsAreRefused)
{
    struct TCase {
        const char* Name;
        Bytes Data;
        int Result;
    };
    const Bytes huge = Cat({LE32(0x7FFFFFF0u), LE32(0), S("K"), B({0})});
    const std::vector<TCase> cases = {
        {"value larger than the tag", Cat({Audio, Ape({huge})}), tags::APEV2LIBRARY_ERROR_CORRUPT},
        {"value past the items, an item behind it", Cat({Audio, Ape({Cat({LE32(0xFFFFFFF0u), LE32(0), S("K"), B({0})}), Item("B", S("x"))})}),
         tags::APEV2LIBRARY_ERROR_CORRUPT},
        {"value past the footer", Cat({Audio, Ape({Cat({LE32(20), LE32(0), S("K"), B({0}), S("abc")})})}),
         tags::APEV2LIBRARY_ERROR_CORRUPT},
        {"key without NUL", Cat({Audio, Ape({Cat({LE32(0), LE32(0), S("KEYKEY")})})}), tags::APEV2LIBRARY_ERROR_CORRUPT},
        {"tag size past the file start", Cat({Block(2000, 0x10000, 1, 0x80000000u)}), tags::APEV2LIBRARY_ERROR_CORRUPT},
        {"more items than bytes", Cat({Block(2000, 32, 0xFFFFFFFFu, 0x80000000u)}), tags::APEV2LIBRARY_ERROR_CORRUPT},
        {"version 3000", Cat({Audio, Ape({Item("A", S("1"))}, 3000)}), tags::APEV2LIBRARY_ERROR_NOT_SUPPORTED_VERSION},
        {"no tag", Audio, tags::APEV2LIBRARY_ERROR_NO_TAG_FOUND},
    };
    for (const auto& c : cases) {
        rtl::TMemoryStream s;
        Fill(s, c.Data);
        tags::TAPEv2Tag tag;
        EXPECT_EQ(tag.LoadFromStream(s), c.Result) << c.Name;
    }
}

// Old writers left the layout's flags wrong: "no footer" (bit 30) or "is header" (bit 29) on the footer
// found at the end, no "has header" on a footer behind a header that repeats it. The layout decides: the
// tag reads whole, and a save or a strip replaces it from its first byte, its header included.
TEST(APEv2File, ATagIsPlacedByItsLayoutWhateverItsLayoutFlagsSay)
{
    constexpr uint32_t NoHeader = 1;
    struct TCase {
        const char* Name;
        uint32_t HeaderFlags;   // NoHeader: none
        uint32_t FooterFlags;
        uint32_t Version = 2000;
    } cases[] = {
        {"no footer, on header and footer", 0xE0000000u, 0xC0000000u},
        {"no footer, on a header that does not say it is one", 0xC0000000u, 0xC0000000u},
        {"no footer, on a footer alone", NoHeader, 0x40000000u},
        {"no footer, on a version 1000 footer alone", NoHeader, 0x40000000u, 1000},
        {"is header, on the footer", 0xA0000000u, 0xA0000000u},
        {"a header the footer does not announce", 0xA0000000u, 0},
    };
    const std::vector<Bytes> items = {Item("Title", S("T")), Item("Artist", S("A"))};
    const Bytes body = Cat({items[0], items[1]});
    const auto size = uint32_t(body.size() + 32);
    testing_support::TempDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const Bytes made = Cat({Audio, c.HeaderFlags == NoHeader ? Bytes() : Block(c.Version, size, 2, c.HeaderFlags), body,
                                Block(c.Version, size, 2, c.FooterFlags), ID3v1("v1")});
        const QString file = WriteFile(dir, u"a.wv"_s, made);
        tags::TAPEv2Tag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        ASSERT_EQ(tag.Count(), 2);
        EXPECT_EQ(tag.Frames[1]->GetAsText(), u"A"_s);
        tag.Frames[0]->SetAsText(u"New"_s);
        EXPECT_EQ(tag.SaveToFile(file), 0);
        EXPECT_EQ(FileBytes(file), Cat({Audio, Ape({Item("TITLE", S("New")), items[1]}, c.Version, c.Version == 2000), ID3v1("v1")}));
        WriteFile(dir, u"a.wv"_s, made);
        ASSERT_EQ(tags::StripAPEv2FromFile(file), 0);
        EXPECT_EQ(FileBytes(file), Cat({Audio, ID3v1("v1")}));
    }
}

// Items of a reserved type or with unknown flag bits are skipped, but they mark the tag as damaged: a
// stream that fails afterwards is reported as a damaged tag rather than as a plain failure.
TEST(APEv2File, AFailureAfterOddItemsIsReportedAsDamage)
{
    // A stream that refuses to go back to where the reader found it.
    struct TNoReturn : rtl::TMemoryStream {
        int64_t Refused = -1;
        int64_t Seek(int64_t Offset, rtl::TSeekOrigin Origin) override
        {
            if (Origin == rtl::soBeginning && Offset == Refused) throw std::runtime_error("seek refused");
            return rtl::TMemoryStream::Seek(Offset, Origin);
        }
    };
    struct TCase {
        const char* Name;
        Bytes Item;
        int Result;
    };
    const TCase cases[] = {
        {"text", Item("T", S("x")), tags::APEV2LIBRARY_ERROR},
        {"binary", Item("B", S("x"), 2), tags::APEV2LIBRARY_ERROR},
        {"locator", Item("L", S("http://x"), 4), tags::APEV2LIBRARY_ERROR},
        {"reserved type", Item("R", S("x"), 6), tags::APEV2LIBRARY_ERROR_CORRUPT},
        {"unknown flag bit", Item("U", S("x"), 8), tags::APEV2LIBRARY_ERROR_CORRUPT},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TNoReturn s;
        Fill(s, Cat({Audio, Ape({Item("A", S("1")), c.Item})}));
        s.SetPosition(1);
        tags::TAPEv2Tag tag;
        EXPECT_EQ(tag.LoadFromStream(s), 0);   // a stream that behaves: the odd item is passed by
        s.Refused = 1;
        EXPECT_EQ(tag.LoadFromStream(s), c.Result);
    }
}

TEST(APEv2File, NothingToWriteOrAFailedReplacementLeavesTheFile)
{
    testing_support::TempDir dir;
    const Bytes original = Cat({Audio, Ape({Item("TITLE", S("old"))}), ID3v1("v1")});
    const QString file = WriteFile(dir, u"a.ape"_s, original);
    tags::TAPEv2Tag tag;
    tag.AddFrame(u"Title"_s)->SetAsText(QString());
    EXPECT_EQ(tag.SaveToFile(file), tags::APEV2LIBRARY_ERROR_EMPTY_TAG);
    EXPECT_EQ(FileBytes(file), original);

    // Written in place: a failure at any step puts the old tail back.
    for (auto step : {tags::TFileStep::Write, tags::TFileStep::Flush, tags::TFileStep::Cut}) {
        tag.AddFrame(u"Title"_s)->SetAsText(u"new"_s);
        TFaultGuard fault(step);
        EXPECT_EQ(tag.SaveToFile(file), tags::APEV2LIBRARY_ERROR);
        EXPECT_EQ(tags::StripAPEv2FromFile(file), tags::APEV2LIBRARY_ERROR);
        EXPECT_EQ(FileBytes(file), original);
    }
    // Written anew where another reader of this program denies writing: a failure leaves the original.
    {
        rtl::TFileStream reader(file, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        for (auto step : {tags::TFileStep::Create, tags::TFileStep::Write, tags::TFileStep::Rename}) {
            TFaultGuard fault(step);
            EXPECT_EQ(tag.SaveToFile(file), tags::APEV2LIBRARY_ERROR);
            EXPECT_EQ(tags::StripAPEv2FromFile(file), tags::APEV2LIBRARY_ERROR);
            EXPECT_EQ(FileBytes(file), original);
        }
        // and without a failure the new file keeps the audio and the ID3v1 block
        tags::TAPEv2Tag fresh;
        fresh.AddFrame(u"Title"_s)->SetAsText(u"new"_s);
        ASSERT_EQ(fresh.SaveToFile(file), 0);
        EXPECT_EQ(FileBytes(file), Cat({Audio, Ape({Item("TITLE", S("new"))}), ID3v1("v1")}));
        ASSERT_EQ(tags::StripAPEv2FromFile(file), 0);
        EXPECT_EQ(FileBytes(file), Cat({Audio, ID3v1("v1")}));
    }
    EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files), QStringList{u"a.ape"_s});

    // A footer with unknown flag bits is not overwritten.
    Bytes odd = Cat({Audio, Ape({Item("TITLE", S("old"))})});
    odd[odd.size() - 11] = 0x01;   // flag bit 8 of the footer
    const QString oddFile = WriteFile(dir, u"b.ape"_s, odd);
    EXPECT_EQ(tag.SaveToFile(oddFile), tags::APEV2LIBRARY_ERROR_CORRUPT);
    EXPECT_EQ(FileBytes(oddFile), odd);
}

// A save into a stream replaces the tag there or adds one, before a trailing ID3v1 block either way;
// a tag it may not overwrite is left as it was.
TEST(APEv2File, SaveToStreamReplacesOrAddsTheTag)
{
    const Bytes added = Cat({Audio, Ape({Item("TITLE", S("new"))})});
    struct TCase {
        const char* Name;
        Bytes Before;
        int Result;
        Bytes After;
    };
    Bytes readOnlyFlag = Cat({Audio, Ape({Item("TITLE", S("old"))})});
    readOnlyFlag[readOnlyFlag.size() - 11] = 0x01;   // flag bit 8 of the footer
    const TCase cases[] = {
        {"no tag", Audio, 0, added},
        {"no tag, ID3v1", Cat({Audio, ID3v1("v1")}), 0, Cat({added, ID3v1("v1")})},
        {"nothing but an ID3v1 block", ID3v1("v1"), 0, Cat({Ape({Item("TITLE", S("new"))}), ID3v1("v1")})},
        {"longer old tag, ID3v1", Cat({Audio, Ape({Item("TITLE", S("an old title")), Item("A", S("1"))}), ID3v1("v1")}), 0,
         Cat({added, ID3v1("v1")})},
        {"unknown flags", readOnlyFlag, tags::APEV2LIBRARY_ERROR_CORRUPT, readOnlyFlag},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rtl::TMemoryStream s;
        Fill(s, c.Before);
        tags::TAPEv2Tag tag;
        tag.AddFrame(u"Title"_s)->SetAsText(u"new"_s);
        EXPECT_EQ(tag.SaveToStream(s), c.Result);
        EXPECT_EQ(Contents(s), c.After);
    }
}

// The tag lies behind the audio: a save or strip writes only the file's end, in the same file.
TEST(APEv2File, TailsAreWrittenInPlaceAndPutBackWhenAStepFails)
{
    const Bytes audio = Cat({Audio, Bytes(5000, 0x5A)});
    const Bytes oldTag = Ape({Item("TITLE", S("old")), Item("ALBUM", S("an album of some length"))});
    struct TCase { const char* Name; std::string Title; };
    for (const TCase& c : {TCase{"grows", std::string(300, 'g')}, TCase{"shrinks", "s"}}) {
        SCOPED_TRACE(c.Name);
        testing_support::TempDir dir;
        const Bytes original = Cat({audio, oldTag, ID3v1("v1")});
        const QString file = WriteFile(dir, u"a.wv"_s, original);
        const auto inode = Inode(file);   // unlike a replacement, the same file
        tags::TAPEv2Tag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        tag.Frames[0]->SetAsText(QString::fromStdString(c.Title));
        for (auto step : {tags::TFileStep::Write, tags::TFileStep::Flush, tags::TFileStep::Cut}) {
            TFaultGuard fault(step);
            EXPECT_EQ(tag.SaveToFile(file), tags::APEV2LIBRARY_ERROR);
            EXPECT_EQ(FileBytes(file), original);
        }
        ASSERT_EQ(tag.SaveToFile(file), 0);
        EXPECT_EQ(FileBytes(file), Cat({audio, Ape({Item("TITLE", S(c.Title)), Item("ALBUM", S("an album of some length"))}), ID3v1("v1")}));
        EXPECT_EQ(Inode(file), inode);
        ASSERT_EQ(tags::StripAPEv2FromFile(file), 0);
        EXPECT_EQ(FileBytes(file), Cat({audio, ID3v1("v1")}));
        EXPECT_EQ(Inode(file), inode);
        EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden), QStringList{u"a.wv"_s});
    }
}

// ---------------------------------------------------------------------------------------------
// Values

TEST(APEv2Values, ListsRoundTripAndDropLoneCR)
{
    tags::TAPEv2Tag tag;
    rtl::TStringList in;
    in.SetText(u"producer=Ann\r\nmix=Bo"_s);
    tags::TAPEv2Frame* frame = tag.AddFrame(u"TIPL"_s);
    frame->SetAsList(in);
    EXPECT_EQ(Contents(frame->Stream), S("producer\r\nAnn\r\nmix\r\nBo\r\n"));
    rtl::TStringList out;
    ASSERT_TRUE(frame->GetAsList(out));
    EXPECT_EQ(out.Text(), in.Text());

    frame->Stream.Clear();
    frame->Stream.WriteBuffer("a\rb\r\nc \r\n", 9);
    ASSERT_TRUE(frame->GetAsList(out));
    EXPECT_EQ(out[0], u"ab=c"_s);

    // A name without its value is dropped, ended or not.
    for (const char* odd : {"producer\r\nAnn\r\nmix", "producer\r\nAnn\r\nmix\r\n"}) {
        frame->Stream.Clear();
        frame->Stream.WriteBuffer(odd, int64_t(std::strlen(odd)));
        ASSERT_TRUE(frame->GetAsList(out));
        ASSERT_EQ(out.Count(), 1) << odd;
        EXPECT_EQ(out[0], u"producer=Ann"_s);
    }
}

TEST(APEv2Values, CoverArtIsFoundByKeyOrSignature)
{
    struct TCase {
        Bytes Picture;
        tags::TAPEv2PictureFormat Format;
    };
    const std::vector<TCase> cases = {{B({0xFF, 0xD8, 0xFF}), tags::pfJPEG}, {S("\x89PNG\r\n"), tags::pfPNG},
                                      {S("GIF89a"), tags::pfGIF}, {S("BM\x10"), tags::pfBMP}};
    for (const auto& c : cases) {
        tags::TAPEv2Tag tag;
        rtl::TMemoryStream picture;
        Fill(picture, c.Picture);
        tag.AddCoverArtFrame(u"Other"_s, &picture, QString());
        EXPECT_EQ(Contents(tag.Frames[0]->Stream), Cat({B({0}), c.Picture}));
        EXPECT_TRUE(tag.Frames[0]->IsCoverArt());
        rtl::TMemoryStream got;
        tags::TAPEv2PictureFormat format = tags::pfUnknown;
        QString description = u"x"_s;
        ASSERT_TRUE(tag.GetCoverArtFromFrame(0, got, format, description));
        EXPECT_EQ(format, c.Format);
        EXPECT_EQ(Contents(got), c.Picture);
        EXPECT_TRUE(description.isEmpty());
    }
    tags::TAPEv2Tag tag;
    tag.AddFrame(u"cover art (front)"_s)->SetAsText(u"\xFF\xD8"_s);
    EXPECT_FALSE(tag.Frames[0]->IsCoverArt());   // text items never are
    rtl::TMemoryStream noPicture;
    Fill(noPicture, S("plain"));
    EXPECT_EQ(tag.AddCoverArtFrame(u"cover art (front)"_s, &noPicture, u"desc"_s), 1);   // the new item's index
    EXPECT_TRUE(tag.Frames[1]->IsCoverArt());
    rtl::TMemoryStream got;
    tags::TAPEv2PictureFormat format = tags::pfJPEG;
    QString description;
    EXPECT_FALSE(tag.GetCoverArtFromFrame(1, got, format, description));
    EXPECT_EQ(got.Size(), 0);
    EXPECT_EQ(format, tags::pfUnknown);
}

TEST(APEv2Values, ByteCountText)
{
    const std::vector<std::pair<int64_t, QString>> cases = {
        {-5, u"-5 Byte"_s}, {0, u"0 Byte"_s}, {1023, u"1023 Byte"_s}, {1024, u"1.00 KB"_s}, {1536, u"1.50 KB"_s},
        {1048575, u"1024.00 KB"_s}, {1048576, u"1.00 MB"_s}, {123456789, u"117.70 MB"_s}, {5381054798, u"5.01 GB"_s},
        {int64_t(1) << 62, u"4.00 EB"_s}};
    for (const auto& [count, text] : cases) EXPECT_EQ(tags::FormatByteCount(count), text) << count;
    const auto saved = rtl::FormatSettings;
    rtl::FormatSettings.DecimalSeparator = u',';
    EXPECT_EQ(tags::FormatByteCount(1536), u"1,50 KB"_s);
    rtl::FormatSettings = saved;
}

// ---------------------------------------------------------------------------------------------
// The front

TEST(APEv2Front, LoadSplitsTrackAndTakesCoverArt)
{
    testing_support::TempDir dir;
    const Bytes cover = Cat({S("front"), B({0}), B({0xFF, 0xD8, 1, 2})});
    const QString file = WriteFile(dir, u"a.ape"_s,
                                   Cat({Audio, Ape({Item("Artist", S("A")), Item("Track", S("5/9")),
                                                    Item("Cover Art (Front)", cover, 2), Item("Blob", S("xx"), 2),
                                                    Item("Disc", S("1/2"))})}));
    tags::TTags t;
    t.Add(u"TOTALTRACKS"_s)->Value = u"old"_s;
    ASSERT_EQ(t.LoadFromFile(file), 0);
    EXPECT_EQ(t.GetTag(u"Artist"_s), u"A"_s);
    EXPECT_EQ(t.GetTag(u"TRACKNUMBER"_s), u"5"_s);
    EXPECT_EQ(t.GetTag(u"TOTALTRACKS"_s), u"9"_s);
    EXPECT_EQ(t.TypeCount(u"TOTALTRACKS"_s), 1);
    EXPECT_EQ(t.GetTag(u"Disc"_s), u"1/2"_s);
    EXPECT_EQ(t.Exists(u"Blob"_s), -1);
    ASSERT_EQ(t.CoverArtCount(), 1);
    const tags::TCoverArt& c = *t.CoverArts[0];
    EXPECT_EQ(c.Name, u"Cover Art (Front)"_s);
    EXPECT_EQ(c.CoverType, 3u);
    EXPECT_EQ(c.Description, u"front"_s);
    EXPECT_EQ(c.MIMEType, u"image/jpeg"_s);
    EXPECT_EQ(c.PictureFormat, tags::tpfJPEG);
    EXPECT_EQ(Contents(*c.Stream), B({0xFF, 0xD8, 1, 2}));
}

// A picture under a key of no picture type is a front cover that keeps its key through a save; a tag
// without pictures, read after another format's, leaves the covers that one gave.
TEST(APEv2Front, APictureKeepsAKeyOfNoTypeAndATagWithoutPicturesKeepsTheCovers)
{
    testing_support::TempDir dir;
    const Bytes cover = Cat({S("d"), B({0}), B({0xFF, 0xD8, 1, 2})});
    const QString file =
        WriteFile(dir, u"a.ape"_s, Cat({Audio, Ape({Item("Cover Art (Nothing)", cover, 2), Item("Title", S("T"))})}));
    tags::TTags t;
    ASSERT_EQ(t.LoadFromFile(file), 0);
    ASSERT_EQ(t.CoverArtCount(), 1);
    EXPECT_EQ(t.CoverArts[0]->CoverType, 3u);
    t.SetTag(u"TITLE"_s, u"New"_s);
    ASSERT_EQ(t.SaveAPEv2Tag(file), 0);
    tags::TAPEv2Tag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    QStringList keys;
    for (const auto& f : back.Frames) keys << f->Name;
    EXPECT_EQ(keys, (QStringList{u"Cover Art (Nothing)"_s, u"TITLE"_s}));
    t.CoverArts[0]->Description = u"changed"_s;   // written anew, under the key it was loaded with
    ASSERT_EQ(t.SaveAPEv2Tag(file), 0);
    ASSERT_EQ(back.LoadFromFile(file), 0);
    keys.clear();
    for (const auto& f : back.Frames) keys << f->Name;
    EXPECT_EQ(keys, (QStringList{u"TITLE"_s, u"Cover Art (Nothing)"_s}));

    tags::TTags other;
    other.AddCoverArt(u"old"_s);
    other.APEv2Tag->AddFrame(u"Title"_s)->SetAsText(u"T"_s);
    other.LoadAPEv2Tags();
    EXPECT_EQ(other.CoverArtCount(), 1);
}

// A picture written anew is keyed as readers look for it ("Cover Art (Back)"), though text keys are
// upper-cased.
TEST(APEv2Front, ANewPictureIsKeyedInItsOwnCase)
{
    tags::TTags t;
    t.SetTag(u"Title"_s, u"T"_s);
    tags::TCoverArt* cover = t.AddCoverArt(u"Cover"_s);
    cover->CoverType = 4;
    cover->Description = u"b"_s;
    Fill(*cover->Stream, S("\x89PNG"));
    rtl::TMemoryStream s;
    Fill(s, Audio);
    ASSERT_EQ(t.SaveAPEv2Tag(QString(), &s), 0);
    EXPECT_EQ(Contents(s), Cat({Audio, Ape({Item("TITLE", S("T")), Item("Cover Art (Back)", Cat({S("b"), B({0}), S("\x89PNG")}), 2)})}));
}

TEST(APEv2Front, SaveKeepsBinaryItemsWritesTextThatLooksBinaryAndEveryCover)
{
    // Loading makes no entry of a binary item, so the item stays; a text that begins with "BINARY" is
    // text like any other.
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.ape"_s,
                                   Cat({Audio, Ape({Item("Blob", S("xx"), 2), Item("Genre", S("Rock")), Item("Title", S("T"))})}));
    tags::TTags t;
    ASSERT_EQ(t.LoadFromFile(file), 0);
    t.SetTag(u"Title"_s, u"BINARY Star"_s);
    t.UpperCaseFieldNamesToWrite = false;
    for (const char* d : {"one", "two"}) {
        tags::TCoverArt* c = t.AddCoverArt(u"Cover"_s);
        c->Description = QString::fromLatin1(d);
        Fill(*c->Stream, S("\x89PNG"));
    }
    ASSERT_EQ(t.SaveAPEv2Tag(file), 0);
    const Bytes png = S("\x89PNG");
    EXPECT_EQ(FileBytes(file),
              Cat({Audio, Ape({Item("Blob", S("xx"), 2), Item("Genre", S("Rock")), Item("Title", S("BINARY Star")),
                               Item("Cover Art (Other)", Cat({S("one"), B({0}), png}), 2),
                               Item("Cover Art (Other) 2", Cat({S("two"), B({0}), png}), 2)})}));
}

// An unchanged save writes each item back as it was read: the case of its key, its flags (read-only, a
// link to an outside file) and its bytes, a version 1000 tag (texts in a code page of their own, here
// GB18030 and Windows-1252) with its version and layout, a picture with its key and every byte. A titled
// save writes the title alone anew, in the place of the old one, and keeps every other item and the tag's
// version and layout.
TEST(APEv2Front, AnUnchangedItemGoesBackAsItWasRead)
{
    const Bytes gbAlbum = S("\xBA\xBA\xD7\xD6\xD7\xA8\xBC\xAD");   // GB18030
    const Bytes jpeg = Cat({S("front.jpg"), B({0}), B({0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3})});
    struct TCase {
        const char* Name;
        std::vector<Bytes> Items;
        uint32_t Version;
        bool Header;
        size_t TitleAt;        // the title's item
    } cases[] = {
        {"keys in mixed case", {Item("Title", S("T")), Item("Artist", S("A")), Item("replaygain_track_gain", S("-1.5 dB"))}, 2000, true, 0},
        {"a link and a read-only item", {Item("Link", S("http://x"), 4), Item("Title", S("T"), 1), Item("Year", S("1999"), 1)}, 2000, true, 1},
        {"version 1000 in code pages", {Item("Album", gbAlbum), Item("Title", S("T")), Item("Artist", S("Ren\xE9"))}, 1000, false, 1},
        {"version 1000 with a header", {Item("Title", S("T")), Item("Album", gbAlbum)}, 1000, true, 0},
        {"pictures under keys in their own case, one read-only",
         {Item("Cover Art (Front)", jpeg, 2), Item("Title", S("T")), Item("Cover Art (Back)", jpeg, 3)}, 2000, true, 1},
        // a WebP, which the sniffing does not know; bytes between the description and the JPEG; a binary item
        // of another key that holds "BM" behind a NUL
        {"pictures the sniffing does not take whole",
         {Item("Cover Art (Front)", Cat({S("webp"), B({0}), S("RIFF"), LE32(8), S("WEBPVP8 ")}), 2),
          Item("Cover Art (Back)", Cat({S("back"), B({0, 0, 0}), B({0xFF, 0xD8, 0xFF, 0xE0})}), 2), Item("Title", S("T")),
          Item("Notes", Cat({S("x"), B({0}), S("a BM b")}), 2)}, 2000, true, 2},
    };
    const QString title = u"Nëw 漢"_s;
    testing_support::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Bytes made = Cat({Audio, Ape(c.Items, c.Version, c.Header)});
        const QString file = WriteFile(dir, u"a.ape"_s, made);
        tags::TTags t;
        ASSERT_EQ(t.LoadFromFile(file), 0);
        ASSERT_EQ(t.SaveAPEv2Tag(file), 0);
        EXPECT_EQ(FileBytes(file), made);
        t.SetTag(u"TITLE"_s, title);
        ASSERT_EQ(t.SaveAPEv2Tag(file), 0);
        std::vector<Bytes> items = c.Items;
        items[c.TitleAt] = Item("TITLE", S(title.toStdString()));
        EXPECT_EQ(FileBytes(file), Cat({Audio, Ape(items, c.Version, c.Header)}));
        tags::TTags back;
        ASSERT_EQ(back.LoadFromFile(file), 0);
        EXPECT_EQ(back.GetTag(u"TITLE"_s), title);
    }
}

// Several values of a key are one item, apart by NUL bytes: each is an entry, an edit of one keeps the
// others, and they go back as one item in their order. A "Track" without a total is the track number.
TEST(APEv2Front, RepeatedValuesShareOneItemAndALoneTrackIsTheNumber)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.wv"_s,
                                   Cat({Audio, Ape({Item("Artist", S(std::string("A1\0A2\0A3", 8))), Item("Track", S("7")),
                                                    Item("Title", S("T"))})}));
    tags::TTags t;
    ASSERT_EQ(t.LoadFromFile(file), 0);
    QStringList artists;
    for (const auto& entry : t.Tags)
        if (tags::SameTagName(entry->Name, u"ARTIST"_s)) artists << entry->Value;
    EXPECT_EQ(artists, (QStringList{u"A1"_s, u"A2"_s, u"A3"_s}));
    EXPECT_EQ(t.GetTag(u"TRACKNUMBER"_s), u"7"_s);
    EXPECT_EQ(t.TypeCount(u"TRACK"_s), 0);
    t.SetTag(u"ARTIST"_s, u"B1"_s);
    t.Add(u"ARTIST"_s)->Value = QString();   // an empty value is no value
    ASSERT_EQ(t.SaveAPEv2Tag(file), 0);
    EXPECT_EQ(FileBytes(file), Cat({Audio, Ape({Item("ARTIST", S(std::string("B1\0A2\0A3", 8))), Item("Track", S("7")),
                                                Item("Title", S("T"))})}));
    tags::TTags back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_EQ(back.GetTag(u"TRACKNUMBER"_s), u"7"_s);
    EXPECT_EQ(back.TypeCount(u"ARTIST"_s), 3);
}

// Other programs write the track as one "Track" item "3/12", which loading splits into number and total.
struct TrackCase {
    const char* name;
    std::vector<Bytes> items;
    std::vector<std::pair<QString, QString>> set;   // SetTag calls after loading
    std::vector<std::pair<QString, QString>> saved; // the items after the save, as written
};
class APEv2FrontTrack : public ::testing::TestWithParam<TrackCase> {};

TEST_P(APEv2FrontTrack, GoesBackAsOneTrackItem)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.wv"_s, Cat({Audio, Ape(GetParam().items)}));
    tags::TTags t;
    ASSERT_EQ(t.LoadFromFile(file), 0);
    for (const auto& [name, value] : GetParam().set) t.SetTag(name, value);
    ASSERT_EQ(t.SaveAPEv2Tag(file), 0);
    const qint64 size = QFileInfo(file).size();
    tags::TAPEv2Tag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    std::vector<std::pair<QString, QString>> got;
    for (const auto& f : back.Frames) got.emplace_back(f->Name, f->GetAsText());
    EXPECT_EQ(got, GetParam().saved);
    // Saving what was loaded again changes nothing.
    tags::TTags again;
    ASSERT_EQ(again.LoadFromFile(file), 0);
    ASSERT_EQ(again.SaveAPEv2Tag(file), 0);
    EXPECT_EQ(QFileInfo(file).size(), size);
}

INSTANTIATE_TEST_SUITE_P(Cases, APEv2FrontTrack, ::testing::Values(
    TrackCase{"NumberAndTotal", {Item("Title", S("T")), Item("Track", S("3/12"))}, {},
              {{u"Title"_s, u"T"_s}, {u"Track"_s, u"3/12"_s}}},
    TrackCase{"EditedNumberKeepsTheTotal", {Item("Track", S("3/12")), Item("Title", S("T"))}, {{u"TRACKNUMBER"_s, u"5"_s}},
              {{u"Track"_s, u"5/12"_s}, {u"Title"_s, u"T"_s}}},
    // Items of their own stay while they read as loaded (a total under both names too), and join when edited.
    TrackCase{"ItemsOfTheirOwnStayUnchanged",
              {Item("TRACKNUMBER", S("3")), Item("TOTALTRACKS", S("12")), Item("Title", S("T")), Item("TRACKTOTAL", S("12"))},
              {{u"TITLE"_s, u"New"_s}},
              {{u"TRACKNUMBER"_s, u"3"_s}, {u"TOTALTRACKS"_s, u"12"_s}, {u"TITLE"_s, u"New"_s}, {u"TRACKTOTAL"_s, u"12"_s}}},
    TrackCase{"ItemsOfTheirOwnJoinWhenEdited", {Item("TRACKNUMBER", S("3")), Item("Title", S("T")), Item("TOTALTRACKS", S("12"))},
              {{u"TRACKNUMBER"_s, u"5"_s}}, {{u"Track"_s, u"5/12"_s}, {u"Title"_s, u"T"_s}}},
    TrackCase{"NumberWithoutTotal", {Item("Track", S("7"))}, {{u"TRACKNUMBER"_s, u"8"_s}}, {{u"Track"_s, u"8"_s}}},
    TrackCase{"TotalAloneStaysItsOwnItem", {Item("TOTALTRACKS", S("9")), Item("Title", S("T"))}, {},
              {{u"TOTALTRACKS"_s, u"9"_s}, {u"Title"_s, u"T"_s}}},
    // A "TRACK" entry beside the number is an old name of the same thing: the number wins, no second item.
    TrackCase{"NumberSupersedesATrackEntry", {Item("Track", S("3"))}, {{u"TRACK"_s, u"9"_s}}, {{u"Track"_s, u"3"_s}}},
    // Two items that both load as the number stay while unchanged; an edit writes one, the first one's.
    TrackCase{"TwoNumbersStayUnchanged", {Item("Track", S("3")), Item("TRACKNUMBER", S("4"))}, {},
              {{u"Track"_s, u"3"_s}, {u"TRACKNUMBER"_s, u"4"_s}}},
    TrackCase{"TwoNumbersGoBackAsOneWhenEdited", {Item("Track", S("3")), Item("TRACKNUMBER", S("4"))}, {{u"TRACKNUMBER"_s, u"5"_s}},
              {{u"Track"_s, u"5"_s}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// mutagen

TEST(APEv2Peer, MutagenReadsOursAndWeReadMutagens)
{
    const QString python = u"/usr/bin/python3"_s;
    if (!testing_support::RequireTool(python, u"import mutagen.apev2"_s)) return;
    testing_support::TempDir dir;
    const QString theirs = WriteFile(dir, u"theirs.ape"_s, Audio);
    const char* write = R"py(
import sys
from mutagen.apev2 import APEv2, APEValue, BINARY
t = APEv2()
t["Title"] = "Ünïcode"
t["Artist"] = ["A", "B"]
t["Cover Art (Front)"] = APEValue(b"d\x00\x89PNGdata", BINARY)
t.save(sys.argv[1])
)py";
    auto run = testing_support::RunProgram(python, {u"-c"_s, QString::fromUtf8(write), theirs});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    WriteFile(dir, u"theirs.ape"_s, Cat({FileBytes(theirs), ID3v1("v1")}));   // mutagen's tag before ID3v1
    tags::TAPEv2Tag tag;
    ASSERT_EQ(tag.LoadFromFile(theirs), 0);
    ASSERT_EQ(tag.Count(), 3);
    std::map<QString, tags::TAPEv2Frame*> byKey;
    for (auto& f : tag.Frames) byKey[f->Name] = f.get();
    EXPECT_EQ(byKey[u"Title"_s]->GetAsText(), u"Ünïcode"_s);
    EXPECT_EQ(byKey[u"Artist"_s]->GetAsText(), u"A"_s + QChar(0) + u"B"_s);   // a list value
    ASSERT_TRUE(byKey[u"Cover Art (Front)"_s]);
    EXPECT_TRUE(byKey[u"Cover Art (Front)"_s]->IsCoverArt());

    // Ours, read back by mutagen, with the ID3v1 tag still last.
    byKey[u"Title"_s]->SetAsText(u"Neu"_s);
    tag.AddFrame(u"Album"_s)->SetAsText(u"Ähre"_s);
    ASSERT_EQ(tag.SaveToFile(theirs), 0);
    const char* read = R"py(
import sys
from mutagen.apev2 import APEv2
t = APEv2(sys.argv[1])
print("|".join(k + "=" + ("/".join(v) if v.kind == 0 else "bin%d" % len(v.value)) for k, v in sorted(t.items())))
print(open(sys.argv[1], "rb").read()[-128:-125].decode())
)py";
    run = testing_support::RunProgram(python, {u"-c"_s, QString::fromUtf8(read), theirs});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    EXPECT_EQ(QString::fromUtf8(run.Out).trimmed().toStdString(), "ALBUM=Ähre|Artist=A/B|Cover Art (Front)=bin10|TITLE=Neu\nTAG");
}
