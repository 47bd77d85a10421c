// styling/hooks/StdCtrlHooks.cpp
#include "styling/hooks/StdCtrlHooks.h"

#include <cmath>
#include <vector>

#include "styling/hooks/StyleGraphics.h"
#include "styling/hooks/StyleMisc.h"
#include "styling/hooks/SysControls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win/comctl32/commctrl.h"

namespace styling {

using namespace vcl;

namespace {

// True only when every bit of Mask is set, so a mask that contains another one must be tested
// first: BS_CENTER is BS_LEFT and BS_RIGHT together, and a centred style holds all three.
bool Holds(LONG_PTR Style, LONG_PTR Mask) { return (Style & Mask) == Mask; }

// The notifications of the class library that reach a hooked control.
constexpr UINT CM_FOCUSCHANGED = 0xB007;
constexpr UINT CM_ENABLEDCHANGED = 0xB00C;
// The CN_ values are the window messages moved up by 0xBC00: WM_COMMAND, 0x0111, arrives as
// 0xBD11.
constexpr UINT CN_COMMAND = 0xBD11;
constexpr UINT CN_DRAWITEM = 0xBC2B;
constexpr UINT CN_CTLCOLORMSGBOX = 0xBD32;
constexpr UINT CN_CTLCOLORSTATIC = 0xBD38;

// The combo box's hook, on a list it took over.
constexpr const char16_t* ListBoxHookProp = u"TwComboListHook";

TColor Font(TStyleFont F) { return StyleServices()->GetStyleFontColor(F); }
TColor Colour(TStyleColor C) { return StyleServices()->GetStyleColor(C); }

// A pen of the colour for one line drawing, put back afterwards.
void Line(HDC DC, TColor Color, int X1, int Y1, int X2, int Y2) {
    // ColorToRGB turns a system colour into a real one; the mask leaves the three colour bytes
    // that a COLORREF may carry.
    HPEN pen = CreatePen(PS_SOLID, 1, COLORREF(ColorToRGB(Color)) & 0xFFFFFF);
    HGDIOBJ old = SelectObject(DC, pen);
    MoveToEx(DC, X1, Y1, nullptr);
    // LineTo leaves out the end point, so callers pass one pixel past the last one they want
    // drawn.
    LineTo(DC, X2, Y2);
    // The pen has to leave the DC before it is deleted, since GDI does not free an object that is
    // still selected.
    SelectObject(DC, old);
    DeleteObject(pen);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// buttons

TSysButtonKind ButtonKind(LONG_PTR Style) {
    // The low four bits hold one number, not separate flags: BS_AUTOCHECKBOX (3) contains the bits
    // of BS_CHECKBOX (2). They are therefore compared as a whole and not with Holds.
    switch (Style & 0xF) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return bkCheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return bkRadioButton;
    case BS_GROUPBOX: return bkGroupBox;
    case BS_OWNERDRAW: return bkOwnerDrawn;
    case BS_SPLITBUTTON:
    case BS_DEFSPLITBUTTON: return bkSplitButton;
    case BS_COMMANDLINK:
    case BS_DEFCOMMANDLINK: return bkCommandLink;
    default: return bkPushButton;  // push, default push, user button and push box
    }
}

TSysButtonStyleHook::TSysButtonStyleHook(HWND AHandle) : TMouseTrackSysControlStyleHook(AHandle) {
    SetStyleElements(TStyleElements{seFont, seClient, seBorder});
    FParentColor = true;
    UpdateColors();
}

// The control itself keeps the check state and is asked at each painting, so the hook has no copy
// that could go stale.
TSysCheckBoxState TSysButtonStyleHook::CheckState() const {
    const LRESULT r = SendMessageW(FHandle, BM_GETCHECK, 0, 0);
    return r == BST_CHECKED ? cbChecked : r == BST_INDETERMINATE ? cbGrayed : cbUnchecked;
}

// Adds offsets to the first element of the box or radio group, so it depends on the order of the
// enumeration: four states for unchecked, four for checked, four for mixed. A checked box under
// the mouse is 1 + 4 = 5 past the unchecked normal one. Pressed wins over hot, and hot over
// disabled.
TThemedButton TSysButtonStyleHook::CheckElement() const {
    const bool check = Kind() == bkCheckBox;
    int base = check ? tbCheckBoxUncheckedNormal : tbRadioButtonUncheckedNormal;
    // Normal, Hot, Pressed and Disabled follow each other.
    if (FMouseDown) base += 2;
    else if (FMouseInControl) base += 1;
    else if (!FSysControl->Enabled()) base += 3;
    const TSysCheckBoxState state = CheckState();
    // Radio buttons have no mixed group, so an indeterminate radio button keeps its unchecked
    // element instead of running into whatever follows.
    if (state == cbChecked) base += 4;
    else if (state == cbGrayed && check) base += 8;
    return TThemedButton(base);
}

// Splits the client area into the box and its text. With R from 0 to 100 and a box 15 wide,
// BS_LEFTTEXT gives a box from 83 to 100 and text from 1 to 83. Otherwise a box that starts at 0
// moves to 1 to 16 and the text begins at 18.
void TSysButtonStyleHook::CheckLayout(const TRect& R, TRect& Box, TRect& Text) const {
    Box = CenterRectVertically(TRect(0, 0, GetSysMetricsForDpi(SM_CXMENUCHECK), GetSysMetricsForDpi(SM_CYMENUCHECK)), R);
    if (Holds(FSysControl->Style(), BS_LEFTTEXT)) {
        // Left must be set before Right: Width() is still that of the centred box here, and
        // changes with either assignment.
        Box.Left = R.Right - Box.Width() - 2;
        Box.Right = R.Right;
        Text = TRect(R.Left + 1, R.Top, Box.Left, R.Bottom);
    } else {
        Box.Offset(1, 0);
        Text = TRect(Box.Right + 2, R.Top, R.Right, R.Bottom);
    }
}

UINT TSysButtonStyleHook::CheckTextFlags() const {
    const LONG_PTR s = FSysControl->Style();
    UINT flags = DT_VCENTER | DT_HIDEPREFIX | (Holds(s, BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
    // BS_CENTER comes first because it contains both other alignment bits. With none of the three
    // set no flag is added, which is left alignment, as DT_LEFT is zero.
    if (Holds(s, BS_CENTER)) flags |= DT_CENTER;
    else if (Holds(s, BS_LEFT)) flags |= DT_LEFT;
    else if (Holds(s, BS_RIGHT)) flags |= DT_RIGHT;
    return flags;
}

void TSysButtonStyleHook::DrawCheckText(HDC DC, const rtl::String& Text, const TThemedElementDetails& Details, TRect R) {
    DrawText(DC, Details, Text, R, CheckTextFlags());
}

void TSysButtonStyleHook::Paint(TCanvas* Canvas) {
    const TSysButtonKind kind = Kind();
    // A group box draws nothing in the client step; PaintNC draws its caption and frame through
    // PaintGroupBox.
    if (kind == bkGroupBox) return;
    PaintBackground(Canvas);
    if (kind == bkCheckBox) PaintCheckBox(Canvas);
    else if (kind == bkRadioButton) PaintRadioButton(Canvas);
    else PaintButton(Canvas);
}

void TSysButtonStyleHook::PaintBackground(TCanvas* Canvas) {
    if (Kind() == bkGroupBox) return;
    Canvas->Brush()->SetColor(FColor);
    Canvas->FillRect(FSysControl->ClientRect());
}

void TSysButtonStyleHook::PaintNC(TCanvas* Canvas) {
    if (Kind() == bkGroupBox) PaintGroupBox(Canvas);
}

void TSysButtonStyleHook::PaintButton(TCanvas* Canvas) {
    TCustomStyleServices* style = StyleServices();
    Canvas->Font()->Assign(FSysControl->Font());
    const rtl::String text = FSysControl->Text();
    TRect r = FSysControl->ClientRect();
    // The first state that applies wins: a pressed button looks pressed even with the focus, and
    // the focus shows only while the mouse is elsewhere.
    const TThemedButton element = FMouseDown ? tbPushButtonPressed
                                  : FMouseInControl ? tbPushButtonHot
                                  : FSysControl->Focused() ? tbPushButtonDefaulted
                                  : FSysControl->Enabled() ? tbPushButtonNormal
                                                           : tbPushButtonDisabled;
    const TThemedElementDetails details = style->GetElementDetails(element);
    DrawStyleElement(Canvas->Handle(), details, r, true);
    const TSysButtonKind kind = Kind();
    const bool link = kind == bkCommandLink;
    TRect r2 = r;
    bool images = false;
    BUTTON_IMAGELIST list{};
    int iw = 0, ih = 0;
    // The checks run in this order so that the size is asked only of a list that exists. If one
    // fails, images stays false and a command link gets the style's own arrow glyph below.
    if (SendMessageW(FHandle, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list)) && list.himl &&
        ImageList_GetIconSize(static_cast<HIMAGELIST>(list.himl), &iw, &ih)) {
        images = true;
        // A command link keeps its image level with the title, 15 below the top; other buttons
        // centre it, so a 16 high image in a 40 high button starts at 12.
        const int y = link ? r2.Top + 15 : r2.Top + (r2.Height() - ih) / 2;
        ImageList_Draw(static_cast<HIMAGELIST>(list.himl), 0, Canvas->Handle(), r2.Left + 3, y, ILD_NORMAL);
        r2.Left += iw + 3;
    }
    if (link) {
        // Leaves room for the glyph drawn further down, which spans 3 to 35. With the 5 added
        // below, the text starts at 40, the same place as beside an image 32 wide (32 + 3 + 5).
        if (!images) r2.Left += 35;
        r2.Top += 15;
        r2.Left += 5;
        Canvas->Font()->Assign(FSysControl->Font());
        TColor c = clNone;
        // If the style has no text colour for this state, or answers clNone, the control's own
        // font colour stays.
        if (style->GetElementColor(details, ecTextColor, c) && c != clNone) Canvas->Font()->SetColor(c);
        Canvas->Refresh();
        // The title is drawn with a copy of the rectangle, because r2 is still needed to place the
        // note under it.
        TRect t = r2;
        style->DrawText(Canvas->Handle(), details, text, t, TTextFormat(), Canvas->Font()->Color());
        const LRESULT length = SendMessageW(FHandle, BCM_GETNOTELENGTH, 0, 0);
        // The reported length leaves out the closing zero, hence one character more: a note of 10
        // needs a buffer of 11. A negative answer counts as 0, so the buffer has at least one
        // element.
        std::vector<WCHAR> note(size_t(std::max<LRESULT>(length, 0)) + 1, 0);
        DWORD size = DWORD(note.size());
        // The size goes in by address, counted in characters and not bytes. If the button gives no
        // note, only the title is drawn.
        if (SendMessageW(FHandle, BCM_GETNOTE, reinterpret_cast<WPARAM>(&size), reinterpret_cast<LPARAM>(note.data()))) {
            // The line height is taken while the title's font is still set; after the change to
            // size 8 the note would move up into the title.
            r2.Top += Canvas->TextHeight(QStringLiteral("Wq")) + 2;
            Canvas->Font()->SetSize(8);
            Canvas->Refresh();
            TRect n = r2;
            style->DrawText(Canvas->Handle(), details, QString::fromUtf16(reinterpret_cast<const char16_t*>(note.data())), n,
                            TTextFormat{tfWordBreak}, Canvas->Font()->Color());
        }
        if (!images) {
            const TThemedButton glyph = FMouseDown ? tbCommandLinkGlyphPressed
                                        : FMouseInControl ? tbCommandLinkGlyphHot
                                        : FSysControl->Enabled() ? tbCommandLinkGlyphNormal
                                                                 : tbCommandLinkGlyphDisabled;
            style->DrawElement(Canvas->Handle(), style->GetElementDetails(glyph), TRect(3, 10, 35, 42));
        }
        // A command link has drawn its own text by now and must not reach the centred caption at
        // the end.
        return;
    }
    if (kind == bkSplitButton) {
        const int w = FSysControl->Width(), h = FSysControl->Height();
        const HDC dc = Canvas->Handle();
        const TColor font = FSysControl->Font()->Color();
        // The separator is a dark and a light line side by side, 15 and 14 pixels from the right
        // edge, which together look engraved.
        Line(dc, style->GetSystemColor(clBtnShadow), w - 15, 3, w - 15, h - 3);
        Line(dc, FSysControl->Enabled() ? style->GetSystemColor(clBtnHighlight) : font, w - 14, 3, w - 14, h - 3);
        // Draws the arrow as four rows that narrow downwards, centred on w - 8. For n = 3 the row
        // runs from w - 11 to w - 5, 7 pixels; for n = 0 it is the single pixel at w - 8.
        for (int n = 3; n >= 0; --n) {
            const int y = h / 2 - n + 1;
            Line(dc, font, w - 8 - n, y, w - 8 + n + 1, y);
        }
    }
    DrawText(Canvas->Handle(), details, text, r,
             DT_CENTER | DT_VCENTER | DT_HIDEPREFIX | (Holds(FSysControl->Style(), BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE));
}

void TSysButtonStyleHook::PaintCheckBox(TCanvas* Canvas) {
    Canvas->Font()->Assign(FSysControl->Font());
    const TRect r = FSysControl->ClientRect();
    Canvas->Brush()->SetColor(FColor);
    Canvas->FillRect(r);
    const TThemedElementDetails details = StyleServices()->GetElementDetails(CheckElement());
    TRect box, text;
    CheckLayout(r, box, text);
    DrawStyleElement(Canvas->Handle(), details, box, true);
    // DrawFocusRect inverts the pixels, so a second call on the same rectangle would remove it.
    // The background fill above gives each painting a fresh start.
    if (FSysControl->Focused()) {
        const RECT f = r;
        DrawFocusRect(Canvas->Handle(), &f);
    }
    DrawCheckText(Canvas->Handle(), FSysControl->Text(), details, text);
}

// Works in window coordinates and in a fixed order: the backgrounds, then the frame with a gap for
// the caption, then the caption in that gap.
void TSysButtonStyleHook::PaintGroupBox(TCanvas* Canvas) {
    TCustomStyleServices* style = StyleServices();
    Canvas->Font()->Assign(FSysControl->Font());
    const rtl::String text = FSysControl->Text();
    const int w = FSysControl->Width(), h = FSysControl->Height();
    const TSize extent = Canvas->TextExtent(text);
    // The caption sits 12 pixels from the side where reading starts. For a box 200 wide and text
    // 50 wide that is 12 to 62, or 138 to 188 from right to left.
    TRect c = FSysControl->UseRightToLeftAlignment() ? TRect(w - extent.cx - 12, 0, w - 12, extent.cy)
                                                     : TRect(12, 0, 12 + extent.cx, extent.cy);
    // This second measurement uses the font of the window's own DC instead of the canvas font, and
    // only its height counts. The frame starts at half of it plus one: a height of 16 puts the top
    // line at 9, about the middle of the caption.
    SIZE own{0, 0};
    HDC wdc = GetDC(FHandle);
    GetTextExtentPoint32W(wdc, reinterpret_cast<LPCWSTR>(text.utf16()), int(text.size()), &own);
    ReleaseDC(FHandle, wdc);
    const TRect f(0, own.cy / 2 + 1, w, h);
    const TThemedElementDetails details = style->GetElementDetails(FSysControl->Enabled() ? tbGroupBoxNormal : tbGroupBoxDisabled);
    const HDC dc = Canvas->Handle();
    // A window with a parent shows the parent's background through it; one without is filled with
    // the style's window colour.
    auto background = [&](const TRect& R) {
        if (FSysControl->ParentHandle()) TSysStyleHook::DrawParentBackground(dc, &R);
        else FillRectColor(dc, R, Colour(scWindow));
    };
    background(c);
    // Takes the inside out of the clip region, so the fill and the frame that follow touch only
    // the band around it and leave alone what is drawn within the group.
    ExcludeClipRect(dc, f.Left + 4, c.Height() + 2, f.Right - 4, f.Height() - 2);
    background(f);
    // The gap for the caption is needed for the frame only. Restoring brings the caption area back
    // for the text, while the exclusion of the inside, made before the save, stays in force.
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, c.Left, c.Top, c.Right, c.Bottom);
    style->DrawElement(dc, details, f);
    RestoreDC(dc, saved);
    // The text is centred vertically in what is left, so 3 pixels off the top lower it by about
    // half of that.
    c.Top += 3;
    style->DrawText(dc, details, text, c, TTextFormat{tfLeft, tfSingleLine, tfVerticalCenter, tfHidePrefix}, clNone);
}

void TSysButtonStyleHook::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND: {
        const TSysButtonKind kind = Kind();
        // Where the parent supplies the background, erasing is reported as done (a result of 1)
        // and nothing is filled first, which would flicker before Paint covers it. Owner-drawn
        // buttons and group boxes leave here unmarked.
        if (kind != bkOwnerDrawn && kind != bkGroupBox && ParentPaintsBackground()) {
            Message.Result = 1;
            FHandled = true;
        }
        return;
    }
    case WM_NCPAINT:
    case WM_PAINT:
        // Owner-drawn buttons are painted by their owner, so the base class must not start a
        // styled painting for them.
        if (Kind() == bkOwnerDrawn || !ParentPaintsBackground()) return;
        TMouseTrackSysControlStyleHook::Dispatch(Message);
        return;
    default: TMouseTrackSysControlStyleHook::Dispatch(Message); return;
    }
}

void TSysButtonStyleHook::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The base sees the message before the repaint is requested, so that the painting finds
        // the new focus state.
        TMouseTrackSysControlStyleHook::WndProc(Message);
        Invalidate();
        return;
    case WM_ENABLE:
        if (FSysControl->Visible()) Invalidate();
        return;
    case WM_SETTEXT:
        // A system button draws its new caption at once while it handles WM_SETTEXT. With
        // redrawing off that unstyled picture does not appear, and the Invalidate after it brings
        // the styled one.
        SetRedraw(false);
        Message.Result = CallDefaultProc(Message);
        SetRedraw(true);
        Invalidate();
        return;
    case WM_STYLECHANGING:
    // Text wrapping and alignment are read from the window style while painting, so a change of
    // style asks for a repaint.
    case WM_STYLECHANGED: Invalidate(); return;
    default: TMouseTrackSysControlStyleHook::WndProc(Message); return;
    }
}

