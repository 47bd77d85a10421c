// The encoder-output side of the progress window: progress lines, the log filter, the forced stop.
#include "app/engine/Progress.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/engine/ConRun.h"
#include "rtl/Files.h"
#include "tests/support/TempDir.h"
#include "win/windows.h"

namespace {

using testing_support::TempDir;

std::unique_ptr<rtl::TStringList> ListOf(const QStringList& Lines) {
    auto list = std::make_unique<rtl::TStringList>();
    for (const QString& l : Lines) list->Add(l);
    return list;
}

QStringList Lines(rtl::TStrings& List) {
    QStringList out;
    for (int i = 0; i < List.Count(); ++i) out << List[i];
    return out;
}

TEST(EncoderProgress, ReadsTimeSizeBitrateAndSpeed) {
    auto list =
        ListOf({"Stream mapping:", "size=     512kB time=00:00:10.00 bitrate= 419.4kbits/s speed=20.1x"});
    engine::TEncoderProgress p;
    ASSERT_TRUE(engine::ParseEncoderProgress(list.get(), p));
    EXPECT_EQ(p.Time, "00:00:10.00");
    EXPECT_EQ(p.PositionSec, 10);
    EXPECT_EQ(p.Size, "512.00 KB");
    EXPECT_EQ(p.Bitrate, "419.4 kbits/s");
    EXPECT_EQ(p.Speed, "20.1x");
    EXPECT_EQ(engine::ProgressPercent(p.PositionSec, 40), 25);
    // No list yet (no run started): nothing is read.
    engine::TEncoderProgress none;
    EXPECT_FALSE(engine::ParseEncoderProgress(nullptr, none));
    EXPECT_FALSE(engine::TEncoderProgressScan().Scan(nullptr, none));
    EXPECT_EQ(none.PositionSec, -1);
}

TEST(EncoderProgress, TheNewestProgressLineDecides) {
    auto list =
        ListOf({"size=  100kB time=00:00:01.00 bitrate=  1.0kbits/s speed=1x",
                "size=  200kB time=00:00:30.50 bitrate=  2.0kbits/s speed=2x", "[mp3 @ 0x1] some notice"});
    engine::TEncoderProgress p;
    ASSERT_TRUE(engine::ParseEncoderProgress(list.get(), p));
    EXPECT_EQ(p.Time, "00:00:30.50");
    EXPECT_EQ(p.PositionSec, 30); // 30.5 rounds to even
    EXPECT_EQ(p.Speed, "2x");
}

TEST(EncoderProgress, AMultipleFramesNoticeBelowTheProgressLineStopsThisUpdateOnly) {
    auto list = ListOf({"size=  100kB time=00:00:01.00 bitrate=  1.0kbits/s speed=1x",
                        "Multiple frames in a packet from stream 1"});
    engine::TEncoderProgress p;
    EXPECT_FALSE(engine::ParseEncoderProgress(list.get(), p));
    list->Add("size=  300kB time=00:00:03.00 bitrate=  1.0kbits/s speed=1x");
    EXPECT_TRUE(engine::ParseEncoderProgress(list.get(), p));
    EXPECT_EQ(p.PositionSec, 3);
}

// The line handler's incremental reading gives what reading the whole list gives, line after line,
// across multiple-frames notices, a cleared list, a shrunk one and a rewritten one.
TEST(EncoderProgress, TheIncrementalScanReadsWhatTheWholeListSays) {
    rtl::TStringList list;
    engine::TEncoderProgressScan scan;
    int step = 0;
    auto check = [&] {
        ++step;
        engine::TEncoderProgress whole, incremental;
        const bool a = engine::ParseEncoderProgress(&list, whole);
        const bool b = scan.Scan(&list, incremental);
        ASSERT_EQ(a, b) << "step " << step;
        EXPECT_EQ(whole.Time, incremental.Time) << "step " << step;
        EXPECT_EQ(whole.Size, incremental.Size) << "step " << step;
        EXPECT_EQ(whole.PositionSec, incremental.PositionSec) << "step " << step;
    };
    auto progress = [](int sec) {
        return QStringLiteral("size=  %1kB time=00:00:%2.00 bitrate=  1.0kbits/s speed=1x")
            .arg(sec * 10)
            .arg(sec, 2, 10, QChar(u'0'));
    };
    // A line with only one of the two keys is no progress line.
    for (const QString& line : {QStringLiteral("Stream mapping:"), progress(1), QStringLiteral("warning"),
                                progress(2), QStringLiteral("  lavfi time=00:00:08.00"),
                                QStringLiteral("[mp3 @ 0x1] size=1kB"),
                                QStringLiteral("MULTIPLE FRAMES IN A PACKET FROM STREAM 0"),
                                QStringLiteral("noise"), progress(3), QStringLiteral("noise")}) {
        list.Add(line);
        check();
    }
    list.Delete(list.Count() - 1);
    list.Delete(list.Count() - 1); // back before the newest progress line
    check();
    list.Clear();
    check();
    list.Add(progress(7));
    check();
    list.SetStrings(0, progress(9)); // rewritten in place
    check();
    // The progress line rewritten into a notice that holds both keys: the notice is now the newest line.
    list.SetStrings(0, QStringLiteral("Multiple frames in a packet from stream 0, size=1kB time=00:00:05.00 "));
    check();
    // The first line, a progress line, rewritten while a line follows it; then a list of one line cleared.
    list.Clear();
    list.Add(progress(4));
    list.Add(QStringLiteral("noise"));
    check();
    list.SetStrings(0, QStringLiteral("noise"));
    check();
    list.Delete(1);
    check();
    list.Clear();
    check();
    EXPECT_EQ(step, 19);
}

// An encoder run through the console runner, its output ended by CR, LF or CR LF; a bare CR makes the
// next line rewrite the last one (and the encoder ends its last progress line with an LF). After every line the incremental scan reads what the whole list says,
// and at the end the newest progress line is shown.
struct RewriteCase {
    const char* name;
    const char* output; // the fake tool's "out:" text (\r \n escapes)
    int shownSec;       // the last position the scan gave; -1 for none
};

class ProgressOverTheRunner : public ::testing::TestWithParam<RewriteCase> {
protected:
    void TearDown() override { engine::OnConsoleLine = nullptr; }
};

TEST_P(ProgressOverTheRunner, FollowsTheNewestProgressLine) {
    const RewriteCase& c = GetParam();
    rtl::TStringList output;
    engine::TEncoderProgressScan scan;
    int shown = -1, lines = 0;
    engine::OnConsoleLine = [&](uint32_t, const engine::String&, bool HasLine) {
        if (!HasLine) return;
        ++lines;
        engine::TEncoderProgress whole, incremental;
        const bool a = engine::ParseEncoderProgress(&output, whole);
        ASSERT_EQ(scan.Scan(&output, incremental), a) << "line " << lines;
        EXPECT_EQ(incremental.PositionSec, whole.PositionSec) << "line " << lines;
        if (a) shown = incremental.PositionSec;
    };
    const QString out = QStringLiteral("out:") + QString::fromLatin1(c.output);
    engine::RunConsoleApp(QStringLiteral(TW_FAKE_TOOL), engine::QuoteFileName(out), &output, 0);
    EXPECT_EQ(shown, c.shownSec);
}

#define TW_PROGRESS(s) "size=  " #s "0kB time=00:00:0" #s ".00 bitrate= 1.0kbits/s speed=1x"
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressOverTheRunner,
    ::testing::Values(
        RewriteCase{"Lf", "banner\\n" TW_PROGRESS(1) "\\n" TW_PROGRESS(2) "\\n", 2},
        RewriteCase{"CrLf", "banner\\r\\n" TW_PROGRESS(1) "\\r\\n" TW_PROGRESS(2) "\\r\\n", 2},
        RewriteCase{"CrRewritesProgress", "banner\\n" TW_PROGRESS(1) "\\r" TW_PROGRESS(2) "\\r" TW_PROGRESS(3) "\\r\\n", 3},
        RewriteCase{"CrAfterAnotherLine", "banner\\r" TW_PROGRESS(1) "\\r" TW_PROGRESS(2) "\\r\\n", 2},
        RewriteCase{"CrOverANotice", TW_PROGRESS(1) "\\nMultiple frames in a packet from stream 0\\r" TW_PROGRESS(4) "\\r\\n", 4},
        RewriteCase{"ProgressRewrittenByNoise", TW_PROGRESS(1) "\\n" TW_PROGRESS(2) "\\rnoise\\n", 1},
        RewriteCase{"NoticeAfterCrLf", TW_PROGRESS(5) "\\r\\nMultiple frames in a packet from stream 0\\r\\n", 5}),
    [](const auto& Info) { return std::string(Info.param.name); });
