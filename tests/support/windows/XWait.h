// tests/support/windows/XWait.h: waiting on a real X server for a state, never for a time. A test that
// photographs or reads the screen waits until what it expects is there (a window mapped, a paint shown,
// a menu open, an item pressed), with one generous limit after which it fails saying what never came;
// after real input (xdotool) it waits until the program has received and handled that input.
#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace testing_support {

// How long a test on a real X server waits for a state before it fails: far more than a busy two-core
// machine needs, so that only a state that never comes fails.
inline constexpr int kXPatienceMs = 30000;

// Runs Pump (the program's messages and Qt's events) until Done holds. When it does not hold within Ms,
// adds a test failure saying "never happened: What" and returns false.
bool WaitFor(const std::function<void()>& Pump, const std::function<bool()>& Done, const std::string& What,
             int Ms = kXPatienceMs);

// What the X server shows of a rectangle of the screen.
QImage ScreenArea(const QRect& Area);

// Pumps until Shows holds for what the X server shows in Area (a window still being drawn is not taken
// for a difference) and returns that look; after Ms, the last one. No failure of its own: the caller
// compares and says what differs.
QImage ScreenOnce(const std::function<void()>& Pump, const QRect& Area, const std::function<bool(const QImage&)>& Shows,
                  int Ms = kXPatienceMs);
// The same until the screen shows Want there.
QImage ScreenOnceShowing(const std::function<void()>& Pump, const QRect& Area, const QImage& Want,
                         int Ms = kXPatienceMs);

// The mark that ends a run of real input. Args() are xdotool's arguments that rename a hidden window of
// this program, run once the input's xdotool has ended; the X server sends that notice after every event
// the input caused, so once Arrived() the program holds all of them. Needs a real X server.
class InputMark {
public:
    QStringList Args();
    bool Arrived() const;
    // Pumps until the mark arrived, then handles what the input left in the queue; false (with a
    // failure naming What) when it never arrives.
    bool Wait(const std::function<void()>& Pump, const std::string& What);

private:
    unsigned Number_ = 0;
};

// A person's input in steps, each waiting for the state the one before led to: a step runs xdotool with
// Args (none: it only waits), then waits until Done holds. Steps run from Qt's timers, so they go on
// inside a modal loop the input starts (a menu, a drag), and the caller may block in one.
struct XStep {
    QStringList Args;
    std::function<bool()> Done;
    std::string What;   // the state, for the failure when it never comes
};

class XScript {
public:
    // Starts at once. GiveUp runs when a step's state never comes within the patience (to end a modal
    // loop the test blocks in); the failure names that state.
    explicit XScript(std::vector<XStep> Steps, std::function<void()> GiveUp = nullptr);
    ~XScript();
    XScript(const XScript&) = delete;
    XScript& operator=(const XScript&) = delete;
    bool Ended() const { return Ended_; }
    bool Succeeded() const { return Ended_ && !Failed_; }
    // Pumps until the script ended; whether every state came.
    bool Wait(const std::function<void()>& Pump);

private:
    void Look();
    std::vector<XStep> Steps_;
    std::function<void()> GiveUp_;
    size_t Step_ = 0;
    bool Started_ = false, Ended_ = false, Failed_ = false;
    std::unique_ptr<QObject> Owner_;   // the timers and the running xdotool
    QProcess* Process_ = nullptr;
    qint64 Since_ = 0;
};

// The path of xdotool; empty when it is missing.
QString XdotoolPath();

// Runs xdotool with Args plus the mark, pumping all the while (a modal loop the input starts runs inside
// the pump), and waits until the program has handled all of the input. False when xdotool is missing.
bool XdotoolDelivered(const std::function<void()>& Pump, const QStringList& Args);

} // namespace testing_support
