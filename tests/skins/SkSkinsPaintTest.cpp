// The skin painting primitives and colour helpers, read back from the pixels of a bitmap.
#include "skins/SkSkinsPaint.h"
#include "skins/SkSkins.h"

#include "styling/hooking/CodeHooks.h"
#include "tests/components/Paper.h"
#include "tests/support/windows/FormHarness.h"
#include "tests/support/windows/HeadlessApp.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace skins;
using vcl::clNone;
using vcl::TRect;

namespace {

using components_test::kPaper;
using components_test::Paper;
// Colours are 0x00BBGGRR with red in the low byte, so 0x0000FF is red, 0xFF0000 is blue, and
// 0x00FFFF, red plus green, is yellow.
constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kYellow = 0x00FFFF, kBlack = 0;

// Fixture for the tests that draw. gtest builds a new instance per test, so the app member exists
// before the test body starts and goes away after it ends.
class SkinPaint : public ::testing::Test {
protected:
    // The pixels as letters: one per colour of the legend, '.' for the paper, '?' for others.
    static std::vector<std::string> Map(vcl::TCanvas* C, const TRect& R, const std::vector<std::pair<char, TColor>>& Legend) {
        // Reads the half-open rectangle row by row, so Right and Bottom are not sampled. The
        // result holds one string per row, top row first, and failed comparisons print as small
        // pictures.
        std::vector<std::string> rows;
        for (int y = R.Top; y < R.Bottom; ++y) {
            std::string row;
            for (int x = R.Left; x < R.Right; ++x) {
                const TColor p = C->Pixels(x, y);
                // An empty legend turns the map into a check for untouched paper, since painted
                // pixels then show as '?'.
                char ch = p == kPaper ? '.' : '?';
                // The legend is applied after the paper test and without a break, so a letter
                // overrides '.', and of two entries with the same colour the later one wins.
                for (auto [letter, color] : Legend)
                    if (p == color) ch = letter;
                row += ch;
            }
            rows.push_back(row);
        }
        return rows;
    }
    // The low byte of a colour is its red channel.
    static int R(TColor C) { return C & 0xFF; }

    testing_support::HeadlessApp app;
};

// The desktop's themes switched on or off for one test.
struct DesktopThemes {
    // The destructor switches themes off whatever On was. Each user therefore leaves the state
    // that tests such as OnlyTheLunaThemeHasALunaScheme expect at their start.
    explicit DesktopThemes(bool On) { TwSetThemeActive(On); }
    ~DesktopThemes() { TwSetThemeActive(FALSE); }
};

// A desktop that names whatever theme a test sets, whether themes are on or not.
struct NamedTheme {
    const char16_t* File = u"";
    const char16_t* Color = u"";
    // A case that gives just the two names reports success; a failing query has to be asked for
    // explicitly.
    HRESULT Result = S_OK;
};
// The hook below is a plain function without a context argument, so the theme it reports has to
// come from a global. The test sets it before each call and clears it at the end.
NamedTheme Desktop;

// Stands in for GetCurrentThemeName, so the calling convention and parameter list must match that
// function. The last two parameters, the size name, are ignored.
HRESULT WINAPI NameTheTheme(LPWSTR File, int FileChars, LPWSTR Color, int ColorChars, LPWSTR, int) {
    auto put = [](LPWSTR Dst, int Cap, const char16_t* S) {
        // Copies at most Cap - 1 characters and then terminates: a capacity of 64 takes 63
        // characters. Dst must have room for at least the terminator, which is written even for an
        // empty name.
        int n = 0;
        for (; S[n] && n < Cap - 1; ++n) Dst[n] = WCHAR(S[n]);
        Dst[n] = 0;
    };
    put(File, FileChars, Desktop.File);
    put(Color, ColorChars, Desktop.Color);
    // The names are filled in even when the result is a failure. The E_FAIL case thus hands over
    // valid Luna names, and a detection that skipped the result check would answer lusBlue.
    return Desktop.Result;
}

} // namespace

// ---- the desktop's theme ----

// Only the Luna theme has a Luna scheme: the platform's own theme gives none, whatever its colour scheme
// is called.
TEST_F(SkinPaint, OnlyTheLunaThemeHasALunaScheme) {
    EXPECT_EQ(DetectLunaScheme(), lusUnknown); // themes off
    // ASSERT macros return from the test body at once, so themes are switched off again by a
    // destructor rather than by a last statement that might be skipped.
    struct ThemesOn {
        ThemesOn() { TwSetThemeActive(TRUE); }
        ~ThemesOn() { TwSetThemeActive(FALSE); }
    } on;
    WCHAR file[64] = {}, color[64] = {};
    // These three checks rule out other causes for the unknown scheme below: themes are on, the
    // name can be read, and the file is not Luna's.
    ASSERT_TRUE(GetSkinManager()->IsXPThemesEnabled());
    ASSERT_EQ(GetCurrentThemeName(file, 64, color, 64, nullptr, 0), S_OK);
    ASSERT_NE(QString::fromUtf16(reinterpret_cast<const char16_t*>(file)).toUpper(), QStringLiteral("LUNA.MSSTYLES"));
    EXPECT_EQ(DetectLunaScheme(), lusUnknown);
}

