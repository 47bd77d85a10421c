// vcl/Menus.cpp: menu items and menus over the platform's menu handles, pop-up menus, the pop-up
// list's window, and shortcut texts.
#include "vcl/Menus.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

#include <algorithm>

namespace vcl {

using rtl::String;
using rtl::TComponent;
using rtl::TObject;

namespace {

// Commands are unique in the process, so one window can tell every pop-up menu's items apart.
UINT NextCommand() {
    // The ids run from 1 to 0xFFFF, because WM_COMMAND carries them in 16 bits, and 0 is never
    // handed out.
    static UINT next = 0;
    next = next >= 0xFFFF ? 1 : next + 1;
    return next;
}

// Searches depth first, the item itself before its sub-items, so of several matches the first in
// menu order wins.
TMenuItem* FindIn(TMenuItem* Item, UINT_PTR Value, TFindItemKind Kind) {
    if (!Item) return nullptr;
    switch (Kind) {
    case fkCommand:
        if (Item->Command() == Value) return Item;
        break;
    case fkHandle:
        // Handle() would create a menu for an item that has none, so HandleAllocated is asked
        // first.
        if (Item->HandleAllocated() && reinterpret_cast<UINT_PTR>(Item->Handle()) == Value) return Item;
        break;
    case fkShortCut:
        // The second test keeps a search for scNone from stopping at the first item without a
        // shortcut.
        if (Item->ShortCut() == Value && Item->ShortCut() != scNone) return Item;
        break;
    }
    for (int i = 0; i < Item->Count(); ++i)
        if (TMenuItem* hit = FindIn(Item->Items(i), Value, Kind)) return hit;
    return nullptr;
}

// A canvas over a DC for the length of one owner-draw call.
struct DCCanvas {
    TCanvas canvas;
    // The DC belongs to the caller, so the destructor takes it away from the canvas again.
    explicit DCCanvas(HDC dc) { canvas.SetHandle(dc); }
    ~DCCanvas() { canvas.SetHandle(nullptr); }
};

} // namespace

// ---- shortcut texts ----

namespace {

// Used in both directions: ShortCutToText prints the name, and TextToShortCut tries the key codes
// until a name fits. Names must therefore differ from each other; an empty result means that the
// key cannot be written as a shortcut.
String KeyName(WORD key) {
    switch (key) {
    case VK_BACK: return QStringLiteral("BkSp");
    case VK_TAB: return QStringLiteral("Tab");
    case VK_ESCAPE: return QStringLiteral("Esc");
    case VK_RETURN: return QStringLiteral("Enter");
    case VK_SPACE: return QStringLiteral("Space");
    case VK_PRIOR: return QStringLiteral("PgUp");
    case VK_NEXT: return QStringLiteral("PgDn");
    case VK_END: return QStringLiteral("End");
    case VK_HOME: return QStringLiteral("Home");
    case VK_LEFT: return QStringLiteral("Left");
    case VK_UP: return QStringLiteral("Up");
    case VK_RIGHT: return QStringLiteral("Right");
    case VK_DOWN: return QStringLiteral("Down");
    case VK_INSERT: return QStringLiteral("Ins");
    case VK_DELETE: return QStringLiteral("Del");
    default: break;
    }
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return String(QChar(key));
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return QStringLiteral("Num ") + QChar(u'0' + (key - VK_NUMPAD0));
    if (key >= VK_F1 && key <= VK_F1 + 23) return QStringLiteral("F") + String::number(key - VK_F1 + 1);
    return {};
}

} // namespace

String ShortCutToText(TShortCut ShortCut) {
    const String name = KeyName(WORD(ShortCut & 0xFF));
    if (name.isEmpty()) return {};
    String s;
    if (ShortCut & scShift) s += QStringLiteral("Shift+");
    if (ShortCut & scCtrl) s += QStringLiteral("Ctrl+");
    if (ShortCut & scAlt) s += QStringLiteral("Alt+");
    return s + name;
}

TShortCut TextToShortCut(const String& Text) {
    String rest = Text;
    TShortCut mods = 0;
    // The modifiers may come in any order and any case.
    for (bool more = true; more;) {
        more = false;
        for (const auto& [prefix, bit] : {std::pair<const char16_t*, TShortCut>{u"Shift+", scShift},
                                          {u"Ctrl+", scCtrl}, {u"Alt+", scAlt}}) {
            const String p = String::fromUtf16(prefix);
            // The text must be longer than the prefix, so that a key name is left over.
            // "alt+ctrl+f5" loses "alt+" in the first pass and "ctrl+" in the second; the third
            // finds nothing and ends the loop with "f5".
            if (rest.startsWith(p, Qt::CaseInsensitive) && rest.size() > p.size()) {
                mods |= bit;
                rest = rest.mid(p.size());
                more = true;
            }
        }
    }
    // 8 is VK_BACK, the lowest code that KeyName knows. A rest that matches no name gives scNone,
    // and the modifiers found are dropped.
    for (WORD key = 8; key <= 255; ++key) {
        const String name = KeyName(key);
        if (!name.isEmpty() && name.compare(rest, Qt::CaseInsensitive) == 0) return TShortCut(mods | key);
    }
    return scNone;
}

// An ampersand is dropped and the character after it kept, which also makes a doubled one single:
// "&Save && E&xit" becomes "Save & Exit". One at the very end stays.
String StripHotkey(const String& Text) {
    String out;
    for (int i = 0; i < Text.size(); ++i) {
        if (Text[i] == u'&' && i + 1 < Text.size()) ++i;
        out += Text[i];
    }
    return out;
}

// ---- the action link ----

TMenuActionLink::TMenuActionLink(TObject* AClient) : TActionLink(AClient) { AssignClient(AClient); }

// The cast gives null for a client that is not a TMenuItem, and the methods below use FClient
// without asking, so the link is for menu items only. The constructor calls this itself, since a
// base constructor cannot reach an override.
void TMenuActionLink::AssignClient(TObject* AClient) { FClient = dynamic_cast<TMenuItem*>(AClient); }

// A property counts as linked while the item's value still equals the action's. Once the item is
// given a value of its own, the setters below leave it alone, so a caption changed on the item
// survives later changes of the action's caption. The other tests work the same way.
bool TMenuActionLink::IsAutoCheckLinked() {
    return TActionLink::IsAutoCheckLinked() && CustomAction() && FClient->AutoCheck() == CustomAction()->AutoCheck();
}
bool TMenuActionLink::IsCaptionLinked() {
    return TActionLink::IsCaptionLinked() && CustomAction() && FClient->Caption() == CustomAction()->Caption();
}
bool TMenuActionLink::IsCheckedLinked() {
    return TActionLink::IsCheckedLinked() && CustomAction() && FClient->Checked() == CustomAction()->Checked();
}
bool TMenuActionLink::IsEnabledLinked() {
    return TActionLink::IsEnabledLinked() && CustomAction() && FClient->Enabled() == CustomAction()->Enabled();
}
// A group number matters only among radio items, so other items are never linked here.
bool TMenuActionLink::IsGroupIndexLinked() {
    return FClient->RadioItem() && TActionLink::IsGroupIndexLinked() && CustomAction() &&
           FClient->GroupIndex() == CustomAction()->GroupIndex();
}
bool TMenuActionLink::IsHelpContextLinked() {
    return TActionLink::IsHelpContextLinked() && CustomAction() && FClient->HelpContext() == CustomAction()->HelpContext();
}
bool TMenuActionLink::IsHintLinked() {
    return TActionLink::IsHintLinked() && CustomAction() && FClient->Hint() == CustomAction()->Hint();
}
bool TMenuActionLink::IsImageIndexLinked() {
    return TActionLink::IsImageIndexLinked() && CustomAction() && FClient->ImageIndex() == CustomAction()->ImageIndex();
}
bool TMenuActionLink::IsShortCutLinked() {
    return TActionLink::IsShortCutLinked() && CustomAction() && FClient->ShortCut() == CustomAction()->ShortCut();
}
bool TMenuActionLink::IsVisibleLinked() {
    return TActionLink::IsVisibleLinked() && CustomAction() && FClient->Visible() == CustomAction()->Visible();
}
bool TMenuActionLink::IsOnExecuteLinked() {
    return TActionLink::IsOnExecuteLinked() && FAction && FClient->OnClick == FAction->OnExecute();
}

// These setters must run before the action stores its new value. They compare the item with the
// action's present one, so an item showing "Open" takes "Load" only while the action still says
// "Open".
void TMenuActionLink::SetAutoCheck(bool Value) {
    if (IsAutoCheckLinked()) FClient->SetAutoCheck(Value);
}
void TMenuActionLink::SetCaption(const String& Value) {
    if (IsCaptionLinked()) FClient->SetCaption(Value);
}
void TMenuActionLink::SetChecked(bool Value) {
    if (IsCheckedLinked()) FClient->SetChecked(Value);
}
void TMenuActionLink::SetEnabled(bool Value) {
    if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TMenuActionLink::SetGroupIndex(int Value) {
    if (IsGroupIndexLinked()) FClient->SetGroupIndex(Value);
}
void TMenuActionLink::SetHelpContext(THelpContext Value) {
    if (IsHelpContextLinked()) FClient->SetHelpContext(Value);
}
void TMenuActionLink::SetHint(const String& Value) {
    if (IsHintLinked()) FClient->SetHint(Value);
}
void TMenuActionLink::SetImageIndex(TImageIndex Value) {
    if (IsImageIndexLinked()) FClient->SetImageIndex(Value);
}
void TMenuActionLink::SetShortCut(TShortCut Value) {
    if (IsShortCutLinked()) FClient->SetShortCut(Value);
}
void TMenuActionLink::SetVisible(bool Value) {
    if (IsVisibleLinked()) FClient->SetVisible(Value);
}
void TMenuActionLink::SetOnExecute(const rtl::TNotifyEvent& Value) {
    if (IsOnExecuteLinked()) FClient->OnClick = Value;
}

// ---- menu items ----

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(NextCommand()) {}

// Leaves the parent first, so that its list does not keep a pointer to a dead item. Sub-items are
// deleted along with this one; a sub-item that must live on has to be taken out with Remove or
// Delete before.
TMenuItem::~TMenuItem() {
    if (FParent) FParent->Remove(this);
    while (!FItems.empty()) delete FItems.back();  // each child leaves this item as it dies
    FActionLink.reset();
    DestroyHandle();
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

// Null or an item that already has a parent raises an exception before anything changes, so moving
// an item means removing it first. An index out of range is moved to the nearest end. From here on
// this item deletes the new one in its destructor.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (!Item || Item->FParent) throw rtl::Exception(QStringLiteral("Menu inserted twice"));
    Index = std::clamp(Index, 0, Count());
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
    MenuChanged(true);
}

// Takes the item out without freeing it, unlike Clear. The list and the parent pointer are both
// updated before MenuChanged, so handlers see the finished state.
void TMenuItem::Delete(int Index) {
    if (Index < 0 || Index >= Count()) throw rtl::Exception(QStringLiteral("Menu index out of range"));
    TMenuItem* item = FItems[size_t(Index)];
    FItems.erase(FItems.begin() + Index);
    item->FParent = nullptr;
    MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* Item) {
    const int i = IndexOf(Item);
    if (i >= 0) Delete(i);
}

void TMenuItem::Clear() {
    while (!FItems.empty()) delete FItems.back();
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

// The root item that a TMenu makes carries FMenu, so the search climbs to the top. Items that are
// not in a menu give null.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* root = this;
    while (root->FParent) root = root->FParent;
    return root->FMenu;
}

TMenuItem* TMenuItem::Find(const String& ACaption) const {
    const String wanted = StripHotkey(ACaption);
    for (TMenuItem* item : FItems)
        if (StripHotkey(item->Caption()).compare(wanted, Qt::CaseInsensitive) == 0) return item;
    return nullptr;
}

// The root item is hidden from outside: an item at the top level names the TMenu as its parent.
// SetParentComponent does the reverse.
TComponent* TMenuItem::GetParentComponent() const {
    if (FParent && FParent->FMenu) return FParent->FMenu;
    return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
    if (FParent) FParent->Remove(this);
    if (auto* menu = dynamic_cast<TMenu*>(Value)) menu->Items()->Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(Value)) item->Add(this);
}

void TMenuItem::GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) {
    (void)Root;
    for (TMenuItem* item : FItems) Proc(item);
}

