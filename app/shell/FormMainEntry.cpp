#include "app/shell/FormMainEntry.h"

#include <csignal>
#include <cstdio>
#include <utility>

#include "app/engine/FormProgress.h"
#include "app/engine/Procs.h"
#include "app/shell/CmdLine.h"
#include "app/shell/FormAbout.h"
#include "app/shell/FormCheckUpdate.h"
#include "app/shell/FormCmdLine.h"
#include "app/shell/FormDirList.h"
#include "app/shell/FormErrors.h"
#include "app/shell/FormFileInfo.h"
#include "app/shell/FormMain.h"
#include "app/shell/FormOptions.h"
#include "app/shell/StopSignals.h"
#include "rtl/Files.h"

namespace shell {

namespace {

template <class T>
void Create(T*& Form, const TEntryHooks& Hooks, const char* Step) {
    vcl::Application->CreateForm(Form);
    if (Hooks.OnStep) Hooks.OnStep(Step);
}

String ExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return String::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

// Text comes escaped (EscapeControlChars, TerminalText): a name in it keeps to its line.
void PrintError(const String& Text) { std::fprintf(stderr, "Tunewright: %s\n", rtl::Native(Text).constData()); }

// The notes of what was not added, as PrintError writes each, in blocks: a long list may give millions, and
// a write each would take longer than the add.
void PrintNotes(const TNoteList& Notes) {
    QByteArray block;
    auto write = [&] {
        std::fwrite(block.constData(), 1, size_t(block.size()), stderr);
        block.clear();
    };
    for (const QString& note : Notes) {
        block += "Tunewright: " + rtl::Native(engine::EscapeControlChars(note)) + '\n';
        if (block.size() >= 64 * 1024) write();
    }
    write();
}

// Every window exists: a stop signal may act on them (before, the entry sees it once they do).
bool WindowsMade = false;

} // namespace

// A stop signal: the run under way stops as Abort stops it (its unfinished hidden file removed);
// otherwise the program closes as Exit closes it (which stops an add first; the settings are saved
// unless -AUTOCLOSE was given).
void StopForSignal(int Signal) {
    TFormMain* main = FormMain;
    if (!main || !WindowsMade) return;
    const char* name = Signal == SIGTERM ? "TERM" : Signal == SIGINT ? "INT" : Signal == SIGHUP ? "HUP" : "?";
    PrintError(QStringLiteral("stopping (SIG%1).").arg(QLatin1String(name)));
    // A menu or a box open now must not keep the stop waiting until someone closes it.
    vcl::Application->EndModalLoops();
    if (engine::TConversionRun* run = main->CurrentRun) {
        run->Abort();
        // The window closes once the run has ended; without a display the entry closes it.
        if (!main->Headless) main->CloseAfterRun = true;
        return;
    }
    main->Close();
}

int RunEntry(bool Display, const TEntryHooks& Hooks) {
    vcl::Application->Initialize();
    vcl::Application->SetMainFormOnTaskbar(true);
    engine::TAppParams& p = engine::AppParams;
    // An unattended run (no display, or -AUTOCONVERT) has nobody to tell of a failed start but standard
    // error and its exit status: it converts nothing then. The window's user sees the failure's box.
    const QStringList args = StartArgs ? *StartArgs : ProcessArgs();
    const bool unattended = !Display || AsksToAutoConvert(args);
    // A silent unattended run has nobody to click a box away, with a display as without one: every box it
    // raises (a list that cannot be read, a question) goes to standard error with the answer that changes
    // nothing, and the run goes on; the boxes come back only when its window is shown to a user.
    struct TQuietBoxes {
        bool Quiet;
        TwMessageBoxProc Saved = Quiet ? TwSetMessageBoxHandler(TwAnswerWithoutDisplay) : nullptr;
        void End() {
            if (std::exchange(Quiet, false)) TwSetMessageBoxHandler(Saved);
        }
        ~TQuietBoxes() { End(); }
    } quietBoxes{Display && AsksToAutoConvert(args) && AsksForSilence(args) > 0};
    QStringList failures;
    const vcl::TExceptionEvent savedOnException = vcl::Application->OnException;
    vcl::Application->OnException = [&](rtl::TObject* Sender, rtl::Exception* E) {
        failures << E->Message();
        if (unattended) return;
        if (savedOnException)
            savedOnException(Sender, E);
        else
            vcl::Application->ShowException(E);
    };
    struct TRestore {
        vcl::TExceptionEvent Saved;
        ~TRestore() {
            WindowsMade = false;
            if (vcl::Application) vcl::Application->OnException = Saved;
        }
    } restore{savedOnException};

    // The main window reads the command line as the last step of its creation.
    TFormMain* main = nullptr;
    try {
        Create(main, Hooks, "window main");
        main->Headless = !Display;
        if (Hooks.OnMainCreated) Hooks.OnMainCreated(main);
        Create(FormOptions, Hooks, "window options");
        engine::TFormProgress* progress = nullptr;
        Create(progress, Hooks, "window progress");
        FormProgress = progress;
        Create(FormFileInfo, Hooks, "window file information");
        Create(FormErrors, Hooks, "window error log");
        Create(FormCmdLine, Hooks, "window command line");
        Create(FormAbout, Hooks, "window about");
        Create(FormToolsInfo, Hooks, "window tools information");
        Create(FormCheckUpdate, Hooks, "window update check");
        Create(FormListFileEdit, Hooks, "window output folders");
        main->AttachSecondaryForms();
        WindowsMade = true;
    } catch (...) {
        if (!unattended) throw;
        failures << ExceptionText();
    }
    vcl::Application->OnException = savedOnException;

    // Mistakes on the command line are named in any case; an unattended run stops on them, as on a
    // failed start, before anything is added or converted.
    if (main) {
        for (const QString& note : main->StartNotes) PrintError(engine::EscapeControlChars(note));
        for (const QString& error : main->CommandLineErrors) PrintError(engine::EscapeControlChars(error));
    }
    if (unattended && (!failures.isEmpty() || !main || !main->CommandLineErrors.isEmpty())) {
        for (const QString& failure : failures) PrintError(QStringLiteral("the start failed: ") + engine::TerminalText(failure));
        PrintError(QStringLiteral("nothing converted."));
        // A window whose start failed is left as it is: nothing of it is saved.
        if (failures.isEmpty() && main && FormMain) {
            p.RunParams.bAutoClose = true;
            main->Close();
        }
        return 2;
    }

    // The command line's files and lists are added once the window is on the screen: a long list shows
    // its rows coming and can be stopped; the window's caption says it is adding until they are all in.
    bool added = false;
    auto addStartFiles = [&] {
        if (std::exchange(added, true)) return;
        if (Hooks.OnStep) Hooks.OnStep("add");
        main->AddStartFiles();
    };
    // An unattended Convert runs once every window exists, before the message loop.
    if (p.RunParams.bAutoConvert && StopSignalReceived() == 0) {
        addStartFiles();
        // Nothing that was named reaches the list silently: each file left out is named with the reason.
        PrintNotes(main->NotAddedNotes);
        // A stop signal while the files were added: nothing is converted.
        if (StopSignalReceived() == 0) {
            if (main->GetNgCheckedCount() == 0)
                PrintError(QStringLiteral("nothing to convert."));
            else
                try {
                    if (Hooks.OnStep) Hooks.OnStep("convert");
                    main->actConvert->Execute();
                } catch (const std::exception& e) {
                    PrintError(engine::TerminalText(String::fromUtf8(e.what())));
                }
        }
        // One path a line, whatever characters the names hold.
        for (const QString& output : main->LastRun.Outputs)
            std::printf("%s\n", rtl::Native(engine::EscapeControlChars(output)).constData());
        std::fflush(stdout);
    }
    if (StopSignalReceived() != 0) {
        // Stopped: no window comes (again), whatever else was asked.
    } else if (Display && FormMain) {
        // A silent -AUTOCLOSE run that converted nothing ends as it would without a display.
        if (!p.RunParams.bAutoClose || (!main->HasRun && !quietBoxes.Quiet)) {
            quietBoxes.End();
            main->Show();
            vcl::Application->ProcessMessages();
            if (Hooks.OnStep) Hooks.OnStep("shown");
            addStartFiles();
            // The window's user may have no terminal: what the start could not read is said in a box too.
            if (!main->StartNotes.isEmpty() && !unattended)
                vcl::Application->MessageBox(main->StartNotes.join(QStringLiteral("\n\n")),
                                             String::fromUtf16(engine::AppShortName), MB_OK | MB_ICONWARNING);
            if (Hooks.OnStep) Hooks.OnStep("loop");
            // Shown above: a window the user hid while the files were added (to the tray) stays hidden.
            vcl::Application->SetShowMainForm(false);
            if (Hooks.RunLoop)
                Hooks.RunLoop();
            else
                vcl::Application->Run();
        }
    } else if (!p.RunParams.bAutoConvert) {
        // Without a display nothing but an unattended run can be done: listing the files is not what was
        // asked, and the status says so.
        addStartFiles();
        PrintNotes(main->NotAddedNotes);
        PrintError(QStringLiteral("no display; %1 row(s) listed, nothing converted (add -AUTOCONVERT to convert "
                                  "them; --help lists the options).")
                       .arg(main->ng->RowCount()));
    }
    int exitCode = 0;
    if (p.RunParams.bAutoConvert) {
        exitCode = main->HasRun ? main->LastRun.ExitStatus() : 2;
        if (main->HasRun && main->LastRun.Checked == 0) exitCode = 2;
        // A file that was named and never reached the list was not converted: that is a failed file.
        if (exitCode == 0 && main->NamedNotAdded > 0) exitCode = 1;
    } else if (!Display) {
        exitCode = 2;
    }
    // Without a display (and after an unattended run) the window closes as with -AUTOCLOSE.
    if (FormMain && (!Display || p.RunParams.bAutoClose)) {
        p.RunParams.bAutoClose = true;
        main->Close();
    } else if (FormMain && StopSignalReceived() != 0) {
        main->Close(); // the window's own close: the settings are saved
    }
    if (const int signal = StopSignalReceived()) exitCode = 128 + signal;
    return exitCode;
}

} // namespace shell
