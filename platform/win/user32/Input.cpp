// Input: the raw input queue fed by the presentation (or tests), hit testing and capture when a message
// is taken, double clicks, key state that follows the queue, keyboard translation with our own
// virtual-key table, mouse tracking, and the window state input depends on: enabled, focus,
// activation and capture.
#include "win/user32/WindowModel.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace twuser {

namespace {

// One row ties a virtual key to its scan code and display name. ScanOf reads it from key to code,
// MapVirtualKeyW and GetKeyNameTextW from code to key or name.
struct ScanEntry {
    UINT vk;
    UINT scan;
    const char16_t* name;
};

// The searches run from the top and stop at the first match, so each key and each scan code has a
// single row. The numeric pad's digits have none, because they share their codes with Home, Up,
// Insert and the rest; ScanOf adds them by itself.
const ScanEntry ScanTable[] = {
    {VK_ESCAPE, 0x01, u"Esc"},  {'1', 0x02, u"1"},       {'2', 0x03, u"2"},          {'3', 0x04, u"3"},
    {'4', 0x05, u"4"},          {'5', 0x06, u"5"},       {'6', 0x07, u"6"},          {'7', 0x08, u"7"},
    {'8', 0x09, u"8"},          {'9', 0x0A, u"9"},       {'0', 0x0B, u"0"},          {VK_OEM_MINUS, 0x0C, u"-"},
    {VK_OEM_PLUS, 0x0D, u"="},  {VK_BACK, 0x0E, u"Backspace"}, {VK_TAB, 0x0F, u"Tab"}, {'Q', 0x10, u"Q"},
    {'W', 0x11, u"W"},          {'E', 0x12, u"E"},       {'R', 0x13, u"R"},          {'T', 0x14, u"T"},
    {'Y', 0x15, u"Y"},          {'U', 0x16, u"U"},       {'I', 0x17, u"I"},          {'O', 0x18, u"O"},
    {'P', 0x19, u"P"},          {VK_OEM_4, 0x1A, u"["},  {VK_OEM_6, 0x1B, u"]"},     {VK_RETURN, 0x1C, u"Enter"},
    {VK_CONTROL, 0x1D, u"Ctrl"}, {'A', 0x1E, u"A"},      {'S', 0x1F, u"S"},          {'D', 0x20, u"D"},
    {'F', 0x21, u"F"},          {'G', 0x22, u"G"},       {'H', 0x23, u"H"},          {'J', 0x24, u"J"},
    {'K', 0x25, u"K"},          {'L', 0x26, u"L"},       {VK_OEM_1, 0x27, u";"},     {VK_OEM_7, 0x28, u"'"},
    {VK_OEM_3, 0x29, u"`"},     {VK_SHIFT, 0x2A, u"Shift"}, {VK_OEM_5, 0x2B, u"\\"}, {'Z', 0x2C, u"Z"},
    {'X', 0x2D, u"X"},          {'C', 0x2E, u"C"},       {'V', 0x2F, u"V"},          {'B', 0x30, u"B"},
    {'N', 0x31, u"N"},          {'M', 0x32, u"M"},       {VK_OEM_COMMA, 0x33, u","}, {VK_OEM_PERIOD, 0x34, u"."},
    {VK_OEM_2, 0x35, u"/"},     {VK_MULTIPLY, 0x37, u"Num *"}, {VK_MENU, 0x38, u"Alt"}, {VK_SPACE, 0x39, u"Space"},
    {VK_CAPITAL, 0x3A, u"Caps Lock"}, {VK_F1, 0x3B, u"F1"}, {VK_F2, 0x3C, u"F2"},    {VK_F3, 0x3D, u"F3"},
    {VK_F4, 0x3E, u"F4"},       {VK_F5, 0x3F, u"F5"},    {VK_F6, 0x40, u"F6"},       {VK_F7, 0x41, u"F7"},
    {VK_F8, 0x42, u"F8"},       {VK_F9, 0x43, u"F9"},    {VK_F10, 0x44, u"F10"},     {VK_NUMLOCK, 0x45, u"Num Lock"},
    {VK_SCROLL, 0x46, u"Scroll Lock"}, {VK_HOME, 0x47, u"Home"}, {VK_UP, 0x48, u"Up"}, {VK_PRIOR, 0x49, u"Page Up"},
    {VK_SUBTRACT, 0x4A, u"Num -"}, {VK_LEFT, 0x4B, u"Left"}, {VK_CLEAR, 0x4C, u"Num 5"}, {VK_RIGHT, 0x4D, u"Right"},
    {VK_ADD, 0x4E, u"Num +"},   {VK_END, 0x4F, u"End"},  {VK_DOWN, 0x50, u"Down"},   {VK_NEXT, 0x51, u"Page Down"},
    {VK_INSERT, 0x52, u"Insert"}, {VK_DELETE, 0x53, u"Delete"}, {VK_F11, 0x57, u"F11"}, {VK_F12, 0x58, u"F12"},
    {VK_LWIN, 0x5B, u"Left Windows"}, {VK_APPS, 0x5D, u"Application"},
};

// Gives 0 for a key it does not know, which KeyData then puts into lParam as scan code 0.
UINT ScanOf(UINT vk) {
    for (const auto& e : ScanTable)
        if (e.vk == vk) return e.scan;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        // Indexed by the digit: VK_NUMPAD7 takes pad[7] = 0x47, the code the table gives to Home,
        // and VK_NUMPAD0 takes 0x52, that of Insert.
        static const UINT pad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        return pad[vk - VK_NUMPAD0];
    }
    return 0;
}

// Bit 0x80 of a state byte means held; bit 0x01 is the toggle, which this ignores.
bool Down(BYTE state) { return state & 0x80; }

