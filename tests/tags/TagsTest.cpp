// tests/tags/TagsTest.cpp: the tag front's entries and pictures, loading with the priority merge, the
// ID3 converters, deleting an entry from every format, and the source audio attributes.
#include "tags/Tags.h"

#include "tags/TagAPEv2.h"
#include "tags/TagFlac.h"
#include "tags/TagID3v1.h"
#include "tags/TagID3v2.h"
#include "tags/TagMP4.h"
#include "tags/TagOggVorbisAndOpus.h"
#include "tags/TagWAV.h"
#include "tags/TagWMA.h"

#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

// The leading zero byte is the ID3v2 text encoding mark for ISO-8859-1, so a value given here must
// use one byte a character. A frame's body without that byte would lose its first letter to the
// encoding.
Bytes Text(const std::string& Value) { return Cat({B({0}), S(Value)}); }
Bytes TextFrame(const std::string& Id, const std::string& Value) { return Frame3(Id, Text(Value)); }

// Fits a text into a field of fixed width. The resize pads a short text with zero bytes, so "V1
// Album" in 30 bytes is 8 letters and 22 zeros, and it cuts a long one at the width, with no
// closing zero.
Bytes V1Field(const std::string& Text, size_t Width)
{
    Bytes b = S(Text);
    b.resize(Width, 0);
    return b;
}

// An ID3v1.1 block; an empty genre is 255.
Bytes V1(const std::string& Title, const std::string& Artist, int Track, int Genre)
{
    // The widths add up to the 128 bytes that ID3v1 fixes: 3 + 30 + 30 + 30 + 4 + 28 + 2 + 1. The
    // zero in front of the track number marks version 1.1, which takes the last two of the
    // comment's 30 bytes for it. Track 0 stands for no track. A reader looks for the block at the
    // very end of the file, so callers must put it last.
    return Cat({S("TAG"), V1Field(Title, 30), V1Field(Artist, 30), V1Field("V1 Album", 30), V1Field("1999", 4),
                V1Field("V1 comment", 28), B({0, Track}), B({Genre})});
}

// The size is passed along because the bytes hold zeros, at which a plain C string would end. The
// constructor copies, so the result may outlive the vector.
QByteArray Q(const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); }

// Fills the ID3v2 reader alone. The front's entries stay as they are until a test calls
// LoadID3v2Tags, so a test can put earlier entries in place before or after this call. It returns
// void because ASSERT_EQ needs that, and a failed assertion leaves this helper but not the test
// that called it.
void LoadID3v2(tags::TTags& Tags, const Bytes& Body)
{
    rtl::TMemoryStream s;
    Fill(s, Tag(3, 0, Body));
    ASSERT_EQ(Tags.ID3v2Tag->LoadFromStream(s), 0);
}

// Keeps the order, the duplicates and the letter case of the names, so a comparison with this list
// checks all three. A test that does not care for the order has to sort both sides, as the
// priority merge does.
std::vector<std::pair<QString, QString>> Entries(const tags::TTags& Tags)
{
    std::vector<std::pair<QString, QString>> out;
    for (const auto& t : Tags.Tags) out.emplace_back(t->Name, t->Value);
    return out;
}

using Pairs = std::vector<std::pair<QString, QString>>;

} // namespace

// ---- entries ---------------------------------------------------------------------------------------

TEST(TagsEntries, SetTagChangesTheFirstEntryOfTheNameInAnyCase)
{
    // SetTag returns the index of the entry it wrote. With two ARTIST entries it changes the
    // first, at 0, and leaves "Two" alone, and the stored name matches "artist" whatever its case.
    tags::TTags tags;
    tags.Add(u"ARTIST"_s)->Value = u"One"_s;
    tags.Add(u"ARTIST"_s)->Value = u"Two"_s;
    EXPECT_EQ(tags.SetTag(u"artist"_s, u"New"_s), 0);
    EXPECT_EQ(tags.GetTag(u"ArTiSt"_s), u"New");
    EXPECT_EQ(tags.Tags[1]->Value, u"Two");
    EXPECT_EQ(tags.TypeCount(u"Artist"_s), 2);

    // No entry has this name, so one is appended behind the two artists: the answer is its index 2
    // and the count grows to 3.
    EXPECT_EQ(tags.SetTag(u"TITLE"_s, u"T"_s), 2);
    EXPECT_EQ(tags.Count(), 3);
    EXPECT_EQ(tags.Tags[2]->GetIndex(), 2);
}

// Exists answers -1 for an absent name, and Delete and Remove must refuse that index. The last
// check relies on it: Delete(Exists(name)) can be written without testing the result in between.
// Index 0 is refused too while there are no entries.
TEST(TagsEntries, AnEmptyFrontFindsNothing)
{
    tags::TTags tags;
    EXPECT_EQ(tags.GetTag(u"TITLE"_s), u"");
    EXPECT_EQ(tags.Exists(u"TITLE"_s), -1);
    EXPECT_EQ(tags.TypeCount(u"TITLE"_s), 0);
    EXPECT_FALSE(tags.Remove(-1));
    EXPECT_FALSE(tags.Remove(0));
    EXPECT_FALSE(tags.Delete(tags.Exists(u"TITLE"_s)));
}

// Count() is one past the last valid index, here 1 with a single entry at 0. This is the boundary
// where a check written with "greater than" would let a bad index through to the list.
TEST(TagsEntries, AnIndexPastTheLastEntryDeletesNothing)
{
    tags::TTags tags;
    tags.SetTag(u"TITLE"_s, u"T"_s);
    EXPECT_FALSE(tags.Delete(tags.Count()));
    EXPECT_FALSE(tags.Remove(tags.Count()));
    ASSERT_EQ(tags.Count(), 1);
    EXPECT_EQ(tags.GetTag(u"TITLE"_s), u"T"_s);
}

struct NameCase { const char16_t* a; const char16_t* b; bool same; };
class TagsNameRule : public ::testing::TestWithParam<NameCase> {};

// Only A to Z fold. "Künstler" equals "KüNSTLER" because the ü is the same character in both, but
// not "KÜNSTLER", where a letter outside ASCII differs in case. Spaces count as well, so "ARTIST "
// and "ARTIST" are two names, while two empty names are equal.
TEST_P(TagsNameRule, FoldsOnlyAsciiLetters)
{
    const auto& c = GetParam();
    EXPECT_EQ(tags::SameTagName(QString::fromUtf16(c.a), QString::fromUtf16(c.b)), c.same);
}

INSTANTIATE_TEST_SUITE_P(Cases, TagsNameRule, ::testing::Values(
    NameCase{u"", u"", true}, NameCase{u"", u"x", false}, NameCase{u"Artist", u"ARTIST", true},
    NameCase{u"Künstler", u"KüNSTLER", true}, NameCase{u"Künstler", u"KÜNSTLER", false},
    NameCase{u"ARTIST ", u"ARTIST", false}));

// The names match in any case, so ROCK, rock and Pop are candidates and Jazz under OTHER is not.
// Values that differ only in case count as one and the first spelling stays: rock is dropped for
// ROCK, which leaves ROCK and Pop in the order of the entries.
TEST(TagsEntries, MultipleListKeepsFirstOfCaseDuplicates)
{
    tags::TTags tags;
    tags.Add(u"GENRE"_s)->Value = u"ROCK"_s;
    tags.Add(u"OTHER"_s)->Value = u"Jazz"_s;
    tags.Add(u"genre"_s)->Value = u"rock"_s;
    tags.Add(u"Genre"_s)->Value = u"Pop"_s;
    rtl::TStringList list;
    // Put in beforehand to show that the call empties the list it is given. If it appended
    // instead, the count would be 3 and this text would come first.
    list.Add(u"stale"_s);
    tags.GetMultipleList(u"GENRE"_s, list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], u"ROCK");
    EXPECT_EQ(list[1], u"Pop");
}

TEST(TagsEntries, RemoveMovesLaterEntriesDown)
{
    tags::TTags tags;
    tags.Add(u"A"_s);
    // The pointer is kept across the removals on purpose. Entries are moved down in the list
    // without being copied elsewhere, so the pointer must stay good and report the new index: C
    // removes itself, then A goes, and B moves from 1 to 0. From then on index 1 is past the end
    // and refused.
    tags::TTag* b = tags.Add(u"B"_s);
    tags.Add(u"C"_s)->Remove();
    EXPECT_TRUE(tags.Remove(0));
    EXPECT_FALSE(tags.Remove(1));
    EXPECT_EQ(b->GetIndex(), 0);
    EXPECT_EQ(tags.Count(), 1);
}

// A new cover already has a stream, empty but present, so a caller can write the picture into it
// at once. The format stays unknown until something sets it, since nothing is known of bytes not
// yet written.
TEST(TagsEntries, NewCoverArtHasDefaults)
{
    tags::TTags tags;
    tags::TCoverArt* art = tags.AddCoverArt(u"Cover"_s);
    EXPECT_EQ(art->Description, u"No description");
    EXPECT_EQ(art->PictureFormat, tags::tpfUnknown);
    EXPECT_EQ(art->Stream->Size(), 0);
    EXPECT_EQ(art->GetIndex(), 0);
    EXPECT_EQ(tags.CoverArtCount(), 1);
}

struct PictureCase { Bytes data; tags::TTagPictureFormat format; };
class TagsPictureType : public ::testing::TestWithParam<PictureCase> {};

// The position is put at the end first, so the detection has to go back to the start by itself. It
// must also leave the stream at 0 for whoever reads the picture next, and that holds for unknown,
// one-byte and empty streams as well.
TEST_P(TagsPictureType, ReadsTheFirstBytesAndRewinds)
{
    rtl::TMemoryStream s;
    Fill(s, GetParam().data);
    s.SetPosition(int64_t(GetParam().data.size()));
    EXPECT_EQ(tags::TTags::PictureStreamType(&s), GetParam().format);
    EXPECT_EQ(s.Position(), 0);
}

// The unknown cases are the near misses: "MM" and a zero without the fourth byte is not yet a
// TIFF, the two JPEG bytes in the wrong order are no JPEG, and a stream of one byte or none must
// be answered without reading past its end.
INSTANTIATE_TEST_SUITE_P(Cases, TagsPictureType, ::testing::Values(
    PictureCase{B({0xFF, 0xD8, 0xFF}), tags::tpfJPEG}, PictureCase{B({0x89, 'P', 'N', 'G'}), tags::tpfPNG},
    PictureCase{S("GIF89a"), tags::tpfGIF}, PictureCase{S("BM.."), tags::tpfBMP},
    PictureCase{B({'I', 'I', 0x2A, 0}), tags::tpfTIFF}, PictureCase{B({'M', 'M', 0, 0x2A}), tags::tpfTIFF},
    PictureCase{B({'M', 'M', 0}), tags::tpfUnknown}, PictureCase{B({0xFF}), tags::tpfUnknown},
    PictureCase{B({0xD8, 0xFF}), tags::tpfUnknown}, PictureCase{Bytes{}, tags::tpfUnknown}));

