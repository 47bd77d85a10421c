#include "rtl/SaveFile.h"

#include "rtl/Files.h"
#include "rtl/SysUtils.h"
#include "win/kernel32/NameRoom.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

namespace {

String Reason(int Error) { return rtl::ErrorText(Error); }

[[noreturn]] void CannotCreate(const QString& FileName, int Error) {
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, Reason(Error)));
}

[[noreturn]] void CannotWrite(const QString& FileName, int Error) {
    throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, Reason(Error)));
}

// 0, or the error that stopped the write of Size bytes at Offset.
int WriteAllAt(int Fd, const char* Data, qsizetype Size, off_t Offset) {
    qsizetype done = 0;
    while (done < Size) {
        const ssize_t n = ::pwrite(Fd, Data + done, size_t(Size - done), Offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += n;
    }
    return 0;
}

// The file's bytes replaced where it stands, never cut before the new ones are in: what goes past its
// old end is written first, so a file that cannot grow (a full disk, a size limit) is cut back to its
// old length with its old bytes whole; then the old bytes are written over and the rest cut off.
int WriteInPlace(int Fd, const QByteArray& Bytes) {
    struct stat st {};
    if (::fstat(Fd, &st) != 0) return errno;
    const qsizetype old = qsizetype(std::max<off_t>(st.st_size, 0));
    if (Bytes.size() > old) {
        if (const int failed = WriteAllAt(Fd, Bytes.constData() + old, Bytes.size() - old, off_t(old))) {
            (void)::ftruncate(Fd, off_t(old));
            return failed;
        }
    }
    if (const int failed = WriteAllAt(Fd, Bytes.constData(), std::min(Bytes.size(), old), 0)) return failed;
    if (::fsync(Fd) != 0) return errno;
    if (Bytes.size() < old && ::ftruncate(Fd, off_t(Bytes.size())) != 0) return errno;
    return 0;
}

mode_t NewFileMode() {
    // Read from the system, not through umask(), which would change it for other threads meanwhile.
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "Umask: %o", &value) == 1) mask = mode_t(value);
        std::fclose(f);
    }
    return 0666 & ~mask;
}

} // namespace

QByteArray FitNameForExtra(const QByteArray& Path, int Extra) {
    return QByteArray::fromStdString(
        winkernel::FitNameForExtra(Path.toStdString(), size_t(std::max(Extra, 0))));
}

void ReplaceFileBytes(const QString& FileName, const QByteArray& Bytes) {
    QByteArray target = Native(FileName);
    if (target.isEmpty()) CannotCreate(FileName, ENOENT);
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        if (char* resolved = ::realpath(target.constData(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) CannotCreate(FileName, EISDIR);
    const qsizetype slash = target.lastIndexOf('/');
    // ".name.XXXXXX", the name cut where a longer one would not be taken.
    QByteArray temporary =
        FitNameForExtra(target.left(slash + 1) + '.' + target.mid(slash + 1), 7) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A folder that takes no new file: a file that may be written is written in place.
        if (!exists || (error != EACCES && error != EPERM && error != EROFS)) CannotCreate(FileName, error);
        const int direct = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
        if (direct < 0) CannotCreate(FileName, errno);
        int failed = WriteInPlace(direct, Bytes);
        if (::close(direct) != 0 && failed == 0) failed = errno;
        if (failed) CannotWrite(FileName, failed);
        return;
    }
    int failed = WriteAllAt(fd, Bytes.constData(), Bytes.size(), 0);
    // A file system without modes (FAT on a stick) refuses the mode: the content still counts.
    if (failed == 0) (void)::fchmod(fd, exists ? st.st_mode & 07777 : NewFileMode());
    if (failed == 0 && ::fsync(fd) != 0) failed = errno;
    if (::close(fd) != 0 && failed == 0) failed = errno;
    if (failed == 0 && ::rename(temporary.constData(), target.constData()) != 0) failed = errno;
    if (failed == 0) return;
    ::unlink(temporary.constData());
    CannotWrite(FileName, failed);
}

namespace {

std::function<int64_t()>& LockClock() {
    static std::function<int64_t()> clock;
    return clock;
}

int64_t LockClockNow() {
    if (const auto& clock = LockClock()) return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The descriptor, locked, or -1 (closed) when no lock came within TimeoutMs. The wait is measured by the
// clock, so signals that cut the pauses short neither shorten it nor end it.
int LockOrClose(int Fd, int TimeoutMs) {
    if (Fd < 0) return -1;
    const int64_t deadline = LockClockNow() + TimeoutMs;
    for (;;) {
        if (::flock(Fd, LOCK_EX | LOCK_NB) == 0) return Fd;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || LockClockNow() >= deadline) break;
        const struct timespec pause {0, 10 * 1000 * 1000};
        if (::nanosleep(&pause, nullptr) != 0 && errno != EINTR) break;
    }
    ::close(Fd);
    return -1;
}

} // namespace

TFileLock::TFileLock(const QString& FileName, int TimeoutMs) {
    const QByteArray target = Native(FileName);
    if (target.isEmpty()) return;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray lock = FitNameForExtra(target.left(slash + 1) + '.' + target.mid(slash + 1), 5) + ".lock";
    // Read-only is enough for a lock, and a lock file another user left may be read; never a terminal or
    // a wait on a pipe.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = ::open(lock.constData(), flags | O_CREAT, 0644);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) fd = ::open(target.constData(), flags);
    FFd = LockOrClose(fd, TimeoutMs);
}

void SetFileLockClock(std::function<int64_t()> Now) { LockClock() = std::move(Now); }

TFileLock::~TFileLock() {
    if (FFd >= 0) ::close(FFd); // the lock goes with the descriptor
}

void SaveTextKeepingBytes(const QString& FileName, const QString& Text) {
    ReplaceFileBytes(FileName, QByteArray("\xEF\xBB\xBF") + Native(Text));
}

} // namespace rtl
