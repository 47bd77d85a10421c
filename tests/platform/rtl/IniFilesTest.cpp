/*
 * Checks how the INI stores load text, change it and save it, down to the exact bytes on disk. The
 * usual path writes raw bytes into a temporary folder, builds a TMemIniFile on them, which reads
 * the file at construction, changes the store and calls UpdateFile, after which the file is
 * compared. TIniFile goes to the file on its calls instead and needs no UpdateFile. Tests of
 * conversion rules alone use a store that is never saved. The fchmod defined here takes the place
 * of the library's and obeys ModeChangeError, state that outlives a test, so a test that sets it
 * must put it back to 0.
 */
#include "rtl/IniFiles.h"

#include "rtl/Files.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/support/WithoutOverrides.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {
// Set: every mode change fails with it, as on a file system that keeps no modes (FAT under FUSE: ENOSYS).
std::atomic<int> ModeChangeError{0};
} // namespace

// The system's call, unless a test refuses it.
extern "C" int fchmod(int Fd, mode_t Mode) noexcept {
    // A refusal looks like the system's own: errno set and -1 returned. With 0 the request goes to
    // the kernel by its call number, since calling fchmod by name here would only enter this
    // function again.
    if (const int err = ModeChangeError.load()) {
        errno = err;
        return -1;
    }
    return int(::syscall(SYS_fchmod, Fd, Mode));
}

using namespace rtl;
using testing_support::ReadFileBytes;
using testing_support::TempDir;

namespace {

// Copies the entries out one by one, so that a check can compare the whole list at once, its order
// and repeated entries included.
QStringList Lines(TStrings& list) {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) out << list.Strings(i);
    return out;
}

// A file that exercises every loading rule: BOM, mixed line ends, blanks around everything, comments,
// text before the first section, a continued section, duplicate keys, a key without '='.
const QByteArray kMessy =
    "\xEF\xBB\xBF"
    "orphan=dropped\r\n"
    "  [ Main ]  \r\n"
    "; a comment\n"
    "Width = 640\r"
    "\r\n"
    "Title=  caf\xC3\xA9  \r\n"
    "flag\n"
    "[Other]\n"
    "k=1\n"
    "[main]\n"
    "Width=800\n"
    "Empty=\n";

} // namespace

// The headers [ Main ] and [main] give one section under the name read first, holding the keys of
// both in file order. The orphan line stands before any header, so it belongs to no section and is
// dropped.
TEST(MemIniFile, LoadsByTheClassLibrarysRules) {
    TempDir dir;
    TMemIniFile ini(dir.Write(QStringLiteral("s.ini"), kMessy));
    EXPECT_EQ(ini.Encoding(), TEncoding::UTF8());
    TStringList list;
    ini.ReadSections(&list);
    EXPECT_EQ(Lines(list), (QStringList{"Main", "Other"}));
    // Reading into the list replaces what it held, so one list serves several reads. Both Width
    // entries are listed: loading does not merge duplicate keys.
    ini.ReadSection(QStringLiteral("MAIN"), &list);
    EXPECT_EQ(Lines(list), (QStringList{"Width", "Title", "flag", "Width", "Empty"}));
    ini.ReadSectionValues(QStringLiteral("main"), &list);
    // The blanks around '=' and at the line's end are gone, and flag, read without '=', comes back
    // as a key with an empty value, in the same form as Empty.
    EXPECT_EQ(Lines(list), (QStringList{"Width=640", QString::fromUtf8("Title=caf\xC3\xA9"), "flag=", "Width=800", "Empty="}));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("width"), 0), 640);   // the first duplicate
    // Empty is there with no text, so the read gives that empty text and not the default d. The
    // default is for a key that is not found, such as orphan below.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Empty"), QStringLiteral("d")), QString());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("orphan"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("main"), QStringLiteral("FLAG")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Nowhere")));
}

// Without SetKeepLines a save builds the text anew from the sections and keys. The comment, the
// orphan line and the stray blank line are therefore gone, the later [main] has joined the first,
// each line ends in CR LF and a blank line closes each section.
TEST(MemIniFile, WritesByteExactlyWithChangesInPlaceAndAppended) {
    TempDir dir;
    const QString name = dir.Write(QStringLiteral("s.ini"), kMessy);
    TMemIniFile ini(name);
    // The name is matched without regard to case but keeps the spelling it was read with:
    // Width=640 becomes Width=1024, while the second entry, Width=800, is not touched.
    ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("WIDTH"), QStringLiteral("1024"));   // first duplicate, in place
    ini.WriteInteger(QStringLiteral("Other"), QStringLiteral("new"), -5);
    ini.WriteBool(QStringLiteral("Added"), QStringLiteral("On"), true);
    ini.DeleteKey(QStringLiteral("main"), QStringLiteral("flag"));
    ini.UpdateFile();
    EXPECT_EQ(ReadFileBytes(name), QByteArray("\xEF\xBB\xBF"
                                              "[Main]\r\nWidth=1024\r\nTitle=caf\xC3\xA9\r\nWidth=800\r\nEmpty=\r\n\r\n"
                                              "[Other]\r\nk=1\r\nnew=-5\r\n\r\n"
                                              "[Added]\r\nOn=1\r\n\r\n"));
}

