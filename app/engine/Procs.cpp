// Application parameters, tool location, folder list files and small helpers.
#include "app/engine/Procs.h"

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <unistd.h>

#include <memory>
#include <set>

#include "app/engine/MediaInfoDll.h"
#include "base/FileSearch.h"
#include "base/Strings.h"
#include "rtl/Classes.h"
#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "rtl/IniFiles.h"
#include "rtl/SaveFile.h"
#include "rtl/SysUtils.h"

namespace engine {

namespace {

// While this is empty, GetProgramDir takes the folder from the executable's path. The folder is
// also half of the MissingTools key, so after a change of override the tools are searched for
// again.
String ProgramDirOverride;

// Order is preference here: under each root the architecture's own folder comes before the plain
// one, so on x86_64 the list begins "/usr/local/lib/x86_64-linux-gnu", "/usr/local/lib". An
// architecture without a triplet gets just the three roots.
QStringList DefaultLibraryPath() {
    QStringList dirs;
    const char* triplet =
#if defined(__x86_64__)
        "x86_64-linux-gnu";
#elif defined(__aarch64__)
        "aarch64-linux-gnu";
#elif defined(__i386__)
        "i386-linux-gnu";
#else
        "";
#endif
    for (const char* root : {"/usr/local/lib", "/lib", "/usr/lib"}) {
        if (*triplet) dirs << QString::fromLatin1(root) + u'/' + QString::fromLatin1(triplet);
        dirs << QString::fromLatin1(root);
    }
    return dirs;
}

// What each locator looks for.
struct TToolSpec {
    const char16_t* Tool;    // the descriptor's "tool"
    const char16_t* Version; // the descriptor's "ver"
    const char16_t* SubDir;  // under ToolsDir
    const char16_t* VerFile;
    // Must hold at least one name: the tools folder and the PATH search use the first one, while
    // the library search and the descriptor search go through them all.
    QStringList FileNames; // the file beside the descriptor, in order of preference
    // Chooses the last resort in SearchPath: library folders and a plain existence test, or the
    // PATH and a test for execute permission.
    bool IsLibrary;
};

// Which is 0 to 3, and the order of the table is a contract: the four Get... locators and
// InitAppParams pass these indexes as literals, and FindToolByVerFile loops over exactly four
// entries. Change them together.
const TToolSpec& Spec(int Which) {
    static const TToolSpec specs[] = {
        {u"ffmpeg", u"N-100739-gda607832b5", u"FFmpeg64", u"ffmpeg.ver", {QStringLiteral("ffmpeg")}, false},
        {u"ffplay", u"N-100739-gda607832b5", u"FFmpeg64", u"ffplay.ver", {QStringLiteral("ffplay")}, false},
        {u"ffprobe",
         u"N-100739-gda607832b5",
         u"FFmpeg64",
         u"ffprobe.ver",
         {QStringLiteral("ffprobe")},
         false},
        {u"MediaInfo",
         u"20.09.0.0",
         u"MediaInfo64",
         u"MediaInfo.ver",
         {QStringLiteral("libmediainfo.so.0"), QStringLiteral("libmediainfo.so")},
         true},
    };
    return specs[Which];
}

// With ToolsDir "/opt/app/tools", the first entry gives "/opt/app/tools/FFmpeg64/ffmpeg". The path
// is only composed; whether a file is there is for the caller to test.
String OwnFolderDefault(const TAppParams& Params, const TToolSpec& S) {
    return Params.ToolsDir + u'/' + QString::fromUtf16(S.SubDir) + u'/' + S.FileNames.first();
}

bool IsExecutable(const String& Path) {
    return rtl::FileExists(Path) && access(rtl::Native(Path).constData(), X_OK) == 0;
}

// The folders a search path variable lists, split at ':' on its bytes: a folder whose name is not UTF-8
// keeps its bytes (Qt's reading of the environment would make them U+FFFD, another folder). Empty
// entries are skipped.
QStringList EnvironmentFolders(const char* Variable) {
    QStringList dirs;
    for (const QByteArray& d : qgetenv(Variable).split(':'))
        if (!d.isEmpty()) dirs << rtl::FromNative(d);
    return dirs;
}

// For a library the name outranks the folder: "libmediainfo.so.0" in the last folder is taken
// before "libmediainfo.so" in the first, because the names form the outer loop.
String SearchPath(const TToolSpec& S) {
    if (S.IsLibrary) {
        QStringList dirs = EnvironmentFolders("LD_LIBRARY_PATH");
        dirs << SystemLibraryPath;
        for (const String& name : S.FileNames)
            for (const String& d : dirs)
                if (rtl::FileExists(d + u'/' + name)) return d + u'/' + name;
        return {};
    }
    // A file of the right name without execute permission does not end the search; the next PATH
    // folder is tried.
    for (const String& d : EnvironmentFolders("PATH")) {
        const String path = rtl::ExpandFileName(d + u'/' + S.FileNames.first());
        if (IsExecutable(path)) return path;
    }
    return {};
}

// The program folders whose descriptor search found nothing for a tool (by locator), this run. The
// encoder and player are located afresh for every row; walking thousands of folders each time for a
// tool that is not there would cost more than the conversion.
std::set<std::pair<int, String>>& MissingTools() {
    static std::set<std::pair<int, String>> missing;
    return missing;
}

// Field is both input and output. A path found by any step becomes the configured path of the next
// call, which then ends at the first test as long as the file exists; after a failure the field is
// empty and the next call starts from the tools folder.
String Locate(TAppParams& Params, String& Field, int Which) {
    const TToolSpec& s = Spec(Which);
    String result;
    const String configured = Field.isEmpty() ? String() : rtl::ExpandFileName(Field);
    if (!configured.isEmpty() && rtl::FileExists(configured)) {
        result = configured;
    } else if (rtl::FileExists(OwnFolderDefault(Params, s))) {
        result = OwnFolderDefault(Params, s);
    } else {
        // The key holds the program folder as well as the locator, since the descriptor search
        // starts from that folder and a miss says nothing about another one.
        const std::pair<int, String> key(Which, GetProgramDir());
        if (!MissingTools().count(key)) {
            result = FindToolByVerFile(key.second, QString::fromUtf16(s.Tool), QStringLiteral("64"),
                                       QString::fromUtf16(s.Version));
            // Only a miss is remembered. A hit needs no entry, as it is stored in Field.
            if (!rtl::FileExists(result)) MissingTools().insert(key);
        }
    }
    // A search that was skipped or came back without a file leaves nothing usable in result, and
    // clearing it here lets the PATH or library search follow in both cases.
    if (!rtl::FileExists(result)) result.clear();
    if (result.isEmpty()) result = SearchPath(s); // Debian's own tools
    Field = result;
    return result;
}

// Keeps the root folder: when trimming leaves nothing of a path that starts with '/', the answer
// is "/" and not empty text, which LoadListFile would drop as an entry without a value.
String ReduceDir(const String& Dir) {
    const String reduced = base::TrimDirTail(Dir);
    return reduced.isEmpty() && !Dir.isEmpty() && Dir.startsWith(u'/') ? QStringLiteral("/") : reduced;
}

} // namespace

// SearchPath reads this list at each library search, so a change to it takes effect with the next
// one.
QStringList SystemLibraryPath = DefaultLibraryPath();

String GetProgramDir() {
    if (!ProgramDirOverride.isEmpty()) return ProgramDirOverride;
    return rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(rtl::ParamStr(0)));
}

