/*
 * Waits on a live display in turns: pump the program, look at the state, then run a 10 ms event
 * loop so that other processes get on. For real input, a second xdotool run renames a hidden
 * window, and a native event filter notes property notices of such windows. XScript does its
 * waiting from timers instead, one step at a time, so it also advances inside a nested event loop.
 * The filter, the mark windows and the mark counter are shared by the whole process and belong to
 * the GUI thread, with a QGuiApplication already running.
 */
#include "tests/support/windows/XWait.h"

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <xcb/xproto.h>

#include <map>
#include <memory>
#include <set>

namespace testing_support {

namespace {

// Lets the X server and the other processes run between two looks, handling Qt's events as they come.
void Breathe() {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
}

// Notes every property change of the windows that carry a mark.
class MarkFilter : public QAbstractNativeEventFilter {
public:
    std::set<quint32> watched, seen;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The mask drops the top bit, which X sets on events that a client sent with SendEvent.
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
        const quint32 window = reinterpret_cast<const xcb_property_notify_event_t*>(event)->window;
        if (watched.count(window)) seen.insert(window);
        // False lets Qt go on handling the event; the filter only watches.
        return false;
    }
};

MarkFilter& Filter() {
    // Installed on the first call, so the application object must exist by then.
    static MarkFilter* filter = [] {
        auto* f = new MarkFilter;
        QCoreApplication::instance()->installNativeEventFilter(f);
        return f;
    }();
    return *filter;
}

// One hidden window per mark, so a late notice of an earlier mark is never taken for this one's.
std::map<unsigned, std::unique_ptr<QWindow>>& MarkWindows() {
    static std::map<unsigned, std::unique_ptr<QWindow>> windows;
    return windows;
}

} // namespace

bool WaitFor(const std::function<void()>& Pump, const std::function<bool()>& Done, const std::string& What, int Ms) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Pump comes before the first look, and Done is asked before the clock, so even with Ms at
        // 0 there is one full try.
        Pump();
        if (Done()) return true;
        if (waited.elapsed() >= Ms) break;
        Breathe();
    }
    ADD_FAILURE() << "never happened within " << Ms / 1000 << " s: " << What;
    return false;
}

QImage ScreenArea(const QRect& Area) {
    // Window 0 means the whole screen. The fixed format lets shots be compared with each other
    // whatever the screen's depth.
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, Area.x(), Area.y(), Area.width(), Area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage ScreenOnce(const std::function<void()>& Pump, const QRect& Area, const std::function<bool(const QImage&)>& Shows,
                  int Ms) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        Pump();
        const QImage shot = ScreenArea(Area);
        if (Shows(shot) || waited.elapsed() >= Ms) return shot;
        Breathe();
    }
}

QImage ScreenOnceShowing(const std::function<void()>& Pump, const QRect& Area, const QImage& Want, int Ms) {
    // QImage's comparison takes images of different size or format for unequal, so Want must match
    // the shot's size and be in Format_RGB32.
    return ScreenOnce(Pump, Area, [&](const QImage& Shot) { return Shot == Want; }, Ms);
}

// Each call starts a new mark with its own window, so call it once for each Wait.
QStringList InputMark::Args() {
    static unsigned next = 0;
    // Numbers start at 1; the initial 0 therefore finds no window, and Arrived() is false before
    // Args().
    Number_ = ++next;
    auto window = std::make_unique<QWindow>();
    window->create();
    const quint32 id = quint32(window->winId());
    Filter().watched.insert(id);
    MarkWindows()[Number_] = std::move(window);
    // The window exists on the server before xdotool names it.
    QGuiApplication::sync();
    return {QStringLiteral("set_window"), QStringLiteral("--name"), QStringLiteral("input-mark-%1").arg(Number_),
            QString::number(id)};
}

bool InputMark::Arrived() const {
    const auto it = MarkWindows().find(Number_);
    return it != MarkWindows().end() && Filter().seen.count(quint32(it->second->winId()));
}

bool InputMark::Wait(const std::function<void()>& Pump, const std::string& What) {
    const bool arrived = WaitFor(Pump, [this] { return Arrived(); }, "the program receives " + What);
    Pump();
    // The id is read while the window still exists and leaves both sets, so a later window given
    // the same id does not count as seen already. After this, Arrived() is false again.
    if (const auto it = MarkWindows().find(Number_); it != MarkWindows().end()) {
        const quint32 id = quint32(it->second->winId());
        Filter().watched.erase(id);
        Filter().seen.erase(id);
        MarkWindows().erase(it);
    }
    return arrived;
}

