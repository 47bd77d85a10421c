// What a window manager does with the program's keys and states: keys it takes with Alt never make an
// Alt tap, a key another program sent to a window goes to it, and a restore it tells after the restored size still tells the window it is restored.
#include "Recorder.h"
#include "win/user32/Backend.h"

#include <array>
#include <optional>
#include <utility>

using namespace user32_test;

namespace {

// The menu requests (SC_KEYMENU) the window heard.
size_t MenuRequests(const Recorder& rec) {
    size_t n = 0;
    for (const Seen& s : rec.Of(WM_SYSCOMMAND)) n += (s.wp & 0xFFF0) == SC_KEYMENU;
    return n;
}

struct TakenCase {
    const char* name;
    UINT key;     // the key pressed alone: Alt, or F10
    bool taken;   // the desktop took keys between the press and its release
    bool queued;  // the press still queued when the desktop's grab is told
    size_t menus; // menu requests the release makes
    bool clicked = false; // a click between the press and its release
    // The grab is told while the window handles the press (a busy program hears it then), or told before
    // and applied then: the window's handling looks at the queue (a peek, as a paint or hint pump does).
    bool toldDuringPress = false, peekedDuringPress = false;
};

class KeysTaken : public WindowTest, public ::testing::WithParamInterface<TakenCase> {};

} // namespace

