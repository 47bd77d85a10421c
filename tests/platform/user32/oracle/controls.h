/* The standard controls' scenarios, on the machinery of scenarios.h (which includes this file before
 * its tables): what a parent or a dialog hears from buttons, edits, list and combo boxes, statics and
 * scroll bars when the program or the user drives them, how a dialog moves the focus by keys, and how
 * a message box lays itself out. The includer also provides OracleKey(vk, down), a key press or
 * release through the system's input queue, and OracleDrag(x0, y0, x1, y1), the left button pressed at
 * one screen point and released at another.
 *
 * Besides the trace format of scenarios.h:
 *   "<window> WM_COMMAND id=.. <code> from=.."  a notification, its code named by the sender's class
 *   "= <window> text=.. sel=a,b"                 an edit's text and selection
 *   "= <window> check=.."  "= <window> cursel=.. dropped=.."
 *   "@ <window> <class> id=.. text=.. rect=l,t,r,b"  a child of a message box, in its client area
 * Controls' own messages are not logged: only what their parent, dialog and the program can see. */

#ifdef _WIN32
#include <commctrl.h> /* the up-down control's messages and styles */
#endif

/* Creates standard controls and dialogs, drives them by sent messages or by queued input, and
   appends what their parents hear, plus the state read back, to a text trace. A scenario builds
   its windows, calls OracleBegin, then alternates OracleStep with actions. Queued keys and clicks
   take effect once OracleDeliver pumps messages, so it must run before the result is read, while
   sent messages are complete on return. Dialogs come from one shared in-memory template that
   OracleTemplateBegin restarts, OracleItem extends and OracleDialog turns into a window. The table
   at the end pairs scenario names with their functions. */
static const char* const* oracleItemNames; /* dialog items named by id while they are created */
/* Length of the array behind oracleItemNames, slot 0 included. OracleItemHook names a child only
   when its id lies below this, so the two are set together in OracleDialog. */
static int oracleItemCount;

/* Copies at most size - 1 units and then ends the string, so `size` must be at least 1. Each
   UTF-16 unit from 0x80 up becomes one '?', which keeps the trace plain ASCII. */
static void OracleNarrow(const WCHAR* w, char* out, int size) {
    int i;
    for (i = 0; w[i] && i < size - 1; ++i) out[i] = w[i] < 0x80 ? (char)w[i] : '?';
    out[i] = 0;
}

/* Class names compare without case. */
static int OracleSame(const char* a, const char* b) {
    /* Setting bit 0x20 folds ASCII letters to lower case: 'B' is 0x42 and becomes 0x62, 'b'. */
    for (; *a && *b; ++a, ++b)
        if ((*a | 0x20) != (*b | 0x20)) return 0;
    /* The loop also stops when one string ends. Equality then needs both to be at their
       terminator, so "Edit" does not match the start of a longer name. */
    return *a == *b;
}

/* Notification codes overlap between classes, so the sender's class has to be known first: code 1
   is BN_PAINT from a button, LBN_SELCHANGE from a list box and STN_DBLCLK from a static. A code
   outside the class's table, a negative one included, or a class not handled here gives "?". */
static const char* OracleCode(HWND from, int code) {
    WCHAR cls[32];
    char c[32];
    static const char* const button[] = {"BN_CLICKED", "BN_PAINT", "BN_HILITE", "BN_UNHILITE",
                                         "BN_DISABLE", "BN_DOUBLECLICKED", "BN_SETFOCUS", "BN_KILLFOCUS"};
    /* Indexed directly by the code. Slot 0 is a filler, as list box and combo box notifications
       start at 1, and the range checks below keep it from being returned. */
    static const char* const list[] = {"0", "LBN_SELCHANGE", "LBN_DBLCLK", "LBN_SELCANCEL", "LBN_SETFOCUS",
                                       "LBN_KILLFOCUS"};
    static const char* const combo[] = {"0", "CBN_SELCHANGE", "CBN_DBLCLK", "CBN_SETFOCUS", "CBN_KILLFOCUS",
                                        "CBN_EDITCHANGE", "CBN_EDITUPDATE", "CBN_DROPDOWN", "CBN_CLOSEUP",
                                        "CBN_SELENDOK", "CBN_SELENDCANCEL"};
    static const char* const stat[] = {"STN_CLICKED", "STN_DBLCLK", "STN_ENABLE", "STN_DISABLE"};
    /* With no sender the class name stays empty, matches none of the classes and falls through to
       "?". */
    cls[0] = 0;
    if (from) GetClassNameW(from, cls, 32);
    OracleNarrow(cls, c, 32);
    if (OracleSame(c, "Button") && code >= 0 && code < 8) return button[code];
    if (OracleSame(c, "ListBox") && code > 0 && code < 6) return list[code];
    if (OracleSame(c, "ComboBox") && code > 0 && code < 11) return combo[code];
    if (OracleSame(c, "Static") && code >= 0 && code < 4) return stat[code];
    /* Edit notifications are sparse values from 0x100 up, so they take a switch instead of an
       indexed table. */
    if (OracleSame(c, "Edit")) switch (code) {
        case 0x100: return "EN_SETFOCUS";
        case 0x200: return "EN_KILLFOCUS";
        case 0x300: return "EN_CHANGE";
        case 0x400: return "EN_UPDATE";
        case 0x501: return "EN_MAXTEXT";
        case 0x601: return "EN_HSCROLL";
        case 0x602: return "EN_VSCROLL";
        default: break;
        }
    return "?";
}

/* The facts of the messages only the controls' scenarios see. */
static void OracleControlFacts(UINT msg, WPARAM wp, LPARAM lp) {
    /* Each case adds its facts to the trace line already begun: the pieces start with a space and
       carry no line end. Messages without a case add nothing. */
    switch (msg) {
    case 0x0111: /* WM_COMMAND */
        /* A control puts its window handle in lParam, while menus and accelerators leave it zero.
           The high word goes through short so that negative notification codes keep their sign. */
        if (lp) OracleAppend(" id=%d %s from=%s", (int)LOWORD(wp), OracleCode((HWND)lp, (int)(short)HIWORD(wp)),
                             OracleWho((HWND)lp));
        else OracleAppend(" id=%d %s", (int)LOWORD(wp), HIWORD(wp) ? "accelerator" : "menu");
        break;
    case 0x0114: /* WM_HSCROLL */
    case 0x0115: /* WM_VSCROLL */
        /* Both directions share one layout: the scroll code in the low word, the thumb position in
           the high word. The position is read as signed 16 bits. */
        OracleAppend(" code=%d pos=%d from=%s", (int)LOWORD(wp), (int)(short)HIWORD(wp), OracleWho((HWND)lp));
        break;
    case 0x002B: { /* WM_DRAWITEM */
        const DRAWITEMSTRUCT* d = (const DRAWITEMSTRUCT*)lp;
        /* The cast of itemID to int makes the "no item" value, all bits set, print as -1. */
        OracleAppend(" id=%d item=%d action=0x%x state=0x%x", (int)wp, (int)d->itemID, d->itemAction, d->itemState);
        break;
    }
    case 0x002C: { /* WM_MEASUREITEM */
        const MEASUREITEMSTRUCT* m = (const MEASUREITEMSTRUCT*)lp;
        OracleAppend(" id=%d type=%d item=%d", (int)wp, (int)m->CtlType, (int)m->itemID);
        break;
    }
    case 0x004E: { /* WM_NOTIFY */
        const NMHDR* h = (const NMHDR*)lp;
        /* Notification codes of the common controls are negative numbers held in an unsigned
           field, so both sides are compared as int. The position logged is the one before the
           change, and delta is the change proposed. */
        if ((int)h->code == (int)UDN_DELTAPOS) {
            const NMUPDOWN* u = (const NMUPDOWN*)lp;
            OracleAppend(" UDN_DELTAPOS pos=%d delta=%d from=%s", u->iPos, u->iDelta, OracleWho(h->hwndFrom));
        } else OracleAppend(" code=%d from=%s", (int)h->code, OracleWho(h->hwndFrom));
        break;
    }
    case 0x0028: /* WM_NEXTDLGCTL: a window to focus, or the next (0) or previous (1) one */
        /* The low word of lParam tells how to read wParam: nonzero means it is the handle of the
           window to focus, zero means it is a direction flag. */
        if (LOWORD(lp)) OracleAppend(" %s 1", OracleWho((HWND)wp));
        else OracleAppend(" %s 0", wp ? "previous" : "next");
        break;
    default: break;
    }
}

/* Reading the text and the selection sends messages to the edit. Logging is off while that
   happens, so the query itself leaves no lines in the trace, and the earlier setting is put back
   instead of being forced on. Text beyond 127 characters is cut. */
