// rtl/Classes.cpp
#include "rtl/Classes.h"

#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "rtl/SaveFile.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <cxxabi.h>
#include <typeinfo>

namespace rtl {

namespace {

// The message with its one number, as the class library formats it: "%d" takes Data (the units above
// pass their own messages in that form).
String Fmt(const char* Msg, intptr_t Data) {
    // Fmt puts Data in only when the message holds a '%', so a plain message such as
    // SDuplicateString passes through as it is and the 0 given with it is dropped.
    const String msg = QString::fromLatin1(Msg);
    if (!msg.contains(u'%')) return msg;
    return Format(msg, {static_cast<int64_t>(Data)});
}

constexpr const char* SListIndexError = "List index out of bounds (%d)";
constexpr const char* SListCapacityError = "List capacity out of bounds (%d)";
constexpr const char* SListCountError = "List count out of bounds (%d)";
constexpr const char* SDuplicateString = "String list does not allow duplicates";
constexpr const char* SSortedListError = "Operation not allowed on sorted list";

// Pascal identifier: a letter or '_' first, then letters, digits or '_' (ASCII, as component names).
bool IsValidIdent(const String& Ident) {
    // Tested first because Ident[0] below needs at least one character.
    if (Ident.isEmpty()) return false;
    auto letter = [](Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    if (!letter(Ident[0].unicode())) return false;
    for (QChar c : Ident)
        if (!letter(c.unicode()) && !(c.unicode() >= u'0' && c.unicode() <= u'9')) return false;
    return true;
}

// Takes out the first match and keeps the order of the rest; an item that is not there is no
// error, which lets callers drop links twice.
template <class V, class T> void EraseOne(V& Vec, T Item) {
    auto it = std::find(Vec.begin(), Vec.end(), Item);
    if (it != Vec.end()) Vec.erase(it);
}

// The class library's quicksort (middle pivot, unstable), with bounds guards so that an inconsistent
// compare function cannot run past the list.
void QuickSortList(std::vector<void*>& List, int L, int R, const TListSortCompare& Compare) {
    // The pivot P is the stored pointer, not its index, so exchanging entries cannot lose it. For
    // L = 0 and R = 4 it is the entry at 2.
    int I;
    do {
        I = L;
        int J = R;
        void* P = List[(L + R) >> 1];
        do {
            while (I < R && Compare(List[I], P) < 0) ++I;
            while (J > L && Compare(List[J], P) > 0) --J;
            // Entries equal to the pivot are exchanged too, and both indices then step on; that
            // step is what makes the inner loop end.
            if (I <= J) {
                if (I != J) std::swap(List[I], List[J]);
                ++I;
                --J;
            }
        } while (I <= J);
        // The left part is sorted by recursion, the right part by going round the outer loop with
        // L = I.
        if (L < J) QuickSortList(List, L, J, Compare);
        L = I;
    } while (I < R);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TObject, TPersistent

String TObject::ClassName() const {
    // The run-time type decides, so a derived class gets its own name without an override. Inside
    // a constructor or destructor it is the class whose constructor or destructor is then running.
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    // When demangling fails, the raw mangled name is used, so there is still some name for
    // messages.
    String name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    // Strip the namespaces (but not those inside template arguments).
    int depth = 0, start = 0;
    // Remembers the place after the last "::" found outside angle brackets: "rtl::TList" gives
    // start 5 and so "TList", while "a::B<c::D>" gives "B<c::D>".
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == u'<')
            ++depth;
        else if (c == u'>')
            --depth;
        else if (depth == 0 && c == u':' && i + 1 < name.size() && name[i + 1] == u':')
            start = i + 2;
    }
    return name.mid(start);
}

bool TObject::ClassNameIs(const String& Name) const {
    return ClassName().compare(Name, Qt::CaseInsensitive) == 0;
}

// The target hands the work to the source's AssignTo. A class that can read the source overrides
// Assign and calls this one for types it does not know, so an unsupported pair ends in
// EConvertError.
void TPersistent::Assign(TPersistent* Source) {
    if (Source)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

// Reached when neither side knew how to copy; the error is raised from the target so that its
// message names both classes.
void TPersistent::AssignTo(TPersistent* Dest) {
    Dest->AssignError(this);
}

// A null Source is reported as "nil", which is how Assign(nullptr) fails.
void TPersistent::AssignError(TPersistent* Source) {
    const String sourceName = Source ? Source->ClassName() : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(sourceName, ClassName()));
}

void TPersistent::DefineProperties(TFiler*) {}

String TPersistent::GetNamePath() const {
    return ClassName();
}

// ---------------------------------------------------------------------------------------------------
// TList

TList::~TList() {
    // In this destructor the virtual Notify resolves to TList's own, which does nothing. A derived
    // list whose Notify has work to do must call Clear in its own destructor, as TObjectList does.
    Clear();
}

// Throws in every case, so the range checks that call it need no return after them.
void TList::Error(const char* Msg, intptr_t Data) {
    throw EListError(Fmt(Msg, Data));
}

// Small lists grow by fixed steps, large ones by a quarter: from 0 the capacity goes 4, 8, 12, 28,
// 44, 60, 76, 95.
void TList::Grow() {
    int delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
    SetCapacity(FCapacity + delta);
}

int TList::Add(void* Item) {
    const int result = Count();
    if (result == FCapacity) Grow();
    FList.push_back(Item);
    // Null entries may be stored, but Notify does not hear of them here, nor when they are
    // deleted.
    if (Item) Notify(Item, lnAdded);
    return result;
}

void TList::Insert(int Index, void* Item) {
    // Index == Count() is allowed and appends.
    if (Index < 0 || Index > Count()) Error(SListIndexError, Index);
    if (Count() == FCapacity) Grow();
    FList.insert(FList.begin() + Index, Item);
    if (Item) Notify(Item, lnAdded);
}

void TList::Delete(int Index) {
    if (Index < 0 || Index >= Count()) Error(SListIndexError, Index);
    void* temp = FList[Index];
    // The entry leaves the list before Notify, so an owning list frees an object that the list no
    // longer holds.
    FList.erase(FList.begin() + Index);
    if (temp) Notify(temp, lnDeleted);
}

// Takes out the first occurrence and gives the index it had, or -1 when there was none.
int TList::Remove(void* Item) {
    const int result = IndexOf(Item);
    if (result >= 0) Delete(result);
    return result;
}

// Gives the pointer back to the caller: the action is lnExtracted, not lnDeleted, so TObjectList
// does not free the object.
void* TList::Extract(void* Item) {
    const int i = IndexOf(Item);
    if (i < 0) return nullptr;
    void* result = FList[i];
    FList.erase(FList.begin() + i);
    Notify(result, lnExtracted);
    return result;
}

void TList::Clear() {
    // The count must go to 0 first, since SetCapacity refuses a capacity below the count.
    SetCount(0);
    SetCapacity(0);
}

int TList::IndexOf(void* Item) const {
    auto it = std::find(FList.begin(), FList.end(), Item);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TList::Exchange(int Index1, int Index2) {
    if (Index1 < 0 || Index1 >= Count()) Error(SListIndexError, Index1);
    if (Index2 < 0 || Index2 >= Count()) Error(SListIndexError, Index2);
    std::swap(FList[Index1], FList[Index2]);
}

// NewIndex is the place the entry has afterwards. Moving 0 to 2 in A B C D first leaves B C D,
// then gives B C A D. The entry stays in the list as a whole, so Notify is not called.
void TList::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex) return;
    // Both indices are checked before the erase, so a bad one cannot cost the list an entry.
    if (NewIndex < 0 || NewIndex >= Count()) Error(SListIndexError, NewIndex);
    if (CurIndex < 0 || CurIndex >= Count()) Error(SListIndexError, CurIndex);
    void* item = FList[CurIndex];
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, item);
}

