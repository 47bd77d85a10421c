// The report view's painting: one cell's steps in their order, the highlight rules read back from the
// pixels, the empty grid and its caption, the framed lines, the parts and corner boxes, best fit, the
// repaint requests sized to what changed, and the faults the painting must not have (an endless empty
// area, an update bracket left open by a raising handler).
#include "tests/grid/PaintGrid.h"

#include <QStringList>
#include <set>
#include <stdexcept>

using namespace grid_test;
using components_test::kPaper;
using vcl::TColor;
using vcl::TPoint;

namespace {

// TColor keeps red in the low byte, so 0x0080FF is red 255, green 128, blue 0. The two constants
// differ so that a single pixel tells a focused highlight from an unfocused one.
constexpr TColor kSelection = 0x0080FF;
constexpr TColor kInactive = 0xBFCCD0;

} // namespace

// ---- one cell ------------------------------------------------------------------------------------------

TEST(GridPaintCell, StepsRunInOrderAroundTheUpdateBracketAndTheClipReset) {
    TPaintTest t(2, 2);
    TRgCustomColumn* Col = t.Grid->Columns()->Item(1);
    QStringList Log;
    // Every cell raises these handlers, so the log is narrowed to column 1, row 0. It then holds
    // one pass through the steps, and a step that ran twice would show up as an extra entry.
    const auto Mine = [](int c, int r) { return c == 1 && r == 0; };
    t.Grid->OnCellColoring = [&](TObject*, int c, int r, TColor&, TColor&, TCellState) {
        if (Mine(c, r)) Log << QStringLiteral("coloring");
    };
    t.Grid->OnDrawCellBackground = [&](TObject*, int c, int r, const TRect&, TCellState, bool&) {
        if (Mine(c, r)) Log << QStringLiteral("background");
    };
    Col->OnSetCell = [&](TObject*, int c, int r, const TRect&, TCellState) {
        // Updating() is asked inside the handler because the bracket is only open around this
        // step. The check after the paint shows that it was closed again.
        if (Mine(c, r)) Log << (t.Grid->Updating() ? QStringLiteral("set cell, updating") : QStringLiteral("set cell"));
    };
    t.Grid->OnCustomDrawCell = [&](TObject*, int c, int r, const TRect&, TCellState) {
        if (Mine(c, r)) Log << QStringLiteral("custom");
    };
    t.Grid->KW_AfterDrawCell = [&](TObject*, int c, int r, const TRect&, TCellState) {
        if (!Mine(c, r)) return;
        // A clip still narrowed to the cell would give a box about 80 pixels wide, while the whole
        // client gives 300. In the expected "after 1 300" the 1 is the PaintingCell comparison
        // being true.
        const HDC DC = t.Grid->Canvas()->Handle();
        RECT Box{};
        GetClipBox(DC, &Box);
        // The clip is the whole client again (not the cell's), and no cell is being painted.
        Log << QStringLiteral("after %1 %2").arg(t.Grid->PaintingCell() == TPoint(-1, -1)).arg(Box.right - Box.left);
    };
    // With doCustom the column gets both OnSetCell and OnCustomDrawCell, so their order can be
    // seen in one log.
    Col->SetDrawingOptions(doCustom);
    t.Paint();
    EXPECT_EQ(Log, QStringList({"coloring", "background", "set cell, updating", "custom", "after 1 300"}));
    EXPECT_FALSE(t.Grid->Updating());
}