// Keeping the lines: each change of the store against the messy file above (its last line left without
// an end), with what the file then holds; every line no change touched stays as read, in its place.
TEST(MemIniFile, KeepingTheLinesRewritesOnlyWhatChanged) {
    // Without its final newline the text ends in an open line, Empty=. A case that appends must
    // end that line first, or New=n would become part of Empty's value.
    const QByteArray messy = kMessy.chopped(1);
    // A lambda without captures converts to a plain function pointer, so each case can carry its
    // change in the table. The expected text is mostly messy with one passage replaced, made on a
    // copy because replace works in place. A rewritten line keeps its own line end, such as the
    // lone CR after Width, while an added line gets CR LF. In the erased section the CR LF after
    // that CR is a blank line of its own, so it stays.
    struct Case {
        const char* name;
        void (*change)(TMemIniFile&);
        QByteArray expected;
    } cases[] = {
        {"nothing", [](TMemIniFile&) {}, messy},
        {"a value in place, the key's name as read",
         [](TMemIniFile& Ini) { Ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("WIDTH"), QStringLiteral("1024")); },
         QByteArray(messy).replace("Width = 640\r", "Width=1024\r")},
        {"the same value written again",
         [](TMemIniFile& Ini) { Ini.WriteString(QStringLiteral("main"), QStringLiteral("Title"), QString::fromUtf8("caf\xC3\xA9")); },
         messy},
        {"a key deleted", [](TMemIniFile& Ini) { Ini.DeleteKey(QStringLiteral("Main"), QStringLiteral("flag")); },
         QByteArray(messy).replace("flag\n", "")},
        {"a new key after its section's last key line, the line ended first",
         [](TMemIniFile& Ini) { Ini.WriteString(QStringLiteral("Main"), QStringLiteral("New"), QStringLiteral("n")); },
         messy + "\r\nNew=n\r\n"},
        {"a section erased: its lines go, the comments stay",
         [](TMemIniFile& Ini) { Ini.EraseSection(QStringLiteral("Main")); },
         "\xEF\xBB\xBF" "orphan=dropped\r\n; a comment\n\r\n[Other]\nk=1\n"},
        {"a section erased and written anew: in its place, the new keys after its last key line",
         [](TMemIniFile& Ini) {
             // Both steps happen before one save, so the section must find its old place again.
             // The header stays [Other] as read, although the write names it OTHER, and k2 stands
             // where k was.
             Ini.EraseSection(QStringLiteral("Other"));
             Ini.WriteString(QStringLiteral("OTHER"), QStringLiteral("k2"), QStringLiteral("2"));
         },
         QByteArray(messy).replace("[Other]\nk=1\n", "[Other]\nk2=2\r\n")},
        {"a new section last", [](TMemIniFile& Ini) { Ini.WriteString(QStringLiteral("Added"), QStringLiteral("On"), QStringLiteral("1")); },
         messy + "\r\n[Added]\r\nOn=1\r\n\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString name = dir.Write(QStringLiteral("s.ini"), messy);
        TMemIniFile ini(name);
        // The constructor has already read the file here. Lines are kept because the mode is on
        // before the first change and before the save.
        ini.SetKeepLines(true);
        c.change(ini);
        ini.UpdateFile();
        EXPECT_EQ(ReadFileBytes(name).toStdString(), c.expected.toStdString()) << c.name;
    }
}

// Kept lines keep the file's mark as read, none or one; a file not read gets the encoding's.
TEST(MemIniFile, KeepingTheLinesKeepsTheMarkAsRead) {
    const QByteArray body = "; my note\r\n[MAIN]\r\nLeft=1\r\nTop=2\r\n";
    const QByteArray changed = QByteArray(body).replace("Left=1", "Left=5");
    // With lines kept, the mark found on disk decides, not the encoding given. UTF-8 puts a mark
    // on a file that did not exist, as the last case shows, yet a file read without a mark is
    // saved without one. The comment line and Top must come back untouched in the other three.
    struct Case {
        const char* name;
        TEncoding* (*encoding)();
        QByteArray before, after;
    } cases[] = {
        {"none, UTF-8 given", &TEncoding::UTF8, body, changed},
        {"one, UTF-8 given", &TEncoding::UTF8, "\xEF\xBB\xBF" + body, "\xEF\xBB\xBF" + changed},
        {"one, found by it", nullptr, "\xEF\xBB\xBF" + body, "\xEF\xBB\xBF" + changed},
        {"no file, UTF-8 given", &TEncoding::UTF8, QByteArray(), "\xEF\xBB\xBF[MAIN]\r\nLeft=5\r\n\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // A null array, as opposed to an empty one, stands for the case without a file: only the
        // path is formed and nothing is written there before the store is built.
        const QString name = c.before.isNull() ? dir.QFile(QStringLiteral("s.ini")) : dir.Write(QStringLiteral("s.ini"), c.before);
        TMemIniFile ini(name, c.encoding ? c.encoding() : nullptr);
        ini.SetKeepLines(true);
        ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("Left"), QStringLiteral("5"));
        ini.UpdateFile();
        EXPECT_EQ(ReadFileBytes(name).toStdString(), c.after.toStdString()) << c.name;
    }
}

