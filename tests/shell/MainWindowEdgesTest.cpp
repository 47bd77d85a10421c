// The main window at the edges of its settings file, its language switch and its tray icon: a settings
// folder made at the save, the window placed at the desktop's edge, the texts a switch must reach and
// the redraw it holds off, the tray's menu and icon over a presentation that has a notification area.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/engine/Procs.h"
#include "app/shell/AppStrings.h"
#include "app/shell/FormMain.h"
#include "app/shell/FormMainLang.h"
#include "app/shell/Links.h"
#include "tests/platform/user32/Recorder.h"
#include "tests/shell/ShellWindows.h"
#include "tests/support/QtPrint.h"
#include "tests/support/windows/MenuScript.h"
#include "tests/support/windows/TrayRecorder.h"
#include "win/shell32/shellapi.h"
#include "win/shell32/trayapi.h"

namespace {

using namespace shell;
using testing_support::FormHarness;

const QByteArray GermanIni = "[INFO]\r\nLangName_InEnglish=German\r\nLangName_Native=Deutsch\r\n[MAIN]\r\n"
                             "Auto=Automatisch\r\nExtractAudioStream=Originalton herausziehen\r\n"
                             "cbProfile_TheLastSessionSettings=Letzte Sitzung\r\n"
                             "cbProfile_DefaultSettings=Voreinstellung\r\nactShowOptions=Optionen...\r\n"
                             "actStayOnTop=Immer oben\r\nlblAudioVolume=Lautst\xC3\xA4rke:\r\n"
                             "chKeepFileDates=Dateidaten behalten\r\n";
const QByteArray EnglishIni = "[INFO]\r\nLangName_InEnglish=English\r\nLangName_Native=English\r\n";

// The window made in a program folder with two languages; Create makes it again once a test has put
// more files there.
class MainWindowEdges : public shell_test::ShellWindows {
protected:
    MainWindowEdges() {
        QDir(Program.QPath()).mkpath("lang");
        QDir(Program.QPath()).mkpath("profiles");
        Program.Write("lang/German.ini", GermanIni);
        Program.Write("lang/English.ini", EnglishIni);
    }
    TFormMain* Create() {
        H = std::make_unique<FormHarness>();
        return Main = H->Create<TFormMain>();
    }
};

// A settings file whose folder does not exist yet (a first start with a fresh configuration folder) is
// written with its folders made.
TEST_F(MainWindowEdges, TheSaveMakesTheSettingsFolder) {
    TFormMain* w = Main;
    engine::AppParams.IniName = Dir.QFile("config/tunewright/TunewrightApp.ini");
    w->EncoderPanel.cbOutDir.SetText(QStringLiteral("/music/out"));
    w->SaveSettingsToIni();
    QFile ini(engine::AppParams.IniName);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("OutDir=/music/out"));
}

