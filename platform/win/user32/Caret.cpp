// Carets (one per thread, blinking on the one clock) and cursors (standard shapes and our own images).
#include "win/user32/WindowModel.h"
#include "win/user32/Icons.h"
#include "win/kernel32/winbase.h"

#include <algorithm>

namespace twuser {

namespace {

// Flips the caret's pixels by XOR, so a second flip at the same place and size restores what was
// under it. `drawn` toggles with each flip and must match the screen: change the position, size or
// bitmap only while the caret is undrawn.
void InvertCaret() {
    Caret& c = S().caret;
    Window* w = Get(c.hwnd);
    if (!w) return;
    HDC hdc = GetDC(c.hwnd);
    if (c.bitmap) {
        HDC mem = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(mem, c.bitmap);
        BitBlt(hdc, c.pos.x, c.pos.y, c.width, c.height, mem, 0, 0, SRCINVERT);
        // The caret's bitmap has to leave the memory DC before that is deleted.
        SelectObject(mem, old);
        DeleteDC(mem);
    } else {
        PatBlt(hdc, c.pos.x, c.pos.y, c.width, c.height, DSTINVERT);
    }
    ReleaseDC(c.hwnd, hdc);
    c.drawn = !c.drawn;
}

// Undraw and Draw look at `drawn` first, so calling either twice never flips the pixels back by
// mistake.
void Undraw() {
    if (S().caret.drawn) InvertCaret();
}

void Draw() {
    Caret& c = S().caret;
    if (!c.drawn && c.hideCount == 0 && Get(c.hwnd)) InvertCaret();
}

} // namespace

// A caret in the window or in any child of it is taken off before painting. Painting over the
// inverted pixels would make the next flip draw a caret instead of erasing one.
void CaretHideForPaint(HWND hwnd) {
    Caret& c = S().caret;
    if (c.hwnd && (c.hwnd == hwnd || IsChild(hwnd, c.hwnd))) Undraw();
}

// Goes through Draw, so a caret with a hide count above zero stays away after the paint.
void CaretShowAfterPaint(HWND hwnd) {
    Caret& c = S().caret;
    if (c.hwnd && (c.hwnd == hwnd || IsChild(hwnd, c.hwnd))) Draw();
}

// One blink step. Turning off needs no check, but turning on goes through Draw, which keeps a
// hidden caret off while its timer runs.
void CaretBlink() {
    Caret& c = S().caret;
    if (!Get(c.hwnd)) return;
    if (c.drawn) InvertCaret();
    else Draw();
}

// The caret is shared state, so it goes only if it belongs to this window; another window's caret
// is left alone.
void DestroyCaretOf(HWND hwnd) {
    if (S().caret.hwnd == hwnd) DestroyCaret();
}

// Made at the first request, then shared. The handle is the address of the Cursor object, which
// stays put when the vector grows because the vector holds only pointers.
HCURSOR StandardCursor(int id) {
    auto& v = S().cursors;
    for (auto& c : v)
        if (c->standardId == id) return reinterpret_cast<HCURSOR>(c.get());
    auto c = std::make_unique<Cursor>();
    c->standardId = id;
    HCURSOR h = reinterpret_cast<HCURSOR>(c.get());
    v.push_back(std::move(c));
    return h;
}

// Looks the current handle up among the known cursors before reading through it; a null or unknown
// handle shows no cursor.
void ApplyCursor() {
    auto& s = S();
    if (!s.backend) return;
    auto* c = reinterpret_cast<Cursor*>(s.currentCursor);
    bool known = false;
    for (auto& p : s.cursors)
        if (p.get() == c) known = true;
    if (!c || !known) {
        s.backend->CursorShape(0, nullptr, POINT{0, 0});  // no cursor
        return;
    }
    // A standardId of 0 marks a cursor with its own image, so that image is sent instead of a
    // number.
    if (c->standardId) s.backend->CursorShape(c->standardId, nullptr, c->hotspot);
    else s.backend->CursorShape(0, &c->image, c->hotspot);
}

} // namespace twuser

using namespace twuser;

extern "C" {

// Replaces any earlier caret, whichever window had it. The new one starts at 0,0 with a hide count
// of 1, so nothing is seen until ShowCaret is called once.
BOOL WINAPI CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
    if (!Get(hwnd)) return FALSE;
    DestroyCaret();
    Caret& c = S().caret;
    c.hwnd = hwnd;
    // 0 and 1 are not bitmap handles: Win32 uses 1 to ask for a grey caret, and both give the
    // plain inverted block here.
    c.bitmap = reinterpret_cast<uintptr_t>(bitmap) > 1 ? bitmap : nullptr;
    // A bitmap's own size overrides the width and height passed in.
    if (c.bitmap) {
        BITMAP bm{};
        GetObjectW(c.bitmap, sizeof bm, &bm);
        width = bm.bmWidth;
        height = bm.bmHeight;
    }
    c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    c.pos = POINT{0, 0};
    c.hideCount = 1;
    c.drawn = false;
    AddTimer(hwnd, TimerCaretBlink, GetCaretBlinkTime(), nullptr, true);
    return TRUE;
}

