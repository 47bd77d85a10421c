// String primitives, integer, float and boolean conversions, GUIDs and the format settings.
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using rtl::String;

// Reads up to the first NUL. Text that contains a NUL has to be built with an explicit length, as
// one of the Trim checks does.
String S(const char16_t* Text) {
    return QString::fromUtf16(Text);
}

// Pins the global settings for one test and puts the previous ones back.
class SettingsScope {
public:
    // Both values are saved in the initialiser list, before the body sets the locale, since that
    // call also replaces the global format settings.
    explicit SettingsScope(const QLocale& Locale)
        : FSaved(rtl::FormatSettings), FLocale(rtl::DefaultFormatLocale()) {
        rtl::SetDefaultFormatLocale(Locale);
    }
    // The order matters. Setting the locale rewrites FormatSettings, so the saved settings go back
    // last; the other way round, any field changed by hand before the scope would be lost.
    ~SettingsScope() {
        rtl::SetDefaultFormatLocale(FLocale);
        rtl::FormatSettings = FSaved;
    }

private:
    rtl::TFormatSettings FSaved;
    QLocale FLocale;
};

// ---- 1-based primitives ----------------------------------------------------------------------------

TEST(StringPrimitives, PositionsCountFromOne) {
    // The first match counts. Since positions start at 1, a result of 0 is free to mean "not
    // found", and an empty search text gives 0 too.
    EXPECT_EQ(rtl::Pos(S(u"b"), S(u"abcb")), 2);
    EXPECT_EQ(rtl::Pos(S(u"x"), S(u"abc")), 0);
    EXPECT_EQ(rtl::Pos(S(u""), S(u"abc")), 0);
    EXPECT_EQ(rtl::Pos(u'\t', S(u"File\tCtrl+O")), 5);
    // The search starts at 3, behind the first colon, but the result is still counted from the
    // start of the text. A start of 0 or one past the end finds nothing.
    EXPECT_EQ(rtl::PosEx(S(u":"), S(u"a:b:c"), 3), 4);
    EXPECT_EQ(rtl::PosEx(S(u":"), S(u"a:b:c"), 0), 0);
    EXPECT_EQ(rtl::PosEx(S(u":"), S(u"a:b:c"), 9), 0);
}

TEST(StringPrimitives, CopyClipsIndexAndCount) {
    const String s = S(u"abcdef");
    EXPECT_EQ(rtl::Copy(s, 2, 3), S(u"bcd"));
    EXPECT_EQ(rtl::Copy(s, 0, 2), S(u"ab")); // index below 1 counts from 1
    EXPECT_EQ(rtl::Copy(s, 5, 100), S(u"ef"));
    // An index past the end or a negative count gives an empty string and no error. With no count,
    // as in the last check, the rest of the text is taken.
    EXPECT_EQ(rtl::Copy(s, 7, 1), S(u""));
    EXPECT_EQ(rtl::Copy(s, 2, -1), S(u""));
    EXPECT_EQ(rtl::Copy(s, 3), S(u"cdef"));
}

TEST(StringPrimitives, DeleteAndInsertIgnoreOutOfRangeIndexes) {
    String s = S(u"abcdef");
    // Works on the string in place, and the following steps build on its result: "abcdef" becomes
    // "adef", then "ad".
    rtl::Delete(s, 2, 2);
    EXPECT_EQ(s, S(u"adef"));
    rtl::Delete(s, 3, 100);
    EXPECT_EQ(s, S(u"ad"));
    // Unlike Copy, Delete does not move an index below 1 up to 1. Both 0 and 3, one past the two
    // characters left, change nothing.
    rtl::Delete(s, 0, 1);
    rtl::Delete(s, 3, 1);
    EXPECT_EQ(s, S(u"ad"));
    rtl::Insert(S(u"XY"), s, 2);
    EXPECT_EQ(s, S(u"aXYd"));
    // Insert does clamp: -5 puts the text at the front and 99 at the end.
    rtl::Insert(S(u"<"), s, -5);
    rtl::Insert(S(u">"), s, 99);
    EXPECT_EQ(s, S(u"<aXYd>"));
    EXPECT_EQ(rtl::StringOfChar(u'-', 3), S(u"---"));
    EXPECT_EQ(rtl::StringOfChar(u'-', -1), S(u""));
}

// ---- case and trimming -----------------------------------------------------------------------------

