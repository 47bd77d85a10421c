// Track bar and the styled control bases: the position taken from the mouse with its rounding, the
// range rules, the boxes, keys and wheel, what the bar paints, and the bases' own border and paint event.
#include "controls/TrackBar.h"
#include "tests/controls/PanelForm.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using namespace controls;
using controls_test::PixelAt;
using controls_test::Rgb;
using controls_test::ShowForm;
using controls_test::TPanelForm;
using testing_support::FormHarness;
using vcl::TColor;
using vcl::TRect;

namespace {

// The volume control's set-up: range 1..300 from 100, with 20-pixel boxes, so that on a bar 228 pixels
// wide the track runs from 24 to 204. More builds whatever else the form holds.
TKWRgTrackBar6* ShowVolumeBar(FormHarness& h, const std::function<void(TPanelForm*)>& More = {}) {
    TKWRgTrackBar6* bar = nullptr;
    ShowForm(h, [&](TPanelForm* f) {
        bar = new TKWRgTrackBar6(f);
        bar->SetParent(f);
        bar->SetBounds(10, 10, 228, 30);
        bar->SetSignsRectWidth(20);
        bar->SetMax(300);
        bar->SetPosition(100);
        if (More) More(f);
    });
    return bar;
}

struct Counter {
    int n = 0;
    rtl::TNotifyEvent Event() {
        return rtl::TNotifyEvent([this](rtl::TObject*) { ++n; });
    }
};

} // namespace

struct PositionCase {
    int x;
    int precision;
    double expected;
};

class TrackBarPositionAtPos : public ::testing::TestWithParam<PositionCase> {};

TEST_P(TrackBarPositionAtPos, RoundsHalvesToEvenAtTheDigitAndClamps) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    ASSERT_EQ(bar->CalcTrackRect().Left, 24);
    ASSERT_EQ(bar->CalcTrackRect().Width(), 180);
    bar->SetPrecision(GetParam().precision);
    EXPECT_DOUBLE_EQ(bar->GetPositionAtPos(GetParam().x, 0), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackBarPositionAtPos,
                         ::testing::Values(PositionCase{114, 0, 150},     // 1 + 90/180 * 299 = 150.5
                                           PositionCase{114, -1, 150.5},  // tenths
                                           PositionCase{114, 1, 150},     // tens: 15.05 to 15
                                           PositionCase{114, 2, 200},
                                           PositionCase{24, 0, 1}, PositionCase{0, 0, 1},
                                           PositionCase{400, 0, 300},
                                           PositionCase{114, 25, 1}));  // beyond the digits RoundTo takes: no error

TEST(TrackBar, PositionIsClampedAndEachChangeFiresOnce) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    Counter changes;
    bar->OnChange = changes.Event();
    bar->SetPosition(500);
    EXPECT_EQ(bar->Position(), 300);
    EXPECT_EQ(changes.n, 1);
    bar->SetPosition(300);
    bar->SetPosition(301);
    EXPECT_EQ(changes.n, 1);
    bar->SetPosition(-4);
    EXPECT_EQ(bar->Position(), 1);
    EXPECT_EQ(changes.n, 2);
}

TEST(TrackBar, RangeStaysAboveMinByStepAndKeepsThePositionInside) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    Counter changes;
    bar->OnChange = changes.Event();
    bar->SetMax(0.5);
    EXPECT_EQ(bar->Max(), 2);
    EXPECT_EQ(bar->Position(), 2);
    EXPECT_EQ(changes.n, 1);
    bar->SetMin(7);
    EXPECT_EQ(bar->Min(), 1);  // not below Max: Max - Step
    bar->SetMax(50);
    bar->SetMin(10);
    EXPECT_EQ(bar->Position(), 10);
    EXPECT_EQ(changes.n, 2);
    // A bound equal to the other is no range either.
    bar->SetMin(50);
    EXPECT_EQ(bar->Min(), 49);
    bar->SetMax(49);
    EXPECT_EQ(bar->Max(), 50);
}

