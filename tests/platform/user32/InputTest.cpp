// Input: hit testing, capture, activation, keys, Qt events, drops.
#include "Recorder.h"
#include "qt/QtBackend.h"
#include "win/kernel32/modules.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

using namespace user32_test;

TEST_F(WindowTest, CustomHitCodesReachSetCursorAndNonClientMessagesUnchanged) {
    HWND w = TopLevel(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 300});
    rec.handlers[w] = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_NCHITTEST) return 2001;
        return std::nullopt;
    };
    app.PumpUntilIdle();
    rec.Clear();
    app.Click(w, POINT{20, 20});
    ASSERT_FALSE(rec.Of(WM_SETCURSOR).empty());
    EXPECT_EQ(LOWORD(rec.Of(WM_SETCURSOR).back().lp), 2001);
    ASSERT_EQ(rec.Of(WM_NCLBUTTONDOWN).size(), 1u);
    EXPECT_EQ(rec.Of(WM_NCLBUTTONDOWN)[0].wp, 2001u);
    EXPECT_EQ(rec.Of(WM_NCLBUTTONUP)[0].wp, 2001u);
    EXPECT_EQ(rec.Of(WM_NCLBUTTONDOWN)[0].lp, MAKELPARAM(120, 120));
    EXPECT_TRUE(rec.Of(WM_LBUTTONDOWN).empty());
}

TEST_F(WindowTest, MouseGoesToTheDeepestChildOrToTheCapture) {
    HWND top = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
    HWND a = Child(top, RECT{10, 10, 110, 110});
    HWND disabled = Child(top, RECT{150, 10, 250, 110}, WS_CHILD | WS_VISIBLE | WS_DISABLED, 2);
    app.PumpUntilIdle();
    rec.Clear();
    app.Click(top, POINT{20, 30});
    ASSERT_EQ(rec.Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(rec.Of(WM_LBUTTONDOWN)[0].hwnd, a);
    EXPECT_EQ(rec.Of(WM_LBUTTONDOWN)[0].lp, MAKELPARAM(10, 20));
    EXPECT_EQ(rec.Of(WM_LBUTTONDOWN)[0].wp, WPARAM(MK_LBUTTON));
    rec.Clear();
    app.Click(top, POINT{160, 20});  // a disabled child lets its parent have the click
    EXPECT_EQ(rec.Of(WM_LBUTTONDOWN).at(0).hwnd, top);
    (void)disabled;
    SetCapture(a);
    rec.Clear();
    app.Click(top, POINT{200, 200});
    ASSERT_EQ(rec.Of(WM_LBUTTONUP).size(), 1u);
    EXPECT_EQ(rec.Of(WM_LBUTTONUP)[0].hwnd, a);
    EXPECT_EQ(rec.Of(WM_LBUTTONUP)[0].lp, MAKELPARAM(190, 190));
    ReleaseCapture();
    EXPECT_EQ(rec.Of(WM_CAPTURECHANGED).size(), 1u);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowTest, ATransparentHitPassesToTheWindowBelow) {
    HWND top = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
    HWND glass = Child(top, RECT{0, 0, 100, 100});
    rec.handlers[glass] = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_NCHITTEST) return HTTRANSPARENT;
        return std::nullopt;
    };
    app.PumpUntilIdle();
    rec.Clear();
    app.Click(top, POINT{50, 50});
    EXPECT_EQ(rec.Of(WM_LBUTTONDOWN).at(0).hwnd, top);
}

TEST_F(WindowTest, DoubleClicksOnlyForClassesThatAskAndWithinTimeAndDistance) {
    HWND top = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
    HWND dbl = Child(top, RECT{0, 0, 100, 100}, WS_CHILD | WS_VISIBLE, 1, u"TwTestDblClk");
    HWND plain = Child(top, RECT{150, 0, 250, 100}, WS_CHILD | WS_VISIBLE, 2);
    app.PumpUntilIdle();
    rec.Clear();
    app.DoubleClick(top, POINT{10, 10});
    app.DoubleClick(top, POINT{160, 10});
    EXPECT_EQ(rec.Of(WM_LBUTTONDBLCLK).size(), 1u);
    EXPECT_EQ(rec.Of(WM_LBUTTONDBLCLK).at(0).hwnd, dbl);
    EXPECT_EQ(rec.Of(WM_LBUTTONDOWN).size(), 3u);
    // The double-click time is the longest pause that still makes a double click.
    TwAdvanceClock(GetDoubleClickTime() + 1);
    rec.Clear();
    app.Click(top, POINT{10, 10});
    TwAdvanceClock(GetDoubleClickTime());
    app.Click(top, POINT{10, 10});
    EXPECT_EQ(rec.Of(WM_LBUTTONDBLCLK).size(), 1u);
    TwAdvanceClock(GetDoubleClickTime() + 1);
    rec.Clear();
    app.Click(top, POINT{10, 10});
    TwAdvanceClock(GetDoubleClickTime() + 1);
    app.Click(top, POINT{10, 10});
    EXPECT_TRUE(rec.Of(WM_LBUTTONDBLCLK).empty());
    (void)plain;
}