void TList::Sort(const TListSortCompare& Compare) {
    if (Count() < 2 || !Compare) return;
    QuickSortList(FList, 0, Count() - 1, Compare);
}

// Closes the gaps left by null entries and keeps the order of the others. Nulls are not announced,
// and FCapacity stays as it was.
void TList::Pack() {
    FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end());
}

int TList::RemoveIf(const TListRemovePredicate& Remove) {
    std::vector<void*> removed;
    // The count is fixed here, so the predicate must not add or remove entries of this list
    // itself.
    const size_t count = FList.size();
    size_t kept = 0, i = 0;
    // Once the list has closed up, the removed entries are announced; when Remove throws, the entries
    // it has not been asked about stay.
    const auto closeUp = [&] {
        // After a full pass i equals count, so nothing moves and the tail is cut. If Remove throws
        // at d in a b c d after picking b, kept is 2 and i is 3: d moves to 2 and the size becomes
        // 3, giving a c d.
        std::move(FList.begin() + i, FList.end(), FList.begin() + kept);
        FList.resize(kept + (count - i));
        for (void* item : removed)
            if (item) Notify(item, lnDeleted);
    };
    try {
        for (; i < count; ++i) {
            void* item = FList[i];
            if (Remove(item))
                removed.push_back(item);
            else
                FList[kept++] = item;
        }
    } catch (...) {
        closeUp();
        throw;
    }
    closeUp();
    return static_cast<int>(removed.size());
}

void* TList::First() const {
    // On an empty list this raises the index error rather than giving null; Last does the same
    // through index -1.
    return Items(0);
}

void* TList::Last() const {
    return Items(Count() - 1);
}

TList* TList::Expand() {
    if (Count() == FCapacity) Grow();
    return this;
}

// Copies the pointers, not what they point to. Assigning a list to itself must stop here, because
// Clear would empty the source as well.
void TList::Assign(TList* Source) {
    if (!Source || Source == this) return;
    Clear();
    SetCapacity(Source->Capacity());
    for (void* item : Source->FList) Add(item);
}

void TList::SetCount(int NewCount) {
    if (NewCount < 0) Error(SListCountError, NewCount);
    if (NewCount > FCapacity) SetCapacity(NewCount);
    if (NewCount > Count()) {
        // New places are filled with null, and Notify is not called for them.
        FList.resize(NewCount, nullptr);
    } else {
        // Goes from the end, so each Delete shifts nothing, and an owning list frees each object
        // on the way.
        for (int i = Count() - 1; i >= NewCount; --i) Delete(i);
    }
}

void TList::SetCapacity(int NewCapacity) {
    if (NewCapacity < Count()) Error(SListCapacityError, NewCapacity);
    // FCapacity is kept apart from the vector's own capacity, since reserve may allocate more and
    // does not give memory back. Grow and Capacity go by this number.
    FCapacity = NewCapacity;
    if (NewCapacity == 0)
        FList.shrink_to_fit();
    else
        FList.reserve(NewCapacity);
}

void* TList::Items(int Index) const {
    if (Index < 0 || Index >= Count()) Error(SListIndexError, Index);
    return FList[Index];
}

void TList::SetItems(int Index, void* Item) {
    if (Index < 0 || Index >= Count()) Error(SListIndexError, Index);
    void* temp = FList[Index];
    // Without this test an owning list would free the very object it keeps in the slot.
    if (temp == Item) return;
    // The slot takes the new pointer before the old one is announced, so an object being freed is
    // no longer reachable through it.
    FList[Index] = Item;
    if (temp) Notify(temp, lnDeleted);
    if (Item) Notify(Item, lnAdded);
}

void TList::Notify(void*, TListNotification) {}

TObjectList::~TObjectList() {
    Clear(); // while Notify still frees
}

void TObjectList::Notify(void* Ptr, TListNotification Action) {
    // Entries must have gone in as TObject pointers, because the cast from void* does no
    // adjusting. Only lnDeleted frees; extracted objects stay with the caller.
    if (FOwnsObjects && Action == lnDeleted) delete static_cast<TObject*>(Ptr);
    TList::Notify(Ptr, Action);
}

// ---------------------------------------------------------------------------------------------------
// TComponent

TComponent::TComponent(TComponent* AOwner) {
    // Runs while only the TComponent part of the new object exists, so the owner's Notification
    // with opInsert must not use it as its derived class yet.
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // The order matters: the whole tree is marked csDestroying first, then the linked components
    // outside are told, then the owned ones are freed, and the owner lets go last. When the owner
    // itself is freeing this component, FOwner is already null and the last step is skipped.
    Destroying();
    RemoveFreeNotifications();
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount()) TList::Error(SListIndexError, Index);
    return FComponents[Index];
}

