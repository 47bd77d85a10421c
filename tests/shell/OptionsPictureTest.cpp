// The options window on a real X server with real input: F12 opens it from the main window, the
// arrow keys in the style list choose Carbon, and the main window and the options window repaint in
// that style; both are compared with expected pictures. ctest runs it as shell_xdotool_options.
#include <QDir>

#include "app/engine/Procs.h"
#include "app/shell/FormDirList.h"
#include "app/shell/FormMain.h"
#include "app/shell/FormOptions.h"
#include "app/shell/MainStyle.h"
#include "app/shell/VisualStyles.h"
#include "skins/SkSkins.h"
#include "tests/shell/ScreenPicture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace shell;
using testing_support::FormHarness;

// Real key presses through the X server, each handled by the program before the next is sent.
void XKeys(FormHarness& H, const QStringList& Keys) {
    for (const QString& key : Keys) ASSERT_TRUE(testing_support::Xdotool(H, {QStringLiteral("key"), key}));
}

TEST(OptionsWindowPicture, F12ThenAStyleFromTheListRepaintsTheWindows) {
    if (!shell_test::OnXServer() || !qEnvironmentVariableIsSet("TW_XDOTOOL"))
        GTEST_SKIP() << "needs a real X server and xdotool; ctest runs it as shell_xdotool_options";
    testing_support::TempDir program;
    shell_test::StyledProgram(program);
    StartArgs = QStringList();
    FormHarness h;
    auto* main = h.Create<TFormMain>();
    main->SetBorderStyle(vcl::bsNone);
    auto* options = h.Create<TFormOptions>();
    options->SetBorderStyle(vcl::bsNone);
    h.Create<TFormListFileEdit>();
    ASSERT_TRUE(VisualStyles);
    main->Show();
    h.Pump();
    main->SetFocus();
    h.Pump();
    // Without a window manager the keys go to the window under the pointer: the main window opens where
    // the settings put it, and the options window opens centred on it.
    ASSERT_TRUE(testing_support::WaitUntilShown(h, main));
    const vcl::TRect r = main->BoundsRect();
    ASSERT_TRUE(testing_support::Xdotool(h, {QStringLiteral("mousemove"), QString::number((r.Left + r.Right) / 2),
                                             QString::number((r.Top + r.Bottom) / 2)}));
    XKeys(h, {QStringLiteral("F12")});
    ASSERT_TRUE(options->Visible()) << "F12 opened no options window";

    // the style list has the focus after the language list; Down moves its choice item by item
    const int from = options->cbVisualStyles->ItemIndex();
    const int carbon = options->cbVisualStyles->Items()->IndexOf(QStringLiteral("Carbon"));
    ASSERT_GE(carbon, 0);
    options->cbVisualStyles->SetFocus();
    h.Pump();
    QStringList downs;
    for (int i = from; i < carbon; ++i) downs << QStringLiteral("Down");
    XKeys(h, downs);
    EXPECT_EQ(engine::AppParams.StyleName, QStringLiteral("Carbon"));
    EXPECT_EQ(skins::GetSkinManager()->CurrentSkinName(), QStringLiteral("Carbon"));
    shell_test::ComparePicture(h, options, "options-carbon");

    XKeys(h, {QStringLiteral("F12")}); // the key that opened the window closes it
    EXPECT_FALSE(options->Visible());
    shell_test::ComparePicture(h, main, "mainwindow-carbon");

    // and once more, to a light style further down the list
    XKeys(h, {QStringLiteral("F12")});
    ASSERT_TRUE(options->Visible());
    const int luna = options->cbVisualStyles->Items()->IndexOf(QStringLiteral("Luna"));
    ASSERT_GT(luna, carbon);
    options->cbVisualStyles->SetFocus();
    h.Pump();
    downs.clear();
    for (int i = options->cbVisualStyles->ItemIndex(); i < luna; ++i) downs << QStringLiteral("Down");
    XKeys(h, downs);
    EXPECT_EQ(engine::AppParams.StyleName, QStringLiteral("Luna"));
    EXPECT_FALSE(engine::AppParams.DarkStyle);
    XKeys(h, {QStringLiteral("Escape")});
    EXPECT_FALSE(options->Visible());
    shell_test::ComparePicture(h, main, "mainwindow-luna");
    ChangeVisualStyle(QStringLiteral("Windows"));
    VisualStyles.reset();
    engine::SetProgramDirOverride({});
    StartArgs.reset();
}

