// Menu items: which of them the platform is told to leave to the library's drawing, that an item's
// image follows its action, and what a menu subclass hears when an item changes.
#include "vcl/ActnList.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace vcl;

namespace {

bool DrawnByTheLibrary(HMENU m, UINT pos) {
    MENUITEMINFOW mi{};
    // The platform reads cbSize to know which layout it was given, so it must be filled in before
    // the call; fMask then asks for the type alone.
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE;
    // TRUE makes pos a position in the menu and not a command number.
    EXPECT_TRUE(GetMenuItemInfoW(m, pos, TRUE, &mi));
    return (mi.fType & MFT_OWNERDRAW) != 0;
}

} // namespace

TEST(MenuItemDrawing, AnImageWithAnIndexOrABitmapMakesTheItemOwnerDrawn) {
    struct Case {
        const char* what;
        std::function<void(TPopupMenu*, TMenuItem*, TImageList*)> set;
        bool ownerDrawn;
    };
    // The first three cases each supply something to draw: an index together with a list, or a
    // bitmap with a size. The last three each lack a part, and merely asking an item for its
    // Bitmap must not count as having one.
    const Case cases[] = {
        {"an image of the menu's list",
         [](TPopupMenu* m, TMenuItem* i, TImageList* l) {
             m->SetImages(l);
             i->SetImageIndex(0);
         },
         true},
        {"an image of the parent's sub-menu list",
         [](TPopupMenu* m, TMenuItem* i, TImageList* l) {
             // The item sits directly under the menu's root item, so the root's sub-menu list is
             // the list of the item's parent.
             m->Items()->SetSubMenuImages(l);
             i->SetImageIndex(0);
         },
         true},
        {"a bitmap", [](TPopupMenu*, TMenuItem* i, TImageList*) { i->Bitmap()->SetSize(16, 16); }, true},
        {"a list but no index", [](TPopupMenu* m, TMenuItem*, TImageList* l) { m->SetImages(l); }, false},
        {"an index but no list", [](TPopupMenu*, TMenuItem* i, TImageList*) { i->SetImageIndex(0); }, false},
        {"an empty bitmap", [](TPopupMenu*, TMenuItem* i, TImageList*) { i->Bitmap(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rtl::TComponent owner(nullptr);
        // The menu belongs to owner and the item to the menu, so one case's objects are gone
        // before the next case starts.
        auto* menu = new TPopupMenu(&owner);
        auto* images = new TImageList(&owner);
        auto* item = new TMenuItem(menu);
        item->SetCaption(QStringLiteral("Item"));
        menu->Items()->Add(item);
        c.set(menu, item, images);
        // The handle is asked for after the case's change, so the flag read is the one the
        // platform menu has once the change is in.
        EXPECT_EQ(DrawnByTheLibrary(menu->Handle(), 0), c.ownerDrawn);
    }
}

TEST(MenuItemActions, TheItemShowsItsActionsImage) {
    rtl::TComponent owner(nullptr);
    auto* menu = new TPopupMenu(&owner);
    auto* act = new TAction(&owner);
    // The index is set before the link is made, which checks that SetAction copies the current
    // value and doesn't merely wait for the next change.
    act->SetImageIndex(2);
    auto* item = new TMenuItem(menu);
    menu->Items()->Add(item);
    item->SetAction(act);
    EXPECT_EQ(item->ImageIndex(), 2);
    // Any change of the action brings every property of the item back in line with it, an image the
    // item was given of its own too.
    item->SetImageIndex(5);
    // The value has to differ from the earlier 2 to count as a change. The item then goes from its
    // own 5 to 3.
    act->SetImageIndex(3);
    EXPECT_EQ(item->ImageIndex(), 3);
}

namespace {

// A menu that notes the rebuild flag of every change it is told about.
class TListeningMenu : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    // Holds one entry per notice in the order heard, so it gives the number of notices as well as
    // their flags.
    std::vector<bool> rebuilds;

protected:
    void MenuChanged(rtl::TObject* Sender, TMenuItem* Source, bool Rebuild) override {
        rebuilds.push_back(Rebuild);
        // The notice is passed on to the base class, so the menu still handles the change as an
        // ordinary pop-up menu would.
        TPopupMenu::MenuChanged(Sender, Source, Rebuild);
    }
};

} // namespace

TEST(MenuItemChanges, TextAndLayoutChangesAskTheMenuForARebuildStateChangesDoNot) {
    struct Case {
        const char* what;
        std::function<void(TMenuItem*)> change;
        bool rebuild;
    };
    // The split is between changes to an item's text, place or structure, which ask for a rebuild,
    // and its checked and enabled states, which do not.
    const Case cases[] = {
        {"caption", [](TMenuItem* i) { i->SetCaption(QStringLiteral("&Load")); }, true},
        {"shortcut", [](TMenuItem* i) { i->SetShortCut(TShortCut(scCtrl | 'L')); }, true},
        {"visible", [](TMenuItem* i) { i->SetVisible(false); }, true},
        {"default", [](TMenuItem* i) { i->SetDefault(true); }, true},
        {"sub-item added", [](TMenuItem* i) { i->Add(new TMenuItem(nullptr)); }, true},
        {"sub-menu images", [](TMenuItem* i) { i->SetSubMenuImages(new TImageList(i->Owner())); }, true},
        {"checked", [](TMenuItem* i) { i->SetChecked(true); }, false},
        {"enabled", [](TMenuItem* i) { i->SetEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rtl::TComponent owner(nullptr);
        auto* menu = new TListeningMenu(&owner);
        auto* item = new TMenuItem(menu);
        item->SetCaption(QStringLiteral("&Open"));
        menu->Items()->Add(item);
        // Asking for the handle finishes building the menu, so the case's change is made to a menu
        // that already exists on the platform.
        menu->Handle();
        // Setting up the item may already have caused notices; clearing them leaves just what the
        // change itself brings.
        menu->rebuilds.clear();
        c.change(item);
        // Comparing with a one-element vector demands exactly one notice: a missing or repeated
        // one fails just as a wrong flag does.
        EXPECT_EQ(menu->rebuilds, std::vector<bool>{c.rebuild});
    }
}
