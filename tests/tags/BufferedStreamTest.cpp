// tests/tags/BufferedStreamTest.cpp
#include "tags/BufferedStream.h"

#include "tests/tags/TagTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

using namespace tagtest;

namespace {

// Counts the writes that reach the wrapped stream.
class TCountingStream : public rtl::TMemoryStream {
public:
    int64_t Write(const void* Buffer, int64_t Count) override
    {
        ++Writes;
        return rtl::TMemoryStream::Write(Buffer, Count);
    }
    int64_t Read(void* Buffer, int64_t Count) override
    {
        ++Reads;
        return rtl::TMemoryStream::Read(Buffer, Count);
    }
    using rtl::TMemoryStream::Read;
    using rtl::TMemoryStream::Write;
    int Writes = 0;
    int Reads = 0;
};

Bytes Sequence(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 1);
    return b;
}

} // namespace

TEST(BufferedStream, SeeksAreClampedToTheSize)
{
    rtl::TMemoryStream inner;
    Fill(inner, Sequence(100));
    tags::TBufferedStream s(inner);
    EXPECT_EQ(s.Seek(500, rtl::soBeginning), 100);
    EXPECT_EQ(s.Seek(-500, rtl::soCurrent), 0);
    EXPECT_EQ(s.Seek(0, rtl::soEnd), 100);
}

TEST(BufferedStream, ReadsStopAtTheEnd)
{
    rtl::TMemoryStream inner;
    Fill(inner, Sequence(1500));
    tags::TBufferedStream s(inner);
    Bytes got(2000);
    EXPECT_EQ(s.Read(got.data(), 10), 10);
    EXPECT_EQ(s.Read(got.data() + 10, 1990), 1490);
    got.resize(1500);
    EXPECT_EQ(got, Sequence(1500));
    EXPECT_EQ(s.Read(got.data(), 1), 0);
}

TEST(BufferedStream, FlushesExactlyWhenTheBufferIsFull)
{
    TCountingStream inner;
    {
        tags::TBufferedStream s(inner);
        const Bytes data = Sequence(1025);
        // Two halves fill the buffer (a whole buffer at once would go past it).
        s.Write(data.data(), 512);
        EXPECT_EQ(inner.Writes, 0);
        s.Write(data.data() + 512, 512);
        EXPECT_EQ(inner.Writes, 1);
        s.Write(data.data() + 1024, 1);
        EXPECT_EQ(inner.Writes, 1);
        EXPECT_EQ(s.Seek(0, rtl::soEnd), 1025);   // the size counts bytes not yet written
        EXPECT_EQ(inner.Size(), 1024);
    }
    EXPECT_EQ(inner.Writes, 2);   // destruction writes the pending byte
    EXPECT_EQ(Contents(inner), Sequence(1025));
}

TEST(BufferedStream, ReadingAfterWritingSeesTheWrittenBytes)
{
    rtl::TMemoryStream inner;
    tags::TBufferedStream s(inner);
    const Bytes data = Sequence(10);
    s.Write(data.data(), 10);
    s.Seek(-5, rtl::soCurrent);
    Bytes got(5);
    ASSERT_EQ(s.Read(got.data(), 5), 5);
    EXPECT_EQ(got, Bytes(data.begin() + 5, data.end()));
    EXPECT_EQ(inner.Size(), 10);
}

TEST(BufferedStream, WritingAfterReadingGoesToTheLogicalPosition)
{
    rtl::TMemoryStream inner;
    Fill(inner, Sequence(50));
    {
        tags::TBufferedStream s(inner);
        Bytes got(3);
        s.Read(got.data(), 3);
        const Bytes two = B({0xAA, 0xBB});
        s.Write(two.data(), 2);
        EXPECT_EQ(s.Size(), 50);   // inside the old size: no growth
    }
    Bytes expected = Sequence(50);
    expected[3] = 0xAA;
    expected[4] = 0xBB;
    EXPECT_EQ(Contents(inner), expected);
}

