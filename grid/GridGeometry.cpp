// grid/GridGeometry.cpp: where the grid's areas, rows and cells lie in the report view, how rows are
// stacked with the grid-line spacing, the two scroll ranges and what a scroll position means (the
// vertical one counts visible rows above the first row in view), scrolling rows and columns into view,
// and what a size change or a scroll message does.
#include "grid/GridControl.h"

namespace grid {

using namespace vcl;

// ---- areas ---------------------------------------------------------------------------------------------

TRect TRgCustomGridControl::GetHeaderRect() {
    const int IW = IndicatorSize();
    // Just the right edge follows the horizontal scroll; the left one stays beside the indicator.
    // With columns 500 wide, an indicator of 12 and a position of 100, the header ends at 412.
    return TRect(IW, 0, FColumns->ClientWidth() + IW - HorzPosition(), FHeaderSize);
}

TRect TRgCustomGridControl::GetInputRect() {
    const int IW = IndicatorSize();
    const int Top = FOptions.Contains(goHeader) ? FHeaderSize : 0;
    // GetBodyRect adds this same height to its top when the input row is on. The two sums must
    // change together, or the body overlaps the input row or leaves a gap.
    return TRect(IW, Top, FColumns->ClientWidth() + IW - HorzPosition(), Top + FInputSize + 6 + FGridSpace[lpBottom]);
}

TRect TRgCustomGridControl::GetBodyRect() {
    const int IW = IndicatorSize();
    const int Width = TControl::ClientWidth();
    const int Height = TControl::ClientHeight();
    // In the slides view the body takes no room off for an input row or a footer.
    if (FGridStyle == gsSlides)
        return TRect(IW, FOptions.Contains(goHeader) ? FHeaderSize : 0, Width + IW, Height);
    int Top = FOptions.Contains(goHeader) ? FHeaderSize : 0;
    if (FOptions.Contains(goInput)) Top += FInputSize + 6 + FGridSpace[lpBottom];
    // Equals the top of GetFooterRect, so body and footer meet without a gap.
    const int Bottom = FOptions.Contains(goFooter) ? Height - FFooterSize - 4 - FGridSpace[lpBottom] : Height;
    return TRect(IW, Top, std::min(FColumns->ClientWidth() + IW - HorzPosition(), Width), Bottom);
}

TRect TRgCustomGridControl::GetFooterRect() {
    // Empty in the slides view. The goFooter option is not tested here, so callers check it
    // themselves.
    if (FGridStyle == gsSlides) return {};
    const int IW = IndicatorSize();
    const int Height = TControl::ClientHeight();
    return TRect(IW, Height - FFooterSize - 4 - FGridSpace[lpBottom], FColumns->ClientWidth() + IW - HorzPosition(),
                 Height);
}

TRect TRgCustomGridControl::GetIndicatorRect() { return TRect(0, 0, IndicatorWidth, TControl::ClientHeight()); }

TRect TRgCustomGridControl::GetScrollRect() {
    // The part to the right of the fixed columns. ScrollToColumn uses its left edge as the line a
    // column must not start before.
    return TRect(GetFixedWidth() + IndicatorSize(), 0, TControl::ClientWidth(), TControl::ClientHeight());
}

TRect TRgCustomGridControl::GetInputCellRect(int ACol) {
    TRgCustomColumn* C = FColumns->Item(ACol);
    const int Top = GetInputRect().Top;
    const int L = C->Left() - HorzPosition();
    return TRect(L, Top, L + C->Width(), Top + FInputSize);
}

// ---- rows ----------------------------------------------------------------------------------------------

int TRgCustomGridControl::GetRowTop(int Index) {
    // For an Index at or above FFirstRow the loop does not run and the result is the top of the
    // body. Example: body top 40, top space 1, line space 2, rows 20 high, FFirstRow 3 and row 4
    // hidden. Row 6 then lies at 41 + 22 for row 3 + 22 for row 5 = 85.
    int Top = GetBodyRect().Top + FGridSpace[lpTop];
    const int Count = GetRowCount();
    for (int r = FFirstRow; r < Index; ++r) {
        // Hidden rows take no room; past the last row the empty rows continue with the default height.
        const int Height = r >= Count ? (FGridStyle == gsSlides ? FSlideSize : FRowSize) : GetRowVisible(r) ? GetActualRowHeight(r) : 0;
        if (Height > 0) Top += Height + LineSpace();
    }
    return Top;
}

TRect TRgCustomGridControl::GetRowRect(int Index) {
    const int Top = GetRowTop(Index);
    const int Height = RowExist(Index) ? GetRowHeight(Index) : FRowSize;
    return TRect(0, Top, GetBodyRect().Right, Top + Height + FGridSpace[lpBottom]);
}

TRect TRgCustomGridControl::GetCellRect(int ACol, int ARow) {
    TRgCustomColumn* C = FColumns->Item(ACol);
    const int L = C->AbsoluteLeft();
    const int Top = GetRowTop(ARow);
    return TRect(L, Top, L + C->Width(), Top + (RowExist(ARow) ? GetRowHeight(ARow) : FRowSize));
}

// Counts the visible rows that fit completely from FFirstRow on. With Expand, room left after the
// last row is filled with rows from above, giving what the body could hold. With room for 5 equal
// rows and FFirstRow 8 of 10, the count is 2, or 5 with Expand.
int TRgCustomGridControl::GetVisibleCount(bool Expand) {
    const TRect Body = GetBodyRect();
    const int Room = Body.Bottom - Body.Top;
    const int Count = GetRowCount();
    int Used = 0, Fit = 0;
    int r = FFirstRow;
    for (; r < Count; ++r) {
        if (!GetRowVisible(r)) continue;
        const int Height = GetRowHeight(r) + LineSpace();
        if (Used + Height > Room) break;
        Used += Height;
        ++Fit;
    }
    // True when the rows ran out before the room did; after a break for lack of room there is
    // nothing to fill.
    if (r >= Count && Expand)
        for (int Above = FFirstRow - 1; Above >= 0; --Above) {
            if (!GetRowVisible(Above)) continue;
            const int Height = GetRowHeight(Above) + LineSpace();
            if (Used + Height > Room) break;
            Used += Height;
            ++Fit;
        }
    return Fit;
}

int TRgCustomGridControl::LastRowInView() {
    const TRect Body = GetBodyRect();
    const int Room = Body.Bottom - Body.Top;
    const int Count = GetRowCount();
    // Starts at FFirstRow, so that row is the answer even when it does not fit or the grid is
    // empty. LastFullyShown returns -1 in those cases.
    int Used = 0, Last = FFirstRow;
    for (int r = FFirstRow; r < Count; ++r) {
        if (!GetRowVisible(r)) continue;
        Used += GetActualRowHeight(r) + LineSpace();
        if (Used > Room) break;
        Last = r;
    }
    return Last;
}

// The last row shown completely, counting slides in the slides view; -1 when none is.
static int LastFullyShown(TRgCustomGridControl* G, int FirstRow) {
    const TRect Body = G->GetBodyRect();
    const int Room = Body.Bottom - Body.Top;
    int Used = 0, Last = -1;
    for (int r = FirstRow, n = G->RowCount(); r < n; ++r) {
        if (!G->GetRowVisible(r)) continue;
        Used += G->GetActualRowHeight(r) + G->GetGridSpace(lpTopBottom);
        if (Used > Room) break;
        Last = r;
    }
    return Last;
}

int TRgCustomGridControl::GetInnerWidth() {
    return FGridStyle == gsReport && FOptions.Contains(goIndicator) ? TControl::ClientWidth() - IndicatorWidth
                                                                     : TControl::ClientWidth();
}

int TRgCustomGridControl::GetHorzOverflow() {
    const int Overflow = FColumns->ClientWidth() + IndicatorSize() - TControl::ClientWidth();
    return Overflow > 0 ? Overflow : 0;
}

// Finds the row that is the Count-th visible one, with FFirstRow as the first. With FFirstRow 2,
// row 3 hidden and Count 3, the steps pass 3, 4 and 5 and the result is 5. It stops at the last
// row if there are too few.
int TRgCustomGridControl::GetRowByVisibleCount(int Count) {
    const int Rows = GetRowCount();
    int r = FFirstRow;
    for (int Steps = Count - 1; Steps > 0 && r < Rows - 1;) {
        ++r;
        if (GetRowVisible(r)) --Steps;
    }
    return r;
}

// ToRow itself is not counted, both ends are cut to the existing rows, and a reversed range gives
// 0. Counting from 0 to FFirstRow therefore gives the vertical scroll position.
int TRgCustomGridControl::CountVisibleRows(int FromRow, int ToRow) {
    const int From = std::max(FromRow, 0), To = std::min(ToRow, GetRowCount());
    if (To <= From) return 0;
    // With no row hidden or folded away every row in the range counts, without reading each one.
    if (GetVisibleRows() == GetRowCount()) return To - From;
    int Count = 0;
    for (int r = From; r < To; ++r)
        if (GetRowVisible(r)) ++Count;
    return Count;
}

int TRgCustomGridControl::RowAtVertPosition() {
    const int Rows = GetRowCount();
    int r = 0;
    while (r < Rows - 1 && !GetRowVisible(r)) ++r;
    // The reverse of CountVisibleRows from row 0. With rows 0 and 2 hidden and position 2, it
    // starts at row 1 and moves over row 3 to row 4, which has two visible rows above it.
    for (int Steps = FVertScrollBar->Position(); Steps > 0 && r < Rows - 1;) {
        ++r;
        if (GetRowVisible(r)) --Steps;
    }
    return r;
}

// ---- scrolling -----------------------------------------------------------------------------------------

void TRgCustomGridControl::ScrollToRow(int Index) {
    if (!RowExist(Index)) return;
    // The row is above the view or completely in it. Above, the position drops by the visible rows
    // between: from first row 10 to row 7 with none hidden, by 3. When LastFullyShown gives -1, an
    // existing row falls through to the scrolling below.
    if (Index <= LastFullyShown(this, FFirstRow)) {
        if (Index < FFirstRow) FVertScrollBar->SetPosition(FVertScrollBar->Position() - CountVisibleRows(Index, FFirstRow));
        return;
    }
    // Scroll down just far enough that the row's bottom reaches the body's bottom: the rows leaving the
    // top give up their room.
    const int BodyBottom = GetBodyRect().Bottom;
    int Bottom = GetRowTop(Index) + GetActualRowHeight(Index);
    int Count = 0;
    // With the body ending at 200, the row's bottom at 250 and rows taking 22 each, the bottom
    // moves to 228, 206 and 184, so Count is 3. The loop stops before Index, so a row taller than
    // the body ends as the first row in view.
    for (int r = FFirstRow; r < Index && Bottom > BodyBottom; ++r) {
        if (!GetRowVisible(r)) continue;
        Bottom -= GetActualRowHeight(r) + LineSpace();
        ++Count;
    }
    // Nothing above the row can give up room, for example when it is already the first row and
    // taller than the body.
    if (Count == 0) return;
    FVertScrollBar->SetPosition(FVertScrollBar->Position() + Count);
    ScrolledRows(Count);
}

void TRgCustomGridControl::ScrollToColumn(TRgCustomColumn* AColumn) {
    // Columns placed before FFixedCols lie outside the scrolled part, so scrolling would not bring
    // them into view.
    if (!AColumn || AColumn->Position() < FFixedCols) return;
    const int X = AColumn->Left() - HorzPosition();
    const int ScrollLeft = GetScrollRect().Left;
    // The left edge is tested first, so a column starting too far left is aligned there even if it
    // is also too wide. With ScrollLeft 100 and X 60, the bar moves by -40.
    if (X < ScrollLeft)
        FHorzScrollBar->MoveBy(X - ScrollLeft);
    else if (X + AColumn->Width() > TControl::ClientWidth())
        FHorzScrollBar->MoveBy(X + AColumn->Width() - TControl::ClientWidth());
    RepositionEditor();
}

void TRgCustomGridControl::UpdateHorzScrollRange() {
    if (FGridStyle == gsSlides) {
        FHorzScrollBar->SetVisible(false);
        return;
    }
    const int Total = FColumns->ClientWidth() + IndicatorSize();
    const int Width = TControl::ClientWidth();
    // Read before the page size and maximum change, because those may shift the bar's position.
    const int Position = HandleAllocated() ? GetScrollPos(WindowHandle(), SB_HORZ) : FHorzScrollBar->Position();
    const bool Show = Width > GetSystemMetrics(SM_CXHSCROLL) && Width + 1 < Total;
    const int PreviousPage = FHorzScrollBar->PageSize();
    // By the Windows rule the last reachable position is the maximum less the page size plus one.
    // With Total 512 and Width 400 that is 112, the same as GetHorzOverflow.
    FHorzScrollBar->SetPageSize(Width + 1);
    FHorzScrollBar->SetMax(Total);
    FHorzScrollBar->SetLargeChange(PreviousPage - 10);
    FHorzScrollBar->SetVisible(Show);
    if (Show)
        FHorzScrollBar->SetPosition(Position);
    else if (FHorzScrollBar->Position() != 0)
        FHorzScrollBar->SetPosition(0); // no bar left to bring shifted columns back
}

void TRgCustomGridControl::UpdateVertScrollRange() {
    const int Count = GetRowCount();
    // A single row counts as none, so it does not get a scroll range even when it is taller than
    // the body.
    const int V = Count == 1 ? 0 : GetVisibleRows();
    // Whole rows that fit from the first row in view; past the last row the empty rows count.
    const TRect Body = GetBodyRect();
    const int Room = Body.Bottom - Body.Top;
    int F = 0;
    for (int r = FFirstRow, Used = 0;; ++r) {
        if (r < Count && !GetRowVisible(r)) continue;
        const int Height = (r < Count ? GetActualRowHeight(r) : FGridStyle == gsSlides ? FSlideSize : FRowSize) + LineSpace();
        // Rows past the last one keep the loop running until the room is used up, so a height of
        // zero or less has to end it as well.
        if (Height <= 0 || Used + Height > Room) break;
        Used += Height;
        ++F;
    }
    // With 30 visible rows and 10 that fit, the page is 11 and the maximum 30, so the last
    // position is 20 and shows rows 20 to 29 when none is hidden.
    if (F < V) {
        FVertScrollBar->SetPageSize(F + 1);
        FVertScrollBar->SetLargeChange(F + 1);
        FVertScrollBar->SetMax(V);
    } else {
        FVertScrollBar->SetMax(0);
    }
    // When at most one row is left over, the position is derived again from FFirstRow, so that bar
    // and view agree.
    if (F + 1 >= V) FVertScrollBar->SetPosition(CountVisibleRows(0, FFirstRow));
}

int TRgCustomGridControl::GetHorzScrollDelta(int OldPosition, int NewPosition) { return OldPosition - NewPosition; }

// Turns a move counted in rows into pixels and also moves FFirstRow to the new row. It starts from
// the current FFirstRow, so it must run once per position change; a second call would move the
// first row again.
int TRgCustomGridControl::GetVertScrollDelta(int OldPosition, int NewPosition) {
    const int Count = GetRowCount();
    const auto RowRoom = [&](int r) { return GetActualRowHeight(r) + FGridSpace[lpTop] + FGridSpace[lpBottom]; };
    int Delta = 0;
    int r = FFirstRow;
    if (NewPosition > OldPosition) {
        while (r < Count - 1 && !GetRowVisible(r)) ++r; // hidden rows at the top take no room
        for (int n = NewPosition - OldPosition; n > 0; --n) {
            int Next = r + 1;
            while (Next < Count && !GetRowVisible(Next)) ++Next;
            if (Next >= Count) break;
            // Going down, the row that leaves at the top counts; going up, the row that comes in
            // does. Leaving rows of 20 and 24 with 2 of spacing each gives -22 - 26 = -48.
            Delta -= RowRoom(r);
            r = Next;
        }
    } else {
        for (int n = OldPosition - NewPosition; n > 0; --n) {
            int Prior = r - 1;
            while (Prior >= 0 && !GetRowVisible(Prior)) --Prior;
            if (Prior < 0) break;
            Delta += RowRoom(Prior);
            r = Prior;
        }
    }
    // Kept within the existing rows; an empty grid gives 0.
    FFirstRow = std::max(0, std::min(r, std::max(Count - 1, 0)));
    return Delta;
}

// ---- messages ------------------------------------------------------------------------------------------

void TRgCustomGridControl::WMScroll(TWMScroll& Message, TRgCustomScrollBar* Bar) {
    if (Bar->Kind() == skVertical) {
        // Vertical scrolling ends a cell edit but not an input edit, since the input row does not
        // move with the rows. The horizontal branch below ends both.
        if (FGridState.Contains(gtEdit)) EndEditing();
        UpdateVertScrollRange();
        TRgScrollControl::WMScroll(Message, Bar);
        return;
    }
    EndEditing();
    // The XOR frame is taken off where it is and put back where the content moved it.
    XorFocusRect();
    TRgScrollControl::WMScroll(Message, Bar);
    XorFocusRect();
}



void TRgCustomGridControl::WMSizeChanged() {
    const int Width = TControl::ClientWidth();
    const int Height = TControl::ClientHeight();
    if (Height != FOldHeight) {
        if (FGridStyle == gsSlides) {
            // Just the strip between the old and the new height is repainted.
            InvalidateArea(TRect(0, std::min(FOldHeight, Height), Width, std::max(FOldHeight, Height)));
        } else if (FOptions.Contains(goFooter)) {
            const TRect Footer = GetFooterRect();
            InvalidateArea(TRect(0, Footer.Top, Width, Height));
            // The footer hangs on the bottom edge, so its former place is repainted as well as its
            // new one.
            const int OldTop = FOldHeight - FFooterSize - 4 - FGridSpace[lpBottom];
            InvalidateArea(TRect(0, OldTop, Width, FOldHeight));
        }
        if (Height > FOldHeight) {
            // Rows above the first one in view come back into the room that opened below the last row.
            const int Count = GetRowCount();
            for (;;) {
                int Prior = FFirstRow - 1;
                while (Prior >= 0 && !GetRowVisible(Prior)) --Prior;
                if (Prior < 0 || FVertScrollBar->Position() <= 0) break;
                // GetRowTop of the row count gives the place just after the last row, with the top
                // space of a next row included, which is taken off again.
                const int RowsBottom = GetRowTop(Count) - FGridSpace[lpTop];
                // With 50 pixels free and rows taking 22, two rows come back and the loop stops at
                // 6.
                if (GetBodyRect().Bottom - RowsBottom < GetRowHeight(Prior) + LineSpace()) break;
                const int FirstBefore = FFirstRow;
                FVertScrollBar->SetPosition(FVertScrollBar->Position() - 1);
                // Setting the position should move FFirstRow. If it did not, the same test would
                // succeed forever.
                if (FFirstRow == FirstBefore) break;
            }
            FVertResizeKind = rkExpansion;
        } else {
            FVertResizeKind = rkShrink;
        }
        FOldHeight = Height;
        // Runs after the rows have come back, because the range is measured from FFirstRow.
        UpdateVertScrollRange();
    }
    if (Width != FOldWidth) {
        // Once scrolled sideways, the content can shift with the new width, so all of it is
        // repainted. Otherwise the changed strip on the right is enough.
        if (HorzPosition() > 0)
            Invalidate();
        else
            InvalidateArea(TRect(std::min(FOldWidth, Width) - (FGridStyle == gsSlides ? 3 : 0), 0, std::max(FOldWidth, Width),
                                 Height));
        FColumns->AnchorSlides(FOldWidth, Width);
        FOldWidth = Width;
        // Columns are fitted to the new width before the range is set, since the range depends on
        // their total width.
        FColumns->ResizeColumns(nullptr, false);
        UpdateHorzScrollRange();
        if (!FCaption.isEmpty() && GetVisibleRows() == 0) InvalidateArea(GetBodyRect());
    }
    // A cell edit ends on a size message even if neither dimension changed; an input edit stays
    // open.
    if (FGridState.Contains(gtEdit)) EndEditing();
}

} // namespace grid
