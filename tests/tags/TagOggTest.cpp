// tests/tags/TagOggTest.cpp: Ogg pages (CRC, lacing, size prediction, renumbering), the Vorbis, Opus and
// Theora comment headers (loading, pictures, saving in place and through a new file, stripping), the
// front's Ogg converters, and files made and checked by oggenc, opusenc, ogginfo, opusinfo, ffmpeg and
// mutagen.
#include "tags/TagOggVorbisAndOpus.h"
#include "tags/Tags.h"

#include "rtl/Classes.h"
#include "rtl/Files.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <stdexcept>


using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

// One page of a stream, checksummed; packets are laced whole unless Open (the last one goes on).
Bytes Page(int Serial, int Number, int Flags, const std::vector<Bytes>& Packets, bool Open = false, int64_t Granule = 0)
{
    Bytes lacing, data;
    for (size_t i = 0; i < Packets.size(); ++i) {
        size_t n = Packets[i].size();
        for (; n >= 255; n -= 255) lacing.push_back(255);
        // With Open, a last packet whose length is a multiple of 255 gets no closing 0 and so goes
        // on in the next page: 4335 bytes give 17 values of 255, and an 18th of 0 when the packet
        // is whole. With any other length the remainder is written all the same and ends the
        // packet.
        if (n > 0 || !(Open && i + 1 == Packets.size())) lacing.push_back(uint8_t(n));
        data = Cat({data, Packets[i]});
    }
    // Bytes 22 to 25 are zero while the CRC is taken and then receive it, lowest byte first.
    Bytes page = Cat({S("OggS"), B({0, Flags}), LE64(uint64_t(Granule)), LE32(uint32_t(Serial)), LE32(uint32_t(Number)),
                      LE32(0), B({int(lacing.size())}), lacing, data});
    const uint32_t crc = tags::OggCRCUpdate(0, page.data(), int64_t(page.size()));
    for (int i = 0; i < 4; ++i) page[size_t(22 + i)] = uint8_t(crc >> (8 * i));
    return page;
}

// The vendor and each comment stand behind a little-endian 32-bit length. The caller puts the
// packet's signature in front and, for Vorbis, a framing byte behind.
Bytes CommentList(const std::string& Vendor, const std::vector<std::string>& Comments)
{
    Bytes b = Cat({LE32(uint32_t(Vendor.size())), S(Vendor), LE32(uint32_t(Comments.size()))});
    for (const auto& c : Comments) b = Cat({b, LE32(uint32_t(c.size())), S(c)});
    return b;
}

// Version 1, two channels, pre-skip 312, input rate 48000, gain 0 and mapping family 0. The packet
// is 19 bytes, so its page is 27 + 1 + 19 = 47 bytes and the comment page of an OpusFile starts at
// offset 47.
Bytes OpusHead() { return Cat({S("OpusHead"), B({1, 2}), LE16(312), LE32(48000), LE16(0), B({0})}); }
// Nominal is in bit/s and stands between the maximum and the minimum rate, which are 0 for not
// set. 0xB8 holds the two block sizes as powers of two, 256 and 2048, and the final 1 is the
// framing byte.
Bytes VorbisHead(int32_t Nominal = 128000)
{
    return Cat({B({1}), S("vorbis"), LE32(0), B({2}), LE32(44100), LE32(0), LE32(uint32_t(Nominal)), LE32(0), B({0xB8, 1})});
}
// Size counts the 7 bytes of type and signature, so it must be at least 7; the rest is filler.
Bytes VorbisSetup(size_t Size) { return Cat({B({5}), S("vorbis"), Bytes(Size - 7, 0x5A)}); }

// The audio pages are 27 + 1 + 16 = 44 and 27 + 1 + 9 = 37 bytes. LastGranule is the end position
// at 48 kHz, so 960000 means 20 seconds. Tests that compare the last 60 bytes cover the whole last
// page and 23 bytes of the one before, its checksum included.
Bytes OpusFile(const std::vector<std::string>& Comments, int64_t LastGranule = 960000)
{
    return Cat({Page(7, 0, 2, {OpusHead()}), Page(7, 1, 0, {Cat({S("OpusTags"), CommentList("x", Comments)})}),
                Page(7, 2, 0, {S("audio packet one")}, false, 480000), Page(7, 3, 4, {S("audio two")}, false, LastGranule)});
}

// The comments and the setup header share page 1, so a new comment length moves the setup header
// too. The last granule, 88200 at 44100 Hz, makes two seconds.
Bytes VorbisFile(const std::vector<std::string>& Comments, size_t SetupSize = 300)
{
    const Bytes comment = Cat({B({3}), S("vorbis"), CommentList("Xiph", Comments), B({1})});
    return Cat({Page(9, 0, 2, {VorbisHead()}), Page(9, 1, 0, {comment, VorbisSetup(SetupSize)}),
                Page(9, 2, 0, {S("audio")}, false, 44100), Page(9, 3, 4, {S("end")}, false, 88200)});
}

struct TPageInfo {
    int Serial, Number, Flags;
    Bytes Lacing;
    bool CRCOk;
    size_t Size;
};

// Serials, numbers and checksums are handed back unchecked, since a file may interleave several
// streams. The walk ends where no capture pattern with a whole header follows, and bytes left over
// there fail the test.
std::vector<TPageInfo> Pages(const Bytes& File)
{
    std::vector<TPageInfo> out;
    size_t at = 0;
    while (at + 27 <= File.size() && std::equal(File.begin() + ptrdiff_t(at), File.begin() + ptrdiff_t(at + 4), "OggS")) {
        const int segs = File[at + 26];
        size_t data = 0;
        for (int i = 0; i < segs; ++i) data += File[at + 27 + size_t(i)];
        const size_t size = 27 + size_t(segs) + data;
        Bytes page(File.begin() + ptrdiff_t(at), File.begin() + ptrdiff_t(at + size));
        auto le = [&](size_t o) { return uint32_t(page[o]) | uint32_t(page[o + 1]) << 8 | uint32_t(page[o + 2]) << 16 | uint32_t(page[o + 3]) << 24; };
        const uint32_t stored = le(22);
        std::fill(page.begin() + 22, page.begin() + 26, 0);
        out.push_back({int(le(14)), int(le(18)), page[5], Bytes(page.begin() + 27, page.begin() + 27 + segs),
                       tags::OggCRCUpdate(0, page.data(), int64_t(page.size())) == stored, size});
        at += size;
    }
    EXPECT_EQ(at, File.size()) << "bytes that are no page";
    return out;
}

