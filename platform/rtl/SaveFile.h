// rtl/SaveFile.h: writing a file through a temporary one (QSaveFile) so that a failed write never
// replaces the old file.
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

} // namespace rtl
