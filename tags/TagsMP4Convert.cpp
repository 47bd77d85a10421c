// tags/TagsMP4Convert.cpp: the front's entries and cover arts from and into MP4 items and Xtra attributes.
#include "tags/Tags.h"
#include "tags/TagsConvert.h"
#include "tags/TagMP4.h"

#include "tags/TagValues.h"

#include "rtl/Classes.h"
#include "rtl/Encoding.h"
#include "rtl/SysUtils.h"

#include <QScopeGuard>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tags {

namespace {

const String ITunesMean = u"com.apple.iTunes"_s;


uint16_t Number(const String& Text) { return uint16_t(Text.trimmed().toUInt()); }

// "3/12", or "3" with the total of the entries.
void SplitNumber(const String& Value, const String& EntriesTotal, uint16_t& Value_, uint16_t& Total)
{
    const qsizetype slash = Value.indexOf(u'/');
    if (slash >= 0) {
        Value_ = Number(Value.left(slash));
        Total = Number(Value.mid(slash + 1));
        return;
    }
    Value_ = Number(Value);
    Total = Number(EntriesTotal);
}

// The atoms of the name map that hold a number or a flag; every other one holds text.
bool HoldsNumber(const String& Atom)
{
    static const QSet<String> numbers{u"pgap"_s, u"cpil"_s, u"hdvd"_s, u"pcst"_s, u"tmpo"_s, u"tvsn"_s,
                                      u"tves"_s, u"akID"_s, u"SErg"_s, u"SEpc"_s};
    return numbers.contains(Atom);
}

// Whether a data box of a text atom holds text: typed so, or stored with the type code 0, as AtomicParsley
// stores a podcast's URL and episode id (and iTunes expects them).
bool IsText(const TMP4AtomData& Data) { return Data.DataType == MP4DataText || Data.DataType == MP4DataInteger; }

// A data box of a text atom as text: its bytes whichever of those types it has.
String TextOf(const TMP4AtomData& Data)
{
    if (Data.DataType != MP4DataInteger) return Data.GetAsText();
    Data.AlreadyParsed = true;
    return rtl::TEncoding::UTF8()->GetString(Bytes(Data.Data), size_t(SizeOf(Data.Data)));
}

// Whether an atom holds several texts, one a data box, as other programs write repeated values.
bool HoldsTexts(const TMP4Atom& Atom, bool TextAtom)
{
    return Atom.Datas.size() > 1 && std::all_of(Atom.Datas.begin(), Atom.Datas.end(), [TextAtom](const auto& Data) {
        return Data->DataType == MP4DataText || (TextAtom && IsText(*Data));
    });
}

// The values an atom reads as, as the entries it loads as hold them.
QStringList AtomValues(const TMP4Atom& Atom, bool TextAtom)
{
    QStringList values;
    if (HoldsTexts(Atom, TextAtom)) {
        for (const auto& data : Atom.Datas) values << TextOf(*data);
    } else if (TextAtom && !Atom.Datas.empty() && IsText(*Atom.Datas.front())) {
        values << TextOf(*Atom.Datas.front());
    } else {
        values << Atom.GetAsText();
    }
    return values;
}

// Each value a data box of the atom, in order.
void SetTexts(TMP4Atom& Atom, const QStringList& Values)
{
    Atom.Datas.clear();
    for (const String& v : Values) Atom.AddData()->SetAsText(v);
}

// Every genre of the tag: the one its genre number names, else each text of its genre atoms.
QStringList Genres(const TMP4Tag& Tag)
{
    const String numbered = Tag.FindAtom(u"gnre"_s) ? Tag.GetGenre() : String();
    if (!numbered.isEmpty()) return {numbered};
    QStringList genres;
    const TAtomName text = AtomNameFromText(u"\u00A9gen"_s);
    for (const auto& atom : Tag.Atoms)
        if (atom->ID == text)
            for (const auto& data : atom->Datas)
                if (const String genre = data->GetAsText(); !genre.isEmpty()) genres << genre;
    return genres;
}

const TAtomName FreeFormID = {'-', '-', '-', '-'};

// Whether the atom is a free-form one read as the name (whatever its mean).
bool IsFreeFormOf(const TMP4Atom& Atom, const String& Name)
{
    return Atom.ID == FreeFormID && Atom.name.GetAsText().compare(Name, Qt::CaseInsensitive) == 0;
}

// The free-form atoms by their case-folded names, in the tag's order, while a save writes the entries:
// looking a name up in the whole tag for each of thousands of names would make the save quadratic. Only
// this keeps free-form atoms changing meanwhile; those it lets go leave the tag at Flush, in one walk.
class TFreeForms {
public:
    explicit TFreeForms(TMP4Tag& Tag) : FTag(Tag)
    {
        for (const auto& atom : Tag.Atoms)
            if (atom->ID == FreeFormID) FByName[Key(atom->name.GetAsText())].push_back(atom.get());
    }
    ~TFreeForms() { Flush(); }