// ---------------------------------------------------------------------------------------------------
// edits

TSysEditStyleHook::TSysEditStyleHook(HWND AHandle) : TMouseTrackSysControlStyleHook(AHandle) {
    SetStyleElements(TStyleElements{seFont, seBorder});
    UpdateColors();
}

// These 2 pixels must match the client area computed in Dispatch and the area PaintNC leaves out.
// If only one is changed, the frame covers text or leaves an unpainted strip.
TRect TSysEditStyleHook::GetBorderWidths() { return FSysControl->HasBorder() ? TRect(2, 2, 2, 2) : TRect(0, 0, 0, 0); }

void TSysEditStyleHook::UpdateColors() {
    const bool enabled = FSysControl->Enabled();
    SetColor(Colour(enabled ? scEdit : scEditDisabled));
    // Without the font override the text has the system's window text colour, whether the edit is
    // enabled or not.
    FFontColor = FOverrideFont ? Font(enabled ? sfEditBoxTextNormal : sfEditBoxTextDisabled) : clWindowText;
}

void TSysEditStyleHook::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_NCCALCSIZE) {
        if (!IsStyled() || !FOverridePaintNC) return;
        // LParam points to a RECT, or to a structure that begins with one, so the cast holds for
        // both forms of the message. A window of 100 by 24 gets a client area of 96 by 20, and the
        // ring left over is the frame.
        if (FSysControl->HasBorder()) InflateRect(reinterpret_cast<RECT*>(Message.LParam), -2, -2);
        FHandled = true;
        return;
    }
    TMouseTrackSysControlStyleHook::Dispatch(Message);
}

