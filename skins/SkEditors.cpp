// skins/SkEditors.cpp: the skinned edit and its buttons, the spin edit and the skinned combo box.
#include "skins/SkEditors.h"

#include "skins/SkSkinsFaces.h"
#include "skins/SkSkinsPaint.h"
#include "skins/SkSkinsText.h"

#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "win/windows.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skins {

using namespace vcl;

namespace {

TSkSkinType SkinType() { return GetSkinManager()->GetSkinType(); }

template <class E> TThemedElementDetails Element(E Detail) { return ActiveStyleServices()->GetElementDetails(Detail); }

// DrawEdge takes a non-const RECT, so it works on a copy and the caller's rectangle stays as it
// was.
void Edge(TCanvas* ACanvas, const TRect& R, UINT EdgeKind) {
    RECT rc = R;
    DrawEdge(ACanvas->Handle(), &rc, EdgeKind, BF_RECT);
}

TColor EditButtonTextColor(TSkSkinStatesType State) { return GetCurrentSkin()->GetTextColor(skncEditButton, State); }

// Normal, Hot, Pressed, Disabled follow each other in the themed spin and combo-button groups.
int ThemedButtonOffset(bool Enabled, bool Pressed, bool Hot) {
    // Disabled outranks pressed and pressed outranks hot, so a disabled button under the pointer
    // still gives 3. The result is added to the group's Normal element, as in tsUpNormal + 2 for a
    // pressed up button.
    if (!Enabled) return 3;
    if (Pressed) return 2;
    if (Hot) return 1;
    return 0;
}

// A double holds 2^63 exactly but not the largest int64_t, 2^63 - 1. Upper bounds are therefore
// tested with >= against this value and lower bounds with < against its negative, which is itself
// a valid int64_t.
constexpr double Int64Limit = 9223372036854775808.0;   // 2^63

} // namespace

// ---------------------------------------------------------------------------------------------------
// Faces

void PaintEditButtonFace(TCanvas* ACanvas, const TRect& ARect, bool Enabled, bool FrameHot, bool ButtonHot,
                         bool Pushed, bool RightAligned) {
    const TSkSkinStatesType state = TSkSkinOptions::GetState(Enabled, Pushed, FrameHot || ButtonHot, false);
    TRect r = ARect;
    if (FrameHot) {
        // The face covers the lit frame on its three outer sides.
        r.Inflate(1, 1);
        // The inner side, next to the text, takes back the pixel gained by Inflate. A
        // right-aligned (80,0,100,20) grows to (79,-1,101,21) and ends as (80,-1,101,21).
        if (RightAligned)
            ++r.Left;
        else
            --r.Right;
    }
    GetCurrentSkin()->PaintBackground(ACanvas, r, skncEditButton, state, true, true, false, {});
}

void PaintDropDownButton(TCanvas* ACanvas, const TRect& ARect, bool Enabled, bool FrameHot, bool ButtonHot,
                         bool Pushed, bool RightAligned) {
    TRect r = ARect;
    TColor arrow = clNone;
    switch (SkinType()) {
    case sknNone:
        // The strip of four pixels on the left stays unpainted, and the arrow, centred in r below,
        // moves two pixels to the right with it.
        r.Left += 4;
        FillRectFramed(ACanvas, r, clBtnFace, clWindow);
        if (Pushed)
            Edge(ACanvas, r, BDR_SUNKENOUTER);
        else if (FrameHot || ButtonHot)
            Edge(ACanvas, r, BDR_RAISEDINNER);
        arrow = EditButtonTextColor(TSkSkinOptions::GetState(Enabled, Pushed, ButtonHot, false));
        break;
    case sknSkin: {
        const TSkSkinStatesType state = TSkSkinOptions::GetState(Enabled, Pushed, FrameHot, false);
        ACanvas->FillRect(r);
        PaintEditButtonFace(ACanvas, r, Enabled, FrameHot, ButtonHot, Pushed, RightAligned);
        arrow = EditButtonTextColor(state);
        break;
    }
    // The theme's drop-down element brings its own arrow, so this case returns before the arrow is
    // drawn; arrow is still clNone here. ThemedButtonOffset counts on Normal, Hot, Pressed and
    // Disabled being consecutive in both button groups.
    default: {
        const TThemedComboBox first = IsWindowsVistaOrLater() ? tcDropDownButtonRightNormal : tcDropDownButtonNormal;
        TSkSkinOptions::PaintThemedElementBackground(
            ACanvas, r, Element(TThemedComboBox(int(first) + ThemedButtonOffset(Enabled, Pushed, ButtonHot))));
        return;
    }
    }
    DrawArrowTriangle(ACanvas, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 - 1, arrow, true, false, 2);
}

void PaintSpinButtons(TCanvas* ACanvas, const TRect& R, bool Enabled, bool UpPushed, bool DownPushed, bool UpHot,
                      bool DownHot, bool EditFrameHot, bool RightAligned) {
    const int mid = (R.Top + R.Bottom) / 2;
    switch (SkinType()) {
    case sknNone: {
        const UINT inactive = Enabled ? 0 : DFCS_INACTIVE;
        RECT up{R.Left, R.Top, R.Right, mid};
        DrawFrameControl(ACanvas->Handle(), &up, DFC_SCROLL, DFCS_SCROLLUP | (UpPushed ? DFCS_PUSHED : 0) | inactive);
        // The lower button starts one row above mid, so the two frames overlap by a row instead of
        // showing a double line between them.
        RECT down{R.Left, mid - 1, R.Right, R.Bottom};
        DrawFrameControl(ACanvas->Handle(), &down, DFC_SCROLL,
                         DFCS_SCROLLDOWN | (DownPushed ? DFCS_PUSHED : 0) | inactive);
        break;
    }
    case sknSkin: {
        // The halves share the row at mid: with R from 0 to 20, mid is 10, the upper half covers 0
        // to 11 and the lower 10 to 20.
        const TRect halves[2] = {TRect(R.Left, R.Top, R.Right, mid + 1), TRect(R.Left, mid, R.Right, R.Bottom)};
        for (int i = 0; i < 2; ++i) {
            const bool up = i == 0;
            const bool pushed = up ? UpPushed : DownPushed;
            const bool hot = up ? UpHot : DownHot;
            const TSkSkinStatesType state = TSkSkinOptions::GetState(Enabled, pushed, EditFrameHot || hot, false);
            TRect face = halves[i];
            // PaintEditButtonFace grows a face by a pixel above and below when the frame is hot,
            // so each half first gives up its inner row. In the 20-pixel example the upper face is
            // cut to 0..10 and painted as -1..11, and its inner edge stays at 11 as in the cold
            // state.
            if (EditFrameHot) {
                if (up)
                    --face.Bottom;
                else
                    ++face.Top;
            }
            PaintEditButtonFace(ACanvas, face, Enabled, EditFrameHot, hot, pushed, RightAligned);
            // The arrow is centred in the uncut half, so it does not jump when the frame turns
            // hot.
            const TRect& half = halves[i];
            DrawArrowTriangle(ACanvas, (half.Left + half.Right) / 2, (half.Top + half.Bottom) / 2 - 1,
                              EditButtonTextColor(state), true, up, 2);
        }
        break;
    }
    default: {
        TRect r = R;
        // The themed buttons reach one pixel over the edge of R on each side, and the middle is
        // taken from the grown rectangle, so the halves meet without overlap.
        r.Inflate(1, 1);
        const int m = (r.Top + r.Bottom) / 2;
        TSkSkinOptions::PaintThemedElementBackground(
            ACanvas, TRect(r.Left, r.Top, r.Right, m),
            Element(TThemedSpin(int(tsUpNormal) + ThemedButtonOffset(Enabled, UpPushed, UpHot))));
        TSkSkinOptions::PaintThemedElementBackground(
            ACanvas, TRect(r.Left, m, r.Right, r.Bottom),
            Element(TThemedSpin(int(tsDownNormal) + ThemedButtonOffset(Enabled, DownPushed, DownHot))));
        break;
    }
    }
}

