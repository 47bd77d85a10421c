// tags/TagOggVorbisAndOpus.cpp: Ogg pages and the Vorbis, Opus and Theora comment headers.
#include "tags/TagOggVorbisAndOpus.h"

#include "tags/ID3v2Base.h"
#include "tags/SafeFile.h"
#include "tags/TagAPEv2.h"
#include "tags/TagItems.h"

#include "rtl/Classes.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace tags {

// Reads the comment header of an Ogg Vorbis, Opus or Theora stream into a list of named frames and
// writes that list back as newly built pages. On loading, GetInfo finds the comment page, and
// ReadTag gathers its packets and notes in Info where the header's pages end and how many there
// are. Save loads the target afresh into a second tag for those facts, builds the packet, wraps it
// into pages and hands them to WriteTagPages. That overwrites a file's old pages when size and
// page count match, and otherwise copies the rest of the stream behind the new ones, renumbered.
bool OggWritePaddingDefault = false;
int32_t OggPaddingSizeToWriteDefault = 2048;
bool OggUpperCaseFieldNamesToWriteDefault = true;
bool OggParsePlayTimeDefault = false;
bool OggDeepOpusBitRateScanDefault = false;

namespace {

// Assembled from single bytes, so neither the host's byte order nor the pointer's alignment
// matters. The casts before the shifts keep a top byte of 0x80 or more out of the sign bit of an
// int.
uint32_t GetLE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t GetLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void PutLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
// Big-endian is for the picture block inside a cover comment; the Ogg page fields and the comment
// lengths are little-endian and go through GetLE32.
uint32_t GetBE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void WriteLE32(rtl::TStream& Stream, uint32_t Value)
{
    uint8_t b[4];
    PutLE32(b, Value);
    Stream.WriteBuffer(b, 4);
}

void WriteBE32(rtl::TStream& Stream, uint32_t Value)
{
    const uint8_t b[4] = {uint8_t(Value >> 24), uint8_t(Value >> 16), uint8_t(Value >> 8), uint8_t(Value)};
    Stream.WriteBuffer(b, 4);
}

void WriteBytes(rtl::TStream& Stream, const QByteArray& Bytes)
{
    if (!Bytes.isEmpty()) Stream.WriteBuffer(Bytes.constData(), Bytes.size());
}

// Builds the byte table of Ogg's page checksum: polynomial 0x04C11DB7, highest bit first, no
// reflection. Entry 1 starts as 0x01000000; seven shifts bring its bit to the top and the eighth
// pushes it out, which leaves the polynomial itself, 0x04C11DB7.
constexpr std::array<uint32_t, 256> MakeCRCTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
        table[i] = r;
    }
    return table;
}
constexpr std::array<uint32_t, 256> CRCTable = MakeCRCTable();

// Eight tables for eight bytes at a time: Tables[k][b] is the CRC of byte b followed by k zero bytes.
constexpr std::array<std::array<uint32_t, 256>, 8> MakeCRCTables()
{
    std::array<std::array<uint32_t, 256>, 8> t{};
    t[0] = MakeCRCTable();
    // One more zero byte behind a message is the ordinary byte step with data 0: shift the
    // checksum left by 8 and add the table entry of the byte that falls out. Table k is therefore
    // made from table k - 1.
    for (size_t k = 1; k < 8; ++k)
        for (size_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] << 8) ^ t[0][t[k - 1][b] >> 24];
    return t;
}
constexpr std::array<std::array<uint32_t, 256>, 8> CRCTables = MakeCRCTables();

const uint8_t* Bytes(const rtl::TCustomMemoryStream& Stream) { return static_cast<const uint8_t*>(Stream.Memory()); }

// Only a to z change: the names are ASCII by the comment format's own rule.
QByteArray AsciiUpper(QByteArray Name)
{
    for (char& c : Name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return Name;
}

// Folds a to z and nothing else, so "title" equals "TITLE" while an accented letter differs from
// its capital. Folding changes no length, which is why unequal sizes can be refused at once.
bool SameAsciiName(const String& A, const String& B)
{
    if (A.size() != B.size()) return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A[i].unicode(), b = B[i].unicode();
        if (a >= u'a' && a <= u'z') a = char16_t(a - 32);
        if (b >= u'a' && b <= u'z') b = char16_t(b - 32);
        if (a != b) return false;
    }
    return true;
}

// ---- wrapping packets into pages --------------------------------------------------------------------

struct TWrapped {
    int32_t Pages = 0;
    // Counts whole pages: fixed header, lacing values and data. That makes it comparable with
    // distances between page positions in a file, as Save and AdjustPadding use it.
    int64_t Bytes = 0;
};

// The lacing values of one packet: 255 for every whole segment, then the rest; a packet that is a
// whole number of segments is closed with 0 unless it must stay open.
void AddPacketLacing(std::vector<uint8_t>& Lacing, int64_t Size, bool Close)
{
    // 600 bytes give 255, 255, 90. 510 bytes give 255, 255, 0, since a reader takes a packet as
    // ended at the first value below 255; with Close false the 0 is left out and the packet goes
    // on in the next page of the stream.
    for (; Size >= 255; Size -= 255) Lacing.push_back(255);
    if (Size > 0 || Close) Lacing.push_back(uint8_t(Size));
}

// Lays Size bytes out into pages: one packet (FirstPacket < 0), or FirstPacket bytes and then the rest
// as a second packet. Full pages of 17 segments carry the first packet while more than 4335 of its
// bytes are left; everything else goes on the next page, continued on further pages when it needs
// more than 255 lacing values. With Output, the pages are built from Template and appended.
TWrapped WrapPackets(const uint8_t* Data, int64_t Size, int64_t FirstPacket, bool SecondPacketOpen,
                     TOggHeader Template, rtl::TStream* Output)
{
    TWrapped result;
    if (Size <= 0) return result;
    std::vector<uint8_t> lacing;
    // Without a real boundary inside the data there is one packet, and it is closed whatever
    // SecondPacketOpen says. FirstPacket then becomes the whole size, because the page split below
    // measures what is left of the first packet.
    if (FirstPacket <= 0 || FirstPacket >= Size) {
        AddPacketLacing(lacing, Size, true);
        FirstPacket = Size;
    } else {
        AddPacketLacing(lacing, FirstPacket, true);
        AddPacketLacing(lacing, Size - FirstPacket, !SecondPacketOpen);
    }
    // The template may come from any page, even the stream's first, so its flags must not leak
    // into the new ones. The checksum stays 0 in the template because the sum is taken over a page
    // whose checksum field is zero.
    Template.TypeFlag = 0;
    Template.AbsolutePosition = 0;
    Template.Checksum = 0;
    size_t next = 0;
    int64_t offset = 0;
    std::vector<uint8_t> page;
    while (next < lacing.size()) {
        size_t count;
        // A single packet of 10000 bytes has 40 lacing values. The first two pages take 17 each
        // (4335 bytes), and 1330 bytes with 6 values remain for the third, so Bytes is 3 * 27 + 40
        // + 10000 = 10121. Once the first packet is used up the difference is zero or negative and
        // the other branch fills up to 255 values, the limit of the one-byte segment count.
        if (FirstPacket - offset > TOGGStream::FullPageData) count = TOGGStream::FullPageSegments;
        else count = std::min<size_t>(lacing.size() - next, 255);
        int64_t dataSize = 0;
        for (size_t i = 0; i < count; ++i) dataSize += lacing[next + i];
        // Without Output nothing is read through Data, so the size calculations may pass null.
        // Sharing the loop with the writing keeps a calculated size equal to the size that is
        // later written.
        if (Output) {
            Template.Segments = uint8_t(count);
            std::copy_n(lacing.begin() + ptrdiff_t(next), count, Template.LacingValues);
            page.assign(size_t(TOggHeader::HeaderSize + count + dataSize), 0);
            Template.WriteHeader(page.data());
            std::memcpy(page.data() + TOggHeader::HeaderSize + count, Data + offset, size_t(dataSize));
            // Goes straight into the page at offset 22 and not into Template, so the next page
            // again starts with a zero field.
            PutLE32(page.data() + 22, OggCRCUpdate(0, page.data(), int64_t(page.size())));
            Output->WriteBuffer(page.data(), int64_t(page.size()));
            // A page whose last lacing value is 255 ends inside a packet, and the page after it
            // must carry the continued flag (1). Setting it here, after the page is out, makes it
            // apply to the next round.
            Template.TypeFlag = lacing[next + count - 1] == 255 ? 1 : 0;
            ++Template.PageNumber;
        }
        result.Bytes += TOggHeader::HeaderSize + int64_t(count) + dataSize;
        ++result.Pages;
        next += count;
        offset += dataSize;
    }
    return result;
}

// Takes the bytes from the current position on, so whoever fills a stream for wrapping has to
// rewind it first; BuildTag does so itself and Save does it after appending the setup header. A
// position at or past the end gives no bytes.
std::vector<uint8_t> RemainingBytes(rtl::TStream& Stream)
{
    const int64_t n = Stream.Size() - Stream.Position();
    std::vector<uint8_t> data(size_t(std::max<int64_t>(n, 0)));
    if (n > 0) Stream.ReadBuffer(data.data(), n);
    return data;
}

} // namespace

// ---- pages -------------------------------------------------------------------------------------------