// With a step of 0 the range rule can leave Max equal to Min: every value stands at the track's left
// end and the mouse gives Min, never a pixel divided by nothing.
TEST(TrackBar, RangeOfNothingPutsTheThumbAtTheLeftEnd) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    bar->SetStep(0);
    bar->SetMax(bar->Min());
    ASSERT_EQ(bar->Max(), bar->Min());
    EXPECT_EQ(bar->CalcThumbRect().Left, bar->CalcTrackRect().Left - 4);
    EXPECT_EQ(bar->GetPositionAtPos(150, 0), 1);
    h.Pump();
}

// A bar squeezed until its track has no width gives its Min for any point, never a value divided by
// nothing (Max for a press right of the track's one column).
TEST(TrackBar, TrackWithoutWidthGivesMin) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    bar->SetWidth(48);   // boxes of 20 and gaps of 4: the track runs from 24 to 24
    ASSERT_EQ(bar->CalcTrackRect().Width(), 0);
    EXPECT_EQ(bar->GetPositionAtPos(26, 0), 1);
}

TEST(TrackBar, NonFiniteValuesChangeNothingAndFireNothing) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    Counter changes;
    bar->OnChange = changes.Event();
    const double bad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
    const std::function<void(double)> setters[] = {[&](double v) { bar->SetPosition(v); },
                                                   [&](double v) { bar->SetMin(v); },
                                                   [&](double v) { bar->SetMax(v); },
                                                   [&](double v) { bar->SetStep(v); }};
    for (const auto& set : setters)
        for (double v : bad) {
            set(v);
            EXPECT_EQ(bar->Position(), 100);
            EXPECT_EQ(bar->Min(), 1);
            EXPECT_EQ(bar->Max(), 300);
            EXPECT_EQ(bar->Step(), 1);
        }
    EXPECT_EQ(changes.n, 0);
    // A step of NaN would have made the range rule's Max - Step NaN as well.
    bar->SetMin(400);
    EXPECT_EQ(bar->Min(), 299);
}

TEST(TrackBar, BoxesStepAndDoNothingAtTheEnds) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    Counter changes;
    bar->OnChange = changes.Event();
    bar->SetPosition(1);
    changes.n = 0;
    h.Click(bar, POINT{5, 15});  // minus at Min
    EXPECT_EQ(bar->Position(), 1);
    EXPECT_EQ(changes.n, 0);
    h.Click(bar, POINT{220, 15});  // plus
    EXPECT_EQ(bar->Position(), 2);
    EXPECT_EQ(changes.n, 1);
    EXPECT_TRUE(bar->Focused());
}

TEST(TrackBar, PressOnTheTrackJumpsAndDraggingFollows) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    const HWND wnd = bar->Handle();
    h.App().Press(wnd, POINT{114, 15});
    EXPECT_EQ(bar->Position(), 150);
    EXPECT_TRUE(bar->State().Contains(bsPressed));
    h.App().MoveTo(wnd, POINT{204, 15});
    EXPECT_EQ(bar->Position(), 300);
    h.App().Release(wnd, POINT{204, 15});
    EXPECT_FALSE(bar->State().Contains(bsPressed));
    h.App().MoveTo(wnd, POINT{60, 15});
    EXPECT_EQ(bar->Position(), 300);
}

TEST(TrackBar, KeysStepWithoutRoundingAndReachTheEnds) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    bar->SetStep(0.25);
    bar->SetPosition(100.5);
    bar->SetFocus();
    h.Keys(VK_RIGHT);
    EXPECT_DOUBLE_EQ(bar->Position(), 100.75);
    h.Keys(VK_LEFT);
    h.Keys(VK_LEFT);
    EXPECT_DOUBLE_EQ(bar->Position(), 100.25);
    h.Keys(VK_END);
    EXPECT_EQ(bar->Position(), 300);
    h.Keys(VK_HOME);
    EXPECT_EQ(bar->Position(), 1);
    EXPECT_EQ(bar->Perform(WM_GETDLGCODE) & (DLGC_WANTARROWS | DLGC_WANTCHARS), LRESULT(DLGC_WANTARROWS | DLGC_WANTCHARS));
}