static void OracleText(const char* name, HWND edit) {
    WCHAR buf[128];
    char text[128];
    DWORD from = 0, to = 0;
    int saved = oracleLogging;
    oracleLogging = 0;
    GetWindowTextW(edit, buf, 128);
    /* The selection is fetched through the two pointers, which give full 32-bit positions; the
       message's return value packs them into 16 bits each. */
    SendMessageW(edit, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
    oracleLogging = saved;
    OracleNarrow(buf, text, 128);
    OracleAppend("= %s text=%s sel=%d,%d\n", name, text, (int)from, (int)to);
}

/* The number is the BST_ value: 0 unchecked, 1 checked, 2 indeterminate. */
static void OracleCheck(const char* name, HWND button) {
    OracleAppend("= %s check=%d\n", name, (int)SendMessageW(button, BM_GETCHECK, 0, 0));
}

/* A child's rectangle in its parent's client area. */
static void OracleRect(const char* name, HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    /* A RECT is laid out as two POINTs, so one call with a count of 2 converts both corners from
       screen coordinates to those of the parent. */
    MapWindowPoints(0, GetParent(h), (POINT*)&r, 2);
    OracleAppend("= %s rect=%d,%d,%d,%d\n", name, (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
}

/* With nothing selected, cursel reads -1 (CB_ERR). Dropped is 1 while the list shows and 0
   otherwise. */
static void OracleCombo(const char* name, HWND combo) {
    OracleAppend("= %s cursel=%d dropped=%d\n", name, (int)SendMessageW(combo, CB_GETCURSEL, 0, 0),
                 (int)SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

/* A key tapped (down and up); with `mod` (VK_SHIFT, VK_CONTROL, VK_MENU or 0) held around it. */
static void OracleTap(UINT mod, UINT vk) {
    /* The modifier goes down first and comes up last, so the key is seen with it held: Shift+Tab
       is Shift down, Tab down, Tab up, Shift up. This only queues the input; OracleDeliver has to
       follow before the effect can be read. */
    if (mod) OracleKey(mod, TRUE);
    OracleKey(vk, TRUE);
    OracleKey(vk, FALSE);
    if (mod) OracleKey(mod, FALSE);
}

/* Delivers the queued input as a program's loop does, through IsDialogMessageW when `dlg` is given. */
static void OracleDeliver(HWND dlg) {
    MSG m;
    int round;
    /* Input reaches the queue with a delay, so finding it empty once does not prove that
       everything has arrived. Four rounds of emptying it, with a pause after each, also pick up
       messages that the first ones give rise to. */
    for (round = 0; round < 4; ++round) {
        while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE)) {
            /* When IsDialogMessageW returns nonzero it has already translated and dispatched the
               message. Going on to DispatchMessageW would deliver it a second time. */
            if (dlg && IsDialogMessageW(dlg, &m)) continue;
            /* Posts the WM_CHAR of a key press to the same queue, where the inner loop picks it up
               next. Without it, keys would move the caret but type no text. */
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        OracleSleep(20);
    }
}

/* Types ASCII letters, digits and spaces as key presses (capitals with Shift). */
static void OracleType(const char* s) {
    for (; *s; ++s) {
        char c = *s;
        /* The virtual-key codes of letters are their ASCII capitals, so 'b' is sent as 0x42.
           Digits and the space equal their ASCII codes too and pass through the last branch
           unchanged; punctuation has other key codes and does not belong in `s`. */
        if (c >= 'a' && c <= 'z') OracleTap(0, (UINT)(c - 'a' + 'A'));
        else if (c >= 'A' && c <= 'Z') OracleTap(VK_SHIFT, (UINT)c);
        else OracleTap(0, (UINT)c);
    }
}

/* Messages already flow while CreateWindowExW runs, before the caller has a handle to name.
   oraclePending holds the name for just that time and is cleared at once, so it does not stay set
   for a later window. For a child window the menu argument carries the control id, which
   GetDlgItem and WM_COMMAND use. */
static HWND OracleControl(const char* name, const WCHAR* cls, DWORD style, int x, int y, int w, int h, HWND parent,
                          int id, const WCHAR* text) {
    HWND made;
    oraclePending = name;
    made = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, (HMENU)(INT_PTR)id,
                           GetModuleHandleW(0), 0);
    oraclePending = 0;
    if (made) OracleName(made, name);
    return made;
}

/* A click at a point of a window's client area. */
static void OracleClickAt(HWND h, int x, int y) {
    /* OracleClick takes screen coordinates, so the point is converted at the moment of the click
       and follows the window wherever it stands. Callers run OracleDeliver afterwards, before they
       log any state. */
    POINT p;
    p.x = x;
    p.y = y;
    ClientToScreen(h, &p);
    OracleClick(p.x, p.y);
}

/* Clicks a check box `times` times, with its state after each click. */
static void OracleClickBox(const char* name, HWND box, int times) {
    int i;
    for (i = 0; i < times; ++i) {
        /* The point (5, 10) falls on the box at the left, halfway down a control 20 high. Each
           click is delivered before the state is read, so the log shows every step of the cycle
           and not just its end. */
        OracleClickAt(box, 5, 10);
        OracleDeliver(0);
        OracleCheck(name, box);
    }
}

/* The parent for the control scenarios. The positions given to OracleControl and OracleClickAt on
   it count from its client area, inside the border. */
static HWND OracleHost(void) {
    return OracleCreate("host", WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 100, 320, 240, 0, 0);
}

/* ---- buttons ---- */

static void ScButtonCreate(void) {
    /* The host is made and settled before the hook and the trace start, so its own creation does
       not mix with the creation of the buttons, which is the subject here. */
    HWND host = OracleHost();
    OracleSettle();
    OracleHook(TRUE);
    OracleBegin();
    OracleStep("CreateWindowExW Button push, default push, check box, radio, group box");
    OracleControl("push", T("Button"), BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 80, 24, host, 1, T("Push"));
    OracleControl("def", T("Button"), BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 10, 80, 24, host, 2, T("Default"));
    OracleControl("check", T("Button"), BS_AUTOCHECKBOX | WS_TABSTOP, 10, 40, 100, 20, host, 3, T("Check"));
    OracleControl("radio", T("Button"), BS_AUTORADIOBUTTON | WS_TABSTOP, 10, 70, 100, 20, host, 4, T("Radio"));
    OracleControl("group", T("Button"), BS_GROUPBOX, 150, 40, 150, 80, host, 5, T("Group"));
    /* The cast binds to the masked style before the comparison, so the result is 1 or 0. A radio
       button manages its own WS_TABSTOP bit, hence the question whether the bit passed at creation
       is still there. */
    OracleResult((int)(GetWindowLongW(GetDlgItem(host, 4), GWL_STYLE) & WS_TABSTOP) != 0);
    OracleHook(FALSE);
}

static void ScButtonClick(void) {
    /* Creation order matters here: WS_GROUP on r1 opens a radio group that r2 and r3 join because
       they follow it without that style. */
    HWND host = OracleHost();
    HWND push = OracleControl("push", T("Button"), BS_PUSHBUTTON, 10, 10, 80, 24, host, 1, T("Push"));
    HWND check = OracleControl("check", T("Button"), BS_AUTOCHECKBOX, 10, 40, 100, 20, host, 2, T("Check"));
    HWND three = OracleControl("three", T("Button"), BS_AUTO3STATE, 10, 64, 100, 20, host, 3, T("Three"));
    HWND r1 = OracleControl("r1", T("Button"), BS_AUTORADIOBUTTON | WS_GROUP, 150, 10, 100, 20, host, 4, T("One"));
    HWND r2 = OracleControl("r2", T("Button"), BS_AUTORADIOBUTTON, 150, 34, 100, 20, host, 5, T("Two"));
    HWND r3 = OracleControl("r3", T("Button"), BS_AUTORADIOBUTTON, 150, 58, 100, 20, host, 6, T("Three"));
    HWND plain = OracleControl("plain", T("Button"), BS_CHECKBOX, 10, 90, 100, 20, host, 7, T("Plain"));
    /* WS_GROUP starts a second group. This button is checked beforehand and looked at again after
       the click on r3, which shows that clearing the others stops at the group's edge. */
    OracleControl("after", T("Button"), BS_AUTORADIOBUTTON | WS_GROUP, 150, 90, 100, 20, host, 8, T("Other"));
    /* Gives the click on r3 a button to clear; without it r1 would read 0 both before and after. */
    SendMessageW(r1, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(GetDlgItem(host, 8), BM_SETCHECK, BST_CHECKED, 0);
    OracleSettle();
    OracleBegin();
    OracleStep("click push");
    OracleClickAt(push, 40, 12);
    OracleDeliver(0);
    OracleState();
    OracleStep("click check twice");
    /* An automatic check box toggles, so two clicks log 1 and then 0. The three-state box below
       cycles through 1, 2 and back to 0. */
    OracleClickBox("check", check, 2);
    OracleStep("click three three times");
    OracleClickBox("three", three, 3);
    OracleStep("click r3");
    OracleClickAt(r3, 5, 10);
    OracleDeliver(0);
    OracleCheck("r1", r1);
    OracleCheck("r2", r2);
    OracleCheck("r3", r3);
    OracleCheck("after", GetDlgItem(host, 8));
    OracleStep("click plain (not automatic)");
    /* A BS_CHECKBOX reports the click but leaves its state to the program. No code here sets it,
       so the check logged next stays 0. */
    OracleClickAt(plain, 5, 10);
    OracleDeliver(0);
    OracleCheck("plain", plain);
    OracleStep("press on push, release outside");
    {
        POINT p;
        p.x = 40;
        p.y = 12;
        ClientToScreen(push, &p);
        /* The release point is (140, 112) from the button's own corner, well outside its 80 by 24
           pixels. On the host that is (150, 122), below all the other controls, so no neighbour
           takes part. */
        OracleDrag(p.x, p.y, p.x + 100, p.y + 100);
    }
    OracleDeliver(0);
    OracleState();
    OracleStep("space on check");
    /* Key input goes to the window with the focus, so the focus must be set before the space is
       queued. The two earlier clicks left the box at 0, and the space turns it to 1. */
    SetFocus(check);
    OracleTap(0, VK_SPACE);
    OracleDeliver(0);
    OracleCheck("check", check);
    OracleStep("BM_CLICK r2");
    /* BM_CLICK is sent, not queued, so the whole click is over when the call returns and no
       OracleDeliver is needed. */
    SendMessageW(r2, BM_CLICK, 0, 0);
    OracleCheck("r2", r2);
    OracleCheck("r3", r3);
    OracleState();
}

/* The states an owner-drawn button is drawn in. */
static void ScButtonOwnerDraw(void) {
    HWND host = OracleHost();
    HWND own = OracleControl("own", T("Button"), BS_OWNERDRAW, 10, 10, 80, 24, host, 1, T("Own"));
    OracleSettle();
    OracleBegin();
    OracleStep("UpdateWindow after InvalidateRect");
    InvalidateRect(own, 0, TRUE);
    /* UpdateWindow paints at once if an area is invalid, so WM_DRAWITEM is logged under the step
       that caused it. The same call after each later change keeps a pending paint from slipping
       into the next step. */
    UpdateWindow(own);
    OracleStep("SetFocus own");
    SetFocus(own);
    UpdateWindow(own);
    OracleStep("BM_SETSTATE TRUE");
    SendMessageW(own, BM_SETSTATE, TRUE, 0);
    UpdateWindow(own);
    OracleStep("BM_SETSTATE FALSE");
    SendMessageW(own, BM_SETSTATE, FALSE, 0);
    UpdateWindow(own);
    OracleStep("EnableWindow own FALSE");
    EnableWindow(own, FALSE);
    UpdateWindow(own);
    OracleState();
}

/* ---- edits ---- */

static void ScEditProgram(void) {
    /* Everything in this scenario is sent straight to the edit, with no queued input, so the text
       can be read right after each call. */
    HWND host = OracleHost();
    HWND edit = OracleControl("edit", T("Edit"), ES_AUTOHSCROLL | WS_BORDER, 10, 10, 200, 24, host, 1, T("start"));
    OracleSettle();
    OracleBegin();
    OracleText("edit", edit);
    OracleStep("SetWindowTextW edit hello");
    SetWindowTextW(edit, T("hello"));
    OracleText("edit", edit);
    OracleStep("EM_SETSEL 1,3");
    SendMessageW(edit, EM_SETSEL, 1, 3);
    OracleText("edit", edit);
    OracleStep("EM_REPLACESEL XY undoable");
    /* Positions 1 to 3 of "hello" hold "el", so the replacement gives "hXYlo". The TRUE in wParam
       records it for undo, without which the EM_UNDO that follows would have nothing to restore. */
    SendMessageW(edit, EM_REPLACESEL, TRUE, (LPARAM)T("XY"));
    OracleText("edit", edit);
    OracleStep("EM_UNDO");
    OracleResult((int)SendMessageW(edit, EM_UNDO, 0, 0));
    OracleText("edit", edit);
    OracleStep("EM_SETSEL 0,-1 then WM_CUT");
    /* 0 and -1 select the whole text. The cut then empties the edit and leaves "hello" on the
       clipboard, which all the later WM_PASTE calls of this scenario rely on. */
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_CUT, 0, 0);
    OracleText("edit", edit);
    OracleStep("WM_PASTE twice");
    SendMessageW(edit, WM_PASTE, 0, 0);
    /* The first paste leaves the caret behind its text, so the second appends and the edit holds
       "hellohello". The undo that follows shows how much of this counts as one change. */
    SendMessageW(edit, WM_PASTE, 0, 0);
    OracleText("edit", edit);
    OracleStep("EM_UNDO after paste");
    OracleResult((int)SendMessageW(edit, EM_UNDO, 0, 0));
    OracleText("edit", edit);
    OracleStep("EM_LIMITTEXT 12, WM_PASTE");
    /* Twelve lies between two and three copies of "hello" (10 and 15 characters), so a paste onto
       ten characters has room for only two more. */
    SendMessageW(edit, EM_LIMITTEXT, 12, 0);
    SendMessageW(edit, WM_PASTE, 0, 0);
    OracleText("edit", edit);
    OracleStep("SetWindowTextW edit same text");
    SetWindowTextW(edit, T("hello"));
    /* The second call sets the text the edit already has. Any notification it causes therefore
       comes from the call itself and not from a change of content. */
    SetWindowTextW(edit, T("hello"));
    OracleText("edit", edit);
    OracleStep("WM_CLEAR with no selection");
    /* Equal ends make an empty selection, a bare caret at 2, so WM_CLEAR has nothing to delete. */
    SendMessageW(edit, EM_SETSEL, 2, 2);
    SendMessageW(edit, WM_CLEAR, 0, 0);
    OracleText("edit", edit);
}

static void ScEditTyping(void) {
    /* Here the edit is driven by key presses through the input queue, so shortcuts depend on the
       modifier being seen as held. The text grows to "abc", shrinks to "ab" with Backspace, and
       Shift+Home then selects 0 to 2. */
    HWND host = OracleHost();
    HWND edit = OracleControl("edit", T("Edit"), ES_AUTOHSCROLL | WS_BORDER, 10, 10, 200, 24, host, 1, T(""));
    HWND next = OracleControl("next", T("Edit"), ES_AUTOHSCROLL | WS_BORDER, 10, 40, 200, 24, host, 2, T("next"));
    OracleSettle();
    OracleBegin();
    OracleStep("SetFocus edit");
    SetFocus(edit);
    OracleState();
    OracleStep("type abc");
    OracleType("abc");
    OracleDeliver(0);
    OracleText("edit", edit);
    OracleStep("Backspace");
    OracleTap(0, VK_BACK);
    OracleDeliver(0);
    OracleText("edit", edit);
    OracleStep("Shift+Home");
    OracleTap(VK_SHIFT, VK_HOME);
    OracleDeliver(0);
    OracleText("edit", edit);
    OracleStep("Ctrl+C, End, Ctrl+V");
    /* The three shortcuts are queued together and handled in order by one OracleDeliver. Copying
       "ab", dropping the selection with End and pasting behind it gives "abab"; without End the
       paste would replace the selected text by itself. */
    OracleTap(VK_CONTROL, 'C');
    OracleTap(0, VK_END);
    OracleTap(VK_CONTROL, 'V');
    OracleDeliver(0);
    OracleText("edit", edit);
    OracleStep("Ctrl+Z");
    OracleTap(VK_CONTROL, 'Z');
    OracleDeliver(0);
    OracleText("edit", edit);
    OracleStep("Left, Delete");
    OracleTap(0, VK_LEFT);
    OracleTap(0, VK_DELETE);
    OracleDeliver(0);
    OracleText("edit", edit);
    OracleStep("SetFocus next");
    SetFocus(next);
    OracleText("next", next);
    OracleState();
}

/* ---- list and combo boxes ---- */

static void OracleFill(HWND h, UINT add) {
    /* `add` is LB_ADDSTRING or CB_ADDSTRING; the two take the same arguments, so one helper serves
       both classes. The items get indexes 0 to 2, and their different first letters let a single
       typed letter pick one. */
    SendMessageW(h, add, 0, (LPARAM)T("alpha"));
    SendMessageW(h, add, 0, (LPARAM)T("beta"));
    SendMessageW(h, add, 0, (LPARAM)T("gamma"));
}

static void ScListBox(void) {
    HWND host = OracleHost();
    HWND list = OracleControl("list", T("ListBox"), LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 10, 10, 150, 120, host, 1, T(""));
    OracleFill(list, LB_ADDSTRING);
    OracleSettle();
    OracleBegin();
    OracleStep("LB_SETCURSEL 1");
    /* LB_SETCURSEL returns an index or an error but does not notify the parent, unlike the
       selection made by the click in the next step. */
    OracleResult((int)SendMessageW(list, LB_SETCURSEL, 1, 0));
    OracleStep("click the first item");
    OracleClickAt(list, 20, 4);
    OracleDeliver(0);
    OracleResult((int)SendMessageW(list, LB_GETCURSEL, 0, 0));
    OracleState();
    OracleStep("Down, Down, Down");
    /* The click left item 0 selected and there are three items, so the presses lead to 1, then 2,
       and the third finds no further item. */
    OracleTap(0, VK_DOWN);
    OracleTap(0, VK_DOWN);
    OracleTap(0, VK_DOWN);
    OracleDeliver(0);
    OracleResult((int)SendMessageW(list, LB_GETCURSEL, 0, 0));
    OracleStep("type b");
    /* A letter moves the selection to the next item that starts with it, so "b" selects "beta",
       index 1. */
    OracleType("b");
    OracleDeliver(0);
    OracleResult((int)SendMessageW(list, LB_GETCURSEL, 0, 0));
}

static void ScComboCreate(void) {
    HWND host = OracleHost();
    OracleSettle();
    /* Logging starts before the combo boxes exist because the owner-drawn one asks its parent for
       item heights while it is being created. */
    OracleBegin();
    OracleStep("CreateWindowExW ComboBox simple, drop-down, drop-down list, owner-drawn");
    OracleControl("simple", T("ComboBox"), CBS_SIMPLE, 10, 10, 120, 100, host, 1, T(""));
    OracleControl("down", T("ComboBox"), CBS_DROPDOWN, 150, 10, 120, 100, host, 2, T(""));
    OracleControl("list", T("ComboBox"), CBS_DROPDOWNLIST, 150, 50, 120, 100, host, 3, T(""));
    OracleControl("owner", T("ComboBox"), CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 150, 90, 120, 100,
                  host, 4, T(""));
    OracleStep("CB_ADDSTRING owner");
    OracleFill(GetDlgItem(host, 4), CB_ADDSTRING);
    OracleStep("CB_SETCURSEL down 1");
    /* Only the combo box with id 4 was filled. This one is empty, so index 1 does not exist and
       the call returns CB_ERR, -1. */
    OracleResult((int)SendMessageW(GetDlgItem(host, 2), CB_SETCURSEL, 1, 0));
}

static void ScComboDropDown(void) {
    HWND host = OracleHost();
    HWND combo = OracleControl("combo", T("ComboBox"), CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 150, 120, host, 1, T(""));
    OracleFill(combo, CB_ADDSTRING);
    OracleSettle();
    OracleBegin();
    OracleStep("SetFocus combo");
    SetFocus(combo);
    OracleStep("F4");
    /* F4 opens the list with nothing selected yet, so cursel is still -1. The Down of the next
       step moves to item 0 and Enter closes the list on it. */
    OracleTap(0, VK_F4);
    OracleDeliver(0);
    OracleCombo("combo", combo);
    OracleStep("Down, Enter");
    OracleTap(0, VK_DOWN);
    OracleTap(0, VK_RETURN);
    OracleDeliver(0);
    OracleCombo("combo", combo);
    OracleStep("Alt+Down, Down, Escape");
    /* Opens the list by the other key combination, moves, and leaves with Escape. Compare the
       cursel logged here with the one after Enter to see what cancelling does to the selection. */
    OracleTap(VK_MENU, VK_DOWN);
    OracleTap(0, VK_DOWN);
    OracleTap(0, VK_ESCAPE);
    OracleDeliver(0);
    OracleCombo("combo", combo);
    OracleStep("Down (closed)");
    OracleTap(0, VK_DOWN);
    OracleDeliver(0);
    OracleCombo("combo", combo);
    OracleStep("CB_SHOWDROPDOWN TRUE, FALSE");
    /* Opens and closes the list by message. Both calls are finished on return, so the state can be
       logged without delivering input. */
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    OracleCombo("combo", combo);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    OracleCombo("combo", combo);
    OracleStep("click the combo, click the first item");
    /* x = 140 lies over the arrow at the right end of the control, which is 150 wide. */
    OracleClickAt(combo, 140, 10);
    OracleDeliver(0);
    OracleCombo("combo", combo);
    {
        COMBOBOXINFO info;
        RECT r;
        memset(&info, 0, sizeof info);
        /* GetComboBoxInfo checks cbSize and fails without it. The call is needed because the open
           list is a window of its own and not a child of the combo box, so GetDlgItem on the combo
           would not find it. */
        info.cbSize = sizeof info;
        GetComboBoxInfo(combo, &info);
        GetClientRect(info.hwndList, &r);
        OracleClickAt(info.hwndList, 10, 3);
    }
    OracleDeliver(0);
    OracleCombo("combo", combo);
    OracleStep("click the combo, click outside");
    OracleClickAt(combo, 140, 10);
    OracleDeliver(0);
    /* The point (300, 220) is on the host but beyond the combo box and its open list, which both
       stay near the upper left. A click there closes the list without choosing an item. */
    OracleClickAt(host, 300, 220);
    OracleDeliver(0);
    OracleCombo("combo", combo);
    OracleState();
}

/* ---- statics and scroll bars ---- */

static void ScStaticNotify(void) {
    /* The two statics differ in SS_NOTIFY alone. Without it a static is transparent to the mouse
       and the click goes to the window beneath; with it the parent receives STN_CLICKED. */
    HWND host = OracleHost();
    HWND plain = OracleControl("plain", T("Static"), SS_LEFT, 10, 10, 100, 20, host, 1, T("plain"));
    HWND notify = OracleControl("notify", T("Static"), SS_LEFT | SS_NOTIFY, 10, 40, 100, 20, host, 2, T("notify"));
    OracleSettle();
    OracleBegin();
    OracleStep("click plain");
    OracleClickAt(plain, 5, 5);
    OracleDeliver(0);
    OracleStep("click notify");
    OracleClickAt(notify, 5, 5);
    OracleDeliver(0);
    OracleStep("EnableWindow notify FALSE, TRUE");
    /* A static with SS_NOTIFY also reports being disabled and enabled, so this pair of calls gives
       STN_DISABLE and then STN_ENABLE. */
    EnableWindow(notify, FALSE);
    EnableWindow(notify, TRUE);
    OracleState();
}

static void ScScrollBar(void) {
    HWND host = OracleHost();
    HWND bar = OracleControl("bar", T("ScrollBar"), SBS_HORZ, 10, 10, 200, 17, host, 1, T(""));
    /* The range is set before the trace begins. A scroll bar control reports clicks to its parent
       with WM_HSCROLL and leaves moving the thumb to it, so the positions read below show what the
       parent did. */
    SetScrollRange(bar, SB_CTL, 0, 10, FALSE);
    OracleSettle();
    OracleBegin();
    OracleStep("click the right arrow");
    /* At 195 of 200 the point is inside the arrow at the right end. The later click at 150 falls
       between the thumb near the left and that arrow, which asks for a page instead of a line. */
    OracleClickAt(bar, 195, 8);
    OracleDeliver(0);
    OracleResult(GetScrollPos(bar, SB_CTL));
    OracleStep("click the page area");
    OracleClickAt(bar, 150, 8);
    OracleDeliver(0);
    OracleResult(GetScrollPos(bar, SB_CTL));
    OracleStep("SetScrollPos 4");
    /* SetScrollPos returns the position from before the call, not the 4 it sets. */
    OracleResult(SetScrollPos(bar, SB_CTL, 4, TRUE));
    OracleState();
}

/* ---- up-down controls ---- */

static void ScUpDown(void) {
    HWND host, edit, ud;
#ifdef _WIN32
    LoadLibraryW(T("comctl32.dll")); /* the real up-down class lives there, registered as it loads */
#endif
    host = OracleHost();
    /* The edit has to be made directly before the up-down control, since UDS_AUTOBUDDY picks the
       previous window in the Z order as its buddy. */
    edit = OracleControl("edit", T("Edit"), ES_AUTOHSCROLL | WS_BORDER, 10, 10, 80, 22, host, 1, T(""));
    ud = OracleControl("updown", T("msctls_updown32"),
                       UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, 0, 16,
                       22, host, 2, T(""));
    OracleSettle();
    OracleBegin();
    /* UDS_ALIGNRIGHT places the control at the buddy's right edge and narrows the buddy to make
       room. Both rectangles therefore differ from those passed at creation, the up-down's 0,0
       position included. */
    OracleRect("edit", edit);
    OracleRect("updown", ud);
    OracleStep("UDM_SETRANGE32 0,10, UDM_SETPOS32 5");
    /* wParam is the lower limit and lParam the upper one. With the upper one larger, the up arrow
       counts upwards. */
    SendMessageW(ud, UDM_SETRANGE32, 0, 10);
    /* UDS_SETBUDDYINT makes the control write its position into the edit, so the text read next
       should be the number 5. */
    SendMessageW(ud, UDM_SETPOS32, 0, 5);
    OracleText("edit", edit);
    OracleStep("click the up arrow");
    /* y = 4 lies in the upper half of a control 22 high. Each accepted step moves the position by
       one, here from 5 to 6. */
    OracleClickAt(ud, 8, 4);
    OracleDeliver(0);
    OracleText("edit", edit);
    OracleStep("SetFocus edit, Down, Down");
    /* UDS_ARROWKEYS lets the up-down control take the arrow keys typed into its buddy, so the
       focus goes to the edit and not to the control itself. Two presses from 6 lead to 4. */
    SetFocus(edit);
    OracleTap(0, VK_DOWN);
    OracleTap(0, VK_DOWN);
    OracleDeliver(0);
    OracleText("edit", edit);
    OracleResult((int)SendMessageW(ud, UDM_GETPOS32, 0, 0));
    OracleStep("UDM_SETPOS32 20 (out of range)");
    /* A position beyond the range is set to the nearest limit, 10 here. Both the edit's text and
       the position are logged, since they are kept in different windows. */
    SendMessageW(ud, UDM_SETPOS32, 0, 20);
    OracleText("edit", edit);
    OracleResult((int)SendMessageW(ud, UDM_GETPOS32, 0, 0));
}

/* ---- dialogs ---- */

#define ORACLE_TEMPLATE_WORDS 1024
/* Holds one dialog template at a time; starting another overwrites it. A template has to stay
   within ORACLE_TEMPLATE_WORDS, its strings and padding included. */
static WORD oracleTemplate[ORACLE_TEMPLATE_WORDS];
/* Counts 16-bit words, not bytes. It is the index of the next free word, and its parity tells
   whether an item would start on a 4-byte boundary. */
static int oracleTemplateLen;

/* The length advances by whole words, so `bytes` has to be even. The two template structures
   passed here are 18 bytes each, 9 words. */
static void OracleWords(const void* p, int bytes) {
    memcpy(oracleTemplate + oracleTemplateLen, p, (size_t)bytes);
    oracleTemplateLen += bytes / 2;
}

static void OracleString(const WCHAR* s) {
    /* The test comes after the copy, so the terminating zero is written too: "OK" takes three
       words and an empty string takes one. */
    do oracleTemplate[oracleTemplateLen++] = (WORD)*s;
    while (*s++);
}

static void OracleTemplateBegin(DWORD style, short cx, short cy, const WCHAR* title) {
    DLGTEMPLATE t;
    memset(&t, 0, sizeof t);
    /* DS_SETFONT announces that a point size and a font name follow the title. Both are written
       below; with the flag but without them, the dialog manager would read the first item as font
       data. */
    t.style = style | DS_SETFONT;
    t.cx = cx;
    t.cy = cy;
    /* Starts the template over. The header's item count is zero at this point, from the memset,
       and OracleItem raises it. */
    oracleTemplateLen = 0;
    OracleWords(&t, sizeof t);
    oracleTemplate[oracleTemplateLen++] = 0; /* menu */
    oracleTemplate[oracleTemplateLen++] = 0; /* class */
    OracleString(title);
    oracleTemplate[oracleTemplateLen++] = 8;
    OracleString(T("MS Shell Dlg"));
}

/* Appends one control to the template. OracleTemplateBegin must have run first, as the count in
   the header is updated in place. The order of the calls becomes the dialog's Tab order, and the
   measures are dialog units, not pixels. */
static void OracleItem(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const WCHAR* text) {
    DLGITEMTEMPLATE it;
    DLGTEMPLATE* head = (DLGTEMPLATE*)oracleTemplate;
    /* Each item has to start on a 4-byte boundary, which means an even number of words. With the
       title "Lists" the header part takes 9 + 2 + 6 + 1 + 13 = 31 words, so one zero word is added
       before the first item. */
    if (oracleTemplateLen % 2) oracleTemplate[oracleTemplateLen++] = 0;
    memset(&it, 0, sizeof it);
    it.style = style | WS_CHILD | WS_VISIBLE;
    it.x = x;
    it.y = y;
    it.cx = cx;
    it.cy = cy;
    it.id = id;
    OracleWords(&it, sizeof it);
    /* 0xFFFF says that the class is given by a number in the next word instead of a name: 0x80
       button, 0x81 edit, 0x82 static, 0x83 list box, 0x84 scroll bar, 0x85 combo box. */
    oracleTemplate[oracleTemplateLen++] = 0xFFFF;
    oracleTemplate[oracleTemplateLen++] = atom;
    OracleString(text);
    /* Length of the creation data: none. The word has to be present even so. */
    oracleTemplate[oracleTemplateLen++] = 0;
    head->cdit++;
}

static INT_PTR CALLBACK OracleDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (oracleLogging) OracleLogMessage(h, msg, wp, lp);
    else OracleWho(h);
    /* TRUE lets the dialog manager set the first focus itself. FALSE for everything else leaves
       the message to the default handling, so OK and Cancel are reported but do not close the
       dialog. */
    if (msg == WM_INITDIALOG) return TRUE;
    return FALSE;
}

/* Names the dialog's items by id as they are created, before their first message. */
static LRESULT CALLBACK OracleItemHook(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_CREATEWND) {
        const CBT_CREATEWNDW* c = (const CBT_CREATEWNDW*)lp;
        /* For a child window hMenu holds the control id, but for other windows it is a real menu
           handle, hence the WS_CHILD test below. Id 0, ids past the table and empty slots are left
           unnamed. */
        int id = (int)(INT_PTR)c->lpcs->hMenu;
        if ((c->lpcs->style & WS_CHILD) && id > 0 && id < oracleItemCount && oracleItemNames[id])
            OracleName((HWND)wp, oracleItemNames[id]);
    }
    /* Passes the call on and so lets the creation proceed; a nonzero result from this hook would
       prevent the window from being made. */
    return CallNextHookEx(oracleCbt, code, wp, lp);
}

/* Creates the dialog from the template built last. The names must be in place before the hook, and
   the hook before the creation, because the items are made inside that call; afterwards the hook
   is removed so that later windows are not named by id. The dialog is modeless, so this returns at
   once and the scenario pumps messages itself. `count` is the length of `names`, slot 0 included. */
static HWND OracleDialog(const char* const* names, int count) {
    HWND dlg;
    oracleItemNames = names;
    oracleItemCount = count;
    oracleCbt = SetWindowsHookExW(WH_CBT, OracleItemHook, 0, GetCurrentThreadId());
    oraclePending = "dlg";
    dlg = CreateDialogIndirectParamW(GetModuleHandleW(0), (const DLGTEMPLATE*)oracleTemplate, 0, OracleDlgProc, 0);
    oraclePending = 0;
    UnhookWindowsHookEx(oracleCbt);
    oracleCbt = 0;
    if (dlg) OracleName(dlg, "dlg");
    return dlg;
}

/* Indexed by control id: 1 and 2 are IDOK and IDCANCEL, 4 to 6 the radio buttons. The ids in
   OracleNavTemplate and the count of 10 given to OracleDialog must match this table. */
static const char* const oracleNavNames[] = {0, "ok", "cancel", "edit", "r1", "r2", "r3", "check", "apply", "label"};

static void OracleNavTemplate(void) {
    OracleTemplateBegin(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME, 200, 120, T("Navigate"));
    /* The label stands directly before the edit because its mnemonic, Alt+N, passes the focus to
       the next control that can take it. */
    OracleItem(SS_LEFT, 7, 9, 30, 8, 9, 0x82, T("&Name:"));
    OracleItem(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 40, 7, 100, 12, 3, 0x81, T(""));
    OracleItem(BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 25, 60, 10, 4, 0x80, T("One"));
    OracleItem(BS_AUTORADIOBUTTON, 7, 37, 60, 10, 5, 0x80, T("Two"));
    OracleItem(BS_AUTORADIOBUTTON, 7, 49, 60, 10, 6, 0x80, T("Three"));
    /* WS_GROUP here closes the radio group begun at id 4, so the arrow keys wrap from "Three" to
       "One" and do not reach the check box. */
    OracleItem(BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 80, 25, 60, 10, 7, 0x80, T("Check"));
    OracleItem(BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 30, 100, 50, 14, IDOK, 0x80, T("OK"));
    OracleItem(BS_PUSHBUTTON | WS_TABSTOP, 85, 100, 50, 14, IDCANCEL, 0x80, T("Cancel"));
    OracleItem(BS_PUSHBUTTON | WS_TABSTOP, 140, 100, 50, 14, 8, 0x80, T("&Apply"));
}

static void ScDialogCreate(void) {
    HWND dlg;
    OracleNavTemplate();
    /* The trace starts before the dialog is made, so what it receives during creation is part of
       the result. */
    OracleBegin();
    OracleStep("CreateDialogIndirectParamW");
    dlg = OracleDialog(oracleNavNames, 10);
    OracleState();
    /* DM_GETDEFID returns DC_HASDEFID in the high word and the id of the default button in the low
       word, so the number logged is not the bare id. */
    OracleResult((int)SendMessageW(dlg, DM_GETDEFID, 0, 0));
    OracleCheck("r1", GetDlgItem(dlg, 4));
    DestroyWindow(dlg);
}

static void ScDialogNavigate(void) {
    HWND dlg;
    OracleNavTemplate();
    dlg = OracleDialog(oracleNavNames, 10);
    /* Checks r1 among ids 4 to 6. This fixes where the first Tab enters the group, as the dialog
       manager prefers the checked button. */
    CheckRadioButton(dlg, 4, 6, 4);
    OracleSettle();
    OracleBegin();
    OracleState();
    OracleStep("Tab");
    OracleTap(0, VK_TAB);
    OracleDeliver(dlg);
    OracleState();
    OracleStep("Down, Down (radio group)");
    /* In a group of automatic radio buttons the arrows move the focus and check the button
       reached, so two presses go from r1 to r3. The next Down wraps to r1. */
    OracleTap(0, VK_DOWN);
    OracleTap(0, VK_DOWN);
    OracleDeliver(dlg);
    OracleState();
    OracleCheck("r1", GetDlgItem(dlg, 4));
    OracleCheck("r3", GetDlgItem(dlg, 6));
    OracleStep("Down (wraps in the group)");
    OracleTap(0, VK_DOWN);
    OracleDeliver(dlg);
    OracleState();
    OracleStep("Tab, Tab");
    OracleTap(0, VK_TAB);
    OracleTap(0, VK_TAB);
    OracleDeliver(dlg);
    OracleState();
    OracleStep("Shift+Tab, Shift+Tab");
    OracleTap(VK_SHIFT, VK_TAB);
    OracleTap(VK_SHIFT, VK_TAB);
    OracleDeliver(dlg);
    OracleState();
    OracleStep("Enter");
    /* The focus is not on a push button, so Enter activates the default one. The dialog procedure
       does not end the dialog on the command, which is why the steps after Enter and Escape can go
       on with the same window. */
    OracleTap(0, VK_RETURN);
    OracleDeliver(dlg);
    OracleState();
    OracleStep("Escape");
    OracleTap(0, VK_ESCAPE);
    OracleDeliver(dlg);
    OracleStep("Alt+A");
    OracleTap(VK_MENU, 'A');
    OracleDeliver(dlg);
    OracleState();
    OracleStep("Alt+N (a label's mnemonic)");
    OracleTap(VK_MENU, 'N');
    OracleDeliver(dlg);
    OracleState();
    OracleStep("SetFocus cancel, Enter");
    /* With the focus on a push button, Enter presses that button and not the template's default.
       The focus change is delivered first, before the key is queued. */
    SetFocus(GetDlgItem(dlg, IDCANCEL));
    OracleDeliver(dlg);
    OracleTap(0, VK_RETURN);
    OracleDeliver(dlg);
    OracleState();
    OracleStep("WM_NEXTDLGCTL ok, Tab, Enter");
    /* Unlike SetFocus alone, WM_NEXTDLGCTL also moves the default button's mark. TRUE in lParam
       says that wParam is a window handle. */
    SendMessageW(dlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(dlg, IDOK), TRUE);
    OracleTap(0, VK_TAB);
    OracleDeliver(dlg);
    OracleState();
    OracleTap(0, VK_RETURN);
    OracleDeliver(dlg);
    OracleState();
    OracleStep("WM_NEXTDLGCTL 0 0");
    /* Zero for both means "the next control in Tab order" after the one with the focus. The
       default id read afterwards shows whether the mark moved along. */
    SendMessageW(dlg, WM_NEXTDLGCTL, 0, 0);
    OracleState();
    OracleResult((int)SendMessageW(dlg, DM_GETDEFID, 0, 0));
    DestroyWindow(dlg);
}

/* An edit in a dialog: the Tab the dialog takes unless the edit asks for it, the selection after typing,
 * margins across a font change, and the focus messages as the focus moves out of the edit and back. */
static const char* const oracleEditDlgNames[] = {0, "ok", "cancel", "edit", "other"};
/* The edit's own window procedure while OracleEditWantsTab stands in for it. It is kept so that
   messages can be forwarded and the edit restored. */
static WNDPROC oracleEditProc;

static LRESULT CALLBACK OracleEditWantsTab(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    /* The edit answers first, and only its reply to WM_GETDLGCODE gains DLGC_WANTTAB. Its other
       flags must stay, as the dialog manager reads them for the arrows, characters and selecting
       the text. */
    LRESULT r = CallWindowProcW(oracleEditProc, h, msg, wp, lp);
    return msg == WM_GETDLGCODE ? (r | DLGC_WANTTAB) : r;
}

static void ScEditDialog(void) {
    HWND dlg, edit;
    OracleTemplateBegin(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME, 200, 80, T("Edit"));
    OracleItem(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 120, 12, 3, 0x81, T("hello"));
    OracleItem(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 25, 120, 12, 4, 0x81, T("other"));
    OracleItem(BS_DEFPUSHBUTTON | WS_TABSTOP, 30, 60, 50, 14, IDOK, 0x80, T("OK"));
    OracleItem(BS_PUSHBUTTON | WS_TABSTOP, 85, 60, 50, 14, IDCANCEL, 0x80, T("Cancel"));
    dlg = OracleDialog(oracleEditDlgNames, 5);
    edit = GetDlgItem(dlg, 3);
    OracleSettle();
    OracleBegin();
    OracleState();
    /* The dialog gives its first focus to this edit and selects all its text on the way, so
       "hello" should show a selection of 0,5. */
    OracleText("edit", edit);
    OracleStep("WM_GETDLGCODE edit");
    OracleResult((int)SendMessageW(edit, WM_GETDLGCODE, 0, 0));
    OracleStep("Tab");
    OracleTap(0, VK_TAB);
    OracleDeliver(dlg);
    OracleState();
    OracleStep("Shift+Tab");
    OracleTap(VK_SHIFT, VK_TAB);
    OracleDeliver(dlg);
    OracleState();
    OracleText("edit", edit);
    OracleStep("the edit wants Tab; Tab");
    /* From here to the restoring call below the dialog manager hands the Tab key to the edit
       instead of moving the focus. */
    oracleEditProc = (WNDPROC)SetWindowLongPtrW(edit, GWLP_WNDPROC, (LONG_PTR)OracleEditWantsTab);
    OracleTap(0, VK_TAB);
    OracleDeliver(dlg);
    OracleState();
    OracleText("edit", edit);
    SetWindowLongPtrW(edit, GWLP_WNDPROC, (LONG_PTR)oracleEditProc);
    OracleStep("EM_SETSEL 1,3; WM_CHAR x");
    SendMessageW(edit, EM_SETSEL, 1, 3);
    OracleText("edit", edit);
    /* Sends the character directly, without a key press. On "hello" with 1 to 3 selected it would
       replace "el" and give "hxlo". */
    SendMessageW(edit, WM_CHAR, 'x', 1);
    OracleText("edit", edit);
    OracleStep("EM_SETSEL 4,1 (backwards); EM_SETSEL 0,-1; EM_SETSEL -1,0");
    /* Three special forms in turn: the ends in reverse order, the whole text, and a start of -1,
       which removes the selection. */
    SendMessageW(edit, EM_SETSEL, 4, 1);
    OracleText("edit", edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    OracleText("edit", edit);
    SendMessageW(edit, EM_SETSEL, (WPARAM)-1, 0);
    OracleText("edit", edit);
    OracleStep("EM_SETMARGINS 5,7; WM_SETFONT; EM_SETMARGINS 3 left only");
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(5, 7));
    /* The reply packs the left margin in the low word and the right one in the high word, so 5 and
       7 read as 5 + 7 * 65536 = 458757. */
    OracleResult((int)SendMessageW(edit, EM_GETMARGINS, 0, 0));
    SendMessageW(edit, WM_SETFONT, (WPARAM)GetStockObject(SYSTEM_FONT), TRUE);
    /* Logs 1 if the margins survived the font change and 0 if not, whatever the new values are. */
    OracleResult(SendMessageW(edit, EM_GETMARGINS, 0, 0) == MAKELONG(5, 7));
    /* EC_LEFTMARGIN alone makes the edit ignore the high word, so its zero does not reset the
       right margin. */
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN, MAKELONG(3, 0));
    OracleResult(LOWORD(SendMessageW(edit, EM_GETMARGINS, 0, 0)));
    OracleStep("SetFocus other; SetFocus edit");
    SetFocus(GetDlgItem(dlg, 4));
    OracleState();
    SetFocus(edit);
    OracleState();
    OracleText("edit", edit);
    DestroyWindow(dlg);
}

