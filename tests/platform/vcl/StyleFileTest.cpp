/*
 * Exercises the text form of styles from both ends: text parsed into a TStyleFileData and looked
 * up through Find, and a TStyleFileData written to disk and read back. Parse hands bytes straight
 * to ParseStyleText under the made-up name t.style, so many cases need no file and the error
 * messages have a known beginning. Bad input is expected to surface as EStyleFileError with a line
 * number, 0 standing for faults of the text as a whole. The last two tests spoil a shipped style
 * one line at a time and ask a TCustomStyle built from parsed text for the pixel size of menu
 * glyphs.
 */
#include "vcl/StyleFile.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vcl;

namespace {

const QByteArray Header = "tunewright-style 1\nname Test Dark\ndark yes\n";

// Folder is where the pictures named by image are looked for; the empty default suits texts that
// name no picture.
TStyleFileData Parse(const QByteArray& Text, const QString& Folder = QString()) {
    return ParseStyleText(Text, QStringLiteral("t.style"), Folder);
}

TEST(StyleFile, ReadsEveryStatement) {
    // One text mixes what an editor may leave behind: a byte order mark, a comment before the
    // version line, both kinds of line end, a blank line, and extra blanks around the name. The
    // blanks inside the name have to survive while those at its ends go.
    const TStyleFileData d = Parse("\xEF\xBB\xBF# a comment\r\n"
                                   "tunewright-style 1\r\n"
                                   "name   Charcoal Dark Slate  \n"
                                   "author Someone\n"
                                   "dark no\n"
                                   "\n"
                                   "system clBtnFace #102030\n"
                                   "color scWindow #A0B0C0\n"
                                   "font sfButtonTextHot #010203\n"
                                   "element teButton 1 2 fill #FF0000 border #00FF00 glyph #0000FF text #123456\n"
                                   "element teEdit * * fill #000001\n");
    EXPECT_EQ(d.Name, QStringLiteral("Charcoal Dark Slate"));
    EXPECT_EQ(d.Author, QStringLiteral("Someone"));
    EXPECT_FALSE(d.Dark);
    // #RRGGBB reads into the class library's BGR order.
    EXPECT_EQ(d.SystemColors.at(COLOR_BTNFACE), TColor(0x302010));
    // The red byte A0 of #A0B0C0 ends up lowest and the blue byte C0 highest, hence 0xC0B0A0.
    EXPECT_EQ(d.StyleColors.at(scWindow), TColor(0xC0B0A0));
    EXPECT_EQ(d.FontColors.at(sfButtonTextHot), TColor(0x030201));
    ASSERT_EQ(d.Elements.size(), 2u);
    const TStyleElementLook* look = d.Find(teButton, 1, 2);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->Fill, TColor(0x0000FF));
    EXPECT_EQ(look->Border, TColor(0x00FF00));
    EXPECT_EQ(look->Glyph, TColor(0xFF0000));
    EXPECT_EQ(look->Text, TColor(0x563412));
    // No line names part 3 or state 5 of teEdit, so the "* *" line answers for them.
    EXPECT_EQ(d.Find(teEdit, 3, 5)->Fill, TColor(0x010000));
    // teButton has a line for state 2 alone and none with a star, so state 3 finds nothing; a
    // neighbouring state is not borrowed.
    EXPECT_EQ(d.Find(teButton, 1, 3), nullptr);
}

