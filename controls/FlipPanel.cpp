/*
 * Keeps a container at one of two heights and paints its header strip, body and flip button.
 * Clicks, an accelerator key and calls from code meet in SetExpanded, which resizes the panel,
 * passes the difference to enclosing flip panels, reports the change and may collapse siblings.
 * Pointer messages set MouseInControl and MouseInHeader, and a repaint follows when the resulting
 * look differs from HotPainted, which the last header paint recorded. Property setters store a
 * value and usually invalidate the header or the whole panel for Paint to redraw. FFullHeight
 * carries the expanded height through the collapsed state and is streamed with the form.
 */
#include "controls/FlipPanel.h"

#include <vector>

#include "vcl/ResourceStream.h"

#include <algorithm>

namespace controls {

TKWRgFlipPanel::TKWRgFlipPanel(TComponent* AOwner)
    : TRgCollectionControl(AOwner), FCollapseGlyph(std::make_unique<vcl::TBitmap>()),
      FExpandGlyph(std::make_unique<vcl::TBitmap>()), FGlyph(std::make_unique<vcl::TBitmap>()),
      FHeaderFont(std::make_unique<vcl::TFont>()), FInnerMargins(std::make_unique<TRgMargins>()),
      FRightCaptionFont(std::make_unique<vcl::TFont>()) {
    SetControlStyle(ControlStyle() + vcl::TControlStyle{vcl::csAcceptsControls, vcl::csCaptureMouse, vcl::csClickEvents,
                                                        vcl::csSetCaption, vcl::csDoubleClicks, vcl::csReplicatable});
    FExpandGlyph->LoadFromResourceName(vcl::HInstance, QStringLiteral("KWFLIPPLUS"));
    FCollapseGlyph->LoadFromResourceName(vcl::HInstance, QStringLiteral("KWCOLLAPSE"));
    CopyFontToHeaderFont();
    FHeaderFontUpdating = true;
    FRightCaptionFont->Assign(Font());
    FHeaderFontUpdating = false;
    // The handlers are attached after the fonts and glyphs have been filled, so that setup neither
    // invalidates the panel nor makes HeaderFontChanged clear FParentHeaderFont.
    FHeaderFont->OnChange = TNotifyEvent(this, &TKWRgFlipPanel::HeaderFontChanged);
    FRightCaptionFont->OnChange = TNotifyEvent(this, &TKWRgFlipPanel::HeaderFontChanged);
    FExpandGlyph->OnChange = TNotifyEvent(this, &TKWRgFlipPanel::GlyphChanged);
    FCollapseGlyph->OnChange = TNotifyEvent(this, &TKWRgFlipPanel::GlyphChanged);
    FInnerMargins->OnChange = TNotifyEvent(this, &TKWRgFlipPanel::MarginsChanged);
    SetParentColor(false);
    SetColor(vcl::clWindow);
    // The starting height of 200 equals the initial FFullHeight, which suits a panel that starts
    // expanded.
    SetBounds(Left(), Top(), 200, 200);
    RegisterCollectionControl(this);
}

// The handlers are detached first, because the fonts, glyphs and margins outlive this body and a
// late notification would call into a panel that is being destroyed. Unregistering pairs with the
// last step of the constructor.
TKWRgFlipPanel::~TKWRgFlipPanel() {
    FHeaderFont->OnChange = nullptr;
    FRightCaptionFont->OnChange = nullptr;
    FExpandGlyph->OnChange = nullptr;
    FCollapseGlyph->OnChange = nullptr;
    FInnerMargins->OnChange = nullptr;
    UnregisterCollectionControl(this);
}

// ---- properties ----

void TKWRgFlipPanel::InvalidateHeader() {
    // Without a window there is nothing to invalidate, and the first paint will use the stored
    // values anyway.
    if (HandleAllocated()) {
        const RECT r = GetHeaderRect();
        InvalidateRect(WindowHandle(), &r, TRUE);
    }
}

// Passing FALSE asks Windows not to erase the area before painting, which suits parts that Paint
// covers itself.
void TKWRgFlipPanel::InvalidateNoErase(const TRect& R) {
    if (!HandleAllocated()) return;
    const RECT r = R;
    InvalidateRect(WindowHandle(), &r, FALSE);
}

void TKWRgFlipPanel::RefreshBody() { InvalidateNoErase(GetBodyRect()); }
void TKWRgFlipPanel::RepaintHeader() { InvalidateNoErase(GetHeaderRect()); }

void TKWRgFlipPanel::SetAdaptiveColors(bool Value) {
    FAdaptiveColors = Value;
    Invalidate();
}

void TKWRgFlipPanel::SetBackgroundColor(TColor Value) {
    FBackgroundColor = Value;
    Invalidate();
}

void TKWRgFlipPanel::SetBackgroundStyle(TFlipBackgroundStyle Value) {
    FBackgroundStyle = Value;
    Invalidate();
}

// The border is drawn on WM_NCPAINT, outside the client area that Invalidate covers, so a new
// colour is drawn at once.
void TKWRgFlipPanel::SetBorderColor(TColor Value) {
    FBorderColor = Value;
    DrawBorder();
}

void TKWRgFlipPanel::SetCaption(const String& Value) {
    FCaption = Value;
    Invalidate();
}

// This text can be on screen only while the panel is collapsed, so an expanded panel needs no
// repaint.
void TKWRgFlipPanel::SetCaptionCollapsed(const String& Value) {
    FCaptionCollapsed = Value;
    if (!FExpanded) Invalidate();
}

void TKWRgFlipPanel::SetExpandGlyph(vcl::TBitmap* Value) {
    FExpandGlyph->Assign(Value);
    InvalidateHeader();
}

void TKWRgFlipPanel::SetColorScheme(TColorScheme Value) {
    FColorScheme = Value;
    Invalidate();
}

void TKWRgFlipPanel::SetDrawDirection(TDirection Value) {
    FDrawDirection = Value;
    Invalidate();
}

// Unlike the two button glyphs, FGlyph has no OnChange handler, so the repaint has to be requested
// here.
void TKWRgFlipPanel::SetGlyph(vcl::TBitmap* Value) {
    FGlyph->Assign(Value);
    Invalidate();
}

void TKWRgFlipPanel::SetHeaderExpandedBottomLineColor(TColor Value) {
    if (Value == FHeaderExpandedBottomLineColor) return;
    StoreAndRepaintHeader(FHeaderExpandedBottomLineColor, Value);
}

// The assignment raises OnChange, and HeaderFontChanged then turns FParentHeaderFont off: a header
// font set explicitly stops following Font.
void TKWRgFlipPanel::SetHeaderFont(vcl::TFont* Value) {
    FHeaderFont->Assign(Value);
    Invalidate();
}

// AdjustClientRect places the children below the header, so they have to be realigned when its
// height changes.
void TKWRgFlipPanel::SetHeaderHeight(int Value) {
    FHeaderHeight = Value;
    Realign();
    Invalidate();
}

void TKWRgFlipPanel::SetIndent(int Value) {
    FIndent = Value;
    Invalidate();
}

void TKWRgFlipPanel::SetParentHeaderFont(bool Value) {
    if (Value == FParentHeaderFont) return;
    FParentHeaderFont = Value;
    // Turning the flag on copies Font straight away. The copy runs under FHeaderFontUpdating,
    // otherwise its change notification would switch the flag off again.
    if (Value) CopyFontToHeaderFont();
    Invalidate();
}

void TKWRgFlipPanel::SetRightCaption(const String& Value) {
    if (Value == FRightCaption) return;
    StoreAndRepaintHeader(FRightCaption, Value);
}

void TKWRgFlipPanel::SetRightCaptionVisible(bool Value) {
    if (Value == FRightCaptionVisible) return;
    StoreAndRepaintHeader(FRightCaptionVisible, Value);
}

void TKWRgFlipPanel::SetRightCaptionFont(vcl::TFont* Value) {
    FRightCaptionFont->Assign(Value);
    RepaintHeader();
}

void TKWRgFlipPanel::SetRightCaptionEllipsis(vcl::TEllipsisPosition Value) {
    if (Value == FRightCaptionEllipsis) return;
    StoreAndRepaintHeader(FRightCaptionEllipsis, Value);
}

void TKWRgFlipPanel::SetShowButtons(bool Value) {
    FShowButtons = Value;
    Invalidate();
}

void TKWRgFlipPanel::SetShowGlyph(bool Value) {
    FShowGlyph = Value;
    Invalidate();
}

void TKWRgFlipPanel::SetTransparentButtons(bool Value) {
    FTransparentButtons = Value;
    Invalidate();
}

void TKWRgFlipPanel::SetTransparentGlyph(bool Value) {
    FTransparentGlyph = Value;
    FGlyph->SetTransparent(Value);
    // The bottom left pixel supplies the colour to be treated as transparent. An empty bitmap has
    // no such pixel to read.
    if (Value && !FGlyph->Empty()) FGlyph->SetTransparentColor(FGlyph->Canvas()->Pixels(0, FGlyph->Height() - 1));
    Invalidate();
}

// FHeaderFontUpdating marks the change as the panel's own, so that HeaderFontChanged does not take
// it for an explicit choice of font.
void TKWRgFlipPanel::CopyFontToHeaderFont() {
    FHeaderFontUpdating = true;
    FHeaderFont->Assign(Font());
    FHeaderFontUpdating = false;
}

void TKWRgFlipPanel::HeaderFontChanged(TObject*) {
    if (FHeaderFontUpdating) return;
    FParentHeaderFont = false;
    Invalidate();
}

// Child positions depend on the margins through AdjustClientRect, so a repaint alone would leave
// the children where they were.
void TKWRgFlipPanel::MarginsChanged(TObject*) {
    Invalidate();
    Realign();
}

// ---- flipping ----

void TKWRgFlipPanel::SetExpanded(bool Value) {
    // Nothing happens when the state is already right or flipping is forbidden; this also covers
    // calls from code and from siblings.
    if (Value == FExpanded || !FAllowFlip) return;
    // While this is set, the resizing below does not trigger the full repaint in
    // WMWindowPosChanged.
    FExpanding = true;
    const int headerOnly = FHeaderHeight + FInnerMargins->Top();
    if (Value) {
        // Enclosing panels grow before this one does, so there is room for it. With a collapsed
        // height of 18 and a full height of 200 each grows by 182.
        ResizeParentFlipPanels(FFullHeight - Height());
        SetHeight(FFullHeight);
    } else {
        // The height is remembered before it shrinks, and is never stored smaller than the
        // collapsed height.
        FFullHeight = std::max(Height(), headerOnly);
        // Read from a form, the stored height is the collapsed one and FullHeight follows.
        if (!ComponentState().Contains(rtl::csReading)) {
            SetHeight(headerOnly);
            // Here Height() is already the collapsed one, so the difference is negative: 18 - 200
            // takes 182 from each enclosing panel.
            ResizeParentFlipPanels(Height() - FFullHeight);
        }
    }
    // The state changes after the resizing and before DoChange, so an OnChange handler reads the
    // new value.
    FExpanded = Value;
    DoChange();
    InvalidateNoErase(GetButtonRect());
    if (Value) {
        // Siblings close after this panel has opened. They are collapsed, not expanded, so the
        // call cannot come back here in a loop.
        CollapseSiblings();
        Realign();
    }
    FExpanding = false;
}

void TKWRgFlipPanel::ResizeParentFlipPanels(int Delta) {
    // The walk follows an unbroken chain of flip panels and stops at the first parent of another
    // kind. It changes their current heights and leaves their FFullHeight alone.
    for (auto* p = dynamic_cast<TKWRgFlipPanel*>(Parent()); p; p = dynamic_cast<TKWRgFlipPanel*>(p->Parent()))
        p->SetHeight(p->Height() + Delta);
}

// Applies when FAutoCollapse is set on the panel being expanded; the siblings' own setting plays
// no part. A sibling with FAllowFlip off stays open, because SetExpanded refuses.
void TKWRgFlipPanel::CollapseSiblings() {
    if (!FAutoCollapse || !Parent()) return;
    vcl::TWinControl* parent = Parent();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* other = dynamic_cast<TKWRgFlipPanel*>(parent->Controls(i));
        if (other && other != this) other->SetExpanded(false);
    }
}

