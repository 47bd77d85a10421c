// The presentation on a real X server (Xvfb, no window manager), with the test's own X client playing
// what a desktop does behind Qt's back: it moves a withdrawn window, gives the keyboard to no window, or
// takes the pointer onto surfaces of its own that X hears nothing of (a Wayland desktop's XWayland).
// Off X (the offscreen platform) these tests are skipped.
#include "Recorder.h"
#include "qt/QtBackend.h"
#include "tests/support/windows/MenuScript.h"
#include "tests/support/windows/XKeys.h"
#include "tests/support/windows/XWait.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <xcb/xcb.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

using namespace user32_test;
using testing_support::MenuScript;
using testing_support::WaitFor;

namespace {

// Another client of the X server: the desktop, or another program.
class XClient {
public:
    XClient() : c_(xcb_connect(nullptr, nullptr)) {}
    ~XClient() { xcb_disconnect(c_); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool Ok() const { return !xcb_connection_has_error(c_); }
    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
    // Where the window's top-left corner is on the screen.
    QPoint Origin(xcb_window_t w) const {
        xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, Root(), 0, 0), nullptr);
        const QPoint p = r ? QPoint(r->dst_x, r->dst_y) : QPoint(-1, -1);
        free(r);
        return p;
    }
    bool Viewable(xcb_window_t w) const {
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        return viewable;
    }
    // Whether a client holds the pointer: a grab of our own is refused then (and given back at once when not).
    bool PointerHeld() const {
        xcb_grab_pointer_reply_t* r = xcb_grab_pointer_reply(
            c_, xcb_grab_pointer(c_, 0, Root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME), nullptr);
        const bool held = r && r->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (r && r->status == XCB_GRAB_STATUS_SUCCESS) xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
        free(r);
        Sync();
        return held;
    }
    // Each request is done once it returns: the X server answered a question asked after it.
    void MoveBehindQt(xcb_window_t w, QPoint to) const {
        // A desktop that framed the window and withdraws it leaves it where its frame was (marco): a
        // reparenting, of which the window hears no move.
        xcb_reparent_window(c_, w, Root(), int16_t(to.x()), int16_t(to.y()));
        Sync();
    }
    void FocusOn(xcb_window_t w) const {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_NONE, w, XCB_CURRENT_TIME);
        Sync();
    }
    void PointerTo(QPoint p) const {
        xcb_warp_pointer(c_, XCB_NONE, Root(), 0, 0, 0, 0, int16_t(p.x()), int16_t(p.y()));
        Sync();
    }

    // Another program's key sent to the window (a synthetic event, as automation sends one): a press
    // and a release of the key that types `keysym`, the modifiers only in the events' state.
    void SendKey(xcb_window_t w, uint32_t keysym, uint16_t state) const {
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t e{};
            e.response_type = type;
            e.detail = KeycodeOf(keysym);
            e.time = XCB_CURRENT_TIME;
            e.root = Root();
            e.event = w;
            e.same_screen = 1;
            e.state = state;
            xcb_send_event(c_, 1, w, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&e));
        }
        Sync();
    }

private:
    xcb_keycode_t KeycodeOf(uint32_t keysym) const { return testing_support::KeycodeOf(c_, keysym); }
    void Sync() const { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    xcb_connection_t* c_;
};

// A window manager as the program sees it from the root window: it names its check window and lists
// the hidden state among those it keeps (i3 and sway do). Asked `minimises`, it makes a window that asks
// for it (WM_CHANGE_STATE) an icon, a moment later; otherwise never. Gone with the object.
class ListsHiddenState {
public:
    explicit ListsHiddenState(bool minimises) : c_(xcb_connect(nullptr, nullptr)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const xcb_window_t check = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, check, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t hidden = Atom("_NET_WM_STATE_HIDDEN");
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1, &hidden);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 32, 1, &check);
        // The requests to minimise go to the root, for whoever hears its changes or its children's.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root, XCB_CW_EVENT_MASK, &mask);
        Sync();
        if (minimises) desktop_ = std::thread([this] { Minimise(); });
    }
    ~ListsHiddenState() {
        stop_ = true;
        if (desktop_.joinable()) desktop_.join();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        xcb_delete_property(c_, root, Atom("_NET_SUPPORTED"));
        xcb_delete_property(c_, root, Atom("_NET_SUPPORTING_WM_CHECK"));
        Sync();
        xcb_disconnect(c_);
    }
    ListsHiddenState(const ListsHiddenState&) = delete;
    ListsHiddenState& operator=(const ListsHiddenState&) = delete;
    // Manages the window, as it shows: its WM_STATE Normal.
    void Manage(xcb_window_t w) {
        const xcb_atom_t wmState = Atom("WM_STATE");
        const uint32_t normal[] = {1, XCB_NONE};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, wmState, wmState, 32, 2, normal);
        Sync();
    }

