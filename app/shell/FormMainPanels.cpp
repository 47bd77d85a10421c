// The main window's settings column: the output, profile, audio and additional panels at the right and
// the metadata panel under the list. Their controls mirror the encoder and metadata models the runs read.
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>

#include <array>
#include <cstdio>

#include "app/engine/Procs.h"
#include "app/engine/ProcsControls.h"
#include "app/engine/Profiles.h"
#include "app/shell/AppStrings.h"
#include "app/shell/FormMain.h"
#include "app/shell/Links.h"
#include "app/shell/VisualStyles.h"
#include "base/Colors.h"
#include "base/WinFileSystem.h"
#include "components/Gradient.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"
#include "tags/TagID3v1.h"
#include "vcl/Forms.h"
#include "vcl/Themes.h"

namespace shell {

namespace {

// A button that shows its action's picture only: the action's text (the menu's, too long for the
// button) never becomes its caption, however often the action changes; it stays the hint.
class TPictureButton : public components::TKwpPngButton {
public:
    using components::TKwpPngButton::TKwpPngButton;

protected:
    // The base class runs first because it takes the action's properties over into the button. The
    // caption is emptied after that, and only when there is one, so an action change that brings
    // no text causes no needless redraw.
    void ActionChange(rtl::TObject* Sender, bool CheckDefaults) override {
        components::TKwpPngButton::ActionChange(Sender, CheckDefaults);
        if (!Caption().isEmpty()) SetCaption(String());
    }
};

// A style finds a control's look by the control's own class: these buttons wear the style's button face as
// every other PNG button does.
const bool PictureButtonStyled = [] {
    // The lambda runs while the program's static objects are initialised, so the hook is
    // registered before any window is built. The constant exists to make that call happen and
    // carries no other information.
    vcl::TCustomStyleEngine::RegisterStyleHook<TPictureButton, components::TKwpPngButtonStyleHook>();
    return true;
}();

// The controls are laid out for this width: the boxes end at x = 350 and the plain sub-panels at 2
// + 356 = 358, which leaves 24 pixels for frames and a scroll bar. FitNavColumn treats it as a
// minimum and widens the column when the bar's buttons need more.
constexpr int NavWidth = 382;      // the unfolded settings column
// Set directly when the column folds. FitNavColumn returns early while the column is folded, so a
// refit can't widen the strip by accident.
constexpr int NavFoldedWidth = 26; // the folded strip
// The splitter's colours under the pointer and of its dots in the plain style.
constexpr vcl::TColor SplitterHotColor = 0xDADADA, SplitterGripColor = 0xA5A5A5;

// The strings have to be zero-terminated, since fromUtf16 gets no length and reads up to the
// terminator.
QStringList Texts(std::initializer_list<const char16_t*> List) {
    QStringList out;
    for (const char16_t* t : List) out << String::fromUtf16(t);
    return out;
}

// The items of the table of the settings column that are not language texts.
const QStringList OutputFormats = Texts({u"MP3 - MPEG-1 Layer 3", u"WAV - Uncompressed audio", u"Try extract original audio stream"});
// The order is part of the logic: ApplyPanelRules and UpdateOutputPanelRightCaption test for index
// 4, the last item, to know that the user types a folder. An item put in before it would need both
// tests changed.
const QStringList OutDirModes = Texts({u"The same as input file", u"System folder: Desktop", u"System folder: My Music",
                                       u"System folder: My Documents", u"Custom"});
// The item's position is cast straight to engine::TTagMode and back, so the order must stay that
// of the enum.
const QStringList TagModes = Texts({u"Copy from source", u"Add custom metadata", u"No metadata"});
// As with the tag modes, the position is the value of engine::TMP3TagsToWrite, and
// PanelControlChange clamps it to 0..2, the three items here.
const QStringList Mp3TagKinds = Texts({u"ID3v1 & ID3v2", u"ID3v2", u"ID3v1"});

// True when the items were replaced.
bool SetItems(vcl::TCustomComboBox* Combo, const QStringList& Items) {
    // The present items are compared first, so a box that already shows the right list is left
    // alone, with its selection and text. Two empty lists count as equal and also give false.
    // After a true result the caller has to choose an item again, because the refill starts with a
    // Clear.
    rtl::TStrings* items = Combo->Items();
    if (items->Count() == Items.size()) {
        bool same = true;
        for (int i = 0; i < Items.size() && same; ++i) same = items->Strings(i) == Items[i];
        if (same) return false;
    }
    // The bracket holds back the box's refresh until the refill is complete, which matters for the
    // long year and genre lists.
    items->BeginUpdate();
    items->Clear();
    for (const String& s : Items) items->Add(s);
    items->EndUpdate();
    return true;
}

// A combo of the window from its model: items, selection and text (only what differs, so a text being
// typed keeps its caret).
void ComboFromModel(vcl::TCustomComboBox* Combo, const engine::TComboModel& Model) {
    // Typing on after a completion leaves the box naming the completed item under a text that is no
    // item: choosing no item empties the box and the text comes back with the caret at its start. The
    // caret and selection of a box being typed into stay where the typing left them.
    const bool typing = Combo->Style() != vcl::csDropDownList && Combo->Focused() && Combo->Text() == Model.Text();
    // A drop-down list has no caret, and in a box without the focus the position doesn't matter,
    // so zeros stand in for both cases and are not used later.
    const int selStart = typing ? Combo->SelStart() : 0, selLength = typing ? Combo->SelLength() : 0;
    // New items (another language) are chosen again, so the box shows the new text of its choice.
    if (SetItems(Combo, Model.Items) || Combo->ItemIndex() != Model.ItemIndex()) Combo->SetItemIndex(Model.ItemIndex());
    // This has to follow the choice of the item, because choosing one rewrites the text. With a
    // typed "200" that is no item the model's index is -1: choosing that empties the box, and this
    // step puts "200" back.
    if (Combo->Style() != vcl::csDropDownList && Combo->Text() != Model.Text()) {
        Combo->SetText(Model.Text());
        // A text put in by the program is not shown selected.
        if (!Combo->Focused()) {
            Combo->SetSelStart(0);
            Combo->SetSelLength(0);
        }
    }
    // Runs last, after both steps that can move the caret. Without it, a user typing in the middle
    // of a word would find the caret at its start after a keystroke.
    if (typing && (Combo->SelStart() != selStart || Combo->SelLength() != selLength)) {
        Combo->SetSelStart(selStart);
        Combo->SetSelLength(selLength);
    }
}

// The reverse of ComboFromModel. A plain list has nothing but its index to give; an editable box
// may hold text that belongs to no item, and then the text is what counts.
void ComboToModel(vcl::TCustomComboBox* Combo, engine::TComboModel& Model) {
    if (Combo->Style() == vcl::csDropDownList) {
        Model.SetItemIndex(Combo->ItemIndex());
        return;
    }
    // The index of an editable box can lag behind its text, so it is believed only if the text
    // still equals that item. With "192" chosen and a further 0 typed, the index may still name
    // "192" while the text is "1920", and the model gets the text. The range test comes first
    // because it protects the access to Items.
    const int index = Combo->ItemIndex();
    if (index >= 0 && index < Model.Count() && Combo->Text() == Model.Items[index])
        Model.SetItemIndex(index);
    else
        Model.SetText(Combo->Text());
}

// Setting an equal text would still send a change event and move the caret of a box being typed
// in, so an equal text is skipped.
void SetTextIfOther(vcl::TControl* Control, const String& Text) {
    if (Control->Text() != Text) Control->SetText(Text);
}

// The installed family the system names for fixed-pitch text; where its setup names a proportional one,
// the first installed family of fixed pitch.
String FixedPitchFamily() {
    // QFontInfo describes the font really found for the request, not the one asked for, so its
    // fixedPitch tells whether the system's choice can be used.
    const QFontInfo fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    if (fixed.fixedPitch()) return fixed.family();
    // The first match in Qt's order of families wins; no preference is made among several.
    for (const String& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family)) return family;
    // With no fixed-pitch family installed, the system's own choice is returned after all, so the
    // caller still has a name to use.
    return fixed.family();
}

} // namespace

// ---- construction -------------------------------------------------------------------------------------

