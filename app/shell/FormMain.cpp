// The main window: start-up, shut-down and the actions that are not about rows.
#include "app/shell/FormMain.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "app/engine/Analysis.h"
#include "app/engine/ConRun.h"
#include "app/engine/MediaInfoReport.h"
#include "app/engine/EncoderParams.h"
#include "app/engine/Preview.h"
#include "app/engine/Procs.h"
#include "app/engine/ProcsControls.h"
#include "app/engine/Profiles.h"
#include "app/engine/StyleColors.h"
#include "app/engine/ToolsReport.h"
#include "app/shell/AppStrings.h"
#include "app/shell/CmdLine.h"
#include "app/shell/EngineLang.h"
#include "app/shell/FileIcons.h"
#include "app/shell/FormAbout.h"
#include "app/shell/FormCheckUpdate.h"
#include "app/shell/FormCmdLine.h"
#include "app/shell/FormErrors.h"
#include "app/shell/FormFileInfo.h"
#include "app/shell/FormMainLang.h"
#include "app/shell/LangIniList.h"
#include "app/shell/VisualStyles.h"
#include "app/shell/Settings.h"
#include "app/shell/StopSignals.h"
#include "app/shell/TempDirs.h"
#include "base/BrowseForFolder.h"
#include "base/Colors.h"
#include "base/SystemHelpers.h"
#include "base/MemIniFile.h"
#include "rtl/Encoding.h"
#include "win/shell32/shellapi.h"
#include "win/shell32/shlobj.h"
#include "rtl/Files.h"
#include "rtl/SaveFile.h"
#include "rtl/SysUtils.h"
#include "win/kernel32/winbase.h"
#include "win/kernel32/winnls.h"

namespace shell {

TFormMain* FormMain = nullptr;
bool bConverting = false;
bool bStopAdding = false;
bool bStayOnTop = false;
bool bRightPanelCollapsed = false;
bool bTagCopied = false;
bool bChooseLangBySystem = true;
bool bUpdatingControls = false;
String ShortcutFileName;
int ChapterIconIndex = -1;
engine::TTagRec TagRec;
std::unique_ptr<TFileIcons> FileIcons;
rtl::TStringList* EncoderOutputList = nullptr;
int AddLoopDepth = 0;
std::optional<QStringList> StartArgs;
const char16_t* const MainCaption = u"Tunewright 1.5  [64-bit]";

engine::TFormProgress* FormProgress = nullptr;
TFormErrors* FormErrors = nullptr;
TFormToolsInfo* FormToolsInfo = nullptr;
TFormCmdLine* FormCmdLine = nullptr;
TFormAbout* FormAbout = nullptr;
TFormCheckUpdate* FormCheckUpdate = nullptr;
TFormFileInfo* FormFileInfo = nullptr;

std::function<void()> PowerOffWindows = [] {
    // The login manager's power-off, never forced; nothing is reported when it refuses.
    base::PowerOffWindows();
};

// ---- the settings folder ------------------------------------------------------------------------------

String SettingsDir(const String& ProgramDir) {
    // A probe file rather than access(): a root user passes access() on a read-only folder too. Every
    // name by its bytes: a program folder or a variable that is not UTF-8 is still the one meant.
    const QByteArray probe = rtl::Native(rtl::IncludeTrailingPathDelimiter(ProgramDir) + QStringLiteral(".tunewright-write-test"));
    if (const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); fd >= 0) {
        ::close(fd);
        ::unlink(probe.constData());
        return ProgramDir;
    }
    // The home "~/" names on the command line (the password database's without HOME); a relative
    // XDG_CONFIG_HOME is ignored, as the base directory rules say. No home at all: no folder.
    String config = rtl::EnvironmentName("XDG_CONFIG_HOME");
    if (!config.startsWith(u'/')) {
        const String home = HomeFolder();
        if (home.isEmpty()) return String();
        config = home + QStringLiteral("/.config");
    }
    return rtl::ExcludeTrailingPathDelimiter(config) + QStringLiteral("/tunewright");
}

namespace {
String TempDirMade;

// The message pump of a wait for a child outside a run. A wait begun from inside a menu's loop (a
// timer's analysis while the menu is open) leaves the keys and clicks to that loop, which holds the
// capture and takes them once the wait is over: pumped here, they would go to the window under it and
// leave the menu open with no way out by the keyboard.
void PumpWhileWaiting() {
    if (!vcl::Application) return;
    if (!GetCapture()) {
        vcl::Application->ProcessMessages();
        return;
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam)); // for the loop that ends on it
            return;
        }
        DispatchMessageW(&msg);
    }
}
} // namespace

String PrivateTempDir() {
    if (!TempDirMade.isEmpty()) return TempDirMade;
    const String root = base::GetTempDirDef(QStringLiteral("/tmp/"));
    // The folders of runs that were killed go first; this one names its owner for the starts after it.
    RemoveOrphanedTempDirs(root);
    QByteArray pattern = rtl::Native(root + QStringLiteral("tunewright-XXXXXX"));
    if (::mkdtemp(pattern.data())) {
        TempDirMade = rtl::FromNative(pattern);
        MarkTempDirOwner(TempDirMade);
    }
    return TempDirMade;
}

void RemovePrivateTempDir() {
    if (TempDirMade.isEmpty()) return;
    RemoveFolderTree(TempDirMade);
    TempDirMade.clear();
}

void UseSettingsDir(engine::TAppParams& Params, const String& Dir) {
    if (Dir.isEmpty()) {
        Params.IniName.clear();
        Params.ListFile_Directories.clear();
        Params.UserProfilesDir.clear();
        Params.LastProfileFile.clear();
        return;
    }
    Params.IniName = Dir + QStringLiteral("/TunewrightApp.ini");
    Params.ListFile_Directories = Dir + QStringLiteral("/data/directories.ini");
    // The user's profiles and the last session's go with the settings; the shipped profiles are only read
    // (the same folder while the program's own can be written).
    Params.UserProfilesDir = Dir + QStringLiteral("/profiles");
    Params.LastProfileFile = Params.UserProfilesDir + QStringLiteral("/__Last.ini");
}

// ---- the grid as the run's list -----------------------------------------------------------------------

int TGridConvertList::RowCount() const { return F.ng->RowCount(); }

bool TGridConvertList::IsChecked(int Row) const { return F.ng->GetCell(colActive, Row)->AsBoolean(); }