void TKWRgFlipPanel::SetAllExpanded(bool Value) {
    // The panels are gathered before the first one flips, so that a change of control order during
    // the flips neither skips nor repeats one.
    std::vector<TKWRgFlipPanel*> panels;
    if (vcl::TWinControl* parent = Parent()) {
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* p = dynamic_cast<TKWRgFlipPanel*>(parent->Controls(i))) panels.push_back(p);
    } else {
        panels.push_back(this);
    }
    for (TKWRgFlipPanel* p : panels) {
        const bool autoCollapse = p->FAutoCollapse;
        p->FAutoCollapse = false; // all of them are meant to stay open
        p->SetExpanded(Value);
        // The panel's own setting is put back after its flip, so later single flips collapse
        // siblings as before.
        p->FAutoCollapse = autoCollapse;
    }
}

// With a theme the rectangle has the size of the expand glyph, otherwise it is a 9 pixel box. For
// a header of 18 the box starts at 18 / 2 - 5 = 4 and ends at 13. MouseUp tests clicks against it
// and SetExpanded invalidates it, so its formulas belong with those in Paint.
TRect TKWRgFlipPanel::GetButtonRect() {
    TRect r;
    r.Left = FDrawDirection == diLeftToRight ? FIndent : ClientWidth() - FExpandGlyph->Width() - 4;
    if (IsThemingActive()) {
        r.Top = FHeaderHeight / 2 - FExpandGlyph->Height() / 2 - 1;
        r.Right = r.Left + FExpandGlyph->Width();
        r.Bottom = r.Top + FExpandGlyph->Height();
    } else {
        r.Top = FHeaderHeight / 2 - 5;
        r.Right = r.Left + 9;
        r.Bottom = r.Top + 9;
    }
    return r;
}

