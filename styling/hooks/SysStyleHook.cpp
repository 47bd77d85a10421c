// styling/hooks/SysStyleHook.cpp
#include "styling/hooks/SysStyleHook.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "styling/hooks/StyleMisc.h"
#include "styling/hooks/SysControls.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"

namespace styling {

using namespace vcl;

// ---------------------------------------------------------------------------------------------------
// Window-procedure thunks: a few bytes of code per hook that load the hook's record into the fifth
// argument register and jump to one entry, so that a method can stand as a window procedure.

struct TWindowThunk {
    // The stub written by AllocThunk takes 22 of these 32 bytes: two 2-byte opcodes, each with an
    // 8-byte constant, and a 2-byte jump. The rest keeps the 0xCC filler.
    uint8_t Code[32];
    TSysStyleHook* Hook;  // null once the hook is gone: the thunk then only passes messages on
    WNDPROC OrgProc;
};

namespace {

LRESULT ThunkEntry(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, TWindowThunk* Thunk);

// With 48-byte records on a 64-bit build, a page gives slots from offset 4048 down to 64, which is
// 84 thunks. They are pushed from high to low and taken from the back, so offset 64 is handed out
// first.
constexpr size_t ThunkPage = 4096;
// Used as a stack of slots ready for reuse. Pages are not given back to the system: a freed thunk
// just returns here for the next hook.
std::vector<TWindowThunk*> FreeThunks;

// Takes a free slot, mapping a new page when none is left, and writes its machine code. The
// address of the slot itself is the constant loaded by the code, so a thunk must not be moved or
// copied. Hook and OrgProc come back null and have to be filled in before the thunk is installed
// on a window.
TWindowThunk* AllocThunk() {
    if (FreeThunks.empty()) {
        auto* page = static_cast<uint8_t*>(VirtualAlloc(nullptr, ThunkPage, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
        if (!page) throw rtl::Exception(QStringLiteral("No memory for a window-procedure thunk"));
        // Slots leave the page's first bytes free, so nothing ever looks in front of a mapping.
        for (size_t at = ThunkPage - sizeof(TWindowThunk); at >= 64; at -= sizeof(TWindowThunk))
            FreeThunks.push_back(reinterpret_cast<TWindowThunk*>(page + at));
    }
    TWindowThunk* t = FreeThunks.back();
    FreeThunks.pop_back();
    std::memset(t->Code, 0xCC, sizeof(t->Code));
    const uint64_t record = reinterpret_cast<uint64_t>(t);
    const uint64_t entry = reinterpret_cast<uint64_t>(&ThunkEntry);
    uint8_t* c = t->Code;
    *c++ = 0x49, *c++ = 0xB8;  // mov r8, record
    std::memcpy(c, &record, 8), c += 8;
    *c++ = 0x48, *c++ = 0xB8;  // mov rax, entry
    std::memcpy(c, &entry, 8), c += 8;
    *c++ = 0xFF, *c++ = 0xE0;  // jmp rax
    t->Hook = nullptr;
    t->OrgProc = nullptr;
    return t;
}

// The slot must no longer be any window's procedure. Its code becomes 0xCC, the breakpoint
// instruction, so a late call through an old pointer stops at once until the slot is reused.
void FreeThunk(TWindowThunk* Thunk) {
    std::memset(Thunk->Code, 0xCC, sizeof(Thunk->Code));
    FreeThunks.push_back(Thunk);
}

WNDPROC ProcOf(TWindowThunk* Thunk) { return reinterpret_cast<WNDPROC>(reinterpret_cast<void*>(Thunk->Code)); }

// With a live hook the message goes through Deliver, which may delete the hook before it returns;
// the result is therefore read from the local message and never from the hook. Without a hook the
// thunk forwards to the procedure it replaced.
LRESULT ThunkEntry(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, TWindowThunk* Thunk) {
    if (TSysStyleHook* hook = Thunk->Hook) {
        TMessage message;
        message.Msg = Msg;
        message.WParam = WParam;
        message.LParam = LParam;
        TSysStyleHook::Deliver(hook, message);
        return message.Result;
    }
    const LRESULT result = CallWindowProcW(Thunk->OrgProc, Wnd, Msg, WParam, LParam);
    // WM_NCDESTROY is the last message a window gets, so an orphaned thunk can be recycled here.
    // The original procedure has already run and its result is held in a local.
    if (Msg == WM_NCDESTROY) FreeThunk(Thunk);
    return result;
}

} // namespace

// The system hands out one number per registered name, so every caller in the process gets the
// same message. It is not a compile-time constant, which is why WndProc compares it with an if
// ahead of its switch.
UINT BackgroundProbeMessage() {
    static const UINT message = RegisterWindowMessageW(u"TwStyleHookBackgroundProbe");
    return message;
}

// Asks the window itself instead of looking in the manager's map: WndProc answers CM_IS_HOOKED
// with HookedAnswer. A null handle gives false without sending anything.
bool IsControlHooked(HWND Handle) { return Handle && SendMessageW(Handle, CM_IS_HOOKED, 0, 0) == HookedAnswer; }

// ---------------------------------------------------------------------------------------------------
// TSysControl

void TSysControl::SetWndProc(LONG_PTR Value) {
    if (Value != WndProc()) SetWindowLongPtrW(FHandle, GWLP_WNDPROC, Value);
}

// Builds a new wrapper on each call, so a pointer from an earlier call dangles after the next one.
// Returns null when there is no parent.
TSysControl* TSysControl::Parent() {
    FParent.reset();
    if (HWND p = ParentHandle()) FParent = std::make_unique<TSysControl>(p);
    return FParent.get();
}

TRect TSysControl::WindowRect() const {
    RECT r{};
    // When the call fails, for example because the window is gone, callers get an empty rectangle
    // and no error.
    if (!GetWindowRect(FHandle, &r)) r = RECT{};
    return TRect(r);
}

TRect TSysControl::ClientRect() const {
    RECT r{};
    if (!GetClientRect(FHandle, &r)) r = RECT{};
    return TRect(r);
}

rtl::String TSysControl::Text() const {
    // The buffer size includes the terminating zero, so text longer than 1023 characters is cut.
    WCHAR buffer[1024];
    const int n = GetWindowTextW(FHandle, buffer, 1024);
    return n > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), n) : rtl::String();
}

const rtl::String& TSysControl::ControlClassName() {
    // Cached after the first successful query; an empty result is asked for again next time.
    if (FWindowClassName.isEmpty()) FWindowClassName = GetWindowClassName(FHandle);
    return FWindowClassName;
}

TBidiModeDirection TSysControl::BidiMode() const {
    if (Style() != 0 && (ExStyle() & (WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LAYOUTRTL))) return bmRightToLeft;
    return bmLeftToRight;
}

bool TSysControl::UseRightToLeftAlignment() const { return rtl::SysLocale.MiddleEast && BidiMode() == bmRightToLeft; }

// Mirrors horizontal alignment for right-to-left windows: DT_RIGHT becomes left, which is the
// absence of a flag, left becomes DT_RIGHT, and DT_CENTER stays. The reading-order flags are added
// in either case.
UINT TSysControl::DrawTextBiDiModeFlags(UINT Flags) const {
    if (UseRightToLeftAlignment()) {
        if (Flags & DT_RIGHT) Flags &= ~UINT(DT_RIGHT);
        else if (!(Flags & DT_CENTER)) Flags |= DT_RIGHT;
    }
    return Flags | DrawTextBiDiModeFlagsReadingOnly();
}

// Reads the window's font once and keeps it, so a later font change in the window is not seen
// through this object. A window that returns no font gets the defaults of TFont.
TFont* TSysControl::Font() {
    if (FFont) return FFont.get();
    FFont = std::make_unique<TFont>();
    const HFONT h = reinterpret_cast<HFONT>(SendMessageW(FHandle, WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    if (h && GetObjectW(h, sizeof(lf), &lf)) {
        FFont->SetName(QString::fromUtf16(reinterpret_cast<const char16_t*>(lf.lfFaceName)));
        FFont->SetHeight(lf.lfHeight);
        TFontStyles styles;
        // Weights are reduced to bold or not: 400 (normal) stays regular, while 500 and above,
        // such as 600, count as bold.
        if (lf.lfWeight >= 500) styles.Include(fsBold);
        if (lf.lfItalic) styles.Include(fsItalic);
        if (lf.lfUnderline) styles.Include(fsUnderline);
        if (lf.lfStrikeOut) styles.Include(fsStrikeOut);
        FFont->SetStyle(styles);
        // The low two bits of this field hold the pitch: 1 is fixed, 2 is variable. With 0 the
        // font keeps its default pitch.
        if ((lf.lfPitchAndFamily & 3) == 1) FFont->SetPitch(fpFixed);
        else if ((lf.lfPitchAndFamily & 3) == 2) FFont->SetPitch(fpVariable);
    }
    return FFont.get();
}

// ---------------------------------------------------------------------------------------------------
// TSysStyleHook

TSysStyleHook::TSysStyleHook(HWND AHandle) : FHandle(AHandle), FFont(std::make_unique<TFont>()) {
    // A hook for a null handle subclasses nothing and leaves the brush, the control wrapper and
    // the thunk null. BrushHandle, SetColor and the destructor test for that.
    if (!AHandle) return;
    FSysControl = std::make_unique<TSysControl>(AHandle);
    FBrush = std::make_unique<TBrush>();
    FProcInstance = AllocThunk();
    // The record is completed before the thunk is installed. From the moment SetWndProc returns,
    // any message to the window runs through it and needs both Hook and OrgProc.
    FProcInstance->Hook = this;
    FOrgWndProc = reinterpret_cast<WNDPROC>(FSysControl->WndProc());
    FProcInstance->OrgProc = FOrgWndProc;
    FSysControl->SetWndProc(reinterpret_cast<LONG_PTR>(ProcOf(FProcInstance)));
    UpdateColors();
}

TSysStyleHook::~TSysStyleHook() {
    if (FProcInstance) {
        // Cleared first, so a message arriving during the rest of the destructor goes to the
        // original procedure and not to a half-destroyed hook.
        FProcInstance->Hook = nullptr;
        // The thunk can be recycled at once if the window is dead, or if the window's procedure is
        // still this thunk, after the original procedure has been put back.
        if (!IsWindow(FHandle)) {
            FreeThunk(FProcInstance);
        } else if (FSysControl->WndProc() == reinterpret_cast<LONG_PTR>(ProcOf(FProcInstance))) {
            FSysControl->SetWndProc(reinterpret_cast<LONG_PTR>(FOrgWndProc));
            FreeThunk(FProcInstance);
        }
        // Otherwise another subclass chains to the thunk: it passes messages on until the window dies.
    }
}

// Counts how deeply this hook is inside its own message handling, since a handler can send the
// window further messages. The guard's destructor also runs when WndProc throws. A pending delete
// happens only when the outermost delivery ends, so no frame of WndProc returns into a deleted
// object.
void TSysStyleHook::Deliver(TSysStyleHook* Hook, TMessage& Message) {
    struct Depth {
        TSysStyleHook* Hook;
        ~Depth() {
            if (--Hook->FDeliveries == 0 && Hook->FFreePending) delete Hook;
        }
    } depth{Hook};
    ++Hook->FDeliveries;
    Hook->WndProc(Message);
}

// Takes ownership. An idle hook dies with the parameter on return; one that is handling a message
// is only marked, and ownership passes to the running Deliver.
void TSysStyleHook::Free(std::unique_ptr<TSysStyleHook> Hook) {
    if (!Hook || Hook->FDeliveries == 0) return; // deleted here
    Hook->FFreePending = true;
    Hook.release(); // Deliver deletes it
}

WNDPROC TSysStyleHook::ProcInstance() const { return FProcInstance ? ProcOf(FProcInstance) : nullptr; }

// Spreads the set over the flags that the handlers read: seClient for painting, seBorder for the
// frame, seFont for text colour. An unchanged set does nothing, so flags set separately are then
// kept.
void TSysStyleHook::SetStyleElements(TStyleElements Value) {
    if (Value == FStyleElements) return;
    FStyleElements = Value;
    SetOverridePaint(Value.Contains(seClient));
    FOverridePaintNC = Value.Contains(seBorder);
    FOverrideFont = Value.Contains(seFont);
}

void TSysStyleHook::SetOverridePaint(bool Value) {
    FOverridePaint = Value;
    // A hook that paints its client area must also own the erase, or the original procedure would
    // fill in its own background first. Turning painting off leaves the erase flag as it is.
    if (Value) FOverrideEraseBkgnd = true;
}

void TSysStyleHook::SetColor(TColor Value) {
    if (!FBrush) return;
    // The brush is compared as well as the field, so a brush that no longer matches FColor is
    // brought back in line even when the requested colour equals the field.
    if (Value != FColor || FBrush->Color() != Value) {
        FColor = Value;
        FBrush->SetColor(Value);
    }
}

void TSysStyleHook::SetFont(TFont* Value) { FFont->Assign(Value); }

HBRUSH TSysStyleHook::BrushHandle() const { return FBrush ? FBrush->Handle() : nullptr; }

// True when a custom style is active and this window may take it. Controls of the VCL itself are
// left out unless IncludeVclControls is set. The paint, erase and colour handlers ask this first
// and fall back to the original procedure.
bool TSysStyleHook::IsStyled() const {
    TCustomStyleServices* style = TStyleManager::ActiveStyle();
    if (!style || !style->Available() || style->IsSystemStyle()) return false;
    return TSysStyleManager::IncludeVclControls || !IsVclControlHandle(FHandle);
}

bool TSysStyleHook::UseLeftScrollBar() const {
    return FSysControl && (FSysControl->ExStyle() & WS_EX_LEFTSCROLLBAR);
}

// Picks the colours used for background fills and for answering the colour messages: the style's
// window colour if this hook erases or paints, else clBtnFace. Without the font override the text
// colour is 0, black.
void TSysStyleHook::UpdateColors() {
    TCustomStyleServices* style = TStyleManager::ActiveStyle();
    if (FOverrideEraseBkgnd || FOverridePaint) SetColor(style->GetStyleColor(scWindow));
    else SetColor(clBtnFace);
    FFontColor = FOverrideFont ? style->GetSystemColor(clWindowText) : TColor(0);
}

LRESULT TSysStyleHook::CallDefaultProc(TMessage& Message) {
    // A hook made without a window has no original procedure, and the answer is then 0.
    if (!FOrgWndProc) return 0;
    // An rtl::Exception ends here as debug output and a result of 0, so it does not unwind into
    // the code that sent the message. Exceptions of other types pass through.
    try {
        return CallWindowProcW(FOrgWndProc, FHandle, Message.Msg, Message.WParam, Message.LParam);
    } catch (const rtl::Exception& e) {
        const rtl::String text = QStringLiteral("CallDefaultProc error : ") + e.Message();
        OutputDebugStringW(reinterpret_cast<LPCWSTR>(text.utf16()));
        return 0;
    }
}

// Answers the hook's private messages and treats a few system messages specially; the rest goes to
// Dispatch. A handler there sets FHandled to keep the message from the original procedure, and the
// flag is cleared afterwards so that it cannot leak into the next message.
void TSysStyleHook::WndProc(TMessage& Message) {
    const UINT msg = Message.Msg;
    if (msg == BackgroundProbeMessage()) {
        // The probe points at an integer holding the question; a hook that paints its background answers.
        if (Message.LParam && (FOverrideEraseBkgnd || FOverridePaint || FPaintOnEraseBkgnd)) {
            int* value = reinterpret_cast<int*>(Message.LParam);
            if (*value == ProbeQuestion) *value = ProbeAnswer;
        }
        Message.Result = 0;
        return;
    }
    switch (msg) {
    case WM_DESTROY:
    case WM_SETREDRAW:
        // Here the original procedure runs first and always; Dispatch then acts on the state it
        // leaves behind. FHandled is cleared because the default call must not be decided by it.
        Message.Result = CallDefaultProc(Message);
        Dispatch(Message);
        FHandled = false;
        return;
    case WM_NCDESTROY: {
        Message.Result = CallDefaultProc(Message);
        // The hook is only marked for removal, because its own WndProc is still running. The
        // deferred entries of the window are dropped now, since its handle value may later be
        // given to another window.
        if (TSysStyleManager::HookedWindows().count(FHandle)) FMustRemove = true;
        TSysStyleManager::ForgetDeferred(FHandle);
        return;
    }
    case WM_CHANGEUISTATE:
    case WM_QUERYUISTATE:
    case WM_PARENTNOTIFY:
        Message.Result = CallDefaultProc(Message);
        // Posted, not sent: the children are hooked when the queue is next served, after the
        // current call, which may be the creation of a child, has finished.
        PostMessageW(FHandle, CM_HOOK_DEFERRED, 0, 0);
        return;
    case CM_HOOKED_TEST:
    case CM_IS_HOOKED:
        Message.Result = HookedAnswer;
        return;
    case CM_HOOK_DEFERRED:
        HookDeferredChildren(Message);
        return;
    case CM_HOOKED_DIRECTLY:
        FHookedDirectly = true;
        return;
    default:
        break;
    }
    // Covers the seven colour messages from message box to static, which a control sends to its
    // parent before drawing.
    if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) {
        ReflectColor(Message);
        return;
    }
    // The reflected form, sent by ReflectColor to this window or by a hooked parent to its child.
    // The colours are set in the caller's device context, and the brush returned stays owned by
    // the hook.
    if (msg >= WM_CTLCOLORMSGBOX + CM_CTLCOLOR_REFLECT && msg <= WM_CTLCOLORSTATIC + CM_CTLCOLOR_REFLECT) {
        const HDC dc = reinterpret_cast<HDC>(Message.WParam);
        SetTextColor(dc, COLORREF(ColorToRGB(FFontColor)) & 0xFFFFFF);
        SetBkColor(dc, COLORREF(ColorToRGB(FColor)) & 0xFFFFFF);
        Message.Result = reinterpret_cast<LRESULT>(BrushHandle());
        return;
    }
    Dispatch(Message);
    if (!FHandled) Message.Result = CallDefaultProc(Message);
    FHandled = false;
}

void TSysStyleHook::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_PAINT: WMPaint(Message); break;
    case WM_NCPAINT: WMNCPaint(Message); break;
    case WM_ERASEBKGND: WMEraseBkgnd(Message); break;
    default: break;
    }
}