TEST(GridPaintCell, ColoringComesBeforeTheSortDarkeningAndTheBackgroundMayVetoTheFill) {
    TPaintTest t(2, 3);
    TRgCustomColumn* Col = t.Grid->Columns()->Item(1);
    // The handler paints column 1 red but leaves selected cells alone, so row 2 can show that the
    // sort colour does not replace the selection either.
    t.Grid->OnCellColoring = [](TObject*, int c, int, TColor& Cell, TColor&, TCellState State) {
        if (c == 1 && !State.Contains(csSelected)) Cell = 0x0000FF;
    };
    t.Grid->SetSortedStyle(soDarker);
    t.Grid->SetKW_SortDarker(0x00FF00);
    Col->SetSorted(true);
    t.Grid->SetSelectedRow(2);
    t.Focus(true);
    auto Bmp = t.Paint();
    EXPECT_EQ(At(*Bmp, t.Mid(1, 0)), 0x00FF00); // the maker's sort colour over the handler's red
    EXPECT_EQ(At(*Bmp, t.Mid(1, 2)), Rgb(vcl::clHighlight)); // a selected cell keeps the selection colour
    // With customization off the explicit sort colour no longer applies and soDarker falls back to
    // blending with black. The expected blend starts from the handler's red, which only works out
    // if the coloring event ran before the darkening.
    t.Grid->SetKW_CustomizationEnabled(false);
    Bmp = t.Paint();
    EXPECT_EQ(At(*Bmp, t.Mid(1, 0)), Rgb(TGraphicsProvider::BlendColor(vcl::clBlack, 0x0000FF, 10)));
    t.Grid->SetSortedStyle(soWhite);
    EXPECT_EQ(At(*t.Paint(), t.Mid(1, 0)), 0xFFFFFF);

    // Fill arrives by reference. Clearing it for column 1 leaves the bitmap's paper colour showing
    // there, while column 0 is still filled, so the veto acts per cell.
    t.Grid->OnDrawCellBackground = [](TObject*, int c, int, const TRect&, TCellState, bool& Fill) {
        if (c == 1) Fill = false;
    };
    Bmp = t.Paint();
    EXPECT_EQ(At(*Bmp, t.Mid(1, 0)), kPaper);
    EXPECT_NE(At(*Bmp, t.Mid(0, 0)), kPaper);
}

TEST(GridPaintCell, CustomOnlyColumnsAndEmptiedCellsGetNoContentButTheirEvents) {
    TPaintTest t(2, 2);
    TRgCustomColumn* Col = t.Grid->Columns()->Item(0);
    int Custom = 0, After = 0;
    // The comparison adds 1 for a cell of column 0 and 0 otherwise, so one paint of the two rows
    // should count to 2.
    t.Grid->OnCustomDrawCell = [&](TObject*, int c, int, const TRect&, TCellState) { Custom += c == 0; };
    t.Grid->KW_AfterDrawCell = [&](TObject*, int c, int, const TRect&, TCellState) { After += c == 0; };
    // The cell without its grid lines: 79 of the column's 80 pixels and the row's 16, that is 1264
    // pixels.
    const TRect Cell0(0, t.RowTop(0), 79, t.RowTop(0) + 16);

    Col->SetDrawingOptions(doCustomOnly);
    auto Bmp = t.Paint();
    EXPECT_EQ(Custom, 2);
    EXPECT_EQ(Inked(Bmp.get(), Cell0), 0); // neither background nor text

    Col->SetDrawingOptions(doNormal);
    // Only row 0 is emptied. Row 1 keeps its content and serves as the ordinary cell in the counts
    // below.
    t.Grid->OnCellShowing = [](TObject*, int, int r, bool& Showing) { Showing = r != 0; };
    Custom = After = 0;
    Bmp = t.Paint();
    // A doNormal column does not raise OnCustomDrawCell, not even for row 1, which still has
    // content.
    EXPECT_EQ(Custom, 0);
    EXPECT_EQ(After, 2); // also for the emptied cell
    EXPECT_EQ(Inked(Bmp.get(), Cell0), Cell0.Width() * Cell0.Height()); // background only
    // A pixel just inside the corner stands for the background. Whatever differs from it within
    // the cell counts as text, so this relies on the background being one flat colour.
    const vcl::TColor Back = Px(Bmp.get(), 1, t.RowTop(0) + 1);
    int Text = 0;
    for (int y = Cell0.Top; y < Cell0.Bottom; ++y)
        for (int x = Cell0.Left; x < Cell0.Right; ++x) Text += Px(Bmp.get(), x, y) != Back;
    EXPECT_EQ(Text, 0);
}

