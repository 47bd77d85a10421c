// tests/tags/StreamInfoTest.cpp: the WavPack (versions 4 and 3) and Musepack (SV4 to SV8) stream facts,
// from headers built byte by byte and from files made by wavpack and mpcenc, against ffprobe.
#include "tags/MPEGplus.h"
#include "tags/Tags.h"
#include "tags/WAVPackfile.h"

#include "rtl/Streams.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

#include <gtest/gtest.h>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

// Lays out the 32 bytes of a version 4 block header, so Metadata starts at offset 32. Samples goes
// in twice, as the file's total and as this block's count, with the block index 0 between them:
// the block is the whole file.
Bytes WavPack4(uint32_t Samples, uint32_t Flags, const Bytes& Metadata = {})
{
    return Cat({S("wvpk"), LE32(1000), LE16(0x0410), B({0, 0}), LE32(Samples), LE32(0), LE32(Samples), LE32(Flags),
                LE32(0), Metadata});
}

// A chunk of 24 bytes: 8 of chunk header and 16 of plain PCM format (tag 1). The byte rate is
// derived from the arguments: 2 channels, 44,100 Hz and 16 bits give 176,400 bytes a second, the
// 1411.2 kbit/s a test below expects.
Bytes Fmt(int Channels, uint32_t Rate, int Bits)
{
    return Cat({S("fmt "), LE32(16), LE16(1), LE16(uint16_t(Channels)), LE32(Rate),
                LE32(Rate * uint32_t(Channels * Bits / 8)), LE16(uint16_t(Channels * Bits / 8)), LE16(uint16_t(Bits))});
}

// Puts a 36-byte version 3 header first in the data chunk of a stereo 44.1 kHz WAVE, 80 bytes in
// all. The data chunk claims 1000 bytes though only the header follows, so readers must cope with
// a chunk longer than the file. Size is stored in the header and later taken off when the bit rate
// is worked out.
Bytes WavPack3(int Bits, int Flags, uint32_t Samples, uint32_t Size)
{
    const Bytes header = Cat({S("wvpk"), LE32(Size), LE16(3), LE16(uint16_t(Bits)), LE16(uint16_t(Flags)), LE16(0),
                              LE32(Samples), Bytes(16, 0)});
    return Cat({S("RIFF"), LE32(0), S("WAVE"), Fmt(2, 44100, 16), S("data"), LE32(1000), header});
}

// A version 7 header: frame count, the byte holding profile and rate index, the encoder byte.
Bytes Musepack7(uint32_t Frames, int ProfileAndRate, int Encoder, int Mode = 0)
{
    // 32 bytes in all, the least a version 7 header may have. ProfileAndRate lands at offset 10,
    // Mode at 11 and Encoder at 27; a byte added or dropped before them moves what the reader
    // sees.
    Bytes b = Cat({S("MP+"), B({0x07}), LE32(Frames), B({0, 0, ProfileAndRate, Mode}), Bytes(15, 0), B({Encoder}), Bytes(4, 0)});
    return b;
}

// Drops the result of the load, so callers check FValid instead. The stream is gone when the
// reader comes back: whatever a test asks afterwards, Ratio included, must come from what the load
// stored.
tags::TWAVPackfile LoadWavPack(const Bytes& Data, int64_t TagSize = 0)
{
    rtl::TMemoryStream s;
    Fill(s, Data);
    tags::TWAVPackfile w;
    w.LoadFromStream(s, TagSize);
    return w;
}

// The two sizes are the room taken by tags: ID3v2Size says where the header starts, as the test
// with a leading tag shows. As above, the load's result is dropped and the stream does not outlive
// the call.
tags::TMPEGplus LoadMusepack(const Bytes& Data, int64_t ID3v2Size = 0, int64_t TagsSize = 0)
{
    rtl::TMemoryStream s;
    Fill(s, Data);
    tags::TMPEGplus m;
    m.LoadFromStream(s, ID3v2Size, TagsSize);
    return m;
}

} // namespace