// SetSubMenuImages and SetAction ask for this call through FreeNotification, so that neither
// pointer outlives its object.
void TMenuItem::Notification(TComponent* AComponent, rtl::TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != rtl::opRemove) return;
    if (AComponent == FSubMenuImages) SetSubMenuImages(nullptr);
    if (FActionLink && AComponent == FActionLink->Action()) SetAction(nullptr);
}

void TMenuItem::MenuChanged(bool Rebuild) {
    // The handle of the item that holds this one shows its caption and state: it is made again when
    // next needed.
    (FParent ? FParent : this)->FHandleStale = true;
    if (TMenu* menu = GetParentMenu()) menu->MenuChanged(menu, this, Rebuild);
}

void TMenuItem::SetCaption(const String& Value) {
    if (FCaption == Value) return;
    FCaption = Value;
    MenuChanged(true);
}

// Clears the other radio items with the same parent and group. The field is written directly as
// well, because the link passes a value on only while item and action agree.
void TMenuItem::TurnSiblingsOff() {
    if (!FParent) return;
    for (TMenuItem* item : FParent->FItems)
        if (item != this && item->FRadioItem && item->FGroupIndex == FGroupIndex) {
            if (item->FActionLink) item->FActionLink->SetChecked(false);
            item->FChecked = false;
        }
}

