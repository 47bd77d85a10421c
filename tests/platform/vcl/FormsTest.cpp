// Forms and the application: the modal loop, closing, the message loop's end, exceptions in handlers,
// shortcuts of actions, timers on the manual clock, hints.
#include "tests/support/windows/FormHarness.h"
#include "vcl/ActnList.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

using namespace vcl;
using testing_support::FormHarness;

namespace {

class TFocusPad : public TCustomControl {
public:
    explicit TFocusPad(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
    int keys = 0;

protected:
    void KeyDown(WORD& Key, TShiftState Shift) override {
        ++keys;
        TCustomControl::KeyDown(Key, Shift);
    }
};

class TShortcutForm : public TForm {
public:
    explicit TShortcutForm(TComponent* AOwner) : TForm(AOwner) {
        BeginLoading();
        SetBounds(50, 50, 300, 200);
        pad = new TFocusPad(this);
        pad->SetBounds(10, 10, 100, 50);
        pad->SetParent(this);
        actions = new TActionList(this);
        refresh = new TAction(this);
        refresh->SetActionList(actions);
        refresh->SetCaption(u"Refresh"_qs);
        refresh->SetShortCut(ShortCut(VK_F5, {}));
        refresh->SetOnExecute([this](TObject*) { ++executed; });
        pad->SetAction(refresh);
        EndLoading();
    }
    TFocusPad* pad;
    TActionList* actions;
    TAction* refresh;
    int executed = 0;
};

} // namespace

TEST(FormActions, ShortcutRunsTheActionOnceAndNeverWhileDisabled) {
    FormHarness h;
    auto* form = h.Show<TShortcutForm>();
    form->pad->SetFocus();
    h.Pump();
    ASSERT_TRUE(form->pad->Focused());
    h.Keys(VK_F5);
    EXPECT_EQ(form->executed, 1);
    EXPECT_EQ(form->pad->keys, 0);  // a shortcut never reaches the control as a key
    form->refresh->SetEnabled(false);
    EXPECT_FALSE(form->pad->Enabled());  // the linked control follows its action
    form->pad->SetEnabled(true);
    form->pad->SetFocus();
    h.Pump();
    h.Keys(VK_F5);
    EXPECT_EQ(form->executed, 1);
    EXPECT_EQ(form->pad->keys, 1);  // the disabled action let the key through
    // The control's caption followed the action; its click runs it.
    EXPECT_EQ(form->pad->Caption(), u"Refresh"_qs);
    form->refresh->SetEnabled(true);
    h.Click(form->pad);
    EXPECT_EQ(form->executed, 2);
}

TEST(FormModal, ShowModalRunsItsOwnLoopAndReturnsTheModalResult) {
    FormHarness h;
    auto* mainForm = h.Show<TForm>();
    auto* dialog = new TForm(mainForm);
    dialog->SetBounds(0, 0, 200, 100);
    dialog->SetPosition(poMainFormCenter);
    bool mainWasDisabled = false;
    h.Script({FormHarness::Answer(mrOk, [&](const FormHarness::Dialog& d) {
        EXPECT_EQ(d.form, dialog);
        mainWasDisabled = !IsWindowEnabled(mainForm->Handle());
        EXPECT_TRUE(IsWindowVisible(dialog->Handle()));
    })});
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_TRUE(mainWasDisabled);
    EXPECT_TRUE(IsWindowEnabled(mainForm->Handle()));
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(dialog->FormState().Contains(fsModal));
    // Centred on the main form.
    EXPECT_EQ(dialog->Left() + dialog->Width() / 2, mainForm->Left() + mainForm->Width() / 2);
    // A visible form cannot go modal.
    dialog->Show();
    EXPECT_THROW(dialog->ShowModal(), rtl::EInvalidOperation);
}

TEST(FormModal, CloseQueryAndCloseActionDecideWhetherAModalFormEnds) {
    FormHarness h;
    auto* dialog = h.Create<TForm>();
    int asked = 0;
    dialog->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = ++asked > 1; };
    // First answer refused by CloseQuery (the loop goes on), the second accepted.
    h.Script({FormHarness::Answer(mrYes), FormHarness::Answer(mrNo)});
    EXPECT_EQ(dialog->ShowModal(), mrNo);
    EXPECT_EQ(asked, 2);
}

TEST(FormApplication, TerminateBeforeRunReturnsAtOnce) {
    FormHarness h;
    Application->Terminate();
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
}

TEST(FormApplication, ClosingTheMainFormEndsRun) {
    FormHarness h;
    auto* mainForm = h.Create<TForm>();
    auto* other = h.Create<TForm>();
    std::vector<std::string> events;
    mainForm->OnShow = [&](TObject*) { events.push_back("show"); };
    mainForm->OnClose = [&](TObject*, TCloseAction& Action) {
        events.push_back("close");
        EXPECT_EQ(Action, caHide);
    };
    other->OnClose = [&](TObject*, TCloseAction& Action) { Action = caFree; };
    h.WhenIdle([&] {
        other->Show();
        PostMessageW(other->Handle(), WM_CLOSE, 0, 0);  // a second form closing does not end the run
    });
    h.WhenIdle([&] { PostMessageW(mainForm->Handle(), WM_CLOSE, 0, 0); });
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(events, (std::vector<std::string>{"show", "close"}));
    EXPECT_EQ(Screen->FormCount(), 1);  // the other form freed itself (caFree)
}

