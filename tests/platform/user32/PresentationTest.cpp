// What the desktop does to a window reaches the window model: moves, sizes, minimise and maximise,
// the window's size limits, and activation going to another program.
#include "Recorder.h"
#include "qt/QtBackend.h"
#include "tests/support/windows/TrayRecorder.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QWindow>

using namespace user32_test;

namespace {

// A click as the desktop delivers it, at a point of the Qt window.
void ClickAt(QWindow* qw, QPoint local) {
    const QPointF global = qw->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(qw, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(qw, &release);
}

// A decorated window shown on the desktop, and the Qt window that shows it.
class DesktopTest : public WindowTest {
protected:
    void SetUp() override {
        w = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300});
        app.PumpUntilIdle();
        qw = twqt::WindowOf(w);
        ASSERT_NE(qw, nullptr);
    }
    HWND w = nullptr;
    QWindow* qw = nullptr;
};

} // namespace

TEST_F(DesktopTest, ADesktopMoveReachesTheModelSoClicksLandWhereTheyWere) {
    rec.Clear();
    qw->setPosition(qw->position() + QPoint(50, 20));
    app.PumpUntilIdle();
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 120);
    ASSERT_EQ(rec.Of(WM_MOVE).size(), 1u);
    EXPECT_TRUE(rec.Of(WM_SIZE).empty());
    ASSERT_EQ(rec.Of(WM_WINDOWPOSCHANGED).size(), 1u);

    rec.Clear();
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    ClickAt(qw, QPoint(origin.x - r.left + 10, origin.y - r.top + 10));
    app.PumpUntilIdle();
    ASSERT_EQ(rec.Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(rec.Of(WM_LBUTTONDOWN)[0].lp, MAKELPARAM(10, 10));
}

TEST_F(DesktopTest, ADesktopResizeSendsWmSizeAndResizesTheBackingImage) {
    rec.Clear();
    qw->resize(420, 330);
    app.PumpUntilIdle();
    RECT c{};
    GetClientRect(w, &c);
    ASSERT_EQ(rec.Of(WM_SIZE).size(), 1u);
    EXPECT_EQ(rec.Of(WM_SIZE)[0].lp, MAKELPARAM(c.right, c.bottom));
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 420);
    EXPECT_EQ(r.bottom - r.top, 330);
    TwSurface s{};
    ASSERT_TRUE(TwGetWindowSurface(w, &s, nullptr));
    EXPECT_EQ(s.width, 420);
    EXPECT_EQ(s.height, 330);
    EXPECT_TRUE(rec.Of(WM_MOVE).empty());
}

TEST_F(DesktopTest, TheDesktopGetsTheSizeTheWindowKeepsWithinItsLimits) {
    rec.handlers[w] = [](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m != WM_GETMINMAXINFO) return std::nullopt;
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
        mmi->ptMinTrackSize = POINT{250, 150};
        mmi->ptMaxTrackSize = POINT{500, 400};
        return 0;
    };
    SIZE lo{}, hi{};
    ASSERT_TRUE(TwGetTrackLimits(w, &lo, &hi));
    EXPECT_EQ(lo.cx, 250);
    EXPECT_EQ(hi.cy, 400);
    for (const QSize asked : {QSize(100, 80), QSize(900, 700)}) {
        qw->resize(asked);
        app.PumpUntilIdle();
        RECT r{};
        GetWindowRect(w, &r);
        const QSize kept = asked.width() < 250 ? QSize(250, 150) : QSize(500, 400);
        EXPECT_EQ(QSize(r.right - r.left, r.bottom - r.top), kept);
        EXPECT_EQ(qw->size(), kept);
    }
}

TEST_F(DesktopTest, DesktopMinimiseMaximiseAndRestoreReachTheModel) {
    rec.Clear();
    qw->setWindowStates(Qt::WindowMinimized);
    app.PumpUntilIdle();
    EXPECT_TRUE(IsIconic(w));
    ASSERT_FALSE(rec.Of(WM_SIZE).empty());
    EXPECT_EQ(rec.Of(WM_SIZE).back().wp, WPARAM(SIZE_MINIMIZED));
    EXPECT_TRUE(qw->isVisible());  // the desktop keeps it, minimised

    qw->setWindowStates(Qt::WindowMaximized);
    app.PumpUntilIdle();
    EXPECT_FALSE(IsIconic(w));
    EXPECT_TRUE(IsZoomed(w));
    EXPECT_EQ(rec.Of(WM_SIZE).back().wp, WPARAM(SIZE_MAXIMIZED));

    qw->setWindowStates(Qt::WindowNoState);
    app.PumpUntilIdle();
    EXPECT_FALSE(IsZoomed(w));
    EXPECT_EQ(rec.Of(WM_SIZE).back().wp, WPARAM(SIZE_RESTORED));
}

