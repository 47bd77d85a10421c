// vcl/StdCtrls.cpp: labels, buttons, check boxes, radio buttons, group boxes.
#include "vcl/StdCtrls.h"
#include "vcl/Forms.h"

#include <QScopedValueRollback>
#include <algorithm>

namespace vcl {

namespace {
std::u16string Wide(const String& s) { return s.toStdU16String(); }

// Text of a label measured or drawn on DC with the label's font.
void DrawLabelText(HDC DC, HFONT Font, const String& Text, RECT& R, UINT Flags) {
    // The previous font is selected back at the end, so the label's font is not left selected in a
    // DC that the caller goes on using or deletes.
    HGDIOBJ old = SelectObject(DC, Font);
    // An empty caption is measured as one space, which gives an empty label the height of a line
    // instead of none. When drawing, the empty text is used as it is.
    const std::u16string text = Wide(Text.isEmpty() && (Flags & DT_CALCRECT) ? String(u" "_qs) : Text);
    DrawTextW(DC, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &R, Flags);
    SelectObject(DC, old);
}
} // namespace

// The first single '&' decides and later ones are not looked at. A doubled '&&' stands for a plain
// ampersand and is skipped as a pair: in "Save && &Exit" the loop passes the pair and finds E,
// which matches 'e' or 'E'. A lone '&' at the very end has nothing after it and gives false.
bool IsAccel(WORD Key, const String& Caption) {
    for (qsizetype i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != u'&') continue;
        if (Caption[i + 1] == u'&') { ++i; continue; }
        return Caption[i + 1].toUpper() == QChar(Key).toUpper();
    }
    return false;
}

// ---- TCustomLabel ----

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    // csOpaque goes with the filled background in Paint. SetTransparent removes or restores it
    // together with FTransparent, so the two must be changed in one place.
    SetControlStyle(ControlStyle() + TControlStyle{csOpaque, csReplicatable});
    SetBounds(Left(), Top(), 65, 17);
    SetAutoSize(true);
}

// These flags serve both measuring and drawing, so the size found by CanAutoSize fits what Paint
// draws. The two tables are indexed by the enum values and must follow their order. With word wrap
// on, the ellipsis setting has no effect.
UINT TCustomLabel::DrawTextFlags() const {
    static constexpr UINT Align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    UINT flags = DT_EXPANDTABS | Align[FAlignment];
    if (FWordWrap) flags |= DT_WORDBREAK;
    if (!FShowAccelChar) flags |= DT_NOPREFIX;
    if (!FWordWrap) {
        static constexpr UINT Ellipsis[] = {0, DT_PATH_ELLIPSIS, DT_END_ELLIPSIS, DT_WORD_ELLIPSIS};
        flags |= Ellipsis[FEllipsisPosition];
    }
    return flags;
}

// Measures on a memory DC, so no window or parent is needed. Without word wrap the rectangle
// starts 0x7fff wide, far more than a usual caption needs, and its measured width becomes the new
// width.
bool TCustomLabel::CanAutoSize(int& NewWidth, int& NewHeight) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Word-wrapped labels keep their width and grow downwards.
    RECT r{0, 0, FWordWrap ? NewWidth : 0x7fff, 0};
    // The ellipsis flags are masked out because the size wanted is that of the whole caption, not
    // of a shortened one.
    DrawLabelText(dc, Font()->Handle(), Caption(), r, (DrawTextFlags() | DT_CALCRECT) & ~UINT(DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS));
    DeleteDC(dc);
    if (!FWordWrap) NewWidth = r.right;
    NewHeight = r.bottom;
    return true;
}

void TCustomLabel::Paint() {
    TCanvas* canvas = Canvas();
    TRect client = ClientRect();
    if (!FTransparent) {
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(client);
    }
    HDC dc = canvas->Handle();
    // The background has been filled above, or is meant to show through, so the text must not
    // paint a box of its own.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
    RECT r{client.Left, client.Top, client.Right, client.Bottom};
    const UINT flags = DrawTextFlags();
    // The text is measured on a copy, because DT_CALCRECT overwrites the rectangle and r must keep
    // the client's width for the alignment. With a client 40 high and text 16 high, the top moves
    // down by 24 for tlBottom and by 12 for the centre.
    if (FLayout != tlTop) {
        RECT calc = r;
        DrawLabelText(dc, Font()->Handle(), Caption(), calc, flags | DT_CALCRECT);
        const int h = calc.bottom - calc.top;
        r.top += FLayout == tlBottom ? (client.Height() - h) : (client.Height() - h) / 2;
    }
    DrawLabelText(dc, Font()->Handle(), Caption(), r, flags);
}

void TCustomLabel::AdjustBounds() {
    if (AutoSize()) AdjustSize();
}

// For changes that alter the measured size: caption, font, word wrap and accelerator display.
// Alignment, layout and ellipsis do not change what CanAutoSize finds, so their setters just
// repaint.
void TCustomLabel::TextLayoutChanged() {
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetAlignment(TAlignment Value) {
    if (FAlignment != Value) { FAlignment = Value; Invalidate(); }
}
void TCustomLabel::SetLayout(TTextLayout Value) {
    if (FLayout != Value) { FLayout = Value; Invalidate(); }
}
void TCustomLabel::SetWordWrap(bool Value) {
    if (FWordWrap != Value) { FWordWrap = Value; TextLayoutChanged(); }
}
void TCustomLabel::SetShowAccelChar(bool Value) {
    if (FShowAccelChar != Value) { FShowAccelChar = Value; TextLayoutChanged(); }
}
void TCustomLabel::SetEllipsisPosition(TEllipsisPosition Value) {
    if (FEllipsisPosition != Value) { FEllipsisPosition = Value; Invalidate(); }
}
void TCustomLabel::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    // The style flag follows the field, since Paint stops filling the background once the label is
    // transparent.
    SetControlStyle(Value ? ControlStyle() - TControlStyle{csOpaque} : ControlStyle() + TControlStyle{csOpaque});
    Invalidate();
}

// The label does not own the control it names. It registers for a free notification so that
// Notification can clear the pointer when that control goes away first, and it cancels the
// registration with the previous control.
void TCustomLabel::SetFocusControl(TWinControl* Value) {
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (Value) Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, rtl::TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

// CM_DIALOGCHAR ends here whether or not the character matched; Message.Result tells the sender
// which it was.
void TCustomLabel::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_DIALOGCHAR) {
        CMDialogChar(MessageAs<TCMDialogChar>(Message));
        return;
    }
    TGraphicControl::Dispatch(Message);
}

void TCustomLabel::CMTextChanged(TMessage& Message) {
    (void)Message;
    TextLayoutChanged();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
    TGraphicControl::CMFontChanged(Message);
    TextLayoutChanged();
}

void TCustomLabel::CMDialogChar(TCMDialogChar& Message) {
    // The accelerator of the caption moves the focus to the control the label names.
    if (FFocusControl && Enabled() && FShowAccelChar && IsAccel(Message.CharCode(), Caption()) &&
        FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        Message.Result = 1;
    }
}

// ---- TButtonControl ----

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
    // This set has no csClickEvents, unlike that of the edit or the group box: a button's click
    // arrives as BN_CLICKED through CNCommand.
    SetControlStyle(TControlStyle{csSetCaption, csDoubleClicks});
}

// Bases the window on the system's BUTTON class. Derived classes call this first and then add the
// BS_ style that picks the kind of button.
void TButtonControl::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, u"BUTTON"_qs);
}

// CN_COMMAND is the WM_COMMAND that the parent received from this button, sent back to the
// control. It stops here, and each kind of button gives it a meaning in its own CNCommand.
void TButtonControl::Dispatch(TMessage& Message) {
    if (Message.Msg == CN_COMMAND) {
        CNCommand(MessageAs<TWMCommand>(Message));
        return;
    }
    TWinControl::Dispatch(Message);
}

// ---- TButton ----

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
    SetBounds(Left(), Top(), 75, 25);
    SetTabStop(true);
}

void TButton::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    Params.Style |= (FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP;
}

void TButton::SetDefault(bool Value) {
    if (FDefault == Value) return;
    FDefault = Value;
    // Before the window exists the field is enough, as CreateParams reads it. An existing window
    // is switched by message, which avoids making a new one.
    if (HandleAllocated()) SetButtonStyle(Value);
}

void TButton::SetButtonStyle(bool ADefault) {
    const LONG style = ADefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    // Only the button type bits are compared; the style word also holds flags such as WS_TABSTOP.
    // When the type is already right no message is sent, and so nothing is redrawn.
    if ((GetWindowLongW(WindowHandle(), GWL_STYLE) & BS_TYPEMASK) != style)
        SendMessageW(WindowHandle(), BM_SETSTYLE, WPARAM(style), TRUE);
}

// The form's result is set before the inherited Click runs, so a handler that sets another result
// on the form has the last word.
void TButton::Click() {
    // The form closes a modal loop on the result; the handler still runs.
    if (TCustomForm* form = GetParentForm(this); form && FModalResult != mrNone) form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

void TButton::CNCommand(TWMCommand& Message) {
    if (Message.NotifyCode() == BN_CLICKED) Click();
}

// GetKeyState returns a negative number while a key is down, so the test for >= 0 leaves out
// Alt+Enter and Alt+Escape. A button that cannot take the focus lets the key go on to the
// inherited handling.
void TButton::CMDialogKey(TCMDialogKey& Message) {
    const WORD key = Message.CharCode();
    if (((key == VK_RETURN && FDefault) || (key == VK_ESCAPE && FCancel)) && GetKeyState(VK_MENU) >= 0 &&
        CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    TButtonControl::CMDialogKey(Message);
}

// ---- TCustomCheckBox ----

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    SetBounds(Left(), Top(), 97, 17);
    SetTabStop(true);
}

void TCustomCheckBox::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    // Not an automatic box: the control owns the state and tells the window.
    Params.Style |= BS_3STATE | WS_TABSTOP;
    if (FAlignment == taLeftJustify) Params.Style |= BS_LEFTTEXT;
}