// Offers the request first to this window's own hook and then to the child. Both write into the
// same device context, so the child's colours are the last ones set. Its brush wins if it returns
// one; a child that answers 0 gets the parent's brush.
void TSysStyleHook::ReflectColor(TMessage& Message) {
    const HWND child = reinterpret_cast<HWND>(Message.LParam);
    if (!IsStyled() ||
        (!TSysStyleManager::ColorAllChildControls && !TSysStyleManager::HookedWindows().count(child))) {
        Message.Result = CallDefaultProc(Message);
        return;
    }
    const UINT reflected = Message.Msg + CM_CTLCOLOR_REFLECT;
    const LRESULT a = SendMessageW(FHandle, reflected, Message.WParam, Message.LParam);
    const LRESULT b = child ? SendMessageW(child, reflected, Message.WParam, Message.LParam) : 0;
    Message.Result = b ? b : a;
}

// Makes the hooks for children whose creation was only noted earlier. The result is 1 if at least
// one child was hooked, else 0.
void TSysStyleHook::HookDeferredChildren(TMessage& Message) {
    Message.Result = 0;
    auto& hooked = TSysStyleManager::HookedWindows();
    // Only this window's children not taken before; hooking may create windows and change the maps.
    for (HWND child : TSysStyleManager::TakeDeferredChildren(FHandle)) {
        const auto entry = TSysStyleManager::DeferredChildren().find(child);
        if (entry == TSysStyleManager::DeferredChildren().end()) continue;
        // Copied because the hook's constructor below can change the map and invalidate the entry.
        const TChildControlInfo info = entry->second;
        // Things may have changed since the child was noted: it can belong to another parent
        // entry, be hooked already, or be gone.
        if (info.Parent != FHandle || hooked.count(child) || !IsWindow(child)) continue;
        // The map does not settle it alone; a window that answers the test message is hooked
        // already, and a second hook would subclass it twice.
        if (SendMessageW(child, CM_IS_HOOKED, 0, 0) == HookedAnswer) continue;
        if (!info.StyleHookClass) continue;
        std::unique_ptr<TSysStyleHook> hook;
        try {
            hook.reset(info.StyleHookClass(child));
        } catch (const std::exception&) {
            continue;  // a hook that cannot be made leaves its window as it is
        }
        hooked[child] = std::move(hook);
        // The child may have drawn itself unstyled already, so frame, background and content are
        // all invalidated. SWP_FRAMECHANGED below makes it recalculate its non-client area through
        // the new hook, without moving or resizing it.
        RedrawWindow(child, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INTERNALPAINT | RDW_INVALIDATE);
        SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        Message.Result = 1;
    }
}

