// vcl/Controls.cpp: TControl, its margins and limits, drag objects, the mouse, the shared state of the
// control layer (the capture, the control under the pointer, the handle map). TWinControl and the
// canvases are in WinControl.cpp.
#include "vcl/Controls.h"
#include "vcl/ControlsInternal.h"
#include "vcl/Forms.h"
#include "rtl/Math.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace vcl {

namespace {

// The control that gets captured mouse input. For a windowless control this is the control itself,
// while the system's capture sits on its parent's window.
TControl* gCaptureControl = nullptr;
TControl* gMouseControl = nullptr;
// The drag in progress. The object and its source control are set together in BeginDrag and
// cleared together in DragDone or ControlGone.
TDragObject* gDragObject = nullptr;
TControl* gDragControl = nullptr;
// True when BeginDrag had to make the drag object itself, so that the end of the drag must delete
// it.
bool gDragFreeObject = false;

TExceptionHandler& ExceptionHandler() {
    // A local static is built on first use, so the handler can be set during the start-up of other
    // globals.
    static TExceptionHandler handler;
    return handler;
}

} // namespace

TMouse* Mouse = new TMouse;

// ---------------------------------------------------------------------------------------------------
// Shared state

namespace detail {

std::unordered_map<HWND, TWinControl*>& HandleMap() {
    static std::unordered_map<HWND, TWinControl*> map;
    return map;
}

// Called from the destructor of a control. It drops the shared pointers to that control, so that
// later mouse messages do not reach a dead object.
void ControlGone(TControl* Control) {
    if (gCaptureControl == Control) gCaptureControl = nullptr;
    if (gMouseControl == Control) gMouseControl = nullptr;
    // The source of a drag is going away, so the drag ends without any events. The drag object is
    // deleted only if BeginDrag made it; one supplied by a handler stays with its owner.
    if (gDragControl == Control) {
        gDragControl = nullptr;
        if (gDragFreeObject) delete gDragObject;
        gDragObject = nullptr;
    }
    if (ApplicationHooks().ControlDestroyed) ApplicationHooks().ControlDestroyed(Control);
}

// Moves the pointer from one control to another: the old one hears CM_MOUSELEAVE before the new
// one hears CM_MOUSEENTER. Setting the same control again sends nothing.
void ControlAccess::SetMouseControl(TControl* Control) {
    if (Control == gMouseControl) return;
    TControl* old = gMouseControl;
    // Stored before any message goes out, so a handler that asks for the mouse control, or sets
    // another, works with the new state.
    gMouseControl = Control;
    if (old) {
        old->FMouseInClient = false;
        old->Perform(CM_MOUSELEAVE, 0, LPARAM(0));
    }
    // A leave handler may have freed the new control or moved the pointer on.
    if (Control && gMouseControl == Control) {
        Control->FMouseInClient = true;
        Control->Perform(CM_MOUSEENTER, 0, LPARAM(0));
    }
}

} // namespace detail

TWinControl* FindControl(HWND Handle) {
    if (!Handle) return nullptr;
    auto& map = detail::HandleMap();
    // Windows not made by this library are not in the map and give null.
    auto it = map.find(Handle);
    return it == map.end() ? nullptr : it->second;
}

TControl* FindVCLWindow(const TPoint& Pos) {
    // The point may lie in a window the library does not know, such as a child that a system
    // control made for itself. The search walks up the parents until it meets a known one.
    HWND wnd = WindowFromPoint(POINT(Pos));
    while (wnd && !FindControl(wnd)) wnd = GetParent(wnd);
    TWinControl* control = FindControl(wnd);
    if (!control) return nullptr;
    // Windowless children have no window of their own, so the window found is asked for the child
    // at that point.
    if (TControl* child = control->ControlAtPos(control->ScreenToClient(Pos), false)) return child;
    return control;
}

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
    HWND wnd = WindowFromPoint(POINT(Pos));
    while (wnd && !FindControl(wnd)) wnd = GetParent(wnd);
    TWinControl* control = FindControl(wnd);
    if (!control) return nullptr;
    // The same search as FindVCLWindow, except that the caller decides whether disabled children
    // count.
    if (TControl* child = control->ControlAtPos(control->ScreenToClient(Pos), AllowDisabled)) return child;
    return control;
}

TControl* GetCaptureControl() {
    // The capture may have gone to another window behind the library's back.
    if (gCaptureControl) {
        // The window that should hold the capture: its own for a windowed control, the parent's
        // for a windowless one. If the system names another window, the stored control is out of
        // date and is forgotten.
        HWND owner = gCaptureControl->IsWindowed() ? static_cast<TWinControl*>(gCaptureControl)->WindowHandle()
                     : gCaptureControl->Parent()  ? gCaptureControl->Parent()->WindowHandle()
                                                  : nullptr;
        if (!owner || GetCapture() != owner) gCaptureControl = nullptr;
    }
    // With nothing recorded, the answer is the control that owns the system's capture window, or
    // null when that window is foreign or there is none.
    if (!gCaptureControl) return FindControl(GetCapture());
    return gCaptureControl;
}

// Gives the mouse to Control, or frees it with null. A windowless control without a parent has no
// window to capture with, so the capture ends up free.
void SetCaptureControl(TControl* Control) {
    ReleaseCapture();
    gCaptureControl = nullptr;
    if (!Control) return;
    if (!Control->IsWindowed()) {
        if (!Control->Parent()) return;
        // The windowless control is remembered before Control is replaced by its parent, whose
        // window makes the system call.
        gCaptureControl = Control;
        Control = Control->Parent();
    }
    SetCapture(static_cast<TWinControl*>(Control)->Handle());
    // Still empty when a windowed control was passed; a windowless one was recorded above.
    if (!gCaptureControl) gCaptureControl = Control;
}

TControl* GetMouseControl() { return gMouseControl; }

void SetExceptionHandler(TExceptionHandler Handler) { ExceptionHandler() = std::move(Handler); }

// Must be called while an exception is being handled: the bare throw below raises the current one
// again to find its type, and without one the program would terminate.
void HandleControlException(TObject* Sender) {
    if (ExceptionHandler()) {
        ExceptionHandler()(Sender);
        return;
    }
    try {
        throw;
    } catch (const rtl::EAbort&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "unknown exception\n");
    }
}

