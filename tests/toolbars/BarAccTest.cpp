// tests/toolbars/BarAccTest.cpp: what an assistive tool reads from a menu bar, its popups and a
// toolbar through their accessibility objects: children by number, names, keyboard shortcuts,
// default actions, states, hosted controls, objects that outlive their bar, and a missing library.
#include "tests/toolbars/ToolbarFixture.h"
#include "toolbars/BarAcc.h"

#include "vcl/StdCtrls.h"

#include <functional>
#include <thread>

using namespace bars_test;

namespace {

// Drives menu bars, popups and a toolbar with simulated keys and direct calls, and checks what
// their IAccessible objects answer. ObjectOf, ChildOf and ItemObject each return a Ref that owns
// one reference, and small readers such as Name and State turn a getter's answer into a string or
// number to compare. An open menu can only be questioned from inside its loop, so those tests
// queue steps with Then, press Alt and let Pump run them. Object counts and the library lookup are
// shared by the whole process: tests compare counts with earlier values and put the lookup back.
VARIANT Child(LONG n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}
const VARIANT Self = Child(CHILDID_SELF);

// A counted reference to an object, released with the test.
struct Ref {
    IAccessible* p = nullptr;
    Ref() = default;
    explicit Ref(IDispatch* d) {
        if (d) {
            // Takes over the caller's reference: QueryInterface adds one for p, then the one that
            // came with d is released. The caller must not release d again. A null d leaves the
            // Ref empty.
            d->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&p));
            d->Release();
        }
    }
    // A copy would release the same reference twice, so only moving is allowed. The move empties
    // its source, whose destructor then does nothing.
    Ref(const Ref&) = delete;
    Ref(Ref&& o) noexcept : p(o.p) { o.p = nullptr; }
    ~Ref() {
        if (p) p->Release();
    }
    // There is no null check here, so a test that may have got an empty Ref looks at p first.
    IAccessible* operator->() const { return p; }
};

Ref ObjectOf(HWND wnd, LONG id = OBJID_CLIENT) {
    void* object = nullptr;
    // The result code is not kept: if the call gives no object, the pointer stays null and the Ref
    // comes out empty.
    AccessibleObjectFromWindow(wnd, DWORD(id), IID_IDispatch, &object);
    return Ref(static_cast<IDispatch*>(object));
}

Ref ChildOf(const Ref& parent, LONG n) {
    IDispatch* d = nullptr;
    parent->get_accChild(Child(n), &d);
    return Ref(d);
}

// The text a BSTR getter gives, "<none>" for nothing, or the failure code.
template <class Getter> std::string Read(Getter&& get) {
    BSTR s = nullptr;
    const HRESULT hr = get(&s);
    // The code is written in decimal, so E_FAIL reads as "hr 2147500037". Failure is tested before
    // the string, which keeps it apart from a success that gives nothing.
    if (FAILED(hr)) return "hr " + std::to_string(unsigned(hr));
    if (!s) return "<none>";
    std::string out = QString::fromUtf16(s, int(SysStringLen(s))).toStdString();
    // The string belongs to the caller, so it is freed once its text has been copied out.
    SysFreeString(s);
    return out;
}
std::string Name(const Ref& o) { return Read([&](BSTR* s) { return o->get_accName(Self, s); }); }
std::string Shortcut(const Ref& o) { return Read([&](BSTR* s) { return o->get_accKeyboardShortcut(Self, s); }); }
std::string Action(const Ref& o) { return Read([&](BSTR* s) { return o->get_accDefaultAction(Self, s); }); }
// Role and State share this body through a pointer to the getter. The variant starts empty, so a
// getter that fails without filling it gives -1, as does an answer that is not a number.
LONG IntOf(HRESULT (IAccessible::*get)(VARIANT, VARIANT*), const Ref& o) {
    VARIANT v;
    VariantInit(&v);
    ((*o.p).*get)(Self, &v);
    return v.vt == VT_I4 ? v.lVal : -1;
}
LONG Role(const Ref& o) { return IntOf(&IAccessible::get_accRole, o); }
LONG State(const Ref& o) { return IntOf(&IAccessible::get_accState, o); }

Ref ItemObject(TBarView* view, TBarCustomItem* item) {
    TBarBaseAccObject* o = view->Find(item)->GetAccObject();
    // GetAccObject hands out its pointer without a reference for the caller. Ref releases one, so
    // it has to be added here, or the object would lose a reference that someone else holds. The
    // item must have a viewer in this view, as the result of Find is used unchecked.
    o->AddRef();
    return Ref(o);
}

