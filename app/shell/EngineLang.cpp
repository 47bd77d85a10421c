/*
 * Copies the chosen language's strings, field by field, from the sections of TAppStrings into the
 * plain text structures the engine works with. SetLang writes into a progress form that exists
 * already and has it apply the texts; the other functions return a filled structure by value and
 * change nothing else. No state is kept here, so after a change of language the functions have to
 * be called again.
 */
#include "app/shell/EngineLang.h"

namespace shell {

void SetLang(engine::TFormProgress& Form, const TAppStrings& Strings) {
    const TProgressModuleStrings& p = Strings.Progress;
    engine::TProgressLang& l = Form.Lang;
    l.Caption = p.Caption;
    l.lblStatus = p.lblStatus;
    l.lblInputFile = p.lblInputFile;
    l.lblOutputFile = p.lblOutputFile;
    l.lblProgress = p.lblProgress;
    l.btnAbort = p.btnAbort;
    l.chCloseAfterConversion = p.chCloseAfterConversion;
    l.lblTime = p.lblTime;
    l.lblSize = p.lblSize;
    l.lblBitrate = p.lblBitrate;
    l.lblSpeed = p.lblSpeed;
    l.Close = Strings.Main.Close;
    // Comes last, so that the form applies a complete set of texts and not a mix of the old and
    // the new language.
    Form.SetLang();
}

engine::TRunTexts GetRunTexts(const TAppStrings& Strings) {
    const TMainModuleStrings& m = Strings.Main;
    engine::TRunTexts t;
    t.Error = m.Error;
    t.Errors = m.Errors;
    t.Abort = m.Abort;
    t.Aborted = m.Aborted;
    t.Close = m.Close;
    t.Done = m.Done;
    t.PleaseWait = m.PleaseWait;
    t.FFmpegNotExists = m.FFmpegNotExists;
    t.DeleteUnfinished = m.DeleteUnfinished;
    t.CannotDeleteFile = m.CannotDeleteFile;
    t.InputNotRegularFile = m.InputNotRegularFile;
    t.AudioBitrateMustBeInteger = m.AudioBitrateMustBeInteger;
    t.AudioSamplingMustBeInteger = m.AudioSamplingMustBeInteger;
    t.TimeRangeStartsAfterEnd = m.TimeRangeStartsAfterEnd;
    t.ErrorsCaption = Strings.Errors.Caption;
    t.ProgressCaption = Strings.Progress.Caption;
    t.lblProgress = Strings.Progress.lblProgress;
    t.ConvertingFile = Strings.Progress.ConvertingFile;
    t.Conversion_Complete = Strings.Progress.Conversion_Complete;
    // Taken from the same function that other callers use, so both sets name a source without
    // audio in the same words.
    t.NoAudio = GetNoAudioTexts(Strings);
    return t;
}

engine::TNoAudioTexts GetNoAudioTexts(const TAppStrings& Strings) {
    // Filled by position: the three texts must stay in the order in which TNoAudioTexts takes
    // them.
    return {Strings.Main.NoAudioStream, Strings.Main.EmptyFile, Strings.Main.NotAMediaFile};
}

// A text added to TEngineTexts needs its own line here, or it keeps the value the structure starts
// with.
engine::TEngineTexts GetEngineTexts(const TAppStrings& Strings) {
    const TMainModuleStrings& m = Strings.Main;
    engine::TEngineTexts t;
    t.Auto = m.Auto;
    t.FirstAudioTrack = m.FirstAudioTrack;
    t.CantCreateDirectory = m.CantCreateDirectory;
    t.Skipped = m.Skipped;
    t.OK_Renamed = m.OK_Renamed;
    t.OK_Overwritten = m.OK_Overwritten;
    t.ExtractAudioStream = m.ExtractAudioStream;
    t.cbProfile_TheLastSessionSettings = m.cbProfile_TheLastSessionSettings;
    t.cbProfile_DefaultSettings = m.cbProfile_DefaultSettings;
    t.CommandLineInfo = m.CommandLineInfo;
    t.cbOutputExists_Rename = m.cbOutputExists_Rename;
    t.cbOutputExists_Overwrite = m.cbOutputExists_Overwrite;
    t.cbOutputExists_Skip = m.cbOutputExists_Skip;
    return t;
}

} // namespace shell
