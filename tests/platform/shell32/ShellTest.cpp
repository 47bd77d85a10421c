// The shell: special folders and item lists, the folder browser answered by the dialog handler, and
// what ShellExecuteW starts.
#include "win/kernel32/userdirs.h"
#include "win/shell32/shellapi.h"
#include "win/windows.h"

#include "tests/support/ExecutableDecoy.h"
#include "tests/support/Locales.h"
#include "tests/support/Peers.h"
#include "tests/support/windows/HeadlessApp.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

QString PathOf(PCIDLIST_ABSOLUTE pidl) {
    WCHAR path[MAX_PATH];
    return SHGetPathFromIDListW(pidl, path) ? QString::fromUtf16(path) : QStringLiteral("<none>");
}

TEST(SpecialFolders, PathsItemListsAndNames) {
    WCHAR path[MAX_PATH], expected[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_MYMUSIC, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    // The expected path is asked from the same system at run time, so the test does not depend on
    // where this user's music folder lies.
    TwUserFolderPath(CSIDL_MYMUSIC, expected, MAX_PATH);
    EXPECT_EQ(std::u16string(path), std::u16string(expected));
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_BITBUCKET, nullptr, 0, path), E_FAIL);

    // A folder with a path, and the computer, which has none.
    PIDLIST_ABSOLUTE music = nullptr, computer = nullptr;
    ASSERT_EQ(SHGetFolderLocation(nullptr, CSIDL_MYMUSIC, nullptr, 0, &music), S_OK);
    EXPECT_EQ(PathOf(music), QString::fromUtf16(expected));
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
    EXPECT_EQ(PathOf(computer), "<none>");
    SHFILEINFOW info{};
    ASSERT_TRUE(SHGetFileInfoW(reinterpret_cast<LPCWSTR>(computer), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_DISPLAYNAME));
    EXPECT_EQ(std::u16string(info.szDisplayName), u"Computer");
    IMalloc* malloc = nullptr;
    ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
    // Both lists belong to the caller. One is released through the shell's IMalloc and the other
    // through CoTaskMemFree, because callers use either and both must accept a list made by these
    // functions.
    malloc->Free(music);
    CoTaskMemFree(computer);
    // The create flag is no identifier of its own.
    EXPECT_NE(SHGetFolderLocation(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, &music), S_OK);

    // Looked up by name, as callers do when the export may be absent.
    HMODULE shell = LoadLibraryW(u"shell32.dll");
    ASSERT_NE(shell, nullptr);
    // Comparing addresses shows that the lookup by name yields the very function that is linked
    // in, not a second one.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderLocation")), reinterpret_cast<void*>(&SHGetFolderLocation));

    QTemporaryDir dir;
    // The temporary QFile closes at the end of the statement, leaving an empty file. Only its
    // existence matters to the query below.
    QFile(dir.filePath("song.mp3")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(SHGetFileInfoW(dir.filePath("song.mp3").toStdU16String().c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME));
    EXPECT_EQ(std::u16string(info.szDisplayName), u"song.mp3");
    EXPECT_FALSE(SHGetFileInfoW(dir.filePath("gone.mp3").toStdU16String().c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME));
    // With SHGFI_USEFILEATTRIBUTES the name alone is used, so a file that does not exist succeeds
    // here, while the same kind of query without the flag fails above.
    EXPECT_TRUE(SHGetFileInfoW(u"gone.mp3", 0, &info, sizeof info, SHGFI_DISPLAYNAME | SHGFI_USEFILEATTRIBUTES));
}