TEST(TrackBar, WheelMovesNothingAndAsksItsOwnEvent) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    bar->SetFocus();
    h.App().Wheel(bar->Handle(), POINT{100, 15}, -120);
    EXPECT_EQ(bar->Position(), 100);
    double seen = 0;
    int raw = 0;
    bar->OnMouseWheelDown = TKWRgWheelEvent(
        [&](rtl::TObject*, vcl::TShiftState, double Position, vcl::TPoint, bool& Allow) {
            seen = Position;
            Allow = true;
        });
    bar->OnMouseWheel = TKWRgMouseWheel([&](rtl::TObject*, vcl::TMessage& M) { raw += M.Msg == WM_MOUSEWHEEL; });
    h.App().Wheel(bar->Handle(), POINT{100, 15}, -120);
    EXPECT_EQ(seen, 100);
    EXPECT_EQ(raw, 1);
    EXPECT_EQ(bar->Position(), 100);
}

// The bar keeps the wheel to itself (the form around it does not scroll) unless its own event lets it go.
TEST(TrackBar, WheelReachesTheFormOnlyWhenTheBarsEventLetsItGo) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    int formWheels = 0;
    bar->Parent()->OnMouseWheel =
        vcl::TMouseWheelEvent([&](rtl::TObject*, vcl::TShiftState, int, vcl::TPoint, bool&) { ++formWheels; });
    bar->SetFocus();
    h.App().Wheel(bar->Handle(), POINT{100, 15}, -120);
    EXPECT_EQ(formWheels, 0);
    bool allow = true;   // the event's Allow starts true: an event that leaves it keeps the wheel too
    bar->OnMouseWheelDown = TKWRgWheelEvent([&](rtl::TObject*, vcl::TShiftState, double, vcl::TPoint, bool& Allow) {
        if (!allow) Allow = false;
    });
    h.App().Wheel(bar->Handle(), POINT{100, 15}, -120);
    EXPECT_EQ(formWheels, 0);
    allow = false;
    h.App().Wheel(bar->Handle(), POINT{100, 15}, -120);
    EXPECT_GT(formWheels, 0);
}

// The thumb lights under the pointer, its right and bottom edges outside it; disabled, it is grey even so.
TEST(TrackBarPaint, ThumbLightsUnderThePointerWithinItsRectangle) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    bar->SetThumbColor(0x00C000);
    bar->SetThumbBorderColor(0x00C000);
    bar->SetThumbHotColor(0xC000C0);
    bar->SetThumbHotBorderColor(0xC000C0);
    const TRect thumb = bar->CalcThumbRect();
    const int midY = thumb.Top + thumb.Height() / 2;
    h.App().MoveTo(bar->Handle(), POINT{thumb.Right, midY});
    EXPECT_FALSE(bar->State().Contains(bsHover));
    h.App().MoveTo(bar->Handle(), POINT{thumb.Left + 3, thumb.Bottom});
    EXPECT_FALSE(bar->State().Contains(bsHover));
    h.App().MoveTo(bar->Handle(), POINT{thumb.Right - 1, thumb.Bottom - 1});
    EXPECT_TRUE(bar->State().Contains(bsHover));
    h.Pump();
    EXPECT_EQ(PixelAt(h, bar, thumb.Left + 3, midY), 0xC000C0);
    bar->SetEnabled(false);
    h.Pump();
    EXPECT_EQ(PixelAt(h, bar, thumb.Left + 3, midY), 0x808080);
    bar->SetEnabled(true);
    h.App().MoveTo(bar->Handle(), POINT{thumb.Left - 1, midY});
    h.Pump();
    EXPECT_EQ(PixelAt(h, bar, thumb.Left + 3, midY), 0x00C000);
}

TEST(TrackBar, HiddenPlusBoxLeavesTheTrackFourPixelsFromTheEdge) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    bar->SetSignPlusVisible(false);
    EXPECT_EQ(bar->CalcTrackRect().Right, 228 - 4);
    bar->SetSignMinusVisible(false);
    EXPECT_EQ(bar->CalcTrackRect().Left, 4);
}

