// The grid under the mouse: hit tests, selection by click, header sorting, check boxes and tree
// buttons, resizing, row and column moving, double clicks, the wheel, pans, the roll marker and the
// calls the mouse makes into editing and hints. Input goes in as the desktop's messages.
#include "tests/grid/GridForm.h"

#include "vcl/Forms.h"

#include <QImage>

using namespace grid_test;

namespace {

using vcl::TPoint;

// A report grid that records the calls the mouse makes into editing and hints.
class TRecordingGrid : public TReportGrid {
public:
    using TReportGrid::TReportGrid;
    // One entry per recorded call, in order, with the method's arguments in the text. Tests look
    // for entries with contains or filter, as hovering on the way to a click can record hints
    // between the calls they care about.
    QStringList Calls;
    // The override records and does not call the inherited method, so a click on a cell opens no
    // editor here and the grid stays ready for the next click.
    void EditCell(int ACol, int ARow, const String&) override { Calls << QStringLiteral("edit %1,%2").arg(ACol).arg(ARow); }
    void InputColumn(TRgCustomColumn* Column, const String&) override {
        Calls << QStringLiteral("input %1").arg(Column->Index());
    }
    // A null Column records nothing, so the list holds just the hints asked for a real column.
    void ShowHeaderHint(TRgCustomColumn* Column) override {
        if (Column) Calls << QStringLiteral("header hint %1").arg(Column->Index());
    }
    void ShowFooterHint(TRgCustomColumn* Column) override {
        if (Column) Calls << QStringLiteral("footer hint %1").arg(Column->Index());
    }
    void ShowCellHint(int ACol, int ARow) override { Calls << QStringLiteral("cell hint %1,%2").arg(ACol).arg(ARow); }
    using TReportGrid::GetCellRect;
    // Puts the grid into its editing state by hand. EditCell above is replaced by a recorder and
    // opens no editor, so a test that needs the state sets it here and leaves it again with
    // EndEditing.
    void SetEditing() { FGridState.Include(gtEdit); }
};

// Columns 80 wide from x = 0; the header 18 high; rows 17 apart: row r spans 18 + 17r .. 34 + 17r.
using TMouseForm = TGridFormOf<TRecordingGrid>;

// The fixture of these tests: a shown form with a filled grid, and helpers that send mouse and key
// input in the grid's client coordinates. Each test builds its own on the stack, so no selection,
// scroll position or recorded call carries over to another.
struct MouseTest {
    QStringList Log;
    testing_support::FormHarness Harness;
    TMouseForm* Form = nullptr;
    TRecordingGrid* Grid = nullptr;

    // Shows the form before filling the grid, then pumps so that pending messages and painting are
    // done before the first input. With 0 columns and 0 rows a test starts from an empty grid and
    // adds its own columns.
    explicit MouseTest(int Columns = 3, int Rows = 5) {
        Form = Harness.Show<TMouseForm>();
        Grid = Form->Grid;
        FillGrid(Grid, Form, Columns, Rows);
        Harness.Pump();
    }
    HWND Wnd() { return Grid->Handle(); }
    auto& App() { return Harness.App(); }
    // A point in the middle of row R, at y = 18 + 17R + 8: row 2 gives 60. X picks the column, 40
    // being column 0 and 120 column 1. R may lie past the last row, which gives a point below the
    // rows as long as the grid is unscrolled.
    static POINT Row(int R, int X = 40) { return POINT{X, 18 + 17 * R + 8}; }
    // Each action ends after the double-click time, so two clicks never make a double click.
    void Gap() { Harness.Advance(std::chrono::milliseconds(1000)); }
    void Click(POINT P, int Button = TW_BUTTON_LEFT) {
        App().Click(Wnd(), P, Button);
        Gap();
    }
    // Leaves the button down and lets no time pass, so that a test can look at the grid in the
    // middle of an action. A matching Release with the same button ends it and adds the gap.
    void Press(POINT P, int Button = TW_BUTTON_LEFT) { App().Press(Wnd(), P, Button); }
    void Move(POINT P) { App().MoveTo(Wnd(), P); }
    void Release(POINT P, int Button = TW_BUTTON_LEFT) {
        App().Release(Wnd(), P, Button);
        Gap();
    }
    // Press, move and release in one call, for tests that check just the outcome. Those that look
    // at the grid while the button is down use Press, Move and Release.
    void Drag(POINT From, POINT To) {
        App().Drag(Wnd(), From, To);
        Gap();
    }
    // Holds the key down around the whole action, so the press, the release and the gap after them
    // all happen with the key down. It goes up before the next step, which then counts as a plain
    // click.
    void WithKey(UINT Vk, const std::function<void()>& Action) {
        App().KeyDown(Vk);
        Action();
        App().KeyUp(Vk);
    }
    // Asks the grid row by row, so the result is in ascending order whatever the order of the
    // clicks, and a plain vector comparison is enough.
    std::vector<int> SelectedRows() {
        std::vector<int> Out;
        for (int r = 0; r < Grid->RowCount(); ++r)
            if (Grid->Selected(r)) Out.push_back(r);
        return Out;
    }
    // The texts of column 0 from top to bottom. FillGrid puts a row's original number there, so
    // after a sort or a move the list shows which row went where.
    QStringList Keys() {
        QStringList Out;
        for (int r = 0; r < Grid->RowCount(); ++r) Out << Grid->GetCell(0, r)->AsString();
        return Out;
    }
};

using Rows = std::vector<int>;

} // namespace

// ---- hit tests -----------------------------------------------------------------------------------------

