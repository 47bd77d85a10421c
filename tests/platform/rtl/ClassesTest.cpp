// tests/platform/rtl/ClassesTest.cpp: the object roots, the lists and the collections.
#include "rtl/Classes.h"
#include "rtl/Generics.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Exercises the object, set, list and collection classes through gtest and judges them by three
// kinds of evidence. MessageOf turns a caught exception into "Class: message" text, TCounted bumps
// a counter when it is destroyed, and the overridden Notify and Update hooks write down what a
// list or collection announces. Counters, logs and pointed-to values belong to the test body and
// are only borrowed, so they are declared before whatever writes to them. Several tests attach or
// clear a log after the setup, so that only the step under test is recorded.
class TFoo : public rtl::TPersistent {};
// Differs from TFoo in type only, which lets the Assign test tell the source name from the
// destination name in the message.
class TBar : public rtl::TPersistent {};

// Counts its destructions.
class TCounted : public rtl::TObject {
public:
    // The counter is borrowed and may be shared by several objects; it has to outlive them,
    // because the destructor writes through the pointer.
    explicit TCounted(int* ACounter) : FCounter(ACounter) {}
    ~TCounted() override { ++*FCounter; }

private:
    int* FCounter;
};

// A call that does not throw yields "no exception", so a missing error shows up as a readable
// mismatch. Exceptions that do not derive from rtl::Exception are not caught here and fail the
// test through gtest.
template <class F> std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const rtl::Exception& e) {
        // The catch is by reference, so ClassName() still sees the thrown class; a copy into the
        // base type would lose it.
        return e.ClassName().toStdString() + ": " + e.Message().toStdString();
    }
    return "no exception";
}

} // namespace

TEST(Object, ClassNameIsTheBareClassName) {
    TFoo foo;
    EXPECT_EQ(foo.ClassName(), "TFoo");
    rtl::TStringList list;
    EXPECT_EQ(list.ClassName(), "TStringList");
    EXPECT_TRUE(list.ClassNameIs("tstringlist"));
    EXPECT_TRUE(list.InheritsFrom<rtl::TStrings>());
    EXPECT_FALSE(list.InheritsFrom<rtl::TComponent>());
    // As is a checked cast: to a base it gives back the same object, and to an unrelated class it
    // throws instead of returning null.
    EXPECT_EQ(rtl::As<rtl::TStrings>(&list), &list);
    EXPECT_THROW(rtl::As<rtl::TComponent>(&list), rtl::EInvalidCast);
}

TEST(Persistent, AssignFromAForeignClassOrNilRaisesTheConversionError) {
    TFoo foo;
    TBar bar;
    EXPECT_EQ(MessageOf([&] { foo.Assign(&bar); }), "EConvertError: Cannot assign a TBar to a TFoo");
    // A null source takes the same error path as a foreign one and is named "nil" in the text.
    EXPECT_EQ(MessageOf([&] { foo.Assign(nullptr); }), "EConvertError: Cannot assign a nil to a TFoo");
    rtl::TStringList list;
    EXPECT_EQ(MessageOf([&] { list.Assign(&foo); }), "EConvertError: Cannot assign a TFoo to a TStringList");
}

TEST(Set, UnionDifferenceIntersectionAndMembership) {
    using S = rtl::TComponentState;
    S s{rtl::csLoading, rtl::csReading};
    EXPECT_TRUE(s.Contains(rtl::csReading));
    EXPECT_FALSE(s.Contains(rtl::csDesigning));
    EXPECT_EQ(s - S{rtl::csReading}, S{rtl::csLoading});
    // csDesigning is not in s, so only csReading is common to both. The extra parentheses are
    // needed because the preprocessor would split the macro argument at the comma inside the
    // braces.
    EXPECT_EQ((s * S{rtl::csReading, rtl::csDesigning}), S{rtl::csReading});
    EXPECT_EQ((s + S{rtl::csDesigning}), (S{rtl::csLoading, rtl::csReading, rtl::csDesigning}));
    // On sets <= means "is a subset of": {csLoading} lies within {csLoading, csReading}.
    EXPECT_TRUE(S{rtl::csLoading} <= s);
    EXPECT_TRUE(S().Empty());
}

// ---------------------------------------------------------------------------------------------------

