// The Qt presentation: a QRasterWindow per visible top-level window showing its backing image, Qt input
// turned into the window model's input, the desktop clipboard, and screens into the metrics.
#include "qt/QtBackend.h"
#include "qt/StatusNotifierItem.h"
#include "win/shell32/trayapi.h"
#include "win/user32/Backend.h"
#include "win/kernel32/Utf8.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QLibraryInfo>
#include <QDBusConnection>
#include <QDropEvent>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QRegion>
#include <QScreen>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <memory>
#include <utility>

namespace twqt {

namespace {

// Files of a drag or of the clipboard by their names' bytes. A URI list percent-encodes a name's bytes,
// which QUrl::toLocalFile reads as UTF-8: a byte that is not UTF-8 would name another file. Each byte
// that is not UTF-8 is carried as U+DC00 + the byte (win/kernel32/Utf8.h). A file on another host is
// "//host/path", as QUrl gives it.
QStringList LocalFiles(const QMimeData* m) {
    QStringList files;
    if (!m) return files;
    for (QByteArray uri : m->data(QStringLiteral("text/uri-list")).split('\n')) {
        uri = uri.trimmed();
        if (uri.size() < 5 || uri.left(5).toLower() != "file:") continue;
        QByteArray path = uri.mid(5);
        path.truncate(std::min<qsizetype>(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'),
                                          path.indexOf('#') < 0 ? path.size() : path.indexOf('#')));
        if (path.startsWith("//")) {
            const qsizetype slash = path.indexOf('/', 2);
            const QByteArray host = path.mid(2, slash < 0 ? -1 : slash - 2);
            path = slash < 0 ? QByteArray("/") : path.mid(slash);
            if (!host.isEmpty() && host.toLower() != "localhost") path = "//" + host + path;
        }
        const QByteArray bytes = QByteArray::fromPercentEncoding(path);
        if (bytes.isEmpty()) continue;
        const std::u16string name = winkernel::Utf8ToUtf16(bytes.constData(), size_t(bytes.size()));
        files << QString::fromUtf16(name.data(), qsizetype(name.size()));
    }
    return files;
}

// A file's URI, its name's bytes percent-encoded.
QByteArray FileUri(const QString& file) {
    const std::string bytes = winkernel::Utf16ToUtf8(reinterpret_cast<const char16_t*>(file.utf16()), size_t(file.size()));
    return "file://" + QByteArray::fromStdString(bytes).toPercentEncoding("/");
}

int TwButton(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return TW_BUTTON_LEFT;
    case Qt::RightButton: return TW_BUTTON_RIGHT;
    case Qt::MiddleButton: return TW_BUTTON_MIDDLE;
    case Qt::BackButton: return TW_BUTTON_X1;
    case Qt::ForwardButton: return TW_BUTTON_X2;
    default: return 0;
    }
}

Qt::CursorShape ShapeOf(int id) {
    switch (id) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32640:
    case 32646: return Qt::SizeAllCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

// The window the program last asked the desktop to activate, until the desktop has done so: an
// activation of another of our windows arriving meanwhile was asked for earlier and is stale. Told to
// the model, it would start a round of the two windows taking activation from each other.
HWND requestedActive = nullptr;

// Whether the model's modifier keys may be out of step with the keyboard: at the start, and after the
// focus left or came back (what was pressed or let go meanwhile went to another program). The next key
// or button then brings them in step, by the state it was made with. Not the keyboard's state when the
// focus notice is read: on a busy machine input typed after that notice is already under way then (a
// Shift held for a capital letter typed after a Tab made the Tab go backwards).
bool modifiersUnsure = true;

// When the Qt event being passed on to the model was made (Backend::InputTime): its timestamp, the X
// server's time on X. 0 between events.
DWORD inputTime = 0;

class Passing {
public:
    explicit Passing(const QInputEvent* e) { inputTime = DWORD(e->timestamp()); }
    ~Passing() { inputTime = 0; }
    Passing(const Passing&) = delete;
    Passing& operator=(const Passing&) = delete;
};

// A window manager that takes a key of its own (Alt+F10, its maximising) grabs the keyboard: the program
// hears the keys pressed before it, then a focus notice of the grab, and never the key taken, nor often
// the release of those keys. The X time of the first key or button event after such a grab, in the
// order the X server sent them (Qt passes them on later, after everything read with them): reached,
// the model is told keys were taken there, and the modifier keys are brought in step by it.
std::vector<DWORD> afterGrab;
bool grabSeen = false;

// A popup of ours holds the pointer (a menu, a dropped list), and the keyboard went to no window while it
// did: weston gives the keyboard to no window as a popup of ours maps (or as a dialog closes) and back to
// the main window a moment later (over a second on a busy machine). The popup stays open meanwhile: the
// program was not left for another, and the user's click that opened it would have been undone. The
// model hears that it was left once the last popup has closed, if no window of ours has the keyboard then.
bool popupHolds = false;
bool leftWhilePopupHeld = false;

// The X server's time of the latest of its notices read that tell one (a property changed, a key, a
// button): the desktop's clock for its changes of our windows, told in order with them.
DWORD serverTime = 0;

// Keys another program sent to one of our windows (a synthetic event, as automation sends one), in the
// order the X server passed them on, until Qt passes each on: the window each was sent to takes it,
// wherever the keyboard is. Such a key tells nothing of the server's clock or of a grab.
struct SentKey {
    DWORD time;
    quint32 code;
    bool press;
    HWND to;
};
std::vector<SentKey> sentKeys;

// The window the key event was sent to by another program (once), or null for a key typed.
HWND SentTo(const QKeyEvent* e) {
    const bool press = e->type() == QEvent::KeyPress;
    auto it = std::find_if(sentKeys.begin(), sentKeys.end(), [&](const SentKey& k) {
        return k.time == DWORD(e->timestamp()) && k.code == e->nativeScanCode() && k.press == press;
    });
    if (it == sentKeys.end()) return nullptr;
    const HWND to = it->to;
    sentKeys.erase(it);
    return to;
}

// Whether the event made at `time` is the first after a grab (once).
bool FirstAfterGrab(DWORD time) {
    auto it = std::find(afterGrab.begin(), afterGrab.end(), time);
    if (it == afterGrab.end()) return false;
    afterGrab.erase(it);
    return true;
}

// `own` is the modifier key the event is of (0 for none): its own press or release says it.
void SyncModifiers(Qt::KeyboardModifiers m, UINT own = 0) {
    if (!modifiersUnsure) return;
    modifiersUnsure = false;
    const auto held = [&](UINT vk, Qt::KeyboardModifier mod) {
        return vk == own ? (GetAsyncKeyState(int(vk)) < 0) : bool(m & mod);
    };
    TwSyncModifiers(held(VK_SHIFT, Qt::ShiftModifier), held(VK_CONTROL, Qt::ControlModifier), held(VK_MENU, Qt::AltModifier));
}

xcb_connection_t* Connection();
xcb_atom_t Atom(xcb_connection_t* c, const char* name);
xcb_window_t Root(xcb_connection_t* c);
void AskActive(xcb_connection_t* c, xcb_window_t w, xcb_window_t active = XCB_NONE);
bool OnWaylandDesktop();
bool KeyboardWithNoWindow();
bool ServerOrigin(const QWindow* w, QPoint& origin);
bool FrameOrigin(const QWindow* w, QPoint& origin);
HWND ShownAt(const QPoint& screenPoint);
bool FrameExtents(const QWindow* w, QMargins& extents);

class TwWindow : public QRasterWindow {
public:
    explicit TwWindow(HWND hwnd) : hwnd_(hwnd) {
        framingTimer_.setSingleShot(true);
        framingTimer_.setInterval(FramingWaitMs);
        QObject::connect(&framingTimer_, &QTimer::timeout, this, [this] { askedAgain_ = false; });
        pointerWatch_.setInterval(PointerWatchMs);
        QObject::connect(&pointerWatch_, &QTimer::timeout, this, [this] { WatchPointer(); });
    }

    // The program minimised or restored the window: the echo of that change is not the desktop's. A
    // maximised window is only placed so, and the desktop restoring it would undo that.
    void SetStateQuietly(Qt::WindowStates st) {
        reported_ = st;
        setWindowStates(st);
    }

    // Asks the desktop to minimise the window and says whether it did: what the X server shows (the
    // window's WM_STATE Iconic), not the states the desktop lists, which i3 and sway list with the hidden
    // one and never minimise. Heard on a connection of its own, which hears the window's property changes
    // from before the request on (Qt's notices wait for the event loop, the model's input with them), for
    // as long as a desktop takes to answer.
    bool Minimise() {
        if (!Connection() || !handle()) return false;
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const xcb_window_t id = xcb_window_t(winId());
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &mask);
        const xcb_atom_t wmState = Atom(c, "WM_STATE"); // a round trip: the mask holds from here on
        SetStateQuietly(Qt::WindowMinimized);
        xcb_flush(Connection());
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(MinimiseWaitMs);
        bool iconic = StateOn(c, id, wmState) == IconicState;
        while (!iconic && !xcb_connection_has_error(c)) {
            xcb_generic_event_t* e = xcb_poll_for_event(c);
            if (!e) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
                pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
                if (left.count() <= 0 || poll(&fd, 1, int(left.count())) <= 0) break;
                continue;
            }
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            const bool changed = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && p->atom == wmState;
            free(e);
            if (changed) iconic = StateOn(c, id, wmState) == IconicState;
        }
        xcb_disconnect(c);
        return iconic;
    }

