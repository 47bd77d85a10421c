/*
 * Checks the memory, file, bytes and string streams: positions, sizes, short transfers, copying,
 * sharing and encodings. Rules common to memory and file streams run once for each kind through
 * one parameterised suite, while the rest have tests of their own. File tests work in a fresh
 * TempDir and compare what is on disk through ReadFileBytes, so they do not rely on the stream to
 * report on itself. The sharing tests hold one stream open while a second opens the same file,
 * which makes the lifetime of each stream object part of the check.
 */
#include "rtl/Streams.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>

using namespace rtl;
using testing_support::ReadFileBytes;
using testing_support::TempDir;

namespace {

// Copies straight from the stream's memory, so the position under test does not move. The explicit
// length keeps zero bytes inside the content.
QByteArray Contents(TCustomMemoryStream& s) {
    return QByteArray(static_cast<const char*>(s.Memory()), qsizetype(s.Size()));
}

// The same seek and size behaviour is expected of memory and file streams.
enum class Kind { Memory, File };

// Builds a new, empty stream of the wanted kind for one test.
struct StreamUnderTest {
    explicit StreamUnderTest(Kind kind) {
        if (kind == Kind::Memory) stream = std::make_unique<TMemoryStream>();
        else stream = std::make_unique<TFileStream>(dir.QFile(QStringLiteral("s.bin")), fmCreate);
    }
    // Declared before the stream: it exists when the constructor body asks it for a file name, and
    // it is destroyed only after the stream has closed its file.
    TempDir dir;
    std::unique_ptr<TStream> stream;
};

} // namespace

// Gets the stream kind as its parameter, so each TEST_P on it runs for memory and again for a
// file.
class SeekAndSize : public ::testing::TestWithParam<Kind> {};

TEST_P(SeekAndSize, FollowTheClassLibrary) {
    StreamUnderTest t(GetParam());
    TStream& s = *t.stream;
    s.WriteBuffer("0123456789", 10);
    struct Step {
        int64_t offset;
        TSeekOrigin origin;
        int64_t expected;
    };
    // The order matters, as the soCurrent steps build on the step before: 0 plus 4 is 4, and later
    // 3 less 1 is 2. From the end of ten bytes, -2 gives 8 and 5 gives 15, which is past the end
    // and still accepted.
    for (const Step& step : {Step{0, soBeginning, 0}, Step{4, soCurrent, 4}, Step{-2, soEnd, 8},
                             Step{5, soEnd, 15}, Step{3, soBeginning, 3}, Step{-1, soCurrent, 2}}) {
        EXPECT_EQ(s.Seek(step.offset, step.origin), step.expected);
        EXPECT_EQ(s.Position(), step.expected);
    }
    char buf[4] = {};
    s.SetPosition(20);                                      // past the end: allowed, reads nothing
    EXPECT_EQ(s.Read(buf, 4), 0);
    // Moving past the end and reading there did not make the stream longer.
    EXPECT_EQ(s.Size(), 10);
    s.SetPosition(8);
    EXPECT_EQ(s.Read(buf, 4), 2);                           // short read at the end, no error
    EXPECT_EQ(std::string(buf, 2), "89");
}

TEST_P(SeekAndSize, WritingPastTheEndFillsTheGapWithZeros) {
    StreamUnderTest t(GetParam());
    TStream& s = *t.stream;
    s.WriteBuffer("abcdef", 6);
    s.SetSize(2);                                           // the old bytes must not reappear
    // Set explicitly because SetSize may have moved it. The write at 5 then leaves bytes 2 to 4 as
    // the gap and makes the size 6.
    s.SetPosition(5);
    s.WriteBuffer("Z", 1);
    EXPECT_EQ(s.Size(), 6);
    char buf[6];
    s.SetPosition(0);
    s.ReadBuffer(buf, 6);
    // The length is given because a plain C string would end at the first zero of the gap.
    EXPECT_EQ(std::string(buf, 6), std::string("ab\0\0\0Z", 6));
}

// The function supplies the readable end of each test name, in place of an index.
INSTANTIATE_TEST_SUITE_P(Streams, SeekAndSize, ::testing::Values(Kind::Memory, Kind::File),
                         [](const auto& info) { return info.param == Kind::Memory ? "Memory" : "File"; });

