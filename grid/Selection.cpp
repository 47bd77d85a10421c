// grid/Selection.cpp: the grid's selection model: the current cell, the rows' Selected flags in
// full-row mode, Ctrl and Shift selection from an anchor row, select all and clear, and the moves by
// row, page, column and Tab with the events they fire.
#include "grid/GridControl.h"

namespace grid {

using namespace vcl;

// Decides, stores and shows a new current cell for the moves in this file. CanSelectCell gives the
// first answer and OnBeforeSelect is raised with it; after that the new cell is stored, and one of
// three paths finishes the work: input row, full-row mode or single cells. The target arrives by
// value, so callers can pass FSelectedColumn and FSelectedRow even though NoSelection resets both
// on the way.
void TRgCustomGridControl::SelectCell(int ACol, int ARow, TShiftState Shift, bool Deselect, bool AutoEdit) {
    bool Accept = CanSelectCell(ACol, ARow, Shift);
    if (OnBeforeSelect) OnBeforeSelect(this, ACol, ARow, Accept);
    if (!Accept) return;
    const bool ShiftKey = Shift.Contains(ssShift);
    const bool CtrlKey = Shift.Contains(ssCtrl);
    // A plain move ends a multi-selection before the old cell is read below. OldRow is then -1, so
    // clicking the same existing row again still counts as a row change and its flag is set anew.
    if (FGridState.Contains(gtMultiSelect) && Deselect && !ShiftKey && !CtrlKey) NoSelection();
    if (!FColumns->Exists(ACol) || !FColumns->Item(ACol)->Enabled()) return;

    const int OldCol = FSelectedColumn;
    const int OldRow = FSelectedRow;
    FSelectedColumn = ACol;
    FSelectedRow = ARow;
    const bool SameRow = ARow == OldRow;
    const bool CellChanged = !SameRow || ACol != OldCol;
    if (CellChanged) {
        // The handler already sees the new cell as the selected one.
        if (CellBounds(OldCol, OldRow) && OnDeselectCell) OnDeselectCell(this, OldCol, OldRow);
        // Editing ends after the selection fields have moved, so code that runs during EndEditing
        // already finds the new cell in them.
        if (FGridState.Contains(gtEdit)) EndEditing();
    }
    if (FAutoScroll && RowExist(ARow)) ScrollToRow(ARow);

    // In the input row just the column matters. The rows' Selected flags stay as they are, and the
    // return comes before EditCell, so AutoEdit has no effect here.
    if (FInputSelected) {
        if (OldCol == ACol) return;
        if (OnInputSelectCell) OnInputSelectCell(this, ACol);
        RefreshInputCell(ACol);
        if (FColumns->Exists(OldCol)) RefreshInputCell(OldCol);
        return;
    }
    // With no rows the new column is still remembered, but there is no row to flag or repaint and
    // OnSelectCell is not raised.
    if (GetRowCount() == 0) return;

    if (FOptions.Contains(goSelectFullRow)) {
        const bool Multi = FOptions.Contains(goMultiSelect);
        if (Multi && CtrlKey && !ShiftKey) {
            // Ctrl toggles this one row and leaves the others alone. The row becomes the anchor
            // for a later Shift selection even if the toggle has just switched it off.
            FFromSelected = ARow;
            FGridState.Include(gtMultiSelect);
            SetSelected(ARow, !GetSelected(ARow));
            if (!SameRow) RefreshRow(OldRow);
            if (OnSelectCell) OnSelectCell(this, ACol, ARow);
            return;
        }
        // Without an anchor row a Shift-click is a plain click: there is no range to select.
        if (Multi && ShiftKey && RowExist(FFromSelected) && RowExist(ARow)) {
            FGridState.Include(gtMultiSelect);
            // The anchor stays put during Shift selection, so repeated Shift moves grow or shrink
            // the range from the same row. With anchor 5 and ARow 2, From is 2 and To is 5.
            const int Anchor = FFromSelected;
            const int From = std::min(Anchor, ARow);
            const int To = std::max(Anchor, ARow);
            // Shift alone replaces the selection: for a range of 2 to 5, rows 0 to 1 and 6 to the
            // end are deselected. With Ctrl held as well, the range is added to what was selected
            // before.
            if (!CtrlKey) {
                for (int r = 0; r < From; ++r) SetSelected(r, false);
                for (int r = To + 1, n = GetRowCount(); r < n; ++r) SetSelected(r, false);
            }
            SelectRange(From, To, true);
            if (!SameRow) {
                RefreshRow(ARow);
                RefreshRow(OldRow);
            }
            if (OnSelectCell) OnSelectCell(this, ACol, ARow);
            return;
        }
        // A column change within the same row affects just the cell indicator, so the two cells
        // involved are repainted here.
        if (SameRow && FAppearanceOptions.Contains(aoIndicateSelectedCell) && ACol != OldCol) {
            RefreshCell(ACol, ARow);
            if (FColumns->Exists(OldCol)) RefreshCell(OldCol, ARow);
        }
        // Without multi-selection the old row lets go whatever keys are held (Shift+Down, Shift+End).
        if (!SameRow && (!Multi || !FGridState.Contains(gtMultiSelect)) && RowExist(OldRow)) SetSelected(OldRow, false);
        if (RowExist(ARow)) SetSelected(ARow, true);
        // A plain selection sets the anchor too, so a following Shift move has a row to start
        // from.
        FFromSelected = ARow;
        if (!Updating()) {
            RefreshRow(ARow);
            RefreshRow(OldRow);
        }
        if (OnSelectCell) OnSelectCell(this, ACol, ARow);
    } else {
        // Outside full-row mode the rows' Selected flags are not touched; the current cell is
        // known from FSelectedColumn and FSelectedRow, and the old and new places are repainted.
        if (CellChanged) {
            if (!SameRow) {
                RefreshIndicator(ARow);
                RefreshIndicator(OldRow);
                // A slide shows whether it is the current one in its colour and frame.
                if (FGridStyle == gsSlides) {
                    RefreshSlide(ARow);
                    RefreshSlide(OldRow);
                }
            }
            RefreshCell(ACol, ARow);
            if (FColumns->Exists(OldCol)) RefreshCell(OldCol, OldRow);
        }
        if (OnSelectCell) OnSelectCell(this, ACol, ARow);
    }
    // The input row and the Ctrl and Shift branches of multi-selection have returned above, so
    // none of them opens an editor here.
    if (AutoEdit) EditCell(ACol, ARow, String());
}

// Flags the rows without moving the current cell or the anchor. Setting gtMultiSelect makes the
// next plain SelectCell with Deselect collapse the selection through NoSelection.
void TRgCustomGridControl::SelectAll() {
    if (!MultiSelect()) return;
    BeginUpdate();
    for (int r = 0, n = GetRowCount(); r < n; ++r) SetSelected(r, true);
    FGridState.Include(gtMultiSelect);
    EndUpdate(true);
}

// Clears the flags that are set and forgets the current cell. It leaves gtMultiSelect as it is;
// NoSelection is the method that also ends that state.
void TRgCustomGridControl::ClearSelection() {
    for (int r = 0, n = GetRowCount(); r < n; ++r)
        if (GetSelected(r)) SetSelected(r, false);
    FSelectedRow = -1;
    FSelectedColumn = -1;
}

void TRgCustomGridControl::NoSelection() {
    BeginUpdate();
    ClearSelection();
    EndUpdate(true);
    FGridState.Exclude(gtMultiSelect);
    FSelectedRow = -1;
    // The column ends at 0, not at the -1 left by ClearSelection, so column moves, which need an
    // existing FSelectedColumn, still have a place to start.
    FSelectedColumn = 0;
}

void TRgCustomGridControl::SelectFirstRow(TShiftState Shift) {
    // LeaveInput has to come first: while FInputSelected is set, SelectCell stops at the input
    // cells and does not reach the row's flag.
    LeaveInput();
    SelectCell(FSelectedColumn, GetFirstVisibleRow(), Shift, true, false);
    FVertScrollBar->First();
}

void TRgCustomGridControl::SelectLastRow(TShiftState Shift) {
    LeaveInput();
    SelectCell(FSelectedColumn, GetLastVisibleRow(), Shift, true, false);
    // Asks for position Max - PageSize + 1; with Max 99 and PageSize 10 that is 90, the last full
    // page.
    FVertScrollBar->Last();
}

void TRgCustomGridControl::SelectColumnOf(TRgCustomColumn* C, bool KeepRows) {
    if (!C) return;
    // KeepRows passes the current row with Deselect off, so a multi-selection is not collapsed and
    // no old row loses its flag. A null column has already ended the call.
    if (KeepRows)
        SelectCell(C->Index(), SelectedRow(), {}, false, false);
    else
        SetSelectedColumn(C->Index());
    ScrollToColumn(C);
}

void TRgCustomGridControl::SelectFirstColumn(bool KeepRows) { SelectColumnOf(FColumns->FirstEnabled(), KeepRows); }

void TRgCustomGridControl::SelectLastColumn(bool KeepRows) { SelectColumnOf(FColumns->Last(), KeepRows); }

// The AutoEdit a move passes on: that of the column the selection stays in or goes to.
static bool ColumnAutoEdit(TRgColumns* Columns, int ACol) {
    return Columns->Exists(ACol) && Columns->Item(ACol)->AutoEdit();
}

void TRgCustomGridControl::MoveSelectionUp(TShiftState Shift) {
    if (!RowExist(FSelectedRow)) return;
    // From the top visible row, Up enters the input row. FSelectedRow keeps its value meanwhile;
    // FInputSelected alone says that the input row is active.
    if (FSelectedRow == GetFirstVisibleRow() && FOptions.Contains(goInput) && FGridStyle == gsReport) {
        FInputSelected = true;
        RefreshInputCell(FSelectedColumn);
        RefreshRow(FSelectedRow);
        return;
    }
    for (int r = FSelectedRow - 1; r >= 0; --r) {
        // Hidden rows and rows that CanSelectCell refuses are stepped over. If none above
        // qualifies, the selection stays where it is.
        if (!GetRowVisible(r) || !CanSelectCell(FSelectedColumn, r, Shift)) continue;
        SelectCell(FSelectedColumn, r, Shift, true, ColumnAutoEdit(FColumns, FSelectedColumn));
        if (r < FFirstRow) FVertScrollBar->MoveBy(-1);
        return;
    }
}

void TRgCustomGridControl::MoveSelectionDown(TShiftState Shift, bool NextControl, bool SelectFirst) {
    if (GetRowCount() == 0) return;
    if (FInputSelected) {
        // The input row lies above the rows: Down comes back to the first row, as Up from it went there.
        FInputSelected = false;
        RefreshInputCell(FSelectedColumn);
        // FInputSelected had to be cleared first, or SelectCell would treat this as a move within
        // the input row. Passing -1 starts the search at row 0.
        const int First = SelectRowBelow(-1, Shift);
        if (First >= 0 && (First < FFirstRow || First >= LastRowInView())) ScrollToRow(First);
        return;
    }
    if (!RowExist(FSelectedRow)) return;
    // At the last visible row both requests can apply in one call: focus passes to the next
    // control and the selection wraps to the first row, ready for a later return.
    if (FSelectedRow == GetLastVisibleRow()) {
        if (NextControl) SelectNextInParent();
        if (SelectFirst) SelectFirstRow({});
        return;
    }
    MoveByRow(true, Shift);
}

// Returns the row it handed to SelectCell, or -1 if no row below qualifies. A returned row does
// not prove that the selection moved, because SelectCell can still turn it down after
// OnBeforeSelect.
int TRgCustomGridControl::SelectRowBelow(int Row, TShiftState Shift) {
    const bool AutoEdit = ColumnAutoEdit(FColumns, FSelectedColumn);
    for (int r = Row + 1, n = GetRowCount(); r < n; ++r) {
        if (!GetRowVisible(r) || !CanSelectCell(FSelectedColumn, r, Shift)) continue;
        SelectCell(FSelectedColumn, r, Shift, true, AutoEdit);
        return r;
    }
    return -1;
}

void TRgCustomGridControl::MoveByRow(bool MoveDown, TShiftState Shift) {
    if (MoveDown) {
        const int Below = SelectRowBelow(FSelectedRow, Shift);
        if (Below >= 0 && Below >= LastRowInView()) ScrollToRow(Below);
        return;
    }
    const bool AutoEdit = ColumnAutoEdit(FColumns, FSelectedColumn);
    if (FSelectedRow == GetFirstVisibleRow() && FOptions.Contains(goInput)) {
        FInputSelected = true;
        RefreshInputCell(FSelectedColumn);
        return;
    }
    for (int r = FSelectedRow - 1; r >= 0; --r) {
        if (!GetRowVisible(r) || !CanSelectCell(FSelectedColumn, r, Shift)) continue;
        SelectCell(FSelectedColumn, r, Shift, true, AutoEdit);
        if (r < FFirstRow) FVertScrollBar->MoveBy(-1);
        return;
    }
}

void TRgCustomGridControl::MoveSelectionLeft(TMoveSelectionKey Key) {
    if (!FColumns->Exists(FSelectedColumn)) return;
    int Target = FColumns->Item(FSelectedColumn)->PrevColumn()->Index();
    // The event comes before SelectCell, so the handler still sees the old cell as the current
    // one.
    if (OnSelectionMove) OnSelectionMove(this, Target, FSelectedRow, Key);
    SelectCell(Target, FSelectedRow, {}, true, ColumnAutoEdit(FColumns, Target));
    if (FGridStyle == gsReport && FColumns->Exists(Target)) ScrollToColumn(FColumns->Item(Target));
}

void TRgCustomGridControl::MoveSelectionRight(TMoveSelectionKey Key) {
    if (!FColumns->Exists(FSelectedColumn)) return;
    int Target = FColumns->Item(FSelectedColumn)->NextColumn()->Index();
    if (OnSelectionMove) OnSelectionMove(this, Target, FSelectedRow, Key);
    SelectCell(Target, FSelectedRow, {}, true, ColumnAutoEdit(FColumns, Target));
    if (FGridStyle == gsReport && FColumns->Exists(Target)) ScrollToColumn(FColumns->Item(Target));
}

void TRgCustomGridControl::MoveToNextCell(bool TabKey) {
    if (!FColumns->Exists(FSelectedColumn)) return;
    const TMoveSelectionKey Key = TabKey ? mkTab : mkUndefined;
    // Inside a row the move is one column to the right; the row change below applies at the last
    // column. With three columns and two rows, column 2 of row 0 leads to column 0 of row 1, and
    // Tab from there wraps to row 0.
    if (!FColumns->Item(FSelectedColumn)->Last()) {
        MoveSelectionRight(Key);
        return;
    }
    if (FInputSelected) {
        if (FTabLeaveControl) SelectNextInParent();
        return;
    }
    MoveSelectionDown({}, TabKey && FTabLeaveControl, TabKey);
    TRgCustomColumn* First = FColumns->FirstEnabled();
    if (!First) return;
    int Target = First->Index();
    // The row has already changed by now, so the handler receives the new row together with the
    // column about to be selected.
    if (OnSelectionMove) OnSelectionMove(this, Target, FSelectedRow, Key);
    SetSelectedColumn(Target);
}

void TRgCustomGridControl::MoveToPrevCell(bool TabKey) {
    if (!FColumns->Exists(FSelectedColumn)) return;
    const TMoveSelectionKey Key = TabKey ? mkTab : mkUndefined;
    if (!FColumns->Item(FSelectedColumn)->First()) {
        MoveSelectionLeft(Key);
        return;
    }
    // Going back past the first column lands in the last enabled column of the row above. From the
    // input row or the first visible row there is no such row, and focus may leave the control
    // instead.
    if (!FInputSelected && FSelectedRow > GetFirstVisibleRow()) {
        MoveSelectionUp({});
        TRgCustomColumn* Last = FColumns->LastEnabled();
        if (!Last) return;
        int Target = Last->Index();
        if (OnSelectionMove) OnSelectionMove(this, Target, FSelectedRow, Key);
        SetSelectedColumn(Target);
        return;
    }
    if (FTabLeaveControl) SelectPriorInParent();
}

// Distance counts visible rows, and its sign gives the direction. From row 3 with Distance 3 and
// row 5 hidden, the steps are 4, 6 and 7; if row 6 is the last visible one, the move stops there.
void TRgCustomGridControl::MoveSelectionBy(int Distance) {
    if (!RowExist(FSelectedRow)) return;
    int r = FSelectedRow;
    const int Last = GetLastVisibleRow();
    const int First = GetFirstVisibleRow();
    for (int n = std::abs(Distance); n > 0; --n) {
        int Next = r + (Distance > 0 ? 1 : -1);
        while (Next >= First && Next <= Last && !GetRowVisible(Next)) Next += Distance > 0 ? 1 : -1;
        if (Next < First || Next > Last) break;
        r = Next;
    }
    SetSelectedRow(r);
}

} // namespace grid
