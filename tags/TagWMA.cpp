// tags/TagWMA.cpp: WMA attributes through the metadata editor. The editor is found at run time: its
// library by name through the process's LoadLibraryW/GetProcAddress, its interfaces declared here by
// their vtable layout, so that this unit links nothing beyond the runtime library.
#include "tags/TagWMA.h"

#include "tags/TagItems.h"

#include "rtl/Classes.h"
#include "rtl/Files.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"

#include <cstring>
#include <dlfcn.h>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace tags {

// Reads and writes the attributes of a WMA file through the editor library, holding them in
// between as a list of typed frames whose Stream keeps the raw value bytes. A load opens an
// editor, turns the non-empty attributes into frames with their stream number and language, and
// closes the editor; the property getters then search those frames by name. A save opens a new
// editor, deletes what the file holds, adds the frames back with the pictures last, and flushes.
// The library handle and its entry point are globals, so load, save and the write probe take
// g_EditorLock before touching them, and Finish ends their use.
const char16_t* const g_wszWMDuration = u"Duration";
const char16_t* const g_wszWMBitrate = u"Bitrate";
const char16_t* const g_wszWMSeekable = u"Seekable";
const char16_t* const g_wszWMStridable = u"Stridable";
const char16_t* const g_wszWMBroadcast = u"Broadcast";
const char16_t* const g_wszWMIsProtected = u"Is_Protected";
const char16_t* const g_wszWMIsTrusted = u"Is_Trusted";
const char16_t* const g_wszWMSignatureName = u"Signature_Name";
const char16_t* const g_wszWMHasAudio = u"HasAudio";
const char16_t* const g_wszWMHasImage = u"HasImage";
const char16_t* const g_wszWMHasScript = u"HasScript";
const char16_t* const g_wszWMHasVideo = u"HasVideo";
const char16_t* const g_wszWMCurrentBitrate = u"CurrentBitrate";
const char16_t* const g_wszWMOptimalBitrate = u"OptimalBitrate";
const char16_t* const g_wszWMHasAttachedImages = u"HasAttachedImages";
const char16_t* const g_wszWMCanSkipBackward = u"Can_Skip_Backward";
const char16_t* const g_wszWMCanSkipForward = u"Can_Skip_Forward";
const char16_t* const g_wszWMNumberOfFrames = u"NumberOfFrames";
const char16_t* const g_wszWMHasArbitraryDataStream = u"HasArbitraryDataStream";
const char16_t* const g_wszWMHasFileTransferStream = u"HasFileTransferStream";
const char16_t* const g_wszWMContainerFormat = u"WM/ContainerFormat";
const char16_t* const g_wszWMTitle = u"Title";
const char16_t* const g_wszWMAuthor = u"Author";
const char16_t* const g_wszWMDescription = u"Description";
const char16_t* const g_wszWMCopyright = u"Copyright";
const char16_t* const g_wszWMAlbumTitle = u"WM/AlbumTitle";
const char16_t* const g_wszWMTrack = u"WM/Track";
const char16_t* const g_wszWMPromotionURL = u"WM/PromotionURL";
const char16_t* const g_wszWMGenre = u"WM/Genre";
const char16_t* const g_wszWMYear = u"WM/Year";
const char16_t* const g_wszWMComposer = u"WM/Composer";
const char16_t* const g_wszWMLyrics = u"WM/Lyrics";
const char16_t* const g_wszWMTrackNumber = u"WM/TrackNumber";
const char16_t* const g_wszWMAlbumArtist = u"WM/AlbumArtist";
const char16_t* const g_wszWMWriter = u"WM/Writer";
const char16_t* const g_wszWMConductor = u"WM/Conductor";
const char16_t* const g_wszWMProducer = u"WM/Producer";
const char16_t* const g_wszWMContentGroupDescription = u"WM/ContentGroupDescription";
const char16_t* const g_wszWMSubTitle = u"WM/SubTitle";
const char16_t* const g_wszWMPartOfSet = u"WM/PartOfSet";
const char16_t* const g_wszWMPicture = u"WM/Picture";
const char16_t* const g_wszWMOriginalLyricist = u"WM/OriginalLyricist";
const char16_t* const g_wszWMOriginalArtist = u"WM/OriginalArtist";
const char16_t* const g_wszWMOriginalReleaseYear = u"WM/OriginalReleaseYear";
const char16_t* const g_wszWMOriginalFilename = u"WM/OriginalFilename";
const char16_t* const g_wszWMPublisher = u"WM/Publisher";
const char16_t* const g_wszWMEncodedBy = u"WM/EncodedBy";
const char16_t* const g_wszWMEncodingSettings = u"WM/EncodingSettings";
const char16_t* const g_wszWMAuthorURL = u"WM/AuthorURL";
const char16_t* const g_wszWMAudioFileURL = u"WM/AudioFileURL";
const char16_t* const g_wszWMAudioSourceURL = u"WM/AudioSourceURL";
const char16_t* const g_wszWMLanguage = u"WM/Language";
const char16_t* const g_wszWMBeatsPerMinute = u"WM/BeatsPerMinute";
const char16_t* const g_wszWMInitialKey = u"WM/InitialKey";
const char16_t* const g_wszWMMood = u"WM/Mood";
const char16_t* const g_wszWMModifiedBy = u"WM/ModifiedBy";
const char16_t* const g_wszWMRadioStationName = u"WM/RadioStationName";
const char16_t* const g_wszWMRadioStationOwner = u"WM/RadioStationOwner";
const char16_t* const g_wszWMISRC = u"WM/ISRC";
const char16_t* const g_wszWMSharedUserRating = u"WM/SharedUserRating";
const char16_t* const g_wszWMReleaseYear = u"WM/ReleaseYear";
const char16_t* const g_wszWMStudio = u"WM/Studio";
const char16_t* const g_wszWMProduced = u"WM/Produced";
const char16_t* const g_wszWMCatalogNo = u"WM/CatalogNo";
const char16_t* const g_wszWMSetSubTitle = u"WM/SetSubTitle";
const char16_t* const g_wszWMPartOfSeries = u"WM/PartOfSeries";
const char16_t* const g_wszWMMedia = u"WM/Media";
const char16_t* const g_wszWMArranger = u"WM/Arranger";
const char16_t* const g_wszWMEngineer = u"WM/Engineer";
const char16_t* const g_wszWMDJMixer = u"WM/DJMixer";
const char16_t* const g_wszWMMixer = u"WM/Mixer";
const char16_t* const g_wszWMPopularity = u"WM/Popularity";
const char16_t* const g_wszWMQuality = u"WM/Quality";
const char16_t* const g_wszWMSituation = u"WM/Situation";
const char16_t* const g_wszWMPreference = u"WM/Preference";
const char16_t* const g_wszWMTempo = u"WM/Tempo";
const char16_t* const g_wszWMArtistSortOrder = u"WM/ArtistSortOrder";
const char16_t* const g_wszWMTitleSortOrder = u"WM/TitleSortOrder";
const char16_t* const g_wszWMAlbumArtistSortOrder = u"WM/AlbumArtistSortOrder";
const char16_t* const g_wszWMAlbumSortOrder = u"WM/AlbumSortOrder";
const char16_t* const g_wszWMOriginalTitle = u"WM/OriginalTitle";
const char16_t* const g_wszWMBuyCDURL = u"WM/BuyCDURL";
const char16_t* const g_wszWMPublisherURL = u"WM/PublisherURL";
const char16_t* const g_wszWMRadioURL = u"WM/RadioURL";
// This key has no "WM/" prefix, unlike the URL names around it; adding one would address a
// different attribute.
const char16_t* const g_wszWMCopyrightURL = u"CopyrightURL";
const char16_t* const g_wszWMPaymentURL = u"WM/PaymentURL";
const char16_t* const g_wszWMFileOwner = u"WM/FileOwner";
const char16_t* const g_wszWMPlaycount = u"WM/Playcount";
const char16_t* const g_wszWMTIPL = u"WM/TIPL";
const char16_t* const g_wszWMTMCL = u"WM/TMCL";
// The names in the order they are declared above. The size is fixed at 90: a longer list does not
// compile, but a shorter one leaves null pointers at the end, so change the number together with
// the entries.
const char16_t* const WMAttributeNames[90] = {
    g_wszWMDuration, g_wszWMBitrate, g_wszWMSeekable, g_wszWMStridable, g_wszWMBroadcast, g_wszWMIsProtected,
    g_wszWMIsTrusted, g_wszWMSignatureName, g_wszWMHasAudio, g_wszWMHasImage, g_wszWMHasScript, g_wszWMHasVideo,
    g_wszWMCurrentBitrate, g_wszWMOptimalBitrate, g_wszWMHasAttachedImages, g_wszWMCanSkipBackward,
    g_wszWMCanSkipForward, g_wszWMNumberOfFrames, g_wszWMHasArbitraryDataStream, g_wszWMHasFileTransferStream,
    g_wszWMContainerFormat, g_wszWMTitle, g_wszWMAuthor, g_wszWMDescription, g_wszWMCopyright, g_wszWMAlbumTitle,
    g_wszWMTrack, g_wszWMPromotionURL, g_wszWMGenre, g_wszWMYear, g_wszWMComposer, g_wszWMLyrics, g_wszWMTrackNumber,
    g_wszWMAlbumArtist, g_wszWMWriter, g_wszWMConductor, g_wszWMProducer, g_wszWMContentGroupDescription,
    g_wszWMSubTitle, g_wszWMPartOfSet, g_wszWMPicture, g_wszWMOriginalLyricist, g_wszWMOriginalArtist,
    g_wszWMOriginalReleaseYear, g_wszWMOriginalFilename, g_wszWMPublisher, g_wszWMEncodedBy, g_wszWMEncodingSettings,
    g_wszWMAuthorURL, g_wszWMAudioFileURL, g_wszWMAudioSourceURL, g_wszWMLanguage, g_wszWMBeatsPerMinute,
    g_wszWMInitialKey, g_wszWMMood, g_wszWMModifiedBy, g_wszWMRadioStationName, g_wszWMRadioStationOwner, g_wszWMISRC,
    g_wszWMSharedUserRating, g_wszWMReleaseYear, g_wszWMStudio, g_wszWMProduced, g_wszWMCatalogNo, g_wszWMSetSubTitle,
    g_wszWMPartOfSeries, g_wszWMMedia, g_wszWMArranger, g_wszWMEngineer, g_wszWMDJMixer, g_wszWMMixer,
    g_wszWMPopularity, g_wszWMQuality, g_wszWMSituation, g_wszWMPreference, g_wszWMTempo, g_wszWMArtistSortOrder,
    g_wszWMTitleSortOrder, g_wszWMAlbumArtistSortOrder, g_wszWMAlbumSortOrder, g_wszWMOriginalTitle, g_wszWMBuyCDURL,
    g_wszWMPublisherURL, g_wszWMRadioURL, g_wszWMCopyrightURL, g_wszWMPaymentURL, g_wszWMFileOwner, g_wszWMPlaycount,
    g_wszWMTIPL, g_wszWMTMCL,
};