#undef TW_PROGRESS

TEST(EncoderProgress, KeepsWhatALineDoesNotHold) {
    engine::TEncoderProgress p;
    p.Speed = "9x";
    engine::ParseEncoderProgressLine("size=N/A time=00:01:00.00 bitrate=N/A", p);
    EXPECT_EQ(p.Speed, "9x");
    EXPECT_EQ(p.Size, "N/A");
    EXPECT_EQ(p.Bitrate, "N/A");
    EXPECT_EQ(p.PositionSec, 60);
}

// A size without "kB" is a number of kilobytes all the same; a time needs a blank after it to be read.
TEST(EncoderProgress, ReadsASizeWithoutItsUnitAndNoTimeAtTheLinesEnd) {
    engine::TEncoderProgress p;
    p.Time = "00:00:09.00";
    p.PositionSec = 9;
    engine::ParseEncoderProgressLine("size=1024 time=00:00:02.00 bitrate=N/A", p);
    EXPECT_EQ(p.Size, "1.00 MB");
    EXPECT_EQ(p.PositionSec, 2);
    engine::ParseEncoderProgressLine("size=2kB time=00:00:05.00", p);
    EXPECT_EQ(p.Size, "2.00 KB");
    EXPECT_EQ(p.Time, "00:00:02.00");
    EXPECT_EQ(p.PositionSec, 2);
}

