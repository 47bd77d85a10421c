// app/engine/Procs.h: routines the engine and the windows share: the application parameters and the
// location of the external tools, folder list files, and small helpers.
#pragma once
#include <QByteArray>
#include <QStringList>

#include "app/engine/Types.h"

namespace engine {

// ---- application parameters and tool location ------------------------------------------------------

// The folder of the executable, without a trailing '/'. Tests may point it elsewhere.
String GetProgramDir();
void SetProgramDirOverride(const String& Dir); // empty: the real folder again

// Folders searched for the analysis library after everything else (the system library path).
extern QStringList SystemLibraryPath;

void InitAppParams(TAppParams& Params);

// Each locator tries the configured path, then the program's own tools folder, then descriptor
// files beside the program folder, then the PATH (programs) or the system library path (library).
// The result, or empty text, is stored back into the field and returned.
String GetFFmpegExe(TAppParams& Params);
String GetFFplayExe(TAppParams& Params);
String GetFFprobeExe(TAppParams& Params);
String GetMediaInfoDll(TAppParams& Params);
// The version a tool says it is: the word after "version" (or a "v") in its line, else the whole line.
String VersionInLine(const String& Line);
// What a program prints first for -version, as VersionInLine reads it; empty when it cannot be run.
String ToolVersion(const String& Exe);
// The prober's -pretty times with a negative field ("0:00:-0.007000") written as negative times
// ("-0:00:00.007", at least milliseconds); the rest of the text stays.
String SignedProbeTimes(const String& Text);
// The analysis library's own version (loading it), empty when it cannot be loaded.
String MediaInfoLibVersion(const String& LibPath);
// A tool whose descriptor search found nothing is not searched for again in this run (the configured
// path, the tools folder and the PATH are still tried every time); this forgets those results.
void ForgetMissingTools();

// A tool found through its descriptor (".ver" file: section MAIN, keys tool, bits, ver) in
// <parent of ProgramFolder>/_common, then in the parent itself, three folder levels deep. Empty when
// nothing matches or Tool is none of ffmpeg, ffplay, ffprobe, MediaInfo.
String FindToolByVerFile(const String& ProgramFolder, const String& Tool, const String& Bits,
                         const String& Ver);
// One folder tree: the first descriptor named VerFileName whose three keys equal Tool, Bits and Ver
// (upper case) gives the first of FileNames that exists beside it; a matching descriptor without its
// file ends the search with empty text.
String SearchToolVerFiles(const String& Dir, int Depth, const String& VerFileName, const String& Tool,
                          const String& Bits, const String& Ver, const QStringList& FileNames);

// ---- folder list files ---------------------------------------------------------------------------------

int AddListFileItem(bool Active, const String& Value, TListFileArray& List);
void ClearListFileArray(TListFileArray& List);
// Appends the file's entries; nothing when the file does not exist. Read as settings files are (a folder
// whose name is not UTF-8 keeps its bytes); a file that cannot be read raises, naming it.
void LoadListFile(const String& FileName, TListFileArray& List, bool RemoveTrailingDelimiter);
// Writes UTF-8 with a BOM and CR LF line ends, a folder's bytes as they were read, replacing the file
// through a temporary one; false when that fails or a name holds a character no bytes give (nothing is
// raised, and an existing file is then left as it was), with the reason in Error when given.
bool SaveListFile(const String& FileName, const TListFileArray& List, bool WriteEncodingLine,
                  const String& Comment, bool RemoveTrailingDelimiter, String* Error = nullptr);
// Of several entries naming one folder the last survives; lists over 1000 entries are left alone.
void RemoveDuplicateDirs(TListFileArray& List, bool IgnoreCase);

// ---- helpers ---------------------------------------------------------------------------------------------

// The first word of a visual-style name ("Windows10 Blue" gives "Windows10", "Tablet.Dark" "Tablet").
String GetStyleNameToken(const String& StyleName);
// Whether a style name means the system's own look: "Windows" (any letter case), or no name.
bool IsSystemStyleName(const String& StyleName);
// One byte per character in the OEM code page: ASCII stays, anything else becomes '?'.
QByteArray StrToOem(const String& Text);
bool HasLeadingDigits(const String& Text);
// Text as one line for a list on a terminal or for a script (the unattended run's outputs, one a line):
// each control character (U+0000 to U+001F, U+007F, U+0080 to U+009F) as "\n", "\r", "\t" or "\xHH",
// and a backslash doubled, so that a name with a line break stays on its line and reads back exactly.
String EscapeControlChars(const String& Text);
// A name as a window shows it, on one line: read in the charset of the user's locale (rtl::ShownName)
// and, when it holds a control character (a line break, a tab), escaped as EscapeControlChars escapes;
// a name without one shows as it is, its backslashes too.
String ShownFileName(const String& Name);
// A message for a terminal: its own line breaks (CR LF) end lines there; every line is escaped as
// EscapeControlChars escapes, so that a file name inside cannot break a line or send a control sequence.
String TerminalText(const String& Text);
bool IsSupportedInputExt(const String& Ext); // WEBM, MP4, FLV, 3GP, with or without the dot, any case

struct TFileTimes {
    rtl::TDateTime CreationTime = 0;
    rtl::TDateTime LastAccessTime = 0;
    rtl::TDateTime LastWriteTime = 0;
};
// Each time separately; a failure of one is swallowed and the others are still handled. Always true.
bool GetFileTimes(const String& FileName, TFileTimes& Times);
bool SetFileTimes(const String& FileName, const TFileTimes& Times);

void ClearGridInfo(TGridInfo& Info);

} // namespace engine