// Changes one key in any 256-byte state table: the queue-following keyState, the immediate
// asyncKeyState, or the scratch copy in ResolveMouse. Keys above 255 are ignored, as they would
// index past the table.
void SetKey(BYTE* table, UINT vk, bool down) {
    if (vk > 255) return;
    if (down) {
        // Auto-repeat presses a key that is already down and must not flip the toggle. Caps Lock
        // from 0x00 goes to 0x81 on the press, stays 0x81 on repeats, falls to 0x01 on release,
        // then 0x80 and 0x00 with the next press and release.
        if (!(table[vk] & 0x80)) table[vk] ^= 1;  // toggles on each new press
        table[vk] |= 0x80;
    } else {
        table[vk] &= ~0x80;
    }
    // Left and right keys also move their generic key.
    auto generic = [&](UINT l, UINT r, UINT g) {
        // The generic key goes up only when the key on the other side is up too: with both Shift
        // keys held, releasing VK_LSHIFT leaves VK_SHIFT down until VK_RSHIFT is released.
        if (vk == l || vk == r) {
            if (down) table[g] |= 0x80;
            else if (!(table[l == vk ? r : l] & 0x80)) table[g] &= ~0x80;
        }
    };
    generic(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
    generic(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
    generic(VK_LMENU, VK_RMENU, VK_MENU);
}

// Returns 0 for an unknown button; TwInputMouseButtonOn relies on this to refuse it before
// anything is queued.
UINT ButtonVk(int button) {
    switch (button) {
    case TW_BUTTON_LEFT: return VK_LBUTTON;
    case TW_BUTTON_RIGHT: return VK_RBUTTON;
    case TW_BUTTON_MIDDLE: return VK_MBUTTON;
    case TW_BUTTON_X1: return VK_XBUTTON1;
    case TW_BUTTON_X2: return VK_XBUTTON2;
    default: return 0;
    }
}

// Client message of a button: down, up, double click.
UINT ButtonMessage(int button, bool down, bool dbl) {
    // X1 and X2 share their messages; ResolveMouse tells them apart in the high word of wParam.
    UINT base = WM_LBUTTONDOWN;
    switch (button) {
    case TW_BUTTON_RIGHT: base = WM_RBUTTONDOWN; break;
    case TW_BUTTON_MIDDLE: base = WM_MBUTTONDOWN; break;
    case TW_BUTTON_X1:
    case TW_BUTTON_X2: base = WM_XBUTTONDOWN; break;
    default: break;
    }
    // Windows numbers the three messages of a button in a row: WM_LBUTTONDOWN 0x201, up 0x202,
    // double click 0x203.
    return down ? (dbl ? base + 2 : base) : base + 1;
}

// Takes the table as a parameter so that ResolveMouse can pass a copy in which the button of the
// current event has already changed.
WPARAM MouseKeys(const BYTE* k) {
    WPARAM mk = 0;
    if (Down(k[VK_LBUTTON])) mk |= MK_LBUTTON;
    if (Down(k[VK_RBUTTON])) mk |= MK_RBUTTON;
    if (Down(k[VK_MBUTTON])) mk |= MK_MBUTTON;
    if (Down(k[VK_XBUTTON1])) mk |= MK_XBUTTON1;
    if (Down(k[VK_XBUTTON2])) mk |= MK_XBUTTON2;
    if (Down(k[VK_SHIFT])) mk |= MK_SHIFT;
    if (Down(k[VK_CONTROL])) mk |= MK_CONTROL;
    return mk;
}

// Finds the deepest window that accepts the point, asking children before the window itself. Null
// means the window answered HTTRANSPARENT or was destroyed while being asked; the caller then
// tries the next sibling and at last the parent. hit holds the answer of the last window asked, so
// it counts only with a non-null result.
Window* HitIn(Window* w, POINT pt, int& hit) {
    const RECT cr = ScreenClientRect(w);
    // Children are tried only inside the client area; a point on the frame or caption belongs to
    // the window itself.
    if (PtInRect(&cr, pt)) {
        // The loop walks a copy, because WM_NCHITTEST handlers run inside it and may add, remove
        // or reorder children.
        for (Window* c : std::vector<Window*>(w->children)) {
            if (!Get(c->handle) || !c->Visible() || !InWindowShape(c, pt)) continue;
            // A disabled child is passed over, so the input falls to a sibling beneath it or to
            // the parent.
            if ((c->style & (WS_CHILD | WS_DISABLED)) == (WS_CHILD | WS_DISABLED)) continue;
            const HWND ch = c->handle;
            if (Window* r = HitIn(c, pt, hit)) return r;
            if (!Get(ch)) continue;
        }
    }
    const HWND h = w->handle;
    // The cast to SHORT restores the sign of the answer, so that HTTRANSPARENT (-1) and HTERROR
    // (-2) compare equal below even if a handler returned them as 16 bits.
    hit = int(SHORT(Send(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y))));
    if (!Get(h) || hit == HTTRANSPARENT) return nullptr;
    return Get(h);
}

// Tries the top-level windows in the desktop's order and moves on to the next when HitIn finds no
// taker. Null means that no window of ours takes the point.
Window* HitTest(POINT pt, int& hit) {
    for (Window* top : std::vector<Window*>(Desktop()->children)) {
        if (!Get(top->handle) || !top->Visible() || top->messageOnly || top->minimized || !InWindowShape(top, pt)) continue;
        // A disabled top-level window stops the search: it blocks the point with HTERROR and does
        // not let the click through to windows below it. CommitMouse later eats such input.
        if (top->style & WS_DISABLED) {
            hit = HTERROR;
            return top;
        }
        if (Window* r = HitIn(top, pt, hit)) return r;
    }
    return nullptr;
}

// What an event would become if it were taken now: its receiver, the hit-test code and the
// finished message. The Resolve functions fill it without committing any input state, so a peek
// can work it out again and again; CommitMouse uses it once the event is really taken.
struct Resolved {
    HWND hwnd = nullptr;
    int hit = HTNOWHERE;
    MSG msg{};
    bool dbl = false;
};

bool ResolveMouse(const InputEvent& ev, Resolved& r) {
    auto& s = S();
    Window* target = nullptr;
    int hit = HTCLIENT;
    // Capture wins over whatever lies under the pointer. hit stays HTCLIENT, so the capturing
    // window gets client messages even for points outside it.
    if (s.capture && Get(s.capture)) {
        target = Get(s.capture);
    } else if (ev.screenTop && ev.screenTop == H(s.desktop)) {
        // The screen shows no window of the program there (another program's, over one of ours, say):
        // only a popup holding the pointer hears such input, and it is nobody's once the popup is gone.
        return false;
    } else if (Window* top = Get(ev.screenTop); top && top->Visible() && !top->minimized && InWindowShape(top, ev.pt)) {
        // What the screen shows there is what the person clicked.
        if (top->style & WS_DISABLED) {
            target = top;
            hit = HTERROR;
        } else {
            target = HitIn(top, ev.pt, hit);
        }
        // The window the screen shows may have let the point through with HTTRANSPARENT; then the
        // whole stack is searched.
        if (!target) target = HitTest(ev.pt, hit);
    } else {
        target = HitTest(ev.pt, hit);
    }
    if (!target) return false;
    r.hwnd = target->handle;
    r.hit = hit;
    // The event is not committed yet, but wParam must already show its effect: a left press
    // carries MK_LBUTTON and the matching release does not. The change is therefore made in a
    // copy.
    BYTE keys[256];
    std::copy(std::begin(s.keyState), std::end(s.keyState), keys);
    if (ev.kind == InputEvent::Button) SetKey(keys, ButtonVk(ev.button), ev.down);
    const WPARAM mk = MouseKeys(keys);
    r.msg.hwnd = target->handle;
    r.msg.time = ev.time;
    r.msg.pt = ev.pt;
    // Wheel messages keep screen coordinates and take no hit-test code, so they are finished here.
    // The signed delta travels in the high word of wParam.
    if (ev.kind == InputEvent::Wheel) {
        r.msg.message = ev.horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
        r.msg.wParam = MAKEWPARAM(mk, WORD(SHORT(ev.delta)));
        r.msg.lParam = MAKELPARAM(ev.pt.x, ev.pt.y);
        return true;
    }
    const bool client = hit == HTCLIENT;
    if (ev.kind == InputEvent::MouseMove) {
        r.msg.message = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
    } else {
        if (ev.down && hit != HTERROR) {
            // The double-click rectangle is centred on the first press, so half its size is
            // allowed each way: a width of 4 accepts up to 2 pixels to the left or right.
            const int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
            // Client double clicks go only to classes with CS_DBLCLKS; outside the client area no
            // class style is needed.
            const bool classWants = !client || (target->cls && (target->cls->style & CS_DBLCLKS));
            // Timed by the desktop's own clock when it dated both presses (our mapping of its clock may
            // have moved between them).
            const DWORD apart = ev.made && s.lastClickMade ? ev.made - s.lastClickMade : ev.time - s.lastClickTime;
            // A lastClickTime of 0 means that there is no first click to pair with. The second
            // press must also hit the same window with the same message, within the time and the
            // rectangle. The times are unsigned, so their difference survives a wrap of the tick
            // count.
            r.dbl = classWants && s.lastClickTime != 0 && s.lastClickHwnd == target->handle &&
                    s.lastClickMsg == ButtonMessage(ev.button, true, false) && apart <= s.doubleClickTime &&
                    std::abs(ev.pt.x - s.lastClickPt.x) <= cx && std::abs(ev.pt.y - s.lastClickPt.y) <= cy;
        }
        UINT m = ButtonMessage(ev.button, ev.down, r.dbl);
        // Each non-client mouse message lies 0x160 below its client twin: WM_LBUTTONDOWN 0x201
        // becomes WM_NCLBUTTONDOWN 0xA1, and the double click 0x203 becomes 0xA3.
        if (!client) m -= WM_MOUSEMOVE - WM_NCMOUSEMOVE;
        r.msg.message = m;
    }
    // Client messages carry the held buttons and modifiers, non-client ones the hit-test code.
    WPARAM wp = client ? mk : WPARAM(hit);
    if (ev.kind == InputEvent::Button && (ev.button == TW_BUTTON_X1 || ev.button == TW_BUTTON_X2))
        wp = MAKEWPARAM(LOWORD(wp), ev.button == TW_BUTTON_X1 ? 1 : 2);
    r.msg.wParam = wp;
    // Client messages count from the client origin, and under capture the result may be negative:
    // x 90 with an origin at 100 gives -10, which the 16-bit half of lParam keeps as a signed
    // value.
    if (client) {
        const POINT o = ClientOrigin(target);
        r.msg.lParam = MAKELPARAM(ev.pt.x - o.x, ev.pt.y - o.y);
    } else {
        r.msg.lParam = MAKELPARAM(ev.pt.x, ev.pt.y);
    }
    return true;
}

// Chooses the receiver and the kind of a key message from state as it is before this key, so
// CommitKey must not run until afterwards. Returns false when neither the focus nor the active
// window exists.
bool ResolveKey(const InputEvent& ev, Resolved& r) {
    auto& s = S();
    HWND target = Get(s.focus) ? s.focus : nullptr;
    // A key another program sent to one of our windows goes to that window (to its focus when the focus
    // is in it), wherever the keyboard is: it was meant for it.
    if (Get(ev.screenTop) && target != ev.screenTop && !IsChild(ev.screenTop, target)) target = ev.screenTop;
    // Without a focus window the active window gets the key, and then as a WM_SYSKEY message
    // whatever the modifiers are.
    const bool noFocus = !target;
    if (!target) target = Get(s.active) ? s.active : nullptr;
    if (!target) return false;
    const bool alt = HIWORD(ev.keyData) & KF_ALTDOWN;
    // A Ctrl press is not yet in keyState when it is resolved, so the event itself is looked at
    // too.
    const bool ctrl = Down(s.keyState[VK_CONTROL]) || (ev.vk == VK_CONTROL && ev.down);
    // Alt used together with another key ends in a plain WM_KEYUP. For Alt+F4, F4 arrives as
    // WM_SYSKEYDOWN and sets altChord in TakeInput, and the release of Alt is then no system key.
    const bool chordEnd = ev.vk == VK_MENU && !ev.down && s.altChord;
    // Alt is tested by its key code besides the flag, because its release carries no KF_ALTDOWN:
    // TwInputKeyTo reads the Alt state after the change. Ctrl held with Alt makes ordinary WM_KEY
    // messages.
    const bool sys = (((alt && !ctrl) || ev.vk == VK_F10 || (ev.vk == VK_MENU && !ctrl)) && !chordEnd) || noFocus;
    r.hwnd = target;
    r.msg = MSG{target, UINT(ev.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP)),
                ev.vk, ev.keyData, ev.time, s.cursorPos};
    return true;
}

