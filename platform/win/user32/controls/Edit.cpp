// "Edit": single- and multi-line text editing with selection, clipboard, one level of undo, scrolling,
// margins, limits, password and case styles. Positions count UTF-16 units; the caret never stops inside
// a surrogate pair or a CR LF.
#include "win/user32/controls/Controls.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace twuser::controls {

namespace {

// Counted in UTF-16 units; EM_LIMITTEXT with 0 puts this value back.
constexpr size_t DefaultLimit = 0x7FFFFFFE;

// The text and the selection are the source, while lines, firstLine and xOffset are a view derived
// from them. Code that alters the text has to rebuild the lines, normally through Changed, before
// anything calls LineOf, LineEnd or PosOf, since those index lines and text without checking one
// against the other. WM_NCCREATE attaches the object and WM_NCDESTROY frees it.
struct EditState {
    std::u16string text;
    // The anchor may lie after the caret when the user selects backwards, so ranges are read
    // through SelMin and SelMax. Equal values mean that nothing is selected.
    size_t anchor = 0, caret = 0;  // selection: from anchor to caret
    size_t limit = DefaultLimit;
    bool modified = false;
    HFONT font = nullptr;
    int lineHeight = 16, aveChar = 7;
    int leftMargin = 1, rightMargin = 1;
    // Set by EM_SETRECT and EM_SETRECTNP with a rectangle; while it is true, UpdateFormatRect
    // leaves the format alone, so the caller's rectangle survives resizing and font changes.
    bool customRect = false;
    RECT format{};                // the formatting rectangle (client coordinates)
    // Ascending and never empty: the first entry is 0 even for an empty text, which LineOf and the
    // firstLine clamps depend on.
    std::vector<size_t> lines{0};  // start of each (visual) line
    size_t firstLine = 0;          // multi-line: top visible line
    int xOffset = 0;               // pixels scrolled to the left
    // Zero shows the text itself. Any other value is the mask drawn in its place, and it also
    // blocks copying and cutting.
    WCHAR password = 0;
    bool focused = false;
    // True during a mouse selection, from the button press until the release or the loss of the
    // capture.
    bool tracking = false;
    char16_t pendingHigh = 0;  // a high surrogate waiting for its low half
    // One level of undo, kept as the last run of editing: `undoInserted` units at `undoAt` took the
    // place of `undoText`. Insertions that continue the run, and deletions that continue a deletion,
    // join it, so a run of typing (or pasting) undoes at once.
    bool canUndo = false;
    std::u16string undoText;
    size_t undoAt = 0, undoInserted = 0;
};

LONG StyleOf(HWND h) { return GetWindowLongW(h, GWL_STYLE); }
bool Multi(HWND h) { return StyleOf(h) & ES_MULTILINE; }
size_t SelMin(const EditState* s) { return std::min(s->anchor, s->caret); }
size_t SelMax(const EditState* s) { return std::max(s->anchor, s->caret); }

bool IsHigh(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// The display form of the text: password characters instead of the text.
std::u16string Shown(const EditState* s, size_t from, size_t to) {
    // The mask has one unit for each unit of text, so an index into the shown string is still an
    // offset into the real text. Reflow relies on this when it turns a count of fitting units into
    // a line start.
    if (!s->password) return s->text.substr(from, to - from);
    return std::u16string(to - from, s->password);
}

HFONT FontOf(const EditState* s) { return s->font ? s->font : DefaultGuiFont(); }

// Measures with whatever font the DC holds, so the caller selects the edit's font first, through
// DcFont or as Paint does.
int TextWidth(HDC hdc, const EditState* s, size_t from, size_t to) {
    if (to <= from) return 0;
    const std::u16string t = Shown(s, from, to);
    SIZE sz{0, 0};
    GetTextExtentPoint32W(hdc, t.c_str(), int(t.size()), &sz);
    return sz.cx;
}

// Borrows the window's DC with the edit's font for one scope. The members are initialised in the
// order they are declared, so hdc has to stay ahead of old, whose initialiser uses it. The
// destructor puts the old font back before it releases the DC.
struct DcFont {
    HWND hwnd;
    HDC hdc;
    HGDIOBJ old;
    DcFont(HWND h, const EditState* s) : hwnd(h), hdc(GetDC(h)), old(SelectObject(hdc, FontOf(s))) {}
    ~DcFont() {
        SelectObject(hdc, old);
        ReleaseDC(hwnd, hdc);
    }
};

size_t LineEnd(const EditState* s, size_t line) {
    size_t end = line + 1 < s->lines.size() ? s->lines[line + 1] : s->text.size();
    // A hard break's CR LF belongs to no line's text.
    if (end >= 2 && end > s->lines[line] && s->text[end - 1] == u'\n' && s->text[end - 2] == u'\r') end -= 2;
    else if (end >= 1 && end > s->lines[line] && s->text[end - 1] == u'\n') end -= 1;
    return end;
}

size_t LineOf(const EditState* s, size_t pos) {
    auto it = std::upper_bound(s->lines.begin(), s->lines.end(), pos);
    return size_t(it - s->lines.begin()) - 1;
}

// Uses lineHeight, so after a font change SetFontMetrics has to run first; the line width that
// Reflow wraps to comes from the result, so Reflow has to run afterwards.
void UpdateFormatRect(HWND hwnd, EditState* s) {
    if (s->customRect) return;
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Inside a plain border the text keeps a pixel's gap from it, as on the real platform; a single line
    // only where the control has room for a line and both gaps.
    if ((StyleOf(hwnd) & WS_BORDER) && !(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) {
        InflateRect(&rc, -1, 0);
        // With a line height of 16, a bordered single-line client area 20 high passes the test (20
        // >= 18) and its text starts at 1; one 17 high fails it and keeps its full height.
        if (Multi(hwnd) || rc.bottom - rc.top >= s->lineHeight + 2) InflateRect(&rc, 0, -1);
    }
    rc.left += s->leftMargin;
    rc.right -= s->rightMargin;
    if (!Multi(hwnd)) {
        // A single line sits vertically centred only when the control is taller than a line.
        rc.bottom = rc.top + s->lineHeight;
    }
    s->format = rc;
}

// Either horizontal scrolling style turns wrapping off. ScrollToCaret uses the same answer to
// decide whether xOffset may follow the caret.
bool Wraps(HWND hwnd) { return Multi(hwnd) && !(StyleOf(hwnd) & (ES_AUTOHSCROLL | WS_HSCROLL)); }

// Splits the text into lines: at CR LF (and lone LF), and where the width runs out when the edit wraps.
void Reflow(HWND hwnd, EditState* s) {
    // Starts again from one line at 0, which is also the whole result for a single-line edit.
    s->lines.assign(1, 0);
    if (!Multi(hwnd)) return;
    const bool wrap = Wraps(hwnd);
    const int width = std::max<int>(1, s->format.right - s->format.left);
    std::unique_ptr<DcFont> dc;
    // Measuring is needed for wrapping alone, so an edit that does not wrap takes no DC here.
    if (wrap) dc = std::make_unique<DcFont>(hwnd, s);
    const size_t n = s->text.size();
    size_t start = 0;
    // The test includes n so that an empty text, or the empty line after a final break, still gets
    // one pass; its start is already in the list, so that pass adds nothing.
    while (start <= n) {
        size_t end = start;
        while (end < n && s->text[end] != u'\r' && s->text[end] != u'\n') ++end;
        // Wrap the paragraph [start, end).
        size_t p = start;
        while (wrap && p < end) {
            int fit = 0;
            const std::u16string t = Shown(s, p, end);
            SIZE sz{0, 0};
            GetTextExtentExPointW(dc->hdc, t.c_str(), int(t.size()), width, &fit, nullptr, &sz);
            // The rest of the paragraph fits, and its start has already been recorded.
            if (size_t(fit) >= end - p) break;
            // At least one unit is taken even when none fits the width; otherwise p would stay put
            // and the loop would not end.
            size_t cut = p + size_t(std::max(fit, 1));
            // Moves the cut in front of a surrogate pair instead of into it. The second test keeps
            // the line from becoming empty, which would also stop the loop from advancing.
            if (IsLow(s->text[cut]) && cut > p + 1) --cut;
            // Break after the last space that fits, or inside the word when none does.
            size_t space = cut;
            while (space > p && s->text[space - 1] != u' ' && s->text[space - 1] != u'\t') --space;
            // The space stays at the end of the upper line. If 8 units of "hello world" fit, the
            // cut goes back from 8 to 6, and the lines are "hello " and "world".
            if (space > p) cut = space;
            s->lines.push_back(cut);
            p = cut;
        }
        if (end >= n) break;
        size_t next = end + 1;
        // CR LF counts as one break, so the next line starts after both units.
        if (s->text[end] == u'\r' && next < n && s->text[next] == u'\n') ++next;
        s->lines.push_back(next);
        start = next;
    }
    // The text may have become shorter than the scroll position; the top line has to remain a
    // valid index.
    if (s->firstLine >= s->lines.size()) s->firstLine = s->lines.size() - 1;
}

// After [a, a + removed) became `inserted` units of new text: the line starts of a multi-line edit that
// does not wrap, found again only around the change (typing stays linear in a long text).
void ReflowAround(HWND hwnd, EditState* s, size_t a, size_t removed, size_t inserted) {
    // In a wrapping edit one change can move every later wrap point of the paragraph, so the lines
    // are all found again.
    if (!Multi(hwnd) || Wraps(hwnd)) {
        Reflow(hwnd, s);
        return;
    }
    const size_t b = a + removed;
    // Looks from one unit before the change, since a CR there may now pair with an LF that was
    // inserted or moved up against it.
    const size_t first = LineOf(s, a > 0 ? a - 1 : 0);
    // Line starts past the old range (and the unit after it, where a CR LF may have been split or joined)
    // only move.
    std::vector<size_t> tail;
    // Inserting one unit at 1 into "ab\r\ncd\r\nef", whose lines start at 0, 4 and 8, keeps 0 and
    // moves the others to 5 and 9 without reading the text behind them.
    for (size_t i = first + 1; i < s->lines.size(); ++i)
        if (s->lines[i] > b + 1) tail.push_back(s->lines[i] - removed + inserted);
    s->lines.resize(first + 1);
    // scanEnd is b + 1 expressed in the new text. Starts up to it are found by the scan and starts
    // beyond it come from the tail, so the two bounds have to change together or a line would be
    // lost or listed twice.
    const size_t n = s->text.size(), scanEnd = a + inserted + 1;
    for (size_t p = s->lines[first]; p < n;) {
        size_t end = p;
        while (end < n && end < scanEnd && s->text[end] != u'\r' && s->text[end] != u'\n') ++end;
        if (end >= n || end >= scanEnd) break;
        size_t next = end + 1;
        if (s->text[end] == u'\r' && next < n && s->text[next] == u'\n') ++next;
        // A start beyond scanEnd is already in the tail.
        if (next > scanEnd) break;
        s->lines.push_back(next);
        p = next;
    }
    s->lines.insert(s->lines.end(), tail.begin(), tail.end());
    if (s->firstLine >= s->lines.size()) s->firstLine = s->lines.size() - 1;
}

// Counts whole lines and gives at least 1, even for a rectangle lower than a line; callers use it
// as a page size and to work out the last top line. Paint adds one for a line that is partly
// visible.
int VisibleLines(const EditState* s) {
    return std::max(1, int((s->format.bottom - s->format.top) / std::max(1, s->lineHeight)));
}

void UpdateScrollBars(HWND hwnd, EditState* s) {
    const LONG style = StyleOf(hwnd);
    if (!Multi(hwnd)) return;
    if (style & WS_VSCROLL) {
        // A scroll bar stops at maximum - page + 1. With 10 lines of which 4 are visible that is 9
        // - 4 + 1 = 6, the same last top line that Scroll allows.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, int(s->lines.size()) - 1, UINT(VisibleLines(s)),
                      int(s->firstLine), 0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    }
    if (style & WS_HSCROLL) {
        // The horizontal range is a fixed number of pixels and is not measured from the text; the
        // position is xOffset itself.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 4096, UINT(s->format.right - s->format.left),
                      s->xOffset, 0};
        SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
    }
}

// x of a text position relative to the formatting rectangle's left, before scrolling.
int XOf(HWND hwnd, EditState* s, size_t pos) {
    // Adds the alignment shift to the width of the text before pos, so for the first position of a
    // line it returns the shift alone, which PosFromPoint and PaintLine use as the line's origin.
    // A position inside a line break gets the x of the line's end.
    const size_t line = LineOf(s, pos);
    DcFont dc(hwnd, s);
    int x = TextWidth(dc.hdc, s, s->lines[line], std::min(pos, LineEnd(s, line)));
    const LONG style = StyleOf(hwnd);
    const int room = s->format.right - s->format.left;
    const int lineW = TextWidth(dc.hdc, s, s->lines[line], LineEnd(s, line));
    // A line wider than the room starts at the left and scrolls as a left-aligned one does.
    if (lineW > room) return x;
    if (style & ES_RIGHT) x += room - lineW;
    else if (style & ES_CENTER) x += (room - lineW) / 2;
    return x;
}

// Client coordinates, which may lie outside the formatting rectangle: a line above the top visible
// one gets a y smaller than format.top.
POINT PosOf(HWND hwnd, EditState* s, size_t pos) {
    const size_t line = LineOf(s, pos);
    return POINT{s->format.left + XOf(hwnd, s, pos) - s->xOffset,
                 s->format.top + (int(line) - int(s->firstLine)) * s->lineHeight};
}

// The text position nearest to a client point.
size_t PosFromPoint(HWND hwnd, EditState* s, POINT pt) {
    int line = Multi(hwnd) ? int(s->firstLine) + (pt.y - s->format.top) / std::max(1, s->lineHeight) : 0;
    // Integer division rounds towards zero, so a point just above the rectangle would still land
    // on the first visible line. Choosing the line before it lets a selection dragged upwards
    // scroll the text.
    if (pt.y < s->format.top && Multi(hwnd)) line = int(s->firstLine) - 1;
    line = std::clamp(line, 0, int(s->lines.size()) - 1);
    const size_t from = s->lines[size_t(line)], to = LineEnd(s, size_t(line));
    // Makes x relative to the first character of the line, undoing both the scrolling and the
    // alignment shift.
    const int x = pt.x - s->format.left + s->xOffset - (XOf(hwnd, s, from));
    DcFont dc(hwnd, s);
    size_t best = from;
    int prev = 0;
    for (size_t p = from; p < to;) {
        size_t next = p + 1;
        if (IsHigh(s->text[p]) && next < to && IsLow(s->text[next])) ++next;
        // Measures the whole prefix each time instead of adding up single characters, so the
        // result agrees with how the line is measured elsewhere.
        const int w = TextWidth(dc.hdc, s, from, next);
        // The middle of a character decides between its two sides. For characters 7 wide, the
        // first boundary is (0 + 7) / 2 = 3: x = 2 gives the first position and x = 3 the second.
        if (x < (prev + w) / 2) return p;
        prev = w;
        p = next;
        best = p;
    }
    return best;
}

void PlaceCaret(HWND hwnd, EditState* s) {
    // The system has one caret shared by the windows of a thread, so an edit without the focus
    // must not move it.
    if (!s->focused) return;
    const POINT p = PosOf(hwnd, s, s->caret);
    SetCaretPos(p.x, p.y);
}

// Scrolls so that the caret is in view.
void ScrollToCaret(HWND hwnd, EditState* s) {
    const size_t line = LineOf(s, s->caret);
    bool moved = false;
    if (Multi(hwnd)) {
        const size_t visible = size_t(VisibleLines(s));
        if (line < s->firstLine) s->firstLine = line, moved = true;
        else if (line >= s->firstLine + visible) s->firstLine = line - visible + 1, moved = true;
        if (moved) NotifyParent(hwnd, EN_VSCROLL);
    }
    // A wrapping edit has no horizontal scrolling, since its lines are broken to the width.
    if (!Wraps(hwnd)) {
        const int x = XOf(hwnd, s, s->caret);
        const int room = s->format.right - s->format.left;
        const int old = s->xOffset;
        if (!Multi(hwnd) && (StyleOf(hwnd) & (ES_RIGHT | ES_CENTER))) {
            // An aligned field stays in place while its text fits, the caret at its edge included, and
            // otherwise scrolls only as far as the caret needs.
            DcFont dc(hwnd, s);
            if (TextWidth(dc.hdc, s, 0, s->text.size()) <= room) s->xOffset = 0;
            else if (x < s->xOffset) s->xOffset = x;
            else if (x > s->xOffset + room) s->xOffset = x - room;
        } else if (x < s->xOffset) {
            // Leaves a third of the room between the caret and the left edge, so that moving on
            // does not scroll at every character.
            s->xOffset = std::max(0, x - room / 3);
        } else if (x >= s->xOffset + room) {
            // Likewise on the right: with a room of 90, no offset and the caret at 100, the offset
            // becomes 100 - 90 + 30 = 40 and the caret shows at 60.
            s->xOffset = x - room + room / 3;
        }
        if (s->xOffset != old) {
            moved = true;
            // A one-line edit follows its caret without telling the parent; a multi-line one scrolls as
            // by its bar, and says so.
            if (Multi(hwnd)) NotifyParent(hwnd, EN_HSCROLL);
        }
    }
    if (moved) {
        UpdateScrollBars(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    // Needed even when nothing scrolled, because the caret's text position may have changed;
    // SetSelection and Changed leave the placing to this call.
    PlaceCaret(hwnd, s);
}

// What an edit replaced, for finding the lines again around it only.
struct Change {
    // at and removed describe the range in the old text; inserted is the length of what stands at
    // the same place in the new text.
    size_t at, removed, inserted;
};

// Common end of every text change. The lines are rebuilt first because the scroll bars and the
// caret are computed from them, and the parent hears of the change when the edit is consistent
// again. Without a Change the whole text is split anew.
void Changed(HWND hwnd, EditState* s, bool notify, const Change* change = nullptr) {
    if (change) ReflowAround(hwnd, s, change->at, change->removed, change->inserted);
    else Reflow(hwnd, s);
    UpdateScrollBars(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    ScrollToCaret(hwnd, s);
    if (!notify) return;
    NotifyParent(hwnd, EN_UPDATE);
    // The parent's EN_UPDATE handler may destroy the window, and s goes with it, so nothing after
    // the first notification reads s.
    if (IsWindow(hwnd)) NotifyParent(hwnd, EN_CHANGE);
}

// Has to get the removed text as it was before the replacement. Typing "dog" over a selected "cat"
// at 4 first records position 4, "cat" and 1 inserted unit; the next two letters join and raise
// the count to 3, so one undo brings "cat" back.
void RecordUndo(EditState* s, size_t at, const std::u16string& removed, size_t inserted) {
    if (s->canUndo && removed.empty() && at == s->undoAt + s->undoInserted) {
        s->undoInserted += inserted;
        return;
    }
    // Joins deletions to a pure deletion. Backspacing over "bc" at the end of "abc" records "c" at
    // 2, then becomes "bc" at 1. After a run of typing undoInserted is not 0, so a deletion there
    // starts a new record.
    if (s->canUndo && s->undoInserted == 0 && inserted == 0 && !removed.empty()) {
        if (at + removed.size() == s->undoAt) {  // Backspace before the deleted run
            s->undoText.insert(0, removed);
            s->undoAt = at;
            return;
        }
        if (at == s->undoAt) {  // Delete after it
            s->undoText += removed;
            return;
        }
    }
    s->undoAt = at;
    s->undoInserted = inserted;
    s->undoText = removed;
    s->canUndo = true;
}

void ForgetUndo(EditState* s) {
    s->canUndo = false;
    s->undoText.clear();
    s->undoAt = s->undoInserted = 0;
}

// Replaces the selection; false (and EN_MAXTEXT) when the limit leaves no room for any of it.
bool ReplaceSelection(HWND hwnd, EditState* s, std::u16string with, bool undoable) {
    const size_t a = SelMin(s), b = SelMax(s);
    // The selected units do not count, as they are about to go: with limit 10, 9 units of text and
    // 2 selected, there is room for 10 - 7 = 3. The inner min keeps the subtraction from wrapping
    // round when the text is already longer than the limit, which EM_LIMITTEXT and WM_SETTEXT
    // allow.
    const size_t room = s->limit - std::min(s->limit, s->text.size() - (b - a));
    if (with.size() > room) {
        with.resize(room);
        // Trimming may have cut a surrogate pair in half; the left-over high half is dropped too.
        if (!with.empty() && IsHigh(with.back())) with.pop_back();
        NotifyParent(hwnd, EN_MAXTEXT);
        // With a selection the work goes on even if nothing may be inserted, and the selected text
        // is deleted.
        if (with.empty() && a == b) return false;
    }
    // A change that cannot be undone leaves the record's positions meaningless.
    if (undoable) RecordUndo(s, a, s->text.substr(a, b - a), with.size());
    else ForgetUndo(s);
    s->text.replace(a, b - a, with);
    // Leaves nothing selected and puts the caret behind the new text. This has to come before
    // Changed, which scrolls to the caret.
    s->anchor = s->caret = a + with.size();
    s->modified = true;
    const Change change{a, b - a, with.size()};
    Changed(hwnd, s, true, &change);
    return true;
}

// Changing the case may change the length (upper-casing "ß" gives "SS"), so the callers do it
// before ReplaceSelection checks the limit. Upper case wins if both styles are set.
std::u16string Cased(HWND hwnd, std::u16string t) {
    const LONG style = StyleOf(hwnd);
    if (!(style & (ES_UPPERCASE | ES_LOWERCASE))) return t;
    QString q = QString::fromStdU16String(t);
    q = (style & ES_UPPERCASE) ? q.toUpper() : q.toLower();
    return q.toStdU16String();
}

// Steps over a CR LF or a surrogate pair as one: in "a\r\nb" the position after 1 is 3. PrevPos
// mirrors it, and together they keep the caret out of the middle of either.
size_t NextPos(const EditState* s, size_t p) {
    if (p >= s->text.size()) return s->text.size();
    if (s->text[p] == u'\r' && p + 1 < s->text.size() && s->text[p + 1] == u'\n') return p + 2;
    if (IsHigh(s->text[p]) && p + 1 < s->text.size() && IsLow(s->text[p + 1])) return p + 2;
    return p + 1;
}

size_t PrevPos(const EditState* s, size_t p) {
    if (p == 0) return 0;
    if (p >= 2 && s->text[p - 1] == u'\n' && s->text[p - 2] == u'\r') return p - 2;
    if (p >= 2 && IsLow(s->text[p - 1]) && IsHigh(s->text[p - 2])) return p - 2;
    return p - 1;
}

// Judges single UTF-16 units. A surrogate is neither space nor punctuation, so it counts as part
// of a word, and the loops that step one unit at a time through a word do not stop inside a pair.
// Symbols such as "+" also count, while "_" is punctuation and ends a word.
bool IsWordChar(char16_t c) { return !QChar(c).isSpace() && !QChar(c).isPunct(); }

// Skips separators first, then the word before them: in "one two" it goes from 7 to 4, and from 4
// to 0.
size_t WordLeft(const EditState* s, size_t p) {
    while (p > 0 && !IsWordChar(s->text[p - 1])) p = PrevPos(s, p);
    while (p > 0 && IsWordChar(s->text[p - 1])) --p;
    return p;
}

// Goes to the start of the next word, not to the end of this one: in "one two" it goes from 0 to
// 4.
size_t WordRight(const EditState* s, size_t p) {
    const size_t n = s->text.size();
    while (p < n && IsWordChar(s->text[p])) ++p;
    while (p < n && !IsWordChar(s->text[p])) p = NextPos(s, p);
    return p;
}

void SetSelection(HWND hwnd, EditState* s, size_t anchor, size_t caret) {
    anchor = std::min(anchor, s->text.size());
    caret = std::min(caret, s->text.size());
    // An unchanged selection causes neither a redraw nor scrolling, so a caret that was scrolled
    // out of view stays out of view.
    if (anchor == s->anchor && caret == s->caret) return;
    s->anchor = anchor;
    s->caret = caret;
    InvalidateRect(hwnd, nullptr, FALSE);
    ScrollToCaret(hwnd, s);
}

void MoveCaret(HWND hwnd, EditState* s, size_t to, bool extend) { SetSelection(hwnd, s, extend ? s->anchor : to, to); }

// ---- clipboard ----

void Copy(HWND hwnd, EditState* s) {
    // Returns before the clipboard is opened, so that its contents survive a copy with nothing to
    // take.
    if (s->password || SelMin(s) == SelMax(s)) return;
    const std::u16string t = s->text.substr(SelMin(s), SelMax(s) - SelMin(s));
    if (!OpenClipboard(hwnd)) return;
    EmptyClipboard();
    // One unit more than the text for the terminator, which CF_UNICODETEXT requires; the clipboard
    // takes movable memory.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (t.size() + 1) * sizeof(WCHAR));
    if (auto* p = static_cast<WCHAR*>(GlobalLock(mem))) {
        std::copy(t.begin(), t.end(), p);
        p[t.size()] = 0;
        GlobalUnlock(mem);
        // From here the block belongs to the system, and so it is not freed here.
        SetClipboardData(CF_UNICODETEXT, mem);
    }
    CloseClipboard();
}

void Paste(HWND hwnd, EditState* s) {
    if (StyleOf(hwnd) & ES_READONLY) return;
    if (!OpenClipboard(hwnd)) return;
    std::u16string t;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT))
        if (auto* p = static_cast<const WCHAR*>(GlobalLock(h))) {
            // Copies the text while the block is locked; the memory remains the clipboard's.
            t = p;
            GlobalUnlock(h);
        }
    CloseClipboard();
    // A single line takes the text up to the first line break.
    if (!Multi(hwnd)) t = t.substr(0, t.find_first_of(u"\r\n"));
    if (StyleOf(hwnd) & ES_NUMBER) {
        // One wrong character rejects the whole paste: "12a" inserts nothing and beeps.
        if (std::any_of(t.begin(), t.end(), [](char16_t c) { return c < u'0' || c > u'9'; })) {
            MessageBeep(0);
            return;
        }
    }
    if (!t.empty() || SelMin(s) != SelMax(s)) ReplaceSelection(hwnd, s, Cased(hwnd, t), true);
}

void Undo(HWND hwnd, EditState* s) {
    if (!s->canUndo) return;
    // Both clamps keep the recorded range inside the present text.
    const size_t at = std::min(s->undoAt, s->text.size());
    const size_t n = std::min(s->undoInserted, s->text.size() - at);
    std::u16string back = std::move(s->undoText);
    std::u16string removed = s->text.substr(at, n);
    s->text.replace(at, n, back);
    // The undone run becomes the record, so that a second undo redoes; what came back is selected.
    s->undoAt = at;
    s->undoInserted = back.size();
    s->undoText = std::move(removed);
    // Anchor and caret span the restored text, so typing replaces it at once.
    s->anchor = at;
    s->caret = at + back.size();
    s->modified = true;
    // The sizes are those of the swap just made: n units of the run went out and back.size() units
    // came in.
    const Change change{at, n, back.size()};
    Changed(hwnd, s, true, &change);
}

// ---- painting ----

void PaintLine(HDC hdc, HWND hwnd, EditState* s, size_t line, int y, bool showSel) {
    const size_t from = s->lines[line], to = LineEnd(s, line);
    const int x0 = s->format.left + XOf(hwnd, s, from) - s->xOffset;
    // Cuts the selection to this line: for a line from 0 to 5 and a selection from 2 to 9, a is 2
    // and b is 5. Without a visible selection both equal the line's start, and the last run draws
    // the whole line.
    const size_t a = showSel ? std::clamp(SelMin(s), from, to) : from;
    const size_t b = showSel ? std::clamp(SelMax(s), from, to) : from;
    const COLORREF text = GetTextColor(hdc), back = GetBkColor(hdc);
    int x = x0;
    // Draws one stretch and moves x on by its width, so the three runs have to be drawn from left
    // to right.
    auto run = [&](size_t p, size_t q, bool selected) {
        if (q <= p) return;
        const std::u16string t = Shown(s, p, q);
        SetTextColor(hdc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        SetBkColor(hdc, selected ? GetSysColor(COLOR_HIGHLIGHT) : back);
        // Paint has already filled the background, so unselected text leaves it as it is and
        // selected text brings its own.
        SetBkMode(hdc, selected ? OPAQUE : TRANSPARENT);
        ExtTextOutW(hdc, x, y, 0, nullptr, t.c_str(), UINT(t.size()), nullptr);
        x += TextWidth(hdc, s, p, q);
    };
    run(from, a, false);
    run(a, b, true);
    run(b, to, false);
    // The next line reads its normal colours from the DC again, so the highlight colours must not
    // stay there.
    SetTextColor(hdc, text);
    SetBkColor(hdc, back);
}

void Paint(HWND hwnd, HDC hdc) {
    auto* s = StateOf<EditState>(hwnd);
    if (!s) return;
    const LONG style = StyleOf(hwnd);
    // Everything set below, from the font to the clipping, is undone by the RestoreDC at the end.
    const int saved = SaveDC(hdc);
    SelectObject(hdc, FontOf(s));
    // Read-only and disabled edits take the colours of a static.
    const bool staticLook = (style & ES_READONLY) || !IsWindowEnabled(hwnd);
    HBRUSH bg = ControlColor(hwnd, hdc, staticLook ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Fills the whole client area, because WM_ERASEBKGND claims to have erased it without doing
    // so.
    FillRect(hdc, &rc, bg);
    // Comes after ControlColor so that the grey replaces any text colour the parent chose.
    if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    IntersectClipRect(hdc, s->format.left, s->format.top, s->format.right, std::max(s->format.bottom, rc.bottom));
    const bool showSel = s->focused || (style & ES_NOHIDESEL);
    // One more line than fits whole, for the one cut off at the bottom.
    const size_t visible = size_t(VisibleLines(s)) + 1;
    for (size_t line = s->firstLine; line < s->lines.size() && line < s->firstLine + visible; ++line)
        PaintLine(hdc, hwnd, s, line, s->format.top + int(line - s->firstLine) * s->lineHeight, showSel);
    RestoreDC(hdc, saved);
}

// Works in window coordinates, hence the window rectangle moved to the origin. Called for
// WM_NCPAINT and again on each focus change, since the focused state looks different and no
// non-client paint need follow.
void PaintThemedBorder(HWND hwnd, const EditState* s) {
    if (!(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    RECT w;
    GetWindowRect(hwnd, &w);
    OffsetRect(&w, -w.left, -w.top);
    const LONG style = StyleOf(hwnd);
    // The order gives the priority: disabled comes before read-only, and read-only before focused.
    const int state = !IsWindowEnabled(hwnd) ? ETS_DISABLED
                      : (style & ES_READONLY) ? ETS_READONLY
                      : s->focused            ? ETS_FOCUSED
                                              : ETS_NORMAL;
    // Only the edge: the client area (and any scroll bars inside the edge) stay as drawn.
    const int saved = SaveDC(dc);
    const int edge = GetSystemMetrics(SM_CXEDGE);
    RECT inner = w;
    InflateRect(&inner, -edge, -edge);
    ExcludeClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    ThemedPart(hwnd, dc, u"Edit", EP_EDITTEXT, state, w);
    RestoreDC(dc, saved);
    ReleaseDC(hwnd, dc);
}

// Changes the metrics alone; the callers then recompute the formatting rectangle and the lines.
// The lower bound of 1 keeps both values usable as divisors and scroll steps.
void SetFontMetrics(HWND hwnd, EditState* s) {
    DcFont dc(hwnd, s);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc.hdc, &tm);
    s->lineHeight = std::max<int>(1, tm.tmHeight);
    s->aveChar = std::max<int>(1, tm.tmAveCharWidth);
}

// A null pointer gives an empty text. The selection and scroll positions are reset before Changed,
// which would otherwise measure with a caret from the old text.
void SetText(HWND hwnd, EditState* s, const WCHAR* t) {
    s->text = t ? std::u16string(t) : std::u16string();
    if (!Multi(hwnd)) s->text = s->text.substr(0, s->text.find_first_of(u"\r\n"));
    s->anchor = s->caret = 0;
    s->firstLine = 0;
    s->xOffset = 0;
    ForgetUndo(s);
    s->modified = false;
    // EN_UPDATE and EN_CHANGE go out for a single-line edit; a multi-line one is set silently, as
    // Windows does for WM_SETTEXT.
    Changed(hwnd, s, !Multi(hwnd));
}

void KeyDown(HWND hwnd, EditState* s, WPARAM vk) {
    // GetKeyState sets the top bit while a key is down, which makes the value negative.
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const size_t line = LineOf(s, s->caret);
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an arrow key first collapses a selection to the edge on its side and does
        // not move beyond it; VK_RIGHT does the same with the other edge.
        if (!shift && SelMin(s) != SelMax(s)) MoveCaret(hwnd, s, SelMin(s), false);
        else MoveCaret(hwnd, s, ctrl ? WordLeft(s, s->caret) : PrevPos(s, s->caret), shift);
        break;
    case VK_RIGHT:
        if (!shift && SelMin(s) != SelMax(s)) MoveCaret(hwnd, s, SelMax(s), false);
        else MoveCaret(hwnd, s, ctrl ? WordRight(s, s->caret) : NextPos(s, s->caret), shift);
        break;
    case VK_HOME: MoveCaret(hwnd, s, ctrl ? 0 : s->lines[line], shift); break;
    case VK_END: MoveCaret(hwnd, s, ctrl ? s->text.size() : LineEnd(s, line), shift); break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        if (!Multi(hwnd)) {
            // In a single line, Up and Down act as Left and Right, with Shift and Ctrl applying as
            // they do there.
            if (vk == VK_UP) KeyDown(hwnd, s, VK_LEFT);
            if (vk == VK_DOWN) KeyDown(hwnd, s, VK_RIGHT);
            break;
        }
        // A page is one line less than what is visible, so that one line of the old view stays in
        // sight.
        const int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : std::max(1, VisibleLines(s) - 1);
        const int target = std::clamp(int(line) + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step), 0,
                                      int(s->lines.size()) - 1);
        if (size_t(target) == line) break;
        // Takes the caret's pixel position and shifts it by whole lines; PosFromPoint then finds
        // the character nearest to the same x on the target line.
        POINT p = PosOf(hwnd, s, s->caret);
        p.y += (target - int(line)) * s->lineHeight;
        if (vk == VK_PRIOR || vk == VK_NEXT) {
            s->firstLine = size_t(std::clamp<int>(int(s->firstLine) + target - int(line), 0, int(s->lines.size()) - 1));
            p.y = s->format.top + (target - int(s->firstLine)) * s->lineHeight;
            InvalidateRect(hwnd, nullptr, TRUE);
            UpdateScrollBars(hwnd, s);
        }
        const size_t saveFirst = s->firstLine;
        if (p.y < s->format.top) {
            s->firstLine = size_t(target);
            p.y = s->format.top;
        }
        // One pixel down puts the point inside the row, not on its upper boundary.
        size_t to = PosFromPoint(hwnd, s, POINT{p.x, p.y + 1});
        if (LineOf(s, to) != size_t(target)) to = LineEnd(s, size_t(target));
        s->firstLine = std::min(s->firstLine, saveFirst);
        MoveCaret(hwnd, s, to, shift);
        break;
    }
    case VK_DELETE:
        if (StyleOf(hwnd) & ES_READONLY) break;
        if (shift) {
            // Sent as a message so that it runs through the window's current procedure, including
            // any that replaced this one.
            SendMessageW(hwnd, WM_CUT, 0, 0);
            break;
        }
        if (SelMin(s) == SelMax(s)) {
            if (s->caret >= s->text.size()) break;
            // With nothing selected, selects what is to be deleted, so that ReplaceSelection
            // handles both cases; with Ctrl that reaches to the start of the next word.
            s->anchor = ctrl ? WordRight(s, s->caret) : NextPos(s, s->caret);
        }
        ReplaceSelection(hwnd, s, u"", true);
        break;
    case VK_INSERT:
        if (ctrl) SendMessageW(hwnd, WM_COPY, 0, 0);
        else if (shift) SendMessageW(hwnd, WM_PASTE, 0, 0);
        break;
    default: break;
    }
}

void Char(HWND hwnd, EditState* s, char16_t c) {
    const LONG style = StyleOf(hwnd);
    // Ctrl with a letter arrives as its number in the alphabet, so 0x03 is Ctrl+C and 0x16 is
    // Ctrl+V. These come before the read-only test so that selecting and copying work in a
    // read-only edit.
    switch (c) {
    case 0x01: SetSelection(hwnd, s, 0, s->text.size()); return;  // Ctrl+A
    case 0x03: SendMessageW(hwnd, WM_COPY, 0, 0); return;
    case 0x16: SendMessageW(hwnd, WM_PASTE, 0, 0); return;
    case 0x18: SendMessageW(hwnd, WM_CUT, 0, 0); return;
    case 0x1A: SendMessageW(hwnd, WM_UNDO, 0, 0); return;
    default: break;
    }
    if (style & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    if (c == 0x08) {  // Backspace
        if (SelMin(s) == SelMax(s)) {
            if (s->caret == 0) return;
            // As for Delete, the unit to remove is selected first; PrevPos makes that a whole CR
            // LF or surrogate pair.
            s->anchor = PrevPos(s, s->caret);
        }
        ReplaceSelection(hwnd, s, u"", true);
        return;
    }
    std::u16string t;
    if (IsHigh(c)) {
        s->pendingHigh = c;  // inserted together with its low half
        return;
    }
    if (IsLow(c)) {
        // A low half with no high half before it is dropped, as it would leave an invalid
        // character in the text.
        if (!s->pendingHigh) return;
        t = {s->pendingHigh, c};
        s->pendingHigh = 0;
    } else if (c == u'\r') {
        if (!Multi(hwnd)) return;
        // Enter is stored as CR LF, the pair that NextPos, PrevPos and LineEnd treat as one break.
        t = u"\r\n";
    } else if (c == u'\t') {
        if (!Multi(hwnd)) return;
        t = u"\t";
    } else if (c < 0x20 || c == 0x7F) {
        // The remaining control codes, such as Escape, insert nothing.
        return;
    } else {
        t = std::u16string(1, c);
    }
    s->pendingHigh = 0;
    // A surrogate pair has two units and therefore fails the size test.
    if ((style & ES_NUMBER) && (t.size() != 1 || t[0] < u'0' || t[0] > u'9')) {
        MessageBeep(0);
        return;
    }
    ReplaceSelection(hwnd, s, Cased(hwnd, t), true);
}

void Scroll(HWND hwnd, EditState* s, int lines) {
    // The last top line is the one that fills the view: with 10 lines and 4 visible it is 6.
    // Callers may pass a distance far beyond either end, as SB_TOP and SB_BOTTOM do.
    const int first = std::clamp(int(s->firstLine) + lines, 0, std::max(0, int(s->lines.size()) - VisibleLines(s)));
    if (size_t(first) == s->firstLine) return;
    s->firstLine = size_t(first);
    NotifyParent(hwnd, EN_VSCROLL);
    UpdateScrollBars(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    // The caret keeps its place in the text, so on the screen it has to move with its line.
    PlaceCaret(hwnd, s);
}

LRESULT ScrollMessage(HWND hwnd, EditState* s, WPARAM code) {
    const int page = std::max(1, VisibleLines(s) - 1);
    const int before = int(s->firstLine);
    switch (LOWORD(code)) {
    case SB_LINEUP: Scroll(hwnd, s, -1); break;
    case SB_LINEDOWN: Scroll(hwnd, s, 1); break;
    case SB_PAGEUP: Scroll(hwnd, s, -page); break;
    case SB_PAGEDOWN: Scroll(hwnd, s, page); break;
    case SB_TOP: Scroll(hwnd, s, -int(s->lines.size())); break;
    case SB_BOTTOM: Scroll(hwnd, s, int(s->lines.size())); break;
    case SB_THUMBTRACK:
    // The thumb message carries an absolute line in its high word; it is turned into a distance
    // from the present top line.
    case SB_THUMBPOSITION: Scroll(hwnd, s, int(HIWORD(code)) - before); break;
    default: break;
    }
    // The low word is the number of lines actually scrolled, after clamping, and is negative for
    // upwards; this is the answer that EM_SCROLL gives.
    return MAKELRESULT(int(s->firstLine) - before, TRUE);
}

LRESULT DialogCode(HWND hwnd, LPARAM lp) {
    // DLGC_HASSETSEL tells the dialog manager that the control understands EM_SETSEL, so that it
    // can select the text when Tab moves into the edit.
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (!Multi(hwnd)) return code;
    code |= DLGC_WANTALLKEYS;
    // In a dialog, Tab and Escape still navigate and cancel, and Enter presses the default button unless
    // the edit wants its returns.
    if (const auto* m = reinterpret_cast<const MSG*>(lp); m && m->message == WM_KEYDOWN) {
        if (m->wParam == VK_TAB || m->wParam == VK_ESCAPE ||
            (m->wParam == VK_RETURN && !(StyleOf(hwnd) & ES_WANTRETURN)))
            code &= ~DLGC_WANTALLKEYS;
    }
    return code;
}

} // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* s = StateOf<EditState>(hwnd);
    // Messages may come before WM_NCCREATE has attached the state and after WM_NCDESTROY has freed
    // it; they get the default treatment.
    if (!s && msg != WM_NCCREATE) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    // Stores just the initial text and the mask. Measuring waits for WM_CREATE, and no
    // notification is sent for the initial text.
    case WM_NCCREATE: {
        s = AttachState<EditState>(hwnd);
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        if (cs->style & ES_PASSWORD) s->password = u'*';
        // The name may be a resource number in place of a pointer, and that must not be read as a
        // string.
        if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s->text = cs->lpszName;
        if (!(cs->style & ES_MULTILINE)) s->text = s->text.substr(0, s->text.find_first_of(u"\r\n"));
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    case WM_CREATE:
        // Each step uses the one before: the rectangle needs the line height, the lines need the
        // width of the rectangle, and the scroll bars need the number of lines. WM_SETFONT keeps
        // the same order.
        SetFontMetrics(hwnd, s);
        UpdateFormatRect(hwnd, s);
        Reflow(hwnd, s);
        UpdateScrollBars(hwnd, s);
        return 0;
    case WM_NCDESTROY:
        FreeState<EditState>(hwnd);
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_SIZE:
        UpdateFormatRect(hwnd, s);
        Reflow(hwnd, s);
        UpdateScrollBars(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE: return DialogCode(hwnd, lp);
    // Reports the background as erased; Paint fills it in the same pass as the text, which avoids
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_NCPAINT: {
        // The sunken client edge takes the theme's border when themes are on.
        const LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
        PaintThemedBorder(hwnd, s);
        return r;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT: PaintOrPrint(hwnd, msg == WM_PRINTCLIENT ? wp : 0, Paint); return 0;
    case WM_SETFONT:
        // The handle is stored and stays the property of whoever sent it.
        s->font = reinterpret_cast<HFONT>(wp);
        SetFontMetrics(hwnd, s);
        UpdateFormatRect(hwnd, s);
        Reflow(hwnd, s);
        if (s->focused) {
            // A caret's height is fixed when it is created, so a new font needs a new caret.
            CreateCaret(hwnd, nullptr, 1, s->lineHeight);
            ShowCaret(hwnd);
            PlaceCaret(hwnd, s);
        }
        if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: SetText(hwnd, s, reinterpret_cast<const WCHAR*>(lp)); return TRUE;
    case WM_GETTEXT: return CopyText(s->text, wp, lp);
    case WM_GETTEXTLENGTH: return LRESULT(s->text.size());
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFOCUS:
        // Set before PlaceCaret, which does nothing for an edit without the focus.
        s->focused = true;
        CreateCaret(hwnd, nullptr, 1, s->lineHeight);
        PlaceCaret(hwnd, s);
        ShowCaret(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        PaintThemedBorder(hwnd, s);
        NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        // The low half would now go to another window, so the waiting high half is dropped.
        s->pendingHigh = 0;
        DestroyCaret();
        // Without ES_NOHIDESEL the selection is drawn only while the edit has the focus, so it has
        // to be painted over.
        InvalidateRect(hwnd, nullptr, FALSE);
        PaintThemedBorder(hwnd, s);
        NotifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN: KeyDown(hwnd, s, wp); return 0;
    case WM_CHAR: Char(hwnd, s, char16_t(wp)); return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // SetFocus sends messages, and a handler may destroy this window, so the state is looked
        // up again before it is used.
        if (!(s = StateOf<EditState>(hwnd))) return 0;
        SetCapture(hwnd);
        s->tracking = true;
        const size_t p = PosFromPoint(hwnd, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        // A click with Shift extends the selection from its old anchor.
        SetSelection(hwnd, s, (wp & MK_SHIFT) ? s->anchor : p, p);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->tracking && GetCapture() == hwnd)
            SetSelection(hwnd, s, s->anchor, PosFromPoint(hwnd, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}));
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            s->tracking = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED: s->tracking = false; return 0;
    case WM_LBUTTONDBLCLK: {
        const size_t p = PosFromPoint(hwnd, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        // Takes the word on both sides of the point and the spaces after it: a double click inside
        // "one" of "one two" selects 0 to 4.
        size_t a = p, b = p;
        while (a > 0 && IsWordChar(s->text[a - 1])) --a;
        while (b < s->text.size() && IsWordChar(s->text[b])) ++b;
        while (b < s->text.size() && s->text[b] == u' ') ++b;
        SetSelection(hwnd, s, a, b);
        return 0;
    }
    case WM_MOUSEWHEEL:
        // Three lines per notch. Multiplying before dividing keeps part of a finer step: a delta
        // of 40 gives -3 * 40 / 120 = -1, one line up.
        if (Multi(hwnd)) Scroll(hwnd, s, -3 * GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA);
        return 0;
    case WM_VSCROLL: return Multi(hwnd) ? ScrollMessage(hwnd, s, wp) : 0;
    case WM_HSCROLL: {
        const int room = s->format.right - s->format.left;
        int x = s->xOffset;
        switch (LOWORD(wp)) {
        case SB_LINELEFT: x -= s->aveChar; break;
        case SB_LINERIGHT: x += s->aveChar; break;
        case SB_PAGELEFT: x -= room; break;
        case SB_PAGERIGHT: x += room; break;
        case SB_THUMBTRACK:
        // The thumb position is an absolute offset in pixels, in the same unit as xOffset.
        case SB_THUMBPOSITION: x = HIWORD(wp); break;
        default: break;
        }
        x = std::max(0, x);
        if (x != s->xOffset) {
            s->xOffset = x;
            NotifyParent(hwnd, EN_HSCROLL);
            UpdateScrollBars(hwnd, s);
            InvalidateRect(hwnd, nullptr, TRUE);
            PlaceCaret(hwnd, s);
        }
        return 0;
    }
    case WM_COPY: Copy(hwnd, s); return 0;
    case WM_CUT:
        // Copy does nothing for a password edit, so without this test the text would be deleted
        // without reaching the clipboard.
        if ((StyleOf(hwnd) & ES_READONLY) || s->password) return 0;
        Copy(hwnd, s);
        if (SelMin(s) != SelMax(s)) ReplaceSelection(hwnd, s, u"", true);
        return 0;
    case WM_PASTE: Paste(hwnd, s); return 0;
    case WM_CLEAR:
        if (!(StyleOf(hwnd) & ES_READONLY) && SelMin(s) != SelMax(s)) ReplaceSelection(hwnd, s, u"", true);
        return 0;
    case WM_UNDO:
    case EM_UNDO: Undo(hwnd, s); return s->canUndo;
    case EM_CANUNDO: return s->canUndo;
    case EM_EMPTYUNDOBUFFER: ForgetUndo(s); return 0;
    case EM_GETSEL: {
        const DWORD a = DWORD(SelMin(s)), b = DWORD(SelMax(s));
        if (wp) *reinterpret_cast<DWORD*>(wp) = a;
        if (lp) *reinterpret_cast<DWORD*>(lp) = b;
        // The result has 16 bits for each position; beyond 65535 it is -1, and the caller has to
        // use the pointers.
        return (a > 0xFFFF || b > 0xFFFF) ? -1 : MAKELRESULT(a, b);
    }
    case EM_SETSEL: {
        const auto start = INT_PTR(wp), end = INT_PTR(lp);
        if (start < 0) {
            SetSelection(hwnd, s, s->caret, s->caret);  // removes the selection
            return 0;
        }
        // A negative end means the end of the text, so 0 and -1 select everything, with the caret
        // at the end.
        size_t a = size_t(start), b = end < 0 ? s->text.size() : size_t(end);
        a = std::min(a, s->text.size());
        b = std::min(b, s->text.size());
        SetSelection(hwnd, s, a, b);
        return 0;
    }
    case EM_REPLACESEL: {
        const auto* t = reinterpret_cast<const WCHAR*>(lp);
        std::u16string with = t ? std::u16string(t) : std::u16string();
        if (!Multi(hwnd)) with = with.substr(0, with.find_first_of(u"\r\n"));
        ReplaceSelection(hwnd, s, with, wp != 0);
        return 0;
    }
    case EM_GETMODIFY: return s->modified;
    case EM_SETMODIFY: s->modified = wp != 0; return 0;
    case EM_GETLINECOUNT: return LRESULT(s->lines.size());
    case EM_LINEINDEX: {
        // A negative line number stands for the line with the caret.
        const INT_PTR line = INT_PTR(wp) < 0 ? INT_PTR(LineOf(s, s->caret)) : INT_PTR(wp);
        return size_t(line) < s->lines.size() ? LRESULT(s->lines[size_t(line)]) : -1;
    }
    case EM_LINEFROMCHAR: {
        const size_t pos = INT_PTR(wp) < 0 ? SelMin(s) : std::min(size_t(wp), s->text.size());
        return LRESULT(LineOf(s, pos));
    }
    case EM_LINELENGTH: {
        if (INT_PTR(wp) < 0) {
            // The unselected characters on the lines the selection touches.
            const size_t a = SelMin(s), b = SelMax(s);
            // With "hello\r\nworld" and 2 to 9 selected, 2 units are left on the first line and 12
            // - 9 = 3 on the second, so the answer is 5.
            return LRESULT((a - s->lines[LineOf(s, a)]) + (LineEnd(s, LineOf(s, b)) - b));
        }
        if (size_t(wp) > s->text.size()) return 0;
        const size_t line = LineOf(s, size_t(wp));
        return LRESULT(LineEnd(s, line) - s->lines[line]);
    }
    case EM_GETLINE: {
        if (!lp) return 0;
        const size_t line = Multi(hwnd) ? size_t(wp) : 0;
        if (line >= s->lines.size()) return 0;
        auto* buf = reinterpret_cast<WCHAR*>(lp);
        WORD max;
        // The caller passes the buffer's capacity in its first WORD, which has to be read before
        // the copied text overwrites it.
        std::memcpy(&max, buf, sizeof max);
        const size_t n = std::min<size_t>(max, LineEnd(s, line) - s->lines[line]);
        std::copy_n(s->text.data() + s->lines[line], n, buf);  // no terminator, as the platform does
        return LRESULT(n);
    }
    // Applies to later insertions; a text that is already longer is not shortened.
    case EM_LIMITTEXT: s->limit = wp ? size_t(wp) : DefaultLimit; return 0;
    case EM_GETLIMITTEXT: return LRESULT(s->limit);
    case EM_SETPASSWORDCHAR: {
        if (Multi(hwnd)) return 0;
        s->password = WCHAR(wp);
        const LONG style = StyleOf(hwnd);
        SetWindowLongW(hwnd, GWL_STYLE, wp ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD));
        // The mask has its own width, so the caret and the scrolling are worked out again. The
        // text is the same, and the parent is not told.
        Changed(hwnd, s, false);
        return 0;
    }
    case EM_GETPASSWORDCHAR: return s->password;
    case EM_SETREADONLY: {
        const LONG style = StyleOf(hwnd);
        SetWindowLongW(hwnd, GWL_STYLE, wp ? (style | ES_READONLY) : (style & ~ES_READONLY));
        // Paint picks its colours by this style, so the whole client area is redrawn.
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETMARGINS:
        // With EC_USEFONTINFO the margin is a third of the average character width, for example 7
        // / 3 = 2 pixels.
        if (wp & EC_LEFTMARGIN) s->leftMargin = LOWORD(lp) == EC_USEFONTINFO ? s->aveChar / 3 : SHORT(LOWORD(lp));
        if (wp & EC_RIGHTMARGIN) s->rightMargin = HIWORD(lp) == EC_USEFONTINFO ? s->aveChar / 3 : SHORT(HIWORD(lp));
        UpdateFormatRect(hwnd, s);
        Changed(hwnd, s, false);
        return 0;
    case EM_GETMARGINS: return MAKELRESULT(s->leftMargin, s->rightMargin);
    case EM_GETRECT:
        if (lp) *reinterpret_cast<RECT*>(lp) = s->format;
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (!lp) {
            // A null rectangle returns to the one computed from the client area, border and
            // margins.
            s->customRect = false;
            UpdateFormatRect(hwnd, s);
        } else {
            s->customRect = true;
            s->format = *reinterpret_cast<const RECT*>(lp);
        }
        Reflow(hwnd, s);
        // EM_SETRECTNP differs in this alone: it does not redraw.
        if (msg == EM_SETRECT) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_SCROLL: return Multi(hwnd) ? ScrollMessage(hwnd, s, wp) : 0;
    case EM_LINESCROLL:
        if (!Multi(hwnd)) return FALSE;
        Scroll(hwnd, s, int(lp));
        // wp counts characters, which become pixels by the average width, and the sum goes out as
        // an absolute thumb position so that WM_HSCROLL does the scrolling and the notification.
        if (wp) SendMessageW(hwnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, std::max(0, s->xOffset + int(INT_PTR(wp)) * s->aveChar)), 0);
        return TRUE;
    case EM_SCROLLCARET: ScrollToCaret(hwnd, s); return TRUE;
    case EM_GETFIRSTVISIBLELINE: {
        if (Multi(hwnd)) return LRESULT(s->firstLine);
        // A single line answers with the first visible character.
        POINT p{s->format.left, s->format.top};
        // The left edge of the rectangle with xOffset added back gives the character that
        // scrolling has brought there.
        return LRESULT(PosFromPoint(hwnd, s, p));
    }
    case EM_POSFROMCHAR: {
        // The position just after the last character is valid and gives the place where the caret
        // would stand.
        if (size_t(wp) > s->text.size()) return -1;
        const POINT p = PosOf(hwnd, s, size_t(wp));
        return MAKELRESULT(p.x, p.y);
    }
    case EM_CHARFROMPOS: {
        const size_t p = PosFromPoint(hwnd, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        // The character index is in the low word and its line in the high word, 16 bits each.
        return MAKELRESULT(p, LineOf(s, p));
    }
    case EM_SETTABSTOPS: return TRUE;
    case EM_FMTLINES: return wp;
    case EM_GETTHUMB: return LRESULT(s->firstLine);
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

} // namespace twuser::controls
