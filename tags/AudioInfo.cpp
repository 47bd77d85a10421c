// tags/AudioInfo.cpp
#include "tags/AudioInfo.h"

#include "rtl/Streams.h"
#include "tags/Float80.h"
#include "tags/ID3v2Base.h"
#include "tags/ID3v2Containers.h"

#include <cmath>
#include <climits>
#include <cstring>

namespace tags {

namespace {

// Puts the stream back where a reader found it, whatever happens inside.
class TPositionKeeper {
public:
    // The keeper holds a reference, so the stream must outlive it. The position is taken at
    // construction, so a reader must create its keeper before its first seek.
    explicit TPositionKeeper(rtl::TStream& Stream) : FStream(Stream), FPosition(Stream.Position()) {}
    ~TPositionKeeper()
    {
        // This also runs while ZeroDivide or a stream error unwinds the stack, where a second
        // exception leaving the destructor would end the process. A failed seek is therefore
        // dropped.
        try { FStream.SetPosition(FPosition); } catch (...) {}
    }

private:
    rtl::TStream& FStream;
    int64_t FPosition;
};

// kbit/s by [table][index]: MPEG-1 layers I, II, III; MPEG-2/2.5 layer I; MPEG-2/2.5 layers II and III.
constexpr uint16_t BitRates[5][16] = {
    {0xFFFF, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0xFFFF, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0xFFFF, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0xFFFF, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0xFFFF, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

// Rows are MPEG-1, MPEG-2 and MPEG-2.5; columns follow the header's two-bit rate index. Index 3
// has no column, so it must be ruled out before the lookup.
constexpr uint32_t SampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// Floating division by zero in C++ quietly gives infinity or NaN, so readers test their divisors
// and call this to make it an exception.
[[noreturn]] void ZeroDivide() { throw rtl::EZeroDivide(QStringLiteral("Floating point division by zero")); }

// Exactly four bytes are compared, so Id needs four readable bytes and trailing spaces in marks
// such as "fmt " count.
bool Is(const uint8_t* Id, const char* Mark) { return std::memcmp(Id, Mark, 4) == 0; }

// False means the skip reached or passed the end, and the stream is left there. A skip landing
// exactly on the end counts too, since no chunk can follow. Comparing unsigned before the cast
// keeps huge sizes from turning negative.
bool SkipBytes(rtl::TStream& Stream, uint64_t Count)
{
    if (Count >= uint64_t(BytesLeft(Stream))) {
        Stream.Seek(0, rtl::soEnd);
        return false;
    }
    Stream.Seek(int64_t(Count), rtl::soCurrent);
    return true;
}

// Walks chunks with 32-bit sizes from the position until one named Id; the stream stands at its data.
bool FindChunk32(rtl::TStream& Stream, const char* Id, bool BigEndian, int64_t Limit, uint32_t& Size)
{
    while (Stream.Position() + 8 <= Limit) {
        uint8_t h[8];
        if (ReadZeroFilled(Stream, h, 8) < 8) return false;
        // Size is overwritten for each chunk passed, so after a failed search it may hold the size
        // of an unrelated chunk.
        Size = BigEndian ? BE32(h + 4) : LE32(h + 4);
        if (Is(h, Id)) return true;
        // Chunks are padded to even length: a size of 5 takes 6 bytes. Widening first keeps
        // 0xFFFFFFFF plus its pad byte from wrapping to 0.
        if (!SkipBytes(Stream, uint64_t(Size) + (Size & 1))) return false;
    }
    return false;
}

} // namespace

// An unknown version or layer gives 0, so callers must check before dividing by the result.
int MPEGSamplesPerFrame(TMPEGVersion Version, TMPEGLayer Layer)
{
    if (Version == tmpegv1) {
        if (Layer == tmpegl1) return 384;
        if (Layer == tmpegl2 || Layer == tmpegl3) return 1152;
    } else if (Version == tmpegv2 || Version == tmpegv25) {
        if (Layer == tmpegl1) return 384;
        if (Layer == tmpegl2) return 1152;
        if (Layer == tmpegl3) return 576;
    }
    return 0;
}

// These are the Layer III side information sizes in bytes. ReadMPEGVBRHeader adds them to the 4
// header bytes to find the Xing mark: 4 + 32 = 36 for MPEG-1 stereo.
int MPEGSideInfoLength(TMPEGVersion Version, TMPEGChannelMode Mode)
{
    const bool mono = Mode == tmpegcmMono;
    if (Version == tmpegv1) return mono ? 17 : 32;
    if (Version == tmpegv2 || Version == tmpegv25) return mono ? 9 : 17;
    return 0;
}

int MPEGChannels(TMPEGChannelMode Mode)
{
    switch (Mode) {
    case tmpegcmMono: return 1;
    case tmpegcmUnknown: return 0;
    default: return 2;
    }
}

// The sync bits are not checked, so a caller that is unsure of its position must test them.
// Example: 0xFFFB9064 gives MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo with MS, no
// padding, and a frame of 144 * 128000 / 44100 = 417 bytes.
TMPEGHeader DecodeMPEGHeaderValue(uint32_t H)
{
    TMPEGHeader m;
    m.Header = H;
    static constexpr TMPEGVersion versions[4] = {tmpegv25, tmpegvUnknown, tmpegv2, tmpegv1};
    static constexpr TMPEGLayer layers[4] = {tmpeglUnknown, tmpegl3, tmpegl2, tmpegl1};
    m.Version = versions[(H >> 19) & 3];
    m.Layer = layers[(H >> 17) & 3];
    // The bit is inverted: 0 means that a checksum follows the header.
    m.CRC = ((H >> 16) & 1) == 0;
    const unsigned bitIndex = (H >> 12) & 15;
    // A reserved version or layer leaves -1 and so a bit rate of 0.
    int table = -1;
    if (m.Version == tmpegv1 && m.Layer != tmpeglUnknown) table = m.Layer == tmpegl1 ? 0 : m.Layer == tmpegl2 ? 1 : 2;
    else if (m.Version != tmpegvUnknown && m.Layer != tmpeglUnknown) table = m.Layer == tmpegl1 ? 3 : 4;
    m.BitRate = table >= 0 ? BitRates[table][bitIndex] : 0;
    const unsigned rateIndex = (H >> 10) & 3;
    // The reserved index 3 leaves SampleRate at 0, which also leaves FrameSize at 0 below.
    if (rateIndex < 3 && m.Version != tmpegvUnknown)
        m.SampleRate = SampleRates[m.Version == tmpegv1 ? 0 : m.Version == tmpegv2 ? 1 : 2][rateIndex];
    m.Padding = (H >> 9) & 1;
    m._Private = (H >> 8) & 1;
    static constexpr TMPEGChannelMode modes[4] = {tmpegcmStereo, tmpegcmJointStereo, tmpegcmDualChannel, tmpegcmMono};
    m.ChannelMode = modes[(H >> 6) & 3];
    static constexpr TMPEGModeExtension extensions[4] = {tmpegmeNone, tmpegmeIntensity, tmpegmeMS, tmpegmeIntensityMS};
    // The extension bits carry meaning only in joint stereo.
    m.ModeExtension = m.ChannelMode == tmpegcmJointStereo ? extensions[(H >> 4) & 3] : tmpegmeNone;
    m.Copyrighted = (H >> 3) & 1;
    m.Original = (H >> 2) & 1;
    static constexpr TMPEGEmphasis emphases[4] = {tmpegeNo, tmpege5015, tmpegeUnknown, tmpegeCCITJ17};
    m.Emphasis = emphases[H & 3];
    if (m.SampleRate != 0) {
        const int64_t bits = int64_t(m.BitRate) * 1000;
        const int padding = m.Padding ? 1 : 0;
        if (m.Layer == tmpegl1)
            m.FrameSize = int32_t((12 * bits / m.SampleRate + padding) * 4);
        else if (m.Layer != tmpeglUnknown)
            m.FrameSize = int32_t(MPEGSamplesPerFrame(m.Version, m.Layer) / 8 * bits / m.SampleRate + padding);
    }
    return m;
}

// Position is noted before reading because ReadMPEGVBRHeader and MPEGStreamBitRate count their
// offsets from it.
TMPEGHeader DecodeMPEGHeader(rtl::TStream& Stream)
{
    TPositionKeeper keep(Stream);
    const int64_t position = Stream.Position();
    uint8_t b[4];
    ReadZeroFilled(Stream, b, 4);
    TMPEGHeader m = DecodeMPEGHeaderValue(BE32(b));
    m.Position = position;
    return m;
}

bool ReadMPEGVBRHeader(rtl::TStream& Stream, TMPEGHeader& Info)
{
    Info.VBR = false;
    Info.FrameCount = 0;
    Info.Quality = 0;
    Info.Bytes = 0;
    try {
        // The keeper lives inside the try block, so the stream is put back before the handler
        // returns false.
        TPositionKeeper keep(Stream);
        Stream.SetPosition(Info.Position + 4 + MPEGSideInfoLength(Info.Version, Info.ChannelMode));
        uint8_t b[8];
        ReadZeroFilled(Stream, b, 8);
        const bool xing = Is(b, "Xing");
        // Both marks share one layout and both set VBR. HasInfo is what lets MPEGStreamBitRate
        // tell them apart.
        if (xing || Is(b, "Info")) {
            const uint32_t flags = BE32(b + 4);
            Info.VBR = true;
            Info.HasXing = xing;
            Info.HasInfo = !xing;
            // The optional fields are packed in this order and take no room when their flag is
            // clear, so the reads must not be reordered. With all four flags set, the quality
            // stands 8 + 4 + 4 + 100 = 116 bytes after the start of the mark.
            if (flags & 1) { ReadZeroFilled(Stream, b, 4); Info.FrameCount = BE32(b); }
            if (flags & 2) { ReadZeroFilled(Stream, b, 4); Info.Bytes = BE32(b); }
            if (flags & 4) Stream.Seek(100, rtl::soCurrent);
            if (flags & 8) { ReadZeroFilled(Stream, b, 4); Info.Quality = BE32(b); }
            return true;
        }
        // VBRI stands at a fixed 36 bytes from the frame start, whatever the version and channel
        // mode.
        Stream.SetPosition(Info.Position + 36);
        uint8_t v[18];
        ReadZeroFilled(Stream, v, 18);
        if (Is(v, "VBRI")) {
            Info.VBR = true;
            Info.Quality = BE16(v + 8);
            Info.Bytes = BE32(v + 10);
            Info.FrameCount = BE32(v + 14);
            return true;
        }
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

int32_t MPEGStreamBitRate(rtl::TStream& Stream, const TMPEGHeader& Info)
{
    const int samples = MPEGSamplesPerFrame(Info.Version, Info.Layer);
    if (Info.VBR && !Info.HasInfo && Info.FrameCount > 0 && Info.Bytes > 0 && samples > 0 && Info.SampleRate > 0) {
        // Total bits divided by duration. Example: 522449 bytes in 1000 frames of 1152 samples at
        // 44100 Hz give 160 kbit/s.
        const double kbps = double(Info.Bytes) * 8 * Info.SampleRate / (double(Info.FrameCount) * samples) / 1000;
        // The limit keeps absurd totals out of the integer conversion; such a stream falls through
        // to the next frame's rate.
        if (kbps < 1e6) return int32_t(std::lround(kbps));
    }
    if (Info.VBR && Info.FrameSize > 0) {
        try {
            TPositionKeeper keep(Stream);
            Stream.SetPosition(Info.Position + Info.FrameSize);
            uint8_t b[4];
            ReadZeroFilled(Stream, b, 4);
            const TMPEGHeader next = DecodeMPEGHeaderValue(BE32(b));
            // Sync bits alone turn up in ordinary data, so the next header must also match in
            // version and layer and have a rate from the table, neither 0 nor free format.
            if ((next.Header & 0xFFE00000) == 0xFFE00000 && next.Version == Info.Version && next.Layer == Info.Layer
                && next.BitRate != 0 && next.BitRate != 0xFFFF)
                return int32_t(next.BitRate);
        } catch (const std::exception&) {
            // the header's own rate then
        }
    }
    return int32_t(Info.BitRate);
}

// True means only that the WAVE mark was found. A file without a format or data chunk also gives
// true, so callers must look at fmtSize and HasData.
bool ReadWAVFormat(rtl::TStream& Stream, TWaveFmt& Fmt, TWaveFacts& Facts)
{
    TPositionKeeper keep(Stream);
    Fmt = TWaveFmt();
    Facts = TWaveFacts();
    Stream.SetPosition(0);
    uint8_t h[12];
    ReadZeroFilled(Stream, h, 12);
    Facts.IsRF64 = Is(h, "RF64");
    if (!Is(h + 8, "WAVE")) return false;
    const int64_t end = Stream.Size();
    if (Facts.IsRF64) {
        uint8_t c[8];
        const int64_t chunkStart = Stream.Position();
        ReadZeroFilled(Stream, c, 8);
        if (Is(c, "ds64")) {
            const uint32_t size = LE32(c + 4);
            uint8_t d[28];
            ReadZeroFilled(Stream, d, 28);
            // The 64-bit sample count follows two other 64-bit sizes in ds64, hence offset 16.
            Facts.SampleCount = int64_t(LE64(d + 16));
            if (size > 28) SkipBytes(Stream, uint64_t(size - 28) + (size & 1));
        } else {
            // The chunk was not ds64, so its header is given back for the search below to see.
            Stream.SetPosition(chunkStart);
        }
    }
    uint32_t size = 0;
    // Searches only run forward, so a data chunk is found only behind the format chunk.
    if (!FindChunk32(Stream, "fmt ", false, end, size)) return true;
    const int64_t dataStart = Stream.Position();
    uint8_t f[40];
    ReadZeroFilled(Stream, f, 40);
    Fmt.fmtSize = size;
    Fmt.FormatTag = LE16(f);
    Fmt.Channels = LE16(f + 2);
    Fmt.SamplesPerSec = LE32(f + 4);
    Fmt.AvgBytesPerSec = LE32(f + 8);
    Fmt.BlockAlign = LE16(f + 12);
    Fmt.BitsPerSample = LE16(f + 14);
    // 0xFFFE marks the extensible format; only then do the bytes from 16 on hold these fields,
    // ending at 24 + 16 = 40.
    if (Fmt.FormatTag == 0xFFFE) {
        Fmt.cbSize = LE16(f + 16);
        Fmt.ValidBitsPerSample = LE16(f + 18);
        Fmt.ChannelMask = LE32(f + 20);
        std::memcpy(Fmt.SubFormat, f + 24, 16);
    }
    // The walk goes on after the whole format chunk, whatever its size (16, 18, 40...).
    Stream.SetPosition(dataStart);
    SkipBytes(Stream, uint64_t(size) + (size & 1));
    if (!FindChunk32(Stream, "data", false, end, size)) return true;
    Facts.HasData = true;
    Facts.DataSize = size;
    // RF64 keeps the count from ds64, because its real data size may not fit the 32-bit chunk
    // field. Otherwise 176400 bytes with a block of 4 give 44100 samples.
    if (!Facts.IsRF64) {
        if (Fmt.BlockAlign == 0) throw rtl::EDivByZero(QStringLiteral("Division by zero"));
        Facts.SampleCount = size / Fmt.BlockAlign;
    }
    if (Fmt.SamplesPerSec == 0) ZeroDivide();
    Facts.PlayTime = double(Facts.SampleCount) / Fmt.SamplesPerSec;
    // Dividing by 125 turns bytes per second into kbit/s, cut to a whole number: 176400 gives
    // 1411.
    Facts.BitRate = int32_t(Fmt.AvgBytesPerSec / 125);
    return true;
}

bool ReadAIFFInfo(rtl::TStream& Stream, TAIFFInformation& Info, double& PlayTime, int32_t& BitRate)
{
    TPositionKeeper keep(Stream);
    Info = TAIFFInformation();
    Stream.SetPosition(0);
    uint8_t h[12];
    ReadZeroFilled(Stream, h, 12);
    const bool aifc = Is(h + 8, "AIFC");
    if (!Is(h, "FORM") || !(aifc || Is(h + 8, "AIFF"))) return false;
    // The FORM size leaves out its own 8 header bytes. The smaller of that end and the stream's
    // end bounds the walk.
    const int64_t limit = std::min<int64_t>(int64_t(BE32(h + 4)) + 8, Stream.Size());
    uint32_t size = 0;
    if (FindChunk32(Stream, "COMM", true, limit, size)) {
        uint8_t c[18];
        ReadZeroFilled(Stream, c, 18);
        Info.Channels = BE16(c);
        Info.SampleFrames = BE32(c + 2);
        Info.SampleSize = BE16(c + 6);
        TExtended80 rate;
        std::memcpy(rate.data(), c + 8, 10);
        // The file stores the 80-bit rate big-endian; the conversion takes it with the bytes
        // reversed.
        ReverseBytes10(rate.data());
        Info.SampleRate = DoubleFromExtended80(rate);
        // Infinity or NaN becomes 0, which leads to a play time and bit rate of 0 below.
        if (!std::isfinite(Info.SampleRate)) Info.SampleRate = 0;
        if (aifc) {
            // Four identifier bytes, then the length byte of the compression name.
            uint8_t id[5];
            ReadZeroFilled(Stream, id, 5);
            for (int i = 0; i < 4; ++i) Info.CompressionID += QChar(id[i]);
            uint8_t name[255];
            const int n = std::min<int>(id[4], int(BytesLeft(Stream)));
            ReadZeroFilled(Stream, name, n);
            Info.Compression = rtl::TEncoding::ANSI()->GetString(name, size_t(n));
        }
    }
    // SSND may stand before COMM, so the second search starts again at the first chunk.
    Stream.SetPosition(12);
    uint32_t soundSize = 0;
    // A failed search leaves the size of the last chunk passed, so it is reset here.
    if (!FindChunk32(Stream, "SSND", true, limit, soundSize)) soundSize = 0;
    PlayTime = Info.SampleRate > 0 ? Info.SampleFrames / Info.SampleRate : 0;
    // an absurd sample rate gives a rate no integer holds: none then
    const double rate = PlayTime != 0 ? std::trunc(soundSize / (PlayTime * 125) + 0.5) : 0;
    // The range is tested before the cast, since converting a double that does not fit is
    // undefined. Example: 1764008 bytes over 10 seconds give 1411.
    BitRate = rate >= 0 && rate <= double(INT32_MAX) ? int32_t(rate) : 0;
    return true;
}

bool TDSFInfo::LoadFromStream(rtl::TStream& Stream)
{
    TPositionKeeper keep(Stream);
    Clear();
    Stream.SetPosition(4);
    uint8_t b[52];
    ReadZeroFilled(Stream, b, 8);
    const uint64_t chunkSize = LE64(b);
    // The first chunk's size is also the offset of the format chunk. This test keeps the seek
    // inside the stream and the cast positive.
    if (chunkSize >= uint64_t(Stream.Size())) return false;
    Stream.SetPosition(int64_t(chunkSize));
    // Four bytes of mark, 8 of chunk size and 40 of fields; f therefore starts at 12.
    ReadZeroFilled(Stream, b, 4 + 8 + 40);
    if (!Is(b, "fmt ")) return false;
    const uint8_t* f = b + 12;
    FormatVersion = LE32(f);
    FormatID = LE32(f + 4);
    const uint32_t type = LE32(f + 8);
    // File values 1 to 7 are cast straight to the enum, so its order must not change.
    ChannelType = type >= 1 && type <= 7 ? TDSFChannelType(type) : dsfctUnknown;
    ChannelNumber = LE32(f + 12);
    SamplingFrequency = LE32(f + 16);
    BitsPerSample = LE32(f + 20);
    SampleCount = LE64(f + 24);
    BlockSizePerChannel = LE32(f + 32);
    if (SamplingFrequency == 0) ZeroDivide();
    PlayTime = double(SampleCount) / SamplingFrequency;
    return true;
}

// Raises EZeroDivide when PlayTime is 0, as on an object not yet loaded. SampleCount is per
// channel: 2 channels of 1 bit at 2822400 Hz come to 5644.8 kbit/s before rounding.
uint32_t TDSFInfo::GetBitRate() const
{
    if (PlayTime == 0) ZeroDivide();
    const uint64_t product = uint64_t(ChannelNumber) * SampleCount * BitsPerSample;
    return uint32_t(RoundExtended80(double(product) / 8 / PlayTime / 125));
}

// The walk relies on chunk order: the sound chunks compute with the sample rate and channel count
// that PROP has stored before them.
bool TDFFInfo::LoadFromStream(rtl::TStream& Stream)
{
    TPositionKeeper keep(Stream);
    ResetData();
    const int64_t start = StreamBehindID3v2(Stream, {"FRM8"});
    if (start < 0) return false;
    Stream.SetPosition(start);
    uint8_t h[16];
    ReadZeroFilled(Stream, h, 16);
    if (!Is(h, "FRM8") || !Is(h + 12, "DSD ")) return false;
    for (int step = 0; step < 8 && BytesLeft(Stream) >= 12; ++step) {
        ReadZeroFilled(Stream, h, 12);
        const uint64_t size = BE64(h + 4);
        // A chunk larger than the rest ends the walk, which also bounds the buffer allocated for
        // PROP. Sound data is let through, as its facts come from the declared size and a short
        // header.
        if (size > uint64_t(BytesLeft(Stream)) && !Is(h, "DSD ") && !Is(h, "DST ")) break;
        // Adding a pad byte to an all-ones size would wrap to 0 and the walk would not advance.
        const uint64_t padded = size == ~uint64_t(0) ? size : size + (size & 1);
        const int64_t dataStart = Stream.Position();
        if (Is(h, "FVER")) {
            uint8_t v[4];
            ReadZeroFilled(Stream, v, 4);
            if (v[0] == 1 && (v[1] == 0 || v[1] == 3 || v[1] == 4 || v[1] == 5))
                FormatVersion = QStringLiteral("1.%1").arg(v[1]);
        } else if (Is(h, "PROP")) {
            TBytes prop(static_cast<size_t>(size));
            Stream.ReadBuffer(prop.data(), int64_t(size));
            if (size >= 4 && Is(prop.data(), "SND ")) {
                size_t p = 4;
                for (int sub = 0; sub < 5 && p + 12 <= prop.size(); ++sub) {
                    const uint8_t* s = prop.data() + p;
                    const uint64_t subSize = BE64(s + 4);
                    const uint8_t* d = s + 12;
                    // Fields are checked against the bytes really left in the buffer, not against
                    // the size the sub-chunk declares.
                    const size_t avail = prop.size() - p - 12;
                    if (Is(s, "FS  ") && avail >= 4) SampleRate = BE32(d);
                    else if (Is(s, "CHNL") && avail >= 2) ChannelNumber = BE16(d);
                    else if (Is(s, "CMPR") && avail >= 4) {
                        if (Is(d, "DSD ")) CompressionName = QStringLiteral("Not Compressed");
                        else if (Is(d, "DST ")) CompressionName = QStringLiteral("DST Encoded");
                    }
                    if (subSize + (subSize & 1) > avail) break;
                    p += 12 + size_t(subSize + (subSize & 1));
                }
            }
        } else if (Is(h, "DSD ")) {
            SoundDataLength = size;
            if (SampleRate != 0 && ChannelNumber != 0) {
                const double seconds = double(size) * 8 / (double(ChannelNumber) * SampleRate);
                // Stereo of at least a second is cut to whole seconds, and SampleCount follows the
                // cut value. Example: 7408800 bytes at 2822400 Hz last 10.5 seconds, giving
                // PlayTime 10 and 28224000 samples. The upper bound keeps the conversion to an
                // integer in range.
                if (ChannelNumber == 2 && seconds >= 1 && seconds < 0x1p53) {
                    PlayTime = std::trunc(seconds);
                    SampleCount = uint64_t(PlayTime) * SampleRate;
                } else {
                    // short data and other channel counts: the exact length
                    PlayTime = seconds;
                    SampleCount = size * 8 / ChannelNumber;
                }
                BitRate = uint32_t(RoundExtended80(double(SampleCount) * ChannelNumber / 8 / PlayTime / 125));
                Ratio = 1;
            }
        } else if (Is(h, "DST ")) {
            SoundDataLength = size;
            uint8_t f[18];
            ReadZeroFilled(Stream, f, 18);
            // The frame chunk is expected first inside DST: 12 header bytes, a 4-byte count and a
            // 2-byte rate, 18 in all.
            if (Is(f, "FRTE")) {
                DSTFramesCount = BE32(f + 12);
                DSTFramesRate = BE16(f + 16);
                if (DSTFramesRate == 0) ZeroDivide();
                PlayTime = double(DSTFramesCount) / DSTFramesRate;
                SampleCount = uint64_t(RoundExtended80(PlayTime * SampleRate));
                // A missing sample rate makes SampleCount 0, so DST data without an earlier usable
                // PROP ends here with an exception.
                if (PlayTime == 0 || SampleCount == 0 || ChannelNumber == 0) ZeroDivide();
                BitRate = uint32_t(RoundExtended80(double(SampleCount) * ChannelNumber / 8 / PlayTime / 125));
                // Stored size over unpacked size at one bit per sample: 3528000 bytes for 2
                // channels of 28224000 samples give 0.5.
                Ratio = double(size) / (ChannelNumber / 8.0 * double(SampleCount));
            }
        }
        // The branches read different amounts, so the skip is measured from the start of the
        // chunk's data.
        Stream.SetPosition(dataStart);
        if (!SkipBytes(Stream, padded)) break;
    }
    return true;
}

} // namespace tags
