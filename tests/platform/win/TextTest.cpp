// Fonts, text output and DrawText measured with DejaVu Sans.
#include "Canvas.h"
#include "win/gdi32/wintextcache.h"

#include <QFontDatabase>

#include <climits>
#include <cstring>

using wintest::Canvas;
using wintest::Selected;

namespace {

// Makes a font of the given height and face. The escapement is in tenths of a degree and is also
// set as the orientation, so 900 turns both the line and its characters by 90 degrees. The caller
// owns the returned font: DrawTextTest deletes its own in TearDown, the other tests pass theirs
// straight to a Selected.
HFONT MakeFont(LONG height, const char16_t* face, LONG escapement = 0, LONG weight = FW_NORMAL) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The count is in bytes, two for each UTF-16 unit, and leaves out the terminating zero, which
    // is there because lf starts zeroed. Nothing checks the length, so a face name must stay
    // within the 31 characters that lfFaceName holds beside its zero.
    std::memcpy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face) * 2);
    return CreateFontIndirectW(&lf);
}

// Asks the DC which face it really selected, which may differ from the name given to MakeFont. The
// buffer starts zeroed, so the result is an empty string if nothing is written.
std::u16string Face(HDC dc) {
    WCHAR name[64] = {};
    GetTextFaceW(dc, 64, name);
    return name;
}

// Width of one line in the DC's current font, with the length passed explicitly. The size starts
// at zero, so a call that writes nothing gives 0.
int Extent(HDC dc, const std::u16string& s) {
    SIZE sz{};
    GetTextExtentPoint32W(dc, s.c_str(), int(s.size()), &sz);
    return sz.cx;
}

// Bounds of the pixels that are not the background colour, or an empty rect.
RECT Ink(const Canvas& c, COLORREF background = RGB(255, 255, 255)) {
    // The rectangle starts inside out, so the first ink pixel sets all four sides through min and
    // max. Right and bottom are exclusive: a single pixel at (3, 4) gives {3, 4, 4, 5}.
    RECT r{c.w, c.h, -1, -1};
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.At(x, y) != background) {
                r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    // A right side still at -1 means that no pixel differed, since any hit makes it at least 1.
    return r.right < 0 ? RECT{0, 0, 0, 0} : r;
}

// Base of the tests here that measure or draw text. Their expected widths and faces rest on DejaVu
// Sans, so without that family they are skipped and do not fail.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from this function alone. A derived SetUp that calls it goes on
        // running and has to ask IsSkipped itself.
        if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")))
            GTEST_SKIP() << "DejaVu fonts are not installed";
    }
};

TEST_F(TextTest, MapsWindowsFamiliesToDejaVu) {
    Canvas c(4, 4);
    {
        Selected f(c.dc, MakeFont(-12, u"Tahoma"));
        EXPECT_EQ(Face(c.dc), u"DejaVu Sans");
    }
    {
        Selected f(c.dc, MakeFont(-12, u"Courier New"));
        EXPECT_EQ(Face(c.dc), u"DejaVu Sans Mono");
        // In a fixed-pitch face three wide letters take three times the advance of one narrow
        // letter, which a proportional face would not give.
        EXPECT_EQ(Extent(c.dc, u"WWW"), 3 * Extent(c.dc, u"i")); // one width for every character
    }
}

// The sign of lfHeight chooses what is measured. A negative one asks for the character height,
// which is the cell less its internal leading, so -12 must give exactly 12. A positive one asks
// for the whole cell, where 19 to 21 is accepted for 20.
TEST_F(TextTest, NegativeHeightIsTheCharacterHeightAndPositiveTheCellHeight) {
    Canvas c(4, 4);
    TEXTMETRICW tm{};
    {
        Selected f(c.dc, MakeFont(-12, u"Segoe UI"));
        ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH); // set for variable pitch, as on Windows
        SIZE sz{};
        GetTextExtentPoint32W(c.dc, u"Wq", 2, &sz);
        // The height of a line comes from the font's cell and not from the shapes of its letters.
        EXPECT_EQ(sz.cy, tm.tmHeight);
        EXPECT_GT(sz.cx, 0);
    }
    {
        Selected f(c.dc, MakeFont(20, u"Segoe UI"));
        GetTextMetricsW(c.dc, &tm);
        EXPECT_NEAR(tm.tmHeight, 20, 1);
    }
    {
        Selected f(c.dc, MakeFont(-12, u"Segoe UI", 0, FW_BOLD));
        GetTextMetricsW(c.dc, &tm);
        EXPECT_EQ(tm.tmWeight, FW_BOLD);
    }
}

