// tests/tags/TagFlacTest.cpp: FLAC metadata blocks built byte by byte (facts, comments, in place versus
// rewrite, padding, pictures, stripping, refusals), the front's FLAC converters, and files made and read
// by flac, metaflac and mutagen.
#include "tags/TagFlac.h"
#include "tags/SafeFile.h"
#include "tags/Tags.h"

#include "rtl/Classes.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include <utime.h>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

// Stands in for the frames: 26 bytes that begin with FF F8, the sync pattern of a FLAC frame with
// a fixed block size. The start matters, since a load looks at what follows the last block and
// marks the tag when it isn't the start of a frame. The rest is plain text, so a shifted or cut
// tail shows up in a byte comparison.
const Bytes Audio = S("\xFF\xF8 audio frames 0123456789");

// Big-endian, as FLAC stores block lengths: 0x012345 gives 01 23 45. Bits above the 24th are
// dropped without a word, so a body of 2^24 bytes or more would get a wrong length.
Bytes BE24(uint32_t v) { return B({int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF}); }

// The type takes the low seven bits of the first byte and the last-block flag the top one, so a
// last comment block starts with 0x84. The length counts the body without these four header bytes,
// which is why sums in the tests add 4 for each whole block.
Bytes Block(int Type, const Bytes& Body, bool Last = false)
{
    return Cat({B({Type | (Last ? 0x80 : 0)}), BE24(uint32_t(Body.size())), Body});
}

// "fLaC" and STREAMINFO of the given facts (sample count up to 36 bits).
Bytes StreamInfo(uint32_t Rate, int Channels, int Bits, uint64_t Samples, bool Last = false)
{
    // Smallest and largest block size, then smallest and largest frame size, where zero stands for
    // unknown.
    Bytes body = Cat({BE16(4096), BE16(4096), B({0, 0, 0}), B({0, 0, 0})});
    // Rate (20 bits), channels less one (3), bits per sample less one (5) and sample count (36)
    // are packed without gaps. For 44100 Hz, 2 channels and 24 bits, 0xAC44 gives 0A, C4 and a
    // high nibble of 4; the channels add 2 and the top bit of 23 adds 1, so the third byte is 43
    // and the fourth starts with 7.
    body.push_back(uint8_t(Rate >> 12));
    body.push_back(uint8_t(Rate >> 4));
    body.push_back(uint8_t((Rate & 0xF) << 4 | (Channels - 1) << 1 | (Bits - 1) >> 4));
    // The top four bits of the sample count share this byte with the bit depth. The count isn't
    // masked, so one of 2^36 or more would spill into the depth.
    body.push_back(uint8_t(((Bits - 1) & 0xF) << 4 | int(Samples >> 32)));
    // The low 32 bits of the count and 16 filler bytes where the MD5 of the audio belongs bring
    // the body to 34 bytes. With the marker and the block header the result is 42 bytes long, the
    // offset at which tests expect the next block.
    body = Cat({body, BE32(uint32_t(Samples)), Bytes(16, 0xAB)});
    return Cat({S("fLaC"), Block(0, body, Last)});
}

// Lengths are little-endian here, unlike the rest of FLAC, because the body follows the Vorbis
// comment layout. The items go in as given, without a check for '=', so malformed ones can be
// built. An item costs 4 bytes plus its text: vendor "v" with "A=1" makes 4 + 1 + 4 + 4 + 3 = 16
// bytes, a figure many expectations start from.
Bytes Comments(const std::string& Vendor, const std::vector<std::string>& Items)
{
    Bytes body = Cat({LE32(uint32_t(Vendor.size())), S(Vendor), LE32(uint32_t(Items.size()))});
    for (const auto& i : Items) body = Cat({body, LE32(uint32_t(i.size())), S(i)});
    return body;
}

// Eight 4-byte fields make 32 bytes around the MIME type, the description and the data. Width,
// height and depth are fixed at 16, 8 and 24, whatever the data holds, so tests can tell that
// these come from the block and not from the picture.
Bytes Picture(int Type, const std::string& Mime, const std::string& Description, const Bytes& Data)
{
    return Cat({BE32(uint32_t(Type)), BE32(uint32_t(Mime.size())), S(Mime), BE32(uint32_t(Description.size())),
                S(Description), BE32(16), BE32(8), BE32(24), BE32(0), BE32(uint32_t(Data.size())), Data});
}

// A PNG signature with 20 filler bytes, 28 in all. It is enough to carry and compare, but no
// decoder could open it.
const Bytes Png = Cat({S("\x89PNG\r\n\x1A\n"), Bytes(20, 7)});

// The blocks of a file after STREAMINFO: type, last flag and body length; and where the audio starts.
struct TBlockInfo {
    int Type;
    bool Last;
    uint32_t Length;
    // Lets whole block lists be compared at once, so a wrong order, a misplaced last flag or a
    // wrong length each fail the same check.
    bool operator==(const TBlockInfo&) const = default;
};

// An independent reading of the block chain, so that a save is not judged by the code that made
// it. Start is the offset of "fLaC", which is past zero where an ID3v2 tag leads; the marker
// itself is skipped without being checked.
std::vector<TBlockInfo> Walk(const Bytes& File, size_t Start = 0, size_t* AudioAt = nullptr)
{
    std::vector<TBlockInfo> blocks;
    size_t at = Start + 4;
    // Ends after the block that carries the last flag, or where no whole header is left. A body's
    // length isn't held against the file's size, so for a file cut short the reported audio start
    // may lie past the end.
    for (bool last = false; !last && at + 4 <= File.size();) {
        const uint32_t length = uint32_t(File[at + 1]) << 16 | uint32_t(File[at + 2]) << 8 | File[at + 3];
        last = File[at] & 0x80;
        blocks.push_back({File[at] & 0x7F, last, length});
        at += 4 + length;
    }
    if (AudioAt) *AudioAt = at;
    // The first block goes whatever its type; a test that cares about its flag has to look at the
    // bytes itself, as the one reading now[4] does.
    if (!blocks.empty()) blocks.erase(blocks.begin());   // STREAMINFO
    return blocks;
}

