// skins/SkTitleBar.cpp: the skinned title bar and its buttons, window-procedure subclassing that
// survives later subclasses, and the title bar's sizing hit table.
#include "skins/SkTitleBar.h"

#include "skins/SkItemPaint.h"
#include "toolbars/BarCommon.h"

#include <map>

namespace skins {

// One installed procedure. The owner is cleared when it removes itself while still chained; the link
// then only forwards, until its window goes.
struct TSkWindowSubclass::TLink {
    // The window's procedure as it stood when ours went in. What the handler declines is passed on
    // to it, and it goes back when the subclass is removed cleanly.
    WNDPROC Saved = nullptr;
    TSkWindowSubclass* Owner = nullptr;
    THandler Handler;
};

namespace {

// A window procedure is a plain callback with no object behind it, so the link is found by window
// handle. The map holds one link per window, and as a local static it is built on first use.
std::map<HWND, TSkWindowSubclass::TLink*>& Links() {
    static std::map<HWND, TSkWindowSubclass::TLink*> links;
    return links;
}

// Shared by all subclassed windows. The handler sees a message first and returns true to end it
// with its own result; otherwise the saved procedure gets it. A window with no link falls back to
// the default procedure.
LRESULT CALLBACK SubclassProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto it = Links().find(Wnd);
    if (it == Links().end()) return DefWindowProcW(Wnd, Msg, WParam, LParam);
    TSkWindowSubclass::TLink* link = it->second;
    // Copied out of the link because both the destroy branch and a handler that calls Remove can
    // delete the link before the saved procedure is called.
    const WNDPROC saved = link->Saved;
    // The last message a window gets. The handler is not asked about it; the link is dropped and
    // the message goes straight to the saved procedure.
    if (Msg == WM_NCDESTROY) {
        // The window goes: so does its link; an owner still installed forgets it.
        Links().erase(it);
        // The map entry is already erased, so Remove finds nothing chained, leaves the window's
        // procedure alone and just deletes the link. Erasing later would send it down the branches
        // meant for a window that stays.
        if (link->Owner) link->Owner->Remove();
        else delete link;
        return CallWindowProcW(saved, Wnd, Msg, WParam, LParam);
    }
    // A forwarder has neither owner nor handler, so its messages drop through to the saved
    // procedure.
    if (link->Owner && link->Handler) {
        LRESULT result = 0;
        // The handler may remove the subclass; the saved procedure is kept above.
        const TSkWindowSubclass::THandler handler = link->Handler;
        // The local copy of the handler is called, not the one in the link: Remove destroys or
        // clears that one, which would pull the captured state from under a running call.
        if (handler(Wnd, Msg, WParam, LParam, result)) return result;
    }
    return CallWindowProcW(saved, Wnd, Msg, WParam, LParam);
}

} // namespace

// Returns false and changes nothing if this object already holds a window, the handle is null or
// dead, or another live owner has the window. To move to another window, call Remove first.
bool TSkWindowSubclass::Install(HWND Wnd, THandler Handler) {
    if (FLink || !Wnd || !IsWindow(Wnd)) return false;
    if (auto it = Links().find(Wnd); it != Links().end()) {
        // A forwarder left by an earlier owner is taken over; a live owner keeps its window.
        if (it->second->Owner) return false;
        // Only the owner and handler change here. Our procedure is still in the window's chain, so
        // hooking again would save a later subclass as the next one to call, and that one calls
        // us: the two would call each other without end.
        it->second->Owner = this;
        it->second->Handler = std::move(Handler);
        FWnd = Wnd;
        FLink = it->second;
        return true;
    }
    auto* link = new TLink;
    link->Owner = this;
    link->Handler = std::move(Handler);
    link->Saved = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Wnd, GWLP_WNDPROC));
    // The link must be in the map before the procedure is switched. A message that arrived in
    // between would find no link and go to the default procedure, bypassing the window's own.
    Links()[Wnd] = link;
    SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
    FWnd = Wnd;
    FLink = link;
    return true;
}

// Ends in one of three ways: the saved procedure is restored and the link deleted, the link stays
// as a forwarder, or the window is gone and the link alone is freed. The fields are cleared first,
// so a second call does nothing.
void TSkWindowSubclass::Remove() {
    TLink* link = FLink;
    if (!link) return;
    FLink = nullptr;
    const HWND wnd = FWnd;
    FWnd = nullptr;
    auto it = Links().find(wnd);
    // True while the map still leads from this window to this very link. It is false when called
    // from the destroy message, where the entry has been erased.
    const bool chained = it != Links().end() && it->second == link;
    if (chained && IsWindow(wnd) &&
        GetWindowLongPtrW(wnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&SubclassProc)) {
        // Still the window's own procedure: the saved one goes back.
        SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(link->Saved));
        Links().erase(it);
        delete link;
        return;
    }
    if (chained && IsWindow(wnd)) {
        // Someone subclassed after us and will call us: stay as a forwarder without an owner.
        link->Owner = nullptr;
        // Dropping the handler also frees what it captured, such as the owner's this pointer,
        // which may not outlive the call. The saved procedure stays, since forwarding needs it.
        link->Handler = nullptr;
        return;
    }
    if (chained) Links().erase(it);
    delete link;
}

// For handlers that need the window's normal processing done before they act. The handler should
// then return true, or the saved procedure runs a second time for the same message. Without an
// installed link the result is 0.
LRESULT TSkWindowSubclass::CallSaved(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (!FLink) return 0;
    return CallWindowProcW(FLink->Saved, FWnd, Msg, WParam, LParam);
}

