// The main window's settings column headless: the enabling rules, the controls kept in step with the
// encoder and metadata settings, folding, defaults, the profile combo, the language switch across the
// windows, the tray and stay-on-top, and the pages the help actions open.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <array>
#include <cstring>
#include <map>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/engine/Procs.h"
#include "app/engine/Profiles.h"
#include "app/shell/AppStrings.h"
#include "app/shell/FormAbout.h"
#include "app/shell/FormCheckUpdate.h"
#include "app/shell/FormCmdLine.h"
#include "app/shell/FormErrors.h"
#include "app/shell/FormFileInfo.h"
#include "app/shell/FormMain.h"
#include "app/shell/FormMainLang.h"
#include "app/shell/LangIniList.h"
#include "app/shell/Links.h"
#include "components/KWPlusSplitter.h"
#include "rtl/IniFiles.h"
#include "tests/shell/ScreenPicture.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"
#include "win/shell32/shellapi.h"

namespace {

using namespace shell;
using testing_support::FormHarness;
using testing_support::TempDir;

// A language file with a few texts of every kind the column shows.
const QByteArray GermanIni = "[INFO]\r\nLangName_InEnglish=German\r\nLangName_Native=Deutsch\r\n"
                             "[MAIN]\r\nAuto=Automatisch\r\ncpTag=Metadaten\r\nTag_Copy=Von der Quelle\r\n"
                             "Tag_Add=Eigene Metadaten\r\nTag_None=Keine\r\ncpAudio=Ton\r\nactConvert=Konvertieren\r\n"
                             "cbAfterConversion_CloseWindows=System beenden\r\nlblAudioBitrate=Bitrate:\r\n"
                             "[FileInfo]\r\nbtnCopy=Kopieren\r\nactCopy=In die Zwischenablage\r\n"
                             "[About]\r\nCaption=Über\r\n[Errors]\r\nCaption=Fehler\r\n";
// Carries the language's names and no texts. A switch to English over German therefore has to
// bring back the program's built-in texts by itself;
// ASwitchOfLanguageKeepsSelectionsAndReachesEveryWindow depends on that.
const QByteArray EnglishIni = "[INFO]\r\nLangName_InEnglish=English\r\nLangName_Native=English\r\n";

// Gives a test a temporary program folder with two languages and an empty profiles folder. The
// main window is not made in SetUp: a test first writes the settings, profiles or lists that the
// start is to read, then calls Create. Forms, flags and engine parameters are globals that outlive
// a test, so whatever TearDown does not reset the test itself has to put back.
class SettingsColumn : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SetProgramDirOverride(Program.QPath());
        engine::ForgetMissingTools();
        QDir(Program.QPath()).mkpath("lang");
        QDir(Program.QPath()).mkpath("profiles");
        Program.Write("lang/German.ini", GermanIni);
        Program.Write("lang/English.ini", EnglishIni);
    }
    void TearDown() override {
        // The harness and its windows go first, while the program folder is still the temporary
        // one. The form pointers are cleared after it, as they point at windows that harness made.
        H.reset();
        engine::SetProgramDirOverride({});
        StartArgs.reset();
        FormAbout = nullptr;
        FormErrors = nullptr;
        FormFileInfo = nullptr;
        FormCmdLine = nullptr;
        bTagCopied = false;
        TwSetShellLauncher(nullptr);
    }
    TFormMain* Create() {
        // An empty list is set here, not left unset, so the window starts as if given no
        // arguments. TearDown unsets it again.
        StartArgs = QStringList();
        H = std::make_unique<FormHarness>();
        return H->Create<TFormMain>();
    }
    // What a user's choice does: the control changes and its change handler runs.
    void Choose(TFormMain* W, components::TPlusComboBox* Combo, int Index) {
        // Setting the index from code is followed by an explicit call of the handler, which
        // carries the value into the settings and refreshes the enabling. Text set with SetText in
        // the tests below needs the same call; the spin edits and the volume bar report their
        // changes themselves.
        Combo->SetItemIndex(Index);
        W->PanelControlChange(Combo);
    }
    void Tick(TFormMain* W, vcl::TCheckBox* Check, bool On) {
        Check->SetChecked(On);
        W->PanelControlChange(Check);
    }

    // Declared before H and so destroyed after it: members go in reverse order, and the folder has
    // to outlive the windows that use it.
    TempDir Program;
    std::unique_ptr<FormHarness> H;
};

// Each row gives seven inputs, then the eight audio controls, then the four metadata results. Row
// two, for example: format 0 with mode 2 turns the bit rate off and the presets on, ticked
// low-pass opens its value, and automatic numbering shuts the track number although the custom
// fields are open.
TEST_F(SettingsColumn, EnablingFollowsFormatModeChannelsLowpassAndTagChoices) {
    TFormMain* w = Create();
    struct Case {
        int format, mode, channels;
        bool lowpass;
        int tags;
        bool autoNumbering, copied;
        // bit rate, presets, stereo mode, quality, low-pass value, sampling, channels, volume
        bool bitrate, presets, stereo, quality, lowpassValue, sampling, chans, volume;
        // metadata panel shown, its custom fields, track number, paste
        bool tagPanel, custom, trackNo, paste;
    } cases[] = {
        {0, 0, 0, false, 0, true, false, true, false, true, true, false, true, true, true, true, false, false, false},
        {0, 2, 0, true, 1, true, true, false, true, true, true, true, true, true, true, true, true, false, true},
        {0, 1, 1, true, 1, false, false, true, false, false, true, true, true, true, true, true, true, true, false},
        {1, 0, 2, true, 1, false, true, false, false, false, false, false, true, true, true, false, false, false, false},
        {2, 0, 0, false, 1, false, true, false, false, false, false, false, false, false, false, true, true, true, true},
        {2, 0, 0, false, 2, false, true, false, false, false, false, false, false, false, false, true, false, false, false},
    };
    // One window serves all the rows, so a row also checks that what the row before it disabled
    // comes back. This works because every input is set again in each row.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " mode " << c.mode << " channels " << c.channels
                                        << " tags " << c.tags);
        // A global flag with no change handler of its own. It is set before the choices below,
        // because their handlers are what refresh the paste action; set after them, the action
        // would still show the previous row's state.
        bTagCopied = c.copied;
        Choose(w, w->cbOutputFormat, c.format);
        Choose(w, w->cbBitrateMode, c.mode);
        Choose(w, w->cbAudioChannels, c.channels);
        Tick(w, w->chAudioLowpass, c.lowpass);
        Choose(w, w->cbTagSettings, c.tags);
        Tick(w, w->chTagAutoNumbering, c.autoNumbering);
        EXPECT_EQ(w->cbAudioBitrate->Enabled(), c.bitrate);
        EXPECT_EQ(w->cbPresets->Enabled(), c.presets);
        EXPECT_EQ(w->cbAudioStereoMode->Enabled(), c.stereo);
        EXPECT_EQ(w->cbAudioAlgoQuality->Enabled(), c.quality);
        EXPECT_EQ(w->spedAudioLowpass->Enabled(), c.lowpassValue);
        EXPECT_EQ(w->cbAudioSampling->Enabled(), c.sampling);
        EXPECT_EQ(w->cbAudioChannels->Enabled(), c.chans);
        EXPECT_EQ(w->tbAudioVolume->Enabled(), c.volume);
        EXPECT_EQ(w->fpTag->Visible(), c.tagPanel);
        EXPECT_EQ(w->edTagArtist->Enabled(), c.custom);
        EXPECT_EQ(w->edTagTrackNo->Enabled(), c.trackNo);
        // Paste needs both copied metadata and the custom mode. Row three has the mode but nothing
        // copied, the last row has a copy but mode 2, and row four has both but a format that
        // hides the panel: the action is off in all three.
        EXPECT_EQ(w->actTagPaste->Enabled(), c.paste);
        // whatever the format: the audio track and both ends of the time range
        for (vcl::TControl* always :
             std::initializer_list<vcl::TControl*>{w->cbAudioTrackNo, w->chTimeStart, w->chTimeEnd})
            EXPECT_TRUE(always->Enabled()) << always->Name().toStdString();
    }
    // The output folder only in the custom mode.
    Choose(w, w->cbOutDirMode, 4);
    // Mode 4 is the custom folder. Mode 0 below must shut the box again, along with the action
    // that opens the folder.
    EXPECT_TRUE(w->cbOutDir->Enabled());
    EXPECT_TRUE(w->actBrowseOutDir->Enabled());
    Choose(w, w->cbOutDirMode, 0);
    EXPECT_FALSE(w->cbOutDir->Enabled());
    EXPECT_FALSE(w->actExploreOutDir->Enabled());
}

