// controls/FlipPanel.h: a container under a painted header strip; a click on the header (or its
// button) flips it between its header alone (collapsed) and its remembered full height (expanded).
#pragma once
#include "controls/RgCollection.h"
#include "vcl/StdCtrls.h"

namespace controls {

enum TFlipBackgroundStyle { bsSolid, bsVertGradient, bsTransparent };
// Says which clicks flip the panel. It limits the mouse only: the accelerator and calls from code
// work with fkNone too.
enum TFlipKind { fkNone, fkButton, fkHeaderAndButton };

// The panel owns its fonts, glyphs and margins; the setters for them copy into these objects, so
// pointers from the getters are valid only as long as the panel. Expanded state and height belong
// together and are changed through SetExpanded, which also keeps FFullHeight up to date.
class TKWRgFlipPanel : public TRgCollectionControl {
public:
    explicit TKWRgFlipPanel(TComponent* AOwner);
    ~TKWRgFlipPanel() override;

    bool AdaptiveColors() const { return FAdaptiveColors; }
    void SetAdaptiveColors(bool Value);
    bool AllowFlip() const { return FAllowFlip; }
    // Stores the permission without flipping; a panel keeps its present state until the next
    // SetExpanded.
    void SetAllowFlip(bool Value) { FAllowFlip = Value; }
    bool AutoCollapse() const { return FAutoCollapse; }
    // Takes effect at the next expansion; siblings that are open now stay open.
    void SetAutoCollapse(bool Value) { FAutoCollapse = Value; }
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value);
    TFlipBackgroundStyle BackgroundStyle() const { return FBackgroundStyle; }
    void SetBackgroundStyle(TFlipBackgroundStyle Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    String Caption() const { return FCaption; }
    void SetCaption(const String& Value);
    String CaptionCollapsed() const { return FCaptionCollapsed; }
    void SetCaptionCollapsed(const String& Value);
    int CaptionDeltaX() const { return FCaptionDeltaX; }
    // Moves the caption, and with it the start of the right caption, but not the button.
    void SetCaptionDeltaX(int Value) { StoreAndRepaintHeader(FCaptionDeltaX, Value); }
    int CaptionDeltaY() const { return FCaptionDeltaY; }
    // Moves the caption and also the button, as Paint adds it to both.
    void SetCaptionDeltaY(int Value) { StoreAndRepaintHeader(FCaptionDeltaY, Value); }
    vcl::TBitmap* CollapseGlyph() const { return FCollapseGlyph.get(); }
    // The repaint comes from the glyph's OnChange, which is tied to GlyphChanged.
    void SetCollapseGlyph(vcl::TBitmap* Value) { FCollapseGlyph->Assign(Value); }
    vcl::TBitmap* ExpandGlyph() const { return FExpandGlyph.get(); }
    void SetExpandGlyph(vcl::TBitmap* Value);
    TColorScheme ColorScheme() const { return FColorScheme; }
    void SetColorScheme(TColorScheme Value);
    TDirection DrawDirection() const { return FDrawDirection; }
    void SetDrawDirection(TDirection Value);
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool Value);
    TFlipKind FlipKind() const { return FFlipKind; }
    // Needs no repaint, since the kind is consulted when the mouse button is released and not
    // while painting.
    void SetFlipKind(TFlipKind Value) { FFlipKind = Value; }
    vcl::TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(vcl::TBitmap* Value);
    TColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(TColor Value) { StoreAndInvalidateHeader(FHeaderColor, Value); }
    TColor HeaderColorTo() const { return FHeaderColorTo; }
    void SetHeaderColorTo(TColor Value) { StoreAndInvalidateHeader(FHeaderColorTo, Value); }
    TColor HeaderHotColor() const { return FHeaderHotColor; }
    void SetHeaderHotColor(TColor Value) { StoreAndRepaintHeader(FHeaderHotColor, Value); }
    TColor HeaderHotColorTo() const { return FHeaderHotColorTo; }
    void SetHeaderHotColorTo(TColor Value) { StoreAndRepaintHeader(FHeaderHotColorTo, Value); }
    bool HeaderHotTrack() const { return FHeaderHotTrack; }
    void SetHeaderHotTrack(bool Value) { StoreAndRepaintHeader(FHeaderHotTrack, Value); }
    TColor HeaderHotBorderColor() const { return FHeaderHotBorderColor; }
    void SetHeaderHotBorderColor(TColor Value) { StoreAndRepaintHeader(FHeaderHotBorderColor, Value); }
    int HeaderHotBorderSize() const { return FHeaderHotBorderSize; }
    void SetHeaderHotBorderSize(int Value) { StoreAndRepaintHeader(FHeaderHotBorderSize, Value); }
    int HeaderTopGradientSize() const { return FHeaderTopGradientSize; }
    void SetHeaderTopGradientSize(int Value) { StoreAndRepaintHeader(FHeaderTopGradientSize, Value); }
    TColor HeaderExpandedBottomLineColor() const { return FHeaderExpandedBottomLineColor; }
    void SetHeaderExpandedBottomLineColor(TColor Value);
    vcl::TFont* HeaderFont() const { return FHeaderFont.get(); }
    void SetHeaderFont(vcl::TFont* Value);
    int HeaderHeight() const { return FHeaderHeight; }
    void SetHeaderHeight(int Value);
    THeaderStyle HeaderStyle() const { return FHeaderStyle; }
    void SetHeaderStyle(THeaderStyle Value) { StoreAndInvalidateHeader(FHeaderStyle, Value); }
    int Indent() const { return FIndent; }
    void SetIndent(int Value);
    // Edits made through this pointer reach the panel by the margins' OnChange, which realigns the
    // children and repaints.
    TRgMargins* InnerMargins() const { return FInnerMargins.get(); }
    // Copies the four values (the margins stay the panel's own object).
    void SetInnerMargins(TRgMargins* Value) { FInnerMargins->Assign(Value); }
    bool ParentHeaderFont() const { return FParentHeaderFont; }
    void SetParentHeaderFont(bool Value);
    String RightCaption() const { return FRightCaption; }
    void SetRightCaption(const String& Value);
    bool RightCaptionVisible() const { return FRightCaptionVisible; }
    void SetRightCaptionVisible(bool Value);
    vcl::TFont* RightCaptionFont() const { return FRightCaptionFont.get(); }
    void SetRightCaptionFont(vcl::TFont* Value);
    vcl::TEllipsisPosition RightCaptionEllipsis() const { return FRightCaptionEllipsis; }
    void SetRightCaptionEllipsis(vcl::TEllipsisPosition Value);
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool Value);
    bool ShowGlyph() const { return FShowGlyph; }
    void SetShowGlyph(bool Value);
    bool ToggleTriangle() const { return FToggleTriangle; }
    void SetToggleTriangle(bool Value) { StoreAndRepaintHeader(FToggleTriangle, Value); }
    TColor ToggleTriangleColor() const { return FToggleTriangleColor; }
    void SetToggleTriangleColor(TColor Value) { StoreAndRepaintHeader(FToggleTriangleColor, Value); }
    TColor ToggleTriangleHotColor() const { return FToggleTriangleHotColor; }
    void SetToggleTriangleHotColor(TColor Value) { StoreAndRepaintHeader(FToggleTriangleHotColor, Value); }
    int ToggleTriangleSize() const { return FToggleTriangleSize; }
    void SetToggleTriangleSize(int Value) { StoreAndRepaintHeader(FToggleTriangleSize, Value); }
    int ToggleTriangleExpandedDeltaX() const { return FTriangleExpandedDX; }
    void SetToggleTriangleExpandedDeltaX(int Value) { StoreAndRepaintHeader(FTriangleExpandedDX, Value); }
    int ToggleTriangleExpandedDeltaY() const { return FTriangleExpandedDY; }
    void SetToggleTriangleExpandedDeltaY(int Value) { StoreAndRepaintHeader(FTriangleExpandedDY, Value); }
    int ToggleTriangleCollapsedDeltaX() const { return FTriangleCollapsedDX; }
    void SetToggleTriangleCollapsedDeltaX(int Value) { StoreAndRepaintHeader(FTriangleCollapsedDX, Value); }
    int ToggleTriangleCollapsedDeltaY() const { return FTriangleCollapsedDY; }
    void SetToggleTriangleCollapsedDeltaY(int Value) { StoreAndRepaintHeader(FTriangleCollapsedDY, Value); }
    bool TransparentButtons() const { return FTransparentButtons; }
    void SetTransparentButtons(bool Value);
    bool TransparentGlyph() const { return FTransparentGlyph; }
    void SetTransparentGlyph(bool Value);
    // The height to return to on expanding (stored with the form as FullHeight).
    int FullHeight() const { return FFullHeight; }
    // Does not resize the panel. The value is used at the next expansion, and a collapse replaces
    // it with the height the panel has then.
    void SetFullHeight(int Value) { FFullHeight = Value; }

    // Has no effect while FAllowFlip is off, because SetExpanded returns early.
    void Flip() { SetExpanded(!FExpanded); }
    // Every flip panel of the parent (this one too, alone without a parent), in control order, is
    // expanded or collapsed as far as it allows; expanding here collapses no sibling.
    void ExpandAll() { SetAllExpanded(true); }
    void CollapseAll() { SetAllExpanded(false); }
    void RefreshBody();
    void RepaintHeader();
    bool IsMouseInHeader();
    TRect GetHeaderRect() { return TRect(0, 0, ClientWidth(), FHeaderHeight); }
    // Starts where the header ends, so the two never overlap. In a client area 200 high with a
    // header of 18 it covers rows 18 to 199; collapsed, little or nothing is left of it.
    TRect GetBodyRect() { return TRect(0, FHeaderHeight, ClientWidth(), ClientHeight()); }
    TRect GetButtonRect();

    // Raised after a flip by DoChange. Changes of other properties do not raise it.
    TNotifyEvent OnChange;

