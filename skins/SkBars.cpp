// skins/SkBars.cpp: skinned docks and toolbars, their backgrounds and docked non-client areas, the
// right-align spacer and anchored items, customizing by drag and drop, and the floating frame.
#include "skins/SkBars.h"

#include "skins/SkPopup.h"
#include "skins/SkSkinsPaint.h"
#include "skins/SkStatusBar.h"

#include <algorithm>

namespace skins {

using bars::TBarCustomItem;
using bars::TBarItemViewer;
using vcl::TCanvas;

// One byte per row, seven rows. DrawDragHandleAndCloseButton widens each row to a 16-bit word
// before drawing it.
const uint8_t CloseGlyph[7] = {0x00, 0xCC, 0x78, 0x30, 0x78, 0xCC, 0x00};

namespace {

bool Designing(const rtl::TComponent* C) { return C->ComponentState().Contains(rtl::csDesigning); }

TSkSkinType SkinType() { return GetSkinManager()->GetSkinType(); }

template <class E> vcl::TThemedElementDetails Themed(E Detail) { return ActiveStyleServices()->GetElementDetails(Detail); }

// A canvas on a DC for the length of one paint.
struct TDCCanvas {
    TCanvas Canvas;
    explicit TDCCanvas(HDC DC) {
        Canvas.Lock();
        Canvas.SetHandle(DC);
    }
    ~TDCCanvas() {
        // The DC is detached before the canvas goes away, so the canvas no longer refers to it
        // when the caller restores or releases it. Callers that do so put this object in an inner
        // block for that reason.
        Canvas.SetHandle(nullptr);
        Canvas.Unlock();
    }
};

int ViewerLength(TBarItemViewer* V, bool Vertical) {
    const TRect& r = V->BoundsRect();
    return Vertical ? r.Bottom - r.Top : r.Right - r.Left;
}

TBarItemViewer* LastSelectable(bars::TBarView* View) {
    return View ? View->NextSelectable(nullptr, false) : nullptr;
}

// A null viewer gives 0. AnchorItems stores the result in FLastSelectableWidth and compares only
// when that is above 0, so 0 also stands for "nothing measured yet".
int FarEdge(TBarItemViewer* V, bool Vertical) {
    if (!V) return 0;
    return Vertical ? V->BoundsRect().Bottom : V->BoundsRect().Right;
}

// The control item of Root (groups searched) that wraps Control.
bars::TBarControlItem* FindControlItem(TBarCustomItem* Root, vcl::TControl* Control) {
    for (int i = 0; i < Root->Count(); ++i) {
        TBarCustomItem* item = Root->GetItem(i);
        // A group is searched but not compared itself. When it holds no match the loop goes on to
        // the next sibling, so the search is depth first and null means the control is nowhere
        // below Root.
        if (dynamic_cast<bars::TBarGroupItem*>(item)) {
            if (auto* found = FindControlItem(item, Control)) return found;
        } else if (auto* c = dynamic_cast<bars::TBarControlItem*>(item); c && c->Control() == Control)
            return c;
    }
    return nullptr;
}

} // namespace

// While this is set, its answer replaces the query of the system library in
// IsDwmCompositionEnabled.
bool (*DwmCompositionProbe)() = nullptr;

bool IsDwmCompositionEnabled() {
    if (DwmCompositionProbe) return DwmCompositionProbe();
    HMODULE dwm = LoadLibraryW(u"dwmapi.dll");
    if (!dwm) return false;
    using IsEnabledProc = HRESULT (*)(BOOL*);
    // The entry point is looked up at run time, so a system without the library or the export gets
    // false instead of a load error. The library may be freed only after the call, because the
    // pointer leads into it.
    auto isEnabled =
        reinterpret_cast<IsEnabledProc>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
    BOOL composition = FALSE;
    // A successful call is not enough: the call reports its result in composition, which must also
    // be nonzero.
    const bool on = isEnabled && isEnabled(&composition) == S_OK && composition;
    FreeLibrary(dwm);
    return on;
}

// ---------------------------------------------------------------------------------------------------
// Painting a dockable window

int GetDragHandleSize(bars::TBarCustomDockableWindow* Window) {
    // The grip's thickness along the bar, 0 when undocked or when the dock allows no dragging. The
    // close button is tested before the style, so a dhSingle bar with a close button takes 14
    // pixels and not 6. Layout and painting both rely on this number: DockedClientPartOf,
    // EraseDockedBackground and DrawDockableWindowBackground must all get the same value, or the
    // frame and client backgrounds no longer meet.
    bars::TBarDock* dock = Window ? Window->CurrentDock() : nullptr;
    if (!dock || !dock->AllowDrag()) return 0;
    if (Window->CloseButtonWhenDocked()) return 14;
    switch (Window->DragHandleStyle()) {
    case bars::dhDouble: return 9;
    case bars::dhNone: return 0;
    case bars::dhSingle: return 6;
    }
    return 0;
}

bool IsDockedVertically(bars::TBarCustomDockableWindow* Window) {
    // An undocked or null window gives false, so callers treat it as horizontal.
    bars::TBarDock* dock = Window ? Window->CurrentDock() : nullptr;
    return dock && (dock->Position() == bars::dpLeft || dock->Position() == bars::dpRight);
}

bool IsDockBackgroundValid(bars::TBarDock* Dock) { return Dock && Dock->Background() && Dock->Background()->InUse(); }

namespace {

int DockedBorderOf(bars::TBarCustomDockableWindow* Window) {
    // The border is kept by the two skinned classes separately, hence the casts; a window of
    // another class counts as having 2 pixels.
    if (auto* toolbar = dynamic_cast<TSkToolbar*>(Window)) return toolbar->DefaultToolbarBorderSize();
    if (auto* panel = dynamic_cast<TSkCustomToolWindow*>(Window)) return panel->DefaultToolbarBorderSize();
    return 2;
}

// Passes a paint stage on to the window's own handler. A window of neither skinned class leaves
// PaintDefault as it was, so the default background is painted for it.
void CallDoDrawBackground(bars::TBarCustomDockableWindow* Window, TCanvas* ACanvas, const TRect& R,
                          TSkPaintStage Stage, bool& PaintDefault) {
    if (auto* toolbar = dynamic_cast<TSkToolbar*>(Window))
        toolbar->DoDrawBackground(ACanvas, R, Stage, PaintDefault);
    else if (auto* panel = dynamic_cast<TSkCustomToolWindow*>(Window))
        panel->DoDrawBackground(ACanvas, R, Stage, PaintDefault);
}

// The window rectangle less the docked border and the grip, in window coordinates.
TRect DockedClientPartOf(bars::TBarCustomDockableWindow* Window, int Border) {
    // The result starts at the window's corner, not the screen's. A horizontal 200 by 30 bar with
    // border 2 and a 6-pixel grip gives (8, 2, 198, 28); docked vertically, the grip would move
    // Top instead of Left.
    RECT wr;
    GetWindowRect(Window->WindowHandle(), &wr);
    TRect r(Border, Border, wr.right - wr.left - Border, wr.bottom - wr.top - Border);
    const int grip = GetDragHandleSize(Window);
    if (IsDockedVertically(Window))
        r.Top += grip;
    else
        r.Left += grip;
    return r;
}

// A docked bar's frame: its background under the border and the grip with the close button, the
// client part left alone. The window's own DC (clipped to the caller's region) without one given.
template <class TWindow>
void PaintDockedFrame(TWindow* Window, bool DrawToDC, HDC DC, HRGN Clip, int Border, bool Hover, bool Held) {
    const HWND wnd = Window->WindowHandle();
    HDC dc = DrawToDC ? DC : GetWindowDC(wnd);
    // The saved state takes back the clipping set below. This matters most with a DC passed in,
    // which the caller goes on using afterwards.
    const int saved = SaveDC(dc);
    if (!DrawToDC) bars::SelectNCPaintClipRgn(wnd, dc, Clip);
    const TRect client = DockedClientPartOf(Window, Border);
    // Cutting out the client part lets the background be drawn over the whole window rectangle
    // without touching what the client has already painted.
    ExcludeClipRect(dc, client.Left, client.Top, client.Right, client.Bottom);
    RECT wr;
    GetWindowRect(wnd, &wr);
    const TRect r(0, 0, wr.right - wr.left, wr.bottom - wr.top);
    {
        // The inner block ends the canvas before RestoreDC, so the DC is not restored while a
        // canvas still holds it.
        TDCCanvas c(dc);
        Window->DrawBackground(&c.Canvas, r, true, true);
        DrawDragHandleAndCloseButton(Window, &c.Canvas, r, Hover, Held);
    }
    RestoreDC(dc, saved);
    // Only a DC obtained here is released; one passed in stays the caller's.
    if (!DrawToDC) ReleaseDC(wnd, dc);
}

// The client background, grown under the docked border and grip so that it meets the frame's.
template <class TWindow> void EraseDockedBackground(TWindow* Window, HDC DC, int Border) {
    // Here the coordinates are the client's, so the frame lies at negative positions. A client of
    // 190 by 26 with border 2 and a horizontal 6-pixel grip gives (-8, -2, 192, 28), the same area
    // that PaintDockedFrame covers from the window's corner. Gradients and edges therefore line up
    // across both.
    TRect r = Window->ClientRect();
    if (Window->Docked()) {
        const int grip = GetDragHandleSize(Window);
        r = TRect(r.Left - Border, r.Top - Border, r.Right + Border, r.Bottom + Border);
        if (IsDockedVertically(Window))
            r.Top -= grip;
        else
            r.Left -= grip;
    }
    TDCCanvas c(DC);
    Window->DrawBackground(&c.Canvas, r, false, true);
}

// A floating bar's border: the skin's own size under a skin. The size is used as loaded; this is the
// one place a cap would go.
TPoint SkinnedFloatingBorderSize(TPoint Base) {
    // The incoming Base is the toolkit's own size. It is replaced under a skin, adjusted by
    // StyleFrameSize under a Delphi style, and returned unchanged for the other skin types.
    if (SkinType() == sknSkin) {
        const int size = GetCurrentSkin()->FloatingWindowBorderSize();
        return TPoint(size, size);
    }
    if (SkinType() == sknDelphiStyle) return StyleFrameSize(true, Base);
    return Base;
}

} // namespace

void DrawDockableWindowBackground(bars::TBarCustomDockableWindow* Window, TCanvas* ACanvas, const TRect& ARect,
                                  bool PaintOnNCArea, bool PaintBorders, TSkSkinComponentsType Component) {
    // Docked() alone is not enough, since the code below uses the dock pointer. A window that is
    // neither docked nor floating goes through the parent colour branch.
    const bool docked = Window->Docked() && Window->CurrentDock();
    const bool floating = Window->Floating();
    bool drawBody = true;
    if (docked) {
        bars::TBarDock* dock = Window->CurrentDock();
        TRect r(0, 0, dock->ClientWidth(), dock->ClientHeight());
        // The dock's client rectangle is expressed in the window's coordinates, so the bar shows
        // the piece of dock background that lies beneath it. For a 600 by 60 dock and a bar at
        // (100, 2) this is (-100, -2, 500, 58).
        r.Offset(-Window->Left(), -Window->Top());
        if (!PaintOnNCArea) {
            const int border = DockedBorderOf(Window);
            const int grip = GetDragHandleSize(Window);
            const bool vertical = IsDockedVertically(Window);
            // Client painting starts further in than the window's corner, past the border and the
            // grip. With border 2 and a horizontal grip of 6, the rectangle moves by another -8
            // and -2. Without this shift the background would jump where client and frame meet.
            r.Offset(-border - (vertical ? 0 : grip), -border - (vertical ? grip : 0));
        }
        if (auto* skinned = dynamic_cast<TSkDock*>(dock)) skinned->DrawBackground(ACanvas->Handle(), r);
        // When the dock's picture is to show through its toolbars, the skin's body is left out;
        // otherwise it would cover the picture just drawn.
        drawBody = !(dock->BackgroundOnToolbars() && IsDockBackgroundValid(dock));
    } else if (!floating) {
        ACanvas->Brush()->SetColor(Window->Parent() ? Window->Parent()->Color() : vcl::clBtnFace);
        ACanvas->FillRect(ARect);
    } else if (SkinType() != sknSkin) {
        // A floating bar has no dock below it, so a solid colour is laid down first. Under sknSkin
        // this fill is skipped and DrawToolbarBackground has to supply the background itself.
        ACanvas->Brush()->SetColor(Window->Color() == vcl::clNone ? vcl::clBtnFace : Window->Color());
        ACanvas->FillRect(ARect);
    }
    TSkSkinOptions* skin = GetCurrentSkin();
    // A component for which the skin defines no body borrows the toolbar's look. The menu bar test
    // comes after it, so a menu bar overrides both the caller's component and this fallback.
    if (skin->Options(Component)->Body()->IsEmpty()) Component = skncToolbar;
    if (auto* toolbar = dynamic_cast<TSkToolbar*>(Window); toolbar && toolbar->MenuBar()) Component = skncMenuBar;
    bool paintDefault = true;
    CallDoDrawBackground(Window, ACanvas, ARect, pstPrePaint, paintDefault);
    if (paintDefault) {
        // clNone, which the constructors set, stands for "use the skin". Another colour replaces
        // the skin's body and borders with a flat fill, although the dock's background was drawn
        // just before.
        if (Window->Color() == vcl::clNone)
            DrawToolbarBackground(ACanvas, ARect, docked, floating, IsDockedVertically(Window), drawBody, PaintBorders,
                                  Component);
        else {
            ACanvas->Brush()->SetColor(Window->Color());
            ACanvas->FillRect(ARect);
        }
    }
    // The flag is set again so that the second stage starts with true even if the first stage
    // turned the default off. Its value after this call has no effect.
    paintDefault = true;
    CallDoDrawBackground(Window, ACanvas, ARect, pstPostPaint, paintDefault);
}

void DrawDragHandleAndCloseButton(bars::TBarCustomDockableWindow* Window, TCanvas* ACanvas, const TRect& R, bool Hover,
                                  bool Held) {
    const int size = GetDragHandleSize(Window);
    if (size < 1) return;
    const bool vertical = IsDockedVertically(Window);
    // The grip strip is inset by 2 pixels at both ends and lies at the top of a vertically docked
    // bar, or at the left of a horizontal one. R is in window coordinates, as PaintDockedFrame
    // passes it.
    TRect grip = vertical ? TRect(R.Left + 2, R.Top, R.Right - 2, R.Top + size)
                          : TRect(R.Left, R.Top + 2, R.Left + size, R.Bottom - 2);
    const bool closeButton = Window->CloseButtonWhenDocked();
    if (Window->DragHandleStyle() == bars::dhNone && !closeButton) return;
    TRect close;
    if (closeButton) {
        if (vertical) {
            close = TRect(R.Right - size, R.Top + 2, R.Right - 2, R.Top + size);
            // The grip gives way to the close button at its right end. On a bar 30 wide with size
            // 14 the button spans 16 to 28, and the grip shrinks from 2..28 to 2..15, leaving one
            // free pixel.
            grip.Right -= size - 1;
        } else {
            close = TRect(R.Left + 2, R.Top + 2, R.Left + size, R.Top + size);
            // The same for a horizontal bar: with size 14 the button ends at 14 and the grip
            // begins at 2 + 13 = 15.
            grip.Top += size - 1;
        }
    }
    // A bar with dhNone can still get this far because of its close button, so the grip is decided
    // separately from the button in each branch.
    const bool drawGrip = Window->DragHandleStyle() != bars::dhNone;
    TColor glyph = vcl::clBtnText;
    const TSkSkinType type = SkinType();
    if (type == sknSkin) {
        TSkSkinOptions* skin = GetCurrentSkin();
        if (drawGrip) {
            TRect strip = grip;
            if (vertical) {
                strip.Left += 3;
                strip.Right -= 3;
                strip.Offset(0, 2);
                // The dots get a band 4 pixels thick around the middle of the strip. For a 9-pixel
                // grip starting at 0, the offset gives 2..11, the middle is 6 and the band is
                // 4..8.
                const int mid = (strip.Top + strip.Bottom) / 2;
                strip.Top = mid - 2;
                strip.Bottom = mid + 2;
            } else {
                strip.Top += 3;
                strip.Bottom -= 3;
                strip.Offset(2, 0);
                const int mid = (strip.Left + strip.Right) / 2;
                strip.Left = mid - 2;
                strip.Right = mid + 2;
            }
            TSkSkinOptionCategory* dots = skin->Options(skncToolbarGrip);
            DrawGripDots(ACanvas, strip, dots->Body()->Color1(), dots->Body()->Color2());
        }
        if (closeButton) {
            const TSkSkinStatesType state = Held ? sknsPushed : Hover ? sknsHotTrack : sknsNormal;
            skin->PaintBackground(ACanvas, close, skncToolbarItem, state, true, true);
            // The button's background is already painted at this point, so the shift moves only
            // the glyph and makes the button look pressed.
            if (Held) close.Offset(1, 1);
            glyph = skin->GetTextColor(skncToolbarItem, state);
        }
    } else if (type == sknDelphiStyle) {
        if (drawGrip) {
            TRect strip = grip;
            strip.Offset(vertical ? 1 : 0, vertical ? 0 : 1);
            TSkSkinOptions::PaintThemedElementBackground(ACanvas, strip, Themed(vertical ? vcl::trGripperVert : vcl::trGripper));
        }
        if (closeButton) {
            // The background reflects the pressed and hot states, while the glyph keeps one style
            // colour in all of them.
            TSkSkinOptions::PaintThemedElementBackground(ACanvas, close, skncToolbarItem, true, Held, Hover, false, false,
                                                         false, false);
            glyph = TSkSkinOptions::GetThemedSystemColor(vcl::clBtnText);
        }
    } else if (type == sknWindows) {
        if (drawGrip) {
            // A 6-pixel band across the strip, its length a whole number of the element's 4-pixel dots.
            TRect strip = grip;
            strip.Offset(vertical ? -1 : 0, vertical ? 0 : -1);
            TRect band;
            if (vertical) {
                const int length = strip.Width();
                // Along a vertical dock's grip the start depends on the remainder. A length of 26
                // has the tested bit set, so the band begins at strip.Left and is 24 + 2 = 26
                // long; a length of 24 begins one pixel earlier and is also 26 long.
                const int e = (length & 2) == 0 ? strip.Left - 1 : strip.Left;
                const int top = strip.Top + (strip.Height() - 6) / 2;
                band = TRect(e, top, e + length / 4 * 4 + 2, top + 6);
            } else {
                const int length = strip.Height();
                // Half the remainder goes before the band. A length of 26 leaves 2, so e is
                // strip.Top + 1 and the band runs from strip.Top to strip.Top + 25.
                const int e = strip.Top + (length % 4) / 2;
                const int left = strip.Left + (strip.Width() - 6) / 2;
                band = TRect(left, e - 1, left + 6, e + length / 4 * 4);
            }
            TSkSkinOptions::PaintThemedElementBackground(ACanvas, band, Themed(vertical ? vcl::trGripperVert : vcl::trGripper));
        }
        if (closeButton) {
            // Without theme data the button gets no background, but its glyph is still drawn at
            // the end. The theme handle is opened and closed for each paint, so nothing has to be
            // renewed when the theme changes.
            if (HTHEME theme = OpenThemeData(Window->HandleAllocated() ? Window->WindowHandle() : nullptr, u"TOOLBAR")) {
                RECT rc = close;
                DrawThemeBackground(theme, ACanvas->Handle(), 1, Held ? 3 : Hover ? 2 : 1, &rc, nullptr);
                CloseThemeData(theme);
            }
        }
    } else {
        if (closeButton) close.Offset(-1, -1);
        if (drawGrip) {
            int start = 3;
            // The close button makes the strip 14 pixels thick, so the lines move inwards. A
            // single line then starts at 6 instead of 3, and a double one occupies 4..7 and 7..10
            // instead of 3..6 and 6..9.
            if (closeButton) start += Window->DragHandleStyle() == bars::dhDouble ? 1 : 3;
            for (int n = 0; n < (Window->DragHandleStyle() == bars::dhDouble ? 2 : 1); ++n) {
                const int at = start + 3 * n;
                RECT e = vertical ? RECT{grip.Left, grip.Top + at, grip.Right, grip.Top + at + 3}
                                  : RECT{grip.Left + at, grip.Top, grip.Left + at + 3, grip.Bottom};
                DrawEdge(ACanvas->Handle(), &e, BDR_RAISEDINNER, BF_RECT);
                // The raised edge leaves this corner to its shadow side, so the highlight colour
                // is put there after DrawEdge; drawn earlier it would be overwritten.
                SetPixel(ACanvas->Handle(), e.left, e.bottom - 1, vcl::ColorToRGB(vcl::clBtnHighlight));
            }
        }
        if (closeButton) {
            RECT e = close;
            if (Held)
                DrawEdge(ACanvas->Handle(), &e, BDR_SUNKENOUTER, BF_RECT);
            else if (Hover)
                DrawEdge(ACanvas->Handle(), &e, BDR_RAISEDINNER, BF_RECT);
            // The edge has been drawn through the copy e, so moving close now affects only the
            // glyph.
            if (Held) close.Offset(1, 1);
        }
    }
    // The glyph comes last, over whichever button background was painted, in the colour and at the
    // position that branch left behind.
    if (closeButton) {
        // Each glyph row as a 16-bit word, the used bits leftmost.
        uint8_t bits[16] = {};
        // Seven rows of two bytes fill 14 of the 16 bytes; the last two stay zero.
        for (int i = 0; i < 7; ++i) {
            bits[2 * i] = CloseGlyph[i];
            bits[2 * i + 1] = 0;
        }
        DrawMonoPattern(ACanvas->Handle(), close, 7, 7, bits, glyph);
    }
}

// ---------------------------------------------------------------------------------------------------
// TSkDock

TSkDock::TSkDock(rtl::TComponent* AOwner) : bars::TBarDock(AOwner) {
    // No colour means that DrawBackground uses the skin for this dock.
    SetColor(vcl::clNone);
    // The manager holds this object from here on, so the destructor must take it off the list
    // again. The other skinned windows in this file follow the same pairing.
    GetSkinManager()->AddSkinNotification(this);
}

TSkDock::~TSkDock() { GetSkinManager()->RemoveSkinNotification(this); }

void TSkDock::DoDrawBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage, bool& PaintDefault) {
    if (OnDrawBackground) OnDrawBackground(this, ACanvas, ARect, PaintStage, PaintDefault);
}