TEST(StyleFile, StateWinsOverPartWinsOverElement) {
    // The order of the lines does not matter.
    for (const QByteArray& lines : {QByteArray("element teButton * * fill #000001\n"
                                              "element teButton 1 2 fill #000003\n"
                                              "element teButton 1 * fill #000002\n"),
                                   QByteArray("element teButton 1 * fill #000002\n"
                                              "element teButton 1 2 fill #000003\n"
                                              "element teButton * * fill #000001\n")}) {
        const TStyleFileData d = Parse(Header + lines);
        // Three steps of the lookup: state 2 has its own line (#000003), state 4 falls back on "1
        // *" (#000002), and part 3 falls back on "* *" (#000001). Another element gets null
        // instead of teButton's look.
        EXPECT_EQ(d.Find(teButton, 1, 2)->Fill, TColor(0x030000));
        EXPECT_EQ(d.Find(teButton, 1, 4)->Fill, TColor(0x020000));
        EXPECT_EQ(d.Find(teButton, 3, 1)->Fill, TColor(0x010000));
        EXPECT_EQ(d.Find(teComboBox, 1, 1), nullptr);
    }
}

// A line of 0 means the error belongs to no single line, such as a statement that never came. The
// last field is a piece of the message, not the whole of it.
struct BadCase {
    const char* text;
    int line;
    const char* says;
};

TEST(StyleFile, RefusesEveryBadValueNamingItsLine) {
    // Lines count from 1, and a repeated statement is blamed on its second occurrence. Two element
    // lines for the same part and state clash even when one gives fill and the other text, so all
    // keys of one state have to share a line. Ranges are probed by values outside them: part 0,
    // state 65, a width of 0 and a height of 999.
    const BadCase cases[] = {
        {"", 0, "not a style file"},
        {"# only a comment\n", 0, "not a style file"},
        {"tunewright-style 2\nname A\ndark no\n", 1, "version"},
        {"some other text\n", 1, "not a style file"},
        {"tunewright-style 1\ndark no\n", 0, "no name"},
        {"tunewright-style 1\nname A\n", 0, "dark"},
        {"tunewright-style 1\nname\ndark no\n", 2, "empty"},
        {"tunewright-style 1\nname A\nname B\ndark no\n", 3, "twice"},
        {"tunewright-style 1\nname A\ndark maybe\n", 3, "yes or no"},
        {"tunewright-style 1\nname A\ndark no\ndark no\n", 4, "twice"},
        {"tunewright-style 1\nname A\ndark no\nsystem clBtnFace #12345\n", 4, "not a colour"},
        {"tunewright-style 1\nname A\ndark no\nsystem clBtnFace #GG0000\n", 4, "not a colour"},
        {"tunewright-style 1\nname A\ndark no\nsystem clBtnFace 123456\n", 4, "not a colour"},
        {"tunewright-style 1\nname A\ndark no\nsystem clRed #123456\n", 4, "unknown system colour"},
        {"tunewright-style 1\nname A\ndark no\nsystem clBtnFace #000000\nsystem clBtnFace #000000\n", 5, "twice"},
        {"tunewright-style 1\nname A\ndark no\nsystem clBtnFace\n", 4, "needs"},
        {"tunewright-style 1\nname A\ndark no\ncolor scNothing #000000\n", 4, "unknown style colour"},
        {"tunewright-style 1\nname A\ndark no\nfont sfNothing #000000\n", 4, "unknown font colour"},
        {"tunewright-style 1\nname A\ndark no\ncolour scWindow #000000\n", 4, "unknown statement"},
        {"tunewright-style 1\nname A\ndark no\nelement teNothing 1 1 fill #000000\n", 4, "unknown element"},
        {"tunewright-style 1\nname A\ndark no\nelement teButton 0 1 fill #000000\n", 4, "part"},
        {"tunewright-style 1\nname A\ndark no\nelement teButton 1 65 fill #000000\n", 4, "state"},
        {"tunewright-style 1\nname A\ndark no\nelement teButton * 2 fill #000000\n", 4, "needs a part"},
        {"tunewright-style 1\nname A\ndark no\nelement teButton 1 1\n", 4, "at least one"},
        {"tunewright-style 1\nname A\ndark no\nelement teButton 1 1 fill\n", 4, "at least one"},
        {"tunewright-style 1\nname A\ndark no\nelement teButton 1 1 fill #000000 text\n", 4, "no value"},
        {"tunewright-style 1\nname A\ndark no\nelement teButton 1 1 shade #000000\n", 4, "unknown element key"},
        {"tunewright-style 1\nname A\ndark no\nelement teButton 1 1 fill #000000 fill #000000\n", 4, "twice"},
        {"tunewright-style 1\nname A\ndark no\nelement teButton 1 1 fill #000000\nelement teButton 1 1 text #000000\n",
         5, "twice"},
        {"tunewright-style 1\nname A\ndark no\nelement teButton 1 1 image ../x.png\n", 4, "beside the style"},
        {"tunewright-style 1\nname A\ndark no\nelement teButton 1 1 image /etc/passwd\n", 4, "beside the style"},
        {"tunewright-style 1\nname A\ndark no\nelement teButton 1 1 image missing.png\n", 4, "does not exist"},
        {"tunewright-style 1\nname A\ndark no\nelement teMenu 11 * size 16\n", 4, "WxH"},
        {"tunewright-style 1\nname A\ndark no\nelement teMenu 11 * size 0x16\n", 4, "WxH"},
        {"tunewright-style 1\nname A\ndark no\nelement teMenu 11 * size 16x999\n", 4, "WxH"},
        {"tunewright-style 1\nname A\xff\ndark no\n", 2, "UTF-8"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // The folder does not exist, so missing.png fails on existence. The "../x.png" and
            // "/etc/passwd" rows must fail on the form of the name instead, whether or not such a
            // file is there.
            Parse(c.text, QStringLiteral("/nonexistent"));
            // Reached when Parse returns normally; without it an accepted bad text would pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const EStyleFileError& e) {
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.says))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("t.style"))) << e.Message().toStdString();
            if (c.line) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("line %1:").arg(c.line)));
            }
        }
    }
}

