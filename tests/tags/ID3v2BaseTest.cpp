// tests/tags/ID3v2BaseTest.cpp
#include "tags/ID3v2Base.h"
#include "tags/ID3v2Containers.h"

#include "rtl/Streams.h"
#include "tests/tags/TagTestSupport.h"

#include <gtest/gtest.h>

using namespace tagtest;

// The first byte is the most significant and seven bits of each count: 00 00 02 01 is 2 * 128 + 1
// = 257, and four bytes of 7F give the largest value, 2^28 - 1 = 268435455.
TEST(Synchsafe, DecodesSevenBitGroupsAndIgnoresTopBits)
{
    EXPECT_EQ(tags::DecodeSynchsafe(B({0x7F, 0x7F, 0x7F, 0x7F}).data()), 268435455u);
    // The set top bit is dropped, not treated as an error, so 80 adds nothing to the result.
    EXPECT_EQ(tags::DecodeSynchsafe(B({0x80, 0x00, 0x00, 0x01}).data()), 1u);
    EXPECT_EQ(tags::DecodeSynchsafe(B({0x00, 0x00, 0x02, 0x01}).data()), 257u);
}

TEST(Synchsafe, EncodesTheLow28Bits)
{
    uint8_t b[4];
    // 2^28 is one more than the four bytes can hold. It comes out as zeros with no sign of
    // failure, so the range has to be checked before encoding.
    tags::EncodeSynchsafe(268435456, b);
    EXPECT_EQ(Bytes(b, b + 4), B({0, 0, 0, 0}));
    // 4096 is 32 * 128, hence 0x20 in the third byte, and 17 stays whole in the last one.
    tags::EncodeSynchsafe(17 + 4096, b);
    EXPECT_EQ(Bytes(b, b + 4), B({0x00, 0x00, 0x20, 0x11}));
}

struct UnsyncCase { Bytes In, Out; };

class Unsynchronisation : public ::testing::TestWithParam<UnsyncCase> {};

// The result replaces the stream's own content, which gets shorter, and the stream is left at its
// start.
TEST_P(Unsynchronisation, DropsTheZeroAfterEachFF)
{
    rtl::TMemoryStream s;
    Fill(s, GetParam().In);
    ASSERT_TRUE(tags::RemoveUnsynchronisationInPlace(s));
    EXPECT_EQ(Contents(s), GetParam().Out);
    EXPECT_EQ(s.Position(), 0);
}

// One zero goes for each FF, so FF 00 00 keeps its second zero. An FF followed by another FF, or
// by the end of the data, stays as it is, and an empty stream succeeds.
INSTANTIATE_TEST_SUITE_P(Vectors, Unsynchronisation, ::testing::Values(
    UnsyncCase{B({0xFF, 0x00, 0xFF, 0x00, 0x00, 0xE0}), B({0xFF, 0xFF, 0x00, 0xE0})},
    UnsyncCase{B({0xFF, 0xFF, 0x00}), B({0xFF, 0xFF})},
    UnsyncCase{B({0xFF, 0x00, 0x00}), B({0xFF, 0x00})},
    UnsyncCase{B({0x00, 0xFF}), B({0x00, 0xFF})},
    UnsyncCase{Bytes{}, Bytes{}}));

TEST(Unsynchronisation, RemembersAnFFAcrossTheCopyChunks)
{
    // The FF is the last of the first 61440 bytes and its zero comes right after them, so removal
    // works only if the last byte is remembered between chunks. One byte of the 61442 goes.
    Bytes in(61440, 0x41);
    in[61439] = 0xFF;
    in.push_back(0x00);
    in.push_back(0x42);
    rtl::TMemoryStream s;
    Fill(s, in);
    ASSERT_TRUE(tags::RemoveUnsynchronisationInPlace(s));
    ASSERT_EQ(s.Size(), 61441);
    EXPECT_EQ(Contents(s)[61439], 0xFF);
    EXPECT_EQ(Contents(s)[61440], 0x42);
}