TEST_F(WindowTest, MouseActivateNoActivateKeepsTheWindowInactive) {
    HWND main = TopLevel();
    HWND popup = TopLevel(WS_POPUP | WS_VISIBLE, RECT{600, 100, 700, 200});
    SetActiveWindow(main);
    rec.handlers[popup] = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
        return std::nullopt;
    };
    app.PumpUntilIdle();
    rec.Clear();
    app.Click(popup, POINT{10, 10});
    EXPECT_EQ(rec.Of(WM_MOUSEACTIVATE).size(), 1u);
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(rec.Of(WM_LBUTTONDOWN).size(), 1u);
    rec.handlers.erase(popup);
    app.Click(popup, POINT{10, 10});
    EXPECT_EQ(GetActiveWindow(), popup);
}

TEST_F(WindowTest, ClickInAChildOfTheActiveWindowAsksItsParentsButActivatesNothing) {
    HWND top = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
    HWND child = Child(top, RECT{10, 10, 110, 110});
    LRESULT answer = 0;  // the parent's: 0 lets DefWindowProc decide
    rec.handlers[top] = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MOUSEACTIVATE && answer) return answer;
        return std::nullopt;
    };
    SetActiveWindow(top);
    app.PumpUntilIdle();
    rec.Clear();
    app.Click(top, POINT{20, 20});
    ASSERT_EQ(rec.Of(WM_MOUSEACTIVATE).size(), 2u);  // the child, passing it on to its parent
    EXPECT_EQ(rec.Of(WM_MOUSEACTIVATE)[0].hwnd, child);
    EXPECT_EQ(rec.Of(WM_MOUSEACTIVATE)[1].hwnd, top);
    EXPECT_EQ(rec.Of(WM_MOUSEACTIVATE)[1].wp, reinterpret_cast<WPARAM>(top));
    EXPECT_EQ(rec.Of(WM_MOUSEACTIVATE)[1].lp, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_TRUE(rec.Of(WM_NCACTIVATE).empty());
    EXPECT_TRUE(rec.Of(WM_ACTIVATE).empty());
    EXPECT_EQ(rec.Of(WM_LBUTTONDOWN).size(), 1u);
    // The active window itself is not asked.
    rec.Clear();
    app.Click(top, POINT{200, 200});
    EXPECT_TRUE(rec.Of(WM_MOUSEACTIVATE).empty());
    EXPECT_EQ(rec.Of(WM_LBUTTONDOWN).size(), 1u);
    // A parent may eat the click.
    answer = MA_NOACTIVATEANDEAT;
    rec.Clear();
    app.Click(top, POINT{20, 20});
    EXPECT_EQ(rec.Of(WM_MOUSEACTIVATE).size(), 2u);
    EXPECT_TRUE(rec.Of(WM_LBUTTONDOWN).empty());
    EXPECT_EQ(GetActiveWindow(), top);
}

TEST_F(WindowTest, ActivationSequenceAndActivateAppOnlyForTopLevelWindows) {
    HWND a = TopLevel();
    HWND child = Child(a, RECT{0, 0, 50, 50});
    HWND b = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{600, 100, 900, 400});
    ASSERT_EQ(GetActiveWindow(), b);
    EXPECT_TRUE(rec.Of(WM_ACTIVATEAPP).size() >= 1u);
    for (const Seen& s : rec.Of(WM_ACTIVATEAPP)) EXPECT_NE(s.hwnd, child);
    rec.Clear();
    SetActiveWindow(a);
    std::vector<std::pair<HWND, UINT>> got;
    for (const Seen& s : rec.seen)
        if (s.msg == WM_NCACTIVATE || s.msg == WM_ACTIVATE || s.msg == WM_SETFOCUS || s.msg == WM_KILLFOCUS ||
            s.msg == WM_ACTIVATEAPP)
            got.emplace_back(s.hwnd, s.msg);
    EXPECT_EQ(got, (std::vector<std::pair<HWND, UINT>>{{b, WM_NCACTIVATE}, {b, WM_ACTIVATE}, {a, WM_NCACTIVATE},
                                                       {a, WM_ACTIVATE}, {b, WM_KILLFOCUS}, {a, WM_SETFOCUS}}));
    // Focus into a child of the other window activates that window first.
    rec.Clear();
    SetFocus(child);
    EXPECT_EQ(GetFocus(), child);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(rec.Of(WM_KILLFOCUS).at(0).hwnd, a);
    EXPECT_EQ(rec.Of(WM_SETFOCUS).at(0).wp, reinterpret_cast<WPARAM>(a));
}

TEST_F(WindowTest, KeysCarryWindowsLParamAndTranslateToCharacters) {
    HWND w = TopLevel();
    app.PumpUntilIdle();
    rec.Clear();
    app.KeyDown(VK_SHIFT);
    app.Tap('A');
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    app.KeyUp(VK_SHIFT);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    auto downs = rec.Of(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[1].wp, WPARAM('A'));
    EXPECT_EQ(DWORD(downs[1].lp), DWORD(1 | (0x1E << 16)));
    EXPECT_EQ(DWORD(rec.Of(WM_KEYUP).at(0).lp), DWORD(1 | (0x1E << 16) | (1u << 30) | (1u << 31)));
    ASSERT_EQ(rec.Of(WM_CHAR).size(), 1u);
    EXPECT_EQ(rec.Of(WM_CHAR)[0].wp, WPARAM('A'));
    EXPECT_EQ(rec.Of(WM_CHAR)[0].hwnd, w);
}

