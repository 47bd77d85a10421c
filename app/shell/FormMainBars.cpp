// The main window's bars: the menu bar, the main toolbar, the navigation bar of the settings column, the
// grid's popup and the column menus, their pictures and texts.
#include "app/engine/Procs.h"
#include "app/engine/ProcsControls.h"
#include "app/shell/AppStrings.h"
#include "app/shell/FormMain.h"
#include "app/shell/FormOptions.h"
#include "app/shell/Links.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

namespace shell {

namespace {

// The pictures of the main bars and of the navigation bar, by file name under data/icons.
enum TMainPicture {
    // Each value is an index into MainPictureFiles and, once the files are loaded, into the image
    // list, so a new picture needs its enumerator and its file name at the same position in both.
    // picFileInfo, for example, is 4 and takes the fifth name, "dialog-information". picMainCount
    // must stay last, because it sizes the table and bounds the loading loop.
    picAddFiles, picAddFolder, picRemove, picConvert, picFileInfo, picOptions, picHomePage, picStayOnTop, picExit,
    picLoadFileList, picSaveFileList, picClearFileList, picPlay, picHelp, picErrors, picCmdLine, picCheckUpdate,
    picExploreDirectory, picTagCopy, picTagPaste, picMainCount
};
// The array has a fixed size, so one name too many fails to compile, while one too few compiles
// and leaves a null pointer at the end. A name put in the wrong place shifts the pictures of the
// entries after it.
const char16_t* const MainPictureFiles[picMainCount] = {
    u"document-open", u"folder-new", u"list-remove", u"media-playback-start", u"dialog-information",
    u"preferences-system", u"go-home", u"go-top", u"system-log-out", u"text-x-generic", u"document-save",
    u"edit-clear", u"audio-volume-high", u"help-browser", u"dialog-warning", u"utilities-terminal",
    u"system-software-update", u"folder", u"edit-copy", u"edit-paste",
};
// These count from 0 again because the navigation bar draws from its own image lists. A value from
// TMainPicture used there would pick an unrelated picture.
enum TNavPicture { navOutput, navProfile, navAudio, navAdditional, navExpand, navCollapse, navShow, picNavCount };
const char16_t* const NavPictureFiles[picNavCount] = {
    u"folder", u"document-properties", u"audio-x-generic", u"preferences-desktop", u"list-add", u"list-remove",
    u"go-previous",
};

// The 29 column actions: their names and groups (a separator before each group's first).
struct TColVisibleDef {
    const char16_t* Name;
    // True puts a separator in front of this column's entry when a columns menu is filled.
    bool GroupStart;
};
// The position in this table is the column's identity: actColVisible, ColVisibleColumns and the
// names array in SetLangBars are read with the same index. A column added or moved here must be
// added or moved in all of them. Groups start at entries 7, 15, 16, 22 and 28, so each columns
// menu gets five separators.
const TColVisibleDef ColVisibleDefs[29] = {
    {u"actColNoVisible", false}, {u"actColIconVisible", false}, {u"actColFullFileNameVisible", false},
    {u"actColFileNameVisible", false}, {u"actColDirectoryVisible", false}, {u"actColSizeVisible", false},
    {u"actColDurationVisible", false},
    {u"actColAudioVisible", true}, {u"actColAudioCodecVisible", false}, {u"actColAudioCodecIDVisible", false},
    {u"actColAudioProfileVisible", false}, {u"actColAudioBitrateVisible", false},
    {u"actColAudioChannelsVisible", false}, {u"actColAudioSamplingVisible", false},
    {u"actColAudioStreamSizeVisible", false},
    {u"actColVideoVisible", true},
    {u"actColMenuVisible", true}, {u"actColChapterCountVisible", false}, {u"actColChapterTitleVisible", false},
    {u"actColChapterStartVisible", false}, {u"actColChapterEndVisible", false}, {u"actColChapterNoVisible", false},
    {u"actColTagArtistVisible", true}, {u"actColTagTitleVisible", false}, {u"actColTagAlbumVisible", false},
    {u"actColTagYearVisible", false}, {u"actColTagTrackNoVisible", false}, {u"actColTagGenreVisible", false},
    {u"actColStatusVisible", true},
};

// A bar item bound to an action that keeps its own caption and hint once it has them (the toolbar's
// captions are shorter than the actions'), while following the action's enabling, checking and picture.
class TOwnTextItem : public skins::TSkItem {
public:
    using skins::TSkItem::TSkItem;
    // Starts as false so that binding an action first fills in the action's own caption and hint.
    // SetLangBars turns it on once the short toolbar texts are in place.
    bool OwnText = false;

protected:
    // The base class copies everything from the action, and the texts are put back afterwards.
    // That way the enabled and checked states and the picture still come through, and only the
    // caption and hint are held.
    void ApplyActionProperties(vcl::TBasicAction* Sender, bool CheckDefaults) override {
        // Both must be copied before the base call, which may overwrite them.
        const String caption = Caption(), hint = Hint();
        skins::TSkItem::ApplyActionProperties(Sender, CheckDefaults);
        if (!OwnText) return;
        SetCaption(caption);
        SetHint(hint);
    }
};

} // namespace

// Adds exactly one image for each name, in table order, so the image at index i belongs to
// Files[i]. The earlier contents are cleared first, so a repeated call replaces the pictures
// instead of appending a second set.
void LoadBarPictures(components::TPngImageList* List, const char16_t* const* Files, int Count) {
    const String dir = engine::GetProgramDir() + QStringLiteral("/data/icons/");
    List->BeginUpdate();
    List->Clear();
    for (int i = 0; i < Count; ++i) {
        vcl::TPngImage png;
        const String file = dir + String::fromUtf16(Files[i]) + QStringLiteral(".png");
        bool loaded = false;
        if (rtl::FileExists(file)) {
            try {
                png.LoadFromFile(file);
                // A file that loads without an error but has no width counts as not loaded and
                // gets the blank picture too.
                loaded = png.Width() > 0;
            } catch (const std::exception&) {
                // an unreadable picture is left empty
            }
        }
        // The blank takes the place of a missing or unreadable file. Skipping the entry instead
        // would move each later picture down by one: without image 2, the picture for index 3
        // would be found at 2.
        if (!loaded) png.CreateBlank(6 /* RGB with alpha */, 8, List->Width(), List->Height());
        List->AddPng(&png, vcl::clNone);
    }
    List->EndUpdate();
}

// Translates a column action's index into the grid's column, in the order of ColVisibleDefs.
// InitColVisibleActions and actColVisibleExecute both go through it, so an entry out of order
// would make a menu item switch another column.
const std::array<TFileListCol, 29> TFormMain::ColVisibleColumns = {
    colNo, colIcon, colFullFileName, colFileName, colDirectory, colSize, colDuration,
    colAudio, colAudioCodec, colAudioCodecID, colAudioProfile, colAudioBitrate, colAudioChannels, colAudioSampling,
    colAudioStreamSize,
    colVideo,
    colMenu, colChapterCount, colChapterTitle, colChapterStart, colChapterEnd, colChapterNo,
    colTagArtist, colTagTitle, colTagAlbum, colTagYear, colTagTrackNo, colTagGenre,
    colStatus,
};

// Needs the actions, the grid, pnNav and the image lists to exist already, since it binds to them
// directly. The local helpers create the parts with the form as their owner; the form's fields
// keep pointers to those that other methods change later.
void TFormMain::BuildBars() {
    using skins::TSkItem;
    // Creates each item as TOwnTextItem, which SetLangBars relies on when it casts the toolbar
    // buttons with static_cast. Without an action the caller has to supply the caption and the
    // click handler.
    auto item = [this](bars::TBarCustomItem* Parent, vcl::TAction* Action, const char16_t* Name = nullptr) {
        auto* i = new TOwnTextItem(this);
        if (Name) i->SetName(String::fromUtf16(Name));
        if (Action) i->SetAction(Action);
        Parent->Add(i);
        return i;
    };
    auto separator = [this](bars::TBarCustomItem* Parent) {
        auto* s = new skins::TSkSeparatorItem(this);
        Parent->Add(s);
        return s;
    };
    auto submenu = [this](bars::TBarCustomItem* Parent, const char16_t* Name, const char16_t* Caption) {
        auto* m = new skins::TSkSubmenuItem(this);
        m->SetName(String::fromUtf16(Name));
        m->SetCaption(String::fromUtf16(Caption));
        if (Parent) Parent->Add(m);
        return m;
    };
    // A null entry in the list stands for a separator. The File list below has twelve entries,
    // four of them null, and so becomes eight commands and four separators.
    auto actions = [&](bars::TBarCustomItem* Parent, std::initializer_list<vcl::TAction*> List) {
        for (vcl::TAction* a : List) a ? (void)item(Parent, a) : (void)separator(Parent);
    };
    auto dock = [this](vcl::TWinControl* Parent, bars::TBarDockPosition Position) {
        auto* d = new skins::TSkDock(this);
        d->SetAllowDrag(false);
        d->SetPosition(Position);
        d->SetParent(Parent);
        return d;
    };
    auto toolbar = [this](skins::TSkDock* Dock, const char16_t* Name) {
        auto* t = new skins::TSkToolbar(this);
        t->SetName(String::fromUtf16(Name));
        t->SetParent(Dock);
        return t;
    };

    // The column actions.
    for (int i = 0; i < 29; ++i) {
        // The 29 actions share one handler, which finds the column by comparing the sender with
        // the entries of actColVisible.
        vcl::TAction* a = NewAction(ColVisibleDefs[i].Name, 0, &TFormMain::actColVisibleExecute);
        a->SetName(String::fromUtf16(ColVisibleDefs[i].Name));
        actColVisible[size_t(i)] = a;
    }
    // Called for three menus: the one in the menu bar, the submenu of the grid's popup and the
    // header's popup. They are bound to the same 29 action objects, so a check mark set once shows
    // in all three.
    auto columns = [&](bars::TBarCustomItem* Parent) {
        for (int i = 0; i < 29; ++i) {
            if (ColVisibleDefs[i].GroupStart) separator(Parent);
            item(Parent, actColVisible[size_t(i)]);
        }
    };

    // The menu bar; the links at its right end.
    dockMainMenu = dock(this, bars::dpTop);
    dockMainMenu->SetName(QStringLiteral("dockMainMenu"));
    tbMenu = toolbar(dockMainMenu, u"tbMenu");
    tbMenu->SetMenuBar(true);
    tbMenu->SetStretch(true);
    tbMenu->SetShrinkMode(bars::tbsmNone);
    bars::TBarCustomItem* bar = tbMenu->Items();
    mnuFile = submenu(bar, u"mnuFile", u"File");
    actions(mnuFile, {actConvert, nullptr, actAddFiles, actAddFolder, nullptr, actSaveBAT, nullptr, actShowOptions,
                      actStayOnTop, nullptr, actMinimizeToTray, actExit});
    mnuFileList = submenu(bar, u"mnuFileList", u"File list");
    actions(mnuFileList, {actRemoveChecked, actClearFileList, nullptr, actCheckAll, actUncheckAll, actInvertSelection,
                          actCheckSelected, actUncheckSelected, nullptr, actLoadFileList, actSaveFileList, nullptr,
                          actShowHideFileInfo, actExploreDirectory, nullptr});
    mnuColumnsMenu = submenu(mnuFileList, u"mnuColumnsMenu", u"Columns");
    columns(mnuColumnsMenu);
    // Column visibility can change by other ways than these actions, so the check marks are read
    // from the grid afresh at each opening.
    mnuColumnsMenu->OnPopup = [this](bars::TBarCustomItem*, bool) { InitColVisibleActions(); };
    mnuEncoder = submenu(bar, u"mnuEncoder", u"Encoder");
    actions(mnuEncoder, {actShowProgressWindow, nullptr, actLoadProfile, actSaveProfile, nullptr,
                         actSetDefaultEncoderSettings, nullptr, actPlay, nullptr, actShowCmdLine, actShowHideFormErrors,
                         actToolsInfo});
    mnuHelp = submenu(bar, u"mnuHelp", u"Help");
    actions(mnuHelp, {actHelp, nullptr, actGoToHomePage});
    TSkItem* download = item(mnuHelp, nullptr);
    download->SetCaption(LinkCaption(lnkDownload));
    download->OnClick = [this](rtl::TObject*) { OpenLink(lnkDownload); };
    actions(mnuHelp, {nullptr, actCheckUpdate, nullptr, actAbout});
    // Must be added between Help and Links: what follows the spacer is pushed to the right end of
    // the bar.
    bar->Add(new skins::TSkRightAlignSpacerItem(this));
    mnuLinks = submenu(bar, u"mnuLinks", u"Links");
    for (int l = 0; l < lnkCount; ++l) {
        TSkItem* link = item(mnuLinks, nullptr);
        link->SetCaption(LinkCaption(TLink(l)));
        // The index is captured by value, because the handler runs long after the loop variable is
        // gone. Each item thus keeps the link it was made for.
        link->OnClick = [this, l](rtl::TObject*) { OpenLink(l); };
    }

    // The main toolbar under it; its link buttons show pictures only.
    dockToolbar = dock(this, bars::dpTop);
    dockToolbar->SetName(QStringLiteral("dockToolbar"));
    // Both docks sit at the top, so this one is placed at the menu dock's height to come below it
    // and not above.
    dockToolbar->SetTop(dockMainMenu->Height());
    tbMain = toolbar(dockToolbar, u"tbMain");
    tbMain->SetDockRow(0);
    tbMain->SetShowHint(true);
    bar = tbMain->Items();
    btnAdd = item(bar, actAddFiles, u"btnAdd");
    btnAddFolder = item(bar, actAddFolder, u"btnAddFolder");
    btnRemove = item(bar, actRemoveChecked, u"btnRemove");
    separator(bar);
    btnConvert = item(bar, actConvert, u"btnConvert");
    separator(bar);
    btnFileInfo = item(bar, actShowHideFileInfo, u"btnFileInfo");
    btnOptions = item(bar, actShowOptions, u"btnOptions");
    separator(bar);
    btnHomePage = item(bar, actGoToHomePage, u"btnHomePage");
    separator(bar);
    btnStayOnTop = item(bar, actStayOnTop, u"btnStayOnTop");
    // btnHomePage and btnStayOnTop are left out on purpose of this list: they keep the default
    // display mode, and SetLangBars empties their captions.
    for (TSkItem* b : {btnAdd, btnAddFolder, btnRemove, btnConvert, btnFileInfo, btnOptions})
        b->SetDisplayMode(bars::nbdmImageAndText);

    // The navigation bar spans the top of the settings column.
    dockNav = dock(pnNav, bars::dpTop);
    dockNav->SetName(QStringLiteral("dockNav"));
    tbNav = toolbar(dockNav, u"tbNav");
    tbNav->SetShowHint(true);
    bar = tbNav->Items();
    // This button and spbtnExpander run the same toggling action but are never shown together:
    // this one opens the folded column, the other folds it. UpdateNavButtons picks which is
    // visible.
    btnShowSettingsPanel = item(bar, nullptr, u"btnShowSettingsPanel");
    btnShowSettingsPanel->SetCaption(QStringLiteral("<<"));
    btnShowSettingsPanel->SetImageIndex(navShow);
    btnShowSettingsPanel->OnClick = [this](rtl::TObject*) { actShowHideSettingsPanel->Execute(); };
    btnNavOutput = item(bar, actPanels_ShowOutput, u"btnNavOutput");
    btnNavProfile = item(bar, actPanels_ShowProfile, u"btnNavProfile");
    btnNavAudio = item(bar, actPanels_ShowAudio, u"btnNavAudio");
    btnNavAdditional = item(bar, actPanels_ShowAdditional, u"btnNavAdditional");
    sepNav1 = separator(bar);
    btnNavExpand = item(bar, actPanelsExpand, u"btnNavExpand");
    btnNavCollapse = item(bar, actPanelsCollapse, u"btnNavCollapse");
    sepNav2 = separator(bar);
    spbtnExpander = item(bar, nullptr, u"spbtnExpander");
    spbtnExpander->SetCaption(QStringLiteral(">>>"));
    spbtnExpander->OnClick = [this](rtl::TObject*) { actShowHideSettingsPanel->Execute(); };
    // The index goes on the buttons and not on their actions, because an action's index refers to
    // the main image list, whereas this bar draws from the navigation lists.
    const std::pair<TSkItem*, int> navPictures[] = {{btnNavOutput, navOutput}, {btnNavProfile, navProfile},
                                                    {btnNavAudio, navAudio}, {btnNavAdditional, navAdditional},
                                                    {btnNavExpand, navExpand}, {btnNavCollapse, navCollapse}};
    for (const auto& [b, index] : navPictures) b->SetImageIndex(index);
    // Has to come after all the navigation buttons and separators are created, since it changes
    // the visibility of each. It copes with texts that are not loaded yet.
    UpdateNavButtons();

    // The grid's popup, the header's popup, and the preview start points.
    popNg = new skins::TSkPopupMenu(this);
    popNg->SetName(QStringLiteral("popNg"));
    actions(popNg->Items(), {actConvert, nullptr, actAddFiles, actAddFolder, actRemoveChecked, actClearFileList, nullptr,
                             actCheckAll, actUncheckAll, actInvertSelection, actCheckSelected, actUncheckSelected,
                             nullptr, actLoadFileList, actSaveFileList, nullptr, actShowHideFileInfo, nullptr,
                             actExploreDirectory, nullptr});
    popColumnsSubmenu = submenu(popNg->Items(), u"popColumnsSubmenu", u"Columns");
    columns(popColumnsSubmenu);
    popColumnsSubmenu->OnPopup = [this](bars::TBarCustomItem*, bool) { InitColVisibleActions(); };
    popNg->OnPopup = [this](rtl::TObject*) { InitControls(); };
    ng->SetPopupMenu(popNg);
    popColumns = new skins::TSkPopupMenu(this);
    popColumns->SetName(QStringLiteral("popColumns"));
    columns(popColumns->Items());
    popColumns->OnPopup = [this](rtl::TObject*) { InitColVisibleActions(); };
    // These two handlers work as a pair: the press on the header opens the columns menu, and the
    // context event that follows is then kept from opening popNg as well.
    ng->OnMouseDown = vcl::TMouseEvent(this, &TFormMain::ngMouseDown);
    ng->OnContextPopup = vcl::TContextPopupEvent(this, &TFormMain::ngContextPopup);
    popPreview_Filters = new skins::TSkPopupMenu(this);
    popPreview_Filters->SetName(QStringLiteral("popPreview_Filters"));
    // Ten start points in steps of ten percent, named miStartF0 to miStartF90. Their captions come
    // from SetLangBars, which uses the same index.
    for (int i = 0; i < 10; ++i) {
        miStartF[size_t(i)] = item(popPreview_Filters->Items(), nullptr);
        miStartF[size_t(i)]->SetName(QStringLiteral("miStartF%1").arg(i * 10));
    }

    LoadBarPictures(pilMain_Light, MainPictureFiles, picMainCount);
    LoadBarPictures(pilNav_DarkIcons, NavPictureFiles, picNavCount);
    LoadBarPictures(pilNav_LightIcons, NavPictureFiles, picNavCount);
    // Setting the index on the action gives the same picture to its items in the menus, the
    // toolbar and the popup at once. actTagClear shares the picture of actClearFileList.
    const std::pair<vcl::TAction*, int> pictures[] = {
        {actAddFiles, picAddFiles}, {actAddFolder, picAddFolder}, {actRemoveChecked, picRemove},
        {actConvert, picConvert}, {actShowHideFileInfo, picFileInfo}, {actShowOptions, picOptions},
        {actGoToHomePage, picHomePage}, {actStayOnTop, picStayOnTop}, {actExit, picExit},
        {actLoadFileList, picLoadFileList}, {actSaveFileList, picSaveFileList}, {actClearFileList, picClearFileList},
        {actPlay, picPlay}, {actHelp, picHelp}, {actShowHideFormErrors, picErrors}, {actShowCmdLine, picCmdLine},
        {actCheckUpdate, picCheckUpdate}, {actExploreDirectory, picExploreDirectory},
        {actTagCopy, picTagCopy}, {actTagPaste, picTagPaste}, {actTagClear, picClearFileList},
    };
    for (const auto& [a, index] : pictures) a->SetImageIndex(index);
    SetBarImages(false, false);
    // Set last, so that ReleaseBars, which uses the pointers filled in above without checking most
    // of them, does nothing unless the build ran to its end.
    FBarsBuilt = true;
}

// Takes off event handlers that lead back into the form, so that bars and grid no longer call it.
// It deletes nothing, and a second call returns at once because the flag is cleared first.
void TFormMain::ReleaseBars() {
    if (!FBarsBuilt) return;
    FBarsBuilt = false;
    ng->OnMouseDown = nullptr;
    ng->OnContextPopup = nullptr;
    ng->SetPopupMenu(nullptr);
    for (bars::TBarCustomItem* i : {static_cast<bars::TBarCustomItem*>(mnuColumnsMenu), static_cast<bars::TBarCustomItem*>(popColumnsSubmenu)})
        i->OnPopup = nullptr;
    for (vcl::TPopupMenu* p : {static_cast<vcl::TPopupMenu*>(popNg), static_cast<vcl::TPopupMenu*>(popColumns)})
        p->OnPopup = nullptr;
    // Help and Links hold the items whose clicks open links. The loop clears the handler of each
    // child without telling them apart, and the null entry at the end of the list is skipped by
    // the test.
    for (bars::TBarCustomItem* root : {mnuHelp, mnuLinks, static_cast<skins::TSkSubmenuItem*>(nullptr)})
        if (root)
            for (int i = 0; i < root->Count(); ++i) root->GetItem(i)->OnClick = nullptr;
    btnShowSettingsPanel->OnClick = nullptr;
    spbtnExpander->OnClick = nullptr;
}

// Switches the bars between picture sets without touching any index, which works only while the
// lists of a pair keep the same order. The action list gets the same images as the bars, because
// the indexes are stored on the actions.
void TFormMain::SetBarImages(bool Dark, bool Carbon) {
    components::TPngImageList* pictures = Dark ? pilMain_Dark : pilMain_Light;
    tbMain->SetImages(pictures);
    Actions->SetImages(pictures);
    popNg->SetImages(pictures);
    tbMenu->SetImages(pictures);
    // The navigation lists are named after the icons and not the background, so a dark style takes
    // the light icons.
    tbNav->SetImages(Dark ? pilNav_LightIcons : pilNav_DarkIcons);
    tbNav->SetMenuBar(Carbon);
    // Spanning the column keeps the toolbar's chevron mode (Carbon's menu-bar mode wraps instead); leaving
    // the menu-bar mode narrows the bar to its buttons, so it is set again under every style.
    tbNav->SetFullSize(true);
}

void TFormMain::UpdateNavButtons() {
    // When folded, only the "<<" button stays visible; otherwise it is hidden and the other seven
    // buttons and both separators show.
    const bool folded = bRightPanelCollapsed;
    btnShowSettingsPanel->SetVisible(folded);
    for (bars::TBarCustomItem* i : {static_cast<bars::TBarCustomItem*>(btnNavOutput), static_cast<bars::TBarCustomItem*>(btnNavProfile),
                                   static_cast<bars::TBarCustomItem*>(btnNavAudio), static_cast<bars::TBarCustomItem*>(btnNavAdditional),
                                   static_cast<bars::TBarCustomItem*>(btnNavExpand), static_cast<bars::TBarCustomItem*>(btnNavCollapse),
                                   static_cast<bars::TBarCustomItem*>(spbtnExpander), static_cast<bars::TBarCustomItem*>(sepNav1),
                                   static_cast<bars::TBarCustomItem*>(sepNav2)})
        i->SetVisible(!folded);
    // The conditional yields a temporary copy of the texts, which the const reference keeps alive
    // to the end of the method. Before any language is loaded, the default-constructed texts are
    // used in place of a null pointer.
    const TMainModuleStrings& m = Strings() ? Strings()->Main : TMainModuleStrings();
    if (folded) {
        btnShowSettingsPanel->SetHint(m.actShowSettingsPanel);
    } else {
        spbtnExpander->SetCaption(QStringLiteral(">>>"));
        spbtnExpander->SetHint(m.actHideSettingsPanel);
    }
}

// Goes one way, from the grid's columns to the actions' check marks, and never changes a column.
// It does nothing while bUpdatingControls is set.
void TFormMain::InitColVisibleActions() {
    if (bUpdatingControls) return;
    for (int i = 0; i < 29; ++i)
        actColVisible[size_t(i)]->SetChecked(ng->Columns()->Item(ColVisibleColumns[size_t(i)])->Visible());
}

// Toggles the column of the action that was triggered. A sender that is not one of the 29 actions
// changes no column.
void TFormMain::actColVisibleExecute(rtl::TObject* Sender) {
    for (int i = 0; i < 29; ++i) {
        if (actColVisible[size_t(i)] != Sender) continue;
        grid::TRgCustomColumn* c = ng->Columns()->Item(ColVisibleColumns[size_t(i)]);
        c->SetVisible(!c->Visible());
        // The mark is read back from the column instead of being flipped on its own, so the two
        // agree even if they differed before the click.
        actColVisible[size_t(i)]->SetChecked(c->Visible());
    }
    // An open options window is refreshed so that it does not go on showing the state from before
    // the toggle.
    if (FormOptions && FormOptions->Visible()) FormOptions->InitControls();
}

void TFormMain::ngMouseDown(rtl::TObject*, vcl::TMouseButton Button, vcl::TShiftState, int X, int Y) {
    // Reset on each press, so that a header click whose context event never came cannot suppress
    // the popup of a later click on a row.
    FHeaderPopupShown = false;
    const vcl::TRect header = ng->GetHeaderRect();
    // The right and bottom edges lie outside the header: with Left 0 and Right 100, X = 99 hits it
    // and X = 100 does not.
    if (Button != vcl::mbRight || X < header.Left || X >= header.Right || Y < header.Top || Y >= header.Bottom) return;
    // Set before the menu is opened, so the grid's own popup stays away even if opening the
    // columns menu throws.
    FHeaderPopupShown = true;
    try {
        // The mouse position is relative to the grid, while Popup expects screen coordinates.
        const vcl::TPoint p = ng->ClientToScreen(vcl::TPoint(X, Y));
        popColumns->Popup(p.X, p.Y);
    } catch (const std::exception&) {
        // the columns menu is a convenience; the list goes on without it
    }
}

void TFormMain::ngContextPopup(rtl::TObject*, vcl::TPoint, bool& Handled) {
    // The header's press showed the columns menu already.
    if (FHeaderPopupShown) Handled = true;
    // The flag serves for one event only. The next context request that no header press preceded
    // opens popNg as usual.
    FHeaderPopupShown = false;
}

// Needs the bars built and a language loaded, as Strings() is used here without a check. The
// actions must already have their texts in the new language, because several hints below are
// copied from them.
void TFormMain::SetLangBars() {
    const TMainModuleStrings& m = Strings()->Main;
    // Holds pointers to the texts, so nothing is copied until the captions are set. Both Columns
    // submenus take the same text.
    const std::pair<bars::TBarCustomItem*, const String*> captions[] = {
        {mnuFile, &m.mnuFile},     {mnuFileList, &m.mnuFileList}, {mnuEncoder, &m.mnuEncoder},
        {mnuHelp, &m.mnuHelp},     {mnuLinks, &m.mnuLinks},       {mnuColumnsMenu, &m.mnuColumns},
        {popColumnsSubmenu, &m.mnuColumns}, {btnAdd, &m.btnAdd},  {btnRemove, &m.btnRemove},
        {btnConvert, &m.btnConvert}, {btnOptions, &m.btnOptions}, {btnFileInfo, &m.btnFileInfo},
    };
    for (const auto& [i, text] : captions) i->SetCaption(*text);
    // The toolbar's buttons keep these texts whatever their actions say later.
    for (skins::TSkItem* b : {btnAdd, btnAddFolder, btnRemove, btnConvert, btnOptions, btnFileInfo, btnHomePage, btnStayOnTop})
        static_cast<TOwnTextItem*>(b)->OwnText = false;
    btnAddFolder->SetCaption(m.actAddFolder);
    btnAddFolder->SetCaption(m.btnAddFolder);
    btnAddFolder->SetHint(m.actAddFolder);
    // The buttons have short captions, so the hint is where the action's fuller text appears. It
    // is a copy, and this method has to run again when the action's hint changes language.
    btnConvert->SetHint(actConvert->Hint());
    btnAdd->SetHint(actAddFiles->Hint());
    btnRemove->SetHint(actRemoveChecked->Hint());
    btnHomePage->SetHint(actGoToHomePage->Hint());
    btnFileInfo->SetHint(actShowHideFileInfo->Hint());
    btnHomePage->SetCaption(String());
    // The button shows no caption, so the action's caption serves as its hint.
    btnStayOnTop->SetHint(actStayOnTop->Caption());
    btnStayOnTop->SetCaption(String());
    // From here on, a change to one of these actions updates the button's state and picture but
    // leaves the texts set above alone.
    for (skins::TSkItem* b : {btnAdd, btnAddFolder, btnRemove, btnConvert, btnOptions, btnFileInfo, btnHomePage, btnStayOnTop})
        static_cast<TOwnTextItem*>(b)->OwnText = true;
    spbtnExpander->SetHint(bRightPanelCollapsed ? m.actShowSettingsPanel : m.actHideSettingsPanel);
    btnShowSettingsPanel->SetHint(m.actShowSettingsPanel);
    // Only the first "%1" is a placeholder and the last percent sign is literal, so i = 3 gives
    // "30%", which FormatLangStr then receives together with the translated pattern.
    for (int i = 0; i < 10; ++i)
        miStartF[size_t(i)]->SetCaption(FormatLangStr(m.StartFrom_Percent, QStringLiteral("%1%").arg(i * 10)));
    // The column actions take their column's plain name as caption only.
    const String* names[29] = {
        &m.colNo, &m.colIcon, &m.colFullFileName, &m.colFile, &m.colDirectory, &m.colSize, &m.colDuration,
        &m.colAudio, &m.colAudioCodec, &m.colAudioCodecID, &m.colAudioProfile, &m.colAudioBitrate,
        &m.colAudioChannels, &m.colAudioSampling, &m.colAudioStreamSize, &m.colVideo, &m.colMenu,
        &m.colChapterCount, &m.colChapterTitle, &m.colChapterStart, &m.colChapterEnd, &m.colChapterNo,
        &m.colArtist, &m.colTitle, &m.colAlbum, &m.colYear, &m.colTrackNo, &m.colGenre, &m.colStatus,
    };
    // Follows the order of ColVisibleDefs like the other tables. Setting the caption on the action
    // renames the entry in all three columns menus.
    for (int i = 0; i < 29; ++i) actColVisible[size_t(i)]->SetCaption(*names[i]);
}

// Detaches the users of the pictures first and empties the lists last, so that the action list and
// the menu bar no longer refer to the lists while their images go.
void TFormMain::ReleaseImageLists() {
    Actions->SetImages(nullptr);
    // Index -1 means no picture. Entries that are not a TAction are passed over by the cast.
    for (int i = 0; i < Actions->ActionCount(); ++i)
        if (auto* a = dynamic_cast<vcl::TAction*>(Actions->Actions(i))) a->SetImageIndex(-1);
    tbMenu->SetImages(nullptr);
    for (components::TPngImageList* list : {pilMain_Dark, pilMain_Light, pilNav_LightIcons, pilNav_DarkIcons}) {
        // Each entry lets go of its picture before Clear removes the entries themselves.
        for (int i = 0; i < list->PngImages()->Count(); ++i) list->PngImages()->GetItem(i)->SetPngImage(nullptr);
        list->Clear();
    }
}

} // namespace shell
