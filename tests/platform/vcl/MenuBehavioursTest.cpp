// Menu items as callers and the form streaming system see them: the names of keypad and function keys,
// the parent an item reports, the item's values against an action's while loading and after, which
// handler a click runs, the size an item asks for with its images, the state an owner-drawn item is
// drawn in, and the pop-up list's one window.
#include "vcl/ActnList.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace vcl;

TEST(ShortCutKeyNames, KeypadAndFunctionKeysRoundTrip) {
    const struct {
        TShortCut shortcut;
        const char* text;
    } cases[] = {
        {VK_NUMPAD0, "Num 0"}, {VK_NUMPAD9, "Num 9"}, {TShortCut(scCtrl | VK_NUMPAD5), "Ctrl+Num 5"},
        {TShortCut(VK_F1 + 23), "F24"},      {TShortCut(scShift | VK_F5), "Shift+F5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortCutToText(c.shortcut), QString::fromLatin1(c.text));
        EXPECT_EQ(TextToShortCut(QString::fromLatin1(c.text)), c.shortcut);
    }
}

// The form streaming system writes an item under the component it reports as its parent and puts it
// back there on reading: a top-level item under its menu, a sub-item under its item.
TEST(MenuItemParents, AnItemReportsTheParentItIsReadBackInto) {
    rtl::TComponent owner(nullptr);
    auto* menu = new TPopupMenu(&owner);
    auto* file = new TMenuItem(&owner);
    auto* open = new TMenuItem(&owner);
    auto* loose = new TMenuItem(&owner);
    menu->Items()->Add(file);
    file->Add(open);
    EXPECT_EQ(file->GetParentComponent(), menu);
    EXPECT_EQ(open->GetParentComponent(), file);
    EXPECT_EQ(loose->GetParentComponent(), nullptr);
    loose->SetParentComponent(file->GetParentComponent());
    EXPECT_EQ(loose->Parent(), menu->Items());
    open->SetParentComponent(open->GetParentComponent());
    EXPECT_EQ(open->Parent(), file);
}

// An item linked to an action takes the action's enabled state, help context and hint; while the
// action is being loaded with its form, values the item was given of its own stay.
TEST(MenuItemActions, TheActionsValuesReplaceTheItemsOwnUnlessLoading) {
    const struct {
        const char* what;
        std::function<void(TMenuItem*)> giveOwn;
        std::function<void(TAction*)> giveAction;
        std::function<bool(TMenuItem*)> hasOwn;
    } cases[] = {
        {"enabled", [](TMenuItem* i) { i->SetEnabled(false); }, [](TAction* a) { a->SetEnabled(true); },
         [](TMenuItem* i) { return !i->Enabled(); }},
        {"help context", [](TMenuItem* i) { i->SetHelpContext(5); }, [](TAction* a) { a->SetHelpContext(7); },
         [](TMenuItem* i) { return i->HelpContext() == 5; }},
        {"hint", [](TMenuItem* i) { i->SetHint(QStringLiteral("Mine")); },
         [](TAction* a) { a->SetHint(QStringLiteral("Theirs")); },
         [](TMenuItem* i) { return i->Hint() == QStringLiteral("Mine"); }},
    };
    for (const auto& c : cases)
        for (const bool loading : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (loading ? ", loading" : ""));
            rtl::TComponent owner(nullptr);
            if (loading) owner.BeginLoading();
            auto* act = new TAction(&owner);
            c.giveAction(act);
            auto* item = new TMenuItem(nullptr);
            c.giveOwn(item);
            item->SetAction(act);
            EXPECT_EQ(c.hasOwn(item), loading);
            delete item;
            if (loading) owner.EndLoading();
        }
}

TEST(MenuItemActions, AnItemsOwnOnClickRunsInsteadOfItsAction) {
    rtl::TComponent owner(nullptr);
    auto* act = new TAction(&owner);
    std::vector<std::string> runs;
    act->SetOnExecute(rtl::TNotifyEvent([&](rtl::TObject*) { runs.push_back("action"); }));
    auto* item = new TMenuItem(&owner);
    item->SetAction(act);
    item->Click();
    item->OnClick = rtl::TNotifyEvent([&](rtl::TObject* sender) { runs.push_back(sender == item ? "own" : "?"); });
    item->Click();
    EXPECT_EQ(runs, (std::vector<std::string>{"action", "own"}));
}

