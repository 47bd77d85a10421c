// Encoder profiles: reading, writing, listing and the look of the profile combo's items.
#include "app/engine/Profiles.h"

#include <QCollator>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <vector>

#include <sys/stat.h>

#include "app/engine/EncoderParams.h"
#include "app/engine/Procs.h"
#include "base/Colors.h"
#include "base/FileSearch.h"
#include "base/MemIniFile.h"
#include "rtl/Classes.h"
#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "rtl/Math.h"
#include "rtl/SysUtils.h"

namespace engine {

namespace {

// Carries the encoder panel's settings to and from INI files and builds the profile combo from the
// INI files found in the profile folders. WriteProfile and LoadProfile share key names and value
// forms, so a change to one needs the same change in the other. GetProfiles checks a candidate's
// kind and size first, then its output format, and only then lets AP_AddProfile read it into the
// list, which is sorted before the item texts are made. Two fixed items stand before the listed
// profiles, so list entry i is combo item i + 2, and the lookup and drawing functions count on
// that offset.
const String SecMain = QStringLiteral("MAIN");
const String SecAudio = QStringLiteral("AUDIO");
const String SecAdditional = QStringLiteral("ADDITIONAL");
// WriteProfile stamps this name and version into a profile and AP_AddProfile compares them, so a
// changed value drops the profiles already saved from the list. LoadProfile does not look at them.
const String ProfileAppName = QStringLiteral("Tunewright");
const String ProfileAppVer = QStringLiteral("1.5");

// Doubles as the mark for "no colours of its own": a profile whose two colours are both white is
// drawn in the style's colours.
constexpr TColor White = 0xFFFFFF;
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);

// The order is that of the stereo combo's items, since WriteProfile picks the word by item index.
// LoadProfile pairs the words with {0, 1, 2}: a word added here needs a number added there, or the
// differing lengths make StrArrayToInt answer 0 for every word.
const QStringList StereoModeWords = {QStringLiteral("Auto"), QStringLiteral("Stereo"), QStringLiteral("JointStereo")};

String ExpandEscapes(const String& Text) {
    String s = Text;
    // The carriage return matters beyond the line break: GetProfileItemLook looks for it to decide
    // on word wrap.
    s.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    s.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    return s;
}

// A whole-number text selects the item of that text (the first item when there is none).
void SelectNumberItem(TComboModel& Combo, const String& Text) {
    // The match is by text and not by value, so "0128" does not find an item "128" and ends at
    // item 0.
    const int index = Combo.Items.indexOf(rtl::Trim(Text));
    Combo.SetItemIndex(index >= 0 ? index : 0);
}

// Keeps an index read from a file inside the combo: with four items, 3 is kept, while 4 and -1
// give Fallback.
int IndexInList(int Index, const TComboModel& Combo, int Fallback) {
    return Index >= 0 && Index < Combo.Count() ? Index : Fallback;
}

// Why a profile's output format is none this program makes, or empty text (a missing key leaves the
// panel's choice as it is, an empty value is the default, MP3).
String FormatProblem(base::TKwpMemIniFile& Ini) {
    const String word = rtl::Trim(Ini.ReadString(SecAudio, QStringLiteral("OutputFormat"), String()));
    // LoadProfile trims and lower-cases the word in the same way. A word allowed here but not
    // handled there would load as MP3.
    const String lower = word.toLower();
    if (word.isEmpty() || lower == QStringLiteral("mp3") || lower == QStringLiteral("wav") || lower == QStringLiteral("extract"))
        return String();
    // Worded to follow the file's path and a space, which both LoadProfile and GetProfiles put in
    // front.
    return QStringLiteral("names the output format \"%1\", which this program does not know (MP3, WAV or extract)").arg(word);
}

// The words must stay among those FormatProblem accepts, or a saved profile could not be loaded
// again. Any index other than the two named gives "extract".
const char16_t* OutputFormatWord(int Index) {
    switch (Index) {
    case ofMP3: return u"MP3";
    case ofWAV: return u"WAV";
    default: return u"extract";
    }
}

} // namespace

