// The registered skins and the skin manager: selecting skins, the change broadcast, the skin type.
#include "skins/SkSkins.h"

#include "tests/support/windows/HeadlessApp.h"
#include "vcl/Themes.h"

#include <gtest/gtest.h>

#include <QDir>

#include <memory>
#include <vector>

using namespace skins;

namespace {

// Counts the skin-changed messages it is handed; may run an action on each.
class Recorder : public rtl::TObject, public ISkSkinNotifiable {
public:
    // The count rises before the action runs, so a message is counted even when its action changes
    // the list of listeners. The action runs on any message, not only on the skin change.
    void Dispatch(vcl::TMessage& Message) override {
        if (Message.Msg == WM_SKINCHANGED) ++Count;
        if (OnMessage) OnMessage();
    }
    int Count = 0;
    std::function<void()> OnMessage;
};

// A control takes the message through its own dispatch.
class SkinnedControl : public vcl::TControl {
public:
    using vcl::TControl::TControl;
    void Dispatch(vcl::TMessage& Message) override {
        if (Message.Msg == WM_SKINCHANGED) ++Count;
        vcl::TControl::Dispatch(Message);
    }
    int Count = 0;
};

class Tinted : public TSkSkinOptions {
public:
    // A skin made from a class fills itself in here. The red dock body is what the tests look for
    // to see that this ran.
    void FillOptions() override {
        SetSkinName(QStringLiteral("Tinted"));
        Options(skncDock)->Body()->Fill(0, vcl::clRed, vcl::clNone, vcl::clNone, vcl::clNone);
    }
};

// More is appended after the name is put in, so it can add sections and is not scanned for "%1".
// The toolbar body's second colour, clGray, is what Color2 returns later.
std::unique_ptr<rtl::TStringList> SkinText(const QString& Name, const QString& More = QString()) {
    auto l = std::make_unique<rtl::TStringList>();
    l->SetText(QStringLiteral("[Skin]\nName = %1\n[Toolbar]\nNormal.Body=1, clWhite, clGray\n").arg(Name) + More);
    return l;
}

// Each test starts on the default skin with one class skin and one text skin registered, two
// recorders listening, and a counter for the manager's own event.
class SkinManager : public ::testing::Test {
protected:
    void SetUp() override {
        manager.SkinsList()->AddSkin(QStringLiteral("Tinted"), TSkSkinOptions::ClassOf<Tinted>());
        // The string list lives only until the end of this statement, which is enough because the
        // entry keeps its own copy of the lines.
        manager.SkinsList()->AddSkin(SkinText(QStringLiteral("main")).get());
        manager.AddSkinNotification(&a);
        manager.AddSkinNotification(&b);
        manager.OnSkinChange = [this](rtl::TObject* Sender) {
            EXPECT_EQ(Sender, &manager);
            ++changes;
        };
    }
    // The theme switch and the active style are shared by the whole process, so they are put back
    // for the tests that follow.
    void TearDown() override {
        TwSetThemeActive(FALSE);
        vcl::TStyleManager::SetStyle(vcl::TStyleManager::SystemStyle());
    }

    // Members are built in this order and destroyed in reverse, so the application exists before
    // the manager and outlives it.
    testing_support::HeadlessApp app;
    TSkSkinManager manager;
    Recorder a, b;
    int changes = 0;
};

} // namespace

// Choosing a text skin is announced twice and a class skin once, so the counts go 0, 2, 3. Names
// match in any case, and the manager reports the registered spelling.
TEST_F(SkinManager, TextSkinNotifiesTwiceAndClassSkinOnce) {
    manager.SetSkin(QStringLiteral("MAIN"));
    EXPECT_EQ(manager.CurrentSkinName(), QStringLiteral("main"));
    EXPECT_EQ(manager.CurrentSkin()->Options(skncToolbar)->Body()->Color2(), vcl::clGray);
    EXPECT_EQ(a.Count, 2);
    EXPECT_EQ(b.Count, 2);
    EXPECT_EQ(changes, 2);

    manager.SetSkin(QStringLiteral("tinted"));
    EXPECT_EQ(manager.CurrentSkinName(), QStringLiteral("Tinted"));
    EXPECT_EQ(manager.CurrentSkin()->Options(skncDock)->Body()->Color1(), vcl::clRed);   // FillOptions ran
    EXPECT_EQ(a.Count, 3);
    EXPECT_EQ(changes, 3);
}

