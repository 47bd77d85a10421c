// app/shell/StopSignals.h: TERM, INT and HUP stop the program the way its Abort and Exit do. The signal
// handler only notes the signal and writes a byte down a pipe; the message loop reads the pipe and calls
// the stop on the main thread.
#pragma once
#include <functional>

namespace shell {

// Installs the handlers; OnStop runs from the message loop, once, for the first signal. A second signal
// ends the program at once (the handlers are gone by then). A signal ignored when this is called (nohup's
// HUP, a background job's INT) stays ignored. Needs the application object (its loop).
void InstallStopSignals(std::function<void(int Signal)> OnStop);
// Gives the three signals their earlier actions back, closes the pipe and forgets what was received.
void RemoveStopSignals();
// The first of the three signals received since the handlers were installed, 0 when none was (or
// they are not installed).
int StopSignalReceived();

} // namespace shell