bool TKWRgFlipPanel::IsMouseInHeader() {
    // The cursor is read from the screen rather than from a message, so this also works in
    // CMMouseEnter, which passes no position on.
    return PointInRectEx(ScreenToClient(vcl::Mouse->CursorPos()), GetHeaderRect(), false);
}

// Takes the header and the margins off the area in which children are aligned. With a header of 18
// and a top margin of 2, they start 20 pixels below the inherited top.
void TKWRgFlipPanel::AdjustClientRect(TRect& Rect) {
    TRgCollectionControl::AdjustClientRect(Rect);
    Rect.Left += FInnerMargins->Left();
    Rect.Top += FHeaderHeight + FInnerMargins->Top();
    Rect.Right -= FInnerMargins->Right();
    Rect.Bottom -= FInnerMargins->Bottom();
}

void TKWRgFlipPanel::DefineProperties(rtl::TFiler* Filer) {
    TRgCollectionControl::DefineProperties(Filer);
    // FullHeight is streamed by hand through the two procedures. The final true means that there
    // is data to write whatever the state of the panel.
    Filer->DefineProperty(QStringLiteral("FullHeight"), rtl::TReaderProc(this, &TKWRgFlipPanel::ReadFullHeight),
                          rtl::TWriterProc(this, &TKWRgFlipPanel::WriteFullHeight), true);
}

