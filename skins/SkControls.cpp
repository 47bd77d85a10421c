// skins/SkControls.cpp: the text object, button control, push button and speed buttons.
#include "skins/SkControls.h"

#include "skins/SkItem.h"
#include "skins/SkSkinsFaces.h"
#include "skins/SkSkinsPaint.h"
#include "skins/SkSkinsText.h"

#include "vcl/Forms.h"
#include "win/windows.h"

#include <vector>

namespace skins {

using namespace vcl;

namespace {

TSkSkinType SkinType() { return GetSkinManager()->GetSkinType(); }

// Timer intervals in milliseconds. While a repeating button is held, it clicks on the press, again
// after 400 ms and then every 100 ms, so at 0, 400, 500, 600.
constexpr int RepeatFirstDelay = 400;
constexpr int RepeatInterval = 100;

} // namespace

// ---------------------------------------------------------------------------------------------------
// TSkTextObjectActionLink

TSkTextObjectActionLink::TSkTextObjectActionLink(rtl::TObject* AClient) : TControlActionLink(AClient) {
    // A virtual call made while the base constructor runs cannot reach this class's override, so
    // the client is assigned again here to fill FTextObject.
    AssignClient(AClient);
}

void TSkTextObjectActionLink::AssignClient(rtl::TObject* AClient) {
    TControlActionLink::AssignClient(AClient);
    // Null when the client is not a text object; the linked tests below check for that before they
    // compare values.
    FTextObject = dynamic_cast<TSkTextObject*>(AClient);
}

// The link holds only while the control and the action have the same value. Once the control's own
// value has been set apart from the action's, later changes to the action no longer overwrite it.
bool TSkTextObjectActionLink::IsCheckedLinked() {
    auto* action = CustomAction();
    return TControlActionLink::IsCheckedLinked() && FTextObject && action &&
           FTextObject->Checked() == action->Checked();
}

bool TSkTextObjectActionLink::IsImageIndexLinked() {
    auto* action = CustomAction();
    return TControlActionLink::IsImageIndexLinked() && FTextObject && action &&
           FTextObject->ImageIndex() == action->ImageIndex();
}

void TSkTextObjectActionLink::SetChecked(bool Value) {
    // The linked test also proves FTextObject non-null, so the pointer can be used without another
    // check.
    if (IsCheckedLinked()) FTextObject->SetCheckedValue(Value);
}

void TSkTextObjectActionLink::SetImageIndex(TImageIndex Value) {
    if (IsImageIndexLinked()) FTextObject->SetImageIndex(Value);
}

// ---------------------------------------------------------------------------------------------------
// TSkTextObject

TSkTextObject::TSkTextObject(rtl::TComponent* AOwner) : TSkCustomControl(AOwner) {
    TControlStyle style = ControlStyle();
    style.Exclude(csAcceptsControls);
    // The control does not claim to fill its whole area, because with colour clNone WMEraseBkgnd
    // shows the parent's background through it.
    style.Exclude(csOpaque);
    style.Include(csClickEvents);
    style.Include(csDoubleClicks);
    style.Include(csSetCaption);
    // With the mouse captured, moves still arrive after the pointer has left the control during a
    // press. WMMouseMove needs them to release and restore the pressed look.
    style.Include(csCaptureMouse);
    SetControlStyle(style);
    FImageChangeLink = std::make_unique<TChangeLink>();
    FImageChangeLink->OnChange = rtl::TNotifyEvent(this, &TSkTextObject::ImageListChange);
    SetAutoSize(true);
    SetColor(clNone);
    SetParentColor(false);
    SetTabStop(true);
    SetWidth(100);
    // Registration must be paired with the removal in the destructor, or the manager would keep a
    // pointer to a destroyed control.
    GetSkinManager()->AddSkinNotification(this);
}

TSkTextObject::~TSkTextObject() {
    GetSkinManager()->RemoveSkinNotification(this);
    // The list can outlive this control, so it must drop the change link before the link is freed
    // with the other members. A list that was destroyed first has already been set to null by
    // Notification.
    if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
}

void TSkTextObject::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Invalidate();
}

void TSkTextObject::SetCaptionGlow(TSkGlowDirection Value) {
    if (FCaptionGlow == Value) return;
    FCaptionGlow = Value;
    Invalidate();
}

void TSkTextObject::SetCaptionGlowColor(TColor Value) {
    if (FCaptionGlowColor == Value) return;
    FCaptionGlowColor = Value;
    Invalidate();
}

void TSkTextObject::SetDisabledIconCorrection(bool Value) {
    if (FDisabledIconCorrection == Value) return;
    FDisabledIconCorrection = Value;
    Invalidate();
}

void TSkTextObject::SetGlyphLayout(TSkGlyphLayout Value) {
    if (FGlyphLayout == Value) return;
    FGlyphLayout = Value;
    Invalidate();
}

// Moves the change link and the free notification from the old list to the new one. The old list
// must be released before FImages is overwritten; otherwise it would go on calling a control that
// no longer uses it. Null is accepted and leaves the control without images.
void TSkTextObject::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    if (FImages) {
        FImages->UnRegisterChanges(FImageChangeLink.get());
        FImages->RemoveFreeNotification(this);
    }
    FImages = Value;
    if (FImages) {
        FImages->RegisterChanges(FImageChangeLink.get());
        FImages->FreeNotification(this);
    }
    Invalidate();
    AdjustBounds();
}

void TSkTextObject::SetImageIndex(int Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    Invalidate();
    AdjustBounds();
}

void TSkTextObject::SetShowAccelChar(bool Value) {
    if (FShowAccelChar == Value) return;
    FShowAccelChar = Value;
    Invalidate();
    AdjustBounds();
}

void TSkTextObject::SetWrapping(TTextWrapping Value) {
    if (FWrapping == Value) return;
    FWrapping = Value;
    Invalidate();
    AdjustBounds();
}