// Count may not exceed the file's size, or the range would start before the first byte.
Bytes Tail(const Bytes& File, size_t Count) { return Bytes(File.end() - ptrdiff_t(Count), File.end()); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Reading

TEST(FlacRead, FactsCommentsAndBitrate)
{
    testing_support::TempDir dir;
    // 10 seconds at 44.1 kHz over 1,000,000 bytes of audio: 800 kbit/s.
    const Bytes audio(1000000, 0x55);
    // Five items go in and four come out. "novalue" has no '=' and is left out, "=empty name"
    // stays with an empty name, and "a=b=c" is split at its first '=', so its value is "b=c".
    // Names come back in upper case.
    const QString file = WriteFile(dir, u"a.flac"_s,
        Cat({StreamInfo(44100, 2, 24, 441000),
             Block(4, Comments("ref", {"artist=A", "Title=Zo\xC3\xAB", "novalue", "=empty name", "a=b=c"})),
             Block(1, Bytes(10, 0), true), audio}));
    tags::TFlacTag tag;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    EXPECT_TRUE(tag.Loaded);
    EXPECT_TRUE(tag.GetValid());
    EXPECT_EQ(tag.FSampleRate, 44100u);
    EXPECT_EQ(tag.FChannels, 2);
    EXPECT_EQ(tag.FBitsPerSample, 24);
    EXPECT_EQ(tag.FSamples, 441000);
    // 441000 samples at 44100 per second.
    EXPECT_DOUBLE_EQ(tag.GetPlaytime(), 10.0);
    EXPECT_EQ(tag.FBitrate, 800u);
    EXPECT_EQ(tag.GetChannelMode(), u"Stereo"_s);
    EXPECT_EQ(tag.VendorString, u"ref"_s);
    std::vector<std::pair<QString, QString>> got;
    for (const auto& c : tag.Tags) got.emplace_back(c->Name, c->GetAsText());
    const std::vector<std::pair<QString, QString>> expected = {
        {u"ARTIST"_s, u"A"_s}, {u"TITLE"_s, u"Zoë"_s}, {u""_s, u"empty name"_s}, {u"A"_s, u"b=c"_s}};
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(tag.Tags[0]->SetAsText(u"B"_s));
    EXPECT_EQ(tag.Tags[0]->GetAsText(), u"B"_s);
    // Counts the bytes behind the last metadata block, without the headers and padding before
    // them; the bitrate above rests on it.
    EXPECT_EQ(tag.FAudioSize, int64_t(audio.size()));
}

// The count is 3 * 2^32 + 5, so a reader that took only the low 32 bits would report 5 samples.
// The facts are filled in although the load returns an error code, since STREAMINFO is read before
// the lack of comments is known.
TEST(FlacRead, SampleCountUsesAll36Bits)
{
    testing_support::TempDir dir;
    const uint64_t samples = (uint64_t(3) << 32) + 5;
    const QString file = WriteFile(dir, u"long.flac"_s, Cat({StreamInfo(48000, 1, 16, samples, true), Audio}));
    tags::TFlacTag tag;
    EXPECT_EQ(tag.LoadFromFile(file), tags::FLACLIBRARY_ERROR_NO_TAG_FOUND);   // STREAMINFO is the only block
    EXPECT_FALSE(tag.Loaded);
    EXPECT_EQ(tag.FSamples, int64_t(samples));
    EXPECT_EQ(tag.GetChannelMode(), u"Mono"_s);
}

// The broken lengths here claim far more than is there: a block of 0x7FFFFF bytes with 10 behind
// its header, a vendor of 1000 bytes with one, a count of 0x7FFFFFFF items with one. Damage to the
// chain or to the comments fails the load, while a damaged picture leaves it a success and merely
// can't be fetched.
TEST(FlacRead, DamagedAndForeignInputIsRefusedWithoutReadingPastTheEnd)
{
    const Bytes head = StreamInfo(44100, 2, 16, 1000);
    struct TCase {
        const char* Name;
        Bytes File;
        int Result;
    } cases[] = {
        {"not FLAC", S("OggS and more bytes than forty-two of them, surely"), tags::FLACLIBRARY_ERROR_NOT_SUPPORTED_FORMAT},
        {"STREAMINFO and nothing after it", StreamInfo(44100, 2, 16, 1000, true), tags::FLACLIBRARY_ERROR_NO_TAG_FOUND},
        {"block past the end", Cat({head, B({0x84, 0x7F, 0xFF, 0xFF}), Bytes(10, 0)}), tags::FLACLIBRARY_ERROR_CORRUPT},
        {"no last block", Cat({head, Block(2, S("APPLdata"))}), tags::FLACLIBRARY_ERROR_CORRUPT},
        {"vendor length past the block", Cat({head, Block(4, Cat({LE32(1000), S("v")}), true)}), tags::FLACLIBRARY_ERROR_CORRUPT},
        {"comment count past the block", Cat({head, Block(4, Cat({LE32(1), S("v"), LE32(0x7FFFFFFF), LE32(3), S("a=b")}), true)}),
         tags::FLACLIBRARY_ERROR_CORRUPT},
        {"two comment blocks", Cat({head, Block(4, Comments("v", {"A=1"})), Block(4, Comments("w", {"B=2"}), true), Audio}),
         tags::FLACLIBRARY_SUCCESS},
        {"picture lengths past the block", Cat({head, Block(6, Cat({BE32(3), BE32(0xFFFFFFF0u)}), true), Audio}),
         tags::FLACLIBRARY_SUCCESS},
    };
    testing_support::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        tags::TFlacTag tag;
        EXPECT_EQ(tag.LoadFromFile(WriteFile(dir, u"d.flac"_s, c.File)), c.Result);
        tags::TFlacTagCoverArtInfo info;
        rtl::TMemoryStream picture;
        // None of the cases holds a readable picture, so whether or not the damaged one is
        // counted, a fetch by its index has to fail.
        for (int i = 0; i < tag.CoverArtCount(); ++i) EXPECT_FALSE(tag.GetCoverArt(i, picture, info));
        // The error cases end here. What follows needs a tag that was loaded.
        if (c.Result != tags::FLACLIBRARY_SUCCESS) continue;
        // The comments of both blocks are joined in one list, and the save below must bring them
        // down to one block without losing either.
        if (std::string(c.Name) == "two comment blocks") { EXPECT_EQ(tag.Count(), 2); }
        // Whatever was read is written back as one comment block that reads the same.
        tag.PaddingSizeToWrite = 0;
        rtl::TMemoryStream stream;
        // The stream starts as a copy of the file's bytes, because a save works on existing FLAC
        // data and replaces just its metadata.
        Fill(stream, c.File);
        const int count = tag.Count();
        ASSERT_EQ(tag.SaveToStream(stream), 0);
        tags::TFlacTag back;
        ASSERT_EQ(back.LoadFromStream(stream), 0);
        EXPECT_EQ(back.Count(), count);
    }
}

// The frames start right behind the last block. Where something else stands there (the body of a block
// whose length says less, as a comment block of length 0 in front of its comments), the walk ended inside
// the metadata; where the first block is not STREAMINFO, the damage is in front. The load marks the tag,
// and any save into the file, unchanged or titled, by the tag itself or by the front, is refused with
// every byte left (a rewrite would leave the rest before the audio, or a block where STREAMINFO belongs).
// A save of what was read into a sound file goes on, and the next load of a sound file clears the mark.
TEST(FlacRead, AWalkThatEndsShortOfTheFramesMarksTheTagAndNoSaveRewritesIt)
{
    // The cases draw the line for what may stand behind the last block. FF F8 and FF F9 start a
    // frame, and so does nothing at all, for a file without audio; FF FB, as in an MPEG header,
    // and a lone FF do not.
    const Bytes head = StreamInfo(44100, 2, 16, 1000);
    const Bytes comments = Comments("v", {"TITLE=T", "ARTIST=A", "ALBUM=B"});
    const Bytes sound = Cat({head, Block(4, comments), Block(1, Bytes(10, 0), true), Audio});
    struct TCase {
        const char* Name;
        Bytes File;
        // What both the tag's own mark and the front's bit for this tag type must say after the
        // load.
        bool Unwalked;
    } cases[] = {
        {"the comment block, last, of length 0 with its comments behind it", Cat({head, B({0x84, 0, 0, 0}), comments, Audio}), true},
        {"a padding block shorter than its zeros", Cat({head, Block(4, comments), B({0x81, 0, 0, 4}), Bytes(12, 0), Audio}), true},
        {"STREAMINFO marked last with a block behind it", Cat({StreamInfo(44100, 2, 16, 1000, true), Block(4, comments, true), Audio}), true},
        // the first block is not STREAMINFO: a rewrite would keep it where STREAMINFO belongs
        {"a comment block before STREAMINFO", Cat({S("fLaC"), Block(4, comments), Bytes(head.begin() + 4, head.end()),
                                                   Block(1, Bytes(10, 0), true), Audio}), true},
        {"no STREAMINFO at all", Cat({S("fLaC"), Block(4, comments), Block(1, Bytes(10, 0), true), Audio}), true},
        {"an MPEG frame header behind the blocks", Cat({head, Block(4, comments, true), B({0xFF, 0xFB, 0x90, 0x64}), Audio}), true},
        {"one byte behind the blocks", Cat({head, Block(4, comments, true), B({0xFF})}), true},
        {"frames of a variable block size", Cat({head, Block(4, comments, true), B({0xFF, 0xF9, 0x69, 0x08})}), false},
        {"no frames at all", Cat({head, Block(4, comments, true)}), false},
        {"STREAMINFO marked last with the frames behind it", Cat({StreamInfo(44100, 2, 16, 1000, true), Audio}), false},
        {"a sound file", sound, false},
    };
    testing_support::TempDir dir;
    const QString other = dir.QFile(u"other.flac"_s);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = WriteFile(dir, u"d.flac"_s, c.File);
        tags::TFlacTag tag;
        const int read = tag.LoadFromFile(file);
        // Either result is fine, for the walk can end before any comment is seen, as when
        // STREAMINFO carries the last flag. The mark has to be right in both.
        ASSERT_TRUE(read == tags::FLACLIBRARY_SUCCESS || read == tags::FLACLIBRARY_ERROR_NO_TAG_FOUND) << read;
        EXPECT_EQ(tag.FUnwalked, c.Unwalked);
        tags::TTags front;
        ASSERT_EQ(front.LoadFromFile(file), 0);
        EXPECT_EQ(front.UnwalkedTags(), c.Unwalked ? tags::TagTypeBit(tags::ttFlac) : 0);
        // The counterpart: an unmarked file takes a save into itself, so the refusals below come
        // from the mark and not from saving as such.
        if (!c.Unwalked) {
            EXPECT_EQ(tag.SaveToFile(file), tags::FLACLIBRARY_SUCCESS);
            continue;
        }
        // Even with nothing changed the save reports the damage instead of returning success
        // without writing.
        EXPECT_EQ(tag.SaveToFile(file), tags::FLACLIBRARY_ERROR_CORRUPT);
        tag.AddTag(u"TITLE"_s)->SetAsText(u"New"_s);
        EXPECT_EQ(tag.SaveToFile(file), tags::FLACLIBRARY_ERROR_CORRUPT);
        // The front refuses with its own code, both when it picks the tag type and when it is told
        // to write FLAC.
        EXPECT_EQ(front.SaveToFile(file, tags::ttAutomatic), tags::trcCorrupt);
        front.SetTag(u"TITLE"_s, u"New"_s);
        EXPECT_EQ(front.SaveToFile(file, tags::ttAutomatic), tags::trcCorrupt);
        EXPECT_EQ(front.SaveToFile(file, tags::ttFlac), tags::trcCorrupt);
        EXPECT_EQ(FileBytes(file), c.File);
        // another file is written; the mark is the loaded file's
        WriteFile(dir, u"other.flac"_s, sound);
        // Both writers go to the sound file in turn, the front last, so the title checked below is
        // the one the front wrote. The file is made anew for each case, as the saves change it.
        EXPECT_EQ(tag.SaveToFile(other), tags::FLACLIBRARY_SUCCESS);
        EXPECT_EQ(front.SaveToFile(other, tags::ttFlac), tags::trcSuccess);
        tags::TFlacTag back;
        ASSERT_EQ(back.LoadFromFile(other), tags::FLACLIBRARY_SUCCESS);
        EXPECT_FALSE(back.FUnwalked);
        // Looks for the new title anywhere in the list, since the comments read beside it differ
        // from case to case.
        EXPECT_TRUE(std::any_of(back.Tags.begin(), back.Tags.end(),
                                [](const auto& T) { return T->Name == u"TITLE"_s && T->GetAsText() == u"New"_s; }));
        // The same tag object is loaded again on purpose: a mark that outlived its file would
        // block saves to sound ones.
        ASSERT_EQ(tag.LoadFromFile(other), tags::FLACLIBRARY_SUCCESS);
        EXPECT_FALSE(tag.FUnwalked);
    }
}

