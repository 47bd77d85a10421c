// Pixel tests of the GDI stand-in against GDI's documented results.
#include "Canvas.h"

#include <QImage>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

using wintest::Canvas;
using wintest::Rows;
using wintest::Selected;

namespace {

// Draws small pictures through GDI calls and compares the resulting pixels, return values and
// object counts with worked-out expectations. A typical test builds a Canvas, selects pens or
// brushes into its DC, draws, and compares the Map of one colour with Rows text, or single pixels
// through At. The parameterised suites run one body over a table of raster operations or region
// modes. Later tests cover clipping, regions, plain memory surfaces, object lifetime, very large
// coordinates and paths. The order of calls matters within a test, because the DC carries its
// selected objects, origins, clip and current position from one call to the next.
const COLORREF Black = RGB(0, 0, 0), White = RGB(255, 255, 255), Red = RGB(255, 0, 0);

TEST(GdiFill, FrameRectPaintsOnlyTheOuterColumnsAndRows) {
    Canvas c(12, 12);
    RECT r{0, 0, 10, 10};
    HBRUSH b = CreateSolidBrush(Black);
    FrameRect(c.dc, &r, b);
    DeleteObject(b);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // Right and bottom are exclusive, so a rectangle ending at 10 has its last frame line
            // at 9. Columns and rows 10 and 11 are there to show any overshoot.
            const bool onFrame = (x < 10 && y < 10) && (x == 0 || x == 9 || y == 0 || y == 9);
            EXPECT_EQ(c.At(x, y), onFrame ? Black : White) << x << "," << y;
        }
}

TEST(GdiFill, FillRectExcludesRightAndBottomAndTakesSystemColourIndexes) {
    Canvas c(6, 4);
    RECT r{1, 1, 4, 3};
    // FillRect accepts a system colour index plus 1 in place of a brush handle; the 1 keeps index
    // 0 from looking like a null handle. The rectangle covers columns 1 to 3 and rows 1 to 2.
    FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
    EXPECT_EQ(c.Map(GetSysColor(COLOR_HIGHLIGHT)), Rows({"......", ".###..", ".###..", "......"}));
}

TEST(GdiLines, LineToLeavesItsEndPixel) {
    Canvas c(8, 6);
    MoveToEx(c.dc, 1, 1, nullptr);
    LineTo(c.dc, 5, 1);
    LineTo(c.dc, 5, 4);
    MoveToEx(c.dc, 0, 5, nullptr);
    LineTo(c.dc, 0, 5); // a zero-length line paints nothing
    // The corner is the first pixel of the second line.
    EXPECT_EQ(c.Map(Black), Rows({"........", ".#####..", ".....#..", ".....#..", "........", "........"}));
    // The current position is the end point of the last line, even though that line painted no
    // pixel.
    POINT p;
    GetCurrentPositionEx(c.dc, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 5);
}

TEST(GdiLines, DiagonalLineStopsBeforeItsEnd) {
    Canvas c(5, 5);
    MoveToEx(c.dc, 0, 0, nullptr);
    // Four pixels are painted, (0, 0) to (3, 3); the end point (4, 4) stays white.
    LineTo(c.dc, 4, 4);
    EXPECT_EQ(c.Map(Black), Rows({"#....", ".#...", "..#..", "...#.", "....."}));
}

TEST(GdiLines, PolylineDoesNotPaintItsLastPoint) {
    Canvas c(5, 4);
    // The first segment paints columns 0 to 2 and the second starts at the corner (3, 0), so the
    // corner is black. Only (3, 3), the end of the whole figure, is left out.
    const POINT pts[] = {{0, 0}, {3, 0}, {3, 3}};
    Polyline(c.dc, pts, 3);
    EXPECT_EQ(c.Map(Black), Rows({"####.", "...#.", "...#.", "....."}));
}

// The dot pattern is three pixels on and three off. From x = 0 to the excluded end at 13 that
// gives dots at 0-2, 6-8 and 12, with gaps at 3-5 and 9-11. In opaque mode the gaps take the
// background colour, while pixel 13 stays white in both rows.
TEST(GdiLines, DottedPenLeavesGapsInTransparentModeAndFillsThemWhenOpaque) {
    Canvas c(14, 2);
    Selected pen(c.dc, CreatePen(PS_DOT, 1, Black));
    SetBkMode(c.dc, TRANSPARENT);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 13, 0);
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, Red);
    MoveToEx(c.dc, 0, 1, nullptr);
    LineTo(c.dc, 13, 1);
    EXPECT_EQ(c.Map(Black), Rows({"###...###...#.", "###...###...#."}));
    EXPECT_EQ(c.Map(Red), Rows({"..............", "...###...###.."}));
}

struct Rop2Case {
    int rop;
    COLORREF expected; // pen RGB(FF,00,00) over RGB(55,AA,FF)
};

class Rop2Table : public ::testing::TestWithParam<Rop2Case> {};

// In the red channel every pen bit is 1 over 0x55, and in the green one every pen bit is 0 over
// 0xAA. Together they hold all four pairs of pen and destination bit, so no two of the sixteen
// codes give the same colour.
TEST_P(Rop2Table, CombinesPenAndDestinationBitwise) {
    Canvas c(2, 1, RGB(0x55, 0xAA, 0xFF));
    Selected pen(c.dc, CreatePen(PS_SOLID, 1, RGB(0xFF, 0, 0)));
    SetROP2(c.dc, GetParam().rop);
    MoveToEx(c.dc, 0, 0, nullptr);
    // The line ends at pixel 1 without painting it, so that pixel must keep the original colour.
    LineTo(c.dc, 1, 0);
    EXPECT_EQ(c.At(0, 0), GetParam().expected);
    EXPECT_EQ(c.At(1, 0), RGB(0x55, 0xAA, 0xFF));
}