void TSysEditStyleHook::PaintNC(TCanvas* Canvas) {
    if (!IsStyled() || !FSysControl->HasBorder()) return;
    const TThemedEdit element = FSysControl->Focused() ? teEditBorderNoScrollFocused
                                : FMouseInControl ? teEditBorderNoScrollHot
                                : FSysControl->Enabled() ? teEditBorderNoScrollNormal
                                                         : teEditBorderNoScrollDisabled;
    const int w = FSysControl->Width(), h = FSysControl->Height();
    // Only the 2 pixel ring may be drawn; the element fills the whole window rectangle and would
    // otherwise cover the text.
    ExcludeClipRect(Canvas->Handle(), 2, 2, w - 2, h - 2);
    DrawStyleElement(Canvas->Handle(), StyleServices()->GetElementDetails(element), TRect(0, 0, w, h), true);
}

// ---------------------------------------------------------------------------------------------------
// list boxes

TSysListBoxStyleHook::TSysListBoxStyleHook(HWND AHandle) : TSysScrollingStyleHook(AHandle) {
    SetStyleElements(TStyleElements{seBorder});
    UpdateColors();
}

TRect TSysListBoxStyleHook::GetBorderWidths() {
    TRect r(0, 0, 0, 0);
    if (FSysControl->HasBorder()) r = TRect(2, 2, 2, 2);
    // A drop-down list gets no styled frame; a simple combo box's list keeps it.
    if (FSysControl->ControlClassName().compare(QStringLiteral("ComboLBox"), Qt::CaseInsensitive) == 0) {
        // A list without a parent window counts as a drop-down one. The zero widths make
        // PaintNCBorder skip its own frame.
        const HWND parent = GetParent(FHandle);
        if (!parent || !Holds(GetWindowLongPtrW(parent, GWL_STYLE), CBS_SIMPLE)) r = TRect(0, 0, 0, 0);
    }
    return r;
}

