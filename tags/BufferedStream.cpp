// tags/BufferedStream.cpp
#include "tags/BufferedStream.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tags {

// Puts one memory buffer between callers and a wrapped stream, and offers a file view that works
// at explicit offsets. The buffer mirrors the stream from FStreamPos on: FBufSize bytes are valid
// and FBufPos is the caller's place among them, so the logical position is FStreamPos + FBufPos.
// FWriting tells whether those bytes are pending output or read-ahead, and Read and Write settle
// the other mode before they start. Over a TPositionedFile, a large read goes through
// ReadWithAhead, which refills the buffer in the same system call.
TBufferedStream::TBufferedStream(rtl::TStream& Stream, int32_t Capacity)
    : FStream(Stream), FPositioned(dynamic_cast<TPositionedFile*>(&Stream))
{
    if (Capacity > DefaultCapacity) {
        FLarge.reset(new uint8_t[size_t(Capacity)]);
        FBuf = FLarge.get();
        BufferSize = Capacity;
    }
    FStreamPos = Stream.Position();
    FStreamSize = Stream.Size();
}

TBufferedStream::~TBufferedStream()
{
    // While reading, FBufSize counts read-ahead, which must not be written back, hence the test of
    // FWriting.
    if (FWriting && FBufSize > 0) {
        try {
            FStream.WriteBuffer(FBuf, FBufSize);
        } catch (...) {
            // a destructor must not throw; the owner saw every earlier failure already
        }
    }
}

// Call it only in writing mode, with the wrapped stream standing at FStreamPos. If WriteBuffer
// throws, the counters are unchanged and the bytes stay pending.
void TBufferedStream::FlushBuffer()
{
    if (FBufSize > 0) FStream.WriteBuffer(FBuf, FBufSize);
    FStreamPos += FBufSize;
    FBufPos = 0;
    FBufSize = 0;
}

void TBufferedStream::Flush()
{
    if (!FWriting || FBufSize == 0) return;
    // The caller may have sought back into the pending bytes. With FStreamPos 100, FBufSize 50 and
    // FBufPos 10, the flush ends at 150 and the stream must return to 110.
    const int64_t position = FStreamPos + FBufPos;
    FlushBuffer();
    if (position != FStreamPos) {
        FStream.Seek(position, rtl::soBeginning);
        FStreamPos = position;
    }
}

int64_t TBufferedStream::Read(void* Buffer, int64_t Count)
{
    if (FWriting) {
        if (FBufSize > 0) FStream.WriteBuffer(FBuf, FBufSize);
        FWriting = false;
        FStreamPos += FBufPos;
        FStream.Seek(FStreamPos, rtl::soBeginning);
        FBufPos = 0;
        FBufSize = 0;
    }
    auto* out = static_cast<uint8_t*>(Buffer);
    int64_t result = 0;
    while (Count > 0) {
        if (FBufPos == FBufSize) {
            FStreamPos += FBufSize;
            FBufPos = 0;
            FBufSize = 0;
            if (Count >= BufferSize) {
                // A large read (a picture) bypasses the buffer; where the file allows, the same call
                // fills the buffer with what follows (the next frame, the padding, the audio).
                if (FPositioned) TakeWholeRest(FStreamPos + Count);
                const int64_t n = FPositioned ? FPositioned->ReadWithAhead(out, Count, FBuf, BufferSize)
                                              : FStream.Read(out, Count);
                if (n <= 0) break;
                // If Count is 5000 and the call returned 5600, the caller gets 5000 bytes and the
                // other 600 stay in the buffer as read-ahead.
                const int64_t mine = std::min(n, Count);
                FStreamPos += mine;
                FBufSize = int32_t(n - mine);
                result += mine;
                break;
            }
            TakeWholeRest(FStreamPos);
            const int64_t n = FStream.Read(FBuf, BufferSize);
            if (n <= 0) break;
            FBufSize = int32_t(n);
        }
        const int32_t n = int32_t(std::min<int64_t>(Count, FBufSize - FBufPos));
        std::memcpy(out, FBuf + FBufPos, size_t(n));
        FBufPos += n;
        out += n;
        Count -= n;
        result += n;
    }
    return result;
}