TEST(TrackBarPaint, UserColoursForTrackProgressThumbAndTicks) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    bar->SetColor(0xFFFFFF);
    bar->SetTrackColor(0x404040);
    bar->SetProgressColor(0x0000C0);
    bar->SetThumbColor(0x00C000);
    bar->SetThumbBorderColor(0x008000);
    bar->SetTickFrequency(299);
    bar->SetTickMarkColor(0xC00000);
    h.Pump();
    const TRect track = bar->CalcTrackRect();  // (24, 12, 204, 18)
    const TRect thumb = bar->CalcThumbRect();
    const int y = track.Top + 3;
    EXPECT_EQ(PixelAt(h, bar, track.Left + 5, y), 0x0000C0);       // progress left of the thumb
    EXPECT_EQ(PixelAt(h, bar, track.Right - 5, y), 0x404040);      // track right of it
    EXPECT_EQ(PixelAt(h, bar, track.Right - 1, y), 0x808080);      // track outline
    EXPECT_EQ(PixelAt(h, bar, thumb.Left, thumb.Top + 2), 0x008000);
    EXPECT_EQ(PixelAt(h, bar, thumb.Left + 3, thumb.Top + 2), 0x00C000);
    const int tickY = track.Bottom + 3;
    EXPECT_EQ(PixelAt(h, bar, track.Left, tickY), 0xC00000);        // ticks at 1 and 300
    EXPECT_EQ(PixelAt(h, bar, track.Right, tickY), 0xC00000);
    EXPECT_EQ(PixelAt(h, bar, track.Left + 90, tickY), 0xFFFFFF);
    // The minus box: outline, face and bar.
    const TRect minus = bar->CalcMinusRect();
    EXPECT_EQ(PixelAt(h, bar, minus.Left, minus.Top + 3), 0x808080);
    EXPECT_EQ(PixelAt(h, bar, minus.Left + 2, minus.Top + 3), Rgb(vcl::clBtnFace));
    EXPECT_EQ(PixelAt(h, bar, minus.Left + 10, minus.Top + 7), 0x808080);
    // Only the plus box has the upright bar.
    EXPECT_EQ(PixelAt(h, bar, minus.Left + 10, minus.Top + 4), Rgb(vcl::clBtnFace));
    const TRect plus = bar->CalcPlusRect();
    EXPECT_EQ(PixelAt(h, bar, plus.Left + 10, plus.Top + 4), 0x808080);

    bar->SetProgressFillMode(pfmHidden);
    h.Pump();
    EXPECT_EQ(PixelAt(h, bar, track.Left + 5, y), 0x404040);
}

// Which side of the thumb the progress fills, and how far each fill mode reaches: the default stays
// two pixels inside the track, Full one, FullWithBorder covers the outline. A hidden location fills
// the whole track (only the fill mode hides the progress).
struct ProgressCase {
    TKWRgTrackProgress location;
    TKWRgTrackBarProgressFillMode mode;
    TColor leftBody, rightBody, leftInner, leftOutline;
};

class TrackBarProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(TrackBarProgress, FillsItsSideAsFarAsItsMode) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    bar->SetTrackColor(0x404040);
    bar->SetProgressColor(0x0000C0);
    bar->SetProgressLocation(GetParam().location);
    bar->SetProgressFillMode(GetParam().mode);
    h.Pump();
    const TRect track = bar->CalcTrackRect();  // (24, 12, 204, 18), the thumb's middle at 84
    EXPECT_EQ(PixelAt(h, bar, 40, track.Top + 3), GetParam().leftBody);
    EXPECT_EQ(PixelAt(h, bar, 150, track.Top + 3), GetParam().rightBody);
    EXPECT_EQ(PixelAt(h, bar, 40, track.Top + 1), GetParam().leftInner);
    EXPECT_EQ(PixelAt(h, bar, 40, track.Top), GetParam().leftOutline);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackBarProgress,
                         ::testing::Values(ProgressCase{tpLeftToPosition, pfmDefault, 0x0000C0, 0x404040, 0x404040, 0x808080},
                                           ProgressCase{tpRightToPosition, pfmDefault, 0x404040, 0x0000C0, 0x404040, 0x808080},
                                           ProgressCase{tpHidden, pfmDefault, 0x0000C0, 0x0000C0, 0x404040, 0x808080},
                                           ProgressCase{tpLeftToPosition, pfmFull, 0x0000C0, 0x404040, 0x0000C0, 0x808080},
                                           ProgressCase{tpLeftToPosition, pfmFullWithBorder, 0x0000C0, 0x404040, 0x0000C0, 0x0000C0}));