bool TSkTextObject::GetChecked() { return FChecked; }

// Changes the state and repaints. Button classes override this to clear the other members of their
// group as well.
void TSkTextObject::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    Invalidate();
}

// Swaps left and right when the control is laid out right to left, so a left-aligned caption is
// placed at the right edge. Centred text stays centred.
TAlignment TSkTextObject::GetRealAlignment() const {
    if (!UseRightToLeftAlignment()) return FAlignment;
    if (FAlignment == taLeftJustify) return taRightJustify;
    if (FAlignment == taRightJustify) return taLeftJustify;
    return FAlignment;
}

// Builds the DrawText flags that both measuring and painting use, so the two agree on wrapping and
// line breaks.
UINT TSkTextObject::GetTextFlags() {
    UINT flags = 0;
    switch (FWrapping) {
    case twNone: flags = DT_SINGLELINE; break;
    case twEndEllipsis: flags = DT_SINGLELINE | DT_END_ELLIPSIS; break;
    case twPathEllipsis: flags = DT_SINGLELINE | DT_PATH_ELLIPSIS; break;
    case twWrap: flags = DT_WORDBREAK; break;
    }
    flags |= DT_EXPANDTABS;
    switch (GetRealAlignment()) {
    case taLeftJustify: flags |= DT_LEFT; break;
    case taRightJustify: flags |= DT_RIGHT; break;
    case taCenter: flags |= DT_CENTER; break;
    }
    if (!FShowAccelChar) flags |= DT_NOPREFIX;
    // Windows can hide the accelerator underlines until the keyboard is used. The window is asked
    // only if it already exists, since reading Handle would otherwise create it.
    if (HandleAllocated() && (SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL)) flags |= DT_HIDEPREFIX;
    return DrawTextBiDiModeFlags(flags);
}

void TSkTextObject::DoGetImageIndex(TCustomImageList*& AImageList, int& AImageIndex) {
    OnGetImageIndex(this, AImageList, AImageIndex);
}

// Judges the stored list and index alone. GetGlyphSize and DoDrawGlyph also pass them through
// OnGetImageIndex, so their answer can differ from this one.
bool TSkTextObject::HasGlyph() const { return FImages && FImageIndex >= 0 && FImageIndex < FImages->Count(); }

// Gives the size of one image after the event has had its chance to replace list or index. A
// missing list or an index out of range yields 0 by 0, which the layout takes as no glyph.
TSize TSkTextObject::GetGlyphSize() {
    TCustomImageList* list = FImages;
    int index = FImageIndex;
    DoGetImageIndex(list, index);
    if (list && index >= 0 && index < list->Count()) return TSize{list->Width(), list->Height()};
    return TSize{0, 0};
}

TRect TSkTextObject::GetTextMargins() { return TRect(); }

// Places text and glyph within R and returns the rectangle around both. With text at (20,4,80,17)
// and a glyph at (0,2,16,18) the result is (0,2,80,18). If one of them is empty the other is
// returned alone, so an empty rectangle at the origin cannot stretch the result.
TRect TSkTextObject::LayoutCaption(TCanvas* ACanvas, const TRect& R, UINT Flags, TRect& TextR, TRect& GlyphR) {
    TRect rightGlyph;
    const bool pushed = FDrawPushedCaption && GetPushed();
    CalcCaptionGlyphLayout(ACanvas, R, Caption(), GetRealAlignment(), Flags, GetGlyphSize(), TSize{0, 0},
                           FGlyphLayout, pushed, TextR, GlyphR, rightGlyph, FCaptionRotationAngle != tra0);
    TRect total = TextR;
    if (total.IsEmpty()) total = GlyphR;
    else if (!GlyphR.IsEmpty()) total = TRect(std::min(TextR.Left, GlyphR.Left), std::min(TextR.Top, GlyphR.Top),
                                              std::max(TextR.Right, GlyphR.Right), std::max(TextR.Bottom, GlyphR.Bottom));
    return total;
}

// Measures with the same margins, font adjustment and flags that Paint uses. If one side changes
// without the other, the automatic size no longer fits what is drawn.
void TSkTextObject::GetSize(TRect& TotalR, TRect& TextR, TRect& GlyphR) {
    const TRect margins = GetTextMargins();
    TRect R = GetClientRect();
    R.Left += margins.Left;
    R.Top += margins.Top;
    R.Right -= margins.Right;
    R.Bottom -= margins.Bottom;
    // The canvas keeps whatever font was last selected, so it is reset before AdjustFont makes its
    // changes on top.
    Canvas()->Font()->Assign(Font());
    AdjustFont(Canvas()->Font());
    TotalR = LayoutCaption(Canvas(), R, GetTextFlags(), TextR, GlyphR);
    if (AutoSize()) {
        TotalR.Right += Margins()->Left() + Margins()->Right();
        TotalR.Bottom += Margins()->Top() + Margins()->Bottom();
    }
}

// The height is always taken from the measured layout, but the width only without wrapping. In the
// other modes the text is fitted into the width the control already has, so AWidth must come in
// holding that width.
void TSkTextObject::CalcAutoSize(int& AWidth, int& AHeight) {
    TRect total, text, glyph;
    GetSize(total, text, glyph);
    AHeight = total.Height();
    if (FWrapping == twNone) AWidth = total.Width();
}

// Resizes the control to its content. It does nothing before the window exists or while properties
// are still being loaded; Loaded calls it again once they are complete.
void TSkTextObject::AdjustBounds() {
    if (!HandleAllocated() || FUpdating || !AutoSize()) return;
    if (ComponentState().Contains(rtl::csLoading) || ComponentState().Contains(rtl::csReading)) return;
    // Setting the bounds can ask CanAutoSize for a size again. The flag makes that inner call
    // return false, which prevents recursion.
    FUpdating = true;
    int width = Width(), height = 0;
    CalcAutoSize(width, height);
    SetBounds(Left(), Top(), width, height);
    FUpdating = false;
}