void TSkDock::DrawBackground(HDC DC, const TRect& DrawRect) {
    if (ComponentState().Contains(rtl::csDestroying)) return;
    TDCCanvas c(DC);
    bool paintDefault = true;
    // The handler may paint the background itself and clear the flag, which skips the three
    // defaults below. These are tried in order: a usable picture, then the skin when no colour is
    // set, then the plain colour.
    DoDrawBackground(&c.Canvas, DrawRect, pstPrePaint, paintDefault);
    if (paintDefault) {
        if (IsDockBackgroundValid(this))
            bars::TBarDock::DrawBackground(DC, DrawRect);
        else if (Color() == vcl::clNone)
            DrawDockBackground(&c.Canvas, DrawRect, Vertical());
        else {
            c.Canvas.Brush()->SetColor(Color());
            c.Canvas.FillRect(DrawRect);
        }
    }
    // As with the bars, the second stage is called with true whatever the first stage answered.
    paintDefault = true;
    DoDrawBackground(&c.Canvas, DrawRect, pstPostPaint, paintDefault);
}

bool TSkDock::CanResize(int& NewWidth, int& NewHeight) {
    // The size before the change is kept for Resize, which by then sees only the new one.
    FPrevWidth = Width();
    FPrevHeight = Height();
    return bars::TBarDock::CanResize(NewWidth, NewHeight);
}

