// The engine's texts from the language strings: the built-in English ones agree with the engine's own
// defaults, and a language file reaches the progress window's captions.
#include "app/shell/EngineLang.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"

namespace {

using testing_support::FormHarness;
using testing_support::TempDir;

// Two separate copies of the English wording are compared: a TAppStrings that has loaded no file,
// passed through the shell's conversion, and a default-constructed engine structure. Rewording a
// text on one side only makes this test fail, so both must change together.
TEST(EngineLang, BuiltInEnglishMatchesTheEnginesDefaults) {
    const shell::TAppStrings en;
    const engine::TRunTexts run = shell::GetRunTexts(en), runDefault;
    // The comparison goes by position, so got and want must name the same members in the same
    // order. A text left out of both lists goes unchecked, and one added to a single list fails on
    // length.
    const QStringList got = {run.Error, run.Errors, run.Abort, run.Aborted, run.Close, run.Done, run.PleaseWait,
                             run.FFmpegNotExists, run.DeleteUnfinished, run.CannotDeleteFile, run.ErrorsCaption,
                             run.ProgressCaption, run.lblProgress, run.ConvertingFile, run.Conversion_Complete,
                             run.AudioBitrateMustBeInteger, run.AudioSamplingMustBeInteger};
    const QStringList want = {runDefault.Error, runDefault.Errors, runDefault.Abort, runDefault.Aborted,
                              runDefault.Close, runDefault.Done, runDefault.PleaseWait, runDefault.FFmpegNotExists,
                              runDefault.DeleteUnfinished, runDefault.CannotDeleteFile, runDefault.ErrorsCaption,
                              runDefault.ProgressCaption, runDefault.lblProgress, runDefault.ConvertingFile,
                              runDefault.Conversion_Complete, runDefault.AudioBitrateMustBeInteger,
                              runDefault.AudioSamplingMustBeInteger};
    EXPECT_EQ(got, want);

    // The same check for the second structure, with both lists written inside the assertion. The
    // order rule holds here too.
    const engine::TEngineTexts e = shell::GetEngineTexts(en), eDefault;
    EXPECT_EQ(QStringList({e.Auto, e.FirstAudioTrack, e.CantCreateDirectory, e.Skipped, e.OK_Renamed,
                           e.OK_Overwritten, e.ExtractAudioStream, e.cbProfile_TheLastSessionSettings,
                           e.cbProfile_DefaultSettings, e.CommandLineInfo, e.cbOutputExists_Rename,
                           e.cbOutputExists_Overwrite, e.cbOutputExists_Skip}),
              QStringList({eDefault.Auto, eDefault.FirstAudioTrack, eDefault.CantCreateDirectory, eDefault.Skipped,
                           eDefault.OK_Renamed, eDefault.OK_Overwritten, eDefault.ExtractAudioStream,
                           eDefault.cbProfile_TheLastSessionSettings, eDefault.cbProfile_DefaultSettings,
                           eDefault.CommandLineInfo, eDefault.cbOutputExists_Rename,
                           eDefault.cbOutputExists_Overwrite, eDefault.cbOutputExists_Skip}));
}

TEST(EngineLang, ALanguageFileReachesTheProgressWindow) {
    TempDir dir;
    FormHarness h;
    // A plain form is created first so that the progress window is not the first form; in the VCL
    // the first form the application creates becomes the main one.
    h.Create<vcl::TForm>();
    auto* form = h.Create<engine::TFormProgress>();
    shell::TAppStrings strings;
    // The literals are split after \x9f because a hex escape takes every hex digit that follows:
    // with "en" joined on, the e would be read as part of the escape. The bytes c3 9f are ß in
    // UTF-8. Each \\n puts a backslash and an n in the file, not a line break, while \r\n ends the
    // line.
    strings.LoadFromFile(dir.Write("de.lng", "[MAIN]\r\nClose=Schlie\xc3\x9f" "en\r\n"
                                             "AudioBitrateMustBeInteger=Audio-Bitrate: %s\\nGanzzahl!\r\n"
                                             "AudioSamplingMustBeInteger=Abtastrate: %s\\nGanzzahl!\r\n"
                                             "[Progress]\r\nCaption=Konvertierung\r\nlblStatus=Zustand:\r\n"
                                             "lblInputFile=Eingabe:\r\nlblOutputFile=Ausgabe:\r\n"
                                             "lblProgress=Fortschritt:\r\nbtnAbort=Abbrechen\r\n"
                                             "chCloseAfterConversion=Danach schlie\xc3\x9f" "en\r\n"
                                             "lblTime=Zeit:\r\nlblSize=Gr\xc3\xb6\xc3\x9f" "e:\r\n"
                                             "lblBitrate=Bitrate:\r\nlblSpeed=Tempo:\r\n"));
    shell::SetLang(*form, strings);
    EXPECT_EQ(form->Caption(), "Konvertierung");
    // The fifth caption comes from Close in [MAIN], although [Progress] has its own btnAbort
    // entry.
    EXPECT_EQ(QStringList({form->lblStatusDesc->Caption(), form->lblInputFileDesc->Caption(),
                           form->lblOutputFileDesc->Caption(), form->lblProgress->Caption(),
                           form->btnAbort->Caption(), form->chCloseAfterConversion->Caption(),
                           form->lblTimeDesc->Caption(), form->lblSizeDesc->Caption(),
                           form->lblBitrateDesc->Caption(), form->lblSpeedDesc->Caption()}),
              QStringList({"Zustand:", "Eingabe:", "Ausgabe:", "Fortschritt:", "Schließen", "Danach schließen",
                           "Zeit:", "Größe:", "Bitrate:", "Tempo:"})); // idle, the button closes
    EXPECT_EQ(form->Lang.btnAbort, "Abbrechen");                          // what it says while converting
    EXPECT_EQ(form->Lang.Close, "Schließen");
    // GetRunTexts works from the strings alone, without the form, so the same loaded file must
    // give matching words by both routes.
    EXPECT_EQ(shell::GetRunTexts(strings).Close, "Schließen");
    EXPECT_EQ(shell::GetRunTexts(strings).ProgressCaption, "Konvertierung");
    // the reasons a row fails for typed values
    EXPECT_EQ(shell::GetRunTexts(strings).AudioBitrateMustBeInteger, "Audio-Bitrate: %s\\nGanzzahl!");
    // The %s and the backslash with its n are expected just as the file has them: neither loading
    // nor GetRunTexts fills in or expands them.
    EXPECT_EQ(shell::GetRunTexts(strings).AudioSamplingMustBeInteger, "Abtastrate: %s\\nGanzzahl!");
}

} // namespace