struct ColumnHit { int x; int col; };
// Each column takes in both its left and right edge, and an edge shared by two goes to the left
// one: x = 80 is column 0, 81 is column 1. Past the last edge at 240 there is no column, which the
// cases write as -1.
class GridColumnAtPos : public ::testing::TestWithParam<ColumnHit> {};
TEST_P(GridColumnAtPos, IncludesBothEdges) {
    MouseTest t;
    // A y of 500 lies far below the grid, yet a column is found: the search goes by x alone.
    TRgCustomColumn* C = t.Grid->GetColumnAtPos(TPoint(GetParam().x, 500));
    EXPECT_EQ(C ? C->Index() : -1, GetParam().col);
}
INSTANTIATE_TEST_SUITE_P(Cases, GridColumnAtPos, ::testing::Values(
    ColumnHit{0, 0}, ColumnHit{80, 0}, ColumnHit{81, 1}, ColumnHit{160, 1}, ColumnHit{240, 2}, ColumnHit{241, -1},
    ColumnHit{-1, -1}));

struct GripHit { int x; int col; };
// The grip of an edge at x covers x - 3 to x + 2. For the edge at 80 that is 77 to 82, so 76 and
// 83 miss; 157 is the first pixel for the edge at 160, and 242 the last for the one at 240.
class GridSizeGrip : public ::testing::TestWithParam<GripHit> {};
TEST_P(GridSizeGrip, LiesThreeLeftAndTwoRightOfTheEdge) {
    MouseTest t;
    // y = 5 keeps the point inside the 18 pixel header.
    TRgCustomColumn* C = t.Grid->GetColumnSizeGripAtPos(GetParam().x, 5);
    EXPECT_EQ(C ? C->Index() : -1, GetParam().col);
}
INSTANTIATE_TEST_SUITE_P(Cases, GridSizeGrip, ::testing::Values(
    GripHit{76, -1}, GripHit{77, 0}, GripHit{80, 0}, GripHit{82, 0}, GripHit{83, -1}, GripHit{157, 1}, GripHit{242, 2}));

TEST(GridHitTests, GripsOfFixedSizeAndHiddenColumnsAreNotThere) {
    // Five columns make 400 pixels, wide enough that the horizontal bar can be set to 100 further
    // down.
    MouseTest t(5);
    t.Grid->Columns()->Item(0)->SetOptions(t.Grid->Columns()->Item(0)->Options() + TColumnOptions{coFixedSize});
    EXPECT_EQ(t.Grid->GetColumnSizeGripAtPos(80, 5), nullptr);
    // Column 1 scrolled 100 pixels: its edge at 60 lies under the fixed column 0.
    t.Grid->Columns()->Item(0)->SetOptions(t.Grid->Columns()->Item(0)->Options() - TColumnOptions{coFixedSize});
    t.Grid->SetFixedCols(1);
    t.Grid->HorzScrollBar()->SetPosition(100);
    // Guards the setup: column 1 starts at 80 and is scrolled to -20, so its right edge is at 60.
    // Without this check the null result below could come from a scroll that did not happen.
    EXPECT_EQ(t.Grid->Columns()->Item(1)->AbsoluteLeft() + 80, 60);
    EXPECT_EQ(t.Grid->GetColumnSizeGripAtPos(60, 5), nullptr);
    // The fixed column does not scroll and keeps its grip at 80, while column 2's edge moves from
    // 240 to 140.
    EXPECT_EQ(t.Grid->GetColumnSizeGripAtPos(80, 5), t.Grid->Columns()->Item(0));
    EXPECT_EQ(t.Grid->GetColumnSizeGripAtPos(140, 5), t.Grid->Columns()->Item(2));
}

TEST(GridHitTests, RowsGripsAndNearestRows) {
    MouseTest t(3, 3);
    // Rows end at 18 + 3 * 17 = 69.
    const std::vector<std::pair<int, int>> RowAt{{17, -1}, {18, 0}, {34, 0}, {35, 1}, {68, 2}, {69, -1}};
    // A row includes the line beneath it: row 0 is y 18 to 34 and row 1 starts at 35. The header
    // above and the space from 69 on give -1.
    for (auto [y, row] : RowAt) EXPECT_EQ(t.Grid->GetRowAtPos(5, y), row) << y;
    const std::vector<std::tuple<int, int, int>> GripAt{{5, 32, -1}, {5, 33, 0}, {12, 35, 0}, {13, 34, -1}, {5, 36, -1},
                                                          {5, 52, 1}, {5, 70, -1}};
    // A row grip is the row's bottom line and one pixel to either side. Row 0's line is at 34, so
    // 33 and 35 hit while 32 and 36 miss. Across, the grip ends with the 12 pixel indicator strip:
    // x = 12 hits, 13 does not.
    for (auto [x, y, row] : GripAt) EXPECT_EQ(t.Grid->GetRowSizeGripAtPos(x, y), row) << x << "," << y;
    // By the row's half: rows 16 high with their line, the middle at top + 8.
    const std::vector<std::pair<int, int>> Nearest{{10, -1}, {19, 0}, {26, 0}, {27, 1}, {35, 1}, {36, 1}, {60, 2},
                                                   {61, 3}, {69, 3}, {70, -1}};
    // The result is a place to insert at, not a row under the point, so it can equal the row
    // count. Row 2 starts at 52 with its middle at 60: y = 60 gives 2, and 61 gives 3, the place
    // after the last of three rows.
    for (auto [y, row] : Nearest) EXPECT_EQ(t.Grid->GetNearestRow(5, y), row) << y;
}

