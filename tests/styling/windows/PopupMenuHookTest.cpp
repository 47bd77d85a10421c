// tests/styling/windows/PopupMenuHookTest.cpp: the styled pop-up menu window inside the real menu
// loop: the first painting pass, hot-item repaints, clicks and keys turned into the menu's own
// choice, the wait for the first Down, scrolling by the arrows and keys, and item pictures.
#include "tests/styling/windows/StyleHookFixture.h"

#include "styling/hooks/PopupMenuHook.h"
#include "styling/hooks/StyleGraphics.h"
#include "vcl/ImgList.h"
#include "tests/styling/windows/ScreenShots.h"
#include "tests/support/windows/MenuScript.h"
#include "tests/support/windows/XWait.h"

#include <QImage>
#include <QTemporaryDir>

using namespace styling;
using namespace styletest;
using namespace vcl;
using testing_support::MenuScript;

namespace {

// The fill of the hot item in the test style. Tests recognise a hot item in a bitmap by this exact
// value, and its three channels differ, so a darkening check can tell them apart.
constexpr TColor HotFill = TColor(0xC0A080);

// A test queues its steps with Script.Then and then calls Track, which stays inside the menu loop
// until the menu closes. The steps run from within that loop, so one of them has to close the menu
// with EndMenu, a click or Enter.
class PopupMenuHookTest : public StyleHookTest {
protected:
    // The base fixture goes first, because the style, the window and the paint log set here sit on
    // top of what it prepares. The menu style is current before a menu opens, so the hook paints
    // with these colours from its first pass.
    void SetUp() override {
        StyleHookTest::SetUp();
        TStyleFileData data;
        data.Name = QStringLiteral("Menus");
        data.SystemColors[COLOR_MENU] = TColor(0x302820);
        data.SystemColors[COLOR_HOTLIGHT] = TColor(0x00FFFF);
        data.Elements.push_back({teMenu, 10, 0, {TColor(0x302820), clNone, clNone, clNone, {}}});
        data.Elements.push_back({teMenu, 14, 2, {HotFill, clNone, clNone, TColor(0xFFFFFF), {}}});
        data.Elements.push_back({teMenu, 14, 1, {clNone, clNone, clNone, TColor(0xE0E0E0), {}}});
        MenuStyle = std::make_unique<TCustomStyle>(data);
        TStyleManager::SetStyle(MenuStyle.get());
        Owner = Make(HookedClass, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, 400, 300);
        // Menus open at (50, 40), so a pointer parked in the corner lies outside them and makes no
        // item hot by hovering.
        SetCursorPos(0, 0);
        TSysPopupStyleHook::PaintLog = &Painted;
    }
    // Undoes SetUp from the top down. The static log pointer is cleared first, as Painted dies
    // with the fixture, and the base style becomes current again before MenuStyle is freed with
    // the members.
    void TearDown() override {
        TSysPopupStyleHook::PaintLog = nullptr;
        DestroyWindow(Owner);
        TStyleManager::SetStyle(Style.get());
        StyleHookTest::TearDown();
    }
    // Null while no menu is open; otherwise the last window in the list.
    static HWND MenuWindow() {
        const auto windows = MenuScript::MenuWindows();
        return windows.empty() ? nullptr : windows.back();
    }
    // Looks the hook up afresh on each call. The manager's map owns it, so the pointer is good
    // only while the menu window stays hooked, and a step should not keep it for a later one. Null
    // when the window is not in the map or its hook is of another class.
    static TSysPopupStyleHook* Hook() {
        auto& hooked = TSysStyleManager::HookedWindows();
        auto it = hooked.find(MenuWindow());
        return it == hooked.end() ? nullptr : dynamic_cast<TSysPopupStyleHook*>(it->second.get());
    }
    // TPM_RETURNCMD makes the call return the chosen item's id, which tests compare directly, or 0
    // when the menu is closed without a choice. Owner then gets no WM_COMMAND.
    UINT Track(HMENU Menu) { return TrackPopupMenu(Menu, TPM_RETURNCMD | TPM_LEFTBUTTON, 50, 40, 0, Owner, nullptr); }
    // The result is in screen coordinates, as mouse input needs. With a null window the platform
    // finds the pop-up's own window, so this works only while the menu is showing, that is, from
    // inside a script step.
    static POINT Centre(HMENU Menu, int Index) {
        RECT r{};
        GetMenuItemRect(nullptr, Menu, UINT(Index), &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    std::unique_ptr<TCustomStyle> MenuStyle;
    HWND Owner = nullptr;
    // The paints the hook reports, in the order they happen. Steps clear it just before the action
    // they measure, so the entries left belong to that action alone.
    std::vector<TSysPopupStyleHook::TPainted> Painted;
    MenuScript Script{App};
};

// The id is 100 plus the position, so the item at position 2 has id 102. Separators take the first
// positions without shifting the ids of the rest: Items(5, 2) has strings 102 to 104. Letters
// repeat after 26 items. The caller destroys the menu.
HMENU Items(int N, int Separators = 0) {
    const HMENU m = CreatePopupMenu();
    for (int i = 0; i < N; ++i) {
        if (i < Separators) AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
        else AppendMenuW(m, MF_STRING, UINT(100 + i), (u"Item " + std::u16string(1, char16_t(u'a' + i % 26))).c_str());
    }
    return m;
}

// A menu that scrolls: its window is at most 120 pixels tall.
HMENU Tall(int N) {
    const HMENU m = Items(N);
    MENUINFO info{};
    info.cbSize = sizeof info;
    // Only the members named in the mask are read, so the zeros in the rest of the structure
    // change nothing in the menu.
    info.fMask = MIM_MAXHEIGHT;
    info.cyMax = 120;
    SetMenuInfo(m, &info);
    return m;
}

// By the time the first step runs, the first pass is over, so the log already holds it. The rest
// of the step drives the selection by message and checks how few items each change repaints.
TEST_F(PopupMenuHookTest, FirstPassPaintsEveryItemOnceThenSelectionsRepaintTheTwoItems) {
    const HMENU m = Items(7);
    Script.Then([&] {
        TSysPopupStyleHook* hook = Hook();
        ASSERT_NE(hook, nullptr);
        EXPECT_TRUE(hook->ItemsPainted());
        // The first pass paints every item once, in order and normal; the window's own paint that
        // follows repaints them as they are.
        ASSERT_GE(Painted.size(), 7u);
        // The modulo accepts complete repeats of the pass: entry 7 must be item 0 again, entry 8
        // item 1, and so on, each in state 0.
        for (size_t i = 0; i < Painted.size(); ++i) {
            EXPECT_EQ(Painted[i].Index, int(i % 7));
            EXPECT_EQ(Painted[i].State, 0);
        }
        EXPECT_EQ(hook->PreviousHotItemIndex(), -1);
        // Makes item 2 hot first, so that the next selection has an old item to restore. The log
        // is cleared afterwards to leave this paint out of the count.
        SendMessageW(MenuWindow(), MN_SELECTITEM, 2, 0);
        Painted.clear();
        SendMessageW(MenuWindow(), MN_SELECTITEM, 5, 0);
        // The item that loses the selection is painted first, back to normal, and then the new one
        // hot. A full repaint of the menu would give at least seven entries here.
        ASSERT_EQ(Painted.size(), 2u);
        EXPECT_EQ(Painted[0].Index, 2);
        EXPECT_EQ(Painted[0].State, 0);
        EXPECT_EQ(Painted[1].Index, 5);
        EXPECT_EQ(Painted[1].State, isHot);
        EXPECT_EQ(GetMenuState(m, 5, MF_BYPOSITION) & MF_HILITE, UINT(MF_HILITE));
        // -1 repaints the hot item normal and leaves the menu's own selection alone.
        Painted.clear();
        SendMessageW(MenuWindow(), MN_SELECTITEM, WPARAM(-1), 0);
        ASSERT_EQ(Painted.size(), 1u);
        EXPECT_EQ(Painted[0].Index, 5);
        EXPECT_EQ(Painted[0].State, 0);
        EXPECT_EQ(hook->PreviousHotItemIndex(), -1);
        EXPECT_EQ(GetMenuState(m, 5, MF_BYPOSITION) & MF_HILITE, UINT(MF_HILITE));
        EndMenu();
    });
    Track(m);
    DestroyMenu(m);
}

TEST_F(PopupMenuHookTest, ClickChoosesTheItemAsEnterWould) {
    const HMENU m = Items(4);
    // The centre is worked out inside the step, since the item has no place on the screen until
    // the menu is open. Position 2 has id 102, which Track must return.
    Script.Then([&] { MenuScript::ClickAt(Centre(m, 2)); });
    EXPECT_EQ(Track(m), 102u);
    DestroyMenu(m);
}

// Opens the same menu twice. The first time Up must wrap to the last of the four items; the second
// time Down is pressed too early, then again once the hook is ready, and Enter takes item 0, whose
// id is 100.
TEST_F(PopupMenuHookTest, UpWrapsToTheLastItemAndDownWaitsForTheWindowTimer) {
    const HMENU m = Items(4);
    Script.Then([&] { MenuScript::Key(VK_UP); });
    Script.Then([&] {
        EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION) & MF_HILITE, UINT(MF_HILITE));
        EndMenu();
    });
    Track(m);
    Painted.clear();
    Script.Then([&] {
        // The second opening starts not ready again, even though the first one took a key. The
        // Down sent now must have no effect, which the next step checks.
        EXPECT_FALSE(Hook()->KeyReady());
        MenuScript::Key(VK_DOWN);
    });
    Script.Then([&] {
        // Nothing fed here: the clock runs to timer 147.
        EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION) & MF_HILITE, 0u) << "swallowed before timer 147";
    });
    Script.Then([&] {
        EXPECT_TRUE(Hook()->KeyReady());
        MenuScript::Key(VK_DOWN);
    });
    Script.Then([&] {
        EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION) & MF_HILITE, UINT(MF_HILITE));
        // Enter closes the menu with the item the second Down made hot, so Track returns its id
        // without an EndMenu.
        MenuScript::Key(VK_RETURN);
    });
    EXPECT_EQ(Track(m), 100u);
    DestroyMenu(m);
}