// The default a TWMATag copies when it is constructed; changing it later does not affect tags that
// already exist.
bool WMANormalizeRatingTo255 = false;

// ---- the editor's interfaces, as the editor library lays them out ----
// Outside the unnamed namespace on purpose: types with internal linkage and no overrider in this unit
// let the optimiser turn every call through them into a pure-virtual call.
namespace wmeditor {
// Must stay 32 bits wide: failure is the sign bit, and in a 64-bit long that bit would no longer
// be the sign.
typedef int32_t HRESULT;
// Laid out in memory as a GUID is, 4 + 2 + 2 + 8 = 16 bytes without padding, because the library
// reads it through a pointer.
struct IID { uint32_t Data1; uint16_t Data2, Data3; uint8_t Data4[8]; };
constexpr IID IID_IWMHeaderInfo3 = {0x15CC68E3, 0x27CC, 0x4ECD, {0xB2, 0x22, 0x3F, 0x5D, 0x02, 0xD8, 0x0B, 0xD5}};

// Calls go by vtable slot, so the order of these functions is the contract. A virtual destructor
// or a new function in front would shift the slots after it. Objects are given back with Release,
// not with delete.
struct IUnknown {
    virtual HRESULT QueryInterface(const IID& riid, void** ppv) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
};
// Its own functions follow the three inherited ones: Open is slot 3, Close slot 4 and Flush slot
// 5. Names are char16_t because wchar_t is 32 bits wide on Linux.
struct IWMMetadataEditor : IUnknown {
    virtual HRESULT Open(const char16_t* pwszFilename) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT Flush() = 0;
};
struct IWMHeaderInfo3 : IUnknown {
    virtual HRESULT GetCodecInfo(uint32_t wIndex, uint16_t* pcchName, char16_t* pwszName, uint16_t* pcchDescription,
                                 char16_t* pwszDescription, int* pCodecType, uint16_t* pcbCodecInfo,
                                 uint8_t* pbCodecInfo) = 0;
    virtual HRESULT GetAttributeCountEx(uint16_t wStreamNum, uint16_t* pcAttributes) = 0;
    virtual HRESULT GetAttributeByIndexEx(uint16_t wStreamNum, uint16_t wIndex, char16_t* pwszName, uint16_t* pwNameLen,
                                          int* pType, uint16_t* pwLangIndex, uint8_t* pValue,
                                          uint32_t* pdwDataLength) = 0;
    virtual HRESULT AddAttribute(uint16_t wStreamNum, const char16_t* pszName, uint16_t* pwIndex, int Type,
                                 uint16_t wLangIndex, const uint8_t* pValue, uint32_t dwLength) = 0;
    virtual HRESULT DeleteAttribute(uint16_t wStreamNum, uint16_t wIndex) = 0;
};
typedef HRESULT (*TWMCreateEditor)(IWMMetadataEditor** ppEditor);
} // namespace wmeditor
using namespace wmeditor;

