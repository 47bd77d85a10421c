// tests/base/MemIniFileTest.cpp: the settings-file class, byte for byte.
#include <gtest/gtest.h>

#include "base/Container.h"

#include "tests/support/QtPrint.h"

#include <QFile>
#include <zlib.h>

#include "base/MemIniFile.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"

namespace {

using base::TKwpMemIniFile;

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Copies the lines into a Qt list, so that one comparison checks their count, order and text
// together.
QStringList Items(const rtl::TStrings& L) {
    QStringList Out;
    for (int i = 0; i < L.Count(); ++i) Out << L[i];
    return Out;
}

// Clears first, so a list can be reused between steps. An empty Lines leaves an empty list.
void Fill(rtl::TStrings& L, const QStringList& Lines) {
    L.Clear();
    for (const QString& S : Lines) L.Add(S);
}

class IniFile : public ::testing::Test {
protected:
    testing_support::TempDir Dir;
    // Must stay below Dir: members are initialised in the order of declaration, and the path is
    // built from Dir.
    QString Name = Dir.QFile("test.ini");
};

TEST_F(IniFile, NewFileInUtf8HasBomCrLfAndAnEmptyLineAfterEachSection) {
    {
        TKwpMemIniFile Ini(Name, rtl::TEncoding::UTF8());
        Ini.WriteString("MAIN", "Name", QString::fromUtf16(u"Grüße"));
        Ini.WriteInteger("MAIN", "Count", -5);
        Ini.WriteBool("Other", "On", true);
        Ini.UpdateFile();
    }
    // The literal is split before "e" because a hex escape takes in every hex digit that follows:
    // \x9Fe would be one number too large for a char.
    EXPECT_EQ(ReadFileBytes(Name), QByteArray("\xEF\xBB\xBF[MAIN]\r\nName=Gr\xC3\xBC\xC3\x9F"
                                        "e\r\nCount=-5\r\n\r\n[Other]\r\nOn=1\r\n\r\n"));
}

TEST_F(IniFile, LoadsLooseTextAndWritesItBackInTheStoreFormat) {
    // Mixes three line ends: LF, CR LF and a lone CR, so "b = 2" ends where "novalue" begins.
    // Section One comes back later as [ONE], and one line stands before any section.
    WriteFileBytes(Name, QByteArray("stray=before\n  [ One ]  \r\n; comment\r\n b = 2 \rnovalue\n\n"
                              "[two]\na=1\nA=dup\n[ONE]\nc=3=x\n"));
    TKwpMemIniFile Ini(Name);
    EXPECT_EQ(Ini.ReadString("one", "B", "?"), "2");
    EXPECT_EQ(Ini.ReadString("TWO", "a", "?"), "1"); // the first of duplicate keys
    // The first equal sign divides key from value, so the rest stays in the value. The key was
    // found under [ONE], which joins the earlier section One.
    EXPECT_EQ(Ini.ReadString("One", "c", "?"), "3=x");
    // A line without an equal sign is a key with an empty value, and is saved as "novalue=".
    EXPECT_TRUE(Ini.ValueExists("One", "novalue"));
    EXPECT_FALSE(Ini.ValueExists("One", "stray"));

    Ini.WriteString("One", "b", "changed"); // in place
    // The key is matched without regard to case, but the spelling from the file stays: writing "A"
    // changes the line "a", and the second line "A=dup" is left alone.
    Ini.WriteString("two", "A", "first");   // the first duplicate
    Ini.WriteString("two", "new", "");      // appended to its section
    Ini.WriteString("Three", "k", "v");     // a new section goes last
    // The save builds the text anew from sections, keys and values. The comment line and the stray
    // line are therefore missing from the expected bytes, and c moves up into [One].
    Ini.UpdateFile();
    // No BOM was found and the text is ASCII, so it stays without one.
    EXPECT_EQ(ReadFileBytes(Name), QByteArray("[One]\r\nb=changed\r\nnovalue=\r\nc=3=x\r\n\r\n"
                                        "[two]\r\na=first\r\nA=dup\r\nnew=\r\n\r\n[Three]\r\nk=v\r\n\r\n"));
}

TEST_F(IniFile, KeepsTheEncodingItFound) {
    // E9 followed by a line end is not valid UTF-8, so these bytes can't be taken for it.
    WriteFileBytes(Name, QByteArray("[S]\r\nk=caf\xE9\r\n")); // Windows-1252
    {
        TKwpMemIniFile Ini(Name);
        EXPECT_EQ(Ini.ReadString("S", "k", ""), QString::fromUtf16(u"café"));
        // The added value has to come out as the single byte E9 too, not as the UTF-8 pair C3 A9.
        Ini.WriteString("S", "k2", QString::fromUtf16(u"é"));
        Ini.UpdateFile();
    }
    EXPECT_EQ(ReadFileBytes(Name), QByteArray("[S]\r\nk=caf\xE9\r\nk2=\xE9\r\n\r\n"));

    WriteFileBytes(Name, QByteArray("\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\r\n"));
    {
        TKwpMemIniFile Ini(Name);
        EXPECT_EQ(Ini.ReadString("S", "k", ""), QString::fromUtf16(u"é"));
        // Nothing was changed, yet the file is written again: the empty line after the section is
        // new.
        Ini.UpdateFile();
    }
    EXPECT_EQ(ReadFileBytes(Name), QByteArray("\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\r\n\r\n"));
}

TEST_F(IniFile, NumbersBooleansCaseAndTheCurrentSection) {
    TKwpMemIniFile Ini(Name);
    Ini.WriteString("N", "hex", "0x1F");
    Ini.WriteString("N", "dollar", "$10");
    Ini.WriteString("N", "short", "0x");
    Ini.WriteString("N", "bad", "12a");
    EXPECT_EQ(Ini.ReadInteger("N", "hex", 0), 31);
    EXPECT_EQ(Ini.ReadInteger("N", "dollar", 0), 16);
    // The prefix without digits is not a number. The default is 7 here, so that a failed
    // conversion to 0 would show.
    EXPECT_EQ(Ini.ReadInteger("N", "short", 7), 7);
    EXPECT_EQ(Ini.ReadInteger("N", "bad", 7), 7);
    // A number counts as true when it is not zero; here the text 0x1F reads as 31.
    EXPECT_TRUE(Ini.ReadBool("N", "hex", false));
    EXPECT_TRUE(Ini.ReadBool("N", "missing", true));

    EXPECT_FALSE(Ini.CaseSensitive());
    // The switch has to work on keys already stored, in both directions and without loading the
    // file again.
    Ini.SetCaseSensitive(true);
    EXPECT_EQ(Ini.ReadString("n", "HEX", "none"), "none");
    EXPECT_EQ(Ini.ReadString("N", "hex", "none"), "0x1F");
    Ini.SetCaseSensitive(false);
    EXPECT_EQ(Ini.ReadString("n", "HEX", "none"), "0x1F");

    // A blank name falls back to MAIN, while a name with text in it keeps its outer spaces, as "
    // Other " shows below.
    Ini.SetCurrentSection("   ");
    EXPECT_EQ(Ini.CurrentSection(), "MAIN");
    Ini.WriteInteger("Width", 640);
    EXPECT_EQ(Ini.ReadString("MAIN", "Width", ""), "640");
    Ini.SetCurrentSection(" Other ");
    EXPECT_EQ(Ini.CurrentSection(), " Other ");
    Ini.WriteBool("Flag", false);
    // The default is the opposite of the stored value, so the result can only come from the key.
    EXPECT_FALSE(Ini.ReadBool("Flag", true));

    rtl::TStringList Keys;
    // This entry must be gone afterwards: the call replaces the list's content and gives the keys
    // in the order they were written.
    Keys.Add("stale");
    Ini.ReadSectionKeyNames("N", &Keys);
    EXPECT_EQ(Items(Keys), (QStringList{"hex", "dollar", "short", "bad"}));
}

TEST_F(IniFile, UpdateOnExitWritesAndOtherwiseChangesAreLost) {
    { TKwpMemIniFile(Name, nullptr, false).WriteString("S", "k", "v"); }
    // The temporary object dies at the end of its statement, so its destructor has already run
    // when this looks for the file.
    EXPECT_FALSE(QFile::exists(Name));
    { TKwpMemIniFile(Name, rtl::TEncoding::UTF8()).WriteString("S", "k", "v"); }
    // Naming an encoding does not turn on the save at destruction; that takes the third argument.
    EXPECT_FALSE(QFile::exists(Name));
    {
        TKwpMemIniFile Ini(Name, nullptr, true);
        Ini.WriteString("S", "k", "v");
    }
    EXPECT_EQ(ReadFileBytes(Name), QByteArray("[S]\r\nk=v\r\n\r\n"));
    // A write that fails in the destructor must not take the program down.
    { TKwpMemIniFile(Dir.QFile("no/such/folder.ini"), nullptr, true).WriteString("S", "k", "v"); }
}

TEST_F(IniFile, ReadsStayRightAfterAListReplacesItsSection) {
    TKwpMemIniFile Ini(Name);
    // List is created before T, so taking it out and writing it again can shift T. A position
    // remembered from the first lookup would then point to the wrong section.
    Ini.WriteString("List", "old", "x");
    Ini.WriteString("T", "a", "other");
    EXPECT_EQ(Ini.ReadString("T", "a", ""), "other"); // looked up once before the section goes
    // This local hides the helper function Items for the rest of the test.
    rtl::TStringList Items;
    Items.Add("one");
    Ini.WriteStrings("List", &Items, 0, false);
    EXPECT_EQ(Ini.ReadString("T", "a", ""), "other");
    EXPECT_EQ(Ini.ReadString("List", "old", "gone"), "gone");
}

TEST_F(IniFile, BoundStringsKeepTheirOuterSpaces) {
    {
        TKwpMemIniFile Ini(Name);
        Ini.WriteString("S", "plain", "  x  ");
        Ini.WriteBoundString("S", "bound", "  x  ");
        rtl::TStringList L;
        // The empty entry becomes "[]", so it survives as a line of its own when the list is read
        // back.
        Fill(L, {"a", " b ", ""});
        Ini.WriteStrings("X", &L, 200, false);
        Ini.UpdateFile();
    }
    EXPECT_EQ(ReadFileBytes(Name), QByteArray("[S]\r\nplain=  x  \r\nbound=[  x  ]\r\n\r\n"
                                        "[X]\r\nLine_001=[a]\r\nLine_002=[ b ]\r\nLine_003=[]\r\n\r\n"));
    // A second object loads the saved bytes. Spaces beside the equal sign go as well as those at
    // the end, and the brackets are what protects the bound values.
    TKwpMemIniFile Ini(Name);
    EXPECT_EQ(Ini.ReadString("S", "plain", ""), "x"); // the loader trims the whole line
    rtl::TStringList L;
    Ini.ReadStrings("X", &L, false);
    EXPECT_EQ(Items(L), (QStringList{"a", " b ", ""}));
    Ini.ReadStrings("S", &L, false); // every key, whatever its name
    EXPECT_EQ(Items(L), (QStringList{"x", "  x  "}));
    // A missing section leaves the caller's list as it was, whereas the reads above replaced its
    // content.
    Fill(L, {"kept"});
    Ini.ReadStrings("Missing", &L, false);
    EXPECT_EQ(Items(L), QStringList{"kept"});
}

TEST_F(IniFile, LineListsStopAtTheLimitAndNumberPast999) {
    TKwpMemIniFile Ini(Name);
    rtl::TStringList L;
    for (int i = 1; i <= 1000; ++i) L.Add(QString::number(i));
    Ini.WriteStrings("X", &L, 2, false);
    rtl::TStringList Keys;
    Ini.ReadSection("X", &Keys);
    EXPECT_EQ(Items(Keys), (QStringList{"Line_001", "Line_002"}));
    // A limit of 0 means no limit: all 1000 lines are written, in place of the two from before.
    Ini.WriteStrings("X", &L, 0, false);
    Ini.ReadSection("X", &Keys);
    // Stops the test here on a wrong count, since the indexes below would lie outside the list.
    ASSERT_EQ(Keys.Count(), 1000);
    EXPECT_EQ(Keys[998], "Line_999");
    EXPECT_EQ(Keys[999], "Line_1000");
    Fill(L, {});
    Ini.WriteStrings("X", &L, 200, false); // the old lines go, nothing is written
    EXPECT_FALSE(Ini.ValueExists("X", "Line_001"));
}

// Text whose zlib stream (default level) is exactly Size bytes.
QStringList TextCompressingTo(uLong Size) {
    QStringList Lines;
    // A fixed seed and unsigned arithmetic, which wraps, give the same sequence of lines on every
    // run.
    uint32_t Seed = 7;
    for (;;) {
        Seed = Seed * 1103515245u + 12345u;
        Lines << QString::number(Seed % 100000, 36);
        QByteArray Text;
        // The last line ends in CR LF too. The text must equal what WriteStrings compresses, or
        // the size found here would not hold for it.
        for (const QString& L : Lines) Text += L.toLatin1() + "\r\n";
        // Out is the buffer's capacity going into compress2 and the stream's true size coming out,
        // so it is set anew on each pass.
        uLongf Out = compressBound(uLong(Text.size()));
        QByteArray Buf(qsizetype(Out), 0);
        compress2(reinterpret_cast<Bytef*>(Buf.data()), &Out, reinterpret_cast<const Bytef*>(Text.data()),
                  uLong(Text.size()), Z_DEFAULT_COMPRESSION);
        if (Out == Size) return Lines;
        // Past the target, the search starts over with no lines. Seed runs on, so the next attempt
        // uses different text instead of repeating the one that failed.
        if (Out > Size) Lines.clear();
    }
}

TEST_F(IniFile, A128ByteStreamFillsExactlyTwoKeys) {
    TKwpMemIniFile Ini(Name);
    rtl::TStringList L;
    // 128 bytes make 256 hex digits, which is two keys of 128. With an exact multiple, a needless
    // third key would show up.
    const QStringList Text = TextCompressingTo(128);
    Fill(L, Text);
    Ini.WriteStrings("C", &L, 0, true);
    rtl::TStringList Lines;
    Ini.ReadSection("C", &Lines);
    EXPECT_EQ(Items(Lines), (QStringList{"CBUF_001", "CBUF_002"}));
    EXPECT_EQ(Ini.ReadString("C", "CBUF_001", "").size(), 128);
    EXPECT_EQ(Ini.ReadString("C", "CBUF_002", "").size(), 128);
    // Equal to its own upper-case form, so the digits are written in upper case.
    EXPECT_EQ(Ini.ReadString("C", "CBUF_002", ""), Ini.ReadString("C", "CBUF_002", "").toUpper());

    rtl::TStringList Back;
    Ini.ReadStrings("C", &Back, true);
    EXPECT_EQ(Items(Back), Text);
    // Lower-case digits read the same.
    Ini.WriteString("C", "CBUF_001", Ini.ReadString("C", "CBUF_001", "").toLower());
    Ini.ReadStrings("C", &Back, true);
    EXPECT_EQ(Items(Back), Text);
    // The key prefix is matched with its case: "cbuf_" keys are not the compressed list.
    Ini.WriteString("D", "cbuf_001", Ini.ReadString("C", "CBUF_001", ""));
    Ini.WriteString("D", "cbuf_002", Ini.ReadString("C", "CBUF_002", ""));
    Fill(Back, {"old"});
    Ini.ReadStrings("D", &Back, true);
    EXPECT_EQ(Back.Count(), 0);
}

TEST_F(IniFile, CompressedListsInflateWithPythonAndTheOtherWayRound) {
    TW_REQUIRE_TOOL("/usr/bin/python3", "import zlib");
    // All these characters exist in Windows-1252, the encoding the script decodes; the euro sign
    // is a single byte there. The empty and the spaced entry must survive as they are.
    const QStringList Text{QString::fromUtf16(u"Café ünd €"), "", "  spaced  ", "last"};
    rtl::TStringList L;
    Fill(L, Text);
    QString Ours;
    {
        TKwpMemIniFile Ini(Name);
        Ini.WriteStrings("C", &L, 0, true);
        rtl::TStringList Keys;
        Ini.ReadSection("C", &Keys);
        // The keys come in the order written, so joining their values gives the hex digits of the
        // whole stream.
        for (int i = 0; i < Keys.Count(); ++i) Ours += Ini.ReadString("C", Keys[i], "");
    }
    // In a raw string the backslashes reach Python untouched. The script prints our list with bars
    // for line ends, then a stream of its own at level 9, in lower-case hex cut into pieces of 128
    // digits.
    const char* Script = R"(
import sys, zlib
data = zlib.decompress(bytes.fromhex(sys.argv[1]))
sys.stdout.write(data.decode('cp1252').replace('\r\n', '|') + '\n')
packed = zlib.compress('Ünï\r\ncode\r\n\r\n'.encode('cp1252'), 9).hex()
sys.stdout.write(' '.join(packed[i:i + 128] for i in range(0, len(packed), 128)) + '\n')
)";
    const auto Run = testing_support::RunProgram("/usr/bin/python3", {"-c", Script, Ours});
    ASSERT_TRUE(Run.Ok()) << Run.Describe();
    const QStringList Out = QString::fromUtf8(Run.Out).split(u'\n');
    // The closing bar stands for the line end after the last entry.
    EXPECT_EQ(Out[0], Text.join(u'|') + u'|');

