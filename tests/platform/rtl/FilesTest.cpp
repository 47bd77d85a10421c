/*
 * Runs the name, folder, search, date and command-line routines declared in rtl/Files.h against
 * real files, mostly inside a TempDir, and compares their results with fixed values. Expected
 * failures take several forms: false, -1, an EInOutError, an errno value or a small Windows-style
 * code, depending on the routine. Links, permissions and current folders are set up with plain
 * system calls, so the checks do not lean on the routines under test alone. The current folder,
 * the locale, LANGUAGE and the stored parameters belong to the whole process, so tests that change
 * them put them back or clear them at the end.
 */
#include "rtl/Files.h"
#include "rtl/DateUtils.h"

#include "tests/support/Locales.h"
#include "tests/support/TempDir.h"

#include <QSet>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace rtl;
using testing_support::TempDir;

// One path and the five results expected for it. The drive has no field because the test expects
// an empty one for every row.
struct NameCase {
    const char* path;
    const char* filePath;
    const char* fileDir;
    const char* fileName;
    const char* fileExt;
    const char* changedToMp3;
};

class FileNameParts : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameParts, SplitLikeTheRuntimeLibrary) {
    const auto& c = GetParam();
    const QString path = QString::fromUtf8(c.path);
    EXPECT_EQ(ExtractFilePath(path), QString::fromUtf8(c.filePath));
    EXPECT_EQ(ExtractFileDir(path), QString::fromUtf8(c.fileDir));
    EXPECT_EQ(ExtractFileName(path), QString::fromUtf8(c.fileName));
    EXPECT_EQ(ExtractFileExt(path), QString::fromUtf8(c.fileExt));
    EXPECT_EQ(ChangeFileExt(path, QStringLiteral(".mp3")), QString::fromUtf8(c.changedToMp3));
    EXPECT_EQ(ExtractFileDrive(path), QString());
}

// The last dot alone starts the extension: "clip.webm.part" gives ".part", and changing it leaves
// "clip.webm.mp3". A dot in a folder name does not count, and a name such as ".mp3" is extension
// from its first character. ExtractFileDir drops one closing slash ("/music/" to "/music"), but
// keeps the root "/" and a doubled "a//" whole.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileNameParts,
    ::testing::Values(
        NameCase{"/music/clip.webm", "/music/", "/music", "clip.webm", ".webm", "/music/clip.mp3"},
        NameCase{"/music/clip.webm.part", "/music/", "/music", "clip.webm.part", ".part", "/music/clip.webm.mp3"},
        NameCase{"/my.folder/clip", "/my.folder/", "/my.folder", "clip", "", "/my.folder/clip.mp3"},
        NameCase{"/home/u/.mp3", "/home/u/", "/home/u", ".mp3", ".mp3", "/home/u/.mp3"},
        NameCase{"clip.", "", "", "clip.", ".", "clip.mp3"},
        NameCase{"/clip.flv", "/", "/", "clip.flv", ".flv", "/clip.mp3"},
        NameCase{"a//b.ogg", "a//", "a//", "b.ogg", ".ogg", "a//b.mp3"},
        NameCase{"/music/", "/music/", "/music", "", "", "/music/.mp3"},
        NameCase{"", "", "", "", "", ".mp3"}));

