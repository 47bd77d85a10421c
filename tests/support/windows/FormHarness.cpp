/*
 * Plays the user of a vcl program: input is queued through the Tw calls, Pump hands it to the
 * Application's message processing, and dialogs that come up are answered from a script. Message
 * boxes and common dialogs arrive through two static thunks, modal forms through the idle hook,
 * and all meet in TakeAnswer, which records the dialog and takes the next answer. A test must
 * therefore queue its answers and idle steps before the input that needs them.
 */
#include "tests/support/windows/FormHarness.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace testing_support {

namespace {
// The harness the two dialog thunks report to, since their signatures carry no user pointer. A
// second live harness would take over the first one's dialogs.
FormHarness* current = nullptr;

QString FromWide(LPCWSTR s) { return s ? QString::fromUtf16(s) : QString(); }
} // namespace

FormHarness::FormHarness() {
    // A fresh application object per test: no main form, no terminate request, no handlers.
    delete vcl::Application;
    vcl::Application = new vcl::TApplication(nullptr);
    current = this;
    previousBox_ = TwSetMessageBoxHandler(&FormHarness::MessageBoxThunk);
    previousCommon_ = TwSetCommonDialogHandler(&FormHarness::CommonDialogThunk);
    app_.OnIdle([this] { Idle(); });
}

FormHarness::~FormHarness() {
    // The callback holds this, and a wait while forms are being destroyed must not reach Idle and
    // use up answers.
    app_.OnIdle(nullptr);
    // Forms owned elsewhere than by the application go too, before the windows are reset.
    while (vcl::Screen->FormCount() > 0) {
        // The count is read anew each round because deleting a form also frees forms it owns:
        // three can become one in a single step.
        const int before = vcl::Screen->FormCount();
        vcl::TCustomForm* form = vcl::Screen->Forms(before - 1);
        delete form;
        if (vcl::Screen->FormCount() == before) break;  // a form that does not leave the list
    }
    delete vcl::Application;
    vcl::Application = new vcl::TApplication(nullptr);
    TwSetMessageBoxHandler(previousBox_);
    TwSetCommonDialogHandler(previousCommon_);
    current = nullptr;
    if (!answers_.empty()) ADD_FAILURE() << answers_.size() << " scripted answer(s) were never asked for";
}

int FormHarness::Pump() {
    int n = 0;
    for (int round = 0; round < 1000; ++round) {
        MSG msg;
        // An empty queue is not yet the end: painting and Qt events can post new messages, so both
        // run before the second look decides.
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            TwFlushPainting();
            QCoreApplication::processEvents();
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) break;
        }
        if (msg.message == WM_QUIT) break;  // left for the program's own loop
        vcl::Application->ProcessMessages();
        ++n;
    }
    return n;
}

// Jumps from one timer's due time to the next. From 1000, an advance of 100 with timers due at
// 1040 and 1080 stops at both, then moves the last 20 to 1100.
void FormHarness::Advance(std::chrono::milliseconds ms) {
    const ULONGLONG end = GetTickCount64() + ULONGLONG(ms.count());
    Pump();
    for (int guard = 0; guard < 100000; ++guard) {
        ULONGLONG due = 0;
        if (!TwNextTimerDue(&due) || due > end) break;
        const ULONGLONG now = GetTickCount64();
        if (due > now) TwAdvanceClock(due - now);
        Pump();
    }
    const ULONGLONG now = GetTickCount64();
    if (end > now) TwAdvanceClock(end - now);
    Pump();
}

// Adds Left and Top at each step up to the first windowed ancestor, which must exist. A 20 by 10
// label at (30, 40) directly on a form gives the form's window and the point (40, 45).
FormHarness::Target FormHarness::TargetOf(vcl::TControl* control, std::optional<POINT> at) {
    POINT p = at ? *at : POINT{control->Width() / 2, control->Height() / 2};
    vcl::TControl* c = control;
    while (!c->IsWindowed()) {
        p.x += c->Left();
        p.y += c->Top();
        c = c->Parent();
    }
    return Target{static_cast<vcl::TWinControl*>(c)->Handle(), p};
}

void FormHarness::MoveTo(vcl::TControl* control, std::optional<POINT> at) {
    const Target t = TargetOf(control, at);
    const POINT p = HeadlessApp::ToScreen(t.hwnd, t.point);
    TwInputMouseMove(p.x, p.y);
    Pump();
}

// The screen point is worked out once, so a control that moves when pressed still gets the release
// at the old spot. The press is fully handled before the release is queued.
void FormHarness::Click(vcl::TControl* control, std::optional<POINT> at, int button) {
    const Target t = TargetOf(control, at);
    const POINT p = HeadlessApp::ToScreen(t.hwnd, t.point);
    TwInputMouseMove(p.x, p.y);
    TwInputMouseButton(p.x, p.y, button, TRUE);
    Pump();
    TwInputMouseButton(p.x, p.y, button, FALSE);
    Pump();
}

