// tests/tags/TagOggFlacTest.cpp: FLAC in Ogg pages built byte by byte (reading, refusals, saving in place
// into the old metadata pages, rewriting with the audio pages renumbered, packets over several pages),
// and files made by flac --ogg, saved through the front and checked by ogginfo, flac, mutagen and ffmpeg.
#include "tags/TagFlac.h"
#include "tags/TagOggVorbisAndOpus.h"
#include "tags/Tags.h"

#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Serial = 0x1234;

// A block is a 4-byte header and its body: the type with the last-block flag in bit 7, then the
// body's length in 24 bits, big-endian. A body of 40 bytes under type 4 begins 04 00 00 28 and
// makes 44 bytes in all. The top length byte is not masked, so a body must stay under 2^24 bytes.
Bytes Block(int Type, const Bytes& Body, bool Last = false)
{
    const auto n = uint32_t(Body.size());
    return Cat({B({Type | (Last ? 0x80 : 0), int(n >> 16), int(n >> 8) & 0xFF, int(n) & 0xFF}), Body});
}

// Comment lengths are little-endian, and no framing byte closes the list as it does in a Vorbis
// packet. The size is 12 bytes (with the four-character vendor) plus 4 and the text for each item,
// so ARTIST=One and TITLE=Song give 12 + 14 + 14 = 40. The sizes expected further down rest on
// this sum.
Bytes Comments(const std::vector<std::string>& Items)
{
    Bytes body = Cat({LE32(4), S("test"), LE32(uint32_t(Items.size()))});
    for (const auto& i : Items) body = Cat({body, LE32(uint32_t(i.size())), S(i)});
    return body;
}

// One page holding whole packets (together under 255 segments).
Bytes Page(int Number, int Flags, uint64_t Granule, const std::vector<Bytes>& Packets)
{
    Bytes lacing, data;
    for (const auto& p : Packets) {
        // A packet is laced as values of 255 and one closing value below 255: 300 bytes give 255,
        // 45, and exactly 255 bytes give 255, 0. Without the closing value a reader takes the
        // packet as going on in the next page.
        size_t n = p.size();
        for (; n >= 255; n -= 255) lacing.push_back(255);
        lacing.push_back(uint8_t(n));
        data = Cat({data, p});
    }
    // The checksum field starts as 0 because the CRC is taken over the page with that field
    // zeroed. The fields before it take 4 + 1 + 1 + 8 + 4 + 4 = 22 bytes, which is where the CRC
    // is put below; the segment count sits at 26 and the lacing values begin at 27.
    Bytes page = Cat({S("OggS"), B({0, Flags}), LE64(Granule), LE32(Serial), LE32(uint32_t(Number)), LE32(0),
                      B({int(lacing.size())}), lacing, data});
    const uint32_t crc = tags::OggCRCUpdate(0, page.data(), int64_t(page.size()));
    std::copy_n(LE32(crc).begin(), 4, page.begin() + 22);
    return page;
}

// The mapping packet: 2 channels, 44.1 kHz, 16 bits, 44100 samples.
Bytes Mapping(int Packets, bool StreamInfoLast, int Major = 1)
{
    // STREAMINFO is 34 bytes. 0A C4 42 F0 packs 20 bits of sample rate (0x0AC44 = 44100), 3 bits
    // of channels less one (1), 5 bits of sample size less one (15) and the top 4 of the 36 bits
    // of sample count (0), whose lower 32 follow.
    const Bytes info = Cat({BE16(4096), BE16(4096), B({0, 0, 0, 0, 0, 0}), B({0x0A, 0xC4, 0x42, 0xF0}),
                            BE32(44100), Bytes(16, 0xAB)});
    // Tests patch and check this packet by offset: the packet count is big-endian at 7 and 8, the
    // signature fills 9 to 12, and the block header begins at 13. The packet is 13 + 4 + 34 = 51
    // bytes, so its page is 27 + 1 + 51 = 79 bytes long.
    return Cat({B({0x7F}), S("FLAC"), B({Major, 0}), BE16(uint16_t(Packets)), S("fLaC"),
                Block(0, info, StreamInfoLast)});
}

const Bytes Png = Cat({S("\x89PNG\r\n\x1A\n"), Bytes(20, 7)});
Bytes PictureBody()
{
    // Picture fields are big-endian, unlike the comment lengths: type 3, MIME type, description,
    // width 16, height 8, depth 24, no palette colours, then the data behind its length.
    return Cat({BE32(3), BE32(9), S("image/png"), BE32(1), S("d"), BE32(16), BE32(8), BE32(24), BE32(0),
                BE32(uint32_t(Png.size())), Png});
}