    // The program shows the window, not as an icon: one the desktop holds as an icon (WM_STATE Iconic)
    // comes back at once, whatever Qt believes of it. Qt maps it only when it knows it minimised, and a
    // map brings back only an icon the desktop unmapped; Enlightenment, mutter and its kin keep an icon
    // mapped and hear no map. Asked to activate it, as a pager asks, every desktop shows it.
    void ShowFromIcon() {
        xcb_connection_t* c = Connection();
        if (!c || !handle() || !isVisible() || DesktopState() != IconicState) return;
        const xcb_window_t id = xcb_window_t(winId());
        xcb_map_window(c, id);
        AskActive(c, id);
        xcb_flush(c);
    }

    // What the window holds of the desktop's input. A popup of ours (a menu, a list) takes the pointer
    // while it is open, so that a click anywhere reaches it and closes it, whatever the desktop does
    // with the focus on such a click (mutter and its kin do nothing); a menu opened while another
    // program has the keyboard takes the keyboard too. The X server grabs only a window on the screen,
    // and not while another program holds a grab (the window manager's, as it maps a window): the grab
    // is made once the window shows, and tried again until it holds.
    enum class Hold { None, Pointer, PointerAndKeyboard };
    void Grab(Hold want) {
        if (heldKeyboard_ && want != Hold::PointerAndKeyboard) {
            heldKeyboard_ = false;
            setKeyboardGrabEnabled(false);
        }
        if (heldPointer_ && want == Hold::None) {
            heldPointer_ = false;
            setMouseGrabEnabled(false);
        }
        const bool taking = wanted_ == Hold::None && want != Hold::None;
        wanted_ = want;
        TryGrab();
        if (want == Hold::None) pointerWatch_.stop();
        else if (taking && OnWaylandDesktop()) {
            pointerWasIn_ = false;
            pointerWatch_.start();
        }
    }
    bool HoldsPointer() const { return heldPointer_; }

    void SetPlacedByProgram(bool on) { placedByProgram_ = on; }

    // How far from the place asked at its latest showing the desktop put the window without telling.
    QPoint UntoldShift() const { return untoldShift_; }

    // The program places the window (the client area's screen rectangle).
    void Place(const RECT& r) {
        programPlaced_ = askedAgain_ = true;
        placedOrigin_ = QPoint(r.left, r.top);
        placedSize_ = QSize(r.right - r.left, r.bottom - r.top);
        setGeometry(QRect(placedOrigin_, placedSize_));
        HoldSizeLimits();
    }

    // The desktop sizes a framed window within limits: a window of a fixed size (no sizing frame) has
    // its size as both; a sizable one the limits it asks for, which hold the desktop's sizing as they
    // hold the program's.
    void SetSizeLimits(bool decorated, bool sizable) {
        decorated_ = decorated;
        fixed_ = decorated && !sizable;
    }

    // The limits the desktop is told: the smallest and the largest size, written over the size hints Qt
    // gives with each placing (Qt's own limits would hold the program's placing to them too).
    void HoldSizeLimits() {
        xcb_connection_t* c = Connection();
        if (!decorated_ || !c || !handle()) return;
        QSize lo = placedSize_, hi = placedSize_; // the size placed last: Qt's geometry follows later
        if (!fixed_ && !TrackLimits(hwnd_, lo, hi)) return;
        const xcb_window_t id = xcb_window_t(winId());
        // WM_SIZE_HINTS: flags, x, y, width, height, min width and height, max width and height, ...
        constexpr uint32_t MinSize = 1u << 4, MaxSize = 1u << 5;
        uint32_t hints[18] = {};
        if (xcb_get_property_reply_t* r = xcb_get_property_reply(
                c, xcb_get_property(c, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), nullptr)) {
            const int n = std::min(xcb_get_property_value_length(r), int(sizeof hints));
            if (r->format == 32 && n > 0) std::memcpy(hints, xcb_get_property_value(r), size_t(n));
            free(r);
        }
        hints[0] |= MinSize | MaxSize;
        hints[5] = uint32_t(lo.width());
        hints[6] = uint32_t(lo.height());
        hints[7] = uint32_t(hi.width());
        hints[8] = uint32_t(hi.height());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    }

    // The tracking limits a sizable window asks for; a side the window does not limit (its largest
    // size is the system's default one) has no largest size to the desktop.
    static bool TrackLimits(HWND hwnd, QSize& lo, QSize& hi) {
        SIZE minTrack{}, maxTrack{};
        if (!TwGetTrackLimits(hwnd, &minTrack, &maxTrack)) return false;
        constexpr int Unlimited = 32767;
        const int cx = std::max(GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CXSCREEN));
        const int cy = std::max(GetSystemMetrics(SM_CYMAXTRACK), GetSystemMetrics(SM_CYSCREEN));
        lo = QSize(int(minTrack.cx), int(minTrack.cy));
        hi = QSize(maxTrack.cx < cx ? int(maxTrack.cx) : Unlimited, maxTrack.cy < cy ? int(maxTrack.cy) : Unlimited);
        return true;
    }

    // Shows the window at the program's place, wherever the desktop's withdrawal left it: marco puts a
    // withdrawn window where its frame was, which Qt does not hear of, and Qt, taking the window for
    // where it was placed, moves it nowhere when placed there again. Framed anew, the window was then its
    // frame's size up and left of its place, and the program heard that as its new place (a dialog closed
    // and opened again at once crept so each time). A window the desktop is still withdrawing (its
    // WM_STATE not yet taken away) shows once that is done, as the X conventions ask of a client that
    // maps a window again: mapped before, marco at times never showed it.
    void ShowPlaced() {
        awaitingWithdrawal_ = Managed();
        if (!awaitingWithdrawal_) return ShowNow();
        // Should the desktop never say so, the window shows all the same.
        QTimer::singleShot(WithdrawalWaitMs, this, [this] { Withdrawn(); });
    }
    // The desktop told the edges of the frame it put around the window.
    void FrameNoticed() { KeepClientWhereAsked(); }
    // The desktop put the window in a frame of its own, or moved or sized that frame: the window may be
    // elsewhere on the screen, which a desktop that keeps the conventions tells the window, and weston
    // does not. Looked at before the next input (CatchUp).
    void FrameChanged() {
        frameChanged_ = true;
        LearnUntoldShift();
    }
    // The desktop changed the window's WM_STATE.
    void StateNoticed() {
        if (awaitingWithdrawal_ && !Managed()) Withdrawn();
    }
    void Hide() {
        awaitingWithdrawal_ = false;
        hide();
    }

