// tags/TagsWMAConvert.cpp: the front's entries and cover arts from and into the attributes of a WMA, WMV
// or ASF file. "WM/Track" counts tracks from 0, the front from 1; "WM/TrackNumber" holds "n" or "n/m".
#include "tags/TagWMA.h"
#include "tags/TagsConvert.h"

#include "rtl/SysUtils.h"

#include <QMap>

#include <array>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace tags {

namespace {

// Attributes of no common name that describe the source's encoder, not the recording: they would
// be false in any other file.
bool IsEncoderAttribute(const String& Name)
{
    for (const char16_t* encoder : {u"WMFSDKVersion", u"WMFSDKNeeded", u"DeviceConformanceTemplate", u"IsVBR"})
        if (SameTagName(Name, String::fromUtf16(encoder))) return true;
    return false;
}

// The upper-cased names of the tag's attributes.
QSet<String> AttributeNames(const TWMATag& Tag)
{
    QSet<String> names;
    for (const auto& frame : Tag.Frames) names.insert(rtl::UpperCase(frame->Name));
    return names;
}

// Whether a name is, in any letter case, an attribute of a common field, or the name of a field whose
// own attribute the tag holds: ffmpeg repeats the title as "title" beside "Title", which as an entry
// would be a second title. ffmpeg's "lyrics" with no "WM/Lyrics" beside it is the only copy.
bool NamesACommonField(const String& Name, const QSet<String>& Attributes)
{
    static const QSet<String> attributes = [] {
        QSet<String> upper;
        for (const String& attribute : WMAAttributesOfNameMaps()) upper.insert(rtl::UpperCase(attribute));
        return upper;
    }();
    const String upper = rtl::UpperCase(Name);
    if (attributes.contains(upper)) return true;
    const String own = TagNameToWMAAttribute(upper);
    return !own.isEmpty() && Attributes.contains(rtl::UpperCase(own));
}

// A text attribute of the file (of no stream) and of no common name (ReplayGain, MusicBrainz ids, a
// user's own field) travels as an entry of its own name, as other programs carry it; the editor's
// computed facts are numbers and flags.
bool IsUserText(const TWMATagFrame& Frame, const QSet<String>& Attributes)
{
    return Frame.StreamNumber == 0 && Frame.Format == WMT_TYPE_STRING && !NamesACommonField(Frame.Name, Attributes) &&
           !IsEncoderAttribute(Frame.Name);
}

// Whether an attribute tells of the recording: any of the file's, and of a stream's those of a common
// field, which some writers give the audio stream (a composer); a stream's others describe the stream.
bool IsOfTheRecording(const TWMATagFrame& Frame, const QSet<String>& Attributes)
{
    return Frame.StreamNumber == 0 || NamesACommonField(Frame.Name, Attributes);
}

// The value into the attribute, as a number where the attribute the file held was one (a DWORD
// "WM/SharedUserRating" or "WM/TrackNumber") and the value still is.
void SetValue(TWMATagFrame& Frame, const String& Value, WMT_ATTR_DATATYPE Held)
{
    bool number = false;
    const qulonglong n = Value.trimmed().toULongLong(&number, 10);
    const bool fits = Held == WMT_TYPE_QWORD || (Held == WMT_TYPE_DWORD && n <= 0xFFFFFFFFu) || (Held == WMT_TYPE_WORD && n <= 0xFFFFu);
    if (number && fits) Frame.SetAsInteger(int64_t(n), Held);
    else Frame.SetAsText(Value);
}

// An attribute's value as loading gives it to its entry: a role list as "role=name" lines.
String LoadedText(const TWMATagFrame& Frame)
{
    if (Frame.Name != u"WM/TIPL"_s && Frame.Name != u"WM/TMCL"_s) return Frame.GetAsText();
    rtl::TStringList list;
    Frame.GetAsList(list);
    return list.Text();
}

// The names of the track number's field (Field 0) and of the disc number's (1): the number under either
// name and its total under either.
bool IsNumberFieldName(const String& Name, size_t Field)
{
    const bool number = Field == 0 ? IsTrackNumberName(Name) : SameTagName(Name, u"DISCNUMBER"_s) || SameTagName(Name, u"DISC"_s);
    return number || TotalNamesOf(Name) == &TotalNames[Field];
}

// Whether the entries of the track number and of the disc number read, name by name and in order, as
// loading makes them from the tag's attributes.
std::array<bool, 2> UnchangedNumbers(const TTags& Front)
{
    TTags probe;
    probe.ParseCoverArts = false;
    for (const auto& frame : Front.WMATag->Frames) {
        if (frame->Name == String::fromUtf16(g_wszWMPicture)) continue;
        TWMATagFrame* copy = probe.WMATag->AddFrame(frame->Name);
        copy->Format = frame->Format;
        copy->Stream = frame->Stream;
        copy->StreamNumber = frame->StreamNumber;
        copy->Language = frame->Language;
    }
    probe.LoadWMATags();
    std::array<bool, 2> unchanged{};
    for (size_t field = 0; field < unchanged.size(); ++field) {
        auto valuesOf = [field](const TTags& From) {
            QMap<String, QStringList> values;   // upper-cased name -> values
            for (const auto& entry : From.Tags)
                if (IsNumberFieldName(entry->Name, field)) values[rtl::UpperCase(entry->Name)] << entry->Value;
            return values;
        };
        const QMap<String, QStringList> loaded = valuesOf(probe);
        unchanged[field] = !loaded.isEmpty() && loaded == valuesOf(Front);
    }
    return unchanged;
}

} // namespace

