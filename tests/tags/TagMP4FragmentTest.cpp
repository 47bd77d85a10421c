// tests/tags/TagMP4FragmentTest.cpp: the absolute offsets an MP4 file holds outside its chunk offset
// tables, byte by byte: those of movie fragments (a track fragment's base data offset, the random access
// index) and those of sample auxiliary information, through a save that grows moov; and the damaged
// shapes of them that refuse the save.
#include "tags/TagMP4.h"

#include "tests/tags/TagTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

Bytes Atom(const std::string& Type, const Bytes& Body) { return Cat({BE32(uint32_t(Body.size() + 8)), S(Type), Body}); }
Bytes Full(const std::string& Type, uint32_t VersionAndFlags, const Bytes& Body) { return Atom(Type, Cat({BE32(VersionAndFlags), Body})); }

const Bytes Ftyp = Atom("ftyp", Cat({S("M4A "), BE32(0), S("isomM4A ")}));
const Bytes Mvhd = Full("mvhd", 0, Bytes(96, 0));

uint64_t ReadBE(const Bytes& F, size_t At, int Width)
{
    uint64_t v = 0;
    for (int i = 0; i < Width; ++i) v = v << 8 | F.at(At + size_t(i));
    return v;
}

// Every atom of the file by its path ("moof/traf/tfhd"), in file order, with its offset.
std::multimap<std::string, size_t> Atoms(const Bytes& F)
{
    std::multimap<std::string, size_t> found;
    auto walk = [&](size_t From, size_t To, const std::string& Path, auto&& Self) -> void {
        for (size_t at = From; at + 8 <= To;) {
            const auto size = size_t(ReadBE(F, at, 4));
            if (size < 8 || at + size > To) return;
            const std::string type(F.begin() + std::ptrdiff_t(at) + 4, F.begin() + std::ptrdiff_t(at) + 8);
            const std::string path = Path.empty() ? type : Path + "/" + type;
            found.emplace(path, at);
            for (const char* container : {"moov", "trak", "mdia", "minf", "stbl", "moof", "traf", "mfra"})
                if (type == container) Self(at + 8, at + size, path, Self);
            at += size;
        }
    };
    walk(0, F.size(), "", walk);
    return found;
}

std::vector<size_t> All(const std::multimap<std::string, size_t>& Found, const std::string& Path)
{
    std::vector<size_t> at;
    for (auto [it, end] = Found.equal_range(Path); it != end; ++it) at.push_back(it->second);
    return at;
}

// A fragmented file: ftyp, moov with mvex, two fragments, each a moof and an mdat, and a random access
// index. The first fragment's track fragments hold an absolute base data offset (its moof), the default
// base of the moof, and none; the second an absolute one. The index has a version 1 table of both
// fragments and of an offset before moov (which stays), and a version 0 table of both fragments.
struct TFragmented {
    Bytes File;
    size_t Moof1 = 0, Moof2 = 0;
};

TFragmented Fragmented(const Bytes& AfterSecond = {})
{
    const Bytes moov = Atom("moov", Cat({Mvhd, Atom("mvex", Full("trex", 0, Bytes(20, 0)))}));
    const Bytes mdat = Atom("mdat", Bytes(64, 0x44));
    auto tfhd = [](uint32_t Flags, uint64_t Base) { return Full("tfhd", Flags, Cat({BE32(1), (Flags & 1) ? BE64(Base) : Bytes{}})); };
    auto moof = [&](uint64_t At, bool Three) {
        Bytes trafs = Atom("traf", tfhd(1, At));
        if (Three) trafs = Cat({trafs, Atom("traf", tfhd(0x20000, 0)), Atom("traf", tfhd(0, 0))});
        return Atom("moof", Cat({Full("mfhd", 0, BE32(1)), trafs}));
    };
    TFragmented f;
    f.Moof1 = Ftyp.size() + moov.size();
    const Bytes first = moof(f.Moof1, true);
    f.Moof2 = f.Moof1 + first.size() + mdat.size();
    const Bytes second = moof(f.Moof2, false);
    auto tfra = [&](int Version, const std::vector<uint64_t>& Offsets) {
        Bytes entries;
        for (uint64_t o : Offsets)
            entries = Cat({entries, Version ? Cat({BE64(0), BE64(o)}) : Cat({BE32(0), BE32(uint32_t(o))}), B({1, 1, 1})});
        return Full("tfra", uint32_t(Version) << 24, Cat({BE32(1), BE32(0), BE32(uint32_t(Offsets.size())), entries}));
    };
    const Bytes mfra = Atom("mfra", Cat({tfra(1, {f.Moof1, f.Moof2, 10}), tfra(0, {f.Moof1, f.Moof2}), Full("mfro", 0, BE32(0))}));
    f.File = Cat({Ftyp, moov, first, mdat, second, mdat, AfterSecond, mfra});
    return f;
}