// Maps a point in a W by H window to a sizing edge and its cursor. Points inside the frame return
// the default hit, whose Edge the callers test for zero. With W 200, H 100 and a 4 by 4 frame,
// (100, 50) gives no edge, (100, 2) the top, (197, 50) the right side.
TSkSizingHit GetSizingHitInfo(int X, int Y, int W, int H, const vcl::TPoint& Frame) {
    TSkSizingHit hit;
    if (X >= Frame.X && X < W - Frame.X && Y >= Frame.Y && Y < H - Frame.Y) return hit;
    // Corners reach ten pixels along the sides even where the frame is thinner, which makes them
    // easier to grab: with a 4-pixel frame, (8, 2) is still the top left corner and not the top
    // edge.
    const int c = W - 10;
    if (X <= 9 && Y <= 9) hit.Edge = WMSZ_TOPLEFT;
    else if (X > c && Y < 10) hit.Edge = WMSZ_TOPRIGHT;
    else if (X < 10 && Y > H - 10) hit.Edge = WMSZ_BOTTOMLEFT;
    else if (X > c && Y > H - 10) hit.Edge = WMSZ_BOTTOMRIGHT;
    else if (X > 10 && X < c && Y < 10) hit.Edge = WMSZ_TOP;
    else if (X > 10 && X < c && Y > H - 10) hit.Edge = WMSZ_BOTTOM;
    else if (Y > 10 && Y < H - 10 && X < 10) hit.Edge = WMSZ_LEFT;
    else if (Y > 10 && Y < H - 10 && X > c) hit.Edge = WMSZ_RIGHT;
    // Opposite sides share a cursor and so do opposite corners, because they are dragged along the
    // same line.
    switch (hit.Edge) {
    case WMSZ_LEFT:
    case WMSZ_RIGHT: hit.Cursor = vcl::crSizeWE; break;
    case WMSZ_TOP:
    case WMSZ_BOTTOM: hit.Cursor = vcl::crSizeNS; break;
    case WMSZ_TOPLEFT:
    case WMSZ_BOTTOMRIGHT: hit.Cursor = vcl::crSizeNWSE; break;
    case WMSZ_TOPRIGHT:
    case WMSZ_BOTTOMLEFT: hit.Cursor = vcl::crSizeNESW; break;
    default: break;
    }
    return hit;
}

// A replaceable pointer through which the maximized size learns about the taskbar. It may be set
// to null, and the taskbar is then left out of the calculation.
bool (*TaskbarInfoProbe)(UINT& Edge, TRect& Rect, UINT& State) = &GetTaskbarInfo;

namespace {

bool Designing(const rtl::TComponent* C) { return C->ComponentState().Contains(rtl::csDesigning); }
bool IsDestroying(const rtl::TComponent* C) { return C->ComponentState().Contains(rtl::csDestroying); }

} // namespace

// ---------------------------------------------------------------------------------------------------
// TSkButtonOptions

TSkButtonOptions::TSkButtonOptions(vcl::TWinControl* AParent) : FParentControl(AParent) {
    // The parent's compound base must be built by now, since the toolbar is taken from it. With
    // another kind of parent no toolbar is picked up here, and CreateButtons then does nothing.
    if (auto* compound = dynamic_cast<TSkCompoundItemsControl*>(AParent)) FToolbar = compound->Toolbar();
}

TSkButtonOptions::~TSkButtonOptions() = default;

// The order of the Add calls is the order on the toolbar: the spacer with the caption, the group
// for the user's items, then minimize, maximize and close.
void TSkButtonOptions::CreateButtons() {
    if (!FToolbar) return;
    FRightAlignSpacer = new TSkRightAlignSpacerItem(FToolbar);
    FRightAlignSpacer->FontSettings()->SetStyle(vcl::TFontStyles{vcl::fsBold});
    FRightAlignSpacer->SetWrapping(twEndEllipsis);
    FToolbar->Items()->Add(FRightAlignSpacer);
    SetupButtonIcon(FRightAlignSpacer);
    // A title bar hands this group out as its root for items, so what a user adds lands between
    // the caption and the buttons, whatever the number of items.
    FEditableItems = new bars::TBarGroupItem(FToolbar);
    FToolbar->Items()->Add(FEditableItems);
    for (TSkItem** button : {&FMinimizeButton, &FMaximizeButton, &FCloseButton}) {
        *button = new TSkItem(FToolbar);
        // The field is assigned before this call because SetupButtonIcon recognizes a button by
        // comparing it with the fields. A button not yet stored there would get no picture.
        SetupButton(*button);
    }
    // SetupButton leaves its button hidden, so the stored flags are applied here, including those
    // set before the buttons existed.
    FMinimizeButton->SetVisible(FMinimize);
    FMaximizeButton->SetVisible(FMaximize);
    FCloseButton->SetVisible(FClose);
    UpdateSpacerVisibility();
    SetTitleBarMaxSize(FTitleBarMaxSize);
}

// Gives a button its size, shared event handlers and picture, and adds it to the end of the
// toolbar. The handlers tell buttons apart by the sender.
void TSkButtonOptions::SetupButton(TSkCustomItem* B) {
    B->SetCustomWidth(17);
    B->SetCustomHeight(FTitleBarMaxSize);
    B->SetDisplayMode(bars::nbdmImageAndText);
    B->OnDrawImage = TSkDrawImageEvent(this, &TSkButtonOptions::DrawButtonImage);
    B->OnDrawItem = TSkDrawItemEvent(this, &TSkButtonOptions::DrawButtonBackground);
    B->OnClick = rtl::TNotifyEvent(this, &TSkButtonOptions::ButtonClick);
    if (FToolbar) FToolbar->Items()->Add(B);
    // Hidden until the caller applies the flag that belongs to this button.
    B->SetVisible(false);
    SetupButtonIcon(B);
}

