// styling/hooks/ScrollingHooks.cpp
#include "styling/hooks/ScrollingHooks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "styling/hooks/DialogHook.h"
#include "styling/hooks/StyleGraphics.h"
#include "styling/hooks/StyleMisc.h"
#include "styling/hooks/SysControls.h"
#include "vcl/ExtCtrls.h"

namespace styling {

using namespace vcl;

namespace {

// Number * Numerator / Denominator rounded half away from zero, as the system's MulDiv; 0 instead of its
// -1 for an empty range: a bar whose range is empty is disabled, and its geometry must not follow -1.
int Scale(int Number, int Numerator, int Denominator) {
    if (Denominator == 0) return 0;
    // The product is taken in 64 bits, as a position times a pixel width can pass the int range.
    // Scale(25, 3, 10) is 7.5 and gives 8; Scale(-25, 3, 10) gives -8.
    return int(std::llround(double(int64_t(Number) * Numerator) / Denominator));
}

SCROLLINFO ScrollInfoOf(HWND Window, int Bar) {
    // Zeroed first, so a window without that bar, for which GetScrollInfo fails, yields an empty
    // range. NothingToScroll then reports true and Scale gets a denominator of 0.
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(Window, Bar, &info);
    return info;
}

// Nothing to scroll: the page holds the whole range, or the range is empty.
bool NothingToScroll(const SCROLLINFO& Info) { return Info.nMax < int(Info.nPage) || Info.nMax <= Info.nMin; }

} // namespace

TSysScrollingStyleHook::TSysScrollingStyleHook(HWND AHandle) : TMouseTrackSysControlStyleHook(AHandle) {}

TSysScrollingStyleHook::~TSysScrollingStyleHook() = default;

// ---- geometry ----

SCROLLINFO TSysScrollingStyleHook::HorzScrollInfo() const { return ScrollInfoOf(FHandle, SB_HORZ); }
SCROLLINFO TSysScrollingStyleHook::VertScrollInfo() const { return ScrollInfoOf(FHandle, SB_VERT); }

// X is both the width of the vertical bar and the length of a horizontal arrow button; Y is both
// the height of the horizontal bar and the length of a vertical arrow button.
TPoint TSysScrollingStyleHook::BtnSize() const {
    return TPoint(GetSysMetricsForDpi(SM_CXVSCROLL), GetSysMetricsForDpi(SM_CYVSCROLL));
}

bool TSysScrollingStyleHook::LeftScrollBar() const { return FSysControl->ExStyle() & WS_EX_LEFTSCROLLBAR; }

// False also when there is no such bar, so callers that care about presence must test
// FHorzScrollBar as well.
bool TSysScrollingStyleHook::HorzScrollDisabled() const { return FHorzScrollBar && NothingToScroll(HorzScrollInfo()); }
bool TSysScrollingStyleHook::VertScrollDisabled() const { return FVertScrollBar && NothingToScroll(VertScrollInfo()); }

// The bar, slider and button rectangles are all in screen coordinates, so they can be compared
// with the cursor directly; drawing goes through ScreenToWindow. The strip lies along the bottom
// edge inside the border and leaves the corner beside a vertical bar free.
TRect TSysScrollingStyleHook::HorzScrollRect() {
    const TPoint b = BtnSize();
    const TRect bw = GetBorderWidths();
    const TRect w = FSysControl->WindowRect();
    TRect r(w.Left, w.Bottom - b.Y, w.Right, w.Bottom);
    if (bw.Left > 0 || bw.Top > 0 || bw.Right > 0 || bw.Bottom > 0) {
        r.Left += bw.Left;
        r.Right -= bw.Right;
        r.Bottom -= bw.Bottom;
        // The top is worked out again from the moved bottom, so the border shifts the bar up
        // without making it thinner.
        r.Top = r.Bottom - b.Y;
    }
    if (FVertScrollBar) {
        if (LeftScrollBar()) r.Left += b.X;
        else r.Right -= b.X;
    }
    return r;
}

TRect TSysScrollingStyleHook::VertScrollRect() {
    const TPoint b = BtnSize();
    const TRect bw = GetBorderWidths();
    const TRect w = FSysControl->WindowRect();
    const bool left = LeftScrollBar();
    // The right edge is only a placeholder here: it follows from Left once the border has moved
    // that, which keeps the width at b.X on either side of the window.
    TRect r(left ? w.Left : w.Right - b.X, w.Top, 0, w.Bottom);
    r.Left += left ? bw.Left : -bw.Right;
    r.Top += bw.Top;
    r.Bottom -= bw.Bottom;
    r.Right = r.Left + b.X;
    if (FHorzScrollBar) r.Bottom -= b.Y;
    return r;
}

TRect TSysScrollingStyleHook::HorzTrackRect() {
    TRect r = HorzScrollRect();
    // An empty bar gives an empty track at once, since taking the ends off it would turn the
    // rectangle inside out.
    if (r.Width() <= 0) return TRect();
    const int thumb = GetSysMetricsForDpi(SM_CXHTHUMB);
    r.Left += thumb;
    r.Right -= thumb;
    return r;
}

TRect TSysScrollingStyleHook::VertTrackRect() {
    TRect r = VertScrollRect();
    if (r.Width() <= 0) return TRect();
    const int thumb = GetSysMetricsForDpi(SM_CYVTHUMB);
    r.Top += thumb;
    r.Bottom -= thumb;
    return r;
}

TRect TSysScrollingStyleHook::HorzLeftRect() {
    TRect r = HorzScrollRect();
    r.Right = r.Left + BtnSize().X;
    return r;
}

TRect TSysScrollingStyleHook::HorzRightRect() {
    TRect r = HorzScrollRect();
    r.Left = r.Right - BtnSize().X;
    return r;
}

TRect TSysScrollingStyleHook::VertUpRect() {
    TRect r = VertScrollRect();
    r.Bottom = r.Top + BtnSize().Y;
    return r;
}

TRect TSysScrollingStyleHook::VertDownRect() {
    TRect r = VertScrollRect();
    r.Top = r.Bottom - BtnSize().Y;
    return r;
}

// The slider takes the share of the track that the page takes of the range, but never less than
// b.Y so that it can still be grabbed. With a range of 0 to 100, a 234 pixel bar and 17 pixel
// buttons, a page of 20 gives 20 * 200 / 100 = 40 pixels; a page of 5 would give 10 and is raised
// to 17.
int TSysScrollingStyleHook::HorzSliderLength() {
    const SCROLLINFO i = HorzScrollInfo();
    const TPoint b = BtnSize();
    return std::max<int>(Scale(int(i.nPage), HorzScrollRect().Width() - 2 * b.X, i.nMax - i.nMin), b.Y);
}

int TSysScrollingStyleHook::VertSliderLength() {
    const SCROLLINFO i = VertScrollInfo();
    return std::max<int>(Scale(int(i.nPage), VertTrackRect().Height(), i.nMax - i.nMin), BtnSize().Y);
}

// Distance of the slider from the start of the track, not of the bar: position 50 in a range of 0
// to 100 on a 200 pixel track gives 100. An empty range gives 0 through Scale.
int TSysScrollingStyleHook::HorzSliderOffset() {
    const SCROLLINFO i = HorzScrollInfo();
    return Scale(i.nPos, HorzTrackRect().Width(), i.nMax - i.nMin);
}

int TSysScrollingStyleHook::VertSliderOffset() {
    const SCROLLINFO i = VertScrollInfo();
    return Scale(i.nPos, VertTrackRect().Height(), i.nMax - i.nMin);
}

TRect TSysScrollingStyleHook::HorzSliderRect() {
    const TRect t = HorzTrackRect();
    const int left = t.Left + HorzSliderOffset();
    return TRect(left, t.Top, left + HorzSliderLength(), t.Bottom);
}

TRect TSysScrollingStyleHook::VertSliderRect() {
    const TRect t = VertTrackRect();
    const int top = t.Top + VertSliderOffset();
    return TRect(t.Left, top, t.Right, top + VertSliderLength());
}

// Unlike the slider offset this counts from the start of the bar, so the length of the first arrow
// button is added.
int TSysScrollingStyleHook::HorzPosToPixel(int Pos) {
    const SCROLLINFO i = HorzScrollInfo();
    return Scale(Pos, HorzTrackRect().Width(), i.nMax - i.nMin) + BtnSize().X;
}

int TSysScrollingStyleHook::VertPosToPixel(int Pos) {
    const SCROLLINFO i = VertScrollInfo();
    return Scale(Pos, VertTrackRect().Height(), i.nMax - i.nMin) + BtnSize().Y;
}

// The origin is the corner of the whole window, frame included, which is also the origin of the DC
// that GetWindowDC returns.
TPoint TSysScrollingStyleHook::ScreenToWindow(const TPoint& Point) const {
    const TRect w = FSysControl->WindowRect();
    return TPoint(Point.X - w.Left, Point.Y - w.Top);
}

// Turns a screen point into a scroll position during a drag, and as a side effect stores in
// FTrackingRect where DrawBar must show the thumb. It relies on FDownDis from PressBar, the
// distance between the slider's leading edge and the point where it was grabbed.
int TSysScrollingStyleHook::HorzPointToPos(const TPoint& Point) {
    const SCROLLINFO i = HorzScrollInfo();
    const TRect w = FSysControl->WindowRect();
    const int d = Point.X - FDownDis - w.Left;
    TRect track = HorzTrackRect();
    track.Offset(-w.Left, -w.Top);
    const int length = HorzSliderLength();
    const int t = d - (HorzScrollRect().Left - w.Left);
    // Relative to the bar, as DrawBar's bitmap is, and not limited to the track; DrawBar pushes it
    // back between the buttons.
    FTrackingRect = TRect(t, 0, t + length, BtnSize().Y);
    const int range = i.nMax - i.nMin;
    // The slider's free travel is mapped onto the reachable positions. With a range of 0 to 100,
    // page 20, track 200 and slider 40, an edge 80 pixels into the track gives 80 * 81 / 160 =
    // 40.5, so 41. For an empty range the pixel distance itself goes into the limits below.
    int pos = range < 1 ? d - track.Left : Scale(d - track.Left, range - int(i.nPage) + 1, track.Width() - length);
    // The last reachable position shows the final page: 100 - 20 + 1 = 81. The lower limit is
    // applied afterwards, so it wins when the page is larger than the range and this value is
    // negative.
    pos = std::min(pos, i.nMax - int(i.nPage) + 1);
    return std::max(pos, 0);
}

int TSysScrollingStyleHook::VertPointToPos(const TPoint& Point) {
    const SCROLLINFO i = VertScrollInfo();
    const TRect w = FSysControl->WindowRect();
    const int d = Point.Y - FDownDis - w.Top;
    TRect track = VertTrackRect();
    track.Offset(-w.Left, -w.Top);
    const int length = VertSliderLength();
    const int t = d - (VertScrollRect().Top - w.Top);
    FTrackingRect = TRect(0, t, BtnSize().X, t + length);
    const int range = i.nMax - i.nMin;
    // One step more than in the horizontal case, so the last position comes slightly before the
    // end of the travel. With range 100, page 20 and 160 free pixels, 158 * 82 / 160 rounds to 81,
    // the highest position the limit below lets through.
    int pos = range < 1 ? d - track.Top : Scale(d - track.Top, range - int(i.nPage) + 2, track.Height() - length);
    pos = std::min(pos, i.nMax - int(i.nPage) + 1);
    return std::max(pos, 0);
}

// ---- scrolling ----

void TSysScrollingStyleHook::Scroll(TScrollBarKind Kind, TSysScrollingType ScrollType, int Pos, int) {
    const UINT msg = Kind == sbVertical ? WM_VSCROLL : WM_HSCROLL;
    int code = -1;
    switch (ScrollType) {
    case skTracking:
        // Remembered because WndProc puts this position into the closing SB_THUMBPOSITION message.
        FLstPos = Pos;
        // The flag is up just for the length of this send, so the hook's own tracking message can
        // be told from others that arrive during a drag.
        FAllowScrolling = true;
        SendMessageW(FHandle, msg, MAKEWPARAM(SB_THUMBTRACK, Pos), 0);
        FAllowScrolling = false;
        return;
    case skLineUp: code = Kind == sbVertical ? SB_LINEUP : -1; break;
    case skLineLeft: code = Kind == sbHorizontal ? SB_LINELEFT : -1; break;
    case skLineDown: code = Kind == sbVertical ? SB_LINEDOWN : -1; break;
    case skLineRight: code = Kind == sbHorizontal ? SB_LINERIGHT : -1; break;
    case skPageUp: code = Kind == sbVertical ? SB_PAGEUP : -1; break;
    case skPageLeft: code = Kind == sbHorizontal ? SB_PAGELEFT : -1; break;
    case skPageDown: code = Kind == sbVertical ? SB_PAGEDOWN : -1; break;
    case skPageRight: code = Kind == sbHorizontal ? SB_PAGERIGHT : -1; break;
    default: break;
    }
    if (code >= 0) SendMessageW(FHandle, msg, WPARAM(code), 0);
}

// ---- timers ----

void TSysScrollingStyleHook::StartTimer(void (TSysScrollingStyleHook::*Tick)(rtl::TObject*)) {
    StopTrackTimer();
    FTrackTimer = std::make_unique<TTimer>(nullptr);
    FTrackTimer->SetInterval(100);
    FTrackTimer->SetOnTimer(rtl::TNotifyEvent(this, Tick));
    FTrackTimer->SetEnabled(true);
}

void TSysScrollingStyleHook::StartRepeatTimer() { StartTimer(&TSysScrollingStyleHook::RepeatTick); }
void TSysScrollingStyleHook::StartPageTimer() { StartTimer(&TSysScrollingStyleHook::PageTick); }
void TSysScrollingStyleHook::StartTrackTimer() { StartTimer(&TSysScrollingStyleHook::TrackTick); }

void TSysScrollingStyleHook::StopTrackTimer() { FTrackTimer.reset(); }

// Kind and type were set by PressBar before it started the timer; the ticks arrive while the
// default procedure is busy with the held button.
void TSysScrollingStyleHook::RepeatTick(rtl::TObject*) { Scroll(FScrollKind, FScrollingType, 0, 0); }

void TSysScrollingStyleHook::PageTick(rtl::TObject*) {
    POINT p{};
    GetCursorPos(&p);
    // Paging ends once the slider has come under the pointer; without this test it would run past
    // the point that was pressed and back out from under it.
    if (FVertScrollBar && VertSliderRect().Contains(p)) return;
    if (FHorzScrollBar && HorzSliderRect().Contains(p)) return;
    if (FScrollingType != skNone) Scroll(FScrollKind, FScrollingType, 0, 0);
}

void TSysScrollingStyleHook::TrackTick(rtl::TObject*) {
    POINT p{};
    GetCursorPos(&p);
    const TPoint cursor(p);
    // Nothing is sent while the pointer rests where the last tick saw it or where the press was,
    // so a plain click on the thumb doesn't scroll.
    if (cursor == FPrevPoint || cursor == FDownPoint) return;
    SendMessageW(FHandle, CM_SCROLL_TRACKING, MAKEWPARAM(p.x, p.y), 0);
    FPrevPoint = cursor;
    // After the first move the press point loses its special role; otherwise dragging back to
    // exactly that point would be ignored and the thumb would stay where it was.
    FDownPoint = TPoint(-1, -1);
}

// ---- drawing ----

void TSysScrollingStyleHook::PaintNC(TCanvas* Canvas) {
    // During a drag WMTracking draws the bar itself on each move, so painting of the frame leaves
    // the bars alone.
    if (!Canvas->HandleAllocated() || FTracking) return;
    if (FVertScrollBar) DrawVertBar(Canvas->Handle());
    if (FHorzScrollBar) DrawHorzBar(Canvas->Handle());
}

void TSysScrollingStyleHook::DrawBarCorner(HDC DC, const TRect& R) {
    FillSolidRect(DC, R, StyleServices()->GetStyleColor(scWindow));
}

void TSysScrollingStyleHook::DrawHorzBar(HDC DC) { DrawBar(DC, false); }
void TSysScrollingStyleHook::DrawVertBar(HDC DC) { DrawBar(DC, true); }

// Draws one bar into a bitmap and copies it to the window in one go, so the parts don't flicker. A
// null DC means the bar is redrawn outside a paint: the window's DC is then fetched here and
// released at the end. A DC passed in stays with the caller.
void TSysScrollingStyleHook::DrawBar(HDC DC, bool Vertical) {
    if (Vertical ? !FVertScrollBar : !FHorzScrollBar) return;
    const TRect bar = Vertical ? VertScrollRect() : HorzScrollRect();
    if (bar.Width() <= 0) return;
    const bool own = DC == nullptr;
    HDC dc = own ? GetWindowDC(FHandle) : DC;
    if (!dc) return;
    TCustomStyleServices* style = StyleServices();
    const TPoint b = BtnSize();
    const TPoint at = ScreenToWindow(bar.TopLeft());
    // With both bars present, the square where they meet belongs to neither rectangle and is
    // filled along with the horizontal bar.
    if (!Vertical && FVertScrollBar) {
        if (LeftScrollBar()) {
            const TPoint c = ScreenToWindow(TPoint(bar.Left - b.X, bar.Top));
            FillSolidRect(dc, TRect(c.X, c.Y, c.X + b.X, c.Y + b.Y), FColor);
        } else {
            const TPoint c = ScreenToWindow(TPoint(bar.Right, bar.Top));
            DrawBarCorner(dc, TRect(c.X, c.Y, c.X + b.X, c.Y + b.Y));
        }
    }
    // Two different conditions: disabled also covers a disabled window and picks the greyed parts,
    // while barDisabled below looks at the range alone and drops the thumb. A disabled window with
    // something to scroll thus still shows a grey thumb.
    const bool disabled = !FSysControl->Enabled() || (Vertical ? VertScrollDisabled() : HorzScrollDisabled());
    const int w = bar.Width(), h = bar.Height();
    auto bitmap = std::make_unique<TBitmap>(w, h);
    HDC bdc = bitmap->Canvas()->Handle();
    auto draw = [&](TThemedScrollBar Detail, const TRect& R) {
        style->DrawElement(bdc, style->GetElementDetails(Detail), R);
    };
    const bool barDisabled = Vertical ? VertScrollDisabled() : HorzScrollDisabled();
    if (Vertical) {
        draw(disabled ? tsUpperTrackVertDisabled : tsUpperTrackVertNormal, TRect(0, 0, w, h));
        draw(disabled ? tsArrowBtnUpDisabled : FBtnUpDetail, TRect(0, 0, b.X, b.Y));
        if (!barDisabled) {
            // In a drag the thumb follows the pointer by the pixel through FTrackingRect;
            // otherwise it stands where the scroll position puts it, which moves in steps.
            TRect thumb = FTracking ? FTrackingRect : TRect(0, b.Y + VertSliderOffset(), w, b.Y + VertSliderOffset() + VertSliderLength());
            // The minimum slider length or a far drag can carry the thumb over a button, so it is
            // moved back whole. In a 234 pixel bar with 17 pixel buttons the limit is 217: a thumb
            // from 190 to 230 is shifted by -13 to 177 to 217.
            if (thumb.Top < b.Y) thumb.Offset(0, b.Y - thumb.Top);
            if (thumb.Bottom > h - b.Y) thumb.Offset(0, h - b.Y - thumb.Bottom);
            draw(disabled ? tsThumbBtnVertDisabled : FVertBtnSliderDetail, thumb);
        }
        draw(disabled ? tsArrowBtnDownDisabled : FBtnDownDetail, TRect(0, h - b.Y, w, h));
    } else {
        draw(disabled ? tsUpperTrackHorzDisabled : tsUpperTrackHorzNormal, TRect(0, 0, w, h));
        draw(disabled ? tsArrowBtnLeftDisabled : FBtnLeftDetail, TRect(0, 0, b.X, b.Y));
        if (!barDisabled) {
            TRect thumb = FTracking ? FTrackingRect : TRect(b.X + HorzSliderOffset(), 0, b.X + HorzSliderOffset() + HorzSliderLength(), h);
            if (thumb.Left < b.X) thumb.Offset(b.X - thumb.Left, 0);
            if (thumb.Right > w - b.X) thumb.Offset(w - b.X - thumb.Right, 0);
            draw(disabled ? tsThumbBtnHorzDisabled : FHorzBtnSliderDetail, thumb);
        }
        draw(disabled ? tsArrowBtnRightDisabled : FBtnRightDetail, TRect(w - b.X, 0, w, h));
    }
    BitBlt(dc, at.X, at.Y, w, h, bdc, 0, 0, SRCCOPY);
    if (own) ReleaseDC(FHandle, dc);
}

// ---- messages ----

void TSysScrollingStyleHook::ResetBarDetails(bool NeedEnabled) {
    if (FNCMouseDown || (NeedEnabled && !FSysControl->Enabled())) return;
    if (FVertScrollBar && !VertScrollDisabled() &&
        (FBtnUpDetail != tsArrowBtnUpNormal || FBtnDownDetail != tsArrowBtnDownNormal ||
         FVertBtnSliderDetail != tsThumbBtnVertNormal)) {
        FBtnUpDetail = tsArrowBtnUpNormal;
        FBtnDownDetail = tsArrowBtnDownNormal;
        FVertBtnSliderDetail = tsThumbBtnVertNormal;
        DrawVertBar(nullptr);
    }
    if (FHorzScrollBar && !HorzScrollDisabled() &&
        (FBtnLeftDetail != tsArrowBtnLeftNormal || FBtnRightDetail != tsArrowBtnRightNormal ||
         FHorzBtnSliderDetail != tsThumbBtnHorzNormal)) {
        FBtnLeftDetail = tsArrowBtnLeftNormal;
        FBtnRightDetail = tsArrowBtnRightNormal;
        FHorzBtnSliderDetail = tsThumbBtnHorzNormal;
        DrawHorzBar(nullptr);
    }
}

void TSysScrollingStyleHook::MouseLeave() {
    // NeedEnabled is false here, so a highlight also goes away when the window was disabled while
    // the pointer was over it.
    if (!FNCMouseDown) ResetBarDetails(false);
}

void TSysScrollingStyleHook::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_NCCALCSIZE: WMNCCalcSize(Message); break;
    case WM_NCHITTEST: WMNCHitTest(Message); break;
    case WM_NCLBUTTONDOWN: WMNCLButtonDown(Message); break;
    case WM_NCLBUTTONUP: WMNCLButtonUp(Message); break;
    case CM_SCROLL_TRACKING: WMTracking(Message); break;
    default: TMouseTrackSysControlStyleHook::Dispatch(Message); break;
    }
}