int TComponent::ComponentIndex() const {
    // Without an owner there is no position; SetComponentIndex relies on the -1 to stay away from
    // a null FOwner.
    if (!FOwner) return -1;
    auto& list = FOwner->FComponents;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::SetComponentIndex(int Value) {
    const int current = ComponentIndex();
    if (current < 0) return;
    auto& list = FOwner->FComponents;
    // An index out of range is brought to the nearest end instead of raising an error: with three
    // components, 10 becomes 2.
    Value = std::clamp(Value, 0, static_cast<int>(list.size()) - 1);
    if (Value == current) return;
    list.erase(list.begin() + current);
    list.insert(list.begin() + Value, this);
}

TComponent* TComponent::FindComponent(const String& AName) const {
    // Unnamed components all have the empty name, so a search for it must not find one of them.
    if (AName.isEmpty()) return nullptr;
    for (TComponent* c : FComponents)
        if (c->FName.compare(AName, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

void TComponent::SetName(const String& NewName) {
    // Compared exactly, so a change of case only, as from "button1" to "Button1", still goes
    // through.
    if (FName == NewName) return;
    if (!NewName.isEmpty() && !IsValidIdent(NewName))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(NewName));
    // The owner is asked because it knows the sibling names. A refusal is an exception before
    // ChangeName, so the old name stays.
    if (FOwner)
        FOwner->ValidateRename(this, FName, NewName);
    else
        ValidateRename(nullptr, FName, NewName);
    ChangeName(NewName);
}

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
    // Names that differ only in case skip the search, which would otherwise find the component
    // being renamed and refuse it.
    if (AComponent && CurName.compare(NewName, Qt::CaseInsensitive) != 0 && AComponent->FOwner == this &&
        FindComponent(NewName))
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(NewName));
    // While designing, the question goes on up the chain of owners, so an outer owner can refuse
    // the name too.
    if (FComponentState.Contains(csDesigning) && FOwner) FOwner->ValidateRename(AComponent, CurName, NewName);
}

void TComponent::ValidateInsert(TComponent*) {}

void TComponent::ValidateContainer(TComponent* AComponent) {
    // Turns the question round so that the component can refuse its new owner by throwing.
    AComponent->ValidateInsert(this);
}

void TComponent::SetSubComponent(bool IsSubComponent) {
    if (IsSubComponent)
        FComponentStyle.Include(csSubComponent);
    else
        FComponentStyle.Exclude(csSubComponent);
}

void TComponent::InsertComponent(TComponent* AComponent) {
    // A component already owned here is left alone, so its place in the list does not change.
    if (!AComponent || AComponent == this || AComponent->FOwner == this) return;
    // Asked before the old owner lets go, so a refusal leaves the ownership as it was.
    AComponent->ValidateContainer(this);
    if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
    ValidateRename(AComponent, QString(), AComponent->FName);
    Insert(AComponent);
    if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
    // Sent after the insert, so the new component is among those that hear of it.
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->FOwner != this) return;
    ValidateRename(AComponent, AComponent->FName, QString());
    // Sent while the component is still in the list and still has its owner, so overrides can look
    // at both; only then does Remove cut the link.
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    // While this owner is reading, a new component joins the running load, so EndLoading will call
    // its Loaded. One that already has csLoading belongs to a load and is not entered twice.
    if (FLoaded && FComponentState.Contains(csReading) && !AComponent->FComponentState.Contains(csLoading)) {
        AComponent->FComponentState += TComponentState{csLoading, csReading};
        FLoaded->push_back(AComponent);
    }
}

void TComponent::Remove(TComponent* AComponent) {
    EraseOne(FComponents, AComponent);
    // Also leaves the load list, so that EndLoading does not call Loaded on a component that has
    // been freed.
    if (FLoaded) EraseOne(*FLoaded, AComponent);
    AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* instance = FComponents.back();
        // Components that asked for free notification go through RemoveComponent, which tells the
        // siblings; the others are unlinked quietly, saving a round of calls. Taking the last one
        // each time also copes with a list that changes on the way.
        if (instance->FComponentState.Contains(csFreeNotification) ||
            (FComponentState.Contains(csDesigning) && FComponentState.Contains(csInline)))
            RemoveComponent(instance);
        else
            Remove(instance);
        // A Notification override may have taken the component out already; then it is not ours.
        if (instance->FOwner == nullptr) delete instance;
    }
}

void TComponent::Destroying() {
    // The flag stops a second pass over the tree when the destructor comes here after the owner
    // has already marked it.
    if (FComponentState.Contains(csDestroying)) return;
    FComponentState.Include(csDestroying);
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    // Components with the same owner need no link, since the owner's Notification reaches them
    // all; for them the csFreeNotification flag below is enough to make DestroyComponents announce
    // the removal.
    if (!FOwner || AComponent->FOwner != FOwner) {
        if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
            FFreeNotifies.push_back(AComponent);
            // The link is made in both directions, so whichever goes first can tell the other. The
            // call back from there finds this entry already in the list, which ends the recursion.
            AComponent->FreeNotification(this);
        }
    }
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent) return;
    // Both directions go together; a link left on one side would later lead to a freed component.
    RemoveNotification(AComponent);
    AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
    EraseOne(FFreeNotifies, AComponent);
}

void TComponent::RemoveFreeNotifications() {
    // Both links go before the receiver hears of it, so an override that does not call the inherited
    // Notification cannot leave a pointer to this component behind.
    while (!FFreeNotifies.empty()) {
        // Read anew from the end on each round, because a receiver's Notification may drop other
        // links in the meantime.
        TComponent* receiver = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        receiver->RemoveNotification(this);
        receiver->Notification(this, opRemove);
    }
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // A component being removed is dropped from the links first. An override should call the
    // inherited method, or this and the passing on to the owned components are lost.
    if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
    int i = ComponentCount() - 1;
    while (i >= 0) {
        FComponents[i]->Notification(AComponent, Operation);
        --i;
        // An override may remove several components at once. If i has become 3 and only two are
        // left, it goes on at 1 instead of reading past the end.
        if (i >= ComponentCount()) i = ComponentCount() - 1;
    }
}

void TComponent::BeginLoading() {
    // A second call during a running load changes nothing, so the list of that load is kept.
    if (FLoaded) return;
    FLoaded = std::make_unique<std::vector<TComponent*>>();
    FComponentState += TComponentState{csLoading, csReading};
    // Components that exist already take part as well; Insert enters those that come while
    // reading.
    for (TComponent* c : FComponents) {
        if (c->FComponentState.Contains(csLoading)) continue;
        c->FComponentState += TComponentState{csLoading, csReading};
        FLoaded->push_back(c);
    }
}

void TComponent::EndLoading() {
    if (!FLoaded) return;
    // A copy is walked, because a Loaded override may create or free components and so change
    // FLoaded.
    const std::vector<TComponent*> loaded = *FLoaded;
    // csReading goes off everywhere before the first Loaded runs, so each override finds the whole
    // group read.
    FComponentState.Exclude(csReading);
    for (TComponent* c : loaded) c->FComponentState.Exclude(csReading);
    // Components created from here on (csReading is off) are not part of this load; components freed
    // meanwhile leave FLoaded.
    auto stillLoading = [this](TComponent* c) {
        return FLoaded && std::find(FLoaded->begin(), FLoaded->end(), c) != FLoaded->end();
    };
    // Clears FLoaded on the way out even when a Loaded override throws; otherwise the next
    // BeginLoading would return at once.
    struct Reset {
        TComponent* Self;
        ~Reset() { Self->FLoaded.reset(); }
    } reset{this};
    // This component comes first, then the others in the order they were entered.
    Loaded();
    for (TComponent* c : loaded)
        if (stillLoading(c)) c->Loaded();
}

