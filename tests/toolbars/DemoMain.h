// tests/toolbars/DemoMain.h: what the demo programs for outside input share: the program's start, one
// shown form of the given class, its message loop and the end. Started(Form) runs once the form shows.
// CompareScreen checks an area of the screen against an expected picture.
#pragma once
#include "qt/QtBackend.h"
#include "vcl/Forms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <string>

inline QImage ScreenArea(const vcl::TRect& r) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, r.Left, r.Top, r.Width(), r.Height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Waits until the screen shows the expected picture <Dir>/<Name>.png (or 5 s) and says so in a line:
// "<Name> matches", "<Name> differs (saved <Name>-actual.png)"; TW_UPDATE_EXPECTED=1 writes the picture.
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
    } while (shot != expected && waited.elapsed() < 5000);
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
