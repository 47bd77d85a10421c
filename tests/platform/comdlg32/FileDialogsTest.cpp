// The open and save dialogs answered by the common-dialog handler: filters, multi-select, default
// extension, the existence checks and the overwrite prompt, the result buffer; the class library's
// dialogs over them, and its message dialogs.
#include "vcl/Dialogs.h"
#include "win/comdlg32/commdlg.h"

#include "tests/support/Locales.h"
#include "tests/support/QtPrint.h"
#include "tests/support/windows/FormHarness.h"
#include "tests/support/windows/HeadlessApp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

// What the current test does in the open dialog. It gets the dialog's window and the round,
// counted from 1, and returns the button to press, IDOK or IDCANCEL. It is global because the
// handler is a plain function pointer that carries no data of its own.
std::function<int(HWND, int round)> answer;
int rounds = 0;
// Called again each time the dialog stays open after an answer, so the count tells how many
// answers it took.
int CALLBACK Answer(HWND dlg, UINT) { return answer(dlg, ++rounds); }

std::vector<QString> boxes;
// Answers for the message boxes to come, used up from the front. When none are left, Box answers
// IDOK.
std::vector<int> boxAnswers;
int CALLBACK Box(HWND, LPCWSTR text, LPCWSTR, UINT) {
    boxes.push_back(QString::fromUtf16(text));
    if (boxAnswers.empty()) return IDOK;
    const int a = boxAnswers.front();
    boxAnswers.erase(boxAnswers.begin());
    return a;
}

// Reads the lines back from the list box itself, so the tests compare what is shown, in the order
// shown. LB_GETTEXT takes no buffer size, so a line has to stay below 256 characters.
QStringList ListLines(HWND dlg) {
    QStringList out;
    HWND list = GetDlgItem(dlg, lst1);
    const int n = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        WCHAR line[256] = {};
        SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line));
        out << QString::fromUtf16(line);
    }
    return out;
}

void Type(HWND dlg, const QString& text) { SetDlgItemTextW(dlg, edt1, text.toStdU16String().c_str()); }

// The index counts from 0, while nFilterIndex and FilterIndex count from 1. CB_SETCURSEL sends no
// notification of its own, so the CBN_SELCHANGE a user's pick would cause is sent by hand; without
// it the list would keep the old filter.
void PickFilter(HWND dlg, int index) {
    SendDlgItemMessageW(dlg, cmb1, CB_SETCURSEL, WPARAM(index), 0);
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, cmb1)));
}

