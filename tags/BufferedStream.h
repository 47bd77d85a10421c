// tags/BufferedStream.h: a buffer (1024 bytes unless asked otherwise) in front of another stream, so
// that the many small field reads and writes of the tag code reach the file in blocks.
#pragma once
#include "rtl/Streams.h"

#include <cstdint>
#include <memory>

namespace tags {

// Reads and writes share one buffer: the first Read after writing writes the pending bytes out, the
// first Write after reading drops the read-ahead. The wrapped stream is not owned and must not be
// touched by anybody else while the wrapper exists; destroying the wrapper writes pending bytes.
class TBufferedStream : public rtl::TStream {
public:
    // Capacity: the block size. A reader that walks a small file's head, padding and first audio frame
    // asks for more than the default, so that one read brings all of it.
    explicit TBufferedStream(rtl::TStream& Stream, int32_t Capacity = DefaultCapacity);
    ~TBufferedStream() override;

    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, rtl::TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;
    // Writes pending bytes now, raising on failure; destruction writes them too but cannot report.
    void Flush();
    // A read that would leave at most Limit bytes of the stream unread takes them as well (the buffer
    // grows for them), so that the end of a small file, where a trailing tag stands, costs no read of
    // its own; 0 (the default) never reads more than the block size.
    void SetWholeRestLimit(int32_t Limit) { FWholeRestLimit = Limit; }
    using rtl::TStream::Read;
    using rtl::TStream::Write;

protected:
    int64_t GetSize() override { return FStreamSize; }

    static constexpr int32_t DefaultCapacity = 1024;

private:
    void FlushBuffer();
    // Grows the buffer for what the stream holds from Position on when that is the small rest.
    void TakeWholeRest(int64_t Position);

    uint8_t FInline[DefaultCapacity];
    std::unique_ptr<uint8_t[]> FLarge;
    uint8_t* FBuf = FInline;
    int32_t BufferSize = DefaultCapacity;
    int32_t FBufPos = 0;
    int32_t FBufSize = 0;
    rtl::TStream& FStream;
    class TPositionedFile* FPositioned;   // FStream when it can fill the buffer along with a large read
    int64_t FStreamPos = 0;
    int64_t FStreamSize = 0;
    int32_t FWholeRestLimit = 0;
    bool FWriting = false;
};

// An open file read and written at explicit offsets: seeking costs no system call and the size is the
// one the file had when opened (a save never grows the file through it), so walking the blocks of a
// small file costs one read. The file is not owned and must stay open while the view exists.
class TPositionedFile : public rtl::TStream {
public:
    // KeepBlocks: small reads are served from the few blocks of the file they fall in, each read once
    // (several readers probing the same head and tail of a file then cost a read a block); a write
    // drops them.
    static std::unique_ptr<TPositionedFile> Of(rtl::TFileStream& File, bool KeepBlocks = false);

    int64_t Read(void* Buffer, int64_t Count) override;
    // Count bytes into Buffer and, in the same system call, up to AheadCount of the bytes after them
    // into Ahead; returns the bytes read in all and stands after them.
    int64_t ReadWithAhead(void* Buffer, int64_t Count, void* Ahead, int64_t AheadCount);
    int64_t Write(const void* Buffer, int64_t Count) override;
    // As a handle stream: a negative position is refused and the position stays.
    int64_t Seek(int64_t Offset, rtl::TSeekOrigin Origin) override;

protected:
    int64_t GetSize() override { return FSize; }

private:
    TPositionedFile(int Handle, int64_t Size) : FHandle(Handle), FSize(Size) {}
    int64_t ReadAt(void* Buffer, int64_t Count, int64_t Offset) const;
    // A small read from the kept blocks; -1 where it does not fall within one block.
    int64_t ReadKept(void* Buffer, int64_t Count);

    static constexpr int64_t BlockSize = 4096;
    struct TBlock {
        int64_t Offset = -1;   // none kept
        int64_t Length = 0;
        uint8_t Bytes[BlockSize];
    };
    int FHandle;
    int64_t FSize;
    int64_t FPosition = 0;
    std::unique_ptr<TBlock[]> FBlocks;   // when blocks are kept
    int FNextBlock = 0;
};

} // namespace tags
