// tags/TagsDetect.cpp: what the tag front decides about a file before it writes: the container behind
// its first bytes, the formats its extension suggests, whether two names are one file; the mapping of
// every unit's results to the common codes, and stripping tags without a front.
#include "tags/Tags.h"

#include "tags/AudioInfo.h"
#include "tags/ID3v2Base.h"
#include "tags/ID3v2ContainerWriters.h"
#include "tags/SafeFile.h"
#include "tags/TagAPEv2.h"
#include "tags/TagFlac.h"
#include "tags/TagID3v1.h"
#include "tags/TagID3v2.h"
#include "tags/TagMP4.h"
#include "tags/TagOggVorbisAndOpus.h"
#include "tags/TagWAV.h"
#include "tags/TagWMA.h"
#include "tags/WAVPackfile.h"

#include "rtl/DateUtils.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace tags {

// ---- result codes ----------------------------------------------------------------------------------

namespace {

enum TUnit { uAPEv2, uFlac, uID3v1, uID3v2, uMP4, uOgg, uWAV, uWMA };

constexpr int X = trcUnknownError;

// Row: the unit's result; column: the unit.
constexpr int ResultTable[14][8] = {
    /* 0 */ {0, 0, 0, 0, 0, 0, 0, 0},
    /* 1 */ {1, 1, X, 1, 1, 1, 1, 2},
    /* 2 */ {3, 3, X, 3, 3, 3, 3, 15},
    /* 3 */ {4, 4, 5, 4, 4, 4, 4, 16},
    /* 4 */ {5, 5, 6, 5, 5, 5, 5, 17},
    /* 5 */ {6, 6, 7, 6, 6, 6, 6, 18},
    /* 6 */ {7, 7, X, 7, 7, 7, 7, 8},
    /* 7 */ {8, 9, X, 8, 13, 8, 8, X},
    /* 8 */ {9, 10, X, 9, 9, 9, 9, X},
    /* 9 */ {10, 14, X, 10, 10, 10, 10, X},
    /* 10 */ {X, 8, X, 13, 14, 14, 13, X},
    /* 11 */ {X, X, X, 14, 19, X, 14, X},
    /* 12 */ {X, X, X, 8, 20, X, X, X},
    /* 13 */ {X, X, X, X, 8, X, X, X},
};

int MapResult(TUnit Unit, int Result)
{
    if (Result < 0 || Result >= int(std::size(ResultTable))) return trcUnknownError;
    return ResultTable[Result][Unit];
}

} // namespace

int MapAPEv2Result(int Result) { return MapResult(uAPEv2, Result); }
int MapFlacResult(int Result) { return MapResult(uFlac, Result); }
int MapID3v1Result(int Result) { return MapResult(uID3v1, Result); }
int MapID3v2Result(int Result) { return MapResult(uID3v2, Result); }
int MapMP4Result(int Result) { return MapResult(uMP4, Result); }
int MapOggResult(int Result) { return MapResult(uOgg, Result); }
int MapWAVResult(int Result) { return MapResult(uWAV, Result); }
int MapWMAResult(int Result) { return MapResult(uWMA, Result); }

// ---- container sniffing ----------------------------------------------------------------------------

