// vcl/Forms.cpp: forms, the application object, the screen and the hint window.
#include "vcl/Forms.h"
#include "vcl/ControlsInternal.h"
#include "vcl/Menus.h"
#include "rtl/Files.h"

#include <QFontDatabase>

#include <algorithm>
#include <cstdio>

namespace vcl {

// Screen and Application are null until the GlobalsInit object below is constructed, and the code
// in this unit tests them for null in many places for that reason.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;
THintWindowClass HintWindowClass = &MakeHintWindow<THintWindow>;

namespace {

// The library's globals exist before any unit's code runs, as the class library makes them.
struct GlobalsInit {
    // Both objects are made without an owner, so no other component takes them along when it is
    // destroyed.
    GlobalsInit() {
        Screen = new TScreen(nullptr);
        Application = new TApplication(nullptr);
    }
};
// The pointers above have constant initialisers, so they already hold their values when this
// constructor runs and cannot overwrite what it stores.
const GlobalsInit globalsInit;

// One timer id serves both hint delays. FHintTimerMode tells them apart: 0 means no timer is
// running, HintShowMode waits to show a hint, HintHideMode waits to take it down.
constexpr UINT_PTR HintTimerId = 1;
constexpr int HintShowMode = 1;
constexpr int HintHideMode = 2;

// The nearest non-empty hint text, starting at the control and climbing its parents. A null
// control gives an empty string, so callers need not test the result of a hit test first.
String GetHint(TControl* Control) {
    for (; Control; Control = Control->Parent())
        if (!Control->Hint().isEmpty()) return Control->Hint();
    return String();
}

// Climbs by the ShowHint flag, not by the text as GetHint does. The control found here can
// therefore show a text that GetHint takes from one of its parents.
TControl* GetHintControl(TControl* Control) {
    while (Control && !Control->ShowHint()) Control = Control->Parent();
    if (Control && Control->ComponentState().Contains(rtl::csDesigning)) return nullptr;
    return Control;
}

} // namespace

// The part before the first bar: "Save|Saves the file" gives "Save". Text without a bar serves as
// both the short and the long hint. "|Saves the file" gives an empty short hint, for which
// ActivateHint opens no window.
String GetShortHint(const String& Hint) {
    const int i = Hint.indexOf(u'|');
    return i < 0 ? Hint : Hint.left(i);
}

// The part after the first bar: "Save|Saves the file" gives "Saves the file". Later bars stay in
// the text, so "a|b|c" gives "b|c".
String GetLongHint(const String& Hint) {
    const int i = Hint.indexOf(u'|');
    return i < 0 ? Hint : Hint.mid(i + 1);
}

// The search starts at the control itself, so a form finds itself. Without TopForm it stops at the
// nearest form; with it the climb goes on to the root and the outermost form wins. Null comes back
// when there is no form on the way.
TCustomForm* GetParentForm(TControl* Control, bool TopForm) {
    TCustomForm* found = nullptr;
    for (TControl* c = Control; c; c = c->Parent()) {
        if (auto* form = dynamic_cast<TCustomForm*>(c)) {
            found = form;
            if (!TopForm) break;
        }
    }
    return found;
}

// For callers that cannot go on without a form: the same search as GetParentForm, but a miss
// throws instead of returning null.
TCustomForm* ValidParentForm(TControl* Control, bool TopForm) {
    TCustomForm* form = GetParentForm(Control, TopForm);
    if (!form)
        throw rtl::EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Control ? Control->Name() : String()));
    return form;
}

// ---------------------------------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner), FIcon(std::make_unique<TIcon>()), FCanvas(std::make_unique<TControlCanvas>()) {
    // The canvas refers back to the form from here on; the destructor breaks that link before the
    // canvas member goes.
    FCanvas->SetControl(this);
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // A form starts hidden. ShowModal depends on this, as it refuses a form that is already
    // visible.
    FVisible = false;
    FParentColor = false;
    FParentFont = false;
    FColor = clBtnFace;
    FBrush->SetColor(FColor);
    FWidth = 320;
    FHeight = 240;
    // Stays set until AfterConstruction runs, either by itself or through Show or ShowModal.
    FFormState.Include(fsCreating);
    // The screen keeps a plain pointer and does not own the form, so the destructor has to take it
    // out of the list again.
    if (Screen) Screen->AddForm(this);
}

TCustomForm* TCustomForm::CreateNew(TComponent* AOwner) { return new TCustomForm(AOwner); }

// OnDestroy runs first, while the controls still exist, and only if the creation step was reached.
// Its exceptions are reported here because one that left a destructor would end the program.
TCustomForm::~TCustomForm() {
    if (FCreated) {
        try {
            DoDestroy();
        } catch (...) {
            if (Application) Application->HandleException(this);
        }
    }
    // The controls go while the form is still whole: they tell it as they leave.
    Destroying();
    // Done in this body and not left to the base destructors: once this destructor has ended,
    // virtual calls from leaving controls would no longer reach the form's own overrides.
    DestroyComponents();
    if (Screen) Screen->RemoveForm(this);
    if (Application && Application->FMainForm == this) Application->FMainForm = nullptr;
    FCanvas->SetControl(nullptr);
}

// Show and ShowModal call this as well, so FCreated makes sure OnCreate runs once. The flag is set
// before DoCreate: a handler that calls Show does not start a second creation, and a handler that
// throws is not run again.
void TCustomForm::AfterConstruction() {
    FFormState.Exclude(fsCreating);
    if (FCreated) return;
    FCreated = true;
    try {
        DoCreate();
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
}

void TCustomForm::DoCreate() { OnCreate(this); }
void TCustomForm::DoDestroy() { OnDestroy(this); }
void TCustomForm::DoShow() { OnShow(this); }
void TCustomForm::DoHide() { OnHide(this); }
void TCustomForm::DoClose(TCloseAction& Action) { OnClose(this, Action); }
void TCustomForm::Activate() { OnActivate(this); }
void TCustomForm::Deactivate() { OnDeactivate(this); }

void TCustomForm::Loaded() {
    TWinControl::Loaded();
    if (FActiveControl && !FActiveControl->CanFocus() && !FVisible) {
        // Kept: it becomes focusable once the form shows.
    }
}

// SetMenu asks for this notice, so a menu destroyed before the form leaves no dangling FMenu, even
// when another component owns it.
void TCustomForm::Notification(TComponent* AComponent, rtl::TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != rtl::opRemove) return;
    if (AComponent == FMenu) FMenu = nullptr;
}

// The old menu lets go of the window before the new one takes it. Only a TMainMenu is tied to the
// window; if there is no window yet, CreateWnd makes the tie later.
void TCustomForm::SetMenu(TComponent* Value) {
    if (FMenu == Value) return;
    if (auto* old = dynamic_cast<TMainMenu*>(FMenu); old && FHandle) old->SetWindowHandle(nullptr);
    if (FMenu) FMenu->RemoveFreeNotification(this);
    FMenu = Value;
    if (FMenu) FMenu->FreeNotification(this);
    if (auto* menu = dynamic_cast<TMainMenu*>(FMenu); menu && FHandle) menu->SetWindowHandle(FHandle);
}

// The main menu's part of the form's messages: true when the menu took the message.
bool TCustomForm::DispatchToMenu(TMessage& Message) {
    auto* menu = dynamic_cast<TMenu*>(FMenu);
    if (!menu) return false;
    switch (Message.Msg) {
    // An accelerator's WM_COMMAND has 1 in the high word and a control's has its window in LParam,
    // so both fall past the menu to the normal dispatch.
    case WM_COMMAND:
        // A menu command has no control window and notification code 0.
        return Message.LParam == 0 && HIWORD(Message.WParam) == 0 && menu->DispatchCommand(LOWORD(Message.WParam));
    case WM_INITMENUPOPUP: return menu->DispatchPopup(reinterpret_cast<HMENU>(Message.WParam));
    // Owner-drawn list boxes and combo boxes send the same two messages. The test for ODT_MENU
    // leaves theirs to the controls.
    case WM_MEASUREITEM: {
        auto* info = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
        return info && info->CtlType == ODT_MENU && menu->DispatchMeasure(*info);
    }
    case WM_DRAWITEM: {
        const auto* info = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
        return info && info->CtlType == ODT_MENU && menu->DispatchDraw(*info);
    }
    default: return false;
    }
}

