// app/engine/OutputNames.h: the output file of each row of a conversion run: its folder (command-line
// options or the output-folder mode), chapter names, and what happens when the file exists already.
#pragma once
#include <QHash>
#include <QSet>
#include <QStringList>
#include <sys/types.h>

#include <functional>
#include <set>
#include <utility>

#include "app/engine/EncoderPanel.h"
#include "app/engine/Types.h"

namespace engine {

// The name itself when nothing is there; otherwise the first free "name" + Separator + counter (padded with
// "0" to Width digits) + extension, for counters 1 to 100000; empty text when all are taken. Taken, when
// given, is asked in place of the file-existence test.
String GetUniqueFileName(const String& FileName, const String& Separator, int Width,
                         const std::function<bool(const String&)>& Taken = {});
// The same from counter First on; Used receives the counter of the name returned (0: the name itself).
String GetUniqueFileName(const String& FileName, const String& Separator, int Width,
                         const std::function<bool(const String&)>& Taken, int First, int* Used);

// Linux refuses a file name over 255 bytes: the stem of the last path part is cut at a character
// boundary so that stem + Reserve + extension fit (Reserve: room kept for a counter suffix).
constexpr int MaxNameBytes = 255;
String FitFileNameLength(const String& FileName, int ReserveBytes = 0);

// The absolute path with links and "." / ".." resolved as far as the path exists; the missing rest is
// kept as given.
String CanonicalFileName(const String& FileName);
// Both names lead to one file: the same device and inode when both exist, else the same canonical path.
bool IsSameFile(const String& A, const String& B);

// Makes Folder and its missing parents. Empty text when Folder is a folder then, else why not in the
// system's words (a file on the way, a name too long, no permission).
String MakeFolder(const String& Folder);

// What the naming shows outside itself. Empty members do nothing.
struct TOutputNameHooks {
    // The existing-file rule skipped the row: the progress window shows Status and FileName, and the
    // row's status cell shows Status when ShowInRow (not while a batch script is written).
    std::function<void(const String& Status, const String& FileName, bool ShowInRow)> OnSkip;
    // The output folder of an unattended run cannot be created: show Message and close the main window.
    std::function<void(const String& Message)> OnFolderError;
};

// The naming of one conversion run. It remembers every name it handed out, so that the run never
// overwrites a file it wrote itself (several rows with one -OUTFILE name, or two rows of one name), and
// the run's inputs, so that no row writes over a file a later row has still to read.
class TOutputNamer {
public:
    TOutputNamer(const TEncoderPanel& Panel, const TRunParams& RunParams, bool bSaveAsBatch)
        : FPanel(Panel), FRunParams(RunParams), FSaveAsBatch(bSaveAsBatch) {}

    TOutputNameHooks Hooks;

    // The output path for the row. Ext is the output extension with its dot; bChapter: a chapter row.
    // Empty text after a folder failure (sErr then holds the message, which names the folder and the
    // system's reason; FolderProblem() the reason alone). sStatus receives the row's
    // status text when the file existed (left alone otherwise); sErr "skip" when the row is skipped.
    String GetOutputFileName(const TFileRowInfo& Row, const String& Ext, bool bChapter, String& sStatus, String& sErr);
    const String& FolderProblem() const { return FFolderProblem; }

    // The run writes this file (GetOutputFileName claims what it returns, unless skipped).
    void Claim(const String& FileName);
    bool Claimed(const String& FileName) const;

    // Every checked row's input: never an output name, whatever the existing-file rule (numbered as
    // under rename). The row's own input is protected without this.
    void ProtectInputs(const QStringList& Inputs);

    // Just before the encoder runs (its folder made): a name that was free when chosen is created empty
    // with O_EXCL, so that another program choosing at the same time moves on to the next number
    // (sStatus then says renamed); the encoder writes over its own claim. A name chosen to be written
    // over (the overwrite rule, a FIFO or device) is taken as it is. Empty text when no name is left
    // (sErr says so). Nothing is created for a batch script.
    String ClaimOnDisk(const String& FileName, String& sStatus, String& sErr);
    // The row may delete FileName: a regular file it created (the device and inode of its claim), or one
    // that was there before and that the row has written since. Never a node, link or folder, never a
    // file that someone else put there after the claim.
    bool MayDelete(const String& FileName) const;
    // The row rewrote its own output (the tag step may write a new file renamed over it): the new
    // file is the row's as well.
    void Adopt(const String& FileName);

    // The file the encoder writes for Output (after ClaimOnDisk): a new empty file of a unique name beside
    // it, with its extension (the encoder picks the format by it) and the mode of the regular file it is to
    // replace, so that no reader ever sees a partial output and two runs writing one name never splice one
    // file. Empty text with sErr empty when Output is written in place: a FIFO, device or socket there
    // (its reader takes the sound as it comes), or a batch script. Empty text with the system's reason in
    // sErr when no file can be made there.
    String MakeTemporary(const String& Output, String& sErr);
    // Puts the whole Temporary in Output's place with rename(): over the row's own claim, or under the
    // overwrite rule over whatever entry is at the name now (a link is replaced, never written through).
    // Never over a file someone else put at a name the row claimed. False with the system's reason in
    // sErr; Temporary is then left to the caller.
    bool Commit(const String& Temporary, const String& Output, String& sErr);

private:
    // What was at an output name when the row claimed it.
    struct TOrigin {
        enum { Unclaimed, Created, Existed } Kind = Unclaimed;
        dev_t Dev = 0;
        ino_t Ino = 0;
        timespec MTime = {};
        timespec CTime = {};
        off_t Size = 0;
    };

    // Files known by name, and by device and inode where they exist: each test is a lookup, so naming
    // stays linear in the rows.
    class TFileSet {
    public:
        void Add(const String& FileName);
        bool Contains(const String& FileName) const;

    private:
        QSet<String> FNames;                          // canonical names
        std::set<std::pair<uint64_t, uint64_t>> FIds; // device and inode of those that existed
    };

    String UniqueName(const String& FileName, bool OnDisk = false, bool* Created = nullptr);
    bool IsInput(const String& FileName) const;
    String NoFreeNameText(const String& FileName) const;

    const TEncoderPanel& FPanel;
    const TRunParams& FRunParams;
    bool FSaveAsBatch;
    TFileSet FClaimed;               // names given out
    TFileSet FInputs;                // the run's inputs
    QHash<String, int> FNextCounter; // per name: the counter after the last one given
    QSet<String> FChosenFree;        // names given out that did not exist then, not yet claimed on disk
    QHash<String, TOrigin> FOrigins; // per name claimed on disk: what was there
    String FFolderProblem;           // why the last output folder could not be made
};

} // namespace engine