// Picks the user's image index for the item and, for the three buttons, a built-in picture to fall
// back on. Items it does not recognize, the system button among them, keep the picture they have.
void TSkButtonOptions::SetupButtonIcon(TSkCustomItem* B) {
    if (!B) return;
    int index = -1, builtIn = -1;
    if (B == FRightAlignSpacer)
        index = FCaptionImageIndex;
    else if (B == FCloseButton)
        index = FCloseImageIndex, builtIn = 0;
    else if (B == FMaximizeButton)
        IsRestoreButton(B) ? (index = FRestoreImageIndex, builtIn = 3) : (index = FMaximizeImageIndex, builtIn = 1);
    else if (B == FMinimizeButton)
        IsRestoreButton(B) ? (index = FRestoreImageIndex, builtIn = 3) : (index = FMinimizeImageIndex, builtIn = 2);
    else
        return;
    // A negative index means the user chose none. With a close index of -1 the button shows
    // picture 0 of the built-in list; with 5 its own list is cleared and index 5 is set. The
    // spacer has no built-in picture and simply gets -1.
    if (index < 0 && builtIn >= 0) {
        B->SetImages(TitleButtonImages());
        B->SetImageIndex(builtIn);
    } else {
        B->SetImages(nullptr);
        B->SetImageIndex(index);
    }
}

// The spacer goes when the caption and all the buttons are off, so that an unused one takes no
// room.
void TSkButtonOptions::UpdateSpacerVisibility() {
    if (FRightAlignSpacer) FRightAlignSpacer->SetVisible(FCaption || FClose || FMinimize || FMaximize);
}

// Switching the caption off empties the spacer's text but keeps the label in FCaptionLabel, so
// switching it on again brings the text back.
void TSkButtonOptions::SetCaption(bool Value) {
    FCaption = Value;
    if (FRightAlignSpacer) FRightAlignSpacer->SetCaption(Value ? FCaptionLabel : rtl::String());
    UpdateSpacerVisibility();
}

void TSkButtonOptions::SetClose(bool Value) {
    FClose = Value;
    if (FCloseButton) FCloseButton->SetVisible(Value);
    UpdateSpacerVisibility();
}

void TSkButtonOptions::SetMinimize(bool Value) {
    FMinimize = Value;
    if (FMinimizeButton) FMinimizeButton->SetVisible(Value);
    UpdateSpacerVisibility();
}

void TSkButtonOptions::SetMaximize(bool Value) {
    FMaximize = Value;
    if (FMaximizeButton) FMaximizeButton->SetVisible(Value);
    UpdateSpacerVisibility();
}

void TSkButtonOptions::SetCaptionLabel(const rtl::String& Value) {
    FCaptionLabel = Value;
    if (FRightAlignSpacer) FRightAlignSpacer->SetCaption(Value);
}

// Any negative value is stored as -1, meaning no picture.
void TSkButtonOptions::SetCaptionImageIndex(int Value) {
    FCaptionImageIndex = std::max(-1, Value);
    SetupButtonIcon(FRightAlignSpacer);
}

void TSkButtonOptions::SetCloseImageIndex(int Value) {
    FCloseImageIndex = std::max(-1, Value);
    SetupButtonIcon(FCloseButton);
}

void TSkButtonOptions::SetMinimizeImageIndex(int Value) {
    FMinimizeImageIndex = std::max(-1, Value);
    SetupButtonIcon(FMinimizeButton);
}

void TSkButtonOptions::SetMaximizeImageIndex(int Value) {
    FMaximizeImageIndex = std::max(-1, Value);
    SetupButtonIcon(FMaximizeButton);
}

// The restore picture can stand in on either button, depending on IsRestoreButton, so both are
// refreshed.
void TSkButtonOptions::SetRestoreImageIndex(int Value) {
    FRestoreImageIndex = std::max(-1, Value);
    SetupButtonIcon(FMinimizeButton);
    SetupButtonIcon(FMaximizeButton);
}

void TSkButtonOptions::SetTitleBarMaxSize(int Value) {
    FTitleBarMaxSize = Value;
    if (FToolbar && FToolbar->SkView()) FToolbar->SkView()->SetMaxSize(Value);
}

// Clearing PaintDefault before painting suppresses the toolbar's own button background. With
// button borders on, the flag is left as it came.
void TSkButtonOptions::DrawButtonBackground(rtl::TObject*, vcl::TCanvas*, TRect, TSkMenuItemInfo,
                                            TSkPaintStage PaintStage, bool& PaintDefault) {
    if (PaintStage == pstPrePaint && !FButtonBorders) PaintDefault = false;
}

// Index 0 is already leftmost and a negative index means the item is not on this toolbar, so in
// both cases nothing moves.
void TSkButtonOptions::MoveItemToTheLeft(TSkCustomItem* B) {
    if (!FToolbar || !B) return;
    bars::TBarRootItem* items = FToolbar->Items();
    if (items->IndexOf(B) > 0) {
        items->Remove(B);
        items->Insert(0, B);
    }
}

// ---------------------------------------------------------------------------------------------------
// TSkTitleBarButtonOptions

TSkTitleBarButtonOptions::TSkTitleBarButtonOptions(TSkCustomTitleBar* ATitleBar)
    : TSkButtonOptions(ATitleBar), FTitleBar(ATitleBar) {}

// The system button is added before the base creates the rest, which puts it at the left, ahead of
// the caption. Calling the base first would place it after the close button.
void TSkTitleBarButtonOptions::CreateButtons() {
    if (FToolbar) {
        FSystemButton = new TSkSystemMenuItem(FToolbar);
        SetupButton(FSystemButton);
        FSystemButton->SetVisible(FSystemMenu);
    }
    TSkButtonOptions::CreateButtons();
}

