// tags/TagsSave.cpp: saving the tag front's entries and pictures: the choice of formats for a file,
// the ID3v2 and ID3v1 writers, and the hand-over to the writers of the other formats.
#include "tags/Tags.h"

#include "tags/ID3v2ContainerWriters.h"
#include "tags/TagAPEv2.h"
#include "tags/TagFlac.h"
#include "tags/TagID3v1.h"
#include "tags/TagID3v2.h"
#include "tags/TagMP4.h"
#include "tags/TagOggVorbisAndOpus.h"
#include "tags/TagWAV.h"
#include "tags/TagWMA.h"
#include "tags/TagsConvert.h"

#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace tags {

namespace {

int64_t DecimalOrZero(const String& Text)
{
    bool ok = false;
    const qlonglong value = Text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

// Whether the file holds WAV tag chunks (an INFO list, "bext" or "cart"). A WAV or RF64 file tagged in
// its ID3 chunk alone is left so: ffmpeg, given an INFO list as well, reads that instead.
bool HasWAVTagChunks(const String& FileName)
{
    TWAVTag probe;
    return probe.LoadFromFile(FileName) == WAVTAGLIBRARY_SUCCESS && probe.Size > 0;
}

// Moves the items Taken picks out of List, each with the index it had, and back where they were.
template <class T>
class TSetAside {
public:
    template <class P>
    TSetAside(std::vector<std::unique_ptr<T>>& List, P Taken) : FList(List)
    {
        size_t kept = 0;
        for (size_t i = 0; i < List.size(); ++i) {
            if (Taken(*List[i])) FAside.emplace_back(i, std::move(List[i]));
            else List[kept++] = std::move(List[i]);
        }
        List.resize(kept);
    }
    size_t Count() const { return FAside.size(); }
    ~TSetAside()
    {
        for (auto& [at, item] : FAside) FList.insert(FList.begin() + std::ptrdiff_t(std::min(at, FList.size())), std::move(item));
    }
    TSetAside(const TSetAside&) = delete;
    TSetAside& operator=(const TSetAside&) = delete;

private:
    std::vector<std::unique_ptr<T>>& FList;
    std::vector<std::pair<size_t, std::unique_ptr<T>>> FAside;
};

// The comments an encoder keeps about its own stream (iTunNORM's loudness, iTunSMPB's gapless figures).
bool IsEncoderNote(const String& Description) { return Description.startsWith(u"iTun"_s); }

QSet<const TID3v2Frame*> EncoderNoteFrames(TID3v2Tag& Tag)
{
    QSet<const TID3v2Frame*> notes;
    for (int i = 0; i < Tag.FrameCount(); ++i) {
        if (!FrameIDMatchesText(Tag.Frames[size_t(i)]->ID, "COMM")) continue;
        TLanguageID language;
        String description;
        Tag.GetUnicodeContent(i, language, description);
        if (IsEncoderNote(description)) notes.insert(Tag.Frames[size_t(i)].get());
    }
    return notes;
}

// The frames a chapter or its table of contents holds after its own fields begin at Start; their
// sizes are syncsafe in ID3v2.4, plain in 2.3.
void RecodeEmbeddedFrames(rtl::TBytes& Data, size_t Start, int From, int To)
{
    for (size_t at = Start; at + 10 <= Data.size();) {
        uint32_t size = 0;
        for (size_t i = 0; i < 4; ++i) size = From == 4 ? (size << 7) | (Data[at + 4 + i] & 0x7F) : (size << 8) | Data[at + 4 + i];
        for (size_t i = 0; i < 4; ++i)
            Data[at + 4 + i] = uint8_t(To == 4 ? (size >> (7 * (3 - i))) & 0x7F : (size >> (8 * (3 - i))) & 0xFF);
        at += 10 + size;
    }
}

// The chapters another program wrote into the output (ffmpeg makes them of a FLAC cue sheet) stay in
// it while the tag written there brings none of its own.
class TKeptChapters {
public:
    TKeptChapters(TID3v2Tag& Tag, const String& FileName) : FTag(Tag)
    {
        for (const auto& frame : Tag.Frames)
            if (FrameIDMatchesText(frame->ID, "CHAP") || FrameIDMatchesText(frame->ID, "CTOC")) return;
        TID3v2Tag held;
        if (held.LoadFromFile(FileName) != ID3V2LIBRARY_SUCCESS) return;
        held.RemoveUnsynchronisationOnAllFrames();
        held.DeCompressAllFrames();
        if ((held.MajorVersion != 3 && held.MajorVersion != 4) || (Tag.MajorVersion != 3 && Tag.MajorVersion != 4)) return;
        for (const auto& frame : held.Frames) {
            const bool chapter = FrameIDMatchesText(frame->ID, "CHAP");
            if ((!chapter && !FrameIDMatchesText(frame->ID, "CTOC")) || !frame->Stream) continue;
            const auto* bytes = static_cast<const uint8_t*>(frame->Stream->Memory());
            rtl::TBytes data(bytes, bytes + frame->Stream->Size());
            // the element's ID, then four times (a chapter) or flags, a count and the children's IDs
            size_t start = size_t(std::find(data.begin(), data.end(), uint8_t(0)) - data.begin()) + 1;
            if (chapter) {
                start += 16;
            } else if (start + 2 <= data.size()) {
                int children = data[start + 1];
                for (start += 2; children > 0 && start < data.size(); --children)
                    start = size_t(std::find(data.begin() + std::ptrdiff_t(start), data.end(), uint8_t(0)) - data.begin()) + 1;
            }
            if (held.MajorVersion != Tag.MajorVersion) RecodeEmbeddedFrames(data, start, held.MajorVersion, Tag.MajorVersion);
            TID3v2Frame& added = *Tag.Frames[size_t(Tag.AddFrame(frame->ID))];
            added.Stream->Write(data.data(), int64_t(data.size()));
            FAdded.insert(&added);
        }
    }
    ~TKeptChapters()
    {
        std::erase_if(FTag.Frames, [this](const auto& Frame) { return FAdded.contains(Frame.get()); });
    }
    TKeptChapters(const TKeptChapters&) = delete;
    TKeptChapters& operator=(const TKeptChapters&) = delete;

private:
    TID3v2Tag& FTag;
    QSet<const TID3v2Frame*> FAdded;
};

// What the writer of Type would refuse the file with for what the file holds, as a common code; 0 where
// it would write. The ID3v1 block at the end is refused only for a file it cannot open.
int WriterRefusal(const TTags& From, TTagType Type, const String& FileName)
{
    switch (Type) {
    case ttMP4: return MapMP4Result(MP4TagRefusal(FileName, From.MP4KeepPadding));
    case ttWMA: return MapWMAResult(WMATagRefusal(FileName));
    case ttAPEv2: return MapAPEv2Result(APEv2TagRefusal(FileName));
    case ttFlac: return MapFlacResult(FlacTagRefusal(FileName));
    case ttID3v2: {
        const int version = From.ID3v2Tag->MajorVersion;
        if (version < 2 || version > 4) return MapID3v2Result(ID3V2LIBRARY_ERROR_NOT_SUPPORTED_VERSION);
        return MapID3v2Result(ID3v2TagRefusal(FileName));
    }
    case ttOpusVorbis: return MapOggResult(OggTagRefusal(FileName));
    case ttWAV: return WAVTagsWritable(FileName) ? trcSuccess : MapWAVResult(WAVTAGLIBRARY_ERROR_NOT_SUPPORTED_FORMAT);
    default: return trcSuccess;
    }
}

} // namespace

bool TTags::IsLoadedFile(const String& AFileName) const
{
    return !FileName.isEmpty() && (AFileName == FileName || SameFile(AFileName, FileName));
}

int TTags::SaveToFile(const String& AFileName, TTagType TagType)
{
    int result = trcUnknownError;
    rtl::TDateTime date = 0;
    const bool haveDate = PreserveFileDate && rtl::FileAge(AFileName, date);
    const bool loadedFile = IsLoadedFile(AFileName);
    // A tag the load could not walk whole is not written back as if it had been: the save is refused
    // before any format is written.
    const TTagTypes unwalked = loadedFile ? UnwalkedTags() : 0;
    if (unwalked != 0 && (TagType == ttAutomatic || (unwalked & TagTypeBit(TagType)))) return trcCorrupt;

    // An encoder's notes tell of the stream they came with: another file gets none of them, neither as an
    // ID3v2 frame nor as the comment of a format without descriptions. The front keeps them.
    const bool otherFile = !FileName.isEmpty() && !loadedFile;
    const QSet<const TID3v2Frame*> noteFrames = otherFile ? EncoderNoteFrames(*ID3v2Tag) : QSet<const TID3v2Frame*>();
    const TSetAside<TTag> notes(Tags, [otherFile](const TTag& Entry) {
        return otherFile && Entry.ExtTagType != ettTXXX && SameTagName(Entry.Name, u"COMMENT"_s) &&
               IsEncoderNote(Entry.Description);
    });
    const TSetAside<TID3v2Frame> frames(ID3v2Tag->Frames, [&noteFrames](const TID3v2Frame& F) { return noteFrames.contains(&F); });
    // An AIFF file's text chunks stay its own: its ID3 chunk gets none of them unchanged.
    const TSetAside<TTag> aiffTexts(Tags, [this, loadedFile](const TTag& Entry) { return loadedFile && IsAIFFTextEntry(Entry); });

    // Every writer maps its own unit's result; each returns the common code. A file its owner may not
    // write is refused by each, as it stands.
    const bool readOnly = IsReadOnlyFile(AFileName);
    auto writeFrom = [&AFileName, readOnly](TTags& From, TTagType Type) -> int {
        if (readOnly) return ReadOnlyFileResult(Type);
        switch (Type) {
        case ttAPEv2: return MapAPEv2Result(From.SaveAPEv2Tag(AFileName));
        case ttFlac: return MapFlacResult(From.SaveFlacTag(AFileName));
        case ttID3v1: return MapID3v1Result(From.SaveID3v1Tag(AFileName));
        case ttID3v2: return MapID3v2Result(From.SaveID3v2Tag(AFileName));
        case ttMP4: return MapMP4Result(From.SaveMP4Tag(AFileName));
        case ttOpusVorbis: return MapOggResult(From.SaveOggVorbisAndOpusTag(AFileName));
        case ttWAV: return MapWAVResult(From.SaveWAVTag(AFileName));
        case ttWMA: return MapWMAResult(From.SaveWMATag(AFileName));
        default: return trcUnknownError;
        }
    };
    // The writers a save calls are chosen by what the ones before answer. Each is first asked what it would
    // refuse the file with (Predict): a save some writer would fail after another had written answers that
    // refusal before anything is written. A writer that fails only as it writes leaves its own format as
    // it was.
    // MP4 and WMA are asked only where another writer is called too: they read the whole file to answer.
    std::vector<TTagType> askedLater;
    auto automatic = [&](bool Predict, int& Calls) {
        int answer = trcUnknownError;
        auto call = [&](TTags& From, TTagType Type) {
            ++Calls;
            if (!Predict) return writeFrom(From, Type);
            if (readOnly) return ReadOnlyFileResult(Type);
            if (Type == ttMP4 || Type == ttWMA) {
                askedLater.push_back(Type);
                return trcSuccess;
            }
            return WriterRefusal(From, Type, AFileName);
        };
        bool written = false;
        // The WAV writer runs only for a file that had WAV tag chunks, asked before anything is written
        // (no writer of another format makes or takes away such chunks), and only of a file that may be a
        // WAV or RF64 file: the question costs another reading of the file.
        std::optional<bool> wavTagsFound;
        auto wavTags = [&] {
            if (!wavTagsFound) wavTagsFound = HasWAVTagChunks(AFileName);
            return *wavTagsFound;
        };
        // 1: the file that was loaded gets every format it had, so its fields stay in step. One whose
        // WAV tags that writer would refuse is refused before any other format is written.
        if (loadedFile && WAVTag->Loaded && wavTags() && !WAVTagsWritable(AFileName)) {
            ++Calls;
            written = true;
            answer = MapWAVResult(WAVTAGLIBRARY_ERROR_NOT_SUPPORTED_FORMAT);
        } else if (loadedFile) {
            // The writers whose refusal the question asked before cannot foresee whole go first: ID3v2
            // refuses what the entries would change, MP4 a tag too large to write; a refusal of theirs
            // leaves every other format as it was.
            const std::pair<TTagType, bool> loaded[] = {
                {ttID3v2, ID3v2Tag->Loaded}, {ttMP4, MP4Tag->FLoaded}, {ttWMA, WMATag->Loaded},
                {ttAPEv2, APEv2Tag->Loaded}, {ttFlac, FlacTag->Loaded}, {ttID3v1, ID3v1Tag->Loaded},
                {ttOpusVorbis, OggVorbisAndOpusTag->Loaded}, {ttWAV, WAVTag->Loaded && wavTags()}};
            // A file of several formats that disagree (an INFO list and an ID3 chunk, an ID3v2 and an
            // APEv2 tag) gets into each format its own values of the names the front did not change.
            const auto formats = std::count_if(std::begin(loaded), std::end(loaded), [](const auto& L) { return L.second; });
            QSet<String> changed;
            bool coversChanged = false;
            if (formats > 1 && !Predict) {
                const QHash<String, QStringList> now = EntriesByName();
                for (auto it = now.cbegin(); it != now.cend(); ++it)
                    if (LoadedEntries.value(it.key()) != it.value()) changed.insert(it.key());
                for (auto it = LoadedEntries.cbegin(); it != LoadedEntries.cend(); ++it)
                    if (!now.contains(it.key())) changed.insert(it.key());
                coversChanged = CoverFingerprints() != LoadedCovers;
            }
            bool wrote = false;
            for (const auto& [type, isLoaded] : loaded) {
                if (!isLoaded) continue;
                int r;
                if (formats > 1 && !Predict) {
                    const std::unique_ptr<TTags> own = OwnEntries(type, changed, coversChanged);
                    r = call(*own, type);
                } else {
                    r = call(*this, type);
                }
                // A format left with nothing to write (an ID3v2 header of padding only) leaves the file as
                // it was: the save answers what the others did.
                if (!(wrote && (r == trcEmptyTag || r == trcEmptyFrames))) answer = r;
                wrote = wrote || r == trcSuccess;
                // An ID3v1 block alone is too little: the file also gets the tag its content calls for.
                if (r == trcSuccess && type != ttID3v1) written = true;
                // A format its writer refuses fails the save, whatever the others would answer: the
                // formats after it are left as they are, and no other is tried (as a refused WAV above).
                if (r != trcSuccess && r != trcNoTagFound && r != trcEmptyTag && r != trcEmptyFrames) {
                    answer = r;
                    written = true;
                    break;
                }
            }
        }
        // 2: what the content is; a stream or multiplex that carries no tag gets nothing.
        const bool raw = !written && HasNoTagFormat(AFileName);
        if (raw) answer = trcNotSupportedFormat;
        if (!written && !raw) {
            std::vector<TTagType> types;
            switch (SniffAudioFileFormat(AFileName)) {
            case 1: case 15: case 16: case 17: types = {ttAPEv2}; break;
            case 2: case 3: types = {ttFlac}; break;
            case 4: case 11: case 12: case 13: case 14: types = {ttID3v2}; break;
            case 9: case 10:
                // an AVI's RIFF form has no tag chunk
                if (IsWaveForm(AFileName)) types = wavTags() ? std::vector{ttID3v2, ttWAV} : std::vector{ttID3v2};
                break;
            case 5: types = {ttMP4}; break;
            case 6: case 7: case 8: types = {ttOpusVorbis}; break;
            default: break;
            }
            for (TTagType type : types) {
                std::optional<TKeptChapters> chapters;
                if (type == ttID3v2 && !Predict) {
                    // Frames that describe the source's own stream would be wrong for the output.
                    for (const char* id : {"SEFC", "SESC", "TLEN"}) ID3v2Tag->DeleteFrame(String::fromLatin1(id));
                    if (otherFile && !readOnly) chapters.emplace(*ID3v2Tag, AFileName);
                }
                answer = call(*this, type);
                if (answer == trcSuccess) written = true;
            }
        }
        // 3: what the extension says.
        if (!written && !raw) {
            const TTagTypes set = TagTypesForExtension(AFileName);
            for (TTagType type : {ttAPEv2, ttFlac, ttID3v1, ttID3v2, ttMP4, ttOpusVorbis, ttWAV, ttWMA})
                if ((set & TagTypeBit(type)) && (type != ttWAV || wavTags())) answer = call(*this, type);
        }
        // a container none of the formats belongs to is left as it is
        if (Calls == 0) answer = trcNotSupportedFormat;
        // an AIFF file whose fields all stand in its own text chunks holds its tag as it is
        if (answer == trcEmptyTag && aiffTexts.Count() > 0 && Tags.empty()) answer = trcSuccess;
        return answer;
    };

    if (TagType == ttAutomatic) {
        // One writer alone refuses by itself before it writes; of several, none writes while one would refuse.
        int predictedCalls = 0;
        int predicted = automatic(true, predictedCalls);
        for (TTagType type : askedLater)
            if (predicted == trcSuccess && predictedCalls > 1) predicted = WriterRefusal(*this, type, AFileName);
        int calls = 0;
        result = predicted != trcSuccess && predictedCalls > 1 ? predicted : automatic(false, calls);
    } else {
        result = writeFrom(*this, TagType);
    }

    if (PreserveFileDate && haveDate) RestoreFileDate(AFileName, date);
    return result;
}

QHash<String, QStringList> TTags::EntriesByName() const
{
    QHash<String, QStringList> entries;
    for (const auto& entry : Tags)
        entries[rtl::UpperCase(entry->Name)] << entry->Value + QChar(0) + entry->Language + QChar(0) + entry->Description +
                                                    QChar(0) + String::number(int(entry->ExtTagType));
    return entries;
}

QStringList TTags::CoverFingerprints() const
{
    QStringList covers;
    for (const auto& art : CoverArts) {
        QCryptographicHash md5(QCryptographicHash::Md5);
        md5.addData(QByteArrayView(static_cast<const char*>(art->Stream->Memory()), qsizetype(art->Stream->Size())));
        covers << String::number(art->CoverType) + QChar(0) + art->Description + QChar(0) + art->MIMEType + QChar(0) +
                      QString::fromLatin1(md5.result().toHex());
    }
    return covers;
}

// The loaded file read anew with only the format's own entries and pictures, those of the changed names
// (and the pictures, if they changed) as the front now has them.
std::unique_ptr<TTags> TTags::OwnEntries(TTagType Type, const QSet<String>& Changed, bool CoversChanged) const
{
    auto own = std::make_unique<TTags>();
    own->TagLoadPriority.fill(ttNone);
    own->TagLoadPriority[0] = Type;
    own->UpperCaseFieldNamesToWrite = UpperCaseFieldNamesToWrite;
    own->MP4KeepPadding = MP4KeepPadding;
    own->ParseAudioAttributes = ParseAudioAttributes;
    own->ParseCoverArts = ParseCoverArts || CoversChanged;
    own->LoadFromFile(FileName);
    std::erase_if(own->Tags, [&own](const auto& Entry) { return own->IsAIFFTextEntry(*Entry); });
    for (const String& name : Changed) {
        own->DeleteNamed(name);
        for (const auto& entry : Tags) {
            if (rtl::UpperCase(entry->Name) != name) continue;
            TTag* copy = own->Add(entry->Name);
            copy->Value = entry->Value;
            copy->Language = entry->Language;
            copy->Description = entry->Description;
            copy->ExtTagType = entry->ExtTagType;
        }
    }
    if (CoversChanged) {
        own->DeleteAllCoverArts();
        for (const auto& art : CoverArts) {
            TCoverArt* copy = own->AddCoverArt(art->Name);
            art->Stream->SetPosition(0);
            copy->Stream->CopyFrom(*art->Stream, art->Stream->Size());
            art->Stream->SetPosition(0);
            copy->Stream->SetPosition(0);
            copy->Description = art->Description;
            copy->CoverType = art->CoverType;
            copy->MIMEType = art->MIMEType;
            copy->PictureFormat = art->PictureFormat;
            copy->Width = art->Width;
            copy->Height = art->Height;
            copy->ColorDepth = art->ColorDepth;
            copy->NoOfColors = art->NoOfColors;
        }
    }
    return own;
}

bool TTags::ClearAllID3v2FramesByID(TID3v2Tag& ID3v2Tag, const String& FrameID)
{
    const TFrameID id = StringToFrameID(FrameID);
    bool deleted = false;
    for (int i = ID3v2Tag.FrameCount() - 1; i >= 0; --i) {
        if (ID3v2Tag.Frames[size_t(i)]->ID == id) deleted = ID3v2Tag.DeleteFrame(i) || deleted;
    }
    return deleted;
}

bool TTags::ClearAllID3v2FramesTXXXByDescription(TID3v2Tag& ID3v2Tag, const String& Description)
{
    const String wanted = rtl::UpperCase(Description);
    bool deleted = false;
    for (int i = ID3v2Tag.FrameCount() - 1; i >= 0; --i) {
        if (!FrameIDMatchesText(ID3v2Tag.Frames[size_t(i)]->ID, "TXXX")) continue;
        String description;
        ID3v2Tag.GetUnicodeUserDefinedTextInformation(i, description);
        if (rtl::UpperCase(description) == wanted) deleted = ID3v2Tag.DeleteFrame(i) || deleted;
    }
    return deleted;
}

namespace {

bool IsAscii(const String& Text)
{
    for (QChar c : Text)
        if (c.unicode() > 0x7F) return false;
    return true;
}

String TXXXDescription(TID3v2Tag& Tag, int Index)
{
    String description;
    Tag.GetUnicodeUserDefinedTextInformation(Index, description);
    return description;
}

// The data of a picture frame as the cover picture setter makes it: UTF-16 text, the MIME type in the
// code page, the picture type, the description, then the picture.
rtl::TBytes PictureFrameHead(const TCoverArt& Art)
{
    rtl::TBytes head{ID3V2_TEXT_UTF16};
    const rtl::TBytes mime = rtl::TEncoding::ANSI()->GetBytes(Art.MIMEType);
    head.insert(head.end(), mime.begin(), mime.end());
    head.insert(head.end(), {0, uint8_t(Art.CoverType), 0xFF, 0xFE});
    for (QChar c : Art.Description) head.insert(head.end(), {uint8_t(c.unicode() & 0xFF), uint8_t(c.unicode() >> 8)});
    head.insert(head.end(), {0, 0});
    return head;
}

} // namespace

// Rebuilding the picture frames copies every picture twice more, and writes a frame read in another
// encoding anew. When the tag's picture frames already hold exactly the front's pictures (a front saved
// back into its own file), they stay as they are: those the setter made move behind the other frames,
// which is where rebuilding would put them; others stay where they stand, as read (a frame whose size took
// in the next frame keeps those bytes).
bool TTags::ReusePictureFrames(TID3v2Tag& Tag) const
{
    std::vector<int> pictures;
    for (int i = 0; i < Tag.FrameCount(); ++i)
        if (FrameIDMatchesText(Tag.Frames[size_t(i)]->ID, "APIC")) pictures.push_back(i);
    if (int(pictures.size()) != CoverArtCount()) return false;
    bool madeBySetter = true;
    for (size_t k = 0; k < pictures.size(); ++k) {
        const TID3v2Frame& frame = *Tag.Frames[size_t(pictures[k])];
        if (frame.Flags != 0 || frame.Compressed || frame.Encrypted || frame.Unsynchronised || frame.GroupingIdentity ||
            frame.DataLengthIndicator || !frame.Stream)
            return false;
        const TCoverArt& art = *CoverArts[k];
        String mime, description;
        int type = 0;
        const int64_t start = Tag.CoverPictureStart(pictures[k], mime, description, type);
        const int64_t pictureSize = art.Stream->Size();
        if (start < 0 || mime != art.MIMEType || description != art.Description || uint32_t(type) != art.CoverType ||
            frame.Stream->Size() - start != pictureSize)
            return false;
        const auto* data = static_cast<const uint8_t*>(frame.Stream->Memory());
        if (pictureSize > 0 && std::memcmp(data + start, art.Stream->Memory(), size_t(pictureSize)) != 0) return false;
        const rtl::TBytes head = PictureFrameHead(art);
        madeBySetter = madeBySetter && start == int64_t(head.size()) && std::memcmp(data, head.data(), head.size()) == 0;
    }
    if (madeBySetter)
        std::stable_partition(Tag.Frames.begin(), Tag.Frames.end(),
                              [](const auto& frame) { return !FrameIDMatchesText(frame->ID, "APIC"); });
    return true;
}

int FindContentFrame(TID3v2Tag& Tag, const String& FrameID, const String& Language, const String& Description)
{
    const TFrameID id = StringToFrameID(FrameID);
    const TLanguageID written = StringToLanguageID(u"eng"_s);
    for (int i = 0; i < Tag.FrameCount(); ++i) {
        if (!SameFrameID(Tag.Frames[size_t(i)]->ID, id)) continue;
        TLanguageID language;
        String description;
        Tag.GetUnicodeContent(i, language, description);
        if (description == Description &&
            (LanguageIDToString(language) == Language || (Language.size() != 3 && language == written)))
            return i;
    }
    return -1;
}

namespace {

// Comment and lyrics frames are told apart by language and description: each entry takes the frame of
// its own (the one it was read from), which is rewritten only when the text changed, so that frames of
// other languages and descriptions (an encoder's iTunNORM) stay as they were. An entry without a frame
// gets a new one; a later entry of the same language and description replaces that one's text, as a
// tag holds one frame of each.
class TContentFrames {
public:
    explicit TContentFrames(TID3v2Tag& Tag) : FTag(Tag)
    {
        for (int i = 0; i < Tag.FrameCount(); ++i) {
            TID3v2Frame* frame = Tag.Frames[size_t(i)].get();
            if (ID3v2FrameKind(frame->ID) != fkContent) continue;
            TLanguageID language;
            String description;
            const String text = Tag.GetUnicodeContent(i, language, description);
            FFrames[Key(FrameIDToString(frame->ID), LanguageIDToString(language), description)].Unused.push_back({frame, text});
        }
    }