TEST(List, IndexErrorsNameTheIndex) {
    rtl::TList list;
    int a = 0;
    list.Add(&a);
    EXPECT_EQ(MessageOf([&] { list.Items(1); }), "EListError: List index out of bounds (1)");
    EXPECT_EQ(MessageOf([&] { list.Delete(-1); }), "EListError: List index out of bounds (-1)");
    // With one entry the append position is 1, so 2 is out of range even for an insert.
    EXPECT_EQ(MessageOf([&] { list.Insert(2, &a); }), "EListError: List index out of bounds (2)");
    // The source index 0 is valid here, so the message has to name the destination. The Exchange
    // checks likewise put the bad index on either side.
    EXPECT_EQ(MessageOf([&] { list.Move(0, 1); }), "EListError: List index out of bounds (1)");
    EXPECT_EQ(MessageOf([&] { list.Exchange(0, 3); }), "EListError: List index out of bounds (3)");
    // The first index past the end, and below the start, on each side of the edits.
    EXPECT_EQ(MessageOf([&] { list.Delete(1); }), "EListError: List index out of bounds (1)");
    EXPECT_EQ(MessageOf([&] { list.Exchange(0, 1); }), "EListError: List index out of bounds (1)");
    EXPECT_EQ(MessageOf([&] { list.Exchange(1, 0); }), "EListError: List index out of bounds (1)");
    EXPECT_EQ(MessageOf([&] { list.Move(-1, 0); }), "EListError: List index out of bounds (-1)");
    EXPECT_EQ(MessageOf([&] { list.Move(1, 0); }), "EListError: List index out of bounds (1)");
    // None of the refused edits above may have changed the list.
    EXPECT_EQ(list.Count(), 1);
    // The capacity may not drop below the count, which is 1 at this point.
    EXPECT_EQ(MessageOf([&] { list.SetCapacity(0); }), "EListError: List capacity out of bounds (0)");
    EXPECT_EQ(MessageOf([&] { list.SetCount(-1); }), "EListError: List count out of bounds (-1)");
    list.Delete(0);
    // On an empty list the last index is Count - 1 = -1, and that is the number reported.
    EXPECT_EQ(MessageOf([&] { list.Last(); }), "EListError: List index out of bounds (-1)");
    // The other units' lists (grid columns, controls, combo items) raise through the same two with their
    // own "%d" messages: the number is filled in there too.
    EXPECT_EQ(MessageOf([] { rtl::TList::Error("List index out of bounds (%d)", 99999); }),
              "EListError: List index out of bounds (99999)");
    // The using-declaration makes Error callable from the test as a public member. String lists
    // raise EStringListError, not the EListError of TList.
    struct Items : rtl::TStringList {
        using rtl::TStrings::Error;
    };
    EXPECT_EQ(MessageOf([] { Items::Error("Failed to insert item (%d)", -1); }),
              "EStringListError: Failed to insert item (-1)");
}

TEST(List, EditsKeepTheOrder) {
    int v[5] = {0, 1, 2, 3, 4};
    rtl::TList list;
    // The loop variable must be a reference: the list stores addresses, and these have to point
    // into v, not at a loop copy.
    for (int& x : v) list.Add(&x);
    // Spells the list as one digit per entry, so it works for values 0 to 9 and dereferences each
    // entry. A null entry must be packed away before this is called.
    auto order = [&] {
        std::string s;
        for (int i = 0; i < list.Count(); ++i) s += char('0' + *static_cast<int*>(list[i]));
        return s;
    };
    // The target index counts after the removal: 01234 without the 0 is 1234, and putting 0 at
    // index 3 gives 12304.
    list.Move(0, 3);
    EXPECT_EQ(order(), "12304");
    list.Move(3, 0);
    EXPECT_EQ(order(), "01234");
    list.Move(0, 3);
    list.Exchange(0, 4);
    EXPECT_EQ(order(), "42301");
    // In 42301 the 3 stands at index 2, which Remove returns. The second call no longer finds it
    // and returns -1.
    EXPECT_EQ(list.Remove(&v[3]), 2);
    EXPECT_EQ(list.Remove(&v[3]), -1);
    EXPECT_EQ(order(), "4201");
    // Extract hands back the pointer it took out, or null when the entry is absent, where Remove
    // reports an index.
    EXPECT_EQ(list.Extract(&v[2]), &v[2]);
    EXPECT_EQ(list.Extract(&v[2]), nullptr);
    list.Insert(0, nullptr);
    list.Pack();
    EXPECT_EQ(order(), "401");
    list.Sort([](void* a, void* b) { return *static_cast<int*>(a) - *static_cast<int*>(b); });
    EXPECT_EQ(order(), "014");
    EXPECT_EQ(list.IndexOf(&v[4]), 2);
}

