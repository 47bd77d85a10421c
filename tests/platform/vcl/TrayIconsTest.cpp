// Several tray icons at once, each with its own tip and menu, and the bounds of the notification data's
// text fields.
#include "tests/support/windows/FormHarness.h"
#include "tests/support/windows/TrayRecorder.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "win/shell32/trayapi.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace vcl;
using testing_support::FormHarness;
using testing_support::TrayRecorder;

namespace {

// Two icons of one form: the first with a pop-up menu, the second with none.
class TTwoTraysForm : public TForm {
public:
    explicit TTwoTraysForm(TComponent* AOwner) : TForm(AOwner) {
        BeginLoading();
        SetPosition(poDesigned);
        SetBounds(100, 100, 300, 200);
        popup = new TPopupMenu(this);
        for (const char* caption : {"&Show", "E&xit"}) {
            auto* mi = new TMenuItem(this);
            mi->SetCaption(QString::fromLatin1(caption));
            popup->Items()->Add(mi);
        }
        first = new TTrayIcon(this);
        first->SetHint(QStringLiteral("First"));
        first->SetPopupMenu(popup);
        second = new TTrayIcon(this);
        second->SetHint(QStringLiteral("Second"));
        EndLoading();
    }
    TPopupMenu* popup;
    TTrayIcon *first, *second;
};

int MenuItemsOf(int id) {
    std::vector<TwTrayMenuItem> items(8);
    return TwTrayMenuItems(id, items.data(), int(items.size()));
}

// The notification structure of icon `id` of window `wnd`, of its full size, with `flags`.
NOTIFYICONDATAW IconData(HWND wnd, UINT id, UINT flags) {
    NOTIFYICONDATAW d{};
    d.cbSize = sizeof d;
    d.hWnd = wnd;
    d.uID = id;
    d.uFlags = flags;
    return d;
}

} // namespace

TEST(TrayIcons, EachIconKeepsItsOwnTipAndMenuAndAFreedOneLeavesTheTray) {
    FormHarness h;
    TrayRecorder tray;
    auto* f = h.Create<TTwoTraysForm>();
    f->first->SetVisible(true);
    f->second->SetVisible(true);
    ASSERT_TRUE(f->first->Shown());
    ASSERT_TRUE(f->second->Shown());  // an icon of another window with the same id is another icon
    const int first = TwTrayIdOf(f->first->Handle(), 0), second = TwTrayIdOf(f->second->Handle(), 0);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    ASSERT_NE(first, second);
    EXPECT_EQ(tray.shown[first].tip, QStringLiteral("First"));
    EXPECT_EQ(tray.shown[second].tip, QStringLiteral("Second"));
    EXPECT_EQ(MenuItemsOf(first), 2);
    EXPECT_EQ(MenuItemsOf(second), 0);  // the other icon's menu is not its own

    // An icon freed while shown leaves the tray; the other stays.
    // A right click on the icon with no menu opens nothing.
    TwTrayEvent(second, WM_RBUTTONDOWN, 1200, 1000);
    TwTrayEvent(second, WM_RBUTTONUP, 1200, 1000);
    h.Pump();
    delete f->second;
    EXPECT_EQ(tray.shown.count(second), 0u);
    EXPECT_EQ(tray.shown.count(first), 1u);
    EXPECT_EQ(MenuItemsOf(first), 2);  // another component's end leaves its menu
}

// The tip's field need not be terminated: it ends at its last character, not in the field after it.
TEST(TrayIcons, AnUnterminatedTipEndsWithItsField) {
    FormHarness h;
    TrayRecorder tray;
    auto* f = h.Create<TTwoTraysForm>();
    NOTIFYICONDATAW d = IconData(f->first->Handle(), 7, NIF_TIP);
    std::fill(std::begin(d.szTip), std::end(d.szTip), WCHAR(u'x'));
    d.dwState = 0x41;  // what follows the tip, not named by the flags
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    const int id = TwTrayIdOf(d.hWnd, 7);
    EXPECT_EQ(tray.shown[id].tip, QString(int(std::size(d.szTip)), QLatin1Char('x')));
    EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &d));
}

TEST(TrayIcons, AnIconHiddenByItsStateLeavesTheTrayAndComesBackShown) {
    FormHarness h;
    TrayRecorder tray;
    auto* f = h.Create<TTwoTraysForm>();
    f->second->SetVisible(true);
    const int id = TwTrayIdOf(f->second->Handle(), 0);
    ASSERT_EQ(tray.shown.count(id), 1u);
    NOTIFYICONDATAW d = IconData(f->second->Handle(), 0, NIF_STATE);
    d.dwStateMask = NIS_HIDDEN;
    d.dwState = NIS_HIDDEN;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    EXPECT_EQ(tray.shown.count(id), 0u);
    // Hidden, it shows no balloon.
    d.uFlags = NIF_INFO;
    std::u16string_view text = u"Done";
    std::copy(text.begin(), text.end(), d.szInfo);
    Shell_NotifyIconW(NIM_MODIFY, &d);
    EXPECT_EQ(tray.shown.count(id), 0u);
    d.uFlags = NIF_STATE;
    d.dwState = 0;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    EXPECT_EQ(tray.shown.count(id), 1u);
    EXPECT_EQ(tray.shown[id].tip, QStringLiteral("Second"));
}

