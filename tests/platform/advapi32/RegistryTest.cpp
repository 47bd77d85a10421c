// The key store: the defaults the program reads, the Windows size contract, and the class library's
// registry classes; the special folders against xdg-user-dir.
#include "win/advapi32/winreg.h"
#include "win/kernel32/userdirs.h"
#include "vcl/Registry.h"

#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using testing_support::RunProgram;

// Sets environment variables for one test and puts them back after it.
class Environment {
public:
    // Remembers the value found before the first Set of a name. A second Set of the same name must
    // not save again, or the destructor would put back the test's own value.
    void Set(const char* name, const QString& value) {
        if (!saved_.contains(name)) saved_.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value.toUtf8());
    }
    ~Environment() {
        for (auto it = saved_.begin(); it != saved_.end(); ++it)
            if (it.value()) qputenv(it.key().constData(), *it.value());
            else qunsetenv(it.key().constData());
    }

private:
    // An entry with no value means the variable was unset and has to be removed again, which
    // differs from one that was set to an empty text.
    QMap<QByteArray, std::optional<QByteArray>> saved_;
};

// Folds the outcome into one string, so a test can tell a missing key, a missing value and an
// empty value apart. The type is written just when the key could be opened. A value of more than
// 2048 bytes would read as "<no value>".
QString Read(HKEY root, const char16_t* key, const char16_t* name, DWORD* typeOut = nullptr) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return QStringLiteral("<no key>");
    char16_t buffer[1024] = {};
    DWORD size = sizeof buffer, type = 0;
    const LSTATUS r = RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(h);
    if (typeOut) *typeOut = type;
    return r == ERROR_SUCCESS ? QString::fromUtf16(buffer) : QStringLiteral("<no value>");
}

constexpr const char16_t* ShellFolders = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

