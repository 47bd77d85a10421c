// Every text a window shows beside or on a control fits, in every shipped language: each label, check
// box and button of every window is measured in its own font against its own width, and stays inside its
// parent without running under another control.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/engine/FormProgress.h"
#include "app/engine/Procs.h"
#include "app/shell/FormAbout.h"
#include "app/shell/FormCheckUpdate.h"
#include "app/shell/FormCmdLine.h"
#include "app/shell/FormDirList.h"
#include "app/shell/FormErrors.h"
#include "app/shell/FormFileInfo.h"
#include "app/shell/FormMain.h"
#include "app/shell/FormMainLang.h"
#include "app/shell/FormOptions.h"
#include "app/shell/LangIniList.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"
#include "vcl/Menus.h"

namespace {

using namespace shell;

// What a control's text needs beside the text itself: a check box's box, a button's edges.
int Extra(vcl::TControl* C) {
    if (dynamic_cast<vcl::TCheckBox*>(C) || dynamic_cast<vcl::TRadioButton*>(C)) return 17;
    if (dynamic_cast<vcl::TButton*>(C)) return 6;
    return 0;
}

String TextOf(vcl::TControl* C) {
    if (dynamic_cast<vcl::TCustomLabel*>(C) || dynamic_cast<vcl::TCheckBox*>(C) || dynamic_cast<vcl::TRadioButton*>(C) ||
        dynamic_cast<vcl::TButton*>(C))
        return vcl::StripHotkey(C->Caption());
    return String();
}

// Every shown control of Parent whose text does not fit, named with the window and the text.
void Check(vcl::TWinControl* Parent, const QString& Where, QStringList& Faults) {
    vcl::TBitmap paper;
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        vcl::TControl* c = Parent->Controls(i);
        if (!c->Visible()) continue;
        if (auto* w = dynamic_cast<vcl::TWinControl*>(c)) Check(w, Where, Faults);
        const String text = TextOf(c);
        if (text.isEmpty()) continue;
        const auto* label = dynamic_cast<vcl::TCustomLabel*>(c);
        if (label && label->WordWrap()) continue;
        paper.Canvas()->Font()->Assign(c->Font());
        const int need = paper.Canvas()->TextWidth(text) + Extra(c);
        const QString name = Where + u'/' + (c->Name().isEmpty() ? c->ClassName() : c->Name()) + QStringLiteral(" \"") +
                             text + u'"';
        if (need > c->Width()) Faults << name + QStringLiteral(": needs %1, has %2").arg(need).arg(c->Width());
        if (c->Left() < 0 || c->Left() + c->Width() > Parent->ClientWidth())
            Faults << name + QStringLiteral(": %1..%2 outside its parent's 0..%3")
                                 .arg(c->Left())
                                 .arg(c->Left() + c->Width())
                                 .arg(Parent->ClientWidth());
        // Under another control of the same parent (a label beside its box ends before the box).
        const vcl::TRect r = c->BoundsRect();
        for (int k = 0; k < Parent->ControlCount(); ++k) {
            vcl::TControl* o = Parent->Controls(k);
            if (o == c || !o->Visible() || !dynamic_cast<vcl::TWinControl*>(o)) continue;
            const vcl::TRect b = o->BoundsRect();
            if (r.Left < b.Right && b.Left < r.Right && r.Top < b.Bottom && b.Top < r.Bottom)
                Faults << name + QStringLiteral(": runs under ") + (o->Name().isEmpty() ? o->ClassName() : o->Name()) +
                              QStringLiteral(" at %1,%2").arg(b.Left).arg(b.Top);
        }
    }
}

// Every text of the controls of Parent, in control order.
void Texts(vcl::TWinControl* Parent, QStringList& Out) {
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        vcl::TControl* c = Parent->Controls(i);
        if (auto* w = dynamic_cast<vcl::TWinControl*>(c)) Texts(w, Out);
        if (!TextOf(c).isEmpty()) Out << c->ClassName() + u'=' + c->Caption();
    }
}

class LabelsFit : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        engine::SetProgramDirOverride(Program.QPath());
        engine::ForgetMissingTools();
        QDir(Program.QPath()).mkpath("lang");
        QFile::copy(QString::fromUtf8(TW_ENGLISH_INI), Program.QFile("lang/English.ini"));
        QFile::copy(QString::fromUtf8(TW_GERMAN_INI), Program.QFile("lang/German.ini"));
    }
    void TearDown() override {
        H.reset();
        engine::SetProgramDirOverride({});
        StartArgs.reset();
        FormProgress = nullptr;
        FormOptions = nullptr;
        FormAbout = nullptr;
        FormErrors = nullptr;
        FormFileInfo = nullptr;
        FormCmdLine = nullptr;
        FormToolsInfo = nullptr;
        FormCheckUpdate = nullptr;
        FormListFileEdit = nullptr;
    }
    // The program's ten windows, the main one first.
    std::vector<vcl::TCustomForm*> Windows();

    testing_support::TempDir Program;
    std::unique_ptr<testing_support::FormHarness> H;
};