// Cuts the visible children out of the device context so that painting the parent does not draw
// over them. Windows with neither clip style are left unclipped.
void TSysStyleHook::ClipChildren(HDC DC) {
    if (!(FSysControl->Style() & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN))) return;
    HWND w = GetTopWindow(FHandle);
    if (!w || GetParent(w) != FHandle) return;
    for (; w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!IsWindowVisible(w) || !(GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD)) continue;
        RECT r{};
        GetWindowRect(w, &r);
        POINT p{r.left, r.top};
        ScreenToClient(FHandle, &p);
        // Only the corner is converted to client coordinates; the size is taken from the screen
        // rectangle. With the client origin at (100, 200), a child at (110, 220) of 50 by 20 gives
        // (10, 20, 60, 40).
        const RECT local{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
        if (RectVisible(DC, &local)) ExcludeClipRect(DC, local.left, local.top, local.right, local.bottom);
    }
}

// Leaves FHandled false when nothing is overridden, so WndProc passes the message on. A device
// context in WParam belongs to the caller: it is drawn to but neither released nor wrapped in
// BeginPaint.
void TSysStyleHook::WMPaint(TMessage& Message) {
    FHandled = false;
    if (!IsStyled() || !FOverridePaint) return;
    auto canvas = std::make_unique<TCanvas>();
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    PAINTSTRUCT ps{};
    const bool own = dc == nullptr;
    if (own) {
        dc = GetDC(FHandle);
        // Drawing uses the context from GetDC, which is not limited to the update region.
        // BeginPaint is still needed to validate that region, or WM_PAINT would keep coming back.
        BeginPaint(FHandle, &ps);
    }
    canvas->SetHandle(dc);
    canvas->Font()->Assign(FFont.get());
    // A true result means CustomPaint has drawn everything, and the standard painting is skipped.
    if (!CustomPaint(dc)) {
        if (FDoubleBuffered && own) {
            // The buffer starts without the window's background, so it is painted before the
            // content. Children are clipped on the target context, where the finished bitmap is
            // copied.
            auto buffer = std::make_unique<TBitmap>(FSysControl->Width(), FSysControl->Height());
            ClipChildren(dc);
            buffer->Canvas()->Font()->Assign(FFont.get());
            PaintBackground(buffer->Canvas());
            Paint(buffer->Canvas());
            canvas->Draw(0, 0, buffer.get());
        } else {
            ClipChildren(dc);
            Paint(canvas.get());
        }
    }
    // The canvas gives up the handle before it is released, so it does not hold a dead context
    // when it is destroyed at the end of the method.
    canvas->SetHandle(nullptr);
    if (own) {
        ReleaseDC(FHandle, dc);
        EndPaint(FHandle, &ps);
    }
    FHandled = true;
}

