/*
 * Implements byte streams over descriptors, files and memory behind one interface. TStream builds
 * its whole-buffer and copying calls on the Read, Write and Seek of the derived stream, turning
 * short transfers into exceptions. TFileStream opens a descriptor and enters it in a process-wide,
 * mutex-guarded table that enforces share modes between streams of this process. Memory streams
 * share a block, size, capacity and position; growth goes through SetCapacity, which calls
 * Realloc, the step TBytesStream replaces to keep the block inside a byte vector. TStringStream
 * adds an encoding on top of that.
 */
#include "rtl/Streams.h"

#include "rtl/Files.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace rtl {

namespace {

const QString kReadError = QStringLiteral("Stream read error");
const QString kWriteError = QStringLiteral("Stream write error");
const QString kSharingViolation =
    QStringLiteral("The process cannot access the file because it is being used by another process");

QString SystemMessage(int err) { return rtl::ErrorText(err); }

// The Windows error numbers callers may compare against.
uint32_t WindowsErrorFromErrno(int err) {
    // Several errno values share one number, so the result cannot be mapped back. Codes not listed
    // go to NetworkWindowsError, whose zero answer falls through to 31.
    switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EEXIST: return 80;
    case EINVAL: return 87;
    case ENOSPC: return 112;
    case ENAMETOOLONG: return 206;
    case EBUSY: return 32;
    default: return NetworkWindowsError(err) ? NetworkWindowsError(err) : 31; // else ERROR_GEN_FAILURE
    }
}

// Access and sharing as bit sets: 1 = read, 2 = write.
constexpr int kRead = 1, kWrite = 2;

// The create mask is tested before the low two bits, so a create mode gives read and write
// whatever those bits hold.
int AccessOf(uint16_t Mode) {
    if ((Mode & fmCreate) == fmCreate) return kRead | kWrite;
    switch (Mode & 0x3) {
    case fmOpenWrite: return kWrite;
    case fmOpenReadWrite: return kRead | kWrite;
    default: return kRead;
    }
}

// The result is what other streams may do, not what is denied: denying write leaves kRead. With 0,
// no other stream in the process can have the file open.
int SharingOf(uint16_t Mode) {
    switch (Mode & 0xF0) {
    case fmShareDenyWrite: return kRead;
    case fmShareDenyRead: return kWrite;
    case fmShareDenyNone: return kRead | kWrite;
    default: return 0;            // fmShareCompat and fmShareExclusive
    }
}

// The owner pointer serves only as a key for removing the entry; it is never dereferenced.
struct OpenEntry {
    const void* owner;
    int access;
    int sharing;
};

// Every TFileStream open in this process, by file identity, so share modes can be honoured.
class ShareTable {
public:
    static ShareTable& Instance() {
        // Never destroyed: a stream that outlives static destruction must still be able to unregister.
        static ShareTable* table = new ShareTable;
        return *table;
    }

    // Registers the open when it is compatible with every other open of the file.
    bool TryRegister(uint64_t dev, uint64_t ino, const OpenEntry& entry) {
        std::lock_guard<std::mutex> lock(FMutex);
        // Creates an empty list for a file not yet open; the loop then finds nothing to refuse and
        // the entry goes in.
        auto& list = FOpen[{dev, ino}];
        for (const OpenEntry& other : list) {
            // Compatibility is checked both ways: the new access against what each holder shares,
            // and each holder's access against what the new open shares. A writer (2) meeting a
            // reader that shares only reading (1) gives 2 & ~1 = 2, so it is refused.
            if ((entry.access & ~other.sharing) != 0 || (other.access & ~entry.sharing) != 0) return false;
        }
        list.push_back(entry);
        return true;
    }

    void Unregister(uint64_t dev, uint64_t ino, const void* owner) {
        std::lock_guard<std::mutex> lock(FMutex);
        auto it = FOpen.find({dev, ino});
        if (it == FOpen.end()) return;
        auto& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(), [owner](const OpenEntry& e) { return e.owner == owner; }),
                   list.end());
        // Dropping the emptied list keeps the map limited to files that are open now.
        if (list.empty()) FOpen.erase(it);
    }

private:
    std::mutex FMutex;
    std::map<std::pair<uint64_t, uint64_t>, std::vector<OpenEntry>> FOpen;
};

} // namespace