void SetProgramDirOverride(const String& Dir) {
    ProgramDirOverride = Dir;
}

// Starts from a fresh TAppParams, so every earlier setting is lost, including tool paths already
// located. The paths set here are defaults and are not checked for existence.
void InitAppParams(TAppParams& Params) {
    Params = TAppParams();
    const String dir = GetProgramDir();
    // ToolsDir has to be set before the four tool paths, because OwnFolderDefault reads it;
    // DataDir and ProfilesDir likewise come before the files named under them.
    Params.ToolsDir = dir + QStringLiteral("/tools");
    Params.ffmpeg = OwnFolderDefault(Params, Spec(0));
    Params.ffplay = OwnFolderDefault(Params, Spec(1));
    Params.ffprobe = OwnFolderDefault(Params, Spec(2));
    Params.MediaInfoDll = OwnFolderDefault(Params, Spec(3));
    Params.LangDir = dir + QStringLiteral("/lang");
    Params.DataDir = dir + QStringLiteral("/data");
    Params.StylesDir = dir + QStringLiteral("/styles");
    Params.DirListFile = dir + QStringLiteral("/directories.txt");
    Params.LastDir = dir;
    Params.IniName = dir + QStringLiteral("/TunewrightApp.ini");
    Params.AudioBitratesFile = Params.DataDir + QStringLiteral("/audio_bitrates.txt");
    Params.ProfilesDir = dir + QStringLiteral("/profiles");
    Params.UserProfilesDir = Params.ProfilesDir;
    Params.LastProfileFile = Params.ProfilesDir + QStringLiteral("/__Last.ini");
    Params.ColorProgressDark = 0x683F2D;
    Params.ColorProgressLight = 0xFF0000;
    Params.ColorOK = 0xE78E54;
    Params.ColorError = 0x4B5FE7;
    Params.DragAcceptDirectories = true;
    Params.OpenFileAfterIconClick = true;
    Params.FileAnalysis = faFull;
    Params.StyleName = QStringLiteral("Windows");
    Params.SplitChapters = true;
    Params.ListFile_Directories = Params.DataDir + QStringLiteral("/directories.ini");
    Params.RunParams.Overwrite = opRename;
    Params.RunParams.bSaveHtml = true;
}

