/*
 * Carries out the class library's file and folder operations with POSIX calls: existence tests,
 * creating, deleting, renaming, path text, wildcard search, attributes, times and command line
 * parameters. Names are turned into bytes by Native before a system call and back into text by
 * FromNative. A search keeps its names and position in a FindState held by the TSearchRec, which
 * FindFirst creates, FindNext advances and FindClose releases. Many bool functions leave the
 * reason of a failure in errno, while several int functions translate it into a Windows error
 * code, so errno must be used before another call changes it. InitParams has to run before
 * ParamCount and ParamStr can report arguments.
 */
#include "rtl/Files.h"

#include "rtl/DateUtils.h"
#include "win/kernel32/Names.h"
#include "win/kernel32/Utf8.h"

#include <QChar>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rtl {

// Uses winkernel's conversion rather than QFile::encodeName. The two can give different bytes for
// one name, which is what QtTakesName tests.
QByteArray Native(const String& Name) {
    return QByteArray::fromStdString(winkernel::Utf16ToUtf8(reinterpret_cast<const char16_t*>(Name.utf16()), size_t(Name.size())));
}

String FromNative(const char* Name, size_t Length) {
    const std::u16string text = winkernel::Utf8ToUtf16(Name, Length);
    return String(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

String FromNative(const char* Name) { return FromNative(Name, std::strlen(Name)); }
String FromNative(const QByteArray& Name) { return FromNative(Name.constData(), size_t(Name.size())); }

// A high surrogate followed by a low one is stepped over as a pair. A lone surrogate fails the
// name unless winkernel counts it as an escaped byte.
bool CarriesName(const String& Name) {
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t c = Name[i].unicode();
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < Name.size() && Name[i + 1].isLowSurrogate()) ++i;
        else if (c >= 0xD800 && c < 0xE000 && !winkernel::IsEscapedByte(c)) return false;
    }
    return true;
}

// True when a Qt file class given Name would open the same bytes as the system calls here.
bool QtTakesName(const String& Name) { return QFile::encodeName(Name) == Native(Name); }

String EnvironmentName(const char* Variable) {
    const char* value = std::getenv(Variable);
    return value ? FromNative(value) : String();
}

String ErrorText(int Error) { return FromNative(std::strerror(Error)); }

String ShownName(const String& Name) { return winkernel::ShownName(Name); }
String ShownText(const String& Text) { return winkernel::ShownText(Text); }

// Returns 0 for an error that is not one of these network failures; WindowsError relies on that to
// choose its fallback.
uint32_t NetworkWindowsError(int Error) {
    switch (Error) {
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case EREMOTEIO: return 59; // ERROR_UNEXP_NET_ERR
    case ESTALE: return 64;    // ERROR_NETNAME_DELETED
    case ENETDOWN:
    case ENETUNREACH: return 1231; // ERROR_NETWORK_UNREACHABLE
    case EHOSTDOWN:
    case EHOSTUNREACH: return 1232; // ERROR_HOST_UNREACHABLE
    case ETIMEDOUT: return 1460;    // ERROR_TIMEOUT
    default: return 0;
    }
}

namespace {

uint32_t WindowsError(int err) {
    switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case EBADF: return 6;
    case EEXIST: return 80;
    case EINVAL: return 87;
    case ENOSPC: return 112;
    case ENOTEMPTY: return 145;
    case ENAMETOOLONG: return 206;
    // Network errors keep their own codes, and whatever is left becomes the general failure 31.
    default: return NetworkWindowsError(err) ? NetworkWindowsError(err) : 31;
    }
}

