// app/shell/TempDirs.h: the program's own temporary folders ($TMPDIR/tunewright-XXXXXX) name the process
// that made them, so that a later start removes those whose process is gone (killed by SIGKILL, or by a
// crash, it removed nothing).
#pragma once
#include "rtl/System.h"

namespace shell {

using rtl::String;

// This process, as the owner file names it: its pid and its start time in clock ticks after boot (a pid
// used again by another process has another start time). Empty when /proc cannot tell.
String OwnerText(long Pid);
// Writes this process as the owner of Dir; false when it cannot.
bool MarkTempDirOwner(const String& Dir);
// Removes the folders "tunewright-XXXXXX" in Root (ending in "/") that belong to this user and name an
// owner that no longer runs. A folder without an owner file is left alone (another start may be making it).
// Returns how many were removed.
int RemoveOrphanedTempDirs(const String& Root);
// Removes Dir with all it holds, by its name's bytes, links removed and never followed; false when
// something stays.
bool RemoveFolderTree(const String& Dir);

} // namespace shell
