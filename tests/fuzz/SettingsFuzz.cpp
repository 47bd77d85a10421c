// tests/fuzz/SettingsFuzz.cpp: the main window's settings file of arbitrary bytes, read by the window as
// at start-up (one window, made once, reads every input in turn). Whatever the file holds, nothing escapes
// the reader and the window stays whole: every column of the list at a position of its own, the columns
// and the window no wider or taller than the desktop, the two choices among their items.
// fuzz-libs: base
// fuzz-link: shell styling_hooks
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/engine/Procs.h"
#include "app/shell/FormMain.h"
#include "qt/QtBackend.h"
#include "rtl/System.h"

// The system's font configuration keeps its caches until the process ends; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

shell::TFormMain* Window = nullptr;
int FirstWidth = 0, FirstHeight = 0; // the window's own size, before any settings

// The program's folder: the settings file lives beside the program, in shared memory where there is some.
const QTemporaryDir& Dir() {
    static QTemporaryDir D(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/tw-fuzz-XXXXXX")
                                                                       : QDir::tempPath() + QStringLiteral("/tw-fuzz-XXXXXX"));
    return D;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!TwStartGui(nullptr, nullptr, TRUE) || !twqt::Install()) std::abort();
    engine::SetProgramDirOverride(Dir().path());
    shell::StartArgs = QStringList();
    vcl::Application->CreateForm(Window);
    if (!Window) std::abort();
    FirstWidth = Window->Width();
    FirstHeight = Window->Height();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    {
        QFile f(engine::AppParams.IniName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char*>(Data), qint64(Size));
    }
    // Every input starts from the window's own state: a tool path the last input named is forgotten.
    engine::ForgetMissingTools();
    // A settings file the reader refuses (no text) is named at the start and the defaults stay, as the
    // window's start does; the window stays whole either way.
    try {
        Window->LoadSettingsFromIni();
    } catch (const rtl::EReadError&) {
    }

    const vcl::TRect desktop = vcl::Screen->DesktopRect();
    if (Window->Width() > std::max(FirstWidth, desktop.Width()) || Window->Height() > std::max(FirstHeight, desktop.Height()))
        std::abort();
    grid::TRgColumns* columns = Window->ng->Columns();
    std::vector<bool> taken(size_t(columns->Count()), false);
    for (int c = 0; c < columns->Count(); ++c) {
        const int position = columns->Item(c)->Position();
        if (position < 0 || position >= columns->Count() || taken[size_t(position)]) std::abort();
        taken[size_t(position)] = true;
        if (columns->Item(c)->Width() > desktop.Width()) std::abort();
    }
    const int exists = Window->EncoderPanel.cbOutputExists.ItemIndex();
    if (exists < 0 || exists >= Window->EncoderPanel.cbOutputExists.Count()) std::abort();
    if (Window->AfterConversion < 0 || Window->AfterConversion > 2) std::abort();
    return 0;
}