// What the desktop lacks answers as absent, so that callers take their fall-back path: no COM
// classes, no window-manager or multimedia library, no sound scheme, no task bar.
TEST(AbsentServices, AnswerSoCallersFallBack) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE is still a success and counts as an initialization of its own, which is why two
    // CoUninitialize calls follow below.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    const CLSID shellLink{0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    // Starts out non-null, pointing at itself, so that the null check after the failed call proves
    // the call cleared it.
    void* object = &object;
    EXPECT_EQ(CoCreateInstance(shellLink, nullptr, CLSCTX_INPROC_SERVER, shellLink, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    CoUninitialize();
    CoUninitialize();

    for (const char16_t* library : {u"dwmapi.dll", u"winmm.dll"})
        EXPECT_EQ(LoadLibraryW(library), nullptr) << QString::fromUtf16(library).toStdString();
    EXPECT_FALSE(PlaySoundW(u"MenuPopup", nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT | SND_SYSTEM));

    // The task bar query finds no bar and leaves the caller's record alone.
    EXPECT_EQ(FindWindowW(u"Shell_TrayWnd", nullptr), nullptr);
    APPBARDATA bar{};
    bar.cbSize = sizeof bar;
    bar.uEdge = ABE_LEFT;
    // The edges are all different and non-zero, so a right edge still equal to 3 afterwards shows
    // the query did not overwrite the rectangle.
    bar.rc = RECT{1, 2, 3, 4};
    EXPECT_EQ(SHAppBarMessage(ABM_GETTASKBARPOS, &bar), 0u);
    EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, &bar), 0u);
    EXPECT_EQ(bar.rc.right, 3);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(u"shell32.dll"), "SHAppBarMessage")),
              reinterpret_cast<void*>(&SHAppBarMessage));
}

// Type names come from the MIME database: the untranslated comments, as a reader of the database's own
// file finds them.
TEST(FileInfo, TypeNamesFromTheMimeDatabase) {
    TW_REQUIRE_TOOL("/usr/bin/python3");
    const QString database = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
    if (!QFile::exists(database)) GTEST_SKIP() << "no MIME database (shared-mime-info)";
    if (QLocale::system().language() != QLocale::English && QLocale::system().language() != QLocale::C)
        GTEST_SKIP() << "type names are translated in this locale";
    // The script gets the database as argv[1] and the wanted types from argv[2] on. It prints one
    // "type=comment" line for each match, taking the first comment without attributes, since
    // translated ones carry a language attribute.
    const auto r = testing_support::RunProgram(
        "/usr/bin/python3",
        {"-c",
         "import sys, xml.etree.ElementTree as E\n"
         "n = {'m': 'http://www.freedesktop.org/standards/shared-mime-info'}\n"
         "for t in E.parse(sys.argv[1]).getroot().findall('m:mime-type', n):\n"
         "    if t.get('type') in sys.argv[2:]:\n"
         "        print(t.get('type') + '=' + [c.text for c in t.findall('m:comment', n) if not c.attrib][0])\n",
         database, "audio/mpeg", "video/webm", "inode/directory"});
    ASSERT_TRUE(r.Ok()) << r.Describe();
    QMap<QString, QString> expected;
    for (const QByteArray& line : r.Out.trimmed().split('\n')) expected[QString::fromUtf8(line.left(line.indexOf('=')))] = QString::fromUtf8(line.mid(line.indexOf('=') + 1));
    // Needed before the lookups below: operator[] on a missing type would insert an empty string
    // and compare against that instead of reporting the gap.
    ASSERT_EQ(expected.size(), 3);
    struct Case {
        const char16_t* name;
        DWORD attributes;
        const char* type;
    };
    // None of these names has to exist. The upper-case extension checks that matching ignores
    // case, and the directory attribute alone makes "Music" a folder.
    for (const Case& c : {Case{u"song.mp3", 0, "audio/mpeg"}, Case{u"CLIP.WEBM", 0, "video/webm"},
                          Case{u"Music", FILE_ATTRIBUTE_DIRECTORY, "inode/directory"}}) {
        SHFILEINFOW info{};
        ASSERT_TRUE(SHGetFileInfoW(c.name, c.attributes, &info, sizeof info, SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME));
        EXPECT_EQ(QString::fromUtf16(info.szTypeName), expected[c.type]) << c.type;
    }
}