TEST(Case, UpperCaseChangesOnlyAsciiLetters) {
    // The plain functions leave letters outside ASCII as they are; the Ansi versions below convert
    // those as well.
    EXPECT_EQ(rtl::UpperCase(S(u"abc\u00e4z_")), S(u"ABC\u00e4Z_"));
    EXPECT_EQ(rtl::LowerCase(S(u"ABC\u00c9")), S(u"abc\u00c9"));
    EXPECT_EQ(rtl::AnsiUpperCase(S(u"abc\u00e4")), S(u"ABC\u00c4"));
    EXPECT_EQ(rtl::AnsiLowerCase(S(u"POLISH \u015a")), S(u"polish \u015b"));
}

TEST(Trim, RemovesControlCharactersAndBlanksOnly) {
    EXPECT_EQ(rtl::Trim(S(u"\t\r\n x y \x01\x1f")), S(u"x y"));
    EXPECT_EQ(rtl::Trim(S(u"\u00a0x\u007f")), S(u"\u00a0x\u007f")); // no-break space and DEL stay
    EXPECT_EQ(rtl::TrimLeft(S(u"  x  ")), S(u"x  "));
    EXPECT_EQ(rtl::TrimRight(QString::fromUtf16(u"  x \0\0", 6)), S(u"  x")); // NULs go too
    EXPECT_EQ(rtl::Trim(S(u"   ")), S(u""));
}

TEST(Compare, TextComparisonsFoldAsciiOnly) {
    EXPECT_TRUE(rtl::SameText(S(u"Button"), S(u"bUTTON")));
    // The accented letters differ just in case, yet they count as different here. AnsiSameText
    // treats them as equal.
    EXPECT_FALSE(rtl::SameText(S(u"\u00e9"), S(u"\u00c9")));
    EXPECT_TRUE(rtl::AnsiSameText(S(u"\u00e9t\u00e9"), S(u"\u00c9T\u00c9")));
    EXPECT_EQ(rtl::CompareText(S(u"abc"), S(u"ABC")), 0);
    EXPECT_LT(rtl::CompareText(S(u"abc"), S(u"ABD")), 0);
    // When one text is the start of the other, the shorter comes first.
    EXPECT_LT(rtl::CompareText(S(u"ab"), S(u"abc")), 0);
    // In upper case "A" (65) is below "_" (95). Folding to lower case would give 97 and turn the
    // order round.
    EXPECT_LT(rtl::CompareText(S(u"a"), S(u"_")), 0); // folds to upper case, like the class library
    EXPECT_LT(rtl::CompareStr(S(u"0000110000"), S(u"0000150000")), 0);
    // Compares code units without folding, so "B" (66) comes before "a" (97).
    EXPECT_LT(rtl::CompareStr(S(u"B"), S(u"a")), 0);
}

// ---- replace, quote, delimiters ----------------------------------------------------------------------

struct ReplaceCase {
    const char16_t* text;
    const char16_t* from;
    const char16_t* to;
    // 0 replaces the first match and respects case; the two flags can be combined.
    rtl::TReplaceFlags flags;
    const char16_t* expected;
};

class StringReplaceTable : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(StringReplaceTable, ReplacesFirstOrAll) {
    const auto& c = GetParam();
    EXPECT_EQ(rtl::StringReplace(S(c.text), S(c.from), S(c.to), c.flags), S(c.expected));
}

// The search goes on behind the text it replaced, so "aaa" has one match of "aa" and becomes "ba".
// An empty search text changes nothing. Ignoring case covers letters outside ASCII here, unlike
// SameText, and removing "MiB" leaves both blanks around it.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringReplaceTable,
    ::testing::Values(ReplaceCase{u"a %s b %s", u"%s", u"X", 0, u"a X b %s"},
                      ReplaceCase{u"a\\nb\\nc", u"\\n", u"\r\n", rtl::rfReplaceAll, u"a\r\nb\r\nc"},
                      ReplaceCase{u"12 MiB 3 mib", u"MIB", u"", rtl::rfIgnoreCase, u"12  3 mib"},
                      ReplaceCase{u"See %app_url% and %APP_URL%", u"%APP_URL%", u"u",
                                  rtl::rfReplaceAll | rtl::rfIgnoreCase, u"See u and u"},
                      ReplaceCase{u"\u015a\u015b", u"\u015b", u"s", rtl::rfReplaceAll | rtl::rfIgnoreCase,
                                  u"ss"},
                      ReplaceCase{u"aaa", u"aa", u"b", rtl::rfReplaceAll, u"ba"},
                      ReplaceCase{u"abc", u"", u"x", rtl::rfReplaceAll, u"abc"},
                      ReplaceCase{u"abc", u"B", u"x", 0, u"abc"}));

