// grid/GridMouse.cpp: what the mouse does to the grid: finding the area, column, row and cell under a
// point; presses, moves and releases in the body, header, footer, input row and indicator column;
// sorting by header click, column and row resizing with inverted guide lines, row moving with the red
// marker, column moving with the floating header and its two arrows; the wheel, pan gestures, a
// cancelled drag and the application losing the activation.
#include "grid/GridControl.h"

#include "vcl/ResourceStream.h"

#include <cstdlib>

namespace grid {

using namespace vcl;

namespace {

// These are slots in the screen's cursor table, filled by the constructor from the module's
// resources.
constexpr TCursor crHorzSplit = 3000, crColumnNoDrag = 3001, crVertSplit = 3003, crIndicatorSelect = 3006;

// The grid draws its guides and marker on the window itself, outside a paint.
template <class F> void DrawOnWindow(HWND Wnd, F Draw) {
    // Without a window, or when it gives no device context, nothing is drawn and Draw is not
    // called.
    if (!Wnd) return;
    HDC DC = GetDC(Wnd);
    if (!DC) return;
    TCanvas C;
    C.SetHandle(DC);
    Draw(C);
    // The canvas has to let go of the device context before it is released, or it would be left
    // holding a handle that is no longer valid.
    C.SetHandle(nullptr);
    ReleaseDC(Wnd, DC);
}

// Rectangles of the areas are tested without their last column and row of pixels.
bool InShrunk(TRect R, const TPoint& P) {
    R.Right -= 1;
    R.Bottom -= 1;
    return R.Contains(P);
}

} // namespace

// ---- construction --------------------------------------------------------------------------------------

TRgCustomGrid::TRgCustomGrid(rtl::TComponent* AOwner) : TRgCustomGridControl(AOwner) {
    // The arrows and the drag box are owned by the grid and freed with it. They are made once here
    // and then only shown and hidden during a column drag.
    FDownDragArrow = new TDragArrow(this);
    FDownDragArrow->SetParent(this);
    FUpDragArrow = new TDragArrow(this);
    FUpDragArrow->SetParent(this);
    FColumnDragBox = new TColumnDragBox(this);
    FColumnDragBox->SetParent(this);
    FColumnDragBox->SetVisible(false);
    // The box reports its moves and its drop in screen coordinates; the two handlers turn them
    // into client coordinates.
    FColumnDragBox->OnDragBoxDrop = TDragBoxEvent(this, &TRgCustomGrid::DragBoxDrop);
    FColumnDragBox->OnDragBoxMove = TDragBoxEvent(this, &TRgCustomGrid::DragBoxMove);
    // A cell or point of (-1, -1) means that nothing is pressed.
    FMouseDownCell = TPoint(-1, -1);
    SetParentColor(false);
    SetColor(clWindow);
    SetControlStyle(ControlStyle() + TControlStyle{csDoubleClicks, csReplicatable, csGestures});
    Touch()->SetInteractiveGestures({igPan, igPressAndTap});
    Touch()->SetInteractiveGestureOptions({igoPanSingleFingerHorizontal, igoPanSingleFingerVertical, igoPanInertia,
                                           igoPanGutter, igoParentPassthrough});
    // Without the pictures the arrow shows.
    if (Screen)
        for (auto [Cursor, Name] : {std::pair{crHorzSplit, u"HORZSPLIT"}, {crColumnNoDrag, u"COLUMNNODRAG"},
                                    {crVertSplit, u"VERTSPLIT"}, {crIndicatorSelect, u"INDICATORSELECT"}})
            Screen->SetCursors(Cursor, LoadCursorW(HInstance, Name));
}

TRgCustomGrid::~TRgCustomGrid() {
    // The box is freed later, by the base classes. An event from it at that point would call
    // methods of a grid that is already half destroyed.
    FColumnDragBox->OnDragBoxDrop = nullptr;
    FColumnDragBox->OnDragBoxMove = nullptr;
}

void TRgCustomGrid::CreateWnd() {
    TRgCustomGridControl::CreateWnd();
    FDownDragArrow->SetArrowKind(akDown);
    FUpDragArrow->SetArrowKind(akUp);
    FHorzScrollBar->SetLargeChange(10);
    FHorzScrollBar->SetSmallChange(5);
    FVertScrollBar->SetLargeChange(10);
    // The drag box hears the application's activation changes and passes them on (see DragBox.h).
    FColumnDragBox->HandleNeeded();
}

// A WParam of zero means that the application is losing the activation, which ends a press or a
// column drag. The selection is redrawn on both changes, and the message still goes on to the
// base.
void TRgCustomGrid::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_ACTIVATEAPP) {
        if (!Message.WParam) AppDeactivated();
        RefreshSelection();
    }
    TRgCustomGridControl::Dispatch(Message);
}

// Forgets the pressed header and ends a column drag without moving the column. Column resizing,
// row resizing and row moving are left to CancelMouseDrags, which calls this for the rest.
void TRgCustomGrid::AppDeactivated() {
    if (FMouseDownColumn) RefreshColumn(FMouseDownColumn, gaHeader);
    FMouseDownColumn = nullptr;
    FMouseDownPoint = TPoint(-1, -1);
    FMouseDownCell = TPoint(-1, -1);
    FDragDropColumn = nullptr;
    FFocusedColumn = nullptr;
    FGridState.Exclude(gtColumnHeaderDown);
    FGridState.Exclude(gtColumnMoving);
    HideArrows();
    // The capture is released only if the drag box holds it, so another window's capture is not
    // taken away.
    if (FColumnDragBox->HandleAllocated() && GetCapture() == FColumnDragBox->WindowHandle()) ReleaseCapture();
    FColumnDragBox->SetVisible(false);
    if (Screen) Screen->SetCursor(crDefault);
}

// ---- hit tests -----------------------------------------------------------------------------------------

TGridArea TRgCustomGrid::GetAreaAtPos(const TPoint& Point) {
    if (FGridStyle == gsSlides) {
        if (FOptions.Contains(goHeader) && InShrunk(GetHeaderRect(), Point)) return gaHeader;
        return gaBody;
    }
    if (FOptions.Contains(goHeader) && InShrunk(GetHeaderRect(), Point)) return gaHeader;
    if (FOptions.Contains(goInput) && InShrunk(GetInputRect(), Point)) return gaInput;
    if (InShrunk(GetBodyRect(), Point)) return gaBody;
    if (FOptions.Contains(goFooter) && InShrunk(GetFooterRect(), Point)) return gaFooter;
    if (FOptions.Contains(goIndicator) && InShrunk(GetIndicatorRect(), Point)) return gaIndicator;
    return gaNone;
}

