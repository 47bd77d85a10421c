// One clock for the whole window model (real, or manual in tests) and the timers that run on it.
#include "win/user32/WindowModel.h"

#include <algorithm>
#include <chrono>

namespace twuser {

// Supplies the time and keeps the timers that are measured against it. GetTickCount64 is the
// single source, either the steady clock or a manual counter, and each timer stores its due time
// on that clock. AddTimer records or restarts a timer, and nothing fires by itself: TakeTimer
// turns a due one into a message when the queue asks. Switching clocks shifts the stored due
// times, so they must not be compared across a switch.
DWORD Now() { return GetTickCount(); }

// Setting a timer that already exists restarts it with the new interval and procedure instead of
// adding a second one. Without a window, an id that matches no timer is ignored and a fresh one is
// returned, the first being 0x7FF0 + 1.
UINT_PTR AddTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc, bool system) {
    auto& s = S();
    // Windows clamps the interval to at least 10 ms.
    elapse = std::max<UINT>(elapse, 10);
    const ULONGLONG due = GetTickCount64() + elapse;
    if (hwnd) {
        for (Timer& t : s.timers)
            if (!t.killed && t.hwnd == hwnd && t.id == id && t.system == system) {
                t.interval = elapse;
                t.proc = proc;
                t.due = due;
                return id ? id : 1;
            }
    } else {
        if (id) {
            for (Timer& t : s.timers)
                if (!t.killed && !t.hwnd && t.id == id) {
                    t.interval = elapse;
                    t.proc = proc;
                    t.due = due;
                    return id;
                }
        }
        id = ++s.nextTimerId;
    }
    Timer t;
    t.hwnd = hwnd;
    t.id = id;
    t.interval = elapse;
    t.proc = proc;
    t.due = due;
    t.system = system;
    s.timers.push_back(t);
    BumpSerial();
    // For a window timer with id 0 the 1 only signals success; the timer is stored, reported and
    // removed under 0.
    return id ? id : 1;
}

// The system flag must match too, so a program's KillTimer cannot remove a caret or scroll-bar
// timer that has the same id.
void RemoveTimer(HWND hwnd, UINT_PTR id, bool system) {
    auto& v = S().timers;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && t.system == system; }),
            v.end());
}

// Removes program and system timers alike. A null handle would match every timer that has no
// window.
void RemoveTimersOf(HWND hwnd) {
    auto& v = S().timers;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd; }), v.end());
}

// The result may already lie in the past when a timer is overdue; it is empty when no timer is
// running.
std::optional<ULONGLONG> NextTimerDue() {
    std::optional<ULONGLONG> next;
    for (const Timer& t : S().timers)
        if (!t.killed && (!next || t.due < *next)) next = t.due;
    return next;
}

// Picks the earliest due timer, and on a tie the one added first. Without remove it stays due and
// the next call finds it again. With an interval of 100 and a due time of 1000, taking it at 1350
// sets the next to 1450, and the missed expiries are not made up.
bool TakeTimer(MSG& msg, HWND filter, UINT minMsg, UINT maxMsg, bool remove) {
    auto& s = S();
    const ULONGLONG now = GetTickCount64();
    Timer* best = nullptr;
    for (Timer& t : s.timers) {
        if (t.killed || t.due > now) continue;
        const UINT m = t.system ? WM_SYSTIMER : WM_TIMER;
        // A range of 0 to 0 means no message filter.
        if (!(minMsg == 0 && maxMsg == 0) && (m < minMsg || m > maxMsg)) continue;
        // A filter of -1 accepts just timers without a window; a real window also accepts those of
        // its descendants.
        if (filter == reinterpret_cast<HWND>(-1)) {
            if (t.hwnd) continue;
        } else if (filter && t.hwnd != filter && !IsChild(filter, t.hwnd)) {
            continue;
        }
        if (t.hwnd && !Get(t.hwnd)) continue;
        if (!best || t.due < best->due) best = &t;
    }
    if (!best) return false;
    msg = MSG{best->hwnd, UINT(best->system ? WM_SYSTIMER : WM_TIMER), best->id,
              reinterpret_cast<LPARAM>(best->proc), DWORD(now), s.cursorPos};
    // One WM_TIMER per expiry, however late: the next one is an interval after this one is taken.
    if (remove) best->due = now + best->interval;
    return true;
}

} // namespace twuser

using namespace twuser;

extern "C" {

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd && !Get(hwnd)) return 0;
    return AddTimer(hwnd, id, elapse, proc, false);
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
    auto& v = S().timers;
    const auto before = v.size();
    RemoveTimer(hwnd, id, false);
    // A WM_TIMER already taken from the queue but not dispatched finds no timer and calls nothing.
    return v.size() != before;
}

ULONGLONG WINAPI GetTickCount64(void) {
    auto& s = S();
    if (s.manualClock) return s.manualNow;
    using namespace std::chrono;
    return ULONGLONG(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Keeps the low 32 bits, so it wraps to 0 after about 49.7 days.
DWORD WINAPI GetTickCount(void) { return DWORD(GetTickCount64()); }

UINT WINAPI GetDoubleClickTime(void) { return S().doubleClickTime; }

BOOL WINAPI SetDoubleClickTime(UINT ms) {
    // Zero restores the default of 500 ms.
    S().doubleClickTime = ms ? ms : 500;
    return TRUE;
}

UINT WINAPI GetCaretBlinkTime(void) { return 530; }

void WINAPI TwUseManualClock(ULONGLONG startMs) {
    auto& s = S();
    // Read before the switch, since GetTickCount64 follows manualClock. A timer due at 5300 when
    // the clock reads 5000 becomes startMs + 300; an overdue one becomes due at startMs.
    const ULONGLONG real = GetTickCount64();
    s.manualClock = true;
    s.manualNow = startMs;
    // Timers keep their remaining time on the new clock.
    for (Timer& t : s.timers) t.due = startMs + (t.due > real ? t.due - real : 0);
}

void WINAPI TwUseRealClock(void) {
    auto& s = S();
    const ULONGLONG manual = s.manualNow;
    // Cleared first so that the next line reads the steady clock.
    s.manualClock = false;
    const ULONGLONG real = GetTickCount64();
    for (Timer& t : s.timers) t.due = real + (t.due > manual ? t.due - manual : 0);
}

BOOL WINAPI TwClockIsManual(void) { return S().manualClock; }

// Does nothing on the real clock. No timer runs in here: the queue is woken and takes the due ones
// itself.
void WINAPI TwAdvanceClock(ULONGLONG ms) {
    auto& s = S();
    if (!s.manualClock) return;
    s.manualNow += ms;
    WakeQueue();
}

void WINAPI TwSetIdleHook(TwIdleProc proc, void* context) {
    S().idleProc = proc;
    S().idleContext = context;
}

void WINAPI TwSetWaitHook(TwWaitHook proc, void* context) {
    S().waitHook = proc;
    S().waitContext = context;
}

BOOL WINAPI TwNextTimerDue(ULONGLONG* due) {
    auto next = NextTimerDue();
    if (!next) return FALSE;
    if (due) *due = *next;
    return TRUE;
}

} // extern "C"
