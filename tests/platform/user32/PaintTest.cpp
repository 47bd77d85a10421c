// Painting: update regions, DCs given by other windows, GetDC at any time, regions, the screenshot.
#include "Recorder.h"
#include "win/user32/Backend.h"

#include <QDir>
#include <QFile>

using namespace user32_test;

namespace {

// Each call makes its own brush, which can be deleted at once because FillRect never selects it
// into the DC. The right and bottom edges of r are left out, as in every RECT fill.
void Fill(HDC hdc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(hdc, &r, b);
    DeleteObject(b);
}

// A handler body for a recorder entry: nullopt for every message but WM_PAINT. BeginPaint
// validates the update region; without that pair WM_PAINT would be generated again and again and
// the queue would never run idle.
std::optional<LRESULT> PaintSolid(HWND h, UINT m, COLORREF c) {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    Fill(hdc, r, c);
    EndPaint(h, &ps);
    return 0;
}

} // namespace

TEST_F(WindowTest, EraseAndPrintWithAForeignDCPaintIntoThatDCAtItsOrigin) {
    HWND w = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 40, 30});
    app.PumpUntilIdle();
    const QRgb before = app.Pixel(w, 5, 5);
    HDC mem = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    // The negative height makes the bitmap top-down, and 32-bit rows need no padding, so pixel
    // (x,y) is simply px[y * 60 + x].
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 60, -50, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::fill_n(static_cast<uint32_t*>(bits), 60 * 50, 0x00112233u);
    SelectObject(mem, bm);
    OffsetWindowOrgEx(mem, -10, -5, nullptr);  // the window's (0,0) lands at (10,5)
    // Changed only after the window has painted itself, so this green can come from nothing but
    // the erase below. RGB(0, 200, 0) reads 0x00C800 in the bitmap.
    TwSetSysColor(COLOR_WINDOW, RGB(0, 200, 0));
    EXPECT_EQ(SendMessageW(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), 0), 1);
    const auto* px = static_cast<const uint32_t*>(bits);
    // The 40x30 window shifted by (10,5) covers columns 10..49 and rows 5..34. The first two
    // checks are its opposite corners; the next two lie one row above and one column to the right,
    // where the filler colour must survive.
    EXPECT_EQ(px[5 * 60 + 10] & 0xFFFFFF, 0x00C800u);
    EXPECT_EQ(px[34 * 60 + 49] & 0xFFFFFF, 0x00C800u);
    EXPECT_EQ(px[4 * 60 + 10] & 0xFFFFFF, 0x112233u);
    EXPECT_EQ(px[5 * 60 + 50] & 0xFFFFFF, 0x112233u);
    // WM_PAINT with a DC leaves the window's own pixels alone.
    InvalidateRect(w, nullptr, TRUE);
    SendMessageW(w, WM_PAINT, reinterpret_cast<WPARAM>(mem), 0);
    EXPECT_EQ(app.Pixel(w, 5, 5), before);
    RECT upd;
    // Painting into a DC given by the caller does not validate the window: its own image is still
    // stale, so the update region must remain.
    EXPECT_TRUE(GetUpdateRect(w, &upd, FALSE));
    // The DC goes first, since a bitmap still selected into a DC cannot be deleted.
    DeleteDC(mem);
    DeleteObject(bm);
}

TEST_F(WindowTest, InvalidationPaintsParentFirstThenChildrenAndValidateRemoves) {
    HWND top = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
    HWND child = Child(top, RECT{10, 10, 60, 60});
    app.PumpUntilIdle();
    rec.Clear();
    // Without WS_CLIPCHILDREN, invalidating the whole parent invalidates the child area too, so
    // both windows owe a paint.
    InvalidateRect(top, nullptr, FALSE);
    app.PumpUntilIdle();
    std::vector<HWND> painted;
    for (const Seen& s : rec.Of(WM_PAINT)) painted.push_back(s.hwnd);
    EXPECT_EQ(painted, (std::vector<HWND>{top, child}));
    // WS_CLIPCHILDREN keeps children out of the parent's invalidation.
    SetWindowLongPtrW(top, GWL_STYLE, GetWindowLongPtrW(top, GWL_STYLE) | WS_CLIPCHILDREN);
    rec.Clear();
    InvalidateRect(top, nullptr, FALSE);
    app.PumpUntilIdle();
    EXPECT_EQ(rec.Of(WM_PAINT).size(), 1u);
    InvalidateRect(top, nullptr, FALSE);
    // Validated before the queue is pumped: WM_PAINT is made from the update region when the queue
    // runs idle, so an emptied region yields none.
    ValidateRect(top, nullptr);
    rec.Clear();
    app.PumpUntilIdle();
    EXPECT_TRUE(rec.Of(WM_PAINT).empty());
}

namespace {
// Keeps the presented rectangles in call order in place of showing them.
struct PresentSpy : NullBackend {
    std::vector<std::pair<HWND, RECT>> presents;
    void Present(HWND h, const RECT& r) override { presents.emplace_back(h, r); }
};
} // namespace

