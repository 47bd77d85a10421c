// controls/TrackBar.h: a horizontal slider over a real-valued range, with a minus box at the left and
// a plus box at the right, a progress bar from one end to the thumb, tick marks and images.
#pragma once
#include <cmath>

#include "controls/RgControls6.h"
#include "vcl/GraphUtil.h"
#include "vcl/ImgList.h"

namespace controls {

// The field that holds this starts at tpLeftToPosition, the second enumerator, so a value that is
// merely zeroed would mean tpHidden instead.
enum TKWRgTrackProgress { tpHidden, tpLeftToPosition, tpRightToPosition };
enum TKWRgTrackBarProgressFillMode { pfmDefault, pfmFull, pfmFullWithBorder, pfmHidden };
using TKWRgWheelEvent =
    rtl::TEvent<void(rtl::TObject* Sender, vcl::TShiftState Shift, double Position, vcl::TPoint MousePos, bool& Allow)>;
using TKWRgMouseWheel = rtl::TEvent<void(rtl::TObject* Sender, vcl::TMessage& Message)>;

// Settings are plain fields, and most setters written inline here pass through Store or
// StoreDisabled, which write the field and ask for a repaint only when the value differs. No
// rectangle is kept as a field: geometry comes from the Calc methods on request. A new setting
// that affects the look should follow the same pattern, or the control keeps showing the old state
// until something else repaints it.
class TKWRgTrackBar6 : public TRgStyledControl6 {
public:
    explicit TKWRgTrackBar6(rtl::TComponent* AOwner);

