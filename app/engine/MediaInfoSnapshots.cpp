// The store of the media-analysis library's readings, and the identity that says a file is unchanged.
#include "app/engine/MediaInfoSnapshots.h"

#include <sys/stat.h>

#include <ctime>
#include <list>
#include <mutex>
#include <utility>

#include "rtl/Files.h"

namespace engine {

// Takes a file's identity from stat and keeps library readings under the pair of file name and
// library path, handing one out only while the identity matches. A caller needs a true result here
// before it finds or keeps a snapshot, since false means the stamps cannot yet vouch for the
// content. The free functions at the end forward to one shared store, whose map holds the entries
// and whose list holds their age, both under one mutex.
bool ReadSettledFileIdentity(const String& FileName, TFileIdentity& Identity) {
    // The clock the system stamps changes with, read before the file: a change after it is stamped at
    // this tick or later.
    timespec Now{};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &Now) != 0) return false;
    struct stat St {};
    if (::stat(rtl::Native(FileName).constData(), &St) != 0 || !S_ISREG(St.st_mode)) return false;
    Identity.Device = St.st_dev;
    Identity.Inode = St.st_ino;
    Identity.Size = St.st_size;
    Identity.MTimeSec = St.st_mtim.tv_sec;
    Identity.MTimeNsec = St.st_mtim.tv_nsec;
    Identity.CTimeSec = St.st_ctim.tv_sec;
    Identity.CTimeNsec = St.st_ctim.tv_nsec;
    // With Now at second 100, a change stamped 97 counts as settled and one stamped 98 does not.
    if (Identity.MTimeNsec == 0 && Identity.CTimeNsec == 0) // stamps of whole (or even two) seconds
        return Identity.CTimeSec < int64_t(Now.tv_sec) - 2;
    // Only the change time is compared: a program can set the modification time back, but doing so
    // stamps a new change time. Equal stamps fail, as the tick is still running.
    return std::pair(Identity.CTimeSec, Identity.CTimeNsec) < std::pair(int64_t(Now.tv_sec), int64_t(Now.tv_nsec));
}

namespace {

using TStoreKey = std::pair<String, String>; // the file's name, the library's path

struct TStoreEntry {
    TFileIdentity Identity;
    std::shared_ptr<const TMediaInfoSnapshot> Snapshot;
    size_t Bytes = 0;
    // List iterators survive changes to other elements, so an entry can leave the age list without
    // a search.
    std::list<TStoreKey>::iterator Age;
};

// What a snapshot costs in memory, near enough: its texts and a node per value.
size_t EntryBytes(const TStoreKey& Key, const TMediaInfoSnapshot& Snapshot) {
    constexpr size_t PerText = 32, PerNode = 64;
    size_t Bytes = sizeof(TStoreEntry) + PerNode + 3 * PerText +
                   2 * size_t(Key.first.size() + Key.second.size() + Snapshot.Report.size());
    for (const auto& [ValueKey, Value] : Snapshot.Values)
        Bytes += PerNode + 2 * PerText + 2 * size_t(std::get<2>(ValueKey).size() + Value.size());
    return Bytes;
}

class TSnapshotStore {
public:
    std::shared_ptr<const TMediaInfoSnapshot> Find(const TStoreKey& Key, const TFileIdentity& Identity) {
        const std::lock_guard Lock(FMutex);
        const auto It = FEntries.find(Key);
        // A stale entry stays, still counted, until a new Keep for its key or trimming removes it.
        // A hit does not renew its age.
        if (It == FEntries.end() || !(It->second.Identity == Identity)) return nullptr;
        return It->second.Snapshot;
    }

    void Keep(const TStoreKey& Key, const TFileIdentity& Identity, std::shared_ptr<const TMediaInfoSnapshot> Snapshot) {
        const size_t Bytes = EntryBytes(Key, *Snapshot);
        const std::lock_guard Lock(FMutex);
        // Comes before the size test, so an oversized new reading still removes the outdated one,
        // and no key is counted or listed twice.
        Drop(Key);
        if (Bytes > FLimit) return;
        FAges.push_back(Key);
        FEntries[Key] = TStoreEntry{Identity, std::move(Snapshot), Bytes, std::prev(FAges.end())};
        FBytes += Bytes;
        Trim();
    }

    void SetLimit(size_t Bytes) {
        const std::lock_guard Lock(FMutex);
        FLimit = Bytes;
        Trim();
    }
    size_t Limit() {
        const std::lock_guard Lock(FMutex);
        return FLimit;
    }
    size_t Bytes() {
        const std::lock_guard Lock(FMutex);
        return FBytes;
    }
    void Clear() {
        const std::lock_guard Lock(FMutex);
        FEntries.clear();
        FAges.clear();
        FBytes = 0;
    }

private:
    // The caller holds FMutex. Trim passes a reference into the list itself, so Key dangles once
    // its node is erased; only the iterator may be used after that.
    void Drop(const TStoreKey& Key) {
        const auto It = FEntries.find(Key);
        if (It == FEntries.end()) return;
        FBytes -= It->second.Bytes;
        FAges.erase(It->second.Age);
        FEntries.erase(It);
    }
    // With a limit of 100, entries of 40, 50 and a new 30 make 120; dropping the 40 leaves 80 and
    // ends the loop.
    void Trim() {
        while (FBytes > FLimit && !FAges.empty()) Drop(FAges.front());
    }

    std::mutex FMutex;
    std::map<TStoreKey, TStoreEntry> FEntries;
    std::list<TStoreKey> FAges; // oldest first
    size_t FBytes = 0;
    size_t FLimit = size_t(32) << 20;
};

TSnapshotStore& Store() {
    static TSnapshotStore Instance;
    return Instance;
}

} // namespace

std::shared_ptr<const TMediaInfoSnapshot> FindMediaInfoSnapshot(const String& FileName, const String& LibPath,
                                                                const TFileIdentity& Identity) {
    return Store().Find({FileName, LibPath}, Identity);
}

void KeepMediaInfoSnapshot(const String& FileName, const String& LibPath, const TFileIdentity& Identity,
                           std::shared_ptr<const TMediaInfoSnapshot> Snapshot) {
    // Keep dereferences the snapshot to measure it, so a null one must stop here.
    if (Snapshot) Store().Keep({FileName, LibPath}, Identity, std::move(Snapshot));
}

void SetMediaInfoSnapshotLimit(size_t Bytes) { Store().SetLimit(Bytes); }

size_t MediaInfoSnapshotLimit() { return Store().Limit(); }

size_t MediaInfoSnapshotBytes() { return Store().Bytes(); }

void ForgetMediaInfoSnapshots() { Store().Clear(); }

} // namespace engine
