// tests/platform/rtl/StringListTest.cpp
#include "rtl/Classes.h"
#include "rtl/Encoding.h"
#include "rtl/Streams.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Reads the list through Count and the index operator and copies each line out as UTF-8, so the
// result can be compared with a plain vector literal and stays the same when the list changes
// later.
Lines LinesOf(const rtl::TStrings& S) {
    Lines result;
    for (int i = 0; i < S.Count(); ++i) result.push_back(S[i].toStdString());
    return result;
}

// Clears first, so a test can call it again on a list already in use. Lines go in through Add one
// at a time, so an entry that holds a line break stays one entry, where SetText would split it.
// Taking the base class lets it fill TPlainLines as well.
void Fill(rtl::TStrings& S, const Lines& L) {
    S.Clear();
    for (const auto& line : L) S.Add(QString::fromStdString(line));
}

QString Q(const std::string& S) {
    return QString::fromStdString(S);
}

// Reports its own destruction by raising an int that belongs to the test. That int has to outlive
// the object, which is why the tests declare their counters before the list that may own these
// objects.
class TCounted : public rtl::TObject {
public:
    explicit TCounted(int* ACounter) : FCounter(ACounter) {}
    ~TCounted() override { ++*FCounter; }

private:
    int* FCounter;
};

} // namespace

// ---- Text ----------------------------------------------------------------------------------------

struct TextCase {
    // Input given to SetText; the field after it holds the lines expected from it.
    std::string text;
    Lines lines;
};

class TextSplits : public ::testing::TestWithParam<TextCase> {};

// A break ends a line and does not start another. "a\r\n" is therefore one line, while "\r\n"
// alone is one empty line and the empty text has no lines at all.
TEST_P(TextSplits, AtCrLfAndCrLfWithoutATrailingEmptyLine) {
    rtl::TStringList list;
    list.SetText(Q(GetParam().text));
    EXPECT_EQ(LinesOf(list), GetParam().lines);
}

// CR LF counts as one break just in that order. In "a\n\rb" the LF and the CR are two breaks, so
// an empty line stands between "a" and "b", the same result as for "a\r\rb". Blanks and tabs at
// the ends of a line are kept.
INSTANTIATE_TEST_SUITE_P(Cases, TextSplits,
                         ::testing::Values(TextCase{"", {}}, TextCase{"a", {"a"}}, TextCase{"a\r\n", {"a"}},
                                           TextCase{"a\r\nb", {"a", "b"}},
                                           TextCase{"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
                                           TextCase{"\r\n", {""}}, TextCase{"a\r\n\r\nb", {"a", "", "b"}},
                                           TextCase{"a\n\rb", {"a", "", "b"}},
                                           TextCase{"a\r\rb", {"a", "", "b"}}, TextCase{"\n\n", {"", ""}},
                                           TextCase{" a \t", {" a \t"}}));

TEST(StringListText, EveryLineEndsWithTheLineBreakTheLastToo) {
    rtl::TStringList list;
    EXPECT_EQ(list.Text(), "");
    Fill(list, {"a", "", "\r\npause"}); // a line holding a break is written as it is
    // The third line brings its own break, so the text has three breaks in a row before "pause".
    // Reading this text back would give four lines, "a", "", "" and "pause": Text and SetText are
    // inverse just for lines without a break.
    EXPECT_EQ(list.Text(), "a\r\n\r\n\r\npause\r\n");
    // The line break setting works in both directions: Text writes it after each line, and SetText
    // splits at it.
    list.SetLineBreak("|");
    EXPECT_EQ(list.Text(), "a||\r\npause|");
    // The final "|" ends "z" and adds no empty line, just as a trailing CR LF does by default. The
    // doubled one in the middle does give an empty line.
    list.SetText("x|y||z|");
    EXPECT_EQ(LinesOf(list), (Lines{"x", "y", "", "z"}));
    list.SetText("x\r\ny"); // other breaks are text now
    EXPECT_EQ(LinesOf(list), (Lines{"x\r\ny"}));
}

// ---- CommaText and DelimitedText -----------------------------------------------------------------

struct CommaCase {
    // Shared by the writing and the reading tests. For writing, the lines are the input and the
    // text is the expected result; for reading it is the other way round.
    Lines lines;
    std::string text;
};

class CommaTextWrites : public ::testing::TestWithParam<CommaCase> {};

// Each case goes through both directions, so a change to the quoting rules has to be made in the
// writer and the reader together.
TEST_P(CommaTextWrites, QuotingOnlyWhatNeedsIt) {
    rtl::TStringList list;
    Fill(list, GetParam().lines);
    EXPECT_EQ(list.CommaText().toStdString(), GetParam().text);
    rtl::TStringList back; // and it reads back the same
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(LinesOf(back), GetParam().lines);
}

// A list with one empty line is written as a pair of quotes, because an empty text already stands
// for a list with no lines. With a second entry the comma shows the empty one, so {"", "x"} is
// just ",x". A semicolon or an apostrophe needs no quotes here, being neither delimiter nor quote
// character.
INSTANTIATE_TEST_SUITE_P(Cases, CommaTextWrites,
                         ::testing::Values(CommaCase{{}, ""}, CommaCase{{""}, "\"\""},
                                           CommaCase{{"a", "b"}, "a,b"}, CommaCase{{"a b", "c"}, "\"a b\",c"},
                                           CommaCase{{"a,b"}, "\"a,b\""},
                                           CommaCase{{"say \"hi\""}, "\"say \"\"hi\"\"\""},
                                           CommaCase{{"", "x"}, ",x"}, CommaCase{{"a", ""}, "a,"},
                                           CommaCase{{"tab\there"}, "\"tab\there\""},
                                           CommaCase{{"a;b", "it's"}, "a;b,it's"}, CommaCase{{"", ""}, ","}));

class CommaTextReads : public ::testing::TestWithParam<CommaCase> {};

TEST_P(CommaTextReads, CommasAndBlanksSeparateQuotesGroup) {
    rtl::TStringList list;
    // This line must be gone afterwards: SetCommaText replaces the content and does not append to
    // it.
    list.Add("old");
    list.SetCommaText(Q(GetParam().text));
    EXPECT_EQ(LinesOf(list), GetParam().lines);
}

// A run of blanks separates once, so "a b  c" has three entries, but two commas enclose an empty
// entry and a trailing comma adds one. A closing quote ends its entry even with no separator after
// it, so "\"a\"b,c" reads as "a", "b" and "c". A quote left open takes the rest of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommaTextReads,
    ::testing::Values(CommaCase{{}, ""}, CommaCase{{}, "   "}, CommaCase{{""}, "\"\""},
                      CommaCase{{"a", "b", "c"}, "a,b,c"}, CommaCase{{"a", "b", "c"}, "a b  c"},
                      CommaCase{{"a b", "c"}, "\"a b\",c"}, CommaCase{{"a", "b"}, "  a , b  "},
                      CommaCase{{"a", "", "b"}, "a,,b"}, CommaCase{{"a", ""}, "a,"}, CommaCase{{"", ""}, ","},
                      CommaCase{{"a\"b"}, "\"a\"\"b\""}, CommaCase{{"open end"}, "\"open end"},
                      CommaCase{{"a", "b", "c"}, "\"a\"b,c"}, CommaCase{{"x", "y z"}, "x, \"y z\" "}));

