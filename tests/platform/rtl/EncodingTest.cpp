/*
 * Pins down how text encodings turn strings into bytes and back, mostly through tables of cases
 * run by parameterized tests. The tables cover preambles, malformed UTF-8, and the choice of an
 * encoding from the first bytes or from the content. Windows-1252 is also compared with Python's
 * codec when that interpreter is installed. The remaining tests cover ranges, conversion between
 * encodings, and which encoding objects a caller must free.
 */
#include "rtl/Encoding.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using rtl::TBytes;
using rtl::TEncoding;

namespace {

// Takes ints so that one list can mix hex values and character literals; each is narrowed to a
// byte.
TBytes B(std::initializer_list<int> values) {
    TBytes out;
    for (int v : values) out.push_back(uint8_t(v));
    return out;
}

// The four characters need one, two, three and four bytes in UTF-8. The last lies beyond U+FFFF,
// so the QString holds five UTF-16 units, not four.
const QString kSample = QString::fromUtf8("A\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");   // "Aé€" + U+1D11E

} // namespace

struct EncodingCase {
    const char* name;
    // A function pointer lets the table be built without fetching an encoding; the instance is
    // requested when the test runs.
    TEncoding* (*encoding)();
    TBytes preamble;
    TBytes sampleBytes;
    // False where the encoding cannot hold all of the sample, since the replaced characters cannot
    // be recovered by decoding.
    bool roundTrips;
};

class EncodingTable : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTable, EncodesThePreambleAndTheSample) {
    const auto& c = GetParam();
    TEncoding* e = c.encoding();
    EXPECT_EQ(e->GetPreamble(), c.preamble);
    EXPECT_EQ(e->GetBytes(kSample), c.sampleBytes);
    if (c.roundTrips) {
        EXPECT_EQ(e->GetString(c.sampleBytes), kSample);
    }
}