// A new window starts unchecked, so the kept state is sent to it. FState goes out as a plain
// number, which ties the order of the enum to BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE.
void TCustomCheckBox::CreateWnd() {
    TButtonControl::CreateWnd();
    SendMessageW(WindowHandle(), BM_SETCHECK, WPARAM(FState), 0);
}

void TCustomCheckBox::SetAlignment(TLeftRight Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    RecreateWnd();
}

// Code and user both end up here, so a change made in code also raises Click unless clicks are
// disabled or the component is loading. The field and the window are updated first, so the handler
// sees the new state. Setting the same state again raises nothing.
void TCustomCheckBox::SetState(TCheckBoxState Value) {
    if (FState == Value) return;
    FState = Value;
    if (HandleAllocated()) SendMessageW(WindowHandle(), BM_SETCHECK, WPARAM(FState), 0);
    if (!ClicksDisabled() && !ComponentState().Contains(rtl::csLoading)) Click();
}

// With grayed allowed the cycle is unchecked, grayed, checked and back to unchecked. Without it
// the box goes between unchecked and checked, and a box grayed from code goes to checked.
void TCustomCheckBox::Toggle() {
    switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

// Click is not called here, because Toggle reaches it through SetState. Calling it as well would
// run the handler twice for one press.
void TCustomCheckBox::CNCommand(TWMCommand& Message) {
    if (Message.NotifyCode() == BN_CLICKED) Toggle();
}

// ---- TRadioButton ----

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    SetBounds(Left(), Top(), 113, 17);
}

// BS_RADIOBUTTON is the plain kind, not the automatic one: the window does not check itself or
// clear its neighbours, and SetChecked does both.
void TRadioButton::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    Params.Style |= BS_RADIOBUTTON;
}

void TRadioButton::CreateWnd() {
    TButtonControl::CreateWnd();
    SendMessageW(WindowHandle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The buttons with the same parent form one group, and checking one clears the others. Clearing a
// button ends early, without touching siblings or raising Click, which also keeps the nested
// SetChecked(false) calls from going any further.
void TRadioButton::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    // The tab stop follows the check, so Tab enters the group at the chosen button and not at each
    // button in turn.
    SetTabStop(Value);
    if (HandleAllocated()) SendMessageW(WindowHandle(), BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!Value) return;
    if (TWinControl* parent = Parent()) {
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i)); sibling && sibling != this)
                sibling->SetChecked(false);
    }
    // Click comes last, when the siblings are already off, so a handler that reads the group sees
    // the new choice.
    if (!ClicksDisabled() && !ComponentState().Contains(rtl::csLoading)) Click();
}

// Pressing a button that is already checked changes nothing and raises no Click, since SetChecked
// returns at once.
void TRadioButton::CNCommand(TWMCommand& Message) {
    if (Message.NotifyCode() == BN_CLICKED) SetChecked(true);
}

// ---- TCustomGroupBox ----

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                                  csReplicatable, csParentBackground});
    SetBounds(Left(), Top(), 185, 105);
}

void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    // Room for the caption on the frame, and for the frame itself. Before the window exists (a group box
    // sized before it has a parent) the caption is measured on the screen, not by making the window.
    if (HandleAllocated()) {
        // The canvas gets the control's font before the measurement, as the text height depends on
        // it. The height of "0" stands for a line, so the room at the top is the same for each
        // caption.
        Canvas()->Font()->Assign(Font());
        Rect.Top += Canvas()->TextHeight(u"0"_qs);
    } else if (HDC dc = GetDC(nullptr)) {
        const HGDIOBJ old = SelectObject(dc, Font()->Handle());
        SIZE size{};
        GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(u"0"), 1, &size);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        Rect.Top += size.cy;
    }
    Rect.Left += 1; Rect.Right -= 1; Rect.Bottom -= 1;
    // A box too small for its frame gives an empty area, not a negative one. With a width of 1,
    // Left becomes 1 and Right 0, and Right is then set to 1.
    if (Rect.Right < Rect.Left) Rect.Right = Rect.Left;
    if (Rect.Bottom < Rect.Top) Rect.Bottom = Rect.Top;
}

void TCustomGroupBox::Paint() {
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    const int h = canvas->TextHeight(u"0"_qs);
    TRect r = ClientRect();
    // The frame starts half a text line down, so its top edge runs through the middle of the
    // caption. With text 16 high it starts at 8.
    r.Top += h / 2;
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
    canvas->Pen()->SetColor(clBtnShadow);
    // With a clear brush the two rectangles draw outlines only. The light one is shifted by a
    // pixel against the dark one, which gives an etched line; a solid brush would let the second
    // cover the first.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(r.Left, r.Top, r.Right - 1, r.Bottom - 1);
    canvas->Pen()->SetColor(clBtnHighlight);
    canvas->Rectangle(r.Left + 1, r.Top + 1, r.Right, r.Bottom);
    if (!Caption().isEmpty()) {
        // Back to a solid brush, so the caption is drawn on a filled background and the frame's
        // line does not run through the text.
        canvas->Brush()->SetStyle(bsSolid);
        canvas->TextOut(8, 0, Caption());
    }
}

// A matched accelerator stops here, while a changed caption is handled and still passed to the
// inherited Dispatch.
void TCustomGroupBox::Dispatch(TMessage& Message) {
    // The caption's accelerator moves to the first control inside.
    if (Message.Msg == CM_DIALOGCHAR && IsAccel(WORD(Message.WParam), Caption()) && CanFocus()) {
        SelectFirst();
        Message.Result = 1;
        return;
    }
    if (Message.Msg == CM_TEXTCHANGED) {
        Realign();
        Invalidate();
    }
    TCustomControl::Dispatch(Message);
}

// ---- TCustomEdit ----

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetControlStyle(TControlStyle{csClickEvents, csSetCaption, csDoubleClicks});
    SetBounds(Left(), Top(), 121, 21);
    SetTabStop(true);
    // The edit keeps the window colour and does not follow its parent's.
    SetParentColor(false);
    SetColor(clWindow);
    SetAutoSize(true);
}

// Only the height is fitted; the width stays as given. With text 13 high and a border of 1, the
// result is 13 + 8 = 21 with the 3-D frame and 13 + 6 = 19 without. The old font goes back into
// the DC before the DC is deleted.
bool TCustomEdit::CanAutoSize(int& NewWidth, int& NewHeight) {
    (void)NewWidth;
    HDC dc = CreateCompatibleDC(nullptr);
    TEXTMETRICW font{};
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    GetTextMetricsW(dc, &font);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Room for the frame and the margins above and below the text, a bit more with the 3-D frame.
    NewHeight = font.tmHeight + GetSystemMetrics(SM_CYBORDER) * (Ctl3D() ? 8 : 6);
    return true;
}

void TCustomEdit::CMFontChanged(TMessage& Message) {
    TWinControl::CMFontChanged(Message);
    // A new font changes the height that CanAutoSize finds. TCustomMemo turns AutoSize off and so
    // keeps its size.
    if (AutoSize()) AdjustSize();
}

// Whether the window is multi-line is read from its style, because this class has no field for it
// and TCustomMemo adds the flag later. A memo is therefore left with its caret where it was.
void TCustomEdit::CMEnter(TMessage& Message) {
    // A click places the caret where it lands instead.
    if (FAutoSelect && HandleAllocated() && !ControlState().Contains(csLButtonDown) &&
        !(GetWindowLongW(WindowHandle(), GWL_STYLE) & ES_MULTILINE))
        SelectAll();
    TWinControl::CMEnter(Message);
}

