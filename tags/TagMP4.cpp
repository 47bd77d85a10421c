// tags/TagMP4.cpp: MP4 items and their typed values, the Xtra attributes, and reading an MP4 file.
#include "tags/TagMP4.h"
#include "tags/TagMP4Atoms.h"

#include "tags/BufferedStream.h"
#include "tags/TagValues.h"

#include "rtl/Classes.h"
#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace tags {

// ---------------------------------------------------------------------------------------------
// Names and atom headers

TAtomName AtomNameFromText(const String& Text)
{
    // Value initialisation leaves zero bytes in the places that a text of fewer than four
    // characters does not fill; a longer text is cut to four.
    TAtomName name{};
    for (int i = 0; i < 4 && i < Text.size(); ++i) name[size_t(i)] = uint8_t(Text[i].unicode() & 0xFF);
    return name;
}

// A byte becomes the character with the same code, as in Latin-1, so a four-character name built
// by AtomNameFromText comes back unchanged. Zero bytes stay in the text as U+0000 characters.
String AtomNameToText(const TAtomName& Name)
{
    String text;
    for (uint8_t b : Name) text += QChar(b);
    return text;
}

// Compares four bytes exactly, case included. Text must have at least four readable characters;
// its terminator is not looked at.
bool AtomNameMatchesText(const TAtomName& Name, const char* Text) { return std::memcmp(Name.data(), Text, 4) == 0; }

