// tests/platform/rtl/ComponentTest.cpp
#include "rtl/Classes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Records what happens to components, in order.
struct TJournal {
    // One journal is shared by the probes of a test, so events of different components stand in
    // their true order. It is declared before the probes because their destructors write to it.
    std::vector<std::string> Entries;
    void Log(const std::string& S) { Entries.push_back(S); }
};

// A component that logs its destruction, its loading and the removals it hears of. Through Linked
// it also plays the usual client that must drop a pointer when the other component goes.
class TProbe : public rtl::TComponent {
public:
    // The base constructor takes the owner first and the name is set afterwards. An empty name is
    // allowed and leaves the component unnamed.
    TProbe(rtl::TComponent* AOwner, const char* AName, TJournal* AJournal, bool CallInherited = true)
        : TComponent(AOwner), Journal(AJournal), FCallInherited(CallInherited) {
        SetName(QString::fromLatin1(AName));
    }
    // Runs before the TComponent destructor, so "free X" comes ahead of the notifications and of
    // the freeing of owned components that the base destructor sets off.
    ~TProbe() override {
        Journal->Log("free " + Name().toStdString() +
                     (ComponentState().Contains(rtl::csDestroying) ? " (destroying)" : ""));
    }
    rtl::TComponent* Linked = nullptr; // cleared when the linked component goes
    TJournal* Journal;
    using TComponent::Loaded;

protected:
    // Only removals are logged. The sender's own destructor has already run by then, but its
    // TComponent part still exists, so its name can be read.
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override {
        if (Operation == rtl::opRemove) {
            Journal->Log(Name().toStdString() + " hears " + AComponent->Name().toStdString() + " go");
            if (AComponent == Linked) Linked = nullptr;
        }
        // Leaving out the base call imitates a class that forgets it, which the Deaf test needs.
        if (FCallInherited) TComponent::Notification(AComponent, Operation);
    }
    void Loaded() override {
        TComponent::Loaded();
        Journal->Log("loaded " + Name().toStdString());
        // The member is emptied before the delete, so nothing that runs during the delete finds
        // the old pointer, and a second Loaded would not free it again.
        if (FreeWhenLoaded) delete std::exchange(FreeWhenLoaded, nullptr);
    }

public:
    rtl::TComponent* FreeWhenLoaded = nullptr;

private:
    bool FCallInherited;
};

} // namespace

TEST(Component, OwnerFreesOwnedComponentsLastFirstAndMarksThemDestroying) {
    TJournal journal;
    auto* form = new TProbe(nullptr, "Form", &journal);
    new TProbe(form, "A", &journal);
    new TProbe(form, "B", &journal);
    ASSERT_EQ(form->ComponentCount(), 2);
    EXPECT_EQ(form->Components(1)->Name(), "B");
    EXPECT_EQ(form->Components(0)->Owner(), form);
    delete form;
    // The form logs first, then its base destructor frees B before A. No "hears" entry appears, so
    // components that go down with their owner are not announced to each other.
    EXPECT_EQ(journal.Entries,
              (std::vector<std::string>{"free Form", "free B (destroying)", "free A (destroying)"}));
}

TEST(Component, FreedByHandItLeavesItsOwnerWhoseComponentsHearOfIt) {
    TJournal journal;
    TProbe form(nullptr, "Form", &journal);
    auto* a = new TProbe(&form, "A", &journal);
    auto* b = new TProbe(&form, "B", &journal);
    // No FreeNotification is needed here, because components with the same owner hear of each
    // other's removal.
    b->Linked = a;
    delete a;
    EXPECT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.Components(0), b);
    EXPECT_EQ(b->Linked, nullptr);
    // The owner hears first, then the component that remains.
    EXPECT_EQ(journal.Entries, (std::vector<std::string>{"free A", "Form hears A go", "B hears A go"}));
    EXPECT_THROW(form.Components(1), rtl::EListError);
}

