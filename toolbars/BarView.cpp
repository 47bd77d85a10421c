// toolbars/BarView.cpp: views: the viewers of one item level kept in step with the item tree,
// lazy layout, painting (single viewers through an off-screen bitmap) and hints.
#include "toolbars/BarAcc.h"
#include "toolbars/BarItem.h"
#include "toolbars/BarPopup.h"

#include "rtl/Math.h"

namespace bars {

// Keeps a flat list of viewers for the items of one level, with the contents of embedded groups
// following their group, and edits it when the item tree reports a change. Changes mark the layout
// stale; ItemNotification then lays out at once unless an update is open or the parent item is
// loading, and painting and hit testing validate positions first. The selection, the open popup
// and the priority list hold plain pointers into the list, so they are cleared before a viewer is
// deleted. Painting goes straight to the window canvas, or through a bitmap for a viewer
// invalidated on its own.
TBarView::TBarView(rtl::TComponent* AOwner, TBarView* AParentView, TBarCustomItem* AParentItem,
                   vcl::TWinControl* AWindow, bool AIsToolbar, bool ACustomizing, bool AUsePriorityList)
    : rtl::TComponent(AOwner),
      FCustomizing(ACustomizing),
      FIsPopup(!AIsToolbar),
      FIsToolbar(AIsToolbar),
      FParentView(AParentView),
      FParentItem(AParentItem),
      FUsePriorityList(AUsePriorityList),
      FWindow(AWindow),
      FItemNotifyProc(this, &TBarView::ItemNotification),
      FParentItemNotifyProc(this, &TBarView::ParentItemNotification) {
    // Two separate ties to the item: the first reports changes in its contents, the second makes
    // Notification run when it is destroyed. The destructor undoes both.
    if (FParentItem) {
        FParentItem->RegisterNotification(FParentItemNotifyProc);
        FParentItem->FreeNotification(this);
    }
    // This builds the first viewers, and InsertViewer reads FCustomizing and FUsePriorityList, so
    // it has to come after the members are set.
    UpdateCurParentItem();
}

TBarView::~TBarView() {
    // Closed first, while the viewers still exist, because closing may repaint the viewer that
    // opened the popup.
    CloseChildPopups();
    // A client may still hold references to the accessibility object, so it is told that the view
    // is going and then released, not deleted.
    if (TBarBaseAccObject* object = FAccObjectInstance) {
        FAccObjectInstance = nullptr;
        object->ClientIsDestroying();
        object->Release();
    }
    if (FParentView && FParentView->FIsToolbar) {
        // Only the first popup opened from a bar during one menu loop animates.
        FParentView->State.Include(vsNoAnimation);
        // CloseChildPopups clears the parent's FOpenViewer before it deletes the window, so this
        // repaint only acts when the popup goes away by another route.
        if (FParentView->FOpenViewer) FParentView->Invalidate(FParentView->FOpenViewer);
    }
    if (FCurParentItem) FCurParentItem->UnregisterNotification(FItemNotifyProc);
    if (FParentItem) {
        FParentItem->UnregisterNotification(FParentItemNotifyProc);
        RemoveFreeNotification(FParentItem);
    }
    if (FChevronParentView) RemoveFreeNotification(FChevronParentView);
    // The priority list goes before the viewers because FreeViewers does not take single entries
    // out of it.
    FPriorityList.reset();
    FreeViewers();
    // With this view gone, the parent reports its own selected item as the focus again.
    if (FParentView) FParentView->NotifyFocusEvent();
}

// ---- which level is shown ----

void TBarView::UpdateCurParentItem() {
    // The level shown can belong to another item than FParentItem, when that item is linked to it.
    // FParentItem and FCurParentItem are therefore kept and listened to separately.
    TBarCustomItem* item = LinkedItem(FParentItem);
    // An unchanged level returns here and keeps its viewers, selection and open popups.
    if (item == FCurParentItem) return;
    CloseChildPopups();
    if (FCurParentItem) FCurParentItem->UnregisterNotification(FItemNotifyProc);
    FCurParentItem = item;
    if (item) item->RegisterNotification(FItemNotifyProc);
    // Runs for a null item too, which leaves just the MDI and chevron viewers, if there are any.
    RecreateAllViewers();
    if (item && !item->ComponentState().Contains(rtl::csDesigning)) InitiateViewerActions();
}

void TBarView::InitiateViewerActions() {
    // Loops over a copy, so that a viewer added or removed by an action does not invalidate the
    // iterator.
    for (TBarItemViewer* v : std::vector<TBarItemViewer*>(FViewers)) v->Item()->InitiateAction();
}

// Listens to FParentItem itself, since a change there can redirect the view to another level. The
// image change is passed on only when the two items differ; when they are the same,
// ItemNotification already handles it.
void TBarView::ParentItemNotification(TBarCustomItem*, bool, TBarItemChangedAction Action, int, TBarCustomItem*) {
    if (Action == tbicSubitemsChanged)
        UpdateCurParentItem();
    else if (Action == tbicSubMenuImagesChanged && FParentItem != FCurParentItem)
        ImagesChanged();
}

void TBarView::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
    rtl::TComponent::Notification(AComponent, Operation);
    if (Operation != rtl::opRemove) return;
    if (AComponent == FChevronParentView) FChevronParentView = nullptr;
    // Reached when the popup window is destroyed by someone else. CloseChildPopups drops this
    // registration before its own delete, so it does not come through here.
    if (AComponent == FOpenViewerWindow) {
        FOpenViewer = nullptr;
        FOpenViewerView = nullptr;
        FOpenViewerWindow = nullptr;
    }
    if (AComponent == FParentItem) {
        // The item is going: forget it without calling into it (its listener list goes with it).
        FParentItem = nullptr;
        // The pointer is cleared before the rebuild, so RecreateAllViewers does not read the
        // children of an item that is being destroyed.
        if (FCurParentItem == AComponent) {
            FCurParentItem = nullptr;
            RecreateAllViewers();
        } else
            UpdateCurParentItem();
        // Last: closing the parent's child popups may free this view.
        if (FParentView) FParentView->CloseChildPopups();
    }
}

