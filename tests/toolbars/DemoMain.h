// tests/toolbars/DemoMain.h: what the demo programs for outside input share: the program's start, one
// shown form of the given class, its message loop and the end. Started(Form) runs once the form shows.
// WhenScreenShows looks at the screen until it shows the expected picture; SayCapture makes the demo
// say when a drag's loop holds the pointer; CompareScreen checks an area of the screen against an
// expected picture.
#pragma once
#include "qt/QtBackend.h"
#include "vcl/Forms.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <string>

// Before a picture is written as the expected one (TW_UPDATE_EXPECTED) there is nothing to wait for
// but the painting to end: the one who writes it looks at it. A test run looks at once, and again.
inline UINT UpdateDelay() { return qEnvironmentVariableIsSet("TW_UPDATE_EXPECTED") ? 300 : 0; }

// Looks at Area of the screen from a timer of the program's own loop (a menu's modal loop paints and the
// X server draws between two looks) until it shows Want, then calls Done with that look; after thirty
// seconds without it, with the last one.
inline void WhenScreenShows(const QRect& Area, const QImage& Want, std::function<void(const QImage&)> Done) {
    auto* timer = new QTimer;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        TwFlushPainting();
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, Area.x(), Area.y(), Area.width(), Area.height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        if (shot != Want && waited.elapsed() < 30000) return;
        timer->stop();
        timer->deleteLater();
        Done(shot);
    });
    timer->start(10);
}

// From now on says "capture on" once a window of the program holds the pointer (a drag's or a sizing's
// loop has begun and measures from where the pointer is) and "capture off" once none does: a script sends
// the moves of a drag once the loop is there to read them.
inline void SayCapture() {
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        static bool held = false;
        if ((GetCapture() != nullptr) == held) return;
        held = !held;
        std::printf(held ? "capture on\n" : "capture off\n");
        std::fflush(stdout);
    });
}

inline QImage ScreenArea(const vcl::TRect& r) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, r.Left, r.Top, r.Width(), r.Height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Waits until the screen shows the expected picture <Dir>/<Name>.png (or thirty seconds) and says so in a
// line: "<Name> matches", "<Name> differs (saved <Name>-actual.png)"; TW_UPDATE_EXPECTED=1 writes it.
inline std::string CompareScreen(const QString& Dir, const char* Name, const vcl::TRect& Area) {
    TwFlushPainting();
    const QString path = QDir(Dir).filePath(QString::fromLatin1(Name) + QStringLiteral(".png"));
    if (qEnvironmentVariableIsSet("TW_UPDATE_EXPECTED")) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        return std::string(Name) + (ScreenArea(Area).save(path, "PNG") ? " written" : " not written");
    }
    const QImage expected = QImage(path).convertToFormat(QImage::Format_RGB32);
    QImage shot;
    QElapsedTimer waited;
    waited.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        shot = ScreenArea(Area);
    } while (shot != expected && waited.elapsed() < 30000);
    if (shot == expected) return std::string(Name) + " matches";
    shot.save(QString::fromLatin1(Name) + QStringLiteral("-actual.png"), "PNG");
    return std::string(Name) + " differs (saved " + Name + "-actual.png)";
}

template <class TDemo> int RunDemo(int argc, char** argv, void (*Started)(TDemo*) = nullptr) {
    if (!TwStartGui(&argc, argv, FALSE) || !twqt::Install()) return 2;
    TDemo* form = nullptr;
    vcl::Application->CreateForm(form);
    form->Show();
    if (Started) Started(form);
    vcl::Application->Run();
    twqt::Uninstall();
    TwStopGui();
    return 0;
}