    void Write(const String& FrameID, const TTag& Entry)
    {
        const String language = Entry.Language.size() == 3 ? Entry.Language : u"eng"_s;   // as a new frame gets it
        auto found = FFrames.find(Key(FrameID, Entry.Language, Entry.Description));
        if (found == FFrames.end()) found = FFrames.find(Key(FrameID, language, Entry.Description));
        if (found == FFrames.end()) found = FFrames.insert(Key(FrameID, language, Entry.Description), {});
        TFrames& frames = *found;
        String text = Entry.Value;
        if (frames.Next < frames.Unused.size()) {
            frames.Last = frames.Unused[frames.Next++];
        } else if (!frames.Last.Frame) {
            const int index = FTag.AddFrame(FrameID);
            FTag.SetUnicodeContent(index, Entry.Value, StringToLanguageID(language), Entry.Description);
            frames.Last = {FTag.Frames[size_t(index)].get(), Entry.Value};
            return;
        } else {
            // a second comment of the language and description (a Vorbis comment's two COMMENTs) joins
            // the first on a line of its own: a reader shows one frame of each
            text = frames.Last.Text + u'\n' + Entry.Value;
        }
        if (frames.Last.Text == text) return;
        const int index = frames.Last.Frame->IndexInParent();
        TLanguageID own;   // the frame keeps its language as it holds it
        String description;
        FTag.GetUnicodeContent(index, own, description);
        FTag.SetUnicodeContent(index, text, own, Entry.Description);
        frames.Last.Text = text;
    }

private:
    struct TFrame {
        TID3v2Frame* Frame = nullptr;
        String Text;
    };
    struct TFrames {
        std::vector<TFrame> Unused;   // in the tag's order; those before Next are taken
        size_t Next = 0;
        TFrame Last;                  // the frame the last entry of the key took
    };