// The state is cleared last: Undraw needs the old window, position and size, and the timer is
// removed by the old window's handle.
BOOL WINAPI DestroyCaret(void) {
    Caret& c = S().caret;
    if (!c.hwnd) return FALSE;
    Undraw();
    RemoveTimer(c.hwnd, TimerCaretBlink, true);
    c = Caret{};
    return TRUE;
}

// Undoes one HideCaret. After CreateCaret (count 1) and one HideCaret (count 2), the first call
// only brings the count to 1; the second reaches 0 and draws. At 0 already, it changes nothing and
// still returns TRUE. A null hwnd means whichever window has the caret.
BOOL WINAPI ShowCaret(HWND hwnd) {
    Caret& c = S().caret;
    if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return FALSE;
    if (c.hideCount > 0 && --c.hideCount == 0) {
        Draw();
        AddTimer(c.hwnd, TimerCaretBlink, GetCaretBlinkTime(), nullptr, true);
    }
    return TRUE;
}

BOOL WINAPI HideCaret(HWND hwnd) {
    Caret& c = S().caret;
    if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return FALSE;
    // Only the step from 0 to 1 erases; further calls just deepen the count, and each needs its
    // own ShowCaret.
    if (c.hideCount++ == 0) Undraw();
    return TRUE;
}

BOOL WINAPI SetCaretPos(int x, int y) {
    Caret& c = S().caret;
    if (!c.hwnd) return FALSE;
    if (c.pos.x == x && c.pos.y == y) return TRUE;
    // Must come before the position changes, since the erasing flip is made at c.pos.
    Undraw();
    c.pos = POINT{x, y};
    // A caret that moves shows at once at its new place (typing never hides it) and blinks from there.
    if (c.hideCount == 0) {
        Draw();
        AddTimer(c.hwnd, TimerCaretBlink, GetCaretBlinkTime(), nullptr, true);
    }
    return TRUE;
}

BOOL WINAPI GetCaretPos(LPPOINT pt) {
    if (!pt) return FALSE;
    *pt = S().caret.pos;
    return TRUE;
}

