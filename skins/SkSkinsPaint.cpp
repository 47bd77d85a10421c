// skins/SkSkinsPaint.cpp: the skin painting primitives and colour helpers.
#include "skins/SkSkinsPaint.h"

#include "vcl/Forms.h"
#include "win/windows.h"

#include <algorithm>
#include <vector>

namespace skins {

using namespace vcl;

namespace {

// Gradient vertices take 16-bit channels, so the 8-bit value goes into the high byte: 0xFF becomes
// 0xFF00.
COLOR16 Channel16(int Channel) { return COLOR16(Channel << 8); }

// Title-button glyphs, one byte per row, most significant bit leftmost.
constexpr uint8_t GlyphClose[] = {0xC6, 0xEE, 0x7C, 0x38, 0x7C, 0xEE, 0xC6, 0x00};
constexpr uint8_t GlyphMaximize[] = {0xFF, 0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
constexpr uint8_t GlyphMinimize[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x7E, 0x7E, 0x00};
// Nine rows, where the other glyphs have eight. DrawTitleButtonGlyph sets the height by hand and
// its buffer holds nine rows at most, so a change in the row count has to be made there too.
constexpr uint8_t GlyphRestore[] = {0x3F, 0x3F, 0x21, 0xFD, 0xFD, 0x87, 0x84, 0x84, 0xFC};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Platform and theme

TCustomStyleServices* ActiveStyleServices() { return StyleServices(); }

// Gives a scheme only when themes are on, the theme file is Luna's and the colour scheme is one of
// three known names; a failed query or anything else gives lusUnknown. Both names are upper-cased
// first, so letter case does not matter.
TSkLunaScheme DetectLunaScheme() {
    if (!GetSkinManager()->IsXPThemesEnabled()) return lusUnknown;
    WCHAR file[1024] = {};
    WCHAR color[1024] = {};
    if (GetCurrentThemeName(file, 1024, color, 1024, nullptr, 0) != S_OK) return lusUnknown;
    String name = QString::fromUtf16(file);
    // Keeps the part after the last separator of either kind. With no separator lastIndexOf gives
    // -1, the start becomes 0 and the whole name is kept.
    name = name.mid(std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/')) + 1).toUpper();
    if (name != QStringLiteral("LUNA.MSSTYLES")) return lusUnknown;
    const String scheme = QString::fromUtf16(color).toUpper();
    if (scheme == QStringLiteral("NORMALCOLOR")) return lusBlue;
    if (scheme == QStringLiteral("METALLIC")) return lusMetallic;
    if (scheme == QStringLiteral("HOMESTEAD")) return lusGreen;
    return lusUnknown;
}

// Major version 6 is Vista, so XP's 5.1 gives false, and so does a failed call. The structure size
// must be filled in before the call, or Windows rejects it.
bool IsWindowsVistaOrLater() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion > 5;
}

bool IsGlassPainting(TControl* AControl) {
    if (!AControl || !AControl->ControlState().Contains(csGlassPaint)) return false;
    // The nearest double-buffered ancestor decides: a form still counts as glass painting, any
    // other control does not. The control's own buffering is not looked at, and a chain without
    // buffering gives true.
    for (TWinControl* p = AControl->Parent(); p; p = p->Parent())
        if (p->DoubleBuffered()) return dynamic_cast<TCustomForm*>(p) != nullptr;
    return true;
}

// Takes one of three routes: a plain button-face fill without a parent, the theme's parent drawing
// when themes are on and the parent is not double-buffered, and otherwise an erase message sent to
// the parent. A parent that has no window handle yet leaves DC untouched.
void FillParentBackground(TWinControl* AControl, HDC DC, const TRect& R) {
    TWinControl* parent = AControl ? AControl->Parent() : nullptr;
    if (!parent) {
        HBRUSH brush = CreateSolidBrush(COLORREF(ColorToRGB(clBtnFace)));
        RECT rc = R;
        FillRect(DC, &rc, brush);
        DeleteObject(brush);
        return;
    }
    if (!parent->HandleAllocated()) return;
    if (!parent->DoubleBuffered() && GetSkinManager()->IsXPThemesEnabled()) {
        RECT rc = R;
        DrawThemeParentBackground(AControl->Handle(), DC, &rc);
        return;
    }
    POINT old{};
    // The parent paints in its own coordinates, so the origin moves by the control's position: for
    // a control at (20, 30), the parent's point (20, 30) lands on the control's (0, 0). The old
    // origin is put back afterwards because DC belongs to the caller.
    OffsetWindowOrgEx(DC, AControl->Left(), AControl->Top(), &old);
    SendMessageW(parent->Handle(), WM_ERASEBKGND, WPARAM(DC), 0);
    SetWindowOrgEx(DC, old.x, old.y, nullptr);
}

// Goes further than FillParentBackground: it also has a custom-drawn parent run its own painting,
// so what the parent draws behind the control shows too. Without a usable parent, with an empty R
// or when the bitmap cannot be made, it falls back to the background alone.
void FillParentPicture(TWinControl* AControl, HDC DC, const TRect& R) {
    TWinControl* parent = AControl ? AControl->Parent() : nullptr;
    if (!parent || !parent->HandleAllocated() || R.IsEmpty()) {
        FillParentBackground(AControl, DC, R);
        return;
    }
    // Drawn off screen first: whatever clipping the parent's painting sets stays there, and only R's
    // visible part of DC takes the result.
    HDC mem = CreateCompatibleDC(DC);
    // Made from DC and not from mem: a new memory context holds a monochrome bitmap, and a bitmap
    // compatible with it would be monochrome too.
    HBITMAP bmp = CreateCompatibleBitmap(DC, R.Width(), R.Height());
    if (!mem || !bmp) {
        if (bmp) DeleteObject(bmp);
        if (mem) DeleteDC(mem);
        FillParentBackground(AControl, DC, R);
        return;
    }
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    // Maps R's top-left corner to the bitmap's (0, 0), so the drawing below and the final BitBlt
    // can use the control's coordinates on both contexts.
    SetWindowOrgEx(mem, R.Left, R.Top, nullptr);
    // The base fill gives each pixel of the new bitmap a defined colour, even where the parent's
    // erase paints nothing. clNone is no paintable colour, so button face stands in for it.
    const TColor color = parent->Color() == clNone ? clBtnFace : parent->Color();
    HBRUSH brush = CreateSolidBrush(COLORREF(ColorToRGB(color)));
    RECT rc = R;
    FillRect(mem, &rc, brush);
    DeleteObject(brush);
    FillParentBackground(AControl, mem, R);
    if (dynamic_cast<TCustomControl*>(parent)) {   // the platform's own windows paint nothing here
        // The shift to the parent's coordinates adds to the origin set above. Restoring the
        // context removes it along with any clipping the parent set; without that, BitBlt would
        // read from the wrong place.
        const int saved = SaveDC(mem);
        OffsetWindowOrgEx(mem, AControl->Left(), AControl->Top(), nullptr);
        parent->Perform(WM_PAINT, WPARAM(mem), LPARAM(0));
        RestoreDC(mem, saved);
    }
    BitBlt(DC, R.Left, R.Top, R.Width(), R.Height(), mem, R.Left, R.Top, SRCCOPY);
    // The bitmap has to leave the context before it is deleted, since GDI does not delete a
    // selected bitmap.
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
}

// ---------------------------------------------------------------------------------------------------
// Colours

void SplitColorRGB(TColor Color, int& Red, int& Green, int& Blue) {
    // ColorToRGB turns system colours into real ones first. Red is the low byte: 0x336699 splits
    // into red 0x99, green 0x66 and blue 0x33.
    const uint32_t c = uint32_t(ColorToRGB(Color));
    Red = int(c & 0xFF);
    Green = int((c >> 8) & 0xFF);
    Blue = int((c >> 16) & 0xFF);
}

TColor MakeClampedColor(int Red, int Green, int Blue) {
    // Clamping comes before the shifts; a channel above 255 or below 0 would otherwise spill into
    // its neighbours.
    return TColor(std::clamp(Red, 0, 255) | (std::clamp(Green, 0, 255) << 8) | (std::clamp(Blue, 0, 255) << 16));
}

// A negative Amount darkens. Channels saturate one by one, so 250 plus 20 stays at 255 and a
// strong change can shift the hue.
TColor LightenColor(TColor Color, int Amount) {
    int r, g, b;
    SplitColorRGB(Color, r, g, b);
    return MakeClampedColor(r + Amount, g + Amount, b + Amount);
}

TColor BlendColors(TColor Color1, TColor Color2, int Amount) {
    // Amount is Color1's weight, in hundredths below 100 and in thousandths from 100 up: 50 and
    // 500 both mean half, and 1000 gives Color1 alone.
    const int d = Amount < 100 ? 100 : 1000;
    int r1, g1, b1, r2, g2, b2;
    SplitColorRGB(Color1, r1, g1, b1);
    SplitColorRGB(Color2, r2, g2, b2);
    // Adding d / 2 rounds to the nearest value: with Amount 33, channels 200 and 101 give (6600 +
    // 6767 + 50) / 100 = 134.
    auto mix = [&](int c1, int c2) { return (Amount * c1 + (d - Amount) * c2 + d / 2) / d; };
    return MakeClampedColor(mix(r1, r2), mix(g1, g2), mix(b1, b2));
}

// Writes red first, the reverse of TColor's hexadecimal order, and pads each channel to two
// digits: 0x0080FF becomes #FF8000.
String ColorToHtmlText(TColor Color) {
    int r, g, b;
    SplitColorRGB(Color, r, g, b);
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

String ColorToSkinText(TColor Color, int Mode) {
    if (Mode == 1) return ColorToHtmlText(Color);
    const String text = ColorToString(Color);
    // Mode 2 converts only colours that ColorToString writes as a hexadecimal number; those it
    // gives a name keep the name. Mode 1 converts named colours as well.
    if (Mode == 2 && text.startsWith(u'$')) return ColorToHtmlText(Color);
    return text;
}

// ---------------------------------------------------------------------------------------------------
// Rectangles

TRect CenteredRect(const TRect& R, int Width, int Height) {
    // An odd remainder goes to the right or bottom: width 7 in 20 leaves 6 on the left and 7 on
    // the right. A size larger than R is not cut and overhangs both sides.
    const int left = R.Left + (R.Width() - Width) / 2;
    const int top = R.Top + (R.Height() - Height) / 2;
    return TRect(left, top, left + Width, top + Height);
}

TRect CenteredRectHorz(const TRect& R, int Width) {
    const int left = R.Left + (R.Width() - Width) / 2;
    return TRect(left, R.Top, left + Width, R.Bottom);
}

TRect CenteredRectVert(const TRect& R, int Height) {
    const int top = R.Top + (R.Height() - Height) / 2;
    return TRect(R.Left, top, R.Right, top + Height);
}

// ---------------------------------------------------------------------------------------------------
// Lines, frames, fills

void FillRectFramed(TCanvas* ACanvas, const TRect& R, TColor FillColor, TColor FrameColor) {
    TCanvasColorsSaver saver(ACanvas);
    // clNone skips the fill or the frame separately. The frame lies on R's outermost pixels, which
    // the fill also covers, so it must come second.
    if (FillColor != clNone) {
        ACanvas->Brush()->SetColor(FillColor);
        ACanvas->FillRect(R);
    }
    if (FrameColor != clNone) {
        ACanvas->Brush()->SetColor(FrameColor);
        ACanvas->FrameRect(R);
    }
}

void DrawColoredLine(TCanvas* ACanvas, int X1, int Y1, int X2, int Y2, TColor Color) {
    TCanvasColorsSaver saver(ACanvas);
    ACanvas->Pen()->SetColor(Color);
    ACanvas->MoveTo(X1, Y1);
    // The line stops just short of its end point, so the pixel at (X2, Y2) is not painted.
    ACanvas->LineTo(X2, Y2);
}

void DrawSkinFrame(TCanvas* ACanvas, TRect R, int Rounding, TColor C1, TColor C2, TColor C3, TColor C4,
                   TAnchors ForceRectBorders) {
    TCanvasColorsSaver saver(ACanvas);
    auto line = [&](TColor Color, std::vector<TPoint> Points) {
        if (Color == clNone) return;
        ACanvas->Pen()->SetColor(Color);
        ACanvas->Polyline(Points);
    };
    // From here R's right and bottom name the last pixels inside, because the polylines run
    // through the points themselves: an edge at 10 becomes 9.
    --R.Right;
    --R.Bottom;
    const TRect I(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    line(C3, {TPoint(I.Left, I.Bottom), TPoint(I.Left, I.Top), TPoint(I.Right, I.Top)});
    // A polyline leaves out its last point, so ending at I.Top - 1 paints the top-right inner
    // pixel that the C3 line above stopped short of.
    line(C4, {TPoint(I.Left, I.Bottom), TPoint(I.Right, I.Bottom), TPoint(I.Right, I.Top - 1)});
    const int r = std::clamp(Rounding, 0, 2);
    // A corner is square as soon as either of its two edges is forced: akLeft squares both left
    // corners and leaves the right ones cut.
    auto cut = [&](TAnchorKind A, TAnchorKind B) {
        return ForceRectBorders.Contains(A) || ForceRectBorders.Contains(B) ? 0 : r;
    };
    const int tl = cut(akLeft, akTop), tr = cut(akTop, akRight), bl = cut(akLeft, akBottom), br = cut(akRight, akBottom);
    // C1 runs up the left side and along the top. For a 10 by 10 rectangle at (0, 0) with rounding
    // 2 it passes (2, 9), (0, 7), (0, 2), (2, 0), (7, 0) and stops before (9, 2).
    line(C1, {TPoint(R.Left + bl, R.Bottom), TPoint(R.Left, R.Bottom - bl), TPoint(R.Left, R.Top + tl),
              TPoint(R.Left + tl, R.Top), TPoint(R.Right - tr, R.Top), TPoint(R.Right, R.Top + tr)});
    // C2 starts at the point C1 left out and closes the ring along the right and bottom. The extra
    // -1 makes its last painted pixel the one where C1 began.
    line(C2, {TPoint(R.Right, R.Top + tr), TPoint(R.Right, R.Bottom - br), TPoint(R.Right - br, R.Bottom),
              TPoint(R.Left + bl - 1, R.Bottom)});
}

// ---------------------------------------------------------------------------------------------------
// Gradients

void GradientFillRange(TCanvas* ACanvas, const TRect& R, int First, int Last, TColor Color1, TColor Color2,
                       bool Vertical) {
    // First and Last are inclusive offsets from R's top or left edge, so equal values still paint
    // one row and only a reversed range is skipped. The + 1 below makes the exclusive edge:
    // offsets 0 to 9 from top 5 end at 15.
    if (Last < First) return;
    int r1, g1, b1, r2, g2, b2;
    SplitColorRGB(Color1, r1, g1, b1);
    SplitColorRGB(Color2, r2, g2, b2);
    TRIVERTEX v[2]{};
    v[0].x = Vertical ? R.Left : R.Left + First;
    v[0].y = Vertical ? R.Top + First : R.Top;
    v[1].x = Vertical ? R.Right : R.Left + Last + 1;
    v[1].y = Vertical ? R.Top + Last + 1 : R.Bottom;
    v[0].Red = Channel16(r1), v[0].Green = Channel16(g1), v[0].Blue = Channel16(b1), v[0].Alpha = 0xFF00;
    v[1].Red = Channel16(r2), v[1].Green = Channel16(g2), v[1].Blue = Channel16(b2), v[1].Alpha = 0xFF00;
    GRADIENT_RECT mesh{0, 1};
    HDC dc = ACanvas->Handle();
    // A short rectangle can give a range past its far edge (a part of at least one row): the
    // overhang is clipped, so nothing outside R is painted and the colours inside stay as they are.
    const bool overhang = Vertical ? v[1].y > R.Bottom : v[1].x > R.Right;
    int saved = 0;
    if (overhang) {
        // The clip can only be narrowed, so the context is saved first; otherwise the canvas would
        // stay clipped to R for later drawing.
        saved = SaveDC(dc);
        IntersectClipRect(dc, R.Left, R.Top, R.Right, R.Bottom);
    }
    GradientFill(dc, v, 2, &mesh, 1, Vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
    if (overhang) RestoreDC(dc, saved);
}

namespace {
// Offset of the last row or column, matching GradientFillRange's inclusive Last. An empty R gives
// -1, which DrawGradient's range then skips.
int GradientSpan(const TRect& R, bool Vertical) { return (Vertical ? R.Height() : R.Width()) - 1; }
} // namespace

void DrawGradient(TCanvas* ACanvas, const TRect& R, TColor Color1, TColor Color2, bool Vertical) {
    GradientFillRange(ACanvas, R, 0, GradientSpan(R, Vertical), Color1, Color2, Vertical);
}

void DrawGradientHalves(TCanvas* ACanvas, const TRect& R, TColor C1, TColor C2, TColor C3, TColor C4, bool Vertical) {
    // Height 20 gives s = 19 and g = 9: rows 0 to 9, then 9 to 19, with the second part repainting
    // the shared row. At height 1, g is still 1, so the first part overhangs and is clipped while
    // the second is skipped.
    const int s = GradientSpan(R, Vertical), g = std::max(s / 2, 1);
    GradientFillRange(ACanvas, R, 0, g, C1, C2, Vertical);
    GradientFillRange(ACanvas, R, g, s, C3, C4, Vertical);
}

void DrawGradientThirds(TCanvas* ACanvas, const TRect& R, TColor C1, TColor C2, TColor C3, TColor C4, bool Vertical) {
    // The first pair of colours gets about one third and the second pair the rest: height 31 gives
    // rows 0 to 10 and 10 to 30. For very short rectangles g is 0 and the second part covers
    // everything.
    const int s = GradientSpan(R, Vertical), g = s / 3;
    GradientFillRange(ACanvas, R, 0, g, C1, C2, Vertical);
    GradientFillRange(ACanvas, R, g, s, C3, C4, Vertical);
}

void DrawGradientThreeStep(TCanvas* ACanvas, const TRect& R, TColor C1, TColor C2, TColor C3, TColor C4,
                           bool Vertical) {
    // Neighbouring parts share a colour, so there is no visible jump between them. The last part
    // takes the remainder of the division: height 33 gives 0 to 10, 10 to 20 and 20 to 32.
    const int s = GradientSpan(R, Vertical), g = std::max(s / 3, 1);
    GradientFillRange(ACanvas, R, 0, g, C1, C2, Vertical);
    GradientFillRange(ACanvas, R, g, 2 * g, C2, C3, Vertical);
    GradientFillRange(ACanvas, R, 2 * g, s, C3, C4, Vertical);
}

void DrawGradientCapped(TCanvas* ACanvas, const TRect& R, TColor C1, TColor C2, TColor C3, TColor C4, bool Vertical) {
    // Like DrawGradientThirds, but the first part never exceeds ten rows: height 100 gives 0 to 9
    // and 9 to 99.
    const int s = GradientSpan(R, Vertical), g = std::min(s / 3, 9);
    GradientFillRange(ACanvas, R, 0, g, C1, C2, Vertical);
    GradientFillRange(ACanvas, R, g, s, C3, C4, Vertical);
}

void PaintSkinBody(TCanvas* ACanvas, const TRect& R, TSkSkinOptionCategory* Category, bool Vertical) {
    const TSkSkinOptionEntry* body = Category->Body();
    int kind = body->SkinType();
    // Across a vertical bar the gradient runs the other way: 1<->2, 3<->4 ... 9<->10.
    if (Vertical && kind >= 1 && kind <= 10) kind = kind % 2 ? kind + 1 : kind - 1;
    // Odd kinds run top to bottom. This is read after the swap: kind 5 on a vertical bar becomes 6
    // and runs left to right, and since both share a case below, only the direction changes.
    const bool vertical = kind % 2 == 1;
    const TColor c1 = body->Color1(), c2 = body->Color2(), c3 = body->Color3(), c4 = body->Color4();
    switch (kind) {
    case 0: FillRectFramed(ACanvas, R, c1, clNone); break;
    case 1:
    case 2: DrawGradient(ACanvas, R, c1, c2, vertical); break;
    case 3:
    case 4: DrawGradientThreeStep(ACanvas, R, c1, c2, c3, c4, vertical); break;
    case 5:
    case 6: DrawGradientHalves(ACanvas, R, c1, c2, c3, c4, vertical); break;
    case 7:
    case 8: DrawGradientThirds(ACanvas, R, c1, c2, c3, c4, vertical); break;
    case 9:
    case 10: DrawGradientCapped(ACanvas, R, c1, c2, c3, c4, vertical); break;
    // Kinds outside 0 to 10 paint nothing, so whatever was on the canvas stays visible.
    default: break;
    }
}

void PaintSkinBorders(TCanvas* ACanvas, const TRect& R, TSkSkinOptionCategory* Category, TAnchors ForceRectBorders) {
    const TSkSkinOptionEntry* borders = Category->Borders();
    // The border type is passed on as the corner rounding: 0 is square, 1 and 2 cut that many
    // pixels. Other values draw no border.
    const int kind = borders->SkinType();
    if (kind < 0 || kind > 2) return;
    DrawSkinFrame(ACanvas, R, kind, borders->Color1(), borders->Color2(), borders->Color3(), borders->Color4(),
                  ForceRectBorders);
}

// ---------------------------------------------------------------------------------------------------
// Marks and glyphs

void DrawArrowTriangle(TCanvas* ACanvas, int X, int Y, TColor Color, bool Vertical, bool Backward, int Size) {
    TCanvasColorsSaver saver(ACanvas);
    ACanvas->Pen()->SetColor(Color);
    ACanvas->Brush()->SetColor(Color);
    // With Backward, (X, Y) is the tip; otherwise it is the middle of the base. Either way the
    // arrow extends Size pixels right or down from there and Size to each side.
    if (Vertical && Backward)
        ACanvas->Polygon({TPoint(X, Y), TPoint(X - Size, Y + Size), TPoint(X + Size, Y + Size)});
    else if (Vertical)
        ACanvas->Polygon({TPoint(X - Size, Y), TPoint(X + Size, Y), TPoint(X, Y + Size)});
    else if (Backward)
        ACanvas->Polygon({TPoint(X, Y), TPoint(X + Size, Y + Size), TPoint(X + Size, Y - Size)});
    else
        ACanvas->Polygon({TPoint(X, Y - Size), TPoint(X, Y + Size), TPoint(X + Size, Y)});
}

void DrawGripDots(TCanvas* ACanvas, const TRect& R, TColor Color, TColor ShadowColor) {
    TCanvasColorsSaver saver(ACanvas);
    // Each dot takes a 4-pixel cell, so a width of 10 holds two columns. At least one dot is
    // drawn, even if R is smaller than the dot.
    const int columns = std::max(R.Width() / 4, 1), rows = std::max(R.Height() / 4, 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            TRect dot(R.Left + 4 * c + 1, R.Top + 4 * r + 1, R.Left + 4 * c + 3, R.Top + 4 * r + 3);
            ACanvas->Brush()->SetColor(ShadowColor);
            ACanvas->FillRect(dot);
            // The coloured square overlaps one pixel of its shadow, so the shadow has to be
            // painted first.
            dot.Offset(-1, -1);
            ACanvas->Brush()->SetColor(Color);
            ACanvas->FillRect(dot);
        }
}

// Sets no colours of its own: the caller's current pen and brush decide the look.
void DrawDropMark(TCanvas* ACanvas, const TRect& R) {
    if (R.IsEmpty()) return;
    const int L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
    // The first four calls form a three-row bar at the top and bottom, each with its outermost row
    // one pixel shorter at both ends. The fifth fills the middle, leaving one row free next to
    // each bar.
    ACanvas->Rectangle(L + 1, T, Rt - 1, T + 2);
    ACanvas->Rectangle(L + 1, B - 2, Rt - 1, B);
    ACanvas->Rectangle(L, T + 1, Rt, T + 3);
    ACanvas->Rectangle(L, B - 3, Rt, B - 1);
    ACanvas->Rectangle(L + 1, T + 4, Rt - 1, B - 4);
}

void DrawFocusRectangle(TCanvas* ACanvas, const TRect& R) {
    if (R.IsEmpty()) return;
    TCanvasColorsSaver saver(ACanvas);
    ACanvas->Font()->SetColor(clBlack);
    ACanvas->Brush()->SetColor(clWhite);
    // The dotted pattern takes the device context's colours, which the canvas sets only for text.
    HDC dc = ACanvas->Handle();
    const COLORREF text = SetTextColor(dc, 0x000000);
    const COLORREF back = SetBkColor(dc, 0xFFFFFF);
    // The focus rectangle is combined with the pixels by XOR, so drawing it again at the same R
    // removes it.
    ACanvas->DrawFocusRect(R);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
}

void DrawMonoPattern(HDC DC, const TRect& R, int W, int H, const uint8_t* Bits, TColor Color) {
    // The bitmap is at least 8 by 8 whatever W and H say, so Bits must supply that many
    // word-aligned rows; for a 9-row glyph that is 18 bytes.
    HBITMAP bitmap = CreateBitmap(std::max(W, 8), std::max(H, 8), 1, 1, Bits);
    if (!bitmap) return;
    // A system colour carries its index in the low byte. Its brush belongs to Windows and must not
    // be deleted, hence the check at the end.
    const bool system = (Color & clSystemColor) == clSystemColor;
    HBRUSH brush = system ? GetSysColorBrush(Color & 0xFF) : CreateSolidBrush(COLORREF(Color));
    HDC mem = CreateCompatibleDC(DC);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    HGDIOBJ oldBrush = SelectObject(DC, brush);
    // When a monochrome source is copied to a colour context, 0-bits take the text colour and
    // 1-bits the background colour. Black and white make them the pure masks the raster operation
    // needs.
    const COLORREF oldText = SetTextColor(DC, 0x000000);
    const COLORREF oldBk = SetBkColor(DC, 0xFFFFFF);
    // 0xE20746 (DSPDxax): the brush where the pattern has 1-bits, the destination elsewhere.
    BitBlt(DC, (R.Left + R.Right - W + 1) / 2, (R.Top + R.Bottom - H + 1) / 2, W, H, mem, 0, 0, 0xE20746);
    SetTextColor(DC, oldText);
    SetBkColor(DC, oldBk);
    SelectObject(DC, oldBrush);
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
    DeleteObject(bitmap);
    if (!system) DeleteObject(brush);
}

void DrawTitleButtonGlyph(TCanvas* ACanvas, const TRect& R, int Kind, TColor Color) {
    const uint8_t* rows = nullptr;
    int height = 8;
    switch (Kind) {
    case 0: rows = GlyphClose; break;
    case 1: rows = GlyphMaximize; break;
    case 2: rows = GlyphMinimize; break;
    case 3: rows = GlyphRestore, height = 9; break;
    default: return;
    }
    // Monochrome bitmap rows are word-aligned.
    uint8_t bits[2 * 9] = {};
    // Each row fills the first byte of its word and the second stays zero as padding.
    for (int y = 0; y < height; ++y) bits[2 * y] = rows[y];
    DrawMonoPattern(ACanvas->Handle(), R, 8, height, bits, Color);
}

// ---------------------------------------------------------------------------------------------------
// Images

void AlphaBlendRect(HDC SrcDC, HDC DstDC, const TRect& SrcRect, const TRect& DstRect, uint8_t ConstantAlpha,
                    bool PerPixelAlpha) {
    // ConstantAlpha applies to the whole image. With PerPixelAlpha the source must be a 32-bit
    // bitmap whose colours are already multiplied by their alpha.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, ConstantAlpha, BYTE(PerPixelAlpha ? AC_SRC_ALPHA : 0)};
    AlphaBlend(DstDC, DstRect.Left, DstRect.Top, DstRect.Width(), DstRect.Height(), SrcDC, SrcRect.Left, SrcRect.Top,
               SrcRect.Width(), SrcRect.Height(), blend);
}

void DrawImageShadow(TCanvas* ACanvas, const TRect& R, TCustomImageList* ImageList, int ImageIndex) {
    const int w = std::min(ImageList->Width(), int(R.Width())), h = std::min(ImageList->Height(), int(R.Height()));
    if (w <= 0 || h <= 0) return;
    TBitmap background, image;
    // Both bitmaps start as the same copy of the canvas. The image is then drawn on one only, so a
    // pixel that differs between them belongs to the image; this finds its shape without a mask.
    for (TBitmap* b : {&background, &image}) {
        b->SetPixelFormat(pf32bit);
        b->SetSize(w, h);
        b->Canvas()->CopyRect(TRect(0, 0, w, h), ACanvas, TRect(R.Left, R.Top, R.Left + w, R.Top + h));
    }
    ImageList->Draw(image.Canvas(), 0, 0, ImageIndex, true);
    for (int y = 0; y < h; ++y) {
        auto* back = static_cast<uint8_t*>(background.ScanLine(y));
        const auto* img = static_cast<const uint8_t*>(image.ScanLine(y));
        for (int x = 0; x < w; ++x) {
            uint8_t* b = back + 4 * x;
            const uint8_t* i = img + 4 * x;
            if (b[0] == i[0] && b[1] == i[1] && b[2] == i[2]) continue;
            // Pixels are stored blue, green, red.
            const int d = (29 * i[2] + 150 * i[1] + 76 * i[0]) / 768 + 170;
            // The factor d runs from 170 for a black image pixel to 254 for a white one, out of
            // 256. A background value of 200 thus becomes 132 or 198, so darker parts of the image
            // cast a stronger shadow.
            for (int c = 0; c < 3; ++c) b[c] = uint8_t(b[c] * d / 256);
        }
    }
    ACanvas->Draw(R.Left, R.Top, &background);
}

void DrawImageListImage(TCanvas* ACanvas, const TRect& R, TCustomImageList* ImageList, int ImageIndex, bool Enabled,
                        bool DisabledIconCorrection) {
    // Callers may pass -1 for no image. DrawImageShadow does not check the list or the index
    // itself and relies on this line.
    if (!ImageList || ImageIndex < 0 || ImageIndex >= ImageList->Count()) return;
    if (!Enabled && DisabledIconCorrection)
        DrawImageShadow(ACanvas, R, ImageList, ImageIndex);
    else
        ImageList->Draw(ACanvas, R.Left, R.Top, ImageIndex, Enabled);
}

} // namespace skins