    static String Key(const String& FrameID, const String& Language, const String& Description)
    {
        return FrameID + QChar(0) + Language + QChar(0) + Description;
    }

    TID3v2Tag& FTag;
    QHash<String, TFrames> FFrames;
};

// "2019-04-23" (a time may follow): the year, the month and the day.
const QRegularExpression FullDate(u"^(\\d{4})-(\\d{2})(?:-(\\d{2}))?(?:[T ].*)?$"_s);

} // namespace

namespace {
bool SameTextFrame(TID3v2Tag& Tag, const String& FrameID, const rtl::TStrings& Values);
} // namespace

// A year goes into the frames of the tag's version: ID3v2.4 keeps a date in TDRC; 2.3 a year of four
// digits in TYER and the day and month of a full date in TDAT. A year that only repeats the date the
// tag holds, or that came unchanged from another format (an ID3v1 block) where the tag holds a date of
// its own, adds nothing. A year as the tag's TYER holds it leaves TYER and TDAT as they are.
void TTags::WriteYear(TID3v2Tag& Tag, const QStringList& Years) const
{
    const String year = Years.value(0);
    const int held = Tag.FrameExists(u"TYER"_s);
    if (held >= 0) {
        rtl::TStringList list;
        Tag.GetUnicodeTextMultiple(held, list);
        QStringList heldYears;
        for (int i = 0; i < list.Count(); ++i) heldYears << list[i];
        if (heldYears == Years) return;
        // the years as the load read them, each once: the frame stays as it is, whatever its size took in
        list.Clear();
        for (const String& value : Years) list.Add(value);
        if (SameTextFrame(Tag, u"TYER"_s, list)) return;
    } else {
        String date = Tag.GetUnicodeText(u"TDRC"_s);
        if (date.isEmpty()) date = Tag.GetUnicodeText(u"TDRL"_s);
        if (!date.isEmpty() && (year == LoadedYear || date == year || (year.size() >= 4 && date.startsWith(year)))) return;
    }
    rtl::TStringList list;
    for (const String& value : Years) list.Add(value);
    ClearAllID3v2FramesByID(Tag, u"TYER"_s);
    if (Tag.MajorVersion == 4) {
        ClearAllID3v2FramesByID(Tag, u"TDRC"_s);
        Tag.SetUnicodeTextMultiple(u"TDRC"_s, list);
        return;
    }
    const QRegularExpressionMatch parts = FullDate.match(year);
    // the day of the year replaced belongs to that year
    if (held >= 0 || parts.hasMatch()) ClearAllID3v2FramesByID(Tag, u"TDAT"_s);
    if (!parts.hasMatch()) {
        Tag.SetUnicodeTextMultiple(u"TYER"_s, list);
        return;
    }
    Tag.SetUnicodeText(u"TYER"_s, parts.captured(1));
    if (parts.capturedLength(3) > 0) Tag.SetUnicodeText(u"TDAT"_s, parts.captured(3) + parts.captured(2));
}

namespace {

// Whether the text frames of the ID read as exactly these values, as loading reads them: every frame's
// values in order, each once (in any letter case), genre numbers as their names.
bool SameTextFrame(TID3v2Tag& Tag, const String& FrameID, const rtl::TStrings& Values)
{
    const TFrameID id = StringToFrameID(FrameID);
    if (ID3v2FrameKind(id) != fkText) return false;
    const bool genre = FrameID == u"TCON"_s;
    QStringList read;
    QSet<String> seen;
    rtl::TStringList held;
    for (int i = 0; i < Tag.FrameCount(); ++i) {
        if (!SameFrameID(Tag.Frames[size_t(i)]->ID, id)) continue;
        if (!Tag.GetUnicodeTextMultiple(i, held)) held.Add(String());
        for (int v = 0; v < held.Count(); ++v) {
            const String value = genre ? DecodeID3v2Genre(held[v]) : held[v];
            if (InsertNew(seen, rtl::UpperCase(value))) read << value;
        }
    }
    if (read.isEmpty() || read.size() != Values.Count()) return false;
    for (int i = 0; i < Values.Count(); ++i)
        if (read[i] != Values.Strings(i)) return false;
    return true;
}

// Whether the first frame of the ID holds this text: the number the front and other readers take.
bool SameFirstText(TID3v2Tag& Tag, const String& FrameID, const String& Text)
{
    const int at = Tag.FrameExists(FrameID);
    return at >= 0 && Tag.GetUnicodeText(at) == Text;
}

// Whether the user text frame holds exactly these values (the front reads no blank one).
bool SameUserText(TID3v2Tag& Tag, int Index, const QStringList& Values)
{
    String description;
    rtl::TStringList held;
    if (!Tag.GetUnicodeUserDefinedTextInformationMultiple(Index, description, held)) return false;
    QStringList read;
    for (int i = 0; i < held.Count(); ++i)
        if (!held[i].trimmed().isEmpty()) read << held[i];
    return read == Values;
}

// Whether the frames of the ID give exactly these entries, one a frame, as Read reads each (Skip: a frame
// that gives none). Such frames stay as they are: rebuilt, a frame whose size took in the next one would
// lose those bytes, which other readers read as its values.
template <class TRead, class TSkip>
bool SameFrames(TID3v2Tag& Tag, const String& FrameID, const QStringList& Values, TRead Read, TSkip Skip)
{
    const TFrameID id = StringToFrameID(FrameID);
    QStringList read;
    for (int i = 0; i < Tag.FrameCount(); ++i)
        if (SameFrameID(Tag.Frames[size_t(i)]->ID, id) && !Skip(i)) read << Read(i);
    return !read.isEmpty() && read == Values;
}

// Whether the number frames of the ID (TRCK, TPOS) give exactly these numbers and totals as the load reads
// them: "3/12" a number and its total, else each value a number.
bool SameNumberFrames(TID3v2Tag& Tag, const String& FrameID, const QStringList& Numbers, const QStringList& Totals)
{
    const TFrameID id = StringToFrameID(FrameID);
    QStringList numbers, totals;
    rtl::TStringList list;
    for (int i = 0; i < Tag.FrameCount(); ++i) {
        if (!SameFrameID(Tag.Frames[size_t(i)]->ID, id)) continue;
        const String text = Tag.GetUnicodeText(i);
        if (const qsizetype slash = text.indexOf(u'/'); slash >= 0) {
            numbers << text.left(slash);
            totals = QStringList{text.mid(slash + 1)};   // the last total read stays
            continue;
        }
        Tag.GetUnicodeTextMultiple(i, list);
        if (list.Count() == 0) numbers << text;
        for (int v = 0; v < list.Count(); ++v) numbers << list[v];
    }
    return !numbers.isEmpty() && numbers == Numbers && totals == Totals;
}

// Whether a user URL frame of the description holds the URL as the load reads it.
bool HoldsUserURL(TID3v2Tag& Tag, const String& Description, const String& URL)
{
    for (int i = 0; i < Tag.FrameCount(); ++i) {
        if (!FrameIDMatchesText(Tag.Frames[size_t(i)]->ID, "WXXX")) continue;
        String description;
        if (Tag.GetUnicodeUserDefinedURLLink(i, description) == URL && description == Description) return true;
    }
    return false;
}

// Whether the file's ID3v2 tag holds a frame with data.
bool HoldsID3v2Frames(const String& FileName)
{
    TID3v2Tag held;
    held.ParseAudioAttributes = false;
    held.ParseCoverArts = false;   // a picture skipped keeps its size
    if (held.LoadFromFile(FileName) != ID3V2LIBRARY_SUCCESS) return false;
    return std::any_of(held.Frames.begin(), held.Frames.end(), [](const auto& Frame) { return Frame->Size > 0; });
}

// The popularimeters' ratings, in the tag's order, as the front reads them.
std::vector<std::pair<TID3v2Frame*, String>> Popularimeters(TID3v2Tag& Tag)
{
    std::vector<std::pair<TID3v2Frame*, String>> ratings;
    for (int i = 0; i < Tag.FrameCount(); ++i) {
        if (!FrameIDMatchesText(Tag.Frames[size_t(i)]->ID, "POPM")) continue;
        String email;
        uint8_t rating = 0;
        uint32_t counter = 0;
        Tag.GetPopularimeter(i, email, rating, counter);
        ratings.emplace_back(Tag.Frames[size_t(i)].get(), String::number(rating));
    }
    return ratings;
}

// The rating byte of a popularimeter (behind the e-mail address and its zero), the rest as it is.
void SetPopularimeterRating(TID3v2Frame& Frame, uint8_t Rating)
{
    if (!Frame.Stream) return;
    auto* data = static_cast<uint8_t*>(Frame.Stream->Memory());
    const int64_t size = Frame.Stream->Size();
    int64_t at = 0;
    while (at < size && data[at] != 0) ++at;
    if (at + 1 < size) data[at + 1] = Rating;
}

} // namespace

int TTags::SaveID3v2Tag(const String& AFileName, bool Buffered, rtl::TStream* Stream)
{
    TID3v2Tag& tag = *ID3v2Tag;
    rtl::TStringList list;

    // "3" with a total of "12" is written as one "3/12".
    auto joined = [this](const TTag& Entry, const String& Total, const String& AltTotal) {
        String total = GetTag(Total);
        if (total.isEmpty()) total = GetTag(AltTotal);
        return total.isEmpty() ? Entry.Value : Entry.Value + u'/' + total;
    };
    // A user text named like the number ("tracknumber") stays a user text beside the standard frame.
    auto isTrack = [](const TTag& Entry) {
        return Entry.ExtTagType != ettTXXX && (SameTagName(Entry.Name, u"TRACKNUMBER"_s) || SameTagName(Entry.Name, u"TRACK"_s));
    };
    auto isDisc = [](const TTag& Entry) {
        return Entry.ExtTagType != ettTXXX && (SameTagName(Entry.Name, u"DISCNUMBER"_s) || SameTagName(Entry.Name, u"DISC"_s));
    };
    // Of repeated numbers the first is the one readers take and GetTag gives ("TRACKNUMBER" before
    // "TRACK"): it alone is written, and frames that already hold it stay as they are.
    auto firstOf = [this](const String& Name, const String& OldName) -> const TTag* {
        for (const String& name : {Name, OldName}) {
            const auto at = std::find_if(Tags.begin(), Tags.end(), [&name](const auto& Entry) {
                return Entry->ExtTagType != ettTXXX && SameTagName(Entry->Name, name);
            });
            if (at != Tags.end()) return at->get();
        }
        return nullptr;
    };
    const TTag* const firstTrack = firstOf(u"TRACKNUMBER"_s, u"TRACK"_s);
    const TTag* const firstDisc = firstOf(u"DISCNUMBER"_s, u"DISC"_s);
    // A total goes into "TRCK" or "TPOS" with its number ("3/12"), not into a user text of its own.
    const bool hasTrack = firstTrack != nullptr;
    const bool hasDisc = firstDisc != nullptr;
    auto isFoldedTotal = [&](const TTag& Entry) {
        return (hasTrack && (SameTagName(Entry.Name, u"TOTALTRACKS"_s) || SameTagName(Entry.Name, u"TRACKTOTAL"_s))) ||
               (hasDisc && (SameTagName(Entry.Name, u"TOTALDISCS"_s) || SameTagName(Entry.Name, u"DISCTOTAL"_s)));
    };
    // An entry read from a user text goes back into one even where its name is a field's ("MOOD",
    // ffmpeg's "comment"): a frame of the field beside it would only repeat it.
    auto frameOf = [](const TTag& Entry) {
        return Entry.ExtTagType == ettTXXX ? String() : TagNameToID3v2Frame(Entry.Name);
    };
    // The rating read from the tag's popularimeters goes back into them, not into a user text beside.
    const std::vector<std::pair<TID3v2Frame*, String>> popularimeters = Popularimeters(tag);
    auto isRating = [&](const TTag& Entry) {
        return !popularimeters.empty() && Entry.ExtTagType != ettTXXX && SameTagName(Entry.Name, u"RATING"_s);
    };
    auto isUserText = [&](const TTag& Entry) {
        return !isTrack(Entry) && !isDisc(Entry) && !isFoldedTotal(Entry) && frameOf(Entry).isEmpty() &&
               !SameTagName(Entry.Name, u"PLAYCOUNT"_s) && Entry.ExtTagType != ettWXXX && !isRating(Entry);
    };

    // The distinct values of every name (what GetMultipleList gives), gathered in one pass: asking entry
    // by entry makes a tag of thousands of user texts quadratic. The user texts of a field's name are
    // kept apart from the field's own values.
    // The ratings of the popularimeters are kept apart from those of user texts named so.
    auto valuesKey = [&](const TTag& Entry) {
        const String name = rtl::UpperCase(Entry.Name);
        if (isRating(Entry)) return u"POPM:"_s + name;
        return isUserText(Entry) && !TagNameToID3v2Frame(name).isEmpty() ? u"TXXX:"_s + name : name;
    };
    QHash<String, QStringList> values;
    // Every value of each user text, repeats too: a frame that holds them as they are stays as it is.
    QHash<String, QStringList> userTextValues;
    {
        QSet<String> seen;   // name and upper-cased value
        for (const auto& entry : Tags) {
            const String key = valuesKey(*entry);
            if (InsertNew(seen, key + QChar(0) + rtl::UpperCase(entry->Value))) values[key] << entry->Value;
            if (isUserText(*entry)) userTextValues[key] << entry->Value;
        }
    }
    auto fill = [&](const TTag& Entry) {
        list.Clear();
        for (const String& value : values.value(valuesKey(Entry))) list.Add(value);
    };

    // Each user-text entry deletes the TXXX frames of its name and adds its own, so one frame per name
    // remains, added at the turn of the last entry of that name. With ASCII names throughout (so that
    // every comparison of names agrees) that end state is built directly; otherwise entry by entry.
    QHash<String, int> lastUserText;   // upper-cased name -> index of its last entry
    std::vector<String> descriptions(size_t(tag.FrameCount()));   // of the TXXX frames
    bool direct = true;
    for (int i = 0; i < tag.FrameCount() && direct; ++i) {
        if (!FrameIDMatchesText(tag.Frames[size_t(i)]->ID, "TXXX")) continue;
        descriptions[size_t(i)] = rtl::UpperCase(TXXXDescription(tag, i));
        direct = IsAscii(descriptions[size_t(i)]);
    }
    for (int i = 0; i < Count() && direct; ++i) {
        const TTag& entry = *Tags[size_t(i)];
        if (!isUserText(entry)) continue;
        direct = IsAscii(entry.Name);
        lastUserText[rtl::UpperCase(entry.Name)] = i;
    }
    // A name held by one user text frame with the values of its entries keeps that frame as it is, its
    // encoding too.
    QSet<String> unchangedUserTexts;
    if (direct && !lastUserText.isEmpty()) {
        QHash<String, int> userTextFrame;   // upper-cased description -> its frame, -1 where several
        for (int i = 0; i < tag.FrameCount(); ++i) {
            if (!FrameIDMatchesText(tag.Frames[size_t(i)]->ID, "TXXX")) continue;
            const auto at = userTextFrame.find(descriptions[size_t(i)]);
            if (at == userTextFrame.end()) userTextFrame.insert(descriptions[size_t(i)], i);
            else *at = -1;
        }
        for (auto it = lastUserText.cbegin(); it != lastUserText.cend(); ++it) {
            const int frame = userTextFrame.value(it.key(), -1);
            if (frame >= 0 && SameUserText(tag, frame, userTextValues.value(valuesKey(*Tags[size_t(it.value())]))))
                unchangedUserTexts.insert(it.key());
        }
        std::vector<std::unique_ptr<TID3v2Frame>> kept;
        kept.reserve(tag.Frames.size());
        for (int i = 0; i < tag.FrameCount(); ++i) {
            const bool replaced = FrameIDMatchesText(tag.Frames[size_t(i)]->ID, "TXXX") &&
                                  lastUserText.contains(descriptions[size_t(i)]) &&
                                  !unchangedUserTexts.contains(descriptions[size_t(i)]);
            if (!replaced) kept.push_back(std::move(tag.Frames[size_t(i)]));
        }
        tag.Frames = std::move(kept);
    }

    // A text frame is cleared and filled with every value of the entry's name at each entry that maps
    // to it, so only its last such entry decides it: doing the work there alone keeps a tag of
    // thousands of values of one name linear.
    QHash<String, int> lastTextEntry;   // frame ID -> index of the last entry that fills it
    for (int i = 0; i < Count(); ++i) {
        const TTag& entry = *Tags[size_t(i)];
        if (isTrack(entry) || isDisc(entry)) continue;
        const String frameID = frameOf(entry);
        if (!frameID.isEmpty() && ID3v2FrameKind(StringToFrameID(frameID)) == fkText) lastTextEntry[frameID] = i;
    }

    // Frames the save rebuilds from their entries stay as they are where the entries are just what the
    // load read from them.
    QHash<String, QStringList> readAs;   // "TRCK", "TOTALTRACKS", ..., and each URL, list or count frame's ID
    for (const auto& entry : Tags) {
        const TTag& e = *entry;
        if (isTrack(e)) readAs[u"TRCK"_s] << e.Value;
        else if (isDisc(e)) readAs[u"TPOS"_s] << e.Value;
        else if (SameTagName(e.Name, u"TOTALTRACKS"_s) || SameTagName(e.Name, u"TRACKTOTAL"_s)) readAs[u"TOTALTRACKS"_s] << e.Value;
        else if (SameTagName(e.Name, u"TOTALDISCS"_s) || SameTagName(e.Name, u"DISCTOTAL"_s)) readAs[u"TOTALDISCS"_s] << e.Value;
        else if (SameTagName(e.Name, u"PLAYCOUNT"_s) && e.ExtTagType != ettTXXX) readAs[u"PCNT"_s] << e.Value;
        else if (const String id = frameOf(e); !id.isEmpty()) readAs[id] << e.Value;
    }
    const bool sameTracks = SameNumberFrames(tag, u"TRCK"_s, readAs.value(u"TRCK"_s), readAs.value(u"TOTALTRACKS"_s));
    const bool sameDiscs = SameNumberFrames(tag, u"TPOS"_s, readAs.value(u"TPOS"_s), readAs.value(u"TOTALDISCS"_s));
    auto none = [](int) { return false; };
    QHash<String, bool> sameFrames;   // asked once an ID: each entry of the name asks again
    auto sameURLs = [&](const String& FrameID) {
        if (!sameFrames.contains(FrameID))
            sameFrames[FrameID] = SameFrames(tag, FrameID, readAs.value(FrameID), [&](int I) { return tag.GetURL(I); }, none);
        return sameFrames[FrameID];
    };
    auto sameLists = [&](const String& FrameID) {
        if (!sameFrames.contains(FrameID))
            sameFrames[FrameID] = SameFrames(tag, FrameID, readAs.value(FrameID), [&](int I) {
                rtl::TStringList read;
                tag.GetUnicodeListFrame(I, read);
                return read.Text();
            }, none);
        return sameFrames[FrameID];
    };
    const bool sameCounts = SameFrames(tag, u"PCNT"_s, readAs.value(u"PCNT"_s), [&](int I) { return String::number(tag.GetPlayCount(I)); },
                                       [&](int I) { return tag.Frames[size_t(I)]->Stream->Size() == 0; });

    TContentFrames contents(tag);
    bool hasYear = false;
    // A 2.3 tag has neither TDRC nor TDRL. A recording date goes into TYER and TDAT unless a year entry of
    // another year holds them; a date left over goes into a user text of its name, where 2.3 readers and
    // this front find it again.
    const bool version3 = tag.MajorVersion == 3;
    const bool hasYearEntry = std::any_of(Tags.begin(), Tags.end(), [&](const auto& Entry) {
        return frameOf(*Entry) == u"TYER"_s;
    });
    auto fitsTheYear = [&](const QStringList& Dates) {
        if (!hasYearEntry) return true;
        const QStringList years = values.value(u"YEAR"_s);
        const String date = Dates.value(0);
        return years.size() == 1 && (date == years[0] || FullDate.match(date).captured(1) == years[0]);
    };
    QStringList recordingDate;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const TTag& entry = *Tags[size_t(i)];
        const String frameID = frameOf(entry);
        if (isTrack(entry) || isDisc(entry)) {
            const bool track = isTrack(entry);
            if (&entry != (track ? firstTrack : firstDisc)) continue;
            const String frame = track ? u"TRCK"_s : u"TPOS"_s;
            const String text = track ? joined(entry, u"TOTALTRACKS"_s, u"TRACKTOTAL"_s)
                                      : joined(entry, u"TOTALDISCS"_s, u"DISCTOTAL"_s);
            if (SameFirstText(tag, frame, text) || (track ? sameTracks : sameDiscs)) continue;
            ClearAllID3v2FramesByID(tag, frame);
            tag.SetUnicodeText(frame, text);
        } else if (isFoldedTotal(entry)) {
            ClearAllID3v2FramesTXXXByDescription(tag, entry.Name);   // one another program wrote
        } else if (frameID == u"TYER"_s) {
            hasYear = true;   // written with the dates, below
        } else if (!frameID.isEmpty() && ID3v2FrameKind(StringToFrameID(frameID)) == fkContent) {
            contents.Write(frameID, entry);
        } else if (!frameID.isEmpty()) {
            if (lastTextEntry.value(frameID, i) != i) continue;
            fill(entry);
            if (SameTextFrame(tag, frameID, list)) continue;   // unchanged: its bytes and encoding stay
            const int kind = ID3v2FrameKind(StringToFrameID(frameID));
            if ((kind == fkURL && sameURLs(frameID)) || (kind == fkList && sameLists(frameID))) continue;
            ClearAllID3v2FramesByID(tag, frameID);
            if (version3 && (frameID == u"TDRC"_s || frameID == u"TDRL"_s)) {
                const QStringList dates = values.value(valuesKey(entry));
                if (frameID == u"TDRC"_s && fitsTheYear(dates)) {
                    recordingDate = dates;
                    continue;
                }
                ClearAllID3v2FramesTXXXByDescription(tag, entry.Name);
                tag.SetUnicodeTXXXByDescriptionMultiple(entry.Name, list);
                continue;
            }
            switch (kind) {
            case fkText: tag.SetUnicodeTextMultiple(frameID, list); break;
            case fkList:
                list.SetText(entry.Value);
                tag.SetUnicodeListFrame(frameID, list);
                break;
            case fkURL: tag.SetURL(frameID, entry.Value); break;
            default: break;
            }
        } else if (SameTagName(entry.Name, u"PLAYCOUNT"_s)) {
            if (sameCounts) continue;
            ClearAllID3v2FramesByID(tag, u"PCNT"_s);
            tag.SetPlayCount(u"PCNT"_s, uint32_t(DecimalOrZero(entry.Value)));
        } else if (entry.ExtTagType == ettWXXX) {
            if (HoldsUserURL(tag, entry.Description, entry.Value)) continue;
            tag.SetUnicodeUserDefinedURLLinkByDescription(entry.Description, entry.Value);
        } else if (isRating(entry)) {
            continue;   // into the popularimeters, below
        } else if (direct) {
            if (lastUserText.value(rtl::UpperCase(entry.Name), -1) != i) continue;
            if (unchangedUserTexts.contains(rtl::UpperCase(entry.Name))) continue;
            fill(entry);
            tag.SetUnicodeUserDefinedTextInformationMultiple(tag.AddFrame(u"TXXX"_s), entry.Name, list);
        } else {
            fill(entry);
            ClearAllID3v2FramesTXXXByDescription(tag, entry.Name);
            tag.SetUnicodeTXXXByDescriptionMultiple(entry.Name, list);
        }
    }
    // Each rating into the popularimeter of its place, a frame whose rating is unchanged as it is; ratings
    // beyond the popularimeters into the user text of their name, after the values it holds.
    if (std::any_of(Tags.begin(), Tags.end(), [&](const auto& Entry) { return isRating(*Entry); })) {
        const QStringList ratings = values.value(u"POPM:RATING"_s);
        for (size_t k = 0; k < popularimeters.size() && k < size_t(ratings.size()); ++k) {
            if (ratings[qsizetype(k)] == popularimeters[k].second) continue;
            SetPopularimeterRating(*popularimeters[k].first,
                                   uint8_t(std::clamp<int64_t>(DecimalOrZero(ratings[qsizetype(k)]), 0, 255)));
        }
        if (size_t(ratings.size()) > popularimeters.size()) {
            list.Clear();
            for (const String& value : values.value(u"RATING"_s) + ratings.mid(qsizetype(popularimeters.size())))
                if (list.IndexOf(value) < 0) list.Add(value);
            ClearAllID3v2FramesTXXXByDescription(tag, u"RATING"_s);
            tag.SetUnicodeTXXXByDescriptionMultiple(u"RATING"_s, list);
        }
    }
    // a recording date of the year entry's year says more than the year
    if (!recordingDate.isEmpty()) WriteYear(tag, recordingDate);
    else if (hasYear) WriteYear(tag, values.value(u"YEAR"_s));