void TBarView::SetChevronParentView(TBarView* Value) {
    if (FChevronParentView == Value) return;
    // One registration follows the pointer: dropped from the old view, made on the new one, so
    // that Notification can null the pointer when that view is destroyed.
    if (FChevronParentView) RemoveFreeNotification(FChevronParentView);
    FChevronParentView = Value;
    if (Value) Value->FreeNotification(this);
}

void TBarView::SetCustomizing(bool Value) {
    if (FCustomizing == Value) return;
    FCustomizing = Value;
    // Customizing decides whether embedded groups are expanded into viewers, so a new layout alone
    // would not do.
    RecreateAllViewers();
}

void TBarView::SetUsePriorityList(bool Value) {
    if (FUsePriorityList == Value) return;
    FUsePriorityList = Value;
    // The priority list is filled while viewers are inserted, so switching it on or off needs a
    // full rebuild.
    RecreateAllViewers();
}

void TBarView::SetOrientation(TBarViewOrientation Value) {
    if (FOrientation == Value) return;
    FOrientation = Value;
    // The set of viewers stays the same; the new layout is computed when someone next validates
    // the positions.
    InvalidatePositions();
}

// ---- building the viewers ----

void TBarView::RecreateAllViewers() {
    // The popup and the selection refer to viewers about to be deleted. SetSelected is used while
    // they are still alive, so the old one still gets its SelectionLeft call.
    CloseChildPopups();
    SetSelected(nullptr);
    InvalidatePositions();
    FPriorityList.reset();
    FreeViewers();
    // Count the viewers at either end that do not come from FCurParentItem. With one system menu,
    // five items, three MDI buttons and a chevron they become 1 and 4, and the items take indexes
    // 1 to 5. InsertItemViewers and GivePriority depend on these counts.
    FInternalViewersAtFront = 0;
    FInternalViewersAtEnd = 0;
    // Internal viewers are inserted with AddToPriority false, so they never enter the priority
    // list.
    if (TBarCustomItem* item = MDISystemMenuItem())
        FInternalViewersAtFront += InsertViewer(ViewerCount(), item, 0, false, false);
    if (FCurParentItem)
        for (int i = 0; i < FCurParentItem->Count(); ++i)
            InsertViewer(ViewerCount(), FCurParentItem->GetItem(i), 0, true, false);
    if (TBarCustomItem* buttons = MDIButtonsItem())
        for (int i = 0; i < buttons->Count(); ++i)
            FInternalViewersAtEnd += InsertViewer(ViewerCount(), buttons->GetItem(i), 0, false, false);
    if (TBarCustomItem* chevron = ChevronItem())
        FInternalViewersAtEnd += InsertViewer(ViewerCount(), chevron, 0, false, false);
}