engine::TFileRowInfo TGridConvertList::RowInfo(int Row) const {
    engine::TFileRowInfo info;
    info.FileName = F.GetNgFullFileName(Row);
    info.bChapter = F.IsChapterRow(Row);
    if (info.bChapter) {
        info.ChapterStartMs = F.ng->GetCell(colChapterStart, Row)->AsInteger();
        info.ChapterEndMs = F.ng->GetCell(colChapterEnd, Row)->AsInteger();
        info.ChapterTitle = F.ng->GetCell(colChapterTitle, Row)->AsString();
        info.ChapterNo = F.ng->GetCell(colChapterNo, Row)->AsString();
    }
    return info;
}

void TGridConvertList::SetStatus(int Row, const String& Status) {
    F.ng->GetCell(colStatus, Row)->SetAsString(Status);
}

// ---- creation ---------------------------------------------------------------------------------------

// The plain style's grid colours, from the window's design.
void TFormMain::CaptureGridColors(engine::TStyleColorScheme& S) {
    auto grey = [](int v) { return vcl::TColor(v | (v << 8) | (v << 16)); };
    S.GridColor = 0xFFFFFF;
    S.GridHeaderColor = vcl::ColorToRGB(ng->Columns()->Item(colNo)->Header()->Color());
    S.GridHeaderBorderColor = grey(210);
    S.GridHeaderFontColor = 0;
    S.GridCellColor = S.GridColor;
    S.GridLinesColor = grey(240);
    S.GridFontColor = 0;
    S.GridHighlightedTextColor = 0;
    S.GridSelectionColor = 0xC7D6BA;
    S.GridInactiveSelectionColor = grey(229);
    S.Spare12 = grey(240);
    S.GridFooterColor = S.GridHeaderColor;
    S.GridFooterSplitterColor = grey(230);
    S.GridNumberFooterColor = S.GridColor;
    S.GridFooterBorderColor = grey(210);
    S.GridIndicatorColor = S.GridHeaderColor;
    S.GridIndicatorLineColor = S.GridHeaderBorderColor;
    S.GridIndicatorHotColor = 0x5A6D45;
    S.GridIndicatorSelectedLineColor = base::ChangeColorByPercent(S.GridIndicatorHotColor, 40, true);
    S.GridIndicatorHotTriangleColor = 0xFFFFFF;
    S.GridSortColor = vcl::ColorToRGB(vcl::clBtnFace);
}

vcl::TAction* TFormMain::NewAction(const char16_t* Caption, vcl::TShortCut ShortCut,
                                   void (TFormMain::*Handler)(rtl::TObject*)) {
    auto* a = new vcl::TAction(this);
    a->SetActionList(Actions);
    a->SetCaption(String::fromUtf16(Caption));
    a->SetShortCut(ShortCut);
    a->SetOnExecute(rtl::TNotifyEvent(this, Handler));
    return a;
}