TEST_F(SettingsColumn, ControlsWriteTheSettingsAndShowWhatAProfileLoads) {
    TFormMain* w = Create();
    Choose(w, w->cbOutputFormat, engine::ofWAV);
    EXPECT_EQ(w->EncoderPanel.cbOutputFormat.ItemIndex(), engine::ofWAV);
    w->cbAudioBitrate->SetText(QStringLiteral("100"));
    w->PanelControlChange(w->cbAudioBitrate);
    EXPECT_EQ(w->EncoderPanel.cbAudioBitrate.Text(), "100");
    w->edTagArtist->SetText(QStringLiteral("Someone"));
    w->PanelControlChange(w->edTagArtist);
    EXPECT_EQ(w->TagPanel.edTagArtist, "Someone");
    // No handler is called here or for the volume bar below: setting the value has to reach the
    // settings by the control's own change event, as a click on its arrows would.
    w->spedTimeStartS->SetValue(42);
    EXPECT_EQ(w->EncoderPanel.spedTimeStartS.Value, 42) << "a spin edit's change reaches its setting";
    w->tbAudioVolume->SetPosition(150);
    EXPECT_EQ(w->EncoderPanel.tbAudioVolume.Position, 150) << "the volume bar's move reaches its setting";
    // The position is a percentage shown as a factor with two decimals: 150 gives 1.50x.
    EXPECT_EQ(w->lblAudioVolumeInfo->Caption(), "1.50x");

    // A profile read into the settings shows in the controls.
    const QString profile = Program.Write("profiles/loud.ini",
                                          "[MAIN]\r\nAppName=Tunewright\r\nAppVer=1.5\r\n[AUDIO]\r\nOutputFormat=MP3\r\n"
                                          "AudioBitrateMode=1\r\nAudioBitrate=192\r\nVolume=500\r\n");
    // Loading fills the settings structure and leaves the controls as they were; InitControls is
    // what copies the structure into them. Without that call the checks below would still see WAV
    // and 100.
    engine::LoadProfile(w->EncoderPanel, profile);
    w->InitControls();
    EXPECT_EQ(w->cbOutputFormat->ItemIndex(), engine::ofMP3);
    EXPECT_EQ(w->cbBitrateMode->ItemIndex(), 1);
    EXPECT_EQ(w->cbAudioBitrate->Text(), "192");
    // The profile asks for 500, and the bar stops at its maximum of 300. The label follows the
    // bar, not the file, hence 3.00x.
    EXPECT_EQ(w->tbAudioVolume->Position(), 300);
    EXPECT_EQ(w->lblAudioVolumeInfo->Caption(), "3.00x");
}

TEST_F(SettingsColumn, FoldingAndShowingOnePanel) {
    TFormMain* w = Create();
    // As designed, or wider where the navigation bar's buttons need it.
    const int unfolded = w->pnNav->Width();
    EXPECT_GE(unfolded, 382);
    w->actShowHideSettingsPanel->Execute();
    EXPECT_TRUE(bRightPanelCollapsed);
    // The folded column keeps a strip of 26 pixels, and the panels in it are hidden, not merely
    // shut.
    EXPECT_EQ(w->pnNav->Width(), 26);
    EXPECT_FALSE(w->fpAudio->Visible());
    EXPECT_EQ(w->actShowHideSettingsPanel->Hint(), AppStrings->Main.actShowSettingsPanel);

    // Ctrl+Shift+3 unfolds the column with only the audio panel open.
    w->actPanels_ShowAudio->Execute();
    EXPECT_FALSE(bRightPanelCollapsed);
    EXPECT_GE(w->pnNav->Width(), 382);
    EXPECT_LE(w->pnNav->Width(), unfolded); // measured again once shown, never wider than at the start
    EXPECT_TRUE(w->fpAudio->Visible());
    EXPECT_TRUE(w->fpAudio->Expanded());
    for (controls::TKWRgFlipPanel* f : {w->fpOutput, w->fpProfile, w->fpAdditional}) EXPECT_FALSE(f->Expanded());
    EXPECT_TRUE(w->tmFixControlPos->Enabled());
    // The handler is called directly instead of waiting for the timer. It places the boxes by the
    // panels' present width, so the geometry checks below are valid only after it.
    w->tmFixControlPosTimer(nullptr);
    EXPECT_FALSE(w->tmFixControlPos->Enabled()) << "one shot";
    EXPECT_EQ(w->cbOutDir->Left(), 14);
    // The folder box and its button share the panel's width less a margin of 14 on both sides. In
    // a panel 382 wide that leaves 354: 328 for the box and 26 for the button.
    EXPECT_EQ(w->cbOutDir->Width() + w->btnBrowseOutDir->Width(), w->fpOutput->Width() - 28);
    EXPECT_EQ(w->btnBrowseOutDir->Width(), 26);
    EXPECT_EQ(w->btnBrowseOutDir->Left(), w->cbOutDir->Left() + w->cbOutDir->Width());
    EXPECT_EQ(w->cbProfileNew->Left(), 10);
    // The profile combo has no button beside it and a margin of 10 on both sides, hence 20 less
    // than its panel.
    EXPECT_EQ(w->cbProfileNew->Width(), w->fpProfile->Width() - 20);

    w->actPanelsExpand->Execute();
    for (controls::TKWRgFlipPanel* f : {w->fpOutput, w->fpProfile, w->fpAudio, w->fpAdditional}) EXPECT_TRUE(f->Expanded());
    EXPECT_TRUE(w->PanelExpanded[3]) << "the settings file keeps what the panels show";
    // Folding and unfolding leave the panels in their order.
    EXPECT_LT(w->fpOutput->Top(), w->fpProfile->Top());
    EXPECT_LT(w->fpProfile->Top(), w->fpAudio->Top());
    EXPECT_LT(w->fpAudio->Top(), w->fpAdditional->Top());
}