// On a desktop that runs the Luna theme, its colour name picks the scheme, whatever folder the theme
// file lies in and however the names are written.
TEST_F(SkinPaint, LunaSchemeIsTheColourNameOfTheLunaThemeFile) {
    // The hook stays in force until it is removed. The returned pointer serves twice: null means
    // that hooking failed, and otherwise it is the value UnhookFunction takes at the end.
    void* next = styling::HookModuleFunction(QStringLiteral("uxtheme.dll"), "GetCurrentThemeName",
                                             reinterpret_cast<void*>(&NameTheTheme));
    ASSERT_NE(next, nullptr);
    struct Case {
        bool themes;
        NamedTheme desktop;
        TSkLunaScheme expected;
    };
    // The file name must be taken after the last separator, of either slash:
    // C:\Luna.msstyles\Aero.msstyles has Luna as a folder and gives no scheme. Both names compare
    // without regard to case, and a Luna file with an unlisted colour name such as Royale is also
    // unknown.
    const Case cases[] = {
        {true, {u"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", u"NormalColor"}, lusBlue},
        {true, {u"/themes/luna.MSStyles", u"metallic"}, lusMetallic},
        {true, {u"Luna.msstyles", u"HomeStead"}, lusGreen},
        {true, {u"Luna.msstyles", u"Royale"}, lusUnknown},
        {true, {u"C:\\Themes\\Royale.msstyles", u"NormalColor"}, lusUnknown},
        {true, {u"C:\\Luna.msstyles\\Aero.msstyles", u"NormalColor"}, lusUnknown},
        {true, {u"Luna.msstyles", u"NormalColor", E_FAIL}, lusUnknown},   // the name could not be read
        {false, {u"Luna.msstyles", u"NormalColor"}, lusUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((QString::fromUtf16(c.desktop.File) + u' ' + QString::fromUtf16(c.desktop.Color) +
                      (c.themes ? "" : ", themes off")).toStdString());
        // Lives for one pass of the loop, so each case begins with themes off and the switch of
        // one case cannot carry over into the next.
        DesktopThemes themes(c.themes);
        Desktop = c.desktop;
        EXPECT_EQ(DetectLunaScheme(), c.expected);
    }
    // Clears the names and removes the hook for later tests. The loop uses EXPECT, which does not
    // return early, so a failed case still reaches this point.
    Desktop = {};
    styling::UnhookFunction(next);
}

TEST_F(SkinPaint, VistaOrLaterIsFromVersionSixOn) {
    // Puts the version numbers back to zero when the test ends, so the last case, 10.0, does not
    // stay set for later tests.
    struct Version {
        ~Version() { TwSetVersion(0, 0, 0); }
    } restore;
    // The limit lies between 5.2 and 6.0. The pair 10.0 also guards against comparing versions as
    // text, where "10" would sort before "6".
    const struct {
        DWORD major, minor;
        bool expected;
    } cases[] = {{5, 1, false}, {5, 2, false}, {6, 0, true}, {10, 0, true}};
    for (const auto& c : cases) {
        TwSetVersion(c.major, c.minor, 2600);
        EXPECT_EQ(IsWindowsVistaOrLater(), c.expected) << c.major << '.' << c.minor;
    }
}

// ---- colours ----

struct BlendCase {
    int amount;
    TColor expected;
};
// TEST_P needs a fixture derived from TestWithParam, so this one does not share SkinPaint and its
// test creates the app itself.
class Blend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blend, PercentBelowAHundredPerMilleFromAHundred) {
    testing_support::HeadlessApp app;
    EXPECT_EQ(BlendColors(kRed, kBlue, GetParam().amount), GetParam().expected) << GetParam().amount;
}

// Amounts under 100 are hundredths of the first colour, larger ones thousandths, so the share
// drops at the switch: 99 gives red 252 (0xFC), while 100 gives 25.5, rounded to 26 (0x1A).
// Channels are rounded separately, which is why 50 yields 0x80 twice. At 165 red is 42 (0x2A) and
// blue 213 (0xD5). Amounts above 1000 stop at the pure first colour.
INSTANTIATE_TEST_SUITE_P(Cases, Blend,
                         ::testing::Values(BlendCase{50, 0x800080}, BlendCase{99, 0x0300FC}, BlendCase{100, 0xE6001A},
                                           BlendCase{165, 0xD5002A}, BlendCase{1000, 0x0000FF}, BlendCase{0, 0xFF0000},
                                           BlendCase{2000, 0x0000FF}));

TEST_F(SkinPaint, ColourHelpersResolveSystemColoursAndClamp) {
    // Fixes the button face, so the expected values below do not depend on the machine's colours.
    // Its channels are red 0xD0, green 0xE0 and blue 0xF0.
    TwSetSysColor(COLOR_BTNFACE, 0x00F0E0D0);
    // 20 is added to each channel with a stop at 255: 0xF0 + 0x14 would be 0x104 and becomes 0xFF,
    // while 0xE0 and 0xD0 become 0xF4 and 0xE4. The next line shows the lower stop, where 0x10 -
    // 0x20 becomes 0.
    EXPECT_EQ(LightenColor(vcl::clBtnFace, 20), 0x00FFF4E4);
    EXPECT_EQ(LightenColor(0x00102030, -0x20), 0x00000010);
    EXPECT_EQ(MakeClampedColor(-5, 300, 17), 0x0011FF00);
    int r, g, b;
    SplitColorRGB(vcl::clBtnFace, r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0xD0, 0xE0, 0xF0}));
    // HTML text puts red first, the reverse of the byte order in a TColor, so 0x00AB0C0D reads
    // #0D0CAB. System colours are resolved before they are written.
    EXPECT_EQ(ColorToHtmlText(0x00AB0C0D), QStringLiteral("#0D0CAB"));
    EXPECT_EQ(ColorToHtmlText(vcl::clBtnFace), QStringLiteral("#D0E0F0"));
    // The second argument picks the notation. 0 keeps the name of a system colour and writes
    // others as $ hex; 1 resolves a system colour to HTML; 2 keeps the name but writes plain
    // colours as HTML.
    EXPECT_EQ(ColorToSkinText(vcl::clBtnFace, 0), QStringLiteral("clBtnFace"));
    EXPECT_EQ(ColorToSkinText(0x00AB0C0D, 0), QStringLiteral("$00AB0C0D"));
    EXPECT_EQ(ColorToSkinText(vcl::clBtnFace, 1), QStringLiteral("#D0E0F0"));
    EXPECT_EQ(ColorToSkinText(vcl::clBtnFace, 2), QStringLiteral("clBtnFace"));
    EXPECT_EQ(ColorToSkinText(0x00AB0C0D, 2), QStringLiteral("#0D0CAB"));
}