TEST(BufferedStream, FlushKeepsTheLogicalPosition)
{
    rtl::TMemoryStream inner;
    tags::TBufferedStream s(inner);
    const Bytes data = Sequence(10);
    s.Write(data.data(), 10);
    s.Seek(-3, rtl::soCurrent);
    s.Flush();
    EXPECT_EQ(Contents(inner), data);
    const Bytes one = B({0xEE});
    s.Write(one.data(), 1);
    s.Flush();
    Bytes expected = data;
    expected[7] = 0xEE;
    EXPECT_EQ(Contents(inner), expected);
    EXPECT_EQ(s.Position(), 8);
}

TEST(BufferedStream, DestroyingAReaderWritesNothing)
{
    TCountingStream inner;
    Fill(inner, Sequence(20));
    inner.Writes = 0;
    {
        tags::TBufferedStream s(inner);
        Bytes got(5);
        s.Read(got.data(), 5);
    }
    EXPECT_EQ(inner.Writes, 0);
}

TEST(BufferedStream, SetSizeZeroThenWriteStartsAtZero)
{
    rtl::TMemoryStream inner;
    Fill(inner, Sequence(30));
    {
        tags::TBufferedStream s(inner);
        Bytes got(8);
        s.Read(got.data(), 8);
        s.SetSize(0);
        EXPECT_EQ(s.Position(), 0);
        EXPECT_EQ(s.Size(), 0);
        const Bytes one = B({0x11});
        s.Write(one.data(), 1);
    }
    EXPECT_EQ(Contents(inner), B({0x11}));
}

// A picture-sized read or write is one call of the wrapped stream, not a walk through the buffer.
TEST(BufferedStream, ALargeReadOrWriteIsOneCallOfTheWrappedStream)
{
    const Bytes data = Sequence(5000);
    TCountingStream inner;
    Fill(inner, data);
    inner.Reads = inner.Writes = 0;
    const Bytes big(2000, 0xC3);
    {
        tags::TBufferedStream s(inner);
        Bytes got(3000);
        ASSERT_EQ(s.Read(got.data(), 3000), 3000);
        EXPECT_EQ(got, Bytes(data.begin(), data.begin() + 3000));
        EXPECT_EQ(inner.Reads, 1);
        s.Write(big.data(), 2000);
    }
    EXPECT_EQ(inner.Writes, 1);   // with the stream gone: nothing was left in the buffer to flush
    Bytes expected = data;
    std::copy(big.begin(), big.end(), expected.begin() + 3000);
    EXPECT_EQ(Contents(inner), expected);
}

TEST(BufferedStream, ALargeWriteAfterSeekingBackIntoPendingBytesGoesThere)
{
    rtl::TMemoryStream inner;
    const Bytes head = Sequence(10);
    const Bytes big(2000, 0xC3);
    {
        tags::TBufferedStream s(inner);
        s.Write(head.data(), 10);
        s.Seek(4, rtl::soBeginning);
        s.Write(big.data(), 2000);
        EXPECT_EQ(s.Position(), 2004);
        EXPECT_EQ(s.Size(), 2004);
    }
    EXPECT_EQ(Contents(inner), Cat({Bytes(head.begin(), head.begin() + 4), big}));
}

TEST(BufferedStream, LargeReadsAndSmallSeeksAgree)
{
    rtl::TMemoryStream inner;
    const Bytes data = Sequence(5000);
    Fill(inner, data);
    tags::TBufferedStream s(inner);
    Bytes got(3000);
    s.Seek(7, rtl::soBeginning);
    ASSERT_EQ(s.Read(got.data(), 3000), 3000);
    EXPECT_EQ(got, Bytes(data.begin() + 7, data.begin() + 3007));
    s.Seek(-2, rtl::soCurrent);
    uint8_t b = 0;
    ASSERT_EQ(s.Read(&b, 1), 1);
    EXPECT_EQ(b, data[3005]);
}

