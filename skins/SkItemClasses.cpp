// skins/SkItemClasses.cpp: the skinned items, their action link, the item cache, filling items from a
// system menu, and the customizing drag objects.
#include "skins/SkItem.h"
#include "skins/SkPopup.h"

#include "vcl/ActnList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include "win/windows.h"

#include <algorithm>

namespace skins {

using namespace vcl;
using bars::TBarCustomItem;
using bars::TBarItemViewerClass;

namespace {

// A tool-box popup shows its items in toolbar style.
void SetToolbarStyleOption(TBarCustomItem* Item, bool Value) {
    // Works on a local copy of the option set, so the change takes effect only through SetOptions
    // at the end; the other options are kept.
    auto options = Item->Options();
    if (Value)
        options.Include(bars::tboToolbarStyle);
    else
        options.Exclude(bars::tboToolbarStyle);
    Item->SetOptions(options);
}

// Shared by TSkCustomItem and TSkRootItem, which each declare their own pair of popup events.
// Showing passes the window's view to the handler, hiding passes only the sender, and a null
// window raises neither event.
void PopupShowingChanged(rtl::TObject* Sender, const TSkPopupEvent& OnInitPopup, const rtl::TNotifyEvent& OnClosePopup,
                         bars::TBarPopupWindow* APopupWindow, bool IsVisible) {
    if (!APopupWindow) return;
    if (IsVisible)
        OnInitPopup(Sender, APopupWindow->View());
    else
        OnClosePopup(Sender);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TSkCustomItem

TSkCustomItem::TSkCustomItem(rtl::TComponent* AOwner)
    : TBarCustomItem(AOwner), FFontSettings(std::make_unique<TSkFontSettings>()) {
    // Edits made directly on the settings object come back to the item through this event, since
    // they bypass the item's setters.
    FFontSettings->OnChange = rtl::TNotifyEvent(this, &TSkCustomItem::FontSettingsChanged);
}

TSkCustomItem::~TSkCustomItem() {
    // Withdraws the request made in SetControl, so that the control does not keep a reference to a
    // destroyed item.
    if (FControl) FControl->RemoveFreeNotification(this);
    FControl = nullptr;
    FFontSettings->OnChange = nullptr;
}

// Passes true, as the size setters do, while glow, alignment and wrapping pass false.
void TSkCustomItem::FontSettingsChanged(rtl::TObject*) { Change(true); }

TBarItemViewerClass TSkCustomItem::GetItemViewerClass(bars::TBarView*) {
    return TBarItemViewerClass::Of<TSkItemViewer>();
}

std::unique_ptr<bars::TBarCustomItemActionLink> TSkCustomItem::CreateActionLink() {
    return std::make_unique<TSkCustomItemActionLink>(this);
}

void TSkCustomItem::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
    TBarCustomItem::Notification(AComponent, Operation);
    // The linked control is not owned. SetControl asks for this notification, and clearing the
    // pointer here keeps Click and UpdateCheckedFromControl from using a destroyed control.
    if (Operation == rtl::opRemove && AComponent == FControl) FControl = nullptr;
}

void TSkCustomItem::ApplyActionProperties(TBasicAction* Sender, bool CheckDefaults) {
    if (auto* action = dynamic_cast<TCustomAction*>(Sender)) {
        // With CheckDefaults set, only empty texts are filled: an item captioned "Open" keeps that
        // caption when its action says "Open file". Without it the action's caption and hint
        // replace the item's own.
        if (!CheckDefaults || Caption().isEmpty()) SetCaption(action->Caption());
        if (!CheckDefaults || Hint().isEmpty()) SetHint(action->Hint());
    }
    TBarCustomItem::ApplyActionProperties(Sender, CheckDefaults);
}

void TSkCustomItem::Click() {
    // The control is toggled before the inherited click runs, so code called from there already
    // sees the new visibility. The call is virtual, and labels override it to do nothing.
    if (FControl) ToggleControl();
    TBarCustomItem::Click();
}

void TSkCustomItem::InitiateAction() {
    TBarCustomItem::InitiateAction();
    // Runs after the inherited update, so for an item with a linked control the control's
    // visibility decides the final check mark.
    UpdateCheckedFromControl();
}

String TSkCustomItem::GetShortCutText() const {
    const String& caption = Caption();
    const qsizetype tab = caption.indexOf(u'\t');
    // For "Open\tCtrl+O" the tab is at 4 and the size is 11, so the result is "Ctrl+O". For
    // "Open\t" the tab is the last character (4 < 4 fails) and the ShortCut is used instead.
    if (tab >= 0 && tab < caption.size() - 1) return caption.mid(tab + 1);
    return ShortCut() != 0 ? ShortCutToText(ShortCut()) : String();
}

bool TSkCustomItem::DialogChar(WORD) { return false; }

void TSkCustomItem::DoAdjustFont(TFont*, TSkSkinStatesType) {}

// The hint text and PaintDefault are references, so a handler can rewrite the text or turn off the
// default drawing; with no handler both come back unchanged. The three draw methods below follow
// the same pattern.
void TSkCustomItem::DoDrawHint(TBitmap* AHintBitmap, String& AHint, bool& PaintDefault) {
    if (OnDrawHint) OnDrawHint(this, AHintBitmap, AHint, PaintDefault);
}

void TSkCustomItem::DoDrawItem(TCanvas* ACanvas, const TRect& ARect, const TSkMenuItemInfo& ItemInfo,
                               TSkPaintStage PaintStage, bool& PaintDefault) {
    if (OnDrawItem) OnDrawItem(this, ACanvas, ARect, ItemInfo, PaintStage, PaintDefault);
}

void TSkCustomItem::DoDrawCaption(TCanvas* ACanvas, const TRect& ClientAreaRect, TSkSkinStatesType State,
                                  String& ACaption, TRect& CaptionRect, uint32_t& CaptionFormat, bool IsTextRotated,
                                  TSkPaintStage PaintStage, bool& PaintDefault) {
    if (OnDrawCaption)
        OnDrawCaption(this, ACanvas, ClientAreaRect, State, ACaption, CaptionRect, CaptionFormat, IsTextRotated,
                      PaintStage, PaintDefault);
}

void TSkCustomItem::DoDrawImage(TCanvas* ACanvas, TSkSkinStatesType State, TSkPaintStage PaintStage,
                                TCustomImageList*& AImageList, int& AImageIndex, TRect& ARect, bool& PaintDefault) {
    if (OnDrawImage) OnDrawImage(this, ACanvas, State, PaintStage, AImageList, AImageIndex, ARect, PaintDefault);
}

void TSkCustomItem::DoPopupShowingChanged(bars::TBarPopupWindow* APopupWindow, bool IsVisible) {
    PopupShowingChanged(this, OnInitPopup, OnClosePopup, APopupWindow, IsVisible);
}

void TSkCustomItem::ToggleControl() {
    // Only the visibility changes here; the check mark follows when UpdateCheckedFromControl next
    // runs.
    if (FControl) FControl->SetVisible(!FControl->Visible());
}

void TSkCustomItem::UpdateCheckedFromControl() {
    // Skipped while loading, destroying or designing, so that the control's momentary visibility
    // does not overwrite the item's own Checked value in those states.
    const auto state = ComponentState();
    if (FControl && !state.Contains(rtl::csLoading) && !state.Contains(rtl::csDestroying) &&
        !state.Contains(rtl::csDesigning))
        SetChecked(FControl->Visible());
}

void TSkCustomItem::SetCaptionGlow(TSkGlowDirection Value) {
    if (FCaptionGlow == Value) return;
    FCaptionGlow = Value;
    Change(false);
}

void TSkCustomItem::SetCaptionGlowColor(TColor Value) {
    if (FCaptionGlowColor == Value) return;
    FCaptionGlowColor = Value;
    Change(false);
}

void TSkCustomItem::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Change(false);
}

// Stored without a call to Change, unlike the setters around it, so a new value by itself
// announces nothing.
void TSkCustomItem::SetAnchored(bool Value) { FAnchored = Value; }

void TSkCustomItem::SetControl(TControl* Value) {
    if (FControl == Value) return;
    // The old control's notification is withdrawn before the pointer moves on, and the new one is
    // requested after, so that at most one control is being watched for this item.
    if (FControl) FControl->RemoveFreeNotification(this);
    FControl = Value;
    if (FControl) FControl->FreeNotification(this);
    // Takes over the new control's visibility as the check mark at once; when Value is null the
    // mark stays as it was.
    UpdateCheckedFromControl();
}

void TSkCustomItem::SetCustomWidth(int Value) {
    // Clamped before the comparison, so setting -5 on an item that already holds -1 counts as no
    // change.
    Value = std::max(Value, -1);
    if (FCustomWidth == Value) return;
    FCustomWidth = Value;
    Change(true);
}

void TSkCustomItem::SetCustomHeight(int Value) {
    Value = std::max(Value, -1);
    if (FCustomHeight == Value) return;
    FCustomHeight = Value;
    Change(true);
}

// Copies into the existing object instead of replacing it, so pointers obtained from
// FontSettings() remain valid.
void TSkCustomItem::SetFontSettings(TSkFontSettings* Value) { FFontSettings->Assign(Value); }

void TSkCustomItem::SetMargins(int Value) {
    if (FMargins == Value) return;
    FMargins = Value;
    Change(true);
}

void TSkCustomItem::SetMinHeight(int Value) {
    if (FMinHeight == Value) return;
    FMinHeight = Value;
    Change(true);
}

void TSkCustomItem::SetMinWidth(int Value) {
    if (FMinWidth == Value) return;
    FMinWidth = Value;
    Change(true);
}

void TSkCustomItem::SetStretch(bool Value) {
    if (FStretch == Value) return;
    FStretch = Value;
    Change(true);
}

void TSkCustomItem::SetToolBoxPopup(bool Value) {
    // The flag and the tboToolbarStyle option are set together: turning the flag off also removes
    // the option, even if it had been set separately.
    FToolBoxPopup = Value;
    SetToolbarStyleOption(this, Value);
}

void TSkCustomItem::SetWrapping(TTextWrapping Value) {
    if (FWrapping == Value) return;
    FWrapping = Value;
    Change(false);
}

// ---------------------------------------------------------------------------------------------------
// TSkSubmenuItem, labels, separators, root

TSkSubmenuItem::TSkSubmenuItem(rtl::TComponent* AOwner) : TSkItem(AOwner) {
    // The style flags are added to those the base constructor set, not put in their place.
    FItemStyle.Include(bars::tbisSubmenu);
    FItemStyle.Include(bars::tbisSubitemsEditable);
}

void TSkSubmenuItem::SetDropdownCombo(bool Value) {
    // The style flag is itself the stored value; there is no separate field that could disagree
    // with it.
    if (DropdownCombo() == Value) return;
    if (Value)
        FItemStyle.Include(bars::tbisCombo);
    else
        FItemStyle.Exclude(bars::tbisCombo);
    Change(true);
}

TSkCustomLabelItem::TSkCustomLabelItem(rtl::TComponent* AOwner) : TSkCustomItem(AOwner) {
    // Runs after the base constructor and removes or adds single flags, so the rest of the
    // inherited style stays in force.
    FItemStyle.Exclude(bars::tbisSelectable);
    FItemStyle.Exclude(bars::tbisRedrawOnSelChange);
    FItemStyle.Exclude(bars::tbisRedrawOnMouseOverChange);
    FItemStyle.Include(bars::tbisClicksTransparent);
    SetAlignment(taLeftJustify);
    SetStretch(false);
    SetDisplayMode(bars::nbdmImageAndText);
}

TBarItemViewerClass TSkCustomLabelItem::GetItemViewerClass(bars::TBarView*) {
    return TBarItemViewerClass::Of<TSkLabelItemViewer>();
}

bool TSkCustomLabelItem::DialogChar(WORD CharCode) {
    const bool result = TSkCustomItem::DialogChar(CharCode);
    // A true result from the inherited method means the key is already handled; a disabled or
    // hidden label never takes the key.
    if (result || !Enabled() || !Visible()) return result;
    // For a label the linked control is the one its accelerator focuses: with the caption "&Name",
    // the N key moves the focus there. A linked control that is not a TWinControl cannot take the
    // focus, so the key stays unhandled.
    auto* control = dynamic_cast<TWinControl*>(Control());
    if (!control || !IsAccel(CharCode, Caption()) || !CanFocusControl(control)) return result;
    control->SetFocus();
    return true;
}

void TSkCustomLabelItem::DoDrawItem(TCanvas* ACanvas, const TRect& ARect, const TSkMenuItemInfo& ItemInfo,
                                    TSkPaintStage PaintStage, bool& PaintDefault) {
    // The handler sees true as at any other item, but its answer is dropped: the value is forced
    // to false afterwards, and the caller skips the default background.
    PaintDefault = true;
    TSkCustomItem::DoDrawItem(ACanvas, ARect, ItemInfo, PaintStage, PaintDefault);
    PaintDefault = false;
}

TBarItemViewerClass TSkSeparatorItem::GetItemViewerClass(bars::TBarView*) {
    return TBarItemViewerClass::Of<TSkSeparatorItemViewer>();
}

void TSkRootItem::SetToolBoxPopup(bool Value) {
    FToolBoxPopup = Value;
    SetToolbarStyleOption(this, Value);
}

bars::TBarPopupWindowClass TSkCustomItem::GetPopupWindowClass() { return TSkPopupWindow::ClassOf(); }
bars::TBarPopupWindowClass TSkRootItem::GetPopupWindowClass() { return TSkPopupWindow::ClassOf(); }

void TSkRootItem::DoPopupShowingChanged(bars::TBarPopupWindow* APopupWindow, bool IsVisible) {
    PopupShowingChanged(this, OnInitPopup, OnClosePopup, APopupWindow, IsVisible);
}

// ---------------------------------------------------------------------------------------------------
// TSkSystemMenuItem

TSkSystemMenuItem::TSkSystemMenuItem(rtl::TComponent* AOwner) : TSkCustomItem(AOwner) {
    FItemStyle.Exclude(bars::tbisRedrawOnSelChange);
    FItemStyle.Exclude(bars::tbisRedrawOnMouseOverChange);
    FItemStyle.Include(bars::tbisSubmenu);
    FItemStyle.Include(bars::tbisDontSelectFirst);
    // The ampersand makes the minus sign the accelerator of this item.
    SetCaption(QStringLiteral("&-"));
}

TBarItemViewerClass TSkSystemMenuItem::GetItemViewerClass(bars::TBarView*) {
    return TBarItemViewerClass::Of<TSkSystemMenuItemViewer>();
}

TCustomForm* TSkSystemMenuItem::TargetForm() const {
    // The climb to the top parent needs a non-const pointer, hence the cast; nothing is modified
    // through it.
    TBarCustomItem* root = const_cast<TSkSystemMenuItem*>(this);
    while (root->Parent()) root = root->Parent();
    // Once the root belongs to a control, that control's form is the answer; the main form is used
    // only when there is no such control.
    if (auto* control = dynamic_cast<TControl*>(root->ParentComponentOfRoot())) return GetParentForm(control);
    // No MDI children here: the main form is the target with MDISystemMenu too.
    return Application ? Application->MainForm() : nullptr;
}

void TSkSystemMenuItem::Click() {
    TSkCustomItem::Click();
    // Clearing comes after the inherited click and before the refill, so entries from the last
    // opening do not pile up, and subitems added by a click handler are removed as well.
    Clear();
    if (TCustomForm* form = TargetForm())
        FillSystemMenuPopup(form, this, true, true, true, true,
                            rtl::TNotifyEvent(this, &TSkSystemMenuItem::CommandClick));
}

void TSkSystemMenuItem::CommandClick(rtl::TObject* Sender) {
    auto* item = dynamic_cast<TBarCustomItem*>(Sender);
    // Looked up again at the time of the command, not remembered from when the menu was filled.
    TCustomForm* form = TargetForm();
    if (!item || !form) return;
    // Maximizing goes through the form's own WindowState; the other commands are sent to the
    // window as system commands.
    if (item->Tag() == SC_MAXIMIZE) {
        form->SetWindowState(wsMaximized);
        return;
    }
    // The tag holds the command id copied from the menu, and GetMessagePos supplies the packed
    // screen position of the cursor that WM_SYSCOMMAND carries in its LPARAM.
    form->Perform(WM_SYSCOMMAND, WPARAM(item->Tag()), LPARAM(GetMessagePos()));
}

// ---------------------------------------------------------------------------------------------------
// The item cache

void TSkItemCache::Assign(rtl::TPersistent* Source) {
    auto* source = dynamic_cast<TSkItemCache*>(Source);
    if (!source) {
        // A source of another type is left to the base class to handle or refuse.
        rtl::TCollectionItem::Assign(Source);
        return;
    }
    // The pointers are copied as they are, so both entries refer to the same dock and item.
    FDock = source->FDock;
    FItem = source->FItem;
    FWidth = source->FWidth;
    FHeight = source->FHeight;
    FParentWidth = source->FParentWidth;
    FParentHeight = source->FParentHeight;
}

String TSkItemCache::Name() const { return FItem ? FItem->Name() : FName; }

int TSkItemCacheCollection::Add(TBarCustomItem* AItem) {
    // The cast relies on the collection having been constructed with TSkItemCache as its item
    // class. An item added twice gets two entries.
    auto* entry = static_cast<TSkItemCache*>(rtl::TCollection::Add());
    entry->SetItem(AItem);
    return entry->Index();
}

int TSkItemCacheCollection::IndexOf(TBarCustomItem* AItem) const {
    if (!AItem) return -1;
    // A linear search that returns the first match, so with duplicate entries the lowest index
    // wins.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Item() == AItem) return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------------
// System menus

String GetMenuItemText(HMENU Menu, int Position) {
    // One more than the 260 characters allowed, for the terminating null that GetMenuStringW
    // counts in its limit.
    char16_t buffer[261] = {};
    const int n = GetMenuStringW(Menu, UINT(Position), buffer, 261, MF_BYPOSITION);
    return n > 0 ? String::fromUtf16(buffer, std::min(n, 260)) : String();
}

bool FillItemsFromMenu(HMENU Menu, TBarCustomItem* ParentItem) {
    // A missing parent or an invalid menu handle gives false; a valid menu without entries adds
    // nothing and still gives true.
    if (!ParentItem || !IsMenu(Menu)) return false;
    // New items get the same owner as the parent item, not the parent item itself.
    rtl::TComponent* owner = ParentItem->Owner();
    const int count = GetMenuItemCount(Menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
        // Without a buffer the type query gives no text; the text comes from GetMenuItemText.
        if (!GetMenuItemInfoW(Menu, UINT(i), TRUE, &info)) continue;
        // Separators are finished here: they get no caption, tag or state.
        if (info.fType & MFT_SEPARATOR) {
            ParentItem->Add(new TSkSeparatorItem(owner));
            continue;
        }
        TSkCustomItem* item = info.hSubMenu ? static_cast<TSkCustomItem*>(new TSkSubmenuItem(owner))
                                            : static_cast<TSkCustomItem*>(new TSkItem(owner));
        item->SetCaption(GetMenuItemText(Menu, i));
        // The command id travels in the tag; FillSystemMenuPopup and CommandClick recognize
        // entries by it.
        item->SetTag(intptr_t(info.wID));
        // MFS_GRAYED covers both the grayed and the disabled bit, so either one disables the item.
        item->SetEnabled((info.fState & MFS_GRAYED) == 0);
        item->SetChecked((info.fState & MFS_CHECKED) != 0);
        if (info.fState & MFS_DEFAULT) {
            auto options = item->Options();
            options.Include(bars::tboDefault);
            item->SetOptions(options);
        }
        ParentItem->Add(item);
    }
    return true;
}

bool FillSystemMenuPopup(TCustomForm* Form, TBarCustomItem* ParentItem, bool ShowSize, bool ShowMinimize,
                         bool ShowMaximize, bool ShowClose, const rtl::TNotifyEvent& OnClick) {
    if (!Form || !ParentItem) return false;
    // Remembers where the new entries begin: with two items already present the loop starts at
    // index 2, and those two keep their handlers and settings.
    const int first = ParentItem->Count();
    // FALSE asks for the window's current system menu; TRUE would reset it to the default one.
    if (!FillItemsFromMenu(GetSystemMenu(Form->Handle(), FALSE), ParentItem)) return false;
    const TWindowState state = Form->WindowState();
    // The states copied from the menu are overridden here from the form's WindowState. For a
    // maximized form Size, Move and Maximize are disabled, while Minimize and Restore are enabled.
    for (int i = first; i < ParentItem->Count(); ++i) {
        TBarCustomItem* item = ParentItem->GetItem(i);
        item->OnClick = OnClick;
        auto glyph = [&](int Index) {
            // The index has a meaning only together with this list, so both are always set as a
            // pair.
            item->SetImages(TitleButtonImages());
            item->SetImageIndex(Index);
        };
        switch (item->Tag()) {
        case SC_SIZE:
            item->SetVisible(ShowSize);
            item->SetEnabled(state != wsMaximized);
            break;
        case SC_MOVE: item->SetEnabled(state != wsMaximized); break;
        case SC_MINIMIZE:
            item->SetVisible(ShowMinimize);
            item->SetEnabled(state != wsMinimized);
            glyph(2);
            break;
        case SC_MAXIMIZE:
            item->SetVisible(ShowMaximize);
            item->SetEnabled(state != wsMaximized);
            glyph(1);
            break;
        case SC_CLOSE: {
            item->SetVisible(ShowClose);
            // Close is marked as the default entry whatever the menu's own state said; the other
            // options are kept.
            auto options = item->Options();
            options.Include(bars::tboDefault);
            item->SetOptions(options);
            glyph(0);
            break;
        }
        case SC_RESTORE:
            // Restore shares the ShowMaximize switch, so the two entries appear or disappear
            // together.
            item->SetVisible(ShowMaximize);
            item->SetEnabled(state != wsNormal);
            glyph(3);
            break;
        // Other entries keep the caption and state read from the menu and gain only the click
        // handler.
        default: break;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Drag objects

TSkCustomDragObject::TSkCustomDragObject(TControl* ASourceControl, TBarCustomItem* AItem)
    : FDragCursorAccept(crCustomizeMove), FDragCursorCancel(crNo), FSourceControl(ASourceControl),
      FSourceItem(AItem) {}

// Only acceptance decides the cursor; the position is ignored.
TCursor TSkCustomDragObject::GetDragCursor(bool Accepted, int, int) {
    return Accepted ? FDragCursorAccept : FDragCursorCancel;
}

} // namespace skins