TEST_F(SkinPaint, CenteredRectangles) {
    // The rectangle is 20 wide and 21 high. Width 8 leaves 12, so left is 10 + 6 = 16; height 5
    // leaves 16, so top is 20 + 8 = 28. The one-way variants keep the other two edges as they are.
    const TRect r(10, 20, 30, 41);
    EXPECT_EQ(CenteredRect(r, 8, 5), TRect(16, 28, 24, 33));
    EXPECT_EQ(CenteredRectHorz(r, 8), TRect(16, 20, 24, 41));
    EXPECT_EQ(CenteredRectVert(r, 5), TRect(10, 28, 30, 33));
}

// ---- gradients and bodies ----

TEST_F(SkinPaint, EachGradientRangeStartsOnItsOwnRowWithItsFirstColour) {
    struct Case {
        int kind, height;
        std::vector<std::pair<int, TColor>> rows;   // rows that must hold exactly this colour
    };
    const TColor c1 = kRed, c2 = kBlue, c3 = kGreen, c4 = kYellow;
    // S in the notes is the height less one. Height 10 gives S = 9, so thirds start at rows 3 and
    // 6 and the second half at row 4. Height 40 gives 39 div 3 = 13, which the cap brings down to
    // 9. Height 2 gives S = 1, whose third is 0, so the second range begins on row 0.
    const Case cases[] = {
        {1, 10, {{0, c1}}},
        {3, 10, {{0, c1}, {3, c2}, {6, c3}}},        // three steps of S div 3 = 3 rows
        {5, 10, {{0, c1}, {4, c3}}},                 // halves at S div 2 = 4
        {7, 10, {{0, c1}, {3, c3}}},                 // first third
        {9, 40, {{0, c1}, {9, c3}}},                 // the first third capped at 9 rows
        {9, 2, {{0, c3}}},                           // the second range repaints the only row of the first
        {5, 2, {{0, c1}, {1, c3}}},                  // the first half keeps at least its own top row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " height " + std::to_string(c.height));
        // One spare pixel is left on each side of the body, so that painting beyond the rectangle
        // shows as a lost paper pixel in the checks below.
        auto bmp = Paper(6, c.height + 2);
        TSkSkinOptionCategory cat;
        cat.Body()->Fill(c.kind, c1, c2, c3, c4);
        PaintSkinBody(bmp->Canvas(), TRect(1, 1, 5, 1 + c.height), &cat, false);
        for (auto [row, color] : c.rows) EXPECT_EQ(bmp->Canvas()->Pixels(2, 1 + row), color) << "row " << row;
        EXPECT_EQ(bmp->Canvas()->Pixels(2, 0), kPaper);
        EXPECT_EQ(bmp->Canvas()->Pixels(2, 1 + c.height), kPaper);   // nothing past the bottom
        EXPECT_EQ(bmp->Canvas()->Pixels(0, 2), kPaper);
        EXPECT_EQ(bmp->Canvas()->Pixels(5, 2), kPaper);
    }
}

TEST_F(SkinPaint, OneRowHalvesStayInsideTheRectangle) {
    auto bmp = Paper(6, 4);
    TSkSkinOptionCategory cat;
    cat.Body()->Fill(5, kRed, kBlue, kGreen, kYellow);
    // The rectangle holds just row 1. The first half keeps that row, which pushes the start of the
    // second half to row 2, outside the rectangle, where it must not be painted.
    PaintSkinBody(bmp->Canvas(), TRect(1, 1, 5, 2), &cat, false);
    EXPECT_EQ(bmp->Canvas()->Pixels(2, 1), kRed);
    EXPECT_EQ(bmp->Canvas()->Pixels(2, 2), kPaper);
}

TEST_F(SkinPaint, GradientRunsDownAndVerticalBarsTurnItRound) {
    // Odd kinds run down, even kinds across; a vertical bar turns each round. Each kind's first and
    // last colours are black and red, so its far end is red whatever lies between.
    for (int kind = 1; kind <= 10; ++kind)
        for (bool vertical : {false, true}) {
            SCOPED_TRACE(std::string(vertical ? "vertical bar, kind " : "horizontal bar, kind ") + std::to_string(kind));
            auto bmp = Paper(12, 12);
            TSkSkinOptionCategory cat;
            // 0x0000F0 is a red of 240. With black and red repeated in both colour pairs,
            // two-range kinds also start black and end red.
            cat.Body()->Fill(kind, kBlack, 0x0000F0, kBlack, 0x0000F0);
            PaintSkinBody(bmp->Canvas(), TRect(1, 1, 11, 11), &cat, vertical);
            vcl::TCanvas* c = bmp->Canvas();
            EXPECT_EQ(c->Pixels(1, 1), kBlack);
            // True when exactly one of "odd kind" and "vertical" holds: kind 1 on a horizontal bar
            // and kind 2 on a vertical bar both run down.
            const bool down = (kind % 2 == 1) != vertical;
            const TColor along = down ? c->Pixels(1, 10) : c->Pixels(10, 1);   // the far end of the gradient
            const TColor across = down ? c->Pixels(10, 1) : c->Pixels(1, 10);  // the same step
            // Asks for more than half red rather than exactly 0xF0, so the last step of a gradient
            // may fall a little short of its end colour.
            EXPECT_GT(R(along), 0x80);
            EXPECT_EQ(across, kBlack);
        }
}

TEST_F(SkinPaint, UnsetSolidAndUnknownKindsPaintNothing) {
    auto bmp = Paper(4, 4);
    TSkSkinOptionCategory cat;
    // Kind 0 is a solid fill with the first colour, so clNone there means no body, although the
    // other three colours are set.
    cat.Body()->Fill(0, clNone, kRed, kRed, kRed);
    PaintSkinBody(bmp->Canvas(), TRect(0, 0, 4, 4), &cat, false);
    cat.Body()->Fill(11, kRed, kRed, kRed, kRed);
    PaintSkinBody(bmp->Canvas(), TRect(0, 0, 4, 4), &cat, false);
    // The border kinds on trial are -1 and 3. The four attempts share one bitmap, so the single
    // check at the end covers them together.
    for (int kind : {-1, 3}) {
        cat.Borders()->Fill(kind, kRed, kRed, kRed, kRed);
        PaintSkinBorders(bmp->Canvas(), TRect(0, 0, 4, 4), &cat);
    }
    for (const auto& row : Map(bmp->Canvas(), TRect(0, 0, 4, 4), {})) EXPECT_EQ(row, "....");
}

