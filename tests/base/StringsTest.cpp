// tests/base/StringsTest.cpp: the string, number and percent helpers.
#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

#include <QLocale>

#include "base/Conversion.h"
#include "base/Math.h"
#include "base/Strings.h"
#include "base/StringsExt.h"
#include "base/TStr.h"
#include "rtl/Math.h"
#include "rtl/SysUtils.h"

namespace {

using base::String;

// Non-ASCII expectations are written as UTF-16 literals, so they do not depend on how the compiler
// encodes narrow strings. The text must end in a zero, since no length is passed.
QString Q(const char16_t* S) {
    return QString::fromUtf16(S);
}

// Expected is the whole text, including the leading space that a single-digit byte count gets.
struct SizeCase {
    int64_t Size;
    const char16_t* Expected;
};
class FileSizeText : public ::testing::TestWithParam<SizeCase> {};

// The default format locale is shared by the whole process, so it goes back to C at the end. The
// check is an EXPECT, not an ASSERT, so that a mismatch still reaches that last line.
TEST_P(FileSizeText, FormatsWithTwoDecimalsAndADot) {
    rtl::SetDefaultFormatLocale(QLocale(QLocale::German)); // ',' must not leak in
    EXPECT_EQ(base::FormatFileSizeText(GetParam().Size, QStringLiteral(" bytes")), Q(GetParam().Expected));
    rtl::SetDefaultFormatLocale(QLocale::c());
}

// The unit is chosen by magnitude before rounding: 1073741823 is one byte short of a gigabyte, so
// it stays in MB and rounds up to 1024.00. The sign plays no part in the choice, as -2048 shows.
INSTANTIATE_TEST_SUITE_P(Cases, FileSizeText,
                         ::testing::Values(SizeCase{0, u" 0 bytes"}, SizeCase{5, u" 5 bytes"},
                                           SizeCase{512, u"512 bytes"}, SizeCase{1023, u"1023 bytes"},
                                           SizeCase{1024, u"1.00 KB"}, SizeCase{1536, u"1.50 KB"},
                                           SizeCase{-2048, u"-2.00 KB"},
                                           SizeCase{1152, u"1.13 KB"}, // 1.125: decimals round, halves up
                                           SizeCase{1048576, u"1.00 MB"}, SizeCase{1073741823, u"1024.00 MB"},
                                           SizeCase{1073741824, u"1.00 GB"},
                                           SizeCase{5LL * 1073741824 + 536870912, u"5.50 GB"}));

struct GroupCase {
    int64_t Value;
    char16_t Sep;
    const char16_t* Expected;
};
class DigitGroups : public ::testing::TestWithParam<GroupCase> {};

// The int variant runs only on values that fit 32 bits, because the cast would change the others;
// INT64_MIN therefore reaches only the 64-bit function.
TEST_P(DigitGroups, SeparateThreesFromTheRight) {
    const auto& C = GetParam();
    EXPECT_EQ(base::GroupDigits(C.Value, C.Sep), Q(C.Expected));
    if (C.Value >= INT32_MIN && C.Value <= INT32_MAX) {
        EXPECT_EQ(base::GroupDigitsInt(int(C.Value), C.Sep), Q(C.Expected));
    }
}

// INT64_MIN has no positive counterpart in 64 bits, so code that simply negates the value before
// grouping would fail here. -123456 checks that no separator lands between the sign and the first
// group.
INSTANTIATE_TEST_SUITE_P(
    Cases, DigitGroups,
    ::testing::Values(GroupCase{0, u' ', u"0"}, GroupCase{999, u' ', u"999"}, GroupCase{1000, u' ', u"1 000"},
                      GroupCase{123456, u' ', u"123 456"}, GroupCase{1234567, u' ', u"1 234 567"},
                      GroupCase{-123456, u',', u"-123,456"}, GroupCase{-1000, u'.', u"-1.000"},
                      GroupCase{INT64_MIN, u'.', u"-9.223.372.036.854.775.808"}));

// The number is a minimum total width, not a count of characters to add: "7" at width 3 gains two
// zeros, while "12345" comes back whole.
TEST(Strings, PaddingNeverCuts) {
    EXPECT_EQ(base::PadLeftText("7", 3, u'0'), "007");
    EXPECT_EQ(base::PadLeftText("12345", 3, u'0'), "12345");
    EXPECT_EQ(base::PadRightText("ab", 4, u'.'), "ab..");
    EXPECT_EQ(base::StrPadLeft("7", 2, u' '), " 7");
    EXPECT_EQ(base::StrPadRight("7", 0, u' '), "7");
}

// Each bound is removed on its own, so a text holding just one of them still loses that one.
TEST(Strings, BoundsAndSplitting) {
    EXPECT_EQ(base::StripBounds("[ x ]", "[", "]"), " x ");
    EXPECT_EQ(base::StripBounds("x]", "[", "]"), "x");
    EXPECT_EQ(base::StripBounds("[x", "[", ""), "x");
    EXPECT_EQ(base::StripBounds("]", "]", "]"), ""); // the prefix goes first
    EXPECT_EQ(base::SurroundText("a", u'<', u'>'), "<a>");

    // The vector starts with an old element to prove that the split replaces the contents instead
    // of appending.
    std::vector<String> Parts{"old"};
    base::SplitToStringArray("a,,b,", Parts, ",");
    // An empty piece between separators or before the first is kept, but a separator at the end
    // adds no empty piece.
    EXPECT_EQ(Parts, (std::vector<String>{"a", "", "b"}));
    base::SplitToStringArray("", Parts, ",");
    EXPECT_TRUE(Parts.empty());
    base::SplitToStringArray(",a", Parts, ",");
    EXPECT_EQ(Parts, (std::vector<String>{"", "a"}));
    base::SplitToStringArray("a--b", Parts, "--");
    EXPECT_EQ(Parts, (std::vector<String>{"a", "b"}));
    // An empty separator splits nothing, and the whole text comes back as one element.
    base::SplitToStringArray("a,b", Parts, "");
    EXPECT_EQ(Parts, (std::vector<String>{"a,b"}));
}

// The last flag of the replace and delete helpers ignores case, and the Ä case shows that this
// reaches beyond ASCII.
TEST(Strings, ReplacingAndRemoving) {
    EXPECT_EQ(base::ReplaceAllText("aXbxc", "x", "-", true), "a-b-c");
    EXPECT_EQ(base::ReplaceAllText("aXbxc", "x", "-", false), "aXb-c");
    EXPECT_EQ(base::ReplaceFirstText("xax", "x", "", false), "ax");
    EXPECT_EQ(base::DeleteAllText(Q(u"Ärger ärger"), Q(u"ä"), true), "rger rger");
    EXPECT_EQ(base::StrRemoveAll("abab", "B", false), "abab");
    // Just the space character goes; the tab stays.
    EXPECT_EQ(base::RemoveSpaces(" a\tb c "), "a\tbc");
    // With the flag set, a double quote becomes an apostrophe; without it the quote is left alone.
    // The other forbidden characters take the replacement text.
    EXPECT_EQ(base::ReplaceInvalidFileNameChars("a:b?c\"d", "_", true), "a_b_c'd");
    EXPECT_EQ(base::ReplaceInvalidFileNameChars("a/b\\c<d>e|f*\"", "", false), "abcdef\"");
    // The replacement itself contains a forbidden character, so this also shows that inserted text
    // is not scanned again.
    EXPECT_EQ(base::ReplaceInvalidFileNameChars("a?b", "[?]", false), "a[?]b");
}

// Positions count from 1, which leaves 0 free to mean that nothing was found.
TEST(Strings, CharactersAndPositions) {
    EXPECT_EQ(base::FirstNonDigitPos("123a5"), 4);
    EXPECT_EQ(base::FirstNonDigitPos("1290"), 0);
    EXPECT_EQ(base::FirstNonDigitPos(Q(u"١")), 1); // only ASCII digits count
    EXPECT_EQ(base::CountChar(u'a', "banana"), 3);
    EXPECT_EQ(base::LastCharPos("a/b/c", u'/'), 4);
    EXPECT_EQ(base::LastCharPos("abc", u'/'), 0);
    EXPECT_EQ(base::DropTrailingChar("ab/", u'/'), "ab");
    EXPECT_EQ(base::DropTrailingChar("", u'/'), "");
    // Trimming takes the tab too, but upper-casing touches ASCII letters alone, so ä keeps its
    // case.
    EXPECT_EQ(base::UpperTrim(Q(u" äbc\t")), Q(u"äBC"));
    EXPECT_EQ(base::ExtractExtension("clip.webm.part", false), ".part");
    // A dot in a folder name does not start an extension. The flag drops the dot from the result.
    EXPECT_EQ(base::ExtractExtension("/a.b/clip", true), "");
    EXPECT_EQ(base::ExtractExtension("clip.MP3", true), "MP3");
    EXPECT_EQ(base::TrimDirTail("/a/."), "/a");
    EXPECT_EQ(base::TrimDirTail("/a/"), "/a");
    // The root folder turns into an empty string, so a caller cannot tell it from an empty path
    // afterwards.
    EXPECT_EQ(base::TrimDirTail("/"), "");
}

// Unlike SplitToStringArray, this adds to what the list already holds and trims each piece. The
// count is asserted first so that the indexing below stays in range.
TEST(Strings, SplitToStringsTrimsAndAppends) {
    rtl::TStringList L;
    L.Add("kept");
    base::SplitToStrings(" a , b ,, c ", &L, ",");
    ASSERT_EQ(L.Count(), 5);
    EXPECT_EQ(L[0], "kept");
    EXPECT_EQ(L[1], "a");
    EXPECT_EQ(L[2], "b");
    EXPECT_EQ(L[3], "");
    EXPECT_EQ(L[4], "c");
    L.Clear();
    base::SplitToStrings("x;;  ", &L, ";"); // a blank remainder is not added
    EXPECT_EQ(L.Count(), 2);
    base::SplitToStrings("x", nullptr, ","); // no list: nothing happens
}

TEST(Strings, DecimalSeparatorFollowsTheLocale) {
    rtl::SetDefaultFormatLocale(QLocale(QLocale::German));
    EXPECT_EQ(base::GetDecimalSeparatorChar(), u',');
    rtl::SetDefaultFormatLocale(QLocale::c());
    EXPECT_EQ(base::GetDecimalSeparatorChar(), u'.');
}

// The fixed seed makes the sequence repeatable, so a failure shows up again on the next run.
TEST(Strings, RandomHexStringsNeverHoldFF) {
    rtl::RandSeed = 12345;
    const String S = base::MakeRandomHexString(4, "", false);
    ASSERT_EQ(S.size(), 8);
    EXPECT_EQ(S, S.toUpper());
    // If FF were as likely as the other 255 values, 2000 draws would miss it with a chance of only
    // about 0.0004.
    for (int i = 0; i < 2000; ++i) {
        const String One = base::MakeRandomHexString(1, "", false);
        ASSERT_NE(One, "FF");
    }
    // Three bytes give six digits plus two separators between them, hence 8.
    EXPECT_EQ(base::MakeRandomHexString(3, ":", true).size(), 8);
    EXPECT_EQ(base::MakeRandomHexString(3, ":", true).count(u':'), 2);
    EXPECT_EQ(base::MakeRandomHexString(0, ":", true), "");
    const String Lower = base::MakeRandomHexString(50, "", true);
    EXPECT_EQ(Lower, Lower.toLower());
}

// Success is told by the return value, and a failed read leaves the output as it was: V is still 7
// after two bad texts, and B is still 255 after hex 100, which is 256.
TEST(Conversion, HexAndByteReaders) {
    int64_t V = -1;
    EXPECT_TRUE(base::TryHexToInt64("$1A", V));
    EXPECT_EQ(V, 26);
    EXPECT_TRUE(base::TryHexToInt64("ff", V));
    EXPECT_EQ(V, 255);
    V = 7;
    EXPECT_FALSE(base::TryHexToInt64("", V));
    EXPECT_FALSE(base::TryHexToInt64("xyz", V));
    EXPECT_EQ(V, 7);
    uint8_t B = 9;
    EXPECT_TRUE(base::TryHexToByte("FF", B));
    EXPECT_EQ(B, 255);
    EXPECT_FALSE(base::TryHexToByte("100", B));
    EXPECT_EQ(B, 255);
    EXPECT_TRUE(base::TryTextToByte("200", B));
    EXPECT_EQ(B, 200);
    EXPECT_FALSE(base::TryTextToByte("256", B));
    EXPECT_FALSE(base::TryTextToByte("-1", B));
}

struct ValidityCase {
    const char16_t* Text;
    bool IgnoreSpaces;
    bool Float;
    bool Int;
};
class NumberTexts : public ::testing::TestWithParam<ValidityCase> {};

// The check is on form, not on value: an empty text and a lone sign pass both, so a true result
// does not mean the text holds a number.
TEST_P(NumberTexts, AreCheckedCharacterByCharacter) {
    const auto& C = GetParam();
    EXPECT_EQ(base::IsValidFloatText(Q(C.Text), C.IgnoreSpaces), C.Float);
    EXPECT_EQ(base::IsValidIntText(Q(C.Text), C.IgnoreSpaces), C.Int);
}

// One decimal mark is allowed, dot or comma, and one exponent without a sign: 1.5E3 passes while
// 1E+3 and 1E-3 do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTexts,
    ::testing::Values(ValidityCase{u"-1.5E3", false, true, false}, ValidityCase{u"1,5", false, true, false},
                      ValidityCase{u"1.5,3", false, false, false}, ValidityCase{u"1E+3", false, false, false},
                      ValidityCase{u"1E-3", false, false, false}, ValidityCase{u"", false, true, true},
                      ValidityCase{u"-", false, true, true}, ValidityCase{u"+12", false, true, true},
                      ValidityCase{u"1 2", false, false, false}, ValidityCase{u"1 2", true, true, true},
                      ValidityCase{u"1e2e3", false, false, false}, ValidityCase{u"1..2", false, false, false},
                      ValidityCase{u"12a", false, false, false}));

