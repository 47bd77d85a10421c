// toolbars/BarDock.h: docks that hold bars in rows at a form's edges, the dockable window every bar
// derives from (docked, floating in a small frame of its own, or standing on a form), that frame,
// and the modal loops that drag a bar between docks and size a floating one.
#pragma once
#include "toolbars/BarCommon.h"
#include "toolbars/BarHook.h"
#include "toolbars/BarItem.h"

#include "rtl/Classes.h"
#include "rtl/Event.h"
#include "rtl/SysUtils.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

namespace bars {

// Ties a bar's placement to three objects that refer to one another by raw pointer. A dockable
// window keeps its current, default and last dock and its floating frame, a dock lists its windows
// twice (those that belong and those shown), and the frame points back at its window. A change of
// placement therefore touches both sides and has to keep them in step. Docks lay windows out by
// row and position, while concrete bars supply the content size through the pure virtual
// ArrangeContents and GetBaseSize. Counters on docks and windows let several changes be made
// before the layout or the events catch up.
class TBarDock;
class TBarCustomDockableWindow;
class TBarFloatingWindowParent;

// ---- types of the unit ----

enum TBarDockPosition { dpTop, dpBottom, dpLeft, dpRight };
enum TBarDockBoundLinesValues { blTop, blBottom, blLeft, blRight };
using TBarDockBoundLines = rtl::TSet<TBarDockBoundLinesValues>;
// The four dock positions reduce to two kinds here, because layout depends on direction rather
// than on the edge. It is the same split that TBarDock::Vertical makes: dpLeft and dpRight are
// vertical.
enum TBarDockKind { dkNotDocked, dkFloating, dkTopBottom, dkLeftRight };
enum TBarShrinkMode { tbsmNone, tbsmWrap, tbsmChevron };
enum TBarDockMode { dmCanFloat, dmCannotFloat, dmCannotFloatOrChangeDocks };
enum TBarDragHandleStyle { dhDouble, dhNone, dhSingle };
using TBarDockableTo = rtl::TSet<TBarDockPosition>;
enum TBarFloatingMode { fmOnTopOfParentForm, fmOnTopOfAllForms };
enum TBarDockableWindowStyle { tbdsResizeEightCorner, tbdsResizeClipCursor };
using TBarDockableWindowStyles = rtl::TSet<TBarDockableWindowStyle>;
// Has the same order as the Windows sizing hit codes, which run from HTLEFT (10) to HTBOTTOMRIGHT
// (17). For example, twshTopLeft is 3, and 10 + 3 gives 13, which is HTTOPLEFT. Reordering the
// names would lose that match.
enum TBarSizeHandle { twshLeft, twshRight, twshTop, twshTopLeft, twshTopRight, twshBottom, twshBottomLeft, twshBottomRight };
enum TBarFramePart { tbfpBorder, tbfpCaption, tbfpCloseButton };
using TBarFrameParts = rtl::TSet<TBarFramePart>;

using TBarInsertRemoveEvent = rtl::TEvent<void(rtl::TObject* Sender, bool Inserting, TBarCustomDockableWindow* Bar)>;
using TBarRequestDockEvent = rtl::TEvent<void(rtl::TObject* Sender, TBarCustomDockableWindow* Bar, bool& Accept)>;
using TBarDockChangingEvent = rtl::TEvent<void(rtl::TObject* Sender, bool Floating, TBarDock* DockingTo)>;

// Non-client hit codes of the framework.
constexpr int HT_TB2k_Border = 2000;  // docked drag handle
// These codes lie far above the system's own HT values. Windows passes the WM_NCHITTEST result on
// as the wParam of the non-client mouse messages, so a handler can tell a press on the close
// button from one on the handle.
constexpr int HT_TB2k_Close = 2001;   // close button
constexpr int HT_TB2k_Caption = 2002; // floating caption

// The messages of the dock's errors.
inline const char16_t* const STBarDockCannotChangePosition =
    u"Cannot change Position of a TBarDock if it already contains controls";
inline const char16_t* const STBarDockParentNotAllowed =
    u"A TBarDock control cannot be placed inside a tool window or another TBarDock";
// The %s takes one string argument, so this text has to go through a formatting call before it is
// shown.
inline const char16_t* const STBarDockNoParentForm = u"Control '%s' has no parent window";

// ---- metrics ----

int DockedBorderWidth();
// Takes the two settings by value instead of a window, so a thickness can be worked out for
// settings that no window has yet.
int DragHandleThickness(bool CloseButtonWhenDocked, TBarDragHandleStyle DragHandleStyle);
int DragHandleBarOffset(bool CloseButtonWhenDocked, TBarDragHandleStyle DragHandleStyle);
int SmallCaptionHeight();

// ---- unit routines ----

TBarDockKind DockKindOf(TBarDock* Dock, bool Floating);
// Orders by DockRow, then DockPos; a stable sort keeps list order among equals.
bool DockOrderCompare(TBarCustomDockableWindow* A, TBarCustomDockableWindow* B);
bool ShownOnDock(TBarDock* Dock, TBarCustomDockableWindow* Window);
vcl::TCustomForm* ParentFormOf(vcl::TControl* Window);
vcl::TCustomForm* RequireParentForm(vcl::TControl* Window);
// The class library has no MDI client window here: a form is its own MDI parent.
vcl::TCustomForm* MDIParentOf(vcl::TCustomForm* Form);
// An owner is not a parent. Windows keeps an owned top-level window above its owner in the Z order
// and destroys it together with the owner.
void SetWindowOwner(HWND Wnd, HWND Owner);
HWND FindOtherThreadWindow(HWND Wnd);
bool IsWindowInChain(HWND A, HWND W);
void RedrawWholeWindow(HWND Wnd);
// Tracks a press on a close button until release; StateProc hears whether the pointer is over it.
// True only for a release over the button.
bool TrackCloseButton(HWND Wnd, const TRect& ScreenRect, const std::function<void(bool Pressed)>& StateProc);

// ---- shared background ----

class TBarBasicBackground : public rtl::TComponent {
public:
    using rtl::TComponent::TComponent;
    virtual void PaintTo(HDC DC, const TRect& DrawRect) = 0;
    virtual HPALETTE GetPalette() = 0;
    // Proc is also the only thing RemoveChangeListener receives to find the entry, so a listener
    // has to hand over the same event value both times. A listener that goes away without removing
    // itself would leave a call into a dead object.
    virtual void AddChangeListener(const rtl::TNotifyEvent& Proc) = 0;
    virtual void SystemColorsChanged() = 0;
    virtual void RemoveChangeListener(const rtl::TNotifyEvent& Proc) = 0;
    virtual bool InUse() = 0;
};

// ---- the dock ----

class TBarDock : public vcl::TCustomControl {
public:
    explicit TBarDock(rtl::TComponent* AOwner);
    ~TBarDock() override;