// A modifier's state the presentation learns late (from the next key it sees after the focus came
// back) holds from that key on: keys still queued before it were made without it.
TEST_F(WindowTest, ModifiersLearnedFromTheDesktopApplyInTheOrderOfTheInput) {
    HWND w = TopLevel();
    std::vector<std::pair<WPARAM, bool>> shiftAt;  // each key down, and whether Shift was held for it
    rec.handlers[w] = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KEYDOWN) shiftAt.emplace_back(wp, GetKeyState(VK_SHIFT) < 0);
        return std::nullopt;
    };
    app.PumpUntilIdle();
    TwInputKey(VK_TAB, TRUE, FALSE, nullptr, FALSE);
    TwInputKey(VK_TAB, FALSE, FALSE, nullptr, FALSE);
    TwSyncModifiers(TRUE, FALSE, FALSE);
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);  // the keyboard has it now
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);       // the program's input, not yet
    TwInputKey('F', TRUE, FALSE, u"F", FALSE);
    TwInputKey('F', FALSE, FALSE, nullptr, FALSE);
    app.PumpUntilIdle();
    EXPECT_EQ(shiftAt, (std::vector<std::pair<WPARAM, bool>>{{VK_TAB, false}, {'F', true}}));
    EXPECT_LT(GetKeyState(VK_LSHIFT), 0);
    TwSyncModifiers(FALSE, FALSE, FALSE);  // nothing queued: at once
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_LSHIFT), 0);
    TwSyncModifiers(FALSE, TRUE, TRUE);  // Ctrl and Alt move their left keys as well
    EXPECT_LT(GetKeyState(VK_LCONTROL), 0);
    EXPECT_LT(GetKeyState(VK_LMENU), 0);
    EXPECT_GE(GetKeyState(VK_RCONTROL), 0);
    EXPECT_GE(GetKeyState(VK_RMENU), 0);
    TwSyncModifiers(FALSE, FALSE, FALSE);
    EXPECT_GE(GetKeyState(VK_LCONTROL), 0);
    EXPECT_GE(GetKeyState(VK_LMENU), 0);
}

// Virtual keys and scan codes map both ways; a scan code of no key maps to none.
TEST(MapVirtualKey, KeysAndScanCodesMapBothWays) {
    for (const auto& [vk, scan] : {std::pair<UINT, UINT>{VK_ESCAPE, 0x01}, {'A', 0x1E}, {VK_F12, 0x58}, {VK_MENU, 0x38}}) {
        EXPECT_EQ(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC), scan) << vk;
        EXPECT_EQ(MapVirtualKeyW(scan, MAPVK_VSC_TO_VK), vk) << scan;
    }
    EXPECT_EQ(MapVirtualKeyW(0x7F, MAPVK_VSC_TO_VK), 0u);
    // The keypad's digits share their scan codes with the keys beside them (Insert, Page Up).
    EXPECT_EQ(MapVirtualKeyW(VK_NUMPAD0, MAPVK_VK_TO_VSC), 0x52u);
    EXPECT_EQ(MapVirtualKeyW(VK_NUMPAD9, MAPVK_VK_TO_VSC), 0x49u);
    EXPECT_EQ(MapVirtualKeyW('A', MAPVK_VK_TO_CHAR), UINT('A'));
    EXPECT_EQ(MapVirtualKeyW(VK_OEM_2, MAPVK_VK_TO_CHAR), UINT('/'));
}

// GetCursorPos says where the presentation last saw the pointer, from the moment it is told (input
// still queued or not); a key leaves it where it was.
TEST_F(WindowTest, TheCursorIsWhereThePointerWasLastSeen) {
    TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
    app.PumpUntilIdle();
    TwInputMouseMove(40, 50);
    TwInputKey('A', TRUE, FALSE, nullptr, FALSE);
    TwInputKey('A', FALSE, FALSE, nullptr, FALSE);
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 50);
    TwInputMouseButton(60, 70, TW_BUTTON_LEFT, TRUE);
    TwInputMouseButton(60, 70, TW_BUTTON_LEFT, FALSE);
    app.PumpUntilIdle();
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 60);
    EXPECT_EQ(p.y, 70);
}

// A key pressed again while it is down is a repeat (bit 30 of its data), whether or not the desktop says
// so; a press the desktop calls a repeat is one as well (the first press went elsewhere).
TEST_F(WindowTest, AKeyPressedWhileDownIsARepeat) {
    TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
    app.PumpUntilIdle();
    rec.Clear();
    TwInputKey('A', TRUE, FALSE, nullptr, FALSE);
    TwInputKey('A', TRUE, FALSE, nullptr, FALSE);
    TwInputKey('A', FALSE, FALSE, nullptr, FALSE);
    TwInputKey('B', TRUE, FALSE, nullptr, TRUE);
    TwInputKey('B', FALSE, FALSE, nullptr, FALSE);
    app.PumpUntilIdle();
    std::vector<bool> repeats;
    for (const Seen& s : rec.Of(WM_KEYDOWN)) repeats.push_back(s.lp & (1 << 30));
    EXPECT_EQ(repeats, (std::vector<bool>{false, true, true}));
}