void TSkTitleBarButtonOptions::SetSystemMenu(bool Value) {
    FSystemMenu = Value;
    if (FSystemButton) FSystemButton->SetVisible(Value);
    UpdateSpacerVisibility();
}

// Same rule as the base, with the system button counted too: a bar showing nothing but that button
// still needs the spacer.
void TSkTitleBarButtonOptions::UpdateSpacerVisibility() {
    if (FRightAlignSpacer)
        FRightAlignSpacer->SetVisible(Caption() || Close() || Minimize() || Maximize() || FSystemMenu);
}

// The base rule comes first. Without any skin the default background is suppressed as well, even
// when button borders are on.
void TSkTitleBarButtonOptions::DrawButtonBackground(rtl::TObject* Sender, vcl::TCanvas* ACanvas, TRect ARect,
                                                    TSkMenuItemInfo ItemInfo, TSkPaintStage PaintStage,
                                                    bool& PaintDefault) {
    TSkButtonOptions::DrawButtonBackground(Sender, ACanvas, ARect, ItemInfo, PaintStage, PaintDefault);
    if (PaintStage == pstPrePaint && GetSkinManager()->GetSkinType() == sknNone) PaintDefault = false;
}

// Only the maximize button turns into a restore button, and only while the form is maximized; the
// minimize button keeps its own picture here.
bool TSkTitleBarButtonOptions::IsRestoreButton(TSkCustomItem* B) {
    return B && B == FMaximizeButton && FTitleBar && FTitleBar->FormMaximized();
}

// Clicks are ignored while the bar is inactive or has no form. The maximize button toggles between
// the maximized and normal states.
void TSkTitleBarButtonOptions::ButtonClick(rtl::TObject* Sender) {
    vcl::TCustomForm* form = FTitleBar ? FTitleBar->ParentForm() : nullptr;
    if (!form || !FTitleBar->Active()) return;
    if (Sender == FSystemButton)
        FSystemButton->SetShowSize(!FTitleBar->FixedSize());
    else if (Sender == FMinimizeButton)
        FTitleBar->SysCommand(SC_MINIMIZE);
    else if (Sender == FMaximizeButton)
        form->SetWindowState(FTitleBar->FormMaximized() ? vcl::wsNormal : vcl::wsMaximized);
    else if (Sender == FCloseButton)
        form->Close();
}

// ---------------------------------------------------------------------------------------------------
// TSkTitleToolbar

TSkTitleToolbar::TSkTitleToolbar(rtl::TComponent* AOwner) : TSkToolbar(AOwner) {}

// Null when the owner is not a title bar; the methods below test for that and fall back to plain
// toolbar behaviour or do nothing.
TSkCustomTitleBar* TSkTitleToolbar::TitleBar() const { return dynamic_cast<TSkCustomTitleBar*>(Owner()); }

TColor TSkTitleToolbar::GetItemsTextColor(TSkSkinStatesType State) {
    return GetCurrentSkin()->GetTextColor(skncWindowTitleBar, State);
}

// Without the margin the last button reaches the screen's edge on a maximized form, so the pointer
// can be thrown into the corner and still hit it.
int TSkTitleToolbar::GetRightAlignMargin() {
    TSkCustomTitleBar* bar = TitleBar();
    return bar && bar->FormMaximized() ? 0 : TSkToolbar::GetRightAlignMargin();
}

// The border this toolbar should have now: none when docked on a maximized form, otherwise 2.
// WindowPosChanged compares it with the size last applied to decide whether the frame must be
// recalculated.
int TSkTitleToolbar::WantedBorderSize() {
    TSkCustomTitleBar* bar = TitleBar();
    return Docked() && bar && bar->FormMaximized() ? 0 : 2;
}

// The base computes the client rectangle first and this adjusts its result. The wanted size is
// recorded each time, which is what stops WindowPosChanged from asking for further recalculations.
void TSkTitleToolbar::Dispatch(vcl::TMessage& Message) {
    TSkToolbar::Dispatch(Message);
    if (Message.Msg != WM_NCCALCSIZE) return;
    const int border = WantedBorderSize();
    SetDefaultToolbarBorderSize(border);
    if (border == 0 && Docked()) {
        // The title of a maximized form runs to the screen's edges: no border around the toolbar.
        RECT* r = reinterpret_cast<RECT*>(Message.LParam);
        // Grows the client area over the border: 2, 2, 198, 28 becomes 0, 0, 200, 30.
        InflateRect(r, 2, 2);
    }
}

