// SHGetFileInfoW from the MIME database and the desktop's icon theme.
#include "win/shell32/Items.h"
#include "win/shell32/shellapi.h"
#include "win/kernel32/Names.h"
#include "win/kernel32/fileapi.h"
#include "win/user32/Icons.h"

#include <QString>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>

#include <algorithm>
#include <cstring>

namespace {

// Copies at most capacity - 1 characters and then writes the terminator, so a longer text is cut,
// not refused: with capacity 80, a type name of 100 characters keeps its first 79.
void Put(WCHAR* to, size_t capacity, const QString& text) {
    const QString cut = text.left(qsizetype(capacity) - 1);
    std::memcpy(to, cut.utf16(), size_t(cut.size()) * 2);
    to[cut.size()] = 0;
}

// A type with no icon of its own in the theme falls back to its generic one; a folder has no such
// fallback. Null means that neither was found, or that the icon could not be turned into an image.
HICON ThemeIcon(const QMimeType& type, bool folder, int size) {
    QIcon icon = QIcon::fromTheme(folder ? QStringLiteral("folder") : type.iconName());
    if (icon.isNull() && !folder) icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) return nullptr;
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return nullptr;
    winuser::IconImage out;
    // The size is read back from the image, since QIcon may give a smaller pixmap than was asked
    // for.
    out.width = image.width();
    out.height = image.height();
    out.hasAlpha = true;
    out.argb.resize(size_t(out.width) * size_t(out.height));
    out.transparent.assign(out.argb.size(), 0);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.argb[size_t(y) * size_t(out.width)], image.constScanLine(y), size_t(out.width) * 4);
    return winuser::IconFromImage(out);
}

} // namespace

extern "C" {

DWORD_PTR WINAPI SHGetFileInfoW(LPCWSTR pszPath, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags) {
    // The size counts only when there is a structure to fill; a null info is allowed and turns the
    // call into a test of the path.
    if (!pszPath || (info && size < sizeof(SHFILEINFOW))) return 0;
    QString path, name;
    bool folder = false;
    if (flags & SHGFI_PIDL) {
        const twshell::Item item = twshell::Read(reinterpret_cast<PCIDLIST_ABSOLUTE>(pszPath));
        if (!item.valid) return 0;
        path = item.path;
        name = item.name;
        folder = true; // item lists here are folders
    } else {
        path = QString::fromUtf16(pszPath);
        // With this flag the disk is not asked: the caller's attributes alone decide between file
        // and folder, so the path need not exist.
        if (flags & SHGFI_USEFILEATTRIBUTES) {
            folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
        } else {
            const winkernel::EntryKind kind = winkernel::KindOf(path); // by the name's bytes
            if (kind == winkernel::EntryKind::None) return 0;
            folder = kind == winkernel::EntryKind::Folder;
        }
        // Without a slash lastIndexOf gives -1, so the leaf is the whole path. "/tmp/a.txt" gives
        // "a.txt"; "/" leaves an empty leaf, and the path itself becomes the name.
        const QString leaf = path.mid(path.lastIndexOf(u'/') + 1);
        name = leaf.isEmpty() ? path : leaf;
    }
    if (!info) return 1;
    // Fields that the flags don't ask for stay zero.
    std::memset(info, 0, sizeof *info);
    static const QMimeDatabase mimes;
    // MatchExtension goes by the name only, as the file may not exist; the other lookup may also
    // read the file's content.
    const QMimeType type = folder ? mimes.mimeTypeForName(QStringLiteral("inode/directory"))
                                  : (flags & SHGFI_USEFILEATTRIBUTES ? mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension)
                                                                     : mimes.mimeTypeForFile(path));
    if (flags & SHGFI_DISPLAYNAME) Put(info->szDisplayName, MAX_PATH, name);
    if (flags & SHGFI_TYPENAME) Put(info->szTypeName, 80, type.comment());
    if (flags & SHGFI_ATTRIBUTES) info->dwAttributes = folder ? 0x20000000 /* SFGAO_FOLDER */ : 0;
    if (flags & SHGFI_ICON) {
        info->hIcon = ThemeIcon(type, folder, (flags & SHGFI_SMALLICON) ? 16 : 32);
        // The fields filled above keep their values even though the call answers 0.
        if (!info->hIcon) return 0; // no icon theme has one
    }
    return 1;
}

} // extern "C"