// ---- files ---------------------------------------------------------------------------------------------

void SaveProfile(const TEncoderPanel& Panel, const String& PresetFile, [[maybe_unused]] const String& ProfileType,
                 [[maybe_unused]] const String& SortIndex) {
    // An existing file's contents are taken in first. The display name, type, sort index and
    // colours that AP_AddProfile reads are not written by WriteProfile, so they survive a save
    // only through this.
    base::TKwpMemIniFile ini(PresetFile, rtl::TEncoding::UTF8());
    WriteProfile(Panel, ini);
    // Written here rather than on destruction, so that a failed write reaches the caller.
    ini.UpdateFile();
}

// The output format and stereo mode are stored as words, bit rate and sampling as the number
// shown, but bit rate mode, preset, channels and quality as item indexes. Reordering the items of
// those last combos changes what existing profiles mean.
void WriteProfile(const TEncoderPanel& Panel, base::TKwpMemIniFile& ini) {
    ini.WriteString(SecMain, QStringLiteral("AppName"), ProfileAppName);
    ini.WriteString(SecMain, QStringLiteral("AppVer"), ProfileAppVer);

    // Only receives the parsed value; what is stored is the trimmed text itself.
    int number = 0;
    ini.WriteString(SecAudio, QStringLiteral("OutputFormat"), QString::fromUtf16(OutputFormatWord(Panel.cbOutputFormat.ItemIndex())));
    const String bitrate = rtl::Trim(Panel.cbAudioBitrate.Text());
    // An item that is no number, such as "Auto", is stored as an empty value, which LoadProfile
    // turns back into item 0.
    ini.WriteString(SecAudio, QStringLiteral("AudioBitrate"), TryWholeNumber(bitrate, number) ? bitrate : String());
    ini.WriteInteger(SecAudio, QStringLiteral("AudioBitrateMode"), Panel.cbBitrateMode.ItemIndex());
    ini.WriteInteger(SecAudio, QStringLiteral("LamePreset"), Panel.cbPresets.ItemIndex());
    const String sampling = rtl::Trim(Panel.cbAudioSampling.Text());
    ini.WriteString(SecAudio, QStringLiteral("AudioSampling"), TryWholeNumber(sampling, number) ? sampling : QStringLiteral("0"));
    ini.WriteInteger(SecAudio, QStringLiteral("AudioChannels"), Panel.cbAudioChannels.ItemIndex());
    const int stereo = Panel.cbAudioStereoMode.ItemIndex();
    // With no item selected the index is outside the list, and the first word, "Auto", is written.
    ini.WriteString(SecAudio, QStringLiteral("AudioStereoMode"), StereoModeWords.value(stereo, StereoModeWords[0]));
    ini.WriteInteger(SecAudio, QStringLiteral("AudioAlgoQuality"), Panel.cbAudioAlgoQuality.ItemIndex());
    ini.WriteBool(SecAudio, QStringLiteral("AudioLowpassFilterEnabled"), Panel.chAudioLowpass);
    ini.WriteInteger(SecAudio, QStringLiteral("AudioLowpassFilter"), GetSpinEditInt(Panel.spedAudioLowpass));
    ini.WriteInteger(SecAudio, QStringLiteral("Volume"), static_cast<int>(rtl::Round(Panel.tbAudioVolume.Position)));

    ini.WriteBool(SecAdditional, QStringLiteral("TimeStart"), Panel.chTimeStart);
    ini.WriteBool(SecAdditional, QStringLiteral("TimeEnd"), Panel.chTimeEnd);
    // LoadProfile has the same table with writable pointers; a key spelled differently in one of
    // them would no longer carry its value over.
    const std::pair<const char16_t*, const TSpinEditModel*> times[] = {
        {u"TimeStartH", &Panel.spedTimeStartH}, {u"TimeStartM", &Panel.spedTimeStartM},
        {u"TimeStartS", &Panel.spedTimeStartS}, {u"TimeStartMs", &Panel.spedTimeStartMs},
        {u"TimeEndH", &Panel.spedTimeEndH},     {u"TimeEndM", &Panel.spedTimeEndM},
        {u"TimeEndS", &Panel.spedTimeEndS},     {u"TimeEndMs", &Panel.spedTimeEndMs}};
    for (const auto& [key, edit] : times)
        ini.WriteInteger(SecAdditional, QString::fromUtf16(key), GetSpinEditInt(*edit));
}