// Heights the font engine cannot measure (a negative ascent from about 17,600 pixels on) still give a
// text that stands downwards from its top: no negative height reaches a layout.
TEST_F(TextTest, HugeFontsKeepEveryHeightPositive) {
    Canvas c(64, 64);
    // The heights lie on both sides of zero and reach the ends of the range. INT_MIN is the
    // special one: it has no positive counterpart in 32 bits, so turning it into a character
    // height by plain negation would overflow.
    for (LONG height : {LONG(-17650), LONG(-20000), LONG(-65000), LONG(65000), LONG(INT_MAX), LONG(INT_MIN)}) {
        SCOPED_TRACE(height);
        Selected f(c.dc, MakeFont(height, u"Segoe UI"));
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
        EXPECT_GT(tm.tmAscent, 0);
        EXPECT_GE(tm.tmDescent, 0);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        SIZE sz{};
        ASSERT_TRUE(GetTextExtentPoint32W(c.dc, u"o", 1, &sz));
        EXPECT_GT(sz.cy, 0);
        EXPECT_GT(sz.cx, 0);
    }
}

// Measures and shaped lines are kept for repaints, but a list of long texts (a title of 100,000
// characters in every row, paged through) must not keep them all: the tables keep to a bound on their
// bytes, not only on their entries. A small bound here stands for the real one.
TEST_F(TextTest, KeptMeasuresOfLongTextsStayWithinTheirBound) {
    Canvas c(200, 40);
    Selected f(c.dc, MakeFont(-12, u"Segoe UI"));
    // The loop has to overrun this bound for the test to mean anything: 40 texts of 1000
    // characters are 80,000 bytes of UTF-16 alone, against 65,536 here.
    const SIZE_T bound = 64 * 1024;
    // The setter hands back the bound in force before, which is checked to be at least 1 MiB and
    // is put back at the end.
    const SIZE_T previous = TwSetKeptTextBound(bound);
    EXPECT_GE(previous, SIZE_T(1) << 20);
    std::u16string text(1000, u'x');
    SIZE first{};
    for (int i = 0; i < 40; ++i) {
        // Runs from 'A' to 'h' over the 40 rounds, so no text repeats and none can be answered
        // from an earlier one.
        text[0] = char16_t(u'A' + i); // every text a new one
        SIZE sz{};
        GetTextExtentPoint32W(c.dc, text.c_str(), int(text.size()), &sz);
        // Drawing as well as measuring fills both kinds of kept data, the measures and the shaped
        // lines, before the bytes are compared with the bound.
        TextOutW(c.dc, 0, 0, text.c_str(), int(text.size()));
        if (i == 0) first = sz;
        EXPECT_LE(TwKeptTextBytes(), bound) << i;
    }
    // Still kept: the last text again adds nothing, and the first one measures as before.
    const SIZE_T kept = TwKeptTextBytes();
    // A table that kept nothing would also stay within the bound. The last text alone is 2000
    // bytes, so more than that shows it is still held.
    EXPECT_GT(kept, SIZE_T(2000));
    SIZE last{};
    GetTextExtentPoint32W(c.dc, text.c_str(), int(text.size()), &last);
    EXPECT_EQ(TwKeptTextBytes(), kept);
    // Makes the very first text again. Whether it is still kept or has to be measured anew, the
    // width must be the same.
    text[0] = u'A';
    SIZE again{};
    GetTextExtentPoint32W(c.dc, text.c_str(), int(text.size()), &again);
    EXPECT_EQ(again.cx, first.cx);
    // The bound belongs to no DC, so it would otherwise stay small for the tests that run after
    // this one.
    TwSetKeptTextBound(previous);
}