// Checking a radio item unchecks the rest of its group. Unchecking one checks no other, so a group
// can be left with none checked.
void TMenuItem::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    if (Value && FRadioItem) TurnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    MenuChanged(false);
}

void TMenuItem::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    MenuChanged(true);
}

void TMenuItem::SetDefault(bool Value) {
    if (FDefault == Value) return;
    if (Value && FParent)
        for (TMenuItem* item : FParent->FItems) item->FDefault = false;
    FDefault = Value;
    MenuChanged(true);
}

void TMenuItem::SetRadioItem(bool Value) {
    if (FRadioItem == Value) return;
    FRadioItem = Value;
    if (FChecked && FRadioItem) TurnSiblingsOff();
    MenuChanged(false);
}

// A checked radio item that moves to another group becomes that group's checked one.
void TMenuItem::SetGroupIndex(int Value) {
    if (FGroupIndex == Value) return;
    FGroupIndex = Value;
    if (FChecked && FRadioItem) TurnSiblingsOff();
}

void TMenuItem::SetShortCut(TShortCut Value) {
    if (FShortCut == Value) return;
    FShortCut = Value;
    MenuChanged(true);
}

void TMenuItem::SetImageIndex(TImageIndex Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    MenuChanged(true);
}

TBitmap* TMenuItem::Bitmap() {
    if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
    return FBitmap.get();
}