namespace {

// The editor's objects carry its own type information, not these declarations': calls into them
// are checked by their layout only.
#define TW_EDITOR_CALLS __attribute__((no_sanitize("vptr")))
// Only negative results are failures; zero and positive codes count as success.
bool Failed(HRESULT hr) { return hr < 0; }

// Whether the file begins as an ASF file does: one whose header the editor cannot open is damaged, not of
// another format.
bool StartsAsASF(const String& FileName)
{
    static const uint8_t HeaderObject[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                             0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    try {
        rtl::TFileStream file(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
        uint8_t head[16] = {};
        // A file shorter than 16 bytes fails the length test and counts as not ASF.
        return file.Read(head, 16) == 16 && std::memcmp(head, HeaderObject, 16) == 0;
    } catch (const std::exception&) {
        // A file that cannot be opened counts as not ASF too, so the callers do not report it as
        // corrupt.
        return false;
    }
}

// ---- the library: loaded once, kept for the life of the process ----
void* g_Library = nullptr;
TWMCreateEditor g_CreateEditor = nullptr;
// The library and its entry point are shared: files are read on several threads at once (a list being
// added), and one load's Finish forgets the entry point another is about to call.
std::mutex g_EditorLock;

// Looks the function up among the symbols already present in the process, without linking to it.
// The result is null where the process has no such symbol, so callers test it before the call.
template <class F> F ProcessFunction(const char* Name) { return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, Name)); }

// Fills g_Library on the first success and returns at once afterwards. A failure leaves it null,
// so the next load or save tries again. Call it with g_EditorLock held.
bool LoadEditorLibrary()
{
    if (!g_Library) {
        auto loadLibrary = ProcessFunction<void* (*)(const char16_t*)>("LoadLibraryW");
        auto setErrorMode = ProcessFunction<unsigned (*)(unsigned)>("SetErrorMode");
        if (!loadLibrary) return false;
        // No "file not found" box for the user while the library is looked for.
        const unsigned oldMode = setErrorMode ? setErrorMode(0x8000) : 0;
        g_Library = loadLibrary(u"WMVCORE.DLL");
        // The error mode belongs to the whole process, so the earlier value is put back at once.
        if (setErrorMode) setErrorMode(oldMode);
    }
    return g_Library != nullptr;
}

// Needs g_Library, so LoadEditorLibrary must have succeeded first. It runs for each load or save
// because Finish clears g_CreateEditor, and it leaves null when the lookup fails; callers check
// for that.
void FindCreateEditor()
{
    auto getProcAddress = ProcessFunction<void* (*)(void*, const char*)>("GetProcAddress");
    g_CreateEditor = getProcAddress ? reinterpret_cast<TWMCreateEditor>(getProcAddress(g_Library, "WMCreateEditor")) : nullptr;
}

// Closes and releases what a load or save made, and forgets the entry point.
TW_EDITOR_CALLS void Finish(IWMMetadataEditor*& Editor, IWMHeaderInfo3*& Info)
{
    // The header interface was obtained from the editor, so it is released before the editor is
    // closed. Either pointer may be null, which lets the error paths call this at whatever stage
    // they stopped.
    if (Info) Info->Release();
    if (Editor) {
        Editor->Close();
        Editor->Release();
    }
    // The caller's pointers are cleared through the references, so a second call releases nothing
    // twice.
    Info = nullptr;
    Editor = nullptr;
    g_CreateEditor = nullptr;
}

std::u16string Units(const String& S) { return S.toStdU16String(); }

// Appends the units in the machine's byte order. The readers here put the low byte first, so the
// two agree on a little-endian machine. No terminator is added; callers append the 0 unit to the
// text themselves.
void AppendUnits(std::vector<uint8_t>& Out, const std::u16string& S)
{
    const auto* p = reinterpret_cast<const uint8_t*>(S.data());
    Out.insert(Out.end(), p, p + 2 * S.size());
}

// Writes an address as 8 bytes at offset At; V must already reach At + 8. The address is only good
// while the buffer it points into lives and is not reallocated.
void PutAddress(std::vector<uint8_t>& V, size_t At, const uint8_t* Address)
{
    const uint64_t a = uint64_t(reinterpret_cast<uintptr_t>(Address));
    // Copied bytewise because the picture head has addresses at offsets 9 and 21, which are not
    // aligned for a 64-bit store.
    std::memcpy(V.data() + At, &a, 8);
}

// UTF-16 text from At up to its 0 unit; At moves past the unit. False when there is none.
bool ReadTextZ(const std::vector<uint8_t>& V, size_t& At, String& Text)
{
    std::u16string s;
    // At + 1 must be inside the value, so a lone last byte is never read as half a unit. Running
    // out of bytes before a 0 unit returns false and leaves Text as it was.
    for (; At + 1 < V.size(); At += 2) {
        const char16_t c = char16_t(V[At] | (V[At + 1] << 8));
        if (c == 0) {
            At += 2;
            Text = String::fromStdU16String(s);
            return true;
        }
        s.push_back(c);
    }
    return false;
}

// The packed head of a picture value: MIME type address at 0 (8 bytes), picture type at 8 (1),
// description address at 9 (8), data length at 17 (4), data address at 21 (8), which makes 29. The
// texts and the picture data follow it.
constexpr size_t PictureHead = 29;

} // namespace

