// tests/shell/NonRegularEntries.h: entries that are neither files nor folders, named like media files: a FIFO
// (opening it waits for a writer), a socket (it cannot be opened), the zero device through a link (it
// reads without end), and links to the first two.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>


#include <cstring>
#include <stdexcept>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace shell_test {

// Makes them in Folder (which exists) and returns their paths.
inline QStringList MakeSpecialFiles(const QString& Folder) {
    const QString fifo = Folder + "/fifo.webm", socket = Folder + "/socket.webm";
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0644) != 0) throw std::runtime_error("mkfifo failed");
    const QByteArray name = QFile::encodeName(socket);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof(address.sun_path)) throw std::runtime_error("socket path too long");
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0) ::close(fd); // the socket's entry stays
    if (!bound) throw std::runtime_error("bind failed");
    const QString zero = Folder + "/zero.webm", toFifo = Folder + "/to fifo.webm", toSocket = Folder + "/to socket.webm";
    if (!QFile::link("/dev/zero", zero) || !QFile::link(fifo, toFifo) || !QFile::link(socket, toSocket))
        throw std::runtime_error("link failed");
    return {fifo, socket, zero, toFifo, toSocket};
}

} // namespace shell_test