void TTags::LoadWMATags()
{
    TWMATag& tag = *WMATag;
    bool hasPicture = false;
    bool hasTrackNumber = false;
    QSet<String> cleared;
    const QSet<String> attributes = AttributeNames(tag);
    for (const auto& frame : tag.Frames) {
        if (!IsOfTheRecording(*frame, attributes)) continue;
        const String name = WMAAttributeToTagName(frame->Name);
        if (!name.isEmpty()) cleared.insert(rtl::UpperCase(name));
        if (IsUserText(*frame, attributes)) cleared.insert(rtl::UpperCase(frame->Name));
        if (frame->Name == u"WM/TrackNumber"_s) {
            hasTrackNumber = true;
            cleared.insert(u"TRACKNUMBER"_s);
        }
        hasPicture = hasPicture || frame->Name == String::fromUtf16(g_wszWMPicture);
    }
    RemoveByNames(cleared);
    if (hasPicture) DeleteAllCoverArts();

    for (int i = 0; i < tag.Count(); ++i) {
        TWMATagFrame& frame = *tag.Frames[size_t(i)];
        if (!IsOfTheRecording(frame, attributes)) continue;
        if (frame.Name == u"WM/TrackNumber"_s) {
            // "n" or "n/m", as other programs write it; the zero-based "WM/Track" only stands in for it.
            const String text = frame.GetAsText().trimmed();
            if (Exists(u"TRACKNUMBER"_s) >= 0 || text.isEmpty()) continue;
            if (text.contains(u'/')) SetSplitNumber(u"TRACKNUMBER"_s, u"TOTALTRACKS"_s, text);
            else Add(u"TRACKNUMBER"_s)->Value = text;
        } else if (frame.Name == u"WM/Track"_s) {
            if (!hasTrackNumber && Exists(u"TRACKNUMBER"_s) < 0)
                Add(u"TRACKNUMBER"_s)->Value = String::number(rtl::StrToInt64Def(frame.GetAsText().trimmed(), 0) + 1);
        } else if (frame.Name == u"WM/TIPL"_s || frame.Name == u"WM/TMCL"_s) {
            Add(frame.Name.mid(3))->Value = LoadedText(frame);
        } else if (frame.Name == String::fromUtf16(g_wszWMPicture)) {
            if (!ParseCoverArts) continue;
            TCoverArt* cover = AddCoverArt(u"Cover art "_s + String::number(CoverArtCount() + 1));
            uint8_t type = 0;
            tag.GetCoverArtFromFrame(i, *cover->Stream, cover->MIMEType, type, cover->Description);
            cover->CoverType = type;
            cover->PictureFormat = PictureStreamType(cover->Stream.get());
        } else if (const String name = WMAAttributeToTagName(frame.Name); !name.isEmpty()) {
            const String text = frame.GetAsText();
            if ((SameTagName(name, u"DISCNUMBER"_s) || SameTagName(name, u"DISC"_s)) && text.contains(u'/'))
                SetSplitNumber(u"DISCNUMBER"_s, u"TOTALDISCS"_s, text);
            else
                Add(name)->Value = text;
        } else if (IsUserText(frame, attributes)) {
            Add(frame.Name)->Value = frame.GetAsText();
        }
    }
    Loaded = true;
}

