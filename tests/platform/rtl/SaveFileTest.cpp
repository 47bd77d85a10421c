// Files replaced by their names' bytes through a temporary file.
#include "rtl/SaveFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "rtl/Files.h"
#include "rtl/SysUtils.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/support/WithoutOverrides.h"

namespace {

using testing_support::TempDir;

QString NameOf(const TempDir& Dir, const char* Leaf) {
    return rtl::FromNative(QByteArray::fromStdString(Dir.File(Leaf).string()));
}

// Every entry of the folder, whatever its name.
size_t EntriesIn(const TempDir& Dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Dir.Path())) ++n;
    return n;
}

QByteArray BytesAt(const std::filesystem::path& Path) {
    return testing_support::ReadFileBytes(rtl::FromNative(QByteArray::fromStdString(Path.string())));
}

// A name that is not UTF-8 is written under its own bytes, and a text's carried bytes as those bytes.
TEST(ReplaceFileBytes, WritesANameAndATextByTheirBytes) {
    TempDir dir;
    const QString name = NameOf(dir, "caf\xE9.txt");
    rtl::SaveTextKeepingBytes(name, rtl::FromNative(QByteArray("a\xE9 \xC3\xA9\r\n")));
    EXPECT_EQ(BytesAt(dir.File("caf\xE9.txt")), QByteArray("\xEF\xBB\xBF" "a\xE9 \xC3\xA9\r\n"));
    EXPECT_EQ(EntriesIn(dir), 1u);
    rtl::ReplaceFileBytes(name, "new");
    EXPECT_EQ(BytesAt(dir.File("caf\xE9.txt")), "new");
}