bool TSkTextObject::CanAutoSize(int& NewWidth, int& NewHeight) {
    // Measuring needs the window's canvas: without the window there is nothing to measure yet.
    if (FUpdating || ComponentState().Contains(rtl::csLoading) || !AutoSize() || !HandleAllocated()) return false;
    // Guards the measurement in the same way as AdjustBounds, so the two cannot run inside each
    // other.
    FUpdating = true;
    CalcAutoSize(NewWidth, NewHeight);
    FUpdating = false;
    return true;
}

void TSkTextObject::Loaded() {
    TSkCustomControl::Loaded();
    AdjustBounds();
}

// Gives a link its blue, underlined look while the pointer is over it. It works on the canvas
// font, so the control's own Font property stays as the user set it.
void TSkTextObject::AdjustFont(TFont* AFont) {
    if (!FLinkText.isEmpty() && FMouseInControl) {
        AFont->SetColor(clBlue);
        AFont->SetStyle(AFont->Style() + TFontStyles{fsUnderline});
    }
}

TRect TSkTextObject::GetFocusRect(const TRect& ClientR, const TRect& TextR, const TRect& GlyphR) {
    (void)ClientR;
    (void)GlyphR;
    // An empty rectangle tells DoDrawText to leave out the focus frame, since there is no text to
    // put it around.
    if (Caption().isEmpty()) return TRect();
    TRect r = TextR;
    r.Inflate(1, 1);
    return r;
}

bool TSkTextObject::ShowFocusRect() { return Focused(); }
// A press counts as pushed only while the pointer is inside. Dragging out lifts the button and
// dragging back presses it again, with FPushed unchanged throughout.
bool TSkTextObject::GetPushed() { return FPushed && FMouseInControl; }
bool TSkTextObject::IsGlassCaption() { return false; }

bool TSkTextObject::DoDraw(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage) {
    bool paintDefault = true;
    OnDraw(this, ACanvas, ARect, PaintStage, paintDefault);
    return paintDefault;
}

bool TSkTextObject::DoDrawHint(TBitmap* AHintBitmap, String& AHint) {
    bool paintDefault = true;
    OnDrawHint(this, AHintBitmap, AHint, paintDefault);
    return paintDefault;
}

// Runs in three layers: the pre-paint stage, where subclasses draw their face, then caption and
// glyph, then the post-paint stage on top. The font is prepared first because all three layers
// share the canvas.
void TSkTextObject::Paint() {
    const TRect R = GetClientRect();
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    AdjustFont(canvas->Font());
    DoDraw(canvas, R, pstPrePaint);
    const TRect margins = GetTextMargins();
    TRect R2(R.Left + margins.Left, R.Top + margins.Top, R.Right - margins.Right, R.Bottom - margins.Bottom);
    DoDrawText(canvas, R2, GetTextFlags());
    DoDraw(canvas, R, pstPostPaint);
}

// Draws the caption, glyph and focus frame, with an event before and after. The return value comes
// from the text drawing call, and is 0 when the pre-paint handler has turned the default drawing
// off.
int TSkTextObject::DoDrawText(TCanvas* ACanvas, TRect& ARect, UINT Flags) {
    String caption = Caption();
    // A measuring request must not draw or raise events, so it leaves before either can happen.
    if (Flags & DT_CALCRECT) return DrawSkinText(ACanvas, caption, ARect, Flags);
    ACanvas->Brush()->SetStyle(bsClear);
    const TSkSkinStatesType state = TSkSkinOptions::GetState(Enabled(), GetPushed(), FMouseInControl, GetChecked());
    const TRect client = GetClientRect();
    // Caption, rectangle and flags are local copies, so what a handler does to them lasts for this
    // one paint and leaves the properties alone.
    TRect R = ARect;
    UINT flags = Flags;
    bool paintDefault = true;
    OnDrawCaption(this, ACanvas, client, state, caption, R, flags, false, pstPrePaint, paintDefault);
    TRect textR, glyphR, rightGlyph;
    int result = 0;
    if (paintDefault) {
        const bool pushed = FDrawPushedCaption && GetPushed();
        CalcCaptionGlyphLayout(ACanvas, R, caption, GetRealAlignment(), flags, GetGlyphSize(), TSize{0, 0},
                               FGlyphLayout, pushed, textR, glyphR, rightGlyph, FCaptionRotationAngle != tra0);
        if (IsGlassCaption()) {
            result = DrawGlassText(ACanvas, caption, textR, flags, 8);
        } else {
            if (!Enabled() && SkinType() == sknNone) {
                // Engraved: a highlight one pixel down and right, the grey text over it.
                TRect shadow = textR;
                shadow.Offset(1, 1);
                const TColor color = ACanvas->Font()->Color();
                ACanvas->Font()->SetColor(clBtnHighlight);
                DrawSkinText(ACanvas, caption, shadow, flags, FCaptionGlow, FCaptionGlowColor, FCaptionRotationAngle);
                ACanvas->Font()->SetColor(color);
                ACanvas->Font()->SetColor(clGrayText);
            }
            result = DrawSkinText(ACanvas, caption, textR, flags, FCaptionGlow, FCaptionGlowColor, FCaptionRotationAngle);
        }
        DoDrawGlyph(ACanvas, glyphR);
    }
    // The flag is set again because the second event answers a different question: whether the
    // default focus frame is drawn, whatever the first event decided about the text.
    paintDefault = true;
    OnDrawCaption(this, ACanvas, client, state, caption, R, flags, false, pstPostPaint, paintDefault);
    if (paintDefault && ShowFocusRect()) {
        const TRect focus = GetFocusRect(client, textR, glyphR);
        if (!focus.IsEmpty()) DrawFocusRectangle(ACanvas, focus);
    }
    return result;
}