// The text saved is one section with one key set to U+00E9, a character whose bytes tell the
// encodings apart: E9 in ANSI, C3 A9 in UTF-8 and E9 00 in little-endian UTF-16. The field
// expected holds the complete file, with its mark where there is one.
struct SaveCase {
    const char* name;
    TEncoding* (*encoding)();        // nullptr: none given
    QByteArray expected;
};

class SaveEncoding : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveEncoding, WritesThePreambleAndTheText) {
    const auto& c = GetParam();
    TempDir dir;
    const QString name = dir.QFile(QStringLiteral("new.ini"));
    TMemIniFile ini(name, c.encoding ? c.encoding() : nullptr);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QString::fromUtf8("\xC3\xA9"));
    ini.UpdateFile();
    EXPECT_EQ(ReadFileBytes(name), c.expected);
    // The second store is given no encoding and has to find it in the bytes. A mark settles it;
    // without one, C3 A9 is valid UTF-8, while a lone E9 before CR is not and is read as ANSI.
    TMemIniFile back(name);                                   // read back by detection
    EXPECT_EQ(back.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QString::fromUtf8("\xC3\xA9"));
}

// The UTF-16 text needs its length spelled out, because a QByteArray made from a plain literal
// stops at the first NUL. The 26 bytes are 2 for the mark, 10 for [S] and its line end, 10 for the
// key line and 4 for the closing blank line. The last argument names each test after its case, so
// a name may hold only letters, digits and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Encodings, SaveEncoding,
    ::testing::Values(
        SaveCase{"None", nullptr, QByteArray("[S]\r\nk=\xE9\r\n\r\n")},
        SaveCase{"Utf8", &TEncoding::UTF8, QByteArray("\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\r\n\r\n")},
        SaveCase{"Utf8NoBom", &TEncoding::UTF8NoBOM, QByteArray("[S]\r\nk=\xC3\xA9\r\n\r\n")},
        SaveCase{"Unicode", &TEncoding::Unicode,
                 QByteArray("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xE9\0\r\0\n\0\r\0\n\0", 26)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemIniFile, KeepsTheEncodingItFoundWithoutABom) {
    TempDir dir;
    const QString utf8 = dir.Write(QStringLiteral("u.ini"), "[S]\nk=caf\xC3\xA9\n");
    const QString ansi = dir.Write(QStringLiteral("a.ini"), "[S]\nk=caf\xE9\n");
    TMemIniFile u(utf8), a(ansi);
    EXPECT_EQ(u.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(a.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QString::fromUtf8("caf\xC3\xA9"));
    // Neither store was changed, yet the save still writes the text anew, with CR LF and a closing
    // blank line. What must survive is the encoding found on loading: C3 A9 stays two bytes in one
    // file and E9 stays one byte in the other.
    u.UpdateFile();
    a.UpdateFile();
    EXPECT_EQ(ReadFileBytes(utf8), QByteArray("[S]\r\nk=caf\xC3\xA9\r\n\r\n"));   // no BOM added
    EXPECT_EQ(ReadFileBytes(ansi), QByteArray("[S]\r\nk=caf\xE9\r\n\r\n"));
}

TEST(MemIniFile, AGivenEncodingSkipsOnlyItsOwnBom) {
    TempDir dir;
    const QString name = dir.Write(QStringLiteral("s.ini"), "\xEF\xBB\xBF[S]\nk=v\n");
    TMemIniFile ansi(name, TEncoding::ANSI());               // the BOM is text here, on the first line
    // In ANSI the three bytes of the mark are ordinary letters, so the first line does not begin
    // with '[' and is no header. The line k=v then stands before any section and is dropped, which
    // leaves no section at all.
    TStringList sections;
    ansi.ReadSections(&sections);
    EXPECT_EQ(sections.Count(), 0);
    TMemIniFile utf8(name, TEncoding::UTF8());
    EXPECT_EQ(utf8.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("v"));
}

struct IntegerCase {
    const char* text;
    int expected;
};

class ReadInteger : public ::testing::TestWithParam<IntegerCase> {};

// The default 99 is the value of no valid text in the table, so getting it means the text was
// refused. Text is taken whole or not at all: 12a does not give 12, 0x without digits does not
// give 0, and 99999999999 is past the int limit of 2147483647. Both 0x1F and $1f give 16 + 15 =
// 31.
TEST_P(ReadInteger, ReadsHexAfter0xOrDollarAndFallsBackToTheDefault) {
    // The braces matter: with round brackets, ini(QString()) would declare a function instead of a
    // store.
    TMemIniFile ini{QString()};
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 99), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ReadInteger,
                         ::testing::Values(IntegerCase{"42", 42}, IntegerCase{"-7", -7}, IntegerCase{"0x1F", 31},
                                           IntegerCase{"0X10", 16}, IntegerCase{"0x", 99}, IntegerCase{"$1f", 31},
                                           IntegerCase{"12a", 99}, IntegerCase{"", 99},
                                           IntegerCase{"99999999999", 99}));

TEST(MemIniFile, ReadBoolIsAnyNonZeroInteger) {
    TMemIniFile ini{QString()};
    ini.WriteString(QStringLiteral("S"), QStringLiteral("two"), QStringLiteral("2"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("zero"), QStringLiteral("0"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("text"), QStringLiteral("yes"));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("two"), false));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("zero"), true));
    // The text yes is no integer, so the default decides. Asking with true shows this, because a
    // failed read counted as 0 would give false.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("text"), true));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("missing"), false));
    ini.WriteBool(QStringLiteral("S"), QStringLiteral("b"), false);
    // WriteBool stores a digit, not a word, so that ReadBool and ReadInteger can both read it.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("b"), QString()), QStringLiteral("0"));
}

