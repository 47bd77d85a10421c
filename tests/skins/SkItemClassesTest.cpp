// The skinned items' properties, linked controls and action captions, the item cache, filling items
// from menus and from a form's system menu, the system menu item's commands and icon, and the
// customizing drag objects.
#include "tests/skins/SkItemFixture.h"

#include "tests/support/windows/FormHarness.h"
#include "vcl/ActnList.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/user32/twicons.h"

#include <functional>

using namespace skins;
using namespace skins_test;
using vcl::TRect;

namespace {

// Counts the change notifications by their kind.
class TCountingItem : public TSkSubmenuItem {
public:
    using TSkSubmenuItem::TSkSubmenuItem;
    // Counts first and then passes the call on, so the item behaves as usual. One notification
    // raises exactly one of the two counters: Resizes when NeedResize is true, Repaints when it is
    // false.
    void Change(bool NeedResize) override {
        ++(NeedResize ? Resizes : Repaints);
        TSkSubmenuItem::Change(NeedResize);
    }
    int Resizes = 0, Repaints = 0;
};

// One property and the notifications expected from setting it once on a new item. The value in set
// has to differ from the item's starting value, or a row expecting 1 would see 0.
struct SetterCase {
    const char* name;
    std::function<void(TCountingItem*)> set;
    int resizes, repaints;
};

// Lets the test framework print a failing case by its name; a std::function has no readable form
// of its own.
std::ostream& operator<<(std::ostream& os, const SetterCase& c) { return os << c.name; }

class Setters : public ItemFixture, public ::testing::WithParamInterface<SetterCase> {};

// The counters are never reset, so the second pair of checks compares running totals. For Margins
// the first call gives 1 resize and 0 repaints, and the repeated call must leave it at 1 and 0.
TEST_P(Setters, ChangeOnceWithTheRightResizeAndNotAtAllForTheSameValue) {
    const SetterCase& c = GetParam();
    auto* item = new TCountingItem(owner.get());
    c.set(item);
    EXPECT_EQ(item->Resizes, c.resizes);
    EXPECT_EQ(item->Repaints, c.repaints);
    c.set(item);   // the same value again
    EXPECT_EQ(item->Resizes, c.resizes);
    EXPECT_EQ(item->Repaints, c.repaints);
}

// CustomHeight is given -9 and expects no notification, so a negative height on a new item must
// count as no change. FontSize goes through the item's font settings object, which shows that a
// change inside that object reaches the item too. The last argument turns each row's name into the
// test's name, so names must be unique and hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, Setters,
    ::testing::Values(SetterCase{"Alignment", [](TCountingItem* i) { i->SetAlignment(vcl::taRightJustify); }, 0, 1},
                      SetterCase{"CaptionGlow", [](TCountingItem* i) { i->SetCaptionGlow(gldAll); }, 0, 1},
                      SetterCase{"CaptionGlowColor", [](TCountingItem* i) { i->SetCaptionGlowColor(vcl::clRed); }, 0, 1},
                      SetterCase{"Wrapping", [](TCountingItem* i) { i->SetWrapping(twNone); }, 0, 1},
                      SetterCase{"CustomWidth", [](TCountingItem* i) { i->SetCustomWidth(40); }, 1, 0},
                      SetterCase{"CustomHeight", [](TCountingItem* i) { i->SetCustomHeight(-9); }, 0, 0},
                      SetterCase{"Margins", [](TCountingItem* i) { i->SetMargins(3); }, 1, 0},
                      SetterCase{"MinHeight", [](TCountingItem* i) { i->SetMinHeight(3); }, 1, 0},
                      SetterCase{"MinWidth", [](TCountingItem* i) { i->SetMinWidth(3); }, 1, 0},
                      SetterCase{"Stretch", [](TCountingItem* i) { i->SetStretch(false); }, 1, 0},
                      SetterCase{"Anchored", [](TCountingItem* i) { i->SetAnchored(true); }, 0, 0},
                      SetterCase{"DropdownCombo", [](TCountingItem* i) { i->SetDropdownCombo(true); }, 1, 0},
                      SetterCase{"FontSize", [](TCountingItem* i) { i->FontSettings()->SetSize(150); }, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Pins the state each kind of item has straight after construction. Several are rules that callers
// rely on, such as -1 for a width that is not set and the spacer being neither selectable nor
// stretched.
TEST_F(ItemFixture, ItemsStartAsTheirKindsAsk) {
    auto* item = Add<TSkItem>(u"Item");
    EXPECT_EQ(item->Alignment(), vcl::taCenter);
    EXPECT_EQ(item->CaptionGlowColor(), vcl::clYellow);
    EXPECT_EQ(item->CustomWidth(), -1);
    EXPECT_EQ(item->Wrapping(), twWrap);
    EXPECT_TRUE(item->Stretch());
    auto* sub = Add<TSkSubmenuItem>(u"Sub");
    EXPECT_TRUE(sub->ItemStyle().Contains(bars::tbisSubmenu));
    EXPECT_TRUE(sub->ItemStyle().Contains(bars::tbisSubitemsEditable));
    auto* spacer = Add<TSkRightAlignSpacerItem>(u"");
    EXPECT_FALSE(spacer->ItemStyle().Contains(bars::tbisSelectable));
    EXPECT_TRUE(spacer->ItemStyle().Contains(bars::tbisClicksTransparent));
    EXPECT_EQ(spacer->Alignment(), vcl::taLeftJustify);
    EXPECT_FALSE(spacer->Stretch());
    EXPECT_EQ(spacer->DisplayMode(), bars::nbdmImageAndText);
    auto* system = new TSkSystemMenuItem(owner.get());
    EXPECT_EQ(system->Caption(), QStringLiteral("&-"));
    EXPECT_TRUE(system->ItemStyle().Contains(bars::tbisDontSelectFirst));
    // ToolBoxPopup is stored without comparison and carries tboToolbarStyle.
    sub->SetToolBoxPopup(true);
    EXPECT_TRUE(sub->Options().Contains(bars::tboToolbarStyle));
    sub->SetToolBoxPopup(false);
    EXPECT_FALSE(sub->Options().Contains(bars::tboToolbarStyle));
    // This item sits below sub, so the view over sub made next has a viewer for it.
    TSkItem* inside = Add(u"Inside", sub);
    inside->SetToolBoxPopup(true);
    TTestView popup(sub, false);
    // A tool-box item in a popup whose parent is not in toolbar style is drawn as a menu item.
    EXPECT_FALSE(static_cast<TSkItemViewer*>(popup.Find(inside))->IsToolbarStyle());
    // The same viewer gives the opposite answer here, through the type that Find returns. The
    // function is therefore not virtual: the viewer class hides it, and a caller gets the
    // menu-aware answer only through a TSkItemViewer pointer.
    EXPECT_TRUE(popup.Find(inside)->IsToolbarStyle());
    // Now parent and child are both tool-box items. The view was built before this change and must
    // still notice it.
    sub->SetToolBoxPopup(true);
    EXPECT_TRUE(static_cast<TSkItemViewer*>(popup.Find(inside))->IsOnToolBox());
}

TEST_F(ItemFixture, FontSettingsAreAssignedNotReplaced) {
    TSkItem* item = Add(u"Item");
    // Taken before the assignment so that the test can tell copying from replacing. The other
    // settings live on the stack, and an item that kept their address would point at a dead object
    // after the test.
    TSkFontSettings* own = item->FontSettings();
    TSkFontSettings other;
    other.SetColor(vcl::clRed);
    other.SetSize(150);
    item->SetFontSettings(&other);
    EXPECT_EQ(item->FontSettings(), own);
    EXPECT_EQ(own->Color(), vcl::clRed);
    // A colour of its own wins over every state colour.
    TTestView* popup = View(false);
    // Three states with different colours in a skin must all give red, which shows that the item's
    // own colour is looked at before the state is.
    for (auto state : {sknsNormal, sknsHotTrack, sknsDisabled})
        EXPECT_EQ(Viewer(popup, item)->GetTextColor(state), vcl::clRed);
}

// ---- the linked control and actions ----

TEST_F(ItemFixture, LinkedControlIsToggledFollowedAndForgotten) {
    auto* form = harness.Show<vcl::TForm>();
    auto* panel = new vcl::TPanel(form);
    panel->SetParent(form);
    TSkItem* item = Add(u"Panel");
    item->SetControl(panel);
    EXPECT_TRUE(item->Checked());   // follows the control at once
    // A click on an item with a linked control flips the control's visibility: the panel was
    // showing, so it is now hidden.
    item->Click();
    EXPECT_FALSE(panel->Visible());
    // Checked is read only after InitiateAction, the step that brings the item back in line with
    // its control.
    item->InitiateAction();
    EXPECT_FALSE(item->Checked());
    // The control may die before the item. The item has to drop its pointer at that moment, or the
    // click below would reach freed memory.
    delete panel;
    EXPECT_EQ(item->Control(), nullptr);
    item->Click();   // nothing to toggle
}

TEST_F(ItemFixture, LabelAcceleratorFocusesItsControlOnlyWhenItCanTakeTheFocus) {
    auto* form = harness.Show<vcl::TForm>();
    auto* edit = new vcl::TEdit(form);
    edit->SetParent(form);
    auto* label = Add<TSkCustomLabelItem>(u"&Name:");
    label->SetControl(edit);
    EXPECT_FALSE(label->Checked());   // labels do not follow their control
    // The accelerator is the letter after the ampersand in "&Name:", so N matches and X must be
    // left for other items.
    EXPECT_FALSE(label->DialogChar('X'));
    EXPECT_TRUE(label->DialogChar('N'));
    EXPECT_TRUE(edit->Focused());
    // Focused already: CanFocusControl refuses, and the label does not claim the key.
    EXPECT_FALSE(label->DialogChar('N'));
    edit->SetEnabled(false);
    form->ActiveControl();
    // Passes when the label refuses the key, and also when the edit still has the focus. What must
    // not happen is a label that claims the key while its disabled control is without focus.
    EXPECT_FALSE(label->DialogChar('N') && !edit->Focused());
}

TEST_F(ItemFixture, ActionCaptionAndHintFillOnlyEmptyTextsWhenDefaultsAreChecked) {
    vcl::TAction action(nullptr);
    action.SetCaption(QStringLiteral("&Convert"));
    action.SetHint(QStringLiteral("Convert the files"));
    TSkItem* own = Add(u"Mine");
    // Linking replaces the text "Mine" by the action's caption, even though the item already had
    // one.
    own->SetAction(&action);
    EXPECT_EQ(own->Caption(), QStringLiteral("&Convert"));   // not checking defaults: the action's
    TSkItem* empty = Add(u"");
    empty->SetAction(&action);
    EXPECT_EQ(empty->Hint(), QStringLiteral("Convert the files"));
    // The link stays live after SetAction: a later change of the action's caption has to reach the
    // item.
    action.SetCaption(QStringLiteral("&Stop"));
    EXPECT_EQ(own->Caption(), QStringLiteral("&Stop"));
    // The action is a local variable and is destroyed at the end of this test, before the fixture
    // lets go of the items. Unlinking first keeps the items from holding a dead action.
    own->SetAction(nullptr);
    empty->SetAction(nullptr);
}

// ---- the item cache ----

TEST_F(ItemFixture, ItemCacheFindsItemsAndCopiesAllButTheName) {
    // An entry refers to an item and keeps its own width, parent height and name beside it. The
    // name read from an entry is the item's when there is one, otherwise the stored one.
    TSkItemCacheCollection cache;
    TSkItem* a = Add(u"A");
    a->SetName(QStringLiteral("itemA"));
    EXPECT_EQ(cache.Add(a), 0);
    // A null item is accepted and takes a place of its own, so the index grows from 0 to 1.
    EXPECT_EQ(cache.Add(nullptr), 1);
    EXPECT_EQ(cache.IndexOf(a), 0);
    // Entry 1 does hold null, yet searching for null finds nothing. Callers cannot use IndexOf to
    // look for empty entries.
    EXPECT_EQ(cache.IndexOf(nullptr), -1);
    EXPECT_EQ(cache.IndexOf(Add(u"B")), -1);
    EXPECT_EQ(cache.Items(0)->Name(), QStringLiteral("itemA"));
    cache.Items(1)->SetName(QStringLiteral("stored"));
    EXPECT_EQ(cache.Items(1)->Name(), QStringLiteral("stored"));
    cache.Items(0)->SetWidth(120);
    cache.Items(0)->SetParentHeight(30);
    // Copies the width 120, the parent height 30 and the item itself from entry 0 to entry 1. The
    // name is left out.
    cache.Items(1)->Assign(cache.Items(0));
    EXPECT_EQ(cache.Items(1)->Width(), 120);
    EXPECT_EQ(cache.Items(1)->ParentHeight(), 30);
    EXPECT_EQ(cache.Items(1)->Item(), a);
    // With an item in place the entry would show that item's name. Taking the item away uncovers
    // the stored name, which must have survived the Assign.
    cache.Items(1)->SetItem(nullptr);
    EXPECT_EQ(cache.Items(1)->Name(), QStringLiteral("stored"));
}

// ---- menus ----

TEST_F(ItemFixture, ItemsFromAMenuKeepKindsStatesTagsAndAtMost260Characters) {
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 101, u"&Open\tCtrl+O");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 102, u"Grayed");
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 103, u"Checked");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Sub");
    const std::u16string longText(300, u'x');
    AppendMenuW(menu, MF_STRING, 104, longText.c_str());
    // FALSE means that 103 is a command identifier and not a position, so the entry "Checked"
    // becomes the default one.
    SetMenuDefaultItem(menu, 103, FALSE);