TEST_F(WindowTest, DrawingThroughGetDCOutsidePaintReachesTheScreenImage) {
    HWND top = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
    HWND child = Child(top, RECT{20, 30, 120, 130});
    app.PumpUntilIdle();
    twuser::Backend* qt = twuser::CurrentBackend();
    PresentSpy spy;
    twuser::SetBackend(&spy);
    HDC hdc = GetDC(child);
    Fill(hdc, RECT{0, 0, 10, 10}, RGB(255, 0, 0));
    ReleaseDC(child, hdc);
    MSG m;
    PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);  // idle: what was drawn is presented
    ASSERT_FALSE(spy.presents.empty());
    // A child has no surface of its own on the desktop, so its drawing is presented through the
    // top-level window, in that window's coordinates: child x 0..10 becomes 20..30. A larger
    // rectangle is accepted.
    EXPECT_EQ(spy.presents.back().first, top);
    const RECT d = spy.presents.back().second;
    EXPECT_LE(d.left, 20);
    EXPECT_GE(d.right, 30);
    twuser::SetBackend(qt);
    EXPECT_EQ(app.Pixel(child, 0, 0), 0xFF0000u);
    // The fill ends before column and row 10, so (29,39) is the last red pixel on the diagonal and
    // (30,40) is already outside.
    EXPECT_EQ(app.Pixel(top, 20 + 9, 30 + 9), 0xFF0000u);
    EXPECT_NE(app.Pixel(top, 20 + 10, 30 + 10), 0xFF0000u);
}

// A clip that lies beside the window, off what the window shows, lets nothing through: not even the
// gap between the two.
TEST_F(WindowTest, AClipBesideTheWindowDrawsNothing) {
    HWND top = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
    HWND child = Child(top, RECT{20, 30, 120, 130});
    app.PumpUntilIdle();
    HDC hdc = GetDC(child);
    // The child is 100 wide, so a clip from 105 to 110 misses it by five columns, though it still
    // lies over the parent.
    EXPECT_EQ(IntersectClipRect(hdc, 105, 0, 110, 100), NULLREGION);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(hdc, pen);
    MoveToEx(hdc, 0, 50, nullptr);
    LineTo(hdc, 200, 50);
    SelectObject(hdc, old);
    DeleteObject(pen);
    ReleaseDC(child, hdc);
    int Red = 0;
    // The line at child y 50 is row 80 of the parent. The whole row is scanned, so a leak into the
    // child, the gap or the clip itself would be counted.
    for (int x = 0; x < 200; ++x) Red += app.Pixel(top, x, 30 + 50) == 0xFF0000u;
    EXPECT_EQ(Red, 0);
}

TEST_F(WindowTest, WindowRegionClipsTheWindowDCAndLayeredWindowsKeepAlpha) {
    HWND w = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, WS_EX_LAYERED);
    app.PumpUntilIdle();
    // The system owns the region after this call, so it is not deleted here. FALSE asks for no
    // redraw, leaving the pixels outside as first painted.
    EXPECT_EQ(SetWindowRgn(w, CreateRectRgn(10, 10, 50, 50), FALSE), 1);
    HDC hdc = GetWindowDC(w);
    Fill(hdc, RECT{0, 0, 100, 100}, RGB(0, 0, 255));
    ReleaseDC(w, hdc);
    EXPECT_EQ(app.Pixel(w, 20, 20), 0x0000FFu);
    EXPECT_NE(app.Pixel(w, 5, 5), 0x0000FFu);
    EXPECT_NE(app.Pixel(w, 60, 60), 0x0000FFu);
    // Hit testing follows the region too.
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);
    EXPECT_EQ(WindowFromPoint(POINT{20, 20}), w);
    EXPECT_TRUE(SetLayeredWindowAttributes(w, 0, 40, LWA_ALPHA));
    BYTE alpha = 0;
    DWORD flags = 0;
    EXPECT_TRUE(GetLayeredWindowAttributes(w, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 40);
    EXPECT_EQ(flags, DWORD(LWA_ALPHA));
}

TEST_F(WindowTest, ScrollWindowExMovesPixelsAndInvalidatesTheUncoveredStrip) {
    HWND w = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    app.PumpUntilIdle();
    HDC hdc = GetDC(w);
    Fill(hdc, RECT{0, 0, 100, 100}, RGB(255, 255, 255));
    Fill(hdc, RECT{0, 50, 100, 60}, RGB(255, 0, 0));
    ReleaseDC(w, hdc);
    RECT upd;
    // Up by 20, the red band from rows 50..59 lands on 30..39 and row 55 receives the white of row
    // 75. Rows 80..99 have no source and come back in upd.
    ScrollWindowEx(w, 0, -20, nullptr, nullptr, nullptr, &upd, SW_INVALIDATE);
    EXPECT_EQ(app.Pixel(w, 5, 30), 0xFF0000u);
    EXPECT_EQ(app.Pixel(w, 5, 55), 0xFFFFFFu);
    EXPECT_EQ(upd.top, 80);
    EXPECT_EQ(upd.bottom, 100);
    RECT pending;
    ASSERT_TRUE(GetUpdateRect(w, &pending, FALSE));
    EXPECT_EQ(pending.top, 80);
}