    void ArrangeToolbars();
    // Works with the counter FDisableArrangeToolbars, so pairs can nest. Every call needs its
    // matching EndUpdate, also when an exception leaves the block.
    void BeginUpdate();
    void EndUpdate();
    int GetCurrentRowSize(int Row, bool& AFullSize);
    // ExcludeControl lets the row be measured as if that window were not in it, which matters when
    // the window being placed is already a member of the row.
    int GetMinRowSize(int Row, TBarCustomDockableWindow* ExcludeControl);
    int GetHighestRow(bool HighestEffective);
    // Indexes the shown windows, not DockList. A bad index throws std::out_of_range. That includes
    // negative ones, because the cast turns -1 into the largest size_t value. An index holds only
    // until the visible list changes.
    TBarCustomDockableWindow* Toolbars(int Index) const { return DockVisibleList.at(size_t(Index)); }
    // Counts shown windows only, so it is the upper bound for Toolbars: with three shown, the
    // valid indexes are 0 to 2. A hidden window that belongs to the dock is found only through
    // DockList.
    int ToolbarCount() const { return int(DockVisibleList.size()); }
    int RowAtPosition(int Pos);
    bool AnyToolbarShown();
    void UpdateDockList(bool Insert, TBarCustomDockableWindow* Bar);
    void UpdateVisibleList(TBarCustomDockableWindow* Bar, bool ForceRemove);
    void AdoptEffectivePositions();
    void RepaintBackground();
    void RelayToFloatingBars(vcl::TMessage& Message);
    bool Vertical() const { return FPosition == dpLeft || FPosition == dpRight; }