// The expected colours are worked out channel by channel. R2_MASKPENNOT is pen AND NOT
// destination: red is 0xFF & ~0x55 = 0xAA, and green and blue are 0 because the pen has no bits
// there.
INSTANTIATE_TEST_SUITE_P(
    All16, Rop2Table,
    ::testing::Values(
        Rop2Case{R2_BLACK, RGB(0, 0, 0)}, Rop2Case{R2_NOTMERGEPEN, RGB(0x00, 0x55, 0x00)},
        Rop2Case{R2_MASKNOTPEN, RGB(0x00, 0xAA, 0xFF)}, Rop2Case{R2_NOTCOPYPEN, RGB(0x00, 0xFF, 0xFF)},
        Rop2Case{R2_MASKPENNOT, RGB(0xAA, 0x00, 0x00)}, Rop2Case{R2_NOT, RGB(0xAA, 0x55, 0x00)},
        Rop2Case{R2_XORPEN, RGB(0xAA, 0xAA, 0xFF)}, Rop2Case{R2_NOTMASKPEN, RGB(0xAA, 0xFF, 0xFF)},
        Rop2Case{R2_MASKPEN, RGB(0x55, 0x00, 0x00)}, Rop2Case{R2_NOTXORPEN, RGB(0x55, 0x55, 0x00)},
        Rop2Case{R2_NOP, RGB(0x55, 0xAA, 0xFF)}, Rop2Case{R2_MERGENOTPEN, RGB(0x55, 0xFF, 0xFF)},
        Rop2Case{R2_COPYPEN, RGB(0xFF, 0x00, 0x00)}, Rop2Case{R2_MERGEPENNOT, RGB(0xFF, 0x55, 0x00)},
        Rop2Case{R2_MERGEPEN, RGB(0xFF, 0xAA, 0xFF)}, Rop2Case{R2_WHITE, RGB(0xFF, 0xFF, 0xFF)}));

TEST(GdiLines, NotPenDrawnTwiceRestoresThePixels) {
    Canvas c(10, 10, RGB(12, 34, 56));
    const auto before = c.Pixels();
    SetROP2(c.dc, R2_NOT);
    for (int pass = 0; pass < 2; ++pass) {
        MoveToEx(c.dc, 5, 0, nullptr);
        // Ending at row 10, just past the bitmap, makes the line cover rows 0 to 9 in full.
        LineTo(c.dc, 5, 10);
        // Checking after the first pass proves that something was drawn; without it, a LineTo that
        // did nothing would also pass the final comparison.
        if (pass == 0) {
            EXPECT_EQ(c.At(5, 3), RGB(255 - 12, 255 - 34, 255 - 56));
        }
    }
    EXPECT_EQ(c.Pixels(), before);
}