// ---- frames ----

TEST_F(SkinPaint, FrameCornersFollowRoundingAndForcedSides) {
    struct Case {
        int rounding;
        vcl::TAnchors force;
        std::vector<std::string> map;
    };
    // Red draws the outer top and left lines and blue the outer right and bottom; green and yellow
    // do the same one pixel further in. In a square frame the shared corners at top right and
    // bottom left go to the second colour. Rounding takes the corner pixels away, and a forced
    // side, here the top, keeps its two corners square while the bottom ones stay rounded.
    const Case cases[] = {
        {0, {}, {"RRRRRB", "RGGGYB", "RG..YB", "RG..YB", "RYYYYB", "BBBBBB"}},
        {5, {}, {"..RR..", ".RGGR.", "RG..YB", "RG..YB", ".RYYB.", "..BB.."}},
        {2, {vcl::akTop}, {"RRRRRB", "RGGGYB", "RG..YB", "RG..YB", ".RYYB.", "..BB.."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("rounding " + std::to_string(c.rounding));
        auto bmp = Paper(8, 8);
        DrawSkinFrame(bmp->Canvas(), TRect(1, 1, 7, 7), c.rounding, kRed, kBlue, kGreen, kYellow, c.force);
        EXPECT_EQ(Map(bmp->Canvas(), TRect(1, 1, 7, 7), {{'R', kRed}, {'B', kBlue}, {'G', kGreen}, {'Y', kYellow}}), c.map);
        // The row just above the frame's rectangle must still be paper.
        EXPECT_EQ(Map(bmp->Canvas(), TRect(0, 0, 8, 1), {})[0], "........");
    }
}

TEST_F(SkinPaint, UnsetFrameLinesAreLeftOut) {
    auto bmp = Paper(6, 6);
    // Just the outer right and bottom lines have a colour. The right line still reaches up to row
    // 0, though the top line it would meet is not drawn.
    DrawSkinFrame(bmp->Canvas(), TRect(0, 0, 6, 6), 0, clNone, kBlue, clNone, clNone);
    EXPECT_EQ(Map(bmp->Canvas(), TRect(0, 0, 6, 6), {{'B', kBlue}}),
              (std::vector<std::string>{".....B", ".....B", ".....B", ".....B", ".....B", "BBBBBB"}));
}

TEST_F(SkinPaint, BackgroundInsetsTheBodyOnlyUnderABorder) {
    TSkSkinOptions skin;
    // Just the hot-track entry of the button is filled in, so the sknsNormal case below finds
    // nothing to paint.
    auto* cat = skin.Options(skncButton, sknsHotTrack);
    cat->Body()->Fill(0, kRed, clNone, clNone, clNone);
    cat->Borders()->Fill(0, kBlue, kBlue, clNone, clNone);
    struct Case {
        TSkSkinStatesType state;
        bool background, borders;
        TColor corner, inside;
    };
    // Pixel (0, 0) belongs to the border and (1, 1) to the body. Without borders the body reaches
    // the corner; with borders alone the inside stays paper.
    const Case cases[] = {{sknsHotTrack, true, true, kBlue, kRed},
                          {sknsHotTrack, true, false, kRed, kRed},
                          {sknsHotTrack, false, true, kBlue, kPaper},
                          {sknsNormal, true, true, kPaper, kPaper}};
    for (const auto& c : cases) {
        auto bmp = Paper(6, 6);
        skin.PaintBackground(bmp->Canvas(), TRect(0, 0, 6, 6), skncButton, c.state, c.background, c.borders);
        EXPECT_EQ(bmp->Canvas()->Pixels(0, 0), c.corner);
        EXPECT_EQ(bmp->Canvas()->Pixels(1, 1), c.inside);
    }
    // With an empty border entry the body fills the whole rectangle.
    cat->Borders()->Reset();
    auto bmp = Paper(6, 6);
    // Borders are asked for here, but the entry is empty, so no inset may be made: a gap would
    // show at the corner as paper.
    skin.PaintBackground(bmp->Canvas(), TRect(0, 0, 6, 6), skncButton, sknsHotTrack, true, true);
    EXPECT_EQ(bmp->Canvas()->Pixels(0, 0), kRed);
}

TEST_F(SkinPaint, WindowFrameRingsTakeTheBorderColoursInTurn) {
    TSkSkinOptions skin;
    skin.Options(skncWindow)->Body()->Fill(0, kBlack, clNone, clNone, clNone);
    skin.Options(skncWindow)->Borders()->Fill(0, kRed, kBlue, kGreen, kYellow);
    auto bmp = Paper(16, 16);
    // The frame is 6 wide and there are four border colours, so rings 1 to 4 take red, blue, green
    // and yellow, and rings 5 and 6 repeat yellow. The black body follows from pixel 6. The map
    // reads row 7, about halfway down, where the frame's top and bottom rings do not reach.
    skin.PaintWindowFrame(bmp->Canvas(), TRect(0, 0, 16, 16), false, true, 6);
    EXPECT_EQ(Map(bmp->Canvas(), TRect(0, 7, 8, 8), {{'R', kRed}, {'B', kBlue}, {'G', kGreen}, {'Y', kYellow}, {'K', kBlack}})[0],
              "RBGYYYKK");
    auto none = Paper(4, 4);
    // With a width of 0 the corner keeps its paper, although the skin has border and body colours.
    skin.PaintWindowFrame(none->Canvas(), TRect(0, 0, 4, 4), true, false, 0);
    EXPECT_EQ(none->Canvas()->Pixels(0, 0), kPaper);
}

// ---- marks and glyphs ----

TEST_F(SkinPaint, TitleGlyphsPaintTheirBitPatterns) {
    // Each string is one pixel row. The glyphs differ in height, 8 rows for kind 0 and 9 for kind
    // 3, so bitmap and rectangle take their height from the map.
    const std::pair<int, std::vector<std::string>> glyphs[] = {
        {0, {"XX...XX.", "XXX.XXX.", ".XXXXX..", "..XXX...", ".XXXXX..", "XXX.XXX.", "XX...XX.", "........"}},
        {3, {"..XXXXXX", "..XXXXXX", "..X....X", "XXXXXX.X", "XXXXXX.X", "X....XXX", "X....X..", "X....X..",
             "XXXXXX.."}},
    };
    for (const auto& [kind, map] : glyphs) {
        SCOPED_TRACE(kind);
        const int h = int(map.size());
        auto bmp = Paper(8, h);
        DrawTitleButtonGlyph(bmp->Canvas(), TRect(0, 0, 8, h), kind, kBlue);
        EXPECT_EQ(Map(bmp->Canvas(), TRect(0, 0, 8, h), {{'X', kBlue}}), map);
    }
    auto bmp = Paper(8, 8);
    // Fetches the handle before counting, so that GDI objects made along with the device context
    // are part of the starting count and do not look like a leak.
    bmp->Canvas()->Handle();
    const int objects = TwGdiObjectCount();
    DrawTitleButtonGlyph(bmp->Canvas(), TRect(0, 0, 8, 8), 4, kBlue);
    DrawTitleButtonGlyph(bmp->Canvas(), TRect(0, 0, 8, 8), 2, kBlue);
    EXPECT_EQ(TwGdiObjectCount(), objects);   // the brush made for the colour is gone again
    DrawTitleButtonGlyph(bmp->Canvas(), TRect(0, 0, 8, 8), 2, vcl::clBtnText);   // a system colour's brush
    // Kind 2 was already drawn here in blue, so reading the button text colour shows that the last
    // call painted over it.
    EXPECT_EQ(bmp->Canvas()->Pixels(1, 5), vcl::ColorToRGB(vcl::clBtnText));
    EXPECT_EQ(bmp->Canvas()->Pixels(0, 5), kPaper);
}

TEST_F(SkinPaint, GripDotsAreShadowedSquaresEveryFourPixels) {
    // Two whole dots fit across and one down; none is started in the pixels left over.
    auto bmp = Paper(11, 9);
    // A dot with its shadow takes 3 pixels and the next starts 4 further on. Across 9 pixels, dots
    // start at 0 and 4; one at 8 would need 11. Down 5 pixels, one at 4 would need 7. The blue
    // square lies one pixel right and down, under the red one. The bitmap is larger than the
    // rectangle, so an overrun would show.
    DrawGripDots(bmp->Canvas(), TRect(0, 0, 9, 5), kRed, kBlue);
    EXPECT_EQ(Map(bmp->Canvas(), TRect(0, 0, 11, 9), {{'R', kRed}, {'B', kBlue}}),
              (std::vector<std::string>{"RR..RR.....", "RRB.RRB....", ".BB..BB....", "...........", "...........",
                                        "...........", "...........", "...........", "..........."}));
}

TEST_F(SkinPaint, ArrowsPointTheirWay) {
    struct Case {
        bool vertical, backward;
        int x, y;          // a pixel inside the arrow's far part
        int nx, ny;        // the same distance the other way, outside
    };
    // The given point is the arrow's edge nearest the origin, not its middle: with size 3 a
    // horizontal arrow covers columns 5 to 7. Turning it round swaps base and tip inside those
    // columns, so both directions share the same test pixels.
    const Case cases[] = {{false, false, 7, 5, 3, 5}, {false, true, 7, 5, 3, 5}, {true, false, 5, 7, 5, 3}, {true, true, 5, 7, 5, 3}};
    for (const auto& c : cases) {
        auto bmp = Paper(11, 11);
        DrawArrowTriangle(bmp->Canvas(), 5, 5, kRed, c.vertical, c.backward, 3);
        EXPECT_EQ(bmp->Canvas()->Pixels(c.x, c.y), kRed);
        EXPECT_EQ(bmp->Canvas()->Pixels(c.nx, c.ny), kPaper);
    }
    // Right and down are wide at their start, left and up at their end.
    auto right = Paper(11, 11);
    // The base of the right arrow stands at column 5 and reaches up to row 3, and the tip is at
    // (7, 5). The left arrow below has its base at column 7, so the two checks swap.
    DrawArrowTriangle(right->Canvas(), 5, 5, kRed, false, false, 3);
    EXPECT_EQ(right->Canvas()->Pixels(5, 3), kRed);
    EXPECT_EQ(right->Canvas()->Pixels(7, 3), kPaper);
    auto left = Paper(11, 11);
    DrawArrowTriangle(left->Canvas(), 5, 5, kRed, false, true, 3);
    EXPECT_EQ(left->Canvas()->Pixels(7, 3), kRed);
    EXPECT_EQ(left->Canvas()->Pixels(5, 3), kPaper);
}

TEST_F(SkinPaint, EmptyRectanglesDrawNoMarksAndToolsAreRestored) {
    auto bmp = Paper(6, 6);
    vcl::TCanvas* c = bmp->Canvas();
    // Three different colours, none of them used by the drawing calls below, so a tool left
    // changed or mixed up with another is noticed at the end.
    c->Pen()->SetColor(kGreen);
    c->Brush()->SetColor(kYellow);
    c->Font()->SetColor(kBlue);
    DrawDropMark(c, TRect(3, 3, 3, 6));
    DrawFocusRectangle(c, TRect(2, 2, 2, 2));
    // The empty drop mark would start on row 3. The empty legend makes any painted pixel there a
    // '?'.
    EXPECT_EQ(Map(c, TRect(0, 0, 6, 6), {})[3], "......");
    // From here on the calls do paint, in red and black. What counts is that pen, brush and font
    // come back as they were set above.
    DrawSkinFrame(c, TRect(0, 0, 6, 6), 1, kRed, kRed, kRed, kRed);
    DrawArrowTriangle(c, 3, 3, kRed, true, false, 2);
    DrawGripDots(c, TRect(0, 0, 6, 6), kRed, kBlack);
    FillRectFramed(c, TRect(0, 0, 6, 6), kRed, kBlack);
    DrawFocusRectangle(c, TRect(0, 0, 6, 6));
    EXPECT_EQ(c->Pen()->Color(), kGreen);
    EXPECT_EQ(c->Brush()->Color(), kYellow);
    EXPECT_EQ(c->Font()->Color(), kBlue);
}

TEST_F(SkinPaint, DropMarkIsTwoBarsJoinedByAStem) {
    auto bmp = Paper(6, 12);
    vcl::TCanvas* c = bmp->Canvas();
    // DrawDropMark has no colour argument and draws with the canvas's own tools, so pen and brush
    // both need the colour that the map looks for.
    c->Pen()->SetColor(kBlack);
    c->Brush()->SetColor(kBlack);
    // At this height the mark is rows 0 to 2, the stem rows 4 to 7 and the mirrored bar rows 9 to
    // 11, with blank rows 3 and 8 between them.
    DrawDropMark(c, TRect(0, 0, 6, 12));
    EXPECT_EQ(Map(c, TRect(0, 0, 6, 12), {{'X', kBlack}}),
              (std::vector<std::string>{".XXXX.", "XXXXXX", "XXXXXX", "......", ".XXXX.", ".XXXX.", ".XXXX.", ".XXXX.",
                                        "......", "XXXXXX", "XXXXXX", ".XXXX."}));
}

// ---- images ----

TEST_F(SkinPaint, ImageShadowDarkensTheBackgroundUnderTheImageShape) {
    vcl::TImageList list(nullptr);
    list.SetSize(4, 4);
    vcl::TBitmap image;
    image.SetPixelFormat(vcl::pf24bit);
    image.SetSize(4, 4);
    image.Canvas()->Brush()->SetColor(vcl::clWhite);
    image.Canvas()->FillRect(TRect(0, 0, 4, 4));
    image.Canvas()->Brush()->SetColor(kBlack);
    image.Canvas()->FillRect(TRect(0, 0, 2, 4));
    // White becomes the transparent colour, which leaves the black left half, columns 0 and 1, as
    // the image's shape.
    list.AddMasked(&image, vcl::clWhite);

    // Black image pixels weigh 170/256 on the paper's channels; the masked half leaves it as it was.
    const TColor shaded = MakeClampedColor(0x56 * 170 / 256, 0x34 * 170 / 256, 0x12 * 170 / 256);
    auto bmp = Paper(6, 6);
    // Drawn as disabled with a shadow. The image starts at x = 1, so its black columns land on x =
    // 1 and 2. Each channel is cut down to a whole number: 0x56 is 86, and 86 * 170 / 256 gives
    // 57.
    DrawImageListImage(bmp->Canvas(), TRect(1, 1, 5, 5), &list, 0, false, true);
    EXPECT_EQ(Map(bmp->Canvas(), TRect(0, 1, 6, 2), {{'S', shaded}})[0], ".SS...");

    // Out of range, or without a list: nothing.
    auto none = Paper(6, 6);
    // The list holds a single image, so index 1 is the first one out of range.
    DrawImageListImage(none->Canvas(), TRect(1, 1, 5, 5), &list, 1, true, false);
    DrawImageListImage(none->Canvas(), TRect(1, 1, 5, 5), nullptr, 0, true, false);
    EXPECT_EQ(Map(none->Canvas(), TRect(0, 1, 6, 2), {})[0], "......");
    // A rectangle without room: no shadow, and nothing read past the copies.
    DrawImageListImage(none->Canvas(), TRect(1, 1, 1, 5), &list, 0, false, true);
    DrawImageListImage(none->Canvas(), TRect(1, 1, 5, 1), &list, 0, false, true);
    EXPECT_EQ(Map(none->Canvas(), TRect(0, 1, 6, 2), {})[0], "......");
    // Enabled: the image itself.
    DrawImageListImage(none->Canvas(), TRect(1, 1, 5, 5), &list, 0, true, true);
    EXPECT_EQ(Map(none->Canvas(), TRect(0, 1, 6, 2), {{'K', kBlack}})[0], ".KK...");

    // Colours only: a 32-bit canvas keeps its alpha under the shadow.
    vcl::TBitmap layer;
    layer.SetPixelFormat(vcl::pf32bit);
    layer.SetSize(4, 4);
    // Each pixel gets alpha 0xC0 and grey 0x80, so a change to the alpha byte can be told apart
    // from a change to the colours.
    for (int y = 0; y < 4; ++y) std::fill_n(static_cast<uint32_t*>(layer.ScanLine(y)), 4, 0xC0808080u);
    DrawImageListImage(layer.Canvas(), TRect(0, 0, 4, 4), &list, 0, false, true);
    // 0x80 * 170 / 256 is 85, or 0x55, and the factor 0x010101 copies it into the three colour
    // bytes. The expected pixel is 0xC0555555.
    EXPECT_EQ(static_cast<uint32_t*>(layer.ScanLine(1))[0], 0xC0000000u | 0x80u * 170 / 256 * 0x010101u);
}

// ---- sizes by skin type ----

TEST_F(SkinPaint, ArrowSizesAndMenuMarginsFollowTheSkinType) {
    TSkSkinManager* manager = GetSkinManager();
    // The skin manager is shared with other tests, so the test starts from the default skin and
    // returns to it after each case.
    manager->SetToDefaultSkin();
    int arrow = 0, margin = 0, split = 0;
    struct Case {
        bool themed, skinned;
        int split, left, top, space, caption;
    };
    // The rows stand for the default skin with themes off, the default skin with themes on, and a
    // real skin with themes off. Arrow and margin are the same in all three; the split width and
    // the menu margins vary.
    const Case cases[] = {{false, false, 12, 0, 2, 1, 2}, {true, false, 13, 1, 3, 6, 3}, {false, true, 12, 1, 3, 5, 3}};
    for (const auto& c : cases) {
        TwSetThemeActive(c.themed);
        if (c.skinned) manager->SetSkin(QStringLiteral("Office XP"));
        manager->CurrentSkin()->GetDropDownArrowSize(arrow, margin, split);
        EXPECT_EQ(arrow, 8);
        EXPECT_EQ(margin, 3);
        EXPECT_EQ(split, c.split);
        auto bmp = Paper(4, 4);
        TSkMenuItemMarginsInfo info;
        // A height of 0 makes the gutter follow the canvas font, with at least 16, plus the top
        // margin twice. A line height of 13 with top 2 would give 16 + 4 = 20.
        manager->CurrentSkin()->GetMenuItemMargins(bmp->Canvas(), 0, info);
        EXPECT_EQ(info.Margins, TRect(c.left, c.top, c.left, c.top));
        EXPECT_EQ(info.ImageTextSpace, c.space);
        EXPECT_EQ(info.LeftCaptionMargin, c.caption);
        EXPECT_EQ(info.RightCaptionMargin, c.caption);
        TEXTMETRICW tm{};
        GetTextMetricsW(bmp->Canvas()->Handle(), &tm);
        EXPECT_EQ(info.GutterSize, std::max<int>(tm.tmHeight + tm.tmExternalLeading, 16) + 2 * c.top);
        // A given height replaces the measured one, and the margins are still added: 40 with top 3
        // gives 46.
        manager->CurrentSkin()->GetMenuItemMargins(bmp->Canvas(), 40, info);
        EXPECT_EQ(info.GutterSize, 40 + 2 * c.top);
        manager->SetToDefaultSkin();
    }
    TwSetThemeActive(FALSE);
}

// ---- the parent's background ----

namespace {
// A panel at (5, 7), 20 x 10, on a shown green form.
vcl::TPanel* PanelOnAGreenForm(testing_support::FormHarness& Forms) {
    auto* form = Forms.Show<vcl::TForm>();
    form->SetColor(0x00FF00);
    auto* panel = new vcl::TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(5, 7, 20, 10);
    Forms.Pump();
    return panel;
}
} // namespace

TEST(ParentBackground, ComesFromTheParentsEraseShiftedByTheControlsPlace) {
    testing_support::FormHarness forms;
    auto* panel = PanelOnAGreenForm(forms);

    // The parent paints from its own origin, so the bitmap shows the form's face where the panel sits.
    auto bmp = Paper(20, 10);
    HDC dc = bmp->Canvas()->Handle();
    // Asking the parent to paint from its own origin means shifting the device context by the
    // panel's place. The origin must be put back afterwards, or the caller's next drawing would
    // land 5 and 7 pixels off.
    POINT before{};
    GetWindowOrgEx(dc, &before);
    FillParentBackground(panel, dc, TRect(0, 0, 20, 10));
    EXPECT_EQ(bmp->Canvas()->Pixels(3, 3), 0x00FF00);
    POINT after{};
    GetWindowOrgEx(dc, &after);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);

    // Without a parent: the button face.
    auto orphan = Paper(4, 4);
    // Has neither owner nor parent, so there is nobody to ask for a background.
    vcl::TPanel loose(nullptr);
    FillParentBackground(&loose, orphan->Canvas()->Handle(), TRect(0, 0, 4, 4));
    EXPECT_EQ(orphan->Canvas()->Pixels(1, 1), vcl::ColorToRGB(vcl::clBtnFace));
}

// A rectangle too wide for an off-screen bitmap still shows the parent's background, and leaves no
// object behind.
TEST(ParentPicture, TooWideForABitmapFallsBackToTheBackground) {
    testing_support::FormHarness forms;
    auto* child = PanelOnAGreenForm(forms);
    // The target is just 8 by 1 pixels. The 70000 wide rectangle is clipped to it, so the loop
    // below can check the visible part in full.
    auto bmp = Paper(8, 1);
    HDC dc = bmp->Canvas()->Handle();
    // Counted after the handle was fetched, so the count covers what FillParentPicture itself
    // makes, including whatever it had to give up halfway.
    const int objects = TwGdiObjectCount();
    FillParentPicture(child, dc, TRect(0, 0, 70000, 1));
    EXPECT_EQ(TwGdiObjectCount(), objects);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(bmp->Canvas()->Pixels(x, 0), 0x00FF00) << x;
}

// A parent that erases itself in one colour and prints its client in another.
class TPrintingPanel : public vcl::TCustomControl {
public:
    using vcl::TCustomControl::TCustomControl;
    static constexpr TColor Erased = 0x0000A0, Printed = 0x00A000;

protected:
    // Answers the two painting messages itself, each with its own colour, so a single pixel tells
    // which one the control was sent. Other messages go on to the base class.
    void Dispatch(vcl::TMessage& Message) override {
        if (Message.Msg != WM_ERASEBKGND && Message.Msg != WM_PRINTCLIENT) {
            vcl::TCustomControl::Dispatch(Message);
            return;
        }
        const RECT r{0, 0, Width(), Height()};
        HBRUSH brush = CreateSolidBrush(Message.Msg == WM_ERASEBKGND ? Erased : Printed);
        // Both messages carry the device context to paint on in WParam, so one fill serves them.
        FillRect(HDC(Message.WParam), &r, brush);
        DeleteObject(brush);
        // A nonzero result tells the sender of WM_ERASEBKGND that the background has been erased.
        Message.Result = 1;
    }
};

// Under the desktop's themes the parent is asked for its whole picture, unless it paints through a
// buffer of its own; otherwise only for its background.
TEST(ParentBackground, UnderThemesAParentWithoutABufferShowsItsPicture) {
    testing_support::FormHarness forms;
    auto* form = forms.Show<vcl::TForm>();
    auto* panel = new TPrintingPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 100, 50);
    auto* child = new vcl::TPanel(form);
    // The form owns the child, but its parent is the printing panel, and it is the parent that is
    // asked for the background.
    child->SetParent(panel);
    child->SetBounds(10, 10, 20, 10);
    forms.Pump();
    struct Case {
        bool themes, buffered;
        TColor expected;
    };
    for (const Case c : {Case{false, false, TPrintingPanel::Erased}, Case{true, false, TPrintingPanel::Printed},
                         Case{true, true, TPrintingPanel::Erased}}) {
        SCOPED_TRACE(std::string(c.themes ? "themes on" : "themes off") + (c.buffered ? ", buffered" : ""));
        DesktopThemes themes(c.themes);
        // Set anew for each case on the same panel. Buffering sends the themed request back to the
        // erase colour.
        panel->SetDoubleBuffered(c.buffered);
        auto bmp = Paper(20, 10);
        FillParentBackground(child, bmp->Canvas()->Handle(), TRect(0, 0, 20, 10));
        EXPECT_EQ(bmp->Canvas()->Pixels(5, 5), c.expected);
    }
}