// FollowLink false describes the link itself instead of its target. On false errno holds the
// reason, also for an empty name, which is answered as a missing file without a system call.
bool StatPath(const String& Name, bool FollowLink, struct stat& st) {
    const QByteArray path = Native(Name);
    if (path.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    return (FollowLink ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) == 0;
}

// ---- local TDateTime <-> system time ----

constexpr int64_t kMsFrom1899To1970 = int64_t(UnixDateDelta) * MSecsPerDay;

TDateTime LocalDateTimeOf(const struct timespec& ts) {
    // Drops what is finer than a millisecond. The nanoseconds always count forward, so one
    // millisecond before 1970 is -1 s and 999000000 ns, giving -1000 + 999 = -1.
    const int64_t ms = int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    return UTCToLocal(MillisecondsToDateTime(ms + kMsFrom1899To1970));
}

bool TimespecOfLocal(TDateTime Value, struct timespec& ts) {
    // NaN, infinities and dates outside the TDateTime range are refused before they are converted
    // to integers.
    if (!std::isfinite(Value) || Value < MinDateTime || Value > MaxDateTime) return false;
    const int64_t ms = DateTimeToMilliseconds(LocalToUTC(Value)) - kMsFrom1899To1970;
    // Rounds down, not towards zero, because tv_nsec may not be negative: -1500 ms gives (1500 +
    // 999) / 1000 = 2, so -2 s and 500000000 ns.
    const int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    ts.tv_sec = time_t(secs);
    ts.tv_nsec = long(ms - secs * 1000) * 1000000;
    return true;
}

TFileTime FileTimeOf(const struct timespec& ts) {
    constexpr int64_t kEpochDiff = 11644473600LL;          // seconds from 1601 to 1970
    // Counts 100-nanosecond steps since 1601, so the start of 1970 becomes 116444736000000000.
    const int64_t ticks = (int64_t(ts.tv_sec) + kEpochDiff) * 10000000LL + ts.tv_nsec / 100;
    TFileTime ft;
    // A moment at or before the start of 1601 leaves ft as TFileTime initialises it.
    if (ticks > 0) {
        ft.dwLowDateTime = uint32_t(uint64_t(ticks) & 0xFFFFFFFFu);
        ft.dwHighDateTime = uint32_t(uint64_t(ticks) >> 32);
    }
    return ft;
}

// Creation time where the file system keeps one.
bool BirthTime(const String& Path, bool FollowLink, struct timespec& ts) {
#ifdef STATX_BTIME
    struct statx sx {};
    const QByteArray path = Native(Path);
    // A successful call is not enough: the mask tells whether the file system really supplied a
    // birth time.
    if (::statx(AT_FDCWD, path.constData(), FollowLink ? 0 : AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) == 0 &&
        (sx.stx_mask & STATX_BTIME) != 0) {
        ts.tv_sec = sx.stx_btime.tv_sec;
        ts.tv_nsec = sx.stx_btime.tv_nsec;
        return true;
    }
#else
    (void)Path;
    (void)FollowLink;
    (void)ts;
#endif
    // Reached when no birth time was found; ts is untouched, so the caller must go by the result.
    return false;
}

// Name must be the bare name, since only its first character decides faHidden. The link flag comes
// separately from st, so a link to a folder carries both faDirectory and faSymLink.
int AttributesOf(const String& Name, const struct stat& st, bool isLink) {
    int attr = 0;
    if (S_ISDIR(st.st_mode)) attr |= faDirectory;
    // Looks at the owner's write bit alone, not at whether this process may write.
    if ((st.st_mode & S_IWUSR) == 0) attr |= faReadOnly;
    if (Name.startsWith(u'.') && Name != u"." && Name != u"..") attr |= faHidden;
    if (isLink) attr |= faSymLink;
    // Set only when no other bit is, so a hidden or read-only regular file does not carry
    // faArchive.
    if (attr == 0) attr = S_ISREG(st.st_mode) ? faArchive : faNormal;
    return attr;
}

// ---- wildcard masks ----

bool SameCharNoCase(QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); }