/* ---- message boxes ---- */

static const WCHAR* oracleBoxText;
static UINT oracleBoxType;

static BOOL CALLBACK OracleBoxChild(HWND h, LPARAM lp) {
    WCHAR cls[32], text[256];
    char c[32], t[256];
    RECT r;
    HWND box = (HWND)lp;
    GetClassNameW(h, cls, 32);
    GetWindowTextW(h, text, 256);
    OracleNarrow(cls, c, 32);
    /* The limit of 48, smaller than the buffer, cuts the text to 47 characters, so the long
       message adds just its beginning to the line. */
    OracleNarrow(text, t, 48);
    GetWindowRect(h, &r);
    MapWindowPoints(0, box, (POINT*)&r, 2);
    OracleAppend("@ %s id=%d text=%s rect=%d,%d,%d,%d\n", c, GetDlgCtrlID(h), t, (int)r.left, (int)r.top, (int)r.right,
                 (int)r.bottom);
    /* TRUE continues the enumeration; FALSE would end the list at the first child. */
    return TRUE;
}

static BOOL CALLBACK OracleFindBox(HWND h, LPARAM lp) {
    WCHAR cls[16];
    GetClassNameW(h, cls, 16);
    /* "#32770" is the system's class for dialogs, message boxes included. Testing the seventh unit
       for zero makes the match exact, and hidden windows are passed over. */
    if (IsWindowVisible(h) && cls[0] == '#' && cls[1] == '3' && cls[2] == '2' && cls[3] == '7' && cls[4] == '7' &&
        cls[5] == '0' && !cls[6]) {
        *(HWND*)lp = h;
        /* Stops the enumeration, so the first match stays in the caller's variable. If nothing
           matches, that variable keeps the zero it started with. */
        return FALSE;
    }
    return TRUE;
}