// A gradient track runs in the direction set.
TEST(TrackBarPaint, GradientTrackFollowsItsDirection) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    bar->SetTrackColor(0x000000);
    bar->SetTrackColorTo(0xFFFFFF);
    h.Pump();
    const TRect track = bar->CalcTrackRect();
    auto at = [&](int x, int y) { return PixelAt(h, bar, x, y); };
    EXPECT_NE(at(150, track.Top + 1), at(150, track.Bottom - 2));   // vertical: top to bottom
    EXPECT_EQ(at(110, track.Top + 1), at(190, track.Top + 1));
    bar->SetTrackGradientDirection(vcl::gdHorizontal);
    h.Pump();
    EXPECT_EQ(bar->TrackGradientDirection(), vcl::gdHorizontal);
    EXPECT_EQ(at(150, track.Top + 1), at(150, track.Bottom - 2));
    EXPECT_NE(at(110, track.Top + 1), at(190, track.Top + 1));
}

// Changes that show nothing new ask for no repaint; a new progress colour repaints the progress alone.
TEST(TrackBarPaint, ChangesThatShowNothingAskNoRepaint) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    const HWND wnd = bar->Handle();
    const std::pair<const char*, std::function<void()>> quiet[] = {
        {"same progress colour", [&] { bar->SetProgressColor(bar->ProgressColor()); }},
        {"track direction without a second colour", [&] { bar->SetTrackGradientDirection(vcl::gdHorizontal); }},
        {"progress direction without a second colour", [&] { bar->SetProgressGradientDirection(vcl::gdHorizontal); }},
        {"same image list", [&] { bar->SetImages(nullptr); }},
    };
    for (const auto& [what, change] : quiet) {
        h.Pump();
        change();
        EXPECT_FALSE(GetUpdateRect(wnd, nullptr, FALSE)) << what;
    }
    h.Pump();
    bar->SetProgressColor(0x0000C0);
    RECT dirty{};
    ASSERT_TRUE(GetUpdateRect(wnd, &dirty, FALSE));
    const TRect progress = bar->CalcProgressRect();
    EXPECT_EQ(TRect(dirty.left, dirty.top, dirty.right, dirty.bottom), progress);
}

// Images stand under the values from Min to Max (the last at Max itself); a list freed under the bar is
// forgotten, and the bar paints on without it.
TEST(TrackBarPaint, ImagesReachMaxAndAFreedListIsForgotten) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    bar->SetPosition(1);
    bar->SetMax(3);
    // Owned apart from the bar (as a shared list would be): only the bar's own notice tells it of the end.
    auto* images = new vcl::TImageList(nullptr);
    images->SetSize(8, 8);
    const TColor colours[] = {0x0000C0, 0x00C000, 0xC00000, 0x00C0C0};
    for (TColor c : colours) {
        vcl::TBitmap bmp;
        bmp.SetSize(8, 8);
        bmp.Canvas()->Brush()->SetColor(c);
        bmp.Canvas()->FillRect(TRect(0, 0, 8, 8));
        images->Add(&bmp, nullptr);
    }
    bar->SetImages(images);
    bar->SetTickMarks(false);
    h.Pump();
    const TRect track = bar->CalcTrackRect();
    const int y = track.Bottom + bar->ImagesDistance() + 4;
    EXPECT_EQ(PixelAt(h, bar, track.Left, y), colours[0]);
    EXPECT_EQ(PixelAt(h, bar, track.Left + track.Width() / 2, y), colours[1]);
    EXPECT_EQ(PixelAt(h, bar, track.Right - 1, y), colours[2]);
    delete images;
    EXPECT_EQ(bar->Images(), nullptr);
    bar->Invalidate();
    h.Pump();
    EXPECT_EQ(bar->CalcContentRect(), bar->ClientRect());
}

// The full fill modes draw the progress over the track's outline; moving by keys must leave nothing of
// the old progress behind: the bar after each key looks as it does when painted afresh.
class TrackBarKeyRepaint : public ::testing::TestWithParam<TKWRgTrackBarProgressFillMode> {};

