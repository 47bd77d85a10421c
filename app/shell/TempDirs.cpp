// The program's own temporary folders and the processes that own them.
#include "app/shell/TempDirs.h"

#include "rtl/Files.h"
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace shell {

namespace {

const char* const OwnerFile = "/owner";

// The start time field of /proc/PID/stat: the 22nd, counted after the command's closing parenthesis
// (the command itself may hold blanks and parentheses).
QByteArray StartTime(long Pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return {};
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // After the command: state is field 3, start time field 22.
    return fields.size() > 19 ? fields[19] : QByteArray();
}

// Up to Max bytes of a file, by its name's bytes; empty when it cannot be read.
QByteArray ReadHead(const QByteArray& File, int Max) {
    const int fd = ::open(File.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    QByteArray bytes(Max, '\0');
    const ssize_t n = ::read(fd, bytes.data(), size_t(Max));
    ::close(fd);
    return n > 0 ? bytes.left(n) : QByteArray();
}

} // namespace

bool RemoveFolderTree(const String& Dir) {
    const QByteArray path = rtl::Native(Dir);
    if (path.isEmpty()) return false;
    // Deepest first, links removed rather than followed, never past the folder's own file system.
    return ::nftw(path.constData(),
                  [](const char* Name, const struct stat*, int Kind, struct FTW*) {
                      return (Kind == FTW_DP ? ::rmdir(Name) : ::unlink(Name)) == 0 ? 0 : -1;
                  },
                  16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) == 0;
}

String OwnerText(long Pid) {
    const QByteArray start = StartTime(Pid);
    return start.isEmpty() ? String() : QStringLiteral("%1 %2").arg(Pid).arg(QString::fromLatin1(start));
}

bool MarkTempDirOwner(const String& Dir) {
    const String owner = OwnerText(long(::getpid()));
    if (owner.isEmpty()) return false;
    const QByteArray file = rtl::Native(Dir) + OwnerFile;
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const QByteArray text = owner.toLatin1() + '\n';
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    return ::close(fd) == 0 && written;
}

int RemoveOrphanedTempDirs(const String& Root) {
    int removed = 0;
    // The root by its bytes: a $TMPDIR that is not UTF-8 is searched too.
    const QByteArray root = rtl::Native(Root);
    DIR* folder = ::opendir(root.constData());
    if (!folder) return 0;
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name.size() == 17 && name.startsWith("tunewright-")) names.push_back(name);
    }
    ::closedir(folder);
    for (const QByteArray& name : names) {
        const QByteArray dir = root + name;
        // Only a real folder of this user's: never one behind a link, never another user's.
        struct stat st {};
        if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        const String owner = QString::fromLatin1(ReadHead(dir + OwnerFile, 64)).trimmed();
        if (owner.isEmpty()) continue;
        bool number = false;
        const long pid = owner.section(u' ', 0, 0).toLong(&number);
        if (!number || pid <= 0 || OwnerText(pid) == owner) continue;
        if (RemoveFolderTree(rtl::FromNative(dir))) ++removed;
    }
    return removed;
}

} // namespace shell