void TKWRgFlipPanel::CreateParams(vcl::TCreateParams& Params) {
    TRgCollectionControl::CreateParams(Params);
    // At design time a change of width redraws the whole window, since the frame that Paint draws
    // there depends on the right edge.
    if (ComponentState().Contains(rtl::csDesigning)) Params.WindowClass.style |= CS_HREDRAW;
}

void TKWRgFlipPanel::ChangeScale(int M, int D) {
    // The inherited scaling has scaled the bounds, Height among them, once already.
    TRgCollectionControl::ChangeScale(M, D);
    // Equal factors change nothing, and a zero divisor is kept away from the divisions below.
    if (M == D || D == 0) return;
    // Integer division drops the fraction: from 96 to 120, a full height of 200 becomes 250 and a
    // header of 18 becomes 22. The header and the top margin are scaled together because their sum
    // is the collapsed height.
    FFullHeight = FFullHeight * M / D;
    FHeaderHeight = FHeaderHeight * M / D;
    FInnerMargins->SetTop(FInnerMargins->Top() * M / D);
}

// ---- messages and input ----

void TKWRgFlipPanel::Dispatch(vcl::TMessage& Message) {
    // The inherited handling runs first, so that its own non-client painting does not cover the
    // border.
    TRgCollectionControl::Dispatch(Message);
    if (Message.Msg == WM_NCPAINT) DrawBorder();
}

