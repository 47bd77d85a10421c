// The progress window over a real run: what it shows from the encoder's lines, its Abort button, F8,
// closing while converting, the abort timer and its saved settings.
#include "app/engine/FormProgress.h"
#include "tests/engine/PumpedProgress.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>

#include "app/engine/Procs.h"
#include "base/MemIniFile.h"
#include "rtl/Files.h"
#include "tests/support/Locales.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"
#include "tests/support/OpusAnalysis.h"
#include "tests/support/windows/FormHarness.h"

namespace {

using engine::String;
using testing_support::FormHarness;
using engine_test::PumpedProgress;
using testing_support::TempDir;

class FormProgress : public ::testing::Test {
protected:
    void SetUp() override {
        engine::InitAppParams(Params);
        Params.ffmpeg = QStringLiteral(TW_FAKE_ENCODER);
        Params.IniName = Dir.QFile("settings.ini");
        H.Create<vcl::TForm>(); // the main window: the progress window is not the application's main form
        Form = H.Create<PumpedProgress>();
    }
    void Attach() {
        Run = std::make_unique<engine::TConversionRun>(Panel, Rows, *Form, Params);
        Run->Analyse = [](const String& FileName, const String&) {
            return test_support::OpusAnalysis(FileName, 40);
        };
        Run->ErrorOutput = [](const String&) {};
        Form->SetRun(Run.get());
    }
    QString AddRow(const QString& Name) {
        engine::TFileRow row;
        row.Info.FileName = Dir.QFile(Name);
        QFile f(row.Info.FileName);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("media");
        Rows.Rows.push_back(row);
        return row.Info.FileName;
    }
    // Feeds encoder lines through the run's line handler, as the runner does.
    void Feed(int FileNo, int Files, int64_t Expected, const QStringList& Lines) {
        Run->CurrentFileNo = FileNo;
        Run->FilesToConvert = Files;
        Run->ExpectedDurationSec = Expected;
        for (const QString& line : Lines) {
            Run->EncoderOutputList.Add(line);
            Run->OnEncoderLine();
        }
    }