void TSkTextObject::DoDrawGlyph(TCanvas* ACanvas, const TRect& ARect) {
    TCustomImageList* list = FImages;
    int index = FImageIndex;
    DoGetImageIndex(list, index);
    if (list && index >= 0 && index < list->Count())
        DrawImageListImage(ACanvas, ARect, list, index, Enabled(), FDisabledIconCorrection);
}

void TSkTextObject::DoMouseEnter() {
    Invalidate();
    OnMouseEnter(this);
}

void TSkTextObject::DoMouseLeave() {
    Invalidate();
    OnMouseLeave(this);
}

void TSkTextObject::DoLinkClick() {
    if (FLinkText.isEmpty()) return;
    // The strings are held in locals so that the pointers handed to ShellExecuteW stay valid
    // during the call.
    const std::u16string file = FLinkText.toStdU16String();
    const std::u16string params = FLinkTextParams.toStdU16String();
    ShellExecuteW(Application ? Application->Handle() : nullptr, u"open", file.c_str(),
                  params.empty() ? nullptr : params.c_str(), u"", SW_SHOWNORMAL);
}

// The inherited click runs before the link is opened, so a click handler can still change the link
// text or its parameters in time.
void TSkTextObject::Click() {
    if (ComponentState().Contains(rtl::csLoading)) return;
    Invalidate();
    TSkCustomControl::Click();
    DoLinkClick();
}

// Brings the hover state in line with the real cursor position by sending the enter or leave
// message, so that events and repainting follow the normal path. ForceLeave sends the leave
// without looking at the cursor, for cases such as a menu opening over the control.
void TSkTextObject::UpdateTracking(bool ForceLeave) {
    if (ForceLeave) {
        Perform(CM_MOUSELEAVE, 0, LPARAM(0));
        return;
    }
    if (!Enabled()) return;
    POINT pos{};
    GetCursorPos(&pos);
    bool over = false;
    if (HandleAllocated()) {
        RECT window{};
        GetWindowRect(Handle(), &window);
        // Being inside the window rectangle is not enough: another window may cover this spot, so
        // the control under the cursor must be this one.
        over = PtInRect(&window, pos) && FindVCLWindow(TPoint(pos)) == this;
    }
    if (over != FMouseInControl) Perform(over ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, LPARAM(0));
}

// Updates the pressed state before calling the inherited handler. On release that handler can
// raise the click, and by then the control must already look and report itself as up.
void TSkTextObject::WMMouseButton(TWMMouse& Message) {
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) {
        if (Enabled() && !FPushed) {
            FPushed = true;
            // Taking the focus repaints through WMSetFocus. When the focus will not move, the
            // repaint has to be requested here.
            if (Focused() || !CanFocus())
                Invalidate();
            else
                SetFocus();
        }
    } else if (Message.Msg == WM_LBUTTONUP) {
        FPushed = false;
        Invalidate();
    }
    TSkCustomControl::WMMouseButton(Message);
}

void TSkTextObject::WMMouseMove(TWMMouse& Message) {
    if (FPushed) UpdateTracking(false);
    TSkCustomControl::WMMouseMove(Message);
}

void TSkTextObject::KeyDown(WORD& Key, TShiftState Shift) {
    if (Key == VK_SPACE && FSpaceAsClick) {
        FPushed = true;
        // GetPushed requires the pointer to be inside, so the hover flag is set as well to make a
        // press by keyboard visible.
        FMouseInControl = true;
        Invalidate();
    }
    TSkCustomControl::KeyDown(Key, Shift);
}

void TSkTextObject::KeyUp(WORD& Key, TShiftState Shift) {
    // The FPushed test means a space key that went down in another control does not click when it
    // comes up here. Losing the focus clears FPushed and so cancels the click too.
    if (Key == VK_SPACE && FSpaceAsClick && FPushed) {
        FPushed = false;
        FMouseInControl = false;
        Click();
        Invalidate();
    }
    TSkCustomControl::KeyUp(Key, Shift);
}

void TSkTextObject::WMSetFocus(TWMSetFocus& Message) {
    TSkCustomControl::WMSetFocus(Message);
    Invalidate();
}

void TSkTextObject::WMKillFocus(TWMKillFocus& Message) {
    TSkCustomControl::WMKillFocus(Message);
    // A press cannot be completed without the focus, so it is dropped here rather than leaving the
    // control looking pressed.
    FPushed = false;
    Invalidate();
}

void TSkTextObject::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    HDC dc = Message.DC();
    if (Color() == clNone && Parent()) {
        FillParentBackground(this, dc, GetClientRect());
    } else {
        RECT rc = GetClientRect();
        FillRect(dc, &rc, Brush()->Handle());
    }
    // A non-zero result tells Windows that the background is done and needs no further erasing.
    Message.Result = 1;
}

void TSkTextObject::WMSetCursor(TWMSetCursor& Message) {
    // The hand appears only over an active link. A cursor set for the whole application, such as
    // an hourglass, takes precedence, and so does the designer's own cursor.
    if (!FLinkText.isEmpty() && FMouseInControl && Screen && Screen->Cursor() == crDefault &&
        !ComponentState().Contains(rtl::csDesigning)) {
        ::SetCursor(Screen->Cursors(crSkinHandPoint));
        Message.Result = 1;
        return;
    }
    TSkCustomControl::WMSetCursor(Message);
}

void TSkTextObject::CMMouseEnter(TCMMouseEnterLeave& Message) {
    TSkCustomControl::CMMouseEnter(Message);
    // Messages that concern a child control are passed over, and so is a repeated enter.
    // DoMouseEnter therefore runs once for each real change of state.
    if (Message.Child() || FMouseInControl) return;
    FMouseInControl = true;
    DoMouseEnter();
}

