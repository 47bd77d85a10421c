// tags/Tags.cpp: the tag front's entries and pictures, loading with the priority merge, the ID3
// converters and writers, deleting an entry from every format, and saving in the suitable formats.
#include "tags/Tags.h"

#include "tags/BufferedStream.h"
#include "tags/MPEGplus.h"
#include "tags/TagAPEv2.h"
#include "tags/TagFlac.h"
#include "tags/TagID3v1.h"
#include "tags/TagID3v2.h"
#include "tags/TagMP4.h"
#include "tags/TagOggVorbisAndOpus.h"
#include "tags/TagWAV.h"
#include "tags/TagWMA.h"
#include "tags/TagsConvert.h"
#include "tags/WAVPackfile.h"

#include "rtl/Files.h"
#include "rtl/SysUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace tags {

// Highest priority first. LoadTags walks it from the back, so FLAC is merged last and its values
// win. WalkPriority also starts at the back but stops at the first answer, so for audio attributes
// WAV is asked before ID3v2. ttNone fills the last place and is passed over by both.
const TTagPriority TagLoadPriorityDefault = {ttFlac, ttOpusVorbis, ttMP4, ttWMA, ttID3v2, ttAPEv2, ttWAV, ttID3v1, ttNone};

namespace {

// Unit-wide defaults copied into every new front.
constexpr bool UpperCaseFieldNamesToWriteDefault = true;
// In bytes, and shared by the FLAC, ID3v2, MP4 and Ogg writers. The constructor hands it to each
// format object.
constexpr uint32_t PaddingToWriteDefault = 4096;
constexpr bool ParseOggPlayTimeDefault = false;
constexpr bool MP4KeepPaddingDefault = true;
// While this and the Musepack switch are off, LoadFromFile creates neither holder, and
// TSourceAudioAttributes answers from the tag formats alone.
constexpr bool ParseWavPackAudioAttributesDefault = false;
constexpr bool ParseMusePackAudioAttributesDefault = false;
constexpr bool ParseAudioAttributesDefault = true;
constexpr bool ParseCoverArtsDefault = true;

// Add enlarges the list by this many places at a time, and DeleteAllTags leaves this many
// reserved.
constexpr int TagListStep = 256;
constexpr int CoverArtListStep = 128;

// Finds an object by its address and not by its name, because several entries may share one name.
// Gives -1 for an object that is not in the list.
template <class T>
int IndexOfObject(const std::vector<std::unique_ptr<T>>& List, const T* Item)
{
    for (size_t i = 0; i < List.size(); ++i)
        if (List[i].get() == Item) return int(i);
    return -1;
}

} // namespace

// The one rule for comparing names. The hashed lookups in this unit use rtl::UpperCase keys
// instead, so both have to fold letters alike, or a name found one way would be missed the other
// way.
bool SameTagName(const String& A, const String& B)
{
    // An empty name equals only another empty name. Deciding this first keeps SameText from seeing
    // an empty operand.
    if (A.isEmpty() || B.isEmpty()) return A.isEmpty() && B.isEmpty();
    return rtl::SameText(A, B);
}

// ---- entries and pictures --------------------------------------------------------------------------

int TTag::GetIndex() const { return Parent ? IndexOfObject(Parent->Tags, this) : -1; }

// Destroys this very object, since the parent's list owns it. Nothing may touch the entry after
// the call, and it needs a Parent. The format tags keep their copy; TTags::Delete removes it there
// too.
void TTag::Remove() { Parent->Remove(GetIndex()); }

// The stream exists from the start, so loaders can write into *Stream without a check.
TCoverArt::TCoverArt(TTags* AParent) : Stream(std::make_unique<rtl::TMemoryStream>()), Parent(AParent) {}
TCoverArt::~TCoverArt() = default;

int TCoverArt::GetIndex() const { return Parent ? IndexOfObject(Parent->CoverArts, this) : -1; }

// Creates every format object once and keeps it for the life of the front. A new load only clears
// them, so the rest of the unit dereferences these pointers without testing for null.
TTags::TTags()
    : APEv2Tag(std::make_unique<TAPEv2Tag>()), FlacTag(std::make_unique<TFlacTag>()),
      ID3v1Tag(std::make_unique<TID3v1Tag>()), ID3v2Tag(std::make_unique<TID3v2Tag>()),
      MP4Tag(std::make_unique<TMP4Tag>()), OggVorbisAndOpusTag(std::make_unique<TOpusTag>()),
      WAVTag(std::make_unique<TWAVTag>()), WMATag(std::make_unique<TWMATag>()),
      SourceAudioAttributes(std::make_unique<TSourceAudioAttributes>(this))
{
    // Has to follow the initializer list, because it calls into every format object. The settings
    // come after it, and as Clear resets none of the front's own, they stay in force from one load
    // to the next.
    Clear();
    UpperCaseFieldNamesToWrite = UpperCaseFieldNamesToWriteDefault;
    FlacTag->PaddingSizeToWrite = PaddingToWriteDefault;
    ID3v2Tag->PaddingToWrite = PaddingToWriteDefault;
    MP4Tag->PaddingToWrite = PaddingToWriteDefault;
    OggVorbisAndOpusTag->PaddingSizeToWrite = PaddingToWriteDefault;
    OggVorbisAndOpusTag->ParsePlayTime = ParseOggPlayTimeDefault;
    MP4KeepPadding = MP4KeepPaddingDefault;
    ParseWavPackAudioAttributes = ParseWavPackAudioAttributesDefault;
    ParseMusePackAudioAttributes = ParseMusePackAudioAttributesDefault;
    ParseAudioAttributes = ParseAudioAttributesDefault;
    ParseCoverArts = ParseCoverArtsDefault;
    TagLoadPriority = TagLoadPriorityDefault;
}

TTags::~TTags() { Clear(); }

// Appends without looking for an entry of the same name, which is how several artists or genres
// are held. The returned pointer stays good while the list grows, because each entry has its own
// allocation, and ends with the entry's removal.
TTag* TTags::Add(const String& Name)
{
    try {
        // Grows by a fixed step: a full list of 256 gets room for 512, then for 768.
        if (Tags.size() == Tags.capacity()) Tags.reserve(Tags.capacity() + TagListStep);
        Tags.push_back(std::make_unique<TTag>(this));
        Tags.back()->Name = Name;
        return Tags.back().get();
    } catch (...) {
        // A failed allocation becomes a null result here. SetTag turns that into -1.
        return nullptr;
    }
}

TCoverArt* TTags::AddCoverArt(const String& Name)
{
    try {
        CoverArts.push_back(std::make_unique<TCoverArt>(this));
        TCoverArt* art = CoverArts.back().get();
        art->Name = Name;
        // A placeholder that stands until a loader or the caller sets a description.
        art->Description = u"No description"_s;
        return art;
    } catch (...) {
        return nullptr;
    }
}

// Gives the index of the first entry of the name, not a truth value. 0 is a hit, so the result
// must be tested with < 0 or >= 0.
int TTags::Exists(const String& Name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameTagName(Tags[size_t(i)]->Name, Name)) return i;
    return -1;
}

// Counts repeated values too, unlike GetMultipleList, which lists each distinct value once.
int TTags::TypeCount(const String& Name) const
{
    int n = 0;
    for (const auto& tag : Tags)
        if (SameTagName(tag->Name, Name)) ++n;
    return n;
}

// Reads the first entry of the name, so the order of the list matters; PutReadContentFirst relies
// on that. A missing entry and one with an empty value both give an empty string.
String TTags::GetTag(const String& Name) const
{
    const int i = Exists(Name);
    return i < 0 ? String() : Tags[size_t(i)]->Value;
}

// Changes only the first entry of the name and leaves further ones alone. The format tags are not
// touched here. Returns the entry's index, or -1 if a new one could not be made.
int TTags::SetTag(const String& Name, const String& Text)
{
    int i = Exists(Name);
    if (i < 0) {
        TTag* tag = Add(Name);
        if (!tag) return -1;
        // Add appends, so the new entry is the last one.
        i = Count() - 1;
    }
    Tags[size_t(i)]->Value = Text;
    return i;
}

// Takes the entry out of the front's list only. The format tags still hold it, which is what
// separates this from Delete.
bool TTags::Remove(int Index)
{
    if (Index < 0 || Index >= Count()) return false;
    Tags.erase(Tags.begin() + Index);
    return true;
}