// Uses neither the headless application nor a dialog handler, so nothing could answer the browser;
// it has to return null instead of waiting.
TEST(FolderBrowser, WithoutDisplayOrHandlerReturnsAtOnce) {
    BROWSEINFOW bi{};
    bi.lpszTitle = u"Pick";
    EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);
}

// One browser run: the callback's notifications as "message:path", answered by `answer`.
struct BrowseRun {
    // Holds callback notifications and handler calls in one list, so that their relative order can
    // be checked.
    std::vector<QString> events;
    // Plays the user: it works on the open dialog and returns the button that ends it. It is asked
    // again when an OK is refused, so it must be able to return something that finally closes the
    // dialog.
    std::function<int(HWND)> answer;
    // Optional. When it is not set, the callback answers 0 to every notification.
    std::function<int(HWND, UINT, LPARAM)> onCallback;
    // The handler receives no user data, unlike the callback, and finds its run through this
    // pointer. Only one run can therefore be active at a time.
    static BrowseRun* current;

    // What lp points to depends on the message: an item list for a selection change, a string for
    // a failed validation. It must not be read before the message is known.
    static int CALLBACK Callback(HWND dlg, UINT msg, LPARAM lp, LPARAM data) {
        auto* run = reinterpret_cast<BrowseRun*>(data);
        QString what = msg == BFFM_INITIALIZED     ? QStringLiteral("init")
                       : msg == BFFM_SELCHANGED    ? QStringLiteral("sel:") + PathOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(lp))
                       : msg == BFFM_VALIDATEFAILEDW ? QStringLiteral("invalid:") + QString::fromUtf16(reinterpret_cast<LPCWSTR>(lp))
                                                   : QStringLiteral("other");
        // Stored before onCallback runs, because onCallback may itself change the selection. The
        // nested "sel:" entry then lands after the "init" that caused it.
        run->events.push_back(what);
        return run->onCallback ? run->onCallback(dlg, msg, lp) : 0;
    }
    static int CALLBACK Handler(HWND dlg, UINT kind) {
        EXPECT_EQ(kind, UINT(TW_DIALOG_BROWSE_FOLDER));
        current->events.push_back(QStringLiteral("handler"));
        return current->answer(dlg);
    }
    // Takes the caller's settings by value and replaces the callback and its data with this run's
    // own. The previous handler is put back as soon as the browser returns, and the path is read
    // before the chosen list is freed.
    QString Browse(BROWSEINFOW bi) {
        current = this;
        bi.lpfn = Callback;
        bi.lParam = reinterpret_cast<LPARAM>(this);
        const TwCommonDialogProc old = TwSetCommonDialogHandler(Handler);
        PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&bi);
        TwSetCommonDialogHandler(old);
        const QString path = chosen ? PathOf(chosen) : QStringLiteral("<cancelled>");
        CoTaskMemFree(chosen);
        return path;
    }
};
BrowseRun* BrowseRun::current = nullptr;

class FolderBrowserTest : public ::testing::Test {
protected:
    testing_support::HeadlessApp app;
    QTemporaryDir dir;
    void SetUp() override {
        // mkpath creates missing parents too, so "music" exists with the two subfolders "jazz" and
        // "rock".
        for (const char* d : {"music/rock", "music/jazz", "video"}) QDir().mkpath(dir.filePath(d));
    }
    QString P(const char* rel) const { return QDir::cleanPath(dir.filePath(rel)); }
};

