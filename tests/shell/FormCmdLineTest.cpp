// The command-line window and the action that fills it: placeholders without a row, the selected row's
// parameters, the toggle, Esc, and the caption from a language file.
#include "app/shell/FormCmdLine.h"

#include <gtest/gtest.h>

#include "app/engine/Procs.h"
#include "app/shell/AppStrings.h"
#include "app/shell/FormMain.h"
#include "app/shell/MainStyle.h"
#include "app/shell/VisualStyles.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"

#include <QImage>
#include <algorithm>

namespace {

using engine::String;
using testing_support::FormHarness;
using testing_support::TempDir;

// The fixture calls engine::ShowCmdLineExecute with a request made of its own panel, rows and
// records, then reads the window's memo back line by line. Analysis and waiting are passed in as
// lambdas that return a ready record and add up counts, so the tests can tell whether they were
// called. Other tests work the window directly through SetMemoText, SetLang and keys. The window
// takes its font from the global parameters when created, so these are set before it and put back
// at the end, as are the style and program folder in the styled test.
QStringList MemoLines(vcl::TMemo* Memo) {
    QStringList lines;
    for (int i = 0; i < Memo->Lines()->Count(); ++i) lines << Memo->Lines()->Strings(i);
    return lines;
}

class CmdLineWindow : public ::testing::Test {
protected:
    void SetUp() override {
        engine::InitAppParams(Params);
        // A stub script stands in for the encoder; its quoted path is what the memo's first line
        // has to show.
        Params.ffmpeg = Dir.Write("ffmpeg", "#!/bin/sh\n");
        // The window reads the program's parameters when it is created.
        SavedFont = engine::AppParams.MonospaceFont;
        engine::AppParams.MonospaceFont = {QStringLiteral("DejaVu Sans Mono"), 9};
        H.Create<vcl::TForm>(); // the main window
        Form = H.Create<shell::TFormCmdLine>();
    }
    void TearDown() override { engine::AppParams.MonospaceFont = SavedFont; }
    // Returns whether the window is shown afterwards. With FromFileList false the call toggles the
    // window as the action does; with true it refreshes it and leaves it shown.
    bool Execute(int Selected, bool FromFileList = false) {
        // Info and Ep are changed through the request, so the tests look at the fixture's own
        // members after the call.
        engine::TCmdLineRequest r{Panel, Rows, Selected, Ep, Info, *Form, Params, FromFileList,
                                  [this](const String& FileName, const String&) {
                                      ++Analysed;
                                      engine::TVideoFileInfo i;
                                      i.SetFileName(FileName);
                                      // Five minutes, so the start at 1:40 in the row test lies
                                      // inside the file.
                                      i.Seconds = 300;
                                      return i;
                                  },
                                  [this](int Ms) { Waited += Ms; }};
        return engine::ShowCmdLineExecute(r);
    }
    TempDir Dir;
    FormHarness H;
    engine::TAppParams Params;
    engine::TEncoderPanel Panel;
    engine::TFileRows Rows;
    engine::TEncodingParams Ep;
    engine::TVideoFileInfo Info;
    shell::TFormCmdLine* Form = nullptr;
    // Analysed counts the calls of the analysis; Waited adds up the milliseconds asked for,
    // without any real delay.
    int Analysed = 0, Waited = 0;
    engine::TFontParams SavedFont;
};

TEST_F(CmdLineWindow, WithoutARowShowsPlaceholdersAndTheActionToggles) {
    Info.SetFileName(QStringLiteral("/stale/analysis.webm")); // the global record is cleared
    EXPECT_TRUE(Execute(-1));
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Form->Caption(), "FFmpeg command-line parameters");
    EXPECT_EQ(MemoLines(Form->me),
              QStringList({u'"' + Params.ffmpeg + u'"', "-y  -i \"<input_file>\" ", "-vn -sn -c:a libmp3lame -b:a 128k",
                           "\"output_file.mp3\""}));
    EXPECT_EQ(Info.FileName, "");
    // Without a row there is no file to look at, so neither the analysis nor the wait may be
    // called.
    EXPECT_EQ(Analysed, 0);
    EXPECT_EQ(Waited, 0);