void TTags::DeleteAllTags()
{
    while (!Tags.empty()) Tags.pop_back();
    // Gives back the memory of a file with very many entries before the usual 256 places are
    // reserved again.
    Tags.shrink_to_fit();
    Tags.reserve(TagListStep);
}

void TTags::DeleteAllCoverArts()
{
    for (auto& art : CoverArts) art.reset();
    CoverArts.clear();
    CoverArts.shrink_to_fit();
    CoverArts.reserve(CoverArtListStep);
}

// Drops everything that came from a file, in the front and in every format object. The parse
// switches, the padding sizes and TagLoadPriority are settings and stay.
void TTags::Clear()
{
    DeleteAllTags();
    DeleteAllCoverArts();
    APEv2Tag->Clear();
    FlacTag->Clear();
    ID3v1Tag->Clear();
    ID3v2Tag->Clear();
    MP4Tag->Clear();
    OggVorbisAndOpusTag->Clear();
    WAVTag->Clear();
    WMATag->Clear();
    // The attribute getters test these two holders before anything else, so one left from an
    // earlier file would answer for the next.
    SourceAudioAttributes->WAVPackAttributes.reset();
    SourceAudioAttributes->MusePackAttributes.reset();
    FileName.clear();
    LoadedYear.clear();
    AIFFTextEntries.clear();
    Loaded = false;
}

bool TTags::ItemAlreadyOnList(const rtl::TStrings& List, const String& Item) const
{
    for (int i = 0; i < List.Count(); ++i)
        if (SameTagName(List[i], Item)) return true;
    return false;
}

namespace {

// Adds Value unless Seen holds it already, compared as the name rule compares (ASCII letters folded).
bool FirstOccurrence(QSet<String>& Seen, const String& Value) { return InsertNew(Seen, rtl::UpperCase(Value)); }

} // namespace

// Lists the distinct values of a name in the order of the entries. Values that differ only in the
// case of ASCII letters count as one, and the first spelling stays: "Rock", "ROCK", "Pop" gives
// "Rock", "Pop".
void TTags::GetMultipleList(const String& Name, rtl::TStrings& List) const
{
    List.Clear();
    QSet<String> seen;
    for (const auto& tag : Tags)
        if (SameTagName(tag->Name, Name) && FirstOccurrence(seen, tag->Value)) List.Add(tag->Value);
}

// Gathers for all names in one walk what TypeCount and GetMultipleList find for one name by
// walking the whole list. With entries GENRE=Rock, Artist=X, genre=rock, the key GENRE gets Count
// 2, LastIndex 2 and the single value "Rock".
QHash<String, TTags::TNameValues> TTags::ValuesByName() const
{
    QHash<String, TNameValues> names;
    QHash<String, QSet<String>> seen;
    names.reserve(Count());
    for (int i = 0; i < Count(); ++i) {
        const TTag& entry = *Tags[size_t(i)];
        const String key = rtl::UpperCase(entry.Name);
        // This reference holds only until the next insertion into the hash, so it is fetched
        // afresh in each pass. The hash of seen values is a separate object and does not disturb
        // it.
        TNameValues& name = names[key];
        ++name.Count;
        name.LastIndex = i;
        if (FirstOccurrence(seen[key], entry.Value)) name.Values << entry.Value;
    }
    return names;
}

// Judges a picture by its leading bytes, whatever its MIME type claims. Whenever bytes were read,
// the stream is left at its start and not at its former position.
TTagPictureFormat TTags::PictureStreamType(rtl::TStream* PictureStream)
{
    if (!PictureStream) return tpfUnknown;
    TTagPictureFormat result = tpfUnknown;
    try {
        if (PictureStream->Size() == 0) return tpfUnknown;
        uint8_t b[4] = {};
        PictureStream->SetPosition(0);
        // Two bytes settle four formats: "GI", "BM", 0x89 with "P", and 0xFF 0xD8. A stream of a
        // single byte falls through as unknown.
        if (PictureStream->Read(b, 2) == 2) {
            if (b[0] == 'G' && b[1] == 'I') result = tpfGIF;
            else if (b[0] == 'B' && b[1] == 'M') result = tpfBMP;
            else if (b[0] == 0x89 && b[1] == 'P') result = tpfPNG;
            else if (b[0] == 0xFF && b[1] == 0xD8) result = tpfJPEG;
        }
        // TIFF needs four bytes, because its first two only give the byte order: "II" is followed
        // by 42 as 2A 00 and "MM" by 42 as 00 2A.
        if (result == tpfUnknown) {
            PictureStream->SetPosition(0);
            if (PictureStream->Read(b, 4) == 4 &&
                ((b[0] == 'I' && b[1] == 'I' && b[2] == 0x2A && b[3] == 0) ||
                 (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 0x2A)))
                result = tpfTIFF;
        }
        // Rewound so that whoever copies the picture next gets all of it.
        PictureStream->SetPosition(0);
    } catch (...) {
        // The stream may be what failed, so the rewind gets its own guard, and the function
        // reports an unknown format instead of throwing.
        try { PictureStream->SetPosition(0); } catch (...) {}
        return tpfUnknown;
    }
    return result;
}

// Adds up the formats that were loaded and leaves the others out. An ID3v1 tag has a fixed length
// of 128 bytes; the other formats report or work out their own.
int64_t TTags::Size() const
{
    int64_t size = 0;
    if (APEv2Tag->Loaded) size += APEv2Tag->CalculateTagSize();
    if (FlacTag->Loaded) size += FlacTag->CalculateTagSize(true);
    if (ID3v1Tag->Loaded) size += 128;
    if (ID3v2Tag->Loaded) size += ID3v2Tag->Size;
    if (MP4Tag->FLoaded) size += MP4Tag->CalculateSize();
    if (OggVorbisAndOpusTag->Loaded) size += OggVorbisAndOpusTag->CalculateTagSize(true);
    if (WAVTag->Loaded) size += WAVTag->Size;
    if (WMATag->Loaded) size += WMATag->CalculateTagSize();
    return size;
}

// Returns a set of bits, one per format, and 0 if neither applies. Only ID3v2 and FLAC can appear
// in it.
TTagTypes TTags::UnwalkedTags() const
{
    TTagTypes types = 0;
    if (ID3v2Tag->Unwalked()) types |= TagTypeBit(ttID3v2);
    if (FlacTag->FUnwalked) types |= TagTypeBit(ttFlac);
    return types;
}

// ---- loading ---------------------------------------------------------------------------------------

