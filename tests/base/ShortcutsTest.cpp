// tests/base/ShortcutsTest.cpp: the text of the desktop entry, key by key.
#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

#include "base/Shortcuts.h"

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base::DesktopEntryText(QString::fromUtf8(c.name), QString::fromUtf8(c.target),
                                         QString::fromUtf8(c.description)),
                  QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n") + QString::fromUtf8(c.expected) +
                      QStringLiteral("Terminal=false\nCategories=AudioVideo;Audio;\n"));
    }
}

} // namespace