TEST(Quote, QuotesAndDequotesWithDoubledQuotes) {
    EXPECT_EQ(rtl::QuotedStr(S(u"It's")), S(u"'It''s'"));
    EXPECT_EQ(rtl::AnsiQuotedStr(S(u"a\"b"), u'"'), S(u"\"a\"\"b\""));
    // Reading stops at the closing quote, so " rest" is dropped, while the doubled quote inside
    // becomes one. Text that does not start with the quote comes back unchanged.
    EXPECT_EQ(rtl::AnsiDequotedStr(S(u"'It''s' rest"), u'\''), S(u"It's"));
    EXPECT_EQ(rtl::AnsiDequotedStr(S(u"plain"), u'\''), S(u"plain"));
    EXPECT_EQ(rtl::AnsiDequotedStr(S(u"'open"), u'\''), S(u"open"));
}

TEST(Delimiters, FindTheLastDelimiterFromOne) {
    // Either character of the first argument may match. The slash is at 4 and the dots at 9 and
    // 14, so the last one wins.
    EXPECT_EQ(rtl::LastDelimiter(S(u"/."), S(u"dir/clip.webm.part")), 14);
    EXPECT_EQ(rtl::LastDelimiter(S(u"/"), S(u"clip")), 0);
    EXPECT_TRUE(rtl::IsDelimiter(S(u",;"), S(u"a;b"), 2));
    // The index is one past the end, which gives false and not an error.
    EXPECT_FALSE(rtl::IsDelimiter(S(u",;"), S(u"a;b"), 4));
}

TEST(LineBreaks, AdjustLineBreaksMakesEveryBreakCrLf) {
    // LF followed by CR is treated as one break here, so "d\n\re" gains no empty line. SetText of
    // the string list counts the same pair as two.
    EXPECT_EQ(rtl::AdjustLineBreaks(S(u"a\nb\rc\r\nd\n\re")), S(u"a\r\nb\r\nc\r\nd\r\ne"));
}

TEST(LineBreaks, WrapTextBreaksAfterTheLastBlankThatFits) {
    // "The quick " is exactly ten characters with its blank. The break goes in behind the blank,
    // which stays at the end of the line.
    EXPECT_EQ(rtl::WrapText(S(u"The quick brown fox"), S(u"\n"), S(u" "), 10), S(u"The quick \nbrown fox"));
    EXPECT_EQ(rtl::WrapText(S(u"'a b c' d"), S(u"\n"), S(u" "), 3), S(u"'a b c' \nd")); // quotes stay whole
    EXPECT_EQ(rtl::WrapText(S(u"short"), S(u"\n"), S(u" "), 10), S(u"short"));
    EXPECT_EQ(rtl::WrapText(S(u"ab cd"), S(u"\n"), S(u" "), 5), S(u"ab cd")); // fits exactly
    EXPECT_EQ(rtl::WrapText(S(u"abc \nxyz"), S(u"\n"), S(u" "), 3), S(u"abc \nxyz")); // no second break
}

// ---- integers ------------------------------------------------------------------------------------------

TEST(IntToStr, WritesSignedUnsignedAndHex) {
    EXPECT_EQ(rtl::IntToStr(-42), S(u"-42"));
    // Written as a subtraction because 9223372036854775808 on its own does not fit a signed 64-bit
    // literal.
    EXPECT_EQ(rtl::IntToStr(int64_t(-9223372036854775807LL - 1)), S(u"-9223372036854775808"));
    EXPECT_EQ(rtl::UIntToStr(uint32_t(0xFFFFFFFFu)), S(u"4294967295"));
    EXPECT_EQ(rtl::UIntToStr(uint64_t(18446744073709551615ULL)), S(u"18446744073709551615"));
    // The second argument is a least width, not a limit. It pads 1F to eight digits, but -1 still
    // gives the full eight digits of an int and -2 the sixteen of an int64_t. Zero with a width of
    // 0 is still written as one digit.
    EXPECT_EQ(rtl::IntToHex(255, 2), S(u"FF"));
    EXPECT_EQ(rtl::IntToHex(10, 1), S(u"A"));
    EXPECT_EQ(rtl::IntToHex(0, 0), S(u"0"));
    EXPECT_EQ(rtl::IntToHex(0x1F, 8), S(u"0000001F"));
    EXPECT_EQ(rtl::IntToHex(-1, 2), S(u"FFFFFFFF"));
    EXPECT_EQ(rtl::IntToHex(int64_t(-2), 1), S(u"FFFFFFFFFFFFFFFE"));
}

