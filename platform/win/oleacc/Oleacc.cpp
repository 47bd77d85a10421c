// The accessibility library: strings and variants, the in-process hand-over of objects through
// WM_GETOBJECT, and the standard objects of windows.
#include "win/oleacc/oleacc.h"

#include "win/kernel32/modules.h"
#include "win/user32/winwindow.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

extern "C" {
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

namespace {

// Runs during static initialisation, so the module is registered without a call from the program.
// The address given is that of a function in this library.
const bool registered = [] {
    TwRegisterModule(u"oleacc.dll", reinterpret_cast<const void*>(&LresultFromObject));
    return true;
}();

// Compares all the bytes of the two identifiers; a GUID has no padding that could differ.
bool Same(REFIID a, const IID& b) { return std::memcmp(&a, &b, sizeof(IID)) == 0; }

// Handed-out objects by cookie, each holding one reference until it is taken.
std::mutex tableLock;
// The map is built on first use, so it does not depend on the order of static initialisation.
// Callers must hold tableLock while they use it, and while they change nextCookie.
std::map<LRESULT, IUnknown*>& Table() {
    static std::map<LRESULT, IUnknown*> table;
    return table;
}
// Cookies start at 1 because AccessibleObjectFromWindow takes only a positive answer for a cookie;
// failure codes are negative.
LRESULT nextCookie = 1;

// These objects expose no numbered children, so the methods that check their child argument accept
// nothing but the object itself.
bool IsSelf(const VARIANT& v) { return v.vt == VT_I4 && v.lVal == CHILDID_SELF; }

// A window's text as its name: without the accelerator marks ("&Run" is "Run", "&&" one '&').
BSTR TextOf(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    // One extra character leaves room for the terminator that GetWindowTextW writes; the resize
    // afterwards drops it.
    std::u16string text(size_t(length) + 1, u'\0');
    if (length > 0) GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(size_t(length));
    std::u16string name;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and takes the following character as it is, which is how the second '&'
        // of a pair survives. A '&' at the very end has nothing to mark and is kept.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        name += text[i];
    }
    return SysAllocStringLen(name.data(), UINT(name.size()));
}

// The standard object of a window (OBJID_WINDOW) or of its client area (OBJID_CLIENT).
class StandardObject final : public IAccessible {
public:
    StandardObject(HWND Wnd, LONG Id) : wnd(Wnd), id(Id) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // The three interfaces form one inheritance chain, so a single pointer serves them all.
        if (!Same(riid, IID_IUnknown) && !Same(riid, IID_IDispatch) && !Same(riid, IID_IAccessible))
            return E_NOINTERFACE;
        *ppv = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The decrement is atomic and its own result is tested, so exactly one thread sees 0 and
        // deletes. Reading refs again afterwards would touch an object that may be gone.
        const ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // IDispatch is answered by QueryInterface, but calls by name or number are not supported:
    // clients must call the IAccessible methods directly.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, void*, VARIANT*, void*, UINT*) override {
        return E_NOTIMPL;
    }

    // Goes through AccessibleObjectFromWindow rather than creating a StandardObject, so a window
    // that supplies its own object through WM_GETOBJECT is asked first.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsWindow(wnd)) return E_FAIL;
        // A client area's parent is its window; a window's is the client area of its parent.
        if (id == OBJID_CLIENT) return AccessibleObjectFromWindow(wnd, DWORD(OBJID_WINDOW), IID_IDispatch, reinterpret_cast<void**>(out));
        const HWND parent = GetAncestor(wnd, GA_PARENT);
        // A top-level window has no parent to report: the answer is S_FALSE with a null pointer.
        if (!parent || parent == GetDesktopWindow()) return S_FALSE;
        return AccessibleObjectFromWindow(parent, DWORD(OBJID_CLIENT), IID_IDispatch, reinterpret_cast<void**>(out));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        if (!count) return E_POINTER;
        if (!IsWindow(wnd)) return E_FAIL;
        if (id == OBJID_WINDOW) {
            *count = 1;  // the client area
            return S_OK;
        }
        LONG n = 0;
        // Counts direct child windows along the sibling chain, hidden ones included; grandchildren
        // are not counted.
        for (HWND c = GetWindow(wnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
        *count = n;
        return S_OK;
    }
    // No child is handed out as an object, whatever the id: S_FALSE with null for a live window.
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return IsWindow(wnd) ? S_FALSE : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsWindow(wnd)) return E_FAIL;
        if (!IsSelf(child)) return E_INVALIDARG;
        *out = TextOf(wnd);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* out) override { return Nothing(out); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* out) override { return Nothing(out); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!IsWindow(wnd)) return E_FAIL;
        if (!IsSelf(child)) return E_INVALIDARG;
        out->vt = VT_I4;
        out->lVal = id == OBJID_WINDOW ? ROLE_SYSTEM_WINDOW : ROLE_SYSTEM_CLIENT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!IsWindow(wnd)) return E_FAIL;
        if (!IsSelf(child)) return E_INVALIDARG;
        // Invisible and disabled are reported independently, and focusable needs both visible and
        // enabled. A visible but disabled window gives STATE_SYSTEM_UNAVAILABLE alone.
        LONG state = 0;
        if (!IsWindowVisible(wnd)) state |= STATE_SYSTEM_INVISIBLE;
        if (!IsWindowEnabled(wnd)) state |= STATE_SYSTEM_UNAVAILABLE;
        if (IsWindowVisible(wnd) && IsWindowEnabled(wnd)) state |= STATE_SYSTEM_FOCUSABLE;
        if (GetFocus() == wnd) state |= STATE_SYSTEM_FOCUSED;
        out->vt = VT_I4;
        out->lVal = state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override { return Nothing(out); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
        if (!file || !topic) return E_POINTER;
        *topic = 0;
        return Nothing(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* out) override { return Nothing(out); }
    // The focus is not reported through this method; the state flag in get_accState shows it for
    // the window itself.
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* out) override { return Nothing(out); }
    HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    // Converts the screen rectangle to a corner and a size: left 10 and right 110 give x 10 and w
    // 100.
    HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT child) override {
        if (!x || !y || !w || !h) return E_POINTER;
        if (!IsWindow(wnd)) return E_FAIL;
        if (!IsSelf(child)) return E_INVALIDARG;
        const RECT r = Bounds();
        *x = r.left;
        *y = r.top;
        *w = r.right - r.left;
        *h = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG, VARIANT, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        return S_FALSE;
    }
    // Takes screen coordinates. The right and bottom edges are outside, matching the width and
    // height from accLocation. A hit is reported as the object itself, even over a child window.
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!IsWindow(wnd)) return E_FAIL;
        const RECT r = Bounds();
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return S_FALSE;
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return S_FALSE; }

