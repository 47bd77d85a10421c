// tests/tags/TagID3v2FramesTest.cpp: reading and writing the contents of single frames.
#include "tags/TagID3v1.h"
#include "tags/TagID3v2.h"

#include "rtl/Classes.h"
#include "tests/tags/TagTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

using namespace tagtest;

namespace {

// A tag holding one frame with the given data.
struct TOneFrame {
    // The tag starts empty, so this frame is its only one until a test adds more. Data goes in as
    // the raw frame body, encoding byte included where the frame kind has one; nothing here checks
    // that it fits the ID.
    explicit TOneFrame(const Bytes& Data, const char* Id = "TIT2")
    {
        Index = Tag.AddFrame(QString::fromLatin1(Id));
        Fill(*Tag.Frames[Index]->Stream, Data);
    }
    // Gives the raw bytes as stored, so a test can compare what a setter wrote byte for byte
    // rather than through the matching getter.
    Bytes Data() const { return Contents(*Tag.Frames[Index]->Stream); }
    tags::TID3v2Tag Tag;
    int Index;
};

} // namespace

// Data is the whole frame body with its encoding byte. Expected ends at its first zero unit
// because QString::fromUtf16 gets no length, so a case cannot expect text with U+0000 inside.
// Native is passed on as the second argument of GetUnicodeText.
struct TextCase { Bytes Data; const char16_t* Expected; bool Native; };

class TextEncodings : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextEncodings, ReadAsTheEncodingByteSays)
{
    TOneFrame f(GetParam().Data);
    // With trimming on, the line break that an empty last string leaves behind would vanish: 00 41
    // 00 00 has to read as "A\r\n" here, while the trimming test below gets "A" from the same
    // bytes.
    f.Tag.TrimText = false;
    EXPECT_EQ(f.Tag.GetUnicodeText(f.Index, GetParam().Native), QString::fromUtf16(GetParam().Expected));
    // The getter must put the stream back to its start, or the next read of the same frame would
    // begin behind the encoding byte.
    EXPECT_EQ(f.Tag.Frames[f.Index]->Stream->Position(), 0);
}

// Terminators separate strings, and a separator becomes a CR LF. In 00 41 00 42 the zero stands
// between A and B and gives "A\r\nB"; a single zero at the very end adds nothing, but two of them
// leave an empty second string and so a trailing line break. In UTF-16 a later string may bring
// its own mark and change the byte order, or go on in the order of the first. Half a unit at the
// end is dropped, and a first byte that is no encoding, such as 'W', is text itself.
INSTANTIATE_TEST_SUITE_P(Table, TextEncodings, ::testing::Values(
    TextCase{B({0x00, 0x41, 0x62, 0x63, 0x00}), u"Abc", false},
    TextCase{B({0x00, 0xE9}), u"\u00E9", false},
    TextCase{B({0x00, 0x80}), u"\u0080", false},
    TextCase{B({0x03, 0xC3, 0x84, 0x62}), u"\u00C4b", false},
    TextCase{B({0x03, 0xC3, 0x84, 0x62}), u"\u00C3\u201Eb", true},
    TextCase{B({0x03, 0x41, 0xFF, 0x42}), u"A\uFFFDB", false},   // broken UTF-8: the bad byte shows as U+FFFD
    TextCase{B({0x01, 0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0x00, 0x42, 0x00, 0x00}), u"A\r\nB", false},
    TextCase{B({0x01, 0xFE, 0xFF, 0x00, 0x41, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00}), u"A\r\nB", false},
    TextCase{B({0x01, 0x41, 0x00}), u"A", false},
    // no byte order mark: the first unit is text even where one of its bytes is half of a mark
    TextCase{B({0x01, 0xFF, 0x00, 0x41, 0x00}), u"\u00FFA", false},
    TextCase{B({0x01, 0x41, 0xFF, 0x42, 0x00}), u"\uFF41B", false},
    TextCase{B({0x02, 0x00, 0x41, 0x00, 0x00}), u"A", false},
    TextCase{B({0x00, 0x41, 0x00, 0x42}), u"A\r\nB", false},
    TextCase{B({0x00, 0x41, 0x00, 0x00}), u"A\r\n", false},
    TextCase{B({0x01, 0xFF, 0xFE, 0x41}), u"", false},
    TextCase{S("Whttp://x.org/"), u"Whttp://x.org/", false},
    TextCase{B({0x00}), u"", false}));