// A window too low for the open panels: the column's scroll bar takes its strip and the panels and the
// boxes sized to them stay left of it; with room again they take the whole column back.
TEST_F(SettingsColumn, TheScrollBarsStripNarrowsThePanelsAndTheirBoxes) {
    TFormMain* w = Create();
    // 420 pixels are too low for the four open panels but enough for them when shut, so folding
    // alone makes the scroll bar come and go without another resize.
    w->SetBounds(20, 20, 1000, 420);
    w->Show();
    w->tmFixControlPosTimer(nullptr);
    // Checks the whole layout for one state of the scroll bar. The ASSERT leaves just this lambda
    // when it fails, so the test itself goes on to its next step.
    const auto fits = [w](bool Bar) {
        vcl::TControlScrollBar* bar = w->sboxNav->VertScrollBar();
        ASSERT_EQ(bar->IsScrollBarVisible(), Bar);
        const int client = w->sboxNav->ClientWidth();
        // The client width has to shrink by the system's scroll bar width. With a column of 382
        // and a bar of 17, say, the panels would be 365 wide and the browse button would end at
        // 351.
        EXPECT_EQ(client, Bar ? w->pnNav->Width() - GetSystemMetrics(SM_CXVSCROLL) : w->pnNav->Width());
        for (controls::TKWRgFlipPanel* f : {w->fpOutput, w->fpProfile, w->fpAudio, w->fpAdditional})
            EXPECT_EQ(f->Width(), client) << f->Caption().toStdString();
        EXPECT_EQ(w->btnBrowseOutDir->Left() + w->btnBrowseOutDir->Width(), client - 14);
        EXPECT_EQ(w->cbProfileNew->Left() + w->cbProfileNew->Width(), client - 10);
    };
    fits(true);
    // The timer's handler is not called again from here on: the boxes have to follow the bar's
    // coming and going on their own.
    w->actPanelsCollapse->Execute();
    fits(false);
    w->actPanelsExpand->Execute();
    fits(true);
}

TEST_F(SettingsColumn, DefaultsLeaveOutputAndMetadataAndASavedAfterActionSurvivesStartUp) {
    // Written before Create, since the saved action is read at the start. Item 2 is the last of
    // the three, so a list filled after the index was set, or cut short, would lose it.
    Program.Write("TunewrightApp.ini", "[MAIN]\r\ncbAfterConversion=2\r\nLeft=10\r\n");
    TFormMain* w = Create();
    EXPECT_EQ(w->cbAfterConversion->ItemIndex(), 2);
    EXPECT_EQ(w->cbAfterConversion->Items()->Count(), 3);
    EXPECT_EQ(w->cbTagGenres->Items()->Count(), 149);
    // The position in the list is one above the genre's number, so genre 144 stands at 145. Code
    // that turns a position into a number has to allow for that shift.
    EXPECT_EQ(w->cbTagGenres->Items()->Strings(145), "Trash Metal") << "genre 144 after \"Audiobook\"";
    EXPECT_EQ(w->cbTagYear->Items()->Count(), 101);

    // Everything is first moved away from its default, so that what follows can tell a value that
    // was reset from one that was kept.
    Choose(w, w->cbOutDirMode, 4);
    Choose(w, w->cbOutputExists, 2);
    Choose(w, w->cbOutputFormat, engine::ofWAV);
    Choose(w, w->cbAfterConversion, 1);
    Choose(w, w->cbTagSettings, engine::tmAddCustom);
    w->edTagAlbum->SetText(QStringLiteral("Kept"));
    w->PanelControlChange(w->edTagAlbum);
    // Draws the line between the two groups: format, preset, profile choice and after-action go
    // back, while the output folder mode, the rule for existing files and the metadata stay.
    w->actSetDefaultEncoderSettings->Execute();
    EXPECT_EQ(w->cbOutputFormat->ItemIndex(), engine::ofMP3);
    EXPECT_EQ(w->cbPresets->ItemIndex(), 3);
    EXPECT_EQ(w->cbOutDirMode->ItemIndex(), 4);
    EXPECT_EQ(w->cbOutputExists->ItemIndex(), 2);
    EXPECT_EQ(w->edTagAlbum->Text(), "Kept");
    EXPECT_EQ(w->cbTagSettings->ItemIndex(), int(engine::tmAddCustom));
    // Entry 1 of the profile combo stands for the default settings, so the combo agrees with what
    // was just loaded.
    EXPECT_EQ(w->cbProfileNew->ItemIndex(), 1);
    EXPECT_EQ(w->cbAfterConversion->ItemIndex(), 0) << "the defaults do nothing after a run";
    EXPECT_EQ(w->AfterConversion, 0);
}

