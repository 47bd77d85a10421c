// Notes kept compactly: each comes back whole and in order, however the notes share their tails, also
// after the list is cut back or cleared.
#include "app/shell/NoteList.h"

#include <gtest/gtest.h>

namespace {

TEST(NoteList, EachNoteComesBackWholeAndInOrder) {
    shell::TNoteList notes;
    EXPECT_TRUE(notes.isEmpty());
    notes.Add("a.webm", ": not found (named in x.lst)");
    notes << "a note of its own";
    notes.Add("", ": not found (named in x.lst)"); // a tail alone
    notes.Add("b.webm", ": already listed");
    notes.Add("c" + QString(QChar(0xDCE9)) + ".webm", ": not found (named in x.lst)"); // a carried byte
    notes.Add("d.webm");
    const QStringList all{"a.webm: not found (named in x.lst)", "a note of its own", ": not found (named in x.lst)",
                          "b.webm: already listed", "c" + QString(QChar(0xDCE9)) + ".webm: not found (named in x.lst)", "d.webm"};
    EXPECT_EQ(notes.size(), 6);
    EXPECT_FALSE(notes.isEmpty());
    EXPECT_EQ(notes.toList(), all);
    QStringList walked;
    for (const QString& note : notes) walked << note;
    EXPECT_EQ(walked, all);
    EXPECT_EQ(notes.at(3), all[3]);
    EXPECT_EQ(notes.mid(2, 2), all.mid(2, 2));
    EXPECT_EQ(notes.mid(4, 10), all.mid(4));
    EXPECT_EQ(notes.mid(5), all.mid(5));
    EXPECT_EQ(notes.mid(6), QStringList());
    EXPECT_EQ(notes.join('|'), all.join('|'));

    // Cut back, the rest is as it was and more notes follow it.
    notes.resize(7);
    EXPECT_EQ(notes.toList(), all);
    notes.resize(4);
    EXPECT_EQ(notes.toList(), all.mid(0, 4));
    notes.Add("e.webm", ": already listed");
    EXPECT_EQ(notes.toList(), all.mid(0, 4) << "e.webm: already listed");
    notes.resize(1);
    EXPECT_EQ(notes.toList(), all.mid(0, 1));
    notes.resize(0);
    EXPECT_TRUE(notes.isEmpty());
    notes.Add("f.webm", ": not found (named in x.lst)");
    EXPECT_EQ(notes.toList(), QStringList{"f.webm: not found (named in x.lst)"});
    notes.clear();
    EXPECT_EQ(notes.size(), 0);
    notes << "g";
    EXPECT_EQ(notes.toList(), QStringList{"g"});
}

} // namespace