// Makes the empty part of the toolbar act as a window caption: drag to move, double-click to
// maximize, right-click for the system menu. Real items get the normal toolbar handling. At design
// time everything goes to the base.
void TSkTitleToolbar::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    TSkCustomTitleBar* bar = TitleBar();
    if (!bar || Designing(this)) {
        TSkToolbar::MouseDown(Button, Shift, X, Y);
        return;
    }
    vcl::TCustomForm* form = bar->ParentForm();
    if (!form || !bar->Active()) return;
    TSkTitleBarButtonOptions* options = bar->Options();
    bars::TBarItemViewer* viewer = View() ? View()->ViewerFromPoint(TPoint(X, Y)) : nullptr;
    // Places that count as bare caption: no item at all, an item that lets clicks through, or the
    // spacer that shows the title.
    const bool empty = !viewer || viewer->Item()->ItemStyle().Contains(bars::tbisClicksTransparent) ||
                       viewer->Item() == options->RightAlignSpacer();
    const bool twice = Shift.Contains(vcl::ssDouble);
    if (Button == vcl::mbLeft && empty) {
        if (twice) {
            // Goes through the button's own click, so ButtonClick decides between maximize and
            // restore. This works on a maximized form too, where dragging is not offered.
            if (options->Maximize() && !bar->FixedSize()) options->MaximizeButton()->Click();
        } else if (!bar->FormMaximized()) {
            // The move command combined with the caption hit code starts a drag with the mouse;
            // the plain command would start a keyboard move.
            bar->SysCommand(SC_MOVE | HTCAPTION);
        }
        return;
    }
    // Double-clicking the system button closes the form, as on a standard Windows caption.
    if (Button == vcl::mbLeft && twice && options->SystemMenu() && viewer &&
        viewer->Item() == options->SystemButton()) {
        form->Close();
        return;
    }
    if (Button == vcl::mbRight && empty && options->SystemMenu()) {
        // Mouse coordinates are relative to the toolbar, while the menu opens at a screen
        // position.
        POINT p{X, Y};
        ::ClientToScreen(WindowHandle(), &p);
        bar->PopupSystemMenu(TPoint(p.x, p.y));
        return;
    }
    TSkToolbar::MouseDown(Button, Shift, X, Y);
}

// ---------------------------------------------------------------------------------------------------
// TSkCustomTitleBar

namespace {
TSkToolbar* MakeTitleToolbar(rtl::TComponent* AOwner) { return new TSkTitleToolbar(AOwner); }
} // namespace

// The base makes the dock and toolbar, so the options, which take the toolbar from this control,
// can be created only in the body. The factory makes the toolbar a TSkTitleToolbar, whose owner
// leads back here.
TSkCustomTitleBar::TSkCustomTitleBar(rtl::TComponent* AOwner) : TSkCompoundBar(AOwner, &MakeTitleToolbar) {
    FControlStyle.Include(vcl::csAcceptsControls);
    SetAlign(vcl::alClient);
    FDock->OnResize = nullptr;   // the bar does not follow the dock's height
    // A first guess from the owner. Loaded replaces it with the form that really holds the bar,
    // which may differ when the owner is another component.
    FParentForm = dynamic_cast<vcl::TCustomForm*>(AOwner);
    FOptions = std::make_unique<TSkTitleBarButtonOptions>(this);
    FOptions->CreateButtons();
    FOptions->SetCaptionLabel(Caption());
}

// The form gets its border back first. That step can create a new window and hook it again, so the
// subclasses are removed after it; their handlers hold this pointer and must not outlive the
// object.
TSkCustomTitleBar::~TSkCustomTitleBar() {
    ChangeTitleBarState(false);
    FOptions.reset();
    FFormSubclass.Remove();
    FAppSubclass.Remove();
    if (FRegion) DeleteObject(FRegion);
}

bars::TBarCustomItem* TSkCustomTitleBar::GetRootItems() { return FOptions ? FOptions->EditableItems() : nullptr; }

// A form without a window counts as not maximized, and asking does not create one.
bool TSkCustomTitleBar::FormMaximized() {
    if (!FParentForm || !FParentForm->HandleAllocated()) return false;
    TRect bounds;
    return GetWindowNormalBounds(FParentForm, bounds) == vcl::wsMaximized;
}

// The mouse press that led here may have captured the mouse, which would interfere with the
// system's move and size loops, so capture is released first. The message is sent, not posted: for
// a move or a resize the call returns when the user lets go.
void TSkCustomTitleBar::SysCommand(WPARAM Command) {
    if (!FParentForm || !FParentForm->HandleAllocated()) return;
    ReleaseCapture();
    SendMessageW(FParentForm->WindowHandle(), WM_SYSCOMMAND, Command, 0);
}

void TSkCustomTitleBar::HookForm() {
    // The hook sits on the form's window: a new window (a frame change makes one) is hooked again.
    if (!FParentForm || FFormSubclass.Installed() || IsDestroying(FParentForm)) return;
    // When the old window is destroyed its link calls Remove, so Installed is false again and the
    // next call hooks the new window. On a window already hooked the call does nothing.
    FFormSubclass.Install(FParentForm->Handle(), [this](HWND, UINT Msg, WPARAM W, LPARAM L, LRESULT& Result) {
        return ParentFormWndProc(Msg, W, L, Result);
    });
}

// The form is hooked before the state is applied. ChangeTitleBarState may then replace the window,
// and hooks the new one itself.
void TSkCustomTitleBar::Loaded() {
    TSkCompoundBar::Loaded();
    if (Designing(this)) return;
    FParentForm = vcl::GetParentForm(this);
    if (!FParentForm) return;
    HookForm();
    // The application's window is hooked only if no main form is known yet at this point.
    if (vcl::Application && !vcl::Application->MainForm() && !FAppSubclass.Installed()) {
        const HWND app = vcl::Application->Handle();
        if (app && IsWindow(app))
            FAppSubclass.Install(app, [this](HWND, UINT Msg, WPARAM W, LPARAM L, LRESULT& Result) {
                return AppWndProc(Msg, W, L, Result);
            });
    }
    ChangeTitleBarState(FActive);
}

// Frame thickness by skin type: the skin's own border size, the style's answer based on the
// system's metrics, or those metrics as they are.
vcl::TPoint TSkCustomTitleBar::GetFrameSize() {
    if (GetSkinManager()->GetSkinType() == sknSkin) {
        const int size = GetCurrentSkin()->FloatingWindowBorderSize();
        return vcl::TPoint(size, size);
    }
    const vcl::TPoint system(GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME));
    if (GetSkinManager()->GetSkinType() == sknDelphiStyle) return StyleFrameSize(false, system);
    return system;
}

