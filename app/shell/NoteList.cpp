// Notes kept compactly.
#include "app/shell/NoteList.h"

namespace shell {

namespace {

// A note is one number: where its own text ends in the heads, and its tail.
constexpr int TailBits = 24;
constexpr uint64_t TailMask = (uint64_t(1) << TailBits) - 1;

} // namespace

void TNoteList::Add(const String& Head, const String& Tail) {
    uint64_t tail = 0;
    if (!Tail.isEmpty()) {
        const auto known = FTailIndex.constFind(Tail);
        const uint64_t next = FTails.isEmpty() ? 1 : uint64_t(FTails.size());
        if (known != FTailIndex.constEnd()) {
            tail = *known;
        } else if (next <= TailMask) {
            if (FTails.isEmpty()) FTails << String(); // 0: no tail
            FTails << Tail;
            FTailIndex.insert(Tail, next);
            tail = next;
        }
    }
    FHeads += Head;
    // More kinds of tails than a note can tell: the rest are kept whole.
    if (tail == 0) FHeads += Tail;
    FNotes.push_back((uint64_t(FHeads.size()) << TailBits) | tail);
}

qsizetype TNoteList::HeadStart(size_t Index) const { return Index == 0 ? 0 : qsizetype(FNotes[Index - 1] >> TailBits); }

String TNoteList::at(qsizetype Index) const {
    const size_t i = size_t(Index);
    const qsizetype start = HeadStart(i);
    String note = FHeads.mid(start, qsizetype(FNotes[i] >> TailBits) - start);
    if (const uint64_t tail = FNotes[i] & TailMask) note += FTails[qsizetype(tail)];
    return note;
}

QStringList TNoteList::mid(qsizetype From, qsizetype Count) const {
    QStringList notes;
    const qsizetype end = Count < 0 ? size() : std::min(size(), From + Count);
    for (qsizetype i = From; i < end; ++i) notes << at(i);
    return notes;
}

void TNoteList::resize(qsizetype Count) {
    if (Count >= size()) return;
    FHeads.truncate(HeadStart(size_t(Count)));
    FNotes.resize(size_t(Count));
}

void TNoteList::clear() { *this = TNoteList(); }

} // namespace shell