void TKWRgFlipPanel::WMSize(vcl::TWMSize& Message) {
    TRgCollectionControl::WMSize(Message);
    // A vertical gradient is spread over the body's height, so a resize changes rows that are
    // already on screen and not just the newly exposed ones.
    if (!ComponentState().Contains(rtl::csReading) && FBackgroundStyle == bsVertGradient) RefreshBody();
}

void TKWRgFlipPanel::WMWindowPosChanged(vcl::TWMWindowPosMsg& Message) {
    TRgCollectionControl::WMWindowPosChanged(Message);
    // A see-through header shows what lies behind the panel, which differs after a move.
    if ((FHeaderStyle == hsTransparent || FHeaderStyle == hsVista) && !FExpanding) Invalidate();
}

void TKWRgFlipPanel::CMDialogChar(vcl::TCMDialogChar& Message) {
    // A hidden or disabled panel leaves the key to the controls that can take it.
    if (Showing() && Enabled() && vcl::IsAccel(Message.CharCode(), FCaption)) {
        Flip();
        Message.Result = 1;
        return;
    }
    TRgCollectionControl::CMDialogChar(Message);
}

void TKWRgFlipPanel::CMFontChanged(vcl::TMessage& Message) {
    TRgCollectionControl::CMFontChanged(Message);
    // The header font follows Font until it has been given a font of its own.
    if (FParentHeaderFont) CopyFontToHeaderFont();
}

void TKWRgFlipPanel::CMMouseEnter(vcl::TCMMouseEnterLeave& Message) {
    TRgCollectionControl::CMMouseEnter(Message);
    // Entering updates the flags without a repaint; the next MouseMove compares the look and
    // requests one if needed.
    MouseInControl = true;
    MouseInHeader = IsMouseInHeader();
}

void TKWRgFlipPanel::CMMouseLeave(vcl::TCMMouseEnterLeave& Message) {
    TRgCollectionControl::CMMouseLeave(Message);
    MouseInControl = false;
    MouseInHeader = false;
    // The flags are cleared first, so this paint comes out cold. A header that was last painted
    // cold is left alone.
    if (HotPainted) RepaintHeader();
}

void TKWRgFlipPanel::CMTextChanged(vcl::TMessage&) { Invalidate(); }

// The triangle counts only if buttons are shown, since otherwise there is none to light up.
bool TKWRgFlipPanel::HeaderLooksHot() const {
    return MouseInHeader && MouseInControl && (FHeaderHotTrack || (FShowButtons && FToggleTriangle));
}

void TKWRgFlipPanel::MouseMove(vcl::TShiftState Shift, int X, int Y) {
    TRgCollectionControl::MouseMove(Shift, X, Y);
    MouseInHeader = IsMouseInHeader();
    // Only a change of the hot look repaints: a header with nothing hot is left alone as the pointer moves.
    if (HeaderLooksHot() != HotPainted) RepaintHeader();
}

void TKWRgFlipPanel::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    TRgCollectionControl::MouseUp(Button, Shift, X, Y);
    if (Button != vcl::mbLeft) return;
    const TPoint p(X, Y);
    // Coordinates come from the event, not from the current cursor. With fkButton a hidden button
    // cannot be clicked; with fkNone neither condition holds, though the accelerator still flips.
    if ((FFlipKind == fkButton && FShowButtons && PointInRectEx(p, GetButtonRect(), false)) ||
        (FFlipKind == fkHeaderAndButton && PointInRectEx(p, GetHeaderRect(), false)))
        Flip();
}

// ---- painting ----

