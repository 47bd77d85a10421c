// toolbars/BarAcc.cpp: the accessibility objects of views and item viewers, the list of live
// objects, and loading the accessibility library.
#include "toolbars/BarAcc.h"

#include <mutex>

namespace bars {

namespace {

// Guards AccObjectList and the FPrevious and FNext links of the objects on it. Objects join in
// their constructor and leave in their destructor, and both steps take this lock.
std::mutex AccObjectListLock;
TBarCustomAccObject* AccObjectList = nullptr;  // the newest; FPrevious leads to older ones
// Live objects of each kind, counted up in the constructors and down in the destructors. An object
// that a client still holds after its view or viewer has gone is still counted.
std::atomic<int> ViewObjects{0};
std::atomic<int> ViewerObjects{0};

using TLresultFromObject = LRESULT (*)(REFIID, WPARAM, IUnknown*);
using TAccessibleObjectFromWindow = HRESULT (*)(HWND, DWORD, REFIID, void**);
using TNotifyWinEvent = void (*)(DWORD, HWND, LONG, LONG);

// Entry points looked up at run time. The two accessibility functions share the Inited flag and
// are reset by ForgetOleAcc; NotifyWinEvent has its own flag, so its lookup does not depend on
// whether the accessibility library loaded.
struct TOleAcc {
    bool Inited = false;
    bool Available = false;
    TLresultFromObject LresultFromObjectFunc = nullptr;
    TAccessibleObjectFromWindow AccessibleObjectFromWindowFunc = nullptr;
    bool NotifyLookedUp = false;
    TNotifyWinEvent NotifyWinEventFunc = nullptr;
} OleAcc;

// COM for the accessibility runtime, started with the program and ended with it.
struct TComLifetime {
    // True also when COM was already initialized on this thread: CoInitialize then answers
    // S_FALSE, which counts as success and needs its own CoUninitialize. After a failure there is
    // nothing to balance.
    bool Initialized = false;
    TComLifetime() { Initialized = SUCCEEDED(CoInitialize(nullptr)); }
    ~TComLifetime() {
        // The objects are disconnected before COM is shut down. ComLifetime is defined after the
        // lock and the list head, so both still exist when this destructor runs.
        DisconnectAccObjects();
        if (Initialized) CoUninitialize();
    }
} ComLifetime;

// The objects take only CHILDID_SELF as a child id in their property calls, because each item has
// an object of its own. A VARIANT of another type is refused even if its value is zero.
bool IsSelf(const VARIANT& V) { return V.vt == VT_I4 && V.lVal == CHILDID_SELF; }

// Every method answers with an HRESULT; a failure inside it is E_UNEXPECTED, never an exception.
template <class F> HRESULT Guarded(F&& Body) {
    // Callers reach these methods through COM, which has no way to carry a C++ exception, so none
    // may leave the body. Outputs the body had already written keep their values.
    try {
        return Body();
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// The length is passed explicitly, so a null character inside S does not cut the text short. The
// caller of the interface method owns the BSTR and frees it.
BSTR ToBSTR(const String& S) {
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(S.utf16()), UINT(S.size()));
}

// The answer for a property that does not exist: a null string with S_FALSE, which is still a
// success code. Text, by contrast, answers S_OK even for an empty string.
HRESULT Nothing(BSTR* Out) {
    *Out = nullptr;
    return S_FALSE;
}

HRESULT Text(BSTR* Out, const String& S) {
    *Out = ToBSTR(S);
    return S_OK;
}

void SetInt(VARIANT* V, LONG Value) {
    V->vt = VT_I4;
    V->lVal = Value;
}

// Hands out an object with a reference for the caller.
HRESULT SetObject(VARIANT* V, IDispatch* Object) {
    // V is left as it is, so a caller must run VariantInit on it first for the S_FALSE answer to
    // come with an empty VARIANT.
    if (!Object) return S_FALSE;
    Object->AddRef();
    V->vt = VT_DISPATCH;
    V->pdispVal = Object;
    return S_OK;
}

// The counterpart of SetObject for plain interface pointers. It always writes Out, so a missing
// object gives a null pointer with S_FALSE. Pass it only borrowed pointers: one that already
// carries a reference for the caller would be counted twice.
HRESULT GiveObject(IDispatch** Out, IDispatch* Object) {
    *Out = Object;
    if (!Object) return S_FALSE;
    Object->AddRef();
    return S_OK;
}

// Asks HandleAllocated first, so that an accessibility query does not go on to Handle for a
// control that has no window yet. Callers must expect null.
HWND WindowOf(TBarView* View) {
    vcl::TWinControl* w = View->Window();
    return w && w->HandleAllocated() ? w->Handle() : nullptr;
}

String WindowText(HWND Wnd) {
    if (!Wnd) return String();
    const int length = GetWindowTextLengthW(Wnd);
    // One extra character holds the terminator that GetWindowTextW writes; the resize below drops
    // it again.
    std::u16string text(size_t(length) + 1, u'\0');
    GetWindowTextW(Wnd, reinterpret_cast<LPWSTR>(text.data()), length + 1);
    text.resize(size_t(length));
    return String::fromStdU16String(text);
}

// Moves a client rectangle to screen coordinates; only the corner needs converting, since the size
// stays the same. With the client area's origin at (40, 40), the rectangle (10, 5, 60, 25) gives X
// 50, Y 45, W 50 and H 20. Without a window the corner stays in client coordinates.
HRESULT ScreenRect(HWND Wnd, const TRect& ClientRect, LONG* X, LONG* Y, LONG* W, LONG* H) {
    POINT p{ClientRect.Left, ClientRect.Top};
    if (Wnd) ::ClientToScreen(Wnd, &p);
    *X = p.x;
    *Y = p.y;
    *W = ClientRect.Width();
    *H = ClientRect.Height();
    return S_OK;
}

// The one source of child numbering for a view: the child count, the child ids and the first and
// last child all come from this list, in the view's order. It is built anew for each call, so an
// id can mean another item once an item's accessibility changes.
std::vector<TBarItemViewer*> AccessibleViewers(TBarView* View) {
    std::vector<TBarItemViewer*> list;
    for (int i = 0; i < View->ViewerCount(); ++i)
        if (View->GetViewer(i)->IsAccessible()) list.push_back(View->GetViewer(i));
    return list;
}

} // namespace

// ---- the library ----

bool InitOleAcc() {
    if (OleAcc.Inited) return OleAcc.Available;
    // Set before the attempt, so a failed load is remembered too and not repeated on each call.
    // Only ForgetOleAcc allows another try.
    OleAcc.Inited = true;
    // The error mode belongs to the whole process, so the old one is put back right after the
    // load.
    const UINT saved = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    const HMODULE lib = LoadLibraryW(u"oleacc.dll");
    SetErrorMode(saved);
    if (lib) {
        OleAcc.LresultFromObjectFunc =
            reinterpret_cast<TLresultFromObject>(reinterpret_cast<void*>(GetProcAddress(lib, "LresultFromObject")));
        OleAcc.AccessibleObjectFromWindowFunc =
            reinterpret_cast<TAccessibleObjectFromWindow>(
            reinterpret_cast<void*>(GetProcAddress(lib, "AccessibleObjectFromWindow")));
    }
    // Both functions must be found; a library that exports just one of them counts as unavailable.
    OleAcc.Available = OleAcc.LresultFromObjectFunc && OleAcc.AccessibleObjectFromWindowFunc;
    return OleAcc.Available;
}

// Makes the next InitOleAcc look everything up again. The library itself is not unloaded, and the
// NotifyWinEvent lookup is kept.
void ForgetOleAcc() {
    OleAcc.Inited = false;
    OleAcc.Available = false;
    OleAcc.LresultFromObjectFunc = nullptr;
    OleAcc.AccessibleObjectFromWindowFunc = nullptr;
}

// Looks the function up on the first call and remembers the outcome, even a failed one; without
// the function the event is dropped silently. GetModuleHandleW takes no reference on the library,
// so there is none to release.
void CallNotifyWinEvent(DWORD Event, HWND Wnd, LONG ObjectId, LONG ChildId) {
    if (!OleAcc.NotifyLookedUp) {
        OleAcc.NotifyLookedUp = true;
        if (const HMODULE user = GetModuleHandleW(u"user32.dll"))
            OleAcc.NotifyWinEventFunc = reinterpret_cast<TNotifyWinEvent>(
                reinterpret_cast<void*>(GetProcAddress(user, "NotifyWinEvent")));
    }
    if (OleAcc.NotifyWinEventFunc) OleAcc.NotifyWinEventFunc(Event, Wnd, ObjectId, ChildId);
}

// On success the caller owns the reference in Result and must release it or hand it on without
// another AddRef. On failure Result is null.
HRESULT WindowAccObject(HWND Wnd, IDispatch*& Result) {
    Result = nullptr;
    if (!InitOleAcc()) return E_FAIL;
    void* object = nullptr;
    // IID_IDispatch is the interface asked for, which is what makes the cast from void* below
    // valid.
    const HRESULT hr = OleAcc.AccessibleObjectFromWindowFunc(Wnd, DWORD(OBJID_WINDOW), IID_IDispatch, &object);
    if (SUCCEEDED(hr)) Result = static_cast<IDispatch*>(object);
    return hr;
}

void DisconnectAccObjects() {
    std::lock_guard<std::mutex> guard(AccObjectListLock);
    for (TBarCustomAccObject* o = AccObjectList; o; o = o->Previous()) CoDisconnectObject(o, 0);
}

int ViewAccObjectCount() { return ViewObjects; }
int ItemViewerAccObjectCount() { return ViewerObjects; }

String GetAltKeyName() {
    char16_t name[64] = {};
    // GetKeyNameTextW expects the scan code from bit 16 upwards, as in the lParam of a key
    // message: scan code 0x38 becomes 0x380000. If there is no scan code or no name, the plain
    // text "Alt" stands in.
    const UINT scan = MapVirtualKeyW(VK_MENU, 0);
    if (scan && GetKeyNameTextW(LONG(scan << 16), reinterpret_cast<LPWSTR>(name), 64) > 0)
        return String::fromUtf16(name);
    return QStringLiteral("Alt");
}

// ---- the base objects ----

HRESULT STDMETHODCALLTYPE TBarBaseAccObject::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    // IAccessible derives from IDispatch and that from IUnknown, so a single pointer serves all
    // three ids. For another id the output stays null and no reference is taken.
    if (!TwIsEqualGUID(&riid, &IID_IUnknown) && !TwIsEqualGUID(&riid, &IID_IDispatch) &&
        !TwIsEqualGUID(&riid, &IID_IAccessible))
        return E_NOINTERFACE;
    *ppvObject = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE TBarBaseAccObject::AddRef() { return ++FRefCount; }

ULONG STDMETHODCALLTYPE TBarBaseAccObject::Release() {
    // The new count is kept in a local because FRefCount is gone once the object has deleted
    // itself.
    const ULONG left = --FRefCount;
    if (left == 0) delete this;
    return left;
}

// Puts the object at the head of the list: FPrevious leads to the next older object, and that
// one's FNext leads back here.
TBarCustomAccObject::TBarCustomAccObject() {
    std::lock_guard<std::mutex> guard(AccObjectListLock);
    FPrevious = AccObjectList;
    if (AccObjectList) AccObjectList->FNext = this;
    AccObjectList = this;
}

TBarCustomAccObject::~TBarCustomAccObject() {
    std::lock_guard<std::mutex> guard(AccObjectListLock);
    // Unlinks from any place. With C newest, then B, then A, destroying B leaves the head at C and
    // joins A's FNext to C and C's FPrevious to A. Destroying C moves the head to B and clears B's
    // FNext.
    if (AccObjectList == this) AccObjectList = FPrevious;
    if (FPrevious) FPrevious->FNext = FNext;
    if (FNext) FNext->FPrevious = FPrevious;
}

// ---- the view's object ----

TBarViewAccObject::TBarViewAccObject(TBarView* AView) : FView(AView) { ++ViewObjects; }

TBarViewAccObject::~TBarViewAccObject() {
    // The view's pointer to its object is cleared here, so it does not dangle after the last
    // Release. FView is null if the view went first, and the comparison leaves a pointer to
    // another object alone.
    if (FView && FView->FAccObjectInstance == this) FView->FAccObjectInstance = nullptr;
    --ViewObjects;
}

// Clients may hold references longer than the view lives. From here on the object is an empty
// shell whose methods that need the view answer E_FAIL.
void TBarViewAccObject::ClientIsDestroying() { FView = nullptr; }

// Must come before any use of FView in a method that takes a child id: S_OK also means that the
// view still exists. A dead view is reported before a wrong id.
HRESULT TBarViewAccObject::IsValidSelfChild(const VARIANT& varChild) {
    if (!FView) return E_FAIL;
    return IsSelf(varChild) ? S_OK : E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::get_accParent(IDispatch** ppdispParent) {
    if (!ppdispParent) return E_POINTER;
    return Guarded([&] {
        *ppdispParent = nullptr;
        if (!FView) return E_FAIL;
        // The parent of an open submenu's view is the item that opened it, not a window. Together
        // with the item's get_accChild this lets a client walk the menu tree both ways.
        if (TBarView* parent = FView->ParentView(); parent && parent->OpenViewer())
            return GiveObject(ppdispParent, parent->OpenViewer()->GetAccObject());
        const HWND wnd = WindowOf(FView);
        if (!wnd) return S_FALSE;
        return WindowAccObject(wnd, *ppdispParent);
    });
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::get_accChildCount(LONG* pcountChildren) {
    if (!pcountChildren) return E_POINTER;
    return Guarded([&] {
        if (!FView) return E_FAIL;
        *pcountChildren = LONG(AccessibleViewers(FView).size());
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::get_accChild(VARIANT varChild, IDispatch** ppdispChild) {
    if (!ppdispChild) return E_POINTER;
    return Guarded([&] {
        *ppdispChild = nullptr;
        if (!FView) return E_FAIL;
        if (varChild.vt != VT_I4) return E_INVALIDARG;
        if (varChild.lVal == CHILDID_SELF) return GiveObject(ppdispChild, this);
        const std::vector<TBarItemViewer*> list = AccessibleViewers(FView);
        // Child ids start at 1. With three accessible items, id 1 is list[0], id 3 is list[2] and
        // id 4 is refused; 0 was answered above as the view itself. Testing for values below 1
        // first keeps a negative id out of the cast to size_t.
        if (varChild.lVal < 1 || size_t(varChild.lVal) > list.size()) return E_INVALIDARG;
        TBarItemViewer* viewer = list[size_t(varChild.lVal - 1)];
        // A hosted control answers through its own window.
        if (auto* item = dynamic_cast<TBarControlItem*>(viewer->Item()))
            if (auto* control = dynamic_cast<vcl::TWinControl*>(item->Control()); control && control->HandleAllocated())
                return WindowAccObject(control->Handle(), *ppdispChild);
        return GiveObject(ppdispChild, viewer->GetAccObject());
    });
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::get_accName(VARIANT varChild, BSTR* pszName) {
    if (!pszName) return E_POINTER;
    return Guarded([&] {
        *pszName = nullptr;
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        String name;
        // A submenu is named after the item that opened it. If there is no such item, or its
        // caption is empty, the text of the view's window is used, which may be empty as well.
        if (TBarView* parent = FView->ParentView(); parent && parent->OpenViewer())
            name = StripAccelChars(parent->OpenViewer()->CaptionText());
        if (name.isEmpty()) name = WindowText(WindowOf(FView));
        return Text(pszName, name);
    });
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::get_accValue(VARIANT varChild, BSTR* pszValue) {
    if (!pszValue) return E_POINTER;
    return Guarded([&] {
        // The output is set to null even on failure, since the description, help and default
        // action calls all pass through here and rely on it.
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return (*pszValue = nullptr, hr);
        return Nothing(pszValue);
    });
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::get_accDescription(VARIANT varChild, BSTR* pszDescription) {
    return get_accValue(varChild, pszDescription);
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::get_accHelp(VARIANT varChild, BSTR* pszHelp) {
    return get_accValue(varChild, pszHelp);
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) {
    return get_accValue(varChild, pszDefaultAction);
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, LONG* pidTopic) {
    // Both pointers are checked here because get_accValue sees only the string and the topic is
    // written before that call.
    if (!pszHelpFile || !pidTopic) return E_POINTER;
    *pidTopic = 0;
    return get_accValue(varChild, pszHelpFile);
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::get_accRole(VARIANT varChild, VARIANT* pvarRole) {
    if (!pvarRole) return E_POINTER;
    return Guarded([&] {
        VariantInit(pvarRole);
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        // The popup test comes first, so a popup view is reported as a popup menu even if its
        // style contains vsMenuBar.
        SetInt(pvarRole, FView->IsPopup()                     ? ROLE_SYSTEM_MENUPOPUP
                         : FView->Style.Contains(vsMenuBar) ? ROLE_SYSTEM_MENUBAR
                                                            : ROLE_SYSTEM_TOOLBAR);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::get_accState(VARIANT varChild, VARIANT* pvarState) {
    if (!pvarState) return E_POINTER;
    return Guarded([&] {
        VariantInit(pvarState);
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        SetInt(pvarState, 0);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) {
    if (!pszKeyboardShortcut) return E_POINTER;
    return Guarded([&] {
        *pszKeyboardShortcut = nullptr;
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        // Only a menu bar has a key of its own: the Alt key.
        if (!FView->Style.Contains(vsMenuBar)) return S_FALSE;
        return Text(pszKeyboardShortcut, GetAltKeyName());
    });
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::get_accFocus(VARIANT* pvarChild) {
    if (!pvarChild) return E_POINTER;
    // Answers S_FALSE with an empty VARIANT whether or not the view still exists. The focused item
    // is reported by the item's own object.
    VariantInit(pvarChild);
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::get_accSelection(VARIANT* pvarChildren) {
    if (!pvarChildren) return E_POINTER;
    VariantInit(pvarChildren);
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::accSelect(LONG, VARIANT varChild) {
    return Guarded([&] {
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        return DISP_E_MEMBERNOTFOUND;
    });
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::accLocation(LONG* pxLeft, LONG* pyTop, LONG* pcxWidth, LONG* pcyHeight,
                                                         VARIANT varChild) {
    if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight) return E_POINTER;
    return Guarded([&] {
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        // Stays all zero when the view has no window, so the call then succeeds with an empty
        // rectangle at (0, 0).
        RECT r{};
        if (const HWND wnd = WindowOf(FView)) GetWindowRect(wnd, &r);
        *pxLeft = r.left;
        *pyTop = r.top;
        *pcxWidth = r.right - r.left;
        *pcyHeight = r.bottom - r.top;
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::accNavigate(LONG navDir, VARIANT varStart, VARIANT* pvarEndUpAt) {
    if (!pvarEndUpAt) return E_POINTER;
    return Guarded([&] {
        VariantInit(pvarEndUpAt);
        if (const HRESULT hr = IsValidSelfChild(varStart); hr != S_OK) return hr;
        const std::vector<TBarItemViewer*> list = AccessibleViewers(FView);
        // The view answers only for its first and last child; moving between siblings is left to
        // the item objects.
        if (list.empty() || (navDir != NAVDIR_FIRSTCHILD && navDir != NAVDIR_LASTCHILD)) return S_FALSE;
        return SetObject(pvarEndUpAt, (navDir == NAVDIR_FIRSTCHILD ? list.front() : list.back())->GetAccObject());
    });
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::accHitTest(LONG xLeft, LONG yTop, VARIANT* pvarChild) {
    if (!pvarChild) return E_POINTER;
    return Guarded([&] {
        VariantInit(pvarChild);
        if (!FView) return E_FAIL;
        const HWND wnd = WindowOf(FView);
        if (!wnd) return S_FALSE;
        RECT r;
        GetWindowRect(wnd, &r);
        // The right and bottom edges lie outside: in a window from 40 to 260, x = 259 hits and x =
        // 260 misses.
        if (xLeft < r.left || xLeft >= r.right || yTop < r.top || yTop >= r.bottom) return S_FALSE;
        POINT p{xLeft, yTop};
        ::ScreenToClient(wnd, &p);
        // Child windows are asked before the items, so a control hosted in the view answers
        // through its own window object. A result equal to wnd means that no child lies at the
        // point.
        if (const HWND child = ChildWindowFromPointEx(wnd, p, CWP_SKIPINVISIBLE); child && child != wnd) {
            IDispatch* object = nullptr;
            const HRESULT hr = WindowAccObject(child, object);
            if (object) {
                // WindowAccObject already returned a counted reference, so it goes straight into
                // the VARIANT. SetObject would add a second one that nobody releases.
                pvarChild->vt = VT_DISPATCH;
                pvarChild->pdispVal = object;
            }
            return hr;
        }
        if (TBarItemViewer* v = FView->ViewerFromPoint(TPoint(p))) return SetObject(pvarChild, v->GetAccObject());
        // Inside the window but on no item, for example on a border or a gap, the view itself is
        // the answer.
        SetInt(pvarChild, CHILDID_SELF);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE TBarViewAccObject::accDoDefaultAction(VARIANT varChild) {
    return Guarded([&] {
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        return S_FALSE;
    });
}

// Name and value cannot be set. A valid call gets S_FALSE through accDoDefaultAction, which has no
// action to run for a view.
HRESULT STDMETHODCALLTYPE TBarViewAccObject::put_accName(VARIANT varChild, BSTR) { return accDoDefaultAction(varChild); }
HRESULT STDMETHODCALLTYPE TBarViewAccObject::put_accValue(VARIANT varChild, BSTR) { return accDoDefaultAction(varChild); }

// ---- the item viewer's object ----

TBarItemViewerAccObject::TBarItemViewerAccObject(TBarItemViewer* AViewer) : FViewer(AViewer) { ++ViewerObjects; }

TBarItemViewerAccObject::~TBarItemViewerAccObject() {
    // Clears the viewer's pointer back to this object, under the same rule as in the view's
    // object.
    if (FViewer && FViewer->FAccObjectInstance == this) FViewer->FAccObjectInstance = nullptr;
    --ViewerObjects;
}

void TBarItemViewerAccObject::ClientIsDestroying() { FViewer = nullptr; }

// Like the view's check: S_OK also promises that FViewer is not null, which IsAvailable and CanAct
// need because they use it without testing.
HRESULT TBarItemViewerAccObject::IsValidSelfChild(const VARIANT& varChild) {
    if (!FViewer) return E_FAIL;
    return IsSelf(varChild) ? S_OK : E_INVALIDARG;
}

bool TBarItemViewerAccObject::IsAvailable() {
    TBarView* view = FViewer->View();
    vcl::TWinControl* window = view->Window();
    if (!window || window->ComponentState().Contains(rtl::csDesigning) || !window->HandleAllocated()) return false;
    const HWND wnd = window->Handle();
    if (!IsWindowVisible(wnd)) return false;
    // A disabled window anywhere up the chain makes the item unavailable, as when a modal dialog
    // has disabled the form that holds the toolbar.
    for (HWND w = wnd; w; w = GetParent(w))
        if (!IsWindowEnabled(w)) return false;
    // A view in its modal state counts as available whichever window is active. Otherwise the
    // active window must be the view's window or contain it.
    if (view->State.Contains(vsModal)) return true;
    const HWND active = GetActiveWindow();
    return active && (active == wnd || IsChild(active, wnd));
}

// The condition for running an item, stricter than IsAvailable: the item must also be accessible,
// enabled and selectable. get_accDefaultAction and accDoDefaultAction both use it, so an action is
// named only under the condition on which it can be run.
bool TBarItemViewerAccObject::CanAct() {
    const TBarCustomItem* item = FViewer->Item();
    return FViewer->IsAccessible() && item->Enabled() && item->ItemStyle().Contains(tbisSelectable) && IsAvailable();
}

void TBarItemViewerAccObject::HandleAccSelect(bool AExecute) {
    if (!FViewer) return;
    // Running needs CanAct, but selecting needs only IsAvailable, so a disabled item can still be
    // selected.
    if (AExecute ? !CanAct() : !IsAvailable()) return;
    TBarView* view = FViewer->View();
    view->Select(FViewer, false);
    view->ScrollSelectedIntoView();
    // A view that is already modal runs the item directly. Otherwise the toolbar loop is entered,
    // with the option to execute if asked, but only for a view without a parent and while no
    // window of this thread has the mouse capture. In the remaining cases the item is just
    // selected.
    if (view->State.Contains(vsModal)) {
        if (AExecute) view->ExecuteSelected(false);
    } else if (!view->ParentView() && !GetCapture()) {
        TBarEnterToolbarLoopOptions options{tbetFromMSAA};
        if (AExecute) options.Include(tbetExecuteSelected);
        view->EnterToolbarLoop(options);
    }
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::get_accParent(IDispatch** ppdispParent) {
    if (!ppdispParent) return E_POINTER;
    return Guarded([&] {
        *ppdispParent = nullptr;
        if (!FViewer) return E_FAIL;
        return GiveObject(ppdispParent, FViewer->View()->GetAccObject());
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::get_accChildCount(LONG* pcountChildren) {
    if (!pcountChildren) return E_POINTER;
    return Guarded([&] {
        if (!FViewer) return E_FAIL;
        *pcountChildren = FViewer->View()->OpenViewer() == FViewer ? 1 : 0;
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::get_accChild(VARIANT varChild, IDispatch** ppdispChild) {
    if (!ppdispChild) return E_POINTER;
    return Guarded([&] {
        *ppdispChild = nullptr;
        if (!FViewer) return E_FAIL;
        if (varChild.vt != VT_I4) return E_INVALIDARG;
        if (varChild.lVal == CHILDID_SELF) return GiveObject(ppdispChild, this);
        if (varChild.lVal != 1) return E_INVALIDARG;
        // Null when this item is not the open one; id 1 is then valid but yields a null pointer
        // with S_FALSE.
        TBarView* open = FViewer->View()->OpenViewer() == FViewer ? FViewer->View()->OpenViewerView() : nullptr;
        return GiveObject(ppdispChild, open ? open->GetAccObject() : nullptr);
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::get_accName(VARIANT varChild, BSTR* pszName) {
    if (!pszName) return E_POINTER;
    return Guarded([&] {
        *pszName = nullptr;
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        String name = StripAccelChars(FViewer->CaptionText());
        // Items in menu style carry their shortcut in the name after a tab, so "Undo" with
        // "Ctrl+Z" reads "Undo", tab, "Ctrl+Z". Toolbar items leave it out.
        if (!FViewer->IsToolbarStyle()) {
            const String shortcut = FViewer->Item()->GetShortCutText();
            if (!shortcut.isEmpty()) name += u'\t' + shortcut;
        }
        return Text(pszName, name);
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::get_accValue(VARIANT varChild, BSTR* pszValue) {
    if (!pszValue) return E_POINTER;
    return Guarded([&] {
        *pszValue = nullptr;
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        String value;
        if (!FViewer->AccessibleValue(value)) return S_FALSE;
        return Text(pszValue, value);
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::get_accDescription(VARIANT varChild, BSTR* pszDescription) {
    if (!pszDescription) return E_POINTER;
    return Guarded([&] {
        *pszDescription = nullptr;
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        return S_FALSE;
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::get_accHelp(VARIANT varChild, BSTR* pszHelp) {
    return get_accDescription(varChild, pszHelp);
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild,
                                                                    LONG* pidTopic) {
    if (!pszHelpFile || !pidTopic) return E_POINTER;
    *pidTopic = 0;
    return get_accDescription(varChild, pszHelpFile);
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::get_accRole(VARIANT varChild, VARIANT* pvarRole) {
    if (!pvarRole) return E_POINTER;
    return Guarded([&] {
        VariantInit(pvarRole);
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        SetInt(pvarRole, FViewer->AccessibleRole());
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::get_accState(VARIANT varChild, VARIANT* pvarState) {
    if (!pvarState) return E_POINTER;
    return Guarded([&] {
        VariantInit(pvarState);
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        TBarView* view = FViewer->View();
        const TBarCustomItem* item = FViewer->Item();
        LONG state = 0;
        // Selection alone gives the hot state. Focus also needs the modal state, and pressed needs
        // the view's mouse capture with the pointer over the selected item.
        if (view->Selected() == FViewer) {
            state |= STATE_SYSTEM_HOTTRACKED;
            if (view->State.Contains(vsModal)) state |= STATE_SYSTEM_FOCUSED;
            if (view->Capture() && view->MouseOverSelected()) state |= STATE_SYSTEM_PRESSED;
        }
        if (item->ItemStyle().Contains(tbisSubmenu)) state |= STATE_SYSTEM_HASPOPUP;
        // A clipped item is not called invisible, since selecting it can scroll it into view;
        // accSelect accepts it under the same condition.
        if (!FViewer->Show() && !FViewer->Clipped())
            state |= STATE_SYSTEM_INVISIBLE;
        else if (IsAvailable())
            state |= STATE_SYSTEM_FOCUSABLE;
        if (!item->Enabled() || !item->ItemStyle().Contains(tbisSelectable)) state |= STATE_SYSTEM_UNAVAILABLE;
        if (item->Checked()) state |= STATE_SYSTEM_CHECKED;
        SetInt(pvarState, state);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::get_accKeyboardShortcut(VARIANT varChild,
                                                                           BSTR* pszKeyboardShortcut) {
    if (!pszKeyboardShortcut) return E_POINTER;
    return Guarded([&] {
        *pszKeyboardShortcut = nullptr;
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        if (!FViewer->ShowsCaption()) return S_FALSE;
        const char16_t accel = FindAccelChar(FViewer->CaptionText());
        if (!accel) return S_FALSE;
        const String key = String(QChar(accel)).toLower();
        // In a popup the letter works alone, elsewhere it needs Alt: an accelerator F gives "f" in
        // a popup and "Alt+f" on a bar, where the key's name comes from GetAltKeyName.
        if (FViewer->View()->IsPopup()) return Text(pszKeyboardShortcut, key);
        return Text(pszKeyboardShortcut, GetAltKeyName() + u'+' + key);
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::get_accFocus(VARIANT* pvarChild) {
    if (!pvarChild) return E_POINTER;
    return Guarded([&] {
        VariantInit(pvarChild);
        if (!FViewer) return E_FAIL;
        TBarView* view = FViewer->View();
        // Follows the same rule as the focused state in get_accState: selected, in a modal view.
        if (!view->State.Contains(vsModal) || view->Selected() != FViewer) return S_FALSE;
        SetInt(pvarChild, CHILDID_SELF);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::get_accSelection(VARIANT* pvarChildren) {
    if (!pvarChildren) return E_POINTER;
    VariantInit(pvarChildren);
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) {
    if (!pszDefaultAction) return E_POINTER;
    return Guarded([&] {
        *pszDefaultAction = nullptr;
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        if (!CanAct()) return S_FALSE;
        TBarView* view = FViewer->View();
        // The order decides. An open submenu item says "Close" although it also has the submenu
        // style; a closed one says "Open". Other items say "Execute" in popups and menu bars and
        // "Press" on toolbars.
        const char* action = view->OpenViewer() == FViewer                           ? "Close"
                             : FViewer->Item()->ItemStyle().Contains(tbisSubmenu)   ? "Open"
                             : view->IsPopup() || view->Style.Contains(vsMenuBar)  ? "Execute"
                                                                                   : "Press";
        return Text(pszDefaultAction, String::fromLatin1(action));
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::accSelect(LONG flagsSelect, VARIANT varChild) {
    return Guarded([&] {
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        // Compared as a whole, so a combination of SELFLAG_TAKEFOCUS with other flags is refused
        // too.
        if (flagsSelect != SELFLAG_TAKEFOCUS) return E_INVALIDARG;
        if (!IsAvailable() || (!FViewer->Show() && !FViewer->Clipped())) return E_FAIL;
        TBarView* view = FViewer->View();
        view->Select(FViewer, false);
        view->ScrollSelectedIntoView();
        // A modal view, or one with a parent, is finished once the item is selected and scrolled
        // into view. Only a top-level view outside the modal state needs the extra request.
        if (!view->State.Contains(vsModal) && !view->ParentView()) FViewer->PostAccSelect(0);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::accLocation(LONG* pxLeft, LONG* pyTop, LONG* pcxWidth,
                                                               LONG* pcyHeight, VARIANT varChild) {
    if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight) return E_POINTER;
    return Guarded([&] {
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        return ScreenRect(WindowOf(FViewer->View()), FViewer->BoundsRect(), pxLeft, pyTop, pcxWidth, pcyHeight);
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::accNavigate(LONG navDir, VARIANT varStart, VARIANT* pvarEndUpAt) {
    if (!pvarEndUpAt) return E_POINTER;
    return Guarded([&] {
        VariantInit(pvarEndUpAt);
        if (const HRESULT hr = IsValidSelfChild(varStart); hr != S_OK) return hr;
        TBarView* view = FViewer->View();
        switch (navDir) {
        case NAVDIR_FIRSTCHILD:
        case NAVDIR_LASTCHILD:
            // Both directions lead to the same place, since an open submenu is the item's only
            // child.
            if (view->OpenViewer() != FViewer || !view->OpenViewerView()) return S_FALSE;
            return SetObject(pvarEndUpAt, view->OpenViewerView()->GetAccObject());
        case NAVDIR_UP:
        case NAVDIR_LEFT:
        case NAVDIR_PREVIOUS:
            // Inaccessible items are skipped: with items 0 to 3 and item 1 inaccessible, going
            // back from 2 lands on 0. There is no wrapping, so the first item answers S_FALSE. Up
            // and left mean the same here whichever way the bar runs.
            for (int i = view->IndexOf(FViewer) - 1; i >= 0; --i)
                if (view->GetViewer(i)->IsAccessible()) return SetObject(pvarEndUpAt, view->GetViewer(i)->GetAccObject());
            return S_FALSE;
        case NAVDIR_DOWN:
        case NAVDIR_RIGHT:
        case NAVDIR_NEXT:
            // The mirror of the search above, ending with S_FALSE after the last viewer.
            for (int i = view->IndexOf(FViewer) + 1; i < view->ViewerCount(); ++i)
                if (view->GetViewer(i)->IsAccessible()) return SetObject(pvarEndUpAt, view->GetViewer(i)->GetAccObject());
            return S_FALSE;
        default: return S_FALSE;
        }
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::accHitTest(LONG xLeft, LONG yTop, VARIANT* pvarChild) {
    if (!pvarChild) return E_POINTER;
    return Guarded([&] {
        VariantInit(pvarChild);
        if (!FViewer) return E_FAIL;
        LONG x, y, w, h;
        ScreenRect(WindowOf(FViewer->View()), FViewer->BoundsRect(), &x, &y, &w, &h);
        // Half-open like the view's test, so a point on the border between two adjoining items
        // belongs to just one of them.
        if (xLeft < x || xLeft >= x + w || yTop < y || yTop >= y + h) return S_FALSE;
        SetInt(pvarChild, CHILDID_SELF);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::accDoDefaultAction(VARIANT varChild) {
    return Guarded([&] {
        if (const HRESULT hr = IsValidSelfChild(varChild); hr != S_OK) return hr;
        if (!CanAct()) return E_FAIL;
        TBarView* view = FViewer->View();
        // The action that get_accDefaultAction calls "Close". The child popups go first; then a
        // bar also leaves its modal state, while a popup stays open and modal.
        if (view->OpenViewer() == FViewer) {
            view->CancelChildPopups();
            if (view->State.Contains(vsModal) && !view->IsPopup()) view->EndModal();
            return S_OK;
        }
        view->Select(FViewer, false);
        view->ScrollSelectedIntoView();
        // Passes 1 where accSelect passes 0. Unlike accSelect, it does this for modal views and
        // submenus as well.
        FViewer->PostAccSelect(1);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::put_accName(VARIANT varChild, BSTR) {
    // Setting the name has no effect: a live object answers S_FALSE, while a bad id or a viewer
    // that has gone gives the error. put_accValue shares this answer.
    const HRESULT hr = IsValidSelfChild(varChild);
    return hr != S_OK ? hr : S_FALSE;
}

HRESULT STDMETHODCALLTYPE TBarItemViewerAccObject::put_accValue(VARIANT varChild, BSTR) {
    return put_accName(varChild, nullptr);
}

} // namespace bars