// This goes through Handle(), not WindowHandle(). Setters that may run before there is a window
// check HandleAllocated and just keep the value in a field for CreateParams or CreateWnd.
LRESULT TCustomEdit::Send(UINT Msg, WPARAM WParam, LPARAM LParam) {
    return SendMessageW(Handle(), Msg, WParam, LParam);
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, u"EDIT"_qs);
    // Both tables are indexed by the enum values, so their order must match the enums. These
    // styles are fixed when the window is made, which is why the alignment and case setters
    // recreate it.
    static constexpr DWORD Align[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
    static constexpr DWORD Case[] = {0, ES_UPPERCASE, ES_LOWERCASE};
    Params.Style |= ES_AUTOHSCROLL | WS_TABSTOP | Align[FAlignment] | Case[FCharCase];
    if (FReadOnly) Params.Style |= ES_READONLY;
    if (FNumbersOnly) Params.Style |= ES_NUMBER;
    if (FPasswordChar != 0) Params.Style |= ES_PASSWORD;
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::CreateWnd() {
    // While this flag is set, Dispatch drops EN_CHANGE, so text set during creation does not count
    // as a change by the user. The catch clears it too; otherwise a failed creation would silence
    // OnChange for good.
    FCreating = true;
    try {
        TWinControl::CreateWnd();
    } catch (...) {
        FCreating = false;
        throw;
    }
    FCreating = false;
    // A new window knows none of these settings, so they are sent again. A limit of 0 means the
    // largest the window allows. The modified flag goes last, so nothing sent before can disturb
    // it.
    Send(EM_LIMITTEXT, WPARAM(FMaxLength));
    Send(EM_SETPASSWORDCHAR, WPARAM(FPasswordChar));
    Send(EM_SETMODIFY, FModified);
}

// Must come before the inherited call: Modified() asks the window while it exists, and afterwards
// could give back only the older field. CreateWnd sends the value to the next window.
void TCustomEdit::DestroyWnd() {
    // What the window knew survives a new window.
    FModified = Modified();
    TWinControl::DestroyWnd();
}

void TCustomEdit::Dispatch(TMessage& Message) {
    if (Message.Msg == CN_COMMAND) {
        if (HIWORD(Message.WParam) == EN_CHANGE && !FCreating) Change();
        return;
    }
    // The inherited handling runs first, so the edit has painted itself before the hint is drawn
    // on top of it.
    TWinControl::Dispatch(Message);
    switch (Message.Msg) {
    case WM_PAINT:
        // A DC in WParam means the caller wants the picture there, so the hint goes to the same
        // place. Otherwise the paint is already finished, and the window is drawn on through a DC
        // of its own, which must be released.
        if (HDC given = HDC(Message.WParam)) PaintTextHint(given);
        else if (HandleAllocated()) {
            HDC dc = GetDC(WindowHandle());
            PaintTextHint(dc);
            ReleaseDC(WindowHandle(), dc);
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The hint depends on the focus, so the edit is repainted when the focus comes or goes.
        // Without a hint there is nothing to change.
        if (!FTextHint.isEmpty()) Invalidate();
        break;
    }
}

void TCustomEdit::PaintTextHint(HDC DC) {
    // The hint stands in the empty box until it gets the focus.
    if (FTextHint.isEmpty() || GetWindowTextLengthW(WindowHandle()) != 0 || Focused()) return;
    static constexpr UINT Align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    HGDIOBJ old = SelectObject(DC, Font()->Handle());
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, ColorToRGB(clGrayText));
    // Leaves 2 pixels free at the left and right, so the hint does not touch the edge.
    RECT r{2, 0, ClientWidth() - 2, ClientHeight()};
    const std::u16string text = FTextHint.toStdU16String();
    DrawTextW(DC, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &r,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | Align[FAlignment]);
    SelectObject(DC, old);
}

// While the component is loading, Changed() still runs but OnChange is not raised.
void TCustomEdit::Change() {
    Changed();
    if (!ComponentState().Contains(rtl::csLoading)) OnChange(this);
}

// The positions come back through the two pointers in full; the message's own return value packs
// them into 16 bits each and would not do for long texts.
void TCustomEdit::GetSel(int& Start, int& End) {
    DWORD start = 0, end = 0;
    Send(EM_GETSEL, WPARAM(&start), LPARAM(&end));
    Start = int(start);
    End = int(end);
}

int TCustomEdit::SelStart() {
    int start, end;
    GetSel(start, end);
    return start;
}

// Start and end are equal, so the caret moves there and any selection is dropped.
void TCustomEdit::SetSelStart(int Value) { Send(EM_SETSEL, WPARAM(Value), LPARAM(Value)); }

int TCustomEdit::SelLength() {
    int start, end;
    GetSel(start, end);
    return end - start;
}

// Keeps the start and moves the end: with a start of 3, a length of 4 selects 3 to 7. The caret is
// then scrolled into view, which EM_SETSEL does not do by itself.
void TCustomEdit::SetSelLength(int Value) {
    int start, end;
    GetSel(start, end);
    Send(EM_SETSEL, WPARAM(start), LPARAM(start + Value));
    Send(EM_SCROLLCARET);
}

String TCustomEdit::SelText() {
    int start, end;
    GetSel(start, end);
    return Text().mid(start, end - start);
}

// With nothing selected the text is inserted at the caret. The 0 means the replacement cannot be
// undone by the user.
void TCustomEdit::SetSelText(const String& Value) {
    const std::u16string text = Value.toStdU16String();
    Send(EM_REPLACESEL, 0, LPARAM(text.c_str()));
}

// An end of -1 stands for the end of the text, whatever its length.
void TCustomEdit::SelectAll() { Send(EM_SETSEL, 0, LPARAM(-1)); }

// Negative values become 0, which EM_LIMITTEXT takes as the largest limit. CreateWnd sends the
// kept value to a new window.
void TCustomEdit::SetMaxLength(int Value) {
    if (Value < 0) Value = 0;
    FMaxLength = Value;
    if (HandleAllocated()) Send(EM_LIMITTEXT, WPARAM(Value));
}

void TCustomEdit::SetPasswordChar(rtl::Char Value) {
    if (FPasswordChar == Value) return;
    FPasswordChar = Value;
    if (HandleAllocated()) {
        // Text already on screen is repainted so that it shows, or stops showing, the password
        // character.
        Send(EM_SETPASSWORDCHAR, WPARAM(Value));
        Invalidate();
    }
}

void TCustomEdit::SetReadOnly(bool Value) {
    if (FReadOnly == Value) return;
    FReadOnly = Value;
    if (HandleAllocated()) Send(EM_SETREADONLY, Value);
}

// There is no message used here for ES_NUMBER, so an existing window is made anew with the style
// from CreateParams. Read-only and the password character can be changed in place.
void TCustomEdit::SetNumbersOnly(bool Value) {
    if (FNumbersOnly == Value) return;
    FNumbersOnly = Value;
    if (HandleAllocated()) RecreateWnd();
}

// The styles affect characters as they are typed, so existing text is converted here. Going back
// to normal case leaves the text as it stands.
void TCustomEdit::SetCharCase(TEditCharCase Value) {
    if (FCharCase == Value) return;
    FCharCase = Value;
    // The text already there takes the case too.
    if (Value == ecUpperCase) SetText(Text().toUpper());
    else if (Value == ecLowerCase) SetText(Text().toLower());
    if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    if (HandleAllocated()) RecreateWnd();
}

// While there is a window it holds the true flag, because typing sets it there. The field speaks
// only for the time without a window.
bool TCustomEdit::Modified() {
    if (HandleAllocated()) return Send(EM_GETMODIFY) != 0;
    return FModified;
}

void TCustomEdit::SetTextHint(const String& Value) {
    if (FTextHint == Value) return;
    FTextHint = Value;
    if (HandleAllocated()) Invalidate();
}

void TCustomEdit::SetModified(bool Value) {
    FModified = Value;
    if (HandleAllocated()) Send(EM_SETMODIFY, Value);
}


// ---- TCustomMemo ----

namespace {

// The lines of a memo's window: EM_ messages on the window while it exists, the control's text before.
class TMemoStrings : public rtl::TStrings {
public:
    explicit TMemoStrings(TCustomMemo* Memo) : FMemo(Memo) {}

    int Count() const override {
        if (!FMemo->HandleAllocated()) {
            rtl::TStringList lines;
            LoadTextLines(lines);
            return lines.Count();
        }
        // An edit window reports at least one line. For "a" CR LF "b" CR LF it reports 3, the last
        // one empty, so the count is 2; an empty memo reports 1 and the count is 0. With word wrap
        // on, the window counts lines as they are wrapped.
        int n = int(Send(EM_GETLINECOUNT));
        // A text that ends in a line break has an empty last line that is not a line of the list.
        if (n > 0 && Send(EM_LINELENGTH, WPARAM(Send(EM_LINEINDEX, WPARAM(n - 1)))) == 0) --n;
        return n;
    }

    void Insert(int Index, const String& S) override { InsertLines(Index, S, 1); }

    void AddStrings(rtl::TStrings* Strings) override {
        // One replacement for the whole block: adding many lines stays linear in their length.
        if (!Strings || Strings->Count() == 0) return;
        const int n = Strings->Count();
        String block;
        qsizetype size = 0;
        // Two extra units per line leave room for its line break, so the block is built without
        // growing. Breaks are put between the lines and not after the last, because InsertLines
        // adds the one at the edge.
        for (int i = 0; i < n; ++i) size += Strings->Strings(i).size() + 2;
        block.reserve(size);
        for (int i = 0; i < n; ++i) {
            if (i > 0) block += u"\r\n"_qs;
            block += Strings->Strings(i);
        }
        InsertLines(Count(), block, n);
    }

    void Delete(int Index) override {
        CheckIndex(Index, Count() - 1);
        if (!FMemo->HandleAllocated()) {
            rtl::TStringList lines;
            LoadTextLines(lines);
            lines.Delete(Index);
            FMemo->SetText(lines.Text());
            return;
        }
        const LRESULT start = Send(EM_LINEINDEX, WPARAM(Index));
        LRESULT end = Send(EM_LINEINDEX, WPARAM(Index + 1));
        if (end < 0) end = start + Send(EM_LINELENGTH, WPARAM(start));
        Send(EM_SETSEL, WPARAM(start), LPARAM(end));
        Send(EM_REPLACESEL, 0, LPARAM(u""));
    }

    void Clear() override { FMemo->Clear(); }

protected:
    String Get(int Index) const override {
        if (!FMemo->HandleAllocated()) {
            rtl::TStringList lines;
            LoadTextLines(lines);
            CheckIndex(Index, lines.Count() - 1);
            return lines.Strings(Index);
        }
        CheckIndex(Index, int(Send(EM_GETLINECOUNT)) - 1);
        // EM_LINELENGTH takes a character position, not a line number, so the line's first
        // position is looked up first.
        const LRESULT length = Send(EM_LINELENGTH, WPARAM(Send(EM_LINEINDEX, WPARAM(Index))));
        if (length <= 0) return String();
        // EM_GETLINE reads the buffer size from the buffer's first unit.
        std::u16string buffer(size_t(std::max<LRESULT>(length, 1)), u'\0');
        buffer[0] = char16_t(std::min<LRESULT>(length, 0xFFFF));
        if (length > 0xFFFF) {
            // Longer than the size word can say: cut from the whole text instead.
            const String text = FMemo->Text();
            return text.mid(int(Send(EM_LINEINDEX, WPARAM(Index))), int(length));
        }
        // EM_GETLINE does not write a closing zero, so the returned count decides how much of the
        // buffer is text.
        const LRESULT got = Send(EM_GETLINE, WPARAM(Index), LPARAM(buffer.data()));
        return String::fromUtf16(buffer.data(), qsizetype(got));
    }

    void Put(int Index, const String& S) override {
        CheckIndex(Index, Count() - 1);
        if (!FMemo->HandleAllocated()) {
            rtl::TStringList lines;
            LoadTextLines(lines);
            lines.SetStrings(Index, S);
            FMemo->SetText(lines.Text());
            return;
        }
        // Selects the text of the line without its line break, so the replacement leaves the
        // number of breaks alone unless S brings its own.
        const LRESULT start = Send(EM_LINEINDEX, WPARAM(Index));
        Send(EM_SETSEL, WPARAM(start), LPARAM(start + Send(EM_LINELENGTH, WPARAM(start))));
        const std::u16string text = S.toStdU16String();
        Send(EM_REPLACESEL, 0, LPARAM(text.c_str()));
    }

    String GetTextStr() const override { return FMemo->Text(); }

    void SetTextStr(const String& Value) override {
        // Setting equal text would still raise a change through WM_SETTEXT and lose the caret
        // position, so it is skipped.
        if (Value == FMemo->Text()) return;
        FMemo->SetText(Value);
    }

    // Turning redraw back on does not paint what was missed, hence the Refresh. Without a window
    // there is nothing to hold back.
    void SetUpdateState(bool Updating) override {
        if (!FMemo->HandleAllocated()) return;
        Send(WM_SETREDRAW, Updating ? FALSE : TRUE);
        if (!Updating) FMemo->Refresh();
    }

private:
    LRESULT Send(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0) const {
        return SendMessageW(FMemo->WindowHandle(), Msg, WParam, LParam);
    }
    // Last is the highest index allowed, not a count. For an empty list it is -1, and each index
    // fails.
    static void CheckIndex(int Index, int Last) {
        if (Index < 0 || Index > Last) Error("List index out of bounds (%d)", Index);
    }
    void LoadTextLines(rtl::TStringList& Lines) const { Lines.SetText(FMemo->Text()); }

    // Inserts Lines (Count lines joined by CR LF) before line Index; Index may be the count.
    void InsertLines(int Index, const String& Lines, int Count) {
        (void)Count;
        CheckIndex(Index, this->Count());
        if (!FMemo->HandleAllocated()) {
            String text = FMemo->Text();
            rtl::TStringList lines;
            lines.SetText(text);
            // The block goes in as one entry. Its inner line breaks become real line ends when
            // Text() joins the list again.
            lines.Insert(Index, Lines);
            FMemo->SetText(lines.Text());
            return;
        }
        // Finds where the new text goes and on which side its line break belongs. For "a", index 1
        // has no line yet: the text goes in at position 1 as CR LF "b". For "a" CR LF the window
        // has an empty line at position 3, so "b" CR LF goes there. An empty memo takes the same
        // path at position 0.
        LRESULT start = Send(EM_LINEINDEX, WPARAM(Index));
        String insert;
        if (start >= 0) {
            insert = Lines + u"\r\n"_qs;
        } else {
            // After the last line, which has no line break yet.
            start = Send(EM_LINEINDEX, WPARAM(Index - 1));
            start += Send(EM_LINELENGTH, WPARAM(start));
            insert = u"\r\n"_qs + Lines;
        }
        Send(EM_SETSEL, WPARAM(start), LPARAM(start));
        const std::u16string text = insert.toStdU16String();
        Send(EM_REPLACESEL, 0, LPARAM(text.c_str()));
    }

    // The memo owns this object through FLines, so the pointer back is not owned and outlives its
    // use here.
    TCustomMemo* FMemo;
};

} // namespace

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(std::make_unique<TMemoStrings>(this)) {
    // TCustomEdit turns AutoSize on, which would pull the memo down to the height of one line.
    SetAutoSize(false);
    SetBounds(Left(), Top(), 185, 89);
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    static constexpr DWORD Bars[] = {0, WS_HSCROLL, WS_VSCROLL, WS_HSCROLL | WS_VSCROLL};
    // TCustomEdit sets ES_AUTOHSCROLL for each edit, but in a multi-line window it switches
    // wrapping off. It is therefore removed and put back only when word wrap is off.
    Params.Style &= ~DWORD(ES_AUTOHSCROLL);
    Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL | Bars[int(FScrollBars)];
    if (!FWordWrap) Params.Style |= ES_AUTOHSCROLL;
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value) return;
    FScrollBars = Value;
    RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    RecreateWnd();
}