TEST(Conversion, TextToNumbers) {
    EXPECT_EQ(base::TextToInt("$1F"), 31);
    EXPECT_EQ(base::TextToInt("-12"), -12);
    EXPECT_THROW(base::TextToInt("12a"), rtl::EConvertError);
    EXPECT_TRUE(base::IsIntConvertible("0x10"));
    EXPECT_FALSE(base::IsIntConvertible("1.5"));
    EXPECT_TRUE(base::IsFloatConvertible("1.5"));
    EXPECT_FALSE(base::IsFloatConvertible("nan"));
    // Both marks must work under either locale. Grouping is not understood, so "1.000,5" has two
    // marks and yields the default of 9.
    for (const QLocale& Locale : {QLocale::c(), QLocale(QLocale::German)}) {
        rtl::SetDefaultFormatLocale(Locale);
        EXPECT_DOUBLE_EQ(base::TextToFloatDef("1,5", 9), 1.5);
        EXPECT_DOUBLE_EQ(base::TextToFloatDef("1.5", 9), 1.5);
        EXPECT_DOUBLE_EQ(base::TextToFloatDef("abc", 9), 9);
        EXPECT_DOUBLE_EQ(base::TextToFloatDef("1.000,5", 9), 9);
    }
    rtl::SetDefaultFormatLocale(QLocale::c());
    EXPECT_EQ(base::GetDecimalSeparatorChar(), u'.');
    EXPECT_EQ(base::Int64ToText(-9000000000LL), "-9000000000");
    EXPECT_EQ(base::IntToText(0), "0");
    EXPECT_EQ(base::BoolToDigit(true), "1");
    EXPECT_EQ(base::IfThenText(false, "a", "b"), "b");
}