void TSkDock::Resize() {
    bars::TBarDock::Resize();
    // Only the length along the dock counts. A horizontal dock going from 800 to 700 wide has
    // shrunk and its toolbars are laid out again here; one that merely loses height, or grows,
    // just has its bars repainted.
    const bool shrank = Vertical() ? Height() < FPrevHeight : Width() < FPrevWidth;
    // The bars are gathered first, so the loops below do not walk the control list while toolbars
    // are being resized.
    std::vector<bars::TBarCustomDockableWindow*> bars;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* bar = dynamic_cast<bars::TBarCustomDockableWindow*>(Controls(i))) bars.push_back(bar);
    if (shrank)
        for (auto* bar : bars)
            if (auto* toolbar = dynamic_cast<TSkToolbar*>(bar)) toolbar->Resize();
    if (HandleAllocated()) InvalidateRect(WindowHandle(), nullptr, TRUE);
    for (auto* bar : bars) {
        if (auto* toolbar = dynamic_cast<TSkToolbar*>(bar))
            toolbar->RepaintWithoutFlicker();
        else if (bar->HandleAllocated())
            RedrawWindow(bar->WindowHandle(), nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
    }
}

void TSkDock::Dispatch(vcl::TMessage& Message) {
    switch (Message.Msg) {
    case WM_MOVE: {
        FMoving = true;
        bars::TBarDock::Dispatch(Message);
        FMoving = false;
        return;
    }
    case WM_SIZE: {
        // While this is set, a toolbar that gets its own WM_SIZE sees dock->Resizing() and skips
        // its repaint. Resize above repaints all the bars once instead.
        FResizing = true;
        bars::TBarDock::Dispatch(Message);
        FResizing = false;
        return;
    }
    case WM_ERASEBKGND:
        // The base shifts the rectangle to the parent's origin, which only a background picture anchored
        // to the parent wants; the skin's own background is the dock's client area, wherever the dock is.
        if (!IsDockBackgroundValid(this)) {
            DrawBackground(reinterpret_cast<HDC>(Message.WParam), ClientRect());
            // A nonzero result tells Windows that the background is erased, so it does not erase
            // again.
            Message.Result = 1;
            return;
        }
        bars::TBarDock::Dispatch(Message);
        return;
    case WM_SKINCHANGED:
        Invalidate();
        return;
    default: bars::TBarDock::Dispatch(Message);
    }
}

// ---------------------------------------------------------------------------------------------------
// TSkToolbarView

TSkToolbarView::TSkToolbarView(rtl::TComponent* AOwner, bars::TBarView* AParentView, TBarCustomItem* AParentItem,
                               vcl::TWinControl* AWindow, bool AIsToolbar, bool ACustomizing, bool AUsePriorityList)
    : bars::TBarToolbarView(AOwner, AParentView, AParentItem, AWindow, AIsToolbar, ACustomizing, AUsePriorityList) {}

void TSkToolbarView::SetMaxSize(int Value) {
    if (FMaxSize == Value) return;
    FMaxSize = Value;
    UpdatePositions();
}

void TSkToolbarView::LayoutAndResize(TPoint& NewSize) {
    // Reset before the test, so a view that cannot be measured now keeps no size from an earlier
    // layout. That covers a missing or empty window, two viewers or fewer, and a pending update.
    FTallestItemSize = 0;
    vcl::TWinControl* window = Window();
    if (window && window->HandleAllocated() && !window->ClientRect().IsEmpty() && ViewerCount() > 2 && !IsUpdating()) {
        vcl::TControlCanvas canvas;
        canvas.SetControl(window);
        canvas.Font()->Assign(GetFont());
        const bool vertical = Orientation() == bars::tbvoVertical;
        for (int i = 0; i < ViewerCount(); ++i) {
            TBarItemViewer* v = GetViewer(i);
            if (!v->Item()->Visible()) continue;
            int w = 0, h = 0;
            if (auto* skinned = dynamic_cast<TSkItemViewer*>(v))
                skinned->CalcItemViewerSize(&canvas, false, w, h);
            else
                v->MeasureSize(&canvas, w, h);
            // The size across the bar is what counts: the width on a vertical bar, the height
            // otherwise. Visible items 22, 24 and 22 high give 24. The value is complete before
            // the base class starts its layout.
            FTallestItemSize = std::max(FTallestItemSize, vertical ? w : h);
        }
    }
    bars::TBarToolbarView::LayoutAndResize(NewSize);
}

void TSkToolbarView::BeginUpdate() {
    // This count runs beside the base view's own. RightAlignItems and AnchorItems call the base's
    // BeginUpdate by its qualified name, which leaves this count alone and keeps EndUpdate below
    // from running them again.
    ++FUpdating;
    bars::TBarView::BeginUpdate();
}

void TSkToolbarView::EndUpdate() {
    // The base view's update is still held while the items are right-aligned and anchored (they only
    // measure), then the toolbar is laid out and sized once, at its final size. Its window is invalidated
    // rather than painted now: what else changed in the same pass is painted with it.
    if (FUpdating == 1)
        if (auto* toolbar = dynamic_cast<TSkToolbar*>(Owner())) {
            // The count drops to 0 for the moment, since both toolbar methods return at once while
            // the view is updating. FEnding tells them and MeasurePositions to measure without a
            // full layout. The count goes back to 1 afterwards, so the common decrement below ends
            // at 0. A nested EndUpdate, with a count of 2 or more, skips all this.
            FUpdating = 0;
            FEnding = true;
            toolbar->RightAlignItems();
            toolbar->AnchorItems(true);
            FEnding = false;
            FUpdating = 1;
            // Layout is put off while the parent item is still loading, and left out when the
            // positions are already valid.
            if (!Validated() && !ParentItemLoading()) UpdatePositions();
        }
    --FUpdating;
    bars::TBarView::EndUpdate();
}

