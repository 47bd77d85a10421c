// The conversion run's messages on a terminal.
#include "app/shell/Unattended.h"

#include "app/engine/Procs.h"
#include "rtl/Files.h"

namespace shell {

// Text comes escaped: a name in it never breaks its line or reaches the terminal as a control sequence.
void TConsoleView::Print(const rtl::String& Text) {
    Flush();
    Write(Text);
}

void TConsoleView::Write(const rtl::String& Text) {
    std::fprintf(FOut, "%s\n", rtl::Native(Text).constData()); // a name's own bytes
    std::fflush(FOut);
}

// A status is written once the next line comes: the run's end ("Done", "Done - Errors (3)") right after a
// row's "Done" says the same thing again, and is the one line written.
void TConsoleView::Flush() {
    if (!FHeldStatus.isEmpty()) Write(QStringLiteral("Status: ") + FHeldStatus);
    FHeldStatus.clear();
}

TConsoleView::~TConsoleView() { Flush(); }

void TConsoleView::SetInputFile(const rtl::String& FileName) {
    FLastPercent = -1;
    if (FShown) Print(QStringLiteral("Input file: ") + engine::EscapeControlChars(FileName));
}

void TConsoleView::SetOutputFile(const rtl::String& FileName) {
    if (FShown) Print(QStringLiteral("Output file: ") + engine::EscapeControlChars(FileName));
}

void TConsoleView::SetStatus(const rtl::String& Text, engine::TColor) {
    if (!FShown || Text.isEmpty()) return;
    const rtl::String line = engine::TerminalText(Text);
    if (!FHeldStatus.isEmpty() && line.startsWith(FHeldStatus)) FHeldStatus.clear();
    Flush();
    FHeldStatus = line;
}

void TConsoleView::SetStatusLine(const rtl::String& Text, int Percent) {
    // One line per ten percent is enough on a terminal; the file's first line always comes.
    if (!FShown || (FLastPercent >= 0 && Percent / 10 == FLastPercent / 10)) return;
    FLastPercent = Percent;
    Print(engine::TerminalText(Text));
}

void TConsoleView::Message(engine::TRunMessageKind, const rtl::String& Text) {
    Print(QStringLiteral("Tunewright: ") + engine::TerminalText(Text));
}

bool TConsoleView::AskYesNo(const rtl::String& Text) {
    Print(engine::TerminalText(Text));
    Print(QStringLiteral("(no answer possible here: No)"));
    return false;
}

void TConsoleView::ShowErrorLog(const engine::TErrorLog& Log, bool) {
    Print(engine::TerminalText(Log.Lines.Text()));
}

} // namespace shell