    // A missing target and a handle that is no menu both have to give false instead of failing
    // further in.
    EXPECT_FALSE(FillItemsFromMenu(menu, nullptr));
    EXPECT_FALSE(FillItemsFromMenu(reinterpret_cast<HMENU>(uintptr_t(0x1234)), root));
    ASSERT_TRUE(FillItemsFromMenu(menu, root));
    // The separator and the submenu count as entries too, so the positions used below are the
    // menu's own, 0 to 5. The check is an ASSERT because those lookups need all six items.
    ASSERT_EQ(root->Count(), 6);
    EXPECT_EQ(root->GetItem(0)->Caption(), QStringLiteral("&Open\tCtrl+O"));
    // The command identifier ends up in Tag, which is how an item is traced back to its menu
    // entry.
    EXPECT_EQ(root->GetItem(0)->Tag(), 101);
    EXPECT_NE(dynamic_cast<TSkSeparatorItem*>(root->GetItem(1)), nullptr);
    EXPECT_FALSE(root->GetItem(2)->Enabled());
    EXPECT_TRUE(root->GetItem(3)->Checked());
    EXPECT_TRUE(root->GetItem(3)->Options().Contains(bars::tboDefault));
    EXPECT_FALSE(root->GetItem(2)->Options().Contains(bars::tboDefault));
    EXPECT_NE(dynamic_cast<TSkSubmenuItem*>(root->GetItem(4)), nullptr);
    EXPECT_EQ(root->GetItem(4)->Count(), 0);   // submenus are not filled
    // The text of 300 characters is cut to its first 260, without an error. GetMenuItemText has
    // the same limit and takes a position, not an identifier.
    EXPECT_EQ(root->GetItem(5)->Caption(), QString(260, u'x'));
    EXPECT_EQ(GetMenuItemText(menu, 5).size(), 260);
    // Destroying the menu also destroys the submenu attached to it, so sub needs no call of its
    // own.
    DestroyMenu(menu);
}