    TempDir Dir;
    FormHarness H;
    engine::TAppParams Params;
    engine::TEncoderPanel Panel;
    engine::TFileRows Rows;
    std::unique_ptr<engine::TConversionRun> Run;
    PumpedProgress* Form = nullptr;
};

TEST_F(FormProgress, StartsWithItsTextsAndAnEmptyDisplay) {
    EXPECT_EQ(Form->Caption(), "Conversion");
    EXPECT_EQ(Form->lblStatusDesc->Caption(), "Status:");
    EXPECT_EQ(Form->lblSpeedDesc->Caption(), "Speed:");
    EXPECT_EQ(Form->chCloseAfterConversion->Caption(), "Close after conversion");
    EXPECT_EQ(Form->btnAbort->Caption(), "Close"); // idle: the button only closes
    EXPECT_EQ(Form->lblStatus->Caption(), "");
    EXPECT_TRUE(Form->chCloseAfterConversion->Checked());
    EXPECT_EQ(Form->pbFile->Position(), 0);
    EXPECT_EQ(Form->ClientHeight(), 226);
    EXPECT_FALSE(Form->tmAbort->Enabled()); // no forced stop is armed while idle
}

// Names and the system's words read in the user's charset, as the file dialogs show names; a name
// holding a line break shows it escaped, on its one line.
TEST_F(FormProgress, NamesAndReasonsShowInTheLocalesCharset) {
    const QString locPath = testing_support::MadeLocale(QStringLiteral("ru_RU.KOI8-R"));
    if (locPath.isEmpty()) GTEST_SKIP() << "localedef cannot make ru_RU.KOI8-R";
    testing_support::TLocaleEnvironment locale(locPath, QStringLiteral("ru_RU.KOI8-R"));
    const String song = rtl::FromNative("/in/\xF0\xC5\xD3\xCE\xD1.webm");
    Form->SetInputFile(song);
    Form->SetOutputFile(QStringLiteral("/out/new\nline.mp3"));
    Form->SetStatus(QStringLiteral("Error (") + rtl::FromNative("\xEE\xC5\xD4") + u')', -1);
    EXPECT_EQ(Form->lblInputFile->Caption(), QString::fromUtf8("/in/Песня.webm"));
    EXPECT_EQ(Form->lblOutputFile->Caption(), QStringLiteral("/out/new\\nline.mp3"));
    EXPECT_EQ(Form->lblStatus->Caption(), QString::fromUtf8("Error (Нет)"));
}

// What the window shows, as drawn: one plain face without a border, the descriptions right-aligned to
// one column, and a square bar whose fill stacks its levels from the left.
TEST_F(FormProgress, DrawsAPlainFaceRightAlignedDescriptionsAndAStackedSquareBar) {
    Form->Show();
    Form->pbFile->SetPosition(95);
    H.Pump();
    const QImage shot = H.App().Grab(Form->Handle());
    const int right = shot.width() - 1, bottom = shot.height() - 1;
    const QRgb face = shot.pixel(4, 100);
    for (const QPoint p : {QPoint(0, 0), QPoint(4, 0), QPoint(4, bottom), QPoint(0, bottom), QPoint(right, 0),
                           QPoint(right, 120), QPoint(right, bottom), QPoint(300, 0)})
        EXPECT_EQ(shot.pixel(p), face) << p.x() << "," << p.y();

    vcl::TControl* descs[] = {Form->lblStatusDesc, Form->lblTimeDesc, Form->lblSpeedDesc, Form->lblProgress};
    for (vcl::TControl* d : descs) {
        const vcl::TRect r = d->BoundsRect();
        int lastDark = -1;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (qGray(shot.pixel(x, y)) < 100) lastDark = std::max(lastDark, x);
        EXPECT_GE(lastDark, r.Right - 4) << d->Caption().toStdString();
    }

    const vcl::TRect bar = Form->pbFile->BoundsRect();
    EXPECT_EQ(shot.pixel(bar.Left, bar.Top), shot.pixel(bar.Left + 20, bar.Top)); // the frame reaches the corner
    auto green = [&](int x) {
        const QColor c = shot.pixelColor(x, (bar.Top + bar.Bottom) / 2);
        return c.green() > c.red() + 50 && c.green() > c.blue() + 50;
    };
    EXPECT_TRUE(green(bar.Left + 4));                                 // the first level at the start
    EXPECT_FALSE(green(bar.Left + (bar.Right - bar.Left) * 93 / 100)); // the last one at the end
}

TEST_F(FormProgress, ShowsTheEncoderValuesAndPercentOfRealLines) {
    Attach();
    Form->Show();
    Feed(2, 5, 40,
         {QStringLiteral("Press [q] to stop, [?] for help"),
          QStringLiteral("size=     512kB time=00:00:10.00 bitrate= 419.4kbits/s speed=20.1x")});

    EXPECT_EQ(Form->lblStatus->Caption(), "Converting file: 2 / 5  ::::  Complete: 25 %");
    EXPECT_EQ(Form->pbFile->Position(), 25);
    EXPECT_EQ(Form->pbFile->Percentage(), 25);
    EXPECT_EQ(Form->Caption(), "Progress: 25% (2 / 5)");
    EXPECT_EQ(Form->lblTime->Caption(), "00:00:10.00 / 00:00:40");
    EXPECT_EQ(Form->lblSize->Caption(), "512.00 KB");
    EXPECT_EQ(Form->lblBitrate->Caption(), "419.4 kbits/s");
    EXPECT_EQ(Form->lblSpeed->Caption(), "20.1x");
    EXPECT_EQ(vcl::Application->Title(), "2 / 5  ::::  25% Tunewright 1.5  [64-bit]");
    H.Pump();
    // The values are drawn, not only stored: the status line's area holds dark text pixels.
    const QImage shot = H.App().Grab(Form->Handle());
    const vcl::TRect r = Form->lblStatus->BoundsRect();
    int dark = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (qGray(shot.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 50);
    H.App().SaveScreenshot(Form->Handle(), QStringLiteral("progress-window.png"));
}

TEST_F(FormProgress, WithoutAnExpectedDurationOnlyTheValuesChange) {
    Attach();
    Feed(1, 1, 0, {QStringLiteral("size=    1024kB time=00:00:10.00 bitrate= 128.0kbits/s speed=3x")});
    EXPECT_EQ(Form->lblStatus->Caption(), "");
    EXPECT_EQ(Form->pbFile->Position(), 0);
    EXPECT_EQ(Form->Caption(), "Conversion");
    EXPECT_EQ(Form->lblTime->Caption(), "00:00:10.00 / 00:00:00");
    EXPECT_EQ(Form->lblSize->Caption(), "1.00 MB");
}

// The partial file is the encoder's own beside the output: it goes unasked, and no output is left.
TEST_F(FormProgress, AbortButtonStopsTheEncoderAndLeavesNoPartialFile) {
    AddRow(QStringLiteral("abort.webm"));
    Attach();
    bool clicked = false;
    Form->OnPump = [&] {
        if (!clicked && Run->bConverting && Run->EncoderOutputList.Text().contains("time=")) {
            clicked = true;
            EXPECT_EQ(Form->btnAbort->Caption(), "Abort");
            H.Click(Form->btnAbort);
        }
    };
    const engine::TRunResult r = Run->Execute();

    EXPECT_TRUE(clicked);
    EXPECT_TRUE(r.Aborted);
    EXPECT_EQ(Rows.Rows[0].Status, "Aborted");
    EXPECT_TRUE(Run->EncoderOutputList.Text().contains("got q"));
    EXPECT_TRUE(H.Dialogs().empty());
    EXPECT_EQ(QDir(Dir.QPath()).entryList({"*.mp3", ".*.mp3"}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(Form->btnAbort->Caption(), "Close");
    EXPECT_FALSE(Form->tmAbort->Enabled()); // the hidden window forces no stop later
}

TEST_F(FormProgress, AbortButtonStopsTheRealEncoderWhichExitsCleanly) {
    TW_REQUIRE_TOOL("ffmpeg");
    Params.ffmpeg = testing_support::FindTool(QStringLiteral("ffmpeg"));
    // Half an hour of sound, resampled on the way: the encode runs for seconds, long after its first
    // progress line, so the click always lands while it works.
    engine::TFileRow row;
    row.Info.FileName = Dir.QFile(QStringLiteral("long input.flac"));
    QProcess gen;
    gen.start(Params.ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=1800",
                              "-c:a", "flac", row.Info.FileName});
    ASSERT_TRUE(gen.waitForFinished(60000) && gen.exitCode() == 0) << gen.readAllStandardError().toStdString();
    Rows.Rows.push_back(row);
    Panel.cbAudioSampling.SetText(QStringLiteral("44100"));
    const QString output = rtl::ChangeFileExt(row.Info.FileName, QStringLiteral(".mp3"));

    Run = std::make_unique<engine::TConversionRun>(Panel, Rows, *Form, Params); // the real analysis
    Run->ErrorOutput = [](const String&) {};
    Form->SetRun(Run.get());
    bool clicked = false;
    Form->OnPump = [&] {
        if (!clicked && Run->bConverting && Run->EncoderOutputList.Text().contains("time=")) {
            clicked = true;
            EXPECT_FALSE(QFile::exists(output)); // the encoder writes its own file beside it; nothing is at the name yet
            H.Click(Form->btnAbort);
        }
    };
    const engine::TRunResult r = Run->Execute();

    EXPECT_TRUE(clicked);
    EXPECT_TRUE(r.Aborted);
    EXPECT_FALSE(Run->bForceKill); // "q" was enough
    EXPECT_EQ(Run->ErrorLog.Count, 0) << Run->ErrorLog.Lines.Text().toStdString(); // exit code 0
    EXPECT_TRUE(Run->EncoderOutputList.Text().contains("[q] command received"))
        << Run->EncoderOutputList.Text().toStdString();
    EXPECT_EQ(Rows.Rows[0].Status, "Aborted");
    EXPECT_TRUE(H.Dialogs().empty());
    EXPECT_EQ(QDir(Dir.QPath()).entryList({"*.mp3", ".*.mp3"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(FormProgress, AMissingEncoderIsATopmostWarningUnderTheShortName) {
    AddRow(QStringLiteral("a.webm"));
    Params.ffmpeg = Dir.QFile(QStringLiteral("no-such-encoder"));
    Params.ToolsDir = Dir.QFile(QStringLiteral("no-tools"));
    Attach();
    vcl::Application->SetTitle(QStringLiteral("(1/2) 50 % - Tunewright")); // left by a run's progress
    H.Script({IDOK});
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    const engine::TRunEnd end = Run->Execute().EndedEarly;
    qputenv("PATH", path);
    EXPECT_EQ(end, engine::reNoEncoder);
    ASSERT_EQ(H.Dialogs().size(), 1u);
    EXPECT_TRUE(H.Dialogs()[0].text.startsWith("Could not find the FFmpeg encoder"));
    EXPECT_EQ(H.Dialogs()[0].caption, "Tunewright");
    EXPECT_EQ(H.Dialogs()[0].type & (MB_ICONMASK | MB_TOPMOST), UINT(MB_ICONWARNING | MB_TOPMOST));
}

TEST_F(FormProgress, ClosingWhileConvertingAbortsAndTheTimerArmsTheForcedStop) {
    Attach();
    Form->Show();
    Run->bConverting = true;
    Form->Close();
    EXPECT_TRUE(Run->bAbortRequested);
    EXPECT_TRUE(Form->tmAbort->Enabled());
    EXPECT_FALSE(Run->bForceKill);
    H.Advance(std::chrono::milliseconds(1000));
    H.Pump();
    EXPECT_TRUE(Run->bForceKill);
    EXPECT_FALSE(Form->tmAbort->Enabled());
    Run->bConverting = false; // the run resets its own flags
}

TEST_F(FormProgress, F8ClosesOnlyWhenIdle) {
    Attach();
    Form->Show();
    Run->bConverting = true;
    H.Keys(VK_F8);
    EXPECT_TRUE(Form->Visible());
    EXPECT_FALSE(Run->bAbortRequested);
    Run->bConverting = false;
    H.Keys(VK_F8);
    EXPECT_FALSE(Form->Visible());
}

TEST_F(FormProgress, AbortWhenIdleOnlyHides) {
    Form->Show(); // shown from the menu before any run
    H.Click(Form->btnAbort);
    EXPECT_FALSE(Form->Visible());
    Attach();
    Form->Show();
    H.Click(Form->btnAbort);
    EXPECT_FALSE(Form->Visible());
    EXPECT_FALSE(Run->bAbortRequested);
}

TEST_F(FormProgress, CapturesItsBarColoursForTheWindowsStyleAndTakesOtherStyles) {
    const engine::TStyleColorScheme& windows = engine::StyleColorSchemes[engine::WindowsSchemeIndex];
    EXPECT_EQ(windows.ProgressBackgroundColor, 0xFFFFFF);
    EXPECT_EQ(windows.ProgressBorderColor, 0x808080);
    EXPECT_EQ(windows.ProgressLevel0Color, 0x00FF00);
    EXPECT_EQ(windows.ProgressLevel2ColorTo, 0xA8D3FF);
    EXPECT_EQ(windows.ProgressFontColor, 0); // not captured

    engine::InitStyleColorSchemes(engine::StyleColorSchemes);
    Form->SetStyleColors(QStringLiteral("Iceberg Classico"));
    EXPECT_EQ(Form->pbFile->BackgroundColor(), 0xE1DBD3);
    EXPECT_EQ(Form->pbFile->Level1ColorTo(), 0xD1B892);
    EXPECT_EQ(Form->pbFile->Font()->Color(), 0x0A0A0A);
    Form->SetStyleColors(QStringLiteral("Windows"));
    EXPECT_EQ(Form->pbFile->BackgroundColor(), 0xFFFFFF);
    EXPECT_EQ(Form->pbFile->Level0Color(), 0x00FF00);
}

TEST_F(FormProgress, LoadsWidthAndCloseAfterConversionFromTheSettingsFile) {
    QFile ini(Params.IniName);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[PROGRESS]\r\nLeft=5\r\nWidth=720\r\nCloseAfterConversion=0\r\n");
    ini.close();
    Form->Params = &Params;
    Form->LoadSettings();
    EXPECT_EQ(Form->Width(), 720);
    EXPECT_FALSE(Form->chCloseAfterConversion->Checked());
    EXPECT_FALSE(Form->CloseAfterConversion());
}

TEST_F(FormProgress, TabReachesTheCloseBoxAndSpaceTogglesIt) {
    Form->Show();
    H.Pump();
    Form->btnAbort->SetFocus();
    H.Pump();
    for (int i = 0; i < 8 && GetFocus() != Form->chCloseAfterConversion->Handle(); ++i) H.Keys(VK_TAB);
    ASSERT_EQ(GetFocus(), Form->chCloseAfterConversion->Handle());
    ASSERT_TRUE(Form->chCloseAfterConversion->Checked());
    H.Keys(VK_SPACE);
    EXPECT_FALSE(Form->CloseAfterConversion());
    H.Keys(VK_SPACE);
    EXPECT_TRUE(Form->CloseAfterConversion());
    H.Keys(VK_SPACE);
    H.App().SaveScreenshot(Form->Handle(), QStringLiteral("progress-keyboard.png"));

    // What the settings writer stores ("1"/"0") the next window reads back.
    base::TKwpMemIniFile ini(Params.IniName);
    ini.WriteBool(QStringLiteral("PROGRESS"), QStringLiteral("CloseAfterConversion"), Form->CloseAfterConversion());
    ini.UpdateFile();
    auto* next = H.Create<PumpedProgress>();
    next->Params = &Params;
    next->LoadSettings();
    EXPECT_FALSE(next->CloseAfterConversion());
}

TEST_F(FormProgress, ALanguageChangeRelabelsTheCloseBox) {
    Form->Show();
    H.Pump();
    Form->Lang.chCloseAfterConversion = QStringLiteral("Danach schlie\u00dfen");
    Form->SetLang();
    EXPECT_EQ(Form->chCloseAfterConversion->Caption(), QStringLiteral("Danach schlie\u00dfen"));
}

TEST_F(FormProgress, TheDescriptionsStay22PixelsApartAndFollowTheFirst) {
    vcl::TControl* descs[] = {Form->lblStatusDesc, Form->lblInputFileDesc, Form->lblOutputFileDesc,
                              Form->lblTimeDesc,   Form->lblSizeDesc,      Form->lblBitrateDesc,
                              Form->lblSpeedDesc,  Form->lblProgress};
    auto expectColumn = [&] {
        for (size_t i = 1; i < std::size(descs); ++i) {
            EXPECT_EQ(descs[i]->Top() - descs[i - 1]->Top(), 22) << i;
            EXPECT_EQ(descs[i]->Left() + descs[i]->Width(), descs[0]->Left() + descs[0]->Width()) << i;
        }
    };
    expectColumn();
    Form->lblStatusDesc->SetBounds(20, 14, 110, 16);
    expectColumn();
    EXPECT_EQ(Form->lblProgress->Top(), 14 + 7 * 22);
}

// The figure of the caption ("Progress: 25% (1 / 2)") and of the status line ("Complete: 25 %"), where
// they show one, is the bar's, at every pump of a run from file to file.
TEST_F(FormProgress, TheLabelsBarAndCaptionShowOneFigureFromFileToFile) {
    AddRow(QStringLiteral("one.webm"));
    AddRow(QStringLiteral("two.webm"));
    Attach();
    Form->Show();
    const QRegularExpression caption(QStringLiteral("(\\d+)% \\((\\d) / 2\\)")), status(QStringLiteral("Complete: (\\d+) %"));
    QStringList seen, wrong;
    Form->OnPump = [&] {
        const QString bar = QString::number(Form->pbFile->Position());
        const QString state = bar + QStringLiteral(" | ") + Form->Caption() + QStringLiteral(" | ") + Form->lblStatus->Caption();
        if (!seen.isEmpty() && seen.back() == state) return;
        seen << state;
        const auto c = caption.match(Form->Caption()), l = status.match(Form->lblStatus->Caption());
        if ((c.hasMatch() && c.captured(1) != bar) || (l.hasMatch() && l.captured(1) != bar)) wrong << state;
    };
    Run->Execute();
    Form->OnPump = nullptr;
    EXPECT_TRUE(seen.join(u'\n').contains(QStringLiteral("Progress: 25% (2 / 2)"))) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// Idle, after the language was applied or a run that ended early, the button closes and says so.
TEST_F(FormProgress, IdleTheButtonSaysClose) {
    Form->SetLang(); // as the main window applies the language
    EXPECT_EQ(Form->btnAbort->Caption(), "Close");
    EXPECT_EQ(Form->actAbort->Caption(), "Close");
    Form->SetAbortCaption(QStringLiteral("Abort")); // left by a run that ended before its first file
    Form->Show();                                   // F8 on the main window
    EXPECT_EQ(Form->btnAbort->Caption(), "Close");
    Attach();
    Run->bConverting = true;
    Form->SetLang();
    EXPECT_EQ(Form->btnAbort->Caption(), "Abort");
    Run->bConverting = false;
}

// The bar's percentage is drawn in a colour that stands out from what lies under it, below half (the
// bar's background) and above (its fill), in the light and the dark styles.
TEST_F(FormProgress, ThePercentageReadsOnTheBarUnderEveryStyle) {
    const auto luminance = [](QRgb c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    engine::InitStyleColorSchemes(engine::StyleColorSchemes);
    Form->Show();
    for (const char* style : {"TabletDark", "Carbon", "Auric", "Luna", "Windows"}) {
        Form->SetStyleColors(QString::fromLatin1(style));
        for (int percent : {20, 80}) {
            Form->SetBarPosition(percent);
            H.Pump();
            const QImage bar = H.App().Grab(Form->Handle()).copy(
                QRect(Form->pbFile->Left(), Form->pbFile->Top(), Form->pbFile->Width(), Form->pbFile->Height()));
            const int middle = bar.width() / 2, row = bar.height() / 2;
            const double under = luminance(bar.pixel(percent < 50 ? middle + 40 : middle - 40, row));
            double best = 1;
            for (int y = row - 4; y <= row + 4; ++y)
                for (int x = middle - 20; x <= middle + 20; ++x) {
                    const double text = luminance(bar.pixel(x, y));
                    best = std::max(best, (std::max(text, under) + 0.05) / (std::min(text, under) + 0.05));
                }
            EXPECT_GE(best, 3.0) << style << " at " << percent << "%";
        }
    }
    Form->SetStyleColors(QStringLiteral("Windows"));
}

} // namespace