/* Called from the message box's own loop: logs its layout and answers it with its default button. */
static void CALLBACK OracleBoxTimer(HWND h, UINT msg, UINT_PTR id, DWORD time) {
    HWND box = 0;
    RECT r, c;
    (void)h, (void)msg, (void)time;
    /* A timer would go on firing, and each call would log the layout and press Enter again. It
       belongs to no window, so it is killed by the id the system passed in. */
    KillTimer(0, id);
    EnumThreadWindows(GetCurrentThreadId(), OracleFindBox, (LPARAM)&box);
    if (!box) {
        OracleAppend("@ no box\n");
        return;
    }
    GetWindowRect(box, &r);
    GetClientRect(box, &c);
    /* The focus is on the default button when the box opens, so its control id shows which one
       that is: 7, IDNO, for a Yes/No/Cancel box with MB_DEFBUTTON2. */
    OracleAppend("@ box size=%d,%d client=%d,%d focus=%d\n", (int)(r.right - r.left), (int)(r.bottom - r.top),
                 (int)c.right, (int)c.bottom, GetDlgCtrlID(GetFocus()));
    EnumChildWindows(box, OracleBoxChild, (LPARAM)box);
    /* Enter on the focused (default) button, through the box's own dialog loop. */
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
}

static void OracleBox(const WCHAR* text, UINT type) {
    oracleBoxText = text;
    oracleBoxType = type;
    /* The timer must be set before MessageBoxW, which does not return until the box is answered.
       The box's own message loop dispatches the timer, and OracleBoxTimer then logs and closes it. */
    SetTimer(0, 0, 100, OracleBoxTimer);
    /* Logs the id of the button that closed the box, such as 1 for IDOK. */
    OracleResult(MessageBoxW(0, text, T("Oracle"), type));
}

