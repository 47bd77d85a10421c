// tests/tags/TagMP4Test.cpp: MP4 items and their typed values, Xtra attributes, reading the atom tree,
// saving in place and by rewriting with the chunk offsets moved, the front's MP4 converters, and files
// made and read by ffmpeg, AtomicParsley and mutagen.
#include "tags/TagMP4.h"
#include "tags/SafeFile.h"
#include "tags/Tags.h"

#include "rtl/Classes.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

// The size field counts its own 8 bytes of header, so an empty body gives 8, the smallest plain
// atom. Since the whole body is measured here, nested calls build from the inside out and the
// outer sizes follow by themselves; damaged shapes are made by hand or by patching the size
// afterwards.
Bytes Atom(const std::string& Type, const Bytes& Body) { return Cat({BE32(uint32_t(Body.size() + 8)), S(Type), Body}); }
// A 32-bit size of 1 announces that the real size follows the type as 64 bits. The header then
// takes 16 bytes, which the stored size includes, so a body of 108 bytes gives 124.
Bytes Atom64(const std::string& Type, const Bytes& Body) { return Cat({BE32(1), S(Type), BE64(Body.size() + 16), Body}); }
// The value inside an item: the type code, a zero word, then the payload, which therefore begins
// 16 bytes into the atom. "Title" as text makes 8 + 8 + 5 = 21 bytes; the damage cases alter that
// size to run over or stop short.
Bytes Data(uint32_t Type, const Bytes& Payload) { return Atom("data", Cat({BE32(Type), BE32(0), Payload})); }
Bytes Item(const std::string& Type, const Bytes& Body) { return Atom(Type, Body); }

// It is 24 bytes long: 8 of header, 4 of brand, 4 of version and 8 of compatible brands. Expected
// offsets are computed from its size, so an atom placed straight after it starts at 24.
const Bytes Ftyp = Atom("ftyp", Cat({S("M4A "), BE32(0), S("isomM4A ")}));

// A stream that takes no bytes, as a full disk would.
class TFullStream : public rtl::TMemoryStream {
public:
    int64_t Write(const void*, int64_t) override { return 0; }
};

// This is the version 1 layout, told by the first byte: 16 bytes for two 64-bit times, the 32-bit
// time scale, then a 64-bit duration. The play time is duration over scale, so Mvhd(44100, 441000)
// stands for 10 seconds.
Bytes Mvhd(uint32_t Scale, uint64_t Duration)
{
    return Atom("mvhd", Cat({B({1, 0, 0, 0}), Bytes(16, 0), BE32(Scale), BE64(Duration), Bytes(80, 0)}));
}

// The 76 zeros cover the fields before the picture size. Width and height are 16.16 fixed point
// numbers, so the whole part goes first and a zero fraction follows. The audio tracks here pass 0
// for both.
Bytes Tkhd(uint16_t Width, uint16_t Height)
{
    return Atom("tkhd", Cat({Bytes(76, 0), BE16(Width), BE16(0), BE16(Height), BE16(0)}));
}

// An audio sample entry: 6 reserved bytes, the data reference index 1, 8 more reserved bytes, then
// channels and bits. The sample rate is 16.16 fixed point as well, so its whole part must fit 16
// bits; 48000 does.
Bytes Mp4a(uint16_t Channels, uint16_t Bits, uint16_t Rate)
{
    return Atom("mp4a", Cat({Bytes(6, 0), BE16(1), Bytes(8, 0), BE16(Channels), BE16(Bits), BE16(0), BE16(0), BE16(Rate), BE16(0)}));
}

// The first entry lies 16 bytes into the atom, behind 8 of header, 4 of version and flags and 4 of
// count, and the second at 20. The checks below read the table at these two places. An empty list
// gives a table of 16 bytes with count 0.
Bytes Stco(const std::vector<uint32_t>& Offsets)
{
    Bytes body = Cat({BE32(0), BE32(uint32_t(Offsets.size()))});
    for (uint32_t o : Offsets) body = Cat({body, BE32(o)});
    return Atom("stco", body);
}

// The table is joined on as raw bytes behind stsd and the sizes around it are measured with it. A
// caller can therefore pass two tables, a free atom before one, or a broken atom, and still get a
// track whose outer boxes are consistent.
Bytes Trak(const Bytes& Tkhd_, const Bytes& Entry, const Bytes& Table)
{
    const Bytes stsd = Atom("stsd", Cat({BE32(0), BE32(1), Entry}));
    return Atom("trak", Cat({Tkhd_, Atom("mdia", Atom("minf", Atom("stbl", Cat({stsd, Table}))))}));
}

// The zero word in front of the meta children is its version and flags, so they start 12 bytes
// into meta rather than 8. MetaExtra goes between that word and ilst; UdtaExtra goes before meta,
// which is where the Xtra of the reading test lies.
Bytes Udta(const Bytes& Items, const Bytes& MetaExtra = {}, const Bytes& UdtaExtra = {})
{
    return Atom("udta", Cat({UdtaExtra, Atom("meta", Cat({BE32(0), MetaExtra, Atom("ilst", Items)}))}));
}

// These 108 bytes carry marks at both ends. A chunk offset is right if it finds AAAA, and one 104
// bytes further must find ZZZZ, since 4 + 100 = 104.
const Bytes MediaData = Cat({S("AAAA"), Bytes(100, 0x11), S("ZZZZ")});

// ftyp, moov (mvhd, one audio track whose chunk points at the media data, udta after the track or before
// it), and mdat, moov first or last.
Bytes File(bool MoovFirst, const Bytes& UdtaAtom, const Bytes& AfterMoov = {}, bool UdtaFirst = false)
{
    // The moov is built as a function of its chunk offset because, with moov first, that offset
    // depends on the size of moov itself. An stco entry has a fixed width of 4 bytes, so the size
    // is the same whatever value goes in.
    auto build = [&](uint32_t ChunkAt) {
        const Bytes trak = Trak(Tkhd(0, 0), Mp4a(2, 16, 48000), Stco({ChunkAt}));
        return Atom("moov", Cat({Mvhd(44100, 441000), UdtaFirst ? UdtaAtom : trak, UdtaFirst ? trak : UdtaAtom}));
    };
    const Bytes mdat = Atom("mdat", MediaData);
    if (MoovFirst) {
        // The first build, with offset 0, is just for measuring. The second gets the real place of
        // the media data: ftyp, moov, whatever follows it, and the 8 bytes of the mdat header.
        // With a free atom of 4096 bytes after moov the offset is 24 + moov + 4096 + 8.
        const size_t moovSize = build(0).size();
        return Cat({Ftyp, build(uint32_t(Ftyp.size() + moovSize + AfterMoov.size() + 8)), AfterMoov, mdat});
    }
    // With the media data in front, its place does not depend on moov: 24 bytes of ftyp and 8 of
    // mdat header put it at 32.
    return Cat({Ftyp, mdat, build(uint32_t(Ftyp.size() + 8)), AfterMoov});
}

// Finds the first atom of a type anywhere below the top level, descending through container atoms.
size_t FindAtom(const Bytes& F, const std::string& Type, size_t From = 0, size_t To = SIZE_MAX)
{
    // Children are searched just for these types and for meta, so what lies inside stsd or an item
    // is not found. The search goes depth first in file order: with two tracks, "stco" gives the
    // table of the first.
    static const std::vector<std::string> Containers = {"moov", "trak", "mdia", "minf", "stbl", "udta", "ilst"};
    To = std::min(To, F.size());
    for (size_t at = From; at + 8 <= To;) {
        const uint32_t size = uint32_t(F[at]) << 24 | uint32_t(F[at + 1]) << 16 | uint32_t(F[at + 2]) << 8 | F[at + 3];
        const std::string type(F.begin() + ptrdiff_t(at + 4), F.begin() + ptrdiff_t(at + 8));
        // The type is compared before the size is judged, so an atom with a damaged or 64-bit size
        // can still be found itself, though the search does not go past it or into it.
        if (type == Type) return at;
        // A size below 8 would keep the walk on the spot or lead it into the atom's own header. It
        // also ends at a 64-bit header, whose size field is 1, so atoms inside or behind such an
        // atom are reported as missing.
        if (size < 8) break;
        size_t inner = SIZE_MAX;
        if (std::find(Containers.begin(), Containers.end(), type) != Containers.end()) inner = FindAtom(F, Type, at + 8, at + size);
        else if (type == "meta") inner = FindAtom(F, Type, at + 12, at + size);
        // SIZE_MAX from the inner search means nothing was found in there, and the walk goes on
        // with the next sibling. Callers compare with SIZE_MAX as well; 0 is a real offset, that
        // of the first atom.
        if (inner != SIZE_MAX) return inner;
        at += size;
    }
    return SIZE_MAX;
}

// The value is big-endian and read without a bounds check: the caller must know that four bytes
// lie at the offset. That is why a result of FindAtom is usually asserted before it is used here.
uint32_t At32(const Bytes& F, size_t At) { return uint32_t(F[At]) << 24 | uint32_t(F[At + 1]) << 16 | uint32_t(F[At + 2]) << 8 | F[At + 3]; }

// The types of the top-level atoms, in order.
std::vector<std::string> TopLevel(const Bytes& F)
{
    std::vector<std::string> types;
    // The walk stops at a size below 8, so an atom with a 64-bit header, or one of size 0, is not
    // listed and ends the list. An atom that claims more than the file is still listed, as the
    // last one.
    for (size_t at = 0; at + 8 <= F.size() && At32(F, at) >= 8; at += At32(F, at))
        types.emplace_back(F.begin() + ptrdiff_t(at + 4), F.begin() + ptrdiff_t(at + 8));
    return types;
}

// The first chunk offset, and whether it still points at the media data's first bytes.
bool ChunkPointsAtMedia(const Bytes& F)
{
    // This looks at the first stco found and at its first entry. A file that has just a co64 table
    // gives false, so tests with 64-bit offsets read the table themselves.
    const size_t stco = FindAtom(F, "stco");
    if (stco == SIZE_MAX) return false;
    const uint32_t offset = At32(F, stco + 16);
    return offset + 4 <= F.size() && std::equal(F.begin() + offset, F.begin() + offset + 4, S("AAAA").begin());
}