// ---- TStream ------------------------------------------------------------------------------------

int64_t TStream::Read(TBytes& Buffer, int64_t Offset, int64_t Count) {
    // The negative test must precede the unsigned cast. A range running past the end is shortened,
    // not refused: a 10-byte buffer with Offset 8 and Count 5 moves 2 bytes.
    if (Offset < 0 || Count <= 0 || uint64_t(Offset) >= Buffer.size()) return 0;
    Count = std::min<int64_t>(Count, int64_t(Buffer.size()) - Offset);
    return Read(Buffer.data() + Offset, Count);
}

int64_t TStream::Write(const TBytes& Buffer, int64_t Offset, int64_t Count) {
    if (Offset < 0 || Count <= 0 || uint64_t(Offset) >= Buffer.size()) return 0;
    Count = std::min<int64_t>(Count, int64_t(Buffer.size()) - Offset);
    return Write(Buffer.data() + Offset, Count);
}

// Accepts short reads and keeps asking until Count bytes are in. When it raises, bytes already
// read stay in Buffer and the source stays advanced past them.
void TStream::ReadBuffer(void* Buffer, int64_t Count) {
    if (Count < 0) throw EReadError(kReadError);
    int64_t done = 0;
    auto* p = static_cast<uint8_t*>(Buffer);
    while (done < Count) {
        const int64_t n = Read(p + done, Count - done);
        if (n <= 0) throw EReadError(kReadError);
        done += n;
    }
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
    if (Count < 0) throw EWriteError(kWriteError);
    int64_t done = 0;
    const auto* p = static_cast<const uint8_t*>(Buffer);
    while (done < Count) {
        const int64_t n = Write(p + done, Count - done);
        if (n <= 0) throw EWriteError(kWriteError);
        done += n;
    }
}

void TStream::ReadBuffer(TBytes& Buffer, int64_t Count) {
    // Buffer is never resized here; it must already hold Count bytes, otherwise the call raises
    // before anything is read.
    if (Count < 0 || uint64_t(Count) > Buffer.size()) throw EReadError(kReadError);
    ReadBuffer(Buffer.data(), Count);
}

void TStream::WriteBuffer(const TBytes& Buffer, int64_t Count) {
    if (Count < 0 || uint64_t(Count) > Buffer.size()) throw EWriteError(kWriteError);
    WriteBuffer(Buffer.data(), Count);
}

// A positive Count copies from the source's current position; zero or less rewinds the source and
// copies all of it. Data moves in pieces of at most 65536 bytes, so 150000 bytes go as 65536,
// 65536 and 18928. If a piece fails, the earlier ones are already written.
int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
    if (Count <= 0) {
        Source.SetPosition(0);
        Count = Source.Size();
    }
    constexpr int64_t kChunk = 1 << 16;
    std::vector<uint8_t> buffer(size_t(std::min(Count, kChunk)));
    int64_t left = Count;
    while (left > 0) {
        const int64_t n = std::min(left, kChunk);
        Source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return Count;
}

// The base version ignores the request without raising; THandleStream and TMemoryStream supply
// real resizing.
void TStream::SetSize(int64_t) {}

