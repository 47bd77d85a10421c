// tests/base/WinFileSystemTest.cpp: the user's folders, whatever their length.
#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

#include "base/WinFileSystem.h"
#include "tests/support/TempDir.h"

namespace {

// Looks up special folders first as the current user has them, then from a user-dirs.dirs written
// to a temporary XDG_CONFIG_HOME, which is put back afterwards.
TEST(SpecialFolders, FollowTheXdgFoldersOrGiveTheDefault) {
    EXPECT_EQ(base::GetSpecialFolderPath(999, "fallback"), "fallback");
    EXPECT_FALSE(base::GetSpecialFolderPath(base::CSIDL_MYMUSIC, "").isEmpty());
    EXPECT_EQ(base::GetDesktopDir(), base::GetSpecialFolderPath(base::CSIDL_DESKTOPDIRECTORY, ""));
}

// A folder just below, at and above the first buffer's 1024 characters comes whole.
TEST(SpecialFolders, LongFoldersAreNotCut) {
    testing_support::TempDir Dir;
    const QByteArray Saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", Dir.QPath().toUtf8());
    for (int Length : {1023, 1024, 5000}) {
        // The slash counts towards Length: 1023 gives '/' and 1022 letters. The test does not
        // create the folder; only its name has to come back.
        const QString Music = u'/' + QString(Length - 1, u'm');
        Dir.Write(QStringLiteral("user-dirs.dirs"), "XDG_MUSIC_DIR=\"" + Music.toUtf8() + "\"\n");
        EXPECT_EQ(base::GetSpecialFolderPath(base::CSIDL_MYMUSIC, "default"), Music) << Length;
    }
    // A null array means the variable was unset before, so it is removed rather than set to
    // nothing.
    if (Saved.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", Saved);
}

} // namespace