// Turns the child window settings of TWinControl into those of a top-level window. The fields read
// here take effect only when a window is made, which is why several setters below call
// RecreateWnd.
void TCustomForm::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    if (FParent) return;  // a form inside another control is a child window
    Params.Style &= ~DWORD(WS_CHILD | WS_GROUP | WS_TABSTOP);
    Params.ExStyle &= ~DWORD(WS_EX_CONTROLPARENT);
    Params.WndParent = FParentWindow;
    if (!Params.WndParent) {
        // On a top-level window WndParent names the owner, and Windows keeps an owned window above
        // its owner. A modal form is owned by the window that was active when ShowModal began,
        // other forms by the main form once that has a window.
        if (FFormState.Contains(fsModal) && FModalActiveWindow)
            Params.WndParent = FModalActiveWindow;
        else if (Application && Application->MainForm() && Application->MainForm() != this &&
                 Application->MainForm()->HandleAllocated())
            Params.WndParent = Application->MainForm()->WindowHandle();
    }
    // CW_USEDEFAULT lets the desktop choose the place; CreateWnd reads the result back with
    // UpdateBounds.
    if (FPosition == poDefault || FPosition == poDefaultPosOnly) {
        Params.X = CW_USEDEFAULT;
        Params.Y = CW_USEDEFAULT;
    }
    switch (FBorderStyle) {
    case bsNone: Params.Style |= WS_POPUP; break;
    case bsSingle:
    case bsToolWindow: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
        Params.Style |= WS_POPUP | WS_CAPTION;
        Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    }
    if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) Params.ExStyle |= WS_EX_TOOLWINDOW;
    if (FBorderStyle != bsNone) {
        if (FBorderIcons.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
        // Dialogs and tool windows get no minimise or maximise box, whatever FBorderIcons holds.
        if (FBorderStyle != bsDialog && FBorderStyle != bsToolWindow && FBorderStyle != bsSizeToolWin) {
            if (FBorderIcons.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
            if (FBorderIcons.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
        }
        if (FBorderIcons.Contains(biHelp)) Params.ExStyle |= WS_EX_CONTEXTHELP;
    }
    if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
    if (FAcceptFiles) Params.ExStyle |= WS_EX_ACCEPTFILES;
    // SetLayeredWindowAttributes works only on a window with this style, so CreateWnd and
    // SetAlphaBlendValue call it only when FAlphaBlend is set.
    if (FAlphaBlend) Params.ExStyle |= WS_EX_LAYERED;
}

// Icon, drop target, opacity and menu belong to the window, not to the form object, so they are
// applied again to each window that is made, including one made by RecreateWnd.
void TCustomForm::CreateWnd() {
    TWinControl::CreateWnd();
    if (!FIcon->Empty()) SendMessageW(FHandle, WM_SETICON, ICON_BIG, LPARAM(FIcon->Handle()));
    if (FAcceptFiles) DragAcceptFiles(FHandle, TRUE);
    if (FAlphaBlend) SetLayeredWindowAttributes(FHandle, 0, FAlphaBlendValue, 0x2 /* LWA_ALPHA */);
    if (auto* menu = dynamic_cast<TMainMenu*>(FMenu)) menu->SetWindowHandle(FHandle);
    // A form placed by the desktop learns its place now.
    UpdateBounds();
}

// Unlike the border setters this needs no new window: topmost can be switched in place.
// CreateParams adds the style to windows made later.
void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (FFormStyle == Value) return;
    FFormStyle = Value;
    if (FHandle)
        SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The border is chosen by style bits in CreateParams, so an existing window has to be replaced to
// show it.
void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    if (FBorderIcons == Value) return;
    FBorderIcons = Value;
    RecreateWnd();
}

// A visible window is asked directly. While the form is hidden or has no window, the answer is the
// stored state, which is the one it will be shown in.
TWindowState TCustomForm::WindowState() const {
    if (FHandle && IsWindowVisible(FHandle)) {
        if (IsIconic(FHandle)) return wsMinimized;
        if (IsZoomed(FHandle)) return wsMaximized;
        return wsNormal;
    }
    return FWindowState;
}

// Returns early only when the stored state and the real one both match. On a form that is not
// showing the value is just kept, and CMShowingChanged picks the matching show command later.
void TCustomForm::SetWindowState(TWindowState Value) {
    if (FWindowState == Value && WindowState() == Value) return;
    FWindowState = Value;
    if (FHandle && FShowing) {
        // Indexed by the enum value, so the order has to stay that of wsNormal, wsMinimized and
        // wsMaximized.
        static const int commands[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
        ShowWindow(FHandle, commands[Value]);
    }
}

void TCustomForm::SetAlphaBlend(bool Value) {
    if (FAlphaBlend == Value) return;
    FAlphaBlend = Value;
    RecreateWnd();
}

// The value is kept even while blending is off, so that CreateWnd can apply it once SetAlphaBlend
// has made a layered window.
void TCustomForm::SetAlphaBlendValue(uint8_t Value) {
    FAlphaBlendValue = Value;
    if (FHandle && FAlphaBlend) SetLayeredWindowAttributes(FHandle, 0, Value, 0x2);
}

// An empty icon sends a null handle, which takes the old icon off the window instead of leaving it
// there.
void TCustomForm::SetIcon(TIcon* Value) {
    FIcon->Assign(Value);
    if (FHandle) SendMessageW(FHandle, WM_SETICON, ICON_BIG, LPARAM(FIcon->Empty() ? nullptr : FIcon->Handle()));
}

void TCustomForm::SetAcceptFiles(bool Value) {
    if (FAcceptFiles == Value) return;
    FAcceptFiles = Value;
    if (FHandle) DragAcceptFiles(FHandle, Value);
}

// Before there is a window, the monitor is found from the bounds the form would have.
TMonitor* TCustomForm::Monitor() {
    if (!Screen) return nullptr;
    if (FHandle) return Screen->MonitorFromWindow(FHandle);
    return Screen->MonitorFromRect(BoundsRect());
}

// AfterConstruction comes first so that OnCreate has run before the form becomes visible and
// OnShow is raised.
void TCustomForm::Show() {
    AfterConstruction();
    SetVisible(true);
    // Shown means shown: a form the desktop minimised (its own caption button, though the form offers
    // none) comes back with the command that shows it.
    if (FHandle && IsIconic(FHandle)) ShowWindow(FHandle, SW_RESTORE);
    BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

// Centres the form for the centring positions and leaves it alone for the others. CMShowingChanged
// calls it on the first show only.
void TCustomForm::MoveToPosition() {
    if (!Screen) return;
    // Half of the space left over goes before the form: a 320 by 240 form in an area of 1920 by
    // 1080 at the origin lands at (1920 - 320) / 2 = 800 and (1080 - 240) / 2 = 420.
    auto centreIn = [this](const TRect& area) {
        SetBounds(area.Left + (area.Width() - FWidth) / 2, area.Top + (area.Height() - FHeight) / 2, FWidth, FHeight);
    };
    // The work area of the monitor FDefaultMonitor asks for. When that points to no other form,
    // for instance because this is the main form itself, the primary monitor is used.
    auto monitorArea = [this]() -> TRect {
        TMonitor* monitor = nullptr;
        switch (FDefaultMonitor) {
        case dmDesktop: return Screen->WorkAreaRect();
        case dmPrimary: monitor = Screen->PrimaryMonitor(); break;
        case dmMainForm:
            if (Application && Application->MainForm() && Application->MainForm() != this)
                monitor = Application->MainForm()->Monitor();
            break;
        case dmActiveForm:
            if (Screen->ActiveForm() && Screen->ActiveForm() != this) monitor = Screen->ActiveForm()->Monitor();
            break;
        }
        if (!monitor) monitor = Screen->PrimaryMonitor();
        return monitor ? monitor->WorkareaRect() : Screen->WorkAreaRect();
    };
    TCustomForm* centreOn = nullptr;
    switch (FPosition) {
    case poScreenCenter: centreIn(monitorArea()); return;
    case poDesktopCenter: centreIn(Screen->DesktopRect()); return;
    // An owner that is not a form leaves centreOn null, and the next case then tries the main
    // form.
    case poOwnerFormCenter: centreOn = dynamic_cast<TCustomForm*>(Owner()); [[fallthrough]];
    case poMainFormCenter:
        if (!centreOn && Application) centreOn = Application->MainForm();
        if (centreOn && centreOn != this && centreOn->Visible()) {
            centreIn(centreOn->BoundsRect());
            // Keep the form on the work area it landed on.
            const TRect area = monitorArea();
            // std::clamp needs its upper limit to be no lower than the lower one, which std::max
            // ensures. With an area from 0 to 800 and a form 1000 wide, the limit of -200 becomes
            // 0, so the form starts at the left edge and its caption stays in reach.
            int left = std::clamp(FLeft, area.Left, std::max(area.Left, area.Right - FWidth));
            int top = std::clamp(FTop, area.Top, std::max(area.Top, area.Bottom - FHeight));
            SetBounds(left, top, FWidth, FHeight);
        } else
            centreIn(monitorArea());
        return;
    default: return;
    }
}

// Raises the event, then shows or hides the window. An exception from OnShow or OnHide is reported
// and the window still follows FShowing, so the two do not drift apart.
void TCustomForm::CMShowingChanged(TMessage& Message) {
    (void)Message;
    if (FShowing) {
        try {
            DoShow();
        } catch (...) {
            if (Application) Application->HandleException(this);
        }
        // Comes after OnShow, so a size set in that handler counts for the centring. Later shows
        // skip this and leave the form where the user put it.
        if (!FPositioned) {
            FPositioned = true;
            MoveToPosition();
        }
        if (FFormStyle == fsStayOnTop)
            SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Starts the window directly in the state stored while it was hidden.
        int command = SW_SHOWNORMAL;
        if (FWindowState == wsMaximized)
            command = SW_SHOWMAXIMIZED;
        else if (FWindowState == wsMinimized)
            command = SW_SHOWMINIMIZED;
        FFormState.Include(fsShowing);
        ShowWindow(FHandle, command);
        FFormState.Exclude(fsShowing);
        FFormState.Include(fsVisible);
    } else {
        try {
            DoHide();
        } catch (...) {
            if (Application) Application->HandleException(this);
        }
        FFormState.Exclude(fsVisible);
        // Cleared before the window is hidden, so the screen does not go on naming a hidden form
        // as the focused one.
        if (Screen && Screen->FocusedForm() == this) Screen->FFocusedForm = nullptr;
        ShowWindow(FHandle, SW_HIDE);
    }
}

// A modal form is not closed here. The result only wakes the test in ShowModal's loop, which then
// calls CloseModal, and that asks CloseQuery and OnClose.
void TCustomForm::Close() {
    if (FFormState.Contains(fsModal)) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    // Closing the main form ends the application for every action but caNone, which has already
    // returned.
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else if (action == caHide)
        Hide();
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Release();
}

// With no handler, or one that leaves the argument alone, the form may close.
bool TCustomForm::CloseQuery() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

// Posting puts the deletion off until the handlers now running on this form have returned. Without
// a window nothing could receive the message, so the form is deleted at once; a caller must not
// touch it after this call.
void TCustomForm::Release() {
    if (FHandle)
        PostMessageW(FHandle, CM_RELEASE, 0, 0);
    else
        delete this;
}

// The object is gone after this line, so nothing that uses a member may follow it.
void TCustomForm::CMRelease(TMessage& Message) {
    (void)Message;
    delete this;
}

// The active control is offered the action before the form. A result of 1 tells TApplication that
// it was taken, and it then stops asking.
void TCustomForm::CMActionExecute(TMessage& Message) {
    auto* action = reinterpret_cast<TBasicAction*>(Message.LParam);
    Message.Result = (FActiveControl && FActiveControl->ExecuteAction(action)) || ExecuteAction(action) ? 1 : 0;
}

void TCustomForm::CMActionUpdate(TMessage& Message) {
    auto* action = reinterpret_cast<TBasicAction*>(Message.LParam);
    Message.Result = (FActiveControl && FActiveControl->UpdateAction(action)) || UpdateAction(action) ? 1 : 0;
}

// Called by ShowModal's loop once a result is set. The action starts as caNone, so a refusal by
// CloseQuery resets the result and the loop carries on. With any other action the result stands
// and ShowModal itself hides the form.
void TCustomForm::CloseModal() {
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    switch (action) {
    case caNone: FModalResult = mrNone; break;
    // With a window this only posts CM_RELEASE, which leaves ShowModal free to finish with the
    // form.
    case caFree: Release(); break;
    default: break;
    }
}

namespace {

// The windows ShowModal disabled itself. Those that were disabled before are not listed, so ending
// an inner modal form does not wake windows an outer one still holds back.
struct DisabledWindows {
    HWND except;
    std::vector<HWND> list;
};

BOOL CALLBACK DisableTaskWindow(HWND wnd, LPARAM data) {
    auto* d = reinterpret_cast<DisabledWindows*>(data);
    if (wnd != d->except && IsWindowVisible(wnd) && IsWindowEnabled(wnd)) {
        d->list.push_back(wnd);
        EnableWindow(wnd, FALSE);
    }
    // TRUE keeps the enumeration going to the next window.
    return TRUE;
}

} // namespace

// Disables the thread's other windows, shows the form and runs its own message loop until a result
// survives CloseModal or the application terminates. A form that is visible, disabled, already
// modal or an MDI child is refused before anything has changed.
TModalResult TCustomForm::ShowModal() {
    if (FVisible || !FEnabled || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
        throw rtl::EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    // Whatever holds the mouse is told to cancel first, because its window is about to be disabled
    // and could not finish a drag.
    if (HWND capture = GetCapture()) {
        SendMessageW(capture, WM_CANCELMODE, 0, 0);
        ReleaseCapture();
    }
    AfterConstruction();
    // This and FModalActiveWindow are set before Show, because CreateParams reads both to choose
    // the owner if the window is made there.
    FFormState.Include(fsModal);
    FModalActiveWindow = GetActiveWindow();
    HWND activeWindow = FModalActiveWindow;
    if (Screen) {
        // The list works as a stack with its top at the front, so nested modal forms give the
        // focus record back in reverse order.
        Screen->FSaveFocusedList.insert(Screen->FSaveFocusedList.begin(), Screen->FFocusedForm);
        Screen->FFocusedForm = this;
    }
    DisabledWindows disabled{FHandle, {}};
    EnumThreadWindows(GetCurrentThreadId(), DisableTaskWindow, LPARAM(&disabled));
    TModalResult result = mrNone;
    // Shared by the normal and the exception path. IsWindow skips windows that were destroyed
    // while the loop ran, and the rest are enabled before one of them is activated.
    auto restore = [&]() {
        for (HWND wnd : disabled.list)
            if (IsWindow(wnd)) EnableWindow(wnd, TRUE);
        if (Screen && !Screen->FSaveFocusedList.empty()) {
            Screen->FFocusedForm = Screen->FSaveFocusedList.front();
            Screen->FSaveFocusedList.erase(Screen->FSaveFocusedList.begin());
        }
        if (activeWindow && IsWindow(activeWindow)) SetActiveWindow(activeWindow);
        FFormState.Exclude(fsModal);
        FModalActiveWindow = nullptr;
    };
    try {
        Show();
        // Set after Show, so neither a result from an earlier run nor one set in OnShow ends the
        // loop.
        FModalResult = mrNone;
        do {
            Application->HandleMessage();
            // Termination skips CloseModal, so CloseQuery cannot hold the application back. The
            // outer loops read the same flag and end in turn.
            if (Application->Terminated())
                FModalResult = mrCancel;
            else if (FModalResult != mrNone)
                CloseModal();
        } while (FModalResult == mrNone);
        result = FModalResult;
        // If another window is active by now, it keeps the activation instead of losing it to the
        // window that was active at the start.
        if (GetActiveWindow() != FHandle) activeWindow = nullptr;
        Hide();
    } catch (...) {
        Hide();
        restore();
        throw;
    }
    restore();
    return result;
}

// The first activation picks a control for the focus if none was chosen, except in the designer.
// Deactivation leaves Screen's active form in place, so it stays known while another application
// is in front.
void TCustomForm::SetActive(bool Value) {
    FActive = Value;
    if (Value) {
        if (!FActiveControl && !FComponentState.Contains(rtl::csDesigning))
            FActiveControl = FindNextControl(nullptr, true, true, false);
        SetWindowFocus();
        if (Screen) Screen->SetActiveForm(this);
        Perform(CM_ACTIVATE);
    } else
        Perform(CM_DEACTIVATE);
}

void TCustomForm::CMActivate(TMessage& Message) {
    (void)Message;
    FFormState.Include(fsActivated);
    Activate();
}

void TCustomForm::CMDeactivate(TMessage& Message) {
    (void)Message;
    Deactivate();
}

void TCustomForm::WMActivate(TWMActivate& Message) {
    // The form decides where the focus goes: its active control, not the window itself.
    SetActive(Message.Active() != WA_INACTIVE);
}

// The target is the active control, or the form if there is none. A control that is showing but
// has no window yet gets one here through Handle(). Nothing happens while the form's window is
// hidden.
void TCustomForm::SetWindowFocus() {
    HWND target = (FActiveControl && FActiveControl->HandleAllocated()) ? FActiveControl->WindowHandle() : FHandle;
    if (FActiveControl && !FActiveControl->HandleAllocated() && FActiveControl->Showing()) target = FActiveControl->Handle();
    if (target && IsWindowVisible(FHandle)) ::SetFocus(target);
}

// Does nothing on a form that is already active. A hidden or disabled form throws, as Windows
// could not give it the focus.
void TCustomForm::SetFocus() {
    if (!FActive) {
        if (!(FVisible && FEnabled)) throw rtl::EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
        SetWindowFocus();
    }
}

// The control must lie on this form and must not be the form itself. Whether it can take the focus
// is not tested during loading, when its parents may not be ready. Null clears the active control.
void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (FActiveControl == Control) return;
    if (Control && (Control == this || GetParentForm(Control) != this ||
                    (!FComponentState.Contains(rtl::csLoading) && !Control->CanFocus())))
        throw rtl::EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    FActiveControl = Control;
    // On an inactive form the choice is only stored; SetActive moves the focus there when the form
    // is activated.
    if (!FComponentState.Contains(rtl::csLoading) && FActive) SetWindowFocus();
}

// On an inactive form SetActiveControl only records the control, so SetFocus has to bring the
// focus over. The old state is read first because these calls can change it.
void TCustomForm::FocusControl(TWinControl* Control) {
    const bool wasActive = FActive;
    SetActiveControl(Control);
    if (!wasActive) SetFocus();
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
    // The focus record moves up to the parent, so it does not point to a control that is leaving.
    if (Removing && FFocusedControl && Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->Parent();
    if (FActiveControl && Control->ContainsControl(FActiveControl)) {
        // Cleared before ::SetFocus, because that call sends its focus messages at once and their
        // handlers may read this field.
        FActiveControl = nullptr;
        if (FActive && !FComponentState.Contains(rtl::csDestroying) && FHandle && Control->Focused()) ::SetFocus(FHandle);
    }
}

// Records the new focus for the form and the screen, then sends CM_EXIT and CM_ENTER along the way
// from the old control to the new one. False means that the form is being destroyed or that a
// handler moved the focus elsewhere.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    if (FComponentState.Contains(rtl::csDestroying)) return false;
    FActiveControl = Control != this ? Control : nullptr;
    if (Screen) {
        Screen->SetActiveControl(Control);
        Screen->SetActiveForm(this);
        Screen->FFocusedForm = this;
    }
    // The handlers below can set the focus again. A nested call for the same control stops here,
    // so the exits and enters are not sent twice.
    if (Control->FControlState.Contains(csFocusing)) return true;
    Control->FControlState.Include(csFocusing);
    // Takes the flag off on each way out, early returns and exceptions included. If it stayed on,
    // the control would get no more enter messages.
    struct Clear {
        TWinControl* c;
        ~Clear() {
            if (c) c->FControlState.Exclude(csFocusing);
        }
    } clear{Control};
    if (!FFocusedControl) FFocusedControl = this;
    if (FFocusedControl != Control) {
        // Exits from the old focus up to the common parent, then enters down to the new focus.
        while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
            HWND focusHandle = FFocusedControl->WindowHandle();
            FFocusedControl->Perform(CM_EXIT);
            // The focus may be on a platform window inside Control (a combo box's edit).
            if (focusHandle && GetFocus() != focusHandle && GetFocus() != Control->WindowHandle() &&
                !(Control->WindowHandle() && IsChild(Control->WindowHandle(), GetFocus())))
                return false;
            FFocusedControl = FFocusedControl->Parent();
        }
        std::vector<TWinControl*> chain;
        // Collected from the control upwards and walked backwards below, so a container is entered
        // before what lies in it.
        for (TWinControl* c = Control; c && c != FFocusedControl; c = c->Parent()) chain.push_back(c);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            // Stored before each CM_ENTER, so a handler that moves the focus starts its own exits
            // from the right control.
            FFocusedControl = *it;
            HWND focusHandle = GetFocus();
            (*it)->Perform(CM_ENTER);
            if (GetFocus() != focusHandle) return false;  // a handler moved the focus on
        }
        FFocusedControl = Control;
    }
    Perform(CM_FOCUSCHANGED, 0, LPARAM(Control));
    return true;
}

// The event comes first and can claim the key before the action lists see it. TApplication also
// calls this on the main form for keys typed in other forms.
bool TCustomForm::IsShortCut(TWMKey& Message) {
    bool handled = false;
    OnShortCut(Message, handled);
    // The action lists the form owns run the action of the shortcut (once; a disabled one lets it go).
    if (!handled) handled = DispatchShortCut(this, ShortCutFromKeyMessage(Message.CharCode(), Message.KeyData()));
    return handled;
}

// The wheel goes to the control with the focus, not to the one under the pointer; with no focused
// control the form takes it.
void TCustomForm::MouseWheelHandler(TMessage& Message) {
    TControl* target = FFocusedControl ? static_cast<TControl*>(FFocusedControl) : this;
    Message.Result = target->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

// GetKeyState is negative while a key is held, so ">= 0" means released. With Alt held, or Ctrl
// with Tab, the key goes on to TWinControl.
void TCustomForm::CMDialogKey(TCMDialogKey& Message) {
    if (GetKeyState(VK_MENU) >= 0) {
        switch (Message.CharCode()) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) >= 0) {
                // Tab moves forward, or backward with Shift held, starting from the active
                // control.
                SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                Message.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (FActiveControl && FActiveControl->Parent()) {
                // Asked of the control's parent, so the arrows move among its siblings, while Tab
                // above moves through the whole form.
                FActiveControl->Parent()->SelectNext(FActiveControl,
                                                     Message.CharCode() == VK_RIGHT || Message.CharCode() == VK_DOWN, false);
                Message.Result = 1;
            }
            return;
        default: break;
        }
    }
    TWinControl::CMDialogKey(Message);
}