TEST(GdiShapes, RectangleDrawsAOnePixelPenInsideAndFillsTheRest) {
    Canvas c(7, 6);
    Selected brush(c.dc, CreateSolidBrush(Red));
    // The bounds 1, 1, 6, 5 cover columns 1 to 5 and rows 1 to 4. The DC's default black pen takes
    // the outermost ring, which leaves columns 2 to 4 of rows 2 and 3 to the brush.
    Rectangle(c.dc, 1, 1, 6, 5);
    EXPECT_EQ(c.Map(Black), Rows({".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}));
    EXPECT_EQ(c.Map(Red), Rows({".......", ".......", "..###..", "..###..", ".......", "......."}));
}

TEST(GdiShapes, RectangleWithoutPenFillsOnePixelLess) {
    Canvas c(5, 4);
    // Stock objects are never the test's to delete, so they can stay selected until the canvas
    // goes.
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    // With a null pen the right and bottom edges shrink by one more pixel: bounds of 4 by 3 fill
    // only 3 by 2.
    Rectangle(c.dc, 0, 0, 4, 3);
    EXPECT_EQ(c.Map(Black), Rows({"###..", "###..", ".....", "....."}));
}

TEST(GdiShapes, InsideFramePenOfThreePixelsStaysInsideTheBounds) {
    Canvas c(12, 12);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    {
        Selected pen(c.dc, CreatePen(PS_INSIDEFRAME, 3, Black));
        Rectangle(c.dc, 1, 1, 11, 11);
    }
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 1 && x < 11 && y >= 1 && y < 11;
            // The joins are round: the outermost corner pixels stay unpainted.
            const bool corner = (x == 1 || x == 10) && (y == 1 || y == 10);
            // The bounds cover pixels 1 to 10, so a band three pixels wide takes 1 to 3 on one
            // side and 8 to 10 on the other.
            const bool band = inside && !corner && (x < 4 || x >= 8 || y < 4 || y >= 8);
            EXPECT_EQ(c.At(x, y), band ? Black : White) << x << "," << y;
        }
}

TEST(GdiShapes, SolidWidePenIsCentredOnTheOutline) {
    Canvas c(12, 12);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Selected pen(c.dc, CreatePen(PS_SOLID, 3, Black));
    // The outline runs through columns 2 and 9, since the right edge 10 is exclusive. A
    // three-pixel pen centred there covers columns 1 to 3 and 8 to 10.
    Rectangle(c.dc, 2, 2, 10, 10);
    EXPECT_EQ(c.At(1, 5), Black);  // one pixel outside the left edge
    EXPECT_EQ(c.At(10, 5), Black); // and one outside the right one (path at 9)
    EXPECT_EQ(c.At(0, 5), White);
    EXPECT_EQ(c.At(11, 5), White);
    EXPECT_EQ(c.At(5, 5), White);
}

TEST(GdiShapes, EllipseIsSymmetricAndTouchesItsBounds) {
    Canvas c(11, 9);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    Ellipse(c.dc, 1, 1, 10, 8);
    const std::string map = c.Map(Black);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 11; ++x) {
            // The ellipse covers columns 1 to 9 and rows 1 to 7, centred on (5, 4). Column x
            // therefore mirrors to 10 - x and row y to 8 - y.
            EXPECT_EQ(c.At(x, y), c.At(10 - x, y)) << x << "," << y;
            EXPECT_EQ(c.At(x, y), c.At(x, 8 - y)) << x << "," << y;
            if (x == 0 || y == 0 || x == 10 || y == 8) {
                EXPECT_EQ(c.At(x, y), White);
            }
        }
    EXPECT_EQ(c.At(5, 1), Black);
    EXPECT_EQ(c.At(1, 4), Black);
    // The corner of the bounding box lies outside the curve. The whole map is printed on failure,
    // because a single pixel says little about a wrong shape.
    EXPECT_EQ(c.At(1, 1), White) << map;
}

TEST(GdiShapes, RoundRectLeavesItsCornerPixelsAlone) {
    Canvas c(10, 10);
    Selected brush(c.dc, CreateSolidBrush(Red));
    // The corner ellipses are 6 by 6, so each corner curves over three pixels. Position 5 on every
    // side is on the straight part and must carry the pen.
    RoundRect(c.dc, 0, 0, 10, 10, 6, 6);
    for (auto [x, y] : {std::pair{0, 0}, {9, 0}, {0, 9}, {9, 9}}) EXPECT_EQ(c.At(x, y), White);
    EXPECT_EQ(c.At(5, 0), Black);
    EXPECT_EQ(c.At(0, 5), Black);
    EXPECT_EQ(c.At(9, 5), Black);
    EXPECT_EQ(c.At(5, 9), Black);
    EXPECT_EQ(c.At(5, 5), Red);
}

TEST(GdiShapes, PieFillsOnlyItsSector) {
    Canvas c(21, 21);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    // From the right (0°) counter-clockwise to the top (90°): the upper-right quarter.
    Pie(c.dc, 0, 0, 21, 21, 20, 10, 10, 0);
    EXPECT_EQ(c.At(15, 5), Black);
    EXPECT_EQ(c.At(5, 5), White);
    EXPECT_EQ(c.At(5, 15), White);
    EXPECT_EQ(c.At(15, 15), White);
}

TEST(GdiShapes, PolygonFillFollowsTheTopLeftRule) {
    Canvas c(6, 5);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    // A pixel (x, y) is painted when x + y < 4. Those on the slanted right-hand edge, such as (4,
    // 0) and (3, 1), are left out, while the top row and the left column are painted.
    const POINT tri[] = {{0, 0}, {4, 0}, {0, 4}};
    Polygon(c.dc, tri, 3);
    EXPECT_EQ(c.Map(Black), Rows({"####..", "###...", "##....", "#.....", "......"}));
}

TEST(GdiShapes, FillModeDecidesTheCentreOfAPentagram) {
    // Five points of a star in drawing order: the centre pentagon is wound twice.
    const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    // ALTERNATE takes a point as inside when its winding count is odd, WINDING when it is not
    // zero. The centre counts 2, so only WINDING includes it; the tip at (50, 10) counts 1 and is
    // inside for both.
    HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE);
    HRGN wind = CreatePolygonRgn(star, 5, WINDING);
    EXPECT_FALSE(PtInRegion(alt, 50, 50));
    EXPECT_TRUE(PtInRegion(wind, 50, 50));
    EXPECT_TRUE(PtInRegion(alt, 50, 10));
    EXPECT_TRUE(PtInRegion(wind, 50, 10));
    DeleteObject(alt);
    DeleteObject(wind);

    Canvas c(100, 100);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(c.dc, WINDING);
    Polygon(c.dc, star, 5);
    EXPECT_EQ(c.At(50, 50), Black);
    SetPolyFillMode(c.dc, ALTERNATE);
    // The centre is still black from the winding fill, and the alternate fill would not touch it,
    // so the canvas has to be cleared first.
    c.Fill(White);
    Polygon(c.dc, star, 5);
    EXPECT_EQ(c.At(50, 50), White);
    EXPECT_EQ(c.At(50, 10), Black);
}

TEST(GdiBrushes, HatchBrushFillsItsGapsOnlyInOpaqueMode) {
    Canvas c(8, 8);
    Selected brush(c.dc, CreateHatchBrush(HS_CROSS, Black));
    SetBkColor(c.dc, Red);
    SetBkMode(c.dc, TRANSPARENT);
    PatBlt(c.dc, 0, 0, 8, 8, PATCOPY);
    // The vertical bar of the cross is column 4 of the 8 by 8 cell.
    EXPECT_EQ(c.At(4, 0), Black);
    EXPECT_EQ(c.At(0, 3), Black); // the horizontal bar is row 3 of the cell
    EXPECT_EQ(c.At(0, 7), White);
    EXPECT_EQ(c.At(0, 0), White);
    // The second PatBlt paints over the first: the same bars again, but now the gaps are filled
    // with the background colour.
    SetBkMode(c.dc, OPAQUE);
    PatBlt(c.dc, 0, 0, 8, 8, PATCOPY);
    EXPECT_EQ(c.At(0, 0), Red);
}

