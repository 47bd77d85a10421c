// Files, folders and their attributes over POSIX.
#include "win/kernel32/FileInfo.h"
#include "win/kernel32/NameRoom.h"
#include "win/kernel32/Utf8.h"
#include "win/kernel32/fileapi.h"
#include "win/kernel32/modules.h"
#include "win/kernel32/winbase.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Carries out Windows file and folder calls with POSIX system calls. Names come in as UTF-16 and
// go through Path to reach the kernel as bytes; names handed back go through Wide. CreateFileW
// wraps a descriptor in a FileObject and registers it in the handle table, and the calls here that
// take a handle get back to that object through LookupFile. Fail, FailErrno and FailPath set the
// Windows last error; the latter two read errno, so nothing may disturb it between the failed call
// and them.
constexpr int64_t EpochDifference = 11644473600LL; // seconds from 1601 to 1970

// s must be non-null and zero-terminated, since its length is found by scanning; callers test for
// null first.
std::string Path(LPCWSTR s) { return winkernel::Utf16ToUtf8(s, std::char_traits<char16_t>::length(s)); }

// A file name's bytes back to UTF-16 by the names' one rule (Utf8.h): a byte that is not UTF-8 is the lone
// surrogate U+DC00 + the byte, which Path gives back as that very byte, so a name read from the system
// reaches the same file again.
std::u16string Wide(const std::string& s) { return winkernel::Utf8ToUtf16(s); }

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// FALSE is 0, so functions that return a length can return this directly as their failure value.
BOOL FailErrno() { return Fail(TwErrorFromErrno(errno)); }

// A missing folder on the way is a missing path, as Windows tells the two apart.
BOOL FailPath(const std::string& path) {
    // With "/a/b/c.txt", ENOENT becomes ERROR_PATH_NOT_FOUND if "/a/b" cannot be reached, and
    // ERROR_FILE_NOT_FOUND if only the last part is missing. A name directly under the root, or
    // one without a slash, skips the folder test.
    if (errno == ENOENT) {
        const size_t slash = path.find_last_of('/');
        struct stat st {};
        if (slash != std::string::npos && slash > 0 && ::stat(path.substr(0, slash).c_str(), &st) != 0)
            return Fail(ERROR_PATH_NOT_FOUND);
    }
    return FailErrno();
}

// The length-or-needed-size contract of the buffer functions.
DWORD Deliver(const std::u16string& s, DWORD size, LPWSTR buffer) {
    // Success returns the length without the terminator, failure the size with it. "/tmp/" has 5
    // units: size 6 copies it and returns 5, while size 5 copies nothing and returns 6. Callers
    // tell the two apart by comparing the result with the length.
    if (!buffer || size < s.size() + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return DWORD(s.size() + 1);
    }
    std::memcpy(buffer, s.c_str(), (s.size() + 1) * sizeof(char16_t));
    return DWORD(s.size());
}

} // namespace

// ---- shared with the times and the search --------------------------------------------------------------