void TCustomForm::WMClose(TMessage& Message) {
    (void)Message;
    // The message is not passed on, because the default handling of WM_CLOSE destroys the window
    // whatever CloseQuery and OnClose decide.
    Close();
}

// Copies all names and the drop point, frees the drop and only then raises the event, so a handler
// that throws cannot leave the drop unreleased.
void TCustomForm::WMDropFiles(TWMDropFiles& Message) {
    HDROP drop = Message.Drop();
    QStringList files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        // The length leaves out the closing null, but the call writes one. A name of 5 characters
        // therefore needs 6 in the buffer and is cut back to 5 afterwards.
        std::u16string name(size_t(length) + 1, u'\0');
        DragQueryFileW(drop, i, name.data(), length + 1);
        name.resize(length);
        files << String::fromStdU16String(name);
    }
    POINT pt{};
    // Has to come before DragFinish, which frees the memory that drop refers to.
    DragQueryPoint(drop, &pt);
    DragFinish(drop);
    Message.Result = 0;
    OnDropFiles(this, files, TPoint(pt));
}

void TCustomForm::WMNextDlgCtl(TMessage& Message) {
    // A non-zero low word in LParam means that WParam holds the window to focus. Otherwise WParam
    // is a direction: 0 for the next control, anything else for the previous one.
    if (Message.LParam & 0xFFFF) {
        if (TWinControl* control = FindControl(reinterpret_cast<HWND>(Message.WParam)); control && control->CanFocus())
            control->SetFocus();
    } else
        SelectNext(FActiveControl, Message.WParam == 0, true);
}

