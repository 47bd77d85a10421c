// skins/SkSkinsFaces.cpp: the skin's text colours, check and radio marks and theme-element map, and
// the shared button, edit-frame and list-item faces.
#include "skins/SkSkinsFaces.h"

#include "skins/SkSkinsPaint.h"

#include "win/windows.h"

#include <vector>

namespace skins {

using namespace vcl;

namespace {

// Combo-box theme part and states of the edit frame.
constexpr int CP_BORDER = 4;
// The gap in the numbering is state 3, the theme's focused state, which the edit frame does not
// use.
constexpr int CBB_NORMAL = 1, CBB_HOT = 2, CBB_DISABLED = 4;

// Asks the manager, not the skin object being painted. A skin that is not the current one
// therefore takes its own colours from Options() but branches on the current skin's type.
TSkSkinType SkinType() { return GetSkinManager()->GetSkinType(); }

template <class E> TThemedElementDetails Element(E Detail) { return ActiveStyleServices()->GetElementDetails(Detail); }

// Normal, Hot, Pressed, Disabled follow each other in a check or radio box group.
TThemedButton BoxMember(TThemedButton Normal, int Offset) { return TThemedButton(int(Normal) + Offset); }

bool IsThemedType(TSkSkinType Type) { return Type == sknWindows || Type == sknDelphiStyle; }

// The theme path of the menu marks: menu items under the system theme, everything under a style.
bool MarksThemed(bool MenuItemStyle) {
    // Check and radio boxes (MenuItemStyle false) under sknWindows get false here and are painted
    // through PaintBackground instead. Before Vista the menu marks under sknWindows are drawn by
    // hand too.
    const TSkSkinType type = SkinType();
    return (MenuItemStyle && type == sknWindows && IsWindowsVistaOrLater()) || type == sknDelphiStyle;
}

// Polygon and RoundRect outline with the pen and fill with the brush, so both get the same colour
// to make a solid shape. The change stays on the canvas; the mark painters construct a
// TCanvasColorsSaver before calling this.
void PaintIn(TCanvas* ACanvas, TColor Color) {
    ACanvas->Brush()->SetColor(Color);
    ACanvas->Pen()->SetColor(Color);
}

// A menu item's mark: menu text, under the system theme the box's text colour, under a skin the item's.
TColor MenuMarkColor(TSkSkinOptions* Skin, TSkSkinComponentsType Box, TSkSkinStatesType State) {
    // Both callers have already returned when MarksThemed() is true, so for them the sknWindows
    // case means a system before Vista, and sknDelphiStyle does not get here.
    switch (SkinType()) {
    case sknWindows: return Skin->GetTextColor(Box, State);
    case sknSkin: return Skin->GetTextColor(skncMenuItem, State);
    default: return clMenuText;
    }
}

// Draws the element at the size the style reports for it, centred in ARect, rather than stretching
// it to the rectangle.
void DrawCenteredElement(TCanvas* ACanvas, const TRect& ARect, const TThemedElementDetails& Details) {
    const TSize size = TSkSkinOptions::GetThemedElementSize(ACanvas, Details);
    TSkSkinOptions::PaintThemedElementBackground(ACanvas, CenteredRect(ARect, size.cx, size.cy), Details);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Theme elements

bool TSkSkinOptions::GetThemedElementDetails(TSkSkinComponentsType Component, bool Enabled, bool Pushed,
                                             bool HotTrack, bool Checked, bool Focused, bool Defaulted, bool Grayed,
                                             TThemedElementDetails& Details) const {
    const bool style = SkinType() == sknDelphiStyle;
    // A Delphi style counts as modern on any Windows version, so the version check matters just
    // for the system theme.
    const bool modern = style || IsWindowsVistaOrLater();
    // The conditional chains below are priority lists: the first flag that matches decides, so
    // reordering a chain changes which look wins when several flags are set.
    const bool E = Enabled, P = Pushed, H = HotTrack, C = Checked;
    switch (Component) {
    case skncDock: Details = style ? Element(ttbToolBarDontCare) : Element(trRebarDontCare); return true;
    case skncDockablePanel: Details = Element(tcpBackground); return true;
    case skncDockablePanelTitleBar: Details = Element(tcpThemedHeader); return true;
    case skncGutter: Details = Element(tmPopupGutter); return true;
    case skncPanel: Details = Element(E ? tbGroupBoxNormal : tbGroupBoxDisabled); return true;
    case skncPopup: Details = Element(tmPopupBackground); return true;
    // Enabled carries the separator's horizontality and the grip's verticality.
    case skncSeparator: Details = Element(E ? ttbSeparatorNormal : ttbSeparatorVertNormal); return true;
    case skncStatusBar: Details = Element(tsStatusRoot); return true;
    case skncStatusBarGrip: Details = Element(tsGripper); return true;
    case skncToolbar: Details = Element(trBand); return true;
    case skncToolbarGrip: Details = Element(E ? trGripperVert : trGripper); return true;
    // Enabled stands for an active window here. The system theme uses the small caption elements,
    // a style the full-size ones.
    case skncWindowTitleBar:
        if (style)
            Details = Element(E ? twCaptionActive : twCaptionInactive);
        else
            Details = Element(E ? twSmallCaptionActive : twSmallCaptionInactive);
        return true;
    case skncMenuBarItem:
        // The older menu bar element has no state variants here, so all flags are dropped. In the
        // modern branch disabled beats pushed and pushed beats hot; Checked has no effect.
        if (!modern)
            Details = Element(tmMenuBarItem);
        else
            Details = Element(!E ? tmMenuBarItemDisabled : P ? tmMenuBarItemPushed : !H ? tmMenuBarItemNormal : tmMenuBarItemHot);
        return true;
    case skncMenuItem:
        // The older branch knows plain and selected, so a disabled item under the mouse still
        // shows as selected. The modern branch has to test hot and disabled together first, or the
        // plain disabled case would hide tmPopupItemDisabledHot.
        if (!modern)
            Details = Element(!H ? tmMenuItemNormal : tmMenuItemSelected);
        else
            Details = Element(H && !E ? tmPopupItemDisabledHot : !E ? tmPopupItemDisabled : !H ? tmPopupItemNormal : tmPopupItemHot);
        return true;
    case skncToolbarItem:
        // The hot-and-checked pair comes before the single tests; after them it could not be
        // reached. For example, Enabled, HotTrack and Checked together give ttbButtonCheckedHot,
        // not ttbButtonHot.
        Details = Element(!E        ? ttbButtonDisabled
                          : P       ? ttbButtonPressed
                          : H && C  ? ttbButtonCheckedHot
                          : H       ? ttbButtonHot
                          : C       ? ttbButtonChecked
                                    : ttbButtonNormal);
        return true;
    case skncButton:
    case skncEditButton:
        // A checked button looks pressed. Focus and default show up only on a button that is
        // enabled and neither pushed, checked nor hot.
        Details = Element(!E           ? tbPushButtonDisabled
                          : P || C     ? tbPushButtonPressed
                          : H          ? tbPushButtonHot
                          : Focused || Defaulted ? tbPushButtonDefaulted
                                                 : tbPushButtonNormal);
        return true;
    case skncCheckBox: {
        // Grayed wins over Checked when choosing the group. The offset then picks the member: a
        // checked, enabled, hot box gives tbCheckBoxCheckedNormal + 1, its hot variant, and a
        // disabled one gives + 3.
        const TThemedButton group = Grayed ? tbCheckBoxMixedNormal : C ? tbCheckBoxCheckedNormal : tbCheckBoxUncheckedNormal;
        Details = Element(BoxMember(group, !E ? 3 : P ? 2 : H ? 1 : 0));
        return true;
    }
    // A label borrows the unchecked box's element, which lets GetTextColor() find a themed text
    // colour for it.
    case skncLabel: Details = Element(E ? tbCheckBoxUncheckedNormal : tbCheckBoxUncheckedDisabled); return true;
    case skncRadioButton: {
        const TThemedButton group = C ? tbRadioButtonCheckedNormal : tbRadioButtonUncheckedNormal;
        // Same offsets as for the check box: 0 normal, 1 hot, 2 pressed, 3 disabled.
        Details = Element(BoxMember(group, !E ? 3 : P ? 2 : !H ? 0 : 1));
        return true;
    }
    case skncTab:
        Details = Element(!E ? ttTabItemDisabled : P || C ? ttTabItemSelected : H ? ttTabItemHot : ttTabItemNormal);
        return true;
    // Details is left untouched here, so a caller must test the result before using it. List
    // items, edit frames and menu bars are among the components that end up here.
    default: return false;
    }
}

bool TSkSkinOptions::GetThemedElementDetails(TSkSkinComponentsType Component, TSkSkinStatesType State,
                                             TThemedElementDetails& Details) const {
    // A state carries four flags. Focused, Defaulted and Grayed are passed as false, so the
    // defaulted push button and the mixed check box can be reached only through the longer
    // overload.
    bool enabled, pushed, hot, checked;
    GetState(State, enabled, pushed, hot, checked);
    return GetThemedElementDetails(Component, enabled, pushed, hot, checked, false, false, false, Details);
}

TSize TSkSkinOptions::GetThemedElementSize(TCanvas* ACanvas, const TThemedElementDetails& Details) {
    // The result of GetElementSize is not looked at; starting from zero gives a defined size if
    // the call fills in nothing.
    TSize size{0, 0};
    ActiveStyleServices()->GetElementSize(ACanvas->Handle(), Details, esActual, size);
    return size;
}

void TSkSkinOptions::GetThemedElementTextColor(const TThemedElementDetails& Details, TColor& AColor) {
    // The lookup works on a copy, so AColor keeps its value even if a failing call writes to its
    // output.
    TColor color = AColor;
    if (ActiveStyleServices()->GetElementColor(Details, ecTextColor, color)) AColor = color;
}

TColor TSkSkinOptions::GetThemedSystemColor(TColor AColor) { return ActiveStyleServices()->GetSystemColor(AColor); }

void TSkSkinOptions::PaintThemedElementBackground(TCanvas* ACanvas, const TRect& ARect,
                                                  const TThemedElementDetails& Details) {
    HDC dc = ACanvas->Handle();
    // The DC state is saved around the drawing so that whatever DrawElement selects or clips does
    // not carry over into later painting on the same canvas.
    const int saved = SaveDC(dc);
    ActiveStyleServices()->DrawElement(dc, Details, ARect);
    RestoreDC(dc, saved);
}

void TSkSkinOptions::PaintThemedElementBackground(TCanvas* ACanvas, const TRect& ARect,
                                                  TSkSkinComponentsType Component, bool Enabled, bool Pushed,
                                                  bool HotTrack, bool Checked, bool Focused, bool Defaulted,
                                                  bool Grayed) {
    TThemedElementDetails details;
    // This overload is static and therefore has no skin of its own; the element map is asked of
    // the current skin.
    if (GetCurrentSkin()->GetThemedElementDetails(Component, Enabled, Pushed, HotTrack, Checked, Focused, Defaulted,
                                                  Grayed, details))
        PaintThemedElementBackground(ACanvas, ARect, details);
}

void TSkSkinOptions::PaintThemedElementBackground(TCanvas* ACanvas, const TRect& ARect,
                                                  TSkSkinComponentsType Component, TSkSkinStatesType State) {
    TThemedElementDetails details;
    if (GetCurrentSkin()->GetThemedElementDetails(Component, State, details))
        PaintThemedElementBackground(ACanvas, ARect, details);
}

// ---------------------------------------------------------------------------------------------------
// Text colours

TColor TSkSkinOptions::GetTextColor(TSkSkinComponentsType Component, TSkSkinStatesType State) {
    const TSkSkinType type = SkinType();
    if (type == sknSkin) {
        // An invalid state ends here with clNone and gets no fallback. A valid state whose stored
        // colour is clNone counts as unset and goes on to the defaults below.
        if (!IsValidSkinState(Component, State)) return clNone;
        const TColor own = Options(Component, State)->TextColor();
        if (own != clNone) return own;
    }
    const bool disabled = State == sknsDisabled;
    const TColor start = disabled ? clGrayText : clBtnText;
    // Starts from the plain system colour, which survives both when the component has no theme
    // element and when the element has no text colour.
    auto themed = [&] {
        TColor color = start;
        TThemedElementDetails details;
        if (GetThemedElementDetails(Component, State, details)) GetThemedElementTextColor(details, color);
        return color;
    };
    const TColor menuText = disabled ? start : clMenuText;
    switch (Component) {
    case skncDockablePanelTitleBar:
    case skncWindowTitleBar:
        // A title bar without a colour of its own in the skin borrows the toolbar item's. The
        // recursive call tries that component's stored colour first and then its default.
        if (type == sknSkin) return GetTextColor(skncToolbarItem, State);
        return IsThemedType(type) ? themed() : start;
    case skncStatusBar:
        if (type == sknSkin) return GetTextColor(skncToolbarItem, State);
        if (IsThemedType(type)) {
            TColor color = start;
            // The text colour comes from the pane element, whereas the element map gives
            // tsStatusRoot for the status bar, so themed() would ask the wrong element.
            GetThemedElementTextColor(Element(tsPane), color);
            return color;
        }
        return start;
    case skncTabToolbar:
        if (type == sknSkin) return GetTextColor(skncToolbarItem, State);
        // The tab toolbar has no theme element in the map, so under a theme it takes the colour of
        // a tab in the same state.
        return IsThemedType(type) ? GetTextColor(skncTab, State) : start;
    case skncMenuBarItem:
    case skncMenuItem: {
        if (type == sknDelphiStyle || (type == sknWindows && IsWindowsVistaOrLater())) return themed();
        if (disabled) return start;
        // Classic menus highlight the hot and pushed item (the classic bar also its open, checked one);
        // the skin and the classic bar keep menu text.
        const bool highlights = Component == skncMenuItem ? type != sknSkin : type == sknWindows;
        // An open menu bar item arrives as checked, hence the extra test for the bar; a checked
        // item inside a menu is not highlighted for that alone.
        const bool hot = State == sknsHotTrack || State == sknsPushed || State == sknsCheckedAndHotTrack ||
                         (State == sknsChecked && Component == skncMenuBarItem);
        // For example, under sknNone a hot menu item gives clHighlightText, while a hot menu bar
        // item keeps clMenuText because the bar highlights only under sknWindows.
        return highlights && hot ? clHighlightText : clMenuText;
    }
    // Under sknWindows a toolbar item takes the menu text colour and not the theme's; only a
    // Delphi style is asked for one.
    case skncToolbarItem: return type == sknDelphiStyle ? themed() : menuText;
    case skncButton:
    case skncCheckBox:
    case skncEditButton:
    case skncLabel:
    case skncRadioButton:
    case skncTab: return IsThemedType(type) ? themed() : start;
    case skncListItem: {
        // Hot tracking alone does not change the text colour of a list item; being selected does,
        // except under a skin, where the unset colour falls back to the plain one.
        const bool selected = State == sknsChecked || State == sknsCheckedAndHotTrack;
        if (type == sknSkin) return start;
        if (type == sknDelphiStyle)
            return ActiveStyleServices()->GetStyleFontColor(selected ? sfListItemTextSelected : sfListItemTextNormal);
        return selected ? clHighlightText : start;
    }
    default: return start;
    }
}

// ---------------------------------------------------------------------------------------------------
// Check and radio marks

void TSkSkinOptions::PaintMenuCheckMark(TCanvas* ACanvas, const TRect& ARect, bool Checked, bool Grayed,
                                        bool MenuItemStyle, TSkSkinStatesType State) {
    // State chooses between the disabled and the normal element; Checked and Grayed play no part
    // on this path.
    if (MarksThemed(MenuItemStyle)) {
        DrawCenteredElement(ACanvas, ARect, Element(State == sknsDisabled ? tmPopupCheckDisabled : tmPopupCheckNormal));
        return;
    }
    TCanvasColorsSaver saver(ACanvas);
    // The anchor is the lower bend of the tick, slightly off the centre. For a 16 x 16 rectangle
    // at 0,0 it is X = 7, Y = 9, and the box tick below then spans 5 to 11 in both directions.
    const int X = ARect.Left + ARect.Width() / 2 - 1, Y = ARect.Top + ARect.Height() / 2 + 1;
    // The menu mark is drawn whatever Checked and Grayed say, so whether to show one is up to the
    // caller.
    if (MenuItemStyle) {
        PaintIn(ACanvas, MenuMarkColor(this, skncCheckBox, State));
        ACanvas->Polygon({TPoint(X - 3, Y - 2), TPoint(X - 1, Y), TPoint(X + 3, Y - 4), TPoint(X + 3, Y - 3),
                          TPoint(X - 1, Y + 1), TPoint(X - 3, Y - 1)});
        return;
    }
    const TColor mark = GetTextColor(skncCheckBox, State);
    PaintBackground(ACanvas, ARect, skncCheckBox, State, true, true, false, {});
    // Set after the background, so that the tick or the filled square uses this colour whatever
    // brush and pen PaintBackground leaves behind.
    PaintIn(ACanvas, mark);
    // Checked is tested before Grayed. With neither set, just the empty box remains.
    if (Checked) {
        ACanvas->Polygon({TPoint(X - 2, Y), TPoint(X, Y + 2), TPoint(X + 4, Y - 2), TPoint(X + 4, Y - 4), TPoint(X, Y),
                          TPoint(X - 2, Y - 2)});
    } else if (Grayed) {
        // The grayed mark is a filled square 3 pixels inside the box: a 13 x 13 box gets a 7 x 7
        // square.
        TRect r = ARect;
        r.Inflate(-3, -3);
        ACanvas->FillRect(r);
    }
}

void TSkSkinOptions::PaintMenuRadioMark(TCanvas* ACanvas, const TRect& ARect, bool Checked, bool MenuItemStyle,
                                        TSkSkinStatesType State) {
    if (MarksThemed(MenuItemStyle)) {
        DrawCenteredElement(ACanvas, ARect,
                            Element(State == sknsDisabled ? tmPopupBulletDisabled : tmPopupBulletNormal));
        return;
    }
    TCanvasColorsSaver saver(ACanvas);
    if (MenuItemStyle) {
        PaintIn(ACanvas, MenuMarkColor(this, skncRadioButton, State));
        // With a centre of 8,8 the rounded square runs from 5 to 11. As in the check mark's menu
        // branch, Checked is not consulted.
        const int X = ARect.Left + ARect.Width() / 2, Y = ARect.Top + ARect.Height() / 2;
        ACanvas->RoundRect(X - 3, Y - 3, X + 3, Y + 3, 2, 2);
        return;
    }
    // The circle has a fixed size of 13 x 13 and is centred, however large ARect is; the outline
    // offsets 0 to 12 depend on that size.
    const TRect B = CenteredRect(ARect, 13, 13);
    const int x = B.Left, y = B.Top;
    // The points run clockwise from the left side. One list serves both the clip path and the
    // border line, so the fill and the frame keep the same shape.
    const std::vector<TPoint> outline{
        {x, y + 8},       {x, y + 4},       {x + 1, y + 3},   {x + 1, y + 2},   {x + 2, y + 1},   {x + 3, y + 1},
        {x + 4, y},       {x + 8, y},       {x + 9, y + 1},   {x + 10, y + 1},  {x + 11, y + 2},  {x + 11, y + 3},
        {x + 12, y + 4},  {x + 12, y + 8},  {x + 11, y + 9},  {x + 11, y + 10}, {x + 10, y + 11}, {x + 9, y + 11},
        {x + 8, y + 12},  {x + 4, y + 12},  {x + 3, y + 11},  {x + 2, y + 11},  {x + 1, y + 10},  {x + 1, y + 8}};
    HDC dc = ACanvas->Handle();
    // The body is clipped to the round outline; the caller's clip comes back afterwards.
    const int saved = SaveDC(dc);
    const std::vector<POINT> points(outline.begin(), outline.end());
    // Between BeginPath and EndPath the Polyline call is recorded and not drawn. SelectClipPath
    // then turns the path into a clip region, and RGN_AND intersects it with the existing clip, so
    // painting stays within the caller's limits.
    BeginPath(dc);
    Polyline(dc, points.data(), int(points.size()));
    EndPath(dc);
    SelectClipPath(dc, RGN_AND);
    // Borders is false because the frame is drawn separately along the round outline below.
    PaintBackground(ACanvas, B, skncRadioButton, State, true, false, false, {});
    RestoreDC(dc, saved);
    // The border is drawn after the clip is lifted, so the clip cannot cut into its edge pixels.
    // Color1 alone is used, and clNone means no border line.
    const TColor border = Options(skncRadioButton, State)->Borders()->Color1();
    if (border != clNone) {
        ACanvas->Pen()->SetColor(border);
        ACanvas->Polyline(outline);
    }
    if (Checked) {
        PaintIn(ACanvas, GetTextColor(skncRadioButton, State));
        // For a box at 0,0 this gives X = 6, Y = 7 and a rectangle from 4,4 to 9,9. GDI leaves out
        // the right and bottom edges, so the dot covers pixels 4 to 8, centred within 0 to 12.
        const int X = (B.Left + B.Right) / 2, Y = (B.Top + B.Bottom) / 2 + 1;
        ACanvas->RoundRect(X - 2, Y - 3, X + 3, Y + 2, 2, 2);
    }
}

// ---------------------------------------------------------------------------------------------------
// Faces

void DrawButtonFace(TCanvas* ACanvas, const TRect& R, bool Enabled, bool Pushed, bool HotTrack, bool Checked,
                    bool Focused, bool Defaulted) {
    switch (SkinType()) {
    case sknNone: {
        // A working copy that may shrink; R itself is needed unchanged for the focus rectangle at
        // the end.
        TRect r = R;
        FillRectFramed(ACanvas, r, clBtnFace, clNone);
        // The dark outer frame takes one pixel, and the rest of the face moves inside it so the
        // bevel does not paint over it.
        if (Focused || Defaulted) {
            FillRectFramed(ACanvas, r, clNone, clWindowFrame);
            r.Inflate(-1, -1);
        }
        // Pushed and checked buttons get a flat shadow frame in place of the raised system push
        // button.
        if (Pushed || Checked) {
            FillRectFramed(ACanvas, r, clNone, clBtnShadow);
        } else {
            RECT rc = r;
            DrawFrameControl(ACanvas->Handle(), &rc, DFC_BUTTON, DFCS_BUTTONPUSH);
        }
        break;
    }
    case sknSkin:
        // The four flags are folded into one skin state. Focused and Defaulted have no such state,
        // so under a skin Defaulted has no visible effect and Focused shows only as the rectangle
        // below.
        GetCurrentSkin()->PaintBackground(ACanvas, R, skncButton,
                                          TSkSkinOptions::GetState(Enabled, Pushed, HotTrack, Checked), true, true);
        break;
    default:
        TSkSkinOptions::PaintThemedElementBackground(ACanvas, R, skncButton, Enabled, Pushed, HotTrack, Checked,
                                                     Focused, Defaulted, false);
        break;
    }
    // Drawn for every skin type, 3 pixels inside the original R: a 75 x 25 button at 0,0 gets it
    // from 3,3 to 72,22.
    if (Focused) {
        TRect focus = R;
        focus.Inflate(-3, -3);
        DrawFocusRectangle(ACanvas, focus);
    }
}

void DrawEditFrame(TCanvas* ACanvas, const TRect& R, bool Enabled, bool HotTrack) {
    const TSkSkinType type = SkinType();
    if (type == sknSkin) {
        // Disabled beats hot, so a disabled edit does not react to the mouse.
        const TSkSkinStatesType state = !Enabled ? sknsDisabled : HotTrack ? sknsHotTrack : sknsNormal;
        GetCurrentSkin()->PaintBackground(ACanvas, R, skncEditFrame, state, true, true);
        return;
    }
    if (IsThemedType(type)) {
        // Without the combo-box theme class the classic frame stands in.
        if (HTHEME theme = OpenThemeData(nullptr, u"COMBOBOX")) {
            // The border part of the combo-box class exists from Vista on; older systems get part
            // 0 and state 0, so their frame looks the same when hot or disabled.
            const bool modern = IsWindowsVistaOrLater();
            const int part = modern ? CP_BORDER : 0;
            const int state = !modern ? 0 : !Enabled ? CBB_DISABLED : HotTrack ? CBB_HOT : CBB_NORMAL;
            RECT rc = R;
            DrawThemeBackground(theme, ACanvas->Handle(), part, state, &rc, nullptr);
            // The theme handle is opened for this one call and has to be closed before the early
            // return.
            CloseThemeData(theme);
            return;
        }
    }
    // Reached under sknNone and when no theme could be opened. The hot frame has shadow and
    // highlight edges, the idle one blends into the button face; Enabled makes no difference here.
    if (HotTrack)
        DrawSkinFrame(ACanvas, R, 0, clBtnShadow, clBtnHighlight, clBtnFace, clBtnFace);
    else
        DrawSkinFrame(ACanvas, R, 0, clBtnFace, clBtnFace, clBtnFace, clBtnFace);
}

void PaintEditFrameNC(TWinControl* AEdit, bool HotTrack, bool NoBorder) {
    // Reading Handle() would create a window that does not exist yet, so HandleAllocated() is
    // tested first.
    if (!AEdit || !AEdit->HandleAllocated()) return;
    HWND wnd = AEdit->Handle();
    // A window DC covers the non-client area too and has its origin at the window's corner, not
    // the client area's.
    HDC dc = GetWindowDC(wnd);
    if (!dc) return;
    RECT window{};
    GetWindowRect(wnd, &window);
    // GetWindowRect gives screen coordinates, so only the size is kept: a window from 100,200 to
    // 221,221 becomes 0,0 to 121,21.
    const TRect R(0, 0, window.right - window.left, window.bottom - window.top);
    const int saved = SaveDC(dc);
    // Excludes everything but a 2-pixel rim, so the painting below cannot cover the edit's text.
    ExcludeClipRect(dc, R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
    {
        TCanvas canvas;
        canvas.SetHandle(dc);
        if (NoBorder) {
            // Without a border the rim is painted in the edit's own colour and merges with its
            // interior.
            FillRectFramed(&canvas, R, AEdit->Color(), clNone);
        } else {
            // The parent's picture goes in first, so it shows wherever the frame leaves pixels
            // unpainted.
            FillParentPicture(AEdit, dc, R);
            DrawEditFrame(&canvas, R, AEdit->Enabled(), HotTrack);
        }
        // The canvas borrows the DC. It is detached and destroyed in this inner block before the
        // DC is restored and released.
        canvas.SetHandle(nullptr);
    }
    RestoreDC(dc, saved);
    ReleaseDC(wnd, dc);
}

void DrawListItemBackground(TCanvas* ACanvas, const TRect& R, bool Selected, bool HotTrack, bool Focused,
                            bool SquareCorners, bool Borders) {
    // Enabled is passed as true and Pushed as false, so a list item is painted as normal, hot,
    // checked or both.
    const TSkSkinStatesType state = TSkSkinOptions::GetState(true, false, HotTrack, Selected);
    // The font colour is left on the canvas for the caller's text.
    ACanvas->Font()->SetColor(GetCurrentSkin()->GetTextColor(skncListItem, state));
    const TSkSkinType type = SkinType();
    if (type == sknSkin) {
        // Fills with whatever brush the caller has set; the skin's item background goes on top
        // just for a selected or hot item.
        ACanvas->FillRect(R);
        if (Selected || HotTrack) {
            // All four anchors ask PaintBackground for square edges on each side; the empty set
            // requests none.
            const TAnchors square = SquareCorners ? TAnchors{akLeft, akTop, akRight, akBottom} : TAnchors{};
            GetCurrentSkin()->PaintBackground(ACanvas, R, skncListItem, state, true, Borders, false, square);
        }
        return;
    }
    // Outside a skin HotTrack does not change the background. An unselected item under sknNone or
    // sknWindows keeps the caller's brush, while a Delphi style supplies the list box colour.
    if (type == sknDelphiStyle)
        ACanvas->Brush()->SetColor(Selected ? TSkSkinOptions::GetThemedSystemColor(clHighlight)
                                            : ActiveStyleServices()->GetStyleColor(scListBox));
    else if (Selected)
        ACanvas->Brush()->SetColor(clHighlight);
    ACanvas->FillRect(R);
    // The focus rectangle belongs to this path; the skin branch has returned before it.
    if (Focused) DrawFocusRectangle(ACanvas, R);
}

} // namespace skins