bool TMenuItem::HasBitmap() const { return FBitmap && !FBitmap->Empty(); }

void TMenuItem::SetBreak(TMenuBreak Value) {
    if (FBreak == Value) return;
    FBreak = Value;
    MenuChanged(true);
}

void TMenuItem::SetSubMenuImages(TCustomImageList* Value) {
    if (FSubMenuImages) RemoveFreeNotification(FSubMenuImages);
    FSubMenuImages = Value;
    if (Value) Value->FreeNotification(this);
    MenuChanged(true);
}

// Null drops the link and leaves the item's properties as they are. Otherwise the action's values
// are copied at once; while the action is still loading, values that the item has set itself are
// kept.
void TMenuItem::SetAction(TBasicAction* Value) {
    if (!Value) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink) FActionLink = std::make_unique<TMenuActionLink>(this);
    FActionLink->SetAction(Value);
    FActionLink->OnChange = rtl::TNotifyEvent(this, &TMenuItem::DoActionChange);
    ActionChange(Value, Value->ComponentState().Contains(rtl::csLoading));
    Value->FreeNotification(this);
}

void TMenuItem::DoActionChange(TObject* Sender) {
    if (Sender == Action()) ActionChange(Sender, false);
}

// With CheckDefaults, a value is taken from the action only where the item still has its default:
// an empty caption is filled, "Open" stays. FEnabled and FVisible are tested the other way round,
// because true counts as their default. An action that is not a TCustomAction is skipped.
void TMenuItem::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action) return;
    if (!CheckDefaults || !FAutoCheck) SetAutoCheck(action->AutoCheck());
    if (!CheckDefaults || FCaption.isEmpty()) SetCaption(action->Caption());
    if (!CheckDefaults || !FChecked) SetChecked(action->Checked());
    if (!CheckDefaults || FEnabled) SetEnabled(action->Enabled());
    if (!CheckDefaults || FHelpContext == 0) SetHelpContext(action->HelpContext());
    if (!CheckDefaults || FHint.isEmpty()) SetHint(action->Hint());
    if (FRadioItem && (!CheckDefaults || FGroupIndex == 0)) SetGroupIndex(action->GroupIndex());
    if (!CheckDefaults || FImageIndex == -1) SetImageIndex(action->ImageIndex());
    if (!CheckDefaults || FShortCut == scNone) SetShortCut(action->ShortCut());
    if (!CheckDefaults || FVisible) SetVisible(action->Visible());
    if (!CheckDefaults || !OnClick) OnClick = action->OnExecute();
}

void TMenuItem::Click() {
    if (!FEnabled) return;
    // An item checks itself only when its action does not do it already.
    const auto* action = dynamic_cast<TCustomAction*>(Action());
    if (FAutoCheck && !(action && action->AutoCheck())) SetChecked(!FChecked);
    // An item with a handler of its own runs that instead of the action. If the handler is the
    // action's OnExecute, or there is none, the link executes the action.
    if (OnClick && Action() && !(OnClick == Action()->OnExecute())) OnClick(this);
    else if (FActionLink) FActionLink->Execute(this);
    else OnClick(this);
}

void TMenuItem::InitiateAction() {
    if (FActionLink) FActionLink->Update();
}

bool TMenuItem::IsOwnerDraw() const {
    const TMenu* menu = GetParentMenu();
    if (menu && menu->OwnerDraw()) return true;
    // Images and bitmaps are drawn by the library itself.
    const TCustomImageList* images = FParent && FParent->FSubMenuImages ? FParent->FSubMenuImages : menu ? menu->Images() : nullptr;
    // An image list alone does not make an item owner-drawn: it takes an image index of 0 or more,
    // or a bitmap. The parent item's list goes before the menu's.
    return (images && FImageIndex >= 0) || HasBitmap();
}