// From the start the output-folder box offers the folders of the saved list that are switched on, in
// their order, and none that is switched off.
TEST_F(SettingsColumn, TheFolderBoxOffersTheListsActiveFoldersFromTheStart) {
    engine::TListFileArray list;
    engine::AddListFileItem(true, QStringLiteral("/music/on"), list);
    engine::AddListFileItem(false, QStringLiteral("/music/off"), list);
    engine::AddListFileItem(true, QStringLiteral("/music/also"), list);
    QDir(Program.QPath()).mkpath("data");
    // Saved before the window exists: the box must be filled from this file during the start, not
    // when the list's editor is first opened.
    ASSERT_TRUE(engine::SaveListFile(Program.QFile("data/directories.ini"), list, true, QString(), true));
    TFormMain* w = Create();
    QStringList offered;
    for (int i = 0; i < w->cbOutDir->Items()->Count(); ++i) offered << w->cbOutDir->Items()->Strings(i);
    EXPECT_EQ(offered, (QStringList{"/music/on", "/music/also"}));
    // The list belongs to the global parameters, which TearDown leaves alone; its folders would
    // otherwise still be there for the next test.
    engine::AppParams.ArrListOutputDirectories.clear();
}

// Each change of a control refreshes the column; a box being typed into keeps its text and the caret
// where the typing goes on.
TEST_F(SettingsColumn, ARefreshLeavesABoxBeingTypedIntoAsItIs) {
    TFormMain* w = Create();
    w->Show();
    // Both boxes are disabled in other modes, and a disabled box cannot take the focus the test
    // needs.
    Choose(w, w->cbBitrateMode, 0); // the bit rate and the custom folder take typed text
    Choose(w, w->cbOutDirMode, 4);
    for (components::TPlusComboBox* box : {w->cbAudioBitrate, w->cbOutDir}) {
        SCOPED_TRACE(box->Name().toStdString());
        ASSERT_TRUE(box->Enabled());
        box->SetFocus();
        ASSERT_TRUE(box->Focused());
        box->SetText(QStringLiteral("12"));
        // The caret is put behind the second character, where typing "12" leaves it. A refresh
        // that wrote the same text back could pass the text check and still move the caret, so
        // both are checked.
        box->SetSelStart(2);
        w->PanelControlChange(box); // as the typing's change does
        EXPECT_EQ(box->Text(), "12");
        EXPECT_EQ(box->SelStart(), 2);
    }
}

// The column folded and the panels open or shut as the settings file saved them.
TEST_F(SettingsColumn, AStartFoldsTheColumnAndOpensThePanelsAsSaved) {
    // The values alternate on purpose: a start that opened or shut all panels alike, or mixed up
    // two neighbouring keys, would not give this pattern.
    Program.Write("TunewrightApp.ini",
                  "[MAIN]\r\nRightPanelCollapsed=1\r\nfpOutputExpanded=0\r\nfpProfileExpanded=1\r\n"
                  "fpAudioExpanded=0\r\nfpAdditionalExpanded=1\r\nfpTagExpanded=1\r\n");
    TFormMain* w = Create();
    EXPECT_TRUE(bRightPanelCollapsed);
    EXPECT_EQ(w->pnNav->Width(), 26);
    EXPECT_FALSE(w->fpAudio->Visible());
    EXPECT_EQ(w->actShowHideSettingsPanel->Hint(), AppStrings->Main.actShowSettingsPanel);
    // A panel's open state is separate from its visibility. The column is folded and its panels
    // are hidden, yet they must already hold the saved state for when it unfolds.
    const std::array<bool, 5> expanded{w->fpOutput->Expanded(), w->fpProfile->Expanded(),
                                       w->fpAudio->Expanded(), w->fpAdditional->Expanded(),
                                       w->fpTag->Expanded()};
    EXPECT_EQ(expanded, (std::array<bool, 5>{false, true, false, true, true}));
    // A global that TearDown does not reset; put back so that the folded state does not outlast
    // this test.
    bRightPanelCollapsed = false;
}

// A first start ticks numbering and encoder information and saves them so; Clear empties the eight tag
// fields and leaves the mode and both ticks.
TEST_F(SettingsColumn, AFirstStartTicksNumberingAndEncoderInfoAndClearEmptiesOnlyTheTagFields) {
    // The folder holds no settings file at this point, which is what makes this a first start.
    TFormMain* w = Create();
    EXPECT_TRUE(w->chTagAutoNumbering->Checked());
    EXPECT_TRUE(w->chTagAddEncoderInfo->Checked());
    Choose(w, w->cbTagSettings, engine::tmAddCustom);
    Choose(w, w->cbMP3TagsToWrite, engine::mtID3v2);
    // "7" suits the two track number fields as well as the text fields, so one loop can fill all
    // five.
    for (vcl::TLabeledEdit* e : {w->edTagArtist, w->edTagAlbum, w->edTagTitle, w->edTagTrackNo, w->edTagTrackNo2}) {
        e->SetText(QStringLiteral("7"));
        w->PanelControlChange(e);
    }
    w->cbTagYear->SetText(QStringLiteral("1999"));
    w->cbTagGenres->SetText(QStringLiteral("Blues"));
    w->meTagComment->SetText(QStringLiteral("note"));
    w->PanelControlChange(w->meTagComment);
    w->actTagClear->Execute();
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{w->edTagArtist, w->edTagAlbum, w->edTagTitle,
                                                                  w->edTagTrackNo, w->edTagTrackNo2, w->cbTagYear,
                                                                  w->cbTagGenres, w->meTagComment})
        EXPECT_TRUE(c->Text().isEmpty()) << c->Text().toStdString();
    EXPECT_EQ(w->cbTagSettings->ItemIndex(), int(engine::tmAddCustom));
    EXPECT_EQ(w->cbMP3TagsToWrite->ItemIndex(), int(engine::mtID3v2));
    EXPECT_TRUE(w->chTagAutoNumbering->Checked());
    EXPECT_TRUE(w->chTagAddEncoderInfo->Checked());
    w->Close();
    rtl::TIniFile ini(engine::AppParams.IniName);
    // The default passed is false, so a key missing from the file fails the check just as a saved
    // 0 would.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("MetaData"), QStringLiteral("AutoNumbering"), false));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("MetaData"), QStringLiteral("AddEncoderInfo"), false));
}

