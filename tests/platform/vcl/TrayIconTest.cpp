// The tray icon: Shell_NotifyIconW over a presentation with a notification area (a recording one here,
// in front of the headless presentation, which has none), and TTrayIcon's hint, clicks, balloon and
// pop-up menu answering a scripted click.
#include "tests/support/windows/FormHarness.h"
#include "tests/support/windows/MenuScript.h"
#include "tests/support/windows/SolidIcon.h"
#include "tests/support/windows/TrayRecorder.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "win/shell32/trayapi.h"

#include <gtest/gtest.h>

using namespace vcl;
using testing_support::FormHarness;
using testing_support::MenuScript;
using testing_support::TrayRecorder;

namespace {

// The form is the owner passed to the menu, its items and the tray icon, so the tests use the raw
// pointers and delete none of them. The icon is not made visible here: each test does that itself,
// after it has put its recorder in place.
class TTrayForm : public TForm {
public:
    explicit TTrayForm(TComponent* AOwner) : TForm(AOwner) {
        BeginLoading();
        SetPosition(poDesigned);
        SetBounds(100, 100, 300, 200);
        popup = new TPopupMenu(this);
        show = new TMenuItem(this);
        show->SetCaption(QStringLiteral("&Show"));
        popup->Items()->Add(show);
        quit = new TMenuItem(this);
        quit->SetCaption(QStringLiteral("&Quit"));
        popup->Items()->Add(quit);
        tray = new TTrayIcon(this);
        tray->SetHint(QStringLiteral("Tunewright"));
        tray->SetPopupMenu(popup);
        EndLoading();
    }
    TPopupMenu* popup;
    TMenuItem *show, *quit;
    TTrayIcon* tray;
};

} // namespace

// Visible and Shown part ways here: Visible keeps what the program asked for, while Shown tells
// whether the notification area took the icon.
TEST(TrayIcon, WithoutANotificationAreaTheIconIsRefused) {
    FormHarness h;
    auto* f = h.Create<TTrayForm>();
    NOTIFYICONDATAW d{};
    d.cbSize = sizeof d;
    d.hWnd = f->tray->Handle();
    d.uFlags = NIF_TIP;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &d));  // the headless presentation has no tray
    f->tray->SetVisible(true);
    EXPECT_TRUE(f->tray->Visible());
    EXPECT_FALSE(f->tray->Shown());
    d.cbSize = 3;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &d));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));
}

TEST(TrayIcon, ShowsItsIconHintAndBalloonAndLeavesWhenHidden) {
    FormHarness h;
    // Declared after the harness, the recorder is also destroyed before it, so the presentation it
    // stands in front of outlives it.
    TrayRecorder tray;
    auto* f = h.Create<TTrayForm>();
    f->tray->Icon()->SetHandle(testing_support::SolidIcon(0xFF0000));
    f->tray->SetVisible(true);
    ASSERT_TRUE(f->tray->Shown());
    // The tray's id comes from the icon's window and its number there, which is 0 for a TTrayIcon.
    // It is nonzero while the icon is in the tray and 0 once it has left.
    const int id = TwTrayIdOf(f->tray->Handle(), 0);
    ASSERT_EQ(tray.shown.count(id), 1u);
    EXPECT_EQ(tray.shown[id].tip, QStringLiteral("Tunewright"));
    ASSERT_FALSE(tray.shown[id].icon.isNull());
    // 0xFF0000 is read as red, green, blue, so the pixel is pure red; read as a COLORREF the same
    // number would be blue.
    EXPECT_EQ(tray.shown[id].icon.pixel(8, 8), qRgba(255, 0, 0, 255));
    f->tray->SetHint(QStringLiteral("Converting"));
    EXPECT_EQ(tray.shown[id].tip, QStringLiteral("Converting"));
    f->tray->SetBalloonTitle(QStringLiteral("Done"));
    f->tray->SetBalloonHint(QStringLiteral("3 files converted"));
    f->tray->SetBalloonFlags(bfWarning);
    // The title, text and kind are set first, as this call hands all three to the tray together.
    f->tray->ShowBalloonHint();
    EXPECT_EQ(tray.shown[id].balloonTitle, QStringLiteral("Done"));
    EXPECT_EQ(tray.shown[id].balloonText, QStringLiteral("3 files converted"));
    EXPECT_EQ(tray.shown[id].balloonKind, int(NIIF_WARNING));
    f->tray->SetVisible(false);
    EXPECT_TRUE(tray.shown.empty());
    EXPECT_EQ(TwTrayIdOf(f->tray->Handle(), 0), 0);
    // Gone, it stays gone: a new hint shows no icon.
    EXPECT_FALSE(f->tray->Shown());
    f->tray->SetHint(QStringLiteral("Idle"));
    EXPECT_TRUE(tray.shown.empty());
}