TEST(StringListDelimited, DelimiterQuoteCharAndStrictDelimiter) {
    rtl::TStringList list;
    list.SetDelimiter(u';');
    list.SetQuoteChar(u'\'');
    Fill(list, {"a b", "c;d", "it's", "\"q\""});
    // With ';' and the apostrophe set, "it's" is quoted and its apostrophe doubled, while the
    // entry holding double quotes is written bare because that character no longer has a meaning.
    EXPECT_EQ(list.DelimitedText(), "'a b';'c;d';'it''s';\"q\"");
    // Without the strict setting a blank still separates, so "x y" becomes two entries although
    // the delimiter is ';'. The blanks around the second ';' are skipped.
    list.SetDelimitedText("x y;'p;q' ; 'it''s'");
    EXPECT_EQ(LinesOf(list), (Lines{"x", "y", "p;q", "it's"}));

    list.SetStrictDelimiter(true); // blanks are text now, on both sides
    // Three delimiters make four entries, the last one empty. The blanks inside and around the
    // entries survive.
    list.SetDelimitedText(" a b; c ;;");
    EXPECT_EQ(LinesOf(list), (Lines{" a b", " c ", "", ""}));
    // Under the strict setting a blank no longer forces quotes, so " c" is written bare. "d;e"
    // still needs them, or it would read back as two entries.
    Fill(list, {"a b", " c", "d;e"});
    EXPECT_EQ(list.DelimitedText(), "a b; c;'d;e'");
    // CommaText always uses ',', '"' and blanks as separators, whatever the list's own settings.
    EXPECT_EQ(list.CommaText(), "\"a b\",\" c\",d;e");
    // Asking for CommaText must leave the list's own delimiter in place.
    EXPECT_EQ(list.Delimiter(), u';');
}

// ---- Names and values ----------------------------------------------------------------------------

TEST(StringListValues, NamesAreTheTextBeforeTheFirstSeparator) {
    rtl::TStringList list;
    // The lines cover a normal pair, no separator, an empty name, a doubled separator and a name
    // ending in a blank. "c==d" splits at the first '=', which leaves "=d" as its value.
    Fill(list, {"a=1", "b", "=x", "c==d", "Name =v"});
    const Lines names = {"a", "", "", "c", "Name "};
    const Lines values = {"1", "", "x", "=d", "v"};
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Names(i).toStdString(), names[i]) << i;
        EXPECT_EQ(list.ValueFromIndex(i).toStdString(), values[i]) << i;
    }
    EXPECT_EQ(list.Values("A"), "1"); // names compare without case
    EXPECT_EQ(list.Values("C"), "=d");
    EXPECT_EQ(list.Values("Name"), ""); // "Name " is another name
    EXPECT_EQ(list.Values("Name "), "v");
    EXPECT_EQ(list.Values("b"), ""); // a line without "=" has no name
    EXPECT_EQ(list.IndexOfName("c"), 3);
    // An index of -1 gives an empty value here and does not raise, unlike Delete with the same
    // index.
    EXPECT_EQ(list.ValueFromIndex(-1), "");
}

