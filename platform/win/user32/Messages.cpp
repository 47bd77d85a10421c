// The message queue of the GUI thread: sent, posted and input messages, WM_QUIT, WM_PAINT from update
// regions and WM_TIMER from due timers, in Windows' order; waiting, translation and dispatch.
#include "win/user32/WindowModel.h"
#include "win/kernel32/winbase.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace twuser {

State& S() {
    static State* s = new State();  // lives to the end: windows may be touched by late destructors
    return *s;
}

namespace {

std::condition_variable& QueueSignal() {
    static std::condition_variable cv;
    return cv;
}

std::thread::id GuiThread() {
    static const std::thread::id id = std::this_thread::get_id();
    return id;
}

// Bumped whenever something new arrives, so that WaitMessage can tell old from new.
uint64_t serial = 0;
uint64_t seenSerial = 0;
ULONGLONG lastPeekTime = 0;
unsigned peeksSinceEvents = 0;

struct DepthGuard {
    DepthGuard() { ++S().sendDepth; }
    ~DepthGuard() { --S().sendDepth; }
};

bool Matches(const MSG& m, HWND filter, UINT min, UINT max) {
    if (filter == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd) return false;
    } else if (filter) {
        if (m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
    }
    if (min == 0 && max == 0) return true;
    return m.message >= min && m.message <= max;
}

bool InRange(UINT m, UINT min, UINT max) { return (min == 0 && max == 0) || (m >= min && m <= max); }

bool TimerDue() {
    const ULONGLONG now = GetTickCount64();
    for (const Timer& t : S().timers)
        if (!t.killed && t.due <= now) return true;
    return false;
}

bool HasWork() {
    auto& s = S();
    {
        std::lock_guard<std::mutex> lock(s.postLock);
        if (!s.posted.empty()) return true;
    }
    HWND h;
    return s.quitPosted || !s.input.empty() || FindPaintWindow(nullptr, h) || TimerDue();
}

bool NewWork() {
    if (serial != seenSerial) return true;
    const ULONGLONG now = GetTickCount64();
    for (const Timer& t : S().timers)
        if (!t.killed && t.due <= now && t.due > lastPeekTime) return true;
    return false;
}

void ProcessBackendEvents() {
    peeksSinceEvents = 0;
    if (Backend* b = S().backend) b->ProcessEvents(0);
}

BOOL PeekImpl(LPMSG out, HWND filter, UINT min, UINT max, UINT flags) {
    auto& s = S();
    if (s.sendDepth == 0) FreeDeadWindows();
    // Let the presentation deliver input now and then, also while posted messages flood the queue.
    if (++peeksSinceEvents >= 256) ProcessBackendEvents();
    seenSerial = serial;
    lastPeekTime = GetTickCount64();
    const bool remove = flags & PM_REMOVE;
    // The kinds of message taken (PM_QS_*); naming none takes every kind. A quit always comes.
    const UINT kinds = flags >> 16 ? flags >> 16 : UINT(QS_ALLINPUT);
    MSG msg{};
    bool found = false;
    for (int attempt = 0; attempt < 2 && !found; ++attempt) {
        if (kinds & QS_POSTMESSAGE) {
            std::lock_guard<std::mutex> lock(s.postLock);
            for (auto it = s.posted.begin(); it != s.posted.end();) {
                if (it->hwnd && !Get(it->hwnd)) {  // the window died: its messages go with it
                    it = s.posted.erase(it);
                    continue;
                }
                if (Matches(*it, filter, min, max)) {
                    msg = *it;
                    if (remove) s.posted.erase(it);
                    found = true;
                    break;
                }
                ++it;
            }
        }
        if (!found && s.quitPosted) {
            msg = MSG{nullptr, WM_QUIT, WPARAM(s.quitCode), 0, Now(), s.cursorPos};
            if (remove) s.quitPosted = false;
            found = true;
        }
        if (!found && (kinds & QS_INPUT)) found = TakeInput(msg, filter, min, max, remove);
        if (!found && (kinds & QS_PAINT) && InRange(WM_PAINT, min, max)) {
            HWND h = nullptr;
            if (FindPaintWindow(filter == reinterpret_cast<HWND>(-1) ? nullptr : filter, h) &&
                filter != reinterpret_cast<HWND>(-1)) {
                msg = MSG{h, WM_PAINT, 0, 0, Now(), s.cursorPos};
                found = true;
            }
        }
        if (!found && (kinds & QS_TIMER)) found = TakeTimer(msg, filter, min, max, remove);
        if (!found && attempt == 0) {
            if (!s.backend) break;
            ProcessBackendEvents();
        }
    }
    if (!found) {
        PresentAll();
        return FALSE;
    }
    s.lastMsg = msg;
    if (HasHook(WH_GETMESSAGE)) {
        CallHooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(&msg));
    }
    if (out) *out = msg;
    return TRUE;
}