// One string of a frame: up to its terminator, which it reads past, or to the end, which it says it
// reached without one; an empty rest counts as terminated.
TEST(FrameText, AStringEndsAtItsTerminatorOrAtTheEnd)
{
    // One call of ReadEncodedString: Terminated and End are the flag and the stream position
    // expected after it, Order the value expected in the byte order variable, which goes in as
    // little-endian.
    struct TCase {
        uint8_t Encoding;
        Bytes Data;
        const char16_t* Text;
        bool Terminated;
        int64_t End;
        tags::TByteOrder Order;
    };
    // End counts the mark and the terminator too: FF FE, 'A' and 00 00 make 6. A big-endian mark
    // is reported back through the order, while the UTF-16BE encoding fixes the order by itself
    // and leaves the caller's variable at little-endian. The ISO strings are built with explicit
    // lengths because a plain literal would stop at its inner zero.
    const TCase cases[] = {
        {tags::ID3V2_TEXT_ISO88591, S(std::string("ab\0cd", 5)), u"ab", true, 3, tags::boLittleEndian},
        {tags::ID3V2_TEXT_ISO88591, S(std::string("ab\0", 3)), u"ab", true, 3, tags::boLittleEndian},
        {tags::ID3V2_TEXT_ISO88591, S("ab"), u"ab", false, 2, tags::boLittleEndian},
        {tags::ID3V2_TEXT_ISO88591, Bytes(), u"", true, 0, tags::boLittleEndian},
        {tags::ID3V2_TEXT_UTF8, S("\xC3\x84"), u"\u00C4", false, 2, tags::boLittleEndian},
        {tags::ID3V2_TEXT_UTF16, B({0xFF, 0xFE, 'A', 0, 0, 0, 'B', 0}), u"A", true, 6, tags::boLittleEndian},
        {tags::ID3V2_TEXT_UTF16, B({0xFE, 0xFF, 0, 'A', 0, 'B'}), u"AB", false, 6, tags::boBigEndian},
        {tags::ID3V2_TEXT_UTF16BE, B({0, 'A', 0, 0}), u"A", true, 4, tags::boLittleEndian},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Data));
        rtl::TMemoryStream s;
        Fill(s, c.Data);
        tags::TByteOrder order = tags::boLittleEndian;
        // Starts as the opposite of what is expected, so a call that does not set the flag fails
        // the case.
        bool terminated = !c.Terminated;
        EXPECT_EQ(tags::ReadEncodedString(s, c.Encoding, &order, &terminated), QString::fromUtf16(c.Text));
        EXPECT_EQ(terminated, c.Terminated);
        EXPECT_EQ(s.Position(), c.End);
        EXPECT_EQ(order, c.Order);
    }
    // A terminator is a whole unit inside the data: the byte behind the data's end is never read.
    rtl::TMemoryStream s;
    // Cutting the last byte leaves FF FE 41 00 and a lone 00. Read as a unit with the FF behind
    // the end it would be U+FF00, a second character. Instead the odd byte is consumed, the text
    // is "A" and the string counts as terminated at position 5. The null pointer shows that the
    // byte order output is optional.
    Fill(s, B({0xFF, 0xFE, 'A', 0, 0, 0xFF}));
    s.SetSize(5);   // the FF stays in memory behind the end
    bool terminated = false;
    EXPECT_EQ(tags::ReadEncodedString(s, tags::ID3V2_TEXT_UTF16, nullptr, &terminated), u"A");
    EXPECT_TRUE(terminated);
    EXPECT_EQ(s.Position(), 5);
}

TEST(FrameText, TrimmingAndTheAnsiSwitch)
{
    // TrimText is left at its default here, and that default trims: the line break from the second
    // terminator is gone.
    TOneFrame f(B({0x00, 0x41, 0x00, 0x00}));
    EXPECT_EQ(f.Tag.GetUnicodeText(f.Index), u"A");
    TOneFrame g(B({0x00, 0x80}));
    EXPECT_EQ(g.Tag.GetUnicodeText(g.Index), u"\u0080") << "ISO-8859-1 unless asked otherwise";
    // The switch is global to the program. It is put back before the result is checked, so tests
    // that run later still read 0x80 as U+0080 and not as the euro sign that Windows-1252 has
    // there.
    const bool was = tags::ID3v2ISO88591AsANSI;
    tags::ID3v2ISO88591AsANSI = true;
    const QString ansi = g.Tag.GetUnicodeText(g.Index);
    tags::ID3v2ISO88591AsANSI = was;
    EXPECT_EQ(ansi, u"\u20AC");
    // An ID without a frame and an index past the end both read as empty text; a caller cannot
    // tell them from a frame that holds an empty string.
    EXPECT_EQ(f.Tag.GetUnicodeText(QStringLiteral("TALB")), u"");
    EXPECT_EQ(f.Tag.GetUnicodeText(5), u"");
}

TEST(FrameText, SettersWriteUtf16WithAMark)
{
    TOneFrame f(B({0x00, 'x'}));
    // A null string does not remove the frame. It is written as an empty UTF-16 string: encoding
    // byte, mark and terminator, five bytes in place of the old two.
    ASSERT_TRUE(f.Tag.SetUnicodeText(f.Index, QString()));
    EXPECT_EQ(f.Data(), B({0x01, 0xFF, 0xFE, 0x00, 0x00}));
    rtl::TStringList list;
    list.Add(QStringLiteral("A"));
    list.Add(QStringLiteral("B"));
    // The whole list shares the one mark behind the encoding byte, and the last value gets a
    // terminator as well. A reader therefore has to carry the byte order from the first value over
    // to the second.
    ASSERT_TRUE(f.Tag.SetUnicodeTextMultiple(f.Index, list));
    EXPECT_EQ(f.Data(), B({0x01, 0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x00}));
    rtl::TStringList back;
    ASSERT_TRUE(f.Tag.GetUnicodeTextMultiple(f.Index, back));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Strings(1), u"B");
    // By index a setter needs an existing frame. By ID, as in the next call, it adds the frame
    // when the tag has none of that kind.
    EXPECT_FALSE(f.Tag.SetUnicodeText(7, QStringLiteral("x")));
    ASSERT_TRUE(f.Tag.SetUnicodeText(QStringLiteral("TPE1"), QStringLiteral("new")));
    EXPECT_EQ(f.Tag.GetUnicodeText(QStringLiteral("TPE1")), u"new");
}