// Carries out what taking a mouse event brings with it, once the event has left the queue: key
// state first, then WM_PARENTNOTIFY, WM_MOUSEACTIVATE with a possible activation, WM_SETCURSOR,
// and last the leave tracking. Handlers run at each step and may destroy windows, so handles are
// looked up again between them. eat tells TakeInput to keep the message from the program.
void CommitMouse(const InputEvent& ev, const Resolved& r, bool& eat) {
    auto& s = S();
    eat = false;
    if (ev.kind == InputEvent::Button) {
        SetKey(s.keyState, ButtonVk(ev.button), ev.down);
        if (ev.down) {
            s.altAlone = false;
            if (r.dbl) {
                // A double click uses up the pair, so a third quick press counts as a new first
                // click.
                s.lastClickTime = 0;
            } else {
                // 0 is kept for "no click", so a press dated 0 is stored as 1.
                s.lastClickTime = ev.time ? ev.time : 1;
                s.lastClickMade = ev.made;
                s.lastClickHwnd = r.hwnd;
                s.lastClickPt = ev.pt;
                s.lastClickMsg = ButtonMessage(ev.button, true, false);
            }
        }
    }
    // A wheel turn neither activates a window, sets the cursor nor moves the tracking.
    if (ev.kind == InputEvent::Wheel) return;
    const bool captured = s.capture && Get(s.capture);
    if (ev.kind == InputEvent::Button && ev.down && !captured) {
        // The ancestors of a child hear of a button going down in it (where, in their client areas),
        // before anything is activated.
        for (Window* c = Get(r.hwnd); c && (c->style & WS_CHILD) && !IsTopLevel(c) && !(c->exStyle & WS_EX_NOPARENTNOTIFY);) {
            // The parent is remembered by handle, because the notified window may be destroyed by
            // its own handler; the lookup after the send then ends the loop.
            const HWND p = H(c->parent);
            const POINT o = ClientOrigin(c->parent);
            const WORD xb = ev.button == TW_BUTTON_X1 ? 1 : ev.button == TW_BUTTON_X2 ? 2 : 0;
            Send(p, WM_PARENTNOTIFY, MAKEWPARAM(ButtonMessage(ev.button, true, false), xb),
                 MAKELPARAM(ev.pt.x - o.x, ev.pt.y - o.y));
            c = Get(p);
        }
        // A notified parent may have destroyed the window that was clicked.
        if (!Get(r.hwnd)) return;
        Window* w = Get(r.hwnd);
        Window* top = TopLevelOf(w);
        // Any window but the active one is asked, a child of the active window too (its parents may eat
        // the click), though only an inactive top-level window is then activated.
        if (w && top && s.active != r.hwnd && r.hit != HTERROR) {
            const LRESULT ma = Send(r.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle),
                                    MAKELPARAM(r.hit, ButtonMessage(ev.button, true, false)));
            // The window's answer decides two things apart: whether its top-level window is
            // activated, and whether the click is swallowed. A top-level window with
            // WS_EX_NOACTIVATE stays inactive whatever the answer.
            if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) && Get(top->handle) && s.active != top->handle &&
                !(top->exStyle & WS_EX_NOACTIVATE))
                ActivateWindow(top, true);
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) eat = true;
        }
    }
    // While the mouse is captured no window is asked for a cursor. The capture is the one found
    // before the sends above.
    if (!captured && (ev.kind == InputEvent::MouseMove || ev.down) && Get(r.hwnd)) {
        const UINT m = ev.kind == InputEvent::MouseMove ? WM_MOUSEMOVE : ButtonMessage(ev.button, true, false);
        Send(r.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(r.hwnd), MAKELPARAM(r.hit, m));
    }
    // A disabled window hears of the press through WM_SETCURSOR with HTERROR, but does not get the
    // mouse message.
    if (r.hit == HTERROR) eat = true;
    UpdateMouseTracking(r.hwnd, r.hit);
}