TEST(UserFolders, AgreeWithXdgUserDir) {
    TW_REQUIRE_TOOL("xdg-user-dir");
    QTemporaryDir home;
    Environment env;
    // Set before RunProgram, so the child process inherits the same variables and both sides
    // answer for the same home.
    env.Set("HOME", home.path());
    env.Set("XDG_CONFIG_HOME", home.filePath(".config"));
    env.Set("XDG_VIDEOS_DIR", home.filePath("FromEnvironment"));
    QDir().mkpath(home.filePath(".config"));
    QFile dirs(home.filePath(".config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("# written by a test\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n"
               "XDG_DOCUMENTS_DIR=\"/srv/docs\"\nXDG_MUSIC_DIR=\"$HOME/Musik 2\"\n");
    dirs.close();
    struct Case {
        const char* xdg;
        int csidl;
    };
    // Set in the file (the last line wins), absolute, from the environment, and unset (HOME).
    for (const Case& c : {Case{"DESKTOP", 0x10}, Case{"MUSIC", 0x0D}, Case{"DOCUMENTS", 0x05}, Case{"VIDEOS", 0x0E},
                          Case{"PICTURES", 0x27}, Case{"TEMPLATES", 0x15}}) {
        const auto r = RunProgram("xdg-user-dir", {c.xdg});
        ASSERT_TRUE(r.Ok()) << r.Describe();
        char16_t buffer[512];
        // The count is in characters and leaves out a closing zero: it is used as the string's
        // length, and one too many would fail the comparison.
        const DWORD n = TwUserFolderPath(c.csidl, buffer, 512);
        EXPECT_EQ(QString::fromUtf16(buffer, n), QString::fromUtf8(r.Out.trimmed())) << c.xdg;
    }
    // A missing desktop folder in the file falls back to ~/Desktop, as xdg-user-dir does.
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Truncated and closed with nothing written, the file is now empty and its desktop entry is
    // gone.
    dirs.close();
    EXPECT_EQ(Read(HKEY_CURRENT_USER, ShellFolders, u"Desktop"), home.filePath("Desktop"));
    // The key store answers from the same mapping, at the time of the read.
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    dirs.close();
    // The value name is in lower case here and was "Desktop" above; names are matched without
    // case.
    EXPECT_EQ(Read(HKEY_CURRENT_USER, ShellFolders, u"desktop"), home.filePath("Bureau"));
    char16_t buffer[8];
    EXPECT_EQ(TwUserFolderPath(0x0A, buffer, 8), 0u); // the recycle bin has no folder here
}

// Without HOME the folders are below the home the password database names (never "/"), as "~/" on the
// command line is; a relative base folder variable is ignored, as the base directory rules say.
TEST(UserFolders, WithoutHomeTheUsersHomeAndNoRelativeBaseFolder) {
    // The record belongs to the C library and a later call may overwrite it, so the folder is
    // copied into a QString before the calls under test.
    const passwd* me = ::getpwuid(::getuid());
    ASSERT_TRUE(me && me->pw_dir && *me->pw_dir);
    const QString home = QString::fromLocal8Bit(me->pw_dir);
    Environment env;
    env.Set("HOME", QString()); // empty, which counts as unset
    env.Set("XDG_CONFIG_HOME", QStringLiteral("relative/config"));
    env.Set("XDG_DATA_HOME", QStringLiteral("relative/data"));
    // With both relative variables ignored, the defaults below the home are expected: .config and
    // .local/share.
    const std::pair<int, QString> cases[] = {{0x28, home}, {0x1A, home + "/.config"}, {0x1C, home + "/.local/share"}};
    for (const auto& [csidl, folder] : cases) {
        char16_t buffer[512];
        const DWORD n = TwUserFolderPath(csidl, buffer, 512);
        EXPECT_EQ(QString::fromUtf16(buffer, n), folder) << csidl;
    }
}

TEST(KeyStore, DefaultsThePartsRead) {
    DWORD type = 0;
    EXPECT_EQ(Read(HKEY_CURRENT_USER, u"Control Panel\\Desktop", u"MenuShowDelay", &type), "400");
    EXPECT_EQ(type, DWORD(REG_SZ));
    // A null name reads the key's default value. The result is an empty text and not "<no value>",
    // so the key and the value both exist.
    EXPECT_EQ(Read(HKEY_CURRENT_USER, u"AppEvents\\Schemes\\Apps\\.Default\\MenuPopup\\.Current", nullptr), "");
    EXPECT_EQ(Read(HKEY_CURRENT_USER, u"Control Panel\\Desktop", u"NoSuchValue"), "<no value>");
    EXPECT_EQ(Read(HKEY_CURRENT_USER, u"Software\\NoSuchVendor", u"x"), "<no key>");
}

TEST(KeyStore, SizesMoreDataAndWrites) {
    HKEY h = nullptr;
    DWORD disposition = 0;
    // The call creates the missing levels on the way, so TestVendor need not exist before App.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\TestVendor\\App", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    const char16_t text[] = u"hello";
    // Sizes are in bytes and include the closing zero: "hello" is 6 characters of 2 bytes each, so
    // 12.
    ASSERT_EQ(RegSetValueExW(h, u"Greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    // Size query, a buffer too small (nothing written), and the exact size.
    DWORD size = 0, type = 0;
    EXPECT_EQ(RegQueryValueExW(h, u"GREETING", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, DWORD(sizeof text));
    char16_t small[3] = {u'x', u'x', u'x'};
    size = sizeof small;
    // The 6 bytes offered cannot hold 12. The call fails, yet size still comes back as the 12
    // needed, so a caller can allocate and ask again.
    EXPECT_EQ(RegQueryValueExW(h, u"Greeting", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, DWORD(sizeof text));
    EXPECT_EQ(small[0], u'x');
    char16_t exact[6];
    size = sizeof exact;
    EXPECT_EQ(RegQueryValueExW(h, u"Greeting", nullptr, &type, reinterpret_cast<BYTE*>(exact), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(exact), u"hello");
    RegCloseKey(h);

    // Enumerate, then delete: a key with subkeys stays.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\TestVendor", 0, KEY_READ, &h), ERROR_SUCCESS);
    char16_t name[16];
    // On the way in n is the buffer's room in characters, on the way out the name's length (3 for
    // "App"), so it has to be set to 16 again before the next call.
    DWORD n = 16;
    EXPECT_EQ(RegEnumKeyExW(h, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"App");
    n = 16;
    EXPECT_EQ(RegEnumKeyExW(h, 1, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(h);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\TestVendor"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\TestVendor\\App"), ERROR_SUCCESS);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, u"Software\\TestVendor\\App", u"Greeting"), "<no key>");
}

TEST(RegistryClasses, TRegistryAndTRegIniFile) {
    {
        // The block ends the writer's life before TRegistry reads, so the values seen there come
        // from the key store and not from this object.
        vcl::TRegIniFile Ini(QStringLiteral("Software\\TestVendor\\Ini"));
        // Nothing is stored yet, so the default comes back. The same call after the write gives
        // 120 and ignores the 17.
        EXPECT_EQ(Ini.ReadInteger(QStringLiteral("Window"), QStringLiteral("Left"), 17), 17);
        Ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Left"), 120);
        Ini.WriteString(QStringLiteral("Window"), QStringLiteral("Title"), QStringLiteral("Main"));
        EXPECT_EQ(Ini.ReadInteger(QStringLiteral("Window"), QStringLiteral("Left"), 17), 120);
        EXPECT_EQ(Ini.ReadString(QStringLiteral("Window"), QStringLiteral("Title"), {}), "Main");
        // A value of the wrong type gives the default, never an exception.
        EXPECT_EQ(Ini.ReadInteger(QStringLiteral("Window"), QStringLiteral("Title"), -1), -1);
    }
    vcl::TRegistry Reg;
    // The leading backslash makes the path start at the root key rather than at the current one.
    // The ini object's section name has become a subkey, Window.
    ASSERT_TRUE(Reg.OpenKeyReadOnly(QStringLiteral("\\Software\\TestVendor\\Ini\\Window")));
    EXPECT_EQ(Reg.ReadInteger(QStringLiteral("Left")), 120);
    // TRegistry is stricter than the ini class: a missing string still gives an empty text, but a
    // wrong type or a missing integer raises.
    EXPECT_EQ(Reg.ReadString(QStringLiteral("Missing")), "");
    EXPECT_THROW(Reg.ReadString(QStringLiteral("Left")), vcl::ERegistryException);
    EXPECT_THROW(Reg.ReadInteger(QStringLiteral("Missing")), vcl::ERegistryException);
    EXPECT_FALSE(Reg.OpenKey(QStringLiteral("Nested"), false));
    EXPECT_EQ(Reg.CurrentPath(), "Software\\TestVendor\\Ini\\Window"); // a failed open keeps the key
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Control Panel\\Desktop"), false));
    EXPECT_EQ(Reg.ReadString(QStringLiteral("MenuShowDelay")), "400");
}

TEST(Tokens, PrivilegeCallsSucceedQuietly) {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    TOKEN_PRIVILEGES p{};
    ASSERT_TRUE(LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &p.Privileges[0].Luid));
    p.PrivilegeCount = 1;
    p.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // The return value tells that the call went through; on Windows it is also true when a
    // privilege was not granted.
    EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &p, 0, nullptr, nullptr));
}

} // namespace