    EXPECT_FALSE(Execute(-1)); // shown: the action hides it
    EXPECT_FALSE(Form->Visible());
    EXPECT_TRUE(Execute(-1, true)); // the file list refreshes without toggling
    EXPECT_TRUE(Execute(-1, true));
    EXPECT_TRUE(Form->Visible());
}

TEST_F(CmdLineWindow, ASelectedRowShowsItsInputAndTheTwoStageSeek) {
    engine::TFileRow row;
    // The name has a space in it, so the expected input line also shows that the path is quoted.
    row.Info.FileName = Dir.Write("my song.webm", "x");
    Rows.Rows = {row};
    Panel.chTimeStart = true;
    // One minute and 40 seconds make a start at 100 seconds.
    Panel.spedTimeStartM.Value = 1;
    Panel.spedTimeStartS.Value = 40;
    Panel.cbOutputFormat.SetItemIndex(engine::ofWAV);
    EXPECT_TRUE(Execute(0));
    const QStringList lines = MemoLines(Form->me);
    // Fatal on a mismatch, because the lines are read by index below.
    ASSERT_EQ(lines.size(), 4);
    // The 100 seconds are split in two: ffmpeg seeks to 60 in the input before -i, and the 40
    // after it are skipped on the output side, which gives 100 together.
    EXPECT_EQ(lines[1], "-y -ss 60.000 -i \"" + row.Info.FileName + "\" -ss 40.000 ");
    EXPECT_TRUE(lines[2].startsWith("-vn")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "\"output_file.wav\"");
    EXPECT_EQ(Info.FileName, row.Info.FileName);
    // The row carries only a file name, so the file is analysed once, and the waits come to 150
    // ms.
    EXPECT_EQ(Analysed, 1);
    EXPECT_EQ(Waited, 150);
    // The record keeps the placeholder in angle brackets, while the memo line shows it without
    // them and with the format's extension.
    EXPECT_EQ(Ep.fOut, "<output_file>");
}

TEST_F(CmdLineWindow, AlwaysHoldsThreeLinesAndLooksLikeANote) {
    // Empty parts still take up a line, so the output name stays on the third line whatever the
    // first two hold.
    Form->SetMemoText(String(), String(), QStringLiteral("\"c\""));
    EXPECT_EQ(MemoLines(Form->me), QStringList({"", "", "\"c\""}));
    Form->SetMemoText("\"a\"", "b", "\"c\"");
    EXPECT_EQ(MemoLines(Form->me), QStringList({"\"a\"", "b", "\"c\""}));
    EXPECT_TRUE(Form->me->ReadOnly());
    // As a TColor this is red FD, green FA, blue E1, a pale yellow; the form has the same colour
    // as its memo.
    EXPECT_EQ(Form->me->Color(), 0x00E1FAFD);
    EXPECT_EQ(Form->Color(), 0x00E1FAFD);
    EXPECT_EQ(Form->me->Font()->Name(), "DejaVu Sans Mono");
    EXPECT_EQ(Form->me->Font()->Size(), 9);
    EXPECT_EQ(Form->Constraints()->MinWidth(), 500);
    EXPECT_EQ(Form->Constraints()->MinHeight(), 150);
    EXPECT_EQ(Form->me->ScrollBars(), vcl::ssVertical);
}

TEST_F(CmdLineWindow, EscClosesAndTheCaptionFollowsTheLanguage) {
    Form->Show();
    // The window has to be shown and its messages handled before the key is sent.
    H.Pump();
    H.Keys(VK_ESCAPE);
    EXPECT_FALSE(Form->Visible());

    shell::TAppStrings strings;
    strings.LoadFromFile(Dir.Write("de.lng", "[MAIN]\r\nCommandLineInfo=FFmpeg-Befehlszeile\r\n"));
    Form->SetLang(strings);
    EXPECT_EQ(Form->Caption(), "FFmpeg-Befehlszeile");
}

} // namespace