void TSysListBoxStyleHook::PaintNCBorder(TCanvas* Canvas) {
    // Only a list with a thin border and no client edge is handled below; other lists take the
    // frame of the base class.
    if (FSysControl->HasClientEdge() || !(FSysControl->Style() & WS_BORDER)) {
        TSysScrollingStyleHook::PaintNCBorder(Canvas);
        return;
    }
    const TRect b = GetBorderWidths();
    if (b.Left <= 0 || b.Top <= 0 || b.Right <= 0 || b.Bottom <= 0) return;
    // The frame the window has: the hook's own when it computes the client, else the border's one pixel.
    const int width = HookedDirectly() || PaintsOwnFrame() ? b.Left : 1;
    // WindowRect is in screen coordinates, while the window DC starts at the window's corner. A
    // list at 300, 200 to 400, 280 becomes 0, 0 to 100, 80.
    TRect r = FSysControl->WindowRect();
    r.Offset(-r.Left, -r.Top);
    HDC dc = GetWindowDC(FHandle);
    if (!dc) return;
    // The style element covers the full rectangle, so its middle is clipped away to keep the items
    // and scroll bars.
    ExcludeClipRect(dc, r.Left + width, r.Top + width, r.Right - width, r.Bottom - width);
    StyleServices()->DrawElement(dc, StyleServices()->GetElementDetails(teEditTextNormal), r);
    ReleaseDC(FHandle, dc);
}

