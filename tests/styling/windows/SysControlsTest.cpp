// tests/styling/windows/SysControlsTest.cpp: which windows the manager hooks as the thread creates
// them, deferred children, dead hooks, start and end.
#include "tests/styling/windows/StyleHookFixture.h"

#include "styling/hooks/StyleMisc.h"
#include "styling/hooks/Styling.h"
#include "vcl/Controls.h"

using namespace styling;
using namespace styletest;
using namespace vcl;

namespace {

// Creates real windows and checks, through HookOf, Deferred and the recorded notifications,
// whether the manager hooks a window at once, puts it off until its parent handles
// CM_HOOK_DEFERRED, or leaves it alone. The parameterised rows pin down that choice; the tests
// after them follow hooks through late hooking, destruction, purging and the end of the styling.
// Registrations and hooks are static state of TSysStyleManager, so a test that ends the styling
// starts it again before it returns.
enum class Outcome { Hooked, Deferred, Alone };

struct CreationCase {
    const char* Name;
    const char16_t* Class;
    DWORD Style;
    bool UnderHookedParent;  // the new window's parent is a hooked popup (else an unhooked one)
    bool FilterRefuses;
    bool SystemStyle;
    bool StylingOff;
    Outcome Expected;
    // Whether Posted must find CM_HOOK_DEFERRED for the new window; true just for the DS_CONTROL
    // child of a hooked parent.
    bool Posts1661;
};

class CreationDecision : public StyleHookTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(CreationDecision, HooksDefersOrLeavesAlone) {
    const CreationCase& c = GetParam();
    // Both parents are made before a row's switches are set: a refusing filter, the system style
    // or disabled styling would leave hookedParent unhooked as well.
    const HWND hookedParent = Make(HookedClass, WS_POPUP);
    const HWND plainParent = Make(PlainClass, WS_POPUP);
    ASSERT_NE(HookOf(hookedParent), nullptr);
    ASSERT_EQ(HookOf(plainParent), nullptr);
    // Pumping delivers what the parents' creation left queued, and clearing then drops their
    // notifications, so the counts below concern w alone.
    App.PumpUntilIdle();
    Notified.clear();
    if (c.FilterRefuses) TSysStyleManager::BeforeHookFilter = [](const TSysWindowInfo&) { return false; };
    if (c.SystemStyle) UseSystemStyle();
    if (c.StylingOff) TSysStyleManager::StylingEnabled = false;