TApplicationHooks& ApplicationHooks() {
    // The hooks let the application layer plug into the controls. They may be unset, so the
    // callers here test a hook before calling it.
    static TApplicationHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------------------------------------------
// Shortcuts and shift states

TShortCut ShortCut(WORD Key, TShiftState Shift) {
    // A key has to fit the low byte, because the shift flags are combined with it above. Ctrl+S
    // gives 0x53 with scCtrl added; a key code of 0x100 or more gives scNone.
    if (Key & 0xFF00) return scNone;
    TShortCut result = Key & 0xFF;
    if (Shift.Contains(ssShift)) result |= scShift;
    if (Shift.Contains(ssCtrl)) result |= scCtrl;
    if (Shift.Contains(ssAlt)) result |= scAlt;
    return result;
}

// The reverse of ShortCut: the low byte is the key and the three flags become shift states.
// Anything already in Shift is discarded.
void ShortCutToKey(TShortCut Value, WORD& Key, TShiftState& Shift) {
    Key = Value & 0xFF;
    Shift = {};
    if (Value & scShift) Shift.Include(ssShift);
    if (Value & scCtrl) Shift.Include(ssCtrl);
    if (Value & scAlt) Shift.Include(ssAlt);
}

TShiftState KeyDataToShiftState(LONG KeyData) {
    constexpr LONG AltMask = 0x20000000;
    TShiftState result;
    // GetKeyState returns a negative number while the key is down.
    if (GetKeyState(VK_SHIFT) < 0) result.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) result.Include(ssCtrl);
    // Alt is taken from the key message itself, where bit 29 of the data is set while Alt is held.
    if (KeyData & AltMask) result.Include(ssAlt);
    return result;
}

TShiftState KeysToShiftState(WPARAM Keys) {
    TShiftState result;
    if (Keys & MK_SHIFT) result.Include(ssShift);
    if (Keys & MK_CONTROL) result.Include(ssCtrl);
    if (Keys & MK_LBUTTON) result.Include(ssLeft);
    if (Keys & MK_RBUTTON) result.Include(ssRight);
    if (Keys & MK_MBUTTON) result.Include(ssMiddle);
    // The mouse message's flags have no bit for Alt, so the keyboard is asked.
    if (GetKeyState(VK_MENU) < 0) result.Include(ssAlt);
    return result;
}

TShiftState KeyboardStateToShiftState() {
    TShiftState result;
    // For callers that have no message to read. GetKeyState reports the keys as of the input this
    // thread has taken from its queue, not the hardware at this instant.
    if (GetKeyState(VK_SHIFT) < 0) result.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) result.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0) result.Include(ssAlt);
    if (GetKeyState(VK_LBUTTON) < 0) result.Include(ssLeft);
    if (GetKeyState(VK_RBUTTON) < 0) result.Include(ssRight);
    if (GetKeyState(VK_MBUTTON) < 0) result.Include(ssMiddle);
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Touch, margins, constraints

void TTouchManager::Assign(rtl::TPersistent* Source) {
    if (auto* src = dynamic_cast<TTouchManager*>(Source)) {
        FInteractiveGestures = src->FInteractiveGestures;
        FInteractiveGestureOptions = src->FInteractiveGestureOptions;
        return;
    }
    // A source of another type is left to the base class.
    rtl::TPersistent::Assign(Source);
}

TMargins::TMargins(TControl* Control) : TMargins(Control, 3) {}

TMargins::TMargins(TControl* Control, int Default)
    : FControl(Control), FLeft(Default), FTop(Default), FRight(Default), FBottom(Default) {}

void TMargins::SetMargin(int& Margin, int Value) {
    // Margin refers to one of the four fields. Setting the value it already has sends no OnChange,
    // which saves the parent a needless realignment.
    if (Margin == Value) return;
    Margin = Value;
    Change();
}

void TMargins::SetBounds(int ALeft, int ATop, int ARight, int ABottom) {
    // Sets four sides with a single OnChange, so the parent realigns once and not after each side.
    if (FLeft == ALeft && FTop == ATop && FRight == ARight && FBottom == ABottom) return;
    FLeft = ALeft;
    FTop = ATop;
    FRight = ARight;
    FBottom = ABottom;
    Change();
}

void TMargins::Change() { OnChange(this); }

void TMargins::Assign(rtl::TPersistent* Source) {
    if (auto* src = dynamic_cast<TMargins*>(Source)) {
        SetBounds(src->FLeft, src->FTop, src->FRight, src->FBottom);
        return;
    }
    rtl::TPersistent::Assign(Source);
}

// Places the control inside the slot that alignment gave it. With margins of 3, a slot of 100 by
// 50 at (0, 0) yields a control of 94 by 44 at (3, 3). Without AlignWithMargins, or without a
// parent, the control takes the whole slot.
void TMargins::SetControlBounds(int ALeft, int ATop, int AWidth, int AHeight, bool Aligning) {
    if (!FControl) return;
    if (FControl->AlignWithMargins() && FControl->Parent())
        FControl->SetBounds(ALeft + FLeft, ATop + FTop, AWidth - (FLeft + FRight), AHeight - (FTop + FBottom));
    else
        FControl->SetBounds(ALeft, ATop, AWidth, AHeight);
    (void)Aligning;
}

void TSizeConstraints::SetMaxHeight(int Value) {
    if (Value == FMaxHeight) return;
    FMaxHeight = Value;
    // Zero means no limit. A maximum below the minimum pulls the minimum down with it: with a
    // minimum of 50, setting the maximum to 30 makes both 30.
    if (Value > 0 && Value < FMinHeight) FMinHeight = Value;
    Change();
}

void TSizeConstraints::SetMaxWidth(int Value) {
    if (Value == FMaxWidth) return;
    FMaxWidth = Value;
    if (Value > 0 && Value < FMinWidth) FMinWidth = Value;
    Change();
}

void TSizeConstraints::SetMinHeight(int Value) {
    if (Value == FMinHeight) return;
    FMinHeight = Value;
    // The counterpart of the rule for the maximum: a higher minimum raises an existing maximum,
    // while a maximum of 0 stays unlimited.
    if (FMaxHeight > 0 && Value > FMaxHeight) FMaxHeight = Value;
    Change();
}

void TSizeConstraints::SetMinWidth(int Value) {
    if (Value == FMinWidth) return;
    FMinWidth = Value;
    if (FMaxWidth > 0 && Value > FMaxWidth) FMaxWidth = Value;
    Change();
}

void TSizeConstraints::Change() { OnChange(this); }