// Each read passes the control's present value as the default, which is how a missing key leaves
// that control alone. The output format is checked before the first control is set, so a refused
// profile changes no setting.
void LoadProfile(TEncoderPanel& Panel, const String& PresetFile) {
    if (!rtl::FileExists(PresetFile)) return;
    // The controls' enabled state follows whatever was loaded, also when reading stopped half-way.
    struct TRefresh {
        TEncoderPanel& Panel;
        // Also runs while an exception is passing through. InitControls must not let one out here,
        // because an exception leaving a destructor ends the program.
        ~TRefresh() { Panel.InitControls(); }
    } refresh{Panel};

    // Opened after the refresh object exists, so that a failure to read the file still refreshes
    // the controls.
    base::TKwpMemIniFile ini(PresetFile, rtl::TEncoding::UTF8());
    // A profile for an output this program does not make is not used at all, as an unreadable one is.
    if (const String problem = FormatProblem(ini); !problem.isEmpty()) throw rtl::Exception(PresetFile + u' ' + problem);

    const String format =
        rtl::Trim(ini.ReadString(SecAudio, QStringLiteral("OutputFormat"),
                                 QString::fromUtf16(OutputFormatWord(Panel.cbOutputFormat.ItemIndex()))))
            .toLower();
    // FormatProblem has already refused unknown words, so the last branch is reached by "mp3" and
    // by an empty value.
    Panel.cbOutputFormat.SetItemIndex(format == QStringLiteral("wav") ? ofWAV : format == QStringLiteral("extract") ? ofExtract : ofMP3);

    int number = 0;
    const String bitrate = ini.ReadString(SecAudio, QStringLiteral("AudioBitrate"), Panel.cbAudioBitrate.Text());
    if (TryWholeNumber(bitrate, number))
        SelectNumberItem(Panel.cbAudioBitrate, bitrate);
    else
        Panel.cbAudioBitrate.SetItemIndex(0);   // "Auto"

    // An index the combo does not have falls back to a fixed item: 2 for the bit rate mode, 3 for
    // the preset and 0 for the quality below.
    Panel.cbBitrateMode.SetItemIndex(IndexInList(
        ini.ReadInteger(SecAudio, QStringLiteral("AudioBitrateMode"), Panel.cbBitrateMode.ItemIndex()), Panel.cbBitrateMode, 2));
    Panel.cbPresets.SetItemIndex(
        IndexInList(ini.ReadInteger(SecAudio, QStringLiteral("LamePreset"), Panel.cbPresets.ItemIndex()), Panel.cbPresets, 3));

    const String sampling = ini.ReadString(SecAudio, QStringLiteral("AudioSampling"), Panel.cbAudioSampling.Text());
    // Unlike the bit rate, a value that is no whole number leaves the present choice standing.
    if (TryWholeNumber(sampling, number)) SelectNumberItem(Panel.cbAudioSampling, sampling);

    Panel.cbAudioChannels.SetItemIndex(
        ini.ReadInteger(SecAudio, QStringLiteral("AudioChannels"), Panel.cbAudioChannels.ItemIndex()));

    const String stereo = ini.ReadString(SecAudio, QStringLiteral("AudioStereoMode"),
                                         StereoModeWords.value(Panel.cbAudioStereoMode.ItemIndex(), StereoModeWords[0]));
    // "jointstereo" matches the third word without regard to case and gives 2; an unknown word
    // gives 0, "Auto".
    Panel.cbAudioStereoMode.SetItemIndex(StrArrayToInt(rtl::Trim(stereo), StereoModeWords, {0, 1, 2}, 0, true));

    Panel.cbAudioAlgoQuality.SetItemIndex(IndexInList(
        ini.ReadInteger(SecAudio, QStringLiteral("AudioAlgoQuality"), Panel.cbAudioAlgoQuality.ItemIndex()),
        Panel.cbAudioAlgoQuality, 0));

    Panel.chAudioLowpass = ini.ReadBool(SecAudio, QStringLiteral("AudioLowpassFilterEnabled"), Panel.chAudioLowpass);
    SetSpinEditInt(Panel.spedAudioLowpass,
                   ini.ReadInteger(SecAudio, QStringLiteral("AudioLowpassFilter"), GetSpinEditInt(Panel.spedAudioLowpass)));

    int volume = ini.ReadInteger(SecAudio, QStringLiteral("Volume"), static_cast<int>(rtl::Round(Panel.tbAudioVolume.Position)));
    // A file may hold any integer: 450 becomes 300 and -20 becomes 0.
    volume = std::clamp(volume, 0, 300);
    Panel.tbAudioVolume.SetPosition(volume);

    Panel.chTimeStart = ini.ReadBool(SecAdditional, QStringLiteral("TimeStart"), Panel.chTimeStart);
    Panel.chTimeEnd = ini.ReadBool(SecAdditional, QStringLiteral("TimeEnd"), Panel.chTimeEnd);
    const std::pair<const char16_t*, TSpinEditModel*> times[] = {
        {u"TimeStartH", &Panel.spedTimeStartH}, {u"TimeStartM", &Panel.spedTimeStartM},
        {u"TimeStartS", &Panel.spedTimeStartS}, {u"TimeStartMs", &Panel.spedTimeStartMs},
        {u"TimeEndH", &Panel.spedTimeEndH},     {u"TimeEndM", &Panel.spedTimeEndM},
        {u"TimeEndS", &Panel.spedTimeEndS},     {u"TimeEndMs", &Panel.spedTimeEndMs}};
    for (const auto& [key, edit] : times)
        SetSpinEditInt(*edit, ini.ReadInteger(SecAdditional, QString::fromUtf16(key), GetSpinEditInt(*edit)));
}

