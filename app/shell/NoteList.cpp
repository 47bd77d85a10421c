// Notes kept compactly.
#include "app/shell/NoteList.h"

namespace shell {

void TNoteList::Add(const String& Head, const String& Tail) {
    uint32_t tail = 0;
    if (!Tail.isEmpty()) {
        if (FTails.isEmpty()) FTails << String();
        const auto known = FTailIndex.constFind(Tail);
        if (known != FTailIndex.constEnd()) {
            tail = *known;
        } else {
            tail = uint32_t(FTails.size());
            FTails << Tail;
            FTailIndex.insert(Tail, tail);
        }
    }
    FHeads += Head;
    FHeadEnds.push_back(uint32_t(FHeads.size()));
    FTailOf.push_back(tail);
}

String TNoteList::at(qsizetype Index) const {
    const size_t i = size_t(Index);
    const qsizetype start = i == 0 ? 0 : FHeadEnds[i - 1];
    String note = FHeads.mid(start, qsizetype(FHeadEnds[i]) - start);
    if (FTailOf[i] != 0) note += FTails[FTailOf[i]];
    return note;
}

QStringList TNoteList::mid(qsizetype From, qsizetype Count) const {
    QStringList notes;
    const qsizetype end = Count < 0 ? size() : std::min(size(), From + Count);
    for (qsizetype i = std::max<qsizetype>(From, 0); i < end; ++i) notes << at(i);
    return notes;
}

void TNoteList::resize(qsizetype Count) {
    if (Count >= size()) return;
    FHeads.truncate(Count == 0 ? 0 : qsizetype(FHeadEnds[size_t(Count) - 1]));
    FHeadEnds.resize(size_t(Count));
    FTailOf.resize(size_t(Count));
}

void TNoteList::clear() { *this = TNoteList(); }

} // namespace shell