TEST_F(FolderBrowserTest, SelectionSequenceAndChosenFolder) {
    BrowseRun run;
    // Must outlive the Browse call, since both lambdas capture it by reference and pass its buffer
    // to the dialog.
    const std::u16string start = P("music").toStdU16String();
    run.onCallback = [&](HWND dlg, UINT msg, LPARAM) {
        // TRUE as the wParam says that the lParam is a path string and not an item list.
        if (msg == BFFM_INITIALIZED) SendMessageW(dlg, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start.c_str()));
        return 0;
    };
    run.answer = [&](HWND dlg) {
        // Into "music", then pick "rock" in its list.
        SendMessageW(dlg, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start.c_str()));
        HWND list = GetDlgItem(dlg, TW_BFF_TREE);
        const std::u16string music = start;
        SendMessageW(dlg, BFFM_SETEXPANDED, TRUE, reinterpret_cast<LPARAM>(music.c_str()));
        // A start index of -1 searches from the top of the list. A missing entry gives a negative
        // result, which the next check catches.
        const LRESULT rock = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(u"rock"));
        EXPECT_GE(rock, 0);
        SendMessageW(list, LB_SETCURSEL, WPARAM(rock), 0);
        // Setting the selection by message does not make a list box notify its parent, so the test
        // sends the LBN_SELCHANGE that a user's click would have caused.
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(TW_BFF_TREE, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        return IDOK;
    };
    BROWSEINFOW bi{};
    WCHAR name[MAX_PATH] = {};
    bi.pszDisplayName = name;
    bi.lpszTitle = u"Output folder";
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    EXPECT_EQ(run.Browse(bi), P("music/rock"));
    EXPECT_EQ(std::u16string(name), u"rock");
    // The callback's own selection on opening replaces the root's; each later one is heard.
    ASSERT_GE(run.events.size(), 4u);
    EXPECT_EQ(run.events[0], "init");
    EXPECT_EQ(run.events[1], "sel:" + P("music"));
    EXPECT_EQ(run.events[2], "handler");
    // Looks at the last entry instead of a fixed index, which leaves open how many selection
    // changes the steps in the handler report before "rock".
    EXPECT_EQ(run.events.back(), "sel:" + P("music/rock"));
}

// The browser opens centred on the window that asked for it, whole inside the work area even when that
// window reaches past it; with no owner on the screen, centred on the work area.
TEST_F(FolderBrowserTest, OpensCentredOnItsOwnerWithinTheWorkArea) {
    using testing_support::HeadlessApp;
    const int W = HeadlessApp::ScreenWidth, H = HeadlessApp::ScreenHeight - 40; // the work area
    struct Case {
        RECT owner;
        bool shown;
        const char* what;
    } cases[] = {
        {{100, 100, 900, 700}, true, "in the middle"},
        {{W - 200, H - 100, W + 600, H + 500}, true, "reaching past the bottom right"},
        {{-700, -500, 100, 100}, true, "reaching past the top left"},
        {{100, 100, 900, 700}, false, "hidden"},
    };
    for (const Case& c : cases) {
        const HWND owner = CreateWindowExW(0, u"Static", u"owner", WS_OVERLAPPEDWINDOW | (c.shown ? WS_VISIBLE : 0),
                                           c.owner.left, c.owner.top, c.owner.right - c.owner.left,
                                           c.owner.bottom - c.owner.top, nullptr, nullptr, nullptr, nullptr);
        RECT r{};
        BrowseRun run;
        // The rectangle has to be measured in here, while the dialog is open; after Browse returns
        // there is no window left to ask.
        run.answer = [&](HWND dlg) {
            GetWindowRect(dlg, &r);
            return IDCANCEL;
        };
        BROWSEINFOW bi{};
        bi.hwndOwner = owner;
        run.Browse(bi);
        // A hidden owner is treated like no owner, so the expected centre is that of the whole
        // work area.
        const RECT area = c.shown ? c.owner : RECT{0, 0, W, H};
        const int w = r.right - r.left, h = r.bottom - r.top;
        // For a dialog 300 wide, the first owner gives 100 + (800 - 300) / 2 = 350. The one past
        // the top left gives -700 + 250 = -450, which is clamped to 0. The upper limit W - w keeps
        // the right edge inside.
        const int x = std::clamp<int>(area.left + (area.right - area.left - w) / 2, 0, W - w);
        const int y = std::clamp<int>(area.top + (area.bottom - area.top - h) / 2, 0, H - h);
        // Also catches a handler that did not run, which would leave the rectangle all zero.
        EXPECT_GT(w, 200) << c.what;
        EXPECT_EQ(r.left, x) << c.what;
        EXPECT_EQ(r.top, y) << c.what;
        DestroyWindow(owner);
    }
}