namespace {

bool ReadAt(rtl::TStream& Stream, int64_t Offset, uint8_t* Buffer, int Count)
{
    Stream.SetPosition(Offset);
    return Stream.Read(Buffer, Count) == Count;
}

bool Is(const uint8_t* Bytes, const char* Signature, size_t Length = 4)
{
    return std::memcmp(Bytes, Signature, Length) == 0;
}

// Two sync bytes occur by chance inside other containers (an FLV's audio packets, video data): the
// header they start must be a real one, and the next frame must follow it where the file has room.
bool PlausibleMPEGFrame(rtl::TStream& Stream, int64_t Offset)
{
    const int64_t keep = Stream.Position();
    uint8_t h[4];
    const bool whole = ReadAt(Stream, Offset, h, 4);
    Stream.SetPosition(keep);
    if (!whole) return true;
    const TMPEGHeader first = DecodeMPEGHeaderValue(BE32(h));
    if (first.Version == tmpegvUnknown || first.Layer == tmpeglUnknown || first.SampleRate == 0 || (h[2] >> 4) == 15)
        return false;
    if (first.FrameSize <= 0) return true;   // free format: the frame length is not in the header
    const bool next = ReadAt(Stream, Offset + first.FrameSize, h, 4);
    Stream.SetPosition(keep);
    if (!next) return true;
    const TMPEGHeader second = DecodeMPEGHeaderValue(BE32(h));
    return h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && second.Version == first.Version && second.Layer == first.Layer &&
           second.SampleRate == first.SampleRate;
}

// Where the content starts: behind a leading ID3v2 tag (its footer not counted).
int64_t ContentStart(rtl::TStream& Stream)
{
    uint8_t b[10];
    return ReadAt(Stream, 0, b, 10) && Is(b, "ID3", 3) ? 10 + int64_t(DecodeSynchsafe(b + 6)) : 0;
}

// Containers of other kinds than ours whose samples or packets may hold two bytes that read as an MPEG
// frame sync: tracker modules (Impulse, FastTracker, Scream Tracker, ProTracker and its kin, MultiTracker,
// OctaMED, Oktalyzer), MIDI, Sun audio, Core Audio, Wave64, IFF forms of other types, Matroska, ASF, FLV.
bool IsForeignContainer(rtl::TStream& Stream, int64_t Start)
{
    struct TSignature { int64_t Offset; const char* Bytes; size_t Length; };
    static constexpr TSignature Signatures[] = {
        {0, "IMPM", 4}, {0, "Extended Module: ", 17}, {44, "SCRM", 4}, {1080, "M.K.", 4}, {1080, "M!K!", 4},
        {1080, "M&K!", 4}, {1080, "FLT4", 4}, {1080, "FLT8", 4}, {1080, "4CHN", 4}, {1080, "6CHN", 4},
        {1080, "8CHN", 4}, {1080, "CD81", 4}, {1080, "OKTA", 4}, {1080, "OCTA", 4}, {0, "MTM\x10", 4},
        {0, "MMD0", 4}, {0, "MMD1", 4}, {0, "MMD2", 4}, {0, "MMD3", 4}, {0, "OKTASONG", 8}, {0, "MThd", 4},
        {0, ".snd", 4}, {0, "caff", 4}, {0, "riff\x2E\x91\xCF\x11", 8}, {0, "FORM", 4}, {0, "\x1A\x45\xDF\xA3", 4},
        {0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8}, {0, "FLV\x01", 4},
    };
    uint8_t b[17];
    for (const TSignature& sig : Signatures)
        if (ReadAt(Stream, Start + sig.Offset, b, int(sig.Length)) && Is(b, sig.Bytes, sig.Length)) return true;
    // ProTracker's kin with more channels: "10CH" to "32CH"
    return ReadAt(Stream, Start + 1080, b, 4) && std::isdigit(b[0]) && std::isdigit(b[1]) && Is(b + 2, "CH", 2);
}

int SniffWithoutGuard(rtl::TStream& Stream)
{
    uint8_t b[10];
    const int64_t s = ContentStart(Stream);

    if (ReadAt(Stream, s, b, 4)) {
        if (Is(b, "RIFF")) return 9;
        if (Is(b, "RF64")) return 10;
        if (Is(b, "MAC", 3)) return 1;
        if (Is(b, "OFR ")) return 15;
        // Musepack only by its signature: the stream header of headerless versions 4 to 6 is too weak a
        // test (an AC-3 sync word reads as version 6); such files are known by their extension instead.
        if (Is(b, "MP+", 3) || Is(b, "MPCK")) return 16;
        if (Is(b, "fLaC")) return 2;
        if (Is(b, "DSD ")) return 14;
        if (Is(b, "FRM8") && ReadAt(Stream, s + 12, b, 4) && Is(b, "DSD ")) return 13;
    }

    if (ReadAt(Stream, s, b, 4) && Is(b, "OggS")) {
        if (ReadAt(Stream, s + 29, b, 4) && Is(b, "FLAC")) return 3;
        TOpusTag ogg;
        ogg.LoadFromStream(Stream);
        switch (ogg.Format) {
        case ofVorbis: return 7;
        case ofOpus: return 6;
        case ofTheora: return 8;
        default: break;
        }
    }

    if (ReadAt(Stream, s, b, 4) && Is(b, "FORM") && Stream.Read(b, 4) == 4 && Stream.Read(b, 4) == 4) {
        if (Is(b, "AIFF")) return 11;
        if (Is(b, "AIFC")) return 12;
    }

    if (ReadAt(Stream, s + 4, b, 4) && Is(b, "ftyp")) return 5;

    {
        Stream.SetPosition(0);
        TWAVPackfile wavPack;
        wavPack.LoadFromStream(Stream, 0);
        if (wavPack.FValid) return 17;
    }

    if (IsForeignContainer(Stream, s)) return 0;

    // A frame sync within about a kilobyte; the byte after an FF is consumed with its attempt.
    Stream.SetPosition(s);
    for (int attempt = 0; attempt < 1025; ++attempt) {
        uint8_t c = 0;
        if (Stream.Read(&c, 1) != 1 || c != 0xFF) continue;
        if (Stream.Read(&c, 1) != 1) continue;
        switch (c) {
        case 0xF2: case 0xF3: case 0xF9: case 0xFA: case 0xFB: case 0xFC: case 0xFD: case 0xE3:
            if (!PlausibleMPEGFrame(Stream, Stream.Position() - 2)) break;
            Stream.SetPosition(Stream.Position() - 2);
            return 4;
        default: break;
        }
    }
    return 0;
}

} // namespace