    TBarDockPosition Position() const { return FPosition; }
    // The position decides whether rows run across or down, and the windows already on the dock
    // are laid out for one direction. STBarDockCannotChangePosition is the error text for a change
    // that comes too late.
    void SetPosition(TBarDockPosition Value);
    bool AllowDrag() const { return FAllowDrag; }
    void SetAllowDrag(bool Value);
    TBarDockBoundLines BoundLines() const { return FBoundLines; }
    void SetBoundLines(TBarDockBoundLines Value);
    TBarBasicBackground* Background() const { return FBackground; }
    void SetBackground(TBarBasicBackground* Value);
    bool BackgroundOnToolbars() const { return FBkgOnToolbars; }
    void SetBackgroundOnToolbars(bool Value);
    bool FixAlign() const { return FFixAlign; }
    void SetFixAlign(bool Value);
    bool LimitToOneRow() const { return FLimitToOneRow; }
    void SetLimitToOneRow(bool Value);
    bool CommitNewPositions() const { return FCommitNewPositions; }
    // Only stores the flag and starts no new arrangement, so a change has no effect until later
    // code reads it.
    void SetCommitNewPositions(bool Value) { FCommitNewPositions = Value; }
    // Returns a stored number, unlike the method of the same name on the dockable window, which
    // asks a virtual method at each call. The stored value has to be refreshed whenever the border
    // or its lines change.
    int NonClientWidth() const { return FNonClientWidth; }
    int NonClientHeight() const { return FNonClientHeight; }

    TBarInsertRemoveEvent OnInsertRemoveBar;
    TBarRequestDockEvent OnRequestDock;

    // The entries are plain pointers and the vector frees nothing. A window has to leave this list
    // and DockVisibleList before it is destroyed, or the next arrangement would follow a dangling
    // pointer.
    std::vector<TBarCustomDockableWindow*> DockList;        // every window that belongs to the dock
    std::vector<TBarCustomDockableWindow*> DockVisibleList; // the windows shown on it, in order

    virtual void DrawBackground(HDC DC, const TRect& DrawRect);
    virtual bool BackgroundInUse();
    HPALETTE GetPalette() override;
    void SetParent(vcl::TWinControl* AParent) override;

protected:
    void Loaded() override;
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
    void AlignControls(vcl::TControl* AControl, TRect& Rect) override;
    void CreateParams(vcl::TCreateParams& Params) override;
    void Paint() override;
    void Dispatch(vcl::TMessage& Message) override;
    void PaintNonClient(bool DrawToDC, HDC DC, HRGN Clip);
    void SetDockSize(int W, int H);
    // Has the signature of rtl::TNotifyEvent, so it can be registered as the listener of a
    // background that several docks share.
    void BackgroundChangeNotify(rtl::TObject* Sender);

private:
    // Only declared here, so its layout can change without touching this header. Code that creates
    // or reads one needs the full definition.
    struct TPosDataRec;
    void UpdateNonClientSize();
    void RefreshFrame();