TEST(List, SortOrdersManyItemsAndSurvivesAnInconsistentCompare) {
    std::vector<int> values;
    // 503 is prime and does not divide 7919, so the 500 values are distinct and scrambled: 0, 374,
    // 245 and so on.
    for (int i = 0; i < 500; ++i) values.push_back((i * 7919) % 503);
    rtl::TList list;
    // Addresses are taken only once the vector is complete, since a later push_back could move its
    // elements and leave the list dangling.
    for (int& x : values) list.Add(&x);
    list.Sort([](void* a, void* b) { return *static_cast<int*>(a) - *static_cast<int*>(b); });
    for (int i = 1; i < list.Count(); ++i)
        ASSERT_LE(*static_cast<int*>(list[i - 1]), *static_cast<int*>(list[i]));
    list.Sort([](void*, void*) { return -1; }); // nonsense, but must stay inside the list
    // A compare that calls each item smaller than the other defines no order, so only the number
    // of entries can be checked.
    EXPECT_EQ(list.Count(), 500);
}

TEST(List, CapacityIsKeptAsSetAndGrowsWhenFull) {
    rtl::TList list;
    list.SetCapacity(256);
    EXPECT_EQ(list.Capacity(), 256);
    int x = 0;
    for (int i = 0; i < 256; ++i) list.Add(&x);
    EXPECT_EQ(list.Capacity(), 256);
    list.Add(&x);
    // Only growth is required; the size of the step is left open.
    EXPECT_GT(list.Capacity(), 256);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clear gives up the storage too, unlike a shrinking SetCount, which keeps it.
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(List, ExpandGrowsOnlyAFullListAndAssignCopiesAnotherList) {
    rtl::TList list;
    int x = 0;
    list.SetCapacity(4);
    list.Add(&x);
    // One of four places is used, so Expand leaves the capacity alone and returns the list itself.
    EXPECT_EQ(list.Expand(), &list);
    EXPECT_EQ(list.Capacity(), 4);
    for (int i = 0; i < 3; ++i) list.Add(&x);
    list.Expand();
    EXPECT_GT(list.Capacity(), 4);

    int y = 1;
    rtl::TList copy;
    // An entry that was there before must be replaced: the count after Assign is 4, not 5.
    copy.Add(&y);
    copy.Assign(&list);
    EXPECT_EQ(copy.Count(), 4);
    EXPECT_EQ(copy[0], &x);
    // Assigning the list to itself must not empty it before the copy, and a null source is ignored
    // here instead of raising an error as TPersistent does.
    copy.Assign(&copy);
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Count(), 4);
}

TEST(List, SetCountPadsWithNilAndShrinksWithoutTouchingTheCapacity) {
    rtl::TList list;
    int x = 0;
    list.SetCount(3);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Capacity(), 3);
    EXPECT_EQ(list[2], nullptr);
    list.SetItems(0, &x);
    list.SetCount(1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Capacity(), 3);
    EXPECT_EQ(list[0], &x);
}

TEST(ObjectList, FreesWhatLeavesItUnlessExtractedOrNotOwning) {
    int freed = 0;
    {
        rtl::TObjectList list;
        auto* a = new TCounted(&freed);
        auto* b = new TCounted(&freed);
        auto* c = new TCounted(&freed);
        list.Add(a);
        list.Add(b);
        list.Add(c);
        list.Delete(0);
        EXPECT_EQ(freed, 1);
        // Extract passes ownership to the caller, so the counter stays at 1 until the explicit
        // delete brings it to 2.
        EXPECT_EQ(list.Extract(b), b);
        EXPECT_EQ(freed, 1);
        delete b;
        // Index 0 now holds c, since a was deleted and b extracted.
        list.SetItems(0, new TCounted(&freed)); // replacing frees the old one
        EXPECT_EQ(freed, 3);
    }
    EXPECT_EQ(freed, 4); // the last one with the list

    rtl::TObjectList notOwning(false);
    // This object lives on the stack, so a list that freed it would delete memory it must not. The
    // check below runs before its own destructor adds to the counter.
    TCounted kept(&freed);
    notOwning.Add(&kept);
    notOwning.Clear();
    EXPECT_EQ(freed, 4);
}

