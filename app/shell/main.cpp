// The tunewright executable.
#include <QCoreApplication>
#include <QLocale>
#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/engine/ConRun.h"
#include "app/engine/Procs.h"
#include "app/shell/CmdLine.h"
#include "app/shell/FormMain.h"
#include "app/shell/FormMainEntry.h"
#include "app/shell/StopSignals.h"
#include "qt/QtBackend.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"
#include "styling/hooks/Styling.h"

namespace {

// Qt's own notices (no runtime folder, a platform without window opacity…) are nothing the user can act
// on; standard error carries the program's messages only.
void QuietQt(QtMsgType Type, const QMessageLogContext&, const QString& Text) {
    if (Type == QtCriticalMsg || Type == QtFatalMsg) std::fprintf(stderr, "%s\n", qUtf8Printable(Text));
}

bool HasDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"); }

} // namespace

int main(int argc, char** argv) {
    rtl::InitParams(argc, argv);
    // A file-size limit (ulimit -f) met by the program's own writes (a tag that grows an output) fails
    // that write with EFBIG, which the row reports, rather than killing the program mid-run with its
    // files left behind. The encoder and the player get the default back (they report it themselves).
    std::signal(SIGXFSZ, SIG_IGN);
    // --help answers before anything starts, with or without a display.
    if (shell::AsksForHelp(shell::ProcessArgs())) {
        std::fputs(qUtf8Printable(shell::UsageText()), stdout);
        return 0;
    }
    // The system-window styling is the first thing started and the last ended.
    styling::Initialize();
    rtl::SetDefaultFormatLocale(QLocale::system());
    engine::KeepHeapForOutputLists();
    qInstallMessageHandler(QuietQt);

    static int qtArgc = 1;
    static char name[] = "tunewright";
    static char* qtArgv[] = {name, nullptr};
    // TW_EXIT_WHEN_SHOWN (the start-up benchmarks, offscreen too): the window is shown, and once its first
    // messages are handled the program prints "shown"; then it adds the command line's files, prints
    // "added" and the rows, and ends quietly, as with -AUTOCLOSE.
    const bool exitWhenShown = !qEnvironmentVariableIsEmpty("TW_EXIT_WHEN_SHOWN");
    // An X display that cannot be opened is none (Qt would abort on it): the program goes on as without
    // one, an unattended run converting, anything else saying there is no display (status 2).
    const bool refused = twqt::XDisplayRefused();
    if (refused) {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            std::fprintf(stderr, "Tunewright: no X display (DISPLAY is not set); the windows need one (on Wayland, XWayland's).\n");
        else
            std::fprintf(stderr, "Tunewright: the X display \"%s\" cannot be opened (its server refused the connection, or none "
                                 "runs there; on Wayland, is XAUTHORITY set?).\n",
                         qUtf8Printable(engine::EscapeControlChars(qEnvironmentVariable("DISPLAY"))));
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const bool display = (HasDisplay() && !refused) || exitWhenShown;
    if (!TwStartGui(&qtArgc, qtArgv, FALSE) || !twqt::Install()) {
        std::fprintf(stderr, "Tunewright: the windows cannot start.\n");
        styling::FinalizeAtExit();
        return 2;
    }
    // The program's name to the desktop: a StatusNotifier host lists the tray icon by it (it would be the
    // executable's name). The windows' class stays the same, which Qt made of that name.
    QCoreApplication::setApplicationName(QStringLiteral("Tunewright"));

    // Nobody can answer a box on no display: each goes to standard error with the answer that changes
    // nothing, so no run waits forever.
    if (!display) TwSetMessageBoxHandler(TwAnswerWithoutDisplay);

    shell::TEntryHooks hooks;
    if (exitWhenShown) {
        hooks.OnStep = [](const char* Step) {
            if (std::strcmp(Step, "shown") != 0) return;
            std::printf("shown\n");
            std::fflush(stdout);
        };
        hooks.RunLoop = [] {
            vcl::Application->ProcessMessages();
            std::printf("added %d\n", shell::FormMain ? shell::FormMain->ng->RowCount() : 0);
            std::fflush(stdout);
            engine::AppParams.RunParams.bAutoClose = true;
        };
    }
    // TERM, INT and HUP stop the program as Abort and Exit do, from the message loop.
    shell::InstallStopSignals(shell::StopForSignal);
    int exitCode = 2;
    try {
        exitCode = shell::RunEntry(display, hooks);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tunewright: %s\n", qUtf8Printable(engine::TerminalText(QString::fromUtf8(e.what()))));
    } catch (...) {
        std::fprintf(stderr, "Tunewright: Unknown exception\n");
    }
    const int signal = shell::StopSignalReceived();
    shell::RemoveStopSignals();
    twqt::Uninstall();
    TwStopGui();
    styling::FinalizeAtExit();
    // Stopped by a signal: the program ends by that signal once everything is cleaned up, so a calling
    // shell (a loop under Ctrl+C) sees why.
    if (signal != 0) {
        std::fflush(nullptr);
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    return exitCode;
}