[[noreturn]] void Stalled() {
    std::fprintf(stderr,
                 "user32: the message queue waits under the manual clock, but no message, input, paint or "
                 "timer can ever arrive\n");
    std::abort();
}

} // namespace

// ---- hooks ----

namespace {
struct Hook {
    HHOOK handle = nullptr;
    HOOKPROC proc = nullptr;  // none once unhooked: the hook stays chained while hooks run
};

// A hook while it runs: from there CallNextHookEx with its handle goes on without a search.
struct RunningHook {
    // Its handle, with the lowest bit set when hooks lie below it in the chain (handles are multiples
    // of 4): CallNextHookEx from the lowest hook answers after one comparison.
    uintptr_t key;
    uint32_t slot;
    uint32_t at;  // its place in the chain: the next hook is the live one below
    RunningHook* outer;
};

uintptr_t RunningKey(HHOOK handle, uint32_t at) { return reinterpret_cast<uintptr_t>(handle) | (at > 0); }
HHOOK RunningHandle(const RunningHook& r) { return reinterpret_cast<HHOOK>(r.key & ~uintptr_t(1)); }

// Made at load time and never destroyed, like the window model: late destructors may still unhook.
template <class T> union Lasting {
    T value;
    constexpr Lasting() : value() {}
    ~Lasting() {}
};

// The hooks sit on every message sent, so they are kept out of the window model, a load away: one
// chain per type (slot = type + 1), oldest first, called from the newest down. Hooks only join at the
// end and leave while none runs, so a running hook keeps its place.
constexpr int HookSlots = 16;
constinit Lasting<std::vector<Hook>> hookChains[HookSlots];
// The newest live hook of each chain, kept whenever a chain changes: a message sent finds the hook to
// call in one load, without reading the chain. No procedure: no live hook of that type.
struct TopHook {
    HOOKPROC proc = nullptr;
    uintptr_t key = 0;  // as the hook's RunningHook has it
    uint32_t at = 0;
};
TopHook topHooks[HookSlots];
int removedHooks = 0;                // unhooked, still chained while a hook runs
// Under the outermost running hook: none runs. Its key is no hook's handle (CallNextHookEx with that
// value finds nothing to call either way).
RunningHook noneRunning{~uintptr_t(0), 0, 0, nullptr};
RunningHook* runningHook = &noneRunning;  // the innermost
uintptr_t nextHook = 0x100;

int HookSlot(int type) { return type + 1 >= 0 && type + 1 < HookSlots ? type + 1 : 0; }

void FindTop(int slot) {
    const auto& chain = hookChains[slot].value;
    TopHook top;
    for (size_t i = chain.size(); i-- > 0;)
        if (chain[i].proc) {
            top = TopHook{chain[i].proc, RunningKey(chain[i].handle, uint32_t(i)), uint32_t(i)};
            break;
        }
    topHooks[slot] = top;
}

void PurgeHooks() {
    if (removedHooks == 0 || runningHook != &noneRunning) return;
    for (int slot = 0; slot < HookSlots; ++slot)
        if (std::erase_if(hookChains[slot].value, [](const Hook& h) { return !h.proc; })) FindTop(slot);
    removedHooks = 0;
}

// Runs the hook with `key`, at `at` in the slot's chain.
[[gnu::always_inline]] inline LRESULT RunHook(HOOKPROC proc, uintptr_t key, uint32_t slot, uint32_t at, int code,
                                              WPARAM wp, LPARAM lp) {
    struct Running : RunningHook {
        Running(uintptr_t key, uint32_t slot, uint32_t at) : RunningHook{key, slot, at, runningHook} {
            runningHook = this;
        }
        // The chains are swept only when a hook was removed meanwhile (and none runs any more).
        ~Running() {
            runningHook = outer;
            if (removedHooks) [[unlikely]] PurgeHooks();
        }
    } running(key, slot, at);
    return proc(code, wp, lp);
}

// Calls the newest live hook of the slot's chain that sits below `below`.
inline LRESULT CallBelow(uint32_t slot, uint32_t below, int code, WPARAM wp, LPARAM lp) {
    const Hook* chain = hookChains[slot].value.data();
    while (below > 0)
        if (const Hook h = chain[--below]; h.proc)
            return RunHook(h.proc, RunningKey(h.handle, below), slot, below, code, wp, lp);
    return 0;
}

// The hooks of a type, the newest first (as far as each passes the message on).
[[gnu::always_inline]] inline LRESULT CallChain(int type, int code, WPARAM wp, LPARAM lp, bool* called = nullptr) {
    const int slot = HookSlot(type);
    const TopHook top = topHooks[slot];
    if (!top.proc) return 0;
    if (called) *called = true;
    return RunHook(top.proc, top.key, uint32_t(slot), top.at, code, wp, lp);
}

// CallNextHookEx for any other hook: the hook is looked for in every chain.
[[gnu::noinline]] LRESULT CallAfter(HHOOK hhk, int code, WPARAM wp, LPARAM lp) {
    for (int slot = 0; slot < HookSlots; ++slot) {
        const auto& chain = hookChains[slot].value;
        for (size_t i = 0; i < chain.size(); ++i)
            if (chain[i].handle == hhk) return CallBelow(uint32_t(slot), uint32_t(i), code, wp, lp);
    }
    return 0;
}

// CallNextHookEx where a hook may lie below: the running hook goes on from its place. Out of line, so
// that CallNextHookEx needs no frame of its own when none does.
[[gnu::noinline]] LRESULT CallNextHook(HHOOK hhk, int code, WPARAM wp, LPARAM lp) {
    const RunningHook* running = runningHook;
    if (running == &noneRunning || RunningHandle(*running) != hhk) return CallAfter(hhk, code, wp, lp);
    return CallBelow(running->slot, running->at, code, wp, lp);
}
} // namespace