// Forgets the misses of all program folders, not just the current one, so a tool installed during
// the run can be found through its descriptor again.
void ForgetMissingTools() {
    MissingTools().clear();
}

// Each locator pairs a field with its index in Spec; a mismatch would store one tool's path in
// another tool's field.
String GetFFmpegExe(TAppParams& Params) {
    return Locate(Params, Params.ffmpeg, 0);
}
String GetFFplayExe(TAppParams& Params) {
    return Locate(Params, Params.ffplay, 1);
}
String GetFFprobeExe(TAppParams& Params) {
    return Locate(Params, Params.ffprobe, 2);
}
String GetMediaInfoDll(TAppParams& Params) {
    return Locate(Params, Params.MediaInfoDll, 3);
}

String VersionInLine(const String& Line) {
    static const QRegularExpression Word(QStringLiteral("(?:^|\\s)(?:version\\s+|v(?=\\d))(\\S+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch M = Word.match(Line);
    return M.hasMatch() ? M.captured(1) : Line.trimmed();
}

String SignedProbeTimes(const String& Text) {
    // The prober's -pretty times put the sign on each field ("0:00:-0.007000", "0:-1:-15.500000").
    static const QRegularExpression Time(QStringLiteral("(?<![\\d:.-])(\\d+):(-?\\d+):(-?\\d+)(?:\\.(\\d+))?(?![\\d:.])"));
    // Out collects the finished text and From marks where the uncopied rest of Text begins. A time
    // that is skipped leaves From alone, so it is copied unchanged with the text around it.
    String Out;
    qsizetype From = 0;
    for (auto It = Time.globalMatch(Text); It.hasNext();) {
        const QRegularExpressionMatch M = It.next();
        // A time without a sign on its minutes or seconds is left exactly as it was written.
        if (!M.captured(2).startsWith(u'-') && !M.captured(3).startsWith(u'-')) continue;
        const String Digits = M.captured(4);
        // Whole fractions of a second in the digits given: no rounding through a double.
        qint64 Scale = 1;
        // Scale is ten to the number of fraction digits: "007000" gives 1000000, and Total then
        // counts millionths of a second.
        for (qsizetype I = 0; I < Digits.size(); ++I) Scale *= 10;
        const qint64 Fraction = Digits.isEmpty() ? 0 : Digits.toLongLong();
        const qint64 Seconds = M.captured(3).toLongLong();
        // The fraction takes its sign from the text of the seconds, since "-0" converts to plain 0
        // and loses it. "0:-1:-15.500000" becomes (-60 - 15) * 1000000 - 500000 = -75500000.
        qint64 Total = (M.captured(1).toLongLong() * 3600 + M.captured(2).toLongLong() * 60 + Seconds) * Scale +
                       (M.captured(3).startsWith(u'-') ? -Fraction : Fraction);
        // Fields of mixed sign can still add up to zero or more: "1:-1:00" is 3540 seconds and
        // stays as it is.
        if (Total >= 0) continue;
        Total = -Total;
        // Padding to the original width restores leading zeros: 7000 becomes "007000", which the
        // next line shortens to "007". Trailing zeros go only down to three digits, so 500000 ends
        // as "500".
        String Frac = Digits.isEmpty() ? String() : QStringLiteral("%1").arg(Total % Scale, int(Digits.size()), 10, QLatin1Char('0'));
        while (Frac.size() > 3 && Frac.endsWith(u'0')) Frac.chop(1);
        // Continuing the example, 75500000 / 1000000 gives 75 whole seconds, written
        // "-0:01:15.500".
        const qint64 Whole = Total / Scale;
        Out += Text.mid(From, M.capturedStart() - From) +
               QStringLiteral("-%1:%2:%3").arg(Whole / 3600).arg(Whole / 60 % 60, 2, 10, QLatin1Char('0')).arg(Whole % 60, 2, 10, QLatin1Char('0')) +
               (Frac.isEmpty() ? String() : u'.' + Frac);
        From = M.capturedEnd();
    }
    // From is still 0 only when nothing was rewritten, since a match ends past the start; the text
    // then goes back untouched.
    return From == 0 ? Text : Out + Text.mid(From);
}

// Blocks the caller while the tool runs, for up to about 11 seconds when it hangs: five to start,
// five to finish and one after the kill.
String ToolVersion(const String& Exe) {
    if (Exe.isEmpty() || !IsExecutable(Exe)) return {};
    QProcess P;
    // Merged, so that a version line is read whether the tool prints it to standard output or to
    // standard error.
    P.setProcessChannelMode(QProcess::MergedChannels);
    P.start(Exe, {QStringLiteral("-version")}, QIODevice::ReadOnly);
    // A tool that does not answer in time has no version to show; it is not waited for longer.
    if (!P.waitForStarted(5000) || !P.waitForFinished(5000)) {
        // The process is ended and waited for before P goes out of scope, as destroying a QProcess
        // that still runs is to be avoided. A tool that failed to start comes this way too.
        P.kill();
        P.waitForFinished(1000);
        return {};
    }
    const String First = String::fromLocal8Bit(P.readAll()).section(u'\n', 0, 0).trimmed();
    return First.isEmpty() ? String() : VersionInLine(First);
}

String MediaInfoLibVersion(const String& LibPath) {
    if (LibPath.isEmpty() || !LoadMediaInfoLib(LibPath)) return {};
    // "MediaInfoLib - v23.04": the library says it of itself, with no file open.
    const String Info = MediaInfoOption(nullptr, QStringLiteral("Info_Version"), String());
    return Info.isEmpty() ? String() : VersionInLine(Info);
}

// All three keys are trimmed and compared in upper case on both sides, so neither letter case nor
// surrounding blanks in a descriptor matter. Descriptors that do not match are passed over.
String SearchToolVerFiles(const String& Dir, int Depth, const String& VerFileName, const String& Tool,
                          const String& Bits, const String& Ver, const QStringList& FileNames) {
    if (Dir.isEmpty() || !rtl::DirectoryExists(Dir)) return {};
    rtl::TStringList found;
    base::SearchFiles(VerFileName, Dir, &found, Depth, true, true);
    for (int i = 0; i < found.Count(); ++i) {
        const String verFile = found[i];
        // A descriptor that cannot be read (no permission, no text) describes nothing.
        std::unique_ptr<rtl::TMemIniFile> read;
        try {
            read = std::make_unique<rtl::TMemIniFile>(verFile);
        } catch (const std::exception&) {
            continue;
        }
        rtl::TMemIniFile& ini = *read;
        if (!ini.SectionExists(QStringLiteral("MAIN"))) continue;
        const String tool =
            rtl::UpperCase(rtl::Trim(ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("tool"), {})));
        const String bits =
            rtl::UpperCase(rtl::Trim(ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("bits"), {})));
        const String ver =
            rtl::UpperCase(rtl::Trim(ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("ver"), {})));
        if (tool != rtl::UpperCase(Tool) || bits != rtl::UpperCase(Bits) || ver != rtl::UpperCase(Ver))
            continue;
        for (const String& name : FileNames) {
            const String path = rtl::ExtractFilePath(verFile) + name;
            if (rtl::FileExists(path)) return path;
        }
        // Ends the search of this tree only: when it was the "_common" tree, FindToolByVerFile
        // still goes on to the parent folder.
        return {};
    }
    return {};
}