// Tells whether a hot frame would look different from a normal one, by comparing the borders of
// the two states. FrameRepaintWanted uses it to save repaints that would change nothing.
bool EditFrameHasHotLook(TBorderStyle ABorderStyle) {
    if (ABorderStyle == bsNone || SkinType() == sknNone) return false;
    TSkSkinOptions* skin = GetCurrentSkin();
    return !skin->Options(skncEditFrame, sknsNormal)
                ->Borders()
                ->IsEqual(skin->Options(skncEditFrame, sknsHotTrack)->Borders());
}

// ---------------------------------------------------------------------------------------------------
// TSkUnicodeEdit

TSkUnicodeEdit::TSkUnicodeEdit(rtl::TComponent* AOwner) : TCustomEdit(AOwner) {}

void TSkUnicodeEdit::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    // The edit buttons are children: the text must not run over them.
    Params.Style |= WS_CLIPCHILDREN;
}

// The margins belong to the window, so each newly created window has to be given them again.
void TSkUnicodeEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    UpdateEditRect();
}

// Sets the text margins to the summed widths of the visible buttons on each side, plus a gap of
// two pixels where there are any: one right-aligned button of width 14 gives a right margin of 16
// and a left one of 0. Without a window it does nothing, and CreateWnd calls it later. The
// buttons' Align and Width must be set before the call.
void TSkUnicodeEdit::UpdateEditRect() {
    if (!HandleAllocated()) return;
    int left = 0, right = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        auto* button = dynamic_cast<TSkEditButton*>(Controls(i));
        // The cast also accepts classes derived from TSkEditButton, so the spin button is counted
        // too. Other child controls and hidden buttons take no room.
        if (!button || !button->Visible()) continue;
        if (button->Align() == alLeft) left += button->Width();
        if (button->Align() == alRight) right += button->Width();
    }
    if (left > 0) left += 2;
    if (right > 0) right += 2;
    SendMessageW(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(left, right));
}

bool TSkUnicodeEdit::HasEditButton() const {
    if (!HandleAllocated()) return false;
    for (int i = 0; i < ControlCount(); ++i)
        if (dynamic_cast<TSkEditButton*>(Controls(i))) return true;
    return false;
}

// The edit is both owner and parent of the new button: as owner it frees it, and as parent it
// finds it among its Controls for the margins.
TSkEditButton* TSkUnicodeEdit::AddEditButton(bool RightAligned, int AWidth) {
    auto* button = new TSkEditButton(this);
    button->SetParent(this);
    button->SetAlign(RightAligned ? alRight : alLeft);
    button->SetWidth(AWidth);
    UpdateEditRect();
    return button;
}

// An edit control may set its margins anew when it gets a font, so the room for the buttons is
// claimed again afterwards.
void TSkUnicodeEdit::CMFontChanged(TMessage& Message) {
    TCustomEdit::CMFontChanged(Message);
    UpdateEditRect();
}

void TSkUnicodeEdit::CMEnabledChanged(TMessage& Message) {
    TCustomEdit::CMEnabledChanged(Message);
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* button = dynamic_cast<TSkEditButton*>(Controls(i))) button->SetEnabled(Enabled());
}

// ---------------------------------------------------------------------------------------------------
// TSkEdit

TSkEdit::TSkEdit(rtl::TComponent* AOwner) : TSkUnicodeEdit(AOwner) {
    GetSkinManager()->AddSkinNotification(this);
    // No double buffering: the platform's edit window paints only through its own paint cycle, so a
    // buffered paint would lose the text. Its frame is painted apart, so nothing flickers for want of it.
}

// Pairs with the registration in the constructor, so that the manager does not notify an edit that
// no longer exists.
TSkEdit::~TSkEdit() { GetSkinManager()->RemoveSkinNotification(this); }

void TSkEdit::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    InvalidateFrame();
}

void TSkEdit::InvalidateFrame() {
    if (!HandleAllocated()) return;
    // RDW_FRAME together with RDW_INVALIDATE brings about the WM_NCPAINT in which Dispatch paints
    // the frame. RDW_ALLCHILDREN takes in the edit buttons, whose faces depend on whether the
    // frame is hot.
    RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}

// A focused edit is already painted hot, so the pointer coming or going changes nothing there.
// Having an edit button is reason enough to repaint even if the frame's borders are the same in
// both states, because the button lights up with the edit.
bool TSkEdit::FrameRepaintWanted() {
    return FHotTrack && !Focused() && (HasEditButton() || EditFrameHasHotLook(FBorderStyle));
}

