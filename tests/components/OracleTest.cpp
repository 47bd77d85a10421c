// tests/components/OracleTest.cpp: the gradient bands and frames against pixel tables drawn by a real
// implementation of the platform's GDI (scripts/make-components-oracle.sh, oracle/probe.c).
#include "components/Common.h"
#include "components/Gradient.h"
#include "win/windows.h"

#include "Paper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

using namespace components;
using namespace components_test;

namespace {

// The environment variable wins. Without it the folder is found next to this source file, from the
// path the compiler recorded in __FILE__.
std::filesystem::path Tables() {
    if (const char* src = std::getenv("TW_SOURCE_DIR"))
        return std::filesystem::path(src) / "tests/components/oracle/tables";
    return std::filesystem::path(__FILE__).parent_path() / "oracle/tables";
}

// The rectangle covers the whole 17 by 17 bitmap of the combo button cases, so the frame's
// outermost pixels are compared too.
void ComboButton(vcl::TCanvas* C, UINT State) {
    RECT r{0, 0, 17, 17};
    DrawFrameControl(C->Handle(), &r, DFC_SCROLL, State);
}

// BF_RECT draws only the four sides and leaves the paper colour inside. With BF_ADJUST the call
// also shrinks r to the inner area, and filling that area in red turns the returned rectangle into
// pixels the table can check.
void Edge(vcl::TCanvas* C, UINT Kind, UINT Flags) {
    RECT r{0, 0, 14, 10};
    DrawEdge(C->Handle(), &r, Kind, Flags);
    // what the adjustment leaves inside
    if (Flags & BF_ADJUST) {
        C->Brush()->SetColor(vcl::clRed);
        C->FillRect(vcl::TRect(r.left, r.top, r.right, r.bottom));
    }
}

// Quadrants red, green, blue, white (turned over themselves by the case).
void Quadrants(vcl::TCanvas* C) {
    // Right and bottom are exclusive, so the squares cover 0 to 5 and 6 to 11 and meet without a
    // gap. Four different colours show which corner went where after a turn.
    const struct {
        vcl::TRect R;
        vcl::TColor Color;
    } quadrants[] = {{{0, 0, 6, 6}, vcl::clRed}, {{6, 0, 12, 6}, vcl::clLime}, {{0, 6, 6, 12}, vcl::clBlue},
                     {{6, 6, 12, 12}, vcl::clWhite}};
    for (const auto& q : quadrants) {
        C->Brush()->SetColor(q.Color);
        C->FillRect(q.R);
    }
}

// One picture to compare. Table is at once the file name, the key into KnownDifferences and the
// name of the test, so it must be unique and hold only letters, digits and underscores. W and H
// must equal the size at the head of the table. Cases that are not turned leave out the last
// member.
struct OracleCase {
    const char* Table;
    int W, H;
    std::function<void(vcl::TCanvas*)> Draw;
    double Turn = 0;     // degrees the picture is then turned by
};

// Cases where the platform stand-in knowingly differs from the tables. "ours:" marks a fault of the
// stand-in to mend, after which the case leaves the list; "unverified:" a case where the reference is
// not known to draw as the platform does. Listed cases are skipped, and fail once they match.
const std::map<std::string, std::string> KnownDifferences{
    {"focusrect", "unverified: the reference inverts the dots where x + y is odd, ours where it is even "
                  "(as drawfocusrect_once of the GDI tables)"},
    {"plg90", "unverified: the reference's PlgBlt leaves most of the picture where it was; ours turns it "
              "a quarter, the source's top-left going to the parallelogram's first corner (12, 0)"},
    {"plg45", "unverified: the reference's PlgBlt leaves the picture as it was; ours turns it"},
};

// Holds no state. Each parameter becomes a test of its own, so one wrong or skipped picture does
// not stop the others.
class GdiOracle : public ::testing::TestWithParam<OracleCase> {};

} // namespace

