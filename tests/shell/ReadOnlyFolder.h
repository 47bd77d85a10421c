// tests/shell/ReadOnlyFolder.h: a folder nothing may be written in, root included, as a program folder
// installed read-only is: mounted read-only over itself where this may be done, else without write
// permission (which root ignores). Put back as it was at the end.
#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell_test {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& Folder) : FFolder(QFile::encodeName(Folder)) {
        FMounted = ::mount(FFolder.constData(), FFolder.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (FMounted && ::mount(nullptr, FFolder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            ::umount(FFolder.constData());
            FMounted = false;
        }
        if (!FMounted) ::chmod(FFolder.constData(), 0555);
    }
    ~ReadOnlyFolder() {
        if (FMounted)
            ::umount(FFolder.constData());
        else
            ::chmod(FFolder.constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether a file can no longer be made there (false for root where nothing may be mounted).
    bool Ok() const {
        const QByteArray probe = FFolder + "/.probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }

private:
    QByteArray FFolder;
    bool FMounted = false;
};

} // namespace shell_test
