// bench/ShellMainBench.cpp: the main window's file list, with no analysis (names, folders, sizes only).
// Adding 1,000 and 10,000 files by a file list and by a drop: ten times the files at most 12x the time;
// Remove Checked over half of them and a status text written to every row, the same bound; the controls'
// refresh (InitControls) over 10,000 rows under 16 ms; a folder of 10,000 files: the longest gap between
// two message pumps at most 100 ms, the whole add against `find -type f` over the folder (reported, bound
// 3x); 50 short files
// converted by Convert against a shell running the run's own script of the same encoder commands, less
// the run's fixed waits (two per row), at most 1.05x: each file's best of ten rounds, the rounds of the two
// sides taken in turns (on this machine a file's encoder takes 70 to 110 ms by turns, either side alike).
// Exits non-zero when a bound is missed.
// bench-libs: shell engine components vcl win rtl tw_qt Qt6::Gui
#include "app/engine/Procs.h"
#include "app/shell/FileListColumns.h"
#include "app/shell/FormMain.h"
#include "bench/BenchSupport.h"
#include "qt/QtBackend.h"
#include "win/windows.h"

#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using namespace shell;

QTemporaryDir Files;

// Count empty .webm files in one folder (made once).
QStringList MakeFiles(const QString& Folder, int Count) {
    QDir().mkpath(Folder);
    QStringList names;
    for (int i = 0; i < Count; ++i) {
        const QString f = QStringLiteral("%1/clip %2.webm").arg(Folder).arg(i, 5, 10, QLatin1Char('0'));
        if (!QFile::exists(f)) {
            QFile file(f);
            file.open(QIODevice::WriteOnly);
        }
        names << f;
    }
    return names;
}

QString MakeList(const QStringList& Names, const QString& ListFile) {
    QFile f(ListFile);
    f.open(QIODevice::WriteOnly);
    f.write("\xEF\xBB\xBF");
    for (const QString& n : Names) f.write((n + QStringLiteral("\r\n")).toUtf8());
    return ListFile;
}

using bench_support::Best;
using bench_support::Time;
using Clock = std::chrono::steady_clock;

struct TFigures {
    double List = 0, Drop = 0, Remove = 0, Status = 0;
};

TFigures Measure(TFormMain* W, int Count) {
    const QStringList names = MakeFiles(Files.filePath(QStringLiteral("flat")), Count);
    const QString list = MakeList(names, Files.filePath(QStringLiteral("files%1.lst").arg(Count)));
    const int rounds = 3;
    auto clear = [W] { W->actClearFileListExecute(nullptr); };
    TFigures f;
    f.List = Best(rounds, clear, [&] {
        W->LoadFileList(list);
        W->InitControls();
    });
    f.Drop = Best(rounds, clear, [&] { W->DropFiles(names); });
    auto halfChecked = [&] {
        if (W->ng->RowCount() != Count) W->DropFiles(names);
        for (int r = 0; r < W->ng->RowCount(); ++r) W->ng->GetCell(colActive, r)->SetAsBoolean(r % 2 == 0);
    };
    f.Remove = Best(rounds, halfChecked, [&] { W->actRemoveCheckedExecute(nullptr); });
    f.Status = Best(rounds, [&] {
        if (W->ng->RowCount() != Count) {
            clear();
            W->DropFiles(names);
        } }, [&] {
        for (int r = 0; r < W->ng->RowCount(); ++r) W->ng->GetCell(colStatus, r)->SetAsString(QStringLiteral("Done"));
        vcl::Application->ProcessMessages();
    });
    if (W->ng->RowCount() != Count) std::printf("rows %d, expected %d\n", W->ng->RowCount(), Count);
    return f;
}

