// tests/skins/SkBarsTest.cpp: the skinned dock and toolbar on a shown form: the menu bar's right-align
// spacer over dock lengths, menu-bar mode against customizing, display modes, the thickness cap, the
// position data, the drag-handle sizes, label clicks and rearranging items by drag and drop.
#include "skins/SkBars.h"

#include "skins/SkPopup.h"
#include "skins/SkStatusBar.h"
#include "tests/skins/RecordingSkin.h"
#include "tests/skins/SkItemFixture.h"
#include "vcl/StdCtrls.h"
#include "vcl/Themes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace skins_test {
namespace {

using bars::TBarCustomItem;
using bars::TBarItemViewer;

// Puts real docks, toolbars and panels on a form, changes them through properties and window
// messages, and checks their sizes, positions, events and pixels. Bars builds a menu bar with a
// right-align spacer before Help; Customizing adds a toolbar being rearranged, ToolWindow a left
// dock and a panel, and Themed builds on ToolWindow to test painting under other skin types. Tests
// pump messages between a change and a measurement, so that layout and paint have run. The current
// skin and the recording skin's log are process-wide, so a test that needs a known state sets or
// clears them itself.
struct Bars : ::testing::Test {
    testing_support::FormHarness h;
    vcl::TForm* form = nullptr;
    TSkDock* dock = nullptr;
    TSkToolbar* bar = nullptr;
    TSkItem *file = nullptr, *edit = nullptr, *help = nullptr;
    TSkRightAlignSpacerItem* spacer = nullptr;

