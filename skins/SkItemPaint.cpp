// skins/SkItemPaint.cpp: the bar painters that need no bar, the item font settings and the window
// utilities.
#include "skins/SkItemPaint.h"

#include "skins/SkSkinsPaint.h"
#include "toolbars/BarCommon.h"

#include "win/windows.h"

#include <algorithm>

namespace skins {

using namespace vcl;

namespace {

// Every painter below asks the skin manager again on each call, so a change of skin type takes
// effect at the next paint with nothing cached here.
TSkSkinType SkinType() { return GetSkinManager()->GetSkinType(); }

// "Themed": the system's visual styles from Vista on, or always under a style.
bool IsThemed(TSkSkinType Type) { return (Type == sknWindows && IsWindowsVistaOrLater()) || Type == sknDelphiStyle; }

// Turns a value of one of the themed enumerations into the element details the painters pass on.
// The lookup goes through the style services active at the time of the call.
template <class E> TThemedElementDetails Element(E Detail) { return ActiveStyleServices()->GetElementDetails(Detail); }

// DrawEdge takes a writable RECT, and shrinks it under BF_ADJUST, so it works on a copy. Callers
// that need the shrunken rectangle call DrawEdge themselves.
void Edge(TCanvas* ACanvas, TRect R, UINT EdgeKind, UINT Flags) {
    RECT rc = R;
    DrawEdge(ACanvas->Handle(), &rc, EdgeKind, Flags);
}

// The sides the two halves of a split button meet on are square.
TAnchors SquareSides(TSkComboPart ComboPart) {
    // A left half is square on its right and a right half on its left, so the pair reads as one
    // button. A plain item or a combo gets an empty set and keeps its corners.
    if (ComboPart == cpSplitLeft) return TAnchors{akRight};
    if (ComboPart == cpSplitRight) return TAnchors{akLeft};
    return TAnchors{};
}

// Normal, Hot, Pressed, Disabled, Checked, CheckedHot follow each other in the toolbar's button groups.
int ToolbarStateOffset(TSkSkinStatesType State) {
    // The offset is added to the Normal member of a button group: a hot split button is
    // ttbSplitButtonNormal + 1. It holds only for groups that keep this order of states. A state
    // not listed here paints as Normal.
    switch (State) {
    case sknsHotTrack: return 1;
    case sknsPushed: return 2;
    case sknsDisabled: return 3;
    case sknsChecked: return 4;
    case sknsCheckedAndHotTrack: return 5;
    default: return 0;
    }
}

void FillWith(TCanvas* ACanvas, const TRect& R, TColor Color) {
    // The saver puts the canvas colours back when the function returns, so a fill leaves no trace
    // in the caller's brush.
    TCanvasColorsSaver saver(ACanvas);
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(Color);
    ACanvas->FillRect(R);
}

// The element painted into a bitmap of R's width and Height, for stretching or turning.
std::unique_ptr<TBitmap> ElementBitmap(const TThemedElementDetails& Details, int Width, int Height) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    // At least one pixel each way, so an empty target still gives a bitmap with a usable canvas.
    // The element itself is painted at the size asked for. The caller owns the bitmap and must
    // keep it alive while it copies from its canvas.
    bitmap->SetSize(std::max(Width, 1), std::max(Height, 1));
    TSkSkinOptions::PaintThemedElementBackground(bitmap->Canvas(), TRect(0, 0, Width, Height), Details);
    return bitmap;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TSkFontSettings

void TSkFontSettings::SetColor(TColor Value) {
    // An unchanged value returns early here and in the other setters, so OnChange fires for real
    // changes only.
    if (FColor == Value) return;
    FColor = Value;
    Changed();
}

void TSkFontSettings::SetName(const TFontName& Value) {
    if (FName == Value) return;
    FName = Value;
    Changed();
}

void TSkFontSettings::SetSize(int Value) {
    // The clamp runs on the int, before the narrowing to 16 bits: 0 becomes 25 and 70000 becomes
    // 1000 instead of wrapping round. The comparison uses the clamped value, so asking for 5000
    // when the size is already 1000 notifies nobody.
    const auto size = TSkFontSize(std::clamp(Value, int(MinSize), int(MaxSize)));
    if (FSize == size) return;
    FSize = size;
    Changed();
}

void TSkFontSettings::SetStyle(TFontStyles Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Changed();
}

// The single way out for notifications: the setters and Assign all end here, so an override sees
// each change.
void TSkFontSettings::Changed() { OnChange(this); }

// Changes the font passed in, relative to its present size. Applying the settings twice to one
// font therefore scales it twice, and the caller should start from a fresh copy of the base font.
void TSkFontSettings::Apply(TFont* AFont) const {
    AFont->SetCharset(DEFAULT_CHARSET);
    AFont->SetColor(FColor);
    // Adding 50 before the division rounds to the nearest point: size 9 at 150 percent gives (1350
    // + 50) / 100 = 14, where plain division would give 13.
    if (FSize != 100) AFont->SetSize((AFont->Size() * FSize + 50) / 100);
    if (!FName.isEmpty()) AFont->SetName(FName);
    if (!FStyle.Empty()) AFont->SetStyle(FStyle);
}

void TSkFontSettings::Assign(rtl::TPersistent* Src) {
    // A source of another class, or nullptr, fails the cast and is left to the base class.
    auto* source = dynamic_cast<TSkFontSettings*>(Src);
    if (!source) {
        rtl::TPersistent::Assign(Src);
        return;
    }
    // The fields are copied directly so that listeners hear of one change, not up to four. The
    // size needs no clamp, as the source's own SetSize already kept it in range. The notification
    // comes even when all values were equal.
    FColor = source->FColor;
    FName = source->FName;
    FSize = source->FSize;
    FStyle = source->FStyle;
    Changed();
}

// ---------------------------------------------------------------------------------------------------
// Painters

void DrawToolbarItemBackground(TCanvas* ACanvas, const TRect& R, TSkSkinStatesType State, TSkComboPart ComboPart) {
    // Without a skin the states are told apart by classic edges, a skin paints its own toolbar
    // item, and the remaining types go through themed elements.
    switch (SkinType()) {
    case sknNone:
        switch (State) {
        case sknsHotTrack: Edge(ACanvas, R, BDR_RAISEDINNER, BF_RECT); break;
        case sknsChecked: {
            TCanvasColorsSaver saver(ACanvas);
            // A checked item is filled with a two-colour pattern brush, which sets it apart from a
            // pushed one that has the same sunken edge.
            ACanvas->Brush()->SetBitmap(AllocPatternBitmap(clBtnFace, clBtnHighlight));
            ACanvas->FillRect(R);
            // The pattern bitmap is detached from the brush once the fill is done; it is not freed
            // here.
            ACanvas->Brush()->SetBitmap(nullptr);
            Edge(ACanvas, R, BDR_SUNKENOUTER, BF_RECT);
            break;
        }
        case sknsPushed:
        case sknsCheckedAndHotTrack: Edge(ACanvas, R, BDR_SUNKENOUTER, BF_RECT); break;
        default: break;
        }
        break;
    case sknSkin:
        GetCurrentSkin()->PaintBackground(ACanvas, R, skncToolbarItem, State, true, true, false, SquareSides(ComboPart));
        break;
    default: {
        // An item that is no combo or split button needs no special element, so the skin options
        // choose one from the component and state.
        if (ComboPart == cpNone) {
            TSkSkinOptions::PaintThemedElementBackground(ACanvas, R, skncToolbarItem, State);
            break;
        }
        // Picks the Normal member of the right button group, and the state offset then moves
        // within it: a checked right half becomes ttbSplitButtonDropDownNormal + 4.
        const TThemedToolBar first = ComboPart == cpCombo       ? ttbDropDownButtonNormal
                                     : ComboPart == cpSplitLeft ? ttbSplitButtonNormal
                                                                : ttbSplitButtonDropDownNormal;
        TSkSkinOptions::PaintThemedElementBackground(
            ACanvas, R, Element(TThemedToolBar(int(first) + ToolbarStateOffset(State))));
        break;
    }
    }
}

void DrawSeparator(TCanvas* ACanvas, const TRect& R, bool IsPopup, bool Vertical) {
    // The separator is two pixels thick, and the -1 centres it: for Left 0 and Right 6, X is 2 and
    // the lines fall on columns 2 and 3. Y works the same way for a horizontal line.
    const int X = (R.Left + R.Right) / 2 - 1, Y = (R.Top + R.Bottom) / 2 - 1;
    auto etched = [&] {
        TRect r = R;
        // Only the near side moves to the centre, since the edge is drawn along the left or top of
        // the rectangle it is given.
        if (Vertical) {
            r.Left = X;
            Edge(ACanvas, r, EDGE_ETCHED, BF_LEFT);
        } else {
            r.Top = Y;
            Edge(ACanvas, r, EDGE_ETCHED, BF_TOP);
        }
    };
    const TSkSkinType type = SkinType();
    switch (type) {
    case sknNone: etched(); break;
    case sknSkin: {
        TSkSkinOptionEntry* body = GetCurrentSkin()->Options(skncSeparator)->Body();
        if (Vertical) {
            // The vertical lines stop 3 pixels short of both ends, while the horizontal ones below
            // run the full width.
            DrawColoredLine(ACanvas, X, R.Top + 3, X, R.Bottom - 3, body->Color1());
            DrawColoredLine(ACanvas, X + 1, R.Top + 3, X + 1, R.Bottom - 3, body->Color2());
        } else {
            DrawColoredLine(ACanvas, R.Left, Y, R.Right, Y, body->Color1());
            DrawColoredLine(ACanvas, R.Left, Y + 1, R.Right, Y + 1, body->Color2());
        }
        break;
    }
    default:
        if (IsPopup) {
            // This branch is reached only for system or style painting, so not being themed means
            // Windows before Vista, which gets the classic etched line.
            if (!IsThemed(type)) {
                etched();
                break;
            }
            const TThemedElementDetails details = Element(tmPopupSeparator);
            // The element keeps its natural height and is centred vertically, so a tall separator
            // item does not stretch it.
            const TSize size = TSkSkinOptions::GetThemedElementSize(ACanvas, details);
            TSkSkinOptions::PaintThemedElementBackground(ACanvas, CenteredRectVert(R, size.cy), details);
        } else {
            // The separator of a horizontal bar is a vertical line.
            TSkSkinOptions::PaintThemedElementBackground(ACanvas, R, skncSeparator, Vertical, false, false, false,
                                                         false, false, false);
        }
        break;
    }
}

void DrawMenuGutter(TCanvas* ACanvas, const TRect& R) {
    // With no skin, and on Windows before Vista, the function paints nothing and the popup
    // background shows through.
    const TSkSkinType type = SkinType();
    if (type == sknSkin) {
        TSkSkinOptionCategory* gutter = GetCurrentSkin()->Options(skncGutter);
        if (!gutter->Body()->IsEmpty()) PaintSkinBody(ACanvas, R, gutter, false);
        const TColor c1 = gutter->Borders()->Color1(), c2 = gutter->Borders()->Color2();
        // The second colour is the outermost line. With Right at 24 and both colours set, Color2
        // is drawn at x = 24 and Color1 at 23; if Color2 is clNone, Color1 moves out to 24.
        if (c2 != clNone) DrawColoredLine(ACanvas, R.Right, R.Top, R.Right, R.Bottom, c2);
        if (c1 != clNone) {
            const int x = c2 != clNone ? R.Right - 1 : R.Right;
            DrawColoredLine(ACanvas, x, R.Top, x, R.Bottom, c1);
        }
        return;
    }
    if (IsThemed(type)) TSkSkinOptions::PaintThemedElementBackground(ACanvas, R, skncGutter, sknsNormal);
}

void DrawPopupBackground(TCanvas* ACanvas, const TRect& R, const TRect& OpenItemRect, bool DrawGutter,
                         int ImageSize) {
    TSkSkinType type = SkinType();
    // Before Vista there are no themed popup elements to use, so the classic drawing takes over.
    // Only the local copy of the type changes.
    if (type == sknWindows && !IsWindowsVistaOrLater()) type = sknNone;
    switch (type) {
    case sknNone:
        if (bars::IsFlatMenuStyleOn()) {
            FillRectFramed(ACanvas, R, clMenu, clBtnShadow);
        } else {
            RECT rc = R;
            // BF_ADJUST shrinks rc to the inside of the edge, so the fill that follows does not
            // paint over the border just drawn.
            DrawEdge(ACanvas->Handle(), &rc, EDGE_RAISED, BF_RECT | BF_ADJUST);
            FillWith(ACanvas, TRect(rc), clBtnFace);
        }
        break;
    case sknSkin: {
        TSkSkinOptions* skin = GetCurrentSkin();
        if (OpenItemRect.Top < 0) {
            // Body and borders are painted in two passes, because the clipping between them must
            // cut the border only.
            skin->PaintBackground(ACanvas, R, skncPopup, sknsNormal, true, false);
            // The open toolbar item above and the popup share one outline: no border under the item.
            HDC dc = ACanvas->Handle();
            const int saved = SaveDC(dc);
            // Leaves out a strip one pixel high in the top border. For an item spanning 10 to 60
            // it covers columns 11 to 58, so the item's own side lines still meet the popup's
            // border.
            ExcludeClipRect(dc, OpenItemRect.Left + 1, R.Top, OpenItemRect.Right - 1, R.Top + 1);
            skin->PaintBackground(ACanvas, R, skncPopup, sknsNormal, false, true);
            // Restoring the saved state removes the clip region; otherwise the gutter and later
            // painting would miss that strip too.
            RestoreDC(dc, saved);
        } else {
            skin->PaintBackground(ACanvas, R, skncPopup, sknsNormal, true, true);
        }
        if (DrawGutter && !skin->Options(skncGutter)->IsEmpty()) {
            // Sixteen pixels is the width when no image size is given. Otherwise the width follows
            // the menu item margins, so it lines up with the captions: a gutter of 22 and a left
            // caption margin of 4 give 27.
            int width = 16;
            if (ImageSize > 0) {
                TSkMenuItemMarginsInfo margins;
                skin->GetMenuItemMargins(ACanvas, ImageSize, margins);
                width = margins.GutterSize + margins.LeftCaptionMargin + 1;
            }
            TRect gutter = R;
            // One pixel in on each side keeps the gutter off the popup's border.
            gutter.Inflate(-1, -1);
            gutter.Right = gutter.Left + width;
            DrawMenuGutter(ACanvas, gutter);
        }
        break;
    }
    default: {
        TSkSkinOptions::PaintThemedElementBackground(ACanvas, R, skncPopup, sknsNormal);
        HDC dc = ACanvas->Handle();
        const int saved = SaveDC(dc);
        // The inside is clipped away, so the border element touches only a frame 2 pixels wide and
        // leaves the background painted above intact. DrawGutter has no effect in this branch.
        ExcludeClipRect(dc, R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
        TSkSkinOptions::PaintThemedElementBackground(ACanvas, R, Element(tmPopupBorders));
        RestoreDC(dc, saved);
        break;
    }
    }
}

void DrawDockBackground(TCanvas* ACanvas, const TRect& R, bool Vertical) {
    switch (SkinType()) {
    case sknNone: FillWith(ACanvas, R, clBtnFace); break;
    case sknSkin: GetCurrentSkin()->PaintBackground(ACanvas, R, skncDock, sknsNormal, true, true, Vertical); break;
    default: {
        TRect fill = R;
        // A vertical dock is filled one pixel further down than R; the dock element painted on top
        // still gets R itself.
        if (Vertical) ++fill.Bottom;
        FillWith(ACanvas, fill, TSkSkinOptions::GetThemedSystemColor(clBtnFace));
        TSkSkinOptions::PaintThemedElementBackground(ACanvas, R, skncDock, !Vertical, false, false, false, false,
                                                     false, false);
        break;
    }
    }
}

void DrawToolbarBackground(TCanvas* ACanvas, const TRect& R, bool Docked, bool Floating, bool Vertical, bool DrawBody,
                           bool DrawBorders, TSkSkinComponentsType Component) {
    // A toolbar shows a frame only when docked. Without a skin, and in the themed types, this
    // frame is all that is painted; the body is left to whatever lies beneath.
    const bool framed = Docked && DrawBorders;
    const TSkSkinType type = SkinType();
    switch (type) {
    case sknNone:
        if (framed) {
            RECT rc = R;
            DrawEdge(ACanvas->Handle(), &rc, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        }
        break;
    case sknSkin: {
        // A toolbar that neither docks nor floats gets no skin background at all.
        if (!Docked && !Floating) break;
        TSkSkinOptions* skin = GetCurrentSkin();
        // A skin may define no body for this component. A floating toolbar then borrows the dock's
        // body, so its window is not left unpainted.
        if (Floating && skin->Options(Component)->Body()->IsEmpty())
            PaintSkinBody(ACanvas, R, skin->Options(skncDock), false);
        else
            skin->PaintBackground(ACanvas, R, Component, sknsNormal, DrawBody, DrawBorders && !Floating, Vertical);
        break;
    }
    default:
        if (framed) {
            TColor light, dark;
            if (type == sknDelphiStyle) {
                light = TSkSkinOptions::GetThemedSystemColor(cl3DLight);
                dark = TSkSkinOptions::GetThemedSystemColor(cl3DDkShadow);
            } else {
                light = LightenColor(clBtnFace, 24);
                dark = LightenColor(clBtnFace, -32);
            }
            DrawSkinFrame(ACanvas, R, 0, light, dark, clNone, clNone);
        }
        break;
    }
}

void DrawWindowFrame(TCanvas* ACanvas, const TRect& R, bool Active, const TPoint& Border, bool FillBackground) {
    const TSkSkinType type = SkinType();
    // The classic frame fills either the whole rectangle or only the band of Border's thickness,
    // and draws the raised edge last so that the fill cannot cover it.
    if (type == sknNone) {
        if (FillBackground) {
            FillWith(ACanvas, R, clBtnFace);
        } else {
            HDC dc = ACanvas->Handle();
            const int saved = SaveDC(dc);
            // Excluding the inside keeps the fill off the window's contents when only the frame is
            // wanted.
            ExcludeClipRect(dc, R.Left + Border.X, R.Top + Border.Y, R.Right - Border.X, R.Bottom - Border.Y);
            FillWith(ACanvas, R, clBtnFace);
            RestoreDC(dc, saved);
        }
        Edge(ACanvas, R, EDGE_RAISED, BF_RECT);
        return;
    }
    if (type == sknSkin) {
        GetCurrentSkin()->PaintWindowFrame(ACanvas, R, Active, FillBackground, Border.X);
        return;
    }
    const bool small = type == sknWindows;
    // The addition relies on each Inactive member directly following its Active one in
    // TThemedWindow.
    const int inactive = Active ? 0 : 1;
    const auto left = TThemedWindow((small ? twSmallFrameLeftActive : twFrameLeftActive) + inactive);
    const auto right = TThemedWindow((small ? twSmallFrameRightActive : twFrameRightActive) + inactive);
    const auto bottom = TThemedWindow((small ? twSmallFrameBottomActive : twFrameBottomActive) + inactive);
    // The side pieces leave out Border.Y at top and bottom; those strips belong to the full-width
    // bottom and top edges, so nothing is painted twice in the corners.
    TSkSkinOptions::PaintThemedElementBackground(
        ACanvas, TRect(R.Left, R.Top + Border.Y, R.Left + Border.X, R.Bottom - Border.Y), Element(left));
    TSkSkinOptions::PaintThemedElementBackground(
        ACanvas, TRect(R.Right - Border.X, R.Top + Border.Y, R.Right, R.Bottom - Border.Y), Element(right));
    TSkSkinOptions::PaintThemedElementBackground(ACanvas, TRect(R.Left, R.Bottom - Border.Y, R.Right, R.Bottom),
                                                 Element(bottom));
    if (Border.Y > 0 && R.Width() > 0) {
        // The top edge is the bottom one turned upside down.
        auto bitmap = ElementBitmap(Element(bottom), R.Width(), Border.Y);
        // A negative source height starting at the last row reads the bitmap upwards: with
        // Border.Y = 4, source row 3 lands on the top row and row 0 on the fourth.
        StretchBlt(ACanvas->Handle(), R.Left, R.Top, R.Width(), Border.Y, bitmap->Canvas()->Handle(), 0, Border.Y - 1,
                   R.Width(), -Border.Y, SRCCOPY);
    }
}

vcl::TPoint StyleFrameSize(bool Small, const vcl::TPoint& Base) {
    // No window is needed to measure, so the screen's device context serves, and it must be
    // released again.
    HDC dc = GetDC(nullptr);
    // Both sizes start at zero and the calls' results are not checked: a failed query leaves zero,
    // and that side alone falls back to Base.
    TSize left{0, 0}, bottom{0, 0};
    ActiveStyleServices()->GetElementSize(dc, Element(Small ? twSmallFrameLeftActive : twFrameLeftActive), esActual, left);
    ActiveStyleServices()->GetElementSize(dc, Element(Small ? twSmallFrameBottomActive : twFrameBottomActive), esActual,
                                          bottom);
    ReleaseDC(nullptr, dc);
    return vcl::TPoint(left.cx > 0 ? left.cx : Base.X, bottom.cy > 0 ? bottom.cy : Base.Y);
}

void DrawTitleBarBackground(TCanvas* ACanvas, const TRect& R, bool Active, bool DrawBorders) {
    switch (SkinType()) {
    case sknNone: {
        UINT flags = DC_TEXT;
        if (Active) flags |= DC_ACTIVE;
        BOOL gradient = FALSE;
        // The gradient flag needs both a successful call and the user's setting being on; in any
        // other case the caption is drawn in a solid colour.
        if (SystemParametersInfoW(SPI_GETGRADIENTCAPTIONS, 0, &gradient, 0) && gradient) flags |= DC_GRADIENT;
        RECT rc = R;
        DrawCaption(GetDesktopWindow(), ACanvas->Handle(), &rc, flags);
        break;
    }
    case sknSkin:
        GetCurrentSkin()->PaintBackground(ACanvas, R, skncWindowTitleBar, sknsNormal, true, DrawBorders);
        break;
    case sknWindows:
        TSkSkinOptions::PaintThemedElementBackground(ACanvas, R, skncWindowTitleBar, Active, false, false, false,
                                                     false, false, false);
        break;
    case sknDelphiStyle: {
        TThemedElementDetails details;
        // When the style has no details for the title bar, nothing is painted.
        if (!GetCurrentSkin()->GetThemedElementDetails(skncWindowTitleBar, Active, false, false, false, false, false,
                                                       false, details))
            break;
        const TSize size = TSkSkinOptions::GetThemedElementSize(ACanvas, details);
        // The element is painted at its natural height and then stretched to R's height, so its
        // shading scales as a whole. If the style reports no height, R's own is used and the copy
        // is one to one.
        const int height = size.cy > 0 ? size.cy : R.Height();
        auto bitmap = ElementBitmap(details, R.Width(), height);
        StretchBlt(ACanvas->Handle(), R.Left, R.Top, R.Width(), R.Height(), bitmap->Canvas()->Handle(), 0, 0,
                   R.Width(), height, SRCCOPY);
        break;
    }
    }
}

void DrawStatusBarBackground(TCanvas* ACanvas, const TRect& R, const TRect& Grip) {
    // R and Grip are tested separately in every branch, so a caller can pass an empty rectangle to
    // paint only the other one.
    switch (SkinType()) {
    case sknNone:
        if (!R.IsEmpty()) {
            FillWith(ACanvas, R, clBtnFace);
            DrawSkinFrame(ACanvas, R, 0, clBtnShadow, clWindow, clNone, clNone);
        }
        if (!Grip.IsEmpty()) {
            RECT rc = Grip;
            InflateRect(&rc, 0, -1);
            DrawFrameControl(ACanvas->Handle(), &rc, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        }
        break;
    case sknSkin: {
        TSkSkinOptions* skin = GetCurrentSkin();
        if (!R.IsEmpty()) skin->PaintBackground(ACanvas, R, skncStatusBar, sknsNormal, true, true);
        if (!Grip.IsEmpty()) {
            TSkSkinOptionEntry* body = skin->Options(skncStatusBarGrip)->Body();
            // Three rows of dots stepping up to the corner: 12, 8 and 4 pixels wide.
            for (int row = 0; row < 3; ++row) {
                // Each row is 4 pixels high and starts from the bottom right. For a grip ending at
                // (100, 50) the rows are x 88 to 100 at y 46 to 50, then 92 to 100 at 42 to 46,
                // then 96 to 100 at 38 to 42.
                const int width = 12 - 4 * row;
                const TRect dots(Grip.Right - width, Grip.Bottom - 4 * (row + 1), Grip.Right, Grip.Bottom - 4 * row);
                DrawGripDots(ACanvas, dots, body->Color1(), body->Color2());
            }
        }
        break;
    }
    default:
        if (!R.IsEmpty()) TSkSkinOptions::PaintThemedElementBackground(ACanvas, R, skncStatusBar, sknsNormal);
        if (!Grip.IsEmpty()) TSkSkinOptions::PaintThemedElementBackground(ACanvas, Grip, skncStatusBarGrip, sknsNormal);
        break;
    }
}

TColor HintTextColor() {
    // The default is set first and stays in place for every type other than a style.
    TColor text = clInfoText;
    if (SkinType() == sknDelphiStyle) TSkSkinOptions::GetThemedElementTextColor(Element(thHintNormal), text);
    return text;
}

void DrawHintBackground(TCanvas* ACanvas, const TRect& R) {
    const TSkSkinType type = SkinType();
    if (type == sknDelphiStyle) {
        const TThemedElementDetails details = Element(thHintNormal);
        TColor c1 = clInfoBk, c2 = clInfoBk;
        // Each colour falls back to clInfoBk on its own, both when the query fails and when it
        // succeeds with clNone, so the gradient never gets an undefined end.
        if (!ActiveStyleServices()->GetElementColor(details, ecGradientColor1, c1) || c1 == clNone) c1 = clInfoBk;
        if (!ActiveStyleServices()->GetElementColor(details, ecGradientColor2, c2) || c2 == clNone) c2 = clInfoBk;
        DrawGradient(ACanvas, R, c1, c2, true);
        return;
    }
    if (type == sknWindows && IsWindowsVistaOrLater()) {
        HDC dc = ACanvas->Handle();
        const int saved = SaveDC(dc);
        // The element is painted 4 pixels larger on each side but clipped to R, so its outer rim
        // falls outside and R shows only the inner part.
        IntersectClipRect(dc, R.Left, R.Top, R.Right, R.Bottom);
        TRect big = R;
        big.Inflate(4, 4);
        TSkSkinOptions::PaintThemedElementBackground(ACanvas, big, Element(tttStandardNormal));
        RestoreDC(dc, saved);
        return;
    }
    // Without themed hints the fill uses the brush the canvas already has, so the caller must set
    // its colour beforehand.
    ACanvas->FillRect(R);
}

// ---------------------------------------------------------------------------------------------------
// Window utilities

bool CanFocusControl(TWinControl* Control) {
    // A control that already has the focus also answers false, so the result means that moving the
    // focus there is both possible and needed.
    if (!Control || Control->Focused()) return false;
    TCustomForm* form = GetParentForm(Control);
    return form && form->Enabled() && form->Visible() && Control->CanFocus();
}

int IndexOfChildControl(TWinControl* Parent, TControl* Child) {
    // The search compares pointers among direct children only; a missing parent and a child not
    // found both give -1.
    if (!Parent) return -1;
    for (int i = 0; i < Parent->ControlCount(); ++i)
        if (Parent->Controls(i) == Child) return i;
    return -1;
}

void RecalcWindowFrame(TWinControl* Control) {
    // The window handle is checked first, as asking a VCL control for its Handle would create the
    // window.
    if (!Control || !Control->HandleAllocated()) return;
    // The zero position and size are ignored because of the flags. SWP_FRAMECHANGED alone does the
    // work: it makes Windows recalculate the non-client area although nothing moved.
    SetWindowPos(Control->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

TWindowState GetWindowNormalBounds(TCustomForm* Form, TRect& Bounds) {
    // Cleared first, so every early return hands back all zeros, which SetWindowNormalBounds takes
    // as "keep the position".
    Bounds = TRect();
    if (!Form || !Form->HandleAllocated()) return wsNormal;
    WINDOWPLACEMENT placement{};
    // The length must be filled in before the call, or Windows may reject the structure.
    placement.length = sizeof placement;
    if (!GetWindowPlacement(Form->Handle(), &placement)) return wsNormal;
    const RECT& r = placement.rcNormalPosition;
    // Right and Bottom carry width and height here: a window from (100, 50) to (500, 350) gives
    // 100, 50, 400, 300. These are the bounds for the restored state, even while the window is
    // minimized or maximized.
    Bounds = TRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (placement.showCmd == SW_SHOWMINIMIZED) return wsMinimized;
    if (placement.showCmd == SW_SHOWMAXIMIZED) return wsMaximized;
    return wsNormal;
}

void SetWindowNormalBounds(TCustomForm* Form, TWindowState State, const TRect& Bounds) {
    if (!Form || !Form->HandleAllocated()) return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(Form->Handle(), &placement);   // what is not set here stays as it is
    placement.length = sizeof placement;
    // Any state but minimized or maximized is applied as normal. The show command takes effect
    // together with the bounds, so a hidden window becomes visible.
    placement.showCmd = State == wsMinimized ? SW_SHOWMINIMIZED : State == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // Bounds holds left, top, width and height.
    if (Bounds.Left != 0 || Bounds.Top != 0 || Bounds.Right != 0 || Bounds.Bottom != 0)
        placement.rcNormalPosition = RECT{Bounds.Left, Bounds.Top, Bounds.Left + Bounds.Right, Bounds.Top + Bounds.Bottom};
    SetWindowPlacement(Form->Handle(), &placement);
}

bool GetTaskbarInfo(UINT& Edge, TRect& Rect, UINT& State) {
    HWND tray = FindWindowW(u"Shell_TrayWnd", nullptr);
    // On either failure the three output parameters keep the values the caller gave them.
    if (!tray) return false;
    APPBARDATA data{};
    data.cbSize = sizeof data;
    data.hWnd = tray;
    if (!SHAppBarMessage(ABM_GETTASKBARPOS, &data)) return false;
    Edge = data.uEdge;
    Rect = TRect(data.rc);
    // The state is a set of flags in which zero is a valid answer, so it is not tested for
    // failure.
    State = UINT(SHAppBarMessage(ABM_GETSTATE, &data));
    return true;
}

void SetDwmNCRendering(TCustomForm* Form, bool Enabled) {
    if (!Form || !Form->HandleAllocated()) return;
    // Composition lives in a library this desktop may not have; without it there is nothing to switch.
    HMODULE dwm = LoadLibraryW(u"dwmapi.dll");
    if (!dwm) return;
    using IsEnabledProc = HRESULT (*)(BOOL*);
    using SetAttributeProc = HRESULT (*)(HWND, DWORD, const void*, DWORD);
    // The functions are looked up by name, so the program does not depend on the library at load
    // time. Both must be found before either is called.
    auto isEnabled = reinterpret_cast<IsEnabledProc>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
    auto setAttribute =
        reinterpret_cast<SetAttributeProc>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
    BOOL composition = FALSE;
    if (isEnabled && setAttribute && isEnabled(&composition) == S_OK && composition) {
        constexpr DWORD DWMWA_NCRENDERING_POLICY = 2;
        const DWORD policy = Enabled ? 0 : 1;   // use the window style, or disabled
        // The attribute is passed by address with its size. Enabled does not force the rendering
        // on; it hands the decision back to the window's style.
        setAttribute(Form->Handle(), DWMWA_NCRENDERING_POLICY, &policy, sizeof policy);
    }
    // Balances the LoadLibraryW above on every path that loaded the library.
    FreeLibrary(dwm);
}

} // namespace skins