void TComponent::Loaded() {
    // The base method is what clears csLoading, so an override must call it or the component stays
    // marked as loading.
    FComponentState.Exclude(csLoading);
}

void TComponent::ReadState(TReader*) {}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
    if (Value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
    if (SetChildren)
        for (TComponent* c : FComponents) c->SetDesigning(Value);
}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}
void TComponent::SetChildOrder(TComponent*, int) {}
void TComponent::SetParentComponent(TComponent*) {}

String TComponent::GetNamePath() const {
    return FName;
}

// ---------------------------------------------------------------------------------------------------
// TCollectionItem, TCollection

TCollectionItem::TCollectionItem(TCollection* Collection) {
    // The item enters the collection here, before the derived constructors have run.
    // TCollection::Add therefore holds back its announcement until the object is complete.
    SetCollection(Collection);
}

TCollectionItem::~TCollectionItem() {
    // Deleting an item is enough to take it out of its collection; the loops that delete
    // FItems.back() depend on this to come to an end.
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* Value) {
    if (FCollection == Value) return;
    // RemoveItem sets FCollection to null and InsertItem sets it to the new collection, so an item
    // is in one list at most. The move also gives it a new ID.
    if (FCollection) FCollection->RemoveItem(this);
    if (Value) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (!FCollection) return -1;
    auto& items = FCollection->FItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
    const int current = Index();
    if (current < 0 || current == Value) return;
    auto& items = FCollection->FItems;
    // Unlike SetComponentIndex, a position out of range is an error, raised before the item is
    // taken out.
    if (Value < 0 || Value >= static_cast<int>(items.size())) TList::Error(SListIndexError, Value);
    items.erase(items.begin() + current);
    items.insert(items.begin() + Value, this);
    Changed(true);
}

String TCollectionItem::GetDisplayName() const {
    return ClassName();
}

void TCollectionItem::SetDisplayName(const String&) {
    // The base class keeps no display name, so the text is dropped and only the change is
    // reported.
    Changed(false);
}

String TCollectionItem::GetNamePath() const {
    if (!FCollection) return ClassName();
    // The position is part of the path: the third item of a collection whose path is "Columns"
    // gives "Columns[2]".
    return QStringLiteral("%1[%2]").arg(FCollection->GetNamePath()).arg(Index());
}