void TSysScrollingStyleHook::WMNCCalcSize(TMessage& Message) {
    // Returning without setting FHandled leaves the message to the usual handling; the other
    // handlers guarded this way do the same.
    if (!FOverridePaintNC || !IsStyled()) return;
    const TRect b = GetBorderWidths();
    const LONG_PTR style = FSysControl->Style();
    // The presence of the bars is recorded here from the window style, and the geometry, drawing
    // and hit testing rely on these flags. They must be read before the style bits are taken away
    // below.
    FVertScrollBar = style & WS_VSCROLL;
    FHorzScrollBar = style & WS_HSCROLL;
    // The message carries either a RECT or an NCCALCSIZE_PARAMS, whose first member is also the
    // proposed window rectangle, so this cast fits both forms.
    auto* r = reinterpret_cast<RECT*>(Message.LParam);
    // A copy is needed because the default procedure overwrites the rectangle with its client
    // area, while the hook's own frame is measured from the window's edges.
    const RECT window = *r;
    // Taken on after it was made, the window keeps its own frame, bars or none, so bars that come later
    // take their room from the client and not from the frame. Its own calculation must not count the
    // bars this hook draws.
    if (!FHookedDirectly) {
        if (FVertScrollBar || FHorzScrollBar) FSysControl->SetStyle(style & ~LONG_PTR(WS_VSCROLL | WS_HSCROLL));
        Message.Result = CallDefaultProc(Message);
        // The bits go back straight after the call, as the next size calculation reads them to
        // find out whether there are bars.
        if (FVertScrollBar || FHorzScrollBar) FSysControl->SetStyle(style);
    }
    // A frame the hook paints takes the place of the window's; taken on at creation, the hook computes
    // the client alone.
    const bool widths = b.Left > 0 || b.Top > 0 || b.Right > 0 || b.Bottom > 0;
    if (FSysControl->HasBorder() && widths && (FHookedDirectly || PaintsOwnFrame())) {
        *r = RECT{window.left + b.Left, window.top + b.Top, window.right - b.Right, window.bottom - b.Bottom};
        Message.Result = 0;
    }
    const TPoint btn = BtnSize();
    // The bars' room comes off last, whichever way the frame was computed. For a window from 0 to
    // 200 with borders of 2 and a bar 17 wide on the right, the client ends at 200 - 2 - 17 = 181.
    if (FVertScrollBar) {
        if (LeftScrollBar()) r->left += btn.X;
        else r->right -= btn.X;
    }
    if (FHorzScrollBar) r->bottom -= btn.Y;
    FHandled = true;
}

