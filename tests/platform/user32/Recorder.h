// A window class whose procedure records every message and lets a test answer some of them.
#pragma once

#include "win/user32/Backend.h"
#include "tests/support/windows/HeadlessApp.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace user32_test {

// Provides the windows and the fixture with which tests observe message traffic. Windows of the
// test classes run `RecordingProc`, which appends each message to the current `Recorder`, offers
// it to a handler set by the test and otherwise leaves it to DefWindowProcW. `WindowTest`
// registers those classes and owns the headless application and the recorder, so a test only has
// to create windows and read back what was seen. Just one recorder is current at a time, reached
// through a static pointer because a window procedure has no context argument.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

// Pseudo message numbers for hook calls in a trace.
constexpr UINT CbtCreate = 0x10000 + HCBT_CREATEWND;
// Real message numbers fit in 16 bits, so adding 0x10000 keeps hook calls apart from them in the
// same trace.
constexpr UINT CbtDestroy = 0x10000 + HCBT_DESTROYWND;

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

struct Recorder {
    std::vector<Seen> seen;
    // Answers per window. A handler that returns nullopt lets default processing go on.
    std::map<HWND, Handler> handlers;
    Handler any;  // for windows that have no handle yet (creation)

    // Returns a reference so that the constructor and destructor can assign it. Being a local
    // static of an inline function, the pointer is one and the same in all translation units.
    static Recorder*& Current() {
        static Recorder* r = nullptr;
        return r;
    }
    Recorder() { Current() = this; }
    // Messages that arrive later find no recorder and get default handling.
    ~Recorder() { Current() = nullptr; }

    // The messages seen, without the chatty ones a test did not ask about.
    std::vector<UINT> Messages(HWND only = nullptr, std::set<UINT> ignore = {WM_NCHITTEST, WM_SETCURSOR, WM_GETTEXT,
                                                                              WM_GETTEXTLENGTH, WM_NCPAINT, WM_ERASEBKGND,
                                                                              WM_PAINT, WM_GETICON, WM_NCMOUSEMOVE,
                                                                              WM_MOUSEMOVE}) const {
        // A null `only` takes every window; the order of arrival is kept.
        std::vector<UINT> out;
        for (const Seen& s : seen)
            if ((!only || s.hwnd == only) && !ignore.count(s.msg)) out.push_back(s.msg);
        return out;
    }
    // Returns copies in order of arrival, so `at(0)` is the earliest and survives a later `Clear`.
    std::vector<Seen> Of(UINT msg) const {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.msg == msg) out.push_back(s);
        return out;
    }
    // Drops the trace but keeps the handlers.
    void Clear() { seen.clear(); }
};

inline LRESULT CALLBACK RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Recorder* r = Recorder::Current();
    if (r) {
        // Recorded before a handler runs, so messages sent from inside the handler come after the
        // one that caused them.
        r->seen.push_back(Seen{h, m, w, l});
        auto it = r->handlers.find(h);
        // `any` is asked only if the window has no handler of its own; it isn't a second chance
        // after a handler returned nullopt.
        if (it != r->handlers.end() && it->second) {
            // Tests whether there is an answer, not its value: a handler that returns 0 has
            // answered, and DefWindowProcW is skipped.
            if (auto v = it->second(h, m, w, l)) return *v;
        } else if (r->any) {
            if (auto v = r->any(h, m, w, l)) return *v;
        }
    }
    return DefWindowProcW(h, m, w, l);
}

inline void RegisterTestClasses() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    // A system colour index plus one stands in for a brush handle.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = u"TwTestWindow";
    RegisterClassExW(&wc);
    // The second class differs in nothing but its name and this style, without which a window gets
    // no double-click messages.
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = u"TwTestDblClk";
    RegisterClassExW(&wc);
}

// `r` holds edges, not a size: the default makes a window 400 wide and 300 high at (100, 100).
inline HWND TopLevel(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT r = {100, 100, 500, 400}, DWORD ex = 0) {
    return CreateWindowExW(ex, u"TwTestWindow", u"top", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           nullptr, nullptr, nullptr, nullptr);
}

inline HWND Child(HWND parent, RECT r, DWORD style = WS_CHILD | WS_VISIBLE, int id = 1, const char16_t* cls = u"TwTestWindow") {
    // For a child window the menu argument carries the control id.
    return CreateWindowExW(0, cls, u"child", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
}

class WindowTest : public ::testing::Test {
protected:
    WindowTest() { RegisterTestClasses(); }
    testing_support::HeadlessApp app;
    // Declared after `app`, so it is destroyed first, and messages from the application's teardown
    // are no longer recorded.
    Recorder rec;
};

// A presentation that shows nothing and answers nothing: a test overrides what it watches.
struct NullBackend : twuser::Backend {
    void Show(HWND, const twuser::TopLevelInfo&) override {}
    void Hide(HWND) override {}
    void Geometry(HWND, const RECT&) override {}
    void Destroyed(HWND) override {}
    void Title(HWND, const QString&) override {}
    void Opacity(HWND, double) override {}
    void Present(HWND, const RECT&) override {}
    void Activate(HWND) override {}
    void CursorShape(int, const QImage*, POINT) override {}
    void ProcessEvents(int) override {}
    void Wake() override {}
    bool ClipboardText(QString&) override { return false; }
    bool ClipboardFiles(QStringList&) override { return false; }
    void SetClipboard(const QString*, const QStringList*) override {}
};

} // namespace user32_test