// The encoding byte is read only where it is one of the four encodings; an empty stream gives the first.
TEST(FrameText, TheEncodingByteIsReadOnlyWhenItIsOne)
{
    // Each expected pair is the encoding returned and the stream position afterwards. 4 is one
    // past the last encoding, so it is left in the stream at position 0 as the first byte of the
    // text, and ISO-8859-1 is assumed.
    const std::pair<Bytes, std::pair<uint8_t, int64_t>> cases[] = {
        {{}, {tags::ID3V2_TEXT_ISO88591, 0}}, {B({3, 'a'}), {tags::ID3V2_TEXT_UTF8, 1}},
        {B({2}), {tags::ID3V2_TEXT_UTF16BE, 1}}, {B({4, 'a'}), {tags::ID3V2_TEXT_ISO88591, 0}}};
    for (const auto& [data, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(data));
        rtl::TMemoryStream s;
        Fill(s, data);
        // The position matters as much as the result: a byte that is no encoding must stay unread,
        // or the text behind it would lose its first character.
        EXPECT_EQ(tags::ReadTextEncoding(s), expected.first);
        EXPECT_EQ(s.Position(), expected.second);
    }
}

TEST(FrameContent, CommentLanguageDescriptionAndText)
{
    // The body is the encoding byte, three language bytes without a terminator, the description up
    // to its zero, then the text up to the end of the data.
    TOneFrame f(Cat({B({0}), S("eng"), S("desc"), B({0}), S("text")}), "COMM");
    tags::TLanguageID lang;
    QString description;
    EXPECT_EQ(f.Tag.GetUnicodeContent(f.Index, lang, description), u"text");
    EXPECT_EQ(tags::LanguageIDToString(lang), u"eng");
    EXPECT_EQ(description, u"desc");
    // "de" is padded with a space because the language field has a fixed width of three bytes.
    // Description and text each get a mark and a terminator of their own, so the sizes are 1 + 3 +
    // 6 + 6 = 16 bytes, unlike a list of text values, which shares one mark.
    ASSERT_TRUE(f.Tag.SetUnicodeContent(f.Index, QStringLiteral("T"), tags::StringToLanguageID(QStringLiteral("de")), QStringLiteral("D")));
    EXPECT_EQ(f.Data(), B({1, 'd', 'e', ' ', 0xFF, 0xFE, 'D', 0, 0, 0, 0xFF, 0xFE, 'T', 0, 0, 0}));
    EXPECT_EQ(f.Tag.GetUnicodeContent(f.Index, lang, description), u"T");
    EXPECT_EQ(description, u"D");
}

TEST(FrameContent, AnEmptyFrameGivesThreeSpacesAsItsLanguage)
{
    TOneFrame f(Bytes{}, "COMM");
    // Both outputs start with other values, so the test fails if the getter returns early without
    // resetting them.
    tags::TLanguageID lang = tags::StringToLanguageID(QStringLiteral("eng"));
    QString description = QStringLiteral("old");
    EXPECT_EQ(f.Tag.GetUnicodeContent(f.Index, lang, description), u"");
    EXPECT_EQ(tags::LanguageIDToString(lang), u"   ");
    EXPECT_EQ(description, u"");
}

TEST(FramePicture, ReadsMimeTypeDescriptionAndBytes)
{
    const Bytes png = B({0x89, 'P', 'N', 'G', 1, 2, 3});
    // The bytes 0, 3, 0 are the end of the MIME type, the picture type and the terminator of an
    // empty description. The picture starts right behind them and runs to the end of the frame.
    TOneFrame f(Cat({B({0}), S("image/png"), B({0, 3, 0}), png}), "APIC");
    rtl::TMemoryStream picture;
    QString mime, description;
    int type = -1;
    ASSERT_TRUE(f.Tag.GetUnicodeCoverPictureStream(f.Index, picture, mime, description, type));
    EXPECT_EQ(Contents(picture), png);
    EXPECT_EQ(mime, u"image/png");
    EXPECT_EQ(type, 3);
    EXPECT_TRUE(description.isEmpty());

    // A frame that ends right after the description is still a well-formed picture frame: the call
    // succeeds and hands over zero bytes.
    TOneFrame empty(Cat({B({0}), S("image/png"), B({0, 3}), S("d"), B({0})}), "APIC");
    rtl::TMemoryStream none;
    ASSERT_TRUE(empty.Tag.GetUnicodeCoverPictureStream(empty.Index, none, mime, description, type));
    EXPECT_EQ(none.Size(), 0);
    EXPECT_EQ(description, u"d");

    // A picture that cannot be written where it is asked for is no picture read.
    struct TFullStream : rtl::TStream {
        int64_t Read(void*, int64_t) override { return 0; }
        // Reports that none of the bytes were taken, so copying the seven picture bytes falls
        // short and the getter has to return false.
        int64_t Write(const void*, int64_t) override { return 0; }
        int64_t Seek(int64_t, rtl::TSeekOrigin) override { return 0; }
    } full;
    EXPECT_FALSE(f.Tag.GetUnicodeCoverPictureStream(f.Index, full, mime, description, type));

    // The encoding byte 1 governs the description alone. The MIME type stays single-byte text with
    // a one-byte terminator, then come type 4 and the description with its mark and two-byte
    // terminator.
    ASSERT_TRUE(f.Tag.SetUnicodeCoverPictureFromStream(f.Index, QStringLiteral("x"), picture, QStringLiteral("image/png"), 4));
    EXPECT_EQ(f.Data(), Cat({B({1}), S("image/png"), B({0, 4, 0xFF, 0xFE, 'x', 0, 0, 0}), png}));
}