    double Min() const { return FMin; }
    void SetMin(double Value);
    double Max() const { return FMax; }
    void SetMax(double Value);
    // Gives the stored double as it is; no rounding to FPrecision happens on reading.
    double Position() const { return FPosition; }
    void SetPosition(double Value);
    double Step() const { return FStep; }
    // NaN and the infinities are dropped and the previous step stays in force. Zero and negative
    // steps are accepted, so code using FStep cannot take its sign for granted. Nothing is
    // repainted here, unlike in the setters built on Store.
    void SetStep(double Value) {
        if (std::isfinite(Value)) FStep = Value;
    }
    int Precision() const { return FPrecision; }
    // Changing the precision stores the number and repaints; this setter does not touch FPosition.
    void SetPrecision(int Value) { Store(FPrecision, Value); }
    TRgAppearanceStyle Style() const { return FStyle; }
    // Only the style field changes here. The individual colour fields keep their values, so
    // switching to another style and back loses none of them.
    void SetStyle(TRgAppearanceStyle Value) { Store(FStyle, Value); }
    int TrackHeight() const { return FTrackHeight; }
    // The value is raised to 1 before Store compares it, so the height never falls below one pixel
    // through this setter. With a height of 1, setting 0 or -5 becomes 1 again, compares equal and
    // causes no repaint.
    void SetTrackHeight(int Value) { Store(FTrackHeight, Value < 1 ? 1 : Value); }
    vcl::TColor TrackColor() const { return FTrackColor; }
    void SetTrackColor(vcl::TColor Value) { Store(FTrackColor, Value); }
    vcl::TColor TrackColorTo() const { return FTrackColorTo; }
    void SetTrackColorTo(vcl::TColor Value) { Store(FTrackColorTo, Value); }
    vcl::TGradientDirection TrackGradientDirection() const { return FTrackGradientDirection; }
    void SetTrackGradientDirection(vcl::TGradientDirection Value);
    vcl::TColor TrackBorderColor() const { return FTrackBorderColor; }
    void SetTrackBorderColor(vcl::TColor Value) { Store(FTrackBorderColor, Value); }
    vcl::TColor TrackDisabledColor() const { return FTrackDisabledColor; }
    // Goes through StoreDisabled, as do the other two disabled track colours: while the control is
    // enabled the new colour is stored without a repaint.
    void SetTrackDisabledColor(vcl::TColor Value) { StoreDisabled(FTrackDisabledColor, Value); }
    vcl::TColor TrackDisabledColorTo() const { return FTrackDisabledColorTo; }
    void SetTrackDisabledColorTo(vcl::TColor Value) { StoreDisabled(FTrackDisabledColorTo, Value); }
    vcl::TColor TrackDisabledBorderColor() const { return FTrackDisabledBorderColor; }
    void SetTrackDisabledBorderColor(vcl::TColor Value) { StoreDisabled(FTrackDisabledBorderColor, Value); }
    int ThumbWidth() const { return FThumbWidth; }
    // Thumb sizes are stored as given. The lower limit of 1 that SetTrackHeight applies has no
    // counterpart here, so zero and negative sizes reach the geometry code.
    void SetThumbWidth(int Value) { Store(FThumbWidth, Value); }
    int ThumbHeight() const { return FThumbHeight; }
    void SetThumbHeight(int Value) { Store(FThumbHeight, Value); }
    vcl::TColor ThumbColor() const { return FThumbColor; }
    void SetThumbColor(vcl::TColor Value) { Store(FThumbColor, Value); }
    vcl::TColor ThumbBorderColor() const { return FThumbBorderColor; }
    void SetThumbBorderColor(vcl::TColor Value) { Store(FThumbBorderColor, Value); }
    vcl::TColor ThumbHotColor() const { return FThumbHotColor; }
    void SetThumbHotColor(vcl::TColor Value) { Store(FThumbHotColor, Value); }
    vcl::TColor ThumbHotBorderColor() const { return FThumbHotBorderColor; }
    void SetThumbHotBorderColor(vcl::TColor Value) { Store(FThumbHotBorderColor, Value); }
    vcl::TColor ThumbDisabledColor() const { return FThumbDisabledColor; }
    // Uses plain Store, so a change asks for a repaint even while the control is enabled, unlike
    // the disabled track colours.
    void SetThumbDisabledColor(vcl::TColor Value) { Store(FThumbDisabledColor, Value); }
    vcl::TColor ThumbDisabledBorderColor() const { return FThumbDisabledBorderColor; }
    void SetThumbDisabledBorderColor(vcl::TColor Value) { Store(FThumbDisabledBorderColor, Value); }
    TKWRgTrackProgress ProgressLocation() const { return FProgressLocation; }
    void SetProgressLocation(TKWRgTrackProgress Value) { Store(FProgressLocation, Value); }
    TKWRgTrackBarProgressFillMode ProgressFillMode() const { return FProgressFillMode; }
    void SetProgressFillMode(TKWRgTrackBarProgressFillMode Value) { Store(FProgressFillMode, Value); }
    vcl::TColor ProgressColor() const { return FProgressColor; }
    void SetProgressColor(vcl::TColor Value);
    vcl::TColor ProgressColorTo() const { return FProgressColorTo; }
    void SetProgressColorTo(vcl::TColor Value) { Store(FProgressColorTo, Value); }
    vcl::TGradientDirection ProgressGradientDirection() const { return FProgressGradientDirection; }
    void SetProgressGradientDirection(vcl::TGradientDirection Value);
    vcl::TColor ProgressDisabledColor() const { return FProgressDisabledColor; }
    void SetProgressDisabledColor(vcl::TColor Value) { Store(FProgressDisabledColor, Value); }
    vcl::TColor ProgressDisabledBorderColor() const { return FProgressDisabledBorderColor; }
    void SetProgressDisabledBorderColor(vcl::TColor Value) { Store(FProgressDisabledBorderColor, Value); }
    bool SignMinusVisible() const { return FSignMinusVisible; }
    void SetSignMinusVisible(bool Value) { Store(FSignMinusVisible, Value); }
    bool SignPlusVisible() const { return FSignPlusVisible; }
    void SetSignPlusVisible(bool Value) { Store(FSignPlusVisible, Value); }
    int SignsRectWidth() const { return FSignsRectWidth; }
    void SetSignsRectWidth(int Value) { Store(FSignsRectWidth, Value); }
    int SignsRectHeight() const { return FSignsRectHeight; }
    void SetSignsRectHeight(int Value) { Store(FSignsRectHeight, Value); }
    vcl::TColor SignsRectColor() const { return FSignsRectColor; }
    void SetSignsRectColor(vcl::TColor Value) { Store(FSignsRectColor, Value); }
    vcl::TColor SignsRectBackgroundColor() const { return FSignsRectBackgroundColor; }
    void SetSignsRectBackgroundColor(vcl::TColor Value) { Store(FSignsRectBackgroundColor, Value); }
    bool SignsRectTransparent() const { return FSignsRectTransparent; }
    void SetSignsRectTransparent(bool Value) { Store(FSignsRectTransparent, Value); }
    bool SignsTransparentBackground() const { return FSignsTransparentBackground; }
    void SetSignsTransparentBackground(bool Value) { Store(FSignsTransparentBackground, Value); }
    vcl::TColor SignsColor() const { return FSignsColor; }
    void SetSignsColor(vcl::TColor Value) { Store(FSignsColor, Value); }
    int SignsWidth() const { return FSignsWidth; }
    void SetSignsWidth(int Value) { Store(FSignsWidth, Value); }
    int SignsHeight() const { return FSignsHeight; }
    void SetSignsHeight(int Value) { Store(FSignsHeight, Value); }
    bool TickMarks() const { return FTickMarks; }
    void SetTickMarks(bool Value) { Store(FTickMarks, Value); }
    int TickFrequency() const { return FTickFrequency; }
    // Zero and negative values are stored unchanged, so code that steps or divides by this field
    // cannot rely on it being positive.
    void SetTickFrequency(int Value) { Store(FTickFrequency, Value); }
    int TickTopMargin() const { return FTickTopMargin; }
    void SetTickTopMargin(int Value) { Store(FTickTopMargin, Value); }
    int TickSize() const { return FTickSize; }
    void SetTickSize(int Value) { Store(FTickSize, Value); }
    vcl::TColor TickMarkColor() const { return FTickMarkColor; }
    void SetTickMarkColor(vcl::TColor Value) { Store(FTickMarkColor, Value); }
    vcl::TCustomImageList* Images() const { return FImages; }
    void SetImages(vcl::TCustomImageList* Value);
    int ImagesDistance() const { return FImagesDistance; }
    void SetImagesDistance(int Value) { Store(FImagesDistance, Value); }

