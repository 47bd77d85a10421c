// Every window under every shipped style: a style chosen while the windows exist leaves each control as
// a start in that style draws it, with no colour kept from the style before.
#include <QDir>

#include <map>

#include "app/engine/FormProgress.h"
#include "app/shell/FormAbout.h"
#include "app/shell/FormCheckUpdate.h"
#include "app/shell/FormCmdLine.h"
#include "app/shell/FormDirList.h"
#include "app/shell/FormErrors.h"
#include "app/shell/FormFileInfo.h"
#include "app/shell/FormMain.h"
#include "app/shell/FormOptions.h"
#include "app/shell/MainStyle.h"
#include "app/shell/VisualStyles.h"
#include "tests/shell/ScreenPicture.h"
#include "vcl/Themes.h"

namespace {

using namespace shell;

// The program's windows as the entry makes them, in a program whose styles folder holds the shipped
// styles and whose settings name the style to start in.
class AllWindows {
public:
    AllWindows(testing_support::TempDir& Program, const QString& Style) {
        shell_test::StyledProgram(Program);
        Program.Write("TunewrightApp.ini", QByteArray("[MAIN]\r\nLeft=20\r\nTop=20\r\nWidth=760\r\nHeight=360\r\nStyleName=") +
                                               Style.toUtf8() + "\r\nStylesDir=" + QByteArray(TW_STYLES_DIR) + "\r\n");
        StartArgs = QStringList();
        H = std::make_unique<testing_support::FormHarness>();
        Main = H->Create<TFormMain>();
        // In the entry's order, each in the global the program knows it by.
        auto make = [](auto*& Global) {
            vcl::Application->CreateForm(Global);
            return static_cast<vcl::TForm*>(Global);
        };
        Forms = {{"main", Main},
                 {"options", make(FormOptions)},
                 {"progress", make(FormProgress)},
                 {"file information", make(FormFileInfo)},
                 {"error log", make(FormErrors)},
                 {"command line", make(FormCmdLine)},
                 {"about", make(FormAbout)},
                 {"tools information", make(FormToolsInfo)},
                 {"update check", make(FormCheckUpdate)},
                 {"output folders", make(FormListFileEdit)}};
        Main->AttachSecondaryForms();
        for (auto& [name, form] : Forms) {
            form->SetPosition(vcl::poDesigned);
            form->SetBounds(0, 0, form->Width(), form->Height());
            form->Show();
        }
        H->Pump();
    }
    ~AllWindows() {
        ChangeVisualStyle(QStringLiteral("Windows"));
        VisualStyles.reset();
        H.reset();
        FormOptions = nullptr, FormProgress = nullptr, FormFileInfo = nullptr, FormErrors = nullptr;
        FormCmdLine = nullptr, FormAbout = nullptr, FormToolsInfo = nullptr, FormCheckUpdate = nullptr;
        FormListFileEdit = nullptr;
        engine::SetProgramDirOverride({});
        StartArgs.reset();
    }

    QImage Picture(vcl::TForm* Form) {
        H->Pump();
        return H->App().Grab(Form->Handle()).convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<testing_support::FormHarness> H;
    TFormMain* Main = nullptr;
    std::vector<std::pair<const char*, vcl::TForm*>> Forms;
};

// The controls of Form whose own area (not a child's) differs between the two pictures.
void DifferingControls(vcl::TWinControl* Parent, vcl::TForm* Form, const QImage& A, const QImage& B, QStringList& Out) {
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        vcl::TControl* c = Parent->Controls(i);
        if (!c->Visible()) continue;
        const vcl::TRect r = c->BoundsRect();
        const vcl::TPoint at = Parent->ClientToScreen(vcl::TPoint(r.Left, r.Top));
        const QRect area(at.X - Form->Left(), at.Y - Form->Top(), r.Width(), r.Height());
        if (A.copy(area) == B.copy(area)) continue;
        const int before = int(Out.size());
        if (auto* w = dynamic_cast<vcl::TWinControl*>(c)) DifferingControls(w, Form, A, B, Out);
        if (Out.size() == before)
            Out << QStringLiteral("%1 %2 at %3,%4 %5x%6")
                       .arg(c->ClassName(), c->Name())
                       .arg(area.x())
                       .arg(area.y())
                       .arg(area.width())
                       .arg(area.height());
    }
}

// Pictures of every window after a start in each shipped style, then one run of the program that starts
// in TabletDark and goes through every style, and on through Carbon to Windows: after each choice every
// window matches the start in that style, control by control.
TEST(StyleWalk, EveryWindowAfterAChoiceLooksAsAStartInThatStyle) {
    std::vector<String> styles;
    std::map<String, std::vector<QImage>> started;
    std::vector<const char*> names;
    {
        testing_support::TempDir program;
        AllWindows probe(program, QStringLiteral("Windows"));
        styles = vcl::TStyleManager::StyleNames();
        for (auto& [name, form] : probe.Forms) names.push_back(name);
    }
    ASSERT_GE(styles.size(), 16u);
    for (const String& style : styles) {
        testing_support::TempDir program;
        AllWindows fresh(program, style);
        for (auto& [name, form] : fresh.Forms) started[style].push_back(fresh.Picture(form));
    }
    std::vector<String> walk = styles;
    walk.push_back(QStringLiteral("Carbon"));
    walk.push_back(QStringLiteral("Windows"));
    testing_support::TempDir program;
    AllWindows run(program, QStringLiteral("TabletDark"));
    String before = QStringLiteral("TabletDark");
    for (const String& style : walk) {
        SCOPED_TRACE((before + QStringLiteral(" to ") + style).toStdString());
        // Chosen as a person chooses it, in the options window.
        vcl::TComboBox* box = FormOptions->cbVisualStyles;
        box->SetItemIndex(box->Items()->IndexOf(style));
        ASSERT_GE(box->ItemIndex(), 0);
        box->OnChange(box);
        for (size_t i = 0; i < run.Forms.size(); ++i) {
            vcl::TForm* form = run.Forms[i].second;
            const QImage now = run.Picture(form);
            const QImage& want = started.at(style)[i];
            if (now == want) continue;
            QStringList controls;
            DifferingControls(form, form, want, now, controls);
            ADD_FAILURE() << names[i] << ": " << controls.join(QStringLiteral("; ")).toStdString();
        }
        before = style;
    }
}

} // namespace