TPoint TCustomMemo::CaretPos() {
    if (!HandleAllocated()) return TPoint(0, 0);
    DWORD start = 0, end = 0;
    SendMessageW(WindowHandle(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
    const int line = int(SendMessageW(WindowHandle(), EM_LINEFROMCHAR, WPARAM(end), 0));
    return TPoint(int(end) - int(SendMessageW(WindowHandle(), EM_LINEINDEX, WPARAM(line), 0)), line);
}

void TCustomMemo::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        // The inherited answer is taken first and then corrected. DLGC_WANTTAB follows WantTabs,
        // and without WantReturns the claim to all keys is dropped, so Enter can reach the form's
        // default button.
        TCustomEdit::Dispatch(Message);
        if (FWantTabs) Message.Result |= DLGC_WANTTAB;
        else Message.Result &= ~LRESULT(DLGC_WANTTAB);
        if (!FWantReturns) Message.Result &= ~LRESULT(DLGC_WANTALLKEYS);
        return;
    case WM_SETTEXT:
        // A multi-line window says nothing of a text set as a whole.
        TCustomEdit::Dispatch(Message);
        Change();
        return;
    default: TCustomEdit::Dispatch(Message);
    }
}

// The inherited KeyPress comes first, so a handler sees the key even when the memo then drops it.
// This backs up the WM_GETDLGCODE answer for characters that arrive anyway; a Key of 0 means the
// character is not inserted.
void TCustomMemo::KeyPress(rtl::Char& Key) {
    TCustomEdit::KeyPress(Key);
    if (Key == u'\r' && !FWantReturns) Key = 0;
    if (Key == u'\t' && !FWantTabs) Key = 0;
}

// ---- the items of list boxes and combo boxes ----

namespace detail {

// The list box and combo box messages that do the same job, so one class can serve both. The
// tables below fill the fields by position, so a new field has to go into both at the same place.
struct TItemMessages {
    UINT Add, Insert, Delete, Reset, Count, GetText, GetTextLen, GetData, SetData, InitStorage;
    LRESULT Err;
};

constexpr TItemMessages ListBoxMessages{LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                        LB_GETCOUNT, LB_GETTEXT, LB_GETTEXTLEN, LB_GETITEMDATA,
                                        LB_SETITEMDATA, LB_INITSTORAGE, LB_ERR};
constexpr TItemMessages ComboBoxMessages{CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                                         CB_GETCOUNT, CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_GETITEMDATA,
                                         CB_SETITEMDATA, CB_INITSTORAGE, CB_ERR};

// While the control has a window the items are the window's; before it (and between two windows) they
// are kept here, sorted as the window would sort them.
class TItemStrings : public rtl::TStrings {
public:
    TItemStrings(TWinControl* Control, const TItemMessages& Messages) : FControl(Control), FMsg(Messages) {}

    bool Sorted() const { return FSorted; }
    // Sets how later items are placed and does not move those already there. A caller that wants
    // them in order has to add them again or load them into a sorted window.
    void SetSorted(bool Value) { FSorted = Value; }

    int Count() const override {
        return Windowed() ? int(Send(FMsg.Count)) : FSaved.Count();
    }

    int Add(const String& S) override {
        if (!Windowed()) {
            int at = FSaved.Count();
            // An item that does not come before the last one is simply appended, which keeps
            // adding in order cheap. Otherwise a binary search finds the place after all equal
            // items: adding "c" to A, C, E narrows 0..3 to 2 and gives A, C, c, E.
            if (FSorted && (at == 0 || S.compare(FSaved.Strings(at - 1), Qt::CaseInsensitive) < 0)) {
                int lo = 0, hi = FSaved.Count();
                while (lo < hi) {
                    const int mid = (lo + hi) / 2;
                    if (S.compare(FSaved.Strings(mid), Qt::CaseInsensitive) < 0) hi = mid;
                    else lo = mid + 1;
                }
                at = lo;
            }
            FSaved.Insert(at, S);
            return at;
        }
        const std::u16string text = S.toStdU16String();
        const LRESULT at = Send(FMsg.Add, 0, LPARAM(text.c_str()));
        // The window answers with the new index, or a negative number when it fails, for example
        // when it runs out of room.
        if (at < 0) Error("Failed to insert item (%d)", Count());
        return int(at);
    }

    // Puts the item exactly at Index, even in a sorted list, where it may then stand out of order.
    // An Index equal to the count appends.
    void Insert(int Index, const String& S) override {
        if (Index < 0 || Index > Count()) Error("List index out of bounds (%d)", Index);
        if (!Windowed()) {
            FSaved.Insert(Index, S);
            return;
        }
        const std::u16string text = S.toStdU16String();
        if (Send(FMsg.Insert, WPARAM(Index), LPARAM(text.c_str())) < 0) Error("Failed to insert item (%d)", Index);
    }