void TSysListBoxStyleHook::UpdateColors() {
    const bool enabled = FSysControl->Enabled();
    if (FBrush) FBrush->SetColor(Colour(enabled ? scListBox : scListBoxDisabled));
    FFontColor = Font(enabled ? sfListItemTextNormal : sfListItemTextDisabled);
}

// ---------------------------------------------------------------------------------------------------
// combo boxes

TSysComboBoxStyleHook::TSysComboBoxStyleHook(HWND AHandle) : TMouseTrackSysControlStyleHook(AHandle) {
    if (ComboStyle() == csSimple) FOverrideEraseBkgnd = true;
    // Has to be set before UpdateColors, which reads it to choose between the style's item colour
    // and the system text colour.
    FOverrideFont = true;
    UpdateColors();
}

TSysComboBoxStyleHook::~TSysComboBoxStyleHook() {
    // A taken-over list gets its own procedure back.
    if (FListHandle && FDefListBoxProc && IsWindow(FListHandle) &&
        GetWindowLongPtrW(FListHandle, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(FListBoxInstance))
        SetWindowLongPtrW(FListHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FDefListBoxProc));
    // Without the property ListBoxInstance no longer finds this hook, so a late message to the
    // list cannot reach a destroyed object. The IsWindow test covers a list that was destroyed
    // before its combo box.
    if (FListHandle && IsWindow(FListHandle)) RemovePropW(FListHandle, ListBoxHookProp);
}

// Fills in by hand the structure Windows would send for an owner-drawn item. It goes to the combo
// box itself, where Dispatch passes WM_DRAWITEM on to the default procedure.
void TSysComboBoxStyleHook::DrawListBoxItem(TCanvas* Canvas, int Index, const TRect& R, bool Selected) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = UINT(GetDlgCtrlID(FHandle));
    item.itemID = UINT(Index);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = Selected ? ODS_SELECTED | ODS_FOCUS : 0;
    item.hwndItem = FHandle;
    item.hDC = Canvas->Handle();
    item.rcItem = R;
    item.itemData = FListHandle ? ULONG_PTR(SendMessageW(FListHandle, LB_GETITEMDATA, WPARAM(Index), 0)) : 0;
    SendMessageW(FHandle, WM_DRAWITEM, WPARAM(item.CtlID), reinterpret_cast<LPARAM>(&item));
}

LRESULT CALLBACK TSysComboBoxStyleHook::ListBoxInstance(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // One static procedure serves the lists of all hooked combo boxes; the window property tells
    // which hook a list belongs to.
    auto* hook = static_cast<TSysComboBoxStyleHook*>(GetPropW(Wnd, ListBoxHookProp));
    if (!hook) return DefWindowProcW(Wnd, Msg, WParam, LParam);
    TMessage message{Msg, WParam, LParam, 0};
    hook->ListBoxWndProc(message);
    return message.Result;
}

void TSysComboBoxStyleHook::ListBoxWndProc(TMessage& Message) { Message.Result = CallDefaultListBoxProc(Message); }

LRESULT TSysComboBoxStyleHook::CallDefaultListBoxProc(TMessage& Message) {
    if (!FDefListBoxProc) return 0;
    // The saved value may be a handle that only CallWindowProcW understands, so it must not be
    // called directly as a function.
    return CallWindowProcW(reinterpret_cast<WNDPROC>(FDefListBoxProc), FListHandle, Message.Msg, Message.WParam,
                           Message.LParam);
}

void TSysComboBoxStyleHook::WMParentNotify(TMessage& Message) {
    if (LOWORD(Message.WParam) == WM_CREATE) {
        const HWND child = reinterpret_cast<HWND>(Message.LParam);
        // The children are told apart by the order of their creation alone: the first becomes the
        // list, the second the edit, and later ones are ignored.
        if (!FListHandle) {
            FListHandle = child;
            // The property is set before the procedure is replaced, so that the new procedure
            // finds its hook from the first message on.
            SetPropW(child, ListBoxHookProp, this);
            FListBoxInstance = reinterpret_cast<void*>(&ListBoxInstance);
            FDefListBoxProc = reinterpret_cast<void*>(
                SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListBoxInstance)));
        } else if (!FEditHandle) {
            FEditHandle = child;
        }
    }
    Message.Result = CallDefaultProc(Message);
    FHandled = true;
}

// The values overlap, so the tests run from general to specific and the last match wins. A style
// with 0x13 passes the tests for 2, 1, 3 and 0x13 and ends as csOwnerDrawFixed; one with 0x12
// passes only the first and stays csDropDown.
TComboBoxStyle TSysComboBoxStyleHook::ComboStyle() const {
    if (!FHandle) return csDropDown;
    const LONG_PTR s = FSysControl->Style();
    TComboBoxStyle result = csDropDown;
    if (Holds(s, 2)) result = csDropDown;
    if (Holds(s, 1)) result = csSimple;
    if (Holds(s, 3)) result = csDropDownList;
    if (Holds(s, 0x13)) result = csOwnerDrawFixed;
    if (Holds(s, 0x23)) result = csOwnerDrawVariable;
    return result;
}