// For the program folder "/opt/app" the trees are "/opt/_common" and then "/opt". Tool is matched
// without regard to case and selects the descriptor's name and the file names to look for.
String FindToolByVerFile(const String& ProgramFolder, const String& Tool, const String& Bits,
                         const String& Ver) {
    const String upper = rtl::UpperCase(Tool);
    int which = -1;
    for (int i = 0; i < 4; ++i)
        if (upper == rtl::UpperCase(QString::fromUtf16(Spec(i).Tool))) which = i;
    if (which < 0) return {};
    const TToolSpec& s = Spec(which);

    String parent = base::TrimDirTail(ProgramFolder);
    const int slash = parent.lastIndexOf(u'/');
    // A folder without any '/' has no parent to search.
    if (slash < 0) return {};
    parent = base::TrimDirTail(parent.left(slash));
    // For a program folder directly under the root, such as "/app", parent is empty. It stays
    // empty so that the first tree is "/_common", while the second search needs "/" as a real
    // folder.
    const String root = parent.isEmpty() ? QStringLiteral("/") : parent;

    const String verFile = QString::fromUtf16(s.VerFile);
    String result =
        SearchToolVerFiles(parent + QStringLiteral("/_common"), 3, verFile, upper, Bits, Ver, s.FileNames);
    if (!rtl::FileExists(result))
        result = SearchToolVerFiles(root, 3, verFile, upper, Bits, Ver, s.FileNames);
    return result;
}