// ---- TWMATagFrame ----

String TWMATagFrame::GetAsText() const
{
    // Text is built according to the stored type: strings are decoded, GUIDs formatted in braces,
    // and the rest goes through GetAsInteger.
    switch (Format) {
    case WMT_TYPE_STRING: {
        std::u16string s;
        for (size_t i = 0; i + 1 < Stream.size(); i += 2) {
            const char16_t c = char16_t(Stream[i] | (Stream[i + 1] << 8));
            // Zero units are left out rather than ending the text, so the terminator disappears
            // and units after an embedded zero are kept: A, 0, B, 0 gives "AB".
            if (c != 0) s.push_back(c);
        }
        return String::fromStdU16String(s);
    }
    case WMT_TYPE_GUID: {
        uint8_t g[16];
        if (!GetAsGUID(g)) return {};
        // The first three GUID fields are stored low byte first, so the bytes 01 02 03 04 print as
        // 04030201. The last eight bytes are printed in stored order.
        const uint32_t d1 = g[0] | g[1] << 8 | g[2] << 16 | uint32_t(g[3]) << 24;
        String out = u"{%1-%2-%3-"_s.arg(d1, 8, 16, QChar(u'0'))
                         .arg(g[4] | g[5] << 8, 4, 16, QChar(u'0'))
                         .arg(g[6] | g[7] << 8, 4, 16, QChar(u'0'));
        for (int i = 8; i < 16; ++i) {
            // The last dash comes after two of the eight trailing bytes, giving the usual
            // 8-4-4-4-12 grouping.
            if (i == 10) out += u'-';
            out += u"%1"_s.arg(g[i], 2, 16, QChar(u'0'));
        }
        return (out + u'}').toUpper();
    }
    // Types without a number, such as binary, come out as "0", because GetAsInteger returns 0 for
    // them.
    default: return String::number(GetAsInteger());
    }
}

bool TWMATagFrame::SetAsText(const String& Text)
{
    Stream.clear();
    // The terminating 0 unit is part of the stored bytes, so even an empty text leaves 2 bytes in
    // Stream.
    AppendUnits(Stream, Units(Text) + u'\0');
    Format = WMT_TYPE_STRING;
    return true;
}

// The width comes from Format, not from the number of bytes held; types that are not numeric give
// 0.
int64_t TWMATagFrame::GetAsInteger() const
{
    size_t n = 0;
    switch (Format) {
    case WMT_TYPE_DWORD: case WMT_TYPE_BOOL: n = 4; break;
    case WMT_TYPE_QWORD: n = 8; break;
    case WMT_TYPE_WORD: n = 2; break;
    default: return 0;
    }
    uint64_t v = 0;
    // Builds the value from the highest byte down, low byte stored first: 2C 01 00 00 as a DWORD
    // is 300. A short Stream is read as far as it goes. Nothing is sign-extended, so a DWORD of
    // all FF bytes is 4294967295.
    for (size_t i = std::min(n, Stream.size()); i-- > 0;) v = v << 8 | Stream[i];
    return int64_t(v);
}

// Stream is cleared before the type is checked: with a type that is not numeric the result is
// false, the old bytes are gone and Format is unchanged.
bool TWMATagFrame::SetAsInteger(int64_t Value, WMT_ATTR_DATATYPE _Format)
{
    Stream.clear();
    size_t n = 0;
    switch (_Format) {
    case WMT_TYPE_DWORD: case WMT_TYPE_BOOL: n = 4; break;
    case WMT_TYPE_QWORD: n = 8; break;
    case WMT_TYPE_WORD: n = 2; break;
    default: return false;
    }
    // Stores the low n bytes, lowest first: 300 as a WORD becomes 2C 01. Higher bytes are cut off,
    // so 70000 as a WORD is stored as 4464.
    for (size_t i = 0; i < n; ++i) Stream.push_back(uint8_t(uint64_t(Value) >> (8 * i)));
    Format = _Format;
    return true;
}

bool TWMATagFrame::GetAsGUID(uint8_t (&Value)[16]) const
{
    std::memset(Value, 0, 16);
    // Takes at most 16 bytes; a shorter value leaves the rest of the GUID zero, and a longer one
    // is cut.
    std::memcpy(Value, Stream.data(), std::min<size_t>(16, Stream.size()));
    return true;
}

