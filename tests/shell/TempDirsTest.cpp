// The program's temporary folders name their owner; a start removes those whose owner is gone, and only
// those.
#include "app/shell/TempDirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "rtl/Files.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::TempDir;

// A pid that no process has now: a child that has ended and been reaped.
long EndedPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return long(child);
}

TEST(TempDirs, AStartRemovesTheFoldersWhoseOwnerIsGone) {
    TempDir dir;
    const QString root = dir.QPath() + u'/';
    const QString self = shell::OwnerText(long(::getpid()));
    ASSERT_FALSE(self.isEmpty());
    struct Case {
        QString name;
        QByteArray owner; // empty: no owner file
        bool removed;
    } cases[] = {
        {"tunewright-live00", self.toLatin1() + "\n", false},
        {"tunewright-ended0", QByteArray::number(qlonglong(EndedPid())) + " 12345\n", true},
        // This process's pid with another start time: the pid was used again, the owner is gone.
        {"tunewright-reused", QByteArray::number(qlonglong(::getpid())) + " 1\n", true},
        {"tunewright-nownr0", {}, false},
        {"tunewright-junk00", "x y\n", false},
        {"tunewright-pid000", "0 12345\n", false}, // no process is 0: no owner named
        {"otherprog-ended0", QByteArray::number(qlonglong(EndedPid())) + " 12345\n", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(QDir().mkpath(root + c.name + "/sub"));
        dir.Write(c.name + "/sub/part.mp3", "x");
        if (!c.owner.isEmpty()) dir.Write(c.name + "/owner", c.owner);
    }
    // A link of the pattern's name to a dead owner's folder elsewhere: neither it nor its target goes.
    TempDir elsewhere;
    QDir().mkpath(elsewhere.QFile("target"));
    elsewhere.Write("target/owner", QByteArray::number(qlonglong(EndedPid())) + " 12345\n");
    ASSERT_TRUE(QFile::link(elsewhere.QFile("target"), root + "tunewright-link00"));

    EXPECT_EQ(shell::RemoveOrphanedTempDirs(root), 2);
    for (const Case& c : cases) EXPECT_EQ(QFile::exists(root + c.name), !c.removed) << c.name.toStdString();
    EXPECT_TRUE(QFile::exists(elsewhere.QFile("target/owner")));
    EXPECT_TRUE(QFileInfo(root + "tunewright-link00").isSymLink());
}

// A $TMPDIR whose name is not UTF-8 (Latin-1 "café"): the owner is written there, and a dead owner's
// folder goes with all it holds.
TEST(TempDirs, ARootWhoseNameIsNotUtf8IsSearchedAndCleared) {
    TempDir dir;
    const QByteArray root = QFile::encodeName(dir.QPath()) + "/caf\xE9/";
    const QByteArray mine = root + "tunewright-mine00", dead = root + "tunewright-dead00";
    for (const QByteArray& folder : {root, mine, dead, dead + "/sub"}) ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    ASSERT_TRUE(shell::MarkTempDirOwner(rtl::FromNative(mine)));
    const QByteArray gone = QByteArray::number(qlonglong(EndedPid())) + " 12345\n";
    for (const QByteArray& file : {dead + "/owner", dead + "/sub/part.mp3"}) {
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, gone.constData(), size_t(gone.size())), gone.size());
        ::close(fd);
    }
    EXPECT_EQ(shell::RemoveOrphanedTempDirs(rtl::FromNative(root)), 1);
    struct stat st {};
    EXPECT_EQ(::stat((mine + "/owner").constData(), &st), 0);
    EXPECT_NE(::stat(dead.constData(), &st), 0);
    // The close's own removal, by the same bytes.
    EXPECT_TRUE(shell::RemoveFolderTree(rtl::FromNative(mine)));
    EXPECT_NE(::stat(mine.constData(), &st), 0);
    EXPECT_EQ(::stat(root.constData(), &st), 0);
}

TEST(TempDirs, TheOwnerFileNamesThisProcessOnce) {
    TempDir dir;
    ASSERT_TRUE(shell::MarkTempDirOwner(dir.QPath()));
    EXPECT_EQ(testing_support::ReadFileBytes(dir.QFile("owner")), shell::OwnerText(long(::getpid())).toLatin1() + "\n");
    EXPECT_FALSE(shell::MarkTempDirOwner(dir.QPath())) << "an owner file is never written over";
    // A disk that takes nothing (a file size limit stands for it): the owner is not written, and it says so.
    TempDir full;
    bool marked = true;
    testing_support::WithFileSizeLimit(0, [&] { marked = shell::MarkTempDirOwner(full.QPath()); });
    EXPECT_FALSE(marked);
    // The start time is what tells a pid used again: a child's differs from this process's.
    const long child = EndedPid();
    EXPECT_TRUE(shell::OwnerText(child).isEmpty());
    EXPECT_TRUE(shell::OwnerText(long(::getpid())).startsWith(QString::number(::getpid()) + u' '));
}

} // namespace
