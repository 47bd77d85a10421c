/*
 * Puts texts on controls and redraws them at once, opens files through the shell, checks grid rows
 * and warns when the encoder is not found. The caption overloads for controls share one helper,
 * except where the text belongs to a separate label; actions only get their properties set.
 */
#include "app/engine/ProcsControls.h"

#include "app/engine/Conversion.h"
#include "base/SystemHelpers.h"
#include "win/shell32/shellapi.h"

namespace engine {

namespace {
// Repaint draws immediately, so the new text shows even if the caller stays busy before returning
// to the message loop.
void SetCaptionAndRepaint(vcl::TControl* Control, const String& Text) {
    Control->SetCaption(Text);
    Control->Repaint();
}
} // namespace

void SetControlCaption(vcl::TLabel* Control, const String& Text) { SetCaptionAndRepaint(Control, Text); }
void SetControlCaption(components::TKwpLabel* Control, const String& Text) { SetCaptionAndRepaint(Control, Text); }
void SetControlCaption(components::TKwpLinkLabel* Control, const String& Text) { SetCaptionAndRepaint(Control, Text); }
void SetControlCaption(components::TKwpPngButton* Control, const String& Text) { SetCaptionAndRepaint(Control, Text); }
void SetControlCaption(vcl::TCheckBox* Control, const String& Text) { SetCaptionAndRepaint(Control, Text); }
void SetControlCaption(vcl::TGroupBox* Control, const String& Text) { SetCaptionAndRepaint(Control, Text); }
void SetControlCaption(components::TFlatGroupBox* Control, const String& Text) { SetCaptionAndRepaint(Control, Text); }
// The caption belongs to the attached label; the text in the edit field is not touched.
void SetControlCaption(vcl::TLabeledEdit* Control, const String& Text) {
    SetCaptionAndRepaint(Control->EditLabel(), Text);
}
void SetControlCaption(components::TPlusComboBox* Control, const String& Text) {
    Control->SetLabelCaption(Text);
    // The combo box may have no label, and then there is nothing to redraw.
    if (Control->Label()) Control->Label()->Repaint();
}

void SetControlCaption(vcl::TAction* Action, const String& Text, bool SetHint) {
    Action->SetCaption(Text);
    // Without SetHint the action keeps its former hint.
    if (SetHint) Action->SetHint(Text);
}

void ShellOpen(const String& FileName, HWND OwnerWindow) {
    const std::u16string file = FileName.toStdU16String();
    ShellExecuteW(OwnerWindow, u"open", file.c_str(), nullptr, nullptr, SW_SHOW);
}

// Rows count from 0, so -1 for no selection is invalid.
bool IsValidGridRow(grid::TReportGrid* Grid, int Row) { return Row >= 0 && Row < Grid->RowCount(); }

void ShowEncoderNotFoundMsg(const String& Text, HWND OwnerWindow) {
    const String app = String::fromUtf16(AppShortName);
    base::ShowMessageBox(FillRunText(Text, QStringLiteral("Tunewright_PORTABLE.zip"), app), app, OwnerWindow,
                         MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

} // namespace engine