// The area left for child controls. A client of 300 by 200 with a 4-pixel frame gives 4, 4, 296,
// 196. Inactive, or maximized with FMouseActive set, the bar draws no visible frame and the full
// client area is used.
TRect TSkCustomTitleBar::GetClientAreaRect() {
    TRect r = ClientRect();
    if (FActive && !(FMouseActive && FormMaximized())) {
        const vcl::TPoint f = GetFrameSize();
        r = TRect(r.Left + f.X, r.Top + f.Y, r.Right - f.X, r.Bottom - f.Y);
    }
    return r;
}

// The base's result is replaced outright, not narrowed further.
void TSkCustomTitleBar::AdjustClientRect(TRect& Rect) {
    TSkCompoundBar::AdjustClientRect(Rect);
    Rect = GetClientAreaRect();
}

// Swaps the form's system border for the bar's own frame, or back. With a width of 400, a height
// of 300, a 4-pixel frame and a 23-pixel caption, activating gives 392 by 269 and deactivating
// returns to 400 by 300, so the room inside stays about the same.
void TSkCustomTitleBar::ChangeTitleBarState(bool Activate) {
    vcl::TCustomForm* form = FParentForm;
    if (!form || !form->HandleAllocated() || IsDestroying(form) || Designing(form)) return;
    if (FMouseActive) {
        // Changing the border style can recreate and show the window again. The form's OnShow is
        // detached meanwhile, so the user's handler does not run for that.
        const rtl::TNotifyEvent onShow = form->OnShow;
        form->OnShow = nullptr;
        TRect bounds;
        // Read before the border changes, because the new window need not keep the maximized state
        // or the normal bounds; they are put back from here further down.
        const vcl::TWindowState state = GetWindowNormalBounds(form, bounds);
        const vcl::TPoint f = GetFrameSize();
        const int dw = 2 * f.X, dh = GetSystemMetrics(SM_CYCAPTION) + 2 * f.Y;
        // A maximized form takes its size from the screen and has its bounds restored separately,
        // so adding or removing the frame size would be wrong for it. MDI children are not resized
        // either.
        const bool resize = state != vcl::wsMaximized && form->FormStyle() != vcl::fsMDIChild;
        if (Activate && form->BorderStyle() != vcl::bsNone) {
            form->SetBorderStyle(vcl::bsNone);
            if (resize) form->SetBounds(form->Left(), form->Top(), form->Width() - dw, form->Height() - dh);
        } else if (!Activate && form->BorderStyle() == vcl::bsNone) {
            form->SetBorderStyle(vcl::bsSizeable);
            if (resize) form->SetBounds(form->Left(), form->Top(), form->Width() + dw, form->Height() + dh);
        }
        // A borderless window has no WS_SYSMENU style. The bit is set by hand so that Windows
        // still gives the form a system menu.
        if (Activate)
            SetWindowLongW(form->Handle(), GWL_STYLE, GetWindowLongW(form->Handle(), GWL_STYLE) | WS_SYSMENU);
        if (state == vcl::wsMaximized) SetWindowNormalBounds(form, state, bounds);
        form->OnShow = onShow;
        // The border change may have left a new window without our procedure.
        HookForm();
        InvalidateBackground(true);
    }
    // Reached even when FMouseActive is off: the dock's visibility follows the state although the
    // form's border is left alone.
    if (FDock) FDock->SetVisible(Activate);
}

void TSkCustomTitleBar::SetActive(bool Value) {
    if (FActive == Value) return;
    FActive = Value;
    ChangeTitleBarState(Value);
}

void TSkCustomTitleBar::SetMouseActive(bool Value) {
    if (FMouseActive == Value) return;
    FMouseActive = Value;
    ChangeTitleBarState(FActive);
}

// The limits set while handling WM_GETMINMAXINFO would keep the form within the work area, so they
// are lifted first. A maximized form then gets a new window, which asks for its maximized size
// afresh under the new setting.
void TSkCustomTitleBar::SetFullScreenMaximize(bool Value) {
    if (FFullScreenMaximize == Value) return;
    FFullScreenMaximize = Value;
    if (!FActive || !FParentForm || !FParentForm->HandleAllocated()) return;
    FParentForm->Constraints()->SetMaxWidth(0);
    FParentForm->Constraints()->SetMaxHeight(0);
    if (FormMaximized() && !Designing(this)) {
        FParentForm->RecreateWnd();
        HookForm();
    }
}

void TSkCustomTitleBar::PopupSystemMenu(const vcl::TPoint& P) {
    if (FOptions && FOptions->SystemButton()) FOptions->SystemButton()->Popup(P.X, P.Y, false);
}

// Tells whether a lone Alt key has somewhere to go: a form menu, this toolbar acting as a menu
// bar, or another such toolbar among the components the form owns directly.
bool TSkCustomTitleBar::FormHasMenuBar() {
    if (!FParentForm) return false;
    if (FParentForm->Menu()) return true;
    if (FToolbar && FToolbar->View() && FToolbar->View()->Style.Contains(bars::vsMenuBar)) return true;
    for (int i = 0; i < FParentForm->ComponentCount(); ++i)
        if (auto* toolbar = dynamic_cast<bars::TBarCustomToolbar*>(FParentForm->Components(i)))
            if (toolbar->View() && toolbar->View()->Style.Contains(bars::vsMenuBar)) return true;
    return false;
}