TEST_F(FolderBrowserTest, VirtualRootDisablesOkForFileSystemFoldersOnly) {
    PIDLIST_ABSOLUTE computer = nullptr;
    ASSERT_EQ(SHGetFolderLocation(nullptr, CSIDL_DRIVES, nullptr, 0, &computer), S_OK);
    BrowseRun run;
    int rounds = 0;
    run.answer = [&](HWND dlg) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDOK))); // the computer has no path
        EXPECT_EQ(GetDlgItem(dlg, TW_BFF_NEWFOLDER), nullptr);  // old style
        // The second answer must be a cancel: with OK refused for this root, answering OK again
        // would keep the dialog asking. Two rounds prove that the refusal led to another question
        // instead of closing the browser.
        return ++rounds == 1 ? IDOK : IDCANCEL;                  // OK is refused; then cancel
    };
    BROWSEINFOW bi{};
    bi.pidlRoot = computer;
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    EXPECT_EQ(run.Browse(bi), "<cancelled>");
    EXPECT_EQ(rounds, 2);
    CoTaskMemFree(computer);
}

TEST_F(FolderBrowserTest, EditBoxValidationAndNewFolder) {
    PIDLIST_ABSOLUTE root = ILCreateFromPathW(P("music").toStdU16String().c_str());
    BrowseRun run;
    int rounds = 0;
    // A non-zero answer to the failed validation keeps the dialog open, which leads to the second
    // round below. Zero would let it close.
    run.onCallback = [&](HWND, UINT msg, LPARAM) { return msg == BFFM_VALIDATEFAILEDW ? 1 : 0; }; // keep it open
    run.answer = [&](HWND dlg) {
        if (++rounds == 1) {
            SetDlgItemTextW(dlg, TW_BFF_EDIT, u"no such folder");
            return IDOK; // refused by the callback
        }
        // New Folder makes "New Folder" inside the selection (the root) and selects it.
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(TW_BFF_NEWFOLDER, BN_CLICKED), 0);
        return IDOK;
    };
    BROWSEINFOW bi{};
    bi.pidlRoot = root;
    bi.ulFlags = BIF_EDITBOX | BIF_VALIDATE | BIF_NEWDIALOGSTYLE;
    EXPECT_EQ(run.Browse(bi), P("music/New Folder"));
    EXPECT_TRUE(QFileInfo(P("music/New Folder")).isDir());
    // Exactly one failure is expected, from the typed name in round one; the OK after New Folder
    // must pass without another.
    EXPECT_TRUE(std::count(run.events.begin(), run.events.end(), "invalid:no such folder") == 1);
    CoTaskMemFree(root);
}