// Writes down the system commands it is sent instead of carrying them out.
class TCommandForm : public vcl::TForm {
public:
    using vcl::TForm::TForm;
    // The raw WParam values in the order of arrival.
    std::vector<WPARAM> Commands;

protected:
    // Returning early keeps the form from really moving or closing in the middle of a test. Other
    // messages go on to the form, which still needs them to work as a window.
    void Dispatch(vcl::TMessage& Message) override {
        if (Message.Msg == WM_SYSCOMMAND) {
            Commands.push_back(Message.WParam);
            return;
        }
        vcl::TForm::Dispatch(Message);
    }
};

struct SystemMenu : ItemFixture {
    TCommandForm* form = nullptr;
    void SetUp() override {
        // The base set-up runs first, because the form is made through the fixture's harness.
        ItemFixture::SetUp();
        form = harness.Show<TCommandForm>();
    }
    // Finds an entry by its system command, which the filled items carry in Tag. It looks at
    // direct children only and gives null when there is no match, so a caller has to be sure of
    // the entry or check.
    TBarCustomItem* ByTag(TBarCustomItem* Parent, intptr_t Tag) {
        for (int i = 0; i < Parent->Count(); ++i)
            if (Parent->GetItem(i)->Tag() == Tag) return Parent->GetItem(i);
        return nullptr;
    }
};

