// tests/shell/xdotool/WindowPicture.cpp: what the X server shows of a window, compared with an expected
// picture. Usage: tw_window_picture WINDOW EXPECTED.png [X,Y,W,H ...]: the rectangles (window
// coordinates) hold what differs from run to run and are filled with magenta on both sides. Exits 0 when
// the pictures are equal; otherwise saves the screen beside the expected picture as NAME-actual.png
// and exits 1. With TW_UPDATE_EXPECTED set it writes the expected picture instead, once the window has
// held still for a second (it has stopped drawing); the script has waited for the state the picture
// names, as it does for the comparison. The screen is read again until it matches, for up to thirty
// seconds, so a window still drawing (or a program still busy on a loaded machine) is not taken for a
// difference.
// tw_window_picture WINDOW --colours X,Y ... prints the colour (#rrggbb) at each point of the window, for
// a script that waits for a state it can tell by a colour.
// Under a Wayland desktop XWayland's screen holds no picture of its own (each window is drawn by the
// desktop): with TW_WINDOWS_DISPLAY naming XWayland's display, WINDOW is looked up there and its place
// read from the screen of DISPLAY, the desktop's nested output at the same place.
#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace {

// What the screen shows of the window (with what covers it).
QImage Grab(WId window) {
    const QByteArray elsewhere = qgetenv("TW_WINDOWS_DISPLAY");
    if (elsewhere.isEmpty()) return QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    xcb_connection_t* c = xcb_connect(elsewhere.constData(), nullptr);
    if (!c || xcb_connection_has_error(c)) return QImage();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window)), nullptr);
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, xcb_window_t(window), root, 0, 0), nullptr);
    QImage image;
    if (g && t)
        image = QGuiApplication::primaryScreen()->grabWindow(0, t->dst_x, t->dst_y, g->width, g->height).toImage();
    std::free(g);
    std::free(t);
    xcb_disconnect(c);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) return 2;
    const WId window = WId(QString::fromLatin1(argv[1]).toULongLong(nullptr, 0));
    if (QByteArray(argv[2]) == "--colours") {
        const QImage image = Grab(window);
        for (int i = 3; i < argc; ++i) {
            const QStringList n = QString::fromLatin1(argv[i]).split(u',');
            const QPoint at(n.value(0).toInt(), n.value(1).toInt());
            if (n.size() != 2 || !image.valid(at)) return 2;
            std::printf("%s%s", i > 3 ? " " : "", qPrintable(QColor(image.pixel(at)).name()));
        }
        std::printf("\n");
        return 0;
    }
    const QString expected = QString::fromLocal8Bit(argv[2]);
    QList<QRect> masked;
    for (int i = 3; i < argc; ++i) {
        const QStringList n = QString::fromLatin1(argv[i]).split(u',');
        if (n.size() == 4) masked << QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
    }
    auto shot = [&] {
        QImage image = Grab(window).convertToFormat(QImage::Format_RGB32);
        for (const QRect& r : masked)
            for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), image.height() - 1); ++y)
                for (int x = std::max(r.left(), 0); x <= std::min(r.right(), image.width() - 1); ++x)
                    image.setPixel(x, y, 0xFFFF00FF);
        return image;
    };
    if (qEnvironmentVariableIsSet("TW_UPDATE_EXPECTED")) {
        // Ten readings a tenth of a second apart, all the same: nothing is drawing any more.
        QImage last = shot(), now;
        QElapsedTimer waited;
        waited.start();
        int same = 0;
        while (same < 10 && waited.elapsed() < 60000) {
            QThread::msleep(100);
            now = shot();
            same = now == last ? same + 1 : 0;
            last = now;
        }
        if (same < 10) {
            std::fprintf(stderr, "the window never held still: %s not written\n", qPrintable(expected));
            return 1;
        }
        return now.save(expected, "PNG") ? 0 : 1;
    }
    const QImage want = QImage(expected).convertToFormat(QImage::Format_RGB32);
    if (want.isNull()) {
        std::fprintf(stderr, "missing %s\n", qPrintable(expected));
        return 1;
    }
    QImage got;
    QElapsedTimer waited;
    waited.start();
    do {
        got = shot();
        if (got == want) return 0;
        QThread::msleep(50);
    } while (waited.elapsed() < 30000);
    QString actual = expected;
    actual.replace(QStringLiteral(".png"), QStringLiteral("-actual.png"));
    if (const QByteArray dir = qgetenv("TW_PICTURE_OUT"); !dir.isEmpty())
        actual = QString::fromLocal8Bit(dir) + u'/' + actual.section(u'/', -1);
    got.save(actual, "PNG");
    std::fprintf(stderr, "the screen differs from %s; saved as %s\n", qPrintable(expected), qPrintable(actual));
    return 1;
}