void TCollectionItem::Changed(bool AllItems) {
    // A null argument to Update means that the collection as a whole changed, an item means that
    // one alone. Between BeginUpdate and EndUpdate nothing is sent.
    if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

TPersistent* TCollectionItem::GetOwner() const {
    return FCollection;
}

TCollection::TCollection(TCollectionItemClass ItemClass) : FItemClass(std::move(ItemClass)) {
    // A class description without a factory falls back to plain TCollectionItem, so Add can call
    // Create without a test.
    if (!FItemClass.Create) FItemClass = TCollectionItemClass::Of<TCollectionItem>();
}

TCollection::~TCollection() {
    FUpdateCount = 1; // no Update calls while the items go
    while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Add() {
    // An item's constructor may itself add items to this collection. Each Add therefore puts the
    // outer pending item aside and brings it back afterwards.
    TCollectionItem* const outer = FPending;
    FPending = nullptr;
    ++FAdding;
    TCollectionItem* item = nullptr;
    try {
        // The item joins the list in its constructor (so that it can use its collection there);
        // it is announced (Notify, Update) only when it is complete.
        item = FItemClass.Create(this);
    } catch (...) {
        // The base destructor has already taken the half-built item out of the list; only the
        // state of the outer Add is left to restore.
        --FAdding;
        FPending = outer;
        throw;
    }
    --FAdding;
    // True only if this item went through InsertItem as the pending one and is still there; one
    // that left again during its construction is not announced.
    const bool announce = item && FPending == item;
    FPending = outer;
    if (!item) throw EInvalidOperation(QStringLiteral("The item class made no item"));
    // A factory may return an item that did not join this collection. SetCollection puts it in,
    // and InsertItem sees to the announcement.
    if (item->FCollection != this) {
        item->SetCollection(this);
    } else if (announce) {
        SetItemName(item);
        Notify(item, cnAdded);
        Changed();
    }
    return item;
}

TCollectionItem* TCollection::Insert(int Index) {
    // Checked before Add, so a bad index leaves no extra item at the end.
    if (Index < 0 || Index > Count()) TList::Error(SListIndexError, Index);
    TCollectionItem* item = Add();
    // The item is announced at the end of the list and then moved, so Update can run twice unless
    // the caller holds an update open.
    item->SetIndex(Index);
    return item;
}

void TCollection::Delete(int Index) {
    TCollectionItem* item = Items(Index);
    // The item is still whole and in the list here. The delete that follows sends cnExtracting as
    // well, through RemoveItem, whereas Clear sends cnExtracting without cnDeleting.
    Notify(item, cnDeleting);
    delete item;
}

void TCollection::Clear() {
    if (FItems.empty()) return;
    // Holds Update back, so however many items go, it runs once at the end; the guard closes the
    // update even if something throws.
    BeginUpdate();
    struct End {
        TCollection* Self;
        ~End() { Self->EndUpdate(); }
    } end{this};
    while (!FItems.empty()) delete FItems.back();
}

void TCollection::BeginUpdate() {
    ++FUpdateCount;
}

void TCollection::EndUpdate() {
    // The count does not go below 0, and an EndUpdate too many still calls Update.
    if (FUpdateCount > 0) --FUpdateCount;
    Changed();
}

void TCollection::Changed() {
    if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Update(TCollectionItem*) {}
void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}
void TCollection::SetItemName(TCollectionItem*) {}

// The ID stays with an item while its index changes, as InsertItem gives it out from a rising
// counter; hence a search and not an index.
TCollectionItem* TCollection::FindItemID(int ID) const {
    for (TCollectionItem* item : FItems)
        if (item->FID == ID) return item;
    return nullptr;
}

void TCollection::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TCollection*>(Source);
    if (!source) {
        // The base method lets the source try its AssignTo and raises EConvertError when that
        // fails or Source is null.
        TPersistent::Assign(Source);
        return;
    }
    if (source == this) return;
    BeginUpdate();
    struct End {
        TCollection* Self;
        ~End() { Self->EndUpdate(); }
    } end{this};
    Clear();
    // The items are made by this collection's own item class and then copy from the source's
    // items. The item class must therefore support Assign from them, or its exception comes out
    // with the collection partly filled.
    for (TCollectionItem* item : source->FItems) Add()->Assign(item);
}

void TCollection::SetCapacity(int Value) {
    if (Value > Count()) FItems.reserve(Value);
}

TCollectionItem* TCollection::Items(int Index) const {
    if (Index < 0 || Index >= Count()) TList::Error(SListIndexError, Index);
    return FItems[Index];
}

void TCollection::InsertItem(TCollectionItem* Item) {
    FItems.push_back(Item);
    // List, owner and ID are all set before any hook runs, so SetItemName and Notify see a
    // complete membership.
    Item->FCollection = this;
    Item->FID = FNextID++;
    // Only the first item to come in during Add is held back; others that the constructor puts in
    // directly are announced at once.
    if (FAdding > 0 && !FPending) {
        FPending = Item; // Add announces it
        return;
    }
    // Named before Notify, so listeners find the name in place.
    SetItemName(Item);
    Notify(Item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
    // An item whose construction failed or was undone during Add was not announced, so its leaving
    // is kept quiet too.
    const bool announced = Item != FPending;
    if (!announced) FPending = nullptr;
    if (announced) Notify(Item, cnExtracting);
    EraseOne(FItems, Item);
    Item->FCollection = nullptr;
    if (announced) Changed();
}

// ---------------------------------------------------------------------------------------------------
// TStrings

namespace {

// Runs EndUpdate when the scope ends, so an exception in the middle leaves no open update.
class TUpdateScope {
public:
    explicit TUpdateScope(TStrings* S) : FStrings(S) { FStrings->BeginUpdate(); }
    ~TUpdateScope() { FStrings->EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TStrings* FStrings;
};

bool IsBlank(QChar C) {
    // Tab, line breaks and the other control characters up to the space all count as blanks.
    return C.unicode() <= u' ';
}

// Reads a quoted item at Value[Pos] (which is the quote): doubled quotes become one, the closing
// quote ends it (a missing one takes the rest). Pos moves past what was read.
String ExtractQuoted(const String& Value, int& Pos, QChar Quote) {
    String result;
    const int n = Value.size();
    // Steps over the opening quote. For "a""b",c from position 0 the result is a"b and Pos ends at
    // 6, on the comma.
    ++Pos;
    while (Pos < n) {
        const QChar c = Value[Pos];
        if (c == Quote) {
            if (Pos + 1 < n && Value[Pos + 1] == Quote) {
                result += Quote;
                Pos += 2;
                continue;
            }
            ++Pos;
            return result;
        }
        result += c;
        ++Pos;
    }
    return result;
}

String Quoted(const String& S, QChar Quote) {
    // The reverse of ExtractQuoted: a"b becomes "a""b".
    String result(Quote);
    for (QChar c : S) {
        result += c;
        if (c == Quote) result += c;
    }
    result += Quote;
    return result;
}

} // namespace

TStrings::TStrings() = default;

TStrings::~TStrings() {
    // Setting both to null frees the copies that KeepEncoding made.
    KeepEncoding(FEncoding, nullptr);
    KeepEncoding(FDefaultEncoding, nullptr);
}

// The list keeps its own copy of a caller's encoding, so the caller may free theirs.
void TStrings::KeepEncoding(TEncoding*& Field, TEncoding* Value) {
    if (Field == Value) return;
    TEncoding* old = Field;
    // Standard encodings are shared and kept as they are; others are cloned. The old one is freed
    // only afterwards, so if Clone throws the field keeps what it had.
    Field = (!Value || TEncoding::IsStandardEncoding(Value)) ? Value : Value->Clone();
    if (old) TEncoding::FreeEncoding(old);
}

void TStrings::SetDefaultEncoding(TEncoding* Value) {
    KeepEncoding(FDefaultEncoding, Value);
}

void TStrings::Error(const char* Msg, intptr_t Data) {
    throw EStringListError(Fmt(Msg, Data));
}

int TStrings::Add(const String& S) {
    const int result = Count();
    Insert(result, S);
    return result;
}

int TStrings::AddObject(const String& S, TObject* AObject) {
    const int result = Add(S);
    PutObject(result, AObject);
    return result;
}

void TStrings::InsertObject(int Index, const String& S, TObject* AObject) {
    Insert(Index, S);
    PutObject(Index, AObject);
}

void TStrings::Put(int Index, const String& S) {
    // Read before Delete, because the object belongs to the line and has to go back in with the
    // new text.
    TObject* object = GetObject(Index);
    TUpdateScope update(this);
    Delete(Index);
    InsertObject(Index, S, object);
}

void TStrings::Exchange(int Index1, int Index2) {
    TUpdateScope update(this);
    // Text and object of the first line are saved, since the next two calls overwrite them.
    const String s = Get(Index1);
    TObject* o = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, s);
    PutObject(Index2, o);
}

int TStrings::RemoveIf(const TStringsRemovePredicate& Remove) {
    TUpdateScope update(this);
    const int count = Count();
    int kept = 0, i = 0;
    // The kept lines move up, the removed ones gather behind them and go from the end, which moves
    // nothing; when Remove throws, the lines it picked so far go all the same.
    try {
        for (; i < count; ++i) {
            if (Remove(Get(i), GetObject(i))) continue;
            // In a x b y with x and y to go, b changes places with x, giving a b x y with kept at
            // 2; the deletes then take 3 and 2.
            if (kept != i) Exchange(kept, i);
            ++kept;
        }
    } catch (...) {
        // The line at i, on which Remove threw, and those behind it stay; only the picked ones
        // between kept and i - 1 go.
        for (int k = i - 1; k >= kept; --k) Delete(k);
        throw;
    }
    for (int k = count - 1; k >= kept; --k) Delete(k);
    return count - kept;
}

void TStrings::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex) return;
    // Both checked first: a failed insert must not lose the line taken out.
    if (CurIndex < 0 || CurIndex >= Count()) Error(SListIndexError, CurIndex);
    if (NewIndex < 0 || NewIndex >= Count()) Error(SListIndexError, NewIndex);
    TUpdateScope update(this);
    const String s = Get(CurIndex);
    TObject* o = GetObject(CurIndex);
    PutObject(CurIndex, nullptr); // an owning list must not free it
    Delete(CurIndex);
    InsertObject(NewIndex, s, o);
}

int TStrings::IndexOf(const String& S) const {
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (CompareStrings(Get(i), S) == 0) return i;
    return -1;
}

