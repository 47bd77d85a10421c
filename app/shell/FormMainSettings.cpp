// The main window's settings file: read once at start-up, written once at the close.
#include "app/shell/FormMain.h"

#include <algorithm>

#include "app/engine/Procs.h"
#include "app/shell/AppStrings.h"
#include "app/shell/Settings.h"
#include "base/MemIniFile.h"
#include "base/Strings.h"
#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

namespace shell {

namespace {

// Position in this table is the item index of cbOutDirMode, so the order must match the combo's
// items. The file holds the word and not the number: index 1 is written as DESKTOP, and DESKTOP
// reads back as 1.
const char16_t* const OutDirModes[] = {u"THESAME", u"DESKTOP", u"MYMUSIC", u"MYDOCUMENTS", u"CUSTOM"};
// Entry i names the file key of PanelExpanded[i], for reading and for writing alike. Changing the
// order here would hand one panel's saved state to another.
const char16_t* const PanelKeys[] = {u"fpOutputExpanded", u"fpProfileExpanded", u"fpAudioExpanded",
                                     u"fpAdditionalExpanded", u"fpTagExpanded"};

String S(const char16_t* Text) { return String::fromUtf16(Text); }

// Switches one option and leaves the others as they are: the set is copied out, changed and put
// back whole, because changing the local copy alone does not reach the grid.
void SetOption(grid::TReportGrid* G, grid::TGridOption Option, bool On) {
    grid::TGridOptions o = G->Options();
    if (On)
        o.Include(Option);
    else
        o.Exclude(Option);
    G->SetOptions(o);
}

// A number from the file only when it lies within Lo..Hi: a value out of range is treated as one that
// does not parse, and the current value stays.
int ReadIntegerIn(base::TKwpMemIniFile& Ini, const char16_t* Key, int Default, int Lo, int Hi) {
    // With the range 0..2, a stored 7 gives Default, not 2. When a caller passes Count() - 1 of an
    // empty list, Hi is -1, no value fits and Default comes back.
    const int value = Ini.ReadInteger(S(Key), Default);
    return value >= Lo && value <= Hi ? value : Default;
}

// A tool path from the file: expanded; when that file is missing the tool is looked up again.
void ReadToolPath(base::TKwpMemIniFile& Ini, const char16_t* Key, String& Field, String (*Lookup)(engine::TAppParams&)) {
    // Field is a member of engine::AppParams, the same object Lookup is given. An empty value is
    // not expanded and goes on to the lookup like a missing file. The stale path is cleared before
    // Lookup runs, and Lookup's return value is not used.
    const String value = Ini.ReadString(S(Key), Field);
    Field = value.isEmpty() ? value : rtl::ExpandFileName(value);
    if (!rtl::FileExists(Field)) {
        Field.clear();
        Lookup(engine::AppParams);
    }
}

// The main window's normal place as the next start asks for it: the place it goes back to when maximised or
// minimised (the maximised place is the screen's, and a window opened there normal had its caption off
// it), less what the desktop shifted it by from the place asked (under weston the window went down and
// right by its frame's edges at each start).
vcl::TRect NormalPlace(vcl::TCustomForm& Form) {
    // GetWindowPlacement needs the length member filled in before the call. Without a window
    // handle, or when the call fails, the form's own bounds are used instead.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!Form.HandleAllocated() || !GetWindowPlacement(Form.Handle(), &placement))
        return vcl::TRect(Form.Left(), Form.Top(), Form.Left() + Form.Width(), Form.Top() + Form.Height());
    const RECT& r = placement.rcNormalPosition;
    return vcl::TRect(r.left, r.top, r.right, r.bottom);
}

} // namespace

// Copies the file into engine::AppParams, the form's fields, its panels and the grid. Where a read
// passes the current value as its default, a missing key leaves that setting alone; where it
// passes a fixed one, as for EscExit or GridLines, a missing key sets that fixed value. Stored
// numbers and words are checked before they reach a control, so a hand-edited file cannot leave a
// choice list without a selection or a row without height.
void TFormMain::LoadSettingsFromIni() {
    engine::TAppParams& p = engine::AppParams;
    // Escape closes the program only when the settings ask for it: a first start has none.
    EscExit = false;
    // The Escape action is also needed while AddProgress is active, whatever the settings say, so
    // both assignments of its enabled state take that into account.
    actEsc->SetEnabled(AddProgress.Active);
    if (!rtl::FileExists(p.IniName)) return;
    base::TKwpMemIniFile ini(p.IniName, rtl::TEncoding::UTF8());
    // Reads that name no section use the current one, so the lines from here down to the switch to
    // MetaData belong to MAIN.
    ini.SetCurrentSection(QStringLiteral("MAIN"));

    EscExit = ini.ReadBool(S(u"EscExit"), false);
    actEsc->SetEnabled(EscExit || AddProgress.Active);
    p.AcceptAllMediaFiles = ini.ReadBool(S(u"AcceptAllMediaFiles"), false);
    ReadToolPath(ini, u"ffmpeg", p.ffmpeg, engine::GetFFmpegExe);
    ReadToolPath(ini, u"ffplay", p.ffplay, engine::GetFFplayExe);
    ReadToolPath(ini, u"ffprobe", p.ffprobe, engine::GetFFprobeExe);
    ReadToolPath(ini, u"MediaInfoDll", p.MediaInfoDll, engine::GetMediaInfoDll);
    // The folder replaces the present ToolsDir only when it exists after expansion; an empty or
    // dead entry changes nothing.
    String tools = ini.ReadString(S(u"ToolsDir"), p.ToolsDir);
    if (!tools.isEmpty()) {
        tools = base::TrimDirTail(rtl::ExpandFileName(tools));
        if (rtl::DirectoryExists(tools)) p.ToolsDir = tools;
    }
    const String styles = ini.ReadString(S(u"StylesDir"), p.StylesDir);
    if (rtl::DirectoryExists(styles)) p.StylesDir = styles;
    for (int i = 0; i < 5; ++i) PanelExpanded[i] = ini.ReadBool(S(PanelKeys[i]), PanelExpanded[i]);

    p.LanguageIni = ini.ReadString(S(u"LanguageIni"), p.LanguageIni);
    // English is loaded first, so the strings have values even when no language file is named or
    // the named one cannot be read.
    AppStrings->SetEN();
    if (!p.LanguageIni.isEmpty()) {
        try {
            // LanguageIni is a name relative to LangDir. The trailing delimiter is taken off
            // first, so exactly one slash joins the two.
            AppStrings->LoadFromFile(rtl::ExcludeTrailingPathDelimiter(p.LangDir) + u'/' + p.LanguageIni);
        } catch (const std::exception&) {
            // an unreadable language file leaves English
        }
    }

    // Without a Screen object the limits fall back to 1920 by 1080, so the checks below still have
    // something to compare with.
    const int screenW = vcl::Screen ? vcl::Screen->Width() : 1920, screenH = vcl::Screen ? vcl::Screen->Height() : 1080;
    int left = ini.ReadInteger(S(u"Left"), Left());
    // Left may be negative, down to one screen width, while a negative Top is refused. On a screen
    // 1920 wide, -1200 stays and -2500 becomes 0; a Top of -5 becomes 0.
    if (left > screenW || left < -screenW) left = 0;
    int top = ini.ReadInteger(S(u"Top"), Top());
    if (top < 0 || top > screenH) top = 0;
    SetLeft(left);
    SetTop(top);
    // A new user's window opens centred; a saved position is where the window opens again.
    const String main = QStringLiteral("MAIN");
    if (ini.ValueExists(main, S(u"Left")) || ini.ValueExists(main, S(u"Top"))) SetPosition(vcl::poDesigned);
    const vcl::TRect desktop = vcl::Screen ? vcl::Screen->DesktopRect() : vcl::TRect(0, 0, screenW, screenH);
    SetWidth(WindowExtentFromIni(ini.ReadInteger(S(u"Width"), Width()), Width(), std::max(desktop.Width(), screenW)));
    SetHeight(WindowExtentFromIni(ini.ReadInteger(S(u"Height"), Height()), Height(), std::max(desktop.Height(), screenH)));
    // Comes after position and size, so those are applied to the window in its normal state first.
    // A stored false does not touch the window state.
    if (ini.ReadBool(S(u"Maximized"), WindowState() == vcl::wsMaximized)) SetWindowState(vcl::wsMaximized);
    bRightPanelCollapsed = ini.ReadBool(S(u"RightPanelCollapsed"), false);

    // The two choices only as one of their items: any other number would leave no choice made.
    EncoderPanel.cbOutputExists.SetItemIndex(ReadIntegerIn(ini, u"cbOutputExists", EncoderPanel.cbOutputExists.ItemIndex(),
                                                           0, EncoderPanel.cbOutputExists.Count() - 1));
    AfterConversion = ReadIntegerIn(ini, u"cbAfterConversion", AfterConversion, 0, 2);
    // Case and outer blanks do not matter: " Desktop" becomes DESKTOP and gives index 1. A missing
    // or unknown word matches no entry and leaves index 0, THESAME.
    const String mode = ini.ReadString(S(u"OutDirMode"), String()).toUpper().trimmed();
    int modeIndex = 0;
    for (int i = 0; i < 5; ++i)
        if (mode == S(OutDirModes[i])) modeIndex = i;
    // The inner max keeps the upper bound from going below the lower one, which std::clamp does
    // not allow: an empty combo gives the range 0..0. With three items, CUSTOM (4) would be cut to
    // 2.
    EncoderPanel.cbOutDirMode.SetItemIndex(std::clamp(modeIndex, 0, std::max(0, EncoderPanel.cbOutDirMode.Count() - 1)));
    EncoderPanel.cbOutDir.SetText(ini.ReadString(S(u"OutDir"), EncoderPanel.cbOutDir.Text()));
    KeepFileDates = ini.ReadBool(S(u"KeepFileDates"), KeepFileDates);
    // WriteSettings stores these words in mixed case, so they are compared in upper case. A word
    // that is neither NONE nor QUICK means full analysis.
    const String analysis = ini.ReadString(S(u"FileAnalysis"), QStringLiteral("FULL")).toUpper();
    p.FileAnalysis = analysis == QStringLiteral("NONE") ? engine::faNone
                     : analysis == QStringLiteral("QUICK") ? engine::faQuick
                                                            : engine::faFull;
    p.SplitChapters = ini.ReadBool(S(u"SplitChapters"), p.SplitChapters);

    // Each column is stored in MAIN under its own component name, so renaming a column drops its
    // saved layout, and a column must not share its name with one of the settings keys. Columns
    // with a non-zero Tag are left out here and in WriteSettings.
    for (int c = 0; c < ng->Columns()->Count(); ++c) {
        grid::TRgCustomColumn* col = ng->Columns()->Item(c);
        if (col->Tag() != 0 || !ini.ValueExists(QStringLiteral("MAIN"), col->Name())) continue;
        engine::TColumnInfo ci;
        // An entry that does not parse, or that ColumnInfoFits refuses, is passed over as a whole:
        // position, width and visibility are taken together or not at all.
        if (!ngTryIniStrToColumnInfo(ini.ReadString(col->Name(), String()), ci)) continue;
        if (!ColumnInfoFits(ci, ng->Columns()->Count(), std::max(desktop.Width(), screenW))) continue;
        col->SetPosition(ci.Position);
        col->SetWidth(ci.Width);
        col->SetVisible(ci.Visible);
    }

    // Unlike ReadIntegerIn, a value out of range moves to the nearest limit: a stored 80 becomes
    // 50, not the current height. The limits here and for the font size are those of the spin
    // controls in TFormOptions, so change both together.
    ng->SetRowSize(std::clamp(ini.ReadInteger(S(u"RowHeight"), ng->RowSize()), 12, 50));
    String fontName = ini.ReadString(S(u"ListFontName"), ng->Font()->Name()).trimmed();
    if (fontName.isEmpty()) fontName = ng->Font()->Name(); // no face named: the current one stays
    const int fontSize = std::clamp(ini.ReadInteger(S(u"ListFontSize"), ng->Font()->Size()), 6, 20);
    SetGridFont(fontName, fontSize);
    // Grid lines default to on whatever the grid's present state is; the other grid options
    // default to what the grid has now.
    SetOption(ng, grid::goGrid, ini.ReadBool(S(u"GridLines"), true));
    SetOption(ng, grid::goIndicator, ini.ReadBool(S(u"RowIndicator"), ng->Options().Contains(grid::goIndicator)));
    SetOption(ng, grid::goFooter, ini.ReadBool(S(u"GridFooter"), ng->Options().Contains(grid::goFooter)));
    SetOption(ng, grid::goRowMoving, ini.ReadBool(S(u"AllowRowMoving"), ng->Options().Contains(grid::goRowMoving)));
    // The file states the permission and the grid the prohibition, so both the default and the
    // result are negated. AllowColumnMoving=false puts goDisableColumnMoving into the options.
    SetOption(ng, grid::goDisableColumnMoving,
              !ini.ReadBool(S(u"AllowColumnMoving"), !ng->Options().Contains(grid::goDisableColumnMoving)));
    p.OpenFileAfterIconClick = ini.ReadBool(S(u"OpenFileAfterIconClick"), p.OpenFileAfterIconClick);
    const String lastDir = ini.ReadString(S(u"LastDir"), dlgOpen->InitialDir());
    if (rtl::DirectoryExists(lastDir)) UpdateInitialFolders(lastDir);
    p.DragAcceptDirectories = ini.ReadBool(S(u"DragAcceptDirectories"), p.DragAcceptDirectories);
    p.StyleName = ini.ReadString(S(u"StyleName"), p.StyleName);

    // Artist, Title and the rest are looked up in this section from here on; a read meant for MAIN
    // must stand above this line.
    ini.SetCurrentSection(QStringLiteral("MetaData"));
    TagPanel.edTagArtist = ini.ReadString(S(u"Artist"), TagPanel.edTagArtist);
    TagPanel.edTagAlbum = ini.ReadString(S(u"Album"), TagPanel.edTagAlbum);
    TagPanel.edTagTitle = ini.ReadString(S(u"Title"), TagPanel.edTagTitle);
    TagPanel.cbTagYear = ini.ReadString(S(u"Year"), TagPanel.cbTagYear);
    TagPanel.cbTagGenres = ini.ReadString(S(u"Genre"), TagPanel.cbTagGenres);
    TagPanel.edTagTrackNo = ini.ReadString(S(u"TrackNo"), TagPanel.edTagTrackNo);
    TagPanel.edTagTrackNo2 = ini.ReadString(S(u"TrackNo2"), TagPanel.edTagTrackNo2);
    TagPanel.chTagAutoNumbering = ini.ReadBool(S(u"AutoNumbering"), TagPanel.chTagAutoNumbering);
    TagPanel.chTagAddEncoderInfo = ini.ReadBool(S(u"AddEncoderInfo"), TagPanel.chTagAddEncoderInfo);
    // An unknown word falls back to copying the tags from the source, just as a missing key does.
    const String tagMode = ini.ReadString(S(u"TagSettings"), QStringLiteral("COPY")).toUpper().trimmed();
    TagPanel.Mode = tagMode == QStringLiteral("NONE") ? engine::tmNone
                    : tagMode == QStringLiteral("ADD") ? engine::tmAddCustom
                                                        : engine::tmCopyFromSource;
    // Only the two single formats are tested for; the combined word and anything unknown end as
    // mtBoth.
    const String mp3 = ini.ReadString(S(u"MP3TagsToWrite"), QStringLiteral("ID3V1+ID3V2")).toUpper().trimmed();
    TagPanel.cbMP3TagsToWrite = mp3 == QStringLiteral("ID3V1") ? engine::mtID3v1
                                : mp3 == QStringLiteral("ID3V2") ? engine::mtID3v2
                                                                  : engine::mtBoth;
    // The comment can have several lines and so has a section of its own. The first line's key is
    // tested as well as the count, so a stored comment that is blank still replaces the current
    // text, while a missing section leaves it.
    rtl::TStringList comment;
    ini.ReadStrings(QStringLiteral("MetaData_Comment"), &comment, false);
    if (ini.ValueExists(QStringLiteral("MetaData_Comment"), QStringLiteral("Line_001")) || comment.Count() > 0) {
        String text = comment.Text();
        // The list's text ends its last line with a break too, which was not part of the comment.
        // One break is removed: "a\r\nb\r\n" becomes "a\r\nb". Without this the comment could grow
        // by a line with each load and save.
        if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
        TagPanel.meTagComment = text;
    }
}

// Fills the ini it is given and does not save it; SaveSettingsToIni passes this method to
// TSettingsFile as a callback. Keys, sections and words must agree with LoadSettingsFromIni.
// EscExit, AcceptAllMediaFiles, the tool paths and ToolsDir are read there but not written here.
void TFormMain::WriteSettings(base::TKwpMemIniFile& ini) {
    engine::TAppParams& p = engine::AppParams;
    ini.SetCurrentSection(QStringLiteral("MAIN"));
    ini.WriteString(S(u"LanguageIni"), p.LanguageIni);
    const bool maximized = WindowState() == vcl::wsMaximized;
    ini.WriteBool(S(u"Maximized"), maximized);
    // The normal place is stored even when the window is maximised, so the next start has a size
    // to go back to.
    const vcl::TRect normal = NormalPlace(*this);
    ini.WriteInteger(S(u"Left"), normal.Left);
    ini.WriteInteger(S(u"Top"), normal.Top);
    ini.WriteInteger(S(u"Width"), normal.Width());
    ini.WriteInteger(S(u"Height"), normal.Height());
    ini.WriteBool(S(u"RightPanelCollapsed"), bRightPanelCollapsed);
    ini.WriteInteger(S(u"cbOutputExists"), EncoderPanel.cbOutputExists.ItemIndex());
    ini.WriteInteger(S(u"cbAfterConversion"), AfterConversion);
    const int mode = EncoderPanel.cbOutDirMode.ItemIndex();
    // With no item selected the index is -1, which would reach outside the table; THESAME is
    // written instead.
    ini.WriteString(S(u"OutDirMode"), S(OutDirModes[mode >= 0 && mode < 5 ? mode : 0]));
    ini.WriteString(S(u"OutDir"), EncoderPanel.cbOutDir.Text());
    ini.WriteBool(S(u"KeepFileDates"), KeepFileDates);
    ini.WriteBool(S(u"GridLines"), ng->Options().Contains(grid::goGrid));
    ini.WriteBool(S(u"RowIndicator"), ng->Options().Contains(grid::goIndicator));
    ini.WriteBool(S(u"GridFooter"), ng->Options().Contains(grid::goFooter));
    ini.WriteInteger(S(u"RowHeight"), ng->RowSize());
    ini.WriteBool(S(u"AllowRowMoving"), ng->Options().Contains(grid::goRowMoving));
    // Negated again, to match the reading side: the key says that moving is allowed.
    ini.WriteBool(S(u"AllowColumnMoving"), !ng->Options().Contains(grid::goDisableColumnMoving));
    ini.WriteString(S(u"ListFontName"), ng->Font()->Name());
    ini.WriteInteger(S(u"ListFontSize"), ng->Font()->Size());
    ini.WriteString(S(u"FileAnalysis"), p.FileAnalysis == engine::faQuick  ? QStringLiteral("Quick")
                                        : p.FileAnalysis == engine::faNone ? QStringLiteral("None")
                                                                           : QStringLiteral("Full"));
    ini.WriteBool(S(u"OpenFileAfterIconClick"), p.OpenFileAfterIconClick);
    ini.WriteString(S(u"LastDir"), dlgOpen->InitialDir());
    ini.WriteBool(S(u"DragAcceptDirectories"), p.DragAcceptDirectories);
    ini.WriteString(S(u"StylesDir"), p.StylesDir);
    ini.WriteString(S(u"StyleName"), p.StyleName);
    for (int i = 0; i < 5; ++i) ini.WriteBool(S(PanelKeys[i]), PanelExpanded[i]);
    ini.WriteBool(S(u"SplitChapters"), p.SplitChapters);
    for (int c = 0; c < ng->Columns()->Count(); ++c) {
        grid::TRgCustomColumn* col = ng->Columns()->Item(c);
        if (col->Tag() != 0) continue;
        engine::TColumnInfo ci;
        ci.Name = col->Name();
        // Index is the column's place in the collection, Position its place in the display order;
        // the two differ once columns have been moved.
        ci.Index = c;
        ci.Position = col->Position();
        ci.Visible = col->Visible();
        ci.Width = col->Width();
        ini.WriteString(col->Name(), ColumnInfoToIniStr(ci));
    }

    // The progress window may not exist at the close. Then this section is not written at all,
    // rather than filled with made-up values. Its Left, Top, Width and Height share their key
    // names with MAIN, so the section switch must come first.
    if (FormProgress) {
        ini.SetCurrentSection(QStringLiteral("PROGRESS"));
        ini.WriteBool(S(u"CloseAfterConversion"), FormProgress->CloseAfterConversion());
        ini.WriteInteger(S(u"Left"), FormProgress->Left());
        ini.WriteInteger(S(u"Top"), FormProgress->Top());
        ini.WriteInteger(S(u"Width"), FormProgress->Width());
        ini.WriteInteger(S(u"Height"), FormProgress->Height());
    }

    ini.SetCurrentSection(QStringLiteral("MetaData"));
    ini.WriteString(S(u"Artist"), TagPanel.edTagArtist);
    ini.WriteString(S(u"Album"), TagPanel.edTagAlbum);
    ini.WriteString(S(u"Title"), TagPanel.edTagTitle);
    ini.WriteString(S(u"Year"), TagPanel.cbTagYear);
    ini.WriteString(S(u"Genre"), TagPanel.cbTagGenres);
    ini.WriteString(S(u"TrackNo"), TagPanel.edTagTrackNo);
    ini.WriteString(S(u"TrackNo2"), TagPanel.edTagTrackNo2);
    ini.WriteBool(S(u"AutoNumbering"), TagPanel.chTagAutoNumbering);
    ini.WriteBool(S(u"AddEncoderInfo"), TagPanel.chTagAddEncoderInfo);
    ini.WriteString(S(u"TagSettings"), TagPanel.Mode == engine::tmAddCustom ? QStringLiteral("Add")
                                       : TagPanel.Mode == engine::tmNone    ? QStringLiteral("None")
                                                                            : QStringLiteral("Copy"));
    ini.WriteString(S(u"MP3TagsToWrite"),
                    TagPanel.cbMP3TagsToWrite == engine::mtID3v2   ? QStringLiteral("ID3v2")
                    : TagPanel.cbMP3TagsToWrite == engine::mtID3v1 ? QStringLiteral("ID3v1")
                                                                   : QStringLiteral("ID3v1+ID3v2"));
    // The comment goes through a string list so that each of its lines becomes an entry of its own
    // section, as the reading side expects.
    rtl::TStringList comment;
    comment.SetText(TagPanel.meTagComment);
    ini.WriteStrings(QStringLiteral("MetaData_Comment"), &comment, 200, false);
}

// Exceptions derived from std::exception stop here, so a failed save does not break off the close;
// the reason is added to CloseNotes.
void TFormMain::SaveSettingsToIni() {
    engine::TAppParams& p = engine::AppParams;
    try {
        // The settings file object is kept between calls and made anew only when IniName has
        // changed. Its callback holds this, so the object must not be used after the form is gone.
        if (!FSettingsFile || FSettingsFile->FileName() != p.IniName)
            FSettingsFile = std::make_unique<TSettingsFile>(
                p.IniName, [this](base::TKwpMemIniFile& Ini) { WriteSettings(Ini); });
        FSettingsFile->Save();
    } catch (const std::exception& e) {
        // an unwritable settings file costs this session's settings, nothing more, and the close says so
        CloseNotes << QStringLiteral("%1: the settings were not saved (%2)").arg(p.IniName, String::fromUtf8(e.what()));
    }
}

} // namespace shell
