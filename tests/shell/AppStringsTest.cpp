// Language strings: the built-in English texts, language files in their encodings, FormatLangStr.
#include "app/shell/AppStrings.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include "tests/support/TempDir.h"

namespace {

using shell::FormatLangStr;
using shell::TAppStrings;
using testing_support::TempDir;

// ForEachText hands each text to the callback with its section and key. The set built from
// "section/key" exposes a pair visited twice, which the count alone would not show.
TEST(BuiltInTexts, EveryTextIsThereOnceWithItsKey) {
    TAppStrings s;
    QSet<QString> keys;
    QStringList empty;
    int count = 0;
    s.ForEachText([&](const QString& Section, const QString& Key, QString& Value) {
        ++count;
        EXPECT_FALSE(keys.contains(Section + u'/' + Key)) << Key.toStdString();
        keys.insert(Section + u'/' + Key);
        if (Value.isEmpty()) empty << Section + u'/' + Key;
    });
    EXPECT_EQ(count, 327); // 326 texts and the language name
    // The comparison is ordered, so these keys must also come in the order ForEachText visits
    // them.
    EXPECT_EQ(empty, (QStringList{"MAIN/btnStayOnTop", "MAIN/gbOutputDir", "MAIN/rbOutDirIsInDir",
                                  "DirectoryList/colActive"}));
    EXPECT_EQ(s.LanguageName, "English");
    EXPECT_EQ(s.Main.Ready, "Ready");
    EXPECT_EQ(s.Main.actExploreDirectory, "Open directory \"%s\"");
    EXPECT_EQ(s.Progress.Conversion_Complete, "Complete:");
    // The doubled backslash leaves a backslash and an "n" in the stored text; FormatLangStr turns
    // the pair into a line break later.
    EXPECT_EQ(s.CheckUpdate.NoUpdates, "No updates available.\\nYou have the latest version.");
}

// Texts that are empty in a new object differ here: SetEN assigns the empty string to
// btnStayOnTop, but does not touch gbOutputDir and colActive, so what they held before the call
// survives.
TEST(BuiltInTexts, SetENLeavesTheThreeUnsetTextsAlone) {
    TAppStrings s;
    s.Main.gbOutputDir = "kept";
    s.DirectoryList.colActive = "kept too";
    s.Main.btnStayOnTop = "cleared";
    s.Main.Ready = "Bereit";
    s.SetEN();
    EXPECT_EQ(s.Main.gbOutputDir, "kept");
    EXPECT_EQ(s.DirectoryList.colActive, "kept too");
    EXPECT_EQ(s.Main.btnStayOnTop, "");
    EXPECT_EQ(s.Main.Ready, "Ready");
}

// Bytes are UTF-8 with CR LF breaks. The literals are split after \x9F because the "e" that
// follows is a hex digit and would be read as part of the escape.
const char* const German = "; a comment line\r\n"
                           "Ready=before any section\r\n"
                           "[INFO]\r\nLangName_InEnglish = German \r\n"
                           "[main]\r\n"
                           "  READY =   Bereit  \r\n"
                           "Done=\r\n"
                           "Abort\r\n"                                          // no "=": supplies nothing
                           "Converting=Konvertiere\r\nConverting=Wandle um\r\n" // the last line wins
                           "chKeepDates=ignored\r\nchKeepFileDates=Dateidaten behalten\r\n"
                           "UAuto=never\r\ngbOutputDir=never\r\n"
                           "AudioBitrateMustBeInteger=Bitrate: %s\\nGanzzahl!\r\n"
                           "[Errors]\r\nactClose=Schlie\xC3\x9F"
                           "en\r\n"
                           "[ToolsInfo]\r\nactClose=ignored\r\nCaption=Werkzeuge\r\n"
                           "[CheckUpdate]\r\nactClose=ignored\r\n"
                           "[MAIN]\r\nError=Fehler\r\n"; // a section named twice continues the first

class LanguageFile : public ::testing::TestWithParam<const char*> {};

// Gives the same text in the encoding named by How; a name not listed here ends up as UTF-16
// big-endian.
QByteArray Encode(const QByteArray& Utf8, const QString& How) {
    const QString text = QString::fromUtf8(Utf8);
    if (How == "utf8") return Utf8;
    if (How == "utf8bom") return "\xEF\xBB\xBF" + Utf8;
    QStringEncoder enc(How == "utf16le" ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    // The encoder writes no byte order mark by default, so the mark is put in front by hand.
    const QByteArray bom = How == "utf16le" ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    return bom + QByteArray(enc(text));
}

// Section and key names match in any case, and blanks around a value are dropped: "  READY =
// Bereit  " under [main] sets Main.Ready to "Bereit".
TEST_P(LanguageFile, ReplacesTextsKeyByKey) {
    TempDir dir;
    TAppStrings s;
    s.LoadFromFile(dir.Write("german.ini", Encode(German, GetParam())));
    EXPECT_EQ(s.LanguageName, "German");
    EXPECT_EQ(s.Main.Ready, "Bereit");
    EXPECT_EQ(s.Main.Done, "Done");       // present but empty: the English text stays
    EXPECT_EQ(s.Main.Abort, "Abort");     // no value given
    EXPECT_EQ(s.Main.Skipped, "Skipped"); // absent
    EXPECT_EQ(s.Main.Converting, "Wandle um");
    // The field is filled from the key chKeepFileDates; a line with the field's own name has no
    // effect.
    EXPECT_EQ(s.Main.chKeepDates, "Dateidaten behalten");
    // The file offers "never" for UAuto and gbOutputDir, yet neither takes it.
    EXPECT_EQ(s.Main.UAuto, "AUTO");
    EXPECT_EQ(s.Main.gbOutputDir, "");
    EXPECT_EQ(s.Main.Error, "Fehler");
    EXPECT_EQ(s.Errors.actClose, QString::fromUtf8("Schlie\xC3\x9F"
                                                   "en"));
    // Both windows share the [Errors] text; the actClose lines in their own sections are not used.
    EXPECT_EQ(s.ToolsInfo.actClose, s.Errors.actClose);
    EXPECT_EQ(s.CheckUpdate.actClose, s.Errors.actClose);
    EXPECT_EQ(s.ToolsInfo.Caption, "Werkzeuge");
    EXPECT_EQ(FormatLangStr(s.Main.AudioBitrateMustBeInteger, "abc"), "Bitrate: abc\r\nGanzzahl!");
}

INSTANTIATE_TEST_SUITE_P(Encodings, LanguageFile, ::testing::Values("utf8", "utf8bom", "utf16le", "utf16be"));

// Texts accumulate over loads, but the language name does not: a file that lacks it empties the
// name left by the file before.
TEST(LanguageFileLoading, LaterFilesOverlayAndMissingFilesChangeNothing) {
    TempDir dir;
    TAppStrings s;
    s.LoadFromFile(dir.Write("a.ini", "[INFO]\nLangName_InEnglish=A\n[MAIN]\nReady=A-ready\nDone=A-done\n"));
    s.LoadFromFile(dir.Write("b.ini", "[MAIN]\nDone=B-done\n[]\nReady=nameless section\n"));
    EXPECT_EQ(s.Main.Ready, "A-ready"); // a section without a name is no section of the texts
    EXPECT_EQ(s.Main.Done, "B-done");
    EXPECT_EQ(s.LanguageName, ""); // B has no INFO name
    s.LoadFromFile(dir.QFile("missing.ini"));
    EXPECT_EQ(s.Main.Done, "B-done");
    // The language folder plus an empty file name: a folder loads nothing and raises nothing.
    EXPECT_NO_THROW(s.LoadFromFile(dir.QPath() + u'/'));
    EXPECT_NO_THROW(s.LoadFromFile(dir.QPath()));
    EXPECT_EQ(s.Main.Done, "B-done");
}

TEST(LanguageFileLoading, AFileWithoutBomInTheAnsiCodePage) {
    TempDir dir;
    TAppStrings s;
    // \xEA would start a three-byte sequence in UTF-8 and "t" cannot continue one, so the bytes
    // are not valid UTF-8 and are read in the code page.
    s.LoadFromFile(dir.Write("fr.ini", "[MAIN]\nReady=Pr\xEAt\n")); // Windows-1252
    EXPECT_EQ(s.Main.Ready, QString::fromUtf8("Pr\xC3\xAAt"));
}

TEST(FormatLangStrTest, LineBreaksTabsAndArguments) {
    EXPECT_EQ(FormatLangStr(TAppStrings().Main.AudioBitrateMustBeInteger, "12x"),
              "Audio bitrate: 12x\r\nBitrate must be an integer value!");
    EXPECT_EQ(FormatLangStr("a\\tb %s and %s", "1", "2"), "a\tb 1 and 2");
    // Arguments go in one after the other, each at the first "%s" then present: "x%sy then %s"
    // after the first, "x2y then %s" after the second.
    EXPECT_EQ(FormatLangStr("%s then %s", "x%sy", "2"), "x2y then %s"); // the second goes into the first
    // Capital \N and \T and other format letters are left as they are.
    EXPECT_EQ(FormatLangStr("100% \\N \\T %d"), "100% \\N \\T %d");
    EXPECT_EQ(FormatLangStr("only %s"), "only ");
    EXPECT_EQ(FormatLangStr("%s%s", "", "2"), "2"); // the second found where the first was, at the start
    EXPECT_EQ(FormatLangStr(TAppStrings().Main.FFmpegNotExists, "Tunewright_PORTABLE.zip", "Tunewright")
                  .count(QStringLiteral("%s")),
              0);
}

} // namespace