namespace winkernel {

FILETIME ToFileTime(const struct timespec& t) {
    // FILETIME counts 100-nanosecond ticks from 1601. The start of 1970 gives 11644473600 *
    // 10000000 = 116444736000000000 ticks; nanoseconds below a full 100 are dropped.
    const int64_t ticks = (int64_t(t.tv_sec) + EpochDifference) * 10000000 + t.tv_nsec / 100;
    return FILETIME{DWORD(uint64_t(ticks)), DWORD(uint64_t(ticks) >> 32)};
}

struct timespec ToTimespec(const FILETIME& f) {
    const int64_t ticks = int64_t(uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime);
    // From zero ticks upwards the rest is at most 9999999, which makes at most 999999900
    // nanoseconds, within what a timespec allows.
    int64_t seconds = ticks / 10000000, rest = ticks % 10000000;
    return timespec{time_t(seconds - EpochDifference), long(rest * 100)};
}

void Describe(const struct stat& st, const char* name, DWORD& attributes, FILETIME& creation, FILETIME& access,
              FILETIME& write, uint64_t& size) {
    attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Only the owner's write bit counts, whoever is asking; SetFileAttributesW restores that same
    // bit.
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    // A null name, as GetFileTime passes for an open handle, leaves the hidden attribute out.
    if (name && name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // FILE_ATTRIBUTE_NORMAL is set only when no other attribute is, so the result is not zero.
    if (!attributes) attributes = FILE_ATTRIBUTE_NORMAL;
    access = ToFileTime(st.st_atim);
    write = ToFileTime(st.st_mtim);
    // The write time stands in for the creation time until a caller runs BirthTime, which must
    // therefore come after Describe.
    creation = write;
    size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
}

void BirthTime(int dirfd, const char* name, int flags, FILETIME& creation) {
    struct statx sx {};
    // The call can succeed without a birth time, so the returned mask is tested too; otherwise the
    // value already in creation stays.
    if (::statx(dirfd, name, flags, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        creation = ToFileTime(timespec{time_t(sx.stx_btime.tv_sec), long(sx.stx_btime.tv_nsec)});
}

// Path and Wide are local to this file; these two give the folder search the same name conversion.
std::string Utf8Path(LPCWSTR s) { return Path(s); }
std::u16string WidePath(const std::string& s) { return Wide(s); }

} // namespace winkernel

namespace {

// The pointer leads into path and is valid only while that string lives unchanged. "/a/b.txt"
// gives "b.txt", and "/" gives an empty name.
const char* BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// Owns the descriptor and closes it when the last reference goes. A read or write under way holds
// its own reference, so closing the handle from another thread does not pull the descriptor away
// from it.
struct FileObject : TwKernelObject {
    int fd;
    explicit FileObject(int f) : fd(f) {}
    ~FileObject() override { ::close(fd); }
    BOOL Read(void* buffer, DWORD count, DWORD& done) override {
        done = 0;
        while (done < count) {
            // One read may bring fewer bytes than asked for, so the loop goes on until the count
            // is reached or the file ends. On an error, done still tells how many bytes arrived
            // before it.
            const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return FailErrno();
            if (n == 0) break; // end of file: success with what was read
            done += DWORD(n);
        }
        return TRUE;
    }
    BOOL Write(const void* buffer, DWORD count, DWORD& done) override {
        done = 0;
        while (done < count) {
            const ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Fail(errno == ENOSPC ? ERROR_DISK_FULL : TwErrorFromErrno(errno));
            done += DWORD(n);
        }
        return TRUE;
    }
};

std::shared_ptr<FileObject> LookupFile(HANDLE h) {
    // The cast also rejects handles of other object kinds, which the table lookup itself accepts.
    auto file = std::dynamic_pointer_cast<FileObject>(TwLookupHandle(h));
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

// Copies a regular file to a new name that must not exist, with its mode and times; the new file is
// removed again when anything fails, so no half copy stays behind.
bool CopyToNew(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        // Set after the close so that the close cannot replace it. TwErrorFromErrno has no case
        // for EXDEV, so the caller reports ERROR_INVALID_FUNCTION.
        errno = EXDEV;
        return false;
    }
    // O_EXCL makes an existing name fail with EEXIST and leaves that file untouched; MoveFileExW
    // relies on this. A mode without write permission does not hinder the copy, because it applies
    // to later opens, not to this descriptor.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // A write may take only part of the data: of 1000 bytes it may accept 600, and the next
        // round writes the other 400 from offset 600.
        for (ssize_t put = 0; ok && put < n;) {
            const ssize_t w = ::write(out, buffer.data() + put, size_t(n - put));
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            put += w > 0 ? w : 0;
        }
        if (!ok) break;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // The times are set after the last write, which would otherwise change the modification time
    // again. The fsync matters because MoveFileExW deletes the source after a successful copy.
    ok = ok && ::futimens(out, times) == 0 && ::fsync(out) == 0;
    // Kept before the closes and the unlink, each of which may change errno.
    const int saved = errno;
    // close stands first in the expression so that it runs even when ok is already false.
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        ::unlink(to.c_str());
        // A write of zero bytes or a failing close may leave no error in saved; EIO then keeps the
        // failure from being reported as ERROR_SUCCESS.
        errno = saved ? saved : EIO;
    }
    return ok;
}

} // namespace

extern "C" {

HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                          DWORD flags, HANDLE) {
    if (!name || !*name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = Path(name);
    int o = O_CLOEXEC;
    const bool reading = access & GENERIC_READ, writing = access & GENERIC_WRITE;
    // Without either generic right the file is opened for reading, which is enough for the size
    // and time queries.
    o |= reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
    switch (disposition) {
    case CREATE_NEW: o |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: o |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: o |= O_CREAT; break;
    case TRUNCATE_EXISTING: o |= O_TRUNC; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    // POSIX leaves O_TRUNC with O_RDONLY undefined, so CREATE_ALWAYS and TRUNCATE_EXISTING are
    // refused without GENERIC_WRITE.
    if ((o & O_TRUNC) && !writing) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    struct stat before {};
    // Looked up before the open, because open with O_CREAT does not tell whether it made the file;
    // the last error set at the end depends on it.
    const bool existed = ::stat(path.c_str(), &before) == 0;
    if (existed && S_ISDIR(before.st_mode)) {
        if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || writing) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        // The flags are replaced, not extended: O_CREAT on an existing folder would make open fail
        // with EISDIR.
        o = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    }
    // The mode takes effect only if the open creates the file, and the umask is taken off it.
    const mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    const int fd = ::open(path.c_str(), o, mode);
    if (fd < 0) {
        // TwErrorFromErrno would turn EEXIST into ERROR_ALREADY_EXISTS, but CREATE_NEW on an
        // existing file reports ERROR_FILE_EXISTS.
        if (errno == EEXIST) SetLastError(ERROR_FILE_EXISTS);
        else FailPath(path);
        return INVALID_HANDLE_VALUE;
    }
    // The object owns the descriptor from here on, so it is closed even when no handle value can
    // be had. The inherit flag is recorded in the handle table only; the descriptor keeps
    // O_CLOEXEC.
    HANDLE h = TwNewHandle(std::make_shared<FileObject>(fd), sa && sa->bInheritHandle ? HANDLE_FLAG_INHERIT : 0);
    if (!h) return INVALID_HANDLE_VALUE;
    // The last error is set on success too: a valid handle with ERROR_ALREADY_EXISTS tells the
    // caller that the file was there before.
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                         : ERROR_SUCCESS);
    return h;
}

BOOL WINAPI SetFilePointerEx(HANDLE h, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method) {
    auto file = LookupFile(h);
    if (!file) return FALSE;
    if (method > FILE_END) return Fail(ERROR_INVALID_PARAMETER);
    const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    // The position belongs to the descriptor, so it also decides where ReadFile, WriteFile and
    // SetEndOfFile work next. Moving past the end does not by itself make the file longer.
    const off_t at = ::lseek(file->fd, off_t(distance.QuadPart), whence);
    // whence is valid by now, so EINVAL is taken as a position before the start, such as -10 from
    // FILE_BEGIN.
    if (at < 0) return Fail(errno == EINVAL ? ERROR_NEGATIVE_SEEK : TwErrorFromErrno(errno));
    if (newPosition) newPosition->QuadPart = at;
    return TRUE;
}

BOOL WINAPI SetEndOfFile(HANDLE h) {
    auto file = LookupFile(h);
    if (!file) return FALSE;
    // Moving by 0 from the current position only asks where it is.
    const off_t at = ::lseek(file->fd, 0, SEEK_CUR);
    // Works both ways: at position 100, a file of 250 bytes is cut to 100 and one of 40 bytes
    // grows to 100, filled with zeros.
    return at >= 0 && ::ftruncate(file->fd, at) == 0 ? TRUE : FailErrno();
}

BOOL WINAPI GetFileSizeEx(HANDLE h, PLARGE_INTEGER size) {
    auto file = LookupFile(h);
    if (!file) return FALSE;
    struct stat st {};
    if (!size || ::fstat(file->fd, &st) != 0) return size ? FailErrno() : Fail(ERROR_INVALID_PARAMETER);
    size->QuadPart = st.st_size;
    return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE h) {
    auto file = LookupFile(h);
    if (!file) return FALSE;
    return ::fsync(file->fd) == 0 ? TRUE : FailErrno();
}

BOOL WINAPI GetFileTime(HANDLE h, LPFILETIME creation, LPFILETIME access, LPFILETIME write) {
    auto file = LookupFile(h);
    if (!file) return FALSE;
    struct stat st {};
    if (::fstat(file->fd, &st) != 0) return FailErrno();
    DWORD attributes;
    FILETIME c, a, w;
    uint64_t size;
    winkernel::Describe(st, nullptr, attributes, c, a, w, size);
    // The empty name with AT_EMPTY_PATH makes statx describe the open descriptor itself.
    winkernel::BirthTime(file->fd, "", AT_EMPTY_PATH, c);
    if (creation) *creation = c;
    if (access) *access = a;
    if (write) *write = w;
    return TRUE;
}

BOOL WINAPI SetFileTime(HANDLE h, const FILETIME*, const FILETIME* access, const FILETIME* write) {
    auto file = LookupFile(h);
    if (!file) return FALSE;
    // UTIME_OMIT leaves a time as it is, so a null argument changes nothing.
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if (access) times[0] = winkernel::ToTimespec(*access);
    if (write) times[1] = winkernel::ToTimespec(*write);
    return ::futimens(file->fd, times) == 0 ? TRUE : FailErrno();
}

BOOL WINAPI CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES) {
    if (!name || !*name) return Fail(ERROR_PATH_NOT_FOUND);
    const std::string path = Path(name);
    if (::mkdir(path.c_str(), 0777) == 0) return TRUE;
    // Only the last folder of the path is made; ENOENT therefore means that a parent is missing.
    // An existing name arrives as EEXIST and becomes ERROR_ALREADY_EXISTS.
    return errno == ENOENT ? Fail(ERROR_PATH_NOT_FOUND) : FailErrno();
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR name) {
    if (!name) return Fail(ERROR_INVALID_PARAMETER);
    if (::rmdir(Path(name).c_str()) == 0) return TRUE;
    // POSIX allows either code for a folder with entries; in the general table EEXIST would become
    // ERROR_ALREADY_EXISTS.
    return errno == ENOTEMPTY || errno == EEXIST ? Fail(ERROR_DIR_NOT_EMPTY)
           : errno == ENOTDIR                   ? Fail(ERROR_DIRECTORY)
                                                : FailErrno();
}

BOOL WINAPI DeleteFileW(LPCWSTR name) {
    if (!name) return Fail(ERROR_INVALID_PARAMETER);
    const std::string path = Path(name);
    if (::unlink(path.c_str()) == 0) return TRUE;
    return FailPath(path);
}

BOOL WINAPI MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (!from || !to) return Fail(ERROR_INVALID_PARAMETER);
    const std::string source = Path(from), target = Path(to);
    struct stat st {};
    // lstat looks at a link itself, as rename does, so a dangling link can be moved. A missing
    // source is reported here, which lets later path errors refer to the target.
    if (::lstat(source.c_str(), &st) != 0) return FailPath(source);
    if (flags & MOVEFILE_REPLACE_EXISTING) {
        if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED); // a folder never replaces anything
        if (::rename(source.c_str(), target.c_str()) == 0) return TRUE;
        if (errno != EXDEV) return FailPath(target);
        // Another file system: copy beside the target under a unique name, then rename over it.
        std::string temporary = winkernel::FitNameForExtra(target, 7) + ".XXXXXX";
        // mkstemp writes the unique name into the string and creates the file. CopyToNew accepts
        // only a free name, so the empty file is removed first; 7 is the length of ".XXXXXX".
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0) return FailErrno();
        ::close(fd);
        ::unlink(temporary.c_str());
        if (!CopyToNew(source, temporary)) return FailErrno();
        // Both names are now in one folder, so the rename replaces the target in one step, and a
        // reader finds either the old file or the complete new one.
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            const int saved = errno;
            ::unlink(temporary.c_str());
            errno = saved;
            return FailErrno();
        }
        ::unlink(source.c_str());
        return TRUE;
    }
    // The check and the move are one step: a file that appears at the target in between is kept.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    // EINVAL can also mean that a folder is being moved into itself; the plain rename below then
    // fails with it again and reports it.
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace rename: a hard link refuses an existing name as well.
        if (S_ISDIR(st.st_mode)) {
            // Folders cannot be hard-linked, so the target is looked up first. This overwrites st,
            // which is not read again on this path.
            if (::lstat(target.c_str(), &st) == 0) return Fail(ERROR_ALREADY_EXISTS);
            return ::rename(source.c_str(), target.c_str()) == 0 ? TRUE : FailPath(target);
        }
        if (::link(source.c_str(), target.c_str()) != 0)
            return errno == EEXIST ? Fail(ERROR_ALREADY_EXISTS) : FailPath(target);
        ::unlink(source.c_str());
        return TRUE;
    }
    if (errno != EXDEV) return FailPath(target);
    // Between file systems only a single file is copied, and only if the caller allows it.
    if (S_ISDIR(st.st_mode) || !(flags & MOVEFILE_COPY_ALLOWED)) return Fail(ERROR_NOT_SAME_DEVICE);
    // The copy creates the target with O_EXCL, so the rule against replacing holds here as well.
    if (!CopyToNew(source, target)) return errno == EEXIST ? Fail(ERROR_ALREADY_EXISTS) : FailErrno();
    ::unlink(source.c_str());
    return TRUE;
}

