// The main window's controls as the shipped visual styles draw them, at the window's own size: the
// metadata panel's buttons wear the style's button face and tell what they do under the pointer, the
// profile box keeps its text once a profile is chosen, the navigation bar holds every button, and a
// disabled box of typed text looks disabled.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include "app/engine/Procs.h"
#include "app/engine/Profiles.h"
#include "app/shell/AppStrings.h"
#include "app/shell/FormMain.h"
#include "app/shell/FormMainLang.h"
#include "app/shell/LangIniList.h"
#include "app/shell/MainStyle.h"
#include "app/shell/VisualStyles.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"
#include "tests/support/windows/HeadlessApp.h"
#include "vcl/Forms.h"
#include "vcl/Themes.h"

namespace {

using namespace shell;
using testing_support::FormHarness;
using testing_support::HeadlessApp;
using testing_support::TempDir;

QRgb Rgb(vcl::TColor Color) {
    const vcl::TColor c = vcl::ColorToRGB(Color);
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF) & 0xFFFFFF;
}

QImage Picture(vcl::TWinControl* Control) {
    return HeadlessApp::Grab(Control->Handle()).convertToFormat(QImage::Format_RGB32);
}

// The colours of a rectangle of a picture.
QSet<QRgb> Colours(const QImage& Image, const QRect& Area) {
    QSet<QRgb> out;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x) out.insert(Image.pixel(x, y) & 0xFFFFFF);
    return out;
}

class MainControlsLook : public ::testing::Test {
protected:
    void TearDown() override {
        if (H && VisualStyles) ChangeVisualStyle(QStringLiteral("Windows"));
        H.reset();
        VisualStyles.reset();
        engine::SetProgramDirOverride({});
        StartArgs.reset();
        bTagCopied = false;
        bUpdatingControls = false;
    }
    // A start in a style at the window's own size (no size saved), the shipped styles at hand; More: more
    // lines of the settings file's main section.
    TFormMain* Start(const char* Style, const QByteArray& More = {}) {
        engine::SetProgramDirOverride(Program.QPath());
        engine::ForgetMissingTools();
        Program.Write("TunewrightApp.ini", QByteArray("[MAIN]\r\nStyleName=") + Style +
                                               "\r\nStylesDir=" TW_STYLES_DIR "\r\n" + More);
        StartArgs = QStringList();
        H = std::make_unique<FormHarness>();
        TFormMain* w = H->Create<TFormMain>();
        w->SetBorderStyle(vcl::bsNone);
        w->Show();
        H->Pump();
        return w;
    }
    // The metadata panel open with its own fields offered.
    TFormMain* StartWithCustomMetadata(const char* Style) {
        TFormMain* w = Start(Style, "fpTagExpanded=1\r\n[MetaData]\r\nTagSettings=Add\r\n");
        EXPECT_EQ(w->cbTagSettings->ItemIndex(), engine::tmAddCustom);
        EXPECT_TRUE(w->fpTag->Expanded());
        return w;
    }

    TempDir Program;
    std::unique_ptr<FormHarness> H;
};

// Right after a start in a dark style, and in Luna, the three tag buttons wear the same button face as
// the panel's "File name" button beside them: no light box on a dark panel, no black one on a pale one.
TEST_F(MainControlsLook, TheTagButtonsWearThePanelsButtonFaceUnderEveryStyle) {
    for (const char* style : {"Carbon", "Auric", "TabletDark", "Luna"}) {
        SCOPED_TRACE(style);
        TFormMain* w = StartWithCustomMetadata(style);
        bTagCopied = true; // pasting offered too: all three buttons enabled, as "File name" is
        w->InitControls();
        H->Pump();
        ASSERT_TRUE(w->btnTagFileName->Enabled());
        const QImage face = Picture(w->btnTagFileName);
        for (components::TKwpPngButton* b : {w->btnTagCopy, w->btnTagPaste, w->btnTagClear}) {
            ASSERT_TRUE(b->Enabled());
            const QImage shot = Picture(b);
            // Left of the picture, top to bottom: the face's border, gradient and bottom edge.
            for (const int y : {1, 4, b->Height() / 2, b->Height() - 5, b->Height() - 2})
                for (const int x : {1, 3})
                    EXPECT_EQ(shot.pixel(x, y) & 0xFFFFFF, face.pixel(x, y) & 0xFFFFFF)
                        << b->Hint().toStdString() << " at " << x << "," << y;
        }
        TearDown();
    }
}