TEST_F(SystemMenu, MaximizedFormDisablesSizeMoveMaximizeAndMakesCloseBold) {
    // Maximized before the filling, because the expected enabled states are those for a maximized
    // window: restoring is possible, sizing, moving and maximizing are not.
    form->SetWindowState(vcl::wsMaximized);
    TSkSubmenuItem* parent = Add<TSkSubmenuItem>(u"System");
    ASSERT_TRUE(FillSystemMenuPopup(form, parent, true, true, true, true, nullptr));
    // An image of -1 stands for an entry without a picture. Such an entry must not refer to the
    // title button list either, which the comparison of two truth values in the loop checks.
    struct Row { intptr_t tag; bool enabled; int image; };
    for (const Row& row : {Row{SC_SIZE, false, -1}, Row{SC_MOVE, false, -1}, Row{SC_MINIMIZE, true, 2},
                           Row{SC_MAXIMIZE, false, 1}, Row{SC_RESTORE, true, 3}, Row{SC_CLOSE, true, 0}}) {
        TBarCustomItem* item = ByTag(parent, row.tag);
        ASSERT_NE(item, nullptr) << row.tag;
        EXPECT_EQ(item->Enabled(), row.enabled) << row.tag;
        EXPECT_EQ(item->ImageIndex(), row.image) << row.tag;
        EXPECT_EQ(item->Images() == TitleButtonImages(), row.image >= 0) << row.tag;
    }
    EXPECT_TRUE(ByTag(parent, SC_CLOSE)->Options().Contains(bars::tboDefault));
    // Hidden entries stay in the list.
    TSkSubmenuItem* other = Add<TSkSubmenuItem>(u"Other");
    // With all four flags false, Size, Restore and Close can still be found by tag but are not
    // visible, while Move has no flag that hides it.
    ASSERT_TRUE(FillSystemMenuPopup(form, other, false, false, false, false, nullptr));
    EXPECT_FALSE(ByTag(other, SC_SIZE)->Visible());
    EXPECT_FALSE(ByTag(other, SC_RESTORE)->Visible());
    EXPECT_FALSE(ByTag(other, SC_CLOSE)->Visible());
    EXPECT_TRUE(ByTag(other, SC_MOVE)->Visible());
}

