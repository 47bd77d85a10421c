// app/shell/NoteList.h: notes kept compactly. A long list may give every one of its lines a note (not
// found, not accepted, listed already), and such notes share their reason and list: a note is kept as its
// own text and the index of a tail shared by all the notes that end alike, so millions of them cost about
// their names' size.
#pragma once
#include <QHash>
#include <QStringList>

#include <cstdint>
#include <deque>

#include "rtl/System.h"

namespace shell {

using rtl::String;

class TNoteList {
public:
    // The note Head + Tail; the tail is kept once for all the notes it ends.
    void Add(const String& Head, const String& Tail = String());
    TNoteList& operator<<(const String& Note) {
        Add(Note);
        return *this;
    }
    qsizetype size() const { return qsizetype(FNotes.size()); }
    bool isEmpty() const { return FNotes.empty(); }
    String at(qsizetype Index) const;
    // Count notes from From on (all of them past it when Count is negative).
    QStringList mid(qsizetype From, qsizetype Count = -1) const;
    QStringList toList() const { return mid(0); }
    String join(QChar Separator) const { return toList().join(Separator); }
    // Keeps the first Count notes.
    void resize(qsizetype Count);
    void clear();

    class const_iterator {
    public:
        const_iterator(const TNoteList& List, qsizetype Index) : FList(&List), FIndex(Index) {}
        String operator*() const { return FList->at(FIndex); }
        const_iterator& operator++() {
            ++FIndex;
            return *this;
        }
        bool operator!=(const const_iterator& Other) const { return FIndex != Other.FIndex; }

    private:
        const TNoteList* FList;
        qsizetype FIndex;
    };
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

private:
    qsizetype HeadStart(size_t Index) const;

    String FHeads;                // every note's own text, one after the other
    // Each note: where its own text ends in FHeads, and its tail's index. In blocks: growing never copies
    // what is there, which would hold both copies at once.
    std::deque<uint64_t> FNotes;
    QStringList FTails;           // the tails, each once (0 is none)
    QHash<String, uint64_t> FTailIndex;
};

} // namespace shell