// Reads a string value as alternating name and value lines, the form SetAsList writes, and gives
// "name=value" entries. List is emptied first, also when the frame is not a string.
bool TWMATagFrame::GetAsList(rtl::TStrings& List) const
{
    List.Clear();
    if (Format != WMT_TYPE_STRING) return false;
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i + 1 < Stream.size(); i += 2) {
        const char16_t c = char16_t(Stream[i] | (Stream[i + 1] << 8));
        // The bytes CR LF read low byte first are the one unit 0x0A0D, so a line break is a single
        // comparison.
        if (c == 0x0A0D) lines.emplace_back();
        else lines.back().push_back(c);
    }
    bool any = false;
    // Lines are taken in pairs: "mix", CR LF, "Ann", CR LF splits into "mix", "Ann" and an empty
    // rest, which gives one pair. The unpaired rest, where a terminator would also land, is
    // ignored.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        any = true;
        const String name = String::fromStdU16String(lines[i]), value = String::fromStdU16String(lines[i + 1]);
        // A pair with a blank name or value is dropped, yet it still makes the result true, so
        // true does not promise a non-empty List.
        if (!rtl::Trim(name).isEmpty() && !rtl::Trim(value).isEmpty()) List.Add(name + u'=' + value);
    }
    return any;
}

bool TWMATagFrame::SetAsList(const rtl::TStrings& List)
{
    // No 0 unit is stored after the lines; SaveToFile adds the terminator when it writes a string.
    Stream.clear();
    for (int i = 0; i < List.Count(); ++i) {
        // Each line ends with the bytes CR LF: read as UTF-16, the single unit 0x0A0D.
        AppendUnits(Stream, Units(List.Names(i)) + u'\x0A0D' + Units(List.ValueFromIndex(i)) + u'\x0A0D');
    }
    Format = WMT_TYPE_STRING;
    return true;
}

// ---- TWMATag ----

TWMATag::TWMATag() : NormalizeRatingTo255(WMANormalizeRatingTo255) { Frames.reserve(256); }
// The frames are owned through Frames and go with it.
TWMATag::~TWMATag() { Clear(); }

void TWMATag::DeleteAllFrames()
{
    Frames.clear();
    // Room for 256 frames is set aside again, so that adding frames rarely has to reallocate the
    // list.
    Frames.reserve(256);
}

void TWMATag::Clear()
{
    DeleteAllFrames();
    FileName.clear();
    FCodecInfo.clear();
    FCodecDescription.clear();
    Loaded = false;
}

int TWMATag::LoadFromFile(const String& _FileName)
{
    Loaded = false;
    FileName = _FileName;
    FFileSize = rtl::FileSizeByName(_FileName);
    if (!rtl::FileExists(_FileName)) return WMATAGLIBRARY_ERROR_FILE_NOT_FOUND;
    try {
        // LoadTags uses the shared library handle and entry point, so it must run with this lock
        // held. The lock is taken inside the try block and is released on an exception as well.
        const std::lock_guard<std::mutex> lock(g_EditorLock);
        return LoadTags(_FileName);
    } catch (...) {
        return WMATAGLIBRARY_ERROR;
    }
}

// Replaces the tag's contents with the file's. The caller holds g_EditorLock.
TW_EDITOR_CALLS int TWMATag::LoadTags(const String& _FileName)
{
    if (!LoadEditorLibrary()) return WMATAGLIBRARY_ERROR_WMVCORE_NOT_FOUND;
    FindCreateEditor();
    Clear();
    // Clear has just emptied FileName. It is set again because SaveToFile compares against it to
    // know whether streams and languages still apply.
    FileName = _FileName;
    if (!rtl::FileExists(_FileName) || !g_CreateEditor) return WMATAGLIBRARY_ERROR_FILE_NOT_FOUND;
    IWMMetadataEditor* editor = nullptr;
    IWMHeaderInfo3* info = nullptr;
    if (Failed(g_CreateEditor(&editor)) || !editor) {
        Finish(editor, info);
        return WMATAGLIBRARY_ERROR_EDITOR_FAILED;
    }
    const std::u16string name = Units(_FileName);
    // A failed Open is reported as corrupt only for a file that begins as ASF; for others the
    // decision falls to the interface and count checks that follow.
    if (Failed(editor->Open(name.c_str())) && StartsAsASF(_FileName)) {
        Finish(editor, info);
        return WMATAGLIBRARY_ERROR_CORRUPT;
    }
    if (Failed(editor->QueryInterface(IID_IWMHeaderInfo3, reinterpret_cast<void**>(&info))) || !info) {
        Finish(editor, info);
        return WMATAGLIBRARY_ERROR_HEADER_INFO_FAILED;
    }
    uint16_t count = 0;
    if (Failed(info->GetAttributeCountEx(0, &count))) {
        Finish(editor, info);
        return WMATAGLIBRARY_ERROR_ATTRIBUTE_COUNT_FAILED;
    }
    // Only the attributes of stream 0 decide this; ones found on other streams do not set Loaded.
    Loaded = count != 0;
    // The file's attributes (stream 0), then those of each stream, each with its language.
    for (uint16_t stream = 0; stream <= LastStream; ++stream) {
        // Stream 0 was counted above. A stream whose count cannot be read is passed over, so gaps
        // in the stream numbers do not end the search.
        if (stream > 0 && Failed(info->GetAttributeCountEx(stream, &count))) continue;
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t nameLen = 0, lang = 0;
            uint32_t valueLen = 0;
            int type = WMT_TYPE_UNKNOWN;
            // The first call passes null buffers to learn the sizes, and the second fills buffers
            // of exactly those sizes.
            info->GetAttributeByIndexEx(stream, i, nullptr, &nameLen, &type, &lang, nullptr, &valueLen);
            std::u16string attrName(nameLen, u'\0');
            std::vector<uint8_t> value(valueLen);
            lang = 0;
            if (Failed(info->GetAttributeByIndexEx(stream, i, attrName.data(), &nameLen, &type, &lang, value.data(), &valueLen)))
                continue;
            // Attributes without data get no frame, so they are absent after a load and are not
            // written back by a save.
            if (valueLen == 0) continue;
            // The length reported for a name can include its terminator; cutting at the first 0
            // unit keeps it out of Name, where it would break every comparison.
            attrName.resize(std::char_traits<char16_t>::length(attrName.c_str()));
            TWMATagFrame* frame = AddFrame(String::fromStdU16String(attrName));
            frame->Format = WMT_ATTR_DATATYPE(type);
            frame->StreamNumber = stream;
            frame->Language = lang;
            // The second call may report fewer bytes than were reserved, and only the reported
            // ones are kept.
            value.resize(valueLen);
            frame->Stream = std::move(value);
            // Scales a stored rating from 0..99 to 0..255 and cuts off the fraction: 99 becomes
            // 255, and 50 becomes 128 (128.78). The number type of the frame is kept.
            if (NormalizeRatingTo255 && frame->Name == String::fromUtf16(g_wszWMSharedUserRating))
                frame->SetAsInteger(int64_t(double(frame->GetAsInteger()) / 99 * 255), frame->Format);
        }
    }
    char16_t codec[128] = {}, description[128] = {};
    // Passed in as the room in units, matching the two 128-unit buffers.
    uint16_t codecLen = 128, descriptionLen = 128;
    int codecType = 0;
    uint16_t codecInfoLen = 0;
    // Asks for codec 0 only, with a null buffer for the codec's own data. On failure both strings
    // stay empty, as Clear left them, and the load still succeeds.
    if (!Failed(info->GetCodecInfo(0, &codecLen, codec, &descriptionLen, description, &codecType, &codecInfoLen, nullptr))) {
        FCodecInfo = String::fromUtf16(codec);
        FCodecDescription = String::fromUtf16(description);
    }
    Finish(editor, info);
    return WMATAGLIBRARY_SUCCESS;
}

