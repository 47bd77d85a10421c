// tests/support/ExecutableDecoy.h: a file that may only ever be opened, never run: an executable
// script named clip.webm that leaves a mark when it runs, and a stand-in xdg-open, alone on the PATH,
// that notes every path it is handed. The PATH is put back when the decoy goes.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "tests/support/TempDir.h"

namespace testing_support {

class ExecutableDecoy {
public:
    ExecutableDecoy();
    ~ExecutableDecoy();
    ExecutableDecoy(const ExecutableDecoy&) = delete;
    ExecutableDecoy& operator=(const ExecutableDecoy&) = delete;

    // The 0755 script and the folder that holds it.
    QString File() const { return FFolder + QStringLiteral("/clip.webm"); }
    const QString& Folder() const { return FFolder; }
    // Whether the script ran.
    bool Ran() const;
    // The paths the opener was handed, in order.
    QStringList Opened() const;
    // Waits until the opener was handed a path or the script ran (the opener starts detached), at
    // most 30 s, and returns what the opener was handed.
    QStringList WaitForOpened() const;
    // Forgets what was opened and whether the script ran.
    void Forget() const;

private:
    TempDir FDir;
    QString FFolder, FMark, FNotes;
    QByteArray FOldPath;
    bool FHadPath = false;
};

} // namespace testing_support