// A table starts with width and height in decimal, followed by one hexadecimal colour per pixel,
// row by row. The case is drawn on fresh paper of that size and every pixel is compared, so
// painting outside the intended rectangle counts as a difference as well.
TEST_P(GdiOracle, PaintsThePixelsOfTheTable) {
    const auto& c = GetParam();
    std::ifstream in(Tables() / (std::string(c.Table) + ".txt"));
    ASSERT_TRUE(in) << "missing table " << c.Table;
    int w = 0, h = 0;
    in >> w >> h;
    // The sizes must agree before the pixels are read: the values come as one stream, and a
    // different width would shift every row after the first.
    ASSERT_EQ(w, c.W);
    ASSERT_EQ(h, c.H);
    auto bmp = Paper(w, h);
    c.Draw(bmp->Canvas());
    // The turn works on the finished picture, so it has to follow Draw.
    if (c.Turn != 0) RotateBitmapPlg(bmp.get(), c.Turn);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Stays 0 when the table has run out, so pixels missing at its end are compared as
            // black.
            unsigned expected = 0;
            in >> std::hex >> expected;
            const auto actual = static_cast<unsigned>(bmp->Canvas()->Pixels(x, y));
            // The order of the conditions matters. The counter rises for every difference, also in
            // listed cases, which need the total below. Only the first eight are reported, and
            // none for a listed case.
            if (actual != expected && ++wrong <= 8 && !KnownDifferences.count(c.Table))
                ADD_FAILURE() << c.Table << " (" << x << ", " << y << "): " << std::hex << actual << " expected "
                              << expected;
        }
    // A listed case is skipped with its reason while it differs, and fails once nothing differs,
    // so the list cannot keep entries that no longer apply.
    if (auto it = KnownDifferences.find(c.Table); it != KnownDifferences.end()) {
        if (wrong == 0) FAIL() << c.Table << " now matches the table: take it off KnownDifferences";
        GTEST_SKIP() << it->second;
    }
    EXPECT_EQ(wrong, 0) << c.Table;
}

