// Default window procedure answers kept per window: keyboard-cue (UI) state.
#include "Recorder.h"

using namespace user32_test;

namespace {

// A system parameters provider that answers one question, whether keyboard cues are always shown,
// with yes. It returns 1 once it has written the value and -1 for any other action.
int CALLBACK KeyboardCuesOn(UINT action, UINT, PVOID pv, UINT) {
    if (action != SPI_GETKEYBOARDCUES) return -1;
    *static_cast<BOOL*>(pv) = TRUE;
    return 1;
}

// The answer is a set of UISF_ bits, where a set bit means hidden and 0 means that every cue
// shows.
LRESULT Query(HWND h) { return SendMessageW(h, WM_QUERYUISTATE, 0, 0); }

} // namespace

// The request climbs from the window that got it to the top-level one, which turns it into
// WM_UPDATEUISTATE and sends that back down. The recorded order proves both directions, with each
// window hearing each message once.
TEST_F(WindowTest, UiStateChangesGoThroughTheTopLevelWindowToEveryChild) {
    HWND top = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
    HWND child = Child(top, RECT{10, 10, 100, 100});
    HWND grandchild = Child(child, RECT{5, 5, 50, 50});
    rec.Clear();
    SendMessageW(grandchild, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Seen& s : rec.seen) seen.emplace_back(s.hwnd, s.msg);
    EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{{grandchild, WM_CHANGEUISTATE}, {child, WM_CHANGEUISTATE},
                                                         {top, WM_CHANGEUISTATE}, {top, WM_UPDATEUISTATE},
                                                         {child, WM_UPDATEUISTATE}, {grandchild, WM_UPDATEUISTATE}}));
    for (HWND h : {top, child, grandchild}) EXPECT_EQ(Query(h), UISF_HIDEACCEL | UISF_HIDEFOCUS);

    rec.Clear();
    // The bit is already set, so the request must change nothing and no update may go down.
    SendMessageW(child, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEACCEL), 0);  // already so
    EXPECT_TRUE(rec.Of(WM_UPDATEUISTATE).empty());
    SendMessageW(child, WM_CHANGEUISTATE, MAKEWPARAM(7, UISF_HIDEACCEL), 0);  // no such action
    EXPECT_TRUE(rec.Of(WM_UPDATEUISTATE).empty());
    SendMessageW(top, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    // The flags are separate: clearing the focus bit at the top reaches the grandchild and leaves
    // its accelerator bit set.
    EXPECT_EQ(Query(grandchild), UISF_HIDEACCEL);
    EXPECT_EQ(Query(Child(top, RECT{0, 0, 5, 5}, WS_CHILD, 2)), UISF_HIDEACCEL);  // a new child inherits
}

// UIS_INITIALIZE decides by the last kind of input: after a click it sets the given bits, after a
// key it clears them. The click or key therefore has to come right before each request.
TEST_F(WindowTest, InitializeHidesCuesAfterAClickShowsThemAfterKeysAndAltShowsAccelerators) {
    HWND top = TopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
    app.Click(top, POINT{20, 20});
    SendMessageW(top, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEACCEL), 0);
    EXPECT_EQ(Query(top), UISF_HIDEACCEL);
    app.Tap(VK_TAB);
    SendMessageW(top, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEACCEL), 0);
    EXPECT_EQ(Query(top), 0);

    app.Click(top, POINT{20, 20});
    SendMessageW(top, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEACCEL), 0);
    // Keys go to the focused window, so it needs the focus for Alt to reach it. The cues then
    // appear from the key alone, without a WM_CHANGEUISTATE sent by the test.
    SetFocus(top);
    app.KeyDown(VK_MENU);
    EXPECT_EQ(Query(top), 0);
    app.KeyUp(VK_MENU);

    // The user asked to always see keyboard cues: nothing hides them.
    TwSetSystemParametersProvider(KeyboardCuesOn);
    // Alt has left the state at 0. The click would make the initialisation hide cues, and UIS_SET
    // asks for it outright, so a result still at 0 shows that the setting overrides both.
    app.Click(top, POINT{20, 20});
    SendMessageW(top, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
    SendMessageW(top, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEACCEL), 0);
    EXPECT_EQ(Query(top), 0);
}