// ---- folder list files ---------------------------------------------------------------------------------

int AddListFileItem(bool Active, const String& Value, TListFileArray& List) {
    List.push_back(TListFileRec{Active, Value});
    return static_cast<int>(List.size()) - 1;
}

void ClearListFileArray(TListFileArray& List) {
    List.clear();
}

// Each section is one entry, in the order ReadSections gives; its name matters only in that a
// blank one is skipped. Entries already in List stay, so call ClearListFileArray first to replace
// them.
void LoadListFile(const String& FileName, TListFileArray& List, bool RemoveTrailingDelimiter) {
    if (!rtl::FileExists(FileName)) return;
    rtl::TMemIniFile ini(FileName, rtl::TEncoding::UTF8());
    rtl::TStringList sections;
    ini.ReadSections(&sections);
    for (int i = 0; i < sections.Count(); ++i) {
        const String section = sections[i];
        if (rtl::Trim(section).isEmpty()) continue;
        String value = ini.ReadString(section, QStringLiteral("Value"), {});
        // Takes off the brackets SaveListFile puts around a value, one at each end, so a folder
        // saved as "[/a[1]]" comes back as "/a[1]".
        if (value.startsWith(u'[')) value.remove(0, 1);
        if (value.endsWith(u']')) value.chop(1);
        if (RemoveTrailingDelimiter) value = ReduceDir(value);
        // Tested after the brackets and the trailing delimiter are gone, so "[]" adds no entry. An
        // entry without an Active key counts as active.
        if (value.isEmpty()) continue;
        AddListFileItem(ini.ReadBool(section, QStringLiteral("Active"), true), value, List);
    }
}