void TSysStyleHook::WMEraseBkgnd(TMessage& Message) {
    FHandled = false;
    if (!IsStyled()) return;
    // Done before the override test, so the colours used for colour messages follow a style change
    // even if this hook leaves erasing to the window.
    UpdateColors();
    if (!FOverrideEraseBkgnd) return;
    // A double-buffered hook draws nothing here but still reports the background as erased;
    // WMPaint fills it in the buffer, which avoids a visible blank step.
    if (!FDoubleBuffered) {
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        const bool own = dc == nullptr;
        // A borrowed context is saved and restored so that the sender gets it back with its own
        // settings; one fetched here is simply released.
        int saved = 0;
        if (own) dc = GetDC(FHandle);
        else saved = SaveDC(dc);
        auto canvas = std::make_unique<TCanvas>();
        canvas->SetHandle(dc);
        canvas->Font()->Assign(FFont.get());
        if (FParentColor && FSysControl->ParentHandle()) DrawParentBackground(dc);
        else PaintBackground(canvas.get());
        // The marker comes from DrawParentBackground, which wants the bare background. Without
        // this test a parent that paints while erasing would also put its content behind the
        // child.
        if (FPaintOnEraseBkgnd && Message.LParam != EraseOnlyMarker) Paint(canvas.get());
        canvas->SetHandle(nullptr);
        if (own) ReleaseDC(FHandle, dc);
        else RestoreDC(dc, saved);
    }
    FHandled = true;
    Message.Result = 1;
}