TEST(MemoryStream, SetSizeTruncatesAndClampsThePosition) {
    TMemoryStream s;
    s.WriteBuffer("0123456789", 10);
    // The position was 10, beyond the new end, so it is pulled back to 4.
    s.SetSize(4);
    EXPECT_EQ(s.Position(), 4);
    EXPECT_EQ(Contents(s), QByteArray("0123"));
    s.SetPosition(2);
    s.SetSize(8);                                           // growing keeps the position, adds zeros
    EXPECT_EQ(s.Position(), 2);
    EXPECT_EQ(Contents(s), QByteArray("0123\0\0\0\0", 8));
    s.SetSize(0);
    EXPECT_EQ(s.Position(), 0);
}

TEST(MemoryStream, NegativePositionsTransferNothing) {
    TMemoryStream s;
    s.WriteBuffer("abc", 3);
    // 3 less 5 is -2, and Seek accepts it. The reads and writes that follow have to refuse the
    // position, since it would point before the buffer.
    EXPECT_EQ(s.Seek(-5, soCurrent), -2);
    char c;
    EXPECT_EQ(s.Read(&c, 1), 0);
    EXPECT_EQ(s.Write("x", 1), 0);
    EXPECT_EQ(s.Size(), 3);
    s.SetPosition(10);
    EXPECT_EQ(s.Write("x", 0), 0); // nothing written leaves no gap either
    EXPECT_EQ(s.Size(), 3);
}

TEST(MemoryStream, GrowsInBlocksAndClearReleasesEverything) {
    TMemoryStream s;
    s.WriteBuffer("a", 1);
    // One byte already reserves a whole block of 0x2000, which is 8192 bytes.
    EXPECT_EQ(s.Capacity(), 0x2000);
    const std::string big(100000, 'q');
    s.WriteBuffer(big.data(), int64_t(big.size()));
    // The 100001 bytes need at least 13 blocks, or 106496 bytes; the test asks only for enough
    // room in whole blocks, not for an exact growth.
    EXPECT_GE(s.Capacity(), s.Size());
    EXPECT_EQ(s.Capacity() % 0x2000, 0);
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(s.Memory(), nullptr);
}

TEST(MemoryStream, SavesAndLoadsFilesAndStreams) {
    TempDir dir;
    const QString name = dir.QFile(QStringLiteral("m.bin"));
    TMemoryStream out;
    // The length of 11 counts the zero in the middle, which must survive the trip through the
    // file.
    out.WriteBuffer("hello\0world", 11);
    out.SaveToFile(name);
    EXPECT_EQ(ReadFileBytes(name), QByteArray("hello\0world", 11));

    TMemoryStream in;
    in.LoadFromFile(name);
    EXPECT_EQ(Contents(in), QByteArray("hello\0world", 11));

    TMemoryStream copy;
    // Placed mid-way so that a copy taken from the current position would come out short.
    in.SetPosition(5);
    copy.LoadFromStream(in);                                // the whole source, from its start
    EXPECT_EQ(Contents(copy), Contents(in));
    EXPECT_THROW(in.LoadFromFile(dir.QFile(QStringLiteral("missing"))), EFOpenError);
}

TEST(Stream, BufferedTransfersRaiseOnShortCounts) {
    TMemoryStream s;
    s.WriteBuffer("abc", 3);
    s.SetPosition(1);
    char buf[8];
    // Caught by hand because the message is checked too; FAIL is reached only if nothing was
    // thrown. Two bytes remain after position 1, and three are asked for.
    try {
        s.ReadBuffer(buf, 3);
        FAIL() << "no EReadError";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stream read error"));
    }
    TempDir dir;
    const QString name = dir.Write(QStringLiteral("r.bin"), "data");
    // Denying nothing lets the write-only stream below open the same file while this one is still
    // open.
    TFileStream readOnly(name, fmOpenRead | fmShareDenyNone);
    try {
        readOnly.WriteBuffer("x", 1);
        FAIL() << "no EWriteError";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stream write error"));
    }
    TFileStream writeOnly(name, fmOpenWrite | fmShareDenyNone);
    EXPECT_EQ(writeOnly.Read(buf, 4), 0); // the system's refusal, not an endless retry
    EXPECT_THROW(writeOnly.ReadBuffer(buf, 1), EReadError);
}