    // The free-form atom of the name, the only one: others read as the name (a value each, as some
    // programs write them, or under another mean) go, or their values would come back beside those
    // written. The one kept is that of the iTunes mean, else one of another program's own mean
    // ("com.example"), which stays under it.
    TMP4Atom& Of(const String& Name)
    {
        std::vector<TMP4Atom*>& held = FByName[Key(Name)];
        auto first = [&](bool ITunes) {
            const auto at = std::find_if(held.begin(), held.end(), [&](const TMP4Atom* A) {
                return IsFreeFormOf(*A, Name) && (!ITunes || A->mean.GetAsText().compare(ITunesMean, Qt::CaseInsensitive) == 0);
            });
            return at == held.end() ? nullptr : *at;
        };
        TMP4Atom* atom = first(true);
        if (!atom) atom = first(false);
        if (atom) {
            std::erase_if(held, [&](TMP4Atom* A) {
                const bool other = A != atom && IsFreeFormOf(*A, Name);
                if (other) FGone.insert(A);
                return other;
            });
            return *atom;
        }
        atom = FTag.AddAtom(FreeFormID);
        atom->name.SetAsText(Name);
        atom->mean.SetAsText(ITunesMean);
        held.push_back(atom);
        return *atom;
    }

    void Flush()
    {
        if (FGone.isEmpty()) return;
        DeleteItemsWhere(FTag.Atoms, [this](const TMP4Atom& A) { return FGone.contains(&A); });
        FGone.clear();
    }

private:
    static String Key(const String& Name) { return Name.toCaseFolded(); }

    TMP4Tag& FTag;
    QHash<String, std::vector<TMP4Atom*>> FByName;
    QSet<const TMP4Atom*> FGone;
};

// The atom an entry goes back into: the one its name is written as, unless the tag holds none of that ID
// but one read as the name ("\u00A9cpy" for a copyright, where no "cprt" is).
String AtomOf(const TMP4Tag& Tag, const String& UpperName)
{
    const String atom = TagNameToMP4Atom(UpperName);
    if (!atom.isEmpty() && Tag.FindAtom(AtomNameFromText(atom))) return atom;
    // a name no atom reads as (every free-form one) spares the walk of the tag
    if (!IsMP4AtomTagName(UpperName)) return atom;
    for (const auto& held : Tag.Atoms)
        if (const String id = AtomNameToText(held->ID); !UpperName.isEmpty() && MP4AtomToTagName(id) == UpperName) return id;
    return atom;
}

// Whether the atom holds a number or flag that reads as Value: one left as it was loaded keeps its
// width and value (a four-byte tempo, an HD flag of 2).
bool NumberReadsAs(const TMP4Tag& Tag, const TAtomName& ID, const String& Value)
{
    const TMP4Atom* atom = Tag.FindAtom(ID);
    return atom && !atom->Datas.empty() && atom->GetAsText() == Value;
}

// A number or flag at the width its atom was loaded with (a four-byte tempo stays four bytes wide), else
// at the usual one.
void SetNumber(TMP4Tag& Tag, const TAtomName& ID, const String& Value, int Usual)
{
    const TMP4Atom* held = Tag.FindAtom(ID);
    const int width = held && held->Datas.size() == 1 ? int(held->Datas.front()->Data.Size()) : Usual;
    const uint64_t n = Value.trimmed().toULongLong();
    switch (width == 1 || width == 2 || width == 4 ? width : Usual) {
    case 1: Tag.SetInteger8(ID, uint8_t(n)); break;
    case 2: Tag.SetInteger16(ID, uint16_t(n)); break;
    default: Tag.SetInteger32(ID, uint32_t(n)); break;
    }
}

// Every text atom's values by the name it reads as, and every free-form atom's by its name, as loading
// makes their entries: a name read from two atoms ("cprt" and "\u00A9cpy", or a free-form name under two
// means) whose entries still hold those values keeps its atoms as they are, bytes, types and means.
QHash<String, QStringList> HeldTexts(const TMP4Tag& Tag)
{
    QHash<String, QStringList> held;
    for (const auto& atom : Tag.Atoms) {
        const String id = AtomNameToText(atom->ID);
        const String name = MP4AtomToTagName(id);
        if (!name.isEmpty() && !IsNameValueListKey(name) && !HoldsNumber(id))
            held[rtl::UpperCase(name)] << AtomValues(*atom, true);
        else if (atom->ID == FreeFormID)
            held[u"----:"_s + rtl::UpperCase(atom->name.GetAsText())] << AtomValues(*atom, false);
    }
    return held;
}

// Deletes the atoms read as the name but the one its entries are written into.
void DeleteOtherAtomsOf(TMP4Tag& Tag, const String& UpperName, const TAtomName& Written)
{
    DeleteItemsWhere(Tag.Atoms, [&](const TMP4Atom& A) {
        return !(A.ID == Written) && rtl::UpperCase(MP4AtomToTagName(AtomNameToText(A.ID))) == UpperName;
    });
}

// The data type of a picture, which readers go by to decode it: its format's where its bytes tell one,
// else the one it was loaded with while its bytes are the same, else JPEG's.
uint32_t PictureDataType(const std::vector<std::pair<QByteArray, uint32_t>>& Loaded, const QByteArray& Picture,
                         TTagPictureFormat Format)
{
    switch (Format) {
    case tpfJPEG: return MP4DataJPEG;
    case tpfPNG: return MP4DataPNG;
    case tpfBMP: return MP4DataBMP;
    case tpfGIF: return MP4DataGIF;
    default: break;
    }
    for (const auto& [bytes, type] : Loaded)
        if (bytes == Picture) return type;
    return MP4DataJPEG;
}

} // namespace

