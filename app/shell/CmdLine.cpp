// Command-line options and the plain file list.
#include "app/shell/CmdLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/engine/Analysis.h"
#include "app/engine/FFprobe.h"
#include "app/engine/MediaInfoDll.h"
#include "app/engine/Procs.h"
#include "app/engine/Profiles.h"
#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"
#include "win/kernel32/userdirs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace shell {

namespace {

// The options, as --help and the unknown-option message name them.
struct TOptionHelp {
    const char16_t* Option;
    const char16_t* Text;
};
constexpr TOptionHelp OptionHelp[] = {
    {u"-AUTOCONVERT", u"convert the checked files at once (without a display it is needed)"},
    {u"-AUTOCLOSE", u"close when the conversion ends; the settings and the last profile are not saved"},
    {u"-PROFILE=NAME|FILE|DEFAULT", u"the encoder profile: a file, a name from the profiles folder, or the defaults"},
    {u"-OUTDIR=FOLDER", u"the output folder (made when missing)"},
    {u"-OUTFILE=FILE", u"the output file; a bare name goes in -OUTDIR, else beside the input"},
    {u"-OVERWRITE=RENAME|OVERWRITE|SKIP", u"an existing output: number the new one (0), replace it (1), or skip (2)"},
    {u"-SILENT[=0|1|2]", u"1: no progress window, messages on standard error; 2 (NOERRORS): no error log either"},
    {u"-FFMPEG=FILE", u"the encoder"},
    {u"-FFPLAY=FILE", u"the player"},
    {u"-MEDIAINFO=FILE", u"the media analysis library"},
    {u"-TOOLS=FOLDER", u"a folder holding FFmpeg/ffmpeg, FFmpeg/ffplay and MediaInfo/libmediainfo.so.0"},
    {u"--help", u"this text (also -h, -?, -HELP)"},
    {u"--", u"the end of the options: every argument after it is a file or a list, \"-\" in front or not"},
};

// A file list is read whole into memory: 64 MB holds hundreds of thousands of lines of long paths, and
// anything larger (a sparse file of a gigabyte) is no list anybody wrote.
constexpr qint64 MaxFileListSize = qint64(64) << 20;

// One trailing "." and then one trailing delimiter go, as a folder typed with a final "/." would need. The
// "." goes only as a folder of its own: "a." is another folder here, and ".." the parent.
String TrimFolderTail(String Folder) {
    if (Folder == u'.' || Folder.endsWith(QStringLiteral("/."))) Folder.chop(1);
    if (Folder.endsWith(u'/') && Folder.size() > 1) Folder.chop(1);
    return Folder;
}

bool OneOf(const String& Test, std::initializer_list<const char16_t*> Texts) {
    for (const char16_t* t : Texts)
        if (Test == QStringView(t)) return true;
    return false;
}

bool IsHelpOption(const String& Test) { return OneOf(Test, {u"--HELP", u"-HELP", u"-H", u"-?"}); }

// The argument that ends the options.
bool IsEndOfOptions(const String& Arg) { return Arg == QStringLiteral("--"); }

// Whether the working folder holds an entry of this very name, a link to nothing too: a shell's "*" gives
// such names as arguments, and one that reads as an option must not act as one unseen.
bool NamesAnEntry(const String& Arg) {
    struct stat st {};
    return ::lstat(rtl::Native(Arg).constData(), &st) == 0;
}

void SetToolIfExists(String& Field, const String& Path) {
    if (rtl::FileExists(Path)) Field = Path;
}

// Why a path names no file (or no folder, Folder), in the system's words; empty when it names one.
String PathProblem(const String& Path, bool Folder) {
    if (Path.isEmpty()) return rtl::ErrorText(ENOENT);
    struct stat st {};
    if (::stat(rtl::Native(Path).constData(), &st) != 0) return rtl::ErrorText(errno);
    if (Folder != S_ISDIR(st.st_mode)) return rtl::ErrorText(Folder ? ENOTDIR : EISDIR);
    return String();
}

// A tool option: the tool it names, or the reason it names none (the option's value kept as typed).
// Usable, when given, says why a file that is there cannot serve.
void ApplyToolOption(const String& Option, const String& Typed, const String& Path, String& Field,
                     const TRunParamsActions& Actions, String (*Usable)(const String&) = nullptr) {
    String problem = PathProblem(Path, false);
    if (problem.isEmpty() && Usable) problem = Usable(Path);
    if (problem.isEmpty()) {
        Field = Path;
        return;
    }
    if (Actions.BadOption) Actions.BadOption(QStringLiteral("%1%2: %3").arg(Option, Path.isEmpty() ? Typed : Path, problem));
}

bool Exists(const String& Path) {
    struct stat st {};
    return !Path.isEmpty() && ::stat(rtl::Native(Path).constData(), &st) == 0;
}

// The options, by the upper-case copy of an argument: a prefix takes a value, the others match whole.
enum TOption {
    otNone, otFFmpeg, otFFplay, otMediaInfo, otTools, otAutoConvert, otAutoClose, otProfile, otRename,
    otOverwrite, otSkip, otSilent0, otSilent1, otSilent2, otOutDir, otOutFile, otHelp
};

struct TPrefixOption {
    const char16_t* Prefix;
    TOption Option;
};
constexpr TPrefixOption PrefixOptions[] = {
    {u"-FFMPEG=", otFFmpeg}, {u"-FFPLAY=", otFFplay}, {u"-MEDIAINFO=", otMediaInfo}, {u"-TOOLS=", otTools},
    {u"-PROFILE=", otProfile}, {u"-OUTDIR=", otOutDir}, {u"-OUTFILE=", otOutFile},
};

TOption OptionOf(const String& Test) {
    for (const TPrefixOption& o : PrefixOptions)
        if (Test.startsWith(QStringView(o.Prefix))) return o.Option;
    if (Test == QStringLiteral("-AUTOCONVERT")) return otAutoConvert;
    if (Test == QStringLiteral("-AUTOCLOSE")) return otAutoClose;
    if (OneOf(Test, {u"-OVERWRITE=0", u"-OVERWRITE=FALSE", u"-OVERWRITE=RENAME"})) return otRename;
    if (OneOf(Test, {u"-OVERWRITE=1", u"-OVERWRITE=TRUE", u"-OVERWRITE=OVERWRITE"})) return otOverwrite;
    if (OneOf(Test, {u"-OVERWRITE=2", u"-OVERWRITE=SKIP"})) return otSkip;
    if (OneOf(Test, {u"-SILENT=0", u"-SILENT=FALSE"})) return otSilent0;
    if (OneOf(Test, {u"-SILENT", u"-SILENT=1", u"-SILENT=TRUE"})) return otSilent1;
    if (OneOf(Test, {u"-SILENT=2", u"-SILENT=NOERRORS"})) return otSilent2;
    if (IsHelpOption(Test)) return otHelp;
    return otNone;
}

void ApplyProfileOption(const String& Value, engine::TAppParams& Params, const TRunParamsActions& Actions) {
    if (Value.toUpper() == QStringLiteral("DEFAULT")) {
        if (Actions.SetDefaultEncoderSettings) Actions.SetDefaultEncoderSettings();
        return;
    }
    String reason;
    const String file = FindProfileFile(Value, engine::ProfilesFolders(Params), reason);
    if (file.isEmpty()) {
        if (Actions.BadProfile) Actions.BadProfile(Value, reason);
        return;
    }
    if (Actions.LoadProfile) Actions.LoadProfile(file);
}

// The ".ini" files of a profiles folder by name, read by their bytes (a name that is not UTF-8 too).
QStringList ProfileFileNames(const String& Dir) {
    QStringList names;
    rtl::TSearchRec f;
    for (int r = rtl::FindFirst(rtl::ExcludeTrailingPathDelimiter(Dir) + QStringLiteral("/*.ini"), 0, f); r == 0; r = rtl::FindNext(f))
        names << f.Name;
    rtl::FindClose(f);
    names.sort();
    return names;
}

} // namespace