private:
    xcb_atom_t Atom(const char* name) const {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }
    void Sync() const { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    // A busy desktop's answer comes late: the program waits for it, not for a time.
    void Minimise() {
        const xcb_atom_t change = Atom("WM_CHANGE_STATE"), wmState = Atom("WM_STATE");
        while (!stop_) {
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&fd, 1, 50);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE && m->type == change && m->data.data32[0] == 3) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    const uint32_t iconic[] = {3, XCB_NONE};
                    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, m->window, wmState, wmState, 32, 2, iconic);
                    xcb_flush(c_);
                }
                free(e);
            }
        }
    }
    xcb_connection_t* c_;
    std::thread desktop_;
    std::atomic<bool> stop_{false};
};

xcb_window_t XId(HWND hwnd) {
    QWindow* w = twqt::WindowOf(hwnd);
    return w ? xcb_window_t(w->winId()) : XCB_NONE;
}

bool QtFocusOn(HWND hwnd) { return QGuiApplication::focusWindow() == (hwnd ? twqt::WindowOf(hwnd) : nullptr); }

void QtEvents() { QCoreApplication::processEvents(); }

class OnX : public WindowTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(x.Ok());
    }
    void Pump() { app.PumpUntilIdle(); }
    // A window on the screen, active, with the keyboard.
    HWND ActiveWindow(RECT r) {
        const HWND w = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, r);
        SetActiveWindow(w);
        WaitFor([this] { Pump(); }, [&] { return x.Viewable(XId(w)); }, "the window shows");
        x.FocusOn(XId(w));
        WaitFor([this] { Pump(); }, [&] { return QtFocusOn(w); }, "the window has the keyboard");
        return w;
    }
    static size_t AppDeactivations(const Recorder& rec, HWND w) {
        size_t n = 0;
        for (const Seen& s : rec.Of(WM_ACTIVATEAPP)) n += s.hwnd == w && !s.wp;
        return n;
    }

    XClient x;
    MenuScript script{app};
};

// XWayland: the pointer over the desktop's own surfaces is over no X window, and X tells no move there.
// The X server here is Xvfb, told to be XWayland by WAYLAND_DISPLAY; the test hides the moves.
class OnXWayland : public OnX {
protected:
    void SetUp() override {
        OnX::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) GTEST_SKIP() << "needs WAYLAND_DISPLAY (a stand-in will do)";
        QCoreApplication::instance()->installNativeEventFilter(&moves);
    }
    void TearDown() override { QCoreApplication::instance()->removeNativeEventFilter(&moves); }

    // Drops the pointer's moves while it is on the desktop's surfaces (core and XInput 2 alike).
    struct Moves : QAbstractNativeEventFilter {
        bool onDesktop = false;
        bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
            const auto* e = static_cast<const xcb_generic_event_t*>(message);
            constexpr uint16_t XiMotion = 6;
            const uint8_t type = e->response_type & 0x7F;
            return onDesktop && (type == XCB_MOTION_NOTIFY ||
                                 (type == XCB_GE_GENERIC && reinterpret_cast<const xcb_ge_generic_event_t*>(e)->event_type == XiMotion));
        }
    } moves;
    // A place on no window of the test's.
    static constexpr QPoint Desktop{1200, 1000};
};

} // namespace

// The program shows a hidden window again where it placed it, though the desktop left the window
// elsewhere as it withdrew it and Qt, not told, believes it still at that place.
TEST_F(OnX, AWindowShownAgainGoesWhereTheProgramPlacedItWhereverTheDesktopLeftIt) {
    const HWND w = TopLevel(WS_POPUP | WS_VISIBLE, RECT{200, 150, 500, 350});
    const xcb_window_t id = XId(w);
    // Qt reads where the window is as it handles the notices of its showing: all handled before the move.
    WaitFor([this] { Pump(); }, [&] { return twqt::WindowOf(w)->isExposed(); }, "the window shows");
    ShowWindow(w, SW_HIDE);
    WaitFor([this] { Pump(); }, [&] { return !twqt::WindowOf(w)->isExposed(); }, "the window hides");
    x.MoveBehindQt(id, QPoint(40, 30));
    Pump();
    ASSERT_EQ(x.Origin(id), QPoint(40, 30));
    ASSERT_EQ(twqt::WindowOf(w)->position(), QPoint(200, 150)) << "Qt heard of the move: the test shows nothing";
    ShowWindow(w, SW_SHOWNA);
    WaitFor([this] { Pump(); }, [&] { return x.Viewable(id); }, "the window shows again");
    EXPECT_EQ(x.Origin(id), QPoint(200, 150));
}

