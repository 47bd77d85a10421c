// The program's own temporary folders and the processes that own them.
#include "app/shell/TempDirs.h"

#include "rtl/Files.h"
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

String OwnerText(long Pid) {
    const QByteArray start = StartTime(Pid);
    return start.isEmpty() ? String() : QStringLiteral("%1 %2").arg(Pid).arg(QString::fromLatin1(start));
}

bool MarkTempDirOwner(const String& Dir) {
    const String owner = OwnerText(long(::getpid()));
    if (owner.isEmpty()) return false;
    QFile file(Dir + QLatin1String(OwnerFile));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    const QByteArray text = owner.toLatin1() + '\n';
    return file.write(text) == text.size() && file.flush();
}

int RemoveOrphanedTempDirs(const String& Root) {
    int removed = 0;
    const QStringList names = QDir(Root).entryList({QStringLiteral("tunewright-??????")},
                                                   QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const String& name : names) {
        const String dir = Root + name;
        // Only a real folder of this user's: never one behind a link, never another user's.
        struct stat st {};
        if (::lstat(rtl::Native(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        QFile file(dir + QLatin1String(OwnerFile));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const String owner = QString::fromLatin1(file.read(64)).trimmed();
        file.close();
        bool number = false;
        const long pid = owner.section(u' ', 0, 0).toLong(&number);
        if (!number || pid <= 0 || OwnerText(pid) == owner) continue;
        if (QDir(dir).removeRecursively()) ++removed;
    }
    return removed;
}

} // namespace shell
