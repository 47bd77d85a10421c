// The settings column's texts in the chosen language, and the language switch while the program runs.
#include "app/shell/FormMainLang.h"

#include <vector>

#include "app/engine/ProcsControls.h"
#include "app/shell/AppStrings.h"
#include "app/shell/EngineLang.h"
#include "app/shell/FormAbout.h"
#include "app/shell/FormCheckUpdate.h"
#include "app/shell/FormCmdLine.h"
#include "app/shell/FormErrors.h"
#include "app/shell/FormFileInfo.h"
#include "app/shell/FormMain.h"
#include "app/shell/LangIniList.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

namespace shell {

// Changes the program's words under windows that are already open. SwitchLanguage keeps a copy of
// the main window's old texts, refills the shared AppStrings table, rewrites the status cells from
// old to new, and then has each existing window read the table again. SetLangPanels does this for
// the settings column, where choices are kept by position and a typed number by its text. Two
// scope objects hold back toolbar layout and painting meanwhile. This hook is empty while no
// editor has set it, so it is tested before the call.
std::function<void()> OutputDirListSetLang;

namespace {

// A combo's items replaced in place, its selection kept (clamped to the new items).
void ReplaceItems(vcl::TCustomComboBox* Combo, const QStringList& Items) {
    // Read before the list is emptied, as the selection is put back by position and not by its old
    // word.
    const int index = Combo->ItemIndex();
    rtl::TStrings* items = Combo->Items();
    items->BeginUpdate();
    items->Clear();
    for (const String& s : Items) items->Add(s);
    items->EndUpdate();
    // With three new items an old index of 5 becomes 2. No selection (-1) stays -1, and an empty
    // list gives -1 too.
    Combo->SetItemIndex(std::min(index, int(Items.size()) - 1));
}

// The rows' status cells in the new language: a status the program wrote in the old one (ready, done,
// skipped, an error with its reason...) is written again in the new one; any other text stays.
void TranslateStatusCells(grid::TReportGrid* Grid, const TMainModuleStrings& Old, const TMainModuleStrings& New) {
    // Pointers into both tables, so no text is copied. Old has to be a separate copy made before
    // the table was reloaded: if both named the same table, no old word would be found.
    const std::pair<const String*, const String*> words[] = {
        {&Old.Ready, &New.Ready},           {&Old.Done, &New.Done},       {&Old.OK_Renamed, &New.OK_Renamed},
        {&Old.OK_Overwritten, &New.OK_Overwritten}, {&Old.Skipped, &New.Skipped}, {&Old.Aborted, &New.Aborted},
        {&Old.Converting, &New.Converting},
    };
    // The bracket belongs to the match, so a text that merely begins with the error word is left
    // alone.
    const String oldError = Old.Error + QStringLiteral(" (");
    for (int row = 0; row < Grid->RowCount(); ++row) {
        auto* cell = Grid->GetCell(colStatus, row);
        const String text = cell->AsString();
        if (text.isEmpty()) continue;
        if (text.startsWith(oldError)) {
            // The old word is cut off by its length and the rest kept: with "Error" and "Fehler",
            // "Error (no sound)" becomes "Fehler (no sound)". The reason in the brackets stays in
            // the language it was written in.
            cell->SetAsString(New.Error + text.mid(Old.Error.size()));
            continue;
        }
        for (const auto& [from, to] : words)
            if (text == *from) {
                // Whole texts are compared, and the first match ends the search. Should two old
                // words be equal, the earlier pair in the table decides; without the break the
                // later one would overwrite it.
                cell->SetAsString(*to);
                break;
            }
    }
}

} // namespace

void TFormMain::SetLangPanels(const String& TypedBitrate, const String& TypedSampling) {
    const TMainModuleStrings& m = Strings()->Main;
    using engine::SetControlCaption;
    const std::pair<vcl::TAction*, const String*> actions[] = {
        {actEditOutputDirList, &m.EditOutputDirList},   {actStayOnTop, &m.actStayOnTop},
        {actHelp, &m.mnuHelp},                          {actPanels_ShowOutput, &m.cpOutput},
        {actPanels_ShowProfile, &m.cpProfile},          {actPanels_ShowAudio, &m.cpAudio},
        {actPanels_ShowAdditional, &m.cpAdditional},    {actMinimizeToTray, &m.actMinimizeToTray},
        {actGoToHomePage, &m.actGoToHomePage},          {actShowOptions, &m.actShowOptions},
        {actBrowseOutDir, &m.actBrowseOutDir},          {actExploreOutDir, &m.actExploreOutDir},
        {actPanelsExpand, &m.actPanelsExpand},          {actPanelsCollapse, &m.actPanelsCollapse},
        {actLoadSelectedProfile, &m.actLoadSelectedProfile},
    };
    for (const auto& [action, text] : actions) SetControlCaption(action, *text, true);

    // The labels of the combos.
    const std::pair<components::TPlusComboBox*, const String*> labels[] = {
        {cbAudioStereoMode, &m.lblAudioStereoMode}, {cbAudioAlgoQuality, &m.lblAudioAlgoQuality},
        {cbAudioTrackNo, &m.gbAudioTrackNo},        {cbOutputFormat, &m.lblOutputFormat},
        {cbOutputExists, &m.lblIfOutputExists},     {cbAfterConversion, &m.lblAfterConversion},
        {cbAudioBitrate, &m.lblAudioBitrate},       {cbAudioSampling, &m.lblAudioSampling},
        {cbAudioChannels, &m.lblAudioChannels},     {cbBitrateMode, &m.lblBitrateMode},
        {cbPresets, &m.lblLamePreset},              {cbTagSettings, &m.lblTagSettings},
        {cbMP3TagsToWrite, &m.MP3TagsToWrite},      {cbTagYear, &m.TagYear},
        {cbTagGenres, &m.TagGenre},
    };
    for (const auto& [combo, text] : labels) SetControlCaption(combo, *text);
    cbOutDirMode->SetLabelCaption(m.OutputDir);

    // The combos' items. The encoder's own texts ("Auto", the existing-file choices, the first audio
    // track) were replaced by SetLang already; a whole number typed into the bit-rate or sampling box
    // stays, any other text there becomes "Auto".
    engine::TEncoderPanel& e = EncoderPanel;
    // Setting the index to itself selects the same position among the new words, so the choice
    // survives although its text has changed. The same step follows each list replaced in the
    // models below.
    e.cbBitrateMode.Items = QStringList{m.BitrateMode_CBR, m.BitrateMode_ABR, m.BitrateMode_VBR};
    e.cbBitrateMode.SetItemIndex(e.cbBitrateMode.ItemIndex());
    // Has to be taken before the next line overwrites it: the profile list further down looks for
    // these words. The format list must hold at least three items by now.
    const String oldExtract = e.cbOutputFormat.Items[2]; // the words of the language before this one
    e.cbOutputFormat.Items[2] = m.ExtractAudioStream;
    e.cbOutputFormat.SetItemIndex(e.cbOutputFormat.ItemIndex());
    for (components::TPlusComboBox* c : {cbAudioBitrate, cbAudioSampling}) {
        engine::TComboModel& model = c == cbAudioBitrate ? e.cbAudioBitrate : e.cbAudioSampling;
        const String typed = c == cbAudioBitrate ? TypedBitrate : TypedSampling;
        int number = 0;
        if (engine::TryWholeNumber(typed, number))
            model.SetText(typed);
        else
            model.SetItemIndex(0);
    }
    // Just the first item is a translated word in these two, so the others stay. An empty list has
    // no item 0 to replace, hence the count.
    for (engine::TComboModel* c : {&e.cbAudioStereoMode, &e.cbAudioAlgoQuality})
        if (c->Count() > 0) {
            c->Items[0] = m.Auto;
            c->SetItemIndex(c->ItemIndex());
        }
    // The mode is known by its position, so another order here would change what the kept index
    // means.
    e.cbOutDirMode.Items = QStringList{m.OutDirMode_TheSame, m.OutDirMode_Desktop, m.OutDirMode_MyMusic,
                                       m.OutDirMode_MyDocuments, m.OutDirMode_Custom};
    e.cbOutDirMode.SetItemIndex(e.cbOutDirMode.ItemIndex());
    ReplaceItems(cbAfterConversion,
                 {m.cbAfterConversion_DoNothing, m.cbAfterConversion_CloseApplication, m.cbAfterConversion_CloseWindows});
    ReplaceItems(cbTagSettings, {m.Tag_Copy, m.Tag_Add, m.Tag_None});
    if (cbProfileNew->Items()->Count() >= 3) {
        // The profile's own English words, or the words the last language put in their place.
        for (const String& extract : {QStringLiteral("Try extract original audio stream"), oldExtract}) {
            // Read afresh for each wording tried. Only the words found are replaced, and text
            // around them in the item stays. The first hit ends the loop, so the second wording is
            // not searched for in an item already translated.
            String item = cbProfileNew->Items()->Strings(2);
            const int at = item.indexOf(extract);
            if (at < 0) continue;
            cbProfileNew->Items()->SetStrings(2, item.replace(at, extract.size(), m.ExtractAudioStream));
            break;
        }
    }
    if (cbProfileNew->Items()->Count() >= 2) {
        const int index = cbProfileNew->ItemIndex();
        cbProfileNew->Items()->SetStrings(0, m.cbProfile_TheLastSessionSettings);
        cbProfileNew->Items()->SetStrings(1, m.cbProfile_DefaultSettings);
        // With nothing selected the index is -1 and becomes 0, the last session's settings.
        Profiles.ItemIndex = std::max(index, 0);
        cbProfileNew->SetItemIndex(Profiles.ItemIndex);
    }
    // The model's list is rebuilt from the combo after the edits above, so both hold the same
    // words in the same order. Done earlier, it would keep the old language.
    Profiles.Items = QStringList();
    for (int i = 0; i < cbProfileNew->Items()->Count(); ++i) Profiles.Items << cbProfileNew->Items()->Strings(i);
    PanelsFromModels();

    // The other controls.
    SetControlCaption(chAudioLowpass, m.chAudioLowpassFilter);
    SetControlCaption(chKeepDates, m.chKeepDates);
    chKeepDates->SetHint(m.KeepDates);
    btnEditOutputDirList->SetHint(m.EditOutputDirList);
    btnBrowseOutDir->SetHint(m.actBrowseOutDir);
    SetControlCaption(btnBrowseOutDir, QStringLiteral("..."));
    fpProfile->SetCaption(m.cpProfile);
    fpOutput->SetCaption(m.cpOutput);
    fpAudio->SetCaption(m.cpAudio);
    fpAdditional->SetCaption(m.cpAdditional);
    SetControlCaption(lblAudioVolume, m.lblAudioVolume);
    SetControlCaption(gbTimeRange, m.gbTimeRange);
    SetControlCaption(chTimeStart, m.chTimeStart);
    SetControlCaption(chTimeEnd, m.chTimeEnd);
    for (vcl::TLabel* l : {lblTimeStartH, lblTimeEndH}) SetControlCaption(l, m.lblTimeH);
    for (vcl::TLabel* l : {lblTimeStartM, lblTimeEndM}) SetControlCaption(l, m.lblTimeM);
    for (vcl::TLabel* l : {lblTimeStartS, lblTimeEndS}) SetControlCaption(l, m.lblTimeS);
    for (vcl::TLabel* l : {lblTimeStartMs, lblTimeEndMs}) SetControlCaption(l, m.lblTimeMs);
    SetControlCaption(edTagArtist, m.TagArtist);
    SetControlCaption(edTagAlbum, m.TagAlbum);
    SetControlCaption(edTagTitle, m.TagTitle);
    SetControlCaption(edTagTrackNo, m.TagTrackNo);
    SetControlCaption(lblTagComment, m.TagComment);
    SetControlCaption(btnTagFileName, m.btnTagFileName);
    btnTagFileName->SetHint(m.btnTagFileNameHint);
    btnBitrateInfo->SetHint(m.btnBitrateInfoHint);
    SetControlCaption(chTagAddEncoderInfo, m.chTagAddEncoderInfo);
    SetControlCaption(chTagAutoNumbering, m.chTagAutoNumbering);
    for (components::TKwpPngButton* b : {btnTagCopy, btnTagPaste, btnTagClear}) SetControlCaption(b, String());
    // Reads the combo's current text, so it has to come after the tag items were replaced: "Tags"
    // and "Copy" give "Tags - Copy".
    fpTag->SetCaption(m.cpTag + QStringLiteral(" - ") + cbTagSettings->Text());
    // The hint names what the action will do next, so a collapsed panel gets the "show" text.
    actShowHideSettingsPanel->SetHint(bRightPanelCollapsed ? m.actShowSettingsPanel : m.actHideSettingsPanel);
    UpdateOutputPanelRightCaption();
    UpdateAudioPanelRightCaption();
}

TToolbarsCaptionUpdate::TToolbarsCaptionUpdate(std::initializer_list<skins::TSkToolbar*> Toolbars) {
    // The skinned view's own update, not only its items': it holds the right-aligning too.
    for (skins::TSkToolbar* bar : Toolbars)
        if (bar && bar->SkView()) FViews.push_back(bar->SkView());
    // Begun in a second loop, once all views are collected: if growing the vector throws, no view
    // has been suspended yet. The destructor would not run then to resume it.
    for (skins::TSkToolbarView* view : FViews) view->BeginUpdate();
}

// Resumes exactly the views that were suspended, also when a text change throws. The views are not
// owned and must outlive this object.
TToolbarsCaptionUpdate::~TToolbarsCaptionUpdate() {
    for (skins::TSkToolbarView* view : FViews) view->EndUpdate();
}

namespace {

// Redraw held off over a shown window while its texts change: the controls that repaint themselves at
// each new text draw nothing then, and the whole window is painted once, by the next paint.
class TRedrawHold {
public:
    // The handle is asked for after HandleAllocated, so that no window is created just for this. A
    // hidden window is left out, because turning redraw on again would make it visible.
    explicit TRedrawHold(vcl::TWinControl* Window)
        : FWnd(Window && Window->HandleAllocated() && IsWindowVisible(Window->Handle()) ? Window->Handle() : nullptr) {
        if (FWnd) SendMessageW(FWnd, WM_SETREDRAW, FALSE, 0);
    }
    ~TRedrawHold() {
        if (!FWnd) return;
        // Redraw goes on before the window is marked for painting. Nothing is drawn at once here:
        // the next paint covers the window, its frame and its children.
        SendMessageW(FWnd, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(FWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    // A copy would turn redraw on again while the first hold still needs it off.
    TRedrawHold(const TRedrawHold&) = delete;
    TRedrawHold& operator=(const TRedrawHold&) = delete;

private:
    HWND FWnd;
};

} // namespace

bool SwitchLanguage(const String& NativeName, const std::function<void()>& OptionsSetLang) {
    TLangIniListItem* item = LangIniList ? LangIniList->GetItemByNativeName(NativeName) : nullptr;
    if (!item) return false;
    // The setting keeps the bare file name, while the load below uses the item's full name.
    engine::AppParams.LanguageIni = rtl::ExtractFileName(item->FileName);
    // A copy, not a reference: the next two lines overwrite the table it comes from.
    const TMainModuleStrings old = AppStrings->Main;
    // English goes in first, so a text the file lacks appears in English and not in the language
    // before.
    AppStrings->SetEN();
    AppStrings->LoadFromFile(item->FileName);
    const TAppStrings& s = *AppStrings;
    if (FormMain) TranslateStatusCells(FormMain->ng, old, s.Main);
    if (OptionsSetLang) OptionsSetLang();
    if (FormMain) {
        // Declared outside the inner block so that they end last: the toolbars lay themselves out
        // at its end, the column is refitted, and then redraw returns for one paint.
        const TRedrawHold column(FormMain->sboxNav), tag(FormMain->fpTag);
        {
            const TToolbarsCaptionUpdate update{FormMain->tbMenu, FormMain->tbMain, FormMain->tbNav};
            FormMain->SetLang();
            // The footer holds words too, such as the average's label, so it is made again from
            // the new table.
            FormMain->CalcFooter();
        }
        FormMain->RefitNavColumn(); // the bar's new texts may need more or less room
    }
    if (FormProgress) SetLang(*FormProgress, s);
    if (FormAbout) FormAbout->SetLang(s);
    if (FormErrors) FormErrors->SetLang(s);
    if (FormFileInfo) FormFileInfo->SetLang(s);
    if (FormCmdLine) FormCmdLine->SetLang(s);
    if (FormToolsInfo) FormToolsInfo->SetLang(s);
    if (FormCheckUpdate) FormCheckUpdate->SetLang(s);
    if (OutputDirListSetLang) OutputDirListSetLang();
    return true;
}

} // namespace shell