TEST(MemIniFile, FloatsAndDatesRoundTripAndBadTextGivesTheDefault) {
    TMemIniFile ini{QString()};
    ini.WriteFloat(QStringLiteral("S"), QStringLiteral("f"), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("f"), 0), 2.5);
    ini.WriteDate(QStringLiteral("S"), QStringLiteral("d"), 44362.0);
    EXPECT_DOUBLE_EQ(ini.ReadDate(QStringLiteral("S"), QStringLiteral("d"), 0), 44362.0);
    // Text that is neither a number nor a date raises nothing; the caller's default comes back.
    // The defaults 7.5 and 3.0 are not 0, so a failed conversion that ended in 0 would show.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("bad"), QStringLiteral("x1"));
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("bad"), 7.5), 7.5);
    EXPECT_DOUBLE_EQ(ini.ReadDateTime(QStringLiteral("S"), QStringLiteral("bad"), 3.0), 3.0);
}

TEST(MemIniFile, IgnoresCaseByLocaleUnlessCaseSensitive) {
    TMemIniFile ini{QString()};
    // The literals are split after a hex escape because the escape takes every hex digit that
    // follows: in an unsplit literal, the b and e of "ber" would be read as part of \x9C. The
    // sharp s is the same in both spellings, so only the other letters are folded.
    ini.WriteString(QString::fromUtf8("\xC3\x9C" "ber"), QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e"), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QString::fromUtf8("\xC3\xBC" "BER"), QString::fromUtf8("GR\xC3\x96\xC3\x9F" "E"), QString()),
              QStringLiteral("1"));
    // The switch acts on a store that is already filled: the section written above no longer
    // answers to a name that differs only in the case of its first letter.
    ini.SetCaseSensitive(true);
    EXPECT_EQ(ini.ReadString(QString::fromUtf8("\xC3\xBC" "ber"), QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e"), QStringLiteral("d")),
              QStringLiteral("d"));
    // With case now significant, this write finds no section of that exact name and makes a second
    // one beside the first, hence the count of 2.
    ini.WriteString(QString::fromUtf8("\xC3\xBC" "ber"), QStringLiteral("k"), QStringLiteral("2"));
    TStringList sections;
    ini.ReadSections(&sections);
    EXPECT_EQ(sections.Count(), 2);
}

TEST(MemIniFile, EraseSectionAndEmptySections) {
    TempDir dir;
    TMemIniFile ini(dir.Write(QStringLiteral("s.ini"), "[A]\nk=1\n[Empty]\n[B]\nk=2\n"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Empty")));   // no keys: the class library says it is absent
    ini.EraseSection(QStringLiteral("a"));
    TStringList list;
    // ReadSections still lists Empty although SectionExists denied it above, so the two must not
    // be taken for the same question. GetStrings also gives it its header and the blank line that
    // closes every section.
    ini.ReadSections(&list);
    EXPECT_EQ(Lines(list), (QStringList{"Empty", "B"}));
    ini.GetStrings(&list);
    EXPECT_EQ(Lines(list), (QStringList{"[Empty]", "", "[B]", "k=2", ""}));
}

TEST(MemIniFile, SetStringsParsesAndRenameReloads) {
    TempDir dir;
    // The store starts without a file; SetStrings parses the lines by the rules used for a file.
    // The blanks around a and b go, the line starting with ';' is a comment and makes no key, and
    // names are matched without regard to case.
    TMemIniFile ini{QString()};
    TStringList text;
    text.SetText(QStringLiteral("[X]\r\n a = b \r\n;c=d\r\nf\r\n")); // "f": a one-letter line, a key too
    ini.SetStrings(&text);
    EXPECT_EQ(ini.ReadString(QStringLiteral("x"), QStringLiteral("A"), QString()), QStringLiteral("b"));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("X"), QStringLiteral("f")));
    const QString other = dir.Write(QStringLiteral("o.ini"), "[Y]\nz=9\n");
    // With false only the name changes: section X stays in memory and the file at the new name is
    // not read yet. With true below, the store is loaded again from that file, so X is lost and Y
    // appears.
    ini.Rename(other, false);
    EXPECT_EQ(ini.FileName(), other);
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("X")));
    ini.Rename(other, true);
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("X")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Y"), QStringLiteral("z"), 0), 9);
    ini.Clear();
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Y")));
}

