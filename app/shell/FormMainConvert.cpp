// The Convert action: the conversion run over the grid, its windows through the main window's view.
#include "app/shell/FormMain.h"

#include <chrono>
#include <thread>

#include "app/engine/ConRun.h"
#include "app/shell/AppStrings.h"
#include "app/shell/EngineLang.h"
#include "app/shell/FormErrors.h"
#include "app/shell/StopSignals.h"
#include "app/shell/Unattended.h"

namespace shell {

namespace {

// The run's windows: the progress window, the main window's controls, the error-log window and message
// boxes. Without a display the boxes, questions and the error log go to standard error (nobody could
// answer), and the progress is mirrored there as well.
class TMainConversionView : public engine::TConversionView {
public:
    explicit TMainConversionView(TFormMain& Form) : F(Form) {}

    engine::TConversionView* P() const { return FormProgress; }
    // The run asks for it unless it writes a script or is a silent unattended one: a -SILENT start
    // whose Convert the user presses later shows its progress like any other.
    void ShowProgress() override {
        C.ShowProgress();
        if (P()) P()->ShowProgress();
    }
    void HideProgress() override {
        C.HideProgress();
        if (P()) P()->HideProgress();
    }
    bool CloseAfterConversion() const override { return P() ? P()->CloseAfterConversion() : true; }
    void SetAbortCaption(const String& Text) override {
        if (P()) P()->SetAbortCaption(Text);
    }
    void SetBarPosition(int Position) override {
        if (P()) P()->SetBarPosition(Position);
    }
    void SetInputFile(const String& Text) override {
        if (F.Headless) C.SetInputFile(Text);
        if (P()) P()->SetInputFile(Text);
    }
    void SetOutputFile(const String& Text) override {
        if (F.Headless) C.SetOutputFile(Text);
        if (P()) P()->SetOutputFile(Text);
    }
    void SetStatus(const String& Text, engine::TColor Color) override {
        if (F.Headless) C.SetStatus(Text, Color);
        if (P()) P()->SetStatus(Text, Color);
    }
    void ClearEncoderValues() override {
        if (P()) P()->ClearEncoderValues();
    }
    void ShowEncoderValues(const engine::TEncoderProgress& Values, const String& TimeText) override {
        if (P()) P()->ShowEncoderValues(Values, TimeText);
    }
    void SetStatusLine(const String& Text, int Percent) override {
        if (F.Headless) C.SetStatusLine(Text, Percent);
        if (P()) P()->SetStatusLine(Text, Percent);
    }
    void SetProgressCaption(const String& Text) override {
        if (P()) P()->SetProgressCaption(Text);
    }
    void SetAppTitle(const String& Text) override { vcl::Application->SetTitle(Text); }
    void SetMainCaption(const String& Text) override { F.SetCaption(Text); }

    void DisableControls() override { F.DisableAll(); }
    void EnableControls() override { F.EnableAll(); }
    void StopPreview() override { F.ClosePreview(); }
    void CloseMain() override { F.CloseAfterRun = true; }
    void AfterConversion() override {
        // "Close Windows" closes the program first (its settings are saved), then asks for the power-off.
        if (F.AfterConversion == 1 || F.AfterConversion == 2) F.CloseAfterRun = true;
        if (F.AfterConversion == 2) F.PowerOffAfterRun = true;
    }
    void HideProgressUnderMinimisedMain() override {
        if (!FormProgress || F.WindowState() != vcl::wsMinimized) return;
        F.SetWindowState(vcl::wsNormal);
        FormProgress->HideProgress();
        if (FormProgress->HandleAllocated()) ShowWindow(FormProgress->Handle(), SW_HIDE);
        F.SetWindowState(vcl::wsMinimized);
    }

    void ClearErrorLog() override {
        if (FormErrors) FormErrors->me->Lines()->Clear();
    }