// An ffmpeg file (moov last) made into one with 64-bit chunk offsets and moov first: every stco becomes a
// co64 and each offset moves by the size of the moov put in front of the media data.
Bytes WithCo64MoovFirst(const Bytes& F)
{
    // The lambda receives itself as its last argument, since a lambda cannot name itself. It takes
    // the body of a box, not the box, and Atom() measures the result anew, so the sizes around a
    // widened table are right at each level. The body must consist of whole atoms with 32-bit
    // sizes of at least 8.
    auto rebuild = [](const Bytes& Body, uint64_t Delta, auto&& Self) -> Bytes {
        Bytes out;
        for (size_t at = 0; at + 8 <= Body.size();) {
            const uint32_t size = At32(Body, at);
            const std::string type(Body.begin() + ptrdiff_t(at + 4), Body.begin() + ptrdiff_t(at + 8));
            const Bytes inner(Body.begin() + ptrdiff_t(at + 8), Body.begin() + ptrdiff_t(at + size));
            if (type == "trak" || type == "mdia" || type == "minf" || type == "stbl") {
                out = Cat({out, Atom(type, Self(inner, Delta, Self))});
            } else if (type == "stco") {
                // The version and count, 8 bytes, stay as they are; each 4-byte entry becomes one
                // of 8 with Delta added. A table of three grows from 28 to 40 bytes, which is why
                // moov must be measured after the conversion.
                Bytes table = Bytes(inner.begin(), inner.begin() + 8);
                for (size_t e = 8; e + 4 <= inner.size(); e += 4) table = Cat({table, BE64(At32(inner, e) + Delta)});
                out = Cat({out, Atom("co64", table)});
            } else {
                out = Cat({out, Bytes(Body.begin() + ptrdiff_t(at), Body.begin() + ptrdiff_t(at + size))});
            }
            at += size;
        }
        return out;
    };
    // The file is taken apart into ftyp, the children of moov, and the remaining atoms in their
    // order. Putting moov before those shifts them by the same distance, so one delta is enough
    // for every chunk offset.
    Bytes ftyp, moovBody, rest;
    for (size_t at = 0; at + 8 <= F.size();) {
        const uint32_t size = At32(F, at);
        const Bytes atom(F.begin() + ptrdiff_t(at), F.begin() + ptrdiff_t(at + size));
        const std::string type(atom.begin() + 4, atom.begin() + 8);
        if (type == "ftyp") ftyp = atom;
        else if (type == "moov") moovBody = Bytes(atom.begin() + 8, atom.end());
        else rest = Cat({rest, atom});
        at += size;
    }
    // A first pass with delta 0 yields the size of the new moov: its entries are 8 bytes wide
    // whatever they hold. The 8 added are its header. The second pass then moves the offsets by
    // exactly that size.
    const uint64_t moovSize = rebuild(moovBody, 0, rebuild).size() + 8;
    return Cat({ftyp, Atom("moov", rebuild(moovBody, moovSize, rebuild)), rest});
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Typed values

TEST(MP4Values, NumbersGenreMediaKindAndCountry)
{
    tags::TMP4Tag tag;
    EXPECT_EQ(tags::AtomNameFromText(u"\u00A9gen"_s), (tags::TAtomName{0xA9, 'g', 'e', 'n'}));
    EXPECT_EQ(tags::AtomNameToText({0xA9, 'g', 'e', 'n'}), u"\u00A9gen"_s);
    // A tag without items counts as 0, not as the 8 bytes of an empty ilst. Once there are items
    // the size begins with those 8 bytes, as the test of sizes below checks.
    EXPECT_EQ(tag.CalculateSize(), 0);

    // Track number and total lie behind two zero bytes, as 16-bit values. trkn ends with two more
    // zero bytes and so has 8, while disk has 6. The bytes are compared as well as the getters,
    // because a wrong layout that the getters shared would read back correctly.
    tag.SetTrack(3, 12);
    EXPECT_EQ(Contents(tag.FindAtom(u"trkn"_s)->Datas[0]->Data), B({0, 0, 0, 3, 0, 12, 0, 0}));
    EXPECT_EQ(tag.GetTrack(), 3);
    EXPECT_EQ(tag.GetTotalTracks(), 12);
    tag.SetDisc(1, 2);
    EXPECT_EQ(Contents(tag.FindAtom(u"disk"_s)->Datas[0]->Data), B({0, 0, 0, 1, 0, 2}));
    EXPECT_EQ(tag.GetDisc(), 1);
    EXPECT_EQ(tag.GetTotalDiscs(), 2);
    // A total of 0 is stored as unknown and keeps the item; number and total both 0 take it out. A
    // caller who wants to clear just the total must therefore pass a number other than 0.
    tag.SetDisc(3, 0);
    ASSERT_NE(tag.FindAtom(u"disk"_s), nullptr);
    EXPECT_EQ(Contents(tag.FindAtom(u"disk"_s)->Datas[0]->Data), B({0, 0, 0, 3, 0, 0}));
    tag.SetDisc(0, 0);
    EXPECT_EQ(tag.FindAtom(u"disk"_s), nullptr);
    tag.SetTrack(0, 0);
    EXPECT_EQ(tag.FindAtom(u"trkn"_s), nullptr);
    // six or eight bytes of text are no number
    uint64_t number = 7;
    // The lengths are chosen to match integers of 48 and 64 bits. A reader that went by the length
    // of the data would take these dates for numbers.
    for (const char16_t* text : {u"202405", u"20240512"}) {
        ASSERT_TRUE(tag.SetText(u"\u00A9day"_s, QString::fromUtf16(text)));
        EXPECT_FALSE(tag.GetInteger(u"\u00A9day"_s, number)) << QString::fromUtf16(text).toStdString();
    }

    // The gnre index starts at 1, so Blues is 1 and Rock 18; the last name tested is 192. A name
    // from the list comes back in the list's spelling, which turns "rock" into "Rock", while an
    // unknown one is kept as typed in the text item.
    struct TGenre {
        const char16_t* Set;
        int Gnre;   // -1: a text item instead
        const char16_t* Get;
    } genres[] = {{u"rock", 18, u"Rock"}, {u"Psybient", 192, u"Psybient"}, {u"Blues", 1, u"Blues"}, {u"Polka Funk", -1, u"Polka Funk"}};
    for (const auto& g : genres) {
        SCOPED_TRACE(QString::fromUtf16(g.Set).toStdString());
        ASSERT_TRUE(tag.SetGenre(QString::fromUtf16(g.Set)));
        EXPECT_EQ(tag.GetGenre(), QString::fromUtf16(g.Get));
        // Setting a genre leaves exactly one of the two items. The cases alternate from numbers to
        // text on one tag, so an item left over from the case before would fail the check of the
        // other kind.
        EXPECT_EQ(tag.FindAtom(u"gnre"_s) != nullptr, g.Gnre > 0);
        if (g.Gnre > 0) { EXPECT_EQ(tag.GetInteger16(tags::AtomNameFromText(u"gnre"_s)), g.Gnre); }
        EXPECT_EQ(tag.FindAtom(u"\u00A9gen"_s) != nullptr, g.Gnre < 0);
    }
    EXPECT_TRUE(tag.SetGenre(QString()));
    EXPECT_EQ(tag.FindAtom(u"gnre"_s), nullptr);
    EXPECT_EQ(tag.FindAtom(u"\u00A9gen"_s), nullptr);
    // These are the values next to the range 1 to 192. With such a gnre beside a text genre, the
    // getter passes over the number and answers with the text.
    for (int outside : {0, 193}) {
        tag.SetGenre(u"Text genre"_s);
        tag.SetInteger16(tags::AtomNameFromText(u"gnre"_s), uint16_t(outside));
        EXPECT_EQ(tag.GetGenre(), u"Text genre"_s);
    }

    ASSERT_TRUE(tag.SetMediaType(u"Music"_s));
    EXPECT_EQ(Contents(tag.FindAtom(u"stik"_s)->Datas[0]->Data), B({0, 1}));
    EXPECT_TRUE(tag.SetMediaType(u"Movie"_s));
    EXPECT_EQ(tag.GetInteger16(tags::AtomNameFromText(u"stik"_s)), 9);
    // Media kinds are matched with their case, unlike genres. A failed set is reported by the
    // return value, so callers should not assume that the name was taken.
    EXPECT_FALSE(tag.SetMediaType(u"music"_s));
    tag.FindAtom(u"stik"_s)->SetAsInteger8(1);   // one byte read as 16 bits: 256, no kind
    EXPECT_EQ(tag.GetMediaType(), u""_s);
    // Movie has two numbers: the setter writes 9, as checked above, and 0 reads as Movie too. A
    // zero is thus a valid kind and not the sign of a missing one.
    tag.FindAtom(u"stik"_s)->SetAsInteger8(0);
    EXPECT_EQ(tag.GetMediaType(), u"Movie"_s);

    // A known name is stored as its number and text made of digits as that number. "japan" in the
    // wrong case is neither, so 0 is stored, which reads back as empty text, and the setter still
    // returns true. A number without a name, such as 99, reads back as its digits.
    struct TCountry {
        const char16_t* Set;
        uint32_t Stored;
        const char16_t* Get;
    } countries[] = {{u"Japan", 143462, u"Japan"}, {u"japan", 0, u""}, {u"143460", 143460, u"Australia"}, {u"99", 99, u"99"}};
    for (const auto& c : countries) {
        ASSERT_TRUE(tag.SetPurchaseCountry(QString::fromUtf16(c.Set)));
        uint64_t v = 0;
        EXPECT_TRUE(tag.GetInteger(tags::AtomNameFromText(u"sfID"_s), v));
        EXPECT_EQ(v, c.Stored);
        EXPECT_EQ(tag.GetPurchaseCountry(), QString::fromUtf16(c.Get));
    }
}

TEST(MP4Values, ItemsTextsListsAndSizes)
{
    tags::TMP4Tag tag;
    // Setting an empty text means deletion. It succeeds when the item does not exist, and it must
    // not leave an empty item behind.
    EXPECT_TRUE(tag.SetText(tags::AtomNameFromText(u"\u00A9nam"_s), QString()));   // nothing to delete
    EXPECT_EQ(tag.Count(), 0);
    tags::TMP4Atom* item = tag.AddAtom(u"\u00A9ART"_s);
    item->AddData()->SetAsText(u"a"_s);
    item->AddData()->SetAsText(u"b"_s);
    item->AddData()->SetAsText(u"c"_s);
    // Setting the text of the atom replaces its first part and leaves the others, so the count
    // stays 3. To replace a whole list of values the further parts have to be removed as well.
    item->SetAsText(u"Zoë"_s);
    ASSERT_EQ(item->Count(), 3);
    EXPECT_EQ(item->GetAsText(), u"Zoë"_s);
    EXPECT_EQ(item->Datas[1]->GetAsText(), u"b"_s);
    EXPECT_TRUE(item->Datas[1]->AlreadyParsed) << "a reader marks the part it read";
    EXPECT_FALSE(item->Datas[2]->AlreadyParsed);

    tags::TMP4Atom* picture = tag.AddAtom(u"covr"_s);
    tags::TMP4AtomData* d = picture->AddData();
    // The part alone gives no text, because its type says picture, whereas the atom falls back to
    // reading the four bytes as the number 0. The type is set after the value so that it stands
    // whatever the number setter leaves there.
    d->SetAsInteger32(0);
    d->DataType = tags::MP4DataJPEG;
    EXPECT_EQ(d->GetAsText(), u""_s);
    EXPECT_EQ(picture->GetAsText(), u"0"_s);
    d->SetAsInteger8(7);
    d->DataType = tags::MP4DataBEInteger;
    EXPECT_EQ(d->GetAsInteger16(), 0x700);   // missing bytes read as zeros at the end
    uint32_t low = 1;
    uint16_t high = 0;
    uint64_t wide = 0;
    // The 48-bit value is handed out whole and in two pieces, the upper 16 bits and the lower 32.
    // The single byte 7 is padded to 07 00 00 00 00 00, so the whole is 0x070000000000, the upper
    // piece 0x0700 and the lower 0.
    ASSERT_TRUE(d->GetAsInteger48(low, high, wide));
    EXPECT_EQ(wide, 0x070000000000u);
    EXPECT_EQ(high, 0x0700);
    EXPECT_EQ(low, 0u);

    // A list is stored as text with name and value on lines of their own, each ended by CR LF; the
    // equals sign is not stored. "A=B" thus becomes the six bytes A CR LF B CR LF and is put
    // together again on reading.
    rtl::TStringList list;
    list.Add(u"A=B"_s);
    tags::TMP4Atom* free = tag.AddAtom(u"----"_s);
    free->SetAsCommonText(u"TIPL"_s, u"com.apple.iTunes"_s, QString());
    free->SetAsList(list);
    EXPECT_EQ(Contents(free->Datas[0]->Data), B({'A', 13, 10, 'B', 13, 10}));
    rtl::TStringList back;
    EXPECT_TRUE(free->GetAsList(back));
    EXPECT_EQ(back.Text().trimmed(), u"A=B"_s);
    // The lookup ignores case in both the name and the mean. The arguments come in the order name,
    // mean, the reverse of their order in the file, so they are easy to swap.
    EXPECT_EQ(tag.FindAtomCommon(tags::AtomNameFromText(u"----"_s), u"tipl"_s, u"COM.apple.itunes"_s), free);

    rtl::TMemoryStream out;
    // The parts must come as mean, name, data, with a zero version word in the first two.
    // Comparing the bytes also ties the size calculation to what is really written; were the two
    // to differ, the ilst size in a saved file would be wrong.
    ASSERT_TRUE(free->Write(out));
    TFullStream full;
    EXPECT_FALSE(free->mean.Write(full));
    EXPECT_FALSE(free->Datas[0]->Write(full));
    tags::TMP4Atom bare(&tag);   // no parts: its head is all it writes, and that failing fails it
    bare.ID = tags::AtomNameFromText(u"\u00A9too"_s);
    EXPECT_FALSE(bare.Write(full));
    rtl::TMemoryStream head;
    ASSERT_TRUE(bare.Write(head));
    EXPECT_EQ(Contents(head), Atom("\xA9too", {}));
    const Bytes expected = Item("----", Cat({Atom("mean", Cat({BE32(0), S("com.apple.iTunes")})),
                                             Atom("name", Cat({BE32(0), S("TIPL")})), Data(1, B({'A', 13, 10, 'B', 13, 10}))}));
    EXPECT_EQ(Contents(out), expected);
    EXPECT_EQ(free->CalculateAtomSize(), expected.size());
    // The 8 is the ilst header. The other items enter with their calculated sizes; the free-form
    // one enters with the size of the bytes expected from the writer.
    EXPECT_EQ(tag.CalculateSize(), int64_t(8 + item->CalculateAtomSize() + picture->CalculateAtomSize() + expected.size()));
}

TEST(MP4Values, PartWritersGenreIndexDefaultsAndTextNames)
{
    tags::TMP4Atommean mean;
    tags::TMP4Atomname name;
    rtl::TMemoryStream out;
    EXPECT_FALSE(mean.Write(out));   // empty parts write nothing
    EXPECT_FALSE(name.Write(out));
    EXPECT_EQ(out.Size(), 0);
    EXPECT_EQ(mean.Parent, nullptr);
    name.SetAsText(u"N"_s);
    ASSERT_TRUE(name.Write(out));
    EXPECT_EQ(Contents(out), Atom("name", Cat({BE32(0), S("N")})));

    // The result is the gnre number itself, counted from 1. Both an unknown and an empty name give
    // -1, so a caller has to test for it before storing the number.
    const std::pair<const char16_t*, int> genres[] = {{u"rock", 18}, {u"Blues", 1}, {u"Psybient", 192}, {u"No such", -1}, {u"", -1}};
    for (const auto& [text, index] : genres) EXPECT_EQ(tags::GenreNameToIndex(QString::fromUtf16(text)), index);

    // The defaults are globals that a tag takes over when it is created, which is why the tag
    // below lives in a block of its own between the change and the restoring. Left changed, they
    // would alter every tag that later tests in the same process make.
    const uint32_t padding = tags::MP4DefaultPaddingToWrite;
    const bool parseXtra = tags::MP4DefaultParseXtra;
    tags::MP4DefaultPaddingToWrite = 100;
    tags::MP4DefaultParseXtra = false;
    {
        tags::TMP4Tag tag;
        EXPECT_EQ(tag.PaddingToWrite, 100u);
        EXPECT_FALSE(tag.ParseXtra);
        EXPECT_EQ(tag.XtraUsageConversion, tags::mp4eucParseAndWrite);
        EXPECT_EQ(tag.XtraPriority, tags::mp4epXtraHasPriority);
    }
    tags::MP4DefaultPaddingToWrite = padding;
    tags::MP4DefaultParseXtra = parseXtra;

    // Every operation that takes an item name also takes it as text.
    tags::TMP4Tag tag;
    EXPECT_TRUE(tag.SetInteger16(u"tmpo"_s, 120));
    EXPECT_EQ(tag.GetInteger16(u"tmpo"_s), 120);
    EXPECT_TRUE(tag.SetText(u"\u00A9nam"_s, u"T"_s));
    EXPECT_EQ(tag.GetText(u"\u00A9nam"_s), u"T"_s);
    EXPECT_TRUE(tag.SetBool(u"cpil"_s, true));
    EXPECT_TRUE(tag.DeleteAtom(u"cpil"_s));
    EXPECT_TRUE(tag.DeleteAllAtoms(u"tmpo"_s));
    // Of the three items set through text names, cpil and tmpo have been deleted, so the title
    // must be the one left.
    EXPECT_EQ(tag.Count(), 1);
}

// The attributes go into the file with the items and read back from it.
TEST(MP4Xtra, SavedIntoTheFileAndReadBack)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.m4a"_s, File(true, Udta({})));
    tags::TMP4Tag tag;
    tag.SetText(tags::AtomNameFromText(u"\u00A9nam"_s), u"T"_s);
    tags::TMP4Xtra* publisher = tag.AddXtra(u"WM/Publisher"_s);
    // Property type 8 is text: UTF-16 in little-endian order with a terminating zero. The bytes
    // are written out by hand so that the reader is not tested against a matching mistake in a
    // setter.
    publisher->PropType = 8;
    Fill(publisher->Data, Cat({S("P"), B({0}), S("u"), B({0}), B({0, 0})}));
    ASSERT_EQ(tag.SaveToFile(file, true), 0);
    tags::TMP4Tag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_EQ(back.GetTextXtra(u"WM/Publisher"_s), u"Pu"_s);
}