TEST(MemIniFile, UpdateFileReplacesThroughATemporaryFileAndKeepsThePermissions) {
    TempDir dir;
    const QString name = dir.Write(QStringLiteral("s.ini"), "[A]\nk=1\n");
    ASSERT_EQ(::chmod(name.toLocal8Bit().constData(), 0640), 0);
    const QString link = dir.QFile(QStringLiteral("link.ini"));
    // The link's target is relative, so it is looked up in the link's own folder, where s.ini
    // lies.
    ASSERT_EQ(::symlink("s.ini", link.toLocal8Bit().constData()), 0);
    // The store is given only the link's name. Were a temporary file renamed onto that name, the
    // link would become a plain file and s.ini would keep its old text, so the save has to work on
    // the file behind the link.
    TMemIniFile ini(link);
    ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2"));
    ini.UpdateFile();
    EXPECT_EQ(ReadFileBytes(name), QByteArray("[A]\r\nk=2\r\n\r\n"));   // the link's target got the text
    struct stat st {};
    // lstat looks at the link itself, whereas stat below follows it to s.ini. The mode 0640 set
    // above must be found there, although a new file may have other modes when it is made.
    ASSERT_EQ(::lstat(link.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(name.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The two entries are s.ini and link.ini. Hidden is asked for as well, so that a temporary
    // file with a leading dot would be counted.
    EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);   // nothing left over
}

// A stick's FAT file system sets no modes: the new content is saved all the same, over an old file or as
// a new one, and no temporary file is left.
TEST(MemIniFile, AModeThatCannotBeSetCostsNoSave) {
    TempDir dir;
    const QString old = dir.Write(QStringLiteral("old.ini"), "[A]\nk=1\n");
    for (const QString& name : {old, dir.QFile(QStringLiteral("new.ini"))}) {
        TMemIniFile ini(name);
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2"));
        // The refusal is set just around the save. EXPECT_NO_THROW catches whatever UpdateFile
        // throws, so the reset after it is reached in either case and the checks and tests that
        // follow get the real call again.
        ModeChangeError = ENOSYS;
        EXPECT_NO_THROW(ini.UpdateFile()) << name.toStdString();
        ModeChangeError = 0;
        EXPECT_EQ(ReadFileBytes(name), QByteArray("[A]\r\nk=2\r\n\r\n")) << name.toStdString();
    }
    // The list comes sorted by name, which puts new.ini first, and a temporary file left behind
    // would show as a third entry.
    EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({QStringLiteral("new.ini"), QStringLiteral("old.ini")}));
}

// A save that cannot be made or written raises and leaves the old file. Its folder missing: nothing to
// make it in. A folder that takes no new file (for root too, its overrides dropped): a new file cannot be
// made there; the old one is written in place, and a write that fails half-way (the file may not grow)
// leaves its old bytes whole.
TEST(MemIniFile, AFailedWriteRaisesAndLeavesTheOldFile) {
    TempDir dir;
    TMemIniFile missingFolder(dir.QFile(QStringLiteral("no/such/s.ini")));
    missingFolder.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"));
    // UpdateFile does not make the folders on the way to the file; it raises instead. Building the
    // store and writing to it above raise nothing, because a file that does not exist is just an
    // empty store.
    EXPECT_THROW(missingFolder.UpdateFile(), EFCreateError);

    const QString sub = dir.QFile(QStringLiteral("ro"));
    ASSERT_TRUE(ForceDirectories(sub));
    const QByteArray old = "[A]\r\nk=0\r\n";
    const QString name = dir.Write(QStringLiteral("ro/s.ini"), old);
    TMemIniFile ini(name), fresh(dir.QFile(QStringLiteral("ro/new.ini")));
    ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QString(64, u'x'));
    fresh.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"));
    // Mode 0555 takes away the right to add names to the folder but not the right to write to
    // s.ini, which is already there. That file therefore has to be put in place before this line.
    ASSERT_EQ(::chmod(sub.toLocal8Bit().constData(), 0555), 0);
    const bool ran = testing_support::WithoutPermissionOverrides([&] {
        // The limit is the size of the old text, 10 bytes, while the new text needs 7 + 64 + 4 =
        // 75. The write in place thus cannot finish, and the old 10 bytes must still be there
        // afterwards.
        testing_support::WithFileSizeLimit(rlim_t(old.size()), [&] { EXPECT_THROW(ini.UpdateFile(), EWriteError); });
        EXPECT_EQ(ReadFileBytes(name), old);
        EXPECT_THROW(fresh.UpdateFile(), EFCreateError);
        // With the limit lifted, the same store saves without being written to again: the failed
        // save has not lost the change held in memory.
        ini.UpdateFile();
        EXPECT_EQ(ReadFileBytes(name), "[A]\r\nk=" + QByteArray(64, 'x') + "\r\n\r\n");
    });
    ::chmod(sub.toLocal8Bit().constData(), 0755);
    EXPECT_FALSE(QFile::exists(dir.QFile(QStringLiteral("ro/new.ini"))));
    // Where the overrides cannot be dropped the test counts as skipped, not as passed. This comes
    // last, after the folder has its write permission back.
    if (!ran) GTEST_SKIP() << "this thread cannot give up the superuser's way past permissions";
}

