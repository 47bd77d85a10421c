// app/engine/OutputNames.h: the output file of each row of a conversion run: its folder (command-line
// options or the output-folder mode), chapter names, and what happens when the file exists already.
#pragma once
#include <QHash>
#include <QSet>
#include <QStringList>
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <memory>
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
// KeepTail as FitFileNameLength's, when the counter needs room.
String GetUniqueFileName(const String& FileName, const String& Separator, int Width,
                         const std::function<bool(const String&)>& Taken, int First, int* Used, int KeepTail = 0);

// Linux refuses a file name over 255 bytes (its own bytes: one that is not UTF-8 counts one). The stem
// of the last path part is cut between two characters so that stem + Reserve + extension fit (Reserve:
// room kept for a counter suffix); a run of bytes that are not UTF-8 is cut between the characters the
// locale's charset makes of them, so the name still reads in that charset. KeepTail: UTF-16 units at the
// stem's end (a chapter's " - 01 - title") that tell names apart: the stem before them gives way first,
// and they keep at least half the room. KeptTail, when given, receives how many of them stayed.
constexpr int MaxNameBytes = 255;
String FitFileNameLength(const String& FileName, int ReserveBytes = 0, int KeepTail = 0, int* KeptTail = nullptr);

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
    // Looks a name up as stat (Follow) or lstat does, 0 or -1 with errno: the system's own when empty. A
    // test stands in for a file system that folds case and gives each spelling its own inode number.
    std::function<int(const QByteArray& Name, bool Follow, struct stat& St)> Lookup;
};

// The file a row's encoder writes: hidden beside the output (".NAME-XXXXXX.EXT") in the folder the row
// opened, which it holds until the row ends. Whatever the folder's name points to meanwhile (a link
// swapped), the row's own steps act in that folder: the output lands beside its hidden file.
class THiddenOutput {
public:
    THiddenOutput(int Folder, const String& FileName, dev_t Dev, ino_t Ino);
    ~THiddenOutput();
    THiddenOutput(const THiddenOutput&) = delete;
    THiddenOutput& operator=(const THiddenOutput&) = delete;

    // Its path by name: what the encoder is given.
    const String& FileName() const { return FFileName; }
    // Its path through the folder's descriptor, for this process's own steps (tags, dates, checks).
    String Path() const;
    int Folder() const { return FFolder; }
    const QByteArray& Leaf() const { return FLeaf; }
    // Its bytes on the disk (fdatasync), so that a failed late write is known before it takes the
    // output's place. False with the system's reason in sErr.
    bool Flush(String& sErr) const;
    // The system's reason the file is gone when its folder was removed meanwhile (nothing can take the
    // output's name there), or empty text while the folder is there.
    String FolderRemoved() const;
    // Removes it, only while it is still the file made here (device and inode).
    void Remove();

private:
    int FFolder;
    String FFileName;
    QByteArray FLeaf;
    dev_t FDev;
    ino_t FIno;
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

    // The run writes this file (GetOutputFileName claims what it returns, unless skipped). Only in this
    // run's memory: nothing is put at the name before the whole output.
    void Claim(const String& FileName);
    bool Claimed(const String& FileName) const;

    // Every checked row's input: never an output name, whatever the existing-file rule (numbered as
    // under rename). The row's own input is protected without this.
    void ProtectInputs(const QStringList& Inputs);

    // The file the encoder writes for Output: a new empty file of a unique name beside it, with its extension
    // (the encoder picks the format by it) and, under the overwrite rule, the mode of the regular file it
    // is to replace, so that no reader ever sees a partial output and two runs writing one name never
    // splice one file. The folder is opened here and held: every later step of the row acts in it. Null
    // with sErr empty when Output is written in place: a FIFO, device or socket there (its reader takes the
    // sound as it comes), or a batch script. Null with the system's reason in sErr when no file can be made.
    std::unique_ptr<THiddenOutput> MakeTemporary(const String& Output, String& sErr);

    enum TCommit { cmMoved, cmSkipped, cmFailed };
    // Puts the whole hidden file in Output's place with rename(), in the folder it was made in. A name
    // chosen to be written over takes it whatever entry is at the name now (a link is replaced, never
    // written through). A name that was free when chosen is taken only while still free; when another
    // program took it meanwhile the row's existing-file rule decides again: rename moves on to the next
    // free number (Output and sStatus then say so), overwrite replaces it, skip gives cmSkipped (sStatus
    // says so) and leaves the hidden file to the caller. cmFailed with the system's reason in sErr.
    TCommit Commit(THiddenOutput& Hidden, String& Output, String& sStatus, String& sErr);

private:
    // Files known by name, and by device and inode where they exist: each test is a lookup, so naming
    // stays linear in the rows.
    // A folder that folds case (a FAT stick, a case-insensitive share) holds one file under every
    // spelling, and FUSE file systems without stable inode numbers give each spelling its own: a name
    // that finds an entry no listing of its folder shows by that spelling is another spelling of a known
    // file of the same folded name.
    class TFileSet {
    public:
        explicit TFileSet(const TOutputNameHooks& Hooks) : FHooks(Hooks) {}
        void Add(const String& FileName);
        bool Contains(const String& FileName) const;

    private:
        const TOutputNameHooks& FHooks;
        QSet<String> FNames;                          // canonical names
        QSet<String> FFolded;                         // the same, their last part case-folded
        std::set<std::pair<uint64_t, uint64_t>> FIds; // device and inode of those that existed
    };

    // The first free numbered name for FileName (the name itself when free). Take, when given, is asked
    // last of each name not known to be taken, and tries to take it: true when someone else had it.
    String UniqueName(const String& FileName, const std::function<bool(const String&)>& Take = {});
    bool IsInput(const String& FileName) const;
    TOverwriteParams ExistingFileRule() const;
    String NoFreeNameText(const String& FileName) const;

    const TEncoderPanel& FPanel;
    const TRunParams& FRunParams;
    bool FSaveAsBatch;
    TFileSet FClaimed {Hooks};       // names given out
    TFileSet FInputs {Hooks};        // the run's inputs
    QHash<String, int> FNextCounter; // per name: the counter after the last one given
    QSet<String> FOverwrite;         // names given out to be written over (an entry was there)
    QHash<String, int> FKeepTail;    // chapter names given out: the UTF-16 units of their chapter part
    String FFolderProblem;           // why the last output folder could not be made
};

} // namespace engine