// Where the desktop put the window away from the place asked without a word of it (weston puts its
// frame's corner there), the save keeps the place to ask for: the next start shows the window where it
// was closed, not that much further down and right at each start.
TEST_F(MainWindowEdges, TheSavedPlaceIsThePlaceToAskForWhereTheDesktopShiftedTheWindow) {
    TFormMain* w = Main;
    engine::AppParams.IniName = Dir.QFile("TunewrightApp.ini");
    w->SetBounds(300, 200, w->Width(), w->Height());
    struct Shifting : user32_test::NullBackend {
        POINT UntoldShift(HWND) override { return POINT{6, 27}; }
    } desktop;
    twuser::Backend* const presentation = twuser::CurrentBackend();
    twuser::SetBackend(&desktop);
    w->SaveSettingsToIni();
    twuser::SetBackend(presentation);
    QFile ini(engine::AppParams.IniName);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray saved = ini.readAll();
    EXPECT_TRUE(saved.contains("\r\nLeft=294\r\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("\r\nTop=173\r\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("\r\nWidth=" + QByteArray::number(w->Width()) + "\r\n")) << saved.constData();
    EXPECT_EQ(w->Left(), 300); // the model keeps the window's true place: clicks land where the pointer is
}

// A saved place is taken while the window stays within a screen's width to either side and a screen's
// height below the top, its edges included; past them the window opens at 0.
TEST_F(MainWindowEdges, ASavedPlaceIsTakenUpToTheScreensEdges) {
    TFormMain* w = Main;
    const int width = vcl::Screen->Width(), height = vcl::Screen->Height();
    const struct {
        int left, top, expectLeft, expectTop;
    } cases[] = {{width, height, width, height}, {-width, 0, -width, 0}, {width + 1, height + 1, 0, 0},
                 {-width - 1, -1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
        Program.Write("TunewrightApp.ini", "[MAIN]\r\nLeft=" + QByteArray::number(c.left) +
                                               "\r\nTop=" + QByteArray::number(c.top) + "\r\n");
        w->LoadSettingsFromIni();
        EXPECT_EQ(w->Left(), c.expectLeft);
        EXPECT_EQ(w->Top(), c.expectTop);
    }
}

// The switch reaches the actions' hints, the "Auto" items of the combos that have one, and the profile
// combo's own items: the first two always, and a third naming the audio stream copy; with no profile
// and with one. Switching back gives the English texts again.
TEST_F(MainWindowEdges, ASwitchReachesTheHintsTheAutoItemsAndTheProfileCombo) {
    const auto profileItems = [](TFormMain* W) {
        QStringList items;
        for (int i = 0; i < W->cbProfileNew->Items()->Count(); ++i) items << W->cbProfileNew->Items()->Strings(i);
        return items;
    };
    const QStringList english{"The last session settings", "Default encoder settings", "Try extract original audio stream"};
    const QStringList german{"Letzte Sitzung", "Voreinstellung", "Originalton herausziehen"};
    for (const int profiles : {0, 1}) {
        SCOPED_TRACE(profiles);
        if (profiles)
            Program.Write("profiles/x.ini", "[MAIN]\r\nAppName=Tunewright\r\nAppVer=1.5\r\n"
                                            "DisplayName=Try extract original audio stream\r\nSortIndex=1\r\n"
                                            "[AUDIO]\r\nOutputFormat=extract\r\n");
        TFormMain* w = profiles ? Create() : Main;
        ASSERT_EQ(profileItems(w), english.mid(0, 2 + profiles));
        ASSERT_TRUE(SwitchLanguage(QStringLiteral("Deutsch")));
        EXPECT_EQ(profileItems(w), german.mid(0, 2 + profiles));
        EXPECT_EQ(w->actShowOptions->Hint(), "Optionen...");
        EXPECT_EQ(w->actStayOnTop->Hint(), "Immer oben");
        EXPECT_EQ(w->cbAudioStereoMode->Items()->Strings(0), "Automatisch");
        EXPECT_EQ(w->cbAudioAlgoQuality->Items()->Strings(0), "Automatisch");
        ASSERT_TRUE(SwitchLanguage(QStringLiteral("English")));
        EXPECT_EQ(profileItems(w), english.mid(0, 2 + profiles));
        EXPECT_EQ(w->actShowOptions->Hint(), AppStrings->Main.actShowOptions);
        EXPECT_EQ(w->cbAudioStereoMode->Items()->Strings(0), AppStrings->Main.Auto);
    }
}

// Shown, the window draws nothing while a switch changes its texts (no label, combo or toolbar in
// between), and the next paint shows the new language.
TEST_F(MainWindowEdges, ASwitchDrawsNothingUntilTheNextPaint) {
    TFormMain* w = Main;
    w->SetBounds(20, 20, 900, 700);
    w->Show();
    H->Pump();
    const QImage before = H->App().Grab(w->Handle());
    ASSERT_TRUE(SwitchLanguage(QStringLiteral("Deutsch")));
    EXPECT_TRUE(H->App().Grab(w->Handle()) == before) << H->App().SaveScreenshot(w->Handle(), "switch-during.png").toStdString();
    H->Pump();
    EXPECT_FALSE(H->App().Grab(w->Handle()) == before);
}

// Minimised to the tray over a presentation with a notification area, the window leaves the screen and
// the icon is there with the program's name; the icon's menu offers to show the window, a separator
// and Exit, and its first item brings the window back and takes the icon away.
TEST_F(MainWindowEdges, TheTrayIconAndItsMenuBringTheWindowBack) {
    TFormMain* w = Main;
    testing_support::TrayRecorder tray;
    testing_support::MenuScript script(H->App());
    w->Show();
    H->Pump();
    w->actMinimizeToTray->Execute(); // the platform answers whether it has a tray
    EXPECT_FALSE(w->Visible());
    ASSERT_EQ(tray.shown.size(), 1u);
    const int id = tray.shown.begin()->first;
    EXPECT_EQ(tray.shown[id].tip, "Tunewright");

    QStringList items;
    for (int i = 0; i < w->popTi->Items()->Count(); ++i) items << w->popTi->Items()->Items(i)->Caption();
    EXPECT_EQ(items, QStringList({AppStrings->Main.actShowMainWindow, "-", w->actExit->Caption()}));
    script.Then([] {
        ASSERT_EQ(testing_support::MenuScript::MenuWindows().size(), 1u);
        testing_support::MenuScript::Key(VK_DOWN);
        testing_support::MenuScript::Key(VK_RETURN);
    });
    TwTrayEvent(id, WM_RBUTTONDOWN, 1200, 1000);
    TwTrayEvent(id, WM_RBUTTONUP, 1200, 1000);
    H->Pump();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(w->Visible());
    EXPECT_TRUE(tray.shown.empty());
}

// The tray gone (its bar ended) with the window hidden in it, the icon was the window's only way back:
// the window comes back and the icon leaves. The notice with the window shown changes nothing.
TEST_F(MainWindowEdges, TheTrayGoneWithTheWindowInItBringsTheWindowBack) {
    TFormMain* w = Main;
    testing_support::TrayRecorder tray;
    w->Show();
    H->Pump();
    w->actMinimizeToTray->Execute();
    ASSERT_FALSE(w->Visible());
    ASSERT_EQ(tray.shown.size(), 1u);
    const int id = tray.shown.begin()->first;
    TwTrayEvent(id, TWNIN_TRAYGONE, 0, 0);
    H->Pump();
    EXPECT_TRUE(w->Visible());
    EXPECT_TRUE(tray.shown.empty());
    TwTrayEvent(id, TWNIN_TRAYGONE, 0, 0);
    H->Pump();
    EXPECT_TRUE(w->Visible());
}

// Back from the tray a window minimised before comes back normal and a maximised one stays maximised;
// the progress window comes back with it only while a conversion runs.
TEST_F(MainWindowEdges, BackFromTheTrayTheWindowIsRestoredAndTheProgressShowsOnlyWhileConverting) {
    TFormMain* w = Main;
    w->TrayAvailable = [] { return true; };
    auto* progress = H->Create<engine::TFormProgress>();
    FormProgress = progress;
    for (const bool converting : {false, true})
        for (const vcl::TWindowState state : {vcl::wsMinimized, vcl::wsMaximized}) {
            SCOPED_TRACE(testing::Message() << "converting " << converting << ", state " << int(state));
            w->Show();
            w->SetWindowState(vcl::wsNormal);
            w->SetWindowState(state);
            bConverting = converting;
            w->actMinimizeToTray->Execute();
            EXPECT_FALSE(w->Visible());
            w->tiClick(w->ti);
            EXPECT_EQ(w->WindowState(), state == vcl::wsMinimized ? vcl::wsNormal : vcl::wsMaximized);
            EXPECT_EQ(progress->Visible(), converting);
            progress->Hide();
        }
    bConverting = false;
    FormProgress = nullptr;
}

int Launched = 0;
BOOL CALLBACK CountLaunch(const LPCWSTR*, int, LPCWSTR, BOOL) {
    ++Launched;
    return TRUE;
}

// A number outside the links table opens nothing; one inside opens its page.
TEST_F(MainWindowEdges, ALinkNumberOutsideTheTableOpensNothing) {
    TwSetShellLauncher(CountLaunch);
    Launched = 0;
    for (const int index : {-1, int(lnkCount), int(lnkHomePage)}) Main->OpenLink(index);
    TwSetShellLauncher(nullptr);
    EXPECT_EQ(Launched, 1);
}

TEST_F(MainWindowEdges, TheOptionsActionShowsTheOptionsWindow) {
    ASSERT_FALSE(Options->Visible());
    Main->actShowOptions->Execute();
    EXPECT_TRUE(Options->Visible());
}

} // namespace
