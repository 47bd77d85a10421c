// Menus of the class library: the item tree behind the platform's menu handles, pop-up menus with
// OnPopup and automatic pop-up, owner drawing, actions, shortcuts and their texts.
#include "tests/support/windows/FormHarness.h"
#include "tests/support/windows/MenuScript.h"
#include "vcl/ActnList.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

#include <functional>

#include <gtest/gtest.h>

using namespace vcl;
using testing_support::FormHarness;

namespace {

struct TextCase {
    TShortCut shortcut;
    const char* text;
};

class ShortCutText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ShortCutText, RoundTrips) {
    const TextCase& c = GetParam();
    EXPECT_EQ(ShortCutToText(c.shortcut), QString::fromLatin1(c.text));
    EXPECT_EQ(TextToShortCut(QString::fromLatin1(c.text)), c.shortcut);
    // Reading a shortcut ignores case, so "shift+ctrl+f1" gives the same value as the form that
    // ShortCutToText writes.
    EXPECT_EQ(TextToShortCut(QString::fromLatin1(c.text).toLower()), c.shortcut);
}

// Texts are written with the modifiers in a fixed order: scCtrl | scShift | VK_F1 comes out as
// "Shift+Ctrl+F1" however the flags were combined.
INSTANTIATE_TEST_SUITE_P(Keys, ShortCutText,
                         ::testing::Values(TextCase{VK_F1, "F1"}, TextCase{TShortCut(scCtrl | 'A'), "Ctrl+A"},
                                           TextCase{TShortCut(scCtrl | scShift | VK_F1), "Shift+Ctrl+F1"},
                                           TextCase{VK_ESCAPE, "Esc"}, TextCase{TShortCut(scAlt | VK_RETURN), "Alt+Enter"},
                                           TextCase{VK_DELETE, "Del"}, TextCase{TShortCut(scCtrl | '4'), "Ctrl+4"},
                                           TextCase{VK_F12, "F12"}));

TEST(ShortCutText, UnknownTextsAndKeysGiveNothing) {
    // One unknown part spoils the whole text: a valid "Ctrl+" before it does not leave a shortcut
    // made of the modifier alone.
    EXPECT_EQ(TextToShortCut(QStringLiteral("Ctrl+Banana")), scNone);
    EXPECT_EQ(TextToShortCut(QStringLiteral("Ctrl+")), scNone);
    EXPECT_EQ(TextToShortCut(QString()), scNone);
    // A key without a name gives an empty text, not a dangling "Ctrl+".
    EXPECT_EQ(ShortCutToText(TShortCut(scCtrl | 0xFF)), QString());
    // Modifiers in another order still parse.
    EXPECT_EQ(TextToShortCut(QStringLiteral("Ctrl+Shift+S")), TShortCut(scCtrl | scShift | 'S'));
}

using testing_support::MenuScript;
constexpr auto MenuWindows = &MenuScript::MenuWindows;
void Key(UINT vk, const char16_t* text = nullptr) { MenuScript::Key(vk, text); }

std::u16string ItemText(HMENU m, UINT pos) {
    // The buffer holds 63 characters and the closing zero, so a longer text would be cut. It
    // starts zeroed, so a failed call gives an empty string.
    WCHAR buf[64] = {};
    GetMenuStringW(m, pos, buf, 64, MF_BYPOSITION);
    return buf;
}

