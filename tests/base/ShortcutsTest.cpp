// tests/base/ShortcutsTest.cpp: the text of the desktop entry, key by key, and the entry on the desktop.
#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"

#include "base/Shortcuts.h"
#include "rtl/Files.h"

#include <QFile>

#include <optional>
#include <sys/stat.h>

namespace {

// Every key holds the string type's escapes; only Exec doubles '%' (its field codes), and only Exec
// quotes, with its reserved characters escaped inside the quotes.
TEST(DesktopEntry, EscapesEachKeyByItsOwnRules) {
    struct Case {
        const char* name;
        const char* target;
        const char* description;
        const char* expected; // the lines after the fixed header
    };
    const Case cases[] = {
        {"Tune 100%", "/opt/tw/tunewright", "50% faster",
         "Name=Tune 100%\nComment=50% faster\nExec=/opt/tw/tunewright\nPath=/opt/tw\n"},
        {"a\tb\nc\rd\\e", "/x/t\tw", "line\none",
         "Name=a\\tb\\nc\\rd\\\\e\nComment=line\\none\nExec=\"/x/t\\tw\"\nPath=/x\n"},
        {"n", "/p/a`b$c\"d\\e%f", "",
         "Name=n\nExec=\"/p/a\\\\`b\\\\$c\\\\\"d\\\\\\\\e%%f\"\nPath=/p\n"},
        {"n", "/a%b/t", "", "Name=n\nExec=\"/a%%b/t\"\nPath=/a%b\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base::DesktopEntryText(QString::fromUtf8(c.name), QString::fromUtf8(c.target),
                                         QString::fromUtf8(c.description)),
                  QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n") + QString::fromUtf8(c.expected) +
                      QStringLiteral("Terminal=false\nCategories=AudioVideo;Audio;\n"));
    }
}

// The desktop folder and the program are taken by their names' bytes: under a desktop folder and a program
// folder whose names are not UTF-8 (Latin-1 here) the entry is made where the desktop is, executable,
// and names the very program.
TEST(DesktopShortcut, KeepsTheBytesOfTheDesktopAndTheProgram) {
    testing_support::TempDir dir;
    const QByteArray root = QFile::encodeName(dir.QPath());
    const QByteArray desktop = root + "/Bureau caf\xe9", program = root + "/caf\xe9/tunewright";
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
    for (const auto& [name, value] : {std::pair{"XDG_CONFIG_HOME", root}, std::pair{"XDG_DESKTOP_DIR", desktop}}) {
        saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }
    const bool before = base::ShortcutExists(QStringLiteral("Desktop"), QStringLiteral("Tunewright.lnk"));
    base::CreateShortcut(rtl::FromNative(program), QStringLiteral("Desktop"), QStringLiteral("Tunewright.lnk"),
                         QStringLiteral("Tune"));
    const bool after = base::ShortcutExists(QStringLiteral("Desktop"), QStringLiteral("Tunewright.lnk"));
    for (const auto& [name, value] : saved)
        if (value) qputenv(name, *value);
        else qunsetenv(name);

    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    const QByteArray entry = desktop + "/Tunewright.desktop";
    struct stat st {};
    ASSERT_EQ(::stat(entry.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(testing_support::ReadFileBytes(rtl::FromNative(entry)),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Tunewright\nComment=Tune\nExec=" + program +
                  "\nPath=" + root + "/caf\xe9\nTerminal=false\nCategories=AudioVideo;Audio;\n");
}

} // namespace
