// Command-line options and the plain file list.
#include "app/shell/CmdLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/engine/Analysis.h"
#include "app/engine/FFprobe.h"
#include "app/engine/Procs.h"
#include "app/engine/Profiles.h"
#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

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
    {u"-AUTOCLOSE", u"close when the conversion ends; the settings are not saved"},
    {u"-PROFILE=NAME|FILE|DEFAULT", u"the encoder profile: a file, a name from the profiles folder, or the defaults"},
    {u"-OUTDIR=FOLDER", u"the output folder (made when missing)"},
    {u"-OUTFILE=FILE", u"the output file; a bare name goes in -OUTDIR, else beside the input"},
    {u"-OVERWRITE=RENAME|OVERWRITE|SKIP", u"an existing output: number the new one (0), replace it (1), or skip (2)"},
    {u"-SILENT[=0|1|2]", u"1: no progress window, messages on standard error; 2 (NOERRORS): no error log either"},
    {u"-FFMPEG=FILE", u"the encoder"},
    {u"-FFPLAY=FILE", u"the player"},
    {u"-MEDIAINFO=FILE", u"the media analysis library"},
    {u"-TOOLS=FOLDER", u"a folder holding FFmpeg/ffmpeg, FFmpeg/ffplay and MediaInfo/libmediainfo.so.0"},
    {u"--help", u"this text"},
};

// A profile is a few hundred bytes: anything much larger is not one, and is not read whole.
constexpr qint64 MaxProfileSize = 1 << 20;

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

void SetToolIfExists(String& Field, const String& Path) {
    if (rtl::FileExists(Path)) Field = Path;
}

// Why a path names no file (or no folder, Folder), in the system's words; empty when it names one.
String PathProblem(const String& Path, bool Folder) {
    if (Path.isEmpty()) return QString::fromLocal8Bit(std::strerror(ENOENT));
    struct stat st {};
    if (::stat(QFile::encodeName(Path).constData(), &st) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    if (Folder != S_ISDIR(st.st_mode)) return QString::fromLocal8Bit(std::strerror(Folder ? ENOTDIR : EISDIR));
    return String();
}

// A tool option: the tool it names, or the reason it names none (the option's value kept as typed).
void ApplyToolOption(const String& Option, const String& Typed, const String& Path, String& Field,
                     const TRunParamsActions& Actions) {
    const String problem = PathProblem(Path, false);
    if (problem.isEmpty()) {
        Field = Path;
        return;
    }
    if (Actions.BadOption) Actions.BadOption(QStringLiteral("%1%2: %3").arg(Option, Path.isEmpty() ? Typed : Path, problem));
}

bool StatPath(const String& Path, struct stat& St) {
    return !Path.isEmpty() && ::stat(QFile::encodeName(Path).constData(), &St) == 0;
}

void ApplyProfileOption(const String& Value, engine::TAppParams& Params, const TRunParamsActions& Actions) {
    if (Value.toUpper() == QStringLiteral("DEFAULT")) {
        if (Actions.SetDefaultEncoderSettings) Actions.SetDefaultEncoderSettings();
        return;
    }
    String reason;
    const String file = FindProfileFile(Value, Params.ProfilesDir, reason);
    if (file.isEmpty()) {
        if (Actions.BadProfile) Actions.BadProfile(Value, reason);
        return;
    }
    if (Actions.LoadProfile) Actions.LoadProfile(file);
}

} // namespace

String HomeFolder() {
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty()) return QFile::decodeName(home);
    // Without HOME the user's entry in the password database names it; "/" would be nobody's home.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return QFile::decodeName(pw->pw_dir);
    return String();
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

String NotFoundReason(const String& Path, const String& NotFound, const String& Folder) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(Path);
    if (native.isEmpty()) return NotFound;
    if (::stat(native.constData(), &st) == 0) return S_ISDIR(st.st_mode) ? Folder : NotFound;
    // A folder on the way that may not be searched, a name too long, a link loop: the system's words.
    if (errno == ENOENT || errno == ENOTDIR) return NotFound;
    String text = QString::fromLocal8Bit(std::strerror(errno));
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return text;
}