// Covers the edges of the picture parser and of the index checks. Index -1 and the index equal to
// the count must be refused by every call that takes one.
TEST(FlacRead, PicturesAreReadToTheirLastByteAndOnlyExistingOnesChange)
{
    // A picture of no bytes ends with its data length; a picture's data ends the block.
    for (const Bytes& data : {Bytes(), Png}) {
        // With no data the body is 32 + 9 + 1 = 42 bytes and its final field is the data length,
        // 0. With the picture it is 70 bytes and ends in picture data.
        const Bytes body = Picture(3, "image/png", "d", data);
        tags::TFlacTagCoverArtInfo info;
        ASSERT_TRUE(tags::ParseFlacPicture(body, info)) << data.size();
        EXPECT_EQ(info.SizeOfPictureData, data.size());
        EXPECT_EQ(info.Description, u"d"_s);
        // One byte less cuts the length field itself in the first round and the picture data in
        // the second; neither may be accepted.
        EXPECT_FALSE(tags::ParseFlacPicture(Bytes(body.begin(), body.end() - 1), info)) << data.size();
    }

    tags::TFlacTag tag;
    rtl::TMemoryStream png, out;
    Fill(png, Png);
    tags::TFlacTagCoverArtInfo info;
    info.MIMEType = u"image/png"_s;
    // With no picture in the tag, 0 is out of range just as -1 is: setting doesn't add a picture.
    for (int index : {-1, 0}) {
        EXPECT_FALSE(tag.SetCoverArt(index, png, info)) << index;
        EXPECT_FALSE(tag.DeleteCoverArt(index)) << index;
    }
    // Adds an empty picture and returns its index. Other tests feed that index straight to
    // SetCoverArt, which is how a picture is added with its data.
    ASSERT_EQ(tag.AddMetaDataCoverArt(nullptr, 0), 0);
    EXPECT_TRUE(tag.SetCoverArt(0, png, info));
    EXPECT_FALSE(tag.SetCoverArt(1, png, info));
    for (int index : {-1, 1}) EXPECT_FALSE(tag.GetCoverArt(index, out, info)) << index;
    ASSERT_TRUE(tag.GetCoverArt(0, out, info));
    EXPECT_EQ(Contents(out), Png);
    EXPECT_TRUE(tag.DeleteCoverArt(0));
    EXPECT_EQ(tag.CoverArtCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST(FlacWrite, InPlaceUntilThePaddingIsUsedUpThenRewritten)
{
    struct TCase {
        // Bytes by which the comment block grows, its item length and "B=" included. The padding
        // holds 4096: at 4095 one byte of it is left, while at 4096 nothing would be left and the
        // file is rewritten.
        int Grow;
        bool InPlace;
    } cases[] = {{100, true}, {4095, true}, {4096, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Grow);
        testing_support::TempDir dir;
        // Padding another writer filled with non-zero bytes: in place, only the comment block and the
        // padding's header are written, the rest of the padding keeps its bytes.
        const Bytes original = Cat({StreamInfo(44100, 2, 16, 1000), Block(4, Comments("v", {"A=1"})),
                                    Block(1, Bytes(4096, 0xAA), true), Audio});
        const QString file = WriteFile(dir, u"a.flac"_s, original);
        tags::TFlacTag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        // "B=" and its 4-byte length take 6 bytes.
        tag.AddTag(u"B"_s)->SetAsText(QString(c.Grow - 6, u'x'));
        ASSERT_EQ(tag.SaveToFile(file), 0);
        const Bytes now = FileBytes(file);
        size_t audioAt = 0;
        const auto blocks = Walk(now, 0, &audioAt);
        // Both ways of saving leave the comments and a single padding, so the lengths tell them
        // apart.
        ASSERT_EQ(blocks.size(), 2u);
        // 16 bytes for vendor and "A=1", plus the growth: 116 in the first case.
        EXPECT_EQ(blocks[0], (TBlockInfo{4, false, uint32_t(Comments("v", {"A=1"}).size() + c.Grow)}));
        if (c.InPlace) {
            // An unchanged size means that what the comments gained came out of the padding and
            // the audio didn't move.
            EXPECT_EQ(now.size(), original.size());
            EXPECT_EQ(blocks[1], (TBlockInfo{1, true, uint32_t(4096 - c.Grow)}));
            // The bytes just before the audio must still be the other writer's 0xAA. A save that
            // refilled the padding would leave something else there.
            EXPECT_EQ(Bytes(now.begin() + ptrdiff_t(audioAt - blocks[1].Length), now.begin() + ptrdiff_t(audioAt)),
                      Bytes(blocks[1].Length, 0xAA));
        } else {
            EXPECT_EQ(blocks[1], (TBlockInfo{1, true, 4092}));   // the unit's padding for a rewrite
        }
        EXPECT_EQ(Bytes(now.begin() + ptrdiff_t(audioAt), now.end()), Audio);
        tags::TFlacTag back;
        ASSERT_EQ(back.LoadFromFile(file), 0);
        ASSERT_EQ(back.Count(), 2);
        EXPECT_EQ(back.Tags[1]->GetAsText().size(), c.Grow - 6);
    }
}

// An in-place save has to end in comments followed by one padding, so blocks found behind the
// comments are moved ahead of them and the paddings become one. The tests work this out by length:
// the space between STREAMINFO and the audio stays the same to the byte.
TEST(FlacWrite, KeptBlocksMoveBeforeTheCommentsAndPaddingsMerge)
{
    const Bytes seek = Bytes(18, 0x33);
    const Bytes app = S("APPLsome data");
    struct TCase {
        const char* Name;
        Bytes Blocks;
        // The comments count by their body alone, 16, and kept blocks with their headers: 18 + 4
        // for the seek table, 13 + 4 for the application block. The first padding adds its body,
        // 50, and a further one its header too, 30 + 4.
        int64_t TagSize, WithPaddings;   // comments and blocks; and every padding
        // The merged padding gains the header of the padding that vanishes and loses what the new
        // comment takes: 50 + 30 + 4 - 7 = 77. The blocks before and after the save both add up to
        // 125 bytes in that case.
        std::vector<TBlockInfo> Expected;
    } cases[] = {
        {"seek table between comments and padding",
         Cat({Block(4, Comments("v", {"A=1"})), Block(3, seek), Block(1, Bytes(100, 0), true)}), 16 + 22, 16 + 22 + 100,
         {{3, false, 18}, {4, false, 23}, {1, true, 100 - 7}}},
        {"two paddings",
         Cat({Block(4, Comments("v", {"A=1"})), Block(1, Bytes(50, 0)), Block(2, app), Block(1, Bytes(30, 0), true)}),
         16 + 17, 16 + 17 + 50 + 34,
         {{2, false, uint32_t(app.size())}, {4, false, 23}, {1, true, 50 + 30 + 4 - 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testing_support::TempDir dir;
        const Bytes original = Cat({StreamInfo(44100, 2, 16, 1000), c.Blocks, Audio});
        const QString file = WriteFile(dir, u"a.flac"_s, original);
        tags::TFlacTag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        EXPECT_EQ(tag.CalculateTagSize(false), c.TagSize);
        EXPECT_EQ(tag.CalculateTagSize(true), c.WithPaddings);
        // Four bytes of length and three of text, so the comment body goes from 16 to 23.
        tag.AddTag(u"b"_s)->SetAsText(u"2"_s);   // 7 more bytes
        ASSERT_EQ(tag.SaveToFile(file), 0);
        const Bytes now = FileBytes(file);
        EXPECT_EQ(now.size(), original.size());
        size_t audioAt = 0;
        // Also finds the audio's start, which the check of the padding's bytes below counts back
        // from.
        EXPECT_EQ(Walk(now, 0, &audioAt), c.Expected);
        EXPECT_EQ(Tail(now, Audio.size()), Audio);
        EXPECT_EQ(now[4] & 0x80, 0);   // STREAMINFO is not the last block
        // Where the moved blocks stood is padding now, and nothing of them is left in it.
        const size_t padding = c.Expected.back().Length;
        EXPECT_EQ(Bytes(now.begin() + ptrdiff_t(audioAt - padding), now.begin() + ptrdiff_t(audioAt)), Bytes(padding, 0));
    }
}

// These layouts get a new file even where the padding would have room. The chosen padding of 64
// differs from the 400 and 4000 bytes in the files, so the block list proves that a rewrite took
// place.
TEST(FlacWrite, AlwaysRewrittenWithoutCommentsOrPaddingAndAfterAPictureChange)
{
    struct TCase {
        const char* Name;
        Bytes Blocks;
        bool AddPicture;
    } cases[] = {
        {"padding without comments", Block(1, Bytes(400, 0), true), false},
        {"comments without padding", Block(4, Comments("v", {"A=1"}), true), false},
        {"a picture added", Cat({Block(4, Comments("v", {"A=1"})), Block(1, Bytes(4000, 0), true)}), true},
        {"only STREAMINFO", Bytes(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testing_support::TempDir dir;
        // STREAMINFO carries the last flag just where no block follows it; otherwise the chain
        // would end before the case's own blocks.
        Bytes head = StreamInfo(44100, 2, 16, 1000, c.Blocks.empty());
        const QString file = WriteFile(dir, u"a.flac"_s, Cat({head, c.Blocks, Audio}));
        tags::TFlacTag tag;
        // The result goes unchecked because a file without comments reports that no tag was found.
        // The tag can be filled and saved all the same.
        tag.LoadFromFile(file);
        tag.PaddingSizeToWrite = 64;
        tag.AddTag(u"T"_s)->SetAsText(u"x"_s);
        std::vector<TBlockInfo> expected;
        if (c.AddPicture) {
            rtl::TMemoryStream png;
            png.WriteBuffer(Png.data(), int64_t(Png.size()));
            tags::TFlacTagCoverArtInfo info;
            info.PictureType = 4;
            info.MIMEType = u"image/png"_s;
            info.Description = u"Rück"_s;
            ASSERT_TRUE(tag.SetCoverArt(tag.AddMetaDataCoverArt(nullptr, 0), png, info));
            // The literal is split after \xBC because a hex escape takes as many hex digits as
            // follow, and the 'c' of "ck" is one. The description counts 5 bytes in UTF-8, so the
            // block is 32 + 9 + 5 + 28 = 74 long.
            expected.push_back({6, false, uint32_t(Picture(4, "image/png", "R\xC3\xBC" "ck", Png).size())});
        }
        ASSERT_EQ(tag.SaveToFile(file), 0);
        const Bytes now = FileBytes(file);
        // Asked of the tag instead of worked out here, as the vendor text differs between the
        // files that had comments and those that had none.
        const uint32_t commentLength = uint32_t(tag.CalculateVorbisCommentsSize());
        expected.push_back({4, false, commentLength});
        expected.push_back({1, true, 64});
        EXPECT_EQ(Walk(now), expected);
        EXPECT_EQ(Tail(now, Audio.size()), Audio);

        tags::TFlacTag back;
        ASSERT_EQ(back.LoadFromFile(file), 0);
        EXPECT_EQ(back.Tags.back()->Name, u"T"_s);
        EXPECT_EQ(back.CoverArtCount(), c.AddPicture ? 1 : 0);
        if (c.AddPicture) {
            rtl::TMemoryStream picture;
            tags::TFlacTagCoverArtInfo info;
            ASSERT_TRUE(back.GetCoverArt(0, picture, info));
            EXPECT_EQ(Contents(picture), Png);
            EXPECT_EQ(info.PictureType, 4u);
            EXPECT_EQ(info.MIMEType, u"image/png"_s);
            EXPECT_EQ(info.Description, u"Rück"_s);
            // The info given to SetCoverArt had no width, and none is made up for it. The 16 in
            // the expected picture block above served for its length alone.
            EXPECT_EQ(info.Width, 0u);
        }
    }
}

// The new title takes 4 + 6 + 50 = 60 bytes and the padding has 8, which forces the rewrite. The
// leading tag must come through byte for byte, and the FLAC marker must follow it directly.
TEST(FlacWrite, LeadingID3v2TagAndForeignBlocksSurviveARewrite)
{
    testing_support::TempDir dir;
    const Bytes id3 = Tag(3, 0, Frame3("TIT2", Cat({B({0}), S("id3 title")})), 20);
    const Bytes app = S("APPLxyz");
    const QString file = WriteFile(dir, u"a.flac"_s,
        Cat({id3, StreamInfo(44100, 2, 16, 1000), Block(2, app), Block(4, Comments("v", {})), Block(1, Bytes(8, 0), true), Audio}));
    tags::TFlacTag tag;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    tag.AddTag(u"TITLE"_s)->SetAsText(QString(50, u'a'));
    ASSERT_EQ(tag.SaveToFile(file), 0);
    const Bytes now = FileBytes(file);
    EXPECT_EQ(Bytes(now.begin(), now.begin() + ptrdiff_t(id3.size())), id3);
    // The walk starts behind the ID3v2 tag, where "fLaC" stands.
    const auto blocks = Walk(now, id3.size());
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0], (TBlockInfo{2, false, uint32_t(app.size())}));
    EXPECT_EQ(Tail(now, Audio.size()), Audio);
}

// A strip empties the comment block but doesn't remove it: the vendor stays, with a count of zero.
// Pictures count as tags and go, the application block is kept, and the two paddings give way to
// one of the size asked for.
TEST(FlacWrite, StripKeepsForeignBlocksAndVendorAndDropsPictures)
{
    testing_support::TempDir dir;
    const Bytes app = S("APPLxyz");
    const QString file = WriteFile(dir, u"a.flac"_s,
        Cat({StreamInfo(44100, 2, 16, 1000), Block(6, Picture(3, "image/png", "", Png)), Block(2, app),
             Block(4, Comments("their vendor", {"A=1", "B=2"})), Block(1, Bytes(8, 0)), Block(1, Bytes(9, 0), true), Audio}));
    // The second argument is the length of the padding's body, without its header.
    ASSERT_EQ(tags::StripFlacTagsFromFile(file, 100), 0);
    const Bytes now = FileBytes(file);
    const std::vector<TBlockInfo> expected = {
        {2, false, uint32_t(app.size())}, {4, false, uint32_t(Comments("their vendor", {}).size())}, {1, true, 100}};
    EXPECT_EQ(Walk(now), expected);
    tags::TFlacTag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_EQ(back.VendorString, u"their vendor"_s);
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(back.CoverArtCount(), 0);
    EXPECT_EQ(Tail(now, Audio.size()), Audio);
}

// A strip gives the padding it is asked for even where the comments alone went and the rest would fit
// where it stood.
TEST(FlacWrite, StripGivesThePaddingAskedFor)
{
    testing_support::TempDir dir;
    // The two comments take 19 bytes each. Left in place, the padding would grow from 50 to 88
    // bytes, short of the 100 asked for, so a strip that settled for the old space would fail
    // here.
    const QString file = WriteFile(dir, u"a.flac"_s,
        Cat({StreamInfo(44100, 2, 16, 1000), Block(4, Comments("v", {"ARTIST=Somebody", "TITLE=Something"})),
             Block(1, Bytes(50, 0), true), Audio}));
    ASSERT_EQ(tags::StripFlacTagsFromFile(file, 100), 0);
    const Bytes now = FileBytes(file);
    const std::vector<TBlockInfo> expected = {{4, false, uint32_t(Comments("v", {}).size())}, {1, true, 100}};
    EXPECT_EQ(Walk(now), expected);
    EXPECT_EQ(Tail(now, Audio.size()), Audio);
}

// The tag was not loaded, so it writes the default vendor. Of three comments added, one reaches
// the stream: the emptied one is gone and the one of binary format is left out. In the value the
// tab becomes a space while the line break stays.
TEST(FlacWrite, CommentNamesAndValuesAsWritten)
{
    rtl::TMemoryStream stream;
    Fill(stream, Cat({StreamInfo(44100, 2, 16, 1000), Block(1, Bytes(300, 0), true), Audio}));
    tags::TFlacTag tag;
    tag.AddTag(u"Album"_s)->SetAsText(u"a\tb\r\nc"_s);
    tag.AddTag(u"gone"_s)->SetAsText(u"x"_s);
    ASSERT_TRUE(tag.Tags[1]->SetAsText(QString()));   // an empty text deletes the comment
    tag.AddTag(u"binary"_s)->Format = tags::vcfBinary;
    // Without this the name would be written in upper case, as the expected "Album" would show.
    tag.UpperCaseFieldNamesToWrite = false;
    ASSERT_EQ(tag.SaveToStream(stream), 0);
    const Bytes now = Contents(stream);
    const Bytes body = Comments(tags::FlacDefaultVendor, {"Album=a b\r\nc"});
    // Offset 42 is the end of STREAMINFO and 46 the start of the comment body. Comparing from the
    // header on also proves that the last flag is clear, since padding follows.
    EXPECT_EQ(Bytes(now.begin() + 42, now.begin() + 46 + ptrdiff_t(body.size())), Block(4, body));
    EXPECT_EQ(Tail(now, Audio.size()), Audio);
}

TEST(FlacWrite, RefusalsLeaveTheFileAsItWas)
{
    const Bytes plain = Cat({StreamInfo(44100, 2, 16, 1000), Block(4, Comments("v", {"A=1"})), Block(1, Bytes(10, 0), true), Audio});
    // Block type 9 has no meaning in the format. The save is expected to refuse the file as
    // corrupt instead of carrying the block along.
    const Bytes reserved = Cat({StreamInfo(44100, 2, 16, 1000), Block(9, S("future")), Block(1, Bytes(10, 0), true), Audio});
    struct TCase {
        const char* Name;
        Bytes File;
        // Run between load and save; it brings about the refusal or makes the save reach the step
        // that is to fail.
        std::function<void(tags::TFlacTag&)> Change;
        std::optional<tags::TFileStep> Failing;   // the refusals come before any file step
        int Result;
    } cases[] = {
        {"comment block past 16 MiB", plain,
         [](tags::TFlacTag& T) { T.AddTag(u"BIG"_s)->SetAsText(QString(1 << 24, u'x')); }, std::nullopt,
         tags::FLACLIBRARY_ERROR},
        {"picture block past 16 MiB", plain,
         [](tags::TFlacTag& T) {
             rtl::TMemoryStream big;
             // 2^24 bytes of picture data alone are one more than a block's 24-bit length can say,
             // before any of the picture's fields are counted.
             big.SetSize(1 << 24);
             tags::TFlacTagCoverArtInfo info;
             info.MIMEType = u"image/png"_s;
             T.SetCoverArt(T.AddMetaDataCoverArt(nullptr, 0), big, info);
         },
         std::nullopt, tags::FLACLIBRARY_ERROR},
        {"a reserved block leaves the audio's start unknown", reserved,
         [](tags::TFlacTag& T) { T.AddTag(u"A"_s)->SetAsText(u"b"_s); }, std::nullopt, tags::FLACLIBRARY_ERROR_CORRUPT},
        {"a block runs past the file's end", Cat({StreamInfo(44100, 2, 16, 1000), B({0x81, 0x00, 0x10, 0x00}), Bytes(10, 0)}),
         [](tags::TFlacTag& T) { T.AddTag(u"A"_s)->SetAsText(u"b"_s); }, std::nullopt, tags::FLACLIBRARY_ERROR_CORRUPT},
        {"the new file cannot be renamed", plain,
         [](tags::TFlacTag& T) { T.ForceReWrite = true; }, tags::TFileStep::Rename, tags::FLACLIBRARY_ERROR_WRITING_FILE},
        {"the new file cannot be created", plain,
         [](tags::TFlacTag& T) { T.ForceReWrite = true; }, tags::TFileStep::Create, tags::FLACLIBRARY_ERROR_WRITING_FILE},
        {"a write fails", plain,
         [](tags::TFlacTag& T) { T.ForceReWrite = true; }, tags::TFileStep::Write, tags::FLACLIBRARY_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testing_support::TempDir dir;
        const QString file = WriteFile(dir, u"a.flac"_s, c.File);
        tags::TFlacTag tag;
        // Unchecked, because some of these files are damaged and already fail to load.
        tag.LoadFromFile(file);
        // The cases that fail a file step set ForceReWrite here. With nothing to write, or with
        // room in the padding, the save might not make a new file and the planted fault would not
        // be met.
        c.Change(tag);
        {
            // The guard lives in its own block, so the fault is lifted before the file is read
            // back. It is set up after the load for the same reason: just the save is to meet it.
            std::optional<TFaultGuard> fault;
            if (c.Failing) fault.emplace(*c.Failing);
            EXPECT_EQ(tag.SaveToFile(file), c.Result);
        }
        EXPECT_FALSE(tag.FExists);
        EXPECT_EQ(FileBytes(file), c.File);
        // The file must be alone in its folder. Hidden files are listed too, so a half-written new
        // file left behind would be noticed under either kind of name.
        EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

// A comment block of 2^24 - 1 bytes is the largest a block's length can say: it is written, and a
// block one byte longer is refused.
TEST(FlacWrite, ACommentBlockOfTheLargestLengthIsWrittenAndOneByteMoreRefused)
{
    rtl::TMemoryStream stream;
    Fill(stream, Cat({StreamInfo(44100, 2, 16, 1000), Block(1, Bytes(10, 0), true), Audio}));
    tags::TFlacTag tag;
    ASSERT_EQ(tag.LoadFromStream(stream), tags::FLACLIBRARY_SUCCESS);
    // The pointer is kept and used for both lengths, so the two saves differ in nothing but the
    // value's size.
    auto* comment = tag.AddTag(u"A"_s);
    comment->SetAsText(u"x"_s);
    // The size is measured with a one-letter value, and that letter is given back by the 1 in
    // front. As 'x' is one byte in UTF-8, a character more is a byte more, and the value of this
    // length fills the block to 0xFFFFFF exactly.
    const qsizetype longest = 1 + (0xFFFFFF - qsizetype(tag.CalculateVorbisCommentsSize()));
    comment->SetAsText(QString(longest + 1, u'x'));
    // The refusal comes first, on the same stream as the good save after it, which therefore also
    // shows that the refusal left the stream fit for use.
    EXPECT_EQ(tag.SaveToStream(stream), tags::FLACLIBRARY_ERROR);
    comment->SetAsText(QString(longest, u'x'));
    ASSERT_EQ(tag.SaveToStream(stream), tags::FLACLIBRARY_SUCCESS);
    tags::TFlacTag back;
    ASSERT_EQ(back.LoadFromStream(stream), tags::FLACLIBRARY_SUCCESS);
    ASSERT_EQ(back.Tags.size(), 1u);
    EXPECT_EQ(back.Tags[0]->GetAsText().size(), longest);
}

TEST(FlacWrite, APictureBlockOfTheLargestLengthIsWritten)
{
    rtl::TMemoryStream stream, picture, out;
    Fill(stream, Cat({StreamInfo(44100, 2, 16, 1000), Block(1, Bytes(10, 0), true), Audio}));
    tags::TFlacTag tag;
    ASSERT_EQ(tag.LoadFromStream(stream), tags::FLACLIBRARY_SUCCESS);
    tags::TFlacTagCoverArtInfo info;
    // The MIME type's 9 bytes and the 32 of the fixed fields make up the 41 below; the description
    // is empty. Another type here would shift the limit.
    info.MIMEType = u"image/png"_s;
    picture.SetSize(0xFFFFFF - 41);   // 41 bytes of fields before the picture: a block of 2^24 - 1 bytes
    ASSERT_TRUE(tag.SetCoverArt(tag.AddMetaDataCoverArt(nullptr, 0), picture, info));
    ASSERT_EQ(tag.SaveToStream(stream), tags::FLACLIBRARY_SUCCESS);
    tags::TFlacTag back;
    ASSERT_EQ(back.LoadFromStream(stream), tags::FLACLIBRARY_SUCCESS);
    ASSERT_TRUE(back.GetCoverArt(0, out, info));
    EXPECT_EQ(out.Size(), picture.Size());
}

// The file's date is put back after a save when asked (PreserveDate), and only then.
TEST(FlacWrite, TheFileDateIsKeptOnlyWhenAsked)
{
    testing_support::TempDir dir;
    const QString file =
        WriteFile(dir, u"d.flac"_s, Cat({StreamInfo(44100, 2, 16, 1000), Block(1, Bytes(100, 0), true), Audio}));
    const time_t old = 1600000000;
    for (const bool preserve : {true, false}) {
        SCOPED_TRACE(preserve ? "preserved" : "not preserved");
        struct utimbuf times { old, old };
        // Set afresh for each round, because the save without PreserveDate in one round would
        // otherwise leave its date to the next.
        ASSERT_EQ(utime(QFile::encodeName(file).constData(), &times), 0);
        tags::TFlacTag tag;
        tag.LoadFromFile(file);
        tag.PreserveDate = preserve;
        // A different value in the second round, so that both saves have something to write.
        tag.AddTag(u"T"_s)->SetAsText(preserve ? u"a"_s : u"b"_s);
        ASSERT_EQ(tag.SaveToFile(file), 0);
        const int64_t now = QFileInfo(file).lastModified().toSecsSinceEpoch();
        // Two seconds of slack for file systems that store times coarsely. Without the option the
        // time has to be that of the save, far more than 1000 seconds past the old one.
        if (preserve)
            EXPECT_LE(std::llabs(now - int64_t(old)), 2);
        else
            EXPECT_GT(now, int64_t(old) + 1000);
    }
}

// The mode bits decide (root could open the file all the same): a save in place, a rebuild and a strip
// each refuse, and the file keeps its bytes and its mode.
TEST(FlacWrite, AFileItsOwnerMayNotWriteIsRefusedAndLeftAsItIs)
{
    testing_support::TempDir dir;
    const Bytes original =
        Cat({StreamInfo(44100, 2, 16, 1000), Block(4, Comments("v", {"A=1"})), Block(1, Bytes(100, 0), true), Audio});
    const QString file = WriteFile(dir, u"r.flac"_s, original);
    // Takes the write permission from the owner too, which is the bit the saves are expected to
    // look at.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    // One function for each way of writing. "B=c" takes 7 of the 100 bytes of padding and stays in
    // place; 500 letters take 506 and need a new file; the strip asks for no padding at all.
    const std::vector<std::pair<const char*, std::function<int()>>> writes = {
        {"in place", [&] {
             tags::TFlacTag tag;
             // EXPECT and not ASSERT, since a failing ASSERT returns without a value and these
             // functions have to return an int.
             EXPECT_EQ(tag.LoadFromFile(file), 0);
             tag.AddTag(u"B"_s)->SetAsText(u"c"_s);
             return tag.SaveToFile(file);
         }},
        {"rebuild", [&] {
             tags::TFlacTag tag;
             EXPECT_EQ(tag.LoadFromFile(file), 0);
             tag.AddTag(u"B"_s)->SetAsText(QString(500, u'c'));
             return tag.SaveToFile(file);
         }},
        {"strip", [&] { return tags::StripFlacTagsFromFile(file, 0); }}};
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        EXPECT_EQ(write(), tags::FLACLIBRARY_ERROR_OPENING_FILE);
        EXPECT_EQ(FileBytes(file), original);
        // The write bit may not be switched on to get the save through, nor be left on afterwards.
        EXPECT_FALSE(QFile::permissions(file) & QFile::WriteOwner);
        // Renaming a new file over the old one needs rights on the folder, not on the file, so a
        // rebuild could get past the mode. Neither that nor a leftover file may happen.
        EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden), QStringList{u"r.flac"_s});
    }
}

// In place, right after the comments or with a block moved before them: what the shorter comment block
// gave up is padding of zeros, and nothing of the old text or of a moved block is left in it.
TEST(FlacWrite, ACommentBlockShrunkInPlaceLeavesNoTextBehind)
{
    // The second comment takes 4 + 19 = 23 bytes, so deleting it brings the body from 39 down to
    // 16. Those 23 bytes are the 4 + 19 by which the padding is expected to grow.
    const Bytes comments = Block(4, Comments("v", {"A=1", "SECRET=hidden words"}));
    const Bytes seek = Block(3, Bytes(18, 0x33));
    struct TCase {
        const char* Name;
        Bytes Blocks;
        std::vector<TBlockInfo> Expected;
    } cases[] = {
        {"padding after the comments", Cat({comments, Block(1, Bytes(100, 0), true)}),
         {{4, false, 16}, {1, true, 100 + 4 + 19}}},
        {"a seek table before the padding", Cat({comments, seek, Block(1, Bytes(100, 0), true)}),
         {{3, false, 18}, {4, false, 16}, {1, true, 100 + 4 + 19}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testing_support::TempDir dir;
        const Bytes original = Cat({StreamInfo(44100, 2, 16, 1000), c.Blocks, Audio});
        const QString file = WriteFile(dir, u"a.flac"_s, original);
        tags::TFlacTag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        // The index is that of the "SECRET" comment; "A=1" stays, so there is still a comment
        // block to shrink.
        ASSERT_TRUE(tag.DeleteFrame(1));
        ASSERT_EQ(tag.SaveToFile(file), 0);
        const Bytes now = FileBytes(file);
        ASSERT_EQ(now.size(), original.size());
        size_t audioAt = 0;
        ASSERT_EQ(Walk(now, 0, &audioAt), c.Expected);
        const size_t padding = c.Expected.back().Length;
        // The whole padding is compared with zeros. In the second case this covers the place where
        // the seek table's 0x33 bytes stood before the move as well.
        EXPECT_EQ(Bytes(now.begin() + ptrdiff_t(audioAt - padding), now.begin() + ptrdiff_t(audioAt)), Bytes(padding, 0));
        EXPECT_EQ(Tail(now, Audio.size()), Audio);
    }
}

// A save places what it writes by the file as it is when saving, not as it was loaded; a file another
// handle keeps from writing is refused and left as it was.
TEST(FlacWrite, ASaveGoesByTheFileAsItIsNow)
{
    // The file is exchanged between load and save. The new one has an application block the tag
    // hasn't seen and a shorter padding, so offsets remembered from the load would write over the
    // wrong bytes.
    const Bytes loaded = Cat({StreamInfo(44100, 2, 16, 1000), Block(4, Comments("v", {"A=1"})), Block(1, Bytes(500, 0), true), Audio});
    const Bytes changed = Cat({StreamInfo(44100, 2, 16, 1000), Block(2, S("appXkept bytes")),
                               Block(4, Comments("v", {"A=1", "C=3"})), Block(1, Bytes(300, 0), true), Audio});
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.flac"_s, loaded);
    tags::TFlacTag tag;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    tag.AddTag(u"B"_s)->SetAsText(u"2"_s);

    WriteFile(dir, u"a.flac"_s, changed);
    ASSERT_EQ(tag.SaveToFile(file), 0);
    Bytes now = FileBytes(file);
    // The comments in the changed file and those in the tag are both 23 bytes long, so the save
    // fits exactly and the size stays.
    ASSERT_EQ(now.size(), changed.size());
    const auto blocks = Walk(now);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0], (TBlockInfo{2, false, 14}));
    // The block is 14 bytes long and its body starts at 42 + 4 = 46.
    EXPECT_EQ(Bytes(now.begin() + 46, now.begin() + 60), S("appXkept bytes"));
    // The comments are those of the tag: "C=3", which the file had gained meanwhile, is replaced
    // and not merged.
    EXPECT_EQ(blocks[1], (TBlockInfo{4, false, uint32_t(Comments("v", {"A=1", "B=2"}).size())}));
    EXPECT_EQ(Tail(now, Audio.size()), Audio);
    tags::TFlacTag back;   // unbuffered: every seek of the walk reaches the file's view
    ASSERT_EQ(back.LoadFromFile(file, false), 0);
    EXPECT_EQ(back.FAudioOffset, int64_t(now.size() - Audio.size()));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Tags[1]->GetAsText(), u"2"_s);

    // Stays open until the test ends and denies writing to others, so the next save can't open the
    // file for itself.
    rtl::TFileStream reader(file, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    tag.AddTag(u"D"_s)->SetAsText(u"4"_s);
    EXPECT_EQ(tag.SaveToFile(file), tags::FLACLIBRARY_ERROR_OPENING_FILE);
    EXPECT_EQ(FileBytes(file), now);
}

// ---------------------------------------------------------------------------------------------
// The front's converters

TEST(FlacFront, LoadKeepsSpellingsSplitsTrackAndTakesPictures)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.flac"_s,
        Cat({StreamInfo(44100, 2, 16, 1000), Block(6, Picture(4, "image/png", "back", Png)),
             Block(6, Picture(3, "image/jpeg", "front", S("\xFF\xD8\xFFjpeg"))),
             Block(4, Comments("v", {"ARTIST=One", "artist=Two", "TRACKNUMBER=5/9", "DISCNUMBER=1/2"})),
             Block(1, Bytes(8, 0), true), Audio}));
    tags::TTags tags;
    // An entry and a cover from before the load, which may not outlive it: the total is expected
    // once, with the file's 9, and the count of covers is 2, not 3.
    tags.Add(u"TOTALTRACKS"_s)->Value = u"12"_s;
    tags.AddCoverArt(u"old"_s);
    tags.FlacTag->LoadFromFile(file);
    // Two steps: the FLAC tag reads the file, then this turns its comments and pictures into the
    // front's entries and covers.
    tags.LoadFlacTags();
    std::vector<std::pair<QString, QString>> got;
    for (const auto& t : tags.Tags) got.emplace_back(t->Name, t->Value);
    // Repeated names stay separate entries in the file's order. "5/9" is split into number and
    // total, with the total right behind; the disc number keeps its "1/2".
    const std::vector<std::pair<QString, QString>> expected = {{u"ARTIST"_s, u"One"_s}, {u"ARTIST"_s, u"Two"_s},
        {u"TRACKNUMBER"_s, u"5"_s}, {u"TOTALTRACKS"_s, u"9"_s}, {u"DISCNUMBER"_s, u"1/2"_s}};
    EXPECT_EQ(got, expected);
    ASSERT_EQ(tags.CoverArtCount(), 2);
    const tags::TCoverArt& back = *tags.CoverArts[0];
    // Covers are given numbered names from 1 on; the file's own text for the picture goes to
    // Description.
    EXPECT_EQ(back.Name, u"Cover art 1"_s);
    EXPECT_EQ(back.CoverType, 4u);
    EXPECT_EQ(back.MIMEType, u"image/png"_s);
    EXPECT_EQ(back.Description, u"back"_s);
    EXPECT_EQ(back.PictureFormat, tags::tpfPNG);
    // The figures written in the picture block, as the filler data has no size of its own.
    EXPECT_EQ(back.Width, 16u);
    EXPECT_EQ(back.ColorDepth, 24u);
    EXPECT_EQ(tags.CoverArts[1]->PictureFormat, tags::tpfJPEG);
}

// The front's entries replace the comments of the same name without regard to case, so "ARTIST=C"
// gives way to both A and B. "GENRE=X" has no entry in the front, is kept, and comes out ahead of
// the new ones.
TEST(FlacFront, SaveReplacesMatchingCommentsKeepsOthersAndWritesCovers)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.flac"_s,
        Cat({StreamInfo(44100, 2, 16, 1000), Block(4, Comments("v", {"ARTIST=C", "GENRE=X"})), Block(1, Bytes(8, 0), true), Audio}));
    tags::TTags tags;
    tags.FlacTag->LoadFromFile(file);
    tags.Add(u"Artist"_s)->Value = u"A"_s;
    tags.Add(u"ARTIST"_s)->Value = u"B"_s;
    // Lines of "role=person" are stored in another shape: role and person on a line each, with a
    // line break after the last one too.
    tags.Add(u"TIPL"_s)->Value = u"producer=P\r\nmixer=M"_s;
    tags::TCoverArt* cover = tags.AddCoverArt(u"c"_s);
    cover->Stream->WriteBuffer(Png.data(), int64_t(Png.size()));
    cover->CoverType = 4;
    cover->MIMEType = u"image/png"_s;
    cover->Description = u"d"_s;
    ASSERT_EQ(tags.SaveFlacTag(file), 0);

    tags::TFlacTag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    std::vector<std::pair<QString, QString>> got;
    for (const auto& c : back.Tags) got.emplace_back(c->Name, c->GetAsText());
    const std::vector<std::pair<QString, QString>> expected = {
        {u"GENRE"_s, u"X"_s}, {u"ARTIST"_s, u"A"_s}, {u"ARTIST"_s, u"B"_s}, {u"TIPL"_s, u"producer\r\nP\r\nmixer\r\nM\r\n"_s}};
    EXPECT_EQ(got, expected);
    rtl::TStringList list;
    // Reads the stored lines back in pairs and joins each with '=', the reverse of what the save
    // did.
    EXPECT_TRUE(back.Tags[3]->GetAsList(list));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1], u"mixer=M"_s);
    back.Tags[3]->SetAsText(u"producer\r\nP\r\nmixer\r\n"_s);   // a role without its person: left out
    EXPECT_TRUE(back.Tags[3]->GetAsList(list));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], u"producer=P"_s);
    ASSERT_EQ(back.CoverArtCount(), 1);
    rtl::TMemoryStream picture;
    tags::TFlacTagCoverArtInfo info;
    ASSERT_TRUE(back.GetCoverArt(0, picture, info));
    EXPECT_EQ(info.PictureType, 4u);
    EXPECT_EQ(info.MIMEType, u"image/png"_s);
    EXPECT_EQ(Contents(picture), Png);
}

