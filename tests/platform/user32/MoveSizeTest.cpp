// The move and size loop: caption and border drags, keyboard moves, Escape, on queued input.
#include "Recorder.h"

using namespace user32_test;

namespace {

RECT RectOf(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
}

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b); }

// Moves the pointer through `steps` (screen points) one per idle turn of the loop, then releases.
void DragWhenIdle(testing_support::HeadlessApp& app, std::vector<POINT> steps) {
    // The idle callback outlives this function, so the counter sits on the heap and each copy of
    // the callback shares it. `steps` needs at least one point, because the release is placed at
    // the last one.
    auto i = std::make_shared<size_t>(0);
    app.OnIdle([steps, i] {
        // With two steps, turns 0 and 1 move the pointer and turn 2 releases the button there.
        if (*i < steps.size()) TwInputMouseMove(steps[*i].x, steps[*i].y);
        else if (*i == steps.size()) TwInputMouseButton(steps.back().x, steps.back().y, TW_BUTTON_LEFT, FALSE);
        // Counting on past the release makes it happen once; later turns find nothing to do, so
        // the script may stay installed after the drag.
        ++*i;
    });
}

} // namespace

// The whole window answers as caption, so a press anywhere in it starts the move loop. The press
// is 10,10 into the window, and that offset is what the drag keeps, apart from the snapping.
TEST_F(WindowTest, CaptionDragRunsTheMoveLoopInWindowsOrderAndKeepsWhatMovingChanged) {
    HWND w = TopLevel(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 300});
    rec.handlers[w] = [](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m == WM_NCHITTEST) return HTCAPTION;
        if (m == WM_MOVING) {
            // WM_MOVING carries the proposed rectangle by pointer, and editing it in place changes
            // where the window goes. The last step proposes left 170, and 170 / 50 * 50 gives 150.
            auto* r = reinterpret_cast<RECT*>(lp);
            const int snapped = r->left / 50 * 50;  // the program snaps to a grid
            OffsetRect(r, snapped - r->left, 0);
        }
        return std::nullopt;
    };
    app.PumpUntilIdle();
    // The script has to be in place before the press is pumped: the move loop runs inside that
    // pump and gets its later input from the idle turns alone.
    DragWhenIdle(app, {POINT{125, 120}, POINT{180, 150}});
    rec.Clear();
    TwInputMouseMove(110, 110);
    TwInputMouseButton(110, 110, TW_BUTTON_LEFT, TRUE);
    app.PumpUntilIdle();

    // Runs of the same message collapse to one entry, so the two WM_MOVING of the two steps count
    // once and the comparison is about order, not about how many pointer moves there were.
    std::vector<UINT> order;
    for (UINT m : rec.Messages(w))
        if (m == WM_SYSCOMMAND || m == WM_GETMINMAXINFO || m == WM_ENTERSIZEMOVE || m == WM_MOVING ||
            m == WM_CAPTURECHANGED || m == WM_EXITSIZEMOVE)
            if (order.empty() || order.back() != m) order.push_back(m);
    EXPECT_EQ(order, (std::vector<UINT>{WM_SYSCOMMAND, WM_GETMINMAXINFO, WM_ENTERSIZEMOVE, WM_MOVING,
                                        WM_CAPTURECHANGED, WM_EXITSIZEMOVE}));
    ASSERT_FALSE(rec.Of(WM_SYSCOMMAND).empty());
    EXPECT_EQ(rec.Of(WM_SYSCOMMAND)[0].wp, WPARAM(SC_MOVE | HTCAPTION));
    EXPECT_TRUE(Same(RectOf(w), RECT{150, 140, 350, 340}));  // +70,+40, x snapped down to 150
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(rec.Of(WM_NCLBUTTONUP).empty());  // the release belonged to the loop
}

TEST_F(WindowTest, ProgramStartedDragWithoutAPointFollowsThePointerFromWhereItWasPressed) {
    // A frameless window dragged by its own client area: a press, then WM_SYSCOMMAND 0xF012 (or SC_SIZE
    // with an edge) with no point, as such programs send it.
    HWND w = TopLevel(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 300});
    app.PumpUntilIdle();
    struct Case {
        WPARAM command;
        RECT expected;
    };
    // The cases run in order on one window, so the second starts where the first left it. Each
    // drags by 30,20: the move shifts 100,100 to 130,120, then the size takes the right edge from
    // 330 to 360 and the bottom from 320 to 340.
    for (const Case& c : {Case{SC_MOVE | HTCAPTION, RECT{130, 120, 330, 320}},
                          Case{SC_SIZE | WMSZ_BOTTOMRIGHT, RECT{130, 120, 360, 340}}}) {
        SCOPED_TRACE(c.command);
        const RECT before = RectOf(w);
        TwInputMouseMove(before.left + 50, before.top + 50);
        TwInputMouseButton(before.left + 50, before.top + 50, TW_BUTTON_LEFT, TRUE);
        // The press must be handled before the command is sent, so that the loop starts with the
        // button already down.
        app.PumpUntilIdle();
        DragWhenIdle(app, {POINT{before.left + 80, before.top + 70}});
        ReleaseCapture();
        // This returns only when the loop has ended, so the script that releases the button is
        // installed beforehand.
        SendMessageW(w, WM_SYSCOMMAND, c.command, 0);
        app.OnIdle(nullptr);
        const RECT got = RectOf(w);
        EXPECT_TRUE(Same(got, c.expected)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
}

// A quick drag: the pointer has moved on before the press is handled. The window still follows the
// pointer from where the button went down.
TEST_F(WindowTest, ACaptionDragCountsFromThePressThoughThePointerMovedOnBeforeItWasHandled) {
    HWND w = TopLevel(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 300});
    rec.handlers[w] = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_NCHITTEST) return HTCAPTION;
        return std::nullopt;
    };
    app.PumpUntilIdle();
    TwInputMouseMove(110, 110);
    TwInputMouseButton(110, 110, TW_BUTTON_LEFT, TRUE);
    // Queued behind the press but ahead of any pumping, so the pointer is already 100,60 away when
    // the press is handled.
    TwInputMouseMove(210, 170);
    // One pixel aside and back gives the running loop real movement while ending on the same
    // point. Counted from the press at 110,110 the window lands at 200,160; counted from the later
    // position it would hardly have moved.
    DragWhenIdle(app, {POINT{211, 170}, POINT{210, 170}});
    app.PumpUntilIdle();
    app.OnIdle(nullptr);
    const RECT got = RectOf(w);
    EXPECT_TRUE(Same(got, RECT{200, 160, 400, 360})) << got.left << "," << got.top;
}