TEST(StringListValues, SettingReplacesInPlaceAppendsOrDeletes) {
    rtl::TStringList list;
    Fill(list, {"a=1", "b=2"});
    // The name is found without regard to case, but the whole line is written anew, so the entry
    // "a=1" becomes "A=10" with the spelling of the caller. It keeps its position.
    list.SetValues("A", "10");
    list.SetValues("c", "3");
    EXPECT_EQ(LinesOf(list), (Lines{"A=10", "b=2", "c=3"}));
    // An empty value removes the line; a line such as "b=" is not what this call leaves behind.
    list.SetValues("b", "");
    EXPECT_EQ(LinesOf(list), (Lines{"A=10", "c=3"}));
    // Replaces the value and keeps the name found at that index.
    list.SetValueFromIndex(1, "30");
    EXPECT_EQ(LinesOf(list), (Lines{"A=10", "c=30"}));

    rtl::TStringList byIndex;
    Fill(byIndex, {"a=1", "b=2"});
    byIndex.SetValueFromIndex(-1, "4"); // no entry: a value with no name
    EXPECT_EQ(LinesOf(byIndex), (Lines{"a=1", "b=2", "=4"}));
    byIndex.SetValueFromIndex(0, ""); // an empty value deletes the entry, the first one too
    EXPECT_EQ(LinesOf(byIndex), (Lines{"b=2", "=4"}));
    // No entry is addressed and the value is empty, so there is nothing to delete and nothing to
    // append.
    byIndex.SetValueFromIndex(-1, "");
    EXPECT_EQ(LinesOf(byIndex), (Lines{"b=2", "=4"}));
    // Existing lines are not rewritten for the new separator. The list still holds "A=10" and
    // "c=30", so the new pair lands at index 2.
    list.SetNameValueSeparator(u':');
    list.SetValues("k", "v");
    EXPECT_EQ(list.Strings(2), "k:v");
    EXPECT_EQ(list.Values("K"), "v");

    rtl::TStringList sorted;
    sorted.SetSorted(true);
    sorted.SetValues("z", "1");
    sorted.SetValues("a", "2"); // a new name goes into a sorted list whole, in its place
    EXPECT_EQ(LinesOf(sorted), (Lines{"a=2", "z=1"}));
}

// ---- Sorted lists --------------------------------------------------------------------------------

struct DupCase {
    // How the sorted list treats a string equal to one it holds. The tests add "B" to a list with
    // "b", which are equal because case is ignored by default.
    rtl::TDuplicates mode;
    Lines expected;
    int indexOfAddB; // index Add("B") returns; -1 = raises
};

class SortedAdd : public ::testing::TestWithParam<DupCase> {};