// A look at the input that leaves it queued (PM_NOREMOVE) sees the modifier learned late only once the
// input before it was taken, also where the look passes over that input for a later message.
TEST_F(WindowTest, ALookAtTheInputSeesALateModifierOnlyAfterTheInputBeforeIt) {
    HWND w = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
    app.PumpUntilIdle();
    TwInputKey(VK_TAB, TRUE, FALSE, nullptr, FALSE);
    TwSyncModifiers(TRUE, FALSE, FALSE);
    TwInputMouseButton(20, 20, TW_BUTTON_LEFT, TRUE);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
    EXPECT_EQ(m.message, UINT(WM_LBUTTONDOWN));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "the Tab before it is still queued";
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.wParam, WPARAM(VK_TAB));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    ASSERT_TRUE(PeekMessageW(&m, w, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
    EXPECT_LT(GetKeyState(VK_SHIFT), 0) << "the Tab is taken: the press is made with Shift held";
    EXPECT_NE(m.wParam & MK_SHIFT, 0u);
    TwInputMouseButton(20, 20, TW_BUTTON_LEFT, FALSE);
    TwSyncModifiers(FALSE, FALSE, FALSE);
    app.PumpUntilIdle();
}

// A release the program never heard (a press on the desktop closed its menu, which let go of the
// pointer first) is told with the next key: the button goes up from that key on, and only the buttons
// the desktop says are up.
TEST_F(WindowTest, ButtonsTheDesktopSaysAreUpGoUpInTheOrderOfTheInput) {
    HWND w = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
    std::vector<std::pair<WPARAM, bool>> leftAt;  // each key down, and whether the left button was held
    rec.handlers[w] = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KEYDOWN) leftAt.emplace_back(wp, GetKeyState(VK_LBUTTON) < 0);
        return std::nullopt;
    };
    app.PumpUntilIdle();
    TwInputMouseButton(20, 20, TW_BUTTON_LEFT, TRUE);
    TwInputMouseButton(20, 20, TW_BUTTON_RIGHT, TRUE);
    app.PumpUntilIdle();
    ASSERT_LT(GetKeyState(VK_LBUTTON), 0);
    TwInputKey(VK_TAB, TRUE, FALSE, nullptr, FALSE);
    TwInputKey(VK_TAB, FALSE, FALSE, nullptr, FALSE);
    TwSyncButtons(FALSE, TRUE, TRUE);  // the left button is up, the right one held, the middle one too
    EXPECT_GE(GetAsyncKeyState(VK_LBUTTON), 0);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);  // the Tab queued before was made with it held
    TwInputKey('F', TRUE, FALSE, u"f", FALSE);
    TwInputKey('F', FALSE, FALSE, nullptr, FALSE);
    app.PumpUntilIdle();
    EXPECT_EQ(leftAt, (std::vector<std::pair<WPARAM, bool>>{{VK_TAB, true}, {'F', false}}));
    EXPECT_LT(GetKeyState(VK_RBUTTON), 0);
    EXPECT_GE(GetAsyncKeyState(VK_MBUTTON), 0);  // pressed elsewhere: not the program's press
    EXPECT_GE(GetKeyState(VK_MBUTTON), 0);
    TwInputMouseButton(20, 20, TW_BUTTON_MIDDLE, TRUE);
    app.PumpUntilIdle();
    TwSyncButtons(FALSE, TRUE, FALSE);  // each button by its own word: the middle one up, the right one held
    EXPECT_GE(GetKeyState(VK_MBUTTON), 0);
    EXPECT_LT(GetKeyState(VK_RBUTTON), 0);
    TwSyncButtons(FALSE, FALSE, FALSE);  // nothing queued: at once
    EXPECT_GE(GetKeyState(VK_RBUTTON), 0);
    EXPECT_GE(GetAsyncKeyState(VK_RBUTTON), 0);
}

// The Qt side: a key on X says which mouse buttons are held (its native state: the X server's button
// bits), each button by its own bit; off X that state says nothing, and every button stays as it was.
TEST_F(WindowTest, AKeyOnXSaysWhichMouseButtonsAreHeld) {
    HWND w = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300});
    app.PumpUntilIdle();
    QWindow* qw = twqt::WindowOf(w);
    ASSERT_NE(qw, nullptr);
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    // The button held, and its bit in X's state: X's second button is the middle one, its third the right.
    for (const auto& [held, bit] : {std::pair<UINT, quint32>{VK_LBUTTON, 1u << 8}, {VK_RBUTTON, 1u << 10}, {VK_MBUTTON, 1u << 9}}) {
        SCOPED_TRACE(held);
        for (const int b : {TW_BUTTON_LEFT, TW_BUTTON_RIGHT, TW_BUTTON_MIDDLE}) TwInputMouseButton(150, 150, b, TRUE);
        app.PumpUntilIdle();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, 23, 0, bit);
        QCoreApplication::sendEvent(qw, &key);
        app.PumpUntilIdle();
        for (const UINT vk : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON}) EXPECT_EQ(GetKeyState(int(vk)) < 0, vk == held || !onX) << vk;
        for (const int b : {TW_BUTTON_LEFT, TW_BUTTON_RIGHT, TW_BUTTON_MIDDLE}) TwInputMouseButton(150, 150, b, FALSE);
        app.PumpUntilIdle();
    }
}