    TBarDockPosition FPosition = dpTop;
    bool FAllowDrag = true;
    TBarDockBoundLines FBoundLines;
    TBarBasicBackground* FBackground = nullptr;
    bool FBkgOnToolbars = true;
    bool FFixAlign = false;
    bool FCommitNewPositions = false;
    bool FLimitToOneRow = false;
    // A count rather than a flag, so that an inner update block ending does not release an outer
    // one. Zero means arranging is allowed.
    int FDisableArrangeToolbars = 0;
    // Needs no count: however many requests arrive while arranging is held back, one pass at the
    // end covers them all.
    bool FArrangeToolbarsNeeded = false;
    int FNonClientWidth = 0;
    int FNonClientHeight = 0;
};

// ---- position data ----

struct TBarReadPositionData {
    // An unassigned std::function throws std::bad_function_call when called, so both readers have
    // to be set before the record is given to code that uses them. Default is the value to fall
    // back on, and its type matches the result.
    std::function<int(const String& ToolbarName, const String& Value, int Default, void* ExtraData)> ReadIntProc;
    std::function<String(const String& ToolbarName, const String& Value, const String& Default, void* ExtraData)>
        ReadStringProc;
    // Passed to the callbacks as their last argument. The record does not own what it points to,
    // so the caller has to keep that alive while the record is in use.
    void* ExtraData = nullptr;
};
// The counterpart of the read record: the callbacks take Data in place of a default and return
// nothing, so a failure to write can be reported only by an exception or through ExtraData.
struct TBarWritePositionData {
    std::function<void(const String& ToolbarName, const String& Value, int Data, void* ExtraData)> WriteIntProc;
    std::function<void(const String& ToolbarName, const String& Value, const String& Data, void* ExtraData)>
        WriteStringProc;
    void* ExtraData = nullptr;
};

// The frame class a dockable window floats in: the class library's `class of`, a factory with the type.
struct TBarFloatingWindowParentClass {
    // Compare the type_info objects with ==, not their addresses, because the language does not
    // promise one address for each type. Null means no class has been chosen, and Create is then
    // null too.
    const std::type_info* Type = nullptr;
    TBarFloatingWindowParent* (*Create)() = nullptr;
    // T has to derive from TBarFloatingWindowParent and have a constructor that accepts a null
    // owner, otherwise the lambda does not compile. Of<TBarFloatingWindowParent>() gives the plain
    // frame.
    template <class T> static TBarFloatingWindowParentClass Of() {
        // The type_info object lives until the program ends, so keeping its address is fine. The
        // lambda captures nothing, and that is what lets it convert to the plain function pointer
        // in Create.
        return {&typeid(T), []() -> TBarFloatingWindowParent* {
                    // With a null owner no component frees the frame, so whoever calls Create
                    // becomes responsible for it.
                    T* frame = new T(nullptr);
                    // Runs only after the constructor of T has finished, so overrides in T see a
                    // complete object. A C++ constructor does not make this call by itself, and a
                    // frame built with a bare new would miss it.
                    frame->AfterConstruction();
                    return frame;
                }};
    }
};

// ---- the dockable window ----

class TBarCustomDockableWindow : public vcl::TCustomControl {
public:
    explicit TBarCustomDockableWindow(rtl::TComponent* AOwner);
    ~TBarCustomDockableWindow() override;

    void BeginUpdate();
    void EndUpdate();
    void MoveOnScreen(bool OnlyIfFullyOffscreen);
    bool IsMovable();
    void BeginMoving(int InitX, int InitY);
    void BeginSizing(TBarSizeHandle ASizeHandle);
    // S is both input and result: the caller puts in a size and finds it enlarged by the docked
    // border. LeftRight selects the layout for a vertical dock, where the handle sits on a
    // different side.
    void AddDockedNCAreaToSize(TPoint& S, bool LeftRight);
    void AddFloatingNCAreaToSize(TPoint& S);
    void GetDockedNCArea(TPoint& TopLeft, TPoint& BottomRight, bool LeftRight);
    void GetFloatingNCArea(TPoint& TopLeft, TPoint& BottomRight);
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetParent(vcl::TWinControl* AParent) override;
    void ToggleFloating();
    bool QueryCloseAndHide();
    void RecalcArrangement();
    virtual void ReadPositionData(const TBarReadPositionData& Data) { (void)Data; }
    // Not virtual and empty, so a descendant cannot hook into it by overriding. Only
    // ReadPositionData and WritePositionData offer that.
    void DoneReadingPositionData(const TBarReadPositionData& Data) { (void)Data; }
    virtual void WritePositionData(const TBarWritePositionData& Data) { (void)Data; }
    void AddDockForm(vcl::TCustomForm* Form);
    void RemoveDockForm(vcl::TCustomForm* Form);