// In the UTF-16 rows U+1D11E becomes a surrogate pair: 0x1D11E - 0x10000 = 0xD11E, whose upper ten
// bits give 0xD800 + 0x34 = 0xD834 and whose lower ten give 0xDC00 + 0x11E = 0xDD1E. In the
// single-byte rows that pair has to yield one "?", not two. ASCII reduces é to its base letter but
// has no substitute for €.
INSTANTIATE_TEST_SUITE_P(
    Standard, EncodingTable,
    ::testing::Values(
        EncodingCase{"UTF8", &TEncoding::UTF8, B({0xEF, 0xBB, 0xBF}),
                     B({0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9D, 0x84, 0x9E}), true},
        EncodingCase{"UTF8NoBOM", &TEncoding::UTF8NoBOM, {},
                     B({0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9D, 0x84, 0x9E}), true},
        EncodingCase{"Unicode", &TEncoding::Unicode, B({0xFF, 0xFE}),
                     B({0x41, 0, 0xE9, 0, 0xAC, 0x20, 0x34, 0xD8, 0x1E, 0xDD}), true},
        EncodingCase{"BigEndianUnicode", &TEncoding::BigEndianUnicode, B({0xFE, 0xFF}),
                     B({0, 0x41, 0, 0xE9, 0x20, 0xAC, 0xD8, 0x34, 0xDD, 0x1E}), true},
        // ANSI never fails: the character outside Windows-1252 becomes "?".
        EncodingCase{"ANSI", &TEncoding::ANSI, {}, B({0x41, 0xE9, 0x80, '?'}), false},
        EncodingCase{"Default", &TEncoding::Default, {}, B({0x41, 0xE9, 0x80, '?'}), false},
        EncodingCase{"ASCII", &TEncoding::ASCII, {}, B({0x41, 'e', '?', '?'}), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Windows1252, DecodesEveryByteAndTheUndefinedOnesToC1Controls) {
    TBytes all(256);
    for (int i = 0; i < 256; ++i) all[size_t(i)] = uint8_t(i);
    const QString text = TEncoding::ANSI()->GetString(all);
    ASSERT_EQ(text.size(), 256);
    // These five bytes have no character in Windows-1252 and decode to the code point of the same
    // number, which is what lets the full table survive the way back.
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(text.at(b).unicode(), b) << b;
    EXPECT_EQ(text.at(0x80).unicode(), 0x20AC);
    EXPECT_EQ(text.at(0x9F).unicode(), 0x0178);
    EXPECT_EQ(text.at(0xFF).unicode(), 0x00FF);
    // Every byte comes back unchanged, the undefined ones included.
    EXPECT_EQ(TEncoding::ANSI()->GetBytes(text), all);
}

TEST(Windows1252, MatchesPythonsCodecOnTheDefinedBytes) {
    if (!QFile::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "/usr/bin/python3 not installed";
    QProcess peer;
    // The script prints one "byte codepoint" line for each byte the codec accepts and skips those
    // it rejects.
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys\n"
                               "for b in range(256):\n"
                               "    try: sys.stdout.write('%d %d\\n' % (b, ord(bytes([b]).decode('cp1252'))))\n"
                               "    except UnicodeDecodeError: pass\n")});
    ASSERT_TRUE(peer.waitForFinished(30000));
    const QStringList lines = QString::fromLatin1(peer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // 256 bytes less the five undefined ones. A failed script would give fewer lines and stop
    // here, before the loop could pass with nothing to compare.
    ASSERT_EQ(lines.size(), 251);   // Python leaves the five undefined bytes out
    for (const QString& line : lines) {
        const QStringList pair = line.split(u' ');
        const TBytes one{uint8_t(pair[0].toInt())};
        EXPECT_EQ(TEncoding::ANSI()->GetString(one).at(0).unicode(), pair[1].toInt()) << line.toStdString();
    }
}

TEST(Windows1252, BestFitsAccentedLettersAndReplacesTheRest) {
    EXPECT_EQ(TEncoding::ANSI()->GetBytes(QString::fromUtf8("\xC4\x80\xC5\x82\xE4\xB8\xAD")),
              B({'A', '?', '?'}));   // Ā → A; ł and 中 have no base letter in 1252
}

struct InvalidUtf8Case {
    const char* name;
    TBytes bytes;
};

class InvalidUtf8 : public ::testing::TestWithParam<InvalidUtf8Case> {};

TEST_P(InvalidUtf8, DecodesToNothingAndReportsIt) {
    const auto& c = GetParam();
    // Starts non-empty so that the check below proves a failed decode clears the output, even
    // where valid bytes such as "caf" came first.
    QString out = QStringLiteral("x");
    EXPECT_FALSE(TEncoding::UTF8()->TryGetString(c.bytes.data(), c.bytes.size(), out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(TEncoding::UTF8()->GetString(c.bytes).isEmpty());
    EXPECT_FALSE(rtl::IsValidUtf8(c.bytes.data(), c.bytes.size()));
}

// C0 80 spells U+0000 in two bytes and E0 80 AF spells "/" in three, both longer than allowed. ED
// A0 80 would be the surrogate U+D800, and F4 90 80 80 would be U+110000, one past the last code
// point. E2 82 lacks its third byte.
INSTANTIATE_TEST_SUITE_P(
    Sequences, InvalidUtf8,
    ::testing::Values(InvalidUtf8Case{"Overlong", B({'a', 0xC0, 0x80})},
                      InvalidUtf8Case{"OverlongThreeBytes", B({0xE0, 0x80, 0xAF})},
                      InvalidUtf8Case{"Surrogate", B({0xED, 0xA0, 0x80})},
                      InvalidUtf8Case{"Truncated", B({'a', 0xE2, 0x82})},
                      InvalidUtf8Case{"BeyondUnicode", B({0xF4, 0x90, 0x80, 0x80})},
                      InvalidUtf8Case{"LoneContinuation", B({0x80})},
                      InvalidUtf8Case{"Latin1Byte", B({'c', 'a', 'f', 0xE9})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8, RefusesToEncodeALoneSurrogate) {
    QString text = QStringLiteral("ab");
    // A high surrogate with no low one after it has no UTF-8 form. The whole result is then empty,
    // so callers lose the valid "ab" as well and must not take empty output for empty input.
    text.append(QChar(0xD800));
    EXPECT_TRUE(TEncoding::UTF8()->GetBytes(text).empty());
    text.append(u'c'); // not at the end either
    EXPECT_TRUE(TEncoding::UTF8()->GetBytes(text).empty());
}

TEST(Ascii, ReadsBytesFrom0x80AsQuestionMarksAndReportsThem) {
    QString out;
    // A false result here still comes with text, unlike UTF-8, where failure leaves the output
    // empty. The temporary buffer lives until the end of the full expression, so its pointer stays
    // valid during the call.
    EXPECT_FALSE(TEncoding::ASCII()->TryGetString(B({'a', 0x80}).data(), 2, out));
    EXPECT_EQ(out, QStringLiteral("a?"));
    EXPECT_TRUE(TEncoding::ASCII()->TryGetString(B({'a', 0x7F}).data(), 2, out));
}

TEST(Utf16, IgnoresAnOddLastByte) {
    // The first two bytes form "A"; 0x42 has no partner and is dropped without an error.
    EXPECT_EQ(TEncoding::Unicode()->GetString(B({0x41, 0, 0x42})), QStringLiteral("A"));
    EXPECT_EQ(TEncoding::BigEndianUnicode()->GetString(B({0, 0x41, 0})), QStringLiteral("A"));
}

TEST(Encoding, GetStringTakesARangeClampedToTheBuffer) {
    const TBytes bytes = B({'a', 'b', 'c', 'd'});
    // The arguments are start index and byte count. A count of 100 from index 2 is cut to the two
    // bytes left, and a start of 9 in a four-byte buffer gives an empty string.
    EXPECT_EQ(TEncoding::ANSI()->GetString(bytes, 1, 2), QStringLiteral("bc"));
    EXPECT_EQ(TEncoding::ANSI()->GetString(bytes, 2, 100), QStringLiteral("cd"));
    EXPECT_EQ(TEncoding::ANSI()->GetString(bytes, 9, 1), QString());
}

struct BufferEncodingCase {
    const char* name;
    TBytes bytes;
    TEncoding* (*expected)();
    int preambleLength;
};

class BufferEncoding : public ::testing::TestWithParam<BufferEncodingCase> {};

TEST_P(BufferEncoding, FindsTheBomOrFallsBackToTheDefault) {
    const auto& c = GetParam();
    // The second argument works both ways: null on entry asks for detection, and the call then
    // stores the encoding it chose.
    TEncoding* found = nullptr;
    EXPECT_EQ(TEncoding::GetBufferEncoding(c.bytes, found), c.preambleLength);
    EXPECT_EQ(found, c.expected());
}

// Two of the three UTF-8 preamble bytes do not count as a match, so PartialBom falls back to the
// default with nothing to skip.
INSTANTIATE_TEST_SUITE_P(
    Boms, BufferEncoding,
    ::testing::Values(BufferEncodingCase{"Utf8", B({0xEF, 0xBB, 0xBF, 'a'}), &TEncoding::UTF8, 3},
                      BufferEncodingCase{"Utf16LE", B({0xFF, 0xFE, 'a', 0}), &TEncoding::Unicode, 2},
                      BufferEncodingCase{"Utf16BE", B({0xFE, 0xFF, 0, 'a'}), &TEncoding::BigEndianUnicode, 2},
                      BufferEncodingCase{"PartialBom", B({0xEF, 0xBB}), &TEncoding::Default, 0},
                      BufferEncodingCase{"NoBom", B({'a', 'b'}), &TEncoding::Default, 0},
                      BufferEncodingCase{"Empty", {}, &TEncoding::Default, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BufferEncoding, WithAGivenEncodingOnlyMeasuresItsPreamble) {
    TEncoding* given = TEncoding::UTF8();
    EXPECT_EQ(TEncoding::GetBufferEncoding(B({0xEF, 0xBB, 0xBF, 'a'}), given), 3);
    // The buffer starts with the UTF-16 mark, but a caller who passes an encoding gets 0 for a
    // foreign mark and keeps the encoding that was passed in.
    EXPECT_EQ(TEncoding::GetBufferEncoding(B({0xFF, 0xFE, 'a', 0}), given), 0);
    EXPECT_EQ(given, TEncoding::UTF8());
    TEncoding* ansi = TEncoding::ANSI();
    EXPECT_EQ(TEncoding::GetBufferEncoding(B({0xEF, 0xBB, 0xBF}), ansi), 0);   // no preamble to find
}

struct DetectCase {
    const char* name;
    TBytes bytes;
    TEncoding* (*expected)();
    int preambleLength;
    QString text;
};

class DetectText : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectText, ABomDecidesThenValidUtf8ThenWindows1252) {
    const auto& c = GetParam();
    // Starts at -1 so that an expected 0 must really have been written by the call.
    int preamble = -1;
    EXPECT_EQ(rtl::DetectTextEncoding(c.bytes, preamble), c.expected());
    EXPECT_EQ(preamble, c.preambleLength);
    TEncoding* used = nullptr;
    // A null encoding asks DecodeText to detect one, and the last argument reports which it used.
    // The result must agree with DetectTextEncoding above.
    EXPECT_EQ(rtl::DecodeText(c.bytes, nullptr, &used), c.text);
    EXPECT_EQ(used, c.expected());
}

// Pure ASCII is valid UTF-8 too, yet it is reported as ANSI: UTF8NoBOM is chosen when valid
// multi-byte sequences are present. In InvalidUtf8, E9 announces three bytes but just one more
// follows, so the data is read as Windows-1252 and gives é and €.
INSTANTIATE_TEST_SUITE_P(
    Files, DetectText,
    ::testing::Values(
        DetectCase{"Utf8Bom", B({0xEF, 0xBB, 0xBF, 0xC3, 0xA9}), &TEncoding::UTF8, 3, QString::fromUtf8("\xC3\xA9")},
        // A BOM wins even over bytes that would read as something else.
        DetectCase{"Utf16Bom", B({0xFF, 0xFE, 0xE9, 0}), &TEncoding::Unicode, 2, QString::fromUtf8("\xC3\xA9")},
        DetectCase{"Utf16BEBom", B({0xFE, 0xFF, 0, 0xE9}), &TEncoding::BigEndianUnicode, 2, QString::fromUtf8("\xC3\xA9")},
        DetectCase{"ValidUtf8", B({'x', 0xC3, 0xA9}), &TEncoding::UTF8NoBOM, 0, QString::fromUtf8("x\xC3\xA9")},
        DetectCase{"LastCodePoint", B({0xF4, 0x8F, 0xBF, 0xBF}), &TEncoding::UTF8NoBOM, 0,
                   QString::fromUcs4(U"\U0010FFFF", 1)},
        DetectCase{"InvalidUtf8", B({'x', 0xE9, 0x80}), &TEncoding::ANSI, 0, QString::fromUtf8("x\xC3\xA9\xE2\x82\xAC")},
        DetectCase{"Ascii", B({'a', '=', '1'}), &TEncoding::ANSI, 0, QStringLiteral("a=1")},
        DetectCase{"Empty", {}, &TEncoding::ANSI, 0, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeText, SkipsTheBomOfAGivenEncodingOnly) {
    EXPECT_EQ(rtl::DecodeText(B({0xEF, 0xBB, 0xBF, 'a'}), TEncoding::UTF8()), QStringLiteral("a"));
    EXPECT_EQ(rtl::DecodeText(B({'a'}), TEncoding::UTF8()), QStringLiteral("a"));
    // The mark belongs to another encoding, so its three bytes are decoded as three ordinary
    // characters.
    EXPECT_EQ(rtl::DecodeText(B({0xEF, 0xBB, 0xBF}), TEncoding::ANSI()).size(), 3);
}

TEST(Encoding, ConvertsBetweenEncodings) {
    // 0xE9 is é and becomes C3 A9; 0x80 is € and becomes E2 82 AC. The output carries no preamble,
    // although UTF-8 has one.
    EXPECT_EQ(TEncoding::Convert(TEncoding::ANSI(), TEncoding::UTF8(), B({'a', 0xE9, 0x80})),
              B({'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC}));
    // Start 1 and count 1 refer to source bytes and select "a" alone.
    EXPECT_EQ(TEncoding::Convert(TEncoding::UTF8(), TEncoding::BigEndianUnicode(), B({'x', 'a', 'b'}), 1, 1),
              B({0, 'a'}));
}

TEST(Encoding, StandardInstancesAreNeverFreed) {
    EXPECT_TRUE(TEncoding::IsStandardEncoding(TEncoding::UTF8()));
    EXPECT_TRUE(TEncoding::IsStandardEncoding(TEncoding::Default()));
    // Asking by code page yields an object that is not one of the shared instances, even for
    // UTF-8, so the caller has to release it with FreeEncoding.
    TEncoding* own = TEncoding::GetEncoding(65001);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(TEncoding::IsStandardEncoding(own));
    EXPECT_EQ(own->GetPreamble(), TEncoding::UTF8()->GetPreamble());
    TEncoding::FreeEncoding(own);
    TEncoding::FreeEncoding(TEncoding::UTF8());   // a no-op; the instance keeps working
    EXPECT_EQ(TEncoding::UTF8()->GetBytes(QStringLiteral("a")), B({'a'}));
    // An unsupported code page gives null instead of an exception, so the result needs a check
    // before use.
    EXPECT_EQ(TEncoding::GetEncoding(932), nullptr);
}
