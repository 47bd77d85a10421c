// The kernel stand-in: handles, the last error, pipes, child processes and process snapshots.
#include "win/windows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TempDir.h"

namespace {

// ---- command-line split --------------------------------------------------------------------------------

struct SplitCase {
    const char16_t* line;
    std::vector<std::u16string> args;
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, FollowsTheWindowsRules) {
    EXPECT_EQ(TwCommandLineToArgv(GetParam().line), GetParam().args);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    ::testing::Values(SplitCase{u"p \"abc\" d e", {u"p", u"abc", u"d", u"e"}},
                      SplitCase{u"p a\\\\\\b d\"e f\"g h", {u"p", u"a\\\\\\b", u"de fg", u"h"}},
                      SplitCase{u"p a\\\\\\\"b c d", {u"p", u"a\\\"b", u"c", u"d"}},
                      SplitCase{u"p a\\\\\\\\\"b c\" d e", {u"p", u"a\\\\b c", u"d", u"e"}},
                      SplitCase{u"p a\"b\"\" c d", {u"p", u"ab\" c d"}},
                      SplitCase{u"\"C:\\a b\\p\" x\t\ty ", {u"C:\\a b\\p", u"x", u"y"}},
                      SplitCase{u"p \"\" x", {u"p", u"", u"x"}},
                      SplitCase{u"p\\\"x y", {u"p\\\"x", u"y"}}, // no escapes in the program name
                      SplitCase{u"p", {u"p"}}));

// ---- handles, errors, pipes ----------------------------------------------------------------------------

struct Pipe {
    Pipe() { EXPECT_TRUE(CreatePipe(&Read, &Write, nullptr, 0)); }
    ~Pipe() {
        if (Read) CloseHandle(Read);
        if (Write) CloseHandle(Write);
    }
    HANDLE Read = nullptr, Write = nullptr;
};

TEST(Handles, AreSmallNumbersThatCloseOnce) {
    Pipe p;
    EXPECT_LT(reinterpret_cast<uintptr_t>(p.Read), uintptr_t(0x80000000));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p.Read) % 4, 0u);
    HANDLE h = p.Write;
    EXPECT_TRUE(CloseHandle(h));
    p.Write = nullptr;
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(5);
    std::thread([] { EXPECT_EQ(GetLastError(), 0u); }).join(); // one last error per thread
    EXPECT_EQ(GetLastError(), 5u);
}

TEST(Handles, ErrorTextsComeFromTheSystemTable) {
    char16_t text[256];
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   ERROR_FILE_NOT_FOUND, 0, text, 256, nullptr);
    EXPECT_EQ(std::u16string(text, n), u"The system cannot find the file specified.\r\n");
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 2, 0, text, 10, nullptr), 0u); // too small
}

// A file system reached over the network that is lost fails a call with reasons of its own: each is told
// as a network failure, not "Incorrect function." nor a code without a text.
TEST(Handles, ALostNetworkFileSystemIsToldAsSuch) {
    const struct {
        int Errno;
        DWORD Code;
    } cases[] = {{ENOTCONN, ERROR_UNEXP_NET_ERR},        {ECONNABORTED, ERROR_UNEXP_NET_ERR},
                 {ECONNRESET, ERROR_UNEXP_NET_ERR},      {EREMOTEIO, ERROR_UNEXP_NET_ERR},
                 {ESTALE, ERROR_NETNAME_DELETED},        {ENETDOWN, ERROR_NETWORK_UNREACHABLE},
                 {ENETUNREACH, ERROR_NETWORK_UNREACHABLE}, {EHOSTDOWN, ERROR_HOST_UNREACHABLE},
                 {EHOSTUNREACH, ERROR_HOST_UNREACHABLE}, {ETIMEDOUT, ERROR_TIMEOUT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Errno);
        EXPECT_EQ(TwErrorFromErrno(c.Errno), c.Code);
        char16_t text[256];
        EXPECT_GT(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, c.Code, 0, text, 256, nullptr), 0u);
    }
}

TEST(Pipes, ReadWhatWasWrittenThenReportTheEnd) {
    Pipe p;
    EXPECT_EQ(WaitForSingleObject(p.Read, 10), DWORD(WAIT_TIMEOUT));
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(p.Write, "abc", 3, &n, nullptr));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(WaitForSingleObject(p.Read, 0), DWORD(WAIT_OBJECT_0));
    DWORD avail = 0;
    EXPECT_TRUE(PeekNamedPipe(p.Read, nullptr, 0, nullptr, &avail, nullptr));
    EXPECT_EQ(avail, 3u);
    char buf[8] = {};
    ASSERT_TRUE(ReadFile(p.Read, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "abc");
    CloseHandle(p.Write);
    p.Write = nullptr;
    EXPECT_EQ(WaitForSingleObject(p.Read, 1000), DWORD(WAIT_OBJECT_0));
    EXPECT_FALSE(ReadFile(p.Read, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BROKEN_PIPE));
    EXPECT_EQ(n, 0u);
}