// When a menu lacks one kind of item there is nothing to measure for it, and the hook must fall
// back to a fixed height.
TEST_F(PopupMenuHookTest, HeightsDefaultWithoutSeparatorsOrWithoutItems) {
    struct Case {
        int Items, Separators;
        int ItemHeight, SeparatorHeight;  // 0: measured, not a default
    };
    // Six strings and no separator: the item height is measured and the separator height falls
    // back to 8. Four separators and no string: the item height falls back to 22 and the separator
    // height is measured.
    for (const Case& c : {Case{6, 0, 0, 8}, Case{4, 4, 22, 0}}) {
        const HMENU m = Items(c.Items, c.Separators);
        Script.Then([&] {
            TSysPopupStyleHook* hook = Hook();
            ASSERT_NE(hook, nullptr);
            // The caches are read only after GetScrollOffset has run with an offset in force. The
            // offset goes back to 0 before the menu is closed.
            hook->SetOffset(1);
            hook->GetScrollOffset(false);
            if (c.ItemHeight) EXPECT_EQ(hook->ItemHeightCache(), c.ItemHeight);
            else EXPECT_GT(hook->ItemHeightCache(), 1);
            if (c.SeparatorHeight) EXPECT_EQ(hook->SeparatorHeightCache(), c.SeparatorHeight);
            else EXPECT_GT(hook->SeparatorHeightCache(), 1);
            hook->SetOffset(0);
            EndMenu();
        });
        Track(m);
        DestroyMenu(m);
    }
}