// Inserts a viewer at Index and, for an expanded group, its contents directly behind it, one level
// deeper. Returns how many were added: a group with two plain items inserted at 3 takes 3, 4 and 5
// and returns 3. Callers use that number to place what follows.
int TBarView::InsertViewer(int Index, TBarCustomItem* Item, int GroupLevel, bool AddToPriority, bool AtFront) {
    // Levels 0 to 10 are built. The limit also ends the recursion when groups link to each other
    // in a circle.
    if (GroupLevel > 10) return 0;
    TBarItemViewer* viewer = Item->GetItemViewerClass(this).Create(this, Item, GroupLevel);
    FViewers.insert(FViewers.begin() + Index, viewer);
    int inserted = 1;
    if (AddToPriority && FUsePriorityList) {
        if (AtFront)
            AddToFrontOfList(FPriorityList, viewer);
        else
            AddToList(FPriorityList, viewer);
    }
    // While customizing, a group stays a single viewer, so that it can be handled as one item.
    if (!FCustomizing && Item->ItemStyle().Contains(tbisEmbeddedGroup)) {
        TBarCustomItem* linked = LinkedItem(Item);
        for (int i = 0; i < linked->Count(); ++i)
            inserted += InsertViewer(Index + inserted, linked->GetItem(i), GroupLevel + 1, AddToPriority, AtFront);
    }
    return inserted;
}

void TBarView::InsertItemViewers(TBarCustomItem* Sender, int Index, TBarCustomItem* Item) {
    InvalidatePositions();
    const int count = ViewerCount();
    int level = 0, start = 0, limit = count;
    if (Sender != FCurParentItem) {
        // Relayed from an embedded group: find an occurrence of it that lacks the item.
        for (;;) {
            // The same group may appear more than once. Each call fills one occurrence, and the
            // check for the item makes a later call move on to the next.
            int g = start;
            while (g < count && !(FViewers[g]->Item() == Sender && Sender->ItemStyle().Contains(tbisEmbeddedGroup))) ++g;
            if (g >= count) return;
            level = FViewers[g]->GroupLevel() + 1;
            start = g + 1;
            // The group's contents end at the first viewer with a lower level. For levels 0, 1, 2,
            // 1, 0 with the group at index 0, start is 1 and limit is 4.
            limit = start;
            while (limit < count && FViewers[limit]->GroupLevel() >= level) ++limit;
            bool present = false;
            for (int i = start; i < limit; ++i)
                if (FViewers[i]->Item() == Item && FViewers[i]->GroupLevel() == level) present = true;
            if (!present) break;
        }
    }
    // A range reaching the end of the list would include the MDI buttons and the chevron; new
    // items must stay in front of them.
    if (limit == count) limit = std::max(0, limit - FInternalViewersAtEnd);
    TBarCustomItem* parent = Item->Parent();
    // Index counts items in the parent, not viewers, as nested and internal viewers shift the
    // positions. The place is therefore found by looking for the next sibling's viewer at the same
    // level; without one, the item goes to the end of the range.
    if (parent && Index + 1 < parent->Count()) {
        TBarCustomItem* next = parent->GetItem(Index + 1);
        while (start < limit && !(FViewers[start]->Item() == next && FViewers[start]->GroupLevel() == level)) ++start;
    } else
        start = limit;
    // Items still being loaded are added at the back of the priority list even when new viewers
    // are to get the highest priority.
    const bool atFront = !Item->ComponentState().Contains(rtl::csLoading) && FNewViewersGetHighestPriority;
    InsertViewer(start, Item, level, true, atFront);
}

// Removes each occurrence of the item. The index stays put after a deletion because the next
// viewer slides into the same slot.
void TBarView::RemoveItemViewers(TBarCustomItem* Item) {
    InvalidatePositions();
    int i = 0;
    while (i < ViewerCount()) {
        if (FViewers[i]->Item() != Item) {
            ++i;
            continue;
        }
        // Read before the viewer is freed. Deeper viewers right behind it are its contents and go
        // too: for levels 0, 1, 2, 1, 0, removing the first takes three more and stops at the
        // last.
        const int level = FViewers[i]->GroupLevel();
        FreeViewer(i);
        while (i < ViewerCount() && FViewers[i]->GroupLevel() > level) FreeViewer(i);
    }
}