// The size and bit rate at the edges of their units: the first "kB" goes wherever it stands, and a bit
// rate is cut at its unit even with no number before it.
struct LineCase {
    const char* name;
    const char* line;
    const char* size;
    const char* bitrate;
};

class ProgressLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ProgressLine, ReadsTheSizeAndBitrate) {
    const LineCase& c = GetParam();
    engine::TEncoderProgress p;
    engine::ParseEncoderProgressLine(QString::fromLatin1(c.line), p);
    EXPECT_EQ(p.Size, QString::fromLatin1(c.size));
    EXPECT_EQ(p.Bitrate, QString::fromLatin1(c.bitrate));
    EXPECT_EQ(p.Speed, "1x");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgressLine,
    ::testing::Values(LineCase{"Whole", "size=  512kB time=00:00:10.00 bitrate= 419.4kbits/s speed=1x",
                               "512.00 KB", "419.4 kbits/s"},
                      LineCase{"UnitBeforeTheNumber", "size=kB5 time=00:00:01.00 bitrate=8.0kbits/s speed=1x",
                               "5.00 KB", "8.0 kbits/s"},
                      LineCase{"UnitAlone", "size=kB time=00:00:01.00 bitrate=kbits/s speed=1x", "kB",
                               " kbits/s"},
                      // The encoder's first line, before a packet is written.
                      LineCase{"NoRateYet", "size=       0kB time=00:00:00.00 bitrate=N/A speed=1x", " 0 bytes",
                               "N/A"}),
    [](const auto& Info) { return std::string(Info.param.name); });

TEST(EncoderProgress, PercentStaysWithinItsRange) {
    EXPECT_EQ(engine::ProgressPercent(10, 0), 0);
    EXPECT_EQ(engine::ProgressPercent(0, 40), 0);
    EXPECT_EQ(engine::ProgressPercent(-5, 40), 0);
    EXPECT_EQ(engine::ProgressPercent(90, 40), 100);
    // The encoder shows a negative time before its first frame.
    engine::TEncoderProgress p;
    engine::ParseEncoderProgressLine("size=       0kB time=-577014:32:22.77 bitrate=  -0.0kbits/s speed=N/A",
                                     p);
    EXPECT_EQ(p.PositionSec, 0);
    EXPECT_EQ(engine::ProgressPercent(p.PositionSec, 40), 0);
    engine::ParseEncoderProgressLine("size=     512kB time=00:00:-20.50 bitrate= 410.2kbits/s speed=21.0x", p);
    EXPECT_EQ(p.PositionSec, 0);
}