namespace {

// A stream that is not memory, whose size may claim more than it gives (a file cut while it is read).
class TShortStream : public rtl::TStream {
public:
    // Missing is how many bytes the reported size exceeds the data that Read can deliver; 0 makes
    // an ordinary stream.
    TShortStream(const Bytes& Data, int64_t Missing) : FData(Data), FMissing(Missing) {}
    int64_t Read(void* Buffer, int64_t Count) override
    {
        // Gives what is left, at most Count: at position 3 of 5 bytes a request for 10 yields 2. A
        // position behind the data, which Seek allows, makes the difference negative, so it is
        // raised to 0 and nothing is copied.
        const int64_t n = std::max<int64_t>(0, std::min<int64_t>(Count, int64_t(FData.size()) - FPos));
        if (n > 0) std::memcpy(Buffer, FData.data() + FPos, size_t(n));
        FPos += n;
        return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t Offset, rtl::TSeekOrigin Origin) override
    {
        // Seeking from the end uses the claimed size, not the real one. With 5 bytes and 10
        // claimed on top, the end is at 15, and a read there gives 0.
        FPos = (Origin == rtl::soBeginning ? 0 : Origin == rtl::soCurrent ? FPos : GetSize()) + Offset;
        return FPos;
    }

protected:
    // The claim that code asking for the size gets to see; it learns that bytes are lacking only
    // from a short Read.
    int64_t GetSize() override { return int64_t(FData.size()) + FMissing; }

private:
    Bytes FData;
    int64_t FMissing, FPos = 0;
};

} // namespace

// A picture from a stream that is not memory is copied whole; one that cannot be read whole leaves the
// frame as it was and says so.
TEST(FramePicture, FromAStreamOfAnyKind)
{
    const Bytes png = B({0x89, 'P', 'N', 'G', 7});
    // The old body is no picture at all. The setter replaces the frame's data as a whole, so what
    // was there before does not matter.
    TOneFrame f(B({0, 'x'}), "APIC");
    TShortStream whole(png, 0);
    ASSERT_TRUE(f.Tag.SetUnicodeCoverPictureFromStream(f.Index, QStringLiteral("d"), whole, QStringLiteral("image/png"), 3));
    const Bytes written = Cat({B({1}), S("image/png"), B({0, 3, 0xFF, 0xFE, 'd', 0, 0, 0}), png});
    EXPECT_EQ(f.Data(), written);
    // Claims 15 bytes and gives 5. The description and the type differ from the first call, so a
    // header written before the copy failed would show in the comparison with the old bytes.
    TShortStream cut(png, 10);
    EXPECT_FALSE(f.Tag.SetUnicodeCoverPictureFromStream(f.Index, QStringLiteral("e"), cut, QStringLiteral("image/png"), 4));
    EXPECT_EQ(f.Data(), written);
}

