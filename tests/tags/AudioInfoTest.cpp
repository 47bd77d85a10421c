// tests/tags/AudioInfoTest.cpp
#include "tags/AudioInfo.h"

#include "tags/Float80.h"
#include "tags/TagID3v2.h"
#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace tagtest;

struct FrameCase { uint32_t Header; tags::TMPEGVersion Version; tags::TMPEGLayer Layer; uint32_t BitRate, SampleRate; int FrameSize; };

class MPEGFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(MPEGFrames, HeaderGivesRatesAndFrameSize)
{
    const auto& c = GetParam();
    const tags::TMPEGHeader h = tags::DecodeMPEGHeaderValue(c.Header);
    EXPECT_EQ(h.Version, c.Version);
    EXPECT_EQ(h.Layer, c.Layer);
    EXPECT_EQ(h.BitRate, c.BitRate);
    EXPECT_EQ(h.SampleRate, c.SampleRate);
    EXPECT_EQ(h.FrameSize, c.FrameSize);
}

INSTANTIATE_TEST_SUITE_P(Table, MPEGFrames, ::testing::Values(
    FrameCase{0xFFFB9000, tags::tmpegv1, tags::tmpegl3, 128, 44100, 417},
    FrameCase{0xFFFB9200, tags::tmpegv1, tags::tmpegl3, 128, 44100, 418},
    FrameCase{0xFFF38000, tags::tmpegv2, tags::tmpegl3, 64, 22050, 208},
    FrameCase{0xFFE31800, tags::tmpegv25, tags::tmpegl3, 8, 8000, 72},
    FrameCase{0xFFFD8400, tags::tmpegv1, tags::tmpegl2, 128, 48000, 384},
    FrameCase{0xFFFF9000, tags::tmpegv1, tags::tmpegl1, 288, 44100, 312},
    FrameCase{0xFFFB0000, tags::tmpegv1, tags::tmpegl3, 0xFFFF, 44100, 213991},
    FrameCase{0xFFFBF000, tags::tmpegv1, tags::tmpegl3, 0, 44100, 0},
    FrameCase{0xFFFB9C00, tags::tmpegv1, tags::tmpegl3, 128, 0, 0},
    FrameCase{0xFFEB9000, tags::tmpegvUnknown, tags::tmpegl3, 0, 0, 0}));

TEST(MPEGHeader, ChannelModesAndFlags)
{
    const tags::TMPEGHeader h = tags::DecodeMPEGHeaderValue(0xFFFA907F);   // CRC, joint stereo MS, copyright, original, CCIT
    EXPECT_TRUE(h.CRC);
    EXPECT_EQ(h.ChannelMode, tags::tmpegcmJointStereo);
    EXPECT_EQ(h.ModeExtension, tags::tmpegmeIntensityMS);
    EXPECT_TRUE(h.Copyrighted);
    EXPECT_TRUE(h.Original);
    EXPECT_EQ(h.Emphasis, tags::tmpegeCCITJ17);
    EXPECT_EQ(tags::DecodeMPEGHeaderValue(0xFFFB90C0).ChannelMode, tags::tmpegcmMono);
    EXPECT_EQ(tags::DecodeMPEGHeaderValue(0xFFFB90F0).ModeExtension, tags::tmpegmeNone);
}

struct XingCase { uint32_t Header; int Offset; };

class XingOffsets : public ::testing::TestWithParam<XingCase> {};