namespace {

// Opens the file in a new editor for a write, under the editor's lock: 0, or what the write is refused with
// (the editor and its header closed again).
TW_EDITOR_CALLS int OpenForWrite(const String& FileName, IWMMetadataEditor*& Editor, IWMHeaderInfo3*& Info)
{
    if (!LoadEditorLibrary()) return WMATAGLIBRARY_ERROR_WMVCORE_NOT_FOUND;
    FindCreateEditor();
    int refusal = WMATAGLIBRARY_SUCCESS;
    // A library without the entry point cannot make an editor.
    if (!g_CreateEditor || Failed(g_CreateEditor(&Editor)) || !Editor)
        refusal = WMATAGLIBRARY_ERROR_EDITOR_FAILED;
    else if (Failed(Editor->QueryInterface(IID_IWMHeaderInfo3, reinterpret_cast<void**>(&Info))) || !Info)
        refusal = WMATAGLIBRARY_ERROR_HEADER_INFO_FAILED;
    else if (Failed(Editor->Open(Units(FileName).c_str())) && StartsAsASF(FileName))
        refusal = WMATAGLIBRARY_ERROR_CORRUPT;
    // On refusal both pointers come back null, so the caller can return at once without cleaning
    // up.
    if (refusal != WMATAGLIBRARY_SUCCESS) Finish(Editor, Info);
    return refusal;
}

} // namespace

TW_EDITOR_CALLS int TWMATag::SaveToFile(const String& _FileName)
{
    if (!rtl::FileExists(_FileName)) return WMATAGLIBRARY_ERROR_FILE_NOT_FOUND;
    // Held to the end of the save, so no other load or save can clear the entry point in between.
    const std::lock_guard<std::mutex> lock(g_EditorLock);
    IWMMetadataEditor* editor = nullptr;
    IWMHeaderInfo3* info = nullptr;
    if (const int refusal = OpenForWrite(_FileName, editor, info)) return refusal;
    // The attributes of a stream, or of a language, keep their place only in the file they were read
    // from: another file's streams and language list are its own.
    const bool loadedFile = _FileName == FileName;
    // Removes the old attributes before the frames are added, or they would be there twice. For a
    // file other than the loaded one only stream 0 is emptied.
    for (uint16_t stream = 0; stream <= (loadedFile ? LastStream : 0); ++stream) {
        uint16_t count = 0;
        if (Failed(info->GetAttributeCountEx(stream, &count)) && stream > 0) continue;
        // Goes from the last index down, because a deletion moves the later attributes one place
        // forward. The signed index also ends the loop at once when count is 0.
        for (int i = count - 1; i >= 0; --i) info->DeleteAttribute(stream, uint16_t(i));
    }
    const String picture = String::fromUtf16(g_wszWMPicture);
    uint16_t index = 0;
    for (const auto& frame : Frames) {
        // Pictures wait for the second pass below. Frames of a single stream are skipped when the
        // target is not the loaded file.
        if (frame->Name == picture || (!loadedFile && frame->StreamNumber != 0)) continue;
        std::vector<uint8_t> value = frame->Stream;
        uint32_t length = uint32_t(value.size());
        // The way back from the load's scaling, 255 to 99. It works on a temporary frame, so the
        // tag in memory keeps its 0..255 value.
        if (NormalizeRatingTo255 && frame->Name == String::fromUtf16(g_wszWMSharedUserRating)) {
            TWMATagFrame scaled(this);
            scaled.SetAsInteger(int64_t(double(frame->GetAsInteger()) / 255 * 99), frame->Format);
            value = scaled.Stream;
            length = uint32_t(value.size());
        }
        if (frame->Format == WMT_TYPE_STRING) {
            const std::u16string text = Units(frame->GetAsText());
            value.clear();
            AppendUnits(value, text + u'\0');
            // The length leaves out the terminator, though the buffer holds it: "Abc" fills 8
            // bytes and 6 are passed. An empty text thus has length 0 and is skipped below.
            length = uint32_t(2 * text.size());
        }
        if (length == 0 || frame->Format == WMT_TYPE_UNKNOWN) continue;
        const std::u16string attr = Units(frame->Name);
        info->AddAttribute(frame->StreamNumber, attr.c_str(), &index, frame->Format, loadedFile ? frame->Language : 0,
                           value.data(), length);
    }
    // Pictures are written after the other attributes. The loop goes by index because
    // ValidatePictureFrame takes one.
    for (int i = 0; i < Count(); ++i) {
        const TWMATagFrame& frame = *Frames[size_t(i)];
        if (frame.Name != picture || (!loadedFile && frame.StreamNumber != 0)) continue;
        // Rebuilds the value so that the addresses in its head point into the buffer passed on the
        // next lines. It changes the Stream of the same frame object, so the reference above stays
        // valid.
        ValidatePictureFrame(i);
        if (!frame.Stream.empty())
            info->AddAttribute(frame.StreamNumber, g_wszWMPicture, &index, WMT_TYPE_BINARY, loadedFile ? frame.Language : 0,
                               frame.Stream.data(), uint32_t(frame.Stream.size()));
    }
    // The result is kept until Finish has closed the editor, and it alone decides between success
    // and error here.
    const HRESULT flushed = editor->Flush();
    Finish(editor, info);
    return Failed(flushed) ? WMATAGLIBRARY_ERROR : WMATAGLIBRARY_SUCCESS;
}