// Describes the item to the platform and adds it at the end of Menu. The id is FCommand, by which
// FindItem traces command, measure and draw messages back to the item.
void TMenuItem::AppendTo(HMENU Menu) {
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU | MIIM_DATA;
    mi.wID = FCommand;
    String text = FCaption;
    const bool line = IsLine();
    // The shortcut follows a tab, which the platform lines up in a column of its own. Items that
    // stand directly on a menu bar go without it.
    if (FShortCut != scNone && !line && (!FParent || FParent->FParent || !GetParentMenu() || !GetParentMenu()->IsMenuBar()))
        text += QChar(u'\t') + ShortCutToText(FShortCut);
    // The text is kept in a member because an owner-drawn item's data points to it after this call
    // has returned.
    FDrawCaption = text.toStdU16String();
    mi.dwTypeData = line ? nullptr : FDrawCaption.data();
    if (line) mi.fType |= MFT_SEPARATOR;
    if (FRadioItem) mi.fType |= MFT_RADIOCHECK;
    if (FBreak == mbBreak) mi.fType |= MFT_MENUBREAK;
    if (FBreak == mbBarBreak) mi.fType |= MFT_MENUBARBREAK;
    if (!line && IsOwnerDraw()) {
        // An owner-drawn item hands its caption to the platform as the item's data.
        mi.fType |= MFT_OWNERDRAW;
        mi.dwItemData = reinterpret_cast<ULONG_PTR>(FDrawCaption.c_str());
    }
    mi.fState = (FChecked ? MFS_CHECKED : 0) | (FEnabled ? 0 : MFS_GRAYED) | (FDefault ? MFS_DEFAULT : 0);
    // Handle() builds the sub-menu if there is none yet, so asking a root for its handle builds
    // the visible tree below it.
    if (!FItems.empty()) mi.hSubMenu = Handle();
    InsertMenuItemW(Menu, UINT(-1), TRUE, &mi);
}

HMENU TMenuItem::Handle() {
    // A handle can die without the item knowing, since a window destroys the menu attached to it.
    // IsMenu finds that out, and a new one is made below.
    if (FHandle && !FHandleStale && IsMenu(FHandle)) return FHandle;
    const TMenu* menu = GetParentMenu();
    const bool bar = !FParent && menu && menu->IsMenuBar();
    if (!FHandle || !IsMenu(FHandle)) FHandle = bar ? CreateMenu() : CreatePopupMenu();
    // Rebuilt in place, so windows and sub-menu items that hold the handle keep it.
    while (GetMenuItemCount(FHandle) > 0) RemoveMenu(FHandle, 0, MF_BYPOSITION);
    FHandleStale = false;
    // Hidden items are left out, so a position in the platform's menu can differ from the index in
    // FItems.
    for (TMenuItem* item : FItems)
        if (item->FVisible) item->AppendTo(FHandle);
    return FHandle;
}

void TMenuItem::DestroyHandle() {
    if (!FHandle) return;
    // The sub-items' menus belong to them: take them out before the handle dies.
    while (GetMenuItemCount(FHandle) > 0) RemoveMenu(FHandle, 0, MF_BYPOSITION);
    DestroyMenu(FHandle);
    FHandle = nullptr;
}

void TMenuItem::MeasureItem(TCanvas* ACanvas, int& Width, int& Height) {
    if (OnMeasureItem) {
        OnMeasureItem(this, ACanvas, Width, Height);
        return;
    }
    const TMenu* menu = GetParentMenu();
    const TCustomImageList* images = FParent && FParent->FSubMenuImages ? FParent->FSubMenuImages : menu ? menu->Images() : nullptr;
    const int imageW = images ? images->Width() : 16, imageH = images ? images->Height() : 16;
    String text = FCaption;
    if (FShortCut != scNone) text += QStringLiteral("    ") + ShortCutToText(FShortCut);
    // The text starts 8 pixels after the image, as in AdvancedDrawItem. With 16-pixel images and a
    // text 60 wide and 15 high, the item is 16 + 8 + 60 + 8 = 92 wide and max(20, 19) = 20 high.
    Width = imageW + 8 + ACanvas->TextWidth(StripHotkey(text)) + 8;
    Height = std::max(imageH + 4, ACanvas->TextHeight(QStringLiteral("Wg")) + 4);
}

// OnDrawItem takes over completely when it is set. Otherwise the state is put together from the
// item's own fields for the default drawing.
void TMenuItem::DrawItem(TCanvas* ACanvas, const TRect& ARect, bool Selected) {
    if (OnDrawItem) {
        OnDrawItem(this, ACanvas, ARect, Selected);
        return;
    }
    TOwnerDrawState state;
    if (Selected) state.Include(odSelected);
    if (!FEnabled) state.Include(odDisabled);
    if (FChecked) state.Include(odChecked);
    if (FDefault) state.Include(odDefault);
    AdvancedDrawItem(ACanvas, ARect, state, false);
}