TEST_F(TextTest, ExtentsAddCharacterExtraAndReportWhatFits) {
    Canvas c(4, 4);
    Selected f(c.dc, MakeFont(-12, u"Arial"));
    const std::u16string s = u"Hello";
    const int plain = Extent(c.dc, s);
    SetTextCharacterExtra(c.dc, 2);
    // The extra is added after every character, the last one included: 5 characters times 2 pixels
    // is 10.
    EXPECT_EQ(Extent(c.dc, s), plain + 10);
    SetTextCharacterExtra(c.dc, 0);
    int fit = -1, dx[5] = {};
    SIZE sz{};
    // The limit is exactly the width of "Hel", so a prefix that just reaches it still counts as
    // fitting. The offsets in dx are running widths from the start of the text, and they are
    // expected for all five characters, also past the fit: dx[4] equals the full width.
    ASSERT_TRUE(GetTextExtentExPointW(c.dc, s.c_str(), 5, Extent(c.dc, u"Hel"), &fit, dx, &sz));
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(dx[4], sz.cx);
    EXPECT_LT(dx[0], dx[1]);
}

// One text measured in turn with fonts of other sizes, and with a font made after another was
// deleted, takes each font's own width.
TEST_F(TextTest, TheSameTextTakesTheWidthOfTheFontItIsMeasuredWith) {
    Canvas c(4, 4);
    const std::u16string s = u"Measured";
    int small = 0, large = 0;
    {
        Selected f(c.dc, MakeFont(-10, u"Arial"));
        small = Extent(c.dc, s);
    }
    {
        Selected f(c.dc, MakeFont(-20, u"Arial"));
        large = Extent(c.dc, s);
    }
    // Twice the font height gives about twice the width. Asking for more than one and a half times
    // leaves room for rounding and still keeps the two sizes clearly apart.
    EXPECT_GT(large, small + small / 2);
    // Measures small, large, small, with a new font each time. A kept width found by the text
    // alone, or by a font handle used again, would give the wrong one of the two.
    for (int i = 0; i < 3; ++i) {
        Selected f(c.dc, MakeFont(i % 2 ? -20 : -10, u"Arial"));
        EXPECT_EQ(Extent(c.dc, s), i % 2 ? large : small) << i;
    }
}

TEST_F(TextTest, TextOutAlignsOnTheGivenPointAndPaintsTheOpaqueBox) {
    Canvas c(120, 40);
    Selected f(c.dc, MakeFont(-16, u"Arial"));
    TEXTMETRICW tm{};
    GetTextMetricsW(c.dc, &tm);
    const int w = Extent(c.dc, u"Text");
    SetBkColor(c.dc, RGB(0, 0, 255));
    SetBkMode(c.dc, OPAQUE);
    TextOutW(c.dc, 10, 5, u"Text", 4);
    // The background box is exactly the text cell.
    EXPECT_EQ(c.At(10, 5), RGB(0, 0, 255));
    // The cell runs from (10, 5) up to but not including (10 + w, 5 + tmHeight). This is its last
    // pixel, and the next three checks look just outside its right, left and lower sides.
    EXPECT_EQ(c.At(10 + w - 1, 5 + tm.tmHeight - 1), RGB(0, 0, 255));
    EXPECT_EQ(c.At(10 + w, 5), RGB(255, 255, 255));
    EXPECT_EQ(c.At(9, 5), RGB(255, 255, 255));
    EXPECT_EQ(c.At(10, 5 + tm.tmHeight), RGB(255, 255, 255));

    // Ink counts whatever is not white, so the blue box has to go before the glyphs are looked
    // for.
    c.Fill(RGB(255, 255, 255));
    SetBkMode(c.dc, TRANSPARENT);
    // The point given to TextOutW is now the lower right corner of the cell instead of the upper
    // left one.
    SetTextAlign(c.dc, TA_RIGHT | TA_BOTTOM);
    TextOutW(c.dc, 100, 30, u"Text", 4);
    const RECT ink = Ink(c);
    EXPECT_LE(ink.right, 100);
    // A glyph may stop short of its advance width, so the ink may end up to 3 pixels before the
    // reference point. On the left one pixel of overhang is allowed.
    EXPECT_GE(ink.right, 100 - 3);
    EXPECT_LE(ink.bottom, 30);
    EXPECT_GE(ink.left, 100 - w - 1);
}

