// The console runner.
#include "app/engine/ConRun.h"

#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "rtl/Files.h"
#include "rtl/SysUtils.h"
#include "rtlos/OSUtils.h"
#include "win/kernel32/processgroup.h"
#include "win/user32/waithook.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_ASAN_FIBERS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(TW_ASAN_FIBERS)
#define TW_ASAN_FIBERS 1
#endif
#ifdef TW_ASAN_FIBERS
#include <dlfcn.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace engine {

TChildProcessInfo ChildProcessInfo;
HANDLE ChildStdInWrite = nullptr;
TConsoleLineEvent OnConsoleLine;
int ConsoleIdleIntervalMs = 100;
int ChildExitWaitMs = 5000;

namespace {

thread_local bool Aside = false; // see TConsoleAside
std::atomic<int> RunningCount{0}; // see ConsoleRunning

uint32_t Low32(HANDLE h) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
}

// Length of the UTF-8 sequence a lead byte starts; 0 for a continuation byte.
size_t Utf8SequenceLength(unsigned char b) {
    if (b < 0x80) return 1;
    if ((b & 0xC0) == 0x80) return 0;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 1; // not UTF-8: a byte of its own
}

struct RunHandles;
// The children being read that are not aside, in the order they started. A run started while another is
// read (an analysis from a handler's message loop while the player plays) becomes the running child for
// its time; when it ends the record goes back to the one still running.
std::vector<const RunHandles*> Readers;

bool SameChild(const TChildProcessInfo& A, const TChildProcessInfo& B) {
    return A.hProcess == B.hProcess && A.dwProcessId == B.dwProcessId;
}

// Closes what it holds when the run ends, however it ends.
struct RunHandles {
    HANDLE OutRead = nullptr, OutWrite = nullptr, InRead = nullptr, InWrite = nullptr;
    HANDLE Process = nullptr, Thread = nullptr;
    TChildProcessInfo Info;
    bool Running = false; // the child is in Readers
    bool Shown = false;   // started to show a window of its own: the player

    static void Close(HANDLE& h) {
        if (h) CloseHandle(h);
        h = nullptr;
    }
    void BecomeRunning() {
        Running = true;
        Readers.push_back(this);
        ChildProcessInfo = Info;
        ChildStdInWrite = InWrite;
    }
    // Before the handles go: a record that names this child names the latest one still read instead
    // (none when no other is). A record someone else set or cleared meanwhile is theirs.
    void StopRunning() {
        if (!Running) return;
        Running = false;
        std::erase(Readers, this);
        if (!SameChild(ChildProcessInfo, Info)) return;
        ChildProcessInfo = Readers.empty() ? TChildProcessInfo() : Readers.back()->Info;
        ChildStdInWrite = Readers.empty() ? nullptr : Readers.back()->InWrite;
    }
    ~RunHandles() {
        const DWORD saved = GetLastError(); // an error being raised keeps its code
        StopRunning();
        Close(Process);
        Close(Thread);
        Close(OutRead);
        Close(OutWrite);
        Close(InRead);
        Close(InWrite);
        SetLastError(saved);
    }
};

} // namespace

void TOutputLineBuilder::Flush() {
    const String line = String::fromUtf8(FBuffer, static_cast<qsizetype>(FLength));
    const int count = FList ? FList->Count() : 0;
    if (FList) {
        if (FNewLine || count == 0) {
            FList->Add(line);
        } else {
            FList->SetStrings(count - 1, line);
        }
    }
    FLength = 0;
    if (FOnLine) FOnLine(line);
}

void TOutputLineBuilder::FlushChunk() {
    // Cut before a character that the buffer holds only partly; its bytes start the next piece.
    size_t cut = FLength;
    for (size_t back = 1; back <= 3 && back <= FLength; ++back) {
        const size_t need = Utf8SequenceLength(static_cast<unsigned char>(FBuffer[FLength - back]));
        if (need == 0) continue;
        if (need > back) cut = FLength - back;
        break;
    }
    const size_t tail = FLength - cut;
    char carry[4];
    std::memcpy(carry, FBuffer + cut, tail);
    FLength = cut;
    Flush();
    std::memcpy(FBuffer, carry, tail);
    FLength = tail;
    FNewLine = true;
    FAtChunkEnd = tail == 0;
}