void TSizeConstraints::Assign(rtl::TPersistent* Source) {
    if (auto* src = dynamic_cast<TSizeConstraints*>(Source)) {
        // The fields are copied directly, as the source's pairs already fit together, and one
        // Change reports them. Going through the setters would let the old limits adjust the new
        // ones halfway.
        FMinWidth = src->FMinWidth;
        FMinHeight = src->FMinHeight;
        FMaxWidth = src->FMaxWidth;
        FMaxHeight = src->FMaxHeight;
        Change();
        return;
    }
    rtl::TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------------
// Dragging

TCursor TDragObject::GetDragCursor(bool Accepted, int X, int Y) {
    (void)X;
    (void)Y;
    // The cursor shows whether the control under the pointer accepts the drag. Subclasses may use
    // the position to choose a finer one.
    return Accepted ? crDrag : crNoDrop;
}

void TDragObject::Finished(TObject* Target, int X, int Y, bool Accepted) {
    (void)Target;
    (void)X;
    (void)Y;
    (void)Accepted;
}

TCursor TDragControlObject::GetDragCursor(bool Accepted, int X, int Y) {
    (void)X;
    (void)Y;
    // An accepted drag shows the cursor chosen by the dragged control.
    return Accepted ? FControl->DragCursor() : crNoDrop;
}

TDragObject* DragObject() { return gDragObject; }

namespace {
// What a target hears as the drag's source: the control for a plain control drag, else the drag
// object the source made, which carries what is dragged.
TObject* DragSourceOf(TDragObject* Object, TControl* Control) {
    if (auto* plain = dynamic_cast<TDragControlObject*>(Object)) return plain->Control();
    return Object ? static_cast<TObject*>(Object) : Control;
}
} // namespace

// Ends the current drag. The target hears first, through a drop or a leave, then the drag object,
// then the source. Does nothing when no drag is running.
void DragDone(bool Drop) {
    TDragObject* object = gDragObject;
    TControl* source = gDragControl;
    if (!object) return;
    TControl* target = object->FDragTarget;
    const TPoint pos = object->FDragPos;
    // FDragTarget is set only while the control under the pointer accepts, so a drop elsewhere
    // becomes a cancelled drag.
    const bool accepted = Drop && target;
    object->FDropped = accepted;
    // Cleared before any handler runs, so a handler that calls CancelDrag or EndDrag finds no drag
    // and cannot end this one twice.
    gDragObject = nullptr;
    gDragControl = nullptr;
    // The capture is given back only if the source still has it; another control may have taken it
    // since.
    if (GetCaptureControl() == source) SetCaptureControl(nullptr);
    TPoint local;
    if (target) {
        // Handlers get the position in the target's client coordinates. Without a target it stays
        // at the default point.
        local = target->ScreenToClient(pos);
        if (accepted)
            target->DragDrop(DragSourceOf(object, source), local.X, local.Y);
        else {
            bool accept = false;
            // The target had accepted, so it gets a closing dsDragLeave to undo any highlight. Its
            // answer is not used.
            target->DragOver(DragSourceOf(object, source), local.X, local.Y, dsDragLeave, accept);
        }
    }
    object->Finished(accepted ? target : nullptr, local.X, local.Y, accepted);
    // A refused drop is a cancelled drag first; then the source hears where it ended (no target).
    if (source && !accepted) source->DragCanceled();
    if (source) source->DoEndDrag(accepted ? target : nullptr, local.X, local.Y);
    // An object that a start handler supplied is deleted only if it asks for that with
    // AutoRelease; otherwise its maker still owns it.
    if (gDragFreeObject || object->AutoRelease()) delete object;
    gDragFreeObject = false;
}

void CancelDrag() {
    if (gDragObject) {
        // Set before the events go out, so their handlers can tell a cancel from a failed drop.
        gDragObject->FCancelling = true;
        DragDone(false);
    }
}

// ---------------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()), FMargins(std::make_unique<TMargins>(this)),
      FConstraints(std::make_unique<TSizeConstraints>(this)), FTouch(std::make_unique<TTouchManager>(this)) {
    // Messages enter through WindowProc, so replacing it intercepts what Perform sends to this
    // control.
    WindowProc = TWndMethod(this, &TControl::WndProc);
    FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csGestures};
    // From here on, a change to the font, margins or constraints comes back to the control by
    // itself.
    FFont->OnChange = TNotifyEvent(this, &TControl::FontChanged);
    FMargins->OnChange = TNotifyEvent(this, &TControl::DoMarginsChanged);
    FConstraints->OnChange = TNotifyEvent(this, &TControl::DoConstraintsChanged);
}

TControl::~TControl() {
    // The shared pointers go first, so nothing that happens during removal from the parent can
    // route the mouse back here.
    detail::ControlGone(this);
    if (FParent) FParent->RemoveControl(this);
    FActionLink.reset();
}

// Handles a message at once and returns its result, with no queue and no window involved. That is
// how windowless controls receive messages at all.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage message;
    message.Msg = Msg;
    message.WParam = WParam;
    message.LParam = LParam;
    WindowProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& Message) {
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
        // Without csDoubleClicks the second press counts as an ordinary one, so fast clicking on
        // such a control (an up-down, for instance) is not lost to double-click handling.
        if (!FControlStyle.Contains(csDoubleClicks)) {
            switch (Message.Msg) {
            case WM_LBUTTONDBLCLK: Message.Msg = WM_LBUTTONDOWN; break;
            case WM_RBUTTONDBLCLK: Message.Msg = WM_RBUTTONDOWN; break;
            case WM_MBUTTONDBLCLK: Message.Msg = WM_MBUTTONDOWN; break;
            default: break;
            }
        }
        switch (Message.Msg) {
        case WM_MOUSEMOVE:
            // The hint code sees the move before the drag code can swallow it.
            if (ApplicationHooks().HintMouseMessage) ApplicationHooks().HintMouseMessage(this, Message);
            // The source holds the capture during a drag, so the moves arrive here wherever the
            // pointer is. They do not reach MouseMove.
            if (gDragObject && gDragControl == this) {
                // The drag follows the pointer: offer the object to the control under it.
                TWMMouse& mouse = MessageAs<TWMMouse>(Message);
                const TPoint screen = ClientToScreen(TPoint(mouse.XPos(), mouse.YPos()));
                TControl* target = FindDragTarget(screen, false);
                bool accept = false;
                // The previous target is told of the leave before the new one hears of the enter.
                if (gDragObject->FDragTarget && gDragObject->FDragTarget != target) {
                    const TPoint p = gDragObject->FDragTarget->ScreenToClient(screen);
                    gDragObject->FDragTarget->DragOver(DragSourceOf(gDragObject, this), p.X, p.Y, dsDragLeave, accept);
                }
                if (target) {
                    const TPoint p = target->ScreenToClient(screen);
                    target->DragOver(DragSourceOf(gDragObject, this), p.X, p.Y,
                                     gDragObject->FDragTarget == target ? dsDragMove : dsDragEnter, accept);
                }
                // Remembered only on acceptance. The release of the button reads this to decide
                // between a drop and a cancel.
                gDragObject->FDragTarget = accept ? target : nullptr;
                gDragObject->FDragPos = screen;
                return;
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // With automatic dragging the press starts a drag and goes no further, so the control
            // sees no MouseDown and no Click.
            if (FDragMode == dmAutomatic && FDragKind == dkDrag) {
                BeginDrag(false);
                return;
            }
            FControlState.Include(csLButtonDown);
            break;
        case WM_LBUTTONUP:
            FControlState.Exclude(csLButtonDown);
            if (gDragObject && gDragControl == this) {
                // The release that ends a drag is consumed here, so it does not also count as a
                // click.
                DragDone(gDragObject->FDragTarget != nullptr);
                return;
            }
            break;
        default: break;
        }
    }
    Dispatch(Message);
}

