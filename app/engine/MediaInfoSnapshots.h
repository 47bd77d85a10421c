// app/engine/MediaInfoSnapshots.h: what the media-analysis library said about a file, kept while the file
// stays as it was. The library's open of a file with thousands of tag fields takes seconds (its cost grows
// faster than the fields), so a conversion takes the listing's reading again instead of opening the file
// a second time.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "rtl/System.h"

namespace engine {

using rtl::String;

// Everything the analysis took from one opening of a file: the text report and each value asked for,
// by stream kind, stream number and parameter.
struct TMediaInfoSnapshot {
    using TKey = std::tuple<int, int, String>;
    String Report;
    std::map<TKey, String> Values;
};

// A file as the system describes it; another content under the same name gives another identity, as
// long as the change came after the identity was read (see ReadSettledFileIdentity).
struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    int64_t Size = 0;
    int64_t MTimeSec = 0, MTimeNsec = 0;
    int64_t CTimeSec = 0, CTimeNsec = 0;
    bool operator==(const TFileIdentity&) const = default;
};

// The file's identity; false when it cannot be read, or when a later change could leave it as it is:
// the file changed within the clock tick now running (the system stamps changes at its tick, so a
// second change in the same tick keeps the stamps) or, on a file system that keeps whole seconds only,
// within the last two seconds.
bool ReadSettledFileIdentity(const String& FileName, TFileIdentity& Identity);

// The process-wide store, bounded by the bytes its snapshots take: the oldest kept is dropped first.
// A snapshot is found by the file's name and the library's path, and only while the file's identity is
// the one it was kept with. Safe from any thread.
std::shared_ptr<const TMediaInfoSnapshot> FindMediaInfoSnapshot(const String& FileName, const String& LibPath,
                                                                const TFileIdentity& Identity);
void KeepMediaInfoSnapshot(const String& FileName, const String& LibPath, const TFileIdentity& Identity,
                           std::shared_ptr<const TMediaInfoSnapshot> Snapshot);
// The bound in bytes (32 MiB unless set); 0 keeps nothing. Setting it drops the oldest above it.
void SetMediaInfoSnapshotLimit(size_t Bytes);
size_t MediaInfoSnapshotLimit();
// The bytes the store counts for the snapshots it holds.
size_t MediaInfoSnapshotBytes();
void ForgetMediaInfoSnapshots();

} // namespace engine