// An 8×8 checkerboard pattern brush, as the program builds its halftone brush.
HBRUSH Checkerboard() {
    // Each row is one byte of pixels and one byte of padding, because CreateBitmap expects rows
    // aligned to a WORD.
    const BYTE rows[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH b = CreatePatternBrush(bm);
    DeleteObject(bm); // the brush keeps its own copy
    return b;
}

TEST(GdiBrushes, PatInvertWithACheckerboardInvertsEveryOtherPixelAndUndoesItself) {
    Canvas c(8, 4, RGB(10, 20, 30));
    const auto before = c.Pixels();
    Selected brush(c.dc, Checkerboard());
    SetTextColor(c.dc, Black); // 0 bits: XOR black leaves the pixel
    SetBkColor(c.dc, White);   // 1 bits: XOR white inverts it
    PatBlt(c.dc, 0, 0, 8, 4, PATINVERT);
    // XOR with white turns 10, 20, 30 into 245, 235, 225. The map marks the inverted pixels, which
    // are those under the 1 bits of the pattern.
    EXPECT_EQ(c.Map(RGB(245, 235, 225)), Rows({".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#."}));
    PatBlt(c.dc, 0, 0, 8, 4, PATINVERT);
    // XOR with the same pattern twice cancels out. The shifted pattern below relies on it, as it
    // starts from the original colour again.
    EXPECT_EQ(c.Pixels(), before);
    SetBrushOrgEx(c.dc, 1, 0, nullptr); // shifts the pattern one pixel right
    PatBlt(c.dc, 0, 0, 8, 4, PATINVERT);
    EXPECT_EQ(c.Map(RGB(245, 235, 225)), Rows({"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"}));
}

// One raster operation with the function that predicts its result. The function works on one
// colour channel at a time, which is enough because the operations are bitwise and no bit affects
// another.
struct Rop3Case {
    const char* name;
    DWORD rop;
    std::function<uint8_t(uint8_t p, uint8_t s, uint8_t d)> f;
};

class Rop3Table : public ::testing::TestWithParam<Rop3Case> {};

TEST_P(Rop3Table, EvaluatesTheNamedOperation) {
    const auto& k = GetParam();
    // Red has all pattern bits set and green has none, and within each the source and destination
    // bytes go through all four bit pairs. The two channels together therefore test all eight rows
    // of a ternary truth table. For SRCERASE red gives 0x0F & ~0x55 = 0x0A.
    const COLORREF s = RGB(0x0F, 0xF0, 0x3C), p = RGB(0xFF, 0x00, 0xAA), d = RGB(0x55, 0xAA, 0xCC);
    Canvas src(2, 2, s);
    Canvas dst(2, 2, d);
    Selected brush(dst.dc, CreateSolidBrush(p));
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, k.rop));
    const COLORREF expected =
        RGB(k.f(GetRValue(p), GetRValue(s), GetRValue(d)), k.f(GetGValue(p), GetGValue(s), GetGValue(d)),
            k.f(GetBValue(p), GetBValue(s), GetBValue(d)));
    EXPECT_EQ(dst.At(0, 0), expected) << k.name;
    // Only a 1 by 1 area was blitted, so the opposite pixel must be unchanged.
    EXPECT_EQ(dst.At(1, 1), d);
}

INSTANTIATE_TEST_SUITE_P(
    Named, Rop3Table,
    ::testing::Values(
        Rop3Case{"SRCCOPY", SRCCOPY, [](uint8_t, uint8_t s, uint8_t) { return s; }},
        Rop3Case{"SRCPAINT", SRCPAINT, [](uint8_t, uint8_t s, uint8_t d) { return uint8_t(s | d); }},
        Rop3Case{"SRCAND", SRCAND, [](uint8_t, uint8_t s, uint8_t d) { return uint8_t(s & d); }},
        Rop3Case{"SRCINVERT", SRCINVERT, [](uint8_t, uint8_t s, uint8_t d) { return uint8_t(s ^ d); }},
        Rop3Case{"SRCERASE", SRCERASE, [](uint8_t, uint8_t s, uint8_t d) { return uint8_t(s & ~d); }},
        Rop3Case{"NOTSRCCOPY", NOTSRCCOPY, [](uint8_t, uint8_t s, uint8_t) { return uint8_t(~s); }},
        Rop3Case{"NOTSRCERASE", NOTSRCERASE, [](uint8_t, uint8_t s, uint8_t d) { return uint8_t(~(s | d)); }},
        Rop3Case{"MERGECOPY", MERGECOPY, [](uint8_t p, uint8_t s, uint8_t) { return uint8_t(p & s); }},
        Rop3Case{"MERGEPAINT", MERGEPAINT, [](uint8_t, uint8_t s, uint8_t d) { return uint8_t(~s | d); }},
        Rop3Case{"PATCOPY", PATCOPY, [](uint8_t p, uint8_t, uint8_t) { return p; }},
        Rop3Case{"PATPAINT", PATPAINT, [](uint8_t p, uint8_t s, uint8_t d) { return uint8_t(p | ~s | d); }},
        Rop3Case{"PATINVERT", PATINVERT, [](uint8_t p, uint8_t, uint8_t d) { return uint8_t(p ^ d); }},
        Rop3Case{"DSTINVERT", DSTINVERT, [](uint8_t, uint8_t, uint8_t d) { return uint8_t(~d); }},
        Rop3Case{"BLACKNESS", BLACKNESS, [](uint8_t, uint8_t, uint8_t) { return uint8_t(0); }},
        Rop3Case{"WHITENESS", WHITENESS, [](uint8_t, uint8_t, uint8_t) { return uint8_t(0xFF); }},
        Rop3Case{"DSPDxax", 0x00E20746,
                 [](uint8_t p, uint8_t s, uint8_t d) { return uint8_t((s & p) | (~s & d)); }}));

TEST(GdiBlits, MonochromeSourceWithDSPDxaxPaintsTheBrushWhereBitsAreSet) {
    // A glyph in a monochrome bitmap: 1 bits where the brush should show.
    const BYTE rows[4] = {0xA0, 0, 0x40, 0}; // "#.#" and ".#.", rows WORD aligned
    HBITMAP glyph = CreateBitmap(3, 2, 1, 1, rows);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, glyph);
    Canvas c(3, 2, RGB(1, 2, 3));
    Selected brush(c.dc, CreateSolidBrush(Red));
    // A monochrome source is turned into colour with the destination DC's text and background
    // colours: 0 bits become black and 1 bits white. Under this operation white lets the whole
    // brush colour through and black keeps the whole destination. Other colours would mix the two
    // bit by bit.
    SetTextColor(c.dc, Black);
    SetBkColor(c.dc, White);
    BitBlt(c.dc, 0, 0, 3, 2, mem, 0, 0, 0x00E20746);
    EXPECT_EQ(c.Map(Red), Rows({"#.#", ".#."}));
    EXPECT_EQ(c.Map(RGB(1, 2, 3)), Rows({".#.", "#.#"}));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(glyph);
}