// A list that records what it announces, as a class deriving from the list would see it.
class TNotedList : public rtl::TList {
public:
    std::vector<std::pair<void*, rtl::TListNotification>> Notes;

protected:
    // Only records, without calling the base. The stored pointers are compared later, not
    // followed.
    void Notify(void* Ptr, rtl::TListNotification Action) override { Notes.emplace_back(Ptr, Action); }
};

TEST(List, RemoveIfClosesUpInOrderThenAnnouncesEachRemovedEntry) {
    int v[6] = {0, 1, 2, 3, 4, 5};
    TNotedList list;
    for (int& x : v) list.Add(&x);
    // The list is now 0, 1, nil, 2, 3, 4, 5. The notes made by these insertions are cleared next,
    // so that only RemoveIf is recorded.
    list.Insert(2, nullptr);
    list.Notes.clear();
    std::vector<void*> asked;
    const int removed = list.RemoveIf([&](void* Item) {
        asked.push_back(Item);
        EXPECT_TRUE(list.Notes.empty()); // nothing is announced while the list is being read
        // The null test comes first because the other half dereferences. The nil entry and 1, 3
        // and 5 match, which makes four removals.
        return !Item || *static_cast<int*>(Item) % 2 == 1;
    });
    EXPECT_EQ(removed, 4);
    EXPECT_EQ(asked, (std::vector<void*>{&v[0], &v[1], nullptr, &v[2], &v[3], &v[4], &v[5]}));
    EXPECT_EQ(list.List(), (std::vector<void*>{&v[0], &v[2], &v[4]}));
    // The nil entry goes without a word, as Delete would do it.
    EXPECT_EQ(list.Notes, (std::vector<std::pair<void*, rtl::TListNotification>>{
                              {&v[1], rtl::lnDeleted}, {&v[3], rtl::lnDeleted}, {&v[5], rtl::lnDeleted}}));
    EXPECT_EQ(list.RemoveIf([](void*) { return false; }), 0);
    EXPECT_EQ(list.Count(), 3);
}

TEST(List, RemoveIfThatThrowsKeepsTheEntriesNotYetAsked) {
    int v[5] = {0, 1, 2, 3, 4};
    TNotedList list;
    for (int& x : v) list.Add(&x);
    list.Notes.clear();
    EXPECT_THROW(list.RemoveIf([](void* Item) {
        const int x = *static_cast<int*>(Item);
        if (x == 3) throw std::runtime_error("stop");
        return x == 1;
    }),
                 std::runtime_error);
    // 0 is kept, 1 removed, 2 kept, and 3 throws. The gap left by 1 is closed, and 3 and 4 stay
    // although they were not decided on.
    EXPECT_EQ(list.List(), (std::vector<void*>{&v[0], &v[2], &v[3], &v[4]}));
    // The removal of v[1] is still announced although the call ends in an exception.
    EXPECT_EQ(list.Notes.size(), 1u);
}

TEST(ObjectList, RemoveIfFreesTheRemovedObjectsOnlyWhenOwning) {
    for (const bool owns : {true, false}) {
        int freed = 0;
        std::vector<TCounted*> objects;
        {
            rtl::TObjectList list(owns);
            for (int i = 0; i < 6; ++i) objects.push_back(new TCounted(&freed));
            for (TCounted* o : objects) list.Add(o);
            EXPECT_EQ(list.RemoveIf([&](void* Item) { return Item == objects[1] || Item == objects[4]; }), 2);
            EXPECT_EQ(freed, owns ? 2 : 0);
            ASSERT_EQ(list.Count(), 4);
            EXPECT_EQ(list[0], objects[0]);
            EXPECT_EQ(list[1], objects[2]);
            // Without entries 1 and 4 the survivors are 0, 2, 3 and 5, so index 3 holds the last
            // object.
            EXPECT_EQ(list[3], objects[5]);
            if (!owns) list.Clear();
        }
        // When the list does not own them, the two removed objects are still alive as well, so all
        // six are deleted here and the total is 6 in both modes.
        if (!owns)
            for (TCounted* o : objects) delete o;
        EXPECT_EQ(freed, 6) << owns;
    }
}

// ---------------------------------------------------------------------------------------------------