void TSysStyleHook::WMNCPaint(TMessage&) {
    FHandled = false;
    if (!IsStyled() || !FOverridePaintNC) return;
    // The window context covers the frame as well as the client area, with its origin at the
    // window's top left corner. The whole border is redrawn, whatever update region came with the
    // message.
    HDC dc = GetWindowDC(FHandle);
    auto canvas = std::make_unique<TCanvas>();
    canvas->SetHandle(dc);
    canvas->Font()->Assign(FFont.get());
    PaintNCBorder(canvas.get());
    PaintNC(canvas.get());
    canvas->SetHandle(nullptr);
    ReleaseDC(FHandle, dc);
    FHandled = true;
}

void TSysStyleHook::PaintBackground(TCanvas* Canvas) {
    Canvas->Brush()->SetColor(FColor);
    Canvas->FillRect(FSysControl->ClientRect());
}

void TSysStyleHook::PaintNCBorder(TCanvas*) {
    const TRect b = GetBorderWidths();
    // The border is drawn only if all four sides have a width; a window with an edge on some sides
    // only is left without it.
    if (b.Left > 0 && b.Top > 0 && b.Right > 0 && b.Bottom > 0) PaintBorder(FSysControl.get(), true);
}

void TSysStyleHook::Invalidate() {
    if (FOverridePaintNC) InvalidateNC();
    // No erase is requested here; the non-client part is invalidated separately, since
    // InvalidateRect covers the client area only.
    InvalidateRect(FHandle, nullptr, FALSE);
}

