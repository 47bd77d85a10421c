// tests/base/SystemHelpersTest.cpp: message-box flags and answers, keep-above, power-off requests,
// folders, process image paths and the cores a process may use.
#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

#include <QDir>
#include <QFileInfo>
#include <sched.h>
#include <thread>
#include <unistd.h>

#include "base/SystemHelpers.h"
#include "rtl/Files.h"

namespace {

// Checks the helpers against recording handlers where the platform would show a box or switch off,
// and otherwise against a real window, the environment and the running process. RecordBox appends
// each call to Calls and returns whatever Answer holds, so a test sets Answer before the call and
// reads Calls afterwards. Setting a handler returns the previous one, which is put back before the
// recorded calls are compared. TMPDIR is restored too, and the core mask is narrowed only inside a
// short-lived thread.
struct TBoxCall {
    HWND Owner;
    std::u16string Text, Caption;
    UINT Type;
};
std::vector<TBoxCall> Calls;
int Answer = IDOK;

// The strings are copied, so the record does not depend on the caller's buffers outliving the
// call.
int CALLBACK RecordBox(HWND Owner, LPCWSTR Text, LPCWSTR Caption, UINT Type) {
    Calls.push_back({Owner, reinterpret_cast<const char16_t*>(Text), reinterpret_cast<const char16_t*>(Caption), Type});
    return Answer;
}

TEST(SystemHelpers, MessageBoxFlagsAndAnswers) {
    const TwMessageBoxProc Old = TwSetMessageBoxHandler(RecordBox);
    Calls.clear();
    const HWND Owner = reinterpret_cast<HWND>(0x1234);
    base::ShowMessageBox("text", "cap", Owner, MB_OKCANCEL | MB_ICONERROR);
    base::ShowWarningBox("warn", "cap", nullptr);
    Answer = IDNO;
    EXPECT_EQ(base::ShowQuestionBox("q", "cap", Owner, MB_YESNO), IDNO);
    Answer = IDYES;
    EXPECT_EQ(base::ShowQuestionBox("q", "cap", Owner, MB_YESNOCANCEL), IDYES);
    TwSetMessageBoxHandler(Old);

    // Stops here on a wrong count, since the lines below index Calls[0] to Calls[3].
    ASSERT_EQ(Calls.size(), 4u);
    EXPECT_EQ(Calls[0].Owner, Owner);
    EXPECT_EQ(Calls[0].Text, u"text");
    EXPECT_EQ(Calls[0].Caption, u"cap");
    // ShowQuestionBox is given only the buttons and must add 0x20 itself: MB_YESNO (4) arrives as
    // 0x24.
    const UINT Types[] = {MB_OKCANCEL | MB_ICONERROR, 0x30, MB_YESNO | 0x20, MB_YESNOCANCEL | 0x20};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Calls[i].Type, Types[i]) << i;
}

TEST(SystemHelpers, TopmostSwitch) {
    HWND W = CreateWindowExW(0, u"Static", u"top", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(W);
    EXPECT_TRUE(base::SetWindowTopmost(W, true));
    EXPECT_TRUE(GetWindowLongW(W, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(base::SetWindowTopmost(W, false));
    EXPECT_FALSE(GetWindowLongW(W, GWL_EXSTYLE) & WS_EX_TOPMOST);
    DestroyWindow(W);
    EXPECT_FALSE(base::SetWindowTopmost(W, true)); // gone
}

TEST(SystemHelpers, PowerOffGoesToThePlatformAndItsAnswerCounts) {
    // Static, so that the lambda needs no capture and still converts to a plain function pointer;
    // cleared because statics outlive a repeated run.
    static std::vector<UINT> Requests;
    static BOOL Answer;
    Requests.clear();
    const TwExitWindowsProc Before = TwSetExitWindowsHandler([](UINT Flags) -> BOOL {
        Requests.push_back(Flags);
        return Answer;
    });
    Answer = FALSE; // refused, as without the right to shut down
    EXPECT_FALSE(base::PowerOffWindows());
    Answer = TRUE;
    EXPECT_TRUE(base::PowerOffWindows());
    TwSetExitWindowsHandler(Before);
    EXPECT_EQ(Requests, (std::vector<UINT>{EWX_POWEROFF | EWX_FORCE, EWX_POWEROFF | EWX_FORCE}));
}

TEST(SystemHelpers, FoldersAndProcessPaths) {
    const QString Exe = QFileInfo("/proc/self/exe").symLinkTarget();
    EXPECT_EQ(base::GetAppDir(), QFileInfo(Exe).absolutePath());
    EXPECT_FALSE(base::GetAppDir().endsWith(u'/'));
    EXPECT_EQ(base::GetProcessFileName(int(::getpid())), Exe);
    // No process has these numbers, and the answer is an empty name.
    EXPECT_EQ(base::GetProcessFileName(0), "");
    EXPECT_EQ(base::GetProcessFileName(INT_MAX), "");

    const QByteArray Saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/var/tmp/x");
    EXPECT_EQ(base::GetTempDirDef("/d/"), "/var/tmp/x/");
    qputenv("TMPDIR", "/var/tmp/y/");
    EXPECT_EQ(base::GetTempDirDef("/d/"), "/var/tmp/y/");
    qputenv("TMPDIR", "/var/tmp/caf\xE9");   // a name that is not UTF-8, by its bytes
    EXPECT_EQ(rtl::Native(base::GetTempDirDef("/d/")), "/var/tmp/caf\xE9/");
    qunsetenv("TMPDIR");
    // Even with TMPDIR unset the argument "/d/" is not what comes back.
    EXPECT_EQ(base::GetTempDirDef("/d/"), "/tmp/");
    if (!Saved.isNull()) qputenv("TMPDIR", Saved);
}

// The cores counted are those the affinity allows, not the machine's: a thread held to one core sees one.
TEST(SystemHelpers, UsableCoresFollowTheAffinity) {
    cpu_set_t All;
    ASSERT_EQ(sched_getaffinity(0, sizeof All, &All), 0);
    EXPECT_EQ(base::UsableCoreCount(), unsigned(CPU_COUNT(&All)));
    // Core 0 may be outside the mask: with cores 4 to 7 allowed, First ends at 4.
    int First = 0;
    while (!CPU_ISSET(First, &All)) ++First;
    unsigned Held = 0;
    std::thread([&] {
        cpu_set_t One;
        CPU_ZERO(&One);
        CPU_SET(First, &One);
        // If the mask is refused, Held stays 0 and the check after the join fails.
        if (sched_setaffinity(0, sizeof One, &One) == 0) Held = base::UsableCoreCount();
    }).join();
    EXPECT_EQ(Held, 1u);
}

} // namespace