// A larger block: the same bytes as the default one for small reads, seeks back and forth and a read
// larger than the block; a walk within the first block costs one read of the wrapped stream.
TEST(BufferedStream, ALargerBlockReadsTheSameAndTheHeadInOneRead)
{
    const Bytes data = Sequence(20000);
    for (int32_t capacity : {1024, 8192}) {
        SCOPED_TRACE(capacity);
        TCountingStream inner;
        Fill(inner, data);
        inner.Reads = 0;
        tags::TBufferedStream s(inner, capacity);
        Bytes got(10);
        ASSERT_EQ(s.Read(got.data(), 10), 10);
        EXPECT_EQ(got, Bytes(data.begin(), data.begin() + 10));
        s.Seek(4290, rtl::soBeginning);
        ASSERT_EQ(s.Read(got.data(), 4), 4);
        EXPECT_EQ(Bytes(got.begin(), got.begin() + 4), Bytes(data.begin() + 4290, data.begin() + 4294));
        EXPECT_EQ(inner.Reads, capacity == 8192 ? 1 : 2);
        s.Seek(100, rtl::soBeginning);
        Bytes big(9000);
        ASSERT_EQ(s.Read(big.data(), 9000), 9000);
        EXPECT_EQ(big, Bytes(data.begin() + 100, data.begin() + 9100));
        s.Seek(-20, rtl::soEnd);
        EXPECT_EQ(s.Read(big.data(), 100), 20);
        EXPECT_EQ(Bytes(big.begin(), big.begin() + 20), Bytes(data.end() - 20, data.end()));
    }
}

// With a limit on what may be left unread, a read that would leave no more than that takes the rest
// too, so that the end of the stream costs no read of its own; beyond the limit, or without one, the
// block size holds. The bytes read are the same either way.
TEST(BufferedStream, ASmallRestComesWithTheReadBeforeIt)
{
    struct Case { size_t Size; int32_t Limit; int Reads; };
    for (const Case& c : {Case{20000, 32768, 1}, Case{40000, 32768, 2}, Case{20000, 0, 2}, Case{8000, 32768, 1}}) {
        SCOPED_TRACE(testing::Message() << c.Size << " bytes, limit " << c.Limit);
        const Bytes data = Sequence(c.Size);
        TCountingStream inner;
        Fill(inner, data);
        inner.Reads = 0;
        tags::TBufferedStream s(inner, 8192);
        s.SetWholeRestLimit(c.Limit);
        Bytes got(200);
        ASSERT_EQ(s.Read(got.data(), 10), 10);
        EXPECT_EQ(Bytes(got.begin(), got.begin() + 10), Bytes(data.begin(), data.begin() + 10));
        s.Seek(-128, rtl::soEnd);
        ASSERT_EQ(s.Read(got.data(), 128), 128);
        EXPECT_EQ(Bytes(got.begin(), got.begin() + 128), Bytes(data.end() - 128, data.end()));
        EXPECT_EQ(inner.Reads, c.Reads);
        s.Seek(3, rtl::soBeginning);
        ASSERT_EQ(s.Read(got.data(), 5), 5);
        EXPECT_EQ(Bytes(got.begin(), got.begin() + 5), Bytes(data.begin() + 3, data.begin() + 8));
    }
}