// Updates the looks of one bar's parts for a pointer at screen point P and tells whether the bar
// must be redrawn; drawing is left to the caller. It does nothing for a disabled window, a bar
// with nothing to scroll or a held button.
bool TSysScrollingStyleHook::HotTrackBar(const TPoint& P, bool Vertical) {
    const bool active = FSysControl->Enabled() && !FNCMouseDown && !(Vertical ? VertScrollDisabled() : HorzScrollDisabled());
    if (!active) return false;
    TThemedScrollBar& first = Vertical ? FBtnUpDetail : FBtnLeftDetail;
    TThemedScrollBar& last = Vertical ? FBtnDownDetail : FBtnRightDetail;
    TThemedScrollBar& thumb = Vertical ? FVertBtnSliderDetail : FHorzBtnSliderDetail;
    const TThemedScrollBar firstNormal = Vertical ? tsArrowBtnUpNormal : tsArrowBtnLeftNormal;
    const TThemedScrollBar lastNormal = Vertical ? tsArrowBtnDownNormal : tsArrowBtnRightNormal;
    const TThemedScrollBar thumbNormal = Vertical ? tsThumbBtnVertNormal : tsThumbBtnHorzNormal;
    const TThemedScrollBar firstHot = Vertical ? tsArrowBtnUpHot : tsArrowBtnLeftHot;
    const TThemedScrollBar lastHot = Vertical ? tsArrowBtnDownHot : tsArrowBtnRightHot;
    const TThemedScrollBar thumbHot = Vertical ? tsThumbBtnVertHot : tsThumbBtnHorzHot;
    bool redraw = false;
    if ((Vertical ? VertUpRect() : HorzLeftRect()).Contains(P)) {
        // Compared before the assignment: first is a reference to the stored look, so in the other
        // order a change would never be seen.
        redraw = first != firstHot;
        thumb = thumbNormal;
        first = firstHot;
    } else if ((Vertical ? VertDownRect() : HorzRightRect()).Contains(P)) {
        redraw = last != lastHot;
        thumb = thumbNormal;
        last = lastHot;
    } else if ((Vertical ? VertSliderRect() : HorzSliderRect()).Contains(P)) {
        redraw = thumb != thumbHot;
        first = firstNormal;
        last = lastNormal;
        thumb = thumbHot;
    } else {
        redraw = first != firstNormal || last != lastNormal || thumb != thumbNormal;
        first = firstNormal;
        last = lastNormal;
        thumb = thumbNormal;
    }
    return redraw;
}