// A control flagged for glass is painted on glass unless an ancestor buffers its painting; a form's
// own buffer does not count.
TEST(GlassPainting, NeedsTheFlagAndNoBufferingAncestorButAForm) {
    testing_support::FormHarness forms;
    auto* form = forms.Show<vcl::TForm>();
    auto* panel = new vcl::TPanel(form);
    panel->SetParent(form);
    auto* onForm = new vcl::TPanel(form);
    onForm->SetParent(form);
    auto* onPanel = new vcl::TPanel(form);
    onPanel->SetParent(panel);
    EXPECT_FALSE(IsGlassPainting(nullptr));
    // Has no glass flag yet, so the answer is no even without a buffering ancestor.
    EXPECT_FALSE(IsGlassPainting(onForm));
    for (vcl::TControl* c : {static_cast<vcl::TControl*>(onForm), static_cast<vcl::TControl*>(onPanel)}) {
        // The state is read, extended and written back as a whole, which keeps the flags that were
        // already set.
        vcl::TControlState state = c->ControlState();
        state.Include(vcl::csGlassPaint);
        c->SetControlState(state);
    }
    EXPECT_TRUE(IsGlassPainting(onForm));
    EXPECT_TRUE(IsGlassPainting(onPanel));
    panel->SetDoubleBuffered(true);
    EXPECT_FALSE(IsGlassPainting(onPanel));
    // The panel's buffer stays on while the form's is added. The control directly on the form
    // still counts as on glass, so the form is passed over.
    form->SetDoubleBuffered(true);
    EXPECT_TRUE(IsGlassPainting(onForm));
    EXPECT_FALSE(IsGlassPainting(onPanel));   // the panel is still the nearest
}