// Whether the desktop minimised the window is what the X server shows (WM_STATE Iconic once asked), not
// the states the desktop lists: one that lists the hidden state and never minimises leaves the window on
// the screen, and the model hears at once that it is shown (its menus and keys work on). One that does
// minimise, if late, leaves it an icon.
TEST_F(OnX, AWindowAskedToMinimiseIsAnIconOnlyWhenTheDesktopMadeItOne) {
    for (const bool minimises : {false, true}) {
        SCOPED_TRACE(minimises ? "a desktop that minimises" : "a desktop that never minimises");
        const HWND w = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{200, 150, 500, 350});
        SetActiveWindow(w);
        WaitFor([this] { Pump(); }, [&] { return x.Viewable(XId(w)); }, "the window shows");
        {
            ListsHiddenState desktop(minimises);
            desktop.Manage(XId(w));
            // Told after the window's WM_STATE: once Qt has heard this, it has heard that too.
            x.FocusOn(XId(w));
            WaitFor([this] { Pump(); }, [&] { return QtFocusOn(w); }, "the window has the keyboard");
            ShowWindow(w, SW_MINIMIZE);
            Pump();
            EXPECT_EQ(IsIconic(w) != FALSE, minimises);
        }
        DestroyWindow(w);
        Pump();
    }
}

// A desktop may give the keyboard to no window while a menu of ours holds the pointer (weston does as a
// popup maps, and gives it back later): that is no leaving yet. Still with no window when the menu
// closes, the keyboard went to another program (a Wayland one, to XWayland), and the program is told it
// is left. With the keyboard back on the window meanwhile, it is not.
TEST_F(OnX, AMenuClosedWhileTheKeyboardIsWithNoWindowTellsTheProgramItIsLeft) {
    const HWND owner = ActiveWindow(RECT{100, 100, 500, 400});
    const HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 101, u"One");
    AppendMenuW(m, MF_STRING, 102, u"Two");
    for (const bool keyboardBack : {true, false}) {
        SCOPED_TRACE(keyboardBack ? "the keyboard back on the window" : "the keyboard still with no window");
        rec.Clear();
        script.Then([&] {
            WaitFor(QtEvents, [&] { return x.PointerHeld(); }, "the menu holds the pointer");
            x.FocusOn(XCB_NONE);
            WaitFor(QtEvents, [] { return QtFocusOn(nullptr); }, "Qt hears the keyboard gone to no window");
            EXPECT_EQ(GetActiveWindow(), owner) << "left while the menu is open";
            if (keyboardBack) {
                x.FocusOn(XId(owner));
                WaitFor(QtEvents, [&] { return QtFocusOn(owner); }, "Qt hears the keyboard back on the window");
            }
            MenuScript::Key(VK_ESCAPE);
        });
        TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr);
        EXPECT_EQ(AppDeactivations(rec, owner), keyboardBack ? 0u : 1u);
        EXPECT_EQ(GetActiveWindow(), keyboardBack ? owner : nullptr);
    }
    DestroyMenu(m);
}

// The keyboard back on a window of ours since it went to no window ends that leaving, though that window
// hides before the menu closes (the progress window going under the tray's menu) and the desktop has not
// given the keyboard to the window the program made active next (here one that takes none): it stays active.
TEST_F(OnX, AMenuClosedAfterTheKeyboardCameBackLeavesTheProgramActiveThoughThatWindowHid) {
    const HWND next = TopLevel(WS_POPUP | WS_VISIBLE, RECT{100, 100, 500, 400});
    const HWND progress = ActiveWindow(RECT{600, 100, 900, 300});
    const HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 101, u"One");
    rec.Clear();
    script.Then([&] {
        WaitFor(QtEvents, [&] { return x.PointerHeld(); }, "the menu holds the pointer");
        x.FocusOn(XCB_NONE);
        WaitFor(QtEvents, [] { return QtFocusOn(nullptr); }, "Qt hears the keyboard gone to no window");
        x.FocusOn(XId(progress));
        WaitFor(QtEvents, [&] { return QtFocusOn(progress); }, "Qt hears the keyboard back on the window");
        ShowWindow(progress, SW_HIDE);  // the menu closes: another window is active now
        WaitFor(QtEvents, [] { return QtFocusOn(nullptr); }, "Qt hears the hidden window's keyboard gone");
        PostMessageW(next, WM_NULL, 0, 0);  // the loop looks again
    });
    TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, next, nullptr);
    EXPECT_EQ(GetActiveWindow(), next);
    EXPECT_EQ(AppDeactivations(rec, next), 0u);
    DestroyMenu(m);
}