struct AreaHit { TGridOptions options; int x, y; TGridArea area; };
// The options choose which areas exist, and the points probe their borders. The header ends at 240
// x 18, so 238,16 is inside while x = 239 or y = 17 falls into a gap that belongs to no area.
// Without goHeader the point 5,5 is body.
class GridAreaAtPos : public ::testing::TestWithParam<AreaHit> {};
TEST_P(GridAreaAtPos, TestsEachRectangleShrunkByOnePixel) {
    MouseTest t;
    t.Grid->SetOptions(GetParam().options);
    EXPECT_EQ(t.Grid->GetAreaAtPos(TPoint(GetParam().x, GetParam().y)), GetParam().area);
}
// Header 0..240 x 0..18; with the indicator the columns start at 12; the footer starts at 188 - 18 - 4 - 1.
INSTANTIATE_TEST_SUITE_P(Cases, GridAreaAtPos, ::testing::Values(
    AreaHit{{goHeader}, 238, 16, gaHeader}, AreaHit{{goHeader}, 239, 5, gaNone}, AreaHit{{goHeader}, 5, 17, gaNone},
    AreaHit{{goHeader}, 5, 18, gaBody}, AreaHit{{goHeader}, 238, 186, gaBody}, AreaHit{{goHeader}, 239, 100, gaNone},
    AreaHit{{}, 5, 5, gaBody}, AreaHit{{goHeader, goFooter}, 5, 166, gaFooter},
    AreaHit{{goHeader, goFooter}, 5, 164, gaBody}, AreaHit{{goHeader, goIndicator}, 5, 50, gaIndicator},
    AreaHit{{goHeader, goIndicator}, 12, 50, gaBody}, AreaHit{{goHeader, goInput}, 5, 20, gaInput}));

// ---- header clicks ---------------------------------------------------------------------------------------