TEST_P(SortedAdd, DuplicatesDecideWhatASecondEqualStringDoes) {
    const auto& c = GetParam();
    rtl::TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(c.mode);
    // Added out of order, so the expected lines also show that sorting takes place on insertion.
    for (const char* s : {"b", "a", "c"}) list.Add(s);
    if (c.indexOfAddB < 0) {
        try {
            list.Add("B");
            // FAIL returns from the test body, so the handler below sees just the exceptions that
            // Add raises.
            FAIL() << "duplicate accepted";
        } catch (const rtl::EStringListError& e) {
            EXPECT_EQ(e.Message(), "String list does not allow duplicates");
        }
    } else {
        // Both modes that do not raise return 1, for different reasons: dupIgnore gives the index
        // of the "b" already there, and dupAccept inserts "B" at index 1, ahead of its equal.
        EXPECT_EQ(list.Add("B"), c.indexOfAddB);
    }
    EXPECT_EQ(LinesOf(list), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SortedAdd,
                         ::testing::Values(DupCase{rtl::dupIgnore, {"a", "b", "c"}, 1},
                                           DupCase{rtl::dupAccept, {"a", "B", "b", "c"}, 1},
                                           DupCase{rtl::dupError, {"a", "b", "c"}, -1}));

// The duplicates mode takes effect on sorted lists alone. Here dupError is set, yet the second "a"
// is appended and its index 1 returned.
TEST(StringListSorted, UnsortedListsTakeDuplicatesWhateverTheMode) {
    rtl::TStringList list;
    list.SetDuplicates(rtl::dupError);
    list.Add("a");
    EXPECT_EQ(list.Add("a"), 1);
}

TEST(StringListSorted, FindSearchesBinaryAndGivesTheInsertPosition) {
    rtl::TStringList list;
    list.SetSorted(true);
    for (const char* s : {"cherry", "apple", "Banana", "date"}) list.Add(s);
    EXPECT_EQ(LinesOf(list), (Lines{"apple", "Banana", "cherry", "date"}));
    // The index is filled in for a miss too: it is the place where the string would have to be
    // inserted. "blueberry" belongs between "Banana" at 1 and "cherry" at 2, so it gets 2, and
    // "zzz" gets 4, which equals Count.
    struct {
        const char* s;
        bool found;
        int index;
    } cases[] = {{"banana", true, 1}, {"APPLE", true, 0}, {"blueberry", false, 2},
                 {"zzz", false, 4},   {"", false, 0},     {"date", true, 3}};
    for (const auto& c : cases) {
        int index = -1;
        EXPECT_EQ(list.Find(c.s, index), c.found) << c.s;
        EXPECT_EQ(index, c.index) << c.s;
        // IndexOf turns the insert position of a miss into -1, so a caller cannot mistake it for a
        // hit.
        EXPECT_EQ(list.IndexOf(c.s), c.found ? c.index : -1) << c.s;
    }

    // The arguments are the duplicates mode, sorted and case-sensitive. The five strings end up as
    // "a", "b", "b", "b", "c", so a plain binary search could stop at index 2 or 3, while Find has
    // to go back to 1.
    rtl::TStringList dups(rtl::dupAccept, true, false);
    for (const char* s : {"b", "a", "b", "c", "b"}) dups.Add(s);
    int index = -1;
    EXPECT_TRUE(dups.Find("B", index));
    EXPECT_EQ(index, 1); // the first of the equal ones
}

// Insert and SetStrings name a position, which could break the order that Find relies on. Both
// raise even though "b" at the end would have been in order for the insertion.
TEST(StringListSorted, PositionalEditsAreRefused) {
    rtl::TStringList list;
    list.SetSorted(true);
    list.Add("a");
    for (auto edit :
         std::vector<std::function<void()>>{[&] { list.Insert(0, "b"); }, [&] { list.SetStrings(0, "b"); }}) {
        try {
            edit();
            FAIL() << "edit accepted";
        } catch (const rtl::EStringListError& e) {
            EXPECT_EQ(e.Message(), "Operation not allowed on sorted list");
        }
    }
    // The refused edits must not have changed the list before raising.
    EXPECT_EQ(LinesOf(list), (Lines{"a"}));
}

TEST(StringListSorted, SortingIgnoresCaseUnlessCaseSensitive) {
    rtl::TStringList list;
    Fill(list, {"b", "C", "a"});
    // Sorts once; the list does not become a sorted list by this, so CustomSort below may still
    // put it into another order.
    list.Sort();
    EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "C"}));
    EXPECT_EQ(list.IndexOf("c"), 2);
    // IndexOf follows this setting, so "c" no longer matches "C".
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("c"), -1);

    // The callback gets two indexes, not two strings. Comparing j with i reverses the order, so
    // "b" (98) comes before "a" (97) and "C" (67) is last.
    list.CustomSort([](rtl::TStringList* L, int i, int j) { return L->Strings(j).compare(L->Strings(i)); });
    EXPECT_EQ(LinesOf(list), (Lines{"b", "a", "C"})); // the compare function decides (descending code order)

    list.SetSorted(true);
    const Lines sorted = LinesOf(list);
    list.SetCaseSensitive(false); // a sorted list sorts again under the new rule
    EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "C"}));
    (void)sorted;
}

TEST(StringListSorted, SortOrdersManyLines) {
    rtl::TStringList list;
    // 503 is prime and does not divide 7919, so the 500 remainders are all different and come in
    // scattered order: 0, 374, 245 and so on. Padding them to three digits makes text order agree
    // with number order.
    for (int i = 0; i < 500; ++i) list.Add(QString::number((i * 7919) % 503).rightJustified(3, u'0'));
    list.Sort();
    // Comparing neighbours is enough to prove the whole order. ASSERT stops at the first bad pair
    // instead of reporting hundreds.
    for (int i = 1; i < list.Count(); ++i) ASSERT_LE(list[i - 1], list[i]) << i;
}

// ---- Editing -------------------------------------------------------------------------------------