private:
    // Private, so that the object can be neither deleted from outside nor placed on the stack;
    // Release is the way it ends.
    ~StandardObject() = default;
    // Shared answer of the text properties that a standard object lacks: null with S_FALSE, or
    // E_FAIL when the window is gone.
    HRESULT Nothing(BSTR* out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        return IsWindow(wnd) ? S_FALSE : E_FAIL;
    }
    // Gives screen coordinates for both kinds of object. GetClientRect measures from the client
    // corner, so its rectangle is mapped to the screen as two points, top left and bottom right.
    RECT Bounds() {
        RECT r{};
        if (id == OBJID_WINDOW) {
            GetWindowRect(wnd, &r);
            return r;
        }
        GetClientRect(wnd, &r);
        MapWindowPoints(wnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    HWND wnd;
    LONG id;
    // Starts at 1 for the creator, who must call Release once done with the new object.
    std::atomic<ULONG> refs{1};
};

} // namespace

extern "C" {

BOOL WINAPI TwIsEqualGUID(const GUID* a, const GUID* b) { return std::memcmp(a, b, sizeof(GUID)) == 0; }

// Lays out one block: the length in characters, the characters, then a terminator. For ui = 3 that
// is 4 + 4 * 2 = 12 bytes. The caller gets a pointer past the length, so the string reads as an
// ordinary one while SysStringLen and SysFreeString step back to the prefix. A null strIn gives ui
// zero characters to fill in; failed allocation gives null.
BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    auto* block = static_cast<char*>(std::malloc(sizeof(UINT) + (size_t(ui) + 1) * sizeof(OLECHAR)));
    if (!block) return nullptr;
    std::memcpy(block, &ui, sizeof(UINT));
    auto* s = reinterpret_cast<OLECHAR*>(block + sizeof(UINT));
    if (strIn)
        std::memcpy(s, strIn, ui * sizeof(OLECHAR));
    else
        std::memset(s, 0, ui * sizeof(OLECHAR));
    s[ui] = 0;
    return s;
}