String FindProfileFile(const String& Value, const String& ProfilesDir, String& Reason) {
    Reason.clear();
    String name = Value;
    if (rtl::ExtractFileExt(name).toUpper() != QStringLiteral(".INI")) name += QStringLiteral(".ini");
    const String here = CommandLinePath(name);
    struct stat st {};
    bool found = StatPath(here, st);
    String file = here;
    if (!found && rtl::ExtractFilePath(name).isEmpty()) {
        file = rtl::ExcludeTrailingPathDelimiter(ProfilesDir) + u'/' + name;
        found = StatPath(file, st);
    }
    if (!found) {
        if (file == here) {
            Reason = file + QStringLiteral(" does not exist");
            return String();
        }
        Reason = QStringLiteral("no such profile (neither %1 nor %2 exists)").arg(here, file);
        QStringList names = QDir(ProfilesDir).entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
        for (String& n : names) n = rtl::ChangeFileExt(n, String());
        if (!names.isEmpty()) Reason += QStringLiteral("; the profiles folder holds ") + names.join(QStringLiteral(", "));
        return String();
    }
    if (S_ISDIR(st.st_mode)) {
        Reason = file + QStringLiteral(" is a folder");
        return String();
    }
    // A device or a FIFO could block or never end.
    if (!S_ISREG(st.st_mode)) {
        Reason = file + QStringLiteral(" is not a regular file");
        return String();
    }
    if (st.st_size > MaxProfileSize) {
        Reason = file + QStringLiteral(" is too large to be a profile");
        return String();
    }
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly)) {
        Reason = file + QStringLiteral(": ") + probe.errorString();
        return String();
    }
    probe.close();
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
    return file;
}

bool AsksToAutoConvert(const QStringList& Args) {
    for (const String& a : Args)
        if (rtl::Trim(a).toUpper() == QStringLiteral("-AUTOCONVERT")) return true;
    return false;
}

bool AsksForHelp(const QStringList& Args) {
    for (const String& a : Args)
        if (IsHelpOption(rtl::Trim(a).toUpper())) return true;
    return false;
}