// The flags word carries most facts: the low two bits plus one are the bytes per sample, 4 is
// mono, 8 is hybrid, and the rate index starts at bit 23. In the first row 1 | 4 | 9 << 23 gives
// 16 bits, mono and 44.1 kHz. The mode comes from the metadata, from the byte after the pair 0x65
// 0x02.
TEST(WavPackInfo, Version4HeaderTable)
{
    // The odd rows hold the fallbacks: rate index 15 has no rate of its own and reads as 44.1 kHz,
    // a 0x65 not followed by 0x02 must not end the search for the mode, and a mode byte of 7 adds
    // no suffix.
    struct TCase {
        const char* Name;
        uint32_t Flags;
        Bytes Metadata;
        uint32_t Channels, Bits, Rate;
        QString Encoder;
    } cases[] = {
        {"mono 16-bit 44.1 kHz", 1 | 4 | 9u << 23, {}, 1, 16, 44100, u"lossless"_s},
        {"stereo 24-bit 96 kHz, high", 2 | 13u << 23, Cat({B({0x21, 0x65, 0x02, 8})}), 2, 24, 96000, u"lossless (high)"_s},
        {"stereo 16-bit 192 kHz, the last rate", 1 | 14u << 23, {}, 2, 16, 192000, u"lossless"_s},
        {"rate index 15 and very fast after a lone 0x65", 3 | 15u << 23, Cat({B({0x65, 0x00, 0x65, 0x02, 6})}), 2, 32, 44100, u"lossless (very fast)"_s},
        {"hybrid, unknown mode byte", 1 | 8 | 0u << 23, Cat({B({0x65, 0x02, 7})}), 2, 16, 6000, u"hybrid lossy"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const tags::TWAVPackfile w = LoadWavPack(WavPack4(441000, c.Flags, c.Metadata));
        EXPECT_TRUE(w.FValid);
        EXPECT_EQ(w.FVersion, 4u);
        EXPECT_EQ(w.FChannels, c.Channels);
        EXPECT_EQ(w.FBits, c.Bits);
        EXPECT_EQ(w.FSampleRate, c.Rate);
        EXPECT_EQ(w.FEncoder, c.Encoder);
        EXPECT_EQ(w.FSamples, 441000);
        EXPECT_EQ(w.ChannelMode(), c.Channels == 1 ? u"Mono"_s : u"Stereo"_s);
    }
    // 10 s at 44.1 kHz in 1,000,000 bytes of which 1,000 are tags: 799.2 kbit/s.
    Bytes file = WavPack4(441000, 1 | 9u << 23);
    // Only the length matters here: the zeros stand for audio, and the 1,000 bytes of tags are
    // told to the reader by the argument, not found in the data.
    file.resize(1000000, 0);
    const tags::TWAVPackfile w = LoadWavPack(file, 1000);
    EXPECT_DOUBLE_EQ(w.FDuration, 10.0);
    EXPECT_NEAR(w.FBitrate, 799.2, 1e-9);
    EXPECT_FALSE(LoadWavPack(S("wvpx and more")).FValid);
}

// Bits of 0 means lossless, and the flags then pick the mode. With bits set, 0x400 makes it
// hybrid, and 0x80 beside it makes the hybrid lossless; without 0x400 the bits give a lossy name,
// such as "8-bit lossy high" for 5 with 0x10.
TEST(WavPackInfo, Version3ModesAndPlainWave)
{
    struct TCase {
        int Bits, Flags;
        QString Encoder;
    } cases[] = {
        {0, 0, u"lossless (fast mode)"_s},
        {0, 0x10 | 0x8000, u"lossless (high mode)"_s},
        {0, 0x10, u"lossless"_s},
        {5, 0x400 | 0x80 | 0x8000, u"hybrid lossless (high)"_s},
        {5, 0x400, u"hybrid lossy"_s},
        {5, 0x10, u"8-bit lossy high"_s},
        {5, 0x02, u"8-bit lossy fast"_s},
        {5, 0, u"8-bit lossy"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Flags);
        // Flag 1 is added to each row and marks mono. The format chunk says 2 channels, so the
        // expected 1 shows that the packed header wins over it.
        const tags::TWAVPackfile w = LoadWavPack(WavPack3(c.Bits, c.Flags | 1, 441000, 36));
        EXPECT_TRUE(w.FValid);
        EXPECT_EQ(w.FEncoder, c.Encoder);
        EXPECT_EQ(w.FChannels, 1u);
        EXPECT_EQ(w.FVersion, 3u);
        EXPECT_DOUBLE_EQ(w.FDuration, 10.0);
    }
    // No packed header in the data: the file is still valid, the encoder stays empty, and the bit
    // rate is the format's own, 48,000 x 2 x 16 / 1000 = 1536.
    const tags::TWAVPackfile wave = LoadWavPack(Cat({S("RIFF"), LE32(0), S("WAVE"), Fmt(2, 48000, 16), S("data"), LE32(4), Bytes(4, 0)}));
    EXPECT_TRUE(wave.FValid);
    EXPECT_EQ(wave.FFormatTag, 1u);
    EXPECT_EQ(wave.FSampleRate, 48000u);
    EXPECT_TRUE(wave.FEncoder.isEmpty());
    EXPECT_DOUBLE_EQ(wave.FBitrate, 1536.0);
    // A truncated fmt chunk stops the walk without reading past the end.
    EXPECT_FALSE(LoadWavPack(Cat({S("RIFF"), LE32(0), S("WAVE"), S("fmt "), LE32(16), Bytes(6, 1)})).FValid);
}

// The result and Valid of files that are only partly WavPack, and the rates and ratio of edge files.
TEST(WavPackInfo, ResultsAndOddFiles)
{
    const Bytes wavpack3 = WavPack3(0, 0x10, 441000, 36);
    // The 40 data bytes are more than the 36 of a packed header, so it is the missing marker that
    // tells this file from WavPack, not a lack of bytes.
    const Bytes plainData = Cat({S("RIFF"), LE32(0), S("WAVE"), Fmt(2, 44100, 16), S("data"), LE32(40), Bytes(40, 1)});
    struct TCase {
        const char* Name;
        Bytes Data;
        bool Result;
        QString Encoder;
        uint32_t Version;
    } cases[] = {
        {"version 4", WavPack4(441000, 1 | 9u << 23), true, u"lossless"_s, 4},
        {"version 3", wavpack3, true, u"lossless"_s, 3},
        {"a plain WAVE whose data is long enough for a header", plainData, true, u""_s, 0},
        {"neither marker", S("wvpx and more bytes"), false, u""_s, 0},
        {"RIFF of another form", Cat({S("RIFF"), LE32(0), S("AVI "), Fmt(2, 44100, 16)}), false, u""_s, 0},
        {"RIFF WAVE without a format", Cat({S("RIFF"), LE32(0), S("WAVE"), S("LIST"), LE32(4), S("INFO")}), false, u""_s, 0},
        {"data before the format",
         Cat({S("RIFF"), LE32(0), S("WAVE"), Bytes(wavpack3.begin() + 36, wavpack3.end()), Fmt(2, 44100, 16)}), false, u""_s, 0},
    };
    // The result and FValid must agree in each row, unlike in the Musepack reader, where a header
    // can be read and still not be valid. A refused file must also leave encoder and version at
    // their empty values.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        rtl::TMemoryStream s;
        Fill(s, c.Data);
        tags::TWAVPackfile w;
        EXPECT_EQ(w.LoadFromStream(s, 0), c.Result);
        EXPECT_EQ(w.FValid, c.Result);
        EXPECT_EQ(w.FEncoder, c.Encoder);
        EXPECT_EQ(w.FVersion, c.Version);
        if (!c.Result) EXPECT_EQ(w.Ratio(), 0.0);
    }
    // Version 3 of 10 s: the bit rate of what follows the packed header's size; no samples keep the
    // format's byte rate.
    tags::TWAVPackfile w = LoadWavPack(wavpack3, 4);
    // The file has 80 bytes; less 4 of tags and the 36 stored as the header's size, 40 remain,
    // which over 10,000 ms make 0.032 kbit/s.
    EXPECT_DOUBLE_EQ(w.FBitrate, double(wavpack3.size() - 4 - 36) * 8 / 10000);
    EXPECT_DOUBLE_EQ(LoadWavPack(WavPack3(0, 0x10, 0, 36)).FBitrate, 1411.2);
    // Version 4 without samples: no duration and no bit rate.
    w = LoadWavPack(WavPack4(0, 1 | 9u << 23));
    // A sample count of 0 does not make the file invalid, so the duration and the bit rate must be
    // 0 without a division by it.
    EXPECT_TRUE(w.FValid);
    EXPECT_EQ(w.FDuration, 0.0);
    EXPECT_EQ(w.FBitrate, 0.0);
    // The ratio: 441,000 stereo 16-bit samples as a WAVE file of 1,764,044 bytes.
    Bytes file = WavPack4(441000, 1 | 9u << 23);
    // 441,011 is a quarter of 1,764,044 (441,000 x 4 bytes and a 44-byte WAVE header), hence a
    // ratio of exactly 25 percent.
    file.resize(441011, 0);
    EXPECT_DOUBLE_EQ(LoadWavPack(file).Ratio(), 25.0);
}