TEST(GdiBlits, ColourToMonochromeMakesTheSourceBackgroundWhite) {
    Canvas src(3, 1, Red);
    SetPixel(src.dc, 1, 0, RGB(0, 0, 255));
    // Going to monochrome, a source pixel equal to the source DC's background colour becomes a 1
    // bit and any other a 0 bit. The red pixels 0 and 2 become 1, the blue one in the middle 0.
    SetBkColor(src.dc, Red);
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(mem, 3, 1); // a new memory DC makes monochrome bitmaps
    BITMAP info{};
    GetObjectW(mono, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    HGDIOBJ old = SelectObject(mem, mono);
    BitBlt(mem, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mem, 0, 0), White);
    EXPECT_EQ(GetPixel(mem, 1, 0), Black);
    // Back to colour: 0 bits take the text colour, 1 bits the background colour.
    Canvas dst(3, 1);
    // This time the colours are read from the destination DC, the coloured side, just as the blit
    // to monochrome read them from the coloured source.
    SetTextColor(dst.dc, RGB(0, 128, 0));
    SetBkColor(dst.dc, RGB(0, 0, 128));
    BitBlt(dst.dc, 0, 0, 3, 1, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 128));
    EXPECT_EQ(dst.At(1, 0), RGB(0, 128, 0));
    SelectObject(mem, old);
    DeleteObject(mono);
    DeleteDC(mem);
}

TEST(GdiBlits, StretchBltScalesAndMirrors) {
    Canvas src(2, 1);
    SetPixel(src.dc, 0, 0, Red);
    SetPixel(src.dc, 1, 0, Black);
    Canvas dst(4, 2);
    // Each of the two source pixels is doubled: red on columns 0 and 1, black on 2 and 3.
    StretchBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
    // A negative width writes leftwards from the start column. From x = 3 with width -4, source
    // pixel 0 lands on columns 3 and 2, which mirrors the row.
    StretchBlt(dst.dc, 3, 1, -4, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.Map(Red), Rows({"##..", "..##"}));
}

TEST(GdiBlits, BitBltHonoursARotatingWorldTransform) {
    Canvas src(3, 1);
    SetPixel(src.dc, 0, 0, Red);
    Canvas dst(3, 3);
    // SetWorldTransform fails unless the DC is in advanced graphics mode, so this has to come
    // first.
    SetGraphicsMode(dst.dc, GM_ADVANCED);
    const XFORM quarter{0, 1, -1, 0, 1, 0}; // (x, y) -> (1 - y, x): a quarter turn clockwise on screen
    ASSERT_TRUE(SetWorldTransform(dst.dc, &quarter));
    // The 3 by 1 source row turns into column 0, running downwards. Its red first pixel lands on
    // (0, 0) and its two white ones on (0, 1) and (0, 2).
    BitBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.Map(Red), Rows({"#..", "...", "..."}));
    EXPECT_EQ(dst.Map(White), Rows({".##", "###", "###"}));
    EXPECT_EQ(dst.At(0, 1), White);
}

TEST(GdiBitmaps, BottomUpDibKeepsTheTopRowLastInMemory) {
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bm);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    SetPixel(dc, 1, 0, RGB(1, 2, 3));
    const auto* b = static_cast<const uint8_t*>(bits);
    const int stride = 8;            // 2 × 3 bytes rounded up to 4
    // Row 0 is the last of three rows in memory, at offset 2 * 8 = 16, and pixel 1 starts 3 bytes
    // further on.
    EXPECT_EQ(b[2 * stride + 3], 3); // blue first
    EXPECT_EQ(b[2 * stride + 4], 2);
    EXPECT_EQ(b[2 * stride + 5], 1);
    // GetDIBits into a top-down 32-bit buffer puts it first.
    BITMAPINFO want{};
    want.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -3, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    uint32_t out[6] = {};
    // The bitmap is taken out of the DC first, since GetDIBits expects one that is not selected.
    SelectObject(dc, old);
    EXPECT_EQ(GetDIBits(dc, bm, 0, 3, out, &want, DIB_RGB_COLORS), 3);
    // In a top-down buffer two pixels wide, index 1 is pixel (1, 0), the one that was set. Red is
    // in the high byte of the 24-bit value.
    EXPECT_EQ(out[1], 0x010203u);
    // Index 5 is pixel (1, 2), which was never painted and is still zero.
    EXPECT_EQ(out[5], 0xFFFFFFu & 0);
    DeleteDC(dc);
    DeleteObject(bm);
}

