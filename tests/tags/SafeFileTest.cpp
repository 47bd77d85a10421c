// tests/tags/SafeFileTest.cpp: the replacement file's copy from another file system, a tail written in place from the very start of a file, a tail moved within its file, and a head written in place.
#include "tags/SafeFile.h"
#include "tags/Tags.h"

#include "rtl/Files.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tagtest;

namespace {

// A file in memory: another file system than the folder's, which kernels copy from differently.
struct TMemoryFile {
    int Handle = ::memfd_create("source", MFD_CLOEXEC);
    explicit TMemoryFile(const Bytes& Data) { EXPECT_EQ(::pwrite(Handle, Data.data(), Data.size(), 0), ssize_t(Data.size())); }
    ~TMemoryFile() { ::close(Handle); }
};

Bytes Counting(size_t Size)
{
    Bytes b(Size);
    for (size_t i = 0; i < Size; ++i) b[i] = uint8_t(i * 13 + i / 256);
    return b;
}

} // namespace

TEST(ReplacementFile, CopiesFromAnotherFileSystemAndFailsOnAShortSource)
{
    const Bytes source = Counting(5000);
    TMemoryFile memory(source);
    ASSERT_GE(memory.Handle, 0);
    testing_support::TempDir dir;
    const QString target = WriteFile(dir, QStringLiteral("a.bin"), S("old"));
    {
        tags::TReplacementFile out(target);
        out.WriteBuffer("ab", 2);
        out.CopyFromHandle(memory.Handle, 3, 4000);
        out.Commit();
    }
    EXPECT_EQ(FileBytes(target), Cat({S("ab"), Bytes(source.begin() + 3, source.begin() + 4003)}));

    // a source that ends before the count is a read error, and the target stays as it was, whatever an
    // earlier interrupted call left in errno; a source beside the target is copied by the kernel
    const int beside = ::open(WriteFile(dir, QStringLiteral("source.bin"), source).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(beside, 0);
    for (const int handle : {memory.Handle, beside}) {
        int used = -1;
        {
            tags::TReplacementFile out(target);
            used = out.Handle();
            errno = EINTR;
            EXPECT_THROW(out.CopyFromHandle(handle, 4990, 20), rtl::EReadError) << (handle == beside ? "beside" : "memory");
        }
        EXPECT_EQ(::fcntl(used, F_GETFD), -1) << "the replacement given up is still open (its room stays taken)";
    }
    ::close(beside);
    EXPECT_EQ(FileBytes(target).size(), 4002u);
    // a replacement given up leaves nothing of its own beside the target
    EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("a.bin"), QStringLiteral("source.bin")}));

    // a source the kernel cannot copy from (a pipe) is a read error too, not a retry without end
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ASSERT_EQ(::write(pipeEnds[1], "abc", 3), 3);
    {
        tags::TReplacementFile out(target);
        EXPECT_THROW(out.CopyFromHandle(pipeEnds[0], 0, 3), rtl::EReadError);
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

// A file this process may not write is never replaced: the replacement is refused before anything is
// created beside it. The owner's write bit decides for root as for anyone; a name without a file may be
// written (the folder decides).
TEST(ReplacementFile, RefusesATargetThisProcessMayNotWrite)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, QStringLiteral("a.bin"), Counting(100));
    EXPECT_TRUE(tags::MayWriteFile(file));
    EXPECT_TRUE(tags::MayWriteFile(dir.QFile(QStringLiteral("missing.bin"))));
    ASSERT_EQ(::chmod(file.toLocal8Bit().constData(), 0444), 0);
    EXPECT_FALSE(tags::MayWriteFile(file));
    EXPECT_FALSE(tags::MayWriteFile(dir.QFile(QStringLiteral("a.bin/below"))));   // no file can be there
    EXPECT_THROW(tags::TReplacementFile{file}, rtl::EFOpenError);
    EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.bin")});
    // reached through a linked folder, the file is named as it was given
    ASSERT_EQ(::symlink(".", dir.QFile(QStringLiteral("via")).toLocal8Bit().constData()), 0);
    try {
        tags::TReplacementFile{dir.QFile(QStringLiteral("via/a.bin"))};
        ADD_FAILURE() << "replaced";
    } catch (const rtl::EFOpenError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("/via/a.bin\""))) << e.Message().toStdString();
    }
    EXPECT_EQ(FileBytes(file), Counting(100));
    ASSERT_EQ(::chmod(file.toLocal8Bit().constData(), 0644), 0);
    tags::TReplacementFile out(file);   // writable again: replaced as before
    out.WriteBuffer("x", 1);
    out.Commit();
    EXPECT_EQ(FileBytes(file), B({'x'}));
}

