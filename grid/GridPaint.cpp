// grid/GridPaint.cpp: how the grid paints its report view: the body rows and their cells, the empty
// rows below the last one, the indicator column, the header, input and footer parts, the grid lines,
// cell and selection colours, the focus frame, the caption of an empty grid and the window edge; best
// fit of columns and rows; and the repaint requests, each sized to what changed.
#include "grid/GridControl.h"

namespace grid {

using namespace vcl;

namespace {

// Edges are half-open, so rectangles that merely touch do not meet: one ending at 10 and one
// starting at 10 give false.
bool Intersects(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Puts things back on every way out of a scope.
template <class F> struct TOnExit {
    // The action is held by value and runs in the destructor, so it also runs when an event
    // handler throws. What it captures by reference or pointer must outlive the scope.
    F Run;
    ~TOnExit() { Run(); }
};
// Lets the type be deduced from a lambda, whose type cannot be written out.
template <class F> TOnExit(F) -> TOnExit<F>;

// Black blended in with weight 10: the darkening of a sorted column.
TColor Darkened(TColor Color) { return TGraphicsProvider::BlendColor(clBlack, Color, 10); }

} // namespace

// ---- the paint -----------------------------------------------------------------------------------------

void TRgCustomGridControl::Paint() {
    TRgScrollControl::Paint();
    // Nothing of the grid itself is drawn during an update, and FPaintClip is still untouched
    // here, so no clean-up is due.
    if (Updating()) return;
    HDC DC = Canvas()->Handle();
    // The clip the paint was given (the part of a picture asked for) stays under every cell's own clip.
    FPaintClip = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only if the DC has a clip region. On 0 or an error the region is
    // dropped and FPaintClip stays null, which SelectClipRgn later takes as "no clip".
    if (GetClipRgn(DC, FPaintClip) != 1) {
        DeleteObject(FPaintClip);
        FPaintClip = nullptr;
    }
    // Set up before any drawing, so the DC gets its first clip back even if a handler throws.
    // SelectClipRgn works with a copy of the region, so deleting it right after is allowed.
    TOnExit Restore{[this, DC] {
        SelectClipRgn(DC, FPaintClip);
        if (FPaintClip) DeleteObject(FPaintClip);
        FPaintClip = nullptr;
    }};
    const int Width = TControl::ClientWidth();
    const int Height = TControl::ClientHeight();
    if (FGridStyle == gsReport) {
        const TRect Body = GetBodyRect();
        // Horizontal scrolling moves only what lies right of the fixed columns, over the full
        // height. Vertical scrolling moves only the body band, over the full width, so the
        // indicator column goes along with the rows.
        SetHorzScrollClipRect(TRect(GetFixedWidth() + Body.Left, 0, Width, Height));
        SetVertScrollClipRect(TRect(0, Body.Top, Width, Body.Bottom));
        PaintReport();
        PaintRightStrip();
    } else {
        PaintSlides();
    }
    // Comes after the rows because the empty rows are filled over the same place.
    if (GetVisibleRows() == 0) PaintCaption();
    if (OnPostDraw) OnPostDraw(this);
}

void TRgCustomGridControl::PaintRightStrip() {
    // The right edge of the last column in client coordinates. With an indicator of 20, columns
    // 300 wide in all and a scroll of 50 it is 270; in a client area of 400 the strip from 270 to
    // 400 is filled here, as no column paints it.
    const int Right = IndicatorSize() + FColumns->ClientWidth() - HorzPosition();
    const int Width = TControl::ClientWidth();
    if (Right >= Width) return;
    ResetCanvasClip();
    TCanvas* C = Canvas();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    int Top = 0;
    // Only with a themed hsAuto header does the header go on across the strip. The plain fill then
    // starts below it, with the brush colour set again because the painter has used the canvas.
    if (IsThemingActive() && FHeaderStyle == hsAuto && FOptions.Contains(goHeader)) {
        FCurrentStyleDisplay->SetCanvas(C);
        FCurrentStyleDisplay->DrawInactiveHeader(TRect(Right, 0, Width, FHeaderSize));
        C->Brush()->SetColor(Color());
        Top = FHeaderSize;
    }
    C->FillRect(TRect(Right, Top, Width, TControl::ClientHeight()));
}

void TRgCustomGridControl::PaintCaption() {
    if (FCaption.isEmpty()) return;
    ResetCanvasClip();
    TCanvas* C = Canvas();
    AssignFont(C->Font(), Font());
    if (!Enabled()) C->Font()->SetColor(clGrayText);
    const TRect Body = GetBodyRect();
    const int Top = Body.Top + 4;
    // The box is as wide as the client area but moved by the scroll position, so the centred text
    // scrolls with the columns. It is one line high and starts 4 pixels below the body's top.
    RECT R{Body.Left - HorzPosition(), Top, TControl::ClientWidth() - HorzPosition(), Top + C->TextHeight(FCaption)};
    C->Brush()->SetStyle(bsClear);
    DrawTextW(C->Handle(), reinterpret_cast<LPCWSTR>(FCaption.utf16()), int(FCaption.size()), &R,
              DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    C->Brush()->SetStyle(bsSolid);
}

void TRgCustomGridControl::PaintReport() {
    // Rows go first because an indicator cell is not cut at the body's bottom: that of a partly
    // shown last row can reach past it, and the parts painted afterwards go over it.
    PaintReportRows();
    PaintReportParts();
}

// R is set only when the result is true. A column partly behind the fixed ones still counts as
// shown, and CellClipRect cuts off its hidden part.
bool TRgCustomGridControl::ColumnCellRect(TRgCustomColumn* Column, int Top, int Height, TRect& R) {
    if (!Column->Visible()) return false;
    // The first FFixedCols positions stay in place. It is the display position that decides, not
    // the column's index.
    const bool Scrolled = Column->Position() >= FFixedCols;
    const int X = Column->AbsoluteLeft();
    // Hidden behind the fixed columns, or off either side.
    if (Scrolled && X + Column->Width() <= GetScrollRect().Left) return false;
    if (X > TControl::ClientWidth() || X + Column->Width() < 0) return false;
    R = TRect(X, Top, X + Column->Width(), Top + Height);
    return true;
}

void TRgCustomGridControl::PaintReportRows() {
    const TRect Body = GetBodyRect();
    const int Count = GetRowCount();
    const int Columns = FColumns->Count();
    int Row = FFirstRow;
    int Top = Body.Top;
    // Rows are drawn from FFirstRow until the body is full. Numbers from Count on stand for empty
    // rows, so a short grid is still painted down to the bottom. Hidden rows take a number but no
    // height.
    while (Top < Body.Bottom) {
        // Kept up to date during the loop, so code called from a cell's paint sees the row being
        // drawn.
        FLastRow = Row;
        const bool StoreRow = Row < Count;
        if (StoreRow && !GetRowVisible(Row)) {
            ++Row;
            continue;
        }
        const int Height = GetRowHeight(Row);
        if (!StoreRow && Height < 1) {
            // A height below 1 past the last row would never reach the bottom: the rest is background.
            ResetCanvasClip();
            Canvas()->Brush()->SetStyle(bsSolid);
            Canvas()->Brush()->SetColor(Color());
            Canvas()->FillRect(TRect(0, Top, Body.Right, Body.Bottom));
            break;
        }
        // Top now is the cell's own top; the line spaces lie outside it. With spaces 0 and 1, Top
        // 20 and height 18 the cell covers 20 to 38, the line is at 38 and the next row starts at
        // 39.
        Top += FGridSpace[lpTop];
        // A stored row that does not fit whole can be shown blank: with a body bottom of 200, a
        // row at 190 of height 18 would end at 208, so its cells are painted as empty ones. Its
        // indicator cell is still drawn as that of a stored row.
        const bool Partial = StoreRow && BlankPartialRows() && Top + Height > Body.Bottom;
        for (int p = 0; p < Columns; ++p) {
            // Walks the columns in display order; the cell methods take the column's index, so it
            // is converted in the calls below.
            TRgCustomColumn* Column = FColumns->PositionItem(p);
            TRect R;
            if (!ColumnCellRect(Column, Top, Height, R)) continue;
            if (StoreRow && !Partial)
                DrawCell(Column->Index(), Row, R);
            else
                PaintEmptyCell(Column->Index(), Row, R);
        }
        if (FOptions.Contains(goIndicator)) {
            if (StoreRow) {
                // While the input row has the selection, no body row is marked as current or
                // highlighted.
                const int Current = SelectedRow();
                DrawIndicatorCell(Row, Row == Current && !FInputSelected,
                                  !FInputSelected && (GetSelected(Row) || Row == Current));
            } else {
                DrawIndicatorCell(Row, false, false);
            }
        }
        Top += Height + FGridSpace[lpBottom];
        ++Row;
    }
    // Row has already moved on, so after drawing rows 0 to 9 this stores 10, one past the last.
    // RefreshRow takes it as an inclusive bound and tests separately that the row exists.
    FLastRow = Row;
    ResetCanvasClip();
    // One frame spans all cells of the row, so it has to wait until they are all painted. In cell
    // mode DrawCell draws the frame itself.
    if (FOptions.Contains(goSelectFullRow)) PaintFocusRect();
}

// Widens the cell by the line spaces, because DrawCellGrid draws partly outside the cell. A
// scrolling column is first cut at the scroll area so that it does not paint over the fixed
// columns, and the bottom stops at the body's end.
TRect TRgCustomGridControl::CellClipRect(TRgCustomColumn* Column, const TRect& CellRect) {
    TRect R = CellRect;
    if (Column->Position() >= FFixedCols) R.Left = std::max(R.Left, GetScrollRect().Left);
    R.Left -= FGridSpace[lpLeft];
    R.Top -= FGridSpace[lpTop];
    R.Right += FGridSpace[lpRight];
    R.Bottom = std::min(R.Bottom + FGridSpace[lpBottom], GetBodyRect().Bottom);
    return R;
}

void TRgCustomGridControl::DrawCell(int ACol, int ARow, const TRect& CellRect) {
    TRgCustomColumn* Column = FColumns->Item(ACol);
    if (!Column->Visible()) return;
    TCanvas* C = Canvas();
    RECT Box{};
    GetClipBox(C->Handle(), &Box);
    // A cell outside the area being repainted is left before any event fires, so handlers cannot
    // count on being called for every cell on screen.
    if (!Intersects(CellRect, TRect(Box))) return;
    AssignFont(C->Font(), Column->Font());
    TColor CellColor = GetActualCellColor(ACol, ARow);
    TColor GridColor = FGridLinesColor;
    TColumnDisplay* Display = Column->Display();
    TCellState State;
    const bool Highlighted = IsCellHighlighted(ACol, ARow);
    if (Highlighted) {
        State.Include(csSelected);
        if (FAppearanceOptions.Contains(aoBoldTextSelection)) State.Include(csBoldTextSelection);
    }
    // The display belongs to the column and serves all its rows, so whatever depends on the cell
    // has to be set again for each one.
    Display->SetHighlighted(Highlighted);
    if (Focused() && !FAppearanceOptions.Contains(aoHideFocus)) State.Include(csFocused);
    if (OnCellColoring) OnCellColoring(this, ACol, ARow, CellColor, GridColor, State);
    // Comes after OnCellColoring, so soWhite replaces even a colour the handler chose and soDarker
    // works on that colour. Highlighted cells keep their selection colour.
    if (Column->Sorted() && !Highlighted) {
        if (FSortedStyle == soDarker)
            CellColor = FKW_CustomizationEnabled ? FKW_SortDarker : Darkened(CellColor);
        else if (FSortedStyle == soWhite)
            CellColor = TColor(0xFFFFFF);
    }
    ClipCanvas(CellClipRect(Column, CellRect));
    C->Pen()->SetColor(clBlack);
    if (FOptions.Contains(goGrid) && FGridStyle == gsReport) DrawCellGrid(ACol, ARow, CellRect, GridColor);
    TRect R = CellRect;
    // Vertical lines lie inside the column's width, so the fill leaves them out. For a cell from
    // 100 to 180 with a right space of 1, R ends at 179 and the line drawn at x 179 survives.
    R.Left += FGridSpace[lpLeft];
    R.Right -= FGridSpace[lpRight];
    const TDrawingOptions Drawing = Column->DrawingOptions();
    // This is only the starting value: OnDrawCellBackground can change it, for instance to keep a
    // background it has drawn itself.
    bool Fill = !FAppearanceOptions.Contains(aoDontFillCells) && Drawing != doCustomOnly;
    FPaintingCell = TPoint(ACol, ARow);
    {
        // FPaintingCell names a cell only while its display and handlers run; (-1, -1) means none.
        // The guard keeps a throwing handler from leaving it, or the cell's clip, behind.
        TOnExit Reset{[this] {
            FPaintingCell = TPoint(-1, -1);
            ResetCanvasClip();
        }};
        if (OnDrawCellBackground) OnDrawCellBackground(this, ACol, ARow, R, State, Fill);
        Display->SetCanvas(C);
        Display->SetHandle(WindowHandle());
        Display->SetClientRect(R);
        Display->SetImageIndex(GetRowImageIndex(ARow));
        Display->SetHighlightedTextColor(FHighlightedTextColor);
        PrepareCellDisplay(ACol, ARow, Display);
        if (Editing() && FEditingCell == TPoint(ACol, ARow)) {
            // The editor paints itself: its area is left alone so that it does not flicker.
            TRect E = R;
            Column->AdjustEditRect(GetRowLevel(ARow), E);
            // For an edit area of 100, 20 to 200, 40 the part left out is 101, 21 to 199, 38, so
            // the cell still paints a thin rim around the editor. The exclusion lasts until the
            // clip is next set.
            E.Inflate(-1, -1);
            E.Bottom -= 1;
            ExcludeClipRect(C->Handle(), E.Left, E.Top, E.Right, E.Bottom);
        }
        if (Column->OnSetCell) {
            // InvalidateArea drops requests during an update, so a handler that changes cells or
            // columns does not ask for another paint from inside this one. Close ends the update
            // even if the handler throws.
            BeginUpdate();
            TOnExit Close{[this] { EndUpdate(false); }};
            Column->OnSetCell(Column, ACol, ARow, R, State);
        }
        if (Fill) Display->PaintBackground(CellColor, true);
        Display->SetSelected(ACol == FSelectedColumn && ARow == SelectedRow());
        // The background has been filled over the full width; only the content is moved in by the
        // padding. The rectangle is read back from the display instead of taken from R, so a
        // change made to it in the meantime is kept.
        TRect Client = Display->ClientRect();
        Client.Left += Column->Padding();
        Client.Right -= Column->Padding();
        Display->SetClientRect(Client);
        // The font is applied only for a cell that has content and a mode that draws it. If
        // ApplyCellFont returns false the content is skipped, while the hint mark and the custom
        // drawing below still follow.
        if ((Drawing == doNormal || Drawing == doCustom) && !IsCellEmpty(ACol, ARow) &&
            ApplyCellFont(ACol, ARow, State))
            Display->Paint();
        if (FAppearanceOptions.Contains(aoHintMarks) && !GetCellHint(ACol, ARow).isEmpty()) Display->DrawHintMark();
        if (Drawing != doNormal && OnCustomDrawCell) OnCustomDrawCell(this, ACol, ARow, R, State);
        // Drawn after the content and the custom drawing so that neither covers the frame.
        if (!FOptions.Contains(goSelectFullRow) && ACol == FSelectedColumn && ARow == SelectedRow()) PaintFocusRect();
    }
    // Runs after the guard has ended: FPaintingCell is (-1, -1) again and the clip is no longer
    // limited to the cell, so this handler may draw outside it.
    if (!ComponentState().Contains(rtl::csDesigning) && KW_AfterDrawCell) KW_AfterDrawCell(this, ACol, ARow, R, State);
}

// Serves both the rows below the last one and stored rows blanked for not fitting. Handlers get
// csEmpty in both cases, so ARow may be a row that does exist.
void TRgCustomGridControl::PaintEmptyCell(int ACol, int ARow, const TRect& CellRect) {
    TRgCustomColumn* Column = FColumns->Item(ACol);
    TColor CellColor = Color();
    if (Column->Sorted() && FAppearanceOptions.Contains(aoIndicateSortedColumn)) CellColor = Darkened(CellColor);
    // No lines below the rows under the active-row styles.
    TColor GridColor =
        FGridLinesStyle == lsActiveRows || FGridLinesStyle == lsActiveHorzOnly ? CellColor : FGridLinesColor;
    ClipCanvas(CellClipRect(Column, CellRect));
    TOnExit Reset{[this] { ResetCanvasClip(); }};
    if (OnCellColoring) OnCellColoring(this, ACol, ARow, CellColor, GridColor, TCellState{csEmpty});
    Canvas()->Pen()->SetColor(clBlack);
    if (FOptions.Contains(goGrid)) DrawCellGrid(ACol, ARow, CellRect, GridColor);
    TRect R = CellRect;
    R.Left += FGridSpace[lpLeft];
    R.Right -= FGridSpace[lpRight];
    bool Fill = true;
    if (OnDrawCellBackground) OnDrawCellBackground(this, ACol, ARow, R, TCellState{csEmpty}, Fill);
    if (Fill) {
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(CellColor);
        Canvas()->FillRect(R);
    }
}

// Horizontal lines are drawn just outside R and the right line on its last pixel column. The
// caller has to set the CellClipRect clip first, otherwise lines run into neighbouring cells and
// the header.
void TRgCustomGridControl::DrawCellGrid(int ACol, int ARow, const TRect& R, TColor GridColor) {
    TCanvas* C = Canvas();
    const auto Line = [C](TColor Color, int X1, int Y1, int X2, int Y2) {
        C->Pen()->SetStyle(psSolid);
        C->Pen()->SetWidth(1);
        C->Pen()->SetColor(Color);
        C->MoveTo(X1, Y1);
        // LineTo leaves out its end point, which is why the callers pass ends one pixel further
        // on.
        C->LineTo(X2, Y2);
    };
    const bool Framed = FGridLinesStyle == lsFramed;
    if (FGridSpace[lpBottom] > 0) {
        TColor Color = GridColor;
        // The line closing the grid below the last visible row is black when framed, and a set
        // FKW_LastRowHorizontalGridColor wins over both that and GridColor. The last column's
        // right line follows the same order.
        if (RowExist(ARow) && ARow == GetLastVisibleRow()) {
            if (Framed) Color = clBlack;
            if (FKW_LastRowHorizontalGridColor != clNone) Color = FKW_LastRowHorizontalGridColor;
        }
        Line(Color, R.Left, R.Bottom, R.Right + 1, R.Bottom);
    }
    if (FGridSpace[lpTop] > 0) Line(clBtnHighlight, R.Left, R.Top - 1, R.Right + 1, R.Top - 1);
    if (FGridSpace[lpLeft] > 0) Line(clBtnHighlight, R.Left, R.Top - 1, R.Left, R.Bottom + 1);
    if (FGridSpace[lpRight] >= 1) {
        TColor Color = GridColor;
        if (RowExist(ARow) && FColumns->Last() == FColumns->Item(ACol)) {
            if (Framed) Color = clBlack;
            if (FKW_LastColVerticalGridColor != clNone) Color = FKW_LastColVerticalGridColor;
        }
        Line(Color, R.Right - 1, R.Top - 1, R.Right - 1, R.Bottom + 1);
    }
}

void TRgCustomGridControl::DrawIndicatorCell(int Index, bool Selected, bool Highlighted) {
    const int Top = GetRowTop(Index);
    const int Height = RowExist(Index) ? GetRowHeight(Index) : FRowSize;
    // Includes the spaces above and below the row so that the indicator cells join without gaps.
    // RefreshIndicator has to invalidate this same rectangle.
    const TRect R(0, Top - FGridSpace[lpTop], IndicatorWidth, Top + Height + FGridSpace[lpBottom]);
    ResetCanvasClip();
    FCurrentStyleDisplay->SetCanvas(Canvas());
    // The three tests combine: doNormal draws background and state; doBackgroundOnly the
    // background, then the handler; doCustom the state, then the handler; any other mode the
    // handler alone.
    if (FIndicatorDrawingOptions == doNormal || FIndicatorDrawingOptions == doBackgroundOnly)
        FCurrentStyleDisplay->DrawIndicator(R, Index, Selected, Highlighted);
    if (FIndicatorDrawingOptions == doNormal || FIndicatorDrawingOptions == doCustom)
        FCurrentStyleDisplay->DrawIndicatorState(R, Selected, Highlighted);
    if (FIndicatorDrawingOptions != doNormal && OnCustomDrawIndicator)
        OnCustomDrawIndicator(this, Index, R, Selected, Highlighted);
}

// Passes the painter's event on as the grid's own, with the grid as sender in place of the
// painter.
void TRgCustomGridControl::DoCustomDrawHeader(TObject*, int Index, const TRect& HeaderRect) {
    if (OnCustomDrawHeader) OnCustomDrawHeader(this, Index, HeaderRect);
}

void TRgCustomGridControl::DoCustomDrawFooter(TObject*, int Index, const TRect& FooterRect) {
    if (OnCustomDrawFooter) OnCustomDrawFooter(this, Index, FooterRect);
}

void TRgCustomGridControl::PaintReportParts() {
    TStyleDisplay* Painter = FCurrentStyleDisplay;
    Painter->SetCanvas(Canvas());
    const int Width = TControl::ClientWidth();
    const TRect Scroll = GetScrollRect();
    for (int p = 0, n = FColumns->Count(); p < n; ++p) {
        TRgCustomColumn* Column = FColumns->PositionItem(p);
        if (!Column->Visible()) continue;
        const bool Scrolled = Column->Position() >= FFixedCols;
        const int X = Column->AbsoluteLeft();
        // Positions run from left to right, so once a column starts beyond the client area the
        // later ones cannot show either.
        if (X > Width) break;
        if (Column->Left() < 0 || (Scrolled && X + Column->Width() <= Scroll.Left)) continue;
        // Without this clip the header, input and footer cells of a half-scrolled column would be
        // painted over those of the fixed columns.
        if (Scrolled)
            ClipCanvas(Scroll);
        else
            ResetCanvasClip();
        Painter->SetEnableThemes(FEnableVisualStyles && IsThemingActive());
        AssignFont(Canvas()->Font(), Column->Header()->ParentFont() ? Font() : Column->Header()->Font());
        if (FOptions.Contains(goHeader)) {
            Painter->OnHeaderDraw = TDisplayDrawEvent(this, &TRgCustomGridControl::DoCustomDrawHeader);
            Painter->DrawHeader(Column, Column->GetMemberRect(ckHeader));
        }
        if (FOptions.Contains(goInput))
            Painter->DrawInput(Column, Column->GetMemberRect(ckInput), FOptions.Contains(goGrid), FInputSelected,
                               Focused());
        if (FOptions.Contains(goFooter)) {
            Painter->OnDraw = TDisplayDrawEvent(this, &TRgCustomGridControl::DoCustomDrawFooter);
            Painter->DrawFooter(Column, Column->GetMemberRect(ckFooter), FOptions.Contains(goGrid));
        }
        ResetCanvasClip();
    }
    const int IW = IndicatorSize();
    if (FOptions.Contains(goInput)) {
        const TRect Input = GetInputRect();
        // The splitter takes up the last 6 pixels of the input area, and the one below the first 4
        // of the footer, so both must follow the column cells they cover.
        Painter->DrawAreaSplitter(TRect(IW - HorzPosition(), Input.Bottom - 6, Input.Right, Input.Bottom));
    }
    if (FOptions.Contains(goFooter)) {
        const TRect Footer = GetFooterRect();
        Painter->DrawAreaSplitter(TRect(IW - HorzPosition(), Footer.Top, Footer.Right, Footer.Top + 4));
    }
    // The corner boxes come last because the splitters start at IW - HorzPosition(): with 20 and a
    // scroll of 50 that is -30, right across the indicator column, which does not scroll.
    if (FOptions.Contains(goIndicator)) {
        if (FOptions.Contains(goInput)) {
            const TRect Input = GetInputRect();
            Painter->DrawCornerBox(TRect(0, Input.Top, IndicatorWidth, Input.Bottom), bpAlone);
        }
        if (FOptions.Contains(goFooter)) {
            const TRect Footer = GetFooterRect();
            Painter->DrawCornerBox(TRect(0, Footer.Top, IndicatorWidth, Footer.Bottom), bpBottom);
        }
        if (FOptions.Contains(goHeader)) Painter->DrawCornerBox(TRect(0, 0, IndicatorWidth, FHeaderSize), bpAlone);
    }
}

// ---- clipping ------------------------------------------------------------------------------------------

void TRgCustomGridControl::ClipCanvas(const TRect& R) {
    // The paint's own clip, narrowed to R: no region object is made for each cell.
    HDC DC = Canvas()->Handle();
    // Selecting the paint's clip again first is essential: IntersectClipRect can only narrow, so
    // without it the second cell would be cut to the first one's area and vanish. Outside a paint
    // FPaintClip is null and only R limits the drawing.
    SelectClipRgn(DC, FPaintClip);
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
}

// Does not lift the clip the paint was given; it only ends the narrowing to a single cell or area.
void TRgCustomGridControl::ResetCanvasClip() {
    ClipCanvas(TRect(0, 0, TControl::ClientWidth(), TControl::ClientHeight()));
}

// ---- the focus frame -----------------------------------------------------------------------------------

bool TRgCustomGridControl::FocusRectOf(TRect& R, TRect& Clip) {
    const int Row = SelectedRow();
    // R becomes the frame and Clip the part of it that may show. Both count only when the result
    // is true, since a late exit can leave them filled in.
    if (!FColumns->Exists(FSelectedColumn) || !RowExist(Row) || Row < FFirstRow || !GetRowVisible(Row)) return false;
    if (FInputSelected || !Focused() || FAppearanceOptions.Contains(aoHideFocus)) return false;
    const TRect Body = GetBodyRect();
    const int Top = GetRowTop(Row);
    const int Height = GetRowHeight(Row);
    if (FGridStyle == gsSlides) {
        // Around the cell where the slide places it; a selected slide shows its own frame instead.
        if (FOptions.Contains(goSelectFullRow) || !FColumns->Item(FSelectedColumn)->Visible()) return false;
        R = GetCellRect(FSelectedColumn, Row);
        R.Offset(0, FGridSpace[lpTop]);
        Clip = R;
        Clip.Top = std::max(Clip.Top, Body.Top);
        return R.Bottom > Body.Top && R.Top < Body.Bottom;
    }
    if (FOptions.Contains(goSelectFullRow)) {
        // R keeps its true left end even when that is scrolled out of sight, while Clip starts at
        // the body. With a body left of 20, a scroll of 50, columns 300 wide and spaces 0 and 1, R
        // runs from -30 to 269 and Clip from 20 to 269.
        const int Left = Body.Left - HorzPosition();
        R = TRect(Left - FGridSpace[lpLeft], Top, Left + FColumns->ClientWidth() - FGridSpace[lpRight], Top + Height);
        Clip = R;
        Clip.Left = Body.Left;
        Clip.Bottom = std::min(Clip.Bottom, Body.Bottom);
    } else {
        TRgCustomColumn* Column = FColumns->Item(FSelectedColumn);
        if (!Column->Visible()) return false;
        const int X = Column->AbsoluteLeft();
        const TRect Cell(X, Top, X + Column->Width(), Top + Height);
        // Uses the same clip and insets as DrawCell, so the frame fits exactly around the filled
        // part of the cell.
        Clip = CellClipRect(Column, Cell);
        R = Cell;
        R.Left += FGridSpace[lpLeft];
        R.Right -= FGridSpace[lpRight];
    }
    return R.Bottom > Body.Top && R.Top < Body.Bottom;
}

void TRgCustomGridControl::PaintFocusRect() {
    TRect R, Clip;
    if (!FocusRectOf(R, Clip)) return;
    if (!FKW_DoNotDrawFocusRect) {
        ClipCanvas(Clip);
        TGraphicsProvider::DrawFocused(Canvas(), R, FAppearanceOptions.Contains(aoAlphaBlendedSelection));
    }
    ResetCanvasClip();
}

// Draws the frame straight onto the window, outside a paint. It shares FocusRectOf with
// PaintFocusRect so that both hit the same pixels.
void TRgCustomGridControl::XorFocusRect() {
    if (FAppearanceOptions.Contains(aoAlphaBlendedSelection) || FKW_DoNotDrawFocusRect || !HandleAllocated() ||
        FGridStyle != gsReport || Updating())
        return;
    TRect R, Clip;
    if (!FocusRectOf(R, Clip)) return;
    HDC DC = GetDC(WindowHandle());
    if (!DC) return;
    // A DC from GetDC carries no paint clip, so Clip is applied directly and not through
    // ClipCanvas, which works on the grid's own canvas.
    IntersectClipRect(DC, Clip.Left, Clip.Top, Clip.Right, Clip.Bottom);
    TCanvas C;
    C.SetHandle(DC);
    TGraphicsProvider::DrawFocused(&C, R, false);
    // The canvas has to let go of the DC before it is released, as its destructor only runs later.
    C.SetHandle(nullptr);
    ReleaseDC(WindowHandle(), DC);
}

// ---- cell colours --------------------------------------------------------------------------------------

bool TRgCustomGridControl::IsCellHighlighted(int ACol, int ARow) {
    if (FGridStyle == gsSlides && !FAppearanceOptions.Contains(aoHighlightSlideCells)) return false;
    if (FInputSelected) return false;
    if (FColumns->Exists(ACol) && FColumns->Item(ACol)->Options().Contains(coDontHighlight)) return false;
    if (!Focused() && FAppearanceOptions.Contains(aoHideSelection)) return false;
    // In row mode all cells of a selected row are highlighted, except the current one if it is
    // being edited or aoIndicateSelectedCell sets it apart. With row 3 selected and column 2
    // current, that option leaves just column 2 plain. In cell mode only the current cell can be
    // highlighted.
    const bool Current = ACol == FSelectedColumn && ARow == SelectedRow();
    const bool Edited = Editing() && FEditingCell == TPoint(ACol, ARow);
    if (FOptions.Contains(goSelectFullRow)) {
        if (!RowExist(ARow) || !GetSelected(ARow)) return false;
        return !(Current && (FAppearanceOptions.Contains(aoIndicateSelectedCell) || Edited));
    }
    return Current && !Edited;
}

TColor TRgCustomGridControl::GetActualCellColor(int ACol, int ARow) {
    TColor Color = GetCellColor(ACol, ARow);
    if (FAppearanceOptions.Contains(aoIndicateSortedColumn) && FColumns->Item(ACol)->Sorted()) Color = Darkened(Color);
    if (!IsCellHighlighted(ACol, ARow)) return Color;
    // Tested before the blending, so without the focus the inactive colour is used plain even with
    // aoAlphaBlendedSelection. Blending keeps the cell's own colour, with any sorted darkening,
    // showing through; the other two replace it.
    if (!Focused()) return FInactiveSelectionColor;
    if (FAppearanceOptions.Contains(aoAlphaBlendedSelection))
        return TGraphicsProvider::BlendColor(Color, clHighlight, 0.25);
    return FSelectionColor;
}

TColor TRgCustomGridControl::GetActualCellFontColor(int ACol, int ARow) {
    // Without the focus a highlighted cell keeps its column's text colour, although its background
    // does change.
    if (IsCellHighlighted(ACol, ARow) && Focused()) return FHighlightedTextColor;
    return FColumns->Item(ACol)->Font()->Color();
}

TCellState TRgCustomGridControl::GetCellState(int ACol, int ARow) {
    AssignFont(Canvas()->Font(), FColumns->Item(ACol)->Font());
    TColor Color = GetActualCellColor(ACol, ARow);
    TColor GridColor = FGridLinesColor;
    TCellState State;
    if (IsCellHighlighted(ACol, ARow)) {
        State.Include(csSelected);
        if (FAppearanceOptions.Contains(aoBoldTextSelection)) State.Include(csBoldTextSelection);
    }
    if (Focused() && !FAppearanceOptions.Contains(aoHideFocus)) State.Include(csFocused);
    // The colours are local and dropped. What does carry over to measuring is the canvas font,
    // assigned above, along with anything the handler does to it.
    if (OnCellColoring) OnCellColoring(this, ACol, ARow, Color, GridColor, State);
    return State;
}

// ---- best fit ------------------------------------------------------------------------------------------

void TRgCustomGridControl::BestFitColumn(int Index, TBestFitMode BestFitMode, bool OnlyVisible) {
    if (!FColumns->Exists(Index)) return;
    TRgCustomColumn* Column = FColumns->Item(Index);
    TCanvas* C = Canvas();
    // The least content width, used when neither the header nor a cell needs more.
    int W = 8;
    if (BestFitMode != bfCells) {
        AssignFont(C->Font(), Font());
        FCurrentStyleDisplay->SetCanvas(C);
        W = FCurrentStyleDisplay->GetHeaderContentWidth(Column);
    }
    if (BestFitMode != bfHeader) {
        TColumnDisplay* Display = Column->Display();
        Display->SetCanvas(C);
        Display->SetHandle(HandleAllocated() ? WindowHandle() : nullptr);
        for (int r = 0, n = GetRowCount(); r < n; ++r) {
            // Without OnlyVisible hidden rows are measured too, so the column can turn out wider
            // than what is on screen calls for.
            if (OnlyVisible && !GetRowVisible(r)) continue;
            Display->SetClientRect(TRect(0, 0, Column->Width(), GetRowHeight(r)));
            const TCellState State = GetCellState(Index, r);
            // Goes through the same text, OnApplyCell and formatting steps as GetCellHeight, so
            // what is measured is the text after the handler, not the stored one.
            String Text = GetDrawText(Index, r);
            if (OnApplyCell) OnApplyCell(this, Index, r, Text);
            Display->SetAsString(Text);
            ApplyCellFormating(Index, r, Text, State);
            W = std::max(W, Display->GetContentWidth());
        }
    }
    // Padding counts on both sides: a content width of 60 with a padding of 2 gives 69.
    Column->SetWidth(W + 2 * Column->Padding() + 5);
}

int TRgCustomGridControl::GetCellHeight(int ACol, int ARow) {
    TRgCustomColumn* Column = FColumns->Item(ACol);
    TColumnDisplay* Display = Column->Display();
    Display->SetCanvas(Canvas());
    // The display gets the column's present width, so a fitted row height holds only as long as
    // the column keeps that width.
    Display->SetClientRect(TRect(0, 0, FGridSpace[lpLeft] + Column->Width() - FGridSpace[lpRight], FRowSize));
    Display->SetLevel(GetRowLevel(ARow));
    const TCellState State = GetCellState(ACol, ARow);
    String Text = GetDrawText(ACol, ARow);
    if (OnApplyCell) OnApplyCell(this, ACol, ARow, Text);
    Display->SetAsString(Text);
    ApplyCellFormating(ACol, ARow, Text, State);
    return Display->GetTextSize().cy;
}

void TRgCustomGridControl::BestFitRow(int Index) {
    if (!RowExist(Index)) return;
    // Starting from FRowSize keeps a fitted row from getting lower than the standard one: with 18
    // and cells of 15 and 42 the row becomes 42, with 15 alone it stays 18. Hidden columns have no
    // say.
    int H = FRowSize;
    for (int c = 0, n = FColumns->Count(); c < n; ++c)
        if (FColumns->Item(c)->Visible()) H = std::max(H, GetCellHeight(c, Index));
    SetRowHeight(Index, H);
}

// ---- the window edge -----------------------------------------------------------------------------------

void TRgCustomGridControl::RepaintWindowEdge() {
    if (HandleAllocated()) PaintWindowEdge();
}

void TRgCustomGridControl::PaintWindowEdge() {
    if (!HandleAllocated()) return;
    const bool Single = FBorderStyle == bsSingle;
    const bool Office = FHeaderStyle == hsOffice2007 || FHeaderStyle == hsOffice2010;
    const bool Flat = FHeaderStyle == hsFlatBorders && FKW_BorderColor != clNone;
    HWND Wnd = WindowHandle();
    RECT Window{};
    GetWindowRect(Wnd, &Window);
    // A window DC has its origin at the window's corner, so the screen rectangle is moved to start
    // at 0, 0.
    const RECT R{0, 0, Window.right - Window.left, Window.bottom - Window.top};
    // These styles draw a frame in one colour and are done, without the theme. If both conditions
    // could apply, the Office colour is chosen first.
    if (Single && (Office || Flat)) {
        HDC DC = GetWindowDC(Wnd);
        HBRUSH Brush = CreateSolidBrush(ColorToRGB(Office ? GetSchemeColor(2) : FKW_BorderColor));
        FrameRect(DC, &R, Brush);
        DeleteObject(Brush);
        ReleaseDC(Wnd, DC);
        return;
    }
    SetBorderWidth(0);
    const TThemeLibrary& T = ThemeLibrary();
    // The theme functions are pointers that may be missing, so they are tested before use; without
    // them the edge is left as it is.
    if (!Single || !FEnableVisualStyles || !IsThemingActive() || !T.OpenThemeData || !T.DrawThemeBackground) return;
    HTHEME Theme = T.OpenThemeData(Wnd, reinterpret_cast<LPCWSTR>(u"listview"));
    if (!Theme) return;
    HDC DC = GetWindowDC(Wnd);
    const int Inner = BorderWidth() + 1;
    // Cuts out the inside, so the theme's background reaches only the edge and does not cover the
    // client area.
    ExcludeClipRect(DC, R.left + Inner, R.top + Inner, R.right - Inner, R.bottom - Inner);
    T.DrawThemeBackground(Theme, DC, 1, 0, &R, nullptr);
    ReleaseDC(Wnd, DC);
    if (T.CloseThemeData) T.CloseThemeData(Theme);
}

// ---- repaint requests ----------------------------------------------------------------------------------

void TRgCustomGridControl::InvalidateArea(const TRect& Rect) {
    // The other requests end here, so an update or a missing window silences them all.
    // InvalidateRect is told not to erase, which is why the paint has to fill every part itself,
    // including the empty rows and the strip on the right.
    if (!HandleAllocated() || Updating() || Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return;
    const RECT R(Rect);
    InvalidateRect(WindowHandle(), &R, FALSE);
}

bool TRgCustomGridControl::RowInView(int Index) {
    // Only rows on screen are measured: finding a row's top walks the rows above it in view.
    if (!HandleAllocated() || Updating() || Index < FFirstRow) return false;
    // One row past LastRowInView() still counts as in view, so a row at the lower edge is not
    // missed.
    return Index <= LastRowInView() + 1;
}

void TRgCustomGridControl::RefreshCell(int ACol, int ARow) {
    if (!FColumns->Exists(ACol) || !RowExist(ARow) || !RowInView(ARow)) return;
    TRect R = GetCellRect(ACol, ARow);
    R.Right += FGridSpace[lpBottom];
    R.Bottom += FGridSpace[lpBottom];
    InvalidateArea(R);
}

void TRgCustomGridControl::RefreshRow(int Index, bool BorderOnly) {
    if (FGridStyle == gsSlides) {
        RefreshSlide(Index, BorderOnly);
        return;
    }
    if (!RowExist(Index) || Index < FFirstRow || Index > FLastRow || !HandleAllocated() || Updating()) return;
    const TRect R = GetRowRect(Index);
    InvalidateArea(R);
    // Validating the inside leaves a ring 1 pixel wide: of 0, 40 to 300, 58 the part 1, 41 to 299,
    // 57 is taken out again. That also cancels a repaint of the inside that was already pending.
    if (BorderOnly && R.Width() > 2 && R.Height() > 2) {
        const RECT Inner{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
        ValidateRect(WindowHandle(), &Inner);
    }
}

void TRgCustomGridControl::RefreshRowGrid(int Index) {
    if (!RowExist(Index) || !RowInView(Index)) return;
    const int Bottom = GetRowTop(Index) + GetRowHeight(Index);
    // Covers the row's last pixel line and the grid line below it: with a top of 20, height 18 and
    // a space of 1 the band runs from 37 to 39.
    InvalidateArea(TRect(0, Bottom - 1, GetBodyRect().Right, Bottom - 1 + FGridSpace[lpBottom] + 1));
}

void TRgCustomGridControl::RefreshSlide(int Index, bool BorderOnly) {
    if (!RowExist(Index) || !RowInView(Index)) return;
    // The band the slide is painted in, with the line above it and the grid line below.
    const int Top = GetRowTop(Index);
    const TRect R(0, Top - 1, TControl::ClientWidth(), Top + FSlideSize + FGridSpace[lpBottom]);
    InvalidateArea(R);
    // The slide's frame is thicker than a row's, so 3 pixels at the left and top and 4 at the
    // right and bottom stay invalid. The size test keeps the inner rectangle from turning inside
    // out.
    if (BorderOnly && R.Width() > 8 && R.Height() > 8) {
        const RECT Inner{R.Left + 3, R.Top + 3, R.Right - 4, R.Bottom - 4};
        ValidateRect(WindowHandle(), &Inner);
    }
}

void TRgCustomGridControl::RefreshArea(TGridArea Area) {
    switch (Area) {
    case gaBody: InvalidateArea(GetBodyRect()); break;
    case gaFooter:
        // Parts that are switched off ask for nothing; the body is the one area without a
        // condition.
        if (FOptions.Contains(goFooter)) InvalidateArea(GetFooterRect());
        break;
    case gaHeader:
        if (FOptions.Contains(goHeader)) InvalidateArea(GetHeaderRect());
        break;
    case gaIndicator:
        if (FOptions.Contains(goIndicator)) InvalidateArea(GetIndicatorRect());
        break;
    case gaInput:
        if (FOptions.Contains(goInput)) InvalidateArea(GetInputRect());
        break;
    default: break;
    }
}

void TRgCustomGridControl::RefreshIndicator(int Index) {
    if (!FOptions.Contains(goIndicator) || !RowExist(Index) || !RowInView(Index)) return;
    const int Top = GetRowTop(Index);
    InvalidateArea(TRect(0, Top - FGridSpace[lpTop], IndicatorWidth, Top + GetRowHeight(Index) + FGridSpace[lpBottom]));
}

void TRgCustomGridControl::RefreshInputCell(int ACol) {
    if (FColumns->Exists(ACol)) InvalidateArea(GetInputCellRect(ACol));
}

void TRgCustomGridControl::RefreshColumn(TRgCustomColumn* Column, TGridArea Area) {
    if (!Column || Updating()) return;
    const int L = Column->AbsoluteLeft();
    // Starts as the column's full height. Area only narrows top and bottom, so a value not listed
    // below repaints the column from header to footer.
    TRect R(L, 0, L + Column->Width(), TControl::ClientHeight());
    switch (Area) {
    case gaBody: R.Top = GetBodyRect().Top, R.Bottom = GetBodyRect().Bottom; break;
    case gaFooter: R.Top = GetFooterRect().Top, R.Bottom = GetFooterRect().Bottom; break;
    case gaHeader: R.Top = GetHeaderRect().Top, R.Bottom = GetHeaderRect().Bottom; break;
    case gaIndicator: R.Top = GetIndicatorRect().Top, R.Bottom = GetIndicatorRect().Bottom; break;
    case gaInput: R.Top = GetInputRect().Top, R.Bottom = GetInputRect().Bottom; break;
    default: break;
    }
    InvalidateArea(R);
}

void TRgCustomGridControl::RefreshColumnSlide(TRgCustomColumn*) { Invalidate(); }

void TRgCustomGridControl::RefreshSelection() {
    if (!HandleAllocated() || Updating()) return;
    // Comes before the test for an empty grid, because the input row can be selected when there
    // are no rows.
    if (FInputSelected) RefreshArea(gaInput);
    if (FColumns->Count() == 0 || GetRowCount() == 0) return;
    if (FGridStyle == gsSlides) {
        // The selected slides change colour with the focus, and the current one its frame.
        const int Last = LastRowInView() + 1;
        for (int r = FFirstRow; r <= Last && r < GetRowCount(); ++r)
            if (GetSelected(r) || r == SelectedRow()) RefreshSlide(r);
        return;
    }
    if (!FOptions.Contains(goSelectFullRow)) {
        RefreshCell(FSelectedColumn, SelectedRow());
        return;
    }
    // An exclusive bound, one row beyond the visible count and never past the last row. Only
    // selected rows in that range are repainted.
    const int Last = std::min(FFirstRow + GetVisibleCount(false) + 1, GetRowCount());
    for (int r = FFirstRow; r < Last; ++r)
        if (GetSelected(r)) RefreshRow(r);
}

void TRgCustomGridControl::RefreshRange(int FromRow, int ToRow) {
    if (FromRow > ToRow) std::swap(FromRow, ToRow);
    if (!HandleAllocated() || Updating()) return;
    const int Last = LastRowInView() + 1;
    if (ToRow < FFirstRow || FromRow > Last) return;
    // Both ends are brought into view before being measured: rows 3 to 50 with FFirstRow 10 and
    // LastRowInView() 24 become 10 to 25.
    FromRow = std::max(FromRow, FFirstRow);
    ToRow = std::min(ToRow, Last);
    if (FGridStyle == gsSlides) {
        for (int r = FromRow; r <= ToRow; ++r) RefreshSlide(r);
        return;
    }
    // In the report one band from the first row's top to the last one's bottom is enough; slides
    // are asked for one by one.
    const TRect A = GetRowRect(FromRow);
    const TRect B = GetRowRect(ToRow);
    InvalidateArea(TRect(0, A.Top, GetBodyRect().Right, B.Bottom));
}

void TRgCustomGridControl::RefreshRowsFrom(int Index, int Count) {
    if (Count <= 0 || !RowInView(Index)) return;
    const TRect Body = GetBodyRect();
    const TRect First = GetRowRect(Index);
    int Bottom = First.Bottom;
    // Adds up heights only until the body is full, so a large Count costs no more than a
    // screenful. Hidden rows add nothing, and numbers past the last row count as FRowSize so that
    // the empty rows there are repainted too. Index 5 with Count 3 covers rows 5 to 7.
    for (int r = Index + 1, Last = Index + Count - 1; r <= Last && Bottom < Body.Bottom; ++r)
        if (!RowExist(r) || GetRowVisible(r)) Bottom += (RowExist(r) ? GetRowHeight(r) : FRowSize) + LineSpace();
    InvalidateArea(TRect(0, First.Top, Body.Right, std::min(Bottom, Body.Bottom)));
}

} // namespace grid