String HomeFolder() {
    // No home at all is none, rather than "/", nobody's home.
    return rtl::FromNative(QByteArray::fromStdString(winkernel::UserHome()));
}

String CommandLinePath(const String& Path) {
    if (Path.isEmpty()) return Path;
    if (Path == u'~' || Path.startsWith(QStringLiteral("~/"))) {
        const String home = HomeFolder();
        // No home at all: the path names nothing, rather than a folder of the working folder named "~".
        return home.isEmpty() ? String() : rtl::ExpandFileName(home + Path.mid(1));
    }
    return rtl::ExpandFileName(Path);
}

String NotFoundReason(const String& Path, const String& NotFound, const String& Folder, const String& NotUtf8) {
    // A name typed, pasted or read from a UTF-16 list may hold a character no file name's bytes give.
    if (!rtl::CarriesName(Path)) return NotUtf8;
    struct stat st {};
    const QByteArray native = rtl::Native(Path);
    if (native.isEmpty()) return NotFound;
    if (::stat(native.constData(), &st) == 0) return S_ISDIR(st.st_mode) ? Folder : NotFound;
    // A folder on the way that may not be searched, a name too long, a link loop: the system's words.
    if (errno == ENOENT || errno == ENOTDIR) return NotFound;
    String text = rtl::ErrorText(errno);
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return text;
}