TEST(StringListEdit, IndexErrorsAreStringListErrorsNamingTheIndex) {
    rtl::TStringList list;
    list.Add("a");
    // The list has one line, so 0 is its last index. Where a call takes two indexes, as Exchange
    // and Move do, the message names the one that is out of range. A capacity of 0 is refused
    // because it is below the one line held.
    struct {
        std::function<void()> edit;
        const char* message;
    } cases[] = {{[&] { list.Strings(1); }, "List index out of bounds (1)"},
                 {[&] { list.Delete(-1); }, "List index out of bounds (-1)"},
                 {[&] { list.Insert(2, "x"); }, "List index out of bounds (2)"},
                 {[&] { list.Objects(3); }, "List index out of bounds (3)"},
                 {[&] { list.Exchange(0, 1); }, "List index out of bounds (1)"},
                 {[&] { list.Move(0, 1); }, "List index out of bounds (1)"},
                 {[&] { list.SetCapacity(0); }, "List capacity out of bounds (0)"}};
    for (const auto& c : cases) {
        try {
            c.edit();
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const rtl::EStringListError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // Growing the capacity changes no lines. The check after it also shows that none of the failed
    // edits above left a trace.
    list.SetCapacity(64);
    EXPECT_EQ(LinesOf(list), (Lines{"a"}));
}

TEST(StringListEdit, MoveExchangeAndAddStringsKeepObjects) {
    rtl::TStringList list;
    // These live on the stack, which works because a list made without arguments does not own its
    // objects and so does not delete them.
    rtl::TObject o0, o1, o2;
    list.AddObject("0", &o0);
    list.AddObject("1", &o1);
    list.AddObject("2", &o2);
    // Move takes the line out and the others close up, so "0" ends at index 2 and the rest shift
    // down. Exchange below swaps two lines and leaves those between them alone.
    list.Move(0, 2);
    EXPECT_EQ(LinesOf(list), (Lines{"1", "2", "0"}));
    EXPECT_EQ(list.Objects(2), &o0);
    list.Exchange(0, 2);
    EXPECT_EQ(LinesOf(list), (Lines{"0", "2", "1"}));
    EXPECT_EQ(list.Objects(0), &o0);
    EXPECT_EQ(list.IndexOfObject(&o1), 2);
    // The number of lines to copy must be fixed before appending, or the list would grow ahead of
    // the loop that reads it.
    list.AddStrings(&list); // a list added to itself doubles once
    EXPECT_EQ(LinesOf(list), (Lines{"0", "2", "1", "0", "2", "1"}));
    EXPECT_EQ(list.Objects(5), &o1);
    // Objects may hold plain markers, never dereferenced by a list that does not own them.
    list.SetObjects(0, reinterpret_cast<rtl::TObject*>(1));
    EXPECT_EQ(list.Objects(0), reinterpret_cast<rtl::TObject*>(1));
}

TEST(StringListEdit, OwnedObjectsAreFreedWhenTheirLineGoesButNotWhenMoved) {
    // Declared outside the block so that it is still there when the list's destructor frees the
    // last object.
    int freed = 0;
    {
        rtl::TStringList list(true);
        list.AddObject("a", new TCounted(&freed));
        list.AddObject("b", new TCounted(&freed));
        list.AddObject("c", new TCounted(&freed));
        list.AddObject("d", new TCounted(&freed));
        // Moves "a" to the end, giving b, c, d, a; the exchange then gives c, b, d, a. Both handle
        // the same pointers in new places, so nothing may be freed yet, and Delete(0) frees the
        // object of "c".
        list.Move(0, 3);
        list.Exchange(0, 1);
        EXPECT_EQ(freed, 0);
        list.Delete(0);
        EXPECT_EQ(freed, 1);
        // Frees the three objects left, which brings the count to four.
        list.Clear();
        EXPECT_EQ(freed, 4);
        // Left in the list on purpose, so that the destructor has one object to free.
        list.AddObject("e", new TCounted(&freed));
    }
    EXPECT_EQ(freed, 5);
}

TEST(StringListEdit, ChangeEventsFireOncePerEditAndOncePerUpdateBracket) {
    rtl::TStringList list;
    int changing = 0, changed = 0;
    // The sender is the list itself, passed as its base type.
    list.OnChanging = [&](rtl::TObject* Sender) {
        EXPECT_EQ(Sender, &list);
        ++changing;
    };
    list.OnChange = [&](rtl::TObject*) { ++changed; };
    list.Add("a");
    list.SetStrings(0, "b");
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);
    // The three edits up to EndUpdate count as one change. OnChange is held back until the bracket
    // closes, and OnChanging also runs once for the whole bracket.
    list.BeginUpdate();
    list.Add("c");
    list.Delete(0);
    list.SetText("x\r\ny");
    EXPECT_EQ(changed, 2);
    list.EndUpdate();
    EXPECT_EQ(changing, 3);
    EXPECT_EQ(changed, 3);
    rtl::TStringList other;
    Fill(other, {"p", "q"});
    // Assign clears and adds several lines but reports a single change.
    list.Assign(&other);
    EXPECT_EQ(changed, 4);
    EXPECT_EQ(LinesOf(list), (Lines{"p", "q"}));
    list.Clear();
    list.Clear(); // nothing to clear: no event
    EXPECT_EQ(changed, 5);
}

TEST(StringListEdit, RemoveIfClosesUpWithTheObjectsAndChangesOnce) {
    // Runs the same removal with and without ownership. The lines and events must be the same;
    // only the freed counts differ.
    for (const bool owns : {true, false}) {
        // freedAtChange records how many objects were gone when OnChange ran, so the order of
        // freeing and notifying can be checked afterwards.
        int freed = 0, changing = 0, changed = 0, freedAtChange = -1;
        std::vector<TCounted*> objects;
        rtl::TStringList list(owns);
        for (int i = 0; i < 6; ++i) objects.push_back(new TCounted(&freed));
        for (int i = 0; i < 6; ++i) list.AddObject(Q(std::string(1, char('a' + i))), objects[size_t(i)]);
        // A line without an object, picked below as well, to cover a removal where there is
        // nothing to free.
        list.AddObject("nil", nullptr);
        list.OnChanging = [&](rtl::TObject*) { ++changing; };
        list.OnChange = [&](rtl::TObject*) {
            ++changed;
            freedAtChange = freed;
        };
        Lines asked;
        const int removed = list.RemoveIf([&](const QString& S, rtl::TObject* AObject) {
            asked.push_back(S.toStdString());
            // The object is looked up by the line's letter: "d" gives index 3. "nil" is tested
            // first because its "n" would give 13, past the six objects.
            EXPECT_EQ(AObject, S == "nil" ? nullptr : objects[size_t(S[0].unicode() - u'a')]);
            // Picks two neighbours, "b" and "c", and the last two lines, so the survivors have to
            // close a gap wider than one and the tail has to be cut.
            return S == "b" || S == "c" || S == "f" || S == "nil";
        });
        EXPECT_EQ(removed, 4);
        // Every line is asked about once and in order, even while earlier ones are being removed.
        EXPECT_EQ(asked, (Lines{"a", "b", "c", "d", "e", "f", "nil"}));
        EXPECT_EQ(LinesOf(list), (Lines{"a", "d", "e"}));
        EXPECT_EQ(list.Objects(0), objects[0]);
        // "d" moved from index 3 to index 1 and took its object along.
        EXPECT_EQ(list.Objects(1), objects[3]);
        EXPECT_EQ(list.Objects(2), objects[4]);
        EXPECT_EQ(changing, 1);
        EXPECT_EQ(changed, 1);
        // Four lines went, but just three of them had an object.
        EXPECT_EQ(freed, owns ? 3 : 0);
        EXPECT_EQ(freedAtChange, freed) << "owned objects are freed before OnChange";
        // Nothing picked: nothing changes and no event.
        EXPECT_EQ(list.RemoveIf([](const QString&, rtl::TObject*) { return false; }), 0);
        EXPECT_EQ(changed, 1);
        // Within an update, one change at its end.
        list.BeginUpdate();
        list.RemoveIf([](const QString& S, rtl::TObject*) { return S == "a"; });
        EXPECT_EQ(changed, 1);
        list.EndUpdate();
        EXPECT_EQ(changed, 2);
        EXPECT_EQ(freed, owns ? 4 : 0);
        list.Clear();
        // After Clear a list that owns its objects has freed all six. Otherwise nobody has, and
        // the test deletes them itself; doing so in both cases would free them twice.
        if (!owns)
            for (TCounted* o : objects) delete o;
        EXPECT_EQ(freed, 6);
    }
}

TEST(StringListEdit, RemoveIfThatThrowsKeepsTheLinesNotYetAskedAndEndsItsChange) {
    int freed = 0, changed = 0;
    rtl::TStringList list(true);
    // "x1" is picked before the exception and "x2" comes after it, so the result shows where the
    // removal stopped.
    for (const char* s : {"a", "x1", "b", "stop", "x2", "c"}) list.AddObject(s, new TCounted(&freed));
    list.OnChange = [&](rtl::TObject*) { ++changed; };
    EXPECT_THROW(list.RemoveIf([](const QString& S, rtl::TObject*) {
        if (S == "stop") throw std::runtime_error("stop");
        return S.startsWith('x');
    }),
                 std::runtime_error);
    // "x1" is gone because it was already picked. "stop" and the lines behind it were not decided
    // on, so they stay, and the gap has been closed in spite of the exception.
    EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "stop", "x2", "c"}));
    EXPECT_EQ(freed, 1);
    // The change that was begun is also ended when the callback throws, or later edits would stay
    // silent.
    EXPECT_EQ(changed, 1);
}