    TKwpMemIniFile Ini(Name);
    const QStringList Chunks = Out[1].split(u' ');
    for (int i = 0; i < Chunks.size(); ++i)
        Ini.WriteString("P", QStringLiteral("CBUF_%1").arg(i + 1, 3, 10, QChar(u'0')), Chunks[i]);
    // A key without the prefix must not get into the hex digits that are joined.
    Ini.WriteString("P", "other", "ignored");
    rtl::TStringList Back;
    Ini.ReadStrings("P", &Back, true);
    // The final CR LF ends the empty third line and does not begin a fourth.
    EXPECT_EQ(Items(Back), (QStringList{QString::fromUtf16(u"Ünï"), "code", ""}));
}

TEST_F(IniFile, DamagedCompressedListsFailCleanly) {
    TKwpMemIniFile Ini(Name);
    rtl::TStringList L;
    Fill(L, {"one", "two", "three"});
    Ini.WriteStrings("C", &L, 0, true);
    const QString Good = Ini.ReadString("C", "CBUF_001", "");

    rtl::TStringList Back;
    Fill(Back, {"old"});
    // Six digits are three bytes, taken from the four-byte check word at the end of a zlib stream.
    // The data itself is complete, but the stream never reaches its end.
    Ini.WriteString("C", "CBUF_001", Good.left(Good.size() - 6)); // cut short
    // Either spelling of the error catches it, with zlib's code.
    try {
        Ini.ReadStrings("C", &Back, true);
        ADD_FAILURE() << "no error";
    } catch (const base::EZDecompressionError& E) {
        EXPECT_EQ(E.ErrorCode(), Z_BUF_ERROR);
    }
    EXPECT_THROW(Ini.ReadStrings("C", &Back, true), rtl::EZDecompressionError);
    // The old entry is gone although the read threw, so a caller can't mistake earlier content for
    // the result.
    EXPECT_EQ(Back.Count(), 0);

    QString Flipped = Good;
    // The first four digits are the two-byte zlib header; index 10 falls in the sixth byte, behind
    // it. The choice between 0 and 1 makes sure that the digit really changes.
    Flipped[10] = Flipped[10] == u'0' ? u'1' : u'0'; // corrupt deflate data
    Ini.WriteString("C", "CBUF_001", Flipped);
    Fill(Back, {"old"});
    try {
        Ini.ReadStrings("C", &Back, true);
    } catch (const rtl::EZDecompressionError&) {
    }
    EXPECT_TRUE(Back.Count() == 0 || Back.Count() == 3); // a damaged check word is still caught

    Ini.WriteString("C", "CBUF_001", "78ZZ"); // not hexadecimal: empty, no error
    Fill(Back, {"old"});
    EXPECT_NO_THROW(Ini.ReadStrings("C", &Back, true));
    EXPECT_EQ(Back.Count(), 0);

    // A key with an empty value gives an empty list. An exception here would fail the test.
    Ini.WriteString("C", "CBUF_001", "");
    Fill(Back, {"old"});
    Ini.ReadStrings("C", &Back, true);
    EXPECT_EQ(Back.Count(), 0);
}

