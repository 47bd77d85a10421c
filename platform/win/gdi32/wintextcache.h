// win/gdi32/wintextcache.h: what text output keeps of measured and shaped texts, for tests that watch it.
#pragma once

#include "win/windef.h"

extern "C" {

// Bytes the calling thread keeps of measured and shaped texts, and the bound past which it starts them
// afresh (a few megabytes; 0 only asks). Returns the bound that was in force.
SIZE_T WINAPI TwKeptTextBytes(void);
SIZE_T WINAPI TwSetKeptTextBound(SIZE_T bytes);

} // extern "C"