static void ScMessageBoxShort(void) {
    OracleBegin();
    OracleStep("MessageBoxW short MB_OK");
    OracleBox(T("Short text."), MB_OK);
    OracleStep("MessageBoxW short MB_YESNOCANCEL|MB_ICONQUESTION|MB_DEFBUTTON2");
    /* The second button of this set is No, so the Enter sent by the timer should give 7 here and
       not the 6 of Yes. */
    OracleBox(T("Save the changes?"), MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
}

static void ScMessageBoxLong(void) {
    OracleBegin();
    OracleStep("MessageBoxW long MB_OKCANCEL|MB_ICONEXCLAMATION");
    OracleBox(T("This is a long message that goes on and on, well past the width that a message box allows ")
              T("for one line of text, so that it has to wrap onto several lines, and then it goes on a ")
              T("little further still, to make sure that the wrapping is seen more than once or twice in ")
              T("the layout that the box gives to its text and to the buttons under it."),
              MB_OKCANCEL | MB_ICONEXCLAMATION);
}

/* ---- queries the styled controls answer for themselves ---- */

/* BM_GETCHECK after BM_SETCHECK checked and indeterminate, for every value of the button type. */
static void ScButtonGetCheck(void) {
    HWND host = OracleHost();
    HWND b[16];
    int i;
    /* The button type is the low four bits of the style, so `i` itself serves as the type. The
       buttons stand in two rows of eight: number 9 lands at x = 4 + 19 * 1 = 23 and y = 4 + 30 * 1
       = 34. */
    for (i = 0; i < 16; ++i) b[i] = CreateWindowExW(0, T("Button"), T("b"), WS_CHILD | WS_VISIBLE | (DWORD)i, 4 + 19 * (i % 8),
                                                    4 + 30 * (i / 8), 18, 24, host, (HMENU)(INT_PTR)(i + 1), NULL, NULL);
    OracleSettle();
    OracleBegin();
    for (i = 0; i < 16; ++i) {
        char step[64];
        sprintf(step, "type %d: checked, indeterminate", i);
        OracleStep(step);
        SendMessageW(b[i], BM_SETCHECK, BST_CHECKED, 0);
        OracleResult((int)SendMessageW(b[i], BM_GETCHECK, 0, 0));
        /* The state is not reset between the two messages, so a type that refuses the
           indeterminate state shows what the checked one left behind. */
        SendMessageW(b[i], BM_SETCHECK, BST_INDETERMINATE, 0);
        OracleResult((int)SendMessageW(b[i], BM_GETCHECK, 0, 0));
    }
}

/* CB_GETDROPPEDSTATE of a drop-down list closed, shown, hidden; and of a simple combo box. */
static void ScComboDroppedState(void) {
    HWND host = OracleHost();
    HWND combo = OracleControl("combo", T("ComboBox"), CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 150, 120, host, 1, T(""));
    HWND simple = OracleControl("simple", T("ComboBox"), CBS_SIMPLE, 170, 10, 120, 100, host, 2, T(""));
    OracleFill(combo, CB_ADDSTRING);
    OracleSettle();
    OracleBegin();
    OracleStep("closed");
    OracleResult((int)SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    OracleStep("CB_SHOWDROPDOWN TRUE");
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    OracleResult((int)SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    OracleStep("CB_SHOWDROPDOWN FALSE");
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    OracleResult((int)SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    OracleStep("simple");
    /* The list of a CBS_SIMPLE box is part of the control and is never dropped down, so this asks
       what the query means without a drop-down. */
    OracleResult((int)SendMessageW(simple, CB_GETDROPPEDSTATE, 0, 0));
}

/* The client rectangle of a bordered window as its scroll bars come and go. */
static void ScNcCalcSizeBars(void) {
    HWND w = OracleCreate("frame", WS_POPUP | WS_BORDER | WS_VISIBLE, 200, 200, 200, 150, 0, 0);
    RECT c;
    OracleSettle();
    OracleBegin();
    OracleStep("both bars");
    SetWindowLongW(w, GWL_STYLE, GetWindowLongW(w, GWL_STYLE) | WS_VSCROLL | WS_HSCROLL);
    /* Changing the style bits alone leaves the old frame in place. SWP_FRAMECHANGED makes the
       window work out its client area again, and the other flags make the zero position and size
       be ignored. */
    SetWindowPos(w, NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    GetClientRect(w, &c);
    OracleResult((int)c.right);
    OracleResult((int)c.bottom);
    OracleStep("vertical bar only");
    /* Removing just the horizontal bar should give back height and leave the width as it was,
       which is why both are logged again. */
    SetWindowLongW(w, GWL_STYLE, GetWindowLongW(w, GWL_STYLE) & ~WS_HSCROLL);
    SetWindowPos(w, NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    GetClientRect(w, &c);
    OracleResult((int)c.right);
    OracleResult((int)c.bottom);
}

/* The WM_CTLCOLOR* messages a dialog's children send while each of them repaints alone. Only these
 * are logged, by a hook that sees every message sent, whichever procedure the receiver has:
 *   "% <receiver> <message> from=<child>"
 * A line already logged in the same step is not logged again (painting may ask twice). */
static HHOOK oracleColorHook;
/* The lines already logged in the current step. A line has at most 63 characters and its
   terminator, the same size as the buffer it is copied from. */
static char oracleColorSeen[32][64];
/* Setting this to zero empties the list of seen lines; ScCtlColor does so at every step, so the
   same line may appear again under another control. */
static int oracleColorCount;

static LRESULT CALLBACK OracleColorHook(int code, WPARAM wp, LPARAM lp) {
    const CWPSTRUCT* c = (const CWPSTRUCT*)lp;
    /* The seven colour messages are consecutive, 0x0132 to 0x0138, so the offset from the first
       one indexes `names`: 0x0138 gives 6, "STATIC". */
    if (code == HC_ACTION && c->message >= 0x0132 && c->message <= 0x0138) {
        char line[64];
        int i;
        static const char* const names[] = {"MSGBOX", "EDIT", "LISTBOX", "BTN", "DLG", "SCROLLBAR", "STATIC"};
        snprintf(line, sizeof line, "%s WM_CTLCOLOR%s from=%s", OracleWho(c->hwnd), names[c->message - 0x0132],
                 OracleWho((HWND)c->lParam));
        /* An empty-bodied search: it ends with `i` at the matching line, or at oracleColorCount if
           the line is new. Once 32 lines are stored, further new ones are neither kept nor logged. */
        for (i = 0; i < oracleColorCount && strcmp(oracleColorSeen[i], line); ++i) {}
        if (i == oracleColorCount && oracleColorCount < 32) {
            strcpy(oracleColorSeen[oracleColorCount++], line);
            OracleAppend("%% %s\n", line);
        }
    }
    return CallNextHookEx(oracleColorHook, code, wp, lp);
}

/* Indexed by the ids given in ScCtlColor, 1 to 17. The names also serve as the step titles there. */
static const char* const oracleColorNames[] = {0,         "push",     "check",    "radio", "three",    "group",
                                               "edit",    "readonly", "disabled", "memo",  "list",     "dropdown",
                                               "droplist", "simple",  "label",    "bar",   "offbutton", "offcombo"};

static void ScCtlColor(void) {
    HWND dlg;
    int id;
    OracleTemplateBegin(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME, 260, 180, T("Colours"));
    OracleItem(BS_PUSHBUTTON | WS_TABSTOP, 7, 7, 50, 14, 1, 0x80, T("Push"));
    OracleItem(BS_AUTOCHECKBOX | WS_TABSTOP, 7, 25, 60, 10, 2, 0x80, T("Check"));
    OracleItem(BS_AUTORADIOBUTTON | WS_TABSTOP, 7, 37, 60, 10, 3, 0x80, T("Radio"));
    OracleItem(BS_AUTO3STATE | WS_TABSTOP, 7, 49, 60, 10, 4, 0x80, T("Three"));
    OracleItem(BS_GROUPBOX, 7, 62, 70, 40, 5, 0x80, T("Group"));
    OracleItem(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 85, 7, 80, 12, 6, 0x81, T("edit"));
    OracleItem(ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 85, 23, 80, 12, 7, 0x81, T("read"));
    OracleItem(ES_AUTOHSCROLL | WS_BORDER | WS_DISABLED, 85, 39, 80, 12, 8, 0x81, T("off"));
    OracleItem(ES_MULTILINE | WS_VSCROLL | WS_BORDER, 85, 55, 80, 30, 9, 0x81, T("memo"));
    OracleItem(LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 175, 7, 70, 40, 10, 0x83, T(""));
    OracleItem(CBS_DROPDOWN | WS_VSCROLL, 175, 55, 70, 60, 11, 0x85, T(""));
    OracleItem(CBS_DROPDOWNLIST | WS_VSCROLL, 175, 75, 70, 60, 12, 0x85, T(""));
    OracleItem(CBS_SIMPLE, 85, 95, 70, 40, 13, 0x85, T(""));
    OracleItem(SS_LEFT, 7, 110, 60, 8, 14, 0x82, T("Label"));
    OracleItem(SBS_HORZ, 7, 140, 120, 10, 15, 0x84, T(""));
    OracleItem(BS_PUSHBUTTON | WS_DISABLED, 175, 140, 50, 14, 16, 0x80, T("Off"));
    OracleItem(CBS_DROPDOWNLIST | WS_VSCROLL | WS_DISABLED, 175, 160, 70, 60, 17, 0x85, T(""));
    dlg = OracleDialog(oracleColorNames, 18);
    OracleFill(GetDlgItem(dlg, 10), LB_ADDSTRING);
    OracleFill(GetDlgItem(dlg, 11), CB_ADDSTRING);
    OracleFill(GetDlgItem(dlg, 12), CB_ADDSTRING);
    OracleFill(GetDlgItem(dlg, 13), CB_ADDSTRING);
    SendMessageW(GetDlgItem(dlg, 12), CB_SETCURSEL, 1, 0);
    /* Combo boxes make their inner edit and list themselves, with ids the name table does not
       cover. They are looked up by class and named here, so that the colour messages about them
       can be told apart. */
    OracleName(FindWindowExW(GetDlgItem(dlg, 11), 0, T("Edit"), 0), "dropdown.edit");
    OracleName(FindWindowExW(GetDlgItem(dlg, 13), 0, T("Edit"), 0), "simple.edit");
    OracleName(FindWindowExW(GetDlgItem(dlg, 13), 0, T("ComboLBox"), 0), "simple.list");
    OracleSettle();
    /* Installed after OracleSettle, so the first painting of the dialog stays out of the trace.
       The thread id limits it to windows of this thread. */
    oracleColorHook = SetWindowsHookExW(WH_CALLWNDPROC, OracleColorHook, 0, GetCurrentThreadId());
    for (id = 1; id < 18; ++id) {
        OracleStep("%s", oracleColorNames[id]);
        oracleColorCount = 0;
        /* RDW_UPDATENOW paints before the call returns, so the messages fall under this control's
           step. RDW_ALLCHILDREN takes in the inner windows of the combo boxes. */
        RedrawWindow(GetDlgItem(dlg, id), NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    OracleStep("dlg");
    oracleColorCount = 0;
    /* RDW_NOCHILDREN leaves the controls out, so this step shows what the dialog's own background
       asks for. */
    RedrawWindow(dlg, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_NOCHILDREN);
    UnhookWindowsHookEx(oracleColorHook);
    oracleColorHook = 0;
    DestroyWindow(dlg);
}

/* List boxes of a template dialog, one with a border and a bar, one with a border only, one bare, and
 * one the program makes: the frame each keeps (its style bits after creation) and its client area, at
 * first and after the bare one's bar comes with more items than it shows. */
static const char* const oracleListNames[] = {0, "barred", "bordered", "bare", "direct"};

/* Logs six numbers per list, in this order: border style, client edge, outer width and height,
   client width and height. Outer minus client size is what the frame and any scroll bar take. */
static void OracleListSizes(HWND dlg) {
    int id;
    for (id = 1; id < 5; ++id) {
        HWND l = GetDlgItem(dlg, id);
        RECT w, c;
        GetWindowRect(l, &w);
        GetClientRect(l, &c);
        OracleStep("%s", oracleListNames[id]);
        OracleResult((GetWindowLongW(l, GWL_STYLE) & WS_BORDER) ? 1 : 0);
        OracleResult((GetWindowLongW(l, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ? 1 : 0);
        OracleResult((int)(w.right - w.left));
        OracleResult((int)(w.bottom - w.top));
        OracleResult((int)c.right);
        OracleResult((int)c.bottom);
    }
}

static void ScDialogLists(void) {
    HWND dlg;
    int i;
    OracleTemplateBegin(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME, 240, 120, T("Lists"));
    /* LBS_NOINTEGRALHEIGHT keeps a list at the height asked for. Otherwise it would shrink to
       whole rows, and the sizes would depend on the font. */
    OracleItem(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 70, 60, 1, 0x83, T(""));
    OracleItem(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER, 85, 7, 70, 60, 2, 0x83, T(""));
    OracleItem(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL, 163, 7, 70, 60, 3, 0x83, T(""));
    OracleItem(ES_AUTOHSCROLL | WS_BORDER, 7, 100, 60, 12, 5, 0x81, T(""));
    OracleItem(SS_LEFT | WS_BORDER, 85, 100, 60, 12, 6, 0x82, T("label"));
    /* The count of 5 covers the lists alone, so the edit and the label with ids 5 and 6 get no
       name from the hook. */
    dlg = OracleDialog(oracleListNames, 5);
    /* The template's other bordered controls keep their kind of frame as the lists do. */
    OracleStep("edit, label");
    for (i = 5; i < 7; ++i) {
        OracleResult((GetWindowLongW(GetDlgItem(dlg, i), GWL_STYLE) & WS_BORDER) ? 1 : 0);
        OracleResult((GetWindowLongW(GetDlgItem(dlg, i), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ? 1 : 0);
    }
    /* Made by the program, not the template, with the same style as the first (and as quiet). */
    OracleName(CreateWindowExW(WS_EX_NOPARENTNOTIFY, T("ListBox"), T(""), WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER,
                               10, 110, 120, 60, dlg, (HMENU)4, GetModuleHandleW(0), 0), "direct");
    OracleSettle();
    OracleBegin();
    OracleListSizes(dlg);
    /* The bar's style is added first, then twelve items, then the frame is recalculated, so the
       second round of sizes can be compared with the first for the same window. */
    SetWindowLongW(GetDlgItem(dlg, 3), GWL_STYLE, GetWindowLongW(GetDlgItem(dlg, 3), GWL_STYLE) | WS_VSCROLL);
    for (i = 0; i < 12; ++i) SendMessageW(GetDlgItem(dlg, 3), LB_ADDSTRING, 0, (LPARAM)T("item"));
    SetWindowPos(GetDlgItem(dlg, 3), NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    OracleSettle();
    OracleListSizes(dlg);
    DestroyWindow(dlg);
}

/* Pairs each trace name with the function that produces it. A new scenario has to be listed here
   to be reachable, since the functions are static and are not called from elsewhere in this
   header. */
static const struct OracleScenario oracleControlScenarios[] = {
    {"button_create", ScButtonCreate}, {"button_click", ScButtonClick}, {"button_ownerdraw", ScButtonOwnerDraw},
    {"edit_program", ScEditProgram},   {"edit_typing", ScEditTyping},   {"listbox", ScListBox},
    {"combo_create", ScComboCreate},   {"combo_dropdown", ScComboDropDown}, {"static_notify", ScStaticNotify},
    {"scrollbar", ScScrollBar},        {"updown", ScUpDown},
    {"dialog_create", ScDialogCreate}, {"dialog_navigate", ScDialogNavigate}, {"edit_dialog", ScEditDialog},
    {"messagebox_short", ScMessageBoxShort}, {"messagebox_long", ScMessageBoxLong},
    {"button_getcheck", ScButtonGetCheck}, {"combo_droppedstate", ScComboDroppedState},
    {"nccalcsize_bars", ScNcCalcSizeBars}, {"ctlcolor", ScCtlColor}, {"dialog_lists", ScDialogLists},
};