BOOL WINAPI MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED); }

DWORD WINAPI GetFileAttributesW(LPCWSTR name) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExW(name, GetFileExInfoStandard, &data) ? data.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

BOOL WINAPI GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
    if (!name || !info || level != GetFileExInfoStandard) return Fail(ERROR_INVALID_PARAMETER);
    // Trailing slashes are cut so that "/x/.cfg/" yields the base name ".cfg" and counts as
    // hidden; "/" stays whole.
    std::string path = Path(name);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return FailPath(path);
    auto* data = static_cast<LPWIN32_FILE_ATTRIBUTE_DATA>(info);
    uint64_t size;
    winkernel::Describe(st, BaseName(path), data->dwFileAttributes, data->ftCreationTime, data->ftLastAccessTime,
                        data->ftLastWriteTime, size);
    // Flags of 0 follow links as the stat above does, so both describe the same file.
    winkernel::BirthTime(AT_FDCWD, path.c_str(), 0, data->ftCreationTime);
    // The size is split into 32-bit halves: 5 GiB is 0x140000000, giving high 1 and low
    // 0x40000000.
    data->nFileSizeHigh = DWORD(size >> 32);
    data->nFileSizeLow = DWORD(size);
    return TRUE;
}

BOOL WINAPI SetFileAttributesW(LPCWSTR name, DWORD attributes) {
    if (!name) return Fail(ERROR_INVALID_PARAMETER);
    const std::string path = Path(name);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return FailPath(path);
    mode_t mode = st.st_mode & 07777;
    // Setting read-only takes write permission from everybody, clearing it gives it back to the
    // owner alone: 0666 becomes 0444 and then 0644.
    if (attributes & FILE_ATTRIBUTE_READONLY) mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else mode |= S_IWUSR;
    // An unchanged mode skips chmod, which would fail for a caller who does not own the file.
    return mode == (st.st_mode & 07777) || ::chmod(path.c_str(), mode) == 0 ? TRUE : FailErrno();
}

