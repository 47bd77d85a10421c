/*
 * Turns grid column layouts into text and back, and saves a settings file and a folder list that
 * several running copies may share. Both saves take the same path: this copy's values are compared
 * with a snapshot from its start, the folder is made, the lock taken, the file read again, and
 * only this copy's changes are laid over it. TSettingsFile keeps its snapshot itself, so Start
 * comes before Save; SaveListChanges gets its snapshot from the caller.
 */
#include "app/shell/Settings.h"

#include "app/engine/Procs.h"
#include "base/MemIniFile.h"
#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "rtl/SaveFile.h"
#include "rtl/SysUtils.h"
#include "vcl/StdCtrls.h"

#include <cerrno>
#include <cstring>

namespace shell {

String ColumnInfoToIniStr(const engine::TColumnInfo& ci) {
    return QStringLiteral("%1,%2,%3").arg(ci.Position).arg(ci.Width).arg(ci.Visible ? 1 : 0);
}

bool ngTryIniStrToColumnInfo(const String& IniValue, engine::TColumnInfo& ci) {
    String value = IniValue;
    value.remove(u' ');
    const QStringList parts = value.split(u',');
    if (parts.size() != 3) return false;
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok) return false;
    }
    // ci is touched only once all three numbers have parsed: "4,220" or "4,x,1" leaves it as it
    // was.
    ci.Position = numbers[0];
    ci.Width = numbers[1];
    ci.Visible = numbers[2] != 0;
    return true;
}

// Both ends count: with a desktop of 1920, 0 and 1920 are taken, while -1 and 1921 give Current.
int WindowExtentFromIni(int Value, int Current, int DesktopExtent) {
    return Value >= 0 && Value <= DesktopExtent ? Value : Current;
}

bool ColumnInfoFits(const engine::TColumnInfo& ci, int ColumnCount, int MaxWidth) {
    return ci.Position >= 0 && ci.Position < ColumnCount && ci.Width >= 0 && ci.Width <= MaxWidth;
}

void LoadListFiles(engine::TAppParams& Params) {
    engine::LoadListFile(Params.ListFile_Directories, Params.ArrListOutputDirectories, true);
    engine::RemoveDuplicateDirs(Params.ArrListOutputDirectories, false);
}

namespace {

[[noreturn]] void CannotCreate(const String& FileName, const String& Reason) {
    throw rtl::EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, Reason));
}

// The folder of FileName, made with its parents when it is not there; raises naming the file and the
// reason the folder gave.
void MakeFolderOf(const String& FileName) {
    const String dir = rtl::ExtractFileDir(FileName);
    if (dir.isEmpty()) return;
    try {
        // errno is read straight after the failed call, before anything else can overwrite it.
        if (!rtl::DirectoryExists(dir) && !rtl::ForceDirectories(dir)) CannotCreate(FileName, rtl::ErrorText(errno));
    } catch (const rtl::EInOutError& e) {
        CannotCreate(FileName, e.Message());
    }
}

} // namespace

// Takes no lock itself: SaveListChanges calls it with the lock held. Duplicates are dropped from
// Params too, not just from the file.
void SaveListFiles(engine::TAppParams& Params) {
    MakeFolderOf(Params.ListFile_Directories);
    engine::RemoveDuplicateDirs(Params.ArrListOutputDirectories, false);
    String reason;
    if (!engine::SaveListFile(Params.ListFile_Directories, Params.ArrListOutputDirectories, true,
                              QStringLiteral("\r\n;List of directories\r\n;"), true, &reason))
        CannotCreate(Params.ListFile_Directories, reason);
}

namespace {

// Folders are matched by this key, so "/music" and " /music/" are the same folder.
String FolderKey(const engine::TListFileRec& Item) {
    return rtl::IncludeTrailingPathDelimiter(rtl::Trim(Item.ItemValue));
}

const engine::TListFileRec* FindFolder(const engine::TListFileArray& List, const String& Key) {
    for (const auto& item : List)
        if (FolderKey(item) == Key) return &item;
    return nullptr;
}

// Stricter than FolderKey: order, Active and the exact text all count.
bool SameList(const engine::TListFileArray& A, const engine::TListFileArray& B) {
    if (A.size() != B.size()) return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (A[i].Active != B[i].Active || A[i].ItemValue != B[i].ItemValue) return false;
    return true;
}

} // namespace

TSettingsFile::TSettingsFile(const String& FileName, TWrite Write)
    : FFileName(FileName), FWrite(std::move(Write)) {}

TSettingsFile::~TSettingsFile() = default;