// A name's bytes as the system gives them: UTF-8 where they are strict UTF-8, each other byte carried as
// U+DC00 + the byte, and written back to the very bytes.
TEST(NativeNames, EveryByteComesBackAndOnlyStrictUtf8IsDecoded) {
    struct Case {
        QByteArray bytes;
        std::u16string text;
    } cases[] = {
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"caf\xE9", u"caf\xDCE9"},
        {"\xF0\x9F\x8E\xB5", u"\U0001F3B5"},                                  // four bytes: a pair
        {"\xEF\xBF\xBF", u"\uFFFF"},                                          // the last three-byte form
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},                                  // the last character
        {"\xC0\xAF", u"\xDCC0\xDCAF"},                                        // overlong "/"
        {"\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},                              // overlong, three bytes
        {"\xF0\x8F\xBF\xBF", u"\xDCF0\xDC8F\xDCBF\xDCBF"},                    // overlong, four bytes
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},                              // an encoded surrogate
        {"\xED\xA0\xBD\xED\xB2\xA9", u"\xDCED\xDCA0\xDCBD\xDCED\xDCB2\xDCA9"}, // an encoded pair
        {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},                    // past U+10FFFF
        {"\xF5\x80\x80\x80", u"\xDCF5\xDC80\xDC80\xDC80"},
        {"a\xE2\x82", u"a\xDCE2\xDC82"},                                      // cut off at the end
        {"\xE2\x82" "b", u"\xDCE2\xDC82" "b"},                                // cut off before a letter
        {"\x80\xBF\xFE\xFF", u"\xDC80\xDCBF\xDCFE\xDCFF"},
        {"\xE9\xF0\x9F\x8E\xB5\xE9", u"\xDCE9\U0001F3B5\xDCE9"},              // carried bytes around a pair
    };
    for (const Case& c : cases) {
        const QString text = QString::fromStdU16String(c.text);
        // Both directions are compared with the table, not with each other, so two matching
        // mistakes cannot cancel out. In "caf\xE9" the byte E9 opens a three-byte form that never
        // comes, so it is carried as DC00 + E9 = DCE9, and Native must turn that back into the one
        // byte E9.
        EXPECT_EQ(FromNative(c.bytes).toStdU16String(), c.text) << c.bytes.toHex().constData();
        // This overload gets no length and has to stop at the terminating null, so no row may
        // contain a null byte.
        EXPECT_EQ(FromNative(c.bytes.constData()).toStdU16String(), c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(Native(text), c.bytes) << c.bytes.toHex().constData();
        EXPECT_TRUE(CarriesName(text)) << c.bytes.toHex().constData();
    }
}

// A lone surrogate that is not a carried byte never comes from the system: its bytes cannot be told.
TEST(NativeNames, ALoneSurrogateThatCarriesNoByteIsNoName) {
    // Bytes under 0x80 are valid UTF-8 by themselves, so carried bytes fill just U+DC80 to U+DCFF.
    // DC00 and DC7F lie below that range, DFFF above it, and D800 and DBFF are first halves of a
    // pair.
    for (const char16_t c : {u'\xD800', u'\xDBFF', u'\xDC00', u'\xDC7F', u'\xDFFF'}) {
        // The letters on both sides keep the surrogate from forming a pair with a neighbour; the
        // next check tries it with no neighbours.
        const QString name = QString("a") + QChar(c) + "b";
        EXPECT_FALSE(CarriesName(name)) << int(c);
        EXPECT_FALSE(CarriesName(QString(QChar(c)))) << int(c);
    }
    // U+1F3B5 is the pair D83C DFB5; this is its first half with nothing after it.
    EXPECT_FALSE(CarriesName(QString("a") + QChar(0xD83C))); // a pair cut off
    EXPECT_TRUE(CarriesName(QString()));
}

TEST(PathDelimiters, AreAddedAndRemovedOneAtATime) {
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a/")), QStringLiteral("/a/"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/a//")), QStringLiteral("/a/"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/a")), QStringLiteral("/a"));
    // Positions count from 1: the slash in "a/" is at 2, and 3 is past the end, which gives false
    // and no error.
    EXPECT_TRUE(IsPathDelimiter(QStringLiteral("a/"), 2));
    EXPECT_FALSE(IsPathDelimiter(QStringLiteral("a/"), 3));
}

TEST(ExpandFileName, ResolvesAgainstTheCurrentFolderAndFoldsDots) {
    TempDir dir;
    const QString saved = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(dir.QPath()));
    // Read back instead of taken from dir, because the system may name the folder differently, for
    // example when the temp path runs through a link.
    const QString cwd = GetCurrentDir();
    EXPECT_EQ(ExpandFileName(QStringLiteral("clip.webm")), cwd + QStringLiteral("/clip.webm"));
    // The folding works on the text alone: neither a nor b was created here. "./" goes, "a/.."
    // cancels out and "//" becomes one slash.
    EXPECT_EQ(ExpandFileName(QStringLiteral("./a/../b//c.mp3")), cwd + QStringLiteral("/b/c.mp3"));
    EXPECT_EQ(ExpandFileName(QStringLiteral("/x/./y/../z/")), QStringLiteral("/x/z/"));
    // ".." at the root stays at the root. The line above shows that a closing slash survives, and
    // the one below that an empty name stays empty and does not become the current folder.
    EXPECT_EQ(ExpandFileName(QStringLiteral("/../..")), QStringLiteral("/"));
    EXPECT_EQ(ExpandFileName(QString()), QString());
    ASSERT_TRUE(SetCurrentDir(saved));
}

