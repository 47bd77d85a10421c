// tests/support/ExecutableDecoy.cpp
#include "tests/support/ExecutableDecoy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <thread>

namespace testing_support {

namespace {

// Mode 0755: the kernel runs a script only with an execute bit set, and a plain write does not set
// one.
void WriteScript(const QString& Path, const QByteArray& Text) {
    WriteFileBytes(Path, Text);
    QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
}

} // namespace

ExecutableDecoy::ExecutableDecoy() {
    FFolder = FDir.QFile(QStringLiteral("media"));
    const QString bin = FDir.QFile(QStringLiteral("bin"));
    QDir().mkpath(FFolder);
    QDir().mkpath(bin);
    FMark = FDir.QFile(QStringLiteral("ran"));
    FNotes = FDir.QFile(QStringLiteral("opened"));
    // Shell built-ins only: the PATH holds nothing but the stand-in opener.
    WriteScript(File(), "#!/bin/sh\n: > '" + FMark.toUtf8() + "'\n");
    // One path per line, which Opened() splits on. Appending keeps earlier calls, so handing over
    // a and then b is read back as {a, b}.
    WriteScript(bin + QStringLiteral("/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + FNotes.toUtf8() + "'\n");
    // qgetenv() gives an empty array both for an unset and for an empty PATH, so this flag is what
    // lets the destructor tell them apart.
    FHadPath = qEnvironmentVariableIsSet("PATH");
    FOldPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8());
}

ExecutableDecoy::~ExecutableDecoy() {
    if (FHadPath) qputenv("PATH", FOldPath);
    else qunsetenv("PATH");
}

bool ExecutableDecoy::Ran() const { return QFileInfo::exists(FMark); }

QStringList ExecutableDecoy::Opened() const {
    QFile f(FNotes);
    // The opener creates the notes on its first call, so a file that will not open reads as
    // nothing opened.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList ExecutableDecoy::WaitForOpened() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The mark ends the wait too: a decoy that ran may never reach the opener, and the result is
    // then an empty list without the full 30 s.
    while (Opened().isEmpty() && !Ran() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Opened();
}

void ExecutableDecoy::Forget() const {
    QFile::remove(FMark);
    QFile::remove(FNotes);
}

} // namespace testing_support