void TFormMain::BuildSettingsColumn() {
    using vcl::scCtrl;
    using vcl::scShift;
    // The size is given as 0 by 0 because AutoSize takes it from the caption. The label's Height
    // is therefore usable right after creation, which the placing of the comment memo below relies
    // on. The form is the owner in this and the next helpers; the parent just decides where the
    // control appears.
    auto label = [this](vcl::TWinControl* Parent, int X, int Y, const char16_t* Text) {
        auto* l = new vcl::TLabel(this);
        l->SetParent(Parent);
        l->SetBounds(X, Y, 0, 0);
        l->SetAutoSize(true);
        l->SetCaption(String::fromUtf16(Text));
        return l;
    };
    // Editable chooses the style by which ComboFromModel and ComboToModel later decide whether the
    // text or the index counts. The common change handler is a default that a caller may replace,
    // as is done for cbOutDir. A null Label leaves the box without a caption.
    auto combo = [this](vcl::TWinControl* Parent, int X, int Y, int W, bool Editable, const char16_t* Label) {
        auto* c = new components::TPlusComboBox(this);
        c->SetParent(Parent);
        c->SetStyle(Editable ? vcl::csDropDown : vcl::csDropDownList);
        c->SetBounds(X, Y, W, 21);
        c->SetDropDownCount(16);
        if (Label) c->SetLabelCaption(String::fromUtf16(Label));
        c->OnChange = rtl::TNotifyEvent(this, &TFormMain::PanelControlChange);
        return c;
    };
    // The handler also gets clicks caused by setting Checked in code, so code that does this first
    // sets bUpdatingControls.
    auto check = [this](vcl::TWinControl* Parent, int X, int Y, int W, const char16_t* Text) {
        auto* c = new vcl::TCheckBox(this);
        c->SetParent(Parent);
        c->SetBounds(X, Y, W, 19);
        c->SetCaption(String::fromUtf16(Text));
        c->OnClick = rtl::TNotifyEvent(this, &TFormMain::PanelControlChange);
        return c;
    };
    // The limits given here are starting values. PanelsFromModels replaces them with the MinValue
    // and MaxValue of the bound model, so a lasting change of range belongs in the model.
    auto spin = [this](vcl::TWinControl* Parent, int X, int Y, int W, int Min, int Max) {
        auto* s = new skins::TSkSpinEdit(this);
        s->SetParent(Parent);
        s->SetBounds(X, Y, W, 21);
        s->SpinOptions()->SetMinValue(Min);
        s->SpinOptions()->SetMaxValue(Max);
        s->SpinOptions()->SetValueType(skins::spnInteger);
        s->SetOnValueChanged(rtl::TNotifyEvent(this, &TFormMain::PanelControlChange));
        return s;
    };
    // The button comes without a handler; further down it gets either an action or its own
    // OnClick.
    auto button = [this](vcl::TWinControl* Parent, int X, int Y, int W, const char16_t* Text) {
        auto* b = new components::TKwpPngButton(this);
        b->SetParent(Parent);
        b->SetBounds(X, Y, W, 23);
        b->SetCaption(String::fromUtf16(Text));
        return b;
    };
    // Both the full height and the present height are set, so the panel starts unfolded. A panel
    // whose controls need more room later must have both raised together, as fpOutput has.
    auto panel = [this](vcl::TWinControl* Parent, const char16_t* Caption, int FullHeight) {
        auto* f = new controls::TKWRgFlipPanel(this);
        f->SetParent(Parent);
        f->SetAlign(vcl::alTop);
        f->SetCaption(String::fromUtf16(Caption));
        f->SetFullHeight(FullHeight);
        f->SetHeight(FullHeight);
        f->OnChange = rtl::TNotifyEvent(this, &TFormMain::fpChange);
        return f;
    };

    // The column: a panel at the right with a splitter, holding the scroll box of the four panels.
    pnNav = new components::TKwpPanel(this);
    pnNav->SetParent(pnMain);
    pnNav->SetAlign(vcl::alRight);
    pnNav->SetWidth(NavWidth);
    // The splitter left of the column resizes it live and never snaps it shut; flat colours, no borders,
    // and a row of flat dots. These colours are the plain style's (PrepareControls keeps them).
    spMain = new components::TKWPlusSplitter(this);
    // It is aligned right like the column and lies at the column's left edge. Folding hides it,
    // and unfolding has to set its Left again, or alignment could put it on the wrong side.
    spMain->SetParent(pnMain);
    spMain->SetWidth(6);
    spMain->SetAlign(vcl::alRight);
    spMain->SetMinSize(80);
    spMain->SetAutoSnap(false);
    spMain->SetResizeStyle(vcl::rsUpdate);
    spMain->SetGripStyle(components::sgFlatDots);
    components::TSplitterAppearance* sa = spMain->Appearance();
    // CaptureControlColors reads the rest, hot and grip colours back from here into the plain
    // style's scheme, so these calls also define how that style looks after a switch to another
    // one and back.
    sa->SetColor(vcl::clBtnFace);
    sa->SetColorTo(vcl::clBtnFace);
    sa->SetColorHot(SplitterHotColor);
    sa->SetColorHotTo(SplitterHotColor);
    sa->SetBorderColor(vcl::clNone);
    sa->SetBorderColorHot(vcl::clNone);
    sa->SetGripBrushColor(SplitterGripColor);
    sa->SetGripPenColor(SplitterGripColor);
    sboxNav = new vcl::TScrollBox(this);
    sboxNav->SetParent(pnNav);
    sboxNav->SetAlign(vcl::alClient);

    // Top-aligned in creation order.
    fpOutput = panel(sboxNav, u"Output", 160);
    // The caption stands above this box instead of beside it, hence the wide box at the left
    // margin and the start at 46, which leaves a row for the caption.
    cbOutDirMode = combo(fpOutput, 14, 46, 336, false, u"Output directory:");
    cbOutDirMode->SetLabelPosition(components::lpTopLeft);
    cbOutDir = combo(fpOutput, 14, 72, 310, true, nullptr);
    // Replaces the handler the helper has set. cbOutDirChange calls the common one itself and then
    // renews the folder shown in the panel's header.
    cbOutDir->OnChange = rtl::TNotifyEvent(this, &TFormMain::cbOutDirChange);
    // The button begins where the box ends, 14 + 310 = 324. FixControlPos keeps the two joined
    // when the panel's width changes.
    btnBrowseOutDir = button(fpOutput, 324, 71, 26, u"...");
    btnEditOutputDirList = button(fpOutput, 14, 98, 170, u"Edit list...");
    btnExploreOutDir = button(fpOutput, 190, 98, 160, u"Explore...");
    cbOutputExists = combo(fpOutput, 150, 126, 200, false, u"If output file exists:");
    chKeepDates = check(fpOutput, 14, 148, 300, u"Keep file dates");
    // The check box above ends at 148 + 19 = 167, below the 160 the panel was created with, so
    // both heights are raised to hold it.
    fpOutput->SetFullHeight(172);
    fpOutput->SetHeight(172);

    fpProfile = panel(sboxNav, u"Profile", 108);
    // The column's scroll bar comes and goes with the panels' heights and a style's fonts: the boxes
    // sized to the panels follow their width, so none reaches under the bar.
    for (controls::TKWRgFlipPanel* fp : {fpOutput, fpProfile})
        fp->OnResize = [this](rtl::TObject*) {
            // The handler is attached before cbProfileNew is created, and a resize may arrive in
            // between. FixControlPos uses controls of both panels, so it has to wait until both
            // exist.
            if (cbProfileNew && btnBrowseOutDir) FixControlPos();
        };
    cbProfileNew = new skins::TSkComboBox(this);
    cbProfileNew->SetParent(fpProfile);
    // Owner drawing sends the items and the closed box through cbProfileNewDrawItem. Automatic
    // item height is switched off next, so that the fixed 36 pixels, enough for a text of two
    // lines, are not replaced by a height taken from the font.
    cbProfileNew->SetStyle(vcl::csOwnerDrawFixed);
    cbProfileNew->SetAutoItemHeight(false);
    cbProfileNew->SetBounds(10, 30, 340, 40);
    cbProfileNew->SetItemHeight(36);
    cbProfileNew->SetDropDownCount(12);
    cbProfileNew->OnChange = rtl::TNotifyEvent(this, &TFormMain::cbProfileNewChange);
    cbProfileNew->OnDrawItem = skins::TSkDrawListItemEvent(this, &TFormMain::cbProfileNewDrawItem);
    // The focus changes how the closed box is drawn, so its colour too.
    cbProfileNew->OnEnter = cbProfileNew->OnExit = [this](rtl::TObject*) { SetProfileComboColor(); };
    btnLoadSelectedProfile = button(fpProfile, 10, 76, 100, u"<-- Load");

    fpAudio = panel(sboxNav, u"Audio", 318);
    cbOutputFormat = combo(fpAudio, 130, 30, 220, false, u"Output format:");
    // The audio track and the volume each sit on a plain panel of the column's colour.
    auto plainPanel = [this](int Y, int H) {
        // These panels are children of fpAudio, so their controls have coordinates of their own: a
        // box at x = 128 inside a panel at 2 lines up with the boxes at 130 directly on fpAudio.
        auto* p = new components::TKwpPanel(this);
        p->SetParent(fpAudio);
        p->SetBounds(2, Y, 356, H);
        p->Appearance()->SetDrawGradient(false);
        // Its own colour, the flip panel's, under every style: a style's panel colour would show as a box.
        p->SetStyleElements(p->StyleElements() - vcl::TStyleElements{vcl::seClient});
        return p;
    };
    pnAudioTrack = plainPanel(53, 26);
    cbAudioTrackNo = combo(pnAudioTrack, 128, 3, 220, false, u"Audio track:");
    cbBitrateMode = combo(fpAudio, 130, 82, 220, false, u"Bitrate mode:");
    cbPresets = combo(fpAudio, 130, 108, 220, false, u"LAME preset:");
    // Editable, unlike the boxes around it, so a bitrate outside the list can be typed.
    // ComboToModel then stores the text instead of an index.
    cbAudioBitrate = combo(fpAudio, 130, 134, 100, true, u"Bitrate:");
    lblAudioBitrateUnit = label(fpAudio, 234, 137, u"kbit/s");
    btnBitrateInfo = button(fpAudio, 280, 133, 70, u"Info...");
    btnBitrateInfo->OnClick = rtl::TNotifyEvent(this, &TFormMain::btnBitrateInfoClick);
    cbAudioSampling = combo(fpAudio, 130, 160, 100, true, u"Sampling rate:");
    lblAudioSamplingUnit = label(fpAudio, 234, 163, u"Hz");
    cbAudioChannels = combo(fpAudio, 130, 186, 220, false, u"Channels:");
    cbAudioStereoMode = combo(fpAudio, 130, 212, 220, false, u"Stereo mode:");
    cbAudioAlgoQuality = combo(fpAudio, 130, 238, 220, false, u"Algorithm quality:");
    chAudioLowpass = check(fpAudio, 10, 264, 160, u"Lowpass filter");
    spedAudioLowpass = spin(fpAudio, 180, 263, 80, 1000, 32000);
    spedAudioLowpass->SpinOptions()->SetIncrement(10); // the cut-off moves in steps of 10 Hz
    lblAudioLowpass = label(fpAudio, 264, 266, u"Hz");
    pnAudioVolume = plainPanel(285, 28);
    lblAudioVolume = label(pnAudioVolume, 8, 7, u"Volume:");
    tbAudioVolume = new controls::TKWRgTrackBar6(this);
    tbAudioVolume->SetParent(pnAudioVolume);
    tbAudioVolume->SetBounds(128, 3, 170, 22);
    // The positions are percents: tbAudioVolumeChange divides by 100, so the range is 0.01x to
    // 3.00x and the start at 100 means an unchanged volume.
    tbAudioVolume->SetMin(1);
    tbAudioVolume->SetMax(300);
    tbAudioVolume->SetPosition(100);
    // Attached after the position is set, because the handler writes to lblAudioVolumeInfo, which
    // is created on the following line.
    tbAudioVolume->OnChange = rtl::TNotifyEvent(this, &TFormMain::tbAudioVolumeChange);
    lblAudioVolumeInfo = label(pnAudioVolume, 304, 7, u"1.00x");

    fpAdditional = panel(sboxNav, u"Additional settings", 132);
    gbTimeRange = new components::TFlatGroupBox(this);
    gbTimeRange->SetParent(fpAdditional);
    gbTimeRange->SetBounds(10, 28, 340, 62);
    gbTimeRange->SetCaption(QStringLiteral("Time range"));
    chTimeStart = check(gbTimeRange, 8, 16, 60, u"Start:");
    chTimeEnd = check(gbTimeRange, 8, 38, 60, u"End:");
    {
        // The tables hold the addresses of the member pointers, so one loop can create the start
        // and the end row and store the results in the members. The four tables and the units must
        // keep the same order.
        skins::TSkSpinEdit** starts[] = {&spedTimeStartH, &spedTimeStartM, &spedTimeStartS, &spedTimeStartMs};
        skins::TSkSpinEdit** ends[] = {&spedTimeEndH, &spedTimeEndM, &spedTimeEndS, &spedTimeEndMs};
        vcl::TLabel** startLabels[] = {&lblTimeStartH, &lblTimeStartM, &lblTimeStartS, &lblTimeStartMs};
        vcl::TLabel** endLabels[] = {&lblTimeEndH, &lblTimeEndM, &lblTimeEndS, &lblTimeEndMs};
        // These hold until the first PanelsFromModels, which puts the limits of the models over
        // them.
        const int maxima[] = {24, 60, 60, 999};
        const char16_t* units[] = {u"h", u"m", u"s", u"ms"};
        for (int i = 0; i < 4; ++i) {
            // The columns are 66 pixels apart: x runs 72, 138, 204, 270. The last box ends at 316
            // and its unit label starts at 318, inside the 340 of the group box.
            const int x = 72 + i * 66;
            *starts[i] = spin(gbTimeRange, x, 14, 46, 0, maxima[i]);
            *ends[i] = spin(gbTimeRange, x, 36, 46, 0, maxima[i]);
            *startLabels[i] = label(gbTimeRange, x + 48, 17, units[i]);
            *endLabels[i] = label(gbTimeRange, x + 48, 39, units[i]);
        }
    }
    cbAfterConversion = combo(fpAdditional, 150, 98, 200, false, u"After conversion:");

    // The metadata panel under the list.
    fpTag = new controls::TKWRgFlipPanel(this);
    // Its parent is pnMain and not the scroll box, so folding the column doesn't touch it. That is
    // why the loops over the column's panels list four and leave this one out.
    fpTag->SetParent(pnMain);
    fpTag->SetAlign(vcl::alBottom);
    fpTag->SetFullHeight(184);
    fpTag->SetHeight(184);
    fpTag->SetCaption(QStringLiteral("Metadata"));
    fpTag->OnChange = rtl::TNotifyEvent(this, &TFormMain::fpChange);
    cbTagSettings = combo(fpTag, 100, 30, 170, false, u"Metadata:");
    cbMP3TagsToWrite = combo(fpTag, 400, 30, 130, false, u"MP3 tags:");
    // The caption of a labelled edit sits above the box, so the rows at 74 and 116 leave a free
    // line over them.
    auto edit = [this](int X, int Y, int W, const char16_t* Label) {
        auto* e = new vcl::TLabeledEdit(this);
        e->SetParent(fpTag);
        e->SetBounds(X, Y, W, 21);
        e->EditLabel()->SetCaption(String::fromUtf16(Label));
        e->OnChange = rtl::TNotifyEvent(this, &TFormMain::PanelControlChange);
        return e;
    };
    edTagArtist = edit(10, 74, 200, u"Artist");
    edTagAlbum = edit(220, 74, 200, u"Album");
    edTagTitle = edit(10, 116, 330, u"Title");
    btnTagFileName = button(fpTag, 346, 115, 74, u"<FILE_NAME>");
    btnTagFileName->OnClick = rtl::TNotifyEvent(this, &TFormMain::btnTagFileNameClick);
    edTagTrackNo = edit(430, 74, 40, u"Track");
    edTagTrackNo2 = edit(476, 74, 40, u"");
    cbTagYear = combo(fpTag, 430, 116, 86, true, u"Year");
    cbTagGenres = combo(fpTag, 10, 158, 200, true, u"Genre");
    for (components::TPlusComboBox* c : {cbTagYear, cbTagGenres}) c->SetLabelPosition(components::lpTopLeft);
    // The comment's label between the title box and the memo, over neither of them.
    lblTagComment = label(fpTag, 220, edTagTitle->Top() + edTagTitle->Height(), u"Comment");
    // The memo's top depends on the label's measured height, while its bottom is fixed: commentTop
    // + (180 - commentTop) = 180, four pixels above the panel's 184. A larger font makes the memo
    // shorter instead of pushing it out of the panel.
    const int commentTop = lblTagComment->Top() + lblTagComment->Height();
    meTagComment = new vcl::TMemo(this);
    meTagComment->SetParent(fpTag);
    meTagComment->SetBounds(220, commentTop, 296, 180 - commentTop);
    meTagComment->OnChange = rtl::TNotifyEvent(this, &TFormMain::PanelControlChange);
    chTagAutoNumbering = check(fpTag, 530, 74, 230, u"Auto numbering");
    chTagAddEncoderInfo = check(fpTag, 530, 96, 230, u"Add encoder info");
    // The models are set here and not the check boxes; PanelsFromModels brings the ticks to the
    // screen.
    TagPanel.chTagAutoNumbering = TagPanel.chTagAddEncoderInfo = true; // both start ticked
    for (components::TKwpPngButton** b : {&btnTagCopy, &btnTagPaste, &btnTagClear}) {
        *b = new TPictureButton(this);
        (*b)->SetParent(fpTag);
    }
    btnTagCopy->SetBounds(530, 124, 30, 23);
    btnTagPaste->SetBounds(564, 124, 30, 23);
    btnTagClear->SetBounds(598, 124, 30, 23);
    // These three actions are not created in this function, so they have to exist before it is
    // called. Linking them also hands over their enabled state, which ApplyPanelRules uses.
    btnTagCopy->SetAction(actTagCopy);
    btnTagPaste->SetAction(actTagPaste);
    btnTagClear->SetAction(actTagClear);
    // The button has no caption; PrepareControls gives it the hint that explains it.
    btnTagLibrary = button(fpTag, 640, 124, 30, u"");
    btnTagLibrary->OnClick = rtl::TNotifyEvent(this, &TFormMain::btnTagLibraryClick);
    // A button that says little or nothing of itself tells what it does under the pointer.
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{btnTagCopy, btnTagPaste, btnTagClear, btnTagFileName,
                                                                  btnBitrateInfo, btnTagLibrary, btnBrowseOutDir})
        c->SetShowHint(true);

    // A line at the foot of each panel separates it from the next (shown in the plain style).
    vcl::TShape** lines[] = {&shLine_Output, &shLine_Profile, &shLine_Audio, &shLine_Additional, &shLine_Metadata};
    // The same order as the table of lines above, because the loop pairs them by index.
    controls::TKWRgFlipPanel* owners[] = {fpOutput, fpProfile, fpAudio, fpAdditional, fpTag};
    for (int i = 0; i < 5; ++i) {
        auto* line = new vcl::TShape(this);
        line->SetParent(owners[i]);
        line->SetAlign(vcl::alBottom);
        line->SetHeight(1);
        *lines[i] = line;
    }

    // A one-shot delay: it starts disabled, the unfolding of the column enables it, and its
    // handler switches it off before doing the work.
    tmFixControlPos = new vcl::TTimer(this);
    tmFixControlPos->SetEnabled(false);
    tmFixControlPos->SetInterval(100);
    tmFixControlPos->SetOnTimer(rtl::TNotifyEvent(this, &TFormMain::tmFixControlPosTimer));

    actPanelsExpand = NewAction(u"Expand all panels", 0, &TFormMain::actPanelsExpandExecute);
    actPanelsCollapse = NewAction(u"Collapse all panels", 0, &TFormMain::actPanelsCollapseExecute);
    // The four show actions share one handler, which tells them apart by comparing Sender with
    // these members. A shortcut of 0, as in the actions around them, means none.
    actPanels_ShowOutput = NewAction(u"Output", scCtrl | scShift | '1', &TFormMain::actPanelsShowExecute);
    actPanels_ShowProfile = NewAction(u"Profile", scCtrl | scShift | '2', &TFormMain::actPanelsShowExecute);
    actPanels_ShowAudio = NewAction(u"Audio", scCtrl | scShift | '3', &TFormMain::actPanelsShowExecute);
    actPanels_ShowAdditional = NewAction(u"Additional settings", scCtrl | scShift | '4', &TFormMain::actPanelsShowExecute);
    actShowHideSettingsPanel =
        NewAction(u"Hide settings panel", scCtrl | scShift | 'P', &TFormMain::actShowHideSettingsPanelExecute);
    actBrowseOutDir = NewAction(u"Select output directory", 0, &TFormMain::actBrowseOutDirExecute);
    actExploreOutDir = NewAction(u"Explore...", 0, &TFormMain::actExploreOutDirExecute);
    actEditOutputDirList = NewAction(u"Edit list...", 0, &TFormMain::actEditOutputDirListExecute);
    actLoadSelectedProfile = NewAction(u"<-- Load", 0, &TFormMain::actLoadSelectedProfileExecute);
    // The browse button keeps its "..." whatever the action is called.
    btnBrowseOutDir->OnClick = [this](rtl::TObject*) { actBrowseOutDir->Execute(); };
    // Linking the action replaces the caption given at creation with the action's text, so a
    // change of language need only reach the action.
    btnEditOutputDirList->SetAction(actEditOutputDirList);
    btnExploreOutDir->SetAction(actExploreOutDir);
    btnLoadSelectedProfile->SetAction(actLoadSelectedProfile);

    // Folder goes in as the folder to start from and comes out as the one chosen. If no
    // ChooseFolder is set the result is false, which actBrowseOutDirExecute treats like a
    // cancelled dialog.
    PickOutDir = [this](const String& StartDir, String& Folder) {
        Folder = StartDir;
        return ChooseFolder && ChooseFolder(Folder);
    };
    // Set last, once the controls exist. PanelsFromModels, ApplyPanelRules, SetBoxColors,
    // RealignNav and FitNavColumn return at once while it is false, so they may be called earlier
    // without touching null pointers.
    FSettingsBuilt = true;
}