// A form with a panel and a pop-up menu of five top-level items, the fourth of them hidden. Tests
// rely on the order in which they are added: in the platform menu, where the hidden item is left
// out, open is at 0, the separator at 1, recent at 2 and exit at 3.
class TMenuForm : public TForm {
public:
    explicit TMenuForm(TComponent* AOwner) : TForm(AOwner) {
        // Wraps the set-up as if the form were being read from a stream, so the properties are in
        // place before loading ends.
        BeginLoading();
        SetPosition(poDesigned);
        SetBounds(100, 100, 400, 300);
        panel = new TPanel(this);
        panel->SetBounds(10, 10, 200, 150);
        panel->SetParent(this);
        popup = new TPopupMenu(this);
        // The form owns the components made here and frees them; the members are plain pointers
        // for the tests to use.
        open = Add(u"&Open", TShortCut(scCtrl | 'O'));
        Add(u"-");
        recent = Add(u"&Recent");
        first = new TMenuItem(this);
        first->SetCaption(QStringLiteral("First"));
        recent->Add(first);
        hidden = Add(u"Hidden");
        hidden->SetVisible(false);
        exit = Add(u"E&xit");
        panel->SetPopupMenu(popup);
        EndLoading();
    }
    TMenuItem* Add(const char16_t* caption, TShortCut shortcut = scNone) {
        auto* item = new TMenuItem(this);
        item->SetCaption(QString::fromUtf16(caption));
        item->SetShortCut(shortcut);
        // Items go to the end of the menu's root, so items a test adds later follow exit. The item
        // is returned with its caption and shortcut set.
        popup->Items()->Add(item);
        return item;
    }
    TPanel* panel;
    TPopupMenu* popup;
    TMenuItem *open, *recent, *first, *hidden, *exit;
};

class Menus : public ::testing::Test {
protected:
    // Steps are queued before the menu opens and run in order while it is up, because Popup
    // returns only once the menu has closed.
    void Then(std::function<void()> step) { script.Then(std::move(step)); }

    FormHarness h;
    // script is built from h.App(), so h has to be declared first: members are initialised in the
    // order they are declared.
    MenuScript script{h.App()};
};

} // namespace

TEST_F(Menus, TheItemTreeBecomesTheMenuHandle) {
    auto* f = h.Show<TMenuForm>();
    f->open->SetChecked(true);
    f->exit->SetEnabled(false);
    f->exit->SetDefault(true);
    // The handle is asked for after the states are set, so they are expected in the platform menu
    // from the start.
    const HMENU m = f->popup->Handle();
    ASSERT_EQ(GetMenuItemCount(m), 4);  // the hidden item is left out
    EXPECT_EQ(ItemText(m, 0), u"&Open\tCtrl+O");
    EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION) & MF_CHECKED, UINT(MF_CHECKED));
    EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
    // The sub-menu is the parent item's own handle, so the tree and the platform menu can be
    // matched at each level.
    EXPECT_EQ(GetSubMenu(m, 2), f->recent->Handle());
    EXPECT_EQ(GetMenuItemID(m, 3), f->exit->Command());
    EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION) & (MF_GRAYED | MF_DEFAULT), UINT(MF_GRAYED | MF_DEFAULT));
    // Changes show in the same handle the next time it is asked for.
    f->hidden->SetVisible(true);
    f->open->SetCaption(QStringLiteral("&Load"));
    // The menu is updated in place: the handle stays the same while the count goes from 4 to 5, so
    // a handle kept elsewhere remains usable.
    EXPECT_EQ(f->popup->Handle(), m);
    EXPECT_EQ(GetMenuItemCount(m), 5);
    EXPECT_EQ(ItemText(m, 0), u"&Load\tCtrl+O");
    EXPECT_EQ(f->popup->FindItem(f->first->Command(), fkCommand), f->first);
    // With fkHandle the value is a sub-menu's handle, and the result is the item that opens it,
    // not an item inside it.
    EXPECT_EQ(f->popup->FindItem(reinterpret_cast<UINT_PTR>(f->recent->Handle()), fkHandle), f->recent);
    // The search ignores the & of the caption and upper and lower case, so "recent" finds
    // "&Recent".
    EXPECT_EQ(f->popup->Items()->Find(QStringLiteral("recent")), f->recent);
    // Freeing an item takes it out of its parent.
    delete f->first;
    EXPECT_EQ(f->recent->Count(), 0);
}