DWORD WINAPI GetFullPathNameW(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* filePart) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::u16string path(name);
    if (path[0] != u'/') {
        // With a null buffer glibc allocates one of the right size, which has to be freed here
        // after Wide has read it.
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd) return FailErrno();
        path = Wide(cwd) + u"/" + path;
        std::free(cwd);
    }
    // Resolve "." and ".." by the text; keep a trailing '/'.
    std::vector<std::u16string> parts;
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find(u'/', start);
        if (end == std::u16string::npos) end = path.size();
        const std::u16string part = path.substr(start, end - start);
        // At the root ".." has nothing to remove, so "/../x" becomes "/x". "/a/./b/../c" leaves
        // the parts a and c.
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::u16string full;
    for (const auto& p : parts) full += u"/" + p;
    // A closing "." or ".." names a folder, so "/a/b/.." becomes "/a/" and not "/a".
    const bool trailing = path.back() == u'/' || path.ends_with(u"/.") || path.ends_with(u"/..");
    if (full.empty() || trailing) full += u"/";
    const DWORD n = Deliver(full, size, buffer);
    // Deliver returns exactly the length only if it copied the text, so buffer is valid here.
    // filePart points into that buffer, and is null when the path ends in a slash.
    if (filePart && n == full.size()) {
        const size_t slash = full.find_last_of(u'/');
        *filePart = slash + 1 < full.size() ? buffer + slash + 1 : nullptr;
    }
    return n;
}

DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return FailErrno();
    const std::u16string s = Wide(cwd);
    std::free(cwd);
    return Deliver(s, size, buffer);
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR name) {
    if (!name) return Fail(ERROR_INVALID_PARAMETER);
    const std::string path = Path(name);
    // The working folder belongs to the whole process, so relative names in other threads change
    // their meaning too.
    return ::chdir(path.c_str()) == 0 ? TRUE : FailPath(path);
}

DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer) {
    const char* tmp = std::getenv("TMPDIR");
    std::string s = tmp && *tmp ? tmp : "/tmp";
    // The result ends in a slash so that a file name can be appended directly.
    if (s.back() != '/') s += '/';
    return Deliver(Wide(s), size, buffer);
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
    std::string file;
    if (!module || module == GetModuleHandleW(nullptr)) {
        std::vector<char> link(4096);
        const ssize_t n = ::readlink("/proc/self/exe", link.data(), link.size() - 1);
        if (n < 0) return FailErrno();
        // readlink adds no terminator, so the text is taken by its length.
        file.assign(link.data(), size_t(n));
    } else {
        struct link_map* map = nullptr;
        // Needs a handle that dlinfo knows, such as one from dlopen; the loader's record of that
        // library holds its path.
        if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        file = map->l_name;
    }
    const std::u16string s = Wide(file);
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Windows cuts the name and still terminates it.
    const size_t n = std::min<size_t>(s.size(), size - 1);
    std::memcpy(buffer, s.data(), n * sizeof(char16_t));
    buffer[n] = 0;
    SetLastError(n < s.size() ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS);
    // A name of 20 units with size 10 is cut to 9 units and a terminator and returns 10; with size
    // 21 it returns 20. A result equal to size therefore means that the name was cut.
    return DWORD(n < s.size() ? size : n);
}

} // extern "C"