TEST(Pipes, WritingAfterTheReaderHasGoneFailsWithoutASignal) {
    Pipe p;
    CloseHandle(p.Read);
    p.Read = nullptr;
    DWORD n = 0;
    EXPECT_FALSE(WriteFile(p.Write, "q", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_DATA));
}

// ---- processes -----------------------------------------------------------------------------------------

struct Process {
    explicit Process(const std::u16string& CommandLine, const char16_t* Dir = nullptr,
                     STARTUPINFOW* Si = nullptr) {
        std::u16string line = CommandLine;
        Started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, Dir, Si, &Info);
        Error = GetLastError();
    }
    ~Process() {
        if (!Started) return;
        TerminateProcess(Info.hProcess, 9);
        WaitForSingleObject(Info.hProcess, 5000);
        CloseHandle(Info.hProcess);
        CloseHandle(Info.hThread);
    }
    DWORD Code() {
        DWORD code = 0;
        GetExitCodeProcess(Info.hProcess, &code);
        return code;
    }
    BOOL Started = FALSE;
    DWORD Error = 0;
    PROCESS_INFORMATION Info{};
};

TEST(Processes, ExitCodeIsStillActiveUntilTheChildEnds) {
    Process p(u"/bin/sh -c \"sleep 0.2; exit 7\"");
    ASSERT_TRUE(p.Started);
    EXPECT_EQ(p.Code(), DWORD(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(p.Info.hProcess, 10), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(p.Info.hThread, 5000), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(p.Code(), 7u);
    EXPECT_LT(reinterpret_cast<uintptr_t>(p.Info.hProcess), uintptr_t(0x80000000));
    // A child ended by a signal: 128 + the signal, as a shell says it (the size limit's SIGXFSZ is told so).
    // The program ignores SIGXFSZ for its own writes; a child starts with it at its default all the same.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    Process killed(u"/bin/sh -c \"kill -XFSZ $$\"");
    std::signal(SIGXFSZ, oldSignal);
    ASSERT_TRUE(killed.Started);
    EXPECT_EQ(WaitForSingleObject(killed.Info.hProcess, 5000), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(killed.Code(), DWORD(128 + SIGXFSZ));
}

// Each open descriptor with what it is open on; one closed while the list is read is not in it.
QStringList OpenDescriptors() {
    QStringList open;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System))
        if (const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget(); !target.isEmpty())
            open << fd + QStringLiteral(" ") + target;
    return open;
}

// The open descriptors once they are those expected, or after ten seconds: the run-time can hold one for
// a moment while a thread starts (under the sanitizers), which is nothing left behind.
QStringList OpenDescriptorsSettlingOn(const QStringList& expected) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    QStringList open = OpenDescriptors();
    while (open != expected && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        open = OpenDescriptors();
    }
    return open;
}

// Start-up information that sends both output streams to Write and gives no input handle.
STARTUPINFOW OutputTo(HANDLE Write) {
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = Write;
    return si;
}