void TBarView::ViewerDestroying(TBarItemViewer* Viewer) {
    // Goes through Select, which still calls the old viewer, so this must run before the viewer is
    // deleted.
    if (FSelected == Viewer) SetSelected(nullptr);
    if (FOpenViewer == Viewer) CloseChildPopups();
}

void TBarView::FreeViewer(int Index) {
    TBarItemViewer* viewer = FViewers[Index];
    ViewerDestroying(viewer);
    // A pointer left in the priority list would be used by later lookups after the delete.
    RemoveFromList(FPriorityList, viewer);
    FViewers.erase(FViewers.begin() + Index);
    delete viewer;
}

void TBarView::FreeViewers() {
    while (!FViewers.empty()) {
        TBarItemViewer* viewer = FViewers.back();
        // Cleared directly, without SelectionLeft or a focus event. RecreateAllViewers has already
        // deselected by then, and the destructor needs neither.
        if (FSelected == viewer) FSelected = nullptr;
        // Done while the viewer is still in the list, because CloseChildPopups looks it up there
        // before repainting it.
        if (FOpenViewer == viewer) CloseChildPopups();
        FViewers.pop_back();
        delete viewer;
    }
}

// Swaps in a fresh viewer of the class the item now asks for, at the same index, group level and
// priority rank. The viewers of a group's contents are left alone. The old viewer is deleted last
// because it supplies the item and level.
void TBarView::RecreateViewer(int Index) {
    TBarItemViewer* old = FViewers[Index];
    ViewerDestroying(old);
    TBarItemViewer* viewer = old->Item()->GetItemViewerClass(this).Create(this, old->Item(), old->GroupLevel());
    FViewers[Index] = viewer;
    if (FPriorityList) std::replace(FPriorityList->begin(), FPriorityList->end(), old, viewer);
    delete old;
}

void TBarView::ItemNotification(TBarCustomItem* Sender, bool Relayed, TBarItemChangedAction Action, int Index,
                                TBarCustomItem* Item) {
    switch (Action) {
    case tbicInserted:
        InsertItemViewers(Sender, Index, Item);
        break;
    case tbicDeleting:
        RemoveItemViewers(Item);
        break;
    case tbicSubitemsChanged:
        // A relayed change comes from an embedded group in this level, whose whole nested run may
        // differ, so everything is rebuilt. A switch of the parent item's own contents is handled
        // by ParentItemNotification.
        if (Relayed) RecreateAllViewers();
        break;
    case tbicSubitemsBeginUpdate:
        BeginUpdate();
        break;
    case tbicSubitemsEndUpdate:
        EndUpdate();
        break;
    case tbicInvalidate:
        for (TBarItemViewer* v : FViewers)
            if (v->Item() == Item) Invalidate(v);
        break;
    case tbicInvalidateAndResize:
        InvalidatePositions();
        break;
    // The loop can use plain indexes because RecreateViewer replaces in place and leaves the count
    // unchanged.
    case tbicRecreateItemViewers:
        InvalidatePositions();
        for (int i = 0; i < ViewerCount(); ++i)
            if (FViewers[i]->Item() == Item) RecreateViewer(i);
        break;
    case tbicNameChanged:
        // Leaves before the validation below, as a name has no effect on the layout.
        return;
    case tbicSubMenuImagesChanged:
        ImagesChanged();
        break;
    }
    TryValidatePositions();
}

void TBarView::ImagesChanged() {
    // Walks down through the open child popups as well, so that each of them is measured again
    // with the new images.
    for (TBarView* v = this; v; v = v->FOpenViewerView) {
        v->InvalidatePositions();
        v->TryValidatePositions();
    }
}

// ---- layout state ----

void TBarView::BeginUpdate() { ++FUpdating; }

void TBarView::EndUpdate() {
    // Updates nest; the outermost end does the layout that was held back meanwhile.
    if (--FUpdating == 0) TryValidatePositions();
}