void TSkTextObject::CMMouseLeave(TCMMouseEnterLeave& Message) {
    TSkCustomControl::CMMouseLeave(Message);
    if (Message.Child() || !FMouseInControl) return;
    FMouseInControl = false;
    DoMouseLeave();
}

void TSkTextObject::CMEnabledChanged(TMessage& Message) {
    TSkCustomControl::CMEnabledChanged(Message);
    // UpdateTracking ignores disabled controls, so the hover state has to be ended here.
    // WM_CANCELMODE then breaks off a press in progress and, for buttons, the repeat timer.
    if (!Enabled() && FMouseInControl) {
        FMouseInControl = false;
        DoMouseLeave();
        Perform(WM_CANCELMODE);
    } else {
        Invalidate();
    }
}

void TSkTextObject::CMFontChanged(TMessage& Message) {
    TSkCustomControl::CMFontChanged(Message);
    Invalidate();
    AdjustBounds();
}

void TSkTextObject::CMTextChanged(TMessage& Message) {
    TSkCustomControl::CMTextChanged(Message);
    Invalidate();
    AdjustBounds();
}

void TSkTextObject::ImageListChange(rtl::TObject* Sender) {
    if (Sender != FImages) return;
    Invalidate();
    AdjustBounds();
}

void TSkTextObject::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
    TSkCustomControl::Notification(AComponent, Operation);
    // The list is being destroyed, so the pointer is cleared before painting or the destructor can
    // use it.
    if (Operation == rtl::opRemove && AComponent == FImages) {
        FImages = nullptr;
        Invalidate();
    }
}

// Copies state from the action. With CheckDefaults set, only values still at their default,
// unchecked or image index -1, are replaced; a value already chosen on the control is kept.
void TSkTextObject::ActionChange(rtl::TObject* Sender, bool CheckDefaults) {
    TSkCustomControl::ActionChange(Sender, CheckDefaults);
    if (auto* action = dynamic_cast<TCustomAction*>(Sender)) {
        if (!CheckDefaults || !GetChecked()) SetChecked(action->Checked());
        if (!CheckDefaults || FImageIndex == -1) SetImageIndex(action->ImageIndex());
    }
}

std::unique_ptr<TControlActionLink> TSkTextObject::CreateActionLink() {
    return std::make_unique<TSkTextObjectActionLink>(this);
}

