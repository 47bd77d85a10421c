// The main window's settings column and metadata panel, as a first start shows them and as the user works
// them: which boxes take typed text, the defaults, the output folder picked, a run, and the profile list's
// own drawing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <array>

#include "app/engine/Procs.h"
#include "app/engine/Profiles.h"
#include "app/shell/FormMain.h"
#include "base/WinFileSystem.h"
#include "components/PngImageList.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"
#include "vcl/Forms.h"
#include "vcl/PngImage.h"

namespace {

using namespace shell;
using testing_support::FormHarness;
using testing_support::TempDir;

class MainPanels : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SetProgramDirOverride(Program.QPath());
        engine::ForgetMissingTools();
        QDir(Program.QPath()).mkpath("profiles");
    }
    void TearDown() override {
        H.reset();
        engine::SetProgramDirOverride({});
        StartArgs.reset();
    }
    TFormMain* Create() {
        StartArgs = QStringList();
        H = std::make_unique<FormHarness>();
        return H->Create<TFormMain>();
    }

    TempDir Program, Dir;
    std::unique_ptr<FormHarness> H;
};

// A first start: every list shows a choice, the boxes where a value may be typed are editable and only
// they, and the custom output folder offered is the desktop.
TEST_F(MainPanels, AFirstStartShowsAChoiceInEveryListAndTheDesktopAsTheCustomFolder) {
    TFormMain* w = Create();
    const struct {
        const char* name;
        components::TPlusComboBox* combo;
        bool editable;
    } combos[] = {
        {"output directory mode", w->cbOutDirMode, false},
        {"output directory", w->cbOutDir, true},
        {"output exists", w->cbOutputExists, false},
        {"output format", w->cbOutputFormat, false},
        {"bitrate mode", w->cbBitrateMode, false},
        {"preset", w->cbPresets, false},
        {"bitrate", w->cbAudioBitrate, true},
        {"sampling", w->cbAudioSampling, true},
        {"channels", w->cbAudioChannels, false},
        {"stereo mode", w->cbAudioStereoMode, false},
        {"algorithm quality", w->cbAudioAlgoQuality, false},
        {"after conversion", w->cbAfterConversion, false},
        {"metadata mode", w->cbTagSettings, false},
        {"MP3 tags", w->cbMP3TagsToWrite, false},
        {"year", w->cbTagYear, true},
        {"genre", w->cbTagGenres, true},
        {"audio track", w->cbAudioTrackNo, false},
    };
    for (const auto& c : combos) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.combo->Style() == vcl::csDropDown, c.editable);
        if (!c.editable) {
            EXPECT_GE(c.combo->ItemIndex(), 0);
        }
    }
    EXPECT_EQ(w->cbMP3TagsToWrite->ItemIndex(), int(engine::mtBoth));
    // Output, profile and audio open; the additional settings and the metadata shut.
    const std::array<bool, 5> expanded{w->fpOutput->Expanded(), w->fpProfile->Expanded(),
                                       w->fpAudio->Expanded(), w->fpAdditional->Expanded(),
                                       w->fpTag->Expanded()};
    EXPECT_EQ(expanded, (std::array<bool, 5>{true, true, true, false, false}));
    ASSERT_FALSE(base::GetDesktopDir().isEmpty());
    EXPECT_EQ(w->EncoderPanel.cbOutDir.Text(), base::GetDesktopDir());
    EXPECT_EQ(w->cbOutDir->Text(), base::GetDesktopDir());
}

// The text windows take the first installed of three faces, each in its own size, wherever it stands in the
// system's list of fonts.
TEST_F(MainPanels, TheTextWindowsTakeTheFirstInstalledOfTheirFaces) {
    TFormMain* w = Create();
    rtl::TStrings* fonts = vcl::Screen->Fonts();
    for (const char* name : {"Fira Mono", "Consolas", "Courier New"})
        ASSERT_LT(fonts->IndexOf(QString::fromLatin1(name)), 0) << name << " is installed here";
    const struct {
        QStringList installed;
        engine::TFontParams want;
    } cases[] = {{{"Consolas"}, {QStringLiteral("Consolas"), 10}},
                 {{"Courier New", "Fira Mono"}, {QStringLiteral("Fira Mono"), 9}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed.join(u',').toStdString());
        for (const QString& name : c.installed) fonts->Insert(0, name); // first in the list
        w->PrepareControls();
        for (const QString& name : c.installed) fonts->Delete(fonts->IndexOf(name));
        EXPECT_EQ(engine::AppParams.MonospaceFont.Name, c.want.Name);
        EXPECT_EQ(engine::AppParams.MonospaceFont.Size, c.want.Size);
    }
    w->PrepareControls(); // the system's own choice again
}