TEST(GdiBitmaps, SetDibitsFillsABitmapFromBottomUpRows) {
    // With a null DC the bitmap comes out as a colour one, unlike the monochrome bitmap a new
    // memory DC gives. The colours read back below depend on that.
    HBITMAP bm = CreateCompatibleBitmap(nullptr, 2, 2);
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    const uint32_t rows[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x000000}; // bottom row first
    EXPECT_EQ(SetDIBits(nullptr, bm, 0, 2, rows, &bmi, DIB_RGB_COLORS), 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    // The source words hold red in the third byte. The third word, 0xFF0000, opens the upper row,
    // so the top left pixel is red; the first word, 0x0000FF, gives blue below it.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}

TEST(GdiBitmaps, GetDibitsWithAVersion4HeaderKeepsTheAlphaByte) {
    Canvas c(2, 2);
    // Index 3 is pixel (1, 1). The value is written straight to memory because a COLORREF has no
    // room for the top byte.
    c.bits[3] = 0x80112233;
    SelectObject(c.dc, c.old); // GetDIBits reads a bitmap selected nowhere
    BITMAPV4HEADER v4{};
    v4.bV4Size = sizeof v4;
    v4.bV4Width = 2;
    v4.bV4Height = -2;
    v4.bV4Planes = 1;
    v4.bV4BitCount = 32;
    v4.bV4V4Compression = BI_BITFIELDS;
    uint32_t out[4] = {};
    EXPECT_EQ(GetDIBits(c.dc, c.bm, 0, 2, out, reinterpret_cast<BITMAPINFO*>(&v4), DIB_RGB_COLORS), 2);
    EXPECT_EQ(out[3], 0x80112233u);
    // The mask fields went in as zero, so GetDIBits must have written the masks into the header.
    EXPECT_EQ(v4.bV4RedMask, 0xFF0000u);
    // The canvas destructor expects bm in the DC and the earlier object in old, so both are set up
    // again.
    c.old = SelectObject(c.dc, c.bm);
}

TEST(GdiBitmaps, RejectsDibsItCannotHold) {
    BITMAPINFO bmi{};
    // At 4 bytes a pixel this would need 40,000,000,000 bytes, more than a 32-bit size can
    // express.
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 100000, 100000, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // A non-null start value shows that the failing call itself clears the pointer.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    // The size is small here, so the depth of 16 bits is what gets refused.
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
    EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(GdiObjects, DeletingSelectedObjectsIsDeferredOrRefused) {
    const int before = TwGdiObjectCount();
    Canvas c(3, 1);
    const int withCanvas = TwGdiObjectCount();
    HPEN pen = CreatePen(PS_SOLID, 1, Red);
    HGDIOBJ old = SelectObject(c.dc, pen);
    EXPECT_TRUE(DeleteObject(pen)); // still selected: goes when deselected
    // The pen must still draw after DeleteObject, because the DC is using it.
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 2, 0);
    EXPECT_EQ(c.At(1, 0), Red);
    EXPECT_FALSE(DeleteObject(c.bm)); // a selected bitmap cannot be deleted
    SelectObject(c.dc, old);
    // The count is back to its value from before the pen was made, so deselecting the pen
    // completed the deletion.
    EXPECT_EQ(TwGdiObjectCount(), withCanvas);
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))); // harmless
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(0x12345)));
    (void)before;
}

TEST(GdiClipping, SaveAndRestoreNestClipsAndOrigins) {
    Canvas c(10, 1);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT all{0, 0, 10, 1};
    // SaveDC returns the level of the state it saved, starting at 1, and RestoreDC can take that
    // number.
    EXPECT_EQ(SaveDC(c.dc), 1);
    IntersectClipRect(c.dc, 2, 0, 8, 1);
    EXPECT_EQ(SaveDC(c.dc), 2);
    ExcludeClipRect(c.dc, 4, 0, 6, 1);
    // Logical x now maps to device x + 1. The clip is held in device units and does not move, so
    // the fill still shows only columns 2, 3, 6 and 7.
    SetWindowOrgEx(c.dc, -1, 0, nullptr);
    FillRect(c.dc, &all, black);
    EXPECT_EQ(c.Map(Black, 'x'), "..xx..xx..\n");
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 1); // logical: the window origin moved by -1
    EXPECT_EQ(box.right, 7);
    // A negative number counts back from the latest save. This drops the hole and the window
    // origin together, but keeps the clip from 2 to 8, which was set before the second save.
    EXPECT_TRUE(RestoreDC(c.dc, -1));
    c.Fill(White);
    FillRect(c.dc, &all, black);
    EXPECT_EQ(c.Map(Black, 'x'), "..xxxxxx..\n");
    // A positive number names a level. Going back to level 1 lifts the remaining clip and uses up
    // that state, so the same call fails the next time.
    EXPECT_TRUE(RestoreDC(c.dc, 1));
    EXPECT_FALSE(RestoreDC(c.dc, 1)); // nothing left to restore
    FillRect(c.dc, &all, black);
    EXPECT_EQ(c.Map(Black, 'x'), "xxxxxxxxxx\n");
}

TEST(GdiClipping, SelectClipRgnTakesDeviceCoordinatesAndCopiesTheRegion) {
    Canvas c(10, 1);
    // Logical 5 maps to device 0. Had the region been taken as logical, it would lie at -5 to -2,
    // off the surface, and nothing would be painted.
    SetWindowOrgEx(c.dc, 5, 0, nullptr);
    HRGN rgn = CreateRectRgn(0, 0, 3, 1);
    EXPECT_EQ(SelectClipRgn(c.dc, rgn), SIMPLEREGION);
    DeleteObject(rgn); // the DC has its own copy
    const RECT r{0, 0, 20, 1};
    FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Map(Black, 'x'), "xxx.......\n");
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 when a clip region was copied into got and 0 when the DC has none. The
    // handle must already be a region.
    EXPECT_EQ(GetClipRgn(c.dc, got), 1);
    EXPECT_TRUE(PtInRegion(got, 2, 0));
    SelectClipRgn(c.dc, nullptr);
    EXPECT_EQ(GetClipRgn(c.dc, got), 0);
    DeleteObject(got);
}