// An old tagger's Latin-1 value reads with U+FFFD for the letters that do not decode, and goes back by
// the bytes it was read with while it is unchanged; a changed one is written as UTF-8.
TEST(FlacFront, AValueThatIsNotUtf8IsKeptByItsBytesUntilItChanges)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.flac"_s,
        Cat({StreamInfo(44100, 2, 16, 1000),
             Block(4, Comments("v", {"ARTIST=Caf\xE9 Artist", "COMPOSER=Caf\xE9", "ALBUM=Caf\xE9 Album", "TITLE=T"})),
             Block(1, Bytes(64, 0), true), Audio}));
    tags::TTags tags;
    ASSERT_EQ(tags.LoadFromFile(file), 0);
    // The byte E9 followed by a space isn't valid UTF-8. It reads as a single U+FFFD, and the text
    // after it is unharmed.
    EXPECT_EQ(tags.GetTag(u"ARTIST"_s), u"Caf\uFFFD Artist"_s);
    tags.SetTag(u"TITLE"_s, u"New title"_s);
    // A real change, since the value read for the album holds U+FFFD where this one has the
    // letter. It is therefore written as C3 A9.
    tags.SetTag(u"ALBUM"_s, u"Caf\u00E9 Album"_s);
    ASSERT_EQ(tags.SaveToFile(file, tags::ttAutomatic), 0);

    tags::TFlacTag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    std::vector<std::pair<QString, Bytes>> got;
    // Compares the raw bytes. As text, a kept E9 and a U+FFFD written in its place would look
    // alike.
    for (const auto& c : back.Tags) got.emplace_back(c->Name, Contents(c->Stream));
    const std::vector<std::pair<QString, Bytes>> expected = {
        {u"ARTIST"_s, S("Caf\xE9 Artist")}, {u"COMPOSER"_s, S("Caf\xE9")}, {u"ALBUM"_s, S("Caf\xC3\xA9 Album")},
        {u"TITLE"_s, S("New title")}};
    EXPECT_EQ(got, expected);
}