// Tells in advance whether a save would be refused, by opening the file as SaveToFile does and
// closing it without changing attributes or flushing. Exceptions become the general error code.
int WMATagRefusal(const String& FileName)
{
    try {
        // A file that does not exist is not treated as refused; SaveToFile reports that case
        // itself.
        if (!rtl::FileExists(FileName)) return WMATAGLIBRARY_SUCCESS;
        const std::lock_guard<std::mutex> lock(g_EditorLock);
        IWMMetadataEditor* editor = nullptr;
        IWMHeaderInfo3* info = nullptr;
        const int refusal = OpenForWrite(FileName, editor, info);
        // After a refusal the pointers are already null, and this call then has nothing to
        // release.
        Finish(editor, info);
        return refusal;
    } catch (...) {
        return WMATAGLIBRARY_ERROR;
    }
}

int64_t TWMATag::CalculateTagSize() const
{
    int64_t size = 0;
    // Counts two bytes for each UTF-16 unit of the name, the stored bytes and a fixed 7 per frame:
    // "Title" holding "Ab" with its terminator is 10 + 6 + 7 = 23.
    for (const auto& f : Frames) size += 2 * f->Name.size() + int64_t(f->Stream.size()) + 7;
    return size;
}

TWMATagFrame* TWMATag::AddFrame(const String& Name)
{
    // Grows in steps of 256. Reallocation moves the owning pointers, not the frames, so a
    // TWMATagFrame pointer from an earlier call remains usable.
    if (Frames.size() == Frames.capacity()) Frames.reserve(Frames.capacity() + 256);
    return AppendNamedItem(Frames, this, Name);
}

bool TWMATag::DeleteFrame(int Index) { return DeleteItemAt(Frames, Index); }

String TWMATag::ReadFrameByNameAsText(const String& Name) const
{
    // The first match wins, ignoring case. After a load the attributes of stream 0 come first, so
    // they take precedence over a stream's attribute of the same name.
    for (const auto& f : Frames)
        if (rtl::SameText(f->Name, Name))
            return f->Format == WMT_TYPE_STRING ? f->GetAsText() : String::number(f->GetAsInteger());
    return {};
}

int64_t TWMATag::ReadAsInteger(const String& Name) const
{
    for (const auto& f : Frames)
        if (rtl::SameText(f->Name, Name)) return f->GetAsInteger();
    return 0;
}

// Changes only the first frame of that name. An empty text means removal, and removing a name that
// is not there counts as success.
bool TWMATag::SetTextFrameText(const String& Name, const String& Text)
{
    for (int i = 0; i < Count(); ++i) {
        if (!rtl::SameText(Frames[size_t(i)]->Name, Name)) continue;
        if (Text.isEmpty()) return DeleteFrame(i);
        // The frame becomes a string whatever type it had, but keeps its stream number and
        // language.
        return Frames[size_t(i)]->SetAsText(Text);
    }
    return Text.isEmpty() || AddFrame(Name)->SetAsText(Text);
}

void TWMATag::DeleteAllCoverArts()
{
    // Compares the name exactly, as SaveToFile does for pictures, unlike the lookups above that
    // ignore case.
    DeleteItemsWhere(Frames, [](const TWMATagFrame& f) { return f.Name == String::fromUtf16(g_wszWMPicture); });
}

int TWMATag::AddCoverArtFrame(rtl::TStream& PictureStream, const String& MIMEType, uint8_t PictureType,
                              const String& Description)
{
    AddFrame(String::fromUtf16(g_wszWMPicture));
    const int index = Count() - 1;
    // The frame is added first because SetCoverArtFrame works on an existing index; on failure it
    // is removed again and -1 is returned.
    if (SetCoverArtFrame(index, &PictureStream, MIMEType, PictureType, Description)) return index;
    DeleteFrame(index);
    return -1;
}

// Builds the complete picture value in a local buffer and hands it to the frame at the end, so a
// failure or exception before that leaves the frame as it was. A null PictureStream gives a
// picture of 0 bytes.
bool TWMATag::SetCoverArtFrame(int Index, rtl::TStream* PictureStream, const String& MIMEType, uint8_t PictureType,
                               const String& Description)
{
    if (Index < 0 || Index >= Count()) return false;
    try {
        TWMATagFrame& frame = *Frames[size_t(Index)];
        const int64_t size = PictureStream ? PictureStream->Size() : 0;
        // The head stores the length in 32 bits, so a larger picture cannot be described.
        if (size < 0 || size > 0xFFFFFFFFLL) return false;
        const std::u16string mime = Units(MIMEType), description = Units(Description);
        std::vector<uint8_t> v(PictureHead, 0);
        v[8] = PictureType;
        const uint32_t length = uint32_t(size);
        std::memcpy(&v[17], &length, 4);
        AppendUnits(v, mime + u'\0');
        AppendUnits(v, description + u'\0');
        const size_t dataAt = v.size();
        // The buffer reaches its final size here, before any address is taken; a later resize
        // could move it and leave the addresses pointing at freed memory.
        v.resize(dataAt + size_t(size));
        if (PictureStream) {
            // The whole stream is read from its start, wherever the caller left its position.
            PictureStream->SetPosition(0);
            PictureStream->ReadBuffer(v.data() + dataAt, size);
        }
        // With "image/png" and no description the MIME type starts at 29, the description at 29 +
        // 2 * 10 = 49 and the data at 49 + 2 = 51.
        const size_t mimeAt = PictureHead, descriptionAt = mimeAt + 2 * (mime.size() + 1);
        PutAddress(v, 0, v.data() + mimeAt);
        PutAddress(v, 9, v.data() + descriptionAt);
        PutAddress(v, 21, v.data() + descriptionAt + 2 * (description.size() + 1));
        frame.Format = WMT_TYPE_BINARY;
        frame.Stream = std::move(v); // the buffer moves with its addresses
        return true;
    } catch (...) {
        return false;
    }
}