TEST(Component, FreeNotificationWorksBothWaysAcrossOwners) {
    TJournal journal;
    TProbe form1(nullptr, "Form1", &journal), form2(nullptr, "Form2", &journal);
    auto* list = new TProbe(&form1, "List", &journal);
    auto* user = new TProbe(&form2, "User", &journal);
    user->Linked = list;
    // The two have different owners, so without this registration user would keep a dangling
    // Linked.
    list->FreeNotification(user);
    EXPECT_TRUE(list->ComponentState().Contains(rtl::csFreeNotification));

    delete list;
    EXPECT_EQ(user->Linked, nullptr);
    journal.Entries.clear();
    delete user; // must not reach the freed list (ASan would see it)
    // Only the owner hears of it; the link to the freed list was dropped when the list went.
    EXPECT_EQ(journal.Entries, (std::vector<std::string>{"free User", "Form2 hears User go"}));
}

TEST(Component, RemoveFreeNotificationEndsIt) {
    TJournal journal;
    // Neither component has an owner, so the registration is the only way b could hear of a.
    auto* a = new TProbe(nullptr, "A", &journal);
    TProbe b(nullptr, "B", &journal);
    a->FreeNotification(&b);
    a->RemoveFreeNotification(&b);
    delete a;
    EXPECT_EQ(journal.Entries, (std::vector<std::string>{"free A"}));
}

TEST(Component, ReceiverThatSkipsTheInheritedNotificationLeavesNoDanglingLink) {
    TJournal journal;
    auto* a = new TProbe(nullptr, "A", &journal);
    auto* deaf = new TProbe(nullptr, "Deaf", &journal, /*CallInherited=*/false);
    a->FreeNotification(deaf);
    delete a;
    delete deaf; // would tell the freed A without the library removing both links first
    EXPECT_EQ(journal.Entries, (std::vector<std::string>{"free A", "Deaf hears A go", "free Deaf"}));
}

TEST(Component, NamesAreIdentifiersUniqueWithinTheOwnerIgnoringCase) {
    TJournal journal;
    TProbe form(nullptr, "Form", &journal);
    auto* button = new TProbe(&form, "Button1", &journal);
    new TProbe(&form, "", &journal); // unnamed components never clash
    new TProbe(&form, "", &journal);
    EXPECT_EQ(form.FindComponent("BUTTON1"), button);
    // An empty name finds nothing, although two unnamed components exist.
    EXPECT_EQ(form.FindComponent(""), nullptr);
    EXPECT_EQ(form.FindComponent("Button2"), nullptr);

    auto* other = new TProbe(&form, "Button2", &journal);
    try {
        other->SetName("button1");
        FAIL() << "duplicate name accepted";
    } catch (const rtl::EComponentError& e) {
        // The message quotes the name as it was asked for, not the existing spelling "Button1".
        EXPECT_EQ(e.Message(), "A component named button1 already exists");
    }
    EXPECT_EQ(other->Name(), "Button2");
    button->SetName("BUTTON1"); // only the case changes
    EXPECT_EQ(button->Name(), "BUTTON1");

    // A leading digit, a space, a hyphen and letters outside ASCII are each refused.
    for (const char* bad : {"1abc", "a b", "a-b", "\xC3\xA9t\xC3\xA9"}) {
        try {
            other->SetName(QString::fromUtf8(bad));
            FAIL() << bad;
        } catch (const rtl::EComponentError& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("'%1' is not a valid component name").arg(QString::fromUtf8(bad)));
        }
    }
}

TEST(Component, InsertComponentMovesItFromItsOldOwner) {
    TJournal journal;
    TProbe form1(nullptr, "Form1", &journal), form2(nullptr, "Form2", &journal);
    auto* c = new TProbe(&form1, "C", &journal);
    form2.InsertComponent(c);
    EXPECT_EQ(form1.ComponentCount(), 0);
    EXPECT_EQ(form2.ComponentCount(), 1);
    EXPECT_EQ(c->Owner(), &form2);
    // After this the component has no owner to free it, so the test deletes it itself.
    form2.RemoveComponent(c);
    EXPECT_EQ(c->Owner(), nullptr);
    delete c;
}

