// The skin's text colours, marks and theme-element map, and the shared button, edit-frame and
// list-item faces, under each of the four skin types.
#include "skins/SkSkinsFaces.h"
#include "skins/SkSkinsPaint.h"

#include "tests/components/Paper.h"
#include "tests/support/windows/FormHarness.h"
#include "vcl/ExtCtrls.h"
#include "tests/support/windows/HeadlessApp.h"
#include "vcl/Themes.h"

#include <gtest/gtest.h>

#include <QDir>

#include <string>
#include <vector>

using namespace skins;
using components_test::kPaper;
using components_test::Paper;
using vcl::clNone;
using vcl::TRect;
using vcl::TThemedElementDetails;

namespace {

// Checks which colours, theme elements and pixels the skin code gives under each skin type, mostly
// by painting on a small bitmap and reading single pixels back. Use puts the shared manager, theme
// switch and style into one known state, and has to come before a theme element is looked up,
// since El asks whichever style is active. FacesSkin gives its categories strong, different
// colours, so a pixel tells which of them was painted. Where a theme or style decides the look,
// the expected picture is drawn directly from its element and compared pixel by pixel. Colours are
// 0xBBGGRR.
constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kYellow = 0x00FFFF, kTeal = 0x808000;

// A skin with a few telling categories.
class FacesSkin : public TSkSkinOptions {
public:
    // What is left unset matters as much as what is set: the colour tests rely on states without a
    // text colour falling back to system colours, and the button has only a pushed body.
    void FillOptions() override {
        SetSkinName(QStringLiteral("Faces test"));
        Options(skncDock)->SetTextColor(kTeal);
        Options(skncToolbarItem, sknsNormal)->SetTextColor(kYellow);
        Options(skncCheckBox, sknsNormal)->Body()->Fill(0, kRed, clNone, clNone, clNone);
        Options(skncCheckBox, sknsNormal)->SetTextColor(kBlue);
        // Kind 1: from the top down.
        Options(skncCheckBox, sknsHotTrack)->Body()->Fill(1, kRed, kBlue, clNone, clNone);
        Options(skncRadioButton, sknsNormal)->Body()->Fill(0, kRed, clNone, clNone, clNone);
        // The radio button gets a border colour of its own so that its green outline can be told
        // from the red body and the blue dot.
        Options(skncRadioButton, sknsNormal)->Borders()->Fill(0, kGreen, clNone, clNone, clNone);
        Options(skncRadioButton, sknsNormal)->SetTextColor(kBlue);
        Options(skncButton, sknsPushed)->Body()->Fill(0, kBlue, clNone, clNone, clNone);
        Options(skncEditFrame, sknsNormal)->Body()->Fill(0, kRed, clNone, clNone, clNone);
        Options(skncEditFrame, sknsDisabled)->Body()->Fill(0, kGreen, clNone, clNone, clNone);
        Options(skncEditFrame, sknsHotTrack)->Body()->Fill(0, kYellow, clNone, clNone, clNone);
        Options(skncListItem, sknsChecked)->Body()->Fill(0, kRed, clNone, clNone, clNone);
        Options(skncListItem, sknsChecked)->Borders()->Fill(1, kGreen, kGreen, clNone, clNone);
        // Only the checked state gets a text colour. The checked and hot state stays without one,
        // and the text colour test expects clBtnText there.
        Options(skncListItem, sknsChecked)->SetTextColor(kBlue);
        // Kind 1: from the top down.
        Options(skncListItem, sknsCheckedAndHotTrack)->Body()->Fill(1, kRed, kBlue, clNone, clNone);
    }
};

// Works on the global skin manager, so skin, theme and style carry over from test to test unless
// they are put back.
class Faces : public ::testing::Test {
protected:
    void SetUp() override {
        manager = GetSkinManager();
        // The global list may still hold this name from an earlier test. A duplicate is refused
        // with -1 and the first entry stays, so the result can be ignored.
        manager->SkinsList()->AddSkin(QStringLiteral("Faces test"), TSkSkinOptions::ClassOf<FacesSkin>());
    }
    void TearDown() override {
        manager->SetToDefaultSkin();
        TwSetThemeActive(FALSE);
        vcl::TStyleManager::SetStyle(vcl::TStyleManager::SystemStyle());
    }
    // Goes back to the plain look first, so nothing from an earlier call remains, then switches on
    // just what the wanted type needs. The manager's own answer at the end confirms the state.
    void Use(TSkSkinType Type) {
        manager->SetToDefaultSkin();
        vcl::TStyleManager::SetStyle(vcl::TStyleManager::SystemStyle());
        TwSetThemeActive(Type == sknWindows);
        if (Type == sknSkin) manager->SetSkin(QStringLiteral("Faces test"));
        if (Type == sknDelphiStyle) {
            const QString styles = qEnvironmentVariable("TW_SOURCE_DIR") + QStringLiteral("/data/styles");
            auto* style = vcl::TStyleManager::Style(QStringLiteral("Carbon"));
            // A loaded style stays registered for the rest of the run, so the file is read only if
            // the name is not known yet.
            if (!style) style = vcl::TStyleManager::LoadFromFile(QDir(styles).filePath(QStringLiteral("Carbon.vsf")));
            ASSERT_NE(style, nullptr) << "the shipped style Carbon is missing under " << styles.toStdString();
            vcl::TStyleManager::SetStyle(style);
        }
        ASSERT_EQ(manager->GetSkinType(), Type);
    }
    TSkSkinOptions* Skin() { return GetCurrentSkin(); }
    // System colours such as clBtnFace are codes, while a pixel holds a plain colour; they must be
    // resolved before the two can be compared.
    static TColor Rgb(TColor C) { return vcl::ColorToRGB(C); }
    template <class E> static TThemedElementDetails El(E Detail) { return vcl::StyleServices()->GetElementDetails(Detail); }
    // The loops run over A's size, so both bitmaps must have the same dimensions. It stops at the
    // first pixel that differs.
    static bool Same(vcl::TBitmap* A, vcl::TBitmap* B) {
        for (int y = 0; y < A->Height(); ++y)
            for (int x = 0; x < A->Width(); ++x)
                if (A->Canvas()->Pixels(x, y) != B->Canvas()->Pixels(x, y)) return false;
        return true;
    }
    // The element's text colour, or the given start colour when the style has none.
    template <class E> static TColor ElementText(E Detail, TColor Start) {
        TColor c = Start;
        vcl::StyleServices()->GetElementColor(El(Detail), vcl::ecTextColor, c);
        return c;
    }