BOOL WINAPI GetGUIThreadInfo(DWORD idThread, PGUITHREADINFO pgui) {
    // One thread runs the windows: 0 or its id.
    if (!pgui || pgui->cbSize != sizeof(GUITHREADINFO) || (idThread && idThread != GetCurrentThreadId())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Caret& c = S().caret;
    *pgui = GUITHREADINFO{};
    // The clearing above wiped the size the caller had filled in.
    pgui->cbSize = sizeof(GUITHREADINFO);
    pgui->hwndActive = GetActiveWindow();
    pgui->hwndFocus = GetFocus();
    pgui->hwndCapture = GetCapture();
    if (c.hwnd) {
        pgui->hwndCaret = c.hwnd;
        // Right and bottom are exclusive: a 2 by 16 caret at 10,20 gives 10,20,12,36.
        pgui->rcCaret = RECT{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
        // Tells that the caret is shown, in either phase of its blink.
        if (c.hideCount == 0) pgui->flags |= GUI_CARETBLINKING;
    }
    return TRUE;
}

// Without a module only the listed system ids work, and a string name gives null. With a module,
// numbers and strings alike are looked up in its resources.
HCURSOR WINAPI LoadCursorW(HINSTANCE inst, LPCWSTR name) {
    if (!name) return nullptr;
    if (IS_INTRESOURCE(name)) {
        const int id = int(reinterpret_cast<uintptr_t>(name));
        if (!inst) {
            static const int known[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642,
                                        32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};
            if (std::find(std::begin(known), std::end(known), id) == std::end(known)) return nullptr;
            return StandardCursor(id);
        }
    }
    if (!inst) return nullptr;
    // A cursor group resource of the module: loaded once per module and name, shared like the system's.
    const std::u16string key =
        QString::number(quintptr(inst), 16).toStdU16String() + u":" + Fold(FromW(name));
    auto& v = S().cursors;
    for (auto& c : v)
        if (!c->standardId && c->name == key) return reinterpret_cast<HCURSOR>(c.get());
    winuser::IconImage picture;
    POINT hot{0, 0};
    if (!winuser::ResourceIcon(inst, name, true, GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR),
                               picture, &hot))
        return nullptr;
    auto c = std::make_unique<Cursor>();
    // The name makes the cursor findable by later loads and also marks it as shared, which
    // DestroyCursor respects.
    c->name = key;
    c->hotspot = hot;
    c->image = QImage(picture.width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            c->image.setPixel(x, y, picture.argb[size_t(y) * size_t(picture.width) + size_t(x)]);
    HCURSOR h = reinterpret_cast<HCURSOR>(c.get());
    v.push_back(std::move(c));
    return h;
}

HCURSOR WINAPI CreateCursor(HINSTANCE, int hx, int hy, int w, int h, const void* andPlane, const void* xorPlane) {
    if (w <= 0 || h <= 0 || !andPlane || !xorPlane) return nullptr;
    auto c = std::make_unique<Cursor>();
    c->image = QImage(w, h, QImage::Format_ARGB32);
    // Plane rows are padded to 16 bits: a width of 20 takes 4 bytes a row.
    const int stride = ((w + 15) / 16) * 2;
    auto bit = [&](const void* plane, int x, int y) {
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 of the row, shifted right by
        // 5.
        return (static_cast<const uint8_t*>(plane)[y * stride + x / 8] >> (7 - x % 8)) & 1;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = bit(andPlane, x, y), b = bit(xorPlane, x, y);
            // AND 1 keeps the screen (transparent, or inverted with XOR 1: shown black).
            const QRgb px = a ? (b ? 0xFF000000 : 0x00000000) : (b ? 0xFFFFFFFF : 0xFF000000);
            c->image.setPixel(x, y, px);
        }
    c->hotspot = POINT{hx, hy};
    HCURSOR hc = reinterpret_cast<HCURSOR>(c.get());
    S().cursors.push_back(std::move(c));
    return hc;
}

BOOL WINAPI DestroyCursor(HCURSOR h) {
    auto& v = S().cursors;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (reinterpret_cast<HCURSOR>(it->get()) == h) {
            if ((*it)->standardId || !(*it)->name.empty()) return TRUE;  // shared cursors stay
            // Cleared before the erase frees the object, so the current cursor never names a
            // deleted one.
            if (S().currentCursor == h) S().currentCursor = nullptr;
            v.erase(it);
            return TRUE;
        }
    return FALSE;
}

HCURSOR WINAPI SetCursor(HCURSOR h) {
    auto& s = S();
    const HCURSOR old = s.currentCursor;
    // Setting the same cursor again does not reach the backend.
    if (old == h) return old;
    s.currentCursor = h;
    ApplyCursor();
    return old;
}

HCURSOR WINAPI GetCursor(void) { return S().currentCursor; }

int WINAPI ShowCursor(BOOL show) { return show ? ++S().cursorShowCount : --S().cursorShowCount; }

HICON WINAPI LoadIconW(HINSTANCE inst, LPCWSTR name) {
    // Standard icons are made once, at the system icon size, and shared.
    if (!name) return nullptr;
    static std::vector<std::pair<std::u16string, HICON>> cache;
    // Module keys start with the handle in hex digits, so the prefix "s:" of the standard icons
    // cannot clash with them.
    const std::u16string key =
        (inst ? QString::number(quintptr(inst), 16).toStdU16String() + u":" : u"s:") + Fold(FromW(name));
    for (auto& p : cache)
        if (p.first == key) return p.second;
    if (!inst && IS_INTRESOURCE(name)) {
        const int id = int(reinterpret_cast<uintptr_t>(name));
        if (id < 32512 || id > 32518) return nullptr;
    } else if (inst) {
        // A module's icon group resource at the system icon size.
        HICON icon = static_cast<HICON>(LoadImageW(inst, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
        if (icon) cache.emplace_back(key, icon);
        return icon;
    }
    const int size = GetSystemMetrics(SM_CXICON);
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // The message-box icons are the standard pictures; the application's and the rest a framed square.
    if (id >= 32513 && id <= 32516) {
        winuser::IconImage img;
        if (!winuser::SystemIcon(id, size, img)) return nullptr;
        HICON icon = winuser::IconFromImage(img);
        cache.emplace_back(key, icon);
        return icon;
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = size;
    // A negative height makes the rows run from the top down, so y * size + x below counts from
    // the top left corner.
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!color) return nullptr;
    auto* px = static_cast<uint32_t*>(bits);
    const uint32_t fill = 0xFF3070C0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // A frame two pixels wide: at size 32 it covers columns and rows 0, 1, 30 and 31.
            const bool edge = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
            px[y * size + x] = edge ? 0xFF202020 : fill;
        }
    // All mask bits 0 make every pixel opaque. Rows are padded to 16 bits, so size 32 needs 4 * 32
    // = 128 bytes.
    std::vector<BYTE> mask(size_t(((size + 15) / 16) * 2 * size), 0);
    HBITMAP maskBm = CreateBitmap(size, size, 1, 1, mask.data());
    ICONINFO ii{TRUE, DWORD(size / 2), DWORD(size / 2), maskBm, color};
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(color);
    DeleteObject(maskBm);
    cache.emplace_back(key, icon);
    return icon;
}

} // extern "C"
