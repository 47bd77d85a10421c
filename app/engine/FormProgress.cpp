/*
 * Builds and runs the progress window of a conversion: rows of status and encoder values, a bar,
 * an abort button and a box for closing afterwards. The constructor makes the controls, and
 * FormCreate then applies settings, texts and style colours, for which Params and Schemes must
 * already be set. During a run, values arrive through SetStatus, ShowEncoderValues and
 * SetBarPosition. The button, and closing the window, lead to actAbortExecute, which asks FRun to
 * abort and starts a timer for a second step. Most behaviour depends on Converting(): when idle,
 * the same button only hides the window.
 */
#include "app/engine/FormProgress.h"

#include "app/engine/ProcsControls.h"
#include "rtl/IniFiles.h"

#include "rtl/Files.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace components;

namespace {
constexpr int DesignClientWidth = 599, DesignClientHeight = 226;
// ValueLeft is 8 + 110 + 12 = 130: the left margin, the description column and the same gap of 12
// that the anchors use.
constexpr int DescWidth = 110, ValueLeft = 8 + DescWidth + 12, RowHeight = 22;

// The relative luminance of a colour (0 black, 1 white), as contrast is judged on a screen.
double Luminance(TColor Color) {
    // System colours are turned into real ones first, since the bytes are read below: red in the
    // lowest, then green, then blue.
    const TColor c = vcl::ColorToRGB(Color);
    auto channel = [](int Value) {
        const double s = Value / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so white gives exactly 1 and black 0.
    return 0.2126 * channel(c & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) + 0.0722 * channel((c >> 16) & 0xFF);
}

// 1 (none) to 21 (black on white).
double Contrast(TColor A, TColor B) {
    const double a = Luminance(A), b = Luminance(B);
    // The larger value goes on top, so the order of the two colours does not matter. White and
    // black give 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

TColor ReadableBarTextColor(TColor Wanted, std::initializer_list<TColor> Backdrops) {
    // The lowest contrast of a text colour over all the backdrops, since the text must be readable
    // on every one of them. It starts at 21, the highest possible, so an empty list accepts the
    // wanted colour.
    auto worst = [&](TColor Text) {
        double least = 21;
        for (TColor b : Backdrops) least = std::min(least, Contrast(Text, b));
        return least;
    };
    constexpr double Readable = 3; // bold text of this size
    if (worst(Wanted) >= Readable) return Wanted;
    // Black is wanted on a black bar: its contrast is 1, below 3, and white with 21 is taken. If
    // both do equally well, black wins.
    return worst(vcl::clWhite) > worst(vcl::clBlack) ? vcl::clWhite : vcl::clBlack;
}

TFormProgress::TFormProgress(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetFormStyle(vcl::fsStayOnTop);
    SetPosition(vcl::poOwnerFormCenter);
    SetBorderIcons(vcl::TBorderIcons{vcl::biSystemMenu});
    SetClientWidth(DesignClientWidth);
    SetClientHeight(DesignClientHeight);

    pnMain = new TKwpPanel(this);
    pnMain->SetParent(this);
    pnMain->SetBounds(0, 0, DesignClientWidth, DesignClientHeight);
    // A plain face, no gradient and no border.
    pnMain->Appearance()->SetDrawGradient(false);
    pnMain->Appearance()->SetDrawBorder(false);

    // Makes one label of the given row: a right-aligned description or, beside it, a value cut
    // with an ellipsis when too long. Rows are 22 apart, so row 0 starts at 10 and row 7 at 164.
    auto label = [&](int row, bool desc) {
        auto* l = new TKwpLabel(this);
        l->SetParent(pnMain);
        l->SetAutoSize(false);
        // Without this, an "&" in a file name would be taken as a shortcut mark and not shown.
        l->SetShowAccelChar(false);
        l->SetLayout(vcl::tlCenter);
        const int top = 10 + row * RowHeight;
        if (desc) {
            l->SetAlignment(vcl::taRightJustify);
            l->SetBounds(8, top, DescWidth, 16);
        } else {
            l->SetEllipsisPosition(vcl::epEndEllipsis);
            l->SetBounds(ValueLeft, top, DesignClientWidth - ValueLeft - 10, 16);
        }
        return l;
    };
    // Holds the addresses of the member pointers, so the loop can create the labels and store them
    // in one go. The order of the pairs is the order of the rows.
    TKwpLabel** rows[][2] = {{&lblStatusDesc, &lblStatus},   {&lblInputFileDesc, &lblInputFile},
                             {&lblOutputFileDesc, &lblOutputFile}, {&lblTimeDesc, &lblTime},
                             {&lblSizeDesc, &lblSize},       {&lblBitrateDesc, &lblBitrate},
                             {&lblSpeedDesc, &lblSpeed}};
    int row = 0;
    for (auto& pair : rows) {
        *pair[0] = label(row, true);
        *pair[1] = label(row, false);
        (*pair[0])->AnchoredControls()->Right()->SetSpacing(12);
        (*pair[0])->AnchoredControls()->Right()->SetControl(*pair[1]);
        ++row;
    }
    lblOutputFile->Font()->SetStyle(vcl::TFontStyles{vcl::fsBold});
    lblSpeed->Font()->SetStyle(vcl::TFontStyles{vcl::fsBold});
    lblSpeed->Font()->SetColor(0x56AA3E);

    // After the loop row is 7, so the bar takes the line below the seven pairs.
    lblProgress = label(row, true);
    pbFile = new TPlusProgressBar(this);
    pbFile->SetParent(pnMain);
    // The bar starts 2 above its label and is 4 higher (162 to 182 against 164 to 180), so both
    // share the same middle. The DeltaPosY of -2 below matches this.
    pbFile->SetBounds(ValueLeft, 10 + row * RowHeight - 2, DesignClientWidth - ValueLeft - 10, 20);
    pbFile->SetStacked(true);
    pbFile->SetSteps(4);
    pbFile->SetRounded(false);
    pbFile->Font()->SetStyle(vcl::TFontStyles{vcl::fsBold});
    lblProgress->AnchoredControls()->Right()->SetSpacing(12);
    lblProgress->AnchoredControls()->Right()->SetDeltaPosY(-2);
    lblProgress->AnchoredControls()->Right()->SetControl(pbFile);

    // Each description keeps the next one right-aligned below it, so the column moves as one.
    TKwpLabel* descs[] = {lblStatusDesc, lblInputFileDesc, lblOutputFileDesc, lblTimeDesc,
                          lblSizeDesc,   lblBitrateDesc, lblSpeedDesc, lblProgress};
    // Stops one before the end because the last description has nothing below it. A spacing of 6
    // and a label height of 16 make up the RowHeight of 22.
    for (size_t i = 0; i + 1 < std::size(descs); ++i) {
        TKwpBottomAnchoredControl* below = descs[i]->AnchoredControls()->Bottom();
        below->SetPosition(bcpBottomRight);
        below->SetSpacing(6);
        below->SetControl(descs[i + 1]);
    }

    chCloseAfterConversion = new vcl::TCheckBox(this);
    chCloseAfterConversion->SetParent(pnMain);
    chCloseAfterConversion->SetBounds(ValueLeft, DesignClientHeight - 30, 250, 20);
    chCloseAfterConversion->SetChecked(true);

    Actions = new vcl::TActionList(this);
    actAbort = new vcl::TAction(this);
    actAbort->SetActionList(Actions);
    actAbort->SetOnExecute(rtl::TNotifyEvent(this, &TFormProgress::actAbortExecute));
    actF8 = new vcl::TAction(this);
    actF8->SetActionList(Actions);
    actF8->SetShortCut(VK_F8);
    actF8->SetOnExecute(rtl::TNotifyEvent(this, &TFormProgress::actF8Execute));

    btnAbort = new TKwpPngButton(this);
    btnAbort->SetParent(pnMain);
    btnAbort->SetBounds(DesignClientWidth - 100, DesignClientHeight - 34, 90, 26);
    btnAbort->SetAction(actAbort);

    tmAbort = new vcl::TTimer(this);
    // Off until an abort is requested. tmAbortTimer switches it off again, so each request gives a
    // single tick after one second.
    tmAbort->SetEnabled(false);
    tmAbort->SetInterval(1000);
    tmAbort->SetOnTimer(rtl::TNotifyEvent(this, &TFormProgress::tmAbortTimer));

    // Assigned last, when every control that the handlers use exists.
    OnCreate = rtl::TNotifyEvent(this, &TFormProgress::FormCreate);
    OnShow = rtl::TNotifyEvent(this, &TFormProgress::FormShow);
    OnClose = vcl::TCloseEvent(this, &TFormProgress::FormClose);
}

void TFormProgress::FormCreate(rtl::TObject*) {
    // The height is fixed; only the width may grow.
    Constraints()->SetMinHeight(Height());
    Constraints()->SetMaxHeight(Height());
    // Set before LoadSettings, so that a smaller stored width is held to this limit.
    Constraints()->SetMinWidth(600);
    pnMain->SetAlign(vcl::alClient);
    for (TKwpLabel* l : {lblStatus, lblOutputFile, lblInputFile, lblTime, lblSize, lblBitrate, lblSpeed})
        l->SetCaption(String());
    pbFile->SetPosition(0);
    LoadSettings();
    SetLang();
    // The plain Windows style shows the bar as designed.
    TStyleColorScheme& windows = (*Schemes)[WindowsSchemeIndex];
    windows.ProgressBackgroundColor = pbFile->BackgroundColor();
    windows.ProgressBorderColor = pbFile->BorderColor();
    windows.ProgressLevel0Color = pbFile->Level0Color();
    windows.ProgressLevel0ColorTo = pbFile->Level0ColorTo();
    windows.ProgressLevel1Color = pbFile->Level1Color();
    windows.ProgressLevel1ColorTo = pbFile->Level1ColorTo();
    windows.ProgressLevel2Color = pbFile->Level2Color();
    windows.ProgressLevel2ColorTo = pbFile->Level2ColorTo();
    // Has to follow the copying above. It recolours the bar, after which the designed colours
    // could no longer be read from it.
    SetStyleColors(Params->StyleName);
    SetButtonFonts(btnAbort, QStringLiteral("Segoe UI"), 8);
}

void TFormProgress::SetStyleColors(const String& StyleName) {
    const TStyleColorScheme scheme = GetStyleColors(StyleName, *Schemes);
    SetProgressBarStyleColors(pbFile, scheme);
    // The scheme's colour is kept apart from the one shown. SetBarTextColor starts from it each
    // time, so a black or white substitute lasts only as long as the backdrop needs it.
    FBarFontColor = scheme.ProgressFontColor;
    SetBarTextColor();
}

void TFormProgress::SetBarPosition(int Position) {
    // The position goes first because SetBarTextColor reads the percentage back from the bar.
    pbFile->SetPosition(Position);
    SetBarTextColor();
}

// The percentage, in the bar's middle, stands on its background below about half, on the first level's
// fill above, on both in between.
void TFormProgress::SetBarTextColor() {
    const int percent = pbFile->Percentage();
    const TColor background = pbFile->BackgroundColor(), fill = pbFile->Level0Color(), fillTo = pbFile->Level0ColorTo();
    // At 30 percent only the background counts, at 80 only the two fill colours. From 45 to 55,
    // both included, the text must be readable on all three.
    const TColor color = percent < 45   ? ReadableBarTextColor(FBarFontColor, {background})
                         : percent > 55 ? ReadableBarTextColor(FBarFontColor, {fill, fillTo})
                                        : ReadableBarTextColor(FBarFontColor, {background, fill, fillTo});
    if (pbFile->Font()->Color() != color) pbFile->Font()->SetColor(color);
}

void TFormProgress::LoadSettings() {
    if (Params->IniName.isEmpty() || !rtl::FileExists(Params->IniName))
        return;
    // A settings file that cannot be read leaves the window as it is made: the main window names it.
    try {
        rtl::TIniFile ini(Params->IniName);
        const String section = QStringLiteral("PROGRESS");
        // A width from 0 up to the desktop's (the window's limits make a small one larger); any other keeps it.
        const int width = ini.ReadInteger(section, QStringLiteral("Width"), Width());
        if (width >= 0 && width <= vcl::Screen->DesktopRect().Width()) SetWidth(width);
        chCloseAfterConversion->SetChecked(
            ini.ReadBool(section, QStringLiteral("CloseAfterConversion"), chCloseAfterConversion->Checked()));
    } catch (const std::exception&) {
    }
}

void TFormProgress::SetLang() {
    SetCaption(Lang.Caption);
    SetControlCaption(lblStatusDesc, Lang.lblStatus);
    SetControlCaption(lblInputFileDesc, Lang.lblInputFile);
    SetControlCaption(lblOutputFileDesc, Lang.lblOutputFile);
    SetControlCaption(lblProgress, Lang.lblProgress);
    // The button's text depends on whether a run is on, so it is chosen there and not set directly
    // like the others.
    ShowButtonForState();
    SetControlCaption(chCloseAfterConversion, Lang.chCloseAfterConversion);
    SetControlCaption(lblTimeDesc, Lang.lblTime);
    SetControlCaption(lblSizeDesc, Lang.lblSize);
    SetControlCaption(lblBitrateDesc, Lang.lblBitrate);
    SetControlCaption(lblSpeedDesc, Lang.lblSpeed);
}

// Idle, the button only closes the window, and says so.
void TFormProgress::ShowButtonForState() {
    SetAbortCaption(Converting() ? Lang.btnAbort : Lang.Close);
}

void TFormProgress::FormShow(rtl::TObject*) {
    // During a run the caption is left alone, since SetAbortCaption may have given it another
    // text.
    if (!Converting()) ShowButtonForState();
}

void TFormProgress::actAbortExecute(rtl::TObject*) {
    // A second press while an abort is pending does nothing, so it neither repeats the request nor
    // starts the timer again.
    if (FRun && FRun->bAbortRequested)
        return;
    if (Converting()) {
        // Used without a null test, so Converting() may be true only while FRun is set. The window
        // stays open here, and AbortTimerFired follows a second later if the run has not been
        // detached by then.
        FRun->Abort();
        tmAbort->SetEnabled(true);
        return;
    }
    Hide();
}

void TFormProgress::actF8Execute(rtl::TObject*) {
    if (!Converting())
        Close();
}

void TFormProgress::tmAbortTimer(rtl::TObject*) {
    // Switched off first, which makes the tick a single one. FRun is tested because the run may
    // have ended in the meantime.
    tmAbort->SetEnabled(false);
    if (FRun)
        FRun->AbortTimerFired();
}

void TFormProgress::FormClose(rtl::TObject*, vcl::TCloseAction&) {
    // Closing the window during a run counts as pressing the abort button, including its guard
    // against a second request. The close action itself is left at its default.
    if (Converting())
        actAbort->Execute();
}

void TFormProgress::ShowProgress() { Show(); }
void TFormProgress::HideProgress() {
    // Stops a pending abort tick, which could otherwise reach a run started later.
    tmAbort->SetEnabled(false);
    Hide();
}

void TFormProgress::SetAbortCaption(const String& Text) {
    actAbort->SetCaption(Text);
    btnAbort->SetCaption(Text);
}

void TFormProgress::SetStatus(const String& Text, TColor Color) {
    // A negative Color means none was chosen and gives the normal text colour. 0 is black and is
    // used as given.
    lblStatus->Font()->SetColor(Color < 0 ? vcl::clWindowText : vcl::TColor(Color));
    lblStatus->SetCaption(rtl::ShownText(Text)); // a reason the system gave, in the user's charset
}

void TFormProgress::ClearEncoderValues() {
    for (TKwpLabel* l : {lblTime, lblSize, lblBitrate, lblSpeed})
        l->SetCaption(String());
}

void TFormProgress::ShowEncoderValues(const TEncoderProgress& Values, const String& TimeText) {
    // An empty value leaves the last one on show, so a partial report blanks nothing.
    // ClearEncoderValues is the way to empty the labels.
    if (!TimeText.isEmpty()) lblTime->SetCaption(TimeText);
    if (!Values.Size.isEmpty()) lblSize->SetCaption(Values.Size);
    if (!Values.Bitrate.isEmpty()) lblBitrate->SetCaption(Values.Bitrate);
    if (!Values.Speed.isEmpty()) lblSpeed->SetCaption(Values.Speed);
}

void TFormProgress::SetStatusLine(const String& Text, int) {
    lblStatus->SetCaption(rtl::ShownText(Text));
    // Repaints at once, so the text appears even if the caller does not return to the message loop
    // for a while. The number passed in is ignored, and the colour stays as SetStatus left it.
    lblStatus->Update();
}

void TFormProgress::SetAppTitle(const String& Text) { vcl::Application->SetTitle(Text); }

void TFormProgress::SetMainCaption(const String& Text) {
    if (OnMainCaption) OnMainCaption(Text);
}

// The boxes carry the short name, not the application title, which holds the run's progress until its end.
void TFormProgress::Message(TRunMessageKind Kind, const String& Text) {
    // "|" binds more tightly than "?:", so MB_TOPMOST belongs to the warning alone.
    const UINT icon = Kind == rmError ? MB_ICONERROR : Kind == rmWarning ? MB_ICONWARNING | MB_TOPMOST : MB_ICONINFORMATION;
    vcl::Application->MessageBox(Text, String::fromUtf16(AppShortName), MB_OK | icon);
}

bool TFormProgress::AskYesNo(const String& Text) {
    // Only an explicit Yes gives true. Any other result, including a box that could not be shown,
    // counts as no.
    return vcl::Application->MessageBox(Text, String::fromUtf16(AppShortName), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Waiting clicks and timer ticks are handled inside this call, so an abort can arrive before it
// returns, and the caller must check for one afterwards.
void TFormProgress::ProcessMessages() { vcl::Application->ProcessMessages(); }

} // namespace engine