void TSkToolbarView::MeasurePositions() {
    if (!FEnding) {
        ValidatePositions();
        return;
    }
    if (Validated()) return;
    // The trial layout reports into local variables, so its base and total sizes are dropped
    // afterwards; what the callers need are the viewers' bounds. Outside EndUpdate the method does
    // a full validation instead.
    TPoint base = FBaseSize, total;
    int lines = 0;
    LayoutViewers(true, Orientation(), WrapOffset(), ChevronOffset(), ChevronSize(), base, total, lines);
}

// ---------------------------------------------------------------------------------------------------
// TSkToolbar

TSkToolbar::TSkToolbar(rtl::TComponent* AOwner) : bars::TBarCustomToolbar(AOwner) {
    // The base could not ask for the skinned chevron and view while it was being built.
    delete FView;
    // Set to null so that nothing reaches the deleted view while the chevron is being replaced.
    // The new chevron must exist before the new view is created.
    FView = nullptr;
    delete FChevronItem;
    FChevronItem = ChevronItemClass(this);
    // The chevron shows the toolbar's own items through this link and does not keep a list of its
    // own.
    FChevronItem->SetLinkSubitems(FItem);
    FView = static_cast<bars::TBarToolbarView*>(ViewClass()(this, nullptr, FItem, this, true, false, !Designing(this)));
    FView->SetBackgroundColor(vcl::clBtnFace);

    // The bar's background includes what lies under it, so it must not claim to cover its area
    // completely.
    FControlStyle.Exclude(vcl::csOpaque);
    SetColor(vcl::clNone);
    FItem->RegisterNotification(bars::TBarItemChangedProc(this, &TSkToolbar::ItemNotification));
    FAnchoredControlItems = std::make_unique<TSkItemCacheCollection>();
    GetSkinManager()->AddSkinNotification(this);
}

TSkToolbar::~TSkToolbar() {
    Destroying();
    GetSkinManager()->RemoveSkinNotification(this);
    // Notifications stop before the cache is released, so DoItemNotification cannot be called for
    // a cache that is gone.
    FItem->UnregisterNotification(bars::TBarItemChangedProc(this, &TSkToolbar::ItemNotification));
    FAnchoredControlItems.reset();
}

bars::TBarChevronItem* TSkToolbar::ChevronItemClass(rtl::TComponent* AOwner) { return new TSkChevronItem(AOwner); }

bars::TBarViewClass TSkToolbar::ViewClass() {
    return [](rtl::TComponent* O, bars::TBarView* PV, TBarCustomItem* PI, vcl::TWinControl* W, bool T, bool C,
              bool P) -> bars::TBarView* { return new TSkToolbarView(O, PV, PI, W, T, C, P); };
}

bars::TBarFloatingWindowParentClass TSkToolbar::FloatingParentClass() {
    return bars::TBarFloatingWindowParentClass::Of<TSkFloatingWindowParent>();
}

void TSkToolbar::SetMenuBar(bool Value) {
    bars::TBarCustomToolbar::SetMenuBar(Value);
    // The value is read back from the base class, so FMenuBar follows what was accepted there.
    // Customizing is tied to it: turning the menu bar off also switches Customizable on, even if
    // it had been set to false before.
    FMenuBar = bars::TBarCustomToolbar::MenuBar();
    FCustomizable = !FMenuBar;
}

void TSkToolbar::SetCustomizable(bool Value) {
    if (FCustomizable == Value) return;
    // A menu bar stays uncustomizable whatever is asked for.
    FCustomizable = FMenuBar ? false : Value;
}

void TSkToolbar::SetDisplayMode(TSkToolbarDisplayMode Value) {
    if (FDisplayMode == Value) return;
    FDisplayMode = Value;
    // Both options follow the mode. Leaving tbdmImageAboveCaption clears them even if they had
    // been switched on directly through Options.
    bars::TBarItemOptions options = Options();
    if (Value == tbdmImageAboveCaption)
        options.Include(bars::tboImageAboveCaption).Include(bars::tboSameWidth);
    else
        options.Exclude(bars::tboImageAboveCaption).Exclude(bars::tboSameWidth);
    SetOptions(options);
    View()->UpdatePositions();
}

// -1 is the answer when there is no skinned view to ask.
int TSkToolbar::MaxSize() const { return SkView() ? SkView()->MaxSize() : -1; }

void TSkToolbar::SetMaxSize(int Value) {
    if (SkView()) SkView()->SetMaxSize(Value);
}

void TSkToolbar::ReadPositionData(const bars::TBarReadPositionData& Data) {
    bars::TBarCustomToolbar::ReadPositionData(Data);
    if (Data.ReadIntProc)
        SetDisplayMode(TSkToolbarDisplayMode(
            std::clamp(Data.ReadIntProc(Name(), QStringLiteral("DisplayMode"), 0, Data.ExtraData), 0, 3)));
}

void TSkToolbar::WritePositionData(const bars::TBarWritePositionData& Data) {
    bars::TBarCustomToolbar::WritePositionData(Data);
    if (Data.WriteIntProc) Data.WriteIntProc(Name(), QStringLiteral("DisplayMode"), int(FDisplayMode), Data.ExtraData);
}

int TSkToolbar::GetRightAlignMargin() { return IsVertical() ? NonClientHeight() : NonClientWidth(); }

void TSkToolbar::RightAlignItems() {
    // The flag stops the method from entering itself, because changing the spacer's width raises
    // item notifications that lead back here.
    if (Destroying() || FState.Contains(tstRightAligning)) return;
    bars::TBarDock* dock = CurrentDock();
    // A spacer has room to fill only on a stretched bar whose items do not shrink or wrap;
    // otherwise the spacer keeps its width.
    if (!dock || FItem->Count() == 0 || !Stretch() || ShrinkMode() != bars::tbsmNone) return;
    if (dock->Width() < 1 || dock->Height() < 1 || !SkView() || SkView()->IsUpdating()) return;
    FState.Include(tstRightAligning);
    TSkToolbarView* view = SkView();
    // The lengths read below come from the viewers' bounds, so these have to be current before the
    // update is opened.
    view->MeasurePositions();
    view->bars::TBarView::BeginUpdate();
    const bool vertical = IsVertical();
    int total = 0;
    TSkRightAlignSpacerItem* spacer = nullptr;
    int spacerLength = 0;
    for (int i = 0; i < view->ViewerCount(); ++i) {
        TBarItemViewer* v = view->GetViewer(i);
        if (!v->Item()->Visible()) continue;
        // The total covers every visible viewer, the spacer included. The first visible spacer
        // found is the one that gets resized; further ones count as ordinary items.
        total += ViewerLength(v, vertical);
        if (!spacer)
            if (auto* s = dynamic_cast<TSkRightAlignSpacerItem*>(v->Item())) {
                spacer = s;
                spacerLength = ViewerLength(v, vertical);
            }
    }
    if (spacer) {
        const int dockLength = vertical ? dock->Height() : dock->Width();
        // The spacer's present length is added back because total contains it. With a dock of 800,
        // a margin of 10, a total of 500 and a spacer of 40, the new width is 800 + 40 - 10 - 500
        // = 330; the other 460 pixels plus 330 fill the 790 available. Items that need more room
        // than the dock has give 0.
        spacer->SetCustomWidth(std::max(0, dockLength + spacerLength - GetRightAlignMargin() - total));
    }
    // Inside the view's EndUpdate the layout follows later, once for all changes, so it is left
    // out here.
    if (!view->Ending()) view->UpdatePositions();
    view->bars::TBarView::EndUpdate();
    FState.Exclude(tstRightAligning);
}