// A child's notice counts too: the pointer on an edit button is over the edit.
void TSkEdit::CMMouseEnter(TCMMouseEnterLeave& Message) {
    TSkUnicodeEdit::CMMouseEnter(Message);
    // Notices from children arrive here as well, so moving between the text and a button can bring
    // several in a row; the flag lets just the first one repaint.
    if (FMouseInControl) return;
    FMouseInControl = true;
    if (FrameRepaintWanted()) InvalidateFrame();
}

void TSkEdit::CMMouseLeave(TCMMouseEnterLeave& Message) {
    TSkUnicodeEdit::CMMouseLeave(Message);
    if (!FMouseInControl) return;
    FMouseInControl = false;
    if (FrameRepaintWanted()) InvalidateFrame();
}

void TSkEdit::CMEnter(TMessage& Message) {
    TSkUnicodeEdit::CMEnter(Message);
    // Focus counts as the pointer being inside, wherever the pointer really is. CMExit clears the
    // flag in the same way, so the edit looks cold after losing the focus until the next enter
    // notice.
    FMouseInControl = true;
    if (FHotTrack) InvalidateFrame();
}

void TSkEdit::CMExit(TMessage& Message) {
    TSkUnicodeEdit::CMExit(Message);
    FMouseInControl = false;
    if (FHotTrack) InvalidateFrame();
}

void TSkEdit::CMEnabledChanged(TMessage& Message) {
    TSkUnicodeEdit::CMEnabledChanged(Message);
    FMouseInControl = false;
    if (FHotTrack) InvalidateFrame();
}

void TSkEdit::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_NCPAINT: {
        const bool hot = FHotTrack && (FMouseInControl || Focused());
        // With no skin and a border the message goes on to the base class. In the other cases it
        // is consumed here, even when Ctl3D is off and nothing is painted.
        if (SkinType() == sknNone && FBorderStyle != bsNone) break;   // the system's own border
        if (Ctl3D()) PaintEditFrameNC(this, hot, FBorderStyle == bsNone);
        Message.Result = 0;
        return;
    }
    case WM_SKINCHANGED:
        DefaultHandler(Message);
        InvalidateFrame();
        return;
    default: break;
    }
    TSkUnicodeEdit::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------------
// TSkEditButton

TSkEditButton::TSkEditButton(rtl::TComponent* AOwner) : TSkSpeedButton(AOwner) {
    if (AOwner) {
        // Takes the first free name, SubEditButton0, SubEditButton1 and so on, since two
        // components of one owner may not share a name. The search ends because the owner has a
        // finite number of components. Without an owner the button stays unnamed.
        for (int n = 0;; ++n) {
            const String name = QStringLiteral("SubEditButton") + QString::number(n);
            if (!AOwner->FindComponent(name)) {
                SetName(name);
                break;
            }
        }
    }
    if (auto* control = dynamic_cast<TControl*>(AOwner)) SetPopupControl(control);
    SetSubComponent(true);
}

// Asks the parent, not the owner. If the parent is not a TSkEdit, the cast gives null and the
// frame counts as cold.
bool TSkEditButton::IsEditFrameHot() {
    auto* edit = dynamic_cast<TSkEdit*>(Parent());
    return edit && (edit->MouseInControl() || edit->Focused());
}

// Chooses between the two looks in DoDraw: a button with a caption or glyph gets a plain button
// face, an empty one the drop-down face with its arrow.
bool TSkEditButton::HasCaptionOrGlyph() { return !Caption().isEmpty() || GetGlyphSize().cx > 0; }

void TSkEditButton::AdjustFont(TFont* AFont) {
    // Link text under the pointer keeps the font of the base text object; the skin's edit-button
    // colour would hide the link look.
    if (!LinkText().isEmpty() && FMouseInControl) {
        TSkTextObject::AdjustFont(AFont);
        return;
    }
    AFont->SetColor(EditButtonTextColor(
        TSkSkinOptions::GetState(Enabled(), TSkTextObject::GetPushed(), FMouseInControl || IsEditFrameHot(), Checked())));
}

void TSkEditButton::Click() {
    auto* parent = Parent();
    // The focus goes to the edit before the click is handled, so OnClick code finds the edit
    // focused. The form and the parent are tested first because SetFocus raises an exception on a
    // window that cannot take the focus.
    if (parent && !parent->Focused()) {
        TCustomForm* form = GetParentForm(parent);
        if (form && form->Enabled() && form->Visible() && CanFocusControl(parent)) parent->SetFocus();
    }
    TSkSpeedButton::Click();
}

bool TSkEditButton::DoDraw(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage) {
    if (PaintStage == pstPostPaint || IsBitmapSkinned()) return TSkSpeedButton::DoDraw(ACanvas, ARect, PaintStage);
    // Calls TSkTextObject directly and so passes over the speed button's own face, which is
    // replaced below. A false result ends the painting before a face is drawn.
    if (!TSkTextObject::DoDraw(ACanvas, ARect, PaintStage)) return false;
    const bool frameHot = IsEditFrameHot();
    const bool rightAligned = Align() != alLeft;
    const bool pushed = GetPushed();
    if (HasCaptionOrGlyph()) {
        switch (SkinType()) {
        case sknNone:
            DrawButtonFace(ACanvas, ARect, Enabled(), pushed, FMouseInControl, Checked(), Focused(), Default());
            break;
        case sknSkin:
            PaintEditButtonFace(ACanvas, ARect, Enabled(), frameHot, frameHot || FMouseInControl, pushed, rightAligned);
            break;
        default: {
            // The themed face is drawn one pixel larger on each side, so that its border lies over
            // the edge of the button.
            TRect r = ARect;
            r.Inflate(1, 1);
            DrawButtonFace(ACanvas, r, Enabled(), pushed, FMouseInControl, Checked(), Focused(), Default());
            break;
        }
        }
    } else {
        PaintDropDownButton(ACanvas, ARect, Enabled(), frameHot, FMouseInControl, pushed, rightAligned);
    }
    return true;
}

void TSkEditButton::DrawDropDownArrow(TCanvas* ACanvas, const TRect& R) {
    // An empty button already got its arrow from PaintDropDownButton; the inherited one would be
    // drawn on top of it.
    if (HasCaptionOrGlyph()) TSkSpeedButton::DrawDropDownArrow(ACanvas, R);
}

// ---------------------------------------------------------------------------------------------------
// The spin edit's value model