// Without OnMeasureItem an owner-drawn item makes room for the images it draws with: its parent's
// sub-menu list, else the menu's list, else a 16-pixel square.
TEST(MenuItemDrawing, AnItemIsMeasuredForTheImagesItDrawsWith) {
    const struct {
        const char* what;
        int menuImages, subMenuImages;  // sizes of square lists, 0 for none
        int imageSize;
    } cases[] = {
        {"no list", 0, 0, 16},
        {"the menu's list", 40, 0, 40},
        {"the parent's sub-menu list before the menu's", 40, 48, 48},
    };
    int plainWidth = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rtl::TComponent owner(nullptr);
        auto* menu = new TPopupMenu(&owner);
        auto* item = new TMenuItem(menu);
        item->SetCaption(QStringLiteral("&Open"));
        menu->Items()->Add(item);
        if (c.menuImages) menu->SetImages(new TImageList(&owner, c.menuImages, c.menuImages));
        if (c.subMenuImages) menu->Items()->SetSubMenuImages(new TImageList(&owner, c.subMenuImages, c.subMenuImages));
        MEASUREITEMSTRUCT info{};
        info.CtlType = ODT_MENU;
        info.itemID = item->Command();
        ASSERT_TRUE(menu->DispatchMeasure(info)) << "the item is the menu's";
        if (c.imageSize == 16) plainWidth = int(info.itemWidth);
        else {
            EXPECT_EQ(int(info.itemWidth), plainWidth + c.imageSize - 16);
            EXPECT_EQ(int(info.itemHeight), c.imageSize + 4);
        }
    }
}

namespace {

// An item that draws itself through the virtual, noting how it was asked to.
class TNotingItem : public TMenuItem {
public:
    using TMenuItem::TMenuItem;
    std::vector<std::pair<bool, bool>> draws;  // selected, top level

    void AdvancedDrawItem(TCanvas*, const TRect&, TOwnerDrawState State, bool TopLevel) override {
        draws.emplace_back(State.Contains(odSelected), TopLevel);
    }
};

} // namespace

TEST(MenuItemDrawing, APopupItemIsDrawnAsNotTopLevel) {
    rtl::TComponent owner(nullptr);
    auto* menu = new TPopupMenu(&owner);
    auto* item = new TNotingItem(menu);
    menu->Items()->Add(item);
    TCanvas canvas;
    item->DrawItem(&canvas, TRect(0, 0, 100, 20), true);
    item->DrawItem(&canvas, TRect(0, 0, 100, 20), false);
    EXPECT_EQ(item->draws, (std::vector<std::pair<bool, bool>>{{true, false}, {false, false}}));
}

// The item's own drawing handler draws it, told the place and whether it is lit, in place of the
// menu's drawing (which would paint the place over afterwards).
TEST(MenuItemDrawing, AnItemsDrawingHandlerDrawsIt) {
    rtl::TComponent owner(nullptr);
    auto* menu = new TPopupMenu(&owner);
    auto* item = new TMenuItem(menu);
    menu->Items()->Add(item);
    std::vector<std::pair<TRect, bool>> drawn;  // place, lit
    item->OnAdvancedDrawItem = TAdvancedMenuDrawItemEvent(
        [&](rtl::TObject*, TCanvas* c, TRect r, TOwnerDrawState state) {
            drawn.emplace_back(r, state.Contains(odSelected));
            c->Brush()->SetColor(clRed);
        });
    TCanvas canvas;
    item->DrawItem(&canvas, TRect(0, 0, 100, 20), true);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].first, TRect(0, 0, 100, 20));
    EXPECT_TRUE(drawn[0].second);
    EXPECT_EQ(canvas.Brush()->Color(), clRed) << "the menu's drawing followed the handler's";
}

// Every pop-up menu's commands go to one window, made again only when it is gone.
TEST(PopupListWindow, TheWindowIsMadeOnceAndAgainWhenItIsGone) {
    const HWND first = PopupList()->Window();
    EXPECT_TRUE(IsWindow(first));
    EXPECT_EQ(PopupList()->Window(), first);
    DeallocateHWnd(first);
    const HWND second = PopupList()->Window();
    EXPECT_TRUE(IsWindow(second));
    EXPECT_EQ(PopupList()->Window(), second);
}