// A settings file or last profile the start could not read (here a socket, which not even root can open)
// is not written over by the close, even where it could be by then (a readable file in its place), while
// the other one is saved.
TEST_F(SettingsColumn, TheCloseSparesAFileTheStartCouldNotRead) {
    auto makeSocket = [](const QString& Path) {
        // Binding fails when the path already exists, so the file from the earlier run has to go
        // first.
        QFile::remove(Path);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // Copies at most one byte less than the field holds; the structure was zeroed, so the path
        // stays terminated. On Linux that is 107 bytes, which the temporary folder's path must
        // fit.
        std::strncpy(a.sun_path, QFile::encodeName(Path).constData(), sizeof a.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
        // Closing the descriptor leaves the socket's entry in the folder. That entry is what the
        // start then finds and cannot open.
        if (fd >= 0) ::close(fd);
        return made;
    };
    // One plain start and close makes both files and fills in their paths, which are read from the
    // engine's parameters below.
    Create()->Close();
    const QString settings = engine::AppParams.IniName, profile = engine::AppParams.LastProfileFile;
    ASSERT_TRUE(QFileInfo(settings).isFile() && QFileInfo(profile).isFile());
    const QByteArray kept = "[MAIN]\r\nLeft=111\r\n";
    // Two rounds with the roles exchanged: first the settings file is the unreadable one, then the
    // last profile.
    for (const auto& [unread, read] : {std::pair{settings, profile}, std::pair{profile, settings}}) {
        // The previous round's window is gone before its files are replaced, so nothing it might
        // still do can touch them.
        H.reset();
        ASSERT_TRUE(makeSocket(unread)) << unread.toStdString();
        // Removed so that finding it at the end proves this close wrote it; a file left from the
        // earlier run would prove nothing.
        QFile::remove(read);
        TFormMain* w = Create();
        QFile::remove(unread);
        QFile file(unread);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(kept) == kept.size());
        // Closed before the window is, because the bytes may still be in QFile's buffer until then
        // and the comparison reads the file from disk.
        file.close();
        w->Close();
        EXPECT_EQ(testing_support::ReadFileBytes(unread), kept) << unread.toStdString() << " was written over";
        EXPECT_TRUE(QFileInfo(read).isFile()) << read.toStdString() << " was not saved";
    }
}

// The low-pass cut-off moves in steps of 10 Hz, and the step reaches the encoder's settings.
TEST_F(SettingsColumn, TheLowPassCutOffStepsByTen) {
    TFormMain* w = Create();
    w->Show();
    // The value's edit is disabled until low-pass is ticked, and could not take the focus or the
    // keys.
    Tick(w, w->chAudioLowpass, true);
    ASSERT_TRUE(w->spedAudioLowpass->Enabled());
    w->spedAudioLowpass->SetFocus();
    H->Pump();
    H->Keys(VK_UP);
    // The value starts at 16000: one step up gives 16010, and the two steps down that follow give
    // 16000 and then 15990. Checking the setting instead of the edit shows that a key press gets
    // through to the encoder.
    EXPECT_EQ(w->EncoderPanel.spedAudioLowpass.Value, 16010);
    H->Keys(VK_DOWN);
    H->Keys(VK_DOWN);
    EXPECT_EQ(w->EncoderPanel.spedAudioLowpass.Value, 15990);
}

// With no settings file the system's language is chosen, and the headers' right-hand texts speak it.
TEST_F(SettingsColumn, AFirstStartInTheSystemsLanguageTranslatesThePanelHeaders) {
    Program.Write("lang/German.ini",
                  QByteArray(GermanIni).replace("[MAIN]\r\n", "[MAIN]\r\nOutDirMode_TheSame=Wie die Eingabedatei\r\n"));
    const QByteArray was = qgetenv("LC_ALL");
    qputenv("LC_ALL", "de_DE.UTF-8");
    TFormMain* w = Create();
    // An unset variable and an empty one are told apart: qgetenv gives a null array for the first,
    // and writing that back would leave LC_ALL set but empty. The language is chosen inside
    // Create, so the environment can be restored straight after it.
    if (was.isNull())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", was);
    EXPECT_EQ(engine::AppParams.LanguageIni, "German.ini");
    EXPECT_EQ(w->fpOutput->RightCaption(), "Wie die Eingabedatei");
    EXPECT_EQ(w->fpAudio->Caption(), "Ton");
    // The texts and the chosen language file are global and would stay German for later tests,
    // whose expectations use the built-in texts.
    AppStrings->SetEN();
    engine::AppParams.LanguageIni.clear();
}

// The plain style's panel, splitter and volume-bar colours are the window's own design colours;
// the entries the design does not give keep the table's.
TEST_F(SettingsColumn, ThePlainStyleTakesThePanelSplitterAndVolumeColoursOfTheDesign) {
    TFormMain* w = Create();
    engine::TStyleColorScheme& s = engine::StyleColorSchemes[engine::WindowsSchemeIndex];
    // A copy, not a reference: s is changed by PrepareControls, and the old values are needed to
    // show which entries stayed.
    const engine::TStyleColorScheme before = s;
    controls::TKWRgFlipPanel* f = w->fpTemplate;
    // A different value for each property, so that two colours copied into each other's entries
    // would be noticed.
    f->SetColor(0x010101);
    f->SetHeaderColor(0x020202);
    f->SetHeaderColorTo(0x030303);
    f->SetHeaderHotBorderColor(0x040404);
    f->HeaderFont()->SetColor(0x050505);
    f->SetHeaderHotColor(0x060606);
    f->SetToggleTriangleColor(0x070707);
    f->SetToggleTriangleHotColor(0x080808);
    components::TSplitterAppearance* sa = w->spMain->Appearance();
    sa->SetColor(0x090909);
    sa->SetColorHot(0x0A0A0A);
    sa->SetGripBrushColor(0x0B0B0B);
    controls::TKWRgTrackBar6* t = w->tbAudioVolume;
    t->SetProgressColor(0x111111);
    t->SetTrackColor(0x121212);
    t->SetTrackBorderColor(0x131313);
    t->SetThumbColor(0x141414);
    t->SetThumbBorderColor(0x151515);
    t->SetThumbHotColor(0x161616);
    t->SetThumbHotBorderColor(0x171717);
    t->SetTickMarkColor(0x181818);
    t->SetSignsColor(0x191919);
    w->PrepareControls();
    // The pairs copy the scheme's values when the array is built, so it has to come after
    // PrepareControls.
    const std::pair<vcl::TColor, vcl::TColor> cases[] = {
        {s.FlipPanelColor, 0x010101},        {s.FlipPanelHeaderColor, 0x020202},
        {s.FlipPanelHeaderColorTo, 0x030303}, {s.FlipPanelBorderColor, 0x040404},
        {s.FlipPanelHeaderFontColor, 0x050505}, {s.FlipPanelHeaderHotColor, 0x060606},
        {s.FlipPanelTriangleColor, 0x070707}, {s.FlipPanelTriangleHotColor, 0x080808},
        {s.SplitterColor, 0x090909},         {s.SplitterHotColor, 0x0A0A0A},
        {s.SplitterGripColor, 0x0B0B0B},     {s.TrackProgressColor, 0x111111},
        {s.TrackColor, 0x121212},            {s.TrackBorderColor, 0x131313},
        {s.TrackThumbColor, 0x141414},       {s.TrackThumbBorderColor, 0x151515},
        {s.TrackThumbHotColor, 0x161616},    {s.TrackThumbHotBorderColor, 0x171717},
        {s.TrackTickMarkColor, 0x181818},    {s.TrackSignsColor, 0x191919}};
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
    // The header's hot border colour of the design goes into FlipPanelBorderColor, as the 0x040404
    // pair shows, and not into the entry whose name resembles it. That entry keeps the table's
    // value.
    EXPECT_EQ(s.FlipPanelHeaderHotBorderColor, before.FlipPanelHeaderHotBorderColor);
    EXPECT_EQ(s.HeaderPanelColor, before.HeaderPanelColor);
    // Rebuilds the global table, which now holds the test's colours.
    engine::InitStyleColorSchemes(engine::StyleColorSchemes);
}