int64_t RoundToInt64Saturated(double Value) {
    // Converting a NaN or an out-of-range double to int64_t is undefined in C++, so these cases
    // are settled before the cast: NaN gives 0, 1e19 gives the largest int64_t, and the infinities
    // go to the two ends. In the default rounding mode halves go to the even neighbour, 2.5 to 2
    // and 3.5 to 4.
    if (std::isnan(Value)) return 0;
    const double r = std::nearbyint(Value);
    if (r >= Int64Limit) return std::numeric_limits<int64_t>::max();
    if (r < -Int64Limit) return std::numeric_limits<int64_t>::min();
    return int64_t(r);
}

void TSkSpinEditOptions::DoValueChanged() { OnValueChanged(this); }

void TSkSpinEditOptions::SetDecimal(int Value) {
    // Changes the number of decimals in the text; FValue keeps its full precision.
    Value = std::clamp(Value, 0, 10);
    if (FDecimal == Value) return;
    FDecimal = Value;
    UpdateTextFromValue();
}

void TSkSpinEditOptions::SetMaxValue(double Value) {
    if (FMaxValue == Value) return;
    FMaxValue = Value;
    // The new limit is already stored, so SetValue judges by it. With limits 0 to 100 and value
    // 80, a new maximum of 50 pulls the value to 50. If the new maximum lies below the minimum,
    // SetValue refuses it and the value stays.
    if (Value < FValue) SetValue(Value);
}

void TSkSpinEditOptions::SetMinValue(double Value) {
    if (FMinValue == Value) return;
    FMinValue = Value;
    // The raised value must also pass the maximum: with maximum 0 and value 0, setting the minimum
    // to 5 leaves the value at 0, since 5 is above the maximum. Setting the maximum first avoids
    // this, as Assign does.
    if (Value > FValue) SetValue(Value);
}

void TSkSpinEditOptions::SetPostfix(const String& Value) {
    if (FPostfix == Value) return;
    FPostfix = Value;
    UpdateTextFromValue();
}

void TSkSpinEditOptions::SetPrefix(const String& Value) {
    if (FPrefix == Value) return;
    FPrefix = Value;
    UpdateTextFromValue();
}

void TSkSpinEditOptions::SetValueType(TSkSpinType Value) {
    if (FValueType == Value) return;
    FValueType = Value;
    // Whole-number types need a step of at least 1: an increment of 0.25 rounds to 0 and becomes
    // 1. FValue is not rounded here, only shown rounded, so its fraction is still there if the
    // type goes back to float.
    if (Value == spnInteger || Value == spnHex) FIncrement = std::max<double>(double(RoundToInt64Saturated(FIncrement)), 1);
    UpdateTextFromValue();
}

void TSkSpinEditOptions::SetValue(double X) {
    if (X == FValue || !std::isfinite(X)) return;
    // Equal limits mean no limits. A value outside the range is dropped, not moved to the nearest
    // limit, and neither the event nor the text update follows.
    if (FMinValue != FMaxValue && (X < FMinValue || X > FMaxValue)) return;
    FValue = X;
    DoValueChanged();
    UpdateTextFromValue();
}

void TSkSpinEditOptions::Step(bool Up) {
    const double I = FIncrement;
    if (!FValueSnap) {
        // A step that would pass a limit has no effect: from 95 with step 10 and maximum 100, 105
        // is refused and the value stays 95.
        SetValue(Up ? FValue + I : FValue - I);
        return;
    }
    if (I == 0) return;   // no grid to snap to
    // The small term, scaled by the step, keeps a value on a multiple from stepping onto itself.
    const double q = FValue / I;
    // With step 5, a value of 7 gives q = 1.4: up is floor(2.4) = 2, so 10, and down is ceil(0.4)
    // = 1, so 5. The small term matters for 0.3 with step 0.1: q comes out just under 3, and
    // without the term floor would give 3, which is 0.3 again, instead of 4.
    const double k = Up ? std::floor(q + I * 1e-10 + 1.0) : std::ceil(q - I * 1e-10 - 1.0);
    // Guards the cast to int64_t in the next statement, which is undefined for values out of
    // range. Such a step leaves the value alone.
    if (!std::isfinite(k) || k >= Int64Limit || k < -Int64Limit) return;
    // Going through int64_t also turns a negative zero from ceil into a plain 0, as when stepping
    // down from 5 by 5. The product can still overflow, hence the second isfinite test.
    const double next = double(int64_t(k)) * I;
    if (!std::isfinite(next)) return;
    SetValue(next);
}

void TSkSpinEditOptions::ValueInc() { Step(true); }
void TSkSpinEditOptions::ValueDec() { Step(false); }

String TSkSpinEditOptions::FormatValue() const {
    switch (FValueType) {
    case spnFloat: return rtl::FloatToStrF(FValue, rtl::ffFixed, 15, FDecimal);
    // A negative value appears as its sixteen-digit two's complement, -1 as FFFFFFFFFFFFFFFF,
    // which UpdateValueFromText reads back as -1.
    case spnHex: return rtl::IntToHex(static_cast<long long>(RoundToInt64Saturated(FValue)), 1).toUpper();
    default: return rtl::IntToStr(static_cast<long long>(RoundToInt64Saturated(FValue)));
    }
}

void TSkSpinEditOptions::UpdateTextFromValue() {
    if (!OnSetText) return;
    OnSetText(this, FPrefix + FormatValue() + FPostfix);
}

void TSkSpinEditOptions::UpdateValueFromText(bool Force) {
    // The old value is the fallback: empty or unreadable text leads back to it, rounded to a whole
    // number in the integer and hex types if the text is not empty.
    const double V = FValue;
    String text;
    bool accept = true;
    OnGetText(this, text, accept);
    // The first match is cut out wherever it stands in the text, and a missing prefix or postfix
    // is no error. With prefix "$" and postfix " kg", both "$12 kg" and "12" leave "12".
    if (!FPrefix.isEmpty()) {
        const int at = text.indexOf(FPrefix);
        if (at >= 0) text.remove(at, FPrefix.size());
    }
    if (!FPostfix.isEmpty()) {
        const int at = text.indexOf(FPostfix);
        if (at >= 0) text.remove(at, FPostfix.size());
    }
    text = rtl::Trim(text);
    double parsed = V;
    if (!text.isEmpty()) {
        switch (FValueType) {
        case spnFloat:
            // A failed parse may have overwritten parsed, so the old value is put back.
            if (!rtl::TryStrToFloat(text, parsed)) parsed = V;
            break;
        case spnHex: {
            // Sixteen digits are the two's complement of a negative value.
            uint64_t u = 0;
            // The "$" marks the digits as hexadecimal for the parser, so "FF" gives 255. The cast
            // through int64_t turns FFFFFFFFFFFFFFFF into -1.
            parsed = rtl::TryStrToUInt64(QStringLiteral("$") + text, u) ? double(int64_t(u))
                                                                         : double(RoundToInt64Saturated(V));
            break;
        }
        default: {
            int64_t i = 0;
            parsed = rtl::TryStrToInt64(text, i) ? double(i) : double(RoundToInt64Saturated(V));
            break;
        }
        }
    }
    // Without Force, text that still means the same value is left as typed. With Force it is
    // rewritten in any case, so " 7 " becomes "7".
    if (Force || parsed != V) {
        SetValue(parsed);
        // SetValue returns early for an unchanged or refused value and then leaves the text alone,
        // so it is refreshed here. With value 50 and maximum 100, a typed 500 turns back into
        // "50".
        UpdateTextFromValue();
    }
}