// The whole text is built and checked in memory before the file is touched.
// RemoveTrailingDelimiter affects what is written; List itself does not change.
bool SaveListFile(const String& FileName, const TListFileArray& List, bool WriteEncodingLine,
                  const String& Comment, bool RemoveTrailingDelimiter, String* Error) {
    String text;
    const String crlf = QStringLiteral("\r\n");
    if (WriteEncodingLine) text += QStringLiteral(";Encoding: UTF-8") + crlf;
    if (!Comment.isEmpty()) text += u';' + Comment + crlf;
    for (size_t i = 0; i < List.size(); ++i) {
        const String value = RemoveTrailingDelimiter ? ReduceDir(List[i].ItemValue) : List[i].ItemValue;
        // Numbered from 1 with at least two digits: "Item_01", and "Item_100" for the hundredth.
        text += QStringLiteral("[Item_%1]").arg(i + 1, 2, 10, QLatin1Char('0')) + crlf;
        text += (List[i].Active ? QStringLiteral("Active=1") : QStringLiteral("Active=0")) + crlf;
        text += QStringLiteral("Value=[") + value + u']' + crlf;
        text += crlf;
    }
    // A folder read by its bytes is written by them; a character no bytes give is refused, not lost.
    if (!rtl::CarriesName(text)) {
        if (Error) *Error = QStringLiteral("A folder's name holds a character UTF-8 cannot hold");
        return false;
    }
    try {
        rtl::ReplaceFileBytes(FileName, QByteArray("\xEF\xBB\xBF") + rtl::Native(text));
    } catch (const rtl::EStreamError& e) {
        // Made or written: the system's reason, the caller names the file.
        String reason = e.Message();
        for (const char* verb : {"create", "write"}) {
            // A message that begins with this sentence is cut down to the reason after it, so a
            // caller that names the file does not name it twice. A message in another form is
            // passed on whole.
            const String named = QStringLiteral("Cannot %1 file \"%2\". ").arg(QLatin1String(verb), FileName);
            if (reason.startsWith(named)) reason = reason.mid(named.size());
        }
        if (Error) *Error = reason;
        return false;
    }
    return true;
}

// Works on keys and marks first and copies afterwards, so the indexes stay valid and the survivors
// keep their order and their own Active state: A, B, A leaves B, A. At the limit of 1000 entries
// that is at most 499500 comparisons.
void RemoveDuplicateDirs(TListFileArray& List, bool IgnoreCase) {
    if (List.empty() || List.size() > 1000) return;
    std::vector<String> keys;
    keys.reserve(List.size());
    for (const auto& item : List) {
        // The added delimiter makes "/a" and "/a/" the same key. Keys serve for comparison only;
        // the kept entries are not altered.
        String key = rtl::IncludeTrailingPathDelimiter(rtl::Trim(item.ItemValue));
        keys.push_back(IgnoreCase ? key.toUpper() : key);
    }
    std::vector<bool> marked(List.size(), false);
    // Going from the end backwards is what makes the last of several equal entries survive: each
    // unmarked entry marks its equals before it.
    for (size_t i = List.size(); i-- > 0;) {
        if (marked[i]) continue;
        for (size_t j = 0; j < i; ++j)
            if (!marked[j] && keys[j] == keys[i]) marked[j] = true;
    }
    TListFileArray kept;
    for (size_t i = 0; i < List.size(); ++i)
        if (!marked[i]) kept.push_back(List[i]);
    List.swap(kept);
}

// ---- helpers ---------------------------------------------------------------------------------------------

String GetStyleNameToken(const String& StyleName) {
    String s = rtl::Trim(StyleName);
    // Replacing the first occurrence of each separator is enough, because the text is cut at its
    // first blank anyway. A name that begins with a separator gives an empty token.
    for (const QChar c : {QChar(u','), QChar(u'.'), QChar(u':')}) {
        const int p = s.indexOf(c);
        if (p >= 0) s[p] = u' ';
    }
    const int blank = s.indexOf(u' ');
    return blank < 0 ? s : s.left(blank);
}

