// rtl/SaveFile.h: writing a file through a temporary one so that a failed write never replaces the old
// file: by its name's bytes (ReplaceFileBytes), or through QSaveFile for a name Qt takes.
#pragma once
#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include "rtl/System.h"

namespace rtl {

// Writes Bytes into the open File and flushes them, so that its commit can only rename a whole file into
// place: on this Qt a full disk seen only by the commit's own flush still renames the cut file over the
// old one and reports success. On a failure the writing is cancelled (the old file stays), Error (when
// given) receives the reason the write failed, and the result is false.
bool WriteWholeBeforeCommit(QSaveFile& File, const QByteArray& Bytes, QString* Error = nullptr);

// Replaces FileName's content by Bytes through a unique temporary file in its folder and rename(), the name
// taken by its bytes (rtl::Native), so a failure at any step leaves the old file whole. A symbolic link is
// followed: its target gets the new content, with the old file's mode where the file system keeps modes.
// Raises EFCreateError "Cannot create file "<name>". <the system's reason>".
void ReplaceFileBytes(const String& FileName, const QByteArray& Bytes);

} // namespace rtl