    testing_support::HeadlessApp app;
    TSkSkinManager* manager = nullptr;
};

} // namespace

// ---- the theme-element map ----

TEST_F(Faces, ComponentsMapToTheirThemeElementsFirstMatchingConditionFirst) {
    Use(sknWindows);
    struct Case {
        TSkSkinComponentsType component;
        bool E, P, H, C, F, D, G;
        TThemedElementDetails expected;
    };
    // Rows with several flags set show which condition wins. For skncToolbarItem, 1 1 1 1 gives
    // the pressed element, 1 0 1 1 the checked hot one and 1 0 0 1 the plain checked one.
    const Case cases[] = {
        {skncDock, 1, 0, 0, 0, 0, 0, 0, El(vcl::trRebarDontCare)},
        {skncDockablePanel, 1, 0, 0, 0, 0, 0, 0, El(vcl::tcpBackground)},
        {skncDockablePanelTitleBar, 1, 0, 0, 0, 0, 0, 0, El(vcl::tcpThemedHeader)},
        {skncGutter, 1, 0, 0, 0, 0, 0, 0, El(vcl::tmPopupGutter)},
        {skncStatusBar, 1, 0, 0, 0, 0, 0, 0, El(vcl::tsStatusRoot)},
        {skncStatusBarGrip, 1, 0, 0, 0, 0, 0, 0, El(vcl::tsGripper)},
        {skncToolbar, 1, 0, 0, 0, 0, 0, 0, El(vcl::trBand)},
        {skncPanel, 0, 0, 0, 0, 0, 0, 0, El(vcl::tbGroupBoxDisabled)},
        {skncSeparator, 1, 0, 0, 0, 0, 0, 0, El(vcl::ttbSeparatorNormal)},
        {skncSeparator, 0, 0, 0, 0, 0, 0, 0, El(vcl::ttbSeparatorVertNormal)},
        {skncToolbarGrip, 1, 0, 0, 0, 0, 0, 0, El(vcl::trGripperVert)},
        {skncToolbarGrip, 0, 0, 0, 0, 0, 0, 0, El(vcl::trGripper)},
        {skncWindowTitleBar, 0, 0, 0, 0, 0, 0, 0, El(vcl::twSmallCaptionInactive)},
        {skncMenuBarItem, 1, 1, 1, 0, 0, 0, 0, El(vcl::tmMenuBarItemPushed)},
        {skncMenuBarItem, 1, 0, 1, 0, 0, 0, 0, El(vcl::tmMenuBarItemHot)},
        {skncMenuItem, 0, 0, 1, 0, 0, 0, 0, El(vcl::tmPopupItemDisabledHot)},
        {skncMenuItem, 0, 0, 0, 0, 0, 0, 0, El(vcl::tmPopupItemDisabled)},
        {skncMenuItem, 1, 0, 1, 0, 0, 0, 0, El(vcl::tmPopupItemHot)},
        {skncToolbarItem, 1, 1, 1, 1, 0, 0, 0, El(vcl::ttbButtonPressed)},
        {skncToolbarItem, 1, 0, 1, 1, 0, 0, 0, El(vcl::ttbButtonCheckedHot)},
        {skncToolbarItem, 1, 0, 0, 1, 0, 0, 0, El(vcl::ttbButtonChecked)},
        {skncButton, 1, 0, 0, 1, 0, 0, 0, El(vcl::tbPushButtonPressed)},
        {skncButton, 1, 0, 0, 0, 1, 0, 0, El(vcl::tbPushButtonDefaulted)},
        {skncButton, 1, 0, 1, 0, 1, 0, 0, El(vcl::tbPushButtonHot)},
        {skncEditButton, 0, 1, 1, 0, 0, 0, 0, El(vcl::tbPushButtonDisabled)},
        {skncCheckBox, 1, 0, 1, 1, 0, 0, 1, El(vcl::tbCheckBoxMixedHot)},
        {skncCheckBox, 1, 1, 0, 1, 0, 0, 0, El(vcl::tbCheckBoxCheckedPressed)},
        {skncCheckBox, 0, 0, 0, 0, 0, 0, 0, El(vcl::tbCheckBoxUncheckedDisabled)},
        {skncLabel, 1, 0, 1, 0, 0, 0, 0, El(vcl::tbCheckBoxUncheckedNormal)},
        {skncRadioButton, 1, 0, 1, 1, 0, 0, 0, El(vcl::tbRadioButtonCheckedHot)},
        {skncRadioButton, 0, 1, 0, 0, 0, 0, 0, El(vcl::tbRadioButtonUncheckedDisabled)},
        {skncTab, 1, 0, 1, 1, 0, 0, 0, El(vcl::ttTabItemSelected)},
        {skncTab, 1, 0, 1, 0, 0, 0, 0, El(vcl::ttTabItemHot)},
    };
    for (const Case& c : cases) {
        TThemedElementDetails d;
        // Fatal, because without an element there would be nothing meaningful in d to compare.
        ASSERT_TRUE(Skin()->GetThemedElementDetails(c.component, c.E, c.P, c.H, c.C, c.F, c.D, c.G, d)) << c.component;
        EXPECT_EQ(d, c.expected) << "component " << c.component << " E" << c.E << " P" << c.P << " H" << c.H
                                 << " C" << c.C;
    }
    // The components in this list have no theme element, so the lookup must answer false. The
    // value already in d plays no part in that check.
    TThemedElementDetails d = El(vcl::ttbButtonHot);
    for (auto c : {skncMenuBar, skncOpenToolbarItem, skncSplitter, skncTabBackground, skncTabToolbar, skncWindow,
                   skncEditFrame, skncHeader, skncListItem, skncProgressBar, skncTrackBar, skncTrackBarButton})
        EXPECT_FALSE(Skin()->GetThemedElementDetails(c, sknsNormal, d)) << c;
    // The state form: CheckedAndHotTrack is hot and checked.
    ASSERT_TRUE(Skin()->GetThemedElementDetails(skncToolbarItem, sknsCheckedAndHotTrack, d));
    EXPECT_EQ(d, El(vcl::ttbButtonCheckedHot));
}

