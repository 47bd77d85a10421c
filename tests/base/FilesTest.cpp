// tests/base/FilesTest.cpp: file records, sizes, times, folders and rectangles.
#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "base/BinaryProcs.h"
#include "base/Files.h"
#include "base/WinFileSystem.h"
#include "rtl/DateUtils.h"
#include "rtl/Streams.h"
#include "tests/support/TempDir.h"

namespace {

// Checks the file helpers against real files made in a temporary folder: splitting paths, reading
// sizes, times and attributes, deleting, and telling folders from files. Times and modes are set
// through system calls first, so the expected values are known exactly. Missing files are asked
// for throughout, because the helpers differ in how they report them.
void Touch(const std::filesystem::path& P, size_t Size = 0) {
    std::ofstream(P, std::ios::binary) << std::string(Size, 'x');
}

TEST(FileNames, PartsOfAPath) {
    base::TFileNameRec Rec;
    base::GetFileNameRec(Rec, "/Music/song.final.mp3");
    EXPECT_EQ(Rec.FullFileName, "/Music/song.final.mp3");
    EXPECT_EQ(Rec.ShortFileName, "song.final.mp3");
    EXPECT_EQ(Rec.BaseFileName, "song.final");
    EXPECT_EQ(Rec.ExtensionWithDot, ".mp3");
    EXPECT_EQ(Rec.ExtensionWithoutDot, "mp3");
    EXPECT_EQ(Rec.Directory, "/Music");
    EXPECT_EQ(Rec.Path, "/Music/");

    // A bare name is completed with the current folder, and a dot with nothing after it counts as
    // no extension, so even the form with the dot is empty.
    base::GetFileNameRec(Rec, "name.");
    EXPECT_EQ(Rec.FullFileName, QDir::currentPath() + "/name.");
    EXPECT_EQ(Rec.ShortFileName, "name.");
    EXPECT_EQ(Rec.ExtensionWithDot, "");
    EXPECT_EQ(Rec.ExtensionWithoutDot, "");
    EXPECT_EQ(Rec.Directory, QDir::currentPath());

    // The last dot decides: base name "a.tar", not "a".
    base::GetFileNameRec(Rec, "a.tar.gz");
    EXPECT_EQ(Rec.BaseFileName, "a.tar");
    Rec.Clear();
    EXPECT_TRUE(Rec.FullFileName.isEmpty());
}

TEST(FileInfo, MissingFileKeepsTheSentinels) {
    testing_support::TempDir Dir;
    base::TFileInfoRec Info;
    // A leftover value shows that a failed call resets the record instead of leaving it alone.
    Info.Size = 5;
    EXPECT_FALSE(base::GetFileInfoRec(Info, Dir.QFile("none")));
    EXPECT_FALSE(Info.Exists);
    EXPECT_EQ(Info.Size, 0);
    EXPECT_EQ(Info.CreationTime, -127552.0);
    EXPECT_EQ(Info.LastWriteTime, -127552.0);
    EXPECT_EQ(Info.LastAccessTime, -127552.0);
    EXPECT_EQ(base::GetFileSizeSafe(Dir.QFile("none")), 0);
    EXPECT_EQ(base::GetFileSizeOrZero(Dir.QFile("none")), 0);
    // This one reports a missing file as -1, so it can be told from an empty file; the two above
    // give 0 for both.
    EXPECT_EQ(base::FileSizeByHandle(Dir.QFile("none")), -1);
    rtl::TDateTime Creation = 1, Access = 1, Write = 1;
    EXPECT_FALSE(base::ReadFileTimes(Dir.QFile("none"), Creation, Access, Write));
}

TEST(FileInfo, ReadsSizeTimesAndAttributesThroughALink) {
    testing_support::TempDir Dir;
    Touch(Dir.File("f.webm"), 1234);
    // Write time 2021-02-03 04:05:06.5 UTC, access time an hour later.
    const struct timespec Times[2] = {{1612325106 + 3600, 0}, {1612325106, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Dir.File("f.webm").c_str(), Times, 0), 0);
    // Taking away all write bits is what makes the file read-only here.
    ASSERT_EQ(::chmod(Dir.File("f.webm").c_str(), 0444), 0);
    // The target is relative and so is looked up beside the link.
    std::filesystem::create_symlink("f.webm", Dir.File("link.webm"));

    base::TFileInfoRec Info;
    ASSERT_TRUE(base::GetFileInfoRec(Info, Dir.QFile("link.webm")));
    EXPECT_TRUE(Info.Exists);
    EXPECT_EQ(Info.Size, 1234);
    EXPECT_TRUE(Info.ReadOnly);
    EXPECT_TRUE(Info.Attributes.ValidAttributes);
    // The link flag describes the name that was asked for, while size, times and the read-only
    // flag come from the file behind it.
    EXPECT_TRUE(Info.Attributes.SymLink);
    EXPECT_FALSE(Info.Attributes.Directory);
    EXPECT_EQ(Info.FileNameRec.BaseFileName, "link");
    const rtl::TDateTime Write = rtl::UTCToLocal(rtl::EncodeDateTime(2021, 2, 3, 4, 5, 6, 500));
    EXPECT_NEAR(Info.LastWriteTime, Write, 1e-8);
    // Access was set to one hour after the whole second and the write time has an extra half
    // second, so the gap is 1 hour less 0.5 s. Times are in days: 1e-8 is just under a
    // millisecond.
    EXPECT_NEAR(Info.LastAccessTime, Write + 1.0 / 24 - 0.5 / 86400, 1e-8);
    EXPECT_GT(Info.CreationTime, 40000); // the file system's or the write time, never the sentinel
    ::chmod(Dir.File("f.webm").c_str(), 0644);
    // The same record is filled again, so the read-only flag must be able to go back to false.
    ASSERT_TRUE(base::GetFileInfoRec(Info, Dir.QFile("link.webm")));
    EXPECT_FALSE(Info.ReadOnly);
}

// Access and write times set far apart and far in the past: the creation time is the file system's
// birth time (now) where it keeps one, else the write time; never the access time.
TEST(FileInfo, CreationTimeIsTheBirthTimeNotTheAccessTime) {
    testing_support::TempDir Dir;
    Touch(Dir.File("f"), 1);
    const timespec Times[2] = {{946684800, 0} /* 2000-01-01: access */, {1262304000, 0} /* 2010-01-01: write */};
    ASSERT_EQ(::utimensat(AT_FDCWD, Dir.File("f").c_str(), Times, 0), 0);
    rtl::TDateTime Creation = 0, Access = 0, Write = 0;
    ASSERT_TRUE(base::ReadFileTimes(Dir.QFile("f"), Creation, Access, Write));
    EXPECT_NEAR(Access, rtl::UTCToLocal(rtl::EncodeDateTime(2000, 1, 1, 0, 0, 0, 0)), 1e-6);
    EXPECT_NEAR(Write, rtl::UTCToLocal(rtl::EncodeDateTime(2010, 1, 1, 0, 0, 0, 0)), 1e-6);
    EXPECT_NE(Creation, Access);
    struct statx Sx {};
    // statx may succeed without a birth time; the mask tells whether the field was filled in.
    if (::statx(AT_FDCWD, Dir.File("f").c_str(), 0, STATX_BTIME, &Sx) == 0 && (Sx.stx_mask & STATX_BTIME)) {
        EXPECT_GT(Creation, rtl::UTCToLocal(rtl::EncodeDateTime(2020, 1, 1, 0, 0, 0, 0))); // made just now
    } else {
        EXPECT_EQ(Creation, Write);
    }
}

TEST(FileInfo, SizeOfAFileHeldExclusivelyComesThroughTheFallback) {
    testing_support::TempDir Dir;
    Touch(Dir.File("locked"), 77);
    // The open stream holds the file exclusively until the test ends, so a second open by stream
    // has to fail, and the other functions must get the size some other way.
    rtl::TFileStream Holder(Dir.QFile("locked"), rtl::fmOpenRead | rtl::fmShareExclusive);
    EXPECT_THROW(base::FileSizeByStream(Dir.QFile("locked")), rtl::EFOpenError);
    EXPECT_EQ(base::GetFileSizeSafe(Dir.QFile("locked")), 77);
    EXPECT_EQ(base::GetFileSizeOrZero(Dir.QFile("locked")), 77);
}

// A program started with its input closed gets descriptor 0 for the next file it opens: a size all the same.
TEST(FileInfo, SizeByHandleWithTheInputClosed) {
    testing_support::TempDir Dir;
    Touch(Dir.File("f"), 5);
    // Keeps a copy of the input to put back; it is -1 if the input was closed already, and then
    // nothing is restored.
    const int Saved = ::dup(0);
    ::close(0);
    // An open takes the lowest free descriptor, now 0, which must not be mistaken for a failure.
    const int64_t Size = base::FileSizeByHandle(Dir.QFile("f"));
    if (Saved >= 0) {
        ::dup2(Saved, 0);
        ::close(Saved);
    }
    EXPECT_EQ(Size, 5);
}

TEST(FileInfo, ForceDeleteRemovesReadOnlyFilesAndDirExistsSeesOnlyFolders) {
    testing_support::TempDir Dir;
    Touch(Dir.File("ro"));
    ::chmod(Dir.File("ro").c_str(), 0444);
    EXPECT_TRUE(base::ForceDeleteFile(Dir.QFile("ro")));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("ro")));
    // A file that is not there counts as deleted.
    EXPECT_TRUE(base::ForceDeleteFile(Dir.QFile("never there")));

    Touch(Dir.File("file"));
    EXPECT_FALSE(base::DirExists(Dir.QFile("file")));
    EXPECT_TRUE(base::DirExists(Dir.QPath()));
    EXPECT_FALSE(base::DirExists(Dir.QFile("none")));

    base::TFileAttributesRec A;
    EXPECT_TRUE(base::GetFileAttributesRec(A, Dir.QPath()));
    EXPECT_TRUE(A.Directory && A.AnyFile && !A.ReadOnly);
    // The record still holds the folder's attributes from the call above, so the next check proves
    // that a failure clears them.
    EXPECT_FALSE(base::GetFileAttributesRec(A, Dir.QFile("none")));
    EXPECT_FALSE(A.ValidAttributes);
}

} // namespace
