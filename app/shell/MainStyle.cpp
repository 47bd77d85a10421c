/*
 * Applies a visual style to the main window and passes a change of style on to the other windows.
 * At start-up CreateStyleParts gathers the picture lists and controls, then PrepareStyle loads the
 * skins, derives the dark pictures and colours the window. A later change enters through
 * ChangeVisualStyle, which records the name in engine::AppParams and calls SetStyleColors on each
 * window that exists. For the main window both paths end in SetMainStyleColors, which depends on
 * that recorded name as well as on its argument.
 */
#include "app/shell/MainStyle.h"

#include <QByteArray>

#include "app/engine/FormProgress.h"
#include "app/engine/Procs.h"
#include "app/engine/StyleColors.h"
#include "app/shell/AppStrings.h"
#include "app/shell/EngineLang.h"
#include "app/shell/FormAbout.h"
#include "app/shell/FormCheckUpdate.h"
#include "app/shell/FormCmdLine.h"
#include "app/shell/FormDirList.h"
#include "app/shell/FormErrors.h"
#include "app/shell/FormFileInfo.h"
#include "app/shell/FormMain.h"
#include "app/shell/FormOptions.h"
#include "app/shell/VisualStyles.h"
#include "base/Container.h"
#include "components/KWPlusSplitter.h"
#include "components/PngImageList.h"
#include "components/PngUtils.h"
#include "controls/FlipPanel.h"
#include "controls/TrackBar.h"
#include "rtl/Files.h"
#include "skins/SkSkins.h"
#include "vcl/ExtCtrls.h"
#include "win/kernel32/winres.h"