TFormMain::TFormMain(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
    using vcl::scCtrl;
    using vcl::scShift;
    SetPosition(vcl::poScreenCenter);
    SetCaption(String::fromUtf16(MainCaption));

    pnMain = new components::TKwpPanel(this);
    pnMain->SetParent(this);
    pnMain->SetAlign(vcl::alClient);
    ilIcons = new vcl::TImageList(this);
    ilIcons->SetWidth(16);
    ilIcons->SetHeight(16);
    ng = new grid::TReportGrid(this);
    ng->SetParent(pnMain);
    SetUpFileListGrid(ng, this, nullptr, ilIcons);

    pnTemplates = new components::TKwpPanel(this);
    pnTemplates->SetParent(this);
    btnT = new components::TKwpPngButton(this);
    btnT->SetParent(pnTemplates);
    fpTemplate = new controls::TKWRgFlipPanel(this);
    fpTemplate->SetParent(pnTemplates);
    AppHint = new components::TFlatHint(this);

    Actions = new vcl::TActionList(this);
    actConvert = NewAction(u"Convert checked files...", scCtrl | 'E', &TFormMain::actConvertExecute);
    actAddFiles = NewAction(u"Add files...", scCtrl | 'O', &TFormMain::actAddFilesExecute);
    actAddFolder = NewAction(u"Add folder...", scCtrl | 'F', &TFormMain::actAddFolderExecute);
    actLoadFileList = NewAction(u"Load file list...", scCtrl | scShift | 'O', &TFormMain::actLoadFileListExecute);
    actSaveFileList = NewAction(u"Save file list...", scCtrl | scShift | 'S', &TFormMain::actSaveFileListExecute);
    actSaveBAT = NewAction(u"Save BAT file...", 0, &TFormMain::actSaveBATExecute);
    actExit = NewAction(u"Exit", 0, &TFormMain::actExitExecute);
    actEsc = NewAction(u"actEsc", VK_ESCAPE, &TFormMain::actEscExecute);
    actRemoveChecked = NewAction(u"Remove checked", 0, &TFormMain::actRemoveCheckedExecute);
    actClearFileList = NewAction(u"Clear file list", 0, &TFormMain::actClearFileListExecute);
    actCheckAll = NewAction(u"Check all", scCtrl | 'A', &TFormMain::actCheckAllExecute);
    actUncheckAll = NewAction(u"Uncheck all", 0, &TFormMain::actUncheckAllExecute);
    actInvertSelection = NewAction(u"Invert selection", scCtrl | 'I', &TFormMain::actInvertSelectionExecute);
    actCheckSelected = NewAction(u"Check selected", 0, &TFormMain::actCheckSelectedExecute);
    actUncheckSelected = NewAction(u"Uncheck selected", 0, &TFormMain::actUncheckSelectedExecute);
    actShowHideFormErrors = NewAction(u"Errors", VK_F11, &TFormMain::actShowHideFormErrorsExecute);
    actShowProgressWindow = NewAction(u"Progress window", VK_F8, &TFormMain::actShowProgressWindowExecute);
    actShowHideFileInfo = NewAction(u"Info", VK_F10, &TFormMain::actShowHideFileInfoExecute);
    actExploreDirectory = NewAction(u"Open directory", 0, &TFormMain::actExploreDirectoryExecute);
    actToolsInfo = NewAction(u"Tools info", scCtrl | scShift | 'I', &TFormMain::actToolsInfoExecute);
    actCheckUpdate = NewAction(u"Check for updates...", scCtrl | scShift | 'U', &TFormMain::actCheckUpdateExecute);
    actAbout = NewAction(u"About...", scCtrl | scShift | VK_F1, &TFormMain::actAboutExecute);
    actPlay = NewAction(u"Play", VK_F5, &TFormMain::actPlayExecute);
    actShowCmdLine = NewAction(u"Command line", VK_F2, &TFormMain::actShowCmdLineExecute);
    actLoadProfile = NewAction(u"Load profile...", scCtrl | 'P', &TFormMain::actLoadProfileExecute);
    actSaveProfile = NewAction(u"Save profile...", scCtrl | 'S', &TFormMain::actSaveProfileExecute);
    actSetDefaultEncoderSettings =
        NewAction(u"Default encoder settings", 0, &TFormMain::actSetDefaultEncoderSettingsExecute);
    actTagClear = NewAction(u"Clear", 0, &TFormMain::actTagClearExecute);
    actTagCopy = NewAction(u"Copy", 0, &TFormMain::actTagCopyExecute);
    actTagPaste = NewAction(u"Paste", 0, &TFormMain::actTagPasteExecute);
    BuildTray();
    BuildSettingsColumn();

    dlgOpen = new vcl::TOpenDialog(this);
    dlgOpen->SetOptions({vcl::ofAllowMultiSelect, vcl::ofFileMustExist, vcl::ofHideReadOnly});
    dlgOpenFileList = new vcl::TOpenDialog(this);
    dlgOpenProfile = new vcl::TOpenDialog(this);
    dlgOpenProfile->SetDefaultExt(QStringLiteral("ini"));
    dlgSaveFileList = new vcl::TSaveDialog(this);
    dlgSaveFileList->SetDefaultExt(QStringLiteral("lst"));
    dlgSaveBAT = new vcl::TSaveDialog(this);
    dlgSaveBAT->SetDefaultExt(QStringLiteral("sh"));
    dlgSaveProfile = new vcl::TSaveDialog(this);
    dlgSaveProfile->SetDefaultExt(QStringLiteral("ini"));

    tmExit = new vcl::TTimer(this);
    tmExit->SetEnabled(false);
    tmExit->SetInterval(200);
    tmExit->SetOnTimer(rtl::TNotifyEvent(this, &TFormMain::tmExitTimer));
    tmConvertWhenAdded = new vcl::TTimer(this);
    tmConvertWhenAdded->SetEnabled(false);
    tmConvertWhenAdded->SetInterval(10);
    tmConvertWhenAdded->SetOnTimer(rtl::TNotifyEvent(this, &TFormMain::tmConvertWhenAddedTimer));
    tmUpdateLastSelectedRow = new components::TKwpTimer(this);
    tmUpdateLastSelectedRow->SetEnabled(false);
    tmUpdateLastSelectedRow->SetInterval(400);
    tmUpdateLastSelectedRow->SetRepeatCountLimit(1);
    tmUpdateLastSelectedRow->SetOnTimer(rtl::TNotifyEvent(this, &TFormMain::tmUpdateLastSelectedRowTimer));

    ng->OnSelectCell = grid::TGridCellEvent(this, &TFormMain::ngSelectCell);
    ng->OnClick = rtl::TNotifyEvent(this, &TFormMain::ngClick);
    ng->OnKeyUp = vcl::TKeyEvent(this, &TFormMain::ngKeyUp);
    ng->OnAfterSort = grid::TGridColumnEvent(this, &TFormMain::ngAfterSort);
    ng->OnAfterEdit = grid::TGridValueEvent(this, &TFormMain::ngAfterEdit);
    ng->KW_OnAfterKillFocus = rtl::TNotifyEvent(this, &TFormMain::ngFocusChanged);
    ng->KW_OnAfterSetFocus = rtl::TNotifyEvent(this, &TFormMain::ngFocusChanged);
    ng->OnCellClick = grid::TGridCellEvent(this, &TFormMain::ngCellClick);
    ng->OnCellColoring = grid::TGridCellColoringEvent(this, &TFormMain::ngCellColoring);
    ng->OnCellFormating = grid::TCellFormatingEvent(this, &TFormMain::ngCellFormating);
    for (int c = 0; c < int(FileListColumnTable.size()); ++c)
        ng->Columns()->Item(c)->OnGetDrawText = [this, c](rtl::TObject*, String& Text) { Text = CellDrawText(c, -1, Text); };

    OnCreate = rtl::TNotifyEvent(this, &TFormMain::FormCreate);
    OnClose = vcl::TCloseEvent(this, &TFormMain::FormClose);
    OnDestroy = rtl::TNotifyEvent(this, &TFormMain::FormDestroy);
    OnDropFiles = vcl::TDropFilesEvent(this, &TFormMain::FormDropFiles);

    AnalyseSelected = [](const String& FileName) {
        return engine::GetVideoFileInfo(FileName, engine::GetFFmpegExe(engine::AppParams));
    };
    ChooseFolder = [this](String& Folder) {
        // The folder dialog of the platform's shell, opened at the folder given.
        const String chosen = base::BrowseForFolder(String(), Folder, Handle());
        if (chosen.isEmpty()) return false;
        Folder = chosen;
        return true;
    };
    FolderDialogDir = engine::GetProgramDir();
    CreateStyleParts();
    BuildBars();
}

TFormMain::~TFormMain() {
    // The form's own destruction, which runs after this, must call nothing of this class any more.
    FormDestroy(this);
    RemovePrivateTempDir(); // also for a window freed without being closed
    ReleaseBars();
    ReleaseSettingsColumn();
    OnDestroy = nullptr;
    OnClose = nullptr;
    OnCreate = nullptr;
    OnDropFiles = nullptr;
    ng->OnSelectCell = nullptr;
    ng->OnClick = nullptr;
    ng->OnKeyUp = nullptr;
    ng->OnAfterSort = nullptr;
    ng->OnAfterEdit = nullptr;
    ng->KW_OnAfterKillFocus = nullptr;
    ng->KW_OnAfterSetFocus = nullptr;
    ng->OnCellClick = nullptr;
    ng->OnCellColoring = nullptr;
    ng->OnCellFormating = nullptr;
    for (int c = 0; c < ng->Columns()->Count(); ++c) ng->Columns()->Item(c)->OnGetDrawText = nullptr;
    tmExit->SetOnTimer(nullptr);
    tmConvertWhenAdded->SetOnTimer(nullptr);
    tmUpdateLastSelectedRow->SetOnTimer(nullptr);
    if (FormMain == this) {
        FormMain = nullptr;
        // A window freed without closing (tests) still gives back what its creation made.
        delete EncoderOutputList;
        EncoderOutputList = nullptr;
        FileIcons.reset();
    }
}

TAppStrings* TFormMain::Strings() const { return AppStrings.get(); }

void TFormMain::CreateWnd() {
    vcl::TForm::CreateWnd();
    // Drops are accepted again whenever the window is made anew.
    SetAcceptFiles(true);
}