// "Default encoder settings" puts every number field back, whatever the user had set in it.
TEST_F(MainPanels, TheDefaultsPutEveryNumberFieldBack) {
    TFormMain* w = Create();
    engine::TEncoderPanel& e = w->EncoderPanel;
    const std::pair<skins::TSkSpinEdit*, engine::TSpinEditModel*> spins[] = {
        {w->spedAudioLowpass, &e.spedAudioLowpass}, {w->spedTimeStartH, &e.spedTimeStartH},
        {w->spedTimeStartM, &e.spedTimeStartM},     {w->spedTimeStartS, &e.spedTimeStartS},
        {w->spedTimeStartMs, &e.spedTimeStartMs},   {w->spedTimeEndH, &e.spedTimeEndH},
        {w->spedTimeEndM, &e.spedTimeEndM},         {w->spedTimeEndS, &e.spedTimeEndS},
        {w->spedTimeEndMs, &e.spedTimeEndMs}};
    std::vector<int> defaults;
    for (const auto& [spin, model] : spins) defaults.push_back(model->Value);
    for (const auto& [spin, model] : spins) {
        // A value other than the default, and other than 0 and 1.
        spin->SetValue(std::min(model->MaxValue, std::max(model->MinValue, model->Value) + 7));
        w->PanelControlChange(spin);
    }
    for (size_t i = 0; i < std::size(spins); ++i) ASSERT_NE(spins[i].first->Value(), defaults[i]) << i;
    w->actSetDefaultEncoderSettings->Execute();
    for (size_t i = 0; i < std::size(spins); ++i) {
        EXPECT_EQ(spins[i].first->Value(), defaults[i]) << i;
        EXPECT_EQ(spins[i].second->Value, defaults[i]) << i;
    }
}

// The output folder's "..." takes the folder chosen into the box and the settings; a cancelled choice
// changes nothing. It opens at the folder typed, or at the program's folder when that does not exist.
TEST_F(MainPanels, TheOutputFolderPickedIsTakenAndACancelChangesNothing) {
    TFormMain* w = Create();
    w->cbOutDirMode->SetItemIndex(4);
    w->PanelControlChange(w->cbOutDirMode);
    QDir(Dir.QPath()).mkpath("typed");
    String openedAt;
    String answer;
    w->ChooseFolder = [&](String& Folder) {
        openedAt = Folder;
        if (answer.isEmpty()) return false;
        Folder = answer;
        return true;
    };
    const struct {
        QString typed, answer, openedAt, result;
    } cases[] = {
        {Dir.QFile("typed"), Dir.QFile("chosen"), Dir.QFile("typed"), Dir.QFile("chosen")},
        {Dir.QFile("typed"), QString(), Dir.QFile("typed"), Dir.QFile("typed")},
        {Dir.QFile("missing"), Dir.QFile("chosen"), engine::GetProgramDir(), Dir.QFile("chosen")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " -> " + c.answer.toStdString());
        w->cbOutDir->SetText(c.typed);
        w->PanelControlChange(w->cbOutDir);
        openedAt.clear();
        answer = c.answer;
        w->actBrowseOutDir->Execute();
        EXPECT_EQ(openedAt, c.openedAt);
        EXPECT_EQ(w->cbOutDir->Text(), c.result);
        EXPECT_EQ(w->EncoderPanel.cbOutDir.Text(), c.result);
    }
}