namespace {
// Set while the main form offers one of its menu keys to the application's window.
bool MainFormSysCommand = false;
} // namespace

void TCustomForm::WMSysCommand(TWMSysCommand& Message) {
    // Alt+letter on another form goes to the main form's menu, through the application's window.
    if (Message.CmdType() == SC_KEYMENU && Message.Key() != VK_SPACE && Message.Key() != u'-' && !IsIconic(FHandle) &&
        !GetCapture() && Application && Application->MainForm() && Application->MainForm() != this) {
        SendMessageW(Application->Handle(), CM_APPSYSCOMMAND, Message.WParam, Message.LParam);
        Message.Result = 1;
        return;
    }
    // The main form without a window menu offers its own keys to the application's window first,
    // whose hooks may hand them to a menu bar of the form; what nobody takes is the default's.
    if (Message.CmdType() == SC_KEYMENU && Message.Key() != VK_SPACE && !IsIconic(FHandle) && !GetCapture() &&
        !MainFormSysCommand && Application && Application->MainForm() == this && !GetMenu(FHandle)) {
        // While this is set, the application's window answers 0 unless one of its hooks takes the
        // key. Without it WndProc would send the key back to this form and the two would call each
        // other without end.
        MainFormSysCommand = true;
        const LRESULT taken = SendMessageW(Application->Handle(), CM_APPSYSCOMMAND, Message.WParam, Message.LParam);
        MainFormSysCommand = false;
        if (taken) {
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(Message);
}

void TCustomForm::WMSize(TWMSize& Message) {
    // Sizes that arrive while the window is hidden would overwrite the state stored for the next
    // show, so only a visible window updates it.
    if (IsWindowVisible(FHandle)) {
        switch (Message.SizeType()) {
        case SIZE_MINIMIZED: FWindowState = wsMinimized; break;
        case SIZE_MAXIMIZED: FWindowState = wsMaximized; break;
        case SIZE_RESTORED: FWindowState = wsNormal; break;
        default: break;
        }
    }
    TWinControl::WMSize(Message);
}

void TCustomForm::WMPaint(TWMPaint& Message) {
    // The flag has to last exactly as long as the base painting, so it is also cleared when that
    // throws.
    FControlState.Include(csCustomPaint);
    try {
        TWinControl::WMPaint(Message);
    } catch (...) {
        FControlState.Exclude(csCustomPaint);
        throw;
    }
    FControlState.Exclude(csCustomPaint);
}

void TCustomForm::PaintWindow(HDC DC) { FCanvas->PaintOn(DC, [this] { Paint(); }); }

// The menu sees each message before the form does; what it does not take goes through the switch
// and on to TWinControl.
void TCustomForm::Dispatch(TMessage& Message) {
    if (DispatchToMenu(Message)) {
        // Measuring and drawing an item have to answer TRUE when done. The other menu messages
        // answer 0.
        Message.Result = Message.Msg == WM_MEASUREITEM || Message.Msg == WM_DRAWITEM;
        return;
    }
    switch (Message.Msg) {
    case WM_ACTIVATE: WMActivate(MessageAs<TWMActivate>(Message)); return;
    case WM_CLOSE: WMClose(Message); return;
    case WM_DROPFILES: WMDropFiles(MessageAs<TWMDropFiles>(Message)); return;
    case WM_NEXTDLGCTL: WMNextDlgCtl(Message); return;
    case WM_SYSCOMMAND: WMSysCommand(MessageAs<TWMSysCommand>(Message)); return;
    case WM_ENABLE:
        // Disabled for a modal window: a hint shown meanwhile goes.
        if (!Message.WParam && Application) Application->CancelHint();
        TWinControl::Dispatch(Message);
        return;
    case CM_ACTIVATE: CMActivate(Message); return;
    case CM_DEACTIVATE: CMDeactivate(Message); return;
    case CM_RELEASE: CMRelease(Message); return;
    case CM_ACTIONEXECUTE: CMActionExecute(Message); return;
    case CM_ACTIONUPDATE: CMActionUpdate(Message); return;
    default: TWinControl::Dispatch(Message); return;
    }
}

// ---------------------------------------------------------------------------------------------------
// THintWindow

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    FVisible = false;
    FParentColor = false;
    FParentFont = false;
    FColor = clInfoBk;
    FBrush->SetColor(FColor);
    if (Screen) FFont->Assign(Screen->HintFont());
    // Set after Assign, so the font copied from the screen cannot replace the hint's own text
    // colour.
    FFont->SetColor(clInfoText);
    FControlStyle.Exclude(csCaptureMouse);
}

void THintWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // The styles are replaced, not added to, so nothing of a child window remains.
    // WS_EX_NOACTIVATE keeps the hint from taking the activation from the form the user works in.
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WndParent = nullptr;
    Params.WindowClass.style |= CS_SAVEBITS;
}