TEST_F(SkinManager, SameNameUnknownNameAndDefaultAgainDoNothing) {
    manager.SetToDefaultSkin();
    manager.SetSkin(QStringLiteral("default"));
    manager.SetSkin(QStringLiteral("nowhere"));
    EXPECT_EQ(a.Count, 0);
    EXPECT_EQ(changes, 0);

    manager.SetSkin(QStringLiteral("Tinted"));
    // The pointer is kept to show that choosing the same name in other letters does not build the
    // skin again.
    TSkSkinOptions* tinted = manager.CurrentSkin();
    manager.SetSkin(QStringLiteral("TINTED"));
    manager.SetSkin(QStringLiteral("nowhere"));
    EXPECT_EQ(manager.CurrentSkin(), tinted);
    EXPECT_EQ(a.Count, 1);
}

TEST_F(SkinManager, DefaultInCapitalsReturnsToThePlainSkinAndTheSystemStyle) {
    const QString styles = qEnvironmentVariable("TW_SOURCE_DIR") + QStringLiteral("/data/styles");
    // Another test of the run may have registered it already.
    auto* style = vcl::TStyleManager::Style(QStringLiteral("Carbon"));
    if (!style) style = vcl::TStyleManager::LoadFromFile(QDir(styles).filePath(QStringLiteral("Carbon.vsf")));
    ASSERT_NE(style, nullptr) << "the shipped style Carbon is missing under " << styles.toStdString();
    manager.SetSkin(QStringLiteral("Tinted"));
    vcl::TStyleManager::SetStyle(style);
    // Without a custom style in force here, the later check that it is gone would pass for
    // nothing.
    ASSERT_TRUE(vcl::TStyleManager::IsCustomStyleActive());
    // Choosing Tinted was already counted; from zero, the next count belongs to the return to the
    // default alone.
    a.Count = 0;

    manager.SetSkin(QStringLiteral("DEFAULT"));
    EXPECT_TRUE(manager.IsDefaultSkin());
    EXPECT_TRUE(manager.CurrentSkin()->Options(skncDock)->IsEmpty());
    EXPECT_FALSE(vcl::TStyleManager::IsCustomStyleActive());
    EXPECT_EQ(a.Count, 1);
    manager.SetSkin(QString());
    EXPECT_EQ(a.Count, 1);
}

TEST_F(SkinManager, SkinTypeFollowsSkinStyleAndTheme) {
    EXPECT_EQ(manager.GetSkinType(), sknNone);
    EXPECT_TRUE(manager.CurrentSkin()->OfficeStatusBar());   // the classic look has the office status bar
    TwSetThemeActive(TRUE);
    EXPECT_EQ(manager.GetSkinType(), sknWindows);
    EXPECT_FALSE(manager.CurrentSkin()->OfficeStatusBar());
    // The theme is still on at this point, so the result shows that a chosen skin takes precedence
    // over it.
    manager.SetSkin(QStringLiteral("main"));
    EXPECT_EQ(manager.GetSkinType(), sknSkin);
}

// SetUp has already registered a, so the second call must leave two listeners. The first broadcast
// gives a and b one message each; after the removals only b hears the second, which ends at a 1, b
// 2 and two change events.
TEST_F(SkinManager, RegisteringTwiceNotifiesOnceAndRemovingTwiceIsHarmless) {
    manager.AddSkinNotification(&a);
    EXPECT_EQ(manager.NotificationCount(), 2);
    manager.BroadcastSkinNotification();
    EXPECT_EQ(a.Count, 1);
    manager.RemoveSkinNotification(&a);
    manager.RemoveSkinNotification(&a);
    manager.BroadcastSkinNotification();
    EXPECT_EQ(a.Count, 1);
    EXPECT_EQ(b.Count, 2);
    EXPECT_EQ(changes, 2);
}

TEST_F(SkinManager, ControlsTakeTheMessageThroughTheirDispatch) {
    SkinnedControl control(nullptr);
    manager.AddSkinNotification(&control);
    manager.SetSkin(QStringLiteral("Tinted"));
    EXPECT_EQ(control.Count, 1);
    // The control is destroyed at the end of this test, before the fixture's manager, so its
    // pointer must leave the list first.
    manager.RemoveSkinNotification(&control);
}