// Every accessor given an index outside the list, or a frame without data, reads nothing (its outputs
// cleared) and writes nothing; no frame is added.
TEST(FrameAccessors, AnIndexOutsideTheListReadsAndWritesNothing)
{
    TOneFrame f(B({0, 'x'}));
    // This frame is in the list but has no data, which makes its index valid for writing while the
    // getters find nothing to read.
    const int empty = f.Tag.AddFrame(QStringLiteral("COMM"));
    rtl::TStringList list;
    list.Add(QStringLiteral("a=b"));
    rtl::TMemoryStream picture;
    Fill(picture, B({1, 2}));
    const tags::TLanguageID eng = tags::StringToLanguageID(QStringLiteral("eng"));
    // The three values are -1, 2 (one past the last frame) and 1, the empty frame.
    for (const int index : {-1, f.Tag.FrameCount(), empty}) {
        SCOPED_TRACE(index);
        // Setters are tried only on the two indexes outside the list, since the empty frame is a
        // legitimate target for them.
        if (index != empty) {
            EXPECT_FALSE(f.Tag.SetUnicodeText(index, QStringLiteral("t")));
            EXPECT_FALSE(f.Tag.SetUnicodeTextMultiple(index, list));
            EXPECT_FALSE(f.Tag.SetUnicodeContent(index, QStringLiteral("c"), eng, QStringLiteral("d")));
            EXPECT_FALSE(f.Tag.SetUnicodeCoverPictureFromStream(index, QStringLiteral("d"), picture, QStringLiteral("image/png"), 3));
            EXPECT_FALSE(f.Tag.SetUnicodeUserDefinedURLLink(index, QStringLiteral("http://u/"), QStringLiteral("d")));
            EXPECT_FALSE(f.Tag.SetURL(index, QStringLiteral("http://u/")));
            EXPECT_FALSE(f.Tag.SetPlayCount(index, 5));
            EXPECT_FALSE(f.Tag.SetUnicodeUserDefinedTextInformationMultiple(index, QStringLiteral("d"), list));
            EXPECT_FALSE(f.Tag.SetUnicodeListFrame(index, list));
        }
        QString description = QStringLiteral("old"), mime = QStringLiteral("old");
        tags::TLanguageID language = eng;
        int type = 9;
        EXPECT_EQ(f.Tag.GetUnicodeContent(index, language, description), u"");
        EXPECT_EQ(tags::LanguageIDToString(language), u"   ");
        EXPECT_EQ(description, u"");
        // Set again before the next getter, because the one before has cleared it; otherwise a
        // getter that leaves its output alone would pass unnoticed. The same is done before the
        // calls below.
        description = QStringLiteral("old");
        EXPECT_FALSE(f.Tag.GetUnicodeCoverPictureStream(index, picture, mime, description, type));
        EXPECT_EQ(mime, u"");
        EXPECT_EQ(description, u"");
        EXPECT_EQ(type, 0);
        // The picture stream is the exception among the outputs: on failure it keeps the bytes it
        // had, while the strings and the type are reset.
        EXPECT_EQ(Contents(picture), B({1, 2}));
        description = QStringLiteral("old");
        EXPECT_EQ(f.Tag.GetUnicodeUserDefinedTextInformation(index, description), u"");
        EXPECT_EQ(description, u"");
        rtl::TStringList values;
        values.Add(QStringLiteral("old"));
        description = QStringLiteral("old");
        EXPECT_FALSE(f.Tag.GetUnicodeUserDefinedTextInformationMultiple(index, description, values));
        EXPECT_EQ(description, u"");
        EXPECT_EQ(values.Count(), 0);
        description = QStringLiteral("old");
        EXPECT_EQ(f.Tag.GetUnicodeUserDefinedURLLink(index, description), u"");
        EXPECT_EQ(description, u"");
        EXPECT_EQ(f.Tag.GetUnicodeText(index), u"");
        EXPECT_EQ(f.Tag.GetUnicodeListFrameText(index), u"");
        EXPECT_EQ(f.Tag.GetPlayCount(index), 0u);
    }
    // Both frames are still the only ones, and the first still has its bytes, so a bad index
    // neither added a frame nor fell through to another one.
    EXPECT_EQ(f.Tag.FrameCount(), 2);
    EXPECT_EQ(f.Data(), B({0, 'x'}));
}

TEST(FrameURL, UserDefinedAndPlainLinks)
{
    TOneFrame f(Cat({B({0}), S("home"), B({0}), S("http://a.b/")}), "WXXX");
    QString description;
    EXPECT_EQ(f.Tag.GetUnicodeUserDefinedURLLink(f.Index, description), u"http://a.b/");
    EXPECT_EQ(description, u"home");
    // Links are looked up by exact description. "HOME" does not match "home" and gets a second
    // frame; the next call with "home" finds the first frame again and replaces its address.
    ASSERT_TRUE(f.Tag.SetUnicodeUserDefinedURLLinkByDescription(QStringLiteral("HOME"), QStringLiteral("http://c/")));
    EXPECT_EQ(f.Tag.FrameTypeCount(QStringLiteral("WXXX")), 2);   // the description differs in case
    ASSERT_TRUE(f.Tag.SetUnicodeUserDefinedURLLinkByDescription(QStringLiteral("home"), QStringLiteral("http://d/")));
    EXPECT_EQ(f.Tag.GetUnicodeUserDefinedURLLink(f.Index, description), u"http://d/");
    ASSERT_TRUE(f.Tag.SetURL(QStringLiteral("WCOM"), QStringLiteral("http://e/")));
    // FrameExists gives the index of the frame, which is what GetURL takes. The WCOM frame was
    // added by the setter above.
    EXPECT_EQ(f.Tag.GetURL(f.Tag.FrameExists(QStringLiteral("WCOM"))), u"http://e/");
    EXPECT_EQ(f.Tag.GetUnicodeUserDefinedURLLink(f.Tag.FrameCount(), description), u"");   // no such frame
    EXPECT_EQ(description, u"");

    // Some writers put an encoding byte before a plain link: it is taken as such, UTF-8 included.
    const std::pair<Bytes, const char16_t*> links[] = {
        {S("http://a.de/"), u"http://a.de/"}, {Cat({B({0}), S("http://a.de/")}), u"http://a.de/"},
        {Cat({B({3}), S("http://\xC3\xA4.de/")}), u"http://\u00E4.de/"}};
    // An 'h' is no encoding byte, so the first link is read from its first byte. In the last one
    // the byte 3 is taken off and C3 A4 becomes one character; read as ISO-8859-1 it would be two.
    for (const auto& [data, url] : links) {
        TOneFrame link(data, "WOAR");
        EXPECT_EQ(link.Tag.GetURL(link.Index), QString::fromUtf16(url));
    }
}

