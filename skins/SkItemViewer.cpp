// skins/SkItemViewer.cpp: what one item paint needs to know, the item backgrounds and images in every
// skin type, and the viewers that measure and paint the skinned items and build their hint bitmaps.
#include "skins/SkItem.h"

#include "skins/SkBars.h"
#include "skins/SkPopup.h"

#include "skins/SkSkinsPaint.h"
#include "skins/SkSkinsText.h"
#include "skins/SkStatusBar.h"
#include "toolbars/BarCommon.h"
#include "vcl/ActnList.h"
#include "vcl/Menus.h"

#include "win/windows.h"

#include <algorithm>
#include <optional>

namespace skins {

using namespace vcl;
using bars::TBarItemViewer;
using bars::TBarView;

namespace {

TSkSkinType SkinType() { return GetSkinManager()->GetSkinType(); }

// The image width menu margins are measured for: a skinned popup's largest image, else the item's own.
int MenuImageWidth(TBarView* View, int ImageWidth) {
    // One width for the whole popup keeps the gutter and the caption column lined up from item to
    // item. Measuring, painting and the separator come through here, so a width taken elsewhere
    // would shift their columns apart.
    if (auto* popup = dynamic_cast<TSkPopupWindow*>(View->Window())) return popup->MaximumImageSize().cx;
    return ImageWidth;
}

// sknWindows counts as themed from Vista on, sknDelphiStyle on any system. On an older Windows,
// sknWindows falls to the plain clHighlight fills in the callers.
bool IsThemed(TSkSkinType Type) { return (Type == sknWindows && IsWindowsVistaOrLater()) || Type == sknDelphiStyle; }

// Gives the side on which one half of a split button touches the other: the right side of the left
// half, the left side of the right half. Any other part has no such side and gets an empty set.
TAnchors SquareSides(TSkComboPart ComboPart) {
    if (ComboPart == cpSplitLeft) return TAnchors{akRight};
    if (ComboPart == cpSplitRight) return TAnchors{akLeft};
    return TAnchors{};
}

void FillWith(TCanvas* ACanvas, const TRect& R, TColor Color) {
    TCanvasColorsSaver saver(ACanvas);
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(Color);
    ACanvas->FillRect(R);
}

bool Positive(const TSize& S) { return S.cx > 0 && S.cy > 0; }

// Reads the font that is on the canvas at the moment of the call, so the item's font must be there
// already. GetItemTextInfo puts it there, and the callers run it first, directly or through the
// base measure. If the system call fails, the zeroed record comes back.
TEXTMETRICW Metrics(TCanvas* ACanvas) {
    TEXTMETRICW tm{};
    GetTextMetricsW(ACanvas->Handle(), &tm);
    return tm;
}

// One piece of a toolbar-style item: the whole button, or one half of a split button.
void PaintToolbarStylePiece(TCanvas* ACanvas, const TRect& R, const TSkMenuItemInfo& Info, TSkComboPart Part,
                            TSkSkinStatesType State) {
    TSkSkinOptions* skin = GetCurrentSkin();
    const TAnchors sides = SquareSides(Part);
    switch (Info.SkinType) {
    case sknNone: {
        // The classic look shows a checked item as checked while the mouse is elsewhere. A checked
        // item that is hot keeps the state passed in, unless it is a disabled toolbar-style item,
        // which stays at the checked look.
        TSkSkinStatesType state = State;
        if (Info.Checked && (!Info.HotTrack || (!Info.Enabled && Info.ToolbarStyle))) state = sknsChecked;
        // A classic button at rest has no background at all. The raised edge below is drawn just
        // at design time, so that the button can be seen and picked.
        if (state != sknsNormal)
            DrawToolbarItemBackground(ACanvas, R, state, Part);
        else if (Info.IsDesigning) {
            RECT rc = R;
            DrawEdge(ACanvas->Handle(), &rc, BDR_RAISEDINNER, BF_RECT);
        }
        break;
    }
    case sknSkin:
        if (Info.IsOpen && skin->OfficePopup()) {
            // Reaches into the popup below, whose top border leaves a gap for it.
            TRect open = R;
            open.Bottom += 2;
            skin->PaintBackground(ACanvas, open, skncOpenToolbarItem, sknsNormal, true, true);
            break;
        }
        if (Info.IsDesigning) DrawSkinFrame(ACanvas, R, 2, clBtnShadow, clBtnShadow, clNone, clNone);
        if (Info.IsOnMenuBar)
            skin->PaintBackground(ACanvas, R, skncMenuBarItem, State, true, true, false, sides);
        else
            DrawToolbarItemBackground(ACanvas, R, State, Part);
        break;
    default:
        if (Info.IsDesigning) DrawSkinFrame(ACanvas, R, 2, clBtnShadow, clBtnShadow, clNone, clNone);
        // On a menu bar the Windows and Delphi styles leave an item at rest unpainted and the bar
        // shows through. The unthemed branch also leaves a disabled item bare, because just hot,
        // pushed and checked states get the highlight fill.
        if (!Info.IsOnMenuBar)
            DrawToolbarItemBackground(ACanvas, R, State, Part);
        else if (IsThemed(Info.SkinType)) {
            if (State != sknsNormal) TSkSkinOptions::PaintThemedElementBackground(ACanvas, R, skncMenuBarItem, State);
        } else if (State == sknsHotTrack || State == sknsPushed || State == sknsChecked ||
                   State == sknsCheckedAndHotTrack)
            FillWith(ACanvas, R, clHighlight);
        break;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// One item paint

void FillMenuItemInfo(TCanvas* ACanvas, TBarItemViewer* Viewer, TSkMenuItemInfo& Info) {
    // Starting from a fresh record matters because many fields below are set under a condition.
    // ComboRect is not set here at all: it depends on the paint rectangle, and Paint fills it in
    // before drawing.
    Info = TSkMenuItemInfo();
    TBarView* view = Viewer->View();
    bars::TBarCustomItem* item = Viewer->Item();
    auto* skinned = dynamic_cast<TSkItemViewer*>(Viewer);
    const auto style = item->ItemStyle();
    const bool combo = style.Contains(bars::tbisCombo);
    const bool toolbarStyle = skinned ? skinned->IsToolbarStyle() : Viewer->IsToolbarStyle();

    // While the view is being customized a disabled item is shown as enabled.
    Info.Enabled = item->Enabled() || view->Customizing();
    Info.HotTrack = view->Selected() == Viewer;
    // Pushed needs the item to be the selected one. Then either its popup is open, or the mouse is
    // held down over it; the second case counts in toolbar style and not for menu items.
    const bool pushed = Info.HotTrack && (view->OpenViewer() == Viewer ||
                                          (view->MouseOverSelected() && view->Capture() && toolbarStyle));
    // The arrow of a split button is held: its popup is open and the mouse let go.
    const bool captureFree = pushed && combo && !view->Capture();
    // With the arrow held, the button half must not look pushed as well. Clearing the flag here
    // makes State come out without the pushed part, while ComboState below becomes sknsPushed.
    Info.Pushed = pushed && !captureFree;
    Info.Checked = item->Checked();
    Info.HasArrow = item->EffectiveOptions().Contains(bars::tboDropdownArrow) ||
                    (style.Contains(bars::tbisSubmenu) && combo);
    if (skinned) {
        const bool shown = skinned->GetImageShown();
        const TSize size = skinned->GetImageSize();
        // An image index alone is not enough: without an image list, or with one of zero width or
        // height, the item counts as having no image. The menu then falls back to the check mark.
        Info.ImageShown = shown && Positive(size);
        Info.ImageSize = shown ? size : TSize{0, 0};
        Info.RightImageSize = skinned->GetRightImageSize();
        Info.IsOnToolbox = skinned->IsOnToolBox();
    }
    // A checked menu item without an image still uses the image place, since its check or radio
    // mark is painted there. In toolbar style the checked state shows in the background instead.
    Info.ImageOrCheckShown = Info.ImageShown || (!toolbarStyle && Info.Checked);
    Info.IsDesigning = view->ComponentState().Contains(rtl::csDesigning);
    Info.IsOnMenuBar = view->Style.Contains(bars::vsMenuBar);
    Info.IsOpen = view->OpenViewer() == Viewer;
    Info.IsSplit = combo;
    // A split button is never treated as vertical, even in a vertical view, because Paint cuts its
    // arrow half from the right edge in either orientation.
    Info.IsVertical = view->Orientation() == bars::tbvoVertical && !combo;
    if (!toolbarStyle)
        GetCurrentSkin()->GetMenuItemMargins(ACanvas, MenuImageWidth(view, Info.ImageSize.cx), Info.MenuMargins);
    // The order of the two tests matters: a split button with a submenu also has HasArrow set, and
    // cpSplitLeft must replace cpCombo for it.
    if (toolbarStyle) {
        if (Info.HasArrow) Info.ComboPart = cpCombo;
        if (Info.IsSplit) Info.ComboPart = cpSplitLeft;
    }
    // An item that lets clicks through can't be operated, so its state is reduced to enabled or
    // disabled, whatever the selection and the checked flag say.
    Info.State = style.Contains(bars::tbisClicksTransparent)
                     ? TSkSkinOptions::GetState(Info.Enabled, false, false, false)
                     : TSkSkinOptions::GetState(Info.Enabled, Info.Pushed, Info.HotTrack, Info.Checked);
    // The arrow half follows the button half, but it does not take over the pushed or checked
    // look. A pushed or checked-and-hot button gives a hot arrow, a checked one gives a normal
    // arrow, and other states are copied.
    if (Info.IsSplit) {
        if (captureFree)
            Info.ComboState = sknsPushed;
        else
            switch (Info.State) {
            case sknsPushed:
            case sknsCheckedAndHotTrack: Info.ComboState = sknsHotTrack; break;
            case sknsChecked: Info.ComboState = sknsNormal; break;
            default: Info.ComboState = Info.State; break;
            }
    }
    Info.ToolbarStyle = toolbarStyle;
    Info.SkinType = SkinType();
    Info.IsSunkenCaption = (Info.Pushed || Info.Checked) && toolbarStyle &&
                           (Info.SkinType == sknNone || (Info.SkinType == sknWindows && !Info.IsOnMenuBar));
}

// Toolbar-style items are painted as one piece, or as two for a split button. Menu items are built
// in layers: the hot background, then the check area over it, then the split line. For a split
// toolbar button ARect must already exclude the arrow half, and Info.ComboRect must hold it.
void DrawMenuItem(TCanvas* ACanvas, const TRect& ARect, const TSkMenuItemInfo& Info) {
    TSkSkinOptions* skin = GetCurrentSkin();
    if (Info.ToolbarStyle) {
        TRect R = ARect;
        if (!Info.IsSplit) {
            PaintToolbarStylePiece(ACanvas, R, Info, Info.ComboPart, Info.State);
            return;
        }
        // With an Office popup open, both halves become one piece. ARect ends where the arrow half
        // starts, so the rectangle is stretched to the arrow's right edge and painted as cpNone.
        if (Info.IsOpen && skin->OfficePopup()) {
            R.Right = Info.ComboRect.Right;
            PaintToolbarStylePiece(ACanvas, R, Info, cpNone, Info.State);
            return;
        }
        // The left half reaches under the arrow half, so their edges meet square.
        if (Info.SkinType == sknSkin || Info.IsDesigning) R.Right += 2;
        PaintToolbarStylePiece(ACanvas, R, Info, cpSplitLeft, Info.State);
        // The arrow half has to come second, since it covers the two pixels by which the left half
        // may reach under it.
        PaintToolbarStylePiece(ACanvas, Info.ComboRect, Info, cpSplitRight, Info.ComboState);
        return;
    }

    const TSkSkinType type = Info.SkinType;
    const bool themed = IsThemed(type);
    bool checkArea;
    // Decides whether the gutter gets its own background. The classic look does this for any
    // checked item or image, even a disabled one. Skins and themed styles need an enabled, checked
    // item, and unthemed Windows also accepts an enabled item with an image.
    switch (type) {
    case sknNone: checkArea = Info.Checked || Info.ImageOrCheckShown; break;
    case sknSkin: checkArea = Info.Enabled && Info.Checked; break;
    default:
        checkArea = themed ? Info.Enabled && Info.Checked : Info.Enabled && (Info.Checked || Info.ImageOrCheckShown);
        break;
    }
    const int gutter = Info.MenuMargins.GutterSize;
    // Under an Office menu a disabled item gets no hot background. In the other menu styles it is
    // still highlighted, so that keyboard users can see where they are.
    if (Info.HotTrack && (Info.Enabled || !skin->OfficeMenu())) {
        TRect R = ARect;
        // The hot background leaves the check area free where the two would clash. With a gutter
        // of 20 in the classic look, the check area covers 0 to 20 and the highlight starts at 21.
        // A skin that has a border colour for the checked and hot state moves it by 3 pixels.
        if (checkArea) {
            if (type == sknNone)
                R.Left += gutter + 1;
            else if (type == sknSkin &&
                     skin->Options(skncMenuItem, sknsCheckedAndHotTrack)->Borders()->Color1() != clNone)
                R.Left += 3;
        }
        if (type == sknSkin)
            skin->PaintBackground(ACanvas, R, skncMenuItem, sknsHotTrack, true, true);
        else if (themed)
            TSkSkinOptions::PaintThemedElementBackground(ACanvas, R, skncMenuItem, Info.Enabled, false, true, false,
                                                         false, false, false);
        else
            FillWith(ACanvas, R, clHighlight);
    }
    if (checkArea) {
        // The check area spans the gutter and the full item height. It is painted after the hot
        // background because the two overlap in most styles and the check must stay on top.
        const TRect check(ARect.Left, ARect.Top, ARect.Left + gutter, ARect.Bottom);
        if (type == sknSkin)
            skin->PaintBackground(ACanvas, check, skncMenuItem, Info.State, true, true);
        else if (themed) {
            const TThemedMenu part = !Info.Enabled   ? tmPopupCheckBackgroundDisabled
                                     : Info.ImageShown ? tmPopupCheckBackgroundBitmap
                                                       : tmPopupCheckBackgroundNormal;
            TSkSkinOptions::PaintThemedElementBackground(ACanvas, check,
                                                         ActiveStyleServices()->GetElementDetails(part));
        } else
            PaintToolbarStylePiece(ACanvas, check, Info, cpNone, Info.State);
    }
    if (Info.IsSplit) {
        // The line stands 14 pixels from the right edge at any item width and marks off the arrow
        // part of a split menu item. A skin draws it in the border colour of the item's current
        // state.
        const TColor color = type == sknSkin ? skin->Options(skncMenuItem, Info.State)->Borders()->Color1()
                                             : clBtnShadow;
        const int x = ARect.Right - 14;
        DrawColoredLine(ACanvas, x, ARect.Top + 1, x, ARect.Bottom - 1, color);
    }
}

void DrawMenuItemImage(TCanvas* ACanvas, TRect R, const TSkMenuItemInfo& Info, TCustomImageList* ImageList,
                       int ImageIndex) {
    // The toolbar library's own lists pick the picture for the item's state themselves.
    if (auto* stateList = dynamic_cast<bars::TBarCustomImageList*>(ImageList)) {
        // An index outside the list draws nothing. This also covers -1, the usual value for no
        // image.
        if (ImageIndex < 0 || ImageIndex >= stateList->Count()) return;
        if (Info.IsSunkenCaption) R.Offset(1, 1);
        stateList->DrawState(ACanvas, R.Left, R.Top, ImageIndex, Info.Enabled, Info.HotTrack, Info.Checked);
        return;
    }
    // Office icons lift the image of a hot item off its background: for an image at 10,10 the
    // shadow goes to 11,11 and the image itself to 9,9. A pushed item stays flat. The sunken
    // offset below is not used for enabled items with Office icons, so the two shifts never add
    // up.
    if (Info.Enabled && GetCurrentSkin()->OfficeIcons()) {
        if (Info.HotTrack && !Info.Pushed) {
            TRect shadow = R;
            shadow.Offset(1, 1);
            DrawImageShadow(ACanvas, shadow, ImageList, ImageIndex);
            R.Offset(-1, -1);
        }
    } else if (Info.IsSunkenCaption)
        R.Offset(1, 1);
    DrawImageListImage(ACanvas, R, ImageList, ImageIndex, Info.Enabled, false);
}

// ---------------------------------------------------------------------------------------------------
// TSkItemViewer: style questions

bool TSkItemViewer::IsToolbarStyle() {
    // An item with a toolbox popup, shown in a popup rather than on a toolbar, is laid out as a
    // menu item unless the parent asks for toolbar style. Measuring and painting both ask this
    // method, so one change here switches the two together.
    if (auto* item = SkItem(); item && item->ToolBoxPopup() && !View()->IsToolbar() && View()->ParentItem() &&
                               !View()->ParentItem()->EffectiveOptions().Contains(bars::tboToolbarStyle))
        return false;
    return TBarItemViewer::IsToolbarStyle();
}

// The parent can be a custom item or a root item, and each class has its own ToolBoxPopup, hence
// the two casts. A view without a parent fails both and gives false.
bool TSkItemViewer::IsOnToolBox() {
    bars::TBarCustomItem* parent = View()->ParentItem();
    if (auto* item = dynamic_cast<TSkCustomItem*>(parent)) return item->ToolBoxPopup();
    if (auto* root = dynamic_cast<TSkRootItem*>(parent)) return root->ToolBoxPopup();
    return false;
}

bool TSkItemViewer::ShowsCaption() {
    if (auto* toolbar = dynamic_cast<TSkToolbar*>(View()->Owner())) {
        // Image-only mode hides the caption just when there is an image to show. An item without
        // one goes on to the base class rule, so the mode alone does not leave it blank.
        if (toolbar->DisplayMode() == tbdmImageOnly && GetImageShown()) return false;
        if (toolbar->DisplayMode() == tbdmTextOnly) return true;
    }
    return TBarItemViewer::ShowsCaption();
}

// Tells whether the item wants an image, not whether one can be drawn: neither the image list nor
// its size is looked at. Callers combine it with Positive on the size. The nbdmTextOnlyInMenus
// mode shows the image in toolbar style and drops it in menus.
bool TSkItemViewer::GetImageShown() {
    if (auto* toolbar = dynamic_cast<TSkToolbar*>(View()->Owner()); toolbar && toolbar->DisplayMode() == tbdmTextOnly)
        return false;
    const auto mode = Item()->DisplayMode();
    return Item()->ImageIndex() >= 0 &&
           (mode == bars::nbdmDefault || mode == bars::nbdmImageAndText ||
            (IsToolbarStyle() && mode == bars::nbdmTextOnlyInMenus));
}

// Returns the list's image size even for an item that has no image index. The menu measure relies
// on this to give rows with and without images the same height.
TSize TSkItemViewer::GetImageSize() {
    if (TCustomImageList* images = EffectiveImages()) return TSize{images->Width(), images->Height()};
    return TSize{0, 0};
}

// The first colour found wins: the item's own font colour, then the menu colour of the skin for
// menu items, then the toolbar's colour, then the skin's toolbar item colour. clNone means not
// set, so it passes on to the next source.
TColor TSkItemViewer::GetTextColor(TSkSkinStatesType State) {
    if (TSkCustomItem* item = SkItem(); item && item->FontSettings()->Color() != clNone)
        return item->FontSettings()->Color();
    if (!IsToolbarStyle()) return GetCurrentSkin()->GetTextColor(skncMenuItem, State);
    if (auto* toolbar = dynamic_cast<TSkToolbar*>(View()->Window())) {
        const TColor color = toolbar->GetItemsTextColor(State);
        if (color != clNone) return color;
    }
    return GetCurrentSkin()->GetTextColor(skncToolbarItem, State);
}

// The order sets the priority: the item's font settings, then bold for the default item, then a
// colour if none is set yet. The item's own adjustment runs last, so it sees the finished font and
// can override any of it.
void TSkItemViewer::AdjustFont(TFont* AFont, TSkSkinStatesType State) {
    TSkCustomItem* item = SkItem();
    if (item) item->FontSettings()->Apply(AFont);
    if (Item()->EffectiveOptions().Contains(bars::tboDefault)) {
        auto style = AFont->Style();
        style.Include(fsBold);
        AFont->SetStyle(style);
    }
    if (AFont->Color() == clNone) AFont->SetColor(GetTextColor(State));
    if (item) item->DoAdjustFont(AFont, State);
}

String TSkItemViewer::GetCaptionText() { return CutAtTab(Item()->Caption()); }

// Gives measuring a state without building a whole TSkMenuItemInfo. A state is needed there
// because AdjustFont may choose a different font for a hot, pushed or checked item, which changes
// the text size.
TSkSkinStatesType TSkItemViewer::PaintState() {
    const bool hot = View()->Selected() == this;
    const bool pushed = hot && (View()->OpenViewer() == this || (View()->MouseOverSelected() && View()->Capture()));
    return TSkSkinOptions::GetState(Item()->Enabled(), pushed, hot, Item()->Checked());
}

// ---- owner draw: forwarded to the item ----

void TSkItemViewer::DoDrawItem(TCanvas* ACanvas, const TRect& ARect, const TSkMenuItemInfo& ItemInfo,
                               TSkPaintStage PaintStage, bool& PaintDefault) {
    // When the item is not a TSkCustomItem, PaintDefault is left as it was. The callers set it to
    // true beforehand, so such items get the default painting.
    if (TSkCustomItem* item = SkItem()) item->DoDrawItem(ACanvas, ARect, ItemInfo, PaintStage, PaintDefault);
}

void TSkItemViewer::DoDrawCaption(TCanvas* ACanvas, const TRect& ClientAreaRect, TSkSkinStatesType State,
                                  String& ACaption, TRect& CaptionRect, uint32_t& CaptionFormat, bool IsTextRotated,
                                  TSkPaintStage PaintStage, bool& PaintDefault) {
    if (TSkCustomItem* item = SkItem())
        item->DoDrawCaption(ACanvas, ClientAreaRect, State, ACaption, CaptionRect, CaptionFormat, IsTextRotated,
                            PaintStage, PaintDefault);
}

void TSkItemViewer::DoDrawImage(TCanvas* ACanvas, TSkSkinStatesType State, TSkPaintStage PaintStage,
                                TCustomImageList*& AImageList, int& AImageIndex, TRect& ARect, bool& PaintDefault) {
    // The image list, index and rectangle go by reference, so a handler can swap the picture or
    // move it and still leave the drawing to DrawItemImage.
    if (TSkCustomItem* item = SkItem())
        item->DoDrawImage(ACanvas, State, PaintStage, AImageList, AImageIndex, ARect, PaintDefault);
}

void TSkItemViewer::DoDrawHint(TBitmap* AHintBitmap, String& AHint, bool& PaintDefault) {
    if (TSkCustomItem* item = SkItem()) item->DoDrawHint(AHintBitmap, AHint, PaintDefault);
}

// ---- measuring ----

TSkTextInfo TSkItemViewer::GetItemTextInfo(TCanvas* ACanvas, TSkSkinStatesType State) {
    // Besides returning the text data, this leaves the item's font on the canvas. Callers count on
    // that: Metrics and GetTextExtent measure with it, and Paint reads the text colour from it.
    TSkTextInfo info;
    // The item's font is made aside and handed to the canvas in one step. The aside font is kept (making
    // one asks the screen for its resolution); a font adjustment that measures another item gets its own.
    static TFont* const kept = new TFont;   // lives as long as the program: no handle freed at exit
    static bool keptInUse = false;
    std::optional<TFont> own;
    // The first call takes the kept font. If its AdjustFont leads to the measuring of another
    // item, that inner call finds the flag set and builds its own font, so the outer one is not
    // overwritten halfway.
    TFont* font = keptInUse ? &own.emplace() : kept;
    const bool usesKept = font == kept;
    keptInUse = true;
    // Clears the flag on any way out, including an exception. An inner call has Kept false and
    // leaves the flag alone, because the outer call is still using the font.
    struct Release {
        bool Kept;
        ~Release() {
            if (Kept) keptInUse = false;
        }
    } release{usesKept};
    TFont* canvasFont = ACanvas->Font();
    font->SetPixelsPerInch(canvasFont->PixelsPerInch());
    font->Assign(View()->GetFont() ? View()->GetFont() : canvasFont);
    AdjustFont(font, State);
    vcl::AssignFont(canvasFont, font);
    // Accelerator underlines are hidden when three things hold: the system does not ask for them
    // at all times, the view uses hidden accelerators, and it is not showing them right now.
    if (!bars::AlwaysUnderlineAccelKeys() && View()->Style.Contains(bars::vsUseHiddenAccels) &&
        !View()->State.Contains(bars::vsShowAccels))
        info.TextFlags = DT_HIDEPREFIX;
    info.TextFlags |= DT_VCENTER;
    switch (SkItem() ? SkItem()->Wrapping() : twWrap) {
    case twNone: break;
    case twEndEllipsis: info.TextFlags |= DT_SINGLELINE | DT_END_ELLIPSIS; break;
    case twPathEllipsis: info.TextFlags |= DT_SINGLELINE | DT_PATH_ELLIPSIS; break;
    case twWrap: info.TextFlags |= DT_WORDBREAK; break;
    }
    info.IsCaptionShown = ShowsCaption();
    if (info.IsCaptionShown) {
        info.Text = GetCaptionText();
        info.IsTextRotated = DrawsRotated();
        // Rotated captions and menu captions stay on one line, even when the item's wrapping is
        // twWrap.
        if (info.IsTextRotated || !IsToolbarStyle()) info.TextFlags |= DT_SINGLELINE;
        TRect r(0, 0, 1, 1);
        // The wrapping and ellipsis flags are taken out because the rectangle is one pixel wide:
        // with DT_WORDBREAK the text would break at each word. Without them DT_CALCRECT gives the
        // natural size, and line breaks written in the caption still count.
        const UINT measure = (info.TextFlags & ~UINT(DT_SINGLELINE | DT_WORDBREAK | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) |
                             DT_CALCRECT;
        DrawSkinText(ACanvas, info.Text, r, measure, gldNone, clNone, info.IsTextRotated ? tra270 : tra0);
        // The turned measure already gives the turned box: its width is the line height.
        info.TextSize = TSize{r.Width(), r.Height()};
    }
    info.TextAngle = info.IsTextRotated ? tra270 : tra0;
    return info;
}

// Adds up the space for caption, images, arrow and margins, then applies minimum, custom, anchor
// and maximum sizes in that order. Paint divides the same space again with the same arrow sizes
// and menu margins, so a change to one of the two has to be matched in the other.
void TSkItemViewer::CalcItemViewerSize(TCanvas* ACanvas, bool AStretch, int& AWidth, int& AHeight) {
    TSkSkinOptions* skin = GetCurrentSkin();
    int dropDownArrowSize, dropDownArrowMargin, splitBtnArrowSize;
    skin->GetDropDownArrowSize(dropDownArrowSize, dropDownArrowMargin, splitBtnArrowSize);
    TSize image = GetImageSize(), rightImage = GetRightImageSize();
    if (!Positive(image)) image = TSize{0, 0};
    if (!Positive(rightImage)) rightImage = TSize{0, 0};
    const auto options = Item()->EffectiveOptions();
    const auto style = Item()->ItemStyle();
    const bool above = options.Contains(bars::tboImageAboveCaption);
    const bool rotated = DrawsRotated();
    const bool vertical = View()->Orientation() == bars::tbvoVertical;
    const bool submenu = style.Contains(bars::tbisSubmenu);
    const TSkTextInfo text = GetItemTextInfo(ACanvas, PaintState());
    const bool toolbar = IsToolbarStyle();
    TSkCustomItem* item = SkItem();

    int W, H;
    if (toolbar) {
        // A caption of 40 by 13 with a 16 by 16 image beside it gives a width of 6 + 40 + 4 + 16 +
        // 1 = 67 and a height of max(6 + 13, 16 + 6) = 22. With the image above the caption it is
        // 50 by 35.
        W = H = 6;
        if (text.IsCaptionShown) {
            W += text.TextSize.cx;
            H += text.TextSize.cy;
            (rotated ? H : W) += 4;
        }
        if (GetImageShown() && Positive(image)) {
            if (above) {
                H += image.cy;
                W = std::max(W, image.cx + 7);
            } else if (rotated) {
                H += image.cy + 1;
                W = std::max(W, image.cx + 6);
            } else {
                W += image.cx + 1;
                H = std::max(H, image.cy + 6);
            }
        }
        if (Positive(rightImage)) {
            if (vertical)
                H += rightImage.cy + 4;
            else
                W += rightImage.cx + 4;
        }
        // The split arrow adds to the width in a vertical view too, since Paint takes it from the
        // right edge there as well.
        if (submenu && style.Contains(bars::tbisCombo))
            W += splitBtnArrowSize;
        else if (options.Contains(bars::tboDropdownArrow)) {
            // With the image above the caption, the arrow shares the image's row, so the item
            // grows just when that row is the widest part. For a 16 pixel image and an arrow size
            // of 8, a width of 50 stays, because 43 is not below 26, while a width of 23 becomes
            // 33.
            if (above && image.cx != 0 && !rotated) {
                if (!vertical) {
                    if (W - 7 < image.cx + dropDownArrowSize + 2) W = image.cx + dropDownArrowSize + 9;
                } else if (H - 7 < image.cy + dropDownArrowSize + 2)
                    H = image.cy + dropDownArrowSize + 9;
            } else if (vertical)
                H += dropDownArrowSize;
            else
                W += dropDownArrowSize;
        }
        if (submenu && View()->Style.Contains(bars::vsMenuBar)) W += 6;
        // Stretchable items grow to the tallest item of the view, or the widest in a vertical one.
        // Passing AStretch as false skips this step and gives the item's natural size.
        if (auto* view = dynamic_cast<TSkToolbarView*>(View());
            AStretch && view && item && item->Stretch() && view->ViewerCount() > 2) {
            if (vertical)
                W = std::max(W, view->TallestItemSize());
            else
                H = std::max(H, view->TallestItemSize());
        }
    } else {
        const TEXTMETRICW tm = Metrics(ACanvas);
        W = text.TextSize.cx;
        H = text.TextSize.cy + tm.tmExternalLeading;
        // The row is at least as high as the list's images, or 16 pixels without a list, whether
        // or not this item has an image itself.
        H = std::max(H, image.cy == 0 ? 16 : image.cy);
        TSkMenuItemMarginsInfo m;
        skin->GetMenuItemMargins(ACanvas, MenuImageWidth(View(), image.cx), m);
        W += m.Margins.Left + m.Margins.Right + m.GutterSize + m.ImageTextSpace + m.LeftCaptionMargin +
             m.RightCaptionMargin;
        H += m.Margins.Top + m.Margins.Bottom;
        const String shortCut = item ? item->GetShortCutText() : Item()->GetShortCutText();
        // H already includes the margins here and serves as the gap before the shortcut. With H at
        // 22 and a shortcut 36 wide this adds 22 + 36 - 6 = 52, and the arrow room below adds
        // another 22.
        if (!shortCut.isEmpty()) W += H + GetTextExtent(ACanvas->Handle(), shortCut, true).cx - 6;
        W += H;   // room for the submenu arrow
    }
    const int minWidth = item ? item->MinWidth() : 0, minHeight = item ? item->MinHeight() : 0;
    W = std::max(W, minWidth);
    H = std::max(H, minHeight);
    const int margins = item ? item->Margins() : 0;
    // From here on, length runs along the caption and thickness across it. For a rotated item
    // length is therefore the height on screen, while Margins still widens the item on screen.
    int length = rotated ? H : W + margins;
    int thickness = rotated ? W + margins : H;
    if (item) {
        // A negative custom size means not set. The custom width is a length, so for a rotated
        // item of 22 by 67 a CustomWidth of 100 gives 22 by 100.
        if (item->CustomWidth() >= 0) length = item->CustomWidth();
        if (item->CustomHeight() >= 0) thickness = item->CustomHeight();
        if (toolbar && item->Anchored()) length += FAnchorDelta;
    }
    // The minimum is applied a second time because a custom size may have gone below it.
    length = std::max(length, minWidth);
    thickness = std::max(thickness, minHeight);
    // MaxSize counts the window's non-client part, so that is taken off first, and a negative
    // value means no limit. This step comes last and can push the thickness below the item's
    // minimum height.
    if (auto* toolbar = dynamic_cast<TSkToolbar*>(View()->Window()); toolbar && toolbar->MaxSize() >= 0) {
        const int cap = toolbar->MaxSize() - toolbar->NonClientHeight();
        if (cap >= 0 && cap < thickness) thickness = cap;
    }
    AWidth = rotated ? thickness : length;
    AHeight = rotated ? length : thickness;
}

void TSkItemViewer::MeasureSize(TCanvas* Canvas, int& AWidth, int& AHeight) {
    CalcItemViewerSize(Canvas, true, AWidth, AHeight);
}

// ---- painting ----

void TSkItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool, bool) {
    TSkSkinOptions* skin = GetCurrentSkin();
    TSkCustomItem* item = SkItem();
    // R starts as the whole item and shrinks as parts are placed: the split arrow first, then the
    // plain arrow and the padding or menu margins. Each later step works in what is left, so the
    // order of the blocks below matters.
    TRect R = ClientAreaRect;
    int dropDownArrowSize, dropDownArrowMargin, splitBtnArrowSize;
    skin->GetDropDownArrowSize(dropDownArrowSize, dropDownArrowMargin, splitBtnArrowSize);
    TSkMenuItemInfo Info;
    FillMenuItemInfo(Canvas, this, Info);
    const TSkTextInfo text = GetItemTextInfo(Canvas, Info.State);
    // Must follow GetItemTextInfo, which has just put the item's font on the canvas. The colour is
    // kept because drawing text may change the font colour, and drawOwnerText sets it back to this
    // one each time.
    const TColor C = Canvas->Font()->Color();
    const bool toolbar = Info.ToolbarStyle;
    const bool rotated = DrawsRotated();
    const bool vertical = View()->Orientation() == bars::tbvoVertical;
    const auto options = Item()->EffectiveOptions();
    const auto style = Item()->ItemStyle();
    const bool above = options.Contains(bars::tboImageAboveCaption);
    const bool transparent = style.Contains(bars::tbisClicksTransparent);
    String caption = GetCaptionText();
    // The arrow stands next to the image when a toolbar-style item has its image above a caption
    // that is not rotated. CalcItemViewerSize has reserved the room for it in the image's row.
    const bool arrowBesideImage = Info.HasArrow && !Info.IsSplit && toolbar && above && Info.ImageSize.cx > 0 &&
                                  !rotated && !caption.isEmpty();

    if (toolbar && Info.HasArrow) {
        if (Info.IsSplit) {
            Info.ComboRect = TRect(R.Right - splitBtnArrowSize, R.Top, R.Right, R.Bottom);
            R.Right -= splitBtnArrowSize;
        } else if (arrowBesideImage) {
            // Centres image, arrow and a 4 pixel allowance as one group; c is its right end. For
            // an item of 50 by 35, a 16 by 16 image, an arrow size of 8 and text 13 high, c is 39
            // and d is 2, so the arrow gets 31 to 39 across and 2 to 18 down.
            const int c = (R.Left + R.Right + Info.ImageSize.cx + dropDownArrowSize + 4) / 2;
            const int d = (R.Top + R.Bottom - Info.ImageSize.cy - text.TextSize.cy - 2) / 2;
            Info.ComboRect = TRect(c - dropDownArrowSize, d, c, d + Info.ImageSize.cy);
        } else if (vertical)
            Info.ComboRect = TRect(R.Left, R.Bottom - dropDownArrowMargin - dropDownArrowSize, R.Right,
                                   R.Bottom - dropDownArrowMargin);
        else
            Info.ComboRect = TRect(R.Right - dropDownArrowMargin - dropDownArrowSize, R.Top,
                                   R.Right - dropDownArrowMargin, R.Bottom);
    }

    bool PaintDefault = true;
    DoDrawItem(Canvas, R, Info, pstPrePaint, PaintDefault);
    if (PaintDefault) DrawMenuItem(Canvas, R, Info);
    // The flag is reset between the stages, so refusing the default background does not also
    // refuse the arrow. The value left by the post-paint call decides whether the arrow below is
    // drawn.
    PaintDefault = true;
    DoDrawItem(Canvas, R, Info, pstPostPaint, PaintDefault);

    if (toolbar) {
        if (PaintDefault && Info.HasArrow &&
            !(Info.IsSplit && (Info.SkinType == sknWindows || Info.SkinType == sknDelphiStyle))) {
            int x = (Info.ComboRect.Left + Info.ComboRect.Right) / 2 - 1;
            int y = (Info.ComboRect.Top + Info.ComboRect.Bottom) / 2 - 1;
            if (Info.IsSunkenCaption) {
                ++x;
                ++y;
            }
            // The arrow half of a split button has a state of its own, for example pushed while
            // the button half is just hot, so its colour is looked up for that state.
            const TColor color = Info.IsSplit && Info.Enabled ? GetTextColor(Info.ComboState) : C;
            DrawArrowTriangle(Canvas, x, y, color, !Info.IsVertical, false, 2);
        }
        // Takes the arrow out of R so that caption and image are placed in the rest. A split
        // button has already lost that space above, and an arrow beside the image shares the
        // image's row instead.
        if (Info.HasArrow && !Info.IsSplit && !arrowBesideImage) (vertical ? R.Bottom : R.Right) -= dropDownArrowSize;
        R.Inflate(-4, -4);
    } else {
        if (PaintDefault && style.Contains(bars::tbisSubmenu))
            DrawArrowTriangle(Canvas, R.Right - 10, R.Bottom / 2, C, false, false, 3);
        // Items that let clicks through keep the full rectangle, because their caption is centred
        // across the whole menu width, gutter included.
        if (!transparent) {
            const TRect& m = Info.MenuMargins.Margins;
            R = TRect(R.Left + m.Left, R.Top + m.Top, R.Right - m.Right, R.Bottom - m.Bottom);
        }
    }

    const TEXTMETRICW tm = Metrics(Canvas);
    const TSkMenuItemMarginsInfo& margins = Info.MenuMargins;
    // A disabled item under the classic look gets its text embossed, unless hot in a menu.
    auto drawText = [&](String& S, TRect& Rect, UINT Flags) {
        if (!Info.Enabled && Info.SkinType == sknNone && (!IsSelected || toolbar)) {
            // The light copy goes first, one pixel down and to the right, and the grey text is
            // then drawn over it. In the other order the highlight would cover the text.
            TRect shadow = Rect;
            shadow.Offset(1, 1);
            Canvas->Font()->SetColor(clBtnHighlight);
            DrawSkinText(Canvas, S, shadow, Flags, gldNone, clNone, text.TextAngle);
            Canvas->Font()->SetColor(clGrayText);
        }
        // Plain GDI text leaves no alpha values on a glass frame and would look see-through there,
        // so glass has its own text routine.
        if (IsGlassPainting(View()->Window()))
            DrawGlassText(Canvas, S, Rect, Flags, 0);
        else
            DrawSkinText(Canvas, S, Rect, Flags, item ? item->CaptionGlow() : gldNone,
                         item ? item->CaptionGlowColor() : clNone, text.TextAngle);
    };
    // The text and rectangle are copies: a handler may change them for this one drawing, and the
    // caller's caption and layout stay as they were. Captions and menu shortcuts both pass through
    // here, so the caption handler is called for each.
    auto drawOwnerText = [&](String S, TRect Rect, uint32_t Flags) {
        Canvas->Font()->SetColor(C);
        bool paintDefault = true;
        DoDrawCaption(Canvas, ClientAreaRect, Info.State, S, Rect, Flags, text.IsTextRotated, pstPrePaint, paintDefault);
        if (paintDefault) drawText(S, Rect, Flags);
        paintDefault = true;
        DoDrawCaption(Canvas, ClientAreaRect, Info.State, S, Rect, Flags, text.IsTextRotated, pstPostPaint,
                      paintDefault);
    };

    TRect imageRect, rightImageRect;
    if (text.IsCaptionShown) {
        UINT flags = text.TextFlags;
        TRect captionRect;
        if (toolbar) {
            // The layout call below works out where the caption sits, so centring within the
            // rectangle must not be applied on top of it.
            flags &= ~UINT(DT_VCENTER);
            TAlignment alignment = item ? item->Alignment() : taCenter;
            // An image at the right end forces the caption to the left, whatever alignment the
            // item asks for.
            if (Positive(Info.RightImageSize)) alignment = taLeftJustify;
            if (alignment == taRightJustify)
                flags |= DT_RIGHT;
            else if (alignment == taCenter && above)
                flags |= DT_CENTER;
            CalcCaptionGlyphLayout(Canvas, R, caption, alignment, flags, Info.ImageSize, Info.RightImageSize,
                                   above ? ghlGlyphTop : ghlGlyphLeft, false, captionRect, imageRect, rightImageRect,
                                   rotated);
            if (Info.IsSunkenCaption) captionRect.Offset(1, 1);
        } else if (transparent) {
            flags |= DT_CENTER;
            captionRect = R;
        } else {
            flags |= DT_VCENTER;
            captionRect = R;
            // Skips the same gutter, gap and left caption margin that CalcItemViewerSize added to
            // the width.
            captionRect.Left += margins.GutterSize + margins.ImageTextSpace + margins.LeftCaptionMargin;
            captionRect.Top += tm.tmExternalLeading;
            captionRect.Right = captionRect.Left + text.TextSize.cx;
            // Lifts the centred text slightly when the height left over equals the bottom margin,
            // as with a row of 18, a font height of 16, no external leading and a margin of 2. The
            // shortcut uses the same test, so both stay on one line.
            if (R.Height() - tm.tmExternalLeading - tm.tmHeight == margins.Margins.Bottom) captionRect.Bottom -= 1;
        }
        drawOwnerText(caption, captionRect, flags);
    }

    if (!toolbar && item) {
        const String shortCut = item->GetShortCutText();
        if (!shortCut.isEmpty()) {
            const int width = GetTextExtent(Canvas->Handle(), shortCut, true).cx;
            // The shortcut ends one row height before the right edge, which keeps a square free
            // for the submenu arrow.
            TRect rect(R.Right - R.Height() - width, R.Top + tm.tmExternalLeading, R.Right - R.Height(), R.Bottom);
            if (R.Height() - tm.tmExternalLeading - tm.tmHeight == margins.Margins.Bottom) rect.Bottom -= 1;
            drawOwnerText(shortCut, rect, (text.TextFlags & ~UINT(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER);
        }
    }

    if (Info.ImageOrCheckShown) {
        TRect rect;
        if (toolbar) {
            // The image rectangle is still empty when no caption was laid out, so the image is
            // then centred in the whole remaining area.
            rect = imageRect.IsEmpty() ? R : imageRect;
            // Moves the image left to make room for the arrow. With an arrow size of 8 the shift
            // is 3 pixels, so a 16 pixel image centred at 17 to 33 in a 50 pixel item lands at 14
            // to 30, just before the arrow's 31.
            if (arrowBesideImage) rect.Offset(-(dropDownArrowSize - 1) / 2, 0);
        } else
            rect = TRect(R.Left, R.Top, R.Left + margins.GutterSize, R.Bottom);
        // An image takes precedence over the check mark. A checked menu item with an image shows
        // its state through the check area that DrawMenuItem paints behind it.
        if (Info.ImageShown)
            DrawItemImage(Canvas, CenteredRect(rect, Info.ImageSize.cx, Info.ImageSize.cy), Info, Item()->ImageIndex());
        else if (Info.Checked && !toolbar) {
            if (Item()->RadioItem())
                skin->PaintMenuRadioMark(Canvas, rect, true, true, Info.State);
            else
                skin->PaintMenuCheckMark(Canvas, rect, true, false, true, Info.State);
        }
    }

    if (toolbar && Positive(Info.RightImageSize)) {
        TRect rect = rightImageRect;
        // As with the left image, an empty rectangle means the caption layout did not place it.
        // The image then goes to the right edge, centred vertically.
        if (rect.IsEmpty()) {
            rect = CenteredRectVert(TRect(R.Right - Info.RightImageSize.cx, R.Top, R.Right, R.Bottom),
                                    Info.RightImageSize.cy);
        }
        DrawItemRightImage(Canvas, rect, Info);
    }
}

// The rectangle, index and list pointer are local copies, so a handler's changes apply to this
// paint and leave the item alone. The post-paint call gets the changed values, and a handler that
// sets the list to null stops the default drawing.
void TSkItemViewer::DrawItemImage(TCanvas* ACanvas, TRect ARect, const TSkMenuItemInfo& ItemInfo, int ImageIndex) {
    TCustomImageList* images = EffectiveImages();
    bool PaintDefault = true;
    DoDrawImage(ACanvas, ItemInfo.State, pstPrePaint, images, ImageIndex, ARect, PaintDefault);
    if (PaintDefault && images) {
        // The title button list is recognised by its pointer. Its pictures are drawn as glyphs in
        // a text colour, so they follow the skin and the item's state.
        if (images == TitleButtonImages()) {
            const TColor color = !ItemInfo.Enabled || ItemInfo.ToolbarStyle || ItemInfo.SkinType == sknSkin
                                     ? GetTextColor(ItemInfo.State)
                                     : clMenuText;
            DrawTitleButtonGlyph(ACanvas, ARect, ImageIndex, color);
        } else if (ImageIndex >= 0 && ImageIndex < images->Count())
            DrawMenuItemImage(ACanvas, ARect, ItemInfo, images, ImageIndex);
    }
    PaintDefault = true;
    DoDrawImage(ACanvas, ItemInfo.State, pstPostPaint, images, ImageIndex, ARect, PaintDefault);
}

// ---- hints ----

String TSkItemViewer::GetHintText() {
    String text = GetShortHint(Item()->Hint());
    const auto style = Item()->ItemStyle();
    // Without a hint of its own, the item shows its caption instead. A submenu item whose caption
    // is already visible is left out, unless it is a combo item, and tboNoAutoHint turns the
    // fallback off.
    if (text.isEmpty() && !Item()->EffectiveOptions().Contains(bars::tboNoAutoHint) &&
        (!style.Contains(bars::tbisSubmenu) || style.Contains(bars::tbisCombo) || !ShowsCaption()))
        text = TrimCaptionTail(RemoveAccelMarkers(GetCaptionText()));
    // The action's handler has the last word on the text: if it returns false, the hint is
    // cleared.
    if (auto* action = dynamic_cast<TCustomAction*>(Item()->Action()))
        if (action->OnHint && !action->DoHint(text)) text.clear();
    // The shortcut is added to an existing text, as in "Save (Ctrl+S)". An empty hint stays empty,
    // so a shortcut never appears alone.
    if (!text.isEmpty() && Application && Application->HintShortCuts() && Item()->ShortCut() != 0)
        text += QStringLiteral(" (") + ShortCutToText(Item()->ShortCut()) + QStringLiteral(")");
    return text;
}

namespace {

THintWindow* CreateBitmapHint(rtl::TComponent* AOwner) { return new TBitmapHint(AOwner); }

// Measures with the font now on the canvas, so the hint font must be set first. DT_NOPREFIX keeps
// ampersands as plain characters and must match the flag used for drawing, or the size would be
// off.
TSize HintTextSize(TCanvas* ACanvas, const String& Text) {
    RECT r{0, 0, 0, 0};
    DrawTextW(ACanvas->Handle(), reinterpret_cast<LPCWSTR>(Text.utf16()), int(Text.size()), &r,
              DT_CALCRECT | DT_NOPREFIX);
    return TSize{r.right - r.left, r.bottom - r.top};
}

void PrepareHintBitmap(TBitmap* Bitmap, const TSize& TextSize) {
    Bitmap->SetSize(TextSize.cx + 8, TextSize.cy + 4);
    DrawHintBackground(Bitmap->Canvas(), TRect(0, 0, Bitmap->Width(), Bitmap->Height()));
}

} // namespace

// The cast is valid because the message number fixes the layout of the record. Other messages are
// ignored and left unchanged.
void TSkItemViewer::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_HINTSHOW) CMHintShow(static_cast<TCMHintShow&>(Message));
}

// Fills in a plain text hint that works for any viewer, then lets a skinned viewer replace it with
// its bitmap hint through Dispatch.
void ShowSelectedViewerHint(bars::TBarView* View, TMessage& Message) {
    THintInfo* info = static_cast<TCMHintShow&>(Message).HintInfo();
    if (!info) return;
    // Cleared before the selection is checked, so a view with nothing selected does not show a
    // text left from before.
    info->HintStr.clear();
    TBarItemViewer* v = View ? View->Selected() : nullptr;
    if (!v) return;
    info->CursorRect = v->BoundsRect();
    info->HintStr = v->GetHintText();
    if (auto* skinned = dynamic_cast<TSkItemViewer*>(v)) skinned->Dispatch(Message);
}

void TSkItemViewer::CMHintShow(TCMHintShow& Message) {
    THintInfo* info = Message.HintInfo();
    if (!info) return;
    String hint = GetHintText();
    info->HintStr = hint;
    info->CursorRect = BoundsRect();
    info->HintWindowClass = &CreateBitmapHint;
    // HintData holds just the pointer, so the bitmap can still be sized and painted below after it
    // has been handed over.
    TBitmap* bitmap = StockHintBitmap();
    info->HintData = bitmap;
    // In milliseconds, so the hint stays for up to a minute.
    info->HideTimeout = 60000;

    TCanvas* canvas = bitmap->Canvas();
    if (Screen) canvas->Font()->Assign(Screen->HintFont());
    canvas->Font()->SetColor(HintTextColor());
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetColor(clInfoBk);
    TSize size = HintTextSize(canvas, hint);
    // The background is ready before the handler runs, so a handler can draw on top of it or
    // replace it.
    PrepareHintBitmap(bitmap, size);

    bool PaintDefault = true;
    const String before = hint;
    DoDrawHint(bitmap, hint, PaintDefault);
    if (!PaintDefault) return;   // the handler's picture stands
    info->HintStr = hint;
    info->CursorRect = BoundsRect();
    // A changed text needs a new size and a fresh background, which also covers what the handler
    // has drawn so far. An unchanged text keeps the bitmap, and the default text is added to it.
    if (hint != before) {
        size = HintTextSize(canvas, hint);
        PrepareHintBitmap(bitmap, size);
    }
    // A clear brush keeps the text from filling its own box over the hint background.
    canvas->Brush()->SetStyle(bsClear);
    // A text of 60 by 13 has a bitmap of 68 by 17, so it starts at (68 - 60) / 2 - 2 = 2 from the
    // left and 2 from the top.
    RECT r{(bitmap->Width() - size.cx) / 2 - 2, (bitmap->Height() - size.cy) / 2, 0, 0};
    r.right = r.left + size.cx;
    r.bottom = r.top + size.cy;
    DrawTextW(canvas->Handle(), reinterpret_cast<LPCWSTR>(hint.utf16()), int(hint.size()), &r, DT_NOPREFIX);
}

// ---------------------------------------------------------------------------------------------------
// The other viewers

void TSkLabelItemViewer::MeasureSize(TCanvas* Canvas, int& AWidth, int& AHeight) {
    TSkItemViewer::MeasureSize(Canvas, AWidth, AHeight);
    TSkCustomItem* item = SkItem();
    // A menu label is as high as one line of its font, without the menu margins, unless a custom
    // height is set. The base measure must run first, because it puts the font on the canvas that
    // Metrics reads.
    if (!IsToolbarStyle() && !GetCaptionText().isEmpty() && item && item->CustomHeight() < 0)
        AHeight = Metrics(Canvas).tmHeight;
}

void TSkSeparatorItemViewer::MeasureSize(TCanvas*, int& AWidth, int& AHeight) {
    // In a menu just the height is set, and AWidth keeps the value the caller passed in.
    if (IsToolbarStyle()) {
        AWidth = 6;
        AHeight = 6;
    } else
        AHeight = GetCurrentSkin()->OfficeMenu() ? 4 : 10;
}

void TSkSeparatorItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool, bool) {
    auto* separator = dynamic_cast<bars::TBarSeparatorItem*>(Item());
    if (separator && separator->Blank()) return;
    // A status bar that paints its separators with its background needs none here.
    if (auto* status = dynamic_cast<TSkStatusToolbar*>(View()->Window()); status && status->NeedsSeparatorRepaint())
        return;
    TRect R = ClientAreaRect;
    if (!View()->IsPopup()) {
        DrawSeparator(Canvas, R, false, View()->Orientation() != bars::tbvoVertical);
        return;
    }
    const TSkSkinType type = SkinType();
    const bool menuStyle = !Item()->EffectiveOptions().Contains(bars::tboToolbarStyle);
    TSkSkinOptions* skin = GetCurrentSkin();
    // Where the popup has a gutter, the line starts after it, in the text column. With a gutter of
    // 24, a gap of 3 and a left caption margin of 5, that is 27 from Vista on and 32 on older
    // systems.
    if (type != sknNone && menuStyle && (IsWindowsVistaOrLater() || !skin->Options(skncGutter)->IsEmpty())) {
        TSkMenuItemMarginsInfo m;
        skin->GetMenuItemMargins(Canvas, MenuImageWidth(View(), 0), m);
        R.Left = m.GutterSize + m.ImageTextSpace + (IsWindowsVistaOrLater() ? 0 : m.LeftCaptionMargin);
    } else if (type == sknNone && menuStyle) {
        // The classic menu has no gutter to line up with, so the line is shortened equally at both
        // ends, scaled to the screen resolution.
        const int inset = bars::ScaleForDPI(12);
        R.Left += inset;
        R.Right -= inset;
    }
    DrawSeparator(Canvas, R, true, false);
}

void TSkSystemMenuItemViewer::MeasureSize(TCanvas*, int& AWidth, int& AHeight) {
    // One pixel is added on each side of the small icon. Paint takes it off again, so a 16 pixel
    // icon is drawn at its exact size inside 18 pixels.
    AWidth = GetSystemMetrics(SM_CXSMICON) + 2;
    AHeight = GetSystemMetrics(SM_CYSMICON) + 2;
}

void TSkSystemMenuItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool, bool) {
    TRect R = ClientAreaRect;
    R.Inflate(-1, -1);
    // The main form's icon is preferred, then the application's, then the system's default one.
    // These handles are borrowed and must not be destroyed here.
    HICON icon = nullptr;
    if (Application && Application->MainForm() && !Application->MainForm()->Icon()->Empty())
        icon = Application->MainForm()->Icon()->Handle();
    else if (Application && !Application->Icon()->Empty())
        icon = Application->Icon()->Handle();
    else
        icon = LoadIconW(nullptr, IDI_APPLICATION);
    if (!icon) return;
    // LR_COPYFROMRESOURCE lets Windows load the icon again from its resource in the size wanted,
    // which looks sharper than shrinking the large picture.
    HICON copy = static_cast<HICON>(CopyImage(icon, IMAGE_ICON, R.Width(), R.Height(), LR_COPYFROMRESOURCE));
    if (!copy) return;
    DrawIconEx(Canvas->Handle(), R.Left, R.Top, copy, R.Width(), R.Height(), 0, nullptr, DI_NORMAL);
    // The copy is the viewer's own: keeping it would lose an icon handle on every paint.
    DestroyIcon(copy);
}

} // namespace skins