TEST_F(SystemMenu, CloseGlyphTakesTheMenuTextOrUnderTheSkinTheStateColour) {
    TSkSubmenuItem* parent = Add<TSkSubmenuItem>(u"System");
    ASSERT_TRUE(FillSystemMenuPopup(form, parent, true, true, true, true, nullptr));
    TTestView popup(parent, false);
    auto* v = static_cast<TSkItemViewer*>(popup.Find(ByTag(parent, SC_CLOSE)));
    TSkMenuItemInfo info;
    // Clears the canvas and fills the info anew on each call, because the skin type changes
    // between the two uses and an old info would still describe the earlier one.
    auto glyphColour = [&] {
        Clear();
        FillMenuItemInfo(Canvas(), v, info);
        v->DrawItemImage(Canvas(), TRect(0, 0, 16, 16), info, 0);
        // The close glyph crosses the middle of the square.
        return At(8, 8);
    };
    EXPECT_EQ(glyphColour(), vcl::ColorToRGB(vcl::clMenuText));
    Use(sknSkin);
    // A colour chosen to differ from the system's menu text. The ASSERT below confirms that it
    // does; with equal colours the last check would pass whichever source the glyph used.
    GetCurrentSkin()->Options(skncMenuItem, sknsNormal)->SetTextColor(0x00206040);
    const TColor stateColour = v->GetTextColor(sknsNormal);
    ASSERT_NE(vcl::ColorToRGB(stateColour), vcl::ColorToRGB(vcl::clMenuText));
    EXPECT_EQ(glyphColour(), vcl::ColorToRGB(stateColour));
}