// The pointer gone from every X window onto the desktop closes our menus once it was over one since the
// menu took it: also right after a submenu opened, before the next look at the pointer. The submenu
// hands the holds out again and that is no new taking: the pointer was over the owner all along.
TEST_F(OnXWayland, ThePointerGoneOntoTheDesktopRightAfterASubmenuOpensClosesTheMenus) {
    const HWND owner = ActiveWindow(RECT{100, 100, 600, 500});
    const HMENU m = CreatePopupMenu();
    const HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 201, u"Inner");
    AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"&More");
    AppendMenuW(m, MF_STRING, 102, u"Two");
    const QPoint overOwner(500, 400);  // away from the menus
    x.PointerTo(overOwner);
    // The pointer leaves as the submenu opens: before its window shows, with no look at the pointer between.
    rec.handlers[owner] = [&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(wp) == sub) {
            moves.onDesktop = true;
            x.PointerTo(Desktop);
        }
        return std::nullopt;
    };
    script.Then([&] {
        WaitFor(QtEvents, [&] { return x.PointerHeld(); }, "the menu holds the pointer");
        x.PointerTo(overOwner + QPoint(1, 1));  // heard by the menu, which holds the pointer
        WaitFor(QtEvents, [&] { POINT p{}; GetCursorPos(&p); return p.x == 501 && p.y == 401; }, "the menu hears the move");
        MenuScript::Key('M', u"m");
    });
    script.Then([&] {
        ASSERT_EQ(MenuScript::MenuWindows().size(), 2u);
        const bool closing = WaitFor(
            QtEvents, [] { MSG msg; return PeekMessageW(&msg, nullptr, WM_CANCELMODE, WM_CANCELMODE, PM_NOREMOVE) != 0; },
            "the pointer gone onto the desktop closes the menus");
        if (!closing) EndMenu();
        PostMessageW(owner, WM_NULL, 0, 0);  // the loop looks at its queue again (the peek saw it)
    });
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0u);
    EXPECT_TRUE(MenuScript::MenuWindows().empty());
    DestroyMenu(m);
}

// A key another program sent with Ctrl and Shift only in its state (one event, as automation may send a
// shortcut) is heard with them, with the keyboard in the window and a key typed there since it came;
// and they hold for it alone: the first key typed after it, though the first since the keyboard came
// back (whose own state the program takes as the keyboard's), is plain. Nor does its state say which
// mouse buttons are held.
TEST_F(OnX, ModifiersInASentKeysStateHoldForThatKeyAlone) {
    const HWND w = ActiveWindow(RECT{100, 100, 500, 400});
    QWindow* qw = twqt::WindowOf(w);
    std::vector<std::pair<WPARAM, std::pair<bool, bool>>> heard; // key, Shift and Ctrl held at its press
    rec.handlers[w] = [&heard](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KEYDOWN) heard.push_back({wp, {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0}});
        return std::nullopt;
    };
    const auto typed = [&](Qt::Key key, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(qw, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(qw, &up);
        Pump();
    };
    constexpr uint16_t ctrlShift = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL;
    typed(Qt::Key_A, QStringLiteral("a"));
    TwInputMouseButton(150, 150, TW_BUTTON_LEFT, TRUE); // held meanwhile
    x.SendKey(XId(w), 'm', ctrlShift);
    WaitFor([this] { Pump(); }, [&] { return heard.size() == 2; }, "the window hears the key sent");
    EXPECT_FALSE(GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0) << "held after the key sent";
    QFocusEvent out(QEvent::FocusOut), in(QEvent::FocusIn);
    QCoreApplication::sendEvent(qw, &out);
    QCoreApplication::sendEvent(qw, &in);
    x.SendKey(XId(w), 'm', ctrlShift);
    WaitFor([this] { Pump(); }, [&] { return heard.size() == 3; }, "the window hears the key sent after the keyboard came back");
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0) << "a sent key's state (no buttons) let go of the button held";
    TwInputMouseButton(150, 150, TW_BUTTON_LEFT, FALSE);
    typed(Qt::Key_B, QStringLiteral("b"));
    const std::pair<bool, bool> plain{false, false}, both{true, true};
    EXPECT_EQ(heard, (std::vector<std::pair<WPARAM, std::pair<bool, bool>>>{{'A', plain}, {'M', both}, {'M', both}, {'B', plain}}));
}