// A folder whose name is not UTF-8 is listed (as U+FFFD in the "C" locale), chosen by its bytes, and a
// new folder is made inside it.
TEST_F(FolderBrowserTest, AFolderWhoseNameIsNotUtf8IsListedAndChosenByItsBytes) {
    // Made with the raw system call because the lone byte E9 is not valid UTF-8 and Qt's own file
    // functions could not be given this name.
    ASSERT_EQ(::mkdir((QFile::encodeName(P("music")) + "/caf\xE9").constData(), 0755), 0);
    // The undecodable byte travels in the string as a lone surrogate, 0xDC00 + 0xE9 = 0xDCE9, from
    // which the original byte can be recovered.
    const QString carried = P("music") + "/caf" + QChar(0xDCE9);
    PIDLIST_ABSOLUTE root = ILCreateFromPathW(P("music").toStdU16String().c_str());
    BrowseRun run;
    QStringList lines;
    run.answer = [&](HWND dlg) {
        HWND list = GetDlgItem(dlg, TW_BFF_TREE);
        for (int i = 0; i < int(SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
            WCHAR line[256] = {};
            SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line));
            lines << QString::fromUtf16(line);
        }
        // The entry is found by its displayed text, where the byte appears as U+FFFD. That text no
        // longer tells which byte it was, so the right path in the result shows that the browser
        // kept the real name elsewhere.
        SendMessageW(list, LB_SETCURSEL, WPARAM(lines.indexOf(QString("caf") + QChar(0xFFFD))), 0);
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(TW_BFF_TREE, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(TW_BFF_NEWFOLDER, BN_CLICKED), 0);
        return IDOK;
    };
    BROWSEINFOW bi{};
    bi.pidlRoot = root;
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    // Stays in force until the end of the test, so the list is filled under the "C" locale that
    // the expected U+FFFD depends on.
    testing_support::TLocaleEnvironment c(QString(), QStringLiteral("C"));
    EXPECT_EQ(run.Browse(bi), carried + "/New Folder");
    EXPECT_EQ(lines, (QStringList{"caf" + QString(QChar(0xFFFD)), "jazz", "rock"}));
    struct stat st {};
    // Asks the system with the raw bytes, proving that the new folder went into the original
    // directory and not into one with a converted name.
    EXPECT_EQ(::stat((QFile::encodeName(P("music")) + "/caf\xE9/New Folder").constData(), &st), 0);
    CoTaskMemFree(root);
    ::rmdir((QFile::encodeName(P("music")) + "/caf\xE9/New Folder").constData()); // Qt does not see these
    ::rmdir((QFile::encodeName(P("music")) + "/caf\xE9").constData());
}

// ---- ShellExecuteW ----

std::vector<QStringList> launches;
// Decides what Record answers to a launch that waits, standing for whether a file manager took the
// request.
bool fileManagerPresent = true;
// Takes the place of the real launcher: nothing is started, and the arguments are kept for
// checking, with "<wait>" in front when the caller wants the outcome. Launches without waiting
// succeed whatever fileManagerPresent says.
BOOL CALLBACK Record(const LPCWSTR* argv, int argc, LPCWSTR, BOOL wait) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromUtf16(argv[i]);
    if (wait) args.prepend("<wait>");
    launches.push_back(args);
    return !wait || fileManagerPresent;
}