TEST(GridPaintCell, CellsOutsideTheClipBoxAreNotPrepared) {
    TPaintTest t(3, 5);
    std::set<int> Rows;
    t.Paint(); // the display objects are made
    t.Grid->OnCellColoring = [&](TObject*, int, int r, TColor&, TColor&, TCellState State) {
        // Cells in the csEmpty state are left out, so the set names data rows only.
        if (!State.Contains(csEmpty)) Rows.insert(r);
    };
    auto Bmp = components_test::Paper(t.Grid->Width(), t.Grid->Height());
    // The clip is set on the bitmap's DC before PaintTo and covers just the 16 pixels of row 1.
    // Painting must take the rows to prepare from that clip box.
    IntersectClipRect(Bmp->Canvas()->Handle(), 0, t.RowTop(1), 300, t.RowTop(1) + 16);
    t.Grid->DrawnCells = 0;
    t.Grid->PaintTo(Bmp->Canvas()->Handle(), 0, 0);
    SelectClipRgn(Bmp->Canvas()->Handle(), nullptr); // pixels outside a clip do not read back
    EXPECT_EQ(Rows, std::set<int>({1}));
    // The header and row 0 lie above the clip and must still be bare paper.
    EXPECT_EQ(Inked(Bmp.get(), TRect(0, 0, 300, t.RowTop(1))), 0);
}

// ---- highlighting --------------------------------------------------------------------------------------

TEST(GridPaintHighlight, SelectionColoursFollowModeFocusAndOptions) {
    const TColor White = 0xFFFFFF;
    const TColor Sel = Rgb(kSelection);
    // The expected colour is computed with the grid's own BlendColor, so the alpha-blended case
    // checks which colours and weight are used, not the blending arithmetic.
    const TColor Blended = Rgb(TGraphicsProvider::BlendColor(vcl::clWindow, vcl::clHighlight, 0.25));
    struct TCase {
        const char* Name;
        bool FullRow, Focus;
        TAppearanceOptions Appearance;
        bool DontHighlight, Input;
        TColor Current, Other; // the current cell (1,1) and its neighbour (2,1)
    };
    // Losing the focus swaps the colour but not the cells that carry it, and aoHideSelection then
    // removes it. In cell mode only (1,1) is highlighted, in full-row mode (2,1) as well, unless
    // an option takes one of the two out.
    const TCase Cases[] = {
        {"full row", true, true, {}, false, false, Sel, Sel},
        {"full row, unfocused", true, false, {}, false, false, Rgb(kInactive), Rgb(kInactive)},
        {"full row, unfocused, hidden", true, false, {aoHideSelection}, false, false, White, White},
        {"full row, indicated cell", true, true, {aoIndicateSelectedCell}, false, false, White, Sel},
        {"full row, not highlighted column", true, true, {}, true, false, Sel, White},
        {"full row, alpha-blended", true, true, {aoAlphaBlendedSelection}, false, false, Blended, Blended},
        {"full row, input row selected", true, true, {}, false, true, White, White},
        {"cell", false, true, {}, false, false, Sel, White},
        {"cell, unfocused", false, false, {}, false, false, Rgb(kInactive), White},
        {"cell, unfocused, hidden", false, false, {aoHideSelection}, false, false, White, White},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a new grid, so options and selection cannot carry over from the case
        // before.
        TPaintTest t(3, 3);
        t.Grid->SetOptions(c.FullRow ? TGridOptions{goHeader, goGrid, goSelectFullRow, goMultiSelect}
                                     : TGridOptions{goHeader, goGrid});
        t.Grid->SetAppearanceOptions(c.Appearance);
        t.Grid->SetSelectionColor(kSelection);
        t.Grid->SetInactiveSelectionColor(kInactive);
        // Column 2 holds the neighbour cell, so only the Other colour is affected by this option.
        if (c.DontHighlight) t.Grid->Columns()->Item(2)->SetOptions({coDontHighlight});
        t.Grid->SetSelectedColumn(1);
        t.Grid->SetSelectedRow(1);
        t.Focus(c.Focus);
        // This has to come after row 1 was selected: the selection moves on to the input row, and
        // row 1 must lose its highlight.
        if (c.Input) t.Grid->SelectInput();
        auto Bmp = t.Paint();
        EXPECT_EQ(At(*Bmp, t.Mid(1, 1)), c.Current);
        EXPECT_EQ(At(*Bmp, t.Mid(2, 1)), c.Other);
        // Row 0 is never selected, so a highlight that spilled over to another row would be seen
        // here.
        EXPECT_EQ(At(*Bmp, t.Mid(1, 0)), White);
    }
}

// ---- the empty grid, lines and parts -------------------------------------------------------------------