    void AddStrings(rtl::TStrings* Strings) override {
        if (!Strings) return;
        const int n = Strings->Count();
        // Tells the window how many items are coming so that it can reserve room once. It adds no
        // items.
        if (Windowed()) Send(FMsg.InitStorage, WPARAM(n), 0);
        if (!FSorted || n < 2 || Count() != 0 || Strings == this) {
            rtl::TStrings::AddStrings(Strings);
            return;
        }
        // Into an empty sorted list, in sorted order (stable, as equal items would go after each
        // other): each then goes last instead of moving all those after its place.
        std::vector<String> texts(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) texts[size_t(i)] = Strings->Strings(i);
        // Positions are sorted rather than the texts themselves, so each text can still be matched
        // with its object in the source list.
        std::vector<int> order(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) order[size_t(i)] = i;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return texts[size_t(a)].compare(texts[size_t(b)], Qt::CaseInsensitive) < 0;
        });
        // EndUpdate has to run on the error path as well, or the window would stay with redrawing
        // switched off.
        BeginUpdate();
        try {
            for (int i : order) AddObject(texts[size_t(i)], Strings->Objects(i));
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
    }

    void Delete(int Index) override {
        CheckIndex(Index);
        if (Windowed()) Send(FMsg.Delete, WPARAM(Index));
        else FSaved.Delete(Index);
    }

    void Clear() override {
        if (Windowed()) Send(FMsg.Reset);
        else FSaved.Clear();
    }

    // The window's items into the saved list, before the window goes.
    void SaveFromWindow() {
        // Get and GetObject read from the window as long as it exists, so this must run before the
        // window is destroyed. Anything left in the saved list is dropped first, to avoid keeping
        // items twice.
        FSaved.Clear();
        const int n = int(Send(FMsg.Count));
        for (int i = 0; i < n; ++i) FSaved.AddObject(Get(i), GetObject(i));
    }
    // The saved items into a new window (which sorts them when it is sorted).
    void LoadIntoWindow() {
        const int n = FSaved.Count();
        if (n == 0) return;
        Send(FMsg.InitStorage, WPARAM(n), 0);
        for (int i = 0; i < n; ++i) {
            const std::u16string text = FSaved.Strings(i).toStdU16String();
            const LRESULT at = FSorted ? Send(FMsg.Add, 0, LPARAM(text.c_str()))
                                       : Send(FMsg.Insert, WPARAM(-1), LPARAM(text.c_str()));
            // The object goes to the index the window returned, because a sorted window chooses
            // the place itself and i may not be it.
            if (at >= 0) Send(FMsg.SetData, WPARAM(at), LPARAM(FSaved.Objects(i)));
        }
        // From here on the window holds the items. A later SaveFromWindow fills the list again.
        FSaved.Clear();
    }

protected:
    String Get(int Index) const override {
        CheckIndex(Index);
        if (!Windowed()) return FSaved.Strings(Index);
        const LRESULT length = Send(FMsg.GetTextLen, WPARAM(Index));
        if (length <= 0) return String();
        // One unit more than the length, because the window also writes a closing zero. A failed
        // read gives a negative count and ends as empty text.
        std::u16string text(size_t(length) + 1, u'\0');
        const LRESULT got = Send(FMsg.GetText, WPARAM(Index), LPARAM(text.data()));
        return String::fromUtf16(text.data(), qsizetype(std::max<LRESULT>(got, 0)));
    }

    TObject* GetObject(int Index) const override {
        CheckIndex(Index);
        if (!Windowed()) return FSaved.Objects(Index);
        const LRESULT data = Send(FMsg.GetData, WPARAM(Index));
        // The object pointer is kept as the item's data. The error value must be caught here, or
        // it would come back as a pointer to nowhere.
        return data == FMsg.Err ? nullptr : reinterpret_cast<TObject*>(data);
    }

    void PutObject(int Index, TObject* AObject) override {
        CheckIndex(Index);
        if (Windowed()) Send(FMsg.SetData, WPARAM(Index), LPARAM(AObject));
        else FSaved.SetObjects(Index, AObject);
    }

    void Put(int Index, const String& S) override {
        // Replacing the chosen item keeps it chosen.
        const int chosen = FControl->HandleAllocated() ? CurrentIndex() : -1;
        rtl::TStrings::Put(Index, S);
        // Without a window chosen is -1, which no valid Index equals, so the window is not asked a
        // second time.
        if (chosen == Index && CurrentIndex() != Index) SetCurrentIndex(Index);
    }

    void SetUpdateState(bool Updating) override {
        if (!Windowed()) return;
        Send(WM_SETREDRAW, Updating ? FALSE : TRUE);
        if (!Updating) FControl->Invalidate();
    }

private:
    bool Windowed() const { return FControl->HandleAllocated(); }
    LRESULT Send(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0) const {
        return SendMessageW(FControl->WindowHandle(), Msg, WParam, LParam);
    }
    void CheckIndex(int Index) const {
        if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
    }
    // The message table tells which kind of control this is. The selection messages are not in the
    // table, and so are picked here.
    bool IsCombo() const { return FMsg.Add == CB_ADDSTRING; }
    int CurrentIndex() const { return int(Send(IsCombo() ? CB_GETCURSEL : LB_GETCURSEL)); }
    void SetCurrentIndex(int Index) const { Send(IsCombo() ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(Index)); }

    TWinControl* FControl;
    TItemMessages FMsg;
    rtl::TStringList FSaved;
    bool FSorted = false;
};

} // namespace detail

// ---- TCustomListControl ----

TCustomListControl::TCustomListControl(TComponent* AOwner, bool Combo)
    : TWinControl(AOwner),
      FItems(std::make_unique<detail::TItemStrings>(this, Combo ? detail::ComboBoxMessages : detail::ListBoxMessages)),
      FCanvas(std::make_unique<TControlCanvas>()) {
    SetControlStyle(TControlStyle{csSetCaption, csDoubleClicks});
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    FCanvas->SetControl(this);
}

TCustomListControl::~TCustomListControl() = default;

rtl::TStrings* TCustomListControl::Items() const { return FItems.get(); }
void TCustomListControl::SetItems(rtl::TStrings* Value) { FItems->Assign(Value); }

// A handler takes over the whole drawing. Without one, the item is filled and its text drawn 2
// pixels from the left, in the colours that OwnerDrawMessage has set on the canvas.
void TCustomListControl::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    FCanvas->FillRect(Rect);
    if (Index >= 0 && Index < FItems->Count()) FCanvas->TextOut(Rect.Left + 2, Rect.Top, FItems->Strings(Index));
}

void TCustomListControl::MeasureItem(int Index, int& Height) {
    if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

// Returns true when the message was an owner-draw one and is finished. The Dispatch of both list
// box and combo box tries this before passing a message on.
bool TCustomListControl::OwnerDrawMessage(TMessage& Message) {
    if (Message.Msg == CN_MEASUREITEM) {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
        int height = FItemHeight;
        // Only styles with variable heights ask for each item; the others share FItemHeight.
        if (VariableItemHeight()) MeasureItem(int(m->itemID), height);
        m->itemHeight = UINT(height);
        Message.Result = 1;
        return true;
    }
    if (Message.Msg != CN_DRAWITEM) return false;
    // The selected look first, then the item (or the empty field), then the focus rectangle.
    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
    const TOwnerDrawState state = OwnerDrawStateOf(d->itemState);
    const TRect rect(d->rcItem.left, d->rcItem.top, d->rcItem.right, d->rcItem.bottom);
    FCanvas->PaintOn(d->hDC, [&] {
        FCanvas->Font()->Assign(Font());
        FCanvas->Brush()->Assign(Brush());
        // An item number of -1 stands for no item, as in an empty list that has the focus. It
        // becomes negative through the cast, and then only the background is filled.
        if (int(d->itemID) >= 0 && state.Contains(odSelected)) {
            FCanvas->Brush()->SetColor(clHighlight);
            FCanvas->Font()->SetColor(clHighlightText);
        }
        if (int(d->itemID) >= 0) DrawItem(int(d->itemID), rect, state);
        else FCanvas->FillRect(rect);
        // DrawFocusRect inverts what is under it, so it has to follow the item's drawing.
        if (state.Contains(odFocused)) DrawFocusRect(d->hDC, &d->rcItem);
    });
    Message.Result = 1;
    return true;
}

// ---- TCustomListBox ----

TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomListControl(AOwner, false) {
    SetBounds(Left(), Top(), 121, 97);
}

int TCustomListBox::Count() const { return FItems->Count(); }

void TCustomListBox::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, u"LISTBOX"_qs);
    // Indexed by the style enum; the last two entries repeat the fixed and variable owner-draw
    // styles. LBS_HASSTRINGS keeps the texts in the window even when it is owner-drawn, which
    // TItemStrings needs to read them back. LBS_NOINTEGRALHEIGHT stops the window from cutting its
    // height to whole items.
    static constexpr DWORD Styles[] = {0, LBS_OWNERDRAWFIXED, LBS_OWNERDRAWVARIABLE, LBS_OWNERDRAWFIXED,
                                       LBS_OWNERDRAWVARIABLE};
    Params.Style |= WS_VSCROLL | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP | Styles[FStyle];
    if (FMultiSelect) Params.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
    if (FSorted) Params.Style |= LBS_SORT;
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd() {
    TWinControl::CreateWnd();
    if (FStyle != lbStandard) Send(LB_SETITEMHEIGHT, 0, MAKELPARAM(FItemHeight, 0));
    // The items must be in before the top index and the selection are restored, since both refer
    // to items by number.
    FItems->LoadIntoWindow();
    Send(LB_SETTOPINDEX, WPARAM(FSavedTop));
    // A multi-select box has a set of chosen items and a caret, and LB_SETCURSEL does not work on
    // it. A single-select box has just its current item.
    if (FMultiSelect) {
        for (int i : FSavedSelection) Send(LB_SETSEL, TRUE, LPARAM(i));
        if (FSavedIndex >= 0) Send(LB_SETCARETINDEX, WPARAM(FSavedIndex), 0);
    } else if (FSavedIndex >= 0) {
        Send(LB_SETCURSEL, WPARAM(FSavedIndex));
    }
    // The saved values have been used and must not be taken for a selection later. Up to
    // DestroyWnd the window is now the one to ask.
    FSavedSelection.clear();
    FSavedIndex = -1;
    FSavedTop = 0;
}