// Columns are tried in display order and both edges belong to a column. With columns at 0 and 100,
// each 100 wide, X = 100 finds the left one. Fixed columns stand first in that order, so they win
// over a scrolled column that has slid under them.
TRgCustomColumn* TRgCustomGrid::GetColumnAtPos(const TPoint& Point) {
    for (int i = 0, n = FColumns->Count(); i < n; ++i) {
        TRgCustomColumn* C = FColumns->PositionItem(i);
        if (!C->Visible()) continue;
        const int L = C->AbsoluteLeft();
        if (L <= Point.X && Point.X <= L + C->Width()) return C;
    }
    return nullptr;
}

int TRgCustomGrid::GetRowAtPos(int X, int Y) {
    TRect Body = GetBodyRect();
    // The left edge is opened to 0 so that a point in the indicator column finds its row too;
    // MouseDown selects rows that way.
    Body.Left = 0;
    if (!Body.Contains(TPoint(X, Y))) return -1;
    int Bottom = Body.Top;
    // Only rows from the first in view are added up. With the body at 20, rows 18 high and a space
    // of 1 above and below, the first row reaches to Y = 39 and the second to 59. Below the last
    // row the answer is -1.
    for (int r = FFirstRow, n = GetRowCount(); r < n; ++r) {
        if (!GetRowVisible(r)) continue;
        Bottom += GetRowHeight(r) + FGridSpace[lpTop];
        if (Y <= Bottom) return r;
        Bottom += FGridSpace[lpBottom];
    }
    return -1;
}

// X of the result is the column's index, not its display position, and Y the row. Each can be -1
// while the other is found, as for a point to the right of the last column.
TPoint TRgCustomGrid::GetCellAtPos(const TPoint& APoint) {
    if (FGridStyle == gsSlides) {
        const int Row = GetSlideAtPos(APoint.X, APoint.Y);
        const int Top = GetSlideTop(Row);
        for (int i = 0, n = FColumns->Count(); i < n; ++i) {
            TRgCustomColumn* C = FColumns->Item(i);
            const TRgSlideBounds* B = C->SlideBounds();
            // The bounds of a column are relative to the top of its slide, so that top is added
            // before the test.
            if (TRect(B->Left(), Top + B->Top(), B->Right(), Top + B->Bottom()).Contains(APoint)) return TPoint(i, Row);
        }
        return TPoint(-1, Row);
    }
    TRgCustomColumn* C = GetColumnAtPos(APoint);
    return TPoint(C ? C->Index() : -1, GetRowAtPos(APoint.X, APoint.Y));
}

// Finds the column whose right edge can be taken at X. The grip reaches from 3 pixels before the
// edge to 2 after it: an edge at 200 is taken from 197 to 202.
TRgCustomColumn* TRgCustomGrid::GetColumnSizeGripAtPos(int X, int Y) {
    (void)Y;
    const int FixedRight = GetScrollRect().Left;
    for (int i = 0, n = FColumns->Count(); i < n; ++i) {
        TRgCustomColumn* C = FColumns->PositionItem(i);
        if (!C->Visible() || C->Options().Contains(coFixedSize)) continue;
        // A scrolled column's edge slid under the fixed columns is not there to be taken.
        if (C->Position() >= FFixedCols && X < FixedRight) continue;
        const int R = C->AbsoluteLeft() + C->Width();
        if (R - 3 <= X && X <= R + 2) return C;
    }
    return nullptr;
}

int TRgCustomGrid::GetRowSizeGripAtPos(int X, int Y) {
    const TRect Body = GetBodyRect();
    // Rows are resized only at the left end of the indicator, in its first pixels up to X = 12.
    if (X > 12 || Y < Body.Top) return -1;
    int Bottom = Body.Top;
    for (int r = FFirstRow, n = GetRowCount(); r < n; ++r) {
        if (!GetRowVisible(r)) continue;
        // Bottom is the lower line of row r, and the grip lies around it: a line at 60 is taken
        // from Y = 58 to 60.
        Bottom += GetRowHeight(r) + LineSpace();
        if (Bottom - 3 >= Y) break;  // the lines only go further down from here
        if (Y < Bottom + 1) return r;
    }
    return -1;
}

// Tells whether a row still lies at the height Y. MouseMove uses it to show the row-select cursor
// beside rows and not beside the empty space under the last one.
bool TRgCustomGrid::RowsReachBelow(int Y) {
    // The rows from the first in view are added up only as far as Y: the rest cannot change the answer.
    int Bottom = GetBodyRect().Top;
    for (int r = FFirstRow, n = GetRowCount(); r < n; ++r) {
        // A hidden row has no height and adds no line space either.
        const int Height = GetRowVisible(r) ? GetActualRowHeight(r) : 0;
        if (Height > 0) Bottom += Height + LineSpace();
        if (Y < Bottom) return true;
    }
    return false;
}

// The result is a place to insert at, not a row: the upper half of row r gives r, the lower half r
// + 1. For a row at 100 that is 20 high, Y = 105 gives r and 111 gives r + 1. The result can
// therefore equal the row count. Above the body and below the last row it is -1.
int TRgCustomGrid::GetNearestRow(int X, int Y) {
    (void)X;
    const TRect Body = GetBodyRect();
    if (Y < Body.Top) return -1;
    int Top = Body.Top;
    for (int r = FFirstRow, n = GetRowCount(); Top < Body.Bottom && r < n; ++r) {
        if (!GetRowVisible(r)) continue;
        const int H = GetActualRowHeight(r);
        if (Top < Y && Y <= Top + H + LineSpace()) return Y > Top + H / 2 ? r + 1 : r;
        Top += H + LineSpace();
    }
    return -1;
}