void TKWRgFlipPanel::Paint() {
    TCanvas* c = Canvas();
    const TRect hr = GetHeaderRect();
    c->SetFont(Font());
    // The header comes before the body because the hsTopGradient style fills down to the bottom of
    // the client area, and the body has to be painted over that.
    DrawHeader();
    if (Focused()) TGraphicsProvider::DrawFocused(c, hr, false);
    DrawBackground();
    c->SetFont(FHeaderFont.get());
    // textX moves right as items are placed before the caption. With an indent of 4 and a button
    // glyph 9 wide, the caption starts at 4 + 9 + 4 = 17. In right-to-left layout the button sits
    // at the right edge and takes no room here.
    int textX = FIndent;
    if (FShowButtons) {
        int buttonX = FIndent;
        if (FDrawDirection == diLeftToRight)
            textX = FIndent + FExpandGlyph->Width() + 4;
        else
            buttonX = ClientWidth() - FExpandGlyph->Width() - 4;
        const int buttonY = IsThemingActive() ? FHeaderHeight / 2 - FExpandGlyph->Height() / 2 + FCaptionDeltaY - 1
                                              : FHeaderHeight / 2 + FCaptionDeltaY - 5;
        DrawButton(buttonX, buttonY);
    }
    if (!FGlyph->Empty() && FShowGlyph) {
        int glyphX = ClientWidth() - FGlyph->Width() - 2;
        // Right to left, the glyph stands before the caption and pushes it on; otherwise it sits
        // at the right edge.
        if (FDrawDirection == diRightToLeft) {
            glyphX = textX;
            textX += FGlyph->Width() + 2;
        }
        DrawAlphaBitmap(c, glyphX, FHeaderHeight / 2 - FGlyph->Height() / 2, FGlyph.get());
    }
    TRect tr = hr;
    tr.Left = textX + FCaptionDeltaX;
    tr.Top = FCaptionDeltaY;
    if (BorderWidth() > 0) tr.Bottom -= 1;
    const String caption = !FCaptionCollapsed.isEmpty() && !FExpanded ? FCaptionCollapsed : FCaption;
    DrawTextAligned(c, tr, vcl::taLeftJustify, caption, false);
    if (FRightCaptionVisible && !FRightCaption.isEmpty()) {
        // The caption is measured while the header font is still selected. The right caption may
        // begin 8 pixels after it: with a start of 17 and a width of 60, at 85. Whatever does not
        // fit is shortened as FRightCaptionEllipsis says.
        RECT measured{0, 0, 0, 0};
        DrawTextW(c->Handle(), reinterpret_cast<LPCWSTR>(caption.utf16()), static_cast<int>(caption.size()), &measured,
                  DT_CALCRECT | DT_SINGLELINE);
        RECT r2 = tr;
        r2.left += (measured.right - measured.left) + 8;
        r2.right -= 4;
        c->SetFont(FRightCaptionFont.get());
        // A clear brush lets the header show through behind the text.
        c->Brush()->SetStyle(vcl::bsClear);
        UINT flags = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
        switch (FRightCaptionEllipsis) {
        case vcl::epPathEllipsis: flags |= DT_PATH_ELLIPSIS; break;
        case vcl::epEndEllipsis: flags |= DT_END_ELLIPSIS; break;
        case vcl::epWordEllipsis: flags |= DT_WORD_ELLIPSIS; break;
        case vcl::epNone: break;
        }
        DrawTextW(c->Handle(), reinterpret_cast<LPCWSTR>(FRightCaption.utf16()), static_cast<int>(FRightCaption.size()),
                  &r2, flags);
    }
    if (ComponentState().Contains(rtl::csDesigning) && FExpanded) {
        TRect area(FInnerMargins->Left(), FHeaderHeight + FInnerMargins->Top(), ClientWidth() - FInnerMargins->Right(),
                   ClientHeight() - FInnerMargins->Bottom());
        // Growing by one pixel puts the design-time frame just outside the area left for children.
        area.Inflate(1, 1);
        c->Brush()->SetColor(vcl::clBtnFace);
        c->FrameRect(area);
    }
}