// The key's name comes from the function the tests also use for the bar's own shortcut, so the
// expected text follows whatever name it gives.
std::string AltPlus(const char* key) { return GetAltKeyName().toStdString() + "+" + key; }

TEST(Accessibility, TheViewGivesItselfAsChildZeroAndItsItemsByNumber) {
    MenuBarFixture f;
    Ref bar = ObjectOf(f.bar->Handle());
    ASSERT_NE(bar.p, nullptr);
    EXPECT_EQ(Role(bar), ROLE_SYSTEM_MENUBAR);
    EXPECT_EQ(Shortcut(bar), GetAltKeyName().toStdString());
    LONG count = 0;
    EXPECT_EQ(bar->get_accChildCount(&count), S_OK);
    ASSERT_EQ(count, 4);  // the children below are looked up by number
    Ref self = ChildOf(bar, 0);
    // The pointers themselves are compared: child 0 has to be the same object, not a second one
    // that answers alike.
    EXPECT_EQ(self.p, bar.p);
    EXPECT_EQ(Name(ChildOf(bar, 4)), "Themes");
    IDispatch* none = nullptr;
    // Numbers run from 1 to the count, so 5 is the first one past the end of four.
    EXPECT_EQ(bar->get_accChild(Child(5), &none), E_INVALIDARG);
    VARIANT empty;
    VariantInit(&empty);
    // A variant with no type is refused, not read as number 0, which would give the bar itself.
    EXPECT_EQ(bar->get_accChild(empty, &none), E_INVALIDARG);
    BSTR s = nullptr;
    EXPECT_EQ(bar->get_accName(Child(1), &s), E_INVALIDARG);  // children are objects, not numbers
    // Its parent is the window's standard object.
    IDispatch* parent = nullptr;
    EXPECT_EQ(bar->get_accParent(&parent), S_OK);
    EXPECT_EQ(Role(Ref(parent)), ROLE_SYSTEM_WINDOW);
}

TEST(Accessibility, NamesShortcutsActionsAndStatesInsideTheMenuLoop) {
    MenuBarFixture f;
    TPlainItem* open = f.Add(u"&Open", f.file);
    open->SetShortCut(vcl::ShortCut('O', vcl::TShiftState{vcl::ssCtrl}));
    f.exitItem->SetEnabled(false);
    f.convert->SetChecked(true);
    // Answers are stored as plain values inside the loop and checked after it, when the popup has
    // already been closed.
    std::map<std::string, std::string> seen;
    std::map<std::string, LONG> states;
    // The first step opens File's popup; the second then finds it open and asks the questions.
    f.Then([] { Key('F', u"f"); });
    f.Then([&] {
        TBarView* bar = f.bar->View();
        TBarView* popup = bar->OpenViewerView();
        ASSERT_NE(popup, nullptr);
        Ref file = ItemObject(bar, f.file), edit = ItemObject(bar, f.edit);
        Ref convert = ItemObject(popup, f.convert), openObj = ItemObject(popup, open), exitObj = ItemObject(popup, f.exitItem);
        seen["file name"] = Name(file);
        seen["file key"] = Shortcut(file);
        seen["file action"] = Action(file);
        seen["edit action"] = Action(edit);
        seen["open name"] = Name(openObj);
        seen["open key"] = Shortcut(openObj);
        seen["open action"] = Action(openObj);
        seen["exit action"] = Action(exitObj);
        seen["popup name"] = Name(Ref([&] {
            TBarBaseAccObject* o = popup->GetAccObject();
            // The same added reference as in ItemObject, here for the popup's view instead of an
            // item.
            o->AddRef();
            return static_cast<IDispatch*>(o);
        }()));
        states["file"] = State(file);
        states["edit"] = State(edit);
        states["convert"] = State(convert);
        states["exit"] = State(exitObj);
        // Starts at a value that no count can have, so a call that writes nothing shows up in the
        // check.
        LONG children = -1;
        file->get_accChildCount(&children);
        states["file children"] = children;
        // Two levels are active, the popup and the bar, so two Escapes are sent to end the loop
        // and let Pump return.
        Key(VK_ESCAPE);
        Key(VK_ESCAPE);
    });
    Key(VK_MENU);
    f.h.Pump();
    EXPECT_EQ(seen["file name"], "File");
    EXPECT_EQ(seen["file key"], AltPlus("f"));
    EXPECT_EQ(seen["file action"], "Close");  // its popup is open
    EXPECT_EQ(seen["edit action"], "Open");
    // The Ctrl+O shortcut is part of the name, after a tab. The keyboard shortcut below is the
    // access letter marked in "&Open", without the Alt prefix that an item on the bar has.
    EXPECT_EQ(seen["open name"], "Open\tCtrl+O");
    EXPECT_EQ(seen["open key"], "o");
    EXPECT_EQ(seen["open action"], "Execute");
    EXPECT_EQ(seen["exit action"], "<none>");  // disabled
    EXPECT_EQ(seen["popup name"], "File");
    // File stays the bar's selection while its popup is open.
    EXPECT_EQ(states["file"], STATE_SYSTEM_HOTTRACKED | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HASPOPUP |
                                  STATE_SYSTEM_FOCUSABLE);
    EXPECT_EQ(states["edit"], STATE_SYSTEM_HASPOPUP | STATE_SYSTEM_FOCUSABLE);
    // No arrow key was sent: opening the popup from the keyboard is enough to make Convert its
    // selected item.
    EXPECT_EQ(states["convert"], STATE_SYSTEM_HOTTRACKED | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_FOCUSABLE |
                                     STATE_SYSTEM_CHECKED);
    // A disabled item stays focusable and is marked unavailable as well.
    EXPECT_EQ(states["exit"], STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_UNAVAILABLE);
    // The popup holds at least Open, Convert and Exit, yet File reports a single child, so the
    // popup's items are not counted as File's own.
    EXPECT_EQ(states["file children"], 1);
}