bool HasHook(int type) { return topHooks[HookSlot(type)].proc != nullptr; }

LRESULT CallHooks(int type, int code, WPARAM wp, LPARAM lp, bool* called) { return CallChain(type, code, wp, lp, called); }

void UnhookAll() {
    // Unhooking may sweep the chains: the handles are taken first.
    std::vector<HHOOK> handles;
    for (const auto& chain : hookChains)
        for (const Hook& h : chain.value)
            if (h.proc) handles.push_back(h.handle);
    for (HHOOK h : handles) UnhookWindowsHookEx(h);
}

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (!proc) return 0;
    DepthGuard guard;
    return proc(hwnd, msg, wp, lp);
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    // Destroyed windows are freed only while nothing is being sent: w stays readable through the
    // hooks and the procedure, and tells whether they destroyed it.
    DepthGuard guard;
    if (HasHook(WH_CALLWNDPROC)) {
        CWPSTRUCT c{lp, wp, msg, hwnd};
        CallChain(WH_CALLWNDPROC, HC_ACTION, 1, reinterpret_cast<LPARAM>(&c));
        if (w->dead) return 0;
    }
    const LRESULT r = w->proc ? w->proc(hwnd, msg, wp, lp) : 0;
    if (HasHook(WH_CALLWNDPROCRET) && !w->dead) {
        CWPRETSTRUCT c{r, lp, wp, msg, hwnd};
        CallHooks(WH_CALLWNDPROCRET, HC_ACTION, 1, reinterpret_cast<LPARAM>(&c));
    }
    return r;
}

void Post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto& s = S();
    {
        std::lock_guard<std::mutex> lock(s.postLock);
        s.posted.push_back(MSG{hwnd, msg, wp, lp, Now(), s.cursorPos});
        ++serial;
    }
    WakeQueue();
}

void WakeQueue() {
    QueueSignal().notify_all();
    if (std::this_thread::get_id() != GuiThread())
        if (Backend* b = S().backend) b->Wake();
}

void BumpSerial() { ++serial; }

void FreeDeadWindows() { S().graveyard.clear(); }