TEST_F(Menus, RadioItemsOfAGroupCheckOneAtATimeAndAutoCheckToggles) {
    auto* f = h.Show<TMenuForm>();
    auto* a = f->Add(u"A");
    auto* b = f->Add(u"B");
    auto* c = f->Add(u"C");
    for (TMenuItem* i : {a, b, c}) {
        i->SetRadioItem(true);
        i->SetGroupIndex(1);
    }
    // Moves c out of the group the loop gave it, so a and b share group 1 and c is alone in group
    // 2.
    c->SetGroupIndex(2);
    a->SetChecked(true);
    c->SetChecked(true);
    // Checking b unchecks a, the other radio item of group 1, and leaves c checked.
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(c->Checked());  // another group
    const HMENU m = f->popup->Handle();
    // MenuIndex counts the hidden item while the platform's positions do not, hence the minus one:
    // b is item 6 of the tree, at position 5 of the menu.
    EXPECT_EQ(GetMenuState(m, b->MenuIndex() - 1, MF_BYPOSITION) & MF_CHECKED, UINT(MF_CHECKED));

    int clicks = 0;
    f->open->SetAutoCheck(true);
    f->open->OnClick = rtl::TNotifyEvent([&](rtl::TObject*) { ++clicks; });
    // With AutoCheck set, one click both toggles the check mark and runs OnClick.
    f->open->Click();
    EXPECT_TRUE(f->open->Checked());
    f->open->SetEnabled(false);
    f->open->Click();  // a disabled item does nothing
    EXPECT_EQ(clicks, 1);
}

TEST_F(Menus, PopupFiresOnPopupBeforeShowingAndTheChoiceRunsOnClick) {
    auto* f = h.Show<TMenuForm>();
    std::vector<QString> events;
    f->popup->OnPopup = rtl::TNotifyEvent([&](rtl::TObject*) {
        // Zero menus at this point shows that OnPopup runs before the menu window exists, which is
        // what lets its changes appear in the menu.
        events.push_back(QStringLiteral("popup, %1 menus shown").arg(MenuWindows().size()));
        f->exit->SetCaption(QStringLiteral("&Quit"));  // changes made here show in the menu
    });
    f->exit->OnClick = rtl::TNotifyEvent([&](rtl::TObject* sender) {
        events.push_back(sender == f->exit ? QStringLiteral("exit") : QStringLiteral("?"));
    });
    Then([&] {
        events.push_back(QStringLiteral("shown %1").arg(MenuWindows().size()));
        EXPECT_EQ(ItemText(f->popup->Handle(), 3), u"&Quit");
        // Q is the mnemonic of the new caption "&Quit". Had the change not reached the platform
        // menu, the key would not choose this item.
        Key('Q', u"q");
    });
    f->popup->Popup(300, 300);
    EXPECT_EQ(f->popup->PopupPoint(), TPoint(300, 300));
    h.Pump();  // the command arrives through the pop-up list's window
    // Comparing the whole list checks the order too: OnPopup, then the visible menu, then the
    // click.
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("popup, 0 menus shown"), QStringLiteral("shown 1"), QStringLiteral("exit")}));
}

TEST_F(Menus, OpeningASubMenuClicksItsParentItem) {
    auto* f = h.Show<TMenuForm>();
    int parentClicks = 0, firstClicks = 0;
    f->recent->OnClick = rtl::TNotifyEvent([&](rtl::TObject*) { ++parentClicks; });
    f->first->OnClick = rtl::TNotifyEvent([&](rtl::TObject*) { ++firstClicks; });
    // R is the mnemonic of "&Recent" and opens its sub-menu, which counts as a click on that item.
    // Enter in the next step then chooses First.
    Then([] { Key('R', u"r"); });
    Then([] { Key(VK_RETURN); });
    f->popup->Popup(300, 300);
    h.Pump();
    // The parent's single click comes from opening the sub-menu; choosing First must not click the
    // parent again.
    EXPECT_EQ(parentClicks, 1);
    EXPECT_EQ(firstClicks, 1);
}