TEST(FormApplication, ExceptionInAHandlerGoesToHandleExceptionAndTheLoopGoesOn) {
    FormHarness h;
    auto* form = h.Show<TShortcutForm>();
    form->pad->SetAction(nullptr);
    int clicks = 0;
    form->pad->OnClick = [&](TObject*) {
        if (++clicks == 1) throw rtl::EConvertError(u"bad value"_qs);
    };
    std::vector<QString> errors;
    Application->OnException = [&](TObject* Sender, rtl::Exception* E) {
        EXPECT_EQ(Sender, form->pad);
        errors.push_back(E->Message());
    };
    h.Click(form->pad);
    h.Advance(std::chrono::milliseconds(1000));  // not a double click
    h.Click(form->pad);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(errors, (std::vector<QString>{u"bad value"_qs}));
    // Without a handler the message is shown in a box, with a full stop added.
    Application->OnException = nullptr;
    clicks = 0;
    h.Script({IDOK});
    h.Advance(std::chrono::milliseconds(1000));
    h.Click(form->pad);
    ASSERT_EQ(h.Dialogs().size(), 1u);
    EXPECT_EQ(h.Dialogs()[0].text, u"bad value."_qs);
    EXPECT_TRUE(h.Dialogs()[0].type & MB_ICONSTOP);
    EXPECT_EQ(h.Dialogs()[0].caption, u"vcl_tests"_qs);  // the application's title: the program's name
}

// Every kind of exception reaches OnException (the library's own as it is, others wrapped) or, without a
// handler, a message box; an abort is silent either way.
TEST(FormApplication, HandleExceptionTakesEveryKindToTheHandlerOrTheBox) {
    FormHarness h;
    struct Case {
        const char* name;
        std::function<void()> raise;
        QString message;  // empty: nothing reported
    };
    const Case cases[] = {
        {"library", [] { throw rtl::EConvertError(u"bad value"_qs); }, u"bad value"_qs},
        {"standard", [] { throw std::runtime_error("disk full"); }, u"disk full"_qs},
        {"other", [] { throw 42; }, u"Unknown exception"_qs},
        {"abort", [] { throw rtl::EAbort(QString()); }, QString()},
    };
    TComponent sender(nullptr);
    auto handle = [&](const Case& c) {
        try {
            c.raise();
        } catch (...) {
            Application->HandleException(&sender);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t boxes = h.Dialogs().size();
        std::vector<QString> handled;
        Application->OnException = [&](TObject* Sender, rtl::Exception* E) {
            EXPECT_EQ(Sender, &sender);
            handled.push_back(E->Message());
        };
        handle(c);
        EXPECT_EQ(handled, c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message});
        EXPECT_EQ(h.Dialogs().size(), boxes);  // no box while there is a handler

        Application->OnException = nullptr;
        if (!c.message.isEmpty()) h.Script({IDOK});
        handle(c);
        ASSERT_EQ(h.Dialogs().size(), boxes + (c.message.isEmpty() ? 0 : 1));
        if (!c.message.isEmpty()) EXPECT_EQ(h.Dialogs().back().text, c.message + u'.');
    }
}

TEST(FormTimer, FiresOnTheManualClockAndMayFreeItselfInItsHandler) {
    FormHarness h;
    auto* timer = new TTimer(nullptr);
    timer->SetInterval(100);
    int ticks = 0;
    timer->SetOnTimer([&](TObject*) { ++ticks; });
    h.Advance(std::chrono::milliseconds(99));
    EXPECT_EQ(ticks, 0);
    h.Advance(std::chrono::milliseconds(1));
    EXPECT_EQ(ticks, 1);
    h.Advance(std::chrono::milliseconds(250));
    EXPECT_EQ(ticks, 3);
    timer->SetEnabled(false);
    h.Advance(std::chrono::milliseconds(500));
    EXPECT_EQ(ticks, 3);
    timer->SetEnabled(true);
    timer->SetOnTimer([&](TObject* Sender) {
        ++ticks;
        delete static_cast<TTimer*>(Sender);
    });
    h.Advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(ticks, 4);
}

namespace {
// A shown form whose pad has the hint and shows it after half a second, for the given time.
TShortcutForm* ShowHintPad(FormHarness& h, const String& hint, int hidePause) {
    auto* form = h.Show<TShortcutForm>();
    form->pad->SetAction(nullptr);
    form->pad->SetHint(hint);
    form->pad->SetShowHint(true);
    Application->SetHintPause(500);
    Application->SetHintHidePause(hidePause);
    return form;
}
} // namespace