TEST_F(TextTest, ExtTextOutClipsAndFillsItsRectangle) {
    Canvas c(80, 30);
    Selected f(c.dc, MakeFont(-16, u"Arial"));
    SetBkColor(c.dc, RGB(0, 255, 0));
    SetBkMode(c.dc, TRANSPARENT);
    const RECT r{5, 2, 20, 25};
    // ETO_OPAQUE fills the rectangle with the background colour even though the mode is
    // TRANSPARENT. The text starts at x = 0, left of the rectangle, and is wider than it, so
    // without ETO_CLIPPED it would show on both sides.
    ExtTextOutW(c.dc, 0, 2, ETO_CLIPPED | ETO_OPAQUE, &r, u"WWWWWW", 6, nullptr);
    EXPECT_EQ(c.At(5, 2), RGB(0, 255, 0));
    EXPECT_EQ(c.At(19, 24), RGB(0, 255, 0));
    // The green fill counts as ink too, so the bounds are the rectangle's own sides, 5 and 20,
    // unless a glyph got past them.
    const RECT ink = Ink(c);
    EXPECT_EQ(ink.left, 5);
    EXPECT_EQ(ink.right, 20);
}

TEST_F(TextTest, EscapementTurnsTextCounterClockwise) {
    Canvas c(60, 80);
    Selected f(c.dc, MakeFont(-16, u"Arial", 900));
    SetBkMode(c.dc, TRANSPARENT);
    TextOutW(c.dc, 10, 70, u"Rotated", 7);
    const RECT ink = Ink(c);
    // The line runs upwards from (10, 70); the glyphs' tops face left, so with TA_TOP the cell lies
    // right of x = 10 and above y = 70.
    EXPECT_GE(ink.left, 10);
    // Twenty pixels are room enough for the cell of a 16-pixel font lying on its side. The 71
    // below lets one pixel spill past the starting point.
    EXPECT_LE(ink.right, 10 + 20);
    EXPECT_LE(ink.bottom, 71);
    EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);
}

// ---- DrawText ----

class DrawTextTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        // When the base has skipped the test, no font is made and font_ stays null, which TearDown
        // relies on.
        if (IsSkipped()) return;
        font_ = MakeFont(-12, u"Segoe UI");
        old_ = SelectObject(c_.dc, font_);
        GetTextMetricsW(c_.dc, &tm_);
    }
    // Runs after a skipped SetUp as well, hence the null check. The old font goes back first,
    // because a font must not be deleted while it is selected into a DC.
    void TearDown() override {
        if (font_) {
            SelectObject(c_.dc, old_);
            DeleteObject(font_);
        }
    }
    // Lays the text out without drawing. The rectangle is a copy: its width sets where
    // DT_WORDBREAK wraps, and the result comes back in the return value, so the caller's own
    // rectangle is unchanged.
    RECT Calc(const std::u16string& s, UINT flags, RECT r = {0, 0, 0, 0}) {
        DrawTextW(c_.dc, s.c_str(), int(s.size()), &r, flags | DT_CALCRECT);
        return r;
    }
    int Width(const std::u16string& s) { return Extent(c_.dc, s); }

    Canvas c_{200, 60};
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
    TEXTMETRICW tm_{};
};

TEST_F(DrawTextTest, CalcRectMeasuresOneLine) {
    // The rectangle is far too small on purpose. Measuring keeps its left and top and moves right
    // and bottom out to the text.
    RECT r{10, 20, 11, 21};
    const int h = DrawTextW(c_.dc, u"Convert", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(h, tm_.tmHeight);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 10 + Width(u"Convert"));
    EXPECT_EQ(r.bottom, 20 + tm_.tmHeight);
}