void TOutputLineBuilder::Feed(const char* Data, size_t Size) {
    size_t i = 0;
    while (i < Size) {
        const char b = Data[i];
        if (b == '\n') {
            ++i;
            if (FAfterCR || FAtChunkEnd) { // the line was already handed on
                FAfterCR = FAtChunkEnd = false;
                FNewLine = true;
                continue;
            }
            Flush();
            FNewLine = true;
            continue;
        }
        if (b == '\r') {
            ++i;
            if (FAtChunkEnd) { // the piece just handed on is the line the CR ends
                FAtChunkEnd = false;
                FNewLine = false;
                FAfterCR = true;
                continue;
            }
            Flush();
            FNewLine = false;
            FAfterCR = true;
            continue;
        }
        size_t j = i;
        while (j < Size && Data[j] != '\n' && Data[j] != '\r') ++j;
        FAfterCR = FAtChunkEnd = false;
        while (i < j) {
            const size_t take = std::min(j - i, ConsoleLineMax - FLength);
            std::memcpy(FBuffer + FLength, Data + i, take);
            FLength += take;
            i += take;
            FAtChunkEnd = false; // text follows the piece handed on: a line end now ends this text
            if (FLength == ConsoleLineMax) FlushChunk();
        }
    }
}

HANDLE ChildProcessHandle() {
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(ChildProcessInfo.hProcess));
}

namespace {

bool TerminateChild(HANDLE Process, uint32_t ProcessId, uint32_t ExitCode) {
    // The child first, so that its exit code is ours; the group's id is the child's id, reserved
    // until the child is reaped.
    const bool result = TerminateProcess(Process, ExitCode);
    if (ProcessId > 1) ::kill(-pid_t(ProcessId), SIGKILL);
    return result;
}

} // namespace

bool TerminateRunningChild(uint32_t ExitCode) {
    if (ChildProcessInfo.hProcess == 0) return false;
    return TerminateChild(ChildProcessHandle(), ChildProcessInfo.dwProcessId, ExitCode);
}

int StopChildren(bool PlayersOnly, uint32_t ExitCode) {
    int stopped = 0;
    bool recordRead = false;
    for (const RunHandles* r : Readers) {
        recordRead = recordRead || SameChild(r->Info, ChildProcessInfo);
        if (PlayersOnly && !r->Shown) continue;
        DWORD written = 0;
        WriteFile(r->InWrite, "q", 1, &written, nullptr);
        TerminateChild(r->Process, r->Info.dwProcessId, ExitCode);
        ++stopped;
    }
    // A record no runner reads (set by its caller) is stopped as the running child.
    if (!PlayersOnly && !recordRead && ChildProcessInfo.hProcess != 0) {
        WriteToChildStdIn(QStringLiteral("q"));
        TerminateRunningChild(ExitCode);
        ++stopped;
    }
    return stopped;
}

String QuoteFileName(const String& FileName) {
    String out;
    out.reserve(FileName.size() + 2);
    out += u'"';
    int slashes = 0;
    for (const QChar c : FileName) {
        if (c == u'\\') {
            ++slashes;
            continue;
        }
        if (c == u'"') {
            out += String(slashes * 2 + 1, u'\\'); // the backslashes stay, the quote is literal
        } else {
            out += String(slashes, u'\\');
        }
        slashes = 0;
        out += c;
    }
    out += String(slashes * 2, u'\\'); // before the closing quote they must be doubled
    out += u'"';
    return out;
}

String ToolCommand(const String& Exe) {
    return Exe.contains(u' ') && !Exe.contains(u'"') ? QuoteFileName(Exe) : Exe;
}

TConsoleAside::TConsoleAside() : FPrevious(Aside) { Aside = true; }
TConsoleAside::~TConsoleAside() { Aside = FPrevious; }

// ---- the batch's own stack --------------------------------------------------------------------------------