void TFormMain::DoShow() {
    vcl::TForm::DoShow();
    // The bars' frames count only once they have windows: a fit made before, at start, fell short by them.
    RefitNavColumn();
}

void TFormMain::FormCreate(rtl::TObject*) {
    FormMain = this;
    engine::TAppParams& p = engine::AppParams;
    pnTemplates->SetVisible(false);
    engine::InitStyleColorSchemes(engine::StyleColorSchemes);
    CaptureGridColors(engine::StyleColorSchemes[engine::WindowsSchemeIndex]);
    // The flat hint, made with the window's components, is already the application's hint window.
    vcl::Application->SetHintHidePause(10000);
    Constraints()->SetMinHeight(340);
    Constraints()->SetMinWidth(600);
    SetWidth(1024);
    SetHeight(722);
    bStayOnTop = bRightPanelCollapsed = bConverting = false;
    engine::ClearTagRec(TagRec);
    bTagCopied = bStopAdding = false;
    ShortcutFileName = QStringLiteral("Tunewright.lnk");

    engine::InitAppParams(p);
    const String settingsDir = SettingsDir(engine::GetProgramDir());
    UseSettingsDir(p, settingsDir);
    if (settingsDir.isEmpty()) {
        // Never a folder of the root's, nor of the working folder's: nothing is read or written.
        FSettingsUnread = FListsUnread = FLastProfileUnread = true;
        StartNotes << QStringLiteral("%1: the program folder cannot be written and this user has no home folder (HOME "
                                     "is unset, the password database has no entry, and XDG_CONFIG_HOME names no "
                                     "absolute folder); the settings are neither read nor saved")
                          .arg(engine::GetProgramDir());
    }
    engine::GetFFmpegExe(p);
    engine::GetFFplayExe(p);
    engine::GetFFprobeExe(p);
    engine::GetMediaInfoDll(p);
    p.StyleName = QStringLiteral("Windows");

    AppStrings = std::make_unique<TAppStrings>();
    AppStrings->SetEN();
    FileIcons = std::make_unique<TFileIcons>(ilIcons);
    {
        // The pictures made at build time; a missing or damaged one leaves the rows or the window without.
        const String icons = engine::GetProgramDir() + QStringLiteral("/data/icons/");
        auto load = [](vcl::TIcon* Icon, const String& File) {
            try {
                if (rtl::FileExists(File)) Icon->LoadFromFile(File);
            } catch (const std::exception&) {
            }
        };
        vcl::TIcon chapter;
        load(&chapter, icons + QStringLiteral("chapter.ico"));
        ChapterIconIndex = FileIcons->AddIcon(QStringLiteral(".CHAPTER"), &chapter);
        load(Icon(), icons + QStringLiteral("program.ico"));
    }
    // The preview script's place is in the program's own temporary folder, never a shared name in $TMPDIR.
    const String temp = PrivateTempDir();
    p.BatPreview = temp.isEmpty() ? String() : temp + QStringLiteral("/tunewright_preview.sh");
    EncoderOutputList = new rtl::TStringList();
    // Every child this thread waits for (player, analysis) keeps the windows alive; a conversion puts
    // its own handler in place while it runs.
    engine::OnConsoleLine = [](uint32_t, const String&, bool) {
        engine::PumpOrYield(PumpWhileWaiting);
    };
    SetCaption(String::fromUtf16(MainCaption));
    vcl::Application->SetTitle(String::fromUtf16(MainCaption));
    ng->SetAlign(vcl::alClient);

    CheckIniFile();
    try {
        InitLang(p, *AppStrings, bChooseLangBySystem, GetThreadLocale());
    } catch (const std::exception& e) {
        StartNotes << QStringLiteral("%1: the language file was not read (%2); English is used")
                          .arg(rtl::IncludeTrailingPathDelimiter(p.LangDir) + p.LanguageIni, String::fromUtf8(e.what()));
    }
    try {
        LoadListFiles(p);
    } catch (const std::exception& e) {
        FListsUnread = true;
        StartNotes << QStringLiteral("%1: the output folder list was not read (%2); the list starts empty, and the "
                                     "file is kept as it is")
                          .arg(p.ListFile_Directories, String::fromUtf8(e.what()));
    }
    PrepareControls();
    SetDefaultParams();

    // Profiles are saved, and looked for first, where they can be written and are found again.
    dlgOpenProfile->SetInitialDir(p.UserProfilesDir);
    dlgSaveProfile->SetInitialDir(p.UserProfilesDir);
    UpdateInitialFolders(engine::GetProgramDir());
    if (!p.UserProfilesDir.isEmpty() && !rtl::DirectoryExists(p.UserProfilesDir)) {
        try {
            rtl::ForceDirectories(p.UserProfilesDir);
        } catch (const std::exception&) {
            // the last session's profile is then not kept
        }
    }
    // A file that cannot be read (no permission, a root-owned one a "sudo" start left) costs its own
    // contents, never the rest of the start nor the file itself.
    if (rtl::FileExists(p.LastProfileFile)) {
        try {
            engine::LoadProfile(EncoderPanel, p.LastProfileFile);
        } catch (const std::exception& e) {
            FLastProfileUnread = true;
            StartNotes << QStringLiteral("%1: the last session's profile was not read (%2); the defaults are used, "
                                         "and the file is kept as it is")
                              .arg(p.LastProfileFile, String::fromUtf8(e.what()));
        }
    }

    try {
        LoadSettingsFromIni();
    } catch (const std::exception& e) {
        FSettingsUnread = true;
        StartNotes << QStringLiteral("%1: the settings were not read (%2); the defaults are used, and the file is "
                                     "kept as it is")
                          .arg(p.IniName, String::fromUtf8(e.what()));
    }
    // The styles come from the folder the settings name, so they are read once the settings are.
    VisualStyles = std::make_unique<TVisualStyles>(p.StylesDir);
    ApplySavedPanels();
    PrepareStyle();
    SetLang();
    InitControls();
    GetProfiles();
    // The saved visual style and its colours, twice as the start-up always did: the second pass settles
    // what the first one's window changes moved; the first keeps the window where it was.
    for (int pass = 0; pass < 2; ++pass) {
        const int left = Left(), top = Top();
        if (!p.StyleName.isEmpty() && VisualStyles && VisualStyles->Count() > 0) VisualStyles->SetStyle(p.StyleName);
        SetStyleColors(p.StyleName);
        if (pass > 0) continue;
        SetLeft(left);
        SetTop(top);
        // Menus drawn by the program write in the window's face, at 9 points.
        vcl::Screen->MenuFont()->SetName(Font()->Name());
        vcl::Screen->MenuFont()->SetSize(9);
    }

    // The close writes over each file only what this run changed since now: another copy may have
    // written it meanwhile. A file that cannot be read now is treated as one not read at the start.
    FListAtStart = p.ArrListOutputDirectories;
    FSettingsFile =
        std::make_unique<TSettingsFile>(p.IniName, [this](base::TKwpMemIniFile& Ini) { WriteSettings(Ini); });
    FLastProfile = std::make_unique<TSettingsFile>(
        p.LastProfileFile, [this](base::TKwpMemIniFile& Ini) { engine::WriteProfile(EncoderPanel, Ini); });
    for (auto [file, unread] : {std::pair{FSettingsFile.get(), &FSettingsUnread},
                                std::pair{FLastProfile.get(), &FLastProfileUnread}}) {
        try {
            if (!*unread) file->Start();
        } catch (const std::exception&) {
            *unread = true;
        }
    }

    // The command line comes last, so its options override the saved state.
    TRunParamsActions actions;
    // Files and lists are added once the window is on the screen (AddStartFiles), read several at once,
    // so that a long list shows its rows coming and can be stopped.
    actions.AddToList = [this](const String& FileName) { FStartFiles.push_back({FileName, false}); };
    actions.LoadFileList = [this](const String& LstFile) { FStartFiles.push_back({LstFile, true}); };
    actions.SetDefaultEncoderSettings = [this] { actSetDefaultEncoderSettingsExecute(nullptr); };
    actions.LoadProfile = [this](const String& FileName) { engine::LoadProfile(EncoderPanel, FileName); };
    actions.NotFound = [this](const String& Arg) {
        ++NamedNotAdded;
        const TMainModuleStrings& m = Strings()->Main;
        NotAddedNotes << Arg + QStringLiteral(": ") +
                             (rtl::DirectoryExists(Arg) ? m.NotAdded_FolderArgument
                                                        : NotFoundReason(Arg, m.NotAdded_NotFound, m.NotAdded_Folder, m.NotAdded_NotUtf8));
    };
    // An unreadable list is reported as the class library reports errors (a box, or standard error
    // without a display), and the arguments after it still count.
    actions.Failed = [this](const String&) {
        ++NamedNotAdded;
        vcl::Application->HandleException(this);
    };
    QStringList unknown;
    actions.UnknownOption = [&unknown](const String& Option) { unknown << Option; };
    actions.BadOption = [this](const String& Text) { CommandLineErrors << Text; };
    actions.BadProfile = [this](const String& Value, const String& Reason) {
        CommandLineErrors << QStringLiteral("-PROFILE=%1: no profile loaded: %2").arg(Value, Reason);
    };
    ParseRunParams(StartArgs ? *StartArgs : ProcessArgs(), p, actions);
    if (!unknown.isEmpty()) CommandLineErrors << UnknownOptionsText(unknown);
    // The window shows before its files are added: it says from the start that they are coming.
    if (!FStartFiles.empty()) AddingBegan();
    RenumNg();
    CalcFooter();
    InitControls();
    tmFixControlPos->SetEnabled(true);
}

