// The stop signals: a self-pipe from the handler to the message loop.
#include "app/shell/StopSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <memory>
#include <utility>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace shell {

namespace {

constexpr int StopSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t Received = 0;
// When the first signal came (monotonic milliseconds), and how long the signals after it are that same stop.
volatile long long FirstMs = 0;
int Grace = DefaultStopGraceMs;
// The signals whose handler is ours (one ignored when the program started stays ignored: nohup's HUP, a
// background job's INT), and what they had before.
bool Installed[3] = {};
struct sigaction Previous[3];
int PipeFds[2] = {-1, -1};
std::unique_ptr<QSocketNotifier> Notifier;
std::function<void(int)> Stop;

long long MonotonicMs() {
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now); // async-signal-safe
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Async-signal-safe only: the first signal is noted and the loop woken. More signals within the grace
// time are that same stop (timeout sends its TERM to the program and to its group at once): cutting the
// clean-up short would leave the unfinished output behind. One after it ends the program at once, for a
// stop that hangs.
void OnSignal(int Signal) {
    const int saved = errno;
    if (Received != 0) {
        if (MonotonicMs() - FirstMs < Grace) {
            errno = saved;
            return;
        }
        for (int i = 0; i < 3; ++i)
            if (Installed[i]) ::signal(StopSignals[i], SIG_DFL);
        ::raise(Signal); // blocked while this handler runs: it ends the program as soon as the handler returns
        errno = saved;
        return;
    }
    FirstMs = MonotonicMs();
    Received = Signal;
    const char byte = char(Signal);
    if (PipeFds[1] >= 0) {
        const ssize_t written = ::write(PipeFds[1], &byte, 1); // a full pipe has woken the loop already
        (void)written;
    }
    errno = saved;
}

void ClosePipe() {
    for (int& fd : PipeFds) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

} // namespace

void InstallStopSignals(std::function<void(int Signal)> OnStop, int GraceMs) {
    RemoveStopSignals();
    Received = 0;
    Grace = GraceMs;
    if (::pipe2(PipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        PipeFds[0] = PipeFds[1] = -1;
        return;
    }
    Stop = std::move(OnStop);
    Notifier = std::make_unique<QSocketNotifier>(PipeFds[0], QSocketNotifier::Read);
    QObject::connect(Notifier.get(), &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(PipeFds[0], bytes, sizeof bytes) > 0) {
        }
        // Once: the notifier goes quiet before the stop runs (the stop pumps the loop itself).
        Notifier->setEnabled(false);
        if (Stop && Received != 0) Stop(int(Received));
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        Installed[i] = ::sigaction(StopSignals[i], nullptr, &Previous[i]) == 0 && Previous[i].sa_handler != SIG_IGN;
        if (Installed[i]) ::sigaction(StopSignals[i], &sa, nullptr);
    }
}

void RemoveStopSignals() {
    if (PipeFds[0] >= 0) {
        for (int i = 0; i < 3; ++i)
            if (std::exchange(Installed[i], false)) ::sigaction(StopSignals[i], &Previous[i], nullptr);
        Notifier.reset();
        Stop = nullptr;
        ClosePipe();
    }
    Received = 0;
}

int StopSignalReceived() { return int(Received); }

} // namespace shell