TEST(MemIniFile, AMissingFileIsAnEmptyStoreAndAFolderCannotBeRead) {
    TempDir dir;
    TMemIniFile ini(dir.QFile(QStringLiteral("none.ini")));
    // With no file read and no encoding given there is no encoding to report, so a caller has to
    // expect null here. Reads simply give their defaults.
    EXPECT_EQ(ini.Encoding(), nullptr);
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    ini.UpdateFile();
    EXPECT_EQ(ReadFileBytes(dir.QFile(QStringLiteral("none.ini"))), QByteArray());
}

TEST(IniFile, ReadsAndWritesTheFileOnEveryCall) {
    TempDir dir;
    const QString name = dir.Write(QStringLiteral("settings.ini"),
                                   "\xEF\xBB\xBF[PROGRESS]\r\nWidth=700\r\nCloseAfterConversion=2\r\n");
    TIniFile ini(name);
    // No copy from an earlier call may answer a later one: this gives 700, and the same read after
    // the other store's save gives 720.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("PROGRESS"), QStringLiteral("Width"), 0), 700);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("PROGRESS"), QStringLiteral("CloseAfterConversion"), false));

    TMemIniFile other(name);                                  // another writer changes the file
    other.WriteInteger(QStringLiteral("PROGRESS"), QStringLiteral("Width"), 720);
    other.UpdateFile();
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("PROGRESS"), QStringLiteral("Width"), 0), 720);

    // The write reaches the disk at once. It must start from the file as it now is, or the other
    // writer's 720 would fall back to 700. The mark at the front is kept too.
    ini.WriteString(QStringLiteral("PROGRESS"), QStringLiteral("Height"), QStringLiteral("300"));
    EXPECT_EQ(ReadFileBytes(name), QByteArray("\xEF\xBB\xBF[PROGRESS]\r\nWidth=720\r\nCloseAfterConversion=2\r\n"
                                              "Height=300\r\n\r\n"));
    ini.DeleteKey(QStringLiteral("PROGRESS"), QStringLiteral("Width"));
    // Erasing a section that is not there raises nothing and leaves the other keys alone, as the
    // key list below shows.
    ini.EraseSection(QStringLiteral("Nothing"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("PROGRESS"), QStringLiteral("Width")));
    TStringList keys;
    ini.ReadSection(QStringLiteral("progress"), &keys);
    EXPECT_EQ(Lines(keys), (QStringList{"CloseAfterConversion", "Height"}));

    TIniFile fresh(dir.QFile(QStringLiteral("fresh.ini")));
    fresh.EraseSection(QStringLiteral("X"));                  // nothing to erase: no file is made
    EXPECT_FALSE(FileExists(dir.QFile(QStringLiteral("fresh.ini"))));
}

// A literal's bytes, NULs and all.
template <size_t N> QByteArray Bytes(const char (&Text)[N]) { return QByteArray(Text, qsizetype(N - 1)); }

// Files another editor wrote: each is read whole, and a write keeps the bytes of what it does not change.
struct ForeignCase {
    const char* name;
    TEncoding* (*given)();            // nullptr: none given
    QByteArray bytes;
    QByteArray written;               // after one key is added
};

class ForeignFile : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignFile, IsReadWholeAndWrittenBackByItsBytes) {
    const auto& c = GetParam();
    TempDir dir;
    const QString name = dir.Write(QStringLiteral("s.ini"), c.bytes);
    TMemIniFile ini(name, c.given ? c.given() : nullptr);
    // The default is 0, so reading 111 proves that the bytes were decoded rightly before anything
    // is written: in a wrong encoding neither the section nor the key would be found.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("MAIN"), QStringLiteral("Left"), 0), 111);
    ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("Top"), 7);
    ini.UpdateFile();
    EXPECT_EQ(ReadFileBytes(name), c.written);
}