TEST(MP4Xtra, TypesLoadAndBuild)
{
    tags::TMP4Tag tag;
    // The helper puts type and raw bytes straight into the attribute, past the setters. That
    // allows values no setter would produce, such as a 32-bit number of three bytes, an attribute
    // of type 0 and a text without bytes.
    auto add = [&](const QString& Name, uint16_t Type, const Bytes& Value) {
        tags::TMP4Xtra* x = tag.AddXtra(Name);
        x->PropType = Type;
        Fill(x->Data, Value);
        return x;
    };
    add(u"WM/Publisher"_s, 8, Cat({S("P"), B({0}), S("u"), B({0}), B({0, 0})}));
    add(u"WM/SharedUserRating"_s, 19, B({5, 0, 0, 0}));
    add(u"odd"_s, 19, B({5, 0, 0}));
    // The first three fields of a GUID are little-endian and the last eight bytes stand in order:
    // 78 56 34 12 reads as 12345678, 34 12 as 1234 and 78 56 as 5678, followed by 0102 and
    // 030405060708.
    add(u"WM/MediaClassPrimaryID"_s, 72, B({0x78, 0x56, 0x34, 0x12, 0x34, 0x12, 0x78, 0x56, 1, 2, 3, 4, 5, 6, 7, 8}));
    add(u"blob"_s, 3, Bytes(10, 1));
    add(u"no type"_s, 0, B({1}));
    add(u"empty"_s, 8, {});
    EXPECT_EQ(tag.GetTextXtra(u"wm/publisher"_s), u"Pu"_s);
    EXPECT_TRUE(tag.FindAtomXtra(u"WM/Publisher"_s)->AlreadyParsed);
    tags::TMP4Xtra* rating = tag.FindAtomXtra(u"WM/SharedUserRating"_s);
    // Reading as text marks an attribute as parsed too, so the flag is cleared first. Otherwise
    // the check could not tell whether the number getter sets it.
    rating->AlreadyParsed = false;
    int64_t stars = 0;
    ASSERT_TRUE(rating->GetAsInteger(stars));
    EXPECT_EQ(stars, 5);
    EXPECT_TRUE(rating->AlreadyParsed) << "a number read counts as read";
    EXPECT_EQ(tag.GetTextXtra(u"WM/SharedUserRating"_s), u"5"_s);
    // A number of 32 bits needs four bytes. With three the text is empty, neither a padded number
    // nor the "10 bytes" form that an attribute of another type gives.
    EXPECT_EQ(tag.GetTextXtra(u"odd"_s), u""_s);
    EXPECT_EQ(tag.GetTextXtra(u"WM/MediaClassPrimaryID"_s), u"{12345678-1234-5678-0102-030405060708}"_s);
    EXPECT_EQ(tag.GetTextXtra(u"blob"_s), u"10 bytes"_s);
    // The value counts intervals of 100 nanoseconds from 1601 in UTC, and the result is in days
    // from 1899-12-30. Zero therefore lands far below zero rather than standing for a missing
    // date.
    tags::TMP4Xtra* date = add(u"date"_s, 21, LE64(0));
    rtl::TDateTime when = 0;
    ASSERT_FALSE(date->AlreadyParsed);
    ASSERT_TRUE(date->GetAsDateTime(when));
    EXPECT_TRUE(date->AlreadyParsed);
    EXPECT_LT(when, -109000.0);   // 1601 lies about 109,207 days before 1899-12-30
    // 1970-01-01 00:00:00.001 UTC: all eight bytes count, the lowest one too (16 of its 10,000 intervals).
    Fill(date->Data, LE64(116444736000010000ull));
    ASSERT_TRUE(date->GetAsDateTime(when));
    // The getter answers in local time, so the expected value is converted as well; with UTC the
    // test would depend on the time zone of the machine. The whole days and the part of the day
    // are computed apart, as the local date may be the last day of 1969.
    const QDateTime local = QDateTime(QDate(1970, 1, 1), QTime(0, 0, 0, 1), Qt::UTC).toLocalTime();
    EXPECT_DOUBLE_EQ(when, double(QDate(1899, 12, 30).daysTo(local.date())) +
                               double(local.time().msecsSinceStartOfDay()) / 86400000.0);

    rtl::TMemoryStream atom;
    ASSERT_TRUE(tag.CreateXtraAtomStream(atom));
    const Bytes built = Contents(atom);
    EXPECT_EQ(At32(built, 0), built.size());
    EXPECT_EQ(Bytes(built.begin() + 4, built.begin() + 8), S("Xtra"));
    // The first entry: size, name, one value, value size, type, value.
    const Bytes first = Cat({BE32(12 + 6 + 18), BE32(12), S("WM/Publisher"), BE32(1), BE32(12), BE16(8),
                             Cat({S("P"), B({0}), S("u"), B({0}), B({0, 0})})});
    // The entry size counts its own field: 18 bytes of fixed fields, 12 of name and 6 of value
    // make 36. The value size counts its 4 bytes, the 2 of the type and the 6 of the value, which
    // makes 12. Numbers are big-endian in the frame, while the values are little-endian.
    EXPECT_EQ(Bytes(built.begin() + 8, built.begin() + 8 + ptrdiff_t(first.size())), first);

    tags::TMP4Tag back;
    rtl::TMemoryStream in;
    Fill(in, Bytes(built.begin() + 8, built.end()));
    ASSERT_TRUE(back.LoadXtra(in, int64_t(built.size()) - 8));
    // Eight attributes were added. The one of type 0 and the one without bytes are not written, so
    // six come back. LoadXtra is given the atom without its 8-byte header, together with the
    // length of that body.
    ASSERT_EQ(back.Xtras.size(), 6u);   // type 0 and empty values are left out
    EXPECT_EQ(back.GetTextXtra(u"WM/MediaClassPrimaryID"_s), tag.GetTextXtra(u"WM/MediaClassPrimaryID"_s));

    tags::TMP4Tag none;
    none.AddXtra(u"x"_s);
    rtl::TMemoryStream nothing;
    // An Xtra atom with no attribute in it is not built: false comes back and the stream stays
    // empty, so the caller has nothing to write.
    EXPECT_FALSE(none.CreateXtraAtomStream(nothing));
    EXPECT_EQ(nothing.Size(), 0);
    // A name length past the atom is refused before anything is allocated.
    Fill(in, Cat({BE32(30), BE32(0x7FFFFFF0u), S("abc")}));
    EXPECT_THROW(back.LoadXtra(in, 11), std::exception);
}

// ---------------------------------------------------------------------------------------------
// Reading

TEST(MP4Read, FactsItemsAndXtra)
{
    const Bytes items = Cat({Item("\xA9" "nam", Data(1, S("Title"))), Item("trkn", Data(0, B({0, 0, 0, 3, 0, 12, 0, 0}))),
                             Item("covr", Cat({Data(13, S("\xFF\xD8jpeg")), Data(14, S("\x89PNG"))}))});
    const Bytes xtra = Atom("Xtra", Cat({BE32(26), BE32(2), S("WM"), BE32(1), BE32(10), BE16(19), LE32(7)}));
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.m4a"_s, File(true, Udta(items, {}, xtra)));
    tags::TMP4Tag tag;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    EXPECT_TRUE(tag.FLoaded);
    // 441000 units at 44100 a second make 10 seconds. The mdat size includes its header of 8
    // bytes, hence 116 and not 108.
    EXPECT_DOUBLE_EQ(tag.FPlaytime, 10.0);
    EXPECT_EQ(tag.FAtommdatSize, int64_t(MediaData.size() + 8));
    // 116 bytes are 928 bits, about 93 bits a second. The rate is held in whole thousands of bits,
    // so it comes out as 0.
    EXPECT_EQ(tag.FBitRate, 0u);   // 116 bytes in 10 s
    EXPECT_EQ(tag.FAudioChannelCount, 2);
    EXPECT_EQ(tag.FAudioResolution, 16u);
    EXPECT_EQ(tag.FAudioSampleRate, 48000u);
    EXPECT_EQ(tag.FAudioFormat, tags::mp4afAAC);
    ASSERT_EQ(tag.Count(), 3);
    EXPECT_EQ(tag.GetText(tags::AtomNameFromText(u"\u00A9nam"_s)), u"Title"_s);
    EXPECT_EQ(tag.GetTrack(), 3);
    ASSERT_EQ(tag.FindAtom(u"covr"_s)->Count(), 2);
    EXPECT_EQ(tag.FindAtom(u"covr"_s)->Datas[1]->DataType, 14u);
    EXPECT_EQ(tag.GetTextXtra(u"WM"_s), u"7"_s);

    // Without the parsing of covers the parts are still there with their types, and just their
    // bytes are left out. A caller can count the pictures, but must not take the empty data for
    // the real picture.
    tag.ParseCoverArts = false;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    EXPECT_EQ(tag.FindAtom(u"covr"_s)->Count(), 2);
    EXPECT_EQ(tag.FindAtom(u"covr"_s)->Datas[0]->Data.Size(), 0);
    EXPECT_EQ(tag.FindAtom(u"covr"_s)->Datas[0]->DataType, 13u);

    // a file that is not there leaves nothing of the last one loaded
    ASSERT_EQ(tag.LoadFromFile(dir.QFile(u"missing.m4a"_s)), tags::MP4TAGLIBRARY_ERROR_OPENING_FILE);
    // The check comes right after a successful load with the same object, so the old items would
    // still be there if the load cleared its state after opening the file instead of before.
    EXPECT_FALSE(tag.FLoaded);
    EXPECT_EQ(tag.Count(), 0);
}

// The atom with its size field set to another value.
Bytes Sized(Bytes Atom_, uint32_t Size)
{
    // Just the four size bytes change, in a copy; the length of the atom stays. The claim and the
    // real extent now differ, which is the damage wanted. It applies to atoms with a 32-bit size,
    // since it writes over the first four bytes.
    const Bytes size = BE32(Size);
    std::copy(size.begin(), size.end(), Atom_.begin());
    return Atom_;
}