// Three audio pages numbered from First.
Bytes AudioPages(int First)
{
    // Each page is 27 + 1 + 6 = 34 bytes whatever its number, so the result is 102 bytes for any
    // First used here, and tests take its size to find where the audio must begin. Flag 4 on the
    // last page is the end of the stream.
    Bytes out;
    for (int i = 0; i < 3; ++i)
        out = Cat({out, Page(First + i, i == 2 ? 4 : 0, uint64_t(4096 * (i + 1)), {S("audio" + std::to_string(i))})});
    return out;
}

// A file with one page per block packet: comments, a picture, an application block, padding of Padding bytes.
Bytes OggFlac(int Padding, const std::vector<std::string>& Items = {"ARTIST=One", "TITLE=Song"})
{
    // The padding comes last, so it alone has the last flag. Page 0 is the mapping packet, 1 to 4
    // are the blocks and 5 to 7 the audio, which is why tests look for the padding in pages[4] and
    // compare with AudioPages(5).
    const std::vector<Bytes> blocks = {Block(4, Comments(Items)), Block(6, PictureBody()),
                                       Block(2, S("APPLxyz")), Block(1, Bytes(size_t(Padding), 0), true)};
    Bytes out = Page(0, 2, 0, {Mapping(int(blocks.size()), false)});
    for (size_t i = 0; i < blocks.size(); ++i) out = Cat({out, Page(int(i + 1), 0, 0, {blocks[i]})});
    return Cat({out, AudioPages(int(blocks.size()) + 1)});
}

struct TPage {
    int Number;
    int Flags;
    Bytes Data;
    Bytes Whole;
};

// Every page of the file; a wrong checksum or a cut page fails the test.
std::vector<TPage> Pages(const Bytes& File, size_t From = 0)
{
    std::vector<TPage> pages;
    for (size_t at = From; at < File.size();) {
        EXPECT_EQ(std::string(File.begin() + ptrdiff_t(at), File.begin() + ptrdiff_t(at + 4)), "OggS") << at;
        const int segments = File[at + 26];
        // A page's size follows only from its lacing: 27 header bytes, one byte per segment and
        // the sum of those bytes. A page with the single value 44 is 27 + 1 + 44 = 72 bytes.
        size_t size = 27 + size_t(segments);
        for (int i = 0; i < segments; ++i) size += File[at + 27 + size_t(i)];
        if (at + size > File.size()) {
            ADD_FAILURE() << "page cut at " << at;
            break;
        }
        Bytes whole(File.begin() + ptrdiff_t(at), File.begin() + ptrdiff_t(at + size));
        const uint32_t stored = uint32_t(whole[22]) | uint32_t(whole[23]) << 8 | uint32_t(whole[24]) << 16 |
                                uint32_t(whole[25]) << 24;
        // The CRC was taken with its own field zeroed, so the field is cleared for the check and
        // put back after it, which leaves Whole as it is in the file.
        std::fill_n(whole.begin() + 22, 4, 0);
        EXPECT_EQ(tags::OggCRCUpdate(0, whole.data(), int64_t(whole.size())), stored) << "page at " << at;
        std::copy_n(LE32(stored).begin(), 4, whole.begin() + 22);
        const int number = int(whole[18] | whole[19] << 8 | whole[20] << 16 | whole[21] << 24);
        pages.push_back({number, whole[5], Bytes(whole.begin() + 27 + segments, whole.end()), whole});
        at += size;
    }
    // Numbers must run from 0 without a gap, so a test that calls this also checks the numbering
    // of the audio pages after a save.
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i].Number, int(i)) << "page " << i;
    return pages;
}

std::vector<std::string> TagTexts(const tags::TFlacTag& Tag)
{
    std::vector<std::string> out;
    for (const auto& t : Tag.Tags) out.push_back((t->Name + u'=' + t->GetAsText()).toStdString());
    return out;
}

} // namespace

