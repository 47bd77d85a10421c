// The non-client area (borders, captions of undecorated windows, edges, scroll bars) and
// DefWindowProcW with Windows' default answers.
#include "win/user32/MenuModel.h"
#include "win/user32/WindowModel.h"

#include <algorithm>
#include <cstring>

namespace twuser {

// A decorated window reports 0, so layout, hit testing and painting treat it as frameless. The
// tests run from the strongest style down: WS_CAPTION contains both WS_BORDER and WS_DLGFRAME, so
// a captioned window without WS_THICKFRAME gets the dialog frame width, not the single border
// line.
int FrameWidth(const Window* w) {
    if (IsDecorated(w)) return 0;
    // SM_CXFRAME counts the outer line that only a bordered (or captioned) sizing frame has.
    if (w->style & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME) - ((w->style & (WS_BORDER | WS_DLGFRAME)) ? 0 : GetSystemMetrics(SM_CXBORDER));
    if ((w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
    if (w->style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

namespace {

// WS_CAPTION is two bits, so the whole mask is compared: a plain WS_BORDER window shares one of
// them and still has no caption.
bool HasModelCaption(const Window* w) { return !IsDecorated(w) && (w->style & WS_CAPTION) == WS_CAPTION; }

int CaptionHeight(const Window* w) {
    return GetSystemMetrics((w->exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// The rectangle inside borders, caption and edges (window coordinates), before scroll bars.
RECT InnerRect(const Window* w, const RECT& wr) {
    // Peels the layers from the outside in: border, caption, menu bar, edges. PaintNonClient peels
    // in the same order, and the two must stay in step or the frame would be drawn over the client
    // area. The result is in the coordinates of wr, whose top-left is handed to MenuBarHeight as
    // the window's origin; the rectangle may come out inverted when the window is smaller than its
    // frame.
    RECT r = wr;
    const int b = FrameWidth(w);
    InflateRect(&r, -b, -b);
    if (HasModelCaption(w)) r.top += CaptionHeight(w);
    r.top += menus::MenuBarHeight(const_cast<Window*>(w), r, POINT{wr.left, wr.top});
    if (w->exStyle & WS_EX_CLIENTEDGE) InflateRect(&r, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    if (w->exStyle & WS_EX_STATICEDGE) InflateRect(&r, -1, -1);
    return r;
}

// The caption (window coordinates) of a window whose caption the model draws.
RECT ModelCaption(const Window* w) {
    // Starts at the inner side of the border. With a border of 4, a width of 300 and a caption
    // height of 20 this gives left 4, top 4, right 296, bottom 24.
    const int b = FrameWidth(w);
    return RECT{b, b, w->Width() - b, b + CaptionHeight(w)};
}

// The caption buttons a window shows, as Windows chooses them: close with the system menu; maximise and
// minimise when either box is asked for; help in their place with WS_EX_CONTEXTHELP.
bool HasCaptionButton(const Window* w, int hit) {
    // Without WS_SYSMENU there are no buttons at all. Either box brings both maximise and
    // minimise, and help requires that neither is asked for, because TwCaptionButtonRect puts help
    // and maximise in the same slot.
    if (!(w->style & WS_SYSMENU)) return false;
    const bool boxes = (w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) != 0;
    switch (hit) {
    case HTCLOSE: return true;
    case HTMAXBUTTON:
    case HTMINBUTTON: return boxes && !(w->exStyle & WS_EX_TOOLWINDOW);
    case HTHELP: return !boxes && (w->exStyle & WS_EX_CONTEXTHELP);
    default: return false;
    }
}

constexpr int CaptionButtons[] = {HTCLOSE, HTMAXBUTTON, HTMINBUTTON, HTHELP};

// The caption button under a window point of a window with a model caption; 0 for none.
int CaptionButtonAt(const Window* w, POINT p) {
    // Goes through the same caption rectangle, button test and slot geometry as PaintNonClient, so
    // a press lands on the button that is drawn there. Change the placement in TwCaptionButtonRect
    // and both follow.
    const RECT cap = ModelCaption(w);
    for (const int hit : CaptionButtons) {
        RECT r;
        if (HasCaptionButton(w, hit) && TwCaptionButtonRect(&cap, hit, &r) && PtInRect(&r, p)) return hit;
    }
    return 0;
}

// An inverted rectangle collapses to an empty one at its left or top side, so widths and heights
// taken from it are never negative.
void NormalizeRect(RECT& r) {
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
}

void Fill(HDC hdc, const RECT& r, int color) { FillRect(hdc, &r, GetSysColorBrush(color)); }

} // namespace

// Any value other than SB_VERT counts as the horizontal bar.
bool BarShown(const Window* w, int bar) { return w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL); }

// Turns a window rectangle into the client rectangle in the same coordinates. A scroll bar takes
// its strip only when the remaining area is at least as wide (or high) as the bar: with a bar
// width of 17, an area 40 wide leaves 23, while one 10 wide keeps its 10 and gives the bar
// nothing.
RECT CalcNonClient(const Window* w, const RECT& wr) {
    RECT r = InnerRect(w, wr);
    NormalizeRect(r);
    const int cxv = GetSystemMetrics(SM_CXVSCROLL), cyh = GetSystemMetrics(SM_CYHSCROLL);
    if (BarShown(w, SB_VERT) && r.right - r.left >= cxv) {
        if (w->exStyle & WS_EX_LEFTSCROLLBAR) r.left += cxv;
        else r.right -= cxv;
    }
    if (BarShown(w, SB_HORZ) && r.bottom - r.top >= cyh) r.bottom -= cyh;
    NormalizeRect(r);
    return r;
}

// Recomputes the stored client rectangle after the window rectangle or styles change. With
// sendCalcSize the window procedure decides through WM_NCCALCSIZE, and may answer with a rectangle
// of its own; otherwise the default layout is used without calling it.
void UpdateClientRect(Window* w, bool sendCalcSize) {
    const HWND h = w->handle;
    RECT r = w->rect;
    if (sendCalcSize) {
        Send(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
        // The handler may have destroyed the window, so the pointer is looked up again by handle
        // before it is used.
        if (!(w = Get(h))) return;
    } else {
        r = CalcNonClient(w, r);
    }
    NormalizeRect(r);
    // The client rectangle is kept relative to the window's own top-left corner, not the parent's:
    // a window at left 100 whose client starts at 104 stores 4. Hit testing, painting and WM_MOVE
    // rely on this.
    w->client = RECT{r.left - w->rect.left, r.top - w->rect.top, r.right - w->rect.left, r.bottom - w->rect.top};
}

// Places the bar next to the actual client rectangle instead of computing the layout again, so it
// follows a window that answered WM_NCCALCSIZE itself. If the client left no strip for it, the bar
// would reach past the window and false is returned, even though the style bit is set; out may
// have been written by then.
bool ScrollBarRect(const Window* w, int bar, RECT& out) {
    if (!BarShown(w, bar)) return false;
    const RECT& c = w->client;
    const int cxv = GetSystemMetrics(SM_CXVSCROLL), cyh = GetSystemMetrics(SM_CYHSCROLL);
    if (bar == SB_VERT) {
        if (w->exStyle & WS_EX_LEFTSCROLLBAR) out = RECT{c.left - cxv, c.top, c.left, c.bottom};
        else out = RECT{c.right, c.top, c.right + cxv, c.bottom};
        if (out.left < 0 || out.right > w->Width()) return false;
    } else {
        out = RECT{c.left, c.bottom, c.right, c.bottom + cyh};
        if (out.bottom > w->Height()) return false;
    }
    return out.right > out.left && out.bottom > out.top;
}

// Takes a screen point and tests from the inside out: client, scroll bars, the corner between
// them, menu bar, sizing border, caption, then whatever frame is left. The first match wins, so
// the order settles overlaps.
LRESULT DefHitTest(Window* w, POINT sp) {
    const RECT wr = ScreenRect(w);
    if (!PtInRect(&wr, sp)) return HTNOWHERE;
    const POINT p{sp.x - wr.left, sp.y - wr.top};
    if (PtInRect(&w->client, p)) return HTCLIENT;
    RECT sb;
    if (ScrollBarRect(w, SB_VERT, sb) && PtInRect(&sb, p)) return HTVSCROLL;
    if (ScrollBarRect(w, SB_HORZ, sb) && PtInRect(&sb, p)) return HTHSCROLL;
    RECT v, h;
    // With both bars shown, the square where their strips meet belongs to neither. It acts as a
    // size grip on a window with a sizing frame and as dead space on others.
    if (ScrollBarRect(w, SB_VERT, v) && ScrollBarRect(w, SB_HORZ, h)) {
        const RECT corner{v.left, h.top, v.right, h.bottom};
        if (PtInRect(&corner, p)) return (w->style & WS_THICKFRAME) ? HTBOTTOMRIGHT : HTNOWHERE;
    }
    if (const HMENU bar = menus::BarMenuOf(w)) {
        const RECT band = menus::Find(bar)->barRect;
        if (PtInRect(&band, p)) return HTMENU;
    }
    // A decorated window has no border or caption in this model, so a point that is still
    // unclaimed is reported as plain border, and a press on it starts no move or size.
    if (IsDecorated(w)) return HTBORDER;
    const int b = FrameWidth(w);
    const int W = w->Width(), H = w->Height();
    if ((w->style & WS_THICKFRAME) && b > 0) {
        // The corner zones reach further along the border than the border is thick, which makes
        // diagonal sizing easier to hit. With b = 4 and corner = 18, the point (10, 2) lies in the
        // top border within 18 of the left side and gives HTTOPLEFT; (2, 100) in a tall window
        // gives HTLEFT.
        const int corner = GetSystemMetrics(SM_CXSIZE);
        const bool left = p.x < b, right = p.x >= W - b, top = p.y < b, bottom = p.y >= H - b;
        if (left || right || top || bottom) {
            const bool nearLeft = p.x < corner, nearRight = p.x >= W - corner;
            const bool nearTop = p.y < corner, nearBottom = p.y >= H - corner;
            if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
            if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
            if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
            if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
            if (left) return HTLEFT;
            if (right) return HTRIGHT;
            if (top) return HTTOP;
            return HTBOTTOM;
        }
    }
    if (HasModelCaption(w) && p.y >= b && p.y < b + CaptionHeight(w)) {
        // Buttons lie inside the caption, so they are asked first; otherwise a press on one would
        // start a move.
        if (const int button = CaptionButtonAt(w, p)) return button;
        return HTCAPTION;
    }
    if (b > 0 || (w->exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))) return HTBORDER;
    return HTNOWHERE;
}

// Draws the frame in window coordinates, shrinking r after each layer so that the next one starts
// where the last ended. The layers must match those of InnerRect.
void PaintNonClient(Window* w, HDC hdc) {
    RECT r{0, 0, w->Width(), w->Height()};
    const int b = FrameWidth(w);
    if (b > 0) {
        if (w->style & (WS_THICKFRAME | WS_DLGFRAME)) {
            RECT e = r;
            DrawEdge(hdc, &e, EDGE_RAISED, BF_RECT | BF_ADJUST);
            // The rest of a thick frame is the face colour.
            for (int i = 2; i < b; ++i) {
                // The raised edge has already used two pixels and BF_ADJUST has moved e inside it,
                // hence the count from 2: a border of 4 gets two more one-pixel rings here.
                FrameRect(hdc, &e, GetSysColorBrush(COLOR_BTNFACE));
                InflateRect(&e, -1, -1);
            }
        } else {
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        }
        InflateRect(&r, -b, -b);
    }
    if (HasModelCaption(w)) {
        RECT cap{r.left, r.top, r.right, r.top + CaptionHeight(w)};
        // The colour follows the top-level window, so a captioned child looks active while the
        // window that contains it is active.
        const bool active = TopLevelOf(w) && H(TopLevelOf(w)) == S().active;
        Fill(hdc, cap, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        const int oldMode = SetBkMode(hdc, TRANSPARENT);
        const COLORREF oldColor = SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT t = cap;
        t.left += 4;
        DrawTextW(hdc, w->text.c_str(), int(w->text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        SetTextColor(hdc, oldColor);
        SetBkMode(hdc, oldMode);
        // This is the rectangle CaptionButtonAt uses as well, which keeps the drawn buttons and
        // their hit areas together.
        const RECT mc = ModelCaption(w);
        for (const int hit : CaptionButtons) {
            RECT br;
            if (!HasCaptionButton(w, hit) || !TwCaptionButtonRect(&mc, hit, &br)) continue;
            UINT kind = hit == HTCLOSE ? DFCS_CAPTIONCLOSE : hit == HTHELP ? DFCS_CAPTIONHELP
                        : hit == HTMINBUTTON ? (w->minimized ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN)
                                             : (w->maximized ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX);
            // TrackCaptionButton sets these two fields through PressCaption and then sends
            // WM_NCPAINT; this is where the pushed look comes from. Both must match, since the
            // pressed button belongs to one window and one hit code.
            if (S().captionPressed == w->handle && S().captionPressedHit == hit) kind |= DFCS_PUSHED;
            DrawFrameControl(hdc, &br, DFC_CAPTION, kind);
        }
        r.top = cap.bottom;
    }
    if (menus::BarMenuOf(w)) {
        r.top += menus::MenuBarHeight(w, r, POINT{0, 0});
        menus::PaintMenuBar(w, hdc);
    }
    if (w->exStyle & WS_EX_CLIENTEDGE) {
        RECT e = r;
        DrawEdge(hdc, &e, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        r = e;
    }
    if (w->exStyle & WS_EX_STATICEDGE) {
        RECT e = r;
        DrawEdge(hdc, &e, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        r = e;
    }
    PaintScrollBars(w, hdc);
}

} // namespace twuser


// Computes a button's place from the caption rectangle alone, so it needs no window and does not
// check whether the button is shown. Returns FALSE and leaves the output untouched for a null
// pointer or an unknown hit code.
extern "C" BOOL WINAPI TwCaptionButtonRect(const RECT* caption, int hitCode, RECT* button) {
    if (!caption || !button) return FALSE;
    const int height = caption->bottom - caption->top;
    // The height is limited so that two pixels stay free above and below in a low caption.
    const int bw = GetSystemMetrics(SM_CXSIZE) - 2, bh = std::min(GetSystemMetrics(SM_CYSIZE) - 4, height - 4);
    constexpr int Margin = 2;
    const int top = caption->top + (height - bh) / 2;
    int right = caption->right - Margin;
    int slot = 0;
    switch (hitCode) {
    // The system menu icon is a square as high as the buttons, at the left end.
    case HTSYSMENU:
        *button = RECT{caption->left + Margin, top, caption->left + Margin + bh, top + bh};
        return TRUE;
    case HTCLOSE: slot = 0; break;
    case HTMAXBUTTON:
    case HTHELP: slot = 1; break;
    case HTMINBUTTON: slot = 2; break;
    default: return FALSE;
    }
    // A gap between close and the rest; maximise and minimise touch.
    if (slot > 0) right -= bw + Margin + (slot - 1) * bw;
    *button = RECT{right - bw, top, right, top + bh};
    return TRUE;
}

using namespace twuser;

namespace {

// Draws the parts named in flags into a DC supplied by the caller, whose origin is expected at the
// window's top-left corner. Frame, background, client and children are drawn in that order, so
// later parts cover earlier ones.
LRESULT DefPrint(HWND hwnd, HDC hdc, LPARAM flags) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    if ((flags & PRF_CHECKVISIBLE) && !ReallyVisible(w)) return 0;
    const int saved = SaveDC(hdc);
    if (flags & PRF_NONCLIENT) {
        PaintNonClient(w, hdc);
        if (!(w = Get(hwnd))) return 0;
    }
    POINT old;
    // Moves the logical origin to the client area: with a client.left of 4, logical x 0 now falls
    // on window x 4. The clip that follows is given in these new coordinates and keeps the client
    // drawing and the children off the frame.
    OffsetWindowOrgEx(hdc, -w->client.left, -w->client.top, &old);
    IntersectClipRect(hdc, 0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
    if (flags & PRF_ERASEBKGND) Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    if ((flags & PRF_CLIENT) && Get(hwnd)) Send(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), flags);
    if ((flags & PRF_CHILDREN) && (w = Get(hwnd))) {
        // Handles are collected before anything is sent, because a child's handler may destroy
        // windows or change the list. They are gathered from the back of the list, so the front
        // child is drawn last and ends up on top.
        std::vector<HWND> kids;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            if ((*it)->Visible()) kids.push_back((*it)->handle);
        for (HWND k : kids) {
            Window* c = Get(k);
            if (!c) continue;
            const int s2 = SaveDC(hdc);
            POINT o;
            OffsetWindowOrgEx(hdc, -c->rect.left, -c->rect.top, &o);
            IntersectClipRect(hdc, 0, 0, c->Width(), c->Height());
            // The origin was set to the child's window rectangle, so the child must draw its frame
            // too, whatever the caller asked for. The other flags pass on, so PRF_CHILDREN takes
            // the printing down to grandchildren.
            Send(k, WM_PRINT, reinterpret_cast<WPARAM>(hdc), flags | PRF_NONCLIENT);
            RestoreDC(hdc, s2);
        }
    }
    RestoreDC(hdc, saved);
    return 0;
}

} // namespace

namespace twuser {

namespace {

constexpr WORD UiFlags = UISF_HIDEFOCUS | UISF_HIDEACCEL | UISF_ACTIVE;

// The action and flags of a UI-state message, with UIS_INITIALIZE resolved the way Windows does:
// cues hidden after a click, shown after a key, always shown when the user asked for keyboard cues.
bool UiAction(WPARAM wp, int& action, WORD& flags) {
    // Splits wParam into action (low word) and flags (high word) and refuses unknown actions or
    // flag bits. On success the action is UIS_SET or UIS_CLEAR, never UIS_INITIALIZE. When the
    // user wants keyboard cues, UIS_SET loses the two hiding flags but may still carry
    // UISF_ACTIVE.
    action = LOWORD(wp);
    flags = HIWORD(wp);
    if (action < UIS_SET || action > UIS_INITIALIZE || (flags & ~UiFlags)) return false;
    BOOL cues = FALSE;
    SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0);
    if (action == UIS_INITIALIZE) action = (S().lastInputKeyboard || cues) ? UIS_CLEAR : UIS_SET;
    if (action == UIS_SET && cues) flags &= WORD(~(UISF_HIDEFOCUS | UISF_HIDEACCEL));
    return true;
}

// Setting a flag hides its cue and clearing shows it: state 1 with flag 2 set becomes 3, and
// clearing 1 from that leaves 2.
WORD Applied(WORD state, int action, WORD flags) {
    return action == UIS_SET ? WORD(state | flags) : WORD(state & ~flags);
}

} // namespace

// WM_CHANGEUISTATE climbs through the parents to the top, where it turns into WM_UPDATEUISTATE,
// which travels down again and stores the new state in each window that lets it reach this
// default.
LRESULT DefUiState(Window* w, UINT msg, WPARAM wp, LPARAM lp) {
    const HWND hwnd = w->handle;
    if (msg == WM_QUERYUISTATE) return w->uiState;
    int action = 0;
    WORD flags = 0;
    if (!UiAction(wp, action, flags)) return 0;
    // Read from wParam, because UiAction has already replaced the action with the resolved one.
    const bool initialize = LOWORD(wp) == UIS_INITIALIZE;
    if (msg == WM_CHANGEUISTATE) {
        // Nothing to change: no message goes anywhere (an initialisation always passes on).
        if (!initialize && Applied(w->uiState, action, flags) == w->uiState) return 0;
        // A child asks its parent, so the whole top-level window changes together.
        if (!IsTopLevel(w) && (w->style & WS_CHILD)) return Send(H(w->parent), msg, wp, lp);
        // Here the climb has ended. The resolved action is sent on, so the windows below do not
        // each decide anew how to initialise.
        Send(hwnd, WM_UPDATEUISTATE, MAKEWPARAM(action, flags), lp);
        return 0;
    }
    w->uiState = Applied(w->uiState, action, flags);
    // Handles are copied first and checked before each send, since a child's handler may destroy
    // its siblings.
    std::vector<HWND> children;
    for (Window* c : w->children) children.push_back(c->handle);
    for (HWND c : children)
        if (Get(c)) Send(c, WM_UPDATEUISTATE, MAKEWPARAM(action, flags), lp);
    return 0;
}

} // namespace twuser

using namespace twuser;

extern "C" {

// The default answer to each message. Anything sent from here can run program code that destroys
// the window, so w must be fetched again by handle before it is used after a Send or a hook call.
LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    auto& s = S();
    switch (msg) {
    case WM_NCCREATE:
        // The window text comes from the creation parameters here, not before: a window that answers
        // WM_NCCREATE itself starts without one.
        if (const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp); cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            w->text = cs->lpszName;
        if (w->style & (WS_HSCROLL | WS_VSCROLL)) {
            // Windows gives a window created with scroll bars the range 0..100.
            w->hbar.max = w->vbar.max = 100;
        }
        return TRUE;
    case WM_NCCALCSIZE: {
        // With a nonzero wParam, lParam points to NCCALCSIZE_PARAMS and its first rectangle is
        // turned from the window's into the client's; the other rectangles stay as they are. With
        // zero it is a single RECT, the form UpdateClientRect sends.
        if (wp) {
            auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
            if (p) p->rgrc[0] = CalcNonClient(w, p->rgrc[0]);
        } else if (auto* r = reinterpret_cast<RECT*>(lp)) {
            *r = CalcNonClient(w, *r);
        }
        return 0;
    }
    case WM_NCHITTEST: return DefHitTest(w, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    // Repaints the whole frame and ignores the region in wParam, so PressCaption can simply pass
    // 1.
    case WM_NCPAINT: {
        HDC hdc = GetWindowDC(hwnd);
        if (Window* x = Get(hwnd)) PaintNonClient(x, hdc);
        ReleaseDC(hwnd, hdc);
        return 0;
    }
    case WM_NCACTIVATE:
        // Active and inactive captions differ in colour, so the frame is drawn again at once. The
        // colour is read from S().active and not from wParam, so the result depends on that field
        // at the time of the message.
        if (HasModelCaption(w) && w->Visible()) {
            HDC hdc = GetWindowDC(hwnd);
            PaintNonClient(w, hdc);
            ReleaseDC(hwnd, hdc);
        }
        return TRUE;
    case WM_ERASEBKGND: {
        HBRUSH brush = w->cls ? w->cls->background : nullptr;
        // Returning 0 says that the background has not been erased, which BeginPaint passes on to
        // the program in fErase.
        if (!brush || !wp) return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, brush);
        return 1;
    }
    case WM_PAINT:
        // A DC in wParam means another window asks for a picture: the window's own pixels stay untouched.
        if (!wp) {
            // The empty BeginPaint and EndPaint pair validates the update region. Without it a
            // window that does not paint would be sent WM_PAINT again and again.
            PAINTSTRUCT ps;
            if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
        }
        return 0;
    case WM_PRINT: return DefPrint(hwnd, reinterpret_cast<HDC>(wp), lp);
    case WM_PRINTCLIENT: return 0;
    case WM_SETTEXT: {
        auto* text = reinterpret_cast<LPCWSTR>(lp);
        // A null pointer clears the text. The backend hears of the title only for a top-level
        // window already on screen; a caption drawn by the model is marked for repainting instead
        // of being drawn here.
        w->text = text ? std::u16string(text) : std::u16string();
        if (IsTopLevel(w) && w->shownOnScreen && s.backend) s.backend->Title(hwnd, QString::fromStdU16String(w->text));
        if (HasModelCaption(w) && w->Visible()) {
            w->frameNeeded = true;
            BumpSerial();
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPWSTR>(lp);
        if (!buf || wp == 0) return 0;
        // wParam counts the terminating zero: a buffer of 4 and the text "Hello" give "Hel" plus
        // the zero, and the result is 3.
        const size_t n = std::min<size_t>(w->text.size(), wp - 1);
        std::copy_n(w->text.data(), n, buf);
        buf[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND: {
        // The low four bits carry extra data, such as the edge being sized, and are masked off to
        // choose the command. MoveSizeLoop is given the unmasked value because it reads them.
        const UINT cmd = UINT(wp) & 0xFFF0;
        // A CBT hook that returns nonzero suppresses the command. It may also have destroyed the
        // window, hence the lookup after it.
        if (CallHooks(WH_CBT, HCBT_SYSCOMMAND, wp, lp)) return 0;
        if (!(w = Get(hwnd))) return 0;
        switch (cmd) {
        case SC_CLOSE: Send(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MOVE:
        case SC_SIZE: MoveSizeLoop(w, UINT(wp)); break;
        case SC_VSCROLL:
        case SC_HSCROLL: TrackScrollBar(w, cmd == SC_VSCROLL ? SB_VERT : SB_HORZ, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); break;
        case SC_KEYMENU: {
            // Space opens the system menu; a letter opens the menu-bar item it is the mnemonic of;
            // Alt or F10 alone highlights the first bar item. Anything else beeps.
            if (lp == VK_SPACE && (w->style & WS_SYSMENU)) {
                // The menu opens under the frame at the window's left side, at the height where
                // the client area starts.
                const POINT o = WindowOrigin(w);
                menus::TrackSystemMenu(hwnd, POINT{o.x, o.y + w->client.top}, true);
                break;
            }
            const HMENU bar = menus::BarMenuOf(w);
            if (bar && lp == 0) {
                if (GetMenuItemCount(bar) > 0) menus::TrackMenuBar(hwnd, 0, true, true);
                break;
            }
            // The first item with a matching mnemonic wins, compared in lower case. Without a menu
            // bar nothing can match, so a letter beeps.
            int hit = -1;
            if (bar)
                for (int i = 0; i < GetMenuItemCount(bar) && hit < 0; ++i)
                    if (const auto* it = menus::FindItem(bar, UINT(i), true); it && it->Mnemonic() == QChar(char16_t(lp)).toLower().unicode())
                        hit = i;
            if (hit >= 0) menus::TrackMenuBar(hwnd, hit, true);
            else if (lp != 0) MessageBeep(0);
            break;
        }
        case SC_MOUSEMENU: {
            const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            // The low bits hold the hit code that WM_NCLBUTTONDOWN put there. A press on the menu
            // bar beside its items does nothing.
            if ((wp & 0x0F) == HTSYSMENU) menus::TrackSystemMenu(hwnd, pt, false);
            else if (const int item = menus::BarItemAt(w, pt); item >= 0) menus::TrackMenuBar(hwnd, item, false);
            break;
        }
        default: break;
        }
        return 0;
    }
    case WM_NCLBUTTONDBLCLK:
        // A double click on the caption maximises or restores (with a maximise box), on the system menu
        // it closes (unless Close is greyed); anywhere else the second press acts as the first did, so a
        // quick second click on a caption button presses it again. The window hears of no further press.
        if (wp == HTCAPTION) {
            if (w->style & WS_MAXIMIZEBOX) Send(hwnd, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, lp);
            return 0;
        }
        if (wp == HTSYSMENU) {
            if (!(w->style & WS_SYSMENU)) return 0;
            // GetMenuState gives -1 when the menu has no Close item; that must be ruled out first,
            // as -1 has the greyed bits set too.
            const UINT close = GetMenuState(menus::SystemMenuOf(hwnd, true), SC_CLOSE, MF_BYCOMMAND);
            if (close != UINT(-1) && !(close & (MF_GRAYED | MF_DISABLED))) Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, lp);
            return 0;
        }
        [[fallthrough]];
    case WM_NCLBUTTONDOWN:
        // Turns the pressed part into a system command with the part in its low four bits. The HT
        // edge codes run in the same order as the WMSZ codes, so subtraction maps them:
        // HTBOTTOMRIGHT is 17, less HTLEFT (10) plus WMSZ_LEFT (1) gives 8, WMSZ_BOTTOMRIGHT.
        // Caption buttons differ: their command is sent by TrackCaptionButton after the release.
        if (wp == HTVSCROLL || wp == HTHSCROLL)
            Send(hwnd, WM_SYSCOMMAND, (wp == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) | wp, lp);
        else if (wp == HTMENU || wp == HTSYSMENU)
            Send(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | wp, lp);
        else if (wp == HTMINBUTTON || wp == HTMAXBUTTON || wp == HTCLOSE || wp == HTHELP)
            TrackCaptionButton(w, int(wp), POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        else if (wp == HTCAPTION)
            Send(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lp);
        else if (wp >= HTLEFT && wp <= HTBOTTOMRIGHT)
            Send(hwnd, WM_SYSCOMMAND, SC_SIZE | (wp - HTLEFT + WMSZ_LEFT), lp);
        return 0;
    case WM_RBUTTONUP: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // WM_CONTEXTMENU carries screen coordinates while WM_RBUTTONUP has client ones. The
        // non-client message below already holds a screen point and is passed on as it is.
        ClientToScreen(hwnd, &p);
        Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_NCRBUTTONUP:
        if (wp == HTCAPTION || wp == HTSYSMENU) Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lp);
        return 0;
    case WM_CONTEXTMENU:
        // A child hands the request up with wParam unchanged, so the parent that answers still
        // learns which window was clicked.
        if (!IsTopLevel(w) && (w->style & WS_CHILD)) return Send(H(w->parent), msg, wp, lp);
        // A right click on the caption of a window with a system menu opens that menu.
        if (lp != -1 && (w->style & WS_SYSMENU)) {
            const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            const LRESULT hit = Send(hwnd, WM_NCHITTEST, 0, lp);
            if ((hit == HTCAPTION || hit == HTSYSMENU) && Get(hwnd)) menus::TrackSystemMenu(hwnd, pt, false);
        }
        return 0;
    case 0x0313:  // the desktop asks for the window menu at a point
        if (w->style & WS_SYSMENU) menus::TrackSystemMenu(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, false);
        return 0;
    case WM_HELP:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (!IsTopLevel(w) && (w->style & WS_CHILD)) return Send(H(w->parent), msg, wp, lp);
        return 0;
    case WM_MOUSEACTIVATE:
        if (!IsTopLevel(w) && (w->style & WS_CHILD)) {
            // The parent may decide for its child: any nonzero answer stands, and zero falls back
            // to plain activation.
            const LRESULT r = Send(H(w->parent), msg, wp, lp);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_SETCURSOR: {
        if (!IsTopLevel(w) && (w->style & WS_CHILD)) {
            // The parent is asked first and a TRUE ends the matter, so a parent can override the
            // cursor over its children.
            if (Send(H(w->parent), msg, wp, lp)) return TRUE;
            if (!Get(hwnd)) return FALSE;
        }
        // Hit codes can be negative, HTERROR for example, so the low word has to be read as
        // signed.
        const int hit = SHORT(LOWORD(lp));
        const UINT mouseMsg = HIWORD(lp);
        if (hit == HTERROR) {
            if (mouseMsg == WM_LBUTTONDOWN || mouseMsg == WM_RBUTTONDOWN || mouseMsg == WM_MBUTTONDOWN) MessageBeep(0);
            return FALSE;
        }
        int id = 0;
        switch (hit) {
        case HTCLIENT:
            if (w->cls && w->cls->cursor) {
                SetCursor(w->cls->cursor);
                return TRUE;
            }
            return FALSE;
        // Opposite edges, and diagonally opposite corners, share one sizing cursor.
        case HTLEFT: case HTRIGHT: id = 32644; break;
        case HTTOP: case HTBOTTOM: id = 32645; break;
        case HTTOPLEFT: case HTBOTTOMRIGHT: id = 32642; break;
        case HTTOPRIGHT: case HTBOTTOMLEFT: id = 32643; break;
        default: id = 32512; break;
        }
        SetCursor(StandardCursor(id));
        return TRUE;
    }
    case WM_ACTIVATE:
        // Focus follows activation, except for a minimised window.
        if (LOWORD(wp) != WA_INACTIVE && !w->minimized) SetFocus(hwnd);
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        // The proposed size is limited in place in the sender's WINDOWPOS. A window that handles
        // this message without calling the default skips the limits.
        if (pos && !(pos->flags & SWP_NOSIZE) && SizeTracked(w)) ClampTracked(w, *pos);
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
        if (!pos) return 0;
        if (!(pos->flags & TW_SWP_NOCLIENTMOVE))
            Send(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
        // A change of state is told even at an unchanged size: the desktop may have given the restored
        // size before it restored the window, and the window keeps its state by WM_SIZE.
        if ((w = Get(hwnd)) && (!(pos->flags & TW_SWP_NOCLIENTSIZE) || (pos->flags & TW_SWP_STATECHANGED))) {
            const WPARAM type = w->maximized ? SIZE_MAXIMIZED : w->minimized ? SIZE_MINIMIZED : SIZE_RESTORED;
            Send(hwnd, WM_SIZE, type, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
        }
        return 0;
    }
    case WM_SYSKEYDOWN:
        if (wp == VK_MENU) {
            if (!(HIWORD(lp) & KF_REPEAT)) {
                // altAlone records that Alt went down with no other key after it. Other key
                // presses and WM_SYSCHAR clear it, and the key-up case reads it to decide whether
                // to enter the menu bar. Auto-repeat is skipped so that holding Alt does not set
                // it again.
                s.altAlone = !s.pressTakenAway;
                // Alt shows the accelerator underlines of the window it was pressed in.
                Send(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
                if (!(w = Get(hwnd))) return 0;
            }
        } else if (wp == VK_F10 && GetKeyState(VK_SHIFT) < 0) {
            // Shift+F10 asks for the context menu, as the menu key does.
            s.altAlone = false;
            Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
        } else if (wp == VK_F10) {
            s.f10Down = !s.pressTakenAway;
            s.altAlone = false;
        } else {
            s.altAlone = false;
            // The top-level window is asked to close, even when a child has the focus.
            if (wp == VK_F4 && (HIWORD(lp) & KF_ALTDOWN)) Send(H(TopLevelOf(w)), WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_KEYDOWN:
        s.altAlone = false;
        if (wp == VK_F10) s.f10Down = !s.pressTakenAway;
        return 0;
    case WM_SYSKEYUP:
    case WM_KEYUP:
        if (wp == VK_APPS) {
            Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
            return 0;
        }
        // The release of Alt or F10 can arrive as either key-up message, so both share this case.
        // The flags are cleared before the send, because the menu command can run further messages
        // before it returns.
        if ((wp == VK_MENU && s.altAlone) || (wp == VK_F10 && s.f10Down)) {
            s.altAlone = s.f10Down = false;
            Send(H(TopLevelOf(w)), WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR:
        s.altAlone = false;
        if (wp == VK_RETURN && w->minimized) {
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        }
        if (HIWORD(lp) & KF_ALTDOWN) {
            // Alt+Tab and Alt+Esc are dropped silently; passed on as menu letters they could beep.
            if (wp == VK_TAB || wp == VK_ESCAPE) return 0;
            if (wp == VK_SPACE && !IsTopLevel(w) && (w->style & WS_CHILD)) return Send(H(w->parent), msg, wp, lp);
            // The character travels in lParam to the top-level window, where SC_KEYMENU looks for
            // its mnemonic.
            Send(H(TopLevelOf(w)), WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wp));
        } else {
            MessageBeep(0);
        }
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC hdc = reinterpret_cast<HDC>(wp);
        if (msg == WM_CTLCOLORSCROLLBAR) {
            SetBkColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
        }
        // Edit fields and list boxes get the window colour, the other controls here the button
        // face. The returned brush and the DC's background colour must agree, or text would stand
        // on blocks of another shade.
        const bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_SETREDRAW:
        // As in Windows: redraw off hides the window from painting without hiding it on screen.
        if (wp) w->style |= WS_VISIBLE;
        else w->style &= ~WS_VISIBLE;
        return 0;
    case WM_GETICON:
        // A request for any other icon than the big one falls back to the big icon when no small
        // one is set.
        return reinterpret_cast<LRESULT>(wp == ICON_BIG ? w->iconBig : (w->iconSmall ? w->iconSmall : w->iconBig));
    case WM_SETICON: {
        // The previous icon is returned and not destroyed, so the caller can free or restore it.
        HICON old = wp == ICON_BIG ? w->iconBig : w->iconSmall;
        (wp == ICON_BIG ? w->iconBig : w->iconSmall) = reinterpret_cast<HICON>(lp);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_CANCELMODE:
        // MoveSizeLoop and TrackCaptionButton stop when the window no longer has the capture, so
        // releasing it here also ends those loops.
        if (s.capture == hwnd) ReleaseCapture();
        return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_QUERYUISTATE:
    case WM_CHANGEUISTATE:
    case WM_UPDATEUISTATE: return DefUiState(w, msg, wp, lp);
    default: return 0;
    }
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (!proc) return 0;
    return CallProc(proc, hwnd, msg, wp, lp);
}

// The window is needed just for its text: with an unknown handle the bar is still filled and TRUE
// returned. Text mode and colour are put back, because the DC belongs to the caller.
BOOL WINAPI DrawCaption(HWND hwnd, HDC hdc, const RECT* r, UINT flags) {
    if (!hdc || !r) return FALSE;
    Window* w = Get(hwnd);
    const bool active = flags & DC_ACTIVE;
    FillRect(hdc, r, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    if ((flags & DC_TEXT) && w) {
        const int mode = SetBkMode(hdc, TRANSPARENT);
        const COLORREF color = SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT t = *r;
        t.left += 2;
        DrawTextW(hdc, w->text.c_str(), int(w->text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        SetTextColor(hdc, color);
        SetBkMode(hdc, mode);
    }
    return TRUE;
}

} // extern "C"
