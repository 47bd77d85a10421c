// What one item paint knows (state, split halves, sunken caption) per skin type, which skin entries the
// item backgrounds take, and the viewers' measuring and painting: owner draw, sizes from the font's
// metrics, texts and hints.
#include "tests/skins/SkItemFixture.h"

#include "skins/SkSkinsText.h"
#include "toolbars/BarPopup.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

using namespace skins;
using namespace skins_test;
using vcl::TRect;

namespace {

// ---- the item info ----

struct InfoCase {
    // Also serves as the test's name, so it must be unique and hold letters and digits only.
    const char* name;
    // The inputs. The two capture fields exclude each other in the table: the first means the
    // mouse is over the item while captured, the second means captured with the mouse elsewhere.
    bool enabled, selected, open, mouseOverWithCapture, captureOnly, checked, split, toolbar;
    // The state of the item, or of its left half when it is split, and then the state of the arrow
    // half. Items without a split expect normal for the second one.
    TSkSkinStatesType state, comboState;
    bool pushed;
    // Sunken caption under sknNone, sknWindows, sknSkin.
    bool sunken[3];
};

// Makes a failing case print its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const InfoCase& c) { return os << c.name; }

class ItemInfo : public ItemFixture, public ::testing::WithParamInterface<InfoCase> {};

// Each row is run under three skin types. The state, the pushed flag and the split fields have to
// come out the same in all of them; only the sunken caption may depend on the type.
TEST_P(ItemInfo, FollowsDisabledThenPushedThenCheckedAndHotThenHotThenChecked) {
    const InfoCase& c = GetParam();
    TSkSubmenuItem* item = Add<TSkSubmenuItem>(u"Item");
    item->SetEnabled(c.enabled);
    item->SetChecked(c.checked);
    item->SetDropdownCombo(c.split);
    TTestView* view = View(c.toolbar);
    TSkItemViewer* v = Viewer(view, item);
    // The third argument says whether the mouse is over the item and the fourth whether it is
    // captured. The row captureWithoutMouse passes false and true, which must give hot and not
    // pushed.
    view->Set(c.selected ? v : nullptr, c.open ? v : nullptr, c.mouseOverWithCapture, c.mouseOverWithCapture || c.captureOnly);
    // The order has to match the three values of the sunken field, which are read with the same
    // index.
    const TSkSkinType types[3] = {sknNone, sknWindows, sknSkin};
    for (int t = 0; t < 3; ++t) {
        Use(types[t]);
        TSkMenuItemInfo info;
        // Filled again for each type, since the info is a snapshot that records the skin type in
        // force at the time.
        FillMenuItemInfo(Canvas(), v, info);
        // Adds the index of the skin type to a failure message, as the row name alone does not
        // tell the three passes apart.
        SCOPED_TRACE(t);
        EXPECT_EQ(info.State, c.state);
        EXPECT_EQ(info.ComboState, c.comboState);
        EXPECT_EQ(info.Pushed, c.pushed);
        EXPECT_EQ(info.HasArrow, c.split);
        EXPECT_EQ(info.IsSplit, c.split);
        EXPECT_EQ(info.ToolbarStyle, c.toolbar);
        // Only a toolbar shows a split item as two buttons. In a menu the item still reports
        // IsSplit, but its part stays cpNone.
        EXPECT_EQ(info.ComboPart, c.toolbar && c.split ? cpSplitLeft : cpNone);
        EXPECT_EQ(info.IsSunkenCaption, c.sunken[t]);
        EXPECT_EQ(info.SkinType, types[t]);
        // Menu margins are asked only in menu style.
        EXPECT_EQ(info.MenuMargins.GutterSize > 0, !c.toolbar);
    }
}

// Short names that keep each row of the table below on one line.
constexpr auto N = sknsNormal, D = sknsDisabled, H = sknsHotTrack, P = sknsPushed, C = sknsChecked,
               CH = sknsCheckedAndHotTrack;

// Disabled wins over everything: disabledHotChecked is also pushed and checked, yet its state is
// D. In splitArrowHeld the popup is open, so the arrow half is pushed and the left half only hot.
// In splitWholePushed the mouse holds the button itself and the two states change places. A sunken
// caption needs a pushed or checked item in toolbar style, and never appears under sknSkin.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemInfo,
    ::testing::Values(
        //        name                 en     sel    open   mouse  cap    chk    split  tb     state comb push  sunken
        InfoCase{"normal", true, false, false, false, false, false, false, true, N, N, false, {false, false, false}},
        InfoCase{"disabledHotChecked", false, true, false, true, true, true, false, true, D, N, true, {true, true, false}},
        InfoCase{"hot", true, true, false, false, false, false, false, true, H, N, false, {false, false, false}},
        InfoCase{"checkedHot", true, true, false, false, false, true, false, true, CH, N, false, {true, true, false}},
        InfoCase{"checked", true, false, false, false, false, true, false, true, C, N, false, {true, true, false}},
        InfoCase{"pressedOnToolbar", true, true, false, true, false, false, false, true, P, N, true, {true, true, false}},
        InfoCase{"captureWithoutMouse", true, true, false, false, true, false, false, true, H, N, false, {false, false, false}},
        InfoCase{"mouseAndCaptureInMenu", true, true, false, true, false, false, false, false, H, N, false, {false, false, false}},
        InfoCase{"openInMenu", true, true, true, false, false, false, false, false, P, N, true, {false, false, false}},
        InfoCase{"splitArrowHeld", true, true, true, false, false, false, true, true, H, P, false, {false, false, false}},
        InfoCase{"splitWholePushed", true, true, false, true, false, false, true, true, P, H, true, {true, true, false}},
        InfoCase{"splitCheckedHot", true, true, false, false, false, true, true, true, CH, H, false, {true, true, false}},
        InfoCase{"splitChecked", true, false, false, false, false, true, true, true, C, N, false, {true, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// This test shares the fixture class but is not parameterized, so GetParam must not be called in
// it.
TEST_F(ItemInfo, SunkenCaptionOnTheMenuBarOnlyUnderTheClassicLook) {
    TSkItem* item = Add(u"File");
    item->SetChecked(true);
    TTestView* view = View(true, true);
    TSkMenuItemInfo info;
    // On a plain toolbar the checked row above is sunken under this type. On the menu bar the same
    // checked item is not, so the bar has to be part of the decision.
    Use(sknWindows);
    FillMenuItemInfo(Canvas(), Viewer(view, item), info);
    EXPECT_TRUE(info.IsOnMenuBar);
    EXPECT_FALSE(info.IsSunkenCaption);
    Use(sknNone);
    FillMenuItemInfo(Canvas(), Viewer(view, item), info);
    EXPECT_TRUE(info.IsSunkenCaption);
}

TEST_F(ItemInfo, ClicksTransparentItemsPaintAsNormalAndLabelsKeepTheMenuOpen) {
    auto* label = Add<TSkCustomLabelItem>(u"Label");
    TTestView* view = View(false);
    TSkItemViewer* v = Viewer(view, label);
    // Selected, with mouse and capture: an ordinary menu item in this position is reported as hot.
    // The label keeps the HotTrack flag but its state stays normal, so drawing code has to use
    // State and not the flag.
    view->Set(v, nullptr, true, true);
    TSkMenuItemInfo info;
    FillMenuItemInfo(Canvas(), v, info);
    EXPECT_TRUE(info.HotTrack);
    EXPECT_EQ(info.State, sknsNormal);
    // A false result is what keeps the menu open after a click on the label.
    EXPECT_FALSE(v->PerformExecute());
}

// ---- the item backgrounds, through the recording skin ----

struct Draw : ItemFixture {
    // The recording skin notes every background it is asked to draw, and it takes part only while
    // the skin type is sknSkin.
    void SetUp() override {
        ItemFixture::SetUp();
        Use(sknSkin);
    }
    // Paints the item's viewer in the view as the view would, at (0, 0) with its measured size.
    TRect PaintItem(TBarView* View, TBarCustomItem* Item, int Width = 0, int Height = 0) {
        TSkItemViewer* v = Viewer(View, Item);
        int w, h;
        // Measuring always runs, and a Width or Height other than zero then replaces the measured
        // side.
        v->MeasureSize(Canvas(), w, h);
        if (Width) w = Width;
        if (Height) h = Height;
        // Emptied after the measuring and just before the paint, so the log describes this one
        // paint. Counts therefore do not add up over several calls.
        TRecordingSkin::Log().clear();
        // Whether the item is drawn as selected is read from the view, so a test has to call Set
        // on the view before it calls PaintItem.
        v->Paint(Canvas(), TRect(0, 0, w, h), View->Selected() == v, false, false);
        return TRect(0, 0, w, h);
    }
};

// One and the same item is shown in three kinds of view. The entry must be chosen by the view that
// paints, not by the item.
TEST_F(Draw, EachBarTakesItsOwnComponentEntry) {
    TSkSubmenuItem* file = Add<TSkSubmenuItem>(u"&File");
    TTestView* menuBar = View(true, true);
    menuBar->Set(Viewer(menuBar, file), nullptr, false, false);
    const TRect r = PaintItem(menuBar, file);
    ASSERT_EQ(TRecordingSkin::Count(skncMenuBarItem), 1);
    EXPECT_EQ(TRecordingSkin::Last(skncMenuBarItem).State, sknsHotTrack);
    EXPECT_EQ(TRecordingSkin::Last(skncMenuBarItem).Rect, r);

    TTestView* toolbar = View(true);
    toolbar->Set(Viewer(toolbar, file), nullptr, false, false);
    PaintItem(toolbar, file);
    // The log was emptied by PaintItem, so zero here means that this toolbar paint did not touch
    // the menu bar's entry.
    EXPECT_EQ(TRecordingSkin::Count(skncMenuBarItem), 0);
    EXPECT_EQ(TRecordingSkin::Last(skncToolbarItem).State, sknsHotTrack);

    TTestView* popup = View(false);
    popup->Set(Viewer(popup, file), nullptr, false, false);
    const TRect m = PaintItem(popup, file);
    EXPECT_EQ(TRecordingSkin::Count(skncToolbarItem), 0);
    EXPECT_EQ(TRecordingSkin::Last(skncMenuItem).State, sknsHotTrack);
    // The highlight covers the whole row; the body colour shows inside it.
    EXPECT_EQ(TRecordingSkin::Last(skncMenuItem).Rect, m);
    // A TColor holds red in its lowest byte. The mask 0xFFFF00 leaves that byte out, so only blue
    // and green are compared.
    EXPECT_EQ(At(m.Width() / 2, m.Height() / 2) & 0xFFFF00,
              vcl::ColorToRGB(TRecordingSkin::BodyColor(skncMenuItem, sknsHotTrack)) & 0xFFFF00);
}

TEST_F(Draw, SplitLeftHalfIsTwoPixelsWiderAndMeetsTheArrowSquare) {
    TSkSubmenuItem* split = Add<TSkSubmenuItem>(u"Split");
    split->SetDropdownCombo(true);
    TTestView* toolbar = View(true);
    TSkItemViewer* v = Viewer(toolbar, split);
    // Selected, with mouse and capture but no open popup, which is the case splitWholePushed
    // above: the left half is pushed and the arrow half hot.
    toolbar->Set(v, nullptr, true, true);   // the whole button is pushed
    const TRect r = PaintItem(toolbar, split);
    int dd, margin, splitSize;
    GetCurrentSkin()->GetDropDownArrowSize(dd, margin, splitSize);
    const auto& log = TRecordingSkin::Log();
    // An ASSERT, because the checks below read both entries. The left half has to come first, as
    // the arrow half is painted over the pixels they share.
    ASSERT_EQ(log.size(), 2u);
    // With a button 60 wide and an arrow part of 12, the left half runs from 0 to 50 and the right
    // one from 48 to 60. The halves overlap by two pixels, and each is told to treat its side
    // towards the other specially: right for the left half, left for the right one.
    EXPECT_EQ(log[0].Rect, TRect(0, 0, r.Right - splitSize + 2, r.Bottom));
    EXPECT_EQ(log[0].Forced, vcl::TAnchors{vcl::akRight});
    EXPECT_EQ(log[0].State, sknsPushed);
    EXPECT_EQ(log[1].Rect, TRect(r.Right - splitSize, 0, r.Right, r.Bottom));
    EXPECT_EQ(log[1].Forced, vcl::TAnchors{vcl::akLeft});
    EXPECT_EQ(log[1].State, sknsHotTrack);
}

TEST_F(Draw, OpenItemWithOfficePopupIsOnePieceReachingTwoPixelsDown) {
    // The merged look depends on this skin setting. Without it the rest of the test would check a
    // different way of drawing.
    ASSERT_TRUE(GetCurrentSkin()->OfficePopup());
    TSkSubmenuItem* split = Add<TSkSubmenuItem>(u"Split");
    split->SetDropdownCombo(true);
    TTestView* toolbar = View(true);
    TSkItemViewer* v = Viewer(toolbar, split);
    // The same viewer is selected and open, with neither mouse nor capture.
    toolbar->Set(v, v, false, false);   // its popup is open
    const TRect r = PaintItem(toolbar, split);
    // One open-item entry over both halves, merging with the popup below.
    const auto& log = TRecordingSkin::Log();
    // Only the first entry is pinned, so further drawing may follow it, as long as none of it uses
    // the ordinary toolbar entry checked at the end.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].Component, skncOpenToolbarItem);
    EXPECT_EQ(log[0].State, sknsNormal);
    // An item 22 pixels high gets a background of 24, which reaches two pixels below the item to
    // join the popup.
    EXPECT_EQ(log[0].Rect, TRect(0, 0, r.Right, r.Bottom + 2));
    EXPECT_EQ(TRecordingSkin::Count(skncToolbarItem), 0);
}

TEST_F(Draw, DisabledHotMenuItemGetsNoHighlightWithOfficeMenu) {
    TSkItem* item = Add(u"Disabled");
    item->SetEnabled(false);
    TTestView* popup = View(false);
    // The disabled item is selected in the popup, which is the only situation in which the two
    // settings differ here.
    popup->Set(Viewer(popup, item), nullptr, false, false);
    PaintItem(popup, item);
    EXPECT_EQ(TRecordingSkin::Count(skncMenuItem), 1);   // highlighted without OfficeMenu
    // Changed between two otherwise equal paints, so the missing highlight can only come from this
    // setting.
    GetCurrentSkin()->SetOfficeMenu(true);
    PaintItem(popup, item);
    EXPECT_EQ(TRecordingSkin::Count(skncMenuItem), 0);
}

TEST_F(Draw, CheckAreaFollowsEachSkinTypesRule) {
    TSkItem* item = Add(u"Checked");
    item->SetChecked(true);
    TTestView* popup = View(false);
    TSkMenuItemInfo info;
    // The skin: an enabled checked item gets the state's entry over the gutter.
    FillMenuItemInfo(Canvas(), Viewer(popup, item), info);
    // Calls the drawing function directly with a fixed row of 120 by 24 instead of painting
    // through the viewer, so the expected positions do not depend on the font.
    DrawMenuItem(Canvas(), TRect(0, 0, 120, 24), info);
    ASSERT_EQ(TRecordingSkin::Count(skncMenuItem), 1);
    EXPECT_EQ(TRecordingSkin::Last(skncMenuItem).State, sknsChecked);
    EXPECT_EQ(TRecordingSkin::Last(skncMenuItem).Rect, TRect(0, 0, info.MenuMargins.GutterSize, 24));
    // Disabled: none under the skin, the checker pattern under the classic look.
    item->SetEnabled(false);
    // Emptied by hand, because this test does not go through PaintItem. The info has to be filled
    // again as well: the old one still says that the item is enabled.
    TRecordingSkin::Log().clear();
    FillMenuItemInfo(Canvas(), Viewer(popup, item), info);
    DrawMenuItem(Canvas(), TRect(0, 0, 120, 24), info);
    EXPECT_TRUE(TRecordingSkin::Log().empty());
    // Under this type no skin entry is used, so the test looks at pixels instead of the log.
    Use(sknNone);
    Clear();
    FillMenuItemInfo(Canvas(), Viewer(popup, item), info);
    DrawMenuItem(Canvas(), TRect(0, 0, 120, 24), info);
    // The checked look: a sunken edge round the gutter, the rest of the row untouched.
    EXPECT_EQ(At(0, 12), vcl::ColorToRGB(vcl::clBtnShadow));
    // Ten pixels to the right of the gutter and halfway down. It is still the white left by Clear,
    // so the checked look must not spread into the caption's part of the row.
    EXPECT_EQ(At(info.MenuMargins.GutterSize + 10, 12), vcl::ColorToRGB(vcl::clWhite));
}

TEST_F(Draw, SplitMenuItemGetsItsLineFourteenPixelsFromTheRight) {
    TSkSubmenuItem* split = Add<TSkSubmenuItem>(u"Split");
    split->SetDropdownCombo(true);
    TTestView* popup = View(false);
    Clear();
    TSkMenuItemInfo info;
    // Nothing is selected, so the row has no highlight that could hide the line.
    FillMenuItemInfo(Canvas(), Viewer(popup, split), info);
    DrawMenuItem(Canvas(), TRect(0, 0, 120, 24), info);
    const TColor line = vcl::ColorToRGB(GetCurrentSkin()->Options(skncMenuItem, sknsNormal)->Borders()->Color1());
    // The row is 120 wide, and 120 - 14 = 106 is the line's column. Column 105 stays white, so the
    // line does not reach further left, and the top row stays white, so it does not run the full
    // height.
    EXPECT_EQ(At(106, 12), line);
    EXPECT_EQ(At(105, 12), vcl::ColorToRGB(vcl::clWhite));
    EXPECT_EQ(At(106, 0), vcl::ColorToRGB(vcl::clWhite));
}

// ---- owner draw ----

TEST_F(Draw, PrePaintHandlerSuppressesTheBackgroundPostPaintOnlyTheArrow) {
    TSkSubmenuItem* item = Add<TSkSubmenuItem>(u"Menu");
    // Gives the item a dropdown arrow without making it a split button, so there is one background
    // and one arrow to tell apart.
    item->SetOptions(bars::TBarItemOptions{bars::tboDropdownArrow});
    TTestView* toolbar = View(true);
    toolbar->Set(Viewer(toolbar, item), nullptr, false, false);
    std::vector<TSkPaintStage> stages;
    // The handler holds this variable by reference. Changing it later moves the veto to the other
    // stage without installing a new handler.
    TSkPaintStage clearAt = pstPrePaint;
    item->OnDrawItem = [&](rtl::TObject*, vcl::TCanvas*, TRect, TSkMenuItemInfo, TSkPaintStage Stage, bool& PaintDefault) {
        stages.push_back(Stage);
        if (Stage == clearAt) PaintDefault = false;
    };
    int dd, margin, splitSize;
    GetCurrentSkin()->GetDropDownArrowSize(dd, margin, splitSize);
    // Finds a pixel inside the arrow from the skin's measures. With a right edge of 60, a margin
    // of 2, an arrow 8 wide and a height of 22, x is 60 - 2 - 4 - 1 = 53 and y is 10, so the pixel
    // read is (53, 11).
    auto arrowPixel = [&](const TRect& r) {
        const int x = r.Right - margin - dd / 2 - 1, y = r.Height() / 2 - 1;
        return At(x, y + 1);
    };
    Clear();
    TRect r = PaintItem(toolbar, item);
    // The second stage is announced even though the first one was refused, so a handler can count
    // on getting both calls.
    EXPECT_EQ(stages, (std::vector<TSkPaintStage>{pstPrePaint, pstPostPaint}));
    EXPECT_EQ(TRecordingSkin::Count(skncToolbarItem), 0);
    const TColor arrowColour = arrowPixel(r);
    // The arrow is there without its background, in the text colour of the hot state, because the
    // item is selected.
    EXPECT_EQ(arrowColour, vcl::ColorToRGB(GetCurrentSkin()->GetTextColor(skncToolbarItem, sknsHotTrack)));

    clearAt = pstPostPaint;
    // Without this the arrow of the first paint could still be on the canvas and be taken for a
    // new one.
    Clear();
    r = PaintItem(toolbar, item);
    EXPECT_EQ(TRecordingSkin::Count(skncToolbarItem), 1);
    EXPECT_NE(arrowPixel(r), arrowColour);
}

TEST_F(Draw, LabelNeverGetsABackgroundWhateverItsHandlerSays) {
    auto* label = Add<TSkCustomLabelItem>(u"Label:");
    // Proves that the handler ran. An empty log alone could also mean that nothing was painted at
    // all.
    bool called = false;
    label->OnDrawItem = [&](rtl::TObject*, vcl::TCanvas*, TRect, TSkMenuItemInfo, TSkPaintStage, bool& PaintDefault) {
        called = true;
        // Asks for the default background outright, which the label has to ignore.
        PaintDefault = true;
    };
    TTestView* popup = View(false);
    popup->Set(Viewer(popup, label), nullptr, false, false);
    PaintItem(popup, label);
    EXPECT_TRUE(called);
    EXPECT_TRUE(TRecordingSkin::Log().empty());
}

// ---- sizes from the font's metrics ----

struct Sizes : ItemFixture {
    // Both values come from the viewer, so they include the effect of the view's style and
    // orientation.
    vcl::TSize Measure(TBarView* V, TBarCustomItem* Item) {
        int w, h;
        Viewer(V, Item)->MeasureSize(Canvas(), w, h);
        return vcl::TSize{w, h};
    }
    // The item's caption measured in the font the viewer paints it in.
    vcl::TSize TextSize(TBarView* V, TBarCustomItem* Item) {
        // Asked in the normal state. Besides measuring, the call sets up the canvas font for the
        // item, so the canvas has changed afterwards.
        return Viewer(V, Item)->GetItemTextInfo(Canvas(), sknsNormal).TextSize;
    }
};

TEST_F(Sizes, MenuItemIsTallEnoughForAnImageAndWiderByItsOwnHeightForTheArrow) {
    // The formula has to hold with and without the skin, as the margins are asked from the skin in
    // force and may differ.
    for (TSkSkinType type : {sknNone, sknSkin}) {
        Use(type);
        TSkItem* item = Add(u"Convert all");
        TTestView* popup = View(false);
        const vcl::TSize size = Measure(popup, item);
        const vcl::TSize text = TextSize(popup, item);
        TSkMenuItemMarginsInfo m;
        GetCurrentSkin()->GetMenuItemMargins(Canvas(), 0, m);
        // 16 is the height of an image. Even with a small font the row must leave room for one
        // between its upper and lower margins.
        EXPECT_GE(size.cy, 16 + m.Margins.Top + m.Margins.Bottom);
        // The width holds the row's own height once, as room for the submenu arrow. Subtracting it
        // leaves the text and the margins: a text of 60 with margins adding up to 38 gives 98, so
        // a row 22 high is 120 wide.
        EXPECT_EQ(size.cx - size.cy, text.cx + m.Margins.Left + m.Margins.Right + m.GutterSize + m.ImageTextSpace +
                                         m.LeftCaptionMargin + m.RightCaptionMargin);
        // A shortcut adds the height, its text and -6.
        item->SetShortCut(vcl::ShortCut('O', vcl::TShiftState{vcl::ssCtrl}));
        const int shortCut = GetTextExtent(Canvas()->Handle(), item->GetShortCutText(), true).cx;
        // The height is added a second time. A row of 120 by 22 with a shortcut text of 40 becomes
        // 120 + 22 + 40 - 6 = 176 wide.
        EXPECT_EQ(Measure(popup, item).cx, size.cx + size.cy + shortCut - 6);
    }
}

TEST_F(Sizes, MenuBarMenuIsSixPixelsWiderThanOnAToolbar) {
    TSkSubmenuItem* file = Add<TSkSubmenuItem>(u"&File");
    // The same item is measured in two views, so the difference comes from the kind of bar alone.
    const vcl::TSize onToolbar = Measure(View(true), file);
    const vcl::TSize onMenuBar = Measure(View(true, true), file);
    EXPECT_EQ(onMenuBar.cx, onToolbar.cx + 6);
    EXPECT_EQ(onMenuBar.cy, onToolbar.cy);
    // Toolbar style: 6 + text + 4 across, 6 + text down.
    const vcl::TSize text = TextSize(View(true), file);
    // A text of 30 by 13 gives 40 by 19 on the toolbar, and with the six pixels more it is 46 by
    // 19 on the menu bar.
    EXPECT_EQ(onToolbar, (vcl::TSize{text.cx + 10, text.cy + 6}));
}

TEST_F(Sizes, DefaultItemMeasuresAndPaintsBold) {
    TSkItem* item = Add(u"Close");
    TTestView* popup = View(false);
    const int plain = Measure(popup, item).cx;
    // The item is measured anew afterwards. If only the painting used bold, the wider caption
    // would not fit the measured width.
    item->SetOptions(bars::TBarItemOptions{bars::tboDefault});
    EXPECT_GT(Measure(popup, item).cx, plain);
    // Called for its side effect: it leaves the item's font on the canvas, where the next line
    // reads the style.
    Viewer(popup, item)->GetItemTextInfo(Canvas(), sknsNormal);
    EXPECT_TRUE(Canvas()->Font()->Style().Contains(vcl::fsBold));
}

TEST_F(Sizes, ItemFontReachesTheCanvasAndAnUnchangedFontKeepsTheCanvasHandle) {
    TSkItem* item = Add(u"Convert");
    TTestView* popup = View(false);
    vcl::TFont* font = Canvas()->Font();
    Viewer(popup, item)->GetItemTextInfo(Canvas(), sknsNormal);
    const int plainHeight = font->Height(), plainSize = font->Size();
    // A font gets a new handle when one of its properties changes. An equal handle after more work
    // shows that nothing was set needlessly.
    const HFONT handle = font->Handle();
    // Measuring and painting again in the same font leave the handle where it is.
    Measure(popup, item);
    Viewer(popup, item)->Paint(Canvas(), vcl::TRect(0, 0, 120, 22), false, false, false);
    EXPECT_EQ(font->Handle(), handle);
    // The item's own font settings, and taking them back, still reach the canvas.
    item->FontSettings()->SetSize(200);
    item->FontSettings()->SetColor(vcl::clRed);
    Viewer(popup, item)->GetItemTextInfo(Canvas(), sknsNormal);
    // The size is a percentage, rounded by adding 50 before the division. A size of 9 at 200
    // percent gives (1800 + 50) / 100 = 18.
    EXPECT_EQ(font->Size(), (plainSize * 200 + 50) / 100);
    EXPECT_EQ(font->Color(), vcl::clRed);
    // 100 percent and clNone are the neutral values. The scaling has to start from the plain font
    // each time; starting from the font last used would leave the text at double size.
    item->FontSettings()->SetSize(100);
    item->FontSettings()->SetColor(vcl::clNone);
    Viewer(popup, item)->GetItemTextInfo(Canvas(), sknsNormal);
    EXPECT_EQ(font->Height(), plainHeight);
    // Without a colour of its own the item falls back to the skin's colour for a menu item in the
    // normal state.
    EXPECT_EQ(font->Color(), GetCurrentSkin()->GetTextColor(skncMenuItem, sknsNormal));
}

TEST_F(Sizes, CustomMinimumAndMarginsShapeTheItemAlongAndAcrossTheBar) {
    TSkItem* item = Add(u"Bar item");
    TTestView* toolbar = View(true);
    const vcl::TSize natural = Measure(toolbar, item);
    // A negative width is stored as -1, which means that the natural size is used, so the measured
    // size does not move.
    item->SetCustomWidth(-5);
    EXPECT_EQ(item->CustomWidth(), -1);
    EXPECT_EQ(Measure(toolbar, item), natural);
    // The margin is added once to the length and not once for each side: 7 makes the item 7 pixels
    // longer and leaves its height alone.
    item->SetMargins(7);
    EXPECT_EQ(Measure(toolbar, item), (vcl::TSize{natural.cx + 7, natural.cy}));
    // Taken back so that the custom sizes below are checked without the margin.
    item->SetMargins(0);
    item->SetCustomWidth(80);
    item->SetCustomHeight(30);
    EXPECT_EQ(Measure(toolbar, item), (vcl::TSize{80, 30}));
    // The minimum is applied after the custom size and wins when it is larger: 80 by 30 becomes
    // 100 by 40.
    item->SetMinWidth(100);
    item->SetMinHeight(40);
    EXPECT_EQ(Measure(toolbar, item), (vcl::TSize{100, 40}));
}

TEST_F(Sizes, VerticalViewTurnsTheCaptionAndSwapsTheSides) {
    TSkItem* item = Add(u"Turned caption");
    TTestView* toolbar = View(true);
    const vcl::TSize across = Measure(toolbar, item);
    toolbar->SetOrientation(bars::tbvoVertical);
    const vcl::TSize down = Measure(toolbar, item);
    // An item of 80 by 19 becomes 19 by 80: the caption is turned, not wrapped or cut.
    EXPECT_EQ(down, (vcl::TSize{across.cy, across.cx}));
    // CustomWidth is the length along the bar, so in a vertical bar the height.
    item->SetCustomWidth(90);
    EXPECT_EQ(Measure(toolbar, item), (vcl::TSize{across.cy, 90}));
}

TEST_F(Sizes, DropdownArrowBesideAnImageAboveTheCaption) {
    // One letter keeps the caption narrower than the image with its arrow, which is the case in
    // which the arrow needs extra width.
    TSkItem* item = Add(u"A");
    item->SetImages(images);
    item->SetImageIndex(0);
    TTestView* toolbar = View(true);
    item->SetOptions(bars::TBarItemOptions{bars::tboImageAboveCaption});
    // Measured without the arrow, as the base for both the height check and the condition below.
    const vcl::TSize plain = Measure(toolbar, item);
    item->SetOptions(bars::TBarItemOptions{bars::tboImageAboveCaption, bars::tboDropdownArrow});
    int dd, margin, split;
    GetCurrentSkin()->GetDropDownArrowSize(dd, margin, split);
    // A narrow caption: the width becomes image + arrow + 9.
    ASSERT_LT(plain.cx - 7, 16 + dd + 2);
    // The arrow goes beside the image, so only the width may grow. With an arrow 8 wide, image,
    // arrow and a gap of 2 take 26, and the 7 pixels of padding make it 33, which is 16 + 8 + 9.
    EXPECT_EQ(Measure(toolbar, item), (vcl::TSize{16 + dd + 9, plain.cy}));
    // A wide caption already has room: it keeps its width.
    item->SetCaption(QStringLiteral("A caption wider than the image and arrow"));
    item->SetOptions(bars::TBarItemOptions{bars::tboImageAboveCaption});
    const int wide = Measure(toolbar, item).cx;
    item->SetOptions(bars::TBarItemOptions{bars::tboImageAboveCaption, bars::tboDropdownArrow});
    // Here the caption decides the width and the arrow fits into the free room beside the image,
    // so adding it changes nothing.
    EXPECT_EQ(Measure(toolbar, item).cx, wide);
}

// ---- texts and hints ----

TEST_F(ItemFixture, CaptionTabSplitsCaptionAndShortcutText) {
    // The text after the tab is shown as the shortcut, although no real shortcut has been set on
    // the item.
    TSkItem* item = Add(u"Open\tCtrl+O");
    TTestView* popup = View(false);
    EXPECT_EQ(Viewer(popup, item)->GetCaptionText(), QStringLiteral("Open"));
    EXPECT_EQ(item->GetShortCutText(), QStringLiteral("Ctrl+O"));
    item->SetCaption(QStringLiteral("Save\t"));
    // A tab with nothing behind it gives an empty shortcut text, as long as the item has no real
    // shortcut.
    EXPECT_EQ(item->GetShortCutText(), QString());
    // With the part after the tab empty, the real shortcut supplies the text. The caption still
    // loses its tab.
    item->SetShortCut(vcl::ShortCut('S', vcl::TShiftState{vcl::ssCtrl}));
    EXPECT_EQ(item->GetShortCutText(), vcl::ShortCutToText(item->ShortCut()));
    EXPECT_EQ(Viewer(popup, item)->GetCaptionText(), QStringLiteral("Save"));
}

struct HintCase {
    const char16_t* caption;
    const char16_t* hint;
    // Whether the item turns off automatic hints, whether it has a shortcut, whether the
    // application shows shortcuts in hints, and whether a linked action refuses the hint.
    bool noAutoHint, shortCut, hintShortCuts, actionRefuses;
    const char16_t* expected;
};

class Hints : public ItemFixture, public ::testing::WithParamInterface<HintCase> {};

TEST_P(Hints, ComeFromTheHintTheCaptionTheActionAndTheShortcut) {
    const HintCase& c = GetParam();
    TSkItem* item = Add(c.caption);
    item->SetHint(QString::fromUtf16(c.hint));
    if (c.noAutoHint) item->SetOptions(bars::TBarItemOptions{bars::tboNoAutoHint});
    if (c.shortCut) item->SetShortCut(vcl::ShortCut('E', vcl::TShiftState{vcl::ssCtrl}));
    // This setting belongs to the whole application, so it has to be put back at the end or later
    // tests would see it.
    vcl::Application->SetHintShortCuts(c.hintShortCuts);
    std::unique_ptr<vcl::TAction> action;
    if (c.actionRefuses) {
        action = std::make_unique<vcl::TAction>(nullptr);
        // The action refuses through CanShow, and that has to win even over a hint text given by
        // the item.
        action->OnHint = [](rtl::String&, bool& CanShow) { CanShow = false; };
        item->SetAction(action.get());
        // Linking the action replaces the item's caption, so the caption of the case is set again.
        item->SetCaption(QString::fromUtf16(c.caption));
    }
    TTestView* toolbar = View(true);
    EXPECT_EQ(Viewer(toolbar, item)->GetHintText(), QString::fromUtf16(c.expected));
    // Unlinked while the action still exists, since it is destroyed when this function returns.
    item->SetAction(nullptr);
    vcl::Application->SetHintShortCuts(true);
}

// Only the part before the bar is used, so "Open a file|Opens a media file" gives "Open a file". A
// caption used as a hint loses its ampersand and its closing dots or colon. The shortcut is added
// in brackets only when the application allows it. With tboNoAutoHint an empty hint stays empty,
// shortcut or not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hints,
    ::testing::Values(HintCase{u"Open", u"Open a file|Opens a media file", false, false, true, false, u"Open a file"},
                      HintCase{u"&Save as...", u"", false, false, true, false, u"Save as"},
                      HintCase{u"&Folder:", u"", false, false, true, false, u"Folder"},
                      HintCase{u"&Edit", u"", false, true, true, false, u"Edit (Ctrl+E)"},
                      HintCase{u"&Edit", u"", false, true, false, false, u"Edit"},
                      HintCase{u"&Edit", u"", true, true, true, false, u""},
                      HintCase{u"&Edit", u"Edit", false, true, true, true, u""}));

TEST_F(ItemFixture, HintBitmapIsTheTextPlusMarginsAndAHandlerCanKeepItsOwnPicture) {
    TSkItem* item = Add(u"Convert");
    item->SetHint(QStringLiteral("Convert the checked files"));
    TTestView* toolbar = View(true);
    TSkItemViewer* v = Viewer(toolbar, item);
    vcl::THintInfo info;
    vcl::TCMHintShow message{};
    message.Msg = vcl::CM_HINTSHOW;
    // The message carries only the address of info. The viewer writes its answers there, and the
    // test reads them after Dispatch.
    message.LParam = reinterpret_cast<LPARAM>(&info);
    v->Dispatch(message);
    // The viewer draws into this shared bitmap and does not make a new one for each hint, so the
    // pointer taken here still serves after the second message.
    vcl::TBitmap* bitmap = StockHintBitmap();
    EXPECT_EQ(info.HintData, bitmap);
    EXPECT_EQ(info.HintStr, QStringLiteral("Convert the checked files"));
    EXPECT_EQ(info.HideTimeout, 60000);
    ASSERT_NE(info.HintWindowClass, nullptr);
    // DT_CALCRECT draws nothing and writes the size needed into r. It uses the bitmap's own
    // canvas, so the text is measured in the font it was drawn in.
    RECT r{0, 0, 0, 0};
    const QString text = info.HintStr;
    DrawTextW(bitmap->Canvas()->Handle(), reinterpret_cast<LPCWSTR>(text.utf16()), int(text.size()), &r,
              DT_CALCRECT | DT_NOPREFIX);
    // A text of 140 by 13 needs a bitmap of 148 by 17, which is 4 pixels more on the left and
    // right and 2 above and below.
    EXPECT_EQ(bitmap->Width(), r.right + 8);
    EXPECT_EQ(bitmap->Height(), r.bottom + 4);
    // Text shows in the middle, in the hint text colour; the margins stay background.
    bool textSeen = false;
    for (int x = 4; x < bitmap->Width() - 4; ++x)
        textSeen |= vcl::ColorToRGB(bitmap->Canvas()->Pixels(x, bitmap->Height() / 2)) == vcl::ColorToRGB(vcl::clInfoText);
    EXPECT_TRUE(textSeen);
    EXPECT_EQ(vcl::ColorToRGB(bitmap->Canvas()->Pixels(1, 1)), vcl::ColorToRGB(vcl::clInfoBk));

    // Paints the whole bitmap red, as red is the lowest byte of a TColor, and then refuses the
    // default drawing.
    item->OnDrawHint = [](rtl::TObject*, vcl::TBitmap* Bitmap, rtl::String&, bool& PaintDefault) {
        Bitmap->Canvas()->Brush()->SetColor(0x000000FF);
        Bitmap->Canvas()->FillRect(TRect(0, 0, Bitmap->Width(), Bitmap->Height()));
        PaintDefault = false;
    };
    v->Dispatch(message);
    // Checks every pixel of the middle row, the one in which the text was found before. A hint
    // text drawn over the handler's picture would show up here.
    for (int x = 0; x < bitmap->Width(); ++x)
        ASSERT_EQ(vcl::ColorToRGB(bitmap->Canvas()->Pixels(x, bitmap->Height() / 2)), 0x0000FFu) << x;
}

TEST_F(Draw, BarImageListPicksItsStateListAndOnlyTheSunkenCaptionMovesIt) {
    // Four one-colour lists: the plain one and its hot, checked and disabled companions.
    auto list = [&](TColor Colour) {
        auto* l = new bars::TBarCustomImageList(owner.get(), 8, 8);
        // Local to the helper and gone when it returns, so the list works with its own copy of the
        // pixels.
        vcl::TBitmap picture;
        picture.SetPixelFormat(vcl::pf24bit);
        picture.SetSize(8, 8);
        picture.Canvas()->Brush()->SetColor(Colour);
        picture.Canvas()->FillRect(vcl::TRect(0, 0, 8, 8));
        l->Add(&picture, nullptr);
        return l;
    };
    // Each companion has a colour of its own, so the colour found on the canvas names the list
    // that was used.
    bars::TBarCustomImageList* plain = list(0x000000C0);
    plain->SetHotImages(list(0x0000C000));
    plain->SetCheckedImages(list(0x00C00000));
    plain->SetDisabledImages(list(0x00C0C000));
    // Office icons would shadow and lift a hot picture of any other list.
    GetCurrentSkin()->SetOfficeIcons(true);
    struct Case {
        bool enabled, hot, checked, sunken;
        TColor colour;
        // The column and row of the picture's first pixel: 10 is the corner of the target
        // rectangle, 11 the same corner moved by the sunken caption.
        int at;
    };
    // The third case is hot and checked and takes the checked list, and the fourth is also
    // disabled and takes the disabled one. The order is therefore disabled, checked, hot, plain.
    for (const Case& c : {Case{true, false, false, false, 0x000000C0, 10}, Case{true, true, false, false, 0x0000C000, 10},
                          Case{true, true, true, false, 0x00C00000, 10}, Case{false, true, true, false, 0x00C0C000, 10},
                          Case{true, false, false, true, 0x000000C0, 11}}) {
        Clear();
        // Filled by hand instead of from a viewer, so only the four fields set here differ between
        // the cases.
        TSkMenuItemInfo info;
        info.Enabled = c.enabled;
        info.HotTrack = c.hot;
        info.Checked = c.checked;
        info.IsSunkenCaption = c.sunken;
        DrawMenuItemImage(Canvas(), TRect(10, 10, 30, 30), info, plain, 0);
        SCOPED_TRACE(std::to_string(c.enabled) + std::to_string(c.hot) + std::to_string(c.checked) +
                     std::to_string(c.sunken));
        // The picture is 8 wide and is not centred in the rectangle of 20. Starting at 10 it
        // covers 10 to 17, so 9 and 18 must still be white; moved by one it covers 11 to 18, and
        // 10 and 19 are white.
        EXPECT_EQ(At(c.at, c.at), vcl::ColorToRGB(c.colour));
        EXPECT_EQ(At(c.at - 1, c.at - 1), vcl::ColorToRGB(vcl::clWhite));
        EXPECT_EQ(At(c.at + 8, c.at + 8), vcl::ColorToRGB(vcl::clWhite));
    }
    // Past the end of the list: nothing.
    Clear();
    // The list holds one picture, so 0 is the only index in range and 3 must draw nothing.
    DrawMenuItemImage(Canvas(), TRect(10, 10, 30, 30), TSkMenuItemInfo{}, plain, 3);
    EXPECT_EQ(At(12, 12), vcl::ColorToRGB(vcl::clWhite));
    // Puts the skin's setting back to off after the test switched it on.
    GetCurrentSkin()->SetOfficeIcons(false);
}

} // namespace