void TSkSpinEditOptions::Assign(rtl::TPersistent* Source) {
    auto* source = dynamic_cast<TSkSpinEditOptions*>(Source);
    if (!source) {
        rtl::TPersistent::Assign(Source);
        return;
    }
    SetDecimal(source->FDecimal);
    SetIncrement(source->FIncrement);
    SetMaxValue(source->FMaxValue);
    SetMinValue(source->FMinValue);
    SetPostfix(source->FPostfix);
    SetPrefix(source->FPrefix);
    // Comes after both limits, because SetValue drops a value that lies outside the range in force
    // at that moment.
    SetValue(source->FValue);
    SetValueSnap(source->FValueSnap);
    SetValueType(source->FValueType);
}

// ---------------------------------------------------------------------------------------------------
// TSkSpinButton

TSkSpinButton::TSkSpinButton(rtl::TComponent* AOwner) : TSkEditButton(AOwner) { SetRepeating(true); }

// Reports which half is under the pointer and whether the edit's frame is hot. For an odd height
// the spare row belongs to the lower half: with height 21, rows 0 to 9 are up and 10 to 20 down.
// The frame part asks the owner and needs HotTrack on, unlike IsEditFrameHot, which asks the
// parent and ignores HotTrack.
void TSkSpinButton::IsHotTracking(bool& UpButton, bool& DownButton, bool& EditFrame) {
    UpButton = DownButton = false;
    POINT pos{};
    if (HandleAllocated() && FMouseInControl && GetCursorPos(&pos)) {
        const TPoint p = ScreenToClient(TPoint(pos));
        const TRect r = GetClientRect();
        if (r.Contains(p)) {
            UpButton = p.Y < r.Height() / 2;
            DownButton = !UpButton;
        }
    }
    auto* edit = dynamic_cast<TSkEdit*>(Owner());
    EditFrame = edit && edit->HotTrack() && (edit->MouseInControl() || edit->Focused());
}

void TSkSpinButton::Click() {
    // Both flags are cleared first, so that at most one half is shown pushed, also when the
    // pointer changes halves between repeated clicks.
    FUpPushed = FDownPushed = false;
    if (Enabled()) {
        POINT pos{};
        GetCursorPos(&pos);
        // Click carries no coordinates, so the half is worked out from where the pointer is now.
        const TPoint p = ScreenToClient(TPoint(pos));
        if (p.Y < Height() / 2) {
            FUpPushed = true;
            OnUpClick(this);
        } else {
            FDownPushed = true;
            OnDownClick(this);
        }
    }
    // The value has already been stepped when the inherited Click moves the focus and runs the
    // ordinary click handling.
    TSkEditButton::Click();
}

bool TSkSpinButton::DoDraw(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage) {
    if (PaintStage == pstPostPaint || IsBitmapSkinned()) return TSkEditButton::DoDraw(ACanvas, ARect, PaintStage);
    if (!TSkTextObject::DoDraw(ACanvas, ARect, PaintStage)) return false;
    bool upHot = false, downHot = false, frameHot = false;
    IsHotTracking(upHot, downHot, frameHot);
    // Uses the whole client rectangle, not ARect, so that the painted halves meet at the same
    // height at which IsHotTracking and Click divide them.
    PaintSpinButtons(ACanvas, GetClientRect(), Enabled(), FUpPushed, FDownPushed, upHot, downHot, frameHot,
                     Align() != alLeft);
    return true;
}

void TSkSpinButton::DoMouseLeave() {
    // Cleared before the base class acts, so that a repaint it causes shows both halves released.
    FUpPushed = FDownPushed = false;
    TSkEditButton::DoMouseLeave();
}

void TSkSpinButton::WMMouseButton(TWMMouse& Message) {
    TSkEditButton::WMMouseButton(Message);
    // Comes after the base handler because a Click raised in there sets one of the flags, which
    // must not outlast the mouse button.
    if (Message.Msg == WM_LBUTTONUP) {
        FUpPushed = FDownPushed = false;
        Invalidate();
    }
}

void TSkSpinButton::WMMouseMove(TWMMouse& Message) {
    TSkEditButton::WMMouseMove(Message);
    // The hot half follows the pointer.
    if (Enabled()) Repaint();
}

// ---------------------------------------------------------------------------------------------------
// TSkSpinEdit

TSkSpinEdit::TSkSpinEdit(rtl::TComponent* AOwner) : TSkEdit(AOwner) {
    SetAlignment(taRightJustify);
    // The options and their two text events are set up before the button, whose click handlers use
    // FSpinOptions without a test.
    FSpinOptions = std::make_unique<TSkSpinEditOptions>();
    FSpinOptions->OnGetText = TSkEditAcceptTextEvent(this, &TSkSpinEdit::GetSpinText);
    FSpinOptions->OnSetText = TSkEditChangeEvent(this, &TSkSpinEdit::SetSpinText);
    FSpinButton = new TSkSpinButton(this);
    FSpinButton->SetParent(this);
    // Asks for a notice when the button is destroyed, so that Notification can clear FSpinButton
    // if someone else frees it.
    FSpinButton->FreeNotification(this);
    FSpinButton->OnUpClick = rtl::TNotifyEvent(this, &TSkSpinEdit::SpinUpClick);
    FSpinButton->OnDownClick = rtl::TNotifyEvent(this, &TSkSpinEdit::SpinDownClick);
    FSpinButton->SetAlign(alRight);
    FSpinButton->SetWidth(14);
    UpdateEditRect();
    SetText(QStringLiteral("0"));
}