// Runs ahead of the form's own procedure. True means Result is final; false lets the message go on
// as if the hook were not there.
bool TSkCustomTitleBar::ParentFormWndProc(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
    switch (Msg) {
    case WM_GETMINMAXINFO: {
        if (!FActive || FFullScreenMaximize) return false;
        // The form fills in its own limits first, and the values set below then override them. In
        // the other order the form could overwrite ours.
        Result = FFormSubclass.CallSaved(Msg, WParam, LParam);
        auto* info = reinterpret_cast<MINMAXINFO*>(LParam);
        const HWND wnd = FParentForm->WindowHandle();
        const TRect monitor = bars::MonitorRectForWindow(wnd, false);
        const TRect work = bars::MonitorRectForWindow(wnd, true);
        int w = work.Right - work.Left, h = work.Bottom - work.Top;
        UINT edge = 0, state = 0;
        TRect taskbar;
        // An auto-hidden taskbar takes nothing from the work area, so a form covering all of it
        // would leave no edge to bring the bar up. Two pixels are given up: 1920 by 1080 with the
        // bar at the bottom becomes 1920 by 1078.
        if (TaskbarInfoProbe && TaskbarInfoProbe(edge, taskbar, state) && (state & ABS_AUTOHIDE)) {
            if (edge == ABE_LEFT || edge == ABE_RIGHT)
                w -= 2;
            else
                h -= 2;
        }
        // The position is relative to the form's monitor, not the desktop: with the monitor
        // starting at 1920 and its work area at 1980, x is 60.
        info->ptMaxPosition = POINT{work.Left - monitor.Left, work.Top - monitor.Top};
        info->ptMaxSize = POINT{w, h};
        // The form's own constraints are matched to the maximized size while it lasts and cleared
        // otherwise; left in place, they would cap ordinary resizing.
        if (FormMaximized()) {
            info->ptMaxTrackSize = POINT{w, h};
            FParentForm->Constraints()->SetMaxWidth(w);
            FParentForm->Constraints()->SetMaxHeight(h);
        } else {
            FParentForm->Constraints()->SetMaxWidth(0);
            FParentForm->Constraints()->SetMaxHeight(0);
        }
        Result = 0;
        return true;
    }
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of a system command internally, so they are masked off
        // before comparing.
        if ((WParam & 0xFFF0) == SC_KEYMENU && FActive && FOptions->SystemMenu()) {
            if (LParam == VK_SPACE) {
                bars::TBarView* view = FToolbar->View();
                // Alt+Space opens the menu under the system button. If no viewer shows that
                // button, the point stays at the toolbar's top left corner.
                POINT p{0, 0};
                for (int i = 0; view && i < view->ViewerCount(); ++i)
                    if (view->GetViewer(i)->Item() == FOptions->SystemButton()) {
                        const TRect& b = view->GetViewer(i)->BoundsRect();
                        p = POINT{b.Left, b.Bottom};
                    }
                if (FToolbar->HandleAllocated()) ::ClientToScreen(FToolbar->WindowHandle(), &p);
                PopupSystemMenu(vcl::TPoint(p.x, p.y));
                Result = 0;
                return true;
            }
            // Alt or F10 pressed alone. With no menu bar to go to, the command is swallowed;
            // passed on, it would put the window into menu mode and hold the keyboard there.
            if (LParam == 0 && !GetCapture() && !FormHasMenuBar()) {
                Result = 0;
                return true;
            }
        }
        return false;
    case 0x313: {
        const DWORD pos = GetMessagePos();
        // The position packs two signed 16-bit values. The casts keep the sign for monitors left
        // of or above the primary one: 65436 becomes -100.
        PopupSystemMenu(vcl::TPoint(short(LOWORD(pos)), short(HIWORD(pos))));
        Result = 0;
        return true;
    }
    case WM_WINDOWPOSCHANGED:
        // The form processes its new position first, so that the width, height and state read by
        // WindowPosChanged are current.
        Result = FFormSubclass.CallSaved(Msg, WParam, LParam);
        WindowPosChanged();
        return true;
    default: return false;
    }
}

// Handles a single message, by opening the system menu at the message's screen position, and lets
// all the others through.
bool TSkCustomTitleBar::AppWndProc(UINT Msg, WPARAM, LPARAM, LRESULT& Result) {
    if (Msg != 0x313 || !FParentForm || !FOptions) return false;
    const DWORD pos = GetMessagePos();
    PopupSystemMenu(vcl::TPoint(short(LOWORD(pos)), short(HIWORD(pos))));
    Result = 0;
    return true;
}

void TSkCustomTitleBar::UpdateRegion() {
    if (FUpdateRegionCalled || !FParentForm || !FParentForm->HandleAllocated()) return;
    // Setting a region changes the window's position data and so brings WM_WINDOWPOSCHANGED back
    // here through WindowPosChanged. The flag ends that loop after one round.
    FUpdateRegionCalled = true;
    // Maximized, or framed by a skin, the form keeps its plain rectangle; the style engine here gives
    // the caption element no shape of its own, so the rectangle is the region elsewhere too.
    HRGN region = nullptr;
    if (!FormMaximized() && GetSkinManager()->GetSkinType() != sknSkin)
        region = CreateRectRgn(0, 0, FParentForm->Width(), FParentForm->Height());
    SetWindowRgn(FParentForm->WindowHandle(), region, TRUE);
    if (FRegion) DeleteObject(FRegion);
    FRegion = nullptr;   // the window owns the region it was given
    FUpdateRegionCalled = false;
}