TEST_P(TrackBarKeyRepaint, LeavesNoOldProgressBehind) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    bar->SetColor(0xFFFFFF);
    bar->SetTrackColor(0x404040);
    bar->SetProgressColor(0xC00000);
    bar->SetProgressFillMode(GetParam());
    bar->SetFocus();
    h.Pump();
    for (UINT key : {VK_END, VK_HOME, VK_RIGHT, VK_END, VK_LEFT}) {
        h.Keys(key);
        h.Pump();
        const QImage moved = h.App().Grab(bar->Handle());
        bar->Invalidate();
        h.Pump();
        EXPECT_EQ(moved, h.App().Grab(bar->Handle())) << "after key " << key << " at " << bar->Position();
    }
}

INSTANTIATE_TEST_SUITE_P(FillModes, TrackBarKeyRepaint, ::testing::Values(pfmDefault, pfmFull, pfmFullWithBorder));

TEST(TrackBarPaint, ModernAndNativeStyles) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    bar->SetColor(0xFFFFFF);
    bar->SetStyle(stModern);
    h.Pump();
    TRect track = bar->CalcTrackRect();
    TRect thumb = bar->CalcThumbRect();  // 4 x 11
    EXPECT_EQ(thumb.Width(), 4);
    EXPECT_EQ(PixelAt(h, bar, track.Right - 3, track.Top), 0x808080);       // the signs' colour left in the brush
    EXPECT_EQ(PixelAt(h, bar, track.Left + 4, track.Top + 3), 0xF7E6CD);    // progress in scheme colour 7
    EXPECT_EQ(PixelAt(h, bar, thumb.Left + 1, thumb.Top + 1), 0xF7E6CD);

    bar->SetStyle(stNative);  // no themes here: the classic track and thumb
    h.Pump();
    track = bar->CalcTrackRect();
    thumb = bar->CalcThumbRect();
    EXPECT_EQ(thumb.Width(), 8);
    EXPECT_EQ(PixelAt(h, bar, track.Right - 3, track.Top), Rgb(vcl::clBtnHighlight));
    EXPECT_EQ(PixelAt(h, bar, track.Right - 3, track.Bottom - 1), Rgb(vcl::clBtnShadow));
    EXPECT_EQ(PixelAt(h, bar, thumb.Left + 3, thumb.Top), Rgb(vcl::clBtnHighlight));
    EXPECT_EQ(PixelAt(h, bar, thumb.Right, thumb.Top + 2), Rgb(vcl::cl3DDkShadow));
}

TEST(TrackBarPaint, HugeRangeWithUnitTicksPaintsInTime) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    bar->SetMax(4e9);
    bar->SetColor(0xFFFFFF);
    h.Pump();
    const TRect track = bar->CalcTrackRect();
    EXPECT_EQ(PixelAt(h, bar, track.Left + 77, track.Bottom + 4), 0xC0C0C0);
}

// ---- the bases ----

TEST(StyledControl6, BorderRingsSitOutsideTheClientArea) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    int paints = 0;
    bar->OnPaint = rtl::TNotifyEvent([&](rtl::TObject*) { ++paints; });
    bar->SetBorderStyle(btLowered);
    bar->SetBorderSize(2);
    h.Pump();
    EXPECT_GT(paints, 0);
    EXPECT_EQ(bar->ClientWidth(), 224);
    EXPECT_EQ(bar->ClientHeight(), 26);
    const TColor shadow = Rgb(vcl::clBtnShadow), light = Rgb(vcl::clBtnHighlight);
    EXPECT_EQ(PixelAt(h, bar, -2, -2), shadow);
    EXPECT_EQ(PixelAt(h, bar, -1, -1), shadow);
    EXPECT_EQ(PixelAt(h, bar, -2, 10), shadow);
    EXPECT_EQ(PixelAt(h, bar, 225, 27), light);
    EXPECT_EQ(PixelAt(h, bar, 224, 26), light);
    EXPECT_EQ(PixelAt(h, bar, 100, 27), light);
    bar->SetBorderStyle(btSolid);
    bar->SetBorderColor(0x0000FF);
    h.Pump();
    EXPECT_EQ(PixelAt(h, bar, 100, 27), 0x0000FF);
}