// Brings keyState up to date with one key taken from the queue, or with a modifier change that had
// no message of its own.
void CommitKeyState(UINT vk, bool down) {
    auto& s = S();
    SetKey(s.keyState, vk, down);
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
        // Our table has no left/right split from the presentation: keep the left key in step.
        const UINT left = vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        if (down) s.keyState[left] |= 0x80;
        else s.keyState[left] &= ~0x80;
    }
}

// Keys the desktop took: an Alt or F10 held meanwhile was not pressed alone.
void KeysTaken() {
    auto& s = S();
    // pressTakenAway stays set until TakeInput hands out the next fresh press of Alt or F10.
    s.altAlone = s.f10Down = false;
    s.pressTakenAway = true;
}

// Besides the key state, this keeps the text that came with the press until TranslateMessage asks
// for it.
void CommitKey(const InputEvent& ev) {
    auto& s = S();
    CommitKeyState(ev.vk, ev.down);
    if (ev.down && !ev.text.empty()) {
        // A program need not translate its keys, so the list keeps just the 16 newest entries and
        // drops the oldest.
        s.pendingText.push_back(State::PendingText{ev.vk, ev.keyData, ev.text});
        while (s.pendingText.size() > 16) s.pendingText.pop_front();
    }
}

// The character of a key when no text came with it. 0 means that the key has none.
char16_t LayoutChar(UINT vk, bool shift, bool ctrl, bool caps) {
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives the control codes 1 to 26: Ctrl+A is 1 and Ctrl+Z is 26.
        if (ctrl) return char16_t(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other: either one alone gives a capital, both together a
        // small letter.
        return (shift != caps) ? char16_t(vk) : char16_t(vk - 'A' + 'a');
    }
    if (ctrl) {
        switch (vk) {
        case VK_OEM_4: return 27;
        case VK_OEM_5: return 28;
        case VK_OEM_6: return 29;
        case VK_RETURN: return '\n';
        case VK_BACK: return 0x7F;
        case VK_SPACE: return ' ';
        case VK_ESCAPE: return 27;
        default: return 0;
        }
    }
    // The string holds the shifted digits in the order 0 to 9, so Shift+2 takes index 2, '@'.
    if (vk >= '0' && vk <= '9') return shift ? u")!@#$%^&*("[vk - '0'] : char16_t(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return char16_t('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
    }
}

void PostLeave() {
    auto& s = S();
    if (!s.trackLeave) return;
    const HWND h = s.trackLeave;
    const bool nc = s.trackLeaveNC;
    // A request is good for one leave message. It is cleared before posting, and the program must
    // call TrackMouseEvent again to hear of the next one.
    s.trackLeave = nullptr;
    if (Get(h)) Post(h, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
}

// The time on our clock of an event the desktop made at `made` (its clock) and we queue at `queued`:
// its clock moved by the shortest wait yet seen between the two, so no event is dated after it was
// queued, and one that waited long keeps the time it was made.
DWORD OnOurClock(DWORD made, DWORD queued) {
    auto& s = S();
    // Made at 1000 and queued at 5000, the first event sets the delay to 4000 and is dated 5000.
    // One made at 1010 but queued at 5050 waited 4040, so the delay stays and it is dated 5010.
    // One made at 1100 and queued at 5095 lowers the delay to 3995 and is dated 5095. The signed
    // comparison also holds when a tick count wraps.
    const DWORD waited = queued - made;
    if (!s.desktopClockKnown || LONG(waited - s.desktopDelay) < 0) {
        s.desktopDelay = waited;
        s.desktopClockKnown = true;
    }
    return made + s.desktopDelay;
}

} // namespace

// Builds the lParam of a key message: repeat count 1, scan code from bit 16, extended key in bit
// 24, Alt in 29, previously down in 30, release in 31. Releasing A, scan code 0x1E, gives
// 0xC01E0001.
LPARAM KeyData(UINT vk, bool down, bool extended, bool repeat, bool alt) {
    DWORD d = 1 | (ScanOf(vk) << 16);
    if (extended) d |= 1u << 24;
    if (alt) d |= 1u << 29;
    // A release implies that the key was down before, so it sets this bit as a repeated press
    // does.
    if (!down || repeat) d |= 1u << 30;
    if (!down) d |= 1u << 31;
    return LPARAM(d);
}

// Dates the event and puts it at the end of the queue. Who receives it is settled later, in
// TakeInput, against the windows, focus and capture of that moment.
void QueueInput(InputEvent ev) {
    auto& s = S();
    ev.time = GetTickCount();
    if (s.backend) ev.made = s.backend->InputTime();
    if (ev.made) ev.time = OnOurClock(ev.made, ev.time);
    // The pointer position follows at once, so GetCursorPos may be ahead of the mouse messages
    // still waiting.
    if (ev.kind != InputEvent::Key) s.cursorPos = ev.pt;
    // Only a move at the very end is replaced, which keeps moves in order with presses: move,
    // move, press, move leaves move, press, move.
    if (ev.kind == InputEvent::MouseMove && !s.input.empty() && s.input.back().kind == InputEvent::MouseMove) {
        s.input.back() = ev;  // moves coalesce, as in Windows
    } else {
        s.input.push_back(std::move(ev));
    }
    BumpSerial();
    WakeQueue();
}

// Finds the oldest queued event whose message passes the filter. With remove false it fills in the
// message and leaves the event queued; with remove true it also commits the key state, activation
// and tracking that go with it. Events that do not match stay where they are. Returns false when
// nothing matches.
bool TakeInput(MSG& out, HWND filter, UINT minMsg, UINT maxMsg, bool remove) {
    auto& s = S();
    for (size_t i = 0; i < s.input.size();) {
        // A copy, because hit testing, hooks and sent messages run program code that may change
        // the queue while the event is still in use.
        const InputEvent ev = s.input[i];
        if (ev.kind == InputEvent::Modifier || ev.kind == InputEvent::KeysTaken) {
            // Applies once the input before it is taken, as that input's own keys would.
            if (remove || i == 0) {
                if (ev.kind == InputEvent::KeysTaken) KeysTaken();
                else CommitKeyState(ev.vk, ev.down);
                s.input.erase(s.input.begin() + ptrdiff_t(i));
            } else {
                // On a peek, older input is still waiting before this change, and that input must
                // be read with the old state.
                ++i;
            }
            continue;
        }
        Resolved r;
        const bool ok = ev.kind == InputEvent::Key ? ResolveKey(ev, r) : ResolveMouse(ev, r);
        if (!ok) {
            // Nobody to receive it (no window under the point, no focus): it is dropped, but its
            // state change still counts.
            if (remove || i == 0) {
                if (ev.kind == InputEvent::Key) CommitKey(ev);
                else if (ev.kind == InputEvent::Button) SetKey(s.keyState, ButtonVk(ev.button), ev.down);
                // A move that lands on none of our windows means the pointer has left the tracked
                // one.
                if (ev.kind == InputEvent::MouseMove) PostLeave();
                s.input.erase(s.input.begin() + ptrdiff_t(i));
                continue;
            }
            ++i;
            continue;
        }
        MSG m = r.msg;
        bool match = true;
        // A filter of -1 asks for messages that belong to no window, and input that got this far
        // has one.
        if (filter == reinterpret_cast<HWND>(-1)) match = false;
        else if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) match = false;
        // 0 and 0 mean no range. The test sees the finished message, so a range holding just
        // WM_LBUTTONDOWN passes over a press that became WM_NCLBUTTONDOWN or WM_LBUTTONDBLCLK.
        if (!(minMsg == 0 && maxMsg == 0) && (m.message < minMsg || m.message > maxMsg)) match = false;
        if (!match) {
            ++i;
            continue;
        }
        // Hooks may throw the message away.
        bool drop = false;
        if (ev.kind == InputEvent::Key) {
            // A peek calls the hook with HC_NOREMOVE, so the same key may reach it several times
            // before it is taken.
            if (HasHook(WH_KEYBOARD))
                drop = CallHooks(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, ev.vk, ev.keyData) != 0;
        } else if (HasHook(WH_MOUSE)) {
            MOUSEHOOKSTRUCT mh{ev.pt, r.hwnd, UINT(r.hit), 0};
            drop = CallHooks(WH_MOUSE, remove ? HC_ACTION : HC_NOREMOVE, m.message, reinterpret_cast<LPARAM>(&mh)) != 0;
        }
        if (drop) {
            // A dropped event leaves the queue even on a peek, but its key state still counts;
            // otherwise a key whose release was dropped would seem held from then on.
            if (ev.kind == InputEvent::Key) CommitKey(ev);
            else if (ev.kind == InputEvent::Button) SetKey(s.keyState, ButtonVk(ev.button), ev.down);
            if (i < s.input.size()) s.input.erase(s.input.begin() + ptrdiff_t(i));
            continue;
        }
        // A peek ends here: key state, click memory, activation and cursor change only when the
        // message is taken.
        if (!remove) {
            out = m;
            return true;
        }
        // Taking the message: it leaves the queue before anything else is sent.
        if (i < s.input.size()) s.input.erase(s.input.begin() + ptrdiff_t(i));
        if (ev.kind == InputEvent::Key) {
            // Read before CommitKey, which would make a first Alt press look as if Alt had been
            // held already.
            const bool altHeld = Down(s.keyState[VK_MENU]);
            CommitKey(ev);
            if (ev.down && ev.vk != VK_MENU) s.altAlone = ev.vk == VK_MENU;
            if (ev.down && (ev.vk == VK_MENU || ev.vk == VK_F10) && !(HIWORD(ev.keyData) & KF_REPEAT))
                s.pressTakenAway = false;
            // A fresh Alt press starts without a chord and any other key pressed while it is held
            // makes one; an auto-repeat of Alt changes neither. ResolveKey reads the result when
            // Alt is released.
            if (ev.down && ev.vk == VK_MENU && !altHeld) s.altChord = false;
            else if (ev.down && ev.vk != VK_MENU && altHeld) s.altChord = true;
            if (ev.down) s.lastInputKeyboard = true;
        } else {
            if (ev.kind == InputEvent::Button && ev.down) s.lastInputKeyboard = false;
            bool eat = false;
            CommitMouse(ev, r, eat);
            // An eaten click, or one whose window died meanwhile, yields no message. The event is
            // already gone from the queue, so the search goes on with the one now at index i.
            if (eat || !Get(m.hwnd)) continue;
            if (r.msg.message == WM_MOUSEMOVE || r.msg.message == WM_NCMOUSEMOVE) {
                // The window may have moved while the messages above ran.
                if (r.msg.message == WM_MOUSEMOVE) {
                    // lParam was worked out before WM_MOUSEACTIVATE and the others were sent, so
                    // the client origin is read afresh.
                    const POINT o = ClientOrigin(Get(m.hwnd));
                    m.lParam = MAKELPARAM(ev.pt.x - o.x, ev.pt.y - o.y);
                }
            }
        }
        out = m;
        return true;
    }
    return false;
}