TEST_F(Menus, RightClickAndTheMenuKeyPopUpTheControlsMenuUnlessAutoPopupIsOff) {
    auto* f = h.Show<TMenuForm>();
    int popups = 0;
    f->popup->OnPopup = rtl::TNotifyEvent([&](rtl::TObject*) { ++popups; });
    Then([&] {
        EXPECT_EQ(MenuWindows().size(), 1u);
        EXPECT_EQ(f->popup->PopupComponent(), f->panel);
        Key(VK_ESCAPE);
    });
    // The queued step runs during this click, while the menu is up, and its Escape closes the menu
    // without a choice.
    h.Click(f->panel, POINT{20, 20}, TW_BUTTON_RIGHT);
    EXPECT_EQ(popups, 1);
    // The menu key: the menu opens at the control's top-left corner.
    Then([&] {
        RECT wr;
        GetWindowRect(MenuWindows().at(0), &wr);
        POINT origin{0, 0};
        ClientToScreen(f->panel->Handle(), &origin);
        EXPECT_EQ(wr.left, origin.x);
        EXPECT_EQ(wr.top, origin.y);
        Key(VK_ESCAPE);
    });
    // The menu key goes to the focused control, so the panel needs the focus for its own menu to
    // open.
    f->panel->SetFocus();
    h.Pump();
    h.Keys(VK_APPS);
    EXPECT_EQ(popups, 2);
    f->popup->SetAutoPopup(false);
    // No step is queued for this click. The menu must stay closed, and popups remains 2.
    h.Click(f->panel, POINT{20, 20}, TW_BUTTON_RIGHT);
    EXPECT_EQ(popups, 2);
    // Confirms that both queued steps ran. Otherwise the checks inside them could be skipped
    // without the test failing.
    EXPECT_TRUE(script.Done());
}

TEST_F(Menus, OwnerDrawnItemsAreMeasuredAndDrawnThroughTheirEvents) {
    auto* f = h.Show<TMenuForm>();
    f->popup->SetOwnerDraw(true);
    std::vector<std::pair<TMenuItem*, bool>> drawn;
    for (TMenuItem* item : {f->open, f->exit}) {
        item->OnMeasureItem = rtl::TEvent<void(rtl::TObject*, TCanvas*, int&, int&)>(
            [](rtl::TObject*, TCanvas*, int& w, int& hgt) {
                w = 150;
                hgt = 28;
            });
        item->OnDrawItem = rtl::TEvent<void(rtl::TObject*, TCanvas*, TRect, bool)>(
            [&drawn, item](rtl::TObject* sender, TCanvas* canvas, TRect r, bool selected) {
                // item is captured by value, so each handler compares the sender with its own item
                // and not with the loop's last one.
                EXPECT_EQ(sender, item);
                drawn.emplace_back(item, selected);
                canvas->Brush()->SetColor(selected ? TColor(0x00FF00) : TColor(0x0000FF));
                canvas->FillRect(r);
            });
    }
    const HMENU m = f->popup->Handle();
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoW(m, 0, TRUE, &mi));
    // The type is read from the platform's menu, which shows that SetOwnerDraw reached it and did
    // not stay a setting of the class.
    EXPECT_EQ(mi.fType & MFT_OWNERDRAW, UINT(MFT_OWNERDRAW));
    // An owner-drawn item's data is its caption, as window subclasses read it.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(mi.dwItemData)), u"&Open\tCtrl+O");
    Then([&] {
        RECT r;
        GetMenuItemRect(nullptr, m, 0, &r);
        // The height comes from OnMeasureItem, so the rectangle of the first item shows that its
        // answer of 28 was used.
        EXPECT_EQ(r.bottom - r.top, 28);
        // Down moves the selection to the first item, which should then be drawn as selected.
        Key(VK_DOWN);
    });
    Then([&] {
        // Pending painting is carried out before Escape closes the menu, or the selected state
        // might not be drawn at all.
        TwFlushPainting();
        Key(VK_ESCAPE);
    });
    f->popup->Popup(300, 300);
    ASSERT_FALSE(drawn.empty());
    // How often and in what order the items are painted is not fixed, so the test searches for the
    // two draws it needs: open selected and exit not selected.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::make_pair(f->open, true)), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::make_pair(f->exit, false)), drawn.end());
}

