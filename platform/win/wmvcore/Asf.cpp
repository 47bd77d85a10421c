// The ASF header: objects kept as raw bytes, attributes parsed out of the description objects.
#include "win/wmvcore/Asf.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace asf {
namespace {

// Reads the header of an ASF file into raw objects and a list of typed attributes, and writes it
// back with the edits made to that list. Header::Parse splits the bytes into objects, takes
// attributes and stream facts out of those it knows, and keeps a copy of the list in parsed_.
// Header::Build compares attributes with that copy: if equal, it emits the kept objects; if not,
// it rebuilds the description and metadata objects and carries unknown ones over byte for byte.
// Numbers are little-endian. A malformed length makes Parse refuse the header, except inside the
// codec list.
constexpr uint8_t kHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr uint8_t kFileProps[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr uint8_t kStreamProps[16] = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11, 0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr uint8_t kContentDesc[16] = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr uint8_t kExtContentDesc[16] = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11, 0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};
constexpr uint8_t kHeaderExt[16] = {0xB5, 0x03, 0xBF, 0x5F, 0x2E, 0xA9, 0xCF, 0x11, 0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr uint8_t kMetadata[16] = {0xEA, 0xCB, 0xF8, 0xC5, 0xAF, 0x5B, 0x77, 0x48, 0x84, 0x67, 0xAA, 0x8C, 0x44, 0xFA, 0x4C, 0xCA};
constexpr uint8_t kMetadataLib[16] = {0x94, 0x1C, 0x23, 0x44, 0x98, 0x94, 0xD1, 0x49, 0xA1, 0x41, 0x1D, 0x13, 0x4E, 0x45, 0x70, 0x54};
constexpr uint8_t kCodecList[16] = {0x40, 0x52, 0xD1, 0x86, 0x1D, 0x31, 0xD0, 0x11, 0xA3, 0xA4, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6};
constexpr uint8_t kAudio[16] = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11, 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
constexpr uint8_t kVideo[16] = {0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11, 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
// What else the header can tell: protection, and streams of images, commands, data and file transfer.
constexpr uint8_t kContentEncryption[16] = {0xFB, 0xB3, 0x11, 0x22, 0x23, 0xBD, 0xD2, 0x11, 0xB4, 0xB7, 0x00, 0xA0, 0xC9, 0x55, 0xFC, 0x6E};
constexpr uint8_t kExtContentEncryption[16] = {0x14, 0xE6, 0x8A, 0x29, 0x22, 0x26, 0x17, 0x4C, 0xB9, 0x35, 0xDA, 0xE0, 0x7E, 0xE9, 0x28, 0x9C};
constexpr uint8_t kScriptCommand[16] = {0x30, 0x1A, 0xFB, 0x1E, 0x62, 0x0B, 0xD0, 0x11, 0xA3, 0x9B, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6};
constexpr uint8_t kJfif[16] = {0x00, 0xE1, 0x1B, 0xB6, 0x4E, 0x5B, 0xCF, 0x11, 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
constexpr uint8_t kDegradableJpeg[16] = {0xE0, 0x7D, 0x90, 0x35, 0x15, 0xE4, 0xCF, 0x11, 0xA9, 0x17, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
constexpr uint8_t kCommand[16] = {0xC0, 0xCF, 0xDA, 0x59, 0xE6, 0x59, 0xD0, 0x11, 0xA3, 0xAC, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6};
constexpr uint8_t kBinary[16] = {0xE2, 0x65, 0xFB, 0x3A, 0xEF, 0x47, 0xF2, 0x40, 0xAC, 0x2C, 0x70, 0xA9, 0x0D, 0x71, 0xD3, 0x43};
constexpr uint8_t kFileTransfer[16] = {0x2C, 0x22, 0xBD, 0x91, 0x1C, 0xF2, 0x7A, 0x49, 0x8B, 0x6D, 0x5A, 0xA8, 0x6B, 0xFC, 0x01, 0x85};
constexpr uint8_t kPadding[16] = {0x74, 0xD4, 0x06, 0x18, 0xDF, 0xCA, 0x09, 0x45, 0xA4, 0xBA, 0x9A, 0xAB, 0xCB, 0x96, 0xAA, 0xE8};
constexpr uint8_t kExtReserved[16] = {0x11, 0xD2, 0xD3, 0xAB, 0xBA, 0xA9, 0xCF, 0x11, 0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};

// Each object starts with a 16-byte GUID and an 8-byte size that counts this head too.
constexpr size_t kObjectHead = 24;

// The five fixed strings of the content description object, in their order there.
const char16_t* const kContentNames[5] = {u"Title", u"Author", u"Copyright", u"Description", u"Rating"};
const char16_t* const kReadOnlyNames[] = {u"Duration", u"Bitrate", u"Seekable", u"Broadcast", u"Is_Protected",
                                          u"HasAudio", u"HasImage", u"HasScript", u"HasVideo", u"HasAttachedImages",
                                          u"HasArbitraryDataStream", u"HasFileTransferStream"};

// Type numbers inside the file differ from the interface's: 0 string, 1 bytes, 2 bool, 3 dword...
constexpr AttrType kFromFile[7] = {String, Binary, Bool, Dword, Qword, Word, Guid};
// The inverse of kFromFile, by linear search: Dword gives 3. A type outside the table is written
// as bytes, number 1.
uint16_t ToFile(AttrType t) {
    for (uint16_t i = 0; i < 7; ++i)
        if (kFromFile[i] == t) return i;
    return 1;
}

bool Same(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 16) == 0; }

// Reads n bytes, at most 8, lowest first: 34 12 gives 0x1234. It checks no bounds, so callers
// compare lengths beforehand; n of 0 gives 0.
uint64_t Get(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
void Put(std::vector<uint8_t>& out, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutAt(uint8_t* p, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Stops at the first zero unit and ignores an odd last byte, so a stored terminator does not
// become part of the string: 41 00 42 00 00 00 gives "AB".
std::u16string Utf16(const uint8_t* p, size_t bytes) {
    std::u16string s;
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        char16_t c = char16_t(p[i] | (p[i + 1] << 8));
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}
void PutUtf16(std::vector<uint8_t>& out, const std::u16string& s, bool terminate) {
    for (char16_t c : s) Put(out, c, 2);
    if (terminate) Put(out, 0, 2);
}

// Splits a run of objects; false when one overruns it or claims less than its own head.
bool SplitObjects(const uint8_t* p, size_t size, std::vector<Object>& out) {
    size_t at = 0;
    while (at < size) {
        if (size - at < kObjectHead) return false;
        uint64_t len = Get(p + at + 16, 8);
        // len is compared with what is left, not added to at, which could wrap for a huge 64-bit
        // size. With 100 bytes and a first object of 40, a second may claim 24 to 60. The lower
        // bound also makes at advance, so the loop ends, and lets the parsers subtract kObjectHead
        // without going below zero.
        if (len < kObjectHead || len > size - at) return false;
        Object o;
        std::memcpy(o.guid, p + at, 16);
        o.bytes.assign(p + at, p + at + len);
        out.push_back(std::move(o));
        at += size_t(len);
    }
    return true;
}

Object MakeObject(const uint8_t* guid, const std::vector<uint8_t>& payload) {
    Object o;
    std::memcpy(o.guid, guid, 16);
    o.bytes.assign(guid, guid + 16);
    Put(o.bytes, kObjectHead + payload.size(), 8);
    o.bytes.insert(o.bytes.end(), payload.begin(), payload.end());
    return o;
}

Attribute Make(std::u16string name, AttrType type, std::vector<uint8_t> value, bool readOnly = false) {
    Attribute a;
    a.name = std::move(name);
    a.type = type;
    a.value = std::move(value);
    a.readOnly = readOnly;
    return a;
}
std::vector<uint8_t> Le(uint64_t v, int n) {
    std::vector<uint8_t> out;
    Put(out, v, n);
    return out;
}

// Records of a metadata or metadata library object, each an attribute of its stream and language.
bool ParseMetadata(const Object& o, std::vector<Attribute>& attrs) {
    const uint8_t* p = o.bytes.data() + kObjectHead;
    size_t size = o.bytes.size() - kObjectHead;
    if (size < 2) return false;
    size_t count = Get(p, 2), at = 2;
    for (size_t i = 0; i < count; ++i) {
        // A record has a 12-byte head: language, stream, name length, type and a 4-byte data
        // length; the name and the data follow.
        if (size - at < 12) return false;
        uint16_t lang = uint16_t(Get(p + at, 2)), stream = uint16_t(Get(p + at + 2, 2));
        uint16_t nameLen = uint16_t(Get(p + at + 4, 2)), type = uint16_t(Get(p + at + 6, 2));
        uint64_t dataLen = Get(p + at + 8, 4);
        // Checked in this order so that no subtraction goes below zero: with 38 bytes left and a
        // 10-byte name, at most 16 bytes of data fit. Types 0 to 6 are the indexes of kFromFile.
        if (type > 6 || nameLen > size - at - 12 || dataLen > size - at - 12 - nameLen) return false;
        const uint8_t* name = p + at + 12;
        const uint8_t* data = name + nameLen;
        size_t recordLen = 12 + nameLen + size_t(dataLen);
        std::vector<uint8_t> value(data, data + dataLen);
        // A BOOL is two bytes here, four at the interface.
        if (kFromFile[type] == Bool) value = Le(Get(data, std::min<int>(int(dataLen), 2)), 4);
        attrs.push_back(Make(Utf16(name, nameLen), kFromFile[type], std::move(value)));
        attrs.back().stream = stream;
        attrs.back().language = lang;
        at += recordLen;
    }
    return true;
}

// Five 2-byte lengths come first, then the strings back to back: lengths 8, 0, 0, 0, 6 put Title
// at payload offset 10 and Rating at 18. A zero length yields no attribute.
bool ParseContent(const Object& o, std::vector<Attribute>& attrs) {
    const uint8_t* p = o.bytes.data() + kObjectHead;
    size_t size = o.bytes.size() - kObjectHead;
    if (size < 10) return false;
    size_t at = 10;
    for (int i = 0; i < 5; ++i) {
        size_t len = Get(p + 2 * i, 2);
        if (len > size - at) return false;
        if (len > 0) {
            std::u16string text = Utf16(p + at, len);
            std::vector<uint8_t> value;
            PutUtf16(value, text, true);
            attrs.push_back(Make(kContentNames[i], String, std::move(value)));
        }
        at += len;
    }
    return true;
}

bool ParseExtContent(const Object& o, std::vector<Attribute>& attrs) {
    const uint8_t* p = o.bytes.data() + kObjectHead;
    size_t size = o.bytes.size() - kObjectHead;
    if (size < 2) return false;
    size_t count = Get(p, 2), at = 2;
    for (size_t i = 0; i < count; ++i) {
        if (size - at < 2) return false;
        size_t nameLen = Get(p + at, 2);
        at += 2;
        if (size - at < nameLen + 4) return false;
        std::u16string name = Utf16(p + at, nameLen);
        at += nameLen;
        uint16_t type = uint16_t(Get(p + at, 2));
        size_t valueLen = Get(p + at + 2, 2);
        at += 4;
        // Type 6, a GUID, is refused in this object. Values are taken as they are: unlike in
        // ParseMetadata, no BOOL is widened.
        if (type > 5 || valueLen > size - at) return false;
        attrs.push_back(Make(std::move(name), kFromFile[type], std::vector<uint8_t>(p + at, p + at + valueLen)));
        at += valueLen;
    }
    return true;
}

// Writes what ParseMetadata reads as one record. A BOOL shrinks from the interface's four bytes to
// two, and any nonzero value becomes 1. The min keeps Get inside a value shorter than four bytes.
void PutMetadataRecord(std::vector<uint8_t>& out, const Attribute& a) {
    std::vector<uint8_t> value = a.value;
    if (a.type == Bool) value = Le(Get(a.value.data(), int(std::min<size_t>(a.value.size(), 4))) != 0, 2);
    Put(out, a.language, 2);
    Put(out, a.stream, 2);
    Put(out, 2 * (a.name.size() + 1), 2);
    Put(out, ToFile(a.type), 2);
    Put(out, value.size(), 4);
    PutUtf16(out, a.name, true);
    out.insert(out.end(), value.begin(), value.end());
}

int ContentIndex(const std::u16string& name) {
    for (int i = 0; i < 5; ++i)
        if (name == kContentNames[i]) return i;
    return -1;
}

// Whether an attribute fits the extended content description (16-bit lengths, no GUID type).
bool FitsExtContent(const Attribute& a) {
    // The name's length counts its terminator, so the longest name that fits has 32766 characters:
    // 2 * 32767 is 65534.
    return a.type != Guid && a.value.size() <= 0xFFFF && 2 * (a.name.size() + 1) <= 0xFFFF;
}

// The codec list: after the head a reserved GUID and the count, then per codec its type, name and
// description (lengths in characters, terminator included) and its information bytes. A list that
// runs past its object is dropped whole; it tells about the file and blocks nothing.
std::vector<Codec> ParseCodecs(const Object& o) {
    const uint8_t* p = o.bytes.data();
    const size_t end = o.bytes.size();
    size_t at = kObjectHead + 16;
    if (end < at + 4) return {};
    const uint64_t count = Get(p + at, 4);
    at += 4;
    std::vector<Codec> codecs;
    // Reads one length-prefixed string and moves at past it, or returns false if it would overrun
    // the object. The length is in characters: 5 means 10 bytes.
    auto text = [&](std::u16string& out) {
        if (end - at < 2) return false;
        const size_t bytes = 2 * size_t(Get(p + at, 2));
        at += 2;
        if (end - at < bytes) return false;
        out = Utf16(p + at, bytes);
        at += bytes;
        return true;
    };
    // A count too large for the object ends early: each codec takes at least 8 bytes (type, two
    // string lengths, information length), so the bytes run out first and the list comes back
    // empty.
    for (uint64_t i = 0; i < count; ++i) {
        Codec c;
        if (end - at < 2) return {};
        c.type = uint16_t(Get(p + at, 2));
        at += 2;
        if (!text(c.name) || !text(c.description) || end - at < 2) return {};
        const size_t infoSize = size_t(Get(p + at, 2));
        at += 2;
        if (end - at < infoSize) return {};
        c.info.assign(p + at, p + at + infoSize);
        at += infoSize;
        codecs.push_back(std::move(c));
    }
    return codecs;
}

} // namespace

bool IsReadOnlyName(const std::u16string& name) {
    return std::any_of(std::begin(kReadOnlyNames), std::end(kReadOnlyNames),
                       [&](const char16_t* n) { return name == n; });
}

// Returns the size the header claims, which may exceed size: the first 30 bytes are enough to
// learn how much Parse needs. 0 means this is no usable ASF header. The 30 bytes are the object
// head, a 4-byte object count and two reserved bytes.
uint64_t Header::HeaderSize(const uint8_t* data, size_t size) {
    if (size < 30 || !Same(data, kHeader)) return 0;
    uint64_t len = Get(data + 16, 8);
    return len < 30 ? 0 : len;
}

// Needs the entire header in data, and refuses one without a file properties object. The stored
// object count is not consulted: objects are found by their sizes, and Build writes a fresh count.
std::optional<Header> Header::Parse(const uint8_t* data, size_t size) {
    uint64_t len = HeaderSize(data, size);
    if (len == 0 || len > size) return std::nullopt;
    Header h;
    h.originalSize = len;
    h.reserved_[0] = data[28];
    h.reserved_[1] = data[29];
    if (!SplitObjects(data + 30, size_t(len) - 30, h.objects_)) return std::nullopt;

    // Writers put the description objects in any order (the header extension ahead of the content
    // description, say), but the values of a name go first into the content description, then the
    // extended one, the metadata and the metadata library: read in that order, repeated values keep theirs.
    std::vector<Attribute> derived, editable, content, extContent, metadata, library;
    bool audio = false, video = false, image = false, script = false, arbitrary = false, transfer = false;
    bool haveProps = false, protectedContent = false;
    for (const Object& o : h.objects_) {
        const uint8_t* p = o.bytes.data();
        if (Same(o.guid, kFileProps)) {
            // 104 covers the last field read here, four bytes at offset 100, and the fields at 40
            // and 88 that Build uses later.
            if (o.bytes.size() < 104) return std::nullopt;
            haveProps = true;
            // Play time is in units of 100 ns and includes the preroll, which is in milliseconds,
            // hence the 10000. A play time of 50000000 with a preroll of 3000 gives 20000000, two
            // seconds. A preroll at or above the play time gives 0 instead of wrapping.
            uint64_t play = Get(p + 64, 8), preroll = Get(p + 80, 8) * 10000;
            uint32_t flags = uint32_t(Get(p + 88, 4));
            derived.push_back(Make(u"Duration", Qword, Le(play > preroll ? play - preroll : 0, 8), true));
            derived.push_back(Make(u"Bitrate", Dword, Le(Get(p + 100, 4), 4), true));
            // Bit 1 of the flags is seekable and bit 0 broadcast: flags of 2 give TRUE and FALSE.
            derived.push_back(Make(u"Seekable", Bool, Le((flags >> 1) & 1, 4), true));
            derived.push_back(Make(u"Broadcast", Bool, Le(flags & 1, 4), true));
        } else if (Same(o.guid, kStreamProps)) {
            if (o.bytes.size() < kObjectHead + 16) return std::nullopt;
            const uint8_t* type = p + kObjectHead;
            audio = audio || Same(type, kAudio);
            video = video || Same(type, kVideo);
            image = image || Same(type, kJfif) || Same(type, kDegradableJpeg);
            script = script || Same(type, kCommand);
            arbitrary = arbitrary || Same(type, kBinary);
            transfer = transfer || Same(type, kFileTransfer);
        } else if (Same(o.guid, kContentEncryption) || Same(o.guid, kExtContentEncryption)) {
            protectedContent = true;
        } else if (Same(o.guid, kScriptCommand)) {
            script = true;
        } else if (Same(o.guid, kCodecList)) {
            h.codecs = ParseCodecs(o);
        } else if (Same(o.guid, kContentDesc)) {
            if (!ParseContent(o, content)) return std::nullopt;
        } else if (Same(o.guid, kExtContentDesc)) {
            if (!ParseExtContent(o, extContent)) return std::nullopt;
        } else if (Same(o.guid, kHeaderExt)) {
            if (o.bytes.size() < kObjectHead + 22) return std::nullopt;
            uint64_t dataLen = Get(p + kObjectHead + 18, 4);
            // After a reserved GUID and two more reserved bytes comes the size of the nested
            // objects. It has to match the rest of the object exactly, or the header is refused.
            if (dataLen != o.bytes.size() - kObjectHead - 22) return std::nullopt;
            if (!SplitObjects(p + kObjectHead + 22, size_t(dataLen), h.extension_)) return std::nullopt;
            for (const Object& e : h.extension_) {
                if (Same(e.guid, kMetadata) && !ParseMetadata(e, metadata)) return std::nullopt;
                if (Same(e.guid, kMetadataLib) && !ParseMetadata(e, library)) return std::nullopt;
            }
        }
    }
    if (!haveProps) return std::nullopt;
    for (auto* part : {&content, &extContent, &metadata, &library})
        for (Attribute& a : *part) editable.push_back(std::move(a));
    // Writers put a field in both description objects (an author in the content description and again
    // in the extended one): a name repeated with the same type and value is one attribute.
    std::vector<Attribute> unique;
    // The first of equal attributes stays, so it keeps its place in the order of sources. The same
    // value in another stream or language counts as different.
    for (Attribute& a : editable) {
        const bool repeated = std::any_of(unique.begin(), unique.end(), [&](const Attribute& u) {
            return u.name == a.name && u.type == a.type && u.value == a.value && u.stream == a.stream &&
                   u.language == a.language;
        });
        if (!repeated) unique.push_back(std::move(a));
    }
    editable = std::move(unique);
    const bool pictures = std::any_of(editable.begin(), editable.end(), [](const Attribute& a) { return a.name == u"WM/Picture"; });
    derived.push_back(Make(u"Is_Protected", Bool, Le(protectedContent, 4), true));
    derived.push_back(Make(u"HasAudio", Bool, Le(audio, 4), true));
    derived.push_back(Make(u"HasImage", Bool, Le(image, 4), true));
    derived.push_back(Make(u"HasScript", Bool, Le(script, 4), true));
    derived.push_back(Make(u"HasVideo", Bool, Le(video, 4), true));
    derived.push_back(Make(u"HasAttachedImages", Bool, Le(pictures, 4), true));
    derived.push_back(Make(u"HasArbitraryDataStream", Bool, Le(arbitrary, 4), true));
    derived.push_back(Make(u"HasFileTransferStream", Bool, Le(transfer, 4), true));
    h.attributes = std::move(derived);
    h.attributes.insert(h.attributes.end(), editable.begin(), editable.end());
    // Stable, so entries that ByStream ranks equal keep their order, derived ones ahead of those
    // read from the descriptions.
    std::stable_sort(h.attributes.begin(), h.attributes.end(), ByStream());
    // Copied after merging and sorting: this is the baseline for Build, and an earlier copy could
    // make an untouched header look edited.
    h.parsed_ = h.attributes;
    return h;
}

// restSize is the number of bytes that follow the header in the file; it goes into the file size
// field. size is the wanted header length, not a limit: when it leaves too little room for padding
// the result keeps its own length, so callers have to look at the size of what comes back.
std::vector<uint8_t> Header::Build(uint64_t restSize, uint64_t size) const {
    // Order counts: moving attributes is an edit too, as it decides which value of a name is
    // placed first. The readOnly flag is not compared.
    bool edited = attributes.size() != parsed_.size() ||
                  !std::equal(attributes.begin(), attributes.end(), parsed_.begin(), [](auto& a, auto& b) {
                      return a.name == b.name && a.type == b.type && a.value == b.value && a.stream == b.stream &&
                             a.language == b.language;
                  });
    std::vector<Object> objects;
    if (!edited) {
        objects = objects_;
    } else {
        std::u16string content[5];
        bool contentTaken[5] = {};
        bool anyContent = false;
        std::vector<uint8_t> ext, meta, lib;
        size_t extCount = 0, metaCount = 0, libCount = 0;
        std::set<std::u16string> extNames;
        for (const Attribute& a : attributes) {
            // Derived attributes have no record of their own; the objects they come from are
            // carried over, so changes to them are not written.
            if (a.readOnly) continue;
            // An attribute of a stream goes into the metadata object; one of a language, or a GUID, only
            // the metadata library can hold.
            if (a.stream != 0 || a.language != 0) {
                // A Dword of stream 2 goes to the metadata object; the same with language 1, or a
                // GUID of stream 2, goes to the library.
                const bool library = a.language != 0 || a.type == Guid;
                PutMetadataRecord(library ? lib : meta, a);
                ++(library ? libCount : metaCount);
                continue;
            }
            // The first value of a name goes into the content description (its five strings) or the
            // extended one; further values, and what neither can hold, into the metadata library, which
            // stands ahead of them: readers that keep one value of a name keep the last one they meet.
            int ci = ContentIndex(a.name);
            // With two Author strings, the first is placed here and the second goes to the
            // library. An empty first value still takes the place. A Title that is not a string
            // goes to the library as well, since the next branch wants ci < 0.
            if (ci >= 0 && a.type == String && !contentTaken[ci]) {
                contentTaken[ci] = true;
                content[ci] = Utf16(a.value.data(), a.value.size());
                anyContent = anyContent || !content[ci].empty();
            } else if (ci < 0 && FitsExtContent(a) && extNames.insert(a.name).second) {
                // The insert in the condition runs last, so an attribute that does not fit leaves
                // its name free for a later, smaller value.
                Put(ext, 2 * (a.name.size() + 1), 2);
                PutUtf16(ext, a.name, true);
                Put(ext, ToFile(a.type), 2);
                Put(ext, a.value.size(), 2);
                ext.insert(ext.end(), a.value.begin(), a.value.end());
                ++extCount;
            } else {
                PutMetadataRecord(lib, a);
                ++libCount;
            }
        }
        // Called after the attributes are sorted out, since it needs the final meta and lib bytes
        // and counts. It keeps the other nested objects in order and puts the new library last.
        auto headerExtension = [&] {
            std::vector<uint8_t> inner;
            auto records = [&inner](const uint8_t* Guid, size_t Count, const std::vector<uint8_t>& Records) {
                // A metadata object left with no records is dropped rather than written empty.
                if (Count == 0) return;
                std::vector<uint8_t> payload;
                Put(payload, Count, 2);
                payload.insert(payload.end(), Records.begin(), Records.end());
                Object m = MakeObject(Guid, payload);
                inner.insert(inner.end(), m.bytes.begin(), m.bytes.end());
            };
            bool metaPut = false;
            for (const Object& e : extension_) {
                if (Same(e.guid, kMetadataLib)) continue;
                if (Same(e.guid, kMetadata)) {   // in its place
                    if (!metaPut) records(kMetadata, metaCount, meta);
                    metaPut = true;
                    continue;
                }
                inner.insert(inner.end(), e.bytes.begin(), e.bytes.end());
            }
            if (!metaPut) records(kMetadata, metaCount, meta);
            records(kMetadataLib, libCount, lib);
            std::vector<uint8_t> payload(kExtReserved, kExtReserved + 16);
            Put(payload, 6, 2);
            Put(payload, inner.size(), 4);
            payload.insert(payload.end(), inner.begin(), inner.end());
            return MakeObject(kHeaderExt, payload);
        };
        bool haveExt = false;
        for (const Object& o : objects_) {
            // Padding left by an earlier save is given back; the size asked for decides the new one.
            if (Same(o.guid, kContentDesc) || Same(o.guid, kExtContentDesc) || Same(o.guid, kPadding)) continue;
            if (Same(o.guid, kHeaderExt)) {
                haveExt = true;
                objects.push_back(headerExtension());   // in its place, ahead of the descriptions
                continue;
            }
            objects.push_back(o);
        }
        // A file without an extension gets one just when some attribute needs it, before the
        // descriptions are appended.
        if (!haveExt && libCount + metaCount > 0) objects.push_back(headerExtension());
        if (anyContent) {
            std::vector<uint8_t> head, body;
            for (auto& s : content) {
                // An empty string has length 0 and no bytes in body, not even a terminator; three
                // characters give 8.
                Put(head, s.empty() ? 0 : 2 * (s.size() + 1), 2);
                if (!s.empty()) PutUtf16(body, s, true);
            }
            head.insert(head.end(), body.begin(), body.end());
            objects.push_back(MakeObject(kContentDesc, head));
        }
        if (extCount > 0) {
            std::vector<uint8_t> payload;
            Put(payload, extCount, 2);
            payload.insert(payload.end(), ext.begin(), ext.end());
            objects.push_back(MakeObject(kExtContentDesc, payload));
        }
    }

    std::vector<uint8_t> out(kHeader, kHeader + 16);
    uint64_t total = 30;
    for (const Object& o : objects) total += o.bytes.size();
    // The padding object fills the gap exactly: total 1000 and size 4096 leave 3096 bytes, a
    // 24-byte head and 3072 of payload. kPaddingMin has to be at least 24, or the subtraction
    // could go below zero.
    if (size >= total + kPaddingMin) {
        objects.push_back(MakeObject(kPadding, std::vector<uint8_t>(size_t(size - total - kObjectHead))));
        total = size;
    }
    Put(out, total, 8);
    Put(out, objects.size(), 4);
    out.push_back(reserved_[0]);
    out.push_back(reserved_[1]);
    for (const Object& o : objects) {
        // Marks where this object's copy starts in out, so the patch below changes the written
        // bytes and leaves the kept objects alone. The flags are at offset 88 and the 8-byte file
        // size at 40; the new size is this header plus restSize.
        size_t at = out.size();
        out.insert(out.end(), o.bytes.begin(), o.bytes.end());
        // The file size of a file being broadcast is not known and stays as it was.
        if (Same(o.guid, kFileProps) && !(Get(&out[at + 88], 4) & 1)) PutAt(&out[at + 40], total + restSize, 8);
    }
    return out;
}

} // namespace asf