// Sends a message to its handler, viewed as the structure that fits it. Subclasses handle their
// own messages first and pass the rest down; what nobody knows ends in DefaultHandler.
void TControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: WMMouseButton(MessageAs<TWMMouse>(Message)); return;
    case WM_MOUSEMOVE: WMMouseMove(MessageAs<TWMMouse>(Message)); return;
    case WM_MOUSEWHEEL: WMMouseWheel(MessageAs<TWMMouseWheel>(Message)); return;
    case WM_CONTEXTMENU: WMContextMenu(MessageAs<TWMContextMenu>(Message)); return;
    case WM_CANCELMODE: WMCancelMode(Message); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(MessageAs<TWMWindowPosMsg>(Message)); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); return;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); return;
    case CM_FONTCHANGED: CMFontChanged(Message); return;
    case CM_COLORCHANGED: CMColorChanged(Message); return;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(Message); return;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(Message); return;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(Message); return;
    case CM_PARENTBIDIMODECHANGED: CMParentBiDiModeChanged(Message); return;
    case CM_TEXTCHANGED: CMTextChanged(Message); return;
    case CM_MOUSEENTER: CMMouseEnter(MessageAs<TCMMouseEnterLeave>(Message)); return;
    case CM_MOUSELEAVE: CMMouseLeave(MessageAs<TCMMouseEnterLeave>(Message)); return;
    case CM_MOUSEWHEEL: CMMouseWheel(MessageAs<TCMMouseWheel>(Message)); return;
    case CM_HINTSHOW: CMHintShow(MessageAs<TCMHintShow>(Message)); return;
    case CM_HITTEST: CMHitTest(MessageAs<TCMHitTest>(Message)); return;
    case CM_SYSCOLORCHANGE: CMSysColorChange(Message); return;
    case CM_CANCELMODE: CMCancelMode(MessageAs<TCMCancelMode>(Message)); return;
    case CM_GESTURE: CMGesture(Message); return;
    default: DefaultHandler(Message); return;
    }
}

void TControl::DefaultHandler(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETTEXT: {
        const String text = GetText();
        auto* buffer = reinterpret_cast<char16_t*>(Message.LParam);
        const int capacity = int(Message.WParam);
        if (!buffer || capacity <= 0) {
            Message.Result = 0;
            return;
        }
        // The capacity includes the terminator. "Hello" with a capacity of 4 is cut to "Hel", and
        // the result is 3.
        const int n = std::min<int>(text.size(), capacity - 1);
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, buffer);
        buffer[n] = 0;
        Message.Result = n;
        return;
    }
    case WM_GETTEXTLENGTH: Message.Result = GetText().size(); return;
    case WM_SETTEXT:
        // A null pointer clears the text. Unlike SetText, this reports a change even when the text
        // is the same.
        FText = Message.LParam ? String::fromUtf16(reinterpret_cast<const char16_t*>(Message.LParam)) : String();
        Perform(CM_TEXTCHANGED);
        Message.Result = 1;
        return;
    default: Message.Result = 0; return;
    }
}

void TControl::SetParent(TWinControl* AParent) {
    // Setting the present parent again does nothing, so the control keeps its place in the
    // parent's list.
    if (FParent == AParent) return;
    if (AParent == this) throw rtl::EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
    // The control leaves its old parent before it joins the new one, so it is not in two lists at
    // once.
    if (FParent) FParent->RemoveControl(this);
    if (AParent) {
        AParent->InsertControl(this);
        // The anchor reference depends on the parent's size, so it is measured again once the
        // control has been inserted.
        UpdateAnchorRules();
    }
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* Value) {
    // A component that is not a windowed control cannot be a parent and is ignored.
    if (auto* parent = dynamic_cast<TWinControl*>(Value)) SetParent(parent);
}

bool TControl::CanResize(int& NewWidth, int& NewHeight) {
    bool result = true;
    // The handler may change the proposed size through the references or refuse it by clearing the
    // result.
    OnCanResize(this, NewWidth, NewHeight, result);
    return result;
}

bool TControl::CanAutoSize(int& NewWidth, int& NewHeight) {
    (void)NewWidth;
    (void)NewHeight;
    // The base class has no preferred size, so it accepts the given one unchanged and AdjustSize
    // has no effect until a subclass computes something.
    return true;
}

void TControl::ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight) {
    OnConstrainedResize(this, MinWidth, MinHeight, MaxWidth, MaxHeight);
}

// Fits a proposed size into the limits. The limits are copied first, so ConstrainedResize can
// adjust them for this call without changing the stored constraints.
void TControl::DoConstrainedResize(int& NewWidth, int& NewHeight) {
    int minW = FConstraints->MinWidth(), minH = FConstraints->MinHeight();
    int maxW = FConstraints->MaxWidth(), maxH = FConstraints->MaxHeight();
    ConstrainedResize(minW, minH, maxW, maxH);
    // Zero means no limit. The maximum is tested first: with limits 50 and 100, a width of 120
    // becomes 100 and a width of 20 becomes 50.
    if (maxW > 0 && NewWidth > maxW)
        NewWidth = maxW;
    else if (minW > 0 && NewWidth < minW)
        NewWidth = minW;
    if (maxH > 0 && NewHeight > maxH)
        NewHeight = maxH;
    else if (minH > 0 && NewHeight < minH)
        NewHeight = minH;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // May correct the size to the limits; when nothing is left to change, no repaint, message or
    // event follows.
    if (!CheckNewBounds(ALeft, ATop, AWidth, AHeight)) return;
    // Marks the old place while the fields still describe it. Passing false for opaque has the
    // parent's background erased there.
    InvalidateControl(FVisible, false);
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    // A move made by code sets a new reference for the anchors; during the parent's own alignment
    // the call returns without recording.
    UpdateAnchorRules();
    Invalidate();
    Perform(WM_WINDOWPOSCHANGED, 0, LPARAM(0));
    RequestAlign();
    // OnResize stays quiet while the form is loading, since the sizes are still being read in.
    if (!FComponentState.Contains(rtl::csLoading)) Resize();
}

bool TControl::CheckNewBounds(int ALeft, int ATop, int& AWidth, int& AHeight) {
    // Negative sizes become 0 before anything else looks at them.
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (AWidth != FWidth || AHeight != FHeight) {
        int w = AWidth, h = AHeight;
        // A refused size falls back to the current one, but a new position in the same call still
        // goes through. The limits are applied last, so they hold even over what a CanResize
        // handler put in.
        if (!CanResize(w, h)) {
            w = FWidth;
            h = FHeight;
        }
        DoConstrainedResize(w, h);
        AWidth = w;
        AHeight = h;
    }
    return ALeft != FLeft || ATop != FTop || AWidth != FWidth || AHeight != FHeight;
}

// Takes over bounds without repaint, alignment or events.
void TControl::UpdateBoundsRect(const TRect& R) {
    FLeft = R.Left;
    FTop = R.Top;
    FWidth = R.Width();
    FHeight = R.Height();
}