void TTags::LoadMP4Tags()
{
    TMP4Tag& tag = *MP4Tag;
    auto addValues = [this](const TMP4Atom& Atom, const String& Name, bool TextAtom) {
        for (const String& value : AtomValues(Atom, TextAtom)) Add(Name)->Value = value;
    };
    // a role list: "role=name" lines
    auto addList = [this](const TMP4Atom& Atom, const String& Name) {
        rtl::TStringList list;
        Atom.GetAsList(list);
        Add(Name)->Value = list.Text();
    };
    QSet<String> cleared;
    for (const auto& atom : tag.Atoms) {
        const String name = MP4AtomToTagName(AtomNameToText(atom->ID));
        if (!name.isEmpty()) cleared.insert(rtl::UpperCase(name));
    }
    RemoveByNames(cleared);
    if (tag.FindAtom(u"covr"_s)) DeleteAllCoverArts();

    for (const auto& atom : tag.Atoms) {
        const String id = AtomNameToText(atom->ID);
        const String name = MP4AtomToTagName(id);
        if (!name.isEmpty() && IsNameValueListKey(name)) {
            addList(*atom, id);
        } else if (!name.isEmpty()) {
            addValues(*atom, name, !HoldsNumber(id));
        } else if (id == u"covr"_s) {
            if (!ParseCoverArts) continue;
            for (size_t i = 0; i < atom->Datas.size(); ++i) {
                TCoverArt* cover = AddCoverArt(u"Cover art "_s + String::number(i + 1));
                rtl::TMemoryStream& data = atom->Datas[i]->Data;
                data.SetPosition(0);
                cover->Stream->CopyFrom(data, data.Size());
                cover->Stream->SetPosition(0);
                data.SetPosition(0);
                cover->PictureFormat = PictureStreamType(cover->Stream.get());
                static const char16_t* const MIMETypes[] = {u"", u"image/jpeg", u"image/png", u"image/bmp", u"image/gif", u""};
                cover->MIMEType = String::fromUtf16(MIMETypes[cover->PictureFormat]);
                cover->CoverType = 3;
            }
        } else if (id == u"----"_s) {
            // role lists are saved as free-form atoms of their names; one without a name gives no entry
            // (no other format could hold it) and stays as it is
            const String freeName = atom->name.GetAsText();
            if (freeName.isEmpty()) continue;
            if (IsNameValueListKey(freeName)) addList(*atom, freeName);
            else addValues(*atom, freeName, false);
        }
    }

    auto computed = [&](std::initializer_list<const char16_t*> Removed, const char16_t* Name, const String& Value) {
        if (Value.isEmpty()) return;
        for (const char16_t* r : Removed) RemoveByName(String::fromUtf16(r));
        Add(String::fromUtf16(Name))->Value = Value;
    };
    auto number = [](uint16_t N) { return N ? String::number(N) : String(); };
    if (const QStringList genres = Genres(tag); !genres.isEmpty()) {
        RemoveByName(u"GENRE"_s);
        for (const String& genre : genres) Add(u"GENRE"_s)->Value = genre;
    }
    computed({u"MEDIA"}, u"MEDIA", tag.GetMediaType());
    computed({u"TRACKNUMBER", u"TRACK"}, u"TRACKNUMBER", number(tag.GetTrack()));
    computed({u"TOTALTRACKS"}, u"TOTALTRACKS", number(tag.GetTotalTracks()));
    computed({u"DISCNUMBER", u"DISC"}, u"DISCNUMBER", number(tag.GetDisc()));
    computed({u"TOTALDISCS"}, u"TOTALDISCS", number(tag.GetTotalDiscs()));
    computed({u"PURCHASECOUNTRY"}, u"PURCHASECOUNTRY", tag.GetPurchaseCountry());

    if (!tag.Xtras.empty()) {
        static const char16_t* const XtraNames[] = {u"WM/SharedUserRating", u"WM/AuthorURL", u"WM/PromotionURL",
            u"WM/SubTitle", u"WM/Category", u"WM/Producer", u"WM/EncodedBy", u"WM/Conductor", u"WM/ParentalRating",
            u"WM/Writer", u"WM/Director", u"WM/Publisher", u"WM/Mood", u"WM/ContentDistributor", u"WM/InitialKey",
            u"WM/Period", u"WM/PartOfSet", u"WM/MediaClassPrimaryID", u"WM/MediaClassSecondaryID", u"WM/WMContentID",
            u"WM/WMCollectionID", u"WM/WMCollectionGroupID"};
        for (const char16_t* xtraName : XtraNames) {
            const String name = String::fromUtf16(xtraName);
            String text = tag.GetTextXtra(name);
            if (text.isEmpty()) continue;
            if (name == u"WM/SharedUserRating"_s) text = String::number(int64_t(double(text.toLongLong()) / 99 * 255));
            Add(name.mid(3))->Value = text;
        }
    }
    Loaded = true;
}