TEST(GridPaintEmpty, LinesIndicatorCellsAndTheCaptionBelowTheBodyTop) {
    TPaintTest t(3, 0);
    t.Grid->SetGridLinesColor(0x00FF00);
    t.Grid->SetOptions(t.Grid->Options() + TGridOptions{goIndicator});
    t.Grid->SetCaption(QStringLiteral("No files"));
    // Red is used for nothing else in this grid, so red pixels in the body can be taken for
    // caption text.
    t.Grid->Font()->SetColor(0x0000FF);
    // Columns now start after the 12-pixel indicator.
    const int LineX = 12 + 79, LineY = t.RowTop(0) + 16;
    auto Bmp = t.Paint();
    // There are no rows at all, yet the lines go on through the empty area: x = 91 is the last
    // pixel of column 0, at the height where row 6 would be.
    EXPECT_EQ(Px(Bmp.get(), LineX, t.RowTop(6) + 3), 0x00FF00);
    EXPECT_EQ(Px(Bmp.get(), 12 + 40, LineY), 0x00FF00);
    EXPECT_GT(Inked(Bmp.get(), TRect(0, t.RowTop(5), 12, t.RowTop(6))), 0); // empty indicator cells
    // The caption: red ink from 4 pixels below the body's top, nothing above.
    int Left = 300, Right = 0;
    // Counts pure red pixels in a band and widens Left and Right to enclose them. The two start
    // reversed, at 300 and 0, so the first hit sets both. The centre is then compared with (12 +
    // 300) / 2 = 156, with a tolerance of 3 pixels.
    const auto Red = [&](int Top, int Bottom) {
        int n = 0;
        for (int y = Top; y < Bottom; ++y)
            for (int x = 12; x < 300; ++x)
                if (Px(Bmp.get(), x, y) == 0x0000FF) {
                    ++n;
                    Left = std::min(Left, x);
                    Right = std::max(Right, x);
                }
        return n;
    };
    // The body starts at y = 18 below the header, so the caption's area starts at 22.
    EXPECT_EQ(Red(18, 22), 0);
    EXPECT_GT(Red(22, 40), 0);
    // Centred between the body's left and the client's right edge.
    EXPECT_LT(std::abs((Left + Right + 1) / 2 - (12 + 300) / 2), 4);

    // These styles tie the lines to existing rows. Without rows, the same two points must show the
    // grid's own colour.
    for (TGridLinesStyle Style : {lsActiveRows, lsActiveHorzOnly}) {
        t.Grid->SetGridLinesStyle(Style);
        Bmp = t.Paint();
        EXPECT_EQ(Px(Bmp.get(), 12 + 40, LineY), Rgb(t.Grid->Color())) << int(Style);
        EXPECT_EQ(Px(Bmp.get(), LineX, t.RowTop(6) + 3), Rgb(t.Grid->Color())) << int(Style);
    }
    // A disabled grid draws its caption in the system's gray text colour instead of the font's, so
    // the red must be gone and gray found in the same band.
    t.Grid->SetEnabled(false);
    Bmp = t.Paint();
    EXPECT_EQ(Red(22, 40), 0);
    int Gray = 0;
    for (int y = 22; y < 40; ++y)
        for (int x = 12; x < 300; ++x) Gray += Px(Bmp.get(), x, y) == Rgb(vcl::clGrayText);
    EXPECT_GT(Gray, 0);
}

TEST(GridPaintLines, FramedDrawsTheLastRowAndTheRightMostColumnBlack) {
    TPaintTest t(3, 3);
    t.Grid->SetGridLinesColor(0x00FF00);
    t.Grid->SetGridLinesStyle(lsFramed);
    // Three columns of 80 pixels put the right-most vertical line at x = 239 and the first one at
    // x = 79. The inner lines keep the green grid colour, only the frame turns black.
    auto Bmp = t.Paint();
    EXPECT_EQ(Px(Bmp.get(), 40, t.RowTop(0) + 16), 0x00FF00);
    EXPECT_EQ(Px(Bmp.get(), 40, t.RowTop(2) + 16), 0x000000); // the last row's bottom
    EXPECT_EQ(Px(Bmp.get(), 79, t.RowTop(1) + 5), 0x00FF00);
    EXPECT_EQ(Px(Bmp.get(), 239, t.RowTop(1) + 5), 0x000000); // the right-most column
    EXPECT_EQ(Px(Bmp.get(), 239, t.RowTop(4) + 5), 0x00FF00); // not below the rows
    // An explicit colour for the last row's line takes precedence over the black of the framed
    // style.
    t.Grid->SetKW_LastRowHorizontalGridColor(0xFF0000);
    EXPECT_EQ(Px(t.Paint().get(), 40, t.RowTop(2) + 16), 0xFF0000);
}

