// bench/ShellAddBench.cpp: adding many analysed files. 2,000 hard links of one small video WebM (VP9 and
// Opus), full analysis (the default):
// - by a file list on the command line of a fresh tunewright process (offscreen, a copy of the program in
//   a folder of its own, so no saved settings count): the window shown at most 1 s after the start (the
//   files are added once it shows); every row analysed within 1.3 x (one `ffmpeg -i` plus one read by the
//   analysis library, measured on that file just before and just after the add) x 2,000 / the cores this
//   process may use (run it under `taskset` on a shared machine: the program started inherits the cores);
//   the process's peak memory at most 1.5 x its peak with one row plus 100 KB a row;
// - by a folder, in this process's own main window: the same bound on the analysis;
// - the same folder with the analysis off: at most 3 x `find -type f` over it (best of 5 each).
// Reported beside each analysed add: `ffmpeg -i` run as many at once as there are cores, a file, and the
// add's time over files x that (what this machine gives N processes together). Larger adds without an
// analysis are ShellMainBench's. Usage: ShellAddBench [path of tunewright].
// TW_BENCH_ONLY=list, folder or plain: that part alone; TW_BENCH_COUNT: another number of files (for a
// profiler). Exits non-zero when a bound is missed.
// bench-libs: shell engine components vcl win rtl tw_qt tw_test_support Qt6::Gui
#include "app/engine/MediaInfoReport.h"
#include "app/engine/Procs.h"
#include "app/shell/FormMain.h"
#include "base/SystemHelpers.h"
#include "bench/BenchSupport.h"
#include "qt/QtBackend.h"
#include "tests/support/MediaFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

extern char** environ;