void TFormMain::AttachSecondaryForms() {
    if (FormErrors) FormErrors->TemplateButton = btnT;
    if (FormToolsInfo) FormToolsInfo->TemplateButton = btnT;
    if (FormProgress) shell::SetLang(*FormProgress, *AppStrings);
}

void TFormMain::CheckIniFile() {
    engine::TAppParams& p = engine::AppParams;
    bChooseLangBySystem = true;
    if (!rtl::FileExists(p.IniName)) return;
    try {
        base::TKwpMemIniFile ini(p.IniName, rtl::TEncoding::UTF8());
        // A saved language file chooses the language; without one the system does.
        bChooseLangBySystem = ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("LanguageIni"), String()).trimmed().isEmpty();
        if (!bChooseLangBySystem)
            p.LanguageIni = ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("LanguageIni"), String());
    } catch (const std::exception&) {
        bChooseLangBySystem = true;
    }
}

// ---- closing --------------------------------------------------------------------------------------------

void TFormMain::FormClose(rtl::TObject*, vcl::TCloseAction& Action) {
    engine::TAppParams& p = engine::AppParams;
    if (FClosed) return;
    if (bConverting) {
        Action = vcl::caNone;
        return;
    }
    bStopAdding = true;
    FConvertWhenAdded = false;
    // A child being read (a player, an analysis) has its caller on the stack below this close.
    const bool childRuns = engine::ChildProcessInfo.hProcess != 0 || engine::ConsoleRunning() > 0;
    // An add loop still under way uses what the shut-down frees: the close waits until it has returned.
    if (childRuns || AddLoopDepth > 0) {
        // A menu (or the menu bar left in its keyboard mode) or a box opened from the handler's message
        // loop sits above the caller on the stack: it must end, or the caller never returns to let the
        // close through.
        vcl::Application->EndModalLoops();
        // Every child being read stops at once, the players and whatever runs nested in their runs (an
        // analysis), so that no caller below waits for a child of its own.
        if (childRuns) engine::StopChildren(false, 0);
        tmExit->SetEnabled(true);
        Action = vcl::caNone;
        return;
    }
    tmExit->SetEnabled(false);
    FClosed = true;
    // An unattended run writes no settings file and no last profile; the folder list, like every close's,
    // gets only what this run changed: nothing, not even a missing list, unless it changed a folder.
    if (!p.RunParams.bAutoClose && !FSettingsUnread) SaveSettingsToIni();
    if (!FListsUnread) {
        try {
            SaveListChanges(p, FListAtStart, !p.RunParams.bAutoClose);
        } catch (const std::exception& e) {
            CloseNotes << QStringLiteral("%1: the output folder list was not saved (%2)")
                              .arg(p.ListFile_Directories, String::fromUtf8(e.what()));
        }
    }
    RemovePrivateTempDir();
    if (!p.RunParams.bAutoClose && !FLastProfileUnread && FLastProfile) {
        try {
            FLastProfile->Save();
        } catch (const std::exception& e) {
            CloseNotes << QStringLiteral("%1: the last session's profile was not saved (%2)")
                              .arg(p.LastProfileFile, String::fromUtf8(e.what()));
        }
    }
    // A save that failed is never silent: the next start would find the old settings without a word. Only
    // a window's user closing it is asked to read a box; a stop signal or an unattended run goes on.
    for (const QString& note : CloseNotes)
        std::fprintf(stderr, "Tunewright: %s\n", rtl::Native(engine::EscapeControlChars(note)).constData());
    if (!CloseNotes.isEmpty() && !Headless && !p.RunParams.bAutoClose && StopSignalReceived() == 0)
        vcl::Application->MessageBox(CloseNotes.join(QStringLiteral("\n\n")), String::fromUtf16(engine::AppShortName),
                                     MB_OK | MB_ICONWARNING);
    CloseAllSecondaryForms();
    Hide();
    // Every window is hidden by now, so the switch repaints nothing on the screen; the settings file
    // already holds the user's own style. A style that fails to switch does not stop the close.
    try {
        if (VisualStyles) VisualStyles->SetStyle(QStringLiteral("Carbon"));
    } catch (const std::exception&) {
    }
    ReleaseImageLists();
    ilIcons->Clear();
    delete EncoderOutputList;
    EncoderOutputList = nullptr;
    FileIcons.reset();
    VisualStyles.reset();
    LangIniList.reset();
    // The texts stay until the window is freed: the secondary windows still read them while closing.
}