// ---- the profile list ------------------------------------------------------------------------------------

bool AP_AddProfile(TProfileList& List, const String& fName) {
    if (!rtl::FileExists(fName)) return false;
    base::TKwpMemIniFile ini(fName, rtl::TEncoding::UTF8());
    // Both stamps must match, apart from case. A missing key reads as empty text and fails, so INI
    // files of other kinds are turned away here.
    if (rtl::AnsiUpperCase(ini.ReadString(SecMain, QStringLiteral("AppVer"), String())) != rtl::AnsiUpperCase(ProfileAppVer) ||
        rtl::AnsiUpperCase(ini.ReadString(SecMain, QStringLiteral("AppName"), String())) != rtl::AnsiUpperCase(ProfileAppName))
        return false;

    TProfileInfo info;
    info.FileName = fName;
    info.ShortFileName = rtl::ExtractFileName(fName);
    info.DisplayName = ini.ReadString(SecMain, QStringLiteral("DisplayName"), String());
    // A profile "Rock.ini" without a display name is shown as "Rock".
    if (info.DisplayName.isEmpty()) info.DisplayName = rtl::ChangeFileExt(info.ShortFileName, String());
    info.ProfileType = ini.ReadString(SecMain, QStringLiteral("Type"), String());
    // Taken from the Type key and not from the output format; GetProfileItemLook then shows the
    // language's own text in place of the display name.
    info.Extract = rtl::AnsiUpperCase(info.ProfileType) == QStringLiteral("EXTRACT");
    String sortText = ini.ReadString(SecMain, QStringLiteral("SortIndex"), QStringLiteral("-1"));
    // Profiles write the sort index with a point, while the conversion expects the locale's
    // separator: "2.5" becomes "2,5" where that is a comma. A missing or unreadable index counts
    // as -1 and so sorts before those from 0 up.
    sortText.replace(u'.', LocaleDecimalSeparator());
    double sortIndex = -1.0;
    info.SortIndex = rtl::TryStrToFloat(sortText, sortIndex) ? sortIndex : -1.0;
    info.BgColor = White;
    info.FontColor = White;
    base::TryTextToColor(ini.ReadString(SecMain, QStringLiteral("BgColor"), QStringLiteral("#FFFFFF")), info.BgColor);
    base::TryTextToColor(ini.ReadString(SecMain, QStringLiteral("FontColor"), QStringLiteral("#FFFFFF")), info.FontColor);
    // Added only once everything is read, so an exception on the way leaves no half-filled entry
    // in the list.
    List.push_back(info);
    return true;
}

