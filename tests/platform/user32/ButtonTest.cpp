// "Button" and "Static": clicks, keys, check states, radio groups, owner drawing and the classic look.
#include "ControlsFixture.h"

using namespace user32_test;

namespace {

class ButtonTest : public WindowTest {
protected:
    HWND top = TopLevel();
    HWND Button(DWORD style, RECT r, int id, const char16_t* text = u"Go") { return MakeControl(top, u"BUTTON", style, r, id, text); }
};

} // namespace

TEST_F(ButtonTest, EveryBuiltInClassIsRegisteredAgainAfterAReset) {
    TwResetWindowing();
    for (const char16_t* name : {u"Button", u"static", u"EDIT", u"ListBox", u"ComboBox", u"ComboLBox", u"ScrollBar",
                                 u"msctls_updown32", u"#32770"}) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        EXPECT_TRUE(GetClassInfoExW(nullptr, name, &wc)) << QString::fromUtf16(name).toStdString();
    }
}

TEST_F(ButtonTest, AClickNotifiesOnceAndAReleaseOutsideDoesNot) {
    HWND b = Button(BS_PUSHBUTTON, {10, 10, 90, 40}, 7);
    rec.Clear();
    app.Click(b, {20, 10});
    EXPECT_EQ(Commands(rec, top), (std::vector<std::pair<int, int>>{{BN_CLICKED, 7}}));
    EXPECT_EQ(GetFocus(), b);
    rec.Clear();
    app.Press(b, {20, 10});
    EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    app.MoveTo(b, {200, 10});
    EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    app.Release(b, {200, 10});
    EXPECT_TRUE(Commands(rec, top).empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

// A new style asked with its redraw flag is drawn by the next paint (not at once, which would take the
// update region a parent's paint still counts on); without the flag nothing is drawn.
TEST_F(ButtonTest, ANewStyleWithItsRedrawFlagWaitsForTheNextPaint) {
    HWND b = Button(BS_PUSHBUTTON, {10, 10, 90, 40}, 7);
    app.PumpUntilIdle();
    RECT r{};
    ASSERT_FALSE(GetUpdateRect(b, &r, FALSE));
    SendMessageW(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
    EXPECT_FALSE(GetUpdateRect(b, &r, FALSE));
    EXPECT_EQ(GetWindowLongW(b, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    SendMessageW(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_TRUE(GetUpdateRect(b, &r, FALSE));
    EXPECT_EQ(GetWindowLongW(b, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST_F(ButtonTest, SpaceClicksOnReleaseAndDisabledButtonsIgnoreClicks) {
    HWND b = Button(BS_PUSHBUTTON, {10, 10, 90, 40}, 7);
    SetFocus(b);
    rec.Clear();
    app.KeyDown(VK_SPACE);
    EXPECT_TRUE(Commands(rec, top).empty());
    app.KeyUp(VK_SPACE);
    EXPECT_EQ(Commands(rec, top).size(), 1u);
    EnableWindow(b, FALSE);
    rec.Clear();
    app.Click(b, {20, 10});
    SendMessageW(b, BM_CLICK, 0, 0);
    EXPECT_TRUE(Commands(rec, top).empty());
}

struct CheckCase {
    DWORD style;
    std::vector<UINT> states;  // BM_GETCHECK after each of three clicks
};

class CheckCycle : public ButtonTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckCycle, ClicksStepThroughTheStates) {
    HWND b = Button(GetParam().style, {10, 10, 120, 30}, 3, u"Check");
    std::vector<UINT> seen;
    for (int i = 0; i < 3; ++i) {
        app.Click(b, {5, 10});
        seen.push_back(UINT(SendMessageW(b, BM_GETCHECK, 0, 0)));
    }
    EXPECT_EQ(seen, GetParam().states);
    EXPECT_EQ(Commands(rec, top).size(), 3u);  // every click is told, automatic or not
}

INSTANTIATE_TEST_SUITE_P(Kinds, CheckCycle, ::testing::Values(
    CheckCase{BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
    CheckCase{BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
    CheckCase{BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
    CheckCase{BS_AUTORADIOBUTTON, {BST_CHECKED, BST_CHECKED, BST_CHECKED}}));

TEST_F(ButtonTest, SetCheckKeepsToTheKindsStates) {
    HWND two = Button(BS_AUTOCHECKBOX, {10, 10, 120, 30}, 1);
    HWND three = Button(BS_3STATE, {10, 40, 120, 60}, 2);
    HWND push = Button(BS_PUSHBUTTON, {10, 70, 120, 90}, 3);
    SendMessageW(two, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessageW(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessageW(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(two, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(three, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    EXPECT_EQ(SendMessageW(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ButtonTest, AutoRadioButtonsCheckOneOfTheirGroupOnly) {
    HWND a = Button(BS_AUTORADIOBUTTON | WS_GROUP, {10, 10, 120, 30}, 1, u"A");
    HWND b = Button(BS_AUTORADIOBUTTON, {10, 40, 120, 60}, 2, u"B");
    HWND c = Button(BS_AUTORADIOBUTTON | WS_GROUP, {10, 70, 120, 90}, 3, u"C");  // a group of its own
    SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0);
    app.Click(a, {5, 10});
    app.Click(b, {5, 10});
    EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Only the checked radio button of a group is a Tab stop.
    EXPECT_FALSE(GetWindowLongW(a, GWL_STYLE) & WS_TABSTOP);
    EXPECT_TRUE(GetWindowLongW(b, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(ButtonTest, OwnerDrawnButtonsAreDrawnByTheParentWithTheirState) {
    HWND b = Button(BS_OWNERDRAW, {10, 10, 90, 40}, 9);
    std::vector<UINT> states;
    rec.handlers[top] = [&](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m != WM_DRAWITEM) return std::nullopt;
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        EXPECT_EQ(d->CtlType, UINT(ODT_BUTTON));
        EXPECT_EQ(d->CtlID, 9u);
        EXPECT_EQ(d->rcItem.right, 80);
        states.push_back(d->itemState & (ODS_SELECTED | ODS_FOCUS | ODS_DISABLED));
        return TRUE;
    };
    app.PumpUntilIdle();
    app.Press(b, {5, 5});
    app.Release(b, {5, 5});
    EnableWindow(b, FALSE);
    app.PumpUntilIdle();
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), 0u);
    EXPECT_NE(std::find(states.begin(), states.end(), UINT(ODS_SELECTED | ODS_FOCUS)), states.end());
    EXPECT_EQ(states.back(), UINT(ODS_DISABLED));
}

TEST_F(ButtonTest, ParentColoursReachTheFaceAndTheCheckMarkShows) {
    HWND check = Button(BS_AUTOCHECKBOX, {10, 10, 120, 30}, 1, u"");
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    rec.handlers[top] = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CTLCOLORSTATIC) return reinterpret_cast<LRESULT>(red);
        return std::nullopt;
    };
    InvalidateRect(check, nullptr, TRUE);
    app.PumpUntilIdle();
    EXPECT_EQ(app.Pixel(check, 60, 10), 0xFF0000u);   // beside the box: the parent's brush
    EXPECT_EQ(app.Pixel(check, 6, 10), 0xFFFFFFu);    // inside the empty box: window colour
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    app.PumpUntilIdle();
    int dark = 0;
    for (int y = 5; y < 15; ++y)
        for (int x = 2; x < 11; ++x)
            if (app.Pixel(check, x, y) == 0x000000u) ++dark;
    EXPECT_GT(dark, 5);  // the check mark
    DeleteObject(red);
}

TEST_F(ButtonTest, StaticsPassClicksThroughUnlessTheyNotify) {
    HWND plain = CreateWindowExW(0, u"Static", u"Label", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, top,
                                 reinterpret_cast<HMENU>(INT_PTR(4)), nullptr, nullptr);
    HWND notify = CreateWindowExW(0, u"Static", u"Link", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10, 40, 100, 20, top,
                                  reinterpret_cast<HMENU>(INT_PTR(5)), nullptr, nullptr);
    rec.Clear();
    app.Click(plain, {5, 5});
    EXPECT_FALSE(rec.Of(WM_LBUTTONDOWN).empty());  // the parent got the click
    EXPECT_EQ(rec.Of(WM_LBUTTONDOWN).at(0).hwnd, top);
    rec.Clear();
    app.Click(notify, {5, 5});
    EXPECT_EQ(Commands(rec, top), (std::vector<std::pair<int, int>>{{STN_CLICKED, 5}}));
}

// A press is told (BN_HILITE, BN_UNHILITE) by a notifying button only, and never for BM_SETSTATE; a click
// on a group box does nothing, not even take the focus.
TEST_F(ButtonTest, OnlyNotifyingButtonsTellTheirPressAndGroupBoxesTakeNoClick) {
    HWND plain = Button(BS_PUSHBUTTON, {10, 10, 90, 40}, 1);
    HWND notify = Button(BS_PUSHBUTTON | BS_NOTIFY, {10, 50, 90, 80}, 2);
    HWND group = Button(BS_GROUPBOX, {100, 10, 200, 80}, 3, u"Group");
    rec.Clear();
    app.Click(plain, {20, 10});
    app.Click(notify, {20, 10});
    SendMessageW(notify, BM_SETSTATE, TRUE, 0);
    SendMessageW(notify, BM_SETSTATE, FALSE, 0);
    app.Click(group, {50, 30});
    EXPECT_EQ(GetFocus(), notify);
    EXPECT_EQ(Commands(rec, top), (std::vector<std::pair<int, int>>{
                                      {BN_CLICKED, 1}, {BN_SETFOCUS, 2}, {BN_HILITE, 2}, {BN_UNHILITE, 2}, {BN_CLICKED, 2}}));
}

// Space clicks once for each press the button saw begin; a press whose focus or capture went elsewhere
// before its end clicks nothing.
TEST_F(ButtonTest, APressThatLostItsButtonClicksNothing) {
    HWND a = Button(BS_PUSHBUTTON, {10, 10, 90, 40}, 1);
    HWND b = Button(BS_PUSHBUTTON, {10, 50, 90, 80}, 2);
    SetFocus(a);
    rec.Clear();
    app.KeyDown(VK_SPACE);
    app.KeyUp(VK_SPACE);
    app.KeyUp(VK_SPACE);
    app.KeyDown(VK_SPACE);
    SetFocus(b);
    SetFocus(a);
    app.KeyUp(VK_SPACE);
    app.Press(a, {20, 10});
    ReleaseCapture();
    app.Release(a, {20, 10});
    app.Click(a, {20, 10});
    app.Release(a, {20, 10});  // a release with no press before it
    EXPECT_EQ(Commands(rec, top), (std::vector<std::pair<int, int>>{{BN_CLICKED, 1}, {BN_CLICKED, 1}}));
}

// + and = check a check box and - clears it, each change told once; on a push button they do nothing.
TEST_F(ButtonTest, PlusAndMinusSetAndClearACheckBox) {
    HWND box = Button(BS_AUTOCHECKBOX, {10, 10, 120, 30}, 4, u"Keep");
    HWND push = Button(BS_PUSHBUTTON, {10, 40, 120, 60}, 5);
    SetFocus(box);
    rec.Clear();
    app.Type("+=");
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    app.Type("--");
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SetFocus(push);
    app.Type("+-");
    EXPECT_EQ(Commands(rec, top), (std::vector<std::pair<int, int>>{{BN_CLICKED, 4}, {BN_CLICKED, 4}}));
    // A note is read only into a buffer.
    SendMessageW(push, BCM_SETNOTE, 0, reinterpret_cast<LPARAM>(u"note"));
    DWORD size = 100;
    EXPECT_FALSE(SendMessageW(push, BCM_GETNOTE, reinterpret_cast<WPARAM>(&size), 0));
}

// Keyboard cues: "&Go" loses its underline with UISF_HIDEACCEL; a check box's focus rectangle lies
// around its text where the text sits (top, middle, bottom).
TEST_F(ButtonTest, KeyboardCuesFollowTheUiStateAndTheFocusRectangleSurroundsTheText) {
    const auto picture = [&](HWND h) {
        RECT t, r;
        GetWindowRect(top, &t);
        GetWindowRect(h, &r);
        return app.Grab(top).copy(r.left - t.left, r.top - t.top, r.right - r.left, r.bottom - r.top);
    };
    HWND marked = Button(BS_PUSHBUTTON, {10, 10, 90, 40}, 1, u"&Go");
    HWND plain = Button(BS_PUSHBUTTON, {10, 50, 90, 80}, 2, u"Go");
    for (const UINT action : {UIS_CLEAR, UIS_SET}) {
        SendMessageW(top, WM_CHANGEUISTATE, MAKEWPARAM(action, UISF_HIDEACCEL), 0);
        app.PumpUntilIdle();
        EXPECT_EQ(picture(marked) == picture(plain), action == UIS_SET);
    }
    SendMessageW(top, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    struct Place {
        DWORD style;
        int top, bottom;  // the rows the focus rectangle may reach, of the box's 40
    };
    for (const Place& p : {Place{BS_TOP, 0, 20}, Place{0, 10, 30}, Place{BS_BOTTOM, 20, 40}}) {
        HWND box = Button(BS_AUTOCHECKBOX | p.style, {100, 10, 220, 50}, 3, u"Keep");
        SetFocus(marked);
        app.PumpUntilIdle();
        const QImage unfocused = picture(box);
        SetFocus(box);
        app.PumpUntilIdle();
        const QImage focused = picture(box);
        int first = -1, last = -1;
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x)
                if (focused.pixel(x, y) != unfocused.pixel(x, y)) {
                    if (first < 0) first = y;
                    last = y;
                }
        EXPECT_GE(first, p.top) << p.style;
        EXPECT_LT(last, p.bottom) << p.style;
        EXPECT_GE(first, 0) << p.style;  // a focus rectangle was drawn
        DestroyWindow(box);
    }
}
