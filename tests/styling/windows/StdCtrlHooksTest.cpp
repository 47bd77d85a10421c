// tests/styling/windows/StdCtrlHooksTest.cpp: buttons, edits, list boxes, combo boxes and statics of
// foreign windows painted in the style: which kind a window is painted as, and where things go.
#include "tests/styling/windows/StyleHookFixture.h"

#include "styling/hooks/StdCtrlHooks.h"

#include <QImage>

using namespace styling;
using namespace styletest;
using namespace vcl;

namespace {

// Written as 0xRRGGBB without alpha. All four differ, so a painted pixel masked with 0xFFFFFF
// tells which style entry it came from.
constexpr QRgb Glyph = 0xC03000, LinkText = 0x00C0FF, Shadow = 0x101080, Highlight = 0xF0F0A0;

// TColor holds red in its lowest byte, QRgb in its third, so the outer two bytes trade places:
// Glyph 0xC03000 becomes 0x0030C0.
TColor Bgr(QRgb C) { return TColor(qRed(C) | qGreen(C) << 8 | qBlue(C) << 16); }

// Puts a style with known button parts and line colours in place of the base fixture's, so the
// painting tests can look for exact colours.
class StdCtrlTest : public StyleHookTest {
protected:
    void SetUp() override {
        StyleHookTest::SetUp();
        // A copy of the data the base SetUp gave its style: the window and highlight colours stay,
        // and the entries below are added to them.
        TStyleFileData data = Style->Data();
        auto element = [&data](int Part, TColor Fill, TColor Text) {
            TStyleElementEntry e;
            e.Element = teButton;
            e.Part = Part;
            e.Look.Fill = Fill;
            e.Look.Text = Text;
            data.Elements.push_back(e);
        };
        element(1, TColor(0x303030), Bgr(LinkText));
        // Part 7 gets the only fill in the Glyph colour, which is what lets the command link test
        // measure the glyph by colour alone.
        element(7, Bgr(Glyph), clNone);
        data.SystemColors[COLOR_BTNSHADOW] = Bgr(Shadow);
        data.SystemColors[COLOR_BTNHIGHLIGHT] = Bgr(Highlight);
        Style = std::make_unique<TCustomStyle>(data);
        // The manager was given a raw pointer to the earlier style, so it has to be told of the
        // new one as well.
        TStyleManager::SetStyle(Style.get());
    }
    // The hook's painting of its window into a bitmap of the window's size.
    static QRect Extent(const QImage& I, QRgb Colour) {
        // Starts null, and uniting a null QRect with another gives the other. Each match adds its
        // 1 x 1 square: matches at (3, 10) and (34, 41) alone would give QRect(3, 10, 32, 32). No
        // match leaves it empty, which callers must check before they use its edges.
        QRect r;
        for (int y = 0; y < I.height(); ++y)
            for (int x = 0; x < I.width(); ++x)
                if ((I.pixel(x, y) & 0xFFFFFF) == Colour) r |= QRect(x, y, 1, 1);
        return r;
    }
};

TEST(ButtonKind, EachButtonTypeHasItsOwnPainting) {
    // The index is the button type itself, so the order is fixed by the BS_ values: BS_GROUPBOX is
    // 7, BS_OWNERDRAW 11, BS_COMMANDLINK 14.
    const TSysButtonKind expected[16] = {
        bkPushButton,  bkPushButton,  bkCheckBox,    bkCheckBox,    // push, default push, check box, auto check box
        bkRadioButton, bkCheckBox,    bkCheckBox,    bkGroupBox,    // radio, 3-state, auto 3-state, group box
        bkPushButton,  bkRadioButton, bkPushButton,  bkOwnerDrawn,  // user button, auto radio, push box, owner-drawn
        bkSplitButton, bkSplitButton, bkCommandLink, bkCommandLink, // split, default split, command link, default link
    };
    for (int type = 0; type < 16; ++type) {
        SCOPED_TRACE(type);
        // The three added flags lie above the low four bits that hold the type. They must not
        // change the kind, so ButtonKind has to mask them off before it compares.
        EXPECT_EQ(ButtonKind(type | BS_LEFTTEXT | BS_CENTER | BS_MULTILINE), expected[type]);
    }
}

TEST_F(StdCtrlTest, ButtonsPaintThemselvesOnlyOnAParentThatPaintsItsBackground) {
    struct CountingButton : TSysButtonStyleHook {
        using TSysButtonStyleHook::TSysButtonStyleHook;
        // Counts the call and then lets the real painting run, so the hook under test behaves as
        // it would without the counter.
        void PaintButton(TCanvas* Canvas) override {
            ++Paints;
            TSysButtonStyleHook::PaintButton(Canvas);
        }
        int Paints = 0;
    };
    for (const bool parentPaints : {false, true}) {
        SCOPED_TRACE(parentPaints);
        const HWND parent = Make(HookedClass, WS_POPUP | WS_VISIBLE);
        // The parent's class is registered with the manager, so its hook is a RecordingHook whose
        // erase flag can be switched. The button's hook is expected to go by this flag of its
        // parent.
        HookOf(parent)->SetEraseOverride(parentPaints);
        const HWND button = CreateWindowExW(0, u"Button", u"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 5, 5, 80, 24, parent,
                                            nullptr, nullptr, nullptr);
        CountingButton hook(button);
        // Invalidating only marks the button; the paint message arrives while the queue is pumped,
        // so the count is read after that.
        InvalidateRect(button, nullptr, TRUE);
        App.PumpUntilIdle();
        EXPECT_EQ(hook.Paints > 0, parentPaints);
        // The answer 1 is demanded only in the round where the parent paints. In the other round
        // both sides are false, whatever the button answers.
        EXPECT_EQ(SendMessageW(button, WM_ERASEBKGND, WPARAM(GetDC(button)), 0) == 1 && parentPaints, parentPaints);
        DestroyWindow(parent);
    }
}

// The check state is asked of the window by BM_GETCHECK, so each case fakes the answer. State 2
// means mixed for a 3-state box but has no radio element, and there the unchecked one is expected.
TEST_F(StdCtrlTest, CheckStatesMoveToTheCheckedAndMixedElementsButARadioStaysUncheckedInStateTwo) {
    struct Case {
        DWORD Type;
        LRESULT Check;
        TThemedButton Expected;
    } cases[] = {
        {BS_AUTOCHECKBOX, BST_UNCHECKED, tbCheckBoxUncheckedNormal},
        {BS_AUTOCHECKBOX, BST_CHECKED, tbCheckBoxCheckedNormal},
        {BS_3STATE, BST_INDETERMINATE, tbCheckBoxMixedNormal},
        {BS_AUTORADIOBUTTON, BST_CHECKED, tbRadioButtonCheckedNormal},
        {BS_RADIOBUTTON, BST_INDETERMINATE, tbRadioButtonUncheckedNormal},
    };
    for (const Case& c : cases) {
        // Type and state in one number: BS_AUTOCHECKBOX (3) with BST_CHECKED (1) shows as 31.
        SCOPED_TRACE(c.Type * 10 + c.Check);
        // A plain window with a button's style bits. Its procedure is the fixture's, so the test
        // and not a real button decides the check state.
        const HWND w = Make(PlainClass, WS_POPUP | c.Type);
        OwnLog().Answer = [&c](HWND W, UINT M, WPARAM P, LPARAM L) {
            return M == BM_GETCHECK ? c.Check : DefWindowProcW(W, M, P, L);
        };
        TSysButtonStyleHook hook(w);
        EXPECT_EQ(hook.CheckElement(), c.Expected);
        // The log is static and outlives this test, while the answer refers to a local case, so it
        // is taken out before the case goes.
        OwnLog().Answer = nullptr;
        DestroyWindow(w);
    }
}

// BS_CENTER is BS_LEFT and BS_RIGHT together, so a test of the BS_RIGHT bit alone would take
// centred text for right-aligned.
TEST_F(StdCtrlTest, CheckBoxLayoutAndTextAlignmentFollowTheStyleBits) {
    const int check = GetSystemMetrics(SM_CXMENUCHECK);
    const TRect client(0, 0, 120, 20);
    struct Case {
        DWORD Style;
        UINT Align;
        bool BoxRight;
    } cases[] = {
        {BS_AUTOCHECKBOX, 0, false},
        {BS_AUTOCHECKBOX | BS_LEFTTEXT, 0, true},
        {BS_AUTOCHECKBOX | BS_CENTER, DT_CENTER, false},
        {BS_AUTORADIOBUTTON | BS_RIGHT, DT_RIGHT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Style);
        const HWND w = Make(PlainClass, WS_POPUP | c.Style);
        TSysButtonStyleHook hook(w);
        TRect box, text;
        // Fills both rectangles from the client area, here 120 wide.
        hook.CheckLayout(client, box, text);
        // With BS_LEFTTEXT the box sits flush with the right edge and the text ends where it
        // starts. If the check width were 15, the box would run from 103 to 120 and the text would
        // end at 103.
        if (c.BoxRight) {
            EXPECT_EQ(box.Right, client.Right);
            EXPECT_EQ(box.Width(), check + 2);
            EXPECT_EQ(text.Right, box.Left);
        } else {
            // On the left the box keeps one pixel from the edge, and the text starts two pixels
            // after the box.
            EXPECT_EQ(box.Left, 1);
            EXPECT_EQ(text.Left, box.Right + 2);
        }
        // Left alignment is DT_LEFT, which is 0, so a case without an alignment bit expects
        // neither flag.
        EXPECT_EQ(hook.CheckTextFlags() & (DT_CENTER | DT_RIGHT), c.Align);
        DestroyWindow(w);
    }
}

TEST_F(StdCtrlTest, CommandLinkWithoutImagesPutsItsGlyphAndTextInTheirPlaces) {
    const HWND w = Make(PlainClass, WS_POPUP | BS_COMMANDLINK, nullptr, 0, 200, 60);
    SetWindowTextW(w, u"Wide text");
    TSysButtonStyleHook hook(w);
    // Calls the hook's Paint directly on a bitmap, so the window need not be visible and no
    // message has to be pumped.
    const QImage image = Painted(hook, 200, 60);
    // The glyph covers columns 3 to 34 and rows 10 to 41.
    EXPECT_EQ(Extent(image, Glyph), QRect(3, 10, 32, 32));
    // Only pixels in exactly the text colour count, so blended letter edges are left out. That and
    // the font make the place vary a little, hence ranges below instead of fixed values.
    const QRect text = Extent(image, LinkText);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GE(text.left(), 40);
    EXPECT_LE(text.left(), 47) << "a glyph's own bearing at most";
    EXPECT_GE(text.top(), 15);
    EXPECT_LE(text.top(), 22);
    DestroyWindow(w);
}

TEST_F(StdCtrlTest, SplitButtonDrawsItsTwoLinesBesideTheArrow) {
    const int W = 100, H = 30;
    const HWND w = Make(PlainClass, WS_POPUP | BS_SPLITBUTTON, nullptr, 0, W, H);
    TSysButtonStyleHook hook(w);
    const QImage image = Painted(hook, W, H);
    // Sampled in the middle row, away from the top and bottom borders: the dark line is in column
    // 85, the light one right beside it in column 86.
    EXPECT_EQ(image.pixel(W - 15, H / 2) & 0xFFFFFF, Shadow);
    EXPECT_EQ(image.pixel(W - 14, H / 2) & 0xFFFFFF, Highlight);
    DestroyWindow(w);
}

TEST_F(StdCtrlTest, EditBorderIsTwoAndItsNonClientSizeIsTheHooksEvenWithoutOne) {
    for (const DWORD border : {DWORD(0), DWORD(WS_BORDER)}) {
        SCOPED_TRACE(border);
        const HWND w = Make(PlainClass, WS_POPUP | border, nullptr, 0, 100, 30);
        TSysEditStyleHook hook(w);
        EXPECT_EQ(hook.GetBorderWidths().Left, border ? 2 : 0);
        // Creating the window may already have logged this message, so only the growth from here
        // on counts.
        const int before = OwnLog().Count(w, WM_NCCALCSIZE);
        // SWP_FRAMECHANGED forces a WM_NCCALCSIZE although place, size and order all stay as they
        // are.
        SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        EXPECT_EQ(OwnLog().Count(w, WM_NCCALCSIZE), before) << "the window's own procedure never sees it";
        RECT client{};
        GetClientRect(w, &client);
        // Two pixels go on each side: 100 - 2 * 2 = 96. Without a border the client area keeps the
        // full width.
        EXPECT_EQ(client.right, border ? 96 : 100);
        DestroyWindow(w);
    }
}

TEST_F(StdCtrlTest, DropDownListHasNoFrameWhileASimpleComboBoxsListKeepsIt) {
    const HWND parent = Make(PlainClass, WS_POPUP | WS_VISIBLE, nullptr, 0, 300, 200);
    for (const DWORD kind : {DWORD(CBS_DROPDOWN), DWORD(CBS_SIMPLE)}) {
        SCOPED_TRACE(kind);
        const HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | kind, 5, 5, 120, 100, parent,
                                           nullptr, nullptr, nullptr);
        COMBOBOXINFO info{};
        // GetComboBoxInfo fails unless the size is filled in first.
        info.cbSize = sizeof(info);
        ASSERT_TRUE(GetComboBoxInfo(combo, &info));
        // Hooks the list that the combo box made itself, so the hook has to find out from it which
        // kind of combo box it belongs to.
        TSysListBoxStyleHook hook(info.hwndList);
        EXPECT_EQ(hook.GetBorderWidths().Left, kind == CBS_SIMPLE ? 2 : 0);
        DestroyWindow(combo);
    }
    DestroyWindow(parent);
}