// A UTF-16 mark overrules the UTF-8 given, and the file is written back in the same byte order. A
// lone E9 is not valid UTF-8: in a comment it goes with the comment, in a value it is carried
// through and written as the same single byte. Tabs and form feeds count as blanks, and the final
// 1A is dropped. The literals are split between \0 and a digit because \0 followed by 1 would be
// read as the one octal escape \01.
INSTANTIATE_TEST_SUITE_P(
    Encodings, ForeignFile,
    ::testing::Values(
        ForeignCase{"Utf16LeMarked", &TEncoding::UTF8, Bytes("\xFF\xFE[\0M\0A\0I\0N\0]\0\n\0L\0e\0f\0t\0=\0" "1\0" "1\0" "1\0"),
                    Bytes("\xFF\xFE[\0M\0A\0I\0N\0]\0\r\0\n\0L\0e\0f\0t\0=\0" "1\0" "1\0" "1\0\r\0\n\0"
                          "T\0o\0p\0=\0" "7\0\r\0\n\0\r\0\n\0")},
        ForeignCase{"Utf16BeMarked", &TEncoding::UTF8, Bytes("\xFE\xFF\0[\0M\0A\0I\0N\0]\0\n\0L\0e\0f\0t\0=\0" "1\0" "1\0" "1"),
                    Bytes("\xFE\xFF\0[\0M\0A\0I\0N\0]\0\r\0\n\0L\0e\0f\0t\0=\0" "1\0" "1\0" "1\0\r\0\n"
                          "\0T\0o\0p\0=\0" "7\0\r\0\n\0\r\0\n")},
        ForeignCase{"Utf16NoneGiven", nullptr, Bytes("\xFF\xFE[\0M\0A\0I\0N\0]\0\n\0L\0e\0f\0t\0=\0" "1\0" "1\0" "1\0"),
                    Bytes("\xFF\xFE[\0M\0A\0I\0N\0]\0\r\0\n\0L\0e\0f\0t\0=\0" "1\0" "1\0" "1\0\r\0\n\0"
                          "T\0o\0p\0=\0" "7\0\r\0\n\0\r\0\n\0")},
        ForeignCase{"Latin1Comment", &TEncoding::UTF8, Bytes(";r\xE9sum\xE9\n[MAIN]\nLeft=111\n"),
                    Bytes("\xEF\xBB\xBF[MAIN]\r\nLeft=111\r\nTop=7\r\n\r\n")},
        ForeignCase{"Latin1ValueMarked", &TEncoding::UTF8, Bytes("\xEF\xBB\xBF[MAIN]\nLeft=111\nArtist=Caf\xE9\n"),
                    Bytes("\xEF\xBB\xBF[MAIN]\r\nLeft=111\r\nArtist=Caf\xE9\r\nTop=7\r\n\r\n")},
        ForeignCase{"Latin1ValueMarkedNoneGiven", nullptr, Bytes("\xEF\xBB\xBF[MAIN]\nLeft=111\nArtist=Caf\xE9\n"),
                    Bytes("\xEF\xBB\xBF[MAIN]\r\nLeft=111\r\nArtist=Caf\xE9\r\nTop=7\r\n\r\n")},
        ForeignCase{"TabsAndEndOfFileMark", &TEncoding::UTF8, Bytes("[MAIN]\f\nLeft=\t111\t\v\n\x1A"),
                    Bytes("\xEF\xBB\xBF[MAIN]\r\nLeft=111\r\nTop=7\r\n\r\n")}),
    [](const auto& info) { return std::string(info.param.name); });

// The positions can be counted out: in the first case [MAIN] and its newline take 7 characters and
// Left=111 with its newline 9, so the NUL is number 17. In the last the mark is not counted: 7 and
// then 6 for Left=1 put the escape character at 14.
TEST(MemIniFile, AFileThatIsNoTextIsNotReadAndNamed) {
    TempDir dir;
    // The file, and the character where it stops being text, counted from 1 after any mark.
    for (const auto& [bytes, at] : {std::pair{Bytes("[MAIN]\nLeft=111\n\0\x01\x02junk"), "U+0000, character 17"},
                                    std::pair{Bytes("[\0M\0A\0I\0N\0]\0"), "U+0000, character 2"}, // UTF-16 without its mark
                                    std::pair{Bytes("\x01[MAIN]\nLeft=1\n"), "U+0001, character 1"},
                                    std::pair{QByteArray("\xEF\xBB\xBF[MAIN]\nLeft=1\x1B[0m\n"), "U+001b, character 14"}}) {
        const QString name = dir.Write(QStringLiteral("junk.ini"), bytes);
        // The refusal must not depend on the encoding: each text is tried with UTF-8 given and
        // with none, where the store has to find the encoding itself.
        for (TEncoding* given : {TEncoding::UTF8(), static_cast<TEncoding*>(nullptr)}) {
            try {
                TMemIniFile ini(name, given);
                // Reached only if the constructor raised nothing. The exception is caught by hand,
                // not with EXPECT_THROW, because its message has to name the file and the place.
                ADD_FAILURE() << "read: " << bytes.toHex().toStdString();
            } catch (const EReadError& e) {
                EXPECT_TRUE(e.Message().contains(name) && e.Message().contains(QLatin1String(at))) << e.Message().toStdString();
            }
        }
        // TIniFile must pass the error on to its caller; answering with the default would hide
        // that the file could not be read.
        EXPECT_THROW(TIniFile(name).ReadString(QStringLiteral("MAIN"), QStringLiteral("Left"), QString()), EReadError);
    }
}