struct StrToIntCase {
    const char16_t* text;
    // No value means that the text must be refused.
    std::optional<int> expected;
};

class StrToIntTable : public ::testing::TestWithParam<StrToIntCase> {};

TEST_P(StrToIntTable, ParsesLikeTheClassLibrary) {
    const auto& c = GetParam();
    // A value that no case expects, so it shows whether a failed call wrote to the variable. The
    // default of -99 below serves the same purpose.
    int value = 12345;
    EXPECT_EQ(rtl::TryStrToInt(S(c.text), value), c.expected.has_value())
        << QString::fromUtf16(c.text).toStdString();
    if (c.expected) {
        EXPECT_EQ(value, *c.expected);
    } else {
        EXPECT_EQ(value, 12345); // untouched on failure
    }
    EXPECT_EQ(rtl::StrToIntDef(S(c.text), -99), c.expected.value_or(-99));
}

// Hex digits are taken as a bit pattern, so $FFFFFFFF fits in 32 bits and gives -1, while decimal
// 2147483648 is refused as one above the largest int. $100000000 needs a 33rd bit. A sign may
// stand before the prefix, so "-$10" is -16. Leading blanks are accepted and trailing ones are
// not.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToIntTable,
    ::testing::Values(StrToIntCase{u"42", 42}, StrToIntCase{u"-7", -7}, StrToIntCase{u"+7", 7},
                      StrToIntCase{u"$1F", 31}, StrToIntCase{u"0x1f", 31}, StrToIntCase{u"0X1F", 31}, StrToIntCase{u"x1F", 31},
                      StrToIntCase{u"X1f", 31},
                      StrToIntCase{u"-$10", -16}, StrToIntCase{u"  12", 12}, StrToIntCase{u"007", 7},
                      StrToIntCase{u"2147483647", 2147483647}, StrToIntCase{u"-2147483648", -2147483647 - 1},
                      StrToIntCase{u"$FFFFFFFF", -1}, StrToIntCase{u"2147483648", std::nullopt},
                      StrToIntCase{u"$100000000", std::nullopt}, StrToIntCase{u"12 ", std::nullopt},
                      StrToIntCase{u"12a", std::nullopt}, StrToIntCase{u"1.5", std::nullopt},
                      StrToIntCase{u"12.5", std::nullopt}, StrToIntCase{u"", std::nullopt},
                      StrToIntCase{u"-", std::nullopt}, StrToIntCase{u"$", std::nullopt},
                      StrToIntCase{u"0x", std::nullopt}, StrToIntCase{u"$$FF", std::nullopt},
                      StrToIntCase{u"99999999999999999999999", std::nullopt}));

TEST(StrToInt, RaisesConvertErrorWithTheText) {
    try {
        rtl::StrToInt(S(u"abc"));
        FAIL() << "no error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.Message(), S(u"'abc' is not a valid integer value"));
    }
    EXPECT_THROW(rtl::StrToInt(S(u"")), rtl::EConvertError);
}

TEST(StrToInt64, CoversTheSixtyFourBitRange) {
    int64_t v = 0;
    EXPECT_TRUE(rtl::TryStrToInt64(S(u"9223372036854775807"), v));
    EXPECT_EQ(v, INT64_MAX);
    EXPECT_TRUE(rtl::TryStrToInt64(S(u"-9223372036854775808"), v));
    EXPECT_EQ(v, INT64_MIN);
    // All 64 bits set, read as a pattern as in the 32-bit version. The decimal value one above
    // INT64_MAX is refused.
    EXPECT_TRUE(rtl::TryStrToInt64(S(u"$FFFFFFFFFFFFFFFF"), v));
    EXPECT_EQ(v, -1);
    EXPECT_FALSE(rtl::TryStrToInt64(S(u"9223372036854775808"), v));
    EXPECT_FALSE(rtl::TryStrToInt64(S(u"$$FF"), v));
    EXPECT_EQ(rtl::StrToUInt64Def(S(u"18446744073709551615"), 0), UINT64_MAX);
    // A negative number is not wrapped round to a large unsigned one; the default is returned.
    EXPECT_EQ(rtl::StrToUInt64Def(S(u"-1"), 7), 7u);
}