// Each clip call answers what the clip became, and the clip box is the part of it on the surface.
TEST(GdiClipping, ClipCallsAnswerWhatTheClipBecame) {
    Canvas c(10, 4);
    RECT box;
    EXPECT_EQ(IntersectClipRect(c.dc, 6, 1, 20, 3), SIMPLEREGION);
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 6);
    EXPECT_EQ(box.right, 10); // the surface ends there
    // Cutting a piece out of the rectangle's edge leaves a shape that one rectangle cannot
    // describe.
    EXPECT_EQ(ExcludeClipRect(c.dc, 7, 1, 8, 2), COMPLEXREGION);
    EXPECT_EQ(IntersectClipRect(c.dc, 0, 0, 3, 4), NULLREGION); // beside what was left
    EXPECT_EQ(GetClipBox(c.dc, &box), NULLREGION);
    EXPECT_EQ(box.right, 0);
    HRGN outside = CreateRectRgn(20, 0, 30, 4);
    // The region itself is a plain rectangle; the answer is NULLREGION because the clip is
    // measured against the surface, which ends at column 10.
    EXPECT_EQ(SelectClipRgn(c.dc, outside), NULLREGION); // off the surface
    DeleteObject(outside);
    // With no clip region the whole surface is drawable again, and that is one rectangle.
    EXPECT_EQ(SelectClipRgn(c.dc, nullptr), SIMPLEREGION);
}

TEST(GdiClipping, ViewportOriginMovesDrawingAndClipBox) {
    Canvas c(6, 1);
    OffsetViewportOrgEx(c.dc, 2, 0, nullptr);
    SetPixel(c.dc, 0, 0, Red);
    EXPECT_EQ(c.At(2, 0), Red);
    RECT box;
    GetClipBox(c.dc, &box);
    // The box is given in logical units: the device columns 0 to 6 less the origin shift of 2 are
    // -2 to 4.
    EXPECT_EQ(box.left, -2);
    EXPECT_EQ(box.right, 4);
}

struct CombineCase {
    int mode;
    int complexity;
    RECT box;
};

class CombineTable : public ::testing::TestWithParam<CombineCase> {};

TEST_P(CombineTable, CombinesTwoOverlappingRectangles) {
    // CombineRgn writes into an existing region, so d is created empty only to receive the result.
    // The two inputs overlap in the square from 5 to 10.
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, GetParam().mode), GetParam().complexity);
    RECT box;
    GetRgnBox(d, &box);
    EXPECT_TRUE(EqualRect(&box, &GetParam().box));
    for (HRGN h : {a, b, d}) DeleteObject(h);
}

// RGN_DIFF leaves an L shape, complex although its box is still that of the first rectangle.
// RGN_XOR keeps both outer corners, so its box spans 0 to 15, as for RGN_OR. RGN_COPY ignores the
// second region.
INSTANTIATE_TEST_SUITE_P(Modes, CombineTable,
                         ::testing::Values(CombineCase{RGN_AND, SIMPLEREGION, {5, 5, 10, 10}},
                                           CombineCase{RGN_OR, COMPLEXREGION, {0, 0, 15, 15}},
                                           CombineCase{RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}},
                                           CombineCase{RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}},
                                           CombineCase{RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}}));

TEST(GdiRegions, QueriesAndMovesRegions) {
    // The bounds hold 5 by 5 pixels centred on (7, 11). The corner (5, 9) is inside the bounds but
    // outside the curve.
    HRGN e = CreateEllipticRgn(5, 9, 10, 14);
    EXPECT_TRUE(PtInRegion(e, 7, 11));
    EXPECT_FALSE(PtInRegion(e, 5, 9));
    OffsetRgn(e, 10, 0);
    EXPECT_TRUE(PtInRegion(e, 17, 11));
    const RECT inside{16, 10, 18, 12}, outside{0, 0, 4, 4};
    EXPECT_TRUE(RectInRegion(e, &inside));
    EXPECT_FALSE(RectInRegion(e, &outside));
    HRGN r1 = CreateRectRgn(0, 0, 4, 4), r2 = CreateRectRgnIndirect(&outside);
    EXPECT_TRUE(EqualRgn(r1, r2));
    // With no buffer the call only reports the size needed; the second call then fills a buffer of
    // exactly that size.
    const DWORD size = GetRegionData(e, 0, nullptr);
    std::vector<char> buf(size);
    ASSERT_EQ(GetRegionData(e, size, reinterpret_cast<RGNDATA*>(buf.data())), size);
    // A null transform rebuilds the region unchanged, so the copy must equal the moved ellipse.
    HRGN copy = ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(buf.data()));
    EXPECT_TRUE(EqualRgn(copy, e));
    for (HRGN h : {e, r1, r2, copy}) DeleteObject(h);
}

TEST(GdiRegions, FillRgnAndFrameRgnPaintInLogicalCoordinates) {
    Canvas c(6, 6);
    HRGN r = CreateRectRgn(1, 1, 5, 5);
    HBRUSH b = CreateSolidBrush(Red);
    FrameRgn(c.dc, r, b, 1, 1);
    EXPECT_EQ(c.Map(Red), Rows({"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}));
    // The same region now covers device pixels 2 to 5 instead of 1 to 4, so (5, 5) is painted only
    // if the region is taken as logical.
    SetViewportOrgEx(c.dc, 1, 1, nullptr);
    FillRgn(c.dc, r, b);
    EXPECT_EQ(c.At(5, 5), Red);
    DeleteObject(b);
    DeleteObject(r);
}

TEST(GdiSurface, DrawsIntoAPlainImageAtItsDeviceOriginInsideItsVisibleRegion) {
    std::vector<uint32_t> pixels(8 * 4, 0xFFFFFF);
    // The last value is the length of a row in bytes. The DC draws straight into the vector, which
    // has to outlive it.
    TwSurface s{pixels.data(), 8, 4, 8 * 4};
    HDC dc = TwCreateSurfaceDC(&s);
    ASSERT_TRUE(dc);
    TwSetDCDeviceOrigin(dc, 2, 1);
    HRGN vis = CreateRectRgn(0, 0, 3, 2);
    TwSetDCVisibleRegion(dc, vis);
    // The region handle is deleted before drawing, so the DC cannot depend on it.
    DeleteObject(vis);
    const RECT r{-5, -5, 20, 20};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The visible region counts from the device origin: 3 by 2 pixels shifted by (2, 1) gives
    // columns 2 to 4 and rows 1 to 2. The filled rectangle reaches far beyond it on every side.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixels[size_t(y * 8 + x)], (x >= 2 && x < 5 && y >= 1 && y < 3) ? 0u : 0xFFFFFFu)
                << x << "," << y;
    EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_DC));
    DeleteDC(dc);
}

// At the name's own bytes, UTF-8 or not.
TEST(GdiDebug, WritesATargetToAPngFile) {
    Canvas c(4, 4, Red);
    for (const char* name : {"gdi-debug.png", "gdi-debug-\xE9.png"}) {
        SCOPED_TRACE(name);
        const std::string path = testing::TempDir() + name;
        // A file left by an earlier run must go first, or it could pass for the new picture.
        std::remove(path.c_str());
        EXPECT_TRUE(TwSaveDCToPng(c.dc, path.c_str()));
        // The file is opened by its raw bytes and only its contents go to QImage. The byte 0xE9 on
        // its own is not valid UTF-8 and might not survive a conversion to a QString path.
        std::ifstream in(path, std::ios::binary);
        const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const QImage img = QImage::fromData(QByteArray::fromStdString(png), "PNG");
        ASSERT_FALSE(img.isNull());
        // QImage reports opaque red although the canvas words have a zero top byte, so the writer
        // must not take that byte as transparency.
        EXPECT_EQ(img.pixel(3, 3), 0xFFFF0000u);
        std::remove(path.c_str());
    }
}

} // namespace