void SortProfiles(TProfileList& List, int High) {
    // High is the last index and not the count; an empty list arrives as -1 and ends here.
    if (High < 0 || High >= static_cast<int>(List.size())) return;
    // Quicksort around the middle element, as the profile list has always been ordered.
    std::function<void(int, int)> sort = [&](int L, int R) {
        // The left part is sorted by recursion and the right part by going round this loop again
        // with L moved up.
        while (L < R) {
            int i = L, j = R;
            // Copied by value, since the swaps may move the middle element. For keys 3, 1, 2 the
            // pivot is 1: the first pass swaps 3 and 1, giving 1, 3, 2, and the next round sorts
            // the last two around 3.
            const double pivot = List[(L + R) / 2].SortIndex;
            while (i <= j) {
                while (List[i].SortIndex < pivot) ++i;
                while (List[j].SortIndex > pivot) --j;
                // The test must include i == j: when both stop on the same element they still have
                // to step past each other, or the loop would never end.
                if (i <= j) {
                    std::swap(List[i], List[j]);
                    ++i;
                    --j;
                }
            }
            if (L < j) sort(L, j);
            L = i;
        }
    };
    sort(0, High);
}

int StrArrayToInt(const String& Str, const QStringList& Strings, const std::vector<int>& Ints, int Default,
                  bool IgnoreCase) {
    if (Strings.count() != static_cast<int>(Ints.size())) return Default;
    const String s = IgnoreCase ? rtl::AnsiUpperCase(Str) : Str;
    // The first match wins when a string occurs twice.
    for (int i = 0; i < Strings.count(); ++i)
        if ((IgnoreCase ? rtl::AnsiUpperCase(Strings[i]) : Strings[i]) == s) return Ints[i];
    return Default;
}

String ProfileFileProblem(const String& File) {
    struct stat st {};
    const QByteArray native = rtl::Native(File);
    // stat asks for the file's details without opening it, so nothing here can wait on a pipe.
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0) return QStringLiteral("does not exist");
    if (S_ISDIR(st.st_mode)) return QStringLiteral("is a folder");
    if (!S_ISREG(st.st_mode)) return QStringLiteral("is not a regular file");
    // A file of exactly MaxProfileSize bytes, 1048576, still passes.
    if (st.st_size > MaxProfileSize)
        return QStringLiteral("is too large to be a profile (%1 bytes; a profile has at most %2)").arg(st.st_size).arg(MaxProfileSize);
    return String();
}

String ProfileContentProblem(const String& File) {
    try {
        // This reads the file, so ProfileFileProblem has to have passed it first, as GetProfiles
        // sees to.
        base::TKwpMemIniFile ini(File, rtl::TEncoding::UTF8());
        return FormatProblem(ini);
    } catch (const std::exception&) {
        return String(); // a file that cannot be read is named by whoever reads it
    }
}

QStringList ProfilesFolders(const TAppParams& Params) {
    // Without the trailing delimiters, "/a/profiles/" and "/a/profiles" compare as the same folder
    // and are not searched twice.
    const String user = rtl::ExcludeTrailingPathDelimiter(Params.UserProfilesDir);
    const String shipped = rtl::ExcludeTrailingPathDelimiter(Params.ProfilesDir);
    if (user.isEmpty() || user == shipped) return {shipped};
    return {user, shipped};
}