int TTags::SaveWMATag(const String& AFileName)
{
    TWMATag& tag = *WMATag;
    const int count = Count();
    // Every attribute an entry names goes, in one walk over the attributes (names compared as the name
    // rule does, through their upper-cased forms).
    QSet<String> replaced;
    for (const auto& entry : Tags) {
        const String attribute = TagNameToWMAAttribute(rtl::UpperCase(entry->Name));
        if (!attribute.isEmpty()) replaced.insert(rtl::UpperCase(attribute));
    }
    // The user texts read from the attributes go back as the entries of their names now are: edited,
    // or gone with their entries.
    QHash<String, String> userTexts;   // upper-cased -> as the file names it
    QHash<String, WMT_ATTR_DATATYPE> numbers;   // upper-cased -> the number type the file held it in
    QHash<String, std::pair<uint16_t, uint16_t>> places;   // upper-cased -> the stream and language it was of
    const QSet<String> attributes = AttributeNames(tag);
    for (const auto& frame : tag.Frames) {
        if (IsUserText(*frame, attributes)) userTexts.insert(rtl::UpperCase(frame->Name), frame->Name);
        if (frame->StreamNumber != 0 || frame->Language != 0)
            places.insert(rtl::UpperCase(frame->Name), {frame->StreamNumber, frame->Language});
        if (frame->Format == WMT_TYPE_DWORD || frame->Format == WMT_TYPE_QWORD || frame->Format == WMT_TYPE_WORD)
            numbers.insert(rtl::UpperCase(frame->Name), frame->Format);
    }
    // The attribute an entry goes back into ("lyrics" as ffmpeg wrote it, else its name's); the track and
    // disc numbers go apart.
    auto attributeOf = [&userTexts](const TTag& Entry) {
        if (IsTrackNumberName(Entry.Name) || SameTagName(Entry.Name, u"DISCNUMBER"_s) || SameTagName(Entry.Name, u"DISC"_s))
            return String();
        const String upper = rtl::UpperCase(Entry.Name);
        const String own = userTexts.value(upper);
        return own.isEmpty() ? TagNameToWMAAttribute(upper) : own;
    };
    // An attribute whose entries read, in order, as its attributes were loaded stays as it is: with its
    // language, its stream and its place in the header.
    QHash<String, QStringList> written, held;
    for (const auto& entry : Tags)
        if (const String attribute = attributeOf(*entry); !attribute.isEmpty()) written[rtl::UpperCase(attribute)] << entry->Value;
    for (const auto& frame : tag.Frames)
        if (IsOfTheRecording(*frame, attributes)) held[rtl::UpperCase(frame->Name)] << LoadedText(*frame);
    QSet<String> unchanged;
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        if (held.value(it.key()) == it.value()) unchanged.insert(it.key());
    // So do the number attributes while the numbers and totals read as loaded: "WM/TrackNumber" 2 beside
    // a "TotalTracks" 3 is not rewritten "2/3".
    const std::array<bool, 2> numbersKept = UnchangedNumbers(*this);
    if (numbersKept[0]) unchanged << u"WM/TRACKNUMBER"_s << u"WM/TRACK"_s;
    if (numbersKept[1]) unchanged << u"WM/PARTOFSET"_s;
    DeleteItemsWhere(tag.Frames, [&](const TWMATagFrame& F) {
        const String upper = rtl::UpperCase(F.Name);
        return (replaced.contains(upper) || userTexts.contains(upper)) && !unchanged.contains(upper);
    });
    auto setText = [&](const String& Name, const String& Value) {
        tag.SetTextFrameText(Name, Value);
        for (const auto& frame : tag.Frames)
            if (rtl::SameText(frame->Name, Name)) SetValue(*frame, Value, numbers.value(rtl::UpperCase(Name), WMT_TYPE_STRING));
    };
    // A total the file holds in an attribute of its own stays there: the number's attribute then holds
    // the number alone.
    auto ownTotal = [&userTexts](const TTotalNames& Names) {
        return userTexts.contains(Names.FrontName()) || userTexts.contains(Names.OtherName());
    };
    const String trackTotal = ownTotal(TotalNames[0]) ? String() : TrackTotalOf(*this);
    const String discTotal = ownTotal(TotalNames[1]) ? String() : TotalOf(*this, u"TOTALDISCS"_s, u"DISCTOTAL"_s);
    for (int e = 0; e < count; ++e) {
        const TTag& entry = *Tags[size_t(e)];
        auto withTotal = [&entry](const String& Total) { return Total.isEmpty() ? entry.Value : entry.Value + u'/' + Total; };
        if (IsTrackNumberName(entry.Name)) {
            if (numbersKept[0]) continue;
            setText(u"WM/Track"_s, String::number(rtl::StrToInt64Def(entry.Value.trimmed(), 1) - 1));
            setText(u"WM/TrackNumber"_s, withTotal(trackTotal));
            continue;
        }
        if (SameTagName(entry.Name, u"DISCNUMBER"_s) || SameTagName(entry.Name, u"DISC"_s)) {
            if (numbersKept[1]) continue;
            setText(u"WM/PartOfSet"_s, withTotal(discTotal));
            continue;
        }
        const String attribute = attributeOf(entry);
        if (attribute.isEmpty() || unchanged.contains(rtl::UpperCase(attribute))) continue;
        TWMATagFrame* frame = tag.AddFrame(attribute);
        if (!frame) continue;
        // a changed value stays of the stream and language its attribute was of
        std::tie(frame->StreamNumber, frame->Language) = places.value(rtl::UpperCase(attribute));
        if (IsNameValueListKey(entry.Name)) {
            rtl::TStringList list;
            list.SetText(entry.Value);
            frame->SetAsList(list);
        } else {
            SetValue(*frame, entry.Value, numbers.value(rtl::UpperCase(attribute), WMT_TYPE_STRING));
        }
    }
    tag.DeleteAllCoverArts();
    for (const auto& cover : CoverArts) {
        cover->Stream->SetPosition(0);
        tag.AddCoverArtFrame(*cover->Stream, cover->MIMEType, uint8_t(cover->CoverType), cover->Description);
    }
    return tag.SaveToFile(AFileName);
}

} // namespace tags