QString XdotoolPath() { return QStandardPaths::findExecutable(QStringLiteral("xdotool")); }

XScript::XScript(std::vector<XStep> Steps, std::function<void()> GiveUp)
    : Steps_(std::move(Steps)), GiveUp_(std::move(GiveUp)), Owner_(std::make_unique<QObject>()) {
    // Nothing runs until an event loop does. Owner_ is the timer's context, so the callback cannot
    // fire once the script is gone.
    QTimer::singleShot(0, Owner_.get(), [this] { Look(); });
}

// Owner_ goes with the script, and with it the pending timer and any xdotool still running, which
// QProcess kills on destruction.
XScript::~XScript() = default;

namespace {
qint64 Now() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

// One pass goes through as many steps as are already fulfilled, and leaves the loop at the first
// that must wait. A step starts its process once, lets it end, checks its exit, and only then asks
// Done.
void XScript::Look() {
    const auto fail = [this](const std::string& Why) {
        ADD_FAILURE() << Why;
        // The script counts as ended before GiveUp_ runs, so code that GiveUp_ wakes already sees
        // the outcome.
        Failed_ = Ended_ = true;
        if (GiveUp_) GiveUp_();
    };
    while (!Ended_) {
        if (Step_ == Steps_.size()) {
            Ended_ = true;
            return;
        }
        const XStep& step = Steps_[Step_];
        if (!Started_) {
            Started_ = true;
            // The patience covers the whole step, the xdotool run as well as the wait for Done.
            Since_ = Now();
            if (!step.Args.isEmpty()) {
                Process_ = new QProcess(Owner_.get());
                Process_->start(XdotoolPath(), step.Args);
            }
        }
        // A process that is still starting counts as running here.
        if (Process_ && Process_->state() != QProcess::NotRunning) break;
        if (Process_ && (Process_->exitStatus() != QProcess::NormalExit || Process_->exitCode() != 0))
            return fail("xdotool " + step.Args.join(u' ').toStdString() + " failed: " +
                        Process_->readAllStandardError().toStdString());
        if (!step.Done()) break;
        delete Process_;
        Process_ = nullptr;
        Started_ = false;
        ++Step_;
    }
    if (Ended_) return;
    if (Now() - Since_ >= kXPatienceMs)
        return fail("never happened within " + std::to_string(kXPatienceMs / 1000) + " s: " + Steps_[Step_].What);
    // Set only at the end of a pass, so no more than one look is pending and none begins inside
    // another, even if Done runs an event loop.
    QTimer::singleShot(10, Owner_.get(), [this] { Look(); });
}

// Three steps give a limit of 30000 × 4 = 120000 ms. WaitFor's result is dropped because a failed
// script ends too; Succeeded() tells the two apart.
bool XScript::Wait(const std::function<void()>& Pump) {
    // Each step has its own patience; the script as a whole ends within theirs.
    WaitFor(Pump, [this] { return Ended_; }, "the end of the input's steps",
            kXPatienceMs * int(Steps_.size() + 1));
    return Succeeded();
}

// The result says only whether xdotool was found; a run that fails or a mark that stays away shows
// up as a test failure instead.
bool XdotoolDelivered(const std::function<void()>& Pump, const QStringList& Args) {
    const QString tool = XdotoolPath();
    if (tool.isEmpty()) return false;
    const std::string what = "the input of xdotool " + Args.join(u' ').toStdString();
    // The input, then the mark from a second xdotool: the first one's requests are all carried out once
    // it has ended (its connection closes with a round trip), so the mark's notice comes after its events.
    InputMark mark;
    for (const QStringList& run : {Args, mark.Args()}) {
        QProcess process;
        process.start(tool, run);
        EXPECT_TRUE(process.waitForStarted()) << what;
        // Pumping while the process runs lets the program answer the input, even from a modal loop
        // inside Pump.
        WaitFor(Pump, [&] { return process.state() == QProcess::NotRunning; }, "the end of " + what);
        EXPECT_EQ(process.exitCode(), 0) << what << ": " << process.readAllStandardError().toStdString();
    }
    mark.Wait(Pump, what);
    return true;
}

} // namespace testing_support