TRect TControl::GetClientRect() { return TRect(0, 0, FWidth, FHeight); }

void TControl::SetClientSize(const TPoint& Value) {
    const TRect client = GetClientRect();
    // Adds whatever the frame takes up. With a width of 200 and a client width of 190, asking for
    // 300 gives 200 - 190 + 300 = 310.
    SetBounds(FLeft, FTop, FWidth - client.Right + Value.X, FHeight - client.Bottom + Value.Y);
}

TPoint TControl::ClientOrigin() {
    // Position on screen is found by adding offsets up the chain of parents, so a chain without a
    // window cannot answer. The conversions below raise for the same reason.
    if (!FParent) throw rtl::EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name()));
    const TPoint p = FParent->ClientOrigin();
    return TPoint(p.X + FLeft, p.Y + FTop);
}

TPoint TControl::ClientToScreen(const TPoint& Point) {
    const TPoint o = ClientOrigin();
    return TPoint(Point.X + o.X, Point.Y + o.Y);
}

TPoint TControl::ScreenToClient(const TPoint& Point) {
    const TPoint o = ClientOrigin();
    return TPoint(Point.X - o.X, Point.Y - o.Y);
}

// Adds the offsets from this control up to AParent, or to the direct parent when null. Point (1,
// 1) in a control at (10, 5) on a panel at (20, 30) becomes (31, 36) on the panel's parent. Raises
// when AParent is not in the chain.
TPoint TControl::ClientToParent(const TPoint& Point, TWinControl* AParent) {
    if (!AParent) AParent = FParent;
    if (!AParent) throw rtl::EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name()));
    TPoint result = Point;
    for (TControl* c = this; c != AParent; c = c->FParent) {
        if (!c->FParent) throw rtl::EInvalidOperation(QStringLiteral("'%1' is not a parent of '%2'").arg(AParent->Name(), Name()));
        result.X += c->FLeft;
        result.Y += c->FTop;
    }
    return result;
}

TPoint TControl::ParentToClient(const TPoint& Point, TWinControl* AParent) {
    // Converts this control's corner once and subtracts it, so it raises in the same cases as
    // ClientToParent.
    const TPoint origin = ClientToParent(TPoint(0, 0), AParent);
    return TPoint(Point.X - origin.X, Point.Y - origin.Y);
}

void TControl::SetAlign(TAlign Value) {
    if (FAlign == Value) return;
    const TAlign old = FAlign;
    FAlign = Value;
    switch (Value) {
    case alNone:
    case alCustom:
        // Leaving a real alignment restores the default anchors. A switch between alNone and
        // alCustom keeps the anchors the user chose.
        if (old != alNone && old != alCustom) FAnchors = TAnchors{akLeft, akTop};
        break;
    // An aligned control is anchored to the sides it touches, so the two settings do not
    // contradict each other.
    case alTop: FAnchors = {akLeft, akTop, akRight}; break;
    case alBottom: FAnchors = {akLeft, akRight, akBottom}; break;
    case alLeft: FAnchors = {akLeft, akTop, akBottom}; break;
    case alRight: FAnchors = {akRight, akTop, akBottom}; break;
    case alClient: FAnchors = {akLeft, akTop, akRight, akBottom}; break;
    }
    RequestAlign();
}

void TControl::SetAlignWithMargins(bool Value) {
    if (FAlignWithMargins == Value) return;
    FAlignWithMargins = Value;
    RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
    if (FAnchors == Value) return;
    FAnchors = Value;
    // The distances to the sides are measured from the present position, not from where the
    // control stood under the old anchors.
    UpdateAnchorRules();
}

void TControl::DoMarginsChanged(TObject* Sender) {
    (void)Sender;
    // Margins matter just while they are used for alignment.
    if (FAlignWithMargins) RequestAlign();
}

void TControl::DoConstraintsChanged(TObject* Sender) {
    (void)Sender;
    int w = FWidth, h = FHeight;
    // Fits the present size to the new limits and resizes only if it no longer fits.
    DoConstrainedResize(w, h);
    if (w != FWidth || h != FHeight) SetBounds(FLeft, FTop, w, h);
}

// Records the parent's client size and the control's own bounds as the reference for anchoring.
void TControl::UpdateAnchorRules() {
    if (FComponentState.Contains(rtl::csLoading) || !FParent) return;
    // Recording during alignment would replace the reference with an intermediate position, and
    // the errors would add up over repeated resizes.
    if (FParent->FControlState.Contains(csAligning)) return;  // the parent is placing us
    const TRect client = FParent->ClientRect();
    FOriginalParentSize = TPoint(client.Width(), client.Height());
    FExplicitBounds = BoundsRect();
    // A control anchored on neither side keeps its centre at the same proportion of the parent.
    FAnchorRules = TPoint(FLeft + FWidth / 2, FTop + FHeight / 2);
}

void TControl::RequestAlign() {
    // An unaligned control does not affect its siblings' places, so the parent is bothered only if
    // it has asked for alignment itself.
    if (FParent && (FAlign != alNone || FParent->FControlState.Contains(csAlignmentNeeded))) FParent->AlignControl(this);
}

void TControl::SetAutoSize(bool Value) {
    if (FAutoSize == Value) return;
    FAutoSize = Value;
    if (Value) AdjustSize();
}

void TControl::AdjustSize() {
    // The size read from the form stands until loading is over.
    if (FComponentState.Contains(rtl::csLoading)) return;
    int w = FWidth, h = FHeight;
    if (CanAutoSize(w, h)) SetBounds(FLeft, FTop, w, h);
}

void TControl::Resize() { OnResize(this); }

void TControl::SetVisible(bool Value) {
    if (FVisible == Value) return;
    // Announced before the field changes, so VisibleChanging still sees the old state.
    VisibleChanging();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, WPARAM(Value));
    // A hidden or newly shown aligned control changes the room left for its siblings.
    RequestAlign();
}

// True when the control and its chain of parents are visible; a control without a parent is not
// showing.
bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::Show() {
    // The parent gets the chance to bring the control into view first, for example by turning to
    // the page it is on.
    if (FParent) FParent->ShowControl(this);
    if (!FComponentState.Contains(rtl::csDesigning) || FParent) SetVisible(true);
}