TEST(GridPaintParts, PartsAndCornerBoxesInTheirRectanglesAndTheStripRightOfTheColumns) {
    TPaintTest t(3, 3);
    t.Grid->SetOptions(t.Grid->Options() + TGridOptions{goIndicator, goFooter});
    t.Grid->SetColor(0x00FFFF);
    std::vector<std::pair<int, TRect>> Headers;
    t.Grid->OnCustomDrawHeader = [&](TObject*, int Index, const TRect& R) { Headers.emplace_back(Index, R); };
    // The headers need doCustom too, otherwise OnCustomDrawHeader would have nothing to report for
    // them.
    for (int c = 0; c < 3; ++c) t.Grid->Columns()->Item(c)->Header()->SetDrawingOptions(doCustom);
    auto Bmp = t.Paint();
    // Asserted rather than expected, because the next lines index into the vector.
    ASSERT_EQ(Headers.size(), 3u);
    EXPECT_EQ(Headers[1].first, 1);
    EXPECT_EQ(Headers[1].second.Left, 12 + 80);
    EXPECT_EQ(Headers[1].second.Bottom, 18);
    const int H = t.Grid->ClientHeight();
    // The corner boxes above the indicator and beside the footer, the footer below the body.
    EXPECT_EQ(Inked(Bmp.get(), TRect(0, 0, 12, 18)), 12 * 18);
    // The lower corner box is 23 pixels high and so begins 5 pixels above the 18-pixel footer
    // strip checked next. The footer spans the three columns, from 12 to 12 + 240 = 252.
    EXPECT_EQ(Inked(Bmp.get(), TRect(0, H - 22 - 1, 12, H)), 12 * 23);
    EXPECT_EQ(Inked(Bmp.get(), TRect(12, H - 18, 252, H)), 240 * 18);
    // Right of the columns the grid's colour from top to bottom.
    EXPECT_EQ(Px(Bmp.get(), 280, 5), 0x00FFFF);
    // x = 280 lies between the columns' end at 252 and the client's edge at 300. The two heights
    // are level with the header and the footer, which must not extend that far.
    EXPECT_EQ(Px(Bmp.get(), 280, H - 2), 0x00FFFF);
}

TEST(GridPaintParts, FlatEdgeInTheBorderColour) {
    TPaintTest t(1, 1);
    t.Grid->SetBorderStyle(vcl::bsSingle);
    t.Grid->SetHeaderStyle(hsFlatBorders);
    t.Grid->SetKW_BorderColor(0x0000FF);
    // The style changes have to be processed before the frame is painted and read.
    t.Harness.Pump();
    // A WPARAM of 1 asks for the entire window frame instead of an update region.
    t.Grid->Perform(UINT(WM_NCPAINT), WPARAM(1), LPARAM(0));
    // The frame lies outside the client area, so it needs the window DC, whose origin is the
    // window's corner. A client DC would not reach these pixels.
    HDC DC = GetWindowDC(t.Grid->Handle());
    EXPECT_EQ(GetPixel(DC, 0, 0), COLORREF(0x0000FF));
    EXPECT_EQ(GetPixel(DC, t.Grid->Width() - 1, t.Grid->Height() / 2), COLORREF(0x0000FF));
    ReleaseDC(t.Grid->Handle(), DC);
}

// ---- best fit ------------------------------------------------------------------------------------------

