/*
 * Shows what is known about one media file on three pages and can turn it into a text report. The
 * constructor builds the controls, and FormCreate applies fonts, language, saved size and colours.
 * UpdateList is the centre: it empties the window, fills the labels and the stream grid from the
 * file info it is given, then probes the file for the tree page. GetInfoAsText reads the file info
 * again but takes many values from the labels, grid and memos, so UpdateList must have run for the
 * same file first. The colouring handlers find a row's class in a hidden tree column or in the
 * stream's text. Window size and page go to the ini file at close.
 */
#include "app/shell/FormFileInfo.h"

#include "app/engine/Analysis.h"
#include "app/engine/Procs.h"
#include "app/engine/ProcsControls.h"
#include "app/engine/StyleColors.h"
#include "app/engine/ToolsReport.h"
#include "app/shell/AppStrings.h"
#include "app/shell/ButtonStyles.h"
#include "app/shell/FormCheckUpdate.h"
#include "app/shell/GridFont.h"
#include "app/shell/Settings.h"
#include "app/shell/VisualStyles.h"
#include "base/Colors.h"
#include "base/HashCRC32.h"
#include "base/MemIniFile.h"
#include "base/Strings.h"
#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "rtl/SaveFile.h"
#include "vcl/Clipbrd.h"

#include <array>