TEST(ShellExecute, DocumentsAddressesProgramsAndTheFileManager) {
    QTemporaryDir dir;
    const QString doc = dir.filePath("notes.txt"), tool = dir.filePath("tool.sh");
    QFile(doc).open(QIODevice::WriteOnly);
    {
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        // The execute permission makes this a file that could really be run, so handing it to
        // xdg-open is a choice and not a consequence of missing rights.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    launches.clear();
    struct Restore {
        // Installs Record and keeps the previous launcher in one step, for the destructor to put
        // back.
        TwLaunchProc old = TwSetShellLauncher(Record);
        ~Restore() { TwSetShellLauncher(old); } // also when an assertion ends the test early
    } restore;
    struct Case {
        QString file, params;
        QStringList argv;
    };
    const Case cases[] = {
        {QStringLiteral("https://example.org/help?a=1&b=2"), {}, {"xdg-open", "https://example.org/help?a=1&b=2"}},
        {doc, {}, {"xdg-open", doc}},
        {dir.path(), {}, {"xdg-open", dir.path()}},
        {tool, QStringLiteral("-x \"two words\" 'q'"), {"xdg-open", tool}}, // opened, never run
    };
    for (const Case& c : cases) {
        launches.clear();
        // ShellExecuteW reports success as a value above 32; smaller values are error codes such
        // as the SE_ERR_FNF checked further down.
        EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", c.file.toStdU16String().c_str(),
                                                          c.params.toStdU16String().c_str(), nullptr, 1)), 32)
            << c.file.toStdString();
        ASSERT_EQ(launches.size(), 1u) << c.file.toStdString();
        // For the script, this also shows that its parameters are dropped: the opener gets the
        // path alone.
        EXPECT_EQ(launches[0], c.argv);
    }
    launches.clear();
    const std::u16string select = (QStringLiteral("/select,\"") + doc + QStringLiteral("\"")).toStdU16String();
    ShellExecuteW(nullptr, u"open", u"explorer.exe", select.c_str(), nullptr, 1);
    ASSERT_EQ(launches.size(), 1u);
    // The request to the file manager is a launch that waits, because its outcome decides whether
    // the folder must be opened instead.
    EXPECT_EQ(launches[0].mid(0, 2), (QStringList{"<wait>", "dbus-send"}));
    EXPECT_TRUE(launches[0].contains("array:string:" + QUrl::fromLocalFile(doc).toString(QUrl::FullyEncoded)));
    // Without a file manager on the bus, the folder opens instead.
    launches.clear();
    fileManagerPresent = false;
    ShellExecuteW(nullptr, u"open", u"explorer.exe", select.c_str(), nullptr, 1);
    // Set back before the next assertion, which could leave the test early and pass the changed
    // global on.
    fileManagerPresent = true;
    ASSERT_EQ(launches.size(), 2u);
    // Entry 0 is the request that failed; entry 1 opens the folder that contains the document, not
    // the document itself.
    EXPECT_EQ(launches[1], (QStringList{"xdg-open", dir.path()}));

    launches.clear();
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", dir.filePath("gone.txt").toStdU16String().c_str(),
                                                      nullptr, nullptr, 1)), SE_ERR_FNF);
    EXPECT_TRUE(launches.empty());

    // A name that is not UTF-8 is found, opened and shown by its bytes.
    const QByteArray latin = QFile::encodeName(dir.path()) + "/caf\xE9.txt";
    // One check covers both calls: if creat fails it returns -1, and closing -1 fails as well.
    ASSERT_EQ(::close(::creat(latin.constData(), 0644)), 0);
    const QString carried = dir.path() + "/caf" + QChar(0xDCE9) + ".txt";
    EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", carried.toStdU16String().c_str(), nullptr, nullptr, 1)), 32);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0], (QStringList{"xdg-open", carried}));
    const std::u16string selectLatin = (QStringLiteral("/select,") + carried).toStdU16String();
    ShellExecuteW(nullptr, u"open", u"explorer.exe", selectLatin.c_str(), nullptr, 1);
    // The list was not cleared after the opening above, so the selection request is the second
    // entry.
    ASSERT_EQ(launches.size(), 2u);
    // The address must hold the file's own byte, E9 as %E9, and not an encoding of the surrogate
    // that carries it. The slash is excluded from escaping so that the folder part stays a path.
    EXPECT_TRUE(launches[1].contains("array:string:file://" + QString::fromLatin1(QFile::encodeName(dir.path()).toPercentEncoding("/")) +
                                     "/caf%E9.txt"))
        << launches[1].join(' ').toStdString();
    ::unlink(latin.constData()); // Qt does not see this name
}

TEST(ShellExecute, AnExecutableFileIsHandedToTheOpenerAndNeverRunWhateverTheVerb) {
    // The real start: the opener runs detached, as on the desktop.
    const testing_support::ExecutableDecoy decoy;
    const std::u16string file = decoy.File().toStdU16String();
    // The cast gives the null verb the same type as the two strings; a bare nullptr would leave
    // the list without a common element type.
    for (const char16_t* verb : {u"open", u"", static_cast<const char16_t*>(nullptr)}) {
        decoy.Forget();
        EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, verb, file.c_str(), u"-x", nullptr, SW_SHOW)), 32);
        EXPECT_EQ(decoy.WaitForOpened(), QStringList{decoy.File()});
        // Asked only after the wait for the opener. The launch is detached, so an earlier check
        // could pass simply because nothing had started yet.
        EXPECT_FALSE(decoy.Ran());
    }
}

} // namespace