// Measures up to the first zero, so text with embedded zeros needs SysAllocStringLen.
BSTR WINAPI SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    UINT n = 0;
    while (psz[n]) ++n;
    return SysAllocStringLen(psz, n);
}

// The block starts at the length prefix, not at s. The string must therefore come from the
// allocators above; null is accepted.
void WINAPI SysFreeString(BSTR s) {
    if (s) std::free(reinterpret_cast<char*>(s) - sizeof(UINT));
}

// Reads the stored count instead of searching for a terminator, so embedded zeros are counted.
// Null counts as empty.
UINT WINAPI SysStringLen(BSTR s) {
    if (!s) return 0;
    UINT n;
    std::memcpy(&n, reinterpret_cast<char*>(s) - sizeof(UINT), sizeof(UINT));
    return n;
}

// Overwrites without releasing what was there, so it suits fresh variants; one that holds an
// object goes through VariantClear.
void WINAPI VariantInit(VARIANT* v) {
    std::memset(v, 0, sizeof(VARIANT));
    v->vt = VT_EMPTY;
}

HRESULT WINAPI VariantClear(VARIANT* v) {
    // The reference has to be dropped before VariantInit wipes the pointer.
    if (v->vt == VT_DISPATCH && v->pdispVal) v->pdispVal->Release();
    VariantInit(v);
    return S_OK;
}

// First half of the hand-over: a window procedure returns this result from WM_GETOBJECT, and
// ObjectFromLresult redeems it. The table keeps the reference that QueryInterface adds, so the
// caller still owns its own and may release it at once. QueryInterface runs before the lock is
// taken, which keeps the object's code from running under tableLock.
LRESULT WINAPI LresultFromObject(REFIID riid, WPARAM, IUnknown* punk) {
    if (!punk) return E_INVALIDARG;
    void* itf = nullptr;
    const HRESULT hr = punk->QueryInterface(riid, &itf);
    if (FAILED(hr)) return hr;
    std::lock_guard<std::mutex> guard(tableLock);
    const LRESULT cookie = nextCookie++;
    Table()[cookie] = static_cast<IUnknown*>(itf);
    return cookie;
}

// Redeems a cookie once: the entry leaves the table under the lock, so a second try gets
// E_INVALIDARG. The object is then called outside the lock.
HRESULT WINAPI ObjectFromLresult(LRESULT lResult, REFIID riid, WPARAM, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    IUnknown* object = nullptr;
    {
        std::lock_guard<std::mutex> guard(tableLock);
        auto it = Table().find(lResult);
        if (it == Table().end()) return E_INVALIDARG;
        object = it->second;
        Table().erase(it);
    }
    const HRESULT hr = object->QueryInterface(riid, ppvObject);
    // Drops the table's reference whether or not the query succeeded. An object with one reference
    // goes to 2 in the table, 3 after a successful query and back to 2: its owner's and the
    // receiver's.
    object->Release();
    return hr;
}

// Asks the window first and falls back to a StandardObject when the answer is 0 or a negative
// failure code. It relies on the cookie table of this process, so the window must belong to it.
HRESULT WINAPI AccessibleObjectFromWindow(HWND hwnd, DWORD dwId, REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (!IsWindow(hwnd)) return E_FAIL;
    // The ids are signed; converting back from DWORD lets them compare as such and reach the
    // window procedure with their sign.
    const LONG id = LONG(dwId);
    if (id != OBJID_WINDOW && id != OBJID_CLIENT) return E_INVALIDARG;
    const LRESULT answer = SendMessageW(hwnd, WM_GETOBJECT, 0, LPARAM(id));
    if (answer > 0) return ObjectFromLresult(answer, riid, 0, ppvObject);
    auto* object = new StandardObject(hwnd, id);
    const HRESULT hr = object->QueryInterface(riid, ppvObject);
    // Gives up the creator's reference. After a successful query the receiver's remains; after a
    // failed one this deletes the object.
    object->Release();
    return hr;
}

} // extern "C"