// The whole token is compared: "windows.Dark" is the system's look, "Windows10 Blue" is not.
bool IsSystemStyleName(const String& StyleName) {
    const String token = GetStyleNameToken(StyleName);
    return token.isEmpty() || token.compare(u"Windows", Qt::CaseInsensitive) == 0;
}

QByteArray StrToOem(const String& Text) {
    QByteArray out;
    out.reserve(Text.size());
    for (const QChar c : Text) out += c.unicode() < 0x80 ? char(c.unicode()) : '?';
    return out;
}

// One ASCII digit at the start is enough, after blanks: " 3 min" is true, "-3" is false.
bool HasLeadingDigits(const String& Text) {
    const String s = rtl::Trim(Text);
    return !s.isEmpty() && s[0] >= u'0' && s[0] <= u'9';
}

namespace {

bool IsControlChar(char16_t U) { return U < 0x20 || (U >= 0x7F && U < 0xA0); }

} // namespace

String EscapeControlChars(const String& Text) {
    String out;
    out.reserve(Text.size());
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        // Doubling the backslash keeps a name that really contains a backslash and an "n" apart
        // from one with a line break: the first gives "\\n", the second "\n".
        if (u == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (u == u'\n') {
            out += QStringLiteral("\\n");
        } else if (u == u'\r') {
            out += QStringLiteral("\\r");
        } else if (u == u'\t') {
            out += QStringLiteral("\\t");
        } else if (IsControlChar(u)) {
            // Only the two digits are put in upper case, not the "x": U+001B becomes "\x1B".
            out += QStringLiteral("\\x") + QStringLiteral("%1").arg(int(u), 2, 16, QChar(u'0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

// For display only: a line break and a typed backslash with "n" can look the same here, so the
// result must not be used as a file name.
String ShownFileName(const String& Name) {
    const String shown = rtl::ShownName(Name);
    for (const QChar c : shown)
        if (IsControlChar(c.unicode())) return EscapeControlChars(shown);
    return shown;
}

String TerminalText(const String& Text) {
    // The split has to come before the escaping, which would turn the message's own line ends into
    // visible text. A lone CR or LF is not a line end here and is escaped.
    QStringList lines = Text.split(QStringLiteral("\r\n"));
    for (String& line : lines) line = EscapeControlChars(line);
    return lines.join(u'\n');
}

// Ext is trimmed before one leading dot is removed, so " .webm" is found as "WEBM"; the match is
// against whole list entries.
bool IsSupportedInputExt(const String& Ext) {
    String e = rtl::UpperCase(rtl::Trim(Ext));
    if (e.startsWith(u'.')) e.remove(0, 1);
    static const QStringList supported = QStringLiteral("WEBM,MP4,FLV,3GP").split(u',');
    return !e.isEmpty() && supported.contains(e);
}

// A time that cannot be read leaves its member of Times as the caller passed it, so start from a
// fresh TFileTimes to tell it by its 0.
bool GetFileTimes(const String& FileName, TFileTimes& Times) {
    try {
        Times.CreationTime = rtl::TFile::GetCreationTime(FileName);
    } catch (const rtl::Exception&) {
    }
    try {
        Times.LastAccessTime = rtl::TFile::GetLastAccessTime(FileName);
    } catch (const rtl::Exception&) {
    }
    try {
        Times.LastWriteTime = rtl::TFile::GetLastWriteTime(FileName);
    } catch (const rtl::Exception&) {
    }
    return true;
}

// Times has to be filled beforehand: the three members are written as they stand, with no test for
// the default 0.
bool SetFileTimes(const String& FileName, const TFileTimes& Times) {
    try {
        rtl::TFile::SetCreationTime(FileName, Times.CreationTime);
    } catch (const rtl::Exception&) {
    }
    try {
        rtl::TFile::SetLastAccessTime(FileName, Times.LastAccessTime);
    } catch (const rtl::Exception&) {
    }
    try {
        rtl::TFile::SetLastWriteTime(FileName, Times.LastWriteTime);
    } catch (const rtl::Exception&) {
    }
    return true;
}

void ClearGridInfo(TGridInfo& Info) {
    Info = TGridInfo();
}

} // namespace engine