// The first step presses the bottom arrow and leaves the button down. The repeated step then
// samples the offset under the test's own clock until scrolling stops, and the intervals are
// checked after the menu has closed.
TEST_F(PopupMenuHookTest, ArrowsScrollOneItemPer150MsWhileHeldAndStopAtTheEnd) {
    const HMENU m = Tall(12);
    std::vector<int> offsets;
    std::vector<DWORD> times;
    Script.Then([&] {
        TSysPopupStyleHook* hook = Hook();
        ASSERT_NE(hook, nullptr);
        EXPECT_TRUE(hook->MenuScrolls());
        EXPECT_EQ(hook->Offset(), 0);
        RECT w{};
        GetWindowRect(MenuWindow(), &w);
        // Three pixels above the window's bottom edge falls within the bottom arrow.
        TwInputMouseMove((w.left + w.right) / 2, w.bottom - 3);
        TwInputMouseButton((w.left + w.right) / 2, w.bottom - 3, TW_BUTTON_LEFT, TRUE);  // held on the bottom arrow
    });
    // A new offset is noted with its time; the clock moves in 50 ms steps, and after 300 ms without
    // a new offset the button is let go.
    for (int i = 0; i < 40; ++i)
        Script.Then([&] {
            const int now = Hook()->Offset();
            // The empty check has to come first, because back() on an empty vector is undefined.
            // It also ensures that times has an entry before the branch below reads it, as the two
            // vectors grow together.
            if (offsets.empty() || now != offsets.back()) {
                offsets.push_back(now);
                times.push_back(GetTickCount());
            } else if (GetTickCount() - times.back() > 300) {
                // The button is released where the pointer already is, so no movement takes it off
                // the arrow first.
                POINT p{};
                GetCursorPos(&p);
                TwInputMouseButton(p.x, p.y, TW_BUTTON_LEFT, FALSE);
                // Item 11 is the last of the twelve: scrolling may stop only once it shows.
                EXPECT_TRUE(Hook()->IsItemVisible(11));
                EndMenu();
                return;
            }
            TwAdvanceClock(50);
        });
    Track(m);
    ASSERT_GE(offsets.size(), 3u);
    EXPECT_EQ(offsets[0], 1) << "the press scrolls one item";
    for (size_t i = 1; i < offsets.size(); ++i) {
        EXPECT_EQ(offsets[i], offsets[i - 1] + 1);
        // The difference can be exact because 150 is three of the 50 ms clock steps: a scroll is
        // noticed on the very step that reaches it.
        EXPECT_EQ(times[i] - times[i - 1], 150u);
    }
    // Scrolling ends when the last item is in view, not when the items run out, so the offset
    // stays below the item count.
    EXPECT_LT(offsets.back(), 12);
    DestroyMenu(m);
}