    void SetUp() override {
        form = h.Create<vcl::TForm>();
        form->SetBounds(50, 50, 600, 300);
        dock = new TSkDock(form);
        // Without dragging the handle size is 0, so no grip enters the length sums of the tests
        // below.
        dock->SetAllowDrag(false);
        dock->SetParent(form);
        bar = new TSkToolbar(form);
        bar->SetName(QStringLiteral("MenuBar"));
        bar->SetMenuBar(true);
        bar->SetStretch(true);
        bar->SetShrinkMode(bars::tbsmNone);
        file = Add<TSkSubmenuItem>(u"&File");
        edit = Add<TSkSubmenuItem>(u"&Edit");
        // Sits between Edit and Help, so the length it takes pushes Help to the far end of the
        // bar.
        spacer = Add<TSkRightAlignSpacerItem>(u"");
        help = Add<TSkSubmenuItem>(u"&Help");
        bar->SetParent(dock);
        form->Show();
        h.Pump();
    }
    // The form becomes the item's owner and the item goes to the end of the menu bar, so the order
    // of the calls is the order on the bar.
    template <class T> T* Add(const char16_t* Caption) {
        auto* item = new T(form);
        item->SetCaption(rtl::String::fromUtf16(Caption));
        bar->Items()->Add(item);
        return item;
    }
    TBarItemViewer* ViewerOf(TBarCustomItem* Item) { return bar->View()->Find(Item); }
    // Each menu's paints, counted into Paints.
    void CountPaints(std::map<TBarCustomItem*, int>& Paints) {
        for (TSkItem* item : {file, edit, help})
            item->OnDrawItem = [&Paints, item](rtl::TObject*, vcl::TCanvas*, vcl::TRect, TSkMenuItemInfo,
                                               TSkPaintStage Stage, bool&) {
                // The event comes for more than one stage of a paint; counting the first stage
                // alone makes one paint count as one.
                if (Stage == pstPrePaint) ++Paints[item];
            };
    }
    // The far edge of an item in the dock's client coordinates.
    int FarEdgeInDock(TBarCustomItem* Item, bool Vertical) {
        // The viewer's rectangle is in the bar's client coordinates. Going through the screen to
        // the dock's client area adds the bar's position and its border, which a plain sum of
        // widths would miss.
        const vcl::TRect r = ViewerOf(Item)->BoundsRect();
        POINT p{r.Right, r.Bottom};
        ClientToScreen(bar->Handle(), &p);
        ScreenToClient(dock->Handle(), &p);
        return Vertical ? p.y : p.x;
    }
};

TEST_F(Bars, EachResizeOfTheDockPaintsEveryItemOnceThenOnlyTheBackground) {
    std::map<TBarCustomItem*, int> paints;
    CountPaints(paints);
    // Each width differs from the one before and the steps go both up and down, so every pass is a
    // real resize that moves Help.
    for (int width : {700, 520, 800, 450}) {
        paints.clear();
        form->SetClientWidth(width);
        h.Pump();
        SCOPED_TRACE(width);
        // Reading a missing key through operator[] gives 0, so an item that was not painted fails
        // here just as one painted twice does.
        for (TSkItem* item : {file, edit, help}) EXPECT_EQ(paints[item], 1) << item->Caption().toStdString();
    }
}

// Computes the spacer's length anew from the other items and the dock, for horizontal and vertical
// docks, some with ample room and some asked to be too short for the menus.
TEST_F(Bars, SpacerFillsTheDockSoTheLastMenuMeetsItsFarEdgeAndNeverGoesNegative) {
    struct Case {
        bars::TBarDockPosition position;
        int length;
    };
    for (const Case& c : {Case{bars::dpTop, 600}, Case{bars::dpTop, 900}, Case{bars::dpTop, 400},
                          Case{bars::dpTop, 60}, Case{bars::dpLeft, 280}, Case{bars::dpLeft, 40}}) {
        const bool vertical = c.position == bars::dpLeft;
        // The bar is taken off while the dock changes its position and is put back afterwards, so
        // it is laid out afresh for the new direction.
        bar->SetParent(nullptr);
        dock->SetPosition(c.position);
        bar->SetParent(dock);
        if (vertical)
            form->SetClientHeight(c.length);
        else
            form->SetClientWidth(c.length);
        h.Pump();
        SCOPED_TRACE(std::to_string(c.length) + (vertical ? " vertical" : " horizontal"));
        // Measured, not taken from the case: the window may end up larger than a small length such
        // as 60 asks for.
        const int dockLength = vertical ? dock->Height() : dock->Width();
        ASSERT_GE(spacer->CustomWidth(), 0);
        int others = 0;
        for (TBarCustomItem* item : {static_cast<TBarCustomItem*>(file), static_cast<TBarCustomItem*>(edit),
                                     static_cast<TBarCustomItem*>(help)}) {
            const vcl::TRect r = ViewerOf(item)->BoundsRect();
            // Adds up the extents along the dock: widths on a horizontal one, heights on a
            // vertical one. The spacer is left out, as it is the unknown.
            others += vertical ? r.Height() : r.Width();
        }
        // The bar's border on both sides together; half of it is the border at one end.
        const int margin = vertical ? bar->NonClientHeight() : bar->NonClientWidth();
        // For example, a dock of 600 with a margin of 4 and menus of 120 in total leaves the
        // spacer 476, and Help ends at 598. When the menus do not fit, the spacer must be exactly
        // 0 and Help's edge is not checked.
        if (others + margin <= dockLength) {
            // Room to spare: the spacer takes it all and Help ends at the dock's edge less the bar's
            // own border on that side.
            EXPECT_EQ(spacer->CustomWidth(), dockLength - margin - others);
            EXPECT_EQ(FarEdgeInDock(help, vertical), dockLength - margin / 2);
        } else
            EXPECT_EQ(spacer->CustomWidth(), 0);
    }
}

// Captions changed inside the view's update (a language switch): its end sizes the bar once (a stretched
// bar straight to its right-aligned length, never wider than the dock on the way), paints nothing then,
// and the next paint draws every item once.
TEST_F(Bars, EndOfACaptionUpdateSizesTheBarOnceAndLeavesThePaintToTheNextPass) {
    std::map<TBarCustomItem*, int> paints;
    CountPaints(paints);
    std::vector<int> widths;
    // Listens in front of the bar's own window procedure and passes each message on. The old
    // procedure is copied into the lambda, while widths is held by reference, which is why the
    // last line of the test puts a plain procedure back.
    bar->WindowProc = [&, old = bar->WindowProc](vcl::TMessage& m) {
        // The low word of WM_SIZE's LParam is the new client width, so it is compared with a
        // client width below and not with Width().
        if (m.Msg == WM_SIZE) widths.push_back(LOWORD(m.LParam));
        old(m);
    };
    struct Texts {
        const char16_t *file, *edit, *help;
    };
    // The stretched menu bar goes first. The second pass turns the same bar into a plain one,
    // whose length follows its items.
    for (const bool stretch : {true, false}) {
        // A plain toolbar is as long as its items: the captions change its length.
        bar->SetMenuBar(stretch);
        bar->SetStretch(stretch);
        if (!stretch) spacer->SetCustomWidth(0);  // what it took of the dock would push Help off the bar
        // Finishes the layout and paints caused by the mode change, so that they are not counted
        // as part of the caption update.
        h.Pump();
        // The stretched bar fills the dock before and after the update, so this width is the one
        // size it may report.
        const int clientWidth = bar->Width() - bar->NonClientWidth();
        // Long captions come first and short ones second, so a plain bar has to grow and then
        // shrink.
        for (const Texts& t : {Texts{u"&Datei", u"&Bearbeiten und mehr", u"&Hilfe"}, Texts{u"&F", u"&E", u"&H"}}) {
            SCOPED_TRACE(rtl::String::fromUtf16(t.edit).toStdString() + (stretch ? " stretched" : ""));
            widths.clear();
            paints.clear();
            bar->SkView()->BeginUpdate();
            file->SetCaption(rtl::String::fromUtf16(t.file));
            edit->SetCaption(rtl::String::fromUtf16(t.edit));
            help->SetCaption(rtl::String::fromUtf16(t.help));
            bar->SkView()->EndUpdate();
            // Checked before messages are pumped: EndUpdate may size the bar at once but has to
            // leave the drawing to the later paint message.
            EXPECT_TRUE(paints.empty());
            // A stretched bar may keep its size and report none, so up to one is allowed here; the
            // plain bar must report exactly one.
            EXPECT_LE(widths.size(), 1u);
            if (stretch)
                for (int w : widths) EXPECT_EQ(w, clientWidth);
            else
                EXPECT_EQ(widths.size(), 1u);
            h.Pump();
            for (TSkItem* item : {file, edit, help}) EXPECT_EQ(paints[item], 1) << item->Caption().toStdString();
            if (stretch) {
                // The spacer has absorbed the change in the captions' widths, so Help still ends
                // at the dock's edge less one border.
                EXPECT_EQ(FarEdgeInDock(help, false), dock->Width() - bar->NonClientWidth() / 2);
            }
        }
    }
    // The fixture's form outlives this test body, and a later WM_SIZE would otherwise be written
    // into the vector that ends with it.
    bar->WindowProc = vcl::TWndMethod(bar, &vcl::TControl::WndProc);
}

// A dock away from its parent's origin (under another dock, at the bottom, at the right) paints the part
// of its client area that no bar covers when erased, as the one at the origin does.
TEST_F(Bars, ADockAnywhereInItsParentPaintsItsUncoveredPartWhenErased) {
    // Each pass makes a second dock with a short one-button bar, so part of the dock stays
    // uncovered.
    for (bars::TBarDockPosition position : {bars::dpTop, bars::dpBottom, bars::dpRight}) {
        SCOPED_TRACE(int(position));
        auto* other = new TSkDock(form);
        other->SetAllowDrag(false);
        other->SetPosition(position);
        other->SetTop(dock->Height()); // a second top dock goes under the first
        other->SetParent(form);
        auto* small = new TSkToolbar(form);
        auto* item = new TSkItem(form);
        item->SetCaption(QStringLiteral("One"));
        small->Items()->Add(item);
        small->SetParent(other);
        h.Pump();
        const HWND wnd = other->Handle();
        // At the parent's origin a wrong offset would not show, so a dock that landed there would
        // make the case worthless.
        ASSERT_TRUE(other->Left() > 0 || other->Top() > 0);
        HDC dc = GetDC(wnd);
        // The red is painted straight onto the window, past the dock's own painting. Whatever the
        // next erase and paint leave out stays red and can be counted.
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT all{0, 0, other->Width(), other->Height()};
        FillRect(dc, &all, red);
        DeleteObject(red);
        ReleaseDC(wnd, dc);
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
        h.Pump();
        const QImage pixels = h.App().Grab(wnd);
        int reds = 0;
        // The mask drops the alpha byte, so the comparison looks at red, green and blue alone.
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) reds += (pixels.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
        EXPECT_EQ(reds, 0);
        // Both go before the next pass, the bar before the dock that holds it, so that the next
        // position is tried with just the first dock present.
        delete small;
        delete other;
    }
}

TEST_F(Bars, FloatingFrameHasAPlainStyleHookRegistered) {
    InitSkItemResources();
    const auto hooks = vcl::TCustomStyleEngine::StyleHooksOf(typeid(TSkFloatingWindowParent));
    ASSERT_EQ(hooks.size(), 1u);
    // type_index compares the exact class, so a hook derived from TStyleHook would fail here.
    EXPECT_EQ(hooks[0].HookClass, std::type_index(typeid(vcl::TStyleHook)));
    EXPECT_EQ(bar->FloatingParentClass().Type, &typeid(TSkFloatingWindowParent));
}

TEST_F(Bars, MenuBarIsNeverCustomizableAndTheFlagComesBackWithoutIt) {
    EXPECT_FALSE(bar->Customizable());
    // The call is remembered though it has no visible effect yet: the getter stays false while the
    // bar is a menu bar and gives the stored true once that mode is off.
    bar->SetCustomizable(true);
    EXPECT_FALSE(bar->Customizable());
    bar->SetMenuBar(false);
    EXPECT_TRUE(bar->Customizable());
    // On a plain bar the flag goes off and on again without the menu-bar rule in the way.
    bar->SetCustomizable(false);
    bar->SetCustomizable(true);
    EXPECT_TRUE(bar->Customizable());
}

TEST_F(Bars, DisplayModeSetsTheImageAboveCaptionOptionsAndRoundTripsThroughPositionData) {
    bar->SetDisplayMode(tbdmImageAboveCaption);
    EXPECT_TRUE(bar->Options().Contains(bars::tboImageAboveCaption));
    EXPECT_TRUE(bar->Options().Contains(bars::tboSameWidth));
    bar->SetDisplayMode(tbdmTextOnly);
    EXPECT_FALSE(bar->Options().Contains(bars::tboImageAboveCaption));
    EXPECT_FALSE(bar->Options().Contains(bars::tboSameWidth));

    // Stands in for a settings store; its keys join the bar's name and the value's name, as in
    // "MenuBar.DisplayMode".
    std::map<QString, int> stored;
    bars::TBarWritePositionData out;
    out.WriteIntProc = [&](const String& Name, const String& Value, int Data, void*) { stored[Name + "." + Value] = Data; };
    out.WriteStringProc = [](const String&, const String&, const String&, void*) {};
    bar->WritePositionData(out);
    EXPECT_EQ(stored["MenuBar.DisplayMode"], int(tbdmTextOnly));

    // A third mode, unlike the stored one, so the check after reading can pass only if reading
    // changed it.
    bar->SetDisplayMode(tbdmSelectiveCaption);
    bars::TBarReadPositionData in;
    in.ReadIntProc = [&](const String& Name, const String& Value, int Default, void*) {
        auto it = stored.find(Name + "." + Value);
        // A value that was not stored comes back as the default the caller offers.
        return it == stored.end() ? Default : it->second;
    };
    in.ReadStringProc = [](const String&, const String&, const String& Default, void*) { return Default; };
    bar->ReadPositionData(in);
    EXPECT_EQ(bar->DisplayMode(), tbdmTextOnly);
}

// Uses one item with an image and one without, as image-only mode may drop a caption only where an
// image is left to show.
TEST_F(Bars, DisplayModesHideCaptionsOnlyBesideImagesOrEveryImageAndMaxSizeCapsThickness) {
    auto* tools = new TSkToolbar(form);
    auto* images = new vcl::TImageList(form);
    images->SetSize(24, 24);
    vcl::TBitmap picture;
    picture.SetSize(24, 24);
    images->Add(&picture, nullptr);
    tools->SetImages(images);
    auto* pictured = new TSkItem(form);
    pictured->SetCaption(QStringLiteral("Open"));
    pictured->SetImageIndex(0);
    auto* plain = new TSkItem(form);
    plain->SetCaption(QStringLiteral("Plain"));
    tools->Items()->Add(pictured);
    tools->Items()->Add(plain);
    tools->SetParent(dock);
    // Row 1 keeps this bar apart from the stretched menu bar, which fills its own row.
    tools->SetDockRow(1);
    h.Pump();
    // Looks the viewer up again at each use, so no check depends on a viewer living through a
    // change of mode.
    auto viewer = [&](TSkItem* Item) { return static_cast<TSkItemViewer*>(tools->View()->Find(Item)); };

    tools->SetDisplayMode(tbdmImageOnly);
    EXPECT_FALSE(viewer(pictured)->ShowsCaption());
    EXPECT_TRUE(viewer(plain)->ShowsCaption());
    tools->SetDisplayMode(tbdmTextOnly);
    EXPECT_FALSE(viewer(pictured)->GetImageShown());
    EXPECT_TRUE(viewer(pictured)->ShowsCaption());
    tools->SetDisplayMode(tbdmSelectiveCaption);
    EXPECT_TRUE(viewer(pictured)->GetImageShown());

    h.Pump();
    const int before = viewer(pictured)->BoundsRect().Height();
    // Makes sure the cap has something to cut: with the 24-pixel image the item must be higher
    // than the cap will allow.
    ASSERT_GT(before, 20 - tools->NonClientHeight());
    tools->SetMaxSize(20);
    h.Pump();
    for (TSkItem* item : {pictured, plain})
        EXPECT_EQ(viewer(item)->BoundsRect().Height(), 20 - tools->NonClientHeight()) << item->Caption().toStdString();
}

TEST_F(Bars, DragHandleSizeFollowsStyleAndDockedCloseButtonAndIsZeroWithoutDragging) {
    struct Case {
        bool close;
        bars::TBarDragHandleStyle style;
        int size;
    };
    // SetUp switched dragging off; without this line each case would give 0.
    dock->SetAllowDrag(true);
    // Without a close button the style decides: 9 for double, 6 for single, 0 for none. With one
    // the size is 14 whatever the style, as the button needs the room even when no handle is
    // drawn.
    for (const Case& c : {Case{false, bars::dhDouble, 9}, Case{false, bars::dhNone, 0}, Case{false, bars::dhSingle, 6},
                          Case{true, bars::dhDouble, 14}, Case{true, bars::dhNone, 14},
                          Case{true, bars::dhSingle, 14}}) {
        bar->SetCloseButtonWhenDocked(c.close);
        bar->SetDragHandleStyle(c.style);
        EXPECT_EQ(GetDragHandleSize(bar), c.size) << c.close << ' ' << int(c.style);
    }
    dock->SetAllowDrag(false);
    // The last case left the close button on, so 0 here shows that a dock without dragging
    // overrules the button too.
    EXPECT_EQ(GetDragHandleSize(bar), 0);
}

TEST_F(Bars, LabelItemsClickOnTheLeftButtonOnly) {
    auto* label = Add<TSkCustomLabelItem>(u"Status");
    int clicks = 0;
    label->OnClick = [&](rtl::TObject* Sender) {
        EXPECT_EQ(Sender, label);
        ++clicks;
    };
    // The label was added to a bar already on show; its rectangle is read after the layout has
    // run.
    h.Pump();
    const vcl::TRect r = ViewerOf(label)->BoundsRect();
    const POINT at{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    // The right button goes first: the count has to be still 0 before the left click makes it 1.
    h.Click(bar, at, TW_BUTTON_RIGHT);
    h.Pump();
    EXPECT_EQ(clicks, 0);
    h.Click(bar, at);
    h.Pump();
    EXPECT_EQ(clicks, 1);
}

// A toolbar that writes down what it hears of the end of a drag of its own.
class TCancelCountingToolbar : public TSkToolbar {
public:
    using TSkToolbar::TSkToolbar;
    std::vector<std::string> Heard;

protected:
    void DragCanceled() override { Heard.push_back("cancelled"); }
    void DoEndDrag(rtl::TObject* Target, int X, int Y) override {
        // A null target marks a drag that ended nowhere, which lets the tests tell a refused drop
        // from an accepted one.
        Heard.push_back(Target ? "ended on a target" : "ended");
        // Passed on to the base class so that OnEndDrag still fires; the test of the refused drop
        // counts it.
        TSkToolbar::DoEndDrag(Target, X, Y);
    }
};

// A customizable toolbar with four buttons, customizing.
struct Customizing : Bars {
    TCancelCountingToolbar* tools = nullptr;
    std::vector<TSkItem*> buttons;
    void SetUp() override {
        Bars::SetUp();
        // The recording subclass takes the place of a plain toolbar so that the drag tests can
        // read the order of the calls.
        tools = new TCancelCountingToolbar(form);
        tools->SetName(QStringLiteral("Tools"));
        for (const char16_t* caption : {u"One", u"Two", u"Three", u"Four"}) {
            auto* item = new TSkItem(form);
            item->SetCaption(rtl::String::fromUtf16(caption));
            tools->Items()->Add(item);
            buttons.push_back(item);
        }
        tools->SetParent(dock);
        tools->SetDockRow(1);
        h.Pump();
        // Customizing starts once the bar is docked and laid out, so the viewers already have the
        // rectangles the tests aim at.
        tools->BeginCustomize();
    }
    // Reads the captions from the item list and not from the screen, so the result needs no pump
    // after a drop.
    std::vector<std::string> Order() {
        std::vector<std::string> order;
        for (int i = 0; i < tools->Items()->Count(); ++i) order.push_back(tools->Items()->GetItem(i)->Caption().toStdString());
        return order;
    }
    // Drops Item at the point a quarter (Before) or three quarters into Target.
    void Drop(TSkItem* Item, TSkItem* Target, bool Before) {
        // Calls DragDrop directly, with no mouse involved. For a target from 40 to 60 the point is
        // at 45 for before and at 55 for after, one on each side of the middle.
        const vcl::TRect r = tools->View()->Find(Target)->BoundsRect();
        TSkItemDragObject drag(tools, Item);
        tools->DragDrop(&drag, Before ? r.Left + r.Width() / 4 : r.Right - r.Width() / 4, (r.Top + r.Bottom) / 2);
    }
};

TEST_F(Customizing, DropOnItsOwnPlaceOrOneToTheRightChangesNothingElsewhereItMoves) {
    const std::vector<std::string> start{"One", "Two", "Three", "Four"};
    // Two at index 1 is dropped at insertion places 1, 2 and 2 in these three calls: before
    // itself, after itself and before Three. All of them are the gaps next to it, so nothing may
    // move.
    Drop(buttons[1], buttons[1], true);
    EXPECT_EQ(Order(), start);
    Drop(buttons[1], buttons[1], false);
    EXPECT_EQ(Order(), start);
    Drop(buttons[1], buttons[2], true);
    EXPECT_EQ(Order(), start);
    // The insertion place is 4, after Four. Taking Two out first moves the rest down by one, so it
    // ends at index 3.
    Drop(buttons[1], buttons[3], false);
    EXPECT_EQ(Order(), (std::vector<std::string>{"One", "Three", "Four", "Two"}));
    // The vector keeps the order of creation, so buttons[3] is still Four although it now stands
    // third on the bar.
    Drop(buttons[3], buttons[0], true);
    EXPECT_EQ(Order(), (std::vector<std::string>{"Four", "One", "Three", "Two"}));
}

TEST_F(Customizing, ARefusedDropIsCancelledOnceThenEndsOnceWithoutATarget) {
    int ends = 0;
    tools->OnEndDrag = [&](rtl::TObject*, rtl::TObject* Target, int, int) {
        ++ends;
        EXPECT_EQ(Target, nullptr);
    };
    const vcl::TRect r = tools->View()->Find(buttons[1])->BoundsRect();
    // Sent, not posted, so the press has been handled when the call returns and the drag can be
    // checked at once. The position is in the toolbar's client coordinates.
    SendMessageW(tools->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.CenterPoint().X, r.CenterPoint().Y));
    ASSERT_TRUE(tools->Dragging());
    ASSERT_NE(dynamic_cast<TSkItemDragObject*>(vcl::DragObject()), nullptr);
    // Cancelling ends the drag with no target, which is why both the override and OnEndDrag have
    // to see a null one.
    vcl::CancelDrag();
    EXPECT_FALSE(tools->Dragging());
    // The order counts: the cancel is heard first and the end follows, once each.
    EXPECT_EQ(tools->Heard, (std::vector<std::string>{"cancelled", "ended"}));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"One", "Two", "Three", "Four"}));
}