TEST(Accessibility, DefaultActionOnAnOpenMenuBarItemClosesItAndEndsTheLoop) {
    MenuBarFixture f;
    // Starts as a failure, so the test can't pass if the queued step never runs.
    HRESULT hr = E_FAIL;
    f.Then([] { Key('F', u"f"); });
    // No Escape follows: the action itself has to end the loop, or Pump would not come back.
    f.Then([&] { hr = ItemObject(f.bar->View(), f.file)->accDoDefaultAction(Self); });
    Key(VK_MENU);
    f.h.Pump();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(PopupOf(f.file), nullptr);
    EXPECT_FALSE(f.bar->View()->State.Contains(vsModal));
    // Closing the popup must not count as a click on File.
    EXPECT_TRUE(f.clicks.empty());
}

// A toolbar with a visible button, an invisible one and an edit box placed on it as a child
// window. The form is passed as owner to both the bar and the edit box, so the fixture keeps plain
// pointers and frees nothing itself. The final Pump lets pending messages run before a test asks
// for positions or children.
struct ToolbarAccFixture : MenuFixture {
    TBarCustomToolbar* bar;
    TPlainItem *save, *hidden;
    vcl::TEdit* edit;
    ToolbarAccFixture() {
        bar = new TBarCustomToolbar(form);
        save = Add(u"&Save", bar->Items());
        save->SetShortCut(vcl::ShortCut('S', vcl::TShiftState{vcl::ssCtrl}));
        hidden = Add(u"Hidden", bar->Items());
        hidden->SetVisible(false);
        bar->SetParent(form);
        bar->SetBounds(10, 10, 300, 26);
        edit = new vcl::TEdit(form);
        edit->SetText(QStringLiteral("typed"));
        edit->SetParent(bar);
        h.Pump();
    }
};