// Under a dark style the note keeps its pale colour, so its text must stay dark enough to read: the
// style's light text colour on the note was nearly invisible.
TEST(CmdLineStyled, UnderCarbonTheNoteTextStaysDark) {
    TempDir Program;
    FormHarness H;
    engine::SetProgramDirOverride(Program.QPath());
    // The settings file must be in place, and the folder override set, before the main window is
    // created, so that the styles are found in the test's folder.
    Program.Write("TunewrightApp.ini", QByteArray("[MAIN]\r\nStylesDir=" TW_STYLES_DIR "\r\n"));
    shell::StartArgs = QStringList();
    H.Create<shell::TFormMain>();
    // The style is changed before the command-line window is created, so the window comes up under
    // Carbon from the start.
    shell::ChangeVisualStyle(QStringLiteral("Carbon"));
    auto* Form = H.Create<shell::TFormCmdLine>();
    Form->SetMemoText(QStringLiteral("\"/usr/bin/ffmpeg\""), QStringLiteral("-y  -i \"<input_file>\" -vn"),
                      QStringLiteral("\"output_file.mp3\""));
    Form->Show();
    H.Pump();
    const QImage Shot = H.App().Grab(Form->me->Handle()).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(Shot.isNull());
    // A TColor keeps red in its low byte and a QRgb keeps blue there, so the channels are taken
    // apart and put together again: 0x00E1FAFD becomes 0xFFFDFAE1. The grab has full alpha in
    // RGB32, so whole pixels can be compared.
    const QRgb Note = QColor::fromRgb(vcl::ColorToRGB(Form->me->Color()) & 0xFF, (vcl::ColorToRGB(Form->me->Color()) >> 8) & 0xFF,
                                      (vcl::ColorToRGB(Form->me->Color()) >> 16) & 0xFF)
                          .rgb();
    int Dark = 0, Text = 0;
    // Only the top left corner is scanned, where the text begins; the limits keep the loops inside
    // a smaller picture.
    for (int Y = 0; Y < std::min(40, Shot.height()); ++Y)
        for (int X = 0; X < std::min(200, Shot.width()); ++X) {
            const QRgb C = Shot.pixel(X, Y);
            if (C == Note) continue;
            ++Text;
            // Dark means a channel sum below 300, an average under 100. Smoothed glyph edges blend
            // into the note and stay lighter, which is why a quarter of the text pixels is enough
            // below.
            if (qRed(C) + qGreen(C) + qBlue(C) < 3 * 100) ++Dark;
        }
    EXPECT_EQ(Shot.pixel(Shot.width() / 2, Shot.height() - 5), Note); // the note's own colour
    // Makes sure that text was drawn at all, so the share of dark pixels is not judged on a
    // handful.
    EXPECT_GT(Text, 50);
    // the glyphs' cores, not a caret's one column
    EXPECT_GT(Dark, Text / 4) << "the note's text is light: " << Dark << " dark of " << Text;
    // Style, program folder and start arguments are global and would otherwise carry over into
    // later tests of the same process.
    shell::ChangeVisualStyle(QStringLiteral("Windows"));
    shell::VisualStyles.reset();
    engine::SetProgramDirOverride({});
    shell::StartArgs.reset();
}

// A monospace font without a name or a size (settings that give none) leaves the memo's own font.
TEST(CmdLineFont, AFontWithoutNameOrSizeLeavesTheMemosOwn) {
    const engine::TFontParams Saved = engine::AppParams.MonospaceFont;
    // Emptied before the window is created, since that is when the font is read.
    engine::AppParams.MonospaceFont = {};
    FormHarness H;
    H.Create<vcl::TForm>();
    auto* Form = H.Create<shell::TFormCmdLine>();
    // A newly made font carries the library's default name and size, which the memo must still
    // have.
    const vcl::TFont Own;
    EXPECT_EQ(Form->me->Font()->Name(), Own.Name());
    EXPECT_EQ(Form->me->Font()->Size(), Own.Size());
    engine::AppParams.MonospaceFont = Saved;
}