void TCustomListBox::DestroyWnd() {
    // What the window held survives a new window.
    if (HandleAllocated()) {
        // All of this asks the window and so must precede the inherited DestroyWnd. Indexes are
        // enough to keep the selection, because the items are saved in the same order.
        FSavedIndex = ItemIndex();
        FSavedTop = TopIndex();
        FSavedSelection.clear();
        if (FMultiSelect)
            for (int i = 0, n = Count(); i < n; ++i)
                if (Selected(i)) FSavedSelection.push_back(i);
        FItems->SaveFromWindow();
    }
    TWinControl::DestroyWnd();
}

// In a multi-select box this is the item with the caret, which need not be selected.
int TCustomListBox::ItemIndex() {
    if (!HandleAllocated()) return FSavedIndex;
    return int(Send(FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL));
}

// Without a window the index is kept for CreateWnd to apply. Setting it by message raises no
// LBN_SELCHANGE, so a change from code does not run Click.
void TCustomListBox::SetItemIndex(int Value) {
    if (!HandleAllocated()) {
        FSavedIndex = Value;
        return;
    }
    if (ItemIndex() == Value) return;
    if (FMultiSelect) Send(LB_SETCARETINDEX, WPARAM(Value), 0);
    else Send(LB_SETCURSEL, WPARAM(Value));
}

bool TCustomListBox::Selected(int Index) {
    if (Index < 0 || Index >= Count()) throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    if (!HandleAllocated())
        return FMultiSelect ? std::find(FSavedSelection.begin(), FSavedSelection.end(), Index) != FSavedSelection.end()
                            : FSavedIndex == Index;
    if (!FMultiSelect) return int(Send(LB_GETCURSEL)) == Index;
    // LB_GETSEL gives a negative number on an error, so the test is for more than zero and not for
    // non-zero.
    return Send(LB_GETSEL, WPARAM(Index)) > 0;
}

void TCustomListBox::SetSelected(int Index, bool Value) {
    if (Index < 0 || Index >= Count()) throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    // Without a window the choice is recorded in the saved fields, which CreateWnd replays.
    // Deselecting an item that is not selected changes nothing.
    if (!HandleAllocated()) {
        if (!FMultiSelect) {
            if (Value) FSavedIndex = Index;
            else if (FSavedIndex == Index) FSavedIndex = -1;
            return;
        }
        auto it = std::find(FSavedSelection.begin(), FSavedSelection.end(), Index);
        if (Value && it == FSavedSelection.end()) FSavedSelection.push_back(Index);
        if (!Value && it != FSavedSelection.end()) FSavedSelection.erase(it);
        return;
    }
    // LB_SETSEL takes the flag first and the index second, the other way round from most list box
    // messages. In a single-select box, deselecting acts only if Index is the current item.
    if (FMultiSelect) Send(LB_SETSEL, WPARAM(Value), LPARAM(Index));
    else if (Value) Send(LB_SETCURSEL, WPARAM(Index));
    else if (int(Send(LB_GETCURSEL)) == Index) Send(LB_SETCURSEL, WPARAM(-1));
}

// A single-select box has no count and gives -1, with or without a window.
int TCustomListBox::SelCount() {
    if (!HandleAllocated()) return FMultiSelect ? int(FSavedSelection.size()) : -1;
    return FMultiSelect ? int(Send(LB_GETSELCOUNT)) : -1;
}

void TCustomListBox::ClearSelection() {
    if (!HandleAllocated()) {
        FSavedSelection.clear();
        FSavedIndex = -1;
        return;
    }
    // With LB_SETSEL an index of -1 means all items; with LB_SETCURSEL it means none.
    if (FMultiSelect) Send(LB_SETSEL, FALSE, LPARAM(-1));
    else Send(LB_SETCURSEL, WPARAM(-1));
}

void TCustomListBox::SelectAll() {
    if (!FMultiSelect) return;
    if (!HandleAllocated()) {
        FSavedSelection.clear();
        for (int i = 0, n = Count(); i < n; ++i) FSavedSelection.push_back(i);
        return;
    }
    Send(LB_SETSEL, TRUE, LPARAM(-1));
}

void TCustomListBox::DeleteSelected() {
    if (!FMultiSelect) {
        const int i = ItemIndex();
        if (i >= 0) FItems->Delete(i);
        return;
    }
    FItems->BeginUpdate();
    // Goes from the last item to the first, so a deletion does not shift the items still to be
    // looked at. With 1 and 3 selected, removing 3 leaves item 1 where it was.
    for (int i = Count() - 1; i >= 0; --i)
        if (Selected(i)) FItems->Delete(i);
    FItems->EndUpdate();
}

void TCustomListBox::Clear() { FItems->Clear(); }

int TCustomListBox::TopIndex() { return HandleAllocated() ? int(Send(LB_GETTOPINDEX)) : FSavedTop; }

void TCustomListBox::SetTopIndex(int Value) {
    if (HandleAllocated()) Send(LB_SETTOPINDEX, WPARAM(Value));
    else FSavedTop = Value;
}

int TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) {
    const int n = Count();
    TRect client = ClientRect();
    if (client.Contains(Pos)) {
        // Items above the top index are out of view, and the search stops at the first one that
        // starts below the client area, so only visible items are tested.
        for (int i = TopIndex(); i < n; ++i) {
            const TRect r = ItemRect(i);
            if (r.Top > client.Bottom) break;
            if (r.Contains(Pos)) return i;
        }
    }
    // With nothing under the point, Existing decides between -1 and the count, which serves as the
    // place after the last item.
    return Existing ? -1 : n;
}

TRect TCustomListBox::ItemRect(int Index) {
    RECT r{};
    if (Send(LB_GETITEMRECT, WPARAM(Index), LPARAM(&r)) == LB_ERR && Index == Count()) {
        // Just past the last item: where the next one would go.
        if (Index > 0) {
            // Moves the last item's rectangle down by its own height: 32 to 48 becomes 48 to 64.
            // In an empty list there is no item to measure from.
            Send(LB_GETITEMRECT, WPARAM(Index - 1), LPARAM(&r));
            const int h = r.bottom - r.top;
            r.top += h;
            r.bottom += h;
        }
    }
    return TRect(r.left, r.top, r.right, r.bottom);
}

// A standard box gets its row height from the window, which takes it from the font. The
// owner-drawn styles use the height that was set.
int TCustomListBox::ItemHeight() {
    if (HandleAllocated() && FStyle == lbStandard) return int(Send(LB_GETITEMHEIGHT));
    return FItemHeight;
}

void TCustomListBox::SetItemHeight(int Value) {
    if (Value <= 0 || FItemHeight == Value) return;
    FItemHeight = Value;
    RecreateWnd();
}

void TCustomListBox::SetSorted(bool Value) {
    if (FSorted == Value) return;
    FSorted = Value;
    // The flag must be set before the items are added again or loaded into the new window, because
    // both paths read it to decide whether to sort. With a window, RecreateWnd saves the items and
    // the new window sorts them. Switching sorting off keeps the present order.
    FItems->SetSorted(Value);
    if (Value && !HandleAllocated() && FItems->Count() > 1) {
        // Saved items take the order the window would give them.
        rtl::TStringList all;
        all.Assign(FItems.get());
        FItems->Clear();
        for (int i = 0; i < all.Count(); ++i) FItems->AddObject(all.Strings(i), all.Objects(i));
    }
    RecreateWnd();
}

void TCustomListBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_COMMAND:
        switch (HIWORD(Message.WParam)) {
        case LBN_SELCHANGE:
            Changed();
            Click();
            break;
        case LBN_DBLCLK: DblClick(); break;
        default: break;
        }
        return;
    default:
        if (!OwnerDrawMessage(Message)) TWinControl::Dispatch(Message);
    }
}

// ---- TCustomComboBox ----

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TCustomListControl(AOwner, true) {
    SetBounds(Left(), Top(), 145, 23);
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, u"COMBOBOX"_qs);
    // Indexed by the style enum. The last three are drop-down lists without an edit inside, so
    // HookEdit and the typed text concern only the first two.
    static constexpr DWORD Styles[] = {CBS_DROPDOWN, CBS_SIMPLE, CBS_DROPDOWNLIST,
                                       CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                                       CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE};
    Params.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL | WS_TABSTOP | Styles[FStyle];
    if (FSorted) Params.Style |= CBS_SORT;
    static constexpr DWORD Case[] = {0, CBS_UPPERCASE, CBS_LOWERCASE};
    Params.Style |= Case[FCharCase];
}

void TCustomComboBox::CreateWnd() {
    // A copy, so the text to restore does not depend on what creating and filling the window does
    // to FText.
    const String text = FText;
    // Dispatch ignores notifications while this is set, so filling the window and choosing the
    // saved item raise no events. It stays set to the end of the method, and the catch clears it
    // when creation fails.
    FCreating = true;
    try {
        TWinControl::CreateWnd();
    } catch (...) {
        FCreating = false;
        throw;
    }
    if (OwnerDrawn()) {
        // Index -1 sets the height of the selection field and index 0 that of the rows in the
        // list.
        Send(CB_SETITEMHEIGHT, WPARAM(-1), LPARAM(FItemHeight));
        Send(CB_SETITEMHEIGHT, 0, LPARAM(FItemHeight));
    }
    Send(CB_LIMITTEXT, WPARAM(FMaxLength));
    HookEdit();
    FItems->LoadIntoWindow();
    // The items are already loaded, so the saved index points at the right one. With no item
    // chosen, the styles with an edit get back the text that was typed.
    if (FSavedIndex >= 0) Send(CB_SETCURSEL, WPARAM(FSavedIndex));
    else if (FStyle == csDropDown || FStyle == csSimple) SetWindowTextW(WindowHandle(), reinterpret_cast<LPCWSTR>(text.utf16()));
    FSavedIndex = -1;
    FCreating = false;
}