// A window manager may tell the size of a window it maximises before the state (icewm does): the model
// maximises the window then, and the desktop's place holds, for the layout and the clicks.
// The monitor is the screen the desktop maximises on.
struct ScreenAsMonitor {
    explicit ScreenAsMonitor(QWindow* qw) {
        screen = qw->screen()->availableGeometry();
        TwSetMonitorProvider([](TwMonitorDesc* mons, int max) {
            const RECT r{screen.left(), screen.top(), screen.right() + 1, screen.bottom() + 1};
            if (max > 0) mons[0] = TwMonitorDesc{r, r, TRUE};
            return 1;
        });
    }
    ~ScreenAsMonitor() { TwSetMonitorProvider(nullptr); }
    static inline QRect screen;
};

QRect AsQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Where the window goes back to when restored (what a close saves).
QRect NormalPlace(HWND w) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    return GetWindowPlacement(w, &placement) ? AsQRect(placement.rcNormalPosition) : QRect();
}

// It still goes back to the normal place it had before (what a close saves and a restore gives).
TEST_F(DesktopTest, ADesktopMaximiseToldAfterItsSizeKeepsTheDesktopsPlace) {
    const ScreenAsMonitor monitor(qw);
    qw->setWindowStates(Qt::WindowMaximized);
    app.PumpUntilIdle();
    const QRect maximised = qw->geometry();
    qw->setWindowStates(Qt::WindowNoState);
    app.PumpUntilIdle();
    RECT before{};
    GetWindowRect(w, &before);
    const QRect normal = AsQRect(before);
    ASSERT_NE(normal, maximised);
    qw->setGeometry(maximised);
    app.PumpUntilIdle();
    qw->setWindowStates(Qt::WindowMaximized);
    app.PumpUntilIdle();
    EXPECT_TRUE(IsZoomed(w));
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(AsQRect(r), maximised);
    EXPECT_EQ(NormalPlace(w), normal);
}

// A window the desktop made as wide as the screen and the program placed again goes back to the program's
// place: only a size the desktop told just before its maximising is the maximising's.
TEST_F(DesktopTest, TheProgramsPlaceBeforeADesktopMaximiseIsTheNormalOne) {
    const ScreenAsMonitor monitor(qw);
    qw->setWindowStates(Qt::WindowMaximized);
    app.PumpUntilIdle();
    const QRect maximised = qw->geometry();
    qw->setWindowStates(Qt::WindowNoState);
    app.PumpUntilIdle();
    qw->setGeometry(maximised);
    app.PumpUntilIdle();
    SetWindowPos(w, nullptr, 120, 110, 320, 210, SWP_NOZORDER | SWP_NOACTIVATE);
    app.PumpUntilIdle();
    qw->setWindowStates(Qt::WindowMaximized);
    app.PumpUntilIdle();
    ASSERT_TRUE(IsZoomed(w));
    EXPECT_EQ(NormalPlace(w), QRect(120, 110, 320, 210));
}

// The program placing a framed window with its title bar above the screen moves it down, once; the desktop
// placing it so keeps it there (it knows its frames: a maximised window's may reach beyond the screen).
TEST_F(DesktopTest, OnlyThePlaceTheProgramChoseIsMovedToKeepTheTitleBarOnTheScreen) {
    ASSERT_GT(qw->frameMargins().top(), 0);
    SetWindowPos(w, nullptr, 120, 0, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    app.PumpUntilIdle();
    EXPECT_EQ(qw->frameGeometry().top(), 0);
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.top, qw->frameMargins().top());
    qw->setFramePosition(QPoint(140, -qw->frameMargins().top()));
    app.PumpUntilIdle();
    EXPECT_LT(qw->frameGeometry().top(), 0);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.top, 0);
}