int TStrings::IndexOfName(const String& Name) const {
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const String s = Get(i);
        const int p = s.indexOf(FNameValueSeparator);
        // The name is what stands before the first separator, so "a=b=c" has the name a. Lines
        // without a separator have no name and are skipped.
        if (p >= 0 && CompareStrings(s.left(p), Name) == 0) return i;
    }
    return -1;
}

int TStrings::IndexOfObject(TObject* AObject) const {
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (GetObject(i) == AObject) return i;
    return -1;
}

void TStrings::AddStrings(TStrings* Strings) {
    if (!Strings) return;
    TUpdateScope update(this);
    const int n = Strings->Count(); // fixed first: adding a list to itself doubles it once
    for (int i = 0; i < n; ++i) AddObject(Strings->Get(i), Strings->GetObject(i));
}

void TStrings::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TStrings*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    if (source == this) return;
    TUpdateScope update(this);
    // Cleared before the settings are taken over and the lines added. The objects come along as
    // the same pointers, not as copies.
    Clear();
    KeepEncoding(FDefaultEncoding, source->FDefaultEncoding);
    KeepEncoding(FEncoding, source->FEncoding);
    FLineBreak = source->FLineBreak;
    FDelimiter = source->FDelimiter;
    FQuoteChar = source->FQuoteChar;
    FNameValueSeparator = source->FNameValueSeparator;
    FStrictDelimiter = source->FStrictDelimiter;
    FWriteBOM = source->FWriteBOM;
    AddStrings(source);
}

bool TStrings::Equals(TStrings* Strings) const {
    if (!Strings) return false;
    const int n = Count();
    if (n != Strings->Count()) return false;
    for (int i = 0; i < n; ++i)
        if (Get(i) != Strings->Get(i)) return false;
    return true;
}

void TStrings::BeginUpdate() {
    // Called before the count rises, because TStringList's Changing stays silent unless the count
    // is 0.
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    if (FUpdateCount <= 0) return;
    // Lowered first, for the same reason: the closing SetUpdateState must find the count at 0 for
    // OnChange to fire. Nested updates thus give one pair of events.
    --FUpdateCount;
    if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetCapacity(int) {}

int TStrings::CompareStrings(const String& S1, const String& S2) const {
    return AnsiCompareText(S1, S2);
}

String TStrings::Names(int Index) const {
    const String s = Get(Index);
    const int p = s.indexOf(FNameValueSeparator);
    return p >= 0 ? s.left(p) : String();
}

String TStrings::Values(const String& Name) const {
    const int i = IndexOfName(Name);
    if (i < 0) return String();
    const String s = Get(i);
    // Cuts at the first separator only, so the value of "a=b=c" is "b=c". An empty result may mean
    // an absent name or an empty value.
    return s.mid(s.indexOf(FNameValueSeparator) + 1);
}

void TStrings::SetValues(const String& Name, const String& Value) {
    const int i = IndexOfName(Name);
    // An empty value means removal, so a line with a name and no value cannot be made this way.
    if (Value.isEmpty()) {
        if (i >= 0) Delete(i);
        return;
    }
    const String line = Name + FNameValueSeparator + Value;
    // A new name is added whole (not as an empty line filled in afterwards, which a sorted list
    // would refuse after having taken the empty line).
    if (i < 0)
        Add(line);
    else
        Put(i, line);
}

String TStrings::ValueFromIndex(int Index) const {
    // A negative index, as a failed search gives, yields an empty value and no error.
    if (Index < 0) return String();
    const String s = Get(Index);
    const int p = s.indexOf(FNameValueSeparator);
    return p >= 0 ? s.mid(p + 1) : String();
}

void TStrings::SetValueFromIndex(int Index, const String& Value) {
    if (Value.isEmpty()) {
        if (Index >= 0) Delete(Index);
        return;
    }
    // A negative index with a value adds a line that has an empty name.
    if (Index < 0)
        Add(FNameValueSeparator + Value);
    else
        Put(Index, Names(Index) + FNameValueSeparator + Value);
}

String TStrings::GetTextStr() const {
    String result;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        result += Get(i);
        // The last line gets its break too: a and b give two breaks. SetTextStr does not make an
        // extra line of it.
        result += FLineBreak;
    }
    return result;
}

void TStrings::SetTextStr(const String& Value) {
    TUpdateScope update(this);
    Clear();
    const int n = Value.size();
    int i = 0;
    // With the Windows line break set, a lone CR, a lone LF and the pair each end one line, so
    // text from other systems splits as well: "a\rb\nc\r\nd" gives four lines.
    if (FLineBreak == u"\r\n") {
        while (i < n) {
            const int start = i;
            while (i < n && Value[i] != u'\r' && Value[i] != u'\n') ++i;
            Add(Value.mid(start, i - start));
            // CR and then LF are stepped over as one break; two LFs in a row still give an empty
            // line between them.
            if (i < n && Value[i] == u'\r') ++i;
            if (i < n && Value[i] == u'\n') ++i;
        }
    } else if (FLineBreak.isEmpty()) {
        // Without a line break there is nothing to split at, so the text becomes a single line.
        if (n > 0) Add(Value);
    } else {
        while (i < n) {
            // Any other break must match exactly. With ";" the text "a;b;" gives a and b, as the
            // loop ends when i reaches the end.
            const int p = Value.indexOf(FLineBreak, i);
            if (p < 0) {
                Add(Value.mid(i));
                break;
            }
            Add(Value.mid(i, p - i));
            i = p + FLineBreak.size();
        }
    }
}

String TStrings::GetDelimited(Char ADelimiter, Char AQuoteChar, bool AStrict) const {
    const int n = Count();
    // One empty line is written as a pair of quotes, since empty text would read back as no lines
    // at all.
    if (n == 1 && Get(0).isEmpty()) return String(QChar(AQuoteChar)) + QChar(AQuoteChar);
    String result;
    for (int i = 0; i < n; ++i) {
        String s = Get(i);
        bool quote = false;
        for (QChar c : s) {
            // Quotes are needed where SetDelimited would otherwise split or misread the item: a
            // and b with a space between are quoted when not strict, and left bare when strict.
            if (c == QChar(AQuoteChar) || c == QChar(ADelimiter) || (!AStrict && IsBlank(c))) {
                quote = true;
                break;
            }
        }
        if (i > 0) result += QChar(ADelimiter);
        result += quote && AQuoteChar != 0 ? Quoted(s, QChar(AQuoteChar)) : s;
    }
    return result;
}

