// tags/TagsAPEv2Convert.cpp: the front's entries and cover arts from and into APEv2 items.
#include "tags/Tags.h"
#include "tags/TagsConvert.h"
#include "tags/TagAPEv2.h"

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

#include <QHash>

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

// One key for each picture, none twice (readers keep one item of a key): the key of its type, a
// picture loaded under a key of no type keeps that key, and a second picture of a type gets the key
// numbered on from 2.
QStringList PictureKeys(const std::vector<std::unique_ptr<TCoverArt>>& Covers, const QSet<String>& LoadedKeys)
{
    QStringList keys;
    QSet<String> taken;
    auto typeKey = [](uint32_t Type) { return PictureKey(Type < std::size(PictureKinds) ? Type : 0); };
    for (const auto& cover : Covers) {
        const bool ownKey = LoadedKeys.contains(rtl::UpperCase(cover->Name))
                            && !rtl::SameText(cover->Name, PictureKey(PictureTypeOfKey(cover->Name)));
        const String key = ownKey ? cover->Name : typeKey(cover->CoverType);
        keys << (InsertNew(taken, rtl::UpperCase(key)) ? key : String());
    }
    for (qsizetype i = 0; i < keys.size(); ++i) {
        for (int n = 2; keys[i].isEmpty(); ++n) {
            const String key = typeKey(Covers[size_t(i)]->CoverType) + u' ' + String::number(n);
            if (InsertNew(taken, rtl::UpperCase(key))) keys[i] = key;
        }
    }
    return keys;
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
        TCoverArt* cover = AddCoverArt(frame.Name);
        TAPEv2PictureFormat format = pfUnknown;
        String description;
        tag.GetCoverArtFromFrame(i, *cover->Stream, format, description);
        cover->Description = description;
        cover->CoverType = PictureTypeOfKey(frame.Name);
        static const char16_t* const MIMETypes[] = {u"", u"image/jpeg", u"image/png", u"image/bmp", u"image/gif"};
        static const TTagPictureFormat Formats[] = {tpfUnknown, tpfJPEG, tpfPNG, tpfBMP, tpfGIF};
        cover->MIMEType = String::fromUtf16(MIMETypes[format]);
        cover->PictureFormat = Formats[format];
    }
}

int TTags::SaveAPEv2Tag(const String& AFileName, rtl::TStream* Stream)
{
    TAPEv2Tag& tag = *APEv2Tag;
    tag.UpperCaseFieldNamesToWrite = UpperCaseFieldNamesToWrite;
    DeleteItemsNamed(tag.Frames, ItemNamesReplacedBy(Tags));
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
    for (const auto& entry : Tags) {
        if (hasNumber && (SameTagName(entry->Name, u"TRACK"_s) || IsTrackTotalName(entry->Name))) continue;
        if (SameTagName(entry->Name, u"TRACKNUMBER"_s)) {
            if (trackWritten) continue;   // a second number entry: the first one wins
            trackWritten = true;
            tag.AddFrame(u"Track"_s)->SetAsText(total.isEmpty() ? number : number + u'/' + total);
        } else if (IsNameValueListKey(entry->Name)) {
            rtl::TStringList list;
            list.SetText(entry->Value);
            tag.AddFrame(entry->Name)->SetAsList(list);
        } else if (const auto it = values.find(rtl::UpperCase(entry->Name)); it != values.end()) {
            // Every value of the name goes into the item of its first entry, in the entries' order.
            tag.AddFrame(entry->Name)->SetAsText(it->join(ValueSeparator));
            values.erase(it);
        }
    }
    QSet<String> loadedKeys;
    for (const auto& frame : tag.Frames)
        if (frame->IsCoverArt()) loadedKeys.insert(rtl::UpperCase(frame->Name));
    tag.DeleteAllCoverArts();
    const QStringList keys = PictureKeys(CoverArts, loadedKeys);
    for (size_t i = 0; i < CoverArts.size(); ++i) {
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