String UsageText() {
    String text = QStringLiteral(
        "Usage: tunewright [options] [media files] [file lists (.lst)]\n"
        "Converts the sound of media files to MP3 or WAV, or copies the audio stream out. With a display the\n"
        "main window opens with the files listed; -AUTOCONVERT converts them at once, with or without one.\n"
        "Options are not case-sensitive; paths are taken from the working folder, and ~/ is the home folder.\n\n"
        "Options:\n");
    for (const TOptionHelp& o : OptionHelp)
        text += QStringLiteral("  %1\n      %2\n").arg(String::fromUtf16(o.Option), String::fromUtf16(o.Text));
    text += QStringLiteral(
        "\nAn unattended run prints the files it wrote on standard output, one a line, and its messages on\n"
        "standard error. Exit status: 0 every file converted or skipped; 1 a file failed or the run was\n"
        "stopped; 2 nothing was converted (a mistake on the command line, no encoder, nothing to convert);\n"
        "TERM, INT and HUP stop the run, remove the unfinished output and end the program by that signal.\n");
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

void ParseRunParams(const QStringList& Args, engine::TAppParams& Params, const TRunParamsActions& Actions) {
    engine::TRunParams& rp = Params.RunParams;
    for (const String& raw : Args) {
        const String arg = rtl::Trim(raw);
        const String test = arg.toUpper();
        auto value = [&](int PrefixLength) { return String(arg.mid(PrefixLength)).remove(u'"'); };
        auto path = [&](int PrefixLength) { return CommandLinePath(value(PrefixLength)); };

        if (test.startsWith(QStringLiteral("-FFMPEG="))) {
            ApplyToolOption(QStringLiteral("-FFMPEG="), value(8), path(8), Params.ffmpeg, Actions);
        } else if (test.startsWith(QStringLiteral("-FFPLAY="))) {
            ApplyToolOption(QStringLiteral("-FFPLAY="), value(8), path(8), Params.ffplay, Actions);
        } else if (test.startsWith(QStringLiteral("-MEDIAINFO="))) {
            ApplyToolOption(QStringLiteral("-MEDIAINFO="), value(11), path(11), Params.MediaInfoDll, Actions);
        } else if (test.startsWith(QStringLiteral("-TOOLS="))) {
            const String dir = TrimFolderTail(path(7));
            String problem = PathProblem(dir, true);
            if (problem.isEmpty()) {
                Params.ToolsDir = dir;
                SetToolIfExists(Params.ffmpeg, dir + QStringLiteral("/FFmpeg/ffmpeg"));
                SetToolIfExists(Params.ffplay, dir + QStringLiteral("/FFmpeg/ffplay"));
                SetToolIfExists(Params.MediaInfoDll, dir + QStringLiteral("/MediaInfo/libmediainfo.so.0"));
                // A folder holding none of the tools is as much a mistake as one that is not there.
                if (!rtl::FileExists(dir + QStringLiteral("/FFmpeg/ffmpeg")) &&
                    !rtl::FileExists(dir + QStringLiteral("/FFmpeg/ffplay")) &&
                    !rtl::FileExists(dir + QStringLiteral("/MediaInfo/libmediainfo.so.0")))
                    problem = QStringLiteral("none of FFmpeg/ffmpeg, FFmpeg/ffplay, MediaInfo/libmediainfo.so.0 is in it");
            }
            if (!problem.isEmpty() && Actions.BadOption)
                Actions.BadOption(QStringLiteral("-TOOLS=%1: %2").arg(dir.isEmpty() ? value(7) : dir, problem));
        } else if (test == QStringLiteral("-AUTOCONVERT")) {
            rp.bAutoConvert = true;
        } else if (test == QStringLiteral("-AUTOCLOSE")) {
            rp.bAutoClose = true;
        } else if (test.startsWith(QStringLiteral("-PROFILE="))) {
            ApplyProfileOption(value(9), Params, Actions);
        } else if (OneOf(test, {u"-OVERWRITE=0", u"-OVERWRITE=FALSE", u"-OVERWRITE=RENAME"})) {
            rp.bOverwriteParams = true;
            rp.Overwrite = engine::opRename;
        } else if (OneOf(test, {u"-OVERWRITE=1", u"-OVERWRITE=TRUE", u"-OVERWRITE=OVERWRITE"})) {
            rp.bOverwriteParams = true;
            rp.Overwrite = engine::opOverwrite;
        } else if (OneOf(test, {u"-OVERWRITE=2", u"-OVERWRITE=SKIP"})) {
            rp.bOverwriteParams = true;
            rp.Overwrite = engine::opSkip;
        } else if (OneOf(test, {u"-SILENT=0", u"-SILENT=FALSE"})) {
            rp.Silent = 0;
        } else if (OneOf(test, {u"-SILENT", u"-SILENT=1", u"-SILENT=TRUE"})) {
            rp.Silent = 1;
        } else if (OneOf(test, {u"-SILENT=2", u"-SILENT=NOERRORS"})) {
            rp.Silent = 2;
        } else if (test.startsWith(QStringLiteral("-OUTDIR="))) {
            rp.OutDir = TrimFolderTail(path(8));
        } else if (test.startsWith(QStringLiteral("-OUTFILE="))) {
            // A bare name is placed by the run (in the output folder, else beside the input).
            const String file = value(9);
            rp.OutFile = rtl::ExtractFilePath(file).isEmpty() ? file : CommandLinePath(file);
        } else if (IsHelpOption(test)) {
            // the program's entry answers it before any window is made
        } else if (!arg.isEmpty() && rtl::FileExists(CommandLinePath(arg))) {
            const String file = CommandLinePath(arg);
            try {
                if (rtl::ExtractFileExt(file).toUpper() == QStringLiteral(".LST")) {
                    if (Actions.LoadFileList) Actions.LoadFileList(file);
                } else if (Actions.AddToList) {
                    Actions.AddToList(file);
                }
            } catch (...) {
                if (!Actions.Failed) throw;
                Actions.Failed(file);
            }
        } else if (arg.startsWith(u'-')) {
            if (Actions.UnknownOption) Actions.UnknownOption(arg);
        } else if (!arg.isEmpty() && Actions.NotFound) {
            Actions.NotFound(CommandLinePath(arg));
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

QStringList ReadFileListLines(const String& LstFile) {
    QFile file(LstFile);
    if (!file.open(QIODevice::ReadOnly))
        throw rtl::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(LstFile, file.errorString()));
    // One byte more than the bound tells a list that is too long, without reading all of it.
    const QByteArray bytes = file.read(MaxFileListSize + 1);
    if (bytes.size() > MaxFileListSize)
        throw rtl::EFOpenError(QStringLiteral("Cannot read file \"%1\". A file list is read up to %2 MB; this one is longer.")
                                   .arg(LstFile)
                                   .arg(MaxFileListSize >> 20));
    String text = rtl::DecodeText(rtl::TBytes(bytes.begin(), bytes.end()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines;
    for (const String& line : text.split(u'\n'))
        if (!rtl::Trim(line).isEmpty()) lines << line;
    return lines;
}

void LoadFileList(engine::TFileRows& Rows, const String& LstFile, engine::TAppParams& Params) {
    for (const String& line : ReadFileListLines(LstFile)) AddToList(Rows, FileListLinePath(line), true, Params);
}

} // namespace shell