    if (!ReusePictureFrames(tag)) {
        tag.DeleteAllCoverArts();
        for (const auto& art : CoverArts) {
            art->Stream->SetPosition(0);
            const int index = tag.AddFrame(u"APIC"_s);
            tag.SetUnicodeCoverPictureFromStream(index, art->Description, *art->Stream, art->MIMEType,
                                                 int(art->CoverType));
        }
    }

    // A frame whose size took in the frames behind it goes back only as it was read: rebuilt, it would lose
    // them, which other readers read as its values. A save into its own file that would change such a frame
    // is refused, as for a frame that runs past the tag's end.
    if (!Stream && IsLoadedFile(AFileName) && !tag.FramesTakingInKept())
        return ID3V2LIBRARY_ERROR_CORRUPT;

    if (Stream) {
        Stream->SetPosition(0);
        return tag.SaveToStream(*Stream, Buffered);
    }
    if (tag.CalculateTotalFramesSize() == 0) {
        // A tag holds at least one frame, so the writer refuses one left with nothing: the tag is taken
        // out instead, or the last field cleared would stay in the file. A file without one stays as it is
        // (nothing to remove: the code of an empty tag), and so does one whose tag holds no frame (a
        // header cut off from its tag, a tag of another version): what the save could not read is no
        // field it clears, and the bytes the header claims may be the audio.
        if (!HoldsID3v2Frames(AFileName)) return ID3V2LIBRARY_ERROR_EMPTY_TAG;
        return StripID3v2FromFile(AFileName);
    }
    tag.RewriteInPlace = RewriteInPlace;
    return tag.SaveToFile(AFileName, Buffered);
}

