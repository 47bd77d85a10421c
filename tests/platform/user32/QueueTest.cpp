// The queue: ordering, filters, WM_QUIT, timers on the manual clock, hooks.
#include "Recorder.h"

#include <string>

using namespace user32_test;

// Drives one thread's message queue and checks what comes out of it, in which order, and which
// hooks see it on the way. Most tests here pump until idle first, so that messages left by window
// creation don't mix with the ones they post. What follows is read back either directly from peeks
// or from what the window procedure recorded in `rec`. Hook procedures are plain functions without
// a context argument, so they share state with the tests through the namespace variables, which a
// test must set or clear before it sends anything.
TEST_F(WindowTest, PeekLeavesMessagesQueuedAndFiltersByRange) {
    HWND w = TopLevel(WS_OVERLAPPEDWINDOW);
    app.PumpUntilIdle();
    PostMessageW(w, WM_USER + 1, 1, 0);
    PostMessageW(w, WM_USER + 5, 5, 0);
    PostMessageW(w, WM_USER + 2, 2, 0);
    MSG m;
    // PM_NOREMOVE only looks: the same WM_USER + 1 has to turn up again in the GetMessageW call
    // below.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 1));
    // The queue holds 1, 5, 2. Both 5 and 2 lie in the range, and 5 wins because it was posted
    // earlier; the filter doesn't sort by message number.
    ASSERT_TRUE(PeekMessageW(&m, w, WM_USER + 2, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 5));
    EXPECT_FALSE(PeekMessageW(&m, w, WM_USER + 6, WM_USER + 9, PM_REMOVE));
    // GetMessageW blocks on an empty queue, so it is called just twice, for the two messages still
    // waiting (1, then 2).
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, UINT(WM_USER + 1));
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, UINT(WM_USER + 2));
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_USER, WM_USER + 100, PM_REMOVE));
}

TEST_F(WindowTest, QuitIsRetrievableWhateverTheFilterAfterPostedMessages) {
    HWND w = TopLevel(WS_OVERLAPPEDWINDOW);
    app.PumpUntilIdle();
    // Quit is requested before the post on purpose: WM_USER must still come out first, since the
    // quit is reported once no posted message is left.
    PostQuitMessage(3);
    PostMessageW(w, WM_USER, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER));
    // WM_QUIT fits neither the window nor the key range, yet it is returned. PM_NOREMOVE leaves it
    // for the GetMessageW below.
    ASSERT_TRUE(PeekMessageW(&m, w, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    // GetMessageW returns 0 for WM_QUIT and -1 on an error, so the result is compared with FALSE
    // exactly.
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.wParam, 3u);
    // Once removed, the quit doesn't come a second time.
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, PaintComesOnlyWhenNothingElseWaitsAndTimersLast) {
    HWND w = TopLevel();
    app.PumpUntilIdle();
    SetTimer(w, 1, 10, nullptr);
    // 20 ms is past the 10 ms period, so the timer is already due before the first peek and could
    // come early if the order were wrong.
    TwAdvanceClock(20);
    InvalidateRect(w, nullptr, TRUE);
    PostMessageW(w, WM_USER, 0, 0);
    TwInputMouseMove(5000, 5000);  // off every window: dropped
    std::vector<UINT> order;
    MSG m;
    while (order.size() < 3 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        // Dispatching is part of the loop because WM_PAINT is generated for as long as the window
        // has an invalid area; default handling validates it and lets the timer have its turn.
        DispatchMessageW(&m);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));
}