void TFormMain::FormDestroy(rtl::TObject*) {
    try {
        if (HandleAllocated()) DragAcceptFiles(Handle(), FALSE);
    } catch (...) {
    }
}

// The close again. A record that no runner reads any more goes first; one a runner still reads stays, so
// that a child started since the close was asked (the player, once the analysis before it was stopped) is
// stopped by this close too.
void TFormMain::tmExitTimer(rtl::TObject*) {
    if (engine::ConsoleRunning() == 0) engine::ChildProcessInfo = engine::TChildProcessInfo();
    Close();
}

void TFormMain::tmConvertWhenAddedTimer(rtl::TObject*) {
    tmConvertWhenAdded->SetEnabled(false);
    if (!FClosed && !AddProgress.Active) actConvert->Execute();
}

String TFormMain::MainWindowCaption() const {
    String caption = String::fromUtf16(MainCaption);
    if (!AddProgress.Active) return caption;
    caption += QStringLiteral("  -  ") + Strings()->Main.Adding;
    if (AddProgress.Total > 0)
        caption += u' ' + QString::number(AddProgress.Done) + QStringLiteral(" / ") + QString::number(AddProgress.Total);
    return caption;
}

void TFormMain::ShowAddProgress() {
    const String caption = MainWindowCaption();
    if (Caption() != caption) SetCaption(caption);
}

void TFormMain::AddingBegan() {
    if (!AddProgress.Active) AddProgress = {true, 0, 0};
    actEsc->SetEnabled(true);
    ShowAddProgress();
}

void TFormMain::AddingEnded() {
    AddProgress = {};
    // The stop was for this add: a list loaded later (which does not clear it) adds again.
    bStopAdding = false;
    if (!bConverting) actEsc->SetEnabled(EscExit);
    ShowAddProgress();
    if (std::exchange(FConvertWhenAdded, false) && !FClosed) tmConvertWhenAdded->SetEnabled(true);
}

void TFormMain::CloseAllSecondaryForms() {
    vcl::TCustomForm* forms[] = {FormCmdLine, FormFileInfo, FormAbout, FormErrors, OptionsForm, FormProgress, FormCheckUpdate};
    for (vcl::TCustomForm* f : forms)
        if (f && f->Visible()) f->Close();
}

// The players stop, each told to quit first, whatever runs nested in their runs: an analysis the command
// line started from a player's message loop goes on (a second Play stopped it, not the first player).
void TFormMain::ClosePreview() {
    engine::StopChildren(true, 0);
}

// ---- the controls ---------------------------------------------------------------------------------------

void TFormMain::InitControls() {
    // The bars laid out once, at the end, not once for every action that changes here (a refresh during
    // a long add changes a dozen of them at once).
    const TToolbarsCaptionUpdate barsUpdate{tbMenu, tbMain, tbNav};
    bUpdatingControls = true;
    ShowAddProgress();
    engine::TGridInfo gi;
    GetGridInfo(gi);
    const bool rows = gi.RowCount > 0;
    actSaveFileList->SetEnabled(rows);
    actClearFileList->SetEnabled(rows);
    actShowHideFileInfo->SetEnabled(rows);
    actInvertSelection->SetEnabled(rows);
    actPlay->SetEnabled(rows);
    actUncheckSelected->SetEnabled(gi.SelectedCheckedCount > 0);
    actCheckSelected->SetEnabled(gi.SelectedUncheckedCount > 0);
    actCheckAll->SetEnabled(rows && gi.CheckedCount < gi.RowCount);
    actUncheckAll->SetEnabled(rows && gi.UncheckedCount < gi.RowCount);
    actSaveBAT->SetEnabled(gi.CheckedCount > 0);
    actConvert->SetEnabled(gi.CheckedCount > 0);
    actRemoveChecked->SetEnabled(gi.CheckedCount > 0);

    const int sel = ng->SelectedRow();
    const String folder = IsValidRowIndex(sel) ? GetNgDirectory(sel) : String();
    const String explore = FormatLangStr(Strings()->Main.actExploreDirectory, folder);
    actExploreDirectory->SetCaption(explore);
    actExploreDirectory->SetHint(explore);
    actExploreDirectory->SetEnabled(IsValidRowIndex(sel));
    actConvert->SetCaption(Strings()->Main.actConvert);
    actConvert->SetHint(Strings()->Main.actConvert);
    actShowHideMainWindow->SetCaption(Visible() ? Strings()->Main.actMinimizeToTray : Strings()->Main.actShowMainWindow);
    PanelsFromModels();
    ApplyPanelRules();
    CalcFooter();
    UpdateOutputPanelRightCaption();
    UpdateAudioPanelRightCaption();
    bUpdatingControls = false;
}

void TFormMain::DisableAll() {
    tbMain->SetEnabled(false);
    ng->SetEnabled(false);
    DisableFlipPanels();
    for (int i = 0; i < Actions->ActionCount(); ++i)
        if (auto* a = dynamic_cast<vcl::TAction*>(Actions->Actions(i))) a->SetEnabled(false);
}

void TFormMain::EnableAll() {
    tbMain->SetEnabled(true);
    ng->SetEnabled(true);
    EnableFlipPanels();
    for (int i = 0; i < Actions->ActionCount(); ++i)
        if (auto* a = dynamic_cast<vcl::TAction*>(Actions->Actions(i))) a->SetEnabled(true);
    // Escape closes the program only when the settings ask for it (and stops an add under way).
    actEsc->SetEnabled(EscExit || AddProgress.Active);
    InitControls();
}

