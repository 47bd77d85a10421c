// tags/TagsConvert.h: the conversion between the front's entries and the items of the formats that key
// their items by free-text names (Vorbis comments of Ogg streams and FLAC files, APEv2 items); picture
// details to and from their cover-art info records. Internal to the tag library.
#pragma once
#include "tags/Tags.h"

#include "tags/TagItems.h"
#include "tags/TagValues.h"

#include "rtl/Classes.h"
#include "rtl/Encoding.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <iterator>

namespace tags {

// Inserts Value into Set; whether it was not there before.
inline bool InsertNew(QSet<String>& Set, const String& Value)
{
    const qsizetype before = Set.size();
    Set.insert(Value);
    return Set.size() != before;
}

// The total of the track or disc numbers, under the front's name or the Vorbis one.
inline String TotalOf(const TTags& Front, const String& Name, const String& OtherName)
{
    const String total = Front.GetTag(Name);
    return total.isEmpty() ? Front.GetTag(OtherName) : total;
}
inline String TrackTotalOf(const TTags& Front) { return TotalOf(Front, QStringLiteral("TOTALTRACKS"), QStringLiteral("TRACKTOTAL")); }
inline bool IsTrackTotalName(const String& Name)
{
    return SameTagName(Name, QStringLiteral("TOTALTRACKS")) || SameTagName(Name, QStringLiteral("TRACKTOTAL"));
}

// The two names under which programs keep a total of tracks or of discs in Vorbis comments. The front
// keeps it under its own name, whichever one a file used.
struct TTotalNames {
    const char16_t* Front;
    const char16_t* Other;
    String FrontName() const { return String::fromUtf16(Front); }
    String OtherName() const { return String::fromUtf16(Other); }
};
inline constexpr TTotalNames TotalNames[] = {{u"TOTALTRACKS", u"TRACKTOTAL"}, {u"TOTALDISCS", u"DISCTOTAL"}};

// The pair a name is one of; nullptr for any other name.
inline const TTotalNames* TotalNamesOf(const String& Name)
{
    for (const TTotalNames& names : TotalNames)
        if (SameTagName(Name, names.FrontName()) || SameTagName(Name, names.OtherName())) return &names;
    return nullptr;
}

// Two names of one field: equal by the name rule, or the two names of one total.
inline bool SameFieldName(const String& A, const String& B)
{
    if (SameTagName(A, B)) return true;
    const TTotalNames* total = TotalNamesOf(A);
    return total && total == TotalNamesOf(B);
}

inline bool IsNameValueListKey(const String& Name)
{
    return SameTagName(Name, QStringLiteral("TIPL")) || SameTagName(Name, QStringLiteral("TMCL"));
}

inline bool IsTrackNumberName(const String& Name)
{
    return SameTagName(Name, QStringLiteral("TRACKNUMBER")) || SameTagName(Name, QStringLiteral("TRACK"));
}

// The entries of every text item's name go (both names of a total); the names of the text items, upper-cased.
template <class TItems, class TIsText> QSet<String> TTags::ClearEntriesOfItems(const TItems& Items, TIsText IsText)
{
    QSet<String> names, cleared;
    for (const auto& item : Items) {
        if (!IsText(*item)) continue;
        names.insert(rtl::UpperCase(item->Name));
        if (const TTotalNames* total = TotalNamesOf(item->Name)) {
            cleared.insert(total->FrontName());
            cleared.insert(total->OtherName());
        } else {
            cleared.insert(rtl::UpperCase(item->Name));
        }
    }
    RemoveByNames(cleared);
    return names;
}

// Where Item stands now in Items, at Index or before it: splitting a track number deletes the total read
// before it, and the items after it move down.
template <class TItems, class T> int PositionNow(const TItems& Items, const T* Item, int Index)
{
    for (int i = std::min(Index, int(Items.size()) - 1); i >= 0; --i)
        if (Items[size_t(i)].get() == Item) return i;
    return Index;
}

// A split track number, a total under the front's name, a name=value list, or one text. A total under
// the other name yields to one under the front's name in the same tag.
template <class TItem> void TTags::AddEntriesOfItem(TItem& Item, const QSet<String>& TextItemNames)
{
    const String name = Item.Name;
    if (IsTrackNumberName(name)) {
        const String text = Item.GetAsText();
        if (text.contains(u'/')) SetSplitNumber(QStringLiteral("TRACKNUMBER"), QStringLiteral("TOTALTRACKS"), text);
        else Add(name)->Value = text;
    } else if (const TTotalNames* total = TotalNamesOf(name)) {
        if (SameTagName(name, total->OtherName()) && TextItemNames.contains(total->FrontName())) return;
        Add(total->FrontName())->Value = Item.GetAsText();
    } else if (IsNameValueListKey(name)) {
        rtl::TStringList list;
        Item.GetAsList(list);
        Add(name)->Value = list.Text();
    } else {
        Add(name)->Value = Item.GetAsText();
    }
}

// The upper-cased names of the items that the entries replace on a save: each entry's own, both names of
// a total, and with a "TRACKNUMBER" entry "TRACK" too (which other programs write as "3/12" and which
// loading has split into the number and the total).
inline QSet<String> ItemNamesReplacedBy(const std::vector<std::unique_ptr<TTag>>& Entries)
{
    QSet<String> names;
    for (const auto& entry : Entries) {
        names.insert(rtl::UpperCase(entry->Name));
        if (const TTotalNames* total = TotalNamesOf(entry->Name)) {
            names.insert(total->FrontName());
            names.insert(total->OtherName());
        }
    }
    if (names.contains(QStringLiteral("TRACKNUMBER"))) names.insert(QStringLiteral("TRACK"));
    return names;
}

template <class TItems> void DeleteItemsNamed(TItems& Items, const QSet<String>& UpperNames)
{
    DeleteItemsWhere(Items, [&UpperNames](const auto& Item) { return UpperNames.contains(rtl::UpperCase(Item.Name)); });
}

// Whether the entries of a total hold, in order, the values loading read from the items: those under the
// front's name where the tag has any, else those under the other name.
template <class TItems> bool TTags::KeepsTotalItems(const TItems& Items, const TTotalNames& Names) const
{
    QStringList front, other, entries;
    for (const auto& item : Items) {
        if (SameTagName(item->Name, Names.FrontName())) front << item->GetAsText();
        else if (SameTagName(item->Name, Names.OtherName())) other << item->GetAsText();
    }
    if (front.isEmpty() && other.isEmpty()) return false;
    for (const auto& entry : Tags)
        if (TotalNamesOf(entry->Name) == &Names) entries << entry->Value;
    return entries == (front.isEmpty() ? other : front);
}

// Items named like an entry go; then every entry becomes one new item (AddItem(Name) gives it). A
// "TRACK" entry yields to a "TRACKNUMBER" one. A total is written once, under the name the tag held it
// under, else the front's. Every step is one walk, so that thousands of values of one name cost no
// more than their number.
template <class TItems, class TAddItem> void TTags::WriteEntriesAsItems(TItems& Items, TAddItem AddItem)
{
    String totalItemName[std::size(TotalNames)];
    for (size_t t = 0; t < std::size(TotalNames); ++t) {
        bool front = false;
        for (const auto& item : Items) {
            if (SameTagName(item->Name, TotalNames[t].FrontName())) front = true;
            else if (SameTagName(item->Name, TotalNames[t].OtherName()) && totalItemName[t].isEmpty()) totalItemName[t] = item->Name;
        }
        if (front) totalItemName[t].clear();
    }
    // A track number the tag held as one "n/m" item, which loading split in two, stays that item while the
    // entries still read n of m: an unchanged save splits nothing. A total item beside it stays too.
    String joinedName, joinedText;
    bool totalItem = false;
    for (const auto& item : Items) {
        totalItem = totalItem || IsTrackTotalName(item->Name);
        if (!joinedName.isEmpty() || !IsTrackNumberName(item->Name)) continue;
        joinedName = item->Name;
        joinedText = item->GetAsText();
    }
    {
        auto isNumber = [](const auto& Entry) { return IsTrackNumberName(Entry->Name); };
        const auto number = std::find_if(Tags.begin(), Tags.end(), isNumber);
        const qsizetype slash = joinedText.indexOf(u'/');
        if (slash < 0 || std::count_if(Tags.begin(), Tags.end(), isNumber) != 1 || (*number)->Value != joinedText.left(slash) ||
            TrackTotalOf(*this) != joinedText.mid(slash + 1))
            joinedName.clear();
    }
    QSet<String> replaced = ItemNamesReplacedBy(Tags);
    const bool hasTrackNumber = replaced.contains(QStringLiteral("TRACKNUMBER"));
    bool totalWritten[std::size(TotalNames)] = {!joinedName.isEmpty() && !totalItem};
    // A total whose entries still read as loading made them from the items (both names, several values)
    // keeps those items as they are.
    for (size_t t = 0; t < std::size(TotalNames); ++t) {
        if (!KeepsTotalItems(Items, TotalNames[t])) continue;
        totalWritten[t] = true;
        replaced.remove(TotalNames[t].FrontName());
        replaced.remove(TotalNames[t].OtherName());
    }
    DeleteItemsNamed(Items, replaced);

    for (const auto& entry : Tags) {
        // An empty value clears the field: it gives no item.
        if ((hasTrackNumber && SameTagName(entry->Name, QStringLiteral("TRACK"))) || entry->Value.isEmpty()) continue;
        if (!joinedName.isEmpty() && IsTrackNumberName(entry->Name)) {
            AddItem(joinedName)->SetAsText(joinedText);
        } else if (const TTotalNames* total = TotalNamesOf(entry->Name)) {
            const size_t t = size_t(total - TotalNames);
            if (totalWritten[t]) continue;
            totalWritten[t] = true;
            const String name = !totalItemName[t].isEmpty()                   ? totalItemName[t]
                                : SameTagName(entry->Name, total->FrontName()) ? entry->Name
                                                                               : total->FrontName();
            AddItem(name)->SetAsText(TotalOf(*this, total->FrontName(), total->OtherName()));
        } else if (IsNameValueListKey(entry->Name)) {
            rtl::TStringList list;
            list.SetText(entry->Value);
            AddItem(entry->Name)->SetAsList(list);
        } else {
            AddItem(entry->Name)->SetAsText(entry->Value);
        }
    }
}

// Item values that are not UTF-8 (an old tagger's Latin-1) read as their text with U+FFFD for the bytes
// that do not decode. An item the entries give back with that same text keeps the bytes it was read with:
// writing the text would replace the letters the peers read with U+FFFD.
template <class TItems> class TUndecodedValues {
public:
    template <class TIsText> TUndecodedValues(const TItems& Items, TIsText IsText)
    {
        for (const auto& item : Items) {
            String decoded;
            if (!IsText(*item) || rtl::TEncoding::UTF8()->TryGetString(Bytes(item->Stream), size_t(SizeOf(item->Stream)), decoded))
                continue;
            FBytes.insert(Key(*item), rtl::TBytes(Bytes(item->Stream), Bytes(item->Stream) + SizeOf(item->Stream)));
        }
    }
    void PutBack(TItems& Items) const
    {
        if (FBytes.isEmpty()) return;
        for (auto& item : Items) {
            const auto at = FBytes.constFind(Key(*item));
            if (at != FBytes.cend()) ReplaceValue(item->Stream, *at);
        }
    }

private:
    template <class TItem> static String Key(const TItem& Item) { return rtl::UpperCase(Item.Name) + QChar(0) + Item.GetAsText(); }
    QHash<String, rtl::TBytes> FBytes;
};

// The picture details of a cover art from / into a format's info record (picture type, MIME type,
// description, sizes).
template <class TInfo> void SetCoverArtDetails(TCoverArt& Cover, const TInfo& Info)
{
    Cover.Description = Info.Description;
    Cover.CoverType = Info.PictureType;
    Cover.MIMEType = Info.MIMEType;
    Cover.PictureFormat = TTags::PictureStreamType(Cover.Stream.get());
    Cover.Width = Info.Width;
    Cover.Height = Info.Height;
    Cover.ColorDepth = Info.ColorDepth;
    Cover.NoOfColors = Info.NoOfColors;
}

template <class TInfo> TInfo CoverArtDetails(const TCoverArt& Cover)
{
    TInfo info;
    info.PictureType = Cover.CoverType;
    info.MIMEType = Cover.MIMEType;
    info.Description = Cover.Description;
    info.Width = Cover.Width;
    info.Height = Cover.Height;
    info.ColorDepth = Cover.ColorDepth;
    info.NoOfColors = Cover.NoOfColors;
    info.SizeOfPictureData = uint32_t(Cover.Stream->Size());
    return info;
}

} // namespace tags
