// rtl/SaveFile.h: writing a file through a temporary one so that a failed write never replaces the old
// file: by the name's bytes (ReplaceFileBytes), or through Qt's QSaveFile.
#pragma once
#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace rtl {

// Writes Bytes into the open File and flushes them, so that its commit can only rename a whole file into
// place: on this Qt a full disk seen only by the commit's own flush still renames the cut file over the
// old one and reports success. On a failure the writing is cancelled (the old file stays), Error (when
// given) receives the reason the write failed, and the result is false.
bool WriteWholeBeforeCommit(QSaveFile& File, const QByteArray& Bytes, QString* Error = nullptr);

// Replaces the file of this name (its bytes, as rtl::Native gives them) with Bytes, through a unique
// temporary file in its folder and a rename: a failure at any step leaves the old file whole and no
// temporary behind. A link is followed (its target gets the content); the old file's mode is kept, a new
// one gets the umask's. Where the folder takes no new file but the file may be written, the file is
// written in place. Raises EFCreateError when the file cannot be made, EWriteError when it cannot be
// written.
void ReplaceFileBytes(const QString& FileName, const QByteArray& Bytes);

// Text saved as UTF-8 with a mark, a name's bytes kept: a byte that is not UTF-8, carried in the text,
// is written as that byte, as a list without a UTF-16 mark is read. Raises as ReplaceFileBytes.
void SaveTextKeepingBytes(const QString& FileName, const QString& Text);

} // namespace rtl