TProfileCombo GetProfiles(const QStringList& Folders, const String& LastProfileFile, const TEngineTexts& Texts) {
    TProfileCombo combo;
    // These two take items 0 and 1, which ProfileForItem answers without looking at the list.
    combo.Items << Texts.cbProfile_TheLastSessionSettings << Texts.cbProfile_DefaultSettings;

    // The names in a sorted string list's order (by the locale, without regard to case), with each name's
    // collation key made once rather than the texts folded and collated again in every comparison. A name
    // an earlier folder holds is that folder's.
    const QCollator collator;
    std::vector<std::pair<QCollatorSortKey, String>> names;
    QSet<String> taken;
    for (const String& folder : Folders) {
        rtl::TStringList files;
        base::CollectFiles(QStringLiteral("*.ini"), folder, &files, true);
        for (int i = 0; i < files.Count(); ++i) {
            const String name = rtl::ExtractFileName(files[i]);
            if (taken.contains(name)) continue;
            // The name is taken before the file is examined: a user's "Rock.ini" that turns out
            // unusable still hides the shipped "Rock.ini".
            taken.insert(name);
            names.emplace_back(collator.sortKey(name.toCaseFolded()), files[i]);
        }
    }
    // Sets the order in which files are read and skipped ones are named. The sort by SortIndex
    // comes later and may change the places of equal keys.
    std::sort(names.begin(), names.end(), [](const auto& A, const auto& B) { return A.first.compare(B.first) < 0; });
    const String last = rtl::ExpandFileName(LastProfileFile);
    for (const auto& [key, file] : names) {
        // Both paths are expanded first, so a relative and an absolute spelling of one file
        // compare equal. The file is left out because item 0 already stands for the last session.
        if (rtl::ExpandFileName(file) == last) continue;
        // Read at every start: a file that is no profile by its kind or size is named and left unread.
        const String problem = ProfileFileProblem(file);
        if (!problem.isEmpty()) {
            combo.Skipped << file + u' ' + problem + QStringLiteral("; not listed");
            continue;
        }
        // Must follow the check of kind and size, since this one opens the file.
        if (const String unusable = ProfileContentProblem(file); !unusable.isEmpty()) {
            combo.Skipped << file + u' ' + unusable + QStringLiteral("; not listed");
            continue;
        }
        try {
            // The result is ignored on purpose of the listing: an INI file without this program's
            // stamps is passed over and does not appear in Skipped.
            AP_AddProfile(combo.List, file);
        } catch (const std::exception& e) {
            combo.Skipped << file + QStringLiteral(" was not read (") + String::fromUtf8(e.what()) + QStringLiteral("); not listed");
        }
    }

    try {
        SortProfiles(combo.List, static_cast<int>(combo.List.size()) - 1);
    } catch (...) {
        // an unsorted list is still a usable list
    }
    // Made after the sort, so that item i + 2 names list entry i.
    for (const TProfileInfo& p : combo.List) combo.Items << ExpandEscapes(p.DisplayName);
    combo.ItemIndex = 0;
    return combo;
}

int FindProfileItem(const TProfileCombo& Combo, const String& ShortFileName) {
    // The third profile, i = 2, is item 4. The 0 for "not found" is also the item of the last
    // session's settings, so a caller cannot tell the two apart by the number.
    for (size_t i = 0; i < Combo.List.size(); ++i)
        if (rtl::AnsiUpperCase(Combo.List[i].ShortFileName) == rtl::AnsiUpperCase(ShortFileName)) return static_cast<int>(i) + 2;
    return 0;
}