TEST(OptionsWindowPicture, FolderListEditorWithThreeRows) {
    if (!shell_test::OnXServer()) GTEST_SKIP() << "needs a real X server; ctest runs it as shell_xdotool_options";
    testing_support::TempDir program;
    shell_test::CopyBuiltIcons(program.QPath()); // the toolbar's pictures
    engine::SetProgramDirOverride(program.QPath());
    StartArgs = QStringList();
    FormHarness h;
    h.Create<TFormMain>();
    auto* editor = h.Create<TFormListFileEdit>();
    editor->SetBorderStyle(vcl::bsNone);
    editor->SetBounds(30, 30, 620, 260);
    engine::TListFileArray items = {{true, QStringLiteral("/home/user/Music")}, {false, QStringLiteral("/srv/media/podcasts")}};
    editor->LoadGridData(items, QStringLiteral("/tmp/converted"));
    editor->Show();
    h.Pump();
    shell_test::ComparePicture(h, editor, "folder-list-editor");
    engine::SetProgramDirOverride({});
    StartArgs.reset();
}

// Last: the real box leaves the X server with the input focus elsewhere than the other tests expect.
// A modal box that opens over the options window (which stays on top) takes a real click where the two
// overlap: the screen shows the box there, so the click is the box's, in the classic look.
TEST(OptionsWindowPicture, AClickOnAModalBoxOverTheOptionsWindowReachesTheBox) {
    if (!shell_test::OnXServer() || !qEnvironmentVariableIsSet("TW_XDOTOOL"))
        GTEST_SKIP() << "needs a real X server and xdotool; ctest runs it as shell_xdotool_options";
    testing_support::TempDir program;
    engine::SetProgramDirOverride(program.QPath());
    StartArgs = QStringList();
    FormHarness h;
    auto* main = h.Create<TFormMain>();
    main->SetBorderStyle(vcl::bsNone);
    auto* options = h.Create<TFormOptions>();
    options->SetBorderStyle(vcl::bsNone);
    main->Show();
    options->Show();
    h.Pump();
    ASSERT_TRUE(GetWindowLongW(options->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The real box, not the harness's answer; its own modal loop runs the clicks on a real clock.
    const TwMessageBoxProc scripted = TwSetMessageBoxHandler(nullptr);
    TwUseRealClock();
    static HWND optionsWindow;
    static int clicked;
    optionsWindow = options->Handle();
    clicked = 0;
    const UINT_PTR tick = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
        const HWND box = FindWindowW(u"#32770", nullptr);
        if (clicked || !box || !IsWindowVisible(box)) return;
        RECT ok{}, shown{};
        GetWindowRect(GetDlgItem(box, IDOK), &ok);
        GetWindowRect(optionsWindow, &shown);
        const POINT at{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2};
        clicked = PtInRect(&shown, at) ? 1 : -1;  // the button must lie over the options window
        if (clicked < 0) {
            EndDialog(box, IDABORT);
            return;
        }
        QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x),
                                                            QString::number(at.y), QStringLiteral("click"), QStringLiteral("1")});
    });
    const UINT_PTR guard = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) {
        if (const HWND box = FindWindowW(u"#32770", nullptr)) EndDialog(box, IDCANCEL);
    });
    const int answer = MessageBoxW(main->Handle(), u"Convert the three files to MP3?", u"Tunewright", MB_OKCANCEL | MB_ICONQUESTION);
    KillTimer(nullptr, tick);
    KillTimer(nullptr, guard);
    TwUseManualClock(GetTickCount64());
    TwSetMessageBoxHandler(scripted);
    EXPECT_EQ(clicked, 1) << "the box's OK button lies over the options window";
    EXPECT_EQ(answer, IDOK) << "the click reached the box";
    // The pointer goes out of the way of the next pictures.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("1010")});
    engine::SetProgramDirOverride({});
    StartArgs.reset();
}

} // namespace
