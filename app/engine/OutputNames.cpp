// Output file naming for a conversion run.
#include "app/engine/OutputNames.h"

#include <QFile>
#include <QRandomGenerator>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/engine/Procs.h"
#include "base/Strings.h"
#include "base/WinFileSystem.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

namespace engine {

namespace {

int Lookup(const TOutputNameHooks& Hooks, const String& FileName, bool Follow, struct stat& St) {
    const QByteArray name = rtl::Native(FileName);
    if (Hooks.Lookup) return Hooks.Lookup(name, Follow, St);
    return Follow ? ::stat(name.constData(), &St) : ::lstat(name.constData(), &St);
}

bool StatFile(const String& FileName, struct stat& St) {
    return !FileName.isEmpty() && ::stat(rtl::Native(FileName).constData(), &St) == 0;
}

// A language text with "\n" as line breaks and "%s" filled in.
String FillLangText(const String& Text, const String& Arg) {
    String s = Text;
    s.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    const int p = s.indexOf(QStringLiteral("%s"));
    if (p >= 0) s.replace(p, 2, Arg);
    return s;
}

String FolderDefault(const String& InputFile) { return rtl::ExtractFileDir(InputFile); }

// Any entry holds the name: a dangling link, a FIFO or a folder as well as a file.
bool EntryExists(const TOutputNameHooks& Hooks, const String& FileName) {
    struct stat st {};
    return Lookup(Hooks, FileName, false, st) == 0;
}

// The name with its last part case-folded: one key for every spelling a folder that folds case takes.
String FoldedName(const String& CanonicalName) {
    const int slash = int(CanonicalName.lastIndexOf(u'/'));
    return CanonicalName.left(slash + 1) + CanonicalName.mid(slash + 1).toCaseFolded();
}

// The folder's listing shows an entry of exactly this spelling.
bool Listed(const String& FileName) {
    const int slash = int(FileName.lastIndexOf(u'/'));
    const QByteArray folder = rtl::Native(slash > 0 ? FileName.left(slash) : slash == 0 ? QStringLiteral("/") : QStringLiteral("."));
    const QByteArray leaf = rtl::Native(FileName.mid(slash + 1));
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return true; // nothing to tell it by: taken as its own entry
    bool found = false;
    while (const dirent* entry = ::readdir(dir))
        if (leaf == entry->d_name) {
            found = true;
            break;
        }
    ::closedir(dir);
    return found;
}

String SystemReason(int Error) { return rtl::ErrorText(Error); }

} // namespace

String MakeFolder(const String& Folder) {
    std::error_code error;
    const std::filesystem::path path(rtl::Native(Folder).toStdString());
    std::filesystem::create_directories(path, error); // a file in the way: "Not a directory"
    return error ? rtl::FromNative(error.message().c_str()) : String();
}

String GetUniqueFileName(const String& FileName, const String& Separator, int Width,
                         const std::function<bool(const String&)>& Taken) {
    return GetUniqueFileName(FileName, Separator, Width, Taken, 1, nullptr);
}

String GetUniqueFileName(const String& FileName, const String& Separator, int Width,
                         const std::function<bool(const String&)>& Taken, int First, int* Used, int KeepTail) {
    auto taken = [&](const String& Name) { return Taken ? Taken(Name) : rtl::FileExists(Name); };
    if (Used) *Used = 0;
    if (!taken(FileName)) return FileName;
    const String ext = rtl::ExtractFileExt(FileName);
    const String stem = FileName.left(FileName.size() - ext.size());
    for (int i = std::max(First, 1); i <= 100000; ++i) {
        const String suffix = Separator + base::PadLeftText(QString::number(i), Width, u'0');
        // The counter must not push a name that just fits over the limit.
        const String fitted = FitFileNameLength(stem + ext, int(suffix.toUtf8().size()), KeepTail);
        const String name = fitted.left(fitted.size() - ext.size()) + suffix + ext;
        if (!taken(name)) {
            if (Used) *Used = i;
            return name;
        }
    }
    return String();
}

namespace {

int NativeSize(const String& Text) {
    return int(rtl::Native(Text).size());
}

// A byte that is not UTF-8, as a name carries it.
bool IsRawByte(QChar Unit) {
    return Unit.unicode() >= 0xDC80 && Unit.unicode() <= 0xDCFF;
}

// The longest start of Text of at most Room bytes that ends between two characters: a surrogate pair
// stays whole, and a run of bytes that are not UTF-8 is cut where the locale's charset ends a character
// (a byte that starts none is one). The run takes in the ASCII bytes among and after them: in Big5 and
// GBK a character's second byte may be one ("一" is A4 40).
String CutToBytes(const String& Text, int Room) {
    int bytes = 0, keep = 0;
    for (int i = 0; i < Text.size();) {
        if (IsRawByte(Text[i])) {
            int end = i;
            while (end < Text.size() && (IsRawByte(Text[end]) || Text[end].unicode() < 0x80)) ++end;
            const QByteArray run = rtl::Native(Text.mid(i, end - i)); // one byte a unit
            std::mbstate_t state {};
            for (int at = 0; at < run.size();) {
                size_t n = std::mbrlen(run.constData() + at, size_t(run.size() - at), &state);
                if (n == size_t(-1) || n == size_t(-2) || n == 0) {
                    n = 1;
                    state = std::mbstate_t {};
                }
                if (bytes + int(n) > Room) return Text.left(keep);
                bytes += int(n);
                at += int(n);
                keep = i + at;
            }
            i = end;
            continue;
        }
        const int units = Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate() ? 2 : 1;
        const int n = NativeSize(Text.mid(i, units));
        if (bytes + n > Room) break;
        bytes += n;
        i += units;
        keep = i;
    }
    return Text.left(keep);
}

} // namespace

String FitFileNameLength(const String& FileName, int ReserveBytes, int KeepTail, int* KeptTail) {
    const int slash = FileName.lastIndexOf(u'/');
    const String dir = FileName.left(slash + 1);
    const String name = FileName.mid(slash + 1);
    const String ext = rtl::ExtractFileExt(name);
    const String stem = name.left(name.size() - ext.size());
    KeepTail = std::clamp(KeepTail, 0, int(stem.size()));
    if (KeptTail) *KeptTail = KeepTail;
    if (NativeSize(name) + ReserveBytes <= MaxNameBytes) return FileName;
    const String head = stem.left(stem.size() - KeepTail), tail = stem.right(KeepTail);
    const int room = MaxNameBytes - ReserveBytes - NativeSize(ext);
    // The tail keeps what the head leaves it, and at least half the room.
    const int tailRoom = std::min(NativeSize(tail), std::max(room - NativeSize(head), room / 2));
    const String keptTail = CutToBytes(tail, tailRoom);
    if (KeptTail) *KeptTail = int(keptTail.size());
    return dir + CutToBytes(head, room - NativeSize(keptTail)) + keptTail + ext;
}

String CanonicalFileName(const String& FileName) {
    if (FileName.isEmpty()) return FileName;
    std::error_code error;
    const std::filesystem::path path(rtl::Native(FileName).toStdString());
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error) return rtl::ExpandFileName(FileName);
    return rtl::FromNative(QByteArray::fromStdString(canonical.string()));
}