void TSkToolbar::AnchorItems(bool UpdateControlItems) {
    if (Destroying() || FState.Contains(tstAnchoring)) return;
    bars::TBarDock* dock = CurrentDock();
    if (!dock || dock->Width() == 0 || dock->Height() == 0 || !Stretch() || ShrinkMode() != bars::tbsmNone) return;
    if (!SkView() || SkView()->IsUpdating()) return;
    // Guards against re-entry, since setting a control's width below can bring a new layout and
    // with it another call.
    FState.Include(tstAnchoring);
    TSkToolbarView* view = SkView();
    view->bars::TBarView::BeginUpdate();
    view->MeasurePositions();
    const bool vertical = IsVertical();
    const int dockLength = vertical ? dock->Height() : dock->Width();
    int delta = 0;
    if (UpdateControlItems && FLastSelectableWidth > 0) {
        TBarItemViewer* last = LastSelectable(view);
        // How far the last selectable item's far edge has moved back since the previous run. If it
        // was at 700 and is now at 680, delta is 20: the other items have become shorter and the
        // anchored ones can take up the difference. The first run has nothing to compare with and
        // uses 0.
        delta = last ? FLastSelectableWidth - FarEdge(last, vertical) : 0;
    }
    for (int i = 0; i < view->ViewerCount(); ++i) {
        TBarItemViewer* v = view->GetViewer(i);
        auto* skinned = dynamic_cast<TSkItemViewer*>(v);
        if (skinned && skinned->SkItem() && skinned->SkItem()->Anchored()) {
            // A size of zero marks a viewer not seen before; the dock's size at this moment
            // becomes its reference.
            if (skinned->FAnchorSize.X == 0 && skinned->FAnchorSize.Y == 0)
                skinned->FAnchorSize = TPoint(dock->Width(), dock->Height());
            int& coordinate = vertical ? skinned->FAnchorSize.Y : skinned->FAnchorSize.X;
            const int oldSize = coordinate;
            coordinate = oldSize - delta;
            // This equals the dock's length less the newly stored coordinate. With a reference of
            // 800, a dock now 1000 long and a delta of 20, the stored value becomes 780 and the
            // anchor delta 220. Storing the reduced reference keeps the 20 pixels in later runs,
            // where delta is 0 again.
            skinned->FAnchorDelta = delta + dockLength - oldSize;
            continue;
        }
        auto* controlItem = dynamic_cast<bars::TBarControlItem*>(v->Item());
        vcl::TControl* control = controlItem ? controlItem->Control() : nullptr;
        // A control takes part while the bar is docked and the control is either client aligned or
        // anchored to the right.
        const bool qualifies = control && Docked() &&
                               (control->Align() == vcl::alClient || control->Anchors().Contains(vcl::akRight));
        const int index = FAnchoredControlItems->IndexOf(controlItem);
        if (!qualifies) {
            // Dropping the entry means that a control which qualifies again later starts from its
            // size at that time and not from the old reference.
            if (index >= 0) FAnchoredControlItems->Delete(index);
            continue;
        }
        TSkItemCache* entry = index >= 0 ? FAnchoredControlItems->Items(index) : nullptr;
        if (!entry) {
            // The first sight of a control records its width together with the dock's; later
            // widths are worked out from this pair.
            entry = FAnchoredControlItems->Items(FAnchoredControlItems->Add(controlItem));
            entry->SetWidth(control->Width());
            entry->SetHeight(control->Height());
            entry->SetParentWidth(dock->Width());
            entry->SetParentHeight(dock->Height());
            entry->SetDock(dock);
        }
        // The recorded sizes hold only for the dock they were taken in. In another dock the
        // control's width is left as it is.
        if (entry->Dock() == dock) {
            entry->SetWidth(entry->Width() + delta);
            // The control keeps its distance to the dock's length. Recorded at 200 in a dock of
            // 800, it becomes 1000 + 200 - 800 = 400 when the dock is 1000 wide. A delta of 20
            // first raises the recorded width to 220, which gives 420.
            control->SetWidth(dock->Width() + entry->Width() - entry->ParentWidth());
        }
    }
    if (view->Ending())
        view->MeasurePositions();
    else
        view->UpdatePositions();
    view->bars::TBarView::EndUpdate();
    FState.Exclude(tstAnchoring);
    // Read after the update has ended, so the stored edge includes the changes just made. The next
    // run takes its delta from it.
    FLastSelectableWidth = FarEdge(LastSelectable(view), vertical);
}

void TSkToolbar::Resize() {
    // While set, DoItemNotification returns at once, so the width changes made by these two calls
    // do not start them again. The spacer goes first, and the anchored items are then fitted to
    // the result.
    FState.Include(tstResizing);
    RightAlignItems();
    AnchorItems(true);
    FState.Exclude(tstResizing);
    bars::TBarCustomToolbar::Resize();
}

void TSkToolbar::ItemNotification(TBarCustomItem* Sender, bool Relayed, bars::TBarItemChangedAction Action, int Index,
                                  TBarCustomItem* Item) {
    DoItemNotification(Sender, Relayed, Action, Index, Item);
}

void TSkToolbar::DoItemNotification(TBarCustomItem* Ancestor, bool Relayed, bars::TBarItemChangedAction Action,
                                    int Index, TBarCustomItem* Item) {
    // Notifications are dropped during destruction, streaming, resizing and the moving of items,
    // before the event handler too. Layout in those phases is left to whoever caused them.
    if (Destroying() || ComponentState().Contains(rtl::csReading) || FState.Contains(tstResizing) || IsItemMoving())
        return;
    if (OnItemNotification) OnItemNotification(this, Ancestor, Relayed, Action, Index, Item);
    switch (Action) {
    case bars::tbicInserted:
        RightAlignItems();
        AnchorItems(true);
        break;
    case bars::tbicDeleting: {
        // Insertion and deletion both change the room left for the spacer and the anchored items.
        // On deletion the cache entry goes first, since it is keyed by the item that is about to
        // disappear, and AnchorItems looks entries up by that pointer.
        if (FAnchoredControlItems) {
            const int index = FAnchoredControlItems->IndexOf(Item);
            if (index >= 0) FAnchoredControlItems->Delete(index);
        }
        RightAlignItems();
        AnchorItems(true);
        break;
    }
    // A change of size needs only the spacer adjusted here; the anchored controls keep their
    // widths.
    case bars::tbicInvalidateAndResize: RightAlignItems(); break;
    default: break;
    }
}

TColor TSkToolbar::GetItemsTextColor(TSkSkinStatesType State) {
    const bool menuBar = View() && View()->Style.Contains(bars::vsMenuBar);
    return GetCurrentSkin()->GetTextColor(menuBar ? skncMenuBarItem : skncToolbarItem, State);
}

void TSkToolbar::DoDrawBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                  bool& PaintDefault) {
    if (OnDrawBackground) OnDrawBackground(this, ACanvas, ARect, PaintStage, PaintDefault);
}

void TSkToolbar::DrawBackground(TCanvas* ACanvas, const TRect& ARect, bool PaintOnNCArea, bool PaintBorders) {
    // Borders are painted only if the caller asks for them and the bar has a single border.
    DrawDockableWindowBackground(this, ACanvas, ARect, PaintOnNCArea, PaintBorders && BorderStyle() == vcl::bsSingle,
                                 skncToolbar);
}

void TSkToolbar::PaintDockedNCArea(bool DrawToDC, HDC DC, HRGN Clip) {
    if (Destroying() || !Docked() || !CurrentDock() || !HandleAllocated()) return;
    PaintDockedFrame(this, DrawToDC, DC, Clip, FDefaultToolbarBorderSize, FCloseButtonHover, FCloseButtonDown);
}

TPoint TSkToolbar::GetFloatingBorderSize() {
    return SkinnedFloatingBorderSize(bars::TBarCustomToolbar::GetFloatingBorderSize());
}

void TSkToolbar::RepaintWithoutFlicker() {
    if (!HandleAllocated() || !View()) return;
    const HWND wnd = WindowHandle();
    std::vector<TRect> items;
    for (int i = 0; i < View()->ViewerCount(); ++i) {
        TBarItemViewer* v = View()->GetViewer(i);
        // Control items are left out because their child windows paint themselves; hidden and
        // empty viewers have nothing to paint.
        if (!v->Show() || v->BoundsRect().IsEmpty() || dynamic_cast<bars::TBarControlItem*>(v->Item())) continue;
        View()->Invalidate(v);
        items.push_back(v->BoundsRect());
    }
    // The order of these steps prevents the flicker. The items are invalidated and painted at
    // once, then the whole window is marked for erasing, and last the items' rectangles are taken
    // out of that area again. The coming erase therefore clears only the gaps and the frame.
    // Validating before RedrawWindow would have no effect, as it invalidates everything.
    UpdateWindow(wnd);
    RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
    for (const TRect& r : items) {
        RECT rr = r;
        ValidateRect(wnd, &rr);
    }
}

void TSkToolbar::Dispatch(vcl::TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // During destruction the message goes to the base class, since painting here would ask the
        // dock and the skin.
        if (Destroying()) break;
        EraseDockedBackground(this, reinterpret_cast<HDC>(Message.WParam), FDefaultToolbarBorderSize);
        Message.Result = 1;
        return;
    case WM_SIZE: {
        bars::TBarCustomToolbar::Dispatch(Message);
        auto* dock = dynamic_cast<TSkDock*>(CurrentDock());
        // A resizing dock repaints its bars itself when it is done. A bar outside a skinned dock,
        // a floating one for example, also stops here.
        if (!dock || dock->Resizing()) return;
        // Sized by its own view's layout, which paints the client right after (or invalidates it, inside an
        // update): only the frame is left to redraw.
        if (FDisableAlignArrange > 0)
            RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
        else
            RepaintWithoutFlicker();
        return;
    }
    case WM_SKINCHANGED:
        if (HandleAllocated() && !Floating())
            RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
        return;
    case vcl::CM_TEXTCHANGED:
        bars::TBarCustomToolbar::Dispatch(Message);
        // The floating frame draws the bar's caption itself, so a new text shows only after the
        // frame has been redrawn.
        if (auto* frame = dynamic_cast<TSkFloatingWindowParent*>(FloatParent()); frame && Floating())
            frame->RedrawFloatingFrame();
        return;
    case vcl::CM_HINTSHOW: ShowSelectedViewerHint(View(), Message); return;
    case vcl::CM_DIALOGCHAR:
        // The items are asked in order and the first to accept the character ends the search, so
        // of two items with the same accelerator the earlier one wins. If no item takes it, the
        // base class gets the message.
        if (Enabled() && Visible())
            for (int i = 0; i < FItem->Count(); ++i)
                if (auto* item = dynamic_cast<TSkCustomItem*>(FItem->GetItem(i));
                    item && item->DialogChar(WORD(Message.WParam))) {
                    Message.Result = 1;
                    return;
                }
        break;
    case vcl::CM_MOUSELEAVE:
        bars::TBarCustomToolbar::Dispatch(Message);
        // The drop mark is painted straight onto the window, so it is removed by having its area
        // painted again.
        if (IsCustomizing() && FCustomizable && HandleAllocated() && !FLastDropMark.IsEmpty()) {
            RECT r = FLastDropMark;
            InvalidateRect(WindowHandle(), &r, TRUE);
        }
        return;
    default: break;
    }
    bars::TBarCustomToolbar::Dispatch(Message);
}

// ---- mouse ----