// A list of lines that is not a string list: the removal built on Get, Exchange and Delete.
class TPlainLines : public rtl::TStrings {
public:
    // Counts the calls of Delete, so a test can tell a removal that deletes just the picked lines
    // from one that also deletes and reinserts others.
    int Deletes = 0;
    // The index becomes an iterator offset with no check, so it has to lie between 0 and Count.
    // Add is not overridden, and with FLines private it can reach the lines just through these
    // overrides.
    void Insert(int Index, const QString& S) override { FLines.insert(FLines.begin() + Index, S); }
    void Delete(int Index) override {
        ++Deletes;
        FLines.erase(FLines.begin() + Index);
    }
    void Clear() override { FLines.clear(); }
    int Count() const override { return static_cast<int>(FLines.size()); }

protected:
    // at() raises std::out_of_range for a bad index. A negative one becomes a huge unsigned number
    // in the cast and is caught as well.
    QString Get(int Index) const override { return FLines.at(size_t(Index)); }
    void Put(int Index, const QString& S) override { FLines.at(size_t(Index)) = S; }

private:
    std::vector<QString> FLines;
};

TEST(StringsEdit, RemoveIfOverAnyListKeepsTheOrderAndDeletesOnlyThePicked) {
    TPlainLines lines;
    // Has a single "x" and a pair of neighbours, with kept lines before, between and after them.
    Fill(lines, {"a", "x", "b", "x", "x", "c", "d"});
    EXPECT_EQ(lines.RemoveIf([](const QString& S, rtl::TObject*) { return S == "x"; }), 3);
    EXPECT_EQ(LinesOf(lines), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(lines.Deletes, 3);
    // Zero means that each BeginUpdate made by the removal was matched by an EndUpdate. The same
    // is checked below after an exception.
    EXPECT_EQ(lines.UpdateCount(), 0);
    Fill(lines, {"a", "x", "b", "stop", "x"});
    EXPECT_THROW(lines.RemoveIf([](const QString& S, rtl::TObject*) {
        if (S == "stop") throw std::runtime_error("stop");
        return S == "x";
    }),
                 std::runtime_error);
    // The "x" ahead of "stop" is removed and the one behind it stays, the same rule as for the
    // string list.
    EXPECT_EQ(LinesOf(lines), (Lines{"a", "b", "stop", "x"}));
    EXPECT_EQ(lines.UpdateCount(), 0);
}

TEST(StringListEdit, AssignCopiesLinesObjectsAndListSettings) {
    rtl::TStringList source(rtl::dupError, true, true);
    source.SetDelimiter(u';');
    rtl::TObject marker;
    // Goes in first but sorts behind "a", so the marker is expected at index 1 of the copy.
    source.AddObject("b", &marker);
    source.Add("a");
    rtl::TStringList copy;
    copy.Add("old");
    copy.Assign(&source);
    EXPECT_EQ(LinesOf(copy), (Lines{"a", "b"}));
    EXPECT_EQ(copy.Objects(1), &marker);
    EXPECT_TRUE(copy.Sorted());
    EXPECT_TRUE(copy.CaseSensitive());
    EXPECT_EQ(copy.Duplicates(), rtl::dupError);
    EXPECT_EQ(copy.Delimiter(), u';');
    EXPECT_TRUE(copy.Equals(&source));
    // Assigning a list to itself must keep its lines; clearing the target first would empty the
    // source too.
    copy.Assign(&copy);
    EXPECT_EQ(copy.Count(), 2);
}

// ---- Files and streams ---------------------------------------------------------------------------

namespace {

// Copies the whole content of the stream from its start, wherever the position stands. The size is
// passed because UTF-16 bytes contain zeros.
QByteArray Bytes(rtl::TBytesStream& S) {
    return QByteArray(static_cast<const char*>(S.Memory()), static_cast<qsizetype>(S.Size()));
}

} // namespace

struct LoadCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    QByteArray bytes;
    Lines lines;
    int codePage;
};