namespace shell {

namespace {

// The client width the layout is reckoned in: the Close button's place and the largest window
// width (640 + 300 = 940) derive from it.
constexpr int DesignWidth = 640;
// 300 * 1024 * 1024. A checksum needs the whole file read, so a larger file gets no CRC line in
// the report; one of exactly this size still does.
constexpr int64_t MaxCrcFileSize = 314572800; // 300 MiB
const String Separator = String(71, QLatin1Char('-'));

String Grouped(int64_t Value) {
    return base::GroupDigits(Value, u' ');
}

vcl::TLabel* NewLabel(vcl::TForm* Form, vcl::TWinControl* Parent, int Left, int Top) {
    auto* l = new vcl::TLabel(Form);
    l->SetParent(Parent);
    l->SetLeft(Left);
    l->SetTop(Top);
    return l;
}

// Height counts for panels aligned to the top or bottom; with alClient the parent decides, so the
// 100 passed for the data streams panel has no lasting effect.
vcl::TPanel* NewPanel(vcl::TForm* Form, vcl::TWinControl* Parent, vcl::TAlign Align, int Height) {
    auto* p = new vcl::TPanel(Form);
    p->SetParent(Parent);
    p->SetAlign(Align);
    p->SetHeight(Height);
    p->SetBevelOuter(vcl::bvNone);
    return p;
}

// A captioned frame: a flat header strip whose colours, the caption's too, follow the style
// (SetStyleColors), and no collapse button.
controls::TRgHeaderPanel* NewHeaderPanel(vcl::TForm* Form, vcl::TWinControl* Parent) {
    auto* p = new controls::TRgHeaderPanel(Form);
    p->SetParent(Parent);
    p->SetAlign(vcl::alClient);
    p->SetHeaderStyle(controls::psFlat);
    p->SetOptions({});
    return p;
}

vcl::TAction* NewAction(TFormFileInfo* Form, vcl::TActionList* List, const char16_t* Caption,
                        void (TFormFileInfo::*Handler)(rtl::TObject*)) {
    auto* a = new vcl::TAction(Form);
    a->SetActionList(List);
    a->SetCaption(String::fromUtf16(Caption));
    a->SetOnExecute(rtl::TNotifyEvent(Form, Handler));
    return a;
}

// The twelve audio values of one stream in the labels' order, as the window and the report show them.
constexpr int AudioValueCount = 12;
using TAudioTexts = std::array<String, AudioValueCount>;
// These values index TAudioTexts and, through FAudioLabels, the label pairs, so their order must
// match the audio label table in the constructor. A new value needs a new entry here, in
// AudioValueCount, in that table and in AudioTexts.
enum { avCodec, avProfile, avBitrate, avChannels, avSamplingRate, avBitsPerSample, avFrames, avVideoDelay,
       avLanguage, avStreamSize, avEncodedLibrary, avStreamIndex };

// A bitrate, sampling rate or sample size of 0 counts as unknown and leaves its text empty, while
// channels, frames, delay and index are written even when 0. UpdateList asks for the codec ID, the
// report does not.
TAudioTexts AudioTexts(const engine::TAudioStreamInfo& a, bool WithCodecId) {
    TAudioTexts t;
    t[avCodec] = a.Codec;
    // Codec "AAC" with ID "mp4a-40-2" becomes "AAC (ID: mp4a-40-2)".
    if (WithCodecId && !a.CodecID.isEmpty()) t[avCodec] += QStringLiteral(" (ID: ") + a.CodecID + QStringLiteral(")");
    t[avProfile] = a.Profile;
    if (a.Bitrate != 0) t[avBitrate] = Grouped(a.Bitrate) + QStringLiteral(" kbit/s  ") + a.BitrateMode;
    t[avChannels] = QString::number(a.Channels);
    if (a.SamplingRate != 0) t[avSamplingRate] = Grouped(a.SamplingRate) + QStringLiteral(" Hz");
    if (a.BitsPerSample != 0) t[avBitsPerSample] = QString::number(a.BitsPerSample);
    t[avFrames] = QStringLiteral("~ ") + Grouped(a.Frames);
    t[avVideoDelay] = QString::number(a.VideoDelay) + QStringLiteral(" ms");
    t[avLanguage] = a.Language;
    // An empty size and the text "0" both mean no size, and then the percentage is dropped too.
    // Otherwise it follows in brackets, as in "5 MB (4%)".
    if (!a.StreamSizeStr.isEmpty() && a.StreamSizeStr != QStringLiteral("0"))
        t[avStreamSize] =
            a.StreamSizeStr + QStringLiteral(" (") + QString::number(a.StreamSizeInPercent) + QStringLiteral("%)");
    t[avEncodedLibrary] = a.EncodedLibrary;
    t[avStreamIndex] = QString::number(a.StreamIndex);
    return t;
}

// Gives a stream's rows in the tree their class. A type other than the three named ones falls to
// ficOther instead of being refused.
int StreamClass(engine::TFFStreamType Type) {
    switch (Type) {
    case engine::ffstAudio: return ficAudio;
    case engine::ffstVideo: return ficVideo;
    case engine::ffstSubtitle: return ficSubtitle;
    default: return ficOther;
    }
}

} // namespace

// Classes count from 1 and the table from 0, so class 2 reads Table[1], the audio pair. The order
// of the table therefore has to follow the class numbers.
vcl::TColor FileInfoClassColor(int RowClass, bool Dark) {
    struct TPair { vcl::TColor Light, Dark; };
    static const TPair Table[] = {
        {RGB(255, 250, 205), RGB(73, 67, 44)},   // format
        {RGB(213, 234, 220), RGB(45, 72, 52)},   // audio
        {RGB(255, 221, 221), RGB(71, 46, 46)},   // video
        {RGB(214, 224, 237), RGB(44, 55, 73)},   // chapters
        {RGB(235, 223, 236), RGB(69, 43, 74)},   // subtitle
    };
    // Classes outside the table give clNone, which keeps the index within its five rows.
    if (RowClass < 1 || RowClass > 5) return vcl::clNone;
    return Dark ? Table[RowClass - 1].Dark : Table[RowClass - 1].Light;
}

// Splits at the second colon, because the stream number contains the first: "Stream #0:1: Audio:
// aac" gives "Stream #0:1" and "Audio: aac". With fewer than two colons the number is empty and
// the whole trimmed line becomes the details. ngFFmpegCellColoring relies on the details starting
// with the stream's kind.
void SplitStreamLine(const String& Line, String& StreamNo, String& Details) {
    const int first = Line.indexOf(QLatin1Char(':'));
    const int second = first < 0 ? -1 : Line.indexOf(QLatin1Char(':'), first + 1);
    if (second < 0) {
        StreamNo.clear();
        Details = Line.trimmed();
        return;
    }
    StreamNo = Line.left(second).trimmed();
    Details = Line.mid(second + 1).trimmed();
}

// Creates the controls and sets their places. The describing labels stay without captions until
// SetLang, and the value labels until UpdateList. Controls are created with the form as owner,
// which frees them, so there is no deleting here.
TFormFileInfo::TFormFileInfo(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetFormStyle(vcl::fsStayOnTop);
    SetPosition(vcl::poOwnerFormCenter);
    SetBorderIcons(vcl::TBorderIcons{vcl::biSystemMenu});
    SetClientWidth(DesignWidth);
    SetClientHeight(660);
    SetCaption(QStringLiteral("File info"));

    // top strip: name and folder
    auto* top = NewPanel(this, this, vcl::alTop, 48);
    lblFileNameDesc = NewLabel(this, top, 8, 6);
    lblDirectoryDesc = NewLabel(this, top, 8, 26);
    lblFileName = new components::TKwpLinkLabel(this);
    lblFileName->SetParent(top);
    lblFileName->SetBounds(100, 6, 520, 16);
    lblDirectory = new components::TKwpLinkLabel(this);
    lblDirectory->SetParent(top);
    lblDirectory->SetBounds(100, 26, 520, 16);

    // general values
    pnGeneralInfoBg = NewPanel(this, this, vcl::alTop, 170);
    // Panels aligned to the same edge are ordered by their position. Setting Top to the end of the
    // 48 high name strip places this panel under it, not above it.
    pnGeneralInfoBg->SetTop(top->Top() + top->Height()); // below the top strip
    pnGeneralInfo = NewHeaderPanel(this, pnGeneralInfoBg);
    // Each entry holds the addresses of two label members, the description and its value, so the
    // loop below can create the labels and store them in the form.
    vcl::TLabel** general[][2] = {{&lblFileSizeDesc, &lblFileSize},
                                  {&lblDurationDesc, &lblDuration},
                                  {&lblOverallBitrateDesc, &lblOverallBitrate},
                                  {&lblFormatDesc, &lblFormat},
                                  {&lblEncodedApplicationDesc, &lblEncodedApplication},
                                  {&lblNumberOfDataStreamsDesc, &lblNumberOfDataStreams},
                                  {&lblNumberOfAudioStreamsDesc, &lblNumberOfAudioStreams}};
    // Rows are 19 apart from 28 down, below the header: the seventh starts at 28 + 6 * 19 = 142,
    // inside the 170 high panel.
    int y = 28;
    for (auto& pair : general) {
        *pair[0] = NewLabel(this, pnGeneralInfo, 12, y);
        *pair[1] = NewLabel(this, pnGeneralInfo, 200, y);
        y += 19;
    }

    // bottom strip
    pnBottom = new components::TKwpPanel(this);
    pnBottom->SetParent(this);
    pnBottom->SetAlign(vcl::alBottom);
    pnBottom->SetHeight(40);
    Actions = new vcl::TActionList(this);
    actCopyToClipboard = NewAction(this, Actions, u"Copy", &TFormFileInfo::actCopyToClipboardExecute);
    actSave = NewAction(this, Actions, u"Save...", &TFormFileInfo::actSaveExecute);
    actClose = NewAction(this, Actions, u"Close", &TFormFileInfo::actCloseExecute);
    actEsc = NewAction(this, Actions, u"", &TFormFileInfo::actCloseExecute);
    // Esc runs the same handler as Close through a separate action without a button.
    actEsc->SetShortCut(VK_ESCAPE);
    // The step of 116 is a button's 110 plus a gap of 6, which gives 8, 124 and 240. Close is
    // moved out of this row afterwards.
    int left = 8;
    for (auto [button, action] : {std::pair{&btnCopy, actCopyToClipboard}, std::pair{&btnSave, actSave},
                                  std::pair{&btnClose, actClose}}) {
        *button = new components::TKwpPngButton(this);
        (*button)->SetParent(pnBottom);
        (*button)->SetBounds(left, 7, 110, 26);
        (*button)->SetAction(action);
        left += 116;
    }
    // 640 - 8 - 110 = 522 leaves a margin of 8 on the right. The right anchor without a left one
    // keeps that margin when the window is widened.
    btnClose->SetLeft(DesignWidth - 8 - 110);
    btnClose->SetAnchors(vcl::TAnchors{vcl::akTop, vcl::akRight});

    // pages
    pc = new controls::TRgPageControl6(this);
    pc->SetParent(this);
    pc->SetAlign(vcl::alClient);
    // Three fixed pages: none can be closed, listed apart or dragged to another place.
    pc->SetVisibleButtons(controls::TRgPageControlButtons{});
    pc->SetTabMoving(false);
    // The tabs' own look: bold captions, wide tabs, a strip a little lower than the control's default.
    vcl::TFont tabFont;
    tabFont.SetName(QStringLiteral("Segoe UI"));
    // A negative height counts the characters' height without the leading: 12 pixels at 96 dpi are
    // 12 * 72 / 96 = 9 points.
    tabFont.SetHeight(-12);
    tabFont.SetStyle(vcl::TFontStyles{vcl::fsBold});
    pc->SetTabFont(&tabFont);
    pc->TabPadding()->SetBounds(20, 2, 20, 1);
    pc->SetTabsHeight(18);
    auto newSheet = [this](const char16_t* Caption) {
        auto* s = new controls::TRgPageSheet6(this);
        s->SetParent(pc);
        s->SetCaption(String::fromUtf16(Caption));
        return s;
    };
    tsBasic = newSheet(u"Basic info");
    tsMediaInfo = newSheet(u"MediaInfo");
    tsFFprobe = newSheet(u"FFprobe");

    pnStreamsInfo = NewPanel(this, tsBasic, vcl::alTop, 280);
    pnAudioStream = NewHeaderPanel(this, pnStreamsInfo);
    cbAudioStreamNo = new vcl::TComboBox(this);
    cbAudioStreamNo->SetParent(pnAudioStream);
    // A pure list lets the user choose but not type, so ItemIndex + 1 is the stream number, or 0
    // when nothing is chosen.
    cbAudioStreamNo->SetStyle(vcl::csDropDownList);
    cbAudioStreamNo->SetBounds(200, 2, 60, 20);
    // Filling the list may raise this event too; UpdateList sets bUpdatingControls meanwhile so
    // that the handler ignores it.
    cbAudioStreamNo->OnChange = rtl::TNotifyEvent(this, &TFormFileInfo::cbAudioStreamNoChange);
    vcl::TLabel** audio[][2] = {{&lblAudioCodecDesc, &lblAudioCodec},
                                {&lblAudioProfileDesc, &lblAudioProfile},
                                {&lblAudioBitrateDesc, &lblAudioBitrate},
                                {&lblChannelsDesc, &lblChannels},
                                {&lblSamplingRateDesc, &lblSamplingRate},
                                {&lblBitsPerSampleDesc, &lblBitsPerSample},
                                {&lblAudioFramesDesc, &lblAudioFrames},
                                {&lblVideoDelayDesc, &lblVideoDelay},
                                {&lblAudioLanguageDesc, &lblAudioLanguage},
                                {&lblAudioStreamSizeDesc, &lblAudioStreamSize},
                                {&lblAudioEncodedLibraryDesc, &lblAudioEncodedLibrary},
                                {&lblAudioStreamIndexDesc, &lblAudioStreamIndex}};
    // Twelve rows of 19 from 30 down put the last at 30 + 11 * 19 = 239, within the panel's 280.
    y = 30;
    for (int i = 0; i < 12; ++i) {
        *audio[i][0] = NewLabel(this, pnAudioStream, 12, y);
        *audio[i][1] = NewLabel(this, pnAudioStream, 200, y);
        // Keeps description and value by index, so UpdateList can fill the values and the report
        // can reuse the descriptions, both in the order of the av... constants.
        FAudioLabels[i] = {*audio[i][0], *audio[i][1]};
        y += 19;
    }

    pnDataStreams = NewPanel(this, tsBasic, vcl::alClient, 100);
    lblDataStreams = NewLabel(this, pnDataStreams, 0, 0);
    lblDataStreams->SetAutoSize(false);
    lblDataStreams->SetAlign(vcl::alTop);
    // An opaque label shows its own background, which SetStyleColors sets to the header colour so
    // that it looks like a heading over the grid.
    lblDataStreams->SetTransparent(false);
    ngFFmpeg = new grid::TReportGrid(this);
    ngFFmpeg->SetParent(pnDataStreams);
    ngFFmpeg->SetAlign(vcl::alClient);
    ngFFmpeg->SetOptions({grid::goHeader, grid::goGrid, grid::goSelectFullRow, grid::goMultiSelect});
    colStreamNo = new grid::TRgTextColumn(this);
    colStreamNo->SetWidth(110);
    colStreamNo->SetOptions(colStreamNo->Options().Include(grid::coDisableMoving).Exclude(grid::coEditing));
    colStreamInfo = new grid::TRgTextColumn(this);
    colStreamInfo->SetOptions(
        colStreamInfo->Options().Include(grid::coAutoSize).Include(grid::coDisableMoving).Exclude(grid::coEditing));
    ngFFmpeg->Columns()->AddColumn(colStreamNo);
    ngFFmpeg->Columns()->AddColumn(colStreamInfo);

    meMediaInfo = new vcl::TMemo(this);
    meMediaInfo->SetParent(tsMediaInfo);
    meMediaInfo->SetAlign(vcl::alClient);
    meMediaInfo->SetReadOnly(true);
    meMediaInfo->SetScrollBars(vcl::ssBoth);
    meMediaInfo->SetWordWrap(false);

    ngDetails = new grid::TReportGrid(this);
    ngDetails->SetParent(tsFFprobe);
    ngDetails->SetAlign(vcl::alClient);
    ngDetails->SetOptions({grid::goGrid, grid::goSelectFullRow});
    colTree = new grid::TRgTreeColumn(this);
    colTree->SetOptions(colTree->Options().Include(grid::coAutoSize).Exclude(grid::coEditing));
    // This hidden column carries each tree row's class from FillDetailList to
    // ngDetailsCellColoring. The default 0 stands for a row that keeps the grid's own colour.
    colTypeInt = new grid::TRgNumberColumn(this);
    colTypeInt->SetDefaultValue(QStringLiteral("0"));
    colTypeInt->SetVisible(false);
    ngDetails->Columns()->AddColumn(colTree);
    ngDetails->Columns()->AddColumn(colTypeInt);
    // The cells wear their column's colour as it is now, so a style chosen while a file is shown
    // recolours the rows the class colours leave alone.
    for (grid::TReportGrid* g : {ngFFmpeg, ngDetails})
        for (int i = 0; i < g->Columns()->Count(); ++i) g->Columns()->Item(i)->SetParentCellColor(true);
    // Not shown: it holds the probe's text for the report, where GetInfoAsText reads it as the
    // FFprobe section.
    meDetails = new vcl::TMemo(this);
    meDetails->SetParent(tsFFprobe);
    meDetails->SetVisible(false);

    dlgSave = new vcl::TSaveDialog(this);
    dlgSave->SetDefaultExt(QStringLiteral("txt"));
    dlgSave->SetFilter(QStringLiteral("Text files (*.txt)|*.txt"));
    dlgSave->SetOptions(dlgSave->Options().Include(vcl::ofOverwritePrompt));

    ngDetails->OnCellColoring = grid::TGridCellColoringEvent(this, &TFormFileInfo::ngDetailsCellColoring);
    ngFFmpeg->OnCellColoring = grid::TGridCellColoringEvent(this, &TFormFileInfo::ngFFmpegCellColoring);
    ngDetails->OnCellFormating = grid::TCellFormatingEvent(this, &TFormFileInfo::GridCellFormating);
    ngFFmpeg->OnCellFormating = grid::TCellFormatingEvent(this, &TFormFileInfo::GridCellFormating);

    pc->SetActivePage(tsBasic);
    OnCreate = rtl::TNotifyEvent(this, &TFormFileInfo::FormCreate);
    OnClose = vcl::TCloseEvent(this, &TFormFileInfo::FormClose);
}

// The order matters towards the end: the designed link colours are stored before SetStyleColors
// puts a scheme's colours on the same labels.
void TFormFileInfo::FormCreate(rtl::TObject*) {
    if (!Params->MonospaceFont.Name.isEmpty()) meMediaInfo->Font()->SetName(Params->MonospaceFont.Name);
    if (Params->MonospaceFont.Size > 0) meMediaInfo->Font()->SetSize(Params->MonospaceFont.Size);
    Constraints()->SetMinWidth(560);
    Constraints()->SetMinHeight(620);
    Constraints()->SetMaxWidth(DesignWidth + 300);
    for (auto* l : {lblFileName, lblDirectory}) components::SetLinkLabelFonts(l, QStringLiteral("Segoe UI"), 9);
    for (auto* g : {ngFFmpeg, ngDetails}) SetGridFont(g, QStringLiteral("Segoe UI"), 8);
    if (AppStrings) SetLang(*AppStrings);
    ClearAll();
    // the designed link colours are the system style's
    auto& windows = engine::StyleColorSchemes[engine::WindowsSchemeIndex];
    // Has to happen before the SetStyleColors call below; read later, the labels could already
    // wear another style's colours, and these would be recorded as the system style's.
    windows.LinkNormalColor = lblFileName->FontNormal()->Color();
    windows.LinkHotColor = lblFileName->FontHot()->Color();
    windows.LinkDisabledColor = lblFileName->FontDisabled()->Color();
    windows.LinkVisitedColor = lblFileName->FontVisitedNormal()->Color();
    windows.LinkVisitedHotColor = lblFileName->FontVisitedHot()->Color();
    // Without an ini file the constructor's size and page stay. FSettings is still set up as long
    // as there is an ini name.
    if (!Params->IniName.isEmpty() && rtl::FileExists(Params->IniName)) LoadSettingsFromIni();
    if (!Params->IniName.isEmpty()) {
        // The callback reads the form's size and active page, so a save has to happen while the
        // form and its pages exist; FormClose does it.
        FSettings = std::make_unique<TSettingsFile>(
            Params->IniName, [this](base::TKwpMemIniFile& Ini) { WriteSettings(Ini); });
        try {
            FSettings->Start();
        } catch (const std::exception&) {
            FSettings.reset(); // not read: not written
        }
    }
    SetStyleColors(Params->StyleName);
}

// The Close button and Esc both go through Close, so settings are saved here once for either way.
// The close action is left as it came.
void TFormFileInfo::FormClose(rtl::TObject*, vcl::TCloseAction&) {
    SaveSettingsToIni();
}

void TFormFileInfo::actCloseExecute(rtl::TObject*) {
    Close();
}

// Clears the values but not their descriptions, which keep the language's texts and are needed by
// the report.
void TFormFileInfo::ClearValueLabels() {
    for (auto* l : {lblFileSize, lblDuration, lblOverallBitrate, lblFormat, lblEncodedApplication,
                    lblNumberOfDataStreams, lblNumberOfAudioStreams, lblAudioCodec, lblAudioProfile, lblAudioBitrate,
                    lblChannels, lblSamplingRate, lblBitsPerSample, lblAudioFrames, lblVideoDelay, lblAudioLanguage,
                    lblAudioStreamSize, lblAudioEncodedLibrary, lblAudioStreamIndex})
        l->SetCaption(String());
}

// Leaves the stream list and FFullFileName alone; UpdateList sets both again after calling this.
void TFormFileInfo::ClearAll() {
    meMediaInfo->Lines()->Clear();
    meDetails->Lines()->Clear();
    ngFFmpeg->ClearRows();
    ngDetails->ClearRows();
    for (auto* l : {lblFileName, lblDirectory}) {
        l->SetCaption(String());
        l->SetURL(String());
    }
    ClearValueLabels();
}

String TFormFileInfo::FullFileName() const {
    return FFullFileName; // the name by its bytes: the labels show it as a person reads it
}

// AudioStreamNo counts from 1, and lower values become 1. A number above the count selects nothing
// and leaves the audio values blank: with 2 streams and number 3, the list index becomes -1 and
// the test 2 <= 1 fails. The same happens for a file without audio.
void TFormFileInfo::UpdateList(const engine::TVideoFileInfo& vfi, int AudioStreamNo) {
    if (AudioStreamNo < 1) AudioStreamNo = 1;
    ngDetails->BeginUpdate();
    // the tree repaints again even when a tool run fails
    struct TEndUpdate {
        grid::TReportGrid* Grid;
        ~TEndUpdate() { Grid->EndUpdate(); }
    } endUpdate{ngDetails};
    // Emptying first matters, because the steps below skip what the file lacks: audio values and
    // stream rows of the file shown before would otherwise remain.
    ClearAll();

    // the library's report, without the first run of five blanks of each line
    QStringList lines = vfi.MediaInfoFull.trimmed().split(QStringLiteral("\r\n"));
    // A single piece means there was no CRLF in the report, so it is split at plain line feeds
    // instead. Either way it is joined with CRLF again below.
    if (lines.size() == 1) lines = vfi.MediaInfoFull.trimmed().split(QLatin1Char('\n'));
    for (auto& line : lines) {
        // Removes five blanks once per line. Lines padded to a common column lose the same amount,
        // so their values still line up, only further left. A line without such a run stays as it
        // is.
        const int at = line.indexOf(QStringLiteral("     "));
        if (at >= 0) line.remove(at, 5);
    }
    // Splitting an empty report still yields one empty line, hence the test. The memo then stays
    // empty, and the text report leaves its section out.
    if (!vfi.MediaInfoFull.trimmed().isEmpty()) meMediaInfo->Lines()->SetText(lines.join(QStringLiteral("\r\n")));

    const int n = vfi.NumberOfAudioStreams;
    // Changing the items or the index may raise the list's change event, whose handler would start
    // another UpdateList inside this one.
    bUpdatingControls = true;
    cbAudioStreamNo->Items()->Clear();
    for (int i = 1; i <= n; ++i) cbAudioStreamNo->Items()->Add(QString::number(i));
    cbAudioStreamNo->SetItemIndex(AudioStreamNo - 1 < n ? AudioStreamNo - 1 : -1);
    // With a single stream, or none, there is nothing to choose.
    cbAudioStreamNo->SetEnabled(n > 1);
    bUpdatingControls = false;

    // Shown as the file dialogs show names; the links open the files by their bytes.
    FFullFileName = vfi.FileName;
    lblFileName->SetCaption(engine::ShownFileName(rtl::ExtractFileName(vfi.FileName)));
    lblFileName->SetURL(vfi.FileName);
    lblDirectory->SetCaption(engine::ShownFileName(rtl::ExtractFileDir(vfi.FileName)));
    lblDirectory->SetURL(rtl::ExtractFileDir(vfi.FileName));

    lblFileSize->SetCaption(base::FormatFileSizeText(vfi.FileSize, QStringLiteral(" bytes")).trimmed() +
                            QStringLiteral(" (") + Grouped(vfi.FileSize) + QStringLiteral(" bytes)"));
    lblDuration->SetCaption(vfi.DurationStr);
    lblOverallBitrate->SetCaption(Grouped(vfi.OverallBitrate) + QStringLiteral(" kbit/s"));
    String format = vfi.Format;
    if (!vfi.FormatInfo.isEmpty()) format += QStringLiteral(" (") + vfi.FormatInfo + QStringLiteral(")");
    lblFormat->SetCaption(format);
    lblEncodedApplication->SetCaption(vfi.EncodedApplication);
    lblNumberOfDataStreams->SetCaption(QString::number(vfi.NumberOfDataStreams));
    lblNumberOfAudioStreams->SetCaption(QString::number(n));

    if (AudioStreamNo - 1 <= n - 1) {
        const TAudioTexts t = AudioTexts(vfi.AudioStreams[AudioStreamNo - 1], true);
        for (int i = 0; i < AudioValueCount; ++i) FAudioLabels[i].second->SetCaption(t[i]);
    }

    // The array has fixed slots, of which those marked as existing are shown. Grid rows are
    // therefore numbered without gaps, whatever slot they came from.
    for (const auto& slot : vfi.StreamsStr) {
        if (!slot.StreamExists) continue;
        String no, details;
        SplitStreamLine(slot.Str1, no, details);
        const int row = ngFFmpeg->AddRow();
        ngFFmpeg->GetCell(0, row)->SetAsString(no);
        ngFFmpeg->GetCell(1, row)->SetAsString(details);
    }

    // One probe run serves both uses: its text for the hidden memo and its parsed lists for the
    // tree.
    engine::TFFProbe probe;
    probe.ReadFile(Params->ffprobe, vfi.FileName);
    meDetails->Lines()->SetText(engine::SignedProbeTimes(probe.AsText(QStringLiteral("  "))));
    FillDetailList(probe);
}

// Builds the tree of format, streams and chapters. The lambdas return row numbers, which later
// calls use as parents, and every row also gets a class for its colour.
void TFormFileInfo::FillDetailList(const engine::TFFProbe& Probe) {
    ngDetails->ClearRows();
    auto addRow = [this](int Parent, const String& Text, int Class) {
        int row;
        if (Parent < 0) {
            row = ngDetails->AddRow();
        } else {
            // Adding a child gives no row number here, so it is asked for right afterwards, before
            // another row is added.
            ngDetails->AddChildRow(Parent, grid::crLast);
            row = ngDetails->LastAddedRow();
        }
        ngDetails->GetCell(0, row)->SetAsString(Text);
        ngDetails->GetCell(1, row)->SetAsInteger(Class);
        return row;
    };
    // An empty list adds no branch and returns -1, so a stream without tags does not show an empty
    // "Tags" node. Callers that use the result have to check for -1.
    auto addPairs = [&](int Parent, const char16_t* Caption, const engine::TFFKeyValueList& Pairs, int Class) {
        if (Pairs.empty()) return -1;
        const int node = addRow(Parent, String::fromUtf16(Caption), Class);
        for (const auto& [key, value] : Pairs) addRow(node, key + QStringLiteral(": ") + engine::SignedProbeTimes(value), Class);
        return node;
    };
    // Gives the first value with that key. An optional result keeps a missing key apart from one
    // with an empty value.
    auto valueOf = [](const engine::TFFKeyValueList& Pairs, const char* Key) {
        for (const auto& [key, value] : Pairs)
            if (key == QLatin1String(Key)) return std::optional<String>(value);
        return std::optional<String>();
    };

    const int format = addRow(-1, QStringLiteral("FORMAT"), ficFormat);
    addPairs(format, u"Info", Probe.Format().FFormatInfo, ficFormat);
    addPairs(format, u"Tags", Probe.Format().FFormatTags, ficFormat);
    // The row was added with a plain caption, which stays when the probe named no format, for
    // instance after a failed read.
    if (auto name = valueOf(Probe.Format().FFormatInfo, "format_name"))
        ngDetails->GetCell(0, format)->SetAsString(QStringLiteral("FORMAT - ") + *name);

    const auto& streams = Probe.Streams().FItems;
    // This root appears even without streams, as "STREAMS (0)", whereas the chapters root is left
    // out when there are none.
    const int root = addRow(-1, QStringLiteral("STREAMS (%1)").arg(streams.size()), ficStreams);
    for (size_t i = 0; i < streams.size(); ++i) {
        const auto& s = *streams[i];
        const int cls = StreamClass(s.FStreamType);
        // Numbers count from 1, and type and codec follow where known: "Stream 1 - video - h264".
        String text = QStringLiteral("Stream %1").arg(i + 1);
        if (auto type = valueOf(s.FStreamInfo, "codec_type")) text += QStringLiteral(" - ") + *type;
        if (auto codec = valueOf(s.FStreamInfo, "codec_name")) text += QStringLiteral(" - ") + *codec;
        const int node = addRow(root, text, cls);
        addPairs(node, u"Info", s.FStreamInfo, cls);
        const int disposition = addPairs(node, u"Disposition", s.FStreamDisposition, cls);
        // Starts folded, so its list of flags does not push the tags out of sight; -1 means there
        // was no such branch.
        if (disposition >= 0) ngDetails->SetExpanded(disposition, false);
        addPairs(node, u"Tags", s.FStreamTags, cls);
    }

    const auto& chapters = Probe.Chapters().FItems;
    if (!chapters.empty()) {
        const int croot = addRow(-1, QStringLiteral("CHAPTERS %1").arg(chapters.size()), ficChapters);
        for (size_t i = 0; i < chapters.size(); ++i) {
            const int node = addRow(croot, QStringLiteral("Chapter %1").arg(i + 1), ficChapters);
            addPairs(node, u"Info", chapters[i]->FChapterInfo, ficChapters);
            addPairs(node, u"Tags", chapters[i]->FChapterTags, ficChapters);
        }
    }
}

// Puts the report together from two sources. File size and audio values come from reading the file
// again, while the other general values, the stream rows and the tool texts come from the window.
// Descriptions are taken from the labels, so the report speaks the window's language.
String TFormFileInfo::GetInfoAsText() {
    // Static because S refers into it after this statement; it is used when no strings have been
    // loaded.
    static const TAppStrings English;
    const TFileInfoModuleStrings& S = (AppStrings ? *AppStrings : English).FileInfo;
    const String fileName = FullFileName();
    const engine::TVideoFileInfo vfi = engine::GetVideoFileInfo(fileName, Params->ffmpeg);
    QStringList out;
    auto captionLine = [&](vcl::TLabel* Desc, const String& Value) { out << Desc->Caption() + QLatin1Char(' ') + Value; };

    out << String(S.Report_Info).replace(QStringLiteral("%s"), QStringLiteral("Tunewright 1.5  [64-bit]"));
    out << WebSite + String::fromUtf16(ProductPagePath) << String();
    out << S.Report_File + QLatin1Char(' ') + fileName;
    out << String() << Separator << S.Report_GeneralInfo << String();
    captionLine(lblFileSizeDesc, Grouped(vfi.FileSize) + QStringLiteral(" bytes (") +
                                     base::FormatFileSizeText(vfi.FileSize, QStringLiteral(" bytes")).trimmed() +
                                     QStringLiteral(")"));
    // A file that cannot be read (vanished, locked) gets no checksum rather than a made-up one.
    if (vfi.FileSize <= MaxCrcFileSize && rtl::FileExists(fileName)) {
        // The checksum is padded to eight upper-case hex digits: a value of 0x1A2B is written as
        // "CRC32: $00001A2B".
        try {
            out << QStringLiteral("CRC32: $") +
                       QStringLiteral("%1").arg(base::CRC32OfFile(fileName), 8, 16, QLatin1Char('0')).toUpper();
        } catch (const std::exception&) {
        }
    }
    captionLine(lblDurationDesc, lblDuration->Caption());
    captionLine(lblOverallBitrateDesc, lblOverallBitrate->Caption());
    captionLine(lblFormatDesc, lblFormat->Caption());
    captionLine(lblEncodedApplicationDesc, lblEncodedApplication->Caption());
    captionLine(lblNumberOfDataStreamsDesc, lblNumberOfDataStreams->Caption());
    captionLine(lblNumberOfAudioStreamsDesc, lblNumberOfAudioStreams->Caption());

    // Stops at the stated count or at MaxAudioStreams, whichever comes first. Streams are numbered
    // from 1 in the report.
    for (int i = 0; i < vfi.NumberOfAudioStreams && i < engine::MaxAudioStreams; ++i) {
        const TAudioTexts t = AudioTexts(vfi.AudioStreams[i], false);
        out << String() << Separator << S.Report_AudioStream + QLatin1Char(' ') + QString::number(i + 1);
        for (int v = 0; v < AudioValueCount; ++v) {
            // the samples value follows its caption without a blank
            if (v == avFrames)
                out << FAudioLabels[v].first->Caption() + t[v];
            else
                captionLine(FAudioLabels[v].first, t[v]);
        }
    }

    // Taken from the grid, so the split into number and details made by UpdateList is reused. The
    // row number is padded to two places, which lines up the first 99 rows.
    if (ngFFmpeg->RowCount() > 0) {
        out << String() << Separator << S.Report_DataStreams + QStringLiteral("   (FFmpeg)");
        for (int r = 0; r < ngFFmpeg->RowCount(); ++r)
            out << QStringLiteral("  %1: ").arg(r + 1, 2) + ngFFmpeg->GetCell(0, r)->AsString() + QStringLiteral(" - ") +
                       ngFFmpeg->GetCell(1, r)->AsString();
    }
    // Adds a titled section, or nothing at all when the memo is empty. Trailing line ends are cut
    // because the final join adds its own, and blank lines would pile up between sections.
    auto block = [&](const char* Title, vcl::TMemo* Memo) {
        const String text = Memo->Lines()->Text();
        if (text.isEmpty()) return;
        out << String() << Separator << QLatin1String(Title) << String();
        String body = text;
        while (body.endsWith(QLatin1Char('\n')) || body.endsWith(QLatin1Char('\r'))) body.chop(1);
        out << body;
    };
    block("MediaInfo", meMediaInfo);
    block("FFprobe", meDetails);
    out << String() << Separator << QStringLiteral("TOOLS INFO") << String();
    String tools = engine::GetToolsInfoText(20);
    while (tools.endsWith(QLatin1Char('\n')) || tools.endsWith(QLatin1Char('\r'))) tools.chop(1);
    out << tools;
    String result = out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // The memos' texts may bring other line ends than the join. All CRLF become LF first and then
    // all LF become CRLF; without the first step an existing CRLF would turn into CR CR LF.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return result;
}

// While busy nothing is gathered, and the clipboard keeps what it had.
void TFormFileInfo::actCopyToClipboardExecute(rtl::TObject*) {
    if (IsBusy()) return;
    vcl::Clipboard()->SetAsText(GetInfoAsText());
}

void TFormFileInfo::actSaveExecute(rtl::TObject*) {
    if (IsBusy()) return;
    dlgSave->SetInitialDir(rtl::ExtractFileDir(FFullFileName));
    // The media file's extension is kept: "clip.mkv" suggests "clip.mkv_info.txt", so "clip.mkv"
    // and "clip.mp4" in one folder get different reports.
    dlgSave->SetFileName(rtl::ExtractFileName(FFullFileName) + QStringLiteral("_info.txt"));
    // The report is gathered after this point, so a cancelled dialog costs no new reading of the
    // file.
    if (!dlgSave->Execute()) return;
    auto lines = std::make_unique<rtl::TStringList>();
    lines->SetText(GetInfoAsText());
    rtl::SaveTextKeepingBytes(dlgSave->FileName(), lines->Text());
}

// The form does not keep the file info it was given, so choosing a stream reads the file again and
// refills the whole window, the probe included.
void TFormFileInfo::cbAudioStreamNoChange(rtl::TObject*) {
    if (bUpdatingControls || IsBusy()) return;
    const int chosen = cbAudioStreamNo->ItemIndex() + 1;
    UpdateList(engine::GetVideoFileInfo(FullFileName(), Params->ffmpeg), chosen);
}

// RowClass has to be one with a colour, since clNone would go through the colour arithmetic as if
// it were one; both callers pass classes above 0. The line colour is derived last, so it follows
// the shift of a selected row.
void TFormFileInfo::ApplyClassColor(int RowClass, vcl::TColor& CellColor, vcl::TColor& GridColor,
                                    bool Selected) const {
    const bool dark = Params->DarkStyle;
    CellColor = FileInfoClassColor(RowClass, dark);
    // The last amount changes sign with the style: +10 on the dark colours and -16 on the light
    // ones, so a selected row stands out from both.
    if (Selected) CellColor = base::ShiftColorHsl(CellColor, 0, 20, dark ? 10 : -16);
    GridColor = base::ChangeColorByPercent(CellColor, dark ? 22 : 15, false);
}

void TFormFileInfo::ngDetailsCellColoring(rtl::TObject*, int, int ARow, vcl::TColor& CellColor,
                                          vcl::TColor& GridColor, grid::TCellState CellState) {
    // A row number outside the grid leaves the colours as they were passed in, as there is no
    // class cell to read.
    if (ARow < 0 || ARow >= ngDetails->RowCount()) return;
    const int cls = ngDetails->GetCell(1, ARow)->AsInteger();
    if (cls <= 0) return; // the streams root keeps the grid's colour, other streams too
    ApplyClassColor(cls, CellColor, GridColor, CellState.Contains(grid::csSelected));
}

// Works in two steps: the file list's colours are taken first when that grid is set, then a known
// kind replaces them. A stream of another kind, such as data, thus looks like a row of the file
// list.
void TFormFileInfo::ngFFmpegCellColoring(rtl::TObject*, int, int ARow, vcl::TColor& CellColor,
                                         vcl::TColor& GridColor, grid::TCellState CellState) {
    if (ARow < 0 || ARow >= ngFFmpeg->RowCount()) return;
    const bool selected = CellState.Contains(grid::csSelected);
    if (FileListGrid) {
        CellColor = selected ? FileListGrid->SelectionColor() : FileListGrid->Color();
        GridColor = FileListGrid->GridLinesColor();
    }
    // Takes the word before the first colon: "Audio: aac (LC)" gives "audio". Lower case lets the
    // comparison ignore how the line was written.
    const String kind = ngFFmpeg->GetCell(1, ARow)->AsString().trimmed().section(QLatin1Char(':'), 0, 0).toLower();
    const int cls = kind == QStringLiteral("audio")      ? ficAudio
                    : kind == QStringLiteral("video")    ? ficVideo
                    : kind == QStringLiteral("subtitle") ? ficSubtitle
                                                         : 0;
    if (cls > 0) ApplyClassColor(cls, CellColor, GridColor, selected);
}

// Sets the text colour of both grids, with Sender telling them apart. Black is used just for
// selected rows of the stream grid under one style family, recognised by the first word of its
// name; otherwise the window text colour holds.
void TFormFileInfo::GridCellFormating(rtl::TObject* Sender, int, int, vcl::TColor& TextColor, vcl::TFontStyles&,
                                      grid::TCellState CellState) {
    const bool auric = FStyleName.trimmed().section(QLatin1Char(' '), 0, 0).toUpper() == QStringLiteral("AURIC");
    TextColor = Sender == ngFFmpeg && auric && CellState.Contains(grid::csSelected) ? vcl::clBlack : vcl::clWindowText;
}

// Can run again at any time to change the language. The values are not touched, but the
// description labels set here also appear in the report.
void TFormFileInfo::SetLang(const TAppStrings& Strings) {
    const auto& S = Strings.FileInfo;
    SetCaption(S.Caption);
    colStreamNo->Header()->SetCaption(S.ColumnTitle_Stream);
    colStreamInfo->Header()->SetCaption(S.ColumnTitle_Details);
    String data = S.lblDataStreams;
    // The same text serves as a label elsewhere and here as a heading, so a closing colon is
    // dropped before the source is appended.
    if (data.endsWith(QLatin1Char(':'))) data.chop(1);
    lblDataStreams->SetCaption(QStringLiteral("  ") + data + QStringLiteral("   (FFmpeg)"));
    pnGeneralInfo->SetCaption(S.gbGeneralInfo);
    pnAudioStream->SetCaption(S.gbAudioStream);
    const std::pair<vcl::TLabel*, String> captions[] = {
        {lblFileNameDesc, S.lblFileName}, {lblDirectoryDesc, S.lblDirectory}, {lblFileSizeDesc, S.lblFileSize},
        {lblDurationDesc, S.lblDuration}, {lblOverallBitrateDesc, S.lblOverallBitrate}, {lblFormatDesc, S.lblFormat},
        {lblEncodedApplicationDesc, S.lblEncodedApplication},
        {lblNumberOfDataStreamsDesc, S.lblNumberOfDataStreams},
        {lblNumberOfAudioStreamsDesc, S.lblNumberOfAudioStreams}, {lblAudioCodecDesc, S.lblAudioCodec},
        {lblAudioProfileDesc, S.lblAudioProfile}, {lblAudioBitrateDesc, S.lblAudioBitrate},
        {lblChannelsDesc, S.lblChannels}, {lblSamplingRateDesc, S.lblSamplingRate},
        {lblBitsPerSampleDesc, S.lblBitsPerSample}, {lblAudioFramesDesc, S.lblAudioFrames},
        {lblVideoDelayDesc, S.lblVideoDelay}, {lblAudioLanguageDesc, S.lblAudioLanguage},
        {lblAudioStreamSizeDesc, S.lblAudioStreamSize}, {lblAudioEncodedLibraryDesc, S.lblAudioEncodedLibrary},
        {lblAudioStreamIndexDesc, S.lblAudioStreamIndex}};
    for (const auto& [label, text] : captions) label->SetCaption(text);
    engine::SetControlCaption(actClose, S.actClose, true);
    engine::SetControlCaption(actSave, S.actSave, true);
    // The action is renamed before its button: an action hands its caption on to its controls, so
    // the reverse order would overwrite the button's shorter text.
    engine::SetControlCaption(actCopyToClipboard, S.actCopy, true);
    // The button has its own, shorter text.
    engine::SetControlCaption(btnCopy, S.btnCopy);
    dlgSave->SetFilter(S.dlgSaveFilter + QStringLiteral("|*.txt"));
    tsBasic->SetCaption(S.tabBasicInfo);
    // Waiting messages are handled in the middle of this method, so other handlers can run here;
    // the captions are already set by then.
    vcl::Application->ProcessMessages();
    ngFFmpeg->Invalidate();
}

void TFormFileInfo::SetButtonsStyle(const String& StyleName) {
    // The window's own fonts, which a style with a colour map of its own replaces.
    for (auto* b : {btnCopy, btnSave, btnClose}) components::SetButtonFonts(b, Font()->Name(), 9);
    // The shell:: prefix is needed, since inside the class the plain name means this method, which
    // hides the free function.
    shell::SetButtonsStyle({btnCopy, btnSave, btnClose}, StyleName, TemplateButton);
}

// Recolours the window for a style and may be called while a file is shown. The name is kept for
// GridCellFormating, which needs it at each paint. An empty name counts as the system style.
void TFormFileInfo::SetStyleColors(const String& StyleName) {
    FStyleName = StyleName;
    const engine::TStyleColorScheme scheme = engine::GetStyleColors(StyleName);
    SetHeaderPanelStyleColors(pnGeneralInfo, scheme);
    SetHeaderPanelStyleColors(pnAudioStream, scheme);
    SetGridStyleColors(ngFFmpeg, scheme);
    SetLinkLabelStyleColors(lblFileName, scheme);
    SetLinkLabelStyleColors(lblDirectory, scheme);
    lblDataStreams->SetColor(scheme.HeaderPanelHeaderColor);

    const String first = StyleName.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    const bool windows = first.isEmpty() || first == QStringLiteral("WINDOWS");
    // The values' colours go with the panels', which are dark in every dark style.
    const bool dark = IsDarkStyle(StyleName);
    pc->SetStyle(windows ? controls::stUserDefined : controls::stNative);
    pnBottom->Appearance()->Borders()->Top()->SetVisible(windows);
    lblAudioCodec->Font()->SetColor(dark ? RGB(102, 255, 102) : RGB(0, 128, 0));
    lblAudioLanguage->Font()->SetColor(dark ? RGB(141, 191, 245) : RGB(0, 0, 255));
    SetButtonsStyle(StyleName);

    // A copy, so the changes for the tree do not reach the stream grid, which was coloured from
    // the unchanged scheme above.
    engine::TStyleColorScheme details = scheme;
    if (IsDarkStyle(StyleName)) {
        details.GridCellColor = RGB(120, 120, 120);
        // Derived from the cell colour just set, so the lines keep their contrast if that colour
        // is changed.
        details.GridLinesColor = base::ChangeColorByPercent(details.GridCellColor, 12, false);
    }
    SetGridStyleColors(ngDetails, details);
    SetPanelFaceColors(pnBottom);
}

// The current size serves as default and the desktop's as limit. The page name is compared in
// lower case, so the "MediaInfo" that WriteSettings writes is found again, and an unknown name
// opens the basic page. A failing read is swallowed, leaving the window usable with what was set
// so far.
void TFormFileInfo::LoadSettingsFromIni() {
    try {
        base::TKwpMemIniFile ini(Params->IniName, rtl::TEncoding::UTF8());
        const vcl::TRect desktop = vcl::Screen->DesktopRect();
        SetWidth(WindowExtentFromIni(ini.ReadInteger(QStringLiteral("FileInfo"), QStringLiteral("Width"), Width()), Width(),
                                     desktop.Width()));
        SetHeight(WindowExtentFromIni(ini.ReadInteger(QStringLiteral("FileInfo"), QStringLiteral("Height"), Height()),
                                      Height(), desktop.Height()));
        const String tab = ini.ReadString(QStringLiteral("FileInfo"), QStringLiteral("ActiveTab"), QStringLiteral("basic")).toLower();
        pc->SetActivePage(tab == QStringLiteral("mediainfo") ? tsMediaInfo
                          : tab == QStringLiteral("ffprobe") ? tsFFprobe
                                                             : tsBasic);
    } catch (const std::exception&) {
    }
}

// Called back by FSettings with the ini to fill. A page other than the two named ones is stored as
// "Basic", which LoadSettingsFromIni also falls back to.
void TFormFileInfo::WriteSettings(base::TKwpMemIniFile& Ini) {
    Ini.WriteInteger(QStringLiteral("FileInfo"), QStringLiteral("Width"), Width());
    Ini.WriteInteger(QStringLiteral("FileInfo"), QStringLiteral("Height"), Height());
    const auto* page = pc->ActivePage();
    Ini.WriteString(QStringLiteral("FileInfo"), QStringLiteral("ActiveTab"),
                    page == tsMediaInfo ? QStringLiteral("MediaInfo")
                    : page == tsFFprobe ? QStringLiteral("FFprobe")
                                        : QStringLiteral("Basic"));
}

void TFormFileInfo::SaveSettingsToIni() {
    // Only the keys changed here are written, at every close (an unattended one too).
    if (!FSettings) return;
    try {
        // The argument is false for a run that closes by itself. An ini that cannot be written
        // must not keep the window from closing, so a failure ends here.
        FSettings->Save(!Params->RunParams.bAutoClose);
    } catch (const std::exception&) {
    }
}

} // namespace shell