namespace {

using BatchClock = std::chrono::steady_clock;

// Deep enough for a run and the modal boxes it may show (their loops dispatch on its stack), with the
// sanitizers' larger frames; the pages are taken only as they are touched.
constexpr size_t BatchStackSize = size_t(64) << 20;

struct TBatch {
    const std::function<void()>* Body = nullptr;
    std::exception_ptr Error;
    bool Done = false;
    bool OnOwnStack = false;
    HANDLE Ready = nullptr;
    BatchClock::time_point Until;
    BatchClock::time_point Resumed; // when it last got the thread
    ucontext_t Main{}, Own{};
    void* Stack = MAP_FAILED;
    // The sanitizer's view of the two stacks.
    void* OwnFakeStack = nullptr;
    void* MainFakeStack = nullptr;
    const void* MainBottom = nullptr;
    size_t MainSize = 0;
};

TBatch* Batch = nullptr; // the batch that runs, or null

void StartSwitch(void** FakeStackSave, const void* Bottom, size_t Size) {
#ifdef TW_ASAN_FIBERS
    __sanitizer_start_switch_fiber(FakeStackSave, Bottom, Size);
#else
    (void)FakeStackSave, (void)Bottom, (void)Size;
#endif
}

void FinishSwitch(void* FakeStack, const void** Bottom, size_t* Size) {
#ifdef TW_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(FakeStack, Bottom, Size);
#else
    (void)FakeStack, (void)Bottom, (void)Size;
#endif
}

// The sanitizer keeps what it knows of a stack's frames beside the memory, not in it. The batch's stack
// is left with its first frames still marked (they never return), and whatever the system maps later at
// its place (a window's shared image) would be taken for those frames: its marks are cleared when it is
// mapped and before it is unmapped, as the sanitizer's own swapcontext does.
void ClearStackMarks(void* Stack, size_t Size) {
#ifdef TW_ASAN_FIBERS
    __asan_unpoison_memory_region(Stack, Size);
#else
    (void)Stack, (void)Size;
#endif
}

// The switch itself. The sanitizer's own swapcontext writes a warning on standard error at its first call
// (a run's standard error holds only what the program says); the switches are annotated instead.
int SwapContext(ucontext_t* From, const ucontext_t* To) {
#ifdef TW_ASAN_FIBERS
    using TSwap = int (*)(ucontext_t*, const ucontext_t*);
    static const TSwap real = reinterpret_cast<TSwap>(dlsym(RTLD_NEXT, "swapcontext"));
    if (real) return real(From, To);
#endif
    return swapcontext(From, To);
}

void BatchEntry() {
    TBatch& b = *Batch;
    FinishSwitch(nullptr, &b.MainBottom, &b.MainSize);
    // Nothing may unwind past this frame: there is no frame below it.
    try {
        (*b.Body)();
    } catch (...) {
        b.Error = std::current_exception();
    }
    b.Done = true;
    StartSwitch(nullptr, b.MainBottom, b.MainSize); // this stack is left for good
    setcontext(&b.Main);
}

// From the main stack: runs the batch until it yields or ends.
void Resume(TBatch& b) {
    b.OnOwnStack = true;
    StartSwitch(&b.MainFakeStack, static_cast<char*>(b.Stack) + getpagesize(), BatchStackSize - getpagesize());
    SwapContext(&b.Main, &b.Own);
    FinishSwitch(b.MainFakeStack, nullptr, nullptr);
    b.OnOwnStack = false;
    // A loop that waits for news must see that the batch has ended (or changed something).
    PostMessageW(nullptr, WM_NULL, 0, 0);
}

bool Due(const TBatch& b) {
    if (b.Done) return false;
    if (BatchClock::now() >= b.Until) return true;
    return b.Ready && WaitForSingleObject(b.Ready, 0) != WAIT_TIMEOUT;
}

BOOL CALLBACK BatchWaitHook(void*, DWORD* WakeInMs) {
    TBatch* b = Batch;
    // The batch's own waits (a box it shows) cannot resume it.
    if (!b || b->OnOwnStack || b->Done) return FALSE;
    if (Due(*b)) {
        Resume(*b);
        return TRUE;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(b->Until - BatchClock::now()).count();
    long long ms = std::clamp<long long>(left, 0, 0x7FFFFFFF);
    if (b->Ready) ms = std::min<long long>(ms, BatchPollMs);
    *WakeInMs = DWORD(ms);
    return FALSE;
}

// Waits for a handle as WaitForSingleObject does; on the batch's stack the thread goes to the message
// loops meanwhile.
DWORD WaitOrYield(HANDLE h, DWORD Ms) {
    if (!InBatch()) return WaitForSingleObject(h, Ms);
    const DWORD now = WaitForSingleObject(h, 0);
    if (now != WAIT_TIMEOUT) return now;
    BatchYield(h, BatchClock::now() + std::chrono::milliseconds(Ms));
    return WaitForSingleObject(h, 0);
}

} // namespace

bool InBatch() {
    return Batch && Batch->OnOwnStack;
}

void BatchYield(HANDLE Ready, BatchClock::time_point Until) {
    if (!InBatch()) return;
    TBatch& b = *Batch;
    b.Ready = Ready;
    b.Until = Until;
    b.OnOwnStack = false;
    StartSwitch(&b.OwnFakeStack, b.MainBottom, b.MainSize);
    SwapContext(&b.Own, &b.Main);
    FinishSwitch(b.OwnFakeStack, &b.MainBottom, &b.MainSize);
    b.OnOwnStack = true;
    b.Ready = nullptr;
    b.Resumed = BatchClock::now();
}

void PumpOrYield(const std::function<void()>& Pump) {
    if (!InBatch()) {
        if (Pump) Pump();
        return;
    }
    // An encoder may print thousands of lines a second: the loops get the thread now and then, not at
    // every line (each turn of the main loop goes idle and updates its actions).
    const auto now = BatchClock::now();
    if (now - Batch->Resumed >= std::chrono::milliseconds(BatchPollMs)) BatchYield(nullptr, now);
}

void RunAsBatch(const std::function<void()>& Body, const std::function<void()>& Pump) {
    if (Batch) {
        Body();
        return;
    }
    TBatch b;
    b.Body = &Body;
    b.Until = BatchClock::now();
    b.Stack = mmap(nullptr, BatchStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                   -1, 0);
    if (b.Stack == MAP_FAILED) rtl::RaiseLastOSError(TwErrorFromErrno(errno));
    struct TRelease {
        TBatch& B;
        ~TRelease() {
            Batch = nullptr;
            TwSetWaitHook(nullptr, nullptr);
            ClearStackMarks(B.Stack, BatchStackSize);
            munmap(B.Stack, BatchStackSize);
        }
    } release{b};
    ClearStackMarks(b.Stack, BatchStackSize);
    mprotect(b.Stack, size_t(getpagesize()), PROT_NONE); // an overflow faults instead of writing on
    getcontext(&b.Own);
    b.Own.uc_stack.ss_sp = static_cast<char*>(b.Stack) + getpagesize();
    b.Own.uc_stack.ss_size = BatchStackSize - size_t(getpagesize());
    b.Own.uc_link = nullptr;
    makecontext(&b.Own, BatchEntry, 0);
    Batch = &b;
    TwSetWaitHook(BatchWaitHook, nullptr);

    std::exception_ptr pumpError;
    Resume(b);
    while (!b.Done) {
        if (Due(b)) {
            Resume(b);
            continue;
        }
        // The batch's stack cannot be unwound from here: what the loop throws waits for its end.
        try {
            Pump();
        } catch (...) {
            if (!pumpError) pumpError = std::current_exception();
        }
    }
    if (b.Error) std::rethrow_exception(b.Error);
    if (pumpError) std::rethrow_exception(pumpError);
}

struct TConsoleChild::TState {
    RunHandles h;
    uint32_t Pid32 = 0;
    std::exception_ptr StartError;
    bool Aside = engine::Aside;
};

TConsoleChild::TConsoleChild(const String& ExePath, const String& Params, uint16_t ShowWindow, bool Deferred)
    : F(std::make_unique<TState>()) {
    try {
        Start(ExePath, Params, ShowWindow);
    } catch (...) {
        if (!Deferred) throw;
        F->StartError = std::current_exception();
    }
}

TConsoleChild::~TConsoleChild() = default;

void TConsoleChild::Start(const String& ExePath, const String& Params, uint16_t ShowWindow) {
    String workDir = rtl::ExtractFileDir(rtl::ParamStr(0));
    if (workDir.isEmpty()) workDir = QStringLiteral("/");

    String commandLine = ExePath;
    if (!rtl::Trim(Params).isEmpty()) commandLine += u' ' + Params;

    RunHandles& h = F->h;
    SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&h.OutRead, &h.OutWrite, &sa, 0)) rtl::RaiseLastOSError();
    if (!SetHandleInformation(h.OutRead, HANDLE_FLAG_INHERIT, 0)) rtl::RaiseLastOSError();
    CreatePipe(&h.InRead, &h.InWrite, &sa, 0); // without it the child reads an empty input

    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    si.wShowWindow = ShowWindow;
    si.hStdInput = h.InRead;
    si.hStdOutput = h.OutWrite;
    si.hStdError = h.OutWrite;

    std::u16string line = commandLine.toStdU16String();
    std::u16string dir = workDir.toStdU16String();
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, dir.c_str(), &si,
                        &pi)) {
        // The error names the program: "access denied" alone does not tell which file is at fault.
        const DWORD error = GetLastError();
        const std::vector<std::u16string> args = TwCommandLineToArgv(commandLine.toStdU16String());
        const String program = args.empty() ? ExePath : String::fromStdU16String(args.front());
        rtl::RaiseLastOSError(error, QStringLiteral(" (cannot run \"%1\")").arg(program));
    }

    h.Process = pi.hProcess;
    h.Thread = pi.hThread;
    h.Info = {Low32(pi.hProcess), pi.dwProcessId, Low32(pi.hThread), pi.dwThreadId};
    h.Shown = ShowWindow != SW_HIDE;
    if (!F->Aside) h.BecomeRunning();
    // Our copies of the child's ends must go, or the output never reports its end.
    RunHandles::Close(h.OutWrite);
    RunHandles::Close(h.InRead);
    F->Pid32 = Low32(pi.hProcess);
}