TEST(OggFlac, ReadsBlocksFactsAndWhereTheAudioBegins)
{
    testing_support::TempDir dir;
    const Bytes file = OggFlac(100);
    const Bytes id3 = Tag(4, 0, Frame4("TIT2", Cat({B({3}), S("v2")})));
    // The audio offset is expected from the size of the whole input, so with the ID3v2 tag in
    // front it must count the tag's bytes too.
    for (const Bytes& bytes : {file, Cat({id3, file})}) {
        tags::TFlacTag tag;
        ASSERT_EQ(tag.LoadFromFile(WriteFile(dir, u"a.oga"_s, bytes)), 0);
        EXPECT_TRUE(tag.Loaded);
        EXPECT_EQ(tag.StreamType, tags::fstOggFlac);
        EXPECT_EQ(TagTexts(tag), (std::vector<std::string>{"ARTIST=One", "TITLE=Song"}));
        EXPECT_EQ(tag.FSampleRate, 44100u);
        EXPECT_EQ(tag.FChannels, 2);
        EXPECT_EQ(tag.FBitsPerSample, 16);
        EXPECT_EQ(tag.FSamples, 44100);
        ASSERT_EQ(tag.CoverArtCount(), 1);
        EXPECT_EQ(tag.MetaBlocksCoverArts[0].CoverArtInfo.MIMEType, u"image/png"_s);
        ASSERT_EQ(tag.aMetaBlockOther.size(), 1u);   // the first padding block is only measured
        EXPECT_EQ(tag.aMetaBlockOther[0].Data, S("APPLxyz"));
        EXPECT_EQ(tag.FAudioOffset, int64_t(bytes.size() - AudioPages(5).size()));
    }
}

TEST(OggFlac, RefusesWhatIsNoOggFlacAndStopsAtACutFile)
{
    // 1 + 6 + 44 = 51 bytes, as long as a FLAC mapping packet, so the length alone cannot tell
    // them apart.
    const Bytes vorbis = Cat({B({1}), S("vorbis"), Bytes(44, 0)});
    // The cut case takes off the 102 bytes of audio and 3 more, which leaves the padding page of
    // 27 + 1 + 14 bytes shorter than its lacing says.
    const Bytes full = OggFlac(10);
    Bytes noSignature = Mapping(0, true);
    noSignature[12] = 'X';   // "fLaX"
    const Bytes first = Page(0, 2, 0, {Mapping(0, true)});
    const struct {
        const char* What;
        Bytes File;
        int Result;
    } cases[] = {
        {"no Ogg page", Cat({S("RIFF"), Bytes(100, 0)}), tags::FLACLIBRARY_ERROR_NOT_SUPPORTED_FORMAT},
        {"Vorbis", Cat({Page(0, 2, 0, {vorbis}), AudioPages(1)}), tags::FLACLIBRARY_ERROR_NOT_SUPPORTED_FORMAT},
        {"major version 2", Cat({Page(0, 2, 0, {Mapping(0, true, 2)}), AudioPages(1)}),
         tags::FLACLIBRARY_ERROR_NOT_SUPPORTED_VERSION},
        {"only STREAMINFO", Cat({Page(0, 2, 0, {Mapping(0, true)}), AudioPages(1)}), tags::FLACLIBRARY_ERROR_NO_TAG_FOUND},
        {"no fLaC signature", Cat({Page(0, 2, 0, {noSignature}), AudioPages(1)}), tags::FLACLIBRARY_ERROR_NOT_SUPPORTED_FORMAT},
        {"a second packet on the first page", Cat({Page(0, 2, 0, {Mapping(0, true), S("x")}), AudioPages(1)}),
         tags::FLACLIBRARY_ERROR_NOT_SUPPORTED_FORMAT},
        {"a mapping packet a byte long", Cat({Page(0, 2, 0, {Cat({Mapping(0, true), S("x")})}), AudioPages(1)}),
         tags::FLACLIBRARY_ERROR_NOT_SUPPORTED_FORMAT},
        {"the first page alone", Page(0, 2, 0, {Mapping(0, true)}), tags::FLACLIBRARY_ERROR_NO_TAG_FOUND},
        {"the first page cut", Bytes(first.begin(), first.end() - 1), tags::FLACLIBRARY_ERROR_NOT_SUPPORTED_FORMAT},
        {"cut in the padding page", Bytes(full.begin(), full.end() - ptrdiff_t(AudioPages(5).size() + 3)),
         tags::FLACLIBRARY_ERROR_NOT_SUPPORTED_FORMAT},
    };
    // Loaded must stay false for NO_TAG_FOUND as well, where the stream is Ogg FLAC but has no
    // comment block.
    for (const auto& c : cases) {
        rtl::TMemoryStream stream;
        Fill(stream, c.File);
        tags::TFlacTag tag;
        EXPECT_EQ(tag.LoadFromStream(stream), c.Result) << c.What;
        EXPECT_FALSE(tag.Loaded) << c.What;
    }
}