// Reads the texts and data by their order behind the head and does not follow the stored
// addresses. MIMEType and Description are cleared first, but PictureType can already be set when a
// later check fails.
bool TWMATag::GetCoverArtFromFrame(int Index, rtl::TStream& PictureStream, String& MIMEType, uint8_t& PictureType,
                                   String& Description)
{
    MIMEType.clear();
    Description.clear();
    if (Index < 0 || Index >= Count()) return false;
    const TWMATagFrame& frame = *Frames[size_t(Index)];
    const auto& v = frame.Stream;
    if (frame.Format != WMT_TYPE_BINARY || v.size() < PictureHead) return false;
    PictureType = v[8];
    uint32_t length = 0;
    std::memcpy(&length, &v[17], 4);
    size_t at = PictureHead;
    // Each call moves at past the terminator, so after both it is the offset of the picture data.
    if (!ReadTextZ(v, at, MIMEType) || !ReadTextZ(v, at, Description)) return false;
    // The length comes from the file: it must lie within the value.
    if (length > v.size() - at) return false;
    try {
        // Writes at the stream's current position without emptying it, then rewinds it for the
        // caller.
        PictureStream.WriteBuffer(v.data() + at, length);
        PictureStream.SetPosition(0);
    } catch (...) {
        return false;
    }
    return true;
}

bool TWMATag::ValidatePictureFrame(int Index)
{
    rtl::TMemoryStream picture;
    String mime, description;
    uint8_t type = 0;
    // Takes the picture apart and builds it again in a new buffer with matching addresses. When it
    // cannot be taken apart the result is false and the frame is left alone.
    return GetCoverArtFromFrame(Index, picture, mime, type, description) &&
           SetCoverArtFrame(Index, &picture, mime, type, description);
}

// The attribute counts units of 100 nanoseconds, so this gives milliseconds: 1800000000 becomes
// 180000, three minutes.
int64_t TWMATag::GetDuration() const { return ReadAsInteger(String::fromUtf16(g_wszWMDuration)) / 10000; }
int64_t TWMATag::GetNumberOfFrames() const { return ReadAsInteger(String::fromUtf16(g_wszWMNumberOfFrames)); }

int TWMATag::GetBitRate() const
{
    const int64_t bits = ReadAsInteger(String::fromUtf16(g_wszWMBitrate));
    int64_t kbit = bits / 1000;
    const int64_t rest = bits % 1000;
    // Rounds to the nearest kbit/s, with an exact half going to the even number: 128500 gives 128
    // and 129500 gives 130.
    if (rest > 500 || (rest == 500 && (kbit & 1))) ++kbit;
    return int(kbit);
}

namespace {

// A missing attribute reads as 0 and so as false, which cannot be told apart from one stored as
// false.
bool Flag(const TWMATag& Tag, const char16_t* Name) { return Tag.ReadAsInteger(String::fromUtf16(Name)) > 0; }

} // namespace

bool TWMATag::GetSeekable() const { return Flag(*this, g_wszWMSeekable); }
bool TWMATag::GetStridable() const { return Flag(*this, g_wszWMStridable); }
bool TWMATag::GetBroadcast() const { return Flag(*this, g_wszWMBroadcast); }
bool TWMATag::GetIsProtected() const { return Flag(*this, g_wszWMIsProtected); }
bool TWMATag::GetIsTrusted() const { return Flag(*this, g_wszWMIsTrusted); }
String TWMATag::GetSignatureName() const { return ReadFrameByNameAsText(String::fromUtf16(g_wszWMSignatureName)); }
bool TWMATag::GetHasAudio() const { return Flag(*this, g_wszWMHasAudio); }
bool TWMATag::GetHasImage() const { return Flag(*this, g_wszWMHasImage); }
bool TWMATag::GetHasScript() const { return Flag(*this, g_wszWMHasScript); }
bool TWMATag::GetHasVideo() const { return Flag(*this, g_wszWMHasVideo); }
int64_t TWMATag::GetCurrentBitrate() const { return ReadAsInteger(String::fromUtf16(g_wszWMCurrentBitrate)); }
int64_t TWMATag::GetOptimalBitrate() const { return ReadAsInteger(String::fromUtf16(g_wszWMOptimalBitrate)); }
bool TWMATag::GetHasAttachedImages() const { return Flag(*this, g_wszWMHasAttachedImages); }
bool TWMATag::GetCanSkipBackward() const { return Flag(*this, g_wszWMCanSkipBackward); }
bool TWMATag::GetCanSkipForward() const { return Flag(*this, g_wszWMCanSkipForward); }
bool TWMATag::GetHasArbitraryDataStream() const { return Flag(*this, g_wszWMHasArbitraryDataStream); }
bool TWMATag::GetHasFileTransferStream() const { return Flag(*this, g_wszWMHasFileTransferStream); }
bool TWMATag::GetContainerFormat() const { return Flag(*this, g_wszWMContainerFormat); }

} // namespace tags