// Covers both directions: a wrap to item 29, which lies below the shown range, and a move to item
// 2, which lies above it. In each case the highlight must move and the item must be scrolled into
// view.
TEST_F(PopupMenuHookTest, KeysReachItemsOnEitherSideOfTheShownRange) {
    const HMENU m = Tall(30);
    Script.Then([&] {
        TSysPopupStyleHook* hook = Hook();
        ASSERT_NE(hook, nullptr);
        // Scrolled part of the way with nothing hot: Up picks the last item, below the shown range.
        hook->SetOffset(5);
        MenuScript::Key(VK_UP);
    });
    Script.Then([&] {
        TSysPopupStyleHook* hook = Hook();
        EXPECT_TRUE(hook->IsItemVisible(29));
        EXPECT_GE(hook->Offset(), 0);
        EXPECT_LE(hook->Offset(), 29);
        EXPECT_EQ(GetMenuState(m, 29, MF_BYPOSITION) & MF_HILITE, UINT(MF_HILITE));
        // An item above the shown range is reached by stepping back.
        SendMessageW(MenuWindow(), MN_SELECTITEM, WPARAM(-1), 0);
        // With the offset at 20, item 3 is scrolled off the top. Up moves from it to item 2, so
        // the hook has to bring the offset back down for that item to show.
        hook->SetOffset(20);
        SendMessageW(MenuWindow(), MN_SELECTITEM, 3, 0);
        MenuScript::Key(VK_UP);
    });
    Script.Then([&] {
        EXPECT_TRUE(Hook()->IsItemVisible(2));
        EXPECT_EQ(GetMenuState(m, 2, MF_BYPOSITION) & MF_HILITE, UINT(MF_HILITE));
        Hook()->ScrollToLastItem();
        EXPECT_TRUE(Hook()->IsItemVisible(29));
        EndMenu();
    });
    Track(m);
    DestroyMenu(m);
}

TEST_F(PopupMenuHookTest, DisabledHotItemIsDarkenedAndTheShortcutEnds14FromTheRight) {
    const HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 1, u"Open\tCtrl+O");
    AppendMenuW(m, MF_STRING | MF_GRAYED, 2, u"Gone");
    Script.Then([&] {
        TSysPopupStyleHook* hook = Hook();
        ASSERT_NE(hook, nullptr);
        RECT c{};
        GetClientRect(MenuWindow(), &c);
        TBitmap b(c.right, c.bottom);
        b.SetPixelFormat(pf32bit);
        Painted.clear();
        // The last argument asks for the normal look, so false paints the item hot although the
        // menu has not selected it. Grayed adds isDisabled to the state.
        hook->PaintItem(b.Canvas(), 1, false);  // not the hot index: painted hot
        ASSERT_EQ(Painted.size(), 1u);
        EXPECT_EQ(Painted[0].State, isHot | isDisabled);
        const TRect r = Painted[0].R;
        // Sampled near the item's top left corner, clear of the text. The mask drops the top byte
        // so that only the colour is compared.
        const TColor back = b.Canvas()->Pixels(r.Left + 2, r.Top + 1) & 0xFFFFFF;
        for (int shift : {0, 8, 16}) {
            const int c = int((HotFill >> shift) & 0xFF);
            // Each channel loses 30/255 of itself, rounded down. For HotFill, 0xC0 is 192 and
            // loses 22 to give 170, 160 loses 18 to give 142, and 128 loses 15 to give 113.
            EXPECT_EQ(int((back >> shift) & 0xFF), c - c * 30 / 255);
        }
        // The shortcut's last ink lies just left of 14 pixels before the right edge.
        TBitmap t(c.right, c.bottom);
        t.SetPixelFormat(pf32bit);
        Painted.clear();
        hook->PaintItem(t.Canvas(), 0, true);
        const TRect s = Painted[0].R;
        // A pixel inside the item's corner stands for the background; whatever differs from it
        // counts as ink.
        const TColor bg = t.Canvas()->Pixels(s.Left + 1, s.Top + 1);
        // Columns are scanned from left to right, so the last one stored is the rightmost. If
        // nothing is drawn it stays -1 and fails the first check below, which allows ink to end
        // only 15 to 17 pixels before the right edge.
        int rightmost = -1;
        for (int x = s.Left; x < s.Right; ++x)
            for (int y = s.Top; y < s.Bottom; ++y)
                if (t.Canvas()->Pixels(x, y) != bg) rightmost = x;
        EXPECT_GE(rightmost, s.Right - 14 - 3);
        EXPECT_LT(rightmost, s.Right - 14);
        EndMenu();
    });
    Track(m);
    DestroyMenu(m);
}

} // namespace

namespace {

TEST_F(PopupMenuHookTest, OwnerDrawnItemWithoutApplicationItemHasNoText) {
    // The application's menu has one item; an owner-drawn item added to its handle has data that is
    // not text, and must not be read as text.
    TPopupMenu popup(nullptr);
    // Given popup as its owner, the item is freed with it.
    auto* item = new TMenuItem(&popup);
    item->SetCaption(QStringLiteral("Mine"));
    popup.Items()->Add(item);
    // The handle belongs to popup, so unlike the other tests this one does not destroy it.
    const HMENU m = popup.Handle();
    // For an owner-drawn item this argument is plain data that the menu just stores. 0x10 is no
    // readable address, so treating it as a string would crash.
    AppendMenuW(m, MF_OWNERDRAW, 77, reinterpret_cast<LPCWSTR>(uintptr_t(0x10)));
    Script.Then([&] {
        TSysPopupStyleHook* hook = Hook();
        ASSERT_NE(hook, nullptr);
        EXPECT_EQ(hook->VCLMenuItems(), popup.Items());
        EXPECT_EQ(hook->GetSysPopupItem(0)->Text(), QStringLiteral("Mine"));
        EXPECT_TRUE(hook->GetSysPopupItem(1)->Text().isEmpty());
        EndMenu();
    });
    Track(m);
}

} // namespace