int TTags::LoadFromFile(const String& AFileName)
{
    // Done before the file is even looked for, so a failed load leaves an empty front and not the
    // previous file's tags.
    Clear();
    Loaded = false;
    if (!rtl::FileExists(AFileName)) return trcOpeningFile;
    const String ext = rtl::UpperCase(rtl::ExtractFileExt(AFileName));

    // A reader that fails counts as finding nothing of its format; the next format is read regardless.
    auto guarded = [](const std::function<void()>& Read) {
        try {
            Read();
        } catch (...) {
        }
    };
    // The readers share one opening of the file, read at explicit offsets; where it cannot be opened so,
    // each tries by itself.
    std::unique_ptr<rtl::TFileStream> opened;
    // Made from the stream above, so it must go first. Declared after it, it is destroyed before
    // it on every way out, and the explicit resets below keep the same order. Null means each
    // reader gets the file name instead.
    std::unique_ptr<TPositionedFile> file;
    try {
        opened = std::make_unique<rtl::TFileStream>(AFileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        file = TPositionedFile::Of(*opened, true);
    } catch (const std::exception&) {
    }
    // Each reader expects to begin at offset 0, while the one before it may have stopped anywhere.
    // May only be called while the shared file exists; the conditional expressions below see to
    // that.
    auto atStart = [&file]() -> rtl::TStream& {
        file->SetPosition(0);
        return *file;
    };
    guarded([&] { file ? APEv2Tag->LoadFromOpenFile(AFileName, atStart()) : APEv2Tag->LoadFromFile(AFileName); });
    guarded([&] { file ? FlacTag->LoadFromOpenFile(AFileName, atStart(), true) : FlacTag->LoadFromFile(AFileName, true); });
    guarded([&] { file ? ID3v1Tag->LoadFromOpenFile(AFileName, atStart()) : ID3v1Tag->LoadFromFile(AFileName); });
    // The switches are handed over ahead of the read, since the reader acts on them while it
    // parses.
    ID3v2Tag->ParseAudioAttributes = ParseAudioAttributes;
    ID3v2Tag->ParseCoverArts = ParseCoverArts;
    guarded([&] {
        file ? ID3v2Tag->LoadFromOpenFile(AFileName, atStart(), true) : ID3v2Tag->LoadFromFile(AFileName, true);
        // ID3v2 applies unsynchronisation after compression when a frame is written, so reading
        // undoes it first. Decompressing earlier would feed the inserted zero bytes to the
        // decompressor. All three steps share the guard, so a failed read skips them.
        ID3v2Tag->RemoveUnsynchronisationOnAllFrames();
        ID3v2Tag->DeCompressAllFrames();
        ID3v2Tag->NoteFramesTakingIn();
    });
    MP4Tag->ParseCoverArts = ParseCoverArts;
    guarded([&] { file ? MP4Tag->LoadFromOpenFile(atStart()) : MP4Tag->LoadFromFile(AFileName); });
    guarded([&] {
        file ? OggVorbisAndOpusTag->LoadFromOpenFile(AFileName, atStart()) : OggVorbisAndOpusTag->LoadFromFile(AFileName);
    });
    guarded([&] { file ? WAVTag->LoadFromOpenFile(AFileName, atStart()) : WAVTag->LoadFromFile(AFileName); });
    // Only an AIFF file has text chunks: the form's head, read here, spares every other file an opening.
    bool aiff = !file;
    if (file) {
        char head[12] = {};
        // An IFF form has "FORM" at offset 0, its length at 4 and its kind at 8, hence the twelve
        // bytes. Without the shared opening the answer stays true, and LoadAIFFTextChunks checks
        // the head itself.
        aiff = atStart().Read(head, 12) == 12 && std::memcmp(head, "FORM", 4) == 0 &&
               (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0);
    }
    file.reset();   // the readers below open the file their own way
    opened.reset();
    // Runs only when no ID3v2 tag was found. A file with one leaves the WMA object as Clear left
    // it.
    if (!ID3v2Tag->Loaded) guarded([&] { WMATag->LoadFromFile(AFileName); });

    if (ParseWavPackAudioAttributes && ext == u".WV"_s) {
        auto& holder = SourceAudioAttributes->WAVPackAttributes;
        holder = std::make_unique<TWAVPackfile>();
        // Needs the size of the APEv2 tag, so it has to run after that reader.
        holder->LoadFromFile(AFileName, APEv2Tag->Size);
        // Dropping an invalid result lets the attribute getters fall back to the tag formats
        // instead of reporting its values.
        if (!holder->FValid) holder.reset();
    }
    if (ParseMusePackAudioAttributes && ext == u".MPC"_s) {
        auto& holder = SourceAudioAttributes->MusePackAttributes;
        holder = std::make_unique<TMPEGplus>();
        // Gets the bytes taken up by tags ahead of the audio and behind it. An APEv2 tag of 1000
        // bytes followed by an ID3v1 tag gives 1128 for the end.
        holder->LoadFromFile(AFileName, ID3v2Tag->Size, int64_t(APEv2Tag->Size) + (ID3v1Tag->Loaded ? 128 : 0));
        if (!holder->FValid) holder.reset();
    }

    FileName = AFileName;
    Loaded = APEv2Tag->Loaded || FlacTag->Loaded || ID3v1Tag->Loaded || ID3v2Tag->Loaded || MP4Tag->FLoaded ||
             OggVorbisAndOpusTag->Loaded || WMATag->Loaded || WAVTag->Loaded;
    LoadTags();
    // Must follow LoadTags: a text chunk gives way to a field that the other formats supplied, so
    // their entries have to be in the list already.
    if (aiff) LoadAIFFTextChunks(AFileName);
    // A file whose only metadata are text chunks counts as loaded too.
    Loaded = Loaded || !AIFFTextEntries.isEmpty();
    // Keeps the year as it was read, so that it can be compared with the entry later.
    LoadedYear = GetTag(u"YEAR"_s);
    // Only a file of several formats needs to tell later which names a save changed.
    const int formats = int(APEv2Tag->Loaded) + int(FlacTag->Loaded) + int(ID3v1Tag->Loaded) + int(ID3v2Tag->Loaded) +
                        int(MP4Tag->FLoaded) + int(OggVorbisAndOpusTag->Loaded) + int(WMATag->Loaded) + int(WAVTag->Loaded);
    LoadedEntries = formats > 1 ? EntriesByName() : QHash<String, QStringList>();
    LoadedCovers = formats > 1 ? CoverFingerprints() : QStringList();
    // Success means the file was there and was searched. Whether any tag was found is told by
    // Loaded.
    return trcSuccess;
}

// Merges the loaded formats into the one list. A format replaces the names it holds and leaves the
// rest: if ID3v1 gives a title and a comment and ID3v2 only a title, the list ends with the ID3v2
// title and the ID3v1 comment.
void TTags::LoadTags()
{
    // Lowest priority first, so that the formats converted later win name by name.
    for (int i = int(TagLoadPriority.size()) - 1; i >= 0; --i) {
        switch (TagLoadPriority[size_t(i)]) {
        case ttID3v1: if (ID3v1Tag->Loaded) LoadID3v1Tags(); break;
        case ttWAV: if (WAVTag->Loaded) LoadWAVTags(); break;
        case ttAPEv2: if (APEv2Tag->Loaded) LoadAPEv2Tags(); break;
        case ttOpusVorbis: if (OggVorbisAndOpusTag->Loaded) LoadOggVorbisAndOpusTags(); break;
        case ttWMA: if (WMATag->Loaded) LoadWMATags(); break;
        case ttMP4: if (MP4Tag->FLoaded) LoadMP4Tags(); break;
        case ttID3v2: if (ID3v2Tag->Loaded) LoadID3v2Tags(); break;
        case ttFlac: if (FlacTag->Loaded) LoadFlacTags(); break;
        default: break;
        }
    }
}

// The text chunks of an AIFF file, read as ffmpeg reads them (its muxer writes them): the title, the
// author, the copyright and each annotation as a comment. A field the file's ID3 chunk holds wins.
void TTags::LoadAIFFTextChunks(const String& AFileName)
{
    AIFFTextEntries.clear();
    // Opened by its bytes: a name that is not UTF-8 is no other file's.
    const int fd = ::open(rtl::Native(AFileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    // Closes the descriptor on each of the returns below. Declared before the stream that uses it,
    // so it is destroyed after it.
    const struct TClose {
        int Fd;
        ~TClose() { ::close(Fd); }
    } closer{fd};
    rtl::THandleStream file(fd);
    const int64_t fileSize = file.Size();
    // The result is as long as what was really read, so callers notice the end of the file by the
    // size. A negative count from a failed read becomes an empty array.
    const auto read = [&file](int64_t Count) {
        QByteArray bytes(qsizetype(Count), '\0');
        bytes.resize(qsizetype(std::max<int64_t>(file.Read(bytes.data(), Count), 0)));
        return bytes;
    };
    const QByteArray head = read(12);
    // Checked here as well, because the caller passes any file along when its own shared opening
    // failed.
    if (head.size() < 12 || !head.startsWith("FORM") || (head.mid(8) != "AIFF" && head.mid(8) != "AIFC")) return;
    static const std::pair<const char*, const char16_t*> Names[] = {
        {"NAME", u"TITLE"}, {"AUTH", u"ARTIST"}, {"(c) ", u"COPYRIGHT"}, {"ANNO", u"COMMENT"}};
    std::vector<std::pair<String, String>> found;
    // A chunk head takes 8 bytes, four for the ID and four for the length, so a shorter rest
    // cannot hold another chunk.
    while (fileSize - file.Position() >= 8) {
        const QByteArray chunk = read(8);
        if (chunk.size() < 8) break;
        const auto* size = reinterpret_cast<const uint8_t*>(chunk.constData() + 4);
        // The length is big-endian. The bytes are widened to unsigned before shifting, because a
        // first byte of 0x80 or more would overflow a signed int, and the 64-bit result keeps
        // lengths above 2 GiB positive.
        const int64_t length = int64_t(uint32_t(size[0]) << 24 | uint32_t(size[1]) << 16 | uint32_t(size[2]) << 8 | size[3]);
        // Chunks start at even offsets: a length of 5 is followed by one pad byte, so the next
        // chunk lies 6 bytes on. The pad byte is not counted in the length.
        const int64_t next = file.Position() + length + (length & 1);
        const auto name = std::find_if(std::begin(Names), std::end(Names), [&](const auto& N) { return chunk.startsWith(N.first); });
        // The length comes from the file and can claim up to 4 GiB. Text above 64 KiB, or longer
        // than what is left, is stepped over before any buffer of that size is allocated.
        if (name != std::end(Names) && length <= 65536 && length <= fileSize - file.Position()) {
            QByteArray text = read(length);
            while (text.endsWith('\0')) text.chop(1);
            String value = String::fromUtf8(text);
            // Bytes that are no valid UTF-8 decode to the replacement character, and then the text
            // is read as Latin-1 instead. A lone E9 becomes "é" that way.
            if (value.contains(QChar::ReplacementCharacter)) value = String::fromLatin1(text);
            if (!value.trimmed().isEmpty()) found.emplace_back(String::fromUtf16(name->second), value);
        }
        // Stops at a chunk that runs past the end. An odd last chunk without its pad byte also
        // ends here, but its text has already been collected.
        if (next > fileSize || file.Seek(next, rtl::soBeginning) != next) break;
    }
    // A snapshot of the names before any chunk is added. Several annotations can therefore all
    // become comments, since the first does not block the second.
    QSet<String> held;
    for (const auto& entry : Tags) held.insert(rtl::UpperCase(entry->Name));
    for (const auto& [name, value] : found) {
        String entry = name;
        // An author beside another artist in the ID3 chunk is no second artist but ffmpeg's "author": kept so.
        if (held.contains(name)) {
            const String& text = value;
            // True only for an artist whose exact value is not among the present ones. The same
            // artist in both places is skipped, as is any other field already held.
            const bool another = name == u"ARTIST"_s && std::none_of(Tags.begin(), Tags.end(), [&text](const auto& Entry) {
                return SameTagName(Entry->Name, u"ARTIST"_s) && Entry->Value == text;
            });
            if (!another) continue;
            entry = u"AUTHOR"_s;
        }
        Add(entry)->Value = value;
        // Records name and value joined by a zero character, so that different splits of the same
        // letters cannot collide. IsAIFFTextEntry rebuilds this key.
        AIFFTextEntries.insert(entry + QChar(0) + value);
    }
}

// Tells whether an entry is still just as a text chunk gave it. Once its name or value is edited,
// or it gains a description or an ID3v2 kind, the key no longer fits and it counts as an ordinary
// entry.
bool TTags::IsAIFFTextEntry(const TTag& Entry) const
{
    return !AIFFTextEntries.isEmpty() && Entry.ExtTagType == ettUnknown && Entry.Description.isEmpty() &&
           AIFFTextEntries.contains(rtl::UpperCase(Entry.Name) + QChar(0) + Entry.Value);
}

// Clears the name from the front's list only, which is what the merge needs: the format tag that
// lost out keeps its own data.
void TTags::RemoveByName(const String& Name)
{
    std::erase_if(Tags, [&Name](const auto& Tag) { return SameTagName(Tag->Name, Name); });
}

// One walk for many names. The set has to hold upper-cased names, because the lookup is by exact
// key.
void TTags::RemoveByNames(const QSet<String>& Names)
{
    if (Names.isEmpty()) return;
    std::erase_if(Tags, [&Names](const auto& Tag) { return Names.contains(rtl::UpperCase(Tag->Name)); });
}

// "3/12": the number, and the total under a name of its own that replaces an earlier total everywhere.
void TTags::SetSplitNumber(const String& NumberName, const String& TotalName, const String& Text)
{
    // The callers have made sure that there is a slash. For "3/12" it is at 1, so the number is
    // "3" and the total "12". Only the first slash splits, so "3/12/1" would give the total
    // "12/1".
    const int slash = int(Text.indexOf(u'/'));
    Add(NumberName)->Value = Text.left(slash);
    const int old = Exists(TotalName);
    // Delete, unlike Remove, also takes the old total out of the format tags. That can remove
    // frames from the ID3v2 tag its caller is walking.
    if (old >= 0) Delete(old);
    Add(TotalName)->Value = Text.mid(slash + 1);
}

// Works in two passes. The first collects every name the tag holds and removes those of lower
// priority in one go; the second adds entries. Removing while adding would let a second frame of a
// name wipe out the first.
void TTags::LoadID3v2Tags()
{
    TID3v2Tag& tag = *ID3v2Tag;
    const int frameCount = tag.FrameCount();
    bool hasPictures = false;
    QSet<String> cleared;
    for (int i = 0; i < frameCount; ++i) {
        const String id = FrameIDToString(tag.Frames[size_t(i)]->ID);
        const String name = ID3v2FrameToTagName(id);
        String description;
        if (!name.isEmpty()) {
            cleared.insert(rtl::UpperCase(name));
        } else if (id == u"TXXX"_s) {
            tag.GetUnicodeUserDefinedTextInformation(i, description);
            // For user texts and links the description serves as the entry's name, so that is what
            // gets replaced.
            cleared.insert(rtl::UpperCase(description));
        } else if (id == u"WXXX"_s) {
            tag.GetUnicodeUserDefinedURLLink(i, description);
            cleared.insert(rtl::UpperCase(description));
        }
        if (id == u"APIC"_s) hasPictures = true;
    }
    RemoveByNames(cleared);
    // Pictures are not merged one by one: a tag with a picture frame replaces the whole set
    // gathered so far.
    if (hasPictures) DeleteAllCoverArts();

    rtl::TStringList list;
    // Deleting a derived entry can take frames out of the tag, so the count is read again every time.
    for (int i = 0; i < tag.FrameCount(); ++i) {
        // A reference into the frame itself. SetSplitNumber may delete frames, so the loop moves
        // on after it without using this again.
        const TFrameID& frameID = tag.Frames[size_t(i)]->ID;
        const String id = FrameIDToString(frameID);
        const String name = ID3v2FrameToTagName(id);
        // A picture or play count frame that holds nothing (its size ran over other frames) gives nothing:
        // never an empty picture or a count of 0 in another file.
        if (tag.Frames[size_t(i)]->Stream->Size() == 0 && (id == u"APIC"_s || id == u"PCNT"_s)) continue;
        if (name == u"GENRE"_s) {
            // one entry per value of the frame (ID3v2.4 separates them with a zero)
            if (!tag.GetUnicodeTextMultiple(i, list)) list.Add(String());
            // A frame without values still gives one entry, decoded from the empty text added
            // above.
            for (int v = 0; v < list.Count(); ++v) Add(name)->Value = DecodeID3v2Genre(list[v]);
            list.Clear();
            continue;
        }
        if (!name.isEmpty()) {
            String text, description;
            TLanguageID language;
            // Frames that carry no language keep this cleared one, so their entries get the same
            // text for it in every case.
            ClearLanguageID(language);
            list.Clear();
            const bool track = SameTagName(name, u"TRACKNUMBER"_s) || SameTagName(name, u"TRACK"_s);
            const bool disc = SameTagName(name, u"DISCNUMBER"_s) || SameTagName(name, u"DISC"_s);
            switch (ID3v2FrameKind(frameID)) {
            case fkText:
                // the text as a whole serves a number, or a frame that gives no values
                tag.GetUnicodeTextMultiple(i, list);
                // The whole text is fetched for track and disc even when the values were read,
                // because the search for a slash below looks at it. Without a slash the list is
                // used as for any other text.
                if (list.Count() == 0 || track || disc) text = tag.GetUnicodeText(i);
                break;
            case fkContent: text = tag.GetUnicodeContent(i, language, description); break;
            case fkList:
                tag.GetUnicodeListFrame(i, list);
                text = list.Text();
                // The pairs were folded into one text, so the list is emptied. Otherwise the
                // branch below would add an entry per line.
                list.Clear();
                break;
            case fkURL: text = tag.GetURL(i); break;
            default: break;
            }
            const String languageText = LanguageIDToString(language);
            if (track && text.contains(u'/')) {
                SetSplitNumber(u"TRACKNUMBER"_s, u"TOTALTRACKS"_s, text);
            } else if (disc && text.contains(u'/')) {
                SetSplitNumber(u"DISCNUMBER"_s, u"TOTALDISCS"_s, text);
            } else if (list.Count() == 0) {
                TTag* entry = Add(name);
                entry->Value = text;
                entry->Description = description;
                entry->Language = languageText;
            } else {
                // Each value becomes an entry of its own with the same description and language.
                // An artist frame holding "A" and "B" gives two ARTIST entries.
                for (int v = 0; v < list.Count(); ++v) {
                    TTag* entry = Add(name);
                    entry->Value = list[v];
                    entry->Description = description;
                    entry->Language = languageText;
                }
            }
            continue;
        }
        if (id == u"TXXX"_s) {
            String description;
            list.Clear();
            tag.GetUnicodeUserDefinedTextInformationMultiple(i, description, list);
            if (list.Count() > 0 && !description.isEmpty()) {
                for (int v = 0; v < list.Count(); ++v) {
                    // Blank values are dropped, so a user text made up of them adds nothing.
                    if (list[v].trimmed().isEmpty()) continue;
                    TTag* entry = Add(description);
                    entry->Value = list[v];
                    entry->Description = description;
                    // Remembers where the entry came from. DeleteFromFormats looks for such an
                    // entry among the user text frames and not under the frame ID of its name, and
                    // PutReadContentFirst passes it over.
                    entry->ExtTagType = ettTXXX;
                }
            }
        } else if (id == u"WXXX"_s) {
            String description;
            const String url = tag.GetUnicodeUserDefinedURLLink(i, description);
            // Without a description there would be no name for the entry, and without an address
            // no value, so both are required.
            if (!url.isEmpty() && !description.isEmpty()) {
                TTag* entry = Add(description);
                entry->Value = url;
                entry->Description = description;
                entry->ExtTagType = ettWXXX;
            }
        } else if (id == u"APIC"_s) {
            if (!ParseCoverArts) continue;
            // The count is taken before the picture is added, so the first one is "Cover art 1".
            TCoverArt* art = AddCoverArt(u"Cover art "_s + String::number(CoverArtCount() + 1));
            int coverType = 0;
            tag.GetUnicodeCoverPictureStream(i, *art->Stream, art->MIMEType, art->Description, coverType);
            art->CoverType = uint32_t(coverType);
            // Has to wait until the stream is filled. It also leaves the stream at its start for
            // the next reader.
            art->PictureFormat = PictureStreamType(art->Stream.get());
        } else if (id == u"PCNT"_s) {
            Add(u"PLAYCOUNT"_s)->Value = String::number(tag.GetPlayCount(i));
        } else if (id == u"POPM"_s) {
            String email;
            uint8_t rating = 0;
            uint32_t counter = 0;
            tag.GetPopularimeter(i, email, rating, counter);
            // Only the rating is carried over. The address and the counter of the frame are read
            // and not kept.
            Add(u"RATING"_s)->Value = String::number(rating);
        }
    }
    // Done once all frames are in, because the preferred comment may stand in the last of them.
    PutReadContentFirst(u"COMMENT"_s);
    PutReadContentFirst(u"LYRICS"_s);
    Loaded = true;
}

// Of the comments (or lyrics) a tag holds in frames of several languages and descriptions, the one the
// front reads by name is the one without a description, else the first that is no encoder's data
// (iTunNORM, iTunSMPB and the like): it is moved ahead of the others of its name.
void TTags::PutReadContentFirst(const String& Name)
{
    // A user text that happens to be described as "COMMENT" is no comment frame and takes no part
    // in the choice.
    auto isContent = [&Name](const auto& Entry) { return Entry->ExtTagType != ettTXXX && SameTagName(Entry->Name, Name); };
    const auto first = std::find_if(Tags.begin(), Tags.end(), isContent);
    if (first == Tags.end()) return;
    auto read = std::find_if(first, Tags.end(), [&](const auto& Entry) { return isContent(Entry) && Entry->Description.isEmpty(); });
    if (read == Tags.end())
        read = std::find_if(first, Tags.end(), [&](const auto& Entry) {
            return isContent(Entry) && !Entry->Description.startsWith(u"iTun"_s);
        });
    // Moves the chosen entry to the place of the first and shifts those between back by one,
    // keeping their order. With the descriptions "iTunNORM", "note" and an empty one, the order
    // becomes empty, "iTunNORM", "note".
    if (read != Tags.end() && read != first) std::rotate(first, read, read + 1);
}

void TTags::LoadID3v1Tags()
{
    const TID3v1Tag& tag = *ID3v1Tag;
    // An empty field is ignored and does not erase a value from a format of lower priority. A
    // filled one replaces every entry of its name.
    auto take = [this](const String& Name, const String& Value) {
        if (Value.isEmpty()) return;
        RemoveByName(Name);
        Add(Name)->Value = Value;
    };
    take(u"TITLE"_s, tag.Title);
    take(u"ARTIST"_s, tag.Artist);
    take(u"ALBUM"_s, tag.Album);
    take(u"YEAR"_s, tag.Year);
    take(u"COMMENT"_s, tag.Comment);
    // 0 means that the tag gives no track. Both spellings are removed, since an earlier format may
    // have used either, and two track numbers would remain otherwise.
    if (tag.Track != 0) {
        RemoveByName(u"TRACKNUMBER"_s);
        RemoveByName(u"TRACK"_s);
        Add(u"TRACKNUMBER"_s)->Value = String::number(tag.Track);
    }
    take(u"GENRE"_s, tag.Genre);
    Loaded = true;
}

// ---- deleting an entry from every format -----------------------------------------------------------

namespace {

// The bext and cart fields an entry may stand for, by the entry's name; else, for each of Entries
// entries, the first chunk under the name and the first under its INFO ID.
void ClearWAVField(TWAVTag& WAV, const String& UpperName, int Entries)
{
    using TClear = std::function<void(TWAVTag&)>;
    // Built once, on the first call. The names are in mixed case while the argument is
    // upper-cased, so they are compared without regard to case. A match clears that one field and
    // leaves the chunk list alone.
    static const std::vector<std::pair<const char16_t*, TClear>> Fields = {
        {u"BEXT Description", [](TWAVTag& w) { w.BEXT.SetDescription({}); }},
        {u"BEXT Originator", [](TWAVTag& w) { w.BEXT.SetOriginator({}); }},
        {u"BEXT OriginatorReference", [](TWAVTag& w) { w.BEXT.SetOriginatorReference({}); }},
        {u"BEXT OriginationDate", [](TWAVTag& w) { w.BEXT.SetOriginationDate({}); }},
        {u"BEXT OriginationTime", [](TWAVTag& w) { w.BEXT.SetOriginationTime({}); }},
        {u"BEXT UMID", [](TWAVTag& w) { w.BEXT.SetUMID({}); }},
        {u"BEXT CodingHistory", [](TWAVTag& w) { w.BEXT.SetCodingHistory({}); }},
        {u"BEXT TimeReference", [](TWAVTag& w) { w.BEXT.SetTimeReference(0); }},
        {u"BEXT Version", [](TWAVTag& w) { w.BEXT.SetVersion(0); }},
        {u"BEXT LoudnessValue", [](TWAVTag& w) { w.BEXT.SetLoudnessValue(0); }},
        {u"BEXT LoudnessRange", [](TWAVTag& w) { w.BEXT.SetLoudnessRange(0); }},
        {u"BEXT MaxTruePeakLevel", [](TWAVTag& w) { w.BEXT.SetMaxTruePeakLevel(0); }},
        {u"BEXT MaxMomentaryLoudness", [](TWAVTag& w) { w.BEXT.SetMaxMomentaryLoudness(0); }},
        {u"BEXT MaxShortTermLoudness", [](TWAVTag& w) { w.BEXT.SetMaxShortTermLoudness(0); }},
        {u"CART Version", [](TWAVTag& w) { w.CART.SetVersion({}); }},
        {u"CART Title", [](TWAVTag& w) { w.CART.SetTitle({}); }},
        {u"CART Artist", [](TWAVTag& w) { w.CART.SetArtist({}); }},
        {u"CART CutID", [](TWAVTag& w) { w.CART.SetCutID({}); }},
        {u"CART ClientID", [](TWAVTag& w) { w.CART.SetClientID({}); }},
        {u"CART Category", [](TWAVTag& w) { w.CART.SetCategory({}); }},
        {u"CART Classification", [](TWAVTag& w) { w.CART.SetClassification({}); }},
        {u"CART OutCue", [](TWAVTag& w) { w.CART.SetOutCue({}); }},
        {u"CART StartDate", [](TWAVTag& w) { w.CART.SetStartDate({}); }},
        {u"CART StartTime", [](TWAVTag& w) { w.CART.SetStartTime({}); }},
        {u"CART EndDate", [](TWAVTag& w) { w.CART.SetEndDate({}); }},
        {u"CART EndTime", [](TWAVTag& w) { w.CART.SetEndTime({}); }},
        {u"CART ProducerAppID", [](TWAVTag& w) { w.CART.SetProducerAppID({}); }},
        {u"CART ProducerAppVersion", [](TWAVTag& w) { w.CART.SetProducerAppVersion({}); }},
        {u"CART UserDef", [](TWAVTag& w) { w.CART.SetUserDef({}); }},
        {u"CART URL", [](TWAVTag& w) { w.CART.SetURL({}); }},
        {u"CART Reserved", [](TWAVTag& w) { w.CART.SetReserved({}); }},
        {u"CART TagText", [](TWAVTag& w) { w.CART.SetTagText({}); }},
        {u"CART LevelReference", [](TWAVTag& w) { w.CART.SetLevelReference(0); }},
    };
    for (const auto& [field, clear] : Fields) {
        if (rtl::SameText(UpperName, String::fromUtf16(field))) {
            clear(WAV);
            return;
        }
    }
    // The timers have no names of their own in the table, only the numbers 0 to 7 appended, as in
    // "CART PostTimer0".
    for (int timer = 0; timer < 8; ++timer) {
        if (rtl::SameText(UpperName, u"CART PostTimer"_s + String::number(timer))) {
            WAV.CART.ClearPostTimer(timer);
            return;
        }
    }
    DeleteFirstItemsWhere(WAV.Frames, Entries, [&UpperName](const TWAVTagFrame& F) { return F.Name == UpperName; });
    // The INFO chunks are kept under their own IDs, so the entry's chunk goes too: otherwise the next
    // save would bring the value back.
    const String chunk = TagNameToRIFFInfo(UpperName);
    if (!chunk.isEmpty()) DeleteFirstItemsWhere(WAV.Frames, Entries, [&chunk](const TWAVTagFrame& F) { return F.Name == chunk; });
}

} // namespace

// What deleting entries of one name takes out of every format: as much as deleting them one by one
// would, in one walk of each format's items.
struct TTags::TDeletedEntries {
    String Name;            // as the first of them has it
    int Count = 0;
    int Plain = 0;          // those that are no ID3v2 user text or link
    QSet<String> Values;    // upper-cased, of every one of them
    QSet<String> UserTexts, UserLinks;
    std::vector<std::pair<String, String>> Contents;   // language and description of each plain one

    // Called once per entry to be deleted. It copies what it needs, so the record does not depend
    // on the list afterwards. Every value goes into Values, and besides that each entry counts as
    // a user text, a link or a plain one.
    void Take(const TTag& Entry)
    {
        if (Count++ == 0) Name = Entry.Name;
        const String value = rtl::UpperCase(Entry.Value);
        Values.insert(value);
        if (Entry.ExtTagType == ettTXXX) UserTexts.insert(value);
        else if (Entry.ExtTagType == ettWXXX) UserLinks.insert(value);
        else {
            ++Plain;
            Contents.emplace_back(Entry.Language, Entry.Description);
        }
    }
};

// Changes the format objects in memory and neither the front's list nor the file. The formats are
// matched differently: some by name and value, some by name and number of entries, some by name
// alone.
void TTags::DeleteFromFormats(const TDeletedEntries& Entries)
{
    const String& name = Entries.Name;
    const String upper = rtl::UpperCase(name);
    // Vorbis comments and APEv2 items: those of the field that hold one of the values. An APEv2 item
    // holds every value of its key, and its "Track" the number with the total behind a "/".
    const bool trackNumber = IsTrackNumberName(name);
    auto holdsValue = [&Entries, &name, trackNumber](const auto& Item) {
        // The names have to match, except that for a track number any of its other names will do
        // as well.
        if (!SameFieldName(Item.Name, name) && !(trackNumber && IsTrackNumberName(Item.Name))) return false;
        // One item may hold several values separated by zero characters. If one of them is to go,
        // the whole item goes.
        for (const String& value : Item.GetAsText().split(QChar(0))) {
            // Lets an entry "3" find an item "3/12", as the front shows number and total as
            // separate entries.
            const String number = trackNumber ? value.section(u'/', 0, 0) : value;
            if (Entries.Values.contains(rtl::UpperCase(value)) || Entries.Values.contains(rtl::UpperCase(number))) return true;
        }
        return false;
    };
    DeleteItemsWhere(APEv2Tag->Frames, holdsValue);
    DeleteItemsWhere(FlacTag->Tags, holdsValue);
    DeleteItemsWhere(OggVorbisAndOpusTag->Frames, holdsValue);

    TID3v1Tag& v1 = *ID3v1Tag;
    // ID3v1 holds a single value per field, so the name decides and the value is not compared.
    if (upper == u"TITLE"_s) v1.Title.clear();
    else if (upper == u"ARTIST"_s) v1.Artist.clear();
    else if (upper == u"ALBUM"_s) v1.Album.clear();
    else if (upper == u"YEAR"_s) v1.Year.clear();
    else if (upper == u"COMMENT"_s) v1.Comment.clear();
    else if (upper == u"TRACKNUMBER"_s || upper == u"TRACK"_s) v1.Track = 0;
    else if (upper == u"GENRE"_s) v1.Genre.clear();

    // ID3v2: the user texts and links of the name that hold one of the values; for each other entry the
    // first frame of the name's ID.
    TID3v2Tag& v2 = *ID3v2Tag;
    if (!Entries.UserTexts.isEmpty() || !Entries.UserLinks.isEmpty()) {
        // Frames are marked first and removed afterwards in one walk. The getters work by index,
        // and deleting inside the loop would shift the indexes still to come.
        QSet<const TID3v2Frame*> doomed;
        for (int i = 0; i < v2.FrameCount(); ++i) {
            const TFrameID& id = v2.Frames[size_t(i)]->ID;
            const bool text = FrameIDMatchesText(id, "TXXX");
            if (!text && !FrameIDMatchesText(id, "WXXX")) continue;
            String description;
            const String value = text ? v2.GetUnicodeUserDefinedTextInformation(i, description)
                                      : v2.GetUnicodeUserDefinedURLLink(i, description);
            // Texts are compared with the values of deleted texts, and links with those of deleted
            // links. A link that shares name and value with a deleted text stays.
            if (SameTagName(description, name) && (text ? Entries.UserTexts : Entries.UserLinks).contains(rtl::UpperCase(value)))
                doomed.insert(v2.Frames[size_t(i)].get());
        }
        DeleteItemsWhere(v2.Frames, [&doomed](const TID3v2Frame& F) { return doomed.contains(&F); });
    }
    const String frameID = TagNameToID3v2Frame(upper);
    if (!frameID.isEmpty() && ID3v2FrameKind(StringToFrameID(frameID)) == fkContent) {
        // comments and lyrics: the frame of each entry's language and description
        for (const auto& [language, description] : Entries.Contents) {
            // Searched anew for every entry, because each deletion shifts the frames behind it.
            const int index = FindContentFrame(v2, frameID, language, description);
            if (index >= 0) v2.DeleteFrame(index);
        }
    } else if (!frameID.isEmpty()) {
        const TFrameID id = StringToFrameID(frameID);
        // Limited to the plain entries. User texts and links were dealt with above and must not
        // cost a regular frame as well.
        DeleteFirstItemsWhere(v2.Frames, Entries.Plain, [&id](const TID3v2Frame& F) { return SameFrameID(F.ID, id); });
    }

    // MP4: for each entry the first atom of the name's ID, or of another ID read as the name ("\u00A9cpy"
    // for a copyright), and the first free-form atom of the name.
    const String atom = TagNameToMP4Atom(upper);
    const TAtomName atomName = AtomNameFromText(atom);
    DeleteFirstItemsWhere(MP4Tag->Atoms, Entries.Count, [&](const TMP4Atom& A) {
        // The ID counts only if the name has an atom. Otherwise the comparison would be with the
        // ID made from an empty text.
        return (!atom.isEmpty() && A.ID == atomName) || MP4AtomToTagName(AtomNameToText(A.ID)) == upper;
    });
    const TAtomName freeForm = AtomNameFromText(u"----"_s);
    DeleteFirstItemsWhere(MP4Tag->Atoms, Entries.Count, [&freeForm, &name](const TMP4Atom& A) {
        // A free-form atom is identified by its mean and its name together. Those of another mean
        // are left alone even if the name agrees.
        return A.ID == freeForm && A.name.GetAsText().compare(name, Qt::CaseInsensitive) == 0 &&
               A.mean.GetAsText().compare(u"com.apple.iTunes"_s, Qt::CaseInsensitive) == 0;
    });

    // The atoms read into entries of their own name: the genre (a number or a text) and the pairs of
    // number and total.
    if (upper == u"GENRE"_s) MP4Tag->SetGenre({});
    else if (trackNumber) MP4Tag->SetTrack(0, 0);
    else if (upper == u"DISCNUMBER"_s || upper == u"DISC"_s) MP4Tag->SetDisc(0, 0);

    ClearWAVField(*WAVTag, upper, Entries.Count);

    // WMA: the attribute written for the name and those read as it (the zero-based "WM/Track").
    const String attribute = TagNameToWMAAttribute(upper);
    // Goes by the name alone: neither the values nor the number of entries limit it.
    DeleteItemsWhere(WMATag->Frames, [&attribute, &upper](const TWMATagFrame& F) {
        return (!attribute.isEmpty() && SameTagName(F.Name, attribute)) || SameTagName(WMAAttributeToTagName(F.Name), upper);
    });
}

// Removes one entry from the list and its counterparts from every format, so that a save has
// nothing left to write it from. An index out of range gives false and changes nothing.
bool TTags::Delete(int Index)
{
    if (Index < 0 || Index >= Count()) return false;
    TDeletedEntries entries;
    entries.Take(*Tags[size_t(Index)]);
    DeleteFromFormats(entries);
    // The index still fits, because DeleteFromFormats does not touch the front's list.
    return Remove(Index);
}

// Like calling Delete for each entry of the name, but with a single walk per format. Returns how
// many entries went, and 0 leaves the formats untouched.
int TTags::DeleteNamed(const String& Name)
{
    TDeletedEntries entries;
    for (const auto& tag : Tags)
        if (SameTagName(tag->Name, Name)) entries.Take(*tag);
    if (entries.Count == 0) return 0;
    DeleteFromFormats(entries);
    RemoveByName(Name);
    return entries.Count;
}

// ---- source audio attributes ------------------------------------------------------------------------

TSourceAudioAttributes::TSourceAudioAttributes(TTags* AParent) : Parent(AParent) {}
TSourceAudioAttributes::~TSourceAudioAttributes() = default;

namespace {

using TAnswer = std::optional<int64_t>;   // a value ends the walk; nothing goes on to the next source

// Treats 0 as "not known here", so the walk goes on to the next format.
TAnswer NonZero(int64_t Value) { return Value != 0 ? TAnswer(Value) : std::nullopt; }

// Asks the sources named by the load priority from the lowest priority up.
int64_t WalkPriority(const TTags& Tags, const std::function<TAnswer(TTagType)>& Ask)
{
    // The first answer ends the walk, and even an answer of 0 does so if it is a value. Formats
    // that describe no audio, such as ID3v1 and APEv2, give nothing and are passed over.
    for (int i = int(Tags.TagLoadPriority.size()) - 1; i >= 0; --i)
        if (const TAnswer answer = Ask(Tags.TagLoadPriority[size_t(i)])) return *answer;
    return 0;
}

// One value of the ID3v2 object by the kind of file it was read from.
struct TID3v2Source {
    // The getters below fill these by position, so the order must not change. All five have to be
    // given, since calling an empty std::function throws.
    std::function<TAnswer(const TID3v2Tag&)> MPEG, WAVE, AIFF, DSF, DFF;
};

TAnswer AskID3v2(const TID3v2Tag& Tag, const TID3v2Source& Source)
{
    switch (Tag.SourceFileType()) {
    case sftMPEG: return Source.MPEG(Tag);
    case sftWAVE:
    case sftRF64: return Source.WAVE(Tag);
    case sftAIFF: return Source.AIFF(Tag);
    // Tested here so that the DSF and DFF functions can dereference their block without a check of
    // their own.
    case sftDSF: return Tag.DSFInfo ? Source.DSF(Tag) : std::nullopt;
    case sftDFF: return Tag.DFFInfo ? Source.DFF(Tag) : std::nullopt;
    default: return std::nullopt;
    }
}

// One value of the Ogg object by its codec.
TAnswer AskOgg(const TOpusTag& Ogg, const std::function<TAnswer(const TOpusHeader&)>& Opus,
               const std::function<TAnswer(const TVorbisHeader&)>& Vorbis)
{
    if (Ogg.Format == ofOpus) return Opus(Ogg.Info.OpusParameters);
    if (Ogg.Format == ofVorbis) return Vorbis(Ogg.Info.VorbisParameters);
    return std::nullopt;
}

// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int64_t RoundHalfEven(double Value) { return int64_t(std::nearbyint(Value)); }

} // namespace

uint16_t TSourceAudioAttributes::GetChannels() const
{
    if (WAVPackAttributes) return uint16_t(WAVPackAttributes->FChannels);
    // A channel count of 0 is reported as stereo.
    if (MusePackAttributes) return MusePackAttributes->FChannelCount ? MusePackAttributes->FChannelCount : 2;
    const TTags& t = *Parent;
    return uint16_t(WalkPriority(t, [&t](TTagType Type) -> TAnswer {
        switch (Type) {
        case ttFlac: return NonZero(t.FlacTag->FChannels);
        case ttID3v2:
            return AskID3v2(*t.ID3v2Tag, {
                [](const TID3v2Tag& v) { return NonZero(MPEGChannels(v.MPEGInfo.ChannelMode)); },
                [](const TID3v2Tag& v) { return NonZero(v.WAVInfo.Channels); },
                [](const TID3v2Tag& v) { return NonZero(v.AIFFInfo.Channels); },
                [](const TID3v2Tag& v) { return NonZero(v.DSFInfo->ChannelNumber); },
                [](const TID3v2Tag& v) { return NonZero(v.DFFInfo->ChannelNumber); }});
        case ttOpusVorbis:
            return AskOgg(*t.OggVorbisAndOpusTag, [](const TOpusHeader& h) { return NonZero(h.ChannelCount); },
                          [](const TVorbisHeader& h) { return NonZero(h.ChannelMode); });
        case ttWAV: return NonZero(t.WAVTag->Attributes.Channels);
        case ttMP4: return NonZero(t.MP4Tag->FAudioChannelCount);
        // A loaded WMA file ends the walk with 0, since the WMA object offers no channel count.
        // The formats of higher priority are then not asked.
        case ttWMA: return t.WMATag->Loaded ? TAnswer(0) : std::nullopt;
        default: return std::nullopt;
        }
    }));
}

uint32_t TSourceAudioAttributes::GetSamplesPerSec() const
{
    // A holder, once present, answers alone, even with 0. The tag formats are asked only if
    // neither WavPack nor Musepack was parsed.
    if (WAVPackAttributes) return WAVPackAttributes->FSampleRate;
    if (MusePackAttributes) return MusePackAttributes->FSampleRate;
    const TTags& t = *Parent;
    return uint32_t(WalkPriority(t, [&t](TTagType Type) -> TAnswer {
        switch (Type) {
        case ttFlac: return NonZero(t.FlacTag->FSampleRate);
        case ttID3v2:
            return AskID3v2(*t.ID3v2Tag, {
                [](const TID3v2Tag& v) { return NonZero(v.MPEGInfo.SampleRate); },
                [](const TID3v2Tag& v) { return NonZero(v.WAVInfo.SamplesPerSec); },
                [](const TID3v2Tag& v) { return NonZero(RoundHalfEven(v.AIFFInfo.SampleRate)); },
                [](const TID3v2Tag& v) { return NonZero(v.DSFInfo->SamplingFrequency); },
                [](const TID3v2Tag& v) { return NonZero(v.DFFInfo->SampleRate); }});
        case ttOpusVorbis:
            return AskOgg(*t.OggVorbisAndOpusTag, [](const TOpusHeader& h) { return NonZero(h.SampleRate); },
                          [](const TVorbisHeader& h) { return NonZero(h.SampleRate); });
        case ttWAV: return NonZero(t.WAVTag->Attributes.SamplesPerSec);
        case ttMP4: return NonZero(t.MP4Tag->FAudioSampleRate);
        case ttWMA: return t.WMATag->Loaded ? TAnswer(0) : std::nullopt;
        default: return std::nullopt;
        }
    }));
}

uint16_t TSourceAudioAttributes::GetBitsPerSample() const
{
    // Unlike in the other getters, a WavPack value of 0 is not final here, and the walk below gets
    // its chance.
    if (WAVPackAttributes && WAVPackAttributes->FBits != 0) return uint16_t(WAVPackAttributes->FBits);
    // Musepack is lossy and has no fixed sample width, so 0 is the answer.
    if (MusePackAttributes) return 0;
    const TTags& t = *Parent;
    // Lossy formats answer 0 as soon as they are recognised, MPEG by its sample rate and Opus and
    // Vorbis by their channels, which keeps other formats from supplying a width. DFF gives 1, as
    // DSD has one bit per sample.
    return uint16_t(WalkPriority(t, [&t](TTagType Type) -> TAnswer {
        switch (Type) {
        case ttFlac: return NonZero(t.FlacTag->FBitsPerSample);
        case ttID3v2:
            return AskID3v2(*t.ID3v2Tag, {
                [](const TID3v2Tag& v) { return v.MPEGInfo.SampleRate != 0 ? TAnswer(0) : std::nullopt; },
                [](const TID3v2Tag& v) { return NonZero(v.WAVInfo.BitsPerSample); },
                [](const TID3v2Tag& v) { return NonZero(v.AIFFInfo.SampleSize); },
                [](const TID3v2Tag& v) { return NonZero(v.DSFInfo->BitsPerSample); },
                [](const TID3v2Tag&) { return TAnswer(1); }});
        case ttOpusVorbis:
            return AskOgg(*t.OggVorbisAndOpusTag,
                          [](const TOpusHeader& h) { return h.ChannelCount != 0 ? TAnswer(0) : std::nullopt; },
                          [](const TVorbisHeader& h) { return h.ChannelMode != 0 ? TAnswer(0) : std::nullopt; });
        case ttWAV: return NonZero(t.WAVTag->Attributes.BitsPerSample);
        case ttMP4: return NonZero(t.MP4Tag->FAudioResolution);
        case ttWMA: return t.WMATag->Loaded ? TAnswer(0) : std::nullopt;
        default: return std::nullopt;
        }
    }));
}

int64_t TSourceAudioAttributes::GetSampleCount() const
{
    if (WAVPackAttributes) return WAVPackAttributes->FSamples;
    if (MusePackAttributes) return MusePackAttributes->FSampleCount;
    const TTags& t = *Parent;
    return WalkPriority(t, [&t](TTagType Type) -> TAnswer {
        switch (Type) {
        case ttFlac: return NonZero(t.FlacTag->FSamples);
        case ttID3v2:
            return AskID3v2(*t.ID3v2Tag, {
                [](const TID3v2Tag& v) { return NonZero(v.SampleCount); },
                [](const TID3v2Tag& v) { return NonZero(v.SampleCount); },
                [](const TID3v2Tag& v) { return NonZero(v.AIFFInfo.SampleFrames); },
                [](const TID3v2Tag& v) { return NonZero(int64_t(v.DSFInfo->SampleCount)); },
                [](const TID3v2Tag& v) { return NonZero(int64_t(v.DFFInfo->SampleCount)); }});
        case ttOpusVorbis: {
            const TOpusTag& ogg = *t.OggVorbisAndOpusTag;
            // Any other Ogg content gives nothing, and the walk goes on.
            return ogg.Format == ofOpus || ogg.Format == ofVorbis ? NonZero(ogg.Info.SampleCount) : std::nullopt;
        }
        case ttWAV: return NonZero(t.WAVTag->SampleCount);
        case ttWMA: return NonZero(t.WMATag->GetNumberOfFrames());
        default: return std::nullopt;
        }
    });
}

int32_t TSourceAudioAttributes::GetBitRate() const
{
    if (WAVPackAttributes) return int32_t(RoundHalfEven(WAVPackAttributes->FBitrate));
    if (MusePackAttributes) return MusePackAttributes->GetBitRate();
    const TTags& t = *Parent;
    return int32_t(WalkPriority(t, [&t](TTagType Type) -> TAnswer {
        switch (Type) {
        case ttFlac: return NonZero(t.FlacTag->FBitrate);
        case ttID3v2:
            return AskID3v2(*t.ID3v2Tag, {
                [](const TID3v2Tag& v) { return NonZero(v.BitRate); },
                [](const TID3v2Tag& v) { return NonZero(v.BitRate); },
                [](const TID3v2Tag& v) { return NonZero(v.BitRate); },
                [](const TID3v2Tag& v) { return NonZero(v.DSFInfo->GetBitRate()); },
                [](const TID3v2Tag& v) { return NonZero(v.DFFInfo->BitRate); }});
        case ttOpusVorbis: {
            const TOpusTag& ogg = *t.OggVorbisAndOpusTag;
            return AskOgg(ogg, [&ogg](const TOpusHeader&) { return NonZero(ogg.Info.BitRate); },
                          [&ogg](const TVorbisHeader& h) {
                              // The nominal rate is in bit/s, so 128000 becomes 128. Without one
                              // the rate worked out for the file is the answer and ends the walk,
                              // even if it is 0.
                              return h.BitRateNominal != 0 ? NonZero(h.BitRateNominal / 1000) : TAnswer(ogg.Info.BitRate);
                          });
        }
        case ttWAV: return NonZero(t.WAVTag->BitRate);
        // A file with media data answers with its rate whatever it is; one without leaves the
        // question to the next format.
        case ttMP4: return t.MP4Tag->FAtommdatSize != 0 ? TAnswer(t.MP4Tag->FBitRate) : std::nullopt;
        case ttWMA: return NonZero(t.WMATag->GetBitRate());
        default: return std::nullopt;
        }
    }));
}

// Gives seconds. This getter does not follow the load priority: it tries FLAC, Ogg, WAV, MP4 and
// WMA in this fixed order and takes the first time that is not 0, then falls back to the kind of
// file the ID3v2 reader saw.
double TSourceAudioAttributes::GetPlayTime() const
{
    if (WAVPackAttributes) return WAVPackAttributes->FDuration;
    if (MusePackAttributes) return MusePackAttributes->GetDuration();
    const TTags& t = *Parent;
    if (t.FlacTag->GetValid() && t.FlacTag->GetPlaytime() != 0) return t.FlacTag->GetPlaytime();
    if (t.OggVorbisAndOpusTag->Info.PlayTime != 0) return t.OggVorbisAndOpusTag->Info.PlayTime;
    if (t.WAVTag->PlayTime != 0) return t.WAVTag->PlayTime;
    if (t.MP4Tag->FPlaytime != 0) return t.MP4Tag->FPlaytime;
    // The WMA object gives milliseconds: 215500 becomes 215.5.
    if (t.WMATag->GetDuration() != 0) return double(t.WMATag->GetDuration()) / 1000;
    TID3v2Tag& v2 = *t.ID3v2Tag;
    switch (v2.SourceFileType()) {
    case sftMPEG:
    case sftWAVE:
    case sftRF64: return v2.PlayTime();
    // AIFF times are rounded to whole seconds, so 214.5 gives 214 and 215.5 gives 216.
    case sftAIFF: return double(RoundHalfEven(v2.PlayTime()));
    // The block may be absent even for this kind of file, and the time is then 0.
    case sftDSF: return v2.DSFInfo ? v2.DSFInfo->PlayTime : 0;
    case sftDFF: return v2.DFFInfo ? v2.DFFInfo->PlayTime : 0;
    default: return 0;
    }
}


} // namespace tags