void TControl::DoSetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    // A colour of its own ends the following of the parent's colour.
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value) {
    if (FParentColor == Value) return;
    FParentColor = Value;
    // Turning it on fetches the parent's colour at once. While properties are being read this
    // waits for Loaded.
    if (FParent && Value && !FComponentState.Contains(rtl::csReading)) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::FontChanged(TObject* Sender) {
    (void)Sender;
    // Any change to the font object counts as a font of its own. CMParentFontChanged therefore has
    // to set FParentFont again after copying the parent's font.
    FParentFont = false;
    FDesktopFont = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool Value) {
    if (FParentFont == Value) return;
    FParentFont = Value;
    if (FParent && Value && !FComponentState.Contains(rtl::csReading)) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetTextValue(const String& Value) { FText = Value; }

void TControl::SetText(const String& Value) {
    // Compares through GetText and stores through SetTextValue, so a subclass that keeps its text
    // elsewhere fits in by overriding those.
    if (GetText() == Value) return;
    SetTextValue(Value);
    Perform(CM_TEXTCHANGED);
}

void TControl::SetName(const String& NewName) {
    const String old = Name();
    // The caption follows the name as long as it still equals it: renaming "Button1" to "OkButton"
    // changes an untouched caption, but not one set to "Save". This is decided before the rename,
    // while the old name can still be compared.
    const bool changeText = FControlStyle.Contains(csSetCaption) && !FComponentState.Contains(rtl::csLoading) &&
                            old == GetText() &&
                            (!Owner() || !dynamic_cast<TControl*>(Owner()) ||
                             !Owner()->ComponentState().Contains(rtl::csLoading));
    TComponent::SetName(NewName);
    if (changeText) SetText(NewName);
}

void TControl::SetCursor(TCursor Value) {
    if (FCursor == Value) return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
    if (FBiDiMode == Value) return;
    FBiDiMode = Value;
    // As with the colour, a value set here ends the following of the parent.
    FParentBiDiMode = false;
    Perform(CM_BIDIMODECHANGED);
}

void TControl::SetParentBiDiMode(bool Value) {
    if (FParentBiDiMode == Value) return;
    FParentBiDiMode = Value;
    if (FParent && Value) Perform(CM_PARENTBIDIMODECHANGED);
}

void TControl::SetStyleElements(TStyleElements Value) {
    if (FStyleElements == Value) return;
    FStyleElements = Value;
    Perform(CM_STYLECHANGED);
}

void TControl::SetShowHint(bool Value) {
    // Setting the same value is still a change while the control follows its parent, because it
    // fixes the value from then on.
    if (FShowHint == Value && !FParentShowHint) return;
    FShowHint = Value;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool Value) {
    if (FParentShowHint == Value) return;
    FParentShowHint = Value;
    if (FParent && Value) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (FPopupMenu == Value) return;
    // The notification moves along with the menu, so that Notification clears the pointer when the
    // menu in use is destroyed.
    if (FPopupMenu) RemoveFreeNotification(reinterpret_cast<TComponent*>(FPopupMenu));
    FPopupMenu = Value;
    if (Value) FreeNotification(reinterpret_cast<TComponent*>(Value));
}

void TControl::Notification(TComponent* AComponent, rtl::TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != rtl::opRemove) return;
    if (AComponent == reinterpret_cast<TComponent*>(FPopupMenu)) FPopupMenu = nullptr;
    // Drops the link to an action that is being destroyed, before the control can run or update it
    // again.
    if (FActionLink && AComponent == FActionLink->Action()) SetAction(nullptr);
}

void TControl::Loaded() {
    TComponent::Loaded();
    // Properties that follow the parent were set while loading: take the parent's values now.
    if (FParent) {
        if (FParentColor) Perform(CM_PARENTCOLORCHANGED);
        if (FParentFont) Perform(CM_PARENTFONTCHANGED);
        if (FParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED);
    }
    // Skipped while loading, because positions and the parent's size were not final; the reference
    // is taken now.
    UpdateAnchorRules();
    RequestAlign();
}

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
    // A hidden control has nothing to redraw, except in the designer, where it stays visible.
    if (!IsVisible && !FComponentState.Contains(rtl::csDesigning)) return;
    if (!FParent || !FParent->HandleAllocated()) return;
    const RECT r = BoundsRect();
    // The parent's background is erased there unless the control (as it will be drawn) or the parent
    // covers it all: a control that moves, shrinks or hides gives its old place back to the background.
    InvalidateRect(FParent->WindowHandle(), &r, !(IsOpaque || FParent->ControlStyle().Contains(csOpaque)));
}

void TControl::Invalidate() { InvalidateControl(FVisible, FControlStyle.Contains(csOpaque)); }

void TControl::Repaint() {
    // Nothing can be drawn until the parent has a window.
    if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
    // An opaque control covers its whole area, so it can be painted directly over the old picture,
    // without the flicker of an erased background. A transparent one needs the parent to paint
    // beneath it first.
    if (FControlStyle.Contains(csOpaque)) {
        HDC dc = GetDC(FParent->WindowHandle());
        const int saved = SaveDC(dc);
        // Painting is confined to the control's rectangle. The saved state removes this clipping
        // again before the device context is returned.
        IntersectClipRect(dc, FLeft, FTop, FLeft + FWidth, FTop + FHeight);
        FParent->PaintControls(dc, this);
        RestoreDC(dc, saved);
        ReleaseDC(FParent->WindowHandle(), dc);
    } else {
        Invalidate();
        Update();
    }
}

void TControl::Update() {
    // A windowless control has no update region of its own; the request travels up to a window.
    if (FParent) FParent->Update();
}

void TControl::BringToFront() { SetZOrder(true); }
void TControl::SendToBack() { SetZOrder(false); }

// The end of the parent's list is the front and the beginning is the back. A control that is not
// in the list is left alone.
void TControl::SetZOrder(bool TopMost) {
    if (!FParent) return;
    auto& list = FParent->FControls;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    if (TopMost)
        list.push_back(this);
    else
        list.insert(list.begin(), this);
    Invalidate();
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
    // Releasing without holding the capture does nothing, so a control cannot take it away from
    // another one this way.
    if (MouseCapture() == Value) return;
    SetCaptureControl(Value ? this : nullptr);
}

// ActionChange copies the action's OnExecute into OnClick. Equal handlers therefore mean the click
// belongs to the action, and it runs once through the link. In the designer the link is not
// executed.
void TControl::Click() {
    // A handler of its own (not the action's) wins; otherwise the action runs.
    TBasicAction* action = Action();
    if (OnClick && action && !(OnClick == action->OnExecute()))
        OnClick(this);
    else if (FActionLink && !FComponentState.Contains(rtl::csDesigning))
        FActionLink->Execute(this);
    else
        OnClick(this);
}
void TControl::DblClick() { OnDblClick(this); }
void TControl::InitiateAction() {
    // Lets the action refresh its state, such as whether it is enabled, before the control shows
    // it.
    if (FActionLink) FActionLink->Update();
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) { OnMouseDown(this, Button, Shift, X, Y); }
void TControl::MouseMove(TShiftState Shift, int X, int Y) { OnMouseMove(this, Shift, X, Y); }
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) { OnMouseUp(this, Button, Shift, X, Y); }
void TControl::MouseEnter() { OnMouseEnter(this); }
void TControl::MouseLeave() { OnMouseLeave(this); }

void TControl::DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
    if (FControlStyle.Contains(csNoStdEvents)) return;
    // The flags in the message give the keys and buttons held; Shift adds what they do not tell,
    // such as ssDouble.
    MouseDown(Button, KeysToShiftState(Message.Keys()) + Shift, Message.XPos(), Message.YPos());
}