int TTags::SaveMP4Tag(const String& AFileName, bool Buffered, rtl::TStream* Stream)
{
    TMP4Tag& tag = *MP4Tag;
    for (const char16_t* id : {u"SErg", u"SEpc", u"TIPL", u"TMCL"}) tag.DeleteAtom(AtomNameFromText(String::fromUtf16(id)));

    const QHash<String, TNameValues> names = ValuesByName();
    const QHash<String, QStringList> heldTexts = HeldTexts(tag);
    // Every value of each name as the entries hold them, repeats too (the same copyright in "cprt" and
    // "\u00A9cpy" reads as two equal entries).
    QHash<String, QStringList> entryTexts;
    for (const auto& entry : Tags) entryTexts[rtl::UpperCase(entry->Name)] << entry->Value;
    const String trackTotal = TrackTotalOf(*this);
    const String discTotal = TotalOf(*this, u"TOTALDISCS"_s, u"DISCTOTAL"_s);
    TFreeForms freeForms(tag);
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const TTag& entry = *Tags[size_t(i)];
        const String upper = entry.Name.toUpper();
        const String atom = AtomOf(tag, upper);
        const TAtomName id = AtomNameFromText(atom);
        const String& value = entry.Value;
        uint16_t n = 0, total = 0;
        // an entry without a name has no atom to go into
        if (upper.isEmpty() || upper == u"TOTALTRACKS"_s || upper == u"TOTALDISCS"_s) {
            continue;
        } else if (upper == u"GENRE"_s) {
            // Several genres go as texts of one atom, written once by the last entry; one genre as the
            // number of a standard genre where it names one.
            const TNameValues& genres = *names.constFind(rtl::UpperCase(entry.Name));
            if (genres.Count < 2) tag.SetGenre(value);
            else if (genres.LastIndex == i) {
                tag.SetGenre({});
                SetTexts(*tag.AddAtom(AtomNameFromText(u"\u00A9gen"_s)), genres.Values);
            }
        } else if (upper == u"MEDIA"_s) {
            tag.SetMediaType(value);
        } else if (upper == u"TRACKNUMBER"_s || upper == u"TRACK"_s) {
            SplitNumber(value, trackTotal, n, total);
            tag.SetTrack(n, total);
        } else if (upper == u"DISCNUMBER"_s || upper == u"DISC"_s) {
            SplitNumber(value, discTotal, n, total);
            tag.SetDisc(n, total);
        } else if (upper == u"PURCHASECOUNTRY"_s) {
            tag.SetPurchaseCountry(value);
        } else if (HoldsNumber(atom) && NumberReadsAs(tag, id, value)) {
            continue;
        } else if (atom == u"pgap"_s || atom == u"cpil"_s || atom == u"pcst"_s) {
            tag.SetBool(id, value != u"0"_s);
        } else if (atom == u"hdvd"_s || atom == u"akID"_s) {
            SetNumber(tag, id, value, 1); // HD video is 0, 1 (720p) or 2 (1080p)
        } else if (atom == u"tmpo"_s) {
            SetNumber(tag, id, value, 2);
        } else if (atom == u"tvsn"_s || atom == u"tves"_s) {
            SetNumber(tag, id, value, 4);
        } else if (atom == u"TIPL"_s || atom == u"TMCL"_s) {
            rtl::TStringList list;
            list.SetText(value);
            freeForms.Of(atom).SetAsList(list);
        } else if (!atom.isEmpty()) {
            const String key = rtl::UpperCase(entry.Name);
            const TNameValues& name = *names.constFind(key);
            if (heldTexts.value(key) == entryTexts.value(key)) continue;
            // The values go into the one atom; others read as the name would bring theirs back beside them.
            DeleteOtherAtomsOf(tag, key, id);
            if (name.Count < 2) {
                // An atom that reads as its entry stays as it was; a text stored with the type code 0 keeps
                // that type when it changes.
                const TMP4Atom* held = tag.FindAtom(id);
                const TMP4AtomData* data = held && held->Datas.size() == 1 ? held->Datas.front().get() : nullptr;
                if (data && IsText(*data) && TextOf(*data) == value) continue;
                const bool implicit = data && data->DataType == MP4DataInteger;
                tag.SetText(id, value);
                if (implicit && !value.isEmpty()) tag.FindAtom(id)->Datas.front()->DataType = MP4DataInteger;
            } else if (name.LastIndex == i) {
                // One atom holds every value, a data box each, as other programs write and read them. Each
                // entry of the name would put it there anew, so the last one alone does.
                tag.DeleteAllAtoms(id);
                SetTexts(*tag.AddAtom(id), name.Values);
            }
        } else {
            // A free-form atom likewise: every value of the name in the one atom, by the name's last entry.
            // Atoms whose entries read as loaded stay as they are.
            const String key = rtl::UpperCase(entry.Name);
            const TNameValues& name = *names.constFind(key);
            if (name.LastIndex != i || heldTexts.value(u"----:"_s + key) == entryTexts.value(key)) continue;
            TMP4Atom& atom = freeForms.Of(entry.Name);
            const String mean = atom.mean.GetAsText();
            atom.SetAsCommonText(entry.Name, mean.isEmpty() ? ITunesMean : mean, value);
            if (name.Count > 1) SetTexts(atom, name.Values);
            else atom.Datas.resize(1);
        }
    }

    freeForms.Flush();

    const TAtomName covr = AtomNameFromText(u"covr"_s);
    std::vector<std::pair<QByteArray, uint32_t>> loadedPictures;
    if (const TMP4Atom* old = tag.FindAtom(covr)) {
        for (const auto& data : old->Datas)
            loadedPictures.emplace_back(QByteArray(static_cast<const char*>(data->Data.Memory()), qsizetype(data->Data.Size())),
                                        data->DataType);
        tag.DeleteAtom(old->GetIndex());
    }
    for (const auto& cover : CoverArts) {
        cover->Stream->SetPosition(0);
        TMP4Atom* atom = tag.FindAtom(covr);
        if (!atom) atom = tag.AddAtom(covr);
        TMP4AtomData* data = atom->AddData();
        const TTagPictureFormat format = PictureStreamType(cover->Stream.get());
        cover->Stream->SetPosition(0);
        data->Data.CopyFrom(*cover->Stream, cover->Stream->Size());
        data->DataType = PictureDataType(loadedPictures,
            QByteArray(static_cast<const char*>(data->Data.Memory()), qsizetype(data->Data.Size())), format);
        data->Data.SetPosition(0);
        cover->Stream->SetPosition(0);
    }

    // Items read damaged belong to the file loaded: another one (a conversion's output) gets none of them,
    // and their damage does not stop it being written.
    const bool otherFile = !Stream && !FileName.isEmpty() && !IsLoadedFile(AFileName);
    std::vector<rtl::TBytes> damaged;
    bool listDamaged = false;
    auto setAside = [&] {
        if (!otherFile) return;
        std::swap(damaged, tag.DamagedItems);
        std::swap(listDamaged, tag.ItemListDamaged);
    };
    setAside();
    const auto restore = qScopeGuard(setAside);
    if (Stream) {
        Stream->SetPosition(0);
        return tag.SaveToStream(*Stream, Buffered, MP4KeepPadding, String());
    }
    return tag.SaveToFile(AFileName, MP4KeepPadding, 262144000);
}

} // namespace tags
