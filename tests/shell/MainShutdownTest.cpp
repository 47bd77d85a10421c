// The main window's close and the visual style: the settings keep the user's style, every window is
// hidden, and only then is the style engine left on Carbon.
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "app/shell/MainStyle.h"
#include "app/shell/VisualStyles.h"
#include "base/MemIniFile.h"
#include "base/SystemHelpers.h"
#include "rtl/Encoding.h"
#include "tests/shell/ShellWindows.h"
#include "tests/support/QtPrint.h"
#include "vcl/Themes.h"

namespace {

using namespace shell;

QString ActiveStyle() {
    return vcl::TStyleManager::ActiveStyle()->Name();
}

class Shutdown : public shell_test::ShellWindows {
protected:
    void TearDown() override {
        vcl::TStyleManager::TrySetStyle(QStringLiteral("Windows"), false);
        ShellWindows::TearDown();
    }
};

TEST_F(Shutdown, TheUsersStyleIsSavedAndTheHiddenWindowsAreLeftOnCarbon) {
    engine::AppParams.StylesDir = QStringLiteral(TW_STYLES_DIR);
    VisualStyles = std::make_unique<TVisualStyles>(engine::AppParams.StylesDir);
    ChangeVisualStyle(QStringLiteral("Luna"));
    ASSERT_EQ(ActiveStyle(), "Luna");
    Main->Show();
    Options->Show();
    Main->Close();
    EXPECT_FALSE(Main->Visible());
    EXPECT_FALSE(Options->Visible());
    EXPECT_EQ(ActiveStyle(), "Carbon");
    EXPECT_EQ(VisualStyles, nullptr);
    base::TKwpMemIniFile ini(engine::AppParams.IniName, rtl::TEncoding::UTF8());
    EXPECT_EQ(ini.ReadString("MAIN", "StyleName", ""), "Luna");
    EXPECT_TRUE(QFile::exists(engine::AppParams.LastProfileFile));
}

// The preview script's place is the program's own temporary folder (made with mkdtemp, mode 0700), and the
// close removes that folder only.
TEST_F(Shutdown, TheTemporaryFolderIsTheProgramsOwnAndGoesWithTheClose) {
    const QString dir = PrivateTempDir();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_EQ(PrivateTempDir(), dir); // one for the process
    EXPECT_TRUE(dir.startsWith(base::GetTempDirDef(QStringLiteral("/tmp/")) + "tunewright-")) << dir.toStdString();
    EXPECT_EQ(engine::AppParams.BatPreview, dir + "/tunewright_preview.sh");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    QFile script(engine::AppParams.BatPreview);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.close();
    Main->Close();
    EXPECT_FALSE(QFileInfo::exists(dir));
}

} // namespace