namespace {
// The name of the window property through which EditHook finds the combo box that an edit belongs
// to.
const char16_t ComboOfEdit[] = u"TwVclComboBox";
} // namespace

// Windows calls this without an object, so the combo box comes from the property set by HookEdit.
// Exceptions are handled here because they must not pass through the system's window code. Without
// a combo box or a saved procedure, the default handling takes over.
LRESULT CALLBACK TCustomComboBox::EditHook(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* combo = static_cast<TCustomComboBox*>(GetPropW(hwnd, reinterpret_cast<LPCWSTR>(ComboOfEdit)));
    if (!combo || !combo->FDefEditProc) return DefWindowProcW(hwnd, msg, wp, lp);
    TMessage message;
    message.Msg = msg;
    message.WParam = wp;
    message.LParam = lp;
    try {
        combo->EditWndProc(message);
    } catch (...) {
        HandleControlException(combo);
    }
    // WM_NCDESTROY is the last message a window gets. The saved procedure was needed to handle it,
    // so the property and the fields are cleared only afterwards.
    if (msg == WM_NCDESTROY) {
        RemovePropW(hwnd, reinterpret_cast<LPCWSTR>(ComboOfEdit));
        combo->FEditHandle = nullptr;
        combo->FDefEditProc = nullptr;
    }
    return message.Result;
}

void TCustomComboBox::DefEditHandler(TMessage& Message) {
    // CallWindowProcW is used because the value read from the window may be a special handle and
    // not a plain function address.
    Message.Result = CallWindowProcW(FDefEditProc, FEditHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TCustomComboBox::EditWndProc(TMessage& Message) {
    if (Message.Msg == WM_CHAR) {
        // Keys typed into the edit are the combo box's own: OnKeyPress and completion see them first.
        TWMKey key;
        key.Msg = Message.Msg;
        key.WParam = Message.WParam;
        key.LParam = Message.LParam;
        // A true result means the key was used up, so the edit does not see it. Otherwise WParam
        // is copied back below, as a handler may have replaced the character.
        if (DoKeyPress(key)) {
            Message.Result = 0;
            return;
        }
        Message.WParam = key.WParam;
    }
    DefEditHandler(Message);
    // The edit inside is the platform's window: its focus is the combo box's focus.
    if (Message.Msg == WM_SETFOCUS)
        if (TCustomForm* form = GetParentForm(this)) form->SetFocusedControl(this);
}

void TCustomComboBox::HookEdit() {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    // A drop-down list has no separate edit; then there is nothing to hook, and FEditHandle stays
    // null.
    if (!GetComboBoxInfo(WindowHandle(), &info) || !info.hwndItem || info.hwndItem == WindowHandle()) return;
    FEditHandle = info.hwndItem;
    // The old procedure and the property must be in place before the new procedure is set, because
    // EditHook needs both from its first message on.
    FDefEditProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(FEditHandle, GWLP_WNDPROC));
    SetPropW(FEditHandle, reinterpret_cast<LPCWSTR>(ComboOfEdit), HANDLE(this));
    SetWindowLongPtrW(FEditHandle, GWLP_WNDPROC, LONG_PTR(&TCustomComboBox::EditHook));
}

void TCustomComboBox::UnhookEdit() {
    // The edit gets its own procedure back before it goes (or before this control does).
    if (FEditHandle && IsWindow(FEditHandle)) {
        // The procedure goes back before the property is removed, so EditHook does not run without
        // its combo box. The IsWindow test covers an edit that has already gone, and calling this
        // twice does no harm.
        SetWindowLongPtrW(FEditHandle, GWLP_WNDPROC, LONG_PTR(FDefEditProc));
        RemovePropW(FEditHandle, reinterpret_cast<LPCWSTR>(ComboOfEdit));
    }
    FEditHandle = nullptr;
    FDefEditProc = nullptr;
}

// Runs while this is still a complete combo box. Messages the edit gets while the base classes are
// torn down then go to its own procedure.
TCustomComboBox::~TCustomComboBox() { UnhookEdit(); }

void TCustomComboBox::DestroyWnd() {
    UnhookEdit();
    if (HandleAllocated()) {
        FSavedIndex = ItemIndex();
        FItems->SaveFromWindow();
    }
    TWinControl::DestroyWnd();
}

int TCustomComboBox::ItemIndex() { return HandleAllocated() ? int(Send(CB_GETCURSEL)) : FSavedIndex; }

// Without a window there is no edit to show the item, so FText takes its text. An index outside
// the list gives empty text.
void TCustomComboBox::SetItemIndex(int Value) {
    if (!HandleAllocated()) {
        FSavedIndex = Value;
        FText = Value >= 0 && Value < FItems->Count() ? FItems->Strings(Value) : String();
        return;
    }
    if (ItemIndex() != Value) Send(CB_SETCURSEL, WPARAM(Value));
}

void TCustomComboBox::Clear() {
    SetText(String());
    FItems->Clear();
    // Also forgets the index kept for a new window, which would otherwise point into a list that
    // is now empty.
    FSavedIndex = -1;
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    RecreateWnd();
}

int TCustomComboBox::ItemHeight() {
    if (HandleAllocated() && !OwnerDrawn()) return int(Send(CB_GETITEMHEIGHT, 0));
    return FItemHeight;
}

// For a standard style the value is just stored, since the window works out its own height there.
void TCustomComboBox::SetItemHeight(int Value) {
    if (Value <= 0 || FItemHeight == Value) return;
    FItemHeight = Value;
    if (HandleAllocated() && OwnerDrawn()) RecreateWnd();
}

bool TCustomComboBox::DroppedDown() { return HandleAllocated() && Send(CB_GETDROPPEDSTATE) != 0; }

void TCustomComboBox::SetDroppedDown(bool Value) { Send(CB_SHOWDROPDOWN, Handle() ? WPARAM(Value) : 0); }

void TCustomComboBox::SetSorted(bool Value) {
    if (FSorted == Value) return;
    FSorted = Value;
    // LoadIntoWindow reads this flag to choose between adding in order and appending, so it is set
    // before the window is made anew.
    FItems->SetSorted(Value);
    RecreateWnd();
}

void TCustomComboBox::SetMaxLength(int Value) {
    if (Value < 0) Value = 0;
    FMaxLength = Value;
    if (HandleAllocated()) Send(CB_LIMITTEXT, WPARAM(Value));
}

// Without a window both ends are 0, so SelStart and SelLength give 0.
void TCustomComboBox::GetSel(int& Start, int& End) {
    DWORD start = 0, end = 0;
    if (HandleAllocated()) Send(CB_GETEDITSEL, WPARAM(&start), LPARAM(&end));
    Start = int(start);
    End = int(end);
}

int TCustomComboBox::SelStart() {
    int start, end;
    GetSel(start, end);
    return start;
}

// CB_SETEDITSEL packs start and end into 16 bits each, unlike EM_SETSEL, which takes them as two
// full values.
void TCustomComboBox::SetSelStart(int Value) {
    if (HandleAllocated()) Send(CB_SETEDITSEL, 0, MAKELPARAM(Value, Value));
}

int TCustomComboBox::SelLength() {
    int start, end;
    GetSel(start, end);
    return end - start;
}

void TCustomComboBox::SetSelLength(int Value) {
    int start, end;
    GetSel(start, end);
    if (HandleAllocated()) Send(CB_SETEDITSEL, 0, MAKELPARAM(start, start + Value));
}

void TCustomComboBox::SelectAll() {
    // 0xFFFF in the upper half is -1 in 16 bits and means the end of the text.
    if (HandleAllocated()) Send(CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
}

void TCustomComboBox::Change() {
    Changed();
    if (!ComponentState().Contains(rtl::csLoading)) OnChange(this);
}

// An OnSelect handler takes the place of the change event. Without one, choosing an item is
// reported as an ordinary change.
void TCustomComboBox::Select() {
    if (OnSelect) OnSelect(this);
    else Change();
}

void TCustomComboBox::SetCharCase(TEditCharCase Value) {
    if (FCharCase == Value) return;
    FCharCase = Value;
    // The text already there takes the case too.
    if (Value == ecUpperCase) SetText(Text().toUpper());
    else if (Value == ecLowerCase) SetText(Text().toLower());
    RecreateWnd();
}

// The focus really lies in the edit inside, which is a window of its own, so the inherited test
// alone would say no while the user is typing.
bool TCustomComboBox::Focused() const {
    if (TWinControl::Focused()) return true;
    return FEditHandle && GetFocus() == FEditHandle;
}

// Chooses the first item that starts with AnItem and returns whether there was one. Empty text
// clears the choice and returns false, so KeyPress does not count it as a match.
bool TCustomComboBox::SelectItem(const String& AnItem) {
    if (AnItem.isEmpty()) {
        if (ItemIndex() != -1) {
            SetItemIndex(-1);
            Change();
        }
        return false;
    }
    // Starting after -1 searches the whole list. The comparison is by prefix and ignores case.
    const int index = int(Send(CB_FINDSTRING, WPARAM(-1), LPARAM(AnItem.utf16())));
    if (index < 0) return false;
    const String item = FItems->Strings(index);
    const bool changed = index != ItemIndex();
    const String before = Text();
    // The list closes early only when the typed text is a whole item, not just the beginning of
    // one.
    if (FAutoCloseUp && DroppedDown() && FItems->IndexOf(AnItem) >= 0) Send(CB_SHOWDROPDOWN, FALSE);
    {
        // The steps below each touch the edit; the user made one change.
        const QScopedValueRollback quiet(FQuiet, true);
        Send(CB_SETCURSEL, WPARAM(index));
        if (FStyle == csDropDown || FStyle == csSimple) {
            // What was typed stays as typed; the rest of the item follows, selected, so the next key replaces it.
            const String text = AnItem + item.mid(AnItem.length());
            // With "ap" typed and the item "Apple", the edit shows "apple" with 2 to 5 selected.
            SetText(text);
            Send(CB_SETEDITSEL, 0, MAKELPARAM(AnItem.length(), text.length()));
        }
    }
    // The events come after the quiet block, so changes a handler makes to the text are reported
    // normally. A new item raises Click and Select; the same item with a different text in the
    // edit raises Change alone.
    if (changed) {
        Click();
        Select();
    } else if (Text() != before) {
        Change();
    }
    return true;
}

void TCustomComboBox::KeyPress(rtl::Char& Key) {
    // The handler comes first and may set Key to 0, which ends the work here.
    TCustomListControl::KeyPress(Key);
    if (Key == 0) return;
    if (Key == VK_TAB) {
        if (FAutoDropDown && DroppedDown()) SetDroppedDown(false);
        return;
    }
    if (Key == VK_ESCAPE || Key == VK_RETURN) return;
    // Typing opens the list, but Backspace does not.
    if (FAutoDropDown && Key != VK_BACK && !DroppedDown()) SetDroppedDown(true);
    if (!FAutoComplete) return;
    const bool editing = FStyle == csDropDown || FStyle == csSimple;
    int start, end;
    GetSel(start, end);
    if (editing) {
        // Completion extends the end of the text only; a key typed inside it is an ordinary edit, and a
        // Backspace over a completed tail takes the tail and the last typed character with it.
        const String text = Text();
        if (Key == VK_BACK) {
            // With "Apple" completed from "Ap", 2 to 5 is selected. The tail is cut here, leaving
            // "Ap", and Key is left alone so that the edit then removes the "p" itself.
            if (end > start && end == text.length()) {
                const QScopedValueRollback quiet(FQuiet, true);
                SetText(text.left(start));
                SetSelStart(start);
            }
            return;
        }
        if (end != text.length() || QChar::isSurrogate(Key)) return;
        // Only the text before the selected tail counts: after "Ap" with "ple" selected, typing
        // "r" looks for "Apr". On a match the edit is already filled, so the key is dropped.
        // Otherwise the edit inserts it in place of the tail.
        if (SelectItem(text.left(start) + Key)) Key = 0;
        return;
    }
    const DWORD now = GetTickCount();
    // A pause of at least the delay starts a new search. The unsigned subtraction stays right when
    // the tick count wraps round to zero.
    if (now - FLastTime >= FAutoCompleteDelay) FFilter.clear();
    FLastTime = now;
    if (Key == VK_BACK) {
        // A character outside the basic plane takes two units, and both must go together. Chopping
        // an empty filter does nothing.
        FFilter.chop(FFilter.length() >= 2 && FFilter.back().isLowSurrogate() ? 2 : 1);
    } else {
        const String filter = FFilter + Key;
        // A lone half of a pair waits for its other half.
        if (QChar::isHighSurrogate(Key) || SelectItem(filter)) FFilter = filter;
    }
    // The key is used up even when nothing matched, so the window's own search by first letter
    // does not run as well.
    Key = 0;
}

void TCustomComboBox::DropDown() { OnDropDown(this); }
void TCustomComboBox::CloseUp() { OnCloseUp(this); }

// With 20 items, a DropDownCount of 8, rows 16 high and a closed height of 23, the height becomes
// 16 * 8 + 23 + 2 = 153. An empty list still gets one row, and the inner max keeps the clamp's
// upper bound from falling below 1.
void TCustomComboBox::AdjustDropDown() {
    // The list shows up to DropDownCount items; the height given to a closed combo box is its open one.
    const int items = std::clamp(FItems->Count(), 1, std::max(1, FDropDownCount));
    const int itemHeight = int(Send(CB_GETITEMHEIGHT, 0));
    SetWindowPos(WindowHandle(), nullptr, 0, 0, Width(), itemHeight * items + Height() + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void TCustomComboBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_COMMAND:
        if (FCreating) return;
        switch (HIWORD(Message.WParam)) {
        case CBN_EDITCHANGE:
            // FQuiet is set while SelectItem or KeyPress changes the edit in several steps, and
            // those report the result themselves.
            if (!FQuiet) Change();
            break;
        case CBN_SELCHANGE:
            Click();
            Select();
            break;
        // A list opened or closed starts a new search (a choice made, W then Return, and the list
        // opened again for M: "WM" would find nothing).
        case CBN_DROPDOWN:
            FFilter.clear();
            // The handler runs before the size is worked out, so items it adds on opening are
            // counted.
            DropDown();
            AdjustDropDown();
            break;
        case CBN_CLOSEUP:
            FFilter.clear();
            CloseUp();
            break;
        case CBN_DBLCLK: DblClick(); break;
        default: break;
        }
        return;
    case CM_WANTSPECIALKEY:
        // Enter and Escape close an open list rather than press the form's buttons.
        if ((Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) && DroppedDown()) {
            Message.Result = 1;
            return;
        }
        TWinControl::Dispatch(Message);
        return;
    default:
        if (!OwnerDrawMessage(Message)) TWinControl::Dispatch(Message);
    }
}

// ---- TScrollBar ----

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(Left(), Top(), 121, GetSystemMetrics(SM_CYHSCROLL));
    SetTabStop(true);
    SetControlStyle(TControlStyle{csFramed, csDoubleClicks, csOpaque});
}

void TScrollBar::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, u"SCROLLBAR"_qs);
    Params.Style |= WS_TABSTOP | (FKind == sbVertical ? SBS_VERT : SBS_HORZ);
}

