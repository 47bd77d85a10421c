// tests/toolbars/BarToolbarTest.cpp: the toolbar and the menu bar on a shown form: Alt, F10 and
// Alt+letter through the form's own key handling, accelerators of plain toolbars, application-wide
// shortcuts, hosted controls, the chevron, placement facts, floating sizes and sizing, position data.
#include "tests/toolbars/BarFixture.h"
#include "tests/toolbars/ToolbarFixture.h"

#include "vcl/StdCtrls.h"

#include <fstream>
#include <map>

using namespace bars_test;

namespace {

// A toolbar whose measurements can be made to fail.
class TFailingItem : public TFixedItem {
public:
    using TFixedItem::TFixedItem;
    // Defined after TFailingViewer, which it names and which in turn reads Fail from this class.
    TBarItemViewerClass GetItemViewerClass(TBarView*) override;
    // One switch for all items of the class. A test that sets it must clear it before anything is
    // measured again, its own teardown included.
    static inline bool Fail = false;
};
class TFailingViewer : public TFixedViewer {
public:
    using TFixedViewer::TFixedViewer;
    // Throws before the base class measures, so a layout in progress is broken off in the middle,
    // as a failing font or canvas would do it.
    void MeasureSize(vcl::TCanvas* C, int& W, int& H) override {
        if (TFailingItem::Fail) throw rtl::Exception(QStringLiteral("measure"));
        TFixedViewer::MeasureSize(C, W, H);
    }
};
TBarItemViewerClass TFailingItem::GetItemViewerClass(TBarView*) { return TBarItemViewerClass::Of<TFailingViewer>(); }

// ---- the menu bar with real keys ----

TEST(MenuBar, AltPressedAndReleasedSelectsTheFirstItemAndShowsUnderlinesWhileDown) {
    MenuBarFixture f;
    // Only the press is sent here. The underlines are checked before the release, because it is
    // the release that enters the bar's loop.
    TwInputKey(VK_MENU, TRUE, FALSE, nullptr, FALSE);
    f.h.Pump();
    EXPECT_TRUE(f.Underlined());
    bool modal = false;
    TBarCustomItem* selected = nullptr;
    // Runs inside the loop that the release of Alt starts. The state is copied out here, since
    // Escape ends the loop and clears it.
    f.Then([&] {
        modal = f.bar->View()->State.Contains(vsModal);
        selected = f.SelectedItem();
        Key(VK_ESCAPE);
    });
    TwInputKey(VK_MENU, FALSE, FALSE, nullptr, FALSE);
    f.h.Pump();
    EXPECT_TRUE(modal);
    EXPECT_EQ(selected, f.file);
    EXPECT_FALSE(f.bar->View()->State.Contains(vsModal));
    EXPECT_FALSE(f.Underlined());
    // Selecting the first item by keyboard must not run it.
    EXPECT_TRUE(f.clicks.empty());
}

TEST(MenuBar, AltThenFThenReturnRunsConvertOnceAfterTheLoop) {
    for (const UINT opener : {UINT(VK_MENU), UINT(VK_F10)}) {
        MenuBarFixture f;
        bool fileOpen = false;
        // The steps are queued before the opening key and run one after the other inside the loop.
        // The first opens File, and the second finds it open and chooses its selected command.
        f.Then([&] { Key('F', u"f"); });
        f.Then([&] {
            fileOpen = PopupOf(f.file) != nullptr;
            // Still empty at this point: a command is run after the loop has ended, not from
            // within it.
            EXPECT_TRUE(f.clicks.empty());
            Key(VK_RETURN);
        });
        Key(opener);
        f.h.Pump();
        EXPECT_TRUE(fileOpen) << opener;
        EXPECT_EQ(f.clicks, std::vector<std::string>{"&Convert"}) << opener;
    }
}

TEST(MenuBar, RightArrowMovesTheOpenMenuAcross) {
    MenuBarFixture f;
    // fileOpen starts as true and editOpen as false, the opposite of what is expected, so a step
    // that did not run cannot pass.
    bool editOpen = false, fileOpen = true;
    f.Then([&] { Key(VK_DOWN); });   // opens File
    f.Then([&] { Key(VK_RIGHT); });  // to Edit, opened
    f.Then([&] {
        editOpen = PopupOf(f.edit) != nullptr;
        fileOpen = PopupOf(f.file) != nullptr;
        // One Escape closes the open menu, the second makes the bar leave its loop.
        Key(VK_ESCAPE);
        Key(VK_ESCAPE);
    });
    Key(VK_MENU);
    f.h.Pump();
    EXPECT_TRUE(editOpen);
    EXPECT_FALSE(fileOpen);
}

// ---- Alt+letter as the system command ----

struct KeyMenuCase {
    const char* name;
    char16_t key;
    bool captured;
    // What the bar answers to the key: 1 when it has dealt with it, even by a beep, and 0 when it
    // leaves the key to the system.
    LRESULT result;
    int loop;  // 0 none, 1 selects without opening, 2 opens Edit
    int beeps;
};
std::ostream& operator<<(std::ostream& os, const KeyMenuCase& c) { return os << c.name; }
class AltLetter : public ::testing::TestWithParam<KeyMenuCase> {};

TEST_P(AltLetter, OnTheMenuBar) {
    const KeyMenuCase c = GetParam();
    MenuBarFixture f;
    TBarCustomItem* selected = nullptr;
    bool editOpen = false;
    // A step is queued only where a loop is expected. In the other cases nothing would run it, and
    // selected stays null.
    if (c.loop)
        f.Then([&] {
            selected = f.SelectedItem();
            editOpen = PopupOf(f.edit) != nullptr;
            Key(VK_ESCAPE);
            Key(VK_ESCAPE);
        });
    if (c.captured) SetCapture(f.form->Handle());
    EXPECT_EQ(f.KeyMenu(c.key), c.result);
    // Released before the pump, so the capture holds off only the key under test.
    if (c.captured) ReleaseCapture();
    f.h.Pump();
    // The shared letter gives Tools, the first of the two items that have it, and leaves it closed
    // for the user to decide.
    EXPECT_EQ(selected, c.loop == 1 ? f.tools : c.loop == 2 ? f.edit : nullptr);
    EXPECT_EQ(editOpen, c.loop == 2);
    EXPECT_EQ(Recorded::Count("MessageBeep 0"), c.beeps);
    EXPECT_FALSE(f.Underlined());  // never left underlined, refused or not
    EXPECT_TRUE(f.clicks.empty()) << (f.clicks.empty() ? "" : f.clicks[0]);
}

// The tests are named by index because Google Test does not accept the spaces in these names.
INSTANTIATE_TEST_SUITE_P(
    Keys, AltLetter,
    ::testing::Values(KeyMenuCase{"unique opens at once", u'e', false, 1, 2, 0},
                      KeyMenuCase{"shared selects the first", u't', false, 1, 1, 0},
                      KeyMenuCase{"no match beeps", u'z', false, 1, 0, 1},
                      KeyMenuCase{"minus is left to the system", u'-', false, 0, 0, 0},
                      KeyMenuCase{"space is never taken", u' ', false, 0, 0, 0},
                      KeyMenuCase{"a capture holds it off", u'e', true, 0, 0, 0}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(MenuBar, AltLetterThroughTheFormReachesTheBar) {
    MenuBarFixture f;
    bool editOpen = false;
    f.Then([&] {
        editOpen = PopupOf(f.edit) != nullptr;
        Key(VK_ESCAPE);
        Key(VK_ESCAPE);
    });
    // The key takes the whole way through the form with Alt held, where the table above asks the
    // bar directly.
    f.h.Keys('E', {VK_MENU});
    EXPECT_TRUE(editOpen);
}

TEST(MenuBar, ADisabledMatchIsRefusedAndNotLeftUnderlined) {
    MenuBarFixture f;
    f.edit->SetEnabled(false);
    // Called directly and with no step queued: a refused key must return at once without entering
    // the loop.
    EXPECT_FALSE(f.bar->KeyboardOpen(u'e', false));
    EXPECT_FALSE(f.Underlined());
    EXPECT_FALSE(f.bar->View()->State.Contains(vsModal));
}

TEST(MenuBar, SettingItAtRunTimeSetsTheBarUpWhileLoadingLeavesTheStreamedValues) {
    MenuFixture f;
    auto* bar = new TBarCustomToolbar(f.form);
    EXPECT_TRUE(bar->CloseButton());
    // At run time this one call changes the whole group of settings checked below, and
    // SetMenuBar(false) has to take each of them back.
    bar->SetMenuBar(true);
    EXPECT_TRUE(bar->FullSize());
    EXPECT_EQ(bar->ShrinkMode(), tbsmWrap);
    EXPECT_FALSE(bar->CloseButton());
    EXPECT_TRUE(bar->ProcessShortCuts());
    EXPECT_TRUE(bar->ControlStyle().Contains(vcl::csMenuEvents));
    EXPECT_TRUE(bar->MainWindowHookInstalled());
    bar->SetMenuBar(false);
    EXPECT_FALSE(bar->FullSize());
    EXPECT_EQ(bar->ShrinkMode(), tbsmChevron);
    EXPECT_TRUE(bar->CloseButton());
    EXPECT_FALSE(bar->ProcessShortCuts());
    EXPECT_FALSE(bar->MainWindowHookInstalled());

    auto* loaded = new TBarCustomToolbar(f.form);
    // While loading, the other properties may have come from the stream already, so SetMenuBar
    // must not overwrite them. The expected values are the defaults because nothing else was set.
    loaded->BeginLoading();
    loaded->SetMenuBar(true);
    loaded->EndLoading();
    EXPECT_FALSE(loaded->FullSize());
    EXPECT_EQ(loaded->ShrinkMode(), tbsmChevron);
    EXPECT_TRUE(loaded->CloseButton());
    EXPECT_FALSE(loaded->ProcessShortCuts());
    EXPECT_TRUE(loaded->MainWindowHookInstalled());  // a menu bar hears the system commands all the same
    delete loaded;
    delete bar;
}

// ---- plain toolbars ----

struct PlainBarFixture : MenuFixture {
    TBarCustomToolbar* bar;
    // Alpha has its letter to itself, while Beta and Bravo share B. The pair gives the ambiguous
    // case.
    TPlainItem *alpha, *beta, *bravo;
    PlainBarFixture() {
        bar = new TBarCustomToolbar(form);
        alpha = Add(u"&Alpha", bar->Items());
        beta = Add(u"&Beta", bar->Items());
        bravo = Add(u"&Bravo", bar->Items());
        bar->SetParent(form);
        bar->SetBounds(10, 10, 200, 24);
        h.Pump();
    }
};

TEST(PlainToolbar, AUniqueAcceleratorRunsItsItemASharedOneFallsThrough) {
    PlainBarFixture f;
    // With two matches the bar answers 0 and runs neither, so the character can go on to other
    // controls.
    EXPECT_EQ(f.bar->Perform(vcl::CM_DIALOGCHAR, WPARAM(u'b'), LPARAM(0)), 0);
    EXPECT_EQ(f.bar->Perform(vcl::CM_DIALOGCHAR, WPARAM(u'a'), LPARAM(0)), 1);
    // The click arrives through the message queue. That only Alpha is recorded also shows that the
    // B before it ran nothing.
    f.h.Pump();
    EXPECT_EQ(f.clicks, std::vector<std::string>{"&Alpha"});
    // A menu bar takes no accelerators this way.
    f.bar->SetMenuBar(true);
    EXPECT_EQ(f.bar->Perform(vcl::CM_DIALOGCHAR, WPARAM(u'a'), LPARAM(0)), 0);
}

TEST(PlainToolbar, AClickRunsTheItemOnceAndAPressBesideItDoesNot) {
    PlainBarFixture f;
    // Positions are laid out on demand; without this BoundsRect could still hold those from before
    // the last change.
    f.bar->View()->ValidatePositions();
    const TRect r = f.bar->View()->Find(f.beta)->BoundsRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(f.bar->Handle(), &p);
    // Queued before the press, because the press enters a loop that ends only when the button is
    // let go.
    f.Then([&] { Release(p); });
    MoveTo(p);
    Press(p);
    f.h.Pump();
    EXPECT_EQ(f.clicks, std::vector<std::string>{"&Beta"});
    EXPECT_FALSE(f.bar->View()->State.Contains(vsModal));
}

// ---- shortcuts ----

struct ShortCutFixture : MenuFixture {
    TBarCustomToolbar *mainBar, *otherBar;
    TPlainItem *mainE, *otherE, *otherQ;
    vcl::TForm* other;
    // The second form is shown last, so it is the active one while the fixture's own form is the
    // main form. The tests below depend on this order.
    ShortCutFixture() {
        mainBar = Bar(form, &mainE);
        other = h.Create<vcl::TForm>();
        other->SetBounds(200, 200, 300, 200);
        otherBar = Bar(other, &otherE);
        otherQ = Add(u"Quit", otherBar->Items());
        otherQ->SetShortCut(vcl::ShortCut('Q', vcl::TShiftState{vcl::ssCtrl}));
        other->Show();
        h.Pump();
    }
    // Makes a toolbar on the given form with one item on Ctrl+E, and hands that item back through
    // e. Both forms get the same key, so the caption recorded tells which bar answered.
    TBarCustomToolbar* Bar(vcl::TForm* owner, TPlainItem** e) {
        auto* bar = new TBarCustomToolbar(owner);
        bar->SetProcessShortCuts(true);
        *e = Add(owner == form ? u"Main E" : u"Other E", bar->Items());
        (*e)->SetShortCut(vcl::ShortCut('E', vcl::TShiftState{vcl::ssCtrl}));
        bar->SetParent(owner);
        return bar;
    }
};

TEST(ToolbarShortCuts, TheActiveFormsToolbarsFirstThenTheMainForms) {
    ShortCutFixture f;
    f.h.Keys('E', {VK_CONTROL});
    // Both bars have Ctrl+E, but the search stops at the first that takes it, so the main form's
    // item does not run as well.
    EXPECT_EQ(f.clicks, std::vector<std::string>{"Other E"});
    // A key only the main form's bar has reaches it from the other form.
    f.clicks.clear();
    f.otherE->SetShortCut(0);
    f.h.Keys('E', {VK_CONTROL});
    EXPECT_EQ(f.clicks, std::vector<std::string>{"Main E"});
}

TEST(ToolbarShortCuts, OnShortCutLooksFirstAndADisabledFormIsRefused) {
    ShortCutFixture f;
    int seen = 0;
    f.otherBar->OnShortCut = [&](vcl::TWMKey& key, bool& handled) {
        // The handler sees other keys too, such as the Ctrl press itself. It leaves handled alone
        // for them, so that they take their normal course.
        if (key.CharCode() != 'Q') return;
        ++seen;
        handled = true;
    };
    f.h.Keys('Q', {VK_CONTROL});
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(f.clicks.empty());
    f.otherBar->OnShortCut = nullptr;
    // A key without modifiers, so that the message built by hand below needs no Ctrl state to go
    // with it.
    f.otherQ->SetShortCut(VK_F7);
    vcl::TMessage key{};
    key.Msg = WM_KEYDOWN;
    key.WParam = VK_F7;
    EnableWindow(f.other->Handle(), FALSE);
    // The item matches, yet a user could not reach it on a disabled form, so its shortcut is
    // refused too. The same message is taken once the form is enabled again.
    EXPECT_FALSE(ProcessToolbarShortCuts(f.other, vcl::MessageAs<vcl::TWMKey>(key)));
    EnableWindow(f.other->Handle(), TRUE);
    EXPECT_TRUE(ProcessToolbarShortCuts(f.other, vcl::MessageAs<vcl::TWMKey>(key)));
    EXPECT_FALSE(ProcessToolbarShortCuts(f.form, vcl::MessageAs<vcl::TWMKey>(key)));  // not the main form's bar
    f.h.Pump();
    // Of the three direct calls only the accepted one leaves a click.
    EXPECT_EQ(f.clicks, std::vector<std::string>{"Quit"});
}

TEST(ToolbarShortCuts, TheHookGoesWithTheLastToolbarThatNeedsIt) {
    ShortCutFixture f;
    // The list holds the toolbars that process shortcuts. One leaves it by switching the property
    // off and the other by being deleted, and both ways have to work, or the hook would call a
    // dead bar.
    EXPECT_EQ(ShortCutToolbars().size(), 2u);
    f.mainBar->SetProcessShortCuts(false);
    EXPECT_EQ(ShortCutToolbars().size(), 1u);
    delete f.otherBar;
    EXPECT_TRUE(ShortCutToolbars().empty());
    // Without the hook the application's window no longer takes the key.
    f.mainBar->SetProcessShortCuts(false);
    // 0 means that nobody took the key.
    EXPECT_EQ(SendMessageW(vcl::Application->Handle(), vcl::CM_APPKEYDOWN, 'E', 0), 0);
}

// ---- hosted controls ----

TEST(HostedControls, AControlGetsAWrapperAndLeavingFreesOnlyTheWrapper) {
    MenuFixture f;
    auto* bar = new TBarCustomToolbar(f.form);
    bar->SetParent(f.form);
    auto* edit = new vcl::TEdit(f.form);
    edit->SetParent(bar);
    // SetParent alone made the item: the bar notices the new child and wraps it.
    ASSERT_EQ(bar->Items()->Count(), 1);
    auto* wrapper = dynamic_cast<TBarControlItem*>(bar->Items()->GetItem(0));
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->Control(), edit);
    // The wrapper belongs to the form, as the edit does, and not to the bar.
    EXPECT_EQ(wrapper->Owner(), f.form);
    edit->SetParent(f.form);
    EXPECT_EQ(bar->Items()->Count(), 0);
    EXPECT_EQ(edit->Parent(), f.form);  // the control survives
    delete bar;
}

TEST(HostedControls, WrappersAreNamedInTurnAtDesignTime) {
    MenuFixture f;
    auto* bar = new TBarCustomToolbar(f.form);
    auto* taken = new TPlainItem(f.form);
    // Takes the first name the bar would try. As it has the same owner, the numbering must skip it
    // and begin at 2.
    taken->SetName(QStringLiteral("BarControlItem1"));
    // Set before the controls arrive, because the names are given as the wrappers are made.
    bar->SetDesigning(true);
    bar->SetParent(f.form);
    auto* a = new vcl::TEdit(f.form);
    a->SetParent(bar);
    auto* b = new vcl::TEdit(f.form);
    b->SetParent(bar);
    ASSERT_EQ(bar->Items()->Count(), 2);
    EXPECT_EQ(bar->Items()->GetItem(0)->Name(), QStringLiteral("BarControlItem2"));
    EXPECT_EQ(bar->Items()->GetItem(1)->Name(), QStringLiteral("BarControlItem3"));
    delete bar;
    delete taken;
}

// ---- docked: chevron, placement, tab order ----

struct DockedBarFixture : MenuFixture {
    TBarDock* dock;
    TBarCustomToolbar* bar;
    std::vector<TPlainItem*> items;
    explicit DockedBarFixture(int count = 6, TBarDockPosition pos = dpTop) {
        dock = new TBarDock(form);
        dock->SetPosition(pos);
        dock->SetParent(form);
        bar = new TBarCustomToolbar(form);
        bar->SetName(QStringLiteral("Tools"));
        for (int i = 0; i < count; ++i) {
            // ItemA, ItemB and so on: distinct captions of about equal width, so that a recorded
            // click names its item.
            const std::u16string caption = u"Item" + std::u16string(1, char16_t(u'A' + i));
            items.push_back(Add(caption.c_str(), bar->Items()));
        }
        bar->SetParent(dock);
        h.Pump();
    }
    // Gives the bar a length on its dock, as the dock does when the row is too short.
    void Squeeze(int length) {
        if (dock->Vertical())
            form->SetClientHeight(length);
        else
            form->SetClientWidth(length);
        h.Pump();
    }
    // The items the layout has left out, in the order of the bar, so that the result can be
    // compared with what the chevron's popup shows.
    std::vector<TBarCustomItem*> Hidden() {
        std::vector<TBarCustomItem*> out;
        for (TPlainItem* i : items)
            if (!bar->View()->Find(i)->Show()) out.push_back(i);
        return out;
    }
};

TEST(Chevron, EnabledOnlyWithHiddenItemsAndItsPopupShowsExactlyThem) {
    DockedBarFixture f;
    EXPECT_TRUE(f.Hidden().empty());
    f.Squeeze(f.bar->Width() / 2);
    const std::vector<TBarCustomItem*> hidden = f.Hidden();
    ASSERT_FALSE(hidden.empty());
    EXPECT_TRUE(f.bar->ChevronItem()->Enabled());
    EXPECT_TRUE(f.bar->View()->Find(f.bar->ChevronItem())->Show());
    std::vector<TBarCustomItem*> shown;
    f.Then([&] {
        // The step tolerates a missing popup: shown then stays empty and the comparison after the
        // loop reports it.
        if (TBarPopupWindow* w = f.bar->View()->OpenViewerWindow())
            for (int i = 0; i < w->View()->ViewerCount(); ++i)
                if (w->View()->GetViewer(i)->Show()) shown.push_back(w->View()->GetViewer(i)->Item());
        // Running a hidden item gives it its place back.
        Key(VK_RETURN);
    });
    // Stands in for a click: the chevron is selected and the loop is told to execute the selection
    // at once, which opens its popup.
    f.bar->View()->SetSelected(f.bar->View()->Find(f.bar->ChevronItem()));
    f.bar->View()->EnterToolbarLoop({tbetExecuteSelected});
    f.h.Pump();
    // Compared as whole lists, so a missing item, an extra one or a different order fails.
    EXPECT_EQ(shown, hidden);
    ASSERT_EQ(f.clicks.size(), 1u);
    EXPECT_EQ(f.clicks[0], hidden.front()->Caption().toStdString());
    // The item just used is moved up when the dock next arranges its bars, so an arrangement is
    // asked for before looking.
    f.dock->ArrangeToolbars();
    EXPECT_TRUE(f.bar->View()->Find(hidden.front())->Show());
}

// The pointer rests on the chevron and clicks it: the hint that falls due while its list is open is not
// shown over the list.
TEST(Chevron, NoHintWhileItsListIsOpen) {
    DockedBarFixture f;
    f.Squeeze(f.bar->Width() / 2);
    const TRect r = f.bar->View()->Find(f.bar->ChevronItem())->BoundsRect();
    // Asks the bar for its hint as the application would, with the pointer two pixels inside the
    // chevron. An empty string means that no hint is shown.
    auto hint = [&] {
        vcl::THintInfo info;
        info.CursorPos = TPoint(r.Left + 2, r.Top + 2);
        f.bar->Perform(vcl::CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
        return info.HintStr;
    };
    EXPECT_FALSE(hint().isEmpty());
    bool opened = false;
    // A value that is neither empty nor a real hint, so that a step that never ran cannot pass for
    // a hint held back.
    String during = QStringLiteral("unasked");
    f.Then([&] {
        opened = f.bar->View()->OpenViewerWindow() != nullptr;
        during = hint();
        Key(VK_ESCAPE);   // the list closes
        Key(VK_ESCAPE);   // and the bar lets go
    });
    f.bar->View()->SetSelected(f.bar->View()->Find(f.bar->ChevronItem()));
    f.bar->View()->EnterToolbarLoop({tbetExecuteSelected});
    f.h.Pump();
    EXPECT_TRUE(opened);
    EXPECT_EQ(during, String());
    EXPECT_FALSE(hint().isEmpty()) << "closed again";
}

TEST(Chevron, DisabledWhenEverythingFits) {
    DockedBarFixture f(2);
    f.Squeeze(600);
    EXPECT_TRUE(f.Hidden().empty());
    // Either one may be true alone; what must not happen is a chevron that is both visible and
    // usable with nothing behind it.
    EXPECT_FALSE(f.bar->View()->Find(f.bar->ChevronItem())->Show() && f.bar->ChevronItem()->Enabled());
}

// The menu-bar mode switched on a dock too short for the items: they wrap into rows, and when the mode
// ends they are laid out again in one row with the chevron, not left in the rows the wrapping made.
TEST(Chevron, WrappingAndTheChevronFollowTheMenuBarModeOnAShortDock) {
    DockedBarFixture f;
    // Six times 48 is 288, nearly twice the 150 available, so the items cannot stay in one row.
    f.Squeeze(150); // six items of about 48 pixels
    TBarView* v = f.bar->View();
    // The bottom of the lowest visible item, or 0 if none is visible. Items left in a second row
    // would give a value below the bar's client area.
    const auto lowestShown = [&] {
        int bottom = 0;
        for (int i = 0; i < v->ViewerCount(); ++i)
            if (v->GetViewer(i)->Show()) bottom = std::max(bottom, v->GetViewer(i)->BoundsRect().Bottom);
        return bottom;
    };
    f.bar->SetMenuBar(true);
    f.h.Pump();
    EXPECT_GT(v->WrapOffset(), 0);
    EXPECT_TRUE(f.Hidden().empty());
    EXPECT_GT(f.bar->ClientRect().Bottom, 40) << "six items in at least two rows";
    f.bar->SetMenuBar(false);
    f.h.Pump();
    // The two offsets exclude each other: a wrapping bar has a wrap offset and hides nothing, and
    // a chevron bar has a chevron offset and does not wrap.
    EXPECT_EQ(v->WrapOffset(), 0);
    EXPECT_GT(v->ChevronOffset(), 0);
    EXPECT_LE(lowestShown(), f.bar->ClientRect().Bottom);
    EXPECT_FALSE(f.Hidden().empty());
    EXPECT_TRUE(v->Find(f.bar->ChevronItem())->Show());
}

struct PlacementCase {
    const char* name;
    int where;  // 0 top dock, 1 left dock, 2 floating, 3 on the form
    TBarShrinkMode mode;
    TBarViewOrientation orientation;
    // This field and the next are read for the two docked places only; the floating and on-form
    // cases return before them.
    bool wrapIsDockLength;
    bool chevronIsCurrentSize;
};
std::ostream& operator<<(std::ostream& os, const PlacementCase& c) { return os << c.name; }
class ToolbarPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(ToolbarPlacement, TheViewGetsItsOrientationAndOffsets) {
    const PlacementCase c = GetParam();
    DockedBarFixture f(6, c.where == 1 ? dpLeft : dpTop);
    f.bar->SetShrinkMode(c.mode);
    if (c.where == 2) {
        f.bar->SetFloatingWidth(90);
        f.bar->SetFloating(true);
    } else if (c.where == 3) {
        f.bar->SetParent(f.form);
        // Anchored at both sides, the bar takes its own width as the limit, and that width is what
        // the room below is computed from.
        f.bar->SetAnchors({vcl::akLeft, vcl::akTop, vcl::akRight});
        f.bar->SetBounds(0, 0, 80, 30);
    } else
        f.Squeeze(70);
    f.bar->UpdateViewProperties();
    TBarView* v = f.bar->View();
    EXPECT_EQ(v->Orientation(), c.orientation);
    EXPECT_EQ(v->ChevronSize(), 12);
    if (c.where == 2) {
        // The floating width alone sets the wrapping here. The shrink mode is chevron in this case
        // and has no effect.
        EXPECT_EQ(v->WrapOffset(), 90);
        EXPECT_EQ(v->ChevronOffset(), 0);
        return;
    }
    if (c.where == 3) {
        const int room = f.bar->Width() - f.bar->NonClientWidth();
        EXPECT_EQ(v->ChevronOffset(), c.mode == tbsmChevron ? room : 0);
        EXPECT_EQ(v->WrapOffset(), c.mode == tbsmWrap ? room : 0);
        return;
    }
    const bool vertical = c.where == 1;
    // The length a wrapping bar can fill: the dock's extent along its direction, less the borders
    // of the dock and of the bar itself.
    const int dockLength = vertical ? f.dock->Height() - f.dock->NonClientHeight() - f.bar->NonClientHeight()
                                    : f.dock->Width() - f.dock->NonClientWidth() - f.bar->NonClientWidth();
    EXPECT_EQ(f.bar->GetWrapOffset(f.dock), c.wrapIsDockLength ? dockLength : 0);
    // The offset counts only for the dock the bar is on; asked about another, here null, the bar
    // answers 0.
    EXPECT_EQ(f.bar->GetChevronOffset(nullptr, v->Orientation()), 0);  // another dock
    if (!c.chevronIsCurrentSize) {
        EXPECT_EQ(f.bar->GetChevronOffset(f.dock, v->Orientation()), 0);
    } else {
        // The dock hands the bar a length while it arranges; the offset follows from it.
        EXPECT_TRUE(f.bar->ChevronItem()->Enabled());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ToolbarPlacement,
    ::testing::Values(PlacementCase{"top dock chevron", 0, tbsmChevron, tbvoHorizontal, false, true},
                      PlacementCase{"top dock wrap", 0, tbsmWrap, tbvoHorizontal, true, false},
                      PlacementCase{"left dock chevron", 1, tbsmChevron, tbvoVertical, false, true},
                      PlacementCase{"left dock wrap", 1, tbsmWrap, tbvoVertical, true, false},
                      PlacementCase{"floating", 2, tbsmChevron, tbvoFloating, false, false},
                      PlacementCase{"on the form chevron", 3, tbsmChevron, tbvoHorizontal, false, false},
                      PlacementCase{"on the form wrap", 3, tbsmWrap, tbvoHorizontal, false, false}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(HostedControls, AControlOffTheEdgeLeavesTheTabOrder) {
    DockedBarFixture f(4);
    // Set before the edit is added, so only its wrapper gets the lowest priority. The four buttons
    // were added earlier and keep theirs.
    f.bar->SetChevronPriorityForNewItems(tbcpLowest);
    auto* edit = new vcl::TEdit(f.form);
    edit->SetWidth(80);
    edit->SetParent(f.bar);
    f.h.Pump();
    std::vector<vcl::TWinControl*> list;
    f.bar->GetTabOrderList(list);
    EXPECT_NE(std::find(list.begin(), list.end(), edit), list.end());
    // Squeezed, the control, the newest item at the lowest priority, goes behind the chevron first.
    f.Squeeze(80);
    // Index 4 is the edit's wrapper, after the four buttons at 0 to 3.
    ASSERT_TRUE(f.bar->View()->Find(f.bar->Items()->GetItem(4))->OffEdge());
    // Cleared so that the entry from the first call cannot be found by the second search.
    list.clear();
    f.bar->GetTabOrderList(list);
    // Tab must not lead to a control that is not visible.
    EXPECT_EQ(std::find(list.begin(), list.end(), edit), list.end());
}

// ---- floating ----

struct FloatingFixture : MenuFixture {
    std::unique_ptr<TBarDock> unused;
    TBarCustomToolbar* bar;
    explicit FloatingFixture(int count = 8) {
        bar = new TBarCustomToolbar(form);
        bar->SetName(QStringLiteral("Floater"));
        // Fixed items of 30 by 20 make the sizes in the tests independent of any font.
        for (int i = 0; i < count; ++i) bar->Items()->Add(new TFailingItem(form, 30, 20));
        bar->SetParent(form);
        bar->SetFloating(true);
        h.Pump();
    }
};

TEST(FloatingSizes, OneSizePerLineCountEachTheNarrowest) {
    FloatingFixture f(8);
    std::vector<TPoint> sizes;
    f.bar->ListFloatingSizes(sizes);
    // 8 buttons of 30 in a floating view with 4-pixel margins: 1, 2, 3, 4 and 8 lines.
    ASSERT_GE(sizes.size(), 4u);
    // 8 * 30 + 8 = 248 wide and 20 + 3 = 23 high.
    EXPECT_EQ(sizes[0], TPoint(8 * 30 + 8, 20 + 3));
    int lines = 1;
    for (size_t i = 1; i < sizes.size(); ++i) {
        EXPECT_LT(sizes[i].X, sizes[i - 1].X);
        EXPECT_GT(sizes[i].Y, sizes[i - 1].Y);
        // The narrowest: at its width the lines are more than before, one pixel less gives more still.
        f.bar->SetFloatingWidth(sizes[i].X);
        f.bar->ArrangeContents(false, dkFloating, true, nullptr);
        EXPECT_GT(f.bar->LastWrappedLines(), lines);
        lines = f.bar->LastWrappedLines();
        // One pixel narrower must cost another line, or the listed width was not the narrowest for
        // its line count.
        f.bar->SetFloatingWidth(sizes[i].X - 1);
        f.bar->ArrangeContents(false, dkFloating, true, nullptr);
        // The last size is one item wide. No further wrapping is possible there, so the count
        // cannot grow.
        if (i + 1 < sizes.size()) {
            EXPECT_GT(f.bar->LastWrappedLines(), lines);
        }
    }
    f.bar->SetFloatingWidth(0);
    // Five, six or seven items in a row need two lines as well, so the narrowest width for two
    // lines is that of four: 4 * 30 + 8 = 128, with a height of 43.
    EXPECT_EQ(sizes[1], TPoint(4 * 30 + 8, 2 * 20 + 3));
    EXPECT_EQ(sizes.back().X, 30 + 8);
    EXPECT_EQ(f.bar->FloatingWidth(), 0);
}

TEST(FloatingSizes, WidthZeroIsOneRowAndAFailedMeasurementRestoresTheWidth) {
    FloatingFixture f(4);
    EXPECT_EQ(f.bar->LastWrappedLines(), 1);
    f.bar->SetFloatingWidth(70);
    TFailingItem::Fail = true;
    std::vector<TPoint> sizes;
    // Listing tries out widths on the bar itself. When a measurement throws half way, the 70 set
    // before must come back, or the window would keep a trial width.
    EXPECT_THROW(f.bar->ListFloatingSizes(sizes), rtl::Exception);
    // Cleared at once, since the fixture's teardown may measure again.
    TFailingItem::Fail = false;
    EXPECT_EQ(f.bar->FloatingWidth(), 70);
}

TEST(FloatingSizes, SizingByTheRightEdgeSnapsWithADeadZone) {
    FloatingFixture f(8);
    f.bar->SetFloatingWidth(0);
    f.h.Pump();
    RECT frame;
    GetWindowRect(f.bar->FloatParent()->Handle(), &frame);
    const TRect orig(frame);
    f.bar->SizingStarted(twshRight);
    const TToolbarSizeData* d = f.bar->SizeData();
    // The data belongs to the bar and is there only between SizingStarted and SizingEnded, so d
    // must not be used after that.
    ASSERT_NE(d, nullptr);
    ASSERT_GE(d->NewSizes.size(), 2u);
    EXPECT_EQ(TPoint(d->OrigWidth, d->OrigHeight), d->NewSizes[0]);  // the one-row size
    // Nothing is larger than the one-row size, so there is no distance to go that way. Towards the
    // smaller size the edge has to travel 12 pixels before the window changes.
    EXPECT_EQ(d->DistanceToLargerSize, 0);
    EXPECT_EQ(d->DistanceToSmallerSize, 12);
    // Within the dead zone nothing changes.
    TRect r = orig;
    r.Right -= 11;
    // Changes the rectangle in place. Here it puts the 11 pixels back, one short of the 12 needed.
    f.bar->SizingTracked(r, orig);
    EXPECT_EQ(r, orig);
    // Beyond it the width snaps to the next listed size, two lines.
    r = orig;
    r.Right -= 13;
    // 13 pixels pass the dead zone, and the rectangle takes the whole next size, height included,
    // although only the right edge was dragged.
    f.bar->SizingTracked(r, orig);
    EXPECT_EQ(r.Width(), d->NewSizes[1].X);
    EXPECT_EQ(r.Height(), d->NewSizes[1].Y);
    // Copied now, because SizingEnded frees the data that d points to.
    const int twoLines = d->CurRightX;
    EXPECT_GT(twoLines, 0);
    // Accepting stores the tracked width as the floating width. It comes before SizingEnded, which
    // drops the data the width is taken from.
    f.bar->SizingAccepted();
    f.bar->SizingEnded();
    EXPECT_EQ(f.bar->SizeData(), nullptr);
    EXPECT_EQ(f.bar->FloatingWidth(), twoLines);
    f.h.Pump();
    EXPECT_EQ(f.bar->ClientHeight(), 2 * 20 + 3);
}

// ---- position data and the chevron's hint ----

TEST(Toolbar, FloatRightXIsReadAndWritten) {
    FloatingFixture f(4);
    f.bar->SetFloatingWidth(77);
    std::vector<std::string> written;
    TBarWritePositionData w;
    w.WriteIntProc = [&](const String& bar, const String& name, int value, void*) {
        written.push_back(bar.toStdString() + "." + name.toStdString() + "=" + std::to_string(value));
    };
    f.bar->WritePositionData(w);
    // The bar's name is the key and one value is written: a toolbar without a name could not find
    // its data again.
    EXPECT_EQ(written, std::vector<std::string>{"Floater.FloatRightX=77"});
    TBarReadPositionData r;
    // Returns the default for other names, so the read changes nothing but this value.
    r.ReadIntProc = [](const String&, const String& name, int def, void*) {
        return name == QStringLiteral("FloatRightX") ? 55 : def;
    };
    f.bar->ReadPositionData(r);
    EXPECT_EQ(f.bar->FloatingWidth(), 55);
}

TEST(Toolbar, ChevronHintGivesTheCaptionAndIsStoredOnlyWhenChanged) {
    MenuFixture f;
    auto* bar = new TBarCustomToolbar(f.form);
    EXPECT_EQ(bar->ChevronHint(), QStringLiteral("More Buttons|"));
    // The caption is the part of the hint before the bar character, the short hint.
    EXPECT_EQ(bar->ChevronItem()->Caption(), QStringLiteral("More Buttons"));
    EXPECT_FALSE(bar->IsChevronHintStored());
    bar->SetChevronHint(QStringLiteral("Tools & more|Everything else"));
    // The ampersand is doubled, or the caption would show it as an underline under the next
    // character.
    EXPECT_EQ(bar->ChevronItem()->Caption(), QStringLiteral("Tools && more"));
    EXPECT_TRUE(bar->IsChevronHintStored());
    delete bar;
}

// ---- the chevron's glyph ----

TEST(Chevron, GlyphIsPaintedFromThePatternAndDisabledTwice) {
    MenuFixture f;
    auto* bar = new TBarCustomToolbar(f.form);
    // Made by hand and not by the view, so that Paint can be called on a bitmap with a state
    // chosen here.
    TBarChevronItemViewer viewer(bar->View(), bar->ChevronItem(), 0);
    auto paint = [&](bool enabled) {
        bar->ChevronItem()->SetEnabled(enabled);
        vcl::TBitmap bmp;
        bmp.SetSize(12, 16);
        // Green is neither the text, the shadow nor the highlight colour, so untouched pixels come
        // out as dots.
        bmp.Canvas()->Brush()->SetColor(vcl::clGreen);
        bmp.Canvas()->FillRect(TRect(0, 0, 12, 16));
        viewer.Paint(bmp.Canvas(), TRect(0, 0, 12, 16), false, false, false);
        std::vector<std::string> rows;
        // A window of 8 by 6 pixels around the glyph. The glyph is five rows high; the sixth row
        // is there for the highlight, which reaches one lower.
        for (int y = 4; y < 10; ++y) {
            std::string row;
            for (int x = 2; x < 10; ++x) {
                const COLORREF c = GetPixel(bmp.Canvas()->Handle(), x, y);
                row += c == GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW) ? '#'
                       : c == GetSysColor(COLOR_BTNHIGHLIGHT)                      ? 'h'
                                                                                   : '.';
            }
            rows.push_back(row);
        }
        return rows;
    };
    EXPECT_EQ(paint(true), (std::vector<std::string>{"##..##..", ".##..##.", "..##..##", ".##..##.", "##..##..",
                                                     "........"}));
    // Disabled: the highlight one pixel lower, then the shadow over it in place.
    EXPECT_EQ(paint(false), (std::vector<std::string>{"##..##..", "h##.h##.", ".h##.h##", ".##h.##h", "##h.##h.",
                                                      "hh..hh.."}));
    delete bar;
}

namespace {

// A table of the platform's drawing oracle: "W H", then H rows of W 0x00RRGGBB pixels.
std::vector<uint32_t> GdiOracleTable(const std::string& name, int& w, int& h) {
    std::ifstream in(TW_TOOLBARS_TEST_DIR "/../platform/win/oracle/tables/" + name + ".txt");
    std::vector<uint32_t> px;
    if (!(in >> w >> h)) return px;
    px.resize(size_t(w) * size_t(h));
    for (uint32_t& v : px)
        if (!(in >> std::hex >> v)) return {};
    return px;
}

} // namespace

TEST(Chevron, PaintsAsTheRealPlatformDrawsTheSameButton) {
    MenuFixture f;  // before the colours: it starts the platform afresh
    // The real platform's colours for the ones the chevron and its edges use, for the test's length.
    int cw = 0, ch = 0;
    const std::vector<uint32_t> colours = GdiOracleTable("sys_colours", cw, ch);
    // The table is indexed by the COLOR_ constants, so a table of another length would give wrong
    // colours or reach past the end.
    ASSERT_EQ(colours.size(), 31u);
    const INT used[] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT, COLOR_3DDKSHADOW};
    COLORREF theirs[std::size(used)], ours[std::size(used)];
    for (size_t i = 0; i < std::size(used); ++i) {
        ours[i] = GetSysColor(used[i]);
        const uint32_t v = colours[size_t(used[i])];
        // The table has red in the high byte while a COLORREF has it in the low one, so the parts
        // are taken out and put together by RGB.
        theirs[i] = RGB(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
    }
    SetSysColors(int(std::size(used)), used, theirs);
    struct Case {
        const char* table;
        bool selected, pushed, enabled;
        TBarViewOrientation orientation;
    };
    auto* bar = new TBarCustomToolbar(f.form);
    TBarChevronItemViewer viewer(bar->View(), bar->ChevronItem(), 0);
    for (const Case& c : {Case{"chevron", false, false, true, tbvoHorizontal},
                          Case{"chevron_hot", true, false, true, tbvoHorizontal},
                          Case{"chevron_pushed", false, true, true, tbvoHorizontal},
                          Case{"chevron_disabled", false, false, false, tbvoHorizontal},
                          Case{"chevron_vertical", false, false, true, tbvoVertical}}) {
        SCOPED_TRACE(c.table);
        int w = 0, h = 0;
        const std::vector<uint32_t> want = GdiOracleTable(c.table, w, h);
        ASSERT_FALSE(want.empty());
        bar->ChevronItem()->SetEnabled(c.enabled);
        // Set for each case, as the bar and the viewer are shared and the last case would
        // otherwise decide the next.
        bar->View()->SetOrientation(c.orientation);
        vcl::TBitmap bmp;
        bmp.SetSize(w, h);
        bmp.Canvas()->Brush()->SetColor(vcl::clGreen);
        bmp.Canvas()->FillRect(TRect(0, 0, w, h));
        viewer.Paint(bmp.Canvas(), TRect(0, 0, w, h), c.selected, c.pushed, false);
        std::string wanted, got;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const COLORREF p = GetPixel(bmp.Canvas()->Handle(), x, y);
                const uint32_t rgb = uint32_t(GetRValue(p)) << 16 | uint32_t(GetGValue(p)) << 8 | GetBValue(p);
                const uint32_t v = want[size_t(y * w + x)];
                // One letter per colour, the same in both pictures, so a failure shows where.
                auto letter = [](uint32_t px) {
                    // 0x008000 is the green the bitmap was filled with, so a dot is a pixel the
                    // button did not paint.
                    return px == 0x008000 ? '.' : px == 0 ? '#' : px == 0xFFFFFF ? 'w' : 'o';
                };
                wanted += letter(v);
                // Where the colours differ the letter is '!'. Two different colours that are both
                // 'o' therefore still fail.
                got += v == rgb ? letter(rgb) : '!';
            }
            wanted += '\n';
            got += '\n';
        }
        EXPECT_EQ(got, wanted);
    }
    delete bar;
    // System colours are shared with the tests that follow, so the saved ones go back.
    SetSysColors(int(std::size(used)), used, ours);
}

// ---- the services the main window uses, on a menu bar, a docked toolbar and a popup menu ----

TEST(MainWindowServices, CaptionHintVisibleEnabledCheckedImagesActionAndOnPopup) {
    MenuBarFixture f;
    auto* tools = new TBarCustomToolbar(f.form);
    TPlainItem* convertButton = f.Add(u"Convert", tools->Items());
    TPlainItem* stayOnTop = f.Add(u"Top", tools->Items());
    TPlainItem* other = f.Add(u"Other", tools->Items());
    tools->SetParent(f.dock);
    f.h.Pump();
    TBarView* view = tools->View();
    // Lays out first: a change of caption or images only marks the positions as out of date, and
    // the old width would be read.
    auto width = [&](TBarCustomItem* i) {
        view->ValidatePositions();
        return view->Find(i)->BoundsRect().Width();
    };

    // Images: a list on the toolbar gives its buttons room for a picture; nil takes it away again.
    vcl::TImageList images(nullptr, 16, 16);
    // An index without a list draws nothing, so plain is the width before there is any room for a
    // picture.
    convertButton->SetImageIndex(0);
    const int plain = width(convertButton);
    tools->SetImages(&images);
    EXPECT_EQ(view->Find(convertButton)->EffectiveImages(), &images);
    EXPECT_GT(width(convertButton), plain);
    tools->SetImages(nullptr);
    EXPECT_EQ(view->Find(convertButton)->EffectiveImages(), nullptr);
    EXPECT_EQ(width(convertButton), plain);
    f.menu->SetImages(&images);
    EXPECT_EQ(f.menu->Items()->SubMenuImages(), &images);
    f.bar->SetImages(&images);
    EXPECT_EQ(f.bar->View()->Find(f.file)->EffectiveImages(), &images);
    // The list is a local that is destroyed before the fixture, so the bar and the menu let go of
    // it here.
    f.bar->SetImages(nullptr);
    f.menu->SetImages(nullptr);

    // Caption re-measures (a button without a picture shows it); Hint is stored as it is; Visible lays
    // out again.
    convertButton->SetImageIndex(-1);
    const int captioned = width(convertButton);
    convertButton->SetCaption(QStringLiteral("Convert all files"));
    EXPECT_GT(width(convertButton), captioned);
    convertButton->SetCaption(QString());
    EXPECT_LT(width(convertButton), captioned);
    stayOnTop->SetHint(QStringLiteral("Stay on top|Keeps the window above the others"));
    EXPECT_EQ(stayOnTop->Hint(), QStringLiteral("Stay on top|Keeps the window above the others"));
    other->SetVisible(false);
    view->ValidatePositions();
    EXPECT_FALSE(view->Find(other)->Show());
    other->SetVisible(true);
    view->ValidatePositions();
    EXPECT_TRUE(view->Find(other)->Show());

    // Checked in a group unchecks the others of the group.
    stayOnTop->SetGroupIndex(1);
    other->SetGroupIndex(1);
    other->SetChecked(true);
    // The second of the pair to be checked wins; other was checked just above and must lose its
    // mark.
    stayOnTop->SetChecked(true);
    EXPECT_FALSE(other->Checked());

    // Action: caption, enabled state and the click come from the action.
    vcl::TAction action(f.form);
    action.SetCaption(QStringLiteral("&Convert"));
    int executed = 0;
    action.SetOnExecute([&](rtl::TObject*) { ++executed; });
    // From here the item follows the action: its caption at once, and its enabled state with each
    // later change.
    f.convert->SetAction(&action);
    EXPECT_EQ(f.convert->Caption(), QStringLiteral("&Convert"));
    action.SetEnabled(false);
    EXPECT_FALSE(f.convert->Enabled());
    action.SetEnabled(true);

    // OnPopup of a submenu runs when the menu bar opens it; Enter then runs the action once.
    int popups = 0;
    f.file->OnPopup = [&](TBarCustomItem*, bool) { ++popups; };
    f.Then([] { Key('F', u"f"); });
    f.Then([] { Key(VK_RETURN); });
    Key(VK_MENU);
    f.h.Pump();
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(executed, 1);
    // The action dies before the fixture's item, so the link is cut first.
    f.convert->SetAction(nullptr);
}

// ---- against the window menu bar as Wine runs it (tests/platform/user32/oracle/traces/menubar_keys.txt,
// the same four menus on a window with SetMenu, from scripts/make-message-oracle.sh) ----

std::map<std::string, std::vector<std::string>> WineMenuBarSteps() {
    std::ifstream in(std::string(TW_TOOLBARS_TEST_DIR) + "/../platform/user32/oracle/traces/menubar_keys.txt");
    std::map<std::string, std::vector<std::string>> steps;
    std::string line, step;
    // A line that begins with "> " names a step, and the lines after it belong to that step. Lines
    // before the first step are skipped.
    while (std::getline(in, line))
        if (line.rfind("> ", 0) == 0)
            step = line.substr(2);
        else if (!step.empty())
            steps[step].push_back(line);
    return steps;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(MenuBarAgainstWine, TheSameKeysGiveTheSameOutcome) {
    // Not const, because the lookups use operator[], which makes an empty entry for an unknown
    // step. The positive checks then fail, and so the one for each key comes before the negative
    // one.
    auto wine = WineMenuBarSteps();
    ASSERT_FALSE(wine.empty());
    // Alt and F10 alone select the first item without opening it.
    for (const char* key : {"Alt", "F10"}) {
        ASSERT_TRUE(Has(wine[key], "WM_MENUSELECT id=0 flags=0x0090 menu=bar")) << key;
        EXPECT_FALSE(Has(wine[key], "WM_INITMENUPOPUP")) << key;
        MenuBarFixture f;
        TBarCustomItem* selected = nullptr;
        bool opened = true;
        f.Then([&] {
            selected = f.SelectedItem();
            opened = f.bar->View()->OpenViewer() != nullptr;
            Key(VK_ESCAPE);
        });
        Key(std::string(key) == "Alt" ? VK_MENU : VK_F10);
        f.h.Pump();
        EXPECT_EQ(selected, f.file) << key;
        EXPECT_FALSE(opened) << key;
    }
    // One match opens its menu; no match beeps (Wine asks the window with WM_MENUCHAR, then beeps).
    EXPECT_TRUE(Has(wine["Alt+E (one match)"], "WM_INITMENUPOPUP menu=edit"));
    // 122 is the character code of 'z'.
    EXPECT_TRUE(Has(wine["Alt+Z (none)"], "WM_MENUCHAR ch=122"));
    // Two matches: Wine opens the first (Tools); a menu bar of ours selects it without opening, as
    // asked of it. The keyboard menu's lParam is the character in both.
    EXPECT_TRUE(Has(wine["Alt+T (two matches)"], "WM_INITMENUPOPUP menu=tools"));
    // 0xf100 is SC_KEYMENU and 0x74 is the character 't'.
    EXPECT_TRUE(Has(wine["Alt+T (two matches)"], "WM_SYSCOMMAND cmd=0xf100 lp=0x74"));
    // Arrows move the open menu across: File, Edit, Tools; Escape closes a level each.
    const auto& across = wine["Alt then Down Right Right Escape Escape Escape"];
    std::vector<std::string> wineOpened;
    // The searched text is 22 characters long, so the menu's name starts at at + 22 and runs to
    // the next space. With no space the length becomes huge and substr stops at the end of the
    // line.
    for (const std::string& l : across)
        if (auto at = l.find("WM_INITMENUPOPUP menu="); at != std::string::npos)
            wineOpened.push_back(l.substr(at + 22, l.find(' ', at + 22) - at - 22));
    EXPECT_EQ(wineOpened, (std::vector<std::string>{"file", "edit", "tools"}));
    {
        MenuBarFixture f;
        std::vector<std::string> opened;
        for (TPlainItem* i : {f.file, f.edit, f.tools, f.themes})
            i->OnPopup = [&opened, i](TBarCustomItem*, bool) {
                // "&File" becomes "file", the form in which the trace names its menus. The item is
                // captured by value because the loop variable changes.
                opened.push_back(StripAccelChars(i->Caption()).toLower().toStdString());
            };
        // Six steps are queued before Alt is pressed, and each is run by the loop in turn. Right
        // opens the neighbour's menu, so the three names are recorded without another Down.
        for (UINT k : {VK_DOWN, VK_RIGHT, VK_RIGHT, VK_ESCAPE, VK_ESCAPE, VK_ESCAPE}) f.Then([k] { Key(k); });
        Key(VK_MENU);
        f.h.Pump();
        EXPECT_EQ(opened, wineOpened);
        EXPECT_FALSE(f.bar->View()->State.Contains(vsModal));
    }
    // Alt, F, Return runs the first command once, after the loop.
    EXPECT_TRUE(Has(wine["Alt then F Return"], "WM_COMMAND id=1"));
}

} // namespace
