// Message boxes: answered by the installed handler, or shown as a real dialog and answered by input.
#include "ControlsFixture.h"
#include "tests/support/Locales.h"
#include "win/kernel32/Utf8.h"

#include <cerrno>
#include <cstring>
#include <locale.h>

using namespace user32_test;

namespace {

class MessageBoxTest : public WindowTest {
protected:
    ~MessageBoxTest() override { TwSetMessageBoxHandler(nullptr); }
    // Runs MessageBoxW; `answer` acts on the box once it is shown (it gets the box's handle).
    int Show(const char16_t* text, UINT type, std::function<void(HWND)> answer, HWND owner = nullptr) {
        bool done = false;
        app.OnIdle([&] {
            if (done) return;
            HWND box = FindWindowW(u"#32770", u"Box");
            if (!box || !IsWindowVisible(box)) return;
            done = true;
            shown = box;
            Inspect(box);
            answer(box);
        });
        const int r = MessageBoxW(owner, text, u"Box", type);
        app.OnIdle(nullptr);
        return r;
    }
    void Inspect(HWND box) {
        buttons.clear();
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            WCHAR cls[16];
            GetClassNameW(c, cls, 16);
            if (QString::fromUtf16(cls).compare("Button", Qt::CaseInsensitive) == 0) buttons.push_back(GetDlgCtrlID(c));
        }
        focused = GetDlgCtrlID(GetFocus());
        GetWindowRect(box, &boxRect);
        if (HWND t = GetDlgItem(box, 0xFFFF)) {
            GetWindowRect(t, &textRect);
            text = Text(t);
        }
        userData = GetWindowLongPtrW(box, GWLP_USERDATA);
    }
    static void Key(UINT vk) {
        TwInputKey(vk, TRUE, FALSE, nullptr, FALSE);
        TwInputKey(vk, FALSE, FALSE, nullptr, FALSE);
    }
    static void ClickButton(HWND box, int id) {
        const POINT p = testing_support::HeadlessApp::ToScreen(GetDlgItem(box, id), {10, 10});
        TwInputMouseMove(p.x, p.y);
        TwInputMouseButton(p.x, p.y, TW_BUTTON_LEFT, TRUE);
        TwInputMouseButton(p.x, p.y, TW_BUTTON_LEFT, FALSE);
    }
    HWND shown = nullptr;
    std::vector<int> buttons;
    int focused = 0;
    RECT boxRect{}, textRect{};
    std::u16string text;
    LONG_PTR userData = 0;
};

struct Handled {
    static inline std::u16string text, caption;
    static inline UINT type = 0;
    static int CALLBACK Proc(HWND, LPCWSTR t, LPCWSTR c, UINT ty) {
        text = t, caption = c, type = ty;
        return IDNO;
    }
};

struct BoxCase {
    UINT type;
    std::vector<int> buttons;
    int focused;  // the default button
};

class MessageBoxKinds : public MessageBoxTest, public ::testing::WithParamInterface<BoxCase> {};

} // namespace