void TBufferedStream::TakeWholeRest(int64_t Position)
{
    const int64_t rest = FStreamSize - Position;
    // With a 1024-byte buffer, a limit of 4096 and 3000 bytes left, the buffer grows to 3000. The
    // limit is an int32_t, so the cast of rest below cannot overflow.
    if (rest <= BufferSize || rest > FWholeRestLimit) return;
    // the buffer holds nothing at this point: nothing to keep
    FLarge.reset(new uint8_t[size_t(rest)]);
    FBuf = FLarge.get();
    BufferSize = int32_t(rest);
}

int64_t TBufferedStream::Write(const void* Buffer, int64_t Count)
{
    if (!FWriting) {
        FWriting = true;
        // After reading, the wrapped stream stands behind the whole read-ahead. If 10 of 1024
        // buffered bytes were consumed, the write belongs at offset 10, so the stream is moved
        // back first.
        FStreamPos += FBufPos;
        FStream.Seek(FStreamPos, rtl::soBeginning);
        FBufPos = 0;
        FBufSize = 0;
    }
    const auto* in = static_cast<const uint8_t*>(Buffer);
    if (Count >= BufferSize) {
        // a large write (a picture) bypasses the buffer instead of passing through it in 1 KB pieces
        const int64_t position = FStreamPos + FBufPos;
        if (FBufSize > 0) FlushBuffer();
        if (FStreamPos != position) FStream.Seek(position, rtl::soBeginning);
        FStreamPos = position;
        FStream.WriteBuffer(in, Count);
        FStreamPos += Count;
        FStreamSize = std::max(FStreamSize, FStreamPos);
        return Count;
    }
    int64_t result = 0;
    while (Count > 0) {
        const int32_t n = int32_t(std::min<int64_t>(Count, BufferSize - FBufPos));
        std::memcpy(FBuf + FBufPos, in, size_t(n));
        FBufPos += n;
        if (FBufPos > FBufSize) {
            FBufSize = FBufPos;
            // The size grows while bytes are still pending, so that Size and seeks from the end
            // already count them.
            if (FStreamPos + FBufSize > FStreamSize) FStreamSize = FStreamPos + FBufSize;
        }
        // Flushing as soon as the buffer is full leaves room for the next pass, so n is never 0 in
        // this loop.
        if (FBufPos == BufferSize) FlushBuffer();
        Count -= n;
        in += n;
        result += n;
    }
    return result;
}

int64_t TBufferedStream::Seek(int64_t Offset, rtl::TSeekOrigin Origin)
{
    int64_t target = Offset;
    if (Origin == rtl::soCurrent) target = FStreamPos + FBufPos + Offset;
    else if (Origin == rtl::soEnd) target = FStreamSize + Offset;
    // A seek cannot go past the known end; only writing or SetSize extends the stream.
    target = std::clamp<int64_t>(target, 0, FStreamSize);
    // A target inside the buffer, its end included, moves only FBufPos and keeps pending bytes or
    // read-ahead. With FStreamPos 1000 and FBufSize 200, that covers 1000 to 1200.
    if (target >= FStreamPos && target <= FStreamPos + FBufSize) {
        FBufPos = int32_t(target - FStreamPos);
        return target;
    }
    if (FWriting && FBufSize > 0) FlushBuffer();
    FStream.Seek(target, rtl::soBeginning);
    FStreamPos = target;
    FBufPos = 0;
    FBufSize = 0;
    return target;
}

void TBufferedStream::SetSize(int64_t NewSize)
{
    if (NewSize == FStreamSize) return;
    if (FWriting && FBufSize > 0) FlushBuffer();
    FStream.SetSize(NewSize);
    FStream.Seek(NewSize, rtl::soBeginning);  // the wrapped stream stands where the wrapper does
    FStreamPos = NewSize;
    FStreamSize = NewSize;
    FBufPos = 0;
    FBufSize = 0;
}

namespace {
constexpr int KeptBlocks = 4;
}