// The parent must be hooked to be asked. SendMessage returns only after the answer is written, so
// the address of a local is enough; if the parent does not paint its background, the value stays
// ProbeQuestion.
bool TSysStyleHook::ParentPaintsBackground() {
    const HWND parent = GetParent(FHandle);
    if (!parent || !IsControlHooked(parent)) return false;
    int value = ProbeQuestion;
    SendMessageW(parent, BackgroundProbeMessage(), 0, reinterpret_cast<LPARAM>(&value));
    return value == ProbeAnswer;
}

// Has the parent erase itself into a bitmap of its own size, then copies the piece lying under
// this window. If the child's client origin is at (10, 20) in the parent's client area and R is
// null, copying starts at (10, 20) in the bitmap.
void TSysStyleHook::DrawParentBackground(HDC DC, const TRect* R) {
    TSysControl* parent = FSysControl->Parent();
    if (!parent) return;
    auto bitmap = std::make_unique<TBitmap>(parent->Width(), parent->Height());
    SendMessageW(parent->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(bitmap->Canvas()->Handle()),
                 EraseOnlyMarker);
    POINT p = R ? POINT{R->Left, R->Top} : POINT{0, 0};
    ClientToScreen(FHandle, &p);
    ScreenToClient(parent->Handle(), &p);
    if (R)
        BitBlt(DC, R->Left, R->Top, R->Width(), R->Height(), bitmap->Canvas()->Handle(), p.x, p.y, SRCCOPY);
    else
        BitBlt(DC, 0, 0, FSysControl->Width(), FSysControl->Height(), bitmap->Canvas()->Handle(), p.x, p.y, SRCCOPY);
}