TEST(TagsEntries, PictureTypeOfNoStreamIsUnknown)
{
    EXPECT_EQ(tags::TTags::PictureStreamType(nullptr), tags::tpfUnknown);
}

TEST(TagsFront, StartsWithTheUnitDefaults)
{
    tags::TTags tags;
    // Index 0 is the highest priority. Eight formats are named here and the ninth slot holds
    // ttNone, which stands for no format. The audio attribute tests further down build on this
    // default order, so a change to it changes their answers too.
    const tags::TTagPriority expected = {tags::ttFlac, tags::ttOpusVorbis, tags::ttMP4, tags::ttWMA, tags::ttID3v2,
                                         tags::ttAPEv2, tags::ttWAV, tags::ttID3v1, tags::ttNone};
    EXPECT_EQ(tags.TagLoadPriority, expected);
    EXPECT_TRUE(tags.UpperCaseFieldNamesToWrite);
    EXPECT_TRUE(tags.MP4KeepPadding);
    EXPECT_FALSE(tags.ParseWavPackAudioAttributes);
    EXPECT_FALSE(tags.ParseMusePackAudioAttributes);
    EXPECT_TRUE(tags.ParseAudioAttributes);
    EXPECT_TRUE(tags.ParseCoverArts);
    EXPECT_FALSE(tags.PreserveFileDate);
    EXPECT_EQ(tags.ID3v2Tag->PaddingToWrite, 4096u);
    EXPECT_EQ(tags.FlacTag->PaddingSizeToWrite, 4096u);
    EXPECT_EQ(tags.MP4Tag->PaddingToWrite, 4096u);
    EXPECT_EQ(tags.OggVorbisAndOpusTag->PaddingSizeToWrite, 4096);
    EXPECT_FALSE(tags.OggVorbisAndOpusTag->ParsePlayTime);
}

// An Ogg tag's size takes in its padding comment: the room the file gives the tag.
TEST(TagsFront, TheSizeOfAnOggTagCountsItsPadding)
{
    tags::TTags tags;
    tags::TOpusTag& ogg = *tags.OggVorbisAndOpusTag;
    ogg.Loaded = true;
    ogg.AddFrame(u"TITLE"_s)->SetAsText(u"x"_s);
    // Taking the difference of two sizes leaves out the header and the TITLE comment, so what
    // remains is the padding comment alone. The 4 is the 32-bit length that Vorbis comments store
    // in front of each comment.
    const int64_t without = tags.Size();
    ogg.AddFrame(u"PADDING"_s)->SetAsText(QString(200, u' '));
    EXPECT_EQ(tags.Size() - without, 4 + ogg.Frames.back()->CalculateTotalFrameSize());   // with its length field
}

TEST(TagsFront, ClearKeepsPriorityAndSettings)
{
    testing_support::TempDir dir;
    const QString file = dir.Write(u"a.mp3"_s, Q(Cat({Tag(3, 0, TextFrame("TIT2", "T")), Bytes(64, 0)})));
    tags::TTags tags;
    // Fills every slot, also the last one, whose default is ttNone. After Clear the check of slot
    // 8 can then tell a kept setting from a restored default; ParseCoverArts is turned from its
    // default for the same reason.
    tags.TagLoadPriority.fill(tags::ttID3v2);
    tags.ParseCoverArts = false;
    ASSERT_EQ(tags.LoadFromFile(file), 0);
    // The file has no picture, so one is added by hand. Otherwise the cover count would be 0
    // before Clear as well and the check below would show nothing.
    tags.AddCoverArt(u"x"_s);
    ASSERT_TRUE(tags.Loaded);
    ASSERT_GT(tags.Size(), 0);
    tags.Clear();
    EXPECT_FALSE(tags.Loaded);
    EXPECT_EQ(tags.FileName, u"");
    EXPECT_EQ(tags.Size(), 0);
    EXPECT_EQ(tags.Count(), 0);
    EXPECT_EQ(tags.CoverArtCount(), 0);
    EXPECT_EQ(tags.TagLoadPriority[8], tags::ttID3v2);
    EXPECT_FALSE(tags.ParseCoverArts);
}

// ---- loading ---------------------------------------------------------------------------------------

TEST(TagsLoad, MissingFileGivesOpeningErrorAndAnEmptyFront)
{
    tags::TTags tags;
    // An entry left from before must not survive a failed load, or a caller could take it for a
    // value of the file that could not be opened. The name stays empty for the same reason.
    tags.Add(u"OLD"_s);
    EXPECT_EQ(tags.LoadFromFile(u"/nonexistent/file.mp3"_s), tags::trcOpeningFile);
    EXPECT_EQ(tags.Count(), 0);
    EXPECT_EQ(tags.FileName, u"");
    EXPECT_FALSE(tags.Loaded);
}

TEST(TagsLoad, FileWithoutTagsLoadsNothingButKeepsItsName)
{
    testing_support::TempDir dir;
    // Longer than the 128 bytes of an ID3v1 block, so the readers have a full block to look at and
    // find no tag in it. The load still answers success: the result tells whether the file could
    // be read, and Loaded tells whether it held a tag. Callers need to look at both.
    const QString file = dir.Write(u"plain.mp3"_s, Q(Bytes(300, 0x55)));
    tags::TTags tags;
    EXPECT_EQ(tags.LoadFromFile(file), tags::trcSuccess);
    EXPECT_FALSE(tags.Loaded);
    EXPECT_EQ(tags.Count(), 0);
    EXPECT_EQ(tags.FileName, file);
}

// One MP3 with both ID3 tags: ID3v2 has TITLE and TRACK 3/12, ID3v1 has TITLE, ARTIST and track 9.
struct MergeCase {
    // Becomes part of the test's name, so it may hold letters, digits and underscores only and
    // must differ from case to case.
    const char* name;
    std::vector<tags::TTagType> priority;   // index 0 first; the rest ttNone
    Pairs expected;
};

class TagsPriorityMerge : public ::testing::TestWithParam<MergeCase> {};

// Both tags sit in one file and the slots of the priority list decide who wins. The winner is
// chosen for each name on its own: a name that only the weaker tag has is still taken, so one tag
// does not replace the other as a whole.
TEST_P(TagsPriorityMerge, HighestPriorityWinsNameByName)
{
    testing_support::TempDir dir;
    const Bytes v2 = Tag(3, 0, Cat({TextFrame("TIT2", "V2 Title"), TextFrame("TRCK", "3/12")}));
    const QString file = dir.Write(u"m.mp3"_s, Q(Cat({v2, Bytes(200, 0), V1("V1 Title", "V1 Artist", 9, 255)})));
    tags::TTags tags;
    // The defaults have to go first. Otherwise the slots a case does not name would still hold
    // formats, and a case such as "OnlyID3v2" would get ID3v1 values too.
    tags.TagLoadPriority.fill(tags::ttNone);
    for (size_t i = 0; i < GetParam().priority.size(); ++i) tags.TagLoadPriority[i] = GetParam().priority[i];
    ASSERT_EQ(tags.LoadFromFile(file), 0);
    EXPECT_TRUE(tags.Loaded);
    // Sorted on both sides because the order of the entries depends on the order in which the
    // formats are merged, which differs between the cases and is not what is tested here.
    // Duplicates still show, since sorting does not drop them.
    Pairs actual = Entries(tags);
    std::sort(actual.begin(), actual.end());
    Pairs expected = GetParam().expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(actual, expected);
}