// A panel that erases nothing and may paint its own body.
class TSelfPaintedPanel : public vcl::TCustomControl {
public:
    using vcl::TCustomControl::TCustomControl;
    bool PaintsBody = true;
    static constexpr TColor Body = 0x00A000;

protected:
    void Paint() override {
        if (!PaintsBody) return;
        Canvas()->Brush()->SetColor(Body);
        Canvas()->FillRect(ClientRect());
    }
    // Claims to have erased without touching a pixel. Whatever the target held before stays
    // visible unless the code under test fills it first.
    void Dispatch(vcl::TMessage& Message) override {
        if (Message.Msg == WM_ERASEBKGND) {
            Message.Result = 1;
            return;
        }
        vcl::TCustomControl::Dispatch(Message);
    }
};

// What a skinned frame's ring shows of a parent that erases nothing: its own painting, or its colour
// where it paints none; never the pixels that were there before.
TEST(ParentPicture, IsTheParentsColourAndOwnPaintingNeverTheOldPixels) {
    testing_support::FormHarness forms;
    auto* form = forms.Show<vcl::TForm>();
    for (bool paints : {true, false}) {
        SCOPED_TRACE(paints ? "the panel paints its body" : "the panel paints nothing");
        // Each pass builds a new panel at the same place and deletes it at the end, so the second
        // pass does not meet the first one's panel on the form.
        auto* panel = new TSelfPaintedPanel(form);
        panel->PaintsBody = paints;
        panel->SetColor(0x0000A0);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 200, 100);
        auto* child = new vcl::TPanel(form);
        child->SetParent(panel);
        child->SetBounds(20, 30, 60, 20);
        forms.Pump();
        auto bmp = Paper(60, 20);
        vcl::TCanvas* c = bmp->Canvas();
        // Magenta plays the old content. It differs from both the body colour and the panel's own
        // colour, so leftovers are easy to count.
        c->Brush()->SetColor(0xFF00FF);
        c->FillRect(TRect(0, 0, 60, 20));
        FillParentPicture(child, c->Handle(), TRect(0, 0, 60, 20));
        // A stale pixel also counts as other. The separate count tells old content showing through
        // from a wrong new colour.
        int stale = 0, other = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x) {
                const TColor p = c->Pixels(x, y);
                stale += p == 0xFF00FF;
                other += p != (paints ? TSelfPaintedPanel::Body : TColor(0x0000A0));
            }
        EXPECT_EQ(stale, 0);
        EXPECT_EQ(other, 0);
        delete panel;
    }
}