// The current folder is named however deep it lies (deeper than the first buffer the system is asked
// with), and a folder removed under the process has no name.
TEST(GetCurrentDir, NamesADeepFolderAndNoneForAFolderRemoved) {
    TempDir dir;
    const QString saved = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(dir.QPath()));
    const QString top = GetCurrentDir();
    // 25 levels of 200 letters and a slash make 25 * 201 = 5025 characters, more than Linux's
    // PATH_MAX of 4096. The system refuses a single path that long, so the tree is built one short
    // relative step at a time.
    const std::string part(200, 'd');
    int depth = 0;
    for (; depth < 25; ++depth) {
        ASSERT_EQ(::mkdir(part.c_str(), 0700), 0);
        ASSERT_EQ(::chdir(part.c_str()), 0);
    }
    const QString deep = GetCurrentDir();
    EXPECT_GT(deep.size(), PATH_MAX);
    EXPECT_TRUE(deep.startsWith(top + u'/')) << deep.left(80).toStdString();
    EXPECT_TRUE(deep.endsWith(QString::fromStdString("/" + part)));
    // Climbs out the same way, since the full path is too long to pass to rmdir. When depth is
    // back at 0 the process stands in dir again, and the relative mkdir("gone") below counts on
    // that.
    for (; depth > 0; --depth) {
        ASSERT_EQ(::chdir(".."), 0);
        ASSERT_EQ(::rmdir(part.c_str()), 0);
    }

    ASSERT_EQ(::mkdir("gone", 0700), 0);
    ASSERT_TRUE(SetCurrentDir(dir.QFile(QStringLiteral("gone"))));
    // Linux lets an empty folder be removed while a process stands in it. From then on the current
    // folder has no path, and GetCurrentDir reports that as an empty string.
    ASSERT_EQ(::rmdir(dir.File("gone").c_str()), 0);
    EXPECT_EQ(GetCurrentDir(), QString());
    ASSERT_TRUE(SetCurrentDir(saved));
}

TEST(FileExists, FollowsLinksAndIgnoresFolders) {
    TempDir dir;
    const QString file = dir.Write(QStringLiteral("clip.webm"), "x");
    const QString link = dir.QFile(QStringLiteral("link.webm"));
    const QString dangling = dir.QFile(QStringLiteral("dangling.webm"));
    ASSERT_EQ(::symlink(file.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    // The target is a relative name that is not created in this folder, so the link itself exists
    // but leads nowhere.
    ASSERT_EQ(::symlink("nowhere", dangling.toLocal8Bit().constData()), 0);
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(link));
    EXPECT_FALSE(FileExists(dangling));
    // With false as the second argument the link itself is looked at, so a dangling one counts as
    // existing.
    EXPECT_TRUE(FileExists(dangling, false));
    EXPECT_FALSE(FileExists(dir.QPath()));
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_TRUE(DirectoryExists(dir.QPath()));
    EXPECT_FALSE(DirectoryExists(file));
}

TEST(Folders, AreForcedCreatedAndRemoved) {
    TempDir dir;
    const QString deep = dir.QFile(QStringLiteral("a/b/c"));
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep + u'/'));             // already there
    // CreateDir reports failure for a folder that is already there, while ForceDirectories above
    // counts it as success.
    EXPECT_FALSE(CreateDir(deep));
    EXPECT_FALSE(RemoveDir(dir.QFile(QStringLiteral("a"))));   // not empty
    EXPECT_TRUE(RemoveDir(deep));
    // An empty name raises an exception, while a path that merely cannot be made, such as one
    // below a file, returns false.
    EXPECT_THROW(ForceDirectories(QString()), EInOutError);
    const QString file = dir.Write(QStringLiteral("f"), "x");
    EXPECT_FALSE(ForceDirectories(file + QStringLiteral("/sub")));
}