TEST(FileDialogs, WithoutDisplayOrHandlerCancelAtOnce) {
    WCHAR file[MAX_PATH] = {};
    OPENFILENAMEW o{};
    o.lStructSize = sizeof o;
    o.lpstrFile = file;
    o.nMaxFile = MAX_PATH;
    EXPECT_FALSE(GetOpenFileNameW(&o));
    // Zero is the code for a cancelled dialog; a real failure would leave an error here.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

class FileDialogTest : public ::testing::Test {
protected:
    testing_support::HeadlessApp app;
    QTemporaryDir dir;
    TwCommonDialogProc oldDialog = nullptr;
    TwMessageBoxProc oldBox = nullptr;
    std::u16string filter;
    void SetUp() override {
        // The upper-case extension in b.MP3 checks that the filter ignores case, and c.txt must
        // drop out of the audio filter.
        for (const char* f : {"a.mp3", "b.MP3", "c.txt"}) QFile(dir.filePath(f)).open(QIODevice::WriteOnly);
        QDir().mkdir(dir.filePath("sub"));
        QFile(dir.filePath("sub/d.mp3")).open(QIODevice::WriteOnly);
        oldDialog = TwSetCommonDialogHandler(Answer);
        oldBox = TwSetMessageBoxHandler(Box);
        rounds = 0;
        // These lists live at namespace scope and outlast a test, so leftovers of the one before
        // have to go.
        boxes.clear();
        boxAnswers.clear();
        // The length is spelled out because the text holds zeros, at which a plain construction
        // would stop. The six parts with their zeros take 14 + 6 + 5 + 12 + 10 + 4 = 51
        // characters, and the last zero that ends the list makes 52.
        filter = std::u16string(u"Audio (*.mp3)\0*.mp3\0Text\0*.txt;*.log\0All files\0*.*\0\0", 52);
    }
    void TearDown() override {
        TwSetCommonDialogHandler(oldDialog);
        TwSetMessageBoxHandler(oldBox);
        // The lambda holds references to locals of the finished test, so it must not stay
        // callable.
        answer = nullptr;
    }
    // Builds the request for one call. The size is in characters, not bytes. The filter and folder
    // pointers lead into the fixture's own strings, so those must not change while the result is
    // in use.
    OPENFILENAMEW Params(WCHAR* file, DWORD size, DWORD flags) {
        OPENFILENAMEW o{};
        o.lStructSize = sizeof o;
        o.lpstrFile = file;
        o.nMaxFile = size;
        o.lpstrFilter = filter.c_str();
        o.nFilterIndex = 1;
        o.lpstrInitialDir = initialDir.c_str();
        o.Flags = flags | OFN_EXPLORER;
        return o;
    }
    // Initialised from dir, so it has to stay declared after it: members are built in the order of
    // their declaration.
    std::u16string initialDir = dir.path().toStdU16String();
    QString P(const char* rel) const { return dir.filePath(rel); }
};

TEST_F(FileDialogTest, FiltersAndMultiSelect) {
    answer = [&](HWND dlg, int) {
        EXPECT_EQ(ListLines(dlg), (QStringList{"../", "sub/", "a.mp3", "b.MP3"})); // patterns match without case
        PickFilter(dlg, 1);
        EXPECT_EQ(ListLines(dlg), (QStringList{"../", "sub/", "c.txt"}));
        PickFilter(dlg, 0);
        // With several allowed, quotes separate the names.
        Type(dlg, "\"a.mp3\" \"b.MP3\"");
        return IDOK;
    };
    WCHAR file[512] = {};
    OPENFILENAMEW o = Params(file, 512, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    ASSERT_TRUE(GetOpenFileNameW(&o));
    // The folder, then each name, each ended by a zero, and a last zero.
    const std::u16string expected = dir.path().toStdU16String() + u'\0' + u"a.mp3" + u'\0' + u"b.MP3" + u'\0' + u'\0';
    // The length is passed because the result holds zeros; built from the pointer alone, the
    // string would end after the folder.
    EXPECT_EQ(std::u16string(file, expected.size()), expected);
    // The offset is that of the first name, one past the zero that ends the folder.
    EXPECT_EQ(o.nFileOffset, dir.path().size() + 1);
    EXPECT_EQ(o.nFilterIndex, 1u);
}

TEST_F(FileDialogTest, FolderIsEnteredAndMissingFileRefused) {
    // IDOK closes the dialog just when the text names an acceptable file. Here that takes three
    // rounds: a folder, a missing name, then d.mp3, which the list shows because round 1 changed
    // the folder.
    answer = [&](HWND dlg, int round) {
        if (round == 1) Type(dlg, "sub");          // enters the folder, stays open
        if (round == 2) Type(dlg, "missing.mp3");  // refused with a box, stays open
        if (round == 3) {
            EXPECT_EQ(ListLines(dlg), (QStringList{"../", "d.mp3"}));
            Type(dlg, "d.mp3");
        }
        return IDOK;
    };
    WCHAR file[MAX_PATH] = {};
    OPENFILENAMEW o = Params(file, MAX_PATH, OFN_FILEMUSTEXIST);
    ASSERT_TRUE(GetOpenFileNameW(&o));
    EXPECT_EQ(QString::fromUtf16(file), P("sub/d.mp3"));
    // The offset points past the dot, at the "mp3" that makes up the last three characters.
    EXPECT_EQ(o.nFileExtension, P("sub/d.mp3").size() - 3);
    // One box for three rounds: entering the folder asked nothing, and the refused name asked
    // once.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].startsWith("missing.mp3\nFile not found."));
}

TEST_F(FileDialogTest, SaveAddsDefaultExtensionAndAsksBeforeReplacing) {
    answer = [&](HWND dlg, int) {
        Type(dlg, "a");
        return IDOK;
    };
    // No to the first question keeps the dialog open, and the same "a" is typed again in round 2;
    // Yes then lets it close.
    boxAnswers = {IDNO, IDYES};
    WCHAR file[MAX_PATH] = {};
    OPENFILENAMEW o = Params(file, MAX_PATH, OFN_OVERWRITEPROMPT);
    o.lpstrDefExt = u"mp3";
    ASSERT_TRUE(GetSaveFileNameW(&o));
    EXPECT_EQ(QString::fromUtf16(file), P("a.mp3"));
    EXPECT_EQ(rounds, 2); // the first answer kept the dialog open
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "a.mp3 already exists.\nDo you want to replace it?");

    // A new name needs no question; a result that does not fit fails and tells the size.
    boxes.clear();
    answer = [&](HWND dlg, int) {
        Type(dlg, "new name");
        return IDOK;
    };
    WCHAR small[8] = {};
    OPENFILENAMEW s = Params(small, 8, OFN_OVERWRITEPROMPT);
    s.lpstrDefExt = u"mp3";
    EXPECT_FALSE(GetSaveFileNameW(&s));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    // On this failure the first character of the buffer holds the size needed in characters, which
    // is the length of the path plus one for the closing zero.
    EXPECT_EQ(small[0], char16_t(P("new name.mp3").size() + 1));
    EXPECT_TRUE(boxes.empty());
    // A buffer of no size is left alone.
    WCHAR none[1] = {u'x'};
    OPENFILENAMEW z = Params(none, 0, OFN_OVERWRITEPROMPT);
    EXPECT_FALSE(GetSaveFileNameW(&z));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    EXPECT_EQ(none[0], u'x');
}

TEST_F(FileDialogTest, ClassLibraryDialogs) {
    vcl::TOpenDialog open(nullptr);
    // The class library separates the parts with bars where the system call wants zeros, so this
    // also covers the conversion.
    open.SetFilter(QStringLiteral("Audio|*.mp3|Everything|*.*"));
    open.SetInitialDir(dir.path());
    open.SetOptions({vcl::ofAllowMultiSelect, vcl::ofFileMustExist});
    QString title;
    answer = [&](HWND dlg, int) {
        WCHAR text[64] = {};
        GetWindowTextW(dlg, text, 64);
        title = QString::fromUtf16(text);
        PickFilter(dlg, 1);
        // The names are out of alphabetical order: Files must keep the typed order, and FileName
        // must be the first of them, c.txt.
        Type(dlg, "\"c.txt\" \"a.mp3\"");
        return IDOK;
    };
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(title, "Open");
    EXPECT_EQ(open.Files()->Count(), 2);
    EXPECT_EQ(open.Files()->Strings(0), P("c.txt"));
    EXPECT_EQ(open.FileName(), P("c.txt"));
    // PickFilter was given 1, the second filter counted from 0, which is reported as 2.
    EXPECT_EQ(open.FilterIndex(), 2);

    vcl::TSaveDialog save(nullptr);
    save.SetDefaultExt(QStringLiteral("ini"));
    // The name has no extension and the lambda types nothing, so "profile.ini" below is the given
    // name plus the default extension.
    save.SetFileName(P("sub/profile"));
    save.SetOptions({vcl::ofOverwritePrompt});
    answer = [&](HWND dlg, int) { // takes the name it was given
        WCHAR text[64] = {};
        GetWindowTextW(dlg, text, 64);
        title = QString::fromUtf16(text);
        return IDOK;
    };
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(title, "Save As");
    EXPECT_EQ(save.FileName(), P("sub/profile.ini"));
    answer = [&](HWND, int) { return IDCANCEL; };
    // A cancelled dialog must leave the earlier result as it was.
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(save.FileName(), P("sub/profile.ini"));

    // A name longer than the dialog's buffer comes in cut, ended where the buffer ends.
    QString shown;
    answer = [&](HWND dlg, int) {
        // Twice the size of the dialog's buffer, so a cut at 4095 characters is the dialog's doing
        // and not that of this read.
        WCHAR text[8192] = {};
        GetDlgItemTextW(dlg, edt1, text, 8192);
        shown = QString::fromUtf16(text);
        return IDCANCEL;
    };
    save.SetFileName(QString(5000, u'n'));
    EXPECT_FALSE(save.Execute());
    // 4095 characters and the closing zero fill a buffer of 4096.
    EXPECT_EQ(shown, QString(4095, u'n'));
}

// The dialog belongs to its owner's window, else to the active form, else to the active window.
TEST(ClassLibraryDialogOwner, IsTheOwnersWindowOrTheActiveOne) {
    testing_support::FormHarness h;
    // A value that is neither null nor a real window of the test. If the recording did not run,
    // the comparison would fail even where the active window is null.
    HWND owner = HWND(1);
    auto record = [&](const testing_support::FormHarness::Dialog& d) { owner = GetWindow(d.window, GW_OWNER); };
    vcl::TSaveDialog loose(nullptr);
    h.Script({testing_support::FormHarness::Answer(IDCANCEL, record)});
    EXPECT_FALSE(loose.Execute());
    EXPECT_EQ(owner, GetActiveWindow());
    auto* form = h.Show<vcl::TForm>();
    // The second form becomes the active one, so the owned dialog has to report the first form
    // while the loose one reports another.
    h.Show<vcl::TForm>();
    vcl::TSaveDialog owned(form);
    h.Script({testing_support::FormHarness::Answer(IDCANCEL, record), testing_support::FormHarness::Answer(IDCANCEL, record)});
    EXPECT_FALSE(owned.Execute());
    EXPECT_EQ(owner, form->Handle());
    ASSERT_TRUE(vcl::Screen->ActiveForm());
    EXPECT_FALSE(loose.Execute());
    EXPECT_EQ(owner, vcl::Screen->ActiveForm()->Handle());
    // A window of no form active: the active form is still the owner.
    HWND plain = CreateWindowExW(0, u"Static", u"plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(plain);
    h.Pump();
    // Without this the last check would prove nothing, as the form would simply still be the
    // active window.
    ASSERT_EQ(GetActiveWindow(), plain);
    h.Script({testing_support::FormHarness::Answer(IDCANCEL, record)});
    EXPECT_FALSE(loose.Execute());
    EXPECT_EQ(owner, vcl::Screen->ActiveForm()->Handle());
    DestroyWindow(plain);
}

// A click on a line of the list, with Ctrl or Shift held as the user holds them.
void ClickLine(testing_support::HeadlessApp& app, HWND dlg, const QString& line, UINT modifier = 0) {
    HWND list = GetDlgItem(dlg, lst1);
    // Finds the line by its shown text. The ASSERT below leaves this helper and not the test, so a
    // missing line is reported and no click is made.
    const int i = ListLines(dlg).indexOf(line);
    ASSERT_GE(i, 0) << line.toStdString();
    RECT r{};
    // The rectangle is in the list's own coordinates, as is the click, which goes to its centre.
    SendMessageW(list, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    if (modifier) app.KeyDown(modifier);
    app.Click(list, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    // Released again, so the next plain click does not extend the choice.
    if (modifier) app.KeyUp(modifier);
}

QString NameBox(HWND dlg) {
    WCHAR text[1024] = {};
    GetDlgItemTextW(dlg, edt1, text, 1024);
    return QString::fromUtf16(text);
}

// A leading dash, blanks and both kinds of quotes in one name; the double quotes clash with those
// that separate several names.
const QString Weird = QStringLiteral("-weird 'name' \"q\" x.mp3");

// A file the list or the caller put into the name box and a file typed there; several chosen in the list.
struct Choice {
    const char* what;
    std::function<void(testing_support::HeadlessApp&, HWND)> choose;
};

class ChoiceTest : public FileDialogTest {
protected:
    void SetUp() override {
        // The base must run first: it installs the handlers and resets the counters. The two files
        // added here stay out of the base fixture, whose tests compare the whole list.
        FileDialogTest::SetUp();
        for (const QString& f : {QStringLiteral("a-much-longer-name.mp3"), Weird}) QFile(dir.filePath(f)).open(QIODevice::WriteOnly);
    }
    // Runs the class library's open dialog with the choice made in it; the files it reports.
    QStringList Choose(vcl::TOpenDialog& open, const std::function<void(testing_support::HeadlessApp&, HWND)>& choose) {
        // Set back for each dialog, so that a test can call Choose repeatedly and each choice is
        // made in round 1. In later rounds the lambda changes nothing and just answers OK.
        rounds = 0;
        answer = [&](HWND dlg, int round) {
            if (round == 1) choose(app, dlg);
            return IDOK;
        };
        // A text that matches none of the expected paths, so a cancelled dialog differs from one
        // that returned no files.
        if (!open.Execute()) return {QStringLiteral("(cancelled)")};
        QStringList files;
        for (int i = 0; i < open.Files()->Count(); ++i) files << open.Files()->Strings(i);
        // value(0) gives an empty text when no file came back, where an index would be out of
        // range.
        EXPECT_EQ(open.FileName(), files.value(0));
        return files;
    }
    static void Allow(vcl::TOpenDialog& open, const QString& folder, bool several) {
        open.SetFilter(QStringLiteral("Everything|*.*"));
        open.SetInitialDir(folder);
        open.SetOptions(several ? vcl::TOpenOptions{vcl::ofAllowMultiSelect, vcl::ofFileMustExist} : vcl::TOpenOptions{vcl::ofFileMustExist});
    }
    QString W(const QString& name) const { return dir.filePath(name); }
};

TEST_F(ChoiceTest, AShorterNameAfterALongerOneIsTheOneFileChosen) {
    // The name is captured by value, because the function returned here outlives the parameter.
    const auto clicked = [](const QString& name) { return [name](testing_support::HeadlessApp& a, HWND dlg) { ClickLine(a, dlg, name); }; };
    const auto typed = [](const QString& name) { return [name](testing_support::HeadlessApp&, HWND dlg) { Type(dlg, name); }; };
    for (const bool several : {true, false}) {
        SCOPED_TRACE(several ? "several allowed" : "one allowed");
        vcl::TOpenDialog open(nullptr);
        Allow(open, dir.path(), several);
        EXPECT_EQ(Choose(open, clicked("a-much-longer-name.mp3")), QStringList{P("a-much-longer-name.mp3")});
        // The same dialog object is used again, so it starts with the longer name from the line
        // before. Any rest of that name behind "a.mp3" would show up as a wrong or second file.
        EXPECT_EQ(Choose(open, clicked("a.mp3")), QStringList{P("a.mp3")});
        EXPECT_EQ(Choose(open, typed("a-much-longer-name.mp3")), QStringList{P("a-much-longer-name.mp3")});
        EXPECT_EQ(Choose(open, typed("c.txt")), QStringList{P("c.txt")});
        EXPECT_EQ(Choose(open, typed("sub/d.mp3")), QStringList{P("sub/d.mp3")});
        // The dialog after that opens in the chosen file's folder, with its name in the box.
        EXPECT_EQ(Choose(open,
                         [&](testing_support::HeadlessApp&, HWND dlg) {
                             EXPECT_EQ(ListLines(dlg), (QStringList{"../", "d.mp3"}));
                             EXPECT_EQ(NameBox(dlg), "d.mp3");
                         }),
                  QStringList{P("sub/d.mp3")});
        // The remaining steps need Ctrl to add to the choice, which works where several are
        // allowed.
        if (!several) continue;
        const auto two = [](testing_support::HeadlessApp& a, HWND dlg) {
            ClickLine(a, dlg, "a.mp3");
            ClickLine(a, dlg, "c.txt", VK_CONTROL);
        };
        // The longer name is put back first, so the two shorter ones again have to replace it
        // completely.
        open.SetFileName(P("a-much-longer-name.mp3"));
        EXPECT_EQ(Choose(open, two), (QStringList{P("a.mp3"), P("c.txt")}));
        EXPECT_EQ(Choose(open, clicked("a.mp3")), QStringList{P("a.mp3")});
    }
}

TEST_F(ChoiceTest, ANameWithQuotesIsOneFileChosenOrTyped) {
    const std::vector<Choice> choices = {
        {"clicked", [](testing_support::HeadlessApp& a, HWND dlg) { ClickLine(a, dlg, Weird); }},
        {"typed", [](testing_support::HeadlessApp&, HWND dlg) { Type(dlg, Weird); }},
        {"typed with its folder", [&](testing_support::HeadlessApp&, HWND dlg) { Type(dlg, W(Weird)); }},
        {"given by the caller", [](testing_support::HeadlessApp&, HWND dlg) { EXPECT_EQ(NameBox(dlg), Weird); }},
    };
    for (const bool several : {true, false}) {
        for (const Choice& c : choices) {
            SCOPED_TRACE(std::string(c.what) + (several ? ", several allowed" : ", one allowed"));
            vcl::TOpenDialog open(nullptr);
            Allow(open, dir.path(), several);
            // Set for each of the four ways, although just the last one relies on it: there the
            // dialog is confirmed with the name it was given.
            open.SetFileName(W(Weird));
            EXPECT_EQ(Choose(open, c.choose), QStringList{W(Weird)});
            // The streamed message is evaluated when the check fails, and then the list has a
            // first entry to show.
            EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
            boxes.clear();
        }
    }
}

TEST_F(ChoiceTest, TheListChoosesSeveralOnlyWhereSeveralMayBeChosen) {
    const auto range = [](testing_support::HeadlessApp& a, HWND dlg) {
        ClickLine(a, dlg, "a.mp3");
        ClickLine(a, dlg, "c.txt", VK_SHIFT);
    };
    // Ctrl switches a line on or off. After the five clicks the folder, the quoted name and c.txt
    // are marked and b.MP3 is off again; without the folder that leaves two files, in the order of
    // the list.
    const auto spread = [](testing_support::HeadlessApp& a, HWND dlg) {
        ClickLine(a, dlg, "sub/");
        ClickLine(a, dlg, Weird, VK_CONTROL);
        ClickLine(a, dlg, "b.MP3", VK_CONTROL);  // the folder among them is no file
        ClickLine(a, dlg, "c.txt", VK_CONTROL);
        ClickLine(a, dlg, "b.MP3", VK_CONTROL);  // and again: no longer chosen
    };
    vcl::TOpenDialog several(nullptr);
    Allow(several, dir.path(), true);
    EXPECT_EQ(Choose(several,
                     [&](testing_support::HeadlessApp& a, HWND dlg) {
                         range(a, dlg);
                         EXPECT_EQ(NameBox(dlg), "\"a.mp3\" \"b.MP3\" \"c.txt\"");
                     }),
              (QStringList{P("a.mp3"), P("b.MP3"), P("c.txt")}));
    EXPECT_EQ(Choose(several, spread), (QStringList{W(Weird), P("c.txt")}));
    // A name typed after a choice in the list stays when the list has the keyboard again.
    EXPECT_EQ(Choose(several,
                     [](testing_support::HeadlessApp& a, HWND dlg) {
                         ClickLine(a, dlg, "a.mp3");
                         Type(dlg, "c.txt");
                         // Moving the focus to the box and back to the list is what could copy the
                         // marked a.mp3 over the typed name; c.txt has to survive it.
                         SetFocus(GetDlgItem(dlg, edt1));
                         a.PumpUntilIdle();
                         SetFocus(GetDlgItem(dlg, lst1));
                         a.PumpUntilIdle();
                     }),
              QStringList{P("c.txt")});
    // Typed, a list in quotes; a name of another folder among them keeps its folder.
    EXPECT_EQ(Choose(several, [](testing_support::HeadlessApp&, HWND dlg) { Type(dlg, " \"b.MP3\"  \"sub/d.mp3\" \"a.mp3\" "); }),
              (QStringList{P("b.MP3"), P("sub/d.mp3"), P("a.mp3")}));
    // unless the whole text is the name of a file there
    const QString listLike = QStringLiteral("\"c.txt\" \"a.mp3\"");
    // Now a file exists whose name looks like a list of two. The same kind of text has to give one
    // file, so the whole text is tried as a name before it is split.
    QFile(dir.filePath(listLike)).open(QIODevice::WriteOnly);
    EXPECT_EQ(Choose(several, [&](testing_support::HeadlessApp&, HWND dlg) { Type(dlg, listLike); }), QStringList{W(listLike)});
    vcl::TOpenDialog one(nullptr);
    Allow(one, dir.path(), false);
    // Shift and Ctrl add nothing here; each click replaces the choice. The last click counts:
    // c.txt for the range, and b.MP3 for the spread, where the second click does not switch it
    // off.
    EXPECT_EQ(Choose(one, range), QStringList{P("c.txt")});
    EXPECT_EQ(Choose(one, spread), QStringList{P("b.MP3")});
    // Where one may be chosen quotes are part of the name.
    EXPECT_EQ(Choose(one, [](testing_support::HeadlessApp&, HWND dlg) { Type(dlg, "\"a.mp3\" \"b.MP3\""); }),
              QStringList{"(cancelled)"});
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes[0].startsWith("\"a.mp3\" \"b.MP3\"\nFile not found.")) << boxes[0].toStdString();
}

// Names that are not UTF-8, as the system keeps them: listed, shown as a person of the locale reads them
// (each byte that is not text there as U+FFFD), and chosen by their own bytes, clicked or typed as shown.
TEST_F(FileDialogTest, NamesThatAreNotUtf8AreListedShownInTheLocaleAndChosenByTheirBytes) {
    // The folder as bytes. The files are made with system calls because a name passed through
    // QFile would be encoded anew and lose its exact bytes.
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray song = "\xF0\xC5\xD3\xCE\xD1.mp3", latin = "caf\xE9.mp3", sub = "\xF0\xC1\xD0\xCB\xC1"; // KOI8-R
    // A failed creat gives -1, and close then fails too, so one check covers both calls.
    for (const QByteArray& f : {song, latin}) ASSERT_EQ(::close(::creat((folder + '/' + f).constData(), 0644)), 0);
    ASSERT_EQ(::mkdir((folder + '/' + sub).constData(), 0755), 0);
    ASSERT_EQ(::close(::creat((folder + '/' + sub + '/' + song).constData(), 0644)), 0);
    // Plain ASCII stays as it is, and a byte such as 0xE9 becomes U+DCE9. It takes each byte from
    // 0x80 up as not UTF-8, which fits the names used here but not names in general.
    auto carried = [](const QByteArray& bytes) { // U+DC00 + each byte that is not UTF-8
        QString s;
        for (const char c : bytes) s += uchar(c) < 0x80 ? QChar(c) : QChar(0xDC00 + uchar(c));
        return s;
    };
    struct Case {
        const char* locale;
        QStringList lines;
        QString typed;
        QString chosen;
    };
    const QString blot(QChar(0xFFFD));
    // The folder and the song are five bytes long before the extension, so each shows as five
    // replacement characters. With no typed name given, this case clicks the sixth line instead.
    std::vector<Case> cases = {{"C", {"../", "sub/", blot.repeated(5) + "/", "a.mp3", "b.MP3", "caf" + blot + ".mp3", blot.repeated(5) + ".mp3"}, {}, dir.path() + '/' + carried(latin)}};
    const QString locPath = testing_support::MadeLocale(QStringLiteral("ru_RU.KOI8-R"));
    // Added when the locale could be made on this machine; otherwise the C case runs alone.
    if (!locPath.isEmpty())
        cases.push_back({"ru_RU.KOI8-R", {"../", "sub/", QString::fromUtf8("Папка/"), "a.mp3", "b.MP3", QString::fromUtf8("cafИ.mp3"), QString::fromUtf8("Песня.mp3")},
                         QString::fromUtf8("Папка/Песня.mp3"), dir.path() + '/' + carried(sub) + '/' + carried(song)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        testing_support::TLocaleEnvironment locale(locPath, QString::fromLatin1(c.locale));
        answer = [&](HWND dlg, int round) {
            // A second round means the name was refused. Cancelling makes the test fail there
            // instead of going round again.
            if (round > 1) return IDCANCEL;
            EXPECT_EQ(ListLines(dlg), c.lines);
            if (c.typed.isEmpty()) {
                ClickLine(app, dlg, c.lines[5]);
                EXPECT_EQ(NameBox(dlg), c.lines[5]);
            } else {
                // chopped(1) takes off the slash that marks a folder in the list.
                Type(dlg, c.lines[2].chopped(1)); // into the folder, typed as it shows
                // Presses OK from inside the answer, so the folder is entered while round 1 is
                // still running and the file can be typed in the same round.
                SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                Type(dlg, c.typed.section(u'/', 1));
            }
            return IDOK;
        };
        WCHAR file[MAX_PATH] = {};
        OPENFILENAMEW o = Params(file, MAX_PATH, OFN_FILEMUSTEXIST);
        ASSERT_TRUE(GetOpenFileNameW(&o));
        // The result carries the original bytes, whatever text was shown for them in the locale.
        EXPECT_EQ(QString::fromUtf16(file), c.chosen);
        EXPECT_TRUE(boxes.empty());
        rounds = 0;
    }
    // The files go first, because rmdir takes an empty folder only.
    for (const QByteArray& f : {song, latin, sub + '/' + song}) ::unlink((folder + '/' + f).constData());
    ::rmdir((folder + '/' + sub).constData()); // Qt does not see these names: it would leave them
}

TEST_F(FileDialogTest, OneOfSeveralEndsWithTwoZerosOverALongerEarlierName) {
    answer = [&](HWND dlg, int) {
        Type(dlg, "a.mp3");
        return IDOK;
    };
    WCHAR file[512] = {};
    // The buffer is filled with a longer path beforehand. With a single closing zero, its rest
    // would read as a second file name.
    const std::u16string earlier = P("a-much-longer-name.mp3").toStdU16String();
    std::copy(earlier.begin(), earlier.end(), file);
    OPENFILENAMEW o = Params(file, 512, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    ASSERT_TRUE(GetOpenFileNameW(&o));
    const std::u16string expected = P("a.mp3").toStdU16String() + u'\0' + u'\0';
    EXPECT_EQ(std::u16string(file, expected.size()), expected);
    EXPECT_EQ(o.nFileOffset, dir.path().size() + 1);
    // For one file the folder and name stay one path, so a slash stands before the name where
    // several files would have a zero.
    EXPECT_EQ(file[o.nFileOffset - 1], u'/');
}

TEST_F(FileDialogTest, SeveralThatDoNotFitAreRefusedAndTheDialogStaysOpen) {
    answer = [&](HWND dlg, int round) {
        Type(dlg, round == 1 ? "\"a.mp3\" \"b.MP3\" \"c.txt\"" : "\"a.mp3\" \"b.MP3\"");
        return IDOK;
    };
    // Room for exactly two files: the folder and its zero, two names of 5 characters with a zero
    // each, and the last zero. A third name would need 6 more.
    const int fits = int(dir.path().size()) + 1 + 6 + 6 + 1;
    std::vector<WCHAR> file(size_t(fits), 0);
    OPENFILENAMEW o = Params(file.data(), DWORD(fits), OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    ASSERT_TRUE(GetOpenFileNameW(&o));
    // The refusal costs one round and one box, and the shorter choice in round 2 then fills the
    // buffer to its last character.
    EXPECT_EQ(rounds, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Too many files are selected.\nSelect fewer files and try again.");
    const std::u16string expected = dir.path().toStdU16String() + u'\0' + u"a.mp3" + u'\0' + u"b.MP3" + u'\0' + u'\0';
    EXPECT_EQ(std::u16string(file.data(), expected.size()), expected);
}

UINT lastType = 0;
QString lastCaption;
// Answers Yes to whatever box is shown, so the test below checks the flags and caption and not the
// choice of a button.
int CALLBACK Record(HWND, LPCWSTR, LPCWSTR caption, UINT type) {
    lastType = type;
    lastCaption = QString::fromUtf16(caption);
    return IDYES;
}

TEST(MessageDialogs, ButtonsAndIconsMapToTheSystemBox) {
    const TwMessageBoxProc old = TwSetMessageBoxHandler(Record);
    struct Case {
        vcl::TMsgDlgType type;
        vcl::TMsgDlgButtons buttons;
        UINT expected;
        const char* caption;
    };
    using namespace vcl;
    const Case cases[] = {
        {mtConfirmation, {mbYes, mbNo}, MB_YESNO | MB_ICONQUESTION, "Confirm"},
        {mtWarning, {mbYes, mbNo, mbCancel}, MB_YESNOCANCEL | MB_ICONWARNING, "Warning"},
        {mtError, {mbOK}, MB_OK | MB_ICONERROR, "Error"},
        {mtInformation, {mbOK, mbCancel}, MB_OKCANCEL | MB_ICONINFORMATION, "Information"},
        {mtWarning, {mbAbort, mbRetry, mbIgnore}, MB_ABORTRETRYIGNORE | MB_ICONWARNING, "Warning"},
        {mtError, {mbRetry, mbCancel}, MB_RETRYCANCEL | MB_ICONERROR, "Error"},
        {mtWarning, {mbNo, mbOK, mbCancel}, MB_OKCANCEL | MB_ICONWARNING, "Warning"},  // no Yes: no Yes/No box
    };
    for (const Case& c : cases) {
        // mrYes is expected even for boxes without a Yes button, as the result follows from the
        // handler's IDYES.
        EXPECT_EQ(MessageDlg(QStringLiteral("Go?"), c.type, c.buttons, 0), mrYes);
        // The whole value is compared, so an extra flag, such as one for another default button,
        // would fail too.
        EXPECT_EQ(lastType, c.expected);
        EXPECT_EQ(lastCaption, c.caption);
    }
    // The checks in the loop are EXPECTs, so this line is reached after a failed one too, and
    // later tests do not inherit the recording handler.
    TwSetMessageBoxHandler(old);
}

} // namespace