    // Placement.
    bool Docked() const { return FDocked; }
    TBarDock* CurrentDock() const { return FCurrentDock; }
    void SetCurrentDock(TBarDock* Value);
    TBarDock* DefaultDock() const { return FDefaultDock; }
    void SetDefaultDock(TBarDock* Value);
    TBarDock* LastDock() const { return FLastDock; }
    void SetLastDock(TBarDock* Value);
    bool Floating() const { return FFloating; }
    void SetFloating(bool Value);
    TPoint FloatingPosition() const { return FFloatingPosition; }
    void SetFloatingPosition(const TPoint& Value);
    TBarFloatingWindowParent* FloatParent() const { return FFloatParent; }
    int DockPos() const { return FDockPos; }
    void SetDockPos(int Value);
    int DockRow() const { return FDockRow; }
    void SetDockRow(int Value);
    int EffectiveDockPos() const { return FEffectiveDockPos; }
    int EffectiveDockRow() const { return FEffectiveDockRow; }
    int CurrentSize() const { return FCurrentSize; }
    bool DragMode() const { return FDragMode; }
    bool DragSplitting() const { return FDragSplitting; }
    // Calls the virtual GetNonClientSize each time. Code that needs width and height together can
    // call that once and use X and Y.
    int NonClientWidth() { return GetNonClientSize().X; }
    int NonClientHeight() { return GetNonClientSize().Y; }