namespace {

// ---- what the first pass shows, item pictures, arrows and hit tests -------------------------------------

// A hook that looks at the image the opening print leaves, before the posted first pass has run.
class TPrintProbe : public TSysPopupStyleHook {
public:
    using TSysPopupStyleHook::TSysPopupStyleHook;
    // Static, because the manager creates the hook and the test can read the results even without
    // a pointer to it. The test resets only Seen; the other two are written again when the first
    // print arrives.
    static inline bool Seen = false;
    static inline bool OnlyBackground = false;
    static inline bool PaintedDuringPrint = true;

protected:
    void Dispatch(TMessage& Message) override {
        // Decided before the base class handles the message, since that call could itself change
        // ItemsPainted. The log size is taken beforehand for the same reason.
        const bool first = Message.Msg == WM_PRINT && !ItemsPainted() && !Seen;
        const size_t before = PaintLog ? PaintLog->size() : 0;
        TSysPopupStyleHook::Dispatch(Message);
        if (!first) return;
        Seen = true;
        PaintedDuringPrint = ItemsPainted() || (PaintLog && PaintLog->size() != before);
        // WM_PRINT carries the device context to draw on in its WParam, so the image can be read
        // back from it right after the base class has drawn.
        const HDC dc = reinterpret_cast<HDC>(Message.WParam);
        const vcl::TRect c = SysControl()->ClientRect();
        const COLORREF back = GetPixel(dc, 1, 1);
        // One pixel must have the menu colour, then the rest of the client area must equal that
        // pixel. The loops stop at the first difference, such as a stroke of item text.
        OnlyBackground = back == COLORREF(0x302820);
        for (int y = 0; y < c.Height() && OnlyBackground; ++y)
            for (int x = 0; x < c.Width() && OnlyBackground; ++x) OnlyBackground = GetPixel(dc, x, y) == back;
    }
};

TEST_F(PopupMenuHookTest, OpeningPrintShowsOnlyTheBackgroundUntilThePostedPassHasRun) {
    // The probe takes the place of the usual hook for the menu window class. Registration outlives
    // the test, so the usual hook is put back at the end; otherwise later tests would run with the
    // probe.
    TSysStyleManager::UnRegisterSysStyleHook(QStringLiteral("#32768"));
    TSysStyleManager::RegisterSysStyleHook(QStringLiteral("#32768"), &CreateHook<TPrintProbe>);
    TPrintProbe::Seen = false;
    const HMENU m = Items(5);
    Script.Then([&] {
        ASSERT_TRUE(TPrintProbe::Seen);
        EXPECT_FALSE(TPrintProbe::PaintedDuringPrint);
        EXPECT_TRUE(TPrintProbe::OnlyBackground);
        EXPECT_TRUE(Hook()->ItemsPainted());
        EXPECT_GE(Painted.size(), 5u);
        EndMenu();
    });
    Track(m);
    DestroyMenu(m);
    TSysStyleManager::UnRegisterSysStyleHook(QStringLiteral("#32768"));
    TSysStyleManager::RegisterSysStyleHook(QStringLiteral("#32768"), &CreateHook<TSysPopupStyleHook>);
}

// TColor keeps red in its low byte, so this is pure red. ArrowTail has the same value, which
// causes no confusion as long as a test does not count check marks in a menu that also shows an
// arrow.
constexpr TColor CheckFill = TColor(0x0000FF);
constexpr TColor ArrowTail = TColor(0x0000FF);  // the left half of the arrow picture
constexpr TColor ArrowHead = TColor(0xFF0000);  // its right half, where it points

// The menu style with a red check mark and an arrow picture whose halves differ.
class PopupMenuPicturesTest : public PopupMenuHookTest {
protected:
    // Extends a copy of the base style's data, so the colours the other tests rely on stay as they
    // are. The arrow file is saved before the style that names it is made. The base TearDown
    // switches away from Pictures before it is freed.
    void SetUp() override {
        PopupMenuHookTest::SetUp();
        QImage arrow(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) arrow.setPixel(x, y, x < 4 ? qRgb(0xFF, 0, 0) : qRgb(0, 0, 0xFF));
        ASSERT_TRUE(arrow.save(Folder.filePath(QStringLiteral("arrow.png"))));
        TStyleFileData data = MenuStyle->Data();
        data.Folder = Folder.path();
        data.Elements.push_back({teMenu, 11, 0, {CheckFill, clNone, clNone, clNone, {}}});
        data.Elements.push_back({teMenu, 16, 0, {clNone, clNone, clNone, clNone, QStringLiteral("arrow.png"), 8, 8}});
        Pictures = std::make_unique<TCustomStyle>(data);
        TStyleManager::SetStyle(Pictures.get());
    }
    // Paints item Index normal into a bitmap of the window's size; R is where it went. Null when there
    // is no styled menu window or the item was not painted once.
    std::unique_ptr<TBitmap> PaintOne(int Index, TRect& R) {
        if (!Hook()) return nullptr;
        RECT c{};
        GetClientRect(MenuWindow(), &c);
        auto b = std::make_unique<TBitmap>(c.right, c.bottom);
        b->SetPixelFormat(pf32bit);
        // Emptied so that exactly one entry afterwards proves that this call painted the item, and
        // that its rectangle is the one to return.
        Painted.clear();
        Hook()->PaintItem(b->Canvas(), Index, true);
        if (Painted.size() != 1) return nullptr;
        R = Painted[0].R;
        return b;
    }
    static TColor At(TBitmap* B, int X, int Y) { return B->Canvas()->Pixels(X, Y) & 0xFFFFFF; }
    static int Count(TBitmap* B, const TRect& R, TColor Colour) {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x) n += At(B, x, y) == Colour;
        return n;
    }
    // cbSize has to be set for the platform to accept the structure, and the mask says which
    // members a later call reads. The rest stay zero.
    static MENUITEMINFOW Info(UINT Mask) {
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = Mask;
        return mi;
    }

