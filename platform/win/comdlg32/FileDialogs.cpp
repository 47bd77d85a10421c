// The open and save dialogs.
#include "win/comdlg32/commdlg.h"
#include "win/kernel32/Names.h"
#include "win/kernel32/winbase.h"
#include "win/user32/winwindow.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using winkernel::AbsolutePath;
using winkernel::EntryKind;
using winkernel::FolderOfPath;
using winkernel::JoinPath;
using winkernel::KindOf;
using winkernel::ShownName;

constexpr int Width = 480, Height = 400, Margin = 10, ButtonW = 88, ButtonH = 26;

thread_local DWORD lastError = 0;

struct Filter {
    QString text;
    QStringList patterns;
};

struct FileDialog {
    LPOPENFILENAMEW ofn = nullptr;
    bool save = false;
    std::vector<Filter> filters;
    QString folder;
    // Names are the system's bytes (see win/kernel32/Names.h); the list and the name box show them as
    // a person reads them.
    QStringList entries; // the list's lines: "name/" for a folder, else a file name
    QStringList picked;  // the names the list (or the caller) put into the name box, each taken whole
    QString pickedText;  // the name box's text as they were put there
    QStringList chosen;  // full paths
    bool delivered = false;
};

std::u16string Text(const QString& s) { return s.toStdU16String(); }

// Paths as text: a name inside a folder, the folder of a path, its last name and that name's extension.
QString LeafOf(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }
QString SuffixOf(const QString& path) {
    const QString leaf = LeafOf(path);
    const qsizetype dot = leaf.lastIndexOf(u'.');
    return dot < 0 ? QString() : leaf.mid(dot + 1);
}
// Path relative to a folder (both absolute and clean), with ".." where it lies outside.
QString RelativeTo(const QString& folder, const QString& path) {
    const QStringList from = folder.split(u'/', Qt::SkipEmptyParts), to = path.split(u'/', Qt::SkipEmptyParts);
    qsizetype common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;
    QStringList parts;
    for (qsizetype i = common; i < from.size(); ++i) parts << QStringLiteral("..");
    parts << to.mid(common);
    return parts.join(u'/');
}

std::vector<Filter> ParseFilters(LPCWSTR f) {
    std::vector<Filter> out;
    while (f && *f) {
        Filter filter;
        filter.text = QString::fromUtf16(f);
        f += std::char_traits<char16_t>::length(f) + 1;
        if (!*f) break;
        filter.patterns = QString::fromUtf16(f).split(u';', Qt::SkipEmptyParts);
        f += std::char_traits<char16_t>::length(f) + 1;
        out.push_back(filter);
    }
    if (out.empty()) out.push_back({QString(), {QStringLiteral("*")}});
    return out;
}

int CurrentFilter(HWND dlg) {
    const LRESULT i = SendDlgItemMessageW(dlg, cmb1, CB_GETCURSEL, 0, 0);
    return i < 0 ? 0 : int(i);
}

// Windows masks without case; "*.*" is everything.
bool Matches(const QStringList& patterns, const QString& name) {
    for (QString p : patterns) {
        p = p.trimmed();
        if (p == QLatin1String("*.*") || p == QLatin1String("*")) return true;
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(name).hasMatch()) return true;
    }
    return false;
}

// By name without case, as a person reads them.
void SortByShownName(QStringList& names) {
    std::vector<std::pair<QString, QString>> shown; // each name read once
    for (const QString& n : names) shown.emplace_back(ShownName(n), n);
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    names.clear();
    for (const auto& [text, name] : shown) names << name;
}

void List(HWND dlg, FileDialog& d, const QString& folder) {
    d.folder = QDir::cleanPath(folder);
    SetDlgItemTextW(dlg, stc1, Text(ShownName(d.folder)).c_str());
    d.entries.clear();
    winkernel::FolderEntries found = winkernel::ListFolder(d.folder);
    SortByShownName(found.Folders);
    SortByShownName(found.Files);
    if (d.folder != QLatin1String("/")) d.entries << QStringLiteral("../");
    for (const QString& sub : found.Folders) d.entries << sub + u'/';
    const QStringList& patterns = d.filters[size_t(CurrentFilter(dlg))].patterns;
    for (const QString& file : found.Files)
        if (Matches(patterns, ShownName(file))) d.entries << file;
    HWND list = GetDlgItem(dlg, lst1);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const QString& e : d.entries)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(ShownName(e)).c_str()));
}

HWND Child(HWND dlg, const char16_t* cls, const char16_t* text, DWORD style, int x, int y, int w, int h, int id) {
    HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg, reinterpret_cast<HMENU>(INT_PTR(id)),
                             nullptr, nullptr);
    SendMessageW(c, WM_SETFONT, SendMessageW(dlg, WM_GETFONT, 0, 0), FALSE);
    return c;
}

