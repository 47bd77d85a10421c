/*
 * Lets the user edit a list of output folders in a grid, each row with a number, a check mark and
 * a path. EditOutputDirList drives it: it copies the caller's list into the grid, shows the window
 * modally and copies the grid back only on OK, so the grid is a working copy until then. Rows also
 * come from a folder dialog, a drop or a list file. Whatever changes the rows or the selection
 * ends in InitControls, which keeps the actions' enabled states in step. FormCreate announces the
 * form to the rest of the program, and the destructor takes that back.
 */
#include "app/shell/FormDirList.h"

#include "app/engine/Procs.h"
#include "app/engine/ProcsControls.h"
#include "app/engine/StyleColors.h"
#include "app/shell/AppStrings.h"
#include "app/shell/ButtonStyles.h"
#include "app/shell/FormMain.h"
#include "app/shell/FormMainLang.h"
#include "app/shell/GridFont.h"
#include "app/shell/VisualStyles.h"
#include "grid/ColumnClasses.h"
#include "rtl/Files.h"

namespace shell {

// Set by FormCreate and cleared by the destructor; null while no such form exists.
TFormListFileEdit* FormListFileEdit = nullptr;

namespace {

constexpr int DesignClientWidth = 620, DesignClientHeight = 380, StripHeight = 42;

// A folder as the duplicate test compares it: one trailing "." and then one delimiter dropped.
String StrippedFolder(const String& Folder) {
    // The dot has to go first: a path that ends in a delimiter and "." would otherwise keep its
    // delimiter, hidden behind the dot, and not match the same folder written plainly.
    String f = Folder;
    if (f.endsWith(u'.')) f.chop(1);
    return rtl::ExcludeTrailingPathDelimiter(f);
}

// The list actions' pictures, in the actions' order, by file name under data/icons.
const char16_t* const ListPictureFiles[] = {u"list-add",      u"folder-new",      u"list-remove",   u"document-open",
                                            u"document-save", u"edit-select-all", u"edit-clear"};

} // namespace

// Creates the controls, the actions and the dialogs, all owned by the form. Texts, colours and
// start folders wait for FormCreate.
TFormListFileEdit::TFormListFileEdit(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetBorderStyle(vcl::bsSizeable);
    SetBorderIcons({vcl::biSystemMenu});
    SetPosition(vcl::poOwnerFormCenter);
    SetClientWidth(DesignClientWidth);
    SetClientHeight(DesignClientHeight);
    SetCaption(QStringLiteral("Output directories"));

    pilList = new components::TPngImageList(this);
    pilList->SetSize(16, 16);
    dockList = new skins::TSkDock(this);
    dockList->SetAllowDrag(false);
    dockList->SetPosition(bars::dpTop);
    dockList->SetParent(this);
    pnBottom = new components::TKwpPanel(this);
    pnBottom->SetParent(this);
    pnBottom->SetAlign(vcl::alBottom);
    pnBottom->SetHeight(StripHeight);
    lblDragInfo = new vcl::TLabel(this);
    lblDragInfo->SetParent(pnBottom);
    lblDragInfo->SetBounds(10, 14, 360, 16);
    lblDragInfo->SetTransparent(true); // on the strip's face, whatever the style paints it in

    ng = new grid::TReportGrid(this);
    ng->SetParent(this);
    ng->SetAlign(vcl::alClient);
    ng->SetOptions({grid::goGrid, grid::goHeader, grid::goMultiSelect, grid::goSelectFullRow, grid::goRowMoving,
                    grid::goSecondClickEdit, grid::goDisableColumnMoving});
    // A whole number in a column of fixed width; the path column below is the one given in-place
    // editing.
    auto* no = new grid::TRgNumberColumn(this);
    no->SetDefaultValue(QStringLiteral("0"));
    no->SetPrecision(0);
    no->SetWidth(44);
    no->SetOptions(no->Options() + grid::TColumnOptions{grid::coFixedSize});
    no->Header()->SetCaption(QStringLiteral("No"));
    auto* active = new grid::TRgCheckBoxColumn(this);
    active->SetWidth(26);
    auto* value = new grid::TRgTextColumn(this);
    value->SetWidth(500);
    value->SetOptions(value->Options() + grid::TColumnOptions{grid::coEditing});
    value->Header()->SetCaption(QStringLiteral("Value"));
    // The order of adding gives the columns their places, and the rest of the code reaches them by
    // colNo, colActive and colItemValue, so the two must agree.
    for (grid::TRgCustomColumn* c : {static_cast<grid::TRgCustomColumn*>(no), static_cast<grid::TRgCustomColumn*>(active),
                                     static_cast<grid::TRgCustomColumn*>(value)})
        ng->Columns()->AddColumn(c);

    Actions = new vcl::TActionList(this);
    auto action = [this](const char16_t* Caption, void (TFormListFileEdit::*Handler)(rtl::TObject*)) {
        auto* a = new vcl::TAction(this);
        a->SetActionList(Actions);
        a->SetCaption(String::fromUtf16(Caption));
        a->SetOnExecute(rtl::TNotifyEvent(this, Handler));
        return a;
    };
    actAddNewRow = action(u"Add new row", &TFormListFileEdit::actAddNewRowExecute);
    actAddNewFolder = action(u"Add new folder...", &TFormListFileEdit::actAddNewFolderExecute);
    actRemoveSelected = action(u"Remove selected", &TFormListFileEdit::actRemoveSelectedExecute);
    actLoadList = action(u"Load list...", &TFormListFileEdit::actLoadListExecute);
    actSaveList = action(u"Save list...", &TFormListFileEdit::actSaveListExecute);
    actSelectAll = action(u"Select all", &TFormListFileEdit::actSelectAllExecute);
    actUnselectAll = action(u"Unselect all", &TFormListFileEdit::actUnselectAllExecute);
    actOk = action(u"OK", &TFormListFileEdit::actOkExecute);
    actCancel = action(u"Cancel", &TFormListFileEdit::actCancelExecute);
    actEsc = action(u"actEsc", &TFormListFileEdit::actCancelExecute);
    actEsc->SetShortCut(VK_ESCAPE);

    // Has to come after the actions, the picture list, the dock and the grid, since it links all
    // of them.
    BuildBars();

    btnOk = new components::TKwpPngButton(this);
    btnCancel = new components::TKwpPngButton(this);
    // Two slots of 110 and a margin of 16: 620 - 220 - 16 puts OK at 384 and Cancel at 494. The
    // right anchor then keeps them at that edge when the window is resized.
    int left = DesignClientWidth - 2 * 110 - 16;
    for (auto [b, a] : {std::pair{btnOk, actOk}, std::pair{btnCancel, actCancel}}) {
        b->SetParent(pnBottom);
        b->SetBounds(left, 8, 104, 26);
        b->SetAnchors({vcl::akRight, vcl::akTop});
        b->SetAction(a);
        left += 110;
    }
    btnOk->SetModalResult(vcl::mrOk);
    btnCancel->SetModalResult(vcl::mrCancel);

    dlgOpenListFile = new vcl::TOpenDialog(this);
    dlgSaveListFile = new vcl::TSaveDialog(this);
    // Both dialogs are handled as open dialogs here, so that they share one extension and one
    // filter.
    for (vcl::TOpenDialog* d : {static_cast<vcl::TOpenDialog*>(dlgOpenListFile), static_cast<vcl::TOpenDialog*>(dlgSaveListFile)}) {
        d->SetDefaultExt(QStringLiteral("dirlist"));
        d->SetFilter(QStringLiteral("DIRLIST files|*.dirlist"));
    }
    // Only the save dialog asks before it replaces a file.
    dlgSaveListFile->SetOptions(dlgSaveListFile->Options() + vcl::TOpenOptions{vcl::ofOverwritePrompt});
    dlgFolder = new base::TKwBrowseDialog(this);
    dlgFolder->SetOptions({base::boDirsOnly, base::boNewDlgStyle});
    dropFolder = new base::TKwFormDropFiles(this);
    dropFolder->OnDropFiles() = rtl::TNotifyEvent(this, &TFormListFileEdit::dropFolderDropFiles);

    // The selection can change by mouse, by keyboard or from code, so each of these events leads
    // to InitControls.
    ng->OnAfterEdit = grid::TGridValueEvent(this, &TFormListFileEdit::ngAfterEdit);
    ng->OnClick = rtl::TNotifyEvent(this, &TFormListFileEdit::ngClick);
    ng->OnKeyUp = vcl::TKeyEvent(this, &TFormListFileEdit::ngKeyUp);
    ng->OnSelectCell = [this](rtl::TObject*, int, int) { InitControls(); };
    OnCreate = rtl::TNotifyEvent(this, &TFormListFileEdit::FormCreate);
}

// The grid is owned by the form and freed by the base class, after this body has run. Its handlers
// call methods of this class, so they are unhooked first, or an event raised during the teardown
// would reach a form already half destroyed.
TFormListFileEdit::~TFormListFileEdit() {
    ng->OnAfterEdit = nullptr;
    ng->OnClick = nullptr;
    ng->OnKeyUp = nullptr;
    ng->OnSelectCell = nullptr;
    ng->SetPopupMenu(nullptr);
    OnCreate = nullptr;
    // Cleared only when it still points here, as another form of this class may have taken the
    // place since. The language callback goes with it because it holds this pointer.
    if (FormListFileEdit == this) {
        FormListFileEdit = nullptr;
        OutputDirListSetLang = nullptr;
    }
    if (FormMain && FormMain->OutputDirListForm == this) FormMain->OutputDirListForm = nullptr;
}

// Registers the form, then fills in what the constructor left open. Values set by the creator
// before this point win over those taken from the main window.
void TFormListFileEdit::FormCreate(rtl::TObject*) {
    FormListFileEdit = this;
    // Captures the form itself, so it must not outlive it; the destructor resets it.
    OutputDirListSetLang = [this] { SetLang(); };
    if (FormMain) {
        FormMain->OutputDirListForm = this;
        // Needed before SetStyleColors below, which passes this button on as the pattern for OK
        // and Cancel.
        if (!TemplateButton) TemplateButton = FormMain->btnT;
        if (OwnerBrowseDir.isEmpty()) OwnerBrowseDir = FormMain->FolderDialogDir;
    }
    SetLang();
    SetGridFont(ng, Font()->Name(), Font()->Size());
    // The number column's header colour is taken as the model, so that all headers look the same.
    const vcl::TColor header = ng->Columns()->Item(colNo)->Header()->Color();
    for (int c = 0; c < ng->Columns()->Count(); ++c) ng->Columns()->Item(c)->Header()->SetColor(header);
    dlgOpenListFile->SetInitialDir(Params->DataDir);
    dlgSaveListFile->SetInitialDir(Params->DataDir);
    InitControls();
    SetStyleColors(Params->StyleName);
    StartBrowserAtOutputDir();
}

// Must be called again whenever OwnerOutputDir changes, since it passes the folder on just once.
void TFormListFileEdit::StartBrowserAtOutputDir() {
    const String out = OwnerOutputDir.trimmed();
    // A blank or nonexistent output folder falls back to OwnerBrowseDir.
    dlgFolder->SetFolderName(!out.isEmpty() && rtl::DirectoryExists(out) ? out : OwnerBrowseDir);
}

void TFormListFileEdit::BuildBars() {
    tbList = new skins::TSkToolbar(this);
    tbList->SetName(QStringLiteral("tbList"));
    tbList->SetParent(dockList);
    tbList->SetShrinkMode(bars::tbsmNone);
    tbList->SetShowHint(true);
    popNg = new skins::TSkPopupMenu(this);
    popNg->SetName(QStringLiteral("popNg"));
    // The order here must match ListPictureFiles, entry by entry: a position in this list is also
    // the picture's index, so "folder-new" at 1 belongs to actAddNewFolder.
    vcl::TAction* const list[] = {actAddNewRow, actAddNewFolder, actRemoveSelected, actLoadList,
                                  actSaveList,  actSelectAll,    actUnselectAll};
    // The toolbar and the popup menu get items of their own but share the actions, so one change
    // of a caption or an enabled state shows in both.
    for (bars::TBarCustomItem* root : {tbList->Items(), popNg->Items()}) {
        for (size_t i = 0; i < std::size(list); ++i) {
            // Separators before items 3 and 5 make three groups: adding and removing, list files,
            // selection.
            if (i == 3 || i == 5) root->Add(new skins::TSkSeparatorItem(this));
            auto* item = new skins::TSkItem(this);
            item->SetAction(list[i]);
            root->Add(item);
        }
    }
    LoadBarPictures(pilList, ListPictureFiles, int(std::size(ListPictureFiles)));
    for (size_t i = 0; i < std::size(list); ++i) list[i]->SetImageIndex(int(i));
    Actions->SetImages(pilList);
    tbList->SetImages(pilList);
    popNg->SetImages(pilList);
    ng->SetPopupMenu(popNg);
}

// The number is read after the row is added, so it counts from 1: the third row gets 3.
int TFormListFileEdit::AddItemRow(bool Active, const String& Value) {
    const int row = ng->AddRow();
    ng->GetCell(colNo, row)->SetAsInteger(ng->RowCount());
    ng->GetCell(colActive, row)->SetAsBoolean(Active);
    ng->GetCell(colItemValue, row)->SetAsString(Value);
    return row;
}

// Replaces all rows. A CurrentValue that no row holds is added at the end as an active one; an
// empty value adds nothing, and a row that already matches keeps its check mark as it was.
void TFormListFileEdit::LoadGridData(const engine::TListFileArray& Items, const String& CurrentValue) {
    ng->BeginUpdate();
    ng->ClearRows();
    for (const engine::TListFileRec& item : Items) AddItemRow(item.Active, item.ItemValue);
    if (!CurrentValue.isEmpty()) {
        // Both sides get a trailing delimiter before they are compared, so a folder written with
        // and without one counts as the same. A row added below keeps the delimiter.
        const String current = rtl::IncludeTrailingPathDelimiter(CurrentValue);
        bool found = false;
        for (int r = 0; r < ng->RowCount() && !found; ++r)
            found = rtl::IncludeTrailingPathDelimiter(ng->GetCell(colItemValue, r)->AsString()) == current;
        if (!found) AddItemRow(true, current);
    }
    ng->EndUpdate();
    InitControls();
}

// Replaces the content of Items. Rows without a path, such as a new row left blank, are dropped
// here, so the result can be shorter than the grid.
void TFormListFileEdit::SaveGridData(engine::TListFileArray& Items) {
    Items.clear();
    for (int r = 0; r < ng->RowCount(); ++r) {
        const String value = ng->GetCell(colItemValue, r)->AsString();
        if (!value.isEmpty()) Items.push_back({ng->GetCell(colActive, r)->AsBoolean(), value});
    }
}

// Gives false and changes nothing when the folder is already listed. A new row is active and holds
// the stripped form of the path, not the text as it was passed in.
bool TFormListFileEdit::AddDirectoryToList(const String& Folder) {
    // Paths compare exactly: "/data/Music" beside "/data/music" is a second folder.
    const String folder = StrippedFolder(Folder);
    for (int r = 0; r < ng->RowCount(); ++r)
        if (StrippedFolder(ng->GetCell(colItemValue, r)->AsString()) == folder) return false;
    AddItemRow(true, folder);
    InitControls();
    return true;
}

// Derives the enabled states from the row and selection counts. With 2 of 5 rows selected all
// three actions are on; in an empty grid 0 < 0 fails and all three are off.
void TFormListFileEdit::InitControls() {
    FUpdatingControls = true;
    const int rows = ng->RowCount();
    const int selected = rows > 0 ? ng->SelectedCount() : 0;
    actRemoveSelected->SetEnabled(selected > 0);
    actSelectAll->SetEnabled(selected < rows);
    actUnselectAll->SetEnabled(rows > 0 && selected > 0);
    FUpdatingControls = false;
}

void TFormListFileEdit::SetLang() {
    // Holds the default texts for when no language is loaded. S may refer into it, so it has to
    // live as long as the method uses S.
    const TAppStrings fallback;
    const TDirectoryListModuleStrings& S = (AppStrings ? *AppStrings : fallback).DirectoryList;
    SetCaption(S.Caption);
    const TToolbarsCaptionUpdate update{tbList};
    const std::pair<vcl::TAction*, const String*> list[] = {
        {actAddNewRow, &S.actAddNewRow}, {actAddNewFolder, &S.actAddNewFolder}, {actRemoveSelected, &S.actRemoveSelected},
        {actLoadList, &S.actLoadList},   {actSaveList, &S.actSaveList},         {actSelectAll, &S.actSelectAll},
        {actUnselectAll, &S.actUnselectAll}};
    for (const auto& [a, text] : list) engine::SetControlCaption(a, *text, true);
    actOk->SetCaption(S.actOk);
    actCancel->SetCaption(S.actCancel);
    ng->Columns()->Item(colNo)->Header()->SetCaption(S.colNo);
    ng->Columns()->Item(colActive)->Header()->SetCaption(S.colActive);
    ng->Columns()->Item(colItemValue)->Header()->SetCaption(S.colDirectory);
    lblDragInfo->SetCaption(S.lblDragInfo);
}

// Besides the buttons and the strip, the grid takes its colours from the style; the strip has a
// border only under the system style.
void TFormListFileEdit::SetStyleColors(const String& StyleName) {
    const bool system = engine::IsSystemStyleName(StyleName);
    // The window's own fonts, which a style with a colour map of its own replaces.
    for (auto* b : {btnOk, btnCancel}) components::SetButtonFonts(b, Font()->Name(), Font()->Size());
    SetButtonsStyle({btnOk, btnCancel}, StyleName, TemplateButton);
    pnBottom->Appearance()->SetDrawBorder(system);
    SetGridStyleColors(ng, engine::GetStyleColors(StyleName));
    SetPanelFaceColors(pnBottom);
}

// Called before rows are added or removed, so that text still being typed lands in its own row
// while that row's index holds.
void TFormListFileEdit::ApplyPendingEdit() {
    if (ng->Editing()) ng->ApplyEditing();
}

void TFormListFileEdit::actAddNewRowExecute(rtl::TObject*) {
    ApplyPendingEdit();
    const int row = ng->AddRow();
    // Brings the new row into view before the editor opens in it.
    ng->ScrollToRow(row);
    ng->GetCell(colActive, row)->SetAsBoolean(true);
    ng->EditCell(colItemValue, row, String());
    InitControls();
}

void TFormListFileEdit::actAddNewFolderExecute(rtl::TObject*) {
    // A cancelled dialog changes nothing, and a folder already listed is passed over without a
    // message.
    if (dlgFolder->Execute()) AddDirectoryToList(dlgFolder->FolderName());
}

// Takes the first item alone, and only if it is an existing folder: three folders dropped together
// add one row, and a dropped file adds none.
void TFormListFileEdit::DropItems(const QStringList& Items) {
    if (!Items.isEmpty() && rtl::DirectoryExists(Items.first())) AddDirectoryToList(Items.first());
}

void TFormListFileEdit::dropFolderDropFiles(rtl::TObject*) {
    QStringList items;
    // The names are copied out first, so that DropItems works on a plain list and doesn't depend
    // on the drop component.
    for (int i = 0; i < dropFolder->Count(); ++i) items << dropFolder->Files(i);
    DropItems(items);
}

void TFormListFileEdit::actRemoveSelectedExecute(rtl::TObject*) {
    ApplyPendingEdit();
    ng->BeginUpdate();
    // Goes from the last row to the first because a deletion moves the later rows up. Counting
    // upwards with rows 1 and 2 selected, deleting 1 would turn 2 into the new 1 and the loop
    // would step over it.
    for (int r = ng->RowCount() - 1; r >= 0; --r)
        if (ng->Selected(r)) ng->DeleteRow(r);
    ng->EndUpdate();
    InitControls();
}

void TFormListFileEdit::actSelectAllExecute(rtl::TObject*) {
    ng->SelectAll();
    InitControls();
}

void TFormListFileEdit::actUnselectAllExecute(rtl::TObject*) {
    ng->BeginUpdate();
    for (int r = 0; r < ng->RowCount(); ++r) ng->SetSelectedFlag(r, false);
    ng->EndUpdate();
    InitControls();
}

void TFormListFileEdit::actLoadListExecute(rtl::TObject*) {
    if (!dlgOpenListFile->Execute()) return;
    engine::TListFileArray items;
    engine::LoadListFile(dlgOpenListFile->FileName(), items, true);
    // The loaded list replaces the grid's rows; the empty second argument keeps the current output
    // folder from being added to it.
    LoadGridData(items, String());
}

void TFormListFileEdit::actSaveListExecute(rtl::TObject*) {
    if (!dlgSaveListFile->Execute()) return;
    engine::TListFileArray items;
    // Goes through a list of its own, so saving to a file leaves the caller's list alone, and rows
    // without a path aren't written.
    SaveGridData(items);
    engine::SaveListFile(dlgSaveListFile->FileName(), items, true, String(), true);
}

void TFormListFileEdit::actOkExecute(rtl::TObject*) {
    // Ends ShowModal with this result. Nothing is stored here: EditOutputDirList reads the grid
    // after the window has closed.
    SetModalResult(vcl::mrOk);
}

void TFormListFileEdit::actCancelExecute(rtl::TObject*) {
    SetModalResult(vcl::mrCancel);
}

void TFormListFileEdit::ngAfterEdit(rtl::TObject*, int, int, const String&) { InitControls(); }
void TFormListFileEdit::ngClick(rtl::TObject*) { InitControls(); }
void TFormListFileEdit::ngKeyUp(rtl::TObject*, WORD&, vcl::TShiftState) { InitControls(); }

// True when the user confirmed. On false List is as it was, because loading only reads it.
bool EditOutputDirList(TFormListFileEdit& Editor, engine::TListFileArray& List, const String& CurrentText) {
    Editor.LoadGridData(List, CurrentText);
    // The window exists from the program's start, long before the output folder is known.
    Editor.OwnerOutputDir = CurrentText;
    // Relies on OwnerOutputDir from the line above; in the other order the folder dialog would
    // start from the previous call's folder.
    Editor.StartBrowserAtOutputDir();
    Editor.SetLang(); // the caption too
    if (Editor.ShowModal() != vcl::mrOk) return false;
    Editor.SaveGridData(List);
    // Paths typed into cells don't pass the duplicate test of AddDirectoryToList, so repeated
    // folders can still be in the list at this point.
    engine::RemoveDuplicateDirs(List, false);
    return true;
}

} // namespace shell