// Draws the hint into a bitmap and hands it to the hint window through HintInfo. If OnDrawHint
// declines the default drawing, the inherited hint is used instead.
void TSkTextObject::CMHintShow(TCMHintShow& Message) {
    THintInfo* info = Message.HintInfo();
    String hint = Hint();
    // Text before the bar is the short hint shown here: "Save|Save the file" gives "Save".
    const int bar = hint.indexOf(u'|');
    if (bar >= 0) hint = hint.left(bar);
    TBitmap* bitmap = StockHintBitmap();
    TCanvas* canvas = bitmap->Canvas();
    // Sets the canvas up, measures the current hint and sizes the bitmap around it: text of 60 by
    // 13 gives a bitmap of 68 by 17. The hint is captured by reference, so a second call measures
    // the new text.
    auto prepare = [&] {
        canvas->Font()->Assign(Screen->HintFont());
        canvas->Font()->SetColor(HintTextColor());
        canvas->Pen()->SetColor(clBlack);
        canvas->Brush()->SetColor(clInfoBk);
        TRect measure(0, 0, 1, 1);
        DrawSkinText(canvas, hint, measure, DT_CALCRECT | DT_NOPREFIX);
        bitmap->SetSize(measure.Width() + 8, measure.Height() + 4);
        DrawHintBackground(canvas, TRect(0, 0, bitmap->Width(), bitmap->Height()));
    };
    prepare();
    const String original = hint;
    if (!DoDrawHint(bitmap, hint)) {
        TSkCustomControl::CMHintShow(Message);
        return;
    }
    if (!info) return;
    // The handler may have changed the text. The bitmap was sized for the old one and must then be
    // rebuilt before anything is drawn into it.
    if (hint != original) prepare();
    info->HintStr = hint;
    info->CursorRect = GetClientRect();
    info->HintWindowClass = HintWindowClass;
    info->HintData = bitmap;
    info->HideTimeout = 60000;
    TRect R(0, 0, bitmap->Width(), bitmap->Height());
    R.Offset(-2, 0);
    canvas->Brush()->SetStyle(bsClear);
    DrawSkinText(canvas, hint, R, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    Message.Result = 0;
}

void TSkTextObject::Dispatch(TMessage& Message) {
    // The message is fully handled here. Erasing is requested along with the repaint, because the
    // background may depend on the skin too.
    if (Message.Msg == WM_SKINCHANGED) {
        if (HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
        return;
    }
    TSkCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------------
// TSkButtonControl

TSkButtonControl::TSkButtonControl(rtl::TComponent* AOwner) : TSkTextObject(AOwner) {
    TControlStyle style = ControlStyle();
    // Without this style a quick second press is treated as another ordinary click, so rapid
    // clicking on a button loses none.
    style.Exclude(csDoubleClicks);
    SetControlStyle(style);
}

void TSkButtonControl::SetAllowAllUp(bool Value) {
    if (FAllowAllUp == Value) return;
    FAllowAllUp = Value;
    Invalidate();
    UpdateExclusive();
}

void TSkButtonControl::SetGroupIndex(int Value) {
    if (FGroupIndex == Value) return;
    FGroupIndex = Value;
    Invalidate();
    UpdateExclusive();
}

// Announces this button's group to every control on the same parent. The button itself receives
// the message too and ignores it in Dispatch. The sender travels as a pointer, which is valid
// because each Dispatch call finishes before the loop goes on.
void TSkButtonControl::UpdateExclusive() {
    if (!CanUpdateExclusive() || !Parent()) return;
    TMessage message;
    message.Msg = CM_SKGROUPINDEXUPDATE;
    message.WParam = WPARAM(FGroupIndex);
    message.LParam = reinterpret_cast<LPARAM>(this);
    TWinControl* parent = Parent();
    for (int i = 0; i < parent->ControlCount(); ++i) parent->Controls(i)->Dispatch(message);
}

// The own state is set before the announcement, because the other buttons read it from the sender.
// With A and B in group 1 and A checked, checking B sets B, sends the message, and A then finds
// both checked and clears itself.
void TSkButtonControl::SetChecked(bool Value) {
    if (GetChecked() == Value) return;
    TSkTextObject::SetChecked(Value);
    if (Value) UpdateExclusive();
}

// A control can take the focus only if it and every parent up to the form are visible and enabled,
// so one hidden panel in between is enough to refuse.
bool TSkButtonControl::CanFocus() {
    TCustomForm* form = GetParentForm(this);
    if (!form || !form->Visible() || !form->Enabled()) return false;
    for (TControl* c = this; c; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled()) return false;
        if (c == form) break;
    }
    return true;
}

void TSkButtonControl::CMDialogChar(TCMDialogChar& Message) {
    if (Enabled() && Visible() && ShowAccelChar() && CanFocus() && IsAccel(Message.CharCode(), Caption())) {
        // The focus moves first, so that the control being left can finish its work before the
        // click runs.
        SetFocus();
        Click();
        Message.Result = 1;
        return;
    }
    TSkTextObject::CMDialogChar(Message);
}

void TSkButtonControl::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_SKGROUPINDEXUPDATE) {
        auto* sender = reinterpret_cast<TSkButtonControl*>(Message.LParam);
        // Only buttons of exactly the same class and group react, so two kinds of button may use
        // the same index on one parent without affecting each other.
        if (int(Message.WParam) == FGroupIndex && sender != this && sender && typeid(*sender) == typeid(*this)) {
            FAllowAllUp = sender->FAllowAllUp;
            if (sender->GetChecked() && GetChecked()) {
                // The field is written directly: going through SetChecked is not needed, since
                // clearing a button has nothing to announce to the group.
                FChecked = false;
                Invalidate();
            }
        }
        return;
    }
    TSkTextObject::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------------
// TSkCustomButton

TSkCustomButton::TSkCustomButton(rtl::TComponent* AOwner) : TSkButtonControl(AOwner) {
    FBitmap = std::make_unique<TBitmap>();
    FBitmap->OnChange = rtl::TNotifyEvent(this, &TSkCustomButton::BitmapChanged);
    FPopupControl = this;
    SetAlignment(taCenter);
    SetAutoSize(false);
    FSpaceAsClick = true;
    SetBounds(Left(), Top(), 75, 25);
}

TSkCustomButton::~TSkCustomButton() {
    // Makes StopRepeat delete the timer at once. The delayed route posts a message to this window,
    // which will no longer be there to receive it.
    FInRepeatTick = false;
    StopRepeat();
}

void TSkCustomButton::BitmapChanged(rtl::TObject* Sender) {
    (void)Sender;
    Invalidate();
}

void TSkCustomButton::SetBitmap(TBitmap* Value) {
    FBitmap->Assign(Value);
    Invalidate();
}

// The focus message makes the buttons on the form work out again which one is active. Without a
// window nothing is sent, and CreateWnd takes the value over later.
void TSkCustomButton::SetDefault(bool Value) {
    FDefault = Value;
    if (!HandleAllocated()) return;
    if (TCustomForm* form = GetParentForm(this)) form->Perform(CM_FOCUSCHANGED, 0, form->ActiveControl());
}

void TSkCustomButton::SetDropDownArrow(bool Value) {
    if (FDropDownArrow == Value) return;
    FDropDownArrow = Value;
    Invalidate();
}

void TSkCustomButton::SetDropDownMenu(TPopupMenu* Value) {
    if (FDropDownMenu == Value) return;
    if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
    FDropDownMenu = Value;
    if (FDropDownMenu) FDropDownMenu->FreeNotification(this);
    Invalidate();
}

void TSkCustomButton::SetFlat(bool Value) {
    if (FFlat == Value) return;
    FFlat = Value;
    Invalidate();
}

void TSkCustomButton::SetToolbarStyle(bool Value) {
    if (FToolbarStyle == Value) return;
    FToolbarStyle = Value;
    Invalidate();
}

void TSkCustomButton::SetActive(bool Value) {
    if (FActive == Value) return;
    FActive = Value;
    Invalidate();
}

// The bitmap holds four states of equal height, one above the other, so its height must divide by
// four for it to serve as a button face.
bool TSkCustomButton::IsBitmapSkinned() const {
    return !FBitmap->Empty() && FBitmap->Height() % 4 == 0;
}

// Picks the row for the current state: 0 normal, 1 hot, 2 pressed or checked, 3 disabled. The
// first match wins, so a disabled button that is checked uses row 3. With a bitmap 88 high each
// row is 22, and the hot state covers 22 to 44.
TRect TSkCustomButton::GetSkinStateRect() const {
    const int h = FBitmap->Height() / 4;
    int row = 0;
    if (!Enabled())
        row = 3;
    else if (FChecked || (FPushed && FMouseInControl) || FDropDownMenuVisible)
        row = 2;
    else if (FMouseInControl)
        row = 1;
    return TRect(0, row * h, FBitmap->Width(), (row + 1) * h);
}

// The button stays down while its menu is open, even though the mouse button has been released.
bool TSkCustomButton::GetPushed() { return IsDroppedDown() || TSkButtonControl::GetPushed(); }

bool TSkCustomButton::DoDraw(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage) {
    const bool paintDefault = TSkButtonControl::DoDraw(ACanvas, ARect, PaintStage);
    if (!paintDefault) return paintDefault;
    // The arrow belongs on top of the caption, so it waits for the last stage; the face below is
    // drawn in the first.
    if (PaintStage == pstPostPaint) {
        DrawDropDownArrow(ACanvas, ARect);
        return paintDefault;
    }
    const bool pushed = GetPushed(), checked = GetChecked();
    // A flat button shows no face at rest, just its caption and glyph.
    if (FFlat && !FMouseInControl && !Focused() && !pushed && !checked) return paintDefault;
    if (IsBitmapSkinned()) {
        const TRect source = GetSkinStateRect();
        TBitmap face;
        face.SetPixelFormat(pf32bit);
        face.SetSize(ARect.Width(), ARect.Height());
        HDC dc = face.Canvas()->Handle();
        // This mode drops pixels rather than blending them when shrinking. Blended edges would no
        // longer match the transparent colour and would show as a fringe.
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, 0, 0, ARect.Width(), ARect.Height(), FBitmap->Canvas()->Handle(), source.Left, source.Top,
                   source.Width(), source.Height(), SRCCOPY);
        face.SetTransparent(FBitmapTransparent);
        ACanvas->Draw(0, 0, &face);
    } else if (FFlat && FToolbarStyle) {
        DrawToolbarItemBackground(ACanvas, ARect,
                                  TSkSkinOptions::GetState(Enabled(), pushed, FMouseInControl, checked), cpNone);
    } else {
        DrawButtonFace(ACanvas, ARect, Enabled(), pushed, FMouseInControl, checked, false,
                       SkinType() == sknSkin ? false : FActive);
    }
    return paintDefault;
}

