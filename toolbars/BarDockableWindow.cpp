// toolbars/BarDockableWindow.cpp: the dockable window: placement and re-parenting that keeps the
// window handle, its docked non-client area (border, drag handle, close button), and its visibility,
// owner and caption state while it floats.
#include "toolbars/BarDock.h"

#include "rtl/Filer.h"
#include "rtl/SysUtils.h"
#include "vcl/Messages.h"

#include <algorithm>

namespace bars {

using vcl::TMessage;

namespace {

// Holds the floating windows of the calling thread. Being thread_local it needs no lock, but a
// window must be added and removed on the same thread, which UpdateThreadFloatingList does from
// SetParent and the destructor.
std::vector<TBarCustomDockableWindow*>& FloatingList() {
    thread_local std::vector<TBarCustomDockableWindow*> list;
    return list;
}

// The casts to short keep the sign, because a screen to the left of or above the primary one has
// negative coordinates. A low word of 0xFFF6 becomes -10, not 65526.
TPoint PointFromLParam(LPARAM L) { return TPoint(short(LOWORD(L)), short(HIWORD(L))); }

// Reads the window's own style bit. IsWindowVisible would also demand that the ancestors be
// visible, and SyncVisibility needs to know what was last set on this very window.
bool ShownBit(HWND Wnd) { return (GetWindowLongW(Wnd, GWL_STYLE) & WS_VISIBLE) != 0; }

HWND ApplicationWindow() { return vcl::Application ? vcl::Application->Handle() : nullptr; }

// A window counts as minimized when it or an ancestor reached through the parents of child windows
// is iconic.
bool IsMinimizedChain(HWND Wnd) {
    // GetParent returns the owner for a popup window, so the walk goes on only from windows with
    // WS_CHILD. Without that test a minimized owner would count as an ancestor.
    for (HWND w = Wnd; w; w = (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr)
        if (IsIconic(w)) return true;
    return false;
}

// Keeps floating windows in step with events elsewhere on the thread: activation changes, the
// parent form being shown, hidden or reframed, and the destruction of a window that owns a frame.
void DockableWindowHookProc(THookProcCode Code, HWND Wnd, WPARAM, LPARAM LParam) {
    // Walks a copy, since SyncVisibility can run code that docks or destroys windows and so
    // changes the live list. The lookup that follows compares pointers without using them, so a
    // window that has left the list is passed over.
    for (TBarCustomDockableWindow* w : std::vector<TBarCustomDockableWindow*>(FloatingList())) {
        if (std::find(FloatingList().begin(), FloatingList().end(), w) == FloatingList().end()) continue;
        switch (Code) {
        case hpSendActivate:
        case hpSendActivateApp: w->SyncVisibility(); break;
        case hpSendWindowPosChanged: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(LParam);
            // Plain moves, resizes and z-order changes arrive here too and are frequent. They
            // can't change whether the form is shown, so they are dropped early.
            if (!(pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED))) break;
            if (w->FloatingMode() != fmOnTopOfParentForm || !w->HandleAllocated()) break;
            vcl::TCustomForm* form = ParentFormOf(w);
            // Wnd may be the form itself or something above it in its parent chain, since hiding
            // or showing either can affect the floating window.
            if (form && form->HandleAllocated() && IsWindowInChain(Wnd, form->WindowHandle())) w->SyncVisibility();
            break;
        }
        case hpPreDestroy: {
            // A frame owned by a window that goes is handed to the application window, so it survives.
            TBarFloatingWindowParent* frame = w->FloatParent();
            // Windows destroys owned windows together with their owner, so the owner has to be
            // changed here, before the destruction goes on.
            if (frame && frame->HandleAllocated() && GetWindow(frame->WindowHandle(), GW_OWNER) == Wnd)
                SetWindowOwner(frame->WindowHandle(), ApplicationWindow());
            break;
        }
        default: break;
        }
    }
}

// Raises a counter for the length of a scope and lowers it again even when an exception leaves the
// scope. Because it counts rather than sets a flag, nested uses work.
struct TCounter {
    int& Value;
    explicit TCounter(int& V) : Value(V) { ++Value; }
    ~TCounter() { --Value; }
};

} // namespace

// Returns a reference to the live list, not a copy. A caller that docks, floats or frees windows
// while looping over it must copy it first, as the hook procedure does.
const std::vector<TBarCustomDockableWindow*>& ThreadFloatingWindows() { return FloatingList(); }

// ---- unit routines ----

vcl::TCustomForm* ParentFormOf(vcl::TControl* Window) {
    vcl::TCustomForm* result = nullptr;
    // The walk goes on to the top and keeps the last form it meets, so with nested forms the
    // outermost one is the answer.
    for (vcl::TControl* c = Window->Parent(); c; c = c->Parent())
        if (auto* form = dynamic_cast<vcl::TCustomForm*>(c)) result = form;
    // While the window floats, the outermost form is the floating frame itself. The frame's
    // ParentForm is returned then, so callers get the same kind of answer docked or floating.
    if (auto* frame = dynamic_cast<TBarFloatingWindowParent*>(result)) result = frame->ParentForm();
    return result;
}

// For callers that can't go on without a form. It throws EInvalidOperation with the control's
// name, so its result is never null.
vcl::TCustomForm* RequireParentForm(vcl::TControl* Window) {
    vcl::TCustomForm* form = ParentFormOf(Window);
    if (!form) throw rtl::EInvalidOperation(rtl::Format(String::fromUtf16(STBarDockNoParentForm), {Window->Name()}));
    return form;
}

vcl::TCustomForm* MDIParentOf(vcl::TCustomForm* Form) { return Form; }

// On a top-level window GWLP_HWNDPARENT sets the owner, not the parent. The owner decides which
// window the frame stays above and with which it is destroyed.
void SetWindowOwner(HWND Wnd, HWND Owner) { SetWindowLongPtrW(Wnd, GWLP_HWNDPARENT, LONG_PTR(Owner)); }

// Finds a window of this thread that can take over the activation. An ordinary window is
// preferred; a topmost one is used only if there is no other, and the result is null if nothing
// qualifies.
HWND FindOtherThreadWindow(HWND Wnd) {
    struct Search {
        HWND exclude, app, notTopmost = nullptr, topmost = nullptr;
    } s{Wnd, ApplicationWindow()};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if (h == s->exclude || h == s->app || !IsWindowVisible(h) || !IsWindowEnabled(h)) return TRUE;
            if (GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) {
                // Remembers the first topmost candidate as a fallback and lets the enumeration run
                // on, while an ordinary window ends it at once by returning FALSE.
                if (!s->topmost) s->topmost = h;
                return TRUE;
            }
            s->notTopmost = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.notTopmost ? s.notTopmost : s.topmost;
}

// Also true when A and W are the same window. GetParent steps from a popup to its owner, so the
// chain covers owners as well as parents.
bool IsWindowInChain(HWND A, HWND W) {
    for (HWND w = W; w; w = GetParent(w))
        if (w == A) return true;
    return false;
}

void RedrawWholeWindow(HWND Wnd) { RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_NOCHILDREN); }