private:
    static constexpr int WithdrawalWaitMs = 1000;
    static constexpr int MinimiseWaitMs = 1000;
    static constexpr int FramingWaitMs = 10000;
    void Withdrawn() {
        if (!awaitingWithdrawal_) return;
        awaitingWithdrawal_ = false;
        ShowNow();
    }
    void ShowNow() {
        if (!isVisible()) {
            // Qt may have heard the desktop's notice of the withdrawal meanwhile (marco names its frame's
            // corner), and its show writes the place it believes into the size hints the desktop may place
            // the window by: Options shown again while marco withdrew it asked for its frame's corner (and
            // came up its title bar's height too high). Qt is told the program's place again first.
            const QRect placed(placedOrigin_, placedSize_);
            if (geometry() != placed) setGeometry(placed);
            MoveToPlacedOrigin();
            // Framed anew: where the desktop puts it is learnt anew.
            untoldShift_ = QPoint();
            shiftUnlearnt_ = true;
            if (!(windowStates() & Qt::WindowMinimized)) MapAsNormal();
        }
        show();
        HoldSizeLimits();
        WatchFraming();
    }
    // A window shown as a window, not an icon, asks the desktop for that as it maps: Qt wrote the iconic
    // state into its hints when it was minimised and leaves it there once the desktop gave the window
    // back, so a desktop mapped the window, hidden and shown again, as an icon.
    void MapAsNormal() {
        xcb_connection_t* c = Connection();
        if (!c || !handle()) return;
        const xcb_window_t id = xcb_window_t(winId());
        // WM_HINTS: flags, input, initial state, ...; the state is read when StateHint is among the flags.
        constexpr uint32_t StateHint = 1u << 1, NormalState = 1;
        uint32_t hints[9] = {};
        if (xcb_get_property_reply_t* r = xcb_get_property_reply(
                c, xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr)) {
            const int n = std::min(xcb_get_property_value_length(r), int(sizeof hints));
            if (r->format == 32 && n > 0) std::memcpy(hints, xcb_get_property_value(r), size_t(n));
            free(r);
        }
        if ((hints[0] & StateHint) && hints[2] == NormalState) return;
        hints[0] |= StateHint;
        hints[2] = NormalState;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    }
    // Asks the X server itself for the window at the program's place (Qt believes it is there already).
    void MoveToPlacedOrigin() {
        xcb_connection_t* c = Connection();
        if (!c || !handle()) return;
        const uint32_t origin[] = {uint32_t(placedOrigin_.x()), uint32_t(placedOrigin_.y())};
        xcb_configure_window(c, xcb_window_t(winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, origin);
        xcb_flush(c);
    }
    // A hidden window the desktop still manages: its WM_STATE is there and not WithdrawnState (0).
    bool Managed() const { return !isVisible() && DesktopState() != WithdrawnState; }
    // The window's WM_STATE as the desktop last set it (WithdrawnState when there is none, or off X).
    static constexpr uint32_t WithdrawnState = 0, IconicState = 3;
    uint32_t DesktopState() const {
        xcb_connection_t* c = Connection();
        if (!c || !handle()) return WithdrawnState;
        static const xcb_atom_t wmState = Atom(c, "WM_STATE");
        return StateOn(c, xcb_window_t(winId()), wmState);
    }
    static uint32_t StateOn(xcb_connection_t* c, xcb_window_t id, xcb_atom_t wmState) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, id, wmState, wmState, 0, 1), nullptr);
        const uint32_t state = r && r->format == 32 && xcb_get_property_value_length(r) >= 4
                                   ? *static_cast<const uint32_t*>(xcb_get_property_value(r))
                                   : WithdrawnState;
        free(r);
        return state;
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        TwSurface s{};
        POINT origin{};
        if (!TwGetWindowSurface(hwnd_, &s, &origin)) return;
        const QImage image(static_cast<const uchar*>(s.bits), s.width, s.height, s.stride, QImage::Format_RGB32);
        QPainter p(this);
        // The rest of the backing store still shows the image, unless it was resized (and so lost).
        if (image.size() != painted_ || size() != backing_) {
            p.drawImage(0, 0, image);
            painted_ = image.size();
            backing_ = size();
            return;
        }
        for (const QRect& r : e->region()) p.drawImage(r.topLeft(), image, r);
    }

    // Framed now (the desktop frames a window before it shows it): its title bar must be on the screen.
    void exposeEvent(QExposeEvent* e) override {
        QRasterWindow::exposeEvent(e);
        if (!isExposed()) return;
        KeepClientWhereAsked();
        KeepTitleBarOnScreen();
        TryGrab();
    }

    void mousePressEvent(QMouseEvent* e) override { Button(e, true); }
    // Qt follows the second press of a double click with this event of its own: the press has reached
    // the model already, which decides double clicks itself.
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent* e) override { Button(e, false); }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Held, the window hears the pointer's moves over every X window, and only over them.
        if (heldPointer_) pointerWasIn_ = true;
        CatchUp();
        const Passing passing(e);
        const QPoint g = e->globalPosition().toPoint();
        TwInputMouseMoveOn(hwnd_, g.x(), g.y());
    }
    void wheelEvent(QWheelEvent* e) override {
        CatchUp();
        const Passing passing(e);
        const QPoint g = e->globalPosition().toPoint();
        const QPoint d = e->angleDelta();
        SyncModifiers(e->modifiers());
        if (d.y()) TwInputMouseWheel(g.x(), g.y(), d.y(), FALSE);
        if (d.x()) TwInputMouseWheel(g.x(), g.y(), -d.x(), TRUE);
    }
    void keyPressEvent(QKeyEvent* e) override { Key(e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { Key(e, false); }
    // The desktop moved, sized, minimised or maximised the window: the model hears it as its own change.
    // The window's geometry now, not the event's: events of an earlier setGeometry may come late.
    void moveEvent(QMoveEvent*) override {
        KeepClientWhereAsked();
        Placed();
    }
    void resizeEvent(QResizeEvent* e) override {
        QRasterWindow::resizeEvent(e);
        Placed();
    }
    void focusOutEvent(QFocusEvent*) override {
        // A window the program hid lost the focus with it, and the model passed activation on when it
        // hid the window; the desktop's notice of that loss can come much later on a busy machine, when
        // the window the model made active takes no focus of its own. It says nothing of another program.
        modifiersUnsure = true;
        if (!isVisible()) return;
        // Activation went to another program (no window of ours has it): every window hears so.
        if (IsOurs(QGuiApplication::focusWindow())) return;
        if (popupHolds && KeyboardWithNoWindow()) {
            leftWhilePopupHeld = true;
            return;
        }
        TwInputDeactivateApp();
    }
    void focusInEvent(QFocusEvent*) override {
        modifiersUnsure = true;
        leftWhilePopupHeld = false;
        if (flags() & Qt::WindowDoesNotAcceptFocus) return;
        if (requestedActive && requestedActive != hwnd_ && IsWindow(requestedActive)) return;
        requestedActive = nullptr;
        if (GetActiveWindow() != hwnd_) TwInputActivate(hwnd_);
    }

    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::Leave: TwInputMouseLeft(); return true;
        case QEvent::WindowStateChange:
            StateChanged();
            return QRasterWindow::event(e);
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDropEvent*>(e);
            if (d->mimeData()->hasUrls()) d->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            std::u16string list;
            for (const QString& f : LocalFiles(d->mimeData())) list += f.toStdU16String() + u'\0';
            list += u'\0';
            const QPoint g = mapToGlobal(d->position().toPoint());
            if (list.size() > 1 && TwInputDropFiles(g.x(), g.y(), list.c_str())) d->acceptProposedAction();
            return true;
        }
        case QEvent::InputMethodQuery: {
            // Input methods are welcome; their candidate window goes beside the caret.
            auto* q = static_cast<QInputMethodQueryEvent*>(e);
            if (q->queries() & Qt::ImEnabled) q->setValue(Qt::ImEnabled, true);
            if (q->queries() & Qt::ImCursorRectangle) q->setValue(Qt::ImCursorRectangle, CaretRect());
            q->accept();
            return true;
        }
        case QEvent::InputMethod: {
            // What an input method composed arrives as typed text, as a packet key does on Windows.
            auto* im = static_cast<QInputMethodEvent*>(e);
            const std::u16string text = im->commitString().toStdU16String();
            if (!text.empty()) {
                TwInputKey(VkPacket, TRUE, FALSE, text.c_str(), FALSE);
                TwInputKey(VkPacket, FALSE, FALSE, nullptr, FALSE);
            }
            im->accept();
            return true;
        }
        case QEvent::Close:
            // The window manager's close button asks, as Windows' caption button does (the place the
            // close saves known first).
            CatchUp();
            PostMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
            e->ignore();
            return true;
        default: return QRasterWindow::event(e);
        }
    }

public:
    static bool IsOurs(QWindow* w) { return dynamic_cast<TwWindow*>(w) != nullptr; }
    HWND Handle() const { return hwnd_; }