bool TSysComboBoxStyleHook::IsDroppedDown() const { return FHandle && SendMessageW(FHandle, CB_GETDROPPEDSTATE, 0, 0) != 0; }

// For a client area 100 wide and a scroll bar width of 17 the button runs from 82 to 98, or from 2
// to 18 from right to left. Painting and mouse tracking both use this rectangle, so the hot area
// matches the picture.
TRect TSysComboBoxStyleHook::DropButtonRect() const {
    TRect r = FSysControl->ClientRect();
    r.Inflate(-2, -2);
    const int w = GetSysMetricsForDpi(SM_CXVSCROLL);
    if (FSysControl->BidiMode() == bmRightToLeft) r.Right = r.Left + w - 1;
    else r.Left = r.Right - w + 1;
    return r;
}

void TSysComboBoxStyleHook::UpdateColors() {
    const bool enabled = FSysControl->Enabled();
    SetColor(Colour(enabled ? scComboBox : scComboBoxDisabled));
    FFontColor = FOverrideFont ? Font(sfComboBoxItemNormal) : clWindowText;
}

void TSysComboBoxStyleHook::DrawComboBox(TCanvas* Canvas) {
    TCustomStyleServices* style = StyleServices();
    if (!style->Available()) return;
    const bool enabled = FSysControl->Enabled();
    // Disabled comes first, then the open list, so an open combo box shows a pressed button
    // wherever the mouse is.
    const TThemedComboBox button = !enabled ? tcDropDownButtonDisabled
                                   : IsDroppedDown() ? tcDropDownButtonPressed
                                   : FMouseOnButton && FMouseInControl ? tcDropDownButtonHot
                                                                        : tcDropDownButtonNormal;
    const TThemedComboBox border = !enabled ? tcBorderDisabled
                                   : FSysControl->Focused() ? tcBorderFocused
                                   : FMouseInControl ? tcBorderHot
                                                     : tcBorderNormal;
    const int w = FSysControl->Width(), h = FSysControl->Height();
    // Frame and button are put together off screen and copied in one step, so half-drawn states do
    // not flicker.
    auto bitmap = std::make_unique<TBitmap>(w, h);
    style->DrawElement(bitmap->Canvas()->Handle(), style->GetElementDetails(border), TRect(0, 0, w, h));
    const TRect drop = DropButtonRect();
    if (ComboStyle() != csSimple) style->DrawElement(bitmap->Canvas()->Handle(), style->GetElementDetails(button), drop);
    // With an item selected the text area is kept out of the copy. CB_GETCURSEL answers a negative
    // value when nothing is selected, and the bitmap then covers the whole control.
    if (SendMessageW(FHandle, CB_GETCURSEL, 0, 0) >= 0) {
        TRect text = FSysControl->ClientRect();
        text.Inflate(-3, -3);
        text.Right = drop.Left - 2;
        ExcludeClipRect(Canvas->Handle(), text.Left, text.Top, text.Right, text.Bottom);
    }
    Canvas->Draw(0, 0, bitmap.get());
}

void TSysComboBoxStyleHook::WMPaintCombo(TMessage& Message) {
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    PAINTSTRUCT ps{};
    // A DC passed in WParam belongs to the sender and is only drawn on; without one the painting
    // is opened here and closed at the end.
    const bool own = dc == nullptr;
    if (own) dc = BeginPaint(FHandle, &ps);
    auto canvas = std::make_unique<TCanvas>();
    canvas->SetHandle(dc);
    // DrawComboBox may cut the text area out of the clip region. That has to be undone before the
    // text is drawn there.
    const int saved = SaveDC(dc);
    DrawComboBox(canvas.get());
    RestoreDC(dc, saved);
    // A simple combo box gets neither a drop-down button nor text from here.
    if (ComboStyle() != csSimple) {
        const TRect drop = DropButtonRect();
        TRect t = FSysControl->ClientRect();
        t.Inflate(-3, -3);
        if (FSysControl->BidiMode() == bmRightToLeft) t.Left = drop.Right + 1;
        else t.Right = drop.Left - 1;
        // Keeps a long text from running over the frame and the button.
        IntersectClipRect(dc, t.Left, t.Top, t.Right, t.Bottom);
        FillRectColor(dc, t, StyleServices()->GetSystemColor(clWindow));
        canvas->Font()->Assign(FSysControl->Font());
        if (TCustomForm* main = Application ? Application->MainForm() : nullptr) {
            const int dpi = main->Monitor() ? main->Monitor()->PixelsPerInch() : Screen->PixelsPerInch();
            // Scales the font from the screen's resolution to that of the main form's monitor:
            // size 9 at 144 against 96 dots per inch gives 13.5, rounded to 14.
            canvas->Font()->SetSize(int(std::lround(double(canvas->Font()->Size()) * dpi / Screen->PixelsPerInch())));
        }
        // DrawText gets the bare DC and not the canvas, so the font must be selected into it here.
        SelectObject(dc, canvas->Font()->Handle());
        DrawText(dc, StyleServices()->GetElementDetails(tcComboBoxDontCare), FSysControl->Text(), t,
                 DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    }
    // The canvas lets go of the DC before EndPaint releases it, so that it does not keep a handle
    // that is no longer valid.
    canvas->SetHandle(nullptr);
    if (own) EndPaint(FHandle, &ps);
    Message.Result = 0;
    FHandled = true;
}

void TSysComboBoxStyleHook::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_PAINT: WMPaintCombo(Message); return;
    case WM_MOUSEMOVE: {
        Message.Result = CallDefaultProc(Message);
        TMouseTrackSysControlStyleHook::Dispatch(Message);
        // The macros keep the sign, so a position left of or above the client area, possible while
        // the mouse is captured, is not taken for a large positive one.
        const bool on = DropButtonRect().Contains(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
        // Repaints only when the mouse crosses the button's edge, and only the button; doing it on
        // each move would flicker.
        if (on != FMouseOnButton) {
            FMouseOnButton = on;
            const RECT r = DropButtonRect();
            InvalidateRect(FHandle, &r, FALSE);
        }
        FHandled = true;
        return;
    }
    case WM_COMMAND:
    case CN_COMMAND: {
        const WORD code = HIWORD(Message.WParam);
        // The high word holds the notification code. At these codes the hot mark is dropped and
        // the whole box repainted, but the message is not marked as handled.
        if (code == 1 || (code >= 7 && code <= 10)) {
            FMouseOnButton = false;
            Invalidate();
        }
        return;
    }
    case WM_DRAWITEM:
    case CN_DRAWITEM:
        Message.Result = CallDefaultProc(Message);
        FHandled = true;
        return;
    case WM_PARENTNOTIFY: WMParentNotify(Message); return;
    default: TMouseTrackSysControlStyleHook::Dispatch(Message); return;
    }
}