namespace {

class TRecordingCollection;

class TNamedItem : public rtl::TCollectionItem {
public:
    // Text is set only after the base constructor has returned. A notification sent from inside
    // that constructor would see neither "ready" nor a TNamedItem, because the object's dynamic
    // type is still the base.
    explicit TNamedItem(rtl::TCollection* Collection) : TCollectionItem(Collection), Text("ready") {}
    // Copies the text alone. A foreign or null source makes the dynamic_cast yield null and goes
    // on to the base.
    void Assign(rtl::TPersistent* Source) override {
        if (auto* s = dynamic_cast<TNamedItem*>(Source))
            Text = s->Text;
        else
            TCollectionItem::Assign(Source);
    }
    std::string Text;
};

class TRecordingCollection : public rtl::TOwnedCollection {
public:
    // The item class passed here is what Add and Insert create, which is why the tests may
    // static_cast their results to TNamedItem.
    explicit TRecordingCollection(rtl::TPersistent* AOwner = nullptr)
        : TOwnedCollection(AOwner, ItemClassOf<TNamedItem>()) {}
    ~TRecordingCollection() override { Log = nullptr; }
    // Null means nothing is recorded; tests attach the log after the setup when setup events would
    // be in the way.
    std::vector<std::string>* Log = nullptr;

protected:
    // A null item means the collection as a whole has changed.
    void Update(rtl::TCollectionItem* Item) override {
        if (Log) Log->push_back(Item ? "update " + std::to_string(Item->ID()) : "update all");
    }
    void Notify(rtl::TCollectionItem* Item, rtl::TCollectionNotification Action) override {
        if (!Log) return;
        // Indexed by the notification's enum value, so the order of the names must follow the
        // order of the enum.
        static const char* names[] = {"added", "extracting", "deleting"};
        // An added item is complete: its own constructor has run.
        auto* named = dynamic_cast<TNamedItem*>(Item);
        Log->push_back(std::string(names[Action]) + " " + std::to_string(Item->ID()) +
                       (Action == rtl::cnAdded && named ? " " + named->Text : ""));
    }
};

// IDs in index order without separators, so the text is unambiguous only while the IDs have one
// digit.
std::string Ids(const rtl::TCollection& c) {
    std::string s;
    for (int i = 0; i < c.Count(); ++i) s += std::to_string(c[i]->ID());
    return s;
}

} // namespace

TEST(Collection, AddAnnouncesCompleteItemsAndDeleteAnnouncesBeforeAndAfter) {
    std::vector<std::string> log;
    TRecordingCollection items;
    items.Log = &log;
    items.Add();
    items.Add();
    EXPECT_EQ(Ids(items), "01");
    EXPECT_EQ(items[1]->Index(), 1);
    EXPECT_EQ(items[1]->Collection(), &items);
    items.Delete(0);
    // Delete announces "deleting" and then "extracting" for the item, followed by one update for
    // the whole collection.
    EXPECT_EQ(log, (std::vector<std::string>{"added 0 ready", "update all", "added 1 ready", "update all",
                                             "deleting 0", "extracting 0", "update all"}));
    EXPECT_EQ(Ids(items), "1");
    EXPECT_EQ(items.Add()->ID(), 2); // IDs are never reused
}

struct IndexMove {
    int from, to;
    const char* expected;
};

class CollectionIndexMoves : public ::testing::TestWithParam<IndexMove> {};