TEST(FramePlayCounter, LastFourBytesCount)
{
    // The five bytes are the big-endian number 2^32, whose low 32 bits are 0. The setter writes
    // four bytes whatever was there before: 258 is 1 * 256 + 2, hence 00 00 01 02.
    TOneFrame f(B({1, 0, 0, 0, 0}), "PCNT");
    EXPECT_EQ(f.Tag.GetPlayCount(f.Index), 0u);
    ASSERT_TRUE(f.Tag.SetPlayCount(f.Index, 258));
    EXPECT_EQ(f.Data(), B({0, 0, 1, 2}));
    EXPECT_EQ(f.Tag.GetPlayCount(f.Index), 258u);
    EXPECT_EQ(f.Tag.GetPlayCount(3), 0u);
}

TEST(FramePopularimeter, CountersOfEveryWidth)
{
    // A counter may be absent, shorter than four bytes or longer. Short ones are big-endian over
    // the bytes there are, so 12 34 56 is 0x123456; of longer ones the last four count, so 01 00
    // 00 00 05 gives 5.
    const std::pair<Bytes, uint32_t> cases[] = {
        {{}, 0}, {B({7}), 7}, {B({0, 0, 1, 0}), 256}, {B({1, 0, 0, 0, 5}), 5}, {B({0x12, 0x34, 0x56}), 0x123456},
        {B({0xFF, 0xFF, 0xFF, 0xFF}), 0xFFFFFFFF}};
    for (const auto& [counter, expected] : cases) {
        // This frame kind has no encoding byte: the address comes first, up to its zero, then one
        // rating byte, and the rest is the counter.
        TOneFrame f(Cat({S("a@b"), B({0, 196}), counter}), "POPM");
        QString email;
        uint8_t rating = 0;
        // Starts at 1 so that the case without a counter shows that 0 is really stored.
        uint32_t count = 1;
        ASSERT_TRUE(f.Tag.GetPopularimeter(f.Index, email, rating, count));
        EXPECT_EQ(email, u"a@b");
        EXPECT_EQ(rating, 196);
        EXPECT_EQ(count, expected);
        EXPECT_FALSE(f.Tag.GetPopularimeter(f.Index + 1, email, rating, count));   // no such frame
        EXPECT_EQ(count, 0u);
    }
}

TEST(FrameUserText, DescriptionAndValues)
{
    tags::TID3v2Tag tag;
    rtl::TStringList values;
    values.Add(QStringLiteral("happy"));
    values.Add(QStringLiteral("calm"));
    // No frame with this description exists yet, so one is added, at index 0 of the empty tag.
    ASSERT_TRUE(tag.SetUnicodeTXXXByDescriptionMultiple(QStringLiteral("MOOD"), values));
    QString description;
    // The single-string getter joins the values with CR LF; the list getter below returns them one
    // by one.
    EXPECT_EQ(tag.GetUnicodeUserDefinedTextInformation(0, description), u"happy\r\ncalm");
    EXPECT_EQ(description, u"MOOD");
    rtl::TStringList list;
    ASSERT_TRUE(tag.GetUnicodeUserDefinedTextInformationMultiple(0, description, list));
    EXPECT_EQ(list.Count(), 2);

    // Unlike the user links, user texts are matched without regard to case: "mood" finds the
    // "MOOD" frame and overwrites its description too. An empty list keeps the frame and leaves it
    // without values, and that counts as success.
    ASSERT_TRUE(tag.SetUnicodeTXXXByDescriptionMultiple(QStringLiteral("mood"), rtl::TStringList()));
    EXPECT_EQ(tag.FrameCount(), 1);
    EXPECT_EQ(tag.GetUnicodeUserDefinedTextInformation(0, description), u"");
    EXPECT_EQ(description, u"mood");
    // The frame exists and has a description, but without a single value the list getter reports
    // false.
    EXPECT_FALSE(tag.GetUnicodeUserDefinedTextInformationMultiple(0, description, list));
    // Here the first argument is a frame ID, not a description. The frame is found by that ID
    // although its description is "mood", so no second one is added.
    ASSERT_TRUE(tag.SetUnicodeUserDefinedTextInformationMultiple(QStringLiteral("TXXX"), QStringLiteral("OTHER"), values));
    EXPECT_EQ(tag.FrameCount(), 1);
}