TEST_F(StdCtrlTest, ComboBoxExcludesItsTextAreaOnlyWhenSomethingIsSelected) {
    const HWND parent = Make(PlainClass, WS_POPUP | WS_VISIBLE, nullptr, 0, 300, 200);
    const HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 5, 5, 120, 100,
                                       parent, nullptr, nullptr, nullptr);
    SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(u"One"));
    TSysComboBoxStyleHook hook(combo);
    // CB_SETCURSEL with -1 clears the selection; 0 selects the one item added above.
    for (const int selection : {-1, 0}) {
        SCOPED_TRACE(selection);
        SendMessageW(combo, CB_SETCURSEL, WPARAM(selection), 0);
        // A new bitmap for each round, because an excluded area would stay in the clipping region
        // of the old one's device context.
        auto bitmap = std::make_unique<TBitmap>(120, 30);
        hook.DrawComboBox(bitmap->Canvas());
        // The point (20, 10) lies in the text area. PtVisible is false once that area has been cut
        // out of the clipping region.
        EXPECT_EQ(PtVisible(bitmap->Canvas()->Handle(), 20, 10) != FALSE, selection < 0);
    }
    DestroyWindow(parent);
}

// An item of a taken-over list is drawn by the combo box's parent: WM_DRAWITEM through the combo.
TEST_F(StdCtrlTest, ListItemsAreDrawnByTheCombosParentThroughWmDrawItem) {
    std::vector<DRAWITEMSTRUCT> drawn;
    OwnLog().Answer = [&](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (Msg == WM_DRAWITEM) {
            // Copied, because the structure belongs to the sender and is valid only while the
            // message is handled.
            drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(LParam));
            return TRUE;
        }
        return DefWindowProcW(Wnd, Msg, WParam, LParam);
    };
    const HWND parent = Make(PlainClass, WS_POPUP | WS_VISIBLE, nullptr, 0, 300, 200);
    // For a child window the menu argument is its identifier, so the 42 comes back as CtlID below.
    const HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 5, 5, 120, 100,
                                       parent, reinterpret_cast<HMENU>(INT_PTR(42)), nullptr, nullptr);
    TSysComboBoxStyleHook hook(combo);
    auto bitmap = std::make_unique<TBitmap>(120, 20);
    const struct {
        bool Selected;
        UINT State;
    } cases[] = {{false, 0}, {true, ODS_SELECTED | ODS_FOCUS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Selected);
        drawn.clear();
        hook.DrawListBoxItem(bitmap->Canvas(), 3, TRect(1, 2, 110, 18), c.Selected);
        // The message is sent and not posted, so the entry is there when the call returns. The
        // assertion also guards the access to drawn[0].
        ASSERT_EQ(drawn.size(), 1u);
        const DRAWITEMSTRUCT& d = drawn[0];
        EXPECT_EQ(d.CtlType, UINT(ODT_COMBOBOX));
        EXPECT_EQ(d.CtlID, 42u);
        EXPECT_EQ(d.itemID, 3u);
        EXPECT_EQ(d.itemAction, UINT(ODA_DRAWENTIRE));
        EXPECT_EQ(d.itemState, c.State);
        EXPECT_EQ(d.hwndItem, combo);
        EXPECT_EQ(d.hDC, bitmap->Canvas()->Handle());
        EXPECT_EQ(TRect(d.rcItem), TRect(1, 2, 110, 18));
        EXPECT_EQ(d.itemData, 0u);  // no list taken over: no item data
    }
    OwnLog().Answer = nullptr;
    DestroyWindow(parent);
}