void TFormMain::SetLang() {
    const bool was = bUpdatingControls;
    bUpdatingControls = true;
    struct Restore {
        bool Value;
        ~Restore() { bUpdatingControls = Value; }
    } restore{was};
    const TMainModuleStrings& m = Strings()->Main;
    const struct {
        vcl::TAction* Action;
        const String& Text;
    } captions[] = {
        {actConvert, m.actConvert}, {actAddFiles, m.actAddFiles}, {actAddFolder, m.actAddFolder},
        {actLoadFileList, m.actLoadFileList}, {actSaveFileList, m.actSaveFileList}, {actSaveBAT, m.actSaveBAT},
        {actExit, m.actExit}, {actRemoveChecked, m.actRemoveChecked}, {actClearFileList, m.actClearFileList},
        {actCheckAll, m.actCheckAll}, {actUncheckAll, m.actUncheckAll}, {actInvertSelection, m.actInvertSelection},
        {actCheckSelected, m.actCheckSelected}, {actUncheckSelected, m.actUncheckSelected},
        {actShowHideFormErrors, m.actShowHideFormErrors}, {actShowProgressWindow, m.actShowProgressWindow},
        {actShowHideFileInfo, m.actShowHideFileInfo}, {actToolsInfo, m.actToolsInfo},
        {actCheckUpdate, m.actCheckUpdate}, {actAbout, m.actAbout}, {actPlay, m.Play},
        {actShowCmdLine, m.actShowCmdLine}, {actLoadProfile, m.actLoadProfile}, {actSaveProfile, m.actSaveProfile},
        {actSetDefaultEncoderSettings, m.actSetDefaultEncoderSettings}, {actTagClear, m.actTagClear},
        {actTagCopy, m.actTagCopy}, {actTagPaste, m.actTagPaste},
    };
    for (const auto& c : captions) {
        c.Action->SetCaption(c.Text);
        c.Action->SetHint(c.Text);
    }
    const String* headers[] = {&m.colNo, nullptr, nullptr, &m.colFullFileName, &m.colFile, &m.colDirectory,
                               &m.colSize, &m.colDuration, &m.colMenu, &m.colChapterCount, &m.colChapterNo,
                               &m.colChapterTitle, &m.colChapterStart, &m.colChapterEnd, &m.colArtist, &m.colTrackNo,
                               &m.colTitle, &m.colAlbum, &m.colYear, &m.colGenre, &m.colAudio, &m.colAudioCodec,
                               &m.colAudioCodecID, &m.colAudioProfile, &m.colAudioBitrate, &m.colAudioChannels,
                               &m.colAudioSampling, &m.colAudioStreamSize, &m.colVideo, &m.colStatus, nullptr, nullptr};
    for (int c = 0; c < int(std::size(headers)); ++c)
        if (headers[c]) ng->Columns()->Item(c)->Header()->SetCaption(*headers[c]);

    // The add-files filter: the four web formats, or every known media extension.
    String patterns = QStringLiteral("*.webm;*.mp4;*.flv;*.3gp");
    if (engine::AppParams.AcceptAllMediaFiles) {
        QStringList all;
        for (const char16_t* ext : engine::MediaFileExtensions) all << QStringLiteral("*.") + String::fromUtf16(ext).toLower();
        patterns = all.join(u';');
    }
    dlgOpen->SetFilter(m.dlgOpen_Filter1 + u'|' + patterns);
    dlgOpenFileList->SetFilter(m.dlgOpenFileList_Filter + QStringLiteral("|*.lst"));
    dlgSaveFileList->SetFilter(m.dlgSaveFileList_Filter + QStringLiteral("|*.lst"));
    dlgSaveBAT->SetFilter(m.dlgSaveBAT_Filter + QStringLiteral("|*.sh"));
    dlgOpenProfile->SetFilter(m.dlgOpenProfile_Filter + QStringLiteral("|*.ini"));
    dlgSaveProfile->SetFilter(m.dlgSaveProfile_Filter + QStringLiteral("|*.ini"));
    const String typedBitrate = EncoderPanel.cbAudioBitrate.Text(), typedSampling = EncoderPanel.cbAudioSampling.Text();
    EncoderPanel.SetTexts(GetEngineTexts(*Strings()));
    SetLangPanels(typedBitrate, typedSampling);
    SetLangBars();
}

// ---- actions ------------------------------------------------------------------------------------------

void TFormMain::actExitExecute(rtl::TObject*) { Close(); }

void TFormMain::actEscExecute(rtl::TObject*) {
    // While files are added Escape stops the adding (a second one closes, when the settings say so).
    if (AddProgress.Active && !bStopAdding) {
        bStopAdding = true;
        FConvertWhenAdded = false;
        return;
    }
    if (!bConverting && EscExit) Close();
}

void TFormMain::actSaveBATExecute(rtl::TObject*) {
    if (!dlgSaveBAT->Execute()) return;
    BatchFileName = dlgSaveBAT->FileName();
    bSaveAsBatch = true;
    try {
        actConvert->Execute();
    } catch (...) {
        bSaveAsBatch = false;
        throw;
    }
    bSaveAsBatch = false;
}

void TFormMain::SaveFileList(const String& FileName) {
    // UTF-8 with a byte-order mark and CR LF, each name by its own bytes (a name that is not UTF-8 too),
    // as the list reader reads them. Saved through a temporary file, so a failed write (a full disk)
    // raises and keeps the old list.
    // A name holding a line break is written escaped; should that line name another file, the list
    // would read back that file, and nothing is saved.
    rtl::TStringList lines;
    for (int r = 0; r < ng->RowCount(); ++r) {
        const String name = GetNgFullFileName(r), line = FileListLine(name);
        if (line != name && (rtl::FileExists(line, false) || rtl::DirectoryExists(line, false)))
            throw rtl::EFCreateError(QStringLiteral("Cannot save the file list \"%1\". The name of row %2 is written \"%3\", "
                                                    "and an entry of that very name exists: the list would name it instead.")
                                         .arg(FileName, QString::number(r + 1), line));
        lines.Add(line);
    }
    rtl::SaveTextKeepingBytes(FileName, lines.Text());
}

void TFormMain::actSaveFileListExecute(rtl::TObject*) {
    if (dlgSaveFileList->Execute()) SaveFileList(dlgSaveFileList->FileName());
}

void TFormMain::actShowHideFormErrorsExecute(rtl::TObject*) {
    if (!FormErrors) return;
    if (FormErrors->Visible())
        FormErrors->Hide();
    else
        FormErrors->Show();
}