String FindProfileFile(const String& Value, const QStringList& ProfilesDirs, String& Reason) {
    Reason.clear();
    String name = Value;
    if (rtl::ExtractFileExt(name).toUpper() != QStringLiteral(".INI")) name += QStringLiteral(".ini");
    // The working folder's file first; a bare name then in each profiles folder, the user's first.
    QStringList candidates{CommandLinePath(name)};
    if (rtl::ExtractFilePath(name).isEmpty())
        for (const String& dir : ProfilesDirs) candidates << rtl::ExcludeTrailingPathDelimiter(dir) + u'/' + name;
    const auto found = std::find_if(candidates.begin(), candidates.end(), Exists);
    if (found == candidates.end()) {
        if (candidates.size() == 1) {
            Reason = candidates[0] + QStringLiteral(" does not exist");
            return String();
        }
        Reason = candidates.size() == 2 ? QStringLiteral("no such profile (neither %1 nor %2 exists)").arg(candidates[0], candidates[1])
                                        : QStringLiteral("no such profile (none of %1 exists)").arg(candidates.join(QStringLiteral(", ")));
        QStringList names;
        for (const String& dir : ProfilesDirs)
            for (const String& n : ProfileFileNames(dir))
                if (!names.contains(rtl::ChangeFileExt(n, String()))) names << rtl::ChangeFileExt(n, String());
        if (!names.isEmpty())
            Reason += (ProfilesDirs.size() > 1 ? QStringLiteral("; the profiles folders hold ") : QStringLiteral("; the profiles folder holds ")) +
                      names.join(QStringLiteral(", "));
        return String();
    }
    const String file = *found;
    // A device or a FIFO could block or never end, and a large file is no profile.
    if (const String problem = engine::ProfileFileProblem(file); !problem.isEmpty()) {
        Reason = file + u' ' + problem;
        return String();
    }
    // Opened by the name's bytes, as the profile is read.
    if (const int fd = ::open(rtl::Native(file).constData(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::close(fd);
    } else {
        Reason = file + QStringLiteral(": ") + rtl::ErrorText(errno);
        return String();
    }
    engine::TProfileList list;
    bool profile = false;
    try {
        profile = engine::AP_AddProfile(list, file);
    } catch (const std::exception& e) {
        Reason = file + QStringLiteral(": ") + String::fromUtf8(e.what());
        return String();
    }
    if (!profile) {
        Reason = file + QStringLiteral(" is not a profile of this program (its [MAIN] section names no "
                                       "AppName=Tunewright and AppVer=1.5)");
        return String();
    }
    if (const String unusable = engine::ProfileContentProblem(file); !unusable.isEmpty()) {
        Reason = file + u' ' + unusable;
        return String();
    }
    return file;
}

bool AsksToAutoConvert(const QStringList& Args) {
    for (const String& a : Args) {
        if (IsEndOfOptions(a)) break;
        if (a.toUpper() == QStringLiteral("-AUTOCONVERT")) return true;
    }
    return false;
}

int AsksForSilence(const QStringList& Args) {
    int level = 0;
    for (const String& a : Args) {
        if (IsEndOfOptions(a)) break;
        // As the parse takes it: the last one counts, and one that names an entry is none.
        const TOption option = OptionOf(a.toUpper());
        if (option != otSilent0 && option != otSilent1 && option != otSilent2) continue;
        if (!NamesAnEntry(a)) level = option == otSilent0 ? 0 : option == otSilent1 ? 1 : 2;
    }
    return level;
}

bool AsksForHelp(const QStringList& Args) {
    for (const String& a : Args) {
        if (IsEndOfOptions(a)) break;
        // A help option that is also a name in the working folder (a shell's "*" over a file "-h") is no
        // request for help: it is named as the other options are, and the run goes no further.
        if (IsHelpOption(a.toUpper()) && !NamesAnEntry(a)) return true;
    }
    return false;
}

String UsageText() {
    String text = QStringLiteral(
        "Usage: tunewright [options] [--] [media files] [file lists (.lst)]\n"
        "Converts the sound of media files to MP3 or WAV, or copies the audio stream out. With a display the\n"
        "main window opens with the files listed; -AUTOCONVERT converts them at once, with or without one.\n"
        "Option names are not case-sensitive (-autoconvert is -AUTOCONVERT); values and file names are taken\n"
        "as given, with their case, blanks and quotes (-PROFILE=extract looks for extract.ini, not EXTRACT.ini;\n"
        "only DEFAULT is a word in any case). Paths are taken from the working folder, and ~/ is the home folder.\n"
        "A name that is not valid UTF-8 (from an old archive) is kept byte for byte, in a list too.\n"
        "An argument that reads as an option is one: write a file whose name starts with \"-\" as ./-name, or put\n"
        "-- before the files. An option that is also the name of something in the working folder (as a shell's\n"
        "* may give) is taken as neither, and named.\n\n"
        "Options:\n");
    for (const TOptionHelp& o : OptionHelp)
        text += QStringLiteral("  %1\n      %2\n").arg(String::fromUtf16(o.Option), String::fromUtf16(o.Text));
    text += QStringLiteral(
        "\nAn unattended run prints the files it wrote on standard output, one a line, once the whole run has\n"
        "ended, and its messages on standard error. Exit status: 0 every file converted or skipped; 1 a file\n"
        "failed or the run was stopped; 2 nothing was converted (a mistake on the command line, no encoder,\n"
        "nothing to convert); TERM, INT and HUP stop the run, remove the unfinished output and end the program\n"
        "by that signal. A file whose write fails (a full disk, a file-size limit, also while its tags are\n"
        "written: they need only their own room) fails with the reason, and an old output it was to replace stays.\n"
        "A profile whose OutputFormat is none of MP3, WAV and extract is named and not used.\n");
    return text;
}

String UnknownOptionsText(const QStringList& Options) {
    QStringList quoted, known;
    for (const String& o : Options) quoted << u'"' + o + u'"';
    for (const TOptionHelp& o : OptionHelp) known << String::fromUtf16(o.Option);
    return (Options.size() == 1 ? QStringLiteral("unknown option ") : QStringLiteral("unknown options ")) +
           quoted.join(QStringLiteral(", ")) + QStringLiteral("; the options are ") + known.join(QStringLiteral(", "));
}

QStringList ProcessArgs() {
    QStringList args;
    for (int i = 1; i <= rtl::ParamCount(); ++i) args << rtl::ParamStr(i);
    return args;
}

namespace {

// One option; its value is the rest of the argument after the prefix, as given.
void ApplyOption(TOption Option, const String& Arg, engine::TAppParams& Params, const TRunParamsActions& Actions) {
    engine::TRunParams& rp = Params.RunParams;
    const String value = Arg.mid(Arg.indexOf(u'=') + 1);
    const String path = CommandLinePath(value);
    switch (Option) {
    case otFFmpeg: ApplyToolOption(QStringLiteral("-FFMPEG="), value, path, Params.ffmpeg, Actions); break;
    case otFFplay: ApplyToolOption(QStringLiteral("-FFPLAY="), value, path, Params.ffplay, Actions); break;
    // A file the analysis cannot load would leave every file unsplit without a word.
    case otMediaInfo:
        ApplyToolOption(QStringLiteral("-MEDIAINFO="), value, path, Params.MediaInfoDll, Actions, engine::MediaInfoLibProblem);
        break;
    case otTools: {
        const String dir = TrimFolderTail(path);
        String problem = PathProblem(dir, true);
        if (problem.isEmpty()) {
            Params.ToolsDir = dir;
            SetToolIfExists(Params.ffmpeg, dir + QStringLiteral("/FFmpeg/ffmpeg"));
            SetToolIfExists(Params.ffplay, dir + QStringLiteral("/FFmpeg/ffplay"));
            const String library = dir + QStringLiteral("/MediaInfo/libmediainfo.so.0");
            if (rtl::FileExists(library)) {
                if (const String unusable = engine::MediaInfoLibProblem(library); unusable.isEmpty())
                    Params.MediaInfoDll = library;
                else
                    problem = QStringLiteral("MediaInfo/libmediainfo.so.0: ") + unusable;
            }
            // A folder holding none of the tools is as much a mistake as one that is not there.
            if (!rtl::FileExists(dir + QStringLiteral("/FFmpeg/ffmpeg")) &&
                !rtl::FileExists(dir + QStringLiteral("/FFmpeg/ffplay")) &&
                !rtl::FileExists(dir + QStringLiteral("/MediaInfo/libmediainfo.so.0")))
                problem = QStringLiteral("none of FFmpeg/ffmpeg, FFmpeg/ffplay, MediaInfo/libmediainfo.so.0 is in it");
        }
        if (!problem.isEmpty() && Actions.BadOption)
            Actions.BadOption(QStringLiteral("-TOOLS=%1: %2").arg(dir.isEmpty() ? value : dir, problem));
        break;
    }
    case otAutoConvert: rp.bAutoConvert = true; break;
    case otAutoClose: rp.bAutoClose = true; break;
    case otProfile: ApplyProfileOption(value, Params, Actions); break;
    case otRename:
    case otOverwrite:
    case otSkip:
        rp.bOverwriteParams = true;
        rp.Overwrite = Option == otRename ? engine::opRename : Option == otOverwrite ? engine::opOverwrite : engine::opSkip;
        break;
    case otSilent0: rp.Silent = 0; break;
    case otSilent1: rp.Silent = 1; break;
    case otSilent2: rp.Silent = 2; break;
    case otOutDir: rp.OutDir = TrimFolderTail(path); break;
    // A bare name is placed by the run (in the output folder, else beside the input).
    case otOutFile: rp.OutFile = rtl::ExtractFilePath(value).isEmpty() ? value : path; break;
    case otHelp: // the program's entry answers it before any window is made
    case otNone: break;
    }
}

// A file or list argument.
void ApplyFile(const String& File, const TRunParamsActions& Actions) {
    try {
        if (rtl::ExtractFileExt(File).toUpper() == QStringLiteral(".LST")) {
            if (Actions.LoadFileList) Actions.LoadFileList(File);
        } else if (Actions.AddToList) {
            Actions.AddToList(File);
        }
    } catch (...) {
        if (!Actions.Failed) throw;
        Actions.Failed(File);
    }
}

} // namespace

void ParseRunParams(const QStringList& Args, engine::TAppParams& Params, const TRunParamsActions& Actions) {
    bool options = true;
    for (const String& arg : Args) {
        // Each argument is one name as the shell gave it: nothing trimmed, no quote taken out.
        if (options && IsEndOfOptions(arg)) {
            options = false;
            continue;
        }
        const TOption option = options ? OptionOf(arg.toUpper()) : otNone;
        if (option != otNone && NamesAnEntry(arg)) {
            if (Actions.BadOption)
                Actions.BadOption(QStringLiteral("\"%1\" is an option, and the working folder holds a file of that name: "
                                                 "taken as neither (write ./%1 for the file, or put -- before the files)")
                                      .arg(arg));
            continue;
        }
        if (option != otNone) {
            ApplyOption(option, arg, Params, Actions);
            continue;
        }
        if (arg.isEmpty()) continue;
        const String file = CommandLinePath(arg);
        if (rtl::FileExists(file)) {
            ApplyFile(file, Actions);
        } else if (options && arg.startsWith(u'-')) {
            if (Actions.UnknownOption) Actions.UnknownOption(arg);
        } else if (Actions.NotFound) {
            Actions.NotFound(file);
        }
    }
}

// ---- the file list without a grid ------------------------------------------------------------------

int AddToList(engine::TFileRows& Rows, const String& FileName, bool Checked, engine::TAppParams& Params) {
    const String ext = rtl::ExtractFileExt(FileName);
    const bool accepted = Params.AcceptAllMediaFiles ? engine::IsMediaFileExt(FileName) : engine::IsSupportedInputExt(ext);
    if (!accepted) return 0;
    const String full = rtl::ExpandFileName(FileName);
    if (Rows.HasFile(full) || !rtl::FileExists(full)) return 0;

    engine::TFileRow row;
    row.Info.FileName = full;
    row.Checked = Checked;
    row.Status = QStringLiteral("Ready");
    Rows.Rows.push_back(row);
    const size_t fileRow = Rows.Rows.size() - 1;

    if (!Params.SplitChapters || Params.FileAnalysis == engine::faNone) return 1;
    auto info = std::make_unique<engine::TVideoFileInfo>();
    engine::GetMediaChapters(full, engine::GetFFprobeExe(Params), *info);
    if (info->ChapterCount <= 1) return 1;

    Rows.Rows[fileRow].Checked = false;
    int added = 1;
    for (int n = 0; n < engine::MaxChapters; ++n) {
        const engine::TMediaChapter& c = info->Chapters[size_t(n)];
        if (!c.Exists) break;
        engine::TFileRow chapter;
        chapter.Info.FileName = full;
        chapter.Info.bChapter = true;
        chapter.Info.ChapterStartMs = c.StartTimeMs;
        chapter.Info.ChapterEndMs = c.EndTimeMs;
        chapter.Info.ChapterTitle = c.Title;
        chapter.Info.ChapterNo = QString::number(n + 1);
        chapter.Status = QStringLiteral("Ready");
        Rows.Rows.push_back(chapter);
        ++added;
    }
    return added;
}

String FileListLinePath(const String& Line) {
    const String dir = TrimFolderTail(rtl::ExtractFileDir(Line));
    const String name = rtl::ExtractFileName(Line);
    return dir.isEmpty() ? name : (dir == QStringLiteral("/") ? dir : dir + u'/') + name;
}

namespace {

int HexDigit(QChar C) {
    const char16_t c = C.unicode();
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

bool HoldsLineBreak(const String& Text) { return Text.contains(u'\n') || Text.contains(u'\r'); }

} // namespace

String FileListLine(const String& FileName) {
    return HoldsLineBreak(FileName) ? engine::EscapeControlChars(FileName) : FileName;
}

String UnescapedFileListLine(const String& Line) {
    if (!Line.contains(u'\\')) return String();
    String name;
    name.reserve(Line.size());
    for (qsizetype i = 0; i < Line.size(); ++i) {
        if (Line[i] != u'\\') {
            name += Line[i];
            continue;
        }
        const char16_t e = i + 1 < Line.size() ? Line[i + 1].unicode() : 0;
        if (e == u'\\' || e == u'n' || e == u'r' || e == u't') {
            name += e == u'n' ? u'\n' : e == u'r' ? u'\r' : e == u't' ? u'\t' : u'\\';
            ++i;
            continue;
        }
        const int high = e == u'x' && i + 3 < Line.size() ? HexDigit(Line[i + 2]) : -1;
        const int low = high >= 0 ? HexDigit(Line[i + 3]) : -1;
        if (low < 0) return String(); // not written by this program: the line is a name as it stands
        name += QChar(char16_t(high * 16 + low));
        i += 3;
    }
    return HoldsLineBreak(name) ? name : String();
}

namespace {

// A byte that is not UTF-8 comes from FromNative as a lone low surrogate.
bool HoldsCarriedBytes(const String& Line) {
    for (qsizetype i = 0; i < Line.size(); ++i)
        if (Line[i].isLowSurrogate() && (i == 0 || !Line[i - 1].isHighSurrogate())) return true;
    return false;
}

bool NamesEntry(const String& Path) {
    struct stat st {};
    return ::lstat(rtl::Native(Path).constData(), &st) == 0;
}

// A line this program wrote escaped (its name holds a line break) stands for that name, unless the line
// as it stands names a file: a name with backslashes in a list another program wrote stays that name.
bool TakeEscapedReading(String& Line) {
    const String name = UnescapedFileListLine(Line);
    if (name.isEmpty() || NamesEntry(FileListLinePath(Line))) return false;
    Line = name;
    return true;
}

[[noreturn]] void CannotOpen(const String& LstFile, int Error) {
    throw rtl::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(LstFile, rtl::ErrorText(Error)));
}

// The list's bytes, one more than the bound at most (which tells a list that is too long without reading
// all of it). The name reaches the system by its bytes, as a name from the command line is given.
QByteArray ReadListBytes(const String& LstFile) {
    const QByteArray native = rtl::Native(LstFile);
    if (!rtl::CarriesName(LstFile) || native.isEmpty()) CannotOpen(LstFile, ENOENT);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) CannotOpen(LstFile, errno);
    struct TClosed {
        int Fd;
        ~TClosed() { ::close(Fd); }
    } closed{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) CannotOpen(LstFile, errno);
    if (S_ISDIR(st.st_mode)) CannotOpen(LstFile, EISDIR);
    QByteArray bytes;
    const qsizetype limit = MaxFileListSize + 1;
    // A byte more than its size, so that the end is read without growing the buffer.
    bytes.resize(S_ISREG(st.st_mode) ? qsizetype(std::min<qint64>(st.st_size + 1, limit)) : 0);
    qsizetype have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have == limit) break;
            // A file that grew, or no size to go by (a pipe): room for more, up to the bound.
            bytes.resize(std::min(limit, std::max<qsizetype>(have * 2, 64 * 1024)));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw rtl::EFOpenError(QStringLiteral("Cannot read file \"%1\". %2").arg(LstFile, rtl::ErrorText(errno)));
        if (n == 0) break;
        have += n;
    }
    bytes.resize(have);
    return bytes;
}

} // namespace