int SaveTitled(const QString& File)
{
    tags::TMP4Tag tag;
    tag.LoadFromFile(File);
    tag.SetText(u"\u00A9nam"_s, u"A title that makes moov grow"_s);
    return tag.SaveToFile(File, false);
}

// The offsets of each fragment after a save that grew moov: every absolute one on its moof, the relative
// ones as they were, the one before moov where it was; through a file and through a stream alike.
TEST(MP4Fragments, EveryAbsoluteOffsetMovesWithItsFragment)
{
    const TFragmented f = Fragmented();
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, u"a.m4a"_s, f.File);
    ASSERT_EQ(SaveTitled(file), tags::MP4TAGLIBRARY_SUCCESS);
    rtl::TMemoryStream stream;
    Fill(stream, f.File);
    tags::TMP4Tag tag;
    tag.SetText(u"\u00A9nam"_s, u"A title that makes moov grow"_s);
    ASSERT_EQ(tag.SaveToStream(stream, false, false, {}), tags::MP4TAGLIBRARY_SUCCESS);
    for (const Bytes& saved : {FileBytes(file), Contents(stream)}) {
        const auto atoms = Atoms(saved);
        const std::vector<size_t> moofs = All(atoms, "moof");
        ASSERT_EQ(moofs.size(), 2u);
        ASSERT_GT(moofs[0], f.Moof1);
        const std::vector<size_t> tfhds = All(atoms, "moof/traf/tfhd");
        ASSERT_EQ(tfhds.size(), 4u);
        EXPECT_EQ(ReadBE(saved, tfhds[0] + 16, 8), moofs[0]);
        EXPECT_EQ(Bytes(saved.begin() + std::ptrdiff_t(tfhds[1]), saved.begin() + std::ptrdiff_t(tfhds[1] + 16)),
                  Bytes(f.File.begin() + std::ptrdiff_t(All(Atoms(f.File), "moof/traf/tfhd")[1]), f.File.begin() + std::ptrdiff_t(All(Atoms(f.File), "moof/traf/tfhd")[1] + 16)));
        EXPECT_EQ(ReadBE(saved, tfhds[3] + 16, 8), moofs[1]);
        const std::vector<size_t> tfra = All(atoms, "mfra/tfra");
        ASSERT_EQ(tfra.size(), 2u);
        // version 1: time and offset of 8 bytes and three one-byte numbers an entry
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ReadBE(saved, tfra[0] + 24 + i * 19 + 8, 8), i < 2 ? moofs[i] : 10u) << i;
        for (size_t i = 0; i < 2; ++i) EXPECT_EQ(ReadBE(saved, tfra[1] + 24 + i * 11 + 4, 4), moofs[i]) << i;
    }
}