TEST_F(Customizing, AnAcceptedDropEndsOnItsTargetWithoutACancel) {
    const vcl::TRect from = tools->View()->Find(buttons[0])->BoundsRect();
    const vcl::TRect to = tools->View()->Find(buttons[3])->BoundsRect();
    SendMessageW(tools->Handle(), WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(from.CenterPoint().X, from.CenterPoint().Y));
    ASSERT_TRUE(tools->Dragging());
    // Three quarters into Four, so the item goes after it and becomes the last.
    const LPARAM drop = MAKELPARAM(to.Right - to.Width() / 4, to.CenterPoint().Y);
    // The pointer moves onto the target before the button is released, as a real mouse would do
    // it.
    SendMessageW(tools->Handle(), WM_MOUSEMOVE, MK_LBUTTON, drop);
    SendMessageW(tools->Handle(), WM_LBUTTONUP, 0, drop);
    // One entry in the whole list: the drop ended on a target and no cancel came before or after
    // it.
    EXPECT_EQ(tools->Heard, (std::vector<std::string>{"ended on a target"}));
    EXPECT_EQ(Order(), (std::vector<std::string>{"Two", "Three", "Four", "One"}));
}

TEST_F(Customizing, PressDoesNothingWhenNotCustomizableAndMarkIsFourPixelsOnTheHalfRule) {
    int clicks = 0;
    buttons[0]->OnClick = [&](rtl::TObject*) { ++clicks; };
    // SetUp had already started customizing, so this checks that the flag alone stops a press from
    // acting on the button.
    tools->SetCustomizable(false);
    h.Click(tools, tools->View()->Find(buttons[0])->BoundsRect().CenterPoint());
    h.Pump();
    EXPECT_EQ(clicks, 0);

    const vcl::TRect r = tools->View()->Find(buttons[2])->BoundsRect();
    bars::TBarItemViewer* viewer = nullptr;
    int index = -1;
    vcl::TRect mark;
    // A point exactly on the half still counts as before the item. For an item from 60 to 81 the
    // half is at 70: that gives index 2, and 71 in the next call gives index 3.
    GetDropPosition(tools->Items(), tools->View(), vcl::TPoint(r.Left + r.Width() / 2, r.Top + 1), viewer, index, mark);
    EXPECT_EQ(index, 2);
    // The mark begins at the edge where the item would go in and is as high as the whole view, not
    // just the item.
    EXPECT_EQ(mark, vcl::TRect(r.Left, 0, r.Left + 4, tools->View()->BaseSize().Y));
    GetDropPosition(tools->Items(), tools->View(), vcl::TPoint(r.Left + r.Width() / 2 + 1, r.Top + 1), viewer, index,
                    mark);
    EXPECT_EQ(index, 3);
    // Past the half the mark moves to the item's right edge, the gap that index 3 stands for.
    EXPECT_EQ(mark.Left, r.Right);
}