// Every pixel holds its own position. A move in any direction, where the rows and spans overlap
// their sources, lands each moved pixel where it belongs, from and into the clip only; a child window splits
// the rows into two spans and keeps its own pixels.
TEST_F(WindowTest, ScrollWindowExMovesOverlappingPixelsInEveryDirection) {
    const struct {
        int dx, dy;
    } Moves[] = {{0, 7}, {0, -7}, {5, 0}, {-5, 0}, {3, 4}, {-3, -4}, {4, -2}, {-4, 2}};
    // The scroll area and clip differ on each side, and the child stands across the full height,
    // so each boundary is tested separately.
    const RECT scroll{5, 5, 55, 45}, clip{8, 6, 50, 44}, child{20, 0, 26, 50};
    const auto in = [](const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    const auto mark = [](int x, int y) { return QRgb(x << 16 | y << 8 | 7); };
    for (const auto& m : Moves) {
        HWND w = TopLevel(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 60, 50});
        Child(w, child);
        app.PumpUntilIdle();
        HDC hdc = GetDC(w);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 60; ++x) SetPixelV(hdc, x, y, RGB(x, y, 7));
        ReleaseDC(w, hdc);
        // With no flags nothing is invalidated and the child does not move, so vacated pixels keep
        // their old marks.
        ScrollWindowEx(w, m.dx, m.dy, &scroll, &clip, nullptr, nullptr, 0);
        int wrong = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 60; ++x) {
                if (in(child, x, y)) continue;
                const int sx = x - m.dx, sy = y - m.dy;
                // A pixel changes only if it lies in the clip and its source lies in both the
                // scroll area and the clip, clear of the child. For the move {5,0}, x 13 takes the
                // mark of x 8, but x 10 keeps its own because source x 5 is outside the clip.
                const bool moved =
                    in(clip, x, y) && in(scroll, sx, sy) && in(clip, sx, sy) && !in(child, sx, sy);
                // The count grows on mismatches only, and just the first three per move are
                // reported by position.
                if (app.Pixel(w, x, y) != (moved ? mark(sx, sy) : mark(x, y)) && ++wrong <= 3)
                    ADD_FAILURE() << "move " << m.dx << "," << m.dy << " at " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0) << "move " << m.dx << "," << m.dy;
        DestroyWindow(w);
    }
}

TEST_F(WindowTest, ScreenshotOfPaintedChildWindowsMatchesTheExpectedImage) {
    HWND top = TopLevel(WS_POPUP | WS_VISIBLE | WS_BORDER, RECT{0, 0, 160, 120});
    HWND red = Child(top, RECT{10, 10, 70, 60}, WS_CHILD | WS_VISIBLE | WS_BORDER, 1);
    HWND blue = Child(top, RECT{50, 40, 140, 100}, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 2);
    HWND edged = CreateWindowExW(WS_EX_CLIENTEDGE, u"TwTestWindow", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 70, 40,
                                 40, top, nullptr, nullptr, nullptr);
    // Set before the pump, so the first WM_PAINT of each child already finds its handler.
    rec.handlers[red] = [](HWND h, UINT m, WPARAM, LPARAM) { return PaintSolid(h, m, RGB(220, 40, 40)); };
    rec.handlers[blue] = [](HWND h, UINT m, WPARAM, LPARAM) { return PaintSolid(h, m, RGB(40, 60, 220)); };
    rec.handlers[edged] = [](HWND h, UINT m, WPARAM, LPARAM) { return PaintSolid(h, m, RGB(250, 250, 120)); };
    app.PumpUntilIdle();
    const QString path = app.SaveScreenshot(top, QStringLiteral("user32-children.png"));
    // Both images are brought to one format, because QImage comparison also depends on the format.
    const QImage actual = app.Grab(top).convertToFormat(QImage::Format_RGB32);
    const QString expectedPath = QStringLiteral(TW_USER32_TEST_DIR "/expected/children.png");
    // A non-empty variable rewrites the expected image from this run, and the comparison below
    // then reads that file back.
    if (!qEnvironmentVariableIsEmpty("TW_UPDATE_EXPECTED")) {
        QDir().mkpath(QStringLiteral(TW_USER32_TEST_DIR "/expected"));
        ASSERT_TRUE(actual.save(expectedPath, "PNG"));
    }
    const QImage expected = QImage(expectedPath).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "missing " << expectedPath.toStdString();
    EXPECT_EQ(actual, expected) << "see " << path.toStdString();
    // The later sibling with WS_CLIPSIBLINGS stays under the earlier one where they overlap.
    EXPECT_EQ(app.Pixel(top, 60, 50), QRgb(0xDC2828));
}