void TSettingsFile::Start() {
    // Dropped first, so a read that raises leaves no stale snapshot behind.
    FAtStart.reset();
    auto read = std::make_unique<base::TKwpMemIniFile>(FFileName, rtl::TEncoding::UTF8());
    FWrite(*read);
    FAtStart = std::move(read);
}

bool TSettingsFile::Save(bool WholeWhenGone) {
    base::TKwpMemIniFile now(String(), rtl::TEncoding::UTF8());
    FWrite(now);
    // The first comparison is a dry run: its writes land in scratch and only its result counts.
    base::TKwpMemIniFile nothing(String(), rtl::TEncoding::UTF8()), scratch(String(), rtl::TEncoding::UTF8());
    // Nothing changed here: a file that is there is left alone, its lock not even taken.
    if (FAtStart && !base::WriteChangedValues(*FAtStart, now, scratch) && (!WholeWhenGone || rtl::FileExists(FFileName)))
        return false;
    // A missing folder holds no file: the save will write one, so the folder is made first (and its own
    // failure named, not the missing folder the save would then meet), where the lock file goes.
    MakeFolderOf(FFileName);
    const rtl::TFileLock lock(FFileName);
    // Asked again under the lock, since another copy may have written the file after the check
    // above.
    const bool exists = rtl::FileExists(FFileName);
    auto file = std::make_unique<base::TKwpMemIniFile>(FFileName, rtl::TEncoding::UTF8());
    file->SetKeepLines(true);
    if (FAfterRead) FAfterRead();
    // A file that is gone is compared with an empty INI, so every value held here is written.
    if (!base::WriteChangedValues(exists && FAtStart ? *FAtStart : nothing, now, *file) && exists)
        return false;
    file->UpdateFile();
    // A later save writes only what changes after this one.
    FWrite(*file);
    // The snapshot takes this copy's values, not those another copy saved; otherwise the next save
    // would see the difference as a change made here and undo the other's.
    FAtStart = std::move(file);
    return true;
}

// With A, B at the start, A, C now and A, B, D in the file, the result is A, D, C: B was removed
// here, D added elsewhere, C added here.
engine::TListFileArray MergeListChanges(const engine::TListFileArray& AtStart,
                                        const engine::TListFileArray& Now,
                                        const engine::TListFileArray& Present) {
    if (SameList(Present, AtStart)) return Now;
    engine::TListFileArray merged;
    for (engine::TListFileRec item : Present) {
        const String key = FolderKey(item);
        const engine::TListFileRec* before = FindFolder(AtStart, key);
        const engine::TListFileRec* after = FindFolder(Now, key);
        if (before && !after) continue;
        // A switch made only by another copy stands.
        if (before && after && before->Active != after->Active) item.Active = after->Active;
        merged.push_back(item);
    }
    // A folder known at the start but gone from the file was removed elsewhere and is not brought
    // back.
    for (const auto& item : Now)
        if (!FindFolder(AtStart, FolderKey(item)) && !FindFolder(merged, FolderKey(item)))
            merged.push_back(item);
    return merged;
}

bool SaveListChanges(engine::TAppParams& Params, const engine::TListFileArray& AtStart, bool WholeWhenGone,
                     const std::function<void()>& AfterRead) {
    engine::RemoveDuplicateDirs(Params.ArrListOutputDirectories, false);
    const bool same = SameList(Params.ArrListOutputDirectories, AtStart);
    if (same && (!WholeWhenGone || rtl::FileExists(Params.ListFile_Directories))) return false;
    MakeFolderOf(Params.ListFile_Directories);
    const rtl::TFileLock lock(Params.ListFile_Directories);
    if (!rtl::FileExists(Params.ListFile_Directories)) {
        if (AfterRead) AfterRead();
        SaveListFiles(Params);
        return true;
    }
    // The file was missing at the first check but has appeared since, so there is nothing to add.
    if (same) return false;
    // A fresh object, because LoadListFiles appends to the list it is given.
    engine::TAppParams present;
    present.ListFile_Directories = Params.ListFile_Directories;
    LoadListFiles(present);
    if (AfterRead) AfterRead();
    engine::TAppParams merged = present;
    merged.ArrListOutputDirectories =
        MergeListChanges(AtStart, Params.ArrListOutputDirectories, present.ArrListOutputDirectories);
    SaveListFiles(merged);
    return true;
}

void LoadComboList(vcl::TCustomComboBox* cb, const engine::TListFileArray& Arr) {
    // Kept before the items are cleared and put back last, even when no active entry matches it.
    const String text = cb->Text();
    cb->Items()->Clear();
    cb->SetText(String());
    for (const auto& entry : Arr)
        if (entry.Active) cb->Items()->Add(entry.ItemValue);
    if (!text.isEmpty()) cb->SetText(text);
}

} // namespace shell