TEST_F(DrawTextTest, LinesBreakAtCrLfAndTheWidestLineWins) {
    // CR LF is one break, and a lone LF or a lone CR is one each, which makes four lines. With
    // DT_SINGLELINE the same characters break nothing.
    const RECT r = Calc(u"one\r\nthree\nxx\rlast", 0);
    EXPECT_EQ(r.bottom, 4 * tm_.tmHeight);
    EXPECT_EQ(r.right, std::max({Width(u"one"), Width(u"three"), Width(u"xx"), Width(u"last")}));
    const RECT single = Calc(u"one\r\nthree", DT_SINGLELINE);
    EXPECT_EQ(single.bottom, tm_.tmHeight);
}

TEST_F(DrawTextTest, WordBreakWrapsBetweenWordsAndKeepsLongWordsWholeUnlessEditControl) {
    const int full = Width(u"alpha beta");
    // One pixel less than the whole text forces the wrap, while exactly its width, tried next,
    // does not.
    RECT r = Calc(u"alpha beta", DT_WORDBREAK, RECT{0, 0, full - 1, 0});
    EXPECT_EQ(r.bottom, 2 * tm_.tmHeight);
    EXPECT_EQ(r.right, std::max(Width(u"alpha"), Width(u"beta"))); // the space at the break is dropped
    r = Calc(u"alpha beta", DT_WORDBREAK, RECT{0, 0, full, 0});
    EXPECT_EQ(r.bottom, tm_.tmHeight);
    // A word wider than the line stays whole (and widens the result) ...
    r = Calc(u"extraordinarily", DT_WORDBREAK, RECT{0, 0, 20, 0});
    EXPECT_EQ(r.bottom, tm_.tmHeight);
    EXPECT_EQ(r.right, Width(u"extraordinarily"));
    // ... unless the layout is an edit control's.
    r = Calc(u"extraordinarily", DT_WORDBREAK | DT_EDITCONTROL, RECT{0, 0, 20, 0});
    // DT_EDITCONTROL breaks inside the word, so the text takes more lines and stays within the 20
    // pixels.
    EXPECT_GT(r.bottom, tm_.tmHeight);
    EXPECT_LE(r.right, 20);
}

// A text with its ampersands, the flags to lay it out with, and the text a reader should see.
struct PrefixCase {
    const char16_t* text;
    UINT flags;
    const char16_t* shown;
};

class PrefixTable : public DrawTextTest, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(PrefixTable, MeasuresTheTextAsShown) {
    const auto& k = GetParam();
    // GetTextExtentPoint32W knows nothing of prefixes, so the width of the shown text is an
    // independent measure to compare with.
    EXPECT_EQ(Calc(k.text, k.flags | DT_SINGLELINE).right, Width(k.shown));
}

// A single ampersand is dropped, a double one shows as one, and one at the very end stays. In
// "a&&&b" the first two give a shown ampersand and the third marks the b, which leaves "a&b".
INSTANTIATE_TEST_SUITE_P(
    Prefixes, PrefixTable,
    ::testing::Values(PrefixCase{u"&File", 0, u"File"}, PrefixCase{u"Save && Exit", 0, u"Save & Exit"},
                      PrefixCase{u"Tom &", 0, u"Tom &"}, PrefixCase{u"&File", DT_NOPREFIX, u"&File"},
                      PrefixCase{u"&File", DT_HIDEPREFIX, u"File"}, PrefixCase{u"a&&&b", 0, u"a&b"}));