namespace {

// The screen centre of a caption button of a window that draws its own frame.
POINT ButtonCentre(HWND h, int hit) {
    RECT wr{};
    GetWindowRect(h, &wr);
    // The caption strip is rebuilt from the window rectangle: in by the frame's width on the left,
    // top and right, then one caption height tall. It is in screen coordinates, and so is the
    // button found in it.
    const int b = GetSystemMetrics(SM_CXFRAME);
    const RECT caption{wr.left + b, wr.top + b, wr.right - b, wr.top + b + GetSystemMetrics(SM_CYCAPTION)};
    RECT r{};
    // A fatal assertion cannot be used in a function that returns a value, so a failure is only
    // noted here and the test goes on.
    EXPECT_TRUE(TwCaptionButtonRect(&caption, hit, &r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

} // namespace

// A press on a caption button runs a loop of its own until the release, so each release is fed
// from an idle turn, as in a drag. The command is sent only if that release is over the button.
TEST_F(WindowTest, OwnFramedWindowHitsItsCaptionButtonsAndRunsTheirCommandOnlyWhenReleasedOverThem) {
    HWND top = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 500, 400});
    ASSERT_TRUE(TwSetOwnFrame(top, TRUE));
    // The position and size stay as they are; SWP_FRAMECHANGED makes the window work out its frame
    // again under the new setting.
    SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    const POINT close = ButtonCentre(top, HTCLOSE), max = ButtonCentre(top, HTMAXBUTTON), min = ButtonCentre(top, HTMINBUTTON);
    EXPECT_EQ(SendMessageW(top, WM_NCHITTEST, 0, MAKELPARAM(close.x, close.y)), HTCLOSE);
    EXPECT_EQ(SendMessageW(top, WM_NCHITTEST, 0, MAKELPARAM(max.x, max.y)), HTMAXBUTTON);
    EXPECT_EQ(SendMessageW(top, WM_NCHITTEST, 0, MAKELPARAM(min.x, min.y)), HTMINBUTTON);
    EXPECT_EQ(SendMessageW(top, WM_NCHITTEST, 0, MAKELPARAM(close.x - 120, close.y)), HTCAPTION);

    rec.handlers[top] = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_SYSCOMMAND) return 0;  // asked for, not carried out: the buttons stay where they are
        return std::nullopt;
    };
    // Each press is on the maximise button, released where the case says, one straight after the other.
    const POINT off{max.x - 100, max.y + 80};
    struct Case {
        const char* Name;
        std::vector<POINT> Releases;
        bool Command;
    } cases[] = {{"released off the button", {off}, false},
                 {"pressed and released over it", {max}, true},
                 // The second press is a double click, which presses the button again.
                 {"released off it, then at once clicked", {off, max}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        rec.Clear();
        // Each entry is one press on the maximise button with its own release point, so two
        // entries make two presses at the same spot in quick succession.
        for (const POINT release : c.Releases) {
            int step = 0;
            app.OnIdle([&] {
                if (step == 0) TwInputMouseMove(release.x, release.y);
                else if (step == 1) TwInputMouseButton(release.x, release.y, TW_BUTTON_LEFT, FALSE);
                else TwAdvanceClock(100);
                ++step;
            });
            TwInputMouseMove(max.x, max.y);
            TwInputMouseButton(max.x, max.y, TW_BUTTON_LEFT, TRUE);
            app.PumpUntilIdle();
            // The script refers to `step` and `release`, which end with this pass, so it is
            // removed first.
            app.OnIdle(nullptr);
            EXPECT_GE(step, 2) << "the press ran a loop of its own";
        }
        // One press gives no double click and two give one, which confirms that the last case
        // really took that path.
        EXPECT_EQ(rec.Of(WM_NCLBUTTONDBLCLK).size(), c.Releases.size() - 1);
        const auto commands = rec.Of(WM_SYSCOMMAND);
        ASSERT_EQ(commands.size(), c.Command ? 1u : 0u);
        if (c.Command) {
            // The system uses the low four bits of the command for itself, so they are masked off
            // before comparing.
            EXPECT_EQ(commands[0].wp & 0xFFF0, WPARAM(SC_MAXIMIZE));
        }
        EXPECT_EQ(GetCapture(), nullptr);
        // All cases press at the same point. A second of idle time keeps the next case's first
        // press from pairing with this one into a double click.
        app.Advance(std::chrono::milliseconds(1000));
    }
    ASSERT_TRUE(TwSetOwnFrame(top, FALSE));
}

