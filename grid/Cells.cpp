// grid/Cells.cpp
#include "grid/Cells.h"

#include "grid/ColumnClasses.h"
#include "grid/Columns.h"
#include "rtl/Math.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>
#include <utility>

namespace grid {

namespace {

// Float to integer as the run-time library does it: an overflowing or NaN value is an error, not a
// wrapped number.
int CheckedInt(double Value) {
    // The test is negated so that NaN, which fails both comparisons, throws as well. 2147483647.0
    // passes and 2147483648.0 throws. Callers pass values that are already whole, so the cast
    // drops no fraction.
    if (!(Value >= double(INT_MIN) && Value <= double(INT_MAX)))
        throw rtl::EInvalidOp(QStringLiteral("Invalid floating point operation"));
    return static_cast<int>(Value);
}

// Rounds first and checks the range afterwards: 2.5 gives 2 and 3.5 gives 4 in the default
// rounding mode, while 2147483647.5 rounds up and throws.
int RoundToInt(double Value) {
    return CheckedInt(std::nearbyint(Value)); // halves go to the even neighbour
}

// The spelling must stay readable by TBooleanCell::SetAsString, which accepts "true" in any letter
// case.
rtl::String BoolText(bool Value) {
    return Value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// ---- TCell ---------------------------------------------------------------------------------------------

TCell::TCell(TCells* Cells) : FCells(Cells) {}

// A cell stores no position of its own. This reports the column of the last GetCell call on the
// owner, so it fits this cell only until another cell is looked up.
int TCell::ColumnIndex() const {
    return FCells->FColIndex;
}

int TCell::RowIndex() const {
    return FCells->FRowIndex;
}

// With a grid attached, the grid decides the colour for the position last looked up; without one,
// the cell's own colour is the answer.
TColor TCell::GetActualColor() const {
    return FCells->FGrid ? FCells->FGrid->GetActualCellColor(ColumnIndex(), RowIndex()) : FColor;
}

TColor TCell::GetActualFontColor() const {
    return FCells->FGrid ? FCells->FGrid->GetActualCellFontColor(ColumnIndex(), RowIndex()) : FTextColor;
}

// Asks for the text through GetAsString, so numbers and dates match by their printed form.
// NextTextCandidate narrows down the rows for which this check is worth making.
bool TCell::TextStartsWith(const rtl::String& Prefix) const {
    return GetAsString().startsWith(Prefix, Qt::CaseInsensitive);
}

rtl::String TCell::DisplayText() const {
    return FCells->FGrid ? FCells->FGrid->GetDrawText(ColumnIndex(), RowIndex()) : AsString();
}

bool TCell::Highlighted() const {
    return FCells->FGrid && FCells->FGrid->IsCellHighlighted(ColumnIndex(), RowIndex());
}

// The owner reports the position of its last lookup, so a cell should be written right after it
// was fetched, before any other lookup.
void TCell::Changed() {
    FCells->DoCellChange();
}

// The base writers store nothing and only raise the notice. Derived cells set their value first
// and call these last, so that a handler reading the cell sees the new value.
void TCell::SetAsBoolean(bool) { Changed(); }
void TCell::SetAsDateTime(rtl::TDateTime) { Changed(); }
void TCell::SetAsFloat(double) { Changed(); }
void TCell::SetAsInteger(int) { Changed(); }
void TCell::SetAsString(const rtl::String&) { Changed(); }
void TCell::Clear() { Changed(); }

// A locked cell takes a new style silently; an unlocked one raises the same notice as a change of
// value, which also ends the sorted state.
void TCell::SetFontStyle(vcl::TFontStyles Value) {
    FFontStyle = Value;
    if (!Locked()) Changed();
}

void TCell::SetColor(TColor Value) {
    FColor = Value;
    if (!Locked()) Changed();
}

void TCell::SetHint(const rtl::String& Value) {
    FHint = Value;
    if (!Locked()) Changed();
}

void TCell::SetTextColor(TColor Value) {
    FTextColor = Value;
    if (!Locked()) Changed();
}

// Unlike the style setters, this raises the notice even when the cell is locked or the flag does
// not change.
void TCell::SetEmpty(bool Value) {
    if (Value)
        FState.Include(cstEmpty);
    else
        FState.Exclude(cstEmpty);
    Changed();
}

// Changes the flag without a notice; it only governs whether later style changes are reported.
void TCell::SetLocked(bool Value) {
    if (Value)
        FState.Include(cstLocked);
    else
        FState.Exclude(cstLocked);
}

// ---- TBooleanCell --------------------------------------------------------------------------------------

rtl::String TBooleanCell::GetAsString() const { return BoolText(FValue); }

void TBooleanCell::SetAsBoolean(bool Value) {
    FValue = Value;
    TCell::SetAsBoolean(Value);
}
// A date has no truth value here: whatever the date, the cell becomes false.
void TBooleanCell::SetAsDateTime(rtl::TDateTime Value) {
    FValue = false;
    TCell::SetAsDateTime(Value);
}
// Any value other than zero is true, and that includes NaN, since NaN != 0 holds.
void TBooleanCell::SetAsFloat(double Value) {
    FValue = Value != 0;
    TCell::SetAsFloat(Value);
}
void TBooleanCell::SetAsInteger(int Value) {
    FValue = Value != 0;
    TCell::SetAsInteger(Value);
}
// Accepts exactly "1", or "true" in any letter case. Other text, such as "yes", "-1" or the empty
// string, becomes false without an error.
void TBooleanCell::SetAsString(const rtl::String& Value) {
    FValue = Value == QLatin1String("1") || Value.toLower() == QLatin1String("true");
    TCell::SetAsString(Value);
}
void TBooleanCell::Clear() {
    FValue = false;
    TCell::Clear();
}

// ---- TDateTimeCell -------------------------------------------------------------------------------------

int TDateTimeCell::GetAsInteger() const { return CheckedInt(std::trunc(FValue)); }
rtl::String TDateTimeCell::GetAsString() const { return rtl::DateTimeToStr(FValue); }

// The argument only travels on to the base writer: true and false both store the current date.
void TDateTimeCell::SetAsBoolean(bool Value) {
    FValue = rtl::Date();
    TCell::SetAsBoolean(Value);
}
void TDateTimeCell::SetAsDateTime(rtl::TDateTime Value) {
    FValue = Value;
    TCell::SetAsDateTime(Value);
}
void TDateTimeCell::SetAsFloat(double Value) {
    FValue = Value;
    TCell::SetAsFloat(Value);
}
// The number is taken as a whole count of days, so the time of day becomes midnight.
void TDateTimeCell::SetAsInteger(int Value) {
    FValue = Value;
    TCell::SetAsInteger(Value);
}
void TDateTimeCell::SetAsString(const rtl::String& Value) {
    rtl::TDateTime Parsed = 0;
    // Empty or unreadable text becomes 0 instead of raising an error. Parsed is set back to 0
    // because a failed attempt may have written to it.
    if (Value.isEmpty() || !rtl::TryStrToDateTime(Value, Parsed)) Parsed = 0;
    FValue = Parsed;
    TCell::SetAsString(Value);
}
void TDateTimeCell::Clear() {
    FValue = 0;
    TCell::Clear();
}

// ---- TFloatCell ----------------------------------------------------------------------------------------

int TFloatCell::GetAsInteger() const { return RoundToInt(FValue); }
rtl::String TFloatCell::GetAsString() const { return rtl::FloatToStr(FValue); }

void TFloatCell::SetAsBoolean(bool Value) {
    FValue = 0;
    TCell::SetAsBoolean(Value);
}
// Keeps the date as its day number, with the time of day in the fraction.
void TFloatCell::SetAsDateTime(rtl::TDateTime Value) {
    FValue = Value;
    TCell::SetAsDateTime(Value);
}
void TFloatCell::SetAsFloat(double Value) {
    FValue = Value;
    TCell::SetAsFloat(Value);
}
void TFloatCell::SetAsInteger(int Value) {
    FValue = Value;
    TCell::SetAsInteger(Value);
}
// The conversion runs before the assignment: if it throws, the old value stays and no notice goes
// out.
void TFloatCell::SetAsString(const rtl::String& Value) {
    FValue = rtl::StrToFloat(Value);
    TCell::SetAsString(Value);
}
void TFloatCell::Clear() {
    FValue = 0;
    TCell::Clear();
}

// ---- TIntegerCell --------------------------------------------------------------------------------------

rtl::String TIntegerCell::GetAsString() const { return QString::number(FValue); }

void TIntegerCell::SetAsBoolean(bool Value) {
    FValue = Value ? 1 : 0;
    TCell::SetAsBoolean(Value);
}
// Dates are not converted to a day number here; the cell becomes 0.
void TIntegerCell::SetAsDateTime(rtl::TDateTime Value) {
    FValue = 0;
    TCell::SetAsDateTime(Value);
}
// 2.5 is stored as 2. NaN or a value outside the int range throws before the assignment, so the
// old value survives and no notice is raised.
void TIntegerCell::SetAsFloat(double Value) {
    FValue = RoundToInt(Value);
    TCell::SetAsFloat(Value);
}
void TIntegerCell::SetAsInteger(int Value) {
    FValue = Value;
    TCell::SetAsInteger(Value);
}
// Empty text counts as 0 and never reaches StrToInt. Should StrToInt throw on other text, the cell
// keeps its old value.
void TIntegerCell::SetAsString(const rtl::String& Value) {
    FValue = Value.isEmpty() ? 0 : rtl::StrToInt(Value);
    TCell::SetAsString(Value);
}
void TIntegerCell::Clear() {
    FValue = 0;
    TCell::Clear();
}

// ---- TStringCell ---------------------------------------------------------------------------------------

bool TStringCell::GetAsBoolean() const { return rtl::StrToBool(FValue); }
// Empty text reads as day 0. Text cells convert on every read, so bad text is noticed by the
// reader and not by the writer that stored it.
rtl::TDateTime TStringCell::GetAsDateTime() const {
    return FValue.isEmpty() ? 0 : rtl::StrToDateTime(FValue);
}
double TStringCell::GetAsFloat() const { return rtl::StrToFloat(FValue); }
int TStringCell::GetAsInteger() const { return rtl::StrToInt(FValue); }

void TStringCell::SetAsBoolean(bool Value) {
    FValue = BoolText(Value);
    TCell::SetAsBoolean(Value);
}
void TStringCell::SetAsDateTime(rtl::TDateTime Value) {
    FValue = rtl::DateTimeToStr(Value);
    TCell::SetAsDateTime(Value);
}
// Only the printed form is kept; a later GetAsFloat parses that text again, with whatever
// precision FloatToStr left in it.
void TStringCell::SetAsFloat(double Value) {
    FValue = rtl::FloatToStr(Value);
    TCell::SetAsFloat(Value);
}
void TStringCell::SetAsInteger(int Value) {
    FValue = QString::number(Value);
    TCell::SetAsInteger(Value);
}
void TStringCell::SetAsString(const rtl::String& Value) {
    FValue = Value;
    TCell::SetAsString(Value);
}
void TStringCell::Clear() {
    FValue.clear();
    TCell::Clear();
}

// ---- TIncrementCell ------------------------------------------------------------------------------------

rtl::String TIncrementCell::GetAsString() const { return QString::number(RowIndex() + 1); }

// ---- text-backed cells (GUID, virtual) -----------------------------------------------------------------

bool TTextBackedCell::GetAsBoolean() const { return rtl::StrToBool(AsString()); }
// The text-backed getters go through AsString, so a derived cell only has to supply its text.
// Empty text gets no special treatment here, unlike in TStringCell::GetAsDateTime.
rtl::TDateTime TTextBackedCell::GetAsDateTime() const { return rtl::StrToDateTime(AsString()); }
double TTextBackedCell::GetAsFloat() const { return rtl::StrToFloat(AsString()); }
int TTextBackedCell::GetAsInteger() const { return rtl::StrToInt(AsString()); }

// The text goes through the virtual string writer (one notice), then the base writer adds its own.
void TTextBackedCell::SetAsBoolean(bool Value) {
    SetAsString(BoolText(Value));
    TCell::SetAsBoolean(Value);
}
void TTextBackedCell::SetAsDateTime(rtl::TDateTime Value) {
    SetAsString(rtl::DateTimeToStr(Value));
    TCell::SetAsDateTime(Value);
}
void TTextBackedCell::SetAsFloat(double Value) {
    SetAsString(rtl::FloatToStr(Value));
    TCell::SetAsFloat(Value);
}
void TTextBackedCell::SetAsInteger(int Value) {
    SetAsString(QString::number(Value));
    TCell::SetAsInteger(Value);
}

// Every new cell draws a fresh GUID. As cells of added rows are made when first looked up, the
// value is fixed at that moment and kept from then on.
TGuidCell::TGuidCell(TCells* Cells) : TTextBackedCell(Cells), FValue(rtl::CreateGUID()) {}

rtl::String TGuidCell::GetAsString() const { return rtl::GUIDToString(FValue); }

// The text is parsed before anything changes; if StringToGUID throws, the old GUID stays.
void TGuidCell::SetAsString(const rtl::String& Value) {
    FValue = rtl::StringToGUID(Value);
    TCell::SetAsString(Value);
}

// The column supplies the text for the position last looked up, so look this very cell up before
// reading it. Without a column the text is empty.
rtl::String TVirtualCell::GetAsString() const {
    rtl::String Text;
    if (FColumn) FColumn->GetText(ColumnIndex(), RowIndex(), Text);
    return Text;
}

// The cell keeps no copy: the text goes to the column, and the notice follows even when there is
// no column to take it.
void TVirtualCell::SetAsString(const rtl::String& Value) {
    if (FColumn) FColumn->SetText(ColumnIndex(), RowIndex(), Value);
    TCell::SetAsString(Value);
}

// ---- dotted addresses ----------------------------------------------------------------------------------

TIPGroups StrToIPGroups(const rtl::String& S) {
    // Groups not present in the text stay 0: "1.2" gives 1, 2, 0, 0, and empty text gives four
    // zeros.
    TIPGroups Groups{0, 0, 0, 0};
    int Group = 0;
    int64_t Value = 0;
    int Digits = 0;
    for (int i = 0; i < S.size(); ++i) {
        const char16_t C = S[i].unicode();
        if (C >= u'0' && C <= u'9') {
            // The 64-bit type leaves room for the one digit that overshoots: the check below runs
            // after each digit, so Value never exceeds 21474836479.
            Value = Value * 10 + (C - u'0');
            ++Digits;
            if (Value > INT_MAX) throw rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(S));
        }
        // A final dot closes its group once and opens no further one, so "1.2." reads like "1.2",
        // while "1..2" throws on the empty group.
        if (C == u'.' || i == S.size() - 1) {
            // A group closes on its dot or at the end of the text; an empty one is no number.
            if (Digits == 0) throw rtl::EConvertError(QStringLiteral("'' is not a valid integer value"));
            // The text comes from data: groups past the fourth are read and dropped.
            if (Group < 4) Groups[Group] = int(Value);
            ++Group;
            Value = 0;
            Digits = 0;
        }
    }
    return Groups;
}

// The fourth group decides first.
bool IsIPGreaterOrEqual(const TIPGroups& A, const TIPGroups& B) {
    for (int g = 3; g >= 0; --g)
        if (A[g] != B[g]) return A[g] > B[g];
    return true;
}

// ---- TCells --------------------------------------------------------------------------------------------

TCells::TCells(IRgGridHost* Grid, TRgColumns* Columns) : FColumns(Columns), FGrid(Grid) {}

// Rows and columns are released through the same methods that empty a live grid, so the counters
// are reset along the way.
TCells::~TCells() {
    ClearRows();
    ClearColumns();
}

void TCells::CheckRow(int Index) const {
    if (Index < 0 || Index >= FRowCount) rtl::TList::Error("List index out of bounds (%d)", Index);
}

void TCells::CheckColumn(int Index) const {
    if (Index < 0 || Index >= ColCount()) rtl::TList::Error("List index out of bounds (%d)", Index);
}

// The lookup through which cells learn their place: it records the position, then returns the
// cell, making it if its slot is still empty. The pointer belongs to FCellsList and dies with its
// row or column.
TCell* TCells::GetCell(int ACol, int ARow) {
    // Every later call to ColumnIndex, RowIndex and DoCellChange uses this pair, also on cells
    // fetched earlier. Set before MakeCell so that a cell made on demand already has its place.
    FColIndex = ACol;
    FRowIndex = ARow;
    CheckColumn(ACol);
    CheckRow(ARow);
    TCell* Cell = FCellsList[ACol][ARow].get();
    return Cell ? Cell : MakeCell(ACol, ARow);
}

// Fills a slot from the stored pattern and not from the live column, so a cell made late looks as
// if it had been made with its row. FNewCells remembers which operation added the row. The indices
// are not checked here.
TCell* TCells::MakeCell(int ACol, int ARow) {
    auto& Slot = FCellsList[ACol][ARow];
    Slot = CreateCell(FPatterns[ACol], TFactory(FRowsList[ARow]->FNewCells));
    return Slot.get();
}

TRow* TCells::GetRow(int Index) const {
    CheckRow(Index);
    return FRowsList[Index].get();
}

// Searches by identity, in linear time; a row that is not in the list, or a null pointer, gives
// -1.
int TCells::GetRowIndex(const TRow* ARow) const {
    for (int i = 0; i < FRowCount; ++i)
        if (FRowsList[i].get() == ARow) return i;
    return -1;
}

// Counts descendants of every depth. They are the unbroken run of deeper rows right after the
// parent: with levels 0, 1, 2, 1, 0 the first row has 3.
int TCells::GetChildCount(int Index) const {
    const int Level = GetRow(Index)->Level();
    int Count = 0;
    for (int i = Index + 1; i < FRowCount && FRowsList[i]->Level() > Level; ++i) ++Count;
    return Count;
}

// Counts direct children only: it walks the same run but takes just the rows one level deeper, so
// levels 0, 1, 2, 1, 0 give 2 for the first row.
int TCells::GetChildsCount(int Index) const {
    const int Level = GetRow(Index)->Level();
    int Count = 0;
    for (int i = Index + 1; i < FRowCount && FRowsList[i]->Level() > Level; ++i)
        if (FRowsList[i]->Level() == Level + 1) ++Count;
    return Count;
}

// Returns null for an index outside the collection, which PatternOf turns into a default pattern.
TRgCustomColumn* TCells::ColumnAt(int Index) const {
    return FColumns && Index >= 0 && Index < FColumns->Count() ? FColumns->Item(Index) : nullptr;
}

// Takes a snapshot of the column's type and style, so that later changes to the column do not
// reach cells still waiting to be made.
TCells::TCellPattern TCells::PatternOf(TRgCustomColumn* Column) {
    TCellPattern Pattern;
    if (!Column) return Pattern;
    Pattern.Column = Column;
    Pattern.Type = Column->ColumnType();
    Pattern.FontStyle = Column->Font()->Style();
    Pattern.Color = Column->Color();
    Pattern.TextColor = Column->Font()->Color();
    return Pattern;
}

// Must run before rows are added. Where a column has changed since its snapshot, the empty slots
// of existing rows are first filled from the old pattern; then the new one is stored. With 100
// unmade rows and a new column colour, those 100 keep the old colour and the next row gets the new
// one.
void TCells::SyncPatterns() {
    const int known = FColumns ? FColumns->Count() : 0;
    for (int c = 0; c < ColCount(); ++c) {
        // Asked for every row added: the column's fields are compared in place.
        TRgCustomColumn* Column = c < known ? FColumns->Item(c) : nullptr;
        // A reference into FPatterns: it shows the old pattern only until the assignment at the
        // end of the loop body.
        const TCellPattern& Was = FPatterns[size_t(c)];
        if (Column == Was.Column &&
            (!Column || (Column->ColumnType() == Was.Type && Column->Color() == Was.Color &&
                         Column->Font()->Style() == Was.FontStyle && Column->Font()->Color() == Was.TextColor)))
            continue;
        const TCellPattern Now = PatternOf(Column);
        TColumnCells& Cells = FCellsList[size_t(c)];
        // MakeCell reads FPatterns, so the old pattern must still be in place while this loop
        // runs.
        for (int r = 0; r < FRowCount; ++r)
            if (!Cells[size_t(r)]) MakeCell(c, r);
        FPatterns[size_t(c)] = Now;
    }
}

// Chooses the cell class from the column type and, for two types, from the operation that caused
// the cell. The cell is returned detached; the caller puts it into its slot.
std::unique_ptr<TCell> TCells::CreateCell(const TCellPattern& Pattern, TFactory Factory) {
    TRgCustomColumn* Column = Pattern.Column;
    std::unique_ptr<TCell> Cell;
    switch (Pattern.Type) {
    // Added and child rows show a number worked out from their place. Cells from an inserted row
    // or column hold a plain stored integer instead.
    case ctAutoInc:
        if (Factory == fkColumn || Factory == fkChild)
            Cell = std::make_unique<TIncrementCell>(this);
        else
            Cell = std::make_unique<TIntegerCell>(this);
        break;
    case ctBoolean: Cell = std::make_unique<TBooleanCell>(this); break;
    case ctDate: Cell = std::make_unique<TDateTimeCell>(this); break;
    case ctFloat: Cell = std::make_unique<TFloatCell>(this); break;
    case ctInteger: Cell = std::make_unique<TIntegerCell>(this); break;
    // Inserted and child rows get a text cell, so no GUID is generated for them; added rows and
    // new columns get one per cell.
    case ctGuid:
        if (Factory == fkInsertRow || Factory == fkChild)
            Cell = std::make_unique<TStringCell>(this);
        else
            Cell = std::make_unique<TGuidCell>(this);
        break;
    case ctVirtual: {
        auto Virtual = std::make_unique<TVirtualCell>(this);
        // The cast gives null when the column is of another class; TVirtualCell then reads as
        // empty and passes writes to no one.
        Virtual->SetColumn(dynamic_cast<TRgVirtualColumn*>(Column));
        Cell = std::move(Virtual);
        break;
    }
    default: Cell = std::make_unique<TStringCell>(this); break;
    }
    if (Column) {
        Cell->SetFontStyle(Pattern.FontStyle);
        Cell->SetColor(Pattern.Color);
        // Child rows do not take over the column's text colour; font style and background still
        // apply.
        if (Factory != fkChild) Cell->SetTextColor(Pattern.TextColor);
    }
    // Unlocked last, once the styling is done, because on an unlocked cell each style setter
    // raises a change notice.
    Cell->SetLocked(false);
    return Cell;
}

void TCells::AddRow(int Count) {
    DropSearchKeys();
    if (Count > 0) {
        // Has to come before the columns grow and FRowCount rises: only the rows that existed
        // until now may be filled from the old pattern.
        SyncPatterns();
        for (auto& Column : FCellsList) Column.resize(Column.size() + size_t(Count)); // cells made when looked up
    }
    // A zero or negative Count adds nothing, yet the sorted state still ends below.
    for (int n = 0; n < Count; ++n) {
        auto Row = std::make_unique<TRow>();
        Row->FRowHeight = FRowHeight;
        Row->FNewCells = fkColumn;
        FRowsList.push_back(std::move(Row));
        ++FVisibleRowCount;
        ++FRowCount;
    }
    FSorted = false;
}

// Pos may equal FRowCount, which appends. The range is checked before any list is touched, so a
// bad Pos leaves rows and cells as they were.
void TCells::InsertRow(int Pos, int Count) {
    DropSearchKeys();
    if (Pos < 0 || Pos > FRowCount) rtl::TList::Error("List index out of bounds (%d)", Pos);
    if (Count > 0) SyncPatterns();
    for (int n = 0; n < Count; ++n) {
        // Each column gets an empty slot at the same Pos as the row record; row r must be entry r
        // in FRowsList and in every column.
        for (auto& Column : FCellsList) Column.emplace(Column.begin() + Pos);
        auto Row = std::make_unique<TRow>();
        Row->FRowHeight = FRowHeight;
        Row->FNewCells = fkInsertRow;
        FRowsList.insert(FRowsList.begin() + Pos, std::move(Row));
        ++FVisibleRowCount;
        ++FRowCount;
    }
    FSorted = false;
}

// The caller chooses Position freely within the list. It must fall inside the parent's run of
// deeper rows for GetChildCount to find the child; Index + 1 + GetChildCount(Index) makes it the
// last one.
void TCells::AddChildRow(int Index, int Position) {
    DropSearchKeys();
    TRow* Parent = GetRow(Index);
    if (Position < 0 || Position > FRowCount) rtl::TList::Error("List index out of bounds (%d)", Position);
    SyncPatterns();
    auto Row = std::make_unique<TRow>();
    Row->FNewCells = fkChild;
    // A plain pointer that stays valid when FRowsList grows or is reordered, since the list moves
    // the owning pointers and not the row objects.
    Row->FParentRow = Parent;
    // A child appears only when its parent is expanded and not itself hidden under a collapsed
    // ancestor.
    Row->FShown = Parent->Expanded() && Parent->Shown();
    Row->FRowHeight = FRowHeight;
    Row->FLevel = Parent->Level() + 1;
    Parent->AddChild();
    // Read now, because Row is empty once it has been moved into the list.
    const bool Visible = Row->FShown;
    FRowsList.insert(FRowsList.begin() + Position, std::move(Row));
    ++FRowCount;
    if (Visible) ++FVisibleRowCount;
    for (auto& Column : FCellsList) Column.emplace(Column.begin() + Position);
    // A new row in the middle of the order: the rows are no longer in the last sort's order.
    FSorted = false;
}

// The sorted state is kept, since taking a row out does not disturb the order of the others.
void TCells::DeleteRow(int Index) {
    DropSearchKeys();
    CheckRow(Index);
    for (auto& Column : FCellsList) Column.erase(Column.begin() + Index);
    --FRowCount;
    const TRow* Row = FRowsList[Index].get();
    // The record must be read before the erase below destroys it.
    if (Row->Visible() && Row->Shown()) --FVisibleRowCount;
    FRowsList.erase(FRowsList.begin() + Index);
}

// Gone needs one flag for each row, non-zero meaning delete. All lists are compacted in a single
// pass each, which avoids shifting the tail once per deleted row.
void TCells::DeleteRows(const std::vector<char>& Gone) {
    DropSearchKeys();
    // Slides kept items forward in their old order and cuts off the tail: flags 0, 1, 0 move the
    // third item to the second slot and shrink the list to 2. Before the first deleted row an item
    // is moved onto itself, which leaves a unique_ptr intact.
    const auto Keep = [&Gone](auto& List) {
        size_t To = 0;
        for (size_t From = 0; From < List.size(); ++From)
            if (!Gone[From]) List[To++] = std::move(List[From]);
        List.resize(To);
    };
    for (auto& Column : FCellsList) Keep(Column);
    // Counted before FRowsList is compacted, while its indices still match the flags.
    for (int r = 0; r < FRowCount; ++r)
        if (Gone[size_t(r)] && FRowsList[size_t(r)]->Visible() && FRowsList[size_t(r)]->Shown()) --FVisibleRowCount;
    Keep(FRowsList);
    FRowCount = static_cast<int>(FRowsList.size());
}

// The columns and their patterns remain, so rows can be added again straight away.
void TCells::ClearRows() {
    DropSearchKeys();
    for (auto& Column : FCellsList) Column.clear();
    FRowsList.clear();
    FRowCount = 0;
    FVisibleRowCount = 0;
    FSorted = false;
}

// Takes the item out and puts it back so that it ends at index To. For a, b, c, d, moving 0 to 2
// gives b, c, a, d and moving 2 to 0 gives c, a, b, d. Equal positions change nothing.
template <class T> static void MoveItem(std::vector<T>& List, int From, int To) {
    if (From < To)
        std::rotate(List.begin() + From, List.begin() + From + 1, List.begin() + To + 1);
    else if (From > To)
        std::rotate(List.begin() + To, List.begin() + From, List.begin() + From + 1);
}

void TCells::MoveRow(int FromPos, int ToPos) {
    DropSearchKeys();
    CheckRow(FromPos);
    CheckRow(ToPos);
    MoveItem(FRowsList, FromPos, ToPos);
    for (auto& Column : FCellsList) MoveItem(Column, FromPos, ToPos);
    FSorted = false;
}

// Swaps row records and cells without checking the range, so callers pass valid indices. FSorted
// is left alone because SortColumn uses this to do its work; SwapRows clears it itself.
void TCells::ExchangeRows(int A, int B) {
    DropSearchKeys();
    std::swap(FRowsList[A], FRowsList[B]);
    for (auto& Column : FCellsList) std::swap(Column[A], Column[B]);
}

void TCells::SwapRows(int FromPos, int ToPos) {
    CheckRow(FromPos);
    CheckRow(ToPos);
    ExchangeRows(FromPos, ToPos);
    FSorted = false;
}

void TCells::ShowRow(int Index, bool Value) {
    TRow* Row = GetRow(Index);
    if (Value == Row->FVisible) return;
    Row->FVisible = Value;
    // The count holds rows both visible and shown; a row collapsed away does not move it.
    if (Row->FShown) FVisibleRowCount += Value ? 1 : -1;
}

// Sets the shown state of this one row and does not walk its descendants. The visible count moves
// only if the row is not hidden in its own right.
void TCells::ExpandRow(int Index, bool Value) {
    TRow* Row = GetRow(Index);
    if (Value == Row->FShown) return;
    Row->FShown = Value;
    if (Row->FVisible) FVisibleRowCount += Value ? 1 : -1;
}

// Called with the column collection already changed: AddColumn and InsertColumn look up the new
// column there at its final place.
void TCells::ColumnsChange(TColumnsOperation ChangeOpearation, int Value1, int Value2) {
    switch (ChangeOpearation) {
    case opAdd: AddColumn(); break;
    case opDelete: DeleteColumn(Value1); break;
    case opClear: ClearColumns(); break;
    case opInsert: InsertColumn(Value1); break;
    case opMove: MoveColumn(Value1, Value2); break;
    }
}

void TCells::AddColumn() {
    DropSearchKeys();
    TRgCustomColumn* Column = FColumns && FColumns->Count() > 0 ? FColumns->Item(FColumns->Count() - 1) : nullptr;
    const TCellPattern Pattern = PatternOf(Column);
    TColumnCells List;
    List.reserve(FRowCount);
    // Unlike AddRow, a new column makes all its cells at once.
    for (int r = 0; r < FRowCount; ++r) List.push_back(CreateCell(Pattern, fkColumn));
    FCellsList.push_back(std::move(List));
    FPatterns.push_back(Pattern);
}

// The sorted state ends here because FSortIndex is a position, and an insertion may shift the
// sorted column away from it. AddColumn appends, shifts nothing and so keeps it.
void TCells::InsertColumn(int Pos) {
    DropSearchKeys();
    if (Pos < 0 || Pos > ColCount()) rtl::TList::Error("List index out of bounds (%d)", Pos);
    const TCellPattern Pattern = PatternOf(ColumnAt(Pos));
    TColumnCells List;
    List.reserve(FRowCount);
    for (int r = 0; r < FRowCount; ++r) List.push_back(CreateCell(Pattern, fkInsertColumn));
    FSorted = false;
    FCellsList.insert(FCellsList.begin() + Pos, std::move(List));
    FPatterns.insert(FPatterns.begin() + Pos, Pattern);
}

// Drops only the row records and counters; callers must have emptied FCellsList first, or the
// columns would hold cells for rows that no longer exist.
void TCells::FreeRows() {
    DropSearchKeys();
    FRowsList.clear();
    FRowCount = 0;
    FVisibleRowCount = 0;
}

void TCells::DeleteColumn(int Index) {
    DropSearchKeys();
    CheckColumn(Index);
    FCellsList.erase(FCellsList.begin() + Index);
    FPatterns.erase(FPatterns.begin() + Index);
    FSorted = false;
    // Rows cannot exist without columns: the row records go with the last column.
    if (FCellsList.empty()) FreeRows();
}

void TCells::ClearColumns() {
    DropSearchKeys();
    FCellsList.clear();
    FPatterns.clear();
    FreeRows();
    FSorted = false;
}

void TCells::MoveColumn(int CurIndex, int NewIndex) {
    DropSearchKeys();
    CheckColumn(CurIndex);
    CheckColumn(NewIndex);
    MoveItem(FCellsList, CurIndex, NewIndex);
    // Patterns are matched to columns by index, so they have to make the same move as the cells.
    MoveItem(FPatterns, CurIndex, NewIndex);
    FSorted = false;
}

void TCells::DoCellChange() {
    // Dropped before the handler runs, so a search started from it works on the new text.
    DropSearchKeys();
    if (OnCellChange) OnCellChange(this, FColIndex, FRowIndex);
    // Cleared after the handler, so a sort done inside it does not leave the sorted state set.
    FSorted = false;
}

// The search key of one UTF-16 unit: its case folding, or AskCell where the unit alone does not
// decide (half of a surrogate pair, a folding outside the plane).
static constexpr char16_t AskCell = 0xFFFF;
// Both "A" and "a" give "a". A unit that is itself 0xFFFF falls together with AskCell, which
// merely means that the cell gets asked.
static char16_t SearchKey(char16_t C) {
    if (QChar::isSurrogate(C)) return AskCell;
    const char32_t Folded = QChar::toCaseFolded(char32_t(C));
    return Folded > 0xFFFF ? AskCell : char16_t(Folded);
}

// Returns the first row in From..To whose cell may start with Prefix, or To + 1 if there is none.
// It only filters by the first character, so the caller must confirm each hit with TextStartsWith
// and go on from the next row. Both ends must be existing rows.
int TCells::NextTextCandidate(int ACol, const rtl::String& Prefix, int From, int To) {
    if (Prefix.isEmpty() || From > To) return From;
    const char16_t Key = SearchKey(Prefix.front().unicode());
    if (Key == AskCell) return From;
    // Keys are held for one column at a time; asking for another column rebuilds them, and edits
    // discard them through DropSearchKeys.
    if (FSearchKeysColumn != ACol) {
        CheckColumn(ACol);
        const TColumnCells& Cells = FCellsList[ACol];
        FSearchKeys.resize(Cells.size());
        for (size_t r = 0; r < Cells.size(); ++r) {
            // Only a plain text cell holds its text; every other kind works its text out when asked.
            if (!Cells[r]) MakeCell(ACol, int(r));
            const TCell& Cell = *Cells[r];
            // An exact type match on purpose: a class derived from TStringCell could produce its
            // text differently, so it is asked instead.
            if (typeid(Cell) != typeid(TStringCell)) {
                FSearchKeys[r] = AskCell;
                continue;
            }
            const rtl::String& Text = static_cast<const TStringCell&>(Cell).Text();
            // Empty text gets key 0, which an ordinary prefix does not match, so such rows are
            // skipped.
            FSearchKeys[r] = Text.isEmpty() ? char16_t(0) : SearchKey(Text.front().unicode());
        }
        FSearchKeysColumn = ACol;
    }
    const char16_t* Keys = FSearchKeys.data();
    // The single bar evaluates both tests without a jump, which suits the block loop below.
    const auto Candidate = [&](int r) { return (Keys[r] == Key) | (Keys[r] == AskCell); };
    // Whole blocks first, read without a branch per row, then row by row from the block that holds one.
    constexpr int Block = 64;
    int r = From;
    // For rows 0 to 199 this covers blocks starting at 0, 64 and 128; the last 8 rows are left to
    // the loop after it. On a hit, r stays at the start of that block.
    for (; To - r + 1 >= Block; r += Block) {
        bool Any = false;
        for (int i = 0; i < Block; ++i) Any |= Candidate(r + i);
        if (Any) break;
    }
    for (; r <= To; ++r)
        if (Candidate(r)) return r;
    return To + 1;
}

// Without a handler Compare keeps the caller's value; CompareCells starts it at 0, so all rows
// then count as equal.
void TCells::DoCompare(TCell* Cell1, TCell* Cell2, int& Compare) {
    if (OnCompare) OnCompare(this, Cell1, Cell2, Compare);
}

// ---- sorting -------------------------------------------------------------------------------------------

namespace {

template <class T> int Cmp(const T& A, const T& B) {
    return A < B ? -1 : (B < A ? 1 : 0);
}

// NaN has a fixed place after every number, so the order stays total and the scans stop.
int CmpDouble(double A, double B) {
    const bool NanA = std::isnan(A), NanB = std::isnan(B);
    // A lone NaN gives 1 on the left and -1 on the right; two NaNs give 0 and count as equal.
    if (NanA || NanB) return int(NanA) - int(NanB);
    return Cmp(A, B);
}

// Only A to Z are lowered; accented and other letters keep their case and are compared as they
// are.
rtl::String LowerAscii(rtl::String S) {
    for (QChar& C : S)
        if (C >= u'A' && C <= u'Z') C = QChar(C.unicode() + 32);
    return S;
}

} // namespace

static int CompareIP(const TIPGroups& A, const TIPGroups& B) {
    for (int g = 3; g >= 0; --g)
        if (A[g] != B[g]) return A[g] < B[g] ? -1 : 1;
    return 0;
}

// Below zero when the cell of row PRow sorts before the cell of row CRow. Each side is looked up
// right before it is read, so cells that compute their value from their place (row numbers,
// virtual cells) read their own row.
int TCells::CompareCells(TSortType ASortType, int ACol, int PRow, int CRow) {
    auto Text = [&](int Row) { return CellAt(ACol, Row)->AsString(); };
    switch (ASortType) {
    case stAlphabetic: return rtl::CompareStr(Text(PRow), Text(CRow));
    case stBoolean: return Cmp(CellAt(ACol, PRow)->AsBoolean(), CellAt(ACol, CRow)->AsBoolean());
    case stCaseInsensitive: return rtl::CompareStr(LowerAscii(Text(PRow)), LowerAscii(Text(CRow)));
    case stCustom: {
        TCell* P = CellAt(ACol, PRow);
        int Compare = 0;
        DoCompare(P, CellAt(ACol, CRow), Compare);
        return Compare;
    }
    case stNumeric: {
        double A, B;
        // Decided for each pair: if either side is not a number, both are compared as text, so a
        // mixed column sorts without an error.
        try {
            A = CellAt(ACol, PRow)->AsFloat();
            B = CellAt(ACol, CRow)->AsFloat();
        } catch (const rtl::EConvertError&) {
            return rtl::CompareStr(Text(PRow), Text(CRow));
        }
        return CmpDouble(A, B);
    }
    // Nothing is caught here: text that fails to convert ends the sort with the exception.
    case stDate: return CmpDouble(CellAt(ACol, PRow)->AsDateTime(), CellAt(ACol, CRow)->AsDateTime());
    case stIP: return CompareIP(StrToIPGroups(Text(PRow)), StrToIPGroups(Text(CRow)));
    case stUnicodeAlphabetic: return rtl::AnsiCompareStr(Text(PRow), Text(CRow));
    }
    return 0;
}

// Splits rows L..R around a randomly chosen pivot row and returns where the right part begins.
// Needs L < R. Rows are exchanged in place, across all columns.
int TCells::Partition(int L, int R, int ACol, TSortType ASortType) {
    // The pivot is followed through the exchanges: it moves with its row.
    int Pivot = L + rtl::Random(R - L) + 1;
    const bool Ascending = FSortKind == skAscending;
    // "first" stops the rising scan of an ascending sort (P <= C), "second" the falling one (P >= C).
    auto StopRising = [&](int i) {
        // The pivot is compared through its row each time and no copy of its value is held, which
        // is why its index has to stay current.
        const int c = CompareCells(ASortType, ACol, Pivot, i);
        return Ascending ? c <= 0 : c >= 0;
    };
    auto StopFalling = [&](int j) {
        const int c = CompareCells(ASortType, ACol, Pivot, j);
        return Ascending ? c >= 0 : c <= 0;
    };
    auto Exchange = [&](int a, int b) {
        ExchangeRows(a, b);
        if (Pivot == a)
            Pivot = b;
        else if (Pivot == b)
            Pivot = a;
    };
    // Both start one step outside the range because the scans move before they test.
    int i = L - 1, j = R + 1;
    // The scans stop at the range's ends as well: a comparison that is not reflexive (a hostile
    // OnCompare) would otherwise carry them past the pivot and out of the range.
    do {
        do ++i; while (i < R && !StopRising(i));
        do --j; while (j > L && !StopFalling(j));
        if (i != j) Exchange(i, j);
    } while (j > i);
    // The last round of the loop exchanges even when the scans have already crossed; this second
    // exchange undoes it.
    if (i != j) Exchange(i, j);
    // Both parts must shrink, whatever the comparison answered.
    return std::clamp(i, L + 1, R);
}

void TCells::QuickSortRows(int L, int R, int ACol, TSortType ASortType) {
    // An empty or one-row range, such as 0 to -1 for a grid without rows, ends here at once.
    while (L < R) {
        const int p = Partition(L, R, ACol, ASortType);
        // Recurse into the smaller part, loop over the larger: the stack stays logarithmic.
        if (p - 1 - L < R - p) {
            QuickSortRows(L, p - 1, ACol, ASortType);
            L = p;
        } else {
            QuickSortRows(p, R, ACol, ASortType);
            R = p - 1;
        }
    }
}

// Sorts all rows by one column. Rows that compare equal may change their relative order.
void TCells::SortColumn(int ACol, TSortType ASortType, TSortKind ASortKind, bool Resort) {
    if (FRowCount > 1) CheckColumn(ACol);
    // Same column, still sorted, other direction: reversing is enough. The sort type is not part
    // of the test, so a caller switching the type together with the direction must pass Resort.
    if (ACol == FSortIndex && FSorted && ASortKind != FSortKind && !Resort) {
        FSortKind = ASortKind;
        // With 5 rows this swaps 0 with 4 and 1 with 3; the middle row stays.
        for (int i = 0; i < FRowCount / 2; ++i) ExchangeRows(i, FRowCount - 1 - i);
    } else {
        // Set before sorting, because Partition reads the direction from FSortKind.
        FSortKind = ASortKind;
        QuickSortRows(0, FRowCount - 1, ACol, ASortType);
    }
    // Recorded only after the rows are in order: a sort ended by an exception does not get this
    // far, and a change notice during the comparisons would have cleared FSorted.
    FSortIndex = ACol;
    FSorted = true;
}

} // namespace grid