private:
    static constexpr UINT VkPacket = 0xE7;

    // The caret in this window's coordinates (its window's top left when there is no caret).
    QRect CaretRect() const {
        GUITHREADINFO gui{};
        gui.cbSize = sizeof gui;
        if (!GetGUIThreadInfo(0, &gui) || !gui.hwndCaret) return QRect(0, 0, 1, 1);
        POINT p{gui.rcCaret.left, gui.rcCaret.top};
        ClientToScreen(gui.hwndCaret, &p);
        const QPoint local = mapFromGlobal(QPoint(p.x, p.y));
        return QRect(local.x(), local.y(), std::max<int>(1, gui.rcCaret.right - gui.rcCaret.left),
                     std::max<int>(1, gui.rcCaret.bottom - gui.rcCaret.top));
    }

    // Only a change of the desktop's own state reaches the model: the program maximises by placing the
    // window, which leaves that state as it was, and the resize it echoes must not undo the maximising.
    void StateChanged() {
        const Qt::WindowStates st = windowStates();
        if (st == reported_) return;
        reported_ = st;
        TwDesktopShowState(hwnd_, st & Qt::WindowMinimized ? SW_MINIMIZE : st & Qt::WindowMaximized ? SW_MAXIMIZE : SW_RESTORE,
                           serverTime);
        // The model sizes a window it maximises or restores by itself: the place the desktop gave holds.
        Placed();
    }

    void Placed() {
        if (!isVisible() || (windowStates() & Qt::WindowMinimized)) return;
        if (KeepTitleBarOnScreen()) return; // the move it asked for reports the place
        // The desktop may tell the new size of a maximised or restored window before its new state.
        StateChanged();
        // A window with no frame of the desktop's (a menu, a list, a hint) is placed by the program alone.
        // Its place as Qt tells it can be wrong: a desktop that manages such a window puts it in a frame
        // window of its own, and the notice of that comes with the place in the frame (0,0), which Qt may
        // take for the place on the screen, with no later notice to set it right. The model, told so,
        // looked for the pointer over a menu in the screen's corner: no item lit and a click closed it.
        if (placedByProgram_) return;
        const QRect g = geometry();
        // A size outside the window's limits comes back corrected (Geometry). No minimum or maximum is
        // set on the Qt window: it would hold the program's own SetWindowPos to them too.
        TwDesktopPlaced(hwnd_, g.x(), g.y(), g.width(), g.height(), serverTime);
    }

    // The first key or button event after the desktop grabbed the keyboard.
    static void AfterGrab(const QInputEvent* e) {
        if (!FirstAfterGrab(DWORD(e->timestamp()))) return;
        modifiersUnsure = true;
        TwInputKeysTaken();
    }

    void Button(QMouseEvent* e, bool down) {
        const int b = TwButton(e->button());
        if (!b) return;
        CatchUp();
        AfterGrab(e);
        const Passing passing(e);
        const QPoint g = e->globalPosition().toPoint();
        SyncModifiers(e->modifiers());
        // Holding the pointer, the window hears clicks on every window: the model is told the one the
        // screen shows there (another program's over the main window is none of ours).
        TwInputMouseButtonOn(heldPointer_ ? ShownAt(g) : hwnd_, g.x(), g.y(), b, down);
    }

    void Key(QKeyEvent* e, bool down) {
        CatchUp();
        bool extended = false;
        const UINT vk = VirtualKeyOf(e->key(), e->modifiers(), extended);
        AfterGrab(e);
        if (!vk) return;
        const std::u16string text = down ? e->text().toStdU16String() : std::u16string();
        const Passing passing(e);
        // A key another program sent tells nothing of the keyboard or the buttons: the modifiers in its
        // state are its sender's, for it alone (one event of automation may carry Ctrl and Shift so).
        if (const HWND to = SentTo(e)) {
            const Qt::KeyboardModifiers m = e->modifiers();
            TwInputSentKey(to, vk, down, extended, text.empty() ? nullptr : text.c_str(), bool(m & Qt::ShiftModifier),
                           bool(m & Qt::ControlModifier), bool(m & Qt::AltModifier));
            return;
        }
        SyncModifiers(e->modifiers(), vk);
        SyncButtons(e);
        TwInputKey(vk, down, extended, text.empty() ? nullptr : text.c_str(), e->isAutoRepeat());
    }

    // A key on X tells which mouse buttons are held (its state, as the server sent it). A release the
    // program never heard stays held in the model otherwise: a press on the desktop that closed a menu of
    // ours let go of the pointer, and the release went to the desktop; the menu bar opened by Alt then
    // took no key while the button seemed held, Escape included, until a click in the window.
    static void SyncButtons(const QKeyEvent* e) {
        if (!Connection()) return;
        const quint32 state = e->nativeModifiers();
        TwSyncButtons(state & XCB_BUTTON_MASK_1, state & XCB_BUTTON_MASK_3, state & XCB_BUTTON_MASK_2);
    }

    // Before input is passed on: the window's state and place as the X server has them, where the desktop
    // changed them without a word. The model takes the pointer's screen position relative to where it
    // believes the window is: under weston, which tells nothing of where it puts or moves its frame,
    // every click landed away from the pointer (a click on "File" reached the tool bar's button under
    // it), a menu opened by the keyboard stood away from its label, and the close saved the old place.
    // Qt is told the place as a desktop tells it (a synthetic notice of the window's), so that it, and
    // the model after it, go on from there.
    void CatchUp() {
        if (!std::exchange(frameChanged_, false) || placedByProgram_ || !isVisible() || (windowStates() & Qt::WindowMinimized))
            return;
        xcb_connection_t* c = Connection();
        QPoint origin;
        if (!c || !ServerOrigin(this, origin) || origin == geometry().topLeft()) return;
        TwDesktopPlaced(hwnd_, origin.x(), origin.y(), width(), height(), serverTime);
        xcb_configure_notify_event_t n{};
        n.response_type = XCB_CONFIGURE_NOTIFY;
        n.event = n.window = xcb_window_t(winId());
        n.x = int16_t(origin.x());
        n.y = int16_t(origin.y());
        n.width = uint16_t(width());
        n.height = uint16_t(height());
        xcb_send_event(c, 0, n.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&n));
        xcb_flush(c);
    }

    // Where a Wayland desktop that tells nothing of its frame framed the window, from the place asked at
    // its showing: weston puts the frame's corner at the place asked for the client, which goes in at the
    // frame's edges. The place the program saves for its next start is this much nearer
    // (GetWindowPlacement). Learnt as the desktop places the frame, not at the window's first input: a
    // window dragged by its title bar before any input reached it had the drag taken for the framing (the
    // close saved the place it had opened at), and weston maps its frame at 0,0 and places it only after
    // it made the window active (an input then had the client at its place in the frame, 38,59). Not a
    // desktop that tells its frame (nor any X desktop): it tells its moves too.
    void LearnUntoldShift() {
        if (!shiftUnlearnt_ || !OnWaylandDesktop() || placedByProgram_ || !isVisible()) return;
        QPoint client, frame;
        QMargins told;
        if (!ServerOrigin(this, client) || !FrameOrigin(this, frame) || frame == client || frame.isNull() ||
            FrameExtents(this, told))
            return;
        shiftUnlearnt_ = false;
        untoldShift_ = client - placedOrigin_;
    }

    // A window whose desktop frame reaches above the work area where the program placed it (there, or
    // maximised by placement where the desktop does not maximise) goes down until its title bar is on
    // the screen: nothing else could move it. Once for each place, should the desktop keep it there.
    // Not a place the desktop chose: a window it maximised has its frame beyond the screen's edges (and
    // a move would end the maximising), and it may tell the size before the state.
    // The move names the client's place: a frame's place holds only where the desktop follows the
    // window's gravity, and i3 takes any place asked of a floating window for the client's (the window
    // it put half above the screen went down by the frame's edges alone, its title bar still above).
    bool KeepTitleBarOnScreen() {
        const QMargins frame = frameMargins();
        if (!programPlaced_ || frame.top() <= 0 || !screen() || (windowStates() & Qt::WindowMaximized)) return false;
        programPlaced_ = false;
        const QRect outer = frameGeometry(), area = screen()->availableGeometry();
        if (outer.top() >= area.top() || outer == raised_) return false;
        raised_ = outer;
        setPosition(QPoint(outer.left() + frame.left(), area.top() + frame.top()));
        return true;
    }

    // The window's client area goes where the program put it, whatever gravity the desktop follows: a
    // desktop that puts the frame there (i3, for a floating window) is asked once more for the client's
    // place, which it then keeps. Otherwise a window shown again at the place the desktop last reported
    // went down and right by the frame's edges with each showing. The frame is where the desktop says
    // (_NET_FRAME_EXTENTS) as well as its outermost window: Enlightenment parents the client in a window
    // at the client's own place and draws the frame around it itself. Only that: a place the desktop
    // chose (a tile, a placement of its own) is its to keep. Asked on each exposure, move and frame
    // notice until the client is found away from its place, for a while after the showing: a desktop may
    // show the window before it frames it, and tell its frame's edges before or after it moves it
    // (Enlightenment does either).
    void KeepClientWhereAsked() {
        if (!askedAgain_ || placedByProgram_) return;
        QPoint client, frame;
        if (!ServerOrigin(this, client) || client == placedOrigin_) return;
        QMargins extents;
        const bool framedThere = (FrameOrigin(this, frame) && frame == placedOrigin_) ||
                                 (FrameExtents(this, extents) && client - QPoint(extents.left(), extents.top()) == placedOrigin_);
        if (framedThere) {
            askedAgain_ = false;
            MoveToPlacedOrigin();
        } else if (!framingTimer_.isActive()) {
            // Moved, with no frame to say why: the desktop's own place, unless its frame notice follows.
            askedAgain_ = false;
        }
    }
    // The window shows: its framing is watched for a while.
    void WatchFraming() {
        if (askedAgain_) framingTimer_.start();
    }

    bool Held() const { return wanted_ == Hold::None || (heldPointer_ && (wanted_ == Hold::Pointer || heldKeyboard_)); }
    void TryGrab() {
        if (Held() || !isExposed()) return;
        if (!heldPointer_) {
            heldPointer_ = HoldPointer();
            if (heldPointer_ && !setMouseGrabEnabled(true)) {
                xcb_ungrab_pointer(Connection(), XCB_CURRENT_TIME);
                xcb_flush(Connection());
                heldPointer_ = false;
            }
        }
        if (heldPointer_ && wanted_ == Hold::PointerAndKeyboard && !setKeyboardGrabEnabled(true)) {
            setMouseGrabEnabled(false);
            heldPointer_ = false;
        }
        heldKeyboard_ = heldPointer_ && wanted_ == Hold::PointerAndKeyboard;
        if (Held() || retrying_) return;
        retrying_ = true;
        QTimer::singleShot(GrabRetryMs, this, [this] {
            retrying_ = false;
            TryGrab();
        });
    }
    static constexpr int GrabRetryMs = 20;

    // On a Wayland desktop the X server (XWayland) hears the pointer only over its own windows: a click
    // on the desktop's own surfaces (its background, its panel) reaches no X client, grab or not, and the
    // desktop need not move the focus. The one sign is the pointer gone from every X window: a popup
    // that holds the pointer is closed when the pointer, over an X window since it took it, leaves them
    // all (one opened from the keyboard with the pointer resting on the desktop stays open).
    void WatchPointer() {
        xcb_connection_t* c = Connection();
        if (!c || !heldPointer_) return;
        xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, Root(c)), nullptr);
        if (!r) return;
        const bool overWindow = r->child != XCB_NONE;
        free(r);
        if (overWindow) {
            pointerWasIn_ = true;
        } else if (pointerWasIn_) {
            pointerWatch_.stop();
            TwInputPointerGone();
        }
    }
    static constexpr int PointerWatchMs = 100;

    // Takes the pointer for the window, answering whether the X server gave it. Qt's own grab, made
    // next by this same client, takes the grab over; alone it tells no refusal (a window manager holding
    // the pointer for a moment, as fluxbox does around a click in its toolbar), and a menu it reported
    // as grabbing then heard no click elsewhere.
    bool HoldPointer() {
        xcb_connection_t* c = Connection();
        if (!c || !handle()) return false;
        constexpr uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
        xcb_grab_pointer_reply_t* r = xcb_grab_pointer_reply(
            c, xcb_grab_pointer(c, 0, xcb_window_t(winId()), events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        const bool held = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        free(r);
        return held;
    }

    HWND hwnd_;
    Hold wanted_ = Hold::None;
    bool heldPointer_ = false, heldKeyboard_ = false, retrying_ = false;
    QRect raised_; // the frame's place last moved down
    bool programPlaced_ = false; // placed by the program, its frame not yet checked
    bool frameChanged_ = false; // the desktop's frame changed since the window's place was last looked at
    bool askedAgain_ = false; // placed by the program, the client's place not yet checked
    QTimer framingTimer_; // runs while the desktop may still be framing the window just shown
    QTimer pointerWatch_; // runs while the window holds the pointer on a Wayland desktop
    bool pointerWasIn_ = false; // the pointer was over an X window since the window took it
    bool placedByProgram_ = false; // no frame of the desktop's: the desktop's report of its place is not heard
    QPoint untoldShift_; // how far from its place asked at its latest showing the desktop put it, untold
    bool shiftUnlearnt_ = false; // shown, and its place on the screen not yet looked at
    Qt::WindowStates reported_ = Qt::WindowNoState; // the desktop's state the model last heard
    QSize painted_, backing_; // the image and backing store sizes of the last whole drawing
    bool decorated_ = false, fixed_ = false; // framed by the desktop; of a fixed size
    QPoint placedOrigin_; // the place the program placed it at last
    QSize placedSize_; // the size the program placed it at last
    bool awaitingWithdrawal_ = false; // shown by the program, waiting for the desktop to withdraw it
};

int CALLBACK WorkArea(UINT action, UINT, PVOID pv, UINT) {
    if (action != SPI_GETWORKAREA || !pv) return -1;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return -1;
    const QRect r = screen->availableGeometry();
    *static_cast<RECT*>(pv) = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return 1;
}

int CALLBACK Monitors(TwMonitorDesc* out, int max) { return ScreenMonitors(out, max); }

RECT RectOf(const QRect& r) { return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

xcb_window_t Root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// Asks the desktop to make window `w` active (`active` the window of ours that is so now), as a pager
// asks: the user's request, honoured whatever has the focus.
void AskActive(xcb_connection_t* c, xcb_window_t w, xcb_window_t active) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = Atom(c, "_NET_ACTIVE_WINDOW");
    m.data.data32[0] = 2;
    m.data.data32[1] = serverTime;
    m.data.data32[2] = active;
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
}

// No window has the keyboard (its focus is none): keys typed now reach no program.
bool KeyboardWithNoWindow() {
    xcb_connection_t* c = Connection();
    if (!c) return false;
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool none = r && r->focus == XCB_NONE;
    free(r);
    return none;
}

// The X server is a Wayland desktop's XWayland: the session names a Wayland display beside it.
bool OnWaylandDesktop() {
    static const bool on = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY");
    return on;
}

xcb_connection_t* Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Where the X server has the window's top-left corner on the screen (false off X).
bool ServerOrigin(const QWindow* w, QPoint& origin) {
    xcb_connection_t* c = Connection();
    if (!c || !w->handle()) return false;
    xcb_translate_coordinates_reply_t* r =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, xcb_window_t(w->winId()), Root(c), 0, 0), nullptr);
    if (!r) return false;
    origin = QPoint(r->dst_x, r->dst_y);
    free(r);
    return true;
}

