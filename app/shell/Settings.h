// app/shell/Settings.h: pieces of the settings file that stand apart from the main window: a grid
// column's layout as its key's text, and the output-folder list file with its combo box.
#pragma once
#include "app/engine/Types.h"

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
// The combo's items become the folders of the active entries, in list order; its text stays.
void LoadComboList(vcl::TCustomComboBox* cb, const engine::TListFileArray& Arr);

} // namespace shell