// A folder that cannot be made leaves mkdir's reason in errno (a home without write permission), not the
// reason of a look after it. Root may write anywhere: the try runs as nobody then.
TEST(Folders, AFolderThatCannotBeMadeLeavesTheSystemsReason) {
    TempDir dir;
    const QString locked = dir.QFile(QStringLiteral("home"));
    ASSERT_TRUE(CreateDir(locked));
    // Lets other users pass through the temp folder, so that a child running as nobody is stopped
    // by the locked folder and not by this one above it.
    ASSERT_EQ(::chmod(Native(dir.QPath()).constData(), 0755), 0);
    // 0555 allows listing and entering but no writing, so the mkdir of .config inside fails with
    // EACCES.
    ASSERT_EQ(::chmod(Native(locked).constData(), 0555), 0);
    // Gives 0 on success and otherwise the errno left behind. errno is cleared first so that an
    // older value cannot pass for the reason.
    auto attempt = [&] {
        errno = 0;
        return ForceDirectories(locked + QStringLiteral("/.config/tunewright")) ? 0 : errno;
    };
    int error = 0;
    if (::geteuid() != 0) {
        error = attempt();
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The group is dropped first, because without root's user id the process may no longer
        // change it. _exit ends the child at once, so it runs no destructors and no further tests.
        // The errno travels back as the exit status, which holds 0 to 255; 255 is kept for a
        // failed switch of user.
        if (child == 0) _exit(::setgid(65534) == 0 && ::setuid(65534) == 0 ? attempt() : 255);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        error = WEXITSTATUS(status);
        ASSERT_NE(error, 255) << "could not become nobody";
    }
    EXPECT_EQ(error, EACCES) << ErrorText(error).toStdString();
}

// Only a folder that is not there is made: one a look cannot reach (a loop of links here, a lost
// network home elsewhere) or a file where a folder is named fails with the look's own reason, never with
// the "File exists" a mkdir over it gives.
TEST(Folders, AFolderThatCannotBeReachedIsNotTakenForAMissingOne) {
    TempDir dir;
    const QString file = dir.Write(QStringLiteral("f"), "x");
    // The link points at itself, so following it ends in ELOOP.
    std::filesystem::create_symlink(dir.File("loop"), dir.File("loop"));
    // In the first row f exists and a plain look at it succeeds, so ENOTDIR has to come from
    // noticing that it is no folder. In the second row the path runs on below the file.
    const std::pair<QString, int> cases[] = {
        {file, ENOTDIR},
        {file + QStringLiteral("/sub/deeper"), ENOTDIR},
        {dir.QFile(QStringLiteral("loop")), ELOOP},
        {dir.QFile(QStringLiteral("loop/sub")), ELOOP},
    };
    for (const auto& [folder, reason] : cases) {
        errno = 0;
        EXPECT_FALSE(ForceDirectories(folder)) << folder.toStdString();
        // errno still holds ForceDirectories' value here: a passing EXPECT_FALSE does not evaluate
        // its message, so nothing has run in between that could change it.
        EXPECT_EQ(errno, reason) << folder.toStdString() << ": " << ErrorText(errno).toStdString();
    }
}

TEST(Files, DeleteAndRenameNeverTouchFoldersOrReplaceFiles) {
    TempDir dir;
    const QString a = dir.Write(QStringLiteral("a.tmp"), "new");
    const QString b = dir.Write(QStringLiteral("b.mp3"), "old");
    // POSIX rename would silently replace b; RenameFile must refuse, and the next line proves that
    // b kept its bytes. The same call succeeds further down once b is deleted, so the existing
    // target was the sole obstacle.
    EXPECT_FALSE(RenameFile(a, b));
    EXPECT_EQ(testing_support::ReadFileBytes(b), QByteArray("old"));
    EXPECT_FALSE(DeleteFile(dir.QPath()));
    EXPECT_TRUE(DeleteFile(b));
    EXPECT_FALSE(DeleteFile(b));
    EXPECT_TRUE(RenameFile(a, b));
    EXPECT_EQ(testing_support::ReadFileBytes(b), QByteArray("new"));
    EXPECT_FALSE(FileExists(a));
}