// A block of a reserved type leaves the audio's start unknown; a first packet whose block is not
// STREAMINFO (a comment block where it belongs) is damage no save mends. The comments still read, and a
// save is refused as damage with the stream as it was.
TEST(OggFlac, AReservedBlockTypeOrAFirstPacketWithoutStreamInfoIsRefusedAsDamage)
{
    struct TCase {
        const char* Name;
        int FirstBlockType;
        Bytes LastBlock;
        uint32_t Rate;
    } cases[] = {
        {"a reserved block type", 0, Block(9, S("future"), true), 44100},
        {"a comment block where STREAMINFO belongs", 4, Block(1, Bytes(8, 0), true), 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes mapping = Mapping(2, false);
        // This byte holds the type and a clear last flag. Type 4 in place of 0 announces comments
        // where STREAMINFO belongs, so no sample rate is read and 0 is expected.
        mapping[13] = uint8_t(c.FirstBlockType);   // the block header behind "fLaC"
        const std::vector<Bytes> blocks = {Block(4, Comments({"TITLE=Song"})), c.LastBlock};
        Bytes file = Page(0, 2, 0, {mapping});
        for (size_t i = 0; i < blocks.size(); ++i) file = Cat({file, Page(int(i + 1), 0, 0, {blocks[i]})});
        file = Cat({file, AudioPages(int(blocks.size()) + 1)});
        rtl::TMemoryStream stream;
        Fill(stream, file);
        tags::TFlacTag tag;
        ASSERT_EQ(tag.LoadFromStream(stream), tags::FLACLIBRARY_SUCCESS);
        EXPECT_EQ(TagTexts(tag), std::vector<std::string>{"TITLE=Song"});
        EXPECT_EQ(tag.FSampleRate, c.Rate);
        // The load reports success in spite of the damage; the refusal comes only with the save. A
        // change is made first so that the save has something new to write.
        tag.AddTag(u"A"_s)->SetAsText(u"b"_s);
        EXPECT_EQ(tag.SaveToStream(stream), tags::FLACLIBRARY_ERROR_CORRUPT);
        EXPECT_EQ(Contents(stream), file);
    }
}

// Each block is one packet: a length that does not end at its packet's end, a packet too short for a
// block header, or a last block with more behind it on its page is damage. The blocks read as their
// packets hold them (the peers read the file so), the walk never goes on into the audio pages, and a save
// is refused with the stream as it was.
TEST(OggFlac, ABlockThatDoesNotEndAtItsPacketsEndIsDamage)
{
    const Bytes comments = Block(4, Comments({"TITLE=Song"}));
    // Changes the length that a block header claims and leaves the body alone. The packet comes in
    // by value, so the shared blocks below are not altered. The comments body is 12 + 14 = 26
    // bytes; with By = 1 the header claims 27, one more than its packet holds.
    auto lengthBy = [](Bytes Packet, int By) {
        const uint32_t n = uint32_t((Packet[1] << 16 | Packet[2] << 8 | Packet[3]) + By);
        Packet[1] = uint8_t(n >> 16);
        Packet[2] = uint8_t(n >> 8);
        Packet[3] = uint8_t(n);
        return Packet;
    };
    const Bytes last = Block(4, Comments({"TITLE=Song"}), true);
    const Bytes padding = Block(1, Bytes(8, 0), true);
    struct TCase {
        const char* Name;
        std::vector<Bytes> Pages;   // the header pages after the first
        bool Damaged;
    } cases[] = {
        {"lengths as the packets", {Page(1, 0, 0, {comments}), Page(2, 0, 0, {padding})}, false},
        {"the last block a byte longer", {Page(1, 0, 0, {lengthBy(last, 1)})}, true},
        {"a block a byte shorter, padding behind", {Page(1, 0, 0, {lengthBy(comments, -1)}), Page(2, 0, 0, {padding})}, true},
        {"a block a byte longer, padding on its page", {Page(1, 0, 0, {lengthBy(comments, 1), padding})}, true},
        {"a packet of two bytes", {Page(1, 0, 0, {comments, B({0, 0})}), Page(2, 0, 0, {padding})}, true},
        {"the last block shares its page", {Page(1, 0, 0, {comments, padding, S("audio")})}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes file = Page(0, 2, 0, {Mapping(int(c.Pages.size()), false)});
        for (const Bytes& page : c.Pages) file = Cat({file, page});
        file = Cat({file, AudioPages(int(c.Pages.size()) + 1)});
        rtl::TMemoryStream stream;
        Fill(stream, file);
        tags::TFlacTag tag;
        ASSERT_EQ(tag.LoadFromStream(stream), tags::FLACLIBRARY_SUCCESS);
        EXPECT_EQ(TagTexts(tag), std::vector<std::string>{"TITLE=Song"});
        EXPECT_EQ(tag.FUnwalked, c.Damaged);
        // AudioPages(1) serves only for its 102 bytes. The audio begins there in the damaged cases
        // too, also where a packet stands behind the last block on its page.
        EXPECT_EQ(tag.FAudioOffset, int64_t(file.size() - AudioPages(1).size()));
        tag.AddTag(u"A"_s)->SetAsText(u"b"_s);
        // The undamaged case is the control: built the same way and given the same tag, it must
        // save, so the refusals in the other cases come from the damage.
        if (!c.Damaged) {
            EXPECT_EQ(tag.SaveToStream(stream), tags::FLACLIBRARY_SUCCESS);
            continue;
        }
        EXPECT_EQ(tag.SaveToStream(stream), tags::FLACLIBRARY_ERROR_CORRUPT);
        EXPECT_EQ(Contents(stream), file);
    }
}

TEST(OggFlac, SmallChangeIsWrittenInPlaceWithThePaddingShrunk)
{
    // A padding of 15 bytes leaves one byte after the comment's growth: the smallest padding packet, of
    // 5 bytes, which is then also the most the save may write.
    for (const int padding : {1000, 15}) {
        SCOPED_TRACE(padding);
        testing_support::TempDir dir;
        const Bytes original = OggFlac(padding);
        const QString file = WriteFile(dir, u"a.oga"_s, original);
        tags::TFlacTag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        if (padding == 15) tag.PaddingSizeToWrite = 5;
        tag.AddTag(u"GENRE"_s)->SetAsText(u"Jazz"_s);
        ASSERT_EQ(tag.SaveToFile(file), 0);

        const Bytes now = FileBytes(file);
        // An equal size shows that the old pages were used again. No packet changes its number of
        // lacing values either: the comments go from 44 to 58 bytes (one value), the padding from
        // 1004 to 990 (four) or from 19 to 5 (one).
        ASSERT_EQ(now.size(), original.size());
        const std::vector<TPage> pages = Pages(now);
        ASSERT_EQ(pages.size(), 8u);
        // The audio pages are untouched, numbers and checksums included.
        const Bytes audio = AudioPages(5);
        EXPECT_EQ(Bytes(now.end() - ptrdiff_t(audio.size()), now.end()), audio);
        // The padding packet closes the metadata, with the last flag, shrunk by what the comment grew.
        EXPECT_EQ(pages[4].Data[0], 0x81);
        // 1000 + 4 - 14 = 990 bytes, or 15 + 4 - 14 = 5: a block header and a single byte of body.
        EXPECT_EQ(pages[4].Data.size(), size_t(padding) + 4 - 4 - 10);   // "GENRE=Jazz" with its 4-byte length

        tags::TFlacTag back;
        ASSERT_EQ(back.LoadFromFile(file), 0);
        EXPECT_EQ(TagTexts(back), (std::vector<std::string>{"ARTIST=One", "TITLE=Song", "GENRE=Jazz"}));
        EXPECT_EQ(back.CoverArtCount(), 1);
    }
}

TEST(OggFlac, GrowthPastThePaddingRewritesAndRenumbersTheAudioPages)
{
    // A comment block of more than one full page: the packet goes on in pages with the continued flag.
    const std::string big = "COMMENT=" + std::string(9000, 'x');
    for (bool toStream : {false, true}) {
        SCOPED_TRACE(toStream ? "stream" : "file");
        testing_support::TempDir dir;
        const Bytes original = Cat({Tag(3, 0, Frame3("TIT2", Cat({B({0}), S("v2")}))), OggFlac(10)});
        const QString file = WriteFile(dir, u"a.oga"_s, original);
        rtl::TMemoryStream stream;
        Fill(stream, original);
        tags::TFlacTag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        // FStreamInfoEnd counts from the start of the input. The first page is 79 bytes long and
        // ends with STREAMINFO, so the difference is the length of the ID3v2 tag.
        const int64_t id3 = tag.FStreamInfoEnd - 79;
        tag.AddTag(u"COMMENT"_s)->SetAsText(QString::fromStdString(big.substr(8)));
        ASSERT_EQ(toStream ? tag.SaveToStream(stream) : tag.SaveToFile(file), 0);

        const Bytes now = toStream ? Contents(stream) : FileBytes(file);
        EXPECT_EQ(Bytes(now.begin(), now.begin() + id3), Bytes(original.begin(), original.begin() + id3));
        const std::vector<TPage> pages = Pages(now, size_t(id3));
        // Mapping, comments over 3 pages, picture, application, padding, 3 audio pages.
        ASSERT_EQ(pages.size(), 10u);
        EXPECT_EQ(pages[0].Data[8], 4);                          // packets after the mapping packet
        EXPECT_EQ(pages[0].Data[13] & 0x80, 0);                  // STREAMINFO is not the last block
        EXPECT_EQ(pages[1].Flags, 0);
        EXPECT_EQ(pages[2].Flags, 1);
        EXPECT_EQ(pages[3].Flags, 1);
        // PaddingSizeToWrite is not set here, so this is its default behind a block header. Laced
        // as 16 values of 255 and one of 16, the 4096 bytes still fit a single page.
        EXPECT_EQ(pages[6].Data.size(), 4u + 4092);              // the new padding
        EXPECT_EQ(pages[7].Data, S("audio0"));
        EXPECT_EQ(pages[9].Flags, 4);

        tags::TFlacTag back;
        rtl::TMemoryStream check;
        Fill(check, now);
        ASSERT_EQ(back.LoadFromStream(check), 0);
        EXPECT_EQ(TagTexts(back), (std::vector<std::string>{"ARTIST=One", "TITLE=Song", big}));
        EXPECT_EQ(back.aMetaBlockOther[0].Data, S("APPLxyz"));
    }
}

TEST(OggFlac, OnlyStreamInfoGetsCommentAndPaddingPackets)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.oga"_s, Cat({Page(0, 2, 0, {Mapping(0, true)}), AudioPages(1)}));
    tags::TFlacTag tag;
    // The missing comment block gives an error code, yet the object must stay usable: the save
    // below starts from this result.
    ASSERT_EQ(tag.LoadFromFile(file), tags::FLACLIBRARY_ERROR_NO_TAG_FOUND);
    tag.AddTag(u"ARTIST"_s)->SetAsText(u"New"_s);
    ASSERT_EQ(tag.SaveToFile(file), 0);
    const std::vector<TPage> pages = Pages(FileBytes(file));
    // Mapping, comments, padding and three audio pages, so the audio moves from numbers 1 to 3 to
    // numbers 3 to 5. STREAMINFO carried the last flag before; now the padding has it (0x81), and
    // the comments have plain type 4.
    ASSERT_EQ(pages.size(), 6u);
    EXPECT_EQ(pages[0].Data[8], 2);
    EXPECT_EQ(pages[1].Data[0], 4);
    EXPECT_EQ(pages[2].Data[0], 0x81);
    EXPECT_EQ(pages[3].Data, S("audio0"));
    tags::TFlacTag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_EQ(TagTexts(back), (std::vector<std::string>{"ARTIST=New"}));
}

TEST(OggFlac, PaddingAbovePaddingSizeToWriteOrForcedRewrite)
{
    const struct {
        const char* What;
        uint32_t PaddingSizeToWrite;
        bool Force;
        size_t PaddingPage;   // the padding packet's size after the save
    } cases[] = {
        {"fits in place", 4092, false, 1000 + 4},
        {"fits only with more than PaddingSizeToWrite", 500, false, 500 + 4},
        {"forced", 4092, true, 4092 + 4},
    };
    // No tag is changed, so the padding alone decides. The 1000 bytes stay while
    // PaddingSizeToWrite allows them; with 500 they are cut to 500; ForceReWrite gives the full
    // 4092 although the old pages would do.
    for (const auto& c : cases) {
        testing_support::TempDir dir;
        const QString file = WriteFile(dir, u"a.oga"_s, OggFlac(1000));
        tags::TFlacTag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        tag.PaddingSizeToWrite = c.PaddingSizeToWrite;
        tag.ForceReWrite = c.Force;
        ASSERT_EQ(tag.SaveToFile(file), 0) << c.What;
        const std::vector<TPage> pages = Pages(FileBytes(file));
        ASSERT_EQ(pages.size(), 8u) << c.What;
        EXPECT_EQ(pages[4].Data.size(), c.PaddingPage) << c.What;
    }
}

// A comment one byte longer where the padding block was empty: no padding fits in the old pages, so
// the file is rewritten with the padding to write.
TEST(OggFlac, NoRoomForAPaddingGivesARewrite)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.oga"_s, OggFlac(0));
    tags::TFlacTag tag;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    // Tags[1] is TITLE. The empty padding block is a bare 4-byte header; one more byte of title
    // leaves 3, too few for a header.
    tag.Tags[1]->SetAsText(u"Songs"_s);
    ASSERT_EQ(tag.SaveToFile(file), 0);
    const std::vector<TPage> pages = Pages(FileBytes(file));
    ASSERT_EQ(pages.size(), 8u);
    EXPECT_EQ(pages[4].Data.size(), 4092u + 4);
    tags::TFlacTag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_EQ(back.FPadding, 4092);
    EXPECT_EQ(TagTexts(back), (std::vector<std::string>{"ARTIST=One", "TITLE=Songs"}));
}

