// tests/skins/SkTitleBarTest.cpp: the title bar's subclassing of its form's window procedure, with and
// without a later subclass in the chain, the sizing hit table of its frame, and the bar on a form: its
// buttons, maximizing within the work area, the keyboard and window-menu requests, and its clicks.
#include "skins/SkTitleBar.h"

#include "toolbars/BarCommon.h"

#include "tests/skins/SkItemFixture.h"
#include "tests/support/windows/FormHarness.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace skins_test {
namespace {

using skins::TSkWindowSubclass;

// A private message that each link of the window procedure chain logs as it passes, so the log
// shows who heard it and in what order.
constexpr UINT WM_PROBE = WM_USER + 77;

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// The end of the chain: "form" in the log means that the message got through every subclass to the
// form's own dispatching.
class TProbeForm : public vcl::TForm {
public:
    using vcl::TForm::TForm;

protected:
    void Dispatch(vcl::TMessage& Message) override {
        if (Message.Msg == WM_PROBE) Log().push_back("form");
        vcl::TForm::Dispatch(Message);
    }
};

// Stands for the title bar: a heap object whose handler reads its own state.
struct TBarStandIn {
    // Declared before the subclass and so destroyed after it: the hook is gone before the string
    // its handler reads.
    std::string name = "bar";
    TSkWindowSubclass subclass;
    void Hook(HWND Wnd) {
        subclass.Install(Wnd, [this](HWND, UINT Msg, WPARAM, LPARAM, LRESULT&) {
            if (Msg == WM_PROBE) Log().push_back(name);
            return false;
        });
    }
};

// Another subclass in the plain Windows manner, which puts back what it saved.
WNDPROC gSecondSaved = nullptr;
// Needs gSecondSaved to hold the procedure that was in place before it. Calling that one keeps the
// older subclasses and the form in the chain.
LRESULT CALLBACK SecondProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_PROBE) Log().push_back("second");
    return CallWindowProcW(gSecondSaved, Wnd, Msg, WParam, LParam);
}

// Tests of the subclass object alone, on a form without a title bar. The form's procedure is noted
// in own before anything is hooked, as the value a clean removal must bring back.
struct Subclassing : ::testing::Test {
    testing_support::FormHarness h;
    TProbeForm* form = nullptr;
    HWND wnd = nullptr;
    LONG_PTR own = 0;
    void SetUp() override {
        Log().clear();
        form = h.Create<TProbeForm>();
        wnd = form->Handle();
        own = GetWindowLongPtrW(wnd, GWLP_WNDPROC);
    }
    // SendMessageW returns after the whole chain has run, so the log is complete when it is
    // copied.
    std::vector<std::string> Probe() {
        Log().clear();
        SendMessageW(wnd, WM_PROBE, 0, 0);
        return Log();
    }
    using Seq = std::vector<std::string>;
};

TEST_F(Subclassing, BarAloneRestoresTheFormsProcedure) {
    auto bar = std::make_unique<TBarStandIn>();
    bar->Hook(wnd);
    // The newest subclass hears a message first, the form last.
    EXPECT_EQ(Probe(), (Seq{"bar", "form"}));
    bar.reset();
    EXPECT_EQ(GetWindowLongPtrW(wnd, GWLP_WNDPROC), own);
    EXPECT_EQ(Probe(), Seq{"form"});
}