void TSkCustomButton::AdjustFont(TFont* AFont) {
    if (!LinkText().isEmpty() && FMouseInControl) {
        TSkButtonControl::AdjustFont(AFont);
        return;
    }
    // The skin's text colour replaces only the standard colours, so a font colour chosen by the
    // user is kept in every state.
    if (AFont->Color() == clWindowText || AFont->Color() == clNone)
        AFont->SetColor(GetCurrentSkin()->GetTextColor(
            skncButton, TSkSkinOptions::GetState(Enabled(), GetPushed(), FMouseInControl, GetChecked())));
}

TRect TSkCustomButton::GetTextMargins() {
    TRect margins(8, 2, 8, 2);
    // Makes room for the arrow: the right margin becomes 17, so on a button 75 wide the text area
    // runs from 8 to 58.
    if (FDropDownArrow && FDropDownMenu) margins.Right += 9;
    return margins;
}

TRect TSkCustomButton::GetFocusRect(const TRect& ClientR, const TRect& TextR, const TRect& GlyphR) {
    (void)TextR;
    (void)GlyphR;
    TRect r = ClientR;
    const int inset = SkinType() == sknNone ? 4 : 3;
    r.Inflate(-inset, -inset);
    return r;
}

void TSkCustomButton::DrawDropDownArrow(TCanvas* ACanvas, const TRect& R) {
    if (!FDropDownArrow || !FDropDownMenu) return;
    const int rightMargin = GetTextMargins().Right;
    // Centres the arrow in the right margin. At width 75 with margin 17 this is (58 + 75) / 2 - 1
    // = 65.
    const int x = ((R.Right - rightMargin) + R.Right) / 2 - 1;
    const int y = (R.Top + R.Bottom) / 2 - 1;
    DrawArrowTriangle(ACanvas, x, y, ACanvas->Font()->Color(), true, false, 2);
}

// Removes presses on this button that queued up while its menu was open; otherwise the click that
// closed the menu would open it again. Other mouse button messages are put back. Without a window
// the rectangle is empty and nothing is discarded.
void TSkCustomButton::DiscardPendingClicks() {
    RECT window{};
    if (HandleAllocated()) GetWindowRect(Handle(), &window);
    std::vector<MSG> kept;
    MSG msg{};
    // The mouse buttons' messages (down, up and double-click of all three) are taken out in order.
    while (PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));   // not ours to take
            break;
        }
        const bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK ||
                           msg.message == WM_RBUTTONDOWN || msg.message == WM_RBUTTONDBLCLK ||
                           msg.message == WM_MBUTTONDOWN || msg.message == WM_MBUTTONDBLCLK;
        if (press && PtInRect(&window, msg.pt)) continue;
        kept.push_back(msg);
    }
    // Posting back waits until the loop has ended, because a message posted earlier would be
    // picked up again by the same loop and it would not finish.
    for (const MSG& m : kept) PostMessageW(m.hwnd, m.message, m.wParam, m.lParam);
}

// Takes one of three routes. A repeating button raises just the click, a button with a menu opens
// it and raises no click, and any other sets the form's modal result and then clicks.
void TSkCustomButton::Click() {
    if (FRepeating) {
        TSkTextObject::Click();
        return;
    }
    if (TPopupMenu* menu = GetDropDownMenu()) {
        // Set before the menu opens so that the button is painted as pressed while it is shown.
        FDropDownMenuVisible = true;
        UpdateTracking(true);
        if (MouseCapture()) SetMouseCapture(false);
        // The menu needs the mouse for itself, so capture is given up before it opens.
        ReleaseCapture();
        menu->SetPopupComponent(this);
        if (auto* skinned = dynamic_cast<ISkPopupMenu*>(menu)) {
            // A skinned menu may still be open when this call returns, so the flag normally stays
            // set until CM_POPUPMENUCLOSED arrives. It is cleared here only if the menu did not
            // open.
            if (!skinned->InternalPopup(0, 0, false, FPopupControl)) FDropDownMenuVisible = false;
        } else {
            const TPoint pos = ClientToScreen(TPoint(0, Height()));
            menu->Popup(pos.X, pos.Y);
            // The standard menu returns after it has closed, so the flag can be cleared straight
            // away.
            FDropDownMenuVisible = false;
        }
        Invalidate();
        DiscardPendingClicks();
        return;
    }
    // The result is set before the click, which lets a click handler change it, for instance to
    // keep a dialog open.
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
    TSkTextObject::Click();
}