TEST_F(Menus, AnItemFollowsItsActionAndRunsIt) {
    auto* f = h.Show<TMenuForm>();
    auto* list = new TActionList(f);
    auto* act = new TAction(f);
    act->SetActionList(list);
    int runs = 0;
    act->SetOnExecute(rtl::TNotifyEvent([&](rtl::TObject*) { ++runs; }));
    act->SetCaption(QStringLiteral("&Save"));
    act->SetShortCut(TShortCut(scCtrl | 'S'));
    // The caption and shortcut were given to the action earlier, so linking alone has to copy them
    // over the item's "&Open" and Ctrl+O.
    f->open->SetAction(act);
    EXPECT_EQ(f->open->Caption(), QStringLiteral("&Save"));
    EXPECT_EQ(f->open->ShortCut(), TShortCut(scCtrl | 'S'));
    // A change made after linking must reach both the item and, through it, the platform menu.
    act->SetEnabled(false);
    EXPECT_FALSE(f->open->Enabled());
    EXPECT_EQ(GetMenuState(f->popup->Handle(), 0, MF_BYPOSITION) & MF_GRAYED, UINT(MF_GRAYED));
    act->SetEnabled(true);
    // The item has no OnClick of its own, so the click runs the action.
    f->open->Click();
    EXPECT_EQ(runs, 1);
    // Its shortcut reaches it through the menu.
    EXPECT_TRUE(f->popup->IsShortCut(TShortCut(scCtrl | 'S')));
    // IsShortCut does more than ask: when it finds the item it also runs it, so runs goes from 1
    // to 2.
    EXPECT_EQ(runs, 2);
    // The item's action is asked first, as opening the menu would: disabled until its update enables it,
    // the shortcut still runs it.
    act->SetEnabled(false);
    act->OnUpdate = rtl::TNotifyEvent([&](rtl::TObject*) { act->SetEnabled(true); });
    EXPECT_TRUE(f->popup->IsShortCut(TShortCut(scCtrl | 'S')));
    EXPECT_EQ(runs, 3);
    // A shortcut that no item has gives false and runs nothing.
    EXPECT_FALSE(f->popup->IsShortCut(TShortCut(scCtrl | 'Q')));
    delete act;  // the item forgets the freed action
    EXPECT_EQ(f->open->Action(), nullptr);
}

TEST_F(Menus, TheListKnowsEveryPopupMenu) {
    // Other pop-up menus may already be listed, so the test counts from here instead of expecting
    // fixed totals.
    const int before = PopupList()->Count();
    auto* f = h.Show<TMenuForm>();
    EXPECT_EQ(PopupList()->Count(), before + 1);
    // A new menu is appended, so the old count is its index.
    EXPECT_EQ(PopupList()->Items(before), f->popup);
    delete f->popup;
    EXPECT_EQ(PopupList()->Count(), before);
}

TEST_F(Menus, AMainMenuIsTheBarOfItsWindow) {
    auto* f = h.Show<TMenuForm>();
    auto* bar = new TMainMenu(f);
    auto* file = new TMenuItem(f);
    file->SetCaption(QStringLiteral("&File"));
    bar->Items()->Add(file);
    auto* quit = new TMenuItem(f);
    quit->SetCaption(QStringLiteral("&Quit"));
    quit->SetShortCut(TShortCut(scCtrl | 'Q'));
    file->Add(quit);
    // The client area is measured before the bar is attached; the bar takes its height from it, so
    // the bottom edge must come out smaller afterwards.
    RECT before;
    GetClientRect(f->Handle(), &before);
    bar->SetWindowHandle(f->Handle());
    EXPECT_EQ(GetMenu(f->Handle()), bar->Handle());
    RECT after;
    GetClientRect(f->Handle(), &after);
    EXPECT_LT(after.bottom, before.bottom);
    EXPECT_EQ(ItemText(bar->Handle(), 0), u"&File");  // bar items show no shortcut
    // An item inside a sub-menu shows its shortcut after a tab, unlike the items of the bar.
    EXPECT_EQ(ItemText(file->Handle(), 0), u"&Quit\tCtrl+Q");
    bar->SetWindowHandle(nullptr);
    EXPECT_EQ(GetMenu(f->Handle()), nullptr);
}