TFileList::TFileList(const String& LstFile) : FBytes(ReadListBytes(LstFile)) {
    if (FBytes.size() > MaxFileListSize)
        throw rtl::EFOpenError(QStringLiteral("Cannot read file \"%1\". A file list is read up to %2 MB; this one is longer.")
                                   .arg(LstFile)
                                   .arg(MaxFileListSize >> 20));
    const bool le16 = FBytes.startsWith("\xFF\xFE"), be16 = FBytes.startsWith("\xFE\xFF");
    const qsizetype skip = le16 || be16 ? 2 : FBytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    FUnit = le16 || be16 ? 2 : 1;
    FBigEndian = be16;
    FSkip = skip;
    FUnits = (FBytes.size() - skip) / FUnit;
    qsizetype start = 0, count = 0;
    for (qsizetype pos = 0; NextSpan(pos, start, count);) ++FCount;
}

char16_t TFileList::At(qsizetype Unit) const {
    const auto* d = reinterpret_cast<const uint8_t*>(Text());
    if (FUnit == 1) return d[Unit];
    const uint8_t a = d[2 * Unit], b = d[2 * Unit + 1];
    return FBigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
}

// Each break (LF, CR, CR LF) ends a line, and a blank line (nothing above a space) is none.
bool TFileList::NextSpan(qsizetype& Pos, qsizetype& Start, qsizetype& Count) const {
    while (Pos <= FUnits) {
        Start = Pos;
        bool blank = true;
        qsizetype i = Pos;
        for (; i < FUnits; ++i) {
            const char16_t c = At(i);
            if (c == u'\n' || c == u'\r') break;
            if (c > u' ') blank = false;
        }
        Pos = i + 1;
        if (!blank) {
            Count = i - Start;
            return true;
        }
    }
    return false;
}