TEST(Stream, EmptyTransfersAreNoErrorAndByteRangesOutsideTheBufferMoveNothing) {
    TMemoryStream s;
    s.WriteBuffer("", 0);
    // The cast selects the overload that takes a raw pointer.
    EXPECT_EQ(s.Write(static_cast<const void*>("x"), 0), 0);
    char buf[4] = {};
    s.ReadBuffer(buf, 0);
    TBytes bytes{'a', 'b', 'c'};
    // The arguments are the buffer, an offset into it and a count. Offset 3 is already past the
    // last of three bytes.
    EXPECT_EQ(s.Write(bytes, 3, 1), 0);
    EXPECT_EQ(s.Write(bytes, 1, 0), 0);
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Write(bytes, 1, 9), 2); // clipped to the buffer
    EXPECT_EQ(Contents(s), QByteArray("bc"));
    s.SetPosition(0);
    EXPECT_EQ(s.Read(bytes, 3, 1), 0);
    // Only index 2 is left in the buffer, so one byte moves although five were asked for. It is
    // the b at the stream's start, which turns a, b, c into a, b, b.
    EXPECT_EQ(s.Read(bytes, 2, 5), 1);
    EXPECT_EQ(bytes, (TBytes{'a', 'b', 'b'}));
    s.SetPosition(1);
    // Position 1 plus this count does not fit in int64_t. The refusal has to come before any
    // copying, as the source holds a single character.
    EXPECT_EQ(s.Write(static_cast<const void*>("x"), INT64_MAX), 0);   // its end past any position
    EXPECT_EQ(s.Size(), 2);
}

TEST(Stream, CopyFromWithCountZeroTakesTheWholeSourceFromItsStart) {
    TMemoryStream src, dst;
    src.WriteBuffer("0123456789", 10);
    src.SetPosition(7);
    // The position of 7 is ignored: a count of zero rewinds the source and copies all ten bytes.
    EXPECT_EQ(dst.CopyFrom(src, 0), 10);
    EXPECT_EQ(Contents(dst), QByteArray("0123456789"));

    src.SetPosition(8);
    TMemoryStream part;
    // A count above zero copies from the source's current position, so 8 gives the last two bytes.
    EXPECT_EQ(part.CopyFrom(src, 2), 2);
    EXPECT_EQ(Contents(part), QByteArray("89"));
    src.SetPosition(8);
    EXPECT_THROW(part.CopyFrom(src, 3), EReadError);        // the source runs short
}

TEST(Stream, ReadsAndWritesPlainData) {
    TMemoryStream s;
    // Values are stored as their plain bytes, four and then two, so they must be read back with
    // the same types in the same order.
    s.WriteData(uint32_t(0xA1B2C3D4));
    s.WriteData(int16_t(-2));
    s.SetPosition(0);
    uint32_t a = 0;
    int16_t b = 0;
    EXPECT_TRUE(s.ReadData(a));
    EXPECT_TRUE(s.ReadData(b));
    EXPECT_EQ(a, 0xA1B2C3D4u);
    EXPECT_EQ(b, -2);
    // All six bytes are used up, and a value that cannot be read is reported by the result,
    // without an exception.
    EXPECT_FALSE(s.ReadData(a));
}

TEST(FileStream, SetSizeCutsTheFileAndLeavesThePositionThere) {
    TempDir dir;
    const QString name = dir.Write(QStringLiteral("f.bin"), "0123456789");
    {
        TFileStream f(name, fmOpenReadWrite | fmShareExclusive);
        f.SetPosition(2);
        // The position goes from 2 to the new end at 6 though it was still inside the file. A
        // memory stream that grows keeps its position, so code shared by both should set it after
        // SetSize.
        f.SetSize(6);
        EXPECT_EQ(f.Position(), 6);
        EXPECT_EQ(f.Size(), 6);
        f.SetSize(0);
        EXPECT_EQ(f.Position(), 0);
        f.WriteBuffer("ab", 2);
    }
    EXPECT_EQ(ReadFileBytes(name), QByteArray("ab"));
}

// Two open modes for the same file, and whether the second may succeed while the first is still
// open. The name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct ShareCase {
    const char* name;
    uint16_t first;
    uint16_t second;
    bool allowed;
};