    void SetErrorLogCaption(const String& Caption) override {
        if (FormErrors) FormErrors->SetCaption(Caption);
        FErrorsCaption = Caption;
    }
    void ShowErrorLog(const engine::TErrorLog& Log, bool Modal) override {
        if (ToConsole() || !FormErrors) {
            if (!FErrorsCaption.isEmpty()) std::fprintf(stderr, "%s\n", FErrorsCaption.toUtf8().constData());
            C.ShowErrorLog(Log, Modal);
            return;
        }
        FormErrors->ShowErrorLog(Log, Modal);
    }
    void Message(engine::TRunMessageKind Kind, const String& Text) override {
        if (ToConsole()) {
            C.Message(Kind, Text);
            return;
        }
        // Captioned with the program's name (the title shows the run's progress), above its windows.
        const UINT icon = Kind == engine::rmError ? MB_ICONERROR : Kind == engine::rmWarning ? MB_ICONWARNING : MB_ICONINFORMATION;
        vcl::Application->MessageBox(Text, String::fromUtf16(engine::AppShortName), MB_OK | MB_TOPMOST | icon);
    }
    bool AskYesNo(const String& Text) override {
        if (ToConsole()) return C.AskYesNo(Text);
        return vcl::Application->MessageBox(Text, String::fromUtf16(engine::AppShortName),
                                            MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES;
    }
    void ProcessMessages() override {
        engine::PumpOrYield([] { vcl::Application->ProcessMessages(); });
    }
    // The run's pauses keep the windows alive too.
    void WaitUntil(std::chrono::steady_clock::time_point Until) override {
        if (!engine::InBatch()) return engine::TConversionView::WaitUntil(Until);
        while (std::chrono::steady_clock::now() < Until) engine::BatchYield(nullptr, Until);
    }

private:
    // No display, or the program is being stopped by a signal: no box may wait for an answer.
    bool ToConsole() const { return F.Headless || StopSignalReceived() != 0; }

    TFormMain& F;
    TConsoleView C;
    String FErrorsCaption;
};

} // namespace

void TFormMain::actConvertExecute(rtl::TObject*) {
    if (bConverting) return;
    // Pressed while files are added (the add pumps the queue): the list is not complete yet, and a row
    // being read would be converted half-written. The run comes once the adding has ended.
    if (AddProgress.Active) {
        FConvertWhenAdded = true;
        return;
    }
    TMainConversionView view(*this);
    engine::TConversionRun run(EncoderPanel, FList, view, engine::AppParams);
    run.Texts = GetRunTexts(*Strings());
    if (RunAnalyse) run.Analyse = RunAnalyse;
    run.bSaveAsBatch = bSaveAsBatch;
    run.BatchFileName = BatchFileName;
    run.KeepFileDates = KeepFileDates;
    run.TagStep = engine::MakeTagStep(TagPanel, FList, run.EncodingParams);
    if (FormProgress) FormProgress->SetRun(&run);
    CurrentRun = &run;
    CloseAfterRun = false;
    PowerOffAfterRun = false;
    bConverting = true;
    try {
        // On a stack of its own: a menu or a box opened meanwhile neither halts the run nor keeps a stop
        // waiting, and the run never ends nested in a modal loop. This waits for it with a message loop.
        engine::RunAsBatch([&] { LastRun = run.Execute(); },
                           [] {
                               vcl::Application->HandleMessage();
                               // A quit came: the loop no longer waits, so it must not spin.
                               if (vcl::Application->Terminated())
                                   std::this_thread::sleep_for(std::chrono::milliseconds(engine::BatchPollMs));
                           });
    } catch (...) {
        // The window must never stay locked after a failed run: the flags go, the controls come back.
        bConverting = false;
        bSaveAsBatch = false;
        CurrentRun = nullptr;
        if (FormProgress) FormProgress->SetRun(nullptr);
        EnableAll();
        throw;
    }
    HasRun = true;
    bConverting = false;
    CurrentRun = nullptr;
    if (FormProgress) FormProgress->SetRun(nullptr);
    if (EncoderOutputList) EncoderOutputList->Assign(&run.EncoderOutputList);
    if (CloseAfterRun) Close();
    if (PowerOffAfterRun) {
        PowerOffAfterRun = false;
        if (PowerOffWindows) PowerOffWindows();
    }
}

} // namespace shell