TSkSpinEdit::~TSkSpinEdit() {
    // Change and CMExit test FSpinOptions for null, so messages that arrive during the teardown no
    // longer reach the options.
    FSpinOptions.reset();
    if (FSpinButton) {
        TSkSpinButton* button = FSpinButton;
        // Cleared before the delete, so that nothing called while the button is being destroyed
        // finds the dying button through this pointer.
        FSpinButton = nullptr;
        delete button;
    }
}

void TSkSpinEdit::SpinUpClick(rtl::TObject* Sender) {
    (void)Sender;
    FSpinOptions->ValueInc();
}

void TSkSpinEdit::SpinDownClick(rtl::TObject* Sender) {
    (void)Sender;
    FSpinOptions->ValueDec();
}

void TSkSpinEdit::GetSpinText(rtl::TObject* Sender, String& NewText, bool& Accept) {
    (void)Sender;
    (void)Accept;
    NewText = Text();
}

void TSkSpinEdit::SetSpinText(rtl::TObject* Sender, const String& AText) {
    (void)Sender;
    const String old = Text();
    // Writing the same text again could move the caret, so equal text is left alone.
    if (old == AText) return;
    const int length = old.size();
    SetText(AText);
    // The caret is placed when the text grew, at the old length plus the prefix length: "$9" to
    // "$10" puts it at 2 + 1 = 3, the end, and "9" to "10" without a prefix at 1.
    if (AText.size() > length && HandleAllocated()) SetSelStart(length + FSpinOptions->Prefix().size());
}

void TSkSpinEdit::KeyDown(WORD& Key, TShiftState Shift) {
    // The base class comes first, so an OnKeyDown handler can set Key to 0 and so prevent the
    // step.
    TSkEdit::KeyDown(Key, Shift);
    if (Key == VK_UP)
        FSpinOptions->ValueInc();
    else if (Key == VK_DOWN)
        FSpinOptions->ValueDec();
}

void TSkSpinEdit::KeyPress(rtl::Char& Key) {
    TSkEdit::KeyPress(Key);
    if (Key == u'\r') {
        // Swallows Enter, at which a single-line edit would beep, and then commits the text.
        Key = 0;
        FSpinOptions->UpdateValueFromText(true);
    }
}

void TSkSpinEdit::CMExit(TMessage& Message) {
    // Commits the typed text before the base class runs, so that OnExit code sees the final value.
    if (FSpinOptions) FSpinOptions->UpdateValueFromText(true);
    TSkEdit::CMExit(Message);
}

void TSkSpinEdit::Change() {
    // With FExtendedAccept the value follows each change of the text, and does so before the base
    // class reports the change. The null test covers changes that come while the edit is being
    // built or destroyed.
    if (FExtendedAccept && FSpinOptions) FSpinOptions->UpdateValueFromText(false);
    TSkEdit::Change();
}

void TSkSpinEdit::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
    TSkEdit::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && AComponent == FSpinButton) FSpinButton = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// TSkComboBox

void SetComboDropDownWidth(TCustomComboBox* Combo, int RightMargin) {
    if (!Combo || !Combo->HandleAllocated()) return;
    HDC dc = GetDC(Combo->Handle());
    // A DC from GetDC starts with the system's default font, so the combo's own font is selected
    // for measuring and the old one put back before the release.
    HGDIOBJ old = SelectObject(dc, Combo->Font()->Handle());
    int widest = 0;
    rtl::TStrings* items = Combo->Items();
    for (int i = 0; i < items->Count(); ++i)
        widest = std::max<int>(widest, GetTextExtent(dc, items->Strings(i), false).cx);
    SelectObject(dc, old);
    ReleaseDC(Combo->Handle(), dc);
    // With a widest item of 180, a scroll bar of 17 and a margin of 4 the list needs 201 pixels.
    // That is set if the combo is narrower; otherwise the width in force stays.
    const int width = widest + GetSystemMetrics(SM_CXVSCROLL) + RightMargin;
    if (width > Combo->Width()) SendMessageW(Combo->Handle(), CB_SETDROPPEDWIDTH, WPARAM(width), 0);
}

TSkComboBox::TSkComboBox(rtl::TComponent* AOwner) : TCustomComboBox(AOwner) {
    GetSkinManager()->AddSkinNotification(this);
}

TSkComboBox::~TSkComboBox() {
    GetSkinManager()->RemoveSkinNotification(this);
    FMouseTimerDoomed = false;
    // The timer was made without an owner, so nothing else frees it.
    FreeMouseTimer();
}

// A simple combo has no button; the width of 0 makes the button rectangles empty, so the pointer
// is not found in them.
int TSkComboBox::DropDownButtonWidth() const { return Style() == csSimple ? 0 : GetSystemMetrics(SM_CXVSCROLL); }

int TSkComboBox::ItemHeight() {
    if (OwnerDrawStyle()) return TCustomComboBox::ItemHeight();
    if (FAutoItemHeight) return GetFontTextHeight(this, Font());
    return FInternalItemHeight;
}

void TSkComboBox::SetItemHeight(int Value) {
    // Zero and negative heights are not remembered here but still go to the base class.
    if (Value > 0) FInternalItemHeight = Value;
    TCustomComboBox::SetItemHeight(Value);
}

TRect TSkComboBox::GetDropDownButtonRect() {
    TRect r(Width() - DropDownButtonWidth(), 0, Width(), Height());
    const int d = SkinType() == sknSkin ? 2 : 1;
    // Keeps the button inside the frame, which is two pixels thick for a skin and one otherwise.
    // For a skinned combo of 100 by 21 and a button of 17, (83,0,100,21) becomes (81,2,98,19).
    r.Inflate(0, -d);
    r.Offset(-d, 0);
    return r;
}

bool TSkComboBox::GetMouseInDropDownButton() {
    if (ComponentState().Contains(rtl::csDesigning) || !HandleAllocated()) return false;
    POINT pos{};
    if (!GetCursorPos(&pos)) return false;
    const TPoint p = ScreenToClient(TPoint(pos));
    // The hit area is the full strip at the right edge, including the frame around the painted
    // button.
    return TRect(Width() - DropDownButtonWidth(), 0, Width(), Height()).Contains(p);
}

