// Measuring text before anything has started Qt, with no display: the offscreen platform, no abort.
#include "win/windows.h"

#include <QApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(GuiStart, TextMeasuredBeforeAnyStartRunsOffscreenWithoutADisplay) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(name);
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Tunewright", 10, &size));
    EXPECT_GT(size.cx, 20);
    EXPECT_GT(size.cy, 5);
    DeleteDC(dc);
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    // Later starts find it running; a presentation installed now uses the same application.
    EXPECT_TRUE(TwStartGui(nullptr, nullptr, FALSE));
    TwStopGui();
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

// With a platform that shows windows the widgets' application starts (the tray's icon is a widget);
// headless and offscreen runs keep the plain one. Each start runs in a process of its own: an
// application starts once per process.
TEST(GuiStart, TheWidgetsApplicationStartsWhereWindowsCanShow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* Platform;
        BOOL Headless;
        int Kind; // 1 the widgets' application, 0 the plain one
    } cases[] = {{"minimal", FALSE, 1}, {"minimal", TRUE, 0}, {"offscreen", FALSE, 0}};
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                setenv("QT_QPA_PLATFORM", c.Platform, 1);
                TwStartGui(nullptr, nullptr, c.Headless);
                QCoreApplication* app = QCoreApplication::instance();
                std::_Exit(!app ? 2 : qobject_cast<QApplication*>(app) ? 1 : 0);
            },
            ::testing::ExitedWithCode(c.Kind), "")
            << c.Platform << (c.Headless ? " headless" : "");
    }
}

} // namespace