// Every button that says little or nothing of itself shows its hint under the pointer, as the toolbars'
// buttons do: the tag buttons their actions' texts from the language file, "File name", "Info..." and the
// tag library's their own.
TEST_F(MainControlsLook, ThePanelsPictureButtonsShowTheirHints) {
    TFormMain* w = StartWithCustomMetadata("Windows");
    bTagCopied = true;
    w->InitControls();
    w->actPanelsExpand->Execute();
    H->Pump();
    const TMainModuleStrings& m = w->Strings()->Main;
    const std::pair<components::TKwpPngButton*, String> buttons[] = {
        {w->btnTagCopy, m.actTagCopy},
        {w->btnTagPaste, m.actTagPaste},
        {w->btnTagClear, m.actTagClear},
        {w->btnTagFileName, m.btnTagFileNameHint},
        {w->btnBitrateInfo, m.btnBitrateInfoHint},
        {w->btnTagLibrary, QStringLiteral("Tag library 1.0 - ")},
    };
    for (const auto& [button, text] : buttons) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_FALSE(text.isEmpty());
        ASSERT_TRUE(button->Visible());
        H->MoveTo(button);
        H->Advance(std::chrono::milliseconds(600));
        vcl::THintWindow* hint = vcl::Application->HintWindow();
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->HandleAllocated() && IsWindowVisible(hint->Handle()));
        EXPECT_TRUE(hint->Caption().startsWith(text)) << hint->Caption().toStdString();
        H->MouseOut();
        H->Advance(std::chrono::milliseconds(600));
    }
}

// A profile chosen from the keyboard while the box has the focus: the closed box shows the profile's
// text and its arrow at once, just as it does after the pointer has passed over it.
TEST_F(MainControlsLook, TheProfileBoxKeepsItsTextAndArrowOnceAProfileIsChosen) {
    for (const char* style : {"Windows", "Carbon"}) {
        SCOPED_TRACE(style);
        TFormMain* w = Start(style);
        skins::TSkComboBox* box = w->cbProfileNew;
        ASSERT_GE(box->Items()->Count(), 2);
        box->SetFocus();
        H->Pump();
        const int before = box->ItemIndex();
        H->Keys(before == 0 ? VK_DOWN : VK_UP);
        ASSERT_NE(box->ItemIndex(), before) << "no profile chosen";
        H->Pump();
        const QImage chosen = Picture(box);
        H->MoveTo(box);
        H->MouseOut();
        H->Advance(std::chrono::milliseconds(300));
        H->Pump();
        EXPECT_EQ(chosen, Picture(box)) << "the box changed once the pointer passed over it";
        // The text: the item's colour stands in the box's text area.
        const engine::TAppParams& p = engine::AppParams;
        const engine::TProfileItemLook look =
            engine::GetProfileItemLook(w->Profiles, box->ItemIndex(), box->Items()->Strings(box->ItemIndex()),
                                       true, false, p.StyleName, p.DarkStyle, w->EncoderPanel.Texts);
        const int button = GetSystemMetrics(SM_CXVSCROLL);
        EXPECT_TRUE(Colours(chosen, QRect(4, 4, box->Width() - button - 10, box->Height() - 8))
                        .contains(Rgb(look.TextColor)));
        // The arrow: the drop-down button is more than a flat bar.
        EXPECT_GT(Colours(chosen, QRect(box->Width() - button, 3, button - 3, box->Height() - 6)).size(), 2);
        TearDown();
    }
}

// The shipped extraction profile chosen under a dark style: the closed box wears the style's colours as
// the other profiles do, not a light box on the dark panel.
TEST_F(MainControlsLook, TheShippedExtractionProfileWearsTheDarkStylesColours) {
    QDir(Program.QPath()).mkpath("profiles");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TW_PROFILES_DIR "/EXTRACT.ini"), Program.QFile("profiles/EXTRACT.ini")));
    for (const char* style : {"Carbon", "TabletDark"}) {
        SCOPED_TRACE(style);
        TFormMain* w = Start(style);
        skins::TSkComboBox* box = w->cbProfileNew;
        const int extract = engine::FindProfileItem(w->Profiles, QStringLiteral("EXTRACT.ini"));
        ASSERT_GE(extract, 2);
        box->SetItemIndex(extract);
        w->cbProfileNewChange(nullptr);
        H->Pump();
        const QImage shot = Picture(box);
        // The text area: dark but for the letters.
        const QRect area(4, 4, box->Width() - GetSystemMetrics(SM_CXVSCROLL) - 10, box->Height() - 8);
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) dark += qGray(shot.pixel(x, y)) < 96;
        EXPECT_GT(dark, area.width() * area.height() * 3 / 4) << "of " << area.width() * area.height() << " pixels";
        TearDown();
    }
}