TEST(StyledControl6, StyleOptionsRepaintOnlyWhenChangedAndNativeNeedsThemes) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    EXPECT_EQ(bar->StyleOptions(), TRgStyleOptions{soNativeStyles});
    EXPECT_FALSE(bar->CanStyle(soNativeStyles));
    TwSetThemeActive(TRUE);
    EXPECT_TRUE(bar->CanStyle(soNativeStyles));
    bar->SetStyleOptions({});
    EXPECT_FALSE(bar->CanStyle(soNativeStyles));
    TwSetThemeActive(FALSE);
}

// A new bar takes the focus by Tab; the progress's gradient direction sticks either way; a tick
// frequency of zero or below draws no ticks (and divides by nothing).
TEST(TrackBar, ATabStopWhoseDirectionsStickAndWhoseTicksNeedAFrequency) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    EXPECT_TRUE(bar->TabStop());
    for (vcl::TGradientDirection d : {vcl::gdHorizontal, vcl::gdVertical, vcl::gdHorizontal}) {
        bar->SetProgressGradientDirection(d);
        EXPECT_EQ(bar->ProgressGradientDirection(), d);
    }
    bar->SetColor(0xFFFFFF);
    bar->SetTickMarkColor(0xC00000);
    for (int frequency : {0, -5}) {
        bar->SetTickFrequency(frequency);
        bar->Invalidate();
        h.Pump();
        const TRect track = bar->CalcTrackRect();
        for (int x = track.Left; x <= track.Right; ++x)
            ASSERT_NE(PixelAt(h, bar, x, track.Bottom + 3), 0xC00000)
                << "a tick at " << x << ", frequency " << frequency;
    }
}

// Presses right on the boxes' and the track's edges: Left and Top are inside, Right and Bottom outside.
// A left press takes the focus from another control; a right press neither steps nor takes it, and a
// press that reaches a disabled bar (sent by code) leaves the focus where it was.
TEST(TrackBar, PressesAtTheEdgesAndTheFocusTheyTake) {
    FormHarness h;
    vcl::TEdit* other = nullptr;
    TKWRgTrackBar6* bar = ShowVolumeBar(h, [&](TPanelForm* f) {
        other = new vcl::TEdit(f);
        other->SetParent(f);
        other->SetBounds(10, 100, 100, 24);
    });
    const TRect minus = bar->CalcMinusRect(), plus = bar->CalcPlusRect();   // (0, 8, 20, 22), (208, 8, 228, 22)
    struct Press {
        const char* what;
        int x, y;
        double want;
    };
    const int mid = minus.Top + minus.Height() / 2;
    for (const Press& p : {Press{"minus's top-left", minus.Left, minus.Top, 99},
                           Press{"minus's right edge", minus.Right, mid, 100},
                           Press{"minus's bottom edge", minus.Left + 5, minus.Bottom, 100},
                           Press{"plus's top-left", plus.Left, plus.Top, 101},
                           Press{"left of plus", plus.Left - 1, mid, 100},
                           Press{"plus's bottom edge", plus.Left + 5, plus.Bottom, 100}}) {
        bar->SetPosition(100);
        other->SetFocus();
        h.Pump();
        ASSERT_FALSE(bar->Focused());
        h.Click(bar, POINT{p.x, p.y});
        EXPECT_EQ(bar->Position(), p.want) << p.what;
        EXPECT_TRUE(bar->Focused()) << p.what;
    }
    other->SetFocus();
    h.Pump();
    h.Click(bar, POINT{plus.Left + 5, mid}, TW_BUTTON_RIGHT);
    EXPECT_EQ(bar->Position(), 100);
    EXPECT_FALSE(bar->Focused());
    bar->SetEnabled(false);
    bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(114, 15));
    bar->Perform(WM_LBUTTONUP, 0, MAKELPARAM(114, 15));
    h.Pump();
    EXPECT_TRUE(other->Focused());
}