// Block lengths are 24-bit: a padding of 2^24 - 1 bytes is written, one byte more is refused and the
// stream is left as it was.
TEST(OggFlac, ThePaddingToWriteIsAtMostTheLargestBlock)
{
    const struct {
        uint32_t PaddingSizeToWrite;
        int Result;
    } cases[] = {{0xFFFFFF, tags::FLACLIBRARY_SUCCESS}, {0x1000000, tags::FLACLIBRARY_ERROR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.PaddingSizeToWrite);
        const Bytes original = OggFlac(1000);
        rtl::TMemoryStream stream;
        Fill(stream, original);
        tags::TFlacTag tag;
        ASSERT_EQ(tag.LoadFromStream(stream), 0);
        tag.PaddingSizeToWrite = c.PaddingSizeToWrite;
        // Without this the old padding of 1000 bytes would fit in place and PaddingSizeToWrite
        // would not be written out.
        tag.ForceReWrite = true;
        ASSERT_EQ(tag.SaveToStream(stream), c.Result);
        if (c.Result != tags::FLACLIBRARY_SUCCESS) {
            EXPECT_EQ(Contents(stream), original);
            continue;
        }
        tags::TFlacTag back;
        ASSERT_EQ(back.LoadFromStream(stream), 0);
        // A packet of this size runs over many pages, so the length read back also checks that
        // continued pages are joined.
        EXPECT_EQ(back.FPadding, 0xFFFFFF);
        EXPECT_EQ(TagTexts(back), (std::vector<std::string>{"ARTIST=One", "TITLE=Song"}));
    }
}

