/*
 * Builds the options dialog in code and applies each choice at once: grid choices go straight to
 * the main window's file list, the others to engine::AppParams or to the language and style
 * switchers. There is no cancel, and the OK button merely closes. The Init methods copy the
 * program's state into the controls with bUpdatingControls set, and the change handlers return
 * early while it is set, so that showing a value does not apply it again. FormCreate must run
 * before the dialog is usable, as it registers the form, sets the captions and fills the lists;
 * each activation then refreshes the controls.
 */
#include "app/shell/FormOptions.h"

#include "app/engine/ProcsControls.h"
#include "app/engine/StyleColors.h"
#include "app/shell/AppStrings.h"
#include "app/shell/ButtonStyles.h"
#include "app/shell/FormMain.h"
#include "app/shell/FormMainLang.h"
#include "app/shell/LangIniList.h"
#include "app/shell/MainStyle.h"
#include "app/shell/VisualStyles.h"
#include "base/Shortcuts.h"
#include "rtl/Files.h"

namespace shell {

// Set in FormCreate and cleared in the destructor, so it is null whenever no options dialog
// exists.
TFormOptions* FormOptions = nullptr;

namespace {

// The controls are placed by fixed coordinates within this area, so a change of size means moving
// them too. The OK button, for example, starts at 440 - 120 = 320 and ends at 430, ten short of
// the edge.
constexpr int DesignClientWidth = 440, DesignClientHeight = 470;

// The grid option each check box stands for (column moving is the inverted "disable column moving").
grid::TGridOption GridOptionOf(const TFormOptions& F, rtl::TObject* Box) {
    // The row indicator box has no test of its own and is what remains at the end. Another box
    // wired to chGridOptionClick needs its line here, or it would switch the indicator.
    if (Box == F.chFileListAllowRowMoving) return grid::goRowMoving;
    if (Box == F.chFileListAllowColumnMoving) return grid::goDisableColumnMoving;
    if (Box == F.chFileListGridLines) return grid::goGrid;
    if (Box == F.chFileListFooter) return grid::goFooter;
    return grid::goIndicator;
}

} // namespace

// The controls are created with the form as owner, which frees them, while the parent decides
// where they appear. Handlers are attached last, so the values set during construction do not
// reach them.
TFormOptions::TFormOptions(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetBorderStyle(vcl::bsDialog);
    SetFormStyle(vcl::fsStayOnTop);
    SetPosition(vcl::poOwnerFormCenter);
    SetClientWidth(DesignClientWidth);
    SetClientHeight(DesignClientHeight);
    SetCaption(QStringLiteral("Options"));

    auto label = [this](vcl::TWinControl* Parent, int Left, int Top, int Width) {
        auto* l = new vcl::TLabel(this);
        l->SetParent(Parent);
        l->SetBounds(Left, Top, Width, 16);
        return l;
    };
    auto combo = [this](vcl::TWinControl* Parent, int Left, int Top, int Width) {
        auto* c = new vcl::TComboBox(this);
        c->SetParent(Parent);
        c->SetStyle(vcl::csDropDownList);
        c->SetBounds(Left, Top, Width, 24);
        return c;
    };
    gbLanguage = new vcl::TGroupBox(this);
    gbLanguage->SetParent(this);
    gbLanguage->SetBounds(10, 8, 205, 56);
    cbLanguage = combo(gbLanguage, 10, 22, 185);
    // A single English entry stands in the list from the start; it remains when InitCbLanguage
    // finds no language folder or list.
    cbLanguage->Items()->Add(QStringLiteral("English"));
    cbLanguage->SetItemIndex(0);
    lblVisualStyle = label(this, 228, 12, 200);
    cbVisualStyles = combo(this, 228, 32, 200);
    cbVisualStyles->SetDropDownCount(24);

    pnFileList = new controls::TRgHeaderPanel(this);
    pnFileList->SetParent(this);
    pnFileList->SetBounds(10, 76, 420, 300);
    // A captioned frame whose colours, the caption's too, follow the style (SetStyleColors).
    pnFileList->SetHeaderStyle(controls::psFlat);
    pnFileList->SetOptions({});
    lblFileListFontName = label(pnFileList, 12, 34, 200);
    cbFileListFont = new controls::TRgFontComboBox6(this);
    cbFileListFont->SetParent(pnFileList);
    cbFileListFont->SetBounds(12, 52, 220, 24);
    lblFileListFontSize = label(pnFileList, 248, 34, 80);
    lblFileListRowHeight = label(pnFileList, 332, 34, 80);
    // Makes an edit with its up-down and hands both back through the reference parameters. The
    // association lets the up-down show its position in the edit, so the other methods read and
    // set only the up-down.
    auto spin = [this](int Left, int Min, int Max, vcl::TEdit*& Edit, vcl::TUpDown*& UpDown) {
        Edit = new vcl::TEdit(this);
        Edit->SetParent(pnFileList);
        Edit->SetBounds(Left, 52, 48, 24);
        UpDown = new vcl::TUpDown(this);
        UpDown->SetParent(pnFileList);
        UpDown->SetMin(Min);
        UpDown->SetMax(Max);
        UpDown->SetAssociate(Edit);
    };
    // These ranges, 6..20 for the font and 12..50 for the row height, are the ones
    // LoadSettingsFromIni clamps to. A wider range here would let the user choose a value that is
    // cut back at the next start.
    spin(248, 6, 20, edFileListFontSize, udFileListFontSize);
    spin(332, 12, 50, edFileListRowHeight, udFileListRowHeight);
    int top = 88;
    // The list holds the addresses of the member pointers, so the loop can fill the members
    // themselves. Six boxes at steps of 24 take top from 88 to 232; the analysis combo below then
    // spans 258 to 282, inside the panel's height of 300.
    for (vcl::TCheckBox** box : {&chFileListAllowRowMoving, &chFileListAllowColumnMoving, &chFileListGridLines,
                                 &chFileListFooter, &chFileListRowIndicator, &chFileListIconClickOpen}) {
        *box = new vcl::TCheckBox(this);
        (*box)->SetParent(pnFileList);
        (*box)->SetBounds(12, top, 396, 20);
        top += 24;
    }
    lblFileListAnalysis = label(pnFileList, 12, top + 8, 200);
    cbFileListFileAnalysis = combo(pnFileList, 12, top + 26, 160);
    // The order Full, Quick, None is relied on by InitControls, cbFileListFileAnalysisChange and
    // SetLang, which work with the item index. The texts are placeholders until SetLang replaces
    // them.
    for (const char* item : {"Full", "Quick", "None"}) cbFileListFileAnalysis->Items()->Add(QString::fromLatin1(item));
    chSplitChapters = new vcl::TCheckBox(this);
    chSplitChapters->SetParent(this);
    chSplitChapters->SetBounds(20, 384, 400, 20);

    pnBottom = new components::TKwpPanel(this);
    pnBottom->SetParent(this);
    pnBottom->SetAlign(vcl::alBottom);
    pnBottom->SetHeight(44);
    btnCreateShortcutOnDesktop = new components::TKwpPngButton(this);
    btnCreateShortcutOnDesktop->SetParent(pnBottom);
    btnCreateShortcutOnDesktop->SetBounds(10, 9, 220, 26);
    btnOK = new components::TKwpPngButton(this);
    btnOK->SetParent(pnBottom);
    btnOK->SetBounds(DesignClientWidth - 120, 9, 110, 26);

    Actions = new vcl::TActionList(this);
    // Both actions close the dialog. They are separate because each carries its own shortcut:
    // Escape here, and in FormCreate the key of the main window's options action, so the key that
    // opens the dialog also closes it.
    for (vcl::TAction** a : {&actEsc, &actClose}) {
        *a = new vcl::TAction(this);
        (*a)->SetActionList(Actions);
        (*a)->SetOnExecute(rtl::TNotifyEvent(this, &TFormOptions::actCloseExecute));
    }
    actEsc->SetShortCut(VK_ESCAPE);

    cbLanguage->OnChange = rtl::TNotifyEvent(this, &TFormOptions::cbLanguageChange);
    cbVisualStyles->OnChange = rtl::TNotifyEvent(this, &TFormOptions::cbVisualStylesChange);
    cbFileListFont->OnSelect = rtl::TNotifyEvent(this, &TFormOptions::cbFileListFontSelect);
    udFileListFontSize->OnClick = vcl::TUDClickEvent(this, &TFormOptions::udFileListFontSizeClick);
    udFileListRowHeight->OnClick = vcl::TUDClickEvent(this, &TFormOptions::udFileListRowHeightClick);
    // One handler serves the five grid boxes and tells them apart by its Sender. The icon-click
    // box is left out because its setting lives in engine::AppParams and not in the grid options.
    for (vcl::TCheckBox* box : {chFileListAllowRowMoving, chFileListAllowColumnMoving, chFileListGridLines,
                                chFileListFooter, chFileListRowIndicator})
        box->OnClick = rtl::TNotifyEvent(this, &TFormOptions::chGridOptionClick);
    chFileListIconClickOpen->OnClick = rtl::TNotifyEvent(this, &TFormOptions::chFileListIconClickOpenClick);
    chSplitChapters->OnClick = rtl::TNotifyEvent(this, &TFormOptions::chSplitChaptersClick);
    cbFileListFileAnalysis->OnChange = rtl::TNotifyEvent(this, &TFormOptions::cbFileListFileAnalysisChange);
    btnCreateShortcutOnDesktop->OnClick = rtl::TNotifyEvent(this, &TFormOptions::btnCreateShortcutOnDesktopClick);
    btnOK->OnClick = rtl::TNotifyEvent(this, &TFormOptions::actCloseExecute);
    OnCreate = rtl::TNotifyEvent(this, &TFormOptions::FormCreate);
    OnActivate = rtl::TNotifyEvent(this, &TFormOptions::FormActivate);
}

// The events are detached first, so they cannot call into a form that is being destroyed. The two
// outside pointers are cleared only if they still point to this form; a newer dialog's
// registration stays.
TFormOptions::~TFormOptions() {
    OnCreate = nullptr;
    OnActivate = nullptr;
    if (FormOptions == this) FormOptions = nullptr;
    if (FormMain && FormMain->OptionsForm == this) FormMain->OptionsForm = nullptr;
}

// Null when there is no main window, so callers test the result before using it.
grid::TReportGrid* TFormOptions::Grid() const { return FormMain ? FormMain->ng : nullptr; }

// The order matters. SetLang refills the analysis list before InitControls selects an item in it,
// and the panel's colours are read before SetStyleColors replaces them.
void TFormOptions::FormCreate(rtl::TObject*) {
    FormOptions = this;
    if (FormMain) FormMain->OptionsForm = this;
    SetLang();
    // The present size becomes the maximum, so the dialog cannot be made larger than its layout.
    Constraints()->SetMaxWidth(Width());
    Constraints()->SetMaxHeight(Height());
    if (FormMain && FormMain->actShowOptions) actClose->SetShortCut(FormMain->actShowOptions->ShortCut());
    InitCbLanguage();
    InitCbVisualStyles();
    InitControls();
    // The header panel still has its own initial colours here, and they are recorded as those of
    // the Windows scheme. Read after SetStyleColors, they would be the active style's colours
    // instead.
    engine::TStyleColorScheme& windows = engine::StyleColorSchemes[engine::WindowsSchemeIndex];
    windows.HeaderPanelColor = pnFileList->Color();
    windows.HeaderPanelHeaderColor = pnFileList->HeaderColor();
    windows.HeaderPanelBorderColor = pnFileList->BorderColor();
    SetStyleColors(engine::AppParams.StyleName);
}

// Grid and parameters can change while another window is active, so the controls are read afresh
// each time the dialog comes to the front.
void TFormOptions::FormActivate(rtl::TObject*) { InitControls(); }

void TFormOptions::actCloseExecute(rtl::TObject*) { Close(); }

// Copies the state of the grid and of engine::AppParams into the controls. The flag keeps the
// handlers from treating these assignments as the user's choices. Without a main window the grid
// controls keep what they show, while the rest are still set.
void TFormOptions::InitControls() {
    const engine::TAppParams& p = engine::AppParams;
    bUpdatingControls = true;
    if (grid::TReportGrid* ng = Grid()) {
        cbFileListFont->SetText(ng->Font()->Name());
        udFileListFontSize->SetPosition(ng->Font()->Size());
        udFileListRowHeight->SetPosition(ng->RowSize());
        const grid::TGridOptions o = ng->Options();
        chFileListAllowRowMoving->SetChecked(o.Contains(grid::goRowMoving));
        // Shown inverted: the box is ticked when the grid does not contain the option that
        // disables column moving.
        chFileListAllowColumnMoving->SetChecked(!o.Contains(grid::goDisableColumnMoving));
        chFileListGridLines->SetChecked(o.Contains(grid::goGrid));
        chFileListFooter->SetChecked(o.Contains(grid::goFooter));
        chFileListRowIndicator->SetChecked(o.Contains(grid::goIndicator));
    }
    chFileListIconClickOpen->SetChecked(p.OpenFileAfterIconClick);
    cbFileListFileAnalysis->SetItemIndex(p.FileAnalysis == engine::faFull    ? 0
                                         : p.FileAnalysis == engine::faQuick ? 1
                                                                             : 2);
    chSplitChapters->SetChecked(p.SplitChapters);
    bUpdatingControls = false;
}

// Lists the native language names in the order of LangIniList and selects the one in use. Without
// the folder or the list it returns early and leaves the combo as it was.
void TFormOptions::InitCbLanguage() {
    const engine::TAppParams& p = engine::AppParams;
    if (!rtl::DirectoryExists(p.LangDir) || !LangIniList) return;
    bUpdatingControls = true;
    cbLanguage->Items()->Clear();
    int selected = -1;
    const String current = rtl::ExtractFileName(p.LanguageIni.trimmed());
    for (int i = 0; i < LangIniList->Count(); ++i) {
        const TLangIniListItem* item = LangIniList->GetItem(i);
        cbLanguage->Items()->Add(item->LangName_Native);
        // Only the file names are compared, without regard to case, so "German.ini" matches
        // "GERMAN.INI". The first match wins, since selected is no longer negative after it.
        if (selected < 0 && rtl::ExtractFileName(item->FileName).trimmed().compare(current, Qt::CaseInsensitive) == 0)
            selected = i;
    }
    // When the current language is not found, -1 becomes 0 and the first entry is shown; an empty
    // list keeps -1, as there is nothing to select.
    cbLanguage->SetItemIndex(LangIniList->Count() > 0 ? std::max(selected, 0) : -1);
    bUpdatingControls = false;
}

// Lists the styles by name and selects the active one. If its name is not in the list the index
// stays -1, and the combo shows no choice rather than a wrong one.
void TFormOptions::InitCbVisualStyles() {
    if (!VisualStyles || !rtl::DirectoryExists(engine::AppParams.StylesDir)) return;
    bUpdatingControls = true;
    cbVisualStyles->Items()->Clear();
    int selected = -1;
    for (int i = 0; i < VisualStyles->Count(); ++i) {
        const String& name = VisualStyles->Item(i).Name;
        cbVisualStyles->Items()->Add(name);
        if (selected < 0 && name.compare(VisualStyles->ActiveStyle().Name, Qt::CaseInsensitive) == 0) selected = i;
    }
    cbVisualStyles->SetItemIndex(selected);
    bUpdatingControls = false;
}

// The shown text identifies the language to SwitchLanguage. The callback renews this dialog's
// captions; it holds this, so it must not run after the form is gone.
void TFormOptions::cbLanguageChange(rtl::TObject*) {
    if (bUpdatingControls) return;
    SwitchLanguage(cbLanguage->Text(), [this] { SetLang(); });
}

void TFormOptions::cbVisualStylesChange(rtl::TObject*) {
    // An index of -1 means nothing is selected, and there would be no item to read the name from.
    if (bUpdatingControls || cbVisualStyles->ItemIndex() < 0) return;
    ChangeVisualStyle(cbVisualStyles->Items()->Strings(cbVisualStyles->ItemIndex()));
}

void TFormOptions::cbFileListFontSelect(rtl::TObject*) {
    grid::TReportGrid* ng = Grid();
    if (bUpdatingControls || !ng) return;
    const String name = cbFileListFont->Text();
    ng->Font()->SetName(name);
    // Columns have fonts of their own, so the new face is given to each of them as well as to the
    // grid.
    for (int c = 0; c < ng->Columns()->Count(); ++c) ng->Columns()->Item(c)->Font()->SetName(name);
}

void TFormOptions::udFileListFontSizeClick(rtl::TObject*, vcl::TUDBtnType) {
    if (bUpdatingControls || !FormMain) return;
    // Only the size changes here: the grid's current face is passed back along with it, since
    // SetGridFont takes both.
    FormMain->SetGridFont(FormMain->ng->Font()->Name(), udFileListFontSize->Position());
}

// Sets the grid's general row size and then the height of each existing row, as rows hold heights
// of their own. BeginUpdate and EndUpdate bracket the loop so a long list is handled as one
// change; they must stay paired.
void TFormOptions::udFileListRowHeightClick(rtl::TObject*, vcl::TUDBtnType) {
    grid::TReportGrid* ng = Grid();
    if (bUpdatingControls || !ng) return;
    const int height = udFileListRowHeight->Position();
    ng->BeginUpdate();
    ng->SetRowSize(height);
    for (int r = 0; r < ng->RowCount(); ++r) ng->SetRowHeight(r, height);
    ng->EndUpdate();
}

// Sender must be one of the five grid check boxes, because it is cast without a test.
void TFormOptions::chGridOptionClick(rtl::TObject* Sender) {
    grid::TReportGrid* ng = Grid();
    if (bUpdatingControls || !ng) return;
    const grid::TGridOption option = GridOptionOf(*this, Sender);
    bool add = static_cast<vcl::TCheckBox*>(Sender)->Checked();
    // The box says "allow" and the option says "disable". Ticking it gives add = true, turned here
    // to false, and goDisableColumnMoving is taken out of the set.
    if (option == grid::goDisableColumnMoving) add = !add;
    grid::TGridOptions o = ng->Options();
    if (add) o += grid::TGridOptions{option};
    else o -= grid::TGridOptions{option};
    ng->SetOptions(o);
}

void TFormOptions::chFileListIconClickOpenClick(rtl::TObject*) {
    // The change takes effect in engine::AppParams at once and reaches the settings file when
    // WriteSettings runs.
    if (!bUpdatingControls) engine::AppParams.OpenFileAfterIconClick = chFileListIconClickOpen->Checked();
}

void TFormOptions::chSplitChaptersClick(rtl::TObject*) {
    if (!bUpdatingControls) engine::AppParams.SplitChapters = chSplitChapters->Checked();
}

void TFormOptions::cbFileListFileAnalysisChange(rtl::TObject*) {
    if (bUpdatingControls) return;
    // Turns the item index back into the setting, in the order InitControls uses: 0 is full, 1
    // quick, 2 none. An index of -1, with nothing selected, leaves the setting unchanged.
    static const engine::TFileAnalysis byItem[] = {engine::faFull, engine::faQuick, engine::faNone};
    const int i = cbFileListFileAnalysis->ItemIndex();
    if (i >= 0 && i < 3) engine::AppParams.FileAnalysis = byItem[i];
}

// Makes a desktop link to the running program, whose path is ParamStr(0). A link that already
// exists under that name is left as it is, so repeated clicks do not add or overwrite anything.
void TFormOptions::btnCreateShortcutOnDesktopClick(rtl::TObject*) {
    const String link = ShortcutFileName.isEmpty() ? QStringLiteral("Tunewright.lnk") : ShortcutFileName;
    if (base::ShortcutExists(QStringLiteral("Desktop"), link)) return;
    base::CreateShortcut(rtl::ParamStr(0), QStringLiteral("Desktop"), link, QStringLiteral("Tunewright 1.5  [64-bit]"));
}

// Puts the current language's texts on the dialog; runs at creation and again after a language
// switch. If AppStrings is null, the texts come from a default-constructed set, which must live to
// the end of the method because the tables below point into it.
void TFormOptions::SetLang() {
    const TAppStrings fallback;
    const TAppStrings& all = AppStrings ? *AppStrings : fallback;
    const TOptionsModuleStrings& S = all.Options;
    SetCaption(S.Caption);
    engine::SetControlCaption(btnOK, all.Main.Close);
    engine::SetControlCaption(gbLanguage, S.gbLanguage);
    pnFileList->SetCaption(S.pnFileList);
    const std::pair<vcl::TLabel*, const String*> labels[] = {{lblFileListFontName, &S.lblFileListFontName},
                                                            {lblFileListFontSize, &S.lblFileListFontSize},
                                                            {lblFileListRowHeight, &S.lblFileListRowHeight},
                                                            {lblVisualStyle, &S.lblVisualStyle},
                                                            {lblFileListAnalysis, &S.lblFileAnalysis}};
    for (const auto& [l, text] : labels) engine::SetControlCaption(l, *text);
    const std::pair<vcl::TCheckBox*, const String*> boxes[] = {
        {chFileListAllowRowMoving, &S.chFileListAllowRowMoving}, {chFileListAllowColumnMoving, &S.chFileListAllowColumnMoving},
        {chFileListGridLines, &S.chFileListGridLines},           {chFileListFooter, &S.chFileListFooter},
        {chFileListRowIndicator, &S.chFileListRowIndicator},     {chFileListIconClickOpen, &S.chFileListIconClickOpen},
        {chSplitChapters, &S.chSplitChapters}};
    for (const auto& [b, text] : boxes) engine::SetControlCaption(b, *text);
    engine::SetControlCaption(btnCreateShortcutOnDesktop, S.btnCreateShortcutOnDesktop);
    // Clearing the list loses its selection, so the index is kept and set again. It means the same
    // in each language: 1 is quick analysis whatever the item is called.
    const int selected = cbFileListFileAnalysis->ItemIndex();
    // The flag is restored to its earlier value, not simply cleared, so a caller that had already
    // set it stays protected afterwards.
    const bool updating = bUpdatingControls;
    bUpdatingControls = true;
    cbFileListFileAnalysis->Items()->Clear();
    for (const String* item : {&S.FileAnalysis_Full, &S.FileAnalysis_Quick, &S.FileAnalysis_None})
        cbFileListFileAnalysis->Items()->Add(*item);
    cbFileListFileAnalysis->SetItemIndex(selected);
    bUpdatingControls = updating;
}

// Recolours the header panel, the bottom panel and the buttons for the named style. The language
// and style lists are not touched here.
void TFormOptions::SetStyleColors(const String& StyleName) {
    SetHeaderPanelStyleColors(pnFileList, engine::GetStyleColors(StyleName));
    SetPanelFaceColors(pnBottom);
    SetButtonsStyle(StyleName);
}

void TFormOptions::SetButtonsStyle(const String& StyleName) {
    // The shell:: prefix is needed: the member of the same name hides the free function inside the
    // class. Without a main window the last argument is null.
    shell::SetButtonsStyle({btnCreateShortcutOnDesktop, btnOK}, StyleName, FormMain ? FormMain->btnT : nullptr);
}

} // namespace shell