bool IsSameFile(const String& A, const String& B) {
    struct stat a {}, b {};
    if (StatFile(A, a) && StatFile(B, b)) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return CanonicalFileName(A) == CanonicalFileName(B);
}

void TOutputNamer::TFileSet::Add(const String& FileName) {
    const String canonical = CanonicalFileName(FileName);
    FNames.insert(canonical);
    FFolded.insert(FoldedName(canonical));
    struct stat st {};
    if (!FileName.isEmpty() && Lookup(FHooks, FileName, true, st) == 0) FIds.emplace(uint64_t(st.st_dev), uint64_t(st.st_ino));
}

bool TOutputNamer::TFileSet::Contains(const String& FileName) const {
    if (FNames.isEmpty()) return false;
    const String canonical = CanonicalFileName(FileName);
    if (FNames.contains(canonical)) return true;
    struct stat st {};
    if (!FIds.empty() && !FileName.isEmpty() && Lookup(FHooks, FileName, true, st) == 0 &&
        FIds.count({uint64_t(st.st_dev), uint64_t(st.st_ino)}) > 0)
        return true;
    return FFolded.contains(FoldedName(canonical)) && EntryExists(FHooks, canonical) && !Listed(canonical);
}

void TOutputNamer::Claim(const String& FileName) {
    FClaimed.Add(FileName);
}

