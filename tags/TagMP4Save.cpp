// tags/TagMP4Save.cpp: writing the items and Xtra attributes back into an MP4 file. The new moov goes in
// place when the old one and the free atoms after it have room for it, or when they end the file; otherwise
// the file is written anew through a replacement file, with the chunk offsets of every track moved by the
// growth of moov.
#include "tags/TagMP4.h"
#include "tags/TagMP4Atoms.h"

#include "tags/BufferedStream.h"
#include "tags/SafeFile.h"
#include "tags/TagValues.h"

#include "rtl/Files.h"
#include "rtl/SysUtils.h"


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tags {

using namespace mp4;

namespace {

constexpr uint64_t MaxAtom32 = 0xFFFFFFFFu;

// An absolute offset behind the old moov that a fragmented file holds outside it (a track fragment's base
// data offset, a random access entry's fragment offset): the value moved, written over the old one.
struct TOffsetPatch {
    int64_t At = 0;      // in the old file
    int Width = 8;       // bytes, big-endian
    uint64_t Value = 0;
};

// A child of the old moov that the new one keeps: where it was, and where it lies among the kept bytes.
struct TKeptChild {
    int64_t Offset = 0;
    int64_t Size = 0;
    int64_t KeptAt = 0;
};

// What a save finds in the file and what it will write.
struct TPlan {
    bool Empty = false;           // a new file: an 8-byte ftyp comes first
    int64_t MoovAt = -1;          // the old moov's offset, or -1
    int64_t Room = 0;             // the old moov and the free atoms right after it
    rtl::TBytes MoovKept, UdtaKept, MetaKept;
    std::vector<TKeptChild> KeptChildren;   // of MoovKept
    // Where udta stood among the kept bytes (at their end where there was none), and its new size: it
    // stays there, for readers take an iTunSMPB's priming to the track read last before it (ffmpeg), and
    // one that stops at a track it cannot read loses what follows (mutagen).
    int64_t UdtaAt = -1;
    int64_t UdtaSize = 0;
    bool Fragmented = false;      // moov holds mvex: the samples lie in movie fragments
    bool MetaHandler = false;     // the kept meta children hold its handler
    std::vector<TOffsetPatch> Patches;      // behind the old moov
    int64_t Delta = 0;            // how far the bytes behind the old moov move
    rtl::TBytes Moov;             // the new moov up to the padding's body
    int64_t PaddingZeros = 0;     // the padding's body, written as zeros after Moov
    rtl::TBytes Xtra;             // written after the padding
    rtl::TBytes After;            // the kept children behind udta, written last
    int64_t NewSize = 0;          // the whole new moov
    bool InPlace = false;
    bool AtEnd = false;           // nothing follows the old moov and its free atoms (or there is no moov)
};

void PutHeader(rtl::TBytes& Out, const char* Type, uint64_t Size)
{
    PutBE32(Out, uint32_t(Size));
    Out.insert(Out.end(), Type, Type + 4);
}

void Append(rtl::TBytes& Out, const rtl::TBytes& Bytes) { Out.insert(Out.end(), Bytes.begin(), Bytes.end()); }

rtl::TBytes ReadWhole(rtl::TStream& S, const TAtomHeader& H)
{
    rtl::TBytes bytes(static_cast<size_t>(H.Size));
    S.SetPosition(H.Offset);
    S.ReadBuffer(bytes.data(), int64_t(bytes.size()));
    return bytes;
}

// Collects the children of the old moov that stay, walking into udta and meta; a unit result. A box the
// save builds anew (udta, meta) or drops (free, Xtra, ilst) ends with the one holding it where it claims
// more, as ffmpeg reads it; one it copies must lie inside, or the copy would take in what follows.
int CollectKept(rtl::TStream& S, const TAtomHeader& Moov, TPlan& Plan)
{
    const int64_t size = S.Size();
    bool damaged = false;
    auto walk = [&](int64_t End, std::initializer_list<const char*> Rebuilt, auto&& Visit) {
        TAtomHeader h;
        while (!damaged && End - S.Position() >= 8 && S.Position() < size && ReadAtomHeader(S, h, true)) {
            if (mp4::End(h) > End) {
                damaged = std::none_of(Rebuilt.begin(), Rebuilt.end(), [&h](const char* T) { return AtomNameMatchesText(h.Type, T); });
                if (damaged) return;
                h.Size = uint64_t(End - h.Offset);
            }
            Visit(h);
            S.SetPosition(mp4::End(h));
        }
    };
    S.SetPosition(Moov.Offset + Moov.HeaderLength);
    walk(End(Moov), {"udta", "free"}, [&](const TAtomHeader& c) {
        if (AtomNameMatchesText(c.Type, "free")) return;
        if (!AtomNameMatchesText(c.Type, "udta")) {
            if (AtomNameMatchesText(c.Type, "mvex")) Plan.Fragmented = true;
            Plan.KeptChildren.push_back({c.Offset, int64_t(c.Size), int64_t(Plan.MoovKept.size())});
            Append(Plan.MoovKept, ReadWhole(S, c));
            return;
        }
        if (Plan.UdtaAt < 0) Plan.UdtaAt = int64_t(Plan.MoovKept.size());
        S.SetPosition(c.Offset + c.HeaderLength);
        walk(End(c), {"meta", "Xtra", "free"}, [&](const TAtomHeader& u) {
            if (AtomNameMatchesText(u.Type, "Xtra") || AtomNameMatchesText(u.Type, "free")) return;
            if (!AtomNameMatchesText(u.Type, "meta")) {
                Append(Plan.UdtaKept, ReadWhole(S, u));
                return;
            }
            // a meta of QuickTime's layout (no version word) is written in the one every reader takes
            const bool noVersion = MetaWithoutVersion(S, u, End(u));
            S.SetPosition(u.Offset + u.HeaderLength + (noVersion ? 0 : 4));
            walk(End(u), {"ilst", "free"}, [&](const TAtomHeader& m) {
                if (AtomNameMatchesText(m.Type, "ilst") || AtomNameMatchesText(m.Type, "free")) return;
                if (AtomNameMatchesText(m.Type, "hdlr")) Plan.MetaHandler = true;
                Append(Plan.MetaKept, ReadWhole(S, m));
            });
        });
    });
    return damaged ? MP4TAGLIBRARY_ERROR_CORRUPT : MP4TAGLIBRARY_SUCCESS;
}

// Where a byte of the old file lands in the new one: behind the old moov, moved by Delta; inside a kept
// child of the old moov, where that child lands; before the old moov, where it was. None for a byte of
// the old moov that the new one does not keep.
std::optional<int64_t> Relocated(const TPlan& P, int64_t Offset)
{
    if (Offset >= P.MoovAt + P.Room) return Offset + P.Delta;
    if (Offset < P.MoovAt) return Offset;
    for (const TKeptChild& c : P.KeptChildren)
        if (Offset >= c.Offset && Offset - c.Offset < c.Size)
            return P.MoovAt + 8 + c.KeptAt + (c.KeptAt >= P.UdtaAt ? P.UdtaSize : 0) + (Offset - c.Offset);
    return std::nullopt;
}

// Moves every chunk offset that points behind the old moov and its free atoms by the plan's Delta, in the
// tracks of the kept moov children, and every offset of sample auxiliary information (saio, absolute in a
// sample table) to where its bytes land, inside moov too. Every table is checked; a table that does not
// hold its count of entries, or an offset that would leave its field's range or point at bytes the new
// moov drops, refuses the save before anything is written. So does a damaged moov: an atom that runs past
// the one that holds it (the tables behind it would be missed) or containers nested deeper than any track
// nests them. The walk keeps its own stack of containers. A moov written in place (Moved false) keeps
// its chunk offsets unread.
constexpr size_t MaxContainerDepth = 16;

int AdjustChunkOffsets(const TPlan& P, rtl::TBytes& Kept, bool Moved)
{
    const int64_t OldEnd = P.MoovAt + P.Room, Delta = P.Delta;
    int result = MP4TAGLIBRARY_SUCCESS;
    auto fail = [&](int Code) {
        if (result == MP4TAGLIBRARY_SUCCESS) result = Code;
    };
    struct TLevel {
        size_t At, To;   // where the walk stands in the container, and the container's end
    };
    std::vector<TLevel> levels{{0, Kept.size()}};
    while (!levels.empty()) {
        const size_t at = levels.back().At, To = levels.back().To;
        if (To - at < 8) {
            levels.pop_back();
            continue;
        }
        uint64_t size = BE32(&Kept[at]);
        size_t header = 8;
        if (size == 1 && To - at >= 16) {
            size = BE64(&Kept[at + 8]);
            header = 16;
        }
        if (size < header || size > To - at) return MP4TAGLIBRARY_ERROR_CORRUPT;
        const uint8_t* type = &Kept[at + 4];
        const size_t body = at + header;
        const size_t end = at + size_t(size);
        levels.back().At = end;
        if (!std::memcmp(type, "trak", 4) || !std::memcmp(type, "mdia", 4) || !std::memcmp(type, "minf", 4) ||
            !std::memcmp(type, "stbl", 4)) {
            if (levels.size() > MaxContainerDepth) return MP4TAGLIBRARY_ERROR_CORRUPT;
            levels.push_back({body, end});
        } else if (!std::memcmp(type, "saio", 4)) {
            // version and flags, the information's type and parameter where flag 1 says so, the count
            if (end - body < 8) {
                fail(MP4TAGLIBRARY_ERROR_CORRUPT);
                continue;
            }
            const bool wide = Kept[body] != 0;
            const size_t width = wide ? 8 : 4;
            const size_t table = body + 4 + ((Kept[body + 3] & 1) ? 8 : 0);
            if (table + 4 > end || BE32(&Kept[table]) > (end - table - 4) / width) {
                fail(MP4TAGLIBRARY_ERROR_CORRUPT);
                continue;
            }
            const uint64_t count = BE32(&Kept[table]);
            for (uint64_t i = 0; i < count; ++i) {
                uint8_t* p = &Kept[table + 4 + size_t(i) * width];
                const uint64_t old = wide ? BE64(p) : BE32(p);
                const std::optional<int64_t> moved = old > uint64_t(INT64_MAX) ? std::nullopt : Relocated(P, int64_t(old));
                if (!moved || *moved < 0 || (!wide && uint64_t(*moved) > MaxAtom32)) {
                    fail(MP4TAGLIBRARY_ERROR_CORRUPT);
                    continue;
                }
                for (int b = int(width) - 1; b >= 0; --b) p[width - 1 - size_t(b)] = uint8_t(uint64_t(*moved) >> (8 * b));
            }
        } else if (Moved && Delta != 0 && (!std::memcmp(type, "stco", 4) || !std::memcmp(type, "co64", 4))) {
            const bool wide = type[0] == 'c';
            const int code = wide ? MP4TAGLIBRARY_ERROR_UPDATE_CO64 : MP4TAGLIBRARY_ERROR_UPDATE_STCO;
            const size_t width = wide ? 8 : 4;
            if (end - body < 8) {
                fail(code);
                continue;
            }
            const uint64_t count = BE32(&Kept[body + 4]);
            if (count > (end - body - 8) / width) {
                fail(code);
                continue;
            }
            for (uint64_t i = 0; i < count; ++i) {
                uint8_t* p = &Kept[body + 8 + size_t(i) * width];
                const uint64_t old = wide ? BE64(p) : BE32(p);
                if (int64_t(old) < OldEnd && !(wide && old > uint64_t(INT64_MAX))) continue;
                const int64_t moved = int64_t(old) + Delta;
                if (moved < 0 || (!wide && uint64_t(moved) > MaxAtom32)) {
                    fail(code);
                    continue;
                }
                for (int b = int(width) - 1; b >= 0; --b) p[width - 1 - size_t(b)] = uint8_t(uint64_t(moved) >> (8 * b));
            }
        }
    }
    return result;
}

// Adds a patch that moves an absolute offset read at At, where it points behind the old moov; false when
// the moved value leaves its field's range.
bool MoveOffset(TPlan& P, int64_t At, const uint8_t* Field, int Width)
{
    const uint64_t old = Width == 8 ? BE64(Field) : BE32(Field);
    if (old > uint64_t(INT64_MAX) || int64_t(old) < P.MoovAt + P.Room) return true;
    const int64_t moved = int64_t(old) + P.Delta;
    if (moved < 0 || (Width == 4 && uint64_t(moved) > MaxAtom32)) return false;
    P.Patches.push_back({At, Width, uint64_t(moved)});
    return true;
}

// The children of the atom H, each checked to lie inside it; false when one does not.
template <class F> bool EachChild(rtl::TStream& S, const TAtomHeader& H, int64_t Skip, F&& Visit)
{
    const int64_t end = End(H);
    for (int64_t at = H.Offset + H.HeaderLength + Skip; at < end;) {
        TAtomHeader c;
        S.SetPosition(at);
        if (end - at < 8 || !ReadAtomHeader(S, c, false) || c.Size < uint64_t(c.HeaderLength) ||
            c.Size > uint64_t(end - at) || !Visit(c))
            return false;
        at = End(c);
    }
    return true;
}

// A fragmented file keeps absolute offsets behind moov: a track fragment's base data offset, where its
// tfhd holds one, and the fragment offsets of the random access index (tfra in mfra). Each that points
// behind the old moov moves with the bytes. Fragments and indexes are read through to the file's end; one
// that cannot be (an atom running past its parent or past the file) refuses the save before anything is
// written, for the offsets behind it could not be moved. (Offsets relative to a fragment, as with the
// default base of its moof, and those of a segment index, move with their fragment by themselves.)
int PlanFragmentOffsets(rtl::TStream& S, TPlan& P)
{
    const int64_t size = S.Size();
    auto readBody = [&S](const TAtomHeader& H, int64_t Count, rtl::TBytes& Out) {
        Out.assign(size_t(Count), 0);
        S.SetPosition(H.Offset + H.HeaderLength);
        return S.Read(Out.data(), Count) == Count;
    };
    auto trackFragment = [&](const TAtomHeader& Traf) {
        return EachChild(S, Traf, 0, [&](const TAtomHeader& c) {
            if (!AtomNameMatchesText(c.Type, "tfhd")) return true;
            rtl::TBytes b;
            if (int64_t(c.Size) - c.HeaderLength < 8 || !readBody(c, 8, b)) return false;
            if (!(b[3] & 1)) return true;   // no base data offset: relative to its moof
            const int64_t field = c.Offset + c.HeaderLength + 8;
            if (int64_t(c.Size) - c.HeaderLength < 16 || !readBody(c, 16, b)) return false;
            return MoveOffset(P, field, &b[8], 8);
        });
    };
    auto randomAccess = [&](const TAtomHeader& Tfra) {
        // version and flags, the track, the sizes of the three numbers, the count, then the entries:
        // time and fragment offset (64-bit in version 1), and the three numbers
        const int64_t body = int64_t(Tfra.Size) - Tfra.HeaderLength;
        rtl::TBytes b;
        if (body < 16 || !readBody(Tfra, body, b)) return false;
        const int width = b[0] == 1 ? 8 : 4;
        const uint32_t sizes = BE32(&b[8]);
        const int64_t entry = 2 * width + int64_t((sizes >> 4 & 3) + 1) + int64_t((sizes >> 2 & 3) + 1) + int64_t((sizes & 3) + 1);
        const uint64_t count = BE32(&b[12]);
        if (count > uint64_t((body - 16) / entry)) return false;
        for (uint64_t i = 0; i < count; ++i) {
            const int64_t at = 16 + int64_t(i) * entry + width;
            if (!MoveOffset(P, Tfra.Offset + Tfra.HeaderLength + at, &b[size_t(at)], width)) return false;
        }
        return true;
    };
    S.SetPosition(P.MoovAt + P.Room);
    TAtomHeader h;
    while (ReadAtomHeader(S, h, false)) {
        const bool moof = AtomNameMatchesText(h.Type, "moof"), mfra = AtomNameMatchesText(h.Type, "mfra");
        const bool whole = h.Size >= uint64_t(h.HeaderLength) && h.Size <= uint64_t(size - h.Offset);
        if (!whole) {
            // the last atom cut short (a recording that stopped): nothing behind it; an atom of size 0
            // runs to the file's end
            if (moof || mfra || (h.Size != 0 && h.Size < uint64_t(h.HeaderLength))) return MP4TAGLIBRARY_ERROR_CORRUPT;
            break;
        }
        if (moof && !EachChild(S, h, 0, [&](const TAtomHeader& c) {
                return !AtomNameMatchesText(c.Type, "traf") || trackFragment(c);
            }))
            return MP4TAGLIBRARY_ERROR_CORRUPT;
        if (mfra && !EachChild(S, h, 0, [&](const TAtomHeader& c) {
                return !AtomNameMatchesText(c.Type, "tfra") || randomAccess(c);
            }))
            return MP4TAGLIBRARY_ERROR_CORRUPT;
        S.SetPosition(End(h));
    }
    return MP4TAGLIBRARY_SUCCESS;
}

// Reads the old file's structure and builds the new moov; a unit result (0 to go on).
int Plan(TMP4Tag& Tag, rtl::TStream& S, bool KeepPadding, TPlan& P)
{
    // Items behind a damaged one could not be read: a save would drop them.
    if (Tag.ItemListDamaged) return MP4TAGLIBRARY_ERROR_CORRUPT;
    const int64_t size = S.Size();
    P.Empty = size == 0;
    if (!P.Empty) {
        TAtomHeader first;
        S.SetPosition(0);
        try {
            ReadAtomHeader(S, first, false);
        } catch (const std::exception&) {
        }
        if (!AtomNameMatchesText(first.Type, "ftyp")) return MP4TAGLIBRARY_ERROR_NOT_SUPPORTED_FORMAT;
        S.SetPosition(0);
        TAtomHeader h;
        while (S.Position() < size && ReadAtomHeader(S, h, true)) {
            if (P.MoovAt < 0 && AtomNameMatchesText(h.Type, "moov")) {
                P.MoovAt = h.Offset;
                P.Room = int64_t(h.Size);
                const TAtomHeader moov = h;
                SkipBody(S, h);
                while (ReadAtomHeader(S, h, true) && AtomNameMatchesText(h.Type, "free")) {
                    P.Room += int64_t(h.Size);
                    SkipBody(S, h);
                }
                if (const int r = CollectKept(S, moov, P)) return r;
                break;
            }
            SkipBody(S, h);
        }
    }

    // A meta box names its handler first; readers that find none (ffmpeg) skip the items.
    if (!P.MetaHandler) {
        static const uint8_t handler[] = {0, 0, 0, 33, 'h', 'd', 'l', 'r', 0, 0, 0, 0, 0, 0, 0, 0, 'm', 'd', 'i', 'r',
                                          'a', 'p', 'p', 'l', 0, 0, 0, 0, 0, 0, 0, 0, 0};
        P.MetaKept.insert(P.MetaKept.begin(), std::begin(handler), std::end(handler));
    }
    // The items, and those that were read damaged as they were unless one of their ID replaces them.
    rtl::TMemoryStream items;
    for (const auto& atom : Tag.Atoms)
        if (!atom->Write(items)) return MP4TAGLIBRARY_ERROR;
    for (const rtl::TBytes& raw : Tag.DamagedItems) {
        TAtomName id;
        std::copy(raw.begin() + 4, raw.begin() + 8, id.begin());
        if (AtomNameMatchesText(id, "----") || !Tag.FindAtom(id)) items.WriteBuffer(raw.data(), int64_t(raw.size()));
    }
    const int64_t t = 8 + SizeOf(items);
    rtl::TMemoryStream xtra;
    if (Tag.CreateXtraAtomStream(xtra)) P.Xtra.assign(Bytes(xtra), Bytes(xtra) + SizeOf(xtra));
    const auto metaKept = int64_t(P.MetaKept.size()), udtaKept = int64_t(P.UdtaKept.size()),
               moovKept = int64_t(P.MoovKept.size()), x = int64_t(P.Xtra.size());
    const int64_t n = t + metaKept + 12 + udtaKept + 8 + moovKept + 8;

    int64_t padding = 0;
    P.InPlace = false;
    if (KeepPadding && P.MoovAt >= 0 && n + x == P.Room) {
        P.InPlace = true;
    } else if (KeepPadding && P.MoovAt >= 0 && P.Room > n + x + 9 && uint64_t(P.Room) <= MaxAtom32) {
        padding = P.Room - n - x;
        P.InPlace = true;
    } else {
        padding = Tag.PaddingToWrite >= 8 ? Tag.PaddingToWrite : 0;
    }
    P.NewSize = n + x + padding;
    // The metadata branch keeps 32-bit atom sizes.
    if (uint64_t(P.NewSize) > MaxAtom32) return MP4TAGLIBRARY_ERROR;

    P.AtEnd = !P.Empty && (P.MoovAt < 0 || P.MoovAt + P.Room == size);
    if (P.UdtaAt < 0) P.UdtaAt = moovKept;
    P.UdtaSize = P.NewSize - moovKept - 8;
    if (P.MoovAt >= 0) {
        P.Delta = P.InPlace ? 0 : P.NewSize - P.Room;
        if (const int r = AdjustChunkOffsets(P, P.MoovKept, !P.InPlace)) return r;
        if (P.Fragmented && P.Delta != 0 && !P.AtEnd)
            if (const int r = PlanFragmentOffsets(S, P)) return r;
    }

    rtl::TBytes& m = P.Moov;
    PutHeader(m, "moov", uint64_t(P.NewSize));
    m.insert(m.end(), P.MoovKept.begin(), P.MoovKept.begin() + P.UdtaAt);
    P.After.assign(P.MoovKept.begin() + P.UdtaAt, P.MoovKept.end());
    PutHeader(m, "udta", uint64_t(P.UdtaSize));
    Append(m, P.UdtaKept);
    PutHeader(m, "meta", uint64_t(t + metaKept + 12 + padding));
    m.push_back(Tag.Version);
    m.insert(m.end(), {0, 0, 0});
    Append(m, P.MetaKept);
    PutHeader(m, "ilst", uint64_t(t));
    m.insert(m.end(), Bytes(items), Bytes(items) + SizeOf(items));
    if (padding > 0) PutHeader(m, "free", uint64_t(padding));
    P.PaddingZeros = padding > 0 ? padding - 8 : 0;
    return MP4TAGLIBRARY_SUCCESS;
}

void WriteZeros(rtl::TStream& Out, int64_t Count)
{
    static const uint8_t zeros[65536] = {};
    while (Count > 0) {
        const int64_t n = std::min<int64_t>(Count, sizeof zeros);
        Out.WriteBuffer(zeros, n);
        Count -= n;
    }
}

void WriteMoov(rtl::TStream& Out, const TPlan& P)
{
    Out.WriteBuffer(P.Moov.data(), int64_t(P.Moov.size()));
    WriteZeros(Out, P.PaddingZeros);
    if (!P.Xtra.empty()) Out.WriteBuffer(P.Xtra.data(), int64_t(P.Xtra.size()));
    if (!P.After.empty()) Out.WriteBuffer(P.After.data(), int64_t(P.After.size()));
}

void CopyRange(rtl::TStream& From, int64_t Offset, int64_t Count, rtl::TStream& To)
{
    From.SetPosition(Offset);
    if (Count > 0) To.CopyFrom(From, Count);
}

// The moved offsets over the bytes copied behind the new moov.
void WritePatches(const TPlan& P, rtl::TStream& Out)
{
    for (const TOffsetPatch& patch : P.Patches) {
        uint8_t b[8];
        for (int i = 0; i < patch.Width; ++i) b[i] = uint8_t(patch.Value >> (8 * (patch.Width - 1 - i)));
        Out.SetPosition(patch.At + P.Delta);
        Out.WriteBuffer(b, patch.Width);
    }
}

} // namespace

namespace {

// Writes the planned moov into a stream: in place, or with the rest of the stream moved behind it.
void WriteToStream(const TPlan& P, rtl::TStream& Target)
{
    if (P.InPlace) {
        Target.SetPosition(P.MoovAt);
        WriteMoov(Target, P);
        return;
    }
    const int64_t size = Target.Size();
    const int64_t moovAt = P.MoovAt >= 0 ? P.MoovAt : size;
    const int64_t restAt = P.MoovAt >= 0 ? P.MoovAt + P.Room : size;
    // The rest of the stream waits in a temporary file, so memory stays bounded whatever its size.
    std::unique_ptr<FILE, int (*)(FILE*)> spool(std::tmpfile(), &std::fclose);
    if (!spool) throw rtl::EFCreateError(u"Cannot create a temporary file"_s);
    rtl::THandleStream rest(fileno(spool.get()));
    CopyRange(Target, restAt, size - restAt, rest);
    Target.SetPosition(moovAt);
    if (P.Empty) Target.WriteBuffer("\0\0\0\x08" "ftyp", 8);
    WriteMoov(Target, P);
    CopyRange(rest, 0, rest.Size(), Target);
    Target.SetSize(Target.Position());
    WritePatches(P, Target);
}

// A moov that ends the file (with its free atoms) is written where it stands, as nothing behind it moves:
// the space it grows by is reserved first, so a full disk fails before a byte of the file changes, and
// the old moov is put back when a later step fails.
void WriteAtEnd(const TPlan& P, const String& FileName)
{
    rtl::TFileStream file(FileName, rtl::fmOpenReadWrite | rtl::fmShareDenyWrite);
    rtl::TMemoryStream tail;
    WriteMoov(tail, P);
    WriteTailInPlace(file.Handle(), P.MoovAt >= 0 ? P.MoovAt : file.Size(), rtl::TBytes(Bytes(tail), Bytes(tail) + SizeOf(tail)));
}

// Writes the planned moov into the file: in place, or into a new file renamed over the old one, so that a
// failure leaves the old file as it was.
void WriteToFile(const TPlan& P, const String& FileName)
{
    if (P.InPlace) {
        rtl::TFileStream file(FileName, rtl::fmOpenReadWrite | rtl::fmShareDenyWrite);
        file.SetPosition(P.MoovAt);
        WriteMoov(file, P);
        return;
    }
    if (P.AtEnd) return WriteAtEnd(P, FileName);
    std::unique_ptr<rtl::TFileStream> source;
    if (!P.Empty) source = std::make_unique<rtl::TFileStream>(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    const int64_t size = source ? source->Size() : 0;
    const int64_t moovAt = P.MoovAt >= 0 ? P.MoovAt : size;
    const int64_t restAt = P.MoovAt >= 0 ? P.MoovAt + P.Room : size;
    TReplacementFile out(FileName);
    if (P.Empty) out.WriteBuffer("\0\0\0\x08" "ftyp", 8);
    if (source) out.CopyFromHandle(source->Handle(), 0, moovAt);
    WriteMoov(out, P);
    if (source) out.CopyFromHandle(source->Handle(), restAt, size - restAt);
    source.reset();
    WritePatches(P, out);
    out.Commit();
}

} // namespace

int TMP4Tag::SaveToStream(rtl::TStream& MP4Stream, bool Buffered, bool KeepPadding, const String& MP4FileName)
{
    FLoaded = false;
    FileName = MP4FileName;
    Flags = 0;
    TPlan plan;
    if (Buffered) {
        TBufferedStream buffered(MP4Stream);
        if (const int r = Plan(*this, buffered, KeepPadding, plan)) return r;
    } else if (const int r = Plan(*this, MP4Stream, KeepPadding, plan)) {
        return r;
    }
    WriteToStream(plan, MP4Stream);
    return MP4TAGLIBRARY_SUCCESS;
}

// The size limit that chose memory or files for the moved data no longer matters: the data is copied
// from file to file and never held whole.
int TMP4Tag::SaveToFile(const String& MP4FileName, bool KeepPadding, int64_t)
{
    FLoaded = false;
    FileName = MP4FileName;
    Flags = 0;
    try {
        TPlan plan;
        if (rtl::FileExists(MP4FileName)) {
            rtl::TFileStream file(MP4FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
            TBufferedStream buffered(file);
            if (const int r = Plan(*this, buffered, KeepPadding, plan)) return r;
        } else {
            rtl::TMemoryStream none;
            Plan(*this, none, KeepPadding, plan);
        }
        WriteToFile(plan, MP4FileName);
        return MP4TAGLIBRARY_SUCCESS;
    } catch (const std::exception&) {
        return MP4TAGLIBRARY_ERROR_OPENING_FILE;
    }
}

int MP4TagRefusal(const String& FileName, bool KeepPadding)
{
    try {
        if (!rtl::FileExists(FileName)) return MP4TAGLIBRARY_SUCCESS;
        TMP4Tag tag;
        tag.ParseCoverArts = false;   // a picture skipped keeps its place
        tag.LoadFromFile(FileName);
        rtl::TFileStream file(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        TBufferedStream buffered(file);
        TPlan plan;
        return Plan(tag, buffered, KeepPadding, plan);
    } catch (const std::exception&) {
        return MP4TAGLIBRARY_ERROR_OPENING_FILE;
    }
}

int StripMP4TagsFromFile(const String& FileName, bool KeepPadding, uint32_t PaddingSize)
{
    if (!rtl::FileExists(FileName)) return MP4TAGLIBRARY_ERROR_OPENING_FILE;
    TMP4Tag tag;
    tag.PaddingToWrite = PaddingSize;
    return tag.SaveToFile(FileName, KeepPadding, 0xFA00000);
}

} // namespace tags