// The pointer gone where the program hears nothing (the desktop's own surfaces on Wayland) ends what the
// window holding the capture tracks, a menu's loop say, as a click elsewhere would; with no capture,
// nobody hears of it.
TEST_F(WindowTest, ThePointerGoneCancelsWhatTheCaptureTracks) {
    HWND w = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
    app.PumpUntilIdle();
    rec.Clear();
    TwInputPointerGone();
    app.PumpUntilIdle();
    EXPECT_TRUE(rec.Of(WM_CANCELMODE).empty());
    SetCapture(w);
    TwInputPointerGone();
    app.PumpUntilIdle();
    ASSERT_EQ(rec.Of(WM_CANCELMODE).size(), 1u);
    EXPECT_EQ(rec.Of(WM_CANCELMODE)[0].hwnd, w);
    EXPECT_EQ(GetCapture(), nullptr);
}

// The Qt side: after the focus comes back, the first key's own modifiers say what is held; a Ctrl let
// go elsewhere is not held any more.
TEST_F(WindowTest, TheFirstKeyAfterTheFocusReturnsSaysWhichModifiersAreHeld) {
    HWND w = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300});
    std::vector<std::pair<bool, bool>> heldAt;  // Shift, Ctrl at each key down
    rec.handlers[w] = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KEYDOWN) heldAt.emplace_back(GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0);
        return std::nullopt;
    };
    app.PumpUntilIdle();
    QWindow* qw = twqt::WindowOf(w);
    ASSERT_NE(qw, nullptr);
    app.KeyDown(VK_CONTROL);  // then the focus leaves, and Ctrl is let go in another program
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(qw, &out);
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(qw, &in);
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    QCoreApplication::sendEvent(qw, &shifted);
    QKeyEvent shiftedUp(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier);
    QCoreApplication::sendEvent(qw, &shiftedUp);
    app.PumpUntilIdle();
    EXPECT_EQ(heldAt, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}}));
    app.KeyDown(VK_SHIFT);
    app.KeyUp(VK_SHIFT);
    // Gone again: a click while another program has the keyboard says so too.
    QCoreApplication::sendEvent(qw, &out);
    const QPointF local(30, 40);
    QMouseEvent press(QEvent::MouseButtonPress, local, qw->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier);
    QCoreApplication::sendEvent(qw, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, qw->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                        Qt::ControlModifier);
    QCoreApplication::sendEvent(qw, &release);
    app.PumpUntilIdle();
    ASSERT_FALSE(rec.Of(WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(rec.Of(WM_LBUTTONDOWN).back().wp & MK_CONTROL);
    app.KeyDown(VK_CONTROL);
    app.KeyUp(VK_CONTROL);
}

TEST_F(WindowTest, AltAloneAltLetterAndF10AskForTheMenu) {
    HWND w = TopLevel();
    HWND child = Child(w, RECT{0, 0, 50, 50});
    SetFocus(child);
    app.PumpUntilIdle();
    rec.Clear();
    app.Tap(VK_MENU);
    app.KeyDown(VK_MENU);
    app.Tap('F');
    app.KeyUp(VK_MENU);
    app.Tap(VK_F10);
    std::vector<LPARAM> menus;
    for (const Seen& s : rec.Of(WM_SYSCOMMAND)) {
        EXPECT_EQ(s.hwnd, w);
        EXPECT_EQ(s.wp & 0xFFF0, WPARAM(SC_KEYMENU));
        menus.push_back(s.lp);
    }
    EXPECT_EQ(menus, (std::vector<LPARAM>{0, 'f', 0}));
    EXPECT_EQ(rec.Of(WM_SYSCHAR).at(0).hwnd, child);
}

// Any key that goes down after Alt makes the Alt no tap, even one the window handles itself without the
// default procedure (an Alt+X shortcut of its own): Alt's release then asks for no menu, whichever of the
// two is let go first.
TEST_F(WindowTest, AKeyTheWindowHandlesItselfAfterAltMakesItNoTap) {
    HWND w = TopLevel();
    SetFocus(w);
    rec.handlers[w] = [](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if ((m == WM_SYSKEYDOWN || m == WM_SYSKEYUP || m == WM_SYSCHAR) && (wp == 'X' || wp == 'x')) return 0;
        return std::nullopt;
    };
    app.PumpUntilIdle();
    for (const bool altLetGoFirst : {false, true}) {
        SCOPED_TRACE(altLetGoFirst ? "Alt let go first" : "X let go first");
        rec.Clear();
        app.KeyDown(VK_MENU);
        app.KeyDown('X');
        app.KeyUp(altLetGoFirst ? VK_MENU : 'X');
        app.KeyUp(altLetGoFirst ? 'X' : VK_MENU);
        EXPECT_TRUE(rec.Of(WM_SYSCOMMAND).empty());
        app.Tap(VK_MENU);  // alone, it asks
        EXPECT_EQ(rec.Of(WM_SYSCOMMAND).size(), 1u);
    }
}

// A press that ends a modal loop stays queued for its own target once the capture is gone: the window
// under it, or nobody where the presentation heard it on another program's window over ours (a popup
// holding the pointer heard it there, and names the desktop window as the top it was made on).
TEST_F(WindowTest, APressThatEndsAModalLoopStaysQueuedForItsOwnTarget) {
    HWND main = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
    HWND menu = TopLevel(WS_POPUP | WS_VISIBLE, RECT{400, 0, 500, 100});
    app.PumpUntilIdle();
    const POINT p = testing_support::HeadlessApp::ToScreen(main, POINT{50, 50});
    for (const HWND top : {GetDesktopWindow(), HWND(nullptr)}) {
        SCOPED_TRACE(top ? "heard on another program's window" : "heard on the window under it");
        SetCapture(menu);
        TwInputMouseButtonOn(top, p.x, p.y, TW_BUTTON_LEFT, TRUE);
        // The loop looks without taking, sees a press outside, and ends.
        MSG m;
        ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(m.hwnd, menu);
        EXPECT_EQ(m.message, UINT(WM_LBUTTONDOWN));
        ReleaseCapture();
        rec.Clear();
        TwInputMouseButtonOn(top, p.x, p.y, TW_BUTTON_LEFT, FALSE);
        app.PumpUntilIdle();
        EXPECT_EQ(GetKeyState(VK_LBUTTON) < 0, false) << "the release was not counted";
        if (top) {
            EXPECT_TRUE(rec.Of(WM_LBUTTONDOWN).empty());
            EXPECT_TRUE(rec.Of(WM_LBUTTONUP).empty());
            EXPECT_TRUE(rec.Of(WM_MOUSEACTIVATE).empty());
            continue;
        }
        ASSERT_EQ(rec.Of(WM_LBUTTONDOWN).size(), 1u);
        EXPECT_EQ(rec.Of(WM_LBUTTONDOWN)[0].hwnd, main);
        EXPECT_EQ(rec.Of(WM_LBUTTONDOWN)[0].lp, MAKELPARAM(50, 50));
    }
}

TEST_F(WindowTest, QtMouseAndKeyEventsArriveAsMessages) {
    HWND w = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300});
    app.PumpUntilIdle();
    QWindow* qw = twqt::WindowOf(w);
    ASSERT_NE(qw, nullptr);
    rec.Clear();
    const QPointF local(30, 40);
    const QPointF global = qw->mapToGlobal(local.toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(qw, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(qw, &release);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    QCoreApplication::sendEvent(qw, &key);
    QKeyEvent keyUp(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier);
    QCoreApplication::sendEvent(qw, &keyUp);
    app.PumpUntilIdle();
    ASSERT_EQ(rec.Of(WM_LBUTTONDOWN).size(), 1u);
    const POINT expect = [&] {
        POINT s{LONG(global.x()), LONG(global.y())};
        ScreenToClient(w, &s);
        return s;
    }();
    EXPECT_EQ(rec.Of(WM_LBUTTONDOWN)[0].lp, MAKELPARAM(expect.x, expect.y));
    EXPECT_EQ(rec.Of(WM_LBUTTONUP).size(), 1u);
    EXPECT_EQ(rec.Of(WM_KEYDOWN).at(0).wp, WPARAM('Z'));
    EXPECT_EQ(rec.Of(WM_CHAR).at(0).wp, WPARAM('z'));
    EXPECT_EQ(rec.Of(WM_KEYUP).size(), 1u);
}

// One press reaches the model per press made: Qt follows the second press of a double click with an
// event of its own, which is no further press. A press is timed by when it was made (the event's own
// time), not when the program got to it: on a busy machine two presses made 600 ms apart may be queued
// together, and are still two clicks; two made 100 ms apart are a double click. GetMessageTime says
// when each was made.
TEST_F(WindowTest, QtPressesCountOnceAndDoubleClicksGoByWhenThePressesWereMade) {
    HWND top = TopLevel(WS_POPUP | WS_VISIBLE, RECT{100, 100, 400, 300});
    HWND dbl = Child(top, RECT{0, 0, 100, 100}, WS_CHILD | WS_VISIBLE, 1, u"TwTestDblClk");
    std::vector<std::pair<UINT, LONG>> presses;  // message, GetMessageTime
    rec.handlers[dbl] = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) presses.emplace_back(m, GetMessageTime());
        return std::nullopt;
    };
    app.PumpUntilIdle();
    QWindow* qw = twqt::WindowOf(top);
    ASSERT_NE(qw, nullptr);
    const QPointF local(10, 10);
    const QPointF global = qw->mapToGlobal(local);
    auto send = [&](QEvent::Type type, DWORD made) {
        const bool held = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        QMouseEvent e(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        e.setTimestamp(made);
        QCoreApplication::sendEvent(qw, &e);
    };
    // Before anything is passed on at once, the clocks are paired by a press that waited 200 ms; the
    // next press, made 600 ms later, waited 10 ms: on our clock the two are only 410 ms apart, but they
    // were made 600 ms apart, and are two clicks.
    {
        const DWORD made = GetTickCount() - 200;
        send(QEvent::MouseButtonPress, made);
        send(QEvent::MouseButtonRelease, made + 10);
        TwAdvanceClock(410);
        send(QEvent::MouseButtonPress, made + 600);
        send(QEvent::MouseButtonRelease, made + 605);
        app.PumpUntilIdle();
        ASSERT_EQ(presses.size(), 2u);
        EXPECT_EQ(presses[1].first, UINT(WM_LBUTTONDOWN));
        TwAdvanceClock(10'000);
    }
    // The desktop's clock, learnt from a move passed on at once: here it reads as ours.
    send(QEvent::MouseMove, GetTickCount());
    app.PumpUntilIdle();
    struct Case {
        DWORD apart;
        bool qtDouble;  // Qt's own double-click event follows the second press
        std::vector<UINT> seen;
    };
    for (const Case& c : {Case{100, true, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}}, Case{600, false, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}}}) {
        SCOPED_TRACE(c.apart);
        TwAdvanceClock(10'000);
        presses.clear();
        const DWORD second = GetTickCount() - 50, first = second - c.apart;
        send(QEvent::MouseButtonPress, first);
        send(QEvent::MouseButtonRelease, first + 10);
        send(QEvent::MouseButtonPress, second);
        if (c.qtDouble) send(QEvent::MouseButtonDblClick, second);
        send(QEvent::MouseButtonRelease, second + 10);
        app.PumpUntilIdle();  // all of it read at once, late
        ASSERT_EQ(presses.size(), 2u);
        EXPECT_EQ((std::vector<UINT>{presses[0].first, presses[1].first}), c.seen);
        EXPECT_EQ(presses[0].second, LONG(first));
        EXPECT_EQ(presses[1].second, LONG(second));
    }
    // Keys and the wheel keep their own times too; input the desktop did not date is timed when queued.
    std::vector<std::pair<UINT, LONG>> times;
    rec.handlers[dbl] = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_MOUSEWHEEL) times.emplace_back(m, GetMessageTime());
        return std::nullopt;
    };
    SetFocus(dbl);
    TwAdvanceClock(10'000);
    const DWORD now = GetTickCount();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    key.setTimestamp(now - 300);
    QCoreApplication::sendEvent(qw, &key);
    QWheelEvent wheel(local, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    wheel.setTimestamp(now - 200);
    QCoreApplication::sendEvent(qw, &wheel);
    TwInputKey('Z', FALSE, FALSE, nullptr, FALSE);
    app.PumpUntilIdle();
    EXPECT_EQ(times, (std::vector<std::pair<UINT, LONG>>{{WM_KEYDOWN, LONG(now - 300)}, {WM_MOUSEWHEEL, LONG(now - 200)}, {WM_KEYUP, LONG(now)}}));
}

// The desktop's clock need not read as ours (the X server counts from its own start, later than the
// machine's): its first dated event pairs the two clocks, and GetMessageTime is on ours from then on.
TEST_F(WindowTest, TheDesktopsFirstDatedEventPairsItsClockWithOurs) {
    HWND top = TopLevel(WS_POPUP | WS_VISIBLE, RECT{100, 100, 400, 300});
    std::vector<LONG> times;
    rec.handlers[top] = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KEYDOWN) times.push_back(GetMessageTime());
        return std::nullopt;
    };
    SetFocus(top);
    app.PumpUntilIdle();
    QWindow* qw = twqt::WindowOf(top);
    ASSERT_NE(qw, nullptr);
    const DWORD before = GetTickCount(), theirs = before - 7'000'000;
    for (DWORD later : {0u, 100u}) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
        key.setTimestamp(theirs + later);
        QCoreApplication::sendEvent(qw, &key);
        TwInputKey('Z', FALSE, FALSE, nullptr, FALSE);
        if (!later) TwAdvanceClock(100);
    }
    const DWORD after = GetTickCount();
    app.PumpUntilIdle();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[0], LONG(before));
    EXPECT_LE(times[1], LONG(after));
    EXPECT_LE(times[1] - times[0], 100);
    EXPECT_GE(times[1] - times[0], 90);
}