void TFormMain::ReleaseSettingsColumn() {
    // Makes a second call harmless, and also a call for a window whose column was not built, where
    // the pointers used below have no controls behind them.
    if (!FSettingsBuilt) return;
    // Cleared before the handlers are removed, so that an event arriving during the release
    // already finds the functions guarded by this flag inactive.
    FSettingsBuilt = false;
    // The controls outlive this class's part of the window; none may call back into it.
    for (components::TPlusComboBox* c : {cbOutDirMode, cbOutDir, cbOutputExists, cbOutputFormat, cbAudioTrackNo,
                                         cbBitrateMode, cbPresets, cbAudioBitrate, cbAudioSampling, cbAudioChannels,
                                         cbAudioStereoMode, cbAudioAlgoQuality, cbAfterConversion, cbTagSettings,
                                         cbTagYear, cbTagGenres, cbMP3TagsToWrite})
        c->OnChange = nullptr;
    for (vcl::TCheckBox* c : {chKeepDates, chAudioLowpass, chTimeStart, chTimeEnd, chTagAutoNumbering, chTagAddEncoderInfo})
        c->OnClick = nullptr;
    for (skins::TSkSpinEdit* s : {spedAudioLowpass, spedTimeStartH, spedTimeStartM, spedTimeStartS, spedTimeStartMs,
                                  spedTimeEndH, spedTimeEndM, spedTimeEndS, spedTimeEndMs})
        s->SetOnValueChanged(nullptr);
    for (vcl::TLabeledEdit* e : {edTagArtist, edTagAlbum, edTagTitle, edTagTrackNo, edTagTrackNo2}) e->OnChange = nullptr;
    meTagComment->OnChange = nullptr;
    for (controls::TKWRgFlipPanel* f : {fpOutput, fpProfile, fpAudio, fpAdditional, fpTag}) f->OnChange = nullptr;
    cbProfileNew->OnChange = nullptr;
    cbProfileNew->OnDrawItem = nullptr;
    cbProfileNew->OnEnter = cbProfileNew->OnExit = nullptr;
    tbAudioVolume->OnChange = nullptr;
    tmFixControlPos->SetOnTimer(nullptr);
    // These four have an OnClick of their own from BuildSettingsColumn; the other buttons made
    // there work through actions.
    for (components::TKwpPngButton* b : {btnBitrateInfo, btnTagFileName, btnTagLibrary, btnBrowseOutDir}) b->OnClick = nullptr;
    // Neither ti nor popTi is created by BuildSettingsColumn, so both are tested before use.
    if (ti) {
        ti->OnClick = nullptr;
        ti->SetVisible(false);
    }
    if (popTi) popTi->OnPopup = nullptr;
}