// PM_QS_*: a wait that must leave the input to a loop below it takes every other kind, in the usual
// order; the input stays queued, and a quit comes whatever kinds are named.
TEST_F(WindowTest, PeekByKindTakesOnlyTheKindsNamed) {
    HWND w = TopLevel();
    app.PumpUntilIdle();
    // Key input goes to the focus window, so the focus is set before any key is injected.
    SetFocus(w);
    SetTimer(w, 1, 10, nullptr);
    TwAdvanceClock(20);
    InvalidateRect(w, nullptr, TRUE);
    PostMessageW(w, WM_USER, 0, 0);
    TwInputKey('A', TRUE, FALSE, u"a", FALSE);
    TwInputKey('A', FALSE, FALSE, nullptr, FALSE);
    // Drains the queue for the given kinds and returns the message numbers in order. The limit of
    // 8 ends the loop if a message keeps coming back. TranslateMessage isn't called, so a key
    // gives WM_KEYDOWN and WM_KEYUP without a WM_CHAR.
    auto take = [](UINT kinds) {
        std::vector<UINT> got;
        MSG m;
        while (got.size() < 8 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE | kinds)) {
            got.push_back(m.message);
            DispatchMessageW(&m);
        }
        return got;
    };
    // The posted message, which would normally come first, is passed over and stays queued.
    EXPECT_EQ(take(PM_QS_INPUT), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
    // A second key pair gives the next call some input that it has to leave behind.
    TwInputKey('B', TRUE, FALSE, u"b", FALSE);
    TwInputKey('B', FALSE, FALSE, nullptr, FALSE);
    // WM_TIMER appears although no flag is named after it: PM_QS_POSTMESSAGE covers timers too.
    EXPECT_EQ(take(PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE), (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));
    KillTimer(w, 1);
    // Zero names no kind and so filters nothing. The B key pair skipped above is all that is left.
    EXPECT_EQ(take(0), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
    PostQuitMessage(0);
    EXPECT_EQ(take(PM_QS_PAINT), (std::vector<UINT>{WM_QUIT}));
}

TEST_F(WindowTest, TimersFireOnTheManualClockOncePerExpiryAndCallbacksRun) {
    HWND w = TopLevel(WS_OVERLAPPEDWINDOW);
    app.PumpUntilIdle();
    static int callbacks = 0;
    // The callback can't capture, so its counter is static and has to be reset for a repeated run
    // in the same process.
    callbacks = 0;
    SetTimer(w, 7, 100, nullptr);
    SetTimer(nullptr, 0, 250, [](HWND, UINT, UINT_PTR, DWORD) { ++callbacks; });
    rec.Clear();
    // One millisecond short of the first expiry at 100 ms.
    app.Advance(std::chrono::milliseconds(99));
    EXPECT_TRUE(rec.Of(WM_TIMER).empty());
    // The clock now stands at 99 + 401 = 500 ms. Timer 7 expired at 100, 200, 300, 400 and 500,
    // five times; the callback timer at 250 and 500, twice.
    app.Advance(std::chrono::milliseconds(401));
    EXPECT_EQ(rec.Of(WM_TIMER).size(), 5u);
    EXPECT_EQ(rec.Of(WM_TIMER).at(0).wp, 7u);
    EXPECT_EQ(callbacks, 2);
    // A long stall gives one WM_TIMER, not a burst.
    rec.Clear();
    // The clock jumps over ten periods with no pumping in between, so the expiries collapse into
    // one pending message.
    TwAdvanceClock(1000);
    app.PumpUntilIdle();
    EXPECT_EQ(rec.Of(WM_TIMER).size(), 1u);
    EXPECT_TRUE(KillTimer(w, 7));
    // The second call fails because the first one already removed the timer.
    EXPECT_FALSE(KillTimer(w, 7));
    // 99 + 401 + 1000 = 1500 ms on top of the starting tick count: pumping alone doesn't move the
    // clock.
    EXPECT_EQ(GetTickCount(), DWORD(10'000'000 + 1500));
}

namespace {
// Where `Redirect` sends the message; set it before pumping.
HWND redirectTo = nullptr;
LRESULT CALLBACK Redirect(int code, WPARAM wp, LPARAM lp) {
    auto* m = reinterpret_cast<MSG*>(lp);
    // For WH_GETMESSAGE `lp` points to the MSG that the caller is about to receive, so changing
    // `hwnd` here changes where it is dispatched. The PM_REMOVE test leaves messages alone that
    // are merely being looked at.
    if (code == HC_ACTION && wp == PM_REMOVE && m->message == WM_USER + 3) m->hwnd = redirectTo;
    return CallNextHookEx(nullptr, code, wp, lp);
}
} // namespace

TEST_F(WindowTest, GetMessageHookMayRewriteTheMessage) {
    HWND a = TopLevel(WS_OVERLAPPEDWINDOW);
    HWND b = TopLevel(WS_OVERLAPPEDWINDOW);
    app.PumpUntilIdle();
    redirectTo = b;
    HHOOK h = SetWindowsHookExW(WH_GETMESSAGE, Redirect, nullptr, GetCurrentThreadId());
    PostMessageW(a, WM_USER + 3, 0, 0);
    rec.Clear();
    app.PumpUntilIdle();
    // Exactly one record, and it belongs to `b`: the message was moved, not copied, and `a` never
    // got it.
    ASSERT_EQ(rec.Of(WM_USER + 3).size(), 1u);
    EXPECT_EQ(rec.Of(WM_USER + 3).at(0).hwnd, b);
    UnhookWindowsHookEx(h);
}

namespace {
std::vector<UINT> sentSeen;
LRESULT CALLBACK SendHook(int code, WPARAM wp, LPARAM lp) {
    sentSeen.push_back(reinterpret_cast<CWPSTRUCT*>(lp)->message);
    return CallNextHookEx(nullptr, code, wp, lp);
}
} // namespace

TEST_F(WindowTest, SendHooksSeeActivationAndPositionChanges) {
    sentSeen.clear();
    // The hook goes in before the window exists, so that it also sees the messages sent during
    // creation.
    HHOOK h = SetWindowsHookExW(WH_CALLWNDPROC, SendHook, nullptr, 0);
    HWND w = TopLevel();
    UnhookWindowsHookEx(h);
    // Checks presence alone; the order in which these arrive is not part of the test.
    for (UINT m : {WM_ACTIVATEAPP, WM_ACTIVATE, WM_WINDOWPOSCHANGED, WM_CREATE})
        EXPECT_NE(std::find(sentSeen.begin(), sentSeen.end(), m), sentSeen.end()) << m;
    sentSeen.clear();
    SendMessageW(w, WM_USER, 0, 0);
    // The hook was removed above, so a further send must leave no trace.
    EXPECT_TRUE(sentSeen.empty());
    // Registered names are compared without regard to case, and their numbers start at 0xC000.
    EXPECT_EQ(RegisterWindowMessageW(u"KW_DROPFILES"), RegisterWindowMessageW(u"kw_dropfiles"));
    EXPECT_GE(RegisterWindowMessageW(u"KW_DROPFILES"), 0xC000u);
}

namespace {
// Three send hooks (A oldest, C newest) and one that C may install (D), each doing what its case says
// with the messages from WM_USER on, and noting "<hook><message - WM_USER>" as it runs.
enum class Act { Pass, Stop, UnhookSelf, InstallD, Nest, UnhookSelfAndNest, PassAsOldest };
struct ChainHook {
    HHOOK handle = nullptr;
    Act act = Act::Pass;
};
// Index 0 to 2 are A, B and C; index 3 is D, whose handle stays null until InstallD runs.
ChainHook chain[4];
std::string chainSeen;

// Declared ahead because `RunChainHook` installs `ChainProc<3>`, while the template's body calls
// `RunChainHook`.
template <int N> LRESULT CALLBACK ChainProc(int code, WPARAM wp, LPARAM lp);

LRESULT RunChainHook(int n, int code, WPARAM wp, LPARAM lp) {
    const auto* c = reinterpret_cast<const CWPSTRUCT*>(lp);
    ChainHook& h = chain[n];
    // Messages below WM_USER are passed on unnoted, so window traffic can't disturb the expected
    // traces.
    if (c->message < WM_USER) return CallNextHookEx(h.handle, code, wp, lp);
    chainSeen += char('A' + n);
    // Gives one digit, so offsets must stay within 0 to 9: hook 1 seeing WM_USER + 2 notes "B2".
    chainSeen += char('0' + c->message - WM_USER);
    switch (h.act) {
    case Act::Pass: break;
    // Returning without CallNextHookEx ends the walk; older hooks don't see the message.
    case Act::Stop: return 0;
    // The handle is gone when the last line passes it to CallNextHookEx, yet the walk under way
    // must still reach the older hooks.
    case Act::UnhookSelf: UnhookWindowsHookEx(h.handle); break;
    case Act::InstallD:
        chain[3].handle = SetWindowsHookExW(WH_CALLWNDPROC, ChainProc<3>, nullptr, 0);
        // Back to Pass, or the second send would install another D and lose the first handle.
        h.act = Act::Pass;
        break;
    case Act::UnhookSelfAndNest: UnhookWindowsHookEx(h.handle); [[fallthrough]];
    case Act::Nest:
        // Only the outer message nests. Without this test the inner WM_USER + 2 would send again
        // from the same hook without end.
        if (c->message == WM_USER + 1) SendMessageW(c->hwnd, WM_USER + 2, 0, 0);
        break;
    // Passes A's handle instead of its own. Nothing is older than A, so the walk ends there.
    case Act::PassAsOldest: return CallNextHookEx(chain[0].handle, code, wp, lp);
    }
    return CallNextHookEx(h.handle, code, wp, lp);
}

// One distinct function per index, since a hook procedure isn't told which hook it runs for.
template <int N> LRESULT CALLBACK ChainProc(int code, WPARAM wp, LPARAM lp) { return RunChainHook(N, code, wp, lp); }

HWND doomed = nullptr;
int retHookCalls = 0;
// Destroys the target in the middle of the send, after the hook was called but before the window
// procedure would be.
LRESULT CALLBACK DestroyingHook(int code, WPARAM wp, LPARAM lp) {
    const auto* c = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (c->hwnd == doomed && c->message == WM_USER + 9) {
        DestroyWindow(doomed);
        MSG m;
        PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // where destroyed windows are freed
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}
LRESULT CALLBACK CountingRetHook(int code, WPARAM wp, LPARAM lp) {
    if (reinterpret_cast<const CWPRETSTRUCT*>(lp)->message == WM_USER + 9) ++retHookCalls;
    return CallNextHookEx(nullptr, code, wp, lp);
}
} // namespace

TEST_F(WindowTest, SendHooksRunNewestFirstAsFarAsEachPassesTheMessageOn) {
    HWND w = TopLevel();
    app.PumpUntilIdle();
    using enum Act;
    // `first` and `second` are the traces of two identical sends, so a change made during the
    // first shows up in the second.
    struct Case {
        const char* name;
        Act acts[3];  // A, B, C
        const char* first;
        const char* second;
    };
    // In the Nest case C1 and B1 are noted, then B's inner send runs C2 B2 A2 before the outer
    // walk ends with A1. With UnhookSelfAndNest, C is already out when it sends, so the inner walk
    // is B2 A2, the outer goes on with B1 A1, and the second send starts at B.
    const Case cases[] = {
        {"all pass it on", {Pass, Pass, Pass}, "C1B1A1", "C1B1A1"},
        {"the newest keeps it", {Pass, Pass, Stop}, "C1", "C1"},
        {"one unhooks itself while it runs", {Pass, UnhookSelf, Pass}, "C1B1A1", "C1A1"},
        {"one installed meanwhile comes first next time", {Pass, Pass, InstallD}, "C1B1A1", "D1C1B1A1"},
        {"a send from a hook walks the whole chain, then the outer walk goes on", {Pass, Nest, Pass},
         "C1B1C2B2A2A1", "C1B1C2B2A2A1"},
        {"a send from a hook that unhooked itself no longer reaches it", {Pass, Pass, UnhookSelfAndNest},
         "C1B2A2B1A1", "B1A1"},
        {"passing it on as the oldest hook skips the rest", {Pass, Pass, PassAsOldest}, "C1", "C1"},
    };
    const HOOKPROC procs[] = {ChainProc<0>, ChainProc<1>, ChainProc<2>};
    for (const Case& c : cases) {
        // Installed in the order A, B, C, which makes C the newest and the first to run.
        for (int i = 0; i < 3; ++i) chain[i] = {SetWindowsHookExW(WH_CALLWNDPROC, procs[i], nullptr, 0), c.acts[i]};
        for (const char* expected : {c.first, c.second}) {
            chainSeen.clear();
            SendMessageW(w, WM_USER + 1, 0, 0);
            EXPECT_EQ(chainSeen, expected) << c.name;
        }
        // Covers all four entries, as D may have been installed. Clearing each one keeps a stale
        // handle out of the next case.
        for (ChainHook& h : chain) {
            if (h.handle) UnhookWindowsHookEx(h.handle);
            h = {};
        }
    }
    chainSeen.clear();
    SendMessageW(w, WM_USER + 1, 0, 0);
    EXPECT_EQ(chainSeen, "");
}

TEST_F(WindowTest, ResettingTheWindowingTakesEveryHook) {
    const HOOKPROC procs[] = {ChainProc<0>, ChainProc<1>, ChainProc<2>};
    for (int i = 0; i < 3; ++i) chain[i] = {SetWindowsHookExW(WH_CALLWNDPROC, procs[i], nullptr, 0), Act::Pass};
    TwResetWindowing();
    // Made after the reset, so the send below has a live target and an empty trace can only mean
    // that no hook ran.
    HWND w = TopLevel();
    chainSeen.clear();
    SendMessageW(w, WM_USER + 1, 0, 0);
    EXPECT_EQ(chainSeen, "");
    for (ChainHook& h : chain) {
        EXPECT_FALSE(UnhookWindowsHookEx(h.handle));  // gone already
        h = {};
    }
}

TEST_F(WindowTest, AWindowThatASendHookDestroysGetsNothingMore) {
    doomed = TopLevel();
    HWND other = TopLevel();
    app.PumpUntilIdle();
    HHOOK send = SetWindowsHookExW(WH_CALLWNDPROC, DestroyingHook, nullptr, 0);
    HHOOK ret = SetWindowsHookExW(WH_CALLWNDPROCRET, CountingRetHook, nullptr, 0);
    retHookCalls = 0;
    rec.Clear();
    // The window is gone before its procedure could run, so the result is 0.
    EXPECT_EQ(SendMessageW(doomed, WM_USER + 9, 0, 0), 0);
    EXPECT_FALSE(IsWindow(doomed));
    EXPECT_TRUE(rec.Of(WM_USER + 9).empty());
    EXPECT_EQ(retHookCalls, 0);
    // The counter-check: the same message to a surviving window reaches both its procedure and the
    // return hook.
    SendMessageW(other, WM_USER + 9, 0, 0);
    EXPECT_EQ(rec.Of(WM_USER + 9).size(), 1u);
    EXPECT_EQ(retHookCalls, 1);
    UnhookWindowsHookEx(send);
    UnhookWindowsHookEx(ret);
}

TEST_F(WindowTest, MessageWaitTimesOutOnTheManualClock) {
    TopLevel(WS_OVERLAPPEDWINDOW);
    app.PumpUntilIdle();
    const DWORD before = GetTickCount();
    // With no handles the wait is for the queue alone. Nothing arrives, so the wait itself moves
    // the manual clock by its 30 ms.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(GetTickCount() - before, 30u);
    PostMessageW(nullptr, WM_USER, 0, 0);
    // With zero handles, WAIT_OBJECT_0 + 0 means that the queue has something; a message posted to
    // no window counts as well.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT), DWORD(WAIT_OBJECT_0));
}