// Compares the mask from mi with the name from ni. A star tries each possible length by recursion:
// for "*.txt" and "a.txt" the rest ".txt" fails at position 0 and matches at 1.
bool MaskMatches(const QString& mask, qsizetype mi, const QString& name, qsizetype ni) {
    while (mi < mask.size()) {
        const QChar m = mask.at(mi);
        if (m == u'*') {
            while (mi < mask.size() && mask.at(mi) == u'*') ++mi;
            if (mi == mask.size()) return true;
            for (qsizetype k = ni; k <= name.size(); ++k)
                if (MaskMatches(mask, mi, name, k)) return true;
            return false;
        }
        // A question mark needs a character too, so "a?" does not match "a".
        if (ni >= name.size()) return false;
        if (m != u'?' && !SameCharNoCase(m, name.at(ni))) return false;
        ++mi;
        ++ni;
    }
    return ni == name.size();
}

bool MatchesMask(const QString& mask, const QString& name) {
    // "*.*" also accepts names without a dot, as on Windows; MaskMatches would insist on one.
    if (mask == u"*" || mask == u"*.*") return true;
    return MaskMatches(mask, 0, name, 0);
}

// The names are collected once by FindFirst, but each is looked up only when its turn comes, so
// the attributes, sizes and times are those of that moment.
struct FindState {
    QString folder;                         // with a trailing '/'
    std::vector<QString> names;
    size_t next = 0;
    int exclude = 0;
};

// Fills F from the next acceptable entry; false when none is left.
bool NextMatch(FindState& state, TSearchRec& F) {
    while (state.next < state.names.size()) {
        const QString name = state.names[state.next++];
        const QString full = state.folder + name;
        struct stat lst {};
        if (!StatPath(full, false, lst)) continue;      // vanished meanwhile
        const bool isLink = S_ISLNK(lst.st_mode);
        // A link is reported with its target's size, times and mode; only faSymLink and
        // dwReserved0 still show that it is a link.
        struct stat st = lst;
        if (isLink && !StatPath(full, true, st)) st = lst;   // a dangling link reports itself
        const int attr = AttributesOf(name, st, isLink);
        // One excluded bit is enough to skip the entry, whatever else it carries.
        if ((attr & state.exclude) != 0) continue;
        const bool isFile = !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
        F.Name = name;
        F.Attr = attr;
        F.Size = isFile ? int64_t(st.st_size) : 0;
        F.Time = DateTimeToFileDate(LocalDateTimeOf(st.st_mtim));
        // Starts afresh so that the previous entry's creation time does not remain when this one
        // has no birth time.
        F.FindData = TWin32FindData();
        F.FindData.dwFileAttributes = uint32_t(attr);
        struct timespec birth {};
        if (BirthTime(full, true, birth)) F.FindData.ftCreationTime = FileTimeOf(birth);
        F.FindData.ftLastAccessTime = FileTimeOf(st.st_atim);
        F.FindData.ftLastWriteTime = FileTimeOf(st.st_mtim);
        // The size is split into 32-bit halves: 5368709120 bytes give high 1 and low 1073741824.
        F.FindData.nFileSizeHigh = uint32_t(uint64_t(F.Size) >> 32);
        F.FindData.nFileSizeLow = uint32_t(uint64_t(F.Size) & 0xFFFFFFFFu);
        F.FindData.dwReserved0 = isLink ? 0xA000000Cu : 0;
        F.FindData.cFileName = name;
        return true;
    }
    return false;
}

// Held during each access to gParams, so ParamCount and ParamStr never see a list that InitParams
// has half filled.
std::mutex gParamsMutex;
std::vector<String> gParams;                // argv[1..]

} // namespace

// ---- existence and folders ----------------------------------------------------------------------

bool FileExists(const String& FileName, bool FollowLink) {
    struct stat st {};
    if (!StatPath(FileName, FollowLink, st)) return false;
    // Whatever is not a folder counts, devices and sockets included. With FollowLink false a
    // dangling link exists too.
    return !S_ISDIR(st.st_mode);
}

// Follows links and, unlike FileExists, turns down devices, pipes and sockets.
bool RegularFileExists(const String& FileName) {
    struct stat st {};
    return StatPath(FileName, true, st) && S_ISREG(st.st_mode);
}