// Over a file read at offsets, a large read also fills the buffer with what follows: every later read,
// seek and write must still see the file's own bytes, whether the file ends inside that block or not.
TEST(BufferedStream, ALargeReadFromAFileFillsTheBufferWithWhatFollows)
{
    testing_support::TempDir dir;
    for (const int32_t limit : {0, 32768})
    for (const size_t tail : {size_t(0), size_t(5), size_t(3000), size_t(20000), size_t(40000)}) {
        SCOPED_TRACE(testing::Message() << tail << " behind, limit " << limit);
        const Bytes data = Sequence(10 + 20000 + tail);
        const QString path = WriteFile(dir, QStringLiteral("f.bin"), data);
        rtl::TFileStream file(path, rtl::fmOpenReadWrite | rtl::fmShareDenyWrite);
        const auto view = tags::TPositionedFile::Of(file);
        ASSERT_EQ(view->Size(), int64_t(data.size()));
        {
            tags::TBufferedStream s(*view, 8192);
            s.SetWholeRestLimit(limit);
            Bytes got(20000);
            ASSERT_EQ(s.Read(got.data(), 10), 10);
            ASSERT_EQ(s.Read(got.data(), 20000), 20000);   // past the first block by more than a block
            EXPECT_EQ(got, Bytes(data.begin() + 10, data.begin() + 20010));
            EXPECT_EQ(s.Position(), 20010);
            // what follows, taken in pieces across the end of the block read ahead
            Bytes rest(tail + 10);
            int64_t n = 0;
            while (const int64_t k = s.Read(rest.data() + n, 700)) n += k;
            EXPECT_EQ(n, int64_t(tail));
            rest.resize(size_t(n));
            EXPECT_EQ(rest, Bytes(data.begin() + 20010, data.end()));
            // back into the large read's bytes, then a write where the read-ahead stood
            s.Seek(20005, rtl::soBeginning);
            ASSERT_EQ(s.Read(got.data(), 5), 5);
            EXPECT_EQ(Bytes(got.begin(), got.begin() + 5), Bytes(data.begin() + 20005, data.begin() + 20010));
            const Bytes two = B({0xAA, 0xBB});
            s.Write(two.data(), 2);
        }
        Bytes expected = data;
        if (expected.size() < 20012) expected.resize(20012);
        expected[20010] = 0xAA;
        expected[20011] = 0xBB;
        EXPECT_EQ(FileBytes(path), expected);
    }
}

TEST(PositionedFile, TakesTheSizeTheOpenFound)
{
    testing_support::TempDir dir;
    const QString path = WriteFile(dir, QStringLiteral("f.bin"), Sequence(300));
    {
        rtl::TFileStream file(path, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        EXPECT_EQ(tags::TPositionedFile::Of(file)->Size(), 300);
    }
    rtl::TFileStream created(path, rtl::fmCreate);   // cut to nothing by the open
    EXPECT_EQ(tags::TPositionedFile::Of(created)->Size(), 0);
}

// Nothing asked or nothing left reads nothing and moves nowhere; a negative position is refused; a read
// is not repeated for an interruption an earlier call left in errno.
TEST(PositionedFile, ReadsAtTheEdges)
{
    testing_support::TempDir dir;
    const Bytes data = Sequence(300);
    rtl::TFileStream file(WriteFile(dir, QStringLiteral("f.bin"), data), rtl::fmOpenRead | rtl::fmShareDenyWrite);
    const auto view = tags::TPositionedFile::Of(file);
    uint8_t got[16] = {};
    uint8_t ahead[16] = {};
    EXPECT_EQ(view->Read(got, 0), 0);
    EXPECT_EQ(view->ReadWithAhead(got, 0, ahead, 16), 0);
    EXPECT_EQ(view->Position(), 0);
    EXPECT_EQ(view->Seek(-1, rtl::soCurrent), -1);
    EXPECT_EQ(view->Position(), 0);

    ASSERT_EQ(view->Seek(-4, rtl::soEnd), 296);
    errno = EINTR;
    ASSERT_EQ(view->ReadWithAhead(got, 2, ahead, 16), 4);
    EXPECT_EQ(Bytes(got, got + 2), Bytes(data.begin() + 296, data.begin() + 298));
    EXPECT_EQ(Bytes(ahead, ahead + 2), Bytes(data.begin() + 298, data.end()));
    EXPECT_EQ(view->Position(), 300);
    EXPECT_EQ(view->Read(got, 1), 0);
    EXPECT_EQ(view->ReadWithAhead(got, 1, ahead, 1), 0);
    EXPECT_EQ(view->Position(), 300);
}