// The first child the combo box reports is the list, whose messages then pass the hook; the next is
// the edit. The list gets its own procedure back when the hook goes.
TEST_F(StdCtrlTest, ATakenOverListPassesTheHookAndGetsItsProcedureBack) {
    struct Hook : TSysComboBoxStyleHook {
        using TSysComboBoxStyleHook::TSysComboBoxStyleHook;
        void ListBoxWndProc(TMessage& Message) override {
            if (Message.Msg == LB_GETCOUNT) ++Counts;
            TSysComboBoxStyleHook::ListBoxWndProc(Message);
        }
        // Hands the hook the notification a parent gets when a child is created: the event in the
        // low word of WParam, the child's handle in LParam.
        void Notify(HWND Child) {
            TMessage m{WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 0), reinterpret_cast<LPARAM>(Child), 0};
            WMParentNotify(m);
        }
        int Counts = 0;
    };
    const HWND parent = Make(PlainClass, WS_POPUP | WS_VISIBLE, nullptr, 0, 300, 200);
    const HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 5, 5, 120, 100,
                                       parent, nullptr, nullptr, nullptr);
    // The list and the edit are children of the parent window, not of the combo box, so the hook
    // knows them only through the notifications sent below.
    const HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD, 0, 0, 50, 50, parent, nullptr, nullptr, nullptr);
    const HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD, 0, 0, 50, 20, parent, nullptr, nullptr, nullptr);
    SendMessageW(list, LB_ADDSTRING, 0, LPARAM(u"One"));
    // Read before the hook exists, to compare with during and after its life.
    const LONG_PTR own = GetWindowLongPtrW(list, GWLP_WNDPROC);
    {
        Hook hook(combo);
        // The order matters: the first child reported is taken as the list, the second as the
        // edit.
        hook.Notify(list);
        hook.Notify(edit);
        EXPECT_EQ(hook.ListHandle(), list);
        EXPECT_EQ(hook.EditHandle(), edit);
        EXPECT_NE(GetWindowLongPtrW(list, GWLP_WNDPROC), own);
        EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 1);  // the list's own answer
        EXPECT_EQ(hook.Counts, 1);
    }
    // The hook's scope has ended while the list still lives, so the restored procedure can be seen
    // and then used once more.
    EXPECT_EQ(GetWindowLongPtrW(list, GWLP_WNDPROC), own);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
    DestroyWindow(parent);
}

