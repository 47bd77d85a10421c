// The tray icon's menu given to a tray that shows menus itself (its items read with their state, brought
// up to date as the tray shows them, an item chosen there running its Click), and the tray's pop-up menu
// asking for the desktop's input while it is open, closed by Escape and by a click elsewhere.
#include "tests/support/windows/FormHarness.h"
#include "tests/support/windows/MenuScript.h"
#include "tests/support/windows/TrayRecorder.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "win/shell32/trayapi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcl;
using testing_support::FormHarness;
using testing_support::MenuScript;
using testing_support::TrayRecorder;

namespace {

class TMenuTrayForm : public TForm {
public:
    explicit TMenuTrayForm(TComponent* AOwner) : TForm(AOwner) {
        BeginLoading();
        SetPosition(poDesigned);
        SetBounds(100, 100, 300, 200);
        popup = new TPopupMenu(this);
        show = Add(QStringLiteral("&Show main window"));
        show->SetShortCut(TShortCut(scCtrl | 'S'));
        Add(QStringLiteral("-"));
        stay = Add(QStringLiteral("Stay on &top"));
        stay->SetChecked(true);
        quit = Add(QStringLiteral("E&xit"));
        quit->SetEnabled(false);
        tray = new TTrayIcon(this);
        tray->SetPopupMenu(popup);
        EndLoading();
    }
    TMenuItem* Add(const QString& caption) {
        auto* mi = new TMenuItem(this);
        mi->SetCaption(caption);
        popup->Items()->Add(mi);
        return mi;
    }
    TPopupMenu* popup;
    TMenuItem *show, *stay, *quit;
    TTrayIcon* tray;
};

std::vector<TwTrayMenuItem> Items(int id) {
    std::vector<TwTrayMenuItem> items(8);
    items.resize(size_t(TwTrayMenuItems(id, items.data(), int(items.size()))));
    return items;
}

std::u16string Text(const TwTrayMenuItem& i) { return i.text; }

} // namespace

TEST(TrayMenu, TheTrayReadsTheItemsWithTheirStateAndAChosenOneRunsItsClick) {
    FormHarness h;
    TrayRecorder tray;
    auto* f = h.Create<TMenuTrayForm>();
    f->tray->SetVisible(true);
    const int id = TwTrayIdOf(f->tray->Handle(), 0);
    ASSERT_NE(id, 0);
    // The menu comes before the icon: a tray reads it as the icon comes.
    const std::vector<std::string> firstCalls(tray.calls.begin(), tray.calls.begin() + 2);
    EXPECT_EQ(firstCalls, (std::vector<std::string>{"menu " + std::to_string(id) + " 1", "set " + std::to_string(id)}));

    std::vector<TwTrayMenuItem> items = Items(id);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(Text(items[0]), u"&Show main window");  // the shortcut's text is the program's own
    EXPECT_TRUE(items[0].enabled);
    EXPECT_FALSE(items[0].checked);
    EXPECT_EQ(items[0].id, f->show->Command());
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ(Text(items[2]), u"Stay on &top");
    EXPECT_TRUE(items[2].checked);
    EXPECT_FALSE(items[3].enabled);
    EXPECT_EQ(Items(id).size(), 4u);
    std::vector<TwTrayMenuItem> two(2);
    EXPECT_EQ(TwTrayMenuItems(id, two.data(), 2), 2);  // no more than the room given
    EXPECT_EQ(TwTrayMenuItems(id + 1, two.data(), 2), 0);

    // The tray shows the menu: OnPopup brings the items up to date, and the menu is given again.
    int popups = 0;
    f->popup->OnPopup = rtl::TNotifyEvent([&](rtl::TObject*) {
        ++popups;
        f->quit->SetEnabled(true);
        f->stay->SetChecked(false);
    });
    const size_t callsBefore = tray.calls.size();
    TwTrayMenuOpening(id);
    h.Pump();
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(f->popup->PopupComponent(), f->tray);
    ASSERT_GT(tray.calls.size(), callsBefore);
    EXPECT_EQ(tray.calls.back(), "menu " + std::to_string(id) + " 1");
    items = Items(id);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[3].enabled);
    EXPECT_FALSE(items[2].checked);

    // An item chosen there runs its Click on the program's thread, once; a command no item has does nothing.
    int quits = 0, shows = 0;
    f->quit->OnClick = rtl::TNotifyEvent([&](rtl::TObject*) { ++quits; });
    f->show->OnClick = rtl::TNotifyEvent([&](rtl::TObject*) { ++shows; });
    TwTrayMenuCommand(id, items[3].id);
    EXPECT_EQ(quits, 0);  // posted, not run inside the tray's call
    h.Pump();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(shows, 0);
    TwTrayMenuCommand(id, 0xFFF0);
    TwTrayMenuCommand(id + 1, items[0].id);
    h.Pump();
    EXPECT_EQ(quits + shows, 1);
}

