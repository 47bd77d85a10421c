// Files, folders, searches and file times of the kernel, checked against stat and touch.
#include "win/kernel32/fileapi.h"
#include "win/kernel32/synchapi.h"
#include "win/kernel32/Utf8.h"
#include "win/kernel32/winbase.h"

#include "tests/support/Peers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using testing_support::RunProgram;

// The returned string is a temporary, so `W(...).c_str()` stays valid only until the end of the
// full expression that uses it. A name needed longer has to be kept in a variable.
std::u16string W(const QString& s) { return s.toStdU16String(); }

// WriteOnly empties a file that already exists, so a second call for the same path resets its
// content. The destructor of `f` closes the file, which makes the bytes visible to the call under
// test. A failed ASSERT leaves only this helper: the calling test goes on with the failure
// recorded.
void Put(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened gives "<missing>" and not an empty array, so a lost file never
// compares equal to an empty one.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A fresh fixture object is made for each test, so each starts with an empty folder of its own.
// The folder goes with its content when `dir` is destroyed.
class Files : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString P(const QString& name) const { return dir.filePath(name); }
};

TEST_F(Files, MoveNeverReplacesAnExistingFile) {
    Put(P("a.tmp"), "new");
    Put(P("a.mp3"), "old");
    QDir().mkdir(P("folder"));
    // Cleared first, so that the code read after the move must come from the move itself.
    SetLastError(0);
    EXPECT_FALSE(MoveFileW(W(P("a.tmp")).c_str(), W(P("a.mp3")).c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(ReadAll(P("a.mp3")), "old");
    // A refused move has to leave both sides as they were, so the source is checked as well as the
    // target.
    EXPECT_EQ(ReadAll(P("a.tmp")), "new");
    // Nor a folder, in either direction.
    EXPECT_FALSE(MoveFileW(W(P("a.tmp")).c_str(), W(P("folder")).c_str()));
    EXPECT_FALSE(MoveFileW(W(P("folder")).c_str(), W(P("a.mp3")).c_str()));
    EXPECT_EQ(ReadAll(P("a.mp3")), "old");

    // A free name takes the move; a missing folder on the way is a missing path.
    EXPECT_TRUE(MoveFileW(W(P("a.tmp")).c_str(), W(P("b.mp3")).c_str()));
    EXPECT_EQ(ReadAll(P("b.mp3")), "new");
    EXPECT_FALSE(QFile::exists(P("a.tmp")));
    // Here the source exists and only the target's folder is missing, which gives the path error.
    // Two lines on the source itself is missing while the target's folder exists, which gives the
    // file error.
    EXPECT_FALSE(MoveFileW(W(P("b.mp3")).c_str(), W(P("none/b.mp3")).c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(MoveFileW(W(P("gone")).c_str(), W(P("c.mp3")).c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    // Replacing is asked for explicitly.
    EXPECT_TRUE(MoveFileExW(W(P("b.mp3")).c_str(), W(P("a.mp3")).c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadAll(P("a.mp3")), "new");
}

TEST_F(Files, MoveToAnotherFileSystemCopiesWithoutReplacing) {
    // A rename cannot cross file systems, so the move has to copy. That needs two different
    // devices: st_dev tells them apart, and the test is skipped when both folders lie on the same
    // one.
    struct stat here {}, shm {};
    if (::stat(dir.path().toUtf8().constData(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    QTemporaryDir other(QStringLiteral("/dev/shm/tw-move-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    Put(P("song.mp3"), "sound");
    Put(other.filePath("taken.mp3"), "keep");
    // The refused move comes first. The second move then works only if the first one left song.mp3
    // in place.
    EXPECT_FALSE(MoveFileW(W(P("song.mp3")).c_str(), W(other.filePath("taken.mp3")).c_str()));
    EXPECT_EQ(ReadAll(other.filePath("taken.mp3")), "keep");
    EXPECT_TRUE(MoveFileW(W(P("song.mp3")).c_str(), W(other.filePath("song.mp3")).c_str()));
    EXPECT_EQ(ReadAll(other.filePath("song.mp3")), "sound");
    // A move done by copying has a second step, the removal of the source, and this is the check
    // that notices if it is left out.
    EXPECT_FALSE(QFile::exists(P("song.mp3")));
}

TEST_F(Files, CreateDispositionsReadWriteSeekAndTruncate) {
    const std::u16string name = W(P("data.bin"));
    // OPEN_EXISTING must not create the file as a side effect, or CREATE_NEW below would find the
    // name taken.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &done, nullptr));
    EXPECT_EQ(done, 10u);
    LARGE_INTEGER to{}, at{};
    // Ten bytes were written, so 4 back from the end is position 6. The read then asks for 16
    // bytes, gets the remaining 4 and reports that count in `done`, from which the string is
    // built.
    to.QuadPart = -4;
    ASSERT_TRUE(SetFilePointerEx(h, to, &at, FILE_END));
    EXPECT_EQ(at.QuadPart, 6);
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(h, buffer, 16, &done, nullptr)); // the end is no error
    EXPECT_EQ(std::string(buffer, done), "6789");
    // SetEndOfFile cuts at the current position, so the seek has to come before it: from position
    // 3 the ten bytes shrink to "012".
    to.QuadPart = 3;
    ASSERT_TRUE(SetFilePointerEx(h, to, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 3);
    // A target before the start of the file is refused with an error of its own, unlike the
    // negative distance from the end above, which landed inside the file.
    to.QuadPart = -1;
    EXPECT_FALSE(SetFilePointerEx(h, to, nullptr, FILE_BEGIN));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NEGATIVE_SEEK));
    EXPECT_TRUE(FlushFileBuffers(h));
    CloseHandle(h);
    EXPECT_EQ(ReadAll(P("data.bin")), "012");

    // `error` is compared for successful opens too, because two of the dispositions succeed and
    // still report through the last error that the file was there.
    struct Case {
        DWORD disposition;
        bool opens;
        DWORD error;
        const char* content;
    };
    for (const Case& c : {Case{CREATE_NEW, false, ERROR_FILE_EXISTS, "012"}, Case{OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "012"},
                          Case{CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""}}) {
        // The content is written anew in each round, since CREATE_ALWAYS empties the file. This
        // keeps the cases independent of their order.
        Put(P("data.bin"), "012");
        h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.disposition;
        EXPECT_EQ(GetLastError(), c.error) << c.disposition;
        // Closed before the content is read back, and only when the open succeeded.
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        EXPECT_EQ(ReadAll(P("data.bin")), c.content) << c.disposition;
    }
    // A folder opens for its times only.
    EXPECT_EQ(CreateFileW(W(dir.path()).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    // The same call without this flag has just been refused; the flag alone makes the folder open.
    h = CreateFileW(W(dir.path()).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

// "YYYY-MM-DD HH:MM:SS" in UTC of a file time.
std::string Utc(const FILETIME& f) {
    SYSTEMTIME s{};
    // The text matches no date, so a failed conversion shows up as a mismatch in the caller's
    // comparison.
    if (!FileTimeToSystemTime(&f, &s)) return "<invalid>";
    char text[64];
    // Milliseconds are left out, so two times that differ by less than a second can give the same
    // text.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute,
                  s.wSecond);
    return text;
}

// Each date goes both ways: touch writes it and the file calls read it, then SetFileTime writes
// the next day and stat reads that. An error made alike in our reading and our writing would
// cancel out without the outside tools.
TEST_F(Files, FileTimesAgreeWithTouchAndStat) {
    TW_REQUIRE_TOOL("touch");
    TW_REQUIRE_TOOL("stat");
    const QString file = P("dated.mp3");
    Put(file, "x");
    // The dates sit on edges: before 1970, where Unix seconds are negative; the epoch itself; 2^31
    // seconds, one more than a signed 32-bit count holds; and the last second of February 2100,
    // which is no leap year, so a day later is 1 March.
    for (const char* date : {"1960-05-01 12:34:56", "1970-01-01 00:00:00", "2038-01-19 03:14:08", "2100-02-28 23:59:59"}) {
        // touch sets, we read.
        const auto t = RunProgram("touch", {"-d", QStringLiteral("%1 UTC").arg(date), file});
        ASSERT_TRUE(t.Ok()) << t.Describe();
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ASSERT_TRUE(GetFileAttributesExW(W(file).c_str(), GetFileExInfoStandard, &data));
        EXPECT_EQ(Utc(data.ftLastWriteTime), date);
        EXPECT_EQ(Utc(data.ftLastAccessTime), date);

        // We set, stat reads: a day later, access time left alone.
        FILETIME later = data.ftLastWriteTime;
        // A FILETIME counts in steps of 100 ns, so a day is 86400 × 10,000,000 = 864,000,000,000.
        // The two halves are joined into 64 bits before adding, so that a carry out of the low
        // half reaches the high one.
        const uint64_t ticks = (uint64_t(later.dwHighDateTime) << 32 | later.dwLowDateTime) + 864000000000ULL;
        // The low half is the first member of FILETIME. The cast to DWORD keeps the lower 32 bits
        // and the shift brings down the upper ones.
        later = FILETIME{DWORD(ticks), DWORD(ticks >> 32)};
        HANDLE h = CreateFileW(W(file).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // A null pointer leaves that time as it is, so only the write time changes here.
        ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &later));
        FILETIME read{};
        ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &read));
        CloseHandle(h);
        const auto s = RunProgram("stat", {"-c", "%y|%x", file}, 120000);
        ASSERT_TRUE(s.Ok()) << s.Describe();
        // The date tool works out the expected second on its own. For 1970-01-01 it prints 86400,
        // and for 1960 a negative number. Comparing seconds keeps zones and date formats out of
        // it.
        const auto r = RunProgram("date", {"-u", "-d", QStringLiteral("%1 UTC + 1 day").arg(date), "+%s"});
        const auto statSeconds = RunProgram("stat", {"-c", "%Y|%X", file});
        ASSERT_TRUE(r.Ok() && statSeconds.Ok());
        // The format puts the write time before the bar and the access time after it. The newline
        // at the end has to go, or the second part would never equal a trimmed number.
        const QList<QByteArray> both = statSeconds.Out.trimmed().split('|');
        EXPECT_EQ(both[0], r.Out.trimmed()) << date;   // write time moved
        // The access time still stands at the original date, so it has to differ from the date a
        // day later.
        EXPECT_NE(both[1], r.Out.trimmed()) << date;   // access time kept
        EXPECT_EQ(Utc(read), Utc(later));
    }
}

TEST_F(Files, AttributesOfFilesFoldersAndHiddenNames) {
    Put(P("plain.txt"), "abc");
    Put(P(".hidden"), "");
    QDir().mkdir(P("sub"));
    // NORMAL is reported only when no other attribute applies. That is why the hidden file and the
    // folder below give their own bit alone, without NORMAL beside it.
    EXPECT_EQ(GetFileAttributesW(W(P("plain.txt")).c_str()), DWORD(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(W(P(".hidden")).c_str()), DWORD(FILE_ATTRIBUTE_HIDDEN));
    // The slash at the end is part of the check: a folder named that way is still found.
    EXPECT_EQ(GetFileAttributesW(W(P("sub/")).c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesW(W(P("none/x")).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    ASSERT_TRUE(SetFileAttributesW(W(P("plain.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(W(P("plain.txt")).c_str()), DWORD(FILE_ATTRIBUTE_READONLY));
    // Root may write to a file whatever its mode bits say, so this only tells something for other
    // users.
    EXPECT_FALSE(QFileInfo(P("plain.txt")).isWritable() && ::geteuid() != 0);
    ASSERT_TRUE(SetFileAttributesW(W(P("plain.txt")).c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(W(P("plain.txt")).c_str()), DWORD(FILE_ATTRIBUTE_NORMAL));

    // Folders and files are told apart when deleting and creating.
    EXPECT_FALSE(DeleteFileW(W(P("sub")).c_str()));
    // A folder handed to DeleteFileW is refused as access denied, not as missing, and it has to
    // survive for the checks that follow.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(CreateDirectoryW(W(P("sub")).c_str(), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // The parent "a" does not exist, and missing parents are not created on the way.
    EXPECT_FALSE(CreateDirectoryW(W(P("a/b")).c_str(), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    // One entry is enough to make the removal of the folder fail. It has to be deleted before
    // RemoveDirectoryW can succeed at the end.
    Put(P("sub/x"), "");
    EXPECT_FALSE(RemoveDirectoryW(W(P("sub")).c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
    EXPECT_TRUE(DeleteFileW(W(P("sub/x")).c_str()));
    EXPECT_TRUE(RemoveDirectoryW(W(P("sub")).c_str()));
}

// Runs a whole search and gathers the names in a set, so the folder's order does not matter to the
// caller. Folders get a "/" appended to tell them from files. `error` receives the code of a
// search that found nothing, or else the code that ended the loop.
std::set<std::u16string> Find(const QString& pattern, DWORD* error = nullptr) {
    std::set<std::u16string> names;
    WIN32_FIND_DATAW data{};
    HANDLE h = FindFirstFileW(W(pattern).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
        if (error) *error = GetLastError();
        return names;
    }
    // FindFirstFileW has already filled `data` with the first record, so the body has to run once
    // before FindNextFileW is asked.
    do {
        std::u16string name(data.cFileName);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) name += u"/";
        names.insert(name);
    } while (FindNextFileW(h, &data));
    // Taken before FindClose, which could change the last error.
    if (error) *error = GetLastError();
    EXPECT_TRUE(FindClose(h));
    return names;
}

TEST_F(Files, SearchMasksWithoutCase) {
    Put(P("Clip.WEBM"), "12345");
    Put(P("song.mp3"), "");
    Put(P("noext"), "");
    QDir().mkdir(P("Folder.webm"));
    // The link points nowhere, so a search that lists only what it can follow would lose this
    // name.
    ASSERT_EQ(::symlink("missing-target", P("dangling.webm").toUtf8().constData()), 0);
    using S = std::set<std::u16string>;
    DWORD error = 0;
    // The mask "*.*" also takes names without a dot, such as "noext", and the two entries for the
    // folder itself and its parent.
    EXPECT_EQ(Find(P("*.*"), &error), (S{u"./", u"../", u"Clip.WEBM", u"song.mp3", u"noext", u"Folder.webm/", u"dangling.webm"}));
    EXPECT_EQ(error, DWORD(ERROR_NO_MORE_FILES));
    EXPECT_EQ(Find(P("*.webm")), (S{u"Clip.WEBM", u"Folder.webm/", u"dangling.webm"}));
    EXPECT_EQ(Find(P("s?ng.*")), (S{u"song.mp3"}));
    // An existing folder without a match gives the file error. Two lines on the folder is missing,
    // which gives the path error, although the set is empty in both cases.
    EXPECT_EQ(Find(P("*.flac"), &error), S{});
    EXPECT_EQ(error, DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Find(P("none/*.*"), &error), S{});
    EXPECT_EQ(error, DWORD(ERROR_PATH_NOT_FOUND));

    WIN32_FIND_DATAW data{};
    // A name without wildcards is a search too. It is asked for in lower case and comes back as
    // stored on disk, with the size of the five bytes written above.
    HANDLE h = FindFirstFileW(W(P("clip.webm")).c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(std::u16string(data.cFileName), u"Clip.WEBM");
    FindClose(h);
}

// A name whose bytes are not UTF-8 (Latin-1 here) comes back from a search, the current folder and a full
// path as the lone surrogate that carries the byte, and reaches the same file again.
TEST_F(Files, NamesNotUtf8ComeBackAsTheirBytes) {
    // The current folder is reported with its links resolved, so the path compared with it must be
    // resolved as well. Otherwise the test would fail wherever the temporary folder is reached
    // through a link.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    // The byte E9 is é in Latin-1. In UTF-8 it opens a three-byte sequence, and as nothing follows
    // it the name is not valid UTF-8.
    const QByteArray folder = QFile::encodeName(root) + "/caf\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    // The destructor also runs when an ASSERT leaves the test early, and before the fixture's own
    // folder is removed. The file goes first, because rmdir takes only empty folders.
    const struct TRemove { // the temporary folder's removal cannot name them
        QByteArray Folder;
        ~TRemove() {
            ::unlink((Folder + "/x.mp3").constData());
            ::rmdir(Folder.constData());
        }
    } remove{folder};
    // The byte E9 is carried as 0xDC00 + 0xE9 = 0xDCE9.
    const std::u16string odd = W(root) + u"/caf\xDCE9";
    WIN32_FIND_DATAW data{};
    HANDLE h = FindFirstFileW((W(root) + u"/caf*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), u"caf\xDCE9");
    FindClose(h);

    // The current folder belongs to the whole process. No check stands between the two folder
    // changes below, so a wrong name cannot leave later tests in a folder that is about to be
    // deleted.
    const QByteArray here = QFile::encodeName(QDir::currentPath());
    ASSERT_EQ(::chdir(folder.constData()), 0);
    char16_t buffer[512];
    // The length returned leaves out the terminator. The text is copied into `cwd` before the next
    // call writes into the same buffer.
    const std::u16string cwd(buffer, GetCurrentDirectoryW(512, buffer));
    // The relative name is completed with the current folder, so this has to run before the change
    // back.
    const std::u16string full(buffer, GetFullPathNameW(u"x.mp3", 512, buffer, nullptr));
    ASSERT_EQ(::chdir(here.constData()), 0);
    EXPECT_EQ(cwd, odd);
    EXPECT_EQ(full, odd + u"/x.mp3");
    h = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    struct stat st {};
    // Looks the file up by its raw bytes. It is found only if the surrogate was turned back into
    // the single byte E9 when the file was created.
    EXPECT_EQ(::stat((folder + "/x.mp3").constData(), &st), 0);
}

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
uint64_t Ticks(const FILETIME& f) { return uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime; }
// 11644473600 is the number of seconds from 1601 to 1970, so second 0 gives 116444736000000000.
// Nanoseconds are cut to whole steps of 100: 250 ns gives 2. It holds before 1970 too, because
// tv_nsec counts forward from a negative tv_sec.
uint64_t Ticks(const struct timespec& t) { return uint64_t((int64_t(t.tv_sec) + 11644473600) * 10000000 + t.tv_nsec / 100); }

// Every record of a search over a folder too big for one read of the kernel's entries: in the folder's own
// order, each described as stat describes it (a link by its target, a dangling one by itself).
TEST_F(Files, SearchRecordsMatchStatInFolderOrder) {
    QDir().mkdir(P("big"));
    const QString tail(100, QLatin1Char('x')); // 800 such names fill about 100 KB of entries
    // The sizes run from 0 to 6 bytes over and over, so a record that took its size from a
    // neighbouring entry would be noticed.
    for (int i = 0; i < 800; ++i) Put(P("big/%1 %2.webm").arg(i).arg(tail), QByteArray(i % 7, 'a'));
    Put(P("big/.hidden"), "hid");
    // link.mp3 below points to this file, so both records must show 4 bytes and the read-only
    // attribute.
    Put(P("big/locked.mp3"), "1234");
    ASSERT_EQ(::chmod(P("big/locked.mp3").toUtf8().constData(), 0444), 0);
    Put(P("big/Ünïcödé €.flac"), "");
    QDir().mkdir(P("big/sub"));
    ASSERT_EQ(::symlink("locked.mp3", P("big/link.mp3").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink("missing", P("big/dangling").toUtf8().constData()), 0);

    const QByteArray folder = P("big").toUtf8();
    std::vector<std::string> order; // also settles the folder's access time before either side reads it
    DIR* d = ::opendir(folder.constData());
    ASSERT_NE(d, nullptr);
    while (dirent* e = ::readdir(d)) order.push_back(e->d_name);
    ::closedir(d);

    WIN32_FIND_DATAW data{};
    HANDLE h = FindFirstFileW(W(P("big/*.*")).c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    size_t i = 0;
    do {
        // Stops the test if the search gives more records than readdir did, before `order` is read
        // past its end.
        ASSERT_LT(i, order.size());
        const std::string& name = order[i++];
        EXPECT_EQ(QString::fromStdU16String(data.cFileName).toStdString(), name);
        struct stat st {};
        const std::string full = folder.toStdString() + "/" + name;
        // stat follows links, so link.mp3 is described by its target. It fails for a link that
        // points nowhere, and lstat then describes the link itself.
        const bool itself = ::stat(full.c_str(), &st) != 0; // a dangling link, described by itself
        if (itself) ASSERT_EQ(::lstat(full.c_str(), &st), 0) << name;
        DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
        // Only the owner's write bit of the mode counts, not whether this process could write, so
        // the expectation is the same for root.
        if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
        // The entries "." and ".." begin with a dot as well but do not count as hidden.
        if (name[0] == '.' && name != "." && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
        EXPECT_EQ(data.dwFileAttributes, attributes ? attributes : DWORD(FILE_ATTRIBUTE_NORMAL)) << name;
        // Folders have a size of their own in stat, but the search reports 0 for them.
        EXPECT_EQ(uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow, S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size))
            << name;
        EXPECT_EQ(Ticks(data.ftLastWriteTime), Ticks(st.st_mtim)) << name;
        // Following a link reads it, which may set its own access time anew between the two looks.
        if (!itself) EXPECT_EQ(Ticks(data.ftLastAccessTime), Ticks(st.st_atim)) << name;
        // The creation time is expected to be the time of the last write, not the one of the last
        // status change.
        EXPECT_EQ(Ticks(data.ftCreationTime), Ticks(st.st_mtim)) << name;
    } while (FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    // Together with the check inside the loop this proves equal counts: a search that stopped
    // after the first batch of entries would end with `i` too small.
    EXPECT_EQ(i, order.size());
    EXPECT_TRUE(FindClose(h));
}

TEST(Times, CalendarConversions) {
    struct Case {
        SYSTEMTIME s;
        uint64_t ticks;
    };
    // wDayOfWeek: 0 = Sunday.
    const Case cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},
        {{2000, 2, 2, 29, 12, 30, 15, 250}, 125963010152500000ULL},
        {{1960, 5, 0, 1, 12, 34, 56, 0}, 113393540960000000ULL},
    };
    // Each date goes to ticks and back. The whole structure is compared, so the day of the week
    // has to be worked out from the date as well. The third case ends in 15 s and 250 ms, which is
    // the 152500000 at the end of its tick count.
    for (const Case& c : cases) {
        FILETIME f{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.s, &f)) << c.s.wYear;
        EXPECT_EQ(uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime, c.ticks) << c.s.wYear;
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&f, &back));
        EXPECT_EQ(std::memcmp(&back, &c.s, sizeof back), 0) << c.s.wYear << " day of week " << back.wDayOfWeek;
    }
    // Each one breaks a single rule: 1900 is no leap year, 1600 lies before the first year a
    // FILETIME can count from, there is no month 13, and hours end at 23.
    for (SYSTEMTIME bad : {SYSTEMTIME{1900, 2, 0, 29, 0, 0, 0, 0}, SYSTEMTIME{1600, 12, 0, 31, 0, 0, 0, 0},
                           SYSTEMTIME{2001, 13, 0, 1, 0, 0, 0, 0}, SYSTEMTIME{2001, 1, 0, 1, 24, 0, 0, 0}}) {
        FILETIME f{};
        EXPECT_FALSE(SystemTimeToFileTime(&bad, &f)) << bad.wYear << "-" << bad.wMonth;
    }
    // DOS dates: 2019-06-15 10:20:30.
    FILETIME dos{};
    // The DOS year counts from 1980, so 2019 is 39. Seconds are stored halved, so 15 stands for
    // 30. An odd second could not come back unchanged from this format, an even one does.
    ASSERT_TRUE(DosDateTimeToFileTime(WORD((39 << 9) | (6 << 5) | 15), WORD((10 << 11) | (20 << 5) | 15), &dos));
    EXPECT_EQ(Utc(dos), "2019-06-15 10:20:30");
    WORD date = 0, time = 0;
    ASSERT_TRUE(FileTimeToDosDateTime(&dos, &date, &time));
    EXPECT_EQ(date, WORD((39 << 9) | (6 << 5) | 15));
    EXPECT_EQ(time, WORD((10 << 11) | (20 << 5) | 15));
}

// Sets TZ for one scope and puts it back, also when an assertion ends the test early.
struct Zone {
    // Members are initialised in this order before the constructor's body runs, so the old value
    // is read and copied before Set replaces it.
    const char* saved = std::getenv("TZ");
    // A copy is needed, because setenv may overwrite or free the text that getenv pointed to.
    std::string keep = saved ? saved : "";
    explicit Zone(const char* name) { Set(name); }
    // tzset makes the C library take up the new value. Without it the local time functions could
    // go on with the zone read before.
    void Set(const char* name) {
        setenv("TZ", name, 1);
        tzset();
    }
    ~Zone() {
        // `saved` serves only as a flag here and the text comes from the copy. A variable that was
        // not set is removed again, since an empty TZ means something else than none.
        if (saved) setenv("TZ", keep.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
};

TEST(Times, LocalTimeFollowsTheZoneOfTheDate) {
    struct Case {
        const char* zone;
        // In minutes, with UTC = local time + bias. Berlin has -60, so 12:00 UTC is 13:00 in
        // winter; in summer the daylight bias is added, -120 in all, which gives 14:00. New York
        // has 300 and then 240: 7:00 and 8:00.
        LONG bias, daylightBias;
        // The hours are local times before each change, so Berlin's summer time starts at 2 and
        // ends at 3.
        WORD startMonth, startDay, startHour, endMonth, endDay, endHour; // rules: n-th Sunday, 5 = last
        int winterHour, summerHour; // local hour of 12:00 UTC on 15 January and 15 July
    };
    const Case cases[] = {
        {"Europe/Berlin", -60, -60, 3, 5, 2, 10, 5, 3, 13, 14},
        {"America/New_York", 300, -60, 3, 2, 2, 11, 1, 2, 7, 8},
        {"Australia/Sydney", -600, -60, 10, 1, 2, 4, 1, 3, 23, 22}, // summer in January
        {"Asia/Tokyo", -540, 0, 0, 0, 0, 0, 0, 0, 21, 21},          // no summer time
    };
    for (const Case& c : cases)
        if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + c.zone)) GTEST_SKIP() << "no zone data for " << c.zone;
    // One guard lives through the whole test while Set switches the zones, so the value from
    // before the test comes back once at the end.
    Zone zone("UTC");
    for (const Case& c : cases) {
        zone.Set(c.zone);
        TIME_ZONE_INFORMATION tz{};
        // The result tells which half of the year it is at the moment of the run, so only failure
        // can be ruled out here.
        EXPECT_NE(GetTimeZoneInformation(&tz), TIME_ZONE_ID_INVALID) << c.zone;
        EXPECT_EQ(tz.Bias, c.bias) << c.zone;
        EXPECT_EQ(tz.DaylightBias, c.daylightBias) << c.zone;
        EXPECT_EQ(tz.DaylightDate.wMonth, c.startMonth) << c.zone;
        EXPECT_EQ(tz.DaylightDate.wDay, c.startDay) << c.zone;
        EXPECT_EQ(tz.DaylightDate.wHour, c.startHour) << c.zone;
        EXPECT_EQ(tz.StandardDate.wMonth, c.endMonth) << c.zone;
        EXPECT_EQ(tz.StandardDate.wDay, c.endDay) << c.zone;
        EXPECT_EQ(tz.StandardDate.wHour, c.endHour) << c.zone;
        // A zone without summer time has a start month of 0, and its change dates then carry no
        // weekday to check.
        if (c.startMonth) {
            EXPECT_EQ(tz.DaylightDate.wDayOfWeek, 0) << c.zone;
            EXPECT_EQ(tz.StandardDate.wDayOfWeek, 0) << c.zone;
        }
        // The system's data and the zone's own rules agree on a date in each half of the year.
        SYSTEMTIME winter{2020, 1, 0, 15, 12, 0, 0, 0}, summer{2020, 7, 0, 15, 12, 0, 0, 0}, local{};
        // A null pointer asks for the current zone, which follows TZ; `&tz` uses the rules just
        // read. The list needs its type written out, because nullptr and the address have
        // different types.
        for (const TIME_ZONE_INFORMATION* given : std::initializer_list<const TIME_ZONE_INFORMATION*>{nullptr, &tz}) {
            ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(given, &winter, &local));
            EXPECT_EQ(local.wHour, c.winterHour) << c.zone << (given ? " rules" : " data");
            ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(given, &summer, &local));
            EXPECT_EQ(local.wHour, c.summerHour) << c.zone << (given ? " rules" : " data");
        }
    }
    // Either side of the spring change in Berlin, 2021-03-28 01:00 UTC, by the rules.
    zone.Set("Europe/Berlin");
    TIME_ZONE_INFORMATION tz{};
    GetTimeZoneInformation(&tz);
    // Summer time starts at 2:00 local time, which is 01:00 UTC. One second earlier it is
    // 01:59:59, and on the change it is 03:00:00: the hour 2 does not occur.
    SYSTEMTIME before{2021, 3, 0, 28, 0, 59, 59, 0}, after{2021, 3, 0, 28, 1, 0, 0, 0}, local{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&tz, &before, &local));
    EXPECT_EQ(local.wHour, 1);
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&tz, &after, &local));
    EXPECT_EQ(local.wHour, 3);
}

TEST(Paths, FullPathsAndBuffers) {
    char16_t buffer[512];
    LPWSTR part = nullptr;
    struct Case {
        const char16_t* in;
        const char16_t* out;
        const char16_t* part;
    };
    // A path that ends in a slash, or in ".." and so names a folder, has no file part: the pointer
    // comes back null. Going up from the root stays at the root.
    for (const Case& c : {Case{u"/a/./b/../c.mp3", u"/a/c.mp3", u"c.mp3"}, Case{u"/a/b/", u"/a/b/", nullptr},
                          Case{u"/..", u"/", nullptr}, Case{u"/a/b/..", u"/a/", nullptr}}) {
        ASSERT_EQ(GetFullPathNameW(c.in, 512, buffer, &part), std::char_traits<char16_t>::length(c.out));
        EXPECT_EQ(std::u16string(buffer), c.out);
        EXPECT_EQ(part ? std::u16string(part) : std::u16string(u"<none>"), c.part ? c.part : u"<none>");
    }
    // Without a buffer the call gives the size needed, terminator included. With enough room it
    // gives the length without it, hence `needed - 1` below.
    const DWORD needed = GetFullPathNameW(u"relative", 0, nullptr, nullptr);
    ASSERT_EQ(GetCurrentDirectoryW(512, buffer) + 10, needed); // cwd + "/relative" + terminator
    EXPECT_EQ(GetFullPathNameW(u"relative", 512, buffer, nullptr), needed - 1);
    EXPECT_TRUE(std::u16string(buffer).ends_with(u"/relative"));

    const char* saved = std::getenv("TMPDIR");
    const std::string keep = saved ? saved : "";
    setenv("TMPDIR", "/var/tmp", 1);
    // "/var/tmp" has 8 characters, and the slash added at the end makes 9. The checks up to the
    // restoring of TMPDIR are EXPECTs, so a failure does not leave the changed value behind.
    EXPECT_EQ(GetTempPathW(512, buffer), 9u);
    EXPECT_EQ(std::u16string(buffer), u"/var/tmp/");
    EXPECT_EQ(GetTempPathW(5, buffer), 10u); // the size needed, terminator included
    if (saved) setenv("TMPDIR", keep.c_str(), 1);
    else unsetenv("TMPDIR");

    ASSERT_GT(GetModuleFileNameW(nullptr, buffer, 512), 0u);
    EXPECT_TRUE(std::u16string(buffer).ends_with(u"/kernel32_files_tests"));
    // The result equals the size of the buffer, which is how a caller notices the cut. Only 3
    // characters fit beside the terminator.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 4), 4u); // cut, and terminated
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::char_traits<char16_t>::length(buffer), 3u);
}

TEST(System, CriticalSectionsNestAndExclude) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // The section now counts two entries of this thread, which is why it is left twice before
    // another thread can have it.
    EXPECT_TRUE(TryEnterCriticalSection(&cs)); // the owner enters again
    bool other = true;
    // The try has to come from another thread, since the owner would simply enter again. Joining
    // at once makes `other` ready to read and keeps the two threads from touching it together.
    std::thread([&] { other = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(other);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        other = TryEnterCriticalSection(&cs);
        // Only the thread that entered can leave, and the section has to be free before it is
        // deleted.
        if (other) LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(other);
    DeleteCriticalSection(&cs);

    LONG count = 5;
    EXPECT_EQ(InterlockedIncrement(&count), 6);
    EXPECT_EQ(InterlockedDecrement(&count), 5);
    // The exchanges return the value from before, unlike the increment and the decrement above,
    // which return the new one.
    EXPECT_EQ(InterlockedExchange(&count, 9), 5);
    EXPECT_EQ(InterlockedCompareExchange(&count, 1, 8), 9); // no match, unchanged
    EXPECT_EQ(count, 9);

    OSVERSIONINFOW v{};
    EXPECT_FALSE(GetVersionExW(&v)); // the size must be set
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExW(&v));
    EXPECT_EQ(v.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    EXPECT_GE(v.dwMajorVersion, 6u);
}

} // namespace

// Names travel between UTF-16 and the system's bytes: each stray byte as U+DC00 + the byte, the rest as
// strict UTF-8. The edges: the last two-byte lead, a sequence cut by the end of the range read (never
// finished from the bytes after it), and surrogate pairs, the lowest one included.
TEST(Names, BytesAndSurrogatesAtTheEdgesOfTheMapping) {
    const char bytes[] = "\xDF\xBF\xC3\xA9";
    EXPECT_EQ(winkernel::Utf8ToUtf16(bytes, 2), u"\u07FF");
    // Only the lead byte C3 is in the range, although A9 follows in memory. It counts as a stray
    // byte, 0xDC00 + 0xC3, where the next line reads both as é.
    EXPECT_EQ(winkernel::Utf8ToUtf16(bytes + 2, 1), u"\xDCC3");
    EXPECT_EQ(winkernel::Utf8ToUtf16(bytes + 2, 2), u"\u00E9");
    const char16_t pair[] = u"a\xD83D\xDE00";
    // The two units join to U+1F600, four bytes in UTF-8. With a length of 2 the pair is cut, and
    // the high half alone is written as the three bytes of its own value.
    EXPECT_EQ(winkernel::Utf16ToUtf8(pair, 3), "a\xF0\x9F\x98\x80");
    EXPECT_EQ(winkernel::Utf16ToUtf8(pair, 2), "a\xED\xA0\xBD");
    // The lower half is the very base of the stray-byte mapping, so the pair has to be recognised
    // before a unit is taken for a carried byte.
    EXPECT_EQ(winkernel::Utf16ToUtf8(std::u16string(u"\xD800\xDC00")), "\xF0\x90\x80\x80");
    EXPECT_EQ(winkernel::Utf8ToUtf16(std::string("\xF0\x90\x80\x80")), u"\xD800\xDC00");
}