void TSysComboBoxStyleHook::MouseLeave() {
    // While the list is open the button is drawn as pressed, so the hot mark needs no change until
    // a later leave.
    if (!IsDroppedDown() && FMouseOnButton) {
        FMouseOnButton = false;
        Invalidate();
    }
}

void TSysComboBoxStyleHook::WndProc(TMessage& Message) {
    const UINT msg = Message.Msg;
    // The default handling of both messages may draw the system's own face at once. Redrawing is
    // off for that time, and the styled picture follows with Invalidate.
    if (msg == WM_KILLFOCUS || msg == CB_SETCURSEL) {
        SetRedraw(false);
        Message.Result = CallDefaultProc(Message);
        SetRedraw(true);
        Invalidate();
        return;
    }
    // The same request comes either as a window message or in the form the class library sends
    // back to the control; both ranges get the same answer.
    if ((msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || (msg >= CN_CTLCOLORMSGBOX && msg <= CN_CTLCOLORSTATIC)) {
        const HDC dc = reinterpret_cast<HDC>(Message.WParam);
        SetTextColor(dc, COLORREF(ColorToRGB(FFontColor)) & 0xFFFFFF);
        const TColor back = Colour(FSysControl->Enabled() ? scComboBox : scEditDisabled);
        // The brush gets its colour before its handle is returned, and the text background gets
        // the same one, so no differently coloured patch shows behind the letters. The hook keeps
        // the brush; the receiver only fills with it.
        FBrush->SetColor(back);
        SetBkColor(dc, COLORREF(ColorToRGB(back)) & 0xFFFFFF);
        Message.Result = reinterpret_cast<LRESULT>(BrushHandle());
        return;
    }
    if (msg == CM_FOCUSCHANGED) {
        Invalidate();
        Message.Result = CallDefaultProc(Message);
        return;
    }
    if (msg == CM_ENABLEDCHANGED) {
        // The background colour depends on the enabled state, so it is worked out again before the
        // default procedure runs.
        UpdateColors();
        Message.Result = CallDefaultProc(Message);
        return;
    }
    TMouseTrackSysControlStyleHook::WndProc(Message);
}

// ---------------------------------------------------------------------------------------------------
// statics

bool IsImageStatic(LONG_PTR Style) {
    // The type is a number within the masked bits, so it is compared as a whole; testing single
    // bits would confuse types that share some.
    const LONG_PTR type = Style & SS_TYPEMASK;
    return type == SS_ICON || type == SS_BITMAP || type == SS_ENHMETAFILE;
}

// The style is read straight from the window, because the choice is made before the base class is
// constructed and FSysControl does not exist yet.
TSysStaticStyleHook::TSysStaticStyleHook(HWND AHandle)
    : TSysStyleHook(IsImageStatic(GetWindowLongPtrW(AHandle, GWL_STYLE)) ? nullptr : AHandle) {
    // An image static is not subclassed: the hook has no wrapper, brush or font, and does nothing.
    if (!FSysControl) return;
    SetStyleElements(TStyleElements{seFont, seClient, seBorder});
    UpdateColors();
}

bool TSysStaticStyleHook::IsTextStatic() const {
    if (!FSysControl) return false;
    const LONG_PTR type = FSysControl->Style() & SS_TYPEMASK;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_LEFTNOWORDWRAP;
}

bool TSysStaticStyleHook::IsFrameOrLineStatic() const {
    if (!FSysControl) return false;
    const LONG_PTR s = FSysControl->Style(), type = s & SS_TYPEMASK;
    // SS_SUNKEN is a flag beside the type, so a text static can have it too: it then gets styled
    // text from Paint and a frame from PaintNC.
    return type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME || Holds(s, SS_SUNKEN);
}

TTextFormat TSysStaticStyleHook::StaticTextFlags() const {
    TTextFormat f{tfHidePrefix};
    if (!FSysControl) return f;
    const LONG_PTR s = FSysControl->Style(), type = s & SS_TYPEMASK;
    f.Include(type == SS_RIGHT ? tfRight : type == SS_CENTER ? tfCenter : tfLeft);
    if (Holds(s, SS_ENDELLIPSIS)) f.Include(tfEndEllipsis);
    if (Holds(s, SS_PATHELLIPSIS)) f.Include(tfPathEllipsis);
    if (Holds(s, SS_WORDELLIPSIS)) f.Include(tfWordEllipsis);
    if (Holds(s, SS_NOPREFIX)) f.Include(tfNoPrefix);
    if (Holds(s, SS_EDITCONTROL)) f.Include(tfEditControl);
    // The word ellipsis style consists of both other ellipsis bits, so these two tests cover it as
    // well. Text with an ellipsis is not wrapped, as it is meant to be cut off within its line.
    if (!Holds(s, SS_ENDELLIPSIS) && !Holds(s, SS_PATHELLIPSIS)) {
        if (type == SS_LEFTNOWORDWRAP) f.Include(tfSingleLine);
        else f.Include(tfWordBreak);
    }
    return f;
}

void TSysStaticStyleHook::UpdateColors() {
    if (!FSysControl) return;
    SetColor(Colour(scWindow));
    FFontColor = StyleServices()->GetSystemColor(clWindowText);
}

void TSysStaticStyleHook::Paint(TCanvas* Canvas) {
    if (!FSysControl) return;
    const TRect r = FSysControl->ClientRect();
    // In transparent mode the parent draws what lies behind the text, and the cleared brush keeps
    // later drawing from filling over it. Otherwise the area is filled with the style's window
    // colour.
    if (GetBkMode(Canvas->Handle()) == TRANSPARENT) {
        const TThemedElementDetails d = StyleServices()->GetElementDetails(tbCheckBoxUncheckedNormal);
        StyleServices()->DrawParentBackground(FHandle, Canvas->Handle(), &d, false);
        Canvas->Brush()->SetStyle(bsClear);
    } else {
        FillRectColor(Canvas->Handle(), r, Colour(scWindow));
    }
    const TThemedElementDetails details =
        StyleServices()->GetElementDetails(FSysControl->Enabled() ? ttlTextLabelNormal : ttlTextLabelDisabled);
    Canvas->Font()->Assign(FSysControl->Font());
    SelectObject(Canvas->Handle(), Canvas->Font()->Handle());
    TRect t = r;
    DrawText(Canvas->Handle(), details, FSysControl->Text(), t, TTextFormatFlags(StaticTextFlags()));
}

void TSysStaticStyleHook::PaintNC(TCanvas* Canvas) {
    if (!IsFrameOrLineStatic()) return;
    const int w = FSysControl->Width(), h = FSysControl->Height();
    auto bitmap = std::make_unique<TBitmap>(w, h);
    TRect r(0, 0, w, h);
    Frame3D(bitmap->Canvas(), r, StyleServices()->ColorToRGB(clBtnShadow), StyleServices()->ColorToRGB(clBtnHighlight), 1);
    // The bitmap is as large as the window, but only its outer pixel ring is wanted. In a static
    // of 100 by 20 the area from 1, 1 to 99, 19 is left untouched.
    ExcludeClipRect(Canvas->Handle(), 1, 1, w - 1, h - 1);
    Canvas->Draw(0, 0, bitmap.get());
}

void TSysStaticStyleHook::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ENABLE:
        if (FSysControl->Visible()) Invalidate();
        return;
    case WM_SETTEXT:
        // The default procedure stores the new text first, so the repaint that follows shows it.
        Message.Result = CallDefaultProc(Message);
        if (FSysControl->Visible()) Invalidate();
        return;
    case WM_PAINT:
        // Only a styled static with non-empty text is painted by the hook. Lines, frames,
        // owner-drawn types and empty labels keep the system's painting, and PaintNC adds the edge
        // where there is one.
        if (FOverridePaint && IsStyled() && IsTextStatic() && !FSysControl->Text().isEmpty()) TSysStyleHook::WndProc(Message);
        else Message.Result = CallDefaultProc(Message);
        return;
    default: TSysStyleHook::WndProc(Message); return;
    }
}