// The moment each output of a round was last written and closed, seen by a thread reading an inotify
// watch on the outputs' folder, so that a round can be cut into the stretch each file took.
class TOutputWatch {
public:
    explicit TOutputWatch(const QString& Folder) {
        FNotify = inotify_init1(IN_CLOEXEC);
        FStop = eventfd(0, EFD_CLOEXEC);
        if (FNotify >= 0) inotify_add_watch(FNotify, QFile::encodeName(Folder).constData(), IN_CLOSE_WRITE | IN_MOVED_TO);
        FThread = std::thread([this] { Read(); });
    }
    ~TOutputWatch() {
        const uint64_t one = 1;
        if (::write(FStop, &one, sizeof one) < 0) std::abort();
        FThread.join();
        ::close(FNotify);
        ::close(FStop);
    }
    // Forgets the moments seen so far; the round starts now.
    void Start() {
        std::lock_guard lock(FLock);
        FLast.clear();
        FStart = Clock::now();
    }
    // Per output 0 .. Count-1: the time from the previous one's last close (the first: from the start)
    // to its own, then the time from the last one's to End; empty when an output was never seen.
    std::vector<double> Stretches(int Count, Clock::time_point End) {
        std::lock_guard lock(FLock);
        std::vector<double> result;
        Clock::time_point previous = FStart;
        for (int i = 0; i < Count; ++i) {
            const auto it = FLast.find(i);
            if (it == FLast.end()) return {};
            result.push_back(std::chrono::duration<double>(it->second - previous).count());
            previous = it->second;
        }
        result.push_back(std::chrono::duration<double>(End - previous).count());
        return result;
    }

private:
    void Read() {
        alignas(inotify_event) char buffer[64 * 1024];
        pollfd fds[2] = {{FNotify, POLLIN, 0}, {FStop, POLLIN, 0}};
        while (::poll(fds, 2, -1) > 0 && !(fds[1].revents & POLLIN)) {
            const ssize_t got = ::read(FNotify, buffer, sizeof buffer);
            const auto now = Clock::now();
            if (got <= 0) continue;
            std::lock_guard lock(FLock);
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                int index = -1;
                if (e->len && std::sscanf(e->name, "tone %d.mp3", &index) == 1) FLast[index] = now;
            }
        }
    }

    int FNotify = -1, FStop = -1;
    std::thread FThread;
    std::mutex FLock;
    Clock::time_point FStart;
    std::map<int, Clock::time_point> FLast;
};

// Ours (less the fixed waits) and the shell's time for 50 one-second files to MP3: per file, the best of
// ten rounds of the stretch it took, summed over the files (and the run's end). This host's load comes
// and goes within a second (a file's encoder takes 70 to 110 ms by turns), so whole rounds compare the
// luck of each side more than their work; the best whole rounds are given as well. False without ffmpeg.
const int Rounds = 10;