namespace {

struct TRun {
    double Shown = -1, Added = -1; // seconds from the start
    int Rows = -1;
    double PeakMB = 0;
};

// The program with TW_EXIT_WHEN_SHOWN and the arguments: when its "shown" and "added" lines came, the
// rows it reported and its peak memory.
TRun RunProgram(const QString& Program, const QStringList& Args, const QProcessEnvironment& Env) {
    TRun run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    bench_support::TSpawnVectors vectors(Program, Args, Env);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, vectors.Argv[0], &actions, nullptr, vectors.Argv.data(), vectors.Envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return run;
    }
    QByteArray out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, n);
        if (run.Shown < 0 && out.contains("shown\n")) run.Shown = bench_support::Seconds(clock);
        if (run.Added < 0 && out.contains("added ")) {
            const qsizetype at = out.indexOf("added ");
            const qsizetype end = out.indexOf('\n', at);
            if (end < 0) continue;
            run.Added = bench_support::Seconds(clock);
            run.Rows = out.mid(at + 6, end - at - 6).toInt();
        }
    }
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) == pid) run.PeakMB = double(usage.ru_maxrss) / 1024.0;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    if (!TwStartGui(&argc, argv, TRUE) || !twqt::Install()) return 1;
    const QString built =
        argc > 1 ? QString::fromLocal8Bit(argv[1])
                 : QCoreApplication::applicationDirPath() + QStringLiteral("/../app/shell/tunewright");
    const QString source = testing_support::Fixture(testing_support::EFixture::WebmVp9Opus);
    if (!QFile::exists(built) || source.isEmpty()) {
        std::printf("no program at %s or no fixture\n", qUtf8Printable(built));
        return 1;
    }
    engine::TAppParams tools;
    engine::InitAppParams(tools);
    const QString ffmpeg = engine::GetFFmpegExe(tools), library = engine::GetMediaInfoDll(tools);

    QTemporaryDir temp;
    const QString programDir = temp.filePath(QStringLiteral("program")),
                  filesDir = temp.filePath(QStringLiteral("files"));
    QDir().mkpath(programDir);
    QDir().mkpath(filesDir);
    const QString program = programDir + QStringLiteral("/tunewright");
    QFile::copy(built, program);
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    const QString original = filesDir + QStringLiteral("/original.webm");
    QFile::copy(source, original);
    const QByteArray only = qgetenv("TW_BENCH_ONLY");
    auto part = [&](const char* Name) { return only.isEmpty() || only == Name; };
    const int Count =
        qEnvironmentVariableIsSet("TW_BENCH_COUNT") ? qEnvironmentVariableIntValue("TW_BENCH_COUNT") : 2000;
    if (Count < 1) return 1;
    QStringList lines;
    for (int i = 0; i < Count; ++i) {
        const QString link = filesDir + QStringLiteral("/clip%1.webm").arg(i, 4, 10, QChar('0'));
        if (::link(QFile::encodeName(original).constData(), QFile::encodeName(link).constData()) != 0)
            return 1;
        lines << link;
    }
    QFile::remove(original);
    auto writeList = [&](const QString& Name, const QStringList& Lines) {
        const QString path = temp.filePath(Name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return QString();
        f.write(Lines.join('\n').toUtf8() + '\n');
        return path;
    };
    const QString many = writeList(QStringLiteral("many.lst"), lines),
                  one = writeList(QStringLiteral("one.lst"), {lines[0]});

    // One file's analysis by the two readers, one after the other (median of 5 each), in seconds. Taken
    // just before and just after each add, whose bound is made of their mean: on a shared machine the load
    // of one minute is not that of the next.
    auto perFileNow = [&](const char* When) {
        std::vector<double> encoder, libraryRead;
        for (int i = 0; i < 5; ++i) {
            encoder.push_back(bench_support::TimeProgram(
                ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-i"), lines[0]}));
            libraryRead.push_back(bench_support::Time([&] {
                engine::TVideoFileInfo info;
                engine::ReadMediaInfo(lines[0], library, info);
            }));
        }
        std::printf("one file %s: ffmpeg -i %.1f ms, library read %.1f ms\n", When,
                    bench_support::Median(encoder) * 1e3, bench_support::Median(libraryRead) * 1e3);
        return bench_support::Median(encoder) + bench_support::Median(libraryRead);
    };
    // The cores this process may use (a `taskset` run on a shared machine), which the program it starts
    // inherits.
    const unsigned cores = base::UsableCoreCount();
    auto boundOf = [&](double Before, double After) {
        const double bound = 1.3 * (Before + After) / 2 * Count / cores;
        std::printf("%u cores: bound for %d files %.2f s\n", cores, Count, bound);
        return bound;
    };

    // Reported only: what the machine gives `cores` of those `ffmpeg -i` at once, a file (three rounds). On
    // a virtual machine whose cores share a host, N processes together can get far less than N cores'
    // worth; the bound above, one file's time over the cores, cannot know that, this line shows it.
    auto atOncePerFile = [&](const char* When) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        QByteArray exe = QFile::encodeName(ffmpeg), banner("-hide_banner"), input("-i"),
                   file = QFile::encodeName(lines[0]);
        char* args[] = {exe.data(), banner.data(), input.data(), file.data(), nullptr};
        const int rounds = 3;
        QElapsedTimer clock;
        clock.start();
        for (int r = 0; r < rounds; ++r) {
            std::vector<pid_t> started;
            for (unsigned c = 0; c < cores; ++c) {
                pid_t pid = 0;
                if (posix_spawnp(&pid, args[0], &actions, nullptr, args, environ) == 0) started.push_back(pid);
            }
            for (const pid_t pid : started) ::waitpid(pid, nullptr, 0);
        }
        posix_spawn_file_actions_destroy(&actions);
        const double perFile = bench_support::Seconds(clock) / (rounds * double(cores));
        std::printf("%u ffmpeg -i at once %s: %.1f ms a file\n", cores, When, perFile * 1e3);
        return perFile;
    };

    bool ok = true;
    double listPerBound = 0; // the list's time over its bound, for the comparison with the folder's
    if (part("list")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TW_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), temp.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.filePath(QStringLiteral("config")));
        const TRun single = RunProgram(program, {one}, env);
        const double before = perFileNow("before the list");
        const TRun all = RunProgram(program, {many}, env);
        const double bound = boundOf(before, perFileNow("after the list"));
        const double atOnce = atOncePerFile("after the list");
        if (single.Rows != 1 || all.Rows != Count) {
            std::printf("the program added %d and %d rows (expected 1 and %d)\n", single.Rows, all.Rows,
                        Count);
            return 1;
        }
        std::printf(
            "list of %d on the command line: shown after %.0f ms, every row after %.2f s; peak %.0f MB "
            "(one row: %.0f MB)\n",
            Count, all.Shown * 1e3, all.Added, all.PeakMB, single.PeakMB);
        ok &= bench_support::Check("window shown after the start (list), s", all.Shown, "<=", 1.0);
        ok &= bench_support::Check("every row analysed after the start (list), s", all.Added, "<=", bound);
        listPerBound = all.Added / bound;
        ok &= bench_support::Check("list: every row analysed / bound", listPerBound, "<=", 1.0);
        std::printf("list: every row analysed / (files x one file at once), reported only: %.3f\n",
                    all.Added / (Count * atOnce));
        ok &= bench_support::Check("peak memory with every row, MB", all.PeakMB,
                                   "<=", 1.5 * single.PeakMB + Count * 100.0 / 1024.0);
    }
    if (!part("folder") && !part("plain")) return ok ? 0 : 1;

    // The same files as a folder, in a main window of this process.
    QTemporaryDir programHere;
    engine::SetProgramDirOverride(programHere.path());
    shell::StartArgs = QStringList();
    vcl::Application->Initialize();
    shell::TFormMain* w = nullptr;
    vcl::Application->CreateForm(w);
    w->Show();
    vcl::Application->ProcessMessages();
    if (part("folder")) {
        engine::AppParams.FileAnalysis = engine::faFull;
        const double before = perFileNow("before the folder");
        const double folder = bench_support::Time([&] { w->AddFolder(filesDir, true); });
        const double bound = boundOf(before, perFileNow("after the folder"));
        const double atOnce = atOncePerFile("after the folder");
        if (w->ng->RowCount() != Count) {
            std::printf("the folder gave %d rows\n", w->ng->RowCount());
            return 1;
        }
        std::printf("folder of %d: every row after %.2f s\n", Count, folder);
        ok &= bench_support::Check("every row analysed (folder), s", folder, "<=", bound);
        ok &= bench_support::Check("folder: every row analysed / bound", folder / bound, "<=", 1.0);
        std::printf("folder: every row analysed / (files x one file at once), reported only: %.3f\n",
                    folder / (Count * atOnce));
        // Reported only: the list's start of a process against the folder's window already there.
        if (listPerBound > 0)
            std::printf("list / folder, each against its bound: %.3f\n", listPerBound / (folder / bound));
    }
    if (part("plain")) {
        // With the analysis off: names, folders and sizes, against listing the folder's files.
        engine::AppParams.FileAnalysis = engine::faNone;
        const double find = bench_support::Best(
            5, [] {},
            [&] {
                bench_support::TimeProgram(QStringLiteral("find"),
                                           {filesDir, QStringLiteral("-type"), QStringLiteral("f")});
            });
        const double add = bench_support::Best(
            5, [&] { w->actClearFileListExecute(nullptr); },
            [&] {
                shell::bStopAdding = false;
                w->AddFolder(filesDir, true);
                w->InitControls();
            });
        if (w->ng->RowCount() != Count) {
            std::printf("the folder gave %d rows without an analysis\n", w->ng->RowCount());
            return 1;
        }
        std::printf("folder of %d, analysis off: add %.1f ms, find -type f %.1f ms\n", Count, add * 1e3,
                    find * 1e3);
        ok &= bench_support::Check("folder, analysis off: add / find -type f", add / find, "<=", 3);
    }
    return ok ? 0 : 1;
}