void TStrings::SetDelimited(const String& Value, Char ADelimiter, Char AQuoteChar, bool AStrict) {
    TUpdateScope update(this);
    Clear();
    const QChar delimiter(ADelimiter), quote(AQuoteChar);
    const int n = Value.size();
    int i = 0;
    // When not strict, blanks around items are dropped and also separate them, so "a b" gives two
    // items; when strict, they belong to the text.
    auto skipBlanks = [&] {
        if (!AStrict)
            while (i < n && IsBlank(Value[i])) ++i;
    };
    skipBlanks();
    while (i < n) {
        // A quote character of 0 turns quoting off.
        if (Value[i] == quote && AQuoteChar != 0) {
            Add(ExtractQuoted(Value, i, quote));
        } else {
            const int start = i;
            while (i < n && (AStrict || !IsBlank(Value[i])) && Value[i] != delimiter) ++i;
            Add(Value.mid(start, i - start));
        }
        skipBlanks();
        // Two delimiters in a row give an empty item between them: "a,,b" makes three. A blank
        // alone needs no delimiter to start the next item.
        if (i < n && Value[i] == delimiter) {
            if (i + 1 == n) Add(String()); // a delimiter at the very end gives a last, empty item
            ++i;
            skipBlanks();
        }
    }
}

String TStrings::CommaText() const {
    return GetDelimited(u',', u'"', false);
}

void TStrings::SetCommaText(const String& Value) {
    SetDelimited(Value, u',', u'"', false);
}