// Version 3 takes the format's sample rate; a rate of 0 is taken as 44.1 kHz.
TEST(WavPackInfo, Version3SampleRateFromTheFormat)
{
    for (const auto& [rate, taken] : {std::pair<uint32_t, uint32_t>{22050, 22050}, {0, 44100}}) {
        SCOPED_TRACE(rate);
        // Built by hand because WavPack3 fixes the format at 44.1 kHz. The same 441,000 samples
        // last 20 s at 22,050 Hz and 10 s when the rate of 0 falls back to 44,100.
        const Bytes header = Cat({S("wvpk"), LE32(36), LE16(3), LE16(0), LE16(0x10), LE16(0), LE32(441000), Bytes(16, 0)});
        const tags::TWAVPackfile w =
            LoadWavPack(Cat({S("RIFF"), LE32(0), S("WAVE"), Fmt(2, rate, 16), S("data"), LE32(1000), header}));
        ASSERT_TRUE(w.FValid);
        EXPECT_EQ(w.FSampleRate, taken);
        EXPECT_DOUBLE_EQ(w.FDuration, 441000.0 / taken);
    }
}

// One byte holds two facts: the high half picks the profile, the low bits the rate. 0xA1 is
// profile 10, Standard, with rate index 1, 48 kHz. The encoder byte is the version times 100, so
// 116 reads as 1.16, and 0 gives no text.
TEST(MusepackInfo, Version7HeaderTable)
{
    struct TCase {
        int ProfileAndRate, Encoder;
        bool Valid;
        QString Profile, EncoderText;
        uint32_t Rate;
    } cases[] = {
        {0xA0, 116, true, u"Standard"_s, u"1.16 Beta"_s, 44100},
        {0xA1, 120, true, u"Standard"_s, u"1.2 Release"_s, 48000},
        {0xF3, 117, true, u"--quality 10"_s, u"1.17 --Alpha--"_s, 32000},
        {0x12, 0, true, u"Experimental"_s, u""_s, 37800},
        {0x20, 0, false, u"Unknown"_s, u""_s, 44100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ProfileAndRate);
        const tags::TMPEGplus m = LoadMusepack(Musepack7(1000, c.ProfileAndRate, c.Encoder));
        // An unknown profile makes the header invalid, yet its rate, version and channel mode are
        // still filled in, as the last row checks.
        EXPECT_EQ(m.FValid, c.Valid);
        EXPECT_EQ(m.GetProfile(), c.Profile);
        EXPECT_EQ(m.FEncoder, c.EncoderText);
        EXPECT_EQ(m.FSampleRate, c.Rate);
        EXPECT_EQ(m.GetStreamStreamVersionString(), u"7.0"_s);
        EXPECT_EQ(m.GetChannelMode(), u"Stereo"_s);
    }
    // Behind a leading tag of 4,106 bytes; the bit rate from the frames, rounded half to even.
    const Bytes id3(4106, 0);
    Bytes file = Cat({id3, Musepack7(1000, 0xA0, 116, 0x40)});
    const tags::TMPEGplus m = LoadMusepack(file, 4106);
    ASSERT_TRUE(m.FValid);
    EXPECT_EQ(m.FFrameCount, 1000);
    EXPECT_EQ(m.GetChannelMode(), u"Joint Stereo"_s);
    EXPECT_NEAR(m.GetDuration(), 1000 * 1152 / 44100.0, 1e-9);
    // Corrupted outside 3..480 kbit/s: size the file for 480 and 481.
    for (int rate : {480, 481}) {
        Bytes sized = Musepack7(1000, 0xA0, 116);
        // The bit rate formula turned round: 480 kbit/s over 1000 frames needs 1,567,347 bytes.
        // Rounding to a whole byte shifts the rate by far less than 1 kbit/s, so GetBitRate gives
        // the wanted number back. 480 itself still counts as sound, 481 is the first that does
        // not.
        sized.resize(size_t(std::llround(rate * 1000.0 * 1152 / 8 / 44.1)), 0);
        const tags::TMPEGplus r = LoadMusepack(sized);
        EXPECT_EQ(r.GetBitRate(), rate);
        EXPECT_EQ(r.GetCorrupted(), rate > 480);
    }
}