TEST_P(XingOffsets, HeaderFollowsTheSideInformation)
{
    const auto& c = GetParam();
    for (const char* name : {"Xing", "Info"}) {
        Bytes frame(600, 0);
        const Bytes h = BE32(c.Header);
        std::copy(h.begin(), h.end(), frame.begin());
        const Bytes vbr = Cat({S(name), BE32(0x0F), BE32(1234), BE32(56789), Bytes(100, 7), BE32(55)});
        std::copy(vbr.begin(), vbr.end(), frame.begin() + c.Offset);
        rtl::TMemoryStream s;
        Fill(s, frame);
        tags::TMPEGHeader info = tags::DecodeMPEGHeader(s);
        ASSERT_TRUE(tags::ReadMPEGVBRHeader(s, info));
        EXPECT_EQ(s.Position(), 0);
        EXPECT_TRUE(info.VBR);
        EXPECT_EQ(info.HasXing, std::strcmp(name, "Xing") == 0);
        EXPECT_EQ(info.HasInfo, std::strcmp(name, "Info") == 0);
        EXPECT_EQ(info.FrameCount, 1234);
        EXPECT_EQ(info.Bytes, 56789);
        EXPECT_EQ(info.Quality, 55u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, XingOffsets, ::testing::Values(
    XingCase{0xFFFB90C0, 21}, XingCase{0xFFFB9000, 36}, XingCase{0xFFF380C0, 13}, XingCase{0xFFF38000, 21}));

TEST(MPEGHeader, VbriHeaderAt36)
{
    Bytes frame(300, 0);
    const Bytes h = BE32(0xFFFB9000);
    std::copy(h.begin(), h.end(), frame.begin());
    const Bytes vbri = Cat({S("VBRI"), BE16(1), BE16(0), BE16(75), BE32(4000), BE32(99)});
    std::copy(vbri.begin(), vbri.end(), frame.begin() + 36);
    rtl::TMemoryStream s;
    Fill(s, frame);
    tags::TMPEGHeader info = tags::DecodeMPEGHeader(s);
    ASSERT_TRUE(tags::ReadMPEGVBRHeader(s, info));
    EXPECT_TRUE(info.VBR);
    EXPECT_EQ(info.Quality, 75u);
    EXPECT_EQ(info.Bytes, 4000);
    EXPECT_EQ(info.FrameCount, 99);

    Fill(s, Cat({h, Bytes(296, 0)}));   // neither header
    info = tags::DecodeMPEGHeader(s);
    EXPECT_FALSE(tags::ReadMPEGVBRHeader(s, info));
    EXPECT_FALSE(info.VBR);
}

TEST(MPEGPlayTime, VbrFromFramesCbrFromTheFileSize)
{
    Bytes xing(1000, 0);
    const Bytes h = BE32(0xFFFB9000);
    std::copy(h.begin(), h.end(), xing.begin());
    const Bytes vbr = Cat({S("Xing"), BE32(1), BE32(100)});
    std::copy(vbr.begin(), vbr.end(), xing.begin() + 36);
    tags::TID3v2Tag tag;
    rtl::TMemoryStream s;
    Fill(s, Cat({Tag(3, 0, Frame3("TIT2", B({0, 'A'}))), xing}));
    ASSERT_EQ(tag.LoadFromStream(s), 0);
    EXPECT_EQ(tag.SourceFileType(), tags::sftMPEG);
    EXPECT_NEAR(tag.PlayTime(), 1152.0 * 100 / 44100, 1e-9);

    Fill(s, Cat({Tag(3, 0, Frame3("TIT2", B({0, 'A'}))), BE32(0xFFFB9000), Bytes(15996, 0)}));
    tags::TID3v2Tag cbr;
    ASSERT_EQ(cbr.LoadFromStream(s), 0);
    EXPECT_FALSE(cbr.MPEGInfo.VBR);
    EXPECT_EQ(cbr.BitRate, 128);
    EXPECT_DOUBLE_EQ(cbr.PlayTime(), 16000.0 / 128 * 8 / 1000);
}

// A constant-rate file's play time leaves out what stands behind the audio: an ID3v1 tag and a Lyrics3
// block before it; whether the file's end comes with the read of the tag (a short file, or little
// behind a picture) or on its own.
TEST(MPEGPlayTime, CbrFileLeavesOutTheTagsBehindTheAudio)
{
    testing_support::TempDir dir;
    Bytes v1 = S("TAG");
    v1.resize(128, 0);
    const Bytes lyrics = Cat({S("LYRICSBEGININD0000200"), S("000021LYRICS200")});
    const Bytes picture = Cat({B({0}), S("image/jpeg"), B({0, 3, 0}), Bytes(50000, 0xA5)});
    struct Case { const char* Name; Bytes Tail; };
    for (const bool withPicture : {false, true})
    for (const int audio : {16000, 64000})
    for (const Case& c : {Case{"nothing", {}}, Case{"ID3v1", v1}, Case{"Lyrics3 and ID3v1", Cat({lyrics, v1})}}) {
        SCOPED_TRACE(testing::Message() << c.Name << ", " << audio << " bytes of audio" << (withPicture ? ", a picture" : ""));
        const Bytes frames = withPicture ? Cat({Frame3("TIT2", B({0, 'A'})), Frame3("APIC", picture)}) : Frame3("TIT2", B({0, 'A'}));
        const Bytes tag = Tag(3, 0, frames);
        const QString file = WriteFile(dir, QStringLiteral("a.mp3"), Cat({tag, BE32(0xFFFB9000), Bytes(size_t(audio) - 4, 0), c.Tail}));
        tags::TID3v2Tag loaded;
        ASSERT_EQ(loaded.LoadFromFile(file), 0);
        EXPECT_EQ(loaded.BitRate, 128);
        EXPECT_DOUBLE_EQ(loaded.PlayTime(), audio / 128.0 * 8 / 1000);
        if (withPicture) {
            rtl::TMemoryStream got;
            QString mime, description;
            int type = 0;
            ASSERT_TRUE(loaded.GetUnicodeCoverPictureStream(1, got, mime, description, type));
            EXPECT_EQ(Contents(got), Bytes(50000, 0xA5));
        }
    }
}

TEST(WaveFormat, PcmFactsAndExtensibleFormat)
{
    const Bytes fmt = Cat({S("fmt "), LE32(16), LE16(1), LE16(2), LE32(44100), LE32(176400), LE16(4), LE16(16)});
    const Bytes wav = Cat({S("RIFF"), LE32(0), S("WAVE"), fmt, S("data"), LE32(1764000)});
    rtl::TMemoryStream s;
    Fill(s, wav);
    tags::TWaveFmt f;
    tags::TWaveFacts facts;
    ASSERT_TRUE(tags::ReadWAVFormat(s, f, facts));
    EXPECT_EQ(facts.SampleCount, 441000);
    EXPECT_DOUBLE_EQ(facts.PlayTime, 10.0);
    EXPECT_EQ(facts.BitRate, 1411);

    const Bytes ext = Cat({S("fmt "), LE32(40), LE16(0xFFFE), LE16(2), LE32(48000), LE32(288000), LE16(6), LE16(24),
                           LE16(22), LE16(24), LE32(3), Bytes(16, 0xAB)});
    const Bytes wav18 = Cat({S("RIFF"), LE32(0), S("WAVE"), S("fmt "), LE32(18), LE16(1), LE16(1), LE32(8000), LE32(16000),
                             LE16(2), LE16(16), LE16(0), S("data"), LE32(16000)});
    Fill(s, Cat({S("RIFF"), LE32(0), S("WAVE"), ext, S("data"), LE32(288000)}));
    ASSERT_TRUE(tags::ReadWAVFormat(s, f, facts));
    EXPECT_EQ(f.ChannelMask, 3u);
    EXPECT_EQ(f.ValidBitsPerSample, 24);
    EXPECT_EQ(facts.SampleCount, 48000);
    Fill(s, wav18);   // a format chunk of 18 bytes: the data chunk is still found
    ASSERT_TRUE(tags::ReadWAVFormat(s, f, facts));
    EXPECT_EQ(f.cbSize, 0);
    EXPECT_DOUBLE_EQ(facts.PlayTime, 1.0);
}

TEST(Float80, AiffRatesDecodeInSoftware)
{
    tags::TExtended80 x;
    const Bytes be = B({0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0});
    std::copy(be.rbegin(), be.rend(), x.begin());
    EXPECT_DOUBLE_EQ(tags::DoubleFromExtended80(x), 44100.0);
    for (double v : {1.0, -2.5, 2822400.0, 0.1, 1e300})
        EXPECT_DOUBLE_EQ(tags::DoubleFromExtended80(tags::DoubleToExtended80(v)), v);
    EXPECT_EQ(tags::RoundExtended80(2.5), 2);
    EXPECT_EQ(tags::RoundExtended80(3.5), 4);
    EXPECT_EQ(tags::TruncExtended80(-3.7), -3);
    EXPECT_EQ(tags::RoundExtended80(1e300), 0);
    // the ends of the 64-bit range: -2^63 fits, 2^63 does not
    EXPECT_EQ(tags::TruncExtended80(-9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(tags::RoundExtended80(9223372036854775808.0), 0);
}

TEST(Float80, ZerosInfinitiesAndNaNKeepTheirPatterns)
{
    const std::pair<double, Bytes> cases[] = {
        {0.0, Bytes(10, 0)}, {-0.0, B({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80})},
        {INFINITY, B({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F})}, {-INFINITY, B({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF})},
        {NAN, B({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F})}};
    for (const auto& [value, bytes] : cases) {
        const tags::TExtended80 x = tags::DoubleToExtended80(value);
        EXPECT_EQ(Bytes(x.begin(), x.end()), bytes) << value;
        const double back = tags::DoubleFromExtended80(x);
        if (std::isnan(value)) {
            EXPECT_TRUE(std::isnan(back));
        } else {
            EXPECT_EQ(back, value);
            EXPECT_EQ(std::signbit(back), std::signbit(value)) << value;
        }
    }
}

namespace {

// One MPEG-1 layer III frame with the given header, and a Xing or Info header where one is given.
Bytes MpegFrame(uint32_t Header, const std::string& Mark = {}, uint32_t Frames = 0, uint32_t Size = 0)
{
    const tags::TMPEGHeader h = tags::DecodeMPEGHeaderValue(Header);
    Bytes f(size_t(h.FrameSize), 0);
    const Bytes head = BE32(Header);
    std::copy(head.begin(), head.end(), f.begin());
    if (!Mark.empty()) {
        const Bytes vbr = Cat({S(Mark), BE32(3), BE32(Frames), BE32(Size)});
        std::copy(vbr.begin(), vbr.end(), f.begin() + 4 + 32);
    }
    return f;
}

int32_t StreamBitRate(const Bytes& Data)
{
    rtl::TMemoryStream s;
    Fill(s, Data);
    tags::TMPEGHeader h = tags::DecodeMPEGHeader(s);
    tags::ReadMPEGVBRHeader(s, h);
    return tags::MPEGStreamBitRate(s, h);
}

} // namespace

TEST(MPEGStreamBitRate, TakenAsPlayersTakeIt)
{
    const uint32_t at56 = 0xFFFB4000, at64 = 0xFFFB5000, at128 = 0xFFFB9000;
    // an encoder's Info frame at 56 kbit/s in front of a 64 kbit/s stream
    EXPECT_EQ(StreamBitRate(Cat({MpegFrame(at56, "Info", 100, 20000), MpegFrame(at64), MpegFrame(at64)})), 64);
    // VBR: the totals of the Xing header; 100 frames of 1152 samples at 44.1 kHz in 41000 bytes
    EXPECT_EQ(StreamBitRate(Cat({MpegFrame(at128, "Xing", 100, 41000), MpegFrame(at64)})), 126);
    // a Xing header without totals: the first audio frame
    EXPECT_EQ(StreamBitRate(Cat({MpegFrame(at128, "Xing", 0, 0), MpegFrame(at64)})), 64);
    // no VBR header: the frame's own rate, also when the next one differs
    EXPECT_EQ(StreamBitRate(Cat({MpegFrame(at128), MpegFrame(at64)})), 128);
    // an Info frame followed by no frame keeps its own rate
    EXPECT_EQ(StreamBitRate(MpegFrame(at56, "Info", 1, 182)), 56);
    // totals that give a million kbit/s or more are taken for damage: the header's rate then
    EXPECT_EQ(StreamBitRate(MpegFrame(0xFFFB9800, "Xing", 1, 4500000)), 128);
}

TEST(AIFFInfo, AnAbsurdSampleRateGivesNoRateInsteadOfOverflowing)
{
    // exponent 0x7FFE: about 1.2e4932, beyond any double; and a tiny rate that makes the bit rate overflow
    for (const Bytes& rate : {B({0x7F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}), B({0x00, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 0}),
                              B({0x40, 0x7E, 0x80, 0, 0, 0, 0, 0, 0, 0})}) {
        const Bytes comm = Cat({BE16(2), BE32(1000), BE16(16), rate});
        rtl::TMemoryStream s;
        Fill(s, Form("AIFF", Cat({ChunkBE("COMM", comm), ChunkBE("SSND", Bytes(4000, 0))})));
        tags::TAIFFInformation info;
        double playTime = 0;
        int32_t bitRate = -1;
        ASSERT_TRUE(tags::ReadAIFFInfo(s, info, playTime, bitRate));
        EXPECT_GE(bitRate, 0);
    }
}

TEST(DFFInfo, AFewHertzAndAHugeSoundChunkGiveAPlayTimeInsteadOfOverflowing)
{
    // found by fuzzing: 2^64 bytes at 3 Hz last longer than any 64-bit count of seconds
    const Bytes prop = Cat({S("SND "), Chunk64("FS  ", BE32(3)), Chunk64("CHNL", Cat({BE16(2), S("SLFTSRGT")}))});
    const Bytes body = Cat({Chunk64("PROP", prop), S("DSD "), BE64(0xFFFFFFFFFFFFFF00), Bytes(16, 0x69)});
    rtl::TMemoryStream s;
    Fill(s, Cat({S("FRM8"), BE64(body.size() + 4), S("DSD "), body}));
    tags::TDFFInfo info;
    ASSERT_TRUE(info.LoadFromStream(s));
    EXPECT_EQ(info.SampleRate, 3u);
    EXPECT_EQ(info.SoundDataLength, 0xFFFFFFFFFFFFFF00u);
    EXPECT_DOUBLE_EQ(info.PlayTime, double(0xFFFFFFFFFFFFFF00u) * 8.0 / 6);
}

TEST(MPEGHeader, SamplesSideInformationAndChannelsOfEachKind)
{
    struct Case { tags::TMPEGVersion Version; tags::TMPEGLayer Layer; int Samples; };
    const Case cases[] = {
        {tags::tmpegv1, tags::tmpegl1, 384}, {tags::tmpegv1, tags::tmpegl2, 1152}, {tags::tmpegv1, tags::tmpegl3, 1152},
        {tags::tmpegv2, tags::tmpegl1, 384}, {tags::tmpegv25, tags::tmpegl2, 1152}, {tags::tmpegv25, tags::tmpegl3, 576},
        {tags::tmpegvUnknown, tags::tmpegl3, 0}, {tags::tmpegv1, tags::tmpeglUnknown, 0}, {tags::tmpegv2, tags::tmpeglUnknown, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tags::MPEGSamplesPerFrame(c.Version, c.Layer), c.Samples) << c.Version << " " << c.Layer;
    EXPECT_EQ(tags::MPEGSideInfoLength(tags::tmpegv25, tags::tmpegcmMono), 9);
    EXPECT_EQ(tags::MPEGSideInfoLength(tags::tmpegvUnknown, tags::tmpegcmStereo), 0);
    EXPECT_EQ(tags::MPEGChannels(tags::tmpegcmMono), 1);
    EXPECT_EQ(tags::MPEGChannels(tags::tmpegcmDualChannel), 2);
    EXPECT_EQ(tags::MPEGChannels(tags::tmpegcmUnknown), 0);
}

TEST(WaveFormat, OnlyAWaveFormIsRead)
{
    rtl::TMemoryStream s;
    Fill(s, Riff("AVI ", Cat({S("fmt "), LE32(16), LE16(1), LE16(2), LE32(44100), LE32(176400), LE16(4), LE16(16)})));
    tags::TWaveFmt f;
    tags::TWaveFacts facts;
    EXPECT_FALSE(tags::ReadWAVFormat(s, f, facts));
    EXPECT_EQ(f.SamplesPerSec, 0u);
}

// The chunk walk: chunks before and between the ones read are passed over (an odd size with its pad
// byte), and a chunk that is missing, cut short or runs past the end is not taken for the one sought.
TEST(WaveFormat, TheChunkWalkPassesOverOtherChunksAndStopsAtTheEnd)
{
    const Bytes fmt = Cat({S("fmt "), LE32(16), LE16(1), LE16(2), LE32(44100), LE32(176400), LE16(4), LE16(16)});
    const Bytes list = Cat({S("LIST"), LE32(5), S("INFOx"), Bytes(1, 0)}); // odd size, one pad byte
    const Bytes data = Cat({S("data"), LE32(176400)});
    struct Case {
        const char* what;
        Bytes body;
        bool hasFormat, hasData;
    };
    const Case cases[] = {
        {"other chunks around", Cat({list, fmt, list, data}), true, true},
        {"no data chunk", Cat({fmt, list}), true, false},
        {"a chunk past the end before the data", Cat({fmt, S("LIST"), LE32(1000), S("INFO")}), true, false},
        {"a data header cut short", Cat({fmt, S("dat")}), true, false},
        {"no format chunk", Cat({list, data}), false, false},
    };
    for (const Case& c : cases) {
        rtl::TMemoryStream s;
        Fill(s, Cat({S("RIFF"), LE32(0), S("WAVE"), c.body}));
        tags::TWaveFmt f;
        tags::TWaveFacts facts;
        ASSERT_TRUE(tags::ReadWAVFormat(s, f, facts)) << c.what;
        EXPECT_EQ(f.SamplesPerSec, c.hasFormat ? 44100u : 0u) << c.what;
        EXPECT_EQ(facts.HasData, c.hasData) << c.what;
        EXPECT_EQ(facts.SampleCount, c.hasData ? 44100 : 0) << c.what;
    }
}

TEST(DSFInfo, ChannelTypesOneToSevenAreKnown)
{
    const std::pair<uint32_t, tags::TDSFChannelType> cases[] = {
        {0, tags::dsfctUnknown}, {1, tags::dsfctMono}, {7, tags::dsfct51Channels}, {8, tags::dsfctUnknown}};
    for (const auto& [type, expected] : cases) {
        const Bytes fmt = Cat({S("fmt "), LE64(52), LE32(1), LE32(0), LE32(type), LE32(2), LE32(2822400), LE32(1),
                               LE64(28224000), LE32(4096), LE32(0)});
        rtl::TMemoryStream s;
        Fill(s, Cat({S("DSD "), LE64(28), LE64(0), LE64(0), fmt, S("data"), LE64(12)}));
        tags::TDSFInfo info;
        ASSERT_TRUE(info.LoadFromStream(s));
        EXPECT_EQ(info.ChannelType, expected) << type;
    }
}

// The walk takes at most eight chunks, and only a property chunk of sound gives the stream's facts.
TEST(DFFInfo, EightChunksAtMostAndOnlySoundProperties)
{
    const Bytes prop = Cat({S("SND "), Chunk64("FS  ", BE32(2822400)), Chunk64("CHNL", Cat({BE16(2), S("SLFTSRGT")}))});
    auto load = [](const Bytes& Body) {
        rtl::TMemoryStream s;
        Fill(s, Cat({S("FRM8"), BE64(Body.size() + 4), S("DSD "), Body}));
        tags::TDFFInfo info;
        EXPECT_TRUE(info.LoadFromStream(s));
        return info;
    };
    Bytes comments;
    for (int i = 0; i < 6; ++i) comments = Cat({comments, Chunk64("COMT", Bytes(2, 'c'))});
    const Bytes sound = Chunk64("DSD ", Bytes(705600, 0));
    EXPECT_DOUBLE_EQ(load(Cat({Chunk64("PROP", prop), comments, sound})).PlayTime, 1.0);   // the eighth
    EXPECT_EQ(load(Cat({Chunk64("PROP", prop), comments, Chunk64("COMT", {}), sound})).SoundDataLength, 0u);
    Bytes other = prop;
    std::copy_n("SNX ", 4, other.begin());
    const tags::TDFFInfo info = load(Cat({Chunk64("PROP", other), sound}));
    EXPECT_EQ(info.SampleRate, 0u);
    EXPECT_EQ(info.ChannelNumber, 0);
    // a chunk that claims more than the file holds ends the walk unread
    EXPECT_TRUE(load(Cat({S("FVER"), BE64(1000), B({1, 5, 0, 0})})).FormatVersion.isEmpty());
}

namespace {

// 80-bit big-endian sample rates as AIFF stores them.
const Bytes Rate44100 = B({0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0});
const Bytes Rate64 = B({0x40, 0x05, 0x80, 0, 0, 0, 0, 0, 0, 0});

Bytes AiffComm(uint32_t Frames, const Bytes& Rate, const Bytes& Compression = {})
{
    return ChunkBE("COMM", Cat({BE16(2), BE32(Frames), BE16(16), Rate, Compression}));
}

} // namespace

// Each fact of the COMM chunk, the AIFC compression, and the bit rate from the sound chunk's size;
// the chunks are found by their big-endian sizes wherever they stand.
TEST(AIFFInfo, FactsCompressionAndBitRate)
{
    const Bytes version = ChunkBE("FVER", BE32(0xA2805140));
    const Bytes sound = ChunkBE("SSND", Bytes(17648, 0));
    const Bytes pstring = Cat({B({14}), S("not compressed")});
    struct Case {
        const char* what;
        Bytes file;
        bool ok;
        double sampleRate, playTime;
        int32_t bitRate;
        const char *compressionID, *compression;
    };
    const Case cases[] = {
        {"a chunk before the facts, the sound after them", Form("AIFF", Cat({version, AiffComm(4410, Rate44100), sound})),
         true, 44100, 0.1, 1412, "", ""},
        {"AIFC", Form("AIFC", Cat({version, AiffComm(4410, Rate44100, Cat({S("NONE"), pstring})), sound})),
         true, 44100, 0.1, 1412, "NONE", "not compressed"},
        {"no sound chunk", Form("AIFF", AiffComm(4410, Rate44100)), true, 44100, 0.1, 0, "", ""},
        {"a rate of zero", Form("AIFF", Cat({AiffComm(4410, Bytes(10, 0)), sound})), true, 0, 0, 0, "", ""},
        // 4194303998 bytes in 1/64 s: the largest rate an int holds
        {"the largest bit rate", Form("AIFF", Cat({AiffComm(1, Rate64), S("SSND"), BE32(4194303998u)})),
         true, 64, 1.0 / 64, INT32_MAX, "", ""},
        {"another form", Form("AIFX", Cat({AiffComm(4410, Rate44100), sound})), false, 0, 0, 0, "", ""},
        {"not a form", Cat({S("RIFF"), BE32(30), S("AIFF"), AiffComm(4410, Rate44100)}), false, 0, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rtl::TMemoryStream s;
        Fill(s, c.file);
        tags::TAIFFInformation info;
        double playTime = 0;
        int32_t bitRate = 0;
        ASSERT_EQ(tags::ReadAIFFInfo(s, info, playTime, bitRate), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(info.Channels, 2);
        EXPECT_EQ(info.SampleSize, 16);
        EXPECT_EQ(info.SampleRate, c.sampleRate);
        EXPECT_DOUBLE_EQ(playTime, c.playTime);
        EXPECT_EQ(bitRate, c.bitRate);
        EXPECT_EQ(info.CompressionID, QString::fromLatin1(c.compressionID));
        EXPECT_EQ(info.Compression, QString::fromLatin1(c.compression));
    }
}

// The format chunk that the header points to, and the bit rate from the play time.
TEST(DSFInfo, HeaderPointerFormatChunkAndBitRate)
{
    rtl::TMemoryStream s;
    tags::TDSFInfo info;
    Fill(s, Dsf(0, {}));
    ASSERT_TRUE(info.LoadFromStream(s));
    EXPECT_EQ(info.ChannelNumber, 2u);
    EXPECT_DOUBLE_EQ(info.PlayTime, 10.0);
    EXPECT_EQ(info.GetBitRate(), 5645u);   // 2 × 2822400 bit/s
    info.PlayTime = 0;
    EXPECT_THROW(info.GetBitRate(), rtl::EZeroDivide);

    Bytes past = Dsf(0, {});
    const Bytes far = LE64(past.size());
    std::copy(far.begin(), far.end(), past.begin() + 4);
    Bytes renamed = Dsf(0, {});
    std::copy_n("fmx ", 4, renamed.begin() + 28);
    for (const Bytes& file : {past, renamed}) {
        Fill(s, file);
        EXPECT_FALSE(info.LoadFromStream(s));
    }
}

namespace {

Bytes Dff(const Bytes& Body, const char* Form = "DSD ") { return Cat({S("FRM8"), BE64(Body.size() + 4), S(Form), Body}); }
Bytes Prop(const Bytes& Chunks) { return Chunk64("PROP", Cat({S("SND "), Chunks})); }
Bytes Fs(uint32_t Rate) { return Chunk64("FS  ", BE32(Rate)); }
Bytes Chnl(uint16_t Count) { return Chunk64("CHNL", Cat({BE16(Count), Count == 2 ? S("SLFTSRGT") : S("C   ")})); }
// A sound chunk's header alone, as a cut file ends: it may claim more than the file holds.
Bytes SoundHead(const char* Id, uint64_t Size) { return Cat({S(Id), BE64(Size)}); }

} // namespace

// The DSDIFF reader: the version, the sound properties wherever they end, odd chunks with their pad
// byte, the play time of plain and DST sound, and a sound chunk cut off by the file's end.
TEST(DFFInfo, VersionPropertiesAndPlayTime)
{
    const Bytes stereo = Cat({Fs(2822400), Chnl(2)});
    struct Case {
        const char* what;
        Bytes file;
        bool ok;
        const char *version, *compression;
        uint32_t sampleRate;
        uint16_t channels;
        double playTime;
        uint64_t sampleCount, soundLength;
    };
    const Case cases[] = {
        // stereo sound of a second or more counts whole seconds; other sound its exact length
        {"stereo, 1.5 s", Dff(Cat({Chunk64("FVER", B({1, 5, 0, 0})), Prop(stereo), SoundHead("DSD ", 1058400)})),
         true, "1.5", "", 2822400, 2, 1.0, 2822400, 1058400},
        {"mono, 1.5 s", Dff(Cat({Chunk64("FVER", B({1, 2, 0, 0})), Prop(Cat({Fs(2822400), Chnl(1)})), SoundHead("DSD ", 529200)})),
         true, "", "", 2822400, 1, 1.5, 4233600, 529200},
        {"another major version", Dff(Cat({Chunk64("FVER", B({2, 0, 0, 0})), Prop(stereo)})), true, "", "", 2822400, 2, 0, 0, 0},
        {"an odd chunk before the properties", Dff(Cat({Chunk64("COMT", S("odd")), Prop(stereo), SoundHead("DSD ", 705600)})),
         true, "", "", 2822400, 2, 1.0, 2822400, 705600},
        {"the rate last, ending the file", Dff(Prop(Cat({Chnl(2), Fs(2822400)}))), true, "", "", 2822400, 2, 0, 0, 0},
        {"a channel count of two bytes last", Dff(Prop(Cat({Fs(2822400), Chunk64("CHNL", BE16(2))}))), true, "", "", 2822400, 2, 0, 0, 0},
        {"the compression last", Dff(Prop(Cat({stereo, Chunk64("CMPR", S("DSD "))}))), true, "", "Not Compressed", 2822400, 2, 0, 0, 0},
        {"another chunk that spells DST", Dff(Prop(Cat({stereo, Chunk64("LSCO", S("DST "))}))), true, "", "", 2822400, 2, 0, 0, 0},
        {"a sixth property chunk is not read", Dff(Prop(Cat({Chnl(2), Chnl(2), Chnl(2), Chnl(2), Chnl(2), Fs(2822400)}))),
         true, "", "", 0, 2, 0, 0, 0},
        // a size past 2^63 that ends the properties, which taken round the end would lead back into a comment
        {"a property size that wraps around", Dff(Prop(Cat({Chunk64("COMT", Fs(1111)), S("ZZZZ"), BE64(0 - uint64_t(28))}))),
         true, "", "", 0, 0, 0, 0, 0},
        {"a rate but no channels", Dff(Cat({Prop(Fs(2822400)), SoundHead("DSD ", 705600)})), true, "", "", 2822400, 0, 0, 0, 705600},
        // 2^53 s and more: the sample count from the bytes, as no double holds it
        {"the longest stereo sound", Dff(Cat({Prop(Cat({Fs(5), Chnl(2)})), SoundHead("DSD ", 5 * (uint64_t(1) << 51) + 1)})),
         true, "", "", 5, 2, 0x1p53, 5 * (uint64_t(1) << 53) + 4, 5 * (uint64_t(1) << 51) + 1},
        {"DST frames", Dff(Cat({Prop(Cat({stereo, Chunk64("CMPR", Cat({S("DST "), B({11}), S("DST Encoded")}))})),
                                Chunk64("DST ", Cat({S("FRTE"), BE64(6), BE32(150), BE16(75)}))})),
         true, "", "DST Encoded", 2822400, 2, 2.0, 5644800, 18},
        {"another form", Dff(Prop(stereo), "DSX "), false, "", "", 0, 0, 0, 0, 0},
        {"not a 64-bit form", Cat({S("FORM"), BE64(46), S("DSD "), Prop(stereo)}), false, "", "", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rtl::TMemoryStream s;
        Fill(s, c.file);
        tags::TDFFInfo info;
        ASSERT_EQ(info.LoadFromStream(s), c.ok);
        EXPECT_EQ(info.FormatVersion, QString::fromLatin1(c.version));
        EXPECT_EQ(info.CompressionName, QString::fromLatin1(c.compression));
        EXPECT_EQ(info.SampleRate, c.sampleRate);
        EXPECT_EQ(info.ChannelNumber, c.channels);
        EXPECT_EQ(info.PlayTime, c.playTime);
        EXPECT_EQ(info.SampleCount, c.sampleCount);
        EXPECT_EQ(info.SoundDataLength, c.soundLength);
    }
    // A size of more than 2^63 bytes ends the walk there: taken as a signed offset it would lead back
    // into a comment that looks like another sound chunk.
    const Bytes fake = SoundHead("DSD ", 8);
    rtl::TMemoryStream s;
    Fill(s, Dff(Cat({Prop(stereo), Chunk64("COMT", Cat({fake, Bytes(8, 0)})), SoundHead("DSD ", 0 - uint64_t(32)), Bytes(16, 0)})));
    tags::TDFFInfo info;
    ASSERT_TRUE(info.LoadFromStream(s));
    EXPECT_EQ(info.SoundDataLength, 0 - uint64_t(32));
}

// RF64 takes the sample count from its ds64 chunk, which may carry a table behind the three sizes.
TEST(WaveFormat, Rf64SampleCountFromTheDs64Chunk)
{
    const Bytes fmt = Cat({S("fmt "), LE32(16), LE16(1), LE16(2), LE32(44100), LE32(176400), LE16(4), LE16(16)});
    const Bytes ds64 = Cat({S("ds64"), LE32(40), LE64(0), LE64(0xFFFFFFFFu), LE64(12345), LE32(1), S("data"), LE64(0x100000000)});
    rtl::TMemoryStream s;
    Fill(s, Cat({S("RF64"), LE32(0xFFFFFFFF), S("WAVE"), ds64, fmt, S("data"), LE32(0xFFFFFFFF)}));
    tags::TWaveFmt f;
    tags::TWaveFacts facts;
    ASSERT_TRUE(tags::ReadWAVFormat(s, f, facts));
    EXPECT_TRUE(facts.IsRF64);
    EXPECT_EQ(f.SamplesPerSec, 44100u);
    EXPECT_EQ(facts.SampleCount, 12345);
    EXPECT_DOUBLE_EQ(facts.PlayTime, 12345.0 / 44100);
}
