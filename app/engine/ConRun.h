// app/engine/ConRun.h: runs one console program at a time as a child process, collects its standard
// output and standard error as lines, hands each line to the installed line handler, and returns
// its exit code.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "rtl/Classes.h"
#include "rtl/Event.h"
#include "win/windows.h"

namespace engine {

using rtl::String;

// The running child: the low 32 bits of its process handle, its id, the low 32 bits of its thread
// handle, the thread id. All 0 when no child runs. A child started while another is being read (from a
// message loop the line handler runs) is the running one until it ends; then the other is again, as it
// was. A start that fails leaves the record as it was.
struct TChildProcessInfo {
    uint32_t hProcess = 0;
    uint32_t dwProcessId = 0;
    uint32_t hThread = 0;
    uint32_t dwThreadId = 0;
};

extern TChildProcessInfo ChildProcessInfo;
// The parent's write end of the running child's standard input; null when no child runs.
extern HANDLE ChildStdInWrite;

// The line handler (the progress window installs it). After every line: pID = the low 32 bits of the
// child's process handle, the line, HasLine true. While the child prints nothing, and while the
// runner waits for it to end, it is called about every ConsoleIdleIntervalMs with an empty line and
// HasLine false, so the program can pump its messages and a forced stop can act.
using TConsoleLineEvent = rtl::TEvent<void(uint32_t pID, const String& OutputLine, bool HasLine)>;
extern TConsoleLineEvent OnConsoleLine;

constexpr int ConsoleLineMax = 20480; // longer lines are handed on in pieces of this many bytes
extern int ConsoleIdleIntervalMs;     // 100
extern int ChildExitWaitMs;           // 5000: how long a child may live on after closing its output

// Runs ExePath with Params (the command line is the path, then one blank and Params unless Params is
// blank) in the program's folder; both output streams go, interleaved, into OutputList. Returns the
// exit code, or STILL_ACTIVE (259) when the child has not ended ChildExitWaitMs after closing its
// output (it is reaped later). Raises rtl::EOSError when a pipe or the process cannot be created.
// ShowWindow is kept for the callers' sake; console children have no window here.
uint32_t RunConsoleApp(const String& ExePath, const String& Params, rtl::TStrings* OutputList,
                       uint16_t ShowWindow);

// While one lives on a thread, the children that thread starts run aside: they are not the running child
// (ChildProcessInfo, ChildStdInWrite stay as they are) and their lines and idle calls do not reach
// OnConsoleLine. Worker threads that analyse files run their tools so, beside whatever the program runs.
class TConsoleAside {
public:
    TConsoleAside();
    ~TConsoleAside();
    TConsoleAside(const TConsoleAside&) = delete;
    TConsoleAside& operator=(const TConsoleAside&) = delete;

private:
    bool FPrevious;
};

// RunConsoleApp in two halves: the child starts with the object (and is the running child from then on)
// and is read to its end by Finish, so the caller can wait for something else meanwhile. Deferred: a
// failure to start is raised by Finish instead of here. Finish is called once.
class TConsoleChild {
public:
    TConsoleChild(const String& ExePath, const String& Params, uint16_t ShowWindow, bool Deferred = false);
    ~TConsoleChild();
    TConsoleChild(const TConsoleChild&) = delete;
    TConsoleChild& operator=(const TConsoleChild&) = delete;
    uint32_t Finish(rtl::TStrings* OutputList);

private:
    void Start(const String& ExePath, const String& Params, uint16_t ShowWindow);
    struct TState;
    std::unique_ptr<TState> F;
};

// A batch of children (a conversion run) on a stack of its own, still on the GUI thread. RunAsBatch runs
// Body there and returns when it has ended, rethrowing what it threw; meanwhile Pump runs the caller's
// message loop (one message, waiting for one when none is there). Where the batch would wait for its
// child or pump messages it gives the thread back (BatchYield), and every message wait of the thread,
// a menu's, a box's or a dialog's as much as the main loop's, resumes it when it is due. So a modal loop
// opened meanwhile neither halts the batch nor has the batch's stop wait for it to close. Called while
// a batch runs, Body runs at once on the caller's stack.
void RunAsBatch(const std::function<void()>& Body, const std::function<void()>& Pump);
// True on the batch's stack.
bool InBatch();
// On the batch's stack: lets the message loops have the thread until Ready (a waitable handle; null for
// none) is signalled or Until has come. Elsewhere it returns at once.
void BatchYield(HANDLE Ready, std::chrono::steady_clock::time_point Until);
// What a line handler does to keep the windows alive: Pump (the message pump) on the main stack; on the
// batch's, the batch lets the message loops run (when it has had the thread BatchPollMs) and goes on at
// their next wait.
void PumpOrYield(const std::function<void()>& Pump);
// How often a message wait looks at the handle a yielded batch waits for.
constexpr int BatchPollMs = 10;

// Keeps freed heap memory for reuse instead of returning large blocks to the system: a long run
// collects hundreds of thousands of encoder lines, and mapping that storage fresh for every file
// costs more than reading the lines. Called once at start-up.
void KeepHeapForOutputLists();

// Writes the whole text (UTF-8) to the running child's standard input, without a line end. False when
// no child runs or the write fails.
bool WriteToChildStdIn(const String& Text);

// How many children the program's threads are reading right now, not aside (ConsoleRunning() > 0 while
// a runner is on a stack). A close must wait for them: their callers still use what the close frees.
int ConsoleRunning();

// The process handle kept in ChildProcessInfo, widened back (handles of the stand-in fit 32 bits).
HANDLE ChildProcessHandle();

// Kills (ExitCode) the running child and every process of its group: each child leads a group of its
// own, so what a wrapper script started goes too (it would hold the output open). False when no
// child runs or it has ended already.
bool TerminateRunningChild(uint32_t ExitCode);

// Stops the children the program's threads are reading (not aside), however they nest: each gets "q" on
// its input, then it and its group are killed (ExitCode). PlayersOnly: only those started shown
// (ShowWindow other than SW_HIDE: the player, with a window of its own), whatever runs inside their runs
// (an analysis started from a player's message loop goes on). Otherwise every one, and a running child
// its caller recorded without a runner. The number stopped.
int StopChildren(bool PlayersOnly, uint32_t ExitCode);

// A file name in double quotes for a command line, escaped so that the Windows command-line split
// gives back exactly the name: quotes become \" and backslashes before a quote or the closing quote
// are doubled.
String QuoteFileName(const String& FileName);

// A program's path as the first word of a command line: quoted when it holds a blank. A program name ends
// at its closing quote, so a name holding a quote stays bare (the blanks of a bare name are tried one after
// the other until a file is found).
String ToolCommand(const String& Exe);

// Turns the child's bytes into lines. A line ends at CR, at LF, or at CR LF (one end). Text ended by
// CR replaces the entry of a previous CR-ended piece, so a progress line rewritten in place stays one
// entry. A line longer than ConsoleLineMax bytes is cut into pieces (at UTF-8 character boundaries),
// each its own entry. Lines are decoded as UTF-8.
class TOutputLineBuilder {
public:
    using TLineProc = std::function<void(const String& Line)>;
    TOutputLineBuilder(rtl::TStrings* List, TLineProc OnLine) : FList(List), FOnLine(std::move(OnLine)) {}

    void Feed(const char* Data, size_t Size);
    // The last piece, terminated or not (an empty piece after a line end adds an empty entry).
    void Finish() { Flush(); }

private:
    void Flush();
    void FlushChunk();

    rtl::TStrings* FList;
    TLineProc FOnLine;
    char FBuffer[ConsoleLineMax + 1];
    size_t FLength = 0;
    bool FNewLine = true;     // the next flush adds an entry (else it replaces the last)
    bool FAfterCR = false;    // an LF right now completes a CR LF pair
    bool FAtChunkEnd = false; // a piece was just handed on and nothing followed it yet
};

} // namespace engine