void TScrollBar::CreateWnd() {
    TWinControl::CreateWnd();
    UpdateWindow();
}

// Sends range, page and position together, so the window does not see a mix of old and new values.
// Without a window the fields wait for CreateWnd.
void TScrollBar::UpdateWindow() {
    if (!HandleAllocated()) return;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    si.nMin = FMin;
    si.nMax = FMax;
    si.nPage = UINT(FPageSize);
    si.nPos = FPosition;
    SetScrollInfo(WindowHandle(), SB_CTL, &si, TRUE);
}

void TScrollBar::SetKind(TScrollBarKind Value) {
    if (FKind == Value) return;
    FKind = Value;
    // The bar turns: width and height trade places.
    if (!ComponentState().Contains(rtl::csLoading)) SetBounds(Left(), Top(), Height(), Width());
    // The direction is part of the window's style and is fixed when it is made, so the window is
    // replaced.
    RecreateWnd();
}

// A bad range throws before anything is stored, but a position outside the range is moved to the
// nearest end. Change runs last and only when the position moved, so a handler sees the fields and
// the window already in step.
void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
    if (AMax < AMin || AMax < FPageSize) throw rtl::EInvalidOperation(QStringLiteral("Scroll bar property out of range"));
    FMin = AMin;
    FMax = AMax;
    APosition = std::clamp(APosition, FMin, std::max(FMin, LastPosition()));
    const bool moved = FPosition != APosition;
    FPosition = APosition;
    UpdateWindow();
    if (moved) Change();
}

void TScrollBar::SetPageSize(int Value) {
    if (FPageSize == Value) return;
    if (Value < 0 || Value > FMax - FMin + 1) throw rtl::EInvalidOperation(QStringLiteral("Scroll bar property out of range"));
    FPageSize = Value;
    // Goes through SetParams so that the position is clamped again under the new page size.
    SetParams(FPosition, FMin, FMax);
    UpdateWindow();
}

void TScrollBar::Change() {
    Changed();
    if (!ComponentState().Contains(rtl::csLoading)) OnChange(this);
}

void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) { OnScroll(this, ScrollCode, ScrollPos); }

void TScrollBar::DoScroll(TWMScroll& Message) {
    int pos = FPosition;
    const auto code = TScrollCode(Message.ScrollCode());
    switch (code) {
    case scLineUp: pos -= FSmallChange; break;
    case scLineDown: pos += FSmallChange; break;
    case scPageUp: pos -= FLargeChange; break;
    case scPageDown: pos += FLargeChange; break;
    case scPosition:
    case scTrack: {
        // The track position in full, not the 16 bits of the message.
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_ALL;
        GetScrollInfo(WindowHandle(), SB_CTL, &si);
        // SIF_ALL includes the tracking position, which follows the thumb while it is being
        // dragged.
        pos = si.nTrackPos;
        break;
    }
    case scTop: pos = FMin; break;
    case scBottom: pos = FMax; break;
    default: break;
    }
    // The position is clamped before the handler sees it; scBottom starts at FMax and is brought
    // back to the last position here.
    pos = std::clamp(pos, FMin, std::max(FMin, LastPosition()));
    // Scroll takes the position by reference, so an OnScroll handler can change it before
    // SetPosition applies it.
    Scroll(code, pos);
    SetPosition(pos);
}

// The parent receives a scroll bar's messages and sends them back in this form. They stop here
// with a result of 0.
void TScrollBar::Dispatch(TMessage& Message) {
    if (Message.Msg == CN_HSCROLL || Message.Msg == CN_VSCROLL) {
        DoScroll(MessageAs<TWMScroll>(Message));
        Message.Result = 0;
        return;
    }
    TWinControl::Dispatch(Message);
}

} // namespace vcl