// An item's part that does not fit it keeps the item as its bytes, the items behind it read; an item that
// runs past its list leaves the list damaged. A box that runs past the one holding it ends with that one.
TEST(MP4Read, StructureCasesAndDamage)
{
    const Bytes item = Item("\xA9" "ART", Data(1, S("A")));
    const Bytes moov64 = Atom64("moov", Cat({Mvhd(1000, 5000), Udta(item)}));
    const Bytes title = Data(1, S("Title"));
    // The boxes around a damaged one keep their correct sizes, as Sized is applied to the inner
    // box before Atom measures the result. The reader can therefore tell that the claim of udta
    // goes one byte beyond the end of moov.
    const Bytes udtaPastMoov = Atom("moov", Cat({Mvhd(1000, 5000), Sized(Udta(item), uint32_t(Udta(item).size() + 1))}));
    const Bytes ilstPastMeta = Atom("udta", Atom("meta", Cat({BE32(0), Sized(Atom("ilst", item), uint32_t(item.size() + 20))})));
    const Bytes hdlr = Atom("hdlr", Cat({BE32(0), BE32(0), S("mdirappl"), Bytes(9, 0)}));
    // The results fall into groups: 1 when the file reads but holds no item, 5 when a box among
    // the top atoms or in moov cannot be followed, 9 when it does not start as an MP4 file. Damage
    // inside the item list still gives 0, even with no item read, and shows in the last two
    // fields.
    struct TCase {
        const char* Name;
        Bytes File;
        int Result;
        int Items;
        size_t Damaged = 0;        // items kept as their bytes
        bool ListDamaged = false;
    } cases[] = {
        {"no moov", Cat({Ftyp, Atom("mdat", MediaData)}), 1, 0},
        {"empty ilst", File(true, Udta({})), 1, 0},
        {"64-bit moov header", Cat({Ftyp, moov64}), 0, 1},
        {"not MP4", Cat({Atom("moov", {}), Ftyp}), 9, 0},
        {"moov past the end", Cat({Ftyp, BE32(5000), S("moov"), Bytes(20, 0)}), 5, 0},
        {"moov child past the end", Cat({Ftyp, Atom("moov", Cat({BE32(5000), S("trak"), Bytes(8, 0)}))}), 5, 0},
        {"sub-atom of size 4", Cat({Ftyp, Atom("moov", Udta(Cat({item, Item("\xA9" "nam", Cat({BE32(4), S("junk")})), item})))}), 0, 2, 1},
        {"item claiming more than the file", Cat({Ftyp, Atom("moov", Udta(Cat({item, BE32(0x7FFFFFF0u), S("\xA9" "nam"), Data(1, S("x"))})))}), 0, 1, 0, true},
        {"item claiming less than its header", Cat({Ftyp, Atom("moov", Udta(Cat({BE32(4), S("\xA9" "nam"), item})))}), 0, 0, 0, true},
        {"data past the end", Cat({Ftyp, Atom("moov", Udta(Item("\xA9" "nam", Cat({BE32(0x7FFFFFF0u), S("data"), Bytes(8, 0)}))))}), 0, 0, 1},
        {"data into the next item", Cat({Ftyp, Atom("moov", Udta(Cat({Item("\xA9" "nam", Sized(title, uint32_t(title.size() + 0x40))), item, item, item})))}), 0, 3, 1},
        {"data a byte short", Cat({Ftyp, Atom("moov", Udta(Cat({Item("\xA9" "nam", Sized(title, uint32_t(title.size() - 1))), item})))}), 0, 1, 1},
        {"data without its type", Cat({Ftyp, Atom("moov", Udta(Cat({Item("\xA9" "nam", Cat({BE32(12), S("data"), BE32(1)})), item})))}), 0, 1, 1},
        {"udta a byte past moov, mdat behind", Cat({Ftyp, udtaPastMoov, Atom("mdat", MediaData)}), 0, 1},
        {"ilst past its meta", Cat({Ftyp, Atom("moov", Cat({ilstPastMeta, Atom("free", Bytes(8, 0))}))}), 0, 1},
        {"meta without ilst", Cat({Ftyp, Atom("moov", Cat({Mvhd(1000, 5000), Atom("udta", Atom("meta", Cat({BE32(0), hdlr})))}))}), 1, 0},
        // QuickTime's layout: the handler straight after meta's type, no version word
        {"meta without its version word", Cat({Ftyp, Atom("moov", Atom("udta", Atom("meta", Cat({hdlr, Atom("ilst", item)}))))}), 0, 1},
        {"meta without its version word, ilst first", Cat({Ftyp, Atom("moov", Atom("udta", Atom("meta", Atom("ilst", item))))}), 0, 1},
        // QuickTime may end a list of boxes with a word of zeros: fewer bytes than a header are no box
        {"udta ending in a zero word", Cat({Ftyp, Atom("moov", Cat({Atom("udta", Cat({Atom("meta", Cat({BE32(0), hdlr, Atom("ilst", item)})), BE32(0)})), Mvhd(1000, 5000)}))}), 0, 1},
    };
    testing_support::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        tags::TMP4Tag tag;
        // The tag is new for each case, so neither a damaged item nor the flag of a damaged list
        // can come from the case before. The file name is reused and its content replaced.
        EXPECT_EQ(tag.LoadFromFile(WriteFile(dir, u"a.mp4"_s, c.File)), c.Result);
        EXPECT_EQ(tag.Count(), c.Items);
        EXPECT_EQ(tag.DamagedItems.size(), c.Damaged);
        EXPECT_EQ(tag.ItemListDamaged, c.ListDamaged);
    }
    tags::TMP4Tag tag;
    ASSERT_EQ(tag.LoadFromFile(WriteFile(dir, u"a.mp4"_s, Cat({Ftyp, moov64}))), 0);
    // With a 64-bit header the recorded position is still that of the atom's first byte, 24, and
    // not of its body. A save needs that place to put the new moov there.
    EXPECT_EQ(tag.FAtommoovPosition, int64_t(Ftyp.size()));
    EXPECT_DOUBLE_EQ(tag.FPlaytime, 5.0);
    // A play time of next to nothing: the bit rate stops at its field's top.
    ASSERT_EQ(tag.LoadFromFile(WriteFile(dir, u"a.mp4"_s, Cat({Ftyp, Atom("moov", Mvhd(4000000000u, 1)), Atom("mdat", Bytes(1000, 0))}))), 1);
    // One unit at a scale of four billion is a quarter of a nanosecond. 1008 bytes in that time
    // would be about 32 billion thousands of bits a second, beyond 32 bits, so the value is held
    // at the maximum.
    EXPECT_EQ(tag.FBitRate, UINT32_MAX);
    // A media atom whose 64-bit size reads as a negative count: no rate, not a wrapped one.
    ASSERT_EQ(tag.LoadFromFile(WriteFile(dir, u"a.mp4"_s, Cat({Ftyp, Atom("moov", Mvhd(1000, 5000)), BE32(1), S("mdat"),
                                                               BE64(0x8000000000000010u), Bytes(16, 0)}))), 1);
    EXPECT_EQ(tag.FBitRate, 0u);
}

// An Xtra that claims more than its udta holds ends with the udta, as the boxes around it do: its
// attributes read, the track behind the udta is taken for none, and a save keeps the items, the
// attributes and the track.
TEST(MP4Read, AnXtraPastItsUdtaEndsWithIt)
{
    const Bytes entry = Cat({BE32(26), BE32(2), S("WM"), BE32(1), BE32(10), BE16(19), LE32(7)});
    // The claim is 24 bytes more than the atom has. As Xtra is the last child of udta and the
    // track follows udta, those bytes would reach into the header of the track.
    const Bytes xtra = Sized(Atom("Xtra", entry), uint32_t(entry.size() + 8 + 24));
    const Bytes udta = Atom("udta", Cat({Atom("meta", Cat({BE32(0), Atom("ilst", Item("\xA9" "nam", Data(1, S("T"))))})), xtra}));
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"x.m4a"_s, File(true, udta, {}, true));
    // The first round reads the file as built and saves it, the second reads the outcome of that
    // save and saves again. That the sample rate is found shows the track was read from its true
    // start in both.
    for (const char* when : {"as made", "saved"}) {
        SCOPED_TRACE(when);
        tags::TMP4Tag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        EXPECT_EQ(tag.GetText(u"\u00A9nam"_s), u"T"_s);
        ASSERT_EQ(tag.Xtras.size(), 1u);
        EXPECT_EQ(tag.GetTextXtra(u"WM"_s), u"7"_s);
        EXPECT_EQ(tag.FAudioSampleRate, 48000u);
        ASSERT_EQ(tag.SaveToFile(file, true), 0);
        EXPECT_TRUE(ChunkPointsAtMedia(FileBytes(file)));
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST(MP4Write, InPlaceIntoFreeSpaceOrRewrittenWithOffsetsMoved)
{
    // The free atom takes 4096 bytes, more than the new title and track number need, so the save
    // can use it and the file keeps its size. The same file with the padding not kept is
    // rewritten, although the room is there.
    struct TCase {
        const char* Name;
        bool MoovFirst;
        Bytes After;
        bool KeepPadding;
        bool SameSize;
    } cases[] = {
        {"moov first, free after it", true, Atom("free", Bytes(4088, 0)), true, true},
        {"moov first, no room", true, {}, true, false},
        {"moov last", false, {}, true, false},
        {"moov first, padding not kept", true, Atom("free", Bytes(4088, 0)), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testing_support::TempDir dir;
        const Bytes original = File(c.MoovFirst, Udta(Item("\xA9" "nam", Data(1, S("old")))), c.After);
        const QString file = WriteFile(dir, u"a.m4a"_s, original);
        tags::TMP4Tag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        // 300 characters instead of 3 make moov grow by more than any chance gap. Without free
        // space, the media data behind a leading moov must move and its chunk offset with it.
        tag.SetText(tags::AtomNameFromText(u"\u00A9nam"_s), QString(300, u'n'));
        tag.SetTrack(1, 2);
        ASSERT_EQ(tag.SaveToFile(file, c.KeepPadding), 0);
        const Bytes now = FileBytes(file);
        EXPECT_EQ(now.size() == original.size(), c.SameSize);
        EXPECT_TRUE(ChunkPointsAtMedia(now));
        EXPECT_EQ(Bytes(now.begin(), now.begin() + ptrdiff_t(Ftyp.size())), Ftyp);
        tags::TMP4Tag back;
        ASSERT_EQ(back.LoadFromFile(file), 0);
        EXPECT_EQ(back.GetText(tags::AtomNameFromText(u"\u00A9nam"_s)).size(), 300);
        EXPECT_EQ(back.GetTotalTracks(), 2);
        EXPECT_DOUBLE_EQ(back.FPlaytime, 10.0);
        // One file in the directory, hidden ones counted, means that no temporary file of the
        // rewriting is left behind.
        EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

TEST(MP4Write, SixtyFourBitOffsetsMoveToo)
{
    // moov first with a co64 table: two chunks behind moov move with its growth, one before it stays.
    // moov and mdat come with 64-bit atom headers, as large files have them.
    const Bytes mdat = Atom64("mdat", MediaData);
    // The three offsets cover both sides of moov: the start of the media data, its end mark 104
    // bytes further, and byte 4 of the file, which lies in ftyp. The table has fixed entries of 8
    // bytes, so here too a first build measures and a second one gets the place.
    auto build = [&](uint64_t ChunkAt) {
        const Bytes co64 = Atom("co64", Cat({BE32(0), BE32(3), BE64(ChunkAt), BE64(ChunkAt + 104), BE64(4)}));
        return Atom64("moov", Cat({Mvhd(44100, 441000), Trak(Tkhd(0, 0), Mp4a(2, 16, 48000), co64), Udta({})}));
    };
    const size_t moovSize = build(0).size();
    const uint64_t media = Ftyp.size() + moovSize + 16;
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.m4a"_s, Cat({Ftyp, build(media), mdat}));
    tags::TMP4Tag tag;
    // The list is empty, so the load returns 1. That is no obstacle to saving, for which the tag
    // and the structure of the file are enough.
    ASSERT_EQ(tag.LoadFromFile(file), 1);
    tag.SetText(tags::AtomNameFromText(u"\u00A9nam"_s), u"grown"_s);
    ASSERT_EQ(tag.SaveToFile(file, true), 0);
    const Bytes now = FileBytes(file);
    // FindAtom does not enter an atom with a 64-bit header. Finding the table at all therefore
    // shows that the new moov has a plain 32-bit one, though the old one did not.
    const size_t co64 = FindAtom(now, "co64");
    ASSERT_NE(co64, SIZE_MAX);
    // The entries begin 16 bytes into the atom and are put together from two 32-bit halves, the
    // upper one first. Entry 1 thus has its halves at 24 and 28.
    auto entry = [&](int I) { return uint64_t(At32(now, co64 + 16 + 8 * size_t(I))) << 32 | At32(now, co64 + 20 + 8 * size_t(I)); };
    const uint64_t moved = entry(0);
    EXPECT_EQ(Bytes(now.begin() + ptrdiff_t(moved), now.begin() + ptrdiff_t(moved) + 4), S("AAAA"));
    EXPECT_EQ(entry(1), moved + 104);
    EXPECT_EQ(entry(2), 4u);
    tags::TMP4Tag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_EQ(back.GetText(tags::AtomNameFromText(u"\u00A9nam"_s)), u"grown"_s);
    EXPECT_DOUBLE_EQ(back.FPlaytime, 10.0);
    // The mdat goes over as it was, with its own 16-byte header: 108 + 16 = 124.
    EXPECT_EQ(back.FAtommdatSize, MediaData.size() + 16);
}

TEST(MP4Write, MoovThatEndsTheFileIsWrittenWhereItStands)
{
    // Nothing follows moov: it grows or shrinks in the same file, the media data before it untouched.
    struct TCase {
        const char* Name;
        int Length;
        bool KeepPadding;
    } cases[] = {{"grown", 3000, true}, {"shrunk without padding", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testing_support::TempDir dir;
        // The free atom of 58 bytes behind moov belongs to the space that may be written anew,
        // which makes moov the end of the file. The chunk offset points in front of moov, so it
        // must not change when moov does.
        const Bytes original = File(false, Udta(Item("\xA9" "nam", Data(1, Bytes(500, 'o')))), Atom("free", Bytes(50, 0)));
        const QString file = WriteFile(dir, u"a.m4a"_s, original);
        const auto inode = Inode(file);
        tags::TMP4Tag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        tag.SetText(tags::AtomNameFromText(u"\u00A9nam"_s), QString(c.Length, u'n'));
        tag.PaddingToWrite = 0;
        // A failure at any step puts the old moov back.
        for (auto step : {tags::TFileStep::Write, tags::TFileStep::Flush, tags::TFileStep::Cut}) {
            // The guard lives for one round of the loop and its fault ends with it, so the save
            // below runs without one. Whichever step fails, the caller sees the same result code
            // and the bytes of the original file.
            TFaultGuard fault(step);
            EXPECT_EQ(tag.SaveToFile(file, c.KeepPadding), tags::MP4TAGLIBRARY_ERROR_OPENING_FILE);
            EXPECT_EQ(FileBytes(file), original);
        }
        ASSERT_EQ(tag.SaveToFile(file, c.KeepPadding), 0);
        const Bytes now = FileBytes(file);
        // The same inode means the file was written in place and not replaced by a new one; a copy
        // with equal content would fail here. For a large recording this spares the copying of the
        // media data.
        EXPECT_EQ(Inode(file), inode);
        const size_t moovAt = FindAtom(now, "moov");
        ASSERT_NE(moovAt, SIZE_MAX);
        // moov ends exactly at the end of the file. With the padding set to 0 the old free atom
        // must be gone, and the file must have been cut when moov shrank.
        EXPECT_EQ(moovAt + At32(now, moovAt), now.size());
        EXPECT_EQ(Bytes(now.begin(), now.begin() + ptrdiff_t(moovAt)), Bytes(original.begin(), original.begin() + ptrdiff_t(moovAt)));
        EXPECT_TRUE(ChunkPointsAtMedia(now));
        tags::TMP4Tag back;
        // A title of length 0 deletes the item, so the shrunk file has no items and the load
        // returns 1.
        EXPECT_EQ(back.LoadFromFile(file), c.Length ? 0 : 1);
        EXPECT_EQ(back.GetText(tags::AtomNameFromText(u"\u00A9nam"_s)).size(), c.Length);
        EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden), QStringList{u"a.m4a"_s});
    }
}

TEST(MP4Write, RoomAfterMoovMustLeaveAPaddingAtomOfTenBytes)
{
    // Unchanged items need exactly the old moov; the free atom after it is the room left over.
    struct TCase {
        uint32_t FreeSize;
        bool InPlace;
    } cases[] = {{8, false}, {9, false}, {10, true}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FreeSize);
        testing_support::TempDir dir;
        const Bytes free = c.FreeSize ? Atom("free", Bytes(c.FreeSize - 8, 0)) : Bytes();
        // The handler is part of the input, so the save has none to add and the new moov is
        // exactly as long as the old. If the lengths differed, the free sizes in the cases would
        // no longer be the room left over.
        const Bytes original = File(true, Udta(Item("\xA9" "nam", Data(1, S("same"))), Atom("hdlr", S("mdirappl"))), free);
        const QString file = WriteFile(dir, u"a.m4a"_s, original);
        const ino_t before = Inode(file);
        tags::TMP4Tag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        ASSERT_EQ(tag.SaveToFile(file, true), 0);
        const Bytes now = FileBytes(file);
        EXPECT_EQ(now.size() == original.size(), c.InPlace);
        // The size alone would not do as proof: a rewritten file could have the same length by
        // chance. The inode tells whether it was replaced.
        EXPECT_EQ(Inode(file) == before, c.InPlace);   // written where it stands, not replaced
        if (c.InPlace && c.FreeSize) { EXPECT_EQ(At32(now, FindAtom(now, "free")), c.FreeSize); }
        if (c.InPlace && !c.FreeSize) { EXPECT_EQ(now, original); }
        EXPECT_TRUE(ChunkPointsAtMedia(now));
    }
}

// The padding asked for is written from its smallest atom, a bare header, on; less than that is none.
TEST(MP4Write, APaddingOfEightBytesIsABareFreeAtom)
{
    testing_support::TempDir dir;
    for (const uint32_t padding : {8u, 7u}) {
        const QString file = WriteFile(dir, u"p.mp4"_s, Cat({Ftyp, Atom("moov", Mvhd(1000, 1000)), Atom("mdat", S("x"))}));
        ASSERT_EQ(tags::StripMP4TagsFromFile(file, false, padding), 0);
        const Bytes saved = FileBytes(file);
        // The list is empty, so ilst is 8 bytes and what was written next begins 8 bytes after its
        // start. With a padding of 8 that is a free header; with 7 it is the mdat of 9 bytes,
        // which shows that nothing was put between them.
        const size_t ilst = FindAtom(saved, "ilst");
        ASSERT_LT(ilst + 16, saved.size());
        EXPECT_EQ(Bytes(saved.begin() + std::ptrdiff_t(ilst + 8), saved.begin() + std::ptrdiff_t(ilst + 16)),
                  padding == 8 ? Cat({BE32(8), S("free")}) : Cat({BE32(9), S("mdat")}))
            << padding;
    }
}

TEST(MP4Write, KeptChildrenNewBranchesAndEmptyFiles)
{
    testing_support::TempDir dir;
    // A moov without udta gains udta, meta with its handler (without which ffmpeg reads no item) and an
    // empty ilst of 8 bytes; kept children stay in order.
    const QString plain = WriteFile(dir, u"p.mp4"_s, Cat({Ftyp, Atom("moov", Cat({Mvhd(1000, 1000), Atom("iods", S("x"))}))}));
    ASSERT_EQ(tags::StripMP4TagsFromFile(plain, false, 0), 0);
    const Bytes stripped = FileBytes(plain);
    const size_t ilst = FindAtom(stripped, "ilst");
    ASSERT_NE(ilst, SIZE_MAX);
    // Stripping leaves an empty list in place of none, and the file need not have had tags before:
    // the missing boxes are made on the way.
    EXPECT_EQ(At32(stripped, ilst), 8u);
    const size_t handler = FindAtom(stripped, "hdlr");
    ASSERT_LT(handler, ilst);
    // The span from the handler to the list is compared as a whole, so the handler must be
    // complete and stand directly before ilst. Its 33 bytes are 8 of header, 8 zeros, 8 of handler
    // type and maker, and 9 zeros.
    EXPECT_EQ(Bytes(stripped.begin() + ptrdiff_t(handler), stripped.begin() + ptrdiff_t(ilst)),
              Cat({BE32(33), S("hdlr"), Bytes(8, 0), S("mdirappl"), Bytes(9, 0)}));
    EXPECT_EQ(FindAtom(stripped, "free"), SIZE_MAX);
    EXPECT_LT(FindAtom(stripped, "iods"), FindAtom(stripped, "udta"));

    // Other meta children stay before the new ilst; a free atom inside meta goes.
    const Bytes hdlr = Atom("hdlr", S("mdirappl"));
    // The input has a free atom of 11 bytes within meta. After the save the first free atom found
    // has 4096 bytes, so the small one was dropped and not carried along beside the new padding.
    const QString withMeta = WriteFile(dir, u"m.mp4"_s,
        Cat({Ftyp, Atom("moov", Udta(Item("\xA9" "ART", Data(1, S("A"))), Cat({hdlr, Atom("free", Bytes(3, 0))})))}));
    tags::TMP4Tag tag;
    ASSERT_EQ(tag.LoadFromFile(withMeta), 0);
    ASSERT_EQ(tag.SaveToFile(withMeta, false), 0);
    const Bytes now = FileBytes(withMeta);
    EXPECT_LT(FindAtom(now, "hdlr"), FindAtom(now, "ilst"));
    EXPECT_EQ(At32(now, FindAtom(now, "free")), 4096u);   // only the new padding

    // A new file becomes an 8-byte ftyp and the new moov.
    tags::TMP4Tag fresh;
    fresh.AddAtom(u"\u00A9nam"_s)->SetAsText(u"New"_s);
    const QString made = dir.QFile(u"new.m4a"_s);
    // Here the target does not exist and the save creates it. The ftyp has no brand, just its
    // header, which is enough for the loading below to accept the file as MP4.
    ASSERT_EQ(fresh.SaveToFile(made, true), 0);
    const Bytes bytes = FileBytes(made);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), Cat({BE32(8), S("ftyp")}));
    tags::TMP4Tag back;
    ASSERT_EQ(back.LoadFromFile(made), 0);
    EXPECT_EQ(back.GetText(tags::AtomNameFromText(u"\u00A9nam"_s)), u"New"_s);

    // Not MP4: nothing written.
    const Bytes foreign = S("RIFF....WAVEfmt ");
    const QString wav = WriteFile(dir, u"x.wav"_s, foreign);
    // The tag holds items and could be written, but the target does not begin as an MP4 file. The
    // check comes before any change, as the comparison of the bytes shows.
    EXPECT_EQ(fresh.SaveToFile(wav, true), tags::MP4TAGLIBRARY_ERROR_NOT_SUPPORTED_FORMAT);
    EXPECT_EQ(FileBytes(wav), foreign);
}