// A tag object set up as a TOGGStream template for serial 5.
tags::TOGGStream Template()
{
    // The constructor reads this page's header, and pages wrapped later take their serial from it.
    rtl::TMemoryStream first;
    Fill(first, Page(5, 0, 2, {S("x")}));
    return tags::TOGGStream(&first);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pages

TEST(OggPages, ChecksumIsTheOggCrc)
{
    // CRC-32 of polynomial 0x04C11DB7, MSB first, initial 0, no final XOR: the check value of "123456789".
    EXPECT_EQ(tags::OggCRCUpdate(0, "123456789", 9), 0x89A1897Fu);
    // The CRC can be taken in pieces: the result for "1234" is the start value for "56789".
    EXPECT_EQ(tags::OggCRCUpdate(tags::OggCRCUpdate(0, "1234", 4), "56789", 5), 0x89A1897Fu);

    // The first page of a file opusenc made (serial 1234): its checksum field holds 0x2F1F1B19.
    Bytes page = {0x4f, 0x67, 0x67, 0x53, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xd2, 0x04,
                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x13, 0x4f, 0x70, 0x75, 0x73,
                  0x48, 0x65, 0x61, 0x64, 0x01, 0x01, 0x38, 0x01, 0x44, 0xac, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Bytes 22 to 25 of the array are zero, as the calculation needs them.
    EXPECT_EQ(tags::OggCRCUpdate(0, page.data(), int64_t(page.size())), 0x2F1F1B19u);
    rtl::TMemoryStream stream;
    Fill(stream, page);
    tags::TOggHeader header;
    header.ReadHeader(page.data());
    // The lacing values are put into the header by hand from offset 27; this page has one, 0x13
    // for its 19 bytes.
    std::copy_n(page.begin() + 27, header.Segments, header.LacingValues);
    ASSERT_TRUE(tags::SetOggPageCRC(stream, header));
    const Bytes stamped = Contents(stream);
    // The field is stored lowest byte first, so 0x2F1F1B19 becomes 19 1B 1F 2F.
    EXPECT_EQ(Bytes(stamped.begin() + 22, stamped.begin() + 26), (Bytes{0x19, 0x1b, 0x1f, 0x2f}));
}

// Size is the length of all the data and First the part of it that is the first packet: 100 and
// 3100 mean packets of 100 and 3000 bytes. Open leaves out the closing 0 of a last packet that
// fills its segments. Empty data is expected to give no page at all.
struct TWrapCase {
    const char* Name;
    int32_t First;    // bytes of the first packet; -1: one packet
    int32_t Size;
    bool Open;
    std::vector<std::vector<int>> Lacing;   // per page
};

class OggWrapTable : public ::testing::TestWithParam<TWrapCase> {};

// Every page carries the template's serial, numbers from the start, granule 0, the continued flag
// when the page before ended inside a packet, and a checksum; the prediction is the written size.
TEST_P(OggWrapTable, LacesPagesAndPredictsTheirSize)
{
    const TWrapCase& c = GetParam();
    tags::TOGGStream pages = Template();
    // The two-packet call takes no start number, so its pages go on from the template's
    // PageNumber; the one-packet call gets the same 3 as an argument.
    pages.FirstOGGHeader.PageNumber = 3;
    Bytes data(size_t(c.Size));
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    rtl::TMemoryStream in, out;
    Fill(in, data);
    const int32_t n = c.First < 0 ? pages.CreateTagStream(in, out, 3) : pages.CreateTagStreamVorbis(c.First, in, out, c.Open);
    const int32_t predicted = c.First < 0 ? pages.CalculateWrappedStreamSize(c.Size)
                                          : pages.CalculateWrappedStreamSizeVorbis(c.First, c.Size, c.Open);
    EXPECT_EQ(predicted, out.Size());
    const Bytes written = Contents(out);
    const auto info = Pages(written);
    ASSERT_EQ(int(info.size()), n);
    ASSERT_EQ(info.size(), c.Lacing.size());
    bool continued = false;
    size_t dataAt = 0;
    for (size_t i = 0; i < info.size(); ++i) {
        std::vector<int> lacing(info[i].Lacing.begin(), info[i].Lacing.end());
        EXPECT_EQ(lacing, c.Lacing[i]) << "page " << i;
        EXPECT_EQ(info[i].Serial, 5);
        EXPECT_EQ(info[i].Number, int(3 + i));
        EXPECT_EQ(info[i].Flags, continued ? 1 : 0) << "page " << i;
        EXPECT_TRUE(info[i].CRCOk);
        // A last lacing value of 255 means that the packet goes on, so the next page must have
        // flag 1. After a lower value, 0 included, it must not.
        continued = !lacing.empty() && lacing.back() == 255;
        dataAt += info[i].Size - 27 - lacing.size();
    }
    EXPECT_EQ(dataAt, data.size());
}

// Count times Value, then Tail: Repeat(255, 17, {0}) is one page with a packet of 4335 bytes that
// ends there.
std::vector<int> Repeat(int Value, int Count, std::vector<int> Tail = {})
{
    std::vector<int> v(size_t(Count), Value);
    v.insert(v.end(), Tail.begin(), Tail.end());
    return v;
}

std::vector<int> Cat2(std::vector<int> A, const std::vector<int>& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// A page closes after 17 values of 255 (4335 bytes) when the first packet has more to come: 4336
// bytes give a second page with the value 1, and 5000 leave 665 = 255 + 255 + 155. Exactly 4335
// bytes stay on one page with an 18th value of 0. In TwoPackets the second packet of 3000 bytes is
// 11 times 255 and 195.
INSTANTIATE_TEST_SUITE_P(Cases, OggWrapTable, ::testing::Values(
    TWrapCase{"Empty", -1, 0, false, {}},
    TWrapCase{"Small", -1, 100, false, {{100}}},
    TWrapCase{"TwoSegments", -1, 300, false, {{255, 45}}},
    // A whole number of segments is closed with a lacing value of 0.
    TWrapCase{"OneWholeSegment", -1, 255, false, {{255, 0}}},
    TWrapCase{"FullPageExactly", -1, 4335, false, {Repeat(255, 17, {0})}},
    TWrapCase{"OneByteOver", -1, 4336, false, {Repeat(255, 17), {1}}},
    TWrapCase{"FiveThousand", -1, 5000, false, {Repeat(255, 17), {255, 255, 155}}},
    TWrapCase{"TwoPackets", 100, 3100, false, {Cat2({100}, Repeat(255, 11, {195}))}},
    TWrapCase{"TwoPacketsFirstWhole", 510, 610, false, {{255, 255, 0, 100}}},
    TWrapCase{"SecondWholeClosed", 10, 520, false, {{10, 255, 255, 0}}},
    // The start of a setup header whose rest follows in the unchanged pages stays open.
    TWrapCase{"SecondWholeOpen", 10, 520, true, {{10, 255, 255}}},
    TWrapCase{"FirstOverAPage", 5000, 5100, false, {Repeat(255, 17), {255, 255, 155, 100}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(OggPages, MoreThan255LacingValuesGoOnInAContinuedPage)
{
    // 100 bytes, then 70000 = 274·255 + 130 bytes: 1 + 275 lacing values, over two pages.
    tags::TOGGStream pages = Template();
    Bytes data(70100, 1);
    rtl::TMemoryStream in, out;
    Fill(in, data);
    // The second packet is not cut at 17 segments. The first page is filled to 255 values, the 100
    // and 254 times 255; the other 20 times 255 and the closing 130 go to the next page.
    ASSERT_EQ(pages.CreateTagStreamVorbis(100, in, out), 2);
    const auto info = Pages(Contents(out));
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0].Lacing.size(), 255u);
    EXPECT_EQ(info[0].Lacing[0], 100);
    EXPECT_EQ(info[1].Lacing.size(), 21u);
    EXPECT_EQ(info[1].Lacing.back(), 130);
    EXPECT_EQ(info[1].Flags, 1);
}

TEST(OggPages, PredictionsEqualWrittenSizesForEveryCommentSize)
{
    tags::TOGGStream pages = Template();
    // The step is 37, but only 1 from a size whose remainder by 255 is 254 or 0. Where the walk
    // lands on the end of a segment it so takes the next size as well, and that is where the
    // closing 0 comes and goes.
    for (int32_t size = 0; size <= 20000; size += (size % 255 == 254 || size % 255 == 0) ? 1 : 37) {
        Bytes data(size_t(size), 0x41);
        // -1 asks for the one-packet form. size - 255 leaves a second packet of exactly one
        // segment and 255 makes the first one so; the closing 0 behind such a packet is what a
        // prediction must count.
        for (int32_t first : {-1, size / 3, size - 255, 255}) {
            for (bool open : {false, true}) {
                // Left out are an empty first packet, a first packet longer than the data and an
                // open one-packet form. Below 255 bytes, size - 255 is negative and repeats the
                // one-packet check.
                if (first == 0 || first > size || (first < 0 && open)) continue;
                rtl::TMemoryStream in, out;
                Fill(in, data);
                if (first < 0) {
                    pages.CreateTagStream(in, out, 1);
                    ASSERT_EQ(pages.CalculateWrappedStreamSize(size), out.Size()) << size;
                } else {
                    pages.CreateTagStreamVorbis(first, in, out, open);
                    ASSERT_EQ(pages.CalculateWrappedStreamSizeVorbis(first, size, open), out.Size()) << size << " " << first;
                }
            }
        }
    }
}

TEST(OggPages, ReadingStopsAtAnythingButAWholePage)
{
    const Bytes page = Page(1, 0, 0, {S("abc")});
    rtl::TMemoryStream file, out;
    tags::TOggHeader header;

    // Four bytes stand before the page. The reader does not search ahead for the next capture
    // pattern; it refuses, and the position is still 0.
    Fill(file, Cat({S("junk"), page}));
    tags::TOGGStream junk(&file);
    EXPECT_FALSE(junk.GetNextPageHeader(header, &out));
    EXPECT_EQ(file.Position(), 0);

    // A refused page must leave nothing in the output and the position at the page's start, so
    // that a caller never gets half a page.
    Fill(file, Bytes(page.begin(), page.end() - 1));   // one data byte short
    tags::TOGGStream cut(&file);
    EXPECT_FALSE(cut.GetNextPage(out));
    EXPECT_FALSE(cut.GetNextPageData(out));
    EXPECT_EQ(out.Size(), 0);
    EXPECT_EQ(file.Position(), 0);

    // The result tells whether there was a page, not whether it held data. LastPageQueried is 2
    // after two pages that both carry the number 0, so it counts pages and does not repeat their
    // numbers.
    Fill(file, Cat({Page(1, 0, 0, {Bytes()}), page}));   // an empty packet: one lacing value of 0
    tags::TOGGStream empty(&file);
    EXPECT_TRUE(empty.GetNextPageData(out));
    EXPECT_EQ(out.Size(), 0);
    EXPECT_TRUE(empty.GetNextPageData(out));
    EXPECT_EQ(Contents(out), S("abc"));
    EXPECT_EQ(empty.LastPageQueried, 2);
    EXPECT_FALSE(empty.GetNextPageData(out));   // the end
}

namespace {

// A stream that takes no bytes: every WriteBuffer into it throws.
class TFullStream : public rtl::TMemoryStream {
public:
    int64_t Write(const void*, int64_t) override { return 0; }
};

// A stream whose every read fails, as a file on a lost device does.
class TUnreadableStream : public rtl::TMemoryStream {
public:
    int64_t Read(void*, int64_t) override { throw std::runtime_error("read error"); }
};

} // namespace

TEST(OggPages, AnOutputThatFailsGivesNoPageAndAPageOnlyWhenWhole)
{
    const Bytes page = Page(1, 0, 0, {S("abc")});
    rtl::TMemoryStream file, whole;
    TFullStream full;
    tags::TOggHeader header;
    Fill(file, page);
    tags::TOGGStream pages(&file);
    EXPECT_FALSE(pages.GetNextPage(full));
    // Rewound before each call, so that a failure comes from the output and not from a missing
    // page.
    file.SetPosition(0);
    EXPECT_FALSE(pages.GetNextPageData(full));
    file.SetPosition(0);
    EXPECT_FALSE(pages.GetNextPageHeader(header, &full));
    file.SetPosition(0);
    ASSERT_TRUE(pages.GetNextPage(whole));
    EXPECT_EQ(Contents(whole), page);

    rtl::TMemoryStream packet;
    Fill(packet, S("a comment packet"));
    // The result is the number of pages written, so a failed output gives 0. Empty data gives 0 as
    // well (the Empty case above), so 0 alone does not prove an error.
    EXPECT_EQ(pages.CreateTagStream(packet, full, 1), 0);
    packet.SetPosition(0);
    EXPECT_EQ(pages.CreateTagStreamVorbis(4, packet, full), 0);

    // Fewer bytes than a page header: the capture pattern is still seen.
    Fill(file, S("OggS\x00"));
    EXPECT_TRUE(tags::TOGGStream(&file).FirstOGGHeader.HasCapturePattern());
}

TEST(OggPages, RenumberingChangesOnlyTheGivenStream)
{
    const Bytes other = Page(2, 40, 0, {S("other stream")});
    const Bytes source = Cat({Page(1, 5, 0, {S("a")}), other, Page(1, 6, 0, {S("b")}), S("trailing")});
    // ReNumberPages numbers the stream's pages on from its first argument, here 10 and 11.
    // ReNumberPagesTheora adds the argument to each number instead: 5 and 6 become 8 and 9.
    for (bool consecutive : {true, false}) {
        rtl::TMemoryStream in, out;
        Fill(in, source);
        tags::TOGGStream pages(&in);
        ASSERT_TRUE(consecutive ? pages.ReNumberPages(10, in, out, 1) : pages.ReNumberPagesTheora(3, in, out, 1));
        const Bytes result = Contents(out);
        ASSERT_EQ(result.size(), source.size());
        // The expected pages are built by Page, so they include new checksums for the changed
        // numbers. The other stream's page and the trailing bytes must come through as they were.
        const Bytes expected = consecutive ? Cat({Page(1, 10, 0, {S("a")}), other, Page(1, 11, 0, {S("b")}), S("trailing")})
                                           : Cat({Page(1, 8, 0, {S("a")}), other, Page(1, 9, 0, {S("b")}), S("trailing")});
        EXPECT_EQ(result, expected) << consecutive;
    }
}

// ---------------------------------------------------------------------------------------------
// Comment headers

TEST(OggTag, LoadsOpusCommentsWithUpperCaseNames)
{
    rtl::TMemoryStream file;
    // Four entries go in and three come out: the one without an equals sign is dropped. A=B=C is
    // split at the first sign only, into A and B=C. Lookups ignore case, so Title and title find
    // the same frame.
    Fill(file, OpusFile({"title=Abc", "no equals sign", "A=B=C", "METADATA_BLOCK_PICTURE=AAAA"}));
    tags::TOpusTag tag;
    tag.ParsePlayTime = true;
    ASSERT_EQ(tag.LoadFromStream(file), 0);
    EXPECT_TRUE(tag.Loaded);
    EXPECT_EQ(tag.Format, tags::ofOpus);
    EXPECT_EQ(tag.VendorString, u"x"_s);
    ASSERT_EQ(tag.Count(), 3);
    EXPECT_EQ(tag.FrameExists(u"Title"_s), 0);
    EXPECT_EQ(tag.ReadFrameByNameAsText(u"title"_s), u"Abc"_s);
    EXPECT_EQ(tag.Frames[1]->Name, u"A"_s);
    EXPECT_EQ(tag.Frames[1]->GetAsText(), u"B=C"_s);
    EXPECT_EQ(tag.Frames[2]->Format, tags::otffCoverArt);
    EXPECT_EQ(tag.Info.OpusParameters.ChannelCount, 2);
    EXPECT_EQ(tag.Info.OpusParameters.SampleRate, 48000u);
    EXPECT_EQ(tag.Info.SampleCount, 960000);
    // 960000 / 48000 = 20; the pre-skip of 312 in the identification header is not taken off.
    EXPECT_DOUBLE_EQ(tag.Info.PlayTime, 20.0);
    EXPECT_EQ(tag.Info.SPagePos, 47);
}

TEST(OggTag, OpusBitRateFromTheBytesAfterTheCommentsOrOnlyTheirPacketData)
{
    // 20 ms of audio in two pages of 44 and 37 bytes that carry 25 bytes of packets.
    rtl::TMemoryStream file;
    Fill(file, OpusFile({"A=b"}, 960));
    tags::TOpusTag tag;
    tag.ParsePlayTime = true;
    ASSERT_EQ(tag.LoadFromStream(file), 0);
    EXPECT_DOUBLE_EQ(tag.Info.PlayTime, 0.02);
    // 81 bytes are 648 bits in 0.02 s, or 32400 bit/s, given in whole kbit/s. The deep scan leaves
    // out page headers and lacing: 25 bytes are 200 bits, or 10000 bit/s.
    EXPECT_EQ(tag.Info.BitRate, 32);   // 81 bytes: 32.4 kbit/s
    tag.DeepOpusBitRateScan = true;
    ASSERT_EQ(tag.LoadFromStream(file), 0);
    EXPECT_EQ(tag.Info.BitRate, 10);   // 25 bytes
}

TEST(OggTag, VorbisPlayTimeAndBitRate)
{
    rtl::TMemoryStream file;
    Fill(file, VorbisFile({"ARTIST=a"}));
    tags::TOpusTag tag;
    ASSERT_EQ(tag.LoadFromStream(file), 0);
    EXPECT_EQ(tag.Info.PlayTime, 0);   // not asked for

    tag.ParsePlayTime = true;
    ASSERT_EQ(tag.LoadFromStream(file), 0);
    EXPECT_DOUBLE_EQ(tag.Info.PlayTime, 2.0);   // granule 88200 at 44.1 kHz
    // This is the nominal rate of the identification header in kbit/s; the few hundred bytes of
    // this file over two seconds would give far less.
    EXPECT_EQ(tag.Info.BitRate, 128);

    // Without a granule position the nominal rate (bit/s) gives the time: bytes * 8 / rate.
    Bytes noGranule = VorbisFile({"ARTIST=a"});
    // The new last page has the same length but granule 0. The page before it still carries 44100,
    // and that value is not used in its place.
    Bytes last = Page(9, 3, 4, {S("end")}, false, 0);
    noGranule.resize(noGranule.size() - last.size());
    noGranule = Cat({noGranule, last});
    Fill(file, noGranule);
    ASSERT_EQ(tag.LoadFromStream(file), 0);
    EXPECT_DOUBLE_EQ(tag.Info.PlayTime, double(noGranule.size()) * 8 / 128000);
}

TEST(OggTag, VorbisKeepsTheSetupHeaderThatFollowsTheComments)
{
    rtl::TMemoryStream file;
    Fill(file, VorbisFile({"ARTIST=a"}, 400));
    tags::TOpusTag tag;
    ASSERT_EQ(tag.LoadFromStream(file), 0);
    EXPECT_EQ(tag.Format, tags::ofVorbis);
    // VorbisData must hold the setup packet alone, byte for byte, because a save puts it back
    // behind the new comments.
    EXPECT_EQ(Contents(tag.VorbisData), VorbisSetup(400));
}

// Zeros after the framing byte are no setup header, also when they run to the end of a page whose data
// fills its buffer to the last byte (8 KiB, the size the buffer grows by).
TEST(OggTag, VorbisZerosAfterTheFramingByteRunToThePageEnd)
{
    Bytes comment = Cat({B({3}), S("vorbis"), CommentList("Xiph", {"ARTIST=a"}), B({1})});
    // The real packet is 32 bytes; the zeros fill it up to 8192. The setup header has a page of
    // its own here, and since it does not share the comment's last page it must not turn up in
    // VorbisData.
    comment.resize(8192, 0);
    rtl::TMemoryStream file;
    Fill(file, Cat({Page(9, 0, 2, {VorbisHead()}), Page(9, 1, 0, {comment}), Page(9, 2, 0, {VorbisSetup(300)}),
                    Page(9, 3, 4, {S("audio")}, false, 44100)}));
    tags::TOpusTag tag;
    ASSERT_EQ(tag.LoadFromStream(file), 0);
    EXPECT_EQ(tag.ReadFrameByNameAsText(u"artist"_s), u"a"_s);
    EXPECT_EQ(tag.VorbisData.Size(), 0);
}

TEST(OggTag, CommentsSpreadOverPagesAndOtherStreamsBetween)
{
    // A Theora comment header over two pages with a page of another stream between them.
    const Bytes comment = Cat({B({0x81}), S("theora"), CommentList("v", {"TITLE=" + std::string(5000, 't'), "ARTIST=b"})});
    const Bytes setup = Cat({B({0x82}), S("theora"), Bytes(20, 1)});
    // The comment packet is 7 + 5 + 4 + 5010 + 12 = 5038 bytes: 4335 on its first page, which are
    // 17 full segments left open, and 703 on the next with the continued flag. The halves have to
    // be joined by serial number; plain page order would mix in the other stream's text.
    const Bytes split1(comment.begin(), comment.begin() + 4335), split2(comment.begin() + 4335, comment.end());
    const Bytes other = Page(2, 1, 0, {S("vorbis comment of the other stream")});
    const Bytes file = Cat({Page(1, 0, 2, {Cat({B({0x80}), S("theora"), Bytes(20, 0)})}), Page(2, 0, 2, {VorbisHead()}),
                            Page(1, 1, 0, {split1}, true), other, Page(1, 2, 1, {split2, setup}), Page(1, 3, 0, {S("frame")}),
                            Page(2, 2, 0, {S("sound")})});
    rtl::TMemoryStream stream;
    Fill(stream, file);
    tags::TOpusTag tag;
    ASSERT_EQ(tag.LoadFromStream(stream), 0);
    EXPECT_EQ(tag.Format, tags::ofTheora);
    EXPECT_EQ(tag.ReadFrameByNameAsText(u"artist"_s), u"b"_s);
    EXPECT_EQ(tag.ReadFrameByNameAsText(u"title"_s).size(), 5000);
    EXPECT_EQ(Contents(tag.VorbisData), setup);

    // Saved with a short title: one comment page, the other stream's pages unchanged, the Theora pages
    // after it numbered on from the new header.
    tag.SetTextFrameText(u"TITLE"_s, u"short"_s);
    ASSERT_EQ(tag.SaveToStream(stream), 0);
    const Bytes saved = Contents(stream);
    const auto pages = Pages(saved);
    std::vector<std::pair<int, int>> numbers;
    for (const auto& p : pages) {
        EXPECT_TRUE(p.CRCOk);
        numbers.emplace_back(p.Serial, p.Number);
    }
    // The Theora stream loses a page, so its frame page goes from number 3 to 2, while stream 2
    // keeps 0, 1 and 2. The page that lay inside the old comment packet now follows the new one.
    EXPECT_EQ(numbers, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    EXPECT_NE(std::search(saved.begin(), saved.end(), other.begin(), other.end()), saved.end());
    tags::TOpusTag back;
    ASSERT_EQ(back.LoadFromStream(stream), 0);
    EXPECT_EQ(back.ReadFrameByNameAsText(u"TITLE"_s), u"short"_s);
    EXPECT_EQ(Contents(back.VorbisData), setup);
}

TEST(OggTag, TruncatedOrFalseLengthsFailTheLoad)
{
    const Bytes good = OpusFile({"A=b"});
    // A vendor length close to 2^32 with one byte behind it; added to a position in 32 bits it
    // would wrap round.
    Bytes huge = Cat({Page(7, 0, 2, {OpusHead()}), Page(7, 1, 0, {Cat({S("OpusTags"), LE32(0xFFFFFFF0u), S("x")})})});
    // A count of 0x7FFFFFFF comments with none behind it: the load must fail at the packet's end
    // and not trust the count.
    Bytes count = Cat({Page(7, 0, 2, {OpusHead()}), Page(7, 1, 0, {Cat({S("OpusTags"), LE32(0), LE32(0x7FFFFFFF)})})});
    Bytes noVendor = Cat({Page(7, 0, 2, {OpusHead()}), Page(7, 1, 0, {Cat({S("OpusTags"), B({1, 0})})})});
    // Cut at 60 bytes, the file holds its first page of 47 bytes and 13 bytes of the next header.
    for (const Bytes& bytes : {Bytes(good.begin(), good.begin() + 60), huge, count, noVendor, S("OggS")}) {
        rtl::TMemoryStream file;
        Fill(file, bytes);
        tags::TOpusTag tag;
        EXPECT_EQ(tag.LoadFromStream(file), tags::OPUSTAGLIBRARY_ERROR);
        EXPECT_FALSE(tag.Loaded);
    }
    // Read throws here, and the load must turn that into its error result instead of letting the
    // exception out.
    TUnreadableStream unreadable;
    Fill(unreadable, good);
    tags::TOpusTag tag;
    EXPECT_EQ(tag.LoadFromStream(unreadable), tags::OPUSTAGLIBRARY_ERROR);
    EXPECT_FALSE(tag.Loaded);
}

TEST(OggTag, TextListAndPictureForms)
{
    tags::TOpusTag tag;
    tags::TOpusTagFrame* list = tag.AddFrame(u"TIPL"_s);
    rtl::TStringList pairs;
    pairs.Add(u"A=1"_s);
    pairs.Add(u"B=2"_s);
    // Each pair is stored as two lines, name and then value, both ended with CR LF; GetAsList
    // joins them again with an equals sign.
    list->SetAsList(pairs);
    EXPECT_EQ(Contents(list->Stream), S("A\r\n1\r\nB\r\n2\r\n"));
    rtl::TStringList back;
    EXPECT_TRUE(list->GetAsList(back));
    EXPECT_EQ(back.Text(), pairs.Text());

    rtl::TMemoryStream picture;
    // 8 bytes of signature and 1528 of filler make the 1536 that SizeOfPictureData gives back
    // below.
    Fill(picture, Cat({B({0x89}), S("PNG\r\n\x1a\n"), Bytes(1528, 7)}));
    tags::TOpusVorbisCoverArtInfo info;
    info.PictureType = 4;
    info.MIMEType = u"Image/PNG"_s;
    info.Description = u"Vorderseite ü"_s;
    info.Width = 10;
    info.Height = 20;
    const int index = tag.AddCoverArtFrame(&picture, info);
    ASSERT_EQ(index, 1);
    EXPECT_EQ(tag.Frames[1]->GetAsText().left(17), u"COVER ART BINARY "_s);

    rtl::TMemoryStream out;
    tags::TOpusVorbisCoverArtInfo read;
    ASSERT_TRUE(tag.GetCoverArtFromFrame(index, out, read));
    EXPECT_EQ(Contents(out), Contents(picture));
    EXPECT_EQ(read.PictureType, 4u);
    // The MIME type went in as Image/PNG and comes back in lower case, while the description keeps
    // its capitals.
    EXPECT_EQ(read.MIMEType, u"image/png"_s);
    EXPECT_EQ(read.Description, u"Vorderseite ü"_s);
    EXPECT_EQ(read.Width, 10u);
    EXPECT_EQ(read.Height, 20u);
    EXPECT_EQ(read.SizeOfPictureData, 1536u);

    // Only the exact name holds a picture.
    tag.Frames[1]->Name = u"metadata_block_picture"_s;
    EXPECT_FALSE(tag.SetCoverArtFrame(1, &picture, info));
    EXPECT_FALSE(tag.GetCoverArtFromFrame(1, out, read));
    // A picture refused for its frame name leaves the info empty: the MIME type of the read before
    // is gone.
    EXPECT_EQ(read.MIMEType, u""_s);

    // A block whose data length claims more than it holds is refused.
    tags::TOpusTagFrame* bad = tag.AddFrame(u"METADATA_BLOCK_PICTURE"_s);
    const Bytes block = Cat({BE32(3), BE32(0), BE32(0), BE32(0), BE32(0), BE32(0), BE32(0), BE32(0x7FFFFFFF), S("ab")});
    const QByteArray text = QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())).toBase64();
    bad->Stream.WriteBuffer(text.constData(), text.size());
    // The text went straight into the frame's stream, past the call that builds a picture, so the
    // format has to be set by hand for the frame to count as one.
    bad->Format = tags::otffCoverArt;
    EXPECT_FALSE(tag.GetCoverArtFromFrame(2, out, read));

    // One cut right behind its MIME type is refused too, with the type and the MIME type it held (the
    // front's cover keeps them).
    tags::TOpusTagFrame* cut = tag.AddFrame(u"METADATA_BLOCK_PICTURE"_s);
    const Bytes cutBlock = Cat({BE32(3), BE32(9), S("image/png")});
    const QByteArray cutText = QByteArray(reinterpret_cast<const char*>(cutBlock.data()), qsizetype(cutBlock.size())).toBase64();
    cut->Stream.WriteBuffer(cutText.constData(), cutText.size());
    cut->Format = tags::otffCoverArt;
    EXPECT_FALSE(tag.GetCoverArtFromFrame(3, out, read));
    // Fields read before the break stay in the info, unlike the refusal by name above.
    EXPECT_EQ(read.PictureType, 3u);
    EXPECT_EQ(read.MIMEType, u"image/png"_s);
}

TEST(OggTag, PicturesOfEveryLengthAndPicturesInPaddedPiecesDecode)
{
    tags::TOpusTag tag;
    tags::TOpusVorbisCoverArtInfo info;
    info.MIMEType = u"image/png"_s;
    // Picture blocks of 3n, 3n + 1 and 3n + 2 bytes: no "=", "==" and "=" at the end of the text.
    for (size_t size : {0, 1, 2}) {
        rtl::TMemoryStream picture, out;
        Fill(picture, Bytes(size, 0xA5));
        const int index = tag.AddCoverArtFrame(&picture, info);
        ASSERT_GE(index, 0);
        ASSERT_TRUE(tag.GetCoverArtFromFrame(index, out, info)) << size;
        EXPECT_EQ(Contents(out), Bytes(size, 0xA5));
        TFullStream full;
        EXPECT_EQ(tag.GetCoverArtFromFrame(index, full, info), size == 0) << size;   // nothing to write fails nothing
    }
    // A text made of pieces encoded one by one: each "=" ends its piece's last group.
    const Bytes block = Cat({BE32(3), BE32(9), S("image/png"), BE32(0), BE32(0), BE32(0), BE32(0), BE32(0), BE32(2), S("ab")});
    auto base64 = [](const Bytes& Part) { return QByteArray(reinterpret_cast<const char*>(Part.data()), qsizetype(Part.size())).toBase64(); };
    // The first 4 bytes are a group of three and one left over, which makes 8 characters. A
    // decoder that stopped at the first "=" would get the picture type and nothing more.
    const QByteArray text = base64(Bytes(block.begin(), block.begin() + 4)) + base64(Bytes(block.begin() + 4, block.end()));
    ASSERT_EQ(text.indexOf('='), 6);   // "AAAAAw==" first
    tags::TOpusTagFrame* pieces = tag.AddFrame(u"METADATA_BLOCK_PICTURE"_s);
    pieces->Stream.WriteBuffer(text.constData(), text.size());
    pieces->Format = tags::otffCoverArt;
    rtl::TMemoryStream out;
    ASSERT_TRUE(tag.GetCoverArtFromFrame(tag.Count() - 1, out, info));
    EXPECT_EQ(Contents(out), S("ab"));
    EXPECT_EQ(info.PictureType, 3u);
}

TEST(OggTag, TagSizeIsThePacketSize)
{
    tags::TOpusTag tag;
    tag.Format = tags::ofOpus;
    tag.VendorString = u"x"_s;
    EXPECT_EQ(tag.AddTextFrame(u"A"_s, u"b"_s), 0);
    // 8 for OpusTags, 4 + 1 for the vendor, 4 for the count and 4 + 3 for A=b make 24, and
    // BuildTag must write exactly as many.
    EXPECT_EQ(tag.CalculateTagSize(true), 24);
    rtl::TMemoryStream packet;
    tag.BuildTag(packet, 0);
    EXPECT_EQ(packet.Size(), 24);
    tag.AddTextFrame(u"PADDING"_s, u"####"_s);
    // false leaves out the text of the padding comment; in full the comment would add 4 + 12
    // bytes.
    EXPECT_EQ(tag.CalculateTagSize(false), 24 + 4);   // its length field stays counted
}

// ---------------------------------------------------------------------------------------------
// Saving

namespace {

QStringList FolderEntries(const testing_support::TempDir& Dir)
{
    // Hidden files are included, so a temporary file left behind by a save would show in the
    // comparison.
    return QDir(Dir.QPath()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

std::vector<int> Numbers(const Bytes& File)
{
    std::vector<int> out;
    for (const auto& p : Pages(File)) {
        EXPECT_TRUE(p.CRCOk) << "page " << p.Number;
        out.push_back(p.Number);
    }
    return out;
}

} // namespace

// A leading ID3v2 tag whose size is no synchsafe number tells no end: the stream is taken where the
// masked size ends only where a page starts there, and saved behind the tag's bytes as they were; where
// none starts there, no stream is found and the file is left.
TEST(OggSave, BehindATagSizeThatIsNoSynchsafeNumberAStreamIsTakenOnlyWhereAPageStarts)
{
    Bytes same = Tag(3, 0, Frame3("TIT2", S("\x03Old")), 20);
    // A synchsafe size uses 7 bits of each byte. Bit 7 of the last byte breaks that rule, but
    // masking takes it off and the value is the same.
    same[9] |= 0x80;   // masks to the tag's own size
    Bytes over = same;
    // In the third size byte a 1 stands for 128, so the masked end lies 128 bytes into the stream.
    // Its pages begin at 0, 47, 105 and 149, so none starts there.
    over[8] = 1;       // masked, 128 bytes of the pages besides
    testing_support::TempDir dir;
    for (const Bytes& id3 : {same, over}) {
        const bool found = id3 == same;
        SCOPED_TRACE(found);
        const Bytes file = Cat({id3, OpusFile({"TITLE=abc"})});
        const QString path = WriteFile(dir, u"a.opus"_s, file);
        tags::TOpusTag tag;
        EXPECT_EQ(tag.LoadFromFile(path) == 0, found);
        // The save is tried after a failed load too and has to refuse by itself.
        tag.SetTextFrameText(u"TITLE"_s, u"New title"_s);
        EXPECT_EQ(tag.SaveToFile(path) == 0, found);
        const Bytes now = FileBytes(path);
        if (!found) {
            EXPECT_EQ(now, file);
            continue;
        }
        EXPECT_EQ(Bytes(now.begin(), now.begin() + int64_t(id3.size())), id3);
        tags::TOpusTag back;
        ASSERT_EQ(back.LoadFromFile(path), 0);
        EXPECT_EQ(back.ReadFrameByNameAsText(u"title"_s), u"New title"_s);
    }
}

TEST(OggSave, OpusWritesInPlaceOnlyOnAnExactFit)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.opus"_s, OpusFile({"TITLE=abc", "PADDING=###"}));
    const int64_t size = int64_t(FileBytes(file).size());
    tags::TOpusTag tag;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    // The padding comment takes 4 + 11 = 15 bytes, and the title grows from 3 to 18 characters,
    // also 15. With the one dropped for the other the packet keeps its length, so the old page can
    // be overwritten.
    tag.SetTextFrameText(u"TITLE"_s, u"abcdefghijklmnopqr"_s);   // takes the place of the padding comment
    ASSERT_EQ(tag.SaveToFile(file), 0);
    EXPECT_EQ(int64_t(FileBytes(file).size()), size);
    EXPECT_EQ(FolderEntries(dir), QStringList{u"a.opus"_s});
    EXPECT_EQ(Numbers(FileBytes(file)), (std::vector<int>{0, 1, 2, 3}));
    tags::TOpusTag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_EQ(back.Count(), 1);
    EXPECT_EQ(back.ReadFrameByNameAsText(u"title"_s), u"abcdefghijklmnopqr"_s);

    // Larger: through a new file, every page still numbered without a gap.
    back.SetTextFrameText(u"TITLE"_s, QString(9000, u'z'));
    ASSERT_EQ(back.SaveToFile(file), 0);
    EXPECT_EQ(Numbers(FileBytes(file)), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(FolderEntries(dir), QStringList{u"a.opus"_s});
}

TEST(OggSave, OpusGrowsAPaddingCommentToFillTheOldPage)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.opus"_s, OpusFile({"COMMENT=" + std::string(600, 'c')}));
    const Bytes before = FileBytes(file);
    tags::TOpusTag tag;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    tag.WritePadding = true;
    tag.PaddingSizeToWrite = 4096;
    // The comment loses 100 bytes. A padding comment needs 4 + 8 for its length and name, so 88
    // characters bring the packet back to its old size, well under the 4096 allowed.
    tag.SetTextFrameText(u"COMMENT"_s, QString(500, u'c'));
    ASSERT_EQ(tag.SaveToFile(file), 0);
    const Bytes after = FileBytes(file);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(FolderEntries(dir), QStringList{u"a.opus"_s});
    tags::TOpusTag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    const QString padding = back.ReadFrameByNameAsText(u"PADDING"_s);
    EXPECT_GT(padding.size(), 80);
    EXPECT_EQ(padding, QString(padding.size(), u'#'));
    EXPECT_EQ(Numbers(after), (std::vector<int>{0, 1, 2, 3}));
    // The audio pages are the same bytes.
    EXPECT_TRUE(std::equal(after.end() - 60, after.end(), before.end() - 60));
}

// A grown comment shrinks the padding comment to the exact old size; a padding comment larger than the
// padding to write, with no exact fit reachable by growing, is cut to the padding to write.
TEST(OggSave, OpusPaddingCommentShrinksToAnExactFitOrToThePaddingToWrite)
{
    struct Case {
        std::string Title;
        size_t Padding;
        int32_t ToWrite;
        QString NewTitle;
        qsizetype PaddingAfter;
        bool InPlace;
    };
    // In the first case the title grows by 10, so the padding goes from 50 to 40 and the size
    // stays. In the second the title shrinks by 5: an exact fit would take 205 characters, more
    // than the 100 to write, so the file gets smaller instead.
    const Case cases[] = {{"abc", 50, 4096, u"abcdefghijklm"_s, 40, true}, {"abcdefghijklm", 200, 100, u"abcdefgh"_s, 89, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        testing_support::TempDir dir;
        const QString file = WriteFile(dir, u"a.opus"_s, OpusFile({"TITLE=" + c.Title, "PADDING=" + std::string(c.Padding, '#')}));
        const Bytes before = FileBytes(file);
        tags::TOpusTag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        tag.WritePadding = true;
        tag.PaddingSizeToWrite = c.ToWrite;
        tag.SetTextFrameText(u"TITLE"_s, c.NewTitle);
        ASSERT_EQ(tag.SaveToFile(file), 0);
        const Bytes after = FileBytes(file);
        EXPECT_EQ(after.size() == before.size(), c.InPlace);
        EXPECT_TRUE(std::equal(after.end() - 60, after.end(), before.end() - 60));
        EXPECT_EQ(Numbers(after), (std::vector<int>{0, 1, 2, 3}));
        tags::TOpusTag back;
        ASSERT_EQ(back.LoadFromFile(file), 0);
        EXPECT_EQ(back.ReadFrameByNameAsText(u"PADDING"_s), QString(c.PaddingAfter, u'#'));
    }
}

TEST(OggSave, VorbisKeepsItsSetupHeaderOnTheLastCommentPage)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.ogg"_s, VorbisFile({"ARTIST=a"}, 3000));
    tags::TOpusTag tag;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    tag.SetTextFrameText(u"COMMENT"_s, QString(6000, u'v'));
    ASSERT_EQ(tag.SaveToFile(file), 0);
    const Bytes after = FileBytes(file);
    EXPECT_EQ(Numbers(after), (std::vector<int>{0, 1, 2, 3, 4}));
    tags::TOpusTag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_EQ(back.ReadFrameByNameAsText(u"comment"_s).size(), 6000);
    EXPECT_EQ(Contents(back.VorbisData), VorbisSetup(3000));
    // The setup header ends on the page that ends the comment packet, and is followed by the audio.
    const auto pages = Pages(after);
    // Page 1 takes 4335 bytes of the comment packet. Page 2 holds the rest and all 3000 bytes of
    // the setup header, although the two together are more than 4335: the limit that splits the
    // comments does not split the setup header.
    EXPECT_EQ(pages[2].Size, 27 + pages[2].Lacing.size() + size_t(back.CalculateTagSize(true) - 4335) + 3000);
    // A last value below 255 shows that the setup packet ends on this page, so the audio begins on
    // the next one.
    EXPECT_LT(pages[2].Lacing.back(), 255);
}

TEST(OggSave, RefusesFilesWithoutACommentHeaderAndKeepsThem)
{
    testing_support::TempDir dir;
    // These are whole Ogg pages with correct checksums, so the refusal has to come from the first
    // packet's signature.
    const Bytes junk = Cat({Page(1, 0, 2, {S("Speex   ")}), Page(1, 1, 0, {S("whatever")})});
    const QString file = WriteFile(dir, u"a.ogg"_s, junk);
    tags::TOpusTag tag;
    tag.AddTextFrame(u"A"_s, u"b"_s);
    EXPECT_EQ(tag.SaveToFile(file), tags::OPUSTAGLIBRARY_ERROR_NOT_SUPPORTED_FORMAT);
    EXPECT_EQ(FileBytes(file), junk);
    EXPECT_EQ(tag.SaveToFile(dir.QFile(u"missing.ogg"_s)), 0);   // a new file gets the default first page
    tags::TOpusTag back;
    EXPECT_EQ(back.LoadFromFile(dir.QFile(u"missing.ogg"_s)), 0);
    EXPECT_EQ(back.ReadFrameByNameAsText(u"A"_s), u"b"_s);
    // A tag keeps the name of the file it was loaded from, and no name from a file it could not load.
    EXPECT_EQ(back.FileName, dir.QFile(u"missing.ogg"_s));
    tags::TOpusTag none;
    EXPECT_NE(none.LoadFromFile(file), 0);
    EXPECT_TRUE(none.FileName.isEmpty());
}

TEST(OggSave, FailedReplacementLeavesTheFileAsItWas)
{
    testing_support::TempDir dir;
    const Bytes original = OpusFile({"TITLE=abc"});
    const QString file = WriteFile(dir, u"a.opus"_s, original);
    // One file serves the three steps, since each failed save must leave it as it was. A title of
    // 5000 characters cannot fit the old page, so the save has to go through a new file, where
    // these steps occur.
    for (tags::TFileStep step : {tags::TFileStep::Create, tags::TFileStep::Write, tags::TFileStep::Rename}) {
        tags::TOpusTag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        tag.SetTextFrameText(u"TITLE"_s, QString(5000, u'x'));
        TFaultGuard fault(step);
        EXPECT_NE(tag.SaveToFile(file), 0);
        EXPECT_EQ(FileBytes(file), original);
        EXPECT_EQ(FolderEntries(dir), QStringList{u"a.opus"_s});
    }
}

// A file its owner may not write (the mode bits decide, so this holds for root) is refused by a save and
// a strip and keeps its bytes and its mode; once writable, the strip keeps only the encoders.
TEST(OggSave, StripKeepsOnlyTheEncoderAndAReadOnlyFileIsRefused)
{
    testing_support::TempDir dir;
    for (const char* name : {"a.opus", "a.ogg"}) {
        SCOPED_TRACE(name);
        const bool opus = std::string(name) == "a.opus";
        // The load turns both spellings into ENCODER, so the strip must keep two comments and drop
        // only the title.
        const std::vector<std::string> comments = {"ENCODER=enc", "TITLE=t", "encoder=lower"};
        const Bytes original = opus ? OpusFile(comments) : VorbisFile(comments);
        const QString file = WriteFile(dir, QString::fromLatin1(name), original);
        ASSERT_EQ(rtl::FileSetAttr(file, rtl::faReadOnly), 0);
        tags::TOpusTag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        tag.SetTextFrameText(u"TITLE"_s, u"new"_s);
        EXPECT_EQ(tag.SaveToFile(file), tags::OPUSTAGLIBRARY_ERROR_OPENING_FILE);
        // The short title before and this long one ask for very different sizes; both saves must
        // be refused with the same code before a byte changes.
        tag.SetTextFrameText(u"TITLE"_s, QString(5000, u'x'));
        EXPECT_EQ(tag.SaveToFile(file), tags::OPUSTAGLIBRARY_ERROR_OPENING_FILE);
        EXPECT_EQ(tags::StripOggTagsFromFile(file, 0), tags::OPUSTAGLIBRARY_ERROR_OPENING_FILE);
        EXPECT_EQ(FileBytes(file), original);
        // The attribute must still be set: a refused save or strip may not clear it on the way.
        EXPECT_NE(rtl::FileGetAttr(file) & rtl::faReadOnly, 0);
        ASSERT_EQ(rtl::FileSetAttr(file, rtl::faNormal), 0);
        ASSERT_EQ(tags::StripOggTagsFromFile(file, 0), 0);
        tags::TOpusTag back;
        ASSERT_EQ(back.LoadFromFile(file), 0);
        ASSERT_EQ(back.Count(), 2);   // names are upper-cased on loading, so both encoders stay
        EXPECT_EQ(back.Frames[0]->GetAsText(), u"enc"_s);
    }
    EXPECT_EQ(FolderEntries(dir), (QStringList{u"a.ogg"_s, u"a.opus"_s}));
    EXPECT_EQ(tags::StripOggTagsFromFile(dir.QFile(u"none.opus"_s), 0), tags::OPUSTAGLIBRARY_ERROR_OPENING_FILE);
    const QString mp3 = WriteFile(dir, u"a.mp3"_s, S("not an Ogg file"));
    EXPECT_EQ(tags::StripOggTagsFromFile(mp3, 0), tags::OPUSTAGLIBRARY_ERROR_NOT_SUPPORTED_FORMAT);
    EXPECT_EQ(FileBytes(mp3), S("not an Ogg file"));
}

// ---------------------------------------------------------------------------------------------
// Real files

namespace {

const QString Python = u"/usr/bin/python3"_s;

testing_support::TRunResult RunPeer(const QString& Program, const QStringList& Args)
{
    // A failed program is reported as a test failure but does not stop the caller, which gets the
    // result all the same.
    auto r = testing_support::RunProgram(Program, Args);
    EXPECT_TRUE(r.Ok()) << Program.toStdString() << ": " << r.Describe() << r.Err.toStdString();
    return r;
}

// The peers' files, made once per test process.
struct TOggFixtures {
    // The folder belongs to the object, so the paths below hold as long as the static object in
    // Fixtures does.
    testing_support::TempDir Dir;
    QString Wav, SmallVorbis, BigVorbis, Opus, Theora;

    TOggFixtures()
    {
        Wav = Dir.QFile(u"src.wav"_s);
        RunPeer(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=3"_s,
                          u"-ac"_s, u"2"_s, u"-ar"_s, u"44100"_s, Wav});
        SmallVorbis = Dir.QFile(u"small.ogg"_s);
        RunPeer(u"oggenc"_s, {u"-Q"_s, u"-t"_s, u"Old title"_s, u"-a"_s, u"Artist"_s, u"-o"_s, SmallVorbis, Wav});
        // A comment packet that ends near the end of a full page, so that the setup header starts on a page
        // that it does not end on.
        BigVorbis = Dir.QFile(u"big.ogg"_s);
        // A page carries at most 255 times 255 = 65025 bytes. These comments take over 62000 of
        // them and leave the setup header about 3000 on that page.
        RunPeer(u"oggenc"_s, {u"-Q"_s, u"-c"_s, u"COMMENT="_s + QString(62000, u'k'), u"-t"_s, u"Big"_s, u"-o"_s, BigVorbis, Wav});
        Opus = Dir.QFile(u"a.opus"_s);
        RunPeer(u"opusenc"_s, {u"--quiet"_s, u"--title"_s, u"Opus title"_s, u"--artist"_s, u"A"_s, Wav, Opus});
        Theora = Dir.QFile(u"a.ogv"_s);
        // A film with a Vorbis sound track, so the file interleaves the pages of two streams.
        RunPeer(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=64x48:rate=10:duration=2"_s,
                          u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=2"_s, u"-c:v"_s, u"libtheora"_s, u"-c:a"_s,
                          u"libvorbis"_s, u"-metadata"_s, u"title=Film"_s, Theora});
    }
};

const TOggFixtures& Fixtures()
{
    // Built on the first call. The constructor runs the peers, so a test has to ask
    // RequireOggPeers first. The files are shared by the tests, which therefore copy them and
    // change only the copy.
    static TOggFixtures fixtures;
    return fixtures;
}

bool RequireOggPeers()
{
    for (const char* tool : {"ffmpeg", "oggenc", "vorbiscomment", "opusenc", "ogginfo", "opusinfo"})
        if (!testing_support::RequireTool(QString::fromLatin1(tool))) return false;
    return testing_support::RequireTool(Python, u"import mutagen"_s);
}

// Decoded audio, and the packets of every stream, as hashes.
QByteArray AudioMd5(const QString& File)
{
    return RunPeer(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, File, u"-map"_s, u"0:a"_s, u"-f"_s, u"md5"_s, u"-"_s}).Out;
}
QByteArray StreamHashes(const QString& File)
{
    // With -c copy the packets are hashed as stored, without decoding, for each stream on its own.
    // New page borders do not alter the result, but a changed or lost packet does.
    return RunPeer(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, File, u"-map"_s, u"0"_s, u"-c"_s, u"copy"_s, u"-f"_s,
                             u"streamhash"_s, u"-"_s}).Out;
}

QJsonObject MutagenTags(const QString& File)
{
    // Names are upper-cased before the JSON is written. Each value is a list, since a name may
    // occur more than once, which is why the tests take at(0).
    const auto r = RunPeer(Python, {u"-c"_s, u"import json,sys,mutagen\nf=mutagen.File(sys.argv[1])\n"
                                         u"print(json.dumps({k.upper(): v for k, v in f.tags.as_dict().items()}))"_s, File});
    return QJsonDocument::fromJson(r.Out).object();
}

void ExpectOgginfoClean(const QString& File)
{
    const auto r = testing_support::RunProgram(u"ogginfo"_s, {File});
    EXPECT_EQ(r.ExitCode, 0) << r.Out.toStdString();
    const QByteArray all = r.Out + r.Err;
    // The first letters are left off so that Error and error, or Sequence and sequence, both
    // match. Text on either output counts, even when the exit code is 0.
    EXPECT_FALSE(all.contains("rror") || all.contains("ARNING") || all.contains("equence")) << all.toStdString();
}

} // namespace

TEST(OggPeers, SavedCommentsAreReadByThePeersAndTheAudioStaysTheSame)
{
    if (!RequireOggPeers()) return;
    const TOggFixtures& f = Fixtures();
    testing_support::TempDir dir;
    for (const QString& source : {f.SmallVorbis, f.BigVorbis, f.Opus}) {
        SCOPED_TRACE(source.toStdString());
        const QString file = dir.QFile(QFileInfo(source).fileName());
        ASSERT_TRUE(QFile::copy(source, file));
        const QByteArray audio = AudioMd5(file);
        // Each size is saved over the result of the one before. 70000 is more than the 65025 bytes
        // one page can hold, and the 3 after it shrinks the header again, so the pages behind are
        // numbered both up and down.
        for (int size : {10, 4000, 70000, 3}) {
            tags::TOpusTag tag;
            ASSERT_EQ(tag.LoadFromFile(file), 0);
            tag.SetTextFrameText(u"TITLE"_s, u"Tïtle "_s + QString(size, u'x'));
            tag.SetTextFrameText(u"ARTIST"_s, u"Me"_s);
            ASSERT_EQ(tag.SaveToFile(file), 0);
            ExpectOgginfoClean(file);
            if (source == f.Opus) {
                EXPECT_TRUE(RunPeer(u"opusinfo"_s, {file}).Ok());
            } else {
                const QByteArray listed = RunPeer(u"vorbiscomment"_s, {u"-l"_s, file}).Out;
                // The line breaks on both sides make this match a whole line and not the end of
                // another comment.
                EXPECT_TRUE(listed.contains("\nARTIST=Me\n")) << listed.left(200).toStdString();
            }
            const QJsonObject read = MutagenTags(file);
            EXPECT_EQ(read[u"TITLE"_s].toArray().at(0).toString(), u"Tïtle "_s + QString(size, u'x')) << size;
            EXPECT_EQ(read[u"ARTIST"_s].toArray().at(0).toString(), u"Me"_s);
            EXPECT_EQ(AudioMd5(file), audio) << size;
        }
    }
}

TEST(OggPeers, TheoraCommentsChangeAndEveryStreamStaysBitExact)
{
    if (!RequireOggPeers()) return;
    testing_support::TempDir dir;
    const QString file = dir.QFile(u"a.ogv"_s);
    ASSERT_TRUE(QFile::copy(Fixtures().Theora, file));
    const QByteArray packets = StreamHashes(file);
    // First a title over several pages, then a short one, so the Theora pages behind the comments
    // move up and down in number while the sound track's lie between them.
    for (int size : {20000, 5}) {
        tags::TOpusTag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        EXPECT_EQ(tag.Format, tags::ofTheora);
        tag.SetTextFrameText(u"TITLE"_s, QString(size, u't'));
        ASSERT_EQ(tag.SaveToFile(file), 0);
        ExpectOgginfoClean(file);
        EXPECT_EQ(StreamHashes(file), packets);
        tags::TOpusTag back;
        ASSERT_EQ(back.LoadFromFile(file), 0);
        EXPECT_EQ(back.ReadFrameByNameAsText(u"TITLE"_s).size(), size);
    }
}

TEST(OggPeers, WeReadWhatThePeersWrote)
{
    if (!RequireOggPeers()) return;
    testing_support::TempDir dir;
    const QString file = dir.QFile(u"a.opus"_s);
    ASSERT_TRUE(QFile::copy(Fixtures().Opus, file));
    // mutagen adds a picture and a multi-line comment.
    RunPeer(Python, {u"-c"_s, u"import sys,base64\nfrom mutagen.oggopus import OggOpus\nfrom mutagen.flac import Picture\n"
                          u"f=OggOpus(sys.argv[1]); p=Picture(); p.type=3; p.mime='image/png'; p.desc='front';"
                          u"p.data=b'\\x89PNG\\r\\n\\x1a\\n'+bytes(100); p.width=4; p.height=5\n"
                          u"f['METADATA_BLOCK_PICTURE']=[base64.b64encode(p.write()).decode()]\n"
                          u"f['tracknumber']=['5/9']; f['description']=['line 1\\nline 2']; f.save()"_s, file});
    tags::TTags front;
    ASSERT_EQ(front.LoadFromFile(file), 0);
    EXPECT_EQ(front.GetTag(u"TITLE"_s), u"Opus title"_s);
    // mutagen wrote 5/9 as one comment; the front splits it into the number and the total.
    EXPECT_EQ(front.GetTag(u"TRACKNUMBER"_s), u"5"_s);
    EXPECT_EQ(front.GetTag(u"TOTALTRACKS"_s), u"9"_s);
    EXPECT_EQ(front.GetTag(u"DESCRIPTION"_s), u"line 1\nline 2"_s);
    ASSERT_EQ(front.CoverArtCount(), 1);
    const tags::TCoverArt& cover = *front.CoverArts[0];
    EXPECT_EQ(cover.Name, u"METADATA_BLOCK_PICTURE"_s);
    EXPECT_EQ(cover.PictureFormat, tags::tpfPNG);
    EXPECT_EQ(cover.Description, u"front"_s);
    EXPECT_EQ(cover.CoverType, 3u);
    EXPECT_EQ(cover.Width, 4u);
    // 8 bytes of PNG signature and the 100 zero bytes that the script put behind it.
    EXPECT_EQ(cover.Stream->Size(), 108);

    // Written back by the front: the picture and the texts are what mutagen reads.
    front.SetTag(u"ALBUM"_s, u"Älbum"_s);
    // Only the album is new, so the title and the picture have to pass through the front's own
    // lists and back into comments unchanged.
    ASSERT_EQ(front.SaveToFile(file, tags::ttOpusVorbis), 0);
    const QJsonObject read = MutagenTags(file);
    EXPECT_EQ(read[u"ALBUM"_s].toArray().at(0).toString(), u"Älbum"_s);
    EXPECT_EQ(read[u"TITLE"_s].toArray().at(0).toString(), u"Opus title"_s);
    const auto r = RunPeer(Python, {u"-c"_s, u"import sys,base64\nfrom mutagen.oggopus import OggOpus\nfrom mutagen.flac import Picture\n"
                                         u"p=Picture(base64.b64decode(OggOpus(sys.argv[1])['METADATA_BLOCK_PICTURE'][0]))\n"
                                         u"print(p.type, p.mime, p.desc, p.width, p.height, len(p.data))"_s, file});
    // mutagen decodes the picture block again. This also covers the height of 5, which the checks
    // on the cover above leave out.
    EXPECT_EQ(r.Out.trimmed(), QByteArray("3 image/png front 4 5 108"));

    // vorbiscomment replaces a Vorbis file's comments: we read what it wrote.
    const QString vorbis = dir.QFile(u"a.ogg"_s);
    ASSERT_TRUE(QFile::copy(Fixtures().SmallVorbis, vorbis));
    RunPeer(u"vorbiscomment"_s, {u"-w"_s, u"-t"_s, u"TITLE=From vorbiscomment"_s, u"-t"_s, u"genre=Ünï"_s, vorbis});
    tags::TOpusTag tag;
    ASSERT_EQ(tag.LoadFromFile(vorbis), 0);
    EXPECT_EQ(tag.Format, tags::ofVorbis);
    // -w replaces the whole list, so the title and artist from oggenc are gone and two comments
    // remain; genre, written in lower case, is found as GENRE.
    EXPECT_EQ(tag.Count(), 2);
    EXPECT_EQ(tag.ReadFrameByNameAsText(u"title"_s), u"From vorbiscomment"_s);
    EXPECT_EQ(tag.ReadFrameByNameAsText(u"GENRE"_s), u"Ünï"_s);
}