// ---- real files ------------------------------------------------------------------------------------------

namespace {

const QString Python = u"/usr/bin/python3"_s;

QString PeerOggFlac(const testing_support::TempDir& Dir)
{
    // A missing tool gives an empty name, which tells the caller to stop; no program that makes a
    // file runs before this check is through.
    for (const char* tool : {"flac", "ffmpeg", "ogginfo"})
        if (!testing_support::RequireTool(QString::fromLatin1(tool))) return {};
    if (!testing_support::RequireTool(Python, u"import mutagen"_s)) return {};
    const QString wav = Dir.QFile(u"t.wav"_s);
    const QString oga = Dir.QFile(u"t.oga"_s);
    auto run = testing_support::RunProgram(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
        u"sine=frequency=440:duration=2"_s, u"-ac"_s, u"2"_s, u"-y"_s, wav});
    EXPECT_TRUE(run.Ok()) << run.Describe();
    run = testing_support::RunProgram(u"flac"_s, {u"--ogg"_s, u"-s"_s, u"-f"_s, u"-T"_s, u"ARTIST=Peer"_s, u"-o"_s, oga, wav});
    EXPECT_TRUE(run.Ok()) << run.Describe();
    return oga;
}

QByteArray DecodedMd5(const QString& File)
{
    // The hash covers the decoded samples, so it stays the same when only pages and comments
    // change, and differs when audio is lost.
    return testing_support::RunProgram(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, File, u"-map"_s, u"0:a"_s,
                                                     u"-f"_s, u"md5"_s, u"-"_s}).Out;
}