void TControl::DoMouseUp(TWMMouse& Message, TMouseButton Button) {
    if (FControlStyle.Contains(csNoStdEvents)) return;
    MouseUp(Button, KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}

// Tells the active control of every form this control stands on that another control takes the mouse
// (a drop-down closes, an auto-repeat stops).
void TControl::SendCancelMode(TControl* Sender) {
    for (TControl* c = this; c; c = c->FParent)
        if (auto* form = dynamic_cast<TCustomForm*>(c); form && form->Active() && form->ActiveControl())
            form->ActiveControl()->Perform(CM_CANCELMODE, 0, LPARAM(Sender));
}

void TControl::WMMouseButton(TWMMouse& Message) {
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const bool dbl = Message.Msg == WM_LBUTTONDBLCLK;
        SendCancelMode(this);
        // With the capture, the release reaches this control even if the pointer has left it by
        // then.
        if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
        if (FControlStyle.Contains(csClickEvents)) {
            // A double click does not set csClicked, so the release after it makes no second
            // Click. The sequence is Click on the first release, then DblClick on the second
            // press.
            if (dbl)
                DblClick();
            else
                FControlState.Include(csClicked);
        }
        DoMouseDown(Message, mbLeft, dbl ? TShiftState{ssDouble} : TShiftState{});
        break;
    }
    case WM_RBUTTONDOWN: DoMouseDown(Message, mbRight, {}); break;
    case WM_RBUTTONDBLCLK: DoMouseDown(Message, mbRight, {ssDouble}); break;
    case WM_MBUTTONDOWN: DoMouseDown(Message, mbMiddle, {}); break;
    case WM_MBUTTONDBLCLK: DoMouseDown(Message, mbMiddle, {ssDouble}); break;
    case WM_LBUTTONUP:
        // The capture goes back before Click runs, so a handler that opens a dialog does not leave
        // the mouse tied to this control.
        if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
        if (FControlState.Contains(csClicked)) {
            // Cleared before the handler runs, so a release that arrives meanwhile cannot click
            // again.
            FControlState.Exclude(csClicked);
            // Releasing outside the control cancels the click. OnMouseUp still follows, after
            // OnClick.
            if (GetClientRect().Contains(TPoint(Message.XPos(), Message.YPos()))) Click();
        }
        DoMouseUp(Message, mbLeft);
        break;
    case WM_RBUTTONUP: DoMouseUp(Message, mbRight); break;
    case WM_MBUTTONUP: DoMouseUp(Message, mbMiddle); break;
    default: break;
    }
    DefaultHandler(Message);
}

void TControl::WMMouseMove(TWMMouse& Message) {
    if (!FControlStyle.Contains(csNoStdEvents)) MouseMove(KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
    DefaultHandler(Message);
}

void TControl::WMMouseWheel(TWMMouseWheel& Message) {
    if (FControlStyle.Contains(csNoStdEvents)) {
        DefaultHandler(Message);
        return;
    }
    MouseWheelHandler(Message);
    // A result of 0 means that nobody used the wheel.
    if (Message.Result == 0) DefaultHandler(Message);
}

// The wheel goes to the form first (which may hand it to its active control), then to this control.
// The wheel goes to the form, which hands it to its focused control; a control unhandled passes it on to
// its parent.
void TControl::MouseWheelHandler(TMessage& Message) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != static_cast<TControl*>(this))
        form->MouseWheelHandler(Message);
    else
        Message.Result = Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

void TControl::CMMouseWheel(TCMMouseWheel& Message) {
    const TShiftState shift = KeysToShiftState(Message.Keys());
    const TPoint pos(Message.XPos(), Message.YPos());
    // The result of the first control up the chain that handles the wheel is handed back to the
    // one that started.
    Message.Result = 0;
    if (DoMouseWheel(shift, Message.WheelDelta(), pos))
        Message.Result = 1;
    else if (FParent)
        Message.Result = FParent->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) {
    bool handled = false;
    OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    // The general event comes first; the one for the direction is raised only if that left the
    // wheel unhandled. A delta of 0 raises neither.
    if (!handled) {
        if (WheelDelta < 0)
            handled = DoMouseWheelDown(Shift, MousePos);
        else if (WheelDelta > 0)
            handled = DoMouseWheelUp(Shift, MousePos);
    }
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
    bool handled = false;
    OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
    bool handled = false;
    OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}

void TControl::DoContextPopup(const TPoint& MousePos, bool& Handled) { OnContextPopup(this, MousePos, Handled); }

void TControl::WMContextMenu(TWMContextMenu& Message) {
    // A nonzero result means the request has been answered already.
    if (Message.Result != 0) return;
    const TPoint screen(Message.XPos(), Message.YPos());
    // The position (-1, -1) stands for a request from the keyboard. The handler gets it
    // unconverted, and the menu opens at the control's top left corner.
    const bool invalid = screen.X == -1 && screen.Y == -1;
    bool handled = false;
    DoContextPopup(invalid ? TPoint(-1, -1) : ScreenToClient(screen), handled);
    Message.Result = handled ? 1 : 0;
    if (handled) return;
    if (FPopupMenu && ApplicationHooks().PopupMenu) {
        // Closes an open drop-down or similar before the menu takes the mouse.
        SendCancelMode(nullptr);
        const TPoint at = invalid ? ClientToScreen(TPoint(0, 0)) : screen;
        if (ApplicationHooks().PopupMenu(FPopupMenu, this, at)) {
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(Message);
}

void TControl::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) { OnGesture(this, EventInfo, Handled); }

void TControl::CMGesture(TMessage& Message) {
    // The platform delivers no gestures; a CM_GESTURE sent by code carries a TGestureEventInfo.
    auto* info = reinterpret_cast<const TGestureEventInfo*>(Message.LParam);
    if (!info) return;
    bool handled = false;
    DoGesture(*info, handled);
    Message.Result = handled ? 1 : 0;
}

void TControl::WMCancelMode(TMessage& Message) {
    if (MouseCapture()) {
        SetMouseCapture(false);
        // Plays the missing release at (-1, -1). The point lies outside the client area, so the
        // pressed state ends and OnMouseUp comes, but no Click.
        if (FControlState.Contains(csLButtonDown)) Perform(WM_LBUTTONUP, 0, LPARAM(MAKELPARAM(WORD(-1), WORD(-1))));
    } else
        FControlState.Exclude(csLButtonDown);
    DefaultHandler(Message);
}

void TControl::WMWindowPosChanged(TWMWindowPosMsg& Message) { DefaultHandler(Message); }

void TControl::CMVisibleChanged(TMessage& Message) {
    (void)Message;
    // Passes true for visible, as a control that has just been hidden must still have its area
    // redrawn. It counts as opaque only if it is now shown.
    InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
}

void TControl::CMEnabledChanged(TMessage& Message) {
    (void)Message;
    Invalidate();
}

void TControl::CMFontChanged(TMessage& Message) {
    (void)Message;
    Invalidate();
}

void TControl::CMColorChanged(TMessage& Message) {
    (void)Message;
    Invalidate();
}

void TControl::CMParentFontChanged(TMessage& Message) {
    if (!FParentFont) return;
    // A nonzero WParam means the sender supplies the font in LParam; otherwise the parent's is
    // read.
    TFont* source = Message.WParam ? reinterpret_cast<TFont*>(Message.LParam) : (FParent ? FParent->Font() : nullptr);
    if (!source) return;
    FFont->Assign(source);  // sends CM_FONTCHANGED through FontChanged
    // Assign has run FontChanged, which cleared this flag, so the following is switched on again.
    FParentFont = true;
}

void TControl::CMParentColorChanged(TMessage& Message) {
    if (!FParentColor) return;
    const TColor color = Message.WParam ? TColor(Message.LParam) : (FParent ? FParent->Color() : FColor);
    if (color == FColor) return;
    // Written directly, because SetColor would end the following of the parent.
    FColor = color;
    Perform(CM_COLORCHANGED);
}

void TControl::CMParentShowHintChanged(TMessage& Message) {
    (void)Message;
    // The message is sent only on a real change, which keeps children that already agree quiet.
    if (FParentShowHint && FParent && FShowHint != FParent->ShowHint()) {
        FShowHint = FParent->ShowHint();
        Perform(CM_SHOWHINTCHANGED);
    }
}

void TControl::CMParentBiDiModeChanged(TMessage& Message) {
    (void)Message;
    if (FParentBiDiMode && FParent && FBiDiMode != FParent->BiDiMode()) {
        FBiDiMode = FParent->BiDiMode();
        Perform(CM_BIDIMODECHANGED);
    }
}

void TControl::CMMouseEnter(TCMMouseEnterLeave& Message) {
    // The parents are told as well, with the control that was entered in LParam; that pointer is
    // kept all the way up. Only the control that gets 0 there was entered itself and raises its
    // event.
    if (FParent) FParent->Perform(CM_MOUSEENTER, 0, Message.LParam ? Message.LParam : LPARAM(this));
    if (Message.LParam == 0) MouseEnter();
}

void TControl::CMMouseLeave(TCMMouseEnterLeave& Message) {
    if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, Message.LParam ? Message.LParam : LPARAM(this));
    if (Message.LParam == 0) MouseLeave();
}