namespace {

// Collects the matches in a set because a folder listing has no dependable order. FindFirst
// already fills sr with the first match, hence the do-while. FindClose is called only after a
// successful FindFirst, and a failed search gives an empty set.
QSet<QString> Find(const QString& pattern, int attr) {
    QSet<QString> names;
    TSearchRec sr;
    if (FindFirst(pattern, attr, sr) == 0) {
        do names.insert(sr.Name);
        while (FindNext(sr) == 0);
        FindClose(sr);
    }
    return names;
}

// The names cover the cases that masks must tell apart: an extension in capitals, a double
// extension, a leading dot, no dot at all, and a folder named like a file. The five bytes of
// clip.webm are its size in later tests.
class FindFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write(QStringLiteral("clip.webm"), "12345");
        dir.Write(QStringLiteral("Other.WEBM"), "1");
        dir.Write(QStringLiteral("clip.webm.part"), "");
        dir.Write(QStringLiteral("a1.ini"), "");
        dir.Write(QStringLiteral("a22.ini"), "");
        dir.Write(QStringLiteral(".hidden.webm"), "");
        dir.Write(QStringLiteral("noext"), "");
        ForceDirectories(dir.QFile(QStringLiteral("sub.webm")));
    }
    QString P(const char* mask) const { return dir.QFile(QString::fromUtf8(mask)); }
    TempDir dir;
};

} // namespace

TEST_F(FindFixture, MasksFollowWindowsWildcardRules) {
    using S = QSet<QString>;
    // With attr 0 just ordinary files are returned: sub.webm is dropped as a folder and
    // .hidden.webm for its leading dot, although both fit the mask.
    EXPECT_EQ(Find(P("*.webm"), 0), (S{"clip.webm", "Other.WEBM"}));
    EXPECT_EQ(Find(P("*.WEBM"), 0), (S{"clip.webm", "Other.WEBM"}));
    // "?" stands for one character here, so a22.ini does not fit.
    EXPECT_EQ(Find(P("a?.ini"), 0), (S{"a1.ini"}));
    EXPECT_EQ(Find(P("a*.INI"), 0), (S{"a1.ini", "a22.ini"}));
    // As on Windows, "*.*" also matches a name without a dot, such as noext.
    EXPECT_EQ(Find(P("*.*"), 0), (S{"clip.webm", "Other.WEBM", "clip.webm.part", "a1.ini", "a22.ini", "noext"}));
    EXPECT_EQ(Find(P("*"), faAnyFile),
              (S{".", "..", "clip.webm", "Other.WEBM", "clip.webm.part", "a1.ini", "a22.ini", ".hidden.webm",
                 "noext", "sub.webm"}));
    // The attribute bits add kinds to the ordinary files and do not restrict the result to those
    // kinds. "." and ".." are missing because they do not fit the mask.
    EXPECT_EQ(Find(P("*.webm"), faDirectory | faHidden), (S{"clip.webm", "Other.WEBM", ".hidden.webm", "sub.webm"}));
    EXPECT_EQ(Find(P("*.mp3"), faAnyFile), S{});
}

TEST_F(FindFixture, ReportsDotEntriesFirstAndFillsTheRecord) {
    TSearchRec sr;
    ASSERT_EQ(FindFirst(P("*.*"), faAnyFile, sr), 0);
    EXPECT_EQ(sr.Name, QStringLiteral("."));
    EXPECT_EQ(sr.Attr & faDirectory, faDirectory);
    ASSERT_EQ(FindNext(sr), 0);
    EXPECT_EQ(sr.Name, QStringLiteral(".."));
    // The search is closed with entries still unread, after which the same record serves a new
    // search.
    FindClose(sr);

    ASSERT_EQ(FindFirst(P("clip.webm"), faAnyFile, sr), 0);   // one name, no listing
    EXPECT_EQ(sr.Size, 5);
    EXPECT_EQ(sr.Attr & (faDirectory | faHidden | faReadOnly), 0);
    EXPECT_EQ(sr.FindData.nFileSizeLow, 5u);
    EXPECT_EQ(sr.FindData.cFileName, QStringLiteral("clip.webm"));
    // A FILETIME counts 100 ns steps from 1601, so its upper half becomes nonzero after about 430
    // seconds; zero here would mean that the field was not filled.
    EXPECT_NE(sr.FindData.ftLastWriteTime.dwHighDateTime, 0u);
    // 18 says that there are no further matches. Below, 2 means that the folder exists but the
    // name does not, and 3 that the folder itself is missing.
    EXPECT_EQ(FindNext(sr), 18);
    FindClose(sr);

    EXPECT_EQ(FindFirst(P("missing.webm"), faAnyFile, sr), 2);
    EXPECT_EQ(FindFirst(dir.QFile(QStringLiteral("nofolder/*.*")), faAnyFile, sr), 3);
}