TEST(MusepackInfo, OlderVersionsAndVersion8)
{
    // SV4 to SV6 carry no signature: the version sits in bits of the second byte, the rate in the first word.
    struct TCase {
        int Byte1;
        uint8_t Version;
        uint32_t Frames;
    } cases[] = {{3 * 2, 4, 0x12}, {7 * 2, 5, 0x120000}, {11 * 2, 6, 0x120000}};
    // The frame count is stored as 0x120000 each time: version 4 takes only its upper 16 bits,
    // 0x12, while 5 and 6 take the whole word.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Version));
        // The version is Byte1 without its lowest bit and its top bits: 3, 7 and 11 stand for 4, 5
        // and 6, and the 0x80 added here must not disturb that. The 0x80 in the third byte is bit
        // 23 of the first word, where the rate begins, so the rate reads 1.
        const Bytes header = Cat({B({0, c.Byte1 | 0x80, 0x80, 0}), LE32(0x120000), Bytes(19, 0), B({120}), Bytes(4, 0)});
        const tags::TMPEGplus m = LoadMusepack(header);
        EXPECT_TRUE(m.FValid);
        EXPECT_EQ(m.FStreamVersion, c.Version);
        EXPECT_EQ(m.FFrameCount, int64_t(c.Frames));
        EXPECT_EQ(m.FBitRate, c.Version == 6 ? 0 : 1);
    }
    // An Ogg page is not an SV4 header, though its second byte reads as one.
    EXPECT_FALSE(LoadMusepack(Cat({S("OggS"), Bytes(23, 0), B({1}), Bytes(4, 0)})).FValid);
    // The signature is right but only 10 bytes are there, too few for a version 7 header.
    EXPECT_FALSE(LoadMusepack(S("MP+\x07 short")).FValid);

    // SV8: packet size, checksum, version, samples 441000 (three 7-bit groups), silence, rate and channels.
    const Bytes sv8 = Cat({S("MPCKSH"), B({0x10}), Bytes(4, 0), B({8}), B({0x9A, 0xF5, 0x28}), B({0}), B({0x00, 0x10})});
    // Padded to 55,000 bytes, which over 10 s are exactly 44 kbit/s.
    const tags::TMPEGplus m = LoadMusepack(Cat({sv8, Bytes(55000 - sv8.size(), 0)}));
    ASSERT_TRUE(m.FValid);
    EXPECT_TRUE(m.FSV8);
    EXPECT_EQ(m.FSampleCount, 441000);
    EXPECT_EQ(m.FSampleRate, 44100u);
    EXPECT_EQ(m.FChannelCount, 2);
    EXPECT_DOUBLE_EQ(m.GetDuration(), 10.0);
    EXPECT_EQ(m.GetBitRate(), 44);   // 44 + 0.5, half to even
    EXPECT_TRUE(m.GetProfile().isEmpty());
    // The top three bits of 0xA0 give rate index 5, which has no rate. The sample rate then stays
    // 0, and duration and bit rate must answer 0 rather than divide by it.
    const Bytes rate5 = Cat({S("MPCKSH"), B({0x10}), Bytes(4, 0), B({8}), B({0x05}), B({0}), B({0xA0, 0x10})});
    const tags::TMPEGplus unknownRate = LoadMusepack(rate5);
    EXPECT_EQ(unknownRate.FSampleRate, 0u);
    EXPECT_EQ(unknownRate.GetDuration(), 0.0);
    EXPECT_EQ(unknownRate.GetBitRate(), 0);
}