void TControl::CMHintShow(TCMHintShow& Message) {
    Message.Result = 0;
    // A result of 1 suppresses the hint. The action works on the text in place, so it can also
    // replace it.
    if (FActionLink && Message.HintInfo() && !FActionLink->DoShowHint(Message.HintInfo()->HintStr)) Message.Result = 1;
}

void TControl::Changed() { Perform(CM_CHANGED, 0, LPARAM(this)); }

void TControl::ScaleBy(int M, int D) {
    if (M == D || D == 0) return;
    ChangeScale(M, D);
}

void TControl::ChangeScale(int M, int D) {
    if (M == D || D == 0) return;
    // The new bounds are worked out first, because the changes to the constraints below may
    // already resize the control.
    const int x = rtl::MulDiv(FLeft, M, D), y = rtl::MulDiv(FTop, M, D);
    // Both edges are scaled and the width is their difference, so neighbours that touched still
    // touch. At 4/3, left 4 and width 4 give edges 5 and 11 and so width 6, and a neighbour at 8
    // also lands on 11. Scaling the width alone would give 5 and leave a gap.
    const int w = FControlStyle.Contains(csFixedWidth) ? FWidth : rtl::MulDiv(FLeft + FWidth, M, D) - x;
    const int h = FControlStyle.Contains(csFixedHeight) ? FHeight : rtl::MulDiv(FTop + FHeight, M, D) - y;
    // Limits of 0 mean none and stay so.
    auto scale = [&](int v) { return v > 0 ? rtl::MulDiv(v, M, D) : v; };
    // The limits are scaled before SetBounds, or the old maximum would cut the enlarged size.
    // Setting the minimum may push up the maximum for a moment; the maximum then gets its own
    // value.
    FConstraints->SetMinWidth(scale(FConstraints->MinWidth()));
    FConstraints->SetMinHeight(scale(FConstraints->MinHeight()));
    FConstraints->SetMaxWidth(scale(FConstraints->MaxWidth()));
    FConstraints->SetMaxHeight(scale(FConstraints->MaxHeight()));
    FMargins->SetBounds(rtl::MulDiv(FMargins->Left(), M, D), rtl::MulDiv(FMargins->Top(), M, D), rtl::MulDiv(FMargins->Right(), M, D),
                        rtl::MulDiv(FMargins->Bottom(), M, D));
    SetBounds(x, y, w, h);
    // A font taken from the parent changes along with the parent's and would be scaled twice here.
    if (!FParentFont) FFont->SetHeight(rtl::MulDiv(FFont->Height(), M, D));
}

// ---- dragging ----

void TControl::BeginDrag(bool Immediate, int Threshold) {
    (void)Immediate;
    (void)Threshold;
    // There is one drag at a time; a second request is ignored.
    if (gDragObject) return;
    TDragObject* object = nullptr;
    // The start handler may supply its own drag object. If it leaves null, a plain one for this
    // control is made, and the flag above it records who has to delete it.
    DoStartDrag(object);
    gDragFreeObject = object == nullptr;
    if (!object) object = new TDragControlObject(this);
    gDragObject = object;
    gDragControl = this;
    // From now on the mouse messages come to this control, where WndProc turns them into drag
    // events.
    SetMouseCapture(true);
}

void TControl::EndDrag(bool Drop) {
    // Only the source can end its drag this way.
    if (gDragControl == this) DragDone(Drop);
}

bool TControl::Dragging() const { return gDragControl == this; }

void TControl::DoStartDrag(TDragObject*& Object) { OnStartDrag(this, Object); }

void TControl::DoEndDrag(TObject* Target, int X, int Y) { OnEndDrag(this, Target, X, Y); }

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    // Having a handler means yes until it says no; without one the control refuses the drag.
    Accept = bool(OnDragOver);
    OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y) { OnDragDrop(this, Source, X, Y); }



// ---------------------------------------------------------------------------------------------------
// TMouse

TPoint TMouse::CursorPos() const {
    // Starts at (0, 0), which is the answer if the system cannot give the position.
    POINT p{};
    GetCursorPos(&p);
    return TPoint(p);
}

// The leading colons pick the system function; without them the method would look up its own name.
void TMouse::SetCursorPos(const TPoint& Value) { ::SetCursorPos(Value.X, Value.Y); }

void TMouse::SetCapture(HWND Value) {
    if (Value)
        ::SetCapture(Value);
    else
        ReleaseCapture();
}

int TMouse::WheelScrollLines() const {
    // Three lines stand if the system gives no setting.
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    return int(lines);
}

} // namespace vcl