void TFormMain::actShowProgressWindowExecute(rtl::TObject*) {
    if (FormProgress) FormProgress->Show();
}

void TFormMain::actShowHideFileInfoExecute(rtl::TObject*) {
    if (!FormFileInfo) return;
    FormFileInfo->SetVisible(!FormFileInfo->Visible());
    // The first row becomes the selected one, so the window has a file to show.
    if (ng->RowCount() > 0 && ng->SelectedCount() == 0) ng->SetSelectedRow(0);
    const int row = ng->SelectedRow();
    if (!FormFileInfo->Visible() || !IsValidRowIndex(row)) return;
    const String ffmpeg = engine::GetFFmpegExe(engine::AppParams);
    if (!rtl::FileExists(ffmpeg)) {
        engine::ShowEncoderNotFoundMsg(Strings()->Main.FFmpegNotExists, Handle());
        return;
    }
    FormFileInfo->UpdateList(AnalyseSelected(GetNgFullFileName(row)), 0);
}

void TFormMain::actExploreDirectoryExecute(rtl::TObject*) {
    const int row = ng->SelectedRow();
    if (!IsValidRowIndex(row)) return;
    const String dir = GetNgDirectory(row);
    if (!rtl::DirectoryExists(dir)) {
        vcl::Application->MessageBox(QStringLiteral("Directory \"") + dir + QStringLiteral("\" does not exists!"),
                                     QStringLiteral("Warning"), MB_OK | MB_ICONWARNING);
        return;
    }
    const String file = GetNgFullFileName(row);
    if (rtl::FileExists(file)) {
        // The file manager shows the file itself, selected.
        const std::u16string params = (QStringLiteral("/select,\"") + file + u'"').toStdU16String();
        ShellExecuteW(Handle(), u"open", u"explorer.exe", reinterpret_cast<LPCWSTR>(params.c_str()), nullptr, SW_SHOWNORMAL);
        return;
    }
    engine::ShellOpen(dir, Handle());
}

void TFormMain::actToolsInfoExecute(rtl::TObject*) {
    if (!FormToolsInfo) return;
    engine::ForgetMissingTools(); // the report looks for every tool afresh
    FormToolsInfo->me->Lines()->SetText(engine::GetToolsInfoText(18));
    FormToolsInfo->Show();
}

void TFormMain::actCheckUpdateExecute(rtl::TObject*) {
    if (!FormCheckUpdate) return;
    FormCheckUpdate->ClearStatus();
    FormCheckUpdate->tmCheckUpdate->SetEnabled(true);
    FormCheckUpdate->Show();
}

void TFormMain::actAboutExecute(rtl::TObject*) {
    if (!FormAbout) return;
    FormAbout->SetStyleColors(engine::AppParams.StyleName);
    FormAbout->Show();
}

void TFormMain::actPlayExecute(rtl::TObject*) {
    // With no row chosen the first one plays, and the list shows it chosen while it plays.
    if (ng->RowCount() > 0 && ng->SelectedCount() == 0) ng->SetSelectedRow(0);
    int row = ng->SelectedRow();
    engine::TEncodingParams ep;
    engine::TVideoFileInfo info;
    engine::TPlayRequest r{EncoderPanel, FList, row, ep, info, EncoderOutputList, engine::AppParams,
                           [this] { ClosePreview(); }, nullptr};
    engine::PlayExecute(r);
}

void TFormMain::actShowCmdLineExecute(rtl::TObject* Sender) {
    if (!FormCmdLine) return;
    engine::TEncodingParams ep;
    engine::TVideoFileInfo info;
    // The file list asks for the new row's text and leaves the window shown.
    engine::TCmdLineRequest r{EncoderPanel, FList, ng->SelectedRow(), ep, info, *FormCmdLine, engine::AppParams,
                              Sender == ng, nullptr, nullptr};
    engine::ShowCmdLineExecute(r);
}

void TFormMain::actLoadProfileExecute(rtl::TObject*) {
    if (!dlgOpenProfile->Execute()) return;
    engine::LoadProfile(EncoderPanel, dlgOpenProfile->FileName());
    InitControls();
}

void TFormMain::actSaveProfileExecute(rtl::TObject*) {
    if (!dlgSaveProfile->Execute()) return;
    SaveProfileAs(dlgSaveProfile->FileName());
}

void TFormMain::actSetDefaultEncoderSettingsExecute(rtl::TObject*) {
    SetDefaultParams();
    const bool was = bUpdatingControls;
    bUpdatingControls = true;
    if (cbProfileNew->Items()->Count() > 1) {
        Profiles.ItemIndex = 1;
        cbProfileNew->SetItemIndex(1);
    }
    bUpdatingControls = was;
    InitControls();
}

void TFormMain::actTagClearExecute(rtl::TObject*) {
    // The eight tag fields only; the mode and the check boxes stay as they are.
    TagPanel.edTagArtist.clear();
    TagPanel.edTagAlbum.clear();
    TagPanel.edTagTitle.clear();
    TagPanel.cbTagGenres.clear();
    TagPanel.cbTagYear.clear();
    TagPanel.meTagComment.clear();
    TagPanel.edTagTrackNo.clear();
    TagPanel.edTagTrackNo2.clear();
    InitControls();
}

void TFormMain::actTagCopyExecute(rtl::TObject*) {
    TagRec.Artist = TagPanel.edTagArtist;
    TagRec.Album = TagPanel.edTagAlbum;
    TagRec.Title = TagPanel.edTagTitle;
    TagRec.Genre = TagPanel.cbTagGenres;
    TagRec.Year = TagPanel.cbTagYear;
    TagRec.Comment = TagPanel.meTagComment;
    TagRec.TrackNo = TagPanel.edTagTrackNo;
    TagRec.TrackCount = TagPanel.edTagTrackNo2;
    bTagCopied = true;
    InitControls();
}

void TFormMain::actTagPasteExecute(rtl::TObject*) {
    if (!bTagCopied) return;
    TagPanel.edTagArtist = TagRec.Artist;
    TagPanel.edTagAlbum = TagRec.Album;
    TagPanel.edTagTitle = TagRec.Title;
    TagPanel.cbTagGenres = TagRec.Genre;
    TagPanel.cbTagYear = TagRec.Year;
    TagPanel.meTagComment = TagRec.Comment;
    TagPanel.edTagTrackNo = TagRec.TrackNo;
    TagPanel.edTagTrackNo2 = TagRec.TrackCount;
    InitControls();
}

} // namespace shell
