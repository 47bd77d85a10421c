// styling/hooks/SysControls.cpp
#include "styling/hooks/SysControls.h"

#include <algorithm>

#include "styling/hooks/StyleMisc.h"
#include "vcl/Controls.h"
#include "vcl/Themes.h"

namespace styling {

using namespace vcl;

// A second call without Finalize between does nothing. A real start resets the filter, the
// callback and the options to their defaults, so a caller's own settings must be made afterwards.
void TSysStyleManager::Initialize() {
    if (FStarted) return;
    FStarted = true;
    FHook = nullptr;
    BeforeHookFilter = &DefaultBeforeHookFilter;
    HookNotifyCallback = nullptr;
    ColorAllChildControls = true;
    StylingEnabled = true;
    ReplaceDialogIcons = false;
    IncludeVclControls = false;
    // The hook covers only the calling thread, so windows created by other threads are not seen.
    FHook = SetWindowsHookExW(WH_CBT, &TSysStyleManager::CbtHookProc, nullptr, GetCurrentThreadId());
}

void TSysStyleManager::Finalize() {
    if (!FStarted) return;
    FStarted = false;
    // The creation hook goes first, so no new window can be hooked while the existing hooks are
    // being freed.
    if (FHook) UnhookWindowsHookEx(FHook);
    FHook = nullptr;
    FHookClasses.clear();
    FRegisteredAtoms.clear();
    // Freeing each hook gives its window its own procedure back.
    auto hooks = std::move(FHookedWindows);
    FHookedWindows.clear();
    for (auto& entry : hooks) TSysStyleHook::Free(std::move(entry.second));
    FDeferredChildren.clear();
    FChildrenByParent.clear();
}

void TSysStyleManager::RegisterSysStyleHook(const rtl::String& SysControlClass, TSysStyleHookClass SysStyleHookClass) {
    FHookClasses[SysControlClass.toLower()] = SysStyleHookClass;
    // The cache also holds negative answers; a class looked up before its registration would
    // otherwise stay unstyled.
    FRegisteredAtoms.clear();
}

// Only the name counts; whatever hook class is registered under it goes, and windows already
// hooked keep their hooks.
void TSysStyleManager::UnRegisterSysStyleHook(const rtl::String& SysControlClass, TSysStyleHookClass) {
    FHookClasses.erase(SysControlClass.toLower());
    FRegisteredAtoms.clear();
}

bool TSysStyleManager::IsRegistered(const rtl::String& SysControlClass) {
    return FHookClasses.count(SysControlClass.toLower()) != 0;
}

LRESULT CALLBACK TSysStyleManager::CbtHookProc(int Code, WPARAM wParam, LPARAM lParam) {
    // The answer of the chain stands: this hook never refuses a creation or a destruction.
    const LRESULT result = CallNextHookEx(FHook, Code, wParam, lParam);
    if (!StylingEnabled) return result;
    if (Code == HCBT_CREATEWND) {
        if (!StylingActive()) return result;
        const HWND w = reinterpret_cast<HWND>(wParam);
        const auto* cbt = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
        if (!cbt || !cbt->lpcs) return result;
        const ATOM atom = ATOM(GetClassLongPtrW(w, GCW_ATOM));
        auto known = FRegisteredAtoms.find(atom);
        // The answer is cached per class atom, so windows of unregistered classes are turned away
        // without reading their names again. Atom 0 identifies no class and is looked up each
        // time.
        if (known == FRegisteredAtoms.end() || !atom)
            known = FRegisteredAtoms.insert_or_assign(atom, FHookClasses.count(GetWindowClassName(w).toLower()) != 0).first;
        if (!known->second) return result;
        const rtl::String name = GetWindowClassName(w).toLower();
        auto cls = FHookClasses.find(name);
        if (cls == FHookClasses.end()) return result;
        const CREATESTRUCTW& cs = *cbt->lpcs;
        const HWND p = cs.hwndParent;
        const rtl::String parentName = p ? GetWindowClassName(p).toLower() : rtl::String();
        TSysWindowInfo info;
        info.Handle = w;
        info.Parent = p;
        // The style is sign-extended and the extended style is not: with WS_POPUP set, the 64-bit
        // value is negative. Test these fields by mask, not by comparison.
        info.Style = LONG_PTR(int32_t(cs.style));
        info.ParentStyle = p ? GetWindowLongPtrW(p, GWL_STYLE) : 0;
        info.ExStyle = LONG_PTR(uint32_t(cs.dwExStyle));
        info.ParentExStyle = p ? GetWindowLongPtrW(p, GWL_EXSTYLE) : 0;
        // Both name pointers refer to locals of this call, so a filter or callback must copy the
        // strings if it wants to keep them.
        info.ClassName = &name;
        info.ParentClassName = &parentName;
        if (!IncludeVclControls && IsVclControlHandle(w)) return result;
        if (BeforeHookFilter && !BeforeHookFilter(info)) return result;
        const uint32_t style = uint32_t(cs.style);
        // Tested before the other two bits, so a child with this bit is hooked at once and never
        // deferred. The message is posted, not sent, and so is handled only when the thread next
        // fetches messages.
        if (style & DS_CONTROL) {
            HookWindow(w, info, name);
            PostMessageW(w, CM_HOOK_DEFERRED, 0, 0);
        } else if (style & WS_POPUP) {
            HookWindow(w, info, name);
        } else if (style & WS_CHILD) {
            // The child of a hooked parent is only recorded here; its hook waits until the parent
            // asks through TakeDeferredChildren. Under an unhooked or VCL parent nobody would ask,
            // so it is hooked now.
            if (FHookedWindows.count(p) && !IsVclControlHandle(p)) DeferChildWindow(w, info, name);
            else HookWindow(w, info, name);
        } else {
            HookWindow(w, info, name);
        }
    } else if (Code == HCBT_DESTROYWND) {
        const HWND w = reinterpret_cast<HWND>(wParam);
        // Only a notification: the hook stays in the table until PurgeRemovedHooks, a reused
        // handle or Finalize frees it. Info carries just the handle here, with no class names set.
        if (FHookedWindows.count(w) && HookNotifyCallback) {
            TSysWindowInfo info;
            info.Handle = w;
            HookNotifyCallback(1, info);
        }
    }
    return result;
}

void TSysStyleManager::HookWindow(HWND W, const TSysWindowInfo& Info, const rtl::String& Name) {
    PurgeRemovedHooks();
    // A handle value met again: the dead window's hook goes first.
    if (auto dead = FHookedWindows.find(W); dead != FHookedWindows.end()) {
        TSysStyleHook::Free(std::move(dead->second));
        FHookedWindows.erase(dead);
    }
    std::unique_ptr<TSysStyleHook> hook;
    try {
        // Name must be a registered class in lower case, as CbtHookProc has checked; the index
        // operator would add an empty entry for an unknown one.
        hook.reset(FHookClasses[Name](W));
    } catch (const std::exception&) {
        return;  // the window stays unhooked and its creation goes on
    }
    // Stored before the message is sent, so code handling CM_HOOKED_DIRECTLY already finds the
    // window in the table.
    FHookedWindows[W] = std::move(hook);
    SendMessageW(W, CM_HOOKED_DIRECTLY, 0, 0);
    if (HookNotifyCallback) HookNotifyCallback(0, Info);
}

// Files the child twice: by its own handle with the hook class to use, and in its parent's list in
// order of creation. The callback gets the same code 0 as for a hooked window, although no hook
// exists yet.
void TSysStyleManager::DeferChildWindow(HWND W, const TSysWindowInfo& Info, const rtl::String& Name) {
    TChildControlInfo child;
    child.Parent = Info.Parent;
    child.ParentStyle = Info.ParentStyle;
    child.StyleHookClass = FHookClasses[Name];
    FDeferredChildren[W] = child;
    FChildrenByParent[Info.Parent].Children.push_back(W);
    if (HookNotifyCallback) HookNotifyCallback(0, Info);
}

// Returns only the children added since the last call; Taken marks how far the list has been
// handed out. With three children the first call returns three, and after two more are made the
// next returns those two. The records themselves stay.
std::vector<HWND> TSysStyleManager::TakeDeferredChildren(HWND Parent) {
    auto it = FChildrenByParent.find(Parent);
    if (it == FChildrenByParent.end()) return {};
    TParentChildren& p = it->second;
    std::vector<HWND> taken(p.Children.begin() + ptrdiff_t(p.Taken), p.Children.end());
    p.Taken = p.Children.size();
    return taken;
}

// Drops W in both of its roles, as a waiting child and as a parent of waiting children. A window
// that has its hook keeps its own child record.
void TSysStyleManager::ForgetDeferred(HWND W) {
    if (!FHookedWindows.count(W)) {
        auto own = FDeferredChildren.find(W);
        if (own != FDeferredChildren.end()) {
            auto siblings = FChildrenByParent.find(own->second.Parent);
            if (siblings != FChildrenByParent.end()) {
                auto& list = siblings->second.Children;
                const auto at = std::find(list.begin(), list.end(), W);
                if (at != list.end()) {
                    // Removing a child before the mark shifts the rest down, so the mark must
                    // follow. From {a, b, c} with Taken 2, dropping a leaves {b, c} with Taken 1,
                    // and c still counts as new.
                    if (size_t(at - list.begin()) < siblings->second.Taken) --siblings->second.Taken;
                    list.erase(at);
                }
            }
            FDeferredChildren.erase(own);
        }
    }
    auto children = FChildrenByParent.find(W);
    if (children == FChildrenByParent.end()) return;
    for (HWND child : children->second.Children) {
        auto entry = FDeferredChildren.find(child);
        // A handle recorded again under another parent keeps its newer entry.
        if (entry != FDeferredChildren.end() && entry->second.Parent == W) FDeferredChildren.erase(entry);
    }
    FChildrenByParent.erase(children);
}

void TSysStyleManager::PurgeRemovedHooks() {
    for (auto it = FHookedWindows.begin(); it != FHookedWindows.end();) {
        if (!it->second->MustRemove()) {
            ++it;
            continue;
        }
        // The hook of a window that closed itself may still be handling that message.
        TSysStyleHook::Free(std::move(it->second));
        it = FHookedWindows.erase(it);
    }
}

// Searches depth first and returns the first match, or null. The class name must match in case
// too, unlike in the registration table.
HWND FindWindowByClass(HWND Parent, const rtl::String& ClassName) {
    for (HWND w = GetWindow(Parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (GetWindowClassName(w) == ClassName) return w;
        // Every child's own descendants are searched, the first child's too.
        if (GetWindow(w, GW_CHILD))
            if (HWND found = FindWindowByClass(w, ClassName)) return found;
    }
    return nullptr;
}

bool DefaultBeforeHookFilter(const TSysWindowInfo& Info) {
    // Without a parent there is no root, and both searches below the root are skipped.
    const HWND root = GetAncestor(Info.Parent, GA_ROOT);
    // No window of a class that is not registered: the search over the root's every descendant (a
    // walk per window made, so a long dialog's children would cost the square of their number) runs
    // only once a shell view's class exists. The class table here is the process's.
    WNDCLASSEXW shellView{};
    shellView.cbSize = sizeof shellView;
    if (root && GetClassInfoExW(nullptr, u"DirectUIHWND", &shellView) &&
        FindWindowByClass(root, QStringLiteral("DirectUIHWND")))
        return false;
    const rtl::String& cls = *Info.ClassName;
    const rtl::String parent = Info.ParentClassName ? *Info.ParentClassName : rtl::String();
    // Case is ignored because CbtHookProc passes the names in lower case.
    auto same = [](const rtl::String& A, const char* B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; };
    if (same(cls, "SysListView32")) return !same(parent, "listviewpopup");
    if (same(cls, "msctls_trackbar32")) return !same(parent, "ViewControlClass");
    // A toolbar is refused inside a ViewControlClass parent and also when a rebar exists anywhere
    // below the same root, even if the toolbar is not in it.
    if (same(cls, "ToolbarWindow32"))
        return !same(parent, "ViewControlClass") && !(root && FindWindowByClass(root, QStringLiteral("ReBarWindow32")));
    return true;
}

} // namespace styling