// Runs after each position change of the form and brings what depends on its size or maximized
// state into line: the region, the background, the toolbar's border, the maximize picture and the
// dock.
void TSkCustomTitleBar::WindowPosChanged() {
    if (IsDestroying(this)) return;
    UpdateRegion();
    InvalidateBackground(false);
    // The flags change neither place nor size; they just make Windows send WM_NCCALCSIZE, where
    // the toolbar applies its new border. Without the size comparison this would be repeated for
    // every move of the form.
    if (auto* toolbar = dynamic_cast<TSkTitleToolbar*>(FToolbar);
        toolbar && toolbar->HandleAllocated() && toolbar->DefaultToolbarBorderSize() != toolbar->WantedBorderSize())
        SetWindowPos(toolbar->WindowHandle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Maximizing can also come from the system menu or the keyboard, so the picture is refreshed
    // here and not in the button's click.
    if (FOptions->Maximize()) FOptions->SetupButtonIcon(FOptions->MaximizeButton());
    if (FParentForm && FParentForm->FormStyle() == vcl::fsMDIChild && FDock) FDock->SetVisible(!FormMaximized());
}

void TSkCustomTitleBar::DoDrawBackground(vcl::TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                         bool& PaintDefault) {
    if (OnDrawBackground) OnDrawBackground(this, ACanvas, ARect, PaintStage, PaintDefault);
}

void TSkCustomTitleBar::DoDrawDockBackground(vcl::TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                             bool& PaintDefault) {
    TSkCompoundBar::DoDrawDockBackground(ACanvas, ARect, PaintStage, PaintDefault);
    // The base has given the event handler its turn. If that handler painted the dock itself and
    // cleared PaintDefault, nothing is drawn over it.
    if (PaintStage != pstPrePaint || !PaintDefault) return;
    PaintDefault = false;
    TRect r = ARect;
    const TSkSkinType type = GetSkinManager()->GetSkinType();
    if (type == sknWindows || type == sknDelphiStyle) {
        const vcl::TPoint f = GetFrameSize();
        // The dock sits inside the frame, so the rectangle is widened to start at the bar's own
        // corner and the background continues the part drawn around the dock: 0, 0, 292, 26 with a
        // 4-pixel frame becomes -4, -4, 296, 30.
        r = TRect(r.Left - f.X, r.Top - f.Y, r.Right + f.X, r.Bottom + f.Y);
    }
    DrawTitleBarBackground(ACanvas, r, true, true);
}

void TSkCustomTitleBar::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    TSkCompoundBar::MouseDown(Button, Shift, X, Y);
    if (Button != vcl::mbLeft || FFixedSize || !IsActive() || FormMaximized() || Designing(this)) return;
    const TSkSizingHit hit = GetSizingHitInfo(X, Y, Width(), Height(), GetFrameSize());
    // The edge code is added to the size command, telling Windows which side to drag: the left
    // edge, 1, gives 0xF001.
    if (hit.Edge) SysCommand(SC_SIZE + hit.Edge);
}

void TSkCustomTitleBar::Dispatch(vcl::TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND: {
        const HDC dc = reinterpret_cast<HDC>(Message.WParam);
        const TRect client = ClientRect();
        // All painting goes to a bitmap that is copied over in one step, so the user does not see
        // the layers appear one after another.
        vcl::TBitmap buffer;
        buffer.SetSize(client.Right, client.Bottom);
        vcl::TCanvas* c = buffer.Canvas();
        c->Brush()->SetColor(Color());
        c->FillRect(client);
        bool paintDefault = true;
        DoDrawBackground(c, client, pstPrePaint, paintDefault);
        if (paintDefault) {
            const bool maximized = FMouseActive && FormMaximized();
            TRect r = client;
            // Pushes the frame four pixels outside the client area on each side, so that a
            // maximized form shows less or none of it.
            if (maximized) r = TRect(r.Left - 4, r.Top - 4, r.Right + 4, r.Bottom + 4);
            if (FActive) {
                const vcl::TPoint f = GetFrameSize();
                DrawWindowFrame(c, r, true, f, false);
                const TSkSkinType type = GetSkinManager()->GetSkinType();
                if ((type == sknWindows || type == sknDelphiStyle) && !maximized)
                    DrawTitleBarBackground(c, TRect(r.Left, r.Top, r.Right, r.Top + FDock->Height() + f.Y), true,
                                           true);
            }
        }
        // Reset so that the handler of the second stage does not inherit what the first one
        // answered.
        paintDefault = true;
        DoDrawBackground(c, client, pstPostPaint, paintDefault);
        BitBlt(dc, 0, 0, client.Right, client.Bottom, c->Handle(), 0, 0, SRCCOPY);
        Message.Result = 1;
        return;
    }
    case WM_SETCURSOR:
        // The sizing cursors are shown under the same conditions as MouseDown accepts a resize. A
        // cursor set for the whole application, such as an hourglass, takes precedence over them.
        if (!FFixedSize && IsActive() && !FormMaximized() && !Designing(this) && LOWORD(Message.LParam) == HTCLIENT &&
            vcl::Screen && vcl::Screen->Cursor() == vcl::crDefault) {
            POINT p;
            GetCursorPos(&p);
            ::ScreenToClient(WindowHandle(), &p);
            const TSkSizingHit hit = GetSizingHitInfo(p.x, p.y, Width(), Height(), GetFrameSize());
            if (hit.Edge) {
                ::SetCursor(vcl::Screen->Cursors(hit.Cursor));
                Message.Result = 1;
                return;
            }
        }
        break;
    case vcl::CM_TEXTCHANGED:
        // The base goes first, and the caption is then read back and copied to the spacer that
        // displays it.
        TSkCompoundBar::Dispatch(Message);
        if (FOptions) FOptions->SetCaptionLabel(Caption());
        return;
    case WM_SKINCHANGED:
        // A new skin can bring another frame thickness, so the window frame and the child layout
        // are recalculated before repainting.
        RecalcWindowFrame(this);
        Realign();
        InvalidateBackground(true);
        return;
    default: break;
    }
    TSkCompoundBar::Dispatch(Message);
}

} // namespace skins