// Measures the wrapped text in a memory DC, so no window is needed yet. The rectangle starts at
// the origin and ActivateHint of the application moves it into place.
TRect THintWindow::CalcHintRect(int MaxWidth, const String& AHint, void* AData) {
    (void)AData;
    RECT r{0, 0, MaxWidth, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FFont->Handle());
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(AHint.utf16()), int(AHint.size()), &r,
              DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // The font is taken out before the DC is deleted, since FFont still owns it.
    SelectObject(dc, old);
    DeleteDC(dc);
    // In all 8 are added across and 4 down: text of 100 by 13 gives a window of 108 by 17. The
    // one-pixel border and the margins in Paint leave 102 by 13, so the text wraps there as it did
    // here.
    r.right += 6;   // the text's margins and the border
    r.bottom += 2;
    r.right += 2;
    r.bottom += 2;
    return TRect(r);
}

void THintWindow::ActivateHint(TRect Rect, const String& AHint) {
    FActive = true;
    SetText(AHint);
    // Keep the hint on the screen.
    const TRect screen = Screen ? Screen->DesktopRect() : TRect(0, 0, 1 << 15, 1 << 15);
    // Right is handled before left and bottom before top, so a hint larger than the desktop shows
    // its beginning. On a desktop ending at 1920, a hint from 1900 to 2000 moves by -80 to 1820 to
    // 1920.
    if (Rect.Right > screen.Right) Rect.Offset(screen.Right - Rect.Right, 0);
    if (Rect.Left < screen.Left) Rect.Offset(screen.Left - Rect.Left, 0);
    if (Rect.Bottom > screen.Bottom) Rect.Offset(0, screen.Bottom - Rect.Bottom);
    if (Rect.Top < screen.Top) Rect.Offset(0, screen.Top - Rect.Top);
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    // FHandle is used directly on the next line, so the window has to exist by now.
    HandleNeeded();
    SetWindowPos(FHandle, HWND_TOPMOST, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
}

void THintWindow::ActivateHintData(const TRect& Rect, const String& AHint, void* AData) {
    (void)AData;
    ActivateHint(Rect, AHint);
}

void THintWindow::Paint() {
    TRect r = ClientRect();
    // Has to match the margins CalcHintRect adds; a larger inset would wrap or clip text that was
    // measured to fit.
    r.Inflate(-2, -1);
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(FFont.get());
    canvas->Brush()->SetStyle(bsClear);
    RECT rc = r;
    // Held in a local because DrawTextW reads through a pointer into it.
    const String text = Text();
    DrawTextW(canvas->Handle(), reinterpret_cast<LPCWSTR>(text.utf16()), int(text.size()), &rc,
              DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

void THintWindow::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_NCHITTEST) {
        Message.Result = HTTRANSPARENT;  // the pointer goes through to what lies beneath
        return;
    }
    // Once the window is gone the hint no longer counts as active, so IsHintMsg stops reacting to
    // keys and clicks.
    if (Message.Msg == WM_NCDESTROY) FActive = false;
    TCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------------
// TMonitor and TScreen

TRect TMonitor::BoundsRect() const {
    // Asked anew on each call, so a changed resolution shows at once. The structure starts zeroed,
    // and cbSize must be filled in before the call for Windows to accept it.
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(FHandle, &info);
    return TRect(info.rcMonitor);
}

TRect TMonitor::WorkareaRect() const {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(FHandle, &info);
    return TRect(info.rcWork);
}

bool TMonitor::Primary() const {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(FHandle, &info);
    return (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
}

// The value is the screen's, the same for each monitor.
int TMonitor::PixelsPerInch() const { return Screen ? Screen->PixelsPerInch() : 96; }

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

// FHintFont stands for the whole set. It is assigned before ResetFonts is called, because
// ResetFonts comes back here when it finds it null.
void TScreen::EnsureFonts() const {
    if (FHintFont) return;
    // Made on first use: the screen object exists before the drawing layer is up.
    auto* self = const_cast<TScreen*>(this);
    self->FHintFont = std::make_unique<TFont>();
    self->FMenuFont = std::make_unique<TFont>();
    self->FIconFont = std::make_unique<TFont>();
    self->FMessageFont = std::make_unique<TFont>();
    self->ResetFonts();
}

TScreen::~TScreen() = default;

void TScreen::AddForm(TCustomForm* Form) { FForms.push_back(Form); }

// Clears each pointer the screen may hold to the form. It leaves the list before SetActiveForm
// raises its event, so a handler no longer finds it there.
void TScreen::RemoveForm(TCustomForm* Form) {
    FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
    FSaveFocusedList.erase(std::remove(FSaveFocusedList.begin(), FSaveFocusedList.end(), Form), FSaveFocusedList.end());
    if (FFocusedForm == Form) FFocusedForm = nullptr;
    if (FActiveForm == Form) SetActiveForm(nullptr);
    if (FActiveControl && GetParentForm(FActiveControl) == Form) SetActiveControl(nullptr);
}

// The fields are up to date before the event, so a handler can read them. Setting the same form
// again raises nothing.
void TScreen::SetActiveForm(TCustomForm* Form) {
    if (FActiveForm == Form) return;
    FActiveForm = Form;
    // The active form goes to the front of the list, as the class library keeps it.
    if (Form) {
        auto it = std::find(FForms.begin(), FForms.end(), Form);
        // Moves the form to the front and keeps the order of the others: with A, B, C in the list,
        // activating C gives C, A, B.
        if (it != FForms.end()) std::rotate(FForms.begin(), it, it + 1);
    }
    OnActiveFormChange(this);
}

void TScreen::SetActiveControl(TWinControl* Control) {
    if (FActiveControl == Control) return;
    FActiveControl = Control;
    OnActiveControlChange(this);
}

// The area over all monitors. Its left or top can be negative when a monitor stands to the left of
// or above the primary one.
TRect TScreen::DesktopRect() const {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return Bounds(x, y, GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

TRect TScreen::WorkAreaRect() const {
    RECT r{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) r = RECT{0, 0, Width(), Height()};
    return TRect(r);
}

namespace {
BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
    return TRUE;
}
} // namespace

// Builds a new list and drops the old TMonitor objects. MonitorCount, Monitors and FindMonitor all
// come through here, so a TMonitor pointer is good only until the next such call; use it at once
// and do not keep it.
void TScreen::RefreshMonitors() {
    std::vector<HMONITOR> handles;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, LPARAM(&handles));
    std::vector<std::unique_ptr<TMonitor>> monitors;
    for (size_t i = 0; i < handles.size(); ++i) {
        auto m = std::make_unique<TMonitor>();
        m->FHandle = handles[i];
        m->FMonitorNum = int(i);
        monitors.push_back(std::move(m));
    }
    FMonitors = std::move(monitors);
}

int TScreen::MonitorCount() {
    RefreshMonitors();
    return int(FMonitors.size());
}

TMonitor* TScreen::Monitors(int Index) {
    RefreshMonitors();
    // An index out of range throws from at(); a negative one turns into a huge size_t and throws
    // as well.
    return FMonitors.at(size_t(Index)).get();
}

// Returns null for a null handle, which is what the system gives for a point outside all monitors
// with mdNull, and for a handle that is no longer listed.
TMonitor* TScreen::FindMonitor(HMONITOR Handle) {
    if (!Handle) return nullptr;
    RefreshMonitors();
    for (auto& m : FMonitors)
        if (m->FHandle == Handle) return m.get();
    return nullptr;
}

// The primary monitor has its top left corner at the origin of the desktop, so this point finds
// it.
TMonitor* TScreen::PrimaryMonitor() { return FindMonitor(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

static DWORD MonitorFlags(TMonitorDefaultTo Default) {
    switch (Default) {
    case mdNull: return MONITOR_DEFAULTTONULL;
    case mdPrimary: return MONITOR_DEFAULTTOPRIMARY;
    default: return MONITOR_DEFAULTTONEAREST;
    }
}

TMonitor* TScreen::MonitorFromPoint(const TPoint& Point, TMonitorDefaultTo Default) {
    return FindMonitor(::MonitorFromPoint(POINT(Point), MonitorFlags(Default)));
}

TMonitor* TScreen::MonitorFromRect(const TRect& Rect, TMonitorDefaultTo Default) {
    const RECT r = Rect;
    return FindMonitor(::MonitorFromRect(&r, MonitorFlags(Default)));
}

TMonitor* TScreen::MonitorFromWindow(HWND Handle, TMonitorDefaultTo Default) {
    return FindMonitor(::MonitorFromWindow(Handle, MonitorFlags(Default)));
}

// Falls back to 96, the usual Windows default, when there is no screen DC or the device reports
// nothing useful.
int TScreen::PixelsPerInch() const {
    HDC dc = GetDC(nullptr);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : 96;
}

// Read once and kept, so fonts installed later do not appear in the list. The screen owns the
// returned object.
rtl::TStrings* TScreen::Fonts() {
    if (!FFonts) {
        FFonts = std::make_unique<rtl::TStringList>();
        QStringList families = QFontDatabase::families();
        families.sort(Qt::CaseInsensitive);
        for (const QString& family : families) FFonts->Add(family);
    }
    return FFonts.get();
}

// Fonts not yet made are made by EnsureFonts, which calls back here with FHintFont set and so
// reaches the part below. If a system query fails, the fonts it would have filled keep what they
// had.
void TScreen::ResetFonts() {
    if (!FHintFont) {
        EnsureFonts();
        return;
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        FHintFont->SetHandle(CreateFontIndirectW(&metrics.lfStatusFont));
        FMenuFont->SetHandle(CreateFontIndirectW(&metrics.lfMenuFont));
        FMessageFont->SetHandle(CreateFontIndirectW(&metrics.lfMessageFont));
    }
    LOGFONTW icon{};
    if (SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0))
        FIconFont->SetHandle(CreateFontIndirectW(&icon));
}

// Entries in FCursors come first, so a handle given to SetCursors wins over the system cursor of
// the same number. Numbers that are unknown and not registered end up as the default cursor.
HCURSOR TScreen::Cursors(TCursor Index) {
    for (const auto& entry : FCursors)
        if (entry.first == Index) return entry.second;
    LPCWSTR id = nullptr;
    switch (Index) {
    case crNone: return nullptr;
    case crDefault:
    case crArrow:
    case crDrag:
    case crMultiDrag: id = IDC_ARROW; break;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS:
    case crVSplit: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE:
    case crHSplit: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass:
    case crSQLWait: id = IDC_WAIT; break;
    case crNoDrop:
    case crNo: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    // The recursion ends after one step, since crDefault has its own case.
    default: return Cursors(crDefault);
    }
    HCURSOR cursor = LoadCursorW(nullptr, id);
    // Kept so that the next request skips the load. LoadCursorW without a module gives a shared
    // system cursor, which must not be destroyed.
    FCursors.emplace_back(Index, cursor);
    return cursor;
}

// Replaces the entry for a number already known, so the list holds one handle per number. The
// handle replaced is not destroyed here.
void TScreen::SetCursors(TCursor Index, HCURSOR Handle) {
    for (auto& entry : FCursors)
        if (entry.first == Index) {
            entry.second = Handle;
            return;
        }
    FCursors.emplace_back(Index, Handle);
}

void TScreen::SetCursor(TCursor Value) {
    FCursor = Value;
    ::SetCursor(Cursors(Value == crDefault ? crArrow : Value));
}

// ---------------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner), FIcon(std::make_unique<TIcon>()) {
    // These callbacks capture this object, so they must not outlive it; the destructor clears
    // them.
    auto& hooks = ApplicationHooks();
    hooks.HintMouseMessage = [this](TControl* Control, TMessage& Message) { HintMouseMessage(Control, Message); };
    // Through the application's window, where hooks see it, as the class library sends it.
    hooks.IsShortCut = [this](TWMKey& Message) {
        return SendMessageW(Handle(), CM_APPKEYDOWN, Message.WParam, Message.LParam) != 0;
    };
    hooks.ControlDestroyed = [this](TControl* Control) { ControlDestroyed(Control); };
    SetExceptionHandler([this](TObject* Sender) { HandleException(Sender); });
    // Actions that work on a target are offered to the active form, then to the main form.
    auto offer = [this](UINT Msg) {
        // Builds one callback per message. The main form is asked only when it is not also the
        // active form, so no form sees the same action twice.
        return [this, Msg](TBasicAction* Action) {
            TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
            if (active && active->Perform(Msg, 0, LPARAM(Action)) != 0) return true;
            return FMainForm && FMainForm != active && FMainForm->Perform(Msg, 0, LPARAM(Action)) != 0;
        };
    };
    ActionDispatch().ExecuteMessage = offer(CM_ACTIONEXECUTE);
    ActionDispatch().UpdateMessage = offer(CM_ACTIONUPDATE);
}

// The hint goes first, then the forms, then the window, since forms being destroyed can still send
// messages to the application's window.
TApplication::~TApplication() {
    CancelHint();
    delete FHintWindow;
    FHintWindow = nullptr;
    // Forms first, while the application that owns them is still whole.
    Destroying();
    DestroyComponents();
    if (FHandle) DeallocateHWnd(FHandle);
    if (Application == this) {
        ApplicationHooks() = TApplicationHooks{};
        SetExceptionHandler(nullptr);
        ActionDispatch().ExecuteMessage = nullptr;
        ActionDispatch().UpdateMessage = nullptr;
    }
}

// Made on first use, and made again if the window has been destroyed in the meantime.
HWND TApplication::Handle() {
    if (!FHandle || !IsWindow(FHandle)) FHandle = AllocateHWnd(TWndMethod(this, &TApplication::WndProc));
    return FHandle;
}

// By its bytes, as every name the program hands the system.
String TApplication::ExeName() const { return rtl::ParamStr(0); }

// Without a title of its own the application uses the program's file name without its extension,
// so Notes.exe gives "Notes".
String TApplication::Title() const {
    return FTitle.isEmpty() ? rtl::ChangeFileExt(rtl::ExtractFileName(ExeName()), String()) : FTitle;
}

void TApplication::SetTitle(const String& Value) {
    FTitle = Value;
    if (FHandle) SetWindowTextW(FHandle, reinterpret_cast<LPCWSTR>(Value.utf16()));
}

void TApplication::Notification(TComponent* AComponent, rtl::TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && AComponent == FMainForm) FMainForm = nullptr;
}

// Drops each pointer to a control that is going away. FHintWindow is cleared first, so the code
// below does not call ReleaseHandle on a hint window that is itself being destroyed.
void TApplication::ControlDestroyed(TControl* Control) {
    if (Control == FHintWindow) FHintWindow = nullptr;
    if (Control == FHintControl) {
        StopHintTimer();
        FHintControl = nullptr;
        if (FHintWindow) FHintWindow->ReleaseHandle();
        FHintActive = false;
    }
    if (Control == FMouseControl) FMouseControl = nullptr;
    if (Control == FMainForm) FMainForm = nullptr;
    // Called from destructors: compare as controls, the object may no longer be a windowed one.
    if (!Screen) return;
    // Written directly, not through SetActiveControl, so no event runs while the control is half
    // destroyed.
    if (static_cast<TControl*>(Screen->FActiveControl) == Control) Screen->FActiveControl = nullptr;
    for (TCustomForm* form : Screen->FForms) {
        if (static_cast<TControl*>(form->FActiveControl) == Control) form->FActiveControl = nullptr;
        if (static_cast<TControl*>(form->FFocusedControl) == Control) form->FFocusedControl = nullptr;
    }
}

// Shows the main form and pumps messages until ProcessMessage has seen WM_QUIT. Exceptions are
// reported per message and the loop goes on; FRunning is reset even if the reporting itself
// throws.
void TApplication::Run() {
    FRunning = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{FRunning};
    if (FMainForm && FShowMainForm) {
        try {
            FMainForm->Show();
        } catch (...) {
            HandleException(this);
        }
    }
    while (!FTerminate) {
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this);
        }
    }
}

