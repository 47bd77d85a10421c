// The clipboard: what the program puts there reaches the desktop's clipboard and back.
#include "Recorder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <cstring>

using namespace user32_test;

namespace {

// Passes text and file lists between the user32 clipboard calls and Qt's clipboard, in both
// directions. Two helpers build the movable global blocks handed to SetClipboardData:
// null-terminated text, and a DROPFILES header with the names behind it. To publish, a test opens,
// empties, sets and closes, and only then looks at the Qt side; to read what Qt holds, it must
// open the clipboard first.
HGLOBAL TextBlock(const std::u16string& s) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(char16_t));
    std::memcpy(GlobalLock(h), s.c_str(), (s.size() + 1) * sizeof(char16_t));
    GlobalUnlock(h);
    return h;
}

// The list brings the null after its last name, and the one extra character copied from c_str() is
// the second null that ends the whole list. GHND zeroes the block, so the DROPFILES fields not set
// here are 0.
HGLOBAL FileBlock(const std::u16string& list) {  // null-separated, ending with an empty name
    const size_t bytes = sizeof(DROPFILES) + (list.size() + 1) * sizeof(char16_t);
    HGLOBAL h = GlobalAlloc(GHND, bytes);
    auto* df = static_cast<DROPFILES*>(GlobalLock(h));
    df->pFiles = sizeof(DROPFILES);
    df->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), list.c_str(), (list.size() + 1) * sizeof(char16_t));
    GlobalUnlock(h);
    return h;
}

} // namespace

TEST_F(WindowTest, TextAndFilesRoundTripThroughTheDesktopClipboard) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));  // one opener at a time
    ASSERT_TRUE(EmptyClipboard());
    SetClipboardData(CF_UNICODETEXT, TextBlock(u"Größe 3\u266A"));
    // The length is given because the text holds nulls, at the first of which a plain conversion
    // would stop: 13 + 1 characters for the first name and 10 + 1 for the second make 25.
    SetClipboardData(CF_HDROP, FileBlock(std::u16string(u"/tmp/a b.flac\0/tmp/c.mp3\0", 25)));
    CloseClipboard();
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text(), QStringLiteral(u"Größe 3\u266A"));  // both formats survive together
    ASSERT_EQ(m->urls().size(), 2);
    EXPECT_EQ(m->urls()[0].toLocalFile(), QStringLiteral("/tmp/a b.flac"));

    // Another program puts files and text there; we read them.
    auto* other = new QMimeData;
    other->setUrls({QUrl::fromLocalFile(QStringLiteral("/music/x.wav"))});
    other->setText(QStringLiteral("line1\r\nline2"));
    // The clipboard takes ownership of the object, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(other);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // not open
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_HDROP));
    HANDLE text = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(text))), u"line1\r\nline2");
    auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    ASSERT_NE(drop, nullptr);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    ASSERT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 1u);
    char16_t name[64];
    DragQueryFileW(drop, 0, name, 64);
    EXPECT_EQ(std::u16string(name), u"/music/x.wav");
    CloseClipboard();
}

TEST_F(WindowTest, EmptiedClipboardOffersNoText) {
    // The text comes from the Qt side, so EmptyClipboard has to drop content that was not set
    // through SetClipboardData.
    QGuiApplication::clipboard()->setText(QStringLiteral("left over"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    CloseClipboard();
}

// A file whose name is not UTF-8 reaches the desktop's clipboard with its bytes percent-encoded, and a
// list another program put there is read by its bytes (each byte that is not UTF-8 as U+DC00 + the byte).
TEST_F(WindowTest, FileNamesCrossTheDesktopClipboardByTheirBytes) {
    std::u16string list = u"/tmp/caf";
    // 0xDC00 + 0xE9: the lone byte E9, which is not valid UTF-8 by itself and must come out as
    // %E9.
    list += char16_t(0xDCE9);
    // Six characters and the null that ends the name make 7.
    list += std::u16string(u" x.mp3\0", 7);
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    SetClipboardData(CF_HDROP, FileBlock(list));
    CloseClipboard();
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->data(QStringLiteral("text/uri-list")), QByteArray("file:///tmp/caf%E9%20x.mp3\r\n"));

    auto* other = new QMimeData;
    other->setData(QStringLiteral("text/uri-list"),
                   "# a comment\r\nfile:///m/caf%E9.wav\r\nfile://localhost/m/%C3%A9.wav\r\nhttps://example.org/x.wav\r\n");
    QGuiApplication::clipboard()->setMimeData(other);
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    ASSERT_NE(drop, nullptr);
    // Of the four lines the comment and the https address are left out; the two file addresses
    // remain, one of them with localhost as its host.
    ASSERT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    char16_t name[64];
    DragQueryFileW(drop, 0, name, 64);
    EXPECT_EQ(std::u16string(name), u"/m/caf" + std::u16string(1, char16_t(0xDCE9)) + u".wav");
    DragQueryFileW(drop, 1, name, 64);
    // C3 A9 is valid UTF-8 and becomes the one character U+00E9, unlike the lone E9 of the first
    // name.
    EXPECT_EQ(std::u16string(name), u"/m/\u00e9.wav");
    CloseClipboard();
}