void TMenuItem::AdvancedDrawItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool TopLevel) {
    (void)TopLevel;
    if (OnAdvancedDrawItem) {
        OnAdvancedDrawItem(this, ACanvas, ARect, State);
        return;
    }
    const bool selected = State.Contains(odSelected);
    ACanvas->Brush()->SetColor(selected ? clHighlight : clMenu);
    ACanvas->FillRect(ARect);
    const TMenu* menu = GetParentMenu();
    TCustomImageList* images = FParent && FParent->FSubMenuImages ? FParent->FSubMenuImages : menu ? menu->Images() : nullptr;
    const int imageW = images ? images->Width() : 16;
    if (images && FImageIndex >= 0) {
        // The image is centered in the row: one 16 high in a row of 22 starts 3 pixels down.
        images->Draw(ACanvas, ARect.Left + 2, ARect.Top + (ARect.Height() - images->Height()) / 2, FImageIndex, FEnabled);
        if (FChecked) {
            ACanvas->Brush()->SetColor(selected ? clHighlightText : clMenuText);
            ACanvas->FrameRect(TRect(ARect.Left, ARect.Top, ARect.Left + imageW + 4, ARect.Bottom));
        }
    } else if (HasBitmap()) {
        ACanvas->Draw(ARect.Left + 2, ARect.Top + (ARect.Height() - FBitmap->Height()) / 2, FBitmap.get());
    }
    // A clear brush lets the text be drawn without painting over the background. It is set back to
    // solid at the end, because the canvas belongs to the caller.
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->Font()->SetColor(!FEnabled ? clGrayText : selected ? clHighlightText : clMenuText);
    TRect text(ARect.Left + imageW + 8, ARect.Top, ARect.Right - 4, ARect.Bottom);
    String caption = FCaption;
    ACanvas->TextRect(text, caption, TTextFormat{tfLeft, tfSingleLine, tfVerticalCenter});
    if (FShortCut != scNone) {
        String shortcut = ShortCutToText(FShortCut);
        ACanvas->TextRect(text, shortcut, TTextFormat{tfRight, tfSingleLine, tfVerticalCenter});
    }
    ACanvas->Brush()->SetStyle(bsSolid);
}

// ---- menus ----

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {
    FItems->FMenu = this;
    FImageChangeLink = std::make_unique<TChangeLink>();
    FImageChangeLink->OnChange = rtl::TNotifyEvent([this](TObject*) { FItems->MenuChanged(true); });
}

// The image list is told first, as it would otherwise hold a pointer to a change link that dies
// with this menu.
TMenu::~TMenu() {
    if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
    FItems->FMenu = nullptr;  // the items die without telling a menu that is going away
    FItems.reset();
}

// The list has two ties to the menu: the change link reports changed images, the free notification
// its end. Both are undone for the old list before the new one is taken.
void TMenu::SetImages(TCustomImageList* Value) {
    if (FImages) {
        FImages->UnRegisterChanges(FImageChangeLink.get());
        RemoveFreeNotification(FImages);
    }
    FImages = Value;
    if (Value) {
        Value->RegisterChanges(FImageChangeLink.get());
        Value->FreeNotification(this);
    }
    FItems->MenuChanged(true);
}

void TMenu::SetOwnerDraw(bool Value) {
    if (FOwnerDraw == Value) return;
    FOwnerDraw = Value;
    FItems->MenuChanged(true);
}

void TMenu::Notification(TComponent* AComponent, rtl::TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && AComponent == FImages) {
        // The list is going: it let go of its change links already and is only a component by now, so
        // it is forgotten without being called.
        FImages = nullptr;
        FItems->MenuChanged(true);
    }
}

void TMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
    (void)Source;
    (void)Rebuild;
    OnChange(Sender);
    // A client may take itself away when told.
    const auto clients = FChangeClients;
    for (const auto& [client, handler] : clients) handler(Sender);
}

// A client has one handler at a time: registering again replaces the earlier one.
void TMenu::RegisterChanges(TObject* Client, const rtl::TNotifyEvent& Handler) {
    UnRegisterChanges(Client);
    FChangeClients.emplace_back(Client, Handler);
}

void TMenu::UnRegisterChanges(TObject* Client) {
    std::erase_if(FChangeClients, [Client](const auto& c) { return c.first == Client; });
}

TMenuItem* TMenu::FindItem(UINT_PTR Value, TFindItemKind Kind) const { return FindIn(FItems.get(), Value, Kind); }

// True only when an item was clicked. The enabled test comes after the updates, since an action
// may just have switched the item on or off.
bool TMenu::IsShortCut(TShortCut ShortCut) {
    if (ShortCut == scNone) return false;
    TMenuItem* item = FindItem(ShortCut, fkShortCut);
    if (!item) return false;
    // Every parent is told first, as opening it would (their actions update the items).
    std::vector<TMenuItem*> chain;
    // Collected from the item up to the root and then walked backwards, so the outermost is
    // updated first.
    for (TMenuItem* p = item; p; p = p->Parent()) chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->InitiateAction();
    if (!item->Enabled()) return false;
    item->Click();
    return true;
}