// ---- floating point -------------------------------------------------------------------------------------

struct StrToFloatCase {
    const char16_t* text;
    // The decimal separator to set for this case. The same text can be valid with one separator
    // and refused with another, as "1,5" is.
    char16_t separator;
    std::optional<double> expected;
};

class StrToFloatTable : public ::testing::TestWithParam<StrToFloatCase> {};

TEST_P(StrToFloatTable, ParsesWithTheSettingsSeparator) {
    const auto& c = GetParam();
    rtl::TFormatSettings f = rtl::TFormatSettings::Invariant();
    f.DecimalSeparator = c.separator;
    // Keeps the two separators different, so that a refusal does not come from both being the same
    // character.
    f.ThousandSeparator = c.separator == u',' ? u'.' : u',';
    double value = -1;
    EXPECT_EQ(rtl::TryStrToFloat(S(c.text), value, f), c.expected.has_value())
        << QString::fromUtf16(c.text).toStdString();
    if (c.expected) {
        EXPECT_DOUBLE_EQ(value, *c.expected);
    }
}

// Blanks are accepted on both sides, so " 3 " is valid although the integer functions refuse a
// trailing one. Thousand separators are not read, which is why "1,234.5" fails. 1e400 is beyond
// the range of a double and is refused instead of becoming infinity, and the words for infinity
// and NaN are refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToFloatTable,
    ::testing::Values(StrToFloatCase{u"1.5", u'.', 1.5}, StrToFloatCase{u"1,5", u'.', std::nullopt},
                      StrToFloatCase{u"1,5", u',', 1.5}, StrToFloatCase{u"1.5", u',', std::nullopt},
                      StrToFloatCase{u"-2.5e3", u'.', -2500}, StrToFloatCase{u"2,5E-1", u',', 0.25},
                      StrToFloatCase{u" 3 ", u'.', 3}, StrToFloatCase{u".5", u'.', 0.5},
                      StrToFloatCase{u"5.", u'.', 5}, StrToFloatCase{u"+7", u'.', 7},
                      StrToFloatCase{u"1,234.5", u'.', std::nullopt},
                      StrToFloatCase{u"nan", u'.', std::nullopt}, StrToFloatCase{u"inf", u'.', std::nullopt},
                      StrToFloatCase{u"-INF", u'.', std::nullopt}, StrToFloatCase{u"", u'.', std::nullopt},
                      StrToFloatCase{u".", u'.', std::nullopt}, StrToFloatCase{u"1e", u'.', std::nullopt},
                      StrToFloatCase{u"1e400", u'.', std::nullopt},
                      StrToFloatCase{u"0x10", u'.', std::nullopt},
                      StrToFloatCase{u"1.5.2", u'.', std::nullopt}));

TEST(StrToFloat, FollowsTheGlobalLocaleAndRaisesConvertError) {
    {
        // The inner block ends the scope before the checks that follow it, which need the previous
        // settings back.
        SettingsScope german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, u',');
        EXPECT_DOUBLE_EQ(rtl::StrToFloat(S(u"1,25")), 1.25);
        EXPECT_EQ(rtl::FloatToStr(1.25), S(u"1,25"));
        // The dot is not the decimal separator here, so the text is refused and the default
        // returned; it is not read as 125.
        EXPECT_DOUBLE_EQ(rtl::StrToFloatDef(S(u"1.25"), 9), 9);
    }
    EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, u'.');
    EXPECT_DOUBLE_EQ(rtl::StrToFloat(S(u"1.25")), 1.25);
    try {
        rtl::StrToFloat(S(u"x1"));
        FAIL() << "no error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.Message(), S(u"'x1' is not a valid floating point value"));
    }
}

TEST(FormatSettings, DefaultIsTheCLocale) {
    const rtl::TFormatSettings f = rtl::TFormatSettings::Create(QLocale::c());
    EXPECT_EQ(f.DecimalSeparator, u'.');
    EXPECT_EQ(f.ThousandSeparator, u',');
    EXPECT_EQ(f.DateSeparator, u'/');
    EXPECT_EQ(f.TimeSeparator, u':');
    // "nn" stands for minutes, because "mm" is taken by the month, as the German date format below
    // shows.
    EXPECT_EQ(f.LongTimeFormat, S(u"hh:nn:ss"));
}