bool TFileList::Next(qsizetype& Pos, String& Line) const {
    qsizetype start = 0, count = 0;
    if (!NextSpan(Pos, start, count)) return false;
    const char* text = Text();
    if (FUnit == 2) {
        const rtl::TBytes units(text + 2 * start, text + 2 * (start + count));
        Line = (FBigEndian ? rtl::TEncoding::BigEndianUnicode() : rtl::TEncoding::Unicode())->GetString(units);
        TakeEscapedReading(Line);
        return true;
    }
    // A list another system wrote in Windows-1252 names files whose names are UTF-8 here: a line whose
    // bytes name nothing is read that way when that names a file.
    const char* bytes = text + start;
    Line = rtl::FromNative(bytes, size_t(count));
    if (TakeEscapedReading(Line)) return true;
    if (HoldsCarriedBytes(Line) && !NamesEntry(FileListLinePath(Line))) {
        const String ansi = rtl::TEncoding::ANSI()->GetString(rtl::TBytes(bytes, bytes + count));
        if (NamesEntry(FileListLinePath(ansi))) Line = ansi;
    }
    return true;
}

QStringList TFileList::Lines() const {
    QStringList lines;
    lines.reserve(FCount);
    String line;
    for (qsizetype pos = 0; Next(pos, line);) lines << line;
    return lines;
}

QStringList ReadFileListLines(const String& LstFile) { return TFileList(LstFile).Lines(); }

void LoadFileList(engine::TFileRows& Rows, const String& LstFile, engine::TAppParams& Params) {
    const TFileList list(LstFile);
    String line;
    for (qsizetype pos = 0; list.Next(pos, line);) AddToList(Rows, FileListLinePath(line), true, Params);
}

} // namespace shell