TEST_F(WindowTest, BorderDragsSizeTheNamedEdgesWithinTheTrackLimits) {
    struct Case { int hit; POINT delta; RECT expected; };
    // Each delta is taken from a press at 200,200. At a limit the dragged edge stops and the
    // opposite one stays: the top would go to 300, but 400 - 150 holds it at 250; the right would
    // go to 800, but 100 + 500 holds it at 600.
    const Case cases[] = {
        {HTLEFT, {50, 0}, {150, 100, 400, 400}},
        {HTBOTTOMRIGHT, {20, 30}, {100, 100, 420, 430}},
        {HTTOP, {0, 200}, {100, 250, 400, 400}},  // stops at the minimum height 150
        {HTTOPLEFT, {-10, -10}, {90, 90, 400, 400}},
        {HTRIGHT, {400, 0}, {100, 100, 600, 400}},  // stops at the maximum width 500
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit);
        HWND w = TopLevel(WS_POPUP | WS_VISIBLE, RECT{100, 100, 400, 400});
        const int hit = c.hit;
        rec.handlers[w] = [hit](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
            // The hit code is the answer for every point, so a press in the middle of the window
            // drags the border under test.
            if (m == WM_NCHITTEST) return hit;
            if (m == WM_GETMINMAXINFO) {
                auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
                mmi->ptMinTrackSize = POINT{150, 150};
                mmi->ptMaxTrackSize = POINT{500, 500};
            }
            return std::nullopt;
        };
        app.PumpUntilIdle();
        const POINT from{200, 200};
        DragWhenIdle(app, {POINT{from.x + c.delta.x / 2, from.y + c.delta.y / 2}, POINT{from.x + c.delta.x, from.y + c.delta.y}});
        rec.Clear();
        TwInputMouseMove(from.x, from.y);
        TwInputMouseButton(from.x, from.y, TW_BUTTON_LEFT, TRUE);
        app.PumpUntilIdle();
        const RECT got = RectOf(w);
        EXPECT_TRUE(Same(got, c.expected)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
        ASSERT_FALSE(rec.Of(WM_SIZING).empty());
        // The WMSZ edge codes follow the same order as the border hit codes, so an offset converts
        // them: HTBOTTOMRIGHT is 17, and 17 - 10 + 1 gives WMSZ_BOTTOMRIGHT, 8.
        EXPECT_EQ(rec.Of(WM_SIZING)[0].wp, WPARAM(c.hit - HTLEFT + WMSZ_LEFT));
        app.OnIdle(nullptr);
        DestroyWindow(w);
    }
}

TEST_F(WindowTest, KeyboardMoveStepsWithArrowsAndEscapePutsTheWindowBack) {
    HWND w = TopLevel(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 300});
    app.PumpUntilIdle();
    // From a menu: no button held, the keys drive it.
    std::vector<UINT> keys{VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN};
    size_t i = 0;
    app.OnIdle([&] {
        if (i < keys.size()) TwInputKey(keys[i], TRUE, FALSE, nullptr, FALSE);
        ++i;
    });
    SendMessageW(w, WM_SYSCOMMAND, SC_MOVE, 0);
    // Each arrow press moves the window 8 pixels: two to the right and one down, then Enter
    // accepts the place.
    EXPECT_TRUE(Same(RectOf(w), RECT{116, 108, 316, 308}));
    EXPECT_EQ(rec.Of(WM_EXITSIZEMOVE).size(), 1u);

    // Sizing that the program starts itself after a press, abandoned with Escape.
    TwInputMouseMove(310, 200);
    TwInputMouseButton(310, 200, TW_BUTTON_LEFT, TRUE);
    app.PumpUntilIdle();
    std::vector<std::function<void()>> steps{[] { TwInputMouseMove(374, 200); },
                                             [] { TwInputKey(VK_ESCAPE, TRUE, FALSE, nullptr, FALSE); }};
    i = 0;
    bool sizedMeanwhile = false;
    app.OnIdle([&] {
        // Checked on the turn after the pointer move and before Escape goes out: 64 pixels to the
        // right take the edge from 316 to 380. Without this look, a loop that never sized would
        // pass as one that was undone.
        if (i == 1) sizedMeanwhile = RectOf(w).right == 380;
        if (i < steps.size()) steps[i]();
        ++i;
    });
    ReleaseCapture();
    SendMessageW(w, WM_SYSCOMMAND, SC_SIZE | WMSZ_RIGHT, MAKELPARAM(310, 200));
    EXPECT_TRUE(sizedMeanwhile);
    EXPECT_TRUE(Same(RectOf(w), RECT{116, 108, 316, 308}));
    // The recorder is not cleared between the two loops, so this counts the keyboard move as well.
    EXPECT_EQ(rec.Of(WM_EXITSIZEMOVE).size(), 2u);
    EXPECT_EQ(GetCapture(), nullptr);
}