// ---- preparing ----------------------------------------------------------------------------------------

void TFormMain::PrepareControls() {
    // The old value is kept and restored at the end, not simply cleared, because such sections
    // nest: PanelsFromModels, called below, must leave the flag set for the rest of the outer one.
    // The same pattern is used in the other functions that change controls.
    const bool was = bUpdatingControls;
    bUpdatingControls = true;
    engine::TAppParams& p = engine::AppParams;
    // 1. the panels' first state
    fpOutput->SetExpanded(true);
    fpProfile->SetExpanded(true);
    fpAudio->SetExpanded(true);
    fpAdditional->SetExpanded(false);
    fpTag->SetExpanded(false);
    for (components::TKwpPanel* panel : {pnAudioTrack, pnAudioVolume}) panel->Appearance()->SetDrawBorder(false);
    for (vcl::TShape* line : {shLine_Output, shLine_Profile, shLine_Audio, shLine_Additional, shLine_Metadata})
        line->SetHeight(1);
    // 3. the text windows' font: the first installed of three, else one of fixed pitch. Not the third by
    // name: the system maps a name it lacks by its own rules, to a proportional face on some, and the
    // reports' columns no longer line up.
    const struct {
        const char16_t* Name;
        int Size;
    } fonts[] = {{u"Fira Mono", 9}, {u"Consolas", 10}, {u"Courier New", 9}};
    // The fallback is stored first and the loop overwrites it if a preferred font is installed, so
    // name and size are valid in either case.
    p.MonospaceFont.Name = FixedPitchFamily();
    p.MonospaceFont.Size = 9;
    for (const auto& f : fonts)
        if (vcl::Screen->Fonts()->IndexOf(String::fromUtf16(f.Name)) >= 0) {
            // The first hit ends the search, so the order of the table is the order of preference.
            // With Consolas and Courier New installed but no Fira Mono, the result is Consolas at
            // 10.
            p.MonospaceFont.Name = String::fromUtf16(f.Name);
            p.MonospaceFont.Size = f.Size;
            break;
        }
    // 4. the scroll box
    sboxNav->SetBorderStyle(vcl::bsNone);
    // 5. the template and the tag buttons take the window's font; the tag buttons show pictures only
    for (components::TKwpPngButton* b : {btnT, btnBrowseOutDir, btnTagCopy}) {
        b->Font()->SetName(Font()->Name());
        b->Font()->SetSize(Font()->Size());
    }
    // Copies the font just prepared on btnTagCopy, so this line has to stay after the loop above.
    for (components::TKwpPngButton* b : {btnTagPaste, btnTagClear}) b->Font()->Assign(btnTagCopy->Font());
    for (components::TKwpPngButton* b : {btnTagCopy, btnTagPaste, btnTagClear}) b->SetCaption(String());
    SetGridFont(QStringLiteral("Segoe UI"), 8);
    // 6. the plain style's panel, splitter and volume colours come from the window's design
    CaptureControlColors(engine::StyleColorSchemes[engine::WindowsSchemeIndex]);
    // 7. the combos
    SetItems(cbOutDirMode, OutDirModes);
    // An index can be chosen only once the items are there, hence the order of these pairs of
    // calls. The output format gets no index here; PanelsFromModels takes it from the model at the
    // end.
    cbOutDirMode->SetItemIndex(0);
    SetItems(cbOutputFormat, OutputFormats);
    SetItems(cbAfterConversion, {Strings()->Main.cbAfterConversion_DoNothing, Strings()->Main.cbAfterConversion_CloseApplication,
                                 Strings()->Main.cbAfterConversion_CloseWindows});
    cbAfterConversion->SetItemIndex(0);
    SetItems(cbTagSettings, TagModes);
    SetItems(cbMP3TagsToWrite, Mp3TagKinds);
    {
        // The folder already in the model is kept aside while its list is rebuilt from the active
        // entries. The desktop folder is put in as the default, and a folder that was set before
        // then takes its place again.
        const String text = EncoderPanel.cbOutDir.Text();
        EncoderPanel.cbOutDir.Items.clear();
        for (const engine::TListFileRec& r : p.ArrListOutputDirectories)
            if (r.Active) EncoderPanel.cbOutDir.Items << r.ItemValue;
        EncoderPanel.cbOutDir.SetText(base::GetDesktopDir());
        if (!text.isEmpty()) EncoderPanel.cbOutDir.SetText(text);
    }
    // 8. genres and years
    QStringList years;
    // 101 entries, 1930 to 2030 inclusive. The box is editable and the model keeps text, so other
    // years can still be typed.
    for (int y = 1930; y <= 2030; ++y) years << QString::number(y);
    SetItems(cbTagYear, years);
    // An extra entry before the ID3v1 table, so item 1 is ID3v1Genres[0] and positions are one
    // higher than the genre numbers. Nothing depends on that here, since the model stores the
    // genre's text and not its index.
    QStringList genres{QStringLiteral("Audiobook")};
    for (int g = 0; g < 148; ++g) genres << QString::fromLatin1(tags::ID3v1Genres[g]);
    SetItems(cbTagGenres, genres);
    // The replacement works on the returned copy, so the hint reads with spaces while the link
    // itself keeps its %20.
    btnTagLibrary->SetHint(QStringLiteral("Tag library 1.0 - ") + LinkAddress(lnkTagLibrary).replace(QStringLiteral("%20"), QStringLiteral(" ")));
    // The comment is emptied in the model as well as in the box; otherwise the call to
    // PanelsFromModels would write the old text back.
    TagPanel.meTagComment.clear();
    meTagComment->Clear();
    // Comes after the lists are filled, because the selections it makes refer to those items.
    PanelsFromModels();
    bUpdatingControls = was;
}

