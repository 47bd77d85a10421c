// tests/toolbars/BarDockableWindowTest.cpp: the dockable window: re-parenting between dock and frame,
// its docked non-client area, its docked close button, and how a floating window follows its form.
#include "tests/toolbars/DockFixture.h"

#include "rtl/Filer.h"
#include "rtl/Streams.h"
#include "vcl/Messages.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

using namespace bars_test;

namespace {

// Maps client point (0, 0) to the screen. Subtracting the window rectangle's corner from the
// result gives the width of the non-client area on the left and at the top.
TPoint ClientOriginOf(HWND h) {
    POINT p{0, 0};
    ClientToScreen(h, &p);
    return TPoint(p.x, p.y);
}
// Reads the window's own style bit. IsWindowVisible would also ask the parents, so it could answer
// for something other than this window.
bool ShownBit(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != 0; }

// Records a window's docking events as short words, so that one comparison checks both which
// events came and their order. The handlers capture this object's address, so it must not be
// copied or moved once it is watching.
struct EventLog {
    std::vector<std::string> events;
    void Watch(TBarCustomDockableWindow* w) {
        // Floating is tested first, so the dock matters only for a window that is not floating:
        // with a dock the entry is "dock", with a null dock it is "form".
        w->OnDockChanging = [this](rtl::TObject*, bool floating, TBarDock* dock) {
            events.push_back(std::string("changing ") + (floating ? "float" : dock ? "dock" : "form"));
        };
        w->OnDockChangingHidden = [this](rtl::TObject*, bool, TBarDock*) { events.push_back("hidden"); };
        w->OnRecreating = [this](rtl::TObject*) { events.push_back("recreating"); };
        w->OnRecreated = [this](rtl::TObject*) { events.push_back("recreated"); };
        w->OnDockChanged = [this](rtl::TObject*) { events.push_back("changed"); };
    }
};

// Follows one bar from row 1 out to a floating frame and back. The window handle is taken at the
// start and compared after each change, because the recreating and recreated events fire even
// though the same window is kept.
TEST(DockableWindow, FloatsAndDocksAgainKeepingItsWindowAndItsRow) {
    DockForm f;
    TBarDock* dock = f.Dock(dpTop);
    TFixedBar* first = f.Bar(dock, 50, 20, 0);
    TFixedBar* bar = f.Bar(dock, 60, 20, 1);
    f.h.Pump();
    const HWND wnd = bar->Handle();
    ASSERT_EQ(bar->EffectiveDockRow(), 1);
    EventLog log;
    log.Watch(bar);

    // SetFloating does the whole change, so the log holds one full round of events. The two
    // "changing" events come before and inside the recreation, and "changed" comes last.
    bar->SetFloating(true);
    f.h.Pump();
    EXPECT_EQ(log.events, (std::vector<std::string>{"changing float", "recreating", "hidden", "recreated", "changed"}));
    EXPECT_TRUE(bar->Floating());
    EXPECT_FALSE(bar->Docked());
    EXPECT_EQ(bar->Handle(), wnd);
    ASSERT_NE(bar->FloatParent(), nullptr);
    // The bar becomes a child of the frame. The frame is the top-level window, so visibility is
    // asked of it.
    EXPECT_EQ(GetParent(wnd), bar->FloatParent()->Handle());
    EXPECT_TRUE(IsWindowVisible(bar->FloatParent()->Handle()));
    // The frame's client area is the bar's size.
    EXPECT_EQ(bar->FloatParent()->ClientWidth(), bar->Width());
    EXPECT_EQ(bar->FloatParent()->ClientHeight(), bar->Height());
    EXPECT_EQ(bar->Width(), 60);
    // It still belongs to its last dock, but is not shown there; the dock closed its row.
    EXPECT_EQ(bar->LastDock(), dock);
    EXPECT_NE(std::find(dock->DockList.begin(), dock->DockList.end(), bar), dock->DockList.end());
    EXPECT_EQ(dock->ToolbarCount(), 1);
    // One row is left: the bar's 20 pixels of content plus a 2 pixel border above and below make
    // 24.
    EXPECT_EQ(dock->Height(), 24);
    EXPECT_NE(std::find(ThreadFloatingWindows().begin(), ThreadFloatingWindows().end(), bar),
              ThreadFloatingWindows().end());

    // A double click on the frame's caption brings it back to its row.
    log.events.clear();
    // The frame's handle and rectangles are fetched while the bar still floats, since FloatParent
    // is null once it has docked again.
    const HWND frame = bar->FloatParent()->Handle();
    const TRect caption = bar->FloatParent()->CaptionRect(true, true);
    const TRect fr = WindowRectOf(frame);
    // CaptionRect is relative to the frame's own corner, so the frame's screen position is added.
    // The extra 5 and 3 pixels put the point inside the caption, which the hit test below confirms
    // before any input is queued.
    const TPoint at(fr.Left + caption.Left + 5, fr.Top + caption.Top + 3);
    ASSERT_EQ(SendMessageW(frame, WM_NCHITTEST, 0, MAKELPARAM(at.X, at.Y)), HT_TB2k_Caption);
    f.h.WhenIdle([&] { QueueButton(at, false); });  // the first press starts a move: let it go at once
    QueueButton(at, true);
    f.h.Pump();
    // The clock moves only a little, so the second press at the same point still counts as a
    // double click.
    TwAdvanceClock(50);
    QueueButton(at, true);
    QueueButton(at, false);
    f.h.Pump();
    EXPECT_TRUE(bar->Docked());
    EXPECT_EQ(bar->CurrentDock(), dock);
    EXPECT_EQ(bar->Handle(), wnd);
    EXPECT_EQ(bar->EffectiveDockRow(), 1);
    // Row 0 is 24 pixels high, so a bar in row 1 starts at 24.
    EXPECT_EQ(bar->Top(), 24);
    EXPECT_EQ(first->EffectiveDockRow(), 0);
    EXPECT_EQ(bar->FloatParent(), nullptr);  // the frame went with the float
    EXPECT_TRUE(ThreadFloatingWindows().empty());
    EXPECT_EQ(log.events, (std::vector<std::string>{"changing dock", "recreating", "hidden", "recreated", "changed"}));
}

// The docked non-client insets, by drag handle style, docked close button and DPI.
struct InsetCase {
    // One row of the table: the settings first, then the expected distance from the window's
    // corner to its client area.
    int dpi;
    TBarDragHandleStyle style;
    bool closeButton;
    bool allowDrag;
    int left, top;  // client origin in the window
};
// GoogleTest finds this overload through the parameter's namespace and prints its text when a case
// fails, so it has to stay beside InsetCase.
void PrintTo(const InsetCase& c, std::ostream* os) {
    *os << c.dpi << "dpi style " << c.style << (c.closeButton ? " close" : "") << (c.allowDrag ? "" : " fixed");
}
class DockedInsets : public ::testing::TestWithParam<InsetCase> {};

// The content size must stay 50 by 20 whatever surrounds it; only the outer size grows. For a
// single handle at 96 dpi the client starts at 8, 2 and the window is 50 + 8 + 2 = 60 wide.
TEST_P(DockedInsets, ClientAreaSitsInsideBorderAndHandle) {
    const InsetCase& c = GetParam();
    {
        // The inner block destroys the form and its windows before the DPI is put back below, so
        // none of them sees the change.
        DockForm f;
        TwSetLogPixels(c.dpi);  // after the harness, which starts at 96
        TBarDock* dock = f.Dock(dpTop, c.allowDrag);
        TFixedBar* bar = f.Bar(dock, 50, 20);
        bar->SetDragHandleStyle(c.style);
        bar->SetCloseButtonWhenDocked(c.closeButton);
        f.h.Pump();
        const TRect wr = WindowRectOf(bar->Handle());
        const TPoint co = ClientOriginOf(bar->Handle());
        EXPECT_EQ(co.X - wr.Left, c.left);
        EXPECT_EQ(co.Y - wr.Top, c.top);
        EXPECT_EQ(bar->ClientWidth(), 50);
        EXPECT_EQ(bar->ClientHeight(), 20);
        // The left inset already holds the left border plus the handle or button. The right border
        // is as wide as the top one, so c.top stands in for it.
        EXPECT_EQ(bar->Width(), 50 + c.left + c.top);
    }
    // The DPI outlives the form, so it is reset here for the tests that follow.
    TwSetLogPixels(96);
}

// Each left value is border plus handle or button. The close button takes the handle's place and
// is not added to it: at 144 dpi a single handle with a button gives 3 + 21, without the 9. A dock
// that forbids dragging shows neither, which leaves the bare 2. Sizes scale with the DPI, so 9
// pixels become 13.5 and round to 14.
INSTANTIATE_TEST_SUITE_P(Dock, DockedInsets,
                         ::testing::Values(InsetCase{96, dhSingle, false, true, 2 + 6, 2},
                                           InsetCase{96, dhDouble, false, true, 2 + 9, 2},
                                           InsetCase{96, dhNone, false, true, 2, 2},
                                           InsetCase{96, dhNone, true, true, 2 + 14, 2},
                                           InsetCase{96, dhSingle, true, false, 2, 2},
                                           InsetCase{144, dhSingle, false, true, 3 + 9, 3},
                                           InsetCase{144, dhDouble, false, true, 3 + 14, 3},
                                           InsetCase{144, dhSingle, true, true, 3 + 21, 3}));

TEST(DockableWindow, AFixedDockOffersNoHandleAndNothingMoves) {
    DockForm f;
    TBarDock* dock = f.Dock(dpTop, false);
    TFixedBar* bar = f.Bar(dock, 50, 20);
    f.h.Pump();
    const TRect before = bar->BoundsRect();
    const TRect wr = WindowRectOf(bar->Handle());
    // One pixel in from the corner lies inside the 2 pixel border, the only non-client area this
    // bar has.
    const TPoint edge(wr.Left + 1, wr.Top + 1);
    EXPECT_EQ(SendMessageW(bar->Handle(), WM_NCHITTEST, 0, MAKELPARAM(edge.X, edge.Y)), HT_TB2k_Border);
    EXPECT_FALSE(bar->IsMovable());
    // Neither a press on the border nor a double click starts anything.
    QueueButton(edge, true);
    // The release is 100 pixels away in both directions, so a drag that had started would have
    // moved the bar and changed the bounds compared below.
    QueueButton(TPoint(edge.X + 100, edge.Y + 100), false);
    f.h.Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    // Sending the double click message directly tests its handler without depending on click
    // timing.
    SendMessageW(bar->Handle(), WM_NCLBUTTONDBLCLK, HT_TB2k_Border, MAKELPARAM(edge.X, edge.Y));
    EXPECT_TRUE(bar->Docked());
    EXPECT_EQ(bar->BoundsRect(), before);
}

// Gives each test a docked bar with a close button, a count of OnClose calls, and one screen point
// on the button and one well clear of the bar.
struct CloseButton : ::testing::Test {
    DockForm f;
    TBarDock* dock = f.Dock(dpTop);
    TFixedBar* bar = f.Bar(dock, 50, 20);
    int closed = 0;
    TPoint inside, outside;
    void SetUp() override {
        bar->SetCloseButtonWhenDocked(true);
        bar->OnClose = [this](rtl::TObject*) { ++closed; };
        f.h.Pump();
        const TRect wr = WindowRectOf(bar->Handle());
        const TRect b = bar->DockedCloseButtonRect(false);
        // The button's rectangle is relative to the window, so the window's screen corner is added
        // to its centre. The assertion below proves that the presses in the tests really land on
        // the button.
        inside = TPoint(wr.Left + (b.Left + b.Right) / 2, wr.Top + (b.Top + b.Bottom) / 2);
        outside = TPoint(wr.Right + 40, wr.Bottom + 40);
        ASSERT_EQ(SendMessageW(bar->Handle(), WM_NCHITTEST, 0, MAKELPARAM(inside.X, inside.Y)), HT_TB2k_Close);
    }
    // Presses the button, then moves and releases at the given point. The two idle steps run in
    // the order they were added and must be in place before Pump, because the release has to
    // arrive while the press is being tracked.
    void PressAndReleaseAt(TPoint release) {
        f.h.WhenIdle([=] { QueueMove(release); });
        f.h.WhenIdle([=] { QueueButton(release, false); });
        TwAdvanceClock(2000);  // no double click with the press before
        QueueButton(inside, true);
        f.h.Pump();
    }
};

TEST_F(CloseButton, ReleasedOutsideDoesNotClose) {
    PressAndReleaseAt(outside);
    EXPECT_TRUE(bar->Visible());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

// The query reads the local flag by reference, so changing it between the two presses changes the
// answer. A refusal must leave the bar visible and fire no OnClose; consent hides the bar and
// fires it once.
TEST_F(CloseButton, ReleasedOverItClosesUnlessTheQueryRefuses) {
    bool allow = false;
    bar->OnCloseQuery = [&](rtl::TObject*, bool& CanClose) { CanClose = allow; };
    PressAndReleaseAt(inside);
    EXPECT_TRUE(bar->Visible());
    EXPECT_EQ(closed, 0);
    allow = true;
    PressAndReleaseAt(inside);
    EXPECT_FALSE(bar->Visible());
    EXPECT_EQ(closed, 1);
    // The bar was hidden by the close, and the dock does not count a hidden bar.
    EXPECT_EQ(dock->ToolbarCount(), 0);
}

// ---- floating ----

struct Floating : ::testing::Test {
    DockForm f;
    TBarDock* dock = f.Dock(dpTop);
    TFixedBar* bar = f.Bar(dock, 60, 20);
    HWND frame = nullptr;
    // Floats the bar at a known place in the given mode and keeps the frame's handle. The handle
    // can be fetched only after SetFloating, since a docked bar has no frame.
    void Float(TBarFloatingMode mode) {
        bar->SetFloatingMode(mode);
        bar->SetFloatingPosition(TPoint(600, 400));
        bar->SetFloating(true);
        f.h.Pump();
        frame = bar->FloatParent()->Handle();
        ASSERT_TRUE(IsWindowVisible(frame));
    }
};

TEST_F(Floating, FollowsItsFormWhenOnTopOfIt) {
    Float(fmOnTopOfParentForm);
    // Being owned by the form ties the frame to it: the frame disappears when the form is hidden
    // or minimised, and returns when it is shown or restored.
    EXPECT_EQ(GetWindow(frame, GW_OWNER), f.form->Handle());
    EXPECT_EQ(WindowRectOf(frame).TopLeft(), TPoint(600, 400));
    f.form->Hide();
    f.h.Pump();
    EXPECT_FALSE(ShownBit(frame));
    f.form->Show();
    f.h.Pump();
    EXPECT_TRUE(ShownBit(frame));
    ShowWindow(f.form->Handle(), SW_MINIMIZE);
    f.h.Pump();
    EXPECT_FALSE(ShownBit(frame));
    ShowWindow(f.form->Handle(), SW_RESTORE);
    f.h.Pump();
    EXPECT_TRUE(ShownBit(frame));
}

TEST_F(Floating, StaysWhenOnTopOfAllForms) {
    bar->SetHideWhenInactive(false);  // hiding the only form deactivates the application
    Float(fmOnTopOfAllForms);
    // In this mode the frame is topmost, and neither hiding nor minimising the form takes it off
    // the screen.
    EXPECT_TRUE(GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_TOPMOST);
    f.form->Hide();
    f.h.Pump();
    EXPECT_TRUE(ShownBit(frame));
    ShowWindow(f.form->Handle(), SW_MINIMIZE);
    f.h.Pump();
    EXPECT_TRUE(ShownBit(frame));
}

TEST_F(Floating, HidesWhileTheApplicationIsInactive) {
    Float(fmOnTopOfParentForm);
    // The application is made active first, so that the deactivation below is a real change the
    // bar has to react to.
    TwInputActivate(f.form->Handle());
    f.h.Pump();
    ASSERT_TRUE(ApplicationIsActive());
    TwInputDeactivateApp();
    f.h.Pump();
    EXPECT_FALSE(ShownBit(frame));
    TwInputActivate(f.form->Handle());
    f.h.Pump();
    EXPECT_TRUE(ShownBit(frame));
    // Without HideWhenInactive it stays.
    bar->SetHideWhenInactive(false);
    TwInputDeactivateApp();
    f.h.Pump();
    EXPECT_TRUE(ShownBit(frame));
}

TEST_F(Floating, AFrameOutlivesItsOwner) {
    Float(fmOnTopOfParentForm);
    // A second form owns the frame: the frame is handed to the application window when it goes.
    auto* other = f.h.Create<vcl::TForm>();
    other->Show();
    f.h.Pump();
    // On a top-level window this index sets the owner, not a parent. Windows destroys owned
    // windows along with their owner, so the frame survives only if it gets a new owner in time.
    SetWindowLongPtrW(frame, GWLP_HWNDPARENT, LONG_PTR(other->Handle()));
    ASSERT_EQ(GetWindow(frame, GW_OWNER), other->Handle());
    // Only the window is destroyed here; the form object remains.
    other->DestroyHandle();
    f.h.Pump();
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_EQ(GetWindow(frame, GW_OWNER), vcl::Application->Handle());
}

// ---- the frame ----

struct HitCase {
    // Also used as the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    int x, y;  // negative: from the right or bottom edge (-1 is the last pixel)
    LRESULT hit;
    // The defaults describe an ordinary frame, so a case spells these out only when it differs.
    bool showCaption = true, resizable = true, eightCorner = true;
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }
class FrameHitTest : public ::testing::TestWithParam<HitCase> {};

// Builds a floating frame with the case's options and asks it about a single point.
TEST_P(FrameHitTest, AnswersTheFramesParts) {
    const HitCase& c = GetParam();
    DockForm f;
    TBarDock* dock = f.Dock(dpTop);
    TFixedBar* bar = f.Bar(dock, 100, 60);
    bar->SetShowCaption(c.showCaption);
    bar->SetResizable(c.resizable);
    // An empty style set turns the separate corners off: the top left pixel then answers HTTOP,
    // and a point 10 pixels down the left edge answers HTLEFT instead of a corner.
    if (!c.eightCorner) bar->SetDockableWindowStyles({});
    bar->SetFloatingPosition(TPoint(500, 300));
    bar->SetFloating(true);
    f.h.Pump();
    const HWND frame = bar->FloatParent()->Handle();
    const TRect wr = WindowRectOf(frame);
    // The right edge of a window rectangle lies one past its last pixel, so -1 gives that last
    // pixel and -26 the innermost pixel of a right corner.
    const int x = c.x >= 0 ? wr.Left + c.x : wr.Right + c.x;
    const int y = c.y >= 0 ? wr.Top + c.y : wr.Bottom + c.y;
    EXPECT_EQ(SendMessageW(frame, WM_NCHITTEST, 0, MAKELPARAM(x, y)), c.hit);
}

// Border 4 (SM_CXFRAME), small caption 23: corners reach 23 + 4 - 1 = 26 pixels along each edge.
INSTANTIATE_TEST_SUITE_P(
    Frame, FrameHitTest,
    ::testing::Values(HitCase{"topLeft", 0, 0, HTTOPLEFT}, HitCase{"topLeftAlongTop", 25, 0, HTTOPLEFT},
                      HitCase{"top", 26, 0, HTTOP}, HitCase{"topRight", -1, 0, HTTOPRIGHT},
                      HitCase{"topRightAlongTop", -26, 1, HTTOPRIGHT}, HitCase{"leftTopCorner", 1, 25, HTTOPLEFT},
                      HitCase{"left", 1, 30, HTLEFT}, HitCase{"bottomLeft", 0, -1, HTBOTTOMLEFT},
                      HitCase{"bottom", 40, -1, HTBOTTOM}, HitCase{"topBand", 40, 3, HTTOP},
                      HitCase{"leftBand", 3, 40, HTLEFT}, HitCase{"bottomRight", -1, -1, HTBOTTOMRIGHT},
                      HitCase{"rightBottomCorner", -1, -26, HTBOTTOMRIGHT}, HitCase{"right", -1, 40, HTRIGHT},
                      HitCase{"caption", 20, 8, HT_TB2k_Caption}, HitCase{"closeButton", -8, 8, HT_TB2k_Close},
                      HitCase{"client", 40, 40, HTCLIENT},
                      HitCase{"fourSidesOnly", 0, 0, HTTOP, true, true, false},
                      HitCase{"fourSidesLeft", 1, 10, HTLEFT, true, true, false},
                      HitCase{"nothingWithoutCaptionAndSizing", 0, 0, HTNOWHERE, false, false},
                      HitCase{"noCaptionBand", 40, 8, HTCLIENT, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Floating, BottomAndRightBandsAreOnePixelWider) {
    bar->SetDockableWindowStyles({});  // four sides: the bar is too short for corners and sides apart
    Float(fmOnTopOfParentForm);
    TBarFloatingWindowParent* fp = bar->FloatParent();
    const int w = fp->Width(), h = fp->Height();
    // The window's own answer (HTCLIENT) comes first, so only the frame's table shows the extra pixel.
    EXPECT_EQ(fp->HitTest(TPoint(40, h - 5)), HTBOTTOM);
    // With a border of 4, the last four columns run from w - 4 to w - 1, so w - 5 is the extra
    // one. On the left there is no extra: x = 4 is already past the border.
    EXPECT_EQ(fp->HitTest(TPoint(w - 5, 30)), HTRIGHT);
    EXPECT_EQ(fp->HitTest(TPoint(4, 30)), HTNOWHERE);
    // 4 + 23 = 27 is the first row below the border and the caption, so the table names no part
    // there.
    EXPECT_EQ(fp->HitTest(TPoint(40, 4 + 23)), HTNOWHERE);
}

TEST_F(Floating, FrameForwardsCloseAndEscapeToTheForm) {
    Float(fmOnTopOfParentForm);
    int formClosed = 0;
    // Counts the request and answers caNone, so the form stays open and the rest of the test can
    // go on using it.
    f.form->OnClose = [&](rtl::TObject*, vcl::TCloseAction& Action) {
        ++formClosed;
        Action = vcl::caNone;
    };
    SendMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(formClosed, 1);
    EXPECT_TRUE(bar->Visible());
    EXPECT_TRUE(IsWindowVisible(frame));

    // Gives the form a control that can take the focus, so that Escape has somewhere to send it.
    auto* edit = new vcl::TEdit(f.form);
    edit->SetParent(f.form);
    edit->SetBounds(10, 100, 100, 20);
    f.h.Pump();
    TwInputActivate(f.form->Handle());
    f.h.Pump();
    SetFocus(bar->Handle());
    ASSERT_EQ(GetFocus(), bar->Handle());
    // A result of 1 means the key was handled. The focus must then have left the bar while the
    // form stays active.
    EXPECT_EQ(bar->FloatParent()->Perform(vcl::CM_DIALOGKEY, WPARAM(VK_ESCAPE), LPARAM(0)), 1);
    EXPECT_NE(GetFocus(), bar->Handle());
    EXPECT_TRUE(f.form->Active());
}

TEST_F(Floating, AClickOnTheFrameLeavesTheFormActive) {
    Float(fmOnTopOfParentForm);
    TwInputActivate(f.form->Handle());
    f.h.Pump();
    ASSERT_EQ(GetActiveWindow(), f.form->Handle());
    const HWND bw = bar->Handle();
    const TPoint p = ClientOriginOf(bw);
    // The low word of the last argument is the hit code and the high word the mouse message.
    // MA_NOACTIVATE lets the click through without activating the frame.
    EXPECT_EQ(SendMessageW(bw, WM_MOUSEACTIVATE, WPARAM(frame), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_NOACTIVATE);
    // A press on the bar starts a move, which ends at once where it began.
    f.h.WhenIdle([=] { QueueButton(TPoint(p.X + 30, p.Y + 5), false); });
    QueueButton(TPoint(p.X + 30, p.Y + 5), true);
    f.h.Pump();
    EXPECT_EQ(GetActiveWindow(), f.form->Handle());
    EXPECT_FALSE(bar->InactiveCaption());
}

} // namespace

namespace {

// With UseLastDock off, floating makes the bar forget its dock and leave the dock's list, unlike
// the first test, where it keeps its place there. ToggleFloating then depends on the default dock
// alone.
TEST(DockableWindow, WithoutALastDockADoubleClickGoesToTheFrontOfTheDefaultDock) {
    DockForm f;
    TBarDock* top = f.Dock(dpTop);
    TBarDock* bottom = f.Dock(dpBottom);
    TFixedBar* resident = f.Bar(bottom, 50, 20, 0, 0);
    TFixedBar* bar = f.Bar(top, 50, 20);
    bar->SetUseLastDock(false);
    bar->SetFloating(true);
    f.h.Pump();
    EXPECT_EQ(bar->LastDock(), nullptr);
    EXPECT_EQ(std::find(top->DockList.begin(), top->DockList.end(), bar), top->DockList.end());
    bar->ToggleFloating();  // no dock to go to
    EXPECT_TRUE(bar->Floating());
    bar->SetDefaultDock(bottom);
    bar->ToggleFloating();
    EXPECT_EQ(bar->CurrentDock(), bottom);
    EXPECT_EQ(bar->EffectiveDockRow(), 0);
    // Both bars ask for the bottom dock. The returning one is put at position 0 in row 0, and the
    // resident is pushed to its right.
    EXPECT_EQ(bar->Left(), 0);  // before the bar that was there
    EXPECT_GT(resident->Left(), 0);
}

TEST(DockableWindow, AFrameOffTheScreenIsBroughtBack) {
    DockForm f;
    TBarDock* top = f.Dock(dpTop);
    TFixedBar* bar = f.Bar(top, 50, 20);
    bar->SetFloatingPosition(TPoint(5000, 3000));
    bar->SetFloating(true);
    f.h.Pump();
    TBarFloatingWindowParent* frame = bar->FloatParent();
    EXPECT_EQ(frame->Left(), 5000);  // where it was asked to go
    bar->MoveOnScreen(true);         // wholly off the screen: back onto it, at the bottom right
    // The frame ends flush with the right edge of the screen; for the bottom only the limit is
    // checked.
    EXPECT_EQ(frame->Left() + frame->Width(), testing_support::HeadlessApp::ScreenWidth);
    EXPECT_LE(frame->Top() + frame->Height(), testing_support::HeadlessApp::ScreenHeight);
    const TRect kept = frame->BoundsRect();
    // Twenty pixels left of the place chosen by the first call, so a second call that moved the
    // frame to the edge again would show in Left.
    bar->SetFloatingPosition(TPoint(kept.Left - 20, kept.Top));
    bar->MoveOnScreen(true);  // partly on the screen: left alone
    EXPECT_EQ(frame->Left(), kept.Left - 20);
}

// ---- streaming ----

bool Contains(rtl::TMemoryStream& s, const char* text) {
    const char* data = static_cast<const char*>(s.Memory());
    return std::string(data, data + s.Size()).find(text) != std::string::npos;
}

TEST(DockableStreaming, SavedAtRunTimeIsWrittenOnlyOutsideDesignTimeAndReadBack) {
    DockForm f;
    TBarDock* dock = f.Dock(dpTop);
    TFixedBar* bar = f.Bar(dock, 50, 20);
    TFixedBar* other = f.Bar(dock, 50, 20);
    rtl::TMemoryStream run;
    rtl::TWriter(&run).WriteProperties(bar);
    EXPECT_TRUE(Contains(run, "SavedAtRunTime"));
    // Writing left the position at the end, so the stream is rewound before the other bar reads
    // it.
    run.SetPosition(0);
    EXPECT_NO_THROW(rtl::TReader(&run).ReadProperties(other));  // a property the window knows

    bar->SetDesigning(true, false);
    rtl::TMemoryStream design;
    rtl::TWriter(&design).WriteProperties(bar);
    EXPECT_FALSE(Contains(design, "SavedAtRunTime"));
    // Design mode is switched off again before the form and its bar are torn down.
    bar->SetDesigning(false, false);
}

TEST(DockablePalette, AnotherWindowsPaletteRedrawsTheBarItsOwnDoesNot) {
    DockForm f;
    TBarDock* dock = f.Dock(dpTop);
    TFixedBar* bar = f.Bar(dock, 50, 20);
    f.h.Pump();
    const HWND h = bar->Handle();
    // Clears any waiting repaint, so the update region below shows only what the message caused.
    ValidateRect(h, nullptr);
    // The first parameter names the window that changed the palette. A bar that answered its own
    // change with a redraw could set off the next one.
    SendMessageW(h, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(h), 0);  // by the bar itself
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    SendMessageW(h, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(dock->Handle()), 0);
    EXPECT_TRUE(GetUpdateRect(h, nullptr, FALSE));
}

} // namespace

namespace {

// A dock whose background is in use and drawn in one colour.
class TBackgroundDock : public TBarDock {
public:
    using TBarDock::TBarDock;
    bool BackgroundInUse() override { return true; }
    void DrawBackground(HDC DC, const TRect& DrawRect) override {
        const RECT r = DrawRect;
        // The pixel checks in the test below compare against this same value, so the two must
        // change together.
        HBRUSH b = CreateSolidBrush(0x00C000);
        FillRect(DC, &r, b);
        DeleteObject(b);
    }
};

} // namespace

// Checks both answers to WM_MOVE on such a dock. With only part of the window waiting, all of it
// is painted at once; with all of it waiting, painting is left to the normal paint message.
TEST(DockableMove, OnABackgroundTheWindowRepaintsInPlaceUnlessAllOfItWaits) {
    DockForm f;
    auto* dock = new TBackgroundDock(f.form);
    dock->SetParent(f.form);
    TFixedBar* bar = f.Bar(dock, 50, 20);
    f.h.Pump();
    const HWND h = bar->Handle();
    // Paints the bar black directly, without touching its update region. Pixels still black
    // afterwards would show that nothing repainted them.
    auto scribble = [&] {
        HDC dc = GetDC(h);
        const RECT r{0, 0, 50, 20};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(h, dc);
    };
    scribble();
    const RECT part{0, 0, 10, 10};
    InvalidateRect(h, &part, FALSE);
    // Sent without really moving the window, so only the handler's own repaint can remove the
    // black.
    SendMessageW(h, WM_MOVE, 0, 0);
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE)) << "painted at once, nothing left waiting";
    // The first point lies inside the invalidated 10 by 10 corner and the second outside it, which
    // proves that the whole window was painted.
    for (const POINT p : {POINT{2, 2}, POINT{40, 15}}) EXPECT_EQ(f.h.App().Pixel(h, p.x, p.y), 0x00C000u);

    scribble();
    InvalidateRect(h, nullptr, FALSE);
    SendMessageW(h, WM_MOVE, 0, 0);
    RECT pending{};
    ASSERT_TRUE(GetUpdateRect(h, &pending, FALSE));
    // The whole 50 by 20 client area is still waiting, so the message neither painted it nor
    // reduced it. Pump then delivers the ordinary paint.
    EXPECT_EQ(TRect(pending), TRect(0, 0, 50, 20));
    f.h.Pump();
    EXPECT_EQ(f.h.App().Pixel(h, 40, 15), 0x00C000u);
}