// Returns the position the dragged column would have after a drop at Point. With all columns
// visible, column 1 dropped on the right half of column 4 gets 4, on the left half 3. Column 5
// dropped on column 2 gets 2 on the left half and 3 on the right. Over itself or over no column it
// keeps its own.
int TRgCustomGrid::GetNearestPosition(TRgCustomColumn* Column, const TPoint& Point) {
    const int Own = Column->Position();
    TRgCustomColumn* Previous = nullptr;
    for (int i = 0, n = FColumns->Count(); i < n; ++i) {
        TRgCustomColumn* Item = FColumns->PositionItem(i);
        // The dragged column is considered even when hidden, since it may be dragged in to be
        // shown.
        if (!Item->Visible() && Item != Column) continue;
        const int L = Item->AbsoluteLeft();
        if (!(L <= Point.X && Point.X <= L + Item->Width())) {
            Previous = Item;
            continue;
        }
        if (Item == Column) return Own;
        // A scrolled column partly under the fixed ones is no place to drop on.
        if (Item->Position() >= FFixedCols && L < GetScrollRect().Left) return Own;
        int Position = Item->Position();
        if (Point.X > L + Item->Width() / 2) {
            // A column coming from the right pushes the ones after it along, so it lands one
            // behind the item. One coming from the left leaves a gap that closes, so the item's
            // own position already lies behind it.
            if (Own >= Item->Position()) Position += 1;
        } else if (Item->Position() >= Own) {
            // For a column coming from the left, landing before the item means taking the position
            // of the visible column in front of it.
            Position = Previous ? Previous->Position() : Item->Position();
        }
        return Position;
    }
    return Own;
}

// ---- drop arrows ---------------------------------------------------------------------------------------

void TRgCustomGrid::UpdateArrows(int CurPosition, int NewPosition, bool UseSelf) {
    TRgCustomColumn* Target = FColumns->PositionItem(NewPosition);
    if (!Target) return;
    int X = Target->Left();
    // The column would stay where it is. With UseSelf, as DragBoxMove calls it, the arrows then
    // mark its present place; otherwise they are hidden.
    if (CurPosition == NewPosition) {
        if (!UseSelf) {
            HideArrows();
            return;
        }
    } else if (CurPosition < NewPosition) {
        TRgCustomColumn* Dragged = FColumns->PositionItem(CurPosition);
        TRgCustomColumn* FirstVisible = nullptr;
        for (int i = 0, n = FColumns->Count(); i < n && !FirstVisible; ++i)
            if (FColumns->PositionItem(i)->Visible()) FirstVisible = FColumns->PositionItem(i);
        if (!(Dragged && Dragged->Visible() && Target == FirstVisible)) X += Target->Width();
    }
    TPoint P = ClientToScreen(TPoint(X, 0));
    // Left() does not include the scrolling, so the scroll position is taken off for a scrolled
    // column. Fixed columns do not scroll.
    if (Target->Position() >= FFixedCols) P.X -= HorzPosition();
    // The arrows are placed in screen coordinates: one above the grid pointing down, the other at
    // the lower edge of the header pointing up.
    FDownDragArrow->SetBounds(P.X - 4, P.Y - 12, FDownDragArrow->Width(), FDownDragArrow->Height());
    FUpDragArrow->SetBounds(P.X - 4, P.Y + FHeaderSize - 1, FUpDragArrow->Width(), FUpDragArrow->Height());
    FDownDragArrow->SetVisible(true);
    FUpDragArrow->SetVisible(true);
}

void TRgCustomGrid::HideArrows() {
    FDownDragArrow->SetVisible(false);
    FUpDragArrow->SetVisible(false);
}

// ---- plays ---------------------------------------------------------------------------------------------

bool TRgCustomGrid::PreparePlay(int ACol, int ARow, const TRect& CellRect, bool AskBeforeEdit) {
    if (AskBeforeEdit) {
        bool Accept = true;
        if (OnBeforeEdit) OnBeforeEdit(this, ACol, ARow, Accept);
        if (!Accept) return false;
    }
    TRgCustomColumn* C = FColumns->Item(ACol);
    TColumnPlay* Play = C->Play();
    if (!Play) return false;
    Play->SetCol(ACol);
    Play->SetRow(ARow);
    Play->SetCanvas(Canvas());
    AssignFont(Canvas()->Font(), C->Font());
    PreparePlayValues(Play);
    Play->SetClientRect(CellRect);
    Play->SetHandle(HandleAllocated() ? WindowHandle() : nullptr);
    // The cast relies on the play sending itself as Sender.
    Play->OnChange = [this](TObject* Sender) { PlayChanged(static_cast<TColumnPlay*>(Sender)); };
    Play->OnExpand = [this](TObject* Sender) { PlayExpanded(static_cast<TColumnPlay*>(Sender)); };
    return true;
}

// ---- presses -------------------------------------------------------------------------------------------

void TRgCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TRgCustomGridControl::MouseDown(Button, Shift, X, Y);
    // Only the left button drops the old selection by itself; BodyPress may still change this for
    // a multi-selection.
    bool Deselect = Button == mbLeft;
    FMouseDownPoint = TPoint(X, Y);
    // BodyRelease compares the released cell with this one to tell a click from a drag.
    FMouseDownCell = GetCellAtPos(TPoint(X, Y));
    const TGridArea Area = GetAreaAtPos(TPoint(X, Y));

    // A double click is dealt with here in full and returns before focus, selection or a drag can
    // start.
    if (Shift.Contains(ssDouble)) {
        // MouseMove has already found the column edge under the pointer, so there is no second hit
        // test.
        if (FSizeReadyColumn && FSizeReadyColumn->ColumnStyle().Contains(csFitToLargest)) {
            BestFitColumn(FSizeReadyColumn->Index(), bfCells, true);
            FSizeReadyColumn = nullptr;
        } else if (Area == gaBody) {
            if (CellBounds(FMouseDownCell.X, FMouseDownCell.Y) && OnCellDblClick)
                OnCellDblClick(this, FMouseDownCell.X, FMouseDownCell.Y);
        } else if (Area == gaHeader) {
            if (TRgCustomColumn* C = GetColumnAtPos(TPoint(X, Y)); C && OnHeaderDblClick) OnHeaderDblClick(this, C->Index());
        } else if (Area == gaIndicator && FOptions.Contains(goRowResizing)) {
            const int Row = GetRowSizeGripAtPos(X, Y);
            if (RowExist(Row)) BestFitRow(Row);
        }
        FMouseDownPoint = TPoint(-1, -1);
        return;
    }

    // SetFocus raises an exception on a control that cannot take the focus, so the conditions are
    // checked first.
    if (Visible() && Enabled() && GetParentForm(this) && CanFocus() && !Focused()) SetFocus();
    if (FColumns->Count() == 0 || Button == mbMiddle) return;

    // The edge is tested before the areas: it lies in the header, and the press would otherwise
    // count as a click on the column.
    if (Button == mbLeft && FOptions.Contains(goHeader) && GetHeaderRect().Contains(TPoint(X, Y)))
        FSizeProgressColumn = GetColumnSizeGripAtPos(X, Y);
    if (FSizeProgressColumn) {
        StartColumnResizing(X);
        return;
    }

    switch (Area) {
    case gaBody: BodyPress(Button, Shift, X, Y, Deselect); break;
    case gaHeader:
        if (Button != mbLeft) break;
        FMouseDownColumn = GetColumnAtPos(TPoint(X, Y));
        // A column without coCanClick is not remembered as pressed. MouseMove and HeaderRelease
        // need that memory, so such a column can be neither dragged nor sorted with the mouse.
        if (FMouseDownColumn && FMouseDownColumn->Options().Contains(coCanClick)) {
            FGridState.Include(gtColumnHeaderDown);
            FFocusedColumn = FMouseDownColumn;
            RefreshColumn(FMouseDownColumn, gaHeader);
        } else {
            FMouseDownColumn = nullptr;
        }
        break;
    case gaIndicator:
        if (FOptions.Contains(goRowResizing)) {
            FResizingRow = GetRowSizeGripAtPos(X, Y);
            if (FResizingRow >= 0) {
                FRowSizingPos = TPoint(X, Y);
                // The first guide line is drawn at the press; from here on FRowSizingPos.Y has to
                // name the line on the screen, so that it can be erased.
                DrawRowGuide(Y);
                return;
            }
        }
        SetSelectedRow(GetRowAtPos(X, Y));
        break;
    case gaNone:
        // The typed value is applied before the editor is closed, so a press outside keeps it.
        ApplyEditing();
        EndEditing();
        OutsidePress();
        break;
    default: break; // the footer and the input row act on release
    }
}

// Finishes a running edit, passes the press to the cell's play and then selects the cell. Deselect
// arrives as true for the left button and may be changed here before it goes to SelectCell.
void TRgCustomGrid::BodyPress(TMouseButton Button, TShiftState Shift, int X, int Y, bool& Deselect) {
    if (Editing() || FInputSelected) {
        // The input state is noted before the value is applied, so a change made by that call
        // cannot lose the new row.
        const bool Input = FInputSelected;
        ApplyEditing();
        if (Input) AddRowFromInput();
        EndEditing();
    }
    if (FGridStyle == gsReport) LeaveInput();
    const int Col = FMouseDownCell.X, Row = FMouseDownCell.Y;
    // This has to be taken before SelectCell moves the selection. BodyRelease needs it for
    // goSecondClickEdit, where only a click on the already selected cell opens the editor.
    FClickOnSelected = FMouseDownCell == SelectedCell();
    // Shift and Ctrl reach SelectCell only with multi-selection of full rows. Otherwise the set
    // stays empty and they have no effect on the selection.
    TShiftState Passed;
    if (FOptions.Contains(goMultiSelect) && FOptions.Contains(goSelectFullRow)) {
        Passed = Shift;
        if (Button == mbLeft && RowExist(Row) && GetSelected(Row) && Dragging()) {
            // The multi-selection is what is being dragged: it stays until the drag is cancelled.
            Deselect = false;
            // DragCanceled reads this and makes up for the deselection left out here.
            FCanDeselect = true;
        } else if (Button == mbRight && RowExist(Row) && !GetSelected(Row)) {
            Deselect = true;
            FCanDeselect = true;
        }
    }
    if (!RowExist(Row)) return;
    // Set only for a press on an existing row; MouseMove starts a row move from nothing else.
    FMouseDownRow = Row;
    // A press beside the columns still selects the row and keeps the column selected before.
    const int SelCol = FColumns->Exists(Col) ? Col : FSelectedColumn;
    if (FColumns->Exists(Col)) {
        TRgCustomColumn* C = FColumns->Item(Col);
        const TRect R = GetCellRect(Col, Row);
        // PreparePlay fires OnBeforeEdit and so stands last. The play gets the point relative to
        // its cell.
        if (C->Play() && (C->Options().Contains(coEditing) || C->ColumnStyle().Contains(csClickable)) && !FReadOnly &&
            PreparePlay(Col, Row, R, true))
            C->Play()->MouseDown(Button, Shift, X - R.Left, Y - R.Top);
    }
    SelectCell(SelCol, Row, Passed, Deselect, false);
    if (FGridStyle == gsReport) {
        // A row cut off by the lower edge is brought into view when it is clicked.
        if (GetRowRect(Row).Bottom > GetBodyRect().Bottom) ScrollToRow(Row);
    } else if (GetSlideRect(Row).Bottom > GetBodyRect().Bottom) {
        FVertScrollBar->Next();
    }
}

// ---- column and row resizing ---------------------------------------------------------------------------

void TRgCustomGrid::DrawResizeGuide(int X) {
    const int Height = TControl::ClientHeight();
    DrawOnWindow(HandleAllocated() ? WindowHandle() : nullptr, [&](TCanvas& C) {
        C.Pen()->SetMode(pmNot);
        C.MoveTo(X, 0);
        C.LineTo(X, Height);
        C.Pen()->SetMode(pmCopy);
    });
}

void TRgCustomGrid::DrawRowGuide(int Y) {
    const int Width = TControl::ClientWidth();
    DrawOnWindow(HandleAllocated() ? WindowHandle() : nullptr, [&](TCanvas& C) {
        C.Pen()->SetMode(pmNot);
        C.MoveTo(0, Y);
        C.LineTo(Width, Y);
        C.Pen()->SetMode(pmCopy);
    });
}