// Records where the pointer is after a committed move or button event and posts the leave message
// that was asked for. TrackMouseEvent compares its requests with this record.
void UpdateMouseTracking(HWND hwnd, int hit) {
    auto& s = S();
    if (s.trackLeave) {
        const bool leftWindow = hwnd != s.trackLeave;
        // A non-client request ends when the pointer enters the client area, a client request when
        // it goes out of it.
        const bool leftArea = s.trackLeaveNC ? hit == HTCLIENT : hit != HTCLIENT;
        // While the tracked window holds the capture, a change of area alone does not count as
        // leaving.
        if (leftWindow || (leftArea && !(s.capture == hwnd))) PostLeave();
    }
    s.mouseWindow = hwnd;
    s.mouseHit = hit;
}

// ---- activation and focus ----

void ActivateWindow(Window* w, bool byMouse) {
    // The order is: the CBT hook may refuse, the old window hears that it is inactive, every
    // top-level window hears of the program's activation if it was inactive, the new window hears
    // that it is active, and the focus follows. A handler may itself activate another window; the
    // checks after the sends then stop this call, so the later activation stands.
    auto& s = S();
    w = TopLevelOf(w);
    if (!w || w->messageOnly) return;
    const HWND h = w->handle;
    if (s.active == h) return;
    CBTACTIVATESTRUCT cbt{byMouse, s.active};
    // A nonzero answer from the hook refuses the activation before any state has changed.
    if (CallHooks(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(&cbt))) return;
    const HWND old = Get(s.active) ? s.active : nullptr;
    if (old) {
        Send(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(h));
        Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(h));
    }
    if (!Get(h)) return;
    // Set only after the old window has been told, so its handlers still find it active.
    s.active = h;
    if (!s.appActive) {
        s.appActive = true;
        // Handles are gathered first, because WM_ACTIVATEAPP handlers may create, destroy or
        // reorder top-level windows.
        std::vector<HWND> tops;
        for (Window* t : Desktop()->children)
            if (!t->messageOnly) tops.push_back(t->handle);
        for (HWND t : tops) Send(t, WM_ACTIVATEAPP, TRUE, 0);
        if (!Get(h) || s.active != h) return;
    }
    Send(h, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
    if (!Get(h)) return;
    Send(h, WM_ACTIVATE, MAKEWPARAM(byMouse ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(h)), reinterpret_cast<LPARAM>(old));
    // The handlers may have destroyed the window, so the pointer is fetched again before it is
    // used below.
    if (!(w = Get(h)) || s.active != h) return;
    // The desktop activates what it shows again itself: asked besides for the window the model made
    // active on hearing of it, it gave the keyboard to whichever of the windows it restored together
    // (openbox, an owner with its dialog) the program heard of last.
    if (s.backend && w->shownOnScreen && !s.desktopChange) s.backend->Activate(h);
    // Focus always ends up inside the active window.
    if (s.focus != h && !IsChild(h, s.focus) && !w->minimized) SetFocus(h);
}