// Ticks stand at the values: with a little less than one value per pixel column the last value falls
// short of the track's right end, which stays bare; with more values than columns every column is
// marked, the right end too.
TEST(TrackBarPaint, TicksReachTheRightEndOnlyWhereAValueOrTheColumnRuleDoes) {
    struct Case {
        double max;
        bool rightTicked;
    };
    for (const Case& c : {Case{300, true}, Case{181.8, false}, Case{4e9, true}}) {
        FormHarness h;
        TKWRgTrackBar6* bar = ShowVolumeBar(h);
        bar->SetMax(c.max);
        bar->SetColor(0xFFFFFF);
        bar->SetTickMarkColor(0xC00000);
        h.Pump();
        const TRect track = bar->CalcTrackRect();
        const int y = track.Bottom + 4;
        EXPECT_EQ(PixelAt(h, bar, track.Left, y), 0xC00000) << c.max;
        EXPECT_EQ(PixelAt(h, bar, track.Right, y) == 0xC00000, c.rightTicked) << c.max;
        EXPECT_EQ(PixelAt(h, bar, track.Right + 1, y), 0xFFFFFF) << c.max;
    }
}

// An image stands under each value Min + n * Step up to Max, as far as the list goes: a step of 2 over
// 1..3 leaves the third image out, a range of nothing (a step of 0) draws none.
TEST(TrackBarPaint, ImagesOnlyForTheStepsInsideTheRange) {
    struct Case {
        double step, max;
        std::vector<int> wantAt;   // the image at the track's left, middle and right end; -1 none
    };
    const TColor colours[] = {0x0000C0, 0x00C000, 0xC00000, 0x00C0C0};
    for (const Case& c : {Case{1, 3, {0, 1, 2}}, Case{2, 3, {0, 1, -1}}, Case{0, 1, {-1, -1, -1}}}) {
        FormHarness h;
        TKWRgTrackBar6* bar = ShowVolumeBar(h);
        bar->SetPosition(1);
        bar->SetStep(c.step);
        bar->SetMax(c.max);
        bar->SetColor(0xFFFFFF);
        bar->SetTickMarks(false);
        vcl::TImageList images(nullptr);
        images.SetSize(8, 8);
        for (TColor colour : colours) {
            vcl::TBitmap bmp;
            bmp.SetSize(8, 8);
            bmp.Canvas()->Brush()->SetColor(colour);
            bmp.Canvas()->FillRect(TRect(0, 0, 8, 8));
            images.Add(&bmp, nullptr);
        }
        bar->SetImages(&images);
        h.Pump();
        const TRect track = bar->CalcTrackRect();
        const int y = track.Bottom + bar->ImagesDistance() + 4;
        const int xs[] = {track.Left, track.Left + track.Width() / 2, track.Right - 1};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(PixelAt(h, bar, xs[i], y), c.wantAt[i] < 0 ? TColor(0xFFFFFF) : colours[c.wantAt[i]])
                << "step " << c.step << ", max " << c.max << ", x " << xs[i];
        bar->SetImages(nullptr);
    }
}

// The list hears of every component of the form coming and going; only its own end makes the bar
// forget it.
TEST(TrackBar, AnotherComponentsEndLeavesTheImageList) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    vcl::TImageList images(nullptr);
    bar->SetImages(&images);
    delete new vcl::TTimer(bar->Owner());
    EXPECT_EQ(bar->Images(), &images);
    bar->SetImages(nullptr);
}

// The modern thumb under the pointer takes scheme colour 17 where no progress repaints the brush.
TEST(TrackBarPaint, ModernThumbLightsWithoutProgress) {
    FormHarness h;
    TKWRgTrackBar6* bar = ShowVolumeBar(h);
    bar->SetStyle(stModern);
    bar->SetProgressFillMode(pfmHidden);
    const TRect thumb = bar->CalcThumbRect();
    const POINT inside{thumb.Left + 1, thumb.Top + 3};
    h.App().MoveTo(bar->Handle(), POINT{5, 2});
    h.Pump();
    EXPECT_EQ(PixelAt(h, bar, inside.x, inside.y), 0x808080);   // the signs' colour left in the brush
    h.App().MoveTo(bar->Handle(), inside);
    h.Pump();
    ASSERT_TRUE(bar->State().Contains(bsHover));
    EXPECT_EQ(PixelAt(h, bar, inside.x, inside.y), Rgb(GetSchemeColor6(17)));
}