// Where the X server has the top-left corner of the window's outermost ancestor below the root (the
// desktop's frame; the window itself when unframed) on the screen (false off X).
bool FrameOrigin(const QWindow* w, QPoint& origin) {
    xcb_connection_t* c = Connection();
    if (!c || !w->handle()) return false;
    const xcb_window_t root = Root(c);
    xcb_window_t id = xcb_window_t(w->winId());
    for (;;) {
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
        if (!t) return false;
        const xcb_window_t parent = t->parent;
        free(t);
        if (parent == root || parent == XCB_NONE) break;
        id = parent;
    }
    xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr);
    if (!r) return false;
    origin = QPoint(r->dst_x, r->dst_y);
    free(r);
    return true;
}

// The edges of the frame the desktop put around the window, as it tells them (_NET_FRAME_EXTENTS: left,
// right, top, bottom); false when it tells none, or none of any width.
bool FrameExtents(const QWindow* w, QMargins& extents) {
    xcb_connection_t* c = Connection();
    if (!c || !w->handle()) return false;
    static const xcb_atom_t name = Atom(c, "_NET_FRAME_EXTENTS");
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, xcb_window_t(w->winId()), name, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    const bool told = r && r->format == 32 && xcb_get_property_value_length(r) >= 16;
    if (told) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        extents = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    free(r);
    return told && !extents.isNull();
}

// The buttons of a caption the desktop draws: those the window has (a dialog has no maximise button,
// and the desktop then offers no maximising), close always (the desktop's close asks the window).
Qt::WindowFlags CaptionButtons(const twuser::TopLevelInfo& info) {
    Qt::WindowFlags f = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (info.minimizable) f |= Qt::WindowMinimizeButtonHint;
    if (info.maximizable) f |= Qt::WindowMaximizeButtonHint;
    return f;
}

// A popup (a menu, a list, a hint) is of the window type the desktop expects of it (Qt names its own
// again whenever it is given flags), and never a button in its task bar: that state is set while the
// window is withdrawn (Qt keeps the states it finds when it shows one; the desktop keeps a shown one's).
void MarkPopup(QWindow* w, twuser::TopLevelInfo::Shows shows) {
    using Shows = twuser::TopLevelInfo::Shows;
    xcb_connection_t* c = Connection();
    if (!c) return;
    const xcb_window_t id = xcb_window_t(w->winId());
    std::vector<xcb_atom_t> types;
    for (const char* type : shows == Shows::Menu   ? std::vector<const char*>{"_NET_WM_WINDOW_TYPE_POPUP_MENU"}
                            : shows == Shows::List ? std::vector<const char*>{"_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"}
                            : shows == Shows::Hint ? std::vector<const char*>{"_NET_WM_WINDOW_TYPE_TOOLTIP"}
                                                   : std::vector<const char*>{})
        types.push_back(Atom(c, type));
    if (!types.empty())
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, uint32_t(types.size()), types.data());
    if (w->isVisible()) return;
    const xcb_atom_t skip[] = {Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, skip);
}