// The plain style takes its flip-panel colours from the hidden template panel, the splitter's (at rest,
// under the pointer, its dots) from spMain and the volume bar's from tbAudioVolume.
void TFormMain::CaptureControlColors(engine::TStyleColorScheme& S) {
    using vcl::ColorToRGB;
    // ColorToRGB turns system colours such as clBtnFace into plain RGB values, so the scheme holds
    // what the system shows at this moment. The controls must still wear their designed colours
    // when this runs: after another style has recoloured them, that style's colours would be
    // captured.
    const controls::TKWRgFlipPanel* f = fpTemplate;
    S.FlipPanelColor = ColorToRGB(f->Color());
    S.FlipPanelHeaderColor = ColorToRGB(f->HeaderColor());
    S.FlipPanelHeaderColorTo = ColorToRGB(f->HeaderColorTo());
    // The one border colour of the scheme comes from the header's hot border, not from a resting
    // one.
    S.FlipPanelBorderColor = ColorToRGB(f->HeaderHotBorderColor());
    S.FlipPanelHeaderFontColor = ColorToRGB(f->HeaderFont()->Color());
    S.FlipPanelHeaderHotColor = ColorToRGB(f->HeaderHotColor());
    S.FlipPanelTriangleColor = ColorToRGB(f->ToggleTriangleColor());
    S.FlipPanelTriangleHotColor = ColorToRGB(f->ToggleTriangleHotColor());
    const components::TSplitterAppearance* sa = spMain->Appearance();
    S.SplitterColor = ColorToRGB(sa->Color());
    S.SplitterHotColor = ColorToRGB(sa->ColorHot());
    S.SplitterGripColor = ColorToRGB(sa->GripBrushColor());
    const controls::TKWRgTrackBar6* t = tbAudioVolume;
    S.TrackProgressColor = ColorToRGB(t->ProgressColor());
    S.TrackColor = ColorToRGB(t->TrackColor());
    S.TrackBorderColor = ColorToRGB(t->TrackBorderColor());
    S.TrackThumbColor = ColorToRGB(t->ThumbColor());
    S.TrackThumbBorderColor = ColorToRGB(t->ThumbBorderColor());
    S.TrackThumbHotColor = ColorToRGB(t->ThumbHotColor());
    S.TrackThumbHotBorderColor = ColorToRGB(t->ThumbHotBorderColor());
    S.TrackTickMarkColor = ColorToRGB(t->TickMarkColor());
    S.TrackSignsColor = ColorToRGB(t->SignsColor());
}

// Resets the encoder settings and the action after conversion; the metadata model is left as it
// is. The enabling rules are not applied here, so a caller that needs them has to run them
// afterwards.
void TFormMain::SetDefaultParams() {
    const bool was = bUpdatingControls;
    bUpdatingControls = true;
    EncoderPanel.SetDefaultParams();
    AfterConversion = 0;
    PanelsFromModels();
    bUpdatingControls = was;
}

// ---- the models and the controls ---------------------------------------------------------------------

// The encoder's combos and spin edits beside the settings they show.
std::array<std::pair<components::TPlusComboBox*, engine::TComboModel*>, 12> TFormMain::ComboBindings() {
    engine::TEncoderPanel& e = EncoderPanel;
    // The pairs hold pointers to the live controls and models, so the array may be returned by
    // value. The size is fixed at 12 in the return type: one pair too many doesn't compile, but
    // one too few leaves a pair of null pointers that the loops would dereference. The metadata
    // boxes and cbAfterConversion are not bound here and are handled one by one.
    return {{{cbOutDirMode, &e.cbOutDirMode},       {cbOutDir, &e.cbOutDir},
             {cbOutputExists, &e.cbOutputExists},   {cbOutputFormat, &e.cbOutputFormat},
             {cbAudioTrackNo, &e.cbAudioTrackNo},   {cbBitrateMode, &e.cbBitrateMode},
             {cbPresets, &e.cbPresets},             {cbAudioBitrate, &e.cbAudioBitrate},
             {cbAudioSampling, &e.cbAudioSampling}, {cbAudioChannels, &e.cbAudioChannels},
             {cbAudioStereoMode, &e.cbAudioStereoMode}, {cbAudioAlgoQuality, &e.cbAudioAlgoQuality}}};
}

// Used like ComboBindings, in both directions. The count of 9 must match the list: the low-pass
// frequency and four parts for each end of the time range.
std::array<std::pair<skins::TSkSpinEdit*, engine::TSpinEditModel*>, 9> TFormMain::SpinBindings() {
    engine::TEncoderPanel& e = EncoderPanel;
    return {{{spedAudioLowpass, &e.spedAudioLowpass}, {spedTimeStartH, &e.spedTimeStartH},
             {spedTimeStartM, &e.spedTimeStartM},     {spedTimeStartS, &e.spedTimeStartS},
             {spedTimeStartMs, &e.spedTimeStartMs},   {spedTimeEndH, &e.spedTimeEndH},
             {spedTimeEndM, &e.spedTimeEndM},         {spedTimeEndS, &e.spedTimeEndS},
             {spedTimeEndMs, &e.spedTimeEndMs}}};
}

// Brings the models to the screen, writing most values only where they differ. It changes no
// model: with bUpdatingControls set, the change handlers it wakes return early or skip storing. It
// doesn't enable or disable anything; ApplyPanelRules does that.
void TFormMain::PanelsFromModels() {
    if (!FSettingsBuilt) return;
    const bool was = bUpdatingControls;
    bUpdatingControls = true;
    engine::TEncoderPanel& e = EncoderPanel;
    const auto combos = ComboBindings();
    for (const auto& [combo, model] : combos) ComboFromModel(combo, *model);
    const auto spins = SpinBindings();
    for (const auto& [spin, model] : spins) {
        // The limits go in before the value, so the value is measured against its own range and
        // not against the one the box had before.
        spin->SpinOptions()->SetMinValue(model->MinValue);
        spin->SpinOptions()->SetMaxValue(model->MaxValue);
        if (spin->Value() != model->Value) spin->SetValue(model->Value);
    }
    chAudioLowpass->SetChecked(e.chAudioLowpass);
    chTimeStart->SetChecked(e.chTimeStart);
    chTimeEnd->SetChecked(e.chTimeEnd);
    if (tbAudioVolume->Position() != e.tbAudioVolume.Position) tbAudioVolume->SetPosition(e.tbAudioVolume.Position);
    // Called directly because an unchanged position sends no event, and the label must still show
    // the right factor. The flag set above keeps it from writing to the model.
    tbAudioVolumeChange(tbAudioVolume);
    if (AfterConversion != cbAfterConversion->ItemIndex()) cbAfterConversion->SetItemIndex(AfterConversion);
    chKeepDates->SetChecked(KeepFileDates);
    // The list is filled by GetProfiles, which may not have run yet; an index beyond the present
    // items is then skipped. An index of -1 passes the test and clears the choice.
    if (cbProfileNew->ItemIndex() != Profiles.ItemIndex && Profiles.ItemIndex < cbProfileNew->Items()->Count())
        cbProfileNew->SetItemIndex(Profiles.ItemIndex);

    const engine::TTagPanel& t = TagPanel;
    if (cbTagSettings->ItemIndex() != int(t.Mode)) cbTagSettings->SetItemIndex(int(t.Mode));
    if (cbMP3TagsToWrite->ItemIndex() != int(t.cbMP3TagsToWrite)) cbMP3TagsToWrite->SetItemIndex(int(t.cbMP3TagsToWrite));
    // From here on texts are compared, also for the editable year and genre boxes, whose models
    // hold a string and no index.
    SetTextIfOther(edTagArtist, t.edTagArtist);
    SetTextIfOther(edTagAlbum, t.edTagAlbum);
    SetTextIfOther(edTagTitle, t.edTagTitle);
    SetTextIfOther(edTagTrackNo, t.edTagTrackNo);
    SetTextIfOther(edTagTrackNo2, t.edTagTrackNo2);
    SetTextIfOther(cbTagYear, t.cbTagYear);
    SetTextIfOther(cbTagGenres, t.cbTagGenres);
    // The memo is left alone if the model equals either of the two texts it gives, so a comment
    // being typed isn't replaced and its caret stays.
    if (meTagComment->Lines()->Text() != t.meTagComment && meTagComment->Text() != t.meTagComment)
        meTagComment->SetText(t.meTagComment);
    chTagAutoNumbering->SetChecked(t.chTagAutoNumbering);
    chTagAddEncoderInfo->SetChecked(t.chTagAddEncoderInfo);
    bUpdatingControls = was;
}