// The triangle takes precedence over the theme; the theme decides only between the two box-like
// buttons.
void TKWRgFlipPanel::DrawButton(int X, int Y) {
    if (FToggleTriangle)
        DrawToggleTriangle(X, Y);
    else if (IsThemingActive())
        DrawGlyphButton(X, Y);
    else
        DrawClassicButton(X, Y);
}

void TKWRgFlipPanel::DrawToggleTriangle(int X, int Y) {
    TCanvas* c = Canvas();
    const int s = FToggleTriangleSize;
    const TColor color = MouseInControl && MouseInHeader ? FToggleTriangleHotColor : FToggleTriangleColor;
    c->Brush()->SetColor(color);
    if (FExpanded) {
        X += FTriangleExpandedDX;
        Y += FTriangleExpandedDY;
        c->Pen()->SetStyle(vcl::psSolid);
        c->Pen()->SetColor(color);
        // Expanded, the right angle is at the bottom right. With a size of 9 the corners are (X, Y
        // + 8), (X + 8, Y + 8) and (X + 8, Y).
        c->Polygon({TPoint(X, Y + s - 1), TPoint(X + s - 1, Y + s - 1), TPoint(X + s - 1, Y), TPoint(X, Y + s - 1)});
    } else {
        X += FTriangleCollapsedDX;
        // Collapsed, the triangle points right and is taller than its size, so it starts higher.
        // With size 9 and no offset it starts at Y - 3 and is 14 tall, which puts the tip at Y +
        // 4, the middle of a 9 pixel box.
        Y = Y - s / 2 + FTriangleCollapsedDY + 1;
        c->Pen()->SetStyle(vcl::psClear);
        c->Polygon({TPoint(X, Y), TPoint(X + s - 2, Y + s - 2), TPoint(X, Y + 2 * (s - 2)), TPoint(X, Y)});
    }
    // The collapsed branch leaves a clear pen, with which later lines would not show.
    c->Pen()->SetStyle(vcl::psSolid);
}

void TKWRgFlipPanel::DrawGlyphButton(int X, int Y) {
    if (FTransparentButtons) {
        for (vcl::TBitmap* b : {FCollapseGlyph.get(), FExpandGlyph.get()}) {
            b->SetTransparent(true);
            // The colour is read again at each draw, as either glyph may have been replaced since.
            if (!b->Empty()) b->SetTransparentColor(b->Canvas()->Pixels(0, b->Height() - 1));
        }
    }
    TDrawProvider::ApplyBitmap(Canvas(), X, Y, FExpanded ? FCollapseGlyph.get() : FExpandGlyph.get());
}

void TKWRgFlipPanel::DrawClassicButton(int X, int Y) {
    TCanvas* c = Canvas();
    c->Pen()->SetColor(vcl::clBlack);
    c->Brush()->SetColor(vcl::clGrayText);
    c->FrameRect(TRect(X, Y, X + 9, Y + 9));
    c->MoveTo(X + 2, Y + 4);
    // LineTo leaves out its end point, so the bar covers X + 2 to X + 6, centred in the 9 pixel
    // box. The upright stroke turns the minus into a plus.
    c->LineTo(X + 7, Y + 4);
    if (!FExpanded) {
        c->MoveTo(X + 4, Y + 2);
        c->LineTo(X + 4, Y + 7);
    }
}

