// tags/TagsAPEv2Convert.cpp: the front's entries and cover arts from and into APEv2 items.
#include "tags/Tags.h"
#include "tags/TagsConvert.h"
#include "tags/TagAPEv2.h"
#include "tags/TagValues.h"

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cstring>
#include <unordered_map>

using namespace Qt::Literals::StringLiterals;

namespace tags {

namespace {

// Several values of one key share one item, each ended by a NUL but the last.
constexpr QChar ValueSeparator = QChar(0);

// The keys other programs give the pictures, by picture type (the types of ID3v2 pictures).
const char16_t* const PictureKinds[] = {u"Other", u"Icon", u"Other Icon", u"Front", u"Back", u"Leaflet", u"Media",
    u"Lead Artist", u"Artist", u"Conductor", u"Band", u"Composer", u"Lyricist", u"Recording Location",
    u"During Recording", u"During Performance", u"Video Capture", u"Fish", u"Illustration", u"Band Logotype",
    u"Publisher Logotype"};
constexpr uint32_t FrontCover = 3;

String PictureKey(size_t Type) { return u"Cover Art ("_s + String::fromUtf16(PictureKinds[Type]) + u')'; }

// The picture type a key names ("Cover Art (Back)", or "Cover Art (Back) 2" for a second back cover);
// the front cover for any other key.
uint32_t PictureTypeOfKey(const String& Key)
{
    const qsizetype close = Key.indexOf(u')');
    const String number = Key.mid(close + 1).trimmed();
    bool numbered = number.isEmpty();
    if (!numbered) number.toUInt(&numbered);
    for (size_t t = 0; close >= 0 && numbered && t < std::size(PictureKinds); ++t)
        if (rtl::SameText(Key.left(close + 1), PictureKey(t))) return uint32_t(t);
    return FrontCover;
}

// One key for each picture, none twice (readers keep one item of a key): a picture kept in its item keeps
// that item's key (Kept: the key, or empty for a picture written anew), another gets the key of its type, a
// picture loaded under a key of no type keeps that key, and a second picture of a type gets the key numbered
// on from 2.
QStringList PictureKeys(const std::vector<std::unique_ptr<TCoverArt>>& Covers, const QSet<String>& LoadedKeys,
                        const QStringList& Kept)
{
    QStringList keys = Kept;
    QSet<String> taken;
    for (const String& key : Kept) taken.insert(rtl::UpperCase(key));
    auto typeKey = [](uint32_t Type) { return PictureKey(Type < std::size(PictureKinds) ? Type : 0); };
    for (size_t i = 0; i < Covers.size(); ++i) {
        if (!Kept[qsizetype(i)].isEmpty()) continue;
        const TCoverArt& cover = *Covers[i];
        const bool ownKey = LoadedKeys.contains(rtl::UpperCase(cover.Name))
                            && !rtl::SameText(cover.Name, PictureKey(PictureTypeOfKey(cover.Name)));
        const String key = ownKey ? cover.Name : typeKey(cover.CoverType);
        if (InsertNew(taken, rtl::UpperCase(key))) keys[qsizetype(i)] = key;
    }
    for (qsizetype i = 0; i < keys.size(); ++i) {
        for (int n = 2; keys[i].isEmpty(); ++n) {
            const String key = typeKey(Covers[size_t(i)]->CoverType) + u' ' + String::number(n);
            if (InsertNew(taken, rtl::UpperCase(key))) keys[i] = key;
        }
    }
    return keys;
}

// A picture as loading takes it from a cover-art item.
void ReadCoverItem(TAPEv2Tag& Tag, int Index, TCoverArt& Cover)
{
    TAPEv2PictureFormat format = pfUnknown;
    String description;
    Tag.GetCoverArtFromFrame(Index, *Cover.Stream, format, description);
    Cover.Description = description;
    Cover.CoverType = PictureTypeOfKey(Tag.Frames[size_t(Index)]->Name);
    static const char16_t* const MIMETypes[] = {u"", u"image/jpeg", u"image/png", u"image/bmp", u"image/gif"};
    static const TTagPictureFormat Formats[] = {tpfUnknown, tpfJPEG, tpfPNG, tpfBMP, tpfGIF};
    Cover.MIMEType = String::fromUtf16(MIMETypes[format]);
    Cover.PictureFormat = Formats[format];
}

bool SameCover(const TCoverArt& A, const TCoverArt& B)
{
    return A.CoverType == B.CoverType && A.Description == B.Description && A.MIMEType == B.MIMEType &&
           A.PictureFormat == B.PictureFormat && A.Width == B.Width && A.Height == B.Height &&
           A.ColorDepth == B.ColorDepth && A.NoOfColors == B.NoOfColors && A.Stream->Size() == B.Stream->Size() &&
           (A.Stream->Size() == 0 || std::memcmp(A.Stream->Memory(), B.Stream->Memory(), size_t(A.Stream->Size())) == 0);
}

// For each of the front's pictures, the cover-art item it still reads as, where it does (else null); no
// item serves two pictures.
std::vector<TAPEv2Frame*> UnchangedCoverItems(TAPEv2Tag& Tag, const std::vector<std::unique_ptr<TCoverArt>>& Covers)
{
    std::vector<std::pair<TAPEv2Frame*, std::unique_ptr<TCoverArt>>> read;
    for (int i = 0; i < Tag.Count(); ++i) {
        if (!Tag.Frames[size_t(i)]->IsCoverArt()) continue;
        auto cover = std::make_unique<TCoverArt>(nullptr);
        ReadCoverItem(Tag, i, *cover);
        read.emplace_back(Tag.Frames[size_t(i)].get(), std::move(cover));
    }
    std::vector<TAPEv2Frame*> items(Covers.size(), nullptr);
    for (size_t c = 0; c < Covers.size(); ++c) {
        for (auto& [frame, cover] : read) {
            if (!cover || !SameCover(*cover, *Covers[c])) continue;
            items[c] = frame;
            cover.reset();
            break;
        }
    }
    return items;
}

// The field an item or entry name belongs to: the track number and its totals are one field, as loading
// splits a "Track" item "n/m" into the number and a total.
String APEv2FieldOf(const String& Name)
{
    return IsTrackNumberName(Name) || IsTrackTotalName(Name) ? u"TRACKNUMBER"_s : rtl::UpperCase(Name);
}

// The fields (APEv2FieldOf) whose entries read, name by name and in order, as loading makes them from the
// tag's text items.
QSet<String> UnchangedAPEv2Fields(const TTags& Front)
{
    TTags probe;
    probe.ParseCoverArts = false;
    for (const auto& frame : Front.APEv2Tag->Frames) {
        if (frame->Format != ffText) continue;
        TAPEv2Frame* copy = probe.APEv2Tag->AddFrame(frame->Name);
        copy->Format = ffText;
        if (SizeOf(frame->Stream) > 0) copy->Stream.WriteBuffer(Bytes(frame->Stream), SizeOf(frame->Stream));
        copy->Stream.SetPosition(0);
    }
    probe.LoadAPEv2Tags();
    using TFields = QHash<String, QMap<String, QStringList>>;   // field -> upper-cased name -> values
    auto fieldsOf = [](const TTags& From) {
        TFields fields;
        for (const auto& entry : From.Tags) fields[APEv2FieldOf(entry->Name)][rtl::UpperCase(entry->Name)] << entry->Value;
        return fields;
    };
    const TFields loaded = fieldsOf(probe), now = fieldsOf(Front);
    QSet<String> unchanged;
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
        if (now.value(it.key()) == it.value()) unchanged.insert(it.key());
    return unchanged;
}

} // namespace

void TTags::LoadAPEv2Tags()
{
    TAPEv2Tag& tag = *APEv2Tag;
    bool hasPicture = false;
    QSet<String> cleared;
    for (const auto& frame : tag.Frames) {
        if (frame->Format == ffText) cleared.insert(IsTrackNumberName(frame->Name) ? u"TRACKNUMBER"_s : rtl::UpperCase(frame->Name));
        hasPicture = hasPicture || frame->IsCoverArt();
    }
    RemoveByNames(cleared);
    if (hasPicture) DeleteAllCoverArts();

    for (int i = 0; i < tag.Count(); ++i) {
        TAPEv2Frame& frame = *tag.Frames[size_t(i)];
        if (frame.Format == ffText) {
            const String name = frame.Name;
            if (IsTrackNumberName(name)) {
                // "Track" holds the track number, with the total after a "/" where there is one.
                const String text = frame.GetAsText().section(ValueSeparator, 0, 0);
                if (text.contains(u'/')) SetSplitNumber(u"TRACKNUMBER"_s, u"TOTALTRACKS"_s, text);
                else Add(u"TRACKNUMBER"_s)->Value = text;
            } else if (IsNameValueListKey(name)) {
                rtl::TStringList list;
                frame.GetAsList(list);
                Add(name)->Value = list.Text();
            } else {
                for (const String& value : frame.GetAsText().split(ValueSeparator)) Add(name)->Value = value;
            }
        }
        if (!ParseCoverArts || !frame.IsCoverArt()) continue;
        ReadCoverItem(tag, i, *AddCoverArt(frame.Name));
    }
}

int TTags::SaveAPEv2Tag(const String& AFileName, rtl::TStream* Stream)
{
    TAPEv2Tag& tag = *APEv2Tag;
    tag.UpperCaseFieldNamesToWrite = UpperCaseFieldNamesToWrite;
    // A field whose entries still read as loading made them from its items keeps those items as they
    // are: their bytes (a text in a code page other than UTF-8), their form ("Track" beside totals of
    // their own) and their place.
    const QSet<String> unchanged = UnchangedAPEv2Fields(*this);
    QSet<String> replaced = ItemNamesReplacedBy(Tags);
    for (auto it = replaced.begin(); it != replaced.end();)
        it = unchanged.contains(APEv2FieldOf(*it)) ? replaced.erase(it) : std::next(it);
    // Where each field's first item stood: its new items go there, and the others keep their order.
    QHash<String, size_t> placeOf;
    for (size_t i = tag.Frames.size(); i-- > 0;) placeOf.insert(APEv2FieldOf(tag.Frames[i]->Name), i);
    std::unordered_map<const TAPEv2Frame*, size_t> rank;
    for (size_t i = 0; i < tag.Frames.size(); ++i) rank.emplace(tag.Frames[i].get(), i);
    const size_t appended = rank.size();   // the place of a field the tag did not hold
    DeleteItemsNamed(tag.Frames, replaced);
    // The track number goes back as one "Track" item "n/m", the form other programs write and read;
    // the total then has no item of its own.
    const int numberAt = Exists(u"TRACKNUMBER"_s);
    const bool hasNumber = numberAt >= 0;
    const String number = hasNumber ? Tags[size_t(numberAt)]->Value : String();
    const String total = hasNumber ? TrackTotalOf(*this) : String();
    bool trackWritten = false;
    QHash<String, QStringList> values;   // upper-cased name -> its values not yet written
    for (const auto& entry : Tags) {
        QStringList& list = values[rtl::UpperCase(entry->Name)];
        if (!entry->Value.isEmpty()) list << entry->Value;
    }
    auto addFrame = [&](const String& Name) {
        TAPEv2Frame* frame = tag.AddFrame(Name);
        rank.insert_or_assign(frame, placeOf.value(APEv2FieldOf(Name), appended));   // a deleted item's address may come again
        return frame;
    };
    for (const auto& entry : Tags) {
        if (unchanged.contains(APEv2FieldOf(entry->Name))) continue;
        if (hasNumber && (SameTagName(entry->Name, u"TRACK"_s) || IsTrackTotalName(entry->Name))) continue;
        if (SameTagName(entry->Name, u"TRACKNUMBER"_s)) {
            if (trackWritten) continue;   // a second number entry: the first one wins
            trackWritten = true;
            addFrame(u"Track"_s)->SetAsText(total.isEmpty() ? number : number + u'/' + total);
        } else if (IsNameValueListKey(entry->Name)) {
            rtl::TStringList list;
            list.SetText(entry->Value);
            addFrame(entry->Name)->SetAsList(list);
        } else if (const auto it = values.find(rtl::UpperCase(entry->Name)); it != values.end()) {
            // Every value of the name goes into the item of its first entry, in the entries' order.
            addFrame(entry->Name)->SetAsText(it->join(ValueSeparator));
            values.erase(it);
        }
    }
    std::stable_sort(tag.Frames.begin(), tag.Frames.end(),
                     [&rank](const auto& A, const auto& B) { return rank.at(A.get()) < rank.at(B.get()); });
    QSet<String> loadedKeys;
    for (const auto& frame : tag.Frames)
        if (frame->IsCoverArt()) loadedKeys.insert(rtl::UpperCase(frame->Name));
    // A picture that still reads as loading read it keeps its item as it is, in its place: the case of its
    // key (a reader may find the description only under the key as it was written), its flags and every
    // byte of its value. The other pictures are written anew.
    const std::vector<TAPEv2Frame*> keptItems = UnchangedCoverItems(tag, CoverArts);
    QStringList kept;
    for (const TAPEv2Frame* item : keptItems) kept << (item ? item->Name : String());
    DeleteItemsWhere(tag.Frames, [&keptItems](const TAPEv2Frame& F) {
        return F.IsCoverArt() && std::find(keptItems.begin(), keptItems.end(), &F) == keptItems.end();
    });
    const QStringList keys = PictureKeys(CoverArts, loadedKeys, kept);
    for (size_t i = 0; i < CoverArts.size(); ++i) {
        if (keptItems[i]) continue;
        CoverArts[i]->Stream->SetPosition(0);
        tag.AddCoverArtFrame(keys[qsizetype(i)], CoverArts[i]->Stream.get(), CoverArts[i]->Description);
    }
    if (Stream) {
        Stream->SetPosition(0);
        return tag.SaveToStream(*Stream);
    }
    tag.RemoveEmptyFrames();
    if (tag.Frames.empty()) {
        // The writer refuses a tag with no items: the tag is taken out instead, or the last field cleared
        // would stay in the file. A file without one stays as it is.
        const int removed = StripAPEv2FromFile(AFileName);
        return removed == APEV2LIBRARY_ERROR_NO_TAG_FOUND ? APEV2LIBRARY_ERROR_EMPTY_TAG : removed;
    }
    return tag.SaveToFile(AFileName);
}

} // namespace tags