// The listeners are called in the order a, b, c. The first removes the two behind it while the
// list is being walked, so the walk has to notice the shorter list; the change event still fires
// once.
TEST_F(SkinManager, HandlerThatUnregistersOthersEndsTheBroadcastSafely) {
    Recorder c;
    manager.AddSkinNotification(&c);
    a.OnMessage = [&] {
        manager.RemoveSkinNotification(&b);
        manager.RemoveSkinNotification(&c);
    };
    manager.BroadcastSkinNotification();
    EXPECT_EQ(a.Count, 1);
    EXPECT_EQ(b.Count + c.Count, 0);
    EXPECT_EQ(changes, 1);
}

// "nope" is not a colour, so loading raises before the switch. The same skin object must still be
// current afterwards, with its name, and no listener may have been told.
TEST_F(SkinManager, BadTextSkinLeavesTheCurrentSkinWholeAndUnannounced) {
    manager.SkinsList()->AddSkin(SkinText(QStringLiteral("broken"), QStringLiteral("[Dock]\nNormal.TextColor=nope\n")).get());
    manager.SetSkin(QStringLiteral("Tinted"));
    TSkSkinOptions* before = manager.CurrentSkin();
    a.Count = 0;
    EXPECT_THROW(manager.SetSkin(QStringLiteral("broken")), rtl::EConvertError);
    EXPECT_EQ(manager.CurrentSkin(), before);
    EXPECT_EQ(manager.CurrentSkinName(), QStringLiteral("Tinted"));
    EXPECT_EQ(a.Count, 0);
}

// AddSkin returns the new entry's index, or -1 when it refuses. Spaces around the name are
// dropped, so "Name = Auric  " is stored as "Auric" and the later "auric" counts as a duplicate.
TEST(SkinsList, TakesTheNameFromEitherNameLineAndRefusesDuplicatesAndNameless) {
    TSkSkinsList list;
    auto spaced = std::make_unique<rtl::TStringList>();
    spaced->SetText(QStringLiteral("[Skin]\nName = Auric  \n"));
    auto tight = std::make_unique<rtl::TStringList>();
    tight->SetText(QStringLiteral("[Skin]\nName=Carbon\n"));
    auto nameless = std::make_unique<rtl::TStringList>();
    nameless->SetText(QStringLiteral("[Skin]\nAuthor=me\n"));
    auto again = std::make_unique<rtl::TStringList>();
    again->SetText(QStringLiteral("[Skin]\nName=auric\n"));

    EXPECT_EQ(list.AddSkin(spaced.get()), 0);
    EXPECT_EQ(list.AddSkin(tight.get()), 1);
    EXPECT_EQ(list.AddSkin(nameless.get()), -1);
    EXPECT_EQ(list.AddSkin(again.get()), -1);
    // Text and class skins share one set of names, so the class is refused although "Carbon" was
    // added as text.
    EXPECT_EQ(list.AddSkin(QStringLiteral("CARBON"), TSkSkinOptions::ClassOf<Tinted>()), -1);
    EXPECT_EQ(list.AddSkin(QString(), TSkSkinOptions::ClassOf<Tinted>()), -1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], QStringLiteral("Auric"));
    // The entry holds its own copy of the lines.
    spaced->Clear();
    // Two lines remain, the section header and the name, although the source list has just been
    // emptied.
    EXPECT_EQ(list.GetSkinOption(0)->SkinStrings->Count(), 2);
    EXPECT_EQ(list.GetSkinOption(0)->SkinClass, nullptr);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 1);
}

TEST(SkinManagerGlobal, LoadingIntoTheCurrentSkinBroadcastsAndIntoAnotherDoesNot) {
    testing_support::HeadlessApp app;
    Recorder r;
    GetSkinManager()->AddSkinNotification(&r);
    auto text = SkinText(QStringLiteral("Default"));
    // This object is not the manager's current skin, so filling it must stay silent; the same text
    // loaded into the current one is announced.
    TSkSkinOptions other;
    other.LoadFromStrings(text.get());
    EXPECT_EQ(r.Count, 0);
    GetCurrentSkin()->LoadFromStrings(text.get());
    EXPECT_EQ(r.Count, 1);
    // The global manager outlives this test, so the local recorder has to be taken off its list
    // before it goes out of scope.
    GetSkinManager()->RemoveSkinNotification(&r);
    EXPECT_EQ(GetSkinManager(), GetSkinManager());
}