// Takes capture, activation and focus away from a window and its descendants. It needs the window
// still in the model, since it reads its style, owner and place in the stacking order.
void FocusLost(Window* w) {
    auto& s = S();
    const HWND h = w->handle;
    // The capture is dropped here without WM_CAPTURECHANGED.
    if (s.capture && (s.capture == h || IsChild(h, s.capture))) s.capture = nullptr;
    if (IsTopLevel(w) && s.active == h) {
        // The owner, else the next window below it (the windows it owns are above it), else the topmost
        // other visible window, becomes active.
        auto eligible = [w](const Window* t) {
            // Tool windows and WS_EX_NOACTIVATE windows are considered only when they are
            // decorated.
            return t != w && t->Visible() && !t->messageOnly && !(t->style & WS_DISABLED) && !t->destroying &&
                   (IsDecorated(t) || !(t->exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)));
        };
        Window* next = nullptr;
        if (w->owner && w->owner->Visible() && !(w->owner->style & WS_DISABLED)) next = w->owner;
        const std::vector<Window*>& tops = Desktop()->children;
        const auto self = std::find(tops.begin(), tops.end(), w);
        // With windows A, B, C, D from the top and B losing its activation, C is tried first, then
        // D; the second loop starts again at A.
        for (auto it = self == tops.end() ? tops.end() : self + 1; !next && it != tops.end(); ++it)
            if (eligible(*it)) next = *it;
        for (auto it = tops.begin(); !next && it != tops.end(); ++it)
            if (eligible(*it)) next = *it;
        if (next) ActivateWindow(next, false);
        else AppDeactivate();  // nothing of ours is left to activate: another program's window would be
    }
    // Activating another window above may already have moved the focus there, and then nothing is
    // left to do here.
    if (s.focus && (s.focus == h || IsChild(h, s.focus))) {
        // A window dying with the focus (or inside a dying window) is not told that it lost it.
        const HWND f = s.focus;
        s.focus = nullptr;
        bool dying = false;
        // The parents are searched too, because a child may not be marked as dying itself while a
        // window around it is.
        for (Window* a = Get(f); a && !dying; a = a->parent) dying = a->destroying;
        if (Get(f) && !dying) Send(f, WM_KILLFOCUS, 0, 0);
    }
}