// ---- the tool window ----

// Position data kept in a map, written and read back by name.
struct PositionStore {
    std::map<QString, int> values;
    // The callbacks hold a pointer to this store, so the store has to stay in place for as long as
    // the returned data is in use.
    bars::TBarWritePositionData Writer() {
        bars::TBarWritePositionData out;
        out.WriteIntProc = [this](const String& Name, const String& Value, int Data, void*) {
            values[Name + "." + Value] = Data;
        };
        // Strings are dropped on writing, and the reader below gives back their defaults; the
        // tests look at integers alone.
        out.WriteStringProc = [](const String&, const String&, const String&, void*) {};
        return out;
    }
    bars::TBarReadPositionData Reader() {
        bars::TBarReadPositionData in;
        in.ReadIntProc = [this](const String& Name, const String& Value, int Default, void*) {
            auto it = values.find(Name + "." + Value);
            return it == values.end() ? Default : it->second;
        };
        in.ReadStringProc = [](const String&, const String&, const String& Default, void*) { return Default; };
        return in;
    }
};

struct ToolWindow : Bars {
    TSkDock* side = nullptr;
    TSkCustomToolWindow* panel = nullptr;
    void SetUp() override {
        Bars::SetUp();
        side = new TSkDock(form);
        side->SetPosition(bars::dpLeft);
        side->SetParent(form);
        // Left without a parent, so each test can set the panel up first and dock it when it needs
        // to.
        panel = new TSkCustomToolWindow(form);
        panel->SetName(QStringLiteral("Panel"));
    }
};

