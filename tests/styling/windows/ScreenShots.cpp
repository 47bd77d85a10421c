// tests/styling/windows/ScreenShots.cpp
#include "tests/styling/windows/ScreenShots.h"
#include "tests/support/windows/HeadlessApp.h"
#include "tests/support/windows/XWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#include <cstdlib>

namespace styletest {

// Turns windows into images and judges them against pictures kept in the source tree. ScreenOf
// waits until the screen agrees with the program's own drawing and returns the screen's side.
// ExpectPicture finds the stored picture through SourceDir and lets Differing decide whether the
// two are close enough. Xdotool stands apart and only starts a process.
QString SourceDir() { return qEnvironmentVariable("TW_SOURCE_DIR", QStringLiteral(TW_STYLING_SOURCE_DIR)); }

// Images of different sizes count as wholly different. A channel that is off by exactly 48 still
// matches. In a 200 by 150 picture, 300 differing pixels give 0.01, which ExpectPicture already
// rejects.
double Differing(const QImage& A, const QImage& B) {
    if (A.size() != B.size()) return 1.0;
    int n = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
            n += std::abs(qRed(a) - qRed(b)) > 48 || std::abs(qGreen(a) - qGreen(b)) > 48 || std::abs(qBlue(a) - qBlue(b)) > 48;
        }
    return double(n) / (A.width() * A.height());
}

QImage ScreenOf(HWND Window) {
    RECT r{};
    GetWindowRect(Window, &r);
    const QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // What the program drew of the window; outside its region (a style's rounded corners) the screen
    // shows what lies below, which is no part of the window.
    const auto drawn = [&](const QImage& Screen) {
        QImage model = testing_support::HeadlessApp::Grab(Window).convertToFormat(QImage::Format_RGB32);
        const HRGN region = CreateRectRgn(0, 0, 0, 0);
        // ERROR means the window has no region, so the whole model stays as drawn. With unequal
        // sizes nothing is masked, and the comparison then fails on size.
        if (GetWindowRgn(Window, region) != ERROR && model.size() == Screen.size())
            for (int y = 0; y < model.height(); ++y)
                for (int x = 0; x < model.width(); ++x)
                    if (!PtInRegion(region, x, y)) model.setPixel(x, y, Screen.pixel(x, y));
        // GetWindowRgn fills a copy that belongs to this code, and the lambda runs anew for each
        // comparison.
        DeleteObject(region);
        return model;
    };
    // Painting runs here, not through the program's messages: a caller may be a step inside a modal loop.
    const auto pump = [] {
        TwFlushPainting();
        QCoreApplication::processEvents();
    };
    const QImage shot = testing_support::ScreenOnce(pump, area, [&](const QImage& Screen) { return Screen == drawn(Screen); });
    // A mismatch is reported without ending the test: both pictures are saved and the caller still
    // gets the shot.
    if (shot != drawn(shot)) {
        ADD_FAILURE() << "never happened within " << testing_support::kXPatienceMs / 1000
                      << " s: the screen shows the window as the program drew it";
        shot.save(QDir::temp().filePath(QStringLiteral("tw-screen.png")));
        drawn(shot).save(QDir::temp().filePath(QStringLiteral("tw-model.png")));
    }
    return shot;
}

void ExpectPicture(const QImage& Got, const QString& Name) {
    const QString expected = SourceDir() + QStringLiteral("/tests/styling/windows/expected/%1.png").arg(Name);
    // Saved before the expected file is read, so an updating run compares the picture with itself.
    if (qEnvironmentVariableIsSet("TW_UPDATE_EXPECTED")) Got.save(expected);
    const QImage want(expected);
    ASSERT_FALSE(want.isNull()) << "no picture at " << expected.toStdString() << ": run with TW_UPDATE_EXPECTED=1";
    const double differing = Differing(Got, want.convertToFormat(QImage::Format_RGB32));
    if (differing >= 0.01) {
        const QString kept = QDir::temp().filePath(Name + QStringLiteral("-actual.png"));
        Got.save(kept);
        ADD_FAILURE() << Name.toStdString() << ": " << differing * 100 << "% of the pixels differ; the picture is at "
                      << kept.toStdString();
    }
}

bool Xdotool(const QStringList& Arguments) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    return !xdotool.isEmpty() && QProcess::startDetached(xdotool, Arguments);
}

} // namespace styletest
