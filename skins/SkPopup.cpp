// skins/SkPopup.cpp: skinned popup windows, the chevron, and the skinned popup menu.
#include "skins/SkPopup.h"

#include "skins/SkBars.h"
#include "skins/SkSkinsPaint.h"
#include "toolbars/BarAnim.h"
#include "toolbars/BarCommon.h"

#include <algorithm>

namespace skins {

using bars::TBarCustomItem;
using bars::TBarItemViewer;
using vcl::TCanvas;

// Opens, paints and announces popup windows in the look of the current skin. A window comes from
// the ClassOf factory, which runs ViewCreated after construction; showing it goes through
// CMShowingChanged, while erasing and framing both reach PaintBackground by way of PaintPopupNC.
// FPaintingClientArea tells the paint routine which origin its DC has, and FShownOnce pairs the
// opening event with a closing one in the destructor. TSkPopupMenu puts its settings on its root
// item before showing it and leaves the outcome in FClickedItem.
const uint8_t SkChevronGlyphHorizontal[16] = {0xCC, 0, 0x66, 0, 0x33, 0, 0x66, 0, 0xCC, 0};
const uint8_t SkChevronGlyphVertical[16] = {0x88, 0, 0xD8, 0, 0x70, 0, 0x20, 0, 0x88, 0, 0xD8, 0, 0x70, 0, 0x20, 0};

namespace {

TSkSkinType SkinType() { return GetSkinManager()->GetSkinType(); }

// The flag sits on two unrelated item classes: a submenu's popup hangs from a TSkCustomItem, a
// popup menu's from the TSkRootItem that InternalPopup has prepared. A parent of another class, or
// none, counts as false.
bool ParentHasToolBoxPopup(bars::TBarView* View) {
    TBarCustomItem* parent = View->ParentItem();
    if (auto* item = dynamic_cast<TSkCustomItem*>(parent)) return item->ToolBoxPopup();
    if (auto* root = dynamic_cast<TSkRootItem*>(parent)) return root->ToolBoxPopup();
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The popup view and window

void TSkPopupWindowView::FitWindowToContent(int W, int H) {
    if (auto* submenu = dynamic_cast<TSkSubmenuItem*>(ParentItem());
        submenu && submenu->HideEmptyPopup() && ViewerCount() == 0) {
        // The base adds a 3-pixel frame on each side, so -6 + 3 + 3 gives 0 in both directions.
        // The requested W and H are ignored here.
        bars::TBarPopupView::FitWindowToContent(-6, -6);
        return;
    }
    bars::TBarPopupView::FitWindowToContent(W, H);
}

TSkPopupWindow::TSkPopupWindow(rtl::TComponent* AOwner, bars::TBarView* AParentView, TBarCustomItem* AItem,
                               bool ACustomizing)
    : bars::TBarPopupWindow(AOwner, AParentView, AItem, ACustomizing) {}

TSkPopupWindow::~TSkPopupWindow() {
    // The closing event is sent from here, not when the window hides, and only if an opening event
    // went out before. Being called from a destructor, it runs this class's DoPopupShowingChanged
    // even if a derived class overrides it.
    if (FShownOnce) DoPopupShowingChanged(false);
}

bars::TBarViewClass TSkPopupWindow::ViewClass() {
    return [](rtl::TComponent* O, bars::TBarView* PV, TBarCustomItem* PI, vcl::TWinControl* W, bool T, bool C,
              bool P) -> bars::TBarView* { return new TSkPopupWindowView(O, PV, PI, W, T, C, P); };
}

// Needs the view to exist already, which is why the factory calls it after FinishPopupWindow and
// not the constructor.
void TSkPopupWindow::ViewCreated(TBarCustomItem* AItem) {
    auto* view = dynamic_cast<TSkPopupWindowView*>(View());
    if (auto* item = dynamic_cast<TSkCustomItem*>(AItem); item && item->ToolbarStylePopup() && view)
        view->SetIsToolbar(true);
    // Width and height are maximised separately, so the result may match no single image: lists of
    // 16 x 24 and 32 x 16 give 32 x 24. Viewers that show no image or have no list add nothing,
    // and a popup without images stays at 0 x 0.
    FMaximumImageSize = vcl::TSize{0, 0};
    if (!View()) return;
    for (int i = 0; i < View()->ViewerCount(); ++i) {
        TBarItemViewer* v = View()->GetViewer(i);
        const bool shown = dynamic_cast<TSkItemViewer*>(v) ? static_cast<TSkItemViewer*>(v)->GetImageShown()
                                                            : v->ShowsImage();
        vcl::TCustomImageList* images = v->EffectiveImages();
        if (!shown || !images) continue;
        FMaximumImageSize.cx = std::max<LONG>(FMaximumImageSize.cx, images->Width());
        FMaximumImageSize.cy = std::max<LONG>(FMaximumImageSize.cy, images->Height());
    }
}

void TSkPopupWindow::DoPopupShowingChanged(bool IsVisible) {
    if (!View()) return;
    TBarCustomItem* parent = View()->ParentItem();
    if (auto* item = dynamic_cast<TSkCustomItem*>(parent)) {
        item->DoPopupShowingChanged(this, IsVisible);
        // The frame is invalidated along with the client area, because a handler may have changed
        // what both show. The handle is tested first since the destructor also comes through here.
        if (HandleAllocated()) RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
    } else if (auto* root = dynamic_cast<TSkRootItem*>(parent))
        root->DoPopupShowingChanged(this, IsVisible);
}

void TSkPopupWindow::PaintBackground(TCanvas* ACanvas, const TRect& ARect) {
    TRect openItem;
    bool drawGutter = false;
    if (bars::TBarView* view = View()) {
        ACanvas->Font()->Assign(bars::SharedMenuFont());
        // The gutter belongs to menu-like popups: a toolbar-style view or a tool box popup is
        // drawn without it.
        drawGutter = !view->IsToolbar() && !ParentHasToolBoxPopup(view);
        bars::TBarView* parentView = view->ParentView();
        TBarItemViewer* open = parentView ? parentView->OpenViewer() : nullptr;
        // The popup is joined to the item that opened it only if that item sits on a toolbar, has
        // a skinned viewer and the skin defines an open-item look. Both windows need handles for
        // the coordinate conversion. Otherwise openItem keeps its default value.
        if (open && GetCurrentSkin()->OfficePopup() && open->IsToolbarStyle() &&
            (dynamic_cast<TSkItemViewer*>(open) || dynamic_cast<TSkChevronItemViewer*>(open)) &&
            parentView->Window() && parentView->Window()->HandleAllocated() && HandleAllocated()) {
            // BoundsRect is in the parent window's client coordinates; going through the screen
            // brings both corners into this window's client coordinates.
            POINT tl{open->BoundsRect().Left, open->BoundsRect().Top};
            POINT br{open->BoundsRect().Right, open->BoundsRect().Bottom};
            ::ClientToScreen(parentView->Window()->WindowHandle(), &tl);
            ::ClientToScreen(parentView->Window()->WindowHandle(), &br);
            ::ScreenToClient(WindowHandle(), &tl);
            ::ScreenToClient(WindowHandle(), &br);
            openItem = TRect(tl.x, tl.y, br.x, br.y);
            // Horizontally this moves the item into the DC's coordinates. Painting the whole
            // window has ARect.Left = 0, and the client area starts 3 pixels in, so the shift is
            // 3; painting from the client origin has ARect.Left = -3, so it is 0.
            openItem.Offset(3 + ARect.Left, 3);
        }
    }
    DrawPopupBackground(ACanvas, ARect, openItem, drawGutter, FMaximumImageSize.cx);
}

void TSkPopupWindow::PaintPopupNC(HDC DC) {
    TCanvas canvas;
    canvas.Lock();
    canvas.SetHandle(DC);
    TRect r(0, 0, Width(), Height());
    // An erase DC has its origin at the client area, 3 pixels inside the window. Moving the
    // rectangle back makes both paints line up: a 100 x 80 window is painted as (-3, -3, 97, 77).
    // The flag is used up here, so it must be set again before each client paint.
    if (FPaintingClientArea) {
        r.Offset(-3, -3);
        FPaintingClientArea = false;
    }
    PaintBackground(&canvas, r);
    // The DC belongs to the caller; the canvas lets go of it before it is destroyed.
    canvas.SetHandle(nullptr);
    canvas.Unlock();
}

void TSkPopupWindow::PaintNCFrame(HDC DC) {
    // A frame DC starts at the window's corner, so a leftover client flag would shift the
    // background by 3 pixels.
    FPaintingClientArea = false;
    PaintPopupNC(DC);
}

void TSkPopupWindow::CMShowingChanged(vcl::TMessage& Message) {
    const bool showing = Message.WParam != 0;
    auto* submenu = View() ? dynamic_cast<TSkSubmenuItem*>(View()->ParentItem()) : nullptr;
    // An empty popup is shown with a bare SetWindowPos, without moving, sizing or activating it,
    // and the base handler is bypassed.
    if (showing && submenu && submenu->HideEmptyPopup() && View()->ViewerCount() == 0)
        SetWindowPos(WindowHandle(), nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    else
        bars::TBarPopupWindow::CMShowingChanged(Message);
    // Announced only once the window is really visible, and after the base has done its work.
    // Hiding sends nothing from here; FShownOnce makes the destructor send the closing event.
    if (showing && HandleAllocated() && IsWindowVisible(WindowHandle())) {
        FShownOnce = true;
        DoPopupShowingChanged(true);
    }
}

void TSkPopupWindow::Dispatch(vcl::TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND: {
        const TSkSkinType type = SkinType();
        // Without a skin, or with Windows themes before Vista, the base class erases the
        // background.
        if (type == sknNone || (type == sknWindows && !IsWindowsVistaOrLater())) break;
        // A nonzero result tells Windows that the background is already erased. The flag must be
        // set before PaintPopupNC, which reads and clears it.
        Message.Result = 1;
        FPaintingClientArea = true;
        bars::EndPopupAnimationFor(WindowHandle());
        PaintPopupNC(reinterpret_cast<HDC>(Message.WParam));
        return;
    }
    case vcl::CM_HINTSHOW: ShowSelectedViewerHint(View(), Message); return;
    default: break;
    }
    bars::TBarPopupWindow::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------------
// The chevron

bars::TBarItemViewerClass TSkChevronItem::GetItemViewerClass(bars::TBarView*) {
    return bars::TBarItemViewerClass::Of<TSkChevronItemViewer>();
}

bars::TBarPopupWindowClass TSkChevronItem::GetPopupWindowClass() {
    return TSkPopupWindow::ClassOf<TSkChevronPopupWindow>();
}

TColor TSkChevronItemViewer::GetTextColor(TSkSkinStatesType State) {
    if (IsToolbarStyle()) {
        if (auto* toolbar = dynamic_cast<TSkToolbar*>(View()->Window())) {
            // A colour set on the toolbar itself wins over the skin's; clNone means the toolbar
            // has none for this state.
            const TColor c = toolbar->GetItemsTextColor(State);
            if (c != vcl::clNone) return c;
        }
        return GetCurrentSkin()->GetTextColor(skncToolbarItem, State);
    }
    return GetCurrentSkin()->GetTextColor(skncMenuItem, State);
}

void TSkChevronItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool, bool) {
    TSkMenuItemInfo info;
    FillMenuItemInfo(Canvas, this, info);
    DrawMenuItem(Canvas, ClientAreaRect, info);
    const TRect& R = ClientAreaRect;
    TRect glyph;
    int w, h;
    const uint8_t* bits;
    if (info.IsVertical) {
        w = 5;
        h = 8;
        bits = SkChevronGlyphVertical;
        // A strip 5 pixels wide near the right edge, over the item's full height; the centring
        // below then works on the height alone.
        glyph = TRect(R.Right - 9, R.Top, R.Right - 4, R.Bottom);
    } else {
        w = 8;
        h = 5;
        bits = SkChevronGlyphHorizontal;
        glyph = TRect(R.Left, R.Top + 4, R.Right, R.Top + 9);
    }
    // Centres the glyph in its strip. For a horizontal item 12 wide at (0, 0), the left edge is
    // (12 - 8) / 2 = 2 and the top stays at 4, since strip and glyph are both 5 high.
    glyph = TRect(glyph.Left + (glyph.Width() - w) / 2, glyph.Top + (glyph.Height() - h) / 2, 0, 0);
    glyph.Right = glyph.Left + w;
    glyph.Bottom = glyph.Top + h;
    if (info.Pushed) glyph.Offset(1, 1);
    const TColor color = SkinType() == sknSkin ? GetTextColor(info.State) : vcl::clBtnText;
    // The disabled look is an embossed one: the highlight copy, one pixel down and right, has to
    // be drawn first so that the shadow-coloured glyph lies on top of it.
    if (!info.Enabled) {
        TRect shadow = glyph;
        shadow.Offset(1, 1);
        DrawMonoPattern(Canvas->Handle(), shadow, w, h, bits, vcl::clBtnHighlight);
        DrawMonoPattern(Canvas->Handle(), glyph, w, h, bits, vcl::clBtnShadow);
    } else
        DrawMonoPattern(Canvas->Handle(), glyph, w, h, bits, color);
}

void TSkChevronPopupWindow::Dispatch(vcl::TMessage& Message) {
    // The base handles the message first, so the colour tested below is the one it left behind.
    TSkPopupWindow::Dispatch(Message);
    if (Message.Msg != vcl::CM_COLORCHANGED) return;
    auto* view = dynamic_cast<TSkPopupWindowView*>(View());
    if (!view || !view->IsToolbar() || Color() != vcl::clBtnFace) return;
    bars::TBarView* parent = view->ParentView();
    auto* toolbar = parent ? dynamic_cast<TSkToolbar*>(parent->Window()) : nullptr;
    if (!toolbar || !toolbar->ChevronVertical()) return;
    // The toolbar flag is cleared before the colour is set: should SetColor bring CM_COLORCHANGED
    // here again, the test above ends that nested call.
    view->SetIsToolbar(false);
    SetColor(vcl::clMenu);
}

// ---------------------------------------------------------------------------------------------------
// The popup menu

TSkPopupMenu::TSkPopupMenu(rtl::TComponent* AOwner) : bars::TBarPopupMenu(AOwner) {
    // The base made a plain root item before this class existed.
    auto onPopup = FItem->OnPopup;
    // The handler is stored in the item, so it has to be read before the item is deleted. SkItems
    // casts FItem without a check and relies on this replacement.
    delete FItem;
    FItem = new TSkRootItem(this);
    FItem->SetParentComponentOfRoot(this);
    FItem->OnPopup = onPopup;
}

TSkPopupMenu::~TSkPopupMenu() {
    if (FWatchedControl) FWatchedControl->RemoveFreeNotification(this);
}

void TSkPopupMenu::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
    bars::TBarPopupMenu::Notification(AComponent, Operation);
    // Clears the pointer when the watched control is destroyed, which is how InternalPopup learns
    // after the menu closes that there is nobody left to tell.
    if (Operation == rtl::opRemove && AComponent == FWatchedControl) FWatchedControl = nullptr;
}

void TSkPopupMenu::Popup(int X, int Y) { PopupEx(X, Y, nullptr, false); }

TBarCustomItem* TSkPopupMenu::PopupEx(int X, int Y, vcl::TControl* PopupControl, bool ReturnClickedItemOnly) {
    // The flag holds for one call; the destructor clears it on an exception too.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FReturnClickedItemOnly};
    FReturnClickedItemOnly = ReturnClickedItemOnly;
    InternalPopup(X, Y, false, PopupControl);
    // Null when nothing was chosen, because InternalPopup clears the field before showing the
    // menu.
    return FClickedItem;
}

bool TSkPopupMenu::InternalPopup(int X, int Y, bool, vcl::TControl* PopupControl) {
    FClickedItem = nullptr;
    SetPopupPoint(TPoint(X, Y));
    TPoint at(X, Y);
    vcl::TWinControl* target = nullptr;
    // A control with a parent overrides X and Y. With the parent's client origin at (100, 200) on
    // screen and a control at (10, 20) that is 22 high, the menu opens at (110, 242). A control
    // without a window still sets the position, but target stays null and no closing message is
    // sent.
    if (PopupControl && PopupControl->Parent()) {
        const TPoint tl = PopupControl->Parent()->ClientToScreen(TPoint(PopupControl->Left(), PopupControl->Top()));
        at = TPoint(tl.X, tl.Y + PopupControl->Height());
        target = dynamic_cast<vcl::TWinControl*>(PopupControl);
    }
    // The chosen item's or an OnPopup handler may free the control: watch it for the call.
    FWatchedControl = target;
    if (target) target->FreeNotification(this);
    struct TUnwatch {
        TSkPopupMenu* Menu;
        ~TUnwatch() {
            if (Menu->FWatchedControl) Menu->FWatchedControl->RemoveFreeNotification(Menu);
            Menu->FWatchedControl = nullptr;
        }
    } unwatch{this};

    // Must precede Popup: ParentHasToolBoxPopup reads the flag from the root item while the window
    // paints.
    SkItems()->SetToolBoxPopup(FToolBoxPopup);
    // Indexed by Alignment(), so the order has to follow that enumeration.
    static const bars::TBarPopupAlignment alignments[] = {bars::tbpaLeft, bars::tbpaRight, bars::tbpaCenter};
    FClickedItem = FItem->Popup(at.X, at.Y, TrackButton() == vcl::tbRightButton, alignments[Alignment()],
                                FReturnClickedItemOnly);

    // Reads the field again instead of using target, since Notification may have cleared it while
    // the menu was open.
    if (vcl::TWinControl* control = FWatchedControl) {
        // A queued message carries the window, not the control: a window gone by then drops it.
        if (control->HandleAllocated())
            PostMessageW(control->WindowHandle(), CM_POPUPMENUCLOSED, reinterpret_cast<WPARAM>(this), 0);
        vcl::TMessage closed{CM_POPUPMENUCLOSED, reinterpret_cast<WPARAM>(this), 0, 0};
        control->Broadcast(closed);
    }
    return true;
}

} // namespace skins