// Typing on after the output-folder box completed a folder of its list goes on at the caret: the
// completed tail gives way to the first key that leaves the listed folder, and the keys after it follow.
TEST_F(MainPanels, TypingOnAfterTheOutputFolderBoxCompletesGoesOnAtTheCaret) {
    TFormMain* w = Create();
    w->Show();
    w->cbOutDirMode->SetItemIndex(4);
    w->PanelControlChange(w->cbOutDirMode);
    w->EncoderPanel.cbOutDir.Items = QStringList{QStringLiteral("/data/aa/bb")};
    w->PanelsFromModels();
    w->cbOutDir->SetFocus();
    H->Keys('A', {VK_CONTROL});
    H->Type(w->cbOutDir, QStringLiteral("/data/a"));
    EXPECT_EQ(w->cbOutDir->Text(), QStringLiteral("/data/aa/bb"));
    H->Type(w->cbOutDir, QStringLiteral("a/c"));
    EXPECT_EQ(w->cbOutDir->Text(), QStringLiteral("/data/aa/c"));
    H->Type(w->cbOutDir, QStringLiteral("XY"));
    EXPECT_EQ(w->cbOutDir->Text(), QStringLiteral("/data/aa/cXY"));
    EXPECT_EQ(w->EncoderPanel.cbOutDir.Text(), QStringLiteral("/data/aa/cXY"));
    EXPECT_EQ(w->cbOutDir->SelStart(), 12);
}

// The profile box follows the profile the settings hold (a settings load, a language change); an index
// past its list leaves the box's choice as it is.
TEST_F(MainPanels, TheProfileBoxFollowsTheProfileTheSettingsHold) {
    TFormMain* w = Create();
    ASSERT_GE(w->cbProfileNew->Items()->Count(), 2);
    const int other = w->cbProfileNew->ItemIndex() == 1 ? 0 : 1;
    w->Profiles.ItemIndex = other;
    w->PanelsFromModels();
    EXPECT_EQ(w->cbProfileNew->ItemIndex(), other);
    w->Profiles.ItemIndex = w->cbProfileNew->Items()->Count();
    w->PanelsFromModels();
    EXPECT_EQ(w->cbProfileNew->ItemIndex(), other);
}

// While a run converts, none of the panels takes input, nor the file list; after it, all do again.
TEST_F(MainPanels, ARunLocksEveryPanelUntilItEnds) {
    TFormMain* w = Create();
    controls::TKWRgFlipPanel* panels[] = {w->fpOutput, w->fpProfile, w->fpAudio, w->fpAdditional, w->fpTag};
    w->DisableAll();
    for (auto* f : panels) EXPECT_FALSE(f->Enabled()) << f->Caption().toStdString();
    EXPECT_FALSE(w->ng->Enabled());
    w->EnableAll();
    for (auto* f : panels) EXPECT_TRUE(f->Enabled()) << f->Caption().toStdString();
    EXPECT_TRUE(w->ng->Enabled());
}

// In the open profile list each item ends in a line along its whole bottom row; the closed box has none.
TEST_F(MainPanels, AnOpenProfileListDrawsALineUnderEachWholeItem) {
    TFormMain* w = Create();
    ASSERT_GT(w->Profiles.Items.size(), 0);
    const engine::TAppParams& p = engine::AppParams;
    const engine::TProfileItemLook look = engine::GetProfileItemLook(
        w->Profiles, 0, w->Profiles.Items[0], false, true, p.StyleName, p.DarkStyle, w->EncoderPanel.Texts);
    ASSERT_NE(look.LineColor, look.GradientTo);
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open list" : "closed box");
        vcl::TBitmap bmp;
        bmp.SetPixelFormat(vcl::pf24bit);
        bmp.SetSize(120, 30);
        vcl::TRect r(0, 0, 120, 24); // the item, with rows below it
        bool paintDefault = true;
        w->cbProfileNewDrawItem(nullptr, bmp.Canvas(), r, 0, open ? vcl::TOwnerDrawState{} : vcl::TOwnerDrawState{vcl::odComboBoxEdit},
                                skins::pstPrePaint, paintDefault);
        EXPECT_FALSE(paintDefault);
        for (const int x : {0, 60, 119}) {
            SCOPED_TRACE(x);
            EXPECT_EQ(bmp.Canvas()->Pixels(x, 23) == look.LineColor, open);
        }
    }
}