// The 64-bit case uses a limit of 2 to the 40th, which would be lost if the value passed through a
// 32-bit int.
TEST(Conversion, ClampTestsMinFirst) {
    EXPECT_EQ(base::ClampInt(5, 0, 3), 3);
    EXPECT_EQ(base::ClampInt(-5, 0, 3), 0);
    EXPECT_EQ(base::ClampInt(5, 10, 3), 10); // empty range: Min wins
    EXPECT_EQ(base::ClampInt64(INT64_MAX, 0, 1LL << 40), 1LL << 40);
    int V = 12;
    base::ClampIntVar(V, 0, 10);
    EXPECT_EQ(V, 10);
}

// A zero total gives 0 instead of a division by zero. Both rounding cases are exact halves: 5
// percent of 50 is 2.5 and goes down to 2, 7 percent is 3.5 and goes up to 4.
TEST(Percent, RoundsHalvesToEvenAndSurvivesZero) {
    EXPECT_DOUBLE_EQ(base::PercentRatio(5, 0), 0);
    EXPECT_DOUBLE_EQ(base::PercentRatio(1, 4), 25);
    EXPECT_EQ(base::PercentOfRounded(5, 50), 2);
    EXPECT_EQ(base::PercentOfRounded(7, 50), 4);
    EXPECT_DOUBLE_EQ(base::PercentOf(200, 15), 30);
}

} // namespace