// The second press of a double click on the frame: the caption maximises or restores, the system menu
// closes; anywhere else it acts as a press there does (the caption buttons: see above), without a
// further press sent to the window.
TEST_F(WindowTest, ADoubleClickOnTheFrameActsByWhereItIs) {
    // Without a minimise or maximise box, so a double click on the caption has nothing to ask for.
    constexpr DWORD Plain = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VSCROLL | WS_VISIBLE;
    constexpr DWORD Boxes = Plain | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    enum Setup { None, Maximised, CloseGreyed };
    struct Case {
        const char* Name;
        DWORD Style;
        Setup Before;
        WPARAM Hit;
        std::vector<std::pair<UINT, WPARAM>> Asked;  // WM_SYSCOMMAND with its command, or a press
    } cases[] = {
        {"caption", Boxes, None, HTCAPTION, {{WM_SYSCOMMAND, SC_MAXIMIZE}}},
        {"caption of a maximised window", Boxes, Maximised, HTCAPTION, {{WM_SYSCOMMAND, SC_RESTORE}}},
        {"caption without a maximise box", Plain, None, HTCAPTION, {}},
        {"system menu", Plain, None, HTSYSMENU, {{WM_SYSCOMMAND, SC_CLOSE}}},
        {"system menu with Close greyed", Plain, CloseGreyed, HTSYSMENU, {}},
        {"system menu of a window without one", WS_CAPTION | WS_VISIBLE, None, HTSYSMENU, {}},
        {"scroll bar", Plain, None, HTVSCROLL, {{WM_SYSCOMMAND, SC_VSCROLL}}},
        {"left border", Plain, None, HTLEFT, {{WM_SYSCOMMAND, SC_SIZE}}},
        {"menu bar", Plain, None, HTMENU, {{WM_SYSCOMMAND, SC_MOUSEMENU}}},
        {"a code of the window's own", Boxes, None, 2002, {}},
    };
    // The same point serves every case: the message carries the hit code itself, and that code,
    // not the position, decides what happens.
    const LPARAM at = MAKELPARAM(150, 110);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        HWND top = TopLevel(c.Style);
        // The preparation comes before the handler is installed, so nothing it sends can end up in
        // `asked`.
        if (c.Before == Maximised) ShowWindow(top, SW_MAXIMIZE);
        if (c.Before == CloseGreyed) EnableMenuItem(GetSystemMenu(top, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        std::vector<std::pair<UINT, WPARAM>> asked;
        rec.handlers[top] = [&](HWND, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
            if (m != WM_NCLBUTTONDOWN && m != WM_SYSCOMMAND) return std::nullopt;
            // A command loses its low four bits, so SC_SIZE with the left edge, 0xF001, compares
            // as SC_SIZE. A press keeps its hit code whole, and recording one makes the case fail,
            // since no case expects it.
            asked.emplace_back(m, m == WM_SYSCOMMAND ? wp & 0xFFF0 : wp);
            EXPECT_EQ(lp, at);
            return 0;  // asked for, not carried out
        };
        EXPECT_EQ(SendMessageW(top, WM_NCLBUTTONDBLCLK, c.Hit, at), 0);
        EXPECT_EQ(asked, c.Asked);
        // The handler holds a reference to `asked`, which ends with this pass, so it goes before
        // the window does.
        rec.handlers.erase(top);
        DestroyWindow(top);
    }
}