// At the window's own size the navigation bar holds every one of its buttons in one row under every
// shipped style: none behind the chevron, no second row in Carbon's menu-bar look.
TEST_F(MainControlsLook, TheNavigationBarHoldsEveryButtonInOneRowAtTheWindowsOwnSize) {
    TFormMain* w = Start("Windows");
    ASSERT_TRUE(VisualStyles);
    ASSERT_GE(VisualStyles->Count(), 16);
    for (int i = 0; i < VisualStyles->Count(); ++i) {
        const String style = VisualStyles->Item(i).Name;
        SCOPED_TRACE(style.toStdString());
        ChangeVisualStyle(style);
        H->Pump();
        EXPECT_GE(w->pnNav->Width(), 382);
        bars::TBarView* view = w->tbNav->View();
        view->ValidatePositions();
        int top = -1;
        for (int v = 0; v < view->ViewerCount(); ++v) {
            bars::TBarItemViewer* viewer = view->GetViewer(v);
            if (!viewer->Item()->Visible() || viewer->Item() == w->tbNav->ChevronItem()) continue;
            EXPECT_TRUE(viewer->Show()) << viewer->Item()->Name().toStdString();
            if (!viewer->Show() || dynamic_cast<bars::TBarSeparatorItem*>(viewer->Item())) continue;
            if (top < 0) top = viewer->BoundsRect().Top;
            EXPECT_EQ(viewer->BoundsRect().Top, top)
                << viewer->Item()->Name().toStdString() << " on another row";
            EXPECT_LE(viewer->BoundsRect().Right, w->tbNav->ClientWidth())
                << viewer->Item()->Name().toStdString();
        }
        const bars::TBarItemViewer* chevron = view->Find(w->tbNav->ChevronItem());
        EXPECT_FALSE(chevron && chevron->Show());
    }
}

// Disabled Year and Genre show their text in the style's disabled colour, none in the normal one.
void ExpectGreyYearAndGenre(TFormMain* w) {
    vcl::TCustomStyleServices* s = vcl::StyleServices();
    const QRgb normal = Rgb(s->GetStyleFontColor(vcl::sfComboBoxItemNormal));
    const QRgb disabled = Rgb(s->GetStyleFontColor(vcl::sfComboBoxItemDisabled));
    ASSERT_NE(normal, disabled);
    for (components::TPlusComboBox* box : {w->cbTagYear, w->cbTagGenres}) {
        ASSERT_FALSE(box->Enabled());
        const QSet<QRgb> text =
            Colours(Picture(box), QRect(3, 3, box->Width() - GetSystemMetrics(SM_CXVSCROLL) - 6, box->Height() - 6));
        EXPECT_FALSE(text.contains(normal)) << box->Text().toStdString() << ": bright text";
        EXPECT_TRUE(text.contains(disabled)) << box->Text().toStdString();
    }
}

// The navigation bar's buttons that are not shown or not on the first one's row; empty when all fit.
QString NavButtonsOffTheRow(TFormMain* w) {
    QStringList out;
    bars::TBarView* view = w->tbNav->View();
    view->ValidatePositions();
    int top = -1;
    for (int v = 0; v < view->ViewerCount(); ++v) {
        bars::TBarItemViewer* viewer = view->GetViewer(v);
        bars::TBarCustomItem* item = viewer->Item();
        if (!item->Visible() || item == w->tbNav->ChevronItem() || dynamic_cast<bars::TBarSeparatorItem*>(item))
            continue;
        const vcl::TRect r = viewer->BoundsRect();
        if (top < 0 && viewer->Show()) top = r.Top;
        if (!viewer->Show() || r.Top != top || r.Right > w->tbNav->ClientWidth())
            out << item->Name() + u' ' + item->Caption();
    }
    return out.join(QStringLiteral(", "));
}