void ExpectPeersAccept(const QString& File)
{
    // A warning in ogginfo's text fails the check even if the program ends well. flac -t then
    // decodes the whole stream without writing a file.
    auto run = testing_support::RunProgram(u"ogginfo"_s, {File});
    EXPECT_TRUE(run.Ok()) << run.Describe() << run.Out.toStdString();
    EXPECT_FALSE(run.Out.contains("WARNING") || run.Out.contains("ERROR")) << run.Out.toStdString();
    run = testing_support::RunProgram(u"flac"_s, {u"-t"_s, u"-s"_s, File});
    EXPECT_TRUE(run.Ok()) << run.Describe();
}

QString MutagenTags(const QString& File)
{
    // The type's name shows which reader mutagen chose. The items are sorted, so the expected text
    // does not depend on their order in the file.
    const auto run = testing_support::RunProgram(Python, {u"-c"_s,
        u"import sys,mutagen\nf=mutagen.File(sys.argv[1])\nprint(type(f).__name__, sorted(f.tags.items()) if f.tags else [])"_s,
        File});
    EXPECT_TRUE(run.Ok()) << run.Describe();
    return QString::fromUtf8(run.Out.trimmed());
}

} // namespace

TEST(OggFlacPeer, FrontSaveAndStripKeepTheStreamValid)
{
    testing_support::TempDir dir;
    const QString file = PeerOggFlac(dir);
    if (file.isEmpty()) return;
    const QByteArray md5 = DecodedMd5(file);
    ASSERT_FALSE(md5.isEmpty());

    tags::TTags front;
    ASSERT_EQ(front.LoadFromFile(file), 0);
    ASSERT_TRUE(front.FlacTag->Loaded);
    EXPECT_EQ(front.FlacTag->StreamType, tags::fstOggFlac);
    front.Add(u"TITLE"_s)->Value = u"Tïtle ✓"_s;
    front.Add(u"TRACKNUMBER"_s)->Value = u"3"_s;
    ASSERT_EQ(front.SaveToFile(file, tags::ttAutomatic), 0);
    ExpectPeersAccept(file);
    EXPECT_EQ(MutagenTags(file),
              u"OggFLAC [('artist', ['Peer']), ('title', ['Tïtle ✓']), ('tracknumber', ['3'])]"_s);
    EXPECT_EQ(DecodedMd5(file), md5);

    // Grown past the padding flac left: the file is rewritten.
    tags::TFlacTag big;
    ASSERT_EQ(big.LoadFromFile(file), 0);
    big.AddTag(u"LYRICS"_s)->SetAsText(QString(20000, u'a'));
    ASSERT_EQ(big.SaveToFile(file), 0);
    ExpectPeersAccept(file);
    EXPECT_EQ(DecodedMd5(file), md5);

    // The strip works on the file as the last save left it, with a comment packet of over 20000
    // bytes spread over several pages.
    ASSERT_EQ(tags::StripFlacTagsFromFile(file, 0), 0);
    ExpectPeersAccept(file);
    EXPECT_EQ(MutagenTags(file), u"OggFLAC []"_s);
    EXPECT_EQ(DecodedMd5(file), md5);
}