// Measures by seeking to the end, then puts the position back, so the stream moves briefly during
// the call.
int64_t TStream::GetSize() {
    const int64_t pos = Seek(0, soCurrent);
    const int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

// ---- THandleStream ------------------------------------------------------------------------------

int64_t THandleStream::Read(void* Buffer, int64_t Count) {
    if (Count <= 0) return 0;
    ssize_t n;
    do {
        n = ::read(FHandle, Buffer, size_t(Count));
    } while (n < 0 && errno == EINTR);
    // An error looks the same as end of file to the caller; ReadBuffer raises EReadError for
    // either.
    return n < 0 ? 0 : n;
}

// Returns the bytes written before an error stopped it. WriteBuffer then retries the remainder and
// raises once nothing more is taken.
int64_t THandleStream::Write(const void* Buffer, int64_t Count) {
    if (Count <= 0) return 0;
    int64_t done = 0;
    const auto* p = static_cast<const uint8_t*>(Buffer);
    while (done < Count) {
        const ssize_t n = ::write(FHandle, p + done, size_t(Count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t THandleStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    return ::lseek(FHandle, off_t(Offset), whence);
}

void THandleStream::SetSize(int64_t NewSize) {
    // The seek comes first, so a successful resize leaves the position at the new end. A negative
    // size stops before any system call, which is why its error is set to EINVAL instead of read
    // from errno.
    if (NewSize < 0 || Seek(NewSize, soBeginning) < 0 || ::ftruncate(FHandle, off_t(NewSize)) != 0) {
        const int err = NewSize < 0 ? EINVAL : errno;
        throw EOSError(QStringLiteral("System Error. Code: %1.\n%2").arg(WindowsErrorFromErrno(err)).arg(SystemMessage(err)),
                       WindowsErrorFromErrno(err));
    }
}

// ---- TFileStream --------------------------------------------------------------------------------

TFileStream::TFileStream(const String& AFileName, uint16_t Mode) : TFileStream(AFileName, Mode, 0666) {}

TFileStream::TFileStream(const String& AFileName, uint16_t Mode, uint32_t Rights)
    : THandleStream(-1), FFileName(AFileName) {
    // If Open throws, this class's destructor does not run, so Open itself has to close the
    // descriptor and remove the table entry on each failing path.
    Open(Mode, Rights);
}

void TFileStream::Open(uint16_t Mode, uint32_t Rights) {
    const bool create = (Mode & fmCreate) == fmCreate;
    // Always throws, and the code after each call depends on that: nothing past a failed check may
    // run.
    auto fail = [&](const QString& message) {
        const QString text = (create ? QStringLiteral("Cannot create file \"%1\". %2")
                                     : QStringLiteral("Cannot open file \"%1\". %2"))
                                 .arg(FFileName, message);
        if (create) throw EFCreateError(text);
        throw EFOpenError(text);
    };
    const int access = AccessOf(Mode);
    int flags = O_CLOEXEC;
    if (create) {
        // Created without O_TRUNC: the file is cut only once the share check allowed the open.
        flags |= O_RDWR | O_CREAT | ((Mode & fmExclusive) ? O_EXCL : 0);
    } else {
        flags |= access == (kRead | kWrite) ? O_RDWR : access == kWrite ? O_WRONLY : O_RDONLY;
    }
    const QByteArray path = rtl::Native(FFileName);
    if (path.isEmpty()) fail(SystemMessage(ENOENT));
    int fd;
    do {
        fd = ::open(path.constData(), flags, mode_t(Rights));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) fail(SystemMessage(errno));
    struct stat st {};
    // Opening a directory read-only succeeds on POSIX systems, so it has to be turned away here.
    // The error is saved before close, which may overwrite errno.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        fail(SystemMessage(err));
    }
    // Device and inode identify the file itself, so two paths or hard links to it meet in the same
    // share list. They come from the open descriptor, not from a second lookup of the name.
    FDevice = uint64_t(st.st_dev);
    FInode = uint64_t(st.st_ino);
    if (!ShareTable::Instance().TryRegister(FDevice, FInode, OpenEntry{this, access, SharingOf(Mode)})) {
        ::close(fd);
        fail(kSharingViolation);
    }
    FRegistered = true;
    FHandle = fd;
    // Cutting waits until registration succeeded, so a refused create leaves another stream's data
    // intact. Only regular files with content are cut; a failure undoes the registration and the
    // descriptor before throwing.
    if (create && S_ISREG(st.st_mode) && st.st_size != 0 && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ShareTable::Instance().Unregister(FDevice, FInode, this);
        FRegistered = false;
        ::close(fd);
        FHandle = -1;
        fail(SystemMessage(err));
    }
    FOpenedSize = create && S_ISREG(st.st_mode) ? 0 : int64_t(st.st_size);
    FOpenedMode = uint32_t(st.st_mode);
}

TFileStream::~TFileStream() {
    // The descriptor is closed before the entry goes, so no conflicting stream is admitted while
    // it is still open.
    if (FHandle >= 0) ::close(FHandle);
    if (FRegistered) ShareTable::Instance().Unregister(FDevice, FInode, this);
}

// ---- TCustomMemoryStream ------------------------------------------------------------------------

int64_t TCustomMemoryStream::Read(void* Buffer, int64_t Count) {
    if (FPosition < 0 || Count <= 0 || FPosition >= FSize) return 0;
    const int64_t n = std::min(Count, FSize - FPosition);
    std::memcpy(Buffer, FMemory + FPosition, size_t(n));
    FPosition += n;
    return n;
}

// Stores the position without a range check, so it may be negative or past the end; Read and Write
// test for that. With a size of 10, soEnd and -3 give 7.
int64_t TCustomMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    switch (Origin) {
    case soBeginning: FPosition = Offset; break;
    case soCurrent: FPosition += Offset; break;
    case soEnd: FPosition = FSize + Offset; break;
    }
    return FPosition;
}

// Writes the whole content from its first byte, wherever the position is, and does not move it.
void TCustomMemoryStream::SaveToStream(TStream& Stream) {
    if (FSize != 0) Stream.WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const String& FileName) {
    TFileStream file(FileName, fmCreate);
    SaveToStream(file);
}

// Takes no ownership and leaves capacity and position alone; the derived class decides who frees
// the block.
void TCustomMemoryStream::SetPointer(void* Ptr, int64_t ASize) {
    FMemory = static_cast<uint8_t*>(Ptr);
    FSize = ASize;
}

// ---- TMemoryStream ------------------------------------------------------------------------------

namespace {
// Must stay a power of two, because capacities are rounded up with a bit mask.
constexpr int64_t kMemoryDelta = 0x2000;
}

TMemoryStream::~TMemoryStream() { std::free(FMemory); }

// Rounds NewCapacity up in the caller's variable, so 100 becomes 8192 and 8193 becomes 16384; a
// request equal to FSize is kept exact, which trims the block to its content. It only returns the
// block: SetCapacity must store both pointer and capacity.
uint8_t* TMemoryStream::Realloc(int64_t& NewCapacity) {
    if (NewCapacity > 0 && NewCapacity != FSize)
        NewCapacity = (NewCapacity + (kMemoryDelta - 1)) & ~(kMemoryDelta - 1);
    if (NewCapacity == FCapacity) return FMemory;
    if (NewCapacity == 0) {
        std::free(FMemory);
        return nullptr;
    }
    void* block = std::realloc(FMemory, size_t(NewCapacity));
    // A failed realloc leaves the old block allocated, and FMemory still points to it, so the
    // stream keeps its content.
    if (block == nullptr) throw EOutOfMemory(QStringLiteral("Out of memory while expanding memory stream"));
    return static_cast<uint8_t*>(block);
}

void TMemoryStream::SetCapacity(int64_t NewCapacity) {
    if (NewCapacity < 0) NewCapacity = 0;
    FMemory = Realloc(NewCapacity);
    FCapacity = NewCapacity;
    // Shrinking below the content cuts the size as well, keeping FSize within FCapacity.
    if (FSize > FCapacity) FSize = FCapacity;
}

void TMemoryStream::SetSize(int64_t NewSize) {
    if (NewSize < 0) throw EStreamError(kWriteError);
    const int64_t oldPosition = FPosition;
    const int64_t oldSize = FSize;
    SetCapacity(NewSize);
    FSize = NewSize;
    // Newly gained bytes are cleared, since realloc leaves them undefined and old bytes may remain
    // in spare capacity.
    if (NewSize > oldSize) std::memset(FMemory + oldSize, 0, size_t(NewSize - oldSize));
    if (oldPosition > NewSize) FPosition = NewSize;
}

void TMemoryStream::Clear() {
    SetCapacity(0);
    FSize = 0;
    FPosition = 0;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
    if (FPosition < 0 || Count <= 0) return 0;
    // Tested by subtraction so that the sum below cannot overflow. The 0 returned makes
    // WriteBuffer raise.
    if (Count > INT64_MAX - FPosition) return 0;
    const int64_t end = FPosition + Count;
    if (end > FSize) {
        if (end > FCapacity) {
            // Grow by a quarter at least, so many small writes stay linear.
            SetCapacity(std::max(end, FCapacity + FCapacity / 4));
        }
        // A position past the end leaves a gap that must read as zeros: with size 10 and position
        // 15, writing 5 bytes clears bytes 10 to 14 and makes the size 20. This follows the growth
        // step, which may move FMemory.
        if (FPosition > FSize) std::memset(FMemory + FSize, 0, size_t(FPosition - FSize));
        FSize = end;
    }
    std::memcpy(FMemory + FPosition, Buffer, size_t(Count));
    FPosition = end;
    return Count;
}

// Takes all of the source, whatever its position was. This stream's own position stays unless it
// lies beyond the new size.
void TMemoryStream::LoadFromStream(TStream& Stream) {
    Stream.SetPosition(0);
    const int64_t count = Stream.Size();
    SetSize(count);
    if (count != 0) Stream.ReadBuffer(FMemory, count);
}

void TMemoryStream::LoadFromFile(const String& FileName) {
    // Fails if another stream in this process has the file open for writing, and bars such opens
    // while loading.
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

// ---- TBytesStream -------------------------------------------------------------------------------

TBytesStream::TBytesStream(const TBytes& ABytes) : FBytes(ABytes) {
    // FMemory only borrows the vector's storage. Capacity is then set to the size, so the first
    // write past the end goes through Realloc.
    SetPointer(FBytes.empty() ? nullptr : FBytes.data(), int64_t(FBytes.size()));
    FCapacity = FSize;
}

TBytesStream::~TBytesStream() {
    FMemory = nullptr;          // owned by FBytes, not by malloc
}

// The vector is sized to the capacity, so it can be longer than the stream's content, and FSize
// alone marks the end. Resizing may move the storage, so the returned pointer has to replace
// FMemory.
uint8_t* TBytesStream::Realloc(int64_t& NewCapacity) {
    if (NewCapacity > 0 && NewCapacity != FSize)
        NewCapacity = (NewCapacity + (kMemoryDelta - 1)) & ~(kMemoryDelta - 1);
    try {
        FBytes.resize(size_t(NewCapacity));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(QStringLiteral("Out of memory while expanding memory stream"));
    } catch (const std::length_error&) {
        throw EOutOfMemory(QStringLiteral("Out of memory while expanding memory stream"));
    }
    return FBytes.empty() ? nullptr : FBytes.data();
}

// ---- TStringStream ------------------------------------------------------------------------------

TStringStream::TStringStream() : TStringStream(String(), TEncoding::Default(), false) {}

TStringStream::TStringStream(const String& AString) : TStringStream(AString, TEncoding::Default(), false) {}

// A null AEncoding selects the default one, which is never freed here even if AOwnsEncoding is
// true.
TStringStream::TStringStream(const String& AString, TEncoding* AEncoding, bool AOwnsEncoding)
    : TBytesStream((AEncoding ? AEncoding : TEncoding::Default())->GetBytes(AString)),
      FEncoding(AEncoding ? AEncoding : TEncoding::Default()),
      FOwnsEncoding(AEncoding != nullptr && AOwnsEncoding) {}

TStringStream::TStringStream(const TBytes& ABytes) : TBytesStream(ABytes), FEncoding(nullptr), FOwnsEncoding(false) {
    // FEncoding goes in null for this call to fill in from the bytes. The call's result is unused,
    // so the stream keeps every byte it was given.
    TEncoding::GetBufferEncoding(ABytes, FEncoding);
}

TStringStream::~TStringStream() {
    if (FOwnsEncoding) TEncoding::FreeEncoding(FEncoding);
}

// Decodes the content from the start without moving the position, bounded by FSize because the
// block may have spare bytes after it.
String TStringStream::DataString() const { return FEncoding->GetString(FMemory, size_t(FSize)); }

// Count is in bytes, not characters, so it should end on a character boundary of the encoding.
// Fewer bytes are decoded when the end comes first.
String TStringStream::ReadString(int64_t Count) {
    if (FPosition < 0 || FPosition >= FSize || Count <= 0) return String();
    const int64_t n = std::min(Count, FSize - FPosition);
    const String result = FEncoding->GetString(FMemory + FPosition, size_t(n));
    FPosition += n;
    return result;
}

// Writes at the current position, overwriting what is there and growing the stream as needed; an
// empty encoding result writes nothing.
void TStringStream::WriteString(const String& AString) {
    const TBytes bytes = FEncoding->GetBytes(AString);
    WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

} // namespace rtl