TEST_F(MessageBoxTest, TheHandlerAnswersWithoutAWindow) {
    TwSetMessageBoxHandler(Handled::Proc);
    EXPECT_EQ(MessageBoxW(nullptr, u"Delete?", u"Question", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(Handled::text, u"Delete?");
    EXPECT_EQ(Handled::caption, u"Question");
    EXPECT_EQ(Handled::type, UINT(MB_YESNO | MB_ICONQUESTION));
    MSGBOXPARAMSW p{};
    p.cbSize = sizeof p;
    p.lpszText = u"Again";
    p.dwStyle = MB_OK;
    EXPECT_EQ(MessageBoxIndirectW(&p), IDNO);
    EXPECT_EQ(Handled::caption, u"Error");  // no caption: the system's
}

// With nobody to answer, a box goes to standard error with its names' own bytes (a byte that is not
// UTF-8 is carried as U+DC00 + the byte) and gets the answer that changes nothing.
TEST_F(MessageBoxTest, TheAnswerWithoutADisplayWritesNamesByTheirBytes) {
    TwSetMessageBoxHandler(TwAnswerWithoutDisplay);
    testing::internal::CaptureStderr();
    const int answer = MessageBoxW(nullptr, u"Delete caf\xDCE9 and caf\u00e9?", u"Qu\u00e9stion", MB_YESNOCANCEL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Qu\xC3\xA9stion: Delete caf\xE9 and caf\xC3\xA9?\n");
    EXPECT_EQ(answer, IDCANCEL);
}

// The system's own words and a name that is not UTF-8 read in the user's charset, as the file dialogs
// show names: strerror in a KOI8-R locale is Russian there, not a row of U+FFFD. The rest stays as it is.
TEST_F(MessageBoxTest, TheSystemsWordsAndNamesShowInTheUsersCharset) {
    const QString locPath = testing_support::MadeLocale(QStringLiteral("ru_RU.KOI8-R"));
    if (locPath.isEmpty()) GTEST_SKIP() << "localedef cannot make ru_RU.KOI8-R";
    testing_support::TLocaleEnvironment env(locPath, QStringLiteral("ru_RU.KOI8-R"));
    const locale_t ru = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    ASSERT_NE(ru, static_cast<locale_t>(nullptr));
    const std::string reason = strerror_l(ENOENT, ru);
    freelocale(ru);
    if (reason == "No such file or directory") GTEST_SKIP() << "the C library's Russian texts (libc-l10n) are missing";
    const std::string bytes = "Cannot open \"\xF0\xC5\xD3\xCE\xD1.webm\" (caf\xC3\xA9). " + reason;
    const std::u16string text = winkernel::Utf8ToUtf16(bytes.data(), bytes.size()); // KOI8-R bytes carried
    Show(text.c_str(), MB_OK, [](HWND) { Key(VK_RETURN); });
    EXPECT_EQ(QString::fromStdU16String(this->text),
              QString::fromUtf8("Cannot open \"Песня.webm\" (café). Нет такого файла или каталога"));
}

TEST_P(MessageBoxKinds, ShowsTheButtonsOfItsTypeWithTheDefaultFocused) {
    const int r = Show(u"Continue?", GetParam().type, [](HWND) { Key(VK_RETURN); });
    EXPECT_EQ(buttons, GetParam().buttons);
    EXPECT_EQ(focused, GetParam().focused);
    EXPECT_EQ(r, GetParam().focused);  // Enter presses the default button
    EXPECT_EQ(text, u"Continue?");
    EXPECT_NE(userData, 0);
}

INSTANTIATE_TEST_SUITE_P(Types, MessageBoxKinds, ::testing::Values(
    BoxCase{MB_OK, {IDOK}, IDOK},
    BoxCase{MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
    BoxCase{MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDYES},
    BoxCase{MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
    BoxCase{MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
    BoxCase{MB_RETRYCANCEL | MB_ICONHAND, {IDRETRY, IDCANCEL}, IDRETRY}));

TEST_F(MessageBoxTest, AScriptedClickAnswersAndTheOwnerComesBack) {
    HWND owner = TopLevel();
    bool ownerDisabled = false;
    const int r = Show(u"Overwrite?", MB_YESNO, [&](HWND box) {
        ownerDisabled = !IsWindowEnabled(owner);
        ClickButton(box, IDNO);
    }, owner);
    EXPECT_EQ(r, IDNO);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(shown));
}

TEST_F(MessageBoxTest, EscapeGivesOkOnAnOkBoxAndIsIgnoredWithoutCancel) {
    EXPECT_EQ(Show(u"Done", MB_OK, [](HWND) { Key(VK_ESCAPE); }), IDOK);
    EXPECT_EQ(Show(u"Sure?", MB_YESNO, [](HWND box) {
                  Key(VK_ESCAPE);  // nothing happens: the next input decides
                  ClickButton(box, IDYES);
              }),
              IDYES);
}

TEST_F(MessageBoxTest, LongTextWrapsAndWidensTheBoxWithinLimits) {
    Show(u"Short", MB_OK, [](HWND) { Key(VK_RETURN); });
    const RECT shortBox = boxRect, shortText = textRect;
    std::u16string longText;
    for (int i = 0; i < 60; ++i) longText += u"word" + QString::number(i).toStdU16String() + u" ";
    Show(longText.c_str(), MB_OK | MB_ICONINFORMATION, [](HWND) { Key(VK_RETURN); });
    EXPECT_GT(boxRect.right - boxRect.left, shortBox.right - shortBox.left);
    EXPECT_LE(textRect.right - textRect.left, testing_support::HeadlessApp::ScreenWidth / 2);
    EXPECT_GT(textRect.bottom - textRect.top, 2 * (shortText.bottom - shortText.top));  // several lines
    EXPECT_GT(textRect.left - boxRect.left, 32);  // the icon stands left of the text
    // Centred on the screen's work area.
    EXPECT_NEAR((boxRect.left + boxRect.right) / 2, testing_support::HeadlessApp::ScreenWidth / 2, 2);
}

// A box belongs to the window that asked (so the desktop keeps it above that window) and opens centred
// on it, whole inside the work area; an owner that is hidden or an icon has no place, so the box is
// centred on the work area.
TEST_F(MessageBoxTest, ABoxIsOwnedByItsWindowAndCentredOnItWithinTheWorkArea) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &mi);
    const RECT work = mi.rcWork;
    const auto centreX = [](const RECT& r) { return (r.left + r.right) / 2; };
    const auto centreY = [](const RECT& r) { return (r.top + r.bottom) / 2; };
    enum Shown { Normal, Iconic, Hidden };
    const struct {
        RECT Owner;
        Shown State;
    } cases[] = {
        {{40, 60, 440, 360}, Normal},   // top left, well away from the screen's centre
        {{900, 700, 1240, 980}, Normal}, // bottom right
        {{1100, 900, 1500, 1300}, Normal}, // partly off the screen: the box stays whole on it
        {{40, 60, 440, 360}, Iconic},
        {{40, 60, 440, 360}, Hidden},
    };
    for (const auto& c : cases) {
        HWND owner = TopLevel(WS_OVERLAPPEDWINDOW | (c.State == Hidden ? 0 : WS_VISIBLE), c.Owner);
        if (c.State == Iconic) ShowWindow(owner, SW_MINIMIZE);
        HWND boxOwner = nullptr;
        Show(u"Overwrite?", MB_YESNO, [&](HWND box) {
            boxOwner = GetWindow(box, GW_OWNER);
            Key(VK_RETURN);
        }, owner);
        const std::string what = std::to_string(c.Owner.left) + "," + std::to_string(c.Owner.top) + " state " +
                                 std::to_string(int(c.State));
        EXPECT_EQ(boxOwner, owner) << what;
        EXPECT_TRUE(boxRect.left >= work.left && boxRect.top >= work.top && boxRect.right <= work.right &&
                    boxRect.bottom <= work.bottom)
            << what;
        const RECT area = c.State == Normal ? c.Owner : work;
        const bool clipped = area.right > work.right || area.bottom > work.bottom;
        if (!clipped) {
            EXPECT_NEAR(centreX(boxRect), centreX(area), 2) << what;
            EXPECT_NEAR(centreY(boxRect), centreY(area), 2) << what;
        } else {
            EXPECT_EQ(boxRect.right, work.right) << what;
            EXPECT_EQ(boxRect.bottom, work.bottom) << what;
        }
        DestroyWindow(owner);
    }
}