TEST_F(FindFixture, NamesWithWildcardCharactersAreFoundLiterally) {
    dir.Write(QStringLiteral("what?.webm"), "");
    TSearchRec sr;
    // "?" is an ordinary character in a Linux file name, so a file can really be called this, and
    // its own name used as a mask must find it.
    ASSERT_EQ(FindFirst(P("what?.webm"), 0, sr), 0);
    EXPECT_EQ(sr.Name, QStringLiteral("what?.webm"));
    FindClose(sr);
}

TEST_F(FindFixture, ReportsLinksAndReadOnlyFiles) {
    const QString target = P("clip.webm");
    ASSERT_EQ(::symlink(target.toLocal8Bit().constData(), P("link.webm").toLocal8Bit().constData()), 0);
    ASSERT_EQ(FileSetAttr(target, faReadOnly), 0);
    TSearchRec sr;
    ASSERT_EQ(FindFirst(P("link.webm"), faAnyFile, sr), 0);
    // A link reports its own bit together with its target's attributes, and the size below is the
    // target's five bytes, not the length of the link's text.
    EXPECT_EQ(sr.Attr & (faSymLink | faReadOnly), faSymLink | faReadOnly);
    EXPECT_EQ(sr.Size, 5);
    FindClose(sr);
    EXPECT_EQ(FileGetAttr(target) & faReadOnly, faReadOnly);
    ASSERT_EQ(FileSetAttr(target, 0), 0);
    EXPECT_EQ(FileGetAttr(target) & faReadOnly, 0);
    EXPECT_EQ(FileGetAttr(P(".hidden.webm")) & faHidden, faHidden);
    EXPECT_EQ(FileGetAttr(P("sub.webm")) & faDirectory, faDirectory);
    // -1 has every bit set, so a caller must test for it before masking, or a missing file would
    // look like a read-only hidden folder.
    EXPECT_EQ(FileGetAttr(P("missing")), -1);
    // A link is told as a link either way; followed, it is also what it points at.
    ASSERT_EQ(::symlink(P("sub.webm").toLocal8Bit().constData(), P("folder-link").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink(P("gone").toLocal8Bit().constData(), P("dangling").toLocal8Bit().constData()), 0);
    EXPECT_EQ(FileGetAttr(P("folder-link"), true) & (faSymLink | faDirectory), faSymLink | faDirectory);
    EXPECT_EQ(FileGetAttr(P("folder-link"), false) & (faSymLink | faDirectory), faSymLink);
    // Following a dangling link still reports the link. A result of -1 would fail here, because
    // masking it would leave the folder bit set as well.
    EXPECT_EQ(FileGetAttr(P("dangling"), true) & (faSymLink | faDirectory), faSymLink);
}

TEST(FileDates, RoundTripThroughFileSetDateAndFileAge) {
    TempDir dir;
    const QString file = dir.Write(QStringLiteral("d.mp3"), "x");
    // 2021-06-15 12:34:57 local: the file date keeps even seconds only.
    const TDateTime when = 44362.0 + (12 * 3600 + 34 * 60 + 57) / 86400.0;
    TSearchRec sr;
    ASSERT_EQ(FindFirst(file, 0, sr), 0);
    FindClose(sr);
    const int64_t age = FileAge(file);
    ASSERT_NE(age, -1);
    EXPECT_EQ(age % 2, 0);

    // Set through a TFile setter, read back as a file date.
    TFile::SetLastWriteTime(file, when);
    TDateTime read = 0;
    ASSERT_TRUE(FileAge(file, read));
    // 1e-8 of a day is under a millisecond, so this proves that the odd second 57 survived in the
    // TDateTime form.
    EXPECT_NEAR(read, when, 1e-8);
    const int64_t even = FileAge(file);
    // Writing the even-second value back moves the file itself from 12:34:57 to 12:34:56, which
    // the next reading shows.
    ASSERT_EQ(FileSetDate(file, even), 0);
    ASSERT_TRUE(FileAge(file, read));
    EXPECT_NEAR(read, when - 1 / 86400.0, 1e-8);             // 57 s became 56 s
    EXPECT_EQ(FileAge(dir.QFile(QStringLiteral("none"))), -1);
    EXPECT_FALSE(FileAge(dir.QFile(QStringLiteral("none")), read));
    EXPECT_NE(FileSetDate(dir.QFile(QStringLiteral("none")), even), 0);

    // Through an open handle alike; the "no date" value is refused either way.
    const int fd = ::open(file.toLocal8Bit().constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FileSetDate(fd, even - 3600), 0);
    // -1 is also what FileAge returns for a missing file, so passing that result on unchecked is
    // refused with 87 and leaves the date as it was.
    EXPECT_EQ(FileSetDate(fd, -1), 87);
    ::close(fd);
    EXPECT_EQ(FileAge(file), even - 3600);
    EXPECT_EQ(FileSetDate(file, -1), 87);
    EXPECT_EQ(FileAge(file), even - 3600);
}

// The earliest date a file can be given is the first day of the year 100; a day before is refused.
TEST(FileTimes, TheFirstDateIsTakenAndTheDayBeforeRefused) {
    TempDir dir;
    const QString file = dir.Write(QStringLiteral("old.mp3"), "x");
    EXPECT_NO_THROW(TFile::SetLastWriteTime(file, MinDateTime));
    EXPECT_THROW(TFile::SetLastWriteTime(file, MinDateTime - 1), EInOutError);
    EXPECT_THROW(TFile::SetLastWriteTime(file, MaxDateTime + 1), EInOutError);
}

TEST(FileTimes, AccessAndWriteTimesAreSetSeparately) {
    TempDir dir;
    const QString file = dir.Write(QStringLiteral("t.mp3"), "x");
    // The dates lie years apart, 2009 and 2012, so a setter that changed the other time too would
    // be noticed when the access time is read back.
    const TDateTime access = 40000.25, write = 41000.5;
    TFile::SetLastAccessTime(file, access);
    TFile::SetLastWriteTime(file, write);
    EXPECT_NEAR(TFile::GetLastAccessTime(file), access, 1e-8);
    EXPECT_NEAR(TFile::GetLastWriteTime(file), write, 1e-8);
    const TDateTime created = TFile::GetCreationTime(file);
    TFile::SetCreationTime(file, 1.0);                      // never set
    EXPECT_EQ(TFile::GetCreationTime(file), created);
    struct statx sx {};
    // The creation time can be judged just where the file system records one. The file was made
    // moments ago, so its true date lies far beyond 2012, while a fallback to the write time would
    // give 41000.5 and fail.
    if (::statx(AT_FDCWD, file.toLocal8Bit().constData(), 0, STATX_BTIME, &sx) == 0 &&
        (sx.stx_mask & STATX_BTIME) != 0)
        EXPECT_GT(created, write + 365) << "the creation time, not the write time we set";
    const QString link = dir.QFile(QStringLiteral("link.mp3"));
    ASSERT_EQ(::symlink(file.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    EXPECT_NEAR(TFile::GetLastWriteTime(link), write, 1e-8); // the target's, through the link
    EXPECT_EQ(FileSizeByName(link), 1);
    EXPECT_THROW(TFile::GetLastWriteTime(dir.QFile(QStringLiteral("none"))), EInOutError);
    EXPECT_THROW(TFile::SetLastWriteTime(dir.QFile(QStringLiteral("none")), write), EInOutError);
}

TEST(CommandLine, ParamStrZeroIsTheExecutable) {
    char arg0[] = "prog";
    char arg1[] = "-AUTOCONVERT";
    char arg2[] = "two words";
    char* argv[] = {arg0, arg1, arg2};
    InitParams(3, argv);
    // The program name is not counted: three entries give two parameters. An index outside the
    // range, on either side, gives an empty string and no error.
    EXPECT_EQ(ParamCount(), 2);
    EXPECT_EQ(ParamStr(1), QStringLiteral("-AUTOCONVERT"));
    EXPECT_EQ(ParamStr(2), QStringLiteral("two words"));
    EXPECT_EQ(ParamStr(3), QString());
    EXPECT_EQ(ParamStr(-1), QString());
    const QString exe = ParamStr(0);                        // absolute, whatever argv[0] said
    EXPECT_TRUE(exe.startsWith(u'/')) << exe.toStdString();
    EXPECT_EQ(::access(exe.toLocal8Bit().constData(), X_OK), 0) << exe.toStdString();
    // Clears the parameters before the local arrays they were taken from go out of scope.
    InitParams(0, nullptr);
}

// The system's error text in a locale of another charset (the C library's Russian messages in KOI8-R)
// keeps its bytes: a line naming why a file failed reaches the user's terminal as the system wrote it.
TEST(ErrorText, KeepsTheBytesOfALocaleOfAnotherCharset) {
    const QString locPath = testing_support::MadeLocale(QStringLiteral("ru_RU.KOI8-R"));
    if (locPath.isEmpty()) GTEST_SKIP() << "localedef could not make ru_RU.KOI8-R";
    testing_support::TLocaleEnvironment locale(locPath, QStringLiteral("ru_RU.KOI8-R"));
    const QByteArray language = qgetenv("LANGUAGE");
    // GNU gettext prefers LANGUAGE to the locale when it picks the language of messages, so a
    // value set there could hide the Russian text.
    qunsetenv("LANGUAGE");
    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    const QByteArray system(std::strerror(ENOENT));
    const String text = ErrorText(ENOENT);
    // Put back before the checks, so that a failing assertion cannot leave the process in the
    // Russian locale.
    std::setlocale(LC_ALL, previous.c_str());
    // qgetenv returns a null array for an unset variable, so one that was unset stays unset and
    // one set to nothing is restored as such.
    if (!language.isNull()) qputenv("LANGUAGE", language);
    ASSERT_NE(system, QByteArray("No such file or directory")) << "the C library's Russian messages are missing";
    EXPECT_EQ(Native(text), system);
    // U+FFFD is what a lossy decoding leaves in place of bytes it cannot read.
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
    // The same error asked for again under the earlier locale comes in English, so the text
    // follows the current locale and is not remembered.
    EXPECT_EQ(ErrorText(ENOENT), QStringLiteral("No such file or directory"));
}

// The reasons a call on a file reached over the network fails with once its server or connection is
// lost: each is one of the network's, told with the code of a lost share; any other error is none.
TEST(NetworkFileErrors, EachIsToldAsALostShare) {
    // Ten errno values share five codes; the four kinds of broken connection, for example, become
    // 59.
    const struct {
        int Errno;
        uint32_t Code;
    } cases[] = {{ENOTCONN, 59},  {ECONNABORTED, 59}, {ECONNRESET, 59},    {EREMOTEIO, 59},    {ESTALE, 64},
                 {ENETDOWN, 1231}, {ENETUNREACH, 1231}, {EHOSTDOWN, 1232}, {EHOSTUNREACH, 1232}, {ETIMEDOUT, 1460}};
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::NetworkWindowsError(c.Errno), c.Code) << c.Errno;
        EXPECT_NE(std::find(std::begin(rtl::NetworkFileErrors), std::end(rtl::NetworkFileErrors), c.Errno),
                  std::end(rtl::NetworkFileErrors))
            << c.Errno;
    }
    // Equal sizes, with each distinct row found in the array above, mean that both lists hold the
    // same errors. A value added to one must be added to the other.
    EXPECT_EQ(std::size(rtl::NetworkFileErrors), std::size(cases));
    // 0 is the answer for "not a network error", including errno 0 itself.
    for (const int other : {0, ENOENT, ENOSPC, EIO, EACCES, EINVAL}) EXPECT_EQ(rtl::NetworkWindowsError(other), 0u) << other;
}