bool WaitForWork(std::optional<ULONGLONG> deadline) {
    auto& s = S();
    PresentAll();
    DWORD hookWakeMs = INFINITE;
    if (s.waitHook && s.waitHook(s.waitContext, &hookWakeMs)) return true;
    if (s.manualClock && hookWakeMs != INFINITE) {
        // The hook waits in real time, which the manual clock does not pass: a real pause, no more.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<DWORD>(hookWakeMs, 5)));
        return true;
    }
    if (s.manualClock) {
        if (s.backend) s.backend->ProcessEvents(0);
        if (NewWork()) return true;
        if (s.idleProc) {
            const uint64_t before = serial;
            const ULONGLONG was = s.manualNow;
            s.idleProc(s.idleContext);
            if (serial != before || s.manualNow != was || NewWork()) return true;
        }
        std::optional<ULONGLONG> next;
        for (const Timer& t : s.timers)
            if (!t.killed && t.due > lastPeekTime && (!next || t.due < *next)) next = t.due;
        if (deadline && (!next || *deadline <= *next)) {
            s.manualNow = std::max(s.manualNow, *deadline);
            return false;
        }
        if (next) {
            s.manualNow = std::max(s.manualNow, *next);
            return true;
        }
        Stalled();
    }
    const ULONGLONG now = GetTickCount64();
    std::optional<ULONGLONG> wake = deadline;
    if (auto t = NextTimerDue(); t && (!wake || *t < *wake)) wake = *t;
    if (hookWakeMs != INFINITE && (!wake || now + hookWakeMs < *wake)) wake = now + hookWakeMs;
    if (wake && *wake <= now) return !deadline || *deadline > now;
    const int timeout = wake ? int(std::min<ULONGLONG>(*wake - now, 0x7FFFFFFF)) : -1;
    if (s.backend) {
        s.backend->ProcessEvents(timeout);
    } else {
        std::unique_lock<std::mutex> lock(s.postLock);
        auto ready = [&] { return !s.posted.empty(); };
        if (timeout < 0) QueueSignal().wait(lock, ready);
        else QueueSignal().wait_for(lock, std::chrono::milliseconds(timeout), ready);
    }
    return !deadline || GetTickCount64() < *deadline;
}

} // namespace twuser

using namespace twuser;

extern "C" {

HHOOK WINAPI SetWindowsHookExW(int type, HOOKPROC proc, HINSTANCE, DWORD) {
    static const int supported[] = {WH_MSGFILTER, WH_GETMESSAGE, WH_CALLWNDPROC, WH_CBT,
                                    WH_MOUSE,     WH_KEYBOARD,   WH_CALLWNDPROCRET};
    if (!proc || std::find(std::begin(supported), std::end(supported), type) == std::end(supported)) {
        SetLastError(1426);  // ERROR_INVALID_HOOK_FILTER
        return nullptr;
    }
    const HHOOK handle = reinterpret_cast<HHOOK>(nextHook);
    nextHook += 4;
    const int slot = HookSlot(type);
    hookChains[slot].value.push_back(Hook{handle, proc});
    FindTop(slot);
    return handle;
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk) {
    for (int slot = 0; slot < HookSlots; ++slot)
        for (Hook& h : hookChains[slot].value)
            if (h.handle == hhk && h.proc) {
                h.proc = nullptr;
                ++removedHooks;
                FindTop(slot);
                PurgeHooks();
                return TRUE;
            }
    SetLastError(1404);  // ERROR_INVALID_HOOK_HANDLE
    return FALSE;
}

LRESULT WINAPI CallNextHookEx(HHOOK hhk, int code, WPARAM wp, LPARAM lp) {
    // Mostly the running hook passes the message on, with no hook below it: that answer needs no
    // frame and one comparison.
    if (runningHook->key == reinterpret_cast<uintptr_t>(hhk)) [[likely]]
        return 0;
    return CallNextHook(hhk, code, wp, lp);
}

BOOL WINAPI CallMsgFilterW(LPMSG msg, int code) {
    if (!msg) return FALSE;
    return CallHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

// ---- sending and posting ----

LRESULT WINAPI SendMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> tops;
        for (Window* t : Desktop()->children)
            if (!t->messageOnly) tops.push_back(t->handle);
        for (HWND t : tops) Send(t, msg, wp, lp);
        return 0;
    }
    return Send(hwnd, msg, wp, lp);
}

BOOL WINAPI SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (hwnd != HWND_BROADCAST && !Get(hwnd)) return FALSE;
    SendMessageW(hwnd, msg, wp, lp);
    return TRUE;
}

LRESULT WINAPI SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT, UINT, PDWORD_PTR result) {
    if (hwnd != HWND_BROADCAST && !Get(hwnd)) return 0;
    const LRESULT r = SendMessageW(hwnd, msg, wp, lp);
    if (result) *result = DWORD_PTR(r);
    return 1;
}

BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (hwnd == HWND_BROADCAST) {
        for (Window* t : Desktop()->children)
            if (!t->messageOnly) Post(t->handle, msg, wp, lp);
        return TRUE;
    }
    // Other threads may post; only the GUI thread can check the handle without a race.
    if (hwnd && std::this_thread::get_id() == GuiThread() && !Get(hwnd)) {
        SetLastError(1400);
        return FALSE;
    }
    Post(hwnd, msg, wp, lp);
    return TRUE;
}