void FormHarness::DoubleClick(vcl::TControl* control, std::optional<POINT> at) {
    Click(control, at);
    TwAdvanceClock(50);
    Click(control, at);
}

void FormHarness::Type(vcl::TWinControl* control, const QString& text) {
    control->SetFocus();
    Pump();
    for (QChar c : text) {
        const QChar up = c.toUpper();
        UINT vk = VK_OEM_PERIOD;  // any key: the character travels as the key's text
        if (up >= QLatin1Char('A') && up <= QLatin1Char('Z'))
            vk = up.unicode();
        else if (c.isDigit())
            vk = c.unicode();
        else if (c == QLatin1Char(' '))
            vk = VK_SPACE;
        // Case travels in this text, as no Shift key is sent: 'a' and 'A' both use the key code of
        // 'A'.
        const char16_t s[2] = {c.unicode(), 0};
        TwInputKey(vk, TRUE, FALSE, s, FALSE);
        TwInputKey(vk, FALSE, FALSE, nullptr, FALSE);
        Pump();
    }
}

// The whole chord is queued before one Pump: Keys('S', {VK_CONTROL}) gives Ctrl down, S down, S
// up, Ctrl up.
void FormHarness::Keys(UINT vk, std::initializer_list<UINT> modifiers) {
    for (UINT m : modifiers) TwInputKey(m, TRUE, FALSE, nullptr, FALSE);
    TwInputKey(vk, TRUE, FALSE, nullptr, FALSE);
    TwInputKey(vk, FALSE, FALSE, nullptr, FALSE);
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) TwInputKey(*it, FALSE, FALSE, nullptr, FALSE);
    Pump();
}

void FormHarness::MouseOut() {
    TwInputMouseLeft();
    Pump();
}

void FormHarness::DesktopResize(vcl::TCustomForm* form, int width, int height) {
    // As the presentation reports a size the window manager gave the window.
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    TwDesktopPlaced(form->Handle(), r.left, r.top, width, height, 0);
    Pump();
}

void FormHarness::Script(std::initializer_list<Answer> answers) {
    for (const Answer& a : answers) answers_.push_back(a);
}

void FormHarness::WhenIdle(std::function<void()> step) { idleSteps_.push_back(std::move(step)); }

int FormHarness::TakeAnswer(const Dialog& dialog) {
    dialogs_.push_back(dialog);
    if (answers_.empty()) {
        ADD_FAILURE() << "no scripted answer for the dialog \"" << dialog.text.toStdString() << "\"";
        return IDCANCEL;
    }
    // Taken off the queue before the action runs, because the action may raise another dialog,
    // which re-enters here and needs the following answer.
    Answer answer = answers_.front();
    answers_.pop_front();
    if (answer.action) answer.action(dialog);
    return answer.result;
}

int CALLBACK FormHarness::MessageBoxThunk(HWND, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    if (!current) return IDCANCEL;
    return current->TakeAnswer(Dialog{FromWide(lpText), FromWide(lpCaption), uType, nullptr});
}

int CALLBACK FormHarness::CommonDialogThunk(HWND hDialog, UINT kind) {
    if (!current) return IDCANCEL;
    WCHAR title[256] = {};
    GetWindowTextW(hDialog, title, 256);
    return current->TakeAnswer(Dialog{FromWide(title), FromWide(title), 0, nullptr, hDialog, kind});
}

void FormHarness::Idle() {
    // The innermost modal form that has not been answered yet gets the next answer.
    for (int i = 0; i < vcl::Screen->FormCount(); ++i) {
        vcl::TCustomForm* form = vcl::Screen->Forms(i);
        if (!form->FormState().Contains(vcl::fsModal) || form->ModalResult() != vcl::mrNone) continue;
        // An action that pumps or opens a nested loop can bring Idle back while its form is still
        // unanswered; this entry keeps the form from taking a second answer.
        if (std::find(answered_.begin(), answered_.end(), form) != answered_.end()) continue;
        answered_.push_back(form);
        const int result = TakeAnswer(Dialog{form->Caption(), form->Caption(), 0, form});
        // A result the action has already set on the form wins. A scripted 0 becomes mrCancel,
        // since mrNone would leave the form open.
        if (form->ModalResult() == vcl::mrNone) form->SetModalResult(result ? result : vcl::mrCancel);
        answered_.erase(std::find(answered_.begin(), answered_.end(), form));
        PostMessageW(vcl::Application->Handle(), WM_NULL, 0, 0);  // wakes the waiting loop
        return;
    }
    if (!idleSteps_.empty()) {
        auto step = std::move(idleSteps_.front());
        idleSteps_.pop_front();
        step();
        PostMessageW(vcl::Application->Handle(), WM_NULL, 0, 0);
        return;
    }
    ADD_FAILURE() << "a message loop waits with nothing scripted: terminating the application";
    vcl::Application->Terminate();
}

} // namespace testing_support