// In "ID3v1First" the track number is 9 from ID3v1 but the total stays 12 from ID3v2, as ID3v1 has
// no field for a total. No case expects a GENRE, because genre 255 means none. Naming ID3v2 twice
// converts it twice, and the second pass must replace the entries of the first instead of adding
// to them.
INSTANTIATE_TEST_SUITE_P(Cases, TagsPriorityMerge, ::testing::Values(
    MergeCase{"Default", {tags::ttFlac, tags::ttOpusVorbis, tags::ttMP4, tags::ttWMA, tags::ttID3v2, tags::ttAPEv2,
                          tags::ttWAV, tags::ttID3v1},
              {{u"TITLE"_s, u"V2 Title"_s}, {u"TRACKNUMBER"_s, u"3"_s}, {u"TOTALTRACKS"_s, u"12"_s},
               {u"ARTIST"_s, u"V1 Artist"_s}, {u"ALBUM"_s, u"V1 Album"_s}, {u"YEAR"_s, u"1999"_s},
               {u"COMMENT"_s, u"V1 comment"_s}}},
    MergeCase{"ID3v1First", {tags::ttID3v1, tags::ttID3v2},
              {{u"TITLE"_s, u"V1 Title"_s}, {u"TRACKNUMBER"_s, u"9"_s}, {u"TOTALTRACKS"_s, u"12"_s},
               {u"ARTIST"_s, u"V1 Artist"_s}, {u"ALBUM"_s, u"V1 Album"_s}, {u"YEAR"_s, u"1999"_s},
               {u"COMMENT"_s, u"V1 comment"_s}}},
    MergeCase{"OnlyID3v2", {tags::ttID3v2},
              {{u"TITLE"_s, u"V2 Title"_s}, {u"TRACKNUMBER"_s, u"3"_s}, {u"TOTALTRACKS"_s, u"12"_s}}},
    MergeCase{"TwiceGivesNoDuplicates", {tags::ttID3v2, tags::ttID3v2},
              {{u"TITLE"_s, u"V2 Title"_s}, {u"TRACKNUMBER"_s, u"3"_s}, {u"TOTALTRACKS"_s, u"12"_s}}},
    MergeCase{"NoneEverywhere", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TagsLoad, ID3v2FileIsNotHandedToTheWMAReaderAndReadersStartFromClear)
{
    testing_support::TempDir dir;
    const QString withV2 = dir.Write(u"a.mp3"_s, Q(Cat({Tag(3, 0, TextFrame("TIT2", "T")), Bytes(64, 0)})));
    const QString plain = dir.Write(u"b.wma"_s, Q(Bytes(64, 0)));
    tags::TTags tags;
    // Put straight into the WMA reader, as if left from an earlier file. The first load must clear
    // it although the file is an MP3, and the second load must in turn drop the ID3v2 frame of the
    // first file. A reader that kept its old state would mix the tags of two files.
    tags.WMATag->AddFrame(u"Stale"_s);
    ASSERT_EQ(tags.LoadFromFile(withV2), 0);
    EXPECT_EQ(tags.WMATag->Count(), 0);
    ASSERT_EQ(tags.LoadFromFile(plain), 0);
    EXPECT_EQ(tags.ID3v2Tag->FrameCount(), 0);
    EXPECT_EQ(tags.Count(), 0);
}

// ---- the ID3v2 converter ---------------------------------------------------------------------------

TEST(TagsID3v2Convert, SplitsTrackAndDiscAndReplacesEarlierTotals)
{
    tags::TTags tags;
    // These stand for what a format of lower priority gave. "3/12" is split into a number and a
    // total and each part replaces the entry of its own name, so neither the 99 nor the 1 is left.
    // The new entries follow the order of the frames.
    tags.Add(u"TOTALTRACKS"_s)->Value = u"99"_s;
    tags.Add(u"TRACKNUMBER"_s)->Value = u"1"_s;
    LoadID3v2(tags, Cat({TextFrame("TRCK", "3/12"), TextFrame("TPOS", "1/2")}));
    tags.LoadID3v2Tags();
    EXPECT_EQ(Entries(tags), (Pairs{{u"TRACKNUMBER"_s, u"3"_s}, {u"TOTALTRACKS"_s, u"12"_s},
                                    {u"DISCNUMBER"_s, u"1"_s}, {u"TOTALDISCS"_s, u"2"_s}}));
    EXPECT_TRUE(tags.Loaded);

    // Without a slash there is no total: "7" gives one entry, and no empty or zero TOTALTRACKS
    // beside it.
    tags::TTags single;
    LoadID3v2(single, TextFrame("TRCK", "7"));
    single.LoadID3v2Tags();
    EXPECT_EQ(Entries(single), (Pairs{{u"TRACKNUMBER"_s, u"7"_s}}));
}

TEST(TagsID3v2Convert, TextContentAndUserFrames)
{
    // The earlier ARTIST goes once, before the first TPE1 is added, and not again for the second,
    // so A1 and A2 both stay. Removing at every frame would leave A2 alone. An earlier RATING, in
    // contrast, stays beside the one that the POPM frame adds.
    tags::TTags tags;
    tags.Add(u"ARTIST"_s)->Value = u"from APEv2"_s;
    tags.Add(u"RATING"_s)->Value = u"5"_s;
    tags.Add(u"SHOP"_s)->Value = u"from APEv2"_s;   // a link of the same name replaces it
    // A comment frame holds the encoding byte, three letters of language, a description closed by
    // a zero, and the text. The text becomes the entry's value, while language and description are
    // carried in fields of their own, which the checks at the end read.
    const Bytes comm = Cat({B({0}), S("deu"), S("Desc"), B({0}), S("Kommentar")});
    // Three values parted by zeros behind the description MOOD. The blank one in the middle gives
    // no entry, so MOOD appears twice, as "a" and "b".
    const Bytes txxx = Cat({B({0}), S("MOOD"), B({0}), S("a"), B({0}), S(" "), B({0}), S("b")});
    // The description serves as the entry's name. Without one there is nothing to file the value
    // under, so neither this frame nor the link without a description shows up among the entries.
    const Bytes txxxNoDesc = Cat({B({0, 0}), S("lost")});
    const Bytes wxxx = Cat({B({0}), S("Shop"), B({0}), S("https://shop.example")});
    const Bytes wxxxNoDesc = Cat({B({0, 0}), S("https://lost.example")});
    LoadID3v2(tags, Cat({TextFrame("TPE1", "A1"), TextFrame("TPE1", "A2"), Frame3("COMM", comm),
                         Frame3("TXXX", txxx), Frame3("TXXX", txxxNoDesc), Frame3("WXXX", wxxx),
                         Frame3("WXXX", wxxxNoDesc), TextFrame("TCON", "(17)Rock"), TextFrame("TIT3", ""),
                         Frame3("PCNT", B({0, 0, 1, 0})), Frame3("POPM", Cat({S("me@x"), B({0, 255})})),
                         Frame3("PRIV", S("owner"))}));
    tags.LoadID3v2Tags();
    // Some values are converted on the way: "(17)Rock" loses its number and gives Rock, and the
    // four counter bytes 0, 0, 1, 0 are read with the highest first as 256. An empty text frame
    // still gives an entry, with an empty value. The PRIV frame gives none.
    EXPECT_EQ(Entries(tags), (Pairs{{u"RATING"_s, u"5"_s}, {u"ARTIST"_s, u"A1"_s}, {u"ARTIST"_s, u"A2"_s},
                                    {u"COMMENT"_s, u"Kommentar"_s}, {u"MOOD"_s, u"a"_s}, {u"MOOD"_s, u"b"_s},
                                    {u"Shop"_s, u"https://shop.example"_s}, {u"GENRE"_s, u"Rock"_s},
                                    {u"SUBTITLE"_s, u""_s}, {u"PLAYCOUNT"_s, u"256"_s}, {u"RATING"_s, u"255"_s}}));
    const auto& comment = *tags.Tags[3];
    EXPECT_EQ(comment.Language, u"deu");
    EXPECT_EQ(comment.Description, u"Desc");
    // An entry from a frame without a language field carries three spaces, not an empty text, so
    // code that compares languages has to expect that.
    EXPECT_EQ(tags.Tags[1]->Language, u"   ");
    EXPECT_EQ(tags.Tags[4]->ExtTagType, tags::ettTXXX);
    EXPECT_EQ(tags.Tags[4]->Description, u"MOOD");
    EXPECT_EQ(tags.Tags[6]->ExtTagType, tags::ettWXXX);
    EXPECT_EQ(tags.Tags[0]->ExtTagType, tags::ettUnknown);
}

TEST(TagsID3v2Convert, PicturesReplaceEarlierOnesAndAreNumbered)
{
    // A picture frame holds the encoding, the MIME type closed by a zero, one byte of picture
    // type, the description closed by a zero, and the data. Here that is type 3, "front" and four
    // bytes of data, which is why the stream's size is expected to be 4.
    const Bytes jpeg = Cat({B({0}), S("image/jpeg"), B({0, 3}), S("front"), B({0, 0xFF, 0xD8, 0xFF, 0xE0})});
    const Bytes png = Cat({B({0}), S("image/png"), B({0, 4}), B({0}), B({0x89, 'P', 'N', 'G'})});
    tags::TTags tags;
    tags.AddCoverArt(u"from APEv2"_s);
    tags.AddCoverArt(u"from APEv2"_s);
    LoadID3v2(tags, Cat({Frame3("APIC", jpeg), Frame3("APIC", png)}));
    tags.LoadID3v2Tags();
    ASSERT_EQ(tags.CoverArtCount(), 2);
    const auto& first = *tags.CoverArts[0];
    EXPECT_EQ(first.Name, u"Cover art 1");
    EXPECT_EQ(first.MIMEType, u"image/jpeg");
    EXPECT_EQ(first.Description, u"front");
    EXPECT_EQ(first.CoverType, 3u);
    EXPECT_EQ(first.PictureFormat, tags::tpfJPEG);
    EXPECT_EQ(first.Stream->Size(), 4);
    EXPECT_EQ(tags.CoverArts[1]->Name, u"Cover art 2");
    EXPECT_EQ(tags.CoverArts[1]->PictureFormat, tags::tpfPNG);
    EXPECT_EQ(tags.CoverArts[1]->CoverType, 4u);

    // With covers turned off the frame's picture is not read, yet the old cover goes all the same.
    // Left in place, it would look like the picture of the tag with the higher priority.
    tags::TTags noCovers;
    noCovers.ParseCoverArts = false;
    noCovers.AddCoverArt(u"old"_s);
    LoadID3v2(noCovers, Frame3("APIC", jpeg));
    noCovers.LoadID3v2Tags();
    EXPECT_EQ(noCovers.CoverArtCount(), 0);
}

// Track 0 and genre 255 are ID3v1's way to say nothing, so the entries TRACK and GENRE from before
// must stay. The title is given, so it replaces "title" in spite of the other letter case, and the
// new entry stands behind the kept ones under the upper-case name.
TEST(TagsID3v1Convert, EmptyFieldsKeepEarlierEntries)
{
    testing_support::TempDir dir;
    const QString file = dir.Write(u"v1.mp3"_s, Q(Cat({Bytes(200, 0), V1("Title", "Artist", 0, 255)})));
    tags::TTags tags;
    ASSERT_EQ(tags.ID3v1Tag->LoadFromFile(file), 0);
    tags.Add(u"TRACK"_s)->Value = u"4"_s;
    tags.Add(u"GENRE"_s)->Value = u"Jazz"_s;
    tags.Add(u"title"_s)->Value = u"old"_s;
    tags.LoadID3v1Tags();
    EXPECT_EQ(Entries(tags), (Pairs{{u"TRACK"_s, u"4"_s}, {u"GENRE"_s, u"Jazz"_s}, {u"TITLE"_s, u"Title"_s},
                                    {u"ARTIST"_s, u"Artist"_s}, {u"ALBUM"_s, u"V1 Album"_s}, {u"YEAR"_s, u"1999"_s},
                                    {u"COMMENT"_s, u"V1 comment"_s}}));
}

// ---- deleting an entry from every format -----------------------------------------------------------

TEST(TagsDelete, RemovesTheMatchingItemOfEveryFormat)
{
    tags::TTags tags;
    // APEv2 items are matched by name and value, both without regard to case. "the band" goes with
    // the entry "The Band", "other" stays although its name fits, and AlbumArtist stays because
    // its name is a different one, even with the same value.
    tags.APEv2Tag->AddFrame(u"Artist"_s)->SetAsText(u"the band"_s);
    tags.APEv2Tag->AddFrame(u"AlbumArtist"_s)->SetAsText(u"The Band"_s);
    tags.APEv2Tag->AddFrame(u"ARTIST"_s)->SetAsText(u"other"_s);
    tags.FlacTag->AddTag(u"artist"_s)->SetAsText(u"THE BAND"_s);
    tags.OggVorbisAndOpusTag->AddFrame(u"ARTIST"_s)->SetAsText(u"The Band"_s);
    // Not the value of the deleted entry, and cleared nevertheless. ID3v1 has one field for the
    // artist, so the name alone decides, and the title next to it is not touched.
    tags.ID3v1Tag->Artist = u"someone else"_s;
    tags.ID3v1Tag->Title = u"kept"_s;
    LoadID3v2(tags, Cat({TextFrame("TPE1", "The Band"), TextFrame("TPE1", "Second"), TextFrame("TPE2", "x")}));
    // The MP4, WAV and WMA items are added without any value and still go with the entry, so in
    // these formats the name is enough. Both spellings of the artist in MP4, the atom of its own
    // and the free-form one, must go, while the album artist stays.
    tags.MP4Tag->AddAtom(tags::AtomNameFromText(u"\u00A9ART"_s));
    tags.MP4Tag->AddAtom(tags::AtomNameFromText(u"aART"_s));
    tags::TMP4Atom* freeForm = tags.MP4Tag->AddAtom(tags::AtomNameFromText(u"----"_s));
    freeForm->name.SetAsText(u"Artist"_s);
    freeForm->mean.SetAsText(u"com.apple.iTunes"_s);
    tags.WAVTag->AddFrame(u"IART"_s);
    tags.WAVTag->AddFrame(u"INAM"_s);
    tags.WMATag->AddFrame(u"author"_s);
    tags.WMATag->AddFrame(u"WM/AlbumArtist"_s);
    tags.Add(u"TITLE"_s);
    tags.Add(u"Artist"_s)->Value = u"The Band"_s;

    ASSERT_TRUE(tags.Delete(1));
    ASSERT_EQ(tags.Count(), 1);
    ASSERT_EQ(tags.APEv2Tag->Count(), 2);
    EXPECT_EQ(tags.APEv2Tag->Frames[0]->Name, u"AlbumArtist");
    EXPECT_EQ(tags.APEv2Tag->Frames[1]->GetAsText(), u"other");
    EXPECT_EQ(tags.FlacTag->Count(), 0);
    EXPECT_EQ(tags.OggVorbisAndOpusTag->Count(), 0);
    EXPECT_EQ(tags.ID3v1Tag->Artist, u"");
    EXPECT_EQ(tags.ID3v1Tag->Title, u"kept");
    ASSERT_EQ(tags.ID3v2Tag->FrameCount(), 2);   // only the first TPE1 goes
    EXPECT_EQ(tags.ID3v2Tag->GetUnicodeText(0), u"Second");
    ASSERT_EQ(tags.MP4Tag->Count(), 1);
    EXPECT_EQ(tags.MP4Tag->Atoms[0]->ID, tags::AtomNameFromText(u"aART"_s));
    ASSERT_EQ(tags.WAVTag->Count(), 1);
    EXPECT_EQ(tags.WAVTag->Frames[0]->Name, u"INAM");
    ASSERT_EQ(tags.WMATag->Count(), 1);
    EXPECT_EQ(tags.WMATag->Frames[0]->Name, u"WM/AlbumArtist");
}

// Of five frames two go: MOOD with "happy" and mood with "HAPPY", as description and value are
// compared without regard to case. "sad" differs in value and OTHER in description. The TMOO frame
// stays too, because an entry of the user text type concerns TXXX frames alone.
TEST(TagsDelete, UserTextEntryRemovesOnlyFramesWithItsDescriptionAndValue)
{
    tags::TTags tags;
    auto txxx = [](const std::string& Desc, const std::string& Value) {
        return Frame3("TXXX", Cat({B({0}), S(Desc), B({0}), S(Value)}));
    };
    LoadID3v2(tags, Cat({txxx("MOOD", "happy"), txxx("MOOD", "sad"), txxx("OTHER", "happy"), txxx("mood", "HAPPY"),
                         TextFrame("TMOO", "happy")}));
    tags::TTag* entry = tags.Add(u"MOOD"_s);
    entry->Value = u"happy"_s;
    entry->ExtTagType = tags::ettTXXX;
    ASSERT_TRUE(tags.Delete(0));
    ASSERT_EQ(tags.ID3v2Tag->FrameCount(), 3);
    // Filled anew by each call, so the check of the description after the two calls speaks of
    // frame 1, which is the one called OTHER.
    QString description;
    EXPECT_EQ(tags.ID3v2Tag->GetUnicodeUserDefinedTextInformation(0, description), u"sad");
    EXPECT_EQ(tags.ID3v2Tag->GetUnicodeUserDefinedTextInformation(1, description), u"happy");
    EXPECT_EQ(description, u"OTHER");
    EXPECT_EQ(tags::FrameIDToString(tags.ID3v2Tag->Frames[2]->ID), u"TMOO");
}

namespace {

// Every format's items, in order, as text.
QStringList FormatItems(const tags::TTags& Tags)
{
    // Two fronts can be compared through this list in one step, but it does not show everything.
    // WAV and WMA give names without values, MP4 gives the atom and its free-form name, and of
    // ID3v1 only the artist appears. A test about another ID3v1 field or about those values has to
    // check them itself.
    QStringList out;
    for (const auto& f : Tags.APEv2Tag->Frames) out << u"ape "_s + f->Name + u'=' + f->GetAsText();
    for (const auto& c : Tags.FlacTag->Tags) out << u"flac "_s + c->Name + u'=' + c->GetAsText();
    for (const auto& f : Tags.OggVorbisAndOpusTag->Frames) out << u"ogg "_s + f->Name + u'=' + f->GetAsText();
    // Written even when the artist is empty, so a front without any item gives a list with the
    // single line "v1 " and not an empty list.
    out << u"v1 "_s + Tags.ID3v1Tag->Artist;
    for (int i = 0; i < Tags.ID3v2Tag->FrameCount(); ++i) {
        QString description;
        const QString id = tags::FrameIDToString(Tags.ID3v2Tag->Frames[size_t(i)]->ID);
        // A user text frame needs a getter of its own, which also hands back the description.
        // Without the description in the line, frames of different names with the same value would
        // look alike.
        out << u"v2 "_s + id + u'=' +
                   (id == u"TXXX"_s ? Tags.ID3v2Tag->GetUnicodeUserDefinedTextInformation(i, description) + u'/' + description
                                    : Tags.ID3v2Tag->GetUnicodeText(i));
    }
    for (const auto& a : Tags.MP4Tag->Atoms) out << u"mp4 "_s + tags::AtomNameToText(a->ID) + u'=' + a->name.GetAsText();
    for (const auto& f : Tags.WAVTag->Frames) out << u"wav "_s + f->Name;
    for (const auto& f : Tags.WMATag->Frames) out << u"wma "_s + f->Name;
    for (const auto& t : Tags.Tags) out << u"entry "_s + t->Name + u'=' + t->Value;
    return out;
}

// Several entries of a name, and more items of it in every format than there are entries.
void FillManyOfOneName(tags::TTags& Tags)
{
    // "A" comes twice and one value is empty, so a deletion by value meets duplicates and a blank.
    // The name is spelled differently from format to format to bring in the matching by case.
    for (const char16_t* value : {u"A", u"b", u"A", u"c", u""}) {
        Tags.APEv2Tag->AddFrame(u"Artist"_s)->SetAsText(QString::fromUtf16(value));
        Tags.FlacTag->AddTag(u"ARTIST"_s)->SetAsText(QString::fromUtf16(value));
        Tags.OggVorbisAndOpusTag->AddFrame(u"artist"_s)->SetAsText(QString::fromUtf16(value));
    }
    // TRACKTOTAL is another name for the entry TOTALTRACKS. Two items stand against one entry
    // here, so the test can see whether both ways of deleting treat the surplus item alike.
    Tags.FlacTag->AddTag(u"TRACKTOTAL"_s)->SetAsText(u"12"_s);
    Tags.FlacTag->AddTag(u"TRACKTOTAL"_s)->SetAsText(u"13"_s);
    Tags.ID3v1Tag->Artist = u"A"_s;
    auto txxx = [](const std::string& Desc, const std::string& Value) {
        return Frame3("TXXX", Cat({B({0}), S(Desc), B({0}), S(Value)}));
    };
    LoadID3v2(Tags, Cat({TextFrame("TPE1", "1"), TextFrame("TPE2", "x"), TextFrame("TPE1", "2"), TextFrame("TPE1", "3"),
                         TextFrame("TPE1", "4"), TextFrame("TPE1", "5"), txxx("ARTIST", "A"), txxx("artist", "Z"),
                         txxx("MOOD", "A")}));
    for (int i = 0; i < 5; ++i) {
        Tags.MP4Tag->AddAtom(tags::AtomNameFromText(u"\u00A9ART"_s));
        tags::TMP4Atom* freeForm = Tags.MP4Tag->AddAtom(tags::AtomNameFromText(u"----"_s));
        // The second of the five free-form atoms gets another name, so a deletion that went by the
        // atom's ID "----" alone would show up as a missing Mood.
        freeForm->name.SetAsText(i == 1 ? u"Mood"_s : u"Artist"_s);
        freeForm->mean.SetAsText(u"com.apple.iTunes"_s);
        Tags.WAVTag->AddFrame(u"IART"_s);
        Tags.WAVTag->AddFrame(u"ARTIST"_s);
        Tags.WAVTag->AddFrame(u"INAM"_s);
    }
    Tags.WMATag->AddFrame(u"Author"_s);
    Tags.WMATag->AddFrame(u"author"_s);
    Tags.WMATag->AddFrame(u"WM/AlbumArtist"_s);
    // Four entries have the artist's name: "a", "B", an empty one and a user text with "a" again.
    // The last has the same name and value as the first and differs in its type alone, so the two
    // reach different ID3v2 frames.
    Tags.Add(u"Artist"_s)->Value = u"a"_s;
    Tags.Add(u"TITLE"_s)->Value = u"t"_s;
    Tags.Add(u"ARTIST"_s)->Value = u"B"_s;
    Tags.Add(u"artist"_s)->Value = u""_s;
    tags::TTag* userText = Tags.Add(u"artist"_s);
    userText->Value = u"a"_s;
    userText->ExtTagType = tags::ettTXXX;
    Tags.Add(u"TOTALTRACKS"_s)->Value = u"12"_s;
}

} // namespace

// The engine clears a field of thousands of values at once: the same as deleting its entries one by
// one, in every format.
TEST(TagsDelete, DeletingEveryEntryOfANameAtOnceTakesWhatOneByOneWould)
{
    // "artist" has four entries, "TotalTracks" one, and "COMPOSER" none. The last covers a name
    // that does not occur: DeleteNamed must answer 0 and leave the items as they were.
    for (const QString& name : {u"artist"_s, u"TotalTracks"_s, u"COMPOSER"_s}) {
        SCOPED_TRACE(name.toStdString());
        tags::TTags oneByOne, atOnce;
        FillManyOfOneName(oneByOne);
        FillManyOfOneName(atOnce);
        int entries = 0;
        // The index is looked up again after each deletion because the later entries move down.
        // Walking on with i + 1 would step over the entry that has just taken the freed place.
        for (int i = oneByOne.Exists(name); i >= 0; i = oneByOne.Exists(name), ++entries) ASSERT_TRUE(oneByOne.Delete(i));
        EXPECT_EQ(atOnce.DeleteNamed(name), entries);
        EXPECT_EQ(FormatItems(atOnce), FormatItems(oneByOne));
        tags::TTags untouched;
        FillManyOfOneName(untouched);
        // Guards against a test that passes because neither way deleted anything: where entries
        // were found, the result must differ from a front left alone.
        if (entries > 0) EXPECT_NE(FormatItems(atOnce), FormatItems(untouched));
    }
}

// A field kept in a form of its own (an APEv2 item of several values or with its total, an MP4 pair or
// genre number, the zero-based WMA track) goes with the entries read from it: else the next save keeps
// it in the file, and the next load brings the cleared value back.
TEST(TagsDelete, AFieldKeptInAFormOfItsOwnGoesWithItsEntries)
{
    struct TCase {
        const char* Name;
        std::function<void(tags::TTags&)> Fill;   // the format's items, then its entries read from them
        std::vector<QString> Cleared;
    };
    const TCase cases[] = {
        {"APEv2", [](tags::TTags& T) {
             T.APEv2Tag->AddFrame(u"Track"_s)->SetAsText(u"4/9"_s);
             // One item with two values parted by a zero character. It is loaded as two ARTIST
             // entries, and clearing the name has to take the one item that holds both.
             T.APEv2Tag->AddFrame(u"Artist"_s)->SetAsText(u"A1"_s + QChar(0) + u"A2"_s);
             T.LoadAPEv2Tags();
         }, {u"TRACKNUMBER"_s, u"TOTALTRACKS"_s, u"ARTIST"_s}},
        {"MP4", [](tags::TTags& T) {
             // A number and its total share one MP4 atom but become two entries. The names are
             // cleared one after the other, so the first deletion must not take the entry of the
             // total along, and after the second nothing of the pair may be left.
             T.MP4Tag->SetTrack(4, 9);
             T.MP4Tag->SetDisc(1, 2);
             T.MP4Tag->SetGenre(u"Jazz"_s);
             T.LoadMP4Tags();
         }, {u"TRACKNUMBER"_s, u"TOTALTRACKS"_s, u"DISCNUMBER"_s, u"TOTALDISCS"_s, u"GENRE"_s}},
        {"MP4 genre text", [](tags::TTags& T) {
             // A genre that is not in the standard list has no number and can only be kept as
             // text, so this reaches the other form of the same field than Jazz above.
             T.MP4Tag->SetGenre(u"No Such Genre"_s);
             T.LoadMP4Tags();
         }, {u"GENRE"_s}},
        {"WMA", [](tags::TTags& T) {
             // Both attributes mean track 4, one counted from 1 and one from 0, and they give a
             // single entry. Clearing it has to remove both: a remaining "WM/Track" of 3 would
             // come back as track 4 at the next load.
             T.WMATag->AddFrame(u"WM/TrackNumber"_s)->SetAsText(u"4"_s);
             T.WMATag->AddFrame(u"WM/Track"_s)->SetAsText(u"3"_s);
             T.LoadWMATags();
         }, {u"TRACKNUMBER"_s}},
        {"WMA, the zero-based track alone", [](tags::TTags& T) {
             T.WMATag->AddFrame(u"WM/Track"_s)->SetAsText(u"3"_s);
             T.LoadWMATags();
         }, {u"TRACKNUMBER"_s}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tags::TTags tags;
        c.Fill(tags);
        const QStringList loaded = FormatItems(tags);
        for (const QString& name : c.Cleared) EXPECT_GT(tags.DeleteNamed(name), 0) << name.toStdString();
        EXPECT_EQ(tags.Count(), 0);
        // The line "v1 " is what the list shows for an empty ID3v1 artist, so this expects that no
        // item is left in any format. The items as loaded are printed on failure to show what the
        // deletion started from.
        EXPECT_EQ(FormatItems(tags), QStringList{u"v1 "_s}) << "loaded: " << loaded.join(u", "_s).toStdString();
    }
}

TEST(TagsDelete, BroadcastAndCartFieldsByName)
{
    tags::TTags tags;
    tags.WAVTag->BEXT.SetDescription(u"d"_s);
    tags.WAVTag->BEXT.SetTimeReference(77);
    tags.WAVTag->CART.SetLevelReference(5);
    tags.WAVTag->CART.SetTitle(u"t"_s);
    // Timer i gets the value i + 1, so each one is different. Deleting "CART PostTimer3" must
    // clear the timer at index 3, counted from 0, and leave 3 at index 2 and 5 at index 4. A count
    // from 1 would hit index 2 and be noticed.
    for (int i = 0; i < 8; ++i) tags.WAVTag->CART.SetPostTimer(i, {u"MRK "_s, uint32_t(i + 1)});
    // The entries have no values, so the name alone leads to the field: the chunk, a space and the
    // field's name, in any letter case. Texts are cleared to empty and numbers to 0. The CART
    // title has no entry here and therefore stays.
    for (const char16_t* name : {u"bext description", u"BEXT TimeReference", u"CART LevelReference", u"CART PostTimer3"})
        tags.Add(QString::fromUtf16(name));
    while (tags.Count() > 0) ASSERT_TRUE(tags.Delete(0));
    EXPECT_EQ(tags.WAVTag->BEXT.Description(), u"");
    EXPECT_EQ(tags.WAVTag->BEXT.TimeReference(), 0u);
    EXPECT_EQ(tags.WAVTag->CART.LevelReference(), 0u);
    EXPECT_EQ(tags.WAVTag->CART.Title(), u"t");
    tags::TCART_TIMER timer;
    ASSERT_TRUE(tags.WAVTag->CART.GetPostTimer(3, timer));
    EXPECT_EQ(timer.Value, 0u);
    EXPECT_EQ(timer.Usage, u"");
    ASSERT_TRUE(tags.WAVTag->CART.GetPostTimer(2, timer));
    EXPECT_EQ(timer.Value, 3u);
    ASSERT_TRUE(tags.WAVTag->CART.GetPostTimer(4, timer));
    EXPECT_EQ(timer.Value, 5u);
}

// Deleting an entry clears the one ID3v1 field of its name, whatever its case, and no other.
TEST(TagsDelete, ClearsTheID3v1FieldOfItsNameOnly)
{
    struct Case { const char16_t* Name; int Field; };   // -1: no field
    for (const Case& c : {Case{u"Title", 0}, Case{u"ARTIST", 1}, Case{u"album", 2}, Case{u"YEAR", 3}, Case{u"Comment", 4},
                          Case{u"TRACKNUMBER", 5}, Case{u"track", 5}, Case{u"GENRE", 6}, Case{u"MOOD", -1}}) {
        SCOPED_TRACE(QString::fromUtf16(c.Name).toStdString());
        tags::TTags tags;
        tags::TID3v1Tag& v1 = *tags.ID3v1Tag;
        v1.Title = u"t"_s;
        v1.Artist = u"a"_s;
        v1.Album = u"b"_s;
        v1.Year = u"1999"_s;
        v1.Comment = u"c"_s;
        v1.Track = 7;
        v1.Genre = u"Rock"_s;
        tags.Add(QString::fromUtf16(c.Name));
        ASSERT_TRUE(tags.Delete(0));
        // The order must match the numbers in Field and the list built from the tag below, since
        // Field is used as an index into this one.
        QStringList expected{u"t"_s, u"a"_s, u"b"_s, u"1999"_s, u"c"_s, u"7"_s, u"Rock"_s};
        // The track is a number, so cleared it is 0 and is printed as "0". The other six fields
        // are texts and become empty. MOOD has no field in ID3v1, and for its -1 the whole list
        // must stay as it was.
        if (c.Field >= 0) expected[c.Field] = c.Field == 5 ? u"0"_s : QString();
        EXPECT_EQ((QStringList{v1.Title, v1.Artist, v1.Album, v1.Year, v1.Comment, QString::number(v1.Track), v1.Genre}),
                  expected);
    }
}

// ---- source audio attributes -----------------------------------------------------------------------

TEST(TagsAudioAttributes, ZeroBeforeAnyLoad)
{
    tags::TTags tags;
    const auto& a = *tags.SourceAudioAttributes;
    EXPECT_EQ(a.Channels(), 0);
    EXPECT_EQ(a.SamplesPerSec(), 0u);
    EXPECT_EQ(a.BitsPerSample(), 0);
    EXPECT_EQ(a.PlayTime(), 0.0);
    EXPECT_EQ(a.SampleCount(), 0);
    EXPECT_EQ(a.BitRate(), 0);
}

// The walk runs through the priority list from its end to its start and stops at the first source
// that answers. A source without a value is passed over: WAV has no sample rate here and neither
// has MP4, so the 48000 comes from the Ogg stream. WAV, MP4 and FLAC are given different numbers
// to show which one spoke.
TEST(TagsAudioAttributes, WalkAsksTheLowestPriorityFirst)
{
    tags::TTags tags;
    tags.WAVTag->Attributes.Channels = 6;
    tags.FlacTag->FChannels = 2;
    tags.FlacTag->FBitsPerSample = 24;
    tags.MP4Tag->FAudioResolution = 16;
    tags.MP4Tag->FBitRate = 0;
    tags.MP4Tag->FAtommdatSize = 100;   // MP4 answers its bit rate, even 0, and ends the walk
    tags.FlacTag->FBitrate = 900;
    tags.OggVorbisAndOpusTag->Format = tags::ofVorbis;
    tags.OggVorbisAndOpusTag->Info.VorbisParameters.SampleRate = 48000;
    const auto& a = *tags.SourceAudioAttributes;
    EXPECT_EQ(a.Channels(), 6);          // WAV before FLAC
    EXPECT_EQ(a.BitsPerSample(), 16);    // MP4 before FLAC
    EXPECT_EQ(a.BitRate(), 0);
    EXPECT_EQ(a.SamplesPerSec(), 48000u);

    tags.WMATag->Loaded = true;          // WMA stands before MP4 and knows no format values
    EXPECT_EQ(a.BitsPerSample(), 0);
    // WAV is asked before WMA, so its 6 channels are found before the walk reaches the source that
    // would end it with 0.
    EXPECT_EQ(a.Channels(), 6);
}

// The walk reaches the source of the highest priority too: FLAC alone answers.
TEST(TagsAudioAttributes, TheFirstSourceAloneAnswers)
{
    tags::TTags tags;
    tags.FlacTag->FChannels = 2;
    tags.FlacTag->FBitsPerSample = 24;
    tags.FlacTag->FBitrate = 900;
    const auto& a = *tags.SourceAudioAttributes;
    EXPECT_EQ(a.Channels(), 2);
    EXPECT_EQ(a.BitsPerSample(), 24);
    EXPECT_EQ(a.BitRate(), 900);
}

TEST(TagsAudioAttributes, VorbisBitRateFromTheNominalRate)
{
    tags::TTags tags;
    tags.OggVorbisAndOpusTag->Format = tags::ofVorbis;
    tags.OggVorbisAndOpusTag->Info.VorbisParameters.BitRateNominal = 128000;
    tags.OggVorbisAndOpusTag->Info.BitRate = 77;
    // The nominal rate is in bits a second and the answer in thousands of them: 128000 gives 128.
    // While it is set it goes before the 77 of the computed rate.
    EXPECT_EQ(tags.SourceAudioAttributes->BitRate(), 128);
    tags.OggVorbisAndOpusTag->Info.VorbisParameters.BitRateNominal = 0;
    tags.FlacTag->FBitrate = 900;
    EXPECT_EQ(tags.SourceAudioAttributes->BitRate(), 77);   // and the walk ends there
}

// Both headers are filled, and Format decides which one is asked. If the Vorbis values were read
// first, the sample rate would come out as 44100.
TEST(TagsAudioAttributes, OpusAnswersFromItsOwnHeader)
{
    tags::TTags tags;
    tags.OggVorbisAndOpusTag->Format = tags::ofOpus;
    tags.OggVorbisAndOpusTag->Info.OpusParameters.ChannelCount = 2;
    tags.OggVorbisAndOpusTag->Info.OpusParameters.SampleRate = 48000;
    tags.OggVorbisAndOpusTag->Info.VorbisParameters.SampleRate = 44100;   // not an Opus stream's
    EXPECT_EQ(tags.SourceAudioAttributes->Channels(), 2);
    EXPECT_EQ(tags.SourceAudioAttributes->SamplesPerSec(), 48000u);
}

TEST(TagsAudioAttributes, FromTheID3v2SourcesOfAnMp3AndAnAiff)
{
    tags::TTags mp3;
    ASSERT_EQ(mp3.LoadFromFile(FixturePath(u"audio-mono-xing.mp3"_s)), 0);
    const auto& a = *mp3.SourceAudioAttributes;
    EXPECT_EQ(a.Channels(), 1);
    EXPECT_EQ(a.SamplesPerSec(), 44100u);
    // MP3 does not store its samples with a fixed width, so 0 stands for no answer here. Code that
    // shows or uses the value has to expect it.
    EXPECT_EQ(a.BitsPerSample(), 0);
    EXPECT_GT(a.BitRate(), 0);
    EXPECT_NEAR(a.PlayTime(), 0.3, 0.1);

    tags::TTags aiff;
    ASSERT_EQ(aiff.LoadFromFile(FixturePath(u"tag-aiff.aiff"_s)), 0);
    EXPECT_EQ(aiff.SourceAudioAttributes->Channels(), 2);
    EXPECT_EQ(aiff.SourceAudioAttributes->BitsPerSample(), 16);
    EXPECT_EQ(aiff.SourceAudioAttributes->PlayTime(), 0.0);   // 0.1 s, rounded to whole seconds
}

// ---- the Ogg, FLAC, WMA and APEv2 converters --------------------------------------------------------

namespace {

// Just the signature, enough for the picture type to be recognised. It is no image that can be
// decoded, so sizes have to be given separately where a test needs them.
const Bytes PngHead = B({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});

// A front that holds what formats of lower priority gave: an artist, a track total, an album, a title
// and a cover.
void FillEarlierFormats(tags::TTags& Tags)
{
    // The values tell what a later format should do. ALBUM is brought by none of the tests that
    // call this, so it must survive each conversion, while an entry marked "earlier" has to go as
    // soon as the format brings that name.
    Tags.Add(u"ARTIST"_s)->Value = u"earlier"_s;
    Tags.Add(u"TOTALTRACKS"_s)->Value = u"99"_s;
    Tags.Add(u"ALBUM"_s)->Value = u"kept"_s;
    Tags.Add(u"TITLE"_s)->Value = u"earlier"_s;
    Tags.AddCoverArt(u"earlier"_s);
}

void AddOggPicture(tags::TOpusTag& Tag)
{
    rtl::TMemoryStream png;
    Fill(png, PngHead);
    // Width, height and colour depth are stated here because the data has none. The test that
    // expects 16, 8 and 24 therefore checks that they travel with the picture's block and are not
    // worked out from the image.
    const tags::TOpusVorbisCoverArtInfo info{
        .PictureType = 4, .MIMEType = u"image/png"_s, .Description = u"back"_s, .Width = 16, .Height = 8, .ColorDepth = 24};
    ASSERT_GE(Tag.AddCoverArtFrame(&png, info), 0);
}

} // namespace

TEST(TagsOggConvert, CommentsReplaceEarlierEntriesAndPicturesEarlierCovers)
{
    tags::TTags tags;
    FillEarlierFormats(tags);
    tags::TOpusTag& ogg = *tags.OggVorbisAndOpusTag;
    // Two comments of one name in different case: together they replace the earlier ARTIST, both
    // are kept, and each entry has the name as the comment spells it. From "3/12" comes a new
    // total, which replaces the 99 from before.
    ogg.AddFrame(u"artist"_s)->SetAsText(u"One"_s);
    ogg.AddFrame(u"ARTIST"_s)->SetAsText(u"Two"_s);
    ogg.AddFrame(u"TRACKNUMBER"_s)->SetAsText(u"3/12"_s);
    AddOggPicture(ogg);
    rtl::TStringList roles;
    roles.Add(u"producer=P"_s);
    ogg.AddFrame(u"TIPL"_s)->SetAsList(roles);
    tags.LoadOggVorbisAndOpusTags();

    EXPECT_EQ(Entries(tags), (Pairs{{u"ALBUM"_s, u"kept"_s}, {u"TITLE"_s, u"earlier"_s}, {u"artist"_s, u"One"_s}, {u"ARTIST"_s, u"Two"_s},
                                    {u"TRACKNUMBER"_s, u"3"_s}, {u"TOTALTRACKS"_s, u"12"_s},
                                    {u"TIPL"_s, roles.Text()}}));
    ASSERT_EQ(tags.CoverArtCount(), 1);
    const tags::TCoverArt& cover = *tags.CoverArts[0];
    EXPECT_EQ(cover.Name, u"METADATA_BLOCK_PICTURE");
    EXPECT_EQ(cover.CoverType, 4u);
    EXPECT_EQ(cover.MIMEType, u"image/png");
    EXPECT_EQ(cover.Description, u"back");
    EXPECT_EQ(cover.PictureFormat, tags::tpfPNG);
    EXPECT_EQ(cover.Width, 16u);
    EXPECT_EQ(cover.Height, 8u);
    EXPECT_EQ(cover.ColorDepth, 24u);
    EXPECT_EQ(cover.Stream->Size(), int64_t(PngHead.size()));
}

// A text replaces the earlier entries of its name; earlier covers go only when the format brings pictures
// of its own, even where those are not parsed.
TEST(TagsConvert, EarlierCoversGoOnlyForPicturesOfTheirOwn)
{
    enum TFormat { Ogg, Flac, WMA, APEv2 };
    struct Case { TFormat Format; bool Picture; bool Parse; std::vector<QString> Covers; };
    // Indexed by TFormat, so the order must follow the enum above. Ogg and APEv2 covers are named
    // after the key they came from, FLAC and WMA covers get a number.
    const QString theirs[] = {u"METADATA_BLOCK_PICTURE"_s, u"Cover art 1"_s, u"Cover art 1"_s, u"Cover Art (Front)"_s};
    // Three cases for each of four formats. Without a picture the earlier cover stays. With a
    // picture but no parsing the list ends up empty. With both, the format's own cover stands
    // alone.
    for (const TFormat format : {Ogg, Flac, WMA, APEv2})
    for (const Case& c : {Case{format, false, true, {u"earlier"_s}}, Case{format, true, false, {}},
                          Case{format, true, true, {theirs[format]}}}) {
        SCOPED_TRACE(testing::Message() << "format " << c.Format << ", picture " << c.Picture << ", parse " << c.Parse);
        tags::TTags tags;
        FillEarlierFormats(tags);
        tags.ParseCoverArts = c.Parse;
        rtl::TMemoryStream png;
        Fill(png, PngHead);
        switch (c.Format) {
        case Ogg:
            tags.OggVorbisAndOpusTag->AddFrame(u"TITLE"_s)->SetAsText(u"T"_s);
            if (c.Picture) AddOggPicture(*tags.OggVorbisAndOpusTag);
            tags.LoadOggVorbisAndOpusTags();
            break;
        case Flac:
            tags.FlacTag->AddTag(u"TITLE"_s)->SetAsText(u"T"_s);
            if (c.Picture) {
                tags::TFlacTagCoverArtInfo info;
                info.MIMEType = u"image/png"_s;
                ASSERT_TRUE(tags.FlacTag->SetCoverArt(tags.FlacTag->AddMetaDataCoverArt(nullptr, 0), png, info));
            }
            tags.LoadFlacTags();
            break;
        case WMA:
            tags.WMATag->AddFrame(u"Title"_s)->SetAsText(u"T"_s);
            if (c.Picture) ASSERT_GE(tags.WMATag->AddCoverArtFrame(png, u"image/png"_s, 3, u"d"_s), 0);
            tags.LoadWMATags();
            break;
        case APEv2:
            tags.APEv2Tag->AddFrame(u"Title"_s)->SetAsText(u"T"_s);
            if (c.Picture) ASSERT_GE(tags.APEv2Tag->AddCoverArtFrame(u"Cover Art (Front)"_s, &png, u"d"_s), 0);
            tags.LoadAPEv2Tags();
            break;
        }
        std::vector<QString> covers;
        for (const auto& cover : tags.CoverArts) covers.push_back(cover->Name);
        EXPECT_EQ(covers, c.Covers);
        EXPECT_EQ(tags.TypeCount(u"TITLE"_s), 1);
        EXPECT_EQ(tags.GetTag(u"TITLE"_s), u"T");
        EXPECT_EQ(tags.GetTag(u"ALBUM"_s), u"kept");
    }
}

// A new Opus stream written by the front holds its entries and covers, and the whole front reads it back.
TEST(TagsOggConvert, SavedIntoANewFileOrStreamAndLoadedBack)
{
    testing_support::TempDir dir;
    tags::TTags tags;
    // Comes back as ARTIST, because field names are written in upper case by default. The track
    // number is already upper case and returns as it was.
    tags.Add(u"Artist"_s)->Value = u"A"_s;
    tags.Add(u"TITLE"_s)->Value = u""_s;   // an empty entry gives no comment
    tags.Add(u"TRACKNUMBER"_s)->Value = u"4"_s;
    tags::TCoverArt* cover = tags.AddCoverArt(u"c"_s);
    cover->Stream->WriteBuffer(PngHead.data(), int64_t(PngHead.size()));
    cover->CoverType = 3;
    cover->MIMEType = u"image/png"_s;

    rtl::TMemoryStream stream;
    // With a stream given, the file name stays empty and the output goes into the stream. The same
    // front is then saved to a file and the bytes must be equal, so a save may neither change the
    // front nor put anything random into a new stream.
    ASSERT_EQ(tags.SaveOggVorbisAndOpusTag(QString(), &stream), 0);
    const QString file = dir.QFile(u"new.opus"_s);
    ASSERT_EQ(tags.SaveOggVorbisAndOpusTag(file), 0);
    EXPECT_EQ(FileBytes(file), Contents(stream));

    tags::TTags back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_TRUE(back.OggVorbisAndOpusTag->Loaded);
    EXPECT_EQ(Entries(back), (Pairs{{u"ARTIST"_s, u"A"_s}, {u"TRACKNUMBER"_s, u"4"_s}}));
    ASSERT_EQ(back.CoverArtCount(), 1);
    EXPECT_EQ(back.CoverArts[0]->CoverType, 3u);
    // The format was not set before the save. It is found from the picture's first bytes on
    // loading, not from the MIME type that was written.
    EXPECT_EQ(back.CoverArts[0]->PictureFormat, tags::tpfPNG);
}

// WMA attributes as the front's entries: the track number from "WM/TrackNumber" ("n" or "n/m", the first
// one wins) or else from the zero-based "WM/Track", the disc split at its "/", name=value lists.
struct WMALoadCase {
    // Used as the test's name, so it is limited to letters, digits and underscores and has to be
    // unique in the list below.
    const char* name;
    Pairs before;
    Pairs attributes;   // "WM/TIPL" and "WM/TMCL" values are lines of name=value
    Pairs after;
};

class TagsWMAConvert : public ::testing::TestWithParam<WMALoadCase> {};

TEST_P(TagsWMAConvert, AttributesBecomeEntries)
{
    tags::TTags tags;
    for (const auto& [name, value] : GetParam().before) tags.Add(name)->Value = value;
    for (const auto& [name, value] : GetParam().attributes) {
        tags::TWMATagFrame* frame = tags.WMATag->AddFrame(name);
        // These two are stored as lists, so the lines are turned into a list first. They come back
        // as one text in which each line is closed, which is why the expected values end in a line
        // break that the given ones lack.
        if (name == u"WM/TIPL" || name == u"WM/TMCL") {
            rtl::TStringList list;
            list.SetText(value);
            frame->SetAsList(list);
        } else if (name == u"Duration") {   // as the editor gives its computed facts
            frame->SetAsInteger(value.toLongLong(), tags::WMT_TYPE_QWORD);
        } else {
            frame->SetAsText(value);
        }
    }
    tags.LoadWMATags();
    EXPECT_EQ(Entries(tags), GetParam().after);
    EXPECT_TRUE(tags.Loaded);
}

// "WM/Track" counts from 0, so "4" becomes track 5, and the second one is ignored. " 5 " is
// trimmed to 5. A blank track number gives no entry but still removes the earlier one. The disc
// "2/3" is split into DISCNUMBER and TOTALDISCS, whereas a plain "2" becomes DISC. A title such as
// "AC/DC" must not be split at its slash.
INSTANTIATE_TEST_SUITE_P(Cases, TagsWMAConvert, ::testing::Values(
    WMALoadCase{"AnAttributeReplacesEarlierEntries", {{u"ARTIST"_s, u"earlier"_s}, {u"ALBUM"_s, u"kept"_s}},
                {{u"Author"_s, u"New"_s}}, {{u"ALBUM"_s, u"kept"_s}, {u"ARTIST"_s, u"New"_s}}},
    // Texts of no common name are the file's own fields, under their names, each value in order; the
    // editor's computed facts, the encoder's notes and a common field's attribute in another letter case
    // (ffmpeg's "title" beside "Title") are none.
    WMALoadCase{"TextsOfNoCommonNameAreFieldsOfTheirOwn",
                {{u"MusicBrainz/Artist Id"_s, u"earlier"_s}, {u"ALBUM"_s, u"kept"_s}},
                {{u"replaygain_track_gain"_s, u"-6.5 dB"_s}, {u"MusicBrainz/Artist Id"_s, u"id1"_s},
                 {u"MusicBrainz/Artist Id"_s, u"id2"_s}, {u"Duration"_s, u"30000000"_s}, {u"WMFSDKVersion"_s, u"12.0"_s},
                 {u"IsVBR"_s, u"0"_s}, {u"title"_s, u"T"_s}, {u"WM/TRACKNUMBER"_s, u"3"_s}},
                {{u"ALBUM"_s, u"kept"_s}, {u"replaygain_track_gain"_s, u"-6.5 dB"_s}, {u"MusicBrainz/Artist Id"_s, u"id1"_s},
                 {u"MusicBrainz/Artist Id"_s, u"id2"_s}}},
    WMALoadCase{"TrackNumberWinsOverTheZeroBasedTrackBeforeIt", {{u"TRACKNUMBER"_s, u"1"_s}, {u"ALBUM"_s, u"kept"_s}},
                {{u"WM/Track"_s, u"0"_s}, {u"WM/TrackNumber"_s, u"9/12"_s}},
                {{u"ALBUM"_s, u"kept"_s}, {u"TRACKNUMBER"_s, u"9"_s}, {u"TOTALTRACKS"_s, u"12"_s}}},
    WMALoadCase{"TheFirstTrackNumberWins", {},
                {{u"WM/TrackNumber"_s, u" 5 "_s}, {u"WM/TrackNumber"_s, u"9/12"_s}}, {{u"TRACKNUMBER"_s, u"5"_s}}},
    WMALoadCase{"AnEmptyTrackNumberGivesNone", {{u"TRACKNUMBER"_s, u"1"_s}}, {{u"WM/TrackNumber"_s, u" "_s}}, {}},
    WMALoadCase{"TheZeroBasedTrackCountsFromOneAndOnlyOnce", {},
                {{u"WM/Track"_s, u"4"_s}, {u"WM/Track"_s, u"7"_s}}, {{u"TRACKNUMBER"_s, u"5"_s}}},
    WMALoadCase{"TheDiscSplitsAtItsSlashAndOtherTextsDoNot", {{u"TOTALDISCS"_s, u"7"_s}},
                {{u"WM/PartOfSet"_s, u"2/3"_s}, {u"Title"_s, u"AC/DC"_s}},
                {{u"DISCNUMBER"_s, u"2"_s}, {u"TOTALDISCS"_s, u"3"_s}, {u"TITLE"_s, u"AC/DC"_s}}},
    WMALoadCase{"ADiscWithoutTotal", {}, {{u"WM/PartOfSet"_s, u"2"_s}}, {{u"DISC"_s, u"2"_s}}},
    WMALoadCase{"ListsOfNamesAndValues", {},
                {{u"WM/TIPL"_s, u"producer=Ann\r\nmixer=Bob"_s}, {u"WM/TMCL"_s, u"bass=Cy"_s}},
                {{u"TIPL"_s, u"producer=Ann\r\nmixer=Bob\r\n"_s}, {u"TMCL"_s, u"bass=Cy\r\n"_s}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Saving replaces the attributes of the front's entries and keeps every other one; the attributes are
// in place before the file is written, so a file that cannot be written still shows them.
TEST(TagsWMAConvertSave, EntriesReplaceTheirOwnAttributesOnly)
{
    tags::TTags tags;
    tags.WMATag->AddFrame(u"Author"_s)->SetAsText(u"old"_s);
    tags.WMATag->AddFrame(u"WM/Genre"_s)->SetAsText(u"kept"_s);
    tags.WMATag->AddFrame(u"author"_s)->SetAsText(u"old too"_s);
    tags.Add(u"Artist"_s)->Value = u"new"_s;
    // The folder does not exist, so the save has to fail, and no WMA file is needed to see the
    // attributes it prepared. Both "Author" and "author" are gone by then, with one new "Author"
    // at the end. The front has no entry for the genre, which was never loaded into it, and that
    // attribute is kept.
    EXPECT_NE(tags.SaveWMATag(u"/nonexistent/a.wma"_s), 0);
    Pairs attributes;
    for (const auto& f : tags.WMATag->Frames) attributes.emplace_back(f->Name, f->GetAsText());
    EXPECT_EQ(attributes, (Pairs{{u"WM/Genre"_s, u"kept"_s}, {u"Author"_s, u"new"_s}}));
}

// An attribute whose entries are unchanged keeps its place in the header; only the edited one is written anew.
TEST(TagsWMAConvertSave, UnchangedAttributesKeepTheirPlace)
{
    tags::TTags tags;
    for (const auto& [name, value] : Pairs{{u"Title"_s, u"t"_s}, {u"Author"_s, u"old"_s}, {u"WM/AlbumTitle"_s, u"a"_s}})
        tags.WMATag->AddFrame(name)->SetAsText(value);
    tags.LoadWMATags();
    // Loading first is what lets the save compare: title and album still match their attributes
    // and stay, while the changed author is taken out of the middle and appended. The order goes
    // from Title, Author, album to Title, album, Author.
    tags.SetTag(u"ARTIST"_s, u"new"_s);
    EXPECT_NE(tags.SaveWMATag(u"/nonexistent/a.wma"_s), 0);
    Pairs attributes;
    for (const auto& f : tags.WMATag->Frames) attributes.emplace_back(f->Name, f->GetAsText());
    EXPECT_EQ(attributes, (Pairs{{u"Title"_s, u"t"_s}, {u"WM/AlbumTitle"_s, u"a"_s}, {u"Author"_s, u"new"_s}}));
}

// A field of the file's own name goes back as its entries are: edited, with every value, or gone.
TEST(TagsWMAConvertSave, FieldsOfTheFilesOwnNamesGoBackAsTheirEntriesAre)
{
    tags::TTags tags;
    for (const auto& [name, value] : Pairs{{u"MusicBrainz/Artist Id"_s, u"id1"_s}, {u"MyField"_s, u"mine"_s},
                                           {u"Gone"_s, u"old"_s}, {u"WMFSDKVersion"_s, u"12.0"_s}})
        tags.WMATag->AddFrame(name)->SetAsText(value);
    tags.LoadWMATags();
    // Finds the entry "MyField" without regard to case, and the attribute is written under its own
    // spelling, not under the one used here.
    tags.SetTag(u"MYFIELD"_s, u"edited"_s);
    // A second value changes the field, so all its values are written anew, and they follow the
    // order of the entries: id1, MyField, id2. The encoder's note was never an entry, is therefore
    // not touched, and ends up in front.
    tags.Add(u"MusicBrainz/Artist Id"_s)->Value = u"id2"_s;
    tags.Remove(tags.Exists(u"Gone"_s));
    tags.Add(u"FromElsewhere"_s)->Value = u"x"_s;   // no attribute of the file: none is made
    EXPECT_NE(tags.SaveWMATag(u"/nonexistent/a.wma"_s), 0);
    Pairs attributes;
    for (const auto& f : tags.WMATag->Frames) attributes.emplace_back(f->Name, f->GetAsText());
    EXPECT_EQ(attributes, (Pairs{{u"WMFSDKVersion"_s, u"12.0"_s}, {u"MusicBrainz/Artist Id"_s, u"id1"_s},
                                 {u"MyField"_s, u"edited"_s}, {u"MusicBrainz/Artist Id"_s, u"id2"_s}}));
}

// Each picture is saved under the key of its type, and no key twice (readers keep one item of a key):
// a picture loaded under a key of no type keeps it, a second picture of a type gets the key numbered,
// and each key reads back as its type.
TEST(TagsAPEv2ConvertSave, EachPictureTypeHasAKeyOfItsOwnAndNoKeyIsWrittenTwice)
{
    tags::TTags tags;
    rtl::TMemoryStream png;
    Fill(png, PngHead);
    ASSERT_GE(tags.APEv2Tag->AddCoverArtFrame(u"Cover Art (Back)"_s, &png, u"back"_s), 0);
    ASSERT_GE(tags.APEv2Tag->AddCoverArtFrame(u"Cover Art (Custom)"_s, &png, u"mine"_s), 0);
    tags.LoadAPEv2Tags();
    ASSERT_EQ(tags.CoverArtCount(), 2);
    // Picked to collide. The two of type 3 get the front key and the same key with a 2, as the
    // custom cover keeps its own key and does not use up the front one. Type 25 has no key of its
    // own, is saved as "Other" and reads back as 0. Type 4 meets the loaded back cover and is
    // numbered as well.
    for (const uint32_t type : {3u, 3u, 25u, 4u}) {
        tags::TCoverArt* cover = tags.AddCoverArt(u"Cover art"_s);
        Fill(*cover->Stream, PngHead);
        cover->CoverType = type;
    }
    rtl::TMemoryStream saved;
    ASSERT_EQ(tags.SaveAPEv2Tag(QString(), &saved), 0);
    tags::TTags loaded;
    saved.SetPosition(0);
    ASSERT_EQ(loaded.APEv2Tag->LoadFromStream(saved), 0);
    loaded.LoadAPEv2Tags();
    std::vector<std::pair<QString, uint32_t>> covers;
    // The names are put in upper case so that the comparison does not depend on the letter case in
    // which the keys are written.
    for (const auto& cover : loaded.CoverArts) covers.emplace_back(cover->Name.toUpper(), cover->CoverType);
    EXPECT_EQ(covers, (std::vector<std::pair<QString, uint32_t>>{{u"COVER ART (BACK)"_s, 4}, {u"COVER ART (CUSTOM)"_s, 3},
        {u"COVER ART (FRONT)"_s, 3}, {u"COVER ART (FRONT) 2"_s, 3}, {u"COVER ART (OTHER)"_s, 0}, {u"COVER ART (BACK) 2"_s, 4}}));
    EXPECT_EQ(loaded.CoverArts[0]->Description, u"back"_s);
}

// Every genre and every value of a free-form atom, as other programs write them (texts of one atom, or
// an atom a value), is an entry of its own, in order, and a save puts them all back into one atom.
TEST(TagsMP4Convert, EveryGenreAndEveryValueOfAFreeFormAtomIsKept)
{
    tags::TTags tags;
    tags::TMP4Tag& mp4 = *tags.MP4Tag;
    // Each call makes one atom, with one data part for each value. The two calls below therefore
    // give the same field in both shapes, two values in one atom and a third value in an atom of
    // its own, and the load has to join them into three entries.
    auto freeForm = [&mp4](const QStringList& Values) {
        tags::TMP4Atom* atom = mp4.AddAtom(tags::AtomNameFromText(u"----"_s));
        atom->name.SetAsText(u"MusicBrainz Artist Id"_s);
        atom->mean.SetAsText(u"com.apple.iTunes"_s);
        for (const QString& v : Values) atom->AddData()->SetAsText(v);
    };
    tags::TMP4Atom* genre = mp4.AddAtom(tags::AtomNameFromText(u"\u00A9gen"_s));
    for (const QString& v : {u"Rock"_s, u"Pop"_s}) genre->AddData()->SetAsText(v);
    freeForm({u"id1"_s, u"id2"_s});
    freeForm({u"id3"_s});
    tags.LoadMP4Tags();
    EXPECT_EQ(Entries(tags), (Pairs{{u"MusicBrainz Artist Id"_s, u"id1"_s}, {u"MusicBrainz Artist Id"_s, u"id2"_s},
                                    {u"MusicBrainz Artist Id"_s, u"id3"_s}, {u"GENRE"_s, u"Rock"_s}, {u"GENRE"_s, u"Pop"_s}}));

    // Changes the first GENRE entry only, so Rock becomes Jazz and Pop stays. The field as a whole
    // has changed, and its atom is written anew with both values behind the atoms that were left
    // alone.
    tags.SetTag(u"GENRE"_s, u"Jazz"_s);
    EXPECT_NE(tags.SaveMP4Tag(u"/nonexistent/a.m4a"_s), 0);
    std::vector<std::pair<QString, QStringList>> atoms;
    for (const auto& atom : mp4.Atoms) {
        QStringList values;
        for (const auto& data : atom->Datas) values << data->GetAsText();
        atoms.emplace_back(tags::AtomNameToText(atom->ID) + atom->name.GetAsText(), values);
    }
    // the free-form values, unchanged, stay in their atoms as loaded
    EXPECT_EQ(atoms, (std::vector<std::pair<QString, QStringList>>{{u"----MusicBrainz Artist Id"_s, {u"id1"_s, u"id2"_s}},
                                                                   {u"----MusicBrainz Artist Id"_s, {u"id3"_s}},
                                                                   {u"\u00A9gen"_s, {u"Jazz"_s, u"Pop"_s}}}));
    // changed, every value goes into the one atom
    tags.Add(u"MusicBrainz Artist Id"_s)->Value = u"id4"_s;
    EXPECT_NE(tags.SaveMP4Tag(u"/nonexistent/a.m4a"_s), 0);
    // One free-form atom and the genre are left of the three atoms. The new value changed the
    // field, so id1 to id3 from two atoms and the added id4 are gathered in one, in the order of
    // the entries.
    ASSERT_EQ(mp4.Count(), 2);
    QStringList ids;
    for (const auto& data : mp4.Atoms[0]->Datas) ids << data->GetAsText();
    EXPECT_EQ(ids, (QStringList{u"id1"_s, u"id2"_s, u"id3"_s, u"id4"_s}));
}

// ffmpeg keeps the track in the INFO chunk "IPRT": it is the track where the file has no "ITRK", and a
// save keeps it there, with the number written or without it once the track is cleared.
TEST(TagsWAVConvert, TheTrackFfmpegKeepsInIPRTIsTheTrack)
{
    struct TCase {
        const char* Name;
        Pairs Chunks;
        std::function<void(tags::TTags&)> Edit;
        Pairs Loaded, Saved;
    };
    // In the last case ITRK and IPRT disagree. ITRK gives the entry, track 4, and a save without
    // any edit then writes 4 into IPRT too, so the two chunks agree afterwards. In the "cleared"
    // case the chunk goes completely and is not left behind empty.
    const TCase cases[] = {
        {"unchanged", {{u"INAM"_s, u"T"_s}, {u"IPRT"_s, u"3/12"_s}}, [](tags::TTags&) {},
         {{u"TITLE"_s, u"T"_s}, {u"TRACKNUMBER"_s, u"3"_s}, {u"TOTALTRACKS"_s, u"12"_s}}, {{u"INAM"_s, u"T"_s}, {u"IPRT"_s, u"3/12"_s}}},
        {"edited", {{u"IPRT"_s, u"3"_s}}, [](tags::TTags& T) { T.SetTag(u"TRACKNUMBER"_s, u"5"_s); },
         {{u"TRACKNUMBER"_s, u"3"_s}}, {{u"IPRT"_s, u"5"_s}}},
        {"cleared", {{u"IPRT"_s, u"3"_s}, {u"INAM"_s, u"T"_s}}, [](tags::TTags& T) { T.DeleteNamed(u"TRACKNUMBER"_s); },
         {{u"TRACKNUMBER"_s, u"3"_s}, {u"TITLE"_s, u"T"_s}}, {{u"INAM"_s, u"T"_s}}},
        {"beside a track chunk", {{u"ITRK"_s, u"4"_s}, {u"IPRT"_s, u"3"_s}}, [](tags::TTags&) {},
         {{u"TRACKNUMBER"_s, u"4"_s}}, {{u"ITRK"_s, u"4"_s}, {u"IPRT"_s, u"4"_s}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tags::TTags tags;
        for (const auto& [id, text] : c.Chunks) tags.WAVTag->SetTextFrameText(id, text);
        tags.LoadWAVTags();
        EXPECT_EQ(Entries(tags), c.Loaded);
        c.Edit(tags);
        // Fails because the folder is missing, but the chunks are brought up to date before the
        // file is touched, so the frames read below are those a successful save would have started
        // from.
        EXPECT_NE(tags.SaveWAVTag(u"/nonexistent/a.wav"_s), 0);
        Pairs chunks;
        for (const auto& frame : tags.WAVTag->Frames) chunks.emplace_back(frame->Name, frame->GetAsText());
        EXPECT_EQ(chunks, c.Saved);
    }
}
