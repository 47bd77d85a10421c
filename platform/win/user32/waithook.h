// platform/win/user32/waithook.h: a hook in every message wait of the GUI thread, for work that must go
// on whatever loop waits (the main loop's or a menu's, a box's, a dialog's).
#pragma once
#include "win/windef.h"

extern "C" {
// Called by the wait before it sleeps: TRUE when the hook did work (the wait then returns, and its
// caller looks at the queue again); otherwise it may set *wakeInMs to how soon it wants to be called
// again (left at INFINITE: not).
typedef BOOL(CALLBACK* TwWaitHook)(void* context, DWORD* wakeInMs);
void WINAPI TwSetWaitHook(TwWaitHook proc, void* context);
}