TEST(MP4Write, OffsetsThatWouldOverflowAndFailedWritesLeaveTheFile)
{
    testing_support::TempDir dir;
    // A chunk offset near 2^32 behind a growing moov cannot be moved in a 32-bit table.
    const Bytes udta = Udta({});
    // The first offset is 15 below the highest 32-bit value. The title alone adds an item of 28
    // bytes (8 + 16 + 4), so the sum no longer fits. It must be refused and not wrapped, as a
    // wrapped offset would point into the start of the file.
    const Bytes moov = Atom("moov", Cat({Trak(Tkhd(0, 0), Mp4a(2, 16, 44100), Cat({Stco({0xFFFFFFF0u}), Stco({100})})), udta}));
    const Bytes overflow = Cat({Ftyp, moov, Atom("mdat", MediaData)});
    const QString file = WriteFile(dir, u"o.m4a"_s, overflow);
    tags::TMP4Tag tag;
    // The load serves to fill the tag and its result is not looked at. The same tag is then saved
    // into the other files of this test: a save takes the items from the tag and the box structure
    // from the target file.
    tag.LoadFromFile(file);
    tag.SetText(tags::AtomNameFromText(u"\u00A9nam"_s), u"grow"_s);
    EXPECT_EQ(tag.SaveToFile(file, true), tags::MP4TAGLIBRARY_ERROR_UPDATE_STCO);
    EXPECT_EQ(FileBytes(file), overflow);

    // A table that claims more entries than it holds.
    const Bytes shortTable = Cat({Ftyp, Atom("moov", Cat({Trak(Tkhd(0, 0), Mp4a(2, 16, 44100),
        Atom("co64", Cat({BE32(0), BE32(3), BE64(500)}))), udta})), Atom("mdat", MediaData)});
    const QString second = WriteFile(dir, u"s.m4a"_s, shortTable);
    // The table says three entries and holds one. Reading the others would take the bytes of the
    // following boxes for offsets and change them. The result names the kind of table, so co64 and
    // stco have codes of their own.
    EXPECT_EQ(tag.SaveToFile(second, true), tags::MP4TAGLIBRARY_ERROR_UPDATE_CO64);
    EXPECT_EQ(FileBytes(second), shortTable);
    // A table with a 64-bit size and no room even for its count, as the last atom of its track.
    const Bytes emptyTable = Cat({Ftyp, Atom("moov", Cat({Trak(Tkhd(0, 0), Mp4a(2, 16, 44100), Atom64("stco", {})), udta})),
                                  Atom("mdat", MediaData)});
    const QString third = WriteFile(dir, u"e.m4a"_s, emptyTable);
    EXPECT_EQ(tag.SaveToFile(third, true), tags::MP4TAGLIBRARY_ERROR_UPDATE_STCO);
    EXPECT_EQ(FileBytes(third), emptyTable);

    // A damaged atom is refused before anything is written: one that claims more than the file holds
    // (which would hide the moov behind it), and one of size 0 among the moov's children.
    for (const Bytes& damaged : {Cat({Ftyp, BE32(0x7FFFFFF0u), S("skip"), moov}),
                                 Cat({Ftyp, Atom("moov", Cat({Mvhd(1000, 5000), BE32(0), S("junk")}))})}) {
        const QString f = WriteFile(dir, u"d.m4a"_s, damaged);
        EXPECT_NE(tag.SaveToFile(f, true), 0);
        EXPECT_EQ(FileBytes(f), damaged);
    }

    // The steps cover making the new file, filling it and putting it in place of the old one.
    // After a fault at any of these three the original must still be there under its name, byte
    // for byte.
    for (tags::TFileStep step : {tags::TFileStep::Create, tags::TFileStep::Write, tags::TFileStep::Rename}) {
        const Bytes original = File(true, Udta({}));
        const QString f = WriteFile(dir, u"f.m4a"_s, original);
        TFaultGuard fault(step);
        EXPECT_EQ(tag.SaveToFile(f, true), tags::MP4TAGLIBRARY_ERROR_OPENING_FILE);
        EXPECT_EQ(FileBytes(f), original);
    }
    // Five names were used in this test: o, s, e, d and f. A sixth entry would be a temporary file
    // left by one of the refused or failed saves.
    EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST(MP4Write, SaveToStreamMovesTheRest)
{
    // moov first, and moov last with nothing behind it to move.
    for (bool moovFirst : {true, false}) {
        SCOPED_TRACE(moovFirst);
        rtl::TMemoryStream stream;
        const Bytes original = File(moovFirst, Udta({}));
        Fill(stream, original);
        tags::TMP4Tag tag;
        // The tag was not loaded from the stream; its one item replaces whatever list the stream
        // has. 500 characters make moov grow, so with moov first the mdat has to move within the
        // same stream.
        tag.SetText(tags::AtomNameFromText(u"\u00A9alb"_s), QString(500, u'a'));
        ASSERT_EQ(tag.SaveToStream(stream, true, true, QString()), 0);
        const Bytes now = Contents(stream);
        EXPECT_TRUE(ChunkPointsAtMedia(now));
        const size_t moov = FindAtom(now, "moov");
        ASSERT_NE(moov, SIZE_MAX);
        // The sum leaves no place for an atom between moov and mdat, so padding, if written, is
        // counted inside moov. With moov last the stream must end where moov does.
        EXPECT_EQ(now.size(), moovFirst ? Ftyp.size() + At32(now, moov) + 8 + MediaData.size() : moov + At32(now, moov));
        stream.SetPosition(0);
        tags::TMP4Tag back;
        ASSERT_EQ(back.LoadFromStream(stream), 0);
        EXPECT_EQ(back.GetText(tags::AtomNameFromText(u"\u00A9alb"_s)).size(), 500);
    }
}

TEST(MP4Write, OffsetsBehindAnEmptyAtomMoveAndADamagedAtomRefusesTheSave)
{
    // moov first and growing: the chunk offsets behind it move, the one at its very end too; a track with
    // an empty table has none to move. An atom that runs past its table box leaves the walk unsure what
    // follows: the save is refused, the file as it was.
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        // MediaAt is the offset of the media data and OldEnd that of the first byte after the old
        // moov. Both go into one table, so the moving rule is tested within the range and at its
        // edge.
        auto build = [&](uint32_t MediaAt, uint32_t OldEnd) {
            // The damaged form ends the table box with a header that claims 256 bytes where 8 are
            // left. The sound form puts an empty free atom of 8 bytes before the table: a walk
            // must step over it and not take the size for an end mark.
            const Bytes table = damaged ? Cat({Stco({MediaAt, OldEnd}), BE32(0x100), S("junk")})
                                        : Cat({Atom("free", {}), Stco({MediaAt, OldEnd})});
            return Atom("moov", Cat({Mvhd(44100, 441000), Trak(Tkhd(0, 0), Mp4a(2, 16, 48000), table),
                                     Trak(Tkhd(0, 0), Mp4a(2, 16, 48000), Stco({})), Udta({})}));
        };
        // The size is the same for both builds, so the end measured with zeros is also the end
        // with the real offsets. That end is where mdat begins, and the media data lies 8 bytes
        // further.
        const uint32_t end = uint32_t(Ftyp.size() + build(0, 0).size());
        const Bytes original = Cat({Ftyp, build(end + 8, end), Atom("mdat", MediaData)});
        testing_support::TempDir dir;
        const QString file = WriteFile(dir, u"a.m4a"_s, original);
        tags::TMP4Tag tag;
        tag.SetText(tags::AtomNameFromText(u"\u00A9nam"_s), QString(300, u'n'));
        if (damaged) {
            EXPECT_EQ(tag.SaveToFile(file, true), tags::MP4TAGLIBRARY_ERROR_CORRUPT);
            EXPECT_EQ(FileBytes(file), original);
            continue;
        }
        ASSERT_EQ(tag.SaveToFile(file, true), 0);
        const Bytes now = FileBytes(file);
        EXPECT_TRUE(ChunkPointsAtMedia(now));
        // The second entry, 20 bytes into the table, was equal to the end of the old moov. It must
        // now be the start of mdat, so the comparison that decides what moves has to include the
        // end itself.
        EXPECT_EQ(At32(now, FindAtom(now, "stco") + 20), FindAtom(now, "mdat"));
    }
}