TEST_P(LabelsFit, EveryWindowsTextsFitTheirControls) {
    const std::vector<vcl::TCustomForm*> forms = Windows();
    PrepareLangIniList(engine::AppParams);
    ASSERT_TRUE(SwitchLanguage(QString::fromUtf8(GetParam()), [] { FormOptions->SetLang(); }));
    // Every panel unfolded and every metadata field offered, so that each text is laid out.
    auto* main = static_cast<TFormMain*>(forms[0]);
    main->actPanelsExpand->Execute();
    main->fpTag->SetExpanded(true);
    main->Show();
    H->Pump();

    QStringList faults;
    for (vcl::TCustomForm* form : forms) Check(form, form->ClassName(), faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Another language and back gives every window exactly its first texts again, and the shown windows
// exactly their first pictures: no piece of a longer text is left beside a shorter one.
TEST_F(LabelsFit, ALanguageAndBackLeavesEveryTextAsItWas) {
    const std::vector<vcl::TCustomForm*> forms = Windows();
    PrepareLangIniList(engine::AppParams);
    const auto all = [&] {
        QStringList out;
        for (vcl::TCustomForm* form : forms) Texts(form, out);
        return out;
    };
    ASSERT_TRUE(SwitchLanguage(QStringLiteral("English"), [] { FormOptions->SetLang(); }));
    const std::vector<vcl::TCustomForm*> shown = {forms[0], FormOptions};
    for (vcl::TCustomForm* form : shown) form->Show();
    H->Pump();
    const auto pictures = [&] {
        std::vector<QImage> out;
        for (vcl::TCustomForm* form : shown) out.push_back(H->App().Grab(form->Handle()));
        return out;
    };
    const std::vector<QImage> before = pictures();
    const QStringList english = all();
    ASSERT_TRUE(SwitchLanguage(QStringLiteral("Deutsch"), [] { FormOptions->SetLang(); }));
    H->Pump();
    ASSERT_TRUE(SwitchLanguage(QStringLiteral("English"), [] { FormOptions->SetLang(); }));
    H->Pump();
    const std::vector<QImage> after = pictures();
    for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(after[i].size(), before[i].size());
        QStringList changed;
        for (int y = 0; y < before[i].height() && changed.size() < 5; ++y)
            for (int x = 0; x < before[i].width() && changed.size() < 5; ++x)
                if (after[i].pixel(x, y) != before[i].pixel(x, y)) changed << QStringLiteral("%1,%2").arg(x).arg(y);
        EXPECT_TRUE(changed.isEmpty()) << shown[i]->ClassName().toStdString() << " differs at " << changed.join(u' ').toStdString();
    }
    const QStringList again = all();
    ASSERT_EQ(again.size(), english.size());
    QStringList differ;
    for (int i = 0; i < english.size(); ++i)
        if (again[i] != english[i]) differ << english[i] + QStringLiteral(" became ") + again[i];
    EXPECT_TRUE(differ.isEmpty()) << differ.join(u'\n').toStdString();
}

std::vector<vcl::TCustomForm*> LabelsFit::Windows() {
    StartArgs = QStringList();
    H = std::make_unique<testing_support::FormHarness>();
    auto* main = H->Create<TFormMain>();
    FormOptions = H->Create<TFormOptions>();
    engine::TFormProgress* progress = H->Create<engine::TFormProgress>();
    FormProgress = progress;
    FormFileInfo = H->Create<TFormFileInfo>();
    FormErrors = H->Create<TFormErrors>();
    FormCmdLine = H->Create<TFormCmdLine>();
    FormAbout = H->Create<TFormAbout>();
    FormToolsInfo = H->Create<TFormToolsInfo>();
    FormCheckUpdate = H->Create<TFormCheckUpdate>();
    FormListFileEdit = H->Create<TFormListFileEdit>();
    main->AttachSecondaryForms();
    return {main, FormOptions, progress, FormFileInfo, FormErrors, FormCmdLine, FormAbout, FormToolsInfo,
            FormCheckUpdate, FormListFileEdit};
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, LabelsFit, ::testing::Values("English", "Deutsch"));

} // namespace
