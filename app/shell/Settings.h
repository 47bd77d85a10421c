// app/shell/Settings.h: pieces of the settings file that stand apart from the main window: a grid
// column's layout as its key's text, and the output-folder list file with its combo box.
#pragma once
#include <functional>
#include <memory>

#include "app/engine/Types.h"

namespace base {
class TKwpMemIniFile;
}
namespace vcl {
class TCustomComboBox;
}

namespace shell {

using rtl::String;

// "4,220,1": position, width and visibility.
String ColumnInfoToIniStr(const engine::TColumnInfo& ci);
// The key's text read back (blanks removed, exactly three integers); false, with ci perhaps partly
// set, for anything else.
bool ngTryIniStrToColumnInfo(const String& IniValue, engine::TColumnInfo& ci);
// A window's width or height read from the settings: taken from 0 up to the desktop's extent (the
// window's limits make a small one larger); a negative or larger one keeps Current.
int WindowExtentFromIni(int Value, int Current, int DesktopExtent);
// A read layout the grid can take: a position among its ColumnCount columns and a width from 0 to
// MaxWidth. Anything else is ignored like a text that does not parse.
bool ColumnInfoFits(const engine::TColumnInfo& ci, int ColumnCount, int MaxWidth);

// The output-folder list file appended to Params.ArrListOutputDirectories (trailing delimiters
// removed), then duplicate folders dropped.
void LoadListFiles(engine::TAppParams& Params);
// The data folder made when missing; the list, without duplicates, written as UTF-8 with a byte-order
// mark. Raises EFCreateError, naming the file and the reason, when the folder or the file cannot be
// written (the old file then stays).
void SaveListFiles(engine::TAppParams& Params);
// A settings file this copy reads at its start and writes at its close while other copies may do the
// same: Write puts what this copy holds into an INI. Save lays the keys whose values changed since Start
// over the file as it is then (a list WriteStrings wrote is one value), every other line of it kept as
// it was (comments too), and writes nothing when none changed; a file that is gone by then is written
// whole. The read, the merge and the write hold the file's lock (rtl::TFileLock), so copies closing at
// once save one after another, each over the other's file.
class TSettingsFile {
public:
    using TWrite = std::function<void(base::TKwpMemIniFile&)>;
    TSettingsFile(const String& FileName, TWrite Write);
    ~TSettingsFile();
    // What this copy holds now, over the file as read now. Raises the read's errors.
    void Start();
    // True when the file was written. Raises the read's and the write's errors; the file then stays.
    // Without WholeWhenGone a file that is gone is written only when a value changed.
    bool Save(bool WholeWhenGone = true);
    const String& FileName() const { return FFileName; }
    // Run by Save between its read of the file and its write (tests put another copy's save there).
    void SetAfterRead(std::function<void()> AfterRead) { FAfterRead = std::move(AfterRead); }

private:
    String FFileName;
    TWrite FWrite;
    std::function<void()> FAfterRead;
    std::unique_ptr<base::TKwpMemIniFile> FAtStart;
};

// The list this copy leaves laid over the file's Present items: the folders it added since the start
// (AtStart) appended, those it removed dropped, those it switched on or off switched. Present unchanged
// since the start gives Now itself, in its order.
engine::TListFileArray MergeListChanges(const engine::TListFileArray& AtStart,
                                        const engine::TListFileArray& Now,
                                        const engine::TListFileArray& Present);
// SaveListFiles for a close: nothing when the list is as it was at the start (AtStart), else this copy's
// changes over the file as it is now (MergeListChanges), read and written under the file's lock as
// TSettingsFile::Save does (AfterRead runs between the two); a file that is gone is written whole, with
// WholeWhenGone, even when the list did not change. True when the file was written. Raises as
// SaveListFiles, and as LoadListFiles when the file now cannot be read (it then stays).
bool SaveListChanges(engine::TAppParams& Params, const engine::TListFileArray& AtStart, bool WholeWhenGone = true,
                     const std::function<void()>& AfterRead = {});

// The combo's items become the folders of the active entries, in list order; its text stays.
void LoadComboList(vcl::TCustomComboBox* cb, const engine::TListFileArray& Arr);

} // namespace shell