// Runs its own message loop from the press to the release. StateProc is told whether the cursor is
// over the button, and the result is true only for a release inside ScreenRect. StateProc(false)
// is called on the way out, also after an exception.
bool TrackCloseButton(HWND Wnd, const TRect& ScreenRect, const std::function<void(bool Pressed)>& StateProc) {
    auto inside = [&] {
        POINT p;
        GetCursorPos(&p);
        return ScreenRect.Contains(TPoint(p.x, p.y));
    };
    bool result = false;
    StateProc(inside());
    SetCapture(Wnd);
    try {
        // Losing the capture, for instance to another window, ends the loop and counts as a
        // cancelled click because result is still false.
        while (GetCapture() == Wnd) {
            MSG msg;
            const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == -1) break;
            if (!got) {
                // WM_QUIT has been taken off the queue here, so it is posted again for the outer
                // message loop. Otherwise the program would not end.
                PostQuitMessage(int(msg.wParam));
                break;
            }
            switch (msg.message) {
            // Keys and the other mouse buttons are swallowed while the button is held, so they
            // can't trigger commands in the middle of the click.
            case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
            case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
                break;
            case WM_MOUSEMOVE: StateProc(inside()); break;
            // A new left press means that the release was missed. Tracking ends without a click.
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK: goto done;
            case WM_LBUTTONUP:
                result = inside();
                goto done;
            default:
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    done:;
    } catch (...) {
        if (GetCapture() == Wnd) ReleaseCapture();
        StateProc(false);
        throw;
    }
    if (GetCapture() == Wnd) ReleaseCapture();
    StateProc(false);
    return result;
}

// ---- the dockable window ----

TBarCustomDockableWindow::TBarCustomDockableWindow(rtl::TComponent* AOwner) : vcl::TCustomControl(AOwner) {
    // The window starts its own drag in MouseDown, so the class library's automatic mouse capture
    // is switched off below. It is not opaque either, because the dock's background may show
    // through.
    FControlStyle.Include(vcl::csAcceptsControls).Include(vcl::csClickEvents).Include(vcl::csSetCaption)
        .Include(vcl::csDoubleClicks);
    FControlStyle.Exclude(vcl::csCaptureMouse).Exclude(vcl::csOpaque);
    FDockableWindowStyles = {tbdsResizeEightCorner, tbdsResizeClipCursor};
    SetColor(vcl::clBtnFace);
    // In the designer no hooks are installed, so visibility there does not follow activation or
    // the parent form. The codes listed are the ones DockableWindowHookProc handles.
    if (!ComponentState().Contains(rtl::csDesigning)) {
        InstallHookProcedure(this, DockableWindowHookProc,
                             {hpSendActivate, hpSendActivateApp, hpSendWindowPosChanged, hpPreDestroy});
        InitTrackMouseEvent();
    }
}

TBarCustomDockableWindow::~TBarCustomDockableWindow() {
    // Sets csDestroying first, so the SetParent call below raises no docking events on a
    // half-destroyed object.
    Destroying();
    // The class library would take the window off its parent first; docks and the frame must not
    // keep it once it is half gone.
    if (FParent) SetParent(nullptr);
    UpdateThreadFloatingList(false);
    // With FUseLastDock on, SetParent leaves the window in its last dock's list on purpose. That
    // entry has to be removed here, or the dock would keep a dangling pointer.
    if (FLastDock) FLastDock->UpdateDockList(false, this);
    if (FCurrentDock) FCurrentDock->UpdateDockList(false, this);
    FDockForms.reset();
    delete FFloatParent;
    FFloatParent = nullptr;
    UninstallHookProcedure(this, DockableWindowHookProc);
}

// Forgets a dock that is going away without calling into it. FDocked falls together with
// FCurrentDock, because code throughout the class uses FCurrentDock unchecked once FDocked is
// true.
void TBarCustomDockableWindow::DockFreed(TBarDock* Dock) {
    if (FDefaultDock == Dock) FDefaultDock = nullptr;
    if (FLastDock == Dock) FLastDock = nullptr;
    if (FCurrentDock == Dock) {
        FCurrentDock = nullptr;
        FDocked = false;
    }
}

// Can be called repeatedly with the same value: a window is not entered twice, and removing an
// absent one does nothing.
void TBarCustomDockableWindow::UpdateThreadFloatingList(bool Floating) {
    auto& list = FloatingList();
    auto it = std::find(list.begin(), list.end(), this);
    if (Floating && it == list.end()) list.push_back(this);
    if (!Floating && it != list.end()) list.erase(it);
}

// Calls nest. While the count is above zero RecalcArrangement only sets FArrangeNeeded, and the
// EndUpdate that brings it back to zero does one arrangement for all the requests.
void TBarCustomDockableWindow::BeginUpdate() { ++FDisableArrange; }

void TBarCustomDockableWindow::EndUpdate() {
    if (--FDisableArrange == 0 && FArrangeNeeded) RecalcArrangement();
}

// A docked window can be dragged only if its dock allows it; a floating one always can. A window
// placed directly on a form is neither and stays put.
bool TBarCustomDockableWindow::IsMovable() {
    return (FDocked && FCurrentDock->AllowDrag()) || FFloating;
}

// The floating frame is an internal helper, so it is not reported as a parent. GetParentComponent
// follows the same rule, and the two must agree.
bool TBarCustomDockableWindow::HasParent() const {
    return !dynamic_cast<TBarFloatingWindowParent*>(FParent) && vcl::TCustomControl::HasParent();
}

rtl::TComponent* TBarCustomDockableWindow::GetParentComponent() const {
    if (dynamic_cast<TBarFloatingWindowParent*>(FParent)) return nullptr;
    return vcl::TCustomControl::GetParentComponent();
}

// ---- metrics ----

TPoint TBarCustomDockableWindow::GetNonClientSize() {
    // Only a docked window draws its own border and handle. With a border of 2 and a handle of 9
    // the result is (13, 4) in a horizontal dock and (4, 13) in a vertical one.
    if (!FDocked) return TPoint(0, 0);
    const int b2 = 2 * DockedBorderWidth();
    TPoint result(b2, b2);
    if (FCurrentDock->AllowDrag()) {
        const int handle = DragHandleThickness(FCloseButtonWhenDocked, FDragHandleStyle);
        if (FCurrentDock->Vertical())
            result.Y += handle;
        else
            result.X += handle;
    }
    return result;
}

// Tells MouseDown whether a click belongs to a child. Hidden children and those that
// IsChildTransparent reports do not count, so the window can still be dragged by them.
void TBarCustomDockableWindow::HitTestChildControls(const TPoint& P, bool& Found) {
    Found = false;
    for (int i = 0; i < ControlCount(); ++i) {
        vcl::TControl* c = Controls(i);
        if (c->Visible() && !IsChildTransparent(c) && c->BoundsRect().Contains(P)) {
            Found = true;
            return;
        }
    }
}

// Gives the button in window coordinates, at the right end of the handle in a vertical dock and at
// its top in a horizontal one. With border 2, handle 12, client width 50 and no scaling, the
// vertical case gives b = 9 and x from 43 to 52, which is the client's right edge.
TRect TBarCustomDockableWindow::DockedCloseButtonRect(bool LeftRight) {
    const int b = DragHandleThickness(FCloseButtonWhenDocked, FDragHandleStyle) - 3;
    const int border = DockedBorderWidth();
    if (LeftRight) {
        const int x = ClientWidth() + border - b, y = border + ScaleForDPI(1);
        return TRect(x, y, x + b, y + b);
    }
    const int x = border + ScaleForDPI(1), y = border;
    return TRect(x, y, x + b, y + b);
}

TPoint TBarCustomDockableWindow::GetFloatingBorderSize() {
    if (FResizable) return TPoint(GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME));
    return TPoint(GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYFIXEDFRAME));
}

// Takes the orientation as an argument and does not look at FCurrentDock, so it can answer for an
// orientation the window is not docked in at the moment.
void TBarCustomDockableWindow::GetDockedNCArea(TPoint& TopLeft, TPoint& BottomRight, bool LeftRight) {
    const int b = DockedBorderWidth();
    TopLeft = TPoint(b, b);
    BottomRight = TPoint(b, b);
    const int handle = DragHandleThickness(FCloseButtonWhenDocked, FDragHandleStyle);
    if (LeftRight)
        TopLeft.Y += handle;
    else
        TopLeft.X += handle;
}

// S goes in as a client size and comes out as an outer size. With border 2 and handle 9, (100, 20)
// becomes (113, 24) for a horizontal dock.
void TBarCustomDockableWindow::AddDockedNCAreaToSize(TPoint& S, bool LeftRight) {
    TPoint tl, br;
    GetDockedNCArea(tl, br, LeftRight);
    S.X += tl.X + br.X;
    S.Y += tl.Y + br.Y;
}