String TStrings::DelimitedText() const {
    return GetDelimited(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(const String& Value) {
    SetDelimited(Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::LoadFromFile(const String& FileName, TEncoding* Encoding) {
    // Others may go on reading the file while it is open here, but not write to it.
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream, Encoding);
}

void TStrings::LoadFromStream(TStream* Stream, TEncoding* Encoding) {
    TUpdateScope update(this);
    // Reads from the current position to the end, not the whole stream.
    const int64_t size = std::max<int64_t>(0, Stream->Size() - Stream->Position());
    TBytes buffer(static_cast<size_t>(size));
    const int64_t got = size > 0 ? Stream->Read(buffer.data(), size) : 0;
    // Cut to what really arrived, so a short read does not leave zero bytes to be decoded as text.
    buffer.resize(static_cast<size_t>(std::max<int64_t>(0, got)));
    TEncoding* used = Encoding;
    String text;
    if (!Encoding && FDefaultEncoding) {
        // An explicit default replaces the detection rule for text without a BOM.
        int preamble = TEncoding::GetBufferEncoding(buffer, used, FDefaultEncoding);
        text = used->GetString(buffer, static_cast<size_t>(preamble), buffer.size() - preamble);
    } else {
        text = DecodeText(buffer, Encoding, &used);
    }
    // The encoding found is remembered, and SaveToStream uses it when none is given, so a loaded
    // text is saved as it came.
    KeepEncoding(FEncoding, used);
    SetTextStr(text);
}

void TStrings::SaveToFile(const String& FileName, TEncoding* Encoding) {
    TBytesStream data;
    // The text is encoded in memory in full first, so an encoding error comes before the file is
    // touched.
    SaveToStream(&data, Encoding);
    // Replaced through a temporary file in the same folder, so a failed write leaves the old file.
    ReplaceFileBytes(FileName, QByteArray(static_cast<const char*>(data.Memory()), qsizetype(data.Size())));
}

void TStrings::SaveToStream(TStream* Stream, TEncoding* Encoding) {
    // The order of choice is the caller's encoding, the one of the last load, the list's default,
    // and then the general default.
    if (!Encoding) Encoding = FEncoding;
    if (!Encoding) Encoding = FDefaultEncoding ? FDefaultEncoding : TEncoding::Default();
    const String text = GetTextStr();
    const TBytes bytes = Encoding->GetBytes(text);
    // No bytes for text that is not empty means that it could not be encoded. This is raised
    // before anything is written, the byte order mark included.
    if (bytes.empty() && !text.isEmpty())
        throw EEncodingError(QStringLiteral(
            "No mapping for the Unicode character exists in the target multi-byte code page."));
    if (FWriteBOM) {
        const TBytes preamble = Encoding->GetPreamble();
        if (!preamble.empty()) Stream->WriteBuffer(preamble.data(), static_cast<int64_t>(preamble.size()));
    }
    if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// ---------------------------------------------------------------------------------------------------
// TStringList

TStringList::TStringList(TDuplicates QueryDuplicates, bool QuerySorted, bool QueryCaseSensitive)
    : FSorted(QuerySorted), FDuplicates(QueryDuplicates), FCaseSensitive(QueryCaseSensitive) {}

TStringList::~TStringList() {
    // The handlers go first, so nothing is called from a list that is being destroyed.
    OnChange = nullptr;
    OnChanging = nullptr;
    std::vector<TStringItem> items;
    // The list is emptied before the objects are freed, so an object's destructor that looks into
    // it finds no pointers to freed objects.
    items.swap(FList);
    if (FOwnsObjects)
        for (auto& item : items) delete item.FObject;
}

void TStringList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count()) Error(SListIndexError, Index);
}

void TStringList::Changed() {
    // Silent during an update; BeginUpdate and EndUpdate then fire OnChanging and OnChange once
    // for the whole group.
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool Updating) {
    if (Updating)
        Changing();
    else
        Changed();
}

String TStringList::Get(int Index) const {
    CheckIndex(Index);
    return FList[Index].FString;
}

void TStringList::Put(int Index, const String& S) {
    // New text could break the order on which Find's binary search depends. To change a line of a
    // sorted list, delete it and add the new one.
    if (FSorted) Error(SSortedListError, 0);
    CheckIndex(Index);
    Changing();
    FList[Index].FString = S;
    Changed();
}

TObject* TStringList::GetObject(int Index) const {
    CheckIndex(Index);
    return FList[Index].FObject;
}

void TStringList::PutObject(int Index, TObject* AObject) {
    CheckIndex(Index);
    Changing();
    // The object that was there is not freed, even by an owning list. TStrings::Move relies on
    // this when it sets null before its Delete.
    FList[Index].FObject = AObject;
    Changed();
}

int TStringList::Add(const String& S) {
    return AddObject(S, nullptr);
}

int TStringList::AddObject(const String& S, TObject* AObject) {
    int result = Count();
    // In a sorted list Find sets the place to insert at; otherwise the line goes to the end.
    // FDuplicates has no effect on an unsorted list.
    if (FSorted && Find(S, result)) {
        // The index is that of the line already there; AObject is not stored, so it remains the
        // caller's to deal with.
        if (FDuplicates == dupIgnore) return result;
        if (FDuplicates == dupError) Error(SDuplicateString, 0);
    }
    InsertItem(result, S, AObject);
    return result;
}

void TStringList::Insert(int Index, const String& S) {
    InsertObject(Index, S, nullptr);
}

void TStringList::InsertObject(int Index, const String& S, TObject* AObject) {
    if (FSorted) Error(SSortedListError, 0);
    if (Index < 0 || Index > Count()) Error(SListIndexError, Index);
    InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(int Index, const String& S, TObject* AObject) {
    // Checks nothing itself: the callers guarantee a valid index and, in a sorted list, the right
    // place.
    Changing();
    FList.insert(FList.begin() + Index, TStringItem{S, AObject});
    Changed();
}

void TStringList::Delete(int Index) {
    CheckIndex(Index);
    Changing();
    TObject* object = FList[Index].FObject;
    FList.erase(FList.begin() + Index);
    // Freed after the line has gone, so the object's destructor does not find itself in the list,
    // and before OnChange fires.
    if (FOwnsObjects) delete object;
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list fires no events.
    if (FList.empty()) return;
    Changing();
    std::vector<TStringItem> items;
    items.swap(FList);
    if (FOwnsObjects)
        for (auto& item : items) delete item.FObject;
    Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    std::swap(FList[Index1], FList[Index2]);
    Changed();
}

int TStringList::RemoveIf(const TStringsRemovePredicate& Remove) {
    const size_t count = FList.size();
    size_t i = 0;
    while (i < count && !Remove(FList[i].FString, FList[i].FObject)) ++i;
    // The first line to go is looked for before Changing, so a call that removes nothing fires no
    // events.
    if (i == count) return 0;
    Changing();
    std::vector<TObject*> owned; // freed once the list has closed up, as Delete frees after erasing
    if (FOwnsObjects && FList[i].FObject) owned.push_back(FList[i].FObject);
    // The place of the first removed line becomes the one to write to. In a x b, kept is 1 and i
    // is 2; b then moves to 1 and the tail behind it is cut.
    size_t kept = i++;
    // When Remove throws, the lines it has not been asked about stay.
    const auto closeUp = [&] {
        std::move(FList.begin() + i, FList.end(), FList.begin() + kept);
        // What stays is the kept lines plus those not yet asked about; after a full pass the
        // second part is 0.
        FList.erase(FList.begin() + kept + (count - i), FList.end());
        for (TObject* object : owned) delete object;
        Changed();
    };
    try {
        for (; i < count; ++i) {
            TStringItem& item = FList[i];
            if (!Remove(item.FString, item.FObject))
                FList[kept++] = std::move(item); // the removed line's text goes behind, freed with the tail
            else if (FOwnsObjects && item.FObject)
                owned.push_back(item.FObject);
        }
    } catch (...) {
        closeUp();
        throw;
    }
    closeUp();
    return static_cast<int>(count - kept);
}

bool TStringList::Find(const String& S, int& Index) const {
    bool result = false;
    int L = 0, H = Count() - 1;
    while (L <= H) {
        // The list must be in CompareStrings order. On a miss Index is the place to insert at, on
        // a hit the first of the equal lines.
        const int I = (L + H) >> 1;
        const int C = CompareStrings(FList[I].FString, S);
        if (C < 0) {
            L = I + 1;
        } else {
            H = I - 1;
            if (C == 0) {
                result = true;
                // Without duplicates the first hit ends the loop, since L then passes H. With
                // dupAccept the search goes on to the left: in a b b c, looking for b hits 1 and
                // ends with L at 1.
                if (FDuplicates != dupAccept) L = I;
            }
        }
    }
    Index = L;
    return result;
}

int TStringList::IndexOf(const String& S) const {
    if (!FSorted) return TStrings::IndexOf(S);
    int index = -1;
    // Find sets index on a miss too, so its result has to decide.
    return Find(S, index) ? index : -1;
}

int TStringList::CompareStringsOf(int Index1, int Index2) const {
    return CompareStrings(FList[Index1].FString, FList[Index2].FString);
}

void TStringList::Sort() {
    CustomSort(
        [](TStringList* List, int Index1, int Index2) { return List->CompareStringsOf(Index1, Index2); });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
    // A sorted list is left alone, because another order would mislead Find.
    if (FSorted || Count() < 2 || !Compare) return;
    Changing();
    QuickSort(0, Count() - 1, Compare);
    Changed();
}

void TStringList::QuickSort(int L, int R, const TStringListSortCompare& Compare) {
    // The class library's quicksort, following the pivot through the exchanges; bounds guards keep
    // an inconsistent compare function inside the list.
    int I;
    do {
        // Compare is given indices and not lines, so the pivot is tracked by its index P.
        I = L;
        int J = R, P = (L + R) >> 1;
        do {
            while (I < R && Compare(this, I, P) < 0) ++I;
            while (J > L && Compare(this, J, P) > 0) --J;
            if (I <= J) {
                if (I != J) std::swap(FList[I], FList[J]);
                // When the exchange moved the pivot line, P follows it: with P = I = 2 and J = 4
                // the pivot now stands at 4.
                if (P == I)
                    P = J;
                else if (P == J)
                    P = I;
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J) QuickSort(L, J, Compare);
        L = I;
    } while (I < R);
}

void TStringList::SetCapacity(int NewCapacity) {
    if (NewCapacity < Count()) Error(SListCapacityError, NewCapacity);
    // A smaller value than the present capacity is accepted but gives no memory back.
    FList.reserve(NewCapacity);
}

void TStringList::SetSorted(bool Value) {
    if (FSorted == Value) return;
    // Sorted before the flag is set, since CustomSort does nothing once FSorted is true. Turning
    // the flag off leaves the order as it is.
    if (Value) Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (FCaseSensitive == Value) return;
    FCaseSensitive = Value;
    if (FSorted) {
        // The order depends on the case rule, so the list must be sorted anew. Turning the flag
        // off first is needed, as SetSorted(true) on a sorted list returns at once.
        SetSorted(false);
        SetSorted(true);
    }
}

int TStringList::CompareStrings(const String& S1, const String& S2) const {
    // Sort, Find, IndexOf and the search for names all compare through this, so the case setting
    // holds for names as well.
    return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

void TStringList::Assign(TPersistent* Source) {
    TStrings::Assign(Source);
    // A source that is not a TStringList has no such flags, and the ones here then stay as they
    // were.
    if (auto* source = dynamic_cast<TStringList*>(Source); source && source != this) {
        FCaseSensitive = source->FCaseSensitive;
        FDuplicates = source->FDuplicates;
        FSorted = source->FSorted;
    }
}

} // namespace rtl