void TBarView::InvalidatePositions() {
    // A stale layout has already invalidated the whole window, so repeated calls cost nothing.
    if (!FValidated) return;
    FValidated = false;
    if (FWindow && FWindow->HandleAllocated()) InvalidateRect(FWindow->Handle(), nullptr, TRUE);
}

void TBarView::ValidatePositions() {
    // Unlike TryValidatePositions, this lays out even inside an update, because its callers are
    // about to read viewer bounds.
    if (!FValidated) UpdatePositions();
}

void TBarView::TryValidatePositions() {
    if (FUpdating > 0 || ParentItemLoading()) return;
    ValidatePositions();
}

bool TBarView::ParentItemLoading() const {
    if (!FParentItem) return false;
    if (FParentItem->ComponentState().Contains(rtl::csLoading)) return true;
    // The item's owner is checked as well, so nothing is laid out while the owner is still being
    // loaded.
    return FParentItem->Owner() && FParentItem->Owner()->ComponentState().Contains(rtl::csLoading);
}

// Lays out whether or not the positions are marked valid. Scrolling relies on this, since it
// changes only the offset and not the flag.
TPoint TBarView::UpdatePositions() {
    TPoint size;
    LayoutAndResize(size);
    return size;
}

void TBarView::LayoutAndResize(TPoint& NewSize) {
    int lines = 0;
    LayoutViewers(true, FOrientation, FWrapOffset, FChevronOffset, FChevronSize, FBaseSize, NewSize, lines);
    // Set before the window is resized, so that a paint or size message arriving meanwhile finds
    // valid positions and does not start another layout.
    FValidated = true;
    // Drops the pending paint, since the window is painted or invalidated again below.
    if (FWindow && FWindow->HandleAllocated()) ValidateRect(FWindow->Handle(), nullptr);
    FitWindowToContent(NewSize.X, NewSize.Y);
    if (FWindow && FWindow->HandleAllocated()) {
        // Inside an update more layouts follow: the window is painted once, after them.
        if (FUpdating > 0)
            InvalidateRect(FWindow->Handle(), nullptr, TRUE);
        else
            PaintWindowBuffered(FWindow->Handle());
    }
}

void TBarView::ContentMargins(TBarViewOrientation AOrientation, int& Left, int& Top, int& Right, int& Bottom) {
    if (AOrientation == tbvoFloating) {
        Left = ScaleForDPI(4);
        Top = ScaleForDPI(2);
        Right = ScaleForDPI(4);
        Bottom = ScaleForDPI(1);
    } else
        Left = Top = Right = Bottom = 0;
}

// ---- lookups ----

TBarItemViewer* TBarView::GetViewer(int Index) const {
    if (Index < 0 || Index >= ViewerCount()) throw EBarItemError(String::fromUtf16(STBarItemIndexOutOfRange));
    return FViewers[Index];
}

int TBarView::IndexOf(TBarItemViewer* AViewer) const {
    // Returns -1 for null or an unknown viewer. Pointers are only compared, so the argument may be
    // a viewer that no longer exists, as in CloseChildPopups.
    if (!AViewer) return -1;
    auto it = std::find(FViewers.begin(), FViewers.end(), AViewer);
    return it == FViewers.end() ? -1 : static_cast<int>(it - FViewers.begin());
}

// Returns the first viewer when the item appears several times, and throws rather than returning
// null when it has none.
TBarItemViewer* TBarView::Find(TBarCustomItem* Item) const {
    for (TBarItemViewer* v : FViewers)
        if (v->Item() == Item) return v;
    throw EBarItemError(String::fromUtf16(STBarViewerNotFound));
}

TBarItemViewer* TBarView::ViewerFromPoint(const TPoint& P) {
    ValidatePositions();
    for (TBarItemViewer* v : FViewers)
        if (v->Show() && v->BoundsRect().Contains(P)) return v;
    return nullptr;
}

bool TBarView::ContainsView(TBarView* AView) const {
    // A view counts as containing itself.
    for (TBarView* v = AView; v; v = v->FParentView)
        if (v == this) return true;
    return false;
}

TBarView* TBarView::RootView() {
    TBarView* v = this;
    while (v->FParentView) v = v->FParentView;
    return v;
}

TBarView* TBarView::ToolbarViewOf() {
    // The nearest bar upwards, counting this view; null for a popup chain that was not opened from
    // a bar, a case KeyDown has to handle.
    for (TBarView* v = this; v; v = v->FParentView)
        if (v->FIsToolbar) return v;
    return nullptr;
}