    // Geometry, in client coordinates.
    vcl::TRect CalcContentRect();
    // The results are returned by value, so altering a returned rectangle does not move anything
    // in the control.
    vcl::TRect CalcMinusRect();
    vcl::TRect CalcPlusRect();
    vcl::TRect CalcTrackRect();
    vcl::TPoint CalcThumbSize();
    vcl::TRect CalcThumbRect();
    vcl::TRect CalcTrackHitRect();
    vcl::TRect CalcProgressRect();
    double GetPositionAtPos(int X, int Y);
    // Read-only from outside: the state is changed through the private SetState.
    TRgButtonState State() const { return FState; }

    rtl::TNotifyEvent OnChange;
    // The control's own wheel events (they stand in for the control base's of the same names).
    TKWRgWheelEvent OnMouseWheelDown;
    // Shares its type with OnMouseWheelDown. Position is passed by value, so a handler cannot move
    // the thumb by assigning to it; Allow is a reference and is the handler's way to answer.
    TKWRgWheelEvent OnMouseWheelUp;
    // Passes the message itself by reference, so a handler can change its fields, including the
    // result.
    TKWRgMouseWheel OnMouseWheel;

protected:
    void Paint() override;
    void Dispatch(vcl::TMessage& Message) override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    // Key comes by reference; by VCL convention an override sets it to 0 to mark the key as used.
    void KeyDown(WORD& Key, vcl::TShiftState Shift) override;
    bool DoMouseWheelDown(vcl::TShiftState Shift, const vcl::TPoint& MousePos) override;
    bool DoMouseWheelUp(vcl::TShiftState Shift, const vcl::TPoint& MousePos) override;
    // The VCL calls this when another component is inserted or removed, which matters here because
    // FImages is a plain pointer to a component that can be destroyed before this control.
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
    // A descendant that overrides this must call the inherited version, or OnChange handlers are
    // not told.
    virtual void DoChange() { OnChange(this); }

private:
    // T is deduced from both arguments, so the field and the value must have exactly the same
    // type; passing a double for an int field fails to compile instead of being narrowed. The
    // early return keeps repeated assignments of one value from causing repaints. No range check
    // is made, so limits must be applied by the caller, as SetTrackHeight does.
    template <class T> void Store(T& Field, T Value) {
        if (Field == Value) return;
        Field = Value;
        Invalidate();
    }
    // Meant for fields that show only in the disabled look: the value is always stored, but a
    // repaint is requested only if the control is disabled at that moment. Using it for a field
    // that also shows while enabled would leave the old look on screen.
    template <class T> void StoreDisabled(T& Field, T Value) {
        if (Field == Value) return;
        Field = Value;
        if (!Enabled()) Invalidate();
    }
    // The event is a parameter, so one routine can serve both wheel directions.
    bool DoWheel(const TKWRgWheelEvent& Event, vcl::TShiftState Shift, const vcl::TPoint& MousePos);
    void SetState(TRgButtonState Value);
    void InvalidateThumbAndProgress();
    vcl::TRect DrawnProgressRect(vcl::TRect R) const;  // R grown as the fill mode draws it
    // With the defaults this is 5 - 1 = 4. It is 0 when both ends are equal, so check it before
    // dividing by it.
    double Range() const { return FMax - FMin; }
    int ValueToX(const vcl::TRect& Track, double V) const;
    void DrawSign(const vcl::TRect& Box, bool Plus);
    void DrawTicks(const vcl::TRect& Track);
    void DrawImages(const vcl::TRect& Track);
    void DrawProgress(vcl::TRect R);