namespace shell {

// PrepareSkins tries these in order and passes over one that cannot be found or unpacked.
const std::array<const char16_t*, 10> BuiltInSkinResources = {u"SKMN", u"SKCB", u"SKAU", u"SKCH", u"SKCO",
                                                              u"SKIC", u"SKLU", u"SKSI", u"SKSL", u"SKTD"};

// An optional observer, told the name of each window once ChangeVisualStyle has restyled it; it
// may stay empty.
std::function<void(const char* Window)> OnStyleReachedWindow;

namespace {

// Copies the resource into Bytes, so the result does not depend on the locked resource memory.
// Returns false, with Bytes untouched, when the resource is missing or cannot be loaded.
bool ProgramResource(const String& Name, QByteArray& Bytes) {
    const HRSRC res = FindResourceW(nullptr, reinterpret_cast<LPCWSTR>(Name.utf16()), RT_RCDATA);
    if (!res) return false;
    const HGLOBAL data = LoadResource(nullptr, res);
    const void* p = data ? LockResource(data) : nullptr;
    if (!p) return false;
    Bytes = QByteArray(static_cast<const char*>(p), qsizetype(SizeofResource(nullptr, res)));
    return true;
}

// The skin of a style, by its upper-cased name; empty: the skin stays.
String SkinOfStyle(const String& StyleName) {
    if (IsWindowsStyle(StyleName)) return QStringLiteral("main");
    // The table holds upper-case names, so the style name is trimmed and upper-cased first: " Luna
    // Mod" becomes "LUNA MOD" and selects the skin "Luna".
    const String name = StyleName.trimmed().toUpper();
    static const std::pair<const char*, const char*> byName[] = {
        {"CARBON", "Carbon"},
        {"AURIC", "Auric"},
        {"AURIC MOD", "Auric"},
        {"CHARCOAL DARK SLATE", "Charcoal"},
        {"CHARCOAL DARK SLATE MOD", "Charcoal"},
        {"COBALT XEMEDIA", "Cobalt"},
        {"ICEBERG CLASSICO", "Iceberg"},
        {"LUNA", "Luna"},
        {"LUNA MOD", "Luna"},
        {"SILVER", "Silver"},
        {"SLATE CLASSICO", "Slate"},
        {"SLATE CLASSICO MOD", "Slate"},
        {"TABLETDARK", "TabletDark"},
        {"TABLET DARK", "TabletDark"}};
    for (const auto& [style, skin] : byName)
        if (name == QLatin1String(style)) return QString::fromLatin1(skin);
    // Reached only when no full name matched, so an exact entry in the table wins over the token.
    const String token = engine::GetStyleNameToken(name);
    if (token == QStringLiteral("GLOSSY") || token == QStringLiteral("JET")) return QStringLiteral("Charcoal");
    return String();
}

void Reached(const char* Window) {
    if (OnStyleReachedWindow) OnStyleReachedWindow(Window);
}

} // namespace

// FindSkin, when given, takes the place of the program's own resources as the source of the bytes.
// The skins are added to the manager first and "main" is selected last, so a skin is set even
// before a style has been chosen.
void PrepareSkins(const std::function<bool(const String& Name, QByteArray& Bytes)>& FindSkin) {
    skins::TSkSkinManager* manager = skins::GetSkinManager();
    for (const char16_t* name : BuiltInSkinResources) {
        QByteArray bytes;
        const String resource = String::fromUtf16(name);
        if (!(FindSkin ? FindSkin(resource, bytes) : ProgramResource(resource, bytes))) continue;
        rtl::TMemoryStream stream;
        stream.WriteBuffer(bytes.constData(), bytes.size());
        try {
            // A non-zero result and an exception are treated alike: this skin is left out and the
            // loop goes on with the next.
            if (base::UnpackContainerInPlace(stream) != 0) continue;
        } catch (const std::exception&) {
            continue; // a payload that does not inflate
        }
        rtl::TStringList lines;
        // The stream was written and unpacked in place, so it is rewound for the lines to be read
        // from the start.
        stream.SetPosition(0);
        lines.LoadFromStream(&stream, rtl::TEncoding::UTF8());
        manager->SkinsList()->AddSkin(&lines);
    }
    manager->SetSkin(QStringLiteral("main"));
}

// Dark is emptied first, so a second call does not double its pictures. Each picture is duplicated
// before its opacity is scaled, which leaves Light unchanged, and the order is kept so that an
// index means the same picture in both lists.
void PrepareImageList_Dark(components::TPngImageList* Light, components::TPngImageList* Dark) {
    Dark->BeginUpdate();
    Dark->Clear();
    for (int i = 0; i < Light->PngImages()->Count(); ++i) {
        std::unique_ptr<vcl::TPngImage> copy = Light->PngImages()->GetItem(i)->Duplicate();
        components::ScalePngOpacity(copy.get(), 190);
        Dark->AddPng(copy.get(), vcl::clNone);
    }
    Dark->EndUpdate();
}

// StyleName selects the scheme, the skin and the flip panels' look, while the windows, dark and
// carbon flags and the button style come from AppParams.StyleName. The caller must therefore store
// the name there first, as ChangeVisualStyle does. Controls missing from C are skipped. The order
// of the steps matters, since later ones read or replace colours set by earlier ones.
void SetMainStyleColors(TFormMain& F, const TMainStyleControls& C, const String& StyleName) {
    engine::TAppParams& p = engine::AppParams;
    // 1. the scheme and what the chosen style is
    const engine::TStyleColorScheme scheme = engine::GetStyleColors(StyleName);
    const bool windows = IsWindowsStyle(p.StyleName);
    const bool dark = IsDarkStyle(p.StyleName);
    const bool carbon = IsCarbonStyle(p.StyleName);
    p.DarkStyle = dark;
    // 2. the skin
    const String skin = SkinOfStyle(StyleName);
    if (!skin.isEmpty()) skins::GetSkinManager()->SetSkin(skin);
    // 3. the volume track bar's fill
    const String token = engine::GetStyleNameToken(StyleName.trimmed().toUpper());
    const bool fullFill = token == QStringLiteral("AURIC") || token == QStringLiteral("COBALT");
    if (C.tbVolume) C.tbVolume->SetProgressFillMode(fullFill ? controls::pfmFull : controls::pfmFullWithBorder);
    // 4. the grid and its footers
    SetGridStyleColors(F.ng, scheme);
    // Follows SetGridStyleColors so that these number columns end with their own footer colour,
    // whatever the general pass gave them.
    for (int col : {colNo, colActive, colSize, colDuration, colAudioStreamSize, colAudioBitrate})
        F.ng->Columns()->Item(col)->Footer()->SetColor(scheme.GridNumberFooterColor);
    // 5.-8. the settings column's panels
    for (controls::TKWRgFlipPanel* fp : C.FlipPanels)
        if (fp) SetFlipPanelStyleColors(fp, scheme, !IsWindowsStyle(StyleName));
    // The indexes follow the order in which CreateStyleParts fills the array: 0 is fpOutput and 2
    // is fpAudio.
    controls::TKWRgFlipPanel* fpOutput = C.FlipPanels[0];
    controls::TKWRgFlipPanel* fpAudio = C.FlipPanels[2];
    // Read after the panels have been coloured, so the lines match the new header colour; the
    // scheme's value stands in when there is no audio panel.
    const vcl::TColor lineColor = fpAudio ? fpAudio->HeaderColor() : scheme.FlipPanelHeaderColor;
    if (C.pnNav) {
        components::TKwpPanelBorders* b = C.pnNav->Appearance()->Borders();
        for (components::TKwpPanelBorder* side : {b->Left(), b->Top(), b->Bottom()}) side->SetVisible(false);
        b->Right()->SetVisible(true);
        b->Right()->Pen()->SetColor(lineColor);
    }
    for (vcl::TShape* line : C.SeparatorLines) {
        if (!line) continue;
        // The separators show only under a Windows style, but their colour is kept up to date
        // either way.
        line->SetVisible(windows);
        line->Pen()->SetColor(lineColor);
    }
    if (fpOutput) {
        // The panel's own colour too: its labels fill their backgrounds with it.
        for (components::TKwpPanel* panel : {C.pnAudioTrack, C.pnAudioVolume})
            if (panel) {
                panel->Appearance()->SetBackgroundColor(fpOutput->Color());
                panel->SetColor(fpOutput->Color());
            }
        if (C.tbVolume) C.tbVolume->SetColor(fpOutput->Color());
    }
    // 9. the splitter
    if (C.spMain) {
        components::TSplitterAppearance* a = C.spMain->Appearance();
        a->SetColor(scheme.SplitterColor);
        a->SetColorTo(scheme.SplitterColor);
        a->SetColorHot(scheme.SplitterHotColor);
        a->SetColorHotTo(scheme.SplitterHotColor);
        a->SetGripBrushColor(scheme.SplitterGripColor);
        a->SetGripPenColor(scheme.SplitterGripColor);
    }
    // 10. the PNG buttons and the track bar's colours
    for (components::TKwpPngButton* b : C.Buttons)
        if (b) SetButtonStyle(b, p.StyleName);
    if (C.tbVolume) SetTrackBarStyleColors(C.tbVolume, scheme);
    // 11. the pictures; 13. the navigation bar's menu-bar look under Carbon
    F.ActivePictures = dark ? F.pilMain_Dark : F.pilMain_Light;
    // The two pairs are named differently: pilMain_Dark is the list for dark styles, while
    // pilNav_LightIcons is named after its icons, and those also go with dark styles.
    F.ActiveNavPictures = dark ? F.pilNav_LightIcons : F.pilNav_DarkIcons;
    F.SetBarImages(dark, carbon);
    // 12. the file list's border, the buttons' template
    components::TKwpPanelBorders* mainBorders = F.pnMain->Appearance()->Borders();
    if (windows) {
        for (components::TKwpPanelBorder* side : {mainBorders->Left(), mainBorders->Top(), mainBorders->Right(), mainBorders->Bottom()})
            side->Pen()->SetColor(0xB7B7B7);
        F.pnMain->Appearance()->SetDrawBorder(true);
        // Replaces the look SetButtonStyle gave these buttons above, so under a Windows style they
        // end up like the template btnT. This has to stay after that loop.
        for (components::TKwpPngButton* b : C.Buttons)
            if (b) b->Appearance()->Assign(F.btnT->Appearance());
    } else {
        for (components::TKwpPanelBorder* side : {mainBorders->Left(), mainBorders->Top(), mainBorders->Right(), mainBorders->Bottom()})
            side->Pen()->SetColor(scheme.GridHeaderBorderColor);
        // Comes after SetFlipPanelStyleColors, so this caption colour is the one that remains on
        // the two panels.
        for (controls::TKWRgFlipPanel* fp : {fpAudio, fpOutput})
            if (fp) fp->RightCaptionFont()->SetColor(vcl::clWindowText);
    }
    // 14. both panels' edges match
    if (C.pnNav) {
        components::TKwpPanelBorders* navBorders = C.pnNav->Appearance()->Borders();
        // Must follow step 12, which settles the main panel's edge colours. The right edge's
        // earlier lineColor is replaced here.
        navBorders->Left()->Pen()->SetColor(mainBorders->Left()->Pen()->Color());
        navBorders->Right()->Pen()->SetColor(mainBorders->Right()->Pen()->Color());
    }
    // 15. the hints
    if (F.AppHint) {
        F.AppHint->SetColorArrowBackground(scheme.GridIndicatorHotColor);
        // Reads back the arrow background set just before, so the border and that background share
        // one colour.
        F.AppHint->SetColorBorder(F.AppHint->ColorArrowBackground());
        F.AppHint->SetColorArrow(scheme.GridIndicatorHotTriangleColor);
        F.AppHint->SetColorBackground(scheme.GridColor);
        F.AppHint->Font()->SetColor(scheme.GridFontColor);
    }
    for (components::TKwpPanel* panel : {F.pnMain, C.pnNav})
        if (panel) SetPanelFaceColors(panel);
    F.ng->Invalidate();
}

// The name, the loaded style and the dark flag are all settled before the first window is called,
// because the windows' colouring reads them from AppParams.
void ChangeVisualStyle(const String& StyleName) {
    engine::TAppParams& p = engine::AppParams;
    p.StyleName = StyleName;
    if (VisualStyles) VisualStyles->SetStyle(p.StyleName);
    p.DarkStyle = IsDarkStyle(p.StyleName);
    const String& name = p.StyleName;
    // The comma keeps both calls under the if, so a window is reported only when it exists and has
    // been restyled.
    if (FormOptions) FormOptions->SetStyleColors(name), Reached("options");
    if (FormMain) FormMain->SetStyleColors(name), Reached("main");
    if (FormFileInfo) FormFileInfo->SetStyleColors(name), Reached("file information");
    if (FormProgress) FormProgress->SetStyleColors(name), Reached("progress");
    if (FormErrors) FormErrors->SetStyleColors(name), Reached("error log");
    if (FormAbout) FormAbout->SetStyleColors(name), Reached("about");
    if (FormToolsInfo) FormToolsInfo->SetStyleColors(name), Reached("tools information");
    if (FormCheckUpdate) FormCheckUpdate->SetStyleColors(name), Reached("update check");
    if (FormListFileEdit) FormListFileEdit->SetStyleColors(name), Reached("output folders");
}

// ---- the main window's part ----

void TFormMain::CreateStyleParts() {
    // Loops over the addresses of the four members so that each can be assigned; the form is
    // passed as the owner of the new lists.
    for (components::TPngImageList** list : {&pilMain_Light, &pilMain_Dark, &pilNav_LightIcons, &pilNav_DarkIcons}) {
        *list = new components::TPngImageList(this);
        (*list)->SetSize(16, 16);
    }
    ActivePictures = pilMain_Light;
    ActiveNavPictures = pilNav_DarkIcons;
    // The settings column is built by now: the style colours its controls, and the output-folder list
    // editor reads and refills its folder box.
    StyleControls.FlipPanels = {fpOutput, fpProfile, fpAudio, fpAdditional, fpTag};
    StyleControls.pnNav = pnNav;
    StyleControls.SeparatorLines = {shLine_Output, shLine_Profile, shLine_Audio, shLine_Additional, shLine_Metadata};
    StyleControls.pnAudioTrack = pnAudioTrack;
    StyleControls.pnAudioVolume = pnAudioVolume;
    StyleControls.tbVolume = tbAudioVolume;
    StyleControls.spMain = spMain;
    StyleControls.Buttons = {btnBrowseOutDir, btnEditOutputDirList, btnTagCopy, btnTagPaste, btnTagClear, btnTagFileName};
    // Both callbacks capture this window and serve actEditOutputDirListExecute, which tests them
    // before calling.
    GetOutputDirText = [this] { return cbOutDir->Text(); };
    OutputDirListChanged = [this] {
        engine::TComboModel& m = EncoderPanel.cbOutDir;
        // The typed text is saved before the items are cleared and put back afterwards, so a
        // folder that is no longer in the list still stays in the box. Only active records become
        // items.
        const String text = cbOutDir->Text();
        m.Items.clear();
        for (const engine::TListFileRec& r : engine::AppParams.ArrListOutputDirectories)
            if (r.Active) m.Items << r.ItemValue;
        m.SetText(text);
        InitControls();
    };
}

// Needs CreateStyleParts to have run, and pilMain_Light to be filled, since the dark list is
// copied from it here. The skins are loaded before SetStyleColors because that call selects one of
// them. An empty style name loads no style, but the colours are still applied.
void TFormMain::PrepareStyle() {
    engine::TAppParams& p = engine::AppParams;
    PrepareSkins();
    PrepareImageList_Dark(pilMain_Light, pilMain_Dark);
    if (!VisualStyles) VisualStyles = std::make_unique<TVisualStyles>(p.StylesDir);
    if (!p.StyleName.isEmpty()) VisualStyles->SetStyle(p.StyleName);
    SetStyleColors(p.StyleName);
}

void TFormMain::SetStyleColors(const String& StyleName) {
    SetMainStyleColors(*this, StyleControls, StyleName);
    SetProfileComboColor(); // the closed profile box takes the style's colour before it paints
    SetBoxColors();         // the boxes of typed text take the style's colours of their state
    RefitNavColumn(); // a style's fonts may need more or less room for the navigation bar
}

// The folder now in the box is handed to the editor, or an empty text when no callback is set. The
// box is refilled only when EditOutputDirList returns true.
void TFormMain::actEditOutputDirListExecute(rtl::TObject*) {
    if (!FormListFileEdit) return;
    FormListFileEdit->OwnerOutputDir = GetOutputDirText ? GetOutputDirText() : String();
    if (EditOutputDirList(*FormListFileEdit, engine::AppParams.ArrListOutputDirectories, FormListFileEdit->OwnerOutputDir) &&
        OutputDirListChanged)
        OutputDirListChanged();
}

} // namespace shell