// The last argument names each test after its table, so a failure or a filter shows the picture
// instead of an index.
INSTANTIATE_TEST_SUITE_P(
    Tables, GdiOracle,
    ::testing::Values(
        OracleCase{"vgrad10", 3, 10,
                   [](vcl::TCanvas* C) { DrawStepGradientV(C, vcl::TRect(0, 0, 3, 10), vcl::clBlack, vcl::clWhite, 255); }},
        OracleCase{"hgrad10", 10, 3,
                   [](vcl::TCanvas* C) { DrawStepGradientH(C, vcl::TRect(0, 0, 10, 3), vcl::clBlack, vcl::clWhite, 255); }},
        OracleCase{"vgrad_balance30", 4, 100,
                   [](vcl::TCanvas* C) {
                       // The 30 is the balance in the case's name; the other DrawGradientEx cases
                       // pass 50.
                       DrawGradientEx(C, vcl::TRect(0, 0, 4, 100), vcl::clBlack, vcl::clWhite, dgdVertical, 30, 45, bmNormal,
                                      255, 100, true, nullptr);
                   }},
        OracleCase{"vgrad_mirror", 4, 20,
                   [](vcl::TCanvas* C) {
                       DrawGradientEx(C, vcl::TRect(0, 0, 4, 20), vcl::clBlack, vcl::clWhite, dgdVertical, 50, 45, bmMirror,
                                      255, 100, true, nullptr);
                   }},
        OracleCase{"radial21x1", 21, 21,
                   [](vcl::TCanvas* C) {
                       // The rectangle is one row high, row 10 of 21, so the table also shows
                       // whether the radial drawing stays inside it.
                       DrawGradientEx(C, vcl::TRect(0, 10, 21, 11), vcl::clBlack, vcl::clWhite, dgdRadial, 50, 45, bmNormal,
                                      255, 100, true, nullptr);
                   }},
        OracleCase{"radial24x16", 24, 16,
                   [](vcl::TCanvas* C) {
                       // Even sides of different length, where no single pixel is the centre,
                       // unlike the 9 by 9 rectangle case with its centre at (4, 4).
                       DrawGradientEx(C, vcl::TRect(0, 0, 24, 16), vcl::clRed, vcl::clBlue, dgdRadial, 50, 45, bmNormal,
                                      255, 100, true, nullptr);
                   }},
        OracleCase{"rect9", 9, 9,
                   [](vcl::TCanvas* C) {
                       DrawGradientEx(C, vcl::TRect(0, 0, 9, 9), vcl::clBlack, vcl::clWhite, dgdRectangle, 50, 45, bmNormal,
                                      255, 100, true, nullptr);
                   }},
        OracleCase{"frame2", 10, 10,
                   [](vcl::TCanvas* C) {
                       vcl::TRect r(0, 0, 10, 10);
                       DrawFrame(C, r, vcl::clRed, 2);
                   }},
        OracleCase{"frame4colors", 8, 7,
                   [](vcl::TCanvas* C) {
                       // The frame starts at (1, 1) and runs to the right and bottom edges,
                       // leaving row 0 and column 0 outside it.
                       vcl::TRect r(1, 1, 8, 7);
                       DrawFrame4Colors(C, r, vcl::clRed, vcl::clLime, vcl::clNone, vcl::clBlue, 2);
                   }},
        // The platform's primitives as the packs call them (combo button, edges, the progress bar's
        // rounded frame, focus, the hint's arrow, turned pictures).
        OracleCase{"dfc_combo", 17, 17, [](vcl::TCanvas* C) { ComboButton(C, DFCS_SCROLLCOMBOBOX); }},
        OracleCase{"dfc_combo_flat", 17, 17, [](vcl::TCanvas* C) { ComboButton(C, DFCS_SCROLLCOMBOBOX | DFCS_FLAT); }},
        OracleCase{"dfc_combo_inactive", 17, 17,
                   [](vcl::TCanvas* C) { ComboButton(C, DFCS_SCROLLCOMBOBOX | DFCS_INACTIVE); }},
        OracleCase{"edge_raised", 14, 10, [](vcl::TCanvas* C) { Edge(C, EDGE_RAISED, BF_RECT); }},
        OracleCase{"edge_etched", 14, 10, [](vcl::TCanvas* C) { Edge(C, EDGE_ETCHED, BF_RECT); }},
        OracleCase{"edge_sunkenouter_adjust", 14, 10, [](vcl::TCanvas* C) { Edge(C, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST); }},
        OracleCase{"roundrect6", 20, 14,
                   [](vcl::TCanvas* C) {
                       // Paper leaves the brush on the paper colour, so both pen and brush are set
                       // here. Without the white brush the inside could not be told from untouched
                       // paper.
                       C->Pen()->SetColor(vcl::clBlack);
                       C->Brush()->SetColor(vcl::clWhite);
                       C->RoundRect(vcl::TRect(1, 1, 19, 13), 6, 6);
                   }},
        OracleCase{"focusrect", 16, 10,
                   [](vcl::TCanvas* C) {
                       // The platform draws this rectangle by inverting pixels, so the result
                       // depends on the paper colour beneath it.
                       RECT f{1, 1, 15, 9};
                       ::DrawFocusRect(C->Handle(), &f);
                   }},
        OracleCase{"hint_arrow", 16, 12,
                   [](vcl::TCanvas* C) {
                       // Steps relative to the arrow's tip at (12, 3). They reach from -7 to 0
                       // across and from 0 to 7 down, so the path covers x 5 to 12 and y 3 to 10
                       // and fits the 16 by 12 bitmap.
                       static constexpr int o[18][2] = {{0, 0},  {0, 6},  {-1, 6}, {-1, 0}, {-6, 0}, {-6, 1},
                                                        {-2, 1}, {-2, 4}, {-5, 7}, {-6, 7}, {-3, 4}, {-3, 3},
                                                        {-6, 6}, {-7, 6}, {-3, 2}, {-4, 2}, {-7, 5}, {-7, 6}};
                       std::vector<vcl::TPoint> p;
                       for (const auto& d : o) p.emplace_back(12 + d[0], 3 + d[1]);
                       C->Pen()->SetColor(vcl::clRed);
                       C->Polyline(p);
                   }},
        OracleCase{"plg90", 12, 12, Quadrants, 90},
        OracleCase{"plg45", 12, 12, Quadrants, 45}),
    [](const auto& Info) { return std::string(Info.param.Table); });