TEST_F(Faces, AnEditFrameNeedsAnEditWithItsWindow) {
    // Neither a null control nor one without a window handle can be painted; both calls must
    // simply return.
    PaintEditFrameNC(nullptr, true, false);
    vcl::TPanel loose(nullptr);
    PaintEditFrameNC(&loose, true, false);
    EXPECT_FALSE(loose.HandleAllocated()); // painting makes no window
}

TEST_F(Faces, UnderAStyleTheDockAndTitleBarTakeTheStylesElements) {
    Use(sknDelphiStyle);
    TThemedElementDetails d;
    ASSERT_TRUE(Skin()->GetThemedElementDetails(skncDock, sknsNormal, d));
    // Under the system theme the same component maps to trRebarDontCare, so this shows that a
    // style has its own branch in the map.
    EXPECT_EQ(d, El(vcl::ttbToolBarDontCare));
    ASSERT_TRUE(Skin()->GetThemedElementDetails(skncWindowTitleBar, sknsNormal, d));
    EXPECT_EQ(d, El(vcl::twCaptionActive));
}

// ---- text colours ----

TEST_F(Faces, TextColoursUnderTheSkin) {
    Use(sknSkin);
    struct Case {
        TSkSkinComponentsType component;
        TSkSkinStatesType state;
        TColor expected;
    };
    // Three outcomes are mixed here: a colour the skin sets, a system colour where the skin leaves
    // a valid state unset, and clNone where the component does not have that state. The toolbar
    // item shows the first two: yellow when normal, clMenuText when hot.
    const Case cases[] = {
        {skncDock, sknsNormal, kTeal},
        {skncDock, sknsHotTrack, clNone},              // not a state of the dock
        {skncEditFrame, sknsPushed, clNone},
        {skncToolbarItem, sknsNormal, kYellow},
        {skncToolbarItem, sknsHotTrack, vcl::clMenuText},
        {skncToolbarItem, sknsDisabled, vcl::clGrayText},
        {skncStatusBar, sknsNormal, kYellow},          // the toolbar item's
        {skncWindowTitleBar, sknsNormal, kYellow},
        {skncTabToolbar, sknsNormal, kYellow},
        {skncMenuItem, sknsHotTrack, vcl::clMenuText},
        {skncMenuBarItem, sknsDisabled, vcl::clGrayText},
        {skncButton, sknsPushed, vcl::clBtnText},
        {skncListItem, sknsCheckedAndHotTrack, vcl::clBtnText},
        {skncListItem, sknsChecked, kBlue},
        {skncPanel, sknsNormal, vcl::clBtnText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Skin()->GetTextColor(c.component, c.state), c.expected) << c.component << "/" << c.state;
}

TEST_F(Faces, TextColoursOfTheClassicLook) {
    Use(sknNone);
    struct Case {
        TSkSkinComponentsType component;
        TSkSkinStatesType state;
        TColor expected;
    };
    // A hot item in a menu lies on the highlight and takes its text colour, while a hot item on
    // the menu bar keeps clMenuText. For list items only being checked brings the highlight
    // colour, not being hot.
    const Case cases[] = {
        {skncDock, sknsHotTrack, vcl::clBtnText},
        {skncMenuItem, sknsChecked, vcl::clMenuText},
        {skncMenuItem, sknsHotTrack, vcl::clHighlightText},
        {skncMenuItem, sknsCheckedAndHotTrack, vcl::clHighlightText},
        {skncMenuItem, sknsDisabled, vcl::clGrayText},
        {skncMenuBarItem, sknsHotTrack, vcl::clMenuText},
        {skncToolbarItem, sknsPushed, vcl::clMenuText},
        {skncButton, sknsDisabled, vcl::clGrayText},
        {skncTabToolbar, sknsHotTrack, vcl::clBtnText},
        {skncStatusBar, sknsNormal, vcl::clBtnText},
        {skncListItem, sknsChecked, vcl::clHighlightText},
        {skncListItem, sknsHotTrack, vcl::clBtnText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Skin()->GetTextColor(c.component, c.state), c.expected) << c.component << "/" << c.state;
}

TEST_F(Faces, TextColoursUnderTheSystemThemeComeFromTheElements) {
    Use(sknWindows);
    EXPECT_EQ(Skin()->GetTextColor(skncDock, sknsHotTrack), vcl::clBtnText);
    EXPECT_EQ(Skin()->GetTextColor(skncToolbarItem, sknsHotTrack), vcl::clMenuText);
    EXPECT_EQ(Skin()->GetTextColor(skncListItem, sknsCheckedAndHotTrack), vcl::clHighlightText);
    // The second argument of ElementText is the fallback when the element has no colour of its
    // own: clGrayText for the disabled button, clBtnText for the others.
    EXPECT_EQ(Skin()->GetTextColor(skncButton, sknsDisabled), ElementText(vcl::tbPushButtonDisabled, vcl::clGrayText));
    EXPECT_EQ(Skin()->GetTextColor(skncMenuItem, sknsHotTrack), ElementText(vcl::tmPopupItemHot, vcl::clBtnText));
    EXPECT_EQ(Skin()->GetTextColor(skncStatusBar, sknsNormal), ElementText(vcl::tsPane, vcl::clBtnText));
    // The tab toolbar has no source of its own here and must give the same colour as the tab in
    // the same state.
    EXPECT_EQ(Skin()->GetTextColor(skncTabToolbar, sknsHotTrack), Skin()->GetTextColor(skncTab, sknsHotTrack));
    EXPECT_EQ(Skin()->GetTextColor(skncTab, sknsHotTrack), ElementText(vcl::ttTabItemHot, vcl::clBtnText));
}

TEST_F(Faces, TextColoursUnderAStyleUseItsFontColours) {
    Use(sknDelphiStyle);
    auto* style = vcl::StyleServices();
    // List items take the style's font colours directly, whereas toolbar and menu items below go
    // through their theme elements.
    EXPECT_EQ(Skin()->GetTextColor(skncListItem, sknsChecked), style->GetStyleFontColor(vcl::sfListItemTextSelected));
    EXPECT_EQ(Skin()->GetTextColor(skncListItem, sknsNormal), style->GetStyleFontColor(vcl::sfListItemTextNormal));
    EXPECT_EQ(Skin()->GetTextColor(skncToolbarItem, sknsHotTrack), ElementText(vcl::ttbButtonHot, vcl::clBtnText));
    EXPECT_EQ(Skin()->GetTextColor(skncMenuItem, sknsHotTrack), ElementText(vcl::tmPopupItemHot, vcl::clBtnText));
    EXPECT_EQ(Skin()->GetTextColor(skncMenuBarItem, sknsNormal), ElementText(vcl::tmMenuBarItemNormal, vcl::clBtnText));
}

// ---- marks ----

TEST_F(Faces, CheckBoxMarkOverTheCheckBoxBackground) {
    Use(sknSkin);
    const TRect r(0, 0, 16, 16);
    struct Case {
        bool checked, grayed;
        // Each point is listed with its expected colour: red where the box's body shows, blue
        // where the mark covers it. The grayed mark fills 3 to 12 both ways, so (2, 2) and (13,
        // 13) are still body.
        std::vector<std::pair<vcl::TPoint, TColor>> pixels;
    };
    // The mark's centre is (7, 9).
    const Case cases[] = {
        {false, false, {{{0, 0}, kRed}, {{6, 9}, kRed}, {{9, 8}, kRed}, {{3, 3}, kRed}}},
        {true, false, {{{0, 0}, kRed}, {{6, 9}, kBlue}, {{9, 8}, kBlue}, {{3, 3}, kRed}}},
        {false, true, {{{2, 2}, kRed}, {{3, 3}, kBlue}, {{12, 12}, kBlue}, {{13, 13}, kRed}}},
    };
    for (const Case& c : cases) {
        auto bmp = Paper(16, 16);
        // The mark is drawn in another colour, so the teal pen checked at the end of the loop
        // shows that the canvas gets its pen back.
        bmp->Canvas()->Pen()->SetColor(kTeal);
        Skin()->PaintMenuCheckMark(bmp->Canvas(), r, c.checked, c.grayed, false, sknsNormal);
        for (auto [p, color] : c.pixels)
            EXPECT_EQ(bmp->Canvas()->Pixels(p.X, p.Y), color) << c.checked << c.grayed << " at " << p.X << "," << p.Y;
        EXPECT_EQ(bmp->Canvas()->Pen()->Color(), kTeal);
    }
}

TEST_F(Faces, MenuCheckMarkIsTheSmallTickInMenuText) {
    Use(sknNone);
    auto bmp = Paper(16, 16);
    Skin()->PaintMenuCheckMark(bmp->Canvas(), TRect(0, 0, 16, 16), true, false, true, sknsNormal);
    // Tick points (4,7) (6,9) (10,5) (10,6) (6,10) (4,8) around the centre (7, 9).
    EXPECT_EQ(bmp->Canvas()->Pixels(6, 9), Rgb(vcl::clMenuText));
    // The lower edge runs from (10, 6) to (6, 10) and passes through (8, 8).
    EXPECT_EQ(bmp->Canvas()->Pixels(8, 8), Rgb(vcl::clMenuText));
    EXPECT_EQ(bmp->Canvas()->Pixels(4, 8), Rgb(vcl::clMenuText));   // its left end, and nothing past its right end
    // The tick reaches no further right than x = 10, so 11 must be blank; (7, 5) lies above the
    // upper edge, which crosses that column at y = 8.
    EXPECT_EQ(bmp->Canvas()->Pixels(11, 5), kPaper);
    EXPECT_EQ(bmp->Canvas()->Pixels(1, 1), kPaper);
    EXPECT_EQ(bmp->Canvas()->Pixels(7, 5), kPaper);
}

TEST_F(Faces, RadioBoxBodyIsClippedToItsRoundOutline) {
    Use(sknSkin);
    for (bool checked : {false, true}) {
        auto bmp = Paper(17, 17);
        // GetClipRgn needs an existing region to write into. It returns 0 when the canvas has no
        // clip and 1 when it has one, and that answer is compared again after painting.
        HRGN before = CreateRectRgn(0, 0, 0, 0);
        const int hadClip = GetClipRgn(bmp->Canvas()->Handle(), before);
        Skin()->PaintMenuRadioMark(bmp->Canvas(), TRect(0, 0, 17, 17), checked, false, sknsNormal);
        // The 13 x 13 box starts at (2, 2).
        EXPECT_EQ(bmp->Canvas()->Pixels(2, 2), kPaper);      // a cut corner
        // Two pixels of margin on each side of 17 leave the box on 2 to 14, so this is the corner
        // opposite (2, 2).
        EXPECT_EQ(bmp->Canvas()->Pixels(14, 14), kPaper);
        EXPECT_EQ(bmp->Canvas()->Pixels(5, 5), kRed);
        EXPECT_EQ(bmp->Canvas()->Pixels(2, 8), kGreen);      // the outline's left side
        EXPECT_EQ(bmp->Canvas()->Pixels(8, 2), kGreen);
        // The box's centre is 2 + 6 = 8. Blue is the radio button's text colour, used for the dot;
        // unchecked, the red body shows there.
        EXPECT_EQ(bmp->Canvas()->Pixels(8, 8), checked ? kBlue : kRed);
        EXPECT_EQ(bmp->Canvas()->Pixels(8, 10), checked ? kBlue : kRed);   // the dot sits a pixel low
        EXPECT_EQ(bmp->Canvas()->Pixels(8, 5), kRed);

        // Painted through a moved origin the clip moves with the mark.
        auto moved = Paper(20, 20);
        // Clip regions are in device pixels and ignore the window origin, so the painter has to
        // shift the round clip itself. With the origin at -3, logical (0, 0) lands on device (3,
        // 3).
        SetWindowOrgEx(moved->Canvas()->Handle(), -3, -3, nullptr);
        Skin()->PaintMenuRadioMark(moved->Canvas(), TRect(0, 0, 17, 17), checked, false, sknsNormal);
        // The origin goes back before reading, so the points below are the bitmap's own: the box
        // corner (2, 2) is at (5, 5), the body point (5, 5) at (8, 8) and the outline point (2, 8)
        // at (5, 11).
        SetWindowOrgEx(moved->Canvas()->Handle(), 0, 0, nullptr);
        EXPECT_EQ(moved->Canvas()->Pixels(5, 5), kPaper);
        EXPECT_EQ(moved->Canvas()->Pixels(8, 8), kRed);
        EXPECT_EQ(moved->Canvas()->Pixels(5, 11), kGreen);
        // The clip is back: painting reaches the corner again.
        bmp->Canvas()->Brush()->SetColor(kYellow);
        // A clip left behind would keep this fill out of the cut corner, which would then still
        // show the paper.
        bmp->Canvas()->FillRect(TRect(0, 0, 17, 17));
        EXPECT_EQ(bmp->Canvas()->Pixels(2, 2), kYellow);
        EXPECT_EQ(GetClipRgn(bmp->Canvas()->Handle(), before), hadClip);
        DeleteObject(before);
    }
}

TEST_F(Faces, MenuRadioMarkIsARoundDotAtTheExactCentre) {
    Use(sknNone);
    auto bmp = Paper(16, 16);
    Skin()->PaintMenuRadioMark(bmp->Canvas(), TRect(0, 0, 16, 16), true, true, sknsNormal);
    // Centre (8, 8): the round rectangle covers 5 .. 10 both ways.
    for (int x : {5, 8, 10}) EXPECT_EQ(bmp->Canvas()->Pixels(x, 8), Rgb(vcl::clMenuText)) << x;
    EXPECT_EQ(bmp->Canvas()->Pixels(8, 5), Rgb(vcl::clMenuText));
    // The first pixels outside the dot: 4 on the left, 11 on the right and below. The dot is six
    // pixels across, 8 - 3 to 8 + 2.
    EXPECT_EQ(bmp->Canvas()->Pixels(4, 8), kPaper);
    EXPECT_EQ(bmp->Canvas()->Pixels(11, 8), kPaper);
    EXPECT_EQ(bmp->Canvas()->Pixels(8, 11), kPaper);
}

TEST_F(Faces, ThemedMenuMarksDrawTheElementCentred) {
    Use(sknWindows);
    auto bmp = Paper(40, 40);
    Skin()->PaintMenuCheckMark(bmp->Canvas(), TRect(0, 0, 40, 40), true, false, true, sknsNormal);
    // Drawn at the element's own size in the middle, nothing around it.
    const int w = GetSystemMetrics(SM_CXMENUCHECK), h = GetSystemMetrics(SM_CYMENUCHECK);
    // The same centring as the expected element position, so each pixel can be sorted into inside
    // or outside the mark.
    const TRect inside = CenteredRect(TRect(0, 0, 40, 40), w, h);
    int outside = 0, drawn = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // A changed pixel adds one to the counter for its side, an untouched one adds nothing.
            const bool changed = bmp->Canvas()->Pixels(x, y) != kPaper;
            (inside.Contains(vcl::TPoint(x, y)) ? drawn : outside) += changed;
        }
    // Without this a mark that drew nothing at all would pass the check for a clean surrounding.
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(Faces, UnderAStyleMarksAreTheElementOfTheirState) {
    Use(sknDelphiStyle);
    const TRect r(0, 0, 24, 24);
    // Draws the expected picture without the mark painter: the element at its own size, centred in
    // the same rectangle.
    auto element = [&](vcl::TThemedMenu Part) {
        auto bmp = Paper(24, 24);
        const TThemedElementDetails d = El(Part);
        const vcl::TSize size = TSkSkinOptions::GetThemedElementSize(bmp->Canvas(), d);
        vcl::StyleServices()->DrawElement(bmp->Canvas()->Handle(), d, CenteredRect(r, size.cx, size.cy));
        return bmp;
    };
    struct Case {
        bool radio;
        vcl::TThemedMenu normal, disabled;
    };
    for (const Case& c : {Case{false, vcl::tmPopupCheckNormal, vcl::tmPopupCheckDisabled},
                          Case{true, vcl::tmPopupBulletNormal, vcl::tmPopupBulletDisabled}}) {
        auto normal = element(c.normal), disabled = element(c.disabled);
        // If the style drew both states alike, a painter that ignored the state would match as
        // well, so the comparison below would say nothing.
        ASSERT_FALSE(Same(normal.get(), disabled.get())) << "the style draws both states alike: " << c.radio;
        for (auto state : {sknsNormal, sknsDisabled}) {
            auto mark = Paper(24, 24);
            if (c.radio)
                Skin()->PaintMenuRadioMark(mark->Canvas(), r, true, false, state);
            else
                Skin()->PaintMenuCheckMark(mark->Canvas(), r, true, false, false, state);
            EXPECT_TRUE(Same(mark.get(), state == sknsDisabled ? disabled.get() : normal.get()))
                << "radio " << c.radio << " state " << state;
        }
    }
}

// ---- faces ----

TEST_F(Faces, ClassicButtonFace) {
    Use(sknNone);
    auto pushed = Paper(20, 12);
    DrawButtonFace(pushed->Canvas(), TRect(0, 0, 20, 12), true, true, false, false, false, false);
    // A pushed button has a flat frame: opposite corners are both in the shadow colour, with no
    // lit edge.
    EXPECT_EQ(pushed->Canvas()->Pixels(0, 0), Rgb(vcl::clBtnShadow));
    EXPECT_EQ(pushed->Canvas()->Pixels(19, 11), Rgb(vcl::clBtnShadow));
    EXPECT_EQ(pushed->Canvas()->Pixels(5, 5), Rgb(vcl::clBtnFace));

    auto focused = Paper(20, 12);
    DrawButtonFace(focused->Canvas(), TRect(0, 0, 20, 12), true, false, false, false, true, false);
    // From the corner inwards: window frame at 0, highlight at 1, focus rectangle at 3 and plain
    // face again at 4.
    EXPECT_EQ(focused->Canvas()->Pixels(0, 0), Rgb(vcl::clWindowFrame));
    EXPECT_EQ(focused->Canvas()->Pixels(1, 1), Rgb(vcl::clBtnHighlight));   // the push-button frame inside
    // A focus rectangle is drawn by inverting what lies under it, so the test asks only that the
    // pixel is no longer the face colour.
    EXPECT_NE(focused->Canvas()->Pixels(3, 3), Rgb(vcl::clBtnFace));        // the focus rectangle
    EXPECT_EQ(focused->Canvas()->Pixels(4, 4), Rgb(vcl::clBtnFace));
}

TEST_F(Faces, SkinnedButtonAndEditFramePaintTheirStatesCategory) {
    Use(sknSkin);
    auto bmp = Paper(20, 12);
    // The button is pushed and hot at once. The blue of the pushed body shows that pushed wins.
    DrawButtonFace(bmp->Canvas(), TRect(0, 0, 20, 12), true, true, true, false, false, false);
    EXPECT_EQ(bmp->Canvas()->Pixels(10, 6), kBlue);
    struct Case {
        bool enabled, hot;
        TColor expected;
    };
    // The last case is disabled and hot together and must give the disabled green, not the hot
    // yellow. The bitmap is reused, as each frame paints over the one before.
    for (const Case& c : {Case{true, false, kRed}, Case{true, true, kYellow}, Case{false, true, kGreen}}) {
        DrawEditFrame(bmp->Canvas(), TRect(0, 0, 20, 12), c.enabled, c.hot);
        EXPECT_EQ(bmp->Canvas()->Pixels(0, 0), c.expected) << c.enabled << c.hot;
    }
}

TEST_F(Faces, ClassicEditFrameSinksWhenHot) {
    Use(sknNone);
    auto bmp = Paper(20, 12);
    DrawEditFrame(bmp->Canvas(), TRect(0, 0, 20, 12), true, true);
    // Shadow at the top left and highlight at the bottom right make the edge look sunken. A ring
    // of face colour follows inside it, and the middle keeps the paper.
    EXPECT_EQ(bmp->Canvas()->Pixels(0, 0), Rgb(vcl::clBtnShadow));
    EXPECT_EQ(bmp->Canvas()->Pixels(19, 11), Rgb(vcl::clBtnHighlight));
    EXPECT_EQ(bmp->Canvas()->Pixels(1, 1), Rgb(vcl::clBtnFace));
    EXPECT_EQ(bmp->Canvas()->Pixels(5, 5), kPaper);
    // Painted over the hot frame, so the cold one has to replace both the shadow and the highlight
    // edge.
    DrawEditFrame(bmp->Canvas(), TRect(0, 0, 20, 12), true, false);
    EXPECT_EQ(bmp->Canvas()->Pixels(0, 0), Rgb(vcl::clBtnFace));
    EXPECT_EQ(bmp->Canvas()->Pixels(19, 11), Rgb(vcl::clBtnFace));
}

TEST_F(Faces, SkinnedListItemFillsThenPaintsTheSelectionAndSetsTheTextColour) {
    Use(sknSkin);
    for (bool square : {false, true}) {
        auto bmp = Paper(20, 12);
        // The brush gives the row its base colour; white is used so that it stands apart from the
        // red and green of the selection.
        bmp->Canvas()->Brush()->SetColor(vcl::clWhite);
        DrawListItemBackground(bmp->Canvas(), TRect(0, 0, 20, 12), true, false, false, square, true);
        EXPECT_EQ(bmp->Canvas()->Font()->Color(), kBlue);
        EXPECT_EQ(bmp->Canvas()->Pixels(5, 5), kRed);
        // A square selection has its green border in the corner itself; otherwise the corner is
        // left out and the white base shows through.
        EXPECT_EQ(bmp->Canvas()->Pixels(0, 0), square ? kGreen : TColor(0xFFFFFF)) << square;
    }
    auto plain = Paper(20, 12);
    plain->Canvas()->Brush()->SetColor(vcl::clWhite);
    DrawListItemBackground(plain->Canvas(), TRect(0, 0, 20, 12), false, false, false, false, true);
    // An unselected row shows just the base fill. FacesSkin has no body for the normal list item
    // that could cover it.
    EXPECT_EQ(plain->Canvas()->Pixels(5, 5), TColor(0xFFFFFF));
}

TEST_F(Faces, GradientBodiesRunDownAsTheSkinDrawsThem) {
    // Neither a list row nor a check box is a vertical bar: the top-down gradient is not turned round.
    Use(sknSkin);
    struct Case {
        const char* what;
        int width, height;
        // A plain function pointer holds only lambdas without captures, so the skin, canvas and
        // rectangle are all passed in.
        void (*paint)(TSkSkinOptions*, vcl::TCanvas*, const TRect&);
    };
    const Case cases[] = {
        {"selected hot list item", 40, 12,
         [](TSkSkinOptions*, vcl::TCanvas* C, const TRect& R) {
             DrawListItemBackground(C, R, true, true, false, false, false);
         }},
        {"hot check box", 16, 16,
         [](TSkSkinOptions* S, vcl::TCanvas* C, const TRect& R) {
             S->PaintMenuCheckMark(C, R, false, false, false, sknsHotTrack);
         }},
    };
    for (const Case& k : cases) {
        auto bmp = Paper(k.width, k.height);
        k.paint(Skin(), bmp->Canvas(), TRect(0, 0, k.width, k.height));
        auto* c = bmp->Canvas();
        const int right = k.width - 1, bottom = k.height - 1;
        EXPECT_EQ(c->Pixels(0, 0), kRed) << k.what;
        EXPECT_EQ(c->Pixels(right, 0), kRed) << k.what;
        // Equal colours at both ends of the bottom row mean the gradient does not run sideways.
        EXPECT_EQ(c->Pixels(0, bottom), c->Pixels(right, bottom)) << k.what;
        EXPECT_NE(c->Pixels(0, bottom), kRed) << k.what;
        const TColor low = c->Pixels(right / 2, bottom), middle = c->Pixels(right / 2, bottom / 2);
        EXPECT_GT(low & 0xFF0000, middle & 0xFF0000) << k.what;   // bluer further down
    }
}

TEST_F(Faces, ClassicListItemSelectedInHighlight) {
    Use(sknNone);
    auto bmp = Paper(20, 12);
    DrawListItemBackground(bmp->Canvas(), TRect(0, 0, 20, 12), true, false, true, false, true);
    // The font keeps the system colour code, so it is compared unresolved, while the pixel below
    // needs Rgb.
    EXPECT_EQ(bmp->Canvas()->Font()->Color(), vcl::clHighlightText);
    EXPECT_EQ(bmp->Canvas()->Pixels(5, 5), Rgb(vcl::clHighlight));
    EXPECT_NE(bmp->Canvas()->Pixels(0, 0), Rgb(vcl::clHighlight));   // the focus rectangle
}

TEST_F(Faces, AStylesListItemTakesItsHighlightOrItsListColour) {
    Use(sknDelphiStyle);
    const TColor highlight = Rgb(TSkSkinOptions::GetThemedSystemColor(vcl::clHighlight));
    const TColor list = Rgb(vcl::StyleServices()->GetStyleColor(vcl::scListBox));
    // The canvas brush is white, so a white list colour could not show whether the style's colour
    // or the brush filled the row.
    ASSERT_NE(list, TColor(0xFFFFFF)) << "the style's list is as white as the brush: nothing to tell apart";
    for (bool selected : {true, false}) {
        auto bmp = Paper(20, 12);
        bmp->Canvas()->Brush()->SetColor(vcl::clWhite);
        DrawListItemBackground(bmp->Canvas(), TRect(0, 0, 20, 12), selected, false, false, false, true);
        EXPECT_EQ(bmp->Canvas()->Pixels(5, 5), selected ? highlight : list) << selected;
    }
}

// Does not use the Faces fixture, so it sets the default skin and switches the theme off itself to
// get the classic ring.
TEST(EditFrameNC, TheRingAroundTheEditOnItsWindowDeviceContext) {
    testing_support::FormHarness forms;
    GetSkinManager()->SetToDefaultSkin();
    TwSetThemeActive(FALSE);
    auto* form = forms.Show<vcl::TForm>();
    form->SetColor(kGreen);
    auto* edit = new vcl::TPanel(form);   // any windowed control stands for the edit
    edit->SetParent(form);
    edit->SetBounds(5, 7, 30, 12);
    edit->SetColor(kRed);
    forms.Pump();
    // Grabs the window's picture anew on each call, so every check sees the latest painting. The
    // mask drops the alpha byte.
    auto px = [&](int x, int y) { return TColor(forms.App().Grab(edit->Handle()).pixel(x, y) & 0xFFFFFF); };
    auto rgb = [](TColor c) {   // Grab gives 0xRRGGBB
        const TColor v = vcl::ColorToRGB(c);
        // Swaps the red and blue bytes and leaves green in place: kRed, 0x0000FF, becomes
        // 0xFF0000.
        return TColor(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
    };
    // The inner area is left alone: fill it with a marker first.
    HDC dc = GetWindowDC(edit->Handle());
    RECT all{0, 0, 30, 12};
    HBRUSH blue = CreateSolidBrush(kBlue);
    // The blue covers the whole 30 x 12 window, ring included, so whatever is not blue afterwards
    // was painted by the frame.
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    ReleaseDC(edit->Handle(), dc);

    PaintEditFrameNC(edit, true, false);
    EXPECT_EQ(px(0, 0), rgb(vcl::clBtnShadow));
    EXPECT_EQ(px(29, 11), rgb(vcl::clBtnHighlight));
    EXPECT_EQ(px(1, 1), rgb(vcl::clBtnFace));
    EXPECT_EQ(px(2, 2), rgb(kBlue));
    // The ring is two pixels wide, so the untouched part runs from (2, 2) to (27, 9): 30 - 3 and
    // 12 - 3.
    EXPECT_EQ(px(27, 9), rgb(kBlue));

    // Disabled and hot together: the ring takes the control's own red instead of the sunken edge,
    // and again leaves the middle alone.
    PaintEditFrameNC(edit, false, true);
    EXPECT_EQ(px(0, 0), rgb(kRed));
    EXPECT_EQ(px(1, 10), rgb(kRed));
    EXPECT_EQ(px(2, 2), rgb(kBlue));
}

TEST_F(Faces, ThemedFacesAreTheThemesOwnParts) {
    Use(sknWindows);
    const TRect r(0, 0, 30, 14);
    auto face = Paper(30, 14), element = Paper(30, 14);
    DrawButtonFace(face->Canvas(), r, true, false, true, false, false, false);
    vcl::StyleServices()->DrawElement(element->Canvas()->Handle(), El(vcl::tbPushButtonHot), r);
    EXPECT_TRUE(Same(face.get(), element.get()));
    // Two blank bitmaps would be equal too, so something must have been drawn.
    EXPECT_NE(face->Canvas()->Pixels(0, 0), kPaper);
    auto byState = Paper(30, 14);
    TSkSkinOptions::PaintThemedElementBackground(byState->Canvas(), r, skncButton, sknsHotTrack);
    // Asking by component and state must lead to the same element as the separate flags of
    // DrawButtonFace.
    EXPECT_TRUE(Same(byState.get(), element.get()));

    auto frame = Paper(30, 14), border = Paper(30, 14);
    // Disabled and hot once more; the expected picture is the disabled border, so hot must not
    // count.
    DrawEditFrame(frame->Canvas(), r, false, true);
    HTHEME combo = OpenThemeData(nullptr, u"COMBOBOX");
    ASSERT_TRUE(combo);
    // The theme call takes a pointer to a plain RECT, so the rectangle is copied into one.
    RECT rc = r;
    DrawThemeBackground(combo, border->Canvas()->Handle(), 4 /* border */, 4 /* disabled */, &rc, nullptr);
    CloseThemeData(combo);
    EXPECT_TRUE(Same(frame.get(), border.get()));
    EXPECT_NE(frame->Canvas()->Pixels(0, 0), kPaper);
}

TEST_F(Faces, RadioBoxOfAnEmptySkinDrawsNoOutlineInAnUnsetColour) {
    Use(sknNone);
    auto bmp = Paper(17, 17);
    // The default skin sets no colours for the radio box, so body and outline must both be left
    // out and all 289 pixels stay paper.
    Skin()->PaintMenuRadioMark(bmp->Canvas(), TRect(0, 0, 17, 17), false, false, sknsNormal);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) ASSERT_EQ(bmp->Canvas()->Pixels(x, y), kPaper) << x << "," << y;
}
