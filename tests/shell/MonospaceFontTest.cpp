// The text windows' font: the reports' columns line up however the system maps a font name it lacks.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QSet>

#include "app/engine/ToolsReport.h"
#include "app/shell/FormErrors.h"
#include "tests/shell/ShellWindows.h"
#include "tests/support/QtPrint.h"

namespace {

using shell::String;

// Where the value column of each line of a tools report starts, in the Tools info window's font.
QStringList ColumnStarts(vcl::TMemo* Memo, const QStringList& Lines, int LabelWidth) {
    QStringList starts;
    HDC dc = GetDC(Memo->Handle());
    const HGDIOBJ old = SelectObject(dc, Memo->Font()->Handle());
    for (const String& line : Lines) {
        const String label = line.left(LabelWidth + 1);
        SIZE size{};
        GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(label.utf16()), label.size(), &size);
        starts << label.trimmed() + u' ' + QString::number(size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(Memo->Handle(), dc);
    return starts;
}

// The system's rules, and "Courier New" (installed nowhere here) given a proportional face.
const char* const CourierNewAsDejaVuSans = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <test qual="first" name="family"><string>Courier New</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
</fontconfig>
)";

class TextWindowsFont : public shell_test::ShellWindows {};

// A system without "Courier New" may map the name to a proportional face (a fontconfig rule does so
// here, in a child run of this test): the font is then chosen for its fixed pitch, not by that name.
TEST_F(TextWindowsFont, TheToolsReportLinesUpWhereCourierNewIsAProportionalFace) {
    if (!qEnvironmentVariableIsSet("TW_FONT_CHILD")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FONTCONFIG_FILE"),
                   Dir.Write(QStringLiteral("fonts.conf"), CourierNewAsDejaVuSans));
        env.insert(QStringLiteral("TW_FONT_CHILD"), QStringLiteral("1"));
        const ::testing::TestInfo* me = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("/proc/self/exe"),
                    {QStringLiteral("--gtest_filter=%1.%2").arg(me->test_suite_name(), me->name()),
                     QStringLiteral("--gtest_brief=1")});
        ASSERT_TRUE(child.waitForFinished(120000)) << "the child run did not end";
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("1 test"))) << output.toStdString();
        return;
    }
    ASSERT_FALSE(QFontInfo(QFont(QStringLiteral("Courier New"))).fixedPitch())
        << "the rule maps nothing here";

    auto* tools = H->Create<shell::TFormToolsInfo>();
    const QStringList lines =
        engine::GetFileInfoText(Dir.Write(QStringLiteral("ffmpeg"), QByteArray(3000, 'x')), 18)
            .split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 4) << lines.join(u'\n').toStdString();
    tools->me->Lines()->SetText(lines.join(QStringLiteral("\r\n")));
    const QStringList starts = ColumnStarts(tools->me, lines, 18);
    QSet<QString> columns;
    for (const String& start : starts) columns << start.section(u' ', -1);
    EXPECT_EQ(columns.size(), 1) << engine::AppParams.MonospaceFont.Name.toStdString() << ": "
                                 << starts.join(QStringLiteral(", ")).toStdString();
}

} // namespace
