// The About window: placeholders filled by the language (the donation text follows it, the rest stay),
// the page address in every place, the window no larger than designed, and its close keys.
#include "app/shell/FormAbout.h"

#include <gtest/gtest.h>

#include "app/engine/Analysis.h"
#include "app/shell/AppStrings.h"
#include "app/shell/EngineLang.h"
#include "app/shell/FormCheckUpdate.h"
#include "app/engine/Procs.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include "tests/support/windows/FormHarness.h"

// The media library keeps what its static options allocate (asked for its version) until the process
// ends: not ours to free. Nor is the copy of LOCPATH the C library loses in each newlocale() under it
// (tests/support/Locales.cpp).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libmediainfo.so\nleak:argz_add_sep\n";
}

namespace {

using shell::String;
using testing_support::FormHarness;

TEST(AboutText, PlaceholdersAreFilledIgnoringCaseTheAddressEverywhere) {
    const String tpl =
        QStringLiteral("%app_name% %APP_NAME% v%App_Version% %APP_URL%|%app_url% %DONATION% %FFMPEG_VERSION% %MediaInfo_Version%");
    shell::TAboutModuleStrings about;
    about.Donation = QStringLiteral("SPENDE");
    const String url = shell::WebSite + QStringLiteral("/products/tunewright/");
    EXPECT_EQ(shell::FillAboutText(tpl, about, QStringLiteral("5.1.9"), QStringLiteral("23.04")),
              QStringLiteral("Tunewright %APP_NAME% v1.5  64-bit ") + url + u'|' + url + QStringLiteral(" SPENDE 5.1.9 23.04"));
    // A tool not found names no version.
    EXPECT_TRUE(shell::FillAboutText(tpl, shell::TAboutModuleStrings(), QString(), QString()).endsWith(QStringLiteral(" - -")));
}

TEST(AboutText, TheVersionIsTheWordAfterVersionInTheToolsLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026 the FFmpeg developers", "5.1.9-0+deb12u1"},
        {"ffmpeg version N-100739-gda607832b5 Copyright", "N-100739-gda607832b5"},
        {"MediaInfoLib - v23.04", "23.04"},
        {"FFMPEG VERSION  7.0", "7.0"},
        {"very odd tool 2.0", "very odd tool 2.0"}, // no version word: the whole line
    };
    for (const auto& [line, version] : cases)
        EXPECT_EQ(engine::VersionInLine(QString::fromUtf8(line)), QString::fromUtf8(version)) << line;
}

// About names what the tools found say they are: the encoder's -version line, the library's own version.
TEST(AboutWindow, NamesTheVersionsOfTheToolsFoundOrNone) {
    testing_support::TempDir dir;
    const QString fake = dir.Write(QStringLiteral("ffmpeg"),
                                   "#!/bin/sh\necho 'ffmpeg version 9.9-fake Copyright (c) the developers'\necho 'built with cc'\n");
    QFile(fake).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const engine::TAppParams saved = engine::AppParams;
    engine::AppParams.ffmpeg = fake;
    FormHarness h;
    h.Create<vcl::TForm>(); // the main window
    auto* about = h.Create<shell::TFormAbout>();
    about->Show();
    h.Pump();
    EXPECT_EQ(about->FFmpegVersion, QStringLiteral("9.9-fake"));
    EXPECT_TRUE(about->htt->Text().contains(QStringLiteral(">9.9-fake<"))) << about->htt->Text().toStdString();
    const QString lib = engine::GetMediaInfoDll(engine::AppParams);
    if (!lib.isEmpty()) {
        EXPECT_FALSE(about->MediaInfoVersion.isEmpty());
        EXPECT_NE(about->MediaInfoVersion, QStringLiteral("20.09.0.0"));
        EXPECT_TRUE(about->MediaInfoVersion.front().isDigit()) << about->MediaInfoVersion.toStdString();
    }
    about->Hide();
    engine::AppParams.ffmpeg = dir.QFile(QStringLiteral("none"));
    const QString path = qgetenv("PATH");
    qputenv("PATH", dir.QPath().toLocal8Bit() + "/missing");
    about->Show();
    h.Pump();
    qputenv("PATH", path.toLocal8Bit());
    EXPECT_EQ(about->FFmpegVersion, QString());
    EXPECT_FALSE(about->htt->Text().contains(QStringLiteral("9.9-fake")));
    engine::AppParams = saved;
}