TEST_F(Subclassing, FreedBarLeavesAForwarderSoALaterSubclassKeepsWorkingAndTheBarHearsNothing) {
    auto bar = std::make_unique<TBarStandIn>();
    bar->Hook(wnd);
    // The saved procedure is the one the bar installed, so it must stay callable after the bar is
    // freed.
    gSecondSaved = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(wnd, GWLP_WNDPROC, LONG_PTR(&SecondProc)));
    EXPECT_EQ(Probe(), (Seq{"second", "bar", "form"}));

    bar.reset();   // the second subclass is not cut out
    // Restoring the form's procedure here would silently drop the second subclass, which sits on
    // top.
    EXPECT_EQ(GetWindowLongPtrW(wnd, GWLP_WNDPROC), LONG_PTR(&SecondProc));
    EXPECT_EQ(Probe(), (Seq{"second", "form"}));

    // The second one puts back what it saved: the forwarder, which reaches the form.
    SetWindowLongPtrW(wnd, GWLP_WNDPROC, LONG_PTR(gSecondSaved));
    EXPECT_EQ(Probe(), Seq{"form"});

    // A new bar takes the forwarder over and leaves the form's own procedure when it goes.
    auto again = std::make_unique<TBarStandIn>();
    // A different name tells the new bar's entries from any the freed one might still make.
    again->name = "again";
    again->Hook(wnd);
    EXPECT_EQ(Probe(), (Seq{"again", "form"}));
    again.reset();
    EXPECT_EQ(GetWindowLongPtrW(wnd, GWLP_WNDPROC), own);
}

TEST(TitleBarSizing, HitTableOfAFourPixelFrame) {
    struct Case {
        // An edge of 0 stands for no sizing there, and goes with the default cursor.
        int x, y, edge;
        vcl::TCursor cursor;
    };
    const int W = 300, H = 200;
    // Corners reach further along the side than the frame is thick. On the left side, x = 3, the
    // point y = 3 is the top-left corner, y = 10 hits nothing and y = 11 is the left edge. At x =
    // 5 the point is past the four pixels of frame, so it hits nothing even halfway down.
    for (const Case& c : {Case{3, 3, WMSZ_TOPLEFT, vcl::crSizeNWSE}, Case{3, 10, 0, vcl::crDefault},
                          Case{3, 11, WMSZ_LEFT, vcl::crSizeWE}, Case{W - 3, 3, WMSZ_TOPRIGHT, vcl::crSizeNESW},
                          Case{3, H - 3, WMSZ_BOTTOMLEFT, vcl::crSizeNESW},
                          Case{W - 3, H - 3, WMSZ_BOTTOMRIGHT, vcl::crSizeNWSE}, Case{150, 2, WMSZ_TOP, vcl::crSizeNS},
                          Case{150, H - 2, WMSZ_BOTTOM, vcl::crSizeNS}, Case{W - 2, 100, WMSZ_RIGHT, vcl::crSizeWE},
                          Case{150, 100, 0, vcl::crDefault}, Case{5, 100, 0, vcl::crDefault}}) {
        const skins::TSkSizingHit hit = skins::GetSizingHitInfo(c.x, c.y, W, H, vcl::TPoint(4, 4));
        EXPECT_EQ(hit.Edge, c.edge) << c.x << ',' << c.y;
        EXPECT_EQ(hit.Cursor, c.cursor) << c.x << ',' << c.y;
    }
}

// A title bar whose system menu only records where it would open.
class TProbeTitleBar : public skins::TSkTitleBar {
public:
    using skins::TSkTitleBar::TSkTitleBar;
    using skins::TSkTitleBar::Loaded;
    // One entry for each request, so its size counts how often the menu was asked for.
    std::vector<vcl::TPoint> menus;
    void PopupSystemMenu(const vcl::TPoint& P) override { menus.push_back(P); }
};

// What FakeTaskbar reports. It is called through a plain function pointer and cannot reach the
// fixture, hence globals; they keep their values from test to test, so a test that depends on them
// sets both first.
UINT gTaskbarEdge = ABE_BOTTOM, gTaskbarState = 0;
// Stands in for the real taskbar query, so the expected sizes don't depend on how the machine's
// taskbar is set up. True reports that a taskbar was found.
bool FakeTaskbar(UINT& Edge, vcl::TRect& Rect, UINT& State) {
    Edge = gTaskbarEdge;
    Rect = vcl::TRect();
    State = gTaskbarState;
    return true;
}