class QtBackend : public twuser::Backend {
public:
    QtBackend() { QCoreApplication::instance()->installNativeEventFilter(&notices_); }
    ~QtBackend() override {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(&notices_);
    }
    void Show(HWND hwnd, const twuser::TopLevelInfo& info) override {
        auto& w = windows_[hwnd];
        if (!w) w = std::make_unique<TwWindow>(hwnd);
        // An owned window is a dialog to the desktop: only those are made transient for another.
        const Qt::WindowFlags top = info.owner ? Qt::Dialog : Qt::Window;
        Qt::WindowFlags f = info.decorated ? top | CaptionButtons(info)
                            : info.ownFrame ? (top | Qt::FramelessWindowHint)
                                            : (Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        // A popup (a menu, a list, a hint) is the program's own, as X menus are: no desktop frames, places
        // or focuses it. A tiling desktop managed it as any window: it put the frame where the program put
        // the menu, so the item lit was not the one under the pointer, or it gave the menu the focus,
        // which the program's menu loop took for the main window's loss of it and closed the menu. The
        // grab of the tray icon's menu is the program's own (Grab), not Qt's popup grab.
        if (info.popup) f |= Qt::X11BypassWindowManagerHint;
        if (info.topmost) f |= Qt::WindowStaysOnTopHint;
        w->setFlags(f);
        w->SetPlacedByProgram(!info.decorated && !info.ownFrame);
        // Transient for its owner: the window manager keeps a dialog above the window that opened it.
        auto owner = info.owner ? windows_.find(info.owner) : windows_.end();
        w->setTransientParent(owner == windows_.end() ? nullptr : owner->second.get());
        if (info.popup) MarkPopup(w.get(), info.shows);
        w->setTitle(info.title);
        // A window shown maximised is placed where it goes back to, and the desktop maximises it.
        const bool maximized = info.maximized && info.decorated && DesktopMaximizes();
        w->Place(maximized ? info.normal : info.rect);
        w->setCursor(cursor_);
        const Qt::WindowStates state = maximized ? Qt::WindowMaximized : Qt::WindowNoState;
        if (w->windowStates() != state) w->SetStateQuietly(state);
        w->SetSizeLimits(info.decorated, info.sizable);
        w->ShowPlaced();
        if (info.popup && (info.shows == twuser::TopLevelInfo::Shows::Menu || info.shows == twuser::TopLevelInfo::Shows::List) &&
            std::find(popupsOpen_.begin(), popupsOpen_.end(), hwnd) == popupsOpen_.end()) {
            popupsOpen_.push_back(hwnd);
            HoldInput();
        }
    }
    void Hide(HWND hwnd) override {
        if (auto it = windows_.find(hwnd); it != windows_.end()) {
            KeyboardToOwner(*it->second);
            it->second->Hide();
        }
        ClosedPopup(hwnd);
    }
    // A window of ours that holds the keyboard as it goes (a dialog closed by its Esc) gives it to the
    // window it belongs to, before it leaves the screen and in the same stream of requests, as the
    // owner becomes active at once on the other platform. Left to the desktop, the keyboard went to a
    // window of the desktop's own while it chose the next one (muffin), and a key typed right after the
    // Esc was lost. A Wayland desktop passes keys on to the window it has active, not to the one with
    // XWayland's focus: told of the focus moved only by its notices of the move, GNOME Shell had no
    // window active between the dialog's loss of the focus and the owner's gain of it (tens of
    // milliseconds on a busy machine), and a key typed then reached no program. Asked first to make
    // the owner active, it moves its keyboard from the dialog to the owner in one step, and takes the
    // focus notices that follow for its own move. It refuses the request when it passed on a key later
    // than the Esc first (that key went to the dialog, and by XWayland's focus to the owner). Asked as
    // of "now" instead, it took the owner for used after the keys that show the dialog again, and left
    // the dialog shown again without the keyboard.
    void KeyboardToOwner(const TwWindow& w) const {
        xcb_connection_t* c = Connection();
        auto* owner = dynamic_cast<TwWindow*>(w.transientParent());
        if (!c || !owner || !w.handle() || !owner->handle() || !w.isVisible() || (owner->flags() & Qt::WindowDoesNotAcceptFocus))
            return;
        const xcb_window_t ownerId = xcb_window_t(owner->winId());
        xcb_get_input_focus_reply_t* f = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const bool holds = f && f->focus == xcb_window_t(w.winId());
        free(f);
        // Only a window on the screen takes the keyboard (the X server refuses one that is not).
        xcb_get_window_attributes_reply_t* a = holds ? xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, ownerId), nullptr) : nullptr;
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        if (!viewable) return;
        if (OnWaylandDesktop()) AskActive(c, ownerId, xcb_window_t(w.winId()));
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, ownerId, serverTime ? serverTime : XCB_CURRENT_TIME);
    }
    void Geometry(HWND hwnd, const RECT& r) override {
        if (auto it = windows_.find(hwnd); it != windows_.end())
            it->second->Place(r);
    }
    void Destroyed(HWND hwnd) override {
        if (requestedActive == hwnd) requestedActive = nullptr;
        if (grabbing_ == hwnd) grabbing_ = nullptr;
        windows_.erase(hwnd);
        ClosedPopup(hwnd);
    }
    void Title(HWND hwnd, const QString& title) override {
        if (auto it = windows_.find(hwnd); it != windows_.end()) it->second->setTitle(title);
    }
    bool ShowState(HWND hwnd, State state) override {
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) return state == Normal;
        // Only a window manager shows icons and maximises (the offscreen platform has none).
        if (state == Iconic && (QGuiApplication::platformName() == QLatin1String("offscreen") || !WindowManagerRunning()))
            return false;
        if (state == Maximized && !DesktopMaximizes()) return false;
        // A desktop that minimises nothing (weston, i3, sway) leaves the window on the screen, taking
        // input: the model, which took it for an icon, hears at once that it is shown. Otherwise its menus
        // never opened again and a run showed no progress window. The restore is posted, as a task bar
        // posts it, so that the model takes it before the input already waiting: a busy program reads the
        // keys typed after the minimising one with it (Alt, then Down went to the icon, lost).
        if (state == Iconic) {
            if (!it->second->Minimise()) PostMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
            return true;
        }
        it->second->SetStateQuietly(state == Maximized ? Qt::WindowMaximized : Qt::WindowNoState);
        it->second->ShowFromIcon();
        return true;
    }
    POINT UntoldShift(HWND hwnd) override {
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) return POINT{};
        const QPoint shift = it->second->UntoldShift();
        return POINT{shift.x(), shift.y()};
    }
    void Mask(HWND hwnd, const std::vector<RECT>& rects) override {
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) return;
        QRegion mask;
        for (const RECT& r : rects) mask += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        it->second->setMask(mask);
    }
    void Opacity(HWND hwnd, double opacity) override {
        if (auto it = windows_.find(hwnd); it != windows_.end()) it->second->setOpacity(opacity);
    }
    void Present(HWND hwnd, const RECT& d) override {
        if (auto it = windows_.find(hwnd); it != windows_.end())
            it->second->update(QRect(d.left, d.top, d.right - d.left, d.bottom - d.top));
    }
    void Activate(HWND hwnd) override {
        if (auto it = windows_.find(hwnd); it != windows_.end())
            if (!(it->second->flags() & Qt::WindowDoesNotAcceptFocus) && !it->second->isActive()) {
                // A window made active is in front: not an icon, whatever the desktop made of it.
                it->second->ShowFromIcon();
                requestedActive = hwnd;
                it->second->requestActivate();
            }
    }
    void GrabInput(HWND hwnd) override {
        // The keyboard only while it is with another program.
        grabbing_ = KeyboardIsOurs() ? nullptr : hwnd;
        HoldInput();
    }
    // One window holds the pointer while popups are open: the menu given the keyboard too, else the
    // first popup still open (a submenu's clicks reach it as well; the model takes them by the point).
    // Only on X: the offscreen platform's windows hold no desktop's input. What another window held is
    // given back first: X takes a grab back whatever window it was made on.
    void HoldInput() {
        if (!Connection()) return;
        HWND holder = windows_.count(grabbing_) ? grabbing_ : nullptr;
        if (!holder && !popupsOpen_.empty()) holder = popupsOpen_.front();
        for (auto& [h, w] : windows_)
            if (h != holder) w->Grab(TwWindow::Hold::None);
        if (holder) windows_[holder]->Grab(holder == grabbing_ ? TwWindow::Hold::PointerAndKeyboard : TwWindow::Hold::Pointer);
        popupHolds = holder != nullptr;
    }
    void ClosedPopup(HWND hwnd) {
        auto it = std::find(popupsOpen_.begin(), popupsOpen_.end(), hwnd);
        if (it == popupsOpen_.end()) return;
        popupsOpen_.erase(it);
        HoldInput();
        if (popupsOpen_.empty() && std::exchange(leftWhilePopupHeld, false) && !TwWindow::IsOurs(QGuiApplication::focusWindow()))
            TwInputDeactivateApp();
    }
    // The window of ours the screen shows at the point, as the desktop stacks the windows; the desktop's
    // window (GetDesktopWindow) where it shows another program's or none.
    HWND ShownAt(const QPoint& g) const {
        xcb_connection_t* c = Connection();
        if (!c) return GetDesktopWindow();
        const xcb_window_t root = Root(c);
        xcb_window_t under = root;
        for (;;) {
            xcb_translate_coordinates_reply_t* r =
                xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, root, under, int16_t(g.x()), int16_t(g.y())), nullptr);
            under = r ? r->child : xcb_window_t(XCB_NONE);
            free(r);
            if (under == XCB_NONE) return GetDesktopWindow();
            for (const auto& [h, w] : windows_)
                if (w->handle() && w->isVisible() && xcb_window_t(w->winId()) == under) return h;
        }
    }
    // Whether the X server has the keyboard's focus in a window of the program. Asked of the server:
    // Qt's focus window outlives a menu that took the keyboard by a grab (no focus notice comes when
    // the grab ends), so a later menu of the tray icon took the program for the one in front, took no
    // input, and a click elsewhere never closed it.
    bool KeyboardIsOurs() const {
        xcb_connection_t* c = Connection();
        xcb_get_input_focus_reply_t* r = c ? xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr) : nullptr;
        if (!r) return false;
        const xcb_window_t focus = r->focus;
        free(r);
        for (const auto& [h, w] : windows_)
            if (w->handle() && xcb_window_t(w->winId()) == focus) return true;
        return false;
    }
    void CursorShape(int id, const QImage* image, POINT hot) override {
        cursor_ = image && !image->isNull() ? QCursor(QPixmap::fromImage(*image), hot.x, hot.y) : QCursor(ShapeOf(id));
        for (auto& [h, w] : windows_) w->setCursor(cursor_);
    }
    void ProcessEvents(int timeoutMs) override {
        if (timeoutMs == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            return;
        }
        // A timer wakes the wait; input, expose events and Wake end it earlier.
        QTimer wake;
        if (timeoutMs > 0) {
            wake.setSingleShot(true);
            wake.start(timeoutMs);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    DWORD InputTime() override { return inputTime; }
    void Wake() override {
        if (auto* d = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) d->wakeUp();
    }
    bool ClipboardText(QString& text) override {
        const QMimeData* m = QGuiApplication::clipboard()->mimeData();
        if (!m || !m->hasText()) return false;
        text = m->text();
        return true;
    }
    bool ClipboardFiles(QStringList& files) override {
        const QMimeData* m = QGuiApplication::clipboard()->mimeData();
        if (!m || !m->hasUrls()) return false;
        files << LocalFiles(m);
        return !files.isEmpty();
    }
    void SetClipboard(const QString* text, const QStringList* files) override {
        if (!text && !files) {
            QGuiApplication::clipboard()->clear();
            return;
        }
        auto* m = new QMimeData;
        if (files) {
            QByteArray list;
            for (const QString& f : *files) list += FileUri(f) + "\r\n";
            m->setData(QStringLiteral("text/uri-list"), list);
        }
        if (text) m->setText(*text);
        QGuiApplication::clipboard()->setMimeData(m);
    }

    // Where an icon goes, asked anew at each request, as trays come and go: a StatusNotifier host on the
    // session bus (our own item, StatusNotifierItem.h), or else an XEmbed tray, whose icon is a widget
    // embedded in it. Qt makes widgets only under the widgets' application object: under the plain GUI
    // one it shows no icon, yet reports none of that, and a window hidden for the tray would have no way
    // back. So without it there is no XEmbed tray.
    enum class Tray { None, Bus, XEmbed };
    static Tray TrayThere() {
        if (StatusNotifierItem::HostThere()) return Tray::Bus;
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) && QSystemTrayIcon::isSystemTrayAvailable()) return Tray::XEmbed;
        return Tray::None;
    }
    // A window hidden to the tray has its icon as its only way back, and a tray can go (its bar ended):
    // the tray's selection has no owner any more, the StatusNotifier watcher left the bus, or no host is
    // registered with it any more. The owner of each icon in that tray then hears that it is gone. A
    // watcher that comes (back) onto the bus is told of every item. Watched from the first icon on.
    void WatchTray() {
        if (std::exchange(trayWatched_, true)) return;
        if (QDBusConnection::sessionBus().isConnected())
            hosts_ = std::make_unique<StatusNotifierHosts>([this] { TrayGone(items_); }, [this] {
                for (const auto& [id, item] : items_) item->Register();
            });
        xcb_connection_t* c = Connection();
        const xcb_query_extension_reply_t* fixes = c ? xcb_get_extension_data(c, &xcb_xfixes_id) : nullptr;
        if (!fixes || !fixes->present) return;
        free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        char* host = nullptr;
        int display = 0, screen = 0;
        if (xcb_parse_display(nullptr, &host, &display, &screen)) free(host);
        traySelection_ = Atom(c, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str());
        trayNotice_ = uint8_t(fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
        xcb_xfixes_select_selection_input(c, Root(c), traySelection_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(c);
    }
    template <typename Icons> static void TrayGone(const Icons& icons) {
        std::vector<int> shown;
        for (const auto& [id, icon] : icons) shown.push_back(id);
        for (int id : shown) TwTrayEvent(id, TWNIN_TRAYGONE, 0, 0);
    }
    // The item of an icon on the bus, made as its picture first goes there, with the menu the program
    // gave; null off the bus.
    StatusNotifierItem* Item(int id) {
        auto& item = items_[id];
        if (!item) {
            item = std::make_unique<StatusNotifierItem>(id);
            item->SetMenu(menus_[id]);
        }
        if (item->Ok()) return item.get();
        items_.erase(id);
        return nullptr;
    }
    // A StatusNotifier host shows the menu it is given; an XEmbed tray passes the right click on, and
    // the program opens its own menu.
    void TrayMenu(int id, bool has) override {
        menus_[id] = has;
        if (auto item = items_.find(id); item != items_.end()) item->second->SetMenu(has);
    }
    bool TrayAvailable() override { return TrayThere() != Tray::None; }
    // The icon goes where a tray shows it now; one that came since takes it from the other.
    bool TraySet(int id, const QImage& icon, const QString& tip) override {
        const Tray there = TrayThere();
        if (there == Tray::None) return false;
        WatchTray();
        if (there == Tray::Bus) {
            trays_.erase(id);
            StatusNotifierItem* item = Item(id);
            if (!item) return false;
            item->Set(icon, tip);
            return true;
        }
        items_.erase(id);
        auto& t = trays_[id];
        if (!t) {
            t = std::make_unique<QSystemTrayIcon>();
            QObject::connect(t.get(), &QSystemTrayIcon::activated, [id](QSystemTrayIcon::ActivationReason why) {
                const QPoint at = QCursor::pos();
                auto send = [&](UINT event) { TwTrayEvent(id, event, at.x(), at.y()); };
                switch (why) {
                case QSystemTrayIcon::Trigger: send(WM_LBUTTONDOWN); send(WM_LBUTTONUP); break;
                case QSystemTrayIcon::DoubleClick: send(WM_LBUTTONDBLCLK); send(WM_LBUTTONUP); break;
                case QSystemTrayIcon::MiddleClick: send(WM_MBUTTONUP); break;
                case QSystemTrayIcon::Context: send(WM_RBUTTONDOWN); send(WM_RBUTTONUP); send(WM_CONTEXTMENU); break;
                default: break;
                }
            });
            QObject::connect(t.get(), &QSystemTrayIcon::messageClicked, [id] {
                const QPoint at = QCursor::pos();
                TwTrayEvent(id, NIN_BALLOONUSERCLICK, at.x(), at.y());
            });
        }
        t->setIcon(QIcon(QPixmap::fromImage(icon)));
        t->setToolTip(tip);
        t->show();
        return true;
    }
    void TrayRemove(int id) override {
        trays_.erase(id);
        items_.erase(id);
        menus_.erase(id);
    }
    bool TrayBalloon(int id, const QString& title, const QString& text, int kind, int timeoutMs) override {
        if (auto item = items_.find(id); item != items_.end()) return item->second->Balloon(title, text, kind, timeoutMs);
        auto it = trays_.find(id);
        if (it == trays_.end() || !QSystemTrayIcon::supportsMessages()) return false;
        static constexpr QSystemTrayIcon::MessageIcon icons[] = {QSystemTrayIcon::NoIcon, QSystemTrayIcon::Information,
                                                                 QSystemTrayIcon::Warning, QSystemTrayIcon::Critical};
        it->second->showMessage(title, text, icons[std::clamp(kind, 0, 3)], timeoutMs > 0 ? timeoutMs : 10000);
        return true;
    }

    QWindow* Find(HWND hwnd) const {
        auto it = windows_.find(hwnd);
        return it == windows_.end() ? nullptr : it->second.get();
    }

private:
    // A window manager's notice of where it put one of our windows (a configure event it sent) names
    // the place the X server has the window at, before Qt reads it: Qt believes such a notice, and one
    // may name another place (icewm's, for a window of static gravity: the place the program asked for,
    // while the client lies its frame's top lower). Qt asks the server itself for the place of a move
    // the server reports.
    class ServerNotices : public QAbstractNativeEventFilter {
    public:
        explicit ServerNotices(QtBackend& backend) : backend_(backend) {}
        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
            if (type != "xcb_generic_event_t") return false;
            const uint8_t kind = static_cast<xcb_generic_event_t*>(message)->response_type & 0x7f;
            if (backend_.trayNotice_ && kind == backend_.trayNotice_) {
                const auto* n = static_cast<xcb_xfixes_selection_notify_event_t*>(message);
                if (n->selection == backend_.traySelection_ && n->owner == XCB_NONE) TrayGone(backend_.trays_);
                return false;
            }
            if (kind == XCB_FOCUS_OUT || kind == XCB_FOCUS_IN) {
                const auto* f = static_cast<xcb_focus_in_event_t*>(message);
                if (f->mode == XCB_NOTIFY_MODE_GRAB || f->mode == XCB_NOTIFY_MODE_UNGRAB) grabSeen = true;
                return false;
            }
            // The windows on the screen, as the server's notices tell in their order.
            if (kind == XCB_MAP_NOTIFY) {
                mapped_.insert(static_cast<xcb_map_notify_event_t*>(message)->window);
                return false;
            }
            if (kind == XCB_UNMAP_NOTIFY) {
                mapped_.erase(static_cast<xcb_unmap_notify_event_t*>(message)->window);
                return false;
            }
            if (kind == XCB_PROPERTY_NOTIFY) {
                auto* p = static_cast<xcb_property_notify_event_t*>(message);
                serverTime = p->time;
                static const xcb_atom_t state = Atom(Connection(), "_NET_WM_STATE"), wmState = Atom(Connection(), "WM_STATE"),
                                        extents = Atom(Connection(), "_NET_FRAME_EXTENTS");
                if (p->atom == extents) {
                    if (TwWindow* tw = Of(p->window)) tw->FrameNoticed();
                    return false;
                }
                if (p->atom != state && p->atom != wmState) return false;
                // A window the program hid keeps its states for its next showing: the desktop empties them
                // as it withdraws the window (xfwm4 writes an empty list before it deletes it), and Qt, told
                // so, took the window for restored, then missed the restore after its next showing
                // maximised, a state it believed it had told already.
                TwWindow* tw = Of(p->window);
                if (tw && p->atom == wmState) tw->StateNoticed();
                if (tw && !tw->isVisible()) return true;
                // A window's last state gone, fluxbox deletes its _NET_WM_STATE (a restore ends the maximising
                // so), and Qt takes a deleted state for no news: it kept the window maximised, and the tray
                // brought it back maximised. Passed on as a new value, Qt reads the state, none. Only for a
                // window on the screen: an iconified one's is the desktop's to keep.
                if (p->atom == state && p->state == XCB_PROPERTY_DELETE && mapped_.count(p->window))
                    p->state = XCB_PROPERTY_NEW_VALUE;
                return false;
            }
            if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE || kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE) {
                auto* k = static_cast<xcb_key_press_event_t*>(message);
                if (k->response_type & 0x80) {
                    TwWindow* tw = kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE ? Of(k->event) : nullptr;
                    if (!tw) return false;
                    // A few, should Qt pass some on to no window of ours.
                    if (sentKeys.size() >= 16) sentKeys.erase(sentKeys.begin());
                    sentKeys.push_back(SentKey{DWORD(k->time), k->detail, kind == XCB_KEY_PRESS, tw->Handle()});
                    return false;
                }
                serverTime = k->time;
                if (grabSeen) {
                    grabSeen = false;
                    // A few, should Qt pass some on to no window of ours.
                    if (afterGrab.size() >= 8) afterGrab.erase(afterGrab.begin());
                    afterGrab.push_back(DWORD(static_cast<xcb_key_press_event_t*>(message)->time));
                }
                return false;
            }
            // The desktop framed one of our windows: its frames' changes are watched.
            if (kind == XCB_REPARENT_NOTIFY) {
                const auto* r = static_cast<xcb_reparent_notify_event_t*>(message);
                if (TwWindow* tw = Of(r->window); tw && r->event == r->window) {
                    WatchFrames(r->window);
                    tw->FrameChanged();
                }
                return false;
            }
            auto* e = static_cast<xcb_configure_notify_event_t*>(message);
            if (kind == XCB_CONFIGURE_NOTIFY && e->event == e->window)
                if (auto f = frames_.find(e->window); f != frames_.end())
                    if (TwWindow* tw = Of(f->second)) tw->FrameChanged();
            if (e->response_type != (XCB_CONFIGURE_NOTIFY | 0x80)) return false;
            QPoint origin;
            if (TwWindow* w = Of(e->window); w && ServerOrigin(w, origin)) {
                e->x = int16_t(origin.x());
                e->y = int16_t(origin.y());
            }
            return false;
        }

    private:
        // The windows around our window up to the root (the desktop's frame), whose moves move it: their
        // notices come to us from now on.
        void WatchFrames(xcb_window_t window) {
            for (auto it = frames_.begin(); it != frames_.end();) it = it->second == window ? frames_.erase(it) : std::next(it);
            xcb_connection_t* c = Connection();
            if (!c) return;
            const xcb_window_t root = Root(c);
            for (xcb_window_t id = window;;) {
                xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
                const xcb_window_t parent = t ? t->parent : xcb_window_t(XCB_NONE);
                free(t);
                if (parent == root || parent == XCB_NONE) return;
                const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c, parent, XCB_CW_EVENT_MASK, &mask);
                frames_[parent] = window;
                id = parent;
            }
        }

        TwWindow* Of(xcb_window_t id) const {
            for (auto& [h, w] : backend_.windows_)
                if (w->handle() && xcb_window_t(w->winId()) == id) return w.get();
            return nullptr;
        }

        QtBackend& backend_;
        std::set<xcb_window_t> mapped_; // the windows of ours the server last told mapped
        std::map<xcb_window_t, xcb_window_t> frames_; // the desktop's windows around ours, and which of ours
    };
    ServerNotices notices_{*this};

    std::map<int, std::unique_ptr<QSystemTrayIcon>> trays_;        // in an XEmbed tray
    std::map<int, std::unique_ptr<StatusNotifierItem>> items_;     // on the bus
    bool trayWatched_ = false;
    std::map<int, bool> menus_;                        // whether each icon has a menu
    std::unique_ptr<StatusNotifierHosts> hosts_;       // the StatusNotifier tray leaving or coming
    uint8_t trayNotice_ = 0;                           // XFixes' notice of a selection's new owner
    xcb_atom_t traySelection_ = XCB_ATOM_NONE;         // the XEmbed tray's selection
    std::map<HWND, std::unique_ptr<TwWindow>> windows_;
    HWND grabbing_ = nullptr;  // the menu window holding the desktop's pointer and keyboard
    std::vector<HWND> popupsOpen_;  // the menus and lists on the screen, in the order they showed
    QCursor cursor_;
};