TEST_F(SkinPaint, FocusRectangleInvertsADottedFrameWhateverTheCanvasColours) {
    auto bmp = Paper(8, 8);
    vcl::TCanvas* c = bmp->Canvas();
    c->Font()->SetColor(kRed);
    // Sets text and background colours that would tint a dotted pattern drawn with them. The check
    // for an exact inversion fails if they are still in effect during the drawing.
    SetTextColor(c->Handle(), 0x00FF00);
    SetBkColor(c->Handle(), 0x0000FF);
    DrawFocusRectangle(c, TRect(0, 0, 8, 8));
    // The dots are exclusive-or with white, on alternate pixels: (0, 0) is inverted, its neighbour
    // (1, 0) is not, and the inside is left alone.
    EXPECT_EQ(c->Pixels(0, 0), kPaper ^ 0xFFFFFF);
    EXPECT_EQ(c->Pixels(1, 0), kPaper);
    EXPECT_EQ(c->Pixels(3, 3), kPaper);
    EXPECT_EQ(c->Font()->Color(), kRed);
    // Inverting twice gives the first value back, so a second call with the same rectangle removes
    // the frame. This works only if both calls hit the same pixels.
    DrawFocusRectangle(c, TRect(0, 0, 8, 8));
    EXPECT_EQ(c->Pixels(0, 0), kPaper);
}
