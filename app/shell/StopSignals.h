// app/shell/StopSignals.h: TERM, INT and HUP stop the program the way its Abort and Exit do. The signal
// handler only notes the signal and writes a byte down a pipe; the message loop reads the pipe and calls
// the stop on the main thread.
#pragma once
#include <functional>

namespace shell {

// How long after the first stop signal more of them are the same stop.
constexpr int DefaultStopGraceMs = 3000;

// Installs the handlers; OnStop runs from the message loop, once, for the first signal. Signals within
// GraceMs of the first change nothing; a later one ends the program at once (by that signal). A signal
// ignored when this is called (nohup's HUP, a background job's INT) stays ignored. Needs the application
// object (its loop).
void InstallStopSignals(std::function<void(int Signal)> OnStop, int GraceMs = DefaultStopGraceMs);
// Gives the three signals their earlier actions back, closes the pipe and forgets what was received.
void RemoveStopSignals();
// The first of the three signals received since the handlers were installed, 0 when none was (or
// they are not installed).
int StopSignalReceived();

} // namespace shell