TEST(GridBestFit, EmptyColumnCellsGiveTheMinimumAndTextWidensIt) {
    TPaintTest t(2, 3);
    TRgCustomColumn* Col = t.Grid->Columns()->Item(1);
    Col->SetPadding(3);
    t.Grid->BestFitColumn(1, bfCells);
    // With a padding of 3 the empty cells fit to 8 + 6 + 5 = 19 pixels.
    EXPECT_EQ(Col->Width(), 8 + 2 * 3 + 5);
    t.Grid->GetCell(1, 2)->SetAsString(QStringLiteral("A much longer text than eight pixels"));
    QStringList Applied;
    // The text is passed by reference, once for each of the three rows. Row 0 is shortened to "x"
    // while the long text of row 2 goes through unchanged and decides the width.
    t.Grid->OnApplyCell = [&](TObject*, int, int r, String& Text) {
        Applied << Text;
        if (r == 0) Text = QStringLiteral("x");
    };
    t.Grid->BestFitColumn(1, bfCells);
    EXPECT_EQ(Applied.size(), 3);
    EXPECT_GT(Col->Width(), 8 + 2 * 3 + 5 + 60);
    const int Wide = Col->Width();
    // With row 2 hidden and the last argument true, its long text no longer counts and the column
    // gets narrower again.
    t.Grid->SetRowVisible(2, false);
    t.Grid->BestFitColumn(1, bfCells, true);
    EXPECT_LT(Col->Width(), Wide);
}

// ---- repaint requests ----------------------------------------------------------------------------------

namespace {

// What is waiting to be painted, in client coordinates.
struct TPending {
    // GetUpdateRgn fills a region that already exists, so an empty one is created first. The
    // struct owns it and deletes it in its destructor.
    HRGN Rgn = CreateRectRgn(0, 0, 0, 0);
    // This is a copy taken at construction: it leaves the window's update region as it is, and
    // later requests do not show in it. Create the object after the refresh call and before the
    // messages are pumped.
    explicit TPending(HWND Wnd) { GetUpdateRgn(Wnd, Rgn, FALSE); }
    ~TPending() { DeleteObject(Rgn); }
    // A region's right and bottom edges are exclusive, which is why the tests below can tell
    // neighbouring pixels apart.
    bool Has(int X, int Y) const { return PtInRegion(Rgn, X, Y); }
};

} // namespace

TEST(GridRepaint, AOneRowScrollPaintsOnlyTheNewRowAndRowOutlinesStayOutlines) {
    TPaintTest t(3, 40);
    // Cells are prepared (and coloured) only inside what is repainted.
    std::set<int> Rows;
    int Cells = 0;
    t.Grid->OnCellColoring = [&](TObject*, int, int r, TColor&, TColor&, TCellState State) {
        if (State.Contains(csEmpty)) return;
        Rows.insert(r);
        ++Cells;
    };
    t.Grid->Perform(UINT(WM_VSCROLL), WPARAM(SB_LINEDOWN), LPARAM(0));
    t.Harness.Pump();
    EXPECT_EQ(t.Grid->FirstRow(), 1);
    // The rows already visible are moved on screen, so only the strip uncovered at the bottom is
    // painted. Three cells means each of the three columns was prepared once.
    EXPECT_EQ(Rows, std::set<int>({10}));
    EXPECT_EQ(Cells, 3);

    const HWND Wnd = t.Grid->Handle();
    // Row 1 is now the first visible row, so row 3 stands at RowTop(2), and in general row r at
    // RowTop(r - 1). Only the outline may be pending: the left edge and the bottom line, but not
    // the middle.
    t.Grid->RefreshRow(3, true);
    {
        TPending P(Wnd);
        EXPECT_TRUE(P.Has(0, t.RowTop(2)));
        EXPECT_TRUE(P.Has(100, t.RowTop(2) + 16));
        EXPECT_FALSE(P.Has(100, t.RowTop(2) + 8));
    }
    // Pumping paints what is pending, so the next check starts from an empty update region.
    t.Harness.Pump();
    // Column 1 covers x from 80 to 159. The request reaches one pixel further, to 160, and must
    // stop before 161; column 0 stays untouched.
    t.Grid->RefreshCell(1, 4);
    {
        TPending P(Wnd);
        EXPECT_TRUE(P.Has(80 + 80, t.RowTop(3) + 16)); // grown by the line under it
        EXPECT_FALSE(P.Has(80 + 81, t.RowTop(3) + 8));
        EXPECT_FALSE(P.Has(40, t.RowTop(3) + 8));
    }
    t.Harness.Pump();
    // Only the line below row 2 is requested, not the row itself.
    t.Grid->RefreshRowGrid(2);
    {
        TPending P(Wnd);
        EXPECT_TRUE(P.Has(100, t.RowTop(1) + 16));
        EXPECT_FALSE(P.Has(100, t.RowTop(1) + 8));
    }
    t.Harness.Pump();
    // Two rows starting at row 2, so rows 2 and 3 are pending and row 4, at RowTop(3), is not.
    t.Grid->RefreshRowsFrom(2, 2);
    {
        TPending P(Wnd);
        EXPECT_TRUE(P.Has(100, t.RowTop(1) + 1));
        EXPECT_TRUE(P.Has(100, t.RowTop(2) + 8));
        EXPECT_FALSE(P.Has(100, t.RowTop(3) + 8));
    }
}