// udta stays where it stood among the children of moov, whether the new moov fits the old room or moves
// what follows: readers take what it holds to the track read before it. A udta that runs a byte past moov
// ends with moov; a track that does would be copied with what follows, so the save is refused.
TEST(MP4Write, UdtaStaysWhereItStoodAndABoxPastMoovEndsWithIt)
{
    const Bytes udta = Udta(Item("\xA9" "nam", Data(1, S("old"))));
    // This track is used just for the refused case, which does not check where its chunk points,
    // hence the offset 0. It is the last child of moov there, so one byte too many in its size
    // reaches into mdat.
    const Bytes trak = Trak(Tkhd(0, 0), Mp4a(2, 16, 48000), Stco({0}));
    struct TCase {
        const char* Name;
        Bytes File;
        QString Title;   // empty: an unchanged save
        int Result;
    } cases[] = {
        {"udta before the track, unchanged, in place", File(true, udta, Atom("free", Bytes(4088, 0)), true), {}, 0},
        {"udta before the track, grown, moved", File(true, udta, {}, true), QString(300, u'n'), 0},
        {"udta before the track, moov last", File(false, udta, {}, true), QString(300, u'n'), 0},
        {"udta a byte past moov, unchanged", File(true, Sized(udta, uint32_t(udta.size() + 1))), {}, 0},
        {"udta a byte past moov, titled", File(true, Sized(udta, uint32_t(udta.size() + 1))), QString(300, u'n'), 0},
        {"track a byte past moov", Cat({Ftyp, Atom("moov", Cat({Mvhd(44100, 441000), udta, Sized(trak, uint32_t(trak.size() + 1))})),
                                        Atom("mdat", MediaData)}), u"t"_s, tags::MP4TAGLIBRARY_ERROR_CORRUPT},
    };
    testing_support::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = WriteFile(dir, u"a.m4a"_s, c.File);
        tags::TMP4Tag tag;
        // All six files load, also the one with the damaged track: reading ends the box with its
        // parent. The save is stricter, because it has to copy the track and adjust the offsets in
        // it.
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        if (!c.Title.isEmpty()) tag.SetText(u"\u00A9nam"_s, c.Title);
        ASSERT_EQ(tag.SaveToFile(file, true), c.Result);
        const Bytes now = FileBytes(file);
        if (c.Result != 0) {
            EXPECT_EQ(now, c.File);
            continue;
        }
        // a free atom behind moov becomes its padding
        auto boxes = [](const Bytes& F) {
            // The top-level atoms are compared without the free ones, since a save may use those
            // up. The others must be the same and in the same order, so a moov that was last stays
            // last.
            std::vector<std::string> types = TopLevel(F);
            std::erase(types, "free");
            return types;
        };
        EXPECT_EQ(boxes(now), boxes(c.File));
        const size_t moov = FindAtom(now, "moov"), mdat = FindAtom(now, "mdat");
        // If the wrong size of udta were carried into the new moov, moov would claim the beginning
        // of mdat too. The check looks at whether the mdat header lies within the range that moov
        // claims.
        EXPECT_FALSE(mdat > moov && mdat < moov + At32(now, moov)) << "the media data taken into moov";
        EXPECT_TRUE(ChunkPointsAtMedia(now));
        // The order of udta and track is compared with that of the input rather than with a fixed
        // one, so the same line serves both kinds of case.
        EXPECT_EQ(FindAtom(now, "udta") < FindAtom(now, "trak"), FindAtom(c.File, "udta") < FindAtom(c.File, "trak"));
        tags::TMP4Tag back;
        ASSERT_EQ(back.LoadFromFile(file), 0);
        EXPECT_EQ(back.GetText(u"\u00A9nam"_s), c.Title.isEmpty() ? u"old"_s : c.Title);
        EXPECT_EQ(back.FAudioSampleRate, 48000u);
    }
}

// An item read damaged goes back as its bytes, unless an item of its ID takes its place; one of a
// free-form name (which cannot be told) stays beside the others. An item that runs past the list hides
// those behind it: the save is refused.
TEST(MP4Write, DamagedItemsGoBackAsTheyWereAndADamagedListRefusesTheSave)
{
    const Bytes title = Data(1, S("Title"));
    // The part claims 64 bytes more than it has, but the item around it has its right size. The
    // reader can thus skip the item and go on; this differs from the damage at the end of the
    // test, where the item itself has a wrong size.
    const Bytes damaged = Item("\xA9" "nam", Sized(title, uint32_t(title.size() + 0x40)));
    // The mean can be read, while the name claims 768 bytes. Without a name it is unknown which
    // free-form item this is, so it cannot be matched with one that the tag holds.
    const Bytes freeForm = Item("----", Cat({Atom("mean", Cat({BE32(0), S("com.apple.iTunes")})), BE32(0x300), S("name")}));
    const Bytes artist = Item("\xA9" "ART", Data(1, S("Artist")));
    const Bytes smpb = Item("----", Cat({Atom("mean", Cat({BE32(0), S("com.apple.iTunes")})), Atom("name", Cat({BE32(0), S("iTunSMPB")})),
                                         Data(1, S(" 00000000 00000840"))}));
    // The parts are searched as whole byte strings, so an item counts as kept if it is the same to
    // the last byte, its wrong sizes included.
    auto holds = [](const Bytes& F, const Bytes& Part) { return std::search(F.begin(), F.end(), Part.begin(), Part.end()) != F.end(); };
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"d.m4a"_s, File(true, Udta(Cat({damaged, artist, freeForm, smpb}))));
    tags::TMP4Tag tag;
    ASSERT_EQ(tag.LoadFromFile(file), 0);
    ASSERT_EQ(tag.DamagedItems.size(), 2u);
    ASSERT_EQ(tag.SaveToFile(file, false), 0);
    Bytes now = FileBytes(file);
    EXPECT_TRUE(holds(now, damaged) && holds(now, freeForm) && holds(now, artist) && holds(now, smpb));
    EXPECT_TRUE(ChunkPointsAtMedia(now));

    tags::TMP4Tag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_EQ(back.GetText(u"\u00A9ART"_s), u"Artist"_s);
    ASSERT_EQ(back.DamagedItems.size(), 2u);
    // The new title has the ID of the damaged item and takes its place. Without that rule the file
    // would carry two title items, one of them unreadable. The damaged free-form item stays, so
    // one of the two remains after loading again.
    back.SetText(u"\u00A9nam"_s, u"New"_s);
    ASSERT_EQ(back.SaveToFile(file, false), 0);
    now = FileBytes(file);
    EXPECT_FALSE(holds(now, damaged));
    EXPECT_TRUE(holds(now, freeForm));
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_EQ(back.GetText(u"\u00A9nam"_s), u"New"_s);
    EXPECT_EQ(back.DamagedItems.size(), 1u);

    // The second item is 30 bytes long and claims 256, past the end of the list. Where the next
    // item would start is then unknown, so a new list could lose items that nobody has seen.
    const Bytes listDamaged = File(true, Udta(Cat({artist, Sized(artist, 0x100)})));
    const QString other = WriteFile(dir, u"l.m4a"_s, listDamaged);
    ASSERT_EQ(tag.LoadFromFile(other), 0);
    EXPECT_TRUE(tag.ItemListDamaged);
    tag.SetText(u"\u00A9nam"_s, u"New"_s);
    // The load gave 0 and the items before the damage can be read, so a caller learns of the
    // trouble from ItemListDamaged or from the refused save.
    EXPECT_EQ(tag.SaveToFile(other, true), tags::MP4TAGLIBRARY_ERROR_CORRUPT);
    EXPECT_EQ(FileBytes(other), listDamaged);
    // what the list held before the damage reads on
    EXPECT_EQ(tag.GetText(u"\u00A9ART"_s), u"Artist"_s);
}

// A meta of QuickTime's layout (no version word) is written in the one every reader takes, with its
// version word; its handler and items stay, unchanged or titled.
TEST(MP4Write, AMetaWithoutItsVersionWordIsWrittenWithIt)
{
    const Bytes hdlr = Atom("hdlr", Cat({BE32(0), BE32(0), S("mdirappl"), Bytes(9, 0)}));
    // The handler starts right behind the type of meta. A reader that skipped four bytes here
    // would take "hdlr" for a size, so the layout has to be told from the bytes that follow.
    const Bytes udta = Atom("udta", Atom("meta", Cat({hdlr, Atom("ilst", Item("\xA9" "ART", Data(1, S("Qt Artist"))))})));
    testing_support::TempDir dir;
    for (const QString& title : {QString(), u"New"_s}) {
        SCOPED_TRACE(title.toStdString());
        const QString file = WriteFile(dir, u"q.m4a"_s, File(true, udta));
        tags::TMP4Tag tag;
        ASSERT_EQ(tag.LoadFromFile(file), 0);
        if (!title.isEmpty()) tag.SetText(u"\u00A9nam"_s, title);
        ASSERT_EQ(tag.SaveToFile(file, true), 0);
        const Bytes now = FileBytes(file);
        const size_t meta = FindAtom(now, "meta");
        ASSERT_NE(meta, SIZE_MAX);
        EXPECT_EQ(At32(now, meta + 8), 0u);   // version and flags
        // In the usual layout the first child starts 12 bytes into meta and its type 4 bytes
        // later, at 16. The search for a second handler begins at 20, behind that type, and so
        // cannot find the first one again.
        EXPECT_EQ(Bytes(now.begin() + ptrdiff_t(meta + 16), now.begin() + ptrdiff_t(meta + 20)), S("hdlr"));
        EXPECT_EQ(std::search(now.begin() + ptrdiff_t(meta + 20), now.end(), hdlr.begin(), hdlr.end()), now.end()) << "a second handler";
        EXPECT_TRUE(ChunkPointsAtMedia(now));
        tags::TMP4Tag back;
        ASSERT_EQ(back.LoadFromFile(file), 0);
        EXPECT_EQ(back.GetText(u"\u00A9ART"_s), u"Qt Artist"_s);
        // For the unchanged round the title is a null string, which compares equal to the empty
        // text that a missing item gives.
        EXPECT_EQ(back.GetText(u"\u00A9nam"_s), title);
    }
}

// ---------------------------------------------------------------------------------------------
// The front's converters

TEST(MP4Front, LoadAndSaveThroughTheEntries)
{
    testing_support::TempDir dir;
    const Bytes items = Cat({Item("\xA9" "ART", Data(1, S("Band"))), Item("trkn", Data(0, B({0, 0, 0, 3, 0, 12, 0, 0}))),
                             Item("disk", Data(0, B({0, 0, 0, 1, 0, 0}))),
                             Item("----", Cat({Atom("mean", Cat({BE32(0), S("com.apple.iTunes")})), Atom("name", Cat({BE32(0), S("MOOD")})),
                                               Data(1, S("calm"))})),
                             Item("covr", Data(13, Cat({S("\x89PNG\r\n\x1A\n"), Bytes(8, 0)})))});
    const QString file = WriteFile(dir, u"a.m4a"_s, File(true, Udta(items)));
    // The front starts with values as if another format had been read before. A name with an MP4
    // item of its own is replaced by the file's value, the free-form MOOD is added behind the old
    // one, and the pictures are replaced.
    tags::TTags tags;
    tags.Add(u"ARTIST"_s)->Value = u"from ID3"_s;
    tags.Add(u"MOOD"_s)->Value = u"other"_s;
    tags.AddCoverArt(u"from ID3"_s);   // replaced by the file's pictures
    tags.MP4Tag->LoadFromFile(file);
    tags.LoadMP4Tags();
    std::map<QString, QStringList> got;
    for (const auto& t : tags.Tags) got[t->Name].append(t->Value);
    EXPECT_EQ(got[u"ARTIST"_s], QStringList{u"Band"_s});
    EXPECT_EQ(got[u"TRACKNUMBER"_s], QStringList{u"3"_s});
    EXPECT_EQ(got[u"TOTALTRACKS"_s], QStringList{u"12"_s});
    EXPECT_EQ(got[u"DISCNUMBER"_s], QStringList{u"1"_s});
    // The disk item has a total of 0, which means not known, and so gives no entry at all rather
    // than one with the text 0.
    EXPECT_FALSE(got.count(u"TOTALDISCS"_s));
    EXPECT_EQ(got[u"MOOD"_s], (QStringList{u"other"_s, u"calm"_s}));
    ASSERT_EQ(tags.CoverArtCount(), 1);
    // The item carries type 13, used for the JPEG picture in the reading test, but its bytes begin
    // with the PNG signature. The MIME type follows the bytes, and saving then writes the type for
    // PNG, as checked at the end.
    EXPECT_EQ(tags.CoverArts[0]->MIMEType, u"image/png"_s);
    EXPECT_EQ(tags.CoverArts[0]->CoverType, 3u);

    // This takes the text entries away and leaves the pictures: the saved file is expected to have
    // its cover still, though none is added here.
    tags.DeleteAllTags();
    tags.Add(u"TRACKNUMBER"_s)->Value = u"5"_s;
    tags.Add(u"TRACKTOTAL"_s)->Value = u"10"_s;
    tags.Add(u"PARTOFCOMPILATION"_s)->Value = u"0"_s;
    tags.Add(u"CATALOGNUMBER"_s)->Value = u"CAT-1"_s;
    // Number and total can come as one text with a slash, here 2 of 4, or as two entries, as with
    // the track above, whose total comes under the name TRACKTOTAL. Both ways end in the same
    // number atoms.
    tags.Add(u"DISCNUMBER"_s)->Value = u"2/4"_s;
    tags.Add(u"EPISODENUMBER"_s)->Value = u"7"_s;
    tags.Add(u"COMPOSER"_s)->Value = u"C1"_s;
    tags.Add(u"COMPOSER"_s)->Value = u"C2"_s;
    ASSERT_EQ(tags.SaveMP4Tag(file), 0);
    tags::TMP4Tag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_EQ(back.GetTrack(), 5);
    EXPECT_EQ(back.GetTotalTracks(), 10);
    EXPECT_EQ(back.GetDisc(), 2);
    EXPECT_EQ(back.GetTotalDiscs(), 4);
    const tags::TMP4Atom* cpil = back.FindAtom(u"cpil"_s);
    ASSERT_NE(cpil, nullptr);
    // A compilation flag of 0 is written as an item with one zero byte, not left out: a value that
    // is false was still set.
    EXPECT_EQ(Contents(cpil->Datas[0]->Data), B({0}));
    const tags::TMP4Atom* episode = back.FindAtom(u"tves"_s);
    ASSERT_NE(episode, nullptr);
    EXPECT_EQ(Contents(episode->Datas[0]->Data), BE32(7));
    const tags::TMP4Atom* composer = back.FindAtom(u"\u00A9wrt"_s);
    ASSERT_NE(composer, nullptr);
    ASSERT_EQ(composer->Count(), 2);
    EXPECT_EQ(composer->Datas[1]->GetAsText(), u"C2"_s);
    // CATALOGNUMBER has no item name of its own, so it becomes a free-form atom under the iTunes
    // mean, with the entry's name as its name.
    const tags::TMP4Atom* catalog = back.FindAtomCommon(tags::AtomNameFromText(u"----"_s), u"CATALOGNUMBER"_s, u"com.apple.iTunes"_s);
    ASSERT_NE(catalog, nullptr);
    EXPECT_EQ(catalog->GetAsText(), u"CAT-1"_s);
    ASSERT_NE(back.FindAtom(u"covr"_s), nullptr);
    EXPECT_EQ(back.FindAtom(u"covr"_s)->Datas[0]->DataType, tags::MP4DataPNG);
}