TEST_F(ToolWindow, SizesByItsClientAreaAndStretchedTakesOnlyItsThicknessAlongTheDock) {
    // The size a new panel starts with, before a client size has been given.
    EXPECT_EQ(panel->Width(), 32);
    EXPECT_EQ(panel->BarSize(), vcl::TPoint(32, 32));
    panel->SetClientSize(80, 50);
    ASSERT_EQ(panel->BarSize(), vcl::TPoint(80, 50));
    panel->SetMinClientWidth(40);
    panel->SetMinClientHeight(30);
    // The maximum height is left unset on purpose; the limits read below then have to give 0 for
    // it.
    panel->SetMaxClientWidth(300);
    struct Case {
        bars::TBarDock* dock;
        bool stretch;
        vcl::TPoint size;
    };
    // Stretching matters only on a dock. At the top the width falls to its minimum of 40 and the
    // thickness 50 stays; at the left the height falls to 30 and the width 80 stays. With no dock
    // the full 80 x 50 is kept.
    for (const Case& c : {Case{nullptr, true, {80, 50}}, Case{dock, false, {80, 50}}, Case{dock, true, {40, 50}},
                          Case{side, true, {80, 30}}}) {
        panel->SetStretch(c.stretch);
        EXPECT_EQ(panel->CalcSize(c.dock), c.size) << (c.dock == side ? "left " : c.dock ? "top " : "none ") << c.stretch;
    }
    // The start values differ from the expected ones, so a limit that GetSizeLimits does not write
    // is noticed.
    int minW = 0, minH = 0, maxW = -1, maxH = -1;
    panel->GetSizeLimits(minW, minH, maxW, maxH);
    EXPECT_EQ((std::vector<int>{minW, minH, maxW, maxH}), (std::vector<int>{40, 30, 300, 0}));

    // Docked it has a frame: the client size is what is asked for, and what the dock lays out.
    panel->SetStretch(false);
    panel->SetParent(side);
    h.Pump();
    panel->SetClientSize(90, 60);
    h.Pump();
    EXPECT_EQ(panel->ClientWidth(), 90);
    EXPECT_EQ(panel->ClientHeight(), 60);
    EXPECT_EQ(panel->BarSize(), vcl::TPoint(90, 60));
    // The frame comes on top of the client size, so the whole panel is wider than the 90 asked
    // for.
    EXPECT_GT(panel->Width(), 90);
}

TEST_F(ToolWindow, ClientSizeRoundTripsThroughPositionDataOnlyWhenResizableAndWithinItsLimits) {
    panel->SetParent(side);
    h.Pump();
    panel->SetClientSize(70, 90);
    h.Pump();
    PositionStore store;
    panel->WritePositionData(store.Writer());
    EXPECT_EQ(store.values["Panel.ClientWidth"], 70);
    EXPECT_EQ(store.values["Panel.ClientHeight"], 90);

    // Moves away from the stored 70 x 90, so that reading it back makes a difference that can be
    // seen.
    panel->SetClientSize(50, 50);
    // A panel that cannot be resized ignores the stored size and stays at 50; the same data is
    // applied once it is resizable again.
    panel->SetResizable(false);
    panel->ReadPositionData(store.Reader());
    EXPECT_EQ(panel->ClientWidth(), 50);
    panel->SetResizable(true);
    panel->ReadPositionData(store.Reader());
    h.Pump();
    EXPECT_EQ(panel->ClientWidth(), 70);
    EXPECT_EQ(panel->ClientHeight(), 90);

    // A damaged settings file cannot make the panel vanish or outgrow its maximum.
    store.values["Panel.ClientWidth"] = -40;
    store.values["Panel.ClientHeight"] = 100000;
    panel->SetMaxClientHeight(200);
    panel->ReadPositionData(store.Reader());
    h.Pump();
    // The width -40 is raised to 32, although no minimum was set here, and the height 100000 is
    // cut to the maximum of 200.
    EXPECT_EQ(panel->ClientWidth(), 32);
    EXPECT_EQ(panel->ClientHeight(), 200);
}