    // UnderHookedParent matters for child styles only: the popup and overlapped rows pass false
    // but get a null parent, not plainParent.
    const HWND parent = (c.Style & WS_CHILD) ? (c.UnderHookedParent ? hookedParent : plainParent) : nullptr;
    const HWND w = Make(c.Class, c.Style, parent);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(HookOf(w) != nullptr, c.Expected == Outcome::Hooked);
    EXPECT_EQ(Deferred(w), c.Expected == Outcome::Deferred);
    EXPECT_EQ(Posted(w, CM_HOOK_DEFERRED), c.Posts1661);
    if (c.Expected == Outcome::Hooked) {
        // True for a hook made during creation; a hook made later by the parent's message reports
        // false, as the deferred-child test checks.
        EXPECT_TRUE(HookOf(w)->HookedDirectly());
    }
    // The notification comes with every hook made or deferred, and with nothing else.
    const bool notified = std::count(Notified.begin(), Notified.end(), std::make_pair(0, w)) == 1;
    // Code 0 is the notice of a hook made or deferred. The count must be exactly 1, so a doubled
    // notice fails the row just as a lost one does.
    EXPECT_EQ(notified, c.Expected != Outcome::Alone);
    DestroyWindow(w);
    // Code 1 is the notice of destruction. The deferred row expects none: its window is destroyed
    // before any message is pumped that would have hooked it.
    EXPECT_EQ(std::count(Notified.begin(), Notified.end(), std::make_pair(1, w)), c.Expected == Outcome::Hooked ? 1 : 0)
        << "destruction is told for hooked windows only";
}

// The first four flags are UnderHookedParent, FilterRefuses, SystemStyle and StylingOff. Rows are
// best read in pairs: under the same hooked parent, WS_CHILD alone is deferred, while WS_CHILD
// with DS_CONTROL is hooked at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreationDecision,
    ::testing::Values(
        CreationCase{"ControlDialogHookedAndTold", HookedClass, WS_CHILD | DS_CONTROL, true, false, false, false, Outcome::Hooked, true},
        CreationCase{"Popup", HookedClass, WS_POPUP, false, false, false, false, Outcome::Hooked, false},
        CreationCase{"Overlapped", HookedClass, WS_OVERLAPPED, false, false, false, false, Outcome::Hooked, false},
        CreationCase{"ChildOfHookedParentWaits", HookedClass, WS_CHILD, true, false, false, false, Outcome::Deferred, false},
        CreationCase{"ChildOfUnhookedParent", HookedClass, WS_CHILD, false, false, false, false, Outcome::Hooked, false},
        CreationCase{"UnregisteredClass", PlainClass, WS_POPUP, false, false, false, false, Outcome::Alone, false},
        CreationCase{"FilterRefuses", HookedClass, WS_POPUP, false, true, false, false, Outcome::Alone, false},
        CreationCase{"SystemStyle", HookedClass, WS_POPUP, false, false, true, false, Outcome::Alone, false},
        CreationCase{"StylingOff", HookedClass, WS_CHILD | DS_CONTROL, false, false, false, true, Outcome::Alone, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(StyleHookTest, DeferredChildIsHookedOnceWhenItsParentHandles1661) {
    const HWND parent = Make(HookedClass, WS_POPUP);
    const HWND child = Make(HookedClass, WS_CHILD, parent);
    // This style keeps the child from sending WM_PARENTNOTIFY, so the message that hooks it can
    // only have been prompted by its sibling.
    const HWND quiet = Make(HookedClass, WS_CHILD, parent, WS_EX_NOPARENTNOTIFY);
    ASSERT_TRUE(Deferred(child));
    EXPECT_EQ(HookOf(child), nullptr);
    // The parent heard of its child and posted itself 1661.
    App.PumpUntilIdle();
    ASSERT_NE(HookOf(child), nullptr);
    EXPECT_FALSE(HookOf(child)->HookedDirectly());
    EXPECT_NE(HookOf(quiet), nullptr) << "the 1661 hooks every deferred child of the parent";
    EXPECT_TRUE(Deferred(child)) << "hooked entries stay until the parent goes";
    EXPECT_EQ(SendMessageW(parent, CM_HOOK_DEFERRED, 0, 0), 0) << "nothing left to hook";
    SendMessageW(parent, CM_HOOK_DEFERRED, 0, 0);
    // Created counts the hooks made per window. It must still be 1 after two further messages,
    // although both children are still listed as deferred.
    EXPECT_EQ(RecordingHook::Created[child], 1);
    EXPECT_EQ(RecordingHook::Created[quiet], 1);
    DestroyWindow(parent);
    EXPECT_FALSE(Deferred(child));
    EXPECT_FALSE(Deferred(quiet));
}

TEST_F(StyleHookTest, EachParentsMessageHooksOnlyItsOwnChildrenAndItsEndForgetsOnlyThem) {
    // Children that tell their parents nothing: only the message sent here hooks them.
    const HWND first = Make(HookedClass, WS_POPUP);
    const HWND second = Make(HookedClass, WS_POPUP);
    const HWND ofFirst = Make(HookedClass, WS_CHILD, first, WS_EX_NOPARENTNOTIFY);
    const HWND ofSecond = Make(HookedClass, WS_CHILD, second, WS_EX_NOPARENTNOTIFY);
    // Answers 1 for the one child hooked; the entry of ofSecond is in the same record but belongs
    // to another parent and must be passed over.
    EXPECT_EQ(SendMessageW(first, CM_HOOK_DEFERRED, 0, 0), 1);
    EXPECT_NE(HookOf(ofFirst), nullptr);
    EXPECT_EQ(HookOf(ofSecond), nullptr);
    DestroyWindow(first);
    EXPECT_FALSE(Deferred(ofFirst));
    // The entry has to outlive the first parent, or the message sent next would find nothing to
    // hook.
    ASSERT_TRUE(Deferred(ofSecond));
    EXPECT_EQ(SendMessageW(second, CM_HOOK_DEFERRED, 0, 0), 1);
    EXPECT_NE(HookOf(ofSecond), nullptr);
    DestroyWindow(second);
}

TEST_F(StyleHookTest, AClassRegisteredOrUnregisteredLaterCountsForTheNextWindow) {
    WNDCLASSW cls{};
    cls.lpfnWndProc = &DefWindowProcW;
    cls.lpszClassName = u"TwLateClass";
    RegisterClassW(&cls);
    const HWND before = Make(u"TwLateClass", WS_POPUP);
    EXPECT_EQ(HookOf(before), nullptr);
    // Registered in lower case for a class named in mixed case: the lookup at creation ignores
    // case. A registration is consulted when a window is created, so each step below needs a new
    // window.
    TSysStyleManager::RegisterSysStyleHook(QStringLiteral("twlateclass"), &CreateHook<RecordingHook>);
    const HWND registered = Make(u"TwLateClass", WS_POPUP);
    EXPECT_NE(HookOf(registered), nullptr);
    TSysStyleManager::UnRegisterSysStyleHook(QStringLiteral("TwLateClass"));
    const HWND after = Make(u"TwLateClass", WS_POPUP);
    EXPECT_EQ(HookOf(after), nullptr);
    for (HWND w : {before, registered, after}) DestroyWindow(w);
}

TEST_F(StyleHookTest, ApplicationControlsAreLeftAloneAtCreationUnlessIncluded) {
    const HWND host = Make(PlainClass, WS_POPUP);
    // The class library's controls run their own procedure from their first message on: the
    // creation hook must know them before that.
    const QString vclClass = QStringLiteral("TWinControl");
    TSysStyleManager::RegisterSysStyleHook(vclClass, &CreateHook<RecordingHook>);
    std::unique_ptr<TWinControl> alone(TWinControl::CreateParented(host));
    // Forces the window into being now, so the creation hook makes its decision while
    // IncludeVclControls still has its earlier value.
    alone->HandleNeeded();
    ASSERT_EQ(styling::GetWindowClassName(alone->Handle()), vclClass);
    EXPECT_EQ(HookOf(alone->Handle()), nullptr);
    // Set before the second control is made, because the decision falls at creation.
    TSysStyleManager::IncludeVclControls = true;
    std::unique_ptr<TWinControl> included(TWinControl::CreateParented(host));
    included->HandleNeeded();
    EXPECT_NE(HookOf(included->Handle()), nullptr);
    included.reset();
    alone.reset();
    TSysStyleManager::UnRegisterSysStyleHook(vclClass);
}

TEST_F(StyleHookTest, DeadHookUnderTheNextHandleIsFreedWhenTheHandleIsHooked) {
    // A hook whose window died and was never purged, filed under the handle the next window gets.
    const HWND next = TwPeekNextWindowHandle();
    // The map owns its hooks through unique_ptr, so replacing this entry has to free the old hook:
    // Destroyed goes from 0 to 1.
    TSysStyleManager::HookedWindows()[next] = std::make_unique<RecordingHook>(nullptr);
    ASSERT_EQ(RecordingHook::Destroyed, 0);
    const HWND w = Make(HookedClass, WS_POPUP);
    ASSERT_EQ(w, next);
    EXPECT_EQ(RecordingHook::Destroyed, 1);
    ASSERT_NE(HookOf(w), nullptr);
    EXPECT_EQ(HookOf(w)->Handle(), w);
}

TEST_F(StyleHookTest, DestroyedWindowsHooksArePurgedAtTheNextDirectHook) {
    const HWND a = Make(HookedClass, WS_POPUP);
    DestroyWindow(a);
    ASSERT_NE(HookOf(a), nullptr) << "marked, not freed, at its own destruction";
    EXPECT_TRUE(HookOf(a)->MustRemove());
    // Hooking any window directly sweeps out the marked hooks. The new window must have another
    // handle than a, or HookOf(a) would find the new hook.
    Make(HookedClass, WS_POPUP);
    EXPECT_EQ(HookOf(a), nullptr);
    EXPECT_EQ(RecordingHook::Destroyed, 1);
}

TEST_F(StyleHookTest, WindowThatClosesItselfAndOpensAnotherKeepsItsHookUntilTheMessageReturns) {
    // As a modeless dialog whose button closes it and opens the next one: the new window's hook
    // purges the closed window's hook while that hook is still inside its message.
    const HWND first = Make(HookedClass, WS_POPUP);
    ASSERT_NE(HookOf(first), nullptr);
    constexpr UINT CloseAndOpen = WM_USER + 20;
    HWND second = nullptr;
    // Starts at -1 so that a handler that never ran cannot pass for one that saw no hook freed.
    int freedMeanwhile = -1;
    // Stands in for the window's own procedure, which runs inside the hook's handling of the
    // message. Messages of the second window come here too and take the default path.
    OwnLog().Answer = [&](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (Wnd != first || Msg != CloseAndOpen) return DefWindowProcW(Wnd, Msg, WParam, LParam);
        DestroyWindow(first);
        second = Make(HookedClass, WS_POPUP);
        // Read while the first window's hook is still on the call stack; freeing it here would
        // leave the returning call in a dead object.
        freedMeanwhile = RecordingHook::Destroyed;
        // A value the default procedure would not give, to show that the result still travels back
        // through the hook of a destroyed window.
        return 5;
    };
    EXPECT_EQ(SendMessageW(first, CloseAndOpen, 0, 0), 5);
    // The lambda refers to locals of this test, and destroying the second window sends further
    // messages, so it is taken away first.
    OwnLog().Answer = nullptr;
    EXPECT_EQ(freedMeanwhile, 0);
    EXPECT_EQ(RecordingHook::Destroyed, 1) << "freed once its message returned";
    EXPECT_EQ(HookOf(first), nullptr);
    ASSERT_NE(HookOf(second), nullptr);
    DestroyWindow(second);
}

TEST_F(StyleHookTest, HookThatFailsAtCreationLeavesTheWindowUnhookedAndCreated) {
    RecordingHook::Throw = true;
    const HWND w = Make(HookedClass, WS_POPUP);
    // Throw is static: it is reset before the first ASSERT, which may leave the test early and
    // would let later hooks fail too.
    RecordingHook::Throw = false;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(HookOf(w), nullptr);
    // A failed hook must leave no subclassing behind, so the window still has the procedure of its
    // class.
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&OwnProc));
    EXPECT_GT(OwnLog().Count(w, WM_CREATE), 0);
}

TEST_F(StyleHookTest, FinalizeGivesEveryWindowItsProcedureBack) {
    const HWND popup = Make(HookedClass, WS_POPUP);
    const HWND child = Make(HookedClass, WS_CHILD, popup);
    // The child is only deferred at creation; pumping lets the parent's message hook it, so that
    // Finalize meets hooks of both kinds.
    App.PumpUntilIdle();
    ASSERT_NE(HookOf(child), nullptr);
    EXPECT_NE(GetWindowLongPtrW(popup, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&OwnProc));
    styling::Finalize();
    EXPECT_FALSE(styling::Initialized());
    EXPECT_TRUE(TSysStyleManager::HookedWindows().empty());
    for (HWND w : {popup, child}) EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&OwnProc));
    // Ended, the manager hooks nothing more.
    TSysStyleManager::RegisterSysStyleHook(QString::fromUtf16(HookedClass), &CreateHook<RecordingHook>);
    // The class was registered again just before, so a missing registration cannot be the reason
    // that no hook is made.
    EXPECT_EQ(HookOf(Make(HookedClass, WS_POPUP)), nullptr);
    // Balances the Finalize above, because starts and ends are counted and the harness ends the
    // styling once itself.
    styling::Initialize();
}