// An item with several text values gives an entry for each; Xtra attributes give entries named without
// "WM/", the shared rating scaled from 0..99 to 0..255, and an empty attribute gives none.
TEST(MP4Front, SeveralTextValuesAndXtraAttributes)
{
    tags::TTags front;
    tags::TMP4Tag& tag = *front.MP4Tag;
    tags::TMP4Atom* artist = tag.AddAtom(u"\u00A9ART"_s);
    artist->AddData()->SetAsText(u"A"_s);
    artist->AddData()->SetAsText(u"B"_s);
    tag.AddAtom(u"\u00A9nam"_s)->AddData()->SetAsText(u"Title"_s);
    // Several parts give several entries just when they are texts. Here the two tempo numbers give
    // one entry with the first value, 120, and 90 does not appear.
    tags::TMP4Atom* tempo = tag.AddAtom(u"tmpo"_s);   // values that are no texts: the atom's one value
    tempo->AddData()->SetAsInteger16(120);
    tempo->AddData()->SetAsInteger16(90);
    auto xtra = [&](const QString& Name, uint16_t Type, const Bytes& Value) {
        tags::TMP4Xtra* x = tag.AddXtra(Name);
        x->PropType = Type;
        Fill(x->Data, Value);
    };
    // The rating 50 of 99 becomes 128 of 255: in proportion it would be 128.8, and the fraction is
    // dropped.
    xtra(u"WM/SharedUserRating"_s, 19, B({50, 0, 0, 0}));
    xtra(u"WM/Publisher"_s, 8, Cat({S("P"), B({0}), S("u"), B({0}), B({0, 0})}));
    xtra(u"WM/Mood"_s, 8, {});
    front.LoadMP4Tags();
    EXPECT_TRUE(front.Loaded);
    std::map<QString, QStringList> got;
    for (const auto& t : front.Tags) got[t->Name].append(t->Value);
    // The whole map is compared, so an entry too many fails as well. That covers the attribute
    // without bytes, which must not show up as an empty Mood.
    EXPECT_EQ(got, (std::map<QString, QStringList>{{u"ARTIST"_s, {u"A"_s, u"B"_s}}, {u"TITLE"_s, {u"Title"_s}}, {u"BPM"_s, {u"120"_s}},
                                                   {u"SharedUserRating"_s, {u"128"_s}}, {u"Publisher"_s, {u"Pu"_s}}}));
}

// A free-form atom of bytes (a type other than text) keeps its bytes and type through a save while its
// entry reads as loaded; an entry given a new value makes it text.
TEST(MP4Front, AFreeFormAtomOfBytesKeepsThemUntilItsEntryChanges)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.m4a"_s, File(true, Udta({})));
    const tags::TAtomName freeForm = tags::AtomNameFromText(u"----"_s);
    for (const QString& value : {QString(), u"Now text"_s}) {
        SCOPED_TRACE(value.toStdString());
        tags::TTags front;
        tags::TMP4Atom* blob = front.MP4Tag->AddAtom(freeForm);
        blob->mean.SetAsText(u"com.apple.iTunes"_s);
        blob->name.SetAsText(u"BLOB"_s);
        tags::TMP4AtomData* data = blob->AddData();
        data->DataType = 0;
        Fill(data->Data, B({0, 1, 2}));
        // Loading makes an entry from the bytes, and the later save compares with what that entry
        // read as. Without this step the save would have no BLOB entry to recognise as unchanged.
        front.LoadMP4Tags();
        if (!value.isEmpty()) front.SetTag(u"BLOB"_s, value);
        ASSERT_EQ(front.SaveMP4Tag(file), 0);
        tags::TMP4Tag back;
        ASSERT_EQ(back.LoadFromFile(file), 0);
        const tags::TMP4Atom* saved = back.FindAtomCommon(freeForm, u"BLOB"_s, u"com.apple.iTunes"_s);
        ASSERT_NE(saved, nullptr);
        ASSERT_EQ(saved->Datas.size(), 1u);
        // In the unchanged round the type stays 0 and the bytes 0, 1, 2 come back, zeros included.
        // In the other the type must change together with the content, or readers would take the
        // new text for raw bytes.
        EXPECT_EQ(saved->Datas[0]->DataType, value.isEmpty() ? 0u : tags::MP4DataText);
        rtl::TMemoryStream& bytes = saved->Datas[0]->Data;
        EXPECT_EQ(Contents(bytes), value.isEmpty() ? B({0, 1, 2}) : S(value.toStdString()));
    }
}

// A free-form atom goes back as it was while the entries read from it do: one without a name gives no
// entry (no other format could hold it) and stays, as do a name under two means and the ReplayGain
// values beside them. A changed name's values go into its one atom, that of the iTunes mean.
TEST(MP4Front, FreeFormAtomsAreMatchedByTheirWholeMeanAndName)
{
    auto freeForm = [](const std::string& Mean, const std::string& Name, const std::vector<std::string>& Values) {
        Bytes body = Cat({Atom("mean", Cat({BE32(0), S(Mean)})), Atom("name", Cat({BE32(0), S(Name)}))});
        for (const std::string& v : Values) body = Cat({body, Data(1, S(v))});
        return Item("----", body);
    };
    // The list mixes six free-form atoms with ordinary items: two with an empty name, two named
    // MOOD under different means, and two ReplayGain values that are not neighbours. An atom
    // matched by its name alone would merge or drop some of them.
    const Bytes items = Cat({freeForm("com.apple.iTunes", "", {"no name"}), Item("\xA9" "nam", Data(1, S("T"))),
                             freeForm("com.apple.iTunes", "replaygain_track_gain", {"-7.1 dB"}),
                             freeForm("com.apple.iTunes", "MOOD", {"calm"}), freeForm("org.example", "MOOD", {"odd"}),
                             freeForm("com.apple.iTunes", "replaygain_album_gain", {"-6.5 dB"}),
                             freeForm("com.apple.iTunes", "", {"a", "b"}),
                             Item("covr", Data(13, Cat({S("\xFF\xD8\xFF\xE0"), Bytes(8, 0)})))});
    auto ilstOf = [](const Bytes& F) {
        const size_t at = FindAtom(F, "ilst");
        return at == SIZE_MAX ? Bytes() : Bytes(F.begin() + ptrdiff_t(at), F.begin() + ptrdiff_t(at + At32(F, at)));
    };
    const tags::TAtomName freeFormID = tags::AtomNameFromText(u"----"_s);
    testing_support::TempDir dir;
    struct TCase {
        const char* Name;
        QString Title, Mood;   // empty: left as loaded
    } cases[] = {{"unchanged", {}, {}}, {"titled", u"New"_s, {}}, {"mood changed", {}, u"new"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = WriteFile(dir, u"f.m4a"_s, File(true, Udta(items)));
        tags::TTags front;
        ASSERT_EQ(front.LoadFromFile(file), 0);
        QStringList moods;
        for (const auto& t : front.Tags) {
            EXPECT_FALSE(t->Name.isEmpty()) << t->Value.toStdString();
            if (t->Name == u"MOOD"_s) moods << t->Value;
        }
        // Both means give an entry of the same name, in file order. The front does not show which
        // mean a value came from, so the save has to work that out for itself.
        EXPECT_EQ(moods, (QStringList{u"calm"_s, u"odd"_s}));
        if (!c.Title.isEmpty()) front.SetTag(u"TITLE"_s, c.Title);
        if (!c.Mood.isEmpty()) front.SetTag(u"MOOD"_s, c.Mood);
        ASSERT_EQ(front.SaveMP4Tag(file), 0);
        const Bytes now = FileBytes(file);
        // With nothing changed, the whole list is compared byte by byte with the input: order,
        // types and the nameless atoms included. The sizes of moov and the padding may differ,
        // which is why just ilst is cut out.
        if (c.Title.isEmpty() && c.Mood.isEmpty()) EXPECT_EQ(ilstOf(now), ilstOf(File(true, Udta(items))));
        tags::TMP4Tag back;
        ASSERT_EQ(back.LoadFromFile(file), 0);
        EXPECT_EQ(back.GetText(u"\u00A9nam"_s), c.Title.isEmpty() ? u"T"_s : c.Title);
        // After the change of MOOD the first entry has the new value and the second still reads
        // odd. Both now go into the iTunes atom, so it has the values new and odd, while in the
        // other cases it keeps calm alone.
        for (const auto& [name, values] : std::vector<std::pair<QString, QStringList>>{
                 {u"replaygain_track_gain"_s, {u"-7.1 dB"_s}}, {u"replaygain_album_gain"_s, {u"-6.5 dB"_s}}, {QString(), {u"no name"_s}},
                 {u"MOOD"_s, c.Mood.isEmpty() ? QStringList{u"calm"_s} : QStringList{u"new"_s, u"odd"_s}}}) {
            const tags::TMP4Atom* atom = back.FindAtomCommon(freeFormID, name, u"com.apple.iTunes"_s);
            ASSERT_NE(atom, nullptr) << name.toStdString();
            QStringList got;
            for (const auto& d : atom->Datas) got << d->GetAsText();
            EXPECT_EQ(got, values) << name.toStdString();
        }
        EXPECT_EQ(back.FindAtomCommon(freeFormID, u"MOOD"_s, u"org.example"_s) != nullptr, c.Mood.isEmpty());
        EXPECT_NE(back.FindAtom(u"covr"_s), nullptr);
        // Six free-form atoms went in. The changed MOOD takes the values of both its atoms into
        // one and the atom of the other mean goes, which leaves five.
        EXPECT_EQ(std::count_if(back.Atoms.begin(), back.Atoms.end(), [&](const auto& A) { return A->ID == freeFormID; }),
                  c.Mood.isEmpty() ? 6 : 5);
    }
}

// Several genres go as the texts of one genre atom, in their order, whatever their count.
TEST(MP4Front, SeveralGenresGoIntoOneAtom)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.m4a"_s, File(true, Udta({})));
    tags::TTags front;
    for (const QString& genre : {u"Jazz"_s, u"Folk"_s, u"Dub"_s}) front.Add(u"GENRE"_s)->Value = genre;
    ASSERT_EQ(front.SaveMP4Tag(file), 0);
    tags::TMP4Tag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    int atoms = 0;
    QStringList genres;
    // The loop goes over every atom instead of asking FindAtom for one, so a second genre atom
    // would be counted. A gnre number could not take the place of this item, as it holds a single
    // index.
    for (const auto& atom : back.Atoms) {
        if (atom->ID != tags::AtomNameFromText(u"\u00A9gen"_s)) continue;
        ++atoms;
        for (const auto& data : atom->Datas) genres << data->GetAsText();
    }
    EXPECT_EQ(atoms, 1);
    EXPECT_EQ(genres, (QStringList{u"Jazz"_s, u"Folk"_s, u"Dub"_s}));
}

// The totals the front reads out of the number atoms go back into them, not into free-form atoms of
// their names.
TEST(MP4Front, TotalsGoBackIntoTheNumberAtoms)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.m4a"_s,
                                   File(true, Udta(Cat({Item("trkn", Data(0, B({0, 0, 0, 3, 0, 12, 0, 0}))),
                                                        Item("disk", Data(0, B({0, 0, 0, 1, 0, 2})))}))));
    tags::TTags tags;
    tags.MP4Tag->LoadFromFile(file);
    tags.LoadMP4Tags();
    // These entries were derived from the number atoms. On saving they have no item name of their
    // own to go to, so they must be recognised and joined with the track and disc numbers again.
    ASSERT_EQ(tags.GetTag(u"TOTALTRACKS"_s), u"12"_s);
    ASSERT_EQ(tags.GetTag(u"TOTALDISCS"_s), u"2"_s);
    ASSERT_EQ(tags.SaveMP4Tag(file), 0);
    tags::TMP4Tag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_EQ(back.GetTotalTracks(), 12);
    EXPECT_EQ(back.GetTotalDiscs(), 2);
    const tags::TAtomName freeForm = tags::AtomNameFromText(u"----"_s);
    for (const QString& name : {u"TOTALTRACKS"_s, u"TOTALDISCS"_s})
        EXPECT_EQ(back.FindAtomCommon(freeForm, name, u"com.apple.iTunes"_s), nullptr) << name.toStdString();
}

