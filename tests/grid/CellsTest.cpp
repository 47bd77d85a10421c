// tests/grid/CellsTest.cpp: typed cells and the cell store (rows, the row tree, factories, sorting).
#include "GridFixture.h"

#include "rtl/Math.h"
#include "tests/support/Peers.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QLocale>

#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <random>

using namespace grid_test;

namespace {

// What a cell reads through each accessor; nullopt: the read fails with a conversion error.
struct TReads {
    // The cases fill these fields by position, so their order is part of the format: {true, 0, 1,
    // 1, "True"} means boolean, date, float, integer, text. Reordering the fields would silently
    // change what each case expects.
    std::optional<bool> Bool;
    std::optional<double> DateTime;
    std::optional<double> Float;
    std::optional<int> Int;
    std::optional<QString> Text;
};

// Read is passed as a callable, not as a value, so that a conversion error is thrown inside the
// macro that waits for it. Float and date values are compared for exact equality, which suits
// expected values that a double holds exactly.
template <class T, class F> void ExpectRead(const std::optional<T>& Expected, F Read, const char* What) {
    if (Expected) {
        EXPECT_EQ(Read(), *Expected) << What;
    } else {
        // Only a conversion error passes here: a read that returns some default, or throws another
        // type, fails the test.
        EXPECT_THROW(Read(), rtl::EConvertError) << What;
    }
}

// The five reads run one after another on the same cell, so a read that throws must still leave
// the cell readable for the next one. The accessor's name goes into the failure message.
void ExpectReads(TCell* C, const TReads& R) {
    ExpectRead(R.Bool, [&] { return C->AsBoolean(); }, "AsBoolean");
    ExpectRead(R.DateTime, [&] { return C->AsDateTime(); }, "AsDateTime");
    ExpectRead(R.Float, [&] { return C->AsFloat(); }, "AsFloat");
    ExpectRead(R.Int, [&] { return C->AsInteger(); }, "AsInteger");
    ExpectRead(R.Text, [&] { return C->AsString(); }, "AsString");
}

struct ReadCase {
    const char* Name;
    TColumnType Type;
    // Brings the cell to the state under test; Nothing leaves it as the store made it.
    std::function<void(TCell*)> Set;
    TReads Reads;
};

class CellReads : public ::testing::TestWithParam<ReadCase> {};

// Builds a one-column grid of the case's type, applies Set to one cell and compares every accessor
// with the table. The cell is looked up again for the reads, so the value must live in the store
// and not just in the pointer that was written through.
TEST_P(CellReads, ConvertByTheFixedRules) {
    const auto& c = GetParam();
    TGridData G;
    G.AddOfType(c.Type);
    // Five rows let the test use row 4. With row 0, a cell that reads its row number would give 1
    // and could be mistaken for a stored true; at row 4 it gives 5.
    G.Cells.AddRow(5);
    TCell* Cell = G.Cell(0, 4);
    c.Set(Cell);
    ExpectReads(G.Cell(0, 4), c.Reads);
}

// For cases about a cell's first value, or about one that makes its value itself.
const auto Nothing = [](TCell*) {};

// Halves round to the even neighbour: 2.5 reads as 2 and 3.5 as 4. A date cuts toward zero
// instead: -1.75 reads as -1, while its text is one day before 12/30/1899 plus three quarters of a
// day, so 12/29/1899 18:00. A number reads as true only when it is 1, so -5 and 2.5 are false.
// Empty text reads as date 0 but fails as a number, and "$1F" reads as the integer 31 but fails as
// a float.
INSTANTIATE_TEST_SUITE_P(Classes, CellReads, ::testing::Values(
    ReadCase{"BooleanTrue", ctBoolean, [](TCell* C) { C->SetAsString(u"TRUE"_qs); }, {true, 0, 1, 1, u"True"_qs}},
    ReadCase{"BooleanFalse", ctBoolean, [](TCell* C) { C->SetAsInteger(0); }, {false, 0, 0, 0, u"False"_qs}},
    ReadCase{"IntegerNegative", ctInteger, [](TCell* C) { C->SetAsInteger(-5); }, {false, 0, -5, -5, u"-5"_qs}},
    ReadCase{"IntegerOne", ctInteger, [](TCell* C) { C->SetAsInteger(1); }, {true, 0, 1, 1, u"1"_qs}},
    ReadCase{"FloatHalfDown", ctFloat, [](TCell* C) { C->SetAsFloat(2.5); }, {false, 2.5, 2.5, 2, u"2.5"_qs}},
    ReadCase{"FloatHalfUp", ctFloat, [](TCell* C) { C->SetAsFloat(3.5); }, {false, 3.5, 3.5, 4, u"3.5"_qs}},
    ReadCase{"DateTruncates", ctDate, [](TCell* C) { C->SetAsFloat(-1.75); }, {false, -1.75, -1.75, -1, u"12/29/1899 18:00:00"_qs}},
    ReadCase{"StringNumber", ctString, [](TCell* C) { C->SetAsString(u"12"_qs); }, {true, std::nullopt, 12, 12, u"12"_qs}},
    ReadCase{"StringEmpty", ctString, Nothing, {std::nullopt, 0, std::nullopt, std::nullopt, u""_qs}},
    ReadCase{"StringWord", ctString, [](TCell* C) { C->SetAsString(u"abc"_qs); },
             {std::nullopt, std::nullopt, std::nullopt, std::nullopt, u"abc"_qs}},
    ReadCase{"StringHex", ctString, [](TCell* C) { C->SetAsString(u"$1F"_qs); }, {std::nullopt, std::nullopt, std::nullopt, 31, u"$1F"_qs}},
    ReadCase{"IncrementRowFour", ctAutoInc, Nothing, {false, 0, 5, 5, u"5"_qs}},
    ReadCase{"GuidText", ctGuid, [](TCell* C) { C->SetAsString(u"{00000000-0000-0000-0000-00000000002A}"_qs); },
             {std::nullopt, std::nullopt, std::nullopt, std::nullopt, u"{00000000-0000-0000-0000-00000000002A}"_qs}},
    ReadCase{"VirtualWithoutHandler", ctVirtual, Nothing, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, u""_qs}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Text that is neither "1" nor "true" turns the cell off without an error, unlike a number cell,
// which refuses a word.
TEST(BooleanCell, ReadsTrueOnlyForOneOrTrueInAnyCase) {
    TGridData G;
    G.Add(ctBoolean);
    G.Cells.AddRow();
    // The cases share one cell, and "0" follows three true ones, so a write that was ignored would
    // still read true there.
    const std::pair<const char16_t*, bool> Cases[] = {{u"1", true},  {u"TRUE", true}, {u"true", true}, {u"0", false},
                                                      {u"yes", false}, {u"", false},   {u"false", false}, {u"2", false}};
    for (const auto& [Text, Expected] : Cases) {
        G.Cell(0, 0)->SetAsString(QString::fromUtf16(Text));
        EXPECT_EQ(G.Cell(0, 0)->AsBoolean(), Expected) << QString::fromUtf16(Text).toStdString();
    }
}

// What AsString reads after each typed write, per class.
struct WriteCase {
    // The expected texts follow the order in which CellWrites performs its writes.
    TColumnType Type;
    // The text after SetAsBoolean(true). A null pointer skips the check, as for the date cell,
    // whose text then depends on the current day.
    const char* AfterBool;
    const char* AfterDate; // SetAsDateTime(2.75)
    const char* AfterFloat; // SetAsFloat(2.5)
    const char* AfterInt;   // SetAsInteger(7)
    const char* AfterText;  // SetAsString("42")
};

class CellWrites : public ::testing::TestWithParam<WriteCase> {};

// The writes follow each other on one cell with no reset between them, so each must fully replace
// what the one before left behind.
TEST_P(CellWrites, StoreByTheFixedRules) {
    const auto& c = GetParam();
    TGridData G;
    G.Add(c.Type);
    G.Cells.AddRow();
    // Returns std::string so that the comparisons with the table's char pointers compare
    // characters, not addresses. It looks the cell up anew on each call.
    auto Text = [&] { return G.Cell(0, 0)->AsString().toStdString(); };
    G.Cell(0, 0)->SetAsBoolean(true);
    // The write above still runs when this check is skipped, so the date write starts from today's
    // date in that case.
    if (c.AfterBool) {
        EXPECT_EQ(Text(), c.AfterBool) << "bool";
    }
    G.Cell(0, 0)->SetAsDateTime(2.75);
    EXPECT_EQ(Text(), c.AfterDate) << "date";
    G.Cell(0, 0)->SetAsFloat(2.5);
    EXPECT_EQ(Text(), c.AfterFloat) << "float";
    G.Cell(0, 0)->SetAsInteger(7);
    EXPECT_EQ(Text(), c.AfterInt) << "int";
    G.Cell(0, 0)->SetAsString(u"42"_qs);
    EXPECT_EQ(Text(), c.AfterText) << "text";
}

INSTANTIATE_TEST_SUITE_P(Classes, CellWrites, ::testing::Values(
    WriteCase{ctBoolean, "True", "False", "True", "True", "False"},
    WriteCase{ctFloat, "0", "2.75", "2.5", "7", "42"},
    WriteCase{ctInteger, "1", "0", "2", "7", "42"},
    WriteCase{ctString, "True", "01/01/1900 18:00:00", "2.5", "7", "42"},
    WriteCase{ctDate, nullptr /* today */, "01/01/1900 18:00:00", "01/01/1900 12:00:00", "01/06/1900", "12/30/1899"},
    WriteCase{ctAutoInc, "1", "1", "1", "1", "1"}));

TEST(DateTimeCell, BooleanWriteStoresTodayAtMidnight) {
    TGridData G;
    G.Add(ctDate);
    G.Cells.AddRow();
    // Puts in a value with a time part first, so that the checks below show both the day and the
    // fraction were replaced.
    G.Cell(0, 0)->SetAsFloat(3.25);
    // The flag's value does not matter for a date: even false stores the current day.
    G.Cell(0, 0)->SetAsBoolean(false);
    EXPECT_EQ(G.Cell(0, 0)->AsDateTime(), rtl::Date());
    EXPECT_EQ(G.Cell(0, 0)->AsDateTime(), std::trunc(G.Cell(0, 0)->AsDateTime()));
}

// Each block stores a known value, tries a write that cannot be converted and reads the old value
// back. So a cell must convert first and assign only after that has worked.
TEST(CellWriteFailures, KeepTheOldValue) {
    TGridData G;
    G.Add(ctInteger);
    G.Add(ctFloat);
    G.Add(ctGuid);
    G.Add(ctDate);
    G.Cells.AddRow();
    G.Cell(0, 0)->SetAsInteger(9);
    EXPECT_THROW(G.Cell(0, 0)->SetAsString(u"abc"_qs), rtl::EConvertError);
    EXPECT_EQ(G.Cell(0, 0)->AsInteger(), 9);
    // Empty text is not a failure for an integer cell: it stores 0, although reading an empty text
    // cell as an integer throws.
    G.Cell(0, 0)->SetAsString(u""_qs);
    EXPECT_EQ(G.Cell(0, 0)->AsInteger(), 0);

    G.Cell(1, 0)->SetAsFloat(1.5);
    EXPECT_THROW(G.Cell(1, 0)->SetAsString(u"1,5x"_qs), rtl::EConvertError);
    EXPECT_EQ(G.Cell(1, 0)->AsFloat(), 1.5);

    // A GUID cell has a value from the start, so it is remembered here and not written first.
    const QString Guid = G.Cell(2, 0)->AsString();
    // The number has the wrong kind and "{1234}" the wrong form; both must be refused before the
    // stored GUID is touched.
    EXPECT_THROW(G.Cell(2, 0)->SetAsInteger(5), rtl::EConvertError);
    EXPECT_THROW(G.Cell(2, 0)->SetAsString(u"{1234}"_qs), rtl::EConvertError);
    EXPECT_EQ(G.Cell(2, 0)->AsString(), Guid);

    // An unparsable date never fails: it reads as 0.
    G.Cell(3, 0)->SetAsFloat(5);
    // The 5 written just before makes sure that the 0 read below comes from this write and not
    // from a fresh cell.
    G.Cell(3, 0)->SetAsString(u"not a date"_qs);
    EXPECT_EQ(G.Cell(3, 0)->AsDateTime(), 0);
}

// Covers both directions: a float too large to read as an integer, and a float that has no integer
// value being written to an integer cell. The exception type is left open here, unlike in the
// conversion tests above.
TEST(CellWriteFailures, OverflowingFloatIsAnErrorNotAWrappedNumber) {
    TGridData G;
    G.Add(ctFloat);
    G.Add(ctInteger);
    G.Cells.AddRow();
    // The float cell can hold 1e12; only the read as an integer fails, since the largest 32-bit
    // value is 2147483647.
    G.Cell(0, 0)->SetAsFloat(1e12);
    EXPECT_ANY_THROW(G.Cell(0, 0)->AsInteger());
    G.Cell(1, 0)->SetAsInteger(3);
    EXPECT_ANY_THROW(G.Cell(1, 0)->SetAsFloat(NAN));
    EXPECT_EQ(G.Cell(1, 0)->AsInteger(), 3);
}

// ---- change notices ----

struct NoticeCase {
    const char* Name;
    TColumnType Type;
    // May throw a conversion error: the test catches it and still counts the notices sent up to
    // then.
    std::function<void(TCell*)> Act;
    // How many times OnCellChange must be called while Act runs, with all the steps of Act added
    // up.
    int Notices;
};

class ChangeNotices : public ::testing::TestWithParam<NoticeCase> {};

// Records the column and row of each notice, then checks both the count and the place. A cell does
// not have to change its value to send a notice, and a changed property does not have to send one.
TEST_P(ChangeNotices, CountAsTheCellsSendThem) {
    const auto& c = GetParam();
    TGridData G;
    G.AddOfType(c.Type);
    G.Cells.AddRow(2);
    std::vector<std::pair<int, int>> Seen;
    // Set after AddRow, so that notices from building the grid are not counted. The lookup below
    // runs with the handler in place, so the cases that expect 0 also show that making a cell
    // sends nothing.
    G.Cells.OnCellChange = [&](rtl::TObject*, int ACol, int ARow) { Seen.emplace_back(ACol, ARow); };
    TCell* Cell = G.Cell(0, 1);
    // GuidFailedWrite throws by design, and its count of 0 must still be checked, so the
    // conversion error ends here. Other exceptions pass through and fail the test.
    try {
        c.Act(Cell);
    } catch (const rtl::EConvertError&) {
    }
    EXPECT_EQ(int(Seen.size()), c.Notices);
    // The cell is in column 0, row 1, so swapped arguments would show up as (1, 0).
    for (const auto& P : Seen) EXPECT_EQ(P, std::make_pair(0, 1));
}

// Writing to a row number sends one notice though the number stays the same, and clearing a GUID
// sends one though the value is kept. A failed write sends none. A number written to a virtual
// cell sends two, a text one. A locked cell sends nothing for a new colour or hint, and locking
// itself sends nothing, but SetEmpty sends one even then.
INSTANTIATE_TEST_SUITE_P(Cases, ChangeNotices, ::testing::Values(
    NoticeCase{"StringWrite", ctString, [](TCell* C) { C->SetAsInteger(1); }, 1},
    NoticeCase{"StringClear", ctString, [](TCell* C) { C->Clear(); }, 1},
    NoticeCase{"IncrementWrite", ctAutoInc, [](TCell* C) { C->SetAsString(u"9"_qs); }, 1},
    NoticeCase{"IncrementClear", ctAutoInc, [](TCell* C) { C->Clear(); }, 0},
    NoticeCase{"GuidClearKeepsValue", ctGuid, [](TCell* C) { C->Clear(); }, 1},
    NoticeCase{"GuidFailedWrite", ctGuid, [](TCell* C) { C->SetAsInteger(5); }, 0},
    NoticeCase{"GuidAsGuid", ctGuid, [](TCell* C) { static_cast<TGuidCell*>(C)->SetAsGuid({}); }, 0},
    NoticeCase{"VirtualNumber", ctVirtual, [](TCell* C) { C->SetAsFloat(1); }, 2},
    NoticeCase{"VirtualText", ctVirtual, [](TCell* C) { C->SetAsString(u"x"_qs); }, 1},
    NoticeCase{"ColorUnlocked", ctString, [](TCell* C) { C->SetColor(5); }, 1},
    NoticeCase{"ColorLocked", ctString, [](TCell* C) { C->SetLocked(true); C->SetColor(5); C->SetHint(u"h"_qs); }, 0},
    NoticeCase{"EmptyLocked", ctString, [](TCell* C) { C->SetLocked(true); C->SetEmpty(true); }, 1},
    NoticeCase{"ObjectReference", ctString, [](TCell* C) { C->SetObjectReference(nullptr); }, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Sorted tells the next sort whether it may just reverse the rows, so it must fall as soon as a
// cell may have changed.
TEST(SortedState, ClearedByEveryCellNotice) {
    TGridData G;
    G.Add(ctInteger);
    G.Cells.AddRow(3);
    G.Cells.SortColumn(0, stNumeric, skAscending, false);
    ASSERT_TRUE(G.Cells.Sorted());
    // SetEmpty is a good probe, as it is not a plain value write but still sends a notice.
    G.Cell(0, 2)->SetEmpty(true);
    EXPECT_FALSE(G.Cells.Sorted());
}

// ---- the store ----

// Which class each of the four places makes, and what it copies from the column.
TEST(CellFactories, DifferByThePlaceThatMakesTheCell) {
    TGridData G;
    auto* Auto = G.Add(ctAutoInc);
    G.Add(ctGuid);
    // The colours must be set before AddRow, since the cells take them from the column as it is
    // when their row is added.
    Auto->Font()->SetColor(0x123456);
    Auto->SetColor(0x00FF00);
    G.Cells.AddRow(2);
    EXPECT_TRUE(dynamic_cast<TIncrementCell*>(G.Cell(0, 1)));
    EXPECT_TRUE(dynamic_cast<TGuidCell*>(G.Cell(1, 1)));
    EXPECT_EQ(G.Cell(0, 1)->TextColor(), 0x123456);
    EXPECT_EQ(G.Cell(0, 1)->Color(), 0x00FF00);
    EXPECT_FALSE(G.Cell(0, 1)->Locked());

    G.Cells.InsertRow(1);
    EXPECT_TRUE(dynamic_cast<TIntegerCell*>(G.Cell(0, 1)));
    // An inserted cell starts at 0 and does not count rows, unlike the appended cells around it.
    EXPECT_EQ(G.Cell(0, 1)->AsInteger(), 0);
    EXPECT_TRUE(dynamic_cast<TStringCell*>(G.Cell(1, 1)));
    EXPECT_EQ(G.Cell(0, 2)->AsInteger(), 3); // the appended row below reads its new row number

    // Puts a child of row 0 at index 1, so the inserted row moves on to index 2.
    G.Cells.AddChildRow(0, 1);
    EXPECT_TRUE(dynamic_cast<TIncrementCell*>(G.Cell(0, 1)));
    EXPECT_TRUE(dynamic_cast<TStringCell*>(G.Cell(1, 1)));
    EXPECT_EQ(G.Cell(0, 1)->TextColor(), 0); // child rows do not take the font colour

    // The insert-column factory, for the row-number column at index 0.
    G.Cells.InsertColumn(0);
    // There are four rows by now, two appended, one inserted and one child, so 3 is the last. The
    // cell made here is a plain integer, not one that reads its row number.
    EXPECT_TRUE(dynamic_cast<TIntegerCell*>(G.Cell(0, 3)));
    // Takes the extra store column out again, because the test added no column object to go with
    // it.
    G.Cells.DeleteColumn(0);
}

// Cells are made when first looked up: one made late must be the cell its row would have had from the
// start, whatever became of its column in between, and a walk that passes it by must not make it.
TEST(CellFactories, ACellMadeLateIsTheCellOfItsRowsTime) {
    // Builds rows in three ways, changes the columns, adds one more row, and only then looks at
    // cells. Each cell must show the look and class that applied when its row was made, so the
    // store has to keep that per row and not ask the column at lookup.
    TGridData G;
    auto* Text = G.Add(ctString);
    auto* Guid = G.Add(ctGuid);
    Text->SetColor(0x0000FF);
    Text->Font()->SetColor(0x111111);
    Text->Font()->SetStyle({vcl::fsBold});
    G.Cells.AddRow(2);        // rows 0, 1: red, bold, a GUID cell
    G.Cells.InsertRow(0);     // row 0: a text cell in the GUID column
    G.Cells.AddChildRow(1, 2); // row 2: no font colour
    // The premise of the whole test: adding, inserting and nesting rows has not made a cell so
    // far.
    EXPECT_FALSE(G.Cells.CellMade(0, 0));

    // From here on the columns differ from what the four existing rows were made with. A cell that
    // took its look from the column at lookup would turn green and plain.
    Text->SetColor(0x00FF00);
    Text->Font()->SetColor(0x222222);
    Text->Font()->SetStyle({});
    Guid->SetColumnType(ctInteger);
    G.Cells.AddRow(); // row 4: green, plain, an integer cell
    // The rows are now inserted, appended, child, appended, new. Moving the last to index 1 gives
    // inserted, new, appended, child, appended, which is the order of the table below. The
    // remembered look must travel with the row.
    G.Cells.MoveRow(4, 1);

    struct Want {
        int Row;
        TColor Color, TextColor;
        bool Bold;
        // Kept as a reference because std::type_info cannot be copied.
        const std::type_info& GuidColumnCell;
    } const wants[] = {
        {0, 0x0000FF, 0x111111, true, typeid(TStringCell)},
        {1, 0x00FF00, 0x222222, false, typeid(TIntegerCell)},
        {2, 0x0000FF, 0x111111, true, typeid(TGuidCell)},
        {3, 0x0000FF, 0, true, typeid(TStringCell)},
        {4, 0x0000FF, 0x111111, true, typeid(TGuidCell)},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.Row);
        TCell* C = G.Cell(0, w.Row);
        // The lookup just above has made the cell, so CellMade must now say so.
        EXPECT_TRUE(G.Cells.CellMade(0, w.Row));
        EXPECT_EQ(C->Color(), w.Color);
        EXPECT_EQ(C->TextColor(), w.TextColor);
        // The child row has text colour 0 but is still bold: it leaves out the font's colour, not
        // its style.
        EXPECT_EQ(C->FontStyle().Contains(vcl::fsBold), w.Bold);
        EXPECT_FALSE(C->Locked());
        TCell* Other = G.Cell(1, w.Row);
        // Compares the exact class. A dynamic_cast would also accept a derived class and could
        // miss a wrong choice of cell.
        EXPECT_EQ(typeid(*Other), w.GuidColumnCell);
    }

    // A search over cells never looked up finds the one written, and the sort orders them all.
    G.Cells.AddRow(3);
    // The three new rows are 5 to 7, and row 5 is left without a lookup so that the search has to
    // pass it.
    G.Cell(0, 6)->SetAsString(u"beta"_qs);
    G.Cell(0, 7)->SetAsString(u"alpha"_qs);
    // NextTextCandidate only proposes a row, so the loop confirms each one with TextStartsWith and
    // asks again from the next row. A result above 7 ends the search. The prefix "B" must find
    // "beta", so case does not count.
    int r = G.Cells.NextTextCandidate(0, u"B"_qs, 5, 7);
    while (r <= 7 && !G.Cell(0, r)->TextStartsWith(u"B"_qs)) r = G.Cells.NextTextCandidate(0, u"B"_qs, r + 1, 7);
    EXPECT_EQ(r, 6);
    G.Cells.SortColumn(0, stAlphabetic, skDescending, false);
    // In descending order the two written texts come first and the empty cells after them.
    EXPECT_EQ(G.Cell(0, 0)->AsString(), u"beta"_qs);
    EXPECT_EQ(G.Cell(0, 1)->AsString(), u"alpha"_qs);
}

TEST(RowTree, CountsDescendantsAndDirectChildren) {
    TGridData G;
    G.Add(ctString);
    G.Cells.AddRow(5);
    // The levels alone shape the tree: row 0 owns the deeper rows 1 to 3 until row 4 is back at
    // level 0. That makes three descendants, but only rows 1 and 3 are direct children, as row 2
    // hangs below row 1.
    const int Levels[] = {0, 1, 2, 1, 0};
    for (int r = 0; r < 5; ++r) G.Cells.GetRow(r)->SetLevel(Levels[r]);
    EXPECT_EQ(G.Cells.GetChildCount(0), 3);
    EXPECT_EQ(G.Cells.GetChildsCount(0), 2);
    EXPECT_EQ(G.Cells.GetChildCount(1), 1);
    EXPECT_EQ(G.Cells.GetChildCount(4), 0);
}

// A row counts as visible only when two separate flags hold: it is not hidden by ShowRow, and it
// is not collapsed away by ExpandRow. The test switches one flag at a time and follows the running
// count, which must move only when the combination of both changes.
TEST(RowTree, ChildOfACollapsedParentIsNotShownNorCounted) {
    TGridData G;
    G.Add(ctString);
    G.Cells.AddRow(2);
    // The parent is collapsed before it has a child, so the new row must take its state from the
    // parent as it is added.
    G.Cells.GetRow(0)->SetExpanded(false);
    G.Cells.AddChildRow(0, 1);
    TRow* Child = G.Cells.GetRow(1);
    EXPECT_FALSE(Child->Shown());
    EXPECT_EQ(Child->Level(), 1);
    EXPECT_EQ(Child->ParentRow(), G.Cells.GetRow(0));
    EXPECT_EQ(G.Cells.GetRow(0)->ChildCount(), 1);
    EXPECT_EQ(G.Cells.RowCount(), 3);
    EXPECT_EQ(G.Cells.VisibleRowCount(), 2);
    // Hiding or showing a row collapsed away does not move the count of rows both visible and shown.
    G.Cells.ShowRow(1, false);
    EXPECT_EQ(G.Cells.VisibleRowCount(), 2);
    // ExpandRow is given the child's own index here, not the parent's. The child is now shown but
    // still hidden by ShowRow, so the count stays at 2.
    G.Cells.ExpandRow(1, true);
    EXPECT_EQ(G.Cells.VisibleRowCount(), 2);
    // Now both flags hold, and the count rises to 3 for the first time.
    G.Cells.ShowRow(1, true);
    EXPECT_EQ(G.Cells.VisibleRowCount(), 3);
    G.Cells.ExpandRow(1, false);
    EXPECT_EQ(G.Cells.VisibleRowCount(), 2);
    // Deleting rows that are hidden or collapsed away leaves the visible count alone.
    G.Cells.ShowRow(2, false);
    EXPECT_EQ(G.Cells.VisibleRowCount(), 1);
    // Row 2 goes first so that the child keeps index 1. Row 2 is hidden and the child collapsed
    // away, so neither deletion may lower the count a second time.
    G.Cells.DeleteRow(2);
    G.Cells.DeleteRow(1);
    EXPECT_EQ(G.Cells.VisibleRowCount(), 1);
    EXPECT_EQ(G.Cells.RowCount(), 1);
}

// With two rows and one column the valid indexes are rows 0 and 1 and column 0. The calls try one
// past the end, far past it and below zero.
TEST(CellStore, RowIndexesOutsideTheStoreFailWithTheListError) {
    TGridData G;
    G.Add(ctString);
    G.Cells.AddRow(2);
    EXPECT_THROW(G.Cells.GetCell(0, 2), rtl::EListError);
    EXPECT_THROW(G.Cells.GetCell(0, -1), rtl::EListError);
    // Here the column is out of range, not the row, and it must give the same error type.
    EXPECT_THROW(G.Cells.GetCell(1, 0), rtl::EListError);
    EXPECT_THROW(G.Cells.DeleteRow(5), rtl::EListError);
    EXPECT_THROW(G.Cells.SwapRows(0, 2), rtl::EListError);
    EXPECT_THROW(G.Cells.ShowRow(-1, false), rtl::EListError);
    // Asking for the index of a null row is not an error: it answers -1, as a failed search does.
    EXPECT_EQ(G.Cells.GetRowIndex(nullptr), -1);
    EXPECT_EQ(G.Cells.GetRowIndex(G.Cells.GetRow(1)), 1);
}

// Ties three things to one number per row: the letter, the integer and the image index kept on the
// row object. If a move shifted the cells but not the row, or one column only, the numbers would
// no longer match.
TEST(CellStore, MoveAndSwapCarryWholeRows) {
    TGridData G;
    G.Add(ctString);
    G.Add(ctInteger);
    G.Cells.AddRow(4);
    for (int r = 0; r < 4; ++r) {
        G.Cell(0, r)->SetAsString(QString(QChar(u'a' + r)));
        G.Cell(1, r)->SetAsInteger(r);
        G.Cells.GetRow(r)->SetImageIndex(r);
    }
    // The row is taken out and put back so that it ends at index 2: a b c d becomes b c a d.
    G.Cells.MoveRow(0, 2);
    EXPECT_EQ(G.Texts(0), (std::vector<QString>{u"b"_qs, u"c"_qs, u"a"_qs, u"d"_qs}));
    // Only the two ends trade places: b c a d becomes d c a b.
    G.Cells.SwapRows(0, 3);
    EXPECT_EQ(G.Texts(0), (std::vector<QString>{u"d"_qs, u"c"_qs, u"a"_qs, u"b"_qs}));
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(G.Cells.GetRow(r)->ImageIndex(), G.Cell(1, r)->AsInteger());
        // An integer of 2 must stand beside the letter c, wherever the row has gone.
        EXPECT_EQ(G.Cell(0, r)->AsString(), QString(QChar(u'a' + G.Cell(1, r)->AsInteger())));
    }
}

// Storage grows with the columns; the rows go with the last column.
TEST(CellStore, HoldsAnyNumberOfColumnsAndFreesRowsWithTheLast) {
    TGridData G;
    for (int c = 0; c < 1100; ++c) G.Add(ctInteger);
    G.Cells.AddRow(2);
    // Uses the last column and last row, the place that needs the most storage.
    G.Cell(1099, 1)->SetAsInteger(7);
    EXPECT_EQ(G.Cell(1099, 1)->AsInteger(), 7);
    while (G.Columns.Count() > 0) delete G.Columns.Item(0);
    // Deleting a column object also takes it out of the list, which is what ends the loop above.
    // With no columns left the store must hold no rows either, and both counts must agree.
    EXPECT_EQ(G.Cells.RowCount(), 0);
    EXPECT_EQ(G.Cells.VisibleRowCount(), 0);
    EXPECT_THROW(G.Cells.GetRow(0), rtl::EListError);
    // Rows added afterwards start from a clean store.
    G.Add(ctAutoInc);
    G.Cells.AddRow(1);
    // A row number of 1 shows that no row from before is still counted.
    EXPECT_EQ(G.Cell(0, 0)->AsInteger(), 1);
}

struct StructuralCase {
    const char* Name;
    // Gets a grid with two integer columns and four rows, sorted by column 1.
    std::function<void(TGridData&)> Change;
};

class StructuralChange : public ::testing::TestWithParam<StructuralCase> {};

// After any change of the row or column structure the next opposite-direction sort sorts again.
TEST_P(StructuralChange, ClearsTheSortedState) {
    TGridData G;
    G.Add(ctInteger);
    G.Add(ctInteger);
    G.Cells.AddRow(4);
    G.Cells.SortColumn(1, stNumeric, skAscending, false);
    // An assertion, so that the later false can only come from the change. The keys are equal
    // here, and the sort is still recorded.
    ASSERT_TRUE(G.Cells.Sorted());
    GetParam().Change(G);
    EXPECT_FALSE(G.Cells.Sorted());
}

// DeleteColumn removes column 0 although the sort was on column 1, so even a change that spares
// the sorted column counts. InsertColumn removes its column again so that the store and the column
// list match when the grid is torn down.
INSTANTIATE_TEST_SUITE_P(Changes, StructuralChange, ::testing::Values(
    StructuralCase{"AddRow", [](TGridData& G) { G.Cells.AddRow(); }},
    StructuralCase{"InsertRow", [](TGridData& G) { G.Cells.InsertRow(0); }},
    StructuralCase{"MoveRow", [](TGridData& G) { G.Cells.MoveRow(0, 3); }},
    StructuralCase{"SwapRows", [](TGridData& G) { G.Cells.SwapRows(0, 3); }},
    StructuralCase{"AddChildRow", [](TGridData& G) { G.Cells.AddChildRow(0, 1); }},
    StructuralCase{"DeleteColumn", [](TGridData& G) { delete G.Columns.Item(0); }},
    StructuralCase{"MoveColumn", [](TGridData& G) { G.Columns.Move(0, 1); }},
    StructuralCase{"InsertColumn", [](TGridData& G) { G.Cells.InsertColumn(0); G.Cells.DeleteColumn(0); }},
    StructuralCase{"ClearRows", [](TGridData& G) { G.Cells.ClearRows(); }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- sorting ----

struct SortCase {
    const char* Name;
    TSortType Sort;
    TColumnType Type;
    // Written through SetAsString, so each text first goes through the conversion of the cell's
    // own type.
    std::vector<QString> Input;
    std::vector<QString> Ascending; // what the column reads top to bottom
};

class SortTypes : public ::testing::TestWithParam<SortCase> {};

// Sorts the same rows upward and then downward and compares the whole column both times.
TEST_P(SortTypes, OrderRowsByTheirComparison) {
    const auto& c = GetParam();
    TGridData G;
    G.Add(c.Type);
    G.Cells.AddRow(int(c.Input.size()));
    for (int r = 0; r < int(c.Input.size()); ++r) G.Cell(0, r)->SetAsString(c.Input[r]);
    // A fixed seed makes whatever the sort draws from rtl's random numbers the same on each run.
    rtl::RandSeed = 7;
    G.Cells.SortColumn(0, c.Sort, skAscending, false);
    EXPECT_EQ(G.Texts(0), c.Ascending);
    // The last argument asks for a full sort. Without it the opposite direction would merely
    // reverse the rows, and the descending comparison would go untested.
    G.Cells.SortColumn(0, c.Sort, skDescending, true);
    EXPECT_EQ(G.Texts(0), std::vector<QString>(c.Ascending.rbegin(), c.Ascending.rend()));
}

INSTANTIATE_TEST_SUITE_P(Types, SortTypes, ::testing::Values(
    SortCase{"Alphabetic", stAlphabetic, ctString, {u"b"_qs, u"é"_qs, u"B"_qs, u"a"_qs}, {u"B"_qs, u"a"_qs, u"b"_qs, u"é"_qs}},
    SortCase{"CaseInsensitive", stCaseInsensitive, ctString, {u"c"_qs, u"é"_qs, u"B"_qs, u"É"_qs, u"a"_qs},
             {u"a"_qs, u"B"_qs, u"c"_qs, u"É"_qs, u"é"_qs}},
    SortCase{"NumericTextFallsBackToText", stNumeric, ctString, {u"10"_qs, u"abc"_qs, u"9"_qs, u"1.5"_qs},
             {u"1.5"_qs, u"9"_qs, u"10"_qs, u"abc"_qs}},
    SortCase{"NumericFloat", stNumeric, ctFloat, {u"3"_qs, u"-1"_qs, u"2.5"_qs}, {u"-1"_qs, u"2.5"_qs, u"3"_qs}},
    SortCase{"Boolean", stBoolean, ctBoolean, {u"True"_qs, u"False"_qs}, {u"False"_qs, u"True"_qs}},
    SortCase{"Date", stDate, ctDate, {u"01/03/1900"_qs, u"12/31/1899"_qs, u"01/01/1900 06:00:00"_qs},
             {u"12/31/1899"_qs, u"01/01/1900 06:00:00"_qs, u"01/03/1900"_qs}},
    SortCase{"AddressFourthGroupFirst", stIP, ctString, {u"9.0.0.3"_qs, u"1.2.3.4"_qs, u"10.0.0.2"_qs, u"4.3.2.1"_qs},
             {u"4.3.2.1"_qs, u"10.0.0.2"_qs, u"9.0.0.3"_qs, u"1.2.3.4"_qs}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Orders words by length through the handler. The lengths 3, 1, 4 and 2 are all different, so just
// one result is right.
TEST(SortCustom, AsksOnCompareWithThePivotFirst) {
    TGridData G;
    G.Add(ctString);
    G.Cells.AddRow(4);
    const QString Words[] = {u"ccc"_qs, u"a"_qs, u"dddd"_qs, u"bb"_qs};
    for (int r = 0; r < 4; ++r) G.Cell(0, r)->SetAsString(Words[r]);
    G.Cells.OnCompare = [](rtl::TObject*, TCell* A, TCell* B, int& Compare) {
        // A negative answer puts A before B in ascending order: "a" against "ccc" gives 1 - 3 =
        // -2.
        Compare = int(A->AsString().size()) - int(B->AsString().size());
    };
    G.Cells.SortColumn(0, stCustom, skAscending, false);
    EXPECT_EQ(G.Texts(0), (std::vector<QString>{u"a"_qs, u"bb"_qs, u"ccc"_qs, u"dddd"_qs}));
}

// Sorting a column of row numbers or of virtual cells reads each cell at its own row.
TEST(SortCustom, CellsThatReadTheirPlaceCompareTheirOwnRows) {
    // A virtual cell has no value of its own and takes it from the row it is asked at. If the sort
    // read a cell with another row's index, it would compare the wrong keys and the order would be
    // off.
    TGridData G;
    auto* Virtual = G.Add<TRgVirtualColumn>();
    G.Add(ctInteger);
    G.Cells.AddRow(5);
    const int Keys[] = {30, 10, 50, 20, 40};
    for (int r = 0; r < 5; ++r) G.Cell(1, r)->SetAsInteger(Keys[r]);
    // The virtual text comes from the integer column of the same row.
    Virtual->OnGetText = [&](rtl::TObject*, int, int ARow, QString& Value) {
        const int Saved = ARow;
        // This runs while the sort is comparing, so the store must answer lookups in the middle of
        // a sort.
        Value = QString::number(G.Cells.GetCell(1, Saved)->AsInteger());
    };
    G.Cells.SortColumn(0, stNumeric, skAscending, false);
    // Checks the integer column, not the sorted one: it ends in order only if whole rows moved.
    EXPECT_EQ(G.Texts(1), (std::vector<QString>{u"10"_qs, u"20"_qs, u"30"_qs, u"40"_qs, u"50"_qs}));
}

// A grid where each row carries its starting index beside its key, so that a test can tell rows
// with equal keys apart and see where each one went.
struct TKeyedRows {
    TGridData G;
    explicit TKeyedRows(const std::vector<int>& Keys) {
        G.Add(ctInteger); // row id
        G.Add(ctInteger); // key
        G.Cells.AddRow(int(Keys.size()));
        for (int r = 0; r < int(Keys.size()); ++r) {
            G.Cell(0, r)->SetAsInteger(r);
            G.Cell(1, r)->SetAsInteger(Keys[r]);
        }
    }
    // The starting indexes from top to bottom. After a correct sort this is a rearrangement of 0
    // to the row count minus one.
    std::vector<int> Ids() {
        std::vector<int> Out;
        for (int r = 0; r < G.Cells.RowCount(); ++r) Out.push_back(G.Cell(0, r)->AsInteger());
        return Out;
    }
};

TEST(SortReverse, OppositeDirectionReversesExactlyUnlessResortOrEdited) {
    TKeyedRows K({2, 1, 2, 3, 1, 2});
    K.G.Cells.SortColumn(1, stNumeric, skAscending, false);
    const std::vector<int> Ascending = K.Ids();
    // Same column, opposite direction, no resort and nothing edited: the store may reverse the
    // rows as they stand. A fresh sort could leave equal keys in another order, and the exact
    // comparison below would notice.
    K.G.Cells.SortColumn(1, stNumeric, skDescending, false);
    EXPECT_EQ(K.Ids(), std::vector<int>(Ascending.rbegin(), Ascending.rend())); // equal keys too
    EXPECT_EQ(K.G.Cells.SortKind(), skDescending);

    // An edit puts a key out of place: the next click sorts again instead of reversing.
    K.G.Cell(1, 0)->SetAsInteger(0);
    K.G.Cells.SortColumn(1, stNumeric, skAscending, false);
    for (int r = 0; r < 6; ++r) EXPECT_EQ(K.G.Cell(1, r)->AsInteger(), (std::array{0, 1, 1, 2, 2, 2}[r]));

    // Resort sorts in full even when only the direction changes.
    K.G.Cells.SortColumn(1, stNumeric, skDescending, true);
    // Checks the order only, since a full sort may leave equal keys in any order.
    for (int r = 1; r < 6; ++r) EXPECT_GE(K.G.Cell(1, r - 1)->AsInteger(), K.G.Cell(1, r)->AsInteger());
}

TEST(SortReverse, EmptyAndSingleRowStoresStillRecordTheSort) {
    // With no row or a single row there is nothing to compare, but the column and direction must
    // be stored just as for a longer list.
    for (int Rows : {0, 1}) {
        TGridData G;
        G.Add(ctString);
        G.Add(ctString);
        G.Cells.AddRow(Rows);
        G.Cells.SortColumn(1, stAlphabetic, skDescending, false);
        EXPECT_TRUE(G.Cells.Sorted());
        EXPECT_EQ(G.Cells.SortIndex(), 1);
        EXPECT_EQ(G.Cells.SortKind(), skDescending);
    }
}

// The second address has an empty group, so the stIP comparison throws in the middle of the sort.
// The earlier sort must still count as the current one.
TEST(SortFailure, LeavesSortedAndSortIndexAsTheyWere) {
    TGridData G;
    G.Add(ctString);
    G.Add(ctString);
    G.Cells.AddRow(3);
    const QString Addresses[] = {u"1.2.3.4"_qs, u"1..2"_qs, u"5.6.7.8"_qs};
    for (int r = 0; r < 3; ++r) G.Cell(1, r)->SetAsString(Addresses[r]);
    G.Cells.SortColumn(0, stAlphabetic, skAscending, false);
    EXPECT_THROW(G.Cells.SortColumn(1, stIP, skDescending, false), rtl::EConvertError);
    EXPECT_TRUE(G.Cells.Sorted());
    EXPECT_EQ(G.Cells.SortIndex(), 0);
    // The direction is the exception: it already holds the failed call's descending, while the
    // column still names the earlier sort.
    EXPECT_EQ(G.Cells.SortKind(), skDescending);
}

TEST(DottedAddress, ReadsFourGroupsAndFailsOnAnEmptyOne) {
    // Characters that are not digits are skipped, so "a1b.2" reads as 1 and 2. Missing groups at
    // the end become 0 and those after the fourth are ignored. A group with no digits fails when a
    // dot follows it, as in "1..2" and ".1", and so does "words", but the wholly empty text gives
    // four zeros.
    const std::pair<const char16_t*, std::optional<TIPGroups>> Cases[] = {
        {u"192.168.0.1", TIPGroups{192, 168, 0, 1}}, {u"1.2.3.", TIPGroups{1, 2, 3, 0}},
        {u"", TIPGroups{0, 0, 0, 0}},                {u"a1b.2", TIPGroups{1, 2, 0, 0}},
        {u"1.2.3.4.5.6", TIPGroups{1, 2, 3, 4}},     {u"1..2", std::nullopt},
        {u".1", std::nullopt},                       {u"words", std::nullopt}};
    for (const auto& [Text, Expected] : Cases) {
        const QString S = QString::fromUtf16(Text);
        if (Expected)
            EXPECT_EQ(StrToIPGroups(S), *Expected) << S.toStdString();
        else
            EXPECT_THROW(StrToIPGroups(S), rtl::EConvertError) << S.toStdString();
    }
}

// Any data, any seed: every row stays whole and the key column ends ordered.
TEST(SortProperties, RowsStayWholeAndKeysEndOrdered) {
    // A fixed seed, so a failing round comes back on the next run.
    std::mt19937 Random(12345);
    for (int Round = 0; Round < 60; ++Round) {
        // From 0 to 119 rows, so empty and single-row grids occur as well.
        const int Rows = int(Random() % 120);
        std::vector<int> Keys(Rows);
        // Every third round draws from just four keys, -50 to -47, which forces many duplicates;
        // the others spread from -50 to 949.
        for (int& Key : Keys) Key = int(Random() % (Round % 3 == 0 ? 4 : 1000)) - 50;
        TKeyedRows K(Keys);
        rtl::RandSeed = int32_t(Random());
        const TSortKind Kind = Round % 2 ? skAscending : skDescending;
        // The direction changes every round and the kind of sort every two, so four rounds cover
        // each pairing. Alphabetic on integer cells compares their texts, where "10" comes before
        // "9".
        K.G.Cells.SortColumn(1, Round % 4 < 2 ? stNumeric : stAlphabetic, Kind, false);
        std::vector<bool> Seen(Rows);
        for (int r = 0; r < Rows; ++r) {
            const int Id = K.G.Cell(0, r)->AsInteger();
            // Each starting index may appear once. Together with the row count this shows that no
            // row was lost or doubled.
            ASSERT_FALSE(Seen[Id]);
            Seen[Id] = true;
            ASSERT_EQ(K.G.Cell(1, r)->AsInteger(), Keys[Id]) << "row " << r << " lost its key";
            if (r == 0) continue;
            const TCell* Prev = K.G.Cell(1, r - 1);
            const QString A = Prev->AsString(), B = K.G.Cell(1, r)->AsString();
            // The sign of previous against current: 1, 0 or -1. The numeric branch looks the keys
            // up in the original list through the row ids, so it does not rely on the sorted
            // cells. Zero is allowed both ways, as equal keys may be neighbours.
            const int Order = Round % 4 < 2 ? (Keys[K.G.Cell(0, r - 1)->AsInteger()] > Keys[Id]) -
                                                  (Keys[K.G.Cell(0, r - 1)->AsInteger()] < Keys[Id])
                                            : rtl::CompareStr(A, B);
            ASSERT_TRUE(Kind == skAscending ? Order <= 0 : Order >= 0) << "round " << Round << " row " << r;
        }
    }
}

// A handler that answers at random, or never "equal", must not carry the scans out of the rows.
TEST(SortProperties, HostileComparisonStaysInsideTheRows) {
    std::mt19937 Random(99);
    // The three handlers answer at random from -1 to 1, always "less" and always "greater". With
    // the constant ones a scan that stops only at an equal or opposite answer would run on past
    // the end of the rows.
    const std::function<int()> Answers[] = {[&] { return int(Random() % 3) - 1; }, [] { return -1; }, [] { return 1; }};
    for (const auto& Answer : Answers)
        for (int Rows : {2, 3, 17, 200}) {
            TKeyedRows K(std::vector<int>(Rows, 0));
            K.G.Cells.OnCompare = [&](rtl::TObject*, TCell*, TCell*, int& Compare) { Compare = Answer(); };
            K.G.Cells.SortColumn(1, stCustom, skAscending, false);
            // Asks for a full sort, so the handler is used again and the rows are not just
            // reversed.
            K.G.Cells.SortColumn(1, stCustom, skDescending, true);
            std::vector<int> Ids = K.Ids();
            // No order can be expected from such answers. Sorting the ids and comparing them with
            // 0, 1, 2 and so on checks only that each row is still there once.
            std::sort(Ids.begin(), Ids.end());
            for (int r = 0; r < Rows; ++r) ASSERT_EQ(Ids[r], r);
        }
}

// Every comparison with NaN is false, so a plain less-than would treat it as equal to any number
// and mix up the order. The sort must give it a fixed place above the numbers, in both the numeric
// and the date comparison.
TEST(SortProperties, NotANumberSortsAfterEveryNumber) {
    TGridData G;
    G.Add(ctFloat);
    const double Values[] = {NAN, 3, NAN, -2, 1e300, NAN, 0};
    G.Cells.AddRow(7);
    for (int r = 0; r < 7; ++r) G.Cell(0, r)->SetAsFloat(Values[r]);
    G.Cells.SortColumn(0, stNumeric, skAscending, false);
    const double Expected[] = {-2, 0, 3, 1e300};
    for (int r = 0; r < 4; ++r) EXPECT_EQ(G.Cell(0, r)->AsFloat(), Expected[r]);
    // NaN is not equal to itself, so it has to be tested with isnan.
    for (int r = 4; r < 7; ++r) EXPECT_TRUE(std::isnan(G.Cell(0, r)->AsFloat()));
    G.Cells.SortColumn(0, stDate, skDescending, true);
    // Descending turns the order round, so the three NaN values now lead and 1e300 follows.
    for (int r = 0; r < 3; ++r) EXPECT_TRUE(std::isnan(G.Cell(0, r)->AsFloat()));
    EXPECT_EQ(G.Cell(0, 3)->AsFloat(), 1e300);
}

// ---- against real peers ----

QStringList Lines(const QByteArray& Out) {
    // Dropping empty parts removes the piece after the last newline, so the size of the list is
    // the number of printed lines that are not blank.
    return QString::fromUtf8(Out).split(u'\n', Qt::SkipEmptyParts);
}

// The lines a Python script prints for the given input; empty, with a failure recorded, when it fails.
QStringList Python(const QString& Script, const QByteArray& Input) {
    // The script goes in as an argument and the data through standard input, which the scripts
    // read line by line.
    const auto Peer = testing_support::RunProgram(u"/usr/bin/python3"_qs, {u"-c"_qs, Script}, 60000, Input);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // a list. Callers check the size of the result, so an empty one stops them.
    EXPECT_TRUE(Peer.Ok()) << Peer.Describe();
    return Peer.Ok() ? Lines(Peer.Out) : QStringList{};
}

TEST(SortPeers, AddressOrderMatchesSortByFourthGroupFirst) {
    TW_REQUIRE_TOOL("sort");
    std::mt19937 Random(2026);
    TGridData G;
    G.Add(ctString);
    G.Cells.AddRow(10000);
    QByteArray Input;
    for (int r = 0; r < 10000; ++r) {
        const QString A = QStringLiteral("%1.%2.%3.%4")
                              .arg(Random() % 256).arg(Random() % 256).arg(Random() % 256).arg(Random() % 256);
        G.Cell(0, r)->SetAsString(A);
        // The peer gets the same texts in the same order as the cells.
        Input += A.toLatin1() + '\n';
    }
    G.Cells.SortColumn(0, stIP, skAscending, false);
    // Splits at the dots and compares numerically by group 4, then 3, 2 and 1. Two addresses equal
    // in all four groups are the same text, so ties cannot make the two results differ.
    const auto Peer = testing_support::RunProgram(u"sort"_qs, {u"-t."_qs, u"-k4,4n"_qs, u"-k3,3n"_qs, u"-k2,2n"_qs,
                                                               u"-k1,1n"_qs}, 60000, Input);
    ASSERT_TRUE(Peer.Ok()) << Peer.Describe();
    const QStringList Expected = Lines(Peer.Out);
    ASSERT_EQ(Expected.size(), 10000);
    for (int r = 0; r < 10000; ++r) ASSERT_EQ(G.Cell(0, r)->AsString(), Expected[r]) << "row " << r;
}

TEST(CellPeers, GuidTextsAgreeWithPythonUuid) {
    TW_REQUIRE_TOOL("/usr/bin/python3", "import uuid");
    TGridData G;
    G.Add(ctGuid);
    G.Cells.AddRow(50);
    QByteArray Ours;
    // Nothing is written to the cells first: these are the values they were made with.
    for (int r = 0; r < 50; ++r) Ours += G.Cell(0, r)->AsString().toLatin1() + '\n';
    // Python reads ours back and writes its own fresh ones in the same form.
    const QString Script = QStringLiteral(
        "import sys, uuid\n"
        "for line in sys.stdin.read().split():\n"
        "    u = uuid.UUID(line)\n"
        "    print('{%s}' % str(u).upper(), u.version, u.variant == uuid.RFC_4122)\n"
        "for i in range(20): print('{%s}' % str(uuid.uuid4()).upper())\n");
    const QStringList Out = Python(Script, Ours);
    // 50 lines for our GUIDs and 20 fresh ones from Python.
    ASSERT_EQ(Out.size(), 70);
    // Each line repeats the text in braces and capitals, then gives the version and whether the
    // variant is the RFC 4122 one. So the form and the marked bits are both checked.
    for (int r = 0; r < 50; ++r)
        EXPECT_EQ(Out[r], G.Cell(0, r)->AsString() + u" 4 True"_qs);
    // The other direction: a cell must take Python's text and give it back unchanged.
    for (int i = 50; i < 70; ++i) {
        G.Cell(0, 0)->SetAsString(Out[i]);
        EXPECT_EQ(G.Cell(0, 0)->AsString(), Out[i]);
    }
}

TEST(CellPeers, DateTimeTextsAgreeWithPythonDatetime) {
    TW_REQUIRE_TOOL("/usr/bin/python3", "import datetime");
    std::mt19937 Random(77);
    std::vector<double> Values;
    QByteArray Input;
    for (int i = 0; i < 300; ++i) {
        // Days from -500000 to 2899999 around 12/30/1899, roughly the years 530 to 9840, which
        // stays within the 1 to 9999 that Python's datetime can hold.
        const int Day = int(Random() % 3400000) - 500000;
        // Every fifth value is exact midnight, where the text must leave out the time; the script
        // does the same when the seconds are 0.
        const int Second = i % 5 == 0 ? 0 : int(Random() % 86400);
        // Before 1899-12-30 the whole part counts back and the fraction still counts forward.
        Values.push_back(Day >= 0 ? Day + Second / 86400.0 : Day - Second / 86400.0);
        // Day and second go over separately, so the peer does not have to decode our number. Day
        // -1 with second 64800 is -1.75 for the cell and 12/29/1899 18:00:00 for Python.
        Input += QByteArray::number(Day) + ' ' + QByteArray::number(Second) + '\n';
    }
    const QString Script = QStringLiteral(
        "import sys, datetime\n"
        "base = datetime.datetime(1899, 12, 30)\n"
        "for line in sys.stdin:\n"
        "    d, s = map(int, line.split())\n"
        "    t = base + datetime.timedelta(days=d, seconds=s)\n"
        "    text = '%02d/%02d/%04d' % (t.month, t.day, t.year)\n"
        "    if s: text += ' %02d:%02d:%02d' % (t.hour, t.minute, t.second)\n"
        "    print(text)\n");
    const QStringList Expected = Python(Script, Input);
    ASSERT_EQ(Expected.size(), int(Values.size()));
    TGridData G;
    G.Add(ctDate);
    G.Add(ctString);
    G.Cells.AddRow();
    for (size_t i = 0; i < Values.size(); ++i) {
        G.Cell(0, 0)->SetAsDateTime(Values[i]);
        EXPECT_EQ(G.Cell(0, 0)->AsString(), Expected[int(i)]) << Values[i];
        // And back: the text cell reads the peer's text as the same moment.
        G.Cell(1, 0)->SetAsString(Expected[int(i)]);
        // The fraction of a day is rebuilt from whole seconds, so it may differ in the last bits.
        // 1e-8 of a day is under a millisecond, far less than one second.
        EXPECT_NEAR(G.Cell(1, 0)->AsDateTime(), Values[i], 1e-8) << Expected[int(i)].toStdString();
    }
}

TEST(CellPeers, NumberTextsHaveTheDigitsOfPythonFormat15g) {
    TW_REQUIRE_TOOL("/usr/bin/python3");
    std::mt19937_64 Random(5);
    // Hand-picked edges: 1e-4 and 1e-5 lie on either side of the change to exponent form, as do
    // the 15-digit and the 16-digit integer. The last two are the smallest and the largest
    // positive double.
    std::vector<double> Values = {0, 1, -1, 2.5, 0.1, 1e20, 1e-5, 1e-4, 123456789012345.0, 1234567890123456.0,
                                  0.30000000000000004, 1.0 / 3, -2.0 / 3, 5e-324, 1.7976931348623157e308};
    for (int i = 0; i < 400; ++i) {
        // Shifting by 11 leaves 53 random bits, as many as a double holds, and ldexp scales them
        // into the range from 0 up to but not including 1. Odd rounds are positive, even ones
        // negative.
        const double Mantissa = std::ldexp(double(Random() >> 11), -53) * (i % 2 ? 1 : -1);
        Values.push_back(Mantissa * std::pow(10.0, int(Random() % 60) - 30));
    }
    QByteArray Input;
    // 17 significant digits are enough to bring back the exact double, so Python formats the same
    // number as the cell.
    for (double V : Values) Input += QByteArray::number(V, 'g', 17) + '\n';
    const QStringList Expected = Python(u"import sys\nfor l in sys.stdin: print(format(float(l), '.15g'))"_qs, Input);
    ASSERT_EQ(Expected.size(), int(Values.size()));
    TGridData G;
    G.Add(ctFloat);
    G.Cells.AddRow();
    // Catches the sign and the digits after any leading zeros, so "e-05" becomes "E-5". The plus
    // sign is taken out in a second step.
    static const QRegularExpression Exponent(u"e([+-])0*(\\d+)"_qs);
    for (size_t i = 0; i < Values.size(); ++i) {
        G.Cell(0, 0)->SetAsFloat(Values[i]);
        // Python writes "1e+20" and "1e-05" where we write "1E20" and "1E-5".
        QString Theirs = Expected[int(i)];
        Theirs.replace(Exponent, u"E\\1\\2"_qs);
        Theirs.replace(u"E+"_qs, u"E"_qs);
        // Python prints the sign of a negative zero; the cell's text is expected without it.
        if (Theirs == u"-0"_qs) Theirs = u"0"_qs;
        EXPECT_EQ(G.Cell(0, 0)->AsString(), Theirs) << Expected[int(i)].toStdString();
    }
}

TEST(SortPeers, UnicodeAlphabeticOrderMatchesIcuCollation) {
    // A default-constructed QLocale is the current default, kept here to be put back after the
    // sort.
    const QLocale Saved;
    // Set to the same locale as the ICU collator below, since both sides must follow one set of
    // rules.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Mixes words that differ only by accent, case or hyphen with other scripts and digits.
    // std::sort does not keep equal items in place, so a new word must not compare equal to one
    // already in the list.
    const QStringList Words = {u"zebra"_qs,  u"Äpfel"_qs, u"apple"_qs, u"Zürich"_qs, u"école"_qs, u"eclair"_qs,
                               u"Ωmega"_qs,  u"alpha"_qs, u"Alpha"_qs, u"naïve"_qs,  u"nave"_qs,   u"ñandú"_qs,
                               u"Nandu"_qs,  u"Ölfarbe"_qs, u"office"_qs, u"Øre"_qs, u"дом"_qs, u"Дом"_qs,
                               u"co-op"_qs, u"coop"_qs,  u"Straße"_qs, u"strasse"_qs, u"10"_qs, u"9"_qs};
    TGridData G;
    G.Add(ctString);
    G.Cells.AddRow(int(Words.size()));
    for (int r = 0; r < Words.size(); ++r) G.Cell(0, r)->SetAsString(Words[r]);
    G.Cells.SortColumn(0, stUnicodeAlphabetic, skAscending, false);
    const std::vector<QString> Ours = G.Texts(0);
    // Restored before the first assertion, which could leave the test early and pass the changed
    // locale on to later tests.
    QLocale::setDefault(Saved);

    UErrorCode Status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> Collator(icu::Collator::createInstance(icu::Locale("en_US"), Status));
    ASSERT_TRUE(U_SUCCESS(Status));
    std::vector<QString> Theirs(Words.begin(), Words.end());
    // Passes the length along with the UTF-16 data, so ICU does not have to look for the end of
    // the text.
    auto Icu = [](const QString& S) { return icu::UnicodeString(reinterpret_cast<const char16_t*>(S.utf16()), int(S.size())); };
    std::sort(Theirs.begin(), Theirs.end(), [&](const QString& A, const QString& B) {
        // A new status for each comparison, because ICU calls do nothing when the status they are
        // given already holds an error.
        UErrorCode E = U_ZERO_ERROR;
        return Collator->compare(Icu(A), Icu(B), E) == UCOL_LESS;
    });
    EXPECT_EQ(Ours, Theirs);
}

} // namespace