std::unique_ptr<TPositionedFile> TPositionedFile::Of(rtl::TFileStream& File, bool KeepBlocks)
{
    std::unique_ptr<TPositionedFile> view(new TPositionedFile(File.Handle(), File.OpenedSize()));
    if (KeepBlocks) view->FBlocks.reset(new TBlock[KeptBlocks]);
    return view;
}

// Reads without using or moving the handle's own offset. An interrupted call is repeated; any
// other failure returns 0, just as the end of the file does.
int64_t TPositionedFile::ReadAt(void* Buffer, int64_t Count, int64_t Offset) const
{
    ssize_t n;
    do {
        n = ::pread(FHandle, Buffer, size_t(Count), off_t(Offset));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : n;
}

int64_t TPositionedFile::ReadKept(void* Buffer, int64_t Count)
{
    // Rounds down to a block start: position 5000 gives 4096. A read of 100 bytes ends before 8192
    // and is served here, while one of 4000 would cross into the next block and returns -1.
    const int64_t start = FPosition / BlockSize * BlockSize;
    if (FPosition + Count > start + BlockSize) return -1;
    TBlock* block = nullptr;
    for (int i = 0; i < KeptBlocks && !block; ++i)
        if (FBlocks[i].Offset == start) block = &FBlocks[i];
    if (!block) {
        // Blocks are replaced in turn, the one loaded longest ago first, however often it was
        // used.
        block = &FBlocks[FNextBlock];
        FNextBlock = (FNextBlock + 1) % KeptBlocks;
        block->Offset = start;
        block->Length = ReadAt(block->Bytes, std::min(BlockSize, std::max<int64_t>(FSize - start, 0)), start);
    }
    // The last block may be short. In a file of 5000 bytes, a read of 200 at 4900 finds Length 904
    // and offset 804 in the block, so it returns 100.
    const int64_t n = std::clamp<int64_t>(block->Length - (FPosition - start), 0, Count);
    if (n > 0) std::memcpy(Buffer, block->Bytes + (FPosition - start), size_t(n));
    return n;
}

int64_t TPositionedFile::Read(void* Buffer, int64_t Count)
{
    if (Count <= 0 || FPosition < 0) return 0;
    int64_t n = FBlocks && Count <= BlockSize ? ReadKept(Buffer, Count) : -1;
    if (n < 0) n = ReadAt(Buffer, Count, FPosition);
    FPosition += n;
    return n;
}

int64_t TPositionedFile::ReadWithAhead(void* Buffer, int64_t Count, void* Ahead, int64_t AheadCount)
{
    if (Count <= 0 || FPosition < 0) return 0;
    // The parts are filled in order, so Ahead receives bytes only once Buffer is full.
    // TBufferedStream::Read relies on this when it splits the returned count.
    iovec parts[2] = {{Buffer, size_t(Count)}, {Ahead, size_t(std::max<int64_t>(AheadCount, 0))}};
    ssize_t n;
    do {
        n = ::preadv(FHandle, parts, 2, off_t(FPosition));
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return 0;
    FPosition += n;
    return n;
}

int64_t TPositionedFile::Write(const void* Buffer, int64_t Count)
{
    if (Count <= 0 || FPosition < 0) return 0;
    // Kept blocks would return old bytes after the write. An Offset of -1 matches no block start,
    // since those are never negative.
    for (int i = 0; FBlocks && i < KeptBlocks; ++i) FBlocks[i].Offset = -1;
    const auto* p = static_cast<const uint8_t*>(Buffer);
    int64_t done = 0;
    while (done < Count) {
        const ssize_t n = ::pwrite(FHandle, p + done, size_t(Count - done), off_t(FPosition + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // A write may take only part of the bytes, so the loop goes on from there; on failure the
        // position advances by what was written.
        done += n;
    }
    FPosition += done;
    FSize = std::max(FSize, FPosition);
    return done;
}

int64_t TPositionedFile::Seek(int64_t Offset, rtl::TSeekOrigin Origin)
{
    const int64_t target = Origin == rtl::soBeginning ? Offset : Origin == rtl::soCurrent ? FPosition + Offset : FSize + Offset;
    if (target < 0) return -1;
    FPosition = target;
    return target;
}

} // namespace tags