namespace {

TEST(GdiObjects, BitmapIsFreeAgainAfterItsDcWithSavedStatesIsDeleted) {
    HBITMAP bm = CreateBitmap(2, 2, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bm);
    // Each saved state remembers the selected bitmap as well, so deleting the DC has to release it
    // from both of them and from the current state.
    SaveDC(dc);
    SaveDC(dc);
    EXPECT_FALSE(DeleteObject(bm)); // still selected
    DeleteDC(dc);
    HDC other = CreateCompatibleDC(nullptr);
    // A bitmap can be in only one DC at a time, so this succeeds only if the deleted DC let go of
    // it.
    EXPECT_NE(SelectObject(other, bm), nullptr); // selectable again
    DeleteDC(other);
    EXPECT_TRUE(DeleteObject(bm));
}

} // namespace

namespace {

TEST(GdiLines, FarAwayEndPointsDrawOnlyTheVisiblePartAndKeepTheDashes) {
    Canvas c(14, 3);
    // A line to a point a billion pixels away: only the visible part costs anything.
    MoveToEx(c.dc, 0, 1, nullptr);
    LineTo(c.dc, 1000000000, 1);
    EXPECT_EQ(c.Map(RGB(0, 0, 0)), wintest::Rows({"..............", "##############", ".............."}));
    // A dotted line entering from far left keeps the phase it would have had.
    Selected pen(c.dc, CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
    SetBkMode(c.dc, TRANSPARENT);
    // -600000 is exactly 100000 periods left of 0, so a new dash begins at column 0. The end point
    // 14 is past the last column, which makes column 13 part of the third dash.
    MoveToEx(c.dc, -600000, 0, nullptr); // a multiple of the 6-pixel period
    LineTo(c.dc, 14, 0);
    EXPECT_EQ(c.Map(RGB(0, 0, 0)).substr(0, 14), "###...###...##");
    // Each coordinate fits in 32 bits, but the top edge is 4,000,000,000 long and does not fit in
    // a signed 32-bit value. The triangle covers the whole canvas, so (7, 1) must be black.
    const POINT huge[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}};
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(Polygon(c.dc, huge, 3));
    EXPECT_EQ(c.At(7, 1), RGB(0, 0, 0));
}

} // namespace

namespace {

TEST(GdiPath, RecordedFiguresDrawNothingAndClipAsTheirClosedShape) {
    Canvas c(10, 10);
    // Logical (0, 0) lands on device (2, 2), so the triangle drawn below has its device corners at
    // (2, 2), (8, 2) and (2, 8).
    SetWindowOrgEx(c.dc, -2, -2, nullptr);   // the path follows the logical coordinates
    HPEN pen = CreatePen(PS_SOLID, 1, Black);
    HGDIOBJ old = SelectObject(c.dc, pen);
    ASSERT_TRUE(BeginPath(c.dc));
    MoveToEx(c.dc, 0, 0, nullptr);
    // A single line encloses no area, so this figure adds nothing to the clip.
    LineTo(c.dc, 6, 0);
    const POINT triangle[] = {{0, 0}, {6, 0}, {0, 6}};
    Polyline(c.dc, triangle, 3);
    ASSERT_TRUE(EndPath(c.dc));
    EXPECT_EQ(c.At(2, 2), White);   // nothing drawn while recording
    ASSERT_TRUE(SelectClipPath(c.dc, RGN_AND));
    EXPECT_FALSE(SelectClipPath(c.dc, RGN_AND));   // the path is used up
    // In device units this is the entire canvas, so the clip alone decides what turns red: (3, 3)
    // is inside the triangle, (7, 7) beyond its slanted edge and (0, 0) outside its corner.
    RECT all{-2, -2, 8, 8};
    HBRUSH red = CreateSolidBrush(Red);
    FillRect(c.dc, &all, red);
    EXPECT_EQ(c.At(3, 3), Red);
    EXPECT_EQ(c.At(7, 7), White);
    EXPECT_EQ(c.At(0, 0), White);
    SelectClipRgn(c.dc, nullptr);
    SelectObject(c.dc, old);
    DeleteObject(pen);
    DeleteObject(red);
    // No path is being recorded any more, so EndPath fails, while AbortPath succeeds even with
    // nothing to discard.
    EXPECT_FALSE(EndPath(c.dc));
    EXPECT_TRUE(AbortPath(c.dc));
}

} // namespace