bool TMenu::IsShortCut(TWMKey& Message) { return IsShortCut(ShortCutFromKeyMessage(Message.CharCode(), Message.KeyData())); }

// False means that the id is not one of this menu's, so TPopupList can ask the next menu. The root
// item has an id too but cannot be chosen.
bool TMenu::DispatchCommand(WORD ACommand) {
    TMenuItem* item = FindItem(ACommand, fkCommand);
    if (!item || item == FItems.get()) return false;
    item->Click();
    return true;
}

bool TMenu::DispatchPopup(HMENU AMenu) {
    TMenuItem* item = FindItem(reinterpret_cast<UINT_PTR>(AMenu), fkHandle);
    if (!item) return false;
    // Opening an item's sub-menu is that item's click; its sub-items update from their actions.
    for (int i = 0; i < item->Count(); ++i) item->Items(i)->InitiateAction();
    if (item != FItems.get()) item->Click();
    // The updates and the click may have changed a sub-item's caption or state, which marks this
    // handle as stale. It is refilled in place, so the menu that the platform is about to open
    // shows the new state.
    if (item->FHandleStale) item->Handle();
    return true;
}

bool TMenu::DispatchMeasure(MEASUREITEMSTRUCT& Info) {
    if (Info.CtlType != ODT_MENU) return false;
    TMenuItem* item = FindItem(Info.itemID, fkCommand);
    if (!item) return false;
    // WM_MEASUREITEM brings no DC, so the text is measured on the screen's.
    HDC dc = GetDC(nullptr);
    DCCanvas c(dc);
    if (Screen) c.canvas.Font()->Assign(Screen->MenuFont());
    int w = int(Info.itemWidth), h = int(Info.itemHeight);
    item->MeasureItem(&c.canvas, w, h);
    // A handler may set a negative size, which would become a huge number as UINT.
    Info.itemWidth = UINT(std::max(w, 0));
    Info.itemHeight = UINT(std::max(h, 0));
    // The canvas lets go before the DC is released, because the destructor of c runs only after
    // that.
    c.canvas.SetHandle(nullptr);
    ReleaseDC(nullptr, dc);
    return true;
}

bool TMenu::DispatchDraw(const DRAWITEMSTRUCT& Info) {
    if (Info.CtlType != ODT_MENU) return false;
    TMenuItem* item = FindItem(Info.itemID, fkCommand);
    if (!item) return false;
    // The platform gets its DC back with the old settings. The inner block makes the canvas let go
    // of the DC before it is restored.
    const int saved = SaveDC(Info.hDC);
    {
        DCCanvas c(Info.hDC);
        if (Screen) c.canvas.Font()->Assign(Screen->MenuFont());
        const TRect r(Info.rcItem.left, Info.rcItem.top, Info.rcItem.right, Info.rcItem.bottom);
        const bool selected = (Info.itemState & ODS_SELECTED) != 0;
        // An advanced handler gets the full state that the platform sent. DrawItem is told only
        // whether the item is selected and takes the rest from the item.
        if (item->OnAdvancedDrawItem) item->AdvancedDrawItem(&c.canvas, r, OwnerDrawStateOf(Info.itemState), false);
        else item->DrawItem(&c.canvas, r, selected);
    }
    RestoreDC(Info.hDC, saved);
    return true;
}

void TMenu::GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) { FItems->GetChildren(Proc, Root); }

// Insert accepts only an item without a parent, so the item is removed first, and Order counts in
// the list without it: moving A in A B C to 2 gives B C A.
void TMenu::SetChildOrder(TComponent* Child, int Order) {
    auto* item = dynamic_cast<TMenuItem*>(Child);
    if (!item || item->Parent() != FItems.get()) return;
    FItems->Remove(item);
    FItems->Insert(Order, item);
}

// The old window loses the bar while it still exists, because a window destroys its menu along
// with itself. Null just detaches.
void TMainMenu::SetWindowHandle(HWND Value) {
    if (FWindowHandle && FWindowHandle != Value && IsWindow(FWindowHandle)) ::SetMenu(FWindowHandle, nullptr);
    FWindowHandle = Value;
    if (Value) ::SetMenu(Value, Handle());
}

void TMainMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
    if (FWindowHandle && IsWindow(FWindowHandle)) {
        Handle();  // brings the bar's items up to date
        // The platform does not repaint a bar by itself when its items change.
        DrawMenuBar(FWindowHandle);
    }
    TMenu::MenuChanged(Sender, Source, Rebuild);
}

// ---- pop-up menus ----