TEST(TrayMenu, AMenuTakenAwayOrAnIconHiddenAndShownAgainIsToldToTheTray) {
    FormHarness h;
    TrayRecorder tray;
    auto* f = h.Create<TMenuTrayForm>();
    f->tray->SetVisible(true);
    const int id = TwTrayIdOf(f->tray->Handle(), 0);
    f->tray->SetPopupMenu(nullptr);
    EXPECT_EQ(tray.calls.back(), "menu " + std::to_string(id) + " 0");
    EXPECT_TRUE(Items(id).empty());
    TwTrayMenuCommand(id, f->show->Command());
    int shows = 0;
    f->show->OnClick = rtl::TNotifyEvent([&](rtl::TObject*) { ++shows; });
    h.Pump();
    EXPECT_EQ(shows, 0);
    f->tray->SetPopupMenu(f->popup);
    EXPECT_EQ(tray.calls.back(), "menu " + std::to_string(id) + " 1");
    // The icon leaves and comes back with its menu.
    f->tray->SetVisible(false);
    f->tray->SetVisible(true);
    const int again = TwTrayIdOf(f->tray->Handle(), 0);
    EXPECT_EQ(Items(again).size(), 4u);
    // The popup menu freed: the tray hears the menu is gone.
    delete f->popup;
    EXPECT_EQ(tray.calls.back(), "menu " + std::to_string(again) + " 0");
    EXPECT_TRUE(Items(again).empty());
    EXPECT_FALSE(TwTraySetMenu(nullptr, 0, nullptr));
}

// A tray that draws the menu itself may never ask for it before it shows it: an item's caption or state
// changed while the icon is shown (by its action, as the main window's Show/Minimize item changes when
// the window goes to the tray) reaches the tray at once; a tray icon freed before its menu hears of the
// menu no more.
TEST(TrayMenu, AnItemChangedWhileTheIconShowsIsGivenToTheTrayAtOnce) {
    FormHarness h;
    TrayRecorder tray;
    auto* f = h.Create<TMenuTrayForm>();
    auto* action = new TAction(f);
    action->SetCaption(QStringLiteral("&Minimize to tray"));
    f->show->SetAction(action);
    f->tray->SetVisible(true);
    const int id = TwTrayIdOf(f->tray->Handle(), 0);
    ASSERT_EQ(Text(Items(id)[0]), u"&Minimize to tray");
    action->SetCaption(QStringLiteral("&Show main window"));
    f->quit->SetEnabled(true);
    std::vector<TwTrayMenuItem> items = Items(id);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(Text(items[0]), u"&Show main window");
    EXPECT_TRUE(items[3].enabled);
    EXPECT_EQ(tray.calls.back(), "menu " + std::to_string(id) + " 1");

    delete f->tray;
    const size_t calls = tray.calls.size();
    action->SetCaption(QStringLiteral("&Minimize to tray"));
    EXPECT_EQ(tray.calls.size(), calls);
}

// The tray's menu asks the presentation for the desktop's input while it is open (given while no window
// of the program has the keyboard), and with no window of the program in front the keys come to it:
// Escape closes it, as does a click elsewhere.
TEST(TrayMenu, TheTraysMenuAsksForTheDesktopsInputAndClosesOnEscapeOrAClickElsewhere) {
    FormHarness h;
    TrayRecorder tray;
    MenuScript script(h.App());
    auto* f = h.Create<TMenuTrayForm>();
    f->tray->SetVisible(true);
    const int id = TwTrayIdOf(f->tray->Handle(), 0);
    ASSERT_EQ(GetActiveWindow(), nullptr);
    int shows = 0;
    f->show->OnClick = rtl::TNotifyEvent([&](rtl::TObject*) { ++shows; });
    HWND menu = nullptr;
    script.Then([&] {
        const auto wins = MenuScript::MenuWindows();
        ASSERT_EQ(wins.size(), 1u);
        menu = wins[0];
        EXPECT_EQ(tray.grabs, std::vector<HWND>{menu});
        MenuScript::Key(VK_ESCAPE);
    });
    TwTrayEvent(id, WM_RBUTTONDOWN, 1200, 1000);
    TwTrayEvent(id, WM_RBUTTONUP, 1200, 1000);
    h.Pump();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(MenuScript::MenuWindows().empty());
    EXPECT_EQ(tray.grabs, (std::vector<HWND>{menu, nullptr}));
    EXPECT_EQ(shows, 0);

    // A click elsewhere closes it too, and chooses nothing.
    script.Then([&] { MenuScript::ClickAt(POINT{5, 5}); });
    TwTrayEvent(id, WM_RBUTTONUP, 1200, 1000);
    h.Pump();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(MenuScript::MenuWindows().empty());
    EXPECT_EQ(tray.grabs.size(), 4u);
    EXPECT_EQ(tray.grabs.back(), nullptr);
    EXPECT_EQ(shows, 0);
}