// The old file's mode stays; a link keeps being a link and its target gets the content.
TEST(ReplaceFileBytes, KeepsTheModeAndFollowsALink) {
    TempDir dir;
    const QString target = dir.Write("target.txt", "old");
    ASSERT_EQ(::chmod(target.toUtf8().constData(), 0640), 0);
    std::filesystem::create_symlink(dir.File("target.txt"), dir.File("link.txt"));
    rtl::ReplaceFileBytes(dir.QFile("link.txt"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.txt")));
    EXPECT_EQ(testing_support::ReadFileBytes(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A folder that takes no new file: a file there that may be written is written in place, longer or
// shorter than it was; a new one cannot be made. A write that fails half-way (the file may not grow)
// leaves the old bytes as they were, never an emptied or half-written file.
TEST(ReplaceFileBytes, InAFolderThatTakesNoNewFileWritesInPlace) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("in"));
    const QString file = dir.Write("in/kept.txt", "old bytes, 21 of them");
    ASSERT_EQ(::chmod(dir.File("in").c_str(), 0555), 0);
    const bool ran = testing_support::WithoutPermissionOverrides([&] {
        testing_support::WithFileSizeLimit(21, [&] {
            EXPECT_THROW(rtl::ReplaceFileBytes(file, QByteArray(64, 'x')), rtl::EWriteError);
        });
        EXPECT_EQ(testing_support::ReadFileBytes(file), "old bytes, 21 of them");
        for (const QByteArray& bytes : {QByteArray("longer than the old bytes were"), QByteArray("short"), QByteArray()}) {
            rtl::ReplaceFileBytes(file, bytes);
            EXPECT_EQ(testing_support::ReadFileBytes(file), bytes);
        }
        EXPECT_THROW(rtl::ReplaceFileBytes(dir.QFile("in/new.txt"), "x"), rtl::EFCreateError);
    });
    ::chmod(dir.File("in").c_str(), 0755);
    if (!ran) GTEST_SKIP() << "this thread cannot give up the superuser's way past permissions";
}

// Failures raise and leave the old file whole, with no temporary behind.
TEST(ReplaceFileBytes, FailuresRaiseAndLeaveTheOldFile) {
    TempDir dir;
    EXPECT_THROW(rtl::ReplaceFileBytes(dir.QFile("no/such/folder/x.txt"), "x"), rtl::EFCreateError);
    EXPECT_THROW(rtl::ReplaceFileBytes(QString(), "x"), rtl::EFCreateError);
    EXPECT_THROW(rtl::ReplaceFileBytes(dir.QPath(), "x"), rtl::EFCreateError); // a folder
    const QString path = dir.Write("keep.txt", "old");
    testing_support::WithFileSizeLimit(16, [&] {
        EXPECT_THROW(rtl::ReplaceFileBytes(path, QByteArray(64, 'x')), rtl::EWriteError);
    });
    EXPECT_EQ(testing_support::ReadFileBytes(path), "old");
    EXPECT_EQ(EntriesIn(dir), 1u);
}

// A name of up to the folder's limit is saved however long: the temporary name beside it is cut to fit,
// where a character begins. A name past the limit fails, the old files whole, nothing left behind.
TEST(ReplaceFileBytes, NamesUpToTheFoldersLimitAreSaved) {
    TempDir dir;
    const QByteArray euro("\xE2\x82\xAC"); // three bytes
    struct Case {
        QByteArray leaf;
        bool saved;
    } cases[] = {
        {QByteArray(244, 'a') + ".txt", true},     {QByteArray(251, 'b') + ".txt", true},
        {"ab" + euro.repeated(83) + ".txt", true}, {"c" + euro.repeated(83) + ".txt", true}, // 254 bytes
        {QByteArray(252, 'd') + ".txt", false},
    };
    size_t entries = 0;
    for (const Case& c : cases) {
        const QByteArray path = QByteArray::fromStdString(dir.Path().string()) + '/' + c.leaf;
        const QString name = rtl::FromNative(path);
        if (!c.saved) {
            EXPECT_THROW(rtl::ReplaceFileBytes(name, "x"), rtl::EStreamError) << c.leaf.size();
            EXPECT_EQ(EntriesIn(dir), entries);
            continue;
        }
        rtl::ReplaceFileBytes(name, "old");
        rtl::SaveTextKeepingBytes(name, "new"); // over the old file
        EXPECT_EQ(BytesAt(path.toStdString()), "\xEF\xBB\xBFnew") << c.leaf.size();
        EXPECT_EQ(EntriesIn(dir), ++entries) << c.leaf.size();
        // The temporary name's room: within the limit with the suffix, cut where a character begins.
        for (const int extra : {7, 16}) {
            const QByteArray fitted =
                rtl::FitNameForExtra(path.left(path.lastIndexOf('/') + 1) + '.' + c.leaf, extra);
            const QByteArray leaf = fitted.mid(fitted.lastIndexOf('/') + 1);
            EXPECT_LE(leaf.size() + extra, 255) << c.leaf.size();
            EXPECT_GE(leaf.size() + extra, 253) << c.leaf.size();
            EXPECT_TRUE((c.leaf + ".").startsWith(leaf.mid(1)) && leaf.startsWith('.'));
            EXPECT_EQ(rtl::Native(QString::fromUtf8(leaf)), leaf) << "cut within a character";
        }
    }
    const QByteArray shortName = QByteArray::fromStdString(dir.Path().string()) + "/.short";
    EXPECT_EQ(rtl::FitNameForExtra(shortName, 7), shortName);
}

// Another open of a file's lock file, its own open file description, holding the lock until closed.
class TLockHolder {
public:
    explicit TLockHolder(const std::filesystem::path& LockFile)
        : FFd(::open(LockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644)) {}
    ~TLockHolder() { Release(); }
    bool Lock() { return FFd >= 0 && ::flock(FFd, LOCK_EX | LOCK_NB) == 0; }
    void Release() {
        if (FFd >= 0) ::close(FFd);
        FFd = -1;
    }

private:
    int FFd;
};

// The lock's clock replaced while the test runs.
struct TClockOverride {
    explicit TClockOverride(std::function<int64_t()> Now) { rtl::SetFileLockClock(std::move(Now)); }
    ~TClockOverride() { rtl::SetFileLockClock({}); }
};

// A lock another copy keeps is waited for ten seconds, then given up: the save goes on unlocked and writes
// the file whole, the other copy's lock and its lock file stay, and once it lets go the lock is had at once.
TEST(FileLock, GivesUpAfterTenSecondsAndTheSaveGoesOn) {
    TempDir dir;
    const QString file = dir.Write("s.ini", "old");
    TLockHolder holder(dir.File(".s.ini.lock"));
    ASSERT_TRUE(holder.Lock());
    std::vector<int64_t> readings; // a quarter of a second passes at each look at the clock
    {
        const TClockOverride clock([&] { return readings.emplace_back(int64_t(readings.size()) * 250); });
        const rtl::TFileLock lock(file);
        EXPECT_FALSE(lock.Held());
        rtl::ReplaceFileBytes(file, "new");
    }
    ASSERT_FALSE(readings.empty());
    EXPECT_EQ(readings.back(), 10000) << "given up when ten seconds were up, neither before nor after";
    EXPECT_EQ(BytesAt(dir.File("s.ini")), "new");
    EXPECT_TRUE(std::filesystem::exists(dir.File(".s.ini.lock")));
    EXPECT_FALSE(TLockHolder(dir.File(".s.ini.lock")).Lock()) << "the other copy's lock holds";
    holder.Release();
    int64_t now = 0; // the wait is over at the second look: only a free lock is had
    const TClockOverride late([&] { return std::exchange(now, 20000); });
    EXPECT_TRUE(rtl::TFileLock(file).Held());
}

// A folder that takes no new file takes no lock file either: the settings file itself is locked, so two
// copies closing there still take turns.
TEST(FileLock, InAFolderThatTakesNoLockFileTheFileItselfIsLocked) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("in"));
    const QString file = dir.Write("in/s.ini", "old");
    ASSERT_EQ(::chmod(dir.File("in").c_str(), 0555), 0);
    const bool ran = testing_support::WithoutPermissionOverrides([&] {
        const rtl::TFileLock lock(file);
        EXPECT_TRUE(lock.Held());
        EXPECT_FALSE(std::filesystem::exists(dir.File("in/.s.ini.lock")));
        EXPECT_FALSE(TLockHolder(dir.File("in/s.ini")).Lock()) << "another copy got the file while it was locked";
    });
    ::chmod(dir.File("in").c_str(), 0755);
    if (!ran) GTEST_SKIP() << "this thread cannot give up the superuser's way past permissions";
}

std::atomic<int> SignalsCaught{0};

// A signal delivered to the waiting thread (its handler without SA_RESTART) wakes the wait, which goes on:
// the lock is had when the other copy lets go, however many signals came meanwhile. The wait's clock stands
// still, so only the other copy's release ends it; that comes after more signals than the wait has pauses
// (a wait that counted each pause cut short as a whole one gave up first).
TEST(FileLock, ASignalDuringTheWaitOnlyWakesIt) {
    TempDir dir;
    const QString file = dir.Write("s.ini", "old");
    TLockHolder holder(dir.File(".s.ini.lock"));
    ASSERT_TRUE(holder.Lock());
    struct sigaction caught {}, old {};
    caught.sa_handler = [](int) { ++SignalsCaught; };
    sigemptyset(&caught.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &caught, &old), 0);
    SignalsCaught = 0;
    const TClockOverride still([] { return int64_t(0); });
    std::atomic<bool> done{false}, held{false};
    std::thread waiter([&] {
        const rtl::TFileLock lock(file, 5000); // 500 pauses of 10 ms
        held = lock.Held();
        done = true;
    });
    const auto start = std::chrono::steady_clock::now();
    while (!done) {
        ::pthread_kill(waiter.native_handle(), SIGUSR1);
        // (a wait that never notices the signals is let go of after a minute, and fails below)
        if (SignalsCaught >= 1000 || std::chrono::steady_clock::now() - start > std::chrono::minutes(1)) holder.Release();
        std::this_thread::sleep_for(std::chrono::microseconds(200)); // the signals' pace
    }
    waiter.join();
    ::sigaction(SIGUSR1, &old, nullptr);
    EXPECT_TRUE(held) << "gave up after " << SignalsCaught << " signals";
    EXPECT_GT(SignalsCaught, 0);
}

} // namespace