// Any control of the column changed by the user: its value goes to its model, then the rules apply.
void TFormMain::PanelControlChange(rtl::TObject*) {
    // Without this, the first control changed by PanelsFromModels would cause the controls that
    // still show old values to be read over the new models.
    if (bUpdatingControls) return;
    engine::TEncoderPanel& e = EncoderPanel;
    const auto combos = ComboBindings();
    // Sender is ignored and the whole column is read, which makes one handler enough for its many
    // controls. It also means that a control showing something else than its model overwrites that
    // model at the next change of any other.
    for (const auto& [combo, model] : combos) ComboToModel(combo, *model);
    const auto spins = SpinBindings();
    for (const auto& [spin, model] : spins) engine::SetSpinEditInt(*model, int(spin->SpinOptions()->ValueAsInteger()));
    e.chAudioLowpass = chAudioLowpass->Checked();
    e.chTimeStart = chTimeStart->Checked();
    e.chTimeEnd = chTimeEnd->Checked();
    // An empty selection, -1, becomes 0, the entry that does nothing after a conversion.
    AfterConversion = std::max(0, cbAfterConversion->ItemIndex());
    KeepFileDates = chKeepDates->Checked();

    engine::TTagPanel& t = TagPanel;
    // A box without a selection gives -1, which is no value of the enum; the clamp turns it into
    // 0, the first item.
    t.Mode = engine::TTagMode(std::clamp(cbTagSettings->ItemIndex(), 0, 2));
    t.cbMP3TagsToWrite = engine::TMP3TagsToWrite(std::clamp(cbMP3TagsToWrite->ItemIndex(), 0, 2));
    t.edTagArtist = edTagArtist->Text();
    t.edTagAlbum = edTagAlbum->Text();
    t.edTagTitle = edTagTitle->Text();
    t.edTagTrackNo = edTagTrackNo->Text();
    t.edTagTrackNo2 = edTagTrackNo2->Text();
    t.cbTagYear = cbTagYear->Text();
    t.cbTagGenres = cbTagGenres->Text();
    t.meTagComment = meTagComment->Text();
    t.chTagAutoNumbering = chTagAutoNumbering->Checked();
    t.chTagAddEncoderInfo = chTagAddEncoderInfo->Checked();
    // Last, because the enabling rules read the models just filled and not the controls.
    InitControls();
}

// ---- the enabling rules --------------------------------------------------------------------------------

void TFormMain::ApplyPanelRules() {
    if (!FSettingsBuilt) return;
    // The states are worked out from the models, so a value changed on screen must have reached
    // its model first. Nothing is written back to the models here.
    const engine::TEncoderPanel& e = EncoderPanel;
    const int format = e.cbOutputFormat.ItemIndex();
    // WAV is the case where both are false: the bitrate, quality and low-pass settings are off and
    // the metadata panel is hidden, but sampling rate, channels and volume stay available. For
    // extraction those three are off too.
    const bool mp3 = format == engine::ofMP3, extract = format == engine::ofExtract;
    const int mode = e.cbBitrateMode.ItemIndex();

    const bool custom = e.cbOutDirMode.ItemIndex() == 4;
    cbOutDir->SetEnabled(custom);
    // The browse button is not linked to its action, so it needs a call of its own beside the
    // action's. The explore and edit buttons follow their actions.
    btnBrowseOutDir->SetEnabled(custom);
    actBrowseOutDir->SetEnabled(custom);
    actExploreOutDir->SetEnabled(custom);
    actEditOutputDirList->SetEnabled(custom);

    cbAudioTrackNo->SetEnabled(true);
    cbBitrateMode->SetEnabled(mp3);
    cbAudioAlgoQuality->SetEnabled(mp3);
    chAudioLowpass->SetEnabled(mp3);
    // Modes 0 and 1 take a bitrate and mode 2 takes a preset instead, so the two boxes are never
    // enabled together; any other index, such as -1, disables both.
    const bool bitrate = mp3 && (mode == 0 || mode == 1);
    cbAudioBitrate->SetEnabled(bitrate);
    lblAudioBitrateUnit->SetEnabled(bitrate);
    cbPresets->SetEnabled(mp3 && mode == 2);
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{cbAudioSampling, lblAudioSamplingUnit, cbAudioChannels,
                                                                  tbAudioVolume, lblAudioVolume, lblAudioVolumeInfo})
        c->SetEnabled(!extract);
    // Mono (channels item 1) has no stereo mode.
    cbAudioStereoMode->SetEnabled(mp3 && e.cbAudioChannels.ItemIndex() != 1);
    // Needs the format and the tick together: under WAV the box stays grey even if the tick is
    // still set in the model, and the tick counts again on a return to MP3.
    const bool lowpass = mp3 && e.chAudioLowpass;
    spedAudioLowpass->SetEnabled(lowpass);
    lblAudioLowpass->SetEnabled(lowpass);

    chTimeStart->SetEnabled(true);
    chTimeEnd->SetEnabled(true);
    // The boxes and their unit labels follow the tick of their row; the output format plays no
    // part.
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{spedTimeStartH, spedTimeStartM, spedTimeStartS,
                                                                  spedTimeStartMs, lblTimeStartH, lblTimeStartM,
                                                                  lblTimeStartS, lblTimeStartMs})
        c->SetEnabled(e.chTimeStart);
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{spedTimeEndH, spedTimeEndM, spedTimeEndS, spedTimeEndMs,
                                                                  lblTimeEndH, lblTimeEndM, lblTimeEndS, lblTimeEndMs})
        c->SetEnabled(e.chTimeEnd);

    const bool tags = mp3 || extract;
    cbTagSettings->SetEnabled(tags);
    // The fields open only for "Add custom metadata". Their contents stay in the model in the
    // other modes, so switching back shows them again.
    const bool customTags = tags && TagPanel.Mode == engine::tmAddCustom;
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{edTagArtist, edTagAlbum, edTagTitle, cbTagYear,
                                                                  cbTagGenres, meTagComment, lblTagComment, btnTagFileName,
                                                                  chTagAutoNumbering, chTagAddEncoderInfo, cbMP3TagsToWrite})
        c->SetEnabled(customTags);
    // The picture buttons are linked to these actions and follow them. Paste also needs
    // bTagCopied, since without a copy there is nothing to put in.
    actTagCopy->SetEnabled(customTags);
    actTagClear->SetEnabled(customTags);
    actTagPaste->SetEnabled(customTags && bTagCopied);
    // With auto numbering on, the typed track numbers are locked, though the other fields remain
    // open.
    const bool trackNo = customTags && !TagPanel.chTagAutoNumbering;
    edTagTrackNo->SetEnabled(trackNo);
    edTagTrackNo2->SetEnabled(trackNo);
    fpTag->SetVisible(tags);
    // The mode is repeated in the header so it can be read while the panel is folded, as it is at
    // the start.
    fpTag->SetCaption(Strings()->Main.cpTag + QStringLiteral(" - ") + cbTagSettings->Text());
    // Must stay at the end, because it picks each box's colour by the enabled state set above.
    SetBoxColors();
}

// The system fills a disabled box with the box's own colour: left white, it would look as if it took input.
void TFormMain::SetBoxColors() {
    if (!FSettingsBuilt) return;
    vcl::TCustomStyleServices* style = vcl::StyleServices();
    // The boxes that take typed text. Drop-down lists are not among them, and a new edit, spin or
    // editable combo has to be added here to get its disabled colour.
    for (vcl::TWinControl* box : std::initializer_list<vcl::TWinControl*>{
             cbOutDir, cbAudioBitrate, cbAudioSampling, spedAudioLowpass, spedTimeStartH, spedTimeStartM, spedTimeStartS,
             spedTimeStartMs, spedTimeEndH, spedTimeEndM, spedTimeEndS, spedTimeEndMs, edTagArtist, edTagAlbum,
             edTagTitle, edTagTrackNo, edTagTrackNo2, meTagComment, cbTagYear, cbTagGenres})
        box->SetColor(style->GetStyleColor(box->Enabled() ? vcl::scEdit : vcl::scEditDisabled));
}

// Disabling a panel blocks the controls on it without changing their own enabled states, so what
// ApplyPanelRules decided is still in place when EnableFlipPanels lets them go.
void TFormMain::DisableFlipPanels() {
    for (controls::TKWRgFlipPanel* f : {fpOutput, fpProfile, fpAudio, fpAdditional, fpTag}) f->SetEnabled(false);
}

// There is no counting: one call ends the lock, however many times DisableFlipPanels was called
// before.
void TFormMain::EnableFlipPanels() {
    for (controls::TKWRgFlipPanel* f : {fpOutput, fpProfile, fpAudio, fpAdditional, fpTag}) f->SetEnabled(true);
}

// For index 4, "Custom", the header shows the typed folder itself, trimmed; for the other modes
// the name of the mode says enough.
void TFormMain::UpdateOutputPanelRightCaption() {
    fpOutput->SetRightCaption(cbOutDirMode->ItemIndex() == 4 ? rtl::Trim(cbOutDir->Text()) : cbOutDirMode->Text());
}

void TFormMain::UpdateAudioPanelRightCaption() { fpAudio->SetRightCaption(cbOutputFormat->Text()); }

// ---- folding ------------------------------------------------------------------------------------------

// The panels of the column in their fixed order, whatever folding did to their places.
void TFormMain::RealignNav() {
    if (!FSettingsBuilt) return;
    // Children of a scrolled box are placed relative to its visible part. With the bar at 50 the
    // first panel belongs at -50; starting from 0 would shift the whole column.
    int top = -sboxNav->VertScrollBar()->Position();
    for (controls::TKWRgFlipPanel* f : {fpOutput, fpProfile, fpAudio, fpAdditional}) {
        f->SetTop(top);
        // Top-aligned panels are stacked by their Top values, so these must keep rising. A hidden
        // panel still counts 1 pixel, which preserves its place in the order for when it is shown
        // again.
        top += f->Visible() ? f->Height() : 1;
    }
    sboxNav->Realign();
}