// Only asks for the end. FTerminate is set when the quit message is taken from the queue, so the
// current handler finishes first.
void TApplication::Terminate() { PostQuitMessage(0); }

// Ends menus by releasing the capture, system dialogs with EndDialog and modal forms through their
// result. A modal form still passes through CloseModal, where CloseQuery can refuse.
void TApplication::EndModalLoops() {
    // A menu's loop lasts while its window holds the capture.
    ReleaseCapture();
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Wnd, LPARAM) -> BOOL {
            EndDialog(Wnd, IDCANCEL); // a window that is no dialog is left alone
            return TRUE;
        },
        0);
    if (Screen)
        for (TCustomForm* form : Screen->FForms)
            if (form->FFormState.Contains(fsModal)) form->FModalResult = mrCancel;
    // Idle may be blocked in WaitMessage, so without a message the modal loops would not notice
    // their new result.
    PostMessageW(nullptr, WM_NULL, 0, 0); // the loops look again
}

// Empties the queue and returns without calling Idle, so it does not wait for input.
void TApplication::ProcessMessages() {
    MSG msg;
    while (ProcessMessage(msg)) {
    }
}

// Handles one message, or idles when there is none, which usually blocks until the next one
// arrives.
void TApplication::HandleMessage() {
    MSG msg;
    if (!ProcessMessage(msg)) Idle(msg);
}