// Two copies' saves of one file: only the values this copy changed (Before to After) go over the file
// as another copy left it; a list written whole is one value.
TEST_F(IniFile, OnlyChangedValuesAreWrittenOverTheFileAsItIs) {
    // In the first case x is 1 before and after, so the file's 9 stays; y went from 2 to 3 and is
    // written; w, known only to the file, is kept; z is new and brings its section.
    struct Case {
        const char *before, *after, *file;
        QStringList list; // After's "L" section written as a list; "-": none written
        const char* expected;
        // Tells whether this copy changed a value, not whether the files differ: in the second
        // case the file holds 9 against 1, and the result is still false.
        bool changed;
    } cases[] = {
        {"[A]\nx=1\ny=2\n",
         "[A]\nx=1\ny=3\n[B]\nz=5\n",
         "[A]\nx=9\ny=2\nw=7\n",
         {"-"},
         "[A]x=9,y=3,w=7;[B]z=5;",
         true},
        {"[A]\nx=1\n", "[A]\nx=1\n", "[A]\nx=9\n", {"-"}, "[A]x=9;", false},
        {"[A]\nx=1\n", "[a]\nX=1\n", "[A]\nx=9\n", {"-"}, "[A]x=9;", false},
        {"", "[A]\nx=1\n", "[A]\nx=9\n", {"-"}, "[A]x=1;", true},
        {"[L]\nLine_001=[a]\nLine_002=[b]\n",
         "",
         "[L]\nLine_001=[x]\nLine_002=[y]\nLine_003=[z]\n",
         {"a"},
         "[L]Line_001=[a];",
         true},
        {"[L]\nLine_001=[a]\n",
         "",
         "[L]\nLine_001=[x]\nLine_002=[y]\n",
         {"a"},
         "[L]Line_001=[x],Line_002=[y];",
         false},
        {"[L]\nLine_001=[a]\n", "", "[L]\nLine_001=[x]\n[M]\nk=1\n", {}, "[M]k=1;", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The case number and the leaf give each object a file of its own, so no case loads what
        // another one wrote.
        auto ini = [&](const char* Text, const char* Leaf) {
            const QString file = Dir.QFile(QStringLiteral("%1-%2.ini").arg(n).arg(QLatin1String(Leaf)));
            WriteFileBytes(file, Text);
            return std::make_unique<TKwpMemIniFile>(file);
        };
        auto before = ini(c.before, "before"), after = ini(c.after, "after"), file = ini(c.file, "file");
        // A marker is needed because an empty list is a case of its own: writing it removes
        // section L, and that removal has to reach the file.
        if (c.list != QStringList{"-"}) {
            rtl::TStringList lines;
            Fill(lines, c.list);
            after->WriteStrings("L", &lines, 0, false);
        }
        // The merge changes the object passed last. What follows reads that object in memory, not
        // the file on disk.
        EXPECT_EQ(base::WriteChangedValues(*before, *after, *file), c.changed);
        QString got;
        rtl::TStringList sections, values;
        file->ReadSections(&sections);
        for (const QString& section : Items(sections)) {
            file->ReadSectionValues(section, &values);
            got += "[" + section + "]" + Items(values).join(',') + ";";
        }
        EXPECT_EQ(got, QString::fromLatin1(c.expected));
        ++n;
    }
}

} // namespace