void TOggHeader::ReadHeader(const uint8_t* Data)
{
    // Reads the fixed 27 bytes and leaves LacingValues alone: how many of them follow is known
    // only once Segments has been read, so the caller fetches them. WriteHeader, by contrast,
    // writes both.
    std::memcpy(ID, Data, 4);
    StreamVersion = Data[4];
    TypeFlag = Data[5];
    // Joined as unsigned halves and then made signed, so the value of all ones that Ogg uses for a
    // page on which no packet ends comes out as -1.
    AbsolutePosition = int64_t(uint64_t(GetLE32(Data + 6)) | uint64_t(GetLE32(Data + 10)) << 32);
    Serial = int32_t(GetLE32(Data + 14));
    PageNumber = int32_t(GetLE32(Data + 18));
    Checksum = GetLE32(Data + 22);
    Segments = Data[26];
}

// Data must have room for HeaderSize + Segments bytes, at most 27 + 255. The Checksum field is
// written as it stands; computing it is left to the caller, over a page in which it is 0.
void TOggHeader::WriteHeader(uint8_t* Data) const
{
    std::memcpy(Data, ID, 4);
    Data[4] = StreamVersion;
    Data[5] = TypeFlag;
    PutLE32(Data + 6, uint32_t(uint64_t(AbsolutePosition)));
    PutLE32(Data + 10, uint32_t(uint64_t(AbsolutePosition) >> 32));
    PutLE32(Data + 14, uint32_t(Serial));
    PutLE32(Data + 18, uint32_t(PageNumber));
    PutLE32(Data + 22, Checksum);
    Data[26] = Segments;
    std::memcpy(Data + HeaderSize, LacingValues, Segments);
}

bool TOggHeader::HasCapturePattern() const { return std::memcmp(ID, "OggS", 4) == 0; }

// Sums the values that Segments covers and ignores what lies behind them in the array, which may
// be left over from other data. The largest result is 255 * 255 = 65025.
int64_t TOggHeader::DataSize() const
{
    int64_t n = 0;
    for (int i = 0; i < Segments; ++i) n += LacingValues[i];
    return n;
}

