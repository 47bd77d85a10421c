// bench/ShellListBench.cpp: what a long file list costs the process a user starts: a fresh tunewright
// process without a display (a copy of the program in a folder of its own, so no saved settings count),
// `-AUTOCONVERT -AUTOCLOSE -SILENT=1 list.lst` run in a folder holding the list, its messages thrown away.
// Lists of lines that add nothing, each named on standard error as the run requires:
// - short lines (`./x`, 4 bytes with the break) of 2 MB and 8 MB: the process's peak memory above its
//   peak with a list of one line at most 6 bytes per byte of the list (the list itself, and every line's
//   note kept until the add has ended), and the 8 MB list within 5 x the 2 MB list's time above that
//   run's (linear in the lines);
// - long lines (missing files of 250-byte paths) of 8 MB: the same memory bound.
// Reported beside each: the time a line and the memory a line. Usage: ShellListBench [path of tunewright].
// Exits non-zero when a bound is missed.
// bench-libs:
#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

struct TRun {
    double Seconds = -1;
    double PeakMB = 0;
};

// The program with Args in Folder, its output thrown away: its time and peak memory (Seconds -1 when it
// did not end by itself with 0, 1 or 2).
TRun RunProgram(const QString& Program, const QStringList& Args, const QString& Folder, const QProcessEnvironment& Env) {
    TRun run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray folder = QFile::encodeName(Folder);
    posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    bench_support::TSpawnVectors vectors(Program, Args, Env);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, vectors.Argv[0], &actions, nullptr, vectors.Argv.data(), vectors.Envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    if (WIFEXITED(status) && WEXITSTATUS(status) <= 2) run.Seconds = bench_support::Seconds(clock);
    run.PeakMB = double(usage.ru_maxrss) / 1024.0;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString built = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                   : QCoreApplication::applicationDirPath() + QStringLiteral("/../app/shell/tunewright");
    if (!QFile::exists(built)) {
        std::printf("no program at %s\n", qUtf8Printable(built));
        return 1;
    }
    QTemporaryDir temp;
    const QString programDir = temp.filePath(QStringLiteral("program")), work = temp.filePath(QStringLiteral("work"));
    QDir().mkpath(programDir);
    QDir().mkpath(work);
    const QString program = programDir + QStringLiteral("/tunewright");
    QFile::copy(built, program);
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), temp.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.filePath(QStringLiteral("config")));

    // A list of Size bytes of Line repeated; the run with it.
    auto runList = [&](const char* Name, const QByteArray& Line, qint64 Size) {
        const QString list = work + u'/' + QString::fromLatin1(Name);
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly)) return TRun();
        f.write(Line.repeated(int(Size / Line.size())));
        f.close();
        const TRun run = RunProgram(program, {QStringLiteral("-AUTOCONVERT"), QStringLiteral("-AUTOCLOSE"),
                                              QStringLiteral("-SILENT=1"), list}, work, env);
        QFile::remove(list);
        return run;
    };
    const QByteArray shortLine = "./x\n";
    const QByteArray longLine = "./" + QByteArray(240, 'n') + ".webm\n";
    constexpr qint64 MB = qint64(1) << 20;
    runList("warm.lst", shortLine, 4); // the first run fills the file cache
    const TRun base = runList("one.lst", shortLine, 4);
    const TRun short2 = runList("short2.lst", shortLine, 2 * MB);
    const TRun short8 = runList("short8.lst", shortLine, 8 * MB);
    const TRun long8 = runList("long8.lst", longLine, 8 * MB);
    for (const TRun* r : {&base, &short2, &short8, &long8})
        if (r->Seconds < 0) {
            std::printf("a run failed or did not end by itself\n");
            return 1;
        }
    auto perByte = [&](const TRun& R) { return (R.PeakMB - base.PeakMB) / 8.0; };
    const double shortLines = double(8 * MB / shortLine.size()), longLines = double(8 * MB / longLine.size());
    std::printf("one line: %.2f s, %.1f MB peak\n", base.Seconds, base.PeakMB);
    std::printf("2 MB of ./x: %.2f s, %.1f MB peak\n", short2.Seconds, short2.PeakMB);
    std::printf("8 MB of ./x (%.0f lines): %.2f s (%.2f us a line), %.1f MB peak (%.0f bytes a line)\n", shortLines,
                short8.Seconds, (short8.Seconds - base.Seconds) * 1e6 / shortLines, short8.PeakMB,
                (short8.PeakMB - base.PeakMB) * double(MB) / shortLines);
    std::printf("8 MB of 250-byte names (%.0f lines): %.2f s (%.2f us a line), %.1f MB peak (%.0f bytes a line)\n", longLines,
                long8.Seconds, (long8.Seconds - base.Seconds) * 1e6 / longLines, long8.PeakMB,
                (long8.PeakMB - base.PeakMB) * double(MB) / longLines);
    bool ok = bench_support::Check("short lines: peak bytes above one line's per list byte", perByte(short8), "<=", 6);
    ok = bench_support::Check("long lines: peak bytes above one line's per list byte", perByte(long8), "<=", 6) && ok;
    ok = bench_support::Check("short lines: 8 MB time over 2 MB time (above one line's)",
                              (short8.Seconds - base.Seconds) / std::max(short2.Seconds - base.Seconds, 1e-3), "<=", 5) && ok;
    return ok ? 0 : 1;
}