TEST_F(ToolWindow, DockedFramePaintsThroughTheSkinWithTheCloseButtonAndBackgroundEvents) {
    TRecordingSkin::Use();
    side->SetAllowDrag(true);
    panel->SetCloseButtonWhenDocked(true);
    std::vector<TSkPaintStage> stages;
    // Records the stages and leaves the last argument alone, so the panel's own background is
    // still painted between them.
    panel->OnDrawBackground = [&](rtl::TObject* Sender, vcl::TCanvas*, vcl::TRect, TSkPaintStage Stage, bool&) {
        EXPECT_EQ(Sender, panel);
        stages.push_back(Stage);
    };
    panel->SetParent(side);
    h.Pump();
    ASSERT_EQ(GetDragHandleSize(panel), 14);
    EXPECT_EQ(panel->FloatingParentClass().Type, &typeid(TSkFloatingWindowParent));

    // Docking has already painted the panel; clearing both records leaves just what the direct
    // call below causes.
    stages.clear();
    TRecordingSkin::Log().clear();
    // A window DC covers the frame as well, which a client DC would clip away.
    HDC dc = GetWindowDC(panel->Handle());
    panel->PaintDockedNCArea(true, dc, nullptr);
    ReleaseDC(panel->Handle(), dc);
    EXPECT_EQ(stages, (std::vector<TSkPaintStage>{pstPrePaint, pstPostPaint}));
    // The close button sits in the grip at the top of a vertical dock's panel: 12 x 12 from (2, 2) of
    // the right end.
    const TPaintRecord close = TRecordingSkin::Last(skncToolbarItem);
    // Last gives an empty record when nothing matched, so the count has to prove that there was a
    // paint, and one alone.
    ASSERT_EQ(TRecordingSkin::Count(skncToolbarItem), 1);
    EXPECT_EQ(close.State, sknsNormal);
    // For a panel 40 wide the button spans 26 to 38 across and 2 to 14 down.
    EXPECT_EQ(close.Rect, vcl::TRect(panel->Width() - 14, 2, panel->Width() - 2, 14));
    EXPECT_GE(TRecordingSkin::Count(skncToolbar), 1);

    // The client area's erase paints the same background, events included.
    stages.clear();
    // RDW_UPDATENOW paints before the call returns, so the stages can be compared without a pump.
    RedrawWindow(panel->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(stages, (std::vector<TSkPaintStage>{pstPrePaint, pstPostPaint}));
    // The recording skin would otherwise stay current for the tests that follow.
    GetSkinManager()->SetToDefaultSkin();
}

// ---- the themed skin types ----

struct Themed : ToolWindow {
    void TearDown() override { ResetSkinType(); }
    // Both the drawn and the expected picture start from this same magenta, so pixels that neither
    // side paints agree, and a pixel painted by one side alone stands out.
    static std::unique_ptr<vcl::TBitmap> Paper(int W, int H) {
        auto b = std::make_unique<vcl::TBitmap>();
        b->SetPixelFormat(vcl::pf24bit);
        b->SetSize(W, H);
        b->Canvas()->Brush()->SetColor(0xFF00FF);
        b->Canvas()->FillRect(vcl::TRect(0, 0, W, H));
        return b;
    }
    template <class E> static vcl::TThemedElementDetails El(E Detail) { return vcl::StyleServices()->GetElementDetails(Detail); }
};

struct GripCase {
    TSkSkinType type;
    bool vertical;
    // Gives the expected place from the window's size by its own arithmetic, apart from the
    // painter under test.
    vcl::TRect (*band)(int W, int H);  // where the gripper element goes, for a window W x H
};

// With a docked close button the grip is 14 pixels thick; the button sits 2 pixels in at the start.
const GripCase GripCases[] = {
    // A style: the strip moved one pixel along.
    {sknDelphiStyle, true, [](int W, int) { return vcl::TRect(3, 0, W - 14, 14); }},
    {sknDelphiStyle, false, [](int, int H) { return vcl::TRect(0, 16, 14, H - 1); }},
    // The Windows theme: a 6-pixel band across the strip moved one pixel back, its length in steps of 4.
    {sknWindows, true, [](int W, int) {
         // The remainder picks the start and the length is cut to steps of 4. For W = 130, L is
         // 113, e is 0 and the band ends at 114; for W = 132, L is 115, e is 1 and it ends at 115.
         const int L = W - 17, e = (L & 2) == 0 ? 0 : 1;
         return vcl::TRect(e, 4, e + L / 4 * 4 + 2, 10);
     }},
    {sknWindows, false, [](int, int H) {
         // The same idea down the window, starting below the 14-pixel button. For H = 60, L is 43
         // and e is 15, so the band runs from 14 to 55.
         const int L = H - 17, e = 14 + (L % 4) / 2;
         return vcl::TRect(4, e - 1, 10, e + L / 4 * 4);
     }},
};

TEST_F(Themed, GripAndDockedCloseButtonAreTheThemesElements) {
    // The fixture has a left dock for the vertical grip; a bottom dock supplies the horizontal
    // one.
    auto* bottom = new TSkDock(form);
    bottom->SetPosition(bars::dpBottom);
    bottom->SetParent(form);
    panel->SetCloseButtonWhenDocked(true);
    panel->SetClientSize(120, 40);
    for (const GripCase& c : GripCases) {
        SCOPED_TRACE(std::string(c.type == sknWindows ? "Windows " : "style ") + (c.vertical ? "vertical" : "horizontal"));
        panel->SetParent(c.vertical ? static_cast<TSkDock*>(side) : bottom);
        h.Pump();
        UseSkinType(c.type);
        ASSERT_EQ(GetDragHandleSize(panel), 14);
        const int W = panel->Width(), H = panel->Height();
        auto drawn = Paper(W, H);
        DrawDragHandleAndCloseButton(panel, drawn->Canvas(), vcl::TRect(0, 0, W, H), false, false);

        // The expected picture is put together from the theme's elements directly: first the
        // gripper in its band, then the close button.
        auto expected = Paper(W, H);
        TSkSkinOptions::PaintThemedElementBackground(expected->Canvas(), c.band(W, H),
                                                     El(c.vertical ? vcl::trGripperVert : vcl::trGripper));
        const vcl::TRect close = c.vertical ? vcl::TRect(W - 14, 2, W - 2, 14) : vcl::TRect(2, 2, 14, 14);
        TColor glyph = vcl::ColorToRGB(vcl::clBtnText);
        if (c.type == sknDelphiStyle) {
            TSkSkinOptions::PaintThemedElementBackground(expected->Canvas(), close, skncToolbarItem, sknsNormal);
            // Under a style the text colour comes from the style, not from the system, so the
            // expected glyph colour is looked up again.
            glyph = vcl::ColorToRGB(vcl::StyleServices()->GetSystemColor(vcl::clBtnText));
        } else {
            HTHEME theme = OpenThemeData(panel->Handle(), u"TOOLBAR");
            ASSERT_TRUE(theme);
            RECT rc = close;
            DrawThemeBackground(theme, expected->Canvas()->Handle(), 1, 1, &rc, nullptr);
            CloseThemeData(theme);
        }
        int differ = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The expected picture has no glyph, so the button's inner 8 x 8 pixels are left
                // out here and the glyph is checked by one pixel at the end.
                const bool inGlyph = x >= close.Left + 2 && x < close.Right - 2 && y >= close.Top + 2 && y < close.Bottom - 2;
                // Counts each differing pixel but reports just the first four, which keeps a
                // wholly wrong picture from flooding the output.
                if (!inGlyph && drawn->Canvas()->Pixels(x, y) != expected->Canvas()->Pixels(x, y) && ++differ < 5)
                    ADD_FAILURE() << "differs at " << x << "," << y;
            }
        EXPECT_EQ(differ, 0);
        // The glyph's middle, in the text colour.
        const int gx = (close.Left + close.Right - 6) / 2, gy = (close.Top + close.Bottom - 6) / 2;
        // For a button from 2 to 14 the sum gives 5, and three more is pixel 8, the middle.
        EXPECT_EQ(vcl::ColorToRGB(drawn->Canvas()->Pixels(gx + 3, gy + 3)), glyph);
    }
}

