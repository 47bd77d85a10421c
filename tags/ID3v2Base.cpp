// tags/ID3v2Base.cpp
#include "tags/ID3v2Base.h"

#include "rtl/Streams.h"

#include <algorithm>
#include <cstring>

namespace tags {

// Supplies the byte-level steps for handling ID3v2 data: synchsafe numbers, byte swaps, tag
// extents, removal of unsynchronisation, and frame ID conversion and sorting. StreamBehindID3v2
// reads a header through ReadZeroFilled and lets ID3v2HeaderTagSize judge it. The
// unsynchronisation functions build on RemoveUnsynchronisationBytes, whose LastWasFF flag links
// one chunk to the next.
uint32_t DecodeSynchsafe(const uint8_t* Bytes, int Width)
{
    uint32_t r = 0;
    // Bytes 00 00 02 01 give 2 * 128 + 1 = 257.
    for (int i = 0; i < Width; ++i) r = (r << 7) | (Bytes[i] & 0x7F);
    return r;
}

int64_t ID3v2HeaderTagSize(const uint8_t* Header)
{
    if (std::memcmp(Header, "ID3", 3) != 0) return 0;
    if (std::any_of(Header + 6, Header + 10, [](uint8_t b) { return b >= 0x80; })) return -1;
    return 10 + int64_t(DecodeSynchsafe(Header + 6));
}

int64_t StreamBehindID3v2(rtl::TStream& Stream, std::initializer_list<const char*> Magics)
{
    uint8_t h[10];
    Stream.SetPosition(0);
    // A stream shorter than ten bytes leaves zeros in h, so a missing header reads as no tag.
    ReadZeroFilled(Stream, h, 10);
    const int64_t size = ID3v2HeaderTagSize(h);
    if (size >= 0) return size > Stream.Size() ? 0 : size;
    const int64_t masked = 10 + int64_t(DecodeSynchsafe(h + 6));
    uint8_t start[4];
    Stream.SetPosition(masked);
    ReadZeroFilled(Stream, start, 4);
    for (const char* magic : Magics)
        if (std::memcmp(start, magic, 4) == 0) return masked;
    return -1;
}

void EncodeSynchsafe(uint32_t Value, uint8_t* Bytes, int Width)
{
    for (int i = Width - 1; i >= 0; --i) {
        // Bits that do not fit into Width groups of seven are dropped.
        Bytes[i] = uint8_t(Value & 0x7F);
        Value >>= 7;
    }
}

uint16_t SwapWord(uint16_t Value) { return uint16_t((Value >> 8) | (Value << 8)); }

uint32_t SwapLongWord(uint32_t Value)
{
    return (Value >> 24) | ((Value >> 8) & 0xFF00) | ((Value << 8) & 0xFF0000) | (Value << 24);
}

void ReverseBytes10(uint8_t* Value) { std::reverse(Value, Value + 10); }

int ReadZeroFilled(rtl::TStream& Stream, void* Buffer, int Count)
{
    if (Count <= 0) return 0;
    std::memset(Buffer, 0, size_t(Count));
    return int(Stream.Read(Buffer, Count));
}

int64_t BytesLeft(rtl::TStream& Stream)
{
    const int64_t left = Stream.Size() - Stream.Position();
    return left > 0 ? left : 0;
}

TBytes RemoveUnsynchronisationBytes(const uint8_t* Data, size_t Size, bool& LastWasFF)
{
    TBytes out;
    out.reserve(Size);
    for (size_t i = 0; i < Size; ++i) {
        const uint8_t b = Data[i];
        // Only the first 00 after an FF goes: FF 00 00 becomes FF 00.
        if (LastWasFF && b == 0x00) {
            LastWasFF = false;   // a dropped 00 is not a previous FF
            continue;
        }
        out.push_back(b);
        LastWasFF = b == 0xFF;
    }
    return out;
}

void CopyRemovingUnsynchronisation(rtl::TStream& Source, rtl::TStream& Dest, int64_t Count)
{
    constexpr int64_t ChunkSize = 61440;
    TBytes chunk(size_t(std::min(Count, ChunkSize)));
    // Kept outside the loop because an FF may end one chunk and its 00 start the next.
    bool lastWasFF = false;
    while (Count > 0) {
        const int64_t n = Source.Read(chunk.data(), std::min(Count, ChunkSize));
        if (n <= 0) break;
        const TBytes clean = RemoveUnsynchronisationBytes(chunk.data(), size_t(n), lastWasFF);
        if (!clean.empty()) Dest.WriteBuffer(clean.data(), int64_t(clean.size()));
        // Count is in source bytes, so dropped bytes count as well.
        Count -= n;
    }
}

bool RemoveUnsynchronisationInPlace(rtl::TMemoryStream& Stream)
{
    try {
        rtl::TMemoryStream scratch;
        Stream.SetPosition(0);
        CopyRemovingUnsynchronisation(Stream, scratch, Stream.Size());
        // Cleared only once scratch holds the whole result, so a failure while cleaning leaves the
        // bytes in Stream unchanged.
        Stream.Clear();
        scratch.SetPosition(0);
        if (scratch.Size() > 0) Stream.CopyFrom(scratch, scratch.Size());
        Stream.SetPosition(0);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TFrameID StringToFrameID(const String& Text)
{
    TFrameID id{0, 0, 0, 0};
    // Keeps the low byte of each character; a shorter text leaves zeros at the end, as version 2.2
    // IDs need.
    for (int i = 0; i < 4 && i < Text.size(); ++i) id[i] = uint8_t(Text.at(i).unicode());
    return id;
}

TFrameID FrameIDFromLiteral(const String& Text) { return StringToFrameID(Text); }

String FrameIDToString(const TFrameID& ID)
{
    String s;
    for (int i = 0; i < 3; ++i) s += QChar(ID[i]);
    if (ID[3] != 0) s += QChar(ID[3]);
    return s;
}

bool FrameIDMatchesText(const TFrameID& ID, const char* Text)
{
    size_t i = 0;
    for (; i < 4 && Text[i]; ++i)
        if (ID[i] != uint8_t(Text[i])) return false;
    // The rest of the ID must be zero, so "TIT" does not match TIT2.
    for (; i < 4; ++i)
        if (ID[i] != 0) return false;
    return true;
}

bool FrameIDMatchesText(const TFrameID& ID, const String& Text)
{
    for (int i = 0; i < 4; ++i) {
        // Compared at full width, so a character above 0xFF never matches, although
        // StringToFrameID would cut it to one byte. Characters after the fourth are ignored.
        const unsigned c = i < Text.size() ? Text.at(i).unicode() : 0;
        if (ID[i] != c) return false;
    }
    return true;
}

int ID3v2FrameKind(const TFrameID& ID)
{
    // the four bytes as one number: the savers ask this of every entry, many times
    constexpr auto code = [](const char (&Text)[5]) {
        return uint32_t(uint8_t(Text[0])) << 24 | uint32_t(uint8_t(Text[1])) << 16 | uint32_t(uint8_t(Text[2])) << 8 |
               uint8_t(Text[3]);
    };
    // The listed W and T frames need their own cases, because the default goes by the first letter
    // alone and would sort TXXX, TIPL and TMCL as fkText and WXXX as fkURL.
    switch (uint32_t(ID[0]) << 24 | uint32_t(ID[1]) << 16 | uint32_t(ID[2]) << 8 | ID[3]) {
    case code("PCNT"): return fkPlayCounter;
    case code("SESC"): case code("SEBR"): case code("SEFC"): case code("GEOB"): case code("APIC"): return fkOther;
    case code("WXXX"): return fkUserDefinedURL;
    case code("TIPL"): case code("TMCL"): return fkList;
    case code("COMM"): case code("USLT"): return fkContent;
    case code("TXXX"): return fkUserDefinedText;
    default: return ID[0] == 'W' ? fkURL : ID[0] == 'T' ? fkText : fkOther;
    }
}

} // namespace tags