// A role list (as this program writes it: role and name on lines of their own) reads as "role=name" lines.
TEST(MP4Front, ARoleListReadsAsRoleEqualsNameLines)
{
    tags::TTags front;
    // The stored form has alternating lines, so the first, third and further odd lines are roles
    // and the lines after them names. Two pairs of lines give two lines of text in the entry.
    front.MP4Tag->AddAtom(u"TIPL"_s)->AddData()->SetAsText(u"producer\r\nAnn\r\nmixer\r\nBo\r\n"_s);
    front.LoadMP4Tags();
    ASSERT_EQ(front.Tags.size(), 1u);
    EXPECT_EQ(front.Tags[0]->Name, u"TIPL"_s);
    // Splitting at runs of CR and LF keeps the test independent of the line ending and of a final
    // line break in the entry.
    EXPECT_EQ(front.Tags[0]->Value.split(QRegularExpression(u"[\r\n]+"_s), Qt::SkipEmptyParts),
              (QStringList{u"producer=Ann"_s, u"mixer=Bo"_s}));

    // and saved into a file and loaded again, it is the same list
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.m4a"_s, File(true, Udta(Item("\xA9" "nam", Data(1, S("T"))))));
    ASSERT_EQ(front.SaveMP4Tag(file), 0);
    tags::TTags back;
    ASSERT_EQ(back.MP4Tag->LoadFromFile(file), 0);
    back.LoadMP4Tags();
    EXPECT_EQ(back.GetTag(u"TIPL"_s).split(QRegularExpression(u"[\r\n]+"_s), Qt::SkipEmptyParts),
              (QStringList{u"producer=Ann"_s, u"mixer=Bo"_s}));
}

TEST(MP4Front, EveryValueOfANameGoesIntoOneAtomWhereItsLastEntryPutsIt)
{
    // Duplicates that differ in case go, the order of values and of atoms is kept; RELEASEDATE and YEAR
    // share one atom, the later name's values win.
    testing_support::TempDir dir;
    // The tag starts with the artist before the title. The last ARTIST entry comes after TITLE, so
    // the artist atom moves behind the title: an atom's place is given by the last entry of its
    // name, not by where it stood. The same rule puts the YEAR atom behind CATALOGNUMBER.
    tags::TTags front;
    tags::TMP4Tag& tag = *front.MP4Tag;
    tag.AddAtom(u"\u00A9ART"_s)->AddData()->SetAsText(u"old"_s);
    tag.AddAtom(u"\u00A9nam"_s)->AddData()->SetAsText(u"old"_s);
    for (const auto& [name, value] : std::vector<std::pair<QString, QString>>{
             {u"ARTIST"_s, u"A"_s}, {u"TITLE"_s, u"T"_s}, {u"artist"_s, u"a"_s}, {u"ARTIST"_s, u"B"_s},
             {u"RELEASEDATE"_s, u"2001"_s}, {u"YEAR"_s, u"1999"_s}, {u"CATALOGNUMBER"_s, u"x"_s}, {u"YEAR"_s, u"2000"_s}})
        front.Add(name)->Value = value;
    front.SaveMP4Tag(dir.QFile(u"none.m4a"_s));   // no such file: the tag keeps what was set
    std::vector<std::pair<QString, QStringList>> got;
    // The tag in memory is examined instead of a file. The value a goes as a repetition of A, and
    // 2001 goes because RELEASEDATE and YEAR write the same item and YEAR comes later with 1999
    // and 2000.
    for (const auto& atom : tag.Atoms) {
        QStringList values;
        for (const auto& data : atom->Datas) values << data->GetAsText();
        got.emplace_back(tags::AtomNameToText(atom->ID), values);
    }
    const std::vector<std::pair<QString, QStringList>> expected = {{u"\u00A9nam"_s, {u"T"_s}},
        {u"\u00A9ART"_s, {u"A"_s, u"B"_s}}, {u"----"_s, {u"x"_s}}, {u"\u00A9day"_s, {u"1999"_s, u"2000"_s}}};
    EXPECT_EQ(got, expected);
}

// ---------------------------------------------------------------------------------------------
// Peers

TEST(MP4Peer, FfmpegFilesKeepTheirAudioAndPeersReadOurItems)
{
    // The test ends here if ffmpeg is not to be had; the two readers further down are asked for
    // one by one, so a missing one drops just its own checks.
    if (!testing_support::RequireTool(u"ffmpeg"_s)) return;
    testing_support::TempDir dir;
    const Bytes png = Cat({S("\x89PNG\r\n\x1A\n"), Bytes(30, 3)});
    struct TCase {
        const char* Name;
        QStringList Flags;
        bool Co64;
    } cases[] = {{"moov last", {}, false}, {"moov first", {u"-movflags"_s, u"+faststart"_s}, false},
                 {"moov first, 64-bit chunk offsets", {}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = dir.QFile(u"a.m4a"_s);
        auto run = testing_support::RunProgram(u"ffmpeg"_s, QStringList{u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
            u"sine=frequency=440:duration=2"_s, u"-c:a"_s, u"aac"_s, u"-metadata"_s, u"title=Peer"_s} + c.Flags +
            QStringList{u"-y"_s, file});
        ASSERT_TRUE(run.Ok()) << run.Describe();
        // The reference is the decoded audio of the untouched file. Wrong chunk offsets would feed
        // other bytes to the decoder and change the sum, so this checks the moved tables through a
        // reader that is not ours.
        const QByteArray md5 = DecodedAudioMd5(file);
        if (c.Co64) {
            WriteFile(dir, u"a.m4a"_s, WithCo64MoovFirst(FileBytes(file)));
            // The conversion done by the test itself is checked first. If it had broken the file,
            // a later difference would be blamed on the save.
            ASSERT_EQ(DecodedAudioMd5(file), md5);   // ffmpeg takes the made-over file as it took its own
        }
        tags::TTags tags;
        ASSERT_EQ(tags.LoadFromFile(file), 0);
        EXPECT_EQ(tags.GetTag(u"TITLE"_s), u"Peer"_s);
        EXPECT_NEAR(tags.MP4Tag->FPlaytime, 2.0, 0.1);
        EXPECT_EQ(tags.MP4Tag->FAudioSampleRate, 44100u);
        tags.Add(u"ARTIST"_s)->Value = u"Ärtist"_s;
        tags.Add(u"TRACKNUMBER"_s)->Value = u"4/9"_s;
        // 6000 characters need more room than the default padding of 4096 bytes would give, so the
        // file has to be rewritten and the media data behind a leading moov moved.
        tags.Add(u"MOOD"_s)->Value = QString(6000, u'm');   // grows past any padding
        tags::TCoverArt* cover = tags.AddCoverArt(u"c"_s);
        cover->Stream->WriteBuffer(png.data(), int64_t(png.size()));
        ASSERT_EQ(tags.SaveMP4Tag(file), 0);
        EXPECT_EQ(DecodedAudioMd5(file), md5);
        const Bytes saved = FileBytes(file);
        // The kind of offset table and the order of moov and mdat have to stay as they were in the
        // input. A save must neither narrow a co64 table nor bring moov to the front.
        EXPECT_EQ(FindAtom(saved, "co64") != SIZE_MAX, c.Co64);
        EXPECT_EQ(FindAtom(saved, "moov") < FindAtom(saved, "mdat"), c.Flags.size() > 0 || c.Co64);

        if (testing_support::RequireTool(u"/usr/bin/python3"_s, u"import mutagen.mp4"_s)) {
            run = testing_support::RunProgram(u"/usr/bin/python3"_s, {u"-c"_s,
                u"import sys, mutagen.mp4 as m; x = m.MP4(sys.argv[1]); "
                "print(x['\\xa9ART'][0], x['trkn'][0], x['covr'][0].imageformat == m.MP4Cover.FORMAT_PNG, "
                "len(x['----:com.apple.iTunes:MOOD'][0]))"_s, file});
            ASSERT_TRUE(run.Ok()) << run.Describe();
            // One line of output covers four things: text beyond ASCII, the pair of track number
            // and total, the picture's type, and the full length of the free-form value.
            EXPECT_EQ(QString::fromUtf8(run.Out.trimmed()), u"Ärtist (4, 9) True 6000"_s);
        }
        if (testing_support::RequireTool(u"AtomicParsley"_s)) {
            // Its dump of our tree: the items where they belong, and every byte of the file accounted for.
            run = testing_support::RunProgram(u"AtomicParsley"_s, {file, u"-T"_s});
            ASSERT_TRUE(run.Ok()) << run.Describe();
            for (const char* item : {"Atom \xC2\xA9" "ART", "Atom trkn", "Atom covr", "Atom ----"})
                EXPECT_TRUE(run.Out.contains(item)) << item << "\n" << run.Out.toStdString();
            // The total that the tool adds up must be the size of the file, which fails if a box
            // has a size that does not match its content. The search for "rror" catches the word
            // with a capital as well as a small first letter.
            EXPECT_TRUE(run.Out.contains(QByteArray("Total size: ") + QByteArray::number(qint64(saved.size())) + " bytes"))
                << run.Out.toStdString();
            EXPECT_FALSE(run.Out.contains("rror")) << run.Out.toStdString();
        }
    }
}

TEST(MP4Peer, WeReadWhatAtomicParsleyWrites)
{
    if (!testing_support::RequireTool(u"ffmpeg"_s) || !testing_support::RequireTool(u"AtomicParsley"_s)) return;
    testing_support::TempDir dir;
    const QString file = dir.QFile(u"b.m4a"_s);
    auto run = testing_support::RunProgram(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
        u"sine=duration=1"_s, u"-c:a"_s, u"aac"_s, u"-y"_s, file});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    const QByteArray md5 = DecodedAudioMd5(file);
    // The picture has a signature and an IHDR chunk, followed by filler. The bytes are kept for
    // comparison, since the cover has to come back from the file unchanged.
    const Bytes png = Cat({S("\x89PNG\r\n\x1A\n"), Atom("IHDR", Bytes(13, 1)), Bytes(40, 7)});
    const QString cover = WriteFile(dir, u"c.png"_s, png);
    run = testing_support::RunProgram(u"AtomicParsley"_s, {file, u"--artist"_s, u"AP Artist"_s, u"--tracknum"_s, u"2/7"_s,
        u"--genre"_s, u"Rock"_s, u"--rDNSatom"_s, u"free text"_s, u"name=NOTE"_s, u"domain=com.apple.iTunes"_s,
        u"--artwork"_s, cover, u"--podcastURL"_s, u"http://example.org/feed"_s, u"--podcastGUID"_s, u"ep-7"_s,
        u"--overWrite"_s});
    ASSERT_TRUE(run.Ok()) << run.Describe();
    tags::TTags tags;
    ASSERT_EQ(tags.LoadFromFile(file), 0);
    EXPECT_EQ(tags.GetTag(u"ARTIST"_s), u"AP Artist"_s);
    // The podcast's URL and id are texts AtomicParsley stores with the type code 0.
    EXPECT_EQ(tags.GetTag(u"PODCASTURL"_s), u"http://example.org/feed"_s);
    EXPECT_EQ(tags.GetTag(u"PODCASTID"_s), u"ep-7"_s);
    EXPECT_EQ(tags.GetTag(u"TRACKNUMBER"_s), u"2"_s);
    EXPECT_EQ(tags.GetTag(u"TOTALTRACKS"_s), u"7"_s);
    EXPECT_EQ(tags.GetTag(u"GENRE"_s), u"Rock"_s);
    EXPECT_EQ(tags.GetTag(u"NOTE"_s), u"free text"_s);
    ASSERT_EQ(tags.CoverArtCount(), 1);
    EXPECT_EQ(tags.CoverArts[0]->MIMEType, u"image/png"_s);
    EXPECT_EQ(Contents(*tags.CoverArts[0]->Stream), png);
    // Its free-form item, written again through the part writers, is the bytes AtomicParsley stored.
    const tags::TMP4Atom* note = tags.MP4Tag->FindAtomCommon(u"----"_s, u"NOTE"_s, u"com.apple.iTunes"_s);
    // The pointer is asserted before it is used below. The item was found by name and mean, so its
    // place in the list does not matter.
    ASSERT_TRUE(note);
    rtl::TMemoryStream written;
    ASSERT_TRUE(note->Write(written));
    const Bytes whole = FileBytes(file), item = Contents(written);
    EXPECT_NE(std::search(whole.begin(), whole.end(), item.begin(), item.end()), whole.end());
    rtl::TMemoryStream parts;
    ASSERT_TRUE(note->mean.Write(parts) && note->name.Write(parts) && note->Datas[0]->Write(parts));
    // The three part writers, called in the order mean, name, data, must give what the whole item
    // has behind its 8-byte header. The item writer thus adds the header and nothing else.
    EXPECT_EQ(Contents(parts), Bytes(item.begin() + 8, item.end()));
    // Unchanged items saved back in place into AtomicParsley's padding.
    const qint64 size = QFileInfo(file).size();
    // The saving goes through the MP4 tag directly, without the entries of the front, so the items
    // are those that were read. The file keeps its size because the new moov and its padding fill
    // the old room exactly.
    ASSERT_EQ(tags.MP4Tag->SaveToFile(file, true), 0);
    EXPECT_EQ(QFileInfo(file).size(), size);
    EXPECT_EQ(DecodedAudioMd5(file), md5);
}