void TSysStyleHook::PaintBorder(TSysControl* Control, bool EraseLRCorner) {
    const TRect b = GetBorderWidths();
    // Refreshes the wrapper's extended style from the window before the edge test, as it can
    // change during the window's life.
    Control->SetExStyle(GetWindowLongPtrW(FHandle, GWL_EXSTYLE));
    if (!(Control->ExStyle() & WS_EX_CLIENTEDGE)) return;
    TRect r = Control->WindowRect();
    // Window contexts count from the window's own corner, so the screen position is removed and
    // only the size remains.
    r.Offset(-r.Left, -r.Top);
    HDC dc = GetWindowDC(Control->Handle());
    // With both scroll bars present, neither covers the square where they meet, so it is filled
    // here. It lies bottom right, or bottom left when the vertical bar is on the left.
    if (EraseLRCorner && (Control->Style() & WS_HSCROLL) && (Control->Style() & WS_VSCROLL)) {
        TRect c = r;
        c.Inflate(-2, -2);
        const int w = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
        const RECT corner = UseLeftScrollBar() ? RECT{c.Left, c.Bottom - h, c.Left + w, c.Bottom}
                                               : RECT{c.Right - w, c.Bottom - h, c.Right, c.Bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    // Keeps the inside out of the drawing, because the edit element would fill it. For a 200 by
    // 100 window with 2-pixel borders, (2, 2, 198, 98) is excluded and only the rim is painted.
    ExcludeClipRect(dc, r.Left + b.Left, r.Top + b.Top, r.Right - b.Right, r.Bottom - b.Bottom);
    StyleServices()->DrawElement(dc, StyleServices()->GetElementDetails(teEditTextNormal), r);
    ReleaseDC(Control->Handle(), dc);
}

namespace {

// The element's text colour when the style has one and the font follows the style, else Fallback.
TColor TextColorFor(const TThemedElementDetails& Details, bool OverrideFont, TColor Fallback) {
    TColor c = clNone;
    if (OverrideFont && StyleServices()->GetElementColor(Details, ecTextColor, c) && c != clNone) return c;
    return Fallback;
}

} // namespace

// R is written back from the system call, so with DT_CALCRECT the caller receives the measured
// size. The return value is the text height, and the context's colours and mode are restored.
int TSysStyleHook::DrawText(HDC DC, const TThemedElementDetails& Details, const rtl::String& S, TRect& R, UINT Flags) {
    const int saved = SaveDC(DC);
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, COLORREF(ColorToRGB(TextColorFor(Details, FOverrideFont, FFontColor))) & 0xFFFFFF);
    RECT r = R;
    const int height = DrawTextW(DC, reinterpret_cast<LPCWSTR>(S.utf16()), int(S.size()), &r, Flags);
    R = TRect(r);
    RestoreDC(DC, saved);
    return height;
}

// Centres wrapped text in both directions by measuring it first. Unlike DrawText it leaves R alone
// and returns the number of characters drawn, not a height.
int TSysStyleHook::DrawTextCentered(HDC DC, const TThemedElementDetails& Details, const TRect& R,
                                    const rtl::String& S, UINT Flags) {
    const int saved = SaveDC(DC);
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, COLORREF(ColorToRGB(TextColorFor(Details, FOverrideFont, FFontColor))) & 0xFFFFFF);
    const UINT f = Flags | DT_END_ELLIPSIS | DT_EDITCONTROL | DT_WORDBREAK | DT_CENTER;
    RECT measured = R;
    DrawTextW(DC, reinterpret_cast<LPCWSTR>(S.utf16()), int(S.size()), &measured, f | DT_CALCRECT);
    // Measuring can change the width, so the right edge is put back for DT_CENTER to work on the
    // full width. For a rectangle from 0 to 40 and text ending at 16, the shift is (40 - 16) / 2 =
    // 12, placing it at 12 to 28. Text that is too tall is cut to R.
    measured.right = R.Right;
    if (measured.bottom < R.Bottom) OffsetRect(&measured, 0, (R.Bottom - measured.bottom) / 2);
    else measured.bottom = R.Bottom;
    DRAWTEXTPARAMS params{};
    // The structure has five 4-byte fields, hence 20; the system needs the size set to fill in
    // uiLengthDrawn.
    params.cbSize = 20;
    DrawTextExW(DC, const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(S.utf16())), int(S.size()), &measured, f, &params);
    RestoreDC(DC, saved);
    return int(params.uiLengthDrawn);
}