void TSysScrollingStyleHook::WMNCHitTest(TMessage& Message) {
    if (!FOverridePaintNC || !IsStyled()) return;
    Message.Result = CallDefaultProc(Message);
    const TPoint p(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    if (FVertScrollBar && VertScrollRect().Contains(p)) {
        // This code comes back as WParam of the button message, where WMNCLButtonDown uses it to
        // choose the bar.
        Message.Result = HTVSCROLL;
        if (HotTrackBar(p, true)) DrawVertBar(nullptr);
    }
    if (FHorzScrollBar && HorzScrollRect().Contains(p)) {
        Message.Result = HTHSCROLL;
        if (HotTrackBar(p, false)) DrawHorzBar(nullptr);
    }
    FHandled = true;
}

// Handles a press on a bar from start to end. It sets the pressed look, starts a timer and calls
// the default procedure, which keeps control until the button is let go; the ticks do the
// scrolling meanwhile. Then the timer stops. The part under the pointer decides: thumb, arrow
// button or the track between them.
void TSysScrollingStyleHook::PressBar(TMessage& Message, bool Vertical) {
    // Where the press was, from the message: with input queued the pointer may be elsewhere by now.
    const TPoint cursor(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    const SCROLLINFO info = Vertical ? VertScrollInfo() : HorzScrollInfo();
    FScrollKind = Vertical ? sbVertical : sbHorizontal;
    FDownPoint = cursor;
    // Kept for the whole drag so that the thumb doesn't jump its edge to the pointer: grabbed 5
    // pixels in, it stays 5 pixels behind.
    FDownDis = Vertical ? cursor.Y - VertSliderRect().Top : cursor.X - HorzSliderRect().Left;
    FPrevPos = info.nPos;
    auto redraw = [&] { Vertical ? DrawVertBar(nullptr) : DrawHorzBar(nullptr); };
    TThemedScrollBar& first = Vertical ? FBtnUpDetail : FBtnLeftDetail;
    TThemedScrollBar& last = Vertical ? FBtnDownDetail : FBtnRightDetail;
    TThemedScrollBar& thumb = Vertical ? FVertBtnSliderDetail : FHorzBtnSliderDetail;
    const TRect slider = Vertical ? VertSliderRect() : HorzSliderRect();
    if (slider.Contains(cursor)) {
        thumb = Vertical ? tsThumbBtnVertPressed : tsThumbBtnHorzPressed;
        // A press without a move ends at the position it started from.
        FLstPos = info.nPos;
        StartTrackTimer();
        redraw();
        // Set only after the redraw: with FTracking on, DrawBar would use FTrackingRect, which
        // still holds the rectangle of an earlier drag until the first move.
        FTracking = true;
        if (Vertical) FAllowScrolling = false;
        Message.Result = CallDefaultProc(Message);
        StopTrackTimer();
        thumb = Vertical ? tsThumbBtnVertNormal : tsThumbBtnHorzNormal;
        // Cleared before the redraw, so that the thumb is drawn from the final scroll position and
        // not from the last place of the pointer.
        FTracking = false;
        redraw();
    } else if ((Vertical ? VertUpRect() : HorzLeftRect()).Contains(cursor) ||
               (Vertical ? VertDownRect() : HorzRightRect()).Contains(cursor)) {
        const bool up = (Vertical ? VertUpRect() : HorzLeftRect()).Contains(cursor);
        if (up) {
            FScrollingType = Vertical ? skLineUp : skLineLeft;
            first = Vertical ? tsArrowBtnUpPressed : tsArrowBtnLeftPressed;
            if (!Vertical) last = tsArrowBtnRightNormal;
        } else {
            FScrollingType = Vertical ? skLineDown : skLineRight;
            last = Vertical ? tsArrowBtnDownPressed : tsArrowBtnRightPressed;
            if (!Vertical) first = tsArrowBtnLeftNormal;
        }
        redraw();
        // The timer must run before the default procedure is called, since that call doesn't
        // return until the button is up.
        StartRepeatTimer();
        Message.Result = CallDefaultProc(Message);
        StopTrackTimer();
        first = Vertical ? tsArrowBtnUpNormal : tsArrowBtnLeftNormal;
        last = Vertical ? tsArrowBtnDownNormal : tsArrowBtnRightNormal;
        redraw();
    } else {
        const int at = Vertical ? cursor.Y : cursor.X;
        const int start = Vertical ? slider.Top : slider.Left;
        const int end = Vertical ? slider.Bottom : slider.Right;
        // The far edge counts as outside the slider: with a slider from 40 to 80, a press at 80
        // pages forward and one at 39 pages back. With skNone the page timer's ticks send nothing.
        FScrollingType = at >= end   ? (Vertical ? skPageDown : skPageRight)
                         : at < start ? (Vertical ? skPageUp : skPageLeft)
                                      : skNone;
        redraw();
        StartPageTimer();
        Message.Result = CallDefaultProc(Message);
        StopTrackTimer();
    }
    FTracking = false;
    redraw();
}

void TSysScrollingStyleHook::WMNCLButtonDown(TMessage& Message) {
    if (!FOverridePaintNC || !IsStyled()) return;
    // A disabled window gets the default handling alone: no pressed look, no timer and no change
    // of the tracking state.
    if (!FSysControl->Enabled()) {
        Message.Result = CallDefaultProc(Message);
        FHandled = true;
        return;
    }
    // Stays set for the whole press, because PressBar returns only after the release. HotTrackBar
    // and ResetBarDetails look at it and keep their hands off the parts meanwhile.
    FNCMouseDown = true;
    FTracking = false;
    if (Message.WParam == HTVSCROLL && !VertScrollDisabled()) PressBar(Message, true);
    else if (Message.WParam == HTHSCROLL && !HorzScrollDisabled()) PressBar(Message, false);
    else Message.Result = CallDefaultProc(Message);
    FTracking = false;
    FNCMouseDown = false;
    // A vertical thumb drag has switched this off, so it is switched on again here however the
    // press ended.
    FAllowScrolling = true;
    FHandled = true;
}

void TSysScrollingStyleHook::WMNCLButtonUp(TMessage& Message) {
    Message.Result = CallDefaultProc(Message);
    FHandled = true;
}

// One step of a thumb drag, sent by TrackTick. The pointer is read afresh instead of being taken
// from the message. The order counts: the point is turned into a position first, which also
// updates FTrackingRect, then the bar is drawn from that, then the window is told to scroll.
void TSysScrollingStyleHook::WMTracking(TMessage& Message) {
    if (!FOverridePaintNC || !IsStyled()) return;
    POINT cp{};
    GetCursorPos(&cp);
    const TPoint cursor(cp);
    if (FScrollKind == sbVertical && cursor.Y >= 0) {
        const int pos = VertPointToPos(cursor);
        FTrackingPos = VertPosToPixel(pos);
        DrawVertBar(nullptr);
        Scroll(sbVertical, skTracking, pos, pos - FPrevPos);
        // Read back from the window, which need not have taken the position it was sent.
        FPrevPos = VertScrollInfo().nPos;
    } else if (FScrollKind == sbHorizontal && cursor.X >= 0) {
        const int pos = HorzPointToPos(cursor);
        FTrackingPos = HorzPosToPixel(pos);
        DrawHorzBar(nullptr);
        Scroll(sbHorizontal, skTracking, pos, pos - FPrevPos);
        FPrevPos = HorzScrollInfo().nPos;
    }
    Message.Result = 0;
    FHandled = true;
}

void TSysScrollingStyleHook::WndProc(TMessage& Message) {
    const bool styled = FOverridePaintNC && IsStyled();
    switch (Message.Msg) {
    case WM_PAINT:
        if (!styled) {
            Message.Result = CallDefaultProc(Message);
            return;
        }
        TMouseTrackSysControlStyleHook::WndProc(Message);
        // The bars are drawn again after the window has painted, since scrolled content often
        // comes with a new position. During a drag they are left to WMTracking.
        if (!FTracking) {
            if (FVertScrollBar) DrawVertBar(nullptr);
            if (FHorzScrollBar) DrawHorzBar(nullptr);
        }
        return;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (LOWORD(Message.WParam) == SB_THUMBPOSITION) {
            // A thumb let go before the tracking timer's next tick ends where the pointer let go, not
            // where the last tick left it.
            if (FTracking && FOverridePaintNC && styled) {
                POINT cp{};
                GetCursorPos(&cp);
                FLstPos = FScrollKind == sbVertical ? VertPointToPos(TPoint(cp)) : HorzPointToPos(TPoint(cp));
            }
            // The position in the message is replaced by the hook's own: that of the last tracking
            // step, the pointer's at the release or, for a press without a move, the starting one.
            Message.WParam = MAKEWPARAM(SB_THUMBPOSITION, FLstPos);
            Message.Result = CallDefaultProc(Message);
        } else if (styled) {
            TMouseTrackSysControlStyleHook::WndProc(Message);
        } else {
            Message.Result = CallDefaultProc(Message);
        }
        return;
    case WM_MOUSEMOVE:
    case WM_NCMOUSELEAVE:
        if (!styled) {
            Message.Result = CallDefaultProc(Message);
            return;
        }
        // A move over the client or a pointer leaving the frame means that it is on no bar, so any
        // highlight is removed before the message goes on.
        ResetBarDetails(true);
        TMouseTrackSysControlStyleHook::WndProc(Message);
        return;
    case WM_MOUSEWHEEL:
        TMouseTrackSysControlStyleHook::WndProc(Message);
        // Drawn after the inherited handling, when the wheel has already changed the position that
        // the thumb is computed from.
        if (FVertScrollBar) DrawVertBar(nullptr);
        return;
    default: TMouseTrackSysControlStyleHook::WndProc(Message); return;
    }
}

// ---------------------------------------------------------------------------------------------------
// TSysScrollBarStyleHook

TSysScrollBarStyleHook::TSysScrollBarStyleHook(HWND AHandle) : TSysStyleHook(AHandle) {
    SetStyleElements(TStyleElements{seClient});
}

// For a scroll bar control only the size box or size grip is painted from the style; other bars
// are painted by their own procedure, and messages besides painting and erasing take the inherited
// path.
void TSysScrollBarStyleHook::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_PAINT:
        if (FOverridePaint && (FSysControl->Style() & (SBS_SIZEBOX | SBS_SIZEGRIP))) {
            PAINTSTRUCT ps{};
            // BeginPaint marks the window as painted, without which WM_PAINT would keep coming.
            // The drawing uses a DC from GetDC, so it covers the client area and not just the part
            // to be updated.
            BeginPaint(FHandle, &ps);
            HDC dc = GetDC(FHandle);
            DrawStyleElement(dc, StyleServices()->GetElementDetails(tsSizeBoxLeftAlign), FSysControl->ClientRect(), true);
            ReleaseDC(FHandle, dc);
            EndPaint(FHandle, &ps);
            Message.Result = 0;
            return;
        }
        Message.Result = CallDefaultProc(Message);
        return;
    case WM_ERASEBKGND:
        // The 1 says the background is done, so nothing is erased before the control is painted
        // and it doesn't flicker.
        Message.Result = FOverridePaint ? 1 : CallDefaultProc(Message);
        return;
    default: TSysStyleHook::WndProc(Message); return;
    }
}