// The value lists of text and user text frames split at the terminators alone: a value keeps its line
// breaks; empty values are left out; trimming, when on, trims each value.
TEST(FrameValues, SplitAtTerminatorsOnly)
{
    // One value list, put through both the text and the user text getter. An empty Expected also
    // means that both getters must return false.
    struct TCase {
        Bytes Values;   // behind the encoding byte (and a user text's description)
        bool Trim;
        QStringList Expected;
    };
    const uint8_t iso = tags::ID3V2_TEXT_ISO88591, utf16 = tags::ID3V2_TEXT_UTF16;
    // Emptiness is judged after trimming: a lone space is dropped when trimming is on, which
    // leaves no value at all. In the UTF-16 case the CR LF inside the first value survives, and
    // the second value switches to big-endian with its own mark. The explicit string lengths keep
    // the inner zeros.
    const std::pair<uint8_t, TCase> cases[] = {
        {iso, {S(std::string("a\nb\0c", 5)), true, {QStringLiteral("a\nb"), QStringLiteral("c")}}},
        {iso, {S(std::string("a\0\0b\0", 5)), true, {QStringLiteral("a"), QStringLiteral("b")}}},
        {iso, {S(std::string(" a \0 b\r\n", 8)), true, {QStringLiteral("a"), QStringLiteral("b")}}},
        {iso, {S(std::string(" a \0 b", 6)), false, {QStringLiteral(" a "), QStringLiteral(" b")}}},
        {iso, {S(std::string(" \0", 2)), true, {}}},
        {utf16, {B({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 'b', 0, 0, 0, 0xFE, 0xFF, 0, 'c', 0, 0}), true,
                 {QStringLiteral("a\r\nb"), QStringLiteral("c")}}},
    };
    for (const auto& [encoding, c] : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Values));
        // The description has to be in the encoding of the case, with a terminator of that width,
        // since one encoding byte governs description and values alike.
        const Bytes description = encoding == utf16 ? B({0xFF, 0xFE, 'D', 0, 0, 0}) : B({'D', 0});
        TOneFrame text(Cat({B({encoding}), c.Values}));
        TOneFrame user(Cat({B({encoding}), description, c.Values}), "TXXX");
        text.Tag.TrimText = user.Tag.TrimText = c.Trim;
        auto values = [](const rtl::TStringList& List) {
            QStringList out;
            for (int i = 0; i < List.Count(); ++i) out << List[i];
            return out;
        };
        rtl::TStringList list;
        EXPECT_EQ(text.Tag.GetUnicodeTextMultiple(text.Index, list), !c.Expected.isEmpty());
        EXPECT_EQ(values(list), c.Expected);
        QString got;
        // The list still holds the values of the call before. The getter must empty it first, or
        // each value would appear twice.
        EXPECT_EQ(user.Tag.GetUnicodeUserDefinedTextInformationMultiple(user.Index, got, list), !c.Expected.isEmpty());
        EXPECT_EQ(got, QStringLiteral("D"));
        EXPECT_EQ(values(list), c.Expected);
        EXPECT_EQ(user.Tag.Frames[user.Index]->Stream->Position(), 0);
    }
    // no data, or no such frame: nothing, and the description cleared
    TOneFrame empty(Bytes(), "TXXX");
    rtl::TStringList list;
    list.Add(QStringLiteral("old"));
    QString got = QStringLiteral("old");
    EXPECT_FALSE(empty.Tag.GetUnicodeUserDefinedTextInformationMultiple(empty.Index, got, list));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(got, QString());
    // Filled again for the text frame getter, which has to empty the list as well when the index
    // is one past the last frame.
    list.Add(QStringLiteral("old"));
    EXPECT_FALSE(empty.Tag.GetUnicodeTextMultiple(empty.Index + 1, list));
    EXPECT_EQ(list.Count(), 0);
}

TEST(FrameList, RolesAndNames)
{
    // The strings alternate between role and name, and the last one ends with the data instead of
    // a terminator. Each pair becomes one "role=name" line.
    TOneFrame f(Cat({B({0}), S("producer"), B({0}), S("A"), B({0}), S("engineer"), B({0}), S("B")}), "TIPL");
    EXPECT_EQ(f.Tag.GetUnicodeListFrameText(f.Index), u"producer=A\r\nengineer=B");
    rtl::TStringList list;
    ASSERT_TRUE(f.Tag.GetUnicodeListFrame(f.Index, list));
    // The list a getter fills is in the form the setter takes. Writing it under another ID adds
    // that frame, and reading it back must give the same pairs.
    ASSERT_TRUE(f.Tag.SetUnicodeListFrame(QStringLiteral("TMCL"), list));
    EXPECT_EQ(f.Tag.GetUnicodeListFrameText(f.Tag.FrameExists(QStringLiteral("TMCL"))), u"producer=A\r\nengineer=B");
    EXPECT_EQ(f.Tag.GetUnicodeListFrameText(f.Tag.FrameCount()), u"");   // no such frame
}

// Text is the content of a genre frame already decoded to a string, Expected the readable genre
// made from it.
struct GenreCase { const char16_t* Text; const char16_t* Expected; };

class GenreDecoding : public ::testing::TestWithParam<GenreCase> {};