void TSysStyleHook::DrawControlText(TCanvas* Canvas, const TThemedElementDetails& Details, const rtl::String& S,
                                    TRect& R, UINT Flags) {
    Canvas->Font()->Assign(FSysControl->Font());
    TColor c = clNone;
    if (StyleServices()->GetElementColor(Details, ecTextColor, c) && c != clNone) {
        Canvas->Font()->SetColor(c);
    } else {
        Canvas->Refresh();
        // A failed query may have written to the variable, so it is reset to mean that no colour
        // was given.
        c = clNone;
    }
    StyleServices()->DrawText(Canvas->Handle(), Details, S, R, TextFormatFromFlags(Flags), c);
}

// ---------------------------------------------------------------------------------------------------
// TMouseTrackSysControlStyleHook

TMouseTrackSysControlStyleHook::~TMouseTrackSysControlStyleHook() = default;

// Tracks the button and whether the mouse is over the window. The mouse cases do not set FHandled,
// so the original procedure still gets these messages. MouseEnter runs once on entry, because
// FMouseInControl blocks repeats until a leave is seen.
void TMouseTrackSysControlStyleHook::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: FMouseDown = true; break;
    case WM_LBUTTONUP: FMouseDown = false; break;
    case WM_MOUSEMOVE:
        if (!FMouseInControl && !FMouseInNCArea) {
            FMouseInControl = true;
            StartHotTrackTimer();
            MouseEnter();
        } else if (FMouseInNCArea && FMouseInControl) {
            StopHotTrackTimer();
            FMouseInControl = false;
            MouseLeave();
        }
        break;
    case WM_NCMOUSEMOVE:
        if (!FMouseInControl) {
            FMouseInControl = true;
            StartHotTrackTimer();
            MouseEnter();
        }
        break;
    default: TSysStyleHook::Dispatch(Message); break;
    }
}

void TMouseTrackSysControlStyleHook::StartHotTrackTimer() {
    // One timer per hook, stopped and started again: the tick that stops it runs inside the timer.
    if (!FHotTrackTimer) {
        FHotTrackTimer = std::make_unique<TTimer>(nullptr);
        FHotTrackTimer->SetEnabled(false);
        FHotTrackTimer->SetOnTimer(rtl::TNotifyEvent(this, &TMouseTrackSysControlStyleHook::HotTrackTimerTick));
    }
    // Restarting gives a full 100 ms before the first check, even if the timer was already
    // running.
    FHotTrackTimer->SetEnabled(false);
    FHotTrackTimer->SetInterval(100);
    FHotTrackTimer->SetEnabled(true);
}

void TMouseTrackSysControlStyleHook::StopHotTrackTimer() {
    if (FHotTrackTimer) FHotTrackTimer->SetEnabled(false);
}

// Finds out by polling that the mouse has left, as no mouse message arrives once the cursor is
// over another window. Being over a child still counts as inside. The timer stops itself here and
// is started again by the next entry.
void TMouseTrackSysControlStyleHook::HotTrackTimerTick(rtl::TObject*) {
    POINT p{};
    GetCursorPos(&p);
    const HWND w = WindowFromPoint(p);
    if (w == FHandle || IsChildHandle(w)) return;
    StopHotTrackTimer();
    FMouseInControl = false;
    MouseLeave();
}

} // namespace styling