// The column fits the navigation bar at start, and a language switch refits it as a style change does:
// German's longer texts widen it until the bar holds every button in one row again, and English narrows
// it back to its first width.
TEST_F(MainControlsLook, ALanguageSwitchRefitsTheColumnToTheNavigationBar) {
    QDir(Program.QPath()).mkpath("lang");
    QFile::copy(QString::fromUtf8(TW_ENGLISH_INI), Program.QFile("lang/English.ini"));
    QFile::copy(QString::fromUtf8(TW_GERMAN_INI), Program.QFile("lang/German.ini"));
    // The plain style, Carbon's menu-bar look (it wraps instead of hiding) and a dark tablet style.
    for (const char* style : {"Windows", "Carbon", "TabletDark"}) {
        SCOPED_TRACE(style);
        TFormMain* w = Start(style);
        const int english = w->pnNav->Width();
        EXPECT_EQ(NavButtonsOffTheRow(w).toStdString(), "") << "at start";
        PrepareLangIniList(engine::AppParams);

        ASSERT_TRUE(SwitchLanguage(QStringLiteral("Deutsch")));
        H->Pump();
        ASSERT_EQ(w->btnNavAdditional->Caption(), "Weitere Einstellungen");
        EXPECT_EQ(NavButtonsOffTheRow(w).toStdString(), "") << "column " << w->pnNav->Width();
        EXPECT_GT(w->pnNav->Width(), english);

        ASSERT_TRUE(SwitchLanguage(QStringLiteral("English")));
        H->Pump();
        EXPECT_EQ(w->pnNav->Width(), english);
        EXPECT_EQ(NavButtonsOffTheRow(w).toStdString(), "");
        TearDown();
    }
}

// Disabled boxes of typed text wear the style's disabled colours: the track fields (numbered
// automatically) are no white boxes in the plain style, and under Carbon a disabled year and genre grey
// their text as the style's disabled boxes do.
TEST_F(MainControlsLook, ADisabledBoxWearsTheStylesDisabledColours) {
    {
        SCOPED_TRACE("Windows");
        TFormMain* w = StartWithCustomMetadata("Windows");
        ASSERT_TRUE(w->edTagArtist->Enabled());
        ASSERT_FALSE(w->edTagTrackNo->Enabled());
        vcl::TCustomStyleServices* s = vcl::StyleServices();
        for (vcl::TWinControl* box :
             std::initializer_list<vcl::TWinControl*>{w->edTagTrackNo, w->edTagTrackNo2, w->edTagArtist}) {
            const QImage shot = Picture(box);
            const QRgb inside = shot.pixel(box->Width() / 2, box->Height() / 2) & 0xFFFFFF;
            EXPECT_EQ(inside, Rgb(s->GetStyleColor(box->Enabled() ? vcl::scEdit : vcl::scEditDisabled)))
                << box->Name().toStdString();
        }
        EXPECT_NE(Rgb(s->GetStyleColor(vcl::scEdit)), Rgb(s->GetStyleColor(vcl::scEditDisabled)));
        TearDown();
    }
    {
        SCOPED_TRACE("Carbon");
        TFormMain* w = StartWithCustomMetadata("Carbon");
        w->cbTagYear->SetText(QStringLiteral("1984"));
        w->cbTagGenres->SetText(QStringLiteral("Rock"));
        w->cbTagSettings->SetItemIndex(engine::tmCopyFromSource);
        w->PanelControlChange(w->cbTagSettings);
        H->Pump();
        ExpectGreyYearAndGenre(w);
        TearDown();
    }
}

// Year and Genre disabled before they first show (the metadata copied from the source, as saved) grey
// their text too, under the dark styles: the typing field of a combo made disabled is disabled as well.
TEST_F(MainControlsLook, YearAndGenreDisabledAtStartGreyTheirText) {
    for (const char* style : {"Carbon", "TabletDark", "Auric"}) {
        SCOPED_TRACE(style);
        TFormMain* w = Start(style, "fpTagExpanded=1\r\n[MetaData]\r\nTagSettings=Copy\r\nYear=1984\r\nGenre=Rock\r\n");
        ASSERT_EQ(w->cbTagYear->Text(), "1984");
        ASSERT_EQ(w->cbTagGenres->Text(), "Rock");
        ExpectGreyYearAndGenre(w);
        TearDown();
    }
}

} // namespace
