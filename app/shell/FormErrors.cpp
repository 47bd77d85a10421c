/*
 * Builds two small text windows that share one layout: a memo over a strip of buttons, with
 * actions behind the buttons and a separate one for Esc. The constructors create the controls and
 * hook FormCreate, which then applies fonts, captions and style colours to them. In the error
 * window the log's text reaches the memo through ShowErrorLog, which keeps both the log's own text
 * and the text the memo gives back. Saving compares the memo with the latter to choose what to
 * write, so an edit made in the memo reaches the saved file.
 */
#include "app/shell/FormErrors.h"

#include "app/engine/Procs.h"
#include "app/engine/ProcsControls.h"
#include "app/shell/AppStrings.h"
#include "app/shell/ButtonStyles.h"
#include "app/shell/FormMain.h"
#include "app/shell/VisualStyles.h"
#include "rtl/Files.h"
#include "rtl/SaveFile.h"

namespace shell {

namespace {

// Buttons are 26 high and start 7 below the strip's top, so 7 + 26 + 7 = 40 centres them.
constexpr int StripHeight = 40;

// Name and size are tested apart: an empty name or a size of 0 keeps that part of the memo's font,
// so a size alone can be set.
void TakeMonospaceFont(vcl::TMemo* Memo, const engine::TAppParams& Params) {
    if (!Params.MonospaceFont.Name.isEmpty()) Memo->Font()->SetName(Params.MonospaceFont.Name);
    if (Params.MonospaceFont.Size > 0) Memo->Font()->SetSize(Params.MonospaceFont.Size);
}

// The window's parts shared by both: a memo over a bottom strip of buttons, actions, Esc.
template <class TForm>
vcl::TMemo* NewMemo(TForm* Form) {
    auto* me = new vcl::TMemo(Form);
    me->SetParent(Form);
    // The memo takes what the strip leaves free, so it grows with the window while the strip keeps
    // its height.
    me->SetAlign(vcl::alClient);
    return me;
}

components::TKwpPanel* NewStrip(vcl::TForm* Form) {
    auto* strip = new components::TKwpPanel(Form);
    strip->SetParent(Form);
    strip->SetAlign(vcl::alBottom);
    strip->SetHeight(StripHeight);
    strip->Appearance()->SetDrawBorder(true);
    return strip;
}

// A template because the handler is a member pointer of the concrete form class, which differs
// between the two windows.
template <class TForm>
vcl::TAction* NewAction(TForm* Form, vcl::TActionList* List, const char16_t* Caption,
                        void (TForm::*Handler)(rtl::TObject*)) {
    auto* a = new vcl::TAction(Form);
    a->SetActionList(List);
    a->SetCaption(String::fromUtf16(Caption));
    a->SetOnExecute(rtl::TNotifyEvent(Form, Handler));
    return a;
}

// The caption and the click come from the action, so SetLang renames the action and leaves the
// button alone.
components::TKwpPngButton* NewButton(vcl::TForm* Form, components::TKwpPanel* Strip, vcl::TAction* Action,
                                     int Left) {
    auto* b = new components::TKwpPngButton(Form);
    b->SetParent(Strip);
    b->SetBounds(Left, 7, 110, 26);
    b->SetAction(Action);
    return b;
}

} // namespace

// ---- error log ----------------------------------------------------------------------------------------

TFormErrors::TFormErrors(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetFormStyle(vcl::fsStayOnTop);
    SetPosition(vcl::poOwnerFormCenter);
    SetBorderIcons(vcl::TBorderIcons{vcl::biSystemMenu});
    SetClientWidth(620);
    SetClientHeight(360);
    SetCaption(QStringLiteral("Errors"));

    pnBottom = NewStrip(this);
    me = NewMemo(this);
    me->SetScrollBars(vcl::ssVertical);

    Actions = new vcl::TActionList(this);
    actClearLog = NewAction(this, Actions, u"Clear", &TFormErrors::actClearLogExecute);
    actSaveLog = NewAction(this, Actions, u"Save...", &TFormErrors::actSaveLogExecute);
    actClose = NewAction(this, Actions, u"Close", &TFormErrors::actCloseExecute);
    // Esc gets an action of its own with Close's handler; it has no caption, as no button shows
    // it.
    actEsc = NewAction(this, Actions, u"", &TFormErrors::actCloseExecute);
    actEsc->SetShortCut(VK_ESCAPE);
    btnClearLog = NewButton(this, pnBottom, actClearLog, 8);
    btnSaveLog = NewButton(this, pnBottom, actSaveLog, 124);
    // 620 is the client width set above: 620 - 8 - 110 = 502 leaves 8 free on the right, the
    // margin the first button has on the left.
    btnClose = NewButton(this, pnBottom, actClose, 620 - 8 - 110);
    btnClose->SetAnchors(vcl::TAnchors{vcl::akTop, vcl::akRight});

    dlgSaveLog = new vcl::TSaveDialog(this);
    dlgSaveLog->SetDefaultExt(QStringLiteral("log"));
    dlgSaveLog->SetOptions(dlgSaveLog->Options().Include(vcl::ofOverwritePrompt));

    // FormCreate works on the memo, buttons, actions and dialog made above, so they must exist
    // before this event runs.
    OnCreate = rtl::TNotifyEvent(this, &TFormErrors::FormCreate);
}

void TFormErrors::FormCreate(rtl::TObject*) {
    me->Lines()->Clear();
    TakeMonospaceFont(me, *Params);
    Constraints()->SetMinWidth(400);
    Constraints()->SetMinHeight(200);
    dlgSaveLog->SetInitialDir(rtl::ExtractFilePath(rtl::ParamStr(0)));
    dlgSaveLog->SetFileName(QStringLiteral("TunewrightApp_Errors.log"));
    for (auto* b : {btnClearLog, btnSaveLog, btnClose}) components::SetButtonFonts(b, QStringLiteral("Segoe UI"), 8);
    if (!TemplateButton && FormMain) TemplateButton = FormMain->btnT; // a start in the system style copies it too
    // Without loaded strings the English captions from the constructor stay.
    if (AppStrings) SetLang(*AppStrings);
    // Comes after TemplateButton is set, because the button styling is handed that button.
    SetStyleColors(Params->StyleName);
}

void TFormErrors::SetLang(const TAppStrings& S) {
    SetCaption(S.Errors.Caption);
    engine::SetControlCaption(actClose, S.Errors.actClose, true);
    engine::SetControlCaption(actSaveLog, S.Errors.actSaveLog, true);
    engine::SetControlCaption(actClearLog, S.Errors.actClearLog, true);
    // The translated part is the description before the bar; the pattern after it stays "*.log" in
    // each language.
    dlgSaveLog->SetFilter(S.Errors.dlgSaveLogFilter + QStringLiteral("|*.log"));
}

void TFormErrors::SetStyleColors(const String& StyleName) {
    SetButtonsStyle({btnClearLog, btnSaveLog, btnClose}, StyleName, TemplateButton);
    pnBottom->Appearance()->Borders()->Top()->SetVisible(engine::IsSystemStyleName(StyleName));
    SetPanelFaceColors(pnBottom);
}

void TFormErrors::ShowErrorLog(const engine::TErrorLog& ALog, bool Modal) {
    // Names and the system's reasons read in the user's charset; a saved log keeps their bytes.
    FLogText = ALog.Lines.Text();
    me->Lines()->SetText(rtl::ShownText(FLogText));
    // Read back from the memo rather than taken from the text just set: a memo may return line
    // ends differently, and actSaveLogExecute must compare two texts that went through the same
    // control.
    FShownText = me->Lines()->Text();
    if (Modal)
        ShowModal();
    else
        Show();
}

// FLogText and FShownText stay as they are. After clearing a log that had text, the empty memo
// differs from FShownText, so a save writes the empty text and not the old log.
void TFormErrors::actClearLogExecute(rtl::TObject*) {
    me->Lines()->Clear();
    if (Log) Log->Lines.Clear(); // the entry counter goes on: later entries keep numbering the run
}

void TFormErrors::actSaveLogExecute(rtl::TObject*) {
    if (!dlgSaveLog->Execute()) return;
    // The log as shown is written as the run wrote it; one changed in the memo as it is now.
    const String text = me->Lines()->Text();
    rtl::SaveTextKeepingBytes(dlgSaveLog->FileName(), text == FShownText ? FLogText : text);
}

void TFormErrors::actCloseExecute(rtl::TObject*) {
    Close();
}

// ---- tools information --------------------------------------------------------------------------------

TFormToolsInfo::TFormToolsInfo(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetFormStyle(vcl::fsStayOnTop);
    SetPosition(vcl::poOwnerFormCenter);
    SetBorderIcons(vcl::TBorderIcons{vcl::biSystemMenu});
    SetClientWidth(640);
    SetClientHeight(420);

    pnBottom = NewStrip(this);
    me = NewMemo(this);
    // Read-only, unlike the error memo, whose text may be edited before it is saved.
    me->SetReadOnly(true);
    me->SetScrollBars(vcl::ssBoth);
    // Long report lines stay whole and are reached with the horizontal scroll bar.
    me->SetWordWrap(false);

    Actions = new vcl::TActionList(this);
    actClose = NewAction(this, Actions, u"Close", &TFormToolsInfo::actCloseExecute);
    actEsc = NewAction(this, Actions, u"", &TFormToolsInfo::actCloseExecute);
    actEsc->SetShortCut(VK_ESCAPE);
    actSelectAll = NewAction(this, Actions, u"", &TFormToolsInfo::actSelectAllExecute);
    // Ctrl+A is bound through an action of the form, which has no button and thus no caption.
    actSelectAll->SetShortCut(vcl::ShortCut('A', vcl::TShiftState{vcl::ssCtrl}));
    btnClose = NewButton(this, pnBottom, actClose, 640 - 8 - 110);
    btnClose->SetAnchors(vcl::TAnchors{vcl::akTop, vcl::akRight});

    OnCreate = rtl::TNotifyEvent(this, &TFormToolsInfo::FormCreate);
}

void TFormToolsInfo::FormCreate(rtl::TObject*) {
    SetCaption(QStringLiteral("Tools info"));
    me->Lines()->Clear();
    TakeMonospaceFont(me, *Params);
    components::SetButtonFonts(btnClose, QStringLiteral("Segoe UI"), 8);
    if (!TemplateButton && FormMain) TemplateButton = FormMain->btnT; // a start in the system style copies it too
    if (AppStrings) SetLang(*AppStrings);
    SetStyleColors(Params->StyleName);
}

void TFormToolsInfo::SetLang(const TAppStrings& S) {
    SetCaption(S.ToolsInfo.Caption);
    engine::SetControlCaption(actClose, S.ToolsInfo.actClose, true);
}

void TFormToolsInfo::SetStyleColors(const String& StyleName) {
    SetButtonsStyle({btnClose}, StyleName, TemplateButton);
    pnBottom->Appearance()->Borders()->Top()->SetVisible(engine::IsSystemStyleName(StyleName));
    SetPanelFaceColors(pnBottom);
}

void TFormToolsInfo::actCloseExecute(rtl::TObject*) {
    Close();
}

void TFormToolsInfo::actSelectAllExecute(rtl::TObject*) {
    me->SelectAll();
}

} // namespace shell