// Given to the form, a main menu becomes the bar of the form's window, now and after the window is made
// again, and the form hands it the commands and pop-up notices that come from the bar.
TEST_F(Menus, TheFormsMainMenuGetsItsCommandsAndPopups) {
    auto* f = h.Show<TMenuForm>();
    auto* bar = new TMainMenu(f);
    auto* file = new TMenuItem(f);
    file->SetCaption(QStringLiteral("&File"));
    bar->Items()->Add(file);
    auto* quit = new TMenuItem(f);
    quit->SetCaption(QStringLiteral("&Quit"));
    file->Add(quit);
    std::vector<std::string> events;
    file->OnClick = [&](TObject*) { events.push_back("file"); };
    quit->OnClick = [&](TObject*) { events.push_back("quit"); };
    f->SetMenu(bar);
    EXPECT_EQ(GetMenu(f->Handle()), bar->Handle());
    // This is the notice sent when a sub-menu is about to open, with its handle in WPARAM. The
    // form passes it on as a click of file.
    SendMessageW(f->Handle(), WM_INITMENUPOPUP, WPARAM(file->Handle()), 0);
    // For a menu command the high word of WPARAM is 0 and the low word is the item's number. In
    // the next message the high word is 1, so it must not click quit again.
    SendMessageW(f->Handle(), WM_COMMAND, quit->Command(), 0);
    // A control's notice with the same number is not a menu command.
    SendMessageW(f->Handle(), WM_COMMAND, MAKEWPARAM(quit->Command(), 1), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"file", "quit"}));
    // The old window is destroyed and HandleNeeded makes a new one, which has no bar until the
    // form attaches its menu again.
    f->RecreateWnd();
    f->HandleNeeded();
    EXPECT_EQ(GetMenu(f->Handle()), bar->Handle());
    f->SetMenu(nullptr);
    EXPECT_EQ(GetMenu(f->Handle()), nullptr);
}

TEST(MenuImages, AListFreedBeforeTheMenuIsForgottenWithoutBeingCalled) {
    // An image list dies before the menu that shows it, sharing the menu's owner (the owner tells the
    // menu) or owned elsewhere (its free notification does). Either way the list is only a component
    // by then: the menu forgets it without calling it, and later changes of images or menu are safe.
    for (const bool sameOwner : {true, false}) {
        SCOPED_TRACE(sameOwner ? "same owner" : "no owner");
        TComponent owner(nullptr);
        auto* menu = new TPopupMenu(&owner);
        // With no owner, the list has no shared owner to report its end, so the menu depends on
        // the notification it asked for itself.
        auto* images = new TImageList(sameOwner ? &owner : nullptr);
        auto* subImages = new TImageList(sameOwner ? &owner : nullptr);
        auto* item = new TMenuItem(menu);
        menu->Items()->Add(item);
        int changes = 0;
        menu->OnChange = rtl::TNotifyEvent([&](TObject*) { ++changes; });
        menu->SetImages(images);
        item->SetSubMenuImages(subImages);
        images->Clear();
        EXPECT_GT(changes, 0) << "the list's changes reach the menu";

        // The count starts again from zero, so the later check sees just the changes brought by
        // deleting the lists.
        changes = 0;
        delete images;
        delete subImages;
        EXPECT_EQ(menu->Images(), nullptr);
        EXPECT_EQ(item->SubMenuImages(), nullptr);
        EXPECT_GT(changes, 0) << "the menu is rebuilt without the images";
        // Both lists are already forgotten here; setting null must not try to unhook from the
        // freed objects.
        menu->SetImages(nullptr);
        item->SetSubMenuImages(nullptr);

        // A new list is followed as before; the menu then goes first and lets it go.
        TImageList next(nullptr);
        menu->SetImages(&next);
        changes = 0;
        next.Clear();
        EXPECT_GT(changes, 0);
        delete menu;
        // The menu and its item are gone, so this change must find no link left to them. The list
        // itself lives until the end of the block.
        next.Clear();
    }
}
