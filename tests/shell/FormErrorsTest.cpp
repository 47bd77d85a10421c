// The error log and tools information windows: Clear keeps the run's numbering, the saved log is UTF-8
// with a byte-order mark, Esc closes, Ctrl+A selects the whole report; the strip's border and the
// buttons follow the style.
#include "app/shell/FormErrors.h"

#include <gtest/gtest.h>

#include "rtl/Files.h"
#include "tests/support/Locales.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"
#include "win/comdlg32/commdlg.h"

namespace {

using shell::String;
using testing_support::FormHarness;
using testing_support::TempDir;

void AddEntry(engine::TErrorLog& Log, const String& Input) {
    engine::AddErrorLogEntry(Log, QStringLiteral("encoder said no"), Input, QStringLiteral("/out/a.mp3"), ++Log.Count,
                             String());
}

TEST(ErrorLogWindow, ClearKeepsTheNumberingAndTheSavedLogIsUtf8WithAMark) {
    FormHarness h;
    h.Create<vcl::TForm>(); // the main window
    auto* form = h.Create<shell::TFormErrors>();
    engine::TErrorLog log;
    form->Log = &log;
    AddEntry(log, QStringLiteral("/in/first.webm"));
    form->ShowErrorLog(log, false);
    h.Pump();
    EXPECT_TRUE(form->me->Lines()->Text().contains(QStringLiteral("Error # 1")));
    form->actClearLog->Execute();
    EXPECT_EQ(form->me->Lines()->Count(), 0);
    EXPECT_EQ(log.Lines.Count(), 0);
    AddEntry(log, QStringLiteral("/in/Ünïcødé ёжик 日本.webm"));
    form->ShowErrorLog(log, false);
    const String text = form->me->Lines()->Text();
    EXPECT_TRUE(text.contains(QStringLiteral("Error # 2"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Error # 1"))) << text.toStdString();

    TempDir dir;
    const QString target = dir.QFile(QStringLiteral("errors.log"));
    h.Script({FormHarness::Answer(IDOK, [&](const FormHarness::Dialog& d) {
        EXPECT_EQ(d.commonKind, UINT(TW_DIALOG_SAVE_FILE));
        SetDlgItemTextW(d.window, edt1, reinterpret_cast<LPCWSTR>(target.utf16()));
    })});
    EXPECT_EQ(form->dlgSaveLog->FileName(), QStringLiteral("TunewrightApp_Errors.log"));
    form->actSaveLog->Execute();
    const QByteArray saved = testing_support::ReadFileBytes(target);
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(saved.contains(QStringLiteral("Ünïcødé ёжик 日本").toUtf8()));
    // A name that is not UTF-8 is written by its bytes, into a file named by its bytes.
    AddEntry(log, QStringLiteral("/in/caf") + QChar(0xDCE9) + QStringLiteral(".webm"));
    form->ShowErrorLog(log, false);
    const QString latin = dir.QFile(QStringLiteral("errors")) + QChar(0xDCE9) + QStringLiteral(".log");
    h.Script({FormHarness::Answer(IDOK, [&](const FormHarness::Dialog& d) {
        SetDlgItemTextW(d.window, edt1, reinterpret_cast<LPCWSTR>(latin.utf16()));
    })});
    form->actSaveLog->Execute();
    const QByteArray bytes = testing_support::ReadFileBytes(latin);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("/in/caf\xE9.webm")) << bytes.toStdString();

    h.Keys(VK_ESCAPE);
    EXPECT_FALSE(form->Visible());
}

// In a KOI8-R locale a name in that charset reads in it in the memo, and the saved log keeps its bytes.
TEST(ErrorLogWindow, ANameShowsInTheLocalesCharsetAndIsSavedByItsBytes) {
    const QString locPath = testing_support::MadeLocale(QStringLiteral("ru_RU.KOI8-R"));
    if (locPath.isEmpty()) GTEST_SKIP() << "localedef cannot make ru_RU.KOI8-R";
    testing_support::TLocaleEnvironment locale(locPath, QStringLiteral("ru_RU.KOI8-R"));
    FormHarness h;
    h.Create<vcl::TForm>(); // the main window
    auto* form = h.Create<shell::TFormErrors>();
    engine::TErrorLog log;
    AddEntry(log, rtl::FromNative("/in/\xF0\xC5\xD3\xCE\xD1.webm"));
    form->ShowErrorLog(log, false);
    EXPECT_TRUE(form->me->Lines()->Text().contains(QString::fromUtf8("/in/Песня.webm"))) << form->me->Lines()->Text().toStdString();
    TempDir dir;
    const QString target = dir.QFile(QStringLiteral("errors.log"));
    h.Script({FormHarness::Answer(IDOK, [&](const FormHarness::Dialog& d) {
        SetDlgItemTextW(d.window, edt1, reinterpret_cast<LPCWSTR>(target.utf16()));
    })});
    form->actSaveLog->Execute();
    EXPECT_TRUE(testing_support::ReadFileBytes(target).contains("/in/\xF0\xC5\xD3\xCE\xD1.webm"));
}

TEST(ToolsInfoWindow, CtrlASelectsTheWholeReportAndTheStyleSetsTheStrip) {
    FormHarness h;
    auto* form = h.Show<shell::TFormToolsInfo>();
    form->me->Lines()->SetText(QStringLiteral("ffmpeg   : /usr/bin/ffmpeg\r\nffprobe  : /usr/bin/ffprobe"));
    form->me->SetFocus();
    h.Keys('A', {VK_CONTROL});
    EXPECT_EQ(form->me->SelStart(), 0);
    EXPECT_EQ(form->me->SelLength(), form->me->Lines()->Text().size());
    for (const char* style : {"Windows", "Carbon"}) {
        form->SetStyleColors(QString::fromLatin1(style));
        EXPECT_EQ(form->pnBottom->Appearance()->Borders()->Top()->Visible(), style[0] == 'W') << style;
    }
}

} // namespace

namespace {

// Both windows show their text in the monospace font the settings name; a font without name or size
// leaves the memo's own name or size.
TEST(ErrorLogWindow, TheMemosTakeTheMonospaceFontOfTheSettings) {
    const engine::TFontParams saved = engine::AppParams.MonospaceFont;
    for (const auto& [name, size] : {std::pair{QStringLiteral("DejaVu Sans Mono"), 13}, std::pair{QString(), 0}}) {
        engine::AppParams.MonospaceFont = {name, size};
        FormHarness h;
        h.Create<vcl::TForm>(); // the main window
        auto* errors = h.Create<shell::TFormErrors>();
        auto* tools = h.Create<shell::TFormToolsInfo>();
        for (vcl::TMemo* me : {errors->me, tools->me}) {
            EXPECT_EQ(me->Font()->Name() == name, !name.isEmpty()) << name.toStdString();
            EXPECT_EQ(me->Font()->Size() == size, size > 0) << size;
        }
    }
    engine::AppParams.MonospaceFont = saved;
}

} // namespace