TEST(Accessibility, AToolbarButtonIsPressedAndAHostedControlAnswersThroughItsWindow) {
    ToolbarAccFixture f;
    Ref bar = ObjectOf(f.bar->Handle());
    EXPECT_EQ(Role(bar), ROLE_SYSTEM_TOOLBAR);
    EXPECT_EQ(Shortcut(bar), "<none>");
    LONG count = 0;
    bar->get_accChildCount(&count);
    EXPECT_EQ(count, 2);  // Save and the control; the invisible item is not a child
    Ref save = ChildOf(bar, 1);
    EXPECT_EQ(Name(save), "Save");  // no shortcut part on a toolbar
    EXPECT_EQ(Role(save), ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(Action(save), "Press");
    // The invisible item has no child number, but its viewer still gives an object, which reports
    // nothing except that it is invisible.
    EXPECT_EQ(State(ItemObject(f.bar->View(), f.hidden)), STATE_SYSTEM_INVISIBLE);
    // The control: its window's standard object, by number and by hit testing.
    Ref control = ChildOf(bar, 2);
    EXPECT_EQ(Role(control), ROLE_SYSTEM_WINDOW);
    EXPECT_EQ(Name(control), "typed");
    RECT r;
    GetWindowRect(f.edit->Handle(), &r);
    VARIANT hit;
    // Hit testing works in screen coordinates, which is what GetWindowRect returns, so the middle
    // of the edit box needs no conversion.
    EXPECT_EQ(bar->accHitTest((r.left + r.right) / 2, (r.top + r.bottom) / 2, &hit), S_OK);
    ASSERT_EQ(hit.vt, VT_DISPATCH);
    EXPECT_EQ(Name(Ref(hit.pdispVal)), "typed");
    // A point on Save gives Save's object; one outside the bar nothing.
    LONG x, y, w, h;
    ASSERT_EQ(save->accLocation(&x, &y, &w, &h, Self), S_OK);
    EXPECT_EQ(bar->accHitTest(x + w / 2, y + h / 2, &hit), S_OK);
    ASSERT_EQ(hit.vt, VT_DISPATCH);
    // The test still holds Save's object, so a hit on the button must return that very object. The
    // Ref releases the reference that came in the variant.
    EXPECT_EQ(Ref(hit.pdispVal).p, save.p);
    // S_FALSE is a success code, so a caller that only tests for failure would take this miss for
    // a hit.
    EXPECT_EQ(bar->accHitTest(r.right + 400, r.bottom + 400, &hit), S_FALSE);
    // Its default action runs the button once, through the toolbar's own loop.
    EXPECT_EQ(save->accDoDefaultAction(Self), S_OK);
    f.h.Pump();
    // Comparing the whole list also catches a second click. The caption is recorded with its
    // ampersand.
    EXPECT_EQ(f.clicks, std::vector<std::string>{"&Save"});
}

TEST(Accessibility, AKeptObjectFailsOnceItsToolbarIsFreedAndMayBeReleasedOnAnotherThread) {
    ToolbarAccFixture f;
    // The counts cover the whole process, so later checks are made against these starting values
    // instead of zero.
    const int views = ViewAccObjectCount(), viewers = ItemViewerAccObjectCount();
    std::vector<Ref> kept;
    {
        Ref bar = ObjectOf(f.bar->Handle());
        kept.push_back(ChildOf(bar, 1));
        // Child 0 is the bar's own object, so this reference keeps it alive after the Ref named
        // bar goes at the end of the block. Two kept references therefore mean one view object and
        // one item object.
        kept.push_back(ChildOf(bar, 0));
    }
    EXPECT_EQ(ViewAccObjectCount(), views + 1);
    EXPECT_EQ(ItemViewerAccObjectCount(), viewers + 1);
    // Both objects outlive the toolbar here. From now on they must answer E_FAIL and not reach for
    // the view or item they stood for.
    delete f.bar;
    EXPECT_EQ(Name(kept[0]), "hr " + std::to_string(unsigned(E_FAIL)));
    EXPECT_EQ(Name(kept[1]), "hr " + std::to_string(unsigned(E_FAIL)));
    LONG count = 0;
    EXPECT_EQ(kept[1]->get_accChildCount(&count), E_FAIL);
    // The last references go on another thread while this one makes and drops objects of its own.
    MenuBarFixture other;
    // Only the new thread touches the list until the join, so the list needs no lock. What is
    // shared is the bookkeeping behind the objects, which both threads change at once.
    std::thread releaser([&] { kept.clear(); });
    for (int i = 0; i < 50; ++i) Ref o = ItemObject(other.bar->View(), other.file);
    releaser.join();
    // Read after the join, when the kept references and the fifty short-lived ones are all gone,
    // so both counts must be back where they began.
    EXPECT_EQ(ViewAccObjectCount(), views);
    EXPECT_EQ(ItemViewerAccObjectCount(), viewers);
}

TEST(Accessibility, WithoutTheLibraryThereAreNoObjectsAndWindowsAnswerAsDefault) {
    MenuBarFixture f;
    const HMODULE oleacc = TwFindModule(u"oleacc.dll");
    ASSERT_NE(oleacc, nullptr);
    // Hiding the export is not enough once it has been looked up, so ForgetOleAcc follows to make
    // the next use look again. The assertion comes before this, so a test that stops there leaves
    // nothing hidden.
    TwHideExport(oleacc, "LresultFromObject", TRUE);
    ForgetOleAcc();
    EXPECT_EQ(f.bar->View()->GetAccObject(), nullptr);
    EXPECT_EQ(f.bar->View()->Find(f.file)->GetAccObject(), nullptr);
    // Zero is the reply to WM_GETOBJECT that means the window offers no object.
    EXPECT_EQ(SendMessageW(f.bar->Handle(), WM_GETOBJECT, 0, OBJID_CLIENT), 0);
    // Menus work as before.
    f.Then([&] { Key(VK_ESCAPE); });
    Key(VK_MENU);
    f.h.Pump();
    // Undone in the same order, export first and then the remembered lookup; otherwise later tests
    // in this process would get no objects either.
    TwHideExport(oleacc, "LresultFromObject", FALSE);
    ForgetOleAcc();
    EXPECT_NE(f.bar->View()->GetAccObject(), nullptr);
}

// A caller that passes no place for an answer gets E_POINTER from every method, and nothing is written.
TEST(Accessibility, EveryMethodRefusesAMissingOutParameter) {
    MenuBarFixture f;
    Ref bar = ObjectOf(f.bar->Handle());
    Ref item = ChildOf(bar, 1);
    // The window object is the platform's standard one, so the same rule is checked on it as on
    // the toolbars' own objects.
    Ref window = ObjectOf(f.bar->Handle(), OBJID_WINDOW);
    ASSERT_NE(bar.p, nullptr);
    ASSERT_NE(item.p, nullptr);
    ASSERT_NE(window.p, nullptr);
    BSTR s = nullptr;
    LONG n = 0;
    using Call = std::function<HRESULT(IAccessible*)>;
    // A method with several results has one entry for each that can be missing, and the others get
    // real places. A method that wrote some results before noticing the missing one would be
    // caught: "accLocation height" passes n three times, and n must still be 7 afterwards.
    const std::pair<const char*, Call> calls[] = {
        {"get_accParent", [](IAccessible* o) { return o->get_accParent(nullptr); }},
        {"get_accChildCount", [](IAccessible* o) { return o->get_accChildCount(nullptr); }},
        {"get_accChild", [](IAccessible* o) { return o->get_accChild(Self, nullptr); }},
        {"get_accName", [](IAccessible* o) { return o->get_accName(Self, nullptr); }},
        {"get_accValue", [](IAccessible* o) { return o->get_accValue(Self, nullptr); }},
        {"get_accDescription", [](IAccessible* o) { return o->get_accDescription(Self, nullptr); }},
        {"get_accRole", [](IAccessible* o) { return o->get_accRole(Self, nullptr); }},
        {"get_accState", [](IAccessible* o) { return o->get_accState(Self, nullptr); }},
        {"get_accHelp", [](IAccessible* o) { return o->get_accHelp(Self, nullptr); }},
        {"get_accHelpTopic file", [&](IAccessible* o) { return o->get_accHelpTopic(nullptr, Self, &n); }},
        {"get_accHelpTopic topic", [&](IAccessible* o) { return o->get_accHelpTopic(&s, Self, nullptr); }},
        {"get_accKeyboardShortcut", [](IAccessible* o) { return o->get_accKeyboardShortcut(Self, nullptr); }},
        {"get_accFocus", [](IAccessible* o) { return o->get_accFocus(nullptr); }},
        {"get_accSelection", [](IAccessible* o) { return o->get_accSelection(nullptr); }},
        {"get_accDefaultAction", [](IAccessible* o) { return o->get_accDefaultAction(Self, nullptr); }},
        {"accLocation x", [&](IAccessible* o) { return o->accLocation(nullptr, &n, &n, &n, Self); }},
        {"accLocation y", [&](IAccessible* o) { return o->accLocation(&n, nullptr, &n, &n, Self); }},
        {"accLocation width", [&](IAccessible* o) { return o->accLocation(&n, &n, nullptr, &n, Self); }},
        {"accLocation height", [&](IAccessible* o) { return o->accLocation(&n, &n, &n, nullptr, Self); }},
        {"accNavigate", [](IAccessible* o) { return o->accNavigate(NAVDIR_FIRSTCHILD, Self, nullptr); }},
        {"accHitTest", [](IAccessible* o) { return o->accHitTest(0, 0, nullptr); }},
        {"QueryInterface", [](IAccessible* o) { return o->QueryInterface(IID_IAccessible, nullptr); }},
    };
    const std::pair<const char*, IAccessible*> objects[] = {{"bar", bar.p}, {"item", item.p}, {"window", window.p}};
    for (const auto& [object, o] : objects)
        for (const auto& [method, call] : calls) {
            // Set again before each call, so one method that writes to n does not make the
            // following ones fail too.
            n = 7;
            EXPECT_EQ(call(o), E_POINTER) << object << "->" << method;
            EXPECT_EQ(s, nullptr) << object << "->" << method;
            EXPECT_EQ(n, 7) << object << "->" << method;
        }
    // An object whose bar is gone refuses the same way.
    delete f.bar;
    // The item's object is still held, so calling it is valid. The missing place is checked before
    // the lost bar: the answer is E_POINTER, not the E_FAIL that a complete call on such an object
    // gets.
    for (const auto& [method, call] : calls) EXPECT_EQ(call(item.p), E_POINTER) << "freed item->" << method;
}

} // namespace