TEST_F(DesktopTest, TheProgramsOwnMaximiseSurvivesTheResizeTheDesktopEchoes) {
    ShowWindow(w, SW_MAXIMIZE);
    app.PumpUntilIdle();
    EXPECT_TRUE(IsZoomed(w));
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(qw->geometry(), QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    ShowWindow(w, SW_RESTORE);
    app.PumpUntilIdle();
    EXPECT_FALSE(IsZoomed(w));
    GetWindowRect(w, &r);
    const RECT before{100, 100, 400, 300};
    EXPECT_TRUE(EqualRect(&r, &before));
}

// A desktop with a window manager: it shows icons and maximises (unless told it does not maximise); what
// the model asks of it is recorded.
class ManagedDesktop : public testing_support::TrayRecorder {
public:
    std::vector<State> states;
    int hides = 0, placings = 0;
    bool maximizes = true;
    bool ShowState(HWND, State state) override {
        states.push_back(state);
        return state != Maximized || maximizes;
    }
    void Hide(HWND h) override {
        ++hides;
        TrayRecorder::Hide(h);
    }
    void Geometry(HWND h, const RECT& r) override {
        ++placings;
        TrayRecorder::Geometry(h, r);
    }
};

// The program's own minimise leaves the window on the desktop as an icon (hidden, a window whose program
// has no taskbar button of its own could never come back); restored, it is back there in the state it
// left: normal and placed by the program, or maximised by the desktop, which sizes it.
TEST_F(DesktopTest, TheProgramsMinimiseIsTheDesktopsIconWithAWindowManager) {
    using S = twuser::Backend::State;
    ManagedDesktop desktop;
    ShowWindow(w, SW_MINIMIZE);
    ShowWindow(w, SW_RESTORE);
    ShowWindow(w, SW_MAXIMIZE);
    ShowWindow(w, SW_MINIMIZE);
    desktop.placings = 0;
    ShowWindow(w, SW_RESTORE); // back to maximised
    EXPECT_TRUE(IsZoomed(w));
    EXPECT_EQ(desktop.placings, 0);
    EXPECT_EQ(desktop.states, (std::vector<S>{S::Iconic, S::Normal, S::Maximized, S::Iconic, S::Maximized}));
    EXPECT_EQ(desktop.hides, 0);
    // Shown again after being hidden as an icon, it is shown and made an icon again.
    ShowWindow(w, SW_MINIMIZE);
    ShowWindow(w, SW_HIDE);
    ShowWindow(w, SW_SHOWMINNOACTIVE);
    EXPECT_EQ(desktop.hides, 1);
    EXPECT_EQ(desktop.states.back(), S::Iconic);
}

// A desktop that does not maximise: the window shows normal there, placed over the work area by the
// program, also back from an icon; restored, it is placed back.
TEST_F(DesktopTest, ADesktopThatDoesNotMaximiseShowsTheWindowPlacedByTheProgram) {
    using S = twuser::Backend::State;
    ManagedDesktop desktop;
    desktop.maximizes = false;
    ShowWindow(w, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(w));
    EXPECT_GT(desktop.placings, 0);
    ShowWindow(w, SW_MINIMIZE);
    desktop.placings = 0;
    ShowWindow(w, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(w));
    EXPECT_GT(desktop.placings, 0);
    EXPECT_EQ(desktop.states, (std::vector<S>{S::Maximized, S::Iconic, S::Normal})); // asked once
    ShowWindow(w, SW_RESTORE);
    RECT r{};
    GetWindowRect(w, &r);
    const RECT before{100, 100, 400, 300};
    EXPECT_TRUE(EqualRect(&r, &before));
}

// Without a window manager (the offscreen platform has none) a minimised window is hidden, and a
// maximised one is placed by the program.
TEST_F(DesktopTest, WithoutAWindowManagerTheMinimisedWindowIsHidden) {
    ShowWindow(w, SW_MINIMIZE);
    app.PumpUntilIdle();
    EXPECT_FALSE(qw->isVisible());
    ShowWindow(w, SW_RESTORE);
    app.PumpUntilIdle();
    ASSERT_NE(twqt::WindowOf(w), nullptr);
    EXPECT_TRUE(twqt::WindowOf(w)->isVisible());
}

// A dialog is transient for the window that owns it, so the desktop keeps it above that window; the
// owner's topmost band is the dialog's too (a stay-on-top window's dialog would open under it).
TEST_F(DesktopTest, AnOwnedWindowIsTransientForItsOwnerAndSharesItsTopmostBand) {
    const HWND top = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{50, 50, 300, 300}, WS_EX_TOPMOST);
    const HWND dlg = CreateWindowExW(0, u"TwTestWindow", u"dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 80, 80, 200, 150, top,
                                     nullptr, nullptr, nullptr);
    const HWND plain = CreateWindowExW(0, u"TwTestWindow", u"plain", WS_POPUP | WS_CAPTION | WS_VISIBLE, 80, 80, 200, 150, w,
                                       nullptr, nullptr, nullptr);
    app.PumpUntilIdle();
    QWindow* qd = twqt::WindowOf(dlg);
    QWindow* qp = twqt::WindowOf(plain);
    ASSERT_NE(qd, nullptr);
    ASSERT_NE(qp, nullptr);
    EXPECT_EQ(qd->transientParent(), twqt::WindowOf(top));
    EXPECT_TRUE(qd->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(qp->transientParent(), qw);
    EXPECT_FALSE(qp->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(qw->transientParent(), nullptr);
    DestroyWindow(dlg);
    DestroyWindow(plain);
    DestroyWindow(top);
}

TEST_F(DesktopTest, ActivationGoingToAnotherProgramSendsActivateAppFalse) {
    qw->requestActivate();
    app.PumpUntilIdle();
    ASSERT_EQ(GetActiveWindow(), w);
    rec.Clear();
    QWindow other;  // another program's window, as far as ours can tell
    other.setGeometry(600, 100, 100, 100);
    other.show();
    other.requestActivate();
    app.PumpUntilIdle();
    ASSERT_EQ(rec.Of(WM_ACTIVATEAPP).size(), 1u);
    EXPECT_EQ(rec.Of(WM_ACTIVATEAPP)[0].wp, WPARAM(FALSE));
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

// The program made active a window that takes no focus (a borderless tool window), then hid the window
// that held the desktop's focus; the desktop tells of that window's loss late, once the focus is no
// longer the program's. The model passed activation on when it hid the window: the notice is stale and
// is no other program's activation.
TEST_F(DesktopTest, ALateFocusLossOfAWindowTheProgramHidLeavesTheApplicationActive) {
    const HWND tool = TopLevel(WS_POPUP, RECT{450, 100, 550, 200}, WS_EX_TOOLWINDOW);
    ShowWindow(tool, SW_SHOWNA);
    qw->requestActivate();
    app.PumpUntilIdle();
    ASSERT_EQ(GetActiveWindow(), w);
    TwInputActivate(tool);
    ShowWindow(w, SW_HIDE);
    app.PumpUntilIdle();
    ASSERT_EQ(GetActiveWindow(), tool);
    ASSERT_EQ(QGuiApplication::focusWindow(), qw);
    rec.Clear();
    QWindow elsewhere;  // where the focus went: none of the program's windows
    elsewhere.setGeometry(600, 100, 100, 100);
    elsewhere.show();
    elsewhere.requestActivate();
    app.PumpUntilIdle();
    ASSERT_EQ(QGuiApplication::focusWindow(), &elsewhere);
    EXPECT_EQ(GetActiveWindow(), tool);
    EXPECT_TRUE(rec.Of(WM_ACTIVATEAPP).empty());
    DestroyWindow(tool);
}

TEST_F(DesktopTest, AnInputMethodsTextReachesTheFocusedEditAndItsWindowGoesBesideTheCaret) {
    HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 24, w, nullptr,
                                nullptr, nullptr);
    SetFocus(edit);
    app.Type("a");
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImCursorRectangle);
    QCoreApplication::sendEvent(qw, &query);
    EXPECT_TRUE(query.value(Qt::ImEnabled).toBool());
    POINT caret{};
    GetCaretPos(&caret);
    ClientToScreen(edit, &caret);
    EXPECT_EQ(query.value(Qt::ImCursorRectangle).toRect().topLeft(), qw->mapFromGlobal(QPoint(caret.x, caret.y)));

    QInputMethodEvent preedit(QStringLiteral("nih"), {});  // still composing: nothing typed yet
    QCoreApplication::sendEvent(qw, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf16(u"\u65E5\u672C\U0001F600"));
    QCoreApplication::sendEvent(qw, &commit);
    app.PumpUntilIdle();
    char16_t text[16] = {};
    GetWindowTextW(edit, text, 16);
    EXPECT_EQ(std::u16string(text), u"a\u65E5\u672C\U0001F600");
}