TEST_F(WindowTest, DroppedFilesArriveAsDropFilesForWindowsThatAccept) {
    HWND top = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
    HWND child = Child(top, RECT{10, 10, 110, 110});
    app.PumpUntilIdle();
    const POINT p = testing_support::HeadlessApp::ToScreen(child, POINT{5, 6});
    EXPECT_FALSE(TwInputDropFiles(p.x, p.y, u"/tmp/a.webm\0"));
    DragAcceptFiles(top, TRUE);
    ASSERT_TRUE(TwInputDropFiles(p.x, p.y, u"/tmp/a.webm\0/tmp/b c.mp4\0"));
    rec.Clear();
    app.PumpUntilIdle();
    ASSERT_EQ(rec.Of(WM_DROPFILES).size(), 1u);
    const Seen d = rec.Of(WM_DROPFILES)[0];
    EXPECT_EQ(d.hwnd, top);
    auto drop = reinterpret_cast<HDROP>(d.wp);
    ASSERT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    WCHAR name[64];
    EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 12u);
    DragQueryFileW(drop, 1, name, 64);
    EXPECT_EQ(std::u16string(name), u"/tmp/b c.mp4");
    EXPECT_EQ(DragQueryFileW(drop, 1, name, 5), 4u);
    EXPECT_EQ(std::u16string(name), u"/tmp");
    POINT at;
    EXPECT_TRUE(DragQueryPoint(drop, &at));
    EXPECT_EQ(at.x, 15);
    EXPECT_EQ(at.y, 16);
    DragFinish(drop);
}

