// styling/hooks/StdCtrlHooks.h: the standard controls of foreign windows (buttons, edits, list boxes,
// combo boxes and statics) painted in the style.
#pragma once
#include "styling/hooks/ScrollingHooks.h"

namespace styling {

// How a button is painted, from the button type in the low four style bits.
enum TSysButtonKind { bkPushButton, bkCheckBox, bkRadioButton, bkGroupBox, bkOwnerDrawn, bkSplitButton, bkCommandLink };
TSysButtonKind ButtonKind(LONG_PTR Style);

enum TSysCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TSysButtonStyleHook : public TMouseTrackSysControlStyleHook {
public:
    explicit TSysButtonStyleHook(HWND AHandle);

    void Paint(vcl::TCanvas* Canvas) override;
    void PaintBackground(vcl::TCanvas* Canvas) override;
    void PaintNC(vcl::TCanvas* Canvas) override;
    void WndProc(TMessage& Message) override;

    TSysButtonKind Kind() const { return ButtonKind(FSysControl->Style()); }
    TSysCheckBoxState CheckState() const;
    // The element a check box or radio button is drawn with now.
    vcl::TThemedButton CheckElement() const;
    // Where PaintCheckBox puts the box and the text (client coordinates), for the client rectangle R.
    void CheckLayout(const TRect& R, TRect& Box, TRect& Text) const;
    // The DT_ flags of a check box's or radio button's text.
    UINT CheckTextFlags() const;

    virtual void DrawCheckText(HDC DC, const rtl::String& Text, const vcl::TThemedElementDetails& Details, TRect R);
    virtual void PaintButton(vcl::TCanvas* Canvas);
    virtual void PaintCheckBox(vcl::TCanvas* Canvas);
    virtual void PaintRadioButton(vcl::TCanvas* Canvas) { PaintCheckBox(Canvas); }
    virtual void PaintGroupBox(vcl::TCanvas* Canvas);

protected:
    void Dispatch(TMessage& Message) override;
    void MouseLeave() override { Invalidate(); }
};

class TSysEditStyleHook : public TMouseTrackSysControlStyleHook {
public:
    explicit TSysEditStyleHook(HWND AHandle);
    TRect GetBorderWidths() override;
    void PaintNC(vcl::TCanvas* Canvas) override;
    void UpdateColors() override;

protected:
    void Dispatch(TMessage& Message) override;
    void MouseEnter() override { InvalidateNC(); }
    void MouseLeave() override { InvalidateNC(); }
};

class TSysListBoxStyleHook : public TSysScrollingStyleHook {
public:
    explicit TSysListBoxStyleHook(HWND AHandle);
    TRect GetBorderWidths() override;
    void UpdateColors() override;

protected:
    // A plain border (WS_BORDER without a client edge) is drawn here too: the hook takes the non-client
    // painting, so nobody else would.
    void PaintNCBorder(vcl::TCanvas* Canvas) override;
};

class TSysComboBoxStyleHook : public TMouseTrackSysControlStyleHook {
public:
    explicit TSysComboBoxStyleHook(HWND AHandle);
    void WndProc(TMessage& Message) override;
    void UpdateColors() override;

    vcl::TComboBoxStyle ComboStyle() const;
    bool IsDroppedDown() const;
    TRect DropButtonRect() const;
    bool MouseOnButton() const { return FMouseOnButton; }
    HWND ListHandle() const { return FListHandle; }
    HWND EditHandle() const { return FEditHandle; }
    ~TSysComboBoxStyleHook() override;

    // Asks the combo box to draw one item of a taken-over list: WM_DRAWITEM to the combo.
    virtual void DrawListBoxItem(vcl::TCanvas* Canvas, int Index, const TRect& R, bool Selected);
    // The window procedure of a taken-over list; it passes everything to the list's own one.
    virtual void ListBoxWndProc(TMessage& Message);
    virtual void DrawComboBox(vcl::TCanvas* Canvas);

protected:
    void Dispatch(TMessage& Message) override;
    void MouseEnter() override { Invalidate(); }
    void MouseLeave() override;
    bool IsChildHandle(HWND H) override { return FEditHandle && FEditHandle == H; }
    LRESULT CallDefaultListBoxProc(TMessage& Message);
    // A child made: the first is the list, taken over; the next the edit. The base procedure keeps
    // WM_PARENTNOTIFY for itself, so the drop-down list has its own hook instead.
    void WMParentNotify(TMessage& Message);

    bool FIgnoreStyleChanged = false;
    bool FMouseOnButton = false;
    HWND FEditHandle = nullptr;
    HWND FListHandle = nullptr;
    // The state of a taken-over list's scroll bar.
    vcl::TPoint FDownPos, FMovePos;
    int FDownSliderPos = 0, FOldIdx = 0, FInvsibleCount = 0, FSliderSize = 0;
    vcl::TThemedScrollBar FVSliderState = vcl::tsThumbBtnVertNormal;
    vcl::TThemedScrollBar FVUpState = vcl::tsArrowBtnUpNormal;
    vcl::TThemedScrollBar FVDownState = vcl::tsArrowBtnDownNormal;
    void* FListBoxInstance = nullptr;
    void* FDefListBoxProc = nullptr;
    int FListBoxTimerCode = 0;
    bool FListBoxUpBtnDown = false, FListBoxDownBtnDown = false;
    bool FListBoxTrackUpDown = false, FListBoxTrackDownDown = false;

private:
    void WMPaintCombo(TMessage& Message);
    static LRESULT CALLBACK ListBoxInstance(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
};

class TSysStaticStyleHook : public TSysStyleHook {
public:
    explicit TSysStaticStyleHook(HWND AHandle);
    void Paint(vcl::TCanvas* Canvas) override;
    void PaintNC(vcl::TCanvas* Canvas) override;
    void WndProc(TMessage& Message) override;
    void UpdateColors() override;

    bool IsTextStatic() const;
    bool IsFrameOrLineStatic() const;
    vcl::TTextFormat StaticTextFlags() const;

protected:
    TColor FUpdatedColor = 0;
};

// Icon, bitmap and metafile statics get no styling at all.
bool IsImageStatic(LONG_PTR Style);

// Registers "Button", "Edit", "ComboLBox", "ComboBox", "ListBox" and "Static" once, when the active
// style is available; the end unregisters them.
void RegisterStdCtrlStyleHooks();
void UnRegisterStdCtrlStyleHooks();

} // namespace styling