TEST(MemIniFile, AValueHoldingACarriedByteIsWrittenWithEveryOtherValue) {
    TempDir dir;
    // A folder under a KOI8-R name ("Музыка"), as the system gives it: bytes that are not UTF-8.
    const QString folder = FromNative(QByteArray("/home/u/\xED\xD5\xDA\xD9\xCB\xC1"));
    for (TEncoding* given : {TEncoding::UTF8(), TEncoding::UTF8NoBOM(), TEncoding::ANSI(), static_cast<TEncoding*>(nullptr)}) {
        const QString name = dir.QFile(QStringLiteral("s.ini"));
        // Each encoding has to start without a file. Otherwise the store would load what the
        // previous round left, and the encoding found there could decide the result.
        DeleteFile(name);
        {
            TMemIniFile ini(name, given);
            ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("LastDir"), folder);
            ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("Left"), 111);
            ini.UpdateFile();
        }
        const QByteArray bytes = ReadFileBytes(name);
        // Only this passage is compared, because the start of the file differs with the encoding's
        // mark. Left=111 right after the value shows that the odd bytes did not cost the keys
        // behind them.
        EXPECT_TRUE(bytes.contains("LastDir=/home/u/\xED\xD5\xDA\xD9\xCB\xC1\r\nLeft=111\r\n")) << bytes.toHex().toStdString();
        // Read back in UTF-8 it is the same name (Windows-1252 reads its bytes as that code page's letters).
        if (given && given->CodePage() == CodePageUtf8) {
            TMemIniFile back(name, given);
            // Both sides are turned back into the system's bytes, so what is compared is the name
            // that would be used to open the folder.
            EXPECT_EQ(Native(back.ReadString(QStringLiteral("MAIN"), QStringLiteral("LastDir"), QString())), Native(folder));
        }
        // Another writer of the same file (the progress window's) keeps the value too.
        TIniFile(name).WriteInteger(QStringLiteral("PROGRESS"), QStringLiteral("Width"), 700);
        EXPECT_TRUE(ReadFileBytes(name).contains("LastDir=/home/u/\xED\xD5\xDA\xD9\xCB\xC1\r\nLeft=111\r\n"));
    }
}

TEST(MemIniFile, AValueUtf8CannotHoldRefusesTheSaveAndLeavesTheOldFile) {
    TempDir dir;
    const QString name = dir.Write(QStringLiteral("s.ini"), "\xEF\xBB\xBF[MAIN]\r\nLeft=111\r\n");
    TMemIniFile ini(name, TEncoding::UTF8());
    // U+D800 is the first half of a surrogate pair and x is not a second half, so the value has no
    // UTF-8 form. Writing it to the store raises nothing; the save does, and its message names key
    // and section so that the user can find the value.
    ini.WriteString(QStringLiteral("MetaData"), QStringLiteral("Artist"), QString(QChar(0xD800)) + u'x');
    try {
        ini.UpdateFile();
        ADD_FAILURE() << "saved";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.Message().contains(name) && e.Message().contains(QStringLiteral("Artist in [MetaData]")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(ReadFileBytes(name), QByteArray("\xEF\xBB\xBF[MAIN]\r\nLeft=111\r\n"));
    // The bad value goes first, so that the next refusal can come only from the section name,
    // which is checked like a value.
    ini.DeleteKey(QStringLiteral("MetaData"), QStringLiteral("Artist"));
    ini.WriteString(QString(QChar(0xDBFF)), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_THROW(ini.UpdateFile(), EFCreateError);
    EXPECT_EQ(ReadFileBytes(name), QByteArray("\xEF\xBB\xBF[MAIN]\r\nLeft=111\r\n"));
}

// A character past U+FFFF whose low half lies where carried bytes do is a character, not a byte.
TEST(MemIniFile, ACharacterPastTheBasicPlaneIsNoCarriedByte) {
    TempDir dir;
    const QString name = dir.QFile(QStringLiteral("s.ini"));
    TMemIniFile ini(name, TEncoding::ANSI());
    // U+10080 is stored as the pair D800 DC80. Taken alone, the half DC80 would pass for a carried
    // byte and be written as such. The pair has to be seen as one character, which ANSI cannot
    // hold and which therefore becomes a single question mark.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QString::fromUcs4(U"\U00010080"));
    ini.UpdateFile();
    EXPECT_EQ(ReadFileBytes(name), QByteArray("[S]\r\nk=?\r\n\r\n"));
}