TEST_F(DrawTextTest, PrefixUnderlinesTheCharacterUnlessHidden) {
    SetBkMode(c_.dc, TRANSPARENT);
    RECT r{0, 0, 200, 60};
    DrawTextW(c_.dc, u"&W", -1, &r, DT_SINGLELINE);
    const auto underlined = c_.Pixels();
    c_.Fill(RGB(255, 255, 255));
    DrawTextW(c_.dc, u"&W", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
    const auto hidden = c_.Pixels();
    c_.Fill(RGB(255, 255, 255));
    DrawTextW(c_.dc, u"W", -1, &r, DT_SINGLELINE);
    EXPECT_EQ(hidden, c_.Pixels());
    EXPECT_NE(underlined, hidden);
    // The underline sits below the baseline, as wide as the character.
    EXPECT_EQ(c_.At(1, tm_.tmAscent + 1), RGB(255, 255, 255));
    c_.Fill(RGB(255, 255, 255));
    DrawTextW(c_.dc, u"&W", -1, &r, DT_SINGLELINE);
    EXPECT_EQ(c_.At(1, tm_.tmAscent + 1), RGB(0, 0, 0));
}

// Draws text and returns the pixels, for comparing two ways of drawing.
std::vector<uint32_t> Drawn(Canvas& c, const std::u16string& s, RECT r, UINT flags) {
    // Starts from white each time, so two results differ only by what their own DrawTextW call
    // painted.
    c.Fill(RGB(255, 255, 255));
    DrawTextW(c.dc, s.c_str(), int(s.size()), &r, flags);
    return c.Pixels();
}

// At every width, from too narrow for the dots to wide enough for the text: the longest start that fits
// beside the dots, also in a text whose letters differ much in width.
TEST_F(DrawTextTest, EndEllipsisKeepsWhatFitsBeforeThreeDots) {
    SetBkMode(c_.dc, TRANSPARENT);
    for (const std::u16string s : {u"Conversion finished", u"iiiiiiWWWWWWWiiiiiii.mp3"}) {
        for (int w = Width(u"...") - 1; w <= Width(s) + 1; ++w) {
            const RECT r{0, 0, w, 20};
            // The expected text is found by trying: k runs from the full length down to 0, and the
            // first start that fits together with the dots is the longest. At k = 0 the dots are
            // taken even when they are too wide, and the rectangle clips both drawings alike.
            std::u16string expected = s;
            if (Width(s) > w)
                for (size_t k = s.size() + 1; k-- > 0;)
                    if (k == 0 || Width(s.substr(0, k) + u"...") <= w) {
                        expected = s.substr(0, k) + u"...";
                        break;
                    }
            ASSERT_EQ(Drawn(c_, s, r, DT_SINGLELINE | DT_END_ELLIPSIS), Drawn(c_, expected, r, DT_SINGLELINE))
                << QString::fromStdU16String(s).toStdString() << " in " << w;
        }
    }
    // A text that fits is left alone, and measuring ignores the ellipsis.
    const std::u16string s = u"Conversion finished";
    const RECT r{0, 0, Width(u"Conversion fi") + 2, 20};
    EXPECT_EQ(Drawn(c_, u"Done", r, DT_SINGLELINE | DT_END_ELLIPSIS), Drawn(c_, u"Done", r, DT_SINGLELINE));
    EXPECT_EQ(Calc(s, DT_SINGLELINE | DT_END_ELLIPSIS, r).right, Width(s));
}

TEST_F(DrawTextTest, PathEllipsisKeepsTheLastPathElement) {
    SetBkMode(c_.dc, TRANSPARENT);
    const std::u16string s = u"/home/user/Music/Album/track01.webm";
    // One pixel more than the shortened path needs, which leaves no room for another letter of the
    // head.
    const RECT r{0, 0, Width(u"/home/u.../track01.webm") + 1, 20};
    const std::u16string head = u"/home/user/Music/Album", tail = u"/track01.webm";
    std::u16string expected;
    for (size_t k = head.size(); k > 0; --k)
        if (Width(head.substr(0, k) + u"..." + tail) <= r.right) {
            expected = head.substr(0, k) + u"..." + tail;
            break;
        }
    // If no start of the head fitted, the comparison below would be made against an empty text.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Drawn(c_, s, r, DT_SINGLELINE | DT_PATH_ELLIPSIS), Drawn(c_, expected, r, DT_SINGLELINE));
}

TEST_F(DrawTextTest, VerticalPlacementAndReturnValueOfSingleLines) {
    RECT r{0, 0, 200, 40};
    // The result is the distance from the top of the rectangle to the bottom of the text, not the
    // text's height. With a cell 14 pixels high, centring in 40 gives 13 + 14 = 27, and DT_BOTTOM
    // gives the full 40.
    EXPECT_EQ(DrawTextW(c_.dc, u"Mid", -1, &r, DT_SINGLELINE | DT_VCENTER),
              (40 - tm_.tmHeight) / 2 + tm_.tmHeight);
    EXPECT_EQ(DrawTextW(c_.dc, u"Low", -1, &r, DT_SINGLELINE | DT_BOTTOM), 40);
    EXPECT_EQ(DrawTextW(c_.dc, u"Top", -1, &r, DT_SINGLELINE), tm_.tmHeight);
}

TEST_F(DrawTextTest, CentredAndRightAlignedLinesAndClipping) {
    SetBkMode(c_.dc, TRANSPARENT);
    RECT r{0, 0, 100, 20};
    const int w = Width(u"II");
    DrawTextW(c_.dc, u"II", -1, &r, DT_SINGLELINE | DT_CENTER);
    RECT ink = Ink(c_);
    EXPECT_NEAR(ink.left, (100 - w) / 2, 2);
    c_.Fill(RGB(255, 255, 255));
    DrawTextW(c_.dc, u"II", -1, &r, DT_SINGLELINE | DT_RIGHT);
    ink = Ink(c_);
    EXPECT_LE(ink.right, 100);
    EXPECT_GE(ink.right, 100 - 3);
    // Without DT_NOCLIP nothing leaves the rectangle.
    c_.Fill(RGB(255, 255, 255));
    r = RECT{0, 0, 10, 20};
    DrawTextW(c_.dc, u"WWWWWW", -1, &r, DT_SINGLELINE);
    EXPECT_LE(Ink(c_).right, 10);
    c_.Fill(RGB(255, 255, 255));
    DrawTextW(c_.dc, u"WWWWWW", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(Ink(c_).right, 10);
}

TEST_F(DrawTextTest, EmptyTextDrawsNothingAndMeasuresEmpty) {
    RECT r{5, 5, 50, 50};
    // The rectangle collapses onto its upper left corner: right and bottom go from 50 to 5.
    EXPECT_EQ(DrawTextW(c_.dc, u"", -1, &r, DT_CALCRECT), 0);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.bottom, 5);
    const auto before = c_.Pixels();
    r = RECT{0, 0, 50, 50};
    // In OPAQUE mode a text paints its background box, so this shows that an empty one has no box
    // either.
    SetBkMode(c_.dc, OPAQUE);
    DrawTextW(c_.dc, u"", 0, &r, 0);
    EXPECT_EQ(c_.Pixels(), before);
}

TEST_F(DrawTextTest, DrawTextExAddsMarginsAndReportsTheLength) {
    // The fields are the size, the tab length, the left and right margins of 3 and 4, and the
    // length drawn, which the call fills in.
    DRAWTEXTPARAMS p{sizeof(DRAWTEXTPARAMS), 0, 3, 4, 0};
    WCHAR text[] = u"Margins";
    RECT r{0, 0, 0, 0};
    DrawTextExW(c_.dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE, &p);
    EXPECT_EQ(r.right, 3 + Width(u"Margins") + 4);
    EXPECT_EQ(p.uiLengthDrawn, 7u);
    p.cbSize = 12;
    EXPECT_EQ(DrawTextExW(c_.dc, text, -1, &r, 0, &p), 0); // a wrong size is refused
}

TEST_F(DrawTextTest, ExpandsTabsToEightAverageCharacters) {
    const RECT r = Calc(u"a\tb", DT_SINGLELINE | DT_EXPANDTABS);
    // The tab moves on to the next stop and does not add a fixed gap. The "a" ends before the
    // first stop, so "b" starts at eight average widths whatever the width of the "a".
    EXPECT_EQ(r.right, 8 * tm_.tmAveCharWidth + Width(u"b"));
}

} // namespace