int TTags::SaveID3v1Tag(const String& AFileName, rtl::TStream* Stream)
{
    TID3v1Tag& tag = *ID3v1Tag;
    tag.Revision1 = true;
    tag.Title = GetTag(u"TITLE"_s);
    tag.Artist = GetTag(u"ARTIST"_s);
    tag.Album = GetTag(u"ALBUM"_s);
    tag.Year = GetTag(u"YEAR"_s);
    if (tag.Year.isEmpty()) tag.Year = GetTag(u"RELEASEDATE"_s);
    if (tag.Year.isEmpty()) tag.Year = GetTag(u"RECORDINGDATE"_s);
    // the user's comment: an encoder's notes stay in the tag that describes them
    const auto comment = std::find_if(Tags.begin(), Tags.end(), [](const auto& Entry) {
        return SameTagName(Entry->Name, u"COMMENT"_s) && !IsEncoderNote(Entry->Description);
    });
    tag.Comment = comment == Tags.end() ? String() : (*comment)->Value;
    tag.Track = uint8_t(DecimalOrZero(GetTag(u"TRACKNUMBER"_s)) & 0xFF);
    if (tag.Track == 0) tag.Track = uint8_t(DecimalOrZero(GetTag(u"TRACK"_s)) & 0xFF);
    tag.Genre = GetTag(u"GENRE"_s);
    if (Stream) {
        Stream->SetPosition(0);
        return tag.SaveToStream(*Stream);
    }
    return tag.SaveToFile(AFileName, false);
}


} // namespace tags
