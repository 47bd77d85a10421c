// styling/hooks/Styling.h: start and end of the system-window styling, called first and last by the
// program (and by the window test harness).
#pragma once

namespace styling {

// Starts the units in their order: processor features and hooking engine, glyph font, style-hook
// manager with its creation hook, the interceptions, then the hook units that register window
// classes. Calls nest: only the first starts and only the matching last Finalize ends, in reverse
// order; after that a new Initialize starts everything again.
void Initialize();
void Finalize();
// Finalize at the program's end, once its windows have stopped: no other thread can be inside an
// intercepted function then, so none is held while the code is restored. A thread held at any point
// may hold a lock the restoring thread needs: the memory allocator's, taken by the toolkit's threads
// as they end with the windows, kept the program from ending.
void FinalizeAtExit();
bool Initialized();

} // namespace styling