namespace {

// A control's popup menu opens on its right click and on the menu key, unless AutoPopup is off.
bool ControlPopup(TPopupMenu* Menu, TControl* Control, const TPoint& Pos) {
    if (!Menu || !Menu->AutoPopup()) return false;
    // Set before Popup, so that an OnPopup handler can already ask which control the menu was
    // opened for.
    Menu->SetPopupComponent(Control);
    Menu->Popup(Pos.X, Pos.Y);
    return true;
}

} // namespace

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {
    // Each pop-up menu writes the same pointer, so repeating it changes nothing. The list entry
    // below is what lets the shared window find this menu's items.
    ApplicationHooks().PopupMenu = &ControlPopup;
    PopupList()->Add(this);
}

// Once out of the list, the menu fails the alive test in TPopupList::WndProc and is sent no more
// messages.
TPopupMenu::~TPopupMenu() { PopupList()->Remove(this); }

void TPopupMenu::SetPopupComponent(TComponent* Value) {
    if (FPopupComponent) RemoveFreeNotification(FPopupComponent);
    FPopupComponent = Value;
    if (Value) Value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, rtl::TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

void TPopupMenu::DoPopup(TObject* Sender) { OnPopup(Sender); }

void TPopupMenu::DoClose() { OnClose(this); }

// OnPopup runs first, so that items it adds are updated too. Deeper levels are left to
// DispatchPopup, which updates each one as it opens.
void TPopupMenu::Prepare() {
    DoPopup(this);
    FItems->InitiateAction();
    for (int i = 0; i < FItems->Count(); ++i) FItems->Items(i)->InitiateAction();
}

void TPopupMenu::Popup(int X, int Y) {
    FPopupPoint = TPoint(X, Y);
    Prepare();
    // Both tables are indexed by enum values, so their order must follow that of the enums.
    static constexpr UINT align[] = {TPM_LEFTALIGN, TPM_RIGHTALIGN, TPM_CENTERALIGN};
    static constexpr UINT button[] = {TPM_RIGHTBUTTON, TPM_LEFTBUTTON};
    const UINT flags = align[FAlignment] | button[FTrackButton];
    // The handle is asked for after Prepare, so that it can take in the changes made there. X and
    // Y are screen coordinates. The call returns when the menu has closed, which is why OnClose
    // follows it.
    TrackPopupMenu(FItems->Handle(), flags, X, Y, 0, PopupList()->Window(), nullptr);
    DoClose();
}

TPopupList::TPopupList() = default;

// The list lives as long as the process; its window goes with the window model.
TPopupList::~TPopupList() = default;

void TPopupList::Add(TPopupMenu* Popup) { FItems.push_back(Popup); }

void TPopupList::Remove(TPopupMenu* Popup) { FItems.erase(std::remove(FItems.begin(), FItems.end(), Popup), FItems.end()); }

HWND TPopupList::Window() {
    // Made at the first request, and again if the window has been destroyed since.
    if (!FWindow || !IsWindow(FWindow)) FWindow = AllocateHWnd(TWndMethod(this, &TPopupList::WndProc));
    return FWindow;
}

// The pop-up menus share this window, so a message is offered to them in the order of their
// creation until one of them recognizes the item or handle as its own.
void TPopupList::WndProc(TMessage& Message) {
    // Each handler may free menus: walk a copy.
    const std::vector<TPopupMenu*> menus = FItems;
    // Compares pointers only and does not touch the menu, which an earlier handler may have freed.
    auto alive = [this](TPopupMenu* m) { return std::find(FItems.begin(), FItems.end(), m) != FItems.end(); };
    try {
        switch (Message.Msg) {
        case WM_COMMAND:
            for (TPopupMenu* m : menus)
                if (alive(m) && m->DispatchCommand(LOWORD(Message.WParam))) return;
            break;
        case WM_INITMENUPOPUP:
            for (TPopupMenu* m : menus)
                if (alive(m) && m->DispatchPopup(reinterpret_cast<HMENU>(Message.WParam))) return;
            break;
        case WM_MEASUREITEM:
            for (TPopupMenu* m : menus)
                if (alive(m) && m->DispatchMeasure(*reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam))) {
                    Message.Result = 1;
                    return;
                }
            break;
        case WM_DRAWITEM:
            for (TPopupMenu* m : menus)
                if (alive(m) && m->DispatchDraw(*reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam))) {
                    Message.Result = 1;
                    return;
                }
            break;
        default: break;
        }
    } catch (...) {
        // An exception must not leave a window procedure, since its caller is the platform's own
        // code.
        HandleControlException(nullptr);
        return;
    }
    Message.Result = DefWindowProcW(FWindow, Message.Msg, Message.WParam, Message.LParam);
}

// Built at the first call, so it is ready even for a pop-up menu that is created during static
// initialization.
TPopupList* PopupList() {
    static TPopupList list;
    return &list;
}

} // namespace vcl