// Leaves the program with no active and no focused window. Once it is inactive, a further call
// returns at once, so no window is told twice.
void AppDeactivate() {
    auto& s = S();
    if (!s.appActive) return;
    const HWND old = Get(s.active) ? s.active : nullptr;
    if (old) {
        Send(old, WM_NCACTIVATE, FALSE, 0);
        Send(old, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    s.active = nullptr;
    s.appActive = false;
    std::vector<HWND> tops;
    for (Window* t : Desktop()->children)
        if (!t->messageOnly) tops.push_back(t->handle);
    for (HWND t : tops) Send(t, WM_ACTIVATEAPP, FALSE, 0);
    if (s.focus) {
        // The focus is cleared before the message goes out, so GetFocus inside the handler returns
        // null.
        const HWND f = s.focus;
        s.focus = nullptr;
        Send(f, WM_KILLFOCUS, 0, 0);
    }
}

} // namespace twuser

using namespace twuser;

namespace {
// The presentation's word on a key or button's state: at once for GetAsyncKeyState; input still queued
// was made with the old state, and the change waits behind it.
void TellKeyState(UINT vk, bool down) {
    auto& s = S();
    SetKey(s.asyncKeyState, vk, down);
    if (s.input.empty()) {
        CommitKeyState(vk, down);
        return;
    }
    // Goes into the list directly and not through QueueInput, as it has no time, point or message
    // of its own; TakeInput applies it when the input before it has been dealt with.
    InputEvent ev;
    ev.kind = InputEvent::Modifier;
    ev.vk = vk;
    ev.down = down;
    s.input.push_back(ev);
}
} // namespace

extern "C" {

// Returns whether the window was disabled before the call, not whether the call succeeded.
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Get(hwnd);
    if (!w) return FALSE;
    const bool wasDisabled = w->style & WS_DISABLED;
    auto& s = S();
    if (!enable && wasDisabled) {
        Send(hwnd, WM_CANCELMODE, 0, 0);  // even when it stays disabled
        return TRUE;
    }
    if (enable && !wasDisabled) return FALSE;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        // WM_CANCELMODE ends what the window was tracking (its default releases the capture).
        Send(hwnd, WM_CANCELMODE, 0, 0);
        // The handler of WM_CANCELMODE may have destroyed the window, or disabled it already,
        // which the next test covers.
        if (!(w = Get(hwnd))) return FALSE;
        if (!(w->style & WS_DISABLED)) {
            w->style |= WS_DISABLED;
            // Focus on the window or inside it is given up after the style is set, so the handlers
            // that run already find it disabled.
            if (s.focus == hwnd || IsChild(hwnd, s.focus)) SetFocus(nullptr);
            if (s.capture == hwnd) ReleaseCapture();
        }
    }
    if (Get(hwnd)) Send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    Window* w = Get(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Moves the focus, activating the top-level window around the target first when needed. Returns
// the window that had the focus; null means either that there was none or that the call failed.
HWND WINAPI SetFocus(HWND hwnd) {
    auto& s = S();
    const HWND previous = Get(s.focus) ? s.focus : nullptr;
    // Null takes the focus away from every window, unless the CBT hook refuses.
    if (!hwnd) {
        if (!previous) return nullptr;
        if (CallHooks(WH_CBT, HCBT_SETFOCUS, 0, reinterpret_cast<LPARAM>(previous))) return nullptr;
        s.focus = nullptr;
        Send(previous, WM_KILLFOCUS, 0, 0);
        return previous;
    }
    Window* w = Get(hwnd);
    if (!w || w == S().desktop) return nullptr;
    if (hwnd == previous) return previous;
    // A window inside a minimized or disabled one cannot have the focus, whatever its own style
    // says.
    for (Window* a = w; a && a != S().desktop; a = a->parent)
        if (a->style & (WS_MINIMIZE | WS_DISABLED)) return nullptr;
    if (CallHooks(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(previous)))
        return nullptr;
    if (!(w = Get(hwnd))) return nullptr;
    Window* root = TopLevelOf(w);
    // The focus has to lie in the active window, so activation comes first; if a hook refuses it
    // or a handler activates another window, the focus is not set.
    if (root && s.active != root->handle) {
        ActivateWindow(root, false);
        if (!Get(hwnd) || !root || s.active != root->handle) return nullptr;
    }
    // Read again, because ActivateWindow ends by giving the focus to the top-level window itself
    // when it is not inside it yet. That window, not the one found at the start, then gets
    // WM_KILLFOCUS.
    const HWND old = Get(s.focus) ? s.focus : nullptr;
    if (old == hwnd) return previous;
    s.focus = hwnd;
    if (old) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The window losing the focus may have moved it elsewhere or destroyed the target; WM_SETFOCUS
    // would then be out of date.
    if (s.focus != hwnd || !Get(hwnd)) return old;
    Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND WINAPI GetFocus(void) { return Get(S().focus) ? S().focus : nullptr; }

// Returns the window that was active before, or null if there was none, the handle is dead or the
// activation did not take hold.
HWND WINAPI SetActiveWindow(HWND hwnd) {
    auto& s = S();
    const HWND old = Get(s.active) ? s.active : nullptr;
    Window* w = Get(hwnd);
    if (!w) return nullptr;
    ActivateWindow(w, false);
    // The activation a CBT hook refused answers 0.
    if (Window* top = TopLevelOf(Get(hwnd)); !top || (s.active != top->handle && !top->messageOnly)) return nullptr;
    return old;
}

HWND WINAPI GetActiveWindow(void) { return Get(S().active) ? S().active : nullptr; }

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w) return FALSE;
    // The answer is TRUE for any existing window, even when a hook refuses the activation.
    ActivateWindow(w, false);
    return TRUE;
}

// Another program's window in front is reported as null, since it has no handle here.
HWND WINAPI GetForegroundWindow(void) { return S().appActive ? GetActiveWindow() : nullptr; }

BOOL WINAPI LockSetForegroundWindow(UINT uLockCode) {
    TwRecordCall(u"LockSetForegroundWindow", nullptr, uLockCode);
    return TRUE;
}

// A null or dead handle leaves the capture as it is. The new owner is recorded before the old one
// is told, so GetCapture inside WM_CAPTURECHANGED gives the new window.
HWND WINAPI SetCapture(HWND hwnd) {
    auto& s = S();
    const HWND old = Get(s.capture) ? s.capture : nullptr;
    if (!Get(hwnd)) return old;
    s.capture = hwnd;
    if (old && old != hwnd) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

HWND WINAPI GetCapture(void) { return Get(S().capture) ? S().capture : nullptr; }

BOOL WINAPI ReleaseCapture(void) {
    auto& s = S();
    const HWND old = s.capture;
    if (!old) return TRUE;
    // Cleared before the send, so a handler of WM_CAPTURECHANGED that calls ReleaseCapture again
    // finds nothing to release.
    s.capture = nullptr;
    if (Get(old)) Send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

// ---- keyboard ----

SHORT WINAPI GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    const BYTE k = S().keyState[vk];
    // A held key sets the sign bit, so callers can test for a negative value; bit 0 is the toggle.
    // A state of 0x81 gives 0xFF81.
    return SHORT((k & 0x80 ? 0xFF80 : 0) | (k & 1));
}

// Reads the table that the presentation updates at once, so it may be ahead of GetKeyState while
// input waits. Only the held bit is reported.
SHORT WINAPI GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    return SHORT(S().asyncKeyState[vk] & 0x80 ? 0x8000 : 0);
}

BOOL WINAPI GetKeyboardState(PBYTE out) {
    if (!out) return FALSE;
    std::copy(std::begin(S().keyState), std::end(S().keyState), out);
    return TRUE;
}

UINT WINAPI MapVirtualKeyW(UINT code, UINT type) {
    switch (type) {
    case MAPVK_VK_TO_VSC: return ScanOf(code);
    case MAPVK_VSC_TO_VK:
        // The numeric pad's codes lead back to the navigation keys: 0x47 gives VK_HOME, not
        // VK_NUMPAD7.
        for (const auto& e : ScanTable)
            if (e.scan == code) return e.vk;
        return 0;
    case MAPVK_VK_TO_CHAR: {
        const char16_t c = LayoutChar(code, false, false, false);
        // LayoutChar without Shift gives small letters, while this mapping answers with the
        // capital, which equals the key code.
        return (code >= 'A' && code <= 'Z') ? code : c;
    }
    default: return 0;
    }
}

int WINAPI GetKeyNameTextW(LONG lParam, LPWSTR buf, int size) {
    if (!buf || size <= 0) return 0;
    // The scan code lies in bits 16 to 23, where KeyData puts it: 0x001C0001 gives 0x1C, "Enter".
    const UINT scan = (DWORD(lParam) >> 16) & 0xFF;
    for (const auto& e : ScanTable)
        if (e.scan == scan) {
            std::u16string name(e.name);
            // One place is kept for the terminating zero: a buffer of 4 receives "Ent" and the
            // result is 3.
            const int n = std::min<int>(int(name.size()), size - 1);
            std::copy_n(name.data(), n, buf);
            buf[n] = 0;
            return n;
        }
    buf[0] = 0;
    return 0;
}

// Turns a key press into character messages, preferring the text that came with the key over the
// built-in layout. TRUE means that this was a key message, not that a character was posted.
BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    if (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) return TRUE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    auto& s = S();
    const bool sys = msg->message == WM_SYSKEYDOWN;
    std::u16string text;
    bool fromPresentation = false;
    for (auto it = s.pendingText.begin(); it != s.pendingText.end(); ++it)
        if (it->vk == msg->wParam && it->data == msg->lParam) {
            text = it->text;
            fromPresentation = true;
            // Older entries go as well: their keys were taken earlier, and the program has gone
            // past them without translating them.
            s.pendingText.erase(s.pendingText.begin(), it + 1);
            break;
        }
    if (!fromPresentation) {
        const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
        const bool alt = GetKeyState(VK_MENU) < 0;
        const bool caps = GetKeyState(VK_CAPITAL) & 1;
        // Ctrl with Alt has no character in the built-in layout, so without text from the
        // presentation nothing is posted.
        if (ctrl && alt) return TRUE;
        const char16_t c = LayoutChar(UINT(msg->wParam), shift, ctrl, caps);
        if (c) text.assign(1, c);
    }
    // One message goes out for each UTF-16 unit, so a character outside the basic plane arrives as
    // two.
    for (char16_t c : text) Post(msg->hwnd, sys ? WM_SYSCHAR : WM_CHAR, c, msg->lParam);
    return TRUE;
}

// ---- mouse ----

BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT t) {
    if (!t || t->cbSize < sizeof(TRACKMOUSEEVENT)) return FALSE;
    auto& s = S();
    // A query overwrites the caller's structure with the pending request, or with no flags and a
    // null window when there is none.
    if (t->dwFlags & TME_QUERY) {
        t->dwFlags = s.trackLeave ? (TME_LEAVE | (s.trackLeaveNC ? TME_NONCLIENT : 0)) : 0;
        t->hwndTrack = s.trackLeave;
        t->dwHoverTime = 0;
        return TRUE;
    }
    if (!Get(t->hwndTrack)) return FALSE;
    const bool nc = t->dwFlags & TME_NONCLIENT;
    if (t->dwFlags & TME_CANCEL) {
        // A cancel must name the same window and the same area as the request; otherwise the
        // request stands.
        if (s.trackLeave == t->hwndTrack && s.trackLeaveNC == nc) s.trackLeave = nullptr;
        return TRUE;
    }
    if (t->dwFlags & TME_LEAVE) {
        // There is room for one request, so a new one replaces that of another window.
        s.trackLeave = t->hwndTrack;
        s.trackLeaveNC = nc;
        // Not over the window (or not in the asked part) now: the leave comes at once.
        const bool over = s.mouseWindow == t->hwndTrack && (nc ? s.mouseHit != HTCLIENT : s.mouseHit == HTCLIENT);
        if (!over) PostLeave();
    }
    return TRUE;
}

BOOL WINAPI _TrackMouseEvent(LPTRACKMOUSEEVENT t) { return TrackMouseEvent(t); }