TEST_P(CollectionIndexMoves, SettingIndexMovesTheItem) {
    const auto& c = GetParam();
    std::vector<std::string> log;
    TRecordingCollection items;
    for (int i = 0; i < 4; ++i) items.Add();
    items.Log = &log;
    items[c.from]->SetIndex(c.to);
    EXPECT_EQ(Ids(items), c.expected);
    // A real move gives exactly one update for the whole collection; setting the index an item
    // already has gives none.
    EXPECT_EQ(log, std::vector<std::string>(c.from == c.to ? 0 : 1, "update all"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CollectionIndexMoves,
                         ::testing::Values(IndexMove{0, 3, "1230"}, IndexMove{3, 0, "3012"},
                                           IndexMove{1, 2, "0213"}, IndexMove{2, 2, "0123"}));

TEST(Collection, RenamingAnItemUpdatesThatItemOnly) {
    std::vector<std::string> log;
    TRecordingCollection items;
    items.Add();
    items.Add();
    items.Log = &log;
    items[1]->SetDisplayName("second");
    EXPECT_EQ(log, std::vector<std::string>{"update 1"});
}

TEST(Collection, BadIndexesRaiseTheListErrorAndChangeNothing) {
    TRecordingCollection items;
    items.Add();
    items.Add();
    // With two items the last valid index is 1. An index past it is refused, not clamped as a
    // component's index is.
    EXPECT_THROW(items[0]->SetIndex(2), rtl::EListError);
    EXPECT_THROW(items.Items(2), rtl::EListError);
    EXPECT_THROW(items.Delete(-1), rtl::EListError);
    EXPECT_THROW(items.Insert(3), rtl::EListError);
    EXPECT_EQ(Ids(items), "01");
    // The new item gets ID 2, so the refused Insert above did not use up an ID.
    EXPECT_EQ(items.Insert(1)->ID(), 2);
    EXPECT_EQ(Ids(items), "021");
}

TEST(Collection, UpdatesWaitForTheOutermostEndUpdate) {
    std::vector<std::string> log;
    TRecordingCollection items;
    items.Log = &log;
    items.BeginUpdate();
    items.BeginUpdate();
    items.Add();
    items.Add();
    items.EndUpdate();
    // Add notifications go out at once even inside the bracket; only the updates are held back,
    // and the inner EndUpdate does not release them.
    EXPECT_EQ(log, (std::vector<std::string>{"added 0 ready", "added 1 ready"}));
    items.EndUpdate();
    EXPECT_EQ(log.back(), "update all");
    log.clear();
    items.Clear();
    // Clear takes the items from the end and announces no "deleting", only "extracting", with a
    // single update at the close.
    EXPECT_EQ(log, (std::vector<std::string>{"extracting 1", "extracting 0", "update all"}));
}

TEST(Collection, ItemsFreedByHandLeaveAndAssignCopies) {
    TFoo foo;
    TRecordingCollection source(&foo), copy;
    EXPECT_EQ(source.Owner(), &foo);
    static_cast<TNamedItem*>(source.Add())->Text = "first";
    static_cast<TNamedItem*>(source.Add())->Text = "second";
    // Deleting an item directly also takes it out of its collection, so the count drops to 1.
    delete source[0];
    ASSERT_EQ(source.Count(), 1);
    // This item must be replaced by Assign, not joined by the copy, so the count below is 1.
    copy.Add();
    copy.Assign(&source);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(static_cast<TNamedItem*>(copy[0])->Text, "second");
    EXPECT_THROW(copy.Assign(&foo), rtl::EConvertError);
}

// ---------------------------------------------------------------------------------------------------

TEST(GenericList, KeepsOrderCapacityAndRaisesOutOfRange) {
    rtl::Generics::TList<int> list;
    list.SetCapacity(256);
    for (int i : {5, 3, 9, 1}) list.Add(i);
    EXPECT_EQ(list.Capacity(), 256);
    list.Delete(1); // later items move down
    EXPECT_EQ(list.List(), (std::vector<int>{5, 9, 1}));
    list.Insert(0, 7);
    // 7, 5, 9, 1 becomes 5, 9, 1, 7: the first entry goes to the last place.
    list.Move(0, 3);
    EXPECT_EQ(list.List(), (std::vector<int>{5, 9, 1, 7}));
    list.Sort();
    EXPECT_EQ(list.List(), (std::vector<int>{1, 5, 7, 9}));
    // The reversed difference sorts downwards to 9, 7, 5, 1, which puts 5 at index 2.
    list.Sort([](const int& a, const int& b) { return b - a; });
    EXPECT_EQ(list.First(), 9);
    EXPECT_EQ(list.Last(), 1);
    EXPECT_EQ(list.IndexOf(5), 2);
    // The generic list raises another exception class than rtl::TList, and its message does not
    // carry the index.
    EXPECT_EQ(MessageOf([&] { list.Items(4); }), "EArgumentOutOfRangeException: Argument out of range");
    EXPECT_THROW(list.Delete(-1), rtl::EArgumentOutOfRangeException);
    EXPECT_THROW(list.Insert(5, 0), rtl::EArgumentOutOfRangeException);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_THROW(list.Last(), rtl::EArgumentOutOfRangeException);
}

TEST(GenericObjectList, FreesRemovedObjectsButNotExtractedOnes) {
    int freed = 0;
    auto* kept = new TCounted(&freed);
    {
        rtl::Generics::TObjectList<TCounted> list;
        list.Add(new TCounted(&freed));
        list.Add(kept);
        list.Add(new TCounted(&freed));
        list.Delete(0);
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(list.Extract(kept), kept);
        EXPECT_EQ(freed, 1);
    }
    // The third object went with the list; the extracted one is still the test's to delete.
    EXPECT_EQ(freed, 2);
    delete kept;
}
