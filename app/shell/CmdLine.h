// app/shell/CmdLine.h: the command-line options (tool paths, the unattended run, overwrite rule, output
// folder and file, silence, profile) and file arguments, and the plain file list they fill until the
// main window's grid takes them.
#pragma once
#include <QStringList>

#include <functional>

#include "app/engine/Conversion.h"
#include "app/engine/Types.h"

namespace shell {

using rtl::String;

// What file arguments and -PROFILE= lead to in the main window.
struct TRunParamsActions {
    std::function<void(const String& FileName)> AddToList;    // AddToList(file, true)
    std::function<void(const String& LstFile)> LoadFileList;  // a ".lst" argument
    std::function<void()> SetDefaultEncoderSettings;          // -PROFILE=default
    std::function<void(const String& ProfileFile)> LoadProfile;
    // An argument that is no option and names no file (ignored; an unattended run says so).
    std::function<void(const String& Argument)> NotFound;
    // A file argument whose action raised (an unreadable list): called while the error is being handled,
    // and the arguments after it follow. Without it the error goes on to the caller.
    std::function<void(const String& Argument)> Failed;
    // An argument that starts with "-", is no option of this program and names no file.
    std::function<void(const String& Option)> UnknownOption;
    // An option that is not taken, and why: a tool option (-FFMPEG=, -FFPLAY=, -MEDIAINFO=, -TOOLS=) that
    // names no tool, with what it names instead; an option that is also the name of an entry of the
    // working folder (a shell's "*" gives such names), which is taken as neither.
    std::function<void(const String& Text)> BadOption;
    // A -PROFILE= value that names no profile that can be loaded, and why (nothing is loaded).
    std::function<void(const String& Value, const String& Reason)> BadProfile;
};

// Reads the arguments (without the program itself) in order into Params and its RunParams. Each argument
// is taken as given (nothing trimmed, no quote taken out); option names are case-insensitive, values keep
// their case; "--" ends the options, and every argument after it is a file or a list. Paths (option values,
// lists and files) are taken from the working folder as they are read, a leading "~/" from the home
// folder, and kept absolute; a bare -OUTFILE= name stays a name. Unknown options and profiles that cannot
// be loaded go to UnknownOption and BadProfile; other arguments that name no existing file to NotFound. A
// file argument that fails does not stop the arguments after it (see Failed).
void ParseRunParams(const QStringList& Args, engine::TAppParams& Params, const TRunParamsActions& Actions);
// The process's own arguments (1 to N).
QStringList ProcessArgs();
// Whether the arguments ask for an unattended conversion (-AUTOCONVERT before any "--"), read before the
// window parses them.
bool AsksToAutoConvert(const QStringList& Args);
// The -SILENT level the arguments ask for (0 without one), read before the window parses them.
int AsksForSilence(const QStringList& Args);
// Whether the arguments ask for the usage text (--help, -help, -h, -? before any "--").
bool AsksForHelp(const QStringList& Args);
// What the program takes on its command line, for --help.
String UsageText();
// The line that names unknown options and the options there are.
String UnknownOptionsText(const QStringList& Options);
// A path from the command line as an absolute one: from the working folder, "~" and "~/" from the home folder
// (empty when there is no home folder).
String CommandLinePath(const String& Path);
// Why a path names no file, in a few words: NotFound, Folder, NotUtf8 (the language's words for "not found",
// "a folder" and a name whose bytes cannot be told), or the system's (permission denied on a folder on the
// way, a name too long).
String NotFoundReason(const String& Path, const String& NotFound, const String& Folder, const String& NotUtf8);
// The user's home folder: HOME, else the password database's entry; empty when neither names one.
String HomeFolder();
// The profile -PROFILE= names (DEFAULT aside): a file in the working folder, or by name in the first of
// ProfilesDirs that holds it, ".ini" added when missing. Empty, with the reason in Reason, when there is
// none that can be loaded: no such file, not a regular file, too large, unreadable, or not a profile of
// this program.
String FindProfileFile(const String& Value, const QStringList& ProfilesDirs, String& Reason);

// ---- the file list without a grid ------------------------------------------------------------------

// Adds a file row (and, with chapter splitting, one checked row per chapter under an unchecked file
// row, at most 256) when the extension is accepted, the file exists and it is not listed yet.
// Returns the rows added.
int AddToList(engine::TFileRows& Rows, const String& FileName, bool Checked, engine::TAppParams& Params);
// Every line of a file list as a path; a BOM decides the encoding, else UTF-8 when valid, else
// Windows-1252. Raises rtl::EFOpenError when the list cannot be read.
void LoadFileList(engine::TFileRows& Rows, const String& LstFile, engine::TAppParams& Params);
// A file list read whole and kept as its bytes: its non-blank lines are decoded one at a time, so a list
// of millions of short lines costs about its own size. A BOM decides the encoding; without one a line is
// its bytes (UTF-8 where they are, each other byte carried), or its Windows-1252 reading when only that
// names a file. The list is opened by its name's bytes.
class TFileList {
public:
    // Raises rtl::EFOpenError when the list cannot be read or is longer than 64 MB.
    explicit TFileList(const String& LstFile);
    qsizetype Count() const { return FCount; } // its non-blank lines
    // The next non-blank line from Pos on (0 for the first), Pos moved past it; false at the end.
    bool Next(qsizetype& Pos, String& Line) const;
    QStringList Lines() const;

private:
    // The units (Start, Count) of the next non-blank line from Pos on.
    bool NextSpan(qsizetype& Pos, qsizetype& Start, qsizetype& Count) const;
    char16_t At(qsizetype Unit) const;
    const char* Text() const { return FBytes.constData() + FSkip; } // after the mark

    QByteArray FBytes;
    qsizetype FSkip = 0;
    qsizetype FUnits = 0;
    int FUnit = 1;               // 2 for UTF-16
    bool FBigEndian = false;
    qsizetype FCount = 0;
};
// The non-blank lines of a file list, as TFileList reads them.
QStringList ReadFileListLines(const String& LstFile);
// A line of a file list as the path it names: one trailing "." and then one trailing delimiter are
// removed from its folder part.
String FileListLinePath(const String& Line);
// A name as a line of a saved file list. A name holding a line break is written escaped, as a printed
// path is ("\n", "\r", "\t", "\xHH", "\\"); any other name as it is, so that lists written before,
// or by another program, read the same: a plain backslash is part of a name.
String FileListLine(const String& FileName);
// The name an escaped line stands for; empty when the line is none: a line whose escapes are all
// well formed and give a line break (no name written as it is holds one).
String UnescapedFileListLine(const String& Line);

} // namespace shell