// A move of the current cell repaints where it was as well as where it goes, also when neither row's
// selection changes: the input row's cells, and a Ctrl+Shift range that keeps the old current row selected.
TEST(GridRepaint, TheOldCurrentCellIsRepaintedWhenTheSelectionMoves) {
    {
        TPaintTest t(3, 3);
        t.Grid->SetOptions(t.Grid->Options() + TGridOptions{goInput});
        t.Grid->SetSelectedColumn(0);
        t.Grid->SelectInput();
        // Clears the requests made by the setup, so that what is found later comes from the move
        // alone.
        t.Harness.Pump();
        t.Grid->MoveSelectionRight(mkArrows);
        ASSERT_EQ(t.Grid->SelectedColumn(), 1);
        TPending P(t.Grid->Handle());
        for (int c : {0, 1}) {
            const vcl::TRect R = t.Grid->GetInputCellRect(c);
            EXPECT_TRUE(P.Has((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2)) << "input cell " << c;
        }
    }
    TPaintTest t(2, 10);
    t.Grid->SelectCell(0, 5, {}, true, false);
    t.Grid->SelectCell(0, 7, {vcl::ssShift}, true, false); // the anchor stays on 5
    t.Harness.Pump();
    // Rows 5 to 7 are selected with 7 as the current row. Ctrl+Shift to row 3 adds the range from
    // the anchor, 3 to 5, and keeps the earlier one, so row 7 stays selected and only stops being
    // current.
    t.Grid->SelectCell(0, 3, {vcl::ssCtrl, vcl::ssShift}, true, false);
    // Without this the test would prove little: a row 7 that lost its selection would be repainted
    // for that reason anyway.
    ASSERT_TRUE(t.Grid->Selected(7));
    TPending P(t.Grid->Handle());
    EXPECT_TRUE(P.Has(100, t.RowTop(7) + 8));
    EXPECT_TRUE(P.Has(100, t.RowTop(3) + 8));
}

TEST(GridRepaint, TheXorFocusFrameAroundAHorizontalScrollLeavesNoTrace) {
    TPaintTest t(6, 5);
    t.Grid->SetOptions({goHeader, goGrid}); // cell mode: the frame lies on the current cell
    t.Grid->SetSelectedColumn(2);
    t.Grid->SetSelectedRow(1);
    t.Focus(true);
    t.Harness.Pump();
    const HWND Wnd = t.Grid->Handle();
    // Reads the client area from the screen, pixel by pixel, because the frame's traces would be
    // in the window and not in a bitmap painted afresh.
    const auto Window = [&] {
        HDC DC = GetDC(Wnd);
        std::vector<COLORREF> Px;
        for (int y = 0; y < t.Grid->ClientHeight(); ++y)
            for (int x = 0; x < t.Grid->ClientWidth(); ++x) Px.push_back(GetPixel(DC, x, y));
        ReleaseDC(Wnd, DC);
        return Px;
    };
    // Scrolling moves pixels already on screen, the frame among them. An XOR frame has to be taken
    // off before the move and drawn again after it, or a shifted copy stays behind.
    for (int i = 0; i < 3; ++i) t.Grid->Perform(UINT(WM_HSCROLL), WPARAM(SB_LINEDOWN), LPARAM(0));
    t.Harness.Pump();
    // If nothing had scrolled, the comparison below would pass without testing anything.
    ASSERT_GT(t.Grid->HorzPosition(), 0);
    const auto Scrolled = Window();
    // A full repaint gives the reference picture; the scrolled window must match it in every
    // pixel.
    InvalidateRect(Wnd, nullptr, FALSE);
    t.Harness.Pump();
    EXPECT_EQ(Scrolled, Window());
}

// ---- faults the painting must not have -----------------------------------------------------------------

TEST(GridPaintFaults, EmptyRowsWithoutHeightEndAndTheRestIsBackground) {
    TPaintTest t(2, 2);
    t.Grid->SetOptions({goHeader});
    t.Grid->SetColor(0x00FFFF);
    // Indexes from 2 on are the empty rows below the data. With a height of 0 they never fill the
    // remaining area, so a loop that only waits for the bottom would not end.
    t.Grid->OnMeasuringRowHeight = [](TObject*, int Index, int& Height) {
        if (Index >= 2) Height = 0;
    };
    auto Bmp = t.Paint(); // returns at all
    EXPECT_EQ(Px(Bmp.get(), 40, t.Grid->ClientHeight() - 3), 0x00FFFF);
    // Without goGrid the rows are 16 pixels apart, so row 1 ends at 18 + 32 = 50 and y = 51 is
    // already below it.
    EXPECT_EQ(Px(Bmp.get(), 40, 18 + 2 * 16 + 1), 0x00FFFF);
}

TEST(GridPaintFaults, ARaisingSetCellHandlerLeavesTheGridPaintable) {
    TPaintTest t(2, 2);
    t.Grid->Columns()->Item(1)->OnSetCell = [](TObject*, int, int, const TRect&, TCellState) {
        throw std::runtime_error("handler failed");
    };
    // The exception has to come out through Perform. The temporary bitmap lives until the end of
    // the full expression, so its DC is valid during the whole paint.
    EXPECT_ANY_THROW(t.Grid->Perform(UINT(WM_PAINT), WPARAM(components_test::Paper(300, 200)->Canvas()->Handle()), LPARAM(0)));
    // Both states are set while the cell is being painted, so both must be undone on the way out,
    // although the handler never returned normally.
    EXPECT_FALSE(t.Grid->Updating());
    EXPECT_EQ(t.Grid->PaintingCell(), TPoint(-1, -1));
    // The handler must go first, or the next paint would raise again. All 2 x 2 = 4 cells are then
    // expected to complete.
    t.Grid->Columns()->Item(1)->OnSetCell = nullptr;
    int Cells = 0;
    t.Grid->KW_AfterDrawCell = [&](TObject*, int, int, const TRect&, TCellState) { ++Cells; };
    t.Paint();
    EXPECT_EQ(Cells, 4);
}

TEST(GridPaintTree, ParentsAndSiblingsWhilePaintingAnswerAsTheScansDo) {
    TPaintTest t(1, 3);
    TReportGrid* g = t.Grid;
    g->AddChildRow(0, crLast); // 1: child of 0
    g->AddChildRow(1, crLast); // 2: grandchild
    g->AddChildRow(1, crLast); // 3: grandchild
    g->AddChildRow(0, crLast); // 4: second child of 0
    g->AddChildRow(5, crLast); // 6: child of the second top row (5)
    // Three top rows and five children make 8. Each insertion pushes later rows down, so the
    // former rows 1 and 2 end up as 5 and 7.
    const int Count = g->RowCount();
    std::vector<int> Parents, Siblings;
    for (int r = 0; r < Count; ++r) {
        Parents.push_back(g->GetParent(r));
        Siblings.push_back(g->GetNextSibling(r));
    }
    // -1 stands for no parent, and below for no next sibling. Siblings skip descendants: row 0 is
    // followed by 5, and row 1 by 4.
    EXPECT_EQ(Parents, std::vector<int>({-1, 0, 1, 1, 0, -1, 5, -1}));
    EXPECT_EQ(Siblings, std::vector<int>({5, 4, 3, -1, -1, 7, -1, -1}));
    std::vector<int> PaintedParents, PaintedSiblings;
    // The same questions are asked from within the paint, where the answers must equal those
    // collected before it. The handler appends, so a second call in one paint would also fail the
    // comparison.
    g->OnPostDraw = [&](TObject*) {
        for (int r = 0; r < Count; ++r) {
            PaintedParents.push_back(g->GetParent(r));
            PaintedSiblings.push_back(g->GetNextSibling(r));
        }
    };
    t.Paint();
    EXPECT_EQ(PaintedParents, Parents);
    EXPECT_EQ(PaintedSiblings, Siblings);
}