protected:
    void Paint() override;
    // Called from Paint after DrawHeader; an override has to stay within the body or it will cover
    // the header.
    virtual void DrawBackground();
    // An override has to set HotPainted itself or call this one, because MouseMove and
    // CMMouseLeave rely on it to decide about repaints.
    virtual void DrawHeader();
    // Runs on WM_NCPAINT and from SetBorderColor, not from Paint.
    virtual void DrawBorder();

    void DefineProperties(rtl::TFiler* Filer) override;
    void AdjustClientRect(TRect& Rect) override;
    void CreateParams(vcl::TCreateParams& Params) override;
    void ChangeScale(int M, int D) override;
    void Dispatch(vcl::TMessage& Message) override;
    // A result of 1 tells Windows that the background is done, which avoids the flicker of an
    // erase before Paint covers the area.
    void WMEraseBkgnd(vcl::TWMEraseBkgnd& Message) override { Message.Result = 1; }
    void WMSize(vcl::TWMSize& Message) override;
    void WMWindowPosChanged(vcl::TWMWindowPosMsg& Message) override;
    void CMDialogChar(vcl::TCMDialogChar& Message) override;
    void CMFontChanged(vcl::TMessage& Message) override;
    void CMMouseEnter(vcl::TCMMouseEnterLeave& Message) override;
    void CMMouseLeave(vcl::TCMMouseEnterLeave& Message) override;
    void CMTextChanged(vcl::TMessage& Message) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    // Called by SetExpanded when the new state and height are in place but before siblings are
    // collapsed, so a handler may still find them open.
    virtual void DoChange() { OnChange(this); }
    virtual void HeaderFontChanged(TObject* Sender);