void TRgCustomGrid::StartColumnResizing(int X) {
    (void)X;
    FGridState.Include(gtColumnResizing);
    // A press and release without a move leaves the width as it was.
    FSizeDelta = 0;
    const int L = FSizeProgressColumn->AbsoluteLeft();
    // The guides stand on the lines beside the column: at 100 with a width of 80 they are at 99
    // and 179. The column with index 0 has its left guide on its own first pixel.
    FLeftResizingGuide = FSizeProgressColumn->Index() == 0 ? L : L - 1;
    FRightResizingGuide = L + FSizeProgressColumn->Width() - 1;
    DrawResizeGuide(FLeftResizingGuide);
    DrawResizeGuide(FRightResizingGuide);
}

void TRgCustomGrid::MoveColumnResizing(int X) {
    FGridState.Include(gtColumnResizing);
    // This removes the old line, which has to happen before FRightResizingGuide changes.
    DrawResizeGuide(FRightResizingGuide);
    TRgCustomColumn* C = FSizeProgressColumn;
    const int L = C->AbsoluteLeft();
    // The column keeps its width during the drag; only the difference is noted. At 100, 80 wide
    // and with a minimum of 30, X = 110 gives -70. That would leave 10, so it becomes -50 and the
    // guide goes to 129.
    FSizeDelta = X - L - C->Width();
    if (C->Width() + FSizeDelta < C->MinWidth()) FSizeDelta = C->MinWidth() - C->Width();
    FRightResizingGuide = L + C->Width() + FSizeDelta - 1;
    DrawResizeGuide(FRightResizingGuide);
}

void TRgCustomGrid::EndColumnResizing() {
    TRgCustomColumn* C = FSizeProgressColumn;
    // The guides go before the width changes: the change scrolls what lies right of the column.
    DrawResizeGuide(FLeftResizingGuide);
    DrawResizeGuide(FRightResizingGuide);
    // The drag state is cleared before SetWidth, so whatever the new width sets off finds no
    // resizing in progress. C keeps the column for the last line.
    FSizeProgressColumn = nullptr;
    FSizeReadyColumn = nullptr;
    FGridState.Exclude(gtColumnResizing);
    C->SetWidth(C->Width() + FSizeDelta);
}

// Gives up whatever drag is running, with nothing applied. The guides and the marker are removed
// first, while the fields still hold the places where they were drawn.
void TRgCustomGrid::CancelMouseDrags() {
    if (FGridState.Contains(gtColumnResizing) && FSizeProgressColumn) {
        DrawResizeGuide(FLeftResizingGuide);
        DrawResizeGuide(FRightResizingGuide);
    }
    FSizeProgressColumn = nullptr;
    if (FResizingRow >= 0) {
        DrawRowGuide(FRowSizingPos.Y);
        FResizingRow = -1;
    }
    if (FGridState.Contains(gtRowMoving)) EraseMoveMarker(FMoveRow);
    FMoveRow = -1;
    FMouseDownRow = -1;
    AppDeactivated();
    for (TGridStateItem Drag : {gtColumnResizing, gtRolling, gtRowMoving}) FGridState.Exclude(Drag);
}

// ---- row moving ----------------------------------------------------------------------------------------

int TRgCustomGrid::MoveMarkerY(int Position) {
    const int Top = GetRowTop(Position);
    return Position == FFirstRow ? Top : Top - 1;
}

// Unlike the resize guides this is painted in plain red, so a second drawing would not remove it;
// EraseMoveMarker has the places repainted.
void TRgCustomGrid::DrawMoveMarker(int Position) {
    if (Position < 0) return;
    const int Y = MoveMarkerY(Position);
    const int R = TControl::ClientWidth();
    DrawOnWindow(HandleAllocated() ? WindowHandle() : nullptr, [&](TCanvas& C) {
        C.Pen()->SetColor(clRed);
        C.Brush()->SetColor(clRed);
        C.Brush()->SetStyle(bsSolid);
        // An arrow head at each edge points inwards, 7 pixels deep and 5 up and down from Y, with
        // the line between them.
        C.Polygon({{0, Y - 2}, {2, Y - 2}, {2, Y - 5}, {7, Y}, {2, Y + 5}, {2, Y + 2}, {0, Y + 2}});
        C.Polygon({{R, Y - 2}, {R - 2, Y - 2}, {R - 2, Y - 5}, {R - 7, Y}, {R - 2, Y + 5}, {R - 2, Y + 2}, {R, Y + 2}});
        C.MoveTo(8, Y);
        C.LineTo(R - 8, Y);
    });
}

void TRgCustomGrid::EraseMoveMarker(int Position) {
    if (Position < 0) return;
    const int Y = MoveMarkerY(Position);
    const int R = TControl::ClientWidth();
    // The three rectangles cover the two arrow heads and the line and have to be kept in step with
    // DrawMoveMarker. Right and bottom lie one past the last pixel, hence Y + 6 for a head that
    // ends at Y + 5.
    InvalidateArea(TRect(0, Y - 5, 7, Y + 6));
    InvalidateArea(TRect(R - 7, Y - 5, R + 1, Y + 6));
    InvalidateArea(TRect(7, Y, R, Y + 1));
}

void TRgCustomGrid::RowMoveStep(int X, int Y) {
    FOldRowPosition = FMoveRow;
    FMoveRow = GetNearestRow(X, Y);
    if (FMoveRow == FOldRowPosition) return;
    // The old marker has to go before the scrolling below: its place is worked out from the
    // current scroll position.
    EraseMoveMarker(FOldRowPosition);
    if (FMoveRow >= 0) {
        // Reaching the top row in view or the place below the last one scrolls one step, so that
        // the move can go beyond what is shown. The new marker is drawn afterwards, where the row
        // then is.
        if (FMoveRow == FFirstRow)
            FVertScrollBar->Prior();
        else if (FMoveRow == LastRowInView() + 1)
            FVertScrollBar->Next();
    }
    DrawMoveMarker(FMoveRow);
}