// Runs when any of the five panels folds or unfolds. Unfolding moves panels, so their order is
// restored first, and then the states are noted.
void TFormMain::fpChange(rtl::TObject*) {
    RealignNav();
    // Removes the highlight that the editable folder box may show over its text after being
    // resized or shown again.
    cbOutDir->SetSelLength(0);
    controls::TKWRgFlipPanel* panels[] = {fpOutput, fpProfile, fpAudio, fpAdditional, fpTag};
    // All five states are stored again on each event, including those of panels that didn't
    // change. ApplySavedPanels has to allow for that, and it uses the same order of panels.
    for (int i = 0; i < 5; ++i) PanelExpanded[i] = panels[i]->Expanded();
}

// Concerns the four panels of the column; the metadata panel keeps its state.
void TFormMain::actPanelsExpandExecute(rtl::TObject*) {
    for (controls::TKWRgFlipPanel* f : {fpOutput, fpProfile, fpAudio, fpAdditional}) f->SetExpanded(true);
    cbOutDir->SetSelLength(0);
    InitControls();
}

void TFormMain::actPanelsCollapseExecute(rtl::TObject*) {
    for (controls::TKWRgFlipPanel* f : {fpOutput, fpProfile, fpAudio, fpAdditional}) f->SetExpanded(false);
    InitControls();
}

void TFormMain::ShowOnlyPanel(controls::TKWRgFlipPanel* Panel) {
    // The navigation bar's expander unfolds the column.
    if (bRightPanelCollapsed) RightPanelCollapsed();
    // A panel outside these four, or null, would match none of them and so fold the whole column.
    for (controls::TKWRgFlipPanel* f : {fpOutput, fpProfile, fpAudio, fpAdditional}) f->SetExpanded(f == Panel);
    InitControls();
    RealignNav();
}

// The last branch catches any sender that is not one of the first three, not just the action for
// the additional settings.
void TFormMain::actPanelsShowExecute(rtl::TObject* Sender) {
    ShowOnlyPanel(Sender == actPanels_ShowOutput    ? fpOutput
                  : Sender == actPanels_ShowProfile ? fpProfile
                  : Sender == actPanels_ShowAudio   ? fpAudio
                                                    : fpAdditional);
}

// In spite of its name it does nothing but click the expander. ShowOnlyPanel calls it while the
// column is folded, to get it open.
void TFormMain::RightPanelCollapsed() { spbtnExpander->Click(); }

void TFormMain::actShowHideSettingsPanelExecute(rtl::TObject*) {
    // The flag is turned before anything else because FitNavColumn, called below when unfolding,
    // returns without effect as long as it says folded.
    bRightPanelCollapsed = !bRightPanelCollapsed;
    const bool folded = bRightPanelCollapsed;
    // Hiding the panels keeps their expanded states, so the column comes back as it was.
    for (controls::TKWRgFlipPanel* f : {fpOutput, fpProfile, fpAudio, fpAdditional}) f->SetVisible(!folded);
    spMain->SetVisible(!folded);
    if (folded) {
        pnNav->SetWidth(NavFoldedWidth);
        actShowHideSettingsPanel->SetHint(Strings()->Main.actShowSettingsPanel);
    } else {
        UpdateNavButtons(); // the bar's unfolded buttons, measured for the width
        // Unfolding starts from the designed width or what the bar needs, whichever is larger; a
        // width dragged before the folding is not restored.
        FitNavColumn(NavWidth);
        // The splitter goes back to the left of the column.
        spMain->SetLeft(pnNav->Left() - spMain->Width());
        actShowHideSettingsPanel->SetHint(Strings()->Main.actHideSettingsPanel);
        // A first placement, so the controls look right at once. The timer enabled below then
        // calls FixControlPos, which sets the final sizes when the new layout has settled.
        btnBrowseOutDir->SetBounds(cbOutDir->Left() + cbOutDir->Width(), btnBrowseOutDir->Top(), 26, btnBrowseOutDir->Height());
        cbProfileNew->SetWidth(fpProfile->Width() - cbProfileNew->Left() - 14);
        tmFixControlPos->SetEnabled(true);
    }
    // The buttons are updated for the width the column has now, folded or not. In the unfolding
    // case this is the second call, as the first one came before the width was known.
    UpdateNavButtons();
    RealignNav();
    cbProfileNew->SetItemHeight(36);
    cbOutDir->SetSelLength(0);
}

void TFormMain::FitNavColumn(int AtLeast) {
    // Needs both the panels and the bars, because it measures tbNav and sets pnNav. A folded
    // column must keep its narrow strip.
    if (!FSettingsBuilt || !FBarsBuilt || bRightPanelCollapsed) return;
    // The designed width holds the bar's buttons in the designed fonts only; in wider ones (another system's
    // face, a style's, a language's longer texts) the chevron or the menu-bar look's second row would take
    // some at the window's own size.
    vcl::TPoint base, oneRow;
    int lines = 0;
    tbNav->View()->LayoutViewers(false, bars::tbvoHorizontal, 0, 0, 0, base, oneRow, lines);
    // The button row is measured as client width, so the frames of the three nested controls are
    // added to it. With a row of 400 and frames of 4 the column becomes 404; a row of 300 leaves
    // it at the designed 382.
    const int frames = (tbNav->Width() - tbNav->ClientWidth()) + (dockNav->Width() - dockNav->ClientWidth()) +
                       (pnNav->Width() - pnNav->ClientWidth());
    pnNav->SetWidth(std::max<int>(AtLeast, oneRow.X + frames));
    // Read back from the control instead of storing the wish, since this value is compared with
    // the real width later.
    FNavFitWidth = pnNav->Width();
}

// A width equal to FNavFitWidth is taken as untouched by the user. With 404 remembered, a column
// still at 404 is measured again from 382, while one at 450 is measured with 450 as its minimum.
void TFormMain::RefitNavColumn() {
    // A width the user dragged is kept at least; one the bar's fit chose narrows again with shorter texts.
    FitNavColumn(pnNav->Width() == FNavFitWidth ? NavWidth : pnNav->Width());
}

void TFormMain::tmFixControlPosTimer(rtl::TObject*) {
    // Switched off first, because a timer goes on firing otherwise and would repeat the placement
    // every 100 ms.
    tmFixControlPos->SetEnabled(false);
    FixControlPos();
}

void TFormMain::FixControlPos() {
    // The folder and its browse button together fill the panel less the margins.
    cbOutDir->SetBounds(14, cbOutDir->Top(), fpOutput->Width() - 28 - btnBrowseOutDir->Width(), cbOutDir->Height());
    // Uses the width just set, so it must follow that line. For a panel of 364 the box gets 364 -
    // 28 - 26 = 310, ends at 324, and the button fills 324 to 350, leaving 14 at the right.
    btnBrowseOutDir->SetLeft(cbOutDir->Left() + cbOutDir->Width());
    cbProfileNew->SetBounds(10, cbProfileNew->Top(), fpProfile->Width() - 20, cbProfileNew->Height());
    // The items are drawn by the program over the full width, so the closed box needs a complete
    // redraw after a change of size.
    cbProfileNew->Invalidate();
}

// ---- other handlers -----------------------------------------------------------------------------------

void TFormMain::tbAudioVolumeChange(rtl::TObject*) {
    // The position is rounded to a whole percent before use, so the model and the label agree: 150
    // is stored as 150 and shown as 1.50x.
    const int percent = int(std::lround(tbAudioVolume->Position()));
    // PanelsFromModels calls this just to renew the label; the model is then the source and must
    // not be written.
    if (!bUpdatingControls) EncoderPanel.tbAudioVolume.SetPosition(percent);
    lblAudioVolumeInfo->SetCaption(QString::number(percent / 100.0, 'f', 2) + u'x');
    // Paints at once instead of waiting for the next paint message, so the number keeps up while
    // the slider is dragged.
    lblAudioVolumeInfo->Repaint();
}

void TFormMain::btnBitrateInfoClick(rtl::TObject*) {
    // With no file set, or one that doesn't exist, the click has no effect.
    const String file = engine::AppParams.AudioBitratesFile;
    if (!file.isEmpty() && rtl::FileExists(file)) engine::ShellOpen(file, Handle());
}

void TFormMain::btnTagFileNameClick(rtl::TObject*) {
    edTagTitle->SetText(QStringLiteral("<FILE_NAME>"));
    // The model is also set directly, so it is right even if the box's change event was ignored.
    // The text is a placeholder and goes into the title as it stands.
    TagPanel.edTagTitle = edTagTitle->Text();
}

void TFormMain::cbOutDirChange(rtl::TObject* Sender) {
    // The model comes first. This call returns early while the program itself is filling the
    // controls, but the header below is renewed in that case too.
    PanelControlChange(Sender);
    UpdateOutputPanelRightCaption();
}

void TFormMain::actBrowseOutDirExecute(rtl::TObject*) {
    const String text = cbOutDir->Text();
    // A typed folder that doesn't exist can't be opened as a start, so the program's folder takes
    // its place.
    const String start = rtl::DirectoryExists(text) ? text : engine::GetProgramDir();
    String folder;
    // If no picker is set or the user cancels, the box and the model both stay as they were.
    if (!PickOutDir || !PickOutDir(start, folder)) return;
    // The box and the model are both written, so neither depends on the other's event, and
    // InitControls then works with the new folder.
    cbOutDir->SetText(folder);
    EncoderPanel.cbOutDir.SetText(folder);
    InitControls();
}

void TFormMain::actExploreOutDirExecute(rtl::TObject*) {
    const String text = cbOutDir->Text();
    // The typed folder is opened if it exists; otherwise the program's own folder is shown, so the
    // click still has a result.
    engine::ShellOpen(rtl::DirectoryExists(text) ? text : engine::GetProgramDir(), Handle());
}