// The splitter left of the column: flat, without borders, its dots in the plain style's grip colour; a
// drag resizes the column while the mouse moves and stops at the minimum instead of snapping it shut.
TEST_F(SettingsColumn, TheSplitterResizesTheColumnLiveAndStopsAtItsMinimum) {
    TFormMain* w = Create();
    components::TKWPlusSplitter* sp = w->spMain;
    const components::TSplitterAppearance* a = sp->Appearance();
    // Start and end colour are equal in both states, so no gradient is drawn; the bar shows the
    // mouse over it by a change of colour alone.
    EXPECT_EQ(a->ColorTo(), a->Color());
    EXPECT_EQ(a->ColorHotTo(), a->ColorHot());
    EXPECT_NE(vcl::ColorToRGB(a->ColorHot()), vcl::ColorToRGB(a->Color()));
    EXPECT_EQ(a->BorderColor(), vcl::clNone);
    EXPECT_EQ(a->BorderColorHot(), vcl::clNone);
    EXPECT_EQ(a->GripBrushColor(), engine::StyleColorSchemes[engine::WindowsSchemeIndex].SplitterGripColor);
    w->Show();
    H->Pump();
    ASSERT_EQ(sp->Width(), 6);
    EXPECT_EQ(sp->Left() + sp->Width(), w->pnNav->Left());

    // The first of the nine dots in the bar's middle column, and the bar between two dots.
    auto rgb = [](vcl::TColor c) {
        // System colours are first resolved to real ones. A TColor keeps red in its lowest byte
        // while a QRgb keeps blue there, so the bytes are swapped and the alpha is masked off:
        // 0x112233 becomes 0x332211.
        c = vcl::ColorToRGB(c);
        return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF) & 0xFFFFFF;
    };
    // The dots take up 34 pixels, centred in the bar's height. With a bar 360 high the point is y
    // = (360 - 34) / 2 + 1 = 164, and two pixels further down, at 166, the bar's own colour shows.
    const FormHarness::Target dot = FormHarness::TargetOf(sp, POINT{2, (sp->Height() - 34) / 2 + 1});
    EXPECT_EQ(H->App().Pixel(dot.hwnd, dot.point.x, dot.point.y), rgb(a->GripBrushColor()));
    EXPECT_EQ(H->App().Pixel(dot.hwnd, dot.point.x, dot.point.y + 2), rgb(a->Color()));

    const FormHarness::Target t = FormHarness::TargetOf(sp);
    const int width = w->pnNav->Width();
    H->App().Press(t.hwnd, t.point);
    H->App().MoveTo(t.hwnd, POINT{t.point.x - 50, t.point.y});
    // The column lies to the right of the bar, so a move of 50 to the left widens it by 50.
    EXPECT_EQ(w->pnNav->Width(), width + 50); // before the button is let go
    // Measured from where the button went down, this would leave the column 40 wide. The drag
    // stops at the minimum of 80 instead.
    H->App().MoveTo(t.hwnd, POINT{t.point.x + width - 40, t.point.y});
    H->App().Release(t.hwnd, POINT{t.point.x + width - 40, t.point.y});
    EXPECT_EQ(w->pnNav->Width(), 80);
}

TEST_F(SettingsColumn, TheProfileComboLoadsItsItemsAndListsASavedProfile) {
    auto profile = [this](const char* Name, const char* Body) {
        return Program.Write(QStringLiteral("profiles/") + Name,
                             QByteArray("[MAIN]\r\nAppName=Tunewright\r\nAppVer=1.5\r\n") + Body);
    };
    profile("a.ini", "SortIndex=1\r\n[AUDIO]\r\nOutputFormat=WAV\r\n");
    profile("b.ini", "SortIndex=2\r\nType=Extract\r\n[AUDIO]\r\nOutputFormat=extract\r\n");
    TFormMain* w = Create();
    // The two files make entries 2 and 3, in the order of their SortIndex; before them stand the
    // last session at 0 and the defaults at 1.
    ASSERT_EQ(w->cbProfileNew->Items()->Count(), 4);
    EXPECT_EQ(w->cbProfileNew->ItemIndex(), 0) << "the last session's settings are chosen at start";
    EXPECT_EQ(w->cbProfileNew->ItemHeight(), 36);

    auto choose = [&](int Index) {
        w->cbProfileNew->SetItemIndex(Index);
        w->cbProfileNewChange(w->cbProfileNew);
        return w->cbOutputFormat->ItemIndex();
    };
    EXPECT_EQ(choose(3), engine::ofExtract);
    EXPECT_EQ(choose(1), engine::ofMP3) << "the default settings";
    EXPECT_EQ(choose(2), engine::ofWAV);
    // An entry past the list's end loads the first profile.
    w->Profiles.Items << QStringLiteral("gone");
    w->cbProfileNew->Items()->Add(QStringLiteral("gone"));
    // Goes back to MP3 first; otherwise the WAV left by the previous choice would satisfy the next
    // check without anything being loaded.
    choose(1);
    EXPECT_EQ(choose(4), engine::ofWAV);
    // The last session's profile, then an unreadable one: the failure is swallowed.
    engine::SaveProfile(w->EncoderPanel, engine::AppParams.LastProfileFile, QStringLiteral("last"), String());
    choose(1);
    EXPECT_EQ(choose(0), engine::ofWAV);
    QFile::remove(Program.QFile("profiles/a.ini"));
    // A folder under the profile's name exists but cannot be read as a file, whatever rights the
    // test runs with.
    QDir(Program.QPath()).mkpath("profiles/a.ini");
    EXPECT_NO_THROW(choose(2));

    // A profile saved into the profiles folder is listed and selected.
    w->SaveProfileAs(Program.QFile("profiles/mine.ini"));
    const int mine = w->cbProfileNew->ItemIndex();
    // The first two entries are not files, so a saved profile can stand at 2 at the earliest.
    ASSERT_GE(mine, 2);
    EXPECT_EQ(w->cbProfileNew->Items()->Strings(mine), "mine");
}