// "TRACK" is another name for the number and holds the total too. Once the number is edited, it
// must be replaced by the separate pair and not stand beside it, or readers would find two track
// numbers.
TEST(FlacFront, ATrackCommentIsReplacedByTheEditedNumber)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.flac"_s,
        Cat({StreamInfo(44100, 2, 16, 1000), Block(4, Comments("v", {"TRACK=3/12", "TITLE=T"})), Block(1, Bytes(64, 0), true), Audio}));
    const qint64 size = QFileInfo(file).size();
    // Two saves without a change come first, then one with a new number; each starts from a fresh
    // load of what the one before wrote.
    for (int save = 0; save < 3; ++save) {
        tags::TTags tags;
        ASSERT_EQ(tags.LoadFromFile(file), 0);
        if (save == 2) tags.SetTag(u"TRACKNUMBER"_s, u"5"_s);
        ASSERT_EQ(tags.SaveFlacTag(file), 0);
        // The pair takes 17 + 18 = 35 bytes where "TRACK=3/12" took 14. The 64 bytes of padding
        // cover the 21 more, so the size may not change.
        EXPECT_EQ(QFileInfo(file).size(), size);
    }
    tags::TFlacTag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    std::vector<std::pair<QString, QString>> got;
    for (const auto& c : back.Tags) got.emplace_back(c->Name, c->GetAsText());
    const std::vector<std::pair<QString, QString>> expected = {
        {u"TRACKNUMBER"_s, u"5"_s}, {u"TOTALTRACKS"_s, u"12"_s}, {u"TITLE"_s, u"T"_s}};
    EXPECT_EQ(got, expected);
}