void TSkCustomButton::CreateWnd() {
    TSkButtonControl::CreateWnd();
    FActive = FDefault;
}

// Enter clicks the active button and Escape the cancel button, in both cases without Shift, Ctrl
// or Alt. Keys that do not apply go on to the inherited handler.
void TSkCustomButton::CMDialogKey(TCMDialogKey& Message) {
    const WORD key = Message.CharCode();
    if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) &&
        KeyDataToShiftState(Message.KeyData()).Empty() && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    TSkButtonControl::CMDialogKey(Message);
}

void TSkCustomButton::CMFocusChanged(TCMFocusChanged& Message) {
    // When a button of this kind gets the focus it becomes the active one, so Enter presses it.
    // When the focus goes to anything else, the default button is active again.
    if (dynamic_cast<TSkCustomButton*>(Message.Sender()))
        SetActive(Message.Sender() == this);
    else
        SetActive(FDefault);
    TSkButtonControl::CMFocusChanged(Message);
}

void TSkCustomButton::StopRepeat() {
    if (!FRepeatTimer) return;
    FRepeatTimer->SetEnabled(false);
    // Deleting the timer during its own tick would free an object whose method is still running.
    // It is only disabled and marked, and the posted message frees it later. The mark also keeps a
    // second call from posting twice.
    if (FInRepeatTick) {
        // The timer's own tick is running: it is freed once the tick has returned.
        if (!FRepeatTimerDoomed && HandleAllocated()) PostMessageW(Handle(), CM_SKFREETIMER, 0, 0);
        FRepeatTimerDoomed = true;
        return;
    }
    delete FRepeatTimer;
    FRepeatTimer = nullptr;
    FRepeatTimerDoomed = false;
}

// The first tick comes after the long delay and switches to the short interval. If the pointer has
// been dragged off, the timer runs on without clicking, and clicks resume when it comes back.
void TSkCustomButton::RepeatTimerTick(rtl::TObject* Sender) {
    (void)Sender;
    FInRepeatTick = true;
    FRepeatTimer->SetInterval(RepeatInterval);
    if (!FRepeating)
        StopRepeat();
    else if (GetPushed())
        Click();
    FInRepeatTick = false;
}

void TSkCustomButton::WMMouseButton(TWMMouse& Message) {
    // The timer stops before the inherited release handling, so no further tick can click after
    // the button is up.
    if (Message.Msg == WM_LBUTTONUP) StopRepeat();
    TSkButtonControl::WMMouseButton(Message);
    if (Message.Msg == WM_LBUTTONDOWN && FRepeating && Enabled()) {
        // A repeating button clicks on the press. Removing csClicked then stops the release from
        // raising one more click.
        Click();
        TControlState state = ControlState();
        state.Exclude(csClicked);
        SetControlState(state);
        if (!FRepeatTimer) {
            FRepeatTimer = new TTimer(this);
            FRepeatTimer->SetOnTimer(rtl::TNotifyEvent(this, &TSkCustomButton::RepeatTimerTick));
        }
        FRepeatTimerDoomed = false;   // pressed again before a stopped timer went: it serves again
        FRepeatTimer->SetInterval(RepeatFirstDelay);
        FRepeatTimer->SetEnabled(true);
    }
}

void TSkCustomButton::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
    TSkButtonControl::Notification(AComponent, Operation);
    if (Operation != rtl::opRemove) return;
    // Each pointer is cleared when its component goes away, so later clicks, painting or
    // StopRepeat do not use a destroyed object.
    if (AComponent == FDropDownMenu) FDropDownMenu = nullptr;
    if (AComponent == FPopupControl) FPopupControl = nullptr;
    if (AComponent == FRepeatTimer) FRepeatTimer = nullptr;
}

void TSkCustomButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_POPUPMENUCLOSED:
        FDropDownMenuVisible = false;
        Invalidate();
        return;
    case CM_SKFREETIMER:
        // A new press may have taken the timer back into use since this message was posted. The
        // mark is then off and the timer must be left running.
        if (FRepeatTimerDoomed) StopRepeat();
        return;
    // Another window or a disabled state has ended the press. Repeat and hover are stopped here,
    // and the message still goes on so that the inherited handling takes place.
    case WM_CANCELMODE:
        StopRepeat();
        UpdateTracking(true);
        break;
    default: break;
    }
    TSkButtonControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------------
// Speed buttons

TSkCustomSpeedButton::TSkCustomSpeedButton(rtl::TComponent* AOwner) : TSkCustomButton(AOwner) {
    TControlStyle style = ControlStyle();
    style.Exclude(csSetCaption);
    SetControlStyle(style);
    SetBounds(0, 0, 23, 22);
    SetToolbarStyle(true);
    SetTabStop(false);
}

void TSkCustomSpeedButton::Click() {
    // Group index 0 means a plain button that does not stay down. In a group, a click toggles the
    // button if all may be up; otherwise it stays checked until another member is chosen. The
    // state changes before the inherited click, so a handler sees the new value.
    if (GroupIndex() != 0) {
        if (AllowAllUp())
            SetChecked(!GetChecked());
        else
            SetChecked(true);
    }
    TSkCustomButton::Click();
}

bool TSkCustomSpeedButton::IsGlassCaption() {
    const TSkSkinType type = SkinType();
    if (type == sknWindows || type == sknDelphiStyle) return Flat() && IsGlassPainting(this);
    // With the other skin types the button draws its face while the pointer is over it, so glass
    // text is used just when it is not.
    return Flat() && !FMouseInControl && IsGlassPainting(this);
}

} // namespace skins