TEST_F(SettingsColumn, ASwitchOfLanguageKeepsSelectionsAndReachesEveryWindow) {
    TFormMain* w = Create();
    // The switch reaches the other windows through these global pointers, so the new forms are
    // stored there; TearDown clears them.
    FormAbout = H->Create<TFormAbout>();
    FormErrors = H->Create<TFormErrors>();
    FormFileInfo = H->Create<TFormFileInfo>();
    FormCmdLine = H->Create<TFormCmdLine>();
    bool optionsFirst = false, editorCalled = false;
    OutputDirListSetLang = [&] { editorCalled = true; };

    Choose(w, w->cbTagSettings, engine::tmNone);
    Choose(w, w->cbAfterConversion, 2);
    w->cbAudioSampling->SetText(QStringLiteral("44100"));
    w->PanelControlChange(w->cbAudioSampling);
    ASSERT_EQ(w->cbAudioBitrate->Text(), "Auto");

    // An unknown name is refused. The next line shows what is accepted: the language's native
    // name, whatever its case and with blanks around it.
    EXPECT_FALSE(SwitchLanguage(QStringLiteral("Klingon")));
    EXPECT_TRUE(SwitchLanguage(QStringLiteral(" deutsch "), [&] { optionsFirst = w->actConvert->Caption() != "Konvertieren"; }));
    // The hook refers to a local variable of this test, so it is removed before that variable
    // goes.
    OutputDirListSetLang = nullptr;
    EXPECT_EQ(engine::AppParams.LanguageIni, "German.ini");
    EXPECT_TRUE(optionsFirst) << "the options window takes the texts before the main window";
    EXPECT_TRUE(editorCalled);
    EXPECT_EQ(w->cbTagSettings->ItemIndex(), int(engine::tmNone));
    EXPECT_EQ(w->cbTagSettings->Text(), "Keine");
    EXPECT_EQ(w->fpTag->Caption(), "Metadaten - Keine");
    EXPECT_EQ(w->cbAfterConversion->Text(), "System beenden");
    // "Auto" is a word of the program and is translated even in a box that takes typed text, while
    // the number in the sampling box stays as it was entered.
    EXPECT_EQ(w->cbAudioBitrate->Text(), "Automatisch");
    EXPECT_EQ(w->cbAudioSampling->Text(), "44100");
    EXPECT_EQ(w->cbAudioBitrate->LabelCaption(), "Bitrate:");
    EXPECT_EQ(w->fpAudio->Caption(), "Ton");
    EXPECT_EQ(w->actConvert->Caption(), "Konvertieren");
    EXPECT_EQ(FormAbout->Caption(), "Über");
    EXPECT_EQ(FormErrors->Caption(), "Fehler");
    EXPECT_EQ(FormFileInfo->btnCopy->Caption(), "Kopieren");
    // The open dialog's media patterns: 78, no trailing separator.
    engine::AppParams.AcceptAllMediaFiles = true;
    // The filter is put together along with the texts, so the new media setting takes effect with
    // this call.
    w->SetLang();
    const String filter = w->dlgOpen->Filter();
    EXPECT_EQ(filter.section(u'|', 1).split(u';').size(), 78);
    EXPECT_FALSE(filter.endsWith(u';'));
    engine::AppParams.AcceptAllMediaFiles = false;

    // Shown, the settings column and the metadata panel take the texts with their redraw held off: after
    // the switch they paint again, every flip panel once.
    w->Show();
    H->Pump();
    std::map<vcl::TWinControl*, int> paints;
    for (controls::TKWRgFlipPanel* f : {w->fpOutput, w->fpProfile, w->fpAudio, w->fpAdditional, w->fpTag})
        f->WindowProc = [&paints, f, old = f->WindowProc](vcl::TMessage& m) {
            // Counts the paint messages sent for the screen; one with a device context in WParam
            // asks for a drawing into that context and is left out.
            if (m.Msg == WM_PAINT && !m.WParam) ++paints[f];
            old(m);
        };
    ASSERT_TRUE(SwitchLanguage(QStringLiteral("English")));
    H->Pump();
    for (controls::TKWRgFlipPanel* f : {w->fpOutput, w->fpProfile, w->fpAudio, w->fpAdditional, w->fpTag}) {
        EXPECT_TRUE(IsWindowVisible(f->Handle())) << f->Caption().toStdString();
        // None would mean the redraw was left switched off, and more than one that the panel was
        // painted again while its texts were still changing.
        EXPECT_EQ(paints[f], 1) << f->Caption().toStdString();
        // The replacement refers to the local map of counts, and the panels live on until
        // TearDown, so their own window procedure is put back here.
        f->WindowProc = vcl::TWndMethod(f, &vcl::TControl::WndProc);
    }
    // English over German gives the built-in texts again.
    const TAppStrings builtIn;
    EXPECT_EQ(w->actConvert->Caption(), builtIn.Main.actConvert);
    EXPECT_EQ(w->fpTag->Caption(), builtIn.Main.cpTag + " - " + builtIn.Main.Tag_None);
    EXPECT_EQ(w->cbAudioBitrate->Text(), "Auto");
    EXPECT_EQ(FormFileInfo->btnCopy->Caption(), builtIn.FileInfo.btnCopy);
}

TEST(ShippedEnglish, TheGeneratedFileReadOverAnotherLanguageGivesEveryBuiltInText) {
    TempDir dir;
    TAppStrings read;
    // Fills every text with a marker first, so a text the file lacks shows up as "other" instead
    // of passing on its built-in value.
    read.ForEachText([](const String&, const String&, String& Value) { Value = QStringLiteral("other"); });
    read.LoadFromFile(QString::fromUtf8(TW_ENGLISH_INI));
    TAppStrings builtIn;
    builtIn.SetEN();
    QStringList got, want;
    read.ForEachText([&](const String& S, const String& K, String& V) { got << S + u'/' + K + u'=' + V; });
    builtIn.ForEachText([&](const String& S, const String& K, String& V) {
        // Texts no file sets keep what they held.
        const bool unread = V.isEmpty() || K == QStringLiteral("UAuto");
        // The marker is also the expected value for empty texts and for UAuto: loading must leave
        // these two kinds alone.
        want << S + u'/' + K + u'=' + (unread ? QStringLiteral("other") : V);
    });
    // The lists are compared by position below, which needs equal lengths; both were filled by the
    // same walk over the texts.
    ASSERT_EQ(got.size(), want.size());
    QStringList differ;
    for (int i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) differ << got[i] + QStringLiteral(" (built in: ") + want[i] + u')';
    EXPECT_TRUE(differ.isEmpty()) << differ.join(u'\n').toStdString();
}

