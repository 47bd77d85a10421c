// grid/GridKeys.cpp: the grid from the keyboard: the navigation keys, Enter, typed characters that
// start editing or the incremental search, the dialog codes; the header, footer, cell and text-fit
// hints; and what gaining or losing the focus, the mouse leaving and a new font do.
#include "grid/GridControl.h"

namespace grid {

using namespace vcl;

// ---- keys ------------------------------------------------------------------------------------------------

void TRgCustomGrid::KeyDown(WORD& Key, TShiftState Shift) {
    // The base gets the key first and by reference, so a key that it changes or sets to zero
    // reaches the navigation in its new form.
    TRgCustomGridControl::KeyDown(Key, Shift);
    HandleNavigationKey(Key, Shift);
}

void TRgCustomGrid::KeyUp(WORD& Key, TShiftState Shift) { TRgCustomGridControl::KeyUp(Key, Shift); }

// Adds the rows between the two ends to the selection, both ends included and in either order: 7
// and 3 select rows 3 to 7. Rows that are hidden or folded away are passed over. Equal ends, or a
// grid without multi-selection, change nothing.
void TRgCustomGrid::ExtendRange(int FromRow, int ToRow) {
    if (FromRow == ToRow || !MultiSelect()) return;
    // MouseUp looks at this flag when the button is released on the indicator column or outside
    // the areas, and clears the selection if it is set.
    FGridState.Include(gtMultiSelect);
    for (int r = std::min(FromRow, ToRow), Last = std::max(FromRow, ToRow); r <= Last; ++r)
        if (GetRowVisible(r)) SetSelected(r, true);
}

void TRgCustomGrid::HandleNavigationKey(WORD& Key, TShiftState Shift) {
    if (FOptions.Contains(goDisableKeys)) return;
    // The input row counts as an open editor too. Tab and the page keys are not in the list below,
    // so they still act on the grid while an editor is open.
    const bool EditorOpen = FGridState.Contains(gtEdit) || FGridState.Contains(gtInput);
    // The editor moves its caret with these.
    if (EditorOpen && (Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT ||
                       Key == VK_DOWN))
        return;
    const int Page = GetVisibleCount(false);
    // Left and Right move the selection where there is a cell to move to; otherwise they scroll.
    const bool CellMoves = FInputSelected || !FOptions.Contains(goSelectFullRow) ||
                           FAppearanceOptions.Contains(aoIndicateSelectedCell);
    switch (Key) {
    case VK_TAB:
        if (Shift.Contains(ssShift))
            MoveToPrevCell(true);
        else
            MoveToNextCell(true);
        break;
    // Page Up goes in stages. With the first row in view at 20, row 25 selected and a page of 10,
    // the first press selects row 20 without scrolling; the next one asks for a move of -10 and
    // scrolls to the row it reached. With the bar at position 0 the selection goes straight to the
    // first row.
    case VK_PRIOR:
        if (FVertScrollBar->Position() == 0) {
            SelectFirstRow({});
        } else if (SelectedRow() > FFirstRow) {
            SetSelectedRow(FFirstRow);
        } else {
            MoveSelectionBy(-Page);
            ScrollToRow(SelectedRow());
        }
        break;
    case VK_NEXT: {
        if (FVertScrollBar->IsLast()) break;
        // The mirror of Page Up: the selection first drops to the end of the page in view, and
        // only from there does a press move it a page further.
        const int PageEnd = GetRowByVisibleCount(Page);
        if (SelectedRow() < PageEnd) {
            // A step that would pass the end becomes a jump to the last row: with 100 rows, a page
            // of 10 and row 95 selected, 105 is above 100.
            SetSelectedRow(PageEnd);
        } else if (SelectedRow() + Page > GetRowCount()) {
            SelectLastRow({});
        } else {
            MoveSelectionBy(Page);
            ScrollToRow(SelectedRow());
        }
        break;
    }
    case VK_END:
        // The range is extended before the selection jumps, while SelectedRow() still names the
        // row the key was pressed on. Without a selected row it starts at the first visible one.
        // The count is tested because an empty grid would give -1 as the last row.
        if (GetRowCount() > 0) ExtendRange(RowExist(SelectedRow()) ? SelectedRow() : GetFirstVisibleRow(), GetRowCount() - 1);
        if (FHomeEndBehaviour == hebTopBottom) {
            if (FColumns->Exists(FSelectedColumn)) SelectLastRow(Shift);
        } else {
            SelectLastColumn(MultiSelect()); // the range just extended stays
        }
        break;
    case VK_HOME:
        // As for End, but upwards: from row 0 to the selected row, or to the last visible row when
        // none is selected.
        if (GetRowCount() > 0) ExtendRange(0, RowExist(SelectedRow()) ? SelectedRow() : GetLastVisibleRow());
        if (FHomeEndBehaviour == hebTopBottom) {
            if (FColumns->Exists(FSelectedColumn)) SelectFirstRow(Shift);
        } else {
            SelectFirstColumn(MultiSelect());
        }
        break;
    case VK_LEFT:
        if (CellMoves)
            MoveSelectionLeft(mkArrows);
        else
            FHorzScrollBar->Prior();
        break;
    case VK_RIGHT:
        if (CellMoves)
            MoveSelectionRight(mkArrows);
        else
            FHorzScrollBar->Next();
        break;
    case VK_UP: MoveSelectionUp(Shift); break;
    case VK_DOWN: MoveSelectionDown(Shift, false, false); break;
    // The virtual key code of a letter is its capital, so this matches Ctrl+A whatever the state
    // of Shift or Caps Lock.
    case 'A':
        if (Shift.Contains(ssCtrl)) SelectAll();
        break;
    default: break;
    }
}

// Points the column's play at the cell before a character is passed to it. The column must have a
// play, which KeyPress checks before it calls. When OnBeforeEdit refuses, the result is false and
// the play has not been touched.
bool TRgCustomGrid::PrepareKeyPlay(TRgCustomColumn* Column, int ARow) {
    const int ACol = Column->Index();
    bool Accept = true;
    if (OnBeforeEdit) OnBeforeEdit(this, ACol, ARow, Accept);
    if (!Accept) return false;
    TColumnPlay* Play = Column->Play();
    Play->SetCol(ACol);
    Play->SetRow(ARow);
    Play->SetCanvas(Canvas());
    AssignFont(Canvas()->Font(), Column->Font());
    PreparePlayValues(Play);
    Play->SetClientRect(GetCellRect(ACol, ARow));
    // The handlers are set anew at each call and hold plain pointers to the grid and the play, so
    // both must outlive them.
    Play->OnChange = [this, Play](TObject*) { PlayChanged(Play); };
    Play->OnExpand = [this, Play](TObject*) { PlayExpanded(Play); };
    return true;
}

// A character is offered in a fixed order: the base, Enter, the play of the selected cell, the
// editor, and last the incremental search. A step takes the character away from those after it by
// setting Key to 0.
void TRgCustomGrid::KeyPress(rtl::Char& Key) {
    TRgCustomGridControl::KeyPress(Key);
    // With an editor or the input row active the characters belong to it. Key is 0 when the base
    // or its handler has already used the character up.
    if (Editing() || FGridState.Contains(gtInput) || FOptions.Contains(goDisableKeys) || Key == 27 || Key == 0)
        return;
    if (Key == u'\r') {
        if (FWantReturns) {
            // Outside the input row Enter moves the selection in the configured direction; mdNone
            // leaves it where it is.
            if (!FInputSelected) {
                switch (FSelectionMoveDirection) {
                case mdUp: MoveSelectionUp({}); break;
                case mdDown: MoveSelectionDown({}, false, false); break;
                case mdLeft: MoveSelectionLeft(mkEnter); break;
                case mdRight: MoveSelectionRight(mkEnter); break;
                case mdNone: break;
                }
            } else if (FInputEnterMode == imAllways) {
                // The typed value has to be applied before the box is cleared and the row is
                // added, or the new row would miss it.
                ApplyEditing();
                if (TCustomEdit* Box = dynamic_cast<TCustomEdit*>(FInplaceEdit)) Box->Clear();
                AddRowFromInput();
                // The editor is looked up again after the row was added instead of reusing the
                // pointer from before. The box then gets the column's input value, fully selected,
                // so that the next typed character replaces it.
                if (auto* Box = dynamic_cast<TCustomEdit*>(FInplaceEdit); Box && FColumns->Exists(FInputingColumn)) {
                    Box->SetText(FColumns->Item(FInputingColumn)->InputValue());
                    Box->SelectAll();
                }
            }
        }
        // Enter ends here even when FWantReturns is off, so it can neither start an edit nor get
        // into the search text.
        Key = 0;
        return;
    }
    TRgCustomColumn* Column = FColumns->Exists(FSelectedColumn) ? FColumns->Item(FSelectedColumn) : nullptr;
    const int Row = SelectedRow();
    // PrepareKeyPlay stands last because it fires OnBeforeEdit: the handler is asked only when
    // everything else already allows the play to have the key.
    if (Column && !FInputSelected && RowExist(Row) && Column->Play() && !FReadOnly &&
        (Column->Options().Contains(coEditing) || Column->ColumnStyle().Contains(csClickable)) &&
        PrepareKeyPlay(Column, Row))
        Column->Play()->KeyPress(Key);
    // Tab has already moved the selection in HandleNavigationKey, so its character is dropped here
    // before it can start an edit.
    if (Key == u'\t') {
        Key = 0;
        return;
    }
    if (Column && Key != 0 && Column->IsKeyValid(Key)) {
        if (FInputSelected)
            StartInput(FSelectedColumn, Key);
        else
            StartEdit(FSelectedColumn, Row, Key);
    }
    TRgCustomColumn* Search = SearchColumn();
    // A selected column that can be edited keeps its characters for editing; the search gets them
    // only from the other columns. It also needs a search column and at least one row.
    if (FInputSelected || (Column && Column->Options().Contains(coEditing)) || !Search || GetRowCount() == 0 ||
        Key == 0)
        return;
    if (!FSearchTimer) {
        // The timer is made at the first searched character and has the grid as its owner, which
        // frees it.
        FSearchTimer = new TTimer(this);
        FSearchTimer->SetEnabled(false);
        FSearchTimer->SetInterval(700);
        FSearchTimer->SetOnTimer(TNotifyEvent(this, &TRgCustomGrid::SearchTimerTick));
    }
    // Every character gives the search another 700 ms.
    FSearchTimer->SetEnabled(false);
    FSearchTimer->SetEnabled(true);
    // The characters add up until the timer fires: "a" followed in time by "b" searches for "ab",
    // but after a longer pause for "b" alone.
    FSearchBuffer += Key;
    SearchNext(Search->Index(), FSearchBuffer, false);
}

// The pause ended the search word. The timer stops itself here, so it fires once per pause and the
// next character starts an empty buffer.
void TRgCustomGrid::SearchTimerTick(TObject*) {
    FSearchBuffer.clear();
    FSearchTimer->SetEnabled(false);
}

// The first column by index with coSearchColumn is used, and further ones are ignored. Null means
// that typed characters do not search.
TRgCustomColumn* TRgCustomGrid::SearchColumn() const {
    for (int c = 0, n = FColumns->Count(); c < n; ++c)
        if (FColumns->Item(c)->Options().Contains(coSearchColumn)) return FColumns->Item(c);
    return nullptr;
}

// Selects the next row whose cell in column Index starts with S and tells whether there was one.
// From the selected row it searches to the end and then wraps: with 10 rows and row 6 selected it
// tries 7 to 9, then 0 to 6. The selected row itself comes last.
bool TRgCustomGrid::SearchNext(int Index, const String& S, bool FromFirst) {
    const int Count = GetRowCount();
    if (Count == 0 || !FColumns->Exists(Index)) return false;
    // With no row hidden or folded away the rows need not be read to know they count.
    const bool AllVisible = GetVisibleRows() == Count;
    auto Find = [&](int From, int To) {
        // NextSearchCandidate only proposes rows; visibility and the cell's text are checked here.
        // It has to return a row above To when it has no more, because nothing else ends the loop.
        for (int r = NextSearchCandidate(Index, S, From, To); r <= To; r = NextSearchCandidate(Index, S, r + 1, To)) {
            if (!AllVisible && !GetRowVisible(r)) continue;
            if (!CellTextStartsWith(Index, r, S)) continue;
            SetSelectedRow(r);
            // While the grid is being updated the row is selected but not scrolled to.
            if (!Updating()) ScrollToRow(r);
            return true;
        }
        return false;
    };
    if (FromFirst) return Find(0, Count - 1);
    // A selected row past the end is pulled back to the last row. A selected row of -1 makes the
    // first search cover the whole grid and leaves the second one an empty range.
    const int Current = std::min(SelectedRow(), Count - 1);
    return Find(Current + 1, Count - 1) || Find(0, Current);
}

LRESULT TRgCustomGrid::DialogCode(LRESULT Inherited) {
    LRESULT Code = Inherited | DLGC_WANTARROWS | DLGC_WANTCHARS;
    // Tab is claimed only while there is a cell it could move to. Otherwise the bit is cleared,
    // even if the inherited code had set it, and the dialog uses Tab to move the focus on.
    if (FWantTabs && FColumns->VisibleCount() > 0 && (GetRowCount() > 0 || FInputSelected))
        Code |= DLGC_WANTTAB;
    else
        Code &= ~LRESULT(DLGC_WANTTAB);
    return Code;
}

// ---- hints -----------------------------------------------------------------------------------------------

// The grid's form is the one the user works in.
static bool FormActive(TControl* Control) {
    // A grid without a parent form, or a program without a Screen, counts as not active and shows
    // no hints.
    TCustomForm* Form = GetParentForm(Control);
    return Form && Screen && Screen->ActiveForm() == Form;
}

// The window is kept from hint to hint and replaced only when HintWindowClass has changed since it
// was made.
void TRgCustomGrid::CreateHintWindow() {
    if (FHintWindow && FHintWindowClass == HintWindowClass) return;
    delete FHintWindow;
    FHintWindowClass = HintWindowClass;
    FHintWindow = HintWindowClass(this);
    if (Application) FHintWindow->SetColor(Application->HintColor());
}

// Only the window handle goes; the object stays for the next hint.
void TRgCustomGrid::ReleaseHint() {
    if (FHintWindow) FHintWindow->ReleaseHandle();
}

// Takes the hint down only if it belongs to the given area. MouseMove in the body calls this for
// the header and the footer, and a cell hint on show survives both calls. gaNone always clears
// everything.
void TRgCustomGrid::ReleaseAreaHint(TGridArea Area) {
    const bool Shown = Area == gaNone || (Area == gaHeader && FHintPosition == hpHeader) ||
                       (Area == gaFooter && FHintPosition == hpFooter) ||
                       (Area == gaBody && (FHintPosition == hpTextFit || FHintPosition == hpCellHint));
    if (!Shown) return;
    ReleaseHint();
    FHintPosition = hpNone;
    // The remembered column or cell must be forgotten with the hint, because HeaderHint,
    // FooterHint and CellHint do nothing for the one they remember.
    if (Area == gaNone || Area == gaHeader) FHeaderHintColumn = nullptr;
    if (Area == gaNone || Area == gaFooter) FFooterHintColumn = nullptr;
    if (Area == gaNone || Area == gaBody) FHintCell = TPoint(-1, -1);
}

void TRgCustomGrid::ShowColumnHint(int X, int Y, const String& Text) {
    if (!FormActive(this) || !Application || !Application->ShowHint()) return;
    CreateHintWindow();
    // X and Y are client coordinates. The hint rectangle is measured first, at most as wide as the
    // grid, and then moved to that point on the screen.
    TRect R = FHintWindow->CalcHintRect(TControl::ClientWidth(), Text, nullptr);
    const TPoint P = ClientToScreen(TPoint(X, Y));
    R.Offset(P.X, P.Y);
    FHintWindow->ActivateHint(R, Text);
}

void TRgCustomGrid::HeaderHint(TRgCustomColumn* Column) {
    if (!Column || Column->Header()->Hint().isEmpty()) {
        ReleaseHint();
        FHeaderHintColumn = nullptr;
        return;
    }
    // The mouse is still over the same column, so its hint is not activated again at each move.
    if (Column == FHeaderHintColumn) return;
    FHintPosition = hpHeader;
    FHeaderHintColumn = Column;
    ShowColumnHint(Column->AbsoluteLeft(), FHeaderSize + 2, Column->Header()->Hint());
}

void TRgCustomGrid::FooterHint(TRgCustomColumn* Column) {
    if (!Column || Column->Footer()->Hint().isEmpty()) {
        ReleaseHint();
        FFooterHintColumn = nullptr;
        return;
    }
    if (Column == FFooterHintColumn) return;
    FHintPosition = hpFooter;
    FFooterHintColumn = Column;
    // The footer's hint opens 2 pixels below the grid's client area, so it does not cover the
    // footer.
    ShowColumnHint(Column->AbsoluteLeft(), TControl::ClientHeight() + 2, Column->Footer()->Hint());
}

void TRgCustomGrid::CellHint(int ACol, int ARow) {
    if (!CellBounds(ACol, ARow)) return;
    // No hint may cover the cell being edited. This is tested before the remembered cell, so that
    // editing the hinted cell also takes its hint down.
    if (Editing() && FEditingCell == TPoint(ACol, ARow)) {
        ReleaseHint();
        return;
    }
    if (FHintCell == TPoint(ACol, ARow)) return;
    FHintCell = TPoint(ACol, ARow);
    // A text that is cut off comes before the cell's own hint: when the text-fit hint applies, the
    // other is not asked for.
    if (FColumns->Item(ACol)->Options().Contains(coShowTextFitHint) && !IsTextFit(ACol, ARow)) {
        ShowTextFitHint(ACol, ARow);
        return;
    }
    const String Text = FHintPosition != hpTextFit ? GetCellHint(ACol, ARow) : String();
    if (Text.isEmpty()) {
        ReleaseHint();
        return;
    }
    ShowCellHint(ACol, ARow, Text);
}

void TRgCustomGrid::ShowTextFitHint(int ACol, int ARow) {
    if (!FormActive(this)) return;
    CreateHintWindow();
    FHintPosition = hpTextFit;
    String Text = GetHintText(ACol, ARow);
    // The handler may change the text, as it may in IsTextFit, so that the hint shows what was
    // measured. An emptied text shows nothing.
    if (OnApplyCell) OnApplyCell(this, ACol, ARow, Text);
    if (Text.isEmpty()) {
        ReleaseHint();
        return;
    }
    TRect R = FHintWindow->CalcHintRect(TControl::ClientWidth(), Text, nullptr);
    const TRect Cell = GetCellRect(ACol, ARow);
    // The hint starts at the cell's top left corner and so lies over the cut-off text.
    const TPoint P = ClientToScreen(TPoint(Cell.Left, Cell.Top));
    R.Offset(P.X, P.Y);
    FHintWindow->ActivateHint(R, Text);
}

void TRgCustomGrid::ShowCellHint(int ACol, int ARow, const String& Text) {
    if (!FormActive(this) || !Application || !Application->ShowHint()) return;
    CreateHintWindow();
    FHintPosition = hpCellHint;
    const TRect Cell = GetCellRect(ACol, ARow);
    TRgCustomColumn* Column = FColumns->Item(ACol);
    // The hint starts at the cell's right edge, but not beyond the grid's: a cell at 300 that is
    // 150 wide in a grid of 400 gives 400, not 450.
    const int X = std::min(Cell.Left + (FGridStyle == gsSlides ? Column->SlideWidth() : Column->Width()),
                           TControl::ClientWidth());
    const int Y = Cell.Top - 20;
    TRect R = FHintWindow->CalcHintRect(250, Text, nullptr);
    const TPoint P = ClientToScreen(TPoint(X, Y));
    R.Offset(P.X, P.Y);
    FHintWindow->ActivateHint(R, Text);
}

// Sets the column's display up as for drawing the cell and measures the result, so font and
// formatting count. A cell out of bounds is reported as fitting, which keeps CellHint from showing
// a hint for it.
bool TRgCustomGrid::IsTextFit(int ACol, int ARow) {
    if (!CellBounds(ACol, ARow)) return true;
    TRgCustomColumn* Column = FColumns->Item(ACol);
    TColumnDisplay* Display = Column->Display();
    Display->SetCanvas(Canvas());
    Display->SetHandle(HandleAllocated() ? WindowHandle() : nullptr);
    Display->SetClientRect(GetCellRect(ACol, ARow));
    PrepareCellDisplay(ACol, ARow, Display);
    const TCellState State = GetCellState(ACol, ARow);
    String Text = GetDrawText(ACol, ARow);
    if (OnApplyCell) OnApplyCell(this, ACol, ARow, Text);
    // The cell's font first: the report grid's fills the display with the cell's own values.
    ApplyCellFont(ACol, ARow, State);
    Display->SetAsString(Text);
    ApplyCellFormating(ACol, ARow, Text, State);
    const int Width = FGridStyle == gsSlides ? Column->SlideWidth() : Column->Width();
    // Five pixels are kept for the margins: in a column 100 wide, content of 95 fits and content
    // of 96 does not.
    return Width >= Display->GetContentWidth() + 5;
}

// ---- focus, the mouse leaving, fonts ---------------------------------------------------------------------

void TRgCustomGrid::WMSetFocus(TWMSetFocus& Message) {
    TRgCustomGridControl::WMSetFocus(Message);
    // A grid without rows has no cell to select, so the focus goes to the input row if there is
    // one.
    if (GetRowCount() > 0) {
        RefreshSelection();
    } else if (FOptions.Contains(goInput)) {
        FInputSelected = true;
        RefreshArea(gaInput);
    }
    if (KW_OnAfterSetFocus) KW_OnAfterSetFocus(this);
}

void TRgCustomGrid::WMKillFocus(TWMKillFocus& Message) {
    TRgCustomGridControl::WMKillFocus(Message);
    ReleaseHint();
    // The grid may not see the release of the mouse after it lost the focus, so a drag in progress
    // is given up and nothing of it is applied.
    CancelMouseDrags();
    RefreshSelection();
    if (FOptions.Contains(goHeader) && FHoverColumn) {
        TRgCustomColumn* Hover = FHoverColumn;
        // The field is cleared before the refresh, so that the header is no longer drawn as
        // hovered.
        FHoverColumn = nullptr;
        RefreshColumn(Hover, gaHeader);
    }
    FHoverColumn = nullptr;
    FFocusedColumn = nullptr;
    if (KW_OnAfterKillFocus) KW_OnAfterKillFocus(this);
}

void TRgCustomGrid::MouseLeave() {
    // The marker of a running row move goes; back over the grid it is drawn again at the first move.
    if (FGridState.Contains(gtRowMoving)) {
        EraseMoveMarker(FMoveRow);
        // With -1 the next RowMoveStep finds a changed position and draws the marker. The
        // row-moving flag stays set, so the move goes on.
        FMoveRow = -1;
    }
    FHintPosition = hpNone;
    ReleaseHint();
    FHeaderHintColumn = nullptr;
    FHintCell = TPoint(-1, -1);
    if (FHoverColumn) {
        TRgCustomColumn* Hover = FHoverColumn;
        FHoverColumn = nullptr;
        RefreshColumn(Hover, gaHeader);
    }
    // Fires OnMouseLeave, last.
    TRgCustomGridControl::MouseLeave();
}

void TRgCustomGrid::CMFontChanged(TMessage& Message) {
    TRgCustomGridControl::CMFontChanged(Message);
    // Setting the property again hands the new font to the columns that follow the grid. Columns
    // with a font of their own are left alone.
    for (int c = 0, n = FColumns->Count(); c < n; ++c)
        if (FColumns->Item(c)->ParentFont()) FColumns->Item(c)->SetParentFont(true);
}

} // namespace grid