    // Declared before Pictures and so destroyed after it: the folder with the arrow file lasts as
    // long as the style that refers to it.
    QTemporaryDir Folder;
    std::unique_ptr<TCustomStyle> Pictures;
};

TEST_F(PopupMenuPicturesTest, CheckedItemWithAnImageGetsTheOutlineAndNoCheckMark) {
    HDC screen = GetDC(nullptr);
    // Made from the screen's context to get a colour bitmap. A fresh memory context holds a
    // monochrome one, and a bitmap compatible with that would lose the green.
    HBITMAP picture = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, picture);
        FillRectColor(dc, TRect(0, 0, 8, 8), TColor(0x00FF00));
        // A bitmap can be selected into only one device context at a time, so it is taken out here
        // before the menu has to draw it.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    const HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING | MF_CHECKED, 1, u"Pictured");
    AppendMenuW(m, MF_STRING | MF_CHECKED, 2, u"Plain");
    MENUITEMINFOW mi = Info(MIIM_BITMAP);
    mi.hbmpItem = picture;
    SetMenuItemInfoW(m, 0, TRUE, &mi);
    Script.Then([&] {
        TRect r;
        auto b = PaintOne(0, r);
        ASSERT_TRUE(b);
        EXPECT_EQ(Painted[0].State & isChecked, isChecked);
        const int mid = (r.Top + r.Bottom) / 2;
        EXPECT_EQ(At(b.get(), r.Left + 2, mid), TColor(0x00FFFF)) << "the outline, in the hot-light colour";
        EXPECT_EQ(At(b.get(), r.Left + 7, mid), TColor(0x00FF00)) << "the picture";
        EXPECT_EQ(Count(b.get(), r, CheckFill), 0) << "no check mark beside a picture";
        // The plain checked item does get the mark: the colour above is the one the mark would show.
        auto p = PaintOne(1, r);
        ASSERT_TRUE(p);
        EXPECT_GT(Count(p.get(), r, CheckFill), 0);
        EndMenu();
    });
    Track(m);
    DestroyMenu(m);
    // Destroying a menu does not free the bitmaps set on its items, so the test deletes its own
    // once the menu is gone.
    DeleteObject(picture);
}