TEST_F(WindowTest, TrackMouseEventGivesOneLeave) {
    HWND a = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND b = TopLevel(WS_POPUP | WS_VISIBLE, RECT{200, 0, 300, 100});
    app.MoveTo(a, POINT{10, 10});
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, a, 0};
    ASSERT_TRUE(TrackMouseEvent(&t));
    rec.Clear();
    app.MoveTo(a, POINT{20, 20});
    EXPECT_TRUE(rec.Of(WM_MOUSELEAVE).empty());
    app.MoveTo(b, POINT{10, 10});
    app.MoveTo(a, POINT{10, 10});
    app.MoveTo(b, POINT{10, 10});
    EXPECT_EQ(rec.Of(WM_MOUSELEAVE).size(), 1u);
}

TEST_F(WindowTest, NonClientLeaveTrackingThroughTheCommonControlsEntryPoint) {
    // Looked up by name as the class library does; the same tracking as TrackMouseEvent.
    auto track = reinterpret_cast<BOOL (*)(LPTRACKMOUSEEVENT)>(
        reinterpret_cast<void*>(TwFindExport(TwFindModule(u"comctl32.dll"), "_TrackMouseEvent")));
    ASSERT_NE(track, nullptr);
    HWND w = TopLevel(WS_POPUP | WS_VISIBLE | WS_VSCROLL, RECT{0, 0, 200, 200});
    app.PumpUntilIdle();
    TwInputMouseMove(195, 100);  // on the scroll bar
    app.PumpUntilIdle();
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE | TME_NONCLIENT, w, 0};
    ASSERT_TRUE(track(&t));
    TRACKMOUSEEVENT q{sizeof q, TME_QUERY, nullptr, 0};
    ASSERT_TRUE(track(&q));
    EXPECT_EQ(q.dwFlags, DWORD(TME_LEAVE | TME_NONCLIENT));
    EXPECT_EQ(q.hwndTrack, w);
    rec.Clear();
    TwInputMouseMove(194, 120);
    app.PumpUntilIdle();
    EXPECT_TRUE(rec.Of(WM_NCMOUSELEAVE).empty());
    app.MoveTo(w, POINT{50, 50});  // into the client area
    TwInputMouseMove(195, 100);
    app.PumpUntilIdle();
    app.MoveTo(w, POINT{60, 50});
    EXPECT_EQ(rec.Of(WM_NCMOUSELEAVE).size(), 1u);
    EXPECT_TRUE(rec.Of(WM_MOUSELEAVE).empty());

    // A cancelled request gives nothing.
    TwInputMouseMove(195, 100);
    app.PumpUntilIdle();
    ASSERT_TRUE(track(&t));
    TRACKMOUSEEVENT c{sizeof c, TME_CANCEL | TME_LEAVE | TME_NONCLIENT, w, 0};
    ASSERT_TRUE(track(&c));
    rec.Clear();
    app.MoveTo(w, POINT{50, 50});
    EXPECT_TRUE(rec.Of(WM_NCMOUSELEAVE).empty());
}