TEST(FormHints, HintAppearsAfterThePauseAndGoesAfterTheHidePause) {
    FormHarness h;
    auto* form = ShowHintPad(h, u"Refresh the list|Reads the folder again"_qs, 2000);
    h.MoveTo(form->pad, POINT{5, 5});
    EXPECT_EQ(Application->Hint(), u"Reads the folder again"_qs);
    h.Advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(!Application->HintWindow() || !Application->HintWindow()->HandleAllocated());
    h.Advance(std::chrono::milliseconds(100));
    THintWindow* hint = Application->HintWindow();
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(hint->Handle()));
    EXPECT_EQ(hint->Caption(), u"Refresh the list"_qs);
    // Below the pointer.
    const TPoint cursor = form->pad->ClientToScreen(TPoint(5, 5));
    EXPECT_GT(hint->Top(), cursor.Y);
    h.Advance(std::chrono::milliseconds(2000));
    EXPECT_FALSE(hint->HandleAllocated());
    // A control without ShowHint shows none.
    form->pad->SetShowHint(false);
    h.MoveTo(form->pad, POINT{6, 6});
    h.Advance(std::chrono::milliseconds(1000));
    EXPECT_FALSE(hint->HandleAllocated());
}

// A key or the wheel takes a shown hint away at once, long before its hide pause.
TEST(FormHints, AKeyOrTheWheelTakesTheHintAway) {
    FormHarness h;
    auto* form = ShowHintPad(h, u"Refresh the list"_qs, 60000);
    const std::pair<const char*, std::function<void()>> inputs[] = {
        {"key", [&] { h.Keys('A'); }},
        {"wheel", [&] { h.App().Wheel(form->Handle(), POINT{200, 150}, -WHEEL_DELTA); }},
    };
    int y = 5;
    for (const auto& [name, input] : inputs) {
        SCOPED_TRACE(name);
        h.MoveTo(form->pad, POINT{5, y++});
        h.Advance(std::chrono::milliseconds(500));
        THintWindow* hint = Application->HintWindow();
        ASSERT_TRUE(hint && hint->HandleAllocated() && IsWindowVisible(hint->Handle()));
        input();
        h.Pump();
        EXPECT_FALSE(hint->HandleAllocated());
    }
}

TEST(FormInput, WheelGoesToTheFocusedControlThenUpToItsParentsOnce) {
    FormHarness h;
    auto* form = h.Show<TShortcutForm>();
    form->pad->SetFocus();
    h.Pump();
    std::vector<std::string> seen;
    form->pad->OnMouseWheel = [&](TObject*, TShiftState, int Delta, TPoint, bool& Handled) {
        seen.push_back("pad:" + std::to_string(Delta));
        Handled = false;
    };
    form->OnMouseWheel = [&](TObject*, TShiftState, int Delta, TPoint, bool& Handled) {
        seen.push_back("form:" + std::to_string(Delta));
        Handled = true;
    };
    h.App().Wheel(form->Handle(), POINT{200, 150}, -WHEEL_DELTA);
    EXPECT_EQ(seen, (std::vector<std::string>{"pad:-120", "form:-120"}));
}

namespace {
// Three controls in a row, the middle one out of the tab order.
class TRowForm : public TForm {
public:
    explicit TRowForm(TComponent* AOwner) : TForm(AOwner) {
        BeginLoading();
        SetBounds(50, 50, 300, 100);
        for (int i = 0; i < 3; ++i) {
            pads[i] = new TFocusPad(this);
            pads[i]->SetBounds(10 + 90 * i, 10, 80, 40);
            pads[i]->SetParent(this);
        }
        pads[1]->SetTabStop(false);
        EndLoading();
    }
    TFocusPad* pads[3];
};
} // namespace

