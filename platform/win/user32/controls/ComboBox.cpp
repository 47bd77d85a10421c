// "ComboBox": simple, drop-down and drop-down-list combo boxes over a "ComboLBox" list (a child for the
// simple kind, a pop-up window that closes on every path for the others) and an "Edit" for the editable
// kinds; owner-drawn items of fixed or variable height.
#include "win/user32/controls/Controls.h"
#include "win/user32/controls/ListBox.h"

#include <algorithm>
#include <string>

namespace twuser::controls {

namespace {

// The ids are only given to the children at creation. WM_COMMAND tells its sender by window
// handle, and the pop-up list is created without an id.
constexpr int EditId = 1001;
constexpr int ListId = 1000;

// One of these belongs to each combo box, attached in WM_NCCREATE and freed in WM_NCDESTROY. Items
// and the current selection live in the list window alone, so the code asks the list for them each
// time instead of keeping a copy here. A pointer to this state can die during a notification,
// because the parent's handler may destroy the box.
struct ComboState {
    HWND edit = nullptr;
    HWND list = nullptr;
    HFONT font = nullptr;
    int fieldHeight = 16;   // the selection field's item height
    int droppedHeight = 0;  // the whole height with the list open (the height the control was given)
    // A minimum, not an exact width: the wider of this and the box itself is used, so 0 means as
    // wide as the box.
    int droppedWidth = 0;
    // True from DropDown until CloseUp. CloseUp does nothing when it is false, which makes
    // repeated or nested closing harmless.
    bool dropped = false;
    // Focus in the edit counts as focus of the box. The flag pairs CBN_SETFOCUS with CBN_KILLFOCUS
    // when the focus moves between the box and its own windows.
    bool focused = false;
    bool beenFocused = false;  // the edit's text was selected when the box first took the focus
    bool buttonDown = false;  // the button is drawn pushed
    int selAtDrop = -1;       // the selection when the list opened, or last chosen by key (restored on cancel)
    bool extendedUi = false;
    bool syncing = false;  // the edit is being given the selected item's text: not the user's editing
};

LONG StyleOf(HWND h) { return GetWindowLongW(h, GWL_STYLE); }
// The low two bits are a number, not flags: simple is 1, drop-down 2 and drop-down-list 3. Compare
// with ==, since a bit test for simple would also match 3.
UINT Kind(HWND h) { return UINT(StyleOf(h)) & 3; }
bool OwnerDrawn(HWND h) { return StyleOf(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE); }
int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

// The 6 pixels are a 2-pixel edge and a 1-pixel margin, above and below. With a field height of 16
// the box is 22 high, FieldRect gives 18 of it and Layout leaves the edit 16.
int ClosedHeight(const ComboState* s) { return s->fieldHeight + 6; }

// A drop-down combo box takes the height of its selection field.
void FitClosedHeight(HWND hwnd, const ComboState* s) {
    // The simple kind shows its list inside its own rectangle, so its height stays as given.
    if (Kind(hwnd) == CBS_SIMPLE) return;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // WM_WINDOWPOSCHANGING sees exactly the closed height here and so leaves droppedHeight alone.
    // That holds only if fieldHeight is already updated when this runs.
    SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, ClosedHeight(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT List(ComboState* s, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageW(s->list, msg, wp, lp); }
// Negative when nothing is selected, as LB_ERR is -1.
int CurSel(ComboState* s) { return int(List(s, LB_GETCURSEL)); }

// The length the list answers leaves out the terminator, so the buffer is one longer and is
// trimmed afterwards: "Red" has length 3, is read into 4 units and is cut back to 3. A bad index
// gives an empty string.
std::u16string ItemText(ComboState* s, int i) {
    const LRESULT n = List(s, LB_GETTEXTLEN, WPARAM(i));
    if (n == LB_ERR || n < 0) return {};
    std::u16string t(size_t(n) + 1, u'\0');
    List(s, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(t.data()));
    t.resize(size_t(n));
    return t;
}

// Shares its left side with the right side of FieldRect. In a client area 100 wide with a 17-pixel
// scroll bar, the button spans 81 to 98 and the field 2 to 81.
RECT ButtonRect(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    InflateRect(&rc, -2, -2);
    rc.left = rc.right - ButtonWidth();
    return rc;
}

// In the simple kind the client area also holds the list, so the bottom comes from the field
// height; there is no button to leave room for.
RECT FieldRect(HWND hwnd, const ComboState* s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    InflateRect(&rc, -2, -2);
    if (Kind(hwnd) != CBS_SIMPLE) rc.right -= ButtonWidth();
    else rc.bottom = rc.top + s->fieldHeight + 2;
    return rc;
}

// The edit shows the selected item's text, selected whole only while the box has the focus: the edit
// keeps showing a selection without it, so a box changed by the program while unfocused shows none.
void SyncEdit(HWND, ComboState* s) {
    // A drop-down list has no edit: Paint draws the selected text itself, so callers invalidate
    // the box as well.
    if (!s->edit) return;
    const int i = CurSel(s);
    const std::u16string t = i >= 0 ? ItemText(s, i) : std::u16string();
    // Setting the text makes the edit send EN_UPDATE and EN_CHANGE back to the box before the call
    // returns. The flag makes WM_COMMAND ignore both, so the parent is not told of typing that did
    // not happen.
    s->syncing = true;
    SetWindowTextW(s->edit, t.c_str());
    s->syncing = false;
    if (s->focused) SendMessageW(s->edit, EM_SETSEL, 0, -1);
}

void Notify(HWND hwnd, WORD code) { NotifyParent(hwnd, code); }

void Layout(HWND hwnd, ComboState* s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (s->edit) {
        const RECT f = FieldRect(hwnd, s);
        MoveWindow(s->edit, f.left + 1, f.top + 1, f.right - f.left - 2, f.bottom - f.top - 2, TRUE);
    }
    if (Kind(hwnd) == CBS_SIMPLE) {
        // The list starts right below the field's frame. With a field height of 16 and a client
        // height of 120 it starts at 22 and is 98 high; a box too short for it gets a list of
        // height 0. The pop-up list is placed by DropDown instead.
        const int top = s->fieldHeight + 6;
        MoveWindow(s->list, 0, top, rc.right, std::max<int>(0, rc.bottom - top), TRUE);
    }
}

// Every way of closing the list ends here. Accepting keeps the list's current selection;
// cancelling puts back selAtDrop. The parent hears CBN_SELENDOK or CBN_SELENDCANCEL, then
// CBN_CLOSEUP, and last CBN_SELCHANGE if an accepted selection differs from selAtDrop.
void CloseUp(HWND hwnd, ComboState* s, bool accept) {
    if (!s->dropped) return;
    // Cleared before anything else: releasing the capture below can bring WM_CAPTURECHANGED back
    // through ListMouse, which asks for a cancel. With the flag already false that inner call
    // returns at once.
    s->dropped = false;
    s->buttonDown = false;
    // Restored before the notification, so a parent that asks for the selection in its handler
    // already gets the old one. A selAtDrop of -1 leaves nothing selected.
    if (!accept) List(s, LB_SETCURSEL, WPARAM(s->selAtDrop));
    Notify(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    // The parent may have destroyed the box in its handler, and the state with it; the same check
    // follows each later step that can run the parent's code.
    if (!IsWindow(hwnd)) return;
    if (GetCapture() == s->list) ReleaseCapture();
    ShowWindow(s->list, SW_HIDE);
    // The field is drawn again before the parent hears the list is closed.
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    if (!IsWindow(hwnd)) return;
    Notify(hwnd, CBN_CLOSEUP);
    if (!IsWindow(hwnd)) return;
    // Key steps in an open list were already reported and moved selAtDrop. Opened at item 2 and
    // stepped to 3 by key, the list closes on Enter with 3 equal to 3, and no second CBN_SELCHANGE
    // is sent.
    if (accept && CurSel(s) != s->selAtDrop) {
        SyncEdit(hwnd, s);
        Notify(hwnd, CBN_SELCHANGE);
    }
}

// A drop-down asked for by a program (CB_SHOWDROPDOWN) leaves the focus where it is, as the real
// platform does; one by the user takes it.
void DropDown(HWND hwnd, ComboState* s, bool takeFocus = true) {
    // A simple box has no pop-up, and a disabled or already open one stays as it is.
    if (s->dropped || Kind(hwnd) == CBS_SIMPLE || !IsWindowEnabled(hwnd)) return;
    // Sent before the list is measured and its selection read, so a parent can fill the list in
    // its handler and the new items count. The handler may also destroy the box, hence the fresh
    // look at the state.
    Notify(hwnd, CBN_DROPDOWN);
    if (!IsWindow(hwnd) || !(s = StateOf<ComboState>(hwnd))) return;
    if (takeFocus && GetFocus() != hwnd && GetFocus() != s->edit) SetFocus(s->edit ? s->edit : hwnd);
    s->dropped = true;
    s->buttonDown = true;
    // This is what a cancel goes back to, and what CloseUp compares an accepted choice with.
    s->selAtDrop = CurSel(s);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    const int width = std::max<int>(s->droppedWidth, wr.right - wr.left);
    const int items = int(List(s, TW_LBM_TOTALHEIGHT));
    const int itemH = int(List(s, LB_GETITEMHEIGHT, 0));
    // The room is the given height less the closed box. Given 200 with the box 22 high, 178
    // remain.
    const int room = std::max(s->droppedHeight - (wr.bottom - wr.top), itemH);
    // The list is as high as its items need, up to the room, which is cut to whole items unless
    // CBS_NOINTEGRALHEIGHT is set. With a room of 178 and items of 16, up to 176 fit, so 5 items
    // take 80. At least one item's height is kept for an empty list, max(1, itemH) prevents a
    // division by zero, and 2 is added for the border.
    const int height = std::max(std::min(items, (StyleOf(hwnd) & CBS_NOINTEGRALHEIGHT) ? room : room - room % std::max(1, itemH)), itemH) + 2;
    // Below the combo box, or above it when the work area ends first (a task bar lies over the rest).
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromRect(&wr, MONITOR_DEFAULTTONEAREST), &mi);
    int y = wr.bottom;
    // It moves above only if it does not fit below and does fit above; otherwise it stays below,
    // even if cut off. With a work area from 0 to 1040, a box from 1000 to 1022 and a height of
    // 82, 1104 is too low, so the list goes to 918.
    if (y + height > mi.rcWork.bottom && wr.top - height >= mi.rcWork.top) y = wr.top - height;
    SetWindowPos(s->list, HWND_TOPMOST, wr.left, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (s->selAtDrop >= 0) List(s, LB_SETTOPINDEX, WPARAM(s->selAtDrop));
    // With the capture the list also gets presses made outside it, which is how a click elsewhere
    // closes it. It is taken once the list is visible and dropped is set, as losing it counts as a
    // cancel.
    SetCapture(s->list);
    // The field is drawn again at once, without its focus look, before the list paints.
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

// Mouse messages of the dropped list (it holds the capture): hover highlights, a release on an item
// chooses it, a press outside cancels.
LRESULT ListMouse(HWND hwnd, ComboState* s, UINT msg, LPARAM lp) {
    // Something else took the capture, so the list can no longer see outside presses and is
    // cancelled. When CloseUp itself gave the capture up, dropped is already false and nothing
    // happens.
    if (msg == WM_CAPTURECHANGED) {
        CloseUp(hwnd, s, false);
        return 0;
    }
    // The coordinates are relative to the list and must be read as signed: above or left of it
    // they are negative while it holds the capture.
    const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    RECT rc;
    GetClientRect(s->list, &rc);
    const bool inside = PtInRect(&rc, pt);
    const int item = inside ? int(List(s, TW_LBM_ITEMAT, 0, lp)) : -1;
    switch (msg) {
    case WM_MOUSEMOVE:
        // Off the items the last highlight stays as it was.
        if (item >= 0) List(s, TW_LBM_HOTITEM, WPARAM(item));
        return 0;
    case WM_LBUTTONDOWN:
        if (!inside) {
            // The press that closes the list is not passed on (a second press on the button closes it).
            CloseUp(hwnd, s, false);
        }
        return 0;
    case WM_LBUTTONUP:
        if (item >= 0) {
            // The item under the release is highlighted first, since the release need not follow a
            // move over the same item; CloseUp then accepts what the list has selected.
            List(s, TW_LBM_HOTITEM, WPARAM(item));
            CloseUp(hwnd, s, true);
        } else if (s->buttonDown) {
            s->buttonDown = false;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    default: return 0;
    }
}

// A choice by key or wheel: the parent hears of it at once, whether the list is open or not (a closed
// list first ends the selection with CBN_SELENDOK, as when it closes).
void SelectAndTell(HWND hwnd, ComboState* s, int i) {
    const int count = int(List(s, LB_GETCOUNT));
    if (count == 0) return;
    i = std::clamp(i, 0, count - 1);
    if (i == CurSel(s)) return;
    List(s, LB_SETCURSEL, WPARAM(i));
    // It also stops CloseUp from reporting the same choice again when the list is accepted.
    if (s->dropped) s->selAtDrop = i;  // kept when the list is cancelled
    else {
        Notify(hwnd, CBN_SELENDOK);
        // The CBN_SELENDOK handler may have destroyed the box, so the state is fetched again
        // before use.
        if (!IsWindow(hwnd) || !(s = StateOf<ComboState>(hwnd))) return;
    }
    SyncEdit(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, CBN_SELCHANGE);
}

// Serves both the box and its edit, which forwards keys through ComboEditProc. True means the key
// is used up; on false the caller hands it to its default handling.
bool KeyDown(HWND hwnd, ComboState* s, WPARAM vk) {
    const bool alt = GetKeyState(VK_MENU) < 0;
    // These keys toggle the list: they open a closed one and accept an open one. Alt with up opens
    // as well as alt with down.
    if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
        if (s->dropped) CloseUp(hwnd, s, true);
        else DropDown(hwnd, s);
        return true;
    }
    // Enter and Escape count only while the list is open. With it closed they reach the default
    // case below and are left to the caller.
    if (s->dropped) {
        if (vk == VK_ESCAPE) {
            CloseUp(hwnd, s, false);
            return true;
        }
        if (vk == VK_RETURN) {
            CloseUp(hwnd, s, true);
            return true;
        }
    }
    const int cur = CurSel(s);
    int to = cur;
    switch (vk) {
    case VK_UP: to = cur - 1; break;
    case VK_DOWN: to = cur + 1; break;
    // A page is a fixed 8 items, whatever the list's height.
    case VK_PRIOR: to = cur - 8; break;
    case VK_NEXT: to = cur + 8; break;
    case VK_HOME:
        // In an editable box Home and End belong to the caret.
        if (s->edit) return false;
        to = 0;
        break;
    case VK_END:
        if (s->edit) return false;
        to = int(List(s, LB_GETCOUNT)) - 1;
        break;
    default: return false;
    }
    // From no selection (-1), up gives -2 and down gives 0, and both choose the first item; page
    // down gives 7. SelectAndTell limits the upper end.
    SelectAndTell(hwnd, s, to < 0 ? 0 : to);
    return true;
}

void Paint(HWND hwnd, HDC hdc) {
    auto* s = StateOf<ComboState>(hwnd);
    if (!s) return;
    // The DC may come from the caller through WM_PRINTCLIENT, so the font, colours and background
    // mode set below are undone at the end.
    const int saved = SaveDC(hdc);
    SelectObject(hdc, s->font ? s->font : DefaultGuiFont());
    RECT rc;
    GetClientRect(hwnd, &rc);
    const bool simple = Kind(hwnd) == CBS_SIMPLE;
    RECT frame = rc;
    // Only the field is framed in the simple kind; the child list below paints itself.
    if (simple) frame.bottom = frame.top + s->fieldHeight + 6;
    HBRUSH bg = ControlColor(hwnd, hdc, IsWindowEnabled(hwnd) ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    FillRect(hdc, &frame, bg);
    DrawEdge(hdc, &frame, EDGE_SUNKEN, BF_RECT);
    if (!simple) {
        RECT b = ButtonRect(hwnd);
        const int state = !IsWindowEnabled(hwnd) ? CBXS_DISABLED : s->buttonDown ? CBXS_PRESSED : CBXS_NORMAL;
        // The classic button is drawn only when no themed one was.
        if (!ThemedPart(hwnd, hdc, u"ComboBox", CP_DROPDOWNBUTTON, state, b))
            DrawFrameControl(hdc, &b, DFC_SCROLL,
                             DFCS_SCROLLCOMBOBOX | (s->buttonDown ? DFCS_PUSHED | DFCS_FLAT : 0) |
                                 (IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE));
    }
    // Only this kind has no edit, so only here must the box draw the selected item itself.
    if (Kind(hwnd) == CBS_DROPDOWNLIST) {
        RECT f = FieldRect(hwnd, s);
        InflateRect(&f, -1, -1);
        const int i = CurSel(s);
        // While the list is open the field loses its highlight, as the list shows the current
        // item.
        const bool highlight = s->focused && !s->dropped;
        if (OwnerDrawn(hwnd)) {
            DRAWITEMSTRUCT d{};
            d.CtlType = ODT_COMBOBOX;
            d.CtlID = UINT(GetDlgCtrlID(hwnd));
            // With nothing selected the parent is still asked to draw, with an item id of UINT(-1)
            // and item data of 0. ODS_COMBOBOXEDIT lets it tell the field from a row of the list.
            d.itemID = UINT(i);
            d.itemAction = ODA_DRAWENTIRE;
            d.itemState = ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0) |
                          (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
            d.hwndItem = hwnd;
            d.hDC = hdc;
            d.rcItem = f;
            d.itemData = i >= 0 ? ULONG_PTR(List(s, LB_GETITEMDATA, WPARAM(i))) : 0;
            SendMessageW(GetParent(hwnd), WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
        } else {
            if (highlight) {
                FillRect(hdc, &f, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else if (!IsWindowEnabled(hwnd)) {
                SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
            }
            SetBkMode(hdc, TRANSPARENT);
            const std::u16string t = i >= 0 ? ItemText(s, i) : std::u16string();
            RECT tr = f;
            tr.left += 2;
            // DT_NOPREFIX keeps an ampersand in an item as a plain character.
            DrawTextW(hdc, t.c_str(), int(t.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            if (highlight && !(SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) DrawFocusRect(hdc, &f);
        }
    }
    RestoreDC(hdc, saved);
}

// The edit of a combo box passes the keys that open, close and step the list to the combo box.
LRESULT CALLBACK ComboEditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
    const HWND combo = GetParent(edit);
    auto* s = StateOf<ComboState>(combo);
    if (s && (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN)) {
        const bool alt = GetKeyState(VK_MENU) < 0;
        // Enter and Escape are forwarded only while the list is open, so otherwise they keep their
        // usual meaning. Left, right, Home and End are not in the set and stay with the caret.
        const bool forward = wp == VK_F4 || wp == VK_UP || wp == VK_DOWN || wp == VK_PRIOR || wp == VK_NEXT ||
                             (s->dropped && (wp == VK_ESCAPE || wp == VK_RETURN)) || (alt && wp == VK_DOWN);
        if (forward && KeyDown(combo, s, wp)) return 0;
    }
    // In an editable box the edit has the focus, so a dialog puts this question to it and not to
    // the box. Claiming Enter and Escape while the list is open lets them arrive here as keys.
    if (s && msg == WM_GETDLGCODE) {
        LRESULT code = EditProc(edit, msg, wp, lp);
        if (const auto* m = reinterpret_cast<const MSG*>(lp);
            s->dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    return EditProc(edit, msg, wp, lp);
}

void Create(HWND hwnd, ComboState* s, const CREATESTRUCTW* cs) {
    s->fieldHeight = FontHeight(hwnd, nullptr);
    const LONG style = StyleOf(hwnd);
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        // The selection field's height is asked with item -1.
        MEASUREITEMSTRUCT m{};
        m.CtlType = ODT_COMBOBOX;
        m.CtlID = UINT(GetDlgCtrlID(hwnd));
        m.itemID = UINT(-1);
        // Filled in beforehand, so a parent that does not answer leaves the font's height in
        // effect.
        m.itemHeight = UINT(s->fieldHeight);
        SendMessageW(GetParent(hwnd), WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
        s->fieldHeight = int(m.itemHeight);
    }
    // Must be taken from the creation data: WM_CREATE shrinks the window to its closed height
    // right afterwards.
    s->droppedHeight = cs->cy;
    // LBS_NOINTEGRALHEIGHT keeps the list at the exact size it is given, as DropDown does the
    // rounding to whole items and adds the border.
    DWORD listStyle = LBS_COMBOBOX | LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT;
    if (style & CBS_SORT) listStyle |= LBS_SORT;
    if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
    if (style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
    if (style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
    if (style & CBS_DISABLENOSCROLL) listStyle |= LBS_DISABLENOSCROLL;
    if (Kind(hwnd) == CBS_SIMPLE) {
        s->list = CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY, u"ComboLBox", u"", listStyle | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                  hwnd, reinterpret_cast<HMENU>(INT_PTR(ListId)), nullptr, hwnd);
    } else {
        // Created hidden and without a size; DropDown sizes and shows it on each opening. The
        // tool-window style keeps it off the task bar.
        s->list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"ComboLBox", u"", listStyle | WS_POPUP | WS_BORDER,
                                  0, 0, 0, 0, hwnd, nullptr, nullptr, hwnd);
    }
    if (Kind(hwnd) != CBS_DROPDOWNLIST) {
        // ES_NOHIDESEL shows a selection even without the focus, which is why SyncEdit selects the
        // text only in a focused box.
        DWORD es = WS_CHILD | WS_VISIBLE | ES_NOHIDESEL | ES_LEFT;
        // A combo made disabled has a disabled field: WM_ENABLE reaches the field only on a later change.
        if (style & WS_DISABLED) es |= WS_DISABLED;
        if (style & CBS_AUTOHSCROLL) es |= ES_AUTOHSCROLL;
        if (style & CBS_UPPERCASE) es |= ES_UPPERCASE;
        if (style & CBS_LOWERCASE) es |= ES_LOWERCASE;
        // The window name can be a resource number instead of a pointer; it is then not read as
        // text and the edit starts empty.
        s->edit = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"Edit", cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : u"", es, 0, 0,
                                  0, 0, hwnd, reinterpret_cast<HMENU>(INT_PTR(EditId)), nullptr, nullptr);
        SetWindowLongPtrW(s->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ComboEditProc));
    }
}

} // namespace

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* s = StateOf<ComboState>(hwnd);
    // Some messages arrive before WM_NCCREATE attaches the state, and the cases below use it
    // without checking.
    if (!s && msg != WM_NCCREATE) return DefWindowProcW(hwnd, msg, wp, lp);
    // The edit and the list are coloured by the box's parent, as the box itself is.
    if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC && GetParent(hwnd))
        return SendMessageW(GetParent(hwnd), msg, wp, lp);
    switch (msg) {
    case WM_NCCREATE: {
        AttachState<ComboState>(hwnd);
        // Scroll-bar styles are meant for the list: the combo box itself has none.
        const LONG style = StyleOf(hwnd);
        if (style & (WS_VSCROLL | WS_HSCROLL)) SetWindowLongW(hwnd, GWL_STYLE, style & ~(WS_VSCROLL | WS_HSCROLL));
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    case WM_CREATE:
        // Create comes first, since the closed height needs the measured field and Layout moves
        // the windows made there.
        Create(hwnd, s, reinterpret_cast<const CREATESTRUCTW*>(lp));
        if (Kind(hwnd) != CBS_SIMPLE)
            SetWindowPos(hwnd, nullptr, 0, 0, reinterpret_cast<const CREATESTRUCTW*>(lp)->cx, ClosedHeight(s),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Layout(hwnd, s);
        return 0;
    case WM_DESTROY:
        if (s->dropped && GetCapture() == s->list) ReleaseCapture();
        // The simple kind's list is a child and goes with the box. A pop-up is not among its
        // children and is destroyed here. The state stays until WM_NCDESTROY, so messages sent
        // meanwhile still find it.
        if (s->list && !(GetWindowLongW(s->list, GWL_STYLE) & WS_CHILD)) DestroyWindow(s->list);
        return 0;
    case WM_NCDESTROY:
        FreeState<ComboState>(hwnd);
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_WINDOWPOSCHANGING: {
        // A drop-down combo keeps its closed height; a height it is given is the height with the list open.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        // With a closed height of 22, a request for 200 is stored as the open height and the
        // window stays at 22. A request for exactly 22 stores nothing, so the control's own
        // resizing does not lose the open height.
        if (Kind(hwnd) != CBS_SIMPLE && !(pos->flags & SWP_NOSIZE) && pos->cy != ClosedHeight(s)) {
            s->droppedHeight = pos->cy;
            pos->cy = ClosedHeight(s);
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    case WM_SIZE: Layout(hwnd, s); return 0;
    case WM_GETDLGCODE: {
        // Claiming the arrow keys lets them step the list in a dialog instead of moving the focus
        // to another control.
        LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS;
        // While the list is open, Enter and Escape close it instead of the dialog.
        if (const auto* m = reinterpret_cast<const MSG*>(lp);
            s->dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    // Paint fills its whole frame, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: PaintOrPrint(hwnd, msg == WM_PRINTCLIENT ? wp : 0, Paint); return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wp);
        if (s->edit) SendMessageW(s->edit, WM_SETFONT, wp, lp);
        SendMessageW(s->list, WM_SETFONT, wp, lp);
        // Owner-drawn boxes keep the height their parent set, whatever the font.
        if (!OwnerDrawn(hwnd)) {
            s->fieldHeight = FontHeight(hwnd, s->font);
            FitClosedHeight(hwnd, s);
        }
        // Needed even without a change of window size: the simple kind is never resized here, yet
        // its edit and list must follow the new field height.
        Layout(hwnd, s);
        if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT:
        if (s->edit) return SendMessageW(s->edit, WM_SETTEXT, wp, lp);
        {
            // A drop-down list shows only its items: the text selects the item it names.
            const LRESULT i = List(s, LB_FINDSTRINGEXACT, WPARAM(-1), lp);
            if (i == LB_ERR) return CB_ERR;
            List(s, LB_SETCURSEL, WPARAM(i));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
    case WM_GETTEXT:
        if (s->edit) return SendMessageW(s->edit, WM_GETTEXT, wp, lp);
        return CopyText(CurSel(s) >= 0 ? ItemText(s, CurSel(s)) : std::u16string(), wp, lp);
    case WM_GETTEXTLENGTH:
        if (s->edit) return SendMessageW(s->edit, WM_GETTEXTLENGTH, 0, 0);
        return CurSel(s) >= 0 ? LRESULT(ItemText(s, CurSel(s)).size()) : 0;
    case WM_ENABLE:
        if (s->edit) EnableWindow(s->edit, BOOL(wp));
        EnableWindow(s->list, BOOL(wp));
        // An open list holds the capture, so disabling or hiding the box has to cancel it.
        if (!wp) CloseUp(hwnd, s, false);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SHOWWINDOW:
        if (!wp) CloseUp(hwnd, s, false);
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_CANCELMODE: CloseUp(hwnd, s, false); return 0;
    case WM_SETFOCUS:
        if (s->edit) {
            // The focused flag and CBN_SETFOCUS are left to EN_SETFOCUS from the edit. Only the
            // first focus selects all the text; later ones keep the edit's own selection.
            SetFocus(s->edit);
            if (!s->beenFocused) {
                s->beenFocused = true;
                SendMessageW(s->edit, EM_SETSEL, 0, -1);
            }
            return 0;
        }
        if (!s->focused) {
            s->focused = true;
            InvalidateRect(hwnd, nullptr, TRUE);
            Notify(hwnd, CBN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS: {
        const HWND to = reinterpret_cast<HWND>(wp);
        // The focus stays within the control, so the list remains open and the parent hears
        // nothing.
        if (to == s->edit || to == s->list) return 0;
        CloseUp(hwnd, s, false);
        if (s->focused) {
            s->focused = false;
            InvalidateRect(hwnd, nullptr, TRUE);
            Notify(hwnd, CBN_KILLFOCUS);
        }
        return 0;
    }
    case WM_DRAWITEM: {
        // An item drawing asked of the combo box (by its list) goes to its parent as the combo's own.
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        if (!d) return 0;
        d->CtlType = ODT_COMBOBOX;
        d->CtlID = UINT(GetDlgCtrlID(hwnd));
        d->hwndItem = hwnd;
        return SendMessageW(GetParent(hwnd), WM_DRAWITEM, d->CtlID, lp);
    }
    case WM_COMMAND: {
        const HWND from = reinterpret_cast<HWND>(lp);
        // The list does not report this way; its notices come as TW_CBLM_LISTNOTIFY.
        if (from != s->edit) return 0;
        switch (HIWORD(wp)) {
        case EN_SETFOCUS:
            if (!s->focused) {
                s->focused = true;
                Notify(hwnd, CBN_SETFOCUS);
            }
            break;
        case EN_KILLFOCUS: {
            // EN_KILLFOCUS does not say where the focus went, so the current focus is asked for.
            const HWND to = GetFocus();
            if (to == hwnd || to == s->list) break;
            CloseUp(hwnd, s, false);
            if (s->focused) {
                s->focused = false;
                Notify(hwnd, CBN_KILLFOCUS);
            }
            break;
        }
        case EN_UPDATE:
            if (!s->syncing) Notify(hwnd, CBN_EDITUPDATE);
            break;
        case EN_CHANGE: {
            if (s->syncing) break;
            // Typing in an open list highlights the first item the text begins.
            if (s->dropped) {
                // Holds 255 characters and the terminator; longer text is cut for the search only.
                WCHAR buf[256];
                GetWindowTextW(s->edit, buf, 256);
                const LRESULT i = List(s, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(buf));
                if (i != LB_ERR) List(s, TW_LBM_HOTITEM, WPARAM(i));
            }
            Notify(hwnd, CBN_EDITCHANGE);
            break;
        }
        default: break;
        }
        return 0;
    }
    case TW_CBLM_LISTNOTIFY:
        // In the other kinds CloseUp and SelectAndTell report the selection, so a notice from
        // their list is not passed on, which would tell the parent twice.
        if (Kind(hwnd) == CBS_SIMPLE && wp == LBN_SELCHANGE) {
            SyncEdit(hwnd, s);
            Notify(hwnd, CBN_SELCHANGE);
        } else if (wp == LBN_DBLCLK) {
            Notify(hwnd, CBN_DBLCLK);
        }
        return 0;
    case TW_CBLM_LISTMOUSE: return ListMouse(hwnd, s, UINT(wp), lp);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        const RECT b = ButtonRect(hwnd);
        // The whole face of a drop-down list works as its button. An editable drop-down opens only
        // from the button, and a press elsewhere goes to the edit.
        if (Kind(hwnd) == CBS_DROPDOWNLIST || (Kind(hwnd) == CBS_DROPDOWN && PtInRect(&b, pt))) {
            if (GetFocus() != hwnd && !s->edit) SetFocus(hwnd);
            // Moving the focus runs the parent's code, which may have destroyed the box.
            if (!(s = StateOf<ComboState>(hwnd))) return 0;
            if (s->dropped) CloseUp(hwnd, s, true);
            else DropDown(hwnd, s);
        } else if (s->edit) {
            SetFocus(s->edit);
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
        // One message moves one item, whatever its delta: 120 and 240 both step up by one. The
        // wheel does nothing here while the list is open.
        if (!s->dropped) SelectAndTell(hwnd, s, CurSel(s) + (GET_WHEEL_DELTA_WPARAM(wp) > 0 ? -1 : 1));
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (KeyDown(hwnd, s, wp)) return 0;
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_CHAR:
        // Control characters and the space are left out. The search starts after the current item
        // and wraps, so pressing a letter again goes to the next item that begins with it. An open
        // list only highlights the match; a closed one selects and reports it.
        if (!s->edit && wp > 0x20) {
            // Type-ahead on the list, as a list box does.
            const WCHAR what[2] = {WCHAR(wp), 0};
            const LRESULT i = List(s, LB_FINDSTRING, WPARAM(CurSel(s)), reinterpret_cast<LPARAM>(what));
            if (i != LB_ERR) {
                if (s->dropped) List(s, TW_LBM_HOTITEM, WPARAM(i));
                else SelectAndTell(hwnd, s, int(i));
            }
        }
        return 0;
    case CB_ADDSTRING: {
        const LRESULT r = List(s, LB_ADDSTRING, 0, lp);
        return r;
    }
    case CB_INSERTSTRING: return List(s, LB_INSERTSTRING, wp, lp);
    case CB_DELETESTRING: {
        const LRESULT r = List(s, LB_DELETESTRING, wp, 0);
        // The field of a drop-down list may have been showing the deleted item.
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case CB_RESETCONTENT:
        List(s, LB_RESETCONTENT);
        if (s->edit) SetWindowTextW(s->edit, u"");
        InvalidateRect(hwnd, nullptr, TRUE);
        return CB_OKAY;
    case CB_INITSTORAGE: return List(s, LB_INITSTORAGE, wp, lp);
    case CB_GETCOUNT: return List(s, LB_GETCOUNT);
    case CB_GETCURSEL: return List(s, LB_GETCURSEL);
    // A selection made by the program sends no notification. A negative index clears the
    // selection, and SyncEdit then empties the edit.
    case CB_SETCURSEL: {
        const LRESULT r = List(s, LB_SETCURSEL, wp);
        if (INT_PTR(wp) < 0) List(s, LB_SETCURSEL, WPARAM(-1));
        SyncEdit(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case CB_GETLBTEXT: return List(s, LB_GETTEXT, wp, lp);
    case CB_GETLBTEXTLEN: return List(s, LB_GETTEXTLEN, wp);
    case CB_GETITEMDATA: return List(s, LB_GETITEMDATA, wp);
    case CB_SETITEMDATA: return List(s, LB_SETITEMDATA, wp, lp);
    case CB_FINDSTRING: return List(s, LB_FINDSTRING, wp, lp);
    case CB_FINDSTRINGEXACT: return List(s, LB_FINDSTRINGEXACT, wp, lp);
    case CB_SELECTSTRING: {
        // Matches the beginning of an item. Without a match the selection and the edit's text stay
        // as they were.
        const LRESULT i = List(s, LB_FINDSTRING, wp, lp);
        if (i != LB_ERR) {
            List(s, LB_SETCURSEL, WPARAM(i));
            SyncEdit(hwnd, s);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return i;
    }
    case CB_GETTOPINDEX: return List(s, LB_GETTOPINDEX);
    case CB_SETTOPINDEX: return List(s, LB_SETTOPINDEX, wp) == LB_ERR ? CB_ERR : 0;
    case CB_SHOWDROPDOWN:
        if (wp) DropDown(hwnd, s, false);
        else CloseUp(hwnd, s, false);
        return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped;
    // With a box 150 wide, setting 100 stores 100 but answers 150.
    case CB_SETDROPPEDWIDTH: s->droppedWidth = int(wp); [[fallthrough]];  // answers the width in effect
    case CB_GETDROPPEDWIDTH: {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        return std::max<LRESULT>(s->droppedWidth, wr.right - wr.left);
    }
    case CB_GETDROPPEDCONTROLRECT: {
        if (!lp) return CB_ERR;
        RECT wr;
        GetWindowRect(hwnd, &wr);
        wr.right = wr.left + std::max<LONG>(s->droppedWidth, wr.right - wr.left);
        wr.bottom = wr.top + std::max(s->droppedHeight, ClosedHeight(s));
        *reinterpret_cast<RECT*>(lp) = wr;
        return TRUE;
    }
    case CB_SETITEMHEIGHT: {
        const int h = int(LOWORD(lp));
        if (h <= 0 || h > 255) return CB_ERR;
        // Index -1 means the selection field, any other a row of the list. The cast is needed as
        // WPARAM is unsigned. The field height is stored before the window is fitted to it.
        if (INT_PTR(wp) == -1) {
            s->fieldHeight = h;
            FitClosedHeight(hwnd, s);
            Layout(hwnd, s);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        return List(s, LB_SETITEMHEIGHT, wp, lp) == LB_ERR ? CB_ERR : 0;
    }
    case CB_GETITEMHEIGHT:
        if (INT_PTR(wp) == -1) return s->fieldHeight;
        return List(s, LB_GETITEMHEIGHT, wp);
    case CB_SETEDITSEL:
        if (!s->edit) return CB_ERR;
        // The two ends are signed 16-bit halves. A high word of 0xFFFF must become -1, which means
        // the end of the text; unsigned it would be 65535.
        SendMessageW(s->edit, EM_SETSEL, WPARAM(SHORT(LOWORD(lp))), LPARAM(SHORT(HIWORD(lp))));
        return TRUE;
    case CB_GETEDITSEL:
        if (!s->edit) return CB_ERR;
        return SendMessageW(s->edit, EM_GETSEL, wp, lp);
    case CB_LIMITTEXT:
        if (!s->edit) return CB_ERR;
        SendMessageW(s->edit, EM_LIMITTEXT, wp, 0);
        return TRUE;
    case CB_SETEXTENDEDUI: s->extendedUi = wp != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return s->extendedUi;
    case CB_GETCOMBOBOXINFO: {
        auto* info = reinterpret_cast<COMBOBOXINFO*>(lp);
        if (!info) return FALSE;
        info->rcItem = FieldRect(hwnd, s);
        info->rcButton = Kind(hwnd) == CBS_SIMPLE ? RECT{0, 0, 0, 0} : ButtonRect(hwnd);
        info->stateButton = Kind(hwnd) == CBS_SIMPLE ? STATE_SYSTEM_INVISIBLE : (s->buttonDown ? STATE_SYSTEM_PRESSED : 0);
        info->hwndCombo = hwnd;
        // A drop-down list has no edit, so the box itself stands as the item window.
        info->hwndItem = s->edit ? s->edit : hwnd;
        info->hwndList = s->list;
        return TRUE;
    }
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

} // namespace twuser::controls

extern "C" BOOL WINAPI GetComboBoxInfo(HWND combo, PCOMBOBOXINFO info) {
    // The caller must set cbSize beforehand; a wrong size or a null pointer fails without a
    // message being sent. The message handler checks only for null.
    if (!info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
    return BOOL(SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)));
}