// False means that the queue was empty. A quit message is kept from OnMessage and counts as a
// message handled.
bool TApplication::ProcessMessage(MSG& Msg) {
    if (!PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (Msg.message == WM_QUIT) {
        FTerminate = true;
        return true;
    }
    bool handled = false;
    try {
        OnMessage(Msg, handled);
    } catch (...) {
        HandleException(this);
        // A message whose handler threw is not dispatched as well, so it is not acted on a second
        // time.
        handled = true;
    }
    // The hint test stands first so that a key or click takes the hint down even when OnMessage
    // handled it. A key taken by IsKeyMsg is not translated, so no WM_CHAR follows it.
    if (!IsHintMsg(Msg) && !handled && !IsKeyMsg(Msg)) {
        TranslateMessage(&Msg);
        DispatchMessageW(&Msg);
    }
    return true;
}

// A handler that clears done is called again as soon as the queue is empty, without any wait.
// While done stays true, the actions are brought up to date and the thread sleeps.
void TApplication::Idle(const MSG& Msg) {
    (void)Msg;
    bool done = true;
    try {
        OnIdle(this, done);
    } catch (...) {
        HandleException(this);
    }
    FreeDeviceContexts();
    if (done) {
        try {
            UpdateActions();
        } catch (...) {
            HandleException(this);
        }
    }
    // Waiting after the quit message has been taken could block for good, hence the second test.
    if (done && !FTerminate) WaitMessage();
}

// Offers a key to the control before its window gets it, as CN_BASE plus the message number. A
// non-zero answer means the control has used the key.
bool TApplication::IsKeyMsg(MSG& Msg) {
    if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
    HWND wnd = GetCapture();
    if (wnd) {
        // A window holding the capture (a combo box's open list) gets the key itself or nobody does.
        TWinControl* captured = FindControl(wnd);
        return captured && captured->Perform(CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
    }
    wnd = Msg.hwnd;
    TWinControl* control = FindControl(wnd);
    // The key may be aimed at a platform window inside a control, such as a combo box's edit. The
    // climb finds the nearest window that belongs to a control.
    while (!control && wnd) {
        wnd = GetParent(wnd);
        control = FindControl(wnd);
    }
    if (!control) return false;
    return control->Perform(CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

// Input only takes the hint down. The answer is false in each case, so the message still reaches
// its window.
bool TApplication::IsHintMsg(MSG& Msg) {
    if (!FHintWindow || !FHintWindow->Active()) return false;
    switch (Msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_MOUSEWHEEL: CancelHint(); break;
    default: break;
    }
    return false;
}

bool TApplication::IsShortCut(TWMKey& Message) {
    bool handled = false;
    OnShortCut(Message, handled);
    if (handled) return true;
    // The main form's shortcuts work from every form, but only once: the active form asked first.
    TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
    // A modal form disables the main form's window, so the main form's shortcuts rest meanwhile.
    // They also rest while it is minimised.
    if (FMainForm && FMainForm != active && FMainForm->HandleAllocated() && IsWindowEnabled(FMainForm->WindowHandle()) &&
        FMainForm->WindowState() != wsMinimized)
        return FMainForm->IsShortCut(Message);
    return false;
}

// Has to be called from inside a catch block: it rethrows the current exception to learn its type,
// and does nothing when there is none. EAbort ends silently. Other types are wrapped, so
// OnException receives an rtl::Exception; a wrapped one lives only as long as the call.
void TApplication::HandleException(TObject* Sender) {
    std::exception_ptr current = std::current_exception();
    if (!current) return;
    try {
        std::rethrow_exception(current);
    } catch (const rtl::EAbort&) {
    } catch (rtl::Exception& e) {
        if (OnException)
            OnException(Sender, &e);
        else
            ShowException(&e);
    } catch (const std::exception& e) {
        rtl::Exception wrapped(String::fromUtf8(e.what()));
        if (OnException)
            OnException(Sender, &wrapped);
        else
            ShowException(&wrapped);
    } catch (...) {
        rtl::Exception wrapped(QStringLiteral("Unknown exception"));
        if (OnException)
            OnException(Sender, &wrapped);
        else
            ShowException(&wrapped);
    }
}

void TApplication::ShowException(rtl::Exception* E) {
    String message = E->Message();
    // Letters and digits sort after the full stop, so "Disk full" becomes "Disk full.". Text
    // ending in a full stop, an exclamation mark or a closing bracket stays as it is.
    if (!message.isEmpty() && message.back() > u'.') message += u'.';
    MessageBox(message, Title(), MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const String& Text, const String& Caption, UINT Flags) {
    HWND owner = nullptr;
    // The active form owns the box, which keeps the box above it and blocks it while the box is
    // open.
    if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated()) owner = Screen->ActiveForm()->WindowHandle();
    const String caption = Caption.isEmpty() ? Title() : Caption;
    return MessageBoxW(owner, reinterpret_cast<LPCWSTR>(Text.utf16()), reinterpret_cast<LPCWSTR>(caption.utf16()), Flags);
}

// False when no handler is set or the handler did not take the command.
bool TApplication::HelpCommand(WORD Command, intptr_t Data) {
    bool callHelp = true;
    return OnHelp && OnHelp(Command, Data, callHelp);
}

bool TApplication::HelpKeyword(const String& Keyword) {
    // The keyword travels as the address of its text while the handler runs, as the help call passes it.
    const std::u16string text = Keyword.toStdU16String();
    return HelpCommand(0x0101 /* HELP_KEY */, reinterpret_cast<intptr_t>(text.c_str()));
}

void TApplication::Minimize() {
    if (FMainForm && FMainForm->HandleAllocated()) ShowWindow(FMainForm->WindowHandle(), SW_MINIMIZE);
    OnMinimize(this);
}

void TApplication::Restore() {
    // The test matters: SW_RESTORE on a maximised window would bring it back to its normal size.
    if (FMainForm && FMainForm->HandleAllocated() && IsIconic(FMainForm->WindowHandle()))
        ShowWindow(FMainForm->WindowHandle(), SW_RESTORE);
    OnRestore(this);
}

void TApplication::BringToFront() {
    // The active form is preferred, and the main form stands in when there is none.
    if (TCustomForm* form = Screen && Screen->ActiveForm() ? Screen->ActiveForm() : FMainForm)
        if (form->HandleAllocated()) SetForegroundWindow(form->WindowHandle());
}

// Hooks run in the order they were added, and the first to return true ends the handling of the
// message.
void TApplication::HookMainWindow(const TWindowHook& Hook) { FWindowHooks.push_back(Hook); }

void TApplication::UnhookMainWindow(const TWindowHook& Hook) {
    auto it = std::find(FWindowHooks.begin(), FWindowHooks.end(), Hook);
    if (it != FWindowHooks.end()) FWindowHooks.erase(it);
}

namespace {
// Walks the visible controls under a form. A hidden container is skipped with all it holds. The
// cast is valid because IsWindowed was tested first.
void InitiateActions(TControl* Control) {
    Control->InitiateAction();
    if (!Control->IsWindowed()) return;
    auto* win = static_cast<TWinControl*>(Control);
    for (int i = 0; i < win->ControlCount(); ++i)
        if (win->Controls(i)->Visible()) InitiateActions(win->Controls(i));
}
} // namespace

void TApplication::UpdateActions() {
    if (!Screen) return;
    // Works on a copy, because an action's update code can create or activate a form, and both
    // change the order or size of the screen's list.
    for (TCustomForm* form : std::vector<TCustomForm*>(Screen->FForms))
        if (form->HandleAllocated() && IsWindowVisible(form->WindowHandle()) && IsWindowEnabled(form->WindowHandle()))
            InitiateActions(form);
}

void TApplication::WndProc(TMessage& Message) {
    // A copy again, so a hook may add or remove hooks while it runs. A hook that takes the message
    // sets its result itself.
    for (const TWindowHook& hook : std::vector<TWindowHook>(FWindowHooks))
        if (hook(Message)) return;
    switch (Message.Msg) {
    case WM_TIMER:
        if (Message.WParam == HintTimerId) {
            // Read before StopHintTimer, which resets it to 0. Stopping the timer makes it fire
            // once, as a window timer would otherwise repeat.
            const int mode = FHintTimerMode;
            StopHintTimer();
            if (mode == HintShowMode)
                ActivateHint(Mouse->CursorPos());
            else
                CancelHint();
            return;
        }
        break;
    case CM_APPKEYDOWN: {
        // A copy is relabelled as the key press it came from, so IsShortCut can read it as a key
        // message; the answer goes back in the original.
        TMessage key = Message;
        key.Msg = WM_KEYDOWN;
        Message.Result = IsShortCut(MessageAs<TWMKey>(key)) ? 1 : 0;
        return;
    }
    case CM_APPSYSCOMMAND:
        if (MainFormSysCommand) {  // asked by the main form, or forwarded to it: it handles the key itself
            // 0 tells the main form that nobody took the key, and it goes on to its default
            // handling.
            Message.Result = 0;
            return;
        }
        if (FMainForm && FMainForm->HandleAllocated() && FMainForm->Enabled() && IsWindowVisible(FMainForm->WindowHandle())) {
            MainFormSysCommand = true;  // the hooks have seen it: the main form does not offer it again
            FMainForm->Perform(WM_SYSCOMMAND, Message.WParam, Message.LParam);
            MainFormSysCommand = false;
        }
        Message.Result = 1;
        return;
    case WM_ACTIVATEAPP:
        if (Message.WParam)
            OnActivate(this);
        else {
            CancelHint();
            OnDeactivate(this);
        }
        break;
    default: break;
    }
    Message.Result = DefWindowProcW(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

// ---- hints ----

void TApplication::SetHint(const String& Value) {
    // An unchanged text raises no event, so moving the mouse within one control does not call
    // OnHint each time.
    if (FHint == Value) return;
    FHint = Value;
    OnHint(this);
}

void TApplication::SetShowHint(bool Value) {
    if (FShowHint == Value) return;
    FShowHint = Value;
    if (!Value) CancelHint();
}

// Starting one delay ends the other, so at most one hint timer runs. A pause below 1 counts as 1,
// since a negative one would turn into a huge UINT. If no timer can be set, the mode goes back to
// 0.
void TApplication::StartHintTimer(int Pause, int Mode) {
    StopHintTimer();
    FHintTimerMode = Mode;
    if (SetTimer(Handle(), HintTimerId, UINT(std::max(Pause, 1)), nullptr) == 0) FHintTimerMode = 0;
}

void TApplication::StopHintTimer() {
    // Uses FHandle and not Handle(), so that stopping a timer does not create a window.
    if (FHintTimerMode != 0 && FHandle && IsWindow(FHandle)) KillTimer(FHandle, HintTimerId);
    FHintTimerMode = 0;
}

void TApplication::CancelHint() {
    StopHintTimer();
    if (FHintWindow && FHintWindow->HandleAllocated()) FHintWindow->ReleaseHandle();
    FHintActive = false;
    FHintControl = nullptr;
}

// Called for mouse messages of controls. It updates the long hint at once and starts the delay for
// the hint window when the pointer has come to a new control.
void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
    if (!Control->IsWindowed() && !Control->Parent()) return;
    // The signed cast keeps positions left of or above the control: a low word of 65535 means -1.
    const TPoint screen = Control->ClientToScreen(TPoint(SHORT(LOWORD(Message.LParam)), SHORT(HIWORD(Message.LParam))));
    // Looked up by position, because the control that got the message may only be holding the
    // capture.
    TControl* target = FindDragTarget(screen, true);
    SetHint(GetLongHint(GetHint(target)));
    TControl* hintControl = FShowHint ? GetHintControl(target) : nullptr;
    if (!hintControl) {
        CancelHint();
        return;
    }
    // On the same control, moves during the wait do not restart the delay, and a hint on show
    // stays while the pointer is within its rectangle.
    if (hintControl == FHintControl && (FHintTimerMode == HintShowMode || FHintCursorRect.Contains(screen))) return;
    // With a hint already up the short pause applies, so moving along a row of buttons shows the
    // next hint sooner.
    int pause = FHintActive ? FHintShortPause : FHintPause;
    // The control may change the pause through the pointer.
    hintControl->Perform(CM_HINTSHOWPAUSE, WPARAM(FHintActive), LPARAM(&pause));
    const bool wasActive = FHintActive;
    if (FHintWindow && FHintWindow->HandleAllocated()) FHintWindow->ReleaseHandle();
    FHintActive = wasActive;
    FHintControl = hintControl;
    // Emptied until ActivateHint knows the new rectangle, so the old control's area is not used
    // for the new one.
    FHintCursorRect = TRect();
    StartHintTimer(pause, HintShowMode);
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
    StopHintTimer();
    if (!FHintControl) return;
    // The pointer can have left the control during the pause, so the place is checked again before
    // anything is shown.
    if (GetHintControl(FindDragTarget(CursorPos, true)) != FHintControl) {
        CancelHint();
        return;
    }
    // Filled with defaults that the control and then OnShowHint may change. A non-zero answer to
    // CM_HINTSHOW refuses the hint, and the event is then not raised.
    THintInfo info;
    info.HintControl = FHintControl;
    info.HintWindowClass = HintWindowClass;
    info.HintPos = TPoint(CursorPos.X, CursorPos.Y + 20);  // below the pointer
    info.HintMaxWidth = Screen ? Screen->Width() : 1024;
    info.HintColor = FHintColor;
    info.CursorRect = FHintControl->ClientRect();
    info.CursorPos = FHintControl->ScreenToClient(CursorPos);
    info.HintStr = GetShortHint(GetHint(FHintControl));
    info.HideTimeout = FHintHidePause;
    bool canShow = FHintControl->Perform(CM_HINTSHOW, 0, LPARAM(&info)) == 0;
    if (canShow) OnShowHint(info.HintStr, canShow, info);
    // Empty text counts as no hint, whoever emptied it.
    FHintActive = canShow && !info.HintStr.isEmpty();
    if (!FHintActive || !info.HintWindowClass) {
        CancelHint();
        return;
    }
    // The window object is kept for later hints and replaced only when another window class is
    // asked for.
    if (!FHintWindow || FHintWindowClass != info.HintWindowClass) {
        delete FHintWindow;
        FHintWindow = info.HintWindowClass(this);
        FHintWindowClass = info.HintWindowClass;
    }
    FHintWindow->SetColor(info.HintColor);
    TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    // The rectangle was measured at the origin; its place comes from HintPos, which a handler may
    // have changed.
    r.Offset(info.HintPos.X, info.HintPos.Y);
    FHintWindow->ActivateHintData(r, info.HintStr, info.HintData);
    // The rectangle is converted because HintMouseMessage compares it with screen positions. It
    // can be smaller than the control, and then leaving it starts a new hint.
    const TPoint topLeft = FHintControl->ClientToScreen(info.CursorRect.TopLeft());
    const TPoint bottomRight = FHintControl->ClientToScreen(info.CursorRect.BottomRight());
    FHintCursorRect = TRect(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y);
    // With a timeout of 0 or less no timer starts, and the hint stays until the pointer, a key or
    // a click takes it down.
    if (info.HideTimeout > 0) StartHintTimer(info.HideTimeout, HintHideMode);
}

} // namespace vcl