int SniffAudioFormat(rtl::TStream& Stream)
{
    try {
        return SniffWithoutGuard(Stream);
    } catch (...) {
        return 0;
    }
}

int SniffAudioFileFormat(const String& FileName)
{
    try {
        rtl::TFileStream stream(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        return SniffAudioFormat(stream);
    } catch (...) {
        return 0;
    }
}

namespace {

// The first bytes of the content (zeros where the file is shorter); false when the file cannot be read.
bool ReadContentStart(const String& FileName, std::array<uint8_t, 12>& Bytes)
{
    Bytes.fill(0);
    try {
        rtl::TFileStream stream(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        stream.SetPosition(ContentStart(stream));
        stream.Read(Bytes.data(), int(Bytes.size()));
        return true;
    } catch (...) {
        return false;
    }
}

bool HasExtension(const String& FileName, std::initializer_list<const char16_t*> Extensions)
{
    const String ext = rtl::UpperCase(rtl::ExtractFileExt(FileName));
    return std::any_of(Extensions.begin(), Extensions.end(), [&ext](const char16_t* E) { return ext == String::fromUtf16(E); });
}

bool IsAC3Sync(const std::array<uint8_t, 12>& B) { return B[0] == 0x0B && B[1] == 0x77; }

} // namespace

bool IsRawAC3File(const String& FileName)
{
    if (HasExtension(FileName, {u".AC3", u".EAC3"})) return true;
    std::array<uint8_t, 12> b;
    return ReadContentStart(FileName, b) && IsAC3Sync(b);
}

bool HasNoTagFormat(const String& FileName)
{
    if (HasExtension(FileName, {u".AC3", u".EAC3", u".DTS", u".DTSHD", u".DTS-HD", u".AAC", u".ADTS", u".THD", u".TRUEHD",
                                u".TRUE-HD", u".MLP"}))
        return true;
    std::array<uint8_t, 12> b;
    if (!ReadContentStart(FileName, b)) return false;
    auto at = [&b](size_t Offset, std::initializer_list<uint8_t> Sync) { return std::equal(Sync.begin(), Sync.end(), b.begin() + Offset); };
    return IsAC3Sync(b)
           // DTS in its 16-bit and 14-bit words, either byte order, and a DTS-HD substream
           || at(0, {0x7F, 0xFE, 0x80, 0x01}) || at(0, {0xFE, 0x7F, 0x01, 0x80}) || at(0, {0x1F, 0xFF, 0xE8, 0x00})
           || at(0, {0xFF, 0x1F, 0x00, 0xE8}) || at(0, {0x64, 0x58, 0x20, 0x25})
           // ADTS: twelve sync bits and the layer bits zero, which MPEG audio does not use
           || (b[0] == 0xFF && (b[1] & 0xF6) == 0xF0)
           // TrueHD and MLP: the major sync behind the first access unit's four bytes
           || (at(4, {0xF8, 0x72, 0x6F}) && (b[7] == 0xBA || b[7] == 0xBB))
           // an MPEG program stream's pack, an MPEG video sequence (their audio packets hold frame syncs)
           || at(0, {0x00, 0x00, 0x01, 0xBA}) || at(0, {0x00, 0x00, 0x01, 0xB3});
}

bool IsWaveForm(const String& FileName)
{
    std::array<uint8_t, 12> b;
    return ReadContentStart(FileName, b) && (Is(b.data(), "RIFF") || Is(b.data(), "RF64")) && Is(b.data() + 8, "WAVE");
}

TTagTypes TagTypesForExtension(const String& FileName)
{
    struct TRow { const char16_t* Extensions; TTagTypes Types; };
    static constexpr TRow Rows[] = {
        {u".WAV.WAVE.RF64.BWF", TagTypeBit(ttID3v2) | TagTypeBit(ttWAV)},
        {u".APE.MPC.MPP.MP+.WV.OFR.OFS.TTA.TAK", TagTypeBit(ttAPEv2)},
        {u".MP4.M4A.M4B.ALAC", TagTypeBit(ttMP4)},
        {u".WMA.WMV.ASF", TagTypeBit(ttWMA)},
        {u".FLAC.FLA.FLC.OGA", TagTypeBit(ttFlac)},
        {u".OGG.OPUS.OGV", TagTypeBit(ttOpusVorbis)},
        {u".MPG.MP1.MP2.MP3.MPA.AIFF.AIF.AIFC.AFC.DSF.DFF", TagTypeBit(ttID3v2)},
    };
    const String ext = rtl::UpperCase(rtl::ExtractFileExt(FileName));
    if (ext.size() > 1 && !ext.mid(1).contains(u'.')) {
        for (const TRow& row : Rows)
            if (String::fromUtf16(row.Extensions).split(u'.', Qt::SkipEmptyParts).contains(ext.mid(1))) return row.Types;
    }
    // Any other file gets no tag: appended to a container that does not carry one, an APEv2 tag is
    // data to its readers (a Wave64 file no longer opens, a Sun audio file plays the tag as samples).
    return 0;
}

// ---- files -----------------------------------------------------------------------------------------

namespace {

// The absolute path with links resolved as far as the path exists: a file that is about to be made
// resolves through its folder.
String CanonicalPath(const String& FileName)
{
    if (const String resolved = ResolvedPath(FileName); !resolved.isEmpty()) return resolved;
    const String full = rtl::ExpandFileName(FileName);
    const String dir = ResolvedPath(rtl::ExtractFileDir(full));
    if (dir.isEmpty()) return full;
    return dir + u'/' + rtl::ExtractFileName(full);
}

} // namespace

bool SameFile(const String& FileName1, const String& FileName2)
{
    if (FileName1.isEmpty() || FileName2.isEmpty()) return false;
    struct stat a {}, b {};
    const QByteArray n1 = rtl::Native(FileName1), n2 = rtl::Native(FileName2);
    if (stat(n1.constData(), &a) == 0 && stat(n2.constData(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return CanonicalPath(FileName1) == CanonicalPath(FileName2);
}

bool RestoreFileDate(const String& FileName, rtl::TDateTime Date)
{
    return rtl::FileSetDate(FileName, rtl::DateTimeToFileDate(Date)) == 0;
}

// ---- stripping -------------------------------------------------------------------------------------

namespace {

int StripWMA(const String& FileName)
{
    TWMATag wma;
    wma.LoadFromFile(FileName);
    wma.Clear();
    return MapWMAResult(wma.SaveToFile(FileName));
}

// What a stripper may answer when the file simply has nothing of its format to take away.
bool NothingToStrip(int Code)
{
    return Code == trcSuccess || Code == trcNoTagFound || Code == trcEmptyTag || Code == trcNotSupportedFormat;
}

// The ID3v1 stripper answers a file without a block as it answers a failure, so ask first.
int StripID3v1IfPresent(const String& FileName)
{
    TID3v1Tag probe;
    probe.LoadFromFile(FileName);
    return probe.Loaded ? MapID3v1Result(StripID3v1FromFile(FileName)) : trcNoTagFound;
}

// What a stripper would refuse the file with for a damaged tag of its format, as a common code; 0 where
// each would strip its tag or find none. A strip of every format asks before the first one strips.
int StripRefusal(const String& FileName)
{
    const int id3v2 = ID3v2TagRefusal(FileName);
    const int codes[] = {
        MapAPEv2Result(APEv2TagRefusal(FileName, false)),
        MapFlacResult(FlacTagRefusal(FileName)),
        // a leading tag that tells no end; a container the writer could not place a tag in may still
        // hold none to take away
        id3v2 == ID3V2LIBRARY_ERROR_CORRUPT ? MapID3v2Result(id3v2) : trcSuccess,
        MapOggResult(OggTagRefusal(FileName)),
    };
    for (int code : codes)
        if (!NothingToStrip(code)) return code;
    return trcSuccess;
}

} // namespace

bool IsReadOnlyFile(const String& FileName) { return !MayWriteFile(FileName); }

int ReadOnlyFileResult(TTagType TagType)
{
    switch (TagType) {
    case ttAPEv2: return MapAPEv2Result(APEV2LIBRARY_ERROR_OPENING_FILE);
    case ttFlac: return MapFlacResult(FLACLIBRARY_ERROR_OPENING_FILE);
    case ttID3v1: return MapID3v1Result(ID3V1_ERROR_OPENING_FILE);
    case ttID3v2: return MapID3v2Result(ID3V2LIBRARY_ERROR_OPENING_FILE);
    case ttMP4: return MapMP4Result(MP4TAGLIBRARY_ERROR_OPENING_FILE);
    case ttOpusVorbis: return MapOggResult(OPUSTAGLIBRARY_ERROR_OPENING_FILE);
    case ttWAV: return MapWAVResult(WAVTAGLIBRARY_ERROR_OPENING_FILE);
    case ttWMA: return MapWMAResult(WMATAGLIBRARY_ERROR);   // the editor's failed write
    default: return trcOpeningFile;
    }
}

int StripTagsFromFile(const String& FileName, TTagType TagType)
{
    if (!rtl::FileExists(FileName)) return trcFileNotFound;
    if (IsReadOnlyFile(FileName)) return ReadOnlyFileResult(TagType);
    switch (TagType) {
    case ttAutomatic: {
        if (const int refused = StripRefusal(FileName)) return refused;
        const int codes[] = {
            MapAPEv2Result(StripAPEv2FromFile(FileName)),
            MapFlacResult(StripFlacTagsFromFile(FileName, 0)),
            StripID3v1IfPresent(FileName),
            MapID3v2Result(StripID3v2FromFile(FileName)),
            MapMP4Result(StripMP4TagsFromFile(FileName, false, 0)),
            MapOggResult(StripOggTagsFromFile(FileName, 0)),
            MapWAVResult(StripWAVTagsFromFile(FileName)),
        };
        int result = trcSuccess;
        for (int code : codes)
            if (result == trcSuccess && !NothingToStrip(code)) result = code;
        const String ext = rtl::UpperCase(rtl::ExtractFileExt(FileName));
        if (ext == u".WMA"_s || ext == u".WMV"_s || ext == u".ASF"_s) {
            const int code = StripWMA(FileName);
            if (result == trcSuccess && !NothingToStrip(code)) result = code;
        }
        return result;
    }
    case ttAPEv2: return MapAPEv2Result(StripAPEv2FromFile(FileName));
    case ttFlac: return MapFlacResult(StripFlacTagsFromFile(FileName, 0));
    case ttID3v1: return MapID3v1Result(StripID3v1FromFile(FileName));
    case ttID3v2: return MapID3v2Result(StripID3v2FromFile(FileName));
    case ttMP4: return MapMP4Result(StripMP4TagsFromFile(FileName, false, 0));
    case ttOpusVorbis: return MapOggResult(StripOggTagsFromFile(FileName, 0));
    case ttWAV: return MapWAVResult(StripWAVTagsFromFile(FileName));
    case ttWMA: return StripWMA(FileName);
    default: return trcUnknownError;
    }
}

} // namespace tags