BOOL WINAPI GetCursorPos(LPPOINT pt) {
    if (!pt) return FALSE;
    *pt = S().cursorPos;
    return TRUE;
}

// Queued like a real move, so the program also gets a mouse message for it; QueueInput updates the
// position at once.
BOOL WINAPI SetCursorPos(int x, int y) {
    InputEvent ev;
    ev.kind = InputEvent::MouseMove;
    ev.pt = POINT{x, y};
    QueueInput(ev);
    return TRUE;
}

// The rectangle is kept for GetClipCursor; the desktop's pointer is not confined.
namespace {
// Meaningful only while gCursorClipped is true.
RECT gCursorClip{};
bool gCursorClipped = false;
} // namespace

BOOL WINAPI ClipCursor(const RECT* rect) {
    gCursorClipped = rect != nullptr;
    if (rect) gCursorClip = *rect;
    return TRUE;
}

BOOL WINAPI GetClipCursor(LPRECT rect) {
    if (!rect) return FALSE;
    // Without a clip the answer is the whole virtual screen, whose origin may be negative, so the
    // right and bottom edges are origin plus size.
    if (gCursorClipped)
        *rect = gCursorClip;
    else
        *rect = RECT{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                     GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                     GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    return TRUE;
}

BOOL WINAPI MessageBeep(UINT uType) {
    TwRecordCall(u"MessageBeep", nullptr, uType);
    return TRUE;
}

// ---- input from the presentation and from tests ----

void WINAPI TwInputMouseMoveOn(HWND top, int x, int y) {
    InputEvent ev;
    ev.kind = InputEvent::MouseMove;
    ev.pt = POINT{x, y};
    ev.screenTop = top;
    QueueInput(ev);
}

// With no window named, hit testing over our own stacking order finds the receiver.
void WINAPI TwInputMouseMove(int x, int y) { TwInputMouseMoveOn(nullptr, x, y); }

void WINAPI TwInputMouseButtonOn(HWND top, int x, int y, int button, BOOL down) {
    const UINT vk = ButtonVk(button);
    if (!vk) return;
    // GetAsyncKeyState sees the change now; keyState follows when the event is taken from the
    // queue.
    SetKey(S().asyncKeyState, vk, down);
    InputEvent ev;
    ev.kind = InputEvent::Button;
    ev.pt = POINT{x, y};
    ev.button = button;
    ev.down = down;
    ev.screenTop = top;
    QueueInput(ev);
}

void WINAPI TwInputMouseButton(int x, int y, int button, BOOL down) { TwInputMouseButtonOn(nullptr, x, y, button, down); }

void WINAPI TwInputMouseWheel(int x, int y, int delta, BOOL horizontal) {
    InputEvent ev;
    ev.kind = InputEvent::Wheel;
    ev.pt = POINT{x, y};
    ev.delta = delta;
    ev.horizontal = horizontal;
    QueueInput(ev);
}

// Besides posting the leave, this forgets the last window, so a TrackMouseEvent call made before
// the pointer returns is answered with a leave at once.
void WINAPI TwInputMouseLeft(void) {
    PostLeave();
    S().mouseWindow = nullptr;
    S().mouseHit = HTNOWHERE;
}

void WINAPI TwInputPointerGone(void) {
    // The message is posted, so the capture lasts until the window handles it.
    if (HWND capture = S().capture) PostMessageW(capture, WM_CANCELMODE, 0, 0);
}

void WINAPI TwInputKey(UINT vk, BOOL down, BOOL extended, LPCWSTR text, BOOL autoRepeat) {
    TwInputKeyTo(nullptr, vk, down, extended, text, autoRepeat);
}

void WINAPI TwInputKeyTo(HWND top, UINT vk, BOOL down, BOOL extended, LPCWSTR text, BOOL autoRepeat) {
    if (vk == 0 || vk > 255) return;
    auto& s = S();
    // Must be worked out before SetKey marks the key as down, or every press would look like a
    // repeat.
    const bool repeat = down && (autoRepeat || Down(s.asyncKeyState[vk]));
    SetKey(s.asyncKeyState, vk, down);
    // Read after the change, so an Alt press carries the Alt bit and an Alt release does not.
    const bool alt = Down(s.asyncKeyState[VK_MENU]);
    InputEvent ev;
    ev.kind = InputEvent::Key;
    ev.vk = vk;
    ev.down = down;
    ev.pt = s.cursorPos;
    ev.keyData = KeyData(vk, down, extended, repeat, alt);
    ev.screenTop = top;
    if (text) ev.text = text;
    QueueInput(ev);
}

void WINAPI TwInputSentKey(HWND top, UINT vk, BOOL down, BOOL extended, LPCWSTR text, BOOL shift, BOOL control, BOOL alt) {
    // A modifier's own press or release says itself; the others are set for the key and put back after it.
    std::vector<std::pair<UINT, bool>> putBack;
    // Only modifiers that differ from the present state are changed, so one already held as wanted
    // is left alone afterwards too.
    for (auto [mod, held] : {std::pair<UINT, bool>{VK_SHIFT, shift}, {VK_CONTROL, control}, {VK_MENU, alt}}) {
        if (mod == vk || Down(S().asyncKeyState[mod]) == held) continue;
        TellKeyState(mod, held);
        putBack.emplace_back(mod, !held);
    }
    TwInputKeyTo(top, vk, down, extended, text, FALSE);
    // The key just queued is in front, so these changes normally wait behind it. For a sent
    // Ctrl+C, Ctrl goes down, C is queued, and Ctrl goes up again only after C has been taken.
    for (auto [mod, was] : putBack) TellKeyState(mod, was);
}

void WINAPI TwSyncModifiers(BOOL shift, BOOL control, BOOL alt) {
    for (auto [vk, down] : {std::pair<UINT, bool>{VK_SHIFT, shift}, {VK_CONTROL, control}, {VK_MENU, alt}})
        if (Down(S().asyncKeyState[vk]) != down) TellKeyState(vk, down);
}

void WINAPI TwSyncButtons(BOOL left, BOOL right, BOOL middle) {
    // Only releases that were missed are made up for, and without a button message. A button
    // reported as held but not known here is left as it is.
    for (auto [vk, held] :
         {std::pair<UINT, bool>{VK_LBUTTON, left}, {VK_RBUTTON, right}, {VK_MBUTTON, middle}})
        if (!held && Down(S().asyncKeyState[vk])) TellKeyState(vk, false);
}

void WINAPI TwInputKeysTaken(void) {
    auto& s = S();
    if (s.input.empty()) {
        KeysTaken();
    } else {
        // Input already queued came before the desktop took the keys, so the change waits its turn
        // behind it.
        InputEvent ev;
        ev.kind = InputEvent::KeysTaken;
        s.input.push_back(ev);
    }
}

void WINAPI TwInputActivate(HWND hwnd) {
    Window* w = Get(hwnd);
    // A disabled window (the owner of a modal dialog) hands activation to its enabled pop-up.
    if (w && (w->style & WS_DISABLED)) w = Get(GetWindow(hwnd, GW_ENABLEDPOPUP));
    // With neither a live window nor an enabled pop-up to stand in for a disabled one, nothing
    // happens.
    if (w) ActivateWindow(w, false);
}

void WINAPI TwInputDeactivateApp(void) { AppDeactivate(); }

} // extern "C"