// A one-line item's text stands in the middle of its whole row (the top margin is for two-line items),
// in the open list and in the closed box: its ink lies where the same text centred in the row lies.
TEST_F(MainPanels, AOneLineProfileItemIsCentredInItsWholeRow) {
    TFormMain* w = Create();
    const engine::TAppParams& p = engine::AppParams;
    const auto inkRows = [](vcl::TBitmap& Bmp) {
        std::pair<int, int> rows{-1, -1};
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x)
                if (qGray(QRgb(Bmp.Canvas()->Pixels(x, y))) > 200) {
                    if (rows.first < 0) rows.first = y;
                    rows.second = y;
                }
        return rows;
    };
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open list" : "closed box");
        const engine::TProfileItemLook look =
            engine::GetProfileItemLook(w->Profiles, 0, w->Profiles.Items[0], false, open, p.StyleName,
                                       p.DarkStyle, w->EncoderPanel.Texts);
        ASSERT_FALSE(look.WordWrap);
        ASSERT_GT(look.TextTop, 0);
        vcl::TBitmap item;
        item.SetPixelFormat(vcl::pf24bit);
        item.SetSize(220, 36);
        vcl::TRect r(0, 0, 220, 36);
        bool paintDefault = true;
        w->cbProfileNewDrawItem(nullptr, item.Canvas(), r, 0,
                                open ? vcl::TOwnerDrawState{} : vcl::TOwnerDrawState{vcl::odComboBoxEdit},
                                skins::pstPrePaint, paintDefault);
        vcl::TBitmap centred;
        centred.SetPixelFormat(vcl::pf24bit);
        centred.SetSize(220, 36);
        centred.Canvas()->Brush()->SetColor(look.GradientTo);
        centred.Canvas()->FillRect(vcl::TRect(0, 0, 220, 36));
        centred.Canvas()->Font()->Assign(item.Canvas()->Font());
        centred.Canvas()->Brush()->SetStyle(vcl::bsClear);
        const std::u16string text = look.Text.toStdU16String();
        RECT rc{look.TextLeft, 0, 218, 35};
        DrawTextW(centred.Canvas()->Handle(), reinterpret_cast<const WCHAR*>(text.c_str()), int(text.size()),
                  &rc, DT_EXPANDTABS | DT_NOCLIP | DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        const auto want = inkRows(centred);
        ASSERT_GE(want.first, 0) << "no text drawn";
        EXPECT_EQ(inkRows(item), want);
    }
}

// The bars' pictures: one per file name, in order; a missing or unreadable file keeps its place as a blank
// picture of the list's size, so the indexes of the pictures after it never move.
TEST(BarPictures, OnePicturePerNameAndABlankOfTheListsSizeForAMissingOrBadFile) {
    TempDir program;
    engine::SetProgramDirOverride(program.QPath());
    const QString built = QStringLiteral(TW_TUNEWRIGHT_EXE).section(u'/', 0, -2) + QStringLiteral("/data/icons/");
    QDir(program.QPath()).mkpath("data/icons");
    if (!QFile::exists(built + QStringLiteral("folder.png"))) GTEST_SKIP() << "built without the icon theme";
    ASSERT_TRUE(QFile::copy(built + QStringLiteral("folder.png"), program.QFile("data/icons/folder.png")));
    program.Write("data/icons/broken.png", QByteArray("not a picture"));
    components::TPngImageList list(nullptr);
    list.SetWidth(16);
    list.SetHeight(16);
    const char16_t* const names[] = {u"missing", u"folder", u"broken"};
    LoadBarPictures(&list, names, 3);
    engine::SetProgramDirOverride({});
    ASSERT_EQ(list.PngImages()->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        vcl::TPngImage* png = list.PngImages()->GetItem(i)->PngImage();
        ASSERT_NE(png, nullptr);
        EXPECT_EQ(png->Width(), 16);
        EXPECT_EQ(png->Height(), 16);
    }
}

} // namespace