// ---------------------------------------------------------------------------------------------------
// helpers of the dialog hook

void FillSolidRect(HDC DC, const TRect& R, TColor Color) {
    // ColorToRGB resolves system colours, and the mask leaves the 24 bits of a COLORREF. The brush
    // belongs to this function and is deleted after the fill.
    HBRUSH brush = CreateSolidBrush(COLORREF(ColorToRGB(Color)) & 0xFFFFFF);
    const RECT r = R;
    FillRect(DC, &r, brush);
    DeleteObject(brush);
}

// Position counts from 0, not by command. A null menu, a negative position or an item that can't
// be read counts as not disabled.
bool IsMenuItemDisabled(HMENU Menu, int Position) {
    if (!Menu || Position < 0) return false;
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE;
    if (!GetMenuItemInfoW(Menu, UINT(Position), TRUE, &info)) return false;
    return info.fState & (MF_GRAYED | MF_DISABLED);
}

// Finds the first item of this menu with the given command; items inside submenus are not
// searched. The answer is a position as IsMenuItemDisabled expects it, and its -1 for no match is
// accepted there too.
int MenuItemPosition(HMENU Menu, UINT Command) {
    if (!Menu) return -1;
    // GetMenuItemCount returns -1 on failure; the loop then doesn't run and the result is -1 as
    // well.
    const int count = GetMenuItemCount(Menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID;
        if (GetMenuItemInfoW(Menu, UINT(i), TRUE, &info) && info.wID == Command) return i;
    }
    return -1;
}