// A fragment or an index the save cannot read through refuses it, the file as it was; so does an offset
// that would no longer fit its field. A last atom cut short that holds no offsets (a recording that
// stopped) is no reason.
TEST(MP4Fragments, AFragmentOrIndexThatCannotBeReadThroughRefusesTheSave)
{
    struct TCase {
        const char* Name;
        Bytes File;
        int Result;
    };
    const TFragmented f = Fragmented();
    auto patched = [&](const std::string& Path, size_t Index, size_t At, const Bytes& With) {
        Bytes file = f.File;
        const size_t atom = All(Atoms(file), Path).at(Index);
        std::copy(With.begin(), With.end(), file.begin() + std::ptrdiff_t(atom + At));
        return file;
    };
    const size_t moof2Size = size_t(ReadBE(f.File, f.Moof2, 4));
    // the first track fragment's header without the base data offset its flags announce
    const Bytes shortBase = [&] {
        Bytes file = f.File;
        const auto atoms = Atoms(file);
        const size_t tfhd = All(atoms, "moof/traf/tfhd").at(0);
        file.erase(file.begin() + std::ptrdiff_t(tfhd + 16), file.begin() + std::ptrdiff_t(tfhd + 24));
        for (const auto& [path, index] : {std::pair("moof", 0), std::pair("moof/traf", 0), std::pair("moof/traf/tfhd", 0)}) {
            const size_t at = All(atoms, path).at(size_t(index));
            const Bytes size = BE32(uint32_t(ReadBE(file, at, 4) - 8));
            std::copy(size.begin(), size.end(), file.begin() + std::ptrdiff_t(at));
        }
        return file;
    }();
    const TCase cases[] = {
        {"TrackFragmentPastItsMoof", patched("moof/traf", 0, 0, BE32(4000)), tags::MP4TAGLIBRARY_ERROR_CORRUPT},
        {"BaseOffsetMissing", shortBase, tags::MP4TAGLIBRARY_ERROR_CORRUPT},
        {"IndexCountPastItsBody", patched("mfra/tfra", 0, 20, BE32(9)), tags::MP4TAGLIBRARY_ERROR_CORRUPT},
        {"IndexOffsetOutOf32Bits", patched("mfra/tfra", 1, 24 + 4, BE32(0xFFFFFFF0u)), tags::MP4TAGLIBRARY_ERROR_CORRUPT},
        {"MoofPastTheFile", Cat({Bytes(f.File.begin(), f.File.begin() + std::ptrdiff_t(f.Moof2 + 20)), Bytes{}}),
         tags::MP4TAGLIBRARY_ERROR_CORRUPT},
        {"AtomSmallerThanItsHeader", Fragmented(Cat({BE32(3), S("junk")})).File, tags::MP4TAGLIBRARY_ERROR_CORRUPT},
        {"MdatCutShort", Bytes(f.File.begin(), f.File.begin() + std::ptrdiff_t(f.Moof2 + moof2Size + 30)), tags::MP4TAGLIBRARY_SUCCESS},
        {"MdatToTheEnd", Cat({Bytes(f.File.begin(), f.File.begin() + std::ptrdiff_t(f.Moof2 + moof2Size)), BE32(0), S("mdat"), Bytes(9, 1)}),
         tags::MP4TAGLIBRARY_SUCCESS},
    };
    testing_support::TempDir dir;
    for (const TCase& c : cases) {
        const QString file = WriteFile(dir, u"a.m4a"_s, c.File);
        EXPECT_EQ(SaveTitled(file), c.Result) << c.Name;
        if (c.Result != tags::MP4TAGLIBRARY_SUCCESS) {
            EXPECT_EQ(FileBytes(file), c.File) << c.Name;
            continue;
        }
        const Bytes saved = FileBytes(file);
        const std::vector<size_t> moofs = All(Atoms(saved), "moof");
        ASSERT_EQ(moofs.size(), 2u) << c.Name;
        EXPECT_EQ(ReadBE(saved, All(Atoms(saved), "moof/traf/tfhd").back() + 16, 8), moofs[1]) << c.Name;
    }
}

// An index offset of 32 bits moves up to the last value its field holds, and refuses the save one further.
TEST(MP4Fragments, AnIndexOffsetMovesUpToTheLastValueOfItsField)
{
    const TFragmented f = Fragmented();
    testing_support::TempDir dir;
    const QString probe = WriteFile(dir, u"a.m4a"_s, f.File);
    ASSERT_EQ(SaveTitled(probe), tags::MP4TAGLIBRARY_SUCCESS);
    const uint64_t delta = All(Atoms(FileBytes(probe)), "moof").at(0) - f.Moof1;
    const size_t entry = All(Atoms(f.File), "mfra/tfra").at(1) + 24 + 4;   // the version 0 table's first offset
    for (const uint64_t moved : {uint64_t(0xFFFFFFFF), uint64_t(0x100000000)}) {
        Bytes file = f.File;
        const Bytes old = BE32(uint32_t(moved - delta));
        std::copy(old.begin(), old.end(), file.begin() + std::ptrdiff_t(entry));
        const QString path = WriteFile(dir, u"b.m4a"_s, file);
        if (moved > 0xFFFFFFFF) {
            EXPECT_EQ(SaveTitled(path), tags::MP4TAGLIBRARY_ERROR_CORRUPT);
            EXPECT_EQ(FileBytes(path), file);
            continue;
        }
        ASSERT_EQ(SaveTitled(path), tags::MP4TAGLIBRARY_SUCCESS);
        const Bytes saved = FileBytes(path);
        EXPECT_EQ(ReadBE(saved, All(Atoms(saved), "mfra/tfra").at(1) + 24 + 4, 4), moved);
    }
}