namespace {

// A stream whose reads fail, as a file on a failing disk does.
class TFailingStream : public rtl::TMemoryStream {
public:
    // Only reading fails, so Fill can still store a good header. This override would hide the
    // base's other Read overloads by name; the using line below keeps them callable.
    int64_t Read(void*, int64_t) override { throw rtl::EReadError(u"read failed"_s); }
    using rtl::TMemoryStream::Read;
};

} // namespace

// The result says whether a header could be read; Valid whether it was a Musepack one. What an
// invalid reader answers stays neutral: no duration, no corruption, no ratio.
TEST(MusepackInfo, ResultValidityAndAnInvalidReadersAnswers)
{
    // The version 8 row is 16 bytes long and still read, so the 32-byte minimum does not hold for
    // that version. The last row is one byte short of it and gives a result of false.
    struct TCase {
        const char* Name;
        Bytes Data;
        bool Result, Valid;
    };
    const Bytes sv7 = Musepack7(1000, 0xA0, 116);
    const TCase cases[] = {
        {"version 7", sv7, true, true},
        {"version 8", Cat({S("MPCKSH"), B({0x10}), Bytes(4, 0), B({8, 0x05, 0, 0x00, 0x10})}), true, true},
        {"32 bytes of something else", Bytes(32, 0), true, false},
        {"a header cut short", Bytes(sv7.begin(), sv7.begin() + 31), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        rtl::TMemoryStream s;
        Fill(s, c.Data);
        tags::TMPEGplus m;
        EXPECT_EQ(m.LoadFromStream(s, 0, 0), c.Result);
        EXPECT_EQ(m.FValid, c.Valid);
        if (!c.Valid) {
            EXPECT_EQ(m.GetDuration(), 0.0);
            EXPECT_FALSE(m.GetCorrupted());
            EXPECT_EQ(m.GetRatio(), 0.0);
        }
    }
    // The data is a valid header, so only the throwing read can make the load fail. The reader has
    // to catch the exception and answer false, and a file that cannot be opened is reported the
    // same way.
    TFailingStream failing;
    Fill(failing, Musepack7(1000, 0xA0, 116));
    tags::TMPEGplus m;
    EXPECT_FALSE(m.LoadFromStream(failing, 0, 0));
    EXPECT_FALSE(m.LoadFromFile(u"/nonexistent/a.mpc"_s, 0, 0));
}

TEST(MusepackInfo, RatioAgainstTheSameAudioAsWave)
{
    Bytes file = Musepack7(1000, 0xA0, 116, 0x40);
    file.resize(46080, 0);
    tags::TMPEGplus m = LoadMusepack(file);
    ASSERT_EQ(m.FChannelModeID, 2);
    // 1000 frames of 1152 stereo 16-bit samples: 4,608,000 bytes plus a 44-byte header
    EXPECT_DOUBLE_EQ(m.GetRatio(), 46080.0 / 4608044 * 100);
    // Set by hand to reach modes without building new headers. Modes 1 and 2 both have two
    // channels and so share one ratio; for an unknown mode the size as WAVE is not known and the
    // ratio is 0.
    m.FChannelModeID = 1;
    EXPECT_DOUBLE_EQ(m.GetRatio(), 46080.0 / 4608044 * 100);
    m.FChannelModeID = 3;   // no mode the header can give
    EXPECT_EQ(m.GetRatio(), 0.0);
    EXPECT_EQ(m.GetChannelMode(), u"Unknown"_s);
}

TEST(WavPackInfo, TheFrontReadsAWvFileOnlyWhenAsked)
{
    testing_support::TempDir dir;
    const QString wv = WriteFile(dir, u"a.wv"_s, WavPack4(441000, 1 | 9u << 23));
    tags::TTags front;
    // The file carries no tag, and loading it still answers 0. The switch is off by default and is
    // looked at during the load, so it must be set before LoadFromFile and the file loaded again.
    ASSERT_EQ(front.LoadFromFile(wv), 0);
    EXPECT_EQ(front.SourceAudioAttributes->WAVPackAttributes, nullptr);
    front.ParseWavPackAudioAttributes = true;
    ASSERT_EQ(front.LoadFromFile(wv), 0);
    ASSERT_NE(front.SourceAudioAttributes->WAVPackAttributes, nullptr);
    EXPECT_EQ(front.SourceAudioAttributes->SamplesPerSec(), 44100u);
    EXPECT_EQ(front.SourceAudioAttributes->GetBitsPerSample(), 16u);
}

TEST(StreamInfoPeer, WavPackAndMpcencFilesAgreeWithFfprobe)
{
    if (!testing_support::RequireTool(u"ffmpeg"_s) || !testing_support::RequireTool(u"ffprobe"_s)) return;
    testing_support::TempDir dir;
    const QString wav = dir.QFile(u"s.wav"_s);
    // Two seconds at 48 kHz, 96,000 samples in stereo. The rate differs from the 44.1 kHz that the
    // readers fall back to, so a rate read wrongly cannot pass by chance.
    auto run = testing_support::RunProgram(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
        u"sine=frequency=440:duration=2:sample_rate=48000"_s, u"-ac"_s, u"2"_s, u"-y"_s, wav});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    // ffprobe writes the sample rate as a JSON string but the channel count as a number, hence the
    // two conversions.
    auto probe = [](const QString& File) {
        const QJsonObject stream = testing_support::FfprobeJson(File).object()[u"streams"_s].toArray()[0].toObject();
        return std::make_pair(stream[u"sample_rate"_s].toString().toUInt(), stream[u"channels"_s].toInt());
    };

    // The tag front: the APEv2 tag behind the stream, and the facts from the stream.
    auto throughFront = [](const QString& File, const QString& Artist) {
        tags::TTags front;
        front.ParseWavPackAudioAttributes = front.ParseMusePackAudioAttributes = true;
        // An ASSERT in a lambda leaves only the lambda: a failed load skips the checks below it,
        // and the test goes on with the next file.
        ASSERT_EQ(front.LoadFromFile(File), 0);
        EXPECT_EQ(front.GetTag(u"ARTIST"_s), Artist);
        EXPECT_EQ(front.SourceAudioAttributes->SamplesPerSec(), 48000u);
        EXPECT_EQ(front.SourceAudioAttributes->Channels(), 2);
        EXPECT_NEAR(front.SourceAudioAttributes->PlayTime(), 2.0, 0.05);
    };

    if (testing_support::RequireTool(u"wavpack"_s)) {
        const QString wv = dir.QFile(u"s.wv"_s);
        for (const QStringList& mode : {QStringList{u"-hh"_s}, QStringList{u"-b256"_s}}) {
            SCOPED_TRACE(mode.join(u' ').toStdString());
            // Both modes write to the same name, so -y is needed for the second to overwrite the
            // first. The -w option stores the APEv2 tag that throughFront reads back.
            run = testing_support::RunProgram(u"wavpack"_s, mode + QStringList{u"-q"_s, u"-y"_s, u"-w"_s, u"Artist=Wv"_s, wav, u"-o"_s, wv});
            ASSERT_TRUE(run.Ok()) << run.Describe();
            tags::TWAVPackfile w;
            // The tag size is given as 0 though the file has a tag. That would count the tag's
            // bytes in the bit rate, which is not checked here.
            ASSERT_TRUE(w.LoadFromFile(wv, 0));
            EXPECT_EQ(std::make_pair(w.FSampleRate, int(w.FChannels)), probe(wv));
            EXPECT_EQ(w.FSamples, 96000);
            const double seconds = testing_support::FfprobeJson(wv).object()[u"format"_s].toObject()[u"duration"_s].toString().toDouble();
            EXPECT_NEAR(w.FDuration, seconds, 0.001);
            EXPECT_EQ(w.FBits, 16u);
            // Only the start is compared, since the reader may add the mode in brackets, as in
            // "lossless (high)".
            EXPECT_TRUE(w.FEncoder.startsWith(mode[0] == u"-hh"_s ? u"lossless"_s : u"hybrid lossy"_s)) << w.FEncoder.toStdString();
            throughFront(wv, u"Wv"_s);
        }
    }
    if (testing_support::RequireTool(u"mpcenc"_s)) {
        const QString mpc = dir.QFile(u"s.mpc"_s);
        run = testing_support::RunProgram(u"mpcenc"_s, {u"--silent"_s, u"--overwrite"_s, u"--artist"_s, u"Mpc"_s, wav, mpc});
        ASSERT_TRUE(run.Ok()) << run.Describe();
        tags::TMPEGplus m;
        ASSERT_TRUE(m.LoadFromFile(mpc, 0, 0));
        // Checked apart from the load's result, which for Musepack says only that a header could
        // be read.
        EXPECT_TRUE(m.FValid);
        EXPECT_TRUE(m.FSV8);
        EXPECT_EQ(std::make_pair(m.FSampleRate, int(m.FChannelCount)), probe(mpc));
        // ffprobe estimates an SV8 duration from the bit rate; the stream header holds the samples encoded.
        EXPECT_NEAR(m.GetDuration(), 2.0, 0.05);
        throughFront(mpc, u"Mpc"_s);
    }
}