TEST(FormatSettings, SysLocaleKnowsRightToLeftLocales) {
    {
        // SysLocale is not set directly: it follows the default format locale, and it goes back
        // with it when the scope ends.
        SettingsScope arabic(QLocale(QLocale::Arabic, QLocale::Egypt));
        EXPECT_TRUE(rtl::SysLocale.MiddleEast);
    }
    EXPECT_FALSE(rtl::SysLocale.MiddleEast);
}

TEST(FormatSettings, LocaleDateFormatsUseTheClassLibraryLetters) {
    const rtl::TFormatSettings f = rtl::TFormatSettings::Create(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(f.DateSeparator, u'.');
    // The same character as the date separator, so the two have to be told apart by where they are
    // used.
    EXPECT_EQ(f.ThousandSeparator, u'.');
    EXPECT_EQ(f.ListSeparator, u';');
    // The pattern contains "/" although the date separator of this locale is a dot.
    EXPECT_EQ(f.ShortDateFormat, S(u"dd/mm/yyyy"));
    EXPECT_EQ(f.LongTimeFormat, S(u"hh:nn:ss"));
    // The month names start at index 0, so 2 is March.
    EXPECT_EQ(f.LongMonthNames[2], S(u"M\u00e4rz"));
}

TEST(FormatSettings, LocaleNamesStartAtJanuaryAndSunday) {
    const rtl::TFormatSettings f = rtl::TFormatSettings::Create(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(f.ShortMonthNames[0], S(u"Jan"));
    EXPECT_EQ(f.LongMonthNames[11], S(u"December"));
    // Qt numbers the days from 1 for Monday to 7 for Sunday, while this array begins with Sunday,
    // so the names have to be shifted when they are copied.
    EXPECT_EQ(f.LongDayNames[0], S(u"Sunday"));
    EXPECT_EQ(f.ShortDayNames[1], S(u"Mon"));
}

// ---- booleans and GUIDs ----------------------------------------------------------------------------------

TEST(Bool, ReadsTrueFalseInAnyCaseAndNumbers) {
    EXPECT_TRUE(rtl::StrToBool(S(u"TRUE")));
    EXPECT_FALSE(rtl::StrToBool(S(u"false")));
    // Numbers are judged by being zero or not: -1 and 2 are both true.
    EXPECT_TRUE(rtl::StrToBool(S(u"-1")));
    EXPECT_TRUE(rtl::StrToBool(S(u"2")));
    EXPECT_FALSE(rtl::StrToBool(S(u"0")));
    EXPECT_THROW(rtl::StrToBool(S(u"yes")), rtl::EConvertError);
    EXPECT_THROW(rtl::StrToBool(S(u"")), rtl::EConvertError);
    EXPECT_EQ(rtl::BoolToStr(true, true), S(u"True"));
    EXPECT_EQ(rtl::BoolToStr(false, true), S(u"False"));
    // Without the second argument the result is a number, and it is one that StrToBool reads back
    // as true.
    EXPECT_EQ(rtl::BoolToStr(true), S(u"-1"));
}

TEST(Guid, RoundTripsTheBracedUpperCaseForm) {
    const rtl::TGUID g = rtl::CreateGUID();
    const String text = rtl::GUIDToString(g);
    // 32 hex digits, four hyphens and two braces.
    EXPECT_EQ(text.size(), 38);
    EXPECT_EQ(text, text.toUpper());
    EXPECT_EQ(rtl::StringToGUID(text), g);
    // The first three fields are numbers, written with their highest digit first. The eight bytes
    // follow in order, with a hyphen after the second.
    rtl::TGUID known{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(rtl::GUIDToString(known), S(u"{01234567-89AB-CDEF-0123-456789ABCDEF}"));
    EXPECT_EQ(rtl::StringToGUID(S(u"{01234567-89ab-cdef-0123-456789abcdef}")), known);
    // One case each for missing braces, a letter that is not a hex digit, a wrong character where
    // a hyphen belongs, and an empty text. All of them raise; none gives an empty GUID.
    for (const char16_t* bad :
         {u"01234567-89AB-CDEF-0123-456789ABCDEF", u"{01234567-89AB-CDEF-0123-456789ABCDEG}",
          u"{01234567+89AB-CDEF-0123-456789ABCDEF}", u""})
        EXPECT_THROW(rtl::StringToGUID(S(bad)), rtl::EConvertError);
}

} // namespace
