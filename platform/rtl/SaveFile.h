// rtl/SaveFile.h: writing a file through a temporary one so that a failed write never replaces the old
// file, by the name's bytes (ReplaceFileBytes).
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace rtl {

// Replaces the file of this name (its bytes, as rtl::Native gives them) with Bytes, through a unique
// temporary file in its folder and a rename: a failure at any step leaves the old file whole and no
// temporary behind. A link is followed (its target gets the content); the old file's mode is kept, a new
// one gets the umask's. Where the folder takes no new file but the file may be written, the file is
// written in place. Raises EFCreateError when the file cannot be made, EWriteError when it cannot be
// written.
void ReplaceFileBytes(const QString& FileName, const QByteArray& Bytes);

// Path (its bytes) with its last part cut, where a character begins, so that it and Extra bytes more
// still make a name its folder takes (pathconf's NAME_MAX): room for the suffix of a temporary name.
QByteArray FitNameForExtra(const QByteArray& Path, int Extra);

// Text saved as UTF-8 with a mark, a name's bytes kept: a byte that is not UTF-8, carried in the text,
// is written as that byte, as a list without a UTF-16 mark is read. Raises as ReplaceFileBytes.
void SaveTextKeepingBytes(const QString& FileName, const QString& Text);

// Held while a file is read, merged with this copy's changes and replaced, so that other copies doing
// the same with it wait their turn: an flock on ".name.lock" beside it (the file itself is replaced, so a
// lock on it would not hold), left there for the next save. Where no lock file can be made there (a
// folder that takes no new file, whose saves write in place), the file itself is locked. Where neither
// can be locked (a file system without locks), or another holder keeps it past TimeoutMs, the save
// goes on unlocked rather than not at all. A signal during the wait only wakes it: the wait goes on.
class TFileLock {
public:
    explicit TFileLock(const QString& FileName, int TimeoutMs = 10000);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;
    bool Held() const { return FFd >= 0; }

private:
    int FFd = -1;
};

// The clock, in milliseconds, that TFileLock's wait is measured by; empty: the system's steady clock
// again. Tests make a long wait pass at once.
void SetFileLockClock(std::function<int64_t()> Now);

} // namespace rtl