BOOL WINAPI PostThreadMessageW(DWORD, UINT msg, WPARAM wp, LPARAM lp) {
    Post(nullptr, msg, wp, lp);
    return TRUE;
}

void WINAPI PostQuitMessage(int code) {
    auto& s = S();
    s.quitPosted = true;
    s.quitCode = code;
    ++serial;
    WakeQueue();
}

// ---- retrieving ----

BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT flags) {
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !Get(hwnd)) return FALSE;
    return PeekImpl(msg, hwnd, min, max, flags);
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max) {
    if (!msg || (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !Get(hwnd))) {
        SetLastError(1400);
        return -1;
    }
    for (;;) {
        if (PeekImpl(msg, hwnd, min, max, PM_REMOVE)) return msg->message != WM_QUIT;
        WaitForWork(std::nullopt);
    }
}

BOOL WINAPI WaitMessage(void) {
    while (!NewWork()) {
        if (S().backend) ProcessBackendEvents();
        if (NewWork()) break;
        WaitForWork(std::nullopt);
    }
    seenSerial = serial;
    return TRUE;
}

DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD n, const HANDLE*, DWORD ms, DWORD, DWORD) {
    const ULONGLONG deadline = ms == INFINITE ? ~0ULL : GetTickCount64() + ms;
    for (;;) {
        if (S().backend) ProcessBackendEvents();
        if (HasWork() && NewWork()) return WAIT_OBJECT_0 + n;
        if (ms == 0 || GetTickCount64() >= deadline) return WAIT_TIMEOUT;
        if (!WaitForWork(ms == INFINITE ? std::nullopt : std::optional<ULONGLONG>(deadline))) return WAIT_TIMEOUT;
    }
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD n, const HANDLE* handles, BOOL, DWORD ms, DWORD mask) {
    return MsgWaitForMultipleObjectsEx(n, handles, ms, mask, 0);
}

DWORD WINAPI GetQueueStatus(UINT flags) {
    auto& s = S();
    DWORD status = 0;
    {
        std::lock_guard<std::mutex> lock(s.postLock);
        if (!s.posted.empty()) status |= QS_POSTMESSAGE;
    }
    for (const InputEvent& e : s.input)
        if (e.kind != InputEvent::Modifier)
            status |= e.kind == InputEvent::Key ? QS_KEY : e.kind == InputEvent::MouseMove ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
    HWND h;
    if (FindPaintWindow(nullptr, h)) status |= QS_PAINT;
    if (TimerDue()) status |= QS_TIMER;
    status &= flags;
    return MAKELONG(status, status);
}

LRESULT WINAPI DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER || msg->message == WM_SYSTIMER) {
        if (msg->message == WM_SYSTIMER && msg->wParam == TimerCaretBlink) {
            CaretBlink();
            return 0;
        }
        if (msg->message == WM_TIMER && msg->lParam) {
            // Only a live timer's procedure is called.
            for (const Timer& t : S().timers)
                if (!t.killed && !t.system && t.hwnd == msg->hwnd && t.id == msg->wParam &&
                    reinterpret_cast<LPARAM>(t.proc) == msg->lParam) {
                    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
                    return 0;
                }
            return 0;
        }
        if (msg->message == WM_SYSTIMER) return 0;
    }
    Window* w = Get(msg->hwnd);
    if (!w) return 0;
    const HWND hwnd = msg->hwnd;
    const LRESULT r = CallProc(w->proc, hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        if (Window* p = Get(hwnd)) {
            // A window procedure that neither painted nor passed WM_PAINT on would get it forever.
            if (p->frameNeeded || p->eraseNeeded || !p->update.IsEmpty() || p->internalPaint) {
                PAINTSTRUCT ps;
                if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
            }
        }
    }
    return r;
}

DWORD WINAPI GetMessagePos(void) {
    const POINT& p = S().lastMsg.pt;
    return DWORD(MAKELONG(WORD(SHORT(p.x)), WORD(SHORT(p.y))));
}

LONG WINAPI GetMessageTime(void) { return LONG(S().lastMsg.time); }
LPARAM WINAPI GetMessageExtraInfo(void) { return 0; }
BOOL WINAPI InSendMessage(void) { return FALSE; }

UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& v = S().registeredMessages;
    const std::u16string key = Fold(name);
    for (auto& p : v)
        if (p.first == key) return p.second;
    const UINT id = UINT(0xC000 + v.size());
    if (id > 0xFFFF) return 0;
    v.emplace_back(key, id);
    return id;
}

} // extern "C"