// What passed the bar on to the form's own procedure (a plain subclass under the bar's); swallowed.
std::vector<std::pair<UINT, WPARAM>> gReached;
WNDPROC gBehindSaved = nullptr;
// Sits between the bar's hook and the form, so a recorded message is one the bar let through or
// sent itself. Returning 0 keeps system commands from default handling, where SC_SIZE would start
// a modal loop. The rest goes on to the form.
LRESULT CALLBACK BehindProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_SYSCOMMAND || Msg == 0x313) {
        gReached.emplace_back(Msg, WParam);
        return 0;
    }
    return CallWindowProcW(gBehindSaved, Wnd, Msg, WParam, LParam);
}

// A title bar on a borderless shown form, with the recorder hooked below it. The order in SetUp
// matters: the recorder has to be in place before the bar hooks the form, or it would hear
// messages ahead of the bar.
struct TitleBar : ::testing::Test {
    testing_support::FormHarness h;
    TProbeForm* form = nullptr;
    TProbeTitleBar* bar = nullptr;
    std::vector<std::pair<UINT, WPARAM>>& reached = gReached;

    void SetUp() override {
        form = h.Create<TProbeForm>();
        form->SetBounds(60, 60, 400, 260);
        form->SetBorderStyle(vcl::bsNone);   // as the bar leaves it: no new window under the recorder
        form->Show();
        h.Pump();
        // The list is global and may still hold entries of an earlier test.
        gReached.clear();
        gBehindSaved =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(form->Handle(), GWLP_WNDPROC, LONG_PTR(&BehindProc)));
        bar = new TProbeTitleBar(form);
        bar->SetParent(form);
        // Called by hand because the bar is built in code, and Loaded is otherwise the streaming
        // system's call.
        bar->Loaded();
        h.Pump();
        skins::TaskbarInfoProbe = &FakeTaskbar;
    }
    // The probe is a global too, so the real query is put back for the tests that follow.
    void TearDown() override { skins::TaskbarInfoProbe = &skins::GetTaskbarInfo; }
    // A point on the caption spacer, in the inner toolbar.
    POINT CaptionSpot() {
        // Looked up on each call, since maximizing the form moves and widens the spacer. The
        // spacer has to be visible to have a place.
        const vcl::TRect r = bar->Toolbar()->View()->Find(bar->Options()->RightAlignSpacer())->BoundsRect();
        return POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // Sent straight to the toolbar's window in its own client coordinates: a double-click message
    // and its release, without a first single click.
    void DoubleClickCaption() {
        const POINT p = CaptionSpot();
        SendMessageW(bar->Toolbar()->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageW(bar->Toolbar()->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
};

TEST_F(TitleBar, ButtonsInOrderWithBuiltInGlyphsAndNegativeIndexesStoredAsNone) {
    skins::TSkTitleBarButtonOptions* o = bar->Options();
    std::vector<bars::TBarCustomItem*> order;
    for (int i = 0; i < bar->Items()->Count(); ++i) order.push_back(bar->Items()->GetItem(i));
    EXPECT_EQ(order, (std::vector<bars::TBarCustomItem*>{o->SystemButton(), o->RightAlignSpacer(), o->EditableItems(),
                                                         o->MinimizeButton(), o->MaximizeButton(), o->CloseButton()}));
    EXPECT_EQ(bar->GetRootItems(), o->EditableItems());

    // A negative index is stored as -1 and selects the built-in glyphs, where close is 0, maximize
    // 1 and minimize 2. An index from 0 up is taken as it is and the button's own image list is
    // cleared.
    o->SetCloseImageIndex(-5);
    EXPECT_EQ(o->CloseImageIndex(), -1);
    EXPECT_EQ(o->CloseButton()->Images(), skins::TitleButtonImages());
    EXPECT_EQ(o->CloseButton()->ImageIndex(), 0);
    o->SetCloseImageIndex(7);   // the bar's own images
    EXPECT_EQ(o->CloseButton()->Images(), nullptr);
    EXPECT_EQ(o->CloseButton()->ImageIndex(), 7);
    EXPECT_EQ(o->MaximizeButton()->ImageIndex(), 1);
    EXPECT_EQ(o->MinimizeButton()->ImageIndex(), 2);

    o->SetClose(false);
    o->SetMinimize(false);
    o->SetMaximize(false);
    o->SetCaption(false);
    o->SetSystemMenu(false);
    // With all five parts off the spacer goes too. Turning close on alone brings it back, although
    // the caption stays off.
    EXPECT_FALSE(o->RightAlignSpacer()->Visible());
    o->SetClose(true);
    EXPECT_TRUE(o->RightAlignSpacer()->Visible());
    EXPECT_TRUE(o->CloseButton()->Visible());
    EXPECT_FALSE(o->MaximizeButton()->Visible());
}

TEST_F(TitleBar, ActiveBarTakesOverTheFrameAndGivesItBack) {
    EXPECT_EQ(form->BorderStyle(), vcl::bsNone);
    // The style bit stays on the window although the form has no border.
    EXPECT_TRUE(GetWindowLongW(form->Handle(), GWL_STYLE) & WS_SYSMENU);
    EXPECT_TRUE(bar->Dock()->Visible());
    const vcl::TPoint f = bar->GetFrameSize();
    // The frame is taken off on all four sides: a frame of 4 by 4 on a bar of 400 by 30 leaves 4,
    // 4, 396, 26. An inactive bar has no frame to take off.
    EXPECT_EQ(bar->GetClientAreaRect(), vcl::TRect(f.X, f.Y, bar->Width() - f.X, bar->Height() - f.Y));
    bar->SetActive(false);
    // The fixture had set bsNone before the bar came, so the sizeable border is what the bar gives
    // on leaving.
    EXPECT_EQ(form->BorderStyle(), vcl::bsSizeable);
    EXPECT_FALSE(bar->Dock()->Visible());
    EXPECT_EQ(bar->GetClientAreaRect(), bar->ClientRect());
}

TEST_F(TitleBar, MaximizedSizeIsTheWorkAreaLessTwoPixelsTowardAnAutoHiddenTaskbar) {
    const vcl::TRect work = bars::MonitorRectForWindow(form->Handle(), true);
    const int W = work.Right - work.Left, H = work.Bottom - work.Top;
    struct Case {
        UINT edge, state;
        int w, h;
    };
    // A taskbar that isn't auto-hidden costs nothing. An auto-hidden one takes two pixels off the
    // height at the top or bottom, and off the width at the left or right. The last case sets a
    // second bit beside ABS_AUTOHIDE, 1 | 2 = 3, so the state must be tested as a bit and not
    // compared as a whole.
    for (const Case& c : {Case{ABE_BOTTOM, 0, W, H}, Case{ABE_BOTTOM, ABS_AUTOHIDE, W, H - 2},
                          Case{ABE_TOP, ABS_AUTOHIDE, W, H - 2}, Case{ABE_LEFT, ABS_AUTOHIDE, W - 2, H},
                          Case{ABE_RIGHT, ABS_AUTOHIDE | 2, W - 2, H}}) {
        gTaskbarEdge = c.edge;
        gTaskbarState = c.state;
        // Zeroed, so the sizes checked below have to be filled in by the message.
        MINMAXINFO info{};
        SendMessageW(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(info.ptMaxSize.x, c.w) << c.edge << ' ' << c.state;
        EXPECT_EQ(info.ptMaxSize.y, c.h) << c.edge << ' ' << c.state;
    }
    EXPECT_EQ(form->Constraints()->MaxWidth(), 0);   // not maximized: no cap
    bar->SetFullScreenMaximize(true);
    MINMAXINFO info{};
    info.ptMaxSize = POINT{12345, 12345};
    SendMessageW(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_NE(info.ptMaxSize.y, H - 2);
}

TEST_F(TitleBar, AltAloneIsSwallowedWithoutAMenuBarSpaceAndWindowMenuRequestsOpenTheSystemMenu) {
    // The last parameter of SC_KEYMENU is the key pressed with Alt: 0 for Alt alone, VK_SPACE for
    // Alt and Space. Alt alone opens no menu, as the count of 1 after the next request shows.
    SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 0);
    EXPECT_TRUE(reached.empty());
    SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(bar->menus.size(), 1u);
    SendMessageW(form->Handle(), 0x313, 0, 0);
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(bar->menus.size(), 2u);

    // With a menu bar on the form, Alt goes on to it.
    auto* menuBar = new skins::TSkToolbar(form);
    menuBar->SetMenuBar(true);
    SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 0);
    EXPECT_EQ(reached.size(), 1u);
    // Removed so that the last part again runs without a menu bar, and the system menu option
    // alone decides.
    delete menuBar;

    // Without the system menu nothing is taken.
    reached.clear();
    bar->Options()->SetSystemMenu(false);
    SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 0);
    EXPECT_EQ(reached.size(), 1u);
}

TEST_F(TitleBar, DoubleClickOnTheCaptionMaximizesOnlyWithMaximizeOnAndNotFixedSize) {
    // Each of the first two double clicks has one condition against it, Maximize off and then the
    // fixed size, so either is shown to be enough. The third has neither.
    bar->Options()->SetMaximize(false);
    DoubleClickCaption();
    EXPECT_FALSE(IsZoomed(form->Handle()));
    bar->Options()->SetMaximize(true);
    bar->SetFixedSize(true);
    DoubleClickCaption();
    EXPECT_FALSE(IsZoomed(form->Handle()));
    bar->SetFixedSize(false);
    DoubleClickCaption();
    EXPECT_TRUE(IsZoomed(form->Handle()));
    EXPECT_EQ(bar->Options()->MaximizeButton()->ImageIndex(), 3);   // now it restores
}

TEST_F(TitleBar, FramePressSizesTheFormUnlessFixedSize) {
    const vcl::TPoint f = bar->GetFrameSize();
    // The press is at x = 1, which is on the frame only if the frame is wider than that.
    ASSERT_GT(f.X, 1);
    const POINT corner{1, bar->Height() - 2};   // bottom-left, under the toolbar
    SendMessageW(bar->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(corner.x, corner.y));
    SendMessageW(bar->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(corner.x, corner.y));
    // The bar turns the press into a system command for the form: 0xF000 + 7 = 0xF007 for the
    // bottom-left corner. The release adds nothing.
    EXPECT_EQ(reached, (std::vector<std::pair<UINT, WPARAM>>{{WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMLEFT}}));
    reached.clear();
    bar->SetFixedSize(true);
    SendMessageW(bar->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(corner.x, corner.y));
    SendMessageW(bar->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(corner.x, corner.y));
    EXPECT_TRUE(reached.empty());
}

TEST_F(TitleBar, TheInnerToolbarHasNoBorderOnAMaximizedFormAndTwoPixelsOtherwise) {
    skins::TSkToolbar* toolbar = bar->Toolbar();
    // Where the toolbar's client area starts and ends within its window, in window pixels.
    const auto Inset = [&] {
        RECT window{}, client{};
        GetWindowRect(toolbar->Handle(), &window);
        GetClientRect(toolbar->Handle(), &client);
        POINT origin{0, 0};
        ClientToScreen(toolbar->Handle(), &origin);
        // The right and bottom insets are what remains after the client area: a window from 100 to
        // 500 with its client origin at 102 and a client width of 396 gives 102 - 100 = 2 on the
        // left and 500 - 102 - 396 = 2 on the right.
        return vcl::TRect(origin.x - window.left, origin.y - window.top,
                          window.right - origin.x - client.right, window.bottom - origin.y - client.bottom);
    };
    EXPECT_EQ(toolbar->DefaultToolbarBorderSize(), 2);
    EXPECT_EQ(Inset(), vcl::TRect(2, 2, 2, 2));
    DoubleClickCaption();   // as a person maximizes it
    h.Pump();
    // Checked after the pump, because the zero border below means something only while the form is
    // still maximized.
    ASSERT_TRUE(IsZoomed(form->Handle()));
    EXPECT_EQ(toolbar->DefaultToolbarBorderSize(), 0);
    // The border size is a number the toolbar reports; the inset shows that its window was really
    // laid out again with it.
    EXPECT_EQ(Inset(), vcl::TRect(0, 0, 0, 0));
    // The same double click restores the form, and the border has to come back with it.
    DoubleClickCaption();
    h.Pump();
    ASSERT_FALSE(IsZoomed(form->Handle()));
    EXPECT_EQ(toolbar->DefaultToolbarBorderSize(), 2);
    EXPECT_EQ(Inset(), vcl::TRect(2, 2, 2, 2));
}

TEST_F(TitleBar, UnderAStyleTheFrameIsTheStylesOwn) {
    UseSkinType(skins::sknDelphiStyle);
    // The style's elements are measured on a screen device context, which must be released again.
    HDC dc = GetDC(nullptr);
    vcl::TSize left{}, bottom{};
    vcl::StyleServices()->GetElementSize(dc, vcl::StyleServices()->GetElementDetails(vcl::twFrameLeftActive), vcl::esActual, left);
    vcl::StyleServices()->GetElementSize(dc, vcl::StyleServices()->GetElementDetails(vcl::twFrameBottomActive), vcl::esActual, bottom);
    ReleaseDC(nullptr, dc);
    // A style without a left frame would make the comparison below say little.
    ASSERT_GT(left.cx, 0);
    // The horizontal size comes from the left frame's width, the vertical one from the bottom
    // frame's height. Without a style the system's frame metrics apply.
    EXPECT_EQ(bar->GetFrameSize(), vcl::TPoint(left.cx, bottom.cy));
    ResetSkinType();
    EXPECT_EQ(bar->GetFrameSize(), vcl::TPoint(GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)));
}

// Builds its own form instead of using the TitleBar fixture, whose form is already borderless and
// so would not get a new window.
TEST(TitleBarFrame, FormWindowMadeAnewByTheFrameChangeIsStillHooked) {
    testing_support::FormHarness h;
    auto* form = h.Create<TProbeForm>();
    form->Show();
    h.Pump();
    const HWND before = form->Handle();
    auto* bar = new TProbeTitleBar(form);
    bar->SetParent(form);
    bar->Loaded();   // bsSizeable to bsNone: a new window
    // Makes sure the window really was replaced; otherwise the request below would prove nothing
    // about hooking the new one.
    ASSERT_NE(form->Handle(), before);
    SendMessageW(form->Handle(), 0x313, 0, 0);
    EXPECT_EQ(bar->menus.size(), 1u);
    bar->SetActive(false);   // and back
    // The handle is read afresh, as the border change may have replaced the window again. The
    // inactive bar still answers the request.
    SendMessageW(form->Handle(), 0x313, 0, 0);
    EXPECT_EQ(bar->menus.size(), 2u);
}

TEST_F(TitleBar, FreedBarLeavesALaterSubclassOfTheFormWorking) {
    bar->SetMouseActive(false);   // the form keeps its frame, so its window stays the same when the bar goes
    // The chain is now SecondProc, the bar, the recorder, the form. Freeing the bar has to take
    // out the middle without touching the top.
    gSecondSaved = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(form->Handle(), GWLP_WNDPROC, LONG_PTR(&SecondProc)));
    Log().clear();
    delete bar;
    bar = nullptr;
    EXPECT_EQ(GetWindowLongPtrW(form->Handle(), GWLP_WNDPROC), LONG_PTR(&SecondProc));
    SendMessageW(form->Handle(), WM_PROBE, 0, 0);
    // The recorder passes the probe on without logging it, so two entries are the whole chain.
    EXPECT_EQ(Log(), (std::vector<std::string>{"second", "form"}));
    // Puts back the procedure saved while the bar was alive, which has to lead on to the recorder
    // now that the bar is gone.
    SetWindowLongPtrW(form->Handle(), GWLP_WNDPROC, LONG_PTR(gSecondSaved));
    SendMessageW(form->Handle(), 0x313, 0, 0);   // reaches the recorder, no freed bar on the way
    EXPECT_EQ(reached.size(), 1u);
}

} // namespace
} // namespace skins_test