// A keyboard hook that answers non-zero throws the key away: the window never hears it, yet the key's
// state counts (it is down for GetKeyState), and the input behind it goes on. A mouse hook sees no keys.
namespace {
std::vector<WPARAM> hookedKeys;
LRESULT CALLBACK DropF(int code, WPARAM wp, LPARAM lp) {
    hookedKeys.push_back(wp);
    return wp == 'F' ? 1 : CallNextHookEx(nullptr, code, wp, lp);
}
LRESULT CALLBACK SeeMouse(int code, WPARAM wp, LPARAM lp) {
    hookedKeys.push_back(0);
    return CallNextHookEx(nullptr, code, wp, lp);
}
} // namespace

TEST_F(WindowTest, AKeyboardHookThrowsAKeyAwayButItsStateCounts) {
    HWND w = TopLevel();
    SetFocus(w);
    app.PumpUntilIdle();
    HHOOK keys = SetWindowsHookExW(WH_KEYBOARD, DropF, nullptr, GetCurrentThreadId());
    HHOOK mouse = SetWindowsHookExW(WH_MOUSE, SeeMouse, nullptr, GetCurrentThreadId());
    hookedKeys.clear();
    rec.Clear();
    TwInputKey('F', TRUE, FALSE, u"f", FALSE);
    TwInputKey('G', TRUE, FALSE, u"g", FALSE);
    app.PumpUntilIdle();
    UnhookWindowsHookEx(keys);
    UnhookWindowsHookEx(mouse);
    std::vector<WPARAM> heard;
    for (const Seen& s : rec.Of(WM_KEYDOWN)) heard.push_back(s.wp);
    EXPECT_EQ(heard, std::vector<WPARAM>{'G'});
    EXPECT_EQ(hookedKeys, (std::vector<WPARAM>{'F', 'G'}));
    EXPECT_LT(GetKeyState('F'), 0);
    TwInputKey('F', FALSE, FALSE, nullptr, FALSE);
    TwInputKey('G', FALSE, FALSE, nullptr, FALSE);
    app.PumpUntilIdle();
}