TEST(Component, ComponentIndexMovesWithinTheOwner) {
    TJournal journal;
    TProbe form(nullptr, "Form", &journal);
    auto* a = new TProbe(&form, "A", &journal);
    auto* b = new TProbe(&form, "B", &journal);
    auto* c = new TProbe(&form, "C", &journal);
    // The order A, B, C becomes C, A, B; moving A to the end then gives C, B, A.
    c->SetComponentIndex(0);
    EXPECT_EQ(form.Components(0), c);
    EXPECT_EQ(a->ComponentIndex(), 1);
    a->SetComponentIndex(99); // clamped to the last place
    EXPECT_EQ(form.Components(2), a);
    EXPECT_EQ(b->ComponentIndex(), 1);
}

TEST(Component, LoadingBracketCallsLoadedOnTheRootThenTheComponentsInCreationOrder) {
    TJournal journal;
    TProbe form(nullptr, "Form", &journal);
    // Must come before the components are created: those made while the form is loading take over
    // its loading and reading states.
    form.BeginLoading();
    auto* a = new TProbe(&form, "A", &journal);
    auto* b = new TProbe(&form, "B", &journal);
    auto* gone = new TProbe(&form, "Gone", &journal);
    EXPECT_TRUE(form.ComponentState().Contains(rtl::csLoading));
    EXPECT_TRUE(a->ComponentState().Contains(rtl::csLoading));
    EXPECT_TRUE(a->ComponentState().Contains(rtl::csReading));
    delete gone;
    // Drops what the deletion of "Gone" logged, so the comparison shows only what EndLoading does.
    // The deleted component must not be told it was loaded.
    journal.Entries.clear();
    form.EndLoading();
    EXPECT_EQ(journal.Entries, (std::vector<std::string>{"loaded Form", "loaded A", "loaded B"}));
    for (rtl::TComponent* c : {static_cast<rtl::TComponent*>(&form), static_cast<rtl::TComponent*>(a),
                               static_cast<rtl::TComponent*>(b)}) {
        EXPECT_FALSE(c->ComponentState().Contains(rtl::csLoading));
        EXPECT_FALSE(c->ComponentState().Contains(rtl::csReading));
    }
    auto* later = new TProbe(&form, "Later", &journal);
    EXPECT_FALSE(later->ComponentState().Contains(rtl::csLoading));
}

// A component freed by another's Loaded is no longer told it was loaded.
TEST(Component, AComponentFreedWhileTheLoadEndsHearsNothingMore) {
    TJournal journal;
    TProbe form(nullptr, "Form", &journal);
    form.BeginLoading();
    auto* a = new TProbe(&form, "A", &journal);
    // B stands between A and C, so it disappears while EndLoading is working through the
    // components. C must still get its call and B must not be touched.
    a->FreeWhenLoaded = new TProbe(&form, "B", &journal);
    new TProbe(&form, "C", &journal);
    form.EndLoading();
    EXPECT_EQ(journal.Entries, (std::vector<std::string>{"loaded Form", "loaded A", "free B", "Form hears B go", "C hears B go",
                                                       "A hears B go", "loaded C"}));
}

TEST(Component, DesigningPassesToOwnedComponents) {
    TJournal journal;
    TProbe form(nullptr, "Form", &journal);
    auto* a = new TProbe(&form, "A", &journal);
    form.SetDesigning(true);
    EXPECT_TRUE(a->ComponentState().Contains(rtl::csDesigning));
    // The state reaches components added later as well as those already owned when it was set.
    auto* b = new TProbe(&form, "B", &journal);
    EXPECT_TRUE(b->ComponentState().Contains(rtl::csDesigning));
    form.Updating();
    EXPECT_TRUE(form.ComponentState().Contains(rtl::csUpdating));
    form.Updated();
    EXPECT_FALSE(form.ComponentState().Contains(rtl::csUpdating));
}