class ShareModes : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ShareModes, ConflictsFollowWindowsRules) {
    const auto& c = GetParam();
    TempDir dir;
    const QString name = dir.Write(QStringLiteral("shared.bin"), "keep me");
    // Stays open to the end of the test, so its share mode is in force for the second open.
    TFileStream first(name, c.first);
    if (c.allowed) {
        // The unnamed stream closes again at the end of this statement.
        EXPECT_NO_THROW(TFileStream(name, c.second));
    } else {
        try {
            TFileStream second(name, c.second);
            FAIL() << "the second open was allowed";
        } catch (const EFileStreamError& e) {
            EXPECT_TRUE(e.Message().contains(u"being used by another process")) << e.Message().toStdString();
        }
    }
    // A first open that creates the file empties it. In the other rows the old bytes must remain,
    // even where the second open is a refused create.
    if ((c.first & fmCreate) != fmCreate) {
        EXPECT_EQ(ReadFileBytes(name), QByteArray("keep me"));
    }
}

// Both sides have to agree: the first stream's share mode must permit the second's access, and the
// second's share mode must permit the access the first already has. WriterThenDenyWrite fails on
// the latter, since the first denies nothing but is writing. A mode that names no sharing, as in
// CompatIsExclusive, shuts others out.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ShareModes,
    ::testing::Values(
        ShareCase{"ReadDenyNoneTwice", fmOpenRead | fmShareDenyNone, fmOpenRead | fmShareDenyNone, true},
        ShareCase{"DenyWriteThenRead", fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
        ShareCase{"DenyWriteThenWrite", fmOpenRead | fmShareDenyWrite, fmOpenReadWrite | fmShareDenyNone, false},
        ShareCase{"WriterThenDenyWrite", fmOpenReadWrite | fmShareDenyNone, fmOpenRead | fmShareDenyWrite, false},
        ShareCase{"ExclusiveThenRead", fmOpenReadWrite | fmShareExclusive, fmOpenRead | fmShareDenyNone, false},
        ShareCase{"CompatIsExclusive", fmOpenRead, fmOpenRead | fmShareDenyNone, false},
        ShareCase{"DenyReadThenRead", fmOpenWrite | fmShareDenyRead, fmOpenRead | fmShareDenyNone, false},
        ShareCase{"DenyReadThenWrite", fmOpenWrite | fmShareDenyRead, fmOpenWrite | fmShareDenyNone, true},
        // A reader that shares everything beside a writer that denies writing (a rewrite in place).
        ShareCase{"InPlacePair", fmOpenReadWrite | fmShareDenyWrite, fmOpenRead | fmShareDenyNone, true},
        ShareCase{"CreateWhileReadDenyWrite", fmOpenRead | fmShareDenyWrite, fmCreate, false},
        ShareCase{"CreateDenyWriteThenReader", fmCreate | fmShareDenyWrite, fmOpenRead | fmShareDenyNone, true},
        ShareCase{"CreateDenyWriteThenDenyWrite", fmCreate | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileStream, CreateRefusedByASharingConflictLeavesTheFileIntact) {
    TempDir dir;
    const QString name = dir.Write(QStringLiteral("song.tmp"), "original");
    TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
    // The conflict has to be found before the file is truncated, or the refused create would still
    // destroy the content.
    EXPECT_THROW(TFileStream(name, fmCreate), EFCreateError);
    EXPECT_EQ(ReadFileBytes(name), QByteArray("original"));
}

TEST(FileStream, ClosingReleasesTheShare) {
    TempDir dir;
    const QString name = dir.Write(QStringLiteral("a.bin"), "x");
    { TFileStream exclusive(name, fmOpenReadWrite | fmShareExclusive); }
    // Works only if the exclusive stream above gave up its hold when its block ended.
    EXPECT_NO_THROW(TFileStream(name, fmOpenReadWrite | fmShareExclusive));
}

TEST(FileStream, OpenAndCreateErrorsNameTheFileAndTheSystemReason) {
    TempDir dir;
    const QString missing = dir.QFile(QStringLiteral("missing.webm"));
    try {
        TFileStream f(missing, fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(missing));
    }
    const QString inMissingFolder = dir.QFile(QStringLiteral("nope/out.mp3"));
    try {
        TFileStream f(inMissingFolder, fmCreate);
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(inMissingFolder));
    }
    EXPECT_THROW(TFileStream(dir.QPath(), fmOpenRead), EFOpenError);                // a folder is no file
    const QString existing = dir.Write(QStringLiteral("e.bin"), "1");
    // With fmExclusive added, creating fails if the file already exists rather than emptying it.
    EXPECT_THROW(TFileStream(existing, fmCreate | fmExclusive), EFCreateError);
}

TEST(FileStream, CreateTruncatesAnUnsharedFile) {
    TempDir dir;
    const QString name = dir.Write(QStringLiteral("t.bin"), "long old content");
    EXPECT_EQ(TFileStream(name, fmOpenRead).OpenedSize(), 16);   // the size readers of the file start from
    {
        TFileStream f(name, fmCreate);
        // The create has emptied the file by the time this size is taken, so the old 16 bytes no
        // longer count.
        EXPECT_EQ(f.OpenedSize(), 0);
        f.WriteBuffer("new", 3);
    }
    EXPECT_EQ(ReadFileBytes(name), QByteArray("new"));
}

TEST(BytesStream, ExposesItsBytesWithCapacityLength) {
    TBytesStream s(TBytes{1, 2, 3});
    EXPECT_EQ(s.Size(), 3);
    EXPECT_EQ(s.Bytes(), (TBytes{1, 2, 3}));
    s.SetPosition(3);
    s.WriteBuffer("\x04", 1);
    EXPECT_EQ(s.Size(), 4);
    // Bytes may be longer than Size once the buffer has grown, as it shows the whole capacity.
    // Only the first four bytes are the stream's content, so only they are compared.
    ASSERT_GE(s.Bytes().size(), 4u);
    EXPECT_EQ(TBytes(s.Bytes().begin(), s.Bytes().begin() + 4), (TBytes{1, 2, 3, 4}));
}

TEST(StringStream, KeepsTextInItsEncoding) {
    TStringStream utf8(QString::fromUtf8("h\xC3\xA9"), TEncoding::UTF8());
    // Size counts encoded bytes: one for the h and two for the accented letter.
    EXPECT_EQ(utf8.Size(), 3);
    utf8.SetPosition(3);
    utf8.WriteString(QStringLiteral("!"));
    EXPECT_EQ(utf8.DataString(), QString::fromUtf8("h\xC3\xA9!"));
    utf8.SetPosition(1);
    // The count is in bytes, not characters: the two bytes from position 1 decode to one letter
    // and leave the position at 3.
    EXPECT_EQ(utf8.ReadString(2), QString::fromUtf8("\xC3\xA9"));
    EXPECT_EQ(utf8.Position(), 3);

    TStringStream ansi(QString::fromUtf8("\xC3\xA9"));
    EXPECT_EQ(ansi.Size(), 1);                              // ANSI unless told otherwise
    EXPECT_EQ(ansi.Encoding(), TEncoding::Default());

    // FF FE is the byte order mark of little-endian UTF-16, and the stream picks its encoding from
    // it.
    TStringStream fromBytes(TBytes{0xFF, 0xFE, 'a', 0});
    EXPECT_EQ(fromBytes.Encoding(), TEncoding::Unicode());

    TStringStream owning(QStringLiteral("x"), TEncoding::GetEncoding(1200), true);   // freed with the stream
    // Code page 1200 is UTF-16, so one letter takes two bytes.
    EXPECT_EQ(owning.Size(), 2);
    std::unique_ptr<TEncoding> callers(TEncoding::GetEncoding(1200));
    // The ownership check needs an encoding object that belongs to the caller, not one of the
    // standard ones.
    ASSERT_FALSE(TEncoding::IsStandardEncoding(callers.get()));
    {
        TStringStream borrowing(QStringLiteral("x"), callers.get(), false); // left to its owner
        EXPECT_EQ(borrowing.Size(), 2);
    }
    // Uses the encoding after the borrowing stream is gone. Had that stream deleted it, this call
    // would touch freed memory and the unique_ptr would delete it a second time.
    EXPECT_EQ(callers->GetBytes(QStringLiteral("y")).size(), 2u);
}