TEST(ClockSeconds, FollowsTheClockTextRules) {
    EXPECT_DOUBLE_EQ(engine::ParseClockSeconds("01:02:03,5"), 3723.5);
    EXPECT_DOUBLE_EQ(engine::ParseClockSeconds("00:00:10.00"), 10.0);
    EXPECT_DOUBLE_EQ(engine::ParseClockSeconds("N/A"), 0.0);
    EXPECT_DOUBLE_EQ(engine::ParseClockSeconds("12"), 0.0); // no colon, no clock
    EXPECT_DOUBLE_EQ(engine::ParseClockSeconds("1:30"), 3600.0);
    EXPECT_DOUBLE_EQ(engine::ParseClockSeconds("x:2:1.5"), 121.5);
    EXPECT_DOUBLE_EQ(engine::ParseClockSeconds(":1:30"), 90.0); // an empty hours part is no hour
    EXPECT_DOUBLE_EQ(engine::ParseClockSeconds("1::30"), 3630.0); // nor an empty minutes part a minute
    // Seconds that read as no finite number are none.
    EXPECT_DOUBLE_EQ(engine::ParseClockSeconds("00:00:inf"), 0.0);
    EXPECT_DOUBLE_EQ(engine::ParseClockSeconds("00:01:nan"), 60.0);
    // Hours past what 64 bits of seconds hold read as a huge time, not an overflow.
    EXPECT_DOUBLE_EQ(engine::ParseClockSeconds("6148914691236517204:00:00"), 6148914691236517204.0 * 3600);
    EXPECT_DOUBLE_EQ(engine::ParseClockSeconds("6148914691236517204:00"), 6148914691236517204.0 * 3600);
}

TEST(EncoderLogFilter, RemovesNoiseAndKeepsTheRest) {
    auto list = ListOf({
        "ffmpeg version 5.1",                                // kept
        "  configuration: --prefix=/usr",                    // banner
        "  LIBAVCODEC     59. 37.100",                       // case-insensitive start
        "   ",                                               // blank
        "Press [q] to stop, [?] for help",                   // prompt
        "[mp3 @ 0x55] Header missing",                       // contained text
        "[h263 @ 0x1] warning, clipping 1 dct coefficients", // pair
        "warning: something else",                           // pair incomplete: kept
        "Input #0, matroska,webm, from 'a.webm':",           // kept
        "pts has no value",                                  // contained
        "x  libavutil   57",                                 // not at the start: kept
        "MULTIPLE FRAMES IN A PACKET FROM STREAM 0",         // a start in capitals
        "[mp3 @ 0x55] header missing",                       // contained texts keep their case: kept
        "enddists: -1 -1 after an overread",                 // a pair in the other order
        "trailing text: pts has no value",                   // contained at the very end
        "pts has no valu",                                   // one character short: kept
        "\u00a0 libavutil 57",                               // a first character outside ASCII: kept
        "-a\u017fync is forwarded",                          // a long s folds to "s" as in the start
        "ok",                                                // shorter than every start: kept
        "[aac @ 0x1] warning, clipping 3 samples",           // the longer text of a pair alone: kept
        "UNABLE TO PARSE OPTION VALUE \"x\"",                // a start in capitals, an A where it has an a
    });
    rtl::TObject tag;
    list->SetObjects(8, &tag); // "Input #0": its object stays with it
    engine::FilterEncoderLog(list.get());
    EXPECT_EQ(Lines(*list), (QStringList{"ffmpeg version 5.1", "warning: something else",
                                         "Input #0, matroska,webm, from 'a.webm':", "x  libavutil   57",
                                         "[mp3 @ 0x55] header missing", "pts has no valu",
                                         QString::fromUtf8("\u00a0 libavutil 57"), "ok",
                                         "[aac @ 0x1] warning, clipping 3 samples"}));
    EXPECT_EQ(list->Objects(2), &tag);
    EXPECT_EQ(list->Objects(1), nullptr);
}