int ConsoleRunning() {
    return RunningCount;
}

uint32_t TConsoleChild::Finish(rtl::TStrings* OutputList) {
    if (F->StartError) std::rethrow_exception(std::exchange(F->StartError, nullptr));
    struct TCount {
        bool On;
        explicit TCount(bool Counted) : On(Counted) { RunningCount += On; }
        ~TCount() { RunningCount -= On; }
    } count(!F->Aside);
    RunHandles& h = F->h;
    const uint32_t pid32 = F->Pid32;
    using Clock = std::chrono::steady_clock;
    auto lastCall = Clock::now();
    const auto interval = std::chrono::milliseconds(ConsoleIdleIntervalMs);
    const bool aside = F->Aside;
    auto idle = [&] {
        lastCall = Clock::now();
        if (!aside) OnConsoleLine(pid32, String(), false);
    };
    bool handled = false; // a line went to the handler since the last look at the clock
    TOutputLineBuilder builder(OutputList, [&](const String& Line) {
        handled = true;
        if (!aside) OnConsoleLine(pid32, Line, true);
    });

    // Per run: a run started from inside the handler must not share it.
    std::unique_ptr<char[]> buffer(new char[ConsoleLineMax + 1]);
    for (;;) {
        const DWORD wait = WaitOrYield(h.OutRead, DWORD(ConsoleIdleIntervalMs));
        if (wait == WAIT_TIMEOUT) {
            idle();
            continue;
        }
        if (wait != WAIT_OBJECT_0) break;
        DWORD got = 0;
        if (!ReadFile(h.OutRead, buffer.get(), ConsoleLineMax + 1, &got, nullptr)) break; // end of output
        if (got) builder.Feed(buffer.get(), got);
        // One look at the clock per read, not per line: a long run of output without a line end
        // must still let the handler run now and then.
        const auto now = Clock::now();
        if (handled) {
            lastCall = now;
            handled = false;
        } else if (now - lastCall >= interval) {
            idle();
        }
    }

    // The child has closed its output; give it a moment to end, keeping the program alive meanwhile.
    const auto deadline = Clock::now() + std::chrono::milliseconds(ChildExitWaitMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const DWORD slice = DWORD(std::max<long long>(0, std::min<long long>(left, ConsoleIdleIntervalMs)));
        if (WaitOrYield(h.Process, slice) != WAIT_TIMEOUT || left <= 0) break;
        idle();
    }
    DWORD exitCode = STILL_ACTIVE;
    if (!GetExitCodeProcess(h.Process, &exitCode)) exitCode = STILL_ACTIVE;
    builder.Finish();
    F.reset(); // the handles go, and the child is no longer the running one
    return exitCode;
}

uint32_t RunConsoleApp(const String& ExePath, const String& Params, rtl::TStrings* OutputList,
                       uint16_t ShowWindow) {
    TConsoleChild child(ExePath, Params, ShowWindow);
    return child.Finish(OutputList);
}

bool WriteToChildStdIn(const String& Text) {
    if (ChildProcessInfo.hProcess == 0 || !ChildStdInWrite) return false;
    const QByteArray bytes = Text.toUtf8();
    DWORD written = 0;
    return WriteFile(ChildStdInWrite, bytes.constData(), DWORD(bytes.size()), &written, nullptr) &&
           written == DWORD(bytes.size());
}

void KeepHeapForOutputLists() {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

} // namespace engine