TEST_F(SystemMenu, SubitemClickSendsItsCommandAndMaximizeSetsTheState) {
    auto* system = new TSkSystemMenuItem(owner.get());
    root->Add(system);
    // The item finds its form through the parent component of the root item, so this link has to
    // exist before the click.
    root->SetParentComponentOfRoot(form);
    ASSERT_EQ(system->TargetForm(), form);
    // Clicking the system item is what fills it. Only then are there entries for ByTag to find.
    system->Click();
    ASSERT_GT(system->Count(), 0);
    ByTag(system, SC_MOVE)->Click();
    EXPECT_EQ(form->Commands, std::vector<WPARAM>{SC_MOVE});
    // Maximize takes another way than Move: it sets the window state directly, so the list of
    // recorded commands stays at one.
    ByTag(system, SC_MAXIMIZE)->Click();
    EXPECT_EQ(form->Commands.size(), 1u);
    EXPECT_EQ(form->WindowState(), vcl::wsMaximized);
    // A second click makes the entries anew instead of adding to them.
    const int count = system->Count();
    system->Click();
    EXPECT_EQ(system->Count(), count);
}

TEST_F(SystemMenu, IconViewerFreesItsScaledCopyOnEveryPaint) {
    auto* system = new TSkSystemMenuItem(owner.get());
    root->Add(system);
    TTestView* bar = View(true, true);
    auto* v = Viewer(bar, system);
    int w, h;
    v->MeasureSize(Canvas(), w, h);
    EXPECT_EQ(w, GetSystemMetrics(SM_CXSMICON) + 2);
    // A first paint before the count is taken, so that icons created once and then kept are part
    // of the starting number.
    v->Paint(Canvas(), TRect(0, 0, w, h), false, false, false);
    const int icons = TwIconCount();
    // One icon left behind per paint would raise the count by 1000, far too many to be overlooked.
    for (int i = 0; i < 1000; ++i) v->Paint(Canvas(), TRect(0, 0, w, h), false, false, false);
    EXPECT_EQ(TwIconCount(), icons);
    EXPECT_NE(At(w / 2, h / 2), vcl::ColorToRGB(vcl::clWhite));   // something was drawn
}

// ---- drag objects ----

class TDragSource : public vcl::TPanel {
public:
    using vcl::TPanel::TPanel;
    // Raised once for every cancel notice the control gets.
    int Cancelled = 0;

protected:
    void DragCanceled() override { ++Cancelled; }
};

TEST_F(ItemFixture, DragObjectShowsTheCustomizingCursorsAndLeavesTheEndToTheLibrary) {
    auto* source = new TDragSource(harness.Show<vcl::TForm>());
    TSkItem* item = Add(u"Dragged");
    auto* drag = new TSkItemDragObject(source, item);
    EXPECT_EQ(drag->GetDragCursor(true, 0, 0), crCustomizeMove);
    EXPECT_EQ(drag->GetDragCursor(false, 0, 0), vcl::crNo);
    EXPECT_EQ(drag->SourceItem(), item);
    // The class library's drag end tells the source of a refusal; the object adds no second notice.
    drag->Finished(nullptr, 3, 4, false);
    EXPECT_EQ(source->Cancelled, 0);
    // Finished does not free the drag object, so the test still owns it and deletes it here.
    delete drag;
}

} // namespace