class StringListLoads : public ::testing::TestWithParam<LoadCase> {};

// Loads from a real file and checks both the decoded lines and the encoding that the list
// remembers for a later save.
TEST_P(StringListLoads, BomDecidesElseUtf8WhenValidElseWindows1252) {
    const auto& c = GetParam();
    testing_support::TempDir dir;
    const QString path = dir.Write("list.txt", c.bytes);
    rtl::TStringList list;
    list.LoadFromFile(path);
    EXPECT_EQ(LinesOf(list), c.lines);
    // ASSERT, so that a null encoding ends the test before the next line uses it.
    ASSERT_NE(list.Encoding(), nullptr);
    EXPECT_EQ(list.Encoding()->CodePage(), c.codePage);
}

// The byte order marks stand in literals of their own because a hex escape takes in all hex digits
// that follow: "\xBF" directly before "caf" would be read as one long escape. The UTF-16 cases
// give a length since their text contains zero bytes. In the ansi case the bytes E9 and 80 are not
// valid UTF-8, so they are read as Windows-1252, where 80 is the euro sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringListLoads,
    ::testing::Values(LoadCase{"utf8bom",
                               QByteArray("\xEF\xBB\xBF"
                                          "caf\xC3\xA9\r\nb\r\n"),
                               {"caf\xC3\xA9", "b"},
                               65001},
                      LoadCase{"utf8", QByteArray("caf\xC3\xA9\nb"), {"caf\xC3\xA9", "b"}, 65001},
                      LoadCase{"ansi", QByteArray("caf\xE9\r\n\x80"), {"caf\xC3\xA9", "\xE2\x82\xAC"}, 1252},
                      LoadCase{"utf16le",
                               QByteArray("\xFF\xFE"
                                          "a\0\r\0\n\0\xE9\0",
                                          10),
                               {"a", "\xC3\xA9"},
                               1200},
                      LoadCase{"utf16be", QByteArray("\xFE\xFF\0a\0\n\0b", 8), {"a", "b"}, 1201}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringListFiles, SaveWritesCrLfAfterEveryLineWithTheEncodingsBom) {
    testing_support::TempDir dir;
    rtl::TStringList list;
    Fill(list, {"caf\xC3\xA9", "echo", "\r\npause"});
    const QString path = dir.QFile("out.txt");
    list.SaveToFile(path, rtl::TEncoding::UTF8());
    EXPECT_EQ(testing_support::ReadFileBytes(path), QByteArray("\xEF\xBB\xBF"
                                                               "caf\xC3\xA9\r\necho\r\n\r\npause\r\n"));
    list.SaveToFile(path, rtl::TEncoding::UTF8NoBOM());
    EXPECT_EQ(testing_support::ReadFileBytes(path), QByteArray("caf\xC3\xA9\r\necho\r\n\r\npause\r\n"));
    // Suppresses the mark even for an encoding that has one.
    list.SetWriteBOM(false);
    list.SaveToFile(path, rtl::TEncoding::UTF8());
    EXPECT_EQ(testing_support::ReadFileBytes(path).left(3), QByteArray("caf"));
    // Switched on again, so the missing mark in the next file comes from the ANSI encoding and not
    // from this setting.
    list.SetWriteBOM(true);
    list.SaveToFile(path); // no encoding yet: ANSI
    EXPECT_EQ(testing_support::ReadFileBytes(path), QByteArray("caf\xE9\r\necho\r\n\r\npause\r\n"));
}