TEST_F(PopupMenuPicturesTest, SubMenuArrowPointsLeftAndSits4FromTheLeftEdgeRightToLeft) {
    struct Case {
        bool RightToLeft;
        TColor LeftColumn;  // the arrow picture's colour at its leftmost column
    };
    // Left to right, the picture is drawn as it is: the tail colour comes first and the arrow ends
    // 4 pixels before the right edge. Right to left, it is mirrored: the head colour comes first
    // and the arrow starts 4 pixels after the left edge.
    for (const Case c : {Case{false, ArrowTail}, Case{true, ArrowHead}}) {
        SCOPED_TRACE(c.RightToLeft ? "right to left" : "left to right");
        const HMENU sub = Items(2);
        const HMENU m = CreatePopupMenu();
        AppendMenuW(m, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More");
        if (c.RightToLeft) {
            MENUITEMINFOW mi = Info(MIIM_FTYPE);
            // The type is replaced as a whole, so MFT_STRING has to be given again beside the new
            // flag.
            mi.fType = MFT_STRING | MFT_RIGHTORDER;
            SetMenuItemInfoW(m, 0, TRUE, &mi);
        }
        Script.Then([&] {
            TRect r;
            auto b = PaintOne(0, r);
            ASSERT_TRUE(b);
            EXPECT_EQ(Painted[0].Style, isDropDown);
            int left = -1, right = -1;
            for (int x = r.Left; x < r.Right; ++x)
                for (int y = r.Top; y < r.Bottom; ++y) {
                    const TColor p = At(b.get(), x, y);
                    if (p != ArrowTail && p != ArrowHead) continue;
                    // Columns go from left to right, so the first match fixes the left edge and
                    // the last one the right edge.
                    if (left < 0) left = x;
                    right = x;
                }
            ASSERT_GE(left, 0) << "no arrow";
            EXPECT_EQ(right - left + 1, 8);
            if (c.RightToLeft) EXPECT_EQ(left, r.Left + 4);
            else EXPECT_EQ(right, r.Right - 4 - 1);
            bool leftColumn = false;
            for (int y = r.Top; y < r.Bottom; ++y) leftColumn |= At(b.get(), left, y) == c.LeftColumn;
            EXPECT_TRUE(leftColumn);
            EndMenu();
        });
        Track(m);
        // This destroys the submenu as well, so sub needs no call of its own.
        DestroyMenu(m);
    }
}

TEST_F(PopupMenuPicturesTest, ApplicationItemsShowTheirImageAndCallTheirDrawHandler) {
    TImageList images(nullptr);  // outlives the menu that uses it
    TPopupMenu popup(nullptr);
    images.SetSize(16, 16);
    TBitmap green(16, 16);
    FillRectColor(green.Canvas()->Handle(), TRect(0, 0, 16, 16), TColor(0x00FF00));
    images.Add(&green, nullptr);
    popup.SetImages(&images);
    popup.SetOwnerDraw(true);
    auto* pictured = new TMenuItem(&popup);
    pictured->SetCaption(QStringLiteral("Pictured"));
    pictured->SetImageIndex(0);
    popup.Items()->Add(pictured);
    auto* drawn = new TMenuItem(&popup);
    drawn->SetCaption(QStringLiteral("Drawn"));
    struct Call {
        rtl::TObject* Sender;
        TRect R;
        bool Selected;
    };
    std::vector<Call> calls;
    drawn->OnDrawItem = [&](rtl::TObject* Sender, TCanvas*, TRect R, bool Selected) { calls.push_back({Sender, R, Selected}); };
    popup.Items()->Add(drawn);
    Script.Then([&] {
        ASSERT_NE(Hook(), nullptr);
        TRect r;
        calls.clear();  // the opening pass has drawn the item already
        auto b = PaintOne(0, r);
        ASSERT_TRUE(b);
        const int mid = (r.Top + r.Bottom) / 2;
        // The 16 pixel image starts 4 pixels in and covers columns 4 to 19, so column 20 must
        // already be something else.
        EXPECT_EQ(At(b.get(), r.Left + 4, mid), TColor(0x00FF00));
        EXPECT_EQ(At(b.get(), r.Left + 19, mid), TColor(0x00FF00));
        EXPECT_NE(At(b.get(), r.Left + 20, mid), TColor(0x00FF00));
        EXPECT_TRUE(calls.empty());
        // Only the item with a handler calls it: once, with the item itself as sender and the same
        // rectangle the hook logged.
        PaintOne(1, r);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Sender, drawn);
        EXPECT_EQ(calls[0].R, r);
        EXPECT_FALSE(calls[0].Selected);
        EndMenu();
    });
    Track(popup.Handle());
}

// Finds an item's place from its pixels rather than from the hook's own arithmetic, then asks the
// hit test about the middle of that place. Painting and hit testing must therefore agree at each
// offset.
TEST_F(PopupMenuHookTest, HitTestFindsTheItemWhereAScrolledMenuPaintsIt) {
    const HMENU m = Tall(30);
    Script.Then([&] {
        TSysPopupStyleHook* hook = Hook();
        ASSERT_NE(hook, nullptr);
        ASSERT_TRUE(hook->MenuScrolls());
        RECT c{};
        GetClientRect(MenuWindow(), &c);
        TBitmap b(c.right, c.bottom);
        b.SetPixelFormat(pf32bit);
        for (int offset : {0, 5, 12}) {
            hook->SetOffset(offset);
            // Takes the two items after the first shown one, for example 6 and 7 at offset 5.
            for (int index = offset + 1; index < offset + 3; ++index) {
                // Painted hot: the rows of the hot fill are where the item shows.
                FillBitmapColor(&b, 255, clBlack);
                hook->PaintItem(b.Canvas(), index, false);
                // Only the middle column is read. Keeping the first and last matching rows means
                // that text crossing the column leaves the result unchanged.
                int top = -1, bottom = -1;
                for (int y = 0; y < c.bottom; ++y)
                    if ((b.Canvas()->Pixels(c.right / 2, y) & 0xFFFFFF) == HotFill) {
                        if (top < 0) top = y;
                        bottom = y;
                    }
                ASSERT_GE(top, 0) << "offset " << offset << " item " << index << " not painted";
                POINT p{c.right / 2, (top + bottom) / 2};
                ClientToScreen(MenuWindow(), &p);
                // Starts at a value other than the expected 0, so the check below proves that the
                // call wrote it.
                uint8_t part = 9;
                EXPECT_EQ(hook->ItemFromPoint(part, TPoint(p.x, p.y)), index) << "offset " << offset;
                EXPECT_EQ(part, 0);
            }
        }
        hook->SetOffset(0);
        EndMenu();
    });
    Track(m);
    DestroyMenu(m);
}

} // namespace