namespace mp4 {

// The bytes are widened to unsigned before the shift, because P[0] << 24 as a plain int could run
// into the sign bit. The bytes 00 00 01 10 give 272.
uint32_t BE32(const uint8_t* P) { return uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | P[3]; }
uint64_t BE64(const uint8_t* P) { return uint64_t(BE32(P)) << 32 | BE32(P + 4); }

// Returns the number of bytes really read. Clearing the buffer first means that a read cut short
// by the end of the stream leaves zeros, not stale memory, which the many callers that ignore the
// count rely on.
int64_t ReadZeroFilled(rtl::TStream& S, void* Buffer, int64_t Count)
{
    std::memset(Buffer, 0, size_t(Count));
    return S.Read(Buffer, Count);
}

// Bytes missing at the end of the stream count as zero on the low side: with only 01 02 left the
// result is 0x01020000.
uint32_t ReadBE32(rtl::TStream& S)
{
    uint8_t b[4];
    ReadZeroFilled(S, b, 4);
    return BE32(b);
}

// Ends the current walk by throwing. Load answers with its reading error, ReadMP4Playtime with a
// play time of 0, and ReadTrackInfo keeps what it has found so far.
[[noreturn]] void Corrupt(const TAtomName& Type)
{
    throw rtl::Exception(u"Corrupted MP4 file. Atom name: "_s + AtomNameToText(Type));
}

// Returns false, with H untouched, only when the stream stands at or past its end. On success the
// stream stands at the first byte of the body, 8 or 16 bytes after H.Offset. Without Check the
// size is taken as stored, so the caller must cope with 0 and with sizes past the stream.
bool ReadAtomHeader(rtl::TStream& S, TAtomHeader& H, bool Check)
{
    const int64_t size = S.Size();
    if (S.Position() >= size) return false;
    // Starts afresh because callers reuse one header in their loops: a HeaderLength of 16 from an
    // earlier atom must not carry over.
    H = TAtomHeader();
    H.Offset = S.Position();
    uint8_t b[8];
    ReadZeroFilled(S, b, 8);
    std::memcpy(H.Type.data(), b + 4, 4);
    H.Size = BE32(b);
    // A 32-bit size of 1 is the MP4 mark for a 64-bit size in the eight bytes after the name.
    // Either size counts from the atom's start and includes the header.
    if (H.Size == 1) {
        uint8_t e[8];
        ReadZeroFilled(S, e, 8);
        H.Size = BE64(e);
        H.HeaderLength = 16;
    }
    // A checked size must cover its own header and end inside the stream, so a stored size of 0 is
    // refused here as well. This is what makes a checked walk always move forward.
    if (Check && (H.Size < uint64_t(H.HeaderLength) || H.Size > uint64_t(size - H.Offset))) Corrupt(H.Type);
    return true;
}

// Counts from the atom's offset, not from the current position, so it works however much of the
// body was read. A size of 0 leads back to the same atom, so a loop over unchecked headers must
// stop at 0 before calling this.
void SkipBody(rtl::TStream& S, const TAtomHeader& H)
{
    // An unchecked size past the stream lands at its end.
    const uint64_t end = uint64_t(H.Offset) + H.Size;
    S.SetPosition(end > uint64_t(S.Size()) ? S.Size() : int64_t(end));
}

// The first position after the atom. The cast is exact for headers read with Check, whose size is
// known to fit the stream.
int64_t End(const TAtomHeader& H) { return H.Offset + int64_t(H.Size); }

// Decides whether the children of "meta" start right after its header, as in QuickTime, or after
// four bytes of version and flags. The first eight body bytes are tried as a child header. With
// version and flags of 00 00 00 00 the size reads as 0, so the answer is false. The stream may be
// left moved, so the caller sets its position again in both cases.
bool MetaWithoutVersion(rtl::TStream& S, const TAtomHeader& Meta, int64_t MetaEnd)
{
    const int64_t body = Meta.Offset + Meta.HeaderLength;
    if (MetaEnd - body < 8) return false;
    uint8_t b[8];
    S.SetPosition(body);
    if (ReadZeroFilled(S, b, 8) != 8) return false;
    const uint32_t size = BE32(b);
    return size >= 8 && size <= MetaEnd - body && std::all_of(b + 4, b + 8, [](uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

// The offset and size of the first top-level "mdat", or -1 and 0; the stream position is kept.
std::pair<int64_t, int64_t> FindMdatAtom(rtl::TStream& S)
{
    // The caller's position is put back on the way out, after a failure too.
    const int64_t keep = S.Position();
    std::pair<int64_t, int64_t> found(-1, 0);
    try {
        S.SetPosition(0);
        TAtomHeader h;
        // Looks at no more than 101 top-level atoms, n from 0 to 100; an "mdat" behind those
        // counts as not found.
        for (int n = 0; n < 101 && ReadAtomHeader(S, h, false); ++n) {
            // SkipBody would return to the same atom for a size of 0, and four zero bytes as a
            // name are taken as the end of the atoms.
            if (h.Size == 0 || h.Type == TAtomName{}) break;
            if (AtomNameMatchesText(h.Type, "mdat")) {
                // The size includes the header. A 64-bit size of 2^63 or more turns negative here,
                // which Load allows for when it works out the bit rate.
                found = {h.Offset, int64_t(h.Size)};
                break;
            }
            SkipBody(S, h);
        }
    } catch (const std::exception&) {
        found = {-1, 0};
    }
    S.SetPosition(keep);
    return found;
}

} // namespace mp4

using namespace mp4;

// ---------------------------------------------------------------------------------------------
// mean and name parts

String TMP4AtomText::GetAsText() const
{
    // Set before the length test, so an empty or short part counts as parsed too.
    AlreadyParsed = true;
    // The text follows four bytes of version and flags and has no terminator. With three bytes or
    // fewer there is no complete prefix; with exactly four the text is empty.
    if (SizeOf(Data) <= 3) return String();
    return rtl::TEncoding::UTF8()->GetString(Bytes(Data) + 4, size_t(SizeOf(Data) - 4));
}

bool TMP4AtomText::SetAsText(const String& Text)
{
    rtl::TBytes value;
    // An empty text stores nothing, not even the four-byte prefix. CalculateAtomSize and
    // TMP4Atom::Write then agree on leaving the part out.
    if (!Text.isEmpty()) {
        value.assign(4, 0);
        const rtl::TBytes text = rtl::TEncoding::UTF8()->GetBytes(Text);
        value.insert(value.end(), text.begin(), text.end());
    }
    ReplaceValue(Data, value);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Data parts

uint64_t TMP4AtomData::ReadBE(int Width) const
{
    // Other types, text among them, give 0: their bytes are not taken for a number.
    if (DataType != MP4DataInteger && DataType != MP4DataBEInteger) return 0;
    uint64_t v = 0;
    const int64_t n = SizeOf(Data);
    // Takes the leading Width bytes, high byte first, and fills missing ones with zero on the low
    // side. Data 00 05 read with a Width of 4 gives 0x00050000, not 5, so the width should match
    // the stored length.
    for (int i = 0; i < Width; ++i) v = v << 8 | (i < n ? Bytes(Data)[i] : 0);
    return v;
}

bool TMP4AtomData::SetBE(uint64_t Value, int Width)
{
    rtl::TBytes b(static_cast<size_t>(Width));
    // Fills from the last byte back, taking the low eight bits each time: 0x0102 with a Width of 2
    // is stored as 01 02. Bits above Width bytes are dropped.
    for (int i = Width - 1; i >= 0; --i, Value >>= 8) b[size_t(i)] = uint8_t(Value);
    ReplaceValue(Data, b);
    DataType = MP4DataInteger;
    return true;
}

String TMP4AtomData::GetAsText() const
{
    AlreadyParsed = true;
    // Numbers give an empty string here; TMP4Atom::GetAsText is the one that formats them.
    if (DataType != MP4DataText) return String();
    return rtl::TEncoding::UTF8()->GetString(Bytes(Data), size_t(SizeOf(Data)));
}

// The fixed-width readers do not look at the stored length. GetAsInteger does, and picks the
// reader that fits it.
uint8_t TMP4AtomData::GetAsInteger8() const { return uint8_t(ReadBE(1)); }
uint16_t TMP4AtomData::GetAsInteger16() const { return uint16_t(ReadBE(2)); }
uint32_t TMP4AtomData::GetAsInteger32() const { return uint32_t(ReadBE(4)); }

// Reads six bytes and hands them out whole and split into 16 high and 32 low bits: 00 01 00 00 00
// 02 gives HighWord 1, LowDWord 2 and Value 0x100000002. For a type that is not an integer the
// outputs are 0 and the result is false.
bool TMP4AtomData::GetAsInteger48(uint32_t& LowDWord, uint16_t& HighWord, uint64_t& Value) const
{
    LowDWord = 0;
    HighWord = 0;
    Value = 0;
    if (DataType != MP4DataInteger && DataType != MP4DataBEInteger) return false;
    Value = ReadBE(6);
    HighWord = uint16_t(Value >> 32);
    LowDWord = uint32_t(Value);
    return true;
}

bool TMP4AtomData::GetAsInteger64(uint32_t& LowDWord, uint32_t& HighDWord, uint64_t& Value) const
{
    LowDWord = HighDWord = 0;
    Value = 0;
    if (DataType != MP4DataInteger && DataType != MP4DataBEInteger) return false;
    Value = ReadBE(8);
    HighDWord = uint32_t(Value >> 32);
    LowDWord = uint32_t(Value);
    return true;
}

bool TMP4AtomData::GetAsInteger(uint64_t& Value) const
{
    AlreadyParsed = true;
    Value = 0;
    // The length of the data picks the width. Lengths other than 1, 2, 4, 6 and 8 fail and leave
    // Value at 0.
    switch (SizeOf(Data)) {
    case 1: Value = GetAsInteger8(); return true;
    case 2: Value = GetAsInteger16(); return true;
    case 4: Value = GetAsInteger32(); return true;
    case 6: {
        uint32_t low;
        uint16_t high;
        return GetAsInteger48(low, high, Value);
    }
    case 8: {
        uint32_t low, high;
        return GetAsInteger64(low, high, Value);
    }
    default: return false;
    }
}

bool TMP4AtomData::GetAsList(rtl::TStrings& List) const
{
    // The list is emptied before the type test, so old entries do not survive a failed call.
    List.Clear();
    if (DataType != MP4DataText) return false;
    AlreadyParsed = true;
    const std::vector<rtl::TBytes> lines = CrLfLines(Bytes(Data), SizeOf(Data), true);
    auto text = [](const rtl::TBytes& B) { return rtl::TEncoding::UTF8()->GetString(B.data(), B.size()); };
    bool any = false;
    // Lines go in pairs, a name and then its value, joined as name=value. Five lines give two
    // entries and the fifth is dropped. Writing i + 1 < size() avoids subtracting from an unsigned
    // size, which would wrap for an empty list.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        List.Add(text(lines[i]) + u'=' + text(lines[i + 1]));
        any = true;
    }
    return any;
}

// Turns the part into text whatever type it had before. An empty text keeps the part with no
// bytes; TMP4Tag::SetText deletes the item instead.
bool TMP4AtomData::SetAsText(const String& Text)
{
    ReplaceValue(Data, rtl::TEncoding::UTF8()->GetBytes(Text));
    DataType = MP4DataText;
    return true;
}

bool TMP4AtomData::SetAsInteger8(uint8_t Value) { return SetBE(Value, 1); }
bool TMP4AtomData::SetAsInteger16(uint16_t Value) { return SetBE(Value, 2); }
bool TMP4AtomData::SetAsInteger32(uint32_t Value) { return SetBE(Value, 4); }
// HighWord is widened before the shift, since moving a 32-bit int by 32 places is undefined. The
// high word ends up in the first two bytes.
bool TMP4AtomData::SetAsInteger48(uint32_t LowDWord, uint16_t HighWord) { return SetBE(uint64_t(HighWord) << 32 | LowDWord, 6); }
bool TMP4AtomData::SetAsInteger64(uint32_t LowDWord, uint32_t HighDWord) { return SetBE(uint64_t(HighDWord) << 32 | LowDWord, 8); }

// The whole list goes into this one text part, unlike SetMultipleValuesMultipleAtoms, which makes
// an item of each entry.
bool TMP4AtomData::SetAsList(const rtl::TStrings& List)
{
    ReplaceValue(Data, NameValueLines(List, [](const String& S) { return rtl::TEncoding::UTF8()->GetBytes(S); }));
    DataType = MP4DataText;
    return true;
}

void TMP4AtomData::Clear()
{
    DataType = MP4DataInteger;
    Data.Clear();
}

// ---------------------------------------------------------------------------------------------
// Items

TMP4AtomData* TMP4Atom::AddData()
{
    // The item owns its parts. The returned pointer outlives growth of the vector, which moves
    // only the unique_ptrs, and dies with Clear or the item itself.
    Datas.push_back(std::make_unique<TMP4AtomData>(this));
    Datas.back()->Index = int(Datas.size()) - 1;
    return Datas.back().get();
}

void TMP4Atom::Clear()
{
    // The ID is kept, so the emptied item still has its name.
    Datas.clear();
    mean.Clear();
    name.Clear();
}

// Finds the item by its address, so the result is right after deletions too. It is -1 without a
// parent or when the parent does not hold the item, and DeleteAtom refuses that value.
int TMP4Atom::GetIndex() const
{
    for (size_t i = 0; Parent && i < Parent->Atoms.size(); ++i)
        if (Parent->Atoms[i].get() == this) return int(i);
    return -1;
}

// Creates the first part on demand, which lets the setters below work on an item that AddAtom has
// just made.
TMP4AtomData& TMP4Atom::First()
{
    if (Datas.empty()) AddData();
    return *Datas.front();
}

String TMP4Atom::GetAsText() const
{
    AlreadyParsed = true;
    if (Datas.empty()) return String();
    const TMP4AtomData& d = *Datas.front();
    // Only the first part is shown: text as it is, an integer as unsigned decimal, so the two
    // bytes 00 15 give "21".
    if (d.DataType == MP4DataText) return d.GetAsText();
    uint64_t v = 0;
    return d.GetAsInteger(v) ? String::number(v) : String();
}

bool TMP4Atom::GetAsInteger(uint64_t& Value) const
{
    Value = 0;
    return !Datas.empty() && Datas.front()->GetAsInteger(Value);
}

bool TMP4Atom::GetAsList(rtl::TStrings& List) const
{
    // Without a part nothing else would empty the list, so it is done here to match what the
    // part's own GetAsList does.
    if (Datas.empty()) {
        List.Clear();
        return false;
    }
    return Datas.front()->GetAsList(List);
}

// A missing part and a stored 0 look the same; a caller that must tell them apart has to look for
// the item first, as GetMediaType does.
uint16_t TMP4Atom::GetAsInteger16() const { return Datas.empty() ? 0 : Datas.front()->GetAsInteger16(); }

bool TMP4Atom::GetAsInteger48(uint32_t& LowDWord, uint16_t HiWord, uint64_t& Value) const
{
    LowDWord = 0;
    Value = 0;
    return !Datas.empty() && Datas.front()->GetAsInteger48(LowDWord, HiWord, Value);
}

// The setters change the first part only. Further parts of the item keep their values and are
// still written.
bool TMP4Atom::SetAsText(const String& Text) { return First().SetAsText(Text); }
bool TMP4Atom::SetAsInteger8(uint8_t Value) { return First().SetAsInteger8(Value); }
bool TMP4Atom::SetAsInteger16(uint16_t Value) { return First().SetAsInteger16(Value); }
bool TMP4Atom::SetAsInteger32(uint32_t Value) { return First().SetAsInteger32(Value); }
bool TMP4Atom::SetAsInteger48(uint32_t LowDWord, uint16_t HiWord) { return First().SetAsInteger48(LowDWord, HiWord); }
bool TMP4Atom::SetAsInteger64(uint32_t LowDWord, uint32_t HiDWord) { return First().SetAsInteger64(LowDWord, HiDWord); }
bool TMP4Atom::SetAsBool(bool Value) { return First().SetAsBool(Value); }
bool TMP4Atom::SetAsList(const rtl::TStrings& List) { return First().SetAsList(List); }

// Gives all three texts of an item that is named by its "name" and "mean" parts: two through the
// parameters, the value as the result.
String TMP4Atom::GetAsCommonText(String& Name, String& Mean) const
{
    Name = name.GetAsText();
    Mean = mean.GetAsText();
    return GetAsText();
}

// An empty Name or Mean empties that part, which is then not written. The ID is left alone, and
// FindAtomCommon compares it as well.
bool TMP4Atom::SetAsCommonText(const String& Name, const String& Mean, const String& Value)
{
    name.SetAsText(Name);
    mean.SetAsText(Mean);
    return First().SetAsText(Value);
}

// Must agree byte for byte with Write, which puts this size in front of the parts. The header
// takes 8 bytes, a filled "mean" or "name" 8 more than its data, and a data part 16 more: size,
// name, type and reserved. An item with the one text "Rock" takes 8 + 16 + 4 = 28.
uint32_t TMP4Atom::CalculateAtomSize() const
{
    int64_t size = 8;
    if (SizeOf(mean.Data) > 0) size += SizeOf(mean.Data) + 8;
    if (SizeOf(name.Data) > 0) size += SizeOf(name.Data) + 8;
    for (const auto& d : Datas) size += SizeOf(d->Data) + 16;
    // The sum is kept in 64 bits and cut to the 32-bit size field of the item's header only here.
    return uint32_t(size);
}

bool TMP4AtomText::WritePart(rtl::TStream& MP4Stream, const char* Type) const
{
    // An empty part gives false although nothing failed, which is why TMP4Atom::Write tests the
    // size before it calls this.
    if (SizeOf(Data) == 0) return false;
    try {
        rtl::TBytes out;
        PutBE32(out, uint32_t(SizeOf(Data) + 8));
        out.insert(out.end(), Type, Type + 4);
        // Data already starts with the four bytes of version and flags, so the header adds only 8
        // to the size.
        out.insert(out.end(), Bytes(Data), Bytes(Data) + SizeOf(Data));
        MP4Stream.WriteBuffer(out.data(), int64_t(out.size()));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A part without payload is still written, as its 16 header bytes; CalculateAtomSize counts it the
// same way.
bool TMP4AtomData::Write(rtl::TStream& MP4Stream) const
{
    try {
        rtl::TBytes out;
        PutBE32(out, uint32_t(SizeOf(Data) + 16));
        out.insert(out.end(), {'d', 'a', 't', 'a'});
        PutBE32(out, DataType);
        // Low byte first, the order in which ReadAtom puts Reserved together, so the four bytes go
        // back to the file as they were read.
        for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(Reserved >> shift));
        out.insert(out.end(), Bytes(Data), Bytes(Data) + SizeOf(Data));
        MP4Stream.WriteBuffer(out.data(), int64_t(out.size()));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Writes the header, "mean", "name" and then the data parts in their order. After a false result
// the stream may already hold the beginning of the item.
bool TMP4Atom::Write(rtl::TStream& Stream) const
{
    try {
        rtl::TBytes out;
        PutBE32(out, CalculateAtomSize());
        out.insert(out.end(), ID.begin(), ID.end());
        Stream.WriteBuffer(out.data(), int64_t(out.size()));
    } catch (const std::exception&) {
        return false;
    }
    // An empty part writes nothing; any other part that fails fails the item.
    if (SizeOf(mean.Data) > 0 && !mean.Write(Stream)) return false;
    if (SizeOf(name.Data) > 0 && !name.Write(Stream)) return false;
    for (const auto& d : Datas)
        if (!d->Write(Stream)) return false;
    return true;
}

void TMP4Atom::Delete()
{
    // The parent's erase destroys this very object, so nothing may touch a member after the call.
    // An item without a parent is left as it is.
    if (Parent) Parent->DeleteAtom(GetIndex());
}

// ---------------------------------------------------------------------------------------------
// The tag's item operations

uint32_t MP4DefaultPaddingToWrite = 4096;
// The constructor copies both defaults, so a change affects only tags made afterwards.
bool MP4DefaultParseXtra = true;

TMP4Tag::TMP4Tag()
{
    Atoms.reserve(256);
    Xtras.reserve(256);
    Clear();
    // Clear does not touch PaddingToWrite and ParseXtra, so a caller's settings hold through the
    // Clear that starts each load.
    PaddingToWrite = MP4DefaultPaddingToWrite;
    ParseXtra = MP4DefaultParseXtra;
}

TMP4Tag::~TMP4Tag() = default;

// Brings the tag back to the state of nothing loaded. Pointers to its items and attributes are
// dangling afterwards.
void TMP4Tag::Clear()
{
    while (!Atoms.empty()) Atoms.pop_back();
    // Raw copies of the items that ReadAtom could not take apart. They belong to the file being
    // dropped and must not mix with the next one.
    DamagedItems.clear();
    ItemListDamaged = false;
    Version = 0;
    Flags = 0;
    FLoaded = false;
    FFileSize = 0;
    FAtommdatPosition = 0;
    FAtommdatSize = 0;
    FAtommoovPosition = FAtommoovSize = FAtomudtaPosition = FAtomudtaSize = 0;
    FAtommetaPosition = FAtommetaSize = FAtomilstPosition = FAtomilstSize = 0;
    FAudioChannelCount = 0;
    FAudioResolution = 0;
    FAudioSampleRate = 0;
    FPlaytime = 0;
    FBitRate = 0;
    FVideoWidth = FVideoHeight = 0;
    FAudioFormat = mp4afUnknown;
    ClearXtras();
}

TMP4Atom* TMP4Tag::AddAtom(const TAtomName& AtomName)
{
    // Makes room in steps of 256. Only the unique_ptrs move, so pointers returned earlier stay
    // valid.
    if (Atoms.size() == Atoms.capacity()) Atoms.reserve(Atoms.capacity() + 256);
    Atoms.push_back(std::make_unique<TMP4Atom>(this));
    Atoms.back()->ID = AtomName;
    return Atoms.back().get();
}

// Returns the first item of that name in list order, or null. Names may occur more than once.
TMP4Atom* TMP4Tag::FindAtom(const TAtomName& AtomName) const
{
    for (const auto& a : Atoms)
        if (a->ID == AtomName) return a.get();
    return nullptr;
}

// The ID must match exactly, name and mean regardless of case. An item that lacks those parts
// matches empty strings.
TMP4Atom* TMP4Tag::FindAtomCommon(const TAtomName& AtomName, const String& Name, const String& Mean) const
{
    for (const auto& a : Atoms)
        if (a->ID == AtomName && a->name.GetAsText().compare(Name, Qt::CaseInsensitive) == 0 &&
            a->mean.GetAsText().compare(Mean, Qt::CaseInsensitive) == 0)
            return a.get();
    return nullptr;
}

// Later items move down by one, so indexes taken before the call are out of date. An index outside
// the list, such as the -1 of GetIndex, gives false.
bool TMP4Tag::DeleteAtom(int Index)
{
    if (Index < 0 || Index >= Count()) return false;
    Atoms.erase(Atoms.begin() + Index);
    return true;
}

// Removes the first item of that name only; DeleteAllAtoms takes them all.
bool TMP4Tag::DeleteAtom(const TAtomName& AtomName)
{
    const TMP4Atom* atom = FindAtom(AtomName);
    return atom && DeleteAtom(atom->GetIndex());
}

bool TMP4Tag::DeleteAllAtoms(const TAtomName& AtomName)
{
    bool any = false;
    // Runs from the end because an erase shifts the items behind it, which have been visited by
    // then. DeleteAtom stands left of the || so that it still runs once a first item is gone.
    for (int i = Count() - 1; i >= 0; --i)
        if (Atoms[size_t(i)]->ID == AtomName) any = DeleteAtom(i) || any;
    return any;
}

String TMP4Tag::GetText(const TAtomName& AtomName) const
{
    const TMP4Atom* atom = FindAtom(AtomName);
    return atom ? atom->GetAsText() : String();
}

bool TMP4Tag::GetInteger(const TAtomName& AtomName, uint64_t& Value) const
{
    Value = 0;
    const TMP4Atom* atom = FindAtom(AtomName);
    return atom && atom->GetAsInteger(Value);
}

uint16_t TMP4Tag::GetInteger16(const TAtomName& AtomName) const
{
    const TMP4Atom* atom = FindAtom(AtomName);
    return atom ? atom->GetAsInteger16() : 0;
}

bool TMP4Tag::GetInteger48(const TAtomName& AtomName, uint32_t& LowDWord, uint16_t HiWord, uint64_t& Value) const
{
    LowDWord = 0;
    Value = 0;
    const TMP4Atom* atom = FindAtom(AtomName);
    return atom && atom->GetAsInteger48(LowDWord, HiWord, Value);
}

namespace {

// Changes go to the first item of that name; a new one is added at the end of the list when there
// is none.
TMP4Atom& FindOrAdd(TMP4Tag& Tag, const TAtomName& Name)
{
    TMP4Atom* atom = Tag.FindAtom(Name);
    return atom ? *atom : *Tag.AddAtom(Name);
}

} // namespace

bool TMP4Tag::SetText(const TAtomName& AtomName, const String& Text)
{
    // Setting an empty text means deleting, and it succeeds even if there was no such item.
    if (Text.isEmpty()) {
        DeleteAtom(AtomName);
        return true;
    }
    return FindOrAdd(*this, AtomName).SetAsText(Text);
}

// Unlike an empty text, a zero or false is stored and does not delete the item. SetTrack and
// SetDisc handle their own zero case.
bool TMP4Tag::SetInteger8(const TAtomName& A, uint8_t V) { return FindOrAdd(*this, A).SetAsInteger8(V); }
bool TMP4Tag::SetInteger16(const TAtomName& A, uint16_t V) { return FindOrAdd(*this, A).SetAsInteger16(V); }
bool TMP4Tag::SetInteger32(const TAtomName& A, uint32_t V) { return FindOrAdd(*this, A).SetAsInteger32(V); }
bool TMP4Tag::SetInteger48(const TAtomName& A, uint32_t L, uint16_t H) { return FindOrAdd(*this, A).SetAsInteger48(L, H); }
bool TMP4Tag::SetInteger64(const TAtomName& A, uint32_t L, uint32_t H) { return FindOrAdd(*this, A).SetAsInteger64(L, H); }
bool TMP4Tag::SetBool(const TAtomName& A, bool V) { return FindOrAdd(*this, A).SetAsBool(V); }

bool TMP4Tag::SetMultipleValuesMultipleAtoms(const TAtomName& AtomName, const rtl::TStrings& List)
{
    // Old items go first, so the list replaces them and does not add to them. New ones are
    // appended in list order, and an empty list leaves none. An empty entry still makes an item,
    // since this does not go through SetText.
    DeleteAllAtoms(AtomName);
    for (int i = 0; i < List.Count(); ++i) AddAtom(AtomName)->SetAsText(List[i]);
    return true;
}

// The size of the whole item list atom: the items plus its 8-byte header, so a single item of 28
// bytes gives 36. From 2^32 on the header needs its 64-bit size, 8 bytes more. Without items the
// result is 0, not 8.
int64_t TMP4Tag::CalculateSize() const
{
    int64_t size = 0;
    for (const auto& a : Atoms) size += a->CalculateAtomSize();
    if (size > 0) size += 8;
    if (size >= (int64_t(1) << 32)) size += 8;
    return size;
}

// ---------------------------------------------------------------------------------------------
// Genre, media kind, track and disc, purchase country

const char* const MP4GenreNames[192] = {"Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge",
    "Hip-Hop", "Jazz", "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
    "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop",
    "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip",
    "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
    "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance",
    "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle",
    "Native American", "Cabaret", "New Wave", "Psychedelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
    "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock",
    "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde",
    "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus",
    "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony",
    "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
    "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella", "Euro-House",
    "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie", "BritPop", "Negerpunk",
    "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover",
    "Contemporary Christian", "Christian Rock", "Merengue", "Salsa", "Trash Metal", "Anime", "JPop", "SynthPop",
    "Abstract", "Art Rock", "Baroque", "Bhangra", "Big Beat", "Breakbeat", "Chillout", "Downtempo", "Dub", "EBM",
    "Eclectic", "Electro", "Electroclash", "Emo", "Experimental", "Garage", "Global", "IDM", "Illbient",
    "Industro-Goth", "Jam Band", "Krautrock", "Leftfield", "Lounge", "Math Rock", "New Romantic", "Nu-Breakz",
    "Post-Punk", "Post-Rock", "Psytrance", "Shoegaze", "Space Rock", "Trop Rock", "World Music", "Neoclassical",
    "Audiobook", "Audio Theatre", "Neue Deutsche Welle", "Podcast", "Indie Rock", "G-Funk", "Dubstep", "Garage Rock",
    "Psybient"};

namespace {

// A genre is kept either in "gnre", as a one-based index into MP4GenreNames, or in the item below
// as free text.
const TAtomName Gnre = {'g', 'n', 'r', 'e'};
const TAtomName GenText = {0xA9, 'g', 'e', 'n'};
const TAtomName Stik = {'s', 't', 'i', 'k'};
const TAtomName Trkn = {'t', 'r', 'k', 'n'};
const TAtomName Disk = {'d', 'i', 's', 'k'};
const TAtomName SfID = {'s', 'f', 'I', 'D'};

struct TMediaKind {
    uint16_t Value;
    const char16_t* Text;
};
// "Movie" reads from 0 and 9 and is written as 9.
const TMediaKind MediaKinds[] = {{0, u"Movie"}, {1, u"Music"}, {2, u"Audiobook"}, {6, u"Music Video"}, {9, u"Movie"},
                                 {10, u"TV Show"}, {11, u"Booklet"}, {14, u"Ringtone"}};

// The order is part of the encoding: an entry's position is added to FirstStoreFront, so France at
// 1 stands for 143442. Both country methods rely on there being 22 entries.
const char16_t* const Countries[] = {u"United States", u"France", u"Germany", u"United Kingdom", u"Austria",
    u"Belgium", u"Finland", u"Greece", u"Ireland", u"Italy", u"Luxembourg", u"Netherlands", u"Portugal", u"Spain",
    u"Canada", u"Sweden", u"Norway", u"Denmark", u"Switzerland", u"Australia", u"New Zealand", u"Japan"};
constexpr uint32_t FirstStoreFront = 143441;

} // namespace

String TMP4Tag::GetGenre() const
{
    // The number wins over the text. A missing item reads as 0 and falls through to the text, as
    // does a number above 192. The index starts at 1, so 9 is entry 8, "Jazz".
    const uint16_t g = GetInteger16(Gnre);
    if (g >= 1 && g <= 192) return String::fromLatin1(MP4GenreNames[g - 1]);
    return GetText(GenText);
}

bool TMP4Tag::SetGenre(const String& Genre)
{
    // Both forms are removed before one is written, because GetGenre would prefer a "gnre" left
    // behind to a new text.
    DeleteAllAtoms(Gnre);
    DeleteAllAtoms(GenText);
    if (Genre.isEmpty()) return true;
    const int index = GenreNameToIndex(Genre);
    // A listed name is stored as its number, another one as text. "jazz" becomes 9 and reads back
    // in the table's spelling, "Jazz".
    return index > 0 ? SetInteger16(Gnre, uint16_t(index)) : SetText(GenText, Genre);
}

// The result is one-based as "gnre" stores it, from 1 to 192, or -1 for a name that is not in the
// table.
int GenreNameToIndex(const String& Genre)
{
    for (int i = 0; i < 192; ++i)
        if (Genre.compare(String::fromLatin1(MP4GenreNames[i]), Qt::CaseInsensitive) == 0) return i + 1;
    return -1;
}

String TMP4Tag::GetMediaType() const
{
    // This test is needed because 0 is itself a listed kind: without it a missing item would read
    // as "Movie".
    if (!FindAtom(Stik)) return String();
    const uint16_t v = GetInteger16(Stik);
    for (const auto& k : MediaKinds)
        if (k.Value == v) return String::fromUtf16(k.Text);
    return String();
}

bool TMP4Tag::SetMediaType(const String& Media)
{
    // The text must match exactly, case included. An unknown one returns false and leaves the tag
    // unchanged.
    for (const auto& k : MediaKinds)
        if (k.Value != 0 && Media == String::fromUtf16(k.Text)) return SetInteger16(Stik, k.Value);
    return false;
}

namespace {

// The number and total of "trkn" and "disk": the 8-byte and the 6-byte layouts read alike.
uint32_t NumberAndTotal(const TMP4Tag& Tag, const TAtomName& Name)
{
    // Keeps the low 32 bits of the first six bytes, with the number in the upper half and the
    // total in the lower. The bytes 00 00 00 03 00 0C give 0x0003000C, so 3 of 12. A missing item
    // gives 0 for both.
    uint32_t low = 0;
    uint64_t value = 0;
    Tag.GetInteger48(Name, low, 0, value);
    return low;
}

} // namespace

uint16_t TMP4Tag::GetTrack() const { return uint16_t(NumberAndTotal(*this, Trkn) >> 16); }
uint16_t TMP4Tag::GetTotalTracks() const { return uint16_t(NumberAndTotal(*this, Trkn)); }
uint16_t TMP4Tag::GetDisc() const { return uint16_t(NumberAndTotal(*this, Disk) >> 16); }
uint16_t TMP4Tag::GetTotalDiscs() const { return uint16_t(NumberAndTotal(*this, Disk)); }

bool TMP4Tag::SetTrack(uint16_t Track, uint16_t TotalTracks)
{
    // The item goes only if both values are 0; a number without a total, or the reverse, is
    // stored.
    if (Track == 0 && TotalTracks == 0) {
        DeleteAtom(Trkn);
        return true;
    }
    // Eight bytes, the high word first: track 3 of 12 is stored as 00 00 00 03 00 0C 00 00. The
    // total is shifted by 16 to leave the last two bytes zero.
    return SetInteger64(Trkn, uint32_t(TotalTracks) << 16, Track);
}

bool TMP4Tag::SetDisc(uint16_t Disc, uint16_t TotalDiscs)
{
    if (Disc == 0 && TotalDiscs == 0) {
        DeleteAtom(Disk);
        return true;
    }
    // Six bytes, without the two trailing zeros of the track: disc 1 of 2 is stored as 00 00 00 01
    // 00 02.
    return SetInteger48(Disk, uint32_t(Disc) << 16 | TotalDiscs, 0);
}

String TMP4Tag::GetPurchaseCountry() const
{
    uint64_t v = 0;
    if (!GetInteger(SfID, v)) return String();
    const uint32_t low = uint32_t(v);
    if (low >= FirstStoreFront && low < FirstStoreFront + 22) return String::fromUtf16(Countries[low - FirstStoreFront]);
    // A code outside the table is shown as its number, which SetPurchaseCountry accepts back; 0
    // shows as empty.
    return v == 0 ? String() : String::number(v);
}

bool TMP4Tag::SetPurchaseCountry(const String& Country)
{
    uint32_t n = 0;
    bool hit = false;
    for (uint32_t i = 0; i < 22 && !hit; ++i)
        if (Country == String::fromUtf16(Countries[i])) {
            n = FirstStoreFront + i;
            hit = true;
        }
    // A text that is not a listed name is read as a decimal code. If it is no number either,
    // toUInt gives 0, and 0 is what gets stored.
    if (!hit) n = Country.toUInt();
    return SetInteger32(SfID, n);
}

// ---------------------------------------------------------------------------------------------
// Xtra attributes

String TMP4Xtra::GetAsText() const
{
    AlreadyParsed = true;
    switch (PropType) {
    case 8: {
        // Counts UTF-16 units, so an odd last byte is left out. Trailing zero characters, which
        // end a stored string, are removed below.
        const int64_t n = SizeOf(Data) / 2;
        String text = String::fromUtf16(reinterpret_cast<const char16_t*>(Bytes(Data)), qsizetype(n));
        while (text.endsWith(QChar(0))) text.chop(1);
        return text;
    }
    case 19: {
        int64_t v = 0;
        return GetAsInteger(v) ? String::number(v) : String();
    }
    case 21: {
        rtl::TDateTime t = 0;
        GetAsDateTime(t);
        return rtl::DateTimeToStr(t);
    }
    case 72: {
        std::array<uint8_t, 16> g{};
        GetAsGUID(g);
        // Prints the bytes from From up to but not including To. The first three GUID fields are
        // stored low byte first and need Reverse: 33 22 11 00 prints as 00112233. The last two
        // fields print in stored order.
        auto hex = [&](int From, int To, bool Reverse) {
            String s;
            for (int i = 0; i < To - From; ++i)
                s += String::asprintf("%02X", g[size_t(Reverse ? To - 1 - i : From + i)]);
            return s;
        };
        return u"{"_s + hex(0, 4, true) + u'-' + hex(4, 6, true) + u'-' + hex(6, 8, true) + u'-' + hex(8, 10, false) +
               u'-' + hex(10, 16, false) + u'}';
    }
    // Values of other types show only their length, for instance "12 bytes".
    default: return String::number(SizeOf(Data)) + u" bytes"_s;
    }
}

bool TMP4Xtra::GetAsInteger(int64_t& Value) const
{
    AlreadyParsed = true;
    const int64_t n = SizeOf(Data);
    if (n != 1 && n != 2 && n != 4 && n != 8) return false;
    uint64_t v = 0;
    // Low byte first, the opposite of the integers in TMP4AtomData, hence the walk from the last
    // byte down: 05 01 gives 261. Shorter values are not sign-extended, so a single FF is 255.
    for (int64_t i = n - 1; i >= 0; --i) v = v << 8 | Bytes(Data)[i];
    Value = int64_t(v);
    return true;
}

bool TMP4Xtra::GetAsGUID(std::array<uint8_t, 16>& Value) const
{
    AlreadyParsed = true;
    // Data shorter than 16 bytes is filled up with zeros, longer data is cut.
    Value.fill(0);
    std::memcpy(Value.data(), Bytes(Data), size_t(std::min<int64_t>(16, SizeOf(Data))));
    return true;
}

bool TMP4Xtra::GetAsDateTime(rtl::TDateTime& Value) const
{
    AlreadyParsed = true;
    uint64_t t = 0;
    // Puts together up to eight bytes, low byte first; missing high bytes count as zero, so empty
    // data means the epoch itself.
    for (int i = std::min<int>(8, int(SizeOf(Data))) - 1; i >= 0; --i) t = t << 8 | Bytes(Data)[i];
    // A count of 100-ns intervals since 1601-01-01 UTC, shown in local time.
    const QDateTime epoch(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
    // 10000 intervals make a millisecond: 864000000000 is 86400000 ms, one day, so 1601-01-02.
    const QDateTime utc = epoch.addMSecs(qint64(t / 10000));
    const QDateTime local = utc.toLocalTime();
    // Day 0 of TDateTime, whose whole part counts days and whose fraction is the time of day.
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    // Before 1899-12-30 the day counts down while the time of day still counts up.
    const double days = double(base.date().daysTo(local.date()));
    const double time = double(local.time().msecsSinceStartOfDay()) / 86400000.0;
    // The fraction moves away from zero for negative days: 06:00 on 1899-12-29 has days -1 and
    // time 0.25 and gives -1.25, not -0.75.
    Value = days < 0 ? days - time : days + time;
    return true;
}

int TMP4Xtra::GetIndex() const
{
    for (size_t i = 0; Parent && i < Parent->Xtras.size(); ++i)
        if (Parent->Xtras[i].get() == this) return int(i);
    return -1;
}

// Appends without looking for the same name; with duplicates FindAtomXtra returns the first.
TMP4Xtra* TMP4Tag::AddXtra(const String& FieldName)
{
    Xtras.push_back(std::make_unique<TMP4Xtra>(this));
    Xtras.back()->Name = FieldName;
    return Xtras.back().get();
}

TMP4Xtra* TMP4Tag::FindAtomXtra(const String& FieldName) const
{
    for (const auto& x : Xtras)
        if (x->Name.compare(FieldName, Qt::CaseInsensitive) == 0) return x.get();
    return nullptr;
}

String TMP4Tag::GetTextXtra(const String& FieldName) const
{
    const TMP4Xtra* x = FindAtomXtra(FieldName);
    return x ? x->GetAsText() : String();
}

// Expects the stream at the first entry, and XtraAtomSize without the atom's header. An entry
// holds its size, the name's length and bytes, a count of values, the value's size, its type and
// its bytes. Returns whether at least one entry was read; damage throws.
bool TMP4Tag::LoadXtra(rtl::TStream& S, int64_t XtraAtomSize)
{
    const int64_t start = S.Position();
    const int64_t end = std::min(start + XtraAtomSize, S.Size());
    bool any = false;
    while (S.Position() < end) {
        // Read only to get past it: the name length and the value size steer the walk.
        ReadBE32(S);   // entry size
        const uint32_t nameLength = ReadBE32(S);
        // Tested before the buffer is made, so a damaged length cannot ask for up to 4 GB.
        if (nameLength > uint64_t(end - S.Position())) Corrupt({'X', 't', 'r', 'a'});
        rtl::TBytes name(nameLength);
        if (nameLength > 0) S.ReadBuffer(name.data(), nameLength);
        ReadBE32(S);   // number of values: one is read
        const uint32_t valueSize = ReadBE32(S);
        uint8_t type[2] = {};
        ReadZeroFilled(S, type, 2);
        // A value size below 6 or past the atom is no value at all.
        if (valueSize < 6 || valueSize - 6 > uint64_t(end - S.Position())) Corrupt({'X', 't', 'r', 'a'});
        // Added only after the checks, so a damaged entry leaves no half-filled attribute; the
        // ones before it stay.
        TMP4Xtra* x = AddXtra(rtl::TEncoding::UTF8()->GetString(name.data(), name.size()));
        x->PropType = uint16_t(type[0] << 8 | type[1]);
        // The value size counts its own four bytes and the two of the type: 14 leaves 8 bytes of
        // value.
        if (valueSize > 6) x->Data.CopyFrom(S, valueSize - 6);
        x->Data.SetPosition(0);
        any = true;
    }
    return any;
}

bool TMP4Tag::CreateXtraAtomStream(rtl::TMemoryStream& XtraStream) const
{
    if (Xtras.empty()) return false;
    const int64_t start = XtraStream.Position();
    // The first four bytes keep a place for the atom's size, which is filled in when the entries
    // are complete.
    rtl::TBytes out = {0, 0, 0, 0, 'X', 't', 'r', 'a'};
    bool any = false;
    for (const auto& x : Xtras) {
        // Attributes without a name, type or data are left out. If that leaves none, the result is
        // false and the stream is not written to.
        if (x->Name.isEmpty() || x->PropType == 0 || SizeOf(x->Data) == 0) continue;
        const rtl::TBytes name = rtl::TEncoding::UTF8()->GetBytes(x->Name);
        const auto m = uint32_t(SizeOf(x->Data));
        // The 18 bytes are four 32-bit fields (entry size, name length, count, value size) and the
        // two bytes of the type. A name of 5 bytes with a value of 8 makes 31.
        PutBE32(out, uint32_t(name.size()) + m + 18);
        PutBE32(out, uint32_t(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        PutBE32(out, 1);
        PutBE32(out, m + 6);
        out.push_back(uint8_t(x->PropType >> 8));
        out.push_back(uint8_t(x->PropType));
        out.insert(out.end(), Bytes(x->Data), Bytes(x->Data) + m);
        any = true;
    }
    if (!any) return false;
    const auto size = uint32_t(out.size());
    // Puts the size in high byte first, with shifts of 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i) out[size_t(i)] = uint8_t(size >> (24 - 8 * i));
    XtraStream.SetPosition(start);
    XtraStream.WriteBuffer(out.data(), int64_t(out.size()));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// Seconds from the first "mvhd"; 0 when there is none or it cannot be read.
double ReadMP4Playtime(rtl::TStream& S)
{
    const int64_t keep = S.Position();
    double result = 0;
    try {
        S.SetPosition(0);
        TAtomHeader h;
        // A stream that does not begin with "ftyp" gives 0. After it the headers are checked, so
        // damage throws and also ends as 0.
        if (ReadAtomHeader(S, h, false) && AtomNameMatchesText(h.Type, "ftyp")) {
            SkipBody(S, h);
            bool done = false;
            while (!done && ReadAtomHeader(S, h, true)) {
                if (!AtomNameMatchesText(h.Type, "moov")) {
                    SkipBody(S, h);
                    continue;
                }
                // Must be taken before the inner loop, which reads the children into the same
                // header.
                const int64_t moovEnd = End(h);
                while (!done && S.Position() < moovEnd && ReadAtomHeader(S, h, true)) {
                    if (!AtomNameMatchesText(h.Type, "mvhd")) {
                        SkipBody(S, h);
                        continue;
                    }
                    uint8_t v[4];
                    ReadZeroFilled(S, v, 4);
                    uint32_t scale = 0;
                    uint64_t duration = 0;
                    uint8_t b[28];
                    // Version 1 has 64-bit creation and modification times and duration, so the
                    // time scale is at 16 and the duration at 20. Otherwise these fields have 32
                    // bits and the two values are at 8 and 12.
                    if (v[0] == 1) {
                        ReadZeroFilled(S, b, 28);
                        scale = BE32(b + 16);
                        duration = BE64(b + 20);
                    } else {
                        ReadZeroFilled(S, b, 16);
                        scale = BE32(b + 8);
                        duration = BE32(b + 12);
                    }
                    // The duration counts units of 1/scale second: 215000 at a scale of 1000 is
                    // 215 seconds. A scale of 0 must not become a divisor.
                    if (scale != 0 && duration != 0) result = double(duration) / scale;
                    done = true;
                }
                done = true;
            }
        }
    } catch (const std::exception&) {
        result = 0;
    }
    S.SetPosition(keep);
    return result;
}

// Looks for a child of the given type from the position on, skipping others; the search may run to the
// stream's end.
bool FindChild(rtl::TStream& S, const char* Type, TAtomHeader& H)
{
    // On success the stream stands at the body of the child, so a further call searches inside it.
    // After a failed search it stands at the end, and the caller must set the position again.
    while (ReadAtomHeader(S, H, true)) {
        if (AtomNameMatchesText(H.Type, Type)) return true;
        SkipBody(S, H);
    }
    return false;
}

} // namespace

void TMP4Tag::ReadTrackInfo(rtl::TStream& S)
{
    FVideoWidth = FVideoHeight = 0;
    try {
        const int64_t size = S.Size();
        TAtomHeader h;
        // Headers are unchecked here, so the test for a size above 0 is what keeps SkipBody from
        // returning to the same atom for ever.
        while (S.Position() < size && ReadAtomHeader(S, h, false) && h.Size > 0) {
            if (!AtomNameMatchesText(h.Type, "moov")) {
                SkipBody(S, h);
                continue;
            }
            TAtomHeader c;
            while (S.Position() < size && ReadAtomHeader(S, c, false) && c.Size != 0 && c.Type != TAtomName{}) {
                if (!AtomNameMatchesText(c.Type, "trak")) {
                    SkipBody(S, c);
                    continue;
                }
                // Both searches below start from the track's first child, and the first one may
                // have run far ahead, so its place is kept.
                const int64_t body = S.Position();
                TAtomHeader t;
                if (FindChild(S, "tkhd", t)) {
                    uint8_t b[84];
                    ReadZeroFilled(S, b, 84);
                    // Width and height are 16.16 fixed-point numbers, of which only the whole part
                    // is taken: 07 80 00 00 gives 1920.
                    const int32_t width = int32_t(b[76]) << 8 | b[77];
                    const int32_t height = int32_t(b[80]) << 8 | b[81];
                    // The largest picture wins, and it must be at least as large both ways. A
                    // sound track with 0 by 0 therefore does not replace the size of a video
                    // track.
                    if (width >= FVideoWidth && height >= FVideoHeight) {
                        FVideoWidth = width;
                        FVideoHeight = height;
                    }
                }
                S.SetPosition(body);
                // Goes down one level with each call, since FindChild leaves the stream inside the
                // box it found; the first one missing ends the chain.
                if (FindChild(S, "mdia", t) && FindChild(S, "minf", t) && FindChild(S, "stbl", t) && FindChild(S, "stsd", t)) {
                    uint8_t b[8];
                    // Four bytes of version and flags, then the number of entries. Only a table
                    // with a single entry is used.
                    ReadZeroFilled(S, b, 8);
                    if (BE32(b + 4) == 1) {
                        TAtomHeader e;
                        while (ReadAtomHeader(S, e, true)) {
                            const bool mp4a = AtomNameMatchesText(e.Type, "mp4a");
                            const bool alac = AtomNameMatchesText(e.Type, "alac");
                            const bool ac3 = AtomNameMatchesText(e.Type, "ac-3");
                            if (!mp4a && !alac && !ac3) {
                                SkipBody(S, e);
                                continue;
                            }
                            uint8_t entry[72];
                            // Reads the entry again from its start, so that the offsets below
                            // count from its header.
                            S.SetPosition(e.Offset);
                            ReadZeroFilled(S, entry, 72);
                            FAudioChannelCount = uint16_t(entry[24] << 8 | entry[25]);
                            FAudioResolution = uint32_t(entry[26] << 8 | entry[27]);
                            // The rate at 32 is 16.16 fixed-point. Reading from 30 takes two
                            // reserved zero bytes and its whole part: 00 00 AC 44 gives 44100. For
                            // ALAC the rate comes from the codec's own settings, where it is a
                            // full 32-bit number.
                            FAudioSampleRate = BE32(entry + (alac ? 68 : 30));
                            FAudioFormat = mp4a ? mp4afAAC : alac ? mp4afALAC : mpfafAC3;
                            break;
                        }
                    }
                }
                S.SetPosition(c.Offset);
                // Works from the track's own offset, so it reaches the next child wherever the
                // searches above stopped.
                SkipBody(S, c);
            }
        }
    } catch (const std::exception&) {
        // The facts found so far stay.
    }
}

// Expects the stream at the item's header, and ItemEnd as the first position after the item. On
// false the item may be partly filled; Load then removes it and keeps the raw bytes.
bool TMP4Tag::ReadAtom(rtl::TStream& S, TMP4Atom& Atom, int64_t ItemEnd)
{
    try {
        const int64_t start = S.Position();
        uint8_t head[8];
        ReadZeroFilled(S, head, 8);
        Atom.Size = BE32(head);
        std::memcpy(Atom.ID.data(), head + 4, 4);
        // With cover art switched off, a "covr" item still gets its parts with type and reserved
        // bytes, only without the picture data.
        const bool skipPayload = !ParseCoverArts && AtomNameMatchesText(Atom.ID, "covr");
        // Each part lies inside the item, a data part with its type and reserved bytes: a size past the
        // item or short of the part's header is damage, and what follows it could not be told apart.
        for (int64_t at = start + 8; at < ItemEnd;) {
            // One to seven bytes left over cannot hold a part's header and count as damage.
            if (ItemEnd - at < 8) return false;
            // Needed because the previous part may not have been read to its end: an unknown part
            // or a skipped picture leaves the stream short of it.
            S.SetPosition(at);
            ReadZeroFilled(S, head, 8);
            const uint32_t size = BE32(head);
            const bool data = std::memcmp(head + 4, "data", 4) == 0;
            if (size < (data ? 16u : 8u) || int64_t(size) > ItemEnd - at) return false;
            auto copyBody = [&](rtl::TMemoryStream& Data) {
                if (size <= 8) return;
                // A repeated "mean" or "name" replaces the earlier one; without this its bytes
                // would be appended.
                Data.Clear();
                Data.CopyFrom(S, size - 8);
                Data.SetPosition(0);
            };
            if (std::memcmp(head + 4, "mean", 4) == 0) {
                copyBody(Atom.mean.Data);
            } else if (std::memcmp(head + 4, "name", 4) == 0) {
                copyBody(Atom.name.Data);
            } else if (data) {
                TMP4AtomData* part = Atom.AddData();
                uint8_t typeAndReserved[8];
                ReadZeroFilled(S, typeAndReserved, 8);
                part->DataType = BE32(typeAndReserved);
                part->Reserved = uint32_t(typeAndReserved[4]) | uint32_t(typeAndReserved[5]) << 8 |
                                 uint32_t(typeAndReserved[6]) << 16 | uint32_t(typeAndReserved[7]) << 24;
                // Cannot be negative, since a data part below 16 bytes was refused above.
                const int64_t payload = int64_t(size) - 16;
                if (!skipPayload && payload > 0) part->Data.CopyFrom(S, payload);
                part->Data.SetPosition(0);
            }
            at += size;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int TMP4Tag::LoadFromFile(const String& MP4FileName)
{
    // Done before the file is opened, so a failed open leaves an empty tag and not the previous
    // file's items.
    Clear();
    FLoaded = false;
    std::unique_ptr<rtl::TFileStream> file;
    try {
        if (!rtl::FileExists(MP4FileName)) return MP4TAGLIBRARY_ERROR_OPENING_FILE;
        file = std::make_unique<rtl::TFileStream>(MP4FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    } catch (const std::exception&) {
        return MP4TAGLIBRARY_ERROR_OPENING_FILE;
    }
    return LoadFromOpenFile(*file);
}

int TMP4Tag::LoadFromOpenFile(rtl::TStream& File)
{
    Clear();
    FLoaded = false;
    return LoadFromStream(File, true);
}

int TMP4Tag::LoadFromStream(rtl::TStream& Stream, bool Buffered)
{
    Clear();
    FileName.clear();
    if (!Buffered) return Load(Stream);
    // The buffer lives only for this call and reads through the caller's stream.
    TBufferedStream buffered(Stream);
    return Load(buffered);
}

// Needs "ftyp" at the current position. It collects the media size, play time and track facts
// first and then walks moov, udta, meta and ilst for the items, with Xtra beside meta. An item
// list with at least one item, even a damaged one, makes the load a success.
int TMP4Tag::Load(rtl::TStream& S)
{
    int result = MP4TAGLIBRARY_ERROR_NO_TAG_FOUND;
    TAtomHeader ftyp;
    try {
        // An empty stream fills in no name, so the test below answers with the unsupported format.
        ReadAtomHeader(S, ftyp, false);
    } catch (const std::exception&) {
    }
    if (!AtomNameMatchesText(ftyp.Type, "ftyp")) return MP4TAGLIBRARY_ERROR_NOT_SUPPORTED_FORMAT;
    try {
        FFileSize = S.Size();
        std::tie(FAtommdatPosition, FAtommdatSize) = FindMdatAtom(S);
        // The rate worked out from this is in kbit/s: bytes per second divided by 125, rounded by
        // the 0.5. 4000000 bytes in 200 seconds give 160.
        FPlaytime = ReadMP4Playtime(S);
        // A damaged header can claim a play time of next to nothing: the rate stops at the field's top.
        // A media size past 2^63 (an unchecked 64-bit header) reads negative: no rate then.
        if (FPlaytime != 0)
            FBitRate = uint32_t(std::clamp(double(FAtommdatSize) / FPlaytime / 125 + 0.5, 0.0, double(UINT32_MAX)));
        S.SetPosition(ftyp.Offset);
        SkipBody(S, ftyp);
        // ReadTrackInfo moves the stream without putting it back, so this place serves the item
        // walk as well.
        const int64_t afterFtyp = S.Position();
        ReadTrackInfo(S);
        S.SetPosition(afterFtyp);

        const int64_t size = S.Size();
        // Xtra may stand before or after meta. With ParseXtra on, the walk goes on until both are
        // read or udta ends.
        bool xtraRead = false;
        TAtomHeader h;
        while (S.Position() < size && ReadAtomHeader(S, h, true)) {
            if (!AtomNameMatchesText(h.Type, "moov")) {
                SkipBody(S, h);
                continue;
            }
            FAtommoovPosition = h.Offset;
            FAtommoovSize = int64_t(h.Size);
            const int64_t moovEnd = End(h);
            TAtomHeader c;
            // fewer bytes than a header at a box's end are no box (QuickTime ends a list with a zero word)
            while (std::min(size, moovEnd) - S.Position() >= 8 && ReadAtomHeader(S, c, true)) {
                if (!AtomNameMatchesText(c.Type, "udta")) {
                    SkipBody(S, c);
                    continue;
                }
                FAtomudtaPosition = c.Offset;
                FAtomudtaSize = int64_t(c.Size);
                // A box that claims more than the one holding it ends with that one, as ffmpeg reads it.
                const int64_t udtaEnd = std::min(End(c), moovEnd);
                TAtomHeader u;
                while (std::min(size, udtaEnd) - S.Position() >= 8 && ReadAtomHeader(S, u, true)) {
                    if (AtomNameMatchesText(u.Type, "meta")) {
                        FAtommetaPosition = u.Offset;
                        FAtommetaSize = int64_t(u.Size);
                        const int64_t metaEnd = std::min(End(u), udtaEnd);
                        if (MetaWithoutVersion(S, u, metaEnd)) {
                            // The test above has moved the stream, so both branches set the
                            // position. Without a version field, Version and Flags keep the 0 from
                            // Clear.
                            S.SetPosition(u.Offset + u.HeaderLength);
                        } else {
                            uint8_t vf[4];
                            S.SetPosition(u.Offset + u.HeaderLength);
                            ReadZeroFilled(S, vf, 4);
                            Version = vf[0];
                            Flags = uint32_t(vf[1]) << 16 | uint32_t(vf[2]) << 8 | vf[3];
                        }
                        TAtomHeader m;
                        bool ilst = false;
                        while (std::min(size, metaEnd) - S.Position() >= 8 && ReadAtomHeader(S, m, true)) {
                            if (AtomNameMatchesText(m.Type, "ilst")) {
                                ilst = true;
                                break;
                            }
                            SkipBody(S, m);
                        }
                        if (!ilst) {
                            // A meta without an item list is passed over and the search goes on
                            // with the next child of udta.
                            S.SetPosition(metaEnd);
                            continue;
                        }
                        FAtomilstPosition = m.Offset;
                        FAtomilstSize = int64_t(m.Size);
                        const int64_t ilstEnd = std::min(End(m), metaEnd);
                        // Fewer bytes than an item's header at the end are no item.
                        for (int64_t at = m.Offset + m.HeaderLength; ilstEnd - at >= 8;) {
                            S.SetPosition(at);
                            const int64_t itemSize = ReadBE32(S);
                            // A wrong item size also hides where the next item starts, so reading
                            // stops here. Items read before stay and the load counts as a success,
                            // with ItemListDamaged telling the difference.
                            if (itemSize < 8 || itemSize > ilstEnd - at) {
                                ItemListDamaged = true;
                                result = MP4TAGLIBRARY_SUCCESS;
                                FLoaded = true;
                                break;
                            }
                            S.SetPosition(at);
                            // Added before it is read, because ReadAtom fills an item in place, ID
                            // included; it is taken out again if that fails.
                            TMP4Atom* atom = AddAtom(TAtomName{});
                            if (!ReadAtom(S, *atom, at + itemSize)) {
                                // Keeps the whole item with its header. Its size has passed the
                                // test above, so the copy stays inside the list and the next item
                                // can still be found.
                                rtl::TBytes raw(static_cast<size_t>(itemSize));
                                S.SetPosition(at);
                                S.ReadBuffer(raw.data(), itemSize);
                                DamagedItems.push_back(std::move(raw));
                                DeleteAtom(atom->GetIndex());
                            }
                            // Set item by item, so an empty list still reports that no tag was
                            // found.
                            result = MP4TAGLIBRARY_SUCCESS;
                            FLoaded = true;
                            at += itemSize;
                        }
                        if (ParseXtra && !xtraRead) {
                            // Goes on right behind the item list; boxes left inside meta are
                            // stepped over by the same loop on the way to Xtra.
                            S.SetPosition(ilstEnd);
                            continue;
                        }
                        return result;
                    }
                    if (AtomNameMatchesText(u.Type, "Xtra") && ParseXtra) {
                        // LoadXtra wants the length of the body alone, so the header is taken off
                        // after the end has been limited to that of udta.
                        LoadXtra(S, std::min(End(u), udtaEnd) - u.Offset - u.HeaderLength);
                        xtraRead = true;
                        S.SetPosition(std::min(End(u), udtaEnd));
                        // If the items came first, both parts are now read. Otherwise the loop
                        // goes on to look for meta.
                        if (FLoaded) return result;
                        continue;
                    }
                    SkipBody(S, u);
                }
                // Only the first udta counts, and below only the first moov; later ones are not
                // searched.
                return result;
            }
            return result;
        }
    } catch (const std::exception&) {
        // Exceptions from the whole walk end here, those of Corrupt among them.
        return MP4TAGLIBRARY_ERROR_READING_FILE;
    }
    return result;
}

} // namespace tags