// The procedure LaterSubclass replaced, here the hook's thunk. It is kept outside the test because
// a window procedure can capture nothing.
LONG_PTR LaterOrg;
LRESULT CALLBACK LaterSubclass(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_USER + 7) return 77;
    return CallWindowProcW(reinterpret_cast<WNDPROC>(LaterOrg), Wnd, Msg, WParam, LParam);
}

TEST_F(StyleHookTest, UnhookingUnderALaterSubclassKeepsThatSubclassAndPassesMessagesOn) {
    const HWND w = Make(HookedClass, WS_POPUP);
    ASSERT_NE(HookOf(w), nullptr);
    LaterOrg = SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LaterSubclass));
    // The window's current procedure is now LaterSubclass, not the hook's. Writing the original
    // back would cut that subclass out, so the hook has to go without touching it.
    styling::Finalize();
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&LaterSubclass));
    EXPECT_EQ(SendMessageW(w, WM_USER + 7, 0, 0), 77);
    // Travels from LaterSubclass through LaterOrg, the old thunk, to the window's own procedure.
    // The thunk must therefore stay callable after its hook is gone.
    SendMessageW(w, WM_USER + 8, 0, 0);
    EXPECT_EQ(OwnLog().Count(w, WM_USER + 8), 1) << "through the old thunk to the window's own procedure";
    EXPECT_EQ(SendMessageW(w, CM_IS_HOOKED, 0, 0), 0) << "no hook answers any more";
    DestroyWindow(w);
    EXPECT_EQ(OwnLog().Count(w, WM_NCDESTROY), 1);
    styling::Initialize();
}