// A batch starts thousands of children: each must give back every descriptor it took, whether it was
// waited for to its end or closed while still running.
TEST(Processes, ClosedChildrenLeaveNoDescriptorBehind) {
    const QStringList before = OpenDescriptors();
    {
        Pipe out;
        STARTUPINFOW si = OutputTo(out.Write);
        Process ended(u"/bin/true", nullptr, &si);
        ASSERT_TRUE(ended.Started);
        EXPECT_EQ(WaitForSingleObject(ended.Info.hProcess, 5000), DWORD(WAIT_OBJECT_0));
    }
    {
        Pipe out;
        STARTUPINFOW si = OutputTo(out.Write);
        std::u16string line = u"/bin/sh -c \"sleep 0.1\"";
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(
            CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
        CloseHandle(pi.hProcess); // still running: reaped when it ends
        CloseHandle(pi.hThread);
    }
    EXPECT_EQ(OpenDescriptorsSettlingOn(before).join(u'\n').toStdString(), before.join(u'\n').toStdString());
}

TEST(Processes, MissingProgramsAndFoldersGiveTheirErrors) {
    Process missing(u"/no/such/program -x");
    EXPECT_FALSE(missing.Started);
    EXPECT_EQ(missing.Error, DWORD(ERROR_FILE_NOT_FOUND));
    Process notInPath(u"no-such-program-anywhere");
    EXPECT_EQ(notInPath.Error, DWORD(ERROR_FILE_NOT_FOUND));
    Process badDir(u"/bin/true", u"/no/such/folder");
    EXPECT_EQ(badDir.Error, DWORD(ERROR_DIRECTORY));
    // A file that may be run but is no program: found, and only exec can tell. Its error comes back from
    // the child instead of a child that ends at once.
    testing_support::TempDir dir;
    const QString junk = dir.Write("junk", QByteArray("\x01\x02 no program", 14));
    QFile::setPermissions(junk, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Process noProgram(junk.toStdU16String());
    EXPECT_FALSE(noProgram.Started);
    EXPECT_EQ(noProgram.Error, DWORD(ERROR_BAD_EXE_FORMAT));
}

TEST(Processes, StandardHandlesWorkingFolderAndBlanksInAnUnquotedPath) {
    testing_support::TempDir dir;
    QDir().mkpath(dir.QFile("my tools"));
    const QString script = dir.QFile("my tools/say hi");
    testing_support::WriteFileBytes(script, "#!/bin/sh\necho \"$1|$2|$(pwd)\"\necho err >&2\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE r = nullptr, w = nullptr;
    ASSERT_TRUE(CreatePipe(&r, &w, &sa, 0));
    STARTUPINFOW si = OutputTo(w); // no input handle: the child reads nothing
    const std::u16string folder = dir.Path().u16string();
    Process p((script + QStringLiteral(" \"a b\" c")).toStdU16String(), folder.c_str(), &si);
    CloseHandle(w);
    ASSERT_TRUE(p.Started) << p.Error;
    std::string out;
    char buf[256];
    DWORD n = 0;
    while (ReadFile(r, buf, sizeof buf, &n, nullptr)) out.append(buf, n);
    CloseHandle(r);
    EXPECT_EQ(out, "a b|c|" + QDir(dir.QPath()).canonicalPath().toStdString() + "\nerr\n");
    EXPECT_EQ(WaitForSingleObject(p.Info.hProcess, 5000), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(p.Code(), 0u);
}

// Whether a process is gone: no longer listed, or ended and waiting to be reaped.
bool ProcessGone(pid_t Pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z" || line.mid(close + 2, 1) == "X";
}

// A child dies with the process that started it, even one killed by SIGKILL (which cleans nothing up): an
// encoder left behind would write on for minutes. Its signals are the defaults, whatever the starter
// ignored (SIGINT) or handled (SIGTERM).
TEST(Processes, AChildDiesWithTheProcessThatStartedIt) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t starter = ::fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        ::signal(SIGINT, SIG_IGN);
        ::signal(SIGTERM, [](int) {});
        std::u16string line = u"/bin/sleep 60";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        const pid_t child = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)
                                ? pid_t(pi.dwProcessId)
                                : 0;
        (void)!::write(report[1], &child, sizeof child);
        for (;;) ::pause();
    }
    ::close(report[1]);
    pid_t child = 0;
    ASSERT_EQ(::read(report[0], &child, sizeof child), ssize_t(sizeof child));
    ::close(report[0]);
    ASSERT_GT(child, 0);
    // Its signals: none blocked, SIGINT and SIGTERM not ignored (the masks are in /proc).
    QFile status(QStringLiteral("/proc/%1/status").arg(child));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    for (const QByteArray& l : status.readAll().split('\n')) {
        const quint64 mask = l.mid(7).trimmed().toULongLong(nullptr, 16);
        if (l.startsWith("SigBlk:")) EXPECT_EQ(mask, 0u) << l.toStdString();
        if (l.startsWith("SigIgn:"))
            EXPECT_EQ(mask & ((1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1))), 0u) << l.toStdString();
    }
    ::kill(starter, SIGKILL);
    ::waitpid(starter, nullptr, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ProcessGone(child) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool gone = ProcessGone(child);
    if (!gone) ::kill(child, SIGKILL);
    EXPECT_TRUE(gone) << "the child of a killed process still runs";
}

TEST(Processes, SnapshotOpenAndTerminateAChild) {
    Process p(u"/bin/sleep 30");
    ASSERT_TRUE(p.Started);
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snap, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W e{};
    e.dwSize = sizeof(e);
    bool found = false;
    for (BOOL more = Process32FirstW(snap, &e); more; more = Process32NextW(snap, &e)) {
        if (e.th32ProcessID != p.Info.dwProcessId) continue;
        found = true;
        EXPECT_EQ(e.th32ParentProcessID, GetCurrentProcessId());
        EXPECT_EQ(std::u16string(e.szExeFile), u"sleep");
    }
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    CloseHandle(snap);
    EXPECT_TRUE(found);

    HANDLE h = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, p.Info.dwProcessId);
    ASSERT_NE(h, nullptr);
    WCHAR exe[1024];
    const DWORD len = GetModuleFileNameExW(h, nullptr, exe, 1024);
    EXPECT_EQ(QString::fromUtf16(exe, len), QFileInfo("/bin/sleep").canonicalFilePath());
    EXPECT_TRUE(TerminateProcess(h, 1));
    CloseHandle(h);
    EXPECT_EQ(WaitForSingleObject(p.Info.hProcess, 5000), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(p.Code(), 1u); // the code the terminating handle gave, seen through the first handle
    EXPECT_FALSE(TerminateProcess(p.Info.hProcess, 2));
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 0), nullptr);
}

} // namespace