TEST_P(GenreDecoding, ReferencesBecomeNames)
{
    EXPECT_EQ(tags::DecodeID3v2Genre(QString::fromUtf16(GetParam().Text)), QString::fromUtf16(GetParam().Expected));
}

// Several references are joined with a space, and text behind them is appended unless it repeats
// the name: "(13)Pop" stays "Pop", "(17)Classic" becomes "Rock Classic". "((" stands for a literal
// bracket. 255 means no genre, and 200, which has no name, is shown as its number. What is no
// valid reference stays as written, such as 300, unknown letters or an unclosed bracket; an empty
// pair of brackets is dropped.
INSTANTIATE_TEST_SUITE_P(Table, GenreDecoding, ::testing::Values(
    GenreCase{u"(13)", u"Pop"}, GenreCase{u"(13)Pop", u"Pop"}, GenreCase{u"Pop", u"Pop"},
    GenreCase{u"((escaped)", u"(escaped)"}, GenreCase{u"(17)(18)", u"Rock Techno"},
    GenreCase{u"(RX)(CR)", u"Remix Cover"}, GenreCase{u"(255)", u""}, GenreCase{u"(17)Classic", u"Rock Classic"},
    GenreCase{u"(", u"("}, GenreCase{u"(200)", u"200"}, GenreCase{u"(300)", u"(300)"},
    GenreCase{u"(17", u"(17"}, GenreCase{u"()Jazz", u"Jazz"}, GenreCase{u"(RY)", u"(RY)"}, GenreCase{u"", u""},
    GenreCase{u"(9)", u"Metal"}, GenreCase{u"(17x)", u"(17x)"}, GenreCase{u"x17)", u"x17)"}));

TEST(PlayTime, FromTlenWithoutLookingAtTheAudio)
{
    // The frame holds milliseconds as decimal text and PlayTime returns seconds, so "750" gives
    // 0.75. Text that is no number counts as 0.
    TOneFrame f(B({0, '7', '5', '0'}), "TLEN");
    EXPECT_DOUBLE_EQ(f.Tag.PlayTime(), 0.75);
    TOneFrame g(B({0, 'x'}), "TLEN");
    EXPECT_DOUBLE_EQ(g.Tag.PlayTime(), 0.0);
}

// Freed frame data of 16 KB to 64 MB is kept, one block (the larger), for the next frame that asks for
// half of it up to all of it; that frame gets the whole block. A frame that already holds data keeps it.
TEST(FrameData, AFreedBlockServesTheNextFrameOfAboutItsSize)
{
    // the kept block is per thread: a fresh thread starts without one
    std::thread([] {
        tags::TID3v2Tag tag;
        // Adds an empty frame and asks for room. The capacity returned tells whether the kept
        // block was used, as it is then larger than asked, and the address tells which block it
        // was when the sizes are equal.
        auto take = [&](int64_t Ask) {
            const int i = tag.AddFrame(QStringLiteral("TIT2"));
            tag.Frames[i]->Stream->SetCapacity(Ask);
            return std::pair{tag.Frames[i]->Stream->Capacity(), tag.Frames[i]->Stream->Memory()};
        };
        // Deletes the last frame, which is the one take added most recently; that is when its
        // block is freed and may be kept.
        auto drop = [&] { tag.DeleteFrame(tag.FrameCount() - 1); };
        // asked, the room got; each frame freed at once
        const std::pair<int64_t, int64_t> steps[] = {
            {16383, 16383},   // too small to keep
            {16384, 16384},   // kept
            {8192, 16384},    // half of the kept block takes it
            {8191, 8191},     // less does not
            {16385, 16385},   // more does not; kept instead of the smaller block
            {16384, 16385},
            {64 << 20, 64 << 20},   // the largest kept
            {32 << 20, 64 << 20},
        };
        // The order of the steps matters, since each finds the block that earlier ones left.
        // Asking 8192 gets the 16384 block and gives it back; 8191 is under half of it, gets its
        // own block, and that one is too small to replace it when freed.
        for (const auto& [ask, room] : steps) {
            SCOPED_TRACE(ask);
            EXPECT_EQ(take(ask).first, room);
            drop();
        }
        // a block of exactly the asked size is taken; of two blocks of one size the one freed first stays
        const void* first = take(64 << 20).second;
        drop();
        EXPECT_EQ(take(64 << 20).second, first);
        // The first block is in use again, so none is kept and this must be a new one. The two
        // drops free the second block first and then the first, so the second is the one kept.
        const void* second = take(64 << 20).second;
        drop();
        drop();
        EXPECT_EQ(take(64 << 20).second, second) << "a block of the kept one's size replaced it";
        drop();
        // a frame with data that grows into the kept block's range keeps its bytes
        const int i = tag.AddFrame(QStringLiteral("TALB"));
        Fill(*tag.Frames[i]->Stream, S("abc"));
        // 48 MB lies between half and all of the kept 64 MB block, so an empty frame would be
        // handed that block. This frame already has three bytes, and they must still be there
        // after it grows.
        tag.Frames[i]->Stream->SetCapacity(48 << 20);
        EXPECT_EQ(Contents(*tag.Frames[i]->Stream), S("abc"));
    }).join();
}