void TRgCustomGrid::RowMoveDrop(int X, int Y) {
    int Target = GetNearestRow(X, Y);
    const int From = FMouseDownRow;
    // The place to insert at becomes the row's final index. Taking the row out moves those after
    // it up by one: row 2 dropped at place 5 ends as row 4, while row 5 dropped at place 2 ends as
    // row 2.
    if (Target >= 0 && From >= 0 && From < Target) --Target;
    // The rows may have changed under the drag: only a store row moves, only to a store row.
    if (Target < 0 || !RowExist(Target) || !RowExist(From)) {
        EraseMoveMarker(FMoveRow);
    } else {
        bool Accept = true;
        if (OnRowMove) OnRowMove(this, From, Target, Accept);
        // The marker is erased before the rows change, while its position still matches what was
        // drawn.
        EraseMoveMarker(FMoveRow);
        if (Accept) {
            MoveRow(From, Target);
            if (OnAfterRowMove) OnAfterRowMove(this, From, Target);
            SetSelectedRow(Target);
        }
    }
    FMoveRow = -1;
    FGridState.Exclude(gtRowMoving);
    FMouseDownRow = -1;
    if (Screen) Screen->SetCursor(crDefault);
}

// ---- column moving -------------------------------------------------------------------------------------

TRect TRgCustomGrid::ColumnDropZone() {
    // The zone reaches down to the first row, so an input row under the header belongs to it.
    return TRect(0, 0, std::min(GetHeaderRect().Right, TControl::ClientWidth()), GetBodyRect().Top);
}

bool TRgCustomGrid::MayMoveColumn(int OldPosition, int NewPosition) {
    // With the fixed columns locked, neither end of a move may lie among them. With two fixed
    // columns, 3 to 2 is allowed, but 3 to 1 and 0 to 1 are not.
    return !FOptions.Contains(goLockFixedCols) || (OldPosition >= FFixedCols && NewPosition >= FFixedCols);
}

void TRgCustomGrid::DragBoxMove(TObject*, int X, int Y) {
    TRgCustomColumn* Column = FColumnDragBox->Column();
    if (!Column) return;
    const TPoint P = ScreenToClient(TPoint(X, Y));
    // Outside the zone there is no new position to show; DragBoxDrop may hide the column when it
    // is let go there.
    if (!ColumnDropZone().Contains(P)) {
        HideArrows();
        return;
    }
    const int Position = GetNearestPosition(Column, P);
    if (MayMoveColumn(Column->Position(), Position)) {
        if (TRgCustomColumn* At = FColumns->PositionItem(Position); At && At->Visible())
            UpdateArrows(Column->Position(), Position, true);
        if (Screen) Screen->SetCursor(crDefault);
    } else {
        HideArrows();
        if (Screen) Screen->SetCursor(crColumnNoDrag);
    }
}

void TRgCustomGrid::DragBoxDrop(TObject*, int X, int Y) {
    if (Screen) Screen->SetCursor(crDefault);
    TRgCustomColumn* Column = FColumnDragBox->Column();
    if (Column) {
        const TPoint P = ScreenToClient(TPoint(X, Y));
        if (ColumnDropZone().Contains(P)) {
            const int Old = Column->Position();
            const int New = GetNearestPosition(Column, P);
            // A move that is not allowed is dropped silently and the column stays where it was.
            if (MayMoveColumn(Old, New)) FColumns->ChangePosition(Old, New);
        } else if (FOptions.Contains(goCanHideColumn)) {
            Column->SetVisible(false);
        }
        RefreshColumn(Column, gaHeader);
    }
    // The drag state is cleared even when the box had no column. Clearing FFocusedColumn also
    // keeps MouseUp from reporting the drag as a header click.
    FMouseDownColumn = nullptr;
    FMouseDownPoint = TPoint(-1, -1);
    FFocusedColumn = nullptr;
    FDragDropColumn = nullptr;
    HideArrows();
    FGridState.Exclude(gtColumnMoving);
    FGridState.Exclude(gtColumnHeaderDown);
}

// ---- moves ---------------------------------------------------------------------------------------------

void TRgCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
    TRgCustomGridControl::MouseMove(Shift, X, Y);
    // The cell from the last move is kept, because its play has to be told when the mouse leaves
    // the body.
    const TPoint Previous = FMouseOverCell;
    FMouseOverCell = TPoint(-1, -1);
    if (FColumns->Count() == 0 || FViewState.Contains(vsRolling)) return;
    if (FGridState.Contains(gtColumnResizing) && FSizeProgressColumn) {
        MoveColumnResizing(X);
        return;
    }
    if (FResizingRow >= 0) {
        DrawRowGuide(FRowSizingPos.Y);
        const int Top = GetRowTop(FResizingRow);
        // The guide stops 8 pixels below the row's top, so the drag cannot shrink a row to
        // nothing.
        Y = std::max(Y, Top + 8);
        FRowSizingPos = TPoint(X, Y);
        DrawRowGuide(Y);
        return;
    }
    const TPoint P(X, Y);
    const TGridArea Area = GetAreaAtPos(P);

    if (Area == gaHeader) {
        // Remembered for MouseDown, which fits the column to its content on a double click.
        FSizeReadyColumn = GetColumnSizeGripAtPos(X, Y);
        SetCursor(FSizeReadyColumn ? crHorzSplit : crDefault);
        // Without a pressed column that may be moved this is plain hovering: the hint and the hot
        // header follow the mouse.
        if (!FMouseDownColumn || !Shift.Contains(ssLeft) || FMouseDownColumn->Options().Contains(coDisableMoving) ||
            FOptions.Contains(goDisableColumnMoving)) {
            TRgCustomColumn* Hover = GetColumnAtPos(P);
            ShowHeaderHint(Hover);
            if (Hover != FHoverColumn) {
                TRgCustomColumn* Old = FHoverColumn;
                FHoverColumn = Hover;
                // The headers are redrawn only if the current style draws a hovered one
                // differently.
                if (FCurrentStyleDisplay && FCurrentStyleDisplay->GetStyleDisplayAttributes().Contains(sdaHoverEnabled)) {
                    RefreshColumn(Hover, gaHeader);
                    RefreshColumn(Old, gaHeader);
                }
            }
        } else if (!FGridState.Contains(gtColumnMoving) &&
                   (std::abs(X - FMouseDownPoint.X) > 3 || std::abs(Y - FMouseDownPoint.Y) > 3)) {
            // A header press becomes a drag after more than 3 pixels either way, so a slightly
            // shaky click still counts as a click.
            FGridState.Include(gtColumnMoving);
            TRgCustomColumn* C = FMouseDownColumn;
            const TPoint Origin = ClientToScreen(TPoint(C->AbsoluteLeft(), 0));
            FColumnDragBox->Canvas()->Font()->Assign(Font());
            // The floating header starts exactly over the real one, in screen coordinates.
            FColumnDragBox->SetBounds(Origin.X, Origin.Y, C->Width(), FHeaderSize);
            FColumnDragBox->Show(X, Y, C, false);
        }
    } else {
        ReleaseAreaHint(gaHeader);
        if (FHoverColumn) {
            TRgCustomColumn* Old = FHoverColumn;
            FHoverColumn = nullptr;
            RefreshColumn(Old, gaHeader);
        }
        // Off the header there is no edge to take; otherwise a double click in the body would
        // still fit the column.
        FSizeReadyColumn = nullptr;
    }

    if (Area == gaFooter)
        ShowFooterHint(GetColumnAtPos(P));
    else
        ReleaseAreaHint(gaFooter);

    if (Area == gaBody) {
        FMouseOverCell = GetCellAtPos(P);
        if (FMouseOverCell != FHoverCell) {
            // The play of the cell just left is told before the new cell is noted.
            if (FColumns->Exists(FHoverCell.X))
                if (TColumnPlay* Play = FColumns->Item(FHoverCell.X)->Play()) Play->MouseLeave();
            FHoverCell = FMouseOverCell;
        }
        const TPoint Cell = FMouseOverCell;
        if (CellBounds(Cell.X, Cell.Y) && FColumns->Item(Cell.X)->Play() && !FReadOnly) {
            const TRect R = GetCellRect(Cell.X, Cell.Y);
            // OnBeforeEdit is not asked here: a mere move starts no edit, and the event would
            // otherwise fire at each one.
            if (PreparePlay(Cell.X, Cell.Y, R, false)) FColumns->Item(Cell.X)->Play()->MouseMove(Shift, X - R.Left, Y - R.Top);
        }
        // A row move needs a press on a row, the left button still down and more than 5 pixels of
        // travel.
        if (FOptions.Contains(goRowMoving) && Shift.Contains(ssLeft) && FMouseDownRow >= 0 &&
            !FGridState.Contains(gtRowMoving) &&
            (std::abs(X - FMouseDownPoint.X) > 5 || std::abs(Y - FMouseDownPoint.Y) > 5)) {
            FGridState.Include(gtRowMoving);
            if (Screen) Screen->SetCursor(crDrag);
        }
        if (FGridState.Contains(gtRowMoving)) RowMoveStep(X, Y);
        SetCursor(FColumns->Exists(Cell.X) ? FColumns->Item(Cell.X)->Cursor() : crDefault);
        ShowCellHint(Cell.X, Cell.Y);
    } else {
        ReleaseAreaHint(gaBody);
        if (FColumns->Exists(Previous.X))
            if (TColumnPlay* Play = FColumns->Item(Previous.X)->Play()) Play->MouseLeave();
    }

    if (Area == gaIndicator) {
        // The resize grip is tested first, since it lies on the rows and would otherwise show the
        // row-select cursor.
        if (FOptions.Contains(goRowResizing) && GetRowSizeGripAtPos(X, Y) >= 0)
            SetCursor(crVertSplit);
        else if (Y >= GetBodyRect().Top && RowsReachBelow(Y))
            SetCursor(crIndicatorSelect);
        else
            SetCursor(crDefault);
    } else if (Area == gaNone) {
        ReleaseAreaHint(gaNone);
        SetCursor(crDefault);
    }
}

// ---- releases ------------------------------------------------------------------------------------------

void TRgCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TRgCustomGridControl::MouseUp(Button, Shift, X, Y);
    // The field is cleared at once, but HeaderRelease still needs the pressed column at the end.
    TRgCustomColumn* Pressed = FMouseDownColumn;
    FMouseDownColumn = nullptr;
    FMouseDownPoint = TPoint(-1, -1);
    if (FGridState.Contains(gtRowMoving)) RowMoveDrop(X, Y);
    FMouseDownRow = -1;
    FGridState.Exclude(gtColumnHeaderDown);
    FGridState.Exclude(gtIndicatorMouseDown);
    if (FGridState.Contains(gtColumnResizing) && FSizeProgressColumn) {
        EndColumnResizing();
        // A finished column resize stops here, so the release over the header neither clicks nor
        // sorts.
        return;
    }
    FGridState.Exclude(gtColumnResizing);
    if (FResizingRow >= 0) {
        DrawRowGuide(FRowSizingPos.Y);
        const int Row = FResizingRow;
        // The field is cleared before the height changes. The new height is the distance from the
        // row's top to the guide: a top of 100 and a guide at 130 give 30.
        FResizingRow = -1;
        SetRowHeight(Row, FRowSizingPos.Y - GetRowTop(Row));
    }
    // The pressed header reports its click wherever the mouse is released.
    if (TRgCustomColumn* Clicked = FFocusedColumn) {
        // Cleared before the handler runs, so the same press cannot be reported twice.
        FFocusedColumn = nullptr;
        if (OnHeaderClick) OnHeaderClick(this, Clicked->Index());
        RefreshColumn(Clicked, gaHeader);
    }
    // The other buttons close the editor and do nothing more on release.
    if (Button != mbLeft) {
        EndEditing();
        return;
    }
    switch (GetAreaAtPos(TPoint(X, Y))) {
    case gaBody: BodyRelease(Button, Shift, X, Y); break;
    case gaFooter:
        if (TRgCustomColumn* C = GetColumnAtPos(TPoint(X, Y)); C && OnFooterClick) OnFooterClick(this, C->Index());
        break;
    case gaHeader: HeaderRelease(X, Y, Pressed); break;
    case gaInput:
        if (TRgCustomColumn* C = GetColumnAtPos(TPoint(X, Y))) InputColumn(C, String());
        break;
    case gaNone:
    case gaIndicator:
        if (FGridState.Contains(gtMultiSelect)) ClearSelection();
        break;
    }
}