TEST_F(Themed, FloatingFrameTakesTheStylesBorderAndTheThemesSmallCloseButton) {
    panel->SetCaption(QStringLiteral("Panel"));
    // Docked first and then floated, so the floating frame is made the way it is when a panel
    // leaves its dock.
    panel->SetParent(side);
    h.Pump();
    panel->SetFloating(true);
    h.Pump();
    auto* frame = dynamic_cast<TSkFloatingWindowParent*>(panel->FloatParent());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->ScreenSnap());
    // The frame paints the bar's caption itself: its own text goes whenever it is shown or hidden.
    frame->SetVisible(false);
    EXPECT_TRUE(frame->Caption().isEmpty());
    frame->SetVisible(true);
    h.Pump();
    // The same frame is measured again for both types, as the border size and so the button's
    // place may differ between them.
    for (TSkSkinType type : {sknDelphiStyle, sknWindows}) {
        SCOPED_TRACE(type == sknWindows ? "Windows" : "style");
        UseSkinType(type);
        if (type == sknDelphiStyle) {
            // The style's small frame elements, or the system's sizing frame for a side it gives no size.
            HDC dc = GetDC(nullptr);
            vcl::TSize left{}, bottom{};
            vcl::StyleServices()->GetElementSize(dc, El(vcl::twSmallFrameLeftActive), vcl::esActual, left);
            vcl::StyleServices()->GetElementSize(dc, El(vcl::twSmallFrameBottomActive), vcl::esActual, bottom);
            ReleaseDC(nullptr, dc);
            EXPECT_EQ(panel->GetFloatingBorderSize(),
                      vcl::TPoint(left.cx > 0 ? left.cx : GetSystemMetrics(SM_CXFRAME),
                                  bottom.cy > 0 ? bottom.cy : GetSystemMetrics(SM_CYFRAME)));
        }
        RECT wr;
        GetWindowRect(frame->Handle(), &wr);
        const int W = wr.right - wr.left, H = wr.bottom - wr.top;
        auto drawn = Paper(W, H);
        // Paints the frame into a bitmap of the window's size, so nothing lying over the window on
        // the screen can get into the picture.
        frame->PaintNCArea(true, drawn->Canvas()->Handle(), nullptr,
                           bars::TBarFrameParts{bars::tbfpBorder, bars::tbfpCaption, bars::tbfpCloseButton});
        // The button: a square of the caption's height less 5, 2 pixels in from the caption's right and top.
        const vcl::TPoint border = panel->GetFloatingBorderSize();
        const int captionTop = border.Y, captionHeight = GetSystemMetrics(SM_CYSMCAPTION);
        // With a caption height of 20, S is 15; in a window 100 wide with a border of 4 the button
        // then spans 79 to 94.
        const int S = captionHeight - 5, right = W - border.X - 2;
        const vcl::TRect button(right - S, captionTop + 2, right, captionTop + 2 + S);
        auto expected = Paper(S, S);
        TSkSkinOptions::PaintThemedElementBackground(expected->Canvas(), vcl::TRect(0, 0, S, S),
                                                     El(vcl::twSmallCloseButtonNormal));
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x)
                ASSERT_EQ(drawn->Canvas()->Pixels(button.Left + x, button.Top + y), expected->Canvas()->Pixels(x, y))
                    << x << "," << y;
    }
}

TEST_F(Bars, FloatingFrameRedrawsOnActivationOnlyWhenTheBarStaysShown) {
    auto* tools = new TSkToolbar(form);
    tools->SetParent(dock);
    h.Pump();
    tools->SetFloating(true);
    h.Pump();
    const HWND frame = tools->FloatParent()->Handle();
    for (bool hides : {true, false}) {
        tools->SetHideWhenInactive(hides);
        h.Pump();
        // Empties the update region first, so whatever is in it afterwards comes from the
        // activation message.
        ValidateRect(frame, nullptr);
        SendMessageW(frame, WM_ACTIVATEAPP, TRUE, 0);
        // GetUpdateRect returns nonzero when something waits to be painted. A bar that hides when
        // inactive must leave the region empty.
        EXPECT_EQ(bool(GetUpdateRect(frame, nullptr, FALSE)), !hides) << hides;
        h.Pump();
    }
}