TProfileChoice ProfileForItem(const TProfileCombo& Combo, int Index, String& FileName) {
    // FileName is left untouched for every answer but pcFile.
    if (Index == 0) return pcLastSession;
    if (Index == 1) return pcDefaults;
    // Turns away -1, which would wrap to a huge number in the unsigned conversion below, and
    // leaves at least one entry to fall back on.
    if (Index < 0 || Combo.List.empty()) return pcNothing;
    size_t entry = static_cast<size_t>(Index - 2);
    // With three profiles, Index 7 gives entry 5, which is past the end, so the first profile is
    // used.
    if (entry >= Combo.List.size()) entry = 0;
    FileName = Combo.List[entry].FileName;
    return pcFile;
}

// ---- the look of an item ---------------------------------------------------------------------------------

TProfileItemLook GetProfileItemLook(const TProfileCombo& Combo, int Index, const String& ItemText, bool Selected,
                                    bool ListOpen, const String& StyleName, bool DarkStyle, const TEngineTexts& Texts) {
    // The colours are settled in steps, each overriding the one before: the style, the profile's
    // own colours, the fallback for equal colours, the selection. The shading and the gradient
    // then work from that result, so the order matters.
    TProfileItemLook look;
    look.Text = ItemText;
    look.Bold = Index == 1;

    const String token = rtl::AnsiUpperCase(GetStyleNameToken(rtl::Trim(StyleName)));
    // The colours for a style name that none of the branches below recognises.
    TColor bg = 0x5B5B5B, fg = White;
    const TColor light = base::MakeColor(220, 220, 220);
    if (token == QStringLiteral("AURIC")) {
        bg = base::MakeColor(63, 63, 63), fg = light;
    } else if (token == QStringLiteral("CARBON")) {
        bg = base::MakeColor(25, 25, 25), fg = light;
    } else if (token == QStringLiteral("CHARCOAL")) {
        bg = base::MakeColor(35, 35, 35), fg = light;
    } else if (token == QStringLiteral("ICEBERG") || token == QStringLiteral("LUNA") || token == QStringLiteral("SILVER") ||
               token == QStringLiteral("SLATE")) {
        bg = White, fg = clWindowText;
    } else if (token == QStringLiteral("TABLETDARK")) {
        bg = base::MakeColor(44, 50, 78), fg = light;
    } else if (token == QStringLiteral("COBALT")) {
        bg = 0x0E0704, fg = White;
    }

    if (Index >= 2 && Index - 2 < static_cast<int>(Combo.List.size())) {
        const TProfileInfo& p = Combo.List[Index - 2];
        look.Text = ExpandEscapes(p.Extract ? Texts.ExtractAudioStream : p.DisplayName);
        // One colour other than white is enough for both to be taken: a profile that sets only its
        // background gets white text.
        if (p.BgColor != White || p.FontColor != White) {
            bg = p.BgColor;
            fg = p.FontColor;
        }
    }

    // Text in the colour of its background could not be read, as when a profile gives black for
    // both.
    if (bg == fg) {
        bg = base::MakeGrayColor(0x33);
        fg = base::MakeGrayColor(0xE6);
    }
    if (Selected) {
        bg = 0x6FA75F;
        fg = White;
    }

    // Applies to whatever background stands by now, a profile's own or the selection's included.
    // The two named styles get 26 percent in place of the dark style's 10, not on top of it.
    if (token == QStringLiteral("COBALT") || token == QStringLiteral("TABLETDARK"))
        bg = base::ChangeColorByPercent(bg, 26, false);
    else if (DarkStyle)
        bg = base::ChangeColorByPercent(bg, 10, false);

    look.Background = bg;
    look.TextColor = fg;
    // A selected item starts its gradient at the background colour and an unselected one ends
    // there.
    if (Selected) {
        look.GradientFrom = bg;
        look.GradientTo = base::ChangeColorByPercent(bg, 15, false);
    } else {
        look.GradientFrom = base::ChangeColorByPercent(bg, 4, true);
        look.GradientTo = bg;
    }
    look.WordWrap = look.Text.contains(u'\r');
    look.TextTop = ListOpen ? 2 : 3;
    look.LineColor = base::ChangeColorByPercent(bg, 6, false);
    return look;
}

} // namespace engine