vcl::TFont* TBarView::GetFont() { return SharedMenuFont(); }

TBarBaseAccObject* TBarView::GetAccObject() {
    // Created on first request, and null when accessibility support cannot be initialised. The
    // AddRef is the view's own reference, given back in the destructor.
    if (!FAccObjectInstance && InitOleAcc()) {
        FAccObjectInstance = new TBarViewAccObject(this);
        FAccObjectInstance->AddRef();
    }
    return FAccObjectInstance;
}

bool TBarView::HandleWMGetObject(vcl::TMessage& Message) {
    // The object id is a negative 32-bit value, so LParam is cut to LONG to compare correctly in a
    // 64-bit process too.
    if (LONG(Message.LParam) != OBJID_CLIENT || !InitOleAcc()) return false;
    TBarBaseAccObject* object = GetAccObject();
    if (!object) return false;
    Message.Result = LresultFromObject(IID_IAccessible, Message.WParam, object);
    return true;
}

void TBarView::GetOffEdgeControlList(std::vector<vcl::TControl*>& List) {
    // Appends only windowed controls whose viewer does not fit on the bar; the list is not emptied
    // first.
    for (TBarItemViewer* v : FViewers)
        if (auto* item = dynamic_cast<TBarControlItem*>(v->Item()))
            if (v->OffEdge() && item->Control() && dynamic_cast<vcl::TWinControl*>(item->Control()))
                List.push_back(item->Control());
}

void TBarView::HandleHintShowMessage(vcl::TCMHintShow& Message) {
    vcl::THintInfo* info = Message.HintInfo();
    info->HintStr.clear();
    // A hint due while a list of this bar is open would be drawn over that list.
    if (FOpenViewerWindow) return;
    if (TBarItemViewer* v = ViewerFromPoint(info->CursorPos)) {
        // The hint belongs to this rectangle; moving out of it asks for a new one.
        info->CursorRect = v->BoundsRect();
        info->HintStr = v->GetHintText();
        info->HintData = v;
    }
}

// ---- painting ----

void TBarView::Invalidate(TBarItemViewer* AViewer) {
    // With stale positions the whole window is already due for painting, and hosted controls paint
    // themselves.
    if (!FValidated || !FWindow || !FWindow->HandleAllocated() || !AViewer->Show() || AViewer->BoundsRect().IsEmpty() ||
        dynamic_cast<TBarControlItem*>(AViewer->Item()))
        return;
    // The flag sends the next PaintViewer through the bitmap. That path draws the background too,
    // which is why the rectangle is invalidated without erasing.
    AViewer->State.Include(tbvsInvalidated);
    const TRect& b = AViewer->BoundsRect();
    RECT r{b.Left, b.Top, b.Right, b.Bottom};
    InvalidateRect(FWindow->Handle(), &r, FALSE);
}

void TBarView::DrawSubitems(vcl::TCanvas* ACanvas) {
    ValidatePositions();
    const TRect clip = ACanvas->ClipRect();
    auto paint = [&](TBarItemViewer* v) {
        RECT meet, a = v->BoundsRect(), b = clip;
        if (!v->Show() || !IntersectRect(&meet, &a, &b)) {
            v->State.Exclude(tbvsInvalidated);
            return;
        }
        PaintViewer(v, ACanvas, false);
    };
    // Normally the selected viewer is painted last, so that its neighbours cannot draw over it.
    // vsDrawInOrder switches this off for a single pass and is cleared at the end.
    const bool inOrder = State.Contains(vsDrawInOrder);
    for (TBarItemViewer* v : std::vector<TBarItemViewer*>(FViewers))
        if (inOrder || v != FSelected) paint(v);
    if (!inOrder && FSelected && IndexOf(FSelected) >= 0) paint(FSelected);
    State.Exclude(vsDrawInOrder);
}