// Right and Down go forward, Left and Up back, among the siblings whether tab stops or not, round the end.
TEST(FormInput, ArrowKeysMoveTheFocusAmongTheSiblings) {
    FormHarness h;
    auto* form = h.Show<TRowForm>();
    struct Case {
        int from;
        UINT key;
        int to;
    } const cases[] = {{0, VK_RIGHT, 1}, {0, VK_DOWN, 1}, {2, VK_LEFT, 1}, {2, VK_UP, 1}, {0, VK_LEFT, 2}, {2, VK_RIGHT, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        form->pads[c.from]->SetFocus();
        h.Pump();
        ASSERT_TRUE(form->pads[c.from]->Focused());
        h.Keys(c.key);
        EXPECT_TRUE(form->pads[c.to]->Focused());
    }
}

// With Alt an arrow key, and with Ctrl the Tab key, are no focus keys of the form.
TEST(FormInput, AltArrowsAndCtrlTabLeaveTheFocus) {
    FormHarness h;
    auto* form = h.Show<TRowForm>();
    const std::pair<UINT, UINT> keys[] = {{VK_RIGHT, VK_MENU}, {VK_DOWN, VK_MENU}, {VK_TAB, VK_CONTROL}};
    for (const auto& [key, modifier] : keys) {
        SCOPED_TRACE(testing::Message() << "key " << key << " with " << modifier);
        form->pads[0]->SetFocus();
        h.Pump();
        h.Keys(key, {modifier});
        EXPECT_TRUE(form->pads[0]->Focused());
        h.Keys(key);  // alone it moves
        EXPECT_FALSE(form->pads[0]->Focused());
    }
}

TEST(FormInput, FilesDroppedOnTheFormReachOnDropFiles) {
    FormHarness h;
    auto* form = h.Create<TForm>();
    form->SetAcceptFiles(true);
    form->Show();
    h.Pump();
    QStringList got;
    TPoint at;
    form->OnDropFiles = [&](TObject*, const QStringList& Files, TPoint Pos) {
        got = Files;
        at = Pos;
    };
    const POINT p = testing_support::HeadlessApp::ToScreen(form->Handle(), POINT{30, 40});
    ASSERT_TRUE(TwInputDropFiles(p.x, p.y, u"/tmp/a b.webm\0/tmp/c.mp4\0"));
    h.Pump();
    EXPECT_EQ(got, (QStringList{u"/tmp/a b.webm"_qs, u"/tmp/c.mp4"_qs}));
    EXPECT_EQ(at, TPoint(30, 40));
}

TEST(FormPlacement, ShowBringsBackAFormTheDesktopMinimised) {
    FormHarness h;
    auto* form = h.Create<TForm>();
    form->Show();
    h.Pump();
    const TRect shown = form->BoundsRect();
    TwDesktopShowState(form->Handle(), SW_MINIMIZE, 0);
    h.Pump();
    ASSERT_TRUE(IsIconic(form->Handle()));
    ASSERT_TRUE(form->Visible()); // the form still takes itself for shown
    form->Show();
    h.Pump();
    EXPECT_FALSE(IsIconic(form->Handle()));
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_EQ(form->BoundsRect(), shown); // where it was
}

TEST(FormPlacement, PositionStyleAndStateReachTheWindow) {
    FormHarness h;
    auto* form = h.Create<TForm>();
    form->SetBounds(0, 0, 400, 300);
    form->SetPosition(poScreenCenter);
    form->SetFormStyle(fsStayOnTop);
    form->SetBorderStyle(bsDialog);
    form->Show();
    h.Pump();
    const TRect work = Screen->WorkAreaRect();
    EXPECT_EQ(form->Left(), work.Left + (work.Width() - 400) / 2);
    EXPECT_EQ(form->Top(), work.Top + (work.Height() - 300) / 2);
    const LONG ex = GetWindowLongW(form->Handle(), GWL_EXSTYLE), style = GetWindowLongW(form->Handle(), GWL_STYLE);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(ex & WS_EX_DLGMODALFRAME);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);  // a dialog has no minimise or maximise box
    // Checked before pumping: the offscreen presentation reports its own geometry back afterwards.
    form->SetWindowState(wsMaximized);
    EXPECT_TRUE(IsZoomed(form->Handle()));
    EXPECT_EQ(form->WindowState(), wsMaximized);
    EXPECT_EQ(form->Width(), work.Width());
    form->SetWindowState(wsNormal);
    EXPECT_FALSE(IsZoomed(form->Handle()));
    EXPECT_EQ(form->Width(), 400);
}

// A state asked for after the desktop changed the window reaches it; a hidden form keeps the state for
// its showing and is not shown by it.
TEST(FormPlacement, WindowStateAskedForReachesTheWindowOnlyWhenShown) {
    FormHarness h;
    auto* form = h.Show<TForm>();
    TwDesktopShowState(form->Handle(), SW_MAXIMIZE, 0);
    ASSERT_TRUE(IsZoomed(form->Handle()));
    form->SetWindowState(wsNormal);
    h.Pump();
    EXPECT_FALSE(IsZoomed(form->Handle()));
    EXPECT_EQ(form->WindowState(), wsNormal);

    auto* hidden = h.Create<TForm>();
    hidden->HandleNeeded();
    hidden->SetWindowState(wsMaximized);
    h.Pump();
    EXPECT_FALSE(IsWindowVisible(hidden->Handle()));
    EXPECT_EQ(hidden->WindowState(), wsMaximized);
    hidden->Show();
    h.Pump();
    EXPECT_TRUE(IsZoomed(hidden->Handle()));
}

// Asking for the state a form already has changes nothing: a form behind the active one stays behind.
TEST(FormPlacement, TheStateAFormHasAlreadyLeavesItBehind) {
    FormHarness h;
    auto* back = h.Show<TForm>();
    auto* front = h.Show<TForm>();
    for (TWindowState state : {wsNormal, wsMaximized}) {
        SCOPED_TRACE(int(state));
        back->SetWindowState(state);
        front->SetFocus();
        h.Pump();
        ASSERT_EQ(Screen->ActiveForm(), front);
        back->SetWindowState(state);
        h.Pump();
        EXPECT_EQ(Screen->ActiveForm(), front);
        EXPECT_EQ(GetActiveWindow(), front->Handle());
        EXPECT_EQ(back->WindowState(), state);
    }
}