TEST(OggFlac, AMetadataPageMoreRenumbersTheAudioPagesEvenWhenTheBytesFit)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.oga"_s, OggFlac(6000));
    tags::TFlacTag tag;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    // The comments grow by 4 + 8 + 4500 = 4512 bytes to 4556, which is 4335 + 221 and needs two
    // pages. The 6000 bytes of padding could take the growth, but the extra page moves the audio
    // from number 5 to 6, so its pages need new numbers and checksums.
    tag.AddTag(u"COMMENT"_s)->SetAsText(QString(4500, u'c'));
    ASSERT_EQ(tag.SaveToFile(file), 0);
    // Mapping, comments over 2 pages, picture, application, padding, then the audio from number 6.
    const std::vector<TPage> pages = Pages(FileBytes(file));
    ASSERT_EQ(pages.size(), 9u);
    EXPECT_EQ(pages[2].Flags, 1);
    EXPECT_EQ(pages[6].Data, S("audio0"));
    tags::TFlacTag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_EQ(back.Count(), 3);
}

TEST(OggFlac, AFailedRewriteLeavesTheFileAsItWas)
{
    const struct {
        tags::TFileStep Failing;
        int Result;
    } cases[] = {
        {tags::TFileStep::Create, tags::FLACLIBRARY_ERROR_WRITING_FILE},
        {tags::TFileStep::Write, tags::FLACLIBRARY_ERROR},
        {tags::TFileStep::Rename, tags::FLACLIBRARY_ERROR_WRITING_FILE},
    };
    for (const auto& c : cases) {
        testing_support::TempDir dir;
        const Bytes original = OggFlac(10);
        const QString file = WriteFile(dir, u"a.oga"_s, original);
        tags::TFlacTag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        // Forced, so that the save goes through a new file, where these steps can fail.
        tag.ForceReWrite = true;
        {
            // The inner scope ends the guard before the file and its folder are looked at.
            TFaultGuard fault(c.Failing);
            EXPECT_EQ(tag.SaveToFile(file), c.Result) << int(c.Failing);
        }
        EXPECT_EQ(FileBytes(file), original) << int(c.Failing);
        EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files), QStringList{u"a.oga"_s}) << int(c.Failing);
    }
}

// A file its owner may not write is refused and left as it is, whether the change fits in place or not.
TEST(OggFlac, AFileItsOwnerMayNotWriteIsRefusedAndLeftAsItIs)
{
    // 10 characters add 4 + 6 + 10 = 20 bytes, which the padding of 1000 can take; 5000 add 5010,
    // which it cannot.
    for (const int added : {10, 5000}) {
        SCOPED_TRACE(added);
        testing_support::TempDir dir;
        const Bytes original = OggFlac(1000);
        const QString file = WriteFile(dir, u"r.oga"_s, original);
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
        tags::TFlacTag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        tag.AddTag(u"GENRE"_s)->SetAsText(QString(added, u'j'));
        EXPECT_EQ(tag.SaveToFile(file), tags::FLACLIBRARY_ERROR_OPENING_FILE);
        EXPECT_EQ(FileBytes(file), original);
        // Hidden files are listed too, so a leftover whose name starts with a dot would show.
        EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden), QStringList{u"r.oga"_s});
    }
}