TEST(StyleFile, WrittenFileReadsBackTheSame) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // An image whose file does not exist is refused on reading, so the picture has to be there
        // first. Opening for writing creates it, and an empty file is enough for this round trip.
        QFile png(dir.filePath(QStringLiteral("face.png")));
        ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    }
    TStyleFileData d;
    d.Name = QStringLiteral("Auric Mod");
    d.Author = QStringLiteral("Ünïcode Author");
    d.Dark = true;
    d.Folder = dir.path();
    d.SystemColors = {{COLOR_WINDOW, TColor(0x010203)}, {COLOR_MENUBAR, TColor(0xABCDEF)}};
    d.StyleColors = {{scBorder, TColor(0x000001)}, {scWindow, TColor(0xFFFFFF)}};
    d.FontColors = {{sfButtonTextDisabled, TColor(0x808080)}, {sfWindowTextNormal, TColor(0x000000)}};
    // clNone marks a colour that is not given and has to come back as such. The size 9 by 12 has
    // unequal sides so that swapping them would show.
    d.Elements = {{teButton, 1, 2, {TColor(0x0000FF), clNone, TColor(0x00FF00), clNone, QStringLiteral("face.png")}},
                  {teTextLabel, 0, 0, {clNone, clNone, clNone, TColor(0x123456), {}}},
                  {teScrollBar, 4, 0, {TColor(0x111111), TColor(0x222222), clNone, clNone, {}}},
                  {teMenu, 16, 0, {clNone, clNone, clNone, clNone, {}, 9, 12}}};
    const QString file = dir.filePath(QStringLiteral("auric.style"));
    ASSERT_TRUE(WriteStyleFile(file, d));
    EXPECT_EQ(ReadStyleFile(file), d);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary left behind

    // A disk that takes no more: refused, and the saved style stays as it was.
    const QByteArray saved = testing_support::ReadFileBytes(file);
    d.Name = QStringLiteral("Auric Mod, changed");
    // Starts as true so that the check below also fails if the lambda does not run.
    bool written = true;
    // The first line, "tunewright-style 1", is 18 bytes by itself, so a limit of 16 stops the
    // write before the text is complete.
    testing_support::WithFileSizeLimit(16, [&] { written = WriteStyleFile(file, d); });
    EXPECT_FALSE(written);
    EXPECT_EQ(testing_support::ReadFileBytes(file), saved);
    // Hidden is added to the filter so that a leftover whose name begins with a dot would be
    // counted too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(StyleFile, UnreadableOrHugeFileIsRefused) {
    QTemporaryDir dir;
    EXPECT_THROW(ReadStyleFile(dir.filePath(QStringLiteral("none.style"))), EStyleFileError);
    QFile big(dir.filePath(QStringLiteral("big.style")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(Header);
    // 5 << 20 is 5242880 bytes. The header alone would be a complete style, so the refusal comes
    // from what this growth adds.
    big.resize(5 << 20);
    big.close();
    EXPECT_THROW(ReadStyleFile(big.fileName()), EStyleFileError);
}

TEST(StyleFile, ShippedStyleWithAnErrorOnAnyStatementLineIsRefusedNamingThatLine) {
    QFile f(qEnvironmentVariable("TW_SOURCE_DIR", QStringLiteral(TW_VCL_TEST_DIR "/../../..")) +
            QStringLiteral("/data/styles/Carbon.vsf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Splitting keeps empty lines, so index i is line i + 1 and joining with the same character
    // gives back the original bytes.
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GT(lines.size(), 600);
    // The untouched text has to parse, or the refusals below would say nothing about the changed
    // character.
    EXPECT_NO_THROW(Parse(lines.join('\n')));
    int tried = 0;
    // Every tenth line: its last character made a letter no value takes (names and authors take any).
    for (qsizetype i = 0; i < lines.size(); i += 10) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith("name ") || line.startsWith("author ")) continue;
        QList<QByteArray> broken = lines;
        // "dark yes" becomes "dark yeG" and a colour ending in #102030 becomes #10203G. The line
        // is trimmed first so that the letter replaces the last visible character and not a
        // carriage return or blank.
        broken[i] = line.chopped(1) + 'G';
        try {
            Parse(broken.join('\n'));
            ADD_FAILURE() << "accepted with line " << i + 1 << " broken: " << broken[i].toStdString();
        } catch (const EStyleFileError& e) {
            EXPECT_EQ(e.Line(), i + 1) << e.Message().toStdString();
        }
        ++tried;
    }
    // Keeps the loop from passing because nearly all sampled lines were skipped.
    EXPECT_GT(tried, 50);
}

TEST(StyleFile, MenuGlyphsHaveTheGivenSizeOrTheMenuCheckSize) {
    // The size is given for part 11 state 1 alone. The disabled check mark, another state,
    // therefore gets the system's menu check size, as do the bullets and submenu arrows.
    TCustomStyle style(Parse(Header + "element teMenu 11 1 fill #000000 size 16x14\n"));
    struct Case {
        TThemedMenu Element;
        int Width, Height;
    };
    const int cx = GetSystemMetrics(SM_CXMENUCHECK), cy = GetSystemMetrics(SM_CYMENUCHECK);
    // A metric of 0 would let a size that was not filled in pass the comparisons below.
    ASSERT_GT(cx, 0);
    for (const Case& c : {Case{tmPopupCheckNormal, 16, 14}, Case{tmPopupCheckDisabled, cx, cy}, Case{tmPopupBulletNormal, cx, cy},
                          Case{tmPopupBulletDisabled, cx, cy}, Case{tmPopupSubMenuNormal, cx, cy}, Case{tmPopupSubMenuDisabled, cx, cy}}) {
        // Cleared for each case so that a result from the previous one cannot be mistaken for this
        // one's.
        TSize size{0, 0};
        EXPECT_TRUE(style.GetElementSize(nullptr, style.GetElementDetails(c.Element), esActual, size)) << c.Element;
        EXPECT_EQ(size.cx, c.Width) << c.Element;
        EXPECT_EQ(size.cy, c.Height) << c.Element;
    }
}

} // namespace
