// The error log and tools information windows in a language: their captions, their buttons' captions
// and hints (the buttons show their caption as the hint), the log's file filter, from the language a
// window finds at its start or is given later; the strip's border and the report's read-only lines; the
// main window's template button, whose look their buttons copy.
#include "app/shell/FormErrors.h"

#include <gtest/gtest.h>

#include "app/shell/AppStrings.h"
#include "tests/shell/ShellWindows.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"

namespace {

using shell::String;
using testing_support::FormHarness;
using testing_support::TempDir;

std::unique_ptr<shell::TAppStrings> German(TempDir& Dir) {
    auto s = std::make_unique<shell::TAppStrings>();
    s->LoadFromFile(Dir.Write("de.lng", "[Errors]\r\nCaption=Fehler\r\nactClose=Schliessen\r\nactSaveLog=Speichern...\r\n"
                                        "actClearLog=Protokoll leeren\r\ndlgSaveLogFilter=Protokolldatei\r\n"
                                        "[ToolsInfo]\r\nCaption=Werkzeuginformationen\r\n"));
    return s;
}

// The action's caption and hint, and the button's hint, are the text.
void ExpectNamed(vcl::TAction* Action, components::TKwpPngButton* Button, const char* Text) {
    EXPECT_EQ(Action->Caption(), Text);
    EXPECT_EQ(Action->Hint(), Text);
    EXPECT_EQ(Button->Hint(), Text);
}

TEST(ErrorWindowsLanguage, AtTheStartAndLaterTheCaptionsButtonsAndHintsFollowTheLanguage) {
    TempDir dir;
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "the language in place at the start" : "the language given later");
        // The program's language, which a window reads when it is created.
        std::unique_ptr<shell::TAppStrings> saved = std::move(shell::AppStrings);
        if (atStart) shell::AppStrings = German(dir);
        FormHarness h;
        h.Create<vcl::TForm>(); // the main window
        auto* errors = h.Create<shell::TFormErrors>();
        auto* tools = h.Create<shell::TFormToolsInfo>();
        if (!atStart) {
            EXPECT_EQ(errors->Caption(), "Errors");
            const auto german = German(dir);
            errors->SetLang(*german);
            tools->SetLang(*german);
        }
        shell::AppStrings = std::move(saved);
        EXPECT_EQ(errors->Caption(), "Fehler");
        ExpectNamed(errors->actClose, errors->btnClose, "Schliessen");
        ExpectNamed(errors->actSaveLog, errors->btnSaveLog, "Speichern...");
        ExpectNamed(errors->actClearLog, errors->btnClearLog, "Protokoll leeren");
        EXPECT_EQ(errors->dlgSaveLog->Filter(), "Protokolldatei|*.log");
        EXPECT_EQ(tools->Caption(), "Werkzeuginformationen");
        ExpectNamed(tools->actClose, tools->btnClose, "Schliessen"); // the error log's word for Close
    }
}

TEST(ErrorWindowsLanguage, TheStripsHaveABorderAndTheReportIsReadOnlyUnwrapped) {
    FormHarness h;
    h.Create<vcl::TForm>(); // the main window
    auto* errors = h.Create<shell::TFormErrors>();
    auto* tools = h.Create<shell::TFormToolsInfo>();
    EXPECT_TRUE(errors->pnBottom->Appearance()->DrawBorder());
    EXPECT_TRUE(tools->pnBottom->Appearance()->DrawBorder());
    EXPECT_TRUE(tools->me->ReadOnly());
    EXPECT_FALSE(tools->me->WordWrap());
}

// Beside the program's main window, their buttons copy its template button's look.
class ErrorWindowsBesideTheMainWindow : public shell_test::ShellWindows {};

TEST_F(ErrorWindowsBesideTheMainWindow, TheirButtonsTakeTheMainWindowsTemplate) {
    auto* errors = H->Create<shell::TFormErrors>();
    auto* tools = H->Create<shell::TFormToolsInfo>();
    ASSERT_NE(Main->btnT, nullptr);
    EXPECT_EQ(errors->TemplateButton, Main->btnT);
    EXPECT_EQ(tools->TemplateButton, Main->btnT);
}

} // namespace