// With FollowLink false a link to a folder is no folder.
bool DirectoryExists(const String& Directory, bool FollowLink) {
    struct stat st {};
    return StatPath(Directory, FollowLink, st) && S_ISDIR(st.st_mode);
}

bool CreateDir(const String& Dir) {
    const QByteArray path = Native(Dir);
    // The process umask takes its bits away from 0777. The parent must already exist;
    // ForceDirectories sees to that.
    return !path.isEmpty() && ::mkdir(path.constData(), 0777) == 0;
}

// Makes the missing parents first by calling itself: for "/a/b/c" with only "/a" present, the
// inner call makes "/a/b" and this one then adds "c".
bool ForceDirectories(const String& Dir) {
    if (Dir.isEmpty()) throw EInOutError(QStringLiteral("Unable to create directory"));
    // The trailing delimiter has to go, or ExtractFileDir would return the same folder instead of
    // its parent. The root becomes empty here and counts as present.
    const String dir = ExcludeTrailingPathDelimiter(ExpandFileName(Dir));
    if (dir.isEmpty()) return true;
    // Only a folder that is not there is made: one that cannot be reached (a lost network home) or a
    // file in its place fails with its own reason, not with the "exists" its mkdir would give.
    struct stat st {};
    if (StatPath(dir, true, st)) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    // This is still the errno of StatPath, so nothing may be called between the two.
    if (errno != ENOENT) return false;
    const String parent = ExtractFileDir(dir);
    if (parent != dir && !parent.isEmpty() && !ForceDirectories(parent)) return false;
    if (CreateDir(dir)) return true;
    // Another process may have made it meanwhile; if not, errno keeps mkdir's reason, not the look's.
    const int error = errno;
    if (DirectoryExists(dir)) return true;
    errno = error;
    return false;
}

bool RemoveDir(const String& Dir) {
    const QByteArray path = Native(Dir);
    return !path.isEmpty() && ::rmdir(path.constData()) == 0;
}

bool DeleteFile(const String& FileName) {
    struct stat st {};
    // Does not follow links, so a link to a folder is removed as a link, while a real folder is
    // refused with EISDIR.
    if (!StatPath(FileName, false, st)) return false;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return ::unlink(Native(FileName).constData()) == 0;
}