// Alpha blending makes the window layered with the form's opacity; turned off, it is plain again.
TEST(FormPlacement, AlphaBlendReachesTheWindow) {
    FormHarness h;
    auto* form = h.Show<TForm>();
    form->SetAlphaBlendValue(128);
    form->SetAlphaBlend(true);
    BYTE alpha = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(form->Handle(), nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 128);
    form->SetAlphaBlendValue(200);
    ASSERT_TRUE(GetLayeredWindowAttributes(form->Handle(), nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 200);
    form->SetAlphaBlend(false);
    EXPECT_FALSE(GetWindowLongW(form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST(FormApplication, OnMessageSeesMessagesFirstAndIdleUpdatesActions) {
    FormHarness h;
    auto* form = h.Show<TShortcutForm>();
    int updates = 0;
    form->refresh->OnUpdate = [&](TObject*) { ++updates; };
    std::vector<UINT> seen;
    Application->OnMessage = [&](MSG& Msg, bool& Handled) {
        if (Msg.message == WM_USER + 7) {
            seen.push_back(Msg.message);
            Handled = true;
        }
    };
    int idles = 0;
    Application->OnIdle = [&](TObject*, bool& Done) {
        ++idles;
        Done = true;
    };
    PostMessageW(form->Handle(), WM_USER + 7, 0, 0);
    h.WhenIdle([&] { Application->Terminate(); });
    Application->Run();
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 7}));
    EXPECT_GE(idles, 1);
    EXPECT_GE(updates, 1);  // the pad's action was updated at idle time
}

TEST(FormApplication, WindowHookSeesTheApplicationsShortcutMessage) {
    FormHarness h;
    auto* mainForm = h.Show<TShortcutForm>();
    auto* other = new TShortcutForm(mainForm);
    other->refresh->SetShortCut(ShortCut('R', {ssCtrl}));
    other->Show();
    other->pad->SetFocus();
    h.Pump();
    std::vector<WPARAM> keys;
    TApplication::TWindowHook watch = [&](TMessage& m) {
        if (m.Msg == CM_APPKEYDOWN) keys.push_back(m.WParam);
        return false;
    };
    Application->HookMainWindow(watch);
    // F5 is the main form's shortcut: from the other form it runs through the application, once.
    h.Keys(VK_F5);
    EXPECT_EQ(mainForm->executed, 1);
    EXPECT_EQ(other->executed, 0);
    EXPECT_EQ(keys, (std::vector<WPARAM>{VK_F5}));
    h.Keys('R', {VK_CONTROL});
    EXPECT_EQ(other->executed, 1);
    EXPECT_EQ(mainForm->executed, 1);
    // Alt+letter on the other form reaches the main form's system command through the same window.
    std::vector<WPARAM> commands;
    TApplication::TWindowHook menus = [&](TMessage& m) {
        if (m.Msg == CM_APPSYSCOMMAND) commands.push_back(m.WParam);
        return false;
    };
    Application->HookMainWindow(menus);
    SendMessageW(other->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 'f');
    EXPECT_EQ(commands, (std::vector<WPARAM>{SC_KEYMENU}));
    // The main form without a window menu offers its own Alt+letter there first.
    SendMessageW(mainForm->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 'f');
    EXPECT_EQ(commands, (std::vector<WPARAM>{SC_KEYMENU, SC_KEYMENU}));
    Application->UnhookMainWindow(menus);
    Application->UnhookMainWindow(watch);
}

namespace {
// An action that works on any TFocusPad (as the standard edit actions work on edits).
class TPadAction : public TAction {
public:
    using TAction::TAction;
    TObject* target = nullptr;
    bool HandlesTarget(TObject* Target) override { return dynamic_cast<TFocusPad*>(Target) != nullptr; }
    void ExecuteTarget(TObject* Target) override { target = Target; }
};
} // namespace

TEST(FormActions, ActionWithoutHandlerRunsOnTheActiveControlOfTheActiveForm) {
    FormHarness h;
    auto* form = h.Show<TShortcutForm>();
    auto* action = new TPadAction(form);
    form->pad->SetFocus();
    h.Pump();
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(action->target, form->pad);
}

TEST(ControlReflectionExtra, DrawAndMeasureItemAndSystemColoursReachTheChildren) {
    std::vector<UINT> got; // outlives the harness, whose form still sends the pad messages as it goes
    FormHarness h;
    auto* form = h.Show<TShortcutForm>();
    TFocusPad* pad = form->pad;
    pad->WindowProc = [pad, &got](TMessage& m) {
        if (m.Msg == CN_DRAWITEM || m.Msg == CN_MEASUREITEM || m.Msg == CM_SYSCOLORCHANGE || m.Msg == CM_WININICHANGE)
            got.push_back(m.Msg);
        pad->WndProc(m);
    };
    struct { UINT CtlType, CtlID, itemID, itemAction, itemState; HWND hwndItem; HDC hDC; RECT rcItem; ULONG_PTR itemData; } draw{};
    draw.CtlType = 4;  // a button
    draw.hwndItem = pad->Handle();
    SendMessageW(form->Handle(), WM_DRAWITEM, 0, LPARAM(&draw));
    struct { UINT CtlType, CtlID, itemID, itemWidth, itemHeight; ULONG_PTR itemData; } measure{};
    measure.CtlType = 3;
    measure.CtlID = UINT(GetDlgCtrlID(pad->Handle()));
    SendMessageW(form->Handle(), WM_MEASUREITEM, measure.CtlID, LPARAM(&measure));
    SendMessageW(form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
    SendMessageW(form->Handle(), WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
    EXPECT_EQ(got, (std::vector<UINT>{CN_DRAWITEM, CN_MEASUREITEM, CM_SYSCOLORCHANGE, CM_WININICHANGE}));
}

TEST(FormApplication, HelpRequestsGoToOnHelpOnly) {
    FormHarness h;
    EXPECT_FALSE(Application->HelpContext(42));  // no viewer, no handler: not handled
    std::vector<std::pair<WORD, QString>> asked;
    Application->OnHelp = [&](WORD Command, intptr_t Data, bool&) {
        asked.emplace_back(Command, Command == 0x0101 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(Data))
                                                      : QString::number(Data));
        return true;
    };
    EXPECT_TRUE(Application->HelpContext(42));
    EXPECT_TRUE(Application->HelpKeyword(u"profiles"_qs));
    EXPECT_EQ(asked, (std::vector<std::pair<WORD, QString>>{{0x0001, u"42"_qs}, {0x0101, u"profiles"_qs}}));
}

// The active form stands first in the screen's list, the others after it in their order.
TEST(FormScreen, TheActiveFormComesFirstInTheList) {
    FormHarness h;
    auto* first = h.Show<TForm>();
    auto* second = h.Show<TForm>();
    auto* third = h.Show<TForm>();
    const std::pair<TCustomForm*, std::vector<TCustomForm*>> steps[] = {
        {second, {second, third, first}}, {first, {first, second, third}}, {third, {third, first, second}}};
    for (const auto& [activate, order] : steps) {
        activate->SetFocus();
        h.Pump();
        ASSERT_EQ(Screen->ActiveForm(), activate);
        std::vector<TCustomForm*> got;
        for (int i = 0; i < Screen->FormCount(); ++i) got.push_back(Screen->Forms(i));
        EXPECT_EQ(got, order);
    }
}

// A cursor set by number replaces that number's handle and no other.
TEST(FormScreen, CursorsSetByNumberKeepTheirOwnHandles) {
    FormHarness h;
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW), hand = LoadCursorW(nullptr, IDC_HAND),
                  wait = LoadCursorW(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, hand);
    Screen->SetCursors(1001, arrow);
    Screen->SetCursors(1002, hand);
    Screen->SetCursors(1001, wait);
    EXPECT_EQ(Screen->Cursors(1001), wait);
    EXPECT_EQ(Screen->Cursors(1002), hand);
}

// The border and form styles are the window's from its making on, before it is ever shown; a style
// changed back, or files accepted later, reach the window made already.
TEST(FormPlacement, BorderStyleFormStyleAndFileDropsReachTheWindowMadeAlready) {
    FormHarness h;
    const struct {
        TFormBorderStyle border;
        bool tool;
    } borders[] = {{bsNone, false}, {bsSingle, false}, {bsSizeable, false},
                   {bsDialog, false}, {bsToolWindow, true}, {bsSizeToolWin, true}};
    for (const auto& c : borders) {
        SCOPED_TRACE(int(c.border));
        auto* form = h.Create<TForm>();
        form->SetBorderStyle(c.border);
        form->HandleNeeded();
        EXPECT_EQ((GetWindowLongW(form->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0, c.tool);
    }
    auto* form = h.Create<TForm>();
    form->SetFormStyle(fsStayOnTop);
    form->HandleNeeded();
    const auto ex = [form] { return GetWindowLongW(form->Handle(), GWL_EXSTYLE); };
    EXPECT_TRUE(ex() & WS_EX_TOPMOST);
    EXPECT_FALSE(ex() & WS_EX_ACCEPTFILES);
    form->SetFormStyle(fsNormal);
    EXPECT_EQ(form->FormStyle(), fsNormal);
    EXPECT_FALSE(ex() & WS_EX_TOPMOST);
    form->SetAcceptFiles(true);
    EXPECT_TRUE(ex() & WS_EX_ACCEPTFILES);
    form->SetAcceptFiles(false);
    EXPECT_FALSE(ex() & WS_EX_ACCEPTFILES);
}

// The items of an owner-drawn main menu are measured and drawn through the form's window.
TEST(FormMenu, OwnerDrawnItemsAreMeasuredAndDrawnThroughTheForm) {
    FormHarness h;
    auto* form = h.Show<TForm>();
    auto* menu = new TMainMenu(form);
    auto* item = new TMenuItem(menu);
    item->SetCaption(u"&Open"_qs);
    menu->Items()->Add(item);
    std::vector<std::string> seen;
    item->OnMeasureItem = [&](TObject*, TCanvas*, int& Width, int& Height) {
        seen.push_back("measure");
        Width = 123;
        Height = 45;
    };
    item->OnDrawItem = [&](TObject*, TCanvas*, TRect Rect, bool Selected) {
        seen.push_back("draw " + std::to_string(Rect.Width()) + (Selected ? " selected" : ""));
    };
    form->SetMenu(menu);
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    measure.itemID = item->Command();
    EXPECT_TRUE(SendMessageW(form->Handle(), WM_MEASUREITEM, 0, LPARAM(&measure)));
    EXPECT_EQ(measure.itemWidth, 123u);
    EXPECT_EQ(measure.itemHeight, 45u);
    HDC dc = GetDC(form->Handle());
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemID = item->Command();
    draw.itemState = ODS_SELECTED;
    draw.hDC = dc;
    draw.rcItem = RECT{0, 0, 100, 20};
    EXPECT_TRUE(SendMessageW(form->Handle(), WM_DRAWITEM, 0, LPARAM(&draw)));
    ReleaseDC(form->Handle(), dc);
    EXPECT_EQ(seen, (std::vector<std::string>{"measure", "draw 100 selected"}));
}

// After a modal form the window active before it is active again; a window the user went to during
// the modal form (one made since, so not disabled) keeps the activation.
TEST(FormModal, TheActivationGoesBackToWhereItWasUnlessTheUserMovedOn) {
    FormHarness h;
    auto* mainForm = h.Show<TForm>();
    auto* before = h.Show<TForm>();
    ASSERT_EQ(GetActiveWindow(), before->Handle());
    auto* dialog = h.Create<TForm>();
    h.Script({FormHarness::Answer(mrOk)});
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    h.Pump();
    EXPECT_EQ(GetActiveWindow(), before->Handle());
    EXPECT_EQ(Screen->ActiveForm(), before);

    TForm* later = nullptr;
    h.Script({FormHarness::Answer(mrOk, [&](const FormHarness::Dialog&) {
        later = h.Show<TForm>();
        later->SetFocus();
        h.Pump();
        ASSERT_EQ(GetActiveWindow(), later->Handle());
    })});
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    h.Pump();
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(GetActiveWindow(), later->Handle());
    EXPECT_NE(mainForm, later);
}

// No hint for a control in design mode, nor once the pointer has gone off the program's windows.
TEST(FormHints, NoHintForAControlBeingDesignedOrAfterThePointerLeft) {
    FormHarness h;
    auto* form = ShowHintPad(h, u"Refresh the list"_qs, 60000);
    const auto hintShown = [] {
        return Application->HintWindow() && Application->HintWindow()->HandleAllocated() &&
               IsWindowVisible(Application->HintWindow()->Handle());
    };
    h.MoveTo(form->pad, POINT{5, 5});
    const TRect desktop = Screen->DesktopRect();
    TwInputMouseMove(desktop.Right - 2, desktop.Bottom - 2);  // on no window
    h.Pump();
    h.Advance(std::chrono::milliseconds(1000));
    EXPECT_FALSE(hintShown());
    form->pad->SetDesigning(true);
    h.MoveTo(form->pad, POINT{6, 6});
    h.Advance(std::chrono::milliseconds(1000));
    EXPECT_FALSE(hintShown());
    form->pad->SetDesigning(false);
    h.MoveTo(form->pad, POINT{7, 7});
    h.Advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(hintShown());  // the same control shows it when not designed
}

// Closing with caMinimize minimises the form and keeps it; a hidden form is no longer the focused one.
TEST(FormPlacement, CloseMayMinimiseAndHidingLetsTheFocusGo) {
    FormHarness h;
    h.Create<TForm>();  // the main form, never shown: closing it would end the program
    auto* form = h.Show<TForm>();
    form->OnClose = [](TObject*, TCloseAction& Action) { Action = caMinimize; };
    form->Close();
    h.Pump();
    bool kept = false;
    for (int i = 0; i < Screen->FormCount(); ++i) kept = kept || Screen->Forms(i) == form;
    ASSERT_TRUE(kept);
    EXPECT_EQ(form->WindowState(), wsMinimized);
    EXPECT_TRUE(IsIconic(form->Handle()));

    form->SetWindowState(wsNormal);
    form->SetFocus();
    h.Pump();
    ASSERT_EQ(Screen->FocusedForm(), form);
    form->Hide();
    EXPECT_NE(Screen->FocusedForm(), form);
}

// A form placed at its owner's centre is centred on its owner, not on the main form.
TEST(FormPlacement, OwnerFormCentreIsTheOwnersCentre) {
    FormHarness h;
    auto* mainForm = h.Show<TForm>();
    mainForm->SetBounds(0, 0, 200, 150);
    auto* owner = h.Create<TForm>();
    owner->SetBounds(250, 200, 300, 200);
    owner->Show();
    h.Pump();
    auto* form = new TForm(owner);
    form->SetBounds(0, 0, 160, 80);
    form->SetPosition(poOwnerFormCenter);
    form->Show();
    h.Pump();
    EXPECT_EQ(form->Left() + form->Width() / 2, owner->Left() + owner->Width() / 2);
    EXPECT_EQ(form->Top() + form->Height() / 2, owner->Top() + owner->Height() / 2);
}

// Focusing: a hidden or disabled form cannot be focused; a form's active control is one of its own
// controls, never the form or another form's control; focusing a control of an inactive form activates
// it; taking away a control that is not the active one leaves the active one.
TEST(FormFocus, ActiveControlRules) {
    FormHarness h;
    auto* form = h.Show<TRowForm>();
    auto* other = h.Show<TRowForm>();
    auto* hidden = h.Create<TForm>();
    EXPECT_THROW(hidden->SetFocus(), rtl::EInvalidOperation);
    auto* disabled = h.Show<TForm>();
    disabled->SetEnabled(false);
    other->SetFocus();
    h.Pump();
    EXPECT_THROW(disabled->SetFocus(), rtl::EInvalidOperation);
    EXPECT_THROW(form->SetActiveControl(form), rtl::EInvalidOperation);
    EXPECT_THROW(form->SetActiveControl(other->pads[0]), rtl::EInvalidOperation);

    ASSERT_EQ(Screen->ActiveForm(), other);
    form->FocusControl(form->pads[2]);
    h.Pump();
    EXPECT_EQ(Screen->ActiveForm(), form);
    EXPECT_TRUE(form->pads[2]->Focused());
    delete form->pads[0];
    form->pads[0] = nullptr;
    EXPECT_EQ(form->ActiveControl(), form->pads[2]);
    EXPECT_TRUE(form->pads[2]->Focused());
}

// WM_NEXTDLGCTL focuses the window it names when asked to, else the next or the previous tab stop.
TEST(FormFocus, NextDialogControlMessage) {
    FormHarness h;
    auto* form = h.Show<TRowForm>();
    form->pads[1]->SetTabStop(true);
    SendMessageW(form->Handle(), WM_NEXTDLGCTL, WPARAM(form->pads[1]->Handle()), TRUE);
    h.Pump();
    EXPECT_TRUE(form->pads[1]->Focused());
    SendMessageW(form->Handle(), WM_NEXTDLGCTL, 0, FALSE);
    h.Pump();
    EXPECT_TRUE(form->pads[2]->Focused());
    SendMessageW(form->Handle(), WM_NEXTDLGCTL, 1, FALSE);
    h.Pump();
    EXPECT_TRUE(form->pads[1]->Focused());
}

// Freeing the main form, or the form of the screen's active control, leaves no pointer to it behind;
// the control, owned elsewhere, outlives the form but is no longer the screen's active control.
TEST(FormScreen, AFormFreedLeavesNothingBehind) {
    FormHarness h;
    auto* mainForm = h.Create<TRowForm>();  // never shown, so nothing takes the focus on
    auto* form = h.Show<TRowForm>();
    auto pad = std::make_unique<TFocusPad>(nullptr);
    pad->SetBounds(10, 60, 80, 30);
    pad->SetParent(form);
    pad->SetFocus();
    h.Pump();
    ASSERT_EQ(Screen->ActiveControl(), pad.get());
    delete form;
    EXPECT_EQ(Screen->ActiveControl(), nullptr);
    ASSERT_EQ(Application->MainForm(), mainForm);
    delete mainForm;
    EXPECT_EQ(Application->MainForm(), nullptr);
}

// Fonts reset from the system take the icon title font too; asking the resolution leaks no device context.
TEST(FormScreen, ResetFontsAndResolutionComeFromTheSystem) {
    FormHarness h;
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    const int objects = TwGdiObjectCount();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Screen->PixelsPerInch(), dpi);
    EXPECT_EQ(TwGdiObjectCount(), objects);
    LOGFONTW icon{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0));
    const String system = String::fromUtf16(reinterpret_cast<const char16_t*>(icon.lfFaceName));
    Screen->IconFont()->SetName(u"Not the system font"_qs);
    Screen->ResetFonts();
    EXPECT_EQ(Screen->IconFont()->Name(), system);
}

namespace {
int plainKeys = 0;
LRESULT CALLBACK PlainWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_KEYDOWN) ++plainKeys;
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}
} // namespace