    // The defaults put the position at the lower end, four steps of 1 away from the upper one.
    double FMin = 1.0, FMax = 5.0, FPosition = 1.0, FStep = 1.0;
    int FPrecision = 0;
    TRgAppearanceStyle FStyle = stUserDefined;
    int FTrackHeight = 6;
    // A TColor holds its bytes in the order blue, green, red. The greys used here read the same
    // either way, but other colours copied from RGB notation need their outer bytes swapped.
    vcl::TColor FTrackColor = 0x808080, FTrackColorTo = vcl::clNone;
    vcl::TGradientDirection FTrackGradientDirection = vcl::gdVertical;
    vcl::TColor FTrackBorderColor = 0x808080;
    vcl::TColor FTrackDisabledColor = 0xC0C0C0, FTrackDisabledColorTo = vcl::clNone, FTrackDisabledBorderColor = 0x808080;
    // The default thumb is 13 pixels high against a track of 6, so it stands out beyond the track.
    int FThumbWidth = 8, FThumbHeight = 13;
    vcl::TColor FThumbColor = vcl::clHighlight, FThumbBorderColor = vcl::clHighlight;
    vcl::TColor FThumbHotColor = vcl::clHighlight, FThumbHotBorderColor = vcl::clHighlight;
    vcl::TColor FThumbDisabledColor = 0x808080, FThumbDisabledBorderColor = 0x808080;
    TKWRgTrackProgress FProgressLocation = tpLeftToPosition;
    TKWRgTrackBarProgressFillMode FProgressFillMode = pfmDefault;
    vcl::TColor FProgressColor = vcl::clHighlight, FProgressColorTo = vcl::clNone;
    vcl::TGradientDirection FProgressGradientDirection = vcl::gdVertical;
    vcl::TColor FProgressDisabledColor = 0x808080, FProgressDisabledBorderColor = 0x808080;
    bool FSignMinusVisible = true, FSignPlusVisible = true;
    int FSignsRectWidth = 14, FSignsRectHeight = 14;
    vcl::TColor FSignsRectColor = 0x808080, FSignsRectBackgroundColor = vcl::clBtnFace;
    bool FSignsRectTransparent = false, FSignsTransparentBackground = false;
    vcl::TColor FSignsColor = 0x808080;
    // Both differences to the 14 by 14 box are even, so a centred 8 by 2 mark has equal margins: 3
    // pixels at each side, 6 above and below.
    int FSignsWidth = 8, FSignsHeight = 2;
    bool FTickMarks = true;
    int FTickFrequency = 1, FTickTopMargin = 3, FTickSize = 3;
    vcl::TColor FTickMarkColor = 0xC0C0C0;
    // Not owned: the class declares no destructor that would free the list. Null means that no
    // images are set.
    vcl::TCustomImageList* FImages = nullptr;
    int FImagesDistance = 4;
    // The only field without an initialiser here, so its starting value depends on its type's own
    // default or on the constructor.
    TRgButtonState FState;
};

} // namespace controls