// Copy, paste and clear of the metadata panel show their pictures only, and the actions' texts are their
// hints: a change of an action (its enabling by the rules, a language) never puts its text back.
TEST_F(SettingsColumn, TheThreeTagButtonsShowTheirPicturesOnly) {
    shell_test::CopyBuiltIcons(Program.QPath());
    TFormMain* w = Create();
    w->InitControls();
    const std::pair<components::TKwpPngButton*, vcl::TAction*> buttons[] = {
        {w->btnTagCopy, w->actTagCopy}, {w->btnTagPaste, w->actTagPaste}, {w->btnTagClear, w->actTagClear}};
    QList<QList<vcl::TColor>> pictures;
    for (const auto& [b, a] : buttons) {
        EXPECT_TRUE(b->Caption().isEmpty()) << b->Caption().toStdString();
        ASSERT_FALSE(b->PngImage()->Empty()) << a->Caption().toStdString();
        EXPECT_EQ(b->Hint(), a->Caption());
        // The whole picture is kept pixel by pixel, so the comparisons below can show that no two
        // buttons wear the same one.
        QList<vcl::TColor> pixels;
        for (int y = 0; y < b->PngImage()->Height(); ++y)
            for (int x = 0; x < b->PngImage()->Width(); ++x) pixels << b->PngImage()->Pixels(x, y);
        pictures << pixels;
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    EXPECT_NE(pictures[0], pictures[2]);
    for (const auto& [b, a] : buttons) {
        // Turns the enabling over and gives a new caption, the two changes by which an action
        // could pass its text on to its button.
        a->SetEnabled(!a->Enabled());
        a->SetCaption(QStringLiteral("A longer text for the menu"));
        w->InitControls();
        EXPECT_TRUE(b->Caption().isEmpty()) << b->Caption().toStdString();
    }
    ASSERT_TRUE(SwitchLanguage(QStringLiteral("Deutsch")));
    w->InitControls();
    for (const auto& [b, a] : buttons) EXPECT_TRUE(b->Caption().isEmpty()) << b->Caption().toStdString();
}

TEST_F(SettingsColumn, WithoutATrayTheWindowMinimisesAndStaysReachable) {
    TFormMain* w = Create();
    // Told so, and as the platform answers headless (no notification area there).
    for (const bool told : {true, false}) {
        w->Show();
        // The first round leaves the window minimised; without this the second would pass even if
        // the action did nothing.
        w->SetWindowState(vcl::wsNormal);
        if (told)
            w->TrayAvailable = [] { return false; };
        else
            w->TrayAvailable = nullptr;
        w->actMinimizeToTray->Execute();
        EXPECT_TRUE(w->Visible()) << "a hidden window with no tray icon could not come back";
        EXPECT_EQ(w->WindowState(), vcl::wsMinimized);
        EXPECT_FALSE(w->ti->Visible());
    }
}

TEST_F(SettingsColumn, TheTrayIconShowsExactlyWhileTheWindowIsHidden) {
    TFormMain* w = Create();
    w->Show();
    // Stands in for the platform's answer, so that the way through the tray can be tested on a
    // display without a notification area.
    w->TrayAvailable = [] { return true; };
    w->actMinimizeToTray->Execute();
    EXPECT_FALSE(w->Visible());
    EXPECT_TRUE(w->ti->Visible());
    EXPECT_EQ(w->ti->Hint(), "Tunewright"); // the program's name, not the window's caption
    // One action serves both directions, and its caption names the next step: show while hidden,
    // minimise to tray while shown.
    EXPECT_EQ(w->actShowHideMainWindow->Caption(), AppStrings->Main.actShowMainWindow);
    w->tiClick(w->ti);
    EXPECT_TRUE(w->Visible());
    EXPECT_FALSE(w->ti->Visible());
    EXPECT_EQ(w->actShowHideMainWindow->Caption(), AppStrings->Main.actMinimizeToTray);
    w->tiClick(w->ti);
    EXPECT_TRUE(w->Visible()) << "a click while shown does nothing";
}

TEST_F(SettingsColumn, StayOnTopOffLeavesTheOtherWindowsOnTop) {
    TFormMain* w = Create();
    FormAbout = H->Create<TFormAbout>();
    w->actStayOnTop->Execute();
    EXPECT_TRUE(bStayOnTop);
    EXPECT_TRUE(w->actStayOnTop->Checked());
    EXPECT_EQ(FormAbout->FormStyle(), vcl::fsStayOnTop);
    w->actStayOnTop->Execute();
    EXPECT_FALSE(bStayOnTop);
    EXPECT_EQ(w->FormStyle(), vcl::fsNormal);
    // Switching on puts the other windows on top too, but switching off takes just the main window
    // back.
    EXPECT_EQ(FormAbout->FormStyle(), vcl::fsStayOnTop);
}

// Global because the launcher is a plain callback and cannot capture a test's local list. The test
// empties it before use.
std::vector<QString> Opened;
BOOL CALLBACK RecordLaunch(const LPCWSTR* argv, int argc, LPCWSTR, BOOL) {
    // The address is the last argument, whichever command stands before it. Returning TRUE reports
    // a successful launch, so no browser is started.
    Opened.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(argv[argc - 1])));
    return TRUE;
}

TEST_F(SettingsColumn, HelpAndHomePageOpenTheProgramsOwnPages) {
    TFormMain* w = Create();
    TwSetShellLauncher(RecordLaunch);
    Opened.clear();
    // Set after the window was made: the language is looked up when the action runs. English opens
    // the guide and Polish its own quick start page, with the file name accepted in lower case.
    engine::AppParams.LanguageIni = QStringLiteral("English.ini");
    w->actHelp->Execute();
    engine::AppParams.LanguageIni = QStringLiteral("polish.ini");
    w->actHelp->Execute();
    w->actGoToHomePage->Execute();
    const std::vector<QString> expected = {LinkAddress(lnkGuide), LinkAddress(lnkQuickStartPolish), LinkAddress(lnkHomePage)};
    EXPECT_EQ(Opened, expected);
    for (const QString& page : Opened) EXPECT_TRUE(page.startsWith(WebSite)) << page.toStdString();
    // The tag library's hint names its page with blanks.
    EXPECT_FALSE(w->btnTagLibrary->Hint().contains(QStringLiteral("%20")));
    EXPECT_TRUE(w->btnTagLibrary->Hint().startsWith(QStringLiteral("Tag library 1.0 - ")));
}

} // namespace