void TSkToolbar::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    if (Designing(this)) return;
    // While customizing, the press belongs to drag and drop, and normal clicking is skipped
    // altogether.
    if (CanDragCustomize(Button, Shift, X, Y)) return;
    vcl::TWinControl* parent = Parent();
    // The position and parent are noted before the base call, which can run a whole drag of the
    // bar before it returns. If the bar was docked elsewhere or moved, the press was a drag and no
    // item is clicked.
    const TPoint screen = ClientToScreen(TPoint(0, 0));
    TBarItemViewer* selected = View()->Selected();
    CanItemClick(selected ? selected->Item() : nullptr, Button, Shift, X, Y);
    bars::TBarCustomToolbar::MouseDown(Button, Shift, X, Y);
    if (Destroying() || parent != Parent() || !View()) return;
    if (ClientToScreen(TPoint(0, 0)) != screen) return;
    // The selection is read again, because the base call may have changed it.
    if (TBarItemViewer* v = View()->Selected()) DoItemClick(v->Item(), Button, Shift, X, Y);
}

bool TSkToolbar::CanItemClick(TBarCustomItem*, vcl::TMouseButton, vcl::TShiftState, int, int) { return true; }

void TSkToolbar::DoItemClick(TBarCustomItem* Item, vcl::TMouseButton Button, vcl::TShiftState, int, int) {
    if (Button == vcl::mbLeft && Item && Item->Enabled() && Item->ItemStyle().Contains(bars::tbisClicksTransparent) &&
        Item->OnClick)
        Item->OnClick(Item);
}

void TSkToolbar::MouseMove(vcl::TShiftState Shift, int X, int Y) {
    bars::TBarCustomToolbar::MouseMove(Shift, X, Y);
    if (Designing(this) || !View()) return;
    TBarItemViewer* v = View()->Selected();
    if (!v) return;
    // The window's hint follows the item under the mouse, unless that item wants its long hint
    // shown in menus only.
    if (!v->Item()->EffectiveOptions().Contains(bars::tboLongHintInMenuOnly)) SetHint(v->Item()->Hint());
    if (auto* skinned = dynamic_cast<TSkItemViewer*>(v)) skinned->InternalMouseMove(Shift, X, Y);
}

bool TSkToolbar::CanDragCustomize(vcl::TMouseButton, vcl::TShiftState, int X, int Y) {
    // Cleared first, so DoStartDrag cannot pick up a viewer from an earlier press. A result of
    // true means the press is used up, which while customizing is also the case when no drag
    // begins: on a bar that is not customizable, on empty space or on the chevron.
    FBeginDragIV = nullptr;
    if (Designing(this) || !IsCustomizing()) return false;
    if (!FCustomizable) return true;
    // Groups are not resolved here, so an item inside a group is dragged by itself and not
    // together with its group.
    TBarItemViewer* v = GetDropViewer(FItem, View(), TPoint(X, Y), false);
    if (!v || !v->Item() || v->Item() == FChevronItem) return true;
    // Must be set before BeginDrag, because DoStartDrag takes the item to drag from it.
    FBeginDragIV = v;
    BeginDrag(true, -1);
    return true;
}

// ---- customizing drag and drop ----

void TSkToolbar::DoStartDrag(vcl::TDragObject*& DragObject) {
    if (!IsCustomizing() || !FCustomizable || !FBeginDragIV || !FBeginDragIV->Item()) return;
    DragObject = new TSkItemDragObject(this, FBeginDragIV->Item());
    bars::TBarCustomToolbar::DoStartDrag(DragObject);
}

void TSkToolbar::DragOver(rtl::TObject* Source, int X, int Y, vcl::TDragState State, bool& Accept) {
    bars::TBarCustomToolbar::DragOver(Source, X, Y, State, Accept);
    if (!IsCustomizing() || !FCustomizable) return;
    // The source is not examined here: a bar being customized accepts whatever is dragged over it,
    // and DragDrop moves an item only for a TSkItemDragObject.
    Accept = true;
    TBarItemViewer* viewer = nullptr;
    int index = -1;
    TRect mark;
    GetDropPosition(FItem, View(), TPoint(X, Y), viewer, index, mark);
    // An unchanged mark is not drawn again, which keeps it steady while the mouse moves within the
    // same half of an item.
    if (mark == FLastDropMark || !HandleAllocated()) return;
    RECT old = FLastDropMark;
    if (!FLastDropMark.IsEmpty()) InvalidateRect(WindowHandle(), &old, TRUE);
    if (!mark.IsEmpty()) {
        vcl::TControlCanvas canvas;
        canvas.SetControl(this);
        DrawDropMark(&canvas, mark);
    }
    FLastDropMark = mark;
}

void TSkToolbar::DragDrop(rtl::TObject* Source, int X, int Y) {
    if (auto* drag = dynamic_cast<TSkItemDragObject*>(Source)) {
        X = std::max(X, 0);
        Y = std::max(Y, 0);
        TBarItemViewer* viewer = nullptr;
        int index = -1;
        TRect mark;
        GetDropPosition(FItem, View(), TPoint(X, Y), viewer, index, mark);
        TBarCustomItem* item = drag->SourceItem();
        TBarCustomItem* oldParent = item ? item->Parent() : nullptr;
        const int oldIndex = oldParent ? oldParent->IndexOf(item) : -1;
        if (item && oldParent == FItem) {
            // Taking the item out moves the later ones down by one. In A B C D, dragging A before
            // D gives index 3; without A that place is 2, and inserting there gives B C A D.
            if (oldIndex < index) --index;
            // The item would land where it already is, as when B at 1 is dropped at index 2,
            // before C. Only the drop mark is then removed and the base class is not called.
            if (oldIndex == index) {
                if (HandleAllocated() && !FLastDropMark.IsEmpty()) {
                    RECT r = FLastDropMark;
                    InvalidateRect(WindowHandle(), &r, TRUE);
                }
                return;
            }
        }
        // There is a viewer but no index for it in this bar, so no place to insert is known. With
        // no viewer at all, the item goes to the end further down.
        if (viewer && index < 0) return;
        if (item) {
            if (oldParent) oldParent->Remove(item);
            try {
                if (viewer)
                    FItem->Insert(index, item);
                else
                    FItem->Add(item);
                // The control must follow its item, or it would stay a child window of the bar it
                // came from.
                if (auto* c = dynamic_cast<bars::TBarControlItem*>(item); c && c->Control() && c->Control()->Parent() != this)
                    c->Control()->SetParent(this);
                item->SetVisible(true);
                FLastDropMark = TRect();
            } catch (const std::exception&) {
                // A failed insertion must not lose the item, which has already left its old
                // parent. It is taken out of wherever it got to and put back at its old index,
                // limited to the present count.
                if (item->Parent()) item->Parent()->Remove(item);
                if (oldParent) oldParent->Insert(std::min(oldIndex, oldParent->Count()), item);
            }
        }
    }
    bars::TBarCustomToolbar::DragDrop(Source, X, Y);
}

TBarItemViewer* GetDropViewer(TBarCustomItem* Root, bars::TBarView* View, const TPoint& P, bool ResolveGroups) {
    if (!Root || !View) return nullptr;
    TBarItemViewer* v = View->ViewerFromPoint(P);
    if (!ResolveGroups || !v || v->Item() == View->ChevronItem() || v->Item()->Parent() == Root) return v;
    // The viewers of a group's items follow the group's own viewer, so walking back finds the
    // group. With A, G, g1, g2, B and the point on g2, the result is G, whose index in Root can
    // then be used. No group before it gives null.
    for (int i = View->IndexOf(v); i >= 0; --i)
        if (dynamic_cast<bars::TBarGroupItem*>(View->GetViewer(i)->Item())) return View->GetViewer(i);
    return nullptr;
}

void GetDropPosition(TBarCustomItem* Root, bars::TBarView* View, const TPoint& P, TBarItemViewer*& Viewer, int& Index,
                     TRect& Mark) {
    // The outputs are reset first, so a point that hits no viewer returns -1, an empty mark and a
    // null viewer.
    Index = -1;
    Mark = TRect();
    Viewer = GetDropViewer(Root, View, P, true);
    if (!Viewer) return;
    Index = Root->IndexOf(Viewer->Item());
    TRect r = Viewer->BoundsRect();
    if (dynamic_cast<bars::TBarGroupItem*>(Viewer->Item())) {
        // A group's own viewer says nothing about the area the group covers, so the rectangle is
        // built from its visible members, up to the next viewer that belongs directly to Root.
        r = TRect();
        for (int i = View->IndexOf(Viewer) + 1; i < View->ViewerCount(); ++i) {
            TBarItemViewer* v = View->GetViewer(i);
            if (v->Item()->Parent() == Root) break;
            if (!v->Show() || dynamic_cast<bars::TBarGroupItem*>(v->Item())) continue;
            const TRect& b = v->BoundsRect();
            r = r.IsEmpty() ? b
                            : TRect(std::min(r.Left, b.Left), std::min(r.Top, b.Top), std::max(r.Right, b.Right),
                                    std::max(r.Bottom, b.Bottom));
        }
    }
    const TPoint base = View->BaseSize();
    if (View->Orientation() == bars::tbvoVertical) {
        const bool after = r.Top + (r.Bottom - r.Top) / 2 < P.Y;
        if (after) ++Index;
        const int y = after ? r.Bottom : r.Top;
        Mark = TRect(0, y, base.X, y + 4);
    } else {
        // The half under the mouse decides the side. For an item from 100 to 140, a point at 125
        // means after it: the index goes up by one and the mark spans 140 to 144. Exactly 120
        // still counts as before and puts the mark at 100. The vertical branch does the same with
        // Y.
        const bool after = r.Left + (r.Right - r.Left) / 2 < P.X;
        if (after) ++Index;
        const int x = after ? r.Right : r.Left;
        Mark = TRect(x, 0, x + 4, base.Y);
    }
}