private:
    // Both arguments must have the same type for T to be deduced. Equal values are not filtered
    // out here; setters that want this compare before calling.
    template <class T> void StoreAndRepaintHeader(T& Field, T Value) {
        Field = Value;
        RepaintHeader();
    }
    // Differs from StoreAndRepaintHeader in asking for an erase along with the repaint.
    template <class T> void StoreAndInvalidateHeader(T& Field, T Value) {
        Field = Value;
        InvalidateHeader();
    }
    void InvalidateHeader();
    void InvalidateNoErase(const TRect& R);
    // Delta is positive when this panel grows and negative when it shrinks.
    void ResizeParentFlipPanels(int Delta);
    void CollapseSiblings();
    void SetAllExpanded(bool Value);
    void CopyFontToHeaderFont();
    void GlyphChanged(TObject* Sender) { (void)Sender; Invalidate(); }
    void MarginsChanged(TObject* Sender);
    void DrawButton(int X, int Y);
    void DrawToggleTriangle(int X, int Y);
    void DrawGlyphButton(int X, int Y);
    void DrawClassicButton(int X, int Y);
    // While a form is loading, this replaces the height that SetExpanded may have noted from the
    // collapsed panel.
    void ReadFullHeight(rtl::TReader* Reader) { FFullHeight = static_cast<int>(Reader->ReadInteger()); }
    void WriteFullHeight(rtl::TWriter* Writer) { Writer->WriteInteger(FFullHeight); }

    // When set, scheme or system colours replace FBorderColor and the base colour of the header;
    // styles built on FHeaderColor and FHeaderColorTo still use those.
    bool FAdaptiveColors = true;
    bool FAllowFlip = true;
    bool FAutoCollapse = false;
    TColor FBackgroundColor = vcl::clBtnFace;
    TFlipBackgroundStyle FBackgroundStyle = bsSolid;
    TColor FBorderColor = 0;
    // Also holds the accelerator that CMDialogChar looks for.
    String FCaption;
    // Empty means that FCaption is shown in both states.
    String FCaptionCollapsed;
    int FCaptionDeltaX = 0;
    int FCaptionDeltaY = 0;
    std::unique_ptr<vcl::TBitmap> FCollapseGlyph;
    // Shown while collapsed, FCollapseGlyph while expanded. The width of this one also reserves
    // the button's room in the header for both states and all button kinds.
    std::unique_ptr<vcl::TBitmap> FExpandGlyph;
    TColorScheme FColorScheme = csDefault;
    TDirection FDrawDirection = diLeftToRight;
    bool FExpanded = true;
    TFlipKind FFlipKind = fkHeaderAndButton;
    std::unique_ptr<vcl::TBitmap> FGlyph;
    TColor FHeaderColor = 0xC0C0C0;
    TColor FHeaderColorTo = 0x808080;
    TColor FHeaderHotColor = 0xB2B2B2;
    TColor FHeaderHotColorTo = 0x9E9E9E;
    bool FHeaderHotTrack = false;
    TColor FHeaderHotBorderColor = 0x808080;
    int FHeaderHotBorderSize = 1;
    // Height in pixels of the gradient at the top in the hsTopGradient style; below it the second
    // colour is solid.
    int FHeaderTopGradientSize = 4;
    // clNone means that no line is drawn.
    TColor FHeaderExpandedBottomLineColor = vcl::clNone;
    std::unique_ptr<vcl::TFont> FHeaderFont;
    // Together with the top margin this is the height of the collapsed panel.
    int FHeaderHeight = 18;
    THeaderStyle FHeaderStyle = hsSolid;
    int FIndent = 4;
    std::unique_ptr<TRgMargins> FInnerMargins;
    // True while the header font follows Font; HeaderFontChanged clears it when a change comes
    // from outside.
    bool FParentHeaderFont = true;
    String FRightCaption;
    bool FRightCaptionVisible = true;
    std::unique_ptr<vcl::TFont> FRightCaptionFont;
    vcl::TEllipsisPosition FRightCaptionEllipsis = vcl::epEndEllipsis;
    bool FShowButtons = true;
    bool FShowGlyph = true;
    bool FToggleTriangle = true;
    TColor FToggleTriangleColor = 0x444444;
    // TColor keeps blue in the high byte and red in the low one, so this is a blue with no red in
    // it.
    TColor FToggleTriangleHotColor = 0xC67200;
    int FToggleTriangleSize = 9;
    // Offsets in pixels for the triangle in each state, added to the button position that Paint
    // works out.
    int FTriangleExpandedDX = 0, FTriangleExpandedDY = 0;
    int FTriangleCollapsedDX = 0, FTriangleCollapsedDY = 0;
    bool FTransparentButtons = false;
    bool FTransparentGlyph = false;

    // Refreshed on each collapse and used on each expansion; it can lag behind the real height
    // while the panel is open.
    int FFullHeight = 200;
    // True only inside SetExpanded, to hold back repaints caused by its own resizing.
    bool FExpanding = false;
    // Tells HeaderFontChanged that the panel itself is copying a font.
    bool FHeaderFontUpdating = false;
    // What the last header paint showed, not what the pointer calls for now; comparing it with
    // HeaderLooksHot reveals whether a repaint is due.
    bool HotPainted = false;
    // Refreshed on entering and on each move, and read together with MouseInControl, so a header
    // is hot only while the pointer is in both.
    bool MouseInHeader = false;
    bool MouseInControl = false;
    // Whether a header paint now would show something hot: the hot header, or the triangle under the pointer.
    bool HeaderLooksHot() const;
};

} // namespace controls