TEST_P(KeysTaken, OnlyAnAltOrF10AloneAsksForTheMenu) {
    const TakenCase& c = GetParam();
    HWND w = TopLevel();
    SetFocus(w);
    app.PumpUntilIdle();
    bool first = true;
    rec.handlers[w] = [&c, &first](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_SYSKEYDOWN || wp != c.key || !std::exchange(first, false)) return std::nullopt;
        if (c.toldDuringPress) TwInputKeysTaken();
        MSG peeked{};
        if (c.peekedDuringPress) PeekMessageW(&peeked, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE);
        return std::nullopt;
    };
    rec.Clear();
    TwInputKey(c.key, TRUE, FALSE, nullptr, FALSE);
    if (!c.queued) app.PumpUntilIdle();
    if (c.taken) TwInputKeysTaken();
    if (c.clicked) app.Click(w, POINT{5, 5});
    TwInputKey(c.key, FALSE, FALSE, nullptr, FALSE);
    app.PumpUntilIdle();
    EXPECT_EQ(MenuRequests(rec), c.menus);
    // The next one alone is a tap again.
    app.Tap(c.key);
    EXPECT_EQ(MenuRequests(rec), c.menus + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeysTaken,
                         ::testing::Values(TakenCase{"AltTap", VK_MENU, false, false, 1},
                                           TakenCase{"TakenAfterThePress", VK_MENU, true, false, 0},
                                           TakenCase{"TakenWhileThePressIsQueued", VK_MENU, true, true, 0},
                                           TakenCase{"F10Tap", VK_F10, false, false, 1},
                                           TakenCase{"TakenAfterTheF10Press", VK_F10, true, false, 0},
                                           TakenCase{"ClickBetweenAltPressAndRelease", VK_MENU, false, false, 0, true},
                                           TakenCase{"TakenWhileTheAltPressIsHandled", VK_MENU, false, false, 0, false, true},
                                           TakenCase{"TakenWhileTheF10PressIsHandled", VK_F10, false, false, 0, false, true},
                                           TakenCase{"TakenBeforeAQueuedAltPressIsHandled", VK_MENU, true, true, 0, false, false, true},
                                           TakenCase{"TakenBeforeAQueuedF10PressIsHandled", VK_F10, true, true, 0, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A key another program sent to one of the windows (a synthetic event, as automation sends one) goes to
// that window, or to its focus when the focus is in it, whatever window has the keyboard: none (the
// program inactive), another of the program's, or the window itself.
struct SentCase {
    const char* name;
    int keyboard; // 0: with no window of the program, 1: with the other window, 2: with the child
    bool toChild; // the key reaches the child (else the window it was sent to)
};

class SentKey : public WindowTest, public ::testing::WithParamInterface<SentCase> {};

TEST_P(SentKey, GoesToTheWindowItWasSentTo) {
    const SentCase& c = GetParam();
    HWND w = TopLevel();
    HWND child = Child(w, RECT{10, 10, 60, 40});
    HWND other = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{600, 100, 900, 400});
    app.PumpUntilIdle();
    if (c.keyboard == 0) TwInputDeactivateApp();
    if (c.keyboard == 1) SetActiveWindow(other);
    if (c.keyboard == 2) {
        SetActiveWindow(w);
        SetFocus(child);
    }
    if (c.keyboard == 2) ASSERT_EQ(GetFocus(), child);
    rec.Clear();
    TwInputKeyTo(w, 'M', TRUE, FALSE, u"m", FALSE);
    TwInputKeyTo(w, 'M', FALSE, FALSE, nullptr, FALSE);
    app.PumpUntilIdle();
    const auto downs = rec.Of(WM_KEYDOWN), ups = rec.Of(WM_KEYUP);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, c.toChild ? child : w);
    EXPECT_EQ(ups[0].hwnd, c.toChild ? child : w);
    EXPECT_EQ(downs[0].wp, WPARAM('M'));
}

INSTANTIATE_TEST_SUITE_P(Cases, SentKey,
                         ::testing::Values(SentCase{"ProgramInactive", 0, false}, SentCase{"OtherWindowActive", 1, false},
                                           SentCase{"FocusInTheWindow", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The modifiers a sender put in a key event's state hold for that key alone: one event of automation may
// carry Ctrl and Shift without their keys, and the keys typed around it stay as they were. A modifier key
// the sender sent as a key of its own holds until its sent release.
namespace {
struct SentStateCase {
    const char* name;
    UINT typed;            // a modifier held by typing meanwhile (0: none)
    UINT sentOwn;          // a modifier sent as a key of its own around the key (0: none)
    BOOL shift, control, alt; // the key's state as sent
    bool heardShift, heardControl, heardAlt; // as the window hears the key
};
class SentState : public WindowTest, public ::testing::WithParamInterface<SentStateCase> {};
} // namespace

TEST_P(SentState, HoldsForTheSentKeyAlone) {
    const SentStateCase& c = GetParam();
    HWND w = TopLevel();
    HWND other = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{600, 100, 900, 400});
    SetActiveWindow(other); // the keyboard elsewhere: sent to w, the key goes there all the same
    app.PumpUntilIdle();
    std::optional<std::array<bool, 3>> heard;
    rec.handlers[w] = [&heard](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if ((m == WM_KEYDOWN || m == WM_SYSKEYDOWN) && wp == 'M')
            heard = {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
        return std::nullopt;
    };
    if (c.typed) TwInputKey(c.typed, TRUE, FALSE, nullptr, FALSE);
    // Its own bit already in its state, as xdotool sends it.
    if (c.sentOwn) TwInputSentKey(w, c.sentOwn, TRUE, FALSE, nullptr, FALSE, c.sentOwn == VK_CONTROL, FALSE);
    TwInputSentKey(w, 'M', TRUE, FALSE, u"m", c.shift, c.control, c.alt);
    TwInputSentKey(w, 'M', FALSE, FALSE, nullptr, c.shift, c.control, c.alt);
    app.PumpUntilIdle();
    ASSERT_TRUE(heard);
    EXPECT_EQ(*heard, (std::array<bool, 3>{c.heardShift, c.heardControl, c.heardAlt}));
    // After it: the typed modifier and the sent one still held, nothing else.
    for (UINT mod : {UINT(VK_SHIFT), UINT(VK_CONTROL), UINT(VK_MENU)}) {
        const bool held = mod == c.typed || mod == c.sentOwn;
        EXPECT_EQ(GetKeyState(int(mod)) < 0, held) << mod;
        EXPECT_EQ(GetAsyncKeyState(int(mod)) < 0, held) << mod;
    }
    if (c.sentOwn) TwInputSentKey(w, c.sentOwn, FALSE, FALSE, nullptr, FALSE, c.sentOwn == VK_CONTROL, FALSE);
    app.PumpUntilIdle();
    EXPECT_EQ(GetKeyState(VK_CONTROL) < 0, c.typed == VK_CONTROL);
}

INSTANTIATE_TEST_SUITE_P(Cases, SentState,
                         ::testing::Values(SentStateCase{"CtrlShiftInItsStateOnly", 0, 0, TRUE, TRUE, FALSE, true, true, false},
                                           SentStateCase{"AltInItsStateOnly", 0, 0, FALSE, FALSE, TRUE, false, false, true},
                                           SentStateCase{"TypedShiftNotInItsState", VK_SHIFT, 0, FALSE, FALSE, FALSE, false, false, false},
                                           SentStateCase{"TypedShiftAndCtrlInItsState", VK_SHIFT, 0, TRUE, TRUE, FALSE, true, true, false},
                                           SentStateCase{"CtrlSentAsAKeyFirst", 0, VK_CONTROL, FALSE, TRUE, FALSE, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// xfwm4 and icewm restore a window by giving it its normal size first, then the state: the window hears
// SIZE_RESTORED all the same (a form keeps its state by it, and shows itself again in that state).
TEST_F(WindowTest, ADesktopRestoreToldAfterItsSizeTellsTheWindowItIsRestored) {
    const RECT normal{100, 100, 400, 300};
    HWND w = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, normal);
    app.PumpUntilIdle();
    TwDesktopShowState(w, SW_MAXIMIZE, 0);
    ASSERT_TRUE(IsZoomed(w));
    rec.Clear();
    TwDesktopPlaced(w, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top, 0);
    TwDesktopShowState(w, SW_RESTORE, 0);
    app.PumpUntilIdle();
    EXPECT_FALSE(IsZoomed(w));
    const auto sizes = rec.Of(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wp, WPARAM(SIZE_RESTORED));
    RECT c{};
    GetClientRect(w, &c);
    EXPECT_EQ(sizes.back().lp, MAKELPARAM(c.right, c.bottom));
}

namespace {

// A desktop that shows icons and tells which windows the program asked it to activate.
struct ActivationSpy : NullBackend {
    std::vector<HWND> asked;
    bool ShowState(HWND, State) override { return true; }
    void Activate(HWND h) override { asked.push_back(h); }
};

} // namespace

// openbox minimises a dialog with its owner and restores both at once: the desktop activates the one it
// chooses. Asked besides for each window the model activated on hearing of its restore, it gave the
// keyboard to whichever the program heard of last. The program's own restore still asks.
TEST_F(WindowTest, ARestoreTheDesktopMadeLeavesTheActivationToIt) {
    twuser::Backend* const presentation = twuser::CurrentBackend();
    ActivationSpy spy;
    twuser::SetBackend(&spy);
    HWND owner = TopLevel();
    HWND dialog = CreateWindowExW(0, u"TwTestWindow", u"dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 150, 150, 200, 100,
                                  owner, nullptr, nullptr, nullptr);
    app.PumpUntilIdle();
    for (HWND w : {owner, dialog}) TwDesktopShowState(w, SW_MINIMIZE, 0);
    app.PumpUntilIdle();
    ASSERT_TRUE(IsIconic(owner) && IsIconic(dialog));
    spy.asked.clear();
    for (HWND w : {owner, dialog}) TwDesktopShowState(w, SW_RESTORE, 0);
    app.PumpUntilIdle();
    EXPECT_FALSE(IsIconic(owner) || IsIconic(dialog));
    EXPECT_EQ(spy.asked, std::vector<HWND>{});
    ShowWindow(owner, SW_MINIMIZE);
    ShowWindow(owner, SW_RESTORE);
    app.PumpUntilIdle();
    EXPECT_EQ(spy.asked, std::vector<HWND>{owner});
    DestroyWindow(owner);
    twuser::SetBackend(presentation);
}

namespace {

// What the desktop tells of a window, in the order it tells it: a place (left, top, width, height; a
// negative width: the work area), its maximising, the program placing the window, or a pause of the
// desktop's clock (its steps are a millisecond apart).
struct DesktopStep {
    enum Kind { Placed, Maximised, ProgramPlaced, Pause } kind;
    RECT r{};
};

struct MaximisingCase {
    const char* name;
    std::vector<DesktopStep> steps;
    RECT normal; // where the restored window goes
};

void PrintTo(const MaximisingCase& c, std::ostream* os) { *os << c.name; }

class DesktopMaximising : public WindowTest, public ::testing::WithParamInterface<MaximisingCase> {};

} // namespace

// A desktop maximises in steps told one after another (fluxbox moves the window to the work area's
// corner, sizes it, then says so; others tell the size first): the window goes back to where it was
// before the first. A move the desktop told a while before the maximising was the user's and holds.
TEST_P(DesktopMaximising, TheWindowGoesBackToWhereItWasBeforeTheSteps) {
    const RECT start{100, 100, 400, 300};
    HWND w = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, start);
    app.PumpUntilIdle();
    DWORD clock = 100000;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    for (const DesktopStep& s : GetParam().steps) {
        const RECT r = s.r.right < 0 ? work : s.r;
        ++clock;
        switch (s.kind) {
        case DesktopStep::Placed: TwDesktopPlaced(w, r.left, r.top, r.right - r.left, r.bottom - r.top, clock); break;
        case DesktopStep::Maximised: TwDesktopShowState(w, SW_MAXIMIZE, clock); break;
        case DesktopStep::ProgramPlaced: SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER); break;
        case DesktopStep::Pause: clock += 2000; break;
        }
        app.PumpUntilIdle();
    }
    ASSERT_TRUE(IsZoomed(w));
    ShowWindow(w, SW_RESTORE);
    app.PumpUntilIdle();
    RECT now{};
    GetWindowRect(w, &now);
    const RECT& normal = GetParam().normal;
    EXPECT_TRUE(EqualRect(&now, &normal)) << now.left << "," << now.top << " " << now.right - now.left << "x" << now.bottom - now.top;
}

namespace {
constexpr RECT Work{0, 0, -1, -1};
constexpr RECT Start{100, 100, 400, 300};
constexpr RECT Corner{0, 0, 300, 200}; // the start's size at the work area's corner
constexpr RECT Moved{200, 150, 500, 350};
using S = DesktopStep;
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Steps, DesktopMaximising,
    ::testing::Values(
        MaximisingCase{"CornerThenStateThenSize", {{S::Placed, Corner}, {S::Maximised}, {S::Placed, Work}}, Start},
        MaximisingCase{"CornerThenSizeThenState", {{S::Placed, Corner}, {S::Placed, Work}, {S::Maximised}}, Start},
        MaximisingCase{"SizeThenState", {{S::Placed, Work}, {S::Maximised}}, Start},
        MaximisingCase{"StateThenSize", {{S::Maximised}, {S::Placed, Work}}, Start},
        MaximisingCase{"AMoveAWhileBefore", {{S::Placed, Moved}, {S::Pause}, {S::Placed, Corner}, {S::Maximised}, {S::Placed, Work}}, Moved},
        MaximisingCase{"TheProgramPlacedItBetween", {{S::Placed, Corner}, {S::ProgramPlaced, Moved}, {S::Maximised}, {S::Placed, Work}}, Moved}),
    [](const auto& info) { return std::string(info.param.name); });


namespace {

// weston: the client put down and right of the place asked (its frame's corner there), and not a word.
struct ShiftingDesktop : NullBackend {
    POINT UntoldShift(HWND) override { return POINT{6, 27}; }
};

} // namespace

// The placement names the place to ask for: less what the desktop shifted the window by, normal or
// maximised; given back, it leaves the window where it is. Its true place stays the window's own.
TEST_F(WindowTest, AWindowsPlacementIsThePlaceToAskForWhereTheDesktopShiftedIt) {
    twuser::Backend* const presentation = twuser::CurrentBackend();
    ShiftingDesktop desktop;
    twuser::SetBackend(&desktop);
    HWND w = TopLevel();
    HWND child = CreateWindowExW(0, u"TwTestWindow", u"child", WS_CHILD | WS_VISIBLE, 10, 20, 50, 40, w, nullptr, nullptr, nullptr);
    const RECT asked{94, 73, 494, 373}, at{100, 100, 500, 400}, childAt{10, 20, 60, 60};
    for (int cmd : {SW_SHOWNORMAL, SW_MAXIMIZE}) {
        SCOPED_TRACE(cmd);
        ShowWindow(w, cmd);
        WINDOWPLACEMENT pl{};
        pl.length = sizeof pl;
        ASSERT_TRUE(GetWindowPlacement(w, &pl));
        EXPECT_TRUE(EqualRect(&pl.rcNormalPosition, &asked));
        ASSERT_TRUE(SetWindowPlacement(w, &pl));
        ShowWindow(w, SW_SHOWNORMAL);
        RECT r{};
        GetWindowRect(w, &r);
        EXPECT_TRUE(EqualRect(&r, &at));
    }
    WINDOWPLACEMENT pl{};
    pl.length = sizeof pl;
    ASSERT_TRUE(GetWindowPlacement(child, &pl));
    EXPECT_TRUE(EqualRect(&pl.rcNormalPosition, &childAt));
    DestroyWindow(w);
    twuser::SetBackend(presentation);
}
