#include "app/shell/Settings.h"

#include "app/engine/Procs.h"
#include "base/MemIniFile.h"
#include "rtl/Encoding.h"
#include "rtl/Files.h"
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
    ci.Position = numbers[0];
    ci.Width = numbers[1];
    ci.Visible = numbers[2] != 0;
    return true;
}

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

void SaveListFiles(engine::TAppParams& Params) {
    const String dir = rtl::ExtractFileDir(Params.ListFile_Directories);
    auto fail = [&Params](const String& Reason) {
        throw rtl::EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(Params.ListFile_Directories, Reason));
    };
    try {
        if (!rtl::DirectoryExists(dir) && !rtl::ForceDirectories(dir)) fail(rtl::ErrorText(errno));
    } catch (const rtl::EInOutError& e) {
        fail(e.Message());
    }
    engine::RemoveDuplicateDirs(Params.ArrListOutputDirectories, false);
    String reason;
    if (!engine::SaveListFile(Params.ListFile_Directories, Params.ArrListOutputDirectories, true,
                              QStringLiteral("\r\n;List of directories\r\n;"), true, &reason))
        fail(reason);
}

namespace {

String FolderKey(const engine::TListFileRec& Item) {
    return rtl::IncludeTrailingPathDelimiter(rtl::Trim(Item.ItemValue));
}

const engine::TListFileRec* FindFolder(const engine::TListFileArray& List, const String& Key) {
    for (const auto& item : List)
        if (FolderKey(item) == Key) return &item;
    return nullptr;
}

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
    FAtStart.reset();
    auto read = std::make_unique<base::TKwpMemIniFile>(FFileName, rtl::TEncoding::UTF8());
    FWrite(*read);
    FAtStart = std::move(read);
}

bool TSettingsFile::Save() {
    base::TKwpMemIniFile now(String(), rtl::TEncoding::UTF8());
    FWrite(now);
    const bool exists = rtl::FileExists(FFileName);
    auto file = std::make_unique<base::TKwpMemIniFile>(FFileName, rtl::TEncoding::UTF8());
    base::TKwpMemIniFile nothing(String(), rtl::TEncoding::UTF8());
    if (!base::WriteChangedValues(exists && FAtStart ? *FAtStart : nothing, now, *file) && exists)
        return false;
    // The folder first, so that a home without write permission is named as such, not as the missing
    // folder the save would then meet.
    const String dir = rtl::ExtractFileDir(FFileName);
    if (!dir.isEmpty() && !rtl::DirectoryExists(dir) && !rtl::ForceDirectories(dir))
        throw rtl::EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FFileName, rtl::ErrorText(errno)));
    file->UpdateFile();
    // A later save writes only what changes after this one.
    FWrite(*file);
    FAtStart = std::move(file);
    return true;
}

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
        if (before && after && before->Active != after->Active) item.Active = after->Active;
        merged.push_back(item);
    }
    for (const auto& item : Now)
        if (!FindFolder(AtStart, FolderKey(item)) && !FindFolder(merged, FolderKey(item)))
            merged.push_back(item);
    return merged;
}

bool SaveListChanges(engine::TAppParams& Params, const engine::TListFileArray& AtStart) {
    engine::RemoveDuplicateDirs(Params.ArrListOutputDirectories, false);
    if (!rtl::FileExists(Params.ListFile_Directories)) {
        SaveListFiles(Params);
        return true;
    }
    if (SameList(Params.ArrListOutputDirectories, AtStart)) return false;
    engine::TAppParams present;
    present.ListFile_Directories = Params.ListFile_Directories;
    LoadListFiles(present);
    engine::TAppParams merged = present;
    merged.ArrListOutputDirectories =
        MergeListChanges(AtStart, Params.ArrListOutputDirectories, present.ArrListOutputDirectories);
    SaveListFiles(merged);
    return true;
}

void LoadComboList(vcl::TCustomComboBox* cb, const engine::TListFileArray& Arr) {
    const String text = cb->Text();
    cb->Items()->Clear();
    cb->SetText(String());
    for (const auto& entry : Arr)
        if (entry.Active) cb->Items()->Add(entry.ItemValue);
    if (!text.isEmpty()) cb->SetText(text);
}

} // namespace shell
