#include "rtl/SaveFile.h"

#include "rtl/Files.h"
#include "rtl/SysUtils.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

namespace {

mode_t CurrentUmask() {
    // Reading it through umask() would change it for other threads meanwhile.
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned mask = 0;
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(f);
                return mode_t(mask);
            }
        }
        std::fclose(f);
    }
    return 022;
}

[[noreturn]] void RaiseCreateError(const String& FileName, int err) {
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(FileName, QString::fromLocal8Bit(std::strerror(err))));
}

} // namespace

bool WriteWholeBeforeCommit(QSaveFile& File, const QByteArray& Bytes, QString* Error) {
    if (File.write(Bytes) == Bytes.size() && File.flush()) return true;
    if (Error) *Error = File.errorString(); // the cancel below puts its own words in its place
    File.cancelWriting();
    return false;
}

void ReplaceFileBytes(const String& FileName, const QByteArray& Bytes) {
    QByteArray target = Native(FileName);
    if (target.isEmpty()) RaiseCreateError(FileName, ENOENT);
    char resolved[PATH_MAX];
    struct stat lst {};
    if (::lstat(target.constData(), &lst) == 0 && S_ISLNK(lst.st_mode) && ::realpath(target.constData(), resolved))
        target = QByteArray(resolved);
    mode_t mode = 0666 & ~CurrentUmask();
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) RaiseCreateError(FileName, EISDIR);
        mode = st.st_mode & 07777;
    }
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray tmpl = target.left(slash + 1) + "." + target.mid(slash + 1) + ".XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) RaiseCreateError(FileName, errno);
    int err = 0;
    size_t done = 0;
    while (done < size_t(Bytes.size()) && err == 0) {
        const ssize_t n = ::write(fd, Bytes.constData() + done, size_t(Bytes.size()) - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) err = n < 0 ? errno : EIO;
        else done += size_t(n);
    }
    // A file system without modes (FAT on a stick) refuses the mode: the content still counts.
    if (err == 0) ::fchmod(fd, mode);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tmpl.constData(), target.constData()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmpl.constData());
        RaiseCreateError(FileName, err);
    }
}

} // namespace rtl