// Static types are numbers, not flags: SS_ICON is 3, the bits of SS_CENTER (1) and SS_RIGHT (2)
// together. A bit test would therefore style an icon as right-aligned text.
TEST_F(StdCtrlTest, StaticsAreStyledByTheirExactType) {
    struct CountingStatic : TSysStaticStyleHook {
        using TSysStaticStyleHook::TSysStaticStyleHook;
        void Paint(TCanvas* Canvas) override {
            ++Paints;
            TSysStaticStyleHook::Paint(Canvas);
        }
        int Paints = 0;
    };
    const HWND parent = Make(PlainClass, WS_POPUP | WS_VISIBLE, nullptr, 0, 300, 200);
    // Styled means the hook paints; OwnPaint, that it is attached but leaves painting to the
    // control; NotHooked, that it has no control at all.
    enum Expect { Styled, OwnPaint, NotHooked };
    struct Case {
        DWORD Type;
        Expect Result;
    } cases[] = {
        {SS_LEFT, Styled},      {SS_CENTER, Styled},         {SS_RIGHT, Styled},    {SS_ICON, NotHooked},
        {SS_BLACKRECT, OwnPaint}, {SS_BLACKFRAME, OwnPaint}, {SS_SIMPLE, OwnPaint}, {SS_LEFTNOWORDWRAP, Styled},
        {SS_OWNERDRAW, OwnPaint}, {SS_BITMAP, NotHooked},    {SS_ENHMETAFILE, NotHooked}, {SS_ETCHEDFRAME, OwnPaint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type);
        const HWND s = CreateWindowExW(0, u"Static", u"Label", WS_CHILD | WS_VISIBLE | c.Type, 5, 5, 100, 20, parent,
                                       nullptr, nullptr, nullptr);
        CountingStatic hook(s);
        EXPECT_EQ(hook.SysControl() == nullptr, c.Result == NotHooked);
        InvalidateRect(s, nullptr, TRUE);
        App.PumpUntilIdle();
        // Both OwnPaint and NotHooked expect no paint here; the check of SysControl above tells
        // them apart.
        EXPECT_EQ(hook.Paints > 0, c.Result == Styled);
        if (c.Type == SS_RIGHT) {
            EXPECT_TRUE(hook.StaticTextFlags().Contains(tfRight));
        }
        if (c.Type == SS_LEFTNOWORDWRAP) {
            EXPECT_FALSE(hook.StaticTextFlags().Contains(tfWordBreak));
        }
        DestroyWindow(s);
    }
    // An empty text is the control's own painting.
    const HWND empty = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_LEFT, 5, 5, 100, 20, parent,
                                       nullptr, nullptr, nullptr);
    CountingStatic hook(empty);
    // Same type and size as the SS_LEFT case that is styled, so only the missing text can keep
    // Paint from being called.
    InvalidateRect(empty, nullptr, TRUE);
    App.PumpUntilIdle();
    EXPECT_EQ(hook.Paints, 0);
    DestroyWindow(parent);
}

} // namespace