// Every word the program writes in the window, and the statuses of a file without sound, come from the
// language file.
TEST(AboutText, EveryWordOfTheWindowAndTheNoSoundStatusesComeFromTheLanguage) {
    shell::TAppStrings german;
    german.LoadFromFile(QString::fromUtf8(TW_GERMAN_INI));
    const String text = shell::FillAboutText(String::fromUtf16(shell::AboutTemplate), german.About, QString(), QString());
    for (const char* english : {"Free software", "The Tunewright developers", "Other open source projects"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(english))) << english;
    for (const char* words : {"Freie Software", "Die Tunewright-Entwickler", "Weitere im Programm verwendete"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words;

    const engine::TNoAudioTexts no = shell::GetNoAudioTexts(german);
    engine::TVideoFileInfo info;
    info.FileSize = 0;
    EXPECT_EQ(engine::NoAudioReason(info, true, no), QString::fromUtf8("Leere Datei"));
    info.FileSize = 5;
    EXPECT_EQ(engine::NoAudioReason(info, true, no), QString::fromUtf8("Keine Mediendatei"));
    info.NumberOfVideoStreams = 1;
    EXPECT_EQ(engine::NoAudioReason(info, true, no), QString::fromUtf8("Kein Audiostream"));
}

// A language's mark-up that asks for a font too large for any window still leaves what follows it in
// sight: the encoder's block, next after the donation text, is drawn.
TEST(AboutWindow, AHugeFontInTheLanguageLeavesTheRestInSight) {
    FormHarness h;
    h.Create<vcl::TForm>(); // the main window
    auto* about = h.Create<shell::TFormAbout>();
    shell::TAppStrings strings;
    strings.About.Donation = QStringLiteral("<fs:20000>o");
    about->SetLang(strings);
    about->Show();
    h.Pump();
    const QImage shot = h.App().Grab(about->Handle());
    int band = 0; // the encoder block's background
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) band += (shot.pixel(x, y) & 0xFFFFFF) == 0xC8E9FD;
    EXPECT_GT(band, 1000);
    h.App().SaveScreenshot(about->Handle(), QStringLiteral("about-huge-font.png"));
}

TEST(AboutWindow, TheLanguageRefillsTheTemplateAndTheKeysClose) {
    FormHarness h;
    h.Create<vcl::TForm>(); // the main window
    auto* about = h.Create<shell::TFormAbout>();
    EXPECT_TRUE(about->httText.contains(QStringLiteral("%DONATION%")));
    EXPECT_TRUE(about->htt->Text().contains(QStringLiteral("<b><a:")));
    EXPECT_TRUE(about->htt->Text().contains(QStringLiteral(">DONATION</a>")));
    EXPECT_FALSE(about->htt->Text().contains(u'%'));
    EXPECT_EQ(about->Constraints()->MaxWidth(), about->Width());

    shell::TAppStrings german;
    german.About.Caption = QStringLiteral("Über");
    german.About.Donation = QStringLiteral("SPENDE");
    about->SetLang(german);
    EXPECT_EQ(about->Caption(), QStringLiteral("Über"));
    EXPECT_TRUE(about->htt->Text().contains(QStringLiteral(">SPENDE</a>")));
    EXPECT_FALSE(about->htt->Text().contains(QStringLiteral("DONATION")));

    vcl::TAction mainAbout(nullptr);
    mainAbout.SetShortCut(VK_F1);
    about->TakeShortCutOf(&mainAbout);
    for (UINT key : {UINT(VK_ESCAPE), UINT(VK_F1)}) {
        about->Show();
        h.Pump();
        h.Keys(key);
        EXPECT_FALSE(about->Visible()) << key;
    }
}

} // namespace