void TBarCustomDockableWindow::GetFloatingNCArea(TPoint& TopLeft, TPoint& BottomRight) {
    const TPoint border = GetFloatingBorderSize();
    TopLeft = border;
    // The caption adds to the top only. SetBounds relies on these sizes to fit the frame around
    // the window.
    if (FShowCaption) TopLeft.Y += SmallCaptionHeight();
    BottomRight = border;
}

void TBarCustomDockableWindow::AddFloatingNCAreaToSize(TPoint& S) {
    TPoint tl, br;
    GetFloatingNCArea(tl, br);
    S.X += tl.X + br.X;
    S.Y += tl.Y + br.Y;
}

// ---- setters ----

void TBarCustomDockableWindow::RefreshFrame() {
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again, so WMNCCalcSize computes the client
    // area anew. The other flags leave position, size, z-order and activation alone.
    if (HandleAllocated())
        SetWindowPos(WindowHandle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

void TBarCustomDockableWindow::ArrangeDock() {
    if (FDocked) FCurrentDock->ArrangeToolbars();
}

void TBarCustomDockableWindow::SetAutoResize(bool Value) {
    FAutoResize = Value;
    // Switching the option on fits the window to its contents at once; switching it off leaves the
    // present size.
    if (Value) RecalcArrangement();
}

void TBarCustomDockableWindow::SetBorderStyle(vcl::TBorderStyle Value) {
    FBorderStyle = Value;
    if (FDocked) RefreshFrame();
}

void TBarCustomDockableWindow::SetDragHandleStyle(TBarDragHandleStyle Value) {
    FDragHandleStyle = Value;
    if (FDocked) {
        // The handle's thickness is part of the non-client area. The frame is recomputed first,
        // then the dock lays out its windows with the new outer size.
        RefreshFrame();
        ArrangeDock();
    }
}

void TBarCustomDockableWindow::SetCloseButtonWhenDocked(bool Value) {
    FCloseButtonWhenDocked = Value;
    if (FDocked) {
        RefreshFrame();
        ArrangeDock();
    }
}

void TBarCustomDockableWindow::SetCloseButton(bool Value) {
    FCloseButton = Value;
    // This button belongs to the floating frame. The one drawn in a dock has its own property,
    // FCloseButtonWhenDocked.
    if (FFloating && FFloatParent) FFloatParent->RepaintFrameParts({tbfpCaption, tbfpCloseButton});
}

void TBarCustomDockableWindow::SetCurrentDock(TBarDock* Value) {
    // Ignored during loading. Later, a null dock puts the window directly on its parent form; it
    // does not make it float.
    if (ComponentState().Contains(rtl::csLoading)) return;
    if (Value)
        SetParent(Value);
    else
        SetParent(RequireParentForm(this));
}

void TBarCustomDockableWindow::SetDefaultDock(TBarDock* Value) {
    FDefaultDock = Value;
    // Asks to be told when the dock is freed, so Notification can clear the pointer.
    if (Value) Value->FreeNotification(this);
}

void TBarCustomDockableWindow::SetDockPos(int Value) {
    FDockPos = Value;
    ArrangeDock();
}

void TBarCustomDockableWindow::SetDockRow(int Value) {
    FDockRow = Value;
    ArrangeDock();
}

void TBarCustomDockableWindow::SetFullSize(bool Value) {
    FFullSize = Value;
    ArrangeDock();
}

void TBarCustomDockableWindow::SetStretch(bool Value) {
    FStretch = Value;
    ArrangeDock();
}

void TBarCustomDockableWindow::SetFloatingMode(TBarFloatingMode Value) {
    FFloatingMode = Value;
    // The mode decides the frame's owner, its z-order and its topmost state, and
    // CMShowingChangedMsg sets them up again.
    if (HandleAllocated()) Perform(vcl::CM_SHOWINGCHANGED);
}

void TBarCustomDockableWindow::SetFloatingPosition(const TPoint& Value) {
    // The position is stored in any case. If the window is not floating now, SetParent uses it the
    // next time the frame becomes the parent.
    FFloatingPosition = Value;
    if (FFloating && FFloatParent && FParent == FFloatParent)
        FFloatParent->SetBounds(Value.X, Value.Y, FFloatParent->Width(), FFloatParent->Height());
}

void TBarCustomDockableWindow::SetHideWhenInactive(bool Value) {
    FHideWhenInactive = Value;
    SyncVisibility();
}

void TBarCustomDockableWindow::SetResizable(bool Value) {
    FResizable = Value;
    if (FFloating && FFloatParent) FFloatParent->RecreateWnd();
}

void TBarCustomDockableWindow::SetShowCaption(bool Value) {
    FShowCaption = Value;
    if (FFloating && FFloatParent && FFloatParent->HandleAllocated()) {
        // Windows first recomputes the frame's non-client area. The arrangement then resizes the
        // frame through SetBounds, where GetFloatingNCArea sees the new FShowCaption.
        SetWindowPos(FFloatParent->WindowHandle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        RecalcArrangement();
    }
}

void TBarCustomDockableWindow::SetUseLastDock(bool Value) {
    FUseLastDock = Value;
    // Switching on takes the current dock, which is null when undocked and so clears any earlier
    // last dock. Switching off clears it as well.
    SetLastDock(Value ? FCurrentDock : nullptr);
}

void TBarCustomDockableWindow::SetLastDock(TBarDock* Value) {
    // While the window is docked and the option is on, the last dock is always the current one,
    // whatever the caller passes.
    if (FUseLastDock && FDocked) Value = FCurrentDock;
    if (Value == FLastDock) return;
    // A dock that is still the parent keeps the window in its list; any other former last dock has
    // to drop it.
    if (FLastDock && FLastDock != FParent) FLastDock->UpdateDockList(false, this);
    FLastDock = Value;
    if (Value) {
        // Assigning a last dock also turns the option on. The dock then lists the window even
        // while it floats elsewhere.
        FUseLastDock = true;
        Value->FreeNotification(this);
        Value->UpdateDockList(true, this);
    }
}

void TBarCustomDockableWindow::AddDockForm(vcl::TCustomForm* Form) {
    if (!Form) return;
    // The list is made with the first form. Null and repeated forms are ignored, and
    // FreeNotification lets a form be taken out when it is freed.
    if (!FDockForms) FDockForms = std::make_unique<std::vector<vcl::TCustomForm*>>();
    if (std::find(FDockForms->begin(), FDockForms->end(), Form) != FDockForms->end()) return;
    FDockForms->push_back(Form);
    Form->FreeNotification(this);
}

void TBarCustomDockableWindow::RemoveDockForm(vcl::TCustomForm* Form) {
    if (!FDockForms) return;
    FDockForms->erase(std::remove(FDockForms->begin(), FDockForms->end(), Form), FDockForms->end());
}

void TBarCustomDockableWindow::DockChangingHidden(bool Floating, TBarDock* DockingTo) {
    if (!ComponentState().Contains(rtl::csDestroying)) OnDockChangingHidden(this, Floating, DockingTo);
}

TBarFloatingWindowParentClass TBarCustomDockableWindow::FloatingParentClass() {
    return TBarFloatingWindowParentClass::Of<TBarFloatingWindowParent>();
}

// ---- placement ----

void TBarCustomDockableWindow::FreeUnusedFloatParent() {
    // The frame is freed only when it is no longer the parent. The member is cleared before the
    // delete, so nothing called while the frame is destroyed can reach it through this window.
    if (FFloatParent && FParent != FFloatParent) {
        TBarFloatingWindowParent* frame = FFloatParent;
        FFloatParent = nullptr;
        delete frame;
    }
}

// Every docking, undocking and floating change passes through here. The window is hidden, taken
// off the old parent, attached to the new one with the same handle, registered with the docks,
// arranged once and shown again. OnDockChanging and OnRecreating come before the move, OnRecreated
// and OnDockChanged after it.
void TBarCustomDockableWindow::SetParent(vcl::TWinControl* AParent) {
    auto* oldDock = dynamic_cast<TBarDock*>(FParent);
    auto* newDock = dynamic_cast<TBarDock*>(AParent);
    const bool newFloating = dynamic_cast<TBarFloatingWindowParent*>(AParent) != nullptr;
    // Derives the three state fields from the actual FParent, so they can't disagree with it or
    // with each other.
    auto refresh = [this] {
        FCurrentDock = dynamic_cast<TBarDock*>(FParent);
        FDocked = FCurrentDock != nullptr;
        FFloating = dynamic_cast<TBarFloatingWindowParent*>(FParent) != nullptr;
    };
    // Nothing moves, so no events are raised; only the state fields and the thread's list are
    // brought up to date.
    if (AParent == FParent) {
        refresh();
        UpdateThreadFloatingList(FFloating);
        return;
    }
    const bool destroying = ComponentState().Contains(rtl::csDestroying);
    if (!destroying && AParent) {
        OnDockChanging(this, newFloating, newDock);
        OnRecreating(this);
    }
    {
        // A raised FHidden makes ShouldBeShown false, so the next call hides the window for the
        // time of the move. FDisableOnMove holds back OnMove for the steps in between.
        TCounter hidden(FHidden), disableOnMove(FDisableOnMove);
        SyncVisibility();
        if (oldDock) oldDock->BeginUpdate();
        if (newDock) newDock->BeginUpdate();
        // Locals are destroyed in reverse order. The window's own EndUpdate therefore runs first,
        // while the docks are still held, and then the new dock and the old dock lay out once
        // each.
        struct TDockBrackets {
            TBarDock *Old, *New;
            ~TDockBrackets() {
                if (New) New->EndUpdate();
                if (Old) Old->EndUpdate();
            }
        } brackets{oldDock, newDock};
        // Tells SetBounds that size changes in this scope come from the placement itself, so
        // BoundsSizeChanging is not called for them.
        TCounter updating(FUpdatingBounds);
        if (AParent) DockChangingHidden(newFloating, newDock);
        BeginUpdate();
        struct TEnd {
            TBarCustomDockableWindow* W;
            ~TEnd() { W->EndUpdate(); }
        } endUpdate{this};
        FCurrentSize = 0;
        if (oldDock) {
            // When the old dock is also the remembered last dock, the window stays in its list so
            // that it can return there.
            if (!(FUseLastDock && FLastDock == oldDock)) oldDock->UpdateDockList(false, this);
            oldDock->UpdateVisibleList(this, true);
        }
        if (AParent) {
            // The window handle survives the move: it is kept aside while the class library takes the
            // control off its old parent, then given to the new one.
            const HWND saved = FHandle;
            try {
                // With FHandle empty the class library finds no window to destroy when the control
                // leaves its old parent.
                FHandle = nullptr;
                vcl::TCustomControl::SetParent(nullptr);
                // The state must be right before the handle moves: SWP_FRAMECHANGED below sends
                // WM_NCCALCSIZE, and WMNCCalcSize reads FDocked and FCurrentDock.
                FCurrentDock = newDock;
                FDocked = newDock != nullptr;
                FFloating = newFloating;
                FHandle = saved;
                if (saved) {
                    ::SetParent(saved, AParent->Handle());
                    SetWindowPos(saved, nullptr, 0, 0, 0, 0,
                                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                }
                vcl::TCustomControl::SetParent(AParent);
            } catch (...) {
                // After a failure the handle is put back if the window still exists, and the state
                // is read from whatever parent the control has ended up with.
                if (!FHandle && saved && IsWindow(saved)) FHandle = saved;
                refresh();
                throw;
            }
        } else {
            vcl::TCustomControl::SetParent(nullptr);
            refresh();
        }
        FEffectiveDockRow = -1;
        // During smooth dragging the frame is kept even though the window has left it.
        if (!FSmoothDragging) FreeUnusedFloatParent();
        if (newDock) {
            // SetLastDock enters the window in the dock's list when the dock changes; when it is
            // the same dock, the entry was never removed. During smooth dragging FLastDock stays
            // untouched, so the window is entered directly.
            if (FUseLastDock && !FSmoothDragging) {
                SetLastDock(newDock);
                newDock->UpdateVisibleList(this, false);
            } else
                newDock->UpdateDockList(true, this);
        }
        UpdateThreadFloatingList(newFloating);
        if (newFloating) {
            auto* frame = static_cast<TBarFloatingWindowParent*>(AParent);
            // Only the position is applied here. The size follows from the arrangement, through
            // SetBounds.
            frame->SetBounds(FFloatingPosition.X, FFloatingPosition.Y, frame->Width(), frame->Height());
        }
        // FDisableArrange is still raised, so this only marks the arrangement as needed. It is
        // done when the matching EndUpdate brings the count to zero.
        RecalcArrangement();
    }
    // FHidden has been lowered again, so the window appears in its final place and at its final
    // size.
    SyncVisibility();
    if (FParent) DoMoved();
    if (!destroying && AParent) {
        OnRecreated(this);
        OnDockChanged(this);
    }
}

// In the designer a window never gets a floating frame: both values put it on the parent form.
void TBarCustomDockableWindow::SetFloating(bool Value) {
    if (FFloating == Value) return;
    if (!Value || ComponentState().Contains(rtl::csDesigning)) {
        SetParent(RequireParentForm(this));
        return;
    }
    vcl::TCustomForm* form = RequireParentForm(this);
    if (!FFloatParent) {
        TBarFloatingWindowParent* frame = FloatingParentClass().Create();
        // Until FFloatParent is set nothing else holds the new frame, so a failure during its
        // setup has to delete it here.
        try {
            frame->FDockableWindow = this;
            frame->SetBorderStyle(vcl::bsToolWindow);
            frame->SetShowHint(true);
            frame->SetVisible(true);
        } catch (...) {
            delete frame;
            throw;
        }
        FFloatParent = frame;
    }
    // The frame is told when the form is freed, since it keeps a reference to it.
    form->FreeNotification(FFloatParent);
    FFloatParent->SetParentForm(form);
    FFloatParent->SetCaption(Caption());
    SetParent(FFloatParent);
    // Goes through the override below, which gives the frame the outer size that fits the window.
    SetBounds(0, 0, Width(), Height());
}

// While floating, the position passed in is ignored: the window stays at (0, 0) in its frame, and
// the frame is resized around it. With a border of 4 and a caption of 18, a window of 100 by 30
// gives a frame of 108 by 56.
void TBarCustomDockableWindow::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (FFloating && !ComponentState().Contains(rtl::csDesigning)) {
        if (FFloatParent && FParent == FFloatParent) {
            TPoint tl, br;
            GetFloatingNCArea(tl, br);
            FFloatParent->SetBounds(FFloatParent->Left(), FFloatParent->Top(), AWidth + tl.X + br.X,
                                    AHeight + tl.Y + br.Y);
        }
        ALeft = 0;
        ATop = 0;
    }
    // Runs for resizes asked for from outside. SetParent and ApplyArrangedSize raise
    // FUpdatingBounds around their own changes.
    if (FUpdatingBounds == 0 && (AWidth != Width() || AHeight != Height())) BoundsSizeChanging(AWidth, AHeight);
    vcl::TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// Only a window placed directly on a form with FAutoResize off keeps the size it was given.
bool TBarCustomDockableWindow::SizesItself() { return FAutoResize || FDocked || FFloating; }

void TBarCustomDockableWindow::RecalcArrangement() {
    // Requests made too early are remembered in FArrangeNeeded. Loaded makes a fresh call once
    // streaming is done, and SetParent makes one once there is a parent.
    if (FDisableArrange > 0 || ComponentState().Contains(rtl::csLoading) || !FParent) {
        FArrangeNeeded = true;
        return;
    }
    FArrangeNeeded = false;
    const TPoint s = ArrangeContents(true, DockKindOf(FCurrentDock, FFloating), FFloating, FCurrentDock);
    if (SizesItself()) ApplyArrangedSize(s);
}

void TBarCustomDockableWindow::ApplyArrangedSize(TPoint Size) {
    // In a dock the bounds depend on the neighbours as well, so the dock places the window and
    // Size is not used here.
    if (FDocked) {
        FCurrentDock->ArrangeToolbars();
        return;
    }
    const TPoint nc = GetNonClientSize();
    int w = Size.X + nc.X, h = Size.Y + nc.Y;
    if (!FFloating) {
        // A window anchored to both opposite sides keeps its extent in that direction, because
        // there the anchors decide the size.
        if (Anchors().Contains(vcl::akLeft) && Anchors().Contains(vcl::akRight)) w = Width();
        if (Anchors().Contains(vcl::akTop) && Anchors().Contains(vcl::akBottom)) h = Height();
    }
    TCounter updating(FUpdatingBounds);
    SetBounds(Left(), Top(), w, h);
}

void TBarCustomDockableWindow::DefineProperties(rtl::TFiler* Filer) {
    vcl::TCustomControl::DefineProperties(Filer);
    // Marks data that was written by a running program. Loaded uses it to tell a saved floating
    // position from bounds that came out of the designer.
    Filer->DefineProperty(QStringLiteral("SavedAtRunTime"),
                          rtl::TReaderProc([this](rtl::TReader* Reader) { FSavedAtRunTime = Reader->ReadBoolean(); }),
                          rtl::TWriterProc([](rtl::TWriter* Writer) { Writer->WriteBoolean(true); }),
                          !ComponentState().Contains(rtl::csDesigning));
}

void TBarCustomDockableWindow::Loaded() {
    vcl::TCustomControl::Loaded();
    if (!ComponentState().Contains(rtl::csDesigning) && dynamic_cast<TBarFloatingWindowParent*>(FParent) &&
        !FSavedAtRunTime) {
        // Bounds written at design time are client coordinates of the parent form.
        if (vcl::TCustomForm* form = ParentFormOf(this)) {
            // With the form's client area at (200, 150) on screen and the window designed at (10,
            // 20), it floats at (210, 170).
            const TPoint p = form->ClientToScreen(TPoint(Left(), Top()));
            SetFloatingPosition(p);
            MoveOnScreen(false);
        }
    }
    PrepareAfterLoad();
    RecalcArrangement();
}

// Moves the frame by the smallest distance that brings it into the monitor's rectangle. With
// OnlyIfFullyOffscreen a frame that is partly visible is left where the user put it.
void TBarCustomDockableWindow::MoveOnScreen(bool OnlyIfFullyOffscreen) {
    if (!FFloating || !FFloatParent) return;
    TRect r = FFloatParent->BoundsRect();
    const TRect wa = MonitorRectForRect(r, true);
    if (OnlyIfFullyOffscreen) {
        // The comparisons are strict, so a frame that merely touches the edge counts as fully off
        // screen.
        const bool intersects = r.Left < wa.Right && wa.Left < r.Right && r.Top < wa.Bottom && wa.Top < r.Bottom;
        if (intersects) return;
    }
    int dx = 0, dy = 0;
    if (r.Right > wa.Right) dx = wa.Right - r.Right;
    if (r.Bottom > wa.Bottom) dy = wa.Bottom - r.Bottom;
    // Left and top are corrected last and win when the frame is too large. In an area from 0 to
    // 1000 a frame from -50 to 1150 first gets dx = -150, then dx = 50, so its left edge ends at
    // 0.
    if (r.Left + dx < wa.Left) dx = wa.Left - r.Left;
    if (r.Top + dy < wa.Top) dy = wa.Top - r.Top;
    FFloatParent->SetBounds(r.Left + dx, r.Top + dy, r.Width(), r.Height());
}

// An undocked window goes to its last dock, or failing that to its default dock; with neither,
// nothing happens. A docked one floats only if FDockMode is dmCanFloat.
void TBarCustomDockableWindow::ToggleFloating() {
    if (!FDocked) {
        if (FLastDock)
            SetParent(FLastDock);
        else if (FDefaultDock) {
            FDockRow = 0;
            FDockPos = ScaleForDPI(-8);
            SetParent(FDefaultDock);
        }
    } else if (FDockMode == dmCanFloat) {
        SetFloating(true);
        MoveOnScreen(true);
    }
}

// OnCloseQuery can refuse, and then nothing changes and the result is false. Otherwise the window
// is hidden, not freed, and OnClose runs once it is hidden.
bool TBarCustomDockableWindow::QueryCloseAndHide() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    if (!canClose) return false;
    Hide();
    OnClose(this);
    return true;
}

void TBarCustomDockableWindow::DoMoved() {
    if (!ComponentState().Contains(rtl::csLoading) && FDisableOnMove == 0) OnMove(this);
}

// Sends the message that a right click normally causes, with screen coordinates. WORD keeps the
// low 16 bits, so -10 travels as 0xFFF6 and the receiver can restore the sign.
void TBarCustomDockableWindow::SendNCContextMenu(int X, int Y) {
    if (HandleAllocated())
        SendMessageW(WindowHandle(), WM_CONTEXTMENU, WPARAM(WindowHandle()), MAKELPARAM(WORD(X), WORD(Y)));
}

void TBarCustomDockableWindow::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
    vcl::TCustomControl::Notification(AComponent, Operation);
    // Only removals matter. The pointers to a component being freed are cleared, and FDocked falls
    // with FCurrentDock as in DockFreed.
    if (Operation != rtl::opRemove) return;
    if (AComponent == FDefaultDock) FDefaultDock = nullptr;
    if (AComponent == FLastDock) FLastDock = nullptr;
    if (AComponent == FCurrentDock) {
        FCurrentDock = nullptr;
        FDocked = false;
    }
    if (AComponent == FFloatParent) FFloatParent = nullptr;
    if (FDockForms) RemoveDockForm(static_cast<vcl::TCustomForm*>(static_cast<void*>(AComponent)));
}

HPALETTE TBarCustomDockableWindow::GetPalette() {
    return FDocked ? FCurrentDock->GetPalette() : vcl::TCustomControl::GetPalette();
}

// ---- visibility while floating ----

bool TBarCustomDockableWindow::ShouldBeShown() {
    if (!Showing() || FHidden != 0) return false;
    if (!FFloating || ComponentState().Contains(rtl::csDesigning)) return true;
    // Only this mode follows the parent form: hiding or minimizing the form hides the floating
    // window too. FHideWhenInactive applies to every floating mode.
    if (FFloatingMode == fmOnTopOfParentForm) {
        vcl::TCustomForm* form = ParentFormOf(this);
        if (!form || !form->HandleAllocated() || !ShownBit(form->WindowHandle())) return false;
        if (IsMinimizedChain(form->WindowHandle())) return false;
    }
    if (FHideWhenInactive && !ApplicationIsActive()) return false;
    return true;
}

// Cheap to call at any time: the message is sent only when the style bit differs from the wanted
// state. If a floating window is already shown, only its caption is checked.
void TBarCustomDockableWindow::SyncVisibility() {
    if (!HandleAllocated()) return;
    if (ShownBit(WindowHandle()) != ShouldBeShown())
        Perform(vcl::CM_SHOWINGCHANGED);
    else if (ShownBit(WindowHandle()) && FFloating)
        RefreshCaptionState();
}

void TBarCustomDockableWindow::SyncTopmost() {
    if (!FFloatParent || !FFloatParent->HandleAllocated()) return;
    const HWND frame = FFloatParent->WindowHandle();
    bool topmost = FFloatingMode == fmOnTopOfAllForms;
    if (!topmost) {
        // In the other modes the frame copies its owner's topmost state, so it can stay above a
        // form that is itself topmost.
        const HWND owner = GetWindow(frame, GW_OWNER);
        topmost = owner && (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST);
    }
    // The state is changed only when it differs, because SetWindowPos would otherwise restack the
    // frame for nothing.
    if (bool(GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_TOPMOST) != topmost)
        SetWindowPos(frame, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Decides whether the frame's caption is drawn active or inactive, and repaints the frame only
// when that changes.
void TBarCustomDockableWindow::RefreshCaptionState() {
    if (!FFloatParent || !FFloatParent->HandleAllocated()) return;
    const HWND active = GetActiveWindow();
    // A menu popup over the frame keeps the caption as it is.
    if (active && dynamic_cast<IBarPopupWindow*>(vcl::FindControl(active))) return;
    const HWND frame = FFloatParent->WindowHandle();
    bool inactive = !ApplicationIsActive();
    if (!inactive && FFloatingMode == fmOnTopOfParentForm && GetWindow(frame, GW_OWNER) != ApplicationWindow()) {
        HWND a = active;
        // If another floating frame is active, its parent form stands in for it. Floating windows
        // of the same form thus look active together when the user clicks one of them.
        if (auto* other = dynamic_cast<TBarFloatingWindowParent*>(a ? vcl::FindControl(a) : nullptr))
            if (other->ParentForm() && other->ParentForm()->HandleAllocated()) a = other->ParentForm()->WindowHandle();
        bool related = false;
        // From the frame, GetParent leads to its owner and on upwards. The caption is active if
        // the active window is found on that chain.
        for (HWND w = frame; w && !related; w = GetParent(w)) related = w == a;
        inactive = !a || !related;
    }
    if (FInactiveCaption != inactive) {
        FInactiveCaption = inactive;
        FFloatParent->RepaintFrameParts({tbfpBorder, tbfpCaption, tbfpCloseButton});
    }
}

// Carries out what ShouldBeShown decides. When floating, the frame gets its owner, z-order,
// caption and topmost state before it is shown, so it does not appear in the wrong place in the
// stack; then the window itself is shown or hidden.
void TBarCustomDockableWindow::CMShowingChangedMsg(TMessage&) {
    if (!HandleAllocated()) return;
    const bool show = ShouldBeShown();
    if (auto* frame = dynamic_cast<TBarFloatingWindowParent*>(FParent); frame && frame->HandleAllocated()) {
        const HWND fw = frame->WindowHandle();
        if (show) {
            if (FFloatingMode == fmOnTopOfAllForms)
                SetWindowOwner(fw, ApplicationWindow());
            else if (vcl::TCustomForm* form = MDIParentOf(ParentFormOf(this)); form && form->HandleAllocated()) {
                const HWND fh = form->WindowHandle();
                if (GetWindow(fw, GW_OWNER) != fh) SetWindowOwner(fw, fh);
                // Directly below the nearest window above the form that the form does not own.
                const bool frameTopmost = GetWindowLongW(fw, GWL_EXSTYLE) & WS_EX_TOPMOST;
                HWND insertAfter = HWND_TOP;
                // Goes upwards from the form. With A above T above the form, and T owned by the
                // form, T is skipped and the frame is put just below A, so it lies above both T
                // and the form. If nothing fits, HWND_TOP is used.
                for (HWND above = GetWindow(fh, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
                    if (above == fw) continue;
                    bool owned = false, passOver = false;
                    for (HWND o = GetWindow(above, GW_OWNER); o; o = GetWindow(o, GW_OWNER)) {
                        if (o == fh) owned = true;
                        // A topmost frame also skips windows that have an ordinary window among
                        // their owners, so it is not placed relative to them.
                        if (frameTopmost && !(GetWindowLongW(o, GWL_EXSTYLE) & WS_EX_TOPMOST)) passOver = true;
                    }
                    if (!owned && !passOver) {
                        insertAfter = above;
                        break;
                    }
                }
                SetWindowPos(fw, insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            }
            RefreshCaptionState();
        }
        // Must follow the change of owner, because SyncTopmost reads the owner's topmost state.
        SyncTopmost();
        frame->FShouldShow = show;
        frame->Perform(vcl::CM_SHOWINGCHANGED);
    }
    const HWND wnd = WindowHandle();
    // Read before the window is hidden, since hiding can already change the active window.
    const bool wasActive = GetActiveWindow() == wnd;
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    // If this window was active, the activation is passed to another window of the thread.
    if (!show && wasActive)
        if (HWND other = FindOtherThreadWindow(wnd)) SetActiveWindow(other);
}

void TBarCustomDockableWindow::CMVisibleChangedMsg(TMessage& Message) {
    // A docked window's dock brings its list of visible windows up to date before the class
    // library handles the change; OnVisibleChanged comes last.
    if (!ComponentState().Contains(rtl::csDesigning) && FDocked) FCurrentDock->UpdateVisibleList(this, false);
    vcl::TCustomControl::Dispatch(Message);
    OnVisibleChanged(this);
}

// ---- docked non-client area ----

void TBarCustomDockableWindow::WMNCCalcSize(TMessage& Message) {
    Message.Result = 0;
    if (!FDocked) return;
    RECT* r = reinterpret_cast<RECT*>(Message.LParam);
    const int b = DockedBorderWidth();
    // What is cut off here must match GetNonClientSize. A window of 120 by 30 in a horizontal
    // dock, with border 2 and handle 9, gets a client area from (11, 2) to (118, 28).
    InflateRect(r, -b, -b);
    if (FCurrentDock->AllowDrag()) {
        const int handle = DragHandleThickness(FCloseButtonWhenDocked, FDragHandleStyle);
        if (FCurrentDock->Vertical())
            r->top += handle;
        else
            r->left += handle;
    }
}

void TBarCustomDockableWindow::WMNCHitTest(TMessage& Message) {
    // The default answer comes first. In a dock, whatever is not client area becomes
    // HT_TB2k_Border or HT_TB2k_Close, the codes that the other non-client handlers test for.
    vcl::TCustomControl::Dispatch(Message);
    if (!FDocked || Message.Result == HTCLIENT) return;
    Message.Result = HT_TB2k_Border;
    if (FCloseButtonWhenDocked && FCurrentDock->AllowDrag()) {
        RECT wr;
        GetWindowRect(WindowHandle(), &wr);
        const TPoint p = PointFromLParam(Message.LParam);
        if (DockedCloseButtonRect(FCurrentDock->Vertical()).Contains(TPoint(p.X - wr.left, p.Y - wr.top)))
            Message.Result = HT_TB2k_Close;
    }
}

void TBarCustomDockableWindow::WMSetCursorMsg(TMessage& Message) {
    // WParam is the window under the cursor, so a child's own cursor is not replaced.
    if (FDocked && FCurrentDock->AllowDrag() && reinterpret_cast<HWND>(Message.WParam) == WindowHandle() &&
        LOWORD(Message.LParam) == HT_TB2k_Border && FDragHandleStyle != dhNone) {
        POINT p;
        GetCursorPos(&p);
        RECT wr;
        GetWindowRect(WindowHandle(), &wr);
        // The distance is measured from the left edge, or from the top in a vertical dock, so the
        // move cursor appears over the handle and not along the rest of the border.
        const int along = FCurrentDock->Vertical() ? p.y - wr.top : p.x - wr.left;
        if (along < DockedBorderWidth() + DragHandleThickness(FCloseButtonWhenDocked, FDragHandleStyle)) {
            ::SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
            Message.Result = 1;
            return;
        }
    }
    vcl::TCustomControl::Dispatch(Message);
}

void TBarCustomDockableWindow::SetCloseButtonDown(bool Pressed) {
    // TrackCloseButton reports on every mouse move, and this test keeps an unchanged state from
    // being redrawn.
    if (FCloseButtonDown == Pressed) return;
    FCloseButtonDown = Pressed;
    RedrawDockedNCArea();
}

void TBarCustomDockableWindow::WMNCLButtonDown(TMessage& Message) {
    // A press on the border ends here even if the window can't be moved, and the default handling
    // never sees it. BeginMoving takes client coordinates as it does from MouseDown; over the
    // handle they are negative.
    if (Message.WParam == WPARAM(HT_TB2k_Border)) {
        if (IsMovable()) {
            const TPoint p = ScreenToClient(PointFromLParam(Message.LParam));
            BeginMoving(p.X, p.Y);
        }
        return;
    }
    if (Message.WParam == WPARAM(HT_TB2k_Close)) {
        RECT wr;
        GetWindowRect(WindowHandle(), &wr);
        TRect r = DockedCloseButtonRect(FCurrentDock && FCurrentDock->Vertical());
        // The button's rectangle is in window coordinates, but TrackCloseButton compares it with
        // the cursor's screen position.
        r = TRect(r.Left + wr.left, r.Top + wr.top, r.Right + wr.left, r.Bottom + wr.top);
        if (TrackCloseButton(WindowHandle(), r, [this](bool Pressed) { SetCloseButtonDown(Pressed); }))
            QueryCloseAndHide();
        return;
    }
    vcl::TCustomControl::Dispatch(Message);
}

void TBarCustomDockableWindow::WMNCLButtonDblClk(TMessage& Message) {
    if (Message.WParam == WPARAM(HT_TB2k_Border)) {
        if (IsMovable()) ToggleFloating();
        return;
    }
    vcl::TCustomControl::Dispatch(Message);
}

void TBarCustomDockableWindow::WMNCMouseMove(TMessage& Message) {
    vcl::TCustomControl::Dispatch(Message);
    // Windows ends a tracking request once it has sent the leave message, so it is renewed with
    // each move. TME_NONCLIENT asks for WM_NCMOUSELEAVE, which clears the highlight.
    StartMouseTracking(WindowHandle(), TME_LEAVE | TME_NONCLIENT);
    const bool hover = Message.WParam == WPARAM(HT_TB2k_Close);
    if (FCloseButtonHover != hover) {
        FCloseButtonHover = hover;
        RedrawDockedNCArea();
    }
}

void TBarCustomDockableWindow::ClearCloseHover() {
    if (!FCloseButtonHover) return;
    FCloseButtonHover = false;
    RedrawDockedNCArea();
}

void TBarCustomDockableWindow::RedrawDockedNCArea() {
    if (HandleAllocated() && IsWindowVisible(WindowHandle())) PaintDockedNCArea(false, nullptr, nullptr);
}

// The dock's background is anchored to the dock's parent: the rectangle of that parent's client
// area in this window's coordinates (its client coordinates, or window coordinates).
TRect TBarCustomDockableWindow::DockBackgroundRect(bool ClientCoords) {
    // A dock without a parent serves as its own anchor.
    vcl::TWinControl* anchor = FCurrentDock->Parent() ? FCurrentDock->Parent() : FCurrentDock;
    const TPoint anchorOrigin = anchor->ClientOrigin();
    TPoint origin = ClientOrigin();
    if (!ClientCoords && HandleAllocated()) {
        RECT wr;
        GetWindowRect(WindowHandle(), &wr);
        origin = TPoint(wr.left, wr.top);
    }
    // With the anchor at (100, 100) and the window at (130, 105) the rectangle starts at (-30,
    // -5), so the pattern continues across neighbouring bars without a break.
    const int dx = anchorOrigin.X - origin.X, dy = anchorOrigin.Y - origin.Y;
    return TRect(dx, dy, dx + anchor->ClientWidth(), dy + anchor->ClientHeight());
}

// Draws the border, the handle and the close button of a docked window. With DrawToDC it draws
// into the caller's DC, as printing needs; otherwise it draws into the window's own DC, limited to
// Clip.
void TBarCustomDockableWindow::PaintDockedNCArea(bool DrawToDC, HDC DC, HRGN Clip) {
    if (!FDocked || !HandleAllocated()) return;
    const HWND wnd = WindowHandle();
    HDC dc = DrawToDC ? DC : GetWindowDC(wnd);
    if (!DrawToDC) SelectNCPaintClipRgn(wnd, dc, Clip);
    RECT wr;
    GetWindowRect(wnd, &wr);
    RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    HBRUSH brush = CreateSolidBrush(vcl::ColorToRGB(Color()));
    const bool vertical = FCurrentDock->Vertical();
    const int border = DockedBorderWidth(), s1 = ScaleForDPI(1);
    const bool useBkg = FCurrentDock->BackgroundInUse() && FCurrentDock->BackgroundOnToolbars();

    // The client rectangle in window coordinates.
    RECT client;
    ::GetClientRect(wnd, &client);
    // Window DCs count from the outer top left corner, so the client rectangle is shifted by the
    // distance between that corner and the client origin.
    POINT origin{0, 0};
    ::ClientToScreen(wnd, &origin);
    OffsetRect(&client, origin.x - wr.left, origin.y - wr.top);

    if (FBorderStyle == vcl::bsSingle)
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    else
        FrameRect(dc, &r, brush);
    RECT r2 = r;
    InflateRect(&r2, -s1, -s1);
    if (!useBkg)
        FrameRect(dc, &r2, brush);
    else {
        const int saved = SaveDC(dc);
        // Limits the background to the ring between the outer line and the client area, so the
        // contents of the window are not painted over.
        IntersectClipRect(dc, r2.left, r2.top, r2.right, r2.bottom);
        ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
        FCurrentDock->DrawBackground(dc, DockBackgroundRect(false));
        RestoreDC(dc, saved);
    }

    if (FCurrentDock->AllowDrag()) {
        const int saved = SaveDC(dc);
        // The far end of the handle, measured along the client area: its width in a vertical dock,
        // its height otherwise, plus the near border.
        const int z = (vertical ? client.right - client.left : client.bottom - client.top) + border;
        const int s = DragHandleThickness(FCloseButtonWhenDocked, FDragHandleStyle);
        if (FDragHandleStyle != dhNone) {
            const int e = FDragHandleStyle == dhSingle ? 1 : 0;
            int across = border + DragHandleBarOffset(FCloseButtonWhenDocked, FDragHandleStyle);
            int from = border + e, to = z - e;
            // Shortens the bars to make room for the close button. In a vertical dock with border
            // 2, handle 12, client width 100, double style and no scaling, z is 102 and the bars
            // end at 92, while the button starts at 93.
            if (FCloseButtonWhenDocked) {
                if (vertical)
                    to -= s - border;
                else
                    from += s - border;
            }
            const int bars = FDragHandleStyle == dhDouble ? 2 : 1, width = ScaleForDPI(3);
            for (int i = 0; i < bars; ++i) {
                RECT bar = vertical ? RECT{from, across, to, across + width} : RECT{across, from, across + width, to};
                DrawEdge(dc, &bar, BDR_RAISEDINNER, BF_RECT | BF_SOFT);
                // The far-end corner pixel.
                if (vertical)
                    SetPixel(dc, bar.right - 1, bar.top, GetSysColor(COLOR_BTNHIGHLIGHT));
                else
                    SetPixel(dc, bar.left, bar.bottom - 1, GetSysColor(COLOR_BTNHIGHLIGHT));
                // Takes the finished bar out of the clip region, so the fill below colours the
                // handle around the bars and not over them.
                ExcludeClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
                across += width;
            }
        }
        // With a dock background in use, the handle area has already been painted by
        // DrawBackground.
        if (!useBkg) {
            RECT handle = vertical ? RECT{border, border, z, border + s} : RECT{border, border, border + s, z};
            FillRect(dc, &handle, brush);
        }
        // Lifts the clipping around the bars before the close button is drawn.
        RestoreDC(dc, saved);
    }

    if (FCloseButtonWhenDocked) {
        TRect cb = DockedCloseButtonRect(vertical);
        RECT b{cb.Left, cb.Top, cb.Right, cb.Bottom};
        if (FCloseButtonDown)
            DrawEdge(dc, &b, BDR_SUNKENOUTER, BF_RECT);
        else if (FCloseButtonHover)
            DrawEdge(dc, &b, BDR_RAISEDINNER, BF_RECT);
        const int s2 = ScaleForDPI(2);
        InflateRect(&b, -s2, -s2);
        // The cross moves with the sunken edge, so the button looks pressed.
        if (FCloseButtonDown) OffsetRect(&b, s1, s1);
        static const WORD pattern[8] = {0x00, 0xCC, 0x78, 0x30, 0x78, 0xCC, 0x00, 0x00};
        HBITMAP glyph = CreateBitmap(8, 8, 1, 1, pattern);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ oldBmp = SelectObject(mem, glyph);
        HBRUSH text = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
        HGDIOBJ oldBrush = SelectObject(dc, text);
        // When a monochrome bitmap is copied to a colour DC, its 0 bits take the text colour and
        // its 1 bits the background colour. Black and white are therefore set for the copy and the
        // old colours put back after it.
        const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
        const COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
        BitBlt(dc, b.left, b.top, b.right - b.left, b.bottom - b.top, mem, 0, 0, 0x00E20746);
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBk);
        // A brush or bitmap can't be deleted properly while it is selected into a DC, so the old
        // objects go back first.
        SelectObject(dc, oldBrush);
        DeleteObject(text);
        SelectObject(mem, oldBmp);
        DeleteDC(mem);
        DeleteObject(glyph);
    }
    DeleteObject(brush);
    // Only a DC obtained here is released; the caller keeps its own.
    if (!DrawToDC) ReleaseDC(wnd, dc);
}

// ---- messages ----

void TBarCustomDockableWindow::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    vcl::TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != vcl::mbLeft || !IsMovable()) return;
    bool found = false;
    // A click on a child control must not start a drag or toggle floating.
    HitTestChildControls(TPoint(X, Y), found);
    if (found) return;
    if (Shift.Contains(vcl::ssDouble))
        ToggleFloating();
    else {
        BeginMoving(X, Y);
        // Reports a release to match the press passed on above. The point (-1, -1) lies outside
        // the client area.
        MouseUp(vcl::mbLeft, vcl::TShiftState(), -1, -1);
    }
}

void TBarCustomDockableWindow::WMMoveMsg(TMessage& Message) {
    vcl::TCustomControl::Dispatch(Message);
    FMoved = true;
    // The background is aligned to the dock's parent, so after a move the part seen through this
    // window is a different one.
    if (FDocked && FCurrentDock->BackgroundInUse() && HandleAllocated()) RepaintInPlace();
    DoMoved();
}

// The dock's background moved under the window: it is drawn again now, off-screen and copied on in one
// go, so that a row of bars moved by the dock does not flicker. A window waiting for a whole repaint
// anyway simply gets it.
void TBarCustomDockableWindow::RepaintInPlace() {
    const HWND wnd = WindowHandle();
    RECT client{};
    ::GetClientRect(wnd, &client);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    HRGN whole = CreateRectRgnIndirect(&client);
    // GetUpdateRgn fills an existing region, which is why an empty one is made first. The window
    // counts as waiting for a whole repaint only if its update region equals the full client
    // rectangle.
    const bool pendingWhole = GetUpdateRgn(wnd, update, FALSE) != NULLREGION && EqualRgn(update, whole);
    DeleteObject(update);
    DeleteObject(whole);
    if (pendingWhole) {
        RedrawWholeWindow(wnd);
        return;
    }
    // Everything is drawn below, so the pending update is cancelled to avoid a second painting.
    ValidateRect(wnd, nullptr);
    RedrawDockedNCArea();
    // The border has been drawn by now; a client area without extent needs no bitmap.
    if (client.right <= 0 || client.bottom <= 0) return;
    const HDC dc = GetDC(wnd);
    const HDC mem = CreateCompatibleDC(dc);
    const HBITMAP bmp = CreateCompatibleBitmap(dc, client.right, client.bottom);
    const HGDIOBJ old = SelectObject(mem, bmp);
    // Both messages carry the memory DC in WParam, so erasing and painting go to the bitmap, and
    // the screen changes only with the single copy below.
    Perform(WM_ERASEBKGND, WPARAM(mem), LPARAM(mem));
    Perform(WM_PAINT, WPARAM(mem), LPARAM(0));
    BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(wnd, dc);
}

void TBarCustomDockableWindow::WMEraseBkgndMsg(TMessage& Message) {
    if (FDocked && FCurrentDock->BackgroundInUse() && FCurrentDock->BackgroundOnToolbars()) {
        const HDC dc = reinterpret_cast<HDC>(Message.WParam);
        const TRect r = ClientRect();
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
        FCurrentDock->DrawBackground(dc, DockBackgroundRect(true));
        RestoreDC(dc, saved);
        // A nonzero result tells Windows that the background is done, so the default erase does
        // not paint over it.
        Message.Result = 1;
        return;
    }
    vcl::TCustomControl::Dispatch(Message);
}

// Cases that return have handled the message completely, or have called the class library
// themselves. Cases that break do their part and then go on to the default handling below.
void TBarCustomDockableWindow::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_NCCALCSIZE: WMNCCalcSize(Message); return;
    case WM_NCHITTEST: WMNCHitTest(Message); return;
    case WM_SETCURSOR: WMSetCursorMsg(Message); return;
    case WM_NCLBUTTONDOWN: WMNCLButtonDown(Message); return;
    case WM_NCLBUTTONDBLCLK: WMNCLButtonDblClk(Message); return;
    case WM_NCRBUTTONUP: {
        const TPoint p = PointFromLParam(Message.LParam);
        // The message is not passed on, so the context menu request is sent by hand.
        SendNCContextMenu(p.X, p.Y);
        return;
    }
    case WM_NCMOUSEMOVE: WMNCMouseMove(Message); return;
    case WM_NCMOUSELEAVE:
        // While the mouse is captured, for instance during the close button's tracking, the
        // highlight is kept.
        if (!GetCapture()) ClearCloseHover();
        return;
    case WM_MOUSEMOVE:
    case vcl::CM_MOUSELEAVE:
        // Movement inside the client area means that the cursor has left the close button, even if
        // no non-client leave message has come yet.
        ClearCloseHover();
        break;
    case WM_NCPAINT: PaintDockedNCArea(false, nullptr, reinterpret_cast<HRGN>(Message.WParam)); return;
    case WM_PRINT:
        HandlePrintRequest(
            WindowHandle(), Message,
            [](HWND, HDC DC, LPARAM AppData) {
                // The lambda captures nothing, and the window travels as AppData instead.
                reinterpret_cast<TBarCustomDockableWindow*>(AppData)->PaintDockedNCArea(true, DC, nullptr);
            },
            reinterpret_cast<LPARAM>(this));
        return;
    case WM_PRINTCLIENT: HandlePrintClientRequest(WindowProc, Message); return;
    case WM_PALETTECHANGED:
        // Another window realized its palette: our colours may have moved, so draw again.
        if (reinterpret_cast<HWND>(Message.WParam) != WindowHandle() && HandleAllocated())
            RedrawWholeWindow(WindowHandle());
        break;
    case WM_MOVE: WMMoveMsg(Message); return;
    case WM_ERASEBKGND: WMEraseBkgndMsg(Message); return;
    case vcl::CM_COLORCHANGED:
        if (HandleAllocated()) RedrawWholeWindow(WindowHandle());
        break;
    case vcl::CM_TEXTCHANGED:
        // The class library goes first so that Caption() already returns the new text when it is
        // copied to the frame.
        vcl::TCustomControl::Dispatch(Message);
        if (FFloatParent && FParent == FFloatParent) FFloatParent->SetCaption(Caption());
        return;
    case vcl::CM_VISIBLECHANGED: CMVisibleChangedMsg(Message); return;
    case vcl::CM_SHOWINGCHANGED: CMShowingChangedMsg(Message); return;
    default: break;
    }
    vcl::TCustomControl::Dispatch(Message);
}

} // namespace bars