TEST_F(Themed, APopupSeparatorStartsAfterTheGutterOfThePopupsLargestImage) {
    UseSkinType(sknWindows);
    auto* images = new vcl::TImageList(form);
    images->SetWidth(32);
    images->SetHeight(32);
    vcl::TBitmap picture;
    picture.SetSize(32, 32);
    images->Add(&picture, nullptr);
    auto* menu = new TSkSubmenuItem(form);
    auto* open = new TSkItem(form);
    open->SetCaption(QStringLiteral("Open"));
    open->SetImages(images);
    open->SetImageIndex(0);
    menu->Add(open);
    auto* separator = new TSkSeparatorItem(form);
    menu->Add(separator);
    // The popup is created but not shown; its view already has the viewers, which is enough to
    // paint the separator into a bitmap.
    std::unique_ptr<bars::TBarPopupWindow> window(menu->GetPopupWindowClass().Create(nullptr, nullptr, menu, false));
    auto* popup = dynamic_cast<TSkPopupWindow*>(window.get());
    ASSERT_NE(popup, nullptr);
    // The 32-pixel image belongs to the item next to the separator, so the width has to come from
    // the popup as a whole.
    ASSERT_EQ(popup->MaximumImageSize().cx, 32);

    const int W = 200, H = 10;
    auto drawn = Paper(W, H);
    popup->View()->Find(separator)->Paint(drawn->Canvas(), vcl::TRect(0, 0, W, H), false, false, false);
    TSkMenuItemMarginsInfo m, small;
    GetCurrentSkin()->GetMenuItemMargins(drawn->Canvas(), 32, m);
    GetCurrentSkin()->GetMenuItemMargins(drawn->Canvas(), 0, small);
    // If both image sizes gave the same gutter, a separator that ignored the image would pass too.
    ASSERT_NE(m.GutterSize, small.GutterSize) << "the case tells nothing";
    auto expected = Paper(W, H);
    // With a gutter of 40 and an image-text space of 5 the line starts at 45; before Vista the
    // left caption margin is added.
    const int start = m.GutterSize + m.ImageTextSpace + (IsWindowsVistaOrLater() ? 0 : m.LeftCaptionMargin);
    DrawSeparator(expected->Canvas(), vcl::TRect(start, 0, W, H), true, false);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(drawn->Canvas()->Pixels(x, y), expected->Canvas()->Pixels(x, y)) << x << "," << y;
}

TEST_F(Themed, AToolbarItemShowsTheBitmapHintInTheStylesHintColour) {
    // A style whose hint text differs from its clInfoText (the shipped ones give both the same).
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Hint.vsf"));
    {
        // The inner scope closes the file, so its text is written out before the style manager
        // loads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("tunewright-style 1\nname Hint test\ndark no\nsystem clInfoText #102030\n"
                   "element teHint * * fill #FFFFE0 text #00A000\n");
    }
    auto* style = vcl::TStyleManager::LoadFromFile(path);
    ASSERT_NE(style, nullptr);
    vcl::TStyleManager::SetStyle(style);
    ASSERT_EQ(GetSkinManager()->GetSkinType(), sknDelphiStyle);
    // Only the green byte is set, so the value reads the same in TColor's byte order as in the
    // file's #00A000.
    const TColor text = 0x00A000;

    auto* tools = new TSkToolbar(form);
    auto* item = new TSkItem(form);
    item->SetCaption(QStringLiteral("Convert"));
    item->SetHint(QStringLiteral("Convert the checked files|Starts the conversion"));
    tools->Items()->Add(item);
    tools->SetParent(side);
    h.Pump();
    vcl::THintInfo info;
    // Filled in beforehand, so the check shows that the toolbar clears the text and does not
    // merely leave it empty.
    info.HintStr = QStringLiteral("left over");
    tools->Perform(vcl::CM_HINTSHOW, 0, &info);
    EXPECT_TRUE(info.HintStr.isEmpty()) << "no item selected, no hint";

    TBarItemViewer* viewer = tools->View()->Find(item);
    tools->View()->Select(viewer, true);
    tools->Perform(vcl::CM_HINTSHOW, 0, &info);
    // The hint is the part before the bar sign; the longer text after it must not show up here.
    EXPECT_EQ(info.HintStr, QStringLiteral("Convert the checked files"));
    EXPECT_EQ(info.CursorRect, viewer->BoundsRect());
    // The text is drawn into the shared hint bitmap, so the colours can be read there without a
    // hint window.
    ASSERT_EQ(info.HintData, StockHintBitmap());
    vcl::TCanvas* c = StockHintBitmap()->Canvas();
    int inText = 0, inInfoText = 0;
    for (int y = 0; y < StockHintBitmap()->Height(); ++y)
        for (int x = 0; x < StockHintBitmap()->Width(); ++x) {
            const TColor p = c->Pixels(x, y);
            inText += p == text;
            // TColor has blue in the high byte, so #102030 from the file is 0x302010 here.
            inInfoText += p == TColor(0x302010);
        }
    // Exact matches alone are counted, so blended edge pixels are left out; more than 20 must
    // remain in the full colour.
    EXPECT_GT(inText, 20) << "the text in the style's hint colour";
    EXPECT_EQ(inInfoText, 0);
}

// ---- control items ----

TEST_F(Bars, ControlsPutOnACompoundBarsToolbarGetOneItemOwnedByTheForm) {
    auto* compound = new TSkCompoundBar(form);
    compound->SetParent(form);
    h.Pump();
    TSkToolbar* inner = compound->Toolbar();
    auto* edit = new vcl::TEdit(form);
    // Giving the edit its parent is enough: the toolbar makes the item that wraps it, with no call
    // from here.
    edit->SetParent(inner);
    ASSERT_EQ(inner->Items()->Count(), 1);
    auto* item = dynamic_cast<bars::TBarControlItem*>(inner->Items()->GetItem(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Control(), edit);
    EXPECT_EQ(item->Owner(), form);

    // Already wrapped, also inside a group: nothing new.
    inner->AddControlItem(0, edit);
    auto* group = new bars::TBarGroupItem(form);
    inner->Items()->Add(group);
    auto* other = new vcl::TEdit(form);
    auto* grouped = new bars::TBarControlItem(form);
    // Wrapped by hand inside a group, so the toolbar has to look into groups to find that this
    // edit has an item already.
    grouped->SetControl(other);
    group->Add(grouped);
    inner->AddControlItem(0, other);
    // The two are the first edit's item and the group; the item inside the group is not counted at
    // this level.
    EXPECT_EQ(inner->Items()->Count(), 2);

    // An index past the end of a compound bar's items puts the new one first.
    auto* third = new vcl::TEdit(form);
    // With two items present, 99 lies past the end.
    inner->AddControlItem(99, third);
    ASSERT_EQ(inner->Items()->Count(), 3);
    EXPECT_EQ(static_cast<bars::TBarControlItem*>(inner->Items()->GetItem(0))->Control(), third);
}

} // namespace
} // namespace skins_test