    // Options.
    bool ActivateParent() const { return FActivateParent; }
    void SetActivateParent(bool Value) { FActivateParent = Value; }
    bool AutoResize() const { return FAutoResize; }
    void SetAutoResize(bool Value);
    vcl::TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(vcl::TBorderStyle Value);
    bool CloseButton() const { return FCloseButton; }
    void SetCloseButton(bool Value);
    bool CloseButtonWhenDocked() const { return FCloseButtonWhenDocked; }
    void SetCloseButtonWhenDocked(bool Value);
    TBarDockableTo DockableTo() const { return FDockableTo; }
    // Only stores the set. A window already on a dock that is no longer permitted stays there, and
    // the new set counts from the next time it is read. SetDockMode works the same way.
    void SetDockableTo(TBarDockableTo Value) { FDockableTo = Value; }
    TBarDockMode DockMode() const { return FDockMode; }
    void SetDockMode(TBarDockMode Value) { FDockMode = Value; }
    TBarDragHandleStyle DragHandleStyle() const { return FDragHandleStyle; }
    void SetDragHandleStyle(TBarDragHandleStyle Value);
    TBarFloatingMode FloatingMode() const { return FFloatingMode; }
    void SetFloatingMode(TBarFloatingMode Value);
    bool FullSize() const { return FFullSize; }
    void SetFullSize(bool Value);
    bool HideWhenInactive() const { return FHideWhenInactive; }
    void SetHideWhenInactive(bool Value);
    bool Resizable() const { return FResizable; }
    void SetResizable(bool Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    bool SmoothDrag() const { return FSmoothDrag; }
    void SetSmoothDrag(bool Value) { FSmoothDrag = Value; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool UseLastDock() const { return FUseLastDock; }
    void SetUseLastDock(bool Value);
    TBarDockableWindowStyles DockableWindowStyles() const { return FDockableWindowStyles; }
    void SetDockableWindowStyles(TBarDockableWindowStyles Value) { FDockableWindowStyles = Value; }
    bool InactiveCaption() const { return FInactiveCaption; }

    bool HasParent() const override;
    HPALETTE GetPalette() override;
    rtl::TComponent* GetParentComponent() const override;

    rtl::TNotifyEvent OnClose;
    rtl::TNotifyEvent OnDockChanged;
    rtl::TNotifyEvent OnMove;
    rtl::TNotifyEvent OnRecreated;
    rtl::TNotifyEvent OnRecreating;
    rtl::TNotifyEvent OnVisibleChanged;
    vcl::TCloseQueryEvent OnCloseQuery;
    TBarDockChangingEvent OnDockChanging;
    TBarDockChangingEvent OnDockChangingHidden;

    // Own virtual operations.
    virtual TPoint GetNonClientSize();
    virtual void HitTestChildControls(const TPoint& P, bool& Found);
    // Receives the present kind and the intended placement separately, so a drag can ask for the
    // size on another dock before the window has moved. An override should therefore rely on
    // NewFloating and NewDock, not on the window's current fields, for the target.
    virtual TPoint ArrangeContents(bool CanMoveControls, TBarDockKind CurrentKind, bool NewFloating, TBarDock* NewDock) = 0;
    virtual void PaintDockedNCArea(bool DrawToDC, HDC DC, HRGN Clip);
    virtual void GetBaseSize(TPoint& ASize) = 0;
    virtual TRect DockedCloseButtonRect(bool LeftRight);
    // The base version leaves the argument untouched, so the caller has to give it a starting
    // value before the call. An override may change just what it needs.
    virtual void GetMinimumLength(int& AMinimumSize) { (void)AMinimumSize; }
    // As the base version writes nothing, all four limits keep the values the caller put in. An
    // override that sets only MinClientWidth leaves the other three at those values.
    virtual void GetSizeLimits(int& MinClientWidth, int& MinClientHeight, int& MaxClientWidth, int& MaxClientHeight) {
        (void)MinClientWidth; (void)MinClientHeight; (void)MaxClientWidth; (void)MaxClientHeight;
    }
    virtual TBarShrinkMode GetShrinkMode() { return tbsmNone; }
    virtual void BoundsSizeChanging(int AWidth, int AHeight) { (void)AWidth; (void)AHeight; }
    virtual TPoint GetFloatingBorderSize();

    // Dynamic operations.
    virtual bool IsChildTransparent(vcl::TControl* Ctl) { (void)Ctl; return false; }
    virtual void DockChangingHidden(bool Floating, TBarDock* DockingTo);
    // Lets a descendant float in its own frame class by returning
    // TBarFloatingWindowParentClass::Of with that type. The caller needs to know only the common
    // base.
    virtual TBarFloatingWindowParentClass FloatingParentClass();
    virtual void PrepareAfterLoad() {}
    virtual void SizingStarted(TBarSizeHandle SizeHandle) { (void)SizeHandle; }
    virtual void SizingEnded() {}
    // NewRect is passed by reference, so an override can adjust the rectangle during sizing, for
    // example to snap it to whole rows. OrigRect is const and serves for comparison.
    virtual void SizingTracked(TRect& NewRect, const TRect& OrigRect) { (void)NewRect; (void)OrigRect; }
    virtual void SizingAccepted() {}

    // Visibility while floating.
    bool ShouldBeShown();
    void SyncVisibility();
    void SyncTopmost();
    void RefreshCaptionState();

protected:
    // The dock and the frame can reach the protected fields directly, without going through the
    // setters. A change to the meaning of a field here has to be checked in both of those classes
    // as well.
    friend class TBarDock;
    friend class TBarFloatingWindowParent;

    void Loaded() override;
    // "SavedAtRunTime": written (true) whenever the form is written outside design time.
    void DefineProperties(rtl::TFiler* Filer) override;
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
    void Dispatch(vcl::TMessage& Message) override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;

    bool SizesItself();
    void ApplyArrangedSize(TPoint Size);
    void DoMoved();
    void SendNCContextMenu(int X, int Y);
    void RedrawDockedNCArea();
    void ClearCloseHover();
    void SetCloseButtonDown(bool Pressed);
    // Windows recalculates the client area only on a size change or when a frame change is
    // announced. A new border or handle style alone would leave the old client rectangle in place.
    void RefreshFrame();
    void ArrangeDock();
    void UpdateThreadFloatingList(bool Floating);
    TRect DockBackgroundRect(bool ClientCoords);
    void DockFreed(TBarDock* Dock);

    // Message handlers.
    void WMNCCalcSize(vcl::TMessage& Message);
    // Its result comes back as the wParam of the non-client button and mouse move messages. The
    // codes returned here therefore decide what WMNCLButtonDown and WMNCMouseMove get to see.
    void WMNCHitTest(vcl::TMessage& Message);
    void WMSetCursorMsg(vcl::TMessage& Message);
    void WMNCLButtonDown(vcl::TMessage& Message);
    void WMNCLButtonDblClk(vcl::TMessage& Message);
    void WMNCMouseMove(vcl::TMessage& Message);
    void WMMoveMsg(vcl::TMessage& Message);
    void RepaintInPlace();
    void WMEraseBkgndMsg(vcl::TMessage& Message);
    // In the VCL this message follows the actual showing state, which also changes when a parent
    // is hidden or shown. CM_VISIBLECHANGED follows the control's own Visible property, so one can
    // arrive without the other.
    void CMShowingChangedMsg(vcl::TMessage& Message);
    void CMVisibleChangedMsg(vcl::TMessage& Message);
    void WMContextMenuMsg(vcl::TMessage& Message);

    bool FAutoResize = true;
    // Starts at -1, which is no real offset, whereas FEffectiveDockPos starts at 0. The pair
    // separates the position asked for from the one in effect.
    int FDockPos = -1;
    int FDockRow = 0;
    int FEffectiveDockPos = 0;
    // Starts at -1 while FDockRow starts at 0, so before the first arrangement the effective row
    // cannot be mistaken for row 0.
    int FEffectiveDockRow = -1;
    bool FDocked = false;
    // This pointer, FDefaultDock and FLastDock can all name the same dock, and none of them owns
    // it. When a dock is destroyed, each of the three has to be checked, not just the first match.
    TBarDock* FCurrentDock = nullptr;
    TBarDock* FDefaultDock = nullptr;
    TBarDock* FLastDock = nullptr;
    int FCurrentSize = 0;
    bool FFloating = false;
    bool FActivateParent = true;
    bool FHideWhenInactive = true;
    bool FCloseButton = true;
    bool FCloseButtonWhenDocked = false;
    bool FFullSize = false;
    bool FResizable = true;
    bool FShowCaption = true;
    bool FStretch = false;
    bool FUseLastDock = true;
    vcl::TBorderStyle FBorderStyle = vcl::bsSingle;
    TBarDockMode FDockMode = dmCanFloat;
    TBarDragHandleStyle FDragHandleStyle = dhSingle;
    TBarDockableTo FDockableTo{dpTop, dpBottom, dpLeft, dpRight};
    TBarFloatingMode FFloatingMode = fmOnTopOfParentForm;
    bool FSmoothDrag = true;
    TBarDockableWindowStyles FDockableWindowStyles;
    int FLastRowSize = 0;
    bool FInsertRowBefore = false;
    int FUpdatingBounds = 0;
    // This and the counters around it start at zero, meaning nothing is held back. Being counts,
    // they have to be raised and lowered in pairs, since one missed decrement would block the work
    // for the rest of the window's life.
    int FDisableArrange = 0;
    int FDisableOnMove = 0;
    int FHidden = 0;
    bool FArrangeNeeded = false;
    bool FMoved = false;
    bool FInactiveCaption = false;
    TPoint FFloatingPosition;
    // Null until a list is created, so code has to test the pointer before using the vector. The
    // window owns the vector but not the forms in it, and a form that is destroyed has to be taken
    // out.
    std::unique_ptr<std::vector<vcl::TCustomForm*>> FDockForms;
    bool FSavedAtRunTime = false;
    bool FDragMode = false;
    bool FDragSplitting = false;
    bool FDragCanSplit = false;
    bool FSmoothDragging = false;
    // Covers the close button drawn on a docked window. The frame has a field of the same name for
    // its caption button, so the two presses are tracked separately.
    bool FCloseButtonDown = false;
    bool FCloseButtonHover = false;
    // The frame comes from a factory that gives it no owner, so it is freed by explicit code and
    // not along with some component. This pointer has to be reset at that moment.
    TBarFloatingWindowParent* FFloatParent = nullptr;

private:
    // Passed by reference to MouseMoveStep and DropStep, so what the moves work out is still there
    // for the drop. It belongs to one drag and is not kept in the window.
    struct TDragState;
    void MouseMoveStep(TDragState& D, bool AllowDocking);
    void DropStep(TDragState& D);
    void FreeUnusedFloatParent();
};

// Every dockable window of this thread whose parent is a floating frame.
const std::vector<TBarCustomDockableWindow*>& ThreadFloatingWindows();

// Moves the XOR outline of a drag from OldRect to NewRect (1 pixel for a docked placement, the floating
// border's width for a floating one); empty rectangles draw nothing.
void DrawDragOutline(TBarCustomDockableWindow* Window, HDC DC, const TRect& NewRect, const TRect& OldRect,
                     bool NewDocking, bool OldDocking);

// ---- the floating frame ----

class TBarFloatingWindowParent : public vcl::TCustomForm {
public:
    explicit TBarFloatingWindowParent(rtl::TComponent* AOwner);
    ~TBarFloatingWindowParent() override;

    TBarCustomDockableWindow* DockableWindow() const { return FDockableWindow; }
    vcl::TCustomForm* ParentForm() const { return FParentForm; }
    void SetParentForm(vcl::TCustomForm* Value);
    // Reports the stored wish to be visible, which is not the same as whether the window is on
    // screen at the moment.
    bool ShouldShow() const { return FShouldShow; }
    bool CloseButtonDown() const { return FCloseButtonDown; }

    TRect CaptionRect(bool AdjustForBorder, bool MinusCloseButton);
    TRect CaptionCloseButtonRect(bool AdjustForBorder);
    void RepaintFrameParts(TBarFrameParts Parts);
    virtual void PaintNCArea(bool DrawToDC, HDC DC, HRGN Clip, TBarFrameParts Parts);
    // The frame's own hit codes at P (window coordinates), whatever the client area covers.
    int HitTest(const TPoint& P);

protected:
    // Gives the dockable window direct access to FShouldShow and FDockableWindow, for which the
    // frame has no public setter.
    friend class TBarCustomDockableWindow;

    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
    void AlignControls(vcl::TControl* AControl, TRect& Rect) override;
    void CreateParams(vcl::TCreateParams& Params) override;
    void Dispatch(vcl::TMessage& Message) override;
    void SetCloseButtonDown(bool Pressed);

    bool FCloseButtonDown = false;
    // The other half of the link held in the window's FFloatParent. Both have to be set and
    // cleared together, otherwise one side would keep a pointer to a destroyed object.
    TBarCustomDockableWindow* FDockableWindow = nullptr;
    // A plain reference to the form the frame belongs with. It is separate from the VCL Parent
    // property and does not keep that form alive.
    vcl::TCustomForm* FParentForm = nullptr;
    // Starts false, so a newly created frame does not ask to be shown until the flag is set.
    bool FShouldShow = false;
};

} // namespace bars