// Starts from the checksum passed in and applies no final inversion, so a page can be summed in
// pieces: the result for the header is passed in again with the data. Begin with 0.
uint32_t OggCRCUpdate(uint32_t CRC, const void* Data, int64_t Count)
{
    const auto* p = static_cast<const uint8_t*>(Data);
    const auto& T = CRCTables;
    for (; Count >= 8; Count -= 8, p += 8) {
        const uint32_t a = CRC ^ (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
        // The running checksum is folded into the first four bytes, and the other four are looked
        // up as they are, since by then the old checksum has been shifted out completely. The
        // table number is the count of bytes that follow in the group: 7 for the first byte, 0 for
        // the last.
        CRC = T[7][a >> 24] ^ T[6][(a >> 16) & 0xFF] ^ T[5][(a >> 8) & 0xFF] ^ T[4][a & 0xFF] ^ T[3][p[4]] ^ T[2][p[5]] ^
              T[1][p[6]] ^ T[0][p[7]];
    }
    for (; Count > 0; --Count) CRC = (CRC << 8) ^ CRCTable[(CRC >> 24) ^ *p++];
    return CRC;
}

// Sums the header from Header and the data from Page, so Page must already begin with that same
// header and its lacing values, and Header.Checksum must be 0 to match Ogg's rule. A Page shorter
// than the header announces is refused before it is changed.
bool SetOggPageCRC(rtl::TMemoryStream& Page, const TOggHeader& Header)
{
    uint8_t head[TOggHeader::RecordSize];
    Header.WriteHeader(head);
    uint32_t crc = OggCRCUpdate(0, head, TOggHeader::HeaderSize + Header.Segments);
    const int64_t start = TOggHeader::HeaderSize + Header.Segments;
    const int64_t size = Header.DataSize();
    if (Page.Size() < start + size) return false;
    crc = OggCRCUpdate(crc, Bytes(Page) + start, size);
    Page.SetPosition(22);
    WriteLE32(Page, crc);
    return true;
}

// Peeks at the page under the current position and puts the position back, so the first read still
// delivers that page. The header also serves as the template for new pages. A null stream is
// allowed for a caller that only wants sizes, as AdjustPadding does.
TOGGStream::TOGGStream(rtl::TStream* SourceStream) : FStream(SourceStream)
{
    if (!FStream) return;
    uint8_t record[TOggHeader::RecordSize] = {};
    const int64_t start = FStream->Position();
    const int64_t got = FStream->Read(record, TOggHeader::RecordSize);
    FStream->SetPosition(start);
    // Too short for a header: the first bytes are still kept in ID, while the remaining fields
    // stay at their defaults.
    if (got < TOggHeader::HeaderSize) {
        if (got > 0) std::memcpy(FirstOGGHeader.ID, record, size_t(std::min<int64_t>(got, 4)));
        return;
    }
    FirstOGGHeader.ReadHeader(record);
    std::memcpy(FirstOGGHeader.LacingValues, record + TOggHeader::HeaderSize, 255);
}

// A page must be whole: a header, all its lacing values and all its data, or nothing is consumed.
bool TOGGStream::ReadPage(TOggHeader& Header, rtl::TStream* Whole, rtl::TStream* Data)
{
    if (!FStream) return false;
    const int64_t start = FStream->Position();
    uint8_t head[TOggHeader::RecordSize];
    Header = TOggHeader();
    if (FStream->Read(head, TOggHeader::HeaderSize) != TOggHeader::HeaderSize) {
        FStream->SetPosition(start);
        return false;
    }
    Header.ReadHeader(head);
    if (!Header.HasCapturePattern() || FStream->Read(head + TOggHeader::HeaderSize, Header.Segments) != Header.Segments) {
        FStream->SetPosition(start);
        return false;
    }
    std::memcpy(Header.LacingValues, head + TOggHeader::HeaderSize, Header.Segments);
    const int64_t dataSize = Header.DataSize();
    const int64_t dataStart = FStream->Position();
    // Compared with the stream's size before anything is allocated or written, so a cut last page
    // leaves Whole and Data untouched and the position back at the page's start.
    if (FStream->Size() - dataStart < dataSize) {
        FStream->SetPosition(start);
        return false;
    }
    if (Whole) Whole->WriteBuffer(head, TOggHeader::HeaderSize + Header.Segments);
    if (Whole || Data) {
        std::vector<uint8_t> data(static_cast<size_t>(dataSize));
        if (dataSize > 0) FStream->ReadBuffer(data.data(), dataSize);
        if (Whole && dataSize > 0) Whole->WriteBuffer(data.data(), dataSize);
        if (Data && dataSize > 0) Data->WriteBuffer(data.data(), dataSize);
    } else {
        // With no output wanted the data is skipped by a seek, which keeps walks that need only
        // headers, such as the deep bit rate scan, from reading the audio.
        FStream->SetPosition(dataStart + dataSize);
    }
    // Counts successful reads, not distinct pages: ReadTag looks at a page's header first and then
    // reads the page again for its data, which adds two.
    ++LastPageQueried;
    return true;
}

// Like its two siblings below, turns a stream exception into false. ReadTag calls ReadPage
// directly instead and leaves the exception to LoadFromStream.
bool TOGGStream::GetNextPage(rtl::TStream& Stream)
{
    TOggHeader header;
    try {
        return ReadPage(header, &Stream, nullptr);
    } catch (const std::exception&) {
        return false;
    }
}

bool TOGGStream::GetNextPageData(rtl::TStream& Stream)
{
    TOggHeader header;
    try {
        return ReadPage(header, nullptr, &Stream);
    } catch (const std::exception&) {
        return false;
    }
}

bool TOGGStream::GetNextPageHeader(TOggHeader& OggHeader, rtl::TStream* Stream)
{
    try {
        return ReadPage(OggHeader, Stream, nullptr);
    } catch (const std::exception&) {
        return false;
    }
}

// Wraps one packet, the case of Opus, whose comment header has its pages to itself. Returns the
// number of pages made; 0 means either an empty input or a failure, so Save checks the packet's
// size to tell them apart.
int32_t TOGGStream::CreateTagStream(rtl::TStream& TagStream, rtl::TStream& OutputOGGStream, uint32_t StartPageNumber)
{
    try {
        const std::vector<uint8_t> data = RemainingBytes(TagStream);
        TOggHeader header = FirstOGGHeader;
        header.PageNumber = int32_t(StartPageNumber);
        return WrapPackets(data.data(), int64_t(data.size()), -1, false, header, &OutputOGGStream).Pages;
    } catch (const std::exception&) {
        return 0;
    }
}

// TagSize is the length of the comment packet, padding included; what follows it in TagStream is
// the setup header and becomes the second packet. Page numbers start at FirstOGGHeader.PageNumber,
// which Save sets beforehand.
int32_t TOGGStream::CreateTagStreamVorbis(int32_t TagSize, rtl::TStream& TagStream, rtl::TStream& OutputOGGStream,
                                          bool SecondPacketOpen)
{
    try {
        const std::vector<uint8_t> data = RemainingBytes(TagStream);
        return WrapPackets(data.data(), int64_t(data.size()), TagSize, SecondPacketOpen, FirstOGGHeader, &OutputOGGStream)
            .Pages;
    } catch (const std::exception&) {
        return 0;
    }
}

int32_t TOGGStream::CalculateWrappedStreamSize(int32_t InputDataSize) const
{
    return int32_t(WrapPackets(nullptr, InputDataSize, -1, false, FirstOGGHeader, nullptr).Bytes);
}

int32_t TOGGStream::CalculateWrappedStreamSizeVorbis(int32_t TagSize, int32_t InputDataSize, bool SecondPacketOpen) const
{
    return int32_t(WrapPackets(nullptr, InputDataSize, TagSize, SecondPacketOpen, FirstOGGHeader, nullptr).Bytes);
}

// Works on both sizes together and charges a full page of 4335 bytes when less than MustFitSize is
// left. With 4000 and 500 the first page takes 4335 of 4500, 165 remain, a second full page is
// counted and PaddingNeeded becomes 4335 - 500 = 3835; the result is 2 * (27 + 17 + 4335) = 8758.
// In other cases PaddingNeeded is not written, so the caller must initialise it.
int32_t TOGGStream::CalculateWrappedStreamSizeEx(int32_t InputDataSize, int32_t MustFitSize, int32_t& PaddingNeeded) const
{
    int64_t a = int64_t(InputDataSize) + MustFitSize;
    int64_t result = 0;
    while (a > 0) {
        int64_t piece;
        int64_t segments;
        if (a > FullPageData || a < MustFitSize) {
            piece = FullPageData;
            segments = FullPageSegments;
            if (a < MustFitSize) PaddingNeeded = FullPageData - MustFitSize;
        } else {
            piece = a;
            segments = a / 255 + (a % 255 != 0 ? 1 : 0);
        }
        a -= piece;
        result += TOggHeader::HeaderSize + segments + piece;
    }
    return int32_t(result);
}

namespace {

// A product of two polynomials modulo the checksum's, bit 31 the highest power: n zero bytes appended to
// a message multiply its checksum by x^(8n).
constexpr uint32_t MultiplyModCRC(uint32_t A, uint32_t B)
{
    uint32_t product = 0;
    // Goes through A from its highest power down: multiply the product so far by x, reduce it by
    // the polynomial when a bit falls out at the top, then add B by XOR where A has that power. A
    // = 1 gives B itself, and A = 2 gives B times x.
    for (int bit = 31; bit >= 0; --bit) {
        product = (product << 1) ^ ((product & 0x80000000u) ? 0x04C11DB7u : 0);
        if ((A >> bit) & 1) product ^= B;
    }
    return product;
}

// PowersOfX[k] is x^(8 * 2^k): 2^k zero bytes appended to a message.
constexpr std::array<uint32_t, 17> PowersOfX = [] {
    std::array<uint32_t, 17> powers{};
    powers[0] = 0x100;   // x^8
    // Squaring doubles the exponent: x^8, x^16, x^32 and so on. The 17 entries cover 2^17 - 1 zero
    // bytes, more than the largest page has.
    for (size_t k = 1; k < powers.size(); ++k) powers[k] = MultiplyModCRC(powers[k - 1], powers[k - 1]);
    return powers;
}();

// Gives the page another number. Its checksum is made anew only where it was right: a damaged page keeps
// a checksum wrong by as much as before, so readers still skip it rather than play its damage. Both come
// of one step: the page with its new number is the old page laid over one of zeros but the change of the
// number, so its checksum is the old one (right or wrong) laid over that one's, and no byte of the page
// needs reading.
void RenumberPage(uint8_t* Page, int64_t Size, uint32_t Number)
{
    uint8_t change[4];
    // The XOR of both numbers in stored byte order: from 5 to 7 the change is 02 00 00 00. The 18
    // zero bytes that precede the field need no work, because a checksum of 0 stays 0 over zeros.
    PutLE32(change, GetLE32(Page + 18) ^ Number);
    uint32_t crc = OggCRCUpdate(0, change, 4);
    // then the zeros from the checksum field to the page's end; a page is shorter than 2^17 bytes
    const uint64_t zeros = uint64_t(Size - 22);
    // Appends the zeros by the binary digits of their count instead of one at a time. A page of 47
    // bytes has 25 of them, 16 + 8 + 1, so three multiplications with entries 0, 3 and 4 do it.
    for (size_t k = 0; k < PowersOfX.size(); ++k)
        if ((zeros >> k) & 1) crc = MultiplyModCRC(crc, PowersOfX[k]);
    PutLE32(Page + 18, Number);
    PutLE32(Page + 22, GetLE32(Page + 22) ^ crc);
}

} // namespace

// Pages are taken from a large read buffer and written in large blocks: a file of any size costs two
// buffers of memory and few system calls.
bool TOGGStream::Renumber(bool Consecutive, int64_t Start, rtl::TStream& Source, rtl::TStream& Destination, int32_t Serial)
{
    // The read buffer is at least this long, so whatever page comes next fits into it whole once
    // the unread bytes have been moved to its front.
    constexpr int64_t LargestPage = TOggHeader::RecordSize + 255 * 255;
    try {
        int64_t consumed = Source.Position();   // file position of in[at]
        const int64_t end = Source.Size();
        // A megabyte at a time, or less for what is left of a small file: never less than a page.
        const size_t BlockSize = size_t(std::clamp<int64_t>(end - consumed, LargestPage, 1 << 20));
        std::vector<uint8_t> in(BlockSize), out;
        out.reserve(BlockSize);
        size_t have = 0, at = 0;
        int64_t n = Start;
        // Moves the unread tail to the front and reads behind it. This invalidates pointers taken
        // into the buffer, so p is set after the call.
        auto fill = [&] {
            std::memmove(in.data(), in.data() + at, have - at);
            have -= at;
            at = 0;
            const int64_t got = Source.Read(in.data() + have, int64_t(in.size() - have));
            if (got > 0) have += size_t(got);
        };
        auto flush = [&] {
            if (!out.empty()) Destination.WriteBuffer(out.data(), int64_t(out.size()));
            out.clear();
        };
        while (consumed < end) {
            // Refilled as soon as less than a largest page is left. A page that still does not fit
            // into what the buffer holds is then taken as cut off by the end of the source, not by
            // the end of the buffer.
            if (have - at < size_t(LargestPage)) fill();
            const size_t left = have - at;
            const uint8_t* p = in.data() + at;
            size_t size = 0;
            // The order of the tests matters: the segment count at offset 26 may be read only
            // after the length check, and the lacing values only after the second one. A size of 0
            // stands for "no page here".
            if (left >= size_t(TOggHeader::HeaderSize) && std::memcmp(p, "OggS", 4) == 0 && left >= size_t(27 + p[26])) {
                size = 27 + p[26];
                for (int i = 0; i < p[26]; ++i) size += p[27 + i];
            }
            if (size == 0 || size > left) {
                // Not a page (trailing bytes of another kind, or a cut page): kept as they are.
                flush();
                // The source has been read ahead of what was handled, so it goes back to the first
                // unhandled byte. The pages still waiting in out had to be flushed first, or the
                // copied rest would land in front of them.
                Source.SetPosition(consumed);
                Destination.CopyFrom(Source, end - consumed);
                return true;
            }
            const size_t o = out.size();
            out.insert(out.end(), p, p + size);
            uint8_t* page = out.data() + o;
            // Pages of other streams in the file pass through unchanged and do not advance n. In
            // the consecutive mode the stream's pages get Start, Start + 1 and so on; otherwise
            // Start is added to the number a page has. Unsigned wraparound makes a negative shift
            // work: 7 plus -1 gives 6.
            if (int32_t(GetLE32(page + 14)) == Serial) {
                const uint32_t number = Consecutive ? uint32_t(n) : GetLE32(page + 18) + uint32_t(Start);
                if (number != GetLE32(page + 18)) RenumberPage(page, int64_t(size), number);
                ++n;
            }
            ++LastPageQueried;
            at += size;
            consumed += int64_t(size);
            if (out.size() >= BlockSize) flush();
        }
        flush();
        Source.SetPosition(consumed);
        return true;
    } catch (const std::exception&) {
        // The destination may hold part of the pages by now. WriteNewContent turns this false back
        // into an exception so that the save stops.
        return false;
    }
}

bool TOGGStream::ReNumberPages(int64_t PageNumberStartsFrom, rtl::TStream& Source, rtl::TStream& Destination, int32_t Serial)
{
    return Renumber(true, PageNumberStartsFrom, Source, Destination, Serial);
}

// Here PageNumberStartsFrom is a shift and not a first page number: with 2, page 7 becomes page 9,
// and gaps in the numbering stay as they were. ReNumberPages would close them.
bool TOGGStream::ReNumberPagesTheora(int64_t PageNumberStartsFrom, rtl::TStream& Source, rtl::TStream& Destination,
                                     int32_t Serial)
{
    return Renumber(false, PageNumberStartsFrom, Source, Destination, Serial);
}

// ---- one comment -------------------------------------------------------------------------------------

String TOpusTagFrame::GetAsText() const
{
    switch (Format) {
    case otffText:
        AlreadyParsed = true;
        return String::fromUtf8(reinterpret_cast<const char*>(Stream.Memory()), qsizetype(Stream.Size()));
    // Pictures and binary values give a description with their size, not their data; the picture
    // itself comes from TOpusTag::GetCoverArtFromFrame.
    case otffCoverArt: return u"COVER ART BINARY "_s + FormatByteCount(Stream.Size());
    case otffBinary: return u"BINARY "_s + FormatByteCount(Stream.Size());
    default: return {};
    }
}

// Replaces the whole value and makes the frame a text one, even if it held a picture before.
bool TOpusTagFrame::SetAsText(const String& Text)
{
    Stream.Clear();
    WriteBytes(Stream, Text.toUtf8());
    Format = otffText;
    return true;
}

// Stores names and values on alternating lines: A=1 and B=2 become "A", "1", "B", "2", each
// followed by CR LF. Neither may contain a line break, since GetAsList pairs the lines by their
// position.
bool TOpusTagFrame::SetAsList(const rtl::TStrings& List)
{
    Stream.Clear();
    for (int i = 0; i < List.Count(); ++i) {
        WriteBytes(Stream, List.Names(i).toUtf8() + "\r\n");
        WriteBytes(Stream, List.ValueFromIndex(i).toUtf8() + "\r\n");
    }
    Format = otffText;
    return true;
}

bool TOpusTagFrame::GetAsList(rtl::TStrings& List) const
{
    List.Clear();
    if (Format != otffText) return false;
    std::vector<QByteArray> lines;
    QByteArray line;
    const uint8_t* p = Bytes(Stream);
    const int64_t size = Stream.Size();
    for (int64_t i = 0; i < size; ++i) {
        if (p[i] == '\r') {
            if (i + 1 < size && p[i + 1] == '\n') {
                lines.push_back(line);
                line.clear();
                ++i;
            }
            continue;   // a lone CR is dropped
        }
        line.append(char(p[i]));
    }
    // The last line counts even without CR LF behind it, unless it is empty.
    if (!line.isEmpty()) lines.push_back(line);
    // Lines are taken in pairs, so a name at the end with no value line after it is left out.
    for (size_t i = 0; i + 1 < lines.size(); i += 2)
        List.Add(String::fromUtf8(lines[i]) + u'=' + String::fromUtf8(lines[i + 1]));
    AlreadyParsed = true;
    return List.Count() > 0;
}

// The bytes of "NAME=value" as stored in UTF-8, without the 4-byte length in front;
// CalculateTotalFramesSize adds that. Writing the name in capitals does not change the result, as
// only ASCII letters are converted.
int32_t TOpusTagFrame::CalculateTotalFrameSize() const { return int32_t(Name.toUtf8().size() + 1 + Stream.Size()); }

int TOpusTagFrame::GetIndex() const
{
    for (int i = 0; i < Parent->Count(); ++i)
        if (Parent->Frames[size_t(i)].get() == this) return i;
    return -1;
}

// ---- the comment list ----------------------------------------------------------------------------------

TOpusTag::TOpusTag() { FillDefault(); }

TOpusTag::~TOpusTag() = default;

void TOpusTag::FillDefault()
{
    for (TOggHeader* page : {&Info.FPage, &Info.SPage}) {
        *page = TOggHeader();
        std::memcpy(page->ID, "OggS", 4);
        // The first page's number is replaced by 0 when WriteDefaultFirstPage writes it.
        page->PageNumber = page == &Info.FPage ? 1 : 2;
        page->Segments = 1;
        page->LacingValues[0] = 19;
    }
    Info.OpusParameters = TOpusHeader();
    std::memcpy(Info.OpusParameters.ID, "OpusHead", 8);
    std::memcpy(Info.Tag.ID, "OpusTags", 8);
    Info.Tag.Fields = 0;
    std::memcpy(Info.VorbisTag.ID, "\x03vorbis", 7);
    std::memcpy(Info.TheoraHeader.ID, "\x81theora", 7);
    // The length of the default first page, where the comment page begins: 27 bytes of header, one
    // lacing value and the 19 data bytes it stands for.
    Info.SPagePos = 47;
}

void TOpusTag::DeleteAllFrames() { Frames.clear(); }

// Leaves Format, FirstOGGPage and the page positions in Info alone; loading resets Format itself
// and GetInfo sets the others. Save looks at FirstOGGPage to tell whether this tag was ever read
// from a stream, so clearing the comments does not turn it into a new one.
void TOpusTag::Clear()
{
    DeleteAllFrames();
    FileName.clear();
    VendorString.clear();
    Loaded = false;
    std::memset(Info.ChannelMapping, 0, sizeof Info.ChannelMapping);
    FFileSize = 0;
}

TOpusTagFrame* TOpusTag::AddFrame(const String& Name)
{
    try {
        return AppendNamedItem(Frames, this, Name);
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool TOpusTag::DeleteFrame(int FrameIndex) { return DeleteItemAt(Frames, FrameIndex); }

void TOpusTag::DeleteAllCoverArts() { DeleteItemsWhere(Frames, [](const TOpusTagFrame& f) { return f.IsCoverArt(); }); }

// Finds the first match, ignoring ASCII case. A comment list may hold one name several times, and
// later ones are not reached this way.
int TOpusTag::FrameExists(const String& Name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameAsciiName(Frames[size_t(i)]->Name, Name)) return i;
    return -1;
}

// Appends even when the name exists already, which is how several values of one name are made;
// SetTextFrameText replaces the first one instead.
int TOpusTag::AddTextFrame(const String& Name, const String& Text)
{
    TOpusTagFrame* frame = AddFrame(Name);
    if (!frame) return -1;
    frame->SetAsText(Text);
    return Count() - 1;
}

void TOpusTag::SetTextFrameText(const String& Name, const String& Text)
{
    const int i = FrameExists(Name);
    if (i >= 0) Frames[size_t(i)]->SetAsText(Text);
    else AddTextFrame(Name, Text);
}

String TOpusTag::ReadFrameByNameAsText(const String& Name) const
{
    const int i = FrameExists(Name);
    return i >= 0 ? Frames[size_t(i)]->GetAsText() : String();
}

int32_t TOpusTag::CalculateTotalFramesSize() const
{
    int32_t size = 0;
    for (const auto& frame : Frames) size += frame->CalculateTotalFrameSize() + 4;
    return size;
}

// The 16 are the fixed parts: for Opus 8 bytes of magic, 4 for the vendor's length and 4 for the
// comment count; for Vorbis 7 of magic, the same two fields and the framing byte at the end.
int32_t TOpusTag::CalculateTagSize(bool IncludePadding) const
{
    int32_t size = CalculateTotalFramesSize() + int32_t(VendorString.toUtf8().size()) + 16;
    if (!IncludePadding) {
        const int padding = FrameExists(u"PADDING"_s);
        if (padding >= 0) size -= Frames[size_t(padding)]->CalculateTotalFrameSize();
    }
    return size;
}

void TOpusTag::BuildTag(rtl::TStream& Stream, int32_t PaddingSize) const
{
    switch (Format) {
    case ofOpus: Stream.WriteBuffer("OpusTags", 8); break;
    case ofVorbis: Stream.WriteBuffer("\x03vorbis", 7); break;
    case ofTheora: Stream.WriteBuffer("\x81theora", 7); break;
    default: break;
    }
    const QByteArray vendor = VendorString.toUtf8();
    WriteLE32(Stream, uint32_t(vendor.size()));
    WriteBytes(Stream, vendor);
    WriteLE32(Stream, uint32_t(Frames.size()));
    for (const auto& frame : Frames) {
        QByteArray name = frame->Name.toUtf8();
        // Changes the written bytes only; the frame keeps its name as it is.
        if (UpperCaseFieldNamesToWrite) name = AsciiUpper(name);
        WriteLE32(Stream, uint32_t(name.size() + 1 + frame->Stream.Size()));
        WriteBytes(Stream, name + '=');
        if (frame->Stream.Size() > 0) Stream.WriteBuffer(frame->Stream.Memory(), frame->Stream.Size());
    }
    // Vorbis closes the comment list with a framing bit. It has to come before the zeros, since a
    // reader expects it directly behind the last comment; the padding after it still belongs to
    // the same packet.
    if (Format == ofVorbis) Stream.WriteBuffer("\x01", 1);
    if (PaddingSize > 0) {
        const std::vector<uint8_t> zeros(size_t(PaddingSize), 0);
        Stream.WriteBuffer(zeros.data(), PaddingSize);
    }
    // The stream is left at its start because the wrapping functions read from the current
    // position. Appending to it needs a seek to the end first.
    Stream.SetPosition(0);
}

// ---- cover pictures ----------------------------------------------------------------------------------

namespace {

// Characters outside the alphabet are skipped; "=" ends a group early.
QByteArray Base64Decode(const QByteArray& Text)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray out;
    uint32_t group = 0;
    int have = 0;
    auto endGroup = [&] {
        // A short group still holds whole bytes: two characters are 12 bits, one byte and 4 spare
        // bits; three are 18 bits, two bytes and 2 spare. "TQ==" gives 19 * 64 + 16 = 1232, and
        // shifted right by 4 that is 77, "M". A single leftover character has too few bits and is
        // dropped.
        if (have == 2) out.append(char(group >> 4 & 0xFF));
        if (have == 3) out.append(char(group >> 10 & 0xFF)).append(char(group >> 2 & 0xFF));
        group = 0;
        have = 0;
    };
    for (const char c : Text) {
        if (c == '=') {
            endGroup();
            continue;
        }
        // The test for 0 is needed because strchr also finds the string's terminator, which would
        // pass a zero byte off as a character with the value 64.
        const char* at = c != 0 ? std::strchr(Alphabet, c) : nullptr;
        if (!at) continue;
        group = group << 6 | uint32_t(at - Alphabet);
        if (++have == 4) {
            out.append(char(group >> 16 & 0xFF)).append(char(group >> 8 & 0xFF)).append(char(group & 0xFF));
            group = 0;
            have = 0;
        }
    }
    endGroup();
    return out;
}

} // namespace

// Writes the picture in the layout of FLAC's picture block, numbers big-endian, and stores it as
// Base64 text. An Index out of range throws from at(), outside the try. On failure the old value
// is gone already, which is why AddCoverArtFrame deletes its frame then.
bool TOpusTag::SetCoverArtFrame(int Index, rtl::TStream* PictureStream, const TOpusVorbisCoverArtInfo& CoverArtInfo)
{
    TOpusTagFrame& frame = *Frames.at(size_t(Index));
    if (frame.Name != u"METADATA_BLOCK_PICTURE"_s) return false;
    frame.Stream.Clear();
    bool ok = true;
    try {
        rtl::TMemoryStream block;
        WriteBE32(block, CoverArtInfo.PictureType);
        const QByteArray mime = CoverArtInfo.MIMEType.toLower().toUtf8();
        WriteBE32(block, uint32_t(mime.size()));
        WriteBytes(block, mime);
        const QByteArray description = CoverArtInfo.Description.toUtf8();
        WriteBE32(block, uint32_t(description.size()));
        WriteBytes(block, description);
        WriteBE32(block, CoverArtInfo.Width);
        WriteBE32(block, CoverArtInfo.Height);
        WriteBE32(block, CoverArtInfo.ColorDepth);
        WriteBE32(block, CoverArtInfo.NoOfColors);
        if (PictureStream) {
            // The length and the data come from the whole stream, whatever its position was;
            // SizeOfPictureData of the info is not used. Without a stream the block gets a length
            // of 0, so it still has its complete layout.
            WriteBE32(block, uint32_t(PictureStream->Size()));
            PictureStream->SetPosition(0);
            if (PictureStream->Size() > 0) block.CopyFrom(*PictureStream, PictureStream->Size());
        } else {
            WriteBE32(block, 0);
        }
        WriteBytes(frame.Stream,
                   QByteArray::fromRawData(reinterpret_cast<const char*>(block.Memory()), qsizetype(block.Size())).toBase64());
    } catch (const std::exception&) {
        ok = false;
    }
    frame.Format = otffCoverArt;
    return ok;
}

int TOpusTag::AddCoverArtFrame(rtl::TStream* PictureStream, const TOpusVorbisCoverArtInfo& CoverArtInfo)
{
    try {
        if (!AddFrame(u"METADATA_BLOCK_PICTURE"_s)) return -1;
        const int index = Count() - 1;
        if (!SetCoverArtFrame(index, PictureStream, CoverArtInfo)) {
            DeleteFrame(index);
            return -1;
        }
        return index;
    } catch (const std::exception&) {
        return -1;
    }
}

bool TOpusTag::GetCoverArtFromFrame(int Index, rtl::TStream& PictureStream, TOpusVorbisCoverArtInfo& CoverArtInfo)
{
    const TOpusTagFrame& frame = *Frames.at(size_t(Index));
    CoverArtInfo.PictureType = 0;
    CoverArtInfo.MIMEType.clear();
    CoverArtInfo.Description.clear();
    CoverArtInfo.Width = CoverArtInfo.Height = CoverArtInfo.ColorDepth = CoverArtInfo.NoOfColors = 0;
    if (frame.Name != u"METADATA_BLOCK_PICTURE"_s) return false;
    try {
        const QByteArray block = Base64Decode(
            QByteArray::fromRawData(static_cast<const char*>(frame.Stream.Memory()), qsizetype(frame.Stream.Size())));
        const auto* p = reinterpret_cast<const uint8_t*>(block.constData());
        const int64_t size = block.size();
        int64_t at = 0;
        // Every length is checked against what the block holds before it is used.
        auto u32 = [&](uint32_t& Value) {
            if (size - at < 4) return false;
            Value = GetBE32(p + at);
            at += 4;
            return true;
        };
        auto text = [&](String& Value) {
            uint32_t n = 0;
            // The left side cannot be negative here, as at does not pass size, so the unsigned
            // comparison is exact even for a length near 2^32.
            if (!u32(n) || uint64_t(size - at) < n) return false;
            Value = String::fromUtf8(block.constData() + at, qsizetype(n));
            at += n;
            return true;
        };
        uint32_t dataSize = 0;
        // The calls read the fields in the block's order, and the || chain stops at the first one
        // that does not fit. Reordering them would read the wrong fields.
        if (!u32(CoverArtInfo.PictureType) || !text(CoverArtInfo.MIMEType) || !text(CoverArtInfo.Description) ||
            !u32(CoverArtInfo.Width) || !u32(CoverArtInfo.Height) || !u32(CoverArtInfo.ColorDepth) ||
            !u32(CoverArtInfo.NoOfColors) || !u32(dataSize) || uint64_t(size - at) < dataSize)
            return false;
        CoverArtInfo.SizeOfPictureData = dataSize;
        // Written at the stream's current position and then rewound to 0, so the caller should
        // hand over an empty stream to get just the picture.
        if (dataSize > 0) PictureStream.WriteBuffer(p + at, dataSize);
        PictureStream.SetPosition(0);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- loading -----------------------------------------------------------------------------------------

int TOpusTag::LoadFromFile(const String& AFileName)
{
    // Reset before the file is tried, so a failed opening does not leave the tag marked as loaded.
    // The comments read earlier stay until LoadFromStream clears them.
    Loaded = false;
    Format = ofUnknown;
    std::unique_ptr<rtl::TFileStream> file;
    try {
        if (!rtl::FileExists(AFileName)) return OPUSTAGLIBRARY_ERROR_OPENING_FILE;
        file = std::make_unique<rtl::TFileStream>(AFileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    } catch (const std::exception&) {
        return OPUSTAGLIBRARY_ERROR_OPENING_FILE;
    }
    return LoadFromOpenFile(AFileName, *file);
}

int TOpusTag::LoadFromOpenFile(const String& AFileName, rtl::TStream& File)
{
    Loaded = false;
    Format = ofUnknown;
    const int result = LoadFromStream(File);
    // The name is set after the load because LoadFromStream clears it; after a failed load it
    // stays empty.
    if (result == OPUSTAGLIBRARY_SUCCESS) FileName = AFileName;
    return result;
}

int TOpusTag::LoadFromStream(rtl::TStream& Stream)
{
    Loaded = false;
    Format = ofUnknown;
    Clear();
    try {
        FFileSize = Stream.Size();
        const int64_t start = Stream.Position();
        // Reads from the stream's start wherever it stood and restores the position afterwards,
        // though not when an exception cuts the load short. A load that fails midway may leave
        // some comments in the list, so Loaded has to be checked.
        Stream.SetPosition(0);
        const bool found = GetInfo(Stream);
        Stream.SetPosition(start);
        Loaded = found;
    } catch (const std::exception&) {
        Loaded = false;
    }
    return Loaded ? OPUSTAGLIBRARY_SUCCESS : OPUSTAGLIBRARY_ERROR;
}

bool TOpusTag::GetInfo(rtl::TStream& SourceFile)
{
    Info.FileSize = SourceFile.Size();
    // A leading tag that tells no end and no page where its masked size ends: no stream found.
    Info.ID3v2Size = StreamBehindID3v2(SourceFile, {"OggS"});
    if (Info.ID3v2Size < 0) {
        Info.ID3v2Size = 0;
        return false;
    }
    SourceFile.SetPosition(Info.ID3v2Size);
    TOGGStream pages(&SourceFile);
    if (!pages.FirstOGGHeader.HasCapturePattern()) return false;
    FirstOGGPage.Clear();
    // The first page holds the identification header. Its data is kept for the parameters below,
    // which can be decoded only once the next page has told the format.
    if (!pages.GetNextPageData(FirstOGGPage)) return false;
    Info.SPagePos = Info.TagEndPos = SourceFile.Position();
    Info.ForeignPages.clear();
    Info.VorbisDataOpen = false;
    VorbisData.Clear();

    const uint8_t* first = Bytes(FirstOGGPage);
    const int64_t firstSize = FirstOGGPage.Size();
    rtl::TMemoryStream buffer;
    TOggHeader header;
    bool read = false;
    for (int tries = 0; tries < 18 && !read; ++tries) {
        // Moved along with every attempt, so that after success it names the page on which the
        // comment header begins, the point where a save starts to replace.
        Info.SPagePos = SourceFile.Position();
        buffer.Clear();
        if (!pages.ReadPage(header, nullptr, &buffer)) break;
        const uint8_t* p = Bytes(buffer);
        const int64_t n = buffer.Size();
        // Opus and Vorbis are accepted only on the page right after the first one (tries 0). A
        // Theora header may turn up on a later page, with pages of other streams before it.
        if (tries == 0 && n >= 8 && std::memcmp(p, "OpusTags", 8) == 0) {
            Format = ofOpus;
            // A shorter first page leaves the parameters as they were; the comments are read
            // regardless.
            if (firstSize >= 19) {
                TOpusHeader& h = Info.OpusParameters;
                std::memcpy(h.ID, first, 8);
                h.BitstreamVersion = first[8];
                h.ChannelCount = first[9];
                h.PreSkip = GetLE16(first + 10);
                h.SampleRate = GetLE32(first + 12);
                h.OutputGain = int16_t(GetLE16(first + 16));
                h.MappingFamily = first[18];
            }
            // Past the magic, where ReadTag expects the vendor's length to begin.
            buffer.SetPosition(8);
        } else if (tries == 0 && n >= 7 && std::memcmp(p, "\x03vorbis", 7) == 0) {
            Format = ofVorbis;
            if (firstSize >= 30) {
                TVorbisHeader& h = Info.VorbisParameters;
                std::memcpy(h.ID, first, 7);
                h.BitstreamVersion = GetLE32(first + 7);
                h.ChannelMode = first[11];
                h.SampleRate = int32_t(GetLE32(first + 12));
                h.BitRateMaximal = int32_t(GetLE32(first + 16));
                h.BitRateNominal = int32_t(GetLE32(first + 20));
                h.BitRateMinimal = int32_t(GetLE32(first + 24));
                h.BlockSize = first[28];
                h.StopFlag = first[29];
            }
            buffer.SetPosition(7);
        } else if (n >= 7 && std::memcmp(p, "\x81theora", 7) == 0) {
            // A Theora stream alone has its comment header on the second page, beside other streams later.
            Format = ofTheora;
            buffer.SetPosition(7);
        } else {
            continue;
        }
        // Set before ReadTag is called, which compares further pages with this serial to tell the
        // stream's own from others.
        Info.Serial = header.Serial;
        Info.CommentPageNumber = header.PageNumber;
        read = ReadTag(buffer, pages, SourceFile);
        if (!read) return false;
    }
    Info.HeaderOggPageCount = pages.LastPageQueried;
    if (!read) return false;
    if (ParsePlayTime && (Format == ofVorbis || Format == ofOpus)) ReadAudioFacts(SourceFile);
    return true;
}

// Reads the comment list from Buffer (the comment page's data after the magic), appending the data of
// the stream's following pages as the list needs it; pages of other streams in between are noted.
bool TOpusTag::ReadTag(rtl::TMemoryStream& Buffer, TOGGStream& Pages, rtl::TStream& SourceFile)
{
    Info.CommentPageCount = 1;
    Info.HeaderPacketsWhole = true;
    uint8_t lastLacing = 0;
    TOggHeader header;
    auto lastOf = [](const TOggHeader& h) { return h.Segments > 0 ? h.LacingValues[h.Segments - 1] : uint8_t(0); };
    // Where the packets in the buffer end, as the pages' lacing values say: the comment packet is the
    // first, the setup header (Vorbis, Theora) the second.
    std::vector<int64_t> packetEnds;
    int64_t laced = 0;
    auto lace = [&](const TOggHeader& h) {
        // Offsets count from the start of Buffer, magic included. With the lacing values 255, 40,
        // 255, 255 on the comment page and 90 on the next one, the ends are 295 and 895: the
        // comment packet, then the setup header that crosses the page border.
        for (int i = 0; i < h.Segments; ++i) {
            laced += h.LacingValues[i];
            if (h.LacingValues[i] < 255) packetEnds.push_back(laced);
        }
    };
    auto need = [&](int64_t Count) {
        // Pages are appended until Count bytes are left after the buffer's position; a length that
        // more than the rest of the file could hold fails at once.
        const int64_t left = Buffer.Size() - Buffer.Position();
        if (Count > left + (SourceFile.Size() - SourceFile.Position())) return false;
        while (Buffer.Size() - Buffer.Position() < Count) {
            const int64_t pos = SourceFile.Position();
            // Appending moves the buffer's single position to its end, so the reading position is
            // kept here and restored on the paths that go on.
            const int64_t keep = Buffer.Position();
            Buffer.Seek(0, rtl::soEnd);
            // Reads the header alone first, to learn the serial. A page of another stream is noted
            // with its position and size and kept out of the buffer; one of the own stream is read
            // once more from pos, now with its data.
            if (!Pages.ReadPage(header, nullptr, nullptr)) return false;
            if (header.Serial != Info.Serial) {
                Info.ForeignPages.emplace_back(pos, SourceFile.Position() - pos);
                Buffer.SetPosition(keep);
                continue;
            }
            SourceFile.SetPosition(pos);
            if (!Pages.ReadPage(header, nullptr, &Buffer)) return false;
            ++Info.CommentPageCount;
            lastLacing = lastOf(header);
            lace(header);
            Buffer.SetPosition(keep);
        }
        return true;
    };
    // The comment page's own last lacing value: its header is read again without moving on.
    {
        const int64_t end = SourceFile.Position();
        SourceFile.SetPosition(Info.SPagePos);
        uint8_t head[TOggHeader::RecordSize];
        if (SourceFile.Read(head, TOggHeader::HeaderSize) == TOggHeader::HeaderSize) {
            header.ReadHeader(head);
            if (SourceFile.Read(header.LacingValues, header.Segments) == header.Segments) {
                lastLacing = lastOf(header);
                lace(header);
            }
        }
        SourceFile.SetPosition(end);
    }
    uint8_t b[4];
    if (!need(4)) return false;
    Buffer.ReadBuffer(b, 4);
    const uint32_t vendorLength = GetLE32(b);
    if (!need(vendorLength)) return false;
    // Allocated after need has confirmed that the bytes are there, so a senseless length in the
    // file cannot ask for gigabytes.
    QByteArray vendor(qsizetype(vendorLength), Qt::Uninitialized);
    if (vendorLength > 0) Buffer.ReadBuffer(vendor.data(), vendorLength);
    VendorString = String::fromUtf8(vendor);
    if (!need(4)) return false;
    Buffer.ReadBuffer(b, 4);
    const uint32_t count = GetLE32(b);
    Info.Tag.Fields = int32_t(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!need(4)) return false;
        Buffer.ReadBuffer(b, 4);
        const uint32_t length = GetLE32(b);
        if (!need(length)) return false;
        // Must be taken after need, which may append to Buffer and so move its memory. Nothing is
        // appended before the pointer's last use in this round.
        const uint8_t* item = Bytes(Buffer) + Buffer.Position();
        const auto* equals = static_cast<const uint8_t*>(std::memchr(item, '=', length));
        // An entry without "=" is passed over but still counts as one of the list's entries. Names
        // are stored in capitals, which lets the comparisons with METADATA_BLOCK_PICTURE and
        // ENCODER be exact.
        if (equals) {
            const QByteArray name(reinterpret_cast<const char*>(item), qsizetype(equals - item));
            TOpusTagFrame* frame = AddFrame(String::fromUtf8(AsciiUpper(name)));
            if (!frame) return false;
            const int64_t valueSize = int64_t(length) - (equals - item) - 1;
            if (valueSize > 0) frame->Stream.WriteBuffer(equals + 1, valueSize);
            frame->Stream.SetPosition(0);
            frame->Format = frame->Name == u"METADATA_BLOCK_PICTURE"_s ? otffCoverArt : otffText;
        }
        Buffer.SetPosition(Buffer.Position() + length);
    }
    // The setup header begins where the lacing ends the comment packet, not where its comments end: a
    // packet may hold more (padding, or comments its count leaves out), which no reader takes for setup.
    // A packet that goes on past the pages its comments needed ends in a later one.
    bool more = true;
    while (packetEnds.empty() && more) more = need(Buffer.Size() - Buffer.Position() + 1);
    const int64_t size = Buffer.Size();
    // Without an end found, the buffer counts as comment packet throughout, and no setup data is
    // taken from it.
    const int64_t at = packetEnds.empty() ? size : packetEnds[0];
    // A header the lacing does not bound as its comments and count say is rewritten by no save: the
    // comments run past their packet, or the packet has no end, or more than the setup header follows
    // it on its pages (an audio packet the new pages would join to it).
    Info.HeaderPacketsWhole = !packetEnds.empty() && Buffer.Position() <= at &&
                              (Format == ofOpus ? at == size : packetEnds.size() < 2 || packetEnds[1] == size);
    VorbisData.Clear();
    if (Format != ofOpus && at < size) VorbisData.WriteBuffer(Bytes(Buffer) + at, size - at);
    VorbisData.SetPosition(0);
    // The last page read ends in the middle of a packet: the setup header goes on after TagEndPos.
    Info.VorbisDataOpen = Format != ofOpus && VorbisData.Size() > 0 && lastLacing == 255;
    // Just behind the last page read. Pages of other streams noted in ForeignPages lie before this
    // point too, so Save subtracts them when it measures the old header.
    Info.TagEndPos = SourceFile.Position();
    return true;
}

void TOpusTag::ReadAudioFacts(rtl::TStream& SourceFile)
{
    Info.SampleCount = 0;
    // The last page's header, searched for in the last 40 KB read at once.
    const int64_t size = SourceFile.Size();
    // The search range plus room for a header at its far end. For a file of 100000 bytes the tail
    // is 40991 long and begins at 59009; the search starts at index 40987, the file's byte 99996.
    // For a file shorter than that the whole file is read and the check of at ends the loop.
    const int64_t tail = std::min<int64_t>(size, 40960 + 4 + TOggHeader::HeaderSize);
    std::vector<uint8_t> buffer(static_cast<size_t>(tail));
    SourceFile.SetPosition(size - tail);
    SourceFile.ReadBuffer(buffer.data(), tail);
    for (int64_t i = 0; i <= 40960 && size - 4 - i >= 0; ++i) {
        const int64_t at = tail - 4 - i;   // size - 4 - i in the file
        if (at < 0) break;
        if (std::memcmp(buffer.data() + at, "OggS", 4) != 0) continue;
        // A header cut off by the end of the file leaves the sample count at 0, and the search
        // stops there instead of going on to an earlier page.
        if (at + TOggHeader::HeaderSize <= tail) {
            TOggHeader h;
            h.ReadHeader(buffer.data() + at);
            Info.SampleCount = h.AbsolutePosition;
        }
        break;
    }
    Info.PlayTime = 0;
    if (Format == ofOpus) {
        // Opus counts positions at 48 kHz whatever sample rate its header names, while Vorbis
        // counts at the rate of its header.
        if (Info.SampleCount > 0) Info.PlayTime = double(Info.SampleCount) / 48000;
    } else if (Info.SampleCount > 0) {
        if (Info.VorbisParameters.SampleRate > 0) Info.PlayTime = double(Info.SampleCount) / Info.VorbisParameters.SampleRate;
    } else if (Info.VorbisParameters.BitRateNominal > 0) {
        // The nominal bit rate is in bit/s.
        Info.PlayTime = double(Info.FileSize - Info.ID3v2Size) * 8 / Info.VorbisParameters.BitRateNominal;
    }
    if (Format == ofVorbis && Info.VorbisParameters.BitRateNominal != 0) {
        Info.BitRate = Info.VorbisParameters.BitRateNominal / 1000;
        return;
    }
    if (Info.PlayTime == 0) {
        Info.BitRate = 0;
        return;
    }
    // All that follows the header, page headers included. The deep scan walks every page and adds
    // up the data alone, so its rate comes out a little lower and costs a pass over the file.
    double bytes = double(Info.FileSize - Info.TagEndPos);
    if (DeepOpusBitRateScan) {
        bytes = 0;
        SourceFile.SetPosition(Info.TagEndPos);
        TOGGStream pages(&SourceFile);
        TOggHeader h;
        while (pages.ReadPage(h, nullptr, nullptr)) bytes += double(h.DataSize());
    }
    // Bytes per second over 125 are kilobits per second (8 / 1000). 960000 bytes in 60 seconds are
    // 16000 a second, so 128.
    Info.BitRate = int32_t(std::nearbyint(bytes / Info.PlayTime / 125));
}

// ---- saving ------------------------------------------------------------------------------------------

bool TOpusTag::AdjustPadding(int64_t TagSize)
{
    // Resizes the PADDING comment of an Opus tag so that the wrapped packet takes TagSize bytes,
    // the room of the old pages; true when it does. The list is changed on the way, also where the
    // result is false.
    int32_t P = PaddingSizeToWrite;
    bool WP = WritePadding;
    auto deletePadding = [this] {
        const int i = FrameExists(u"PADDING"_s);
        if (i >= 0) DeleteFrame(i);
    };
    TOGGStream sizer(nullptr);
    if (!WP || P == 0) {
        deletePadding();
        WP = false;
    } else if (P < 13) {
        // The smallest padding comment that has a value: 4 bytes of length, 8 for "PADDING=" and
        // one character.
        P = 13;
    }
    int64_t s = sizer.CalculateWrappedStreamSize(CalculateTagSize(false));
    if (s == TagSize) {
        deletePadding();
        return true;
    }
    bool result = false;
    if (WP) {
        s = sizer.CalculateWrappedStreamSize(CalculateTagSize(true));
        if (s == TagSize) return true;
        const int index = FrameExists(u"PADDING"_s);
        const int32_t padFrameSize = index >= 0 ? Frames[size_t(index)]->CalculateTotalFrameSize() : 0;
        if (P < TagSize - s) return false;
        // The packet without the padding comment; with it, its length field, "PADDING=" and the value.
        // The value is tried one character at a time but set only once, so a large padding costs no
        // rewrite of the comment per character.
        const int64_t rest = CalculateTagSize(true) - (index >= 0 ? padFrameSize + 4 : 0);
        // The 12 are the length field and "PADDING=".
        auto wrapped = [&](int64_t ValueBytes) { return int64_t(sizer.CalculateWrappedStreamSize(int32_t(rest + 12 + ValueBytes))); };
        if (s < TagSize && TagSize > 12 && padFrameSize < P) {
            String value = ReadFrameByNameAsText(u"PADDING"_s);
            int64_t bytes = value.toUtf8().size();
            for (;;) {
                value += u'#';
                ++bytes;
                if (P < value.size() + 12) {
                    deletePadding();
                    result = false;
                    break;
                }
                s = wrapped(bytes);
                // The size can jump over the target: a packet of 254 bytes takes 27 + 1 + 254 =
                // 282, one of 255 needs a second lacing value and takes 284, so 283 is out of
                // reach. The loop therefore stops at or above TagSize and reports success only on
                // equality.
                if (s >= TagSize) {
                    SetTextFrameText(u"PADDING"_s, value);
                    result = s == TagSize;
                    break;
                }
            }
        }
        // Too large with a padding comment present: it is shortened character by character until
        // the pages fit, and removed when nothing of it is left.
        if (TagSize < s && padFrameSize > 0) {
            String value = ReadFrameByNameAsText(u"PADDING"_s);
            for (;;) {
                value.chop(1);
                if (value.isEmpty()) {
                    deletePadding();
                    break;
                }
                s = wrapped(value.toUtf8().size());
                if (s <= TagSize) {
                    SetTextFrameText(u"PADDING"_s, value);
                    break;
                }
            }
            result = s == TagSize;
        }
    }
    // No exact fit, so the header gets another size anyway, and the padding is set from the
    // configured amount for later saves to use.
    if (WP && !result) {
        // One padding comment: an existing one is resized rather than joined by a second.
        SetTextFrameText(u"PADDING"_s, String(P >= 12 ? P - 11 : 0, u'#'));
    }
    return result;
}

namespace {

// The default first page of a new file: an Opus identification header of zeros.
void WriteDefaultFirstPage(rtl::TStream& Stream, const TFileInfo& Info)
{
    uint8_t page[47] = {};
    TOggHeader header = Info.FPage;
    header.PageNumber = 0;
    header.TypeFlag = 2;   // the first page of the stream
    header.WriteHeader(page);
    // Offset 28 is the first data byte, behind the 27 header bytes and one lacing value.
    std::memcpy(page + 28, Info.OpusParameters.ID, 8);
    PutLE32(page + 22, OggCRCUpdate(0, page, 47));
    Stream.WriteBuffer(page, 47);
}

int64_t ForeignBytes(const TFileInfo& Info)
{
    int64_t n = 0;
    for (const auto& [pos, size] : Info.ForeignPages) n += size;
    return n;
}

} // namespace

// Tells beforehand whether a save into the file would be refused for its content, with the codes
// that Save returns for the same conditions. Nothing is written.
int OggTagRefusal(const String& FileName)
{
    if (!rtl::FileExists(FileName)) return OPUSTAGLIBRARY_SUCCESS;   // made anew
    TOpusTag target;
    if (target.LoadFromFile(FileName) == OPUSTAGLIBRARY_ERROR_OPENING_FILE) return OPUSTAGLIBRARY_ERROR_OPENING_FILE;
    if (target.Format == ofUnknown || !target.Loaded) return OPUSTAGLIBRARY_ERROR_NOT_SUPPORTED_FORMAT;
    return target.Info.HeaderPacketsWhole ? OPUSTAGLIBRARY_SUCCESS : OPUSTAGLIBRARY_ERROR_CORRUPT;
}

// One of the two targets is given: a file name when Stream is null, otherwise the stream, and then
// AFileName is not looked at.
int TOpusTag::Save(const String* AFileName, rtl::TStream* Stream)
{
    bool isNew = false;
    try {
        // A new stream is started only when this tag never read a first page and the target is
        // missing or empty. A tag loaded from a file that has since vanished gets the opening
        // error further down instead.
        if (FirstOGGPage.Size() == 0 && (Stream ? Stream->Size() == 0 : !rtl::FileExists(*AFileName))) {
            try {
                if (Stream) {
                    WriteDefaultFirstPage(*Stream, Info);
                } else {
                    rtl::TFileStream created(*AFileName, rtl::fmCreate);
                    WriteDefaultFirstPage(created, Info);
                }
            } catch (const std::exception&) {
                return OPUSTAGLIBRARY_ERROR_WRITING_FILE;
            }
            isNew = true;
        }
    } catch (const std::exception&) {
        return OPUSTAGLIBRARY_ERROR;
    }

    // The page layout comes from the target as it is now, not from what this tag saw when it was
    // loaded, as the target may be another file or have changed. From this tag come the comments
    // and the padding settings.
    TOpusTag target;
    std::unique_ptr<rtl::TFileStream> file;
    try {
        if (Stream) {
            target.LoadFromStream(*Stream);
        } else {
            if (!rtl::FileExists(*AFileName)) return OPUSTAGLIBRARY_ERROR_OPENING_FILE;
            try {
                file = std::make_unique<rtl::TFileStream>(*AFileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
            } catch (const std::exception&) {
                return OPUSTAGLIBRARY_ERROR_OPENING_FILE;
            }
            target.LoadFromStream(*file);
        }
        // The fresh file has just its first page, so loading it found no comment header and the
        // facts are set by hand: the header begins and ends at byte 47, and it replaces no pages.
        if (isNew) {
            target.Format = ofOpus;
            target.Info.SPagePos = target.Info.TagEndPos = 47;
            target.Info.Serial = Info.FPage.Serial;
            target.Info.CommentPageNumber = 1;
            target.Info.CommentPageCount = 0;
        } else if (target.Format == ofUnknown || !target.Loaded) {
            return OPUSTAGLIBRARY_ERROR_NOT_SUPPORTED_FORMAT;
        } else if (!target.Info.HeaderPacketsWhole) {
            return OPUSTAGLIBRARY_ERROR_CORRUPT;
        }

        // The template of the new pages: the old comment header's first page (its stream and version).
        rtl::TStream& source = Stream ? *Stream : static_cast<rtl::TStream&>(*file);
        source.SetPosition(isNew ? 0 : target.Info.SPagePos);
        TOGGStream pages(&source);
        pages.FirstOGGHeader.Serial = target.Info.Serial;
        pages.FirstOGGHeader.PageNumber = target.Info.CommentPageNumber;
        // Closes the file before WriteTagPages opens it again for writing. From here on pages may
        // be used only for its template and its calculations, since the stream it points to is
        // gone.
        file.reset();

        Format = target.Format;
        // The target's vendor wins over this tag's, as it names the encoder that made the audio
        // there. The tag's own is used when the target has none.
        if (!target.VendorString.isEmpty()) VendorString = target.VendorString;
        else if (VendorString.isEmpty()) VendorString = u"Unknown vendor"_s;
        VorbisData.Clear();
        if (target.VorbisData.Size() > 0) VorbisData.WriteBuffer(target.VorbisData.Memory(), target.VorbisData.Size());
        const bool open = target.Info.VorbisDataOpen;
        // The bytes that the stream's own header pages take up. With a comment page at 47, an end
        // at 4500 and 300 bytes of foreign pages between, it is 4153.
        const int64_t tagSize = target.Info.TagEndPos - target.Info.SPagePos - ForeignBytes(target.Info);

        rtl::TMemoryStream packet;
        rtl::TMemoryStream out;
        int32_t n = 0;
        bool inPlace = false;
        if (Format == ofOpus) {
            // Called for what it does to the PADDING comment, which has to happen before the
            // packet is built. Its result is replaced further down by a comparison with the pages
            // really made.
            inPlace = AdjustPadding(tagSize);
            BuildTag(packet, 0);
            n = pages.CreateTagStream(packet, out, uint32_t(target.Info.CommentPageNumber));
        } else {
            int32_t pad = 0;
            if (Format == ofVorbis) {
                // Vorbis padding is zeros behind the framing bit, not a comment, so a PADDING
                // comment is taken out before sizes are calculated.
                const int i = FrameExists(u"PADDING"_s);
                if (i >= 0) DeleteFrame(i);
                const int32_t setup = int32_t(VorbisData.Size());
                const int32_t base = CalculateTagSize(false);
                const int32_t trial = pages.CalculateWrappedStreamSizeVorbis(base, base + setup, open);
                const bool padding = WritePadding && PaddingSizeToWrite != 0;
                if (padding ? tagSize >= trial : trial == tagSize) {
                    // The smallest padding that fills the old pages exactly.
                    int32_t c = 0;
                    // Tries one byte more at a time until the pages reach the old size or the
                    // configured padding is used up. Since a new lacing value or page makes the
                    // size jump, equality may be missed; then the configured amount is written and
                    // the header gets a new size.
                    for (pad = 0;; ++pad) {
                        c = pages.CalculateWrappedStreamSizeVorbis(base + pad, base + pad + setup, open);
                        if (c >= tagSize || pad >= PaddingSizeToWrite) break;
                    }
                    if (c != tagSize) pad = padding ? PaddingSizeToWrite : 0;
                } else {
                    pad = padding ? PaddingSizeToWrite : 0;
                }
            }
            BuildTag(packet, pad);
            // Taken before the setup header is appended: it marks where the comment packet ends,
            // and the wrapping closes the packet there.
            const int32_t tagDataSize = int32_t(packet.Size());
            packet.Seek(0, rtl::soEnd);
            if (VorbisData.Size() > 0) packet.WriteBuffer(VorbisData.Memory(), VorbisData.Size());
            packet.SetPosition(0);
            n = pages.CreateTagStreamVorbis(tagDataSize, packet, out, open);
        }
        if (n <= 0 && packet.Size() > 0) return OPUSTAGLIBRARY_ERROR;
        // In place only when the following pages keep their numbers, so nothing after the header moves.
        inPlace = !isNew && out.Size() == tagSize && n == target.Info.CommentPageCount;
        // WriteNewContent adds 1 to this. For Theora the sum is the shift n - CommentPageCount;
        // otherwise it is the number of the next page. With the comment page numbered 1, two old
        // pages and three new ones, Theora pages move by 1 and other streams go on with page 4.
        target.Info.DataPageNumberStartsFrom = Format == ofTheora ? n - target.Info.CommentPageCount - 1
                                                                  : target.Info.CommentPageNumber + n - 1;
        if (Stream) return WriteTagPages(String(), target.Info, out, inPlace, Format, Stream);
        return WriteTagPages(*AFileName, target.Info, out, inPlace, Format, nullptr);
    } catch (const std::exception&) {
        return OPUSTAGLIBRARY_ERROR;
    }
}

int TOpusTag::SaveToFile(const String& AFileName) { return Save(&AFileName, nullptr); }

int TOpusTag::SaveToStream(rtl::TStream& Stream)
{
    Stream.SetPosition(0);
    return Save(nullptr, &Stream);
}

namespace {

// The new pages, the other streams' pages that lay among the old ones, and the renumbered rest.
void WriteNewContent(rtl::TStream& Source, rtl::TStream& Destination, const TFileInfo& Info, rtl::TMemoryStream& Pages,
                     TOggFormat Format)
{
    // Expects Destination to hold everything before the comment page already. Foreign pages go
    // behind the new header pages in their old order, unchanged, since their numbering belongs to
    // their own streams.
    Destination.WriteBuffer(Pages.Memory(), Pages.Size());
    for (const auto& [pos, size] : Info.ForeignPages) {
        Source.SetPosition(pos);
        Destination.CopyFrom(Source, size);
    }
    Source.SetPosition(Info.TagEndPos);
    if (Source.Position() >= Source.Size()) return;
    TOGGStream rest(&Source);
    const bool ok = Format == ofTheora
                        ? rest.ReNumberPagesTheora(Info.DataPageNumberStartsFrom + 1, Source, Destination, Info.Serial)
                        : rest.ReNumberPages(Info.DataPageNumberStartsFrom + 1, Source, Destination, Info.Serial);
    // Renumber reports a failure as false; thrown again here, it keeps the callers from putting an
    // incomplete copy in the old content's place.
    if (!ok) throw rtl::EWriteError(u"Stream write error"_s);
}

} // namespace

int WriteTagPages(const String& FileName, TFileInfo& Info, rtl::TMemoryStream& Pages, bool InPlace, TOggFormat Format,
                  rtl::TStream* Stream)
{
    try {
        if (Stream) {
            // The new content is put together in memory before the stream is emptied, so a failure
            // while building it leaves the stream's bytes as they were. InPlace is not considered
            // for streams.
            rtl::TMemoryStream destination;
            Stream->SetPosition(0);
            if (Info.SPagePos > 0) destination.CopyFrom(*Stream, Info.SPagePos);
            WriteNewContent(*Stream, destination, Info, Pages, Format);
            Stream->SetSize(0);
            Stream->SetPosition(0);
            Stream->WriteBuffer(destination.Memory(), destination.Size());
            Stream->SetPosition(0);
            return OPUSTAGLIBRARY_SUCCESS;
        }
        // A file this process may not write is refused and left as it is.
        if (!rtl::FileExists(FileName) || !MayWriteFile(FileName)) return OPUSTAGLIBRARY_ERROR_OPENING_FILE;
        if (InPlace) {
            std::unique_ptr<rtl::TFileStream> file;
            try {
                file = std::make_unique<rtl::TFileStream>(FileName, rtl::fmOpenReadWrite | rtl::fmShareDenyWrite);
            } catch (const std::exception&) {
                return OPUSTAGLIBRARY_ERROR_FILE_NOT_WRITABLE;
            }
            // Other streams' pages among the old ones move behind the new pages: read them first.
            rtl::TMemoryStream foreign;
            for (const auto& [pos, size] : Info.ForeignPages) {
                file->SetPosition(pos);
                foreign.CopyFrom(*file, size);
            }
            // The new pages are exactly as long as the stream's own old ones, so with the foreign
            // pages behind them the writing ends at TagEndPos and the audio after it is not
            // touched.
            file->SetPosition(Info.SPagePos);
            file->WriteBuffer(Pages.Memory(), Pages.Size());
            if (foreign.Size() > 0) file->WriteBuffer(foreign.Memory(), foreign.Size());
            return OPUSTAGLIBRARY_SUCCESS;
        }
        std::unique_ptr<rtl::TFileStream> source;
        try {
            source = std::make_unique<rtl::TFileStream>(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
        } catch (const std::exception&) {
            return OPUSTAGLIBRARY_ERROR_OPENING_FILE;
        }
        std::unique_ptr<TReplacementFile> replacement;
        try {
            replacement = std::make_unique<TReplacementFile>(FileName);
        } catch (const std::exception&) {
            return OPUSTAGLIBRARY_ERROR_WRITING_FILE;
        }
        // Everything ahead of the comment page is carried over as it is: a leading ID3v2 tag, the
        // identification page and other pages before it.
        replacement->CopyFromHandle(source->Handle(), 0, Info.SPagePos);
        replacement->SetPosition(Info.SPagePos);
        WriteNewContent(*source, *replacement, Info, Pages, Format);
        // The old file is closed before the replacement takes its name. Until Commit the changes
        // exist only in the replacement.
        source.reset();
        try {
            replacement->Commit();
        } catch (const std::exception&) {
            return OPUSTAGLIBRARY_ERROR_WRITING_FILE;
        }
        return OPUSTAGLIBRARY_SUCCESS;
    } catch (const std::exception&) {
        return OPUSTAGLIBRARY_ERROR;
    }
}

int StripOggTagsFromFile(const String& FileName, int32_t PaddingSize)
{
    TOpusTag tag;
    // A file without a comment header has nothing to strip: said as the save says it, not as a failure.
    const int loaded = tag.LoadFromFile(FileName);
    if (loaded == OPUSTAGLIBRARY_ERROR_OPENING_FILE) return loaded;
    if (loaded != OPUSTAGLIBRARY_SUCCESS || !tag.Loaded) return OPUSTAGLIBRARY_ERROR_NOT_SUPPORTED_FORMAT;
    // Runs backwards so that a deletion does not shift the entries still to be visited. The
    // ENCODER comment is kept; the exact comparison works because loading stores names in
    // capitals.
    for (int i = tag.Count() - 1; i >= 0; --i)
        if (tag.Frames[size_t(i)]->Name != u"ENCODER"_s) tag.DeleteFrame(i);
    // Sets the amount alone; whether padding is written at all depends on the tag's WritePadding.
    tag.PaddingSizeToWrite = PaddingSize;
    return tag.SaveToFile(FileName);
}

} // namespace tags