// A file whose name is as long as the folder takes is replaced all the same: the hidden name beside it is
// cut to fit.
TEST(ReplacementFile, ReplacesAFileOfTheLongestName) {
    testing_support::TempDir dir;
    for (const int length : {239, 255}) {
        const QString file = WriteFile(dir, QString(length - 4, u'n') + QStringLiteral(".bin"), S("old"));
        try {
            tags::TReplacementFile out(file);
            out.WriteBuffer("new", 3);
            out.Commit();
        } catch (const std::exception& e) {
            ADD_FAILURE() << length << ": " << e.what();
        }
        EXPECT_EQ(FileBytes(file), S("new")) << length;
    }
    EXPECT_EQ(QDir(dir.QPath()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A process started without standard input (a closed descriptor 0) still replaces files: the first
// descriptor free is 0, and it is a file like any other.
TEST(ReplacementFile, ReplacesWhenDescriptorZeroIsFree)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, QStringLiteral("a.bin"), S("old"));
    const int input = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    ASSERT_GE(input, 0);
    ::close(0);
    try {
        tags::TReplacementFile out(file);
        EXPECT_EQ(out.Handle(), 0);
        out.WriteBuffer("new", 3);
        out.Commit();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    ASSERT_EQ(::dup2(input, 0), 0);
    ::close(input);
    EXPECT_EQ(FileBytes(file), S("new"));
}

TEST(TailInPlace, FromTheStartReplacesTheWholeFileAndRefusesPatchesBehindIt)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, QStringLiteral("a.bin"), S("0123456789"));
    const int h = ::open(file.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(h, 0);
    tags::WriteTailInPlace(h, 0, S("new"));
    EXPECT_EQ(FileBytes(file), S("new"));
    EXPECT_THROW(tags::WriteTailInPlace(h, 1, S("xy"), {{1, S("P")}}), rtl::EWriteError);   // the patch reaches the tail
    EXPECT_THROW(tags::WriteTailInPlace(h, 4, S("xy")), rtl::EWriteError);                 // behind the file's end
    EXPECT_THROW(tags::WriteTailInPlace(h, 1, S("xy"), {{-1, S("P")}}), rtl::EWriteError);  // before the file's start
    EXPECT_EQ(FileBytes(file), S("new"));
    tags::WriteTailInPlace(h, 3, S("xy"), {{0, S("N")}});
    EXPECT_EQ(FileBytes(file), S("Newxy"));
    ::close(h);
}

// A tail moved up or down within its file, over more than one buffer of the move and overlapping
// itself: the tail stands whole at its new place, the bytes before the lower of the two places are kept
// and the file ends with the tail.
TEST(TailMove, MovesTheTailUpOrDownWithinTheFile)
{
    testing_support::TempDir dir;
    const int64_t size = 2621447;   // two and a half buffers of the move, and a few bytes
    const Bytes old = Counting(size_t(size));
    const struct {
        int64_t From, To;
    } cases[] = {{100, 1100}, {0, 1500000}, {1100, 100}, {1500000, 0}, {300, 300}, {size, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << " -> " << c.To);
        const QString file = WriteFile(dir, QStringLiteral("a.bin"), old);
        const int h = ::open(file.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(h, 0);
        tags::MoveTailInPlace(h, c.From, c.To);
        ::close(h);
        const Bytes now = FileBytes(file);
        ASSERT_EQ(int64_t(now.size()), c.To + size - c.From);
        const int64_t kept = std::min(c.From, c.To);
        EXPECT_TRUE(std::equal(old.begin(), old.begin() + kept, now.begin()));
        EXPECT_TRUE(std::equal(old.begin() + c.From, old.end(), now.begin() + c.To));
    }
}

// A move that cannot be made: the room a move up needs not there (a file-size limit), a start behind
// the file's end or before its start leave the file as it was and say why; a write or the cut that fails
// raises.
TEST(TailMove, RefusesWhatItCannotMove)
{
    testing_support::TempDir dir;
    const Bytes old = Counting(5000);
    const QString file = WriteFile(dir, QStringLiteral("a.bin"), old);
    const int h = ::open(file.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(h, 0);
    int error = 0;
    testing_support::WithFileSizeLimit(5500, [&] {
        EXPECT_THROW(tags::MoveTailInPlace(h, 10, 1000), rtl::EWriteError);
        error = errno;
    });
    EXPECT_EQ(error, EFBIG);
    EXPECT_THROW(tags::MoveTailInPlace(h, 5001, 0), rtl::EWriteError);
    EXPECT_THROW(tags::MoveTailInPlace(h, -1, 0), rtl::EWriteError);
    EXPECT_THROW(tags::MoveTailInPlace(h, 0, -1), rtl::EWriteError);
    EXPECT_EQ(FileBytes(file), old);
    {
        TFaultGuard fault(tags::TFileStep::Write);
        EXPECT_THROW(tags::MoveTailInPlace(h, 10, 20), rtl::EWriteError);
    }
    {
        TFaultGuard fault(tags::TFileStep::Cut);
        EXPECT_THROW(tags::MoveTailInPlace(h, 20, 10), rtl::EWriteError);
    }
    ::close(h);
}

// A head grown by a whole block whose write fails: the block inserted is taken out again and the old
// head written back, the file as it was; without the fault the head goes in before the rest.
TEST(HeadInPlace, AGrownHeadThatFailsLeavesTheFileAsItWas)
{
    testing_support::TempDir dir;
    const Bytes old = Counting(3 * 4096 + 7);
    const QString file = WriteFile(dir, QStringLiteral("a.bin"), old);
    const int h = ::open(file.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(h, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(h, &st), 0);
    const Bytes head(size_t(100 + st.st_blksize), uint8_t('H'));
    {
        TFaultGuard fault(tags::TFileStep::Write);
        bool refused = false;   // no block inserted: the head is left for a rebuild
        try {
            refused = !tags::WriteHeadInPlace(h, 100, head);
        } catch (const rtl::EWriteError&) {
        }
        if (refused) {
            ::close(h);
            GTEST_SKIP() << "this file system inserts no blocks at a file's start";
        }
    }
    EXPECT_EQ(FileBytes(file), old);
    EXPECT_TRUE(tags::WriteHeadInPlace(h, 100, head));
    EXPECT_EQ(FileBytes(file), Cat({head, Bytes(old.begin() + 100, old.end())}));
    ::close(h);
}

// Only whole blocks can be inserted at a file's start: a head that grows by less is refused, the file
// untouched; one of the old size is written over the old head.
TEST(HeadInPlace, WritesAHeadOfTheOldSizeAndRefusesOneThatGrowsByPartOfABlock)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, QStringLiteral("a.bin"), S("headAUDIO"));
    const int h = ::open(file.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(h, 0);
    EXPECT_FALSE(tags::WriteHeadInPlace(h, 4, S("longer head")));
    EXPECT_EQ(FileBytes(file), S("headAUDIO"));
    EXPECT_TRUE(tags::WriteHeadInPlace(h, 4, S("HEAD")));
    EXPECT_EQ(FileBytes(file), S("HEADAUDIO"));
    EXPECT_THROW(tags::WriteHeadInPlace(h, 4, S("hd")), rtl::EWriteError);   // a head never shrinks
    ::close(h);
}

TEST(HeadInPlace, SizeKeepsTheOldHeadWhereItFitsElseGrowsByWholeBlocks)
{
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, QStringLiteral("a.bin"), S("x"));
    const int h = ::open(file.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(h, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(h, &st), 0);
    const int64_t block = st.st_blksize;
    struct TCase { int64_t Needed, OldSize, PadMin, Expected; };
    const TCase cases[] = {
        {100, 100, 10, 100},                        // exactly
        {90, 100, 10, 100},                         // with the least padding
        {95, 100, 10, 100 + block},                 // too little room for the padding
        {100 + block, 100, 10, 100 + block},        // grows by whole blocks: no padding needed
        {100 + block - 10, 100, 10, 100 + block},   // the growth and the padding fill one block exactly
        {100 + block - 9, 100, 10, 100 + 2 * block},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(tags::InPlaceHeadSize(h, c.Needed, c.OldSize, c.PadMin), c.Expected) << c.Needed << " in " << c.OldSize;
    ::close(h);
}

// A name resolved through a link keeps every byte of the real name, one that is not UTF-8 too (a
// replacement is made beside it and renamed over it); a relative name comes back absolute, and a path
// that leads nowhere resolves to nothing.
TEST(ResolvedPath, ResolvesLinksAndKeepsTheBytesOfTheName)
{
    testing_support::TempDir dir;
    const QByteArray folder = QFile::encodeName(QFileInfo(dir.QPath()).canonicalFilePath());
    const QByteArray real = folder + "/caf\xe9 real.mp3";
    ASSERT_EQ(::close(::open(real.constData(), O_CREAT | O_WRONLY, 0644)), 0);
    ASSERT_EQ(::symlink(real.constData(), (folder + "/link.mp3").constData()), 0);
    ASSERT_EQ(::mkdir((folder + "/sub").constData(), 0755), 0);
    const QByteArray here = QFile::encodeName(QDir::currentPath());
    ASSERT_EQ(::chdir((folder + "/sub").constData()), 0);
    struct TCase {
        QByteArray Name, Expected;
    };
    const TCase cases[] = {
        {folder + "/link.mp3", real},
        {real, real},
        {"../link.mp3", real},
        {folder + "/sub/../caf\xe9 real.mp3", real},
        {folder + "/missing.mp3", QByteArray()},
        {folder + "/missing/../link.mp3", QByteArray()},
    };
    for (const TCase& c : cases) {
        const QString resolved = tags::ResolvedPath(rtl::FromNative(c.Name));
        EXPECT_EQ(rtl::Native(resolved), c.Expected) << c.Name.toStdString();
    }
    ASSERT_EQ(::chdir(here.constData()), 0);
}

// Under a current folder whose name is not UTF-8 (Latin-1 here), relative and absolute names reach their
// files by their bytes: a replacement is made beside its target and renamed over it, a tag that grows is
// saved over the old one, and a file about to be made is the same as its other names.
TEST(NamesNotUtf8, ReplacementTagSaveAndSameFileUnderSuchAFolder)
{
    testing_support::TempDir dir;
    const QByteArray folder = QFile::encodeName(QFileInfo(dir.QPath()).canonicalFilePath()) + "/caf\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray here = QFile::encodeName(QDir::currentPath());
    ASSERT_EQ(::chdir(folder.constData()), 0);
    const struct TBack {
        QByteArray Folder;
        ~TBack() { EXPECT_EQ(::chdir(Folder.constData()), 0); }
    } back{here};
    const QString odd = rtl::FromNative(folder);

    for (const QString& target : {QStringLiteral("a.bin"), odd + QStringLiteral("/b.bin")}) {
        SCOPED_TRACE(rtl::Native(target).toStdString());
        testing_support::WriteFileBytes(target, "old");
        try {
            tags::TReplacementFile out(target);
            out.WriteBuffer("new", 3);
            out.Commit();
        } catch (const rtl::Exception& e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
        EXPECT_EQ(testing_support::ReadFileBytes(target), "new");
    }

    // An MPEG stream with a short ID3v2 tag whose title grows far past its room.
    Bytes frame = B({0xFF, 0xFB, 0x90, 0x64});
    frame.resize(417, 0x55);
    const Bytes song = Cat({Tag(3, 0, Frame3("TIT2", Cat({B({0}), S("T")}))), frame, frame, frame, frame});
    testing_support::WriteFileBytes(QStringLiteral("song.mp3"), QByteArray(reinterpret_cast<const char*>(song.data()),
                                                                           qsizetype(song.size())));
    tags::TTags tags;
    ASSERT_EQ(tags.LoadFromFile(QStringLiteral("song.mp3")), 0);
    const QString title(3000, u'x');
    tags.SetTag(QStringLiteral("TITLE"), title);
    EXPECT_EQ(tags.SaveToFile(QStringLiteral("song.mp3"), tags::ttAutomatic), tags::trcSuccess);
    tags::TTags written;
    ASSERT_EQ(written.LoadFromFile(odd + QStringLiteral("/song.mp3")), 0);
    EXPECT_EQ(written.GetTag(QStringLiteral("TITLE")), title);

    EXPECT_TRUE(tags::SameFile(QStringLiteral("new.mp3"), odd + QStringLiteral("/new.mp3")));
}