// A window that is none of the program's controls (a plain platform window) gets its keys through the
// application's loop; Application.BringToFront makes the active form the foreground window again.
TEST(FormApplication, APlainWindowKeepsItsKeysAndBringToFrontReturnsToTheActiveForm) {
    FormHarness h;
    auto* form = h.Show<TForm>();
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainWindowProc;
    wc.lpszClassName = u"TwFormsPlain";
    RegisterClassW(&wc);
    HWND plain = CreateWindowExW(0, u"TwFormsPlain", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(plain);
    plainKeys = 0;
    PostMessageW(plain, WM_KEYDOWN, 'A', 1);
    h.Pump();
    EXPECT_EQ(plainKeys, 1);

    SetForegroundWindow(plain);
    h.Pump();
    ASSERT_EQ(GetForegroundWindow(), plain);
    ASSERT_EQ(Screen->ActiveForm(), form);
    Application->BringToFront();
    h.Pump();
    EXPECT_EQ(GetForegroundWindow(), form->Handle());
    DestroyWindow(plain);
}

// When an exit or enter handler sends the focus on, the control it was going to does not behave as
// focused afterwards: the caret is in the control the handler chose.
TEST(FormFocus, AHandlerThatMovesTheFocusOnKeepsTheCaretWhereItWent) {
    FormHarness h;
    auto* form = h.Show<TForm>();
    TEdit* edits[3];
    for (int i = 0; i < 3; ++i) {
        edits[i] = new TEdit(form);
        edits[i]->SetBounds(10, 10 + 30 * i, 120, 24);
        edits[i]->SetParent(form);
    }
    const auto caretWindow = [] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(0, &info);
        return info.hwndCaret;
    };
    const auto toLast = [&](TObject*) { edits[2]->SetFocus(); };
    struct Case {
        const char* what;
        TNotifyEvent TWinControl::*event;
        TEdit* handlerOn;
    } const cases[] = {{"exit", &TWinControl::OnExit, edits[0]}, {"enter", &TWinControl::OnEnter, edits[1]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edits[0]->SetFocus();
        h.Pump();
        c.handlerOn->*c.event = toLast;
        edits[1]->SetFocus();
        h.Pump();
        c.handlerOn->*c.event = nullptr;
        EXPECT_EQ(GetFocus(), edits[2]->Handle());
        EXPECT_EQ(caretWindow(), edits[2]->Handle());
        EXPECT_EQ(form->ActiveControl(), edits[2]);
    }
}