void TSkComboBox::InvalidateFrame() {
    // Dispatch leaves the window no non-client area, so the frame is part of the client area, and
    // the WM_PAINT this causes ends in PaintFrame.
    if (HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
}

void TSkComboBox::UpdateDropDownWidth() {
    if (FAutoDropDownWidth) SetComboDropDownWidth(this, FAutoDropDownWidthRightMargin);
}

void TSkComboBox::CreateParams(TCreateParams& Params) {
    TCustomComboBox::CreateParams(Params);
    // Every skinned combo box paints its items itself.
    if (!(Params.Style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) Params.Style |= CBS_OWNERDRAWFIXED;
}

void TSkComboBox::CreateWnd() {
    TCustomComboBox::CreateWnd();
    // The width of the list is kept by the window and is lost with it, also on the RecreateWnd
    // that follows a font change.
    UpdateDropDownWidth();
}

void TSkComboBox::CloseUp() {
    TCustomComboBox::CloseUp();
    InvalidateFrame();
}

void TSkComboBox::DoDrawBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage, bool& PaintDefault) {
    if (OnDrawBackground) OnDrawBackground(this, ACanvas, ARect, PaintStage, PaintDefault);
}

void TSkComboBox::DoDrawItem(TCanvas* ACanvas, TRect& ARect, int Index, TOwnerDrawState State,
                             TSkPaintStage PaintStage, bool& PaintDefault) {
    if (OnDrawItem) OnDrawItem(this, ACanvas, ARect, Index, State, PaintStage, PaintDefault);
}

void TSkComboBox::DoDrawItemBackground(TCanvas* ACanvas, TRect& ARect, int Index, TOwnerDrawState State,
                                       TSkPaintStage PaintStage, bool& PaintDefault) {
    if (OnDrawItemBackground) OnDrawItemBackground(this, ACanvas, ARect, Index, State, PaintStage, PaintDefault);
}

void TSkComboBox::DrawItemBackground(int Index, const TRect& Rect, TOwnerDrawState State) {
    // The handlers can change r and paintDefault before the default drawing. The post-paint call
    // gets the same, possibly changed, rectangle; its paintDefault is not read.
    TRect r = Rect;
    bool paintDefault = true;
    DoDrawItemBackground(Canvas(), r, Index, State, pstPrePaint, paintDefault);
    if (paintDefault)
        DrawListItemBackground(Canvas(), r, State.Contains(odSelected), false, State.Contains(odFocused), false, true);
    paintDefault = true;
    DoDrawItemBackground(Canvas(), r, Index, State, pstPostPaint, paintDefault);
}

void TSkComboBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    TCanvas* canvas = Canvas();
    bool paintDefault = true;
    DoDrawItem(canvas, Rect, Index, State, pstPrePaint, paintDefault);
    if (paintDefault) {
        // The indent of two pixels is for the text alone; the post-paint handler gets Rect without
        // it.
        TRect r = Rect;
        r.Left += 2;
        // The colour stays on the canvas font, but DrawItemMessage assigns the font afresh for the
        // next item.
        if (State.Contains(odDisabled)) canvas->Font()->SetColor(clGrayText);
        DrawSkinText(canvas, Items()->Strings(Index), r, DrawTextBiDiModeFlags(DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX));
    }
    paintDefault = true;
    DoDrawItem(canvas, Rect, Index, State, pstPostPaint, paintDefault);
}

void TSkComboBox::DrawItemMessage(TMessage& Message) {
    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
    const TOwnerDrawState state = OwnerDrawStateOf(d->itemState);
    const TRect rect(d->rcItem.left, d->rcItem.top, d->rcItem.right, d->rcItem.bottom);
    const int index = int(d->itemID);
    TControlCanvas* canvas = static_cast<TControlCanvas*>(Canvas());
    canvas->PaintOn(d->hDC, [&] {
        canvas->Font()->Assign(Font());
        canvas->Brush()->Assign(Brush());
        // For an empty combo itemID is UINT(-1), which becomes -1 here; then the area is just
        // filled.
        if (index >= 0 && index < Items()->Count()) {
            DrawItemBackground(index, rect, state);
            canvas->UpdateTextFlags();
            // With a clear brush the text does not paint a box over the item background drawn just
            // before.
            canvas->Brush()->SetStyle(bsClear);
            DrawItem(index, rect, state);
        } else {
            canvas->FillRect(rect);
        }
    });
    Message.Result = 1;
}

void TSkComboBox::PaintFrame() {
    if (!HandleAllocated()) return;
    HWND wnd = Handle();
    HDC dc = GetWindowDC(wnd);
    if (!dc) return;
    RECT window{};
    GetWindowRect(wnd, &window);
    const TRect R(0, 0, window.right - window.left, window.bottom - window.top);
    const int W = DropDownButtonWidth();
    const int saved = SaveDC(dc);
    // Leaves a frame of two pixels and the button strip open for painting, so the text the control
    // has drawn is not covered. For 100 by 21 and a button of 17 the excluded part is (2,2) to
    // (81,19), and a skinned button begins at 81.
    ExcludeClipRect(dc, 2, 2, R.Right - W - 2, R.Bottom - 2);
    {
        TCanvas canvas;
        canvas.SetHandle(dc);
        bool paintDefault = true;
        DoDrawBackground(&canvas, R, pstPrePaint, paintDefault);
        const TSkSkinType type = SkinType();
        const bool designing = ComponentState().Contains(rtl::csDesigning);
        // From Vista on, the themed combo box paints its own frame and button, so outside the
        // designer nothing is added to it. The two background handlers still run.
        const bool nativeThemed = type == sknWindows && IsWindowsVistaOrLater() && !designing;
        if (paintDefault && type != sknNone && !nativeThemed) {
            // With hot tracking the pointer or the focus lights the frame; without it, just the
            // open list does.
            const bool frameHot = !designing && (FHotTrack ? FMouseInControl || Focused() : DroppedDown());
            if (type == sknSkin) FillParentPicture(this, dc, R);
            DrawEditFrame(&canvas, R, Enabled(), frameHot);
            if (Style() != csSimple)
                PaintDropDownButton(&canvas, GetDropDownButtonRect(), Enabled(), frameHot, GetMouseInDropDownButton(),
                                    DroppedDown(), true);
        }
        paintDefault = true;
        DoDrawBackground(&canvas, R, pstPostPaint, paintDefault);
        // The canvas gives up the DC before its destructor runs, since the DC is restored and
        // released below.
        canvas.SetHandle(nullptr);
    }
    RestoreDC(dc, saved);
    ReleaseDC(wnd, dc);
}