// ---------------------------------------------------------------------------------------------------
// registration

namespace {

// Counts the callers that have registered and not yet unregistered, so that several users can
// share one set of hooks.
int Registrations = 0;

struct TStdClass {
    const char16_t* Name;
    TSysStyleHookClass Hook;
};
// Both functions below walk this table, so a class added here is registered and removed together
// with the rest. Plain lists and the lists of combo boxes share one hook class.
const TStdClass StdClasses[] = {
    {u"Button", &CreateHook<TSysButtonStyleHook>},   {u"Edit", &CreateHook<TSysEditStyleHook>},
    {u"ComboLBox", &CreateHook<TSysListBoxStyleHook>}, {u"ComboBox", &CreateHook<TSysComboBoxStyleHook>},
    {u"ListBox", &CreateHook<TSysListBoxStyleHook>},  {u"Static", &CreateHook<TSysStaticStyleHook>},
};

} // namespace

void RegisterStdCtrlStyleHooks() {
    // Only the first caller registers. It is counted even if no style is available, so each call
    // still pairs with one UnRegisterStdCtrlStyleHooks; later calls do not try again while the
    // count is above zero.
    if (Registrations++ > 0) return;
    TCustomStyleServices* style = TStyleManager::ActiveStyle();
    if (!style || !style->Available()) return;
    for (const TStdClass& c : StdClasses) TSysStyleManager::RegisterSysStyleHook(QString::fromUtf16(c.Name), c.Hook);
}

void UnRegisterStdCtrlStyleHooks() {
    // A call too many does nothing, so the count cannot fall below zero. After two registrations
    // the first call here only lowers the count to 1, and the second removes the hooks.
    if (Registrations == 0 || --Registrations > 0) return;
    for (const TStdClass& c : StdClasses) TSysStyleManager::UnRegisterSysStyleHook(QString::fromUtf16(c.Name), c.Hook);
}

} // namespace styling