QtBackend* backend = nullptr;

HWND ShownAt(const QPoint& screenPoint) { return backend ? backend->ShownAt(screenPoint) : GetDesktopWindow(); }

} // namespace

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return atom;
}

} // namespace

bool DesktopMaximizes() {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !WindowManagerRunning()) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    // The window manager lists the states it keeps on the root window.
    const xcb_atom_t supported = Atom(c, "_NET_SUPPORTED"), vert = Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"),
                     horz = Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    if (supported == XCB_ATOM_NONE || vert == XCB_ATOM_NONE || horz == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* prop =
        xcb_get_property_reply(c, xcb_get_property(c, 0, Root(c), supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    if (!prop) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(prop));
    const int n = xcb_get_property_value_length(prop) / int(sizeof(xcb_atom_t));
    const bool both = std::find(atoms, atoms + n, vert) != atoms + n && std::find(atoms, atoms + n, horz) != atoms + n;
    free(prop);
    return both;
}

bool XDisplayRefused() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb")) return false;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        // No display at all is the offscreen platform's; Wayland alone is Qt's own Wayland platform's, if it has one.
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !platform.isEmpty()) return !platform.isEmpty();
        const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
        return platforms.entryList({QStringLiteral("*qwayland*")}, QDir::Files).isEmpty();
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool refused = xcb_connection_has_error(c) != 0;
    xcb_disconnect(c);
    return refused;
}