TEST(StringListFiles, ASaveWithoutEncodingKeepsTheEncodingTheFileWasReadIn) {
    testing_support::TempDir dir;
    const QString path = dir.Write("in.txt", QByteArray("\xEF\xBB\xBF"
                                                        "x"));
    rtl::TStringList list;
    list.LoadFromFile(path);
    // The two bytes are UTF-8 for one character, and they must come out unchanged, which an ANSI
    // save would not do.
    list.Add("\xC3\xA9");
    list.SaveToFile(path);
    EXPECT_EQ(testing_support::ReadFileBytes(path), QByteArray("\xEF\xBB\xBF"
                                                               "x\r\n\xC3\xA9\r\n"));
}

TEST(StringListFiles, StreamsReadFromThePositionAndWriteAtIt) {
    rtl::TBytesStream in(rtl::TBytes{'s', 'k', 'i', 'p', 'a', '\n', 'b'});
    // Passes over the first four bytes, "skip", which must not show up in the lines.
    in.SetPosition(4);
    rtl::TStringList list;
    list.LoadFromStream(&in, rtl::TEncoding::ANSI());
    EXPECT_EQ(LinesOf(list), (Lines{"a", "b"}));
    rtl::TBytesStream out;
    // Leaves the position at 1, so the save has to continue after this byte and not overwrite it.
    out.Write(rtl::TBytes{'>'});
    list.SaveToStream(&out, rtl::TEncoding::Unicode());
    // The mark is written even though the list starts in the middle of the stream. The length is 1
    // byte for ">", 2 for the mark and 12 for six UTF-16 units.
    EXPECT_EQ(Bytes(out), QByteArray(">\xFF\xFE"
                                     "a\0\r\0\n\0b\0\r\0\n\0",
                                     15));
}

TEST(StringListFiles, FailuresRaiseAndLeaveTheOldFile) {
    testing_support::TempDir dir;
    rtl::TStringList list;
    EXPECT_THROW(list.LoadFromFile(dir.QFile("missing.txt")), rtl::EFOpenError);
    EXPECT_THROW(list.SaveToFile(dir.QFile("no/such/folder/x.txt")), rtl::EFCreateError);
    // Hidden files are listed too, so a leftover temporary would be noticed.
    EXPECT_TRUE(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    const QString path = dir.Write("keep.txt", "old\r\n");
    list.Add(QString(QChar(0xD800))); // a lone surrogate has no UTF-8 form
    EXPECT_THROW(list.SaveToFile(path, rtl::TEncoding::UTF8()), rtl::EEncodingError);
    // The old content survives, so the target may not be truncated before the text has been
    // encoded.
    EXPECT_EQ(testing_support::ReadFileBytes(path), QByteArray("old\r\n"));

    // A disk that takes no more: the save raises, the old file stays whole and no temporary is left.
    rtl::TStringList lines;
    lines.Add(QStringLiteral("a line longer than the sixteen bytes the disk takes"));
    // The limit applies while the callback runs, and the line is longer than its 16 bytes, so the
    // write fails partway.
    testing_support::WithFileSizeLimit(16, [&] { EXPECT_THROW(lines.SaveToFile(path), rtl::EWriteError); });
    EXPECT_EQ(testing_support::ReadFileBytes(path), QByteArray("old\r\n"));
    // The one entry is keep.txt itself.
    EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(StringListFiles, KeepsItsOwnCopyOfACallersEncoding) {
    testing_support::TempDir dir;
    const QString path = dir.Write("in.txt", QByteArray("a\xC3\xA9"));
    rtl::TStringList list;
    // The caller owns this encoding and has to release it with FreeEncoding.
    rtl::TEncoding* mine = rtl::TEncoding::GetEncoding(rtl::CodePageUtf8);
    list.LoadFromFile(path, mine);
    list.SetDefaultEncoding(mine);
    // From here on the pointer is dangling. Both the encoding used for loading and the default one
    // came from it, so the list may not have kept the pointer in either place.
    rtl::TEncoding::FreeEncoding(mine);
    EXPECT_EQ(LinesOf(list), (Lines{"a\xC3\xA9"}));
    list.SaveToFile(path); // uses the list's copy, not the freed encoding
    // The file read had no mark, but the one written does: the mark depends on the encoding and
    // not on what was found in the file.
    EXPECT_EQ(testing_support::ReadFileBytes(path), QByteArray("\xEF\xBB\xBF"
                                                               "a\xC3\xA9\r\n"));
}