void Build(HWND dlg, FileDialog& d) {
    Child(dlg, u"Static", u"", SS_LEFT | SS_NOPREFIX, Margin, Margin, Width - 2 * Margin, 18, stc1);
    const int listBottom = Height - Margin - ButtonH - 70;
    const DWORD several = d.ofn->Flags & OFN_ALLOWMULTISELECT ? LBS_EXTENDEDSEL : 0;
    Child(dlg, u"ListBox", u"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | several, Margin, 32, Width - 2 * Margin,
          listBottom - 32, lst1);
    Child(dlg, u"Static", u"File &name:", SS_LEFT, Margin, listBottom + 10, 90, 20, 0xFFFF);
    Child(dlg, u"Edit", u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, Margin + 95, listBottom + 8, Width - 2 * Margin - 95, 24, edt1);
    HWND combo = Child(dlg, u"ComboBox", u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, Margin + 95, listBottom + 38,
                       Width - 2 * Margin - 95, 200, cmb1);
    for (const Filter& f : d.filters) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(f.text).c_str()));
    const DWORD index = d.ofn->nFilterIndex;
    SendMessageW(combo, CB_SETCURSEL, index >= 1 && index <= d.filters.size() ? index - 1 : 0, 0);
    const int by = Height - Margin - ButtonH;
    Child(dlg, u"Button", d.save ? u"&Save" : u"&Open", BS_DEFPUSHBUTTON | WS_TABSTOP, Width - Margin - 2 * ButtonW - 8, by, ButtonW,
          ButtonH, IDOK);
    Child(dlg, u"Button", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, Width - Margin - ButtonW, by, ButtonW, ButtonH, IDCANCEL);
    SendMessageW(dlg, DM_SETDEFID, IDOK, 0);  // Open or Save shows as the default while the list has the focus
    RECT wr{0, 0, Width, Height};
    TwAdjustWindowRectFor(dlg, &wr);
    SetWindowPos(dlg, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

// A typed name that is not in the folder as it stands but reads as one of the list's entries names that
// entry (a name that is not UTF-8, typed as it shows).
QString EntryNamed(const FileDialog& d, const QString& typed) {
    if (typed.contains(u'/') || KindOf(JoinPath(d.folder, typed)) != EntryKind::None) return typed;
    for (const QString& e : d.entries) {
        const QString name = e.endsWith(u'/') ? e.chopped(1) : e;
        if (ShownName(name) == typed) return name;
    }
    return typed;
}

// The names in the box. What the list or the caller put there is taken whole, whatever it holds; a
// typed text is a list only where several may be chosen, it is nothing but names in double quotes, and
// taken whole it names nothing in the folder.
QStringList Names(const FileDialog& d, const QString& text) {
    if (!d.picked.isEmpty() && text == d.pickedText) return d.picked;
    const QString typed = text.trimmed();
    if (typed.isEmpty()) return {};
    static const QRegularExpression list(QStringLiteral("^\"[^\"]*\"(\\s*\"[^\"]*\")*$"));
    if (!(d.ofn->Flags & OFN_ALLOWMULTISELECT) || !list.match(typed).hasMatch() || KindOf(JoinPath(d.folder, typed)) != EntryKind::None)
        return {EntryNamed(d, typed)};
    QStringList names;
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    for (auto m = quoted.globalMatch(typed); m.hasNext();) {
        const QString n = m.next().captured(1).trimmed();
        if (!n.isEmpty()) names << EntryNamed(d, n);
    }
    return names;
}

// Puts names into the name box, to be taken whole: one as it is, several each in quotes.
void Pick(HWND dlg, FileDialog& d, const QStringList& names) {
    d.picked = names;
    QStringList shown;
    for (const QString& n : names) shown << ShownName(n);
    d.pickedText = shown.size() == 1 ? shown[0] : u'"' + shown.join(QStringLiteral("\" \"")) + u'"';
    SetDlgItemTextW(dlg, edt1, Text(d.pickedText).c_str());
}

// The files selected in the list (folders are entered, not chosen).
QStringList SelectedFiles(HWND dlg, const FileDialog& d) {
    std::vector<int> rows;
    if (d.ofn->Flags & OFN_ALLOWMULTISELECT) {
        rows.resize(size_t(std::max<LRESULT>(0, SendDlgItemMessageW(dlg, lst1, LB_GETSELCOUNT, 0, 0))));
        if (!rows.empty())
            rows.resize(size_t(SendDlgItemMessageW(dlg, lst1, LB_GETSELITEMS, rows.size(), reinterpret_cast<LPARAM>(rows.data()))));
    } else if (const LRESULT i = SendDlgItemMessageW(dlg, lst1, LB_GETCURSEL, 0, 0); i >= 0) {
        rows.push_back(int(i));
    }
    QStringList files;
    for (int i : rows)
        if (i >= 0 && i < d.entries.size() && !d.entries[i].endsWith(u'/')) files << d.entries[i];
    return files;
}

// The choice as the caller's buffer takes it, with where the (first) name and its extension start.
struct Result {
    std::u16string text;
    WORD offset = 0, extension = 0;
};

Result ResultOf(const FileDialog& d) {
    Result r;
    if (d.chosen.size() == 1) {
        const QString suffix = SuffixOf(d.chosen[0]);
        r.text = Text(d.chosen[0]);
        r.offset = WORD(d.chosen[0].size() - LeafOf(d.chosen[0]).size());
        r.extension = suffix.isEmpty() ? 0 : WORD(d.chosen[0].size() - suffix.size());
        // Where several may be chosen the one path ends as a list does, so that no earlier text behind it
        // reads as more names.
        if (d.ofn->Flags & OFN_ALLOWMULTISELECT) r.text.push_back(u'\0');
    } else {
        // Several: the folder, then each name, every one ended by a zero, and one more zero. A name typed
        // with a folder of its own is given relative to the first one's.
        const QString folder = FolderOfPath(d.chosen[0]);
        r.text = Text(folder);
        r.text.push_back(u'\0');
        r.offset = WORD(r.text.size());
        for (const QString& p : d.chosen) {
            r.text += Text(RelativeTo(folder, AbsolutePath(p)));
            r.text.push_back(u'\0');
        }
    }
    r.text.push_back(u'\0');
    return r;
}

bool Refuse(HWND dlg, const QString& text, UINT type = MB_OK | MB_ICONWARNING) {
    WCHAR title[256] = {};
    GetWindowTextW(dlg, title, 256);
    return MessageBoxW(dlg, Text(text).c_str(), title, type) != IDYES;
}

// OK pressed: the names become paths, or the dialog stays open (a folder was entered, a check failed).
bool Accept(HWND dlg, FileDialog& d) {
    HWND edit = GetDlgItem(dlg, edt1);
    std::u16string text(size_t(GetWindowTextLengthW(edit)) + 1, u'\0');
    text.resize(size_t(GetWindowTextW(edit, text.data(), int(text.size()))));
    const QStringList names = Names(d, QString::fromStdU16String(text));
    if (names.isEmpty()) return false;
    const QString defExt = d.ofn->lpstrDefExt ? QString::fromUtf16(d.ofn->lpstrDefExt) : QString();
    QStringList paths;
    for (const QString& name : names) {
        QString path = JoinPath(d.folder, name);
        const EntryKind kind = KindOf(path);
        if (names.size() == 1 && kind == EntryKind::Folder) { // a folder typed or picked: go into it
            List(dlg, d, AbsolutePath(path));
            SetDlgItemTextW(dlg, edt1, u"");
            return false;
        }
        if (SuffixOf(path).isEmpty() && !defExt.isEmpty() && kind == EntryKind::None) path += u'.' + defExt;
        paths << QDir::cleanPath(path);
    }
    for (const QString& path : paths) {
        const EntryKind kind = KindOf(path);
        const QString shown = ShownName(LeafOf(path));
        if ((d.ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && KindOf(FolderOfPath(path)) != EntryKind::Folder) {
            Refuse(dlg, ShownName(path) + QStringLiteral("\nPath does not exist.\nCheck the path and try again."));
            return false;
        }
        if ((d.ofn->Flags & OFN_FILEMUSTEXIST) && kind != EntryKind::File) {
            Refuse(dlg, shown + QStringLiteral("\nFile not found.\nCheck the file name and try again."));
            return false;
        }
        if (d.save && (d.ofn->Flags & OFN_OVERWRITEPROMPT) && kind != EntryKind::None &&
            Refuse(dlg, shown + QStringLiteral(" already exists.\nDo you want to replace it?"), MB_YESNO | MB_ICONWARNING))
            return false;
    }
    d.chosen = paths;
    // Too many files for the caller's buffer: the dialog stays open, so that fewer can be chosen.
    if (paths.size() > 1 && d.ofn->lpstrFile && ResultOf(d).text.size() > d.ofn->nMaxFile) {
        Refuse(dlg, QStringLiteral("Too many files are selected.\nSelect fewer files and try again."));
        return false;
    }
    return true;
}

bool Deliver(FileDialog& d, HWND dlg);

// The choice is written out while the dialog and its filter list still exist.
void Finish(HWND dlg, FileDialog& d) {
    d.delivered = Deliver(d, dlg);
    EndDialog(dlg, IDOK);
}

INT_PTR CALLBACK FileProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto* d = reinterpret_cast<FileDialog*>(GetWindowLongPtrW(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        d = reinterpret_cast<FileDialog*>(lp);
        SetWindowLongPtrW(dlg, DWLP_USER, lp);
        Build(dlg, *d);
        // The initial name may carry its folder; else the initial folder, else the current one.
        QString initial;
        if (const char16_t* f = d->ofn->lpstrFile; f && d->ofn->nMaxFile) // read no further than the buffer goes
            initial = QString::fromUtf16(f, std::find(f, f + d->ofn->nMaxFile, u'\0') - f);
        QString folder = d->ofn->lpstrInitialDir && *d->ofn->lpstrInitialDir ? QString::fromUtf16(d->ofn->lpstrInitialDir)
                                                                              : winkernel::CurrentFolder();
        if (initial.contains(u'/')) {
            if (KindOf(FolderOfPath(initial)) == EntryKind::Folder) folder = FolderOfPath(initial);
            initial = LeafOf(initial);
        }
        if (KindOf(folder) != EntryKind::Folder) folder = winkernel::CurrentFolder();
        List(dlg, *d, folder);
        if (!initial.isEmpty()) Pick(dlg, *d, {initial});
        return TRUE;
    }
    case WM_COMMAND: {
        if (!d) return FALSE;
        const int id = LOWORD(wp), code = HIWORD(wp);
        if (id == cmb1 && code == CBN_SELCHANGE) {
            List(dlg, *d, d->folder);
            return TRUE;
        }
        if (id == lst1 && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
            const LRESULT i = SendDlgItemMessageW(dlg, lst1, LB_GETCURSEL, 0, 0); // the caret where several are chosen
            if (code == LBN_DBLCLK && i >= 0 && i < d->entries.size() && d->entries[int(i)].endsWith(u'/')) {
                List(dlg, *d, JoinPath(d->folder, d->entries[int(i)].chopped(1)));
                return TRUE;
            }
            const QStringList files = SelectedFiles(dlg, *d);
            if (files.isEmpty()) return TRUE;
            Pick(dlg, *d, files);
            if (code == LBN_DBLCLK && Accept(dlg, *d)) Finish(dlg, *d);
            return TRUE;
        }
        if (id == IDOK && code == BN_CLICKED) {
            if (Accept(dlg, *d)) Finish(dlg, *d);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

// Writes the result into the caller's structure; false with FNERR_BUFFERTOOSMALL when it does not fit.
bool Deliver(FileDialog& d, HWND dlg) {
    OPENFILENAMEW& o = *d.ofn;
    const Result r = ResultOf(d);
    if (!o.lpstrFile || r.text.size() > o.nMaxFile) {
        if (o.lpstrFile && o.nMaxFile >= 1) o.lpstrFile[0] = char16_t(r.text.size() & 0xFFFF);
        lastError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    if (d.chosen.size() == 1 && o.lpstrFileTitle && o.nMaxFileTitle > 0) {
        const QString title = LeafOf(d.chosen[0]).left(qsizetype(o.nMaxFileTitle) - 1);
        std::memcpy(o.lpstrFileTitle, title.utf16(), size_t(title.size() + 1) * 2);
    }
    std::memcpy(o.lpstrFile, r.text.data(), r.text.size() * 2);
    o.nFileOffset = r.offset;
    o.nFileExtension = r.extension;
    o.nFilterIndex = DWORD(CurrentFilter(dlg) + 1);
    return true;
}

BOOL Run(LPOPENFILENAMEW ofn, bool save) {
    lastError = 0;
    if (!ofn || ofn->lStructSize < offsetof(OPENFILENAMEW, pvReserved)) {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    FileDialog d;
    d.ofn = ofn;
    d.save = save;
    d.filters = ParseFilters(ofn->lpstrFilter);
    const std::u16string title = ofn->lpstrTitle ? std::u16string(ofn->lpstrTitle) : std::u16string(save ? u"Save As" : u"Open");
    const INT_PTR r = TwRunCommonDialog(save ? TW_DIALOG_SAVE_FILE : TW_DIALOG_OPEN_FILE, ofn->hwndOwner, title.c_str(), FileProc,
                                        reinterpret_cast<LPARAM>(&d));
    return r == IDOK && d.delivered;
}

} // namespace

extern "C" {

BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn) { return Run(ofn, false); }
BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW ofn) { return Run(ofn, true); }
DWORD WINAPI CommDlgExtendedError(void) { return lastError; }

} // extern "C"