bool RenameFile(const String& OldName, const String& NewName) {
    const QByteArray from = Native(OldName), to = Native(NewName);
    if (from.isEmpty() || to.isEmpty()) {
        errno = ENOENT;
        return false;
    }
#ifdef RENAME_NOREPLACE
    // The kernel tests for the target and renames in one step, so an existing file is never
    // replaced.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    // Only these two errors mean that the flag is not supported; others, such as an existing
    // target, are final.
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // File systems without the no-replace flag: test first (a race here only loses to a new file).
    struct stat st {};
    // Looks at the name itself, so a dangling link also counts as an existing target.
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

// ---- names and paths ----------------------------------------------------------------------------

String ExtractFilePath(const String& FileName) {
    // Keeps the delimiter: "/a/b.txt" gives "/a/". Without a delimiter the index is -1 and the
    // result is empty.
    return FileName.left(FileName.lastIndexOf(PathDelim) + 1);
}

// For "/a/b" i goes from 2 to 1 and the result is "/a"; for "/a" it stays 0 and the result is "/".
String ExtractFileDir(const String& FileName) {
    qsizetype i = FileName.lastIndexOf(PathDelim);           // 0-based
    if (i > 0 && FileName.at(i - 1) != PathDelim) --i;       // drop the delimiter unless "/" or "//"
    return FileName.left(i + 1);
}

String ExtractFileName(const String& FileName) { return FileName.mid(FileName.lastIndexOf(PathDelim) + 1); }

String ExtractFileExt(const String& FileName) {
    const qsizetype dot = FileName.lastIndexOf(u'.');
    // A dot before the last delimiter belongs to a folder, so "/a.d/file" has no extension. The
    // result includes the dot, and ".profile" is an extension as a whole.
    if (dot < 0 || dot < FileName.lastIndexOf(PathDelim)) return String();
    return FileName.mid(dot);
}

// Extension has to bring its own dot. An empty one removes the old extension, and a name without
// any has the new one appended.
String ChangeFileExt(const String& FileName, const String& Extension) {
    const qsizetype dot = FileName.lastIndexOf(u'.');
    if (dot < 0 || dot < FileName.lastIndexOf(PathDelim)) return FileName + Extension;
    return FileName.left(dot) + Extension;
}

String ExtractFileDrive(const String&) { return String(); }

// Index counts from 1, so the last character is at S.size(). An empty string is asked about index
// 0 and yields false.
bool IsPathDelimiter(const String& S, int Index) {
    return Index >= 1 && Index <= S.size() && S.at(Index - 1) == PathDelim;
}

String IncludeTrailingPathDelimiter(const String& S) {
    return IsPathDelimiter(S, int(S.size())) ? S : S + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& S) {
    return IsPathDelimiter(S, int(S.size())) ? S.left(S.size() - 1) : S;
}

// Works on the text alone: the path need not exist and links are not resolved, so "/a/link/.."
// becomes "/a" wherever the link points.
String ExpandFileName(const String& FileName) {
    if (FileName.isEmpty()) return String();
    const String full = FileName.startsWith(PathDelim) ? FileName : IncludeTrailingPathDelimiter(GetCurrentDir()) + FileName;
    QStringList parts;
    for (const QString& part : full.split(PathDelim, Qt::SkipEmptyParts)) {
        if (part == u".") continue;
        if (part == u"..") {
            // At the root there is nothing to go up from, so "/../x" becomes "/x".
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    String result = PathDelim + parts.join(PathDelim);
    // A trailing delimiter survives, but the root must not become "//".
    if (!parts.isEmpty() && full.endsWith(PathDelim)) result += PathDelim;
    return result;
}

// ---- directory search ---------------------------------------------------------------------------

TDateTime TSearchRec::TimeStamp() const { return FileDateToDateTime(Time); }

int FindFirst(const String& Path, int Attr, TSearchRec& F) {
    FindClose(F);
    auto state = std::make_shared<FindState>();
    const String mask = ExtractFileName(Path);
    state->folder = ExtractFilePath(Path);
    // Hidden, system and folder entries appear only when asked for; other kinds are never
    // filtered. With Attr = faDirectory, folders come together with plain files, and hidden
    // entries are left out.
    state->exclude = ~Attr & (faHidden | faSysFile | faDirectory);
    // Only the listing and the folder test need the dot; the entries are looked up by their plain
    // relative names.
    const String folder = state->folder.isEmpty() ? String(u'.') : state->folder;
    if (mask.isEmpty()) return 2;
    if (!mask.contains(u'*') && !mask.contains(u'?')) {
        // One name: look it up exactly instead of listing the folder.
        if (!DirectoryExists(folder)) return 3;
        // NextMatch finds out whether the name exists. This lookup follows the file system's own
        // case rules, while a wildcard mask ignores case.
        state->names.push_back(mask);
    } else {
        DIR* dir = ::opendir(Native(folder).constData());
        // Read before another call can change errno.
        if (dir == nullptr) return errno == ENOTDIR || errno == ENOENT ? 3 : int(WindowsError(errno));
        std::vector<QString> others;
        bool dot = false, dotdot = false;
        while (const dirent* entry = ::readdir(dir)) {
            const QString name = FromNative(entry->d_name);
            if (name == u".") dot = true;
            else if (name == u"..") dotdot = true;
            else if (MatchesMask(mask, name)) others.push_back(name);
        }
        ::closedir(dir);
        // The system lists "." and ".." first.
        if (dot && MatchesMask(mask, QStringLiteral("."))) state->names.push_back(QStringLiteral("."));
        if (dotdot && MatchesMask(mask, QStringLiteral(".."))) state->names.push_back(QStringLiteral(".."));
        // The entries stay in the order the system delivered them; nothing sorts them.
        state->names.insert(state->names.end(), others.begin(), others.end());
    }
    // The state is attached to F only after a first match, so after a failure FindNext answers 6.
    if (!NextMatch(*state, F)) return 2;
    F.ExcludeAttr = state->exclude;
    F.FindHandle = state;
    return 0;
}

int FindNext(TSearchRec& F) {
    auto* state = static_cast<FindState*>(F.FindHandle.get());
    if (state == nullptr) return 6;
    // 18 says that the names are used up, while 6 above says that no search is open.
    return NextMatch(*state, F) ? 0 : 18;
}

// FindFirst calls this first, so a record can be used again without closing it, and closing twice
// does no harm.
void FindClose(TSearchRec& F) { F.FindHandle.reset(); }

// ---- attributes, dates, times -------------------------------------------------------------------

int FileGetAttr(const String& FileName, bool FollowLink) {
    struct stat lst {};
    if (!StatPath(FileName, false, lst)) return -1;
    const bool isLink = S_ISLNK(lst.st_mode);
    struct stat st = lst;
    if (isLink && FollowLink && !StatPath(FileName, true, st)) st = lst;
    // Without removing the delimiter the name of "/home/.cache/" would be empty and faHidden would
    // be lost.
    return AttributesOf(ExtractFileName(ExcludeTrailingPathDelimiter(FileName)), st, isLink);
}

int FileSetAttr(const String& FileName, int Attr, bool FollowLink) {
    struct stat st {};
    if (!StatPath(FileName, FollowLink, st)) return int(WindowsError(errno));
    if (S_ISLNK(st.st_mode)) return 0;          // a link has no permissions of its own
    mode_t mode = st.st_mode & 07777;
    // Read-only takes all three write bits, but lifting it gives back only the owner's: 0666
    // becomes 0444 and then 0644. Other bits of Attr have no effect.
    mode = (Attr & faReadOnly) ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    // Skipping a chmod that changes nothing also lets the call succeed on a file this process does
    // not own.
    if (mode == (st.st_mode & 07777)) return 0;
    return ::chmod(Native(FileName).constData(), mode) == 0 ? 0 : int(WindowsError(errno));
}

int64_t FileAge(const String& FileName, bool FollowLink) {
    struct stat st {};
    // Folders give -1 just like missing files.
    if (!StatPath(FileName, FollowLink, st) || S_ISDIR(st.st_mode)) return -1;
    return DateTimeToFileDate(LocalDateTimeOf(st.st_mtim));
}

bool FileAge(const String& FileName, TDateTime& FileDateTime, bool FollowLink) {
    struct stat st {};
    // On false FileDateTime keeps the caller's value.
    if (!StatPath(FileName, FollowLink, st) || S_ISDIR(st.st_mode)) return false;
    FileDateTime = LocalDateTimeOf(st.st_mtim);
    return true;
}

namespace {
// A file date is the Unix time of the moment (see DateTimeToFileDate).
bool WriteTimeOfFileDate(int64_t Age, struct timespec times[2]) {
    if (Age == -1) return false;            // the "no date" value (file dates are even)
    times[0].tv_sec = 0;
    // Entry 0 is the access time, which UTIME_OMIT leaves alone; entry 1 is the write time, set in
    // whole seconds.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(Age);
    times[1].tv_nsec = 0;
    return true;
}
} // namespace

int FileSetDate(const String& FileName, int64_t Age) {
    struct timespec times[2];
    if (!WriteTimeOfFileDate(Age, times)) return 87;
    const QByteArray path = Native(FileName);
    if (path.isEmpty()) return 2;
    return ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0 ? 0 : int(WindowsError(errno));
}

// The same for an open file descriptor, so no name is converted or looked up.
int FileSetDate(int Handle, int64_t Age) {
    struct timespec times[2];
    if (!WriteTimeOfFileDate(Age, times)) return 87;
    return ::futimens(Handle, times) == 0 ? 0 : int(WindowsError(errno));
}

namespace {
struct stat StatOrRaise(const String& Path) {
    struct stat st {};
    if (!StatPath(Path, true, st)) throw EInOutError(QStringLiteral("File not found: %1").arg(Path));
    return st;
}

void SetTimes(const String& Path, TDateTime Value, bool access) {
    struct timespec ts {};
    if (!TimespecOfLocal(Value, ts)) throw EInOutError(QStringLiteral("Invalid date: %1").arg(Path));
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = 0;
    // Both times start as omitted and the chosen one is then filled in, so the other keeps its
    // value on disk.
    times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
    times[access ? 0 : 1] = ts;
    const QByteArray path = Native(Path);
    if (path.isEmpty() || ::utimensat(AT_FDCWD, path.constData(), times, 0) != 0) {
        // Saved before the message is put together, since that work may change errno. An empty
        // path made no system call and so has no errno of its own.
        const int err = path.isEmpty() ? ENOENT : errno;
        throw EInOutError(QStringLiteral("%1: %2").arg(ErrorText(err), Path));
    }
}
} // namespace

TDateTime TFile::GetCreationTime(const String& Path) {
    const struct stat st = StatOrRaise(Path);
    struct timespec birth {};
    // Falls back to the last write time where no birth time is kept.
    return LocalDateTimeOf(BirthTime(Path, true, birth) ? birth : st.st_mtim);
}

TDateTime TFile::GetLastAccessTime(const String& Path) { return LocalDateTimeOf(StatOrRaise(Path).st_atim); }
TDateTime TFile::GetLastWriteTime(const String& Path) { return LocalDateTimeOf(StatOrRaise(Path).st_mtim); }

// Linux has no call that sets a birth time, so the file stays as it is and nothing is raised.
void TFile::SetCreationTime(const String&, TDateTime) {}
void TFile::SetLastAccessTime(const String& Path, TDateTime LastAccessTime) { SetTimes(Path, LastAccessTime, true); }
void TFile::SetLastWriteTime(const String& Path, TDateTime LastWriteTime) { SetTimes(Path, LastWriteTime, false); }

int64_t FileSizeByName(const String& FileName) {
    struct stat st {};
    // -1 stands for a missing file or a folder, which keeps 0 free for an empty file.
    if (!StatPath(FileName, true, st) || S_ISDIR(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

// ---- current folder and command line ------------------------------------------------------------

String GetCurrentDir() {
    std::vector<char> buffer(PATH_MAX);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only a buffer that is too small is worth another try, with double the size; other errors
        // give an empty string.
        if (errno != ERANGE) return String();
        buffer.resize(buffer.size() * 2);
    }
    return FromNative(buffer.data());
}

// The current folder belongs to the whole process, so relative names in other threads move with
// it.
bool SetCurrentDir(const String& Dir) {
    const QByteArray path = Native(Dir);
    return !path.isEmpty() && ::chdir(path.constData()) == 0;
}

void InitParams(int argc, char** argv) {
    std::lock_guard<std::mutex> lock(gParamsMutex);
    gParams.clear();
    // Starts at 1 because ParamStr(0) asks the system for the program's path instead of using
    // argv[0].
    for (int i = 1; i < argc; ++i) gParams.push_back(FromNative(argv[i]));
}

int ParamCount() {
    std::lock_guard<std::mutex> lock(gParamsMutex);
    return int(gParams.size());
}

String ParamStr(int Index) {
    if (Index == 0) {
        std::vector<char> buffer(PATH_MAX + 1);
        // readlink writes no terminating zero, so the text is cut to the n bytes it reports.
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        return n > 0 ? FromNative(std::string(buffer.data(), size_t(n)).c_str()) : String();
    }
    std::lock_guard<std::mutex> lock(gParamsMutex);
    // Parameter 1 is gParams[0]. A negative index or one past the end gives an empty string, and
    // the copy is made while the lock is held.
    return Index > 0 && size_t(Index) <= gParams.size() ? gParams[size_t(Index) - 1] : String();
}

} // namespace rtl