// The contained texts are looked for by a window that skips ahead: each is found wherever it stands
// (behind fillers that end like the start of another text), and a text missing one character, at its
// start, end or middle, is not.
TEST(EncoderLogFilter, FindsContainedTextsAtEveryPlaceAndNotTheirNearMisses) {
    const QStringList texts = {"enddists: -1 after an overread", "overread then enddists:", "concealing mpeg4",
                               "pts has no value", "Header missing", "ff asf skip", "Last message repeated",
                               "Using AVStream.codec to pass codec parameters to muxers is deprecated",
                               "vcd buffer underflow", "Error at MB: in mpeg4"};
    const QStringList fillers = {"", "x", "ab", "Head", "pts has no", "enddists", "ff asf", "Last messag",
                                 "Error at M", "0123456789abcdefghij"};
    for (const QString& text : texts)
        for (const QString& before : fillers)
            for (const QString& after : {QString(), QStringLiteral(" tail")}) {
                const QString line = "#" + before + text + after;
                auto list = ListOf({line});
                engine::FilterEncoderLog(list.get());
                EXPECT_EQ(list->Count(), 0) << line.toStdString();
            }
    for (const QString& text : {QStringLiteral("pts has no value"), QStringLiteral("Header missing"),
                                QStringLiteral("Last message repeated"), QStringLiteral("buffer underflow vcd")})
        for (const qsizetype at : {qsizetype(0), text.size() / 2, text.size() - 1}) {
            const QString line = "#" + QString(text).remove(at, 1) + " ok";
            auto list = ListOf({line});
            engine::FilterEncoderLog(list.get());
            EXPECT_EQ(list->Count(), 1) << line.toStdString();
        }
}

// A line is its own characters only: a text that the characters after it in memory would complete (a
// line may be a view into a longer buffer) is not found, neither contained nor at the start; and a line
// that ends where its memory ends is read no further, however far the window's last step goes.
TEST(EncoderLogFilter, ATextCutAtTheLinesEndIsNotCompletedByWhatFollowsIt) {
    static const char16_t contained[] = u"#pts has no value", start[] = u"Press [q] to stop";
    for (const auto& [buffer, length] : {std::pair{contained, 14}, std::pair{start, 12}}) {
        const QString line = QString::fromRawData(reinterpret_cast<const QChar*>(buffer), length);
        auto list = ListOf({line});
        engine::FilterEncoderLog(list.get());
        EXPECT_EQ(Lines(*list), QStringList{line});
    }
    // Every cut of them put last before a page that cannot be read.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void* const map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<char*>(map) + page, page, PROT_NONE), 0);
    for (const char16_t* buffer : {contained, start})
        for (size_t length = 3; buffer[length]; ++length) {
            char16_t* const at = reinterpret_cast<char16_t*>(static_cast<char*>(map) + page) - length;
            std::copy(buffer, buffer + length, at);
            const QString line = QString::fromRawData(reinterpret_cast<const QChar*>(at), qsizetype(length));
            auto list = ListOf({line});
            engine::FilterEncoderLog(list.get());
            EXPECT_EQ(list->Count(), 1) << line.toStdString();
        }
    munmap(map, 2 * page);
}

// A list that owns its objects frees those of the noise lines only (the sanitizer sees a leak or a
// second free); the kept lines keep theirs, in order, over a long log.
TEST(EncoderLogFilter, AnOwningListFreesOnlyTheNoisesObjects) {
    struct TTagged : rtl::TObject {
        explicit TTagged(int No) : No(No) {}
        int No;
    };
    rtl::TStringList list(true);
    for (int i = 0; i < 3000; ++i)
        list.AddObject(i % 3 ? QStringLiteral("Stream #0:%1: Audio").arg(i)
                             : QStringLiteral("Last message repeated %1 times").arg(i),
                       new TTagged(i));
    engine::FilterEncoderLog(&list);
    ASSERT_EQ(list.Count(), 2000);
    for (int k = 0; k < list.Count(); ++k) {
        const int no = static_cast<TTagged*>(list.Objects(k))->No;
        EXPECT_NE(no % 3, 0) << k;
        EXPECT_EQ(list[k], QStringLiteral("Stream #0:%1: Audio").arg(no)) << k;
        if (k) {
            EXPECT_GT(no, static_cast<TTagged*>(list.Objects(k - 1))->No) << k;
        }
    }
}