// The notification area gone, the icon's owner hears so, and of no click: the pointer stays where it is.
TEST(TrayIcon, ATrayGoneIsHeardAsSuchAndMovesNoPointer) {
    FormHarness h;
    TrayRecorder tray;
    auto* f = h.Create<TTrayForm>();
    f->tray->SetVisible(true);
    int gone = 0, clicks = 0;
    f->tray->OnTrayGone = rtl::TNotifyEvent([&](rtl::TObject*) { ++gone; });
    f->tray->OnClick = rtl::TNotifyEvent([&](rtl::TObject*) { ++clicks; });
    // The pointer is parked away from 0, 0, the position the event below carries, so taking that
    // event for a click at its coordinates would show as a move.
    SetCursorPos(300, 200);
    TwTrayEvent(TwTrayIdOf(f->tray->Handle(), 0), TWNIN_TRAYGONE, 0, 0);
    h.Pump();
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(clicks, 0);
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 200);
}

TEST(TrayIcon, ClicksReachTheEventsAndTheMenuAnswersAScriptedClick) {
    FormHarness h;
    TrayRecorder tray;
    MenuScript script(h.App());
    auto* f = h.Create<TTrayForm>();
    f->tray->SetVisible(true);
    const int id = TwTrayIdOf(f->tray->Handle(), 0);
    int clicks = 0, doubles = 0, quits = 0, popups = 0;
    f->tray->OnClick = rtl::TNotifyEvent([&](rtl::TObject*) { ++clicks; });
    f->tray->OnDblClick = rtl::TNotifyEvent([&](rtl::TObject*) { ++doubles; });
    f->quit->OnClick = rtl::TNotifyEvent([&](rtl::TObject*) { ++quits; });
    f->popup->OnPopup = rtl::TNotifyEvent([&](rtl::TObject*) { ++popups; });

    // A press and its release make one OnClick; the double-click message that follows raises
    // OnDblClick and adds no second click.
    TwTrayEvent(id, WM_LBUTTONDOWN, 1200, 1000);
    TwTrayEvent(id, WM_LBUTTONUP, 1200, 1000);
    TwTrayEvent(id, WM_LBUTTONDBLCLK, 1200, 1000);
    h.Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubles, 1);

    // A right click opens the menu at the pointer; the user picks Quit.
    script.Then([&] {
        const auto wins = MenuScript::MenuWindows();
        ASSERT_EQ(wins.size(), 1u);
        RECT wr;
        GetWindowRect(wins[0], &wr);
        // The click is at y = 1000, so a menu opened downwards from it would have its bottom edge
        // below 1000.
        EXPECT_LE(wr.bottom, 1000);  // opened upwards, away from the screen's edge
        EXPECT_EQ(f->popup->PopupComponent(), f->tray);
        // Q is the letter marked by the ampersand in "&Quit", so the key alone chooses the item.
        MenuScript::Key('Q', u"q");
    });
    TwTrayEvent(id, WM_RBUTTONDOWN, 1200, 1000);
    // The release is what opens the menu, so the pair of messages gives a single OnPopup.
    TwTrayEvent(id, WM_RBUTTONUP, 1200, 1000);
    h.Pump();
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(quits, 1);
    // Without this check, a menu that never opened would leave the expectations inside the step
    // silently unrun.
    EXPECT_TRUE(script.Done());
}