TEST(StreamHelpers, ReadsZeroFillAndACopyStopsWhereTheSourceEnds)
{
    rtl::TMemoryStream s;
    Fill(s, B({1, 2, 3}));
    uint8_t buffer[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(tags::ReadZeroFilled(s, buffer, 0), 0);
    // Five bytes are asked for and three exist: the count returned is 3, and the nines left in the
    // buffer are overwritten with zeros.
    EXPECT_EQ(tags::ReadZeroFilled(s, buffer, 5), 3);
    EXPECT_EQ(Bytes(buffer, buffer + 5), B({1, 2, 3, 0, 0}));
    EXPECT_EQ(tags::BytesLeft(s), 0);
    rtl::TMemoryStream source, dest;
    Fill(source, B({0xFF, 0x00, 0x41}));
    tags::CopyRemovingUnsynchronisation(source, dest, 100);
    EXPECT_EQ(Contents(dest), B({0xFF, 0x41}));
}

TEST(FrameIDs, ConvertAndCompareAsTheirFourBytes)
{
    // A three-letter ID from version 2.2 leaves the fourth byte zero. Conversion back to text
    // stops there, and that zero is what separates the two validity checks below.
    const tags::TFrameID tt2 = tags::StringToFrameID(QStringLiteral("TT2"));
    EXPECT_EQ(tt2[3], 0);
    EXPECT_EQ(tags::FrameIDToString(tt2), u"TT2");
    EXPECT_TRUE(tags::FrameIDMatchesText(tt2, "TT2"));
    EXPECT_FALSE(tags::FrameIDMatchesText(tt2, "TT2A"));
    EXPECT_TRUE(tags::FrameIDMatchesText(tt2, QStringLiteral("TT2")));
    EXPECT_FALSE(tags::FrameIDMatchesText(tt2, QStringLiteral("TT2A")));
    EXPECT_FALSE(tags::FrameIDMatchesText(tt2, QStringLiteral("TT")));
    EXPECT_TRUE(tags::ValidFrameIDv22(tt2));
    EXPECT_FALSE(tags::ValidFrameID(tt2));
    EXPECT_TRUE(tags::ValidFrameID(tags::StringToFrameID(QStringLiteral("TYE9"))));
    EXPECT_FALSE(tags::ValidFrameID(tags::StringToFrameID(QStringLiteral("tit2"))));
    EXPECT_EQ(tags::FrameIDToString(tags::StringToFrameID(QStringLiteral("APIC-extra"))), u"APIC");
}

TEST(FrameIDs, SortIntoKinds)
{
    // TXXX, WXXX, TIPL and TMCL also start with T or W, so they must be told apart before the
    // general text and URL kinds.
    const std::pair<const char*, int> cases[] = {
        {"TPE1", tags::fkText}, {"TXXX", tags::fkUserDefinedText}, {"COMM", tags::fkContent},
        {"USLT", tags::fkContent}, {"TIPL", tags::fkList}, {"TMCL", tags::fkList}, {"WCOM", tags::fkURL},
        {"WXXX", tags::fkUserDefinedURL}, {"PCNT", tags::fkPlayCounter}, {"POPM", tags::fkOther},
        {"APIC", tags::fkOther}, {"GEOB", tags::fkOther}, {"PRIV", tags::fkOther}};
    for (const auto& [id, kind] : cases)
        EXPECT_EQ(tags::ID3v2FrameKind(tags::StringToFrameID(QString::fromLatin1(id))), kind) << id;
}

// The marker must start within the searched length; its other two letters may lie just beyond it, and
// nothing past the stream's end is looked at.
TEST(ID3v2Search, FindsAMarkerThatStartsWithinTheLength)
{
    // At is where the stream must stand afterwards: on the marker if it was found, otherwise back
    // where the search began.
    struct TCase { const char* Name; Bytes Data; int64_t From; uint32_t Length; bool Found; int64_t At; };
    const TCase cases[] = {
        {"at the start", S("ID3xx"), 0, 1, true, 0},
        {"letters beyond the length", S("xxID3"), 0, 3, true, 2},
        {"starts at the length", S("xxID3"), 0, 2, false, 0},
        {"cut by the end", S("xxxID"), 0, 5, false, 0},
        {"from inside the stream", S("ID3xID3"), 1, 4, true, 4},
        {"nothing left", S("ID3"), 3, 10, false, 3},
        {"no length", S("ID3"), 0, 0, false, 0},
    };
    for (const TCase& c : cases) {
        rtl::TMemoryStream s;
        Fill(s, c.Data);
        s.SetPosition(c.From);
        EXPECT_EQ(tags::SearchID3v2Header(s, c.Length), c.Found) << c.Name;
        EXPECT_EQ(s.Position(), c.At) << c.Name;
    }
}