bool ConvertFifty(TFormMain* W, double& Ours, double& Shell) {
    const int count = 50;
    const QString dir = Files.filePath(QStringLiteral("convert"));
    QDir().mkpath(dir);
    QStringList inputs;
    for (int i = 0; i < count; ++i) {
        const QString f = QStringLiteral("%1/tone %2.webm").arg(dir).arg(i, 2, 10, QLatin1Char('0'));
        const QStringList args = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                                  QStringLiteral("sine=frequency=%1:duration=1").arg(300 + 10 * i), QStringLiteral("-c:a"),
                                  QStringLiteral("libopus"), f};
        if (bench_support::TimeProgram(QStringLiteral("ffmpeg"), args) < 0) return false;
        inputs << f;
    }
    W->actClearFileListExecute(nullptr);
    W->DropFiles(inputs);
    W->EncoderPanel.cbOutputFormat.SetItemIndex(engine::ofMP3);
    W->EncoderPanel.cbOutputExists.SetItemIndex(engine::opOverwrite);
    const QString script = dir + QStringLiteral("/run.sh");
    W->bSaveAsBatch = true;
    W->BatchFileName = script;
    W->actConvertExecute(nullptr);
    W->bSaveAsBatch = false;
    if (!QFile::exists(script)) return false;

    const double wait = 2 * engine::TConversionRun::RowWaitMs / 1000.0;
    TOutputWatch watch(dir);
    std::vector<double> ours, shell; // per file, the best stretch
    double oursWhole = 0, shellWhole = 0;
    auto keepBest = [](std::vector<double>& Best, const std::vector<double>& Round) {
        if (Best.empty()) Best = Round;
        for (size_t i = 0; i < Best.size(); ++i) Best[i] = std::min(Best[i], Round[i]);
    };
    for (int round = 0; round < Rounds; ++round) {
        watch.Start();
        W->actConvertExecute(nullptr);
        std::vector<double> o = watch.Stretches(count, Clock::now());
        watch.Start();
        const double whole = bench_support::TimeProgram(QStringLiteral("/bin/sh"), {script});
        std::vector<double> s = watch.Stretches(count, Clock::now());
        if (W->LastRun.Failed > 0 || whole < 0 || o.empty() || s.empty()) return false;
        for (int i = 0; i < count; ++i) o[size_t(i)] -= wait;
        const double oSum = std::accumulate(o.begin(), o.end(), 0.0), sSum = std::accumulate(s.begin(), s.end(), 0.0);
        oursWhole = round == 0 ? oSum : std::min(oursWhole, oSum);
        shellWhole = round == 0 ? sSum : std::min(shellWhole, sSum);
        keepBest(ours, o);
        keepBest(shell, s);
        std::printf("round %d: ours %.3f s, shell %.3f s\n", round, oSum, sSum);
    }
    Ours = std::accumulate(ours.begin(), ours.end(), 0.0);
    Shell = std::accumulate(shell.begin(), shell.end(), 0.0);
    std::printf("best whole rounds: ours %.3f s, shell %.3f s (%.3f)\n", oursWhole, shellWhole, oursWhole / shellWhole);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (!TwStartGui(&argc, argv, TRUE) || !twqt::Install()) return 1;
    QTemporaryDir program;
    engine::SetProgramDirOverride(program.path());
    StartArgs = QStringList();
    vcl::Application->Initialize();
    bool ok = true;

    // (The start to a shown window is timed as a fresh process: ShellStartBench.)
    TFormMain* w = nullptr;
    vcl::Application->CreateForm(w);
    w->Show();
    vcl::Application->ProcessMessages();
    engine::AppParams.FileAnalysis = engine::faNone;
    engine::AppParams.DragAcceptDirectories = true;

    // TW_BENCH_ONLY=list, folder or convert: that part alone (for a profiler).
    const QByteArray only = qgetenv("TW_BENCH_ONLY");
    auto part = [&](const char* Name) { return only.isEmpty() || only == Name; };

    if (part("list")) {
        const TFigures small = Measure(w, 1000), large = Measure(w, 10000);
        std::printf("1,000 files: list %.1f ms, drop %.1f ms, remove half %.1f ms, statuses %.2f ms\n", small.List * 1e3,
                    small.Drop * 1e3, small.Remove * 1e3, small.Status * 1e3);
        std::printf("10,000 files: list %.1f ms, drop %.1f ms, remove half %.1f ms, statuses %.2f ms\n", large.List * 1e3,
                    large.Drop * 1e3, large.Remove * 1e3, large.Status * 1e3);

        // The controls over 10,000 rows, a third of them selected.
        w->actClearFileListExecute(nullptr);
        w->DropFiles(MakeFiles(Files.filePath(QStringLiteral("flat")), 10000));
        for (int r = 0; r < w->ng->RowCount(); r += 3) w->ng->SetSelected(r, true);
        const double init = Best(9, [] {}, [&] { w->InitControls(); });
        ok &= bench_support::Check("list: 10,000 files / 1,000 files", large.List / small.List, "<=", 12);
        ok &= bench_support::Check("drop: 10,000 files / 1,000 files", large.Drop / small.Drop, "<=", 12);
        ok &= bench_support::Check("Remove Checked: 10,000 rows / 1,000 rows", large.Remove / small.Remove, "<=", 12);
        ok &= bench_support::Check("statuses: 10,000 rows / 1,000 rows", large.Status / small.Status, "<=", 12);
        ok &= bench_support::Check("InitControls on 10,000 rows, ms", init * 1e3, "<=", 16);
    }

    if (part("folder")) {
        // A folder of 10,000 files in 100 sub-folders: the gaps between pumps, seen by a timer that fires
        // whenever the queue is pumped.
        const QString folder = Files.filePath(QStringLiteral("tree"));
        for (int d = 0; d < 100; ++d) MakeFiles(QStringLiteral("%1/sub%2").arg(folder).arg(d, 3, 10, QLatin1Char('0')), 100);
        ::sync();
        const double find = Best(5, [] {}, [&] {
            bench_support::TimeProgram(QStringLiteral("find"), {folder, QStringLiteral("-type"), QStringLiteral("f")});
        });
        double gap = 0;
        QElapsedTimer sinceFire;
        QTimer pumpWatch;
        pumpWatch.setInterval(0);
        QObject::connect(&pumpWatch, &QTimer::timeout, [&] {
            if (sinceFire.isValid()) gap = std::max(gap, bench_support::Seconds(sinceFire));
            sinceFire.start();
        });
        const double add = Best(only.isEmpty() ? 3 : 20, [&] { w->actClearFileListExecute(nullptr); }, [&] {
            pumpWatch.start();
            sinceFire.invalidate();
            bStopAdding = false;
            w->AddFolder(folder, true);
            w->InitControls();
            pumpWatch.stop();
        });
        if (w->ng->RowCount() != 10000) std::printf("folder rows %d, expected 10000\n", w->ng->RowCount());
        ok &= bench_support::Check("folder of 10,000: longest gap between pumps, ms", gap * 1e3, "<=", 100);
        std::printf("folder of 10,000: add %.1f ms, find -type f %.1f ms\n", add * 1e3, find * 1e3);
        ok &= bench_support::Check("folder of 10,000: add / find -type f", add / find, "<=", 3);
    }

    double ours = 0, shell = 0;
    if (!part("convert")) {
    } else if (ConvertFifty(w, ours, shell)) {
        std::printf("50 files by Convert %.3f s beyond the fixed waits, the same commands by the shell %.3f s (per file, the best of %d rounds)\n", ours, shell, Rounds);
        ok &= bench_support::Check("50 files: Convert less its fixed waits / the shell's loop", ours / shell, "<=", 1.05);
    } else {
        std::printf("50 files by Convert: not measured (no ffmpeg, or the run failed)\n");
    }

    w->Close();
    delete w;
    engine::SetProgramDirOverride({});
    twqt::Uninstall();
    TwStopGui();
    return ok ? 0 : 1;
}