// Totals of tracks and discs, under the front's names or the ones mutagen and vorbiscomment write.
struct TotalCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* Name;
    std::vector<std::string> Comments;              // in the file
    std::vector<std::pair<QString, QString>> Read;  // the entries the front reads
    std::vector<std::pair<QString, QString>> Set;   // then set (an empty value: the entry deleted)
    std::vector<std::pair<QString, QString>> Saved; // the comments after the save
};

// Holds nothing of its own; it ties the cases to the test body.
class FlacTotals : public ::testing::TestWithParam<TotalCase> {};

// The front shows a total under one name of its own, whichever the file uses, and a save puts it
// back under the file's name. Each case is loaded, compared, edited, saved and read again by a new
// tag, so what is checked is the file and not the object's memory.
TEST_P(FlacTotals, ReadUnderEitherNameAndWrittenOnceUnderTheFilesName)
{
    const TotalCase& c = GetParam();
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.flac"_s,
        Cat({StreamInfo(44100, 2, 16, 1000), Block(4, Comments("v", c.Comments)), Block(1, Bytes(8, 0), true), Audio}));
    tags::TTags tags;
    ASSERT_EQ(tags.LoadFromFile(file), 0);
    std::vector<std::pair<QString, QString>> read;
    for (const auto& t : tags.Tags) read.emplace_back(t->Name, t->Value);
    EXPECT_EQ(read, c.Read);
    for (const auto& [name, value] : c.Set) {
        if (!value.isEmpty()) tags.SetTag(name, value);
        else tags.Delete(tags.Exists(name));   // as the engine clears a field
    }
    ASSERT_EQ(tags.SaveToFile(file, tags::ttAutomatic), 0);
    tags::TFlacTag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    std::vector<std::pair<QString, QString>> saved;
    for (const auto& comment : back.Tags) saved.emplace_back(comment->Name, comment->GetAsText());
    EXPECT_EQ(saved, c.Saved);
}