TEST(StylingStart, TooltipsAreStyledByTheHookAndNotByTheClassLibrary) {
    testing_support::HeadlessApp app;
    EXPECT_TRUE(styling::Initialized());
    EXPECT_FALSE(TStyleManager::SystemHooks().Contains(shToolTips));
    EXPECT_TRUE(TSysStyleManager::IsRegistered(QStringLiteral("TOOLTIPS_CLASS32")));
}

// The harness has started the styling once, so the count runs 1, 2, 1, 0; only the step to 0
// unregisters the tooltip class. The closing Initialize brings it back to 1 for the harness to
// end.
TEST(StylingStart, CallsNestAndTheLastEndUnregisters) {
    testing_support::HeadlessApp app;
    styling::Initialize();
    styling::Finalize();
    EXPECT_TRUE(TSysStyleManager::IsRegistered(QStringLiteral("tooltips_class32"))) << "still started once";
    styling::Finalize();
    EXPECT_FALSE(TSysStyleManager::IsRegistered(QStringLiteral("tooltips_class32")));
    styling::Initialize();
}

TEST(SysStyleManager, RegistrationKeysIgnoreCaseAndTheLastWins) {
    TSysStyleManager::RegisterSysStyleHook(QStringLiteral("Button"), &CreateHook<RecordingHook>);
    TSysStyleManager::RegisterSysStyleHook(QStringLiteral("BUTTON"), &CreateHook<TSysStyleHook>);
    auto& classes = TSysStyleManager::HookClasses();
    ASSERT_EQ(classes.count(QStringLiteral("button")), 1u);
    EXPECT_EQ(classes.at(QStringLiteral("button")), &CreateHook<TSysStyleHook>);
    // A third spelling removes the single entry, which also clears the static table for other
    // tests, as no fixture does it here.
    TSysStyleManager::UnRegisterSysStyleHook(QStringLiteral("bUtToN"));
    EXPECT_FALSE(TSysStyleManager::IsRegistered(QStringLiteral("Button")));
    TSysStyleManager::UnRegisterSysStyleHook(QStringLiteral("never"));  // nothing to do, no fault
}