// ---- control items ----

void TSkToolbar::AddControlItem(int Index, vcl::TControl* Control) {
    TBarCustomItem* root = FItem;
    if (FCompoundToolbar) {
        // The items of a compound bar belong to its owner, so the new item goes into the owner's
        // root instead of this toolbar's. An owner without a root falls back to FItem.
        if (auto* items = dynamic_cast<bars::IBarItems*>(Owner()))
            root = items->GetItems();
        else if (auto* compound = dynamic_cast<TSkCompoundItemsControl*>(Owner()))
            root = compound->GetRootItems();
        if (!root) root = FItem;
        // The index was counted in this toolbar's own items and may not fit the owner's list; one
        // beyond the end puts the item first.
        if (Index > root->Count()) Index = 0;
    }
    // Both trees are searched, so a control already wrapped in either gets no second item.
    if (!Control || FindControlItem(FItem, Control) || FindControlItem(root, Control)) return;
    // The item belongs to the form: the owner of the compound bar that owns this toolbar.
    rtl::TComponent* formOwner = Owner() ? Owner()->Owner() : nullptr;
    auto* item = new bars::TBarControlItem(formOwner);
    item->SetControl(Control);
    if (Designing(this) && formOwner)
        for (int n = 1;; ++n) {
            // The lowest free number is used: with BarControlItem1 and BarControlItem2 taken, the
            // new item is BarControlItem3. Items added outside the designer stay unnamed.
            const String name = QStringLiteral("BarControlItem%1").arg(n);
            if (!formOwner->FindComponent(name)) {
                item->SetName(name);
                break;
            }
        }
    root->Insert(std::clamp(Index, 0, root->Count()), item);
}

void TSkToolbar::CMControlChange(vcl::TCMControlChange& Message) {
    const rtl::TComponentState state = ComponentState();
    if (FCompoundToolbar && Message.Inserting() && !state.Contains(rtl::csLoading) &&
        !state.Contains(rtl::csUpdating) && !state.Contains(rtl::csDestroying)) {
        // The call goes past TBarCustomToolbar to its ancestor's handler, and AddControlItem then
        // does the wrapping, as it knows the compound owner's root. Removals, and insertions
        // during loading, updating or destruction, take the usual way below.
        bars::TBarCustomDockableWindow::CMControlChange(Message);
        AddControlItem(FItem->Count(), Message.Control());
        return;
    }
    bars::TBarCustomToolbar::CMControlChange(Message);
}

// ---------------------------------------------------------------------------------------------------
// TSkCustomToolWindow

TSkCustomToolWindow::TSkCustomToolWindow(rtl::TComponent* AOwner) : bars::TBarCustomDockableWindow(AOwner) {
    SetBounds(Left(), Top(), 32, 32);
    SetColor(vcl::clNone);
    GetSkinManager()->AddSkinNotification(this);
}

TSkCustomToolWindow::~TSkCustomToolWindow() { GetSkinManager()->RemoveSkinNotification(this); }

TPoint TSkCustomToolWindow::CalcSize(bars::TBarDock* ADock) {
    // FBarSize is the window's own client size. It is used whole when floating, without a dock, or
    // in a dock that the window does not fill.
    if (!ADock || !(FullSize() || Stretch())) return FBarSize;
    // Stretched along the dock: only the thickness is the window's own.
    if (ADock->Vertical()) return TPoint(FBarSize.X, FMinClientHeight);
    // With a bar size of 300 by 120 and a minimum width of 32, a horizontal dock gets (32, 120):
    // the length is just the minimum, and the stretching supplies the rest.
    return TPoint(FMinClientWidth, FBarSize.Y);
}

TPoint TSkCustomToolWindow::ArrangeContents(bool, bars::TBarDockKind, bool NewFloating, bars::TBarDock* NewDock) {
    return CalcSize(NewFloating ? nullptr : NewDock);
}

void TSkCustomToolWindow::GetBaseSize(TPoint& ASize) { ASize = CalcSize(CurrentDock()); }

void TSkCustomToolWindow::GetSizeLimits(int& MinClientWidth, int& MinClientHeight, int& MaxClientWidth,
                                        int& MaxClientHeight) {
    MinClientWidth = FMinClientWidth;
    MinClientHeight = FMinClientHeight;
    MaxClientWidth = FMaxClientWidth;
    MaxClientHeight = FMaxClientHeight;
}

void TSkCustomToolWindow::BoundsSizeChanging(int AWidth, int AHeight) {
    FBarSize = TPoint(AWidth, AHeight);
    if (Parent()) {
        // The bounds handed in are outer ones, while FBarSize keeps the client size. Client less
        // outer size is the present frame, as a negative number: with 130 outside and 120 inside,
        // a new width of 210 is stored as 200. Without a parent the bounds are stored as they
        // come.
        FBarSize.X += ClientWidth() - Width();
        FBarSize.Y += ClientHeight() - Height();
    }
}

void TSkCustomToolWindow::SetClientSize(int AWidth, int AHeight) {
    // The inverse of BoundsSizeChanging: the present frame is added to the wanted client size, so
    // 200 asked for with a 10-pixel frame sets a width of 210.
    if (Parent())
        SetBounds(Left(), Top(), Width() + AWidth - ClientWidth(), Height() + AHeight - ClientHeight());
    else
        SetBounds(Left(), Top(), AWidth, AHeight);
}

TPoint TSkCustomToolWindow::GetFloatingBorderSize() {
    return SkinnedFloatingBorderSize(bars::TBarCustomDockableWindow::GetFloatingBorderSize());
}

void TSkCustomToolWindow::ReadPositionData(const bars::TBarReadPositionData& Data) {
    bars::TBarCustomDockableWindow::ReadPositionData(Data);
    if (!Resizable() || !Data.ReadIntProc) return;
    int w = Data.ReadIntProc(Name(), QStringLiteral("ClientWidth"), FBarSize.X, Data.ExtraData);
    int h = Data.ReadIntProc(Name(), QStringLiteral("ClientHeight"), FBarSize.Y, Data.ExtraData);
    // Saved sizes are outside input: keep them within the window's own limits.
    w = std::max(w, FMinClientWidth);
    // The upper limits are applied after the lower ones and win if the two conflict. A maximum of
    // 0 means no upper limit.
    h = std::max(h, FMinClientHeight);
    if (FMaxClientWidth > 0) w = std::min(w, FMaxClientWidth);
    if (FMaxClientHeight > 0) h = std::min(h, FMaxClientHeight);
    SetClientSize(w, h);
}

void TSkCustomToolWindow::WritePositionData(const bars::TBarWritePositionData& Data) {
    bars::TBarCustomDockableWindow::WritePositionData(Data);
    if (!Data.WriteIntProc) return;
    // Without a parent the bounds themselves count as the client size, just as in SetClientSize,
    // so a stored size reads back the same.
    Data.WriteIntProc(Name(), QStringLiteral("ClientWidth"), Parent() ? ClientWidth() : Width(), Data.ExtraData);
    Data.WriteIntProc(Name(), QStringLiteral("ClientHeight"), Parent() ? ClientHeight() : Height(), Data.ExtraData);
}

bars::TBarFloatingWindowParentClass TSkCustomToolWindow::FloatingParentClass() {
    return bars::TBarFloatingWindowParentClass::Of<TSkFloatingWindowParent>();
}

void TSkCustomToolWindow::DrawBackground(TCanvas* ACanvas, const TRect& ARect, bool PaintOnNCArea,
                                         bool PaintBorders) {
    DrawDockableWindowBackground(this, ACanvas, ARect, PaintOnNCArea, PaintBorders && BorderStyle() == vcl::bsSingle,
                                 skncToolbar);
}

void TSkCustomToolWindow::DoDrawBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                           bool& PaintDefault) {
    if (OnDrawBackground) OnDrawBackground(this, ACanvas, ARect, PaintStage, PaintDefault);
}

void TSkCustomToolWindow::InvalidateBackground(bool InvalidateChildren) {
    if (Destroying() || !HandleAllocated()) return;
    RedrawWindow(WindowHandle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | (InvalidateChildren ? RDW_ALLCHILDREN : 0));
}

void TSkCustomToolWindow::PaintDockedNCArea(bool DrawToDC, HDC DC, HRGN Clip) {
    if (Destroying() || !Docked() || !CurrentDock() || !HandleAllocated()) return;
    PaintDockedFrame(this, DrawToDC, DC, Clip, FDefaultToolbarBorderSize, FCloseButtonHover, FCloseButtonDown);
}

void TSkCustomToolWindow::Paint() {
    // A dotted outline makes the empty panel visible in the designer; at run time nothing is
    // painted here. The clear brush keeps the rectangle from covering the background.
    if (!Designing(this)) return;
    TCanvas* canvas = Canvas();
    canvas->Pen()->SetColor(vcl::clBtnShadow);
    canvas->Pen()->SetStyle(vcl::psDot);
    canvas->Brush()->SetStyle(vcl::bsClear);
    canvas->Rectangle(ClientRect());
}

void TSkCustomToolWindow::Dispatch(vcl::TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        if (Destroying()) break;
        EraseDockedBackground(this, reinterpret_cast<HDC>(Message.WParam), FDefaultToolbarBorderSize);
        Message.Result = 1;
        return;
    case WM_SKINCHANGED:
        if (HandleAllocated() && !Floating())
            RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
        return;
    case vcl::CM_TEXTCHANGED:
        bars::TBarCustomDockableWindow::Dispatch(Message);
        if (auto* frame = dynamic_cast<TSkFloatingWindowParent*>(FloatParent()); frame && Floating())
            frame->RedrawFloatingFrame();
        return;
    case WM_WINDOWPOSCHANGED: {
        bars::TBarCustomDockableWindow::Dispatch(Message);
        // The background shows the part of the dock under the window, so a mere move changes it
        // too, and the children drawn on it must follow. Realigning is needed only when the size
        // may have changed, which the missing SWP_NOSIZE flag tells.
        InvalidateBackground(true);
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
        if (pos && !(pos->flags & SWP_NOSIZE)) {
            Realign();
            Update();
        }
        return;
    }
    default: break;
    }
    bars::TBarCustomDockableWindow::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------------