// ---- the profile combo --------------------------------------------------------------------------------

void TFormMain::GetProfiles() {
    const engine::TAppParams& p = engine::AppParams;
    // The whole profile state is replaced, its chosen index included, so indexes taken from the
    // earlier list are no longer valid after this.
    Profiles = engine::GetProfiles(engine::ProfilesFolders(p), p.LastProfileFile, EncoderPanel.Texts);
    // A file left out of the list is named once, however often the list is made again.
    for (const String& skipped : Profiles.Skipped) {
        if (ProfilesNamed.contains(skipped)) continue;
        ProfilesNamed.insert(skipped);
        // A file name may contain control characters, which would act on the terminal if printed
        // raw; they are escaped first.
        std::fprintf(stderr, "Tunewright: %s\n", rtl::Native(engine::EscapeControlChars(skipped)).constData());
    }
    const bool was = bUpdatingControls;
    bUpdatingControls = true;
    SetItems(cbProfileNew, Profiles.Items);
    // Chosen again even if the items were the same, because the new Profiles may name another
    // item. The colour set next depends on this index, so it has to come after.
    cbProfileNew->SetItemIndex(Profiles.ItemIndex);
    SetProfileComboColor();
    cbProfileNew->Invalidate();
    bUpdatingControls = was;
}

void TFormMain::SaveProfileAs(const String& FileName) {
    const engine::TAppParams& p = engine::AppParams;
    // The cast to int comes before the subtraction, so a short list gives a negative number
    // instead of a wrapped unsigned one: three entries give "-997". The list is the one from
    // before this save.
    engine::SaveProfile(EncoderPanel, FileName, QStringLiteral("user"), QString::number(int(Profiles.List.size()) - 1000));
    const String folder = rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFileDir(FileName));
    // A file saved outside the profile folders won't appear in the list, so there is nothing to
    // refresh. The trailing delimiter is removed above so that the two spellings of a folder
    // compare equal.
    if (!engine::ProfilesFolders(p).contains(folder)) return;
    GetProfiles();
    const bool was = bUpdatingControls;
    // Choosing the new entry must not count as the user's choice: cbProfileNewChange would load
    // the profile that has just been saved.
    bUpdatingControls = true;
    Profiles.ItemIndex = engine::FindProfileItem(Profiles, rtl::ExtractFileName(FileName));
    cbProfileNew->SetItemIndex(Profiles.ItemIndex);
    bUpdatingControls = was;
}

void TFormMain::ApplySavedPanels() {
    controls::TKWRgFlipPanel* panels[] = {fpOutput, fpProfile, fpAudio, fpAdditional, fpTag};
    const bool was = bUpdatingControls;
    bUpdatingControls = true;
    bool expanded[5];
    // A copy is needed because unfolding a panel runs fpChange, which writes the present states of
    // all five panels into PanelExpanded. Reading from the member in the loop would lose the saved
    // states of the panels not yet reached.
    std::copy(std::begin(PanelExpanded), std::end(PanelExpanded), expanded);
    for (int i = 0; i < 5; ++i) panels[i]->SetExpanded(expanded[i]);
    // A stored number with no matching item is left out, and the box keeps its present choice.
    if (AfterConversion >= 0 && AfterConversion < cbAfterConversion->Items()->Count())
        cbAfterConversion->SetItemIndex(AfterConversion);
    bUpdatingControls = was;
    // The saved fold: the column starts unfolded, so the action folds it.
    if (bRightPanelCollapsed) {
        // The action flips this flag, so it is cleared first: false turns to true and the column
        // folds. Left at true, the action would unfold a column that is already open.
        bRightPanelCollapsed = false;
        actShowHideSettingsPanel->Execute();
    }
}

void TFormMain::actLoadSelectedProfileExecute(rtl::TObject*) {
    String file;
    // ProfileForItem decides what the entry stands for and gives the path in file, which is used
    // for pcFile. The two loading cases go on to InitControls; the defaults are left wholly to
    // their own action, and an entry that stands for nothing changes nothing.
    switch (engine::ProfileForItem(Profiles, cbProfileNew->ItemIndex(), file)) {
    case engine::pcNothing:
        return;
    case engine::pcLastSession:
        engine::LoadProfile(EncoderPanel, engine::AppParams.LastProfileFile);
        break;
    case engine::pcDefaults:
        actSetDefaultEncoderSettings->Execute();
        return;
    case engine::pcFile:
        engine::LoadProfile(EncoderPanel, file);
        break;
    }
    InitControls();
}

void TFormMain::cbProfileNewChange(rtl::TObject*) {
    // GetProfiles, SaveProfileAs and PanelsFromModels choose items in code, and that must not load
    // a profile.
    if (bUpdatingControls) return;
    // Stored before the loading, because a refresh from the models during it would otherwise set
    // the box back to the earlier entry.
    Profiles.ItemIndex = cbProfileNew->ItemIndex();
    try {
        actLoadSelectedProfileExecute(nullptr);
    } catch (const std::exception&) {
        // an unreadable profile changes nothing
    }
    // Reached after a failed load as well, as the box now shows another entry either way and needs
    // that entry's colour.
    SetProfileComboColor();
    tbAudioVolume->Repaint();
}

void TFormMain::cbProfileNewDrawItem(rtl::TObject*, vcl::TCanvas* C, vcl::TRect& R, int Index, vcl::TOwnerDrawState State,
                                     skins::TSkPaintStage PaintStage, bool& PaintDefault) {
    // The handler is called for more than one stage of painting. Drawing happens in the stage
    // before the control's own, and clearing PaintDefault then keeps the control from drawing over
    // it.
    if (PaintStage != skins::pstPrePaint) return;
    PaintDefault = false;
    const engine::TAppParams& p = engine::AppParams;
    // The same handler draws the rows of the open list and the closed box; odComboBoxEdit marks
    // the latter. The difference decides the look and whether a separating line is drawn.
    const bool listOpen = !State.Contains(vcl::odComboBoxEdit);
    // With nothing chosen the index is -1, and the background is then drawn with an empty text.
    const String text = Index >= 0 && Index < Profiles.Items.size() ? Profiles.Items[Index] : String();
    const engine::TProfileItemLook look =
        engine::GetProfileItemLook(Profiles, Index, text, State.Contains(vcl::odSelected), listOpen, p.StyleName,
                                   p.DarkStyle, EncoderPanel.Texts);
    // The vertical gradient, one line at a time.
    const int h = std::max(1, R.Height());
    for (int y = 0; y < h; ++y) {
        auto mix = [&](int Shift) {
            const int a = (look.GradientFrom >> Shift) & 0xFF, b = (look.GradientTo >> Shift) & 0xFF;
            return (a + (b - a) * y / h) << Shift;
        };
        C->Brush()->SetColor(vcl::TColor(mix(0) | mix(8) | mix(16)));
        C->FillRect(vcl::TRect(R.Left, R.Top + y, R.Right, R.Top + y + 1));
    }
    C->Font()->SetStyle(look.Bold ? vcl::TFontStyles{vcl::fsBold} : vcl::TFontStyles{});
    C->Font()->SetColor(look.TextColor);
    // A solid brush would fill the background behind the letters and cut blocks out of the
    // gradient.
    C->Brush()->SetStyle(vcl::bsClear);
    vcl::TRect tr(R.Left + look.TextLeft, R.Top + look.TextTop, R.Right - 2, R.Bottom - 1);
    // DT_VCENTER works only together with DT_SINGLELINE, so centring applies to the texts that
    // don't wrap; a wrapped text starts at TextTop instead.
    const UINT flags = DT_EXPANDTABS | DT_NOCLIP | DT_LEFT | (look.WordWrap ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER));
    // A single line is centred over the full height of the row, so the offset meant for wrapped
    // text is taken back.
    if (!look.WordWrap) tr.Top = R.Top;
    // Held in a variable because DrawTextW gets a pointer into it, which has to stay valid during
    // the call. The length is passed along with it.
    const std::u16string text16 = look.Text.toStdU16String();
    RECT rc{tr.Left, tr.Top, tr.Right, tr.Bottom};
    DrawTextW(C->Handle(), reinterpret_cast<const WCHAR*>(text16.c_str()), int(text16.size()), &rc, flags);
    // The line separates the rows of the open list; in the closed box it would look like a stray
    // edge at the bottom.
    if (listOpen) {
        C->Pen()->SetColor(look.LineColor);
        C->MoveTo(R.Left, R.Bottom - 1);
        C->LineTo(R.Right, R.Bottom - 1);
    }
    // The closed box's own colour is never set here: a colour set while the box paints blanks it, text and
    // arrow, until something repaints it. SetProfileComboColor gives it before.
}

// The closed box's colour before it paints, as its item is drawn: highlighted while the box has the focus.
void TFormMain::SetProfileComboColor() {
    const engine::TAppParams& p = engine::AppParams;
    // Nothing chosen gives -1, which the next line turns into an empty text, just as the draw
    // handler does, so both ask for the look of the same item.
    const int i = cbProfileNew->ItemIndex();
    const String text = i >= 0 && i < Profiles.Items.size() ? Profiles.Items[i] : String();
    // The focus stands for the selected state here. Since the focus handlers of the box call this
    // function, the colour changes as soon as the focus comes or goes.
    const bool highlighted = cbProfileNew->Focused();
    cbProfileNew->SetColor(engine::GetProfileItemLook(Profiles, i, text, highlighted, false, p.StyleName, p.DarkStyle,
                                                      EncoderPanel.Texts)
                               .Background);
}

} // namespace shell