bool TOutputNamer::Claimed(const String& FileName) const {
    return FClaimed.Contains(FileName);
}

void TOutputNamer::ProtectInputs(const QStringList& Inputs) {
    for (const String& input : Inputs) FInputs.Add(input);
}

bool TOutputNamer::IsInput(const String& FileName) const {
    return FInputs.Contains(FileName);
}

namespace {

QByteArray LeafOf(const String& FileName) {
    return rtl::Native(FileName.mid(FileName.lastIndexOf(u'/') + 1));
}

// Moves From to To in one folder, only while nothing (not even a dangling link) is at To: 0, or the error
// (EEXIST: taken).
int MoveNoReplace(int Folder, const char* From, const char* To) {
    if (::renameat2(Folder, From, Folder, To, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return errno;
    // A file system without that rename: a hard link fails alike on a taken name.
    if (::linkat(Folder, From, Folder, To, 0) == 0) {
        ::unlinkat(Folder, From, 0);
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    // Nor hard links: the test and the move are two steps.
    struct stat st {};
    if (::fstatat(Folder, To, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return ::renameat(Folder, From, Folder, To) == 0 ? 0 : errno;
}

} // namespace

THiddenOutput::THiddenOutput(int Folder, const String& FileName, dev_t Dev, ino_t Ino)
    : FFolder(Folder), FFileName(FileName), FLeaf(LeafOf(FileName)), FDev(Dev), FIno(Ino) {}

THiddenOutput::~THiddenOutput() {
    ::close(FFolder);
}

String THiddenOutput::Path() const {
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    if (!procFds) return FFileName;
    return QStringLiteral("/proc/self/fd/%1/").arg(FFolder) + rtl::FromNative(FLeaf);
}

bool THiddenOutput::Flush(String& sErr) const {
    const int fd = ::openat(FFolder, FLeaf.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const bool flushed = fd >= 0 && ::fdatasync(fd) == 0;
    if (!flushed) sErr = SystemReason(errno);
    if (fd >= 0) ::close(fd);
    return flushed;
}

String THiddenOutput::FolderRemoved() const {
    struct stat st {};
    if (::fstat(FFolder, &st) != 0) return SystemReason(errno);
    if (st.st_nlink > 0) return String();
    return SystemReason(::fstatat(FFolder, FLeaf.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ? errno : ENOENT);
}

void THiddenOutput::Remove() {
    struct stat st {};
    if (::fstatat(FFolder, FLeaf.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_dev == FDev && st.st_ino == FIno)
        ::unlinkat(FFolder, FLeaf.constData(), 0);
}

TOverwriteParams TOutputNamer::ExistingFileRule() const {
    if (FRunParams.bOverwriteParams) return FRunParams.Overwrite;
    switch (FPanel.cbOutputExists.ItemIndex()) {
    case 1: return opOverwrite;
    case 2: return opSkip;
    default: return opRename;
    }
}

String TOutputNamer::UniqueName(const String& FileName, const std::function<bool(const String&)>& Take) {
    // Counters below the last one given for this name were all taken then; this run never frees one.
    auto taken = [&](const String& Name) {
        if (EntryExists(Hooks, Name) || Claimed(Name) || IsInput(Name)) return true;
        return Take && Take(Name);
    };
    int used = 0;
    const auto next = FNextCounter.constFind(FileName);
    const String name = GetUniqueFileName(FileName, QStringLiteral("_"), 3, taken,
                                          next == FNextCounter.constEnd() ? 1 : *next, &used, FKeepTail.value(FileName));
    if (used > 0) FNextCounter.insert(FileName, used + 1);
    return name;
}

String TOutputNamer::NoFreeNameText(const String& FileName) const {
    return QStringLiteral("No free output file name is left beside \"%1\".").arg(FileName);
}

std::unique_ptr<THiddenOutput> TOutputNamer::MakeTemporary(const String& Output, String& sErr) {
    sErr.clear();
    if (FSaveAsBatch) return nullptr;
    const int slash = Output.lastIndexOf(u'/');
    const String folderName = slash > 0 ? Output.left(slash) : slash == 0 ? QStringLiteral("/") : QStringLiteral(".");
    int folder = ::open(rtl::Native(folderName).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0 && folder <= 2) {
        // Held for the whole row: never on a standard descriptor that was closed at the start.
        const int moved = ::fcntl(folder, F_DUPFD_CLOEXEC, 3);
        const int error = errno;
        ::close(folder);
        folder = moved;
        errno = error;
    }
    if (folder < 0) {
        sErr = SystemReason(errno);
        return nullptr;
    }
    struct stat st {};
    mode_t mode = 0666;
    if (::fstatat(folder, LeafOf(Output).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode)) {
            ::close(folder);
            return nullptr;
        }
        if (S_ISREG(st.st_mode) && FOverwrite.contains(Output)) mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        // A name the system cannot hold (one typed too long) or look up: no output can take it.
        sErr = SystemReason(errno);
        ::close(folder);
        return nullptr;
    }
    // ".name-XXXXXX.ext" in the output's folder: hidden, and within the length a name may have.
    const String ext = rtl::ExtractFileExt(Output);
    const String fitted = FitFileNameLength(Output.left(slash + 1) + u'.' + Output.mid(slash + 1), 7);
    const String stem = fitted.left(fitted.size() - ext.size());
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const quint64 six = 36ULL * 36 * 36 * 36 * 36 * 36; // six base-36 digits
        const String name =
            stem + u'-' + QString::number(QRandomGenerator::global()->generate64() % six, 36).rightJustified(6, u'0') + ext;
        const int fd = ::openat(folder, LeafOf(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = errno;
            continue;
        }
        if (mode != 0666) ::fchmod(fd, mode);
        ::fstat(fd, &st);
        ::close(fd);
        return std::make_unique<THiddenOutput>(folder, name, st.st_dev, st.st_ino);
    }
    ::close(folder);
    sErr = SystemReason(error);
    return nullptr;
}

TOutputNamer::TCommit TOutputNamer::Commit(THiddenOutput& Hidden, String& Output, String& sStatus, String& sErr) {
    const int folder = Hidden.Folder();
    const char* from = Hidden.Leaf().constData();
    // The last run to finish wins, whole; what is at the name is replaced, link or file.
    auto replace = [&] { return ::renameat(folder, from, folder, LeafOf(Output).constData()) == 0 ? 0 : errno; };
    int error = FOverwrite.contains(Output) ? replace() : MoveNoReplace(folder, from, LeafOf(Output).constData());
    if (error == EEXIST) {
        // Another program took the name since it was chosen: the rule decides again, as it would have then.
        TOverwriteParams rule = ExistingFileRule();
        if (rule == opOverwrite && IsInput(Output)) rule = opRename;
        switch (rule) {
        case opSkip:
            sStatus = FPanel.Texts.Skipped;
            return cmSkipped;
        case opOverwrite:
            error = replace();
            sStatus = FPanel.Texts.OK_Overwritten;
            break;
        case opRename: {
            const String name = UniqueName(Output, [&](const String& Name) {
                error = MoveNoReplace(folder, from, LeafOf(Name).constData());
                return error == EEXIST;
            });
            if (name.isEmpty()) {
                sErr = NoFreeNameText(Output);
                return cmFailed;
            }
            Output = name;
            sStatus = FPanel.Texts.OK_Renamed;
            break;
        }
        }
    }
    if (error != 0) {
        sErr = SystemReason(error);
        return cmFailed;
    }
    // The file at the name is now the row's own: a later row of this run numbers around it.
    Claim(Output);
    return cmMoved;
}

String TOutputNamer::GetOutputFileName(const TFileRowInfo& Row, const String& Ext, bool bChapter, String& sStatus,
                                       String& sErr) {
    String name;
    const String input = Row.FileName;
    FFolderProblem.clear();

    // A name typed that the system cannot hold stays as typed: its row fails, named.
    bool typedTooLong = false;
    if (FRunParams.bAutoConvert && !FRunParams.OutFile.isEmpty()) {
        name = FRunParams.OutFile;
        typedTooLong = NativeSize(rtl::ExtractFileName(name)) > MaxNameBytes;
        if (rtl::ExtractFilePath(name).isEmpty()) {
            const String dir = !FRunParams.OutDir.isEmpty() ? FRunParams.OutDir : rtl::ExtractFilePath(input);
            name = base::TrimDirTail(dir) + u'/' + name;
        }
    } else if (FRunParams.bAutoConvert && !FRunParams.OutDir.isEmpty()) {
        const String dir = FRunParams.OutDir;
        FFolderProblem = MakeFolder(dir);
        if (!FFolderProblem.isEmpty() && FRunParams.Silent < 2) {
            sErr = FillLangText(FPanel.Texts.CantCreateDirectory, dir) + QStringLiteral("\r\n") + FFolderProblem;
            if (Hooks.OnFolderError) Hooks.OnFolderError(sErr);
            return String();
        }
        name = rtl::ChangeFileExt(rtl::ExcludeTrailingPathDelimiter(dir) + u'/' + rtl::ExtractFileName(input), Ext);
    } else {
        String dir;
        switch (FPanel.cbOutDirMode.ItemIndex()) {
        case 1: dir = base::GetSpecialFolderPath(base::CSIDL_DESKTOPDIRECTORY, FolderDefault(input)); break;
        case 2: dir = base::GetSpecialFolderPath(base::CSIDL_MYMUSIC, FolderDefault(input)); break;
        case 3: dir = base::GetSpecialFolderPath(base::CSIDL_PERSONAL, FolderDefault(input)); break;
        case 4: dir = rtl::Trim(FPanel.cbOutDir.Text()); break;
        default: break;
        }
        const int mode = FPanel.cbOutDirMode.ItemIndex();
        name = mode >= 1 && mode <= 4 ? base::TrimDirTail(dir) + u'/' + rtl::ExtractFileName(input) : input;
        name = rtl::ChangeFileExt(name, Ext);
    }

    // A chapter's number and title tell its file from its neighbours': a name too long loses the stem
    // before them first.
    int chapterPart = 0;
    if (bChapter) {
        name = rtl::ChangeFileExt(name, String());
        const String number = base::PadLeftText(rtl::Trim(Row.ChapterNo), 2, u'0');
        String title = rtl::Trim(Row.ChapterTitle);
        if (title.isEmpty()) title = QStringLiteral("Chapter ") + number;
        title = base::ReplaceInvalidFileNameChars(title, QStringLiteral("_"), true);
        if (!HasLeadingDigits(title)) title = number + QStringLiteral(" - ") + title;
        chapterPart = int(QStringLiteral(" - ").size() + title.size());
        name = name + QStringLiteral(" - ") + title + Ext;
    }

    if (!typedTooLong) name = FitFileNameLength(name, 0, chapterPart, &chapterPart);
    if (chapterPart > 0) FKeepTail.insert(name, chapterPart);

    // A file this run wrote already is never replaced, nor one that a row of this run has still to
    // read: under skip later rows of the same name are skipped, under rename and overwrite they are
    // numbered. Another spelling of an input, or a link to it, is still the input.
    const bool ownOutput = Claimed(name);
    const bool anInput = IsInput(name) || IsSameFile(name, input);
    if (ownOutput || anInput || EntryExists(Hooks, name)) {
        TOverwriteParams rule = ExistingFileRule();
        if ((ownOutput || anInput) && rule == opOverwrite) rule = opRename;

        switch (rule) {
        case opSkip:
            sStatus = FPanel.Texts.Skipped;
            if (Hooks.OnSkip) Hooks.OnSkip(sStatus, name, !FSaveAsBatch);
            sErr = QStringLiteral("skip");
            return name;
        case opOverwrite:
            sStatus = FPanel.Texts.OK_Overwritten;
            FOverwrite.insert(name);
            break;
        case opRename:
            name = UniqueName(name);
            sStatus = FPanel.Texts.OK_Renamed;
            break;
        }
        if (name.isEmpty()) {
            sErr = NoFreeNameText(input);
            return name;
        }
    }

    Claim(name);
    return name;
}

} // namespace engine