// ---------------------------------------------------------------------------------------------
// Sample auxiliary information

// A sample table's saio holds absolute offsets: where a senc inside moov keeps the information (as ffmpeg
// writes encrypted files), they follow the track through the new moov, which drops a free atom before it;
// where the information lies behind moov, they move with it. One that points into a dropped atom, or a
// table that does not hold its count, refuses the save. A udta before the track stays there, and the track
// behind it moves by its new size.
Bytes WithAuxiliary(uint32_t MoovAuxiliary, uint64_t MdatAuxiliary, uint32_t Count = 1, const Bytes& BeforeTrak = {})
{
    const Bytes senc = Full("senc", 0, Cat({BE32(1), Bytes(8, 0x5E)}));
    const Bytes stbl = Atom("stbl", Cat({Full("stsd", 0, BE32(0)), senc, Full("saio", 0, Cat({BE32(Count), BE32(MoovAuxiliary)})),
                                         Full("saio", 0x01000001, Cat({S("cenc"), BE32(0), BE32(1), BE64(MdatAuxiliary)}))}));
    const Bytes trak = Atom("trak", Atom("mdia", Atom("minf", stbl)));
    const Bytes moov = Atom("moov", Cat({Mvhd, Atom("free", Bytes(16, 0)), BeforeTrak, trak}));
    return Cat({Ftyp, moov, Atom("mdat", Bytes(32, 0x44))});
}

TEST(MP4Auxiliary, OffsetsFollowTheirBytesThroughANewMoov)
{
    testing_support::TempDir dir;
    const Bytes udta = Atom("udta", Atom("meta", Cat({BE32(0), Atom("ilst", {})})));
    for (const Bytes& beforeTrak : {Bytes{}, udta}) {
        // where the senc's sample count and the mdat's payload lie in the file as built
        const Bytes probe = WithAuxiliary(0, 0, 1, beforeTrak);
        const size_t senc = All(Atoms(probe), "moov/trak/mdia/minf/stbl/senc").at(0), mdat = All(Atoms(probe), "mdat").at(0);
        // in the mdat's payload, and on the first byte behind moov
        for (const size_t inMdat : {size_t(8), size_t(0)}) {
            SCOPED_TRACE(testing::Message() << "udta before the track: " << !beforeTrak.empty() << ", in mdat at " << inMdat);
            const QString path = WriteFile(dir, u"a.m4a"_s, WithAuxiliary(uint32_t(senc + 12), mdat + inMdat, 1, beforeTrak));
            ASSERT_EQ(SaveTitled(path), tags::MP4TAGLIBRARY_SUCCESS);
            const Bytes saved = FileBytes(path);
            const auto atoms = Atoms(saved);
            const std::vector<size_t> saio = All(atoms, "moov/trak/mdia/minf/stbl/saio");
            ASSERT_EQ(saio.size(), 2u);
            EXPECT_EQ(ReadBE(saved, saio[0] + 16, 4), All(atoms, "moov/trak/mdia/minf/stbl/senc").at(0) + 12);
            EXPECT_EQ(ReadBE(saved, saio[1] + 24, 8), All(atoms, "mdat").at(0) + inMdat);
            if (!beforeTrak.empty()) EXPECT_LT(All(atoms, "moov/udta").at(0), All(atoms, "moov/trak").at(0));
        }
    }
    const Bytes probe = WithAuxiliary(0, 0);
    const size_t senc = All(Atoms(probe), "moov/trak/mdia/minf/stbl/senc").at(0), mdat = All(Atoms(probe), "mdat").at(0);

    const size_t freeAt = All(Atoms(probe), "moov/free").at(0);
    for (const Bytes& broken : {WithAuxiliary(uint32_t(freeAt + 8), mdat + 8), WithAuxiliary(uint32_t(senc + 12), mdat + 8, 2)}) {
        const QString other = WriteFile(dir, u"b.m4a"_s, broken);
        EXPECT_EQ(SaveTitled(other), tags::MP4TAGLIBRARY_ERROR_CORRUPT);
        EXPECT_EQ(FileBytes(other), broken);
    }
}

} // namespace