TEST(GridHeader, ClicksCycleTheSortAndAReleaseElsewhereOnlyReportsTheClick) {
    // The rows are given the keys b, c, a, an order that is neither ascending nor descending, so
    // both sorts have to move rows to pass.
    MouseTest t(3, 3);
    QStringList Clicks;
    t.Grid->OnHeaderClick = [&](rtl::TObject*, int c) { Clicks << QString::number(c); };
    TRgCustomColumn* C = t.Grid->Columns()->Item(0);
    for (int r = 0; r < 3; ++r) t.Grid->GetCell(0, r)->SetAsString(QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}[r]);
    t.Click({40, 9});
    EXPECT_TRUE(C->Sorted());
    EXPECT_EQ(C->SortKind(), skAscending);
    EXPECT_EQ(t.Keys(), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    t.Click({40, 9});
    EXPECT_EQ(C->SortKind(), skDescending);
    EXPECT_EQ(t.Keys(), QStringList({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    t.Click({40, 9});
    EXPECT_EQ(C->SortKind(), skAscending);
    // Without column moving a release over another header is no drag.
    t.Grid->SetOptions(t.Grid->Options() + TGridOptions{goDisableColumnMoving});
    // Press and release are sent apart because the two points lie over different headers, column 0
    // and column 1.
    t.Press({40, 9});
    t.Release({120, 9});
    EXPECT_EQ(C->SortKind(), skAscending);
    EXPECT_FALSE(t.Grid->Columns()->Item(1)->Sorted());
    // Four reports, all for column 0: three clicks and the release over column 1. The event names
    // the column that was pressed, not the one under the release.
    EXPECT_EQ(Clicks, QStringList({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_FALSE(t.Grid->GridState().Contains(gtColumnHeaderDown));
}

// ---- selection -------------------------------------------------------------------------------------------

TEST(GridSelection, CtrlAndShiftClicks) {
    MouseTest t(3, 6);
    // The plain click sets the anchor from which the Shift click extends, so rows 1 to 3 become
    // selected.
    t.Click(MouseTest::Row(1));
    t.WithKey(VK_SHIFT, [&] { t.Click(MouseTest::Row(3)); });
    EXPECT_EQ(t.SelectedRows(), Rows({1, 2, 3}));
    // Ctrl toggles a single row and leaves the others alone: row 5 joins, then row 2 drops out of
    // the middle of the range.
    t.WithKey(VK_CONTROL, [&] { t.Click(MouseTest::Row(5)); });
    EXPECT_EQ(t.SelectedRows(), Rows({1, 2, 3, 5}));
    t.WithKey(VK_CONTROL, [&] { t.Click(MouseTest::Row(2)); });
    EXPECT_EQ(t.SelectedRows(), Rows({1, 3, 5}));
    // A click without a key replaces the whole selection, however scattered it was, and moves the
    // selected cell to column 0 of that row.
    t.Click(MouseTest::Row(4));
    EXPECT_EQ(t.SelectedRows(), Rows({4}));
    EXPECT_EQ(t.Grid->SelectedCell(), TPoint(0, 4));
}

TEST(GridSelection, RightClickKeepsASelectedRowsSelectionAndReplacesAnUnselectedOne) {
    MouseTest t(3, 6);
    t.Click(MouseTest::Row(1));
    t.WithKey(VK_SHIFT, [&] { t.Click(MouseTest::Row(3)); });
    // Row 2 is inside the selected range, so the range stays and just the current row moves there.
    // A popup menu could then act on all three rows.
    t.Click(MouseTest::Row(2), TW_BUTTON_RIGHT);
    EXPECT_EQ(t.SelectedRows(), Rows({1, 2, 3}));
    EXPECT_EQ(t.Grid->SelectedRow(), 2);
    t.Click(MouseTest::Row(5), TW_BUTTON_RIGHT);
    EXPECT_EQ(t.SelectedRows(), Rows({5}));
}

TEST(GridSelection, APressThatStartsADragKeepsTheSelectionUntilTheDragIsCancelled) {
    MouseTest t(3, 6);
    t.Click(MouseTest::Row(1));
    t.WithKey(VK_SHIFT, [&] { t.Click(MouseTest::Row(3)); });
    // The handler starts a drag from within the press, which is the moment when a plain click on
    // row 2 would reduce the selection to that row.
    t.Grid->OnMouseDown = [&](rtl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) { t.Grid->BeginDrag(false); };
    t.Press(MouseTest::Row(2));
    EXPECT_TRUE(t.Grid->Dragging());
    EXPECT_EQ(t.SelectedRows(), Rows({1, 2, 3}));
    // With the drag gone, the press counts as an ordinary click on row 2 and the selection shrinks
    // to it. Until then rows 1 to 3 had to stay, since they are what would be dragged.
    vcl::CancelDrag();
    EXPECT_EQ(t.SelectedRows(), Rows({2}));
    // The button is still down after the cancel, so the release ends the test's input in a
    // finished state.
    t.Release(MouseTest::Row(2));
}

TEST(GridSelection, AShiftOrCtrlReleaseBelowTheRowsClearsTheSelection) {
    // A fresh grid for each key, as the first round leaves the selection empty.
    for (UINT Vk : {VK_SHIFT, VK_CONTROL}) {
        MouseTest t(3, 4);
        t.Click(MouseTest::Row(0));
        t.WithKey(VK_SHIFT, [&] { t.Click(MouseTest::Row(2)); });
        ASSERT_EQ(t.SelectedRows(), Rows({0, 1, 2}));
        // Row(7) is y = 145, below the four rows, which end at 18 + 4 * 17 = 86.
        t.WithKey(Vk, [&] { t.Click(MouseTest::Row(7)); });
        EXPECT_EQ(t.SelectedRows(), Rows()) << Vk;
    }
}

// ---- resizing --------------------------------------------------------------------------------------------

TEST(GridResizing, AColumnFollowsItsGripDownToMinWidth) {
    MouseTest t;
    TRgCustomColumn* C = t.Grid->Columns()->Item(1);
    QStringList Resized;
    t.Grid->OnColumnResize = [&](rtl::TObject*, int c) { Resized << QString::number(c); };
    // The edge of column 1 is at 160, so the press lands on its grip. Moving 30 pixels right
    // widens it from 80 to 110, and column 2 shifts from 160 to 190.
    t.Drag({160, 9}, {190, 9});
    EXPECT_EQ(C->Width(), 110);
    EXPECT_EQ(t.Grid->Columns()->Item(2)->Left(), 190);
    C->SetMinWidth(30);
    // The edge is now at 190. Going back 130 pixels would leave a width of -20, so the minimum of
    // 30 applies.
    t.Drag({190, 9}, {60, 9});
    EXPECT_EQ(C->Width(), 30);
    // One report per finished drag, including the one that was stopped at the minimum.
    EXPECT_EQ(Resized, QStringList({QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_FALSE(t.Grid->GridState().Contains(gtColumnResizing));
}

// Compares whole pictures of the grid, so a single leftover guide pixel fails the test. The drag
// must end at its starting point, or the new width would change the picture by itself.
TEST(GridResizing, TheGuidesLeaveNoTrace) {
    MouseTest t;
    const QImage Before = t.App().Grab(t.Wnd());
    // A drag that ends where it began: the guides come and go, the width stays.
    t.Press({160, 9});
    t.Move({200, 9});
    const QImage During = t.App().Grab(t.Wnd());
    EXPECT_NE(During, Before) << "the guides show while dragging";
    t.Move({160, 9});
    t.Release({160, 9});
    EXPECT_EQ(t.Grid->Columns()->Item(1)->Width(), 80);
    EXPECT_EQ(t.App().Grab(t.Wnd()), Before);
}

TEST(GridResizing, RowsResizeFromTheIndicatorNoLowerThanEightPixels) {
    MouseTest t(3, 4);
    t.Grid->SetOptions(t.Grid->Options() + TGridOptions{goIndicator, goRowResizing});
    QStringList Heights;
    t.Grid->OnChangeRowHeight = [&](rtl::TObject*, int r, int h) { Heights << QStringLiteral("%1:%2").arg(r).arg(h); };
    // Row 1's bottom line at 18 + 2 * 17 = 52.
    t.Drag({5, 51}, {5, 61});
    EXPECT_EQ(t.Grid->GetRowHeight(1), 26);
    const QImage Before = t.App().Grab(t.Wnd());
    // Row 1 now starts at 35 and has its line at 61, so 60 is on the grip. Forty pixels up would
    // give -14, and the height stops at 8.
    t.Drag({5, 60}, {5, 20});
    EXPECT_EQ(t.Grid->GetRowHeight(1), 8);
    EXPECT_EQ(Heights, QStringList({QStringLiteral("1:26"), QStringLiteral("1:8")}));
    // The grip follows the new height: the line is at 35 + 8 = 43, and 44 is one pixel below it.
    EXPECT_EQ(t.Grid->GetRowSizeGripAtPos(5, 18 + 17 + 9), 1);
    (void)Before;
}

// ---- row moving ------------------------------------------------------------------------------------------

TEST(GridRowMoving, ARowDroppedBelowAnotherTakesItsPlace) {
    MouseTest t(3, 5);
    t.Grid->SetOptions(t.Grid->Options() + TGridOptions{goRowMoving});
    QStringList Moves;
    t.Grid->OnAfterRowMove = [&](rtl::TObject*, int f, int to) { Moves << QStringLiteral("%1>%2").arg(f).arg(to); };
    // Row 0 dropped in the lower half of row 2: in before row 3, which is position 2 once row 0 left.
    t.App().Press(t.Wnd(), MouseTest::Row(0));
    // y = 64 is past row 2's middle at 60, so the drop place is 3, before row 3. The move starts
    // with this mouse move, not with the press, and the marker is drawn over row 2's bottom line
    // at 68.
    t.Move({40, 18 + 17 * 2 + 12});
    EXPECT_TRUE(t.Grid->GridState().Contains(gtRowMoving));
    EXPECT_EQ(t.Grid->MoveRowPosition(), 3);
    EXPECT_EQ(t.App().Pixel(t.Wnd(), 100, 18 + 17 * 3 - 1), 0xFF0000u) << "the red marker";
    t.Release({40, 18 + 17 * 2 + 12});
    EXPECT_EQ(t.Keys(), QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("4")}));
    // The event gives the final position, 2, while MoveRowPosition counted row 0 as still in place
    // and said 3.
    EXPECT_EQ(Moves, QStringList{QStringLiteral("0>2")});
    EXPECT_EQ(t.Grid->SelectedRow(), 2);
    EXPECT_NE(t.App().Pixel(t.Wnd(), 100, 18 + 17 * 3 - 1), 0xFF0000u) << "the marker is gone";
    EXPECT_FALSE(t.Grid->GridState().Contains(gtRowMoving));
}

TEST(GridRowMoving, ADropOnItsOwnPlaceStillMovesAndReports) {
    MouseTest t(3, 5);
    t.Grid->SetOptions(t.Grid->Options() + TGridOptions{goRowMoving});
    QStringList Moves;
    t.Grid->OnAfterRowMove = [&](rtl::TObject*, int f, int to) { Moves << QStringLiteral("%1>%2").arg(f).arg(to); };
    // The pointer moves 60 pixels sideways at the same height. That is enough to start a move, and
    // y = 60 still counts as row 2's upper half, so the row goes from 2 to 2.
    t.Drag(MouseTest::Row(2, 40), MouseTest::Row(2, 100));
    EXPECT_EQ(Moves, QStringList{QStringLiteral("2>2")});
    EXPECT_EQ(t.Keys(), QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
}

TEST(GridRowMoving, ARefusedMoveMovesNothingAndErasesTheMarker) {
    MouseTest t(3, 5);
    t.Grid->SetOptions(t.Grid->Options() + TGridOptions{goRowMoving});
    t.Grid->OnRowMove = [](rtl::TObject*, int, int, bool& Accept) { Accept = false; };
    bool After = false;
    t.Grid->OnAfterRowMove = [&](rtl::TObject*, int, int) { After = true; };
    // y = 72 is in the upper half of row 3, which starts at 69, so the drop place is 3 and the
    // marker would be at 68.
    t.Drag(MouseTest::Row(0), {40, 18 + 17 * 3 + 3});
    EXPECT_FALSE(After);
    EXPECT_EQ(t.Keys(), QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    // Looks near the left side, in the columns and at x = 296, past the last column's edge at 240,
    // so that a marker erased just over the cells is noticed too.
    for (int x : {3, 100, 296}) EXPECT_NE(t.App().Pixel(t.Wnd(), x, 18 + 17 * 3 - 1), 0xFF0000u) << x;
}

TEST(GridRowMoving, TheMarkerGoesWhenTheMouseLeavesAndComesBackWithIt) {
    MouseTest t(3, 5);
    t.Grid->SetOptions(t.Grid->Options() + TGridOptions{goRowMoving});
    const int MarkerY = 18 + 17 * 3 - 1;
    t.Press(MouseTest::Row(0));
    t.Move({40, 18 + 17 * 2 + 12});
    ASSERT_EQ(t.App().Pixel(t.Wnd(), 100, MarkerY), 0xFF0000u);
    t.Harness.MouseOut();
    for (int x : {3, 100, 296}) EXPECT_NE(t.App().Pixel(t.Wnd(), x, MarkerY), 0xFF0000u) << x;
    // The same point as before the mouse left. The drop place has not changed, so the grid must
    // also know that the marker was erased, or it would see nothing to draw.
    t.Move({40, 18 + 17 * 2 + 12});
    EXPECT_EQ(t.App().Pixel(t.Wnd(), 100, MarkerY), 0xFF0000u) << "drawn again over the same row";
    t.Release({40, 18 + 17 * 2 + 12});
    EXPECT_NE(t.App().Pixel(t.Wnd(), 100, MarkerY), 0xFF0000u);
}

TEST(GridRowMoving, ADropAfterTheRowsChangedUnderTheDragIsRefused) {
    MouseTest t(3, 5);
    t.Grid->SetOptions(t.Grid->Options() + TGridOptions{goRowMoving});
    bool Asked = false;
    t.Grid->OnRowMove = [&](rtl::TObject*, int, int, bool&) { Asked = true; };
    t.App().Press(t.Wnd(), MouseTest::Row(4));
    t.Move(MouseTest::Row(2));
    // The application empties the list while the drag runs.
    t.Grid->ClearRows();
    t.Grid->AddRow(2);
    t.Release(MouseTest::Row(1));
    EXPECT_FALSE(Asked);
    EXPECT_EQ(t.Grid->RowCount(), 2);
    EXPECT_FALSE(t.Grid->GridState().Contains(gtRowMoving));
}

// ---- column moving ---------------------------------------------------------------------------------------

TEST(GridColumnMoving, AHeaderDraggedRightLandsWhereTheArrowsPoint) {
    MouseTest t(3, 2);
    TRgCustomColumn* C = t.Grid->Columns()->Item(0);
    QStringList Moves;
    t.Grid->OnColumnMove = [&](rtl::TObject*, int c, int f, int to) { Moves << QStringLiteral("%1:%2>%3").arg(c).arg(f).arg(to); };
    t.App().Press(t.Wnd(), {40, 9});
    // Ten pixels are enough to turn the press into a drag. The drag box then appears and takes the
    // mouse capture from the grid, though the points in this test stay in the grid's coordinates.
    t.Move({50, 9});
    ASSERT_TRUE(t.Grid->GridState().Contains(gtColumnMoving));
    EXPECT_TRUE(t.Grid->ColumnDragBox()->Visible());
    EXPECT_EQ(GetCapture(), t.Grid->ColumnDragBox()->Handle());
    // Column 2 spans 160 to 240, and 210 is in its right half, so the drop goes behind it.
    t.Move({210, 9});
    EXPECT_TRUE(t.Grid->DownDragArrow()->Visible());
    EXPECT_TRUE(t.Grid->UpDragArrow()->Visible());
    // The arrows point at column 2's right edge: x 240 of the grid, which lies at the screen's 50 + frame.
    const TPoint Edge = t.Grid->ClientToScreen(TPoint(240, 0));
    EXPECT_EQ(t.Grid->DownDragArrow()->Left(), Edge.X - 4);
    EXPECT_EQ(t.Grid->DownDragArrow()->Top(), Edge.Y - 12);
    EXPECT_EQ(t.Grid->UpDragArrow()->Top(), Edge.Y + 17);
    t.Release({210, 9});
    EXPECT_EQ(C->Position(), 2);
    // The report holds the column's index, its old position and its new one: column 0 went from 0
    // to 2.
    EXPECT_EQ(Moves, QStringList{QStringLiteral("0:0>2")});
    EXPECT_FALSE(t.Grid->ColumnDragBox()->Visible());
    EXPECT_FALSE(t.Grid->DownDragArrow()->Visible());
    EXPECT_FALSE(t.Grid->GridState().Contains(gtColumnMoving));
    EXPECT_FALSE(C->Sorted()) << "a drag is no click";
}

TEST(GridColumnMoving, LockedFixedColumnsRefuseTheDropWithTheNoDragCursor) {
    MouseTest t(3, 2);
    t.Grid->SetFixedCols(1);
    t.Grid->SetOptions(t.Grid->Options() + TGridOptions{goLockFixedCols});
    t.App().Press(t.Wnd(), {120, 9});
    // The first move starts the drag of column 1, the second takes it over the fixed column 0.
    // There the drop is refused, so no arrows show and the release leaves column 1 at position 1.
    t.Move({130, 9});
    t.Move({30, 9});
    EXPECT_EQ(vcl::Screen->Cursor(), 3001);
    EXPECT_FALSE(t.Grid->DownDragArrow()->Visible());
    t.Release({30, 9});
    EXPECT_EQ(t.Grid->Columns()->Item(1)->Position(), 1);
    // The cursor is global to the screen, so the end of the drag has to put it back.
    EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
}

TEST(GridColumnMoving, ADropOutsideTheHeaderHidesTheColumnOnlyWhenAllowed) {
    for (bool CanHide : {false, true}) {
        MouseTest t(3, 2);
        if (CanHide) t.Grid->SetOptions(t.Grid->Options() + TGridOptions{goCanHideColumn});
        t.App().Press(t.Wnd(), {120, 9});
        t.Move({130, 9});
        // y = 120 is well below the header.
        t.Move({130, 120});
        t.Release({130, 120});
        EXPECT_EQ(t.Grid->Columns()->Item(1)->Visible(), !CanHide);
        // Hiding changes just the visibility. The column keeps its position and would come back in
        // the same place.
        EXPECT_EQ(t.Grid->Columns()->Item(1)->Position(), 1);
    }
}

TEST(GridColumnMoving, DeactivatingTheApplicationForgetsTheDrag) {
    MouseTest t(3, 2);
    t.App().Press(t.Wnd(), {40, 9});
    t.Move({50, 9});
    t.Move({210, 9});
    ASSERT_TRUE(t.Grid->DownDragArrow()->Visible());
    // The desktop tells only top-level windows; the grid is a child window.
    TwInputDeactivateApp();
    EXPECT_FALSE(t.Grid->DownDragArrow()->Visible());
    EXPECT_FALSE(t.Grid->UpDragArrow()->Visible());
    EXPECT_FALSE(t.Grid->ColumnDragBox()->Visible());
    EXPECT_EQ(t.Grid->MouseDownPoint(), TPoint(-1, -1));
    EXPECT_EQ(t.Grid->FocusedColumn(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

// ---- plays -----------------------------------------------------------------------------------------------

namespace {

// A grid whose column 0 is a check box column.
struct CheckTest : MouseTest {
    TRgCheckBoxColumn* Check;
    // The base starts empty so that the check box column becomes column 0. Rows are added after
    // the column, and the pump lets the grid paint before a test asks for cell rectangles.
    CheckTest() : MouseTest(0, 0) {
        Check = new TRgCheckBoxColumn(Form);
        Check->SetWidth(80);
        Grid->Columns()->AddColumn(Check);
        Grid->AddRow(3);
        Harness.Pump();
    }
    bool Checked(int r) { return Grid->GetCell(0, r)->AsBoolean(); }
};

} // namespace

TEST(GridPlays, AClickInsideTheCheckBoxTogglesIt) {
    CheckTest t;
    TColumnPlay* Play = t.Check->Play();
    ASSERT_NE(Play, nullptr);
    const TRect Cell = t.Grid->GetCellRect(0, 1);
    // The play belongs to the column, not to a cell, so it is prepared for row 1 before its box
    // rectangle is read. That rectangle is relative to the cell, which is why the click point adds
    // the cell's corner.
    ASSERT_TRUE(t.Grid->PreparePlay(0, 1, Cell, false));
    const TRect Box = static_cast<TCheckBoxColumnPlay*>(Play)->CheckBoxRect();
    const POINT In{Cell.Left + Box.Left + Box.Width() / 2, Cell.Top + Box.Top + Box.Height() / 2};
    t.Click(In);
    EXPECT_TRUE(t.Checked(1));
    // Two pixels into the cell's corner lies outside the box, so the click reaches the cell but
    // leaves the value as it was.
    t.Click({Cell.Left + 2, Cell.Top + 2});
    EXPECT_TRUE(t.Checked(1)) << "beside the box";
    t.Click(In);
    EXPECT_FALSE(t.Checked(1));
    // OnBeforeEdit refuses, then ReadOnly stops the play without asking.
    int Asked = 0;
    t.Grid->OnBeforeEdit = [&](rtl::TObject*, int, int, bool& Accept) { ++Asked, Accept = false; };
    t.Click(In);
    EXPECT_FALSE(t.Checked(1));
    // At least one question is required, not an exact count. It shows that the click got as far as
    // the handler, and the value stayed because the handler refused.
    EXPECT_GT(Asked, 0);
    t.Grid->OnBeforeEdit = nullptr;
    t.Grid->SetReadOnly(true);
    t.Click(In);
    EXPECT_FALSE(t.Checked(1));
}

TEST(GridPlays, TheTreeButtonExpandsAndCollapses) {
    MouseTest t(0, 0);
    auto* Tree = new TRgTreeColumn(t.Form);
    Tree->SetWidth(120);
    t.Grid->Columns()->AddColumn(Tree);
    t.Grid->AddRow(1);
    t.Grid->AddChildRow(0, crLast);
    t.Grid->AddChildRow(0, crLast);
    // Collapsed before the button is looked up, so the first click expands. Rows 1 and 2 are the
    // children and stay in the grid while hidden.
    t.Grid->SetExpanded(0, false);
    t.Harness.Pump();
    const TRect Cell = t.Grid->GetCellRect(0, 0);
    ASSERT_TRUE(t.Grid->PreparePlay(0, 0, Cell, false));
    const TRect Button = static_cast<TTreeColumnPlay*>(Tree->Play())->ButtonRect();
    // The button's rectangle is relative to the cell, so the cell's corner is added; two pixels
    // more keep the point off the button's border.
    const POINT On{Cell.Left + Button.Left + 2, Cell.Top + Button.Top + 2};
    // What shows after a toggle is what a full repaint draws: the rows below moved and were redrawn.
    const auto ShowsAsRepainted = [&] {
        t.Harness.Pump();
        const QImage Shown = t.App().Grab(t.Wnd());
        t.Grid->Invalidate();
        t.Harness.Pump();
        return Shown == t.App().Grab(t.Wnd());
    };
    // A top-level row behind the two hidden children, which makes it row 3. It has to move down
    // when they show and up again when they hide, and its text makes a bad redraw visible.
    t.Grid->AddRow(1);
    t.Grid->GetCell(0, 3)->SetAsString(QStringLiteral("next"));
    t.Click(On);
    EXPECT_TRUE(t.Grid->Expanded(0));
    // y = 57 is in the third visible line. Expanded, that is row 2, the second child. Collapsed,
    // just rows 0 and 3 show and end at 52, so the same point hits no row.
    EXPECT_EQ(t.Grid->GetRowAtPos(40, 18 + 17 * 2 + 5), 2) << "the children show";
    EXPECT_TRUE(ShowsAsRepainted());
    t.Click(On);
    EXPECT_FALSE(t.Grid->Expanded(0));
    EXPECT_EQ(t.Grid->GetRowAtPos(40, 18 + 17 * 2 + 5), -1);
    EXPECT_TRUE(ShowsAsRepainted());
}

// ---- double clicks ---------------------------------------------------------------------------------------

TEST(GridDoubleClicks, AGripFitsACellFittingColumnToItsCellsAndARowGripFitsTheRow) {
    MouseTest t(0, 0);
    auto* Check = new TRgCheckBoxColumn(t.Form); // a style that fits its cells
    Check->SetWidth(80);
    Check->Header()->SetCaption(QStringLiteral("A very long header caption indeed"));
    t.Grid->Columns()->AddColumn(Check);
    auto* Next = new TRgTextColumn(t.Form);
    Next->SetWidth(80);
    t.Grid->Columns()->AddColumn(Next);
    t.Grid->AddRow(2);
    t.Harness.Pump();
    ASSERT_TRUE(Check->ColumnStyle().Contains(csFitToLargest));
    // The grip is found while the pointer moves, so a move comes before each click. The clicks go
    // to App() directly: the fixture's Click would add its gap, and the two would no longer make a
    // double click. 80 and 81 are both on the grip of the edge at 80.
    t.Move({80, 9});
    t.App().Click(t.Wnd(), {80, 9});
    t.Move({81, 9}); // the release forgot the grip; the pointer finds it again
    t.App().Click(t.Wnd(), {81, 9});
    t.Gap();
    EXPECT_LT(Check->Width(), 40) << "fits the boxes, not the caption";

    MouseTest r(3, 3);
    r.Grid->SetOptions(r.Grid->Options() + TGridOptions{goIndicator, goRowResizing});
    r.Grid->SetRowHeight(1, 40);
    // Row 1 starts at 35 and takes 41 pixels with its line, which puts the line at 75. A double
    // click there returns the height from 40 to the 16 its cells need.
    r.App().DoubleClick(r.Wnd(), {5, 18 + 17 + 41 - 1});
    EXPECT_EQ(r.Grid->GetRowHeight(1), 16);
}

// ---- the calls into editing and hints --------------------------------------------------------------------

TEST(GridSeams, AReleaseOnACellEditsItAndOneInTheInputRowOpensTheInput) {
    MouseTest t(3, 3);
    // x = 120 is column 1. Without goSecondClickEdit the first release on a cell already asks for
    // editing.
    t.Click(MouseTest::Row(1, 120));
    EXPECT_TRUE(t.Grid->Calls.contains(QStringLiteral("edit 1,1")));
    t.Grid->Calls.clear();
    t.Grid->SetOptions(t.Grid->Options() + TGridOptions{goSecondClickEdit});
    t.Click(MouseTest::Row(2, 120));
    EXPECT_FALSE(t.Grid->Calls.contains(QStringLiteral("edit 1,2"))) << "the first click only selects";
    // The same cell again, now selected. The gap after the first click keeps this from being a
    // double click, so the edit comes from the second single click.
    t.Click(MouseTest::Row(2, 120));
    EXPECT_TRUE(t.Grid->Calls.contains(QStringLiteral("edit 1,2")));
    t.Grid->SetOptions(t.Grid->Options() + TGridOptions{goInput});
    t.Grid->Calls.clear();
    // With goInput the input row sits right under the 18 pixel header, so y = 22 is in it. The
    // filter drops hints and edits and also proves that the input was opened just once.
    t.Click({200, 22});
    EXPECT_EQ(t.Grid->Calls.filter(QStringLiteral("input")), QStringList{QStringLiteral("input 2")});
}

TEST(GridSeams, HoversAskForTheHeaderFooterAndCellHints) {
    MouseTest t(3, 3);
    t.Grid->SetOptions(t.Grid->Options() + TGridOptions{goFooter});
    // One point for each area: the header over column 1, row 0 in column 2, and the footer, which
    // starts at 165, under column 0.
    t.Move({100, 9});
    t.Move({200, 18 + 8});
    t.Move({40, 170});
    EXPECT_TRUE(t.Grid->Calls.contains(QStringLiteral("header hint 1")));
    EXPECT_TRUE(t.Grid->Calls.contains(QStringLiteral("cell hint 2,0")));
    EXPECT_TRUE(t.Grid->Calls.contains(QStringLiteral("footer hint 0")));
}

// ---- wheel, pan and roll ---------------------------------------------------------------------------------

TEST(GridWheel, StepsOrPagesAndFallsBackToTheHorizontalBar) {
    MouseTest t(3, 40);
    // One notch of -120 scrolls down one row, and +120 scrolls up one. With Ctrl held a notch
    // moves by the bar's LargeChange instead.
    t.App().Wheel(t.Wnd(), MouseTest::Row(2), -120);
    EXPECT_EQ(t.Grid->VertScrollBar()->Position(), 1);
    EXPECT_EQ(t.Grid->FirstRow(), 1);
    t.WithKey(VK_CONTROL, [&] { t.App().Wheel(t.Wnd(), MouseTest::Row(2), -120); });
    const int Paged = t.Grid->VertScrollBar()->Position();
    EXPECT_EQ(Paged, 1 + t.Grid->VertScrollBar()->LargeChange());
    t.App().Wheel(t.Wnd(), MouseTest::Row(2), 120);
    EXPECT_EQ(t.Grid->VertScrollBar()->Position(), Paged - 1);
    // Nothing moves while a cell is edited.
    t.Grid->SetEditing();
    t.App().Wheel(t.Wnd(), MouseTest::Row(2), 120);
    EXPECT_EQ(t.Grid->VertScrollBar()->Position(), Paged - 1);
    // Needed before the loop below: while the grid is in the editing state the wheel moves
    // nothing, and the loop would not end.
    t.Grid->EndEditing();

    // Scrolling back brings the rows back, not the header above them.
    while (t.Grid->VertScrollBar()->Position() > 0) t.App().Wheel(t.Wnd(), MouseTest::Row(2), 120);
    // The picture left by scrolling is compared with a full repaint, which shows rows copied
    // wrongly or header pixels dragged into the body.
    const QImage Scrolled = t.App().Grab(t.Wnd());
    t.Grid->Invalidate();
    t.Harness.Pump();
    EXPECT_EQ(Scrolled, t.App().Grab(t.Wnd()));

    // Six columns make 480 pixels and two rows leave nothing to scroll down, so the wheel goes to
    // the horizontal bar, 5 units a notch.
    MouseTest h(6, 2);
    h.App().Wheel(h.Wnd(), MouseTest::Row(0), -120);
    EXPECT_EQ(h.Grid->HorzScrollBar()->Position(), 5);
    h.App().Wheel(h.Wnd(), MouseTest::Row(0), 120);
    EXPECT_EQ(h.Grid->HorzScrollBar()->Position(), 0);
}

TEST(GridPan, ScrollsTheRowsThePanCoversAndKeepsTheRest) {
    MouseTest t(3, 40);
    // Hands the grid a pan gesture at height Y. Perform returns after the message is handled, so
    // Info can live on the stack. Begin marks the start, from which later distances are measured.
    const auto Pan = [&](int Y, bool Begin) {
        vcl::TGestureEventInfo Info;
        Info.GestureID = vcl::igiPan;
        Info.Location = TPoint(50, Y);
        if (Begin) Info.Flags.Include(vcl::gfBegin);
        t.Grid->Perform(vcl::CM_GESTURE, 0, LPARAM(&Info));
    };
    Pan(150, true);
    Pan(50, false); // 100 pixels: five whole rows of 17, and 15 pixels kept
    EXPECT_EQ(t.Grid->VertScrollBar()->Position(), 5);
    // Slow pans of 6 pixels still add up to a row.
    Pan(59, false);
    Pan(53, false);
    EXPECT_EQ(t.Grid->VertScrollBar()->Position(), 5);
    Pan(47, false);
    EXPECT_EQ(t.Grid->VertScrollBar()->Position(), 6);
    // From 47 to 83 is 36 pixels back, less the 1 that was kept. The position goes from 6 to 4,
    // and one pixel is carried over.
    Pan(83, false); // 35 pixels back: two rows
    EXPECT_EQ(t.Grid->VertScrollBar()->Position(), 4);
}

TEST(GridRoll, TheMarkerStandsAtThePressAndFollowsTheDirection) {
    MouseTest t(3, 40);
    TRollShadow* Marker = t.Grid->RollShadow();
    t.Press({100, 80}, TW_BUTTON_MIDDLE);
    ASSERT_TRUE(Marker->Visible());
    const TPoint At = t.Grid->ClientToScreen(TPoint(100, 80));
    // The marker is placed in screen coordinates, 32 by 32 pixels, from 7 left and 11 above the
    // pressed point.
    EXPECT_EQ(Marker->BoundsRect(), TRect(At.X - 7, At.Y - 11, At.X + 25, At.Y + 21));
    EXPECT_EQ(Marker->Cursor(), crRoll);
    // The direction is judged against the press at y = 80: 60 is above it, 120 below. The marker
    // stays put and just its cursor changes.
    t.Move({100, 60});
    EXPECT_EQ(Marker->Cursor(), crRollUp);
    t.Move({100, 120});
    EXPECT_EQ(Marker->Cursor(), crRollDown);
    // The mouse rests here, so the scrolling comes from time passing alone. The last move was
    // downward, and the position therefore grows from 0.
    t.Harness.Advance(std::chrono::milliseconds(200));
    EXPECT_GT(t.Grid->VertScrollBar()->Position(), 0);
    t.Release({100, 120}, TW_BUTTON_MIDDLE);
    EXPECT_FALSE(Marker->Visible());
    EXPECT_FALSE(t.Grid->ViewState().Contains(vsRolling));
}