// A total set as TOTALTRACKS goes back as TRACKTOTAL where the file had that name. Where the file
// had neither, the front's name is used, even when the value was set as "TRACKTOTAL" or in lower
// case. Deleting the entry must take the comment under the other name with it, or the old total
// would be back at the next load.
INSTANTIATE_TEST_SUITE_P(Cases, FlacTotals, ::testing::Values(
    TotalCase{"OtherNameKept", {"TRACKNUMBER=3", "TRACKTOTAL=12", "DISCTOTAL=2"},
              {{u"TRACKNUMBER"_s, u"3"_s}, {u"TOTALTRACKS"_s, u"12"_s}, {u"TOTALDISCS"_s, u"2"_s}},
              {{u"TOTALTRACKS"_s, u"9"_s}, {u"TOTALDISCS"_s, u"3"_s}},
              {{u"TRACKNUMBER"_s, u"3"_s}, {u"TRACKTOTAL"_s, u"9"_s}, {u"DISCTOTAL"_s, u"3"_s}}},
    TotalCase{"FrontNameKept", {"TOTALTRACKS=12", "TRACKNUMBER=3"}, {{u"TOTALTRACKS"_s, u"12"_s}, {u"TRACKNUMBER"_s, u"3"_s}},
              {{u"TOTALTRACKS"_s, u"9"_s}}, {{u"TOTALTRACKS"_s, u"9"_s}, {u"TRACKNUMBER"_s, u"3"_s}}},
    TotalCase{"FrontNameWhereTheFileHadNone", {"TRACKNUMBER=3"}, {{u"TRACKNUMBER"_s, u"3"_s}},
              {{u"TRACKTOTAL"_s, u"9"_s}, {u"totaldiscs"_s, u"2"_s}},
              {{u"TRACKNUMBER"_s, u"3"_s}, {u"TOTALTRACKS"_s, u"9"_s}, {u"TOTALDISCS"_s, u"2"_s}}},
    // Both names read as the front's one; an unchanged save keeps both comments, a changed total is one.
    TotalCase{"BothNamesGiveTheFrontOneAlone", {"TRACKTOTAL=12", "TOTALTRACKS=9", "TRACKNUMBER=3"},
              {{u"TOTALTRACKS"_s, u"9"_s}, {u"TRACKNUMBER"_s, u"3"_s}}, {},
              {{u"TRACKTOTAL"_s, u"12"_s}, {u"TOTALTRACKS"_s, u"9"_s}, {u"TRACKNUMBER"_s, u"3"_s}}},
    TotalCase{"BothNamesGiveOneChangedTotal", {"TRACKTOTAL=12", "TOTALTRACKS=9", "TRACKNUMBER=3"},
              {{u"TOTALTRACKS"_s, u"9"_s}, {u"TRACKNUMBER"_s, u"3"_s}}, {{u"TOTALTRACKS"_s, u"8"_s}},
              {{u"TOTALTRACKS"_s, u"8"_s}, {u"TRACKNUMBER"_s, u"3"_s}}},
    TotalCase{"ADeletedTotalTakesBothNames", {"TRACKNUMBER=3", "TRACKTOTAL=12", "DISCTOTAL=2"},
              {{u"TRACKNUMBER"_s, u"3"_s}, {u"TOTALTRACKS"_s, u"12"_s}, {u"TOTALDISCS"_s, u"2"_s}}, {{u"TOTALTRACKS"_s, {}}},
              {{u"DISCTOTAL"_s, u"2"_s}, {u"TRACKNUMBER"_s, u"3"_s}}},
    // The split deletes the total read before it, comment and all; the comment after it is still read. An
    // unchanged save keeps the number as the file held it, its total in it.
    TotalCase{"ASplitNumberReplacesAnEarlierTotal", {"TRACKTOTAL=12", "TRACKNUMBER=3/12", "TITLE=T"},
              {{u"TRACKNUMBER"_s, u"3"_s}, {u"TOTALTRACKS"_s, u"12"_s}, {u"TITLE"_s, u"T"_s}}, {},
              {{u"TRACKNUMBER"_s, u"3/12"_s}, {u"TITLE"_s, u"T"_s}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---------------------------------------------------------------------------------------------
// Peers

namespace {

// A second of a tone encoded by flac, with tags and a picture set by metaflac; empty when a peer is missing.
QString PeerFlac(const testing_support::TempDir& Dir, const QString& Name, const QStringList& MetaflacArgs)
{
    // Needs all three programs: ffmpeg makes the tone, flac encodes it and metaflac sets the tags.
    if (!testing_support::RequireTool(u"flac"_s) || !testing_support::RequireTool(u"metaflac"_s) ||
        !testing_support::RequireTool(u"ffmpeg"_s))
        return {};
    const QString wav = Dir.QFile(Name + u".wav"_s);
    const QString flac = Dir.QFile(Name);
    auto run = testing_support::RunProgram(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
        u"sine=frequency=440:duration=1"_s, u"-ac"_s, u"2"_s, u"-y"_s, wav});
    // EXPECT is used because this function returns a string, where a failing ASSERT would not
    // compile.
    EXPECT_TRUE(run.Ok()) << run.Describe();
    run = testing_support::RunProgram(u"flac"_s, {u"-s"_s, u"-f"_s, u"-o"_s, flac, wav});
    EXPECT_TRUE(run.Ok()) << run.Describe();
    if (!MetaflacArgs.isEmpty()) {
        // The file goes last, behind the options, as metaflac expects.
        run = testing_support::RunProgram(u"metaflac"_s, MetaflacArgs + QStringList{flac});
        EXPECT_TRUE(run.Ok()) << run.Describe();
    }
    return flac;
}

} // namespace

TEST(FlacPeer, MetaflacAndMutagenReadOursAndWeReadTheirs)
{
    testing_support::TempDir dir;
    const QString png = WriteFile(dir, u"cover.png"_s, Png);
    const QString file = PeerFlac(dir, u"a.flac"_s, {u"--set-tag=ARTIST=Peer Ärtist"_s, u"--set-tag=title=T"_s,
                                                     u"--import-picture-from=3|image/png|desc|16x8x24|"_s + png});
    // Without the programs the test ends here and checks nothing further.
    if (file.isEmpty()) return;
    // Taken before the first save, as the measure for every later one: metadata may change, the
    // decoded sound may not.
    const QByteArray md5 = DecodedAudioMd5(file);

    tags::TFlacTag tag;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    EXPECT_TRUE(tag.GetValid());
    EXPECT_EQ(tag.FSamples, 44100);
    EXPECT_EQ(tag.FChannels, 2);
    ASSERT_EQ(tag.Count(), 2);
    EXPECT_EQ(tag.Tags[0]->GetAsText(), u"Peer Ärtist"_s);
    EXPECT_EQ(tag.Tags[1]->Name, u"TITLE"_s);
    rtl::TMemoryStream picture;
    tags::TFlacTagCoverArtInfo info;
    ASSERT_TRUE(tag.GetCoverArt(0, picture, info));
    EXPECT_EQ(Contents(picture), Png);
    // Comes from the "16x8x24" given to metaflac, as the filler picture holds no size.
    EXPECT_EQ(info.Width, 16u);

    // flac's own test of the whole stream, and the decoded audio as before.
    auto checkAudio = [&] {
        // The test mode decodes the whole stream and holds it against the MD5 in STREAMINFO, so it
        // would notice damage to that block as well as to the frames.
        const auto test = testing_support::RunProgram(u"flac"_s, {u"-t"_s, u"-s"_s, file});
        EXPECT_TRUE(test.Ok()) << test.Describe();
        EXPECT_EQ(DecodedAudioMd5(file), md5);
    };

    // In place (metaflac leaves padding) and then a rewrite with a second picture.
    tag.AddTag(u"ALBUM"_s)->SetAsText(u"Ours ✓"_s);
    // Taken just before the save, so that an equal size afterwards shows it was done in place.
    const qint64 size = QFileInfo(file).size();
    ASSERT_EQ(tag.SaveToFile(file), 0);
    EXPECT_EQ(QFileInfo(file).size(), size);
    checkAudio();
    rtl::TMemoryStream jpeg;
    // The length is given as 8, four bytes and "jpeg", which leaves out the literal's closing
    // zero.
    jpeg.WriteBuffer("\xFF\xD8\xFF\xE0jpeg", 8);
    tags::TFlacTagCoverArtInfo jpegInfo;
    jpegInfo.PictureType = 4;
    jpegInfo.MIMEType = u"image/jpeg"_s;
    ASSERT_TRUE(tag.SetCoverArt(tag.AddMetaDataCoverArt(nullptr, 0), jpeg, jpegInfo));
    ASSERT_EQ(tag.SaveToFile(file), 0);

    auto run = testing_support::RunProgram(u"metaflac"_s, {u"--export-tags-to=-"_s, file});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    EXPECT_EQ(QString::fromUtf8(run.Out), u"ARTIST=Peer Ärtist\nTITLE=T\nALBUM=Ours ✓\n"_s);
    run = testing_support::RunProgram(u"metaflac"_s, {u"--list"_s, u"--block-type=PICTURE"_s, file});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    EXPECT_EQ(run.Out.count("type: 6 (PICTURE)"), 2);
    EXPECT_TRUE(run.Out.contains("MIME type: image/jpeg"));
    checkAudio();

    // Asks for the module as well as for Python; without it this part is passed over and the rest
    // of the test goes on.
    if (testing_support::RequireTool(u"/usr/bin/python3"_s, u"import mutagen.flac"_s)) {
        run = testing_support::RunProgram(u"/usr/bin/python3"_s, {u"-c"_s,
            u"import sys, mutagen.flac as f; x = f.FLAC(sys.argv[1]); "
            "print(x['album'][0], len(x.pictures), x.pictures[1].mime, x.info.total_samples)"_s, file});
        ASSERT_TRUE(run.Ok()) << run.Describe();
        EXPECT_EQ(QString::fromUtf8(run.Out.trimmed()), u"Ours ✓ 2 image/jpeg 44100"_s);
    }

    // A strip without padding, the tightest layout: comments and pictures go and the audio follows
    // the remaining blocks directly.
    ASSERT_EQ(tags::StripFlacTagsFromFile(file, 0), 0);
    run = testing_support::RunProgram(u"metaflac"_s, {u"--export-tags-to=-"_s, file});
    // Success and an empty list together; the output alone would also be empty if metaflac had
    // failed.
    EXPECT_TRUE(run.Ok() && run.Out.isEmpty()) << run.Describe() << run.Out.toStdString();
    checkAudio();
}

TEST(FlacPeer, LeadingID3v2TagIsKeptAndFlacStillDecodes)
{
    testing_support::TempDir dir;
    const QString file = PeerFlac(dir, u"b.flac"_s, {u"--remove-all-tags"_s});
    if (file.isEmpty()) return;
    const QByteArray md5 = DecodedAudioMd5(file);
    const Bytes id3 = Tag(4, 0, Frame4("TIT2", Cat({B({3}), S("v2")})), 16);
    // The tag is put in front of the encoder's file afterwards, so the FLAC marker no longer
    // stands at offset 0.
    WriteFile(dir, u"b.flac"_s, Cat({id3, FileBytes(file)}));
    tags::TFlacTag tag;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    // The encoder may leave padding that would take the new comment in place, and then the copying
    // of the leading tag would go untested.
    tag.ForceReWrite = true;
    tag.AddTag(u"GENRE"_s)->SetAsText(u"Test"_s);
    ASSERT_EQ(tag.SaveToFile(file), 0);
    const Bytes now = FileBytes(file);
    EXPECT_EQ(Bytes(now.begin(), now.begin() + ptrdiff_t(id3.size())), id3);
    EXPECT_EQ(DecodedAudioMd5(file), md5);
    const auto test = testing_support::RunProgram(u"flac"_s, {u"-t"_s, u"-s"_s, file});
    EXPECT_TRUE(test.Ok()) << test.Describe();
}