void TSkComboBox::CMMouseEnter(TCMMouseEnterLeave& Message) {
    TCustomComboBox::CMMouseEnter(Message);
    // Notices from children are ignored here, unlike in TSkEdit. The pointer leaving is found by
    // the timer, which compares the pointer with the window rectangle.
    if (Message.Child() || ComponentState().Contains(rtl::csDestroying) || FMouseInControl || !HandleAllocated())
        return;
    FMouseInControl = true;
    if (FHotTrack && !Focused()) InvalidateFrame();
    if (FMouseTimer && FMouseTimerDoomed) {
        // Stopped by its last poll and not yet freed: it polls again.
        FMouseTimerDoomed = false;
        FMouseTimer->SetEnabled(true);
    }
    if (!FMouseTimer) {
        FMouseTimer = new TTimer(nullptr);
        FMouseTimer->SetInterval(125);
        FMouseTimer->SetOnTimer(rtl::TNotifyEvent(this, &TSkComboBox::MouseTimerHandler));
        FMouseTimer->SetEnabled(true);
    }
}

void TSkComboBox::MouseTimerHandler(rtl::TObject* Sender) {
    (void)Sender;
    // While the list is open the state is left as it is and the timer keeps running, so the first
    // tick after closing catches up.
    if (ComponentState().Contains(rtl::csDestroying) || DroppedDown() || !HandleAllocated()) return;
    POINT pos{};
    if (!GetCursorPos(&pos)) return;
    RECT window{};
    GetWindowRect(Handle(), &window);
    const bool inside = PtInRect(&window, pos);
    if (inside != FMouseInControl) {
        FMouseInControl = inside;
        if (FHotTrack && !Focused()) InvalidateFrame();
    }
    if (!inside) {
        // Stop now; the timer is freed once its tick has returned.
        FMouseTimer->SetEnabled(false);
        // Tested before the flag is set, so one stop posts one message. Deleting the timer right
        // here would destroy it while its own event is still running.
        if (!FMouseTimerDoomed) PostMessageW(Handle(), CM_SKFREETIMER, 0, 0);
        FMouseTimerDoomed = true;
    }
}

void TSkComboBox::FreeMouseTimer() {
    delete FMouseTimer;
    FMouseTimer = nullptr;
    FMouseTimerDoomed = false;
}

void TSkComboBox::UpdateMouseInDropDownButton() {
    // While the list is open or the combo has the focus, the pointer crossing the button causes no
    // repaint. The stored flag serves to notice a crossing; PaintFrame asks for the position
    // afresh.
    if (DroppedDown() || Focused()) return;
    const bool in = GetMouseInDropDownButton();
    if (in != FMouseInDropDownButton) InvalidateFrame();
    FMouseInDropDownButton = in;
}

void TSkComboBox::WMMouseMove(TWMMouse& Message) {
    TCustomComboBox::WMMouseMove(Message);
    UpdateMouseInDropDownButton();
}

void TSkComboBox::EditWndProc(TMessage& Message) {
    if (Message.Msg == WM_MOUSEMOVE && HandleAllocated()) {
        // The pointer over the inner edit is over the combo box: its tracking hears of it.
        POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        // The coordinates are relative to the inner edit and must be turned into the combo's: with
        // the edit at (3,3), (10,5) becomes (13,8). The signed macros keep coordinates right that
        // are negative while the mouse is captured.
        MapWindowPoints(EditHandle(), Handle(), &p, 1);
        Perform(WM_MOUSEMOVE, Message.WParam, MAKELPARAM(p.x, p.y));
        // The edit still gets the message itself, without which selecting text with the mouse
        // would not work.
        DefEditHandler(Message);
        return;
    }
    TCustomComboBox::EditWndProc(Message);
}

void TSkComboBox::CMEnter(TMessage& Message) {
    TCustomComboBox::CMEnter(Message);
    FMouseInControl = true;
    InvalidateFrame();
}

void TSkComboBox::CMExit(TMessage& Message) {
    TCustomComboBox::CMExit(Message);
    FMouseInControl = false;
    InvalidateFrame();
}

void TSkComboBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_DRAWITEM: DrawItemMessage(Message); return;
    case CN_MEASUREITEM: {
        TCustomComboBox::Dispatch(Message);
        if (!OwnerDrawStyle()) {
            auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
            // An itemID of -1 stands for the selection field, which gets the text height plus two
            // pixels; the items of the list get ItemHeight(). This overrides what the base class
            // put in, for combos that are owner-drawn just through the flag added in CreateParams.
            m->itemHeight = UINT(int(m->itemID) == -1 ? GetFontTextHeight(this, Font()) + 2 : ItemHeight());
        }
        return;
    }
    case WM_PAINT:
        TCustomComboBox::Dispatch(Message);
        // Has to follow the inherited painting, which would otherwise draw the system's border and
        // button over the frame.
        PaintFrame();
        return;
    case WM_NCCALCSIZE: Message.Result = 0; return;   // no non-client area
    case WM_SETFONT:
        TCustomComboBox::Dispatch(Message);
        // Posted, because the window cannot be destroyed and made again while it is still handling
        // WM_SETFONT.
        if (!FFontChanging && !OwnerDrawStyle() && HandleAllocated()) PostMessageW(Handle(), CM_SKFONTCHANGED, 0, 0);
        return;
    case CM_SKFONTCHANGED:
        if (!FFontChanging && !OwnerDrawStyle()) {
            // The new window gets a WM_SETFONT of its own inside RecreateWnd. Without the flag
            // that would post another CM_SKFONTCHANGED and the window would be recreated without
            // end.
            FFontChanging = true;
            // Recreating the window makes the system ask for the item heights again, now with the
            // new font. An open list is left alone.
            if (!DroppedDown()) RecreateWnd();
            FFontChanging = false;
        }
        return;
    case CM_SKFREETIMER:
        // The flag is false if the pointer came back after the message was posted; then the timer
        // is in use again and must stay.
        if (FMouseTimerDoomed) FreeMouseTimer();
        return;
    case WM_SKINCHANGED:
        DefaultHandler(Message);
        InvalidateFrame();
        return;
    default: break;
    }
    TCustomComboBox::Dispatch(Message);
}

} // namespace skins