bool WindowManagerRunning() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !QGuiApplication::primaryScreen()) return false;
    // A window manager that follows the desktop conventions names its check window on the root.
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* prop =
        xcb_get_property_reply(c, xcb_get_property(c, 0, Root(c), check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!prop) return false;
    const bool running = xcb_get_property_value_length(prop) >= int(sizeof(xcb_window_t));
    free(prop);
    return running;
}

namespace {

} // namespace

bool Install() {
    if (!TwStartGui(nullptr, nullptr, FALSE)) return false;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        TwSetSystemMetric(SM_CXSCREEN, g.width());
        TwSetSystemMetric(SM_CYSCREEN, g.height());
        const QRect v = screen->virtualGeometry();
        TwSetSystemMetric(SM_XVIRTUALSCREEN, v.left());
        TwSetSystemMetric(SM_YVIRTUALSCREEN, v.top());
        TwSetSystemMetric(SM_CXVIRTUALSCREEN, v.width());
        TwSetSystemMetric(SM_CYVIRTUALSCREEN, v.height());
        TwSetSystemMetric(SM_CMONITORS, int(QGuiApplication::screens().size()));
        TwSetLogPixels(int(screen->logicalDotsPerInch() + 0.5));
        TwSetSystemParametersProvider(WorkArea);
        TwSetMonitorProvider(Monitors);
    }
    if (!backend) backend = new QtBackend;
    twuser::SetBackend(backend);
    return true;
}

void Uninstall() {
    if (twuser::CurrentBackend() == backend) twuser::SetBackend(nullptr);
    delete backend;
    backend = nullptr;
}

int ScreenMonitors(TwMonitorDesc* out, int max) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    int n = 0;
    for (QScreen* screen : screens) {
        if (n < max && out) {
            out[n].rcMonitor = RectOf(screen->geometry());
            out[n].rcWork = RectOf(screen->availableGeometry());
            out[n].primary = screen == primary;
        }
        ++n;
    }
    return n;
}

QWindow* WindowOf(HWND hwnd) { return backend ? backend->Find(hwnd) : nullptr; }

UINT VirtualKeyOf(int key, Qt::KeyboardModifiers mods, bool& extended) {
    extended = false;
    const bool keypad = mods & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return UINT('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? UINT(VK_NUMPAD0 + (key - Qt::Key_0)) : UINT('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return UINT(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return: return VK_RETURN;
    case Qt::Key_Enter: extended = true; return VK_RETURN;
    case Qt::Key_Insert: extended = !keypad; return VK_INSERT;
    case Qt::Key_Delete: extended = !keypad; return VK_DELETE;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Home: extended = !keypad; return VK_HOME;
    case Qt::Key_End: extended = !keypad; return VK_END;
    case Qt::Key_Left: extended = !keypad; return VK_LEFT;
    case Qt::Key_Up: extended = !keypad; return VK_UP;
    case Qt::Key_Right: extended = !keypad; return VK_RIGHT;
    case Qt::Key_Down: extended = !keypad; return VK_DOWN;
    case Qt::Key_PageUp: extended = !keypad; return VK_PRIOR;
    case Qt::Key_PageDown: extended = !keypad; return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Meta: extended = true; return VK_LWIN;
    case Qt::Key_Menu: extended = true; return VK_APPS;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: extended = true; return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : UINT('8');
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Slash: if (keypad) { extended = true; return VK_DIVIDE; } return VK_OEM_2;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
    }
}

} // namespace twqt