// All three must hold: no direct child of class Edit, a control with the identifier 0xFFFF, and
// user data that isn't zero. FindWindowExW looks only at direct children, so an edit box nested
// deeper doesn't count.
bool IsSimpleDialog(HWND Window) {
    return !FindWindowExW(Window, nullptr, u"Edit", nullptr) && GetDlgItem(Window, 0xFFFF) &&
           GetWindowLongPtrW(Window, GWLP_USERDATA) != 0;
}

// ---------------------------------------------------------------------------------------------------
// registration

void RegisterFormStyleHooks() {
    TSystemHooks hooks = TStyleManager::SystemHooks();
    // The library's own dialog hook is switched off before the style is tested, so it stays off
    // even when the function returns early and registers nothing.
    hooks.Exclude(shDialogs);
    TStyleManager::SetSystemHooks(hooks);
    TCustomStyleServices* style = TStyleManager::ActiveStyle();
    if (!style || !style->Available()) return;
    TSysStyleManager::RegisterSysStyleHook(QStringLiteral("#32770"), &CreateHook<TSysDialogStyleHook>);
    TSysStyleManager::RegisterSysStyleHook(QStringLiteral("ScrollBar"), &CreateHook<TSysScrollBarStyleHook>);
}

// Names and creator functions must match those in RegisterFormStyleHooks pair by pair, so a hook
// added there needs its line here.
void UnRegisterFormStyleHooks() {
    TSysStyleManager::UnRegisterSysStyleHook(QStringLiteral("#32770"), &CreateHook<TSysDialogStyleHook>);
    TSysStyleManager::UnRegisterSysStyleHook(QStringLiteral("ScrollBar"), &CreateHook<TSysScrollBarStyleHook>);
}

} // namespace styling