TEST_F(StyleHookTest, FindWindowByClassSearchesEverySubtreeTheFirstChildsToo) {
    const HWND root = Make(PlainClass, WS_POPUP);
    const HWND first = Make(PlainClass, WS_CHILD, root);
    const HWND second = Make(PlainClass, WS_CHILD, root);
    WNDCLASSW cls{};
    cls.lpfnWndProc = &DefWindowProcW;
    cls.lpszClassName = u"DirectUIHWND";
    RegisterClassW(&cls);
    // Placed two levels down, under the first child, so a search that looks only at direct
    // children or skips the first one's subtree misses it.
    const HWND shell = Make(u"DirectUIHWND", WS_CHILD, first);
    EXPECT_EQ(FindWindowByClass(root, QStringLiteral("DirectUIHWND")), shell);
    EXPECT_EQ(FindWindowByClass(root, QStringLiteral("directuihwnd")), nullptr) << "exact case";
    EXPECT_EQ(FindWindowByClass(second, QStringLiteral("DirectUIHWND")), nullptr);
    // So the default filter leaves a window under that root alone.
    const HWND w = Make(HookedClass, WS_CHILD, second);
    EXPECT_EQ(HookOf(w), nullptr);
    EXPECT_FALSE(Deferred(w));
}

} // namespace