// ---- on a real X server: the pictures and a real click ---------------------------------------------

#include <QCoreApplication>
#include <QDir>
#include <QImage>

namespace {


// The menu window as it shows on the screen.
QImage Shot(HWND Window) {
    // The window rectangle matches GetWindowDC, whose origin is the corner of the whole window, so
    // the frame is in the picture too.
    RECT r{};
    GetWindowRect(Window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetWindowDC(Window);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bm);
    BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    const QString file = QDir::temp().filePath(QStringLiteral("tw_popup_shot.png"));
    TwSaveDCToPng(mem, file.toUtf8().constData());
    // The bitmap must be out of the context before it can be deleted.
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
    ReleaseDC(Window, screen);
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The base fixture is already a gtest test class, so only the parameter interface is added.
// TestWithParam would bring in a second test base.
class PopupMenuXvfb : public PopupMenuHookTest, public ::testing::WithParamInterface<const char*> {};

// Opens the menu twice: first under the script, to compare its picture and note where item 4 lies,
// then under the real clock, for a click sent through the X server.
TEST_P(PopupMenuXvfb, StyledMenuLooksAsExpectedAndAClickDeliversItsCommand) {
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QStringLiteral("xcb")) GTEST_SKIP() << "needs a real X server (the Xvfb run)";
    const QString name = QString::fromLatin1(GetParam());
    auto shipped = std::make_unique<TCustomStyle>(ReadStyleFile(SourceDir() + QStringLiteral("/data/styles/%1.vsf").arg(name)));
    TStyleManager::SetStyle(shipped.get());
    const HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING | MF_CHECKED, 201, u"Convert to MP3\tCtrl+M");
    AppendMenuW(m, MF_STRING, 202, u"Extract the audio stream");
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(m, MF_STRING | MF_GRAYED, 203, u"Play");
    AppendMenuW(m, MF_STRING, 204, u"Remove from the list\tDel");
    POINT target{};
    Script.Then([&] {
        TwFlushPainting();
        const QImage got = Shot(MenuWindow());
        const QString expected = SourceDir() + QStringLiteral("/tests/styling/windows/expected/popup_menu_%1.png").arg(name.toLower());
        // Saved before the expected file is loaded, so an update run compares the new picture with
        // itself.
        if (qEnvironmentVariableIsSet("TW_UPDATE_EXPECTED")) got.save(expected);
        const QImage want(expected);
        ASSERT_FALSE(want.isNull()) << "no picture at " << expected.toStdString() << ": run with TW_UPDATE_EXPECTED=1";
        EXPECT_LT(Differing(got, want.convertToFormat(QImage::Format_RGB32)), 0.01);
        // Noted while the menu is open and used after it has closed. That works because the second
        // menu opens at the same position with the same items.
        target = Centre(m, 4);
        EndMenu();
    });
    Track(m);
    // A failed ASSERT inside a step leaves only that step, so the test body gets here regardless.
    // A target still at zero shows that the step did not finish.
    ASSERT_NE(target.x, 0);
    if (testing_support::XdotoolPath().isEmpty()) GTEST_SKIP() << "xdotool is missing";
    // Real input under the real clock while the menu loop runs: once the menu shows, the click on the item
    // that closes it. Should either never come, the loop is ended.
    TwUseRealClock();
    // The window is looked up on each call, so the same check serves for the menu appearing and
    // for it going away.
    const auto shown = [] { return MenuWindow() && IsWindowVisible(MenuWindow()); };
    testing_support::XScript input(
        {{{}, shown, "the menu opens"},
         {{QStringLiteral("mousemove"), QString::number(target.x), QString::number(target.y), QStringLiteral("click"),
           QStringLiteral("1")},
          [&] { return !shown(); }, "the click closes the menu"}},
        [] { EndMenu(); });
    const UINT chosen = TrackPopupMenu(m, TPM_RETURNCMD | TPM_LEFTBUTTON, 50, 40, 0, Owner, nullptr);
    input.Wait([] { QCoreApplication::processEvents(); });
    // The manual clock resumes from the current tick, so time does not jump back for whatever runs
    // next.
    TwUseManualClock(GetTickCount64());
    EXPECT_EQ(chosen, 204u);
    DestroyMenu(m);
}

// Each name picks both files: Luna reads Luna.vsf and compares with popup_menu_luna.png, in lower
// case.
INSTANTIATE_TEST_SUITE_P(Styles, PopupMenuXvfb, ::testing::Values("Carbon", "Luna"));

} // namespace
