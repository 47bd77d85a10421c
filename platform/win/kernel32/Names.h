// platform/win/kernel32/Names.h: names by their bytes for the stand-in's own dialogs. A name travels as
// UTF-16 text in which each byte that is not UTF-8 is the lone surrogate U+DC00 + the byte (Utf8.h), so
// a folder's entries are listed and told apart by the bytes the system keeps, whatever they are; a
// person reads a name in the charset of their locale.
#pragma once
#include "win/kernel32/Utf8.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <dirent.h>
#include <locale.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace winkernel {

inline std::string NameBytes(const QString& Name) {
    return Utf16ToUtf8(reinterpret_cast<const char16_t*>(Name.utf16()), size_t(Name.size()));
}

inline QString NameText(const char* Bytes, size_t Length) {
    const std::u16string text = Utf8ToUtf16(Bytes, Length);
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

enum class EntryKind { None, Folder, File, Other };

// What the name is, links followed (a dangling link is nothing).
inline EntryKind KindOf(const QString& Path) {
    struct stat st {};
    if (Path.isEmpty() || ::stat(NameBytes(Path).c_str(), &st) != 0) return EntryKind::None;
    return S_ISDIR(st.st_mode) ? EntryKind::Folder : S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
}

// The subfolders and the files of a folder by their names' bytes, links followed, without "." and ".."
// and without hidden entries (a name that starts with '.'); in the system's order.
struct FolderEntries {
    QStringList Folders, Files;
};
inline FolderEntries ListFolder(const QString& Folder) {
    FolderEntries found;
    const std::string folder = NameBytes(Folder);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return found;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const QString name = NameText(e->d_name, std::char_traits<char>::length(e->d_name));
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, 0) != 0) continue;
        if (S_ISDIR(st.st_mode)) found.Folders << name;
        else if (S_ISREG(st.st_mode)) found.Files << name;
    }
    ::closedir(dir);
    return found;
}

// Makes the folder and every missing parent; true when it is a folder in the end.
inline bool MakeFolders(const QString& Folder) {
    const std::string path = NameBytes(Folder);
    for (size_t slash = path.find('/', 1); !path.empty(); slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    return KindOf(Folder) == EntryKind::Folder;
}

// The current folder by its bytes ("/" when it cannot be told).
inline QString CurrentFolder() {
    char* cwd = ::getcwd(nullptr, 0);
    const QString folder = cwd ? NameText(cwd, std::char_traits<char>::length(cwd)) : QStringLiteral("/");
    std::free(cwd);
    return folder;
}

// Paths as text: a name inside a folder (an absolute name stands alone), a path made absolute against the
// current folder and clean, and the folder a path is in ("/" for a name at the root).
inline QString JoinPath(const QString& Folder, const QString& Name) {
    if (QDir::isAbsolutePath(Name)) return Name;
    return Folder.endsWith(u'/') ? Folder + Name : Folder + u'/' + Name;
}
inline QString AbsolutePath(const QString& Path) { return QDir::cleanPath(JoinPath(CurrentFolder(), Path)); }
inline QString FolderOfPath(const QString& Path) {
    const QString full = AbsolutePath(Path);
    const qsizetype slash = full.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : full.left(slash);
}

// A name as a person reads it. A name that is UTF-8 reads as it is; one that is not reads in the charset
// of the user's locale (LC_ALL, LC_CTYPE, LANG) where its bytes are text there, so that a KOI8-R user
// sees "Песня.webm"; else each byte that is not UTF-8 shows as U+FFFD.
// The user's LC_CTYPE as the environment names it now: made once for each setting, kept for the thread.
inline locale_t UserCType() {
    thread_local std::string setting;
    thread_local locale_t made = static_cast<locale_t>(nullptr);
    std::string now;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"}) {
        const char* value = std::getenv(variable);
        now += value ? value : "";
        now += '\0';
    }
    if (now != setting || !made) {
        if (made) ::freelocale(made);
        made = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
        setting = now;
    }
    return made;
}

inline QString ShownName(const QString& Name) {
    bool carried = false;
    for (const QChar c : Name) carried = carried || IsEscapedByte(c.unicode());
    if (!carried) return Name;
    if (const locale_t user = UserCType()) {
        const std::string bytes = NameBytes(Name);
        const locale_t previous = ::uselocale(user);
        std::u32string text;
        std::mbstate_t state{};
        size_t at = 0;
        while (at < bytes.size()) {
            wchar_t c = 0;
            const size_t n = std::mbrtowc(&c, bytes.data() + at, bytes.size() - at, &state);
            if (n == 0 || n == size_t(-1) || n == size_t(-2)) break;
            text += char32_t(c);
            at += n;
        }
        ::uselocale(previous);
        if (at == bytes.size()) return QString::fromUcs4(text.data(), qsizetype(text.size()));
    }
    QString shown = Name;
    for (QChar& c : shown)
        if (IsEscapedByte(c.unicode())) c = QChar(0xFFFD);
    return shown;
}

// A text holding names or the system's own words (strerror in the user's language) among the program's
// own, as a person reads it: each run of characters outside ASCII that holds a byte that is not UTF-8 is
// read as ShownName reads a name; the rest stays. The charsets of locales share ASCII, so a run ends there.
inline QString ShownText(const QString& Text) {
    bool carried = false;
    for (const QChar c : Text) carried = carried || IsEscapedByte(c.unicode());
    if (!carried) return Text;
    QString shown;
    shown.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size();) {
        qsizetype end = i;
        while (end < Text.size() && Text[end].unicode() >= 0x80) ++end;
        if (end == i) {
            shown += Text[i++];
            continue;
        }
        shown += ShownName(Text.mid(i, end - i));
        i = end;
    }
    return shown;
}

} // namespace winkernel