// Sorting needs press and release on the same column, and coCanSort. The first click sorts in the
// direction the column already has; further clicks switch between descending and ascending.
void TRgCustomGrid::HeaderRelease(int X, int Y, TRgCustomColumn* Pressed) {
    TRgCustomColumn* C = GetColumnAtPos(TPoint(X, Y));
    if (!C || C != Pressed || !C->Options().Contains(coCanSort)) return;
    if (!C->Sorted())
        C->SetSorted(true);
    else if (C->SortKind() == skDescending)
        C->SetSortKind(skAscending);
    else
        C->SetSortKind(skDescending);
}

void TRgCustomGrid::BodyRelease(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const TPoint Cell = GetCellAtPos(TPoint(X, Y));
    bool Same = false;
    if (Cell.X >= 0 && Cell.Y >= 0 && RowExist(Cell.Y)) {
        Same = Cell == FMouseDownCell;
        if (Same && OnCellClick) OnCellClick(this, Cell.X, Cell.Y);
    }
    if (!FColumns->Exists(Cell.X)) return;
    // A release with Shift or Ctrl only belongs to selecting and never opens an editor. Below the
    // last row it clears the selection.
    if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl)) {
        if (Cell.Y == -1) ClearSelection();
        return;
    }
    if (!Same || !RowExist(Cell.Y)) return;
    TRgCustomColumn* C = FColumns->Item(Cell.X);
    const TRect R = GetCellRect(Cell.X, Cell.Y);
    if (C->Play() && (C->Options().Contains(coEditing) || C->ColumnStyle().Contains(csClickable)) && !FReadOnly &&
        PreparePlay(Cell.X, Cell.Y, R, true))
        C->Play()->MouseUp(Button, Shift, X - R.Left, Y - R.Top);
    TRect EditRect = R;
    // The column cuts its rectangle to the part that edits, depending on the row's level. A click
    // on the part cut off has selected the cell but opens no editor.
    C->AdjustEditRect(GetRowLevel(Cell.Y), EditRect);
    if (EditRect.Contains(TPoint(X, Y)) && CanSelectCell(Cell.X, Cell.Y, Shift) &&
        (!FOptions.Contains(goSecondClickEdit) || FClickOnSelected))
        EditCell(Cell.X, Cell.Y, String());
}

// ---- wheel, pan, cancelled drags -----------------------------------------------------------------------

namespace {
bool HasRange(TRgScrollBar* Bar) { return Bar->Visible() && Bar->Max() > 0; }
} // namespace

// The vertical bar comes first. The wheel moves the grid sideways only in the report style and
// when no vertical bar is shown, so reaching the last row does not start sideways scrolling. Ctrl
// scrolls by pages. The result is the base's, whether or not something scrolled here.
bool TRgCustomGrid::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
    const bool Result = TRgCustomGridControl::DoMouseWheelDown(Shift, MousePos);
    if (Editing()) return Result;
    const bool Page = Shift.Contains(ssCtrl);
    if (HasRange(FVertScrollBar.get()) && !FVertScrollBar->IsLast()) {
        if (Page)
            FVertScrollBar->PageDown();
        else
            FVertScrollBar->Next();
    } else if (FGridStyle == gsReport && HasRange(FHorzScrollBar.get()) && !FVertScrollBar->Visible()) {
        if (Page)
            FHorzScrollBar->PageDown();
        else
            FHorzScrollBar->Next();
    }
    return Result;
}

bool TRgCustomGrid::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
    const bool Result = TRgCustomGridControl::DoMouseWheelUp(Shift, MousePos);
    if (Editing()) return Result;
    const bool Page = Shift.Contains(ssCtrl);
    // The horizontal bar takes over only if the vertical one has no range; at the top of the rows
    // the wheel does not go sideways.
    if (HasRange(FVertScrollBar.get())) {
        if (Page)
            FVertScrollBar->PageUp();
        else
            FVertScrollBar->Prior();
    } else if (FGridStyle == gsReport && HasRange(FHorzScrollBar.get())) {
        if (Page)
            FHorzScrollBar->PageUp();
        else
            FHorzScrollBar->Prior();
    }
    return Result;
}

void TRgCustomGrid::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) {
    TRgCustomGridControl::DoGesture(EventInfo, Handled);
    if (EventInfo.GestureID != igiPan) return;
    if (!EventInfo.Flags.Contains(gfBegin)) {
        // The vertical position counts rows: the pan scrolls the rows its distance covers, and keeps
        // the rest of the distance for the next event, so a slow pan still scrolls.
        const int Dy = FPanPoint.Y - EventInfo.Location.Y;
        const int Count = GetRowCount();
        int Rows = 0, Covered = 0;
        if (Dy > 0) {
            for (int r = FFirstRow; r < Count; ++r) {
                if (!GetRowVisible(r)) continue;
                const int H = GetActualRowHeight(r) + LineSpace();
                // A row is scrolled only when the pan covers it whole. With rows of 20 including
                // the line space, a pan of 50 scrolls two and covers 40.
                if (Covered + H > Dy) break;
                Covered += H;
                ++Rows;
            }
        } else {
            // Backwards the count starts with the row above the first in view.
            for (int r = FFirstRow - 1; r >= 0; --r) {
                if (!GetRowVisible(r)) continue;
                const int H = GetActualRowHeight(r) + LineSpace();
                if (Covered + H > -Dy) break;
                Covered += H;
                ++Rows;
            }
        }
        if (Rows > 0) FVertScrollBar->SetPosition(FVertScrollBar->Position() + (Dy > 0 ? Rows : -Rows));
        FHorzScrollBar->SetPosition(FHorzScrollBar->Position() + FPanPoint.X - EventInfo.Location.X);
        // Across, the whole distance is used up; downwards only what the rows covered. A pan from
        // 300 to 250 that covered 40 leaves the point at 260, so the next event starts with 10 in
        // hand.
        FPanPoint = TPoint(EventInfo.Location.X, FPanPoint.Y - (Dy > 0 ? Covered : -Covered));
    } else {
        // The first event of a pan only notes where it starts.
        FPanPoint = EventInfo.Location;
    }
    Handled = true;
}

void TRgCustomGrid::DragCanceled() {
    TRgCustomGridControl::DragCanceled();
    if (!FCanDeselect) return;
    // The press kept the multi-selection because it might be dragged. With the drag cancelled, the
    // selection shrinks to the current cell as after a plain click.
    SelectCell(FSelectedColumn, SelectedRow(), {}, true, false);
    FCanDeselect = false;
}

} // namespace grid