// ---- forced stop ---------------------------------------------------------------------------------------

struct Child {
    explicit Child(const QString& CommandLine) {
        std::u16string line = CommandLine.toStdU16String();
        Started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                                 &Info);
    }
    ~Child() {
        if (!Started) return;
        TerminateProcess(Info.hProcess, 9);
        WaitForSingleObject(Info.hProcess, 5000);
        CloseHandle(Info.hProcess);
        CloseHandle(Info.hThread);
    }
    DWORD ExitCode(DWORD WaitMs) {
        WaitForSingleObject(Info.hProcess, WaitMs);
        DWORD code = 0;
        GetExitCodeProcess(Info.hProcess, &code);
        return code;
    }
    BOOL Started = FALSE;
    PROCESS_INFORMATION Info{};
};

TEST(TerminateApp, StopsOnlyTheChildrenRunningThatExecutable) {
    const QString fake = QStringLiteral(TW_FAKE_TOOL);
    Child a(fake + QStringLiteral(" sleep:20000")), b(fake + QStringLiteral(" sleep:20000"));
    Child other(QStringLiteral("/bin/sleep 20"));
    ASSERT_TRUE(a.Started && b.Started && other.Started);
    // Another spelling of the same file still names it.
    const QString spelled =
        QFileInfo(fake).absolutePath() + QStringLiteral("/./") + QFileInfo(fake).fileName();
    EXPECT_TRUE(engine::TerminateApp(spelled));
    EXPECT_EQ(a.ExitCode(5000), 1u);
    EXPECT_EQ(b.ExitCode(5000), 1u);
    EXPECT_EQ(other.ExitCode(0), DWORD(STILL_ACTIVE));
    EXPECT_FALSE(engine::TerminateApp(fake)); // nothing left to stop

    // Without a list of the processes (no descriptor left to read it) it says it stopped nothing.
    Child c(fake + QStringLiteral(" sleep:20000"));
    ASSERT_TRUE(c.Started);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 512);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    const bool stopped = engine::TerminateApp(fake);
    for (int fd : taken) ::close(fd);
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(c.ExitCode(0), DWORD(STILL_ACTIVE));
    EXPECT_TRUE(engine::TerminateApp(fake));
    EXPECT_EQ(c.ExitCode(5000), 1u);
}

// A spelling with ".." after a linked folder names the file the link leads to, not the one the text
// would name with the ".." taken off first.
TEST(TerminateApp, FollowsALinkedFolderBeforeItsDotDot) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("real/sub"));
    std::filesystem::copy_file("/bin/sleep", dir.File("real/sleep"));
    std::filesystem::create_directory_symlink(dir.File("real/sub"), dir.File("link"));
    Child child(dir.QFile(QStringLiteral("real/sleep")) + QStringLiteral(" 20"));
    ASSERT_TRUE(child.Started);
    EXPECT_TRUE(engine::TerminateApp(dir.QFile(QStringLiteral("link/../sleep"))));
    EXPECT_EQ(child.ExitCode(5000), 1u);
}

// A tool in a folder whose name is not UTF-8, named through a link: its bytes still name the file the
// child runs.
TEST(TerminateApp, FindsAToolInAFolderNamedInOtherBytes) {
    TempDir dir;
    const QByteArray folder = QFile::encodeName(dir.QPath()) + "/caf\xe9";
    std::filesystem::create_directory(folder.toStdString());
    std::filesystem::copy_file("/bin/sleep", (folder + "/sleep").toStdString());
    std::filesystem::create_directory_symlink(folder.toStdString(), dir.File("link"));
    Child child(rtl::FromNative(folder + "/sleep") + QStringLiteral(" 20"));
    ASSERT_TRUE(child.Started);
    EXPECT_TRUE(engine::TerminateApp(dir.QFile(QStringLiteral("link/sleep"))));
    EXPECT_EQ(child.ExitCode(5000), 1u);
    std::filesystem::remove_all(folder.toStdString()); // the folder's own removal cannot name it
}

} // namespace