// The balloon's kind as the flags name it (an unknown one is information), also for a balloon given with
// the icon as it comes.
TEST(TrayIcons, ABalloonShowsTheKindItsFlagsName) {
    FormHarness h;
    TrayRecorder tray;
    auto* f = h.Create<TTwoTraysForm>();
    struct Case {
        DWORD flags;
        int kind;
    };
    UINT uid = 1;
    for (const Case c : {Case{NIIF_NONE, NIIF_NONE}, Case{NIIF_ERROR, NIIF_ERROR}, Case{0x0F, NIIF_INFO}}) {
        NOTIFYICONDATAW d = IconData(f->first->Handle(), uid++, NIF_TIP | NIF_INFO);
        d.dwInfoFlags = c.flags;
        const std::u16string_view text = u"3 files converted";
        std::copy(text.begin(), text.end(), d.szInfo);
        ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
        const int id = TwTrayIdOf(d.hWnd, d.uID);
        EXPECT_EQ(tray.shown[id].balloonText, QStringLiteral("3 files converted")) << c.flags;
        EXPECT_EQ(tray.shown[id].balloonKind, c.kind) << c.flags;
    }
    // An icon added without a balloon shows none.
    NOTIFYICONDATAW plain{};
    plain.cbSize = sizeof plain;
    plain.hWnd = f->first->Handle();
    plain.uID = uid;
    plain.uFlags = NIF_TIP;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &plain));
    EXPECT_EQ(tray.shown[TwTrayIdOf(plain.hWnd, plain.uID)].balloonKind, -1);
}

// Before a presentation is installed there is no notification area: the icon is refused.
TEST(TrayIcons, WithNoPresentationTheIconIsRefused) {
    FormHarness h;
    auto* f = h.Create<TTwoTraysForm>();
    twuser::Backend* const was = twuser::CurrentBackend();
    twuser::SetBackend(nullptr);
    NOTIFYICONDATAW d = IconData(f->first->Handle(), 0, NIF_TIP);
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &d));
    twuser::SetBackend(was);
    EXPECT_EQ(TwTrayIdOf(d.hWnd, 0), 0);
}

// The notification calls answer as the shell answers them, for every size of the structure callers give.
TEST(TrayIcons, TheNotificationCallsAnswerForEachIconAndStructureSize) {
    FormHarness h;
    TrayRecorder tray;
    auto* f = h.Create<TTwoTraysForm>();
    NOTIFYICONDATAW d = IconData(f->first->Handle(), 3, NIF_TIP);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &d));  // that icon is there already
    d.uVersion = NOTIFYICON_VERSION_4;
    EXPECT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &d));
    EXPECT_TRUE(Shell_NotifyIconW(NIM_SETFOCUS, &d));
    // A modify that names no balloon shows none, whatever its balloon's text.
    const std::u16string_view text = u"Done";
    std::copy(text.begin(), text.end(), d.szInfo);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    EXPECT_EQ(tray.shown[TwTrayIdOf(d.hWnd, 3)].balloonKind, -1);
    d.uID = 4;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_SETVERSION, &d));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_SETFOCUS, &d));
    NOTIFYICONDATAW gone = d;
    gone.hWnd = reinterpret_cast<HWND>(0x7FFF0);
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &gone));

    // The first version's structure, and the one before the balloon's GUID, which has the balloon.
    d.cbSize = offsetof(NOTIFYICONDATAW, dwState);
    d.uID = 5;
    EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    d.cbSize = offsetof(NOTIFYICONDATAW, guidItem);
    d.uID = 6;
    d.uFlags = NIF_TIP | NIF_INFO;
    d.dwInfoFlags = NIIF_ERROR;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    EXPECT_EQ(tray.shown[TwTrayIdOf(d.hWnd, 6)].balloonText, QStringLiteral("Done"));
}

// The menu read by a tray: no room given reads nothing, an unknown icon opens nothing, and a caption
// longer than the item's text is cut and still ends.
TEST(TrayIcons, TheMenuReadByATrayIsBounded) {
    FormHarness h;
    TrayRecorder tray;
    auto* f = h.Create<TTwoTraysForm>();
    f->popup->Items()->Items(0)->SetCaption(QString(300, QLatin1Char('m')));
    f->first->SetVisible(true);
    const int id = TwTrayIdOf(f->first->Handle(), 0);
    EXPECT_EQ(TwTrayMenuItems(id, nullptr, 4), 0);
    TwTrayMenuOpening(id + 100);
    TwTrayMenuCommand(id + 100, 1);
    h.Pump();
    std::vector<TwTrayMenuItem> items(2);
    ASSERT_EQ(TwTrayMenuItems(id, items.data(), 2), 2);
    const std::u16string_view first(items[0].text, std::size(items[0].text));
    EXPECT_EQ(first.find(u'\0'), std::size(items[0].text) - 1);
    EXPECT_EQ(first.substr(0, 5), u"mmmmm");
}