void TBarView::PaintViewer(TBarItemViewer* Viewer, vcl::TCanvas* Canvas, bool Offscreen) {
    ValidatePositions();
    // Invalidate asked for no erase, so the old pixels are still on screen and must be replaced in
    // one copy.
    if (Viewer->State.Contains(tbvsInvalidated)) {
        Offscreen = true;
        Viewer->State.Exclude(tbvsInvalidated);
    }
    const TRect bounds = Viewer->BoundsRect();
    if (!Viewer->Show() || bounds.IsEmpty() || dynamic_cast<TBarControlItem*>(Viewer->Item())) return;
    const bool isOpen = Viewer == FOpenViewer;
    const bool isSelected = Viewer == FSelected;
    // A selected viewer looks pushed while its popup is open, or while the mouse is captured and
    // over it.
    const bool isPushed = isSelected && (isOpen || (FMouseOverSelected && FCapture));
    const bool toolbar = Viewer->IsToolbarStyle();

    const HDC dc = Canvas->Handle();
    // Each way out below has to restore this state, or the clip and the shifted origin would
    // affect the next viewer.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
    RECT box{};
    if (GetClipBox(dc, &box) == NULLREGION || IsRectEmpty(&box)) {
        RestoreDC(dc, saved);
        return;
    }
    vcl::TCanvas offscreen;
    HBITMAP bitmap = nullptr;
    HDC memDC = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    vcl::TCanvas* target = Canvas;
    if (Offscreen) {
        bitmap = CreateCompatibleBitmap(dc, bounds.Width(), bounds.Height());
        memDC = CreateCompatibleDC(dc);
        oldBitmap = SelectObject(memDC, bitmap);
        // The window erases in its own coordinates. With this origin, the point at the viewer's
        // top left corner lands on bitmap pixel 0,0, so the background matches; it is set back
        // because the viewer paints from 0,0.
        SetWindowOrgEx(memDC, bounds.Left, bounds.Top, nullptr);
        if (FWindow && FWindow->HandleAllocated())
            SendMessageW(FWindow->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(memDC), 0);
        SetWindowOrgEx(memDC, 0, 0, nullptr);
        offscreen.SetHandle(memDC);
        target = &offscreen;
    } else {
        POINT org;
        GetWindowOrgEx(dc, &org);
        // Makes 0,0 mean the viewer's corner: with an origin of 0 and Left at 50, the origin
        // becomes -50 and x 0 is drawn at 50. Both paths can then pass Paint the same rectangle.
        SetWindowOrgEx(dc, org.x - bounds.Left, org.y - bounds.Top, nullptr);
        SetBrushOrgEx(dc, bounds.Left, bounds.Top, nullptr);
    }

    if (toolbar || !isSelected)
        target->Brush()->SetStyle(vcl::bsClear);
    else
        target->Brush()->SetColor(IsFlatMenuStyleOn() ? vcl::clMenuHighlight : vcl::clHighlight);
    if (vcl::TFont* font = GetFont()) target->SetFont(font);
    bool useDisabledShadow = false;
    vcl::TColor textColor;
    if (Viewer->Item()->Enabled()) {
        textColor = (isSelected && !toolbar) ? vcl::clHighlightText : toolbar ? vcl::clBtnText : vcl::clMenuText;
    } else {
        textColor = vcl::clGrayText;
        if (toolbar)
            useDisabledShadow = true;
        else if (FWindow) {
            const COLORREF windowColor = COLORREF(vcl::ColorToRGB(FWindow->Color()));
            // Grey text would vanish on a window of the same grey, so the shadow is used there,
            // and also on a button-coloured menu unless the item is selected.
            useDisabledShadow = windowColor == GetSysColor(COLOR_GRAYTEXT) ||
                                (!isSelected && windowColor == GetSysColor(COLOR_BTNFACE));
        }
    }
    target->Font()->SetColor(textColor);
    Viewer->Paint(target, TRect(0, 0, bounds.Width(), bounds.Height()), isSelected, isPushed, useDisabledShadow);

    if (Offscreen) {
        // The canvas lets go of the DC before it is deleted.
        offscreen.SetHandle(nullptr);
        SetWindowOrgEx(memDC, 0, 0, nullptr);
        BitBlt(dc, bounds.Left, bounds.Top, bounds.Width(), bounds.Height(), memDC, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while selected into a DC, so the old one goes back in first.
        SelectObject(memDC, oldBitmap);
        DeleteDC(memDC);
        DeleteObject(bitmap);
    }
    RestoreDC(dc, saved);
    // The restored DC has lost the brush, font and background mode the canvas set while the viewer
    // painted; the canvas must select them again, or the next caption is drawn on an opaque background.
    Canvas->Refresh();
}

} // namespace bars