// TSkFloatingWindowParent

TSkFloatingWindowParent::TSkFloatingWindowParent(rtl::TComponent* AOwner) : bars::TBarFloatingWindowParent(AOwner) {
    SetScreenSnap(true);
    GetSkinManager()->AddSkinNotification(this);
}

void TSkFloatingWindowParent::VisibleChanging() {
    bars::TBarFloatingWindowParent::VisibleChanging();
    // The frame paints the bar's caption itself; its own window text stays empty.
    SetCaption(String());
}

TSkFloatingWindowParent::~TSkFloatingWindowParent() { GetSkinManager()->RemoveSkinNotification(this); }

void TSkFloatingWindowParent::CreateWnd() {
    bars::TBarFloatingWindowParent::CreateWnd();
    // The style belongs to the window handle, so it is applied again each time the handle is
    // created.
    UpdateFrameStyle();
}

void TSkFloatingWindowParent::UpdateFrameStyle() {
    if (!HandleAllocated()) return;
    const HWND wnd = WindowHandle();
    LONG style = GetWindowLongW(wnd, GWL_STYLE);
    // The thick frame is used only for a resizable bar under the Windows look with composition on.
    // In the other cases the bit is removed, which also covers a bar whose skin type has changed
    // since.
    const bool thick = DockableWindow() && DockableWindow()->Resizable() && SkinType() == sknWindows &&
                       IsDwmCompositionEnabled();
    style = thick ? (style | WS_THICKFRAME) : (style & ~LONG(WS_THICKFRAME));
    SetWindowLongW(wnd, GWL_STYLE, style);
    // Windows takes over a changed frame style only when the frame is recalculated. The bar is
    // then arranged anew, as its border may have another size, and the redraw comes after both.
    RecalcWindowFrame(this);
    if (DockableWindow()) DockableWindow()->RecalcArrangement();
    RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
    SetDwmNCRendering(this, SkinType() == sknWindows);
}

void TSkFloatingWindowParent::PaintNCArea(bool DrawToDC, HDC DC, HRGN Clip, bars::TBarFrameParts Parts) {
    if (!HandleAllocated() || !DockableWindow()) return;
    const HWND wnd = WindowHandle();
    HDC dc = DrawToDC ? DC : GetWindowDC(wnd);
    const int saved = SaveDC(dc);
    if (!DrawToDC) bars::SelectNCPaintClipRgn(wnd, dc, Clip);
    RECT wr;
    GetWindowRect(wnd, &wr);
    const TRect r(0, 0, wr.right - wr.left, wr.bottom - wr.top);
    // Limits the painting to the window's own area, in addition to the region given by the caller.
    IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    {
        TDCCanvas c(dc);
        TCanvas* canvas = &c.Canvas;
        canvas->Brush()->SetColor(Color());
        bars::TBarCustomDockableWindow* docked = DockableWindow();
        const TPoint border = docked->GetFloatingBorderSize();
        const bool active = !docked->InactiveCaption();
        const TSkSkinType type = SkinType();
        if (Parts.Contains(bars::tbfpBorder)) DrawWindowFrame(canvas, r, active, border, false);
        if (docked->ShowCaption()) {
            TRect caption = r;
            // With a border of 4 and a small caption of 20 the strip is 24 high from the window's
            // top. After shrink it runs from 4 to 24, 20 high, and lies inside the side borders.
            caption.Bottom = caption.Top + border.Y + GetSystemMetrics(SM_CYSMCAPTION);
            const auto shrink = [&] {
                caption.Left += border.X;
                caption.Right -= border.X;
                caption.Top += border.Y;
            };
            if (type == sknWindows || type == sknDelphiStyle) {
                // Under the themed types the title bar reaches over the border, so it is drawn
                // before the strip is shrunk and only when the border is asked for. The other
                // types draw it inside the border.
                if (Parts.Contains(bars::tbfpBorder)) DrawTitleBarBackground(canvas, caption, active, false);
                shrink();
            } else {
                shrink();
                DrawTitleBarBackground(canvas, caption, active, false);
            }
            if (Parts.Contains(bars::tbfpCaption)) {
                TRect text = caption;
                text.Left += 2;
                // Keeps the text clear of the close button; a longer title ends in an ellipsis.
                if (docked->CloseButton()) text.Right -= GetSystemMetrics(SM_CYSMCAPTION) + 2;
                canvas->Brush()->SetStyle(vcl::bsClear);
                canvas->Font()->Assign(SmallCaptionFont());
                canvas->Font()->SetColor(
                    GetCurrentSkin()->GetTextColor(skncWindowTitleBar, active ? sknsNormal : sknsDisabled));
                const String title = docked->Caption();
                RECT tr = text;
                DrawTextW(canvas->Handle(), reinterpret_cast<LPCWSTR>(title.utf16()), int(title.size()), &tr,
                          DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_HIDEPREFIX);
                canvas->Brush()->SetStyle(vcl::bsSolid);
            }
            if (Parts.Contains(bars::tbfpCloseButton) && docked->CloseButton()) {
                // The button is a square: a caption 20 high gives 15, placed 2 pixels below the
                // caption's top and 2 from its right edge.
                const int s = caption.Height() - 5;
                TRect button(caption.Right - 2 - s, caption.Top + 2, caption.Right - 2, caption.Top + 2 + s);
                if (type == sknSkin) {
                    const TSkSkinStatesType state =
                        TSkSkinOptions::GetState(true, CloseButtonDown(), FCloseButtonHover, false);
                    GetCurrentSkin()->PaintBackground(canvas, button, skncToolbarItem, state, true, true);
                    TColor glyph = GetCurrentSkin()->GetTextColor(skncWindowTitleBar, state);
                    // A skin without a title bar text colour for this state uses that of a toolbar
                    // item, whose background the button has here.
                    if (glyph == vcl::clNone) glyph = GetCurrentSkin()->GetTextColor(skncToolbarItem, state);
                    DrawTitleButtonGlyph(canvas, button, 0, glyph);
                } else if (type == sknWindows || type == sknDelphiStyle) {
                    const vcl::TThemedWindow element = CloseButtonDown()  ? vcl::twSmallCloseButtonPushed
                                                       : FCloseButtonHover ? vcl::twSmallCloseButtonHot
                                                                           : vcl::twSmallCloseButtonNormal;
                    TSkSkinOptions::PaintThemedElementBackground(canvas, button, Themed(element));
                } else {
                    RECT b = button;
                    DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE | (CloseButtonDown() ? DFCS_PUSHED : 0));
                }
            }
        }
    }
    RestoreDC(dc, saved);
    if (!DrawToDC) ReleaseDC(wnd, dc);
}

void TSkFloatingWindowParent::RedrawFloatingFrame() {
    // Paints straight into the window's DC with no clip region, without waiting for a paint
    // message. An invisible window has nothing to draw, and with sknNone the call does nothing.
    if (HandleAllocated() && IsWindowVisible(WindowHandle()) && SkinType() != sknNone)
        PaintNCArea(false, nullptr, nullptr, bars::TBarFrameParts{bars::tbfpBorder, bars::tbfpCaption,
                                                                    bars::tbfpCloseButton});
}

void TSkFloatingWindowParent::CancelCloseButtonHover() {
    // Returns early so that the frame is repainted only when the button really was hot.
    if (!FCloseButtonHover) return;
    FCloseButtonHover = false;
    RedrawFloatingFrame();
}

void TSkFloatingWindowParent::Dispatch(vcl::TMessage& Message) {
    switch (Message.Msg) {
    case WM_NCMOUSEMOVE: {
        bars::TBarFloatingWindowParent::Dispatch(Message);
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE | TME_NONCLIENT, WindowHandle(), 0};
        // Windows ends the tracking once it has sent the leave message, so it is requested again
        // on each move. Without it WM_NCMOUSELEAVE would not arrive and the button would stay hot.
        TrackMouseEvent(&tme);
        const bool hover = Message.WParam == WPARAM(bars::HT_TB2k_Close);
        // Moves that do not change the hover state cause no repaint.
        if (hover != FCloseButtonHover) {
            FCloseButtonHover = hover;
            RedrawFloatingFrame();
        }
        return;
    }
    case WM_NCMOUSELEAVE:
        // While the mouse is captured, leaving the area does not end the hover state.
        if (!GetCapture()) CancelCloseButtonHover();
        break;
    case vcl::CM_MOUSELEAVE: CancelCloseButtonHover(); break;
    case WM_CLOSE:
        if (FCloseOnAltF4 && DockableWindow()) {
            // The close request goes to the bar, which may refuse and is otherwise hidden; the
            // message does not reach the base class.
            DockableWindow()->QueryCloseAndHide();
            return;
        }
        break;
    case WM_SKINCHANGED:
        // The skin type decides on the thick frame and on who draws the non-client area, so the
        // style is worked out again. The method also redraws the whole window.
        UpdateFrameStyle();
        break;
    // Reports the background as erased without painting it, which avoids a flash of the frame's
    // own colour behind the bar.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_ACTIVATEAPP:
        bars::TBarFloatingWindowParent::Dispatch(Message);
        // The caption follows the application's activation when the bar stays shown.
        if (HandleAllocated() && DockableWindow() && !DockableWindow()->HideWhenInactive())
            RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return;
    default: break;
    }
    bars::TBarFloatingWindowParent::Dispatch(Message);
}

} // namespace skins