void TKWRgFlipPanel::DrawHeader() {
    TCanvas* c = Canvas();
    // Narrower than HeaderLooksHot: the header colours change only with FHeaderHotTrack, whereas a
    // lit triangle alone leaves them cold.
    const bool hot = MouseInHeader && MouseInControl && FHeaderHotTrack;
    const TColor c1 = hot ? FHeaderHotColor : FHeaderColor;
    const TColor c2 = hot ? FHeaderHotColorTo : FHeaderColorTo;
    // The triangle lights up under the pointer with or without a hot header: either is painted hot.
    HotPainted = HeaderLooksHot();
    // The base colour serves hsAuto without a theme and hsWindowsLive. With adaptive colours, a
    // panel nested directly in another takes its own Color, so it differs from an outer one.
    TColor base = FHeaderColor;
    if (FAdaptiveColors) {
        if (dynamic_cast<TKWRgFlipPanel*>(Parent()))
            base = Color();
        else
            base = IsThemingActive() ? GetSchemeColor(18, FColorScheme) : vcl::clBtnFace;
    }
    TRect hr = GetHeaderRect();
    auto fill = [&](const TRect& r, TColor color) {
        c->Brush()->SetColor(color);
        c->FillRect(r);
    };
    switch (FHeaderStyle) {
    case hsAuto:
        if (IsThemingActive())
            DrawThemedPart(WindowHandle(), c->Handle(), hr, QStringLiteral("explorerbar"), 0, 1);
        else
            fill(hr, base);
        break;
    case hsFadeAway: TGraphicsProvider::DrawVertGradient(c, hr, c2, c1); break;
    case hsGradient: TGraphicsProvider::DrawGradient(c, hr, c1, c2); break;
    case hsInverseGradient: TGraphicsProvider::DrawGradient(c, hr, c2, c1); break;
    case hsOffice2007:
        DrawGlassGradient(c, hr, GetSchemeColor(4, FColorScheme), GetSchemeColor(3, FColorScheme), FHeaderHeight / 2);
        break;
    case hsSolid: fill(hr, c1); break;
    case hsTopGradient:
        DrawTopBottomGradient(c, TRect(0, 0, ClientWidth(), FHeaderTopGradientSize), c1, c2);
        fill(TRect(0, FHeaderTopGradientSize, ClientWidth(), ClientHeight()), c2);
        break;
    case hsTransparent: PaintParentBackground(this, c); break;
    case hsVista:
        fill(hr, vcl::clBlack);
        DrawGlassShine(c, hr);
        break;
    case hsWindowsLive:
        c->Brush()->SetColor(base);
        c->FrameRect(hr);
        // Two frames of one pixel each shrink hr, so the gradient, the bottom line and the hot
        // border below use the smaller rectangle.
        hr.Inflate(-1, -1);
        c->Brush()->SetColor(Color());
        c->FrameRect(hr);
        hr.Inflate(-1, -1);
        DrawGlowGradient(c, hr, base, Color(), hr.Height() / 2);
        break;
    }
    if (FExpanded && FHeaderExpandedBottomLineColor != vcl::clNone) {
        c->Pen()->SetColor(FHeaderExpandedBottomLineColor);
        // The line takes the last row inside the header, row 17 for a height of 18; one lower
        // would belong to the body.
        c->MoveTo(hr.Left, hr.Bottom - 1);
        c->LineTo(hr.Right, hr.Bottom - 1);
    }
    if (hot && FHeaderHotBorderSize > 0) {
        // With a clear brush, Rectangle draws the outline alone and keeps the header just painted.
        // Pen width and brush style are then restored for the drawing that follows.
        c->Brush()->SetStyle(vcl::bsClear);
        c->Pen()->SetColor(FHeaderHotBorderColor);
        c->Pen()->SetWidth(FHeaderHotBorderSize);
        TRect r = hr;
        // A collapsed window is about as tall as its header, and a border at top and bottom takes
        // that much from its client area.
        if (!FExpanded) r.Bottom -= 2 * BorderWidth();
        c->Rectangle(r);
        c->Pen()->SetWidth(1);
        c->Brush()->SetStyle(vcl::bsSolid);
    }
}

void TKWRgFlipPanel::DrawBackground() {
    TCanvas* c = Canvas();
    const TRect body = GetBodyRect();
    switch (FBackgroundStyle) {
    case bsSolid:
        c->Brush()->SetColor(Color());
        c->FillRect(body);
        break;
    case bsVertGradient: DrawTopBottomGradient(c, body, Color(), FBackgroundColor); break;
    case bsTransparent:
        if (FHeaderStyle != hsTransparent && FHeaderStyle != hsVista) PaintParentBackground(this, c);
        break;
    }
}

// With adaptive colours the scheme decides and FBorderColor is ignored.
void TKWRgFlipPanel::DrawBorder() { FrameWindow(FAdaptiveColors ? GetSchemeColor(2, FColorScheme) : FBorderColor); }

} // namespace controls
