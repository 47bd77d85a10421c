/*
 * Gives tests a folder of their own and file access by exact name bytes. The constructor makes the
 * folder and the destructor removes it with its contents. Reading and writing both pass through
 * Open, which turns the name into bytes with NameBytes and hands QFile a ready descriptor, so Qt's
 * own file name encoding plays no part.
 */
#include "tests/support/TempDir.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <string>

namespace testing_support {

namespace {

// A name's bytes as the program gives them to the system: each U+DC80..U+DCFF is the byte it carries (a
// name that is not UTF-8), the rest UTF-8.
QByteArray NameBytes(const QString& Path) {
    QByteArray bytes;
    for (qsizetype i = 0; i < Path.size(); ++i) {
        const char16_t c = Path[i].unicode();
        // A real pair is taken whole, since its low half may fall in the byte range: U+1F480 is
        // D83D DC80 and must become four UTF-8 bytes, while a lone U+DCE9 becomes the byte E9.
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < Path.size() && Path[i + 1].isLowSurrogate();
        if (c >= 0xDC80 && c <= 0xDCFF) bytes += char(c - 0xDC00);
        else bytes += Path.mid(i, pair ? 2 : 1).toUtf8();
        if (pair) ++i;
    }
    return bytes;
}

// The file opened by its name's bytes.
void Open(::QFile& File, const QString& Path, int Flags, QIODevice::OpenMode Mode) {
    const int fd = ::open(NameBytes(Path).constData(), Flags | O_CLOEXEC, 0644);
    if (fd < 0 || !File.open(fd, Mode, ::QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot open " + Path.toStdString() + ": " + std::strerror(errno));
    }
}

} // namespace

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tunewright-test.XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    FPath = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken away its own write permission on the folder, which would block the
    // removal. The error codes keep the destructor from throwing.
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(FPath, ec);
}

QString TempDir::Write(const QString& Name, const QByteArray& Bytes) const {
    const QString path = QFile(Name);
    WriteFileBytes(path, Bytes);
    return path;
}

void WriteFileBytes(const QString& Path, const QByteArray& Bytes) {
    ::QFile file;
    Open(file, Path, O_WRONLY | O_CREAT | O_TRUNC, QIODevice::WriteOnly);
    // The flush brings out a write error that buffering would otherwise hide until the file
    // closes.
    if (file.write(Bytes) != Bytes.size() || !file.flush())
        throw std::runtime_error("cannot write " + Path.toStdString() + ": " +
                                 file.errorString().toStdString());
}

QByteArray ReadFileBytes(const QString& Path) {
    ::QFile file;
    Open(file, Path, O_RDONLY, QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace testing_support
