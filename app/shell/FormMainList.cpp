// The main window's file list: adding files (dialogs, folders, file lists, drops), the row helpers,
// the footer, the check and remove actions, and the grid's events.
#include "app/shell/FormMain.h"

#include <algorithm>
#include <cmath>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <set>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/engine/Analysis.h"
#include "app/engine/ConRun.h"
#include "app/engine/MediaInfoReport.h"
#include "app/engine/Metadata.h"
#include "app/engine/FFprobe.h"
#include "app/engine/Procs.h"
#include "app/engine/ProcsControls.h"
#include "app/engine/StyleColors.h"
#include "app/shell/AppStrings.h"
#include "app/shell/CmdLine.h"
#include "app/shell/EngineLang.h"
#include "app/shell/FileIcons.h"
#include "app/shell/FormCmdLine.h"
#include "app/shell/FormFileInfo.h"
#include "app/shell/GridFont.h"
#include "base/BinaryProcs.h"
#include "base/DateTime.h"
#include "base/Strings.h"
#include "base/SystemHelpers.h"
#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

namespace shell {

namespace {

// Counts an add loop for as long as it runs, so that a close waits for it; the outermost one shows the
// window's adding state.
struct TAddLoop {
    explicit TAddLoop(TFormMain& Form) : F(Form) {
        if (AddLoopDepth++ == 0) F.AddingBegan();
    }
    ~TAddLoop() {
        if (--AddLoopDepth == 0) F.AddingEnded();
    }
    TFormMain& F;
    TAddLoop(const TAddLoop&) = delete;
    TAddLoop& operator=(const TAddLoop&) = delete;
};

// Grid updates suspended for a scope, resumed also after an exception.
struct TUpdates {
    explicit TUpdates(grid::TReportGrid* G, bool Active = true) : Grid(Active ? G : nullptr) {
        if (Grid) Grid->BeginUpdate();
    }
    ~TUpdates() {
        if (Grid) Grid->EndUpdate();
    }
    // Resumes for a moment: the rows so far are painted. Suspended again also when Work throws, so that
    // the scope's end resumes exactly once.
    template <class F> void Breathe(F&& Work) {
        if (!Grid) return Work();
        Grid->EndUpdate();
        struct TAgain {
            grid::TReportGrid* G;
            ~TAgain() { G->BeginUpdate(); }
        } again{Grid};
        Work();
    }
    grid::TReportGrid* Grid;
};

// The pump points of a long add: looked at every few files (or search entries) and taken when 40 ms have
// passed since the last one, the first always. The window stays alive, and a folder of thousands of
// files is not held up by a repaint for every ten of them.
class TPumpClock {
public:
    bool Due() {
        if (FClock.isValid() && FClock.elapsed() < 40) return false;
        FClock.start();
        return true;
    }
    // The next pump point 40 ms from now (after a pump that took long itself).
    void Restart() { FClock.start(); }

private:
    QElapsedTimer FClock;
};

// What a path names, links followed, by one look at it: arAdded for a regular file (its size in Size),
// arMissing for nothing or a folder (no file), arNotRegular for anything else (a FIFO, a socket, a
// device: opening one may wait for ever, reading one may never end).
TAddResult LookAtFile(const String& Path, int64_t& Size) {
    struct stat st {};
    // A name whose bytes cannot be told names no file, even when its stand-in bytes would.
    if (!rtl::CarriesName(Path)) return arMissing;
    const QByteArray native = rtl::Native(Path);
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0 || S_ISDIR(st.st_mode)) return arMissing;
    if (!S_ISREG(st.st_mode)) return arNotRegular;
    Size = int64_t(st.st_size);
    return arAdded;
}

// A file list's lines. A list is read whole: one that is no regular file (a FIFO would wait for a writer,
// a device may never end) is refused as one that cannot be opened is.
TFileList ReadListLines(const String& LstFile) {
    int64_t size = 0;
    if (LookAtFile(LstFile, size) == arNotRegular)
        throw rtl::EFOpenError(QStringLiteral("Cannot open file \"%1\". Not a regular file.").arg(LstFile));
    return TFileList(LstFile);
}

// A list's lines are added a few thousand at a time: a long list costs its own bytes and its notes, not
// an object per line.
constexpr size_t AddChunk = 4096;

bool ExtAccepted(const String& FileName, bool AcceptAll = engine::AppParams.AcceptAllMediaFiles) {
    return AcceptAll ? engine::IsMediaFileExt(FileName) : engine::IsSupportedInputExt(rtl::ExtractFileExt(FileName));
}

String Grouped(int64_t Value) { return base::GroupDigits(Value, u' '); }

bool ToInt64(const String& Text, int64_t& Value) {
    bool ok = false;
    const double d = Text.trimmed().toDouble(&ok);
    if (ok) Value = int64_t(std::llround(d));
    return ok;
}

// The files of a folder and of its sub-folders, 20 levels down, with their sizes. The listing alone
// tells a file from a folder, as `find` does; an entry it leaves open (a link, a file system without
// entry types) is looked at by its name within its open folder. Only the files taken are looked at for
// their sizes. A few threads list the folders and read the sizes at once (a look at a file costs more
// than listing it); the calling thread pumps meanwhile.
// Links are followed, but no folder is entered twice (by its device and inode): a link back up the tree
// or to itself adds nothing, and two ways to one folder list its files once. The walk goes a level at a
// time, and of the ways to a folder found on one level the first in the rows' order wins, a real folder
// before a link: what is listed does not depend on which thread came first.
class TFolderWalk {
public:
    struct TFile {
        String Path; // the expanded folder's path followed by the rest
        String Name;
        int Folder = 0; // index into the folders listed
        int64_t Size = 0;
    };
    std::vector<TFile> Files;       // in no particular order
    std::vector<String> NotRegular; // taken names of entries that are neither files nor folders, sorted

    // Root is listed; the paths begin with Expanded (its expanded path, ending in a delimiter) instead.
    // Take(Name) says whether a file is wanted; Going, called every few ms, pumps the queue and says
    // whether to go on (when not, Files is left incomplete).
    template <class T, class G> void Walk(const String& Root, const String& Expanded, T Take, G&& Going) {
        struct stat st {};
        if (::stat(rtl::Native(Root).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
        FEntered.insert({st.st_dev, st.st_ino});
        FFolders.push_back({Root, Expanded, 0});
        const unsigned threads = std::min(base::UsableCoreCount(), 4u);
        std::vector<TOut> found(threads);
        {
            struct TJoined { // also when a pumped message throws
                TFolderWalk& W;
                std::vector<std::thread> Threads;
                ~TJoined() {
                    W.Halt();
                    for (std::thread& t : Threads) t.join();
                }
            } joined{*this, {}};
            for (unsigned i = 0; i < threads; ++i)
                joined.Threads.emplace_back([this, &Take, &found, i] { Work(Take, found[i]); });
            for (;;) {
                {
                    std::unique_lock lock(FLock);
                    if (FWake.wait_for(lock, std::chrono::milliseconds(5), [this] { return Done(); })) break;
                }
                if (!Going()) return;
            }
        }
        size_t n = 0;
        for (const auto& f : found) n += f.Files.size();
        Files.reserve(n);
        for (auto& f : found) {
            std::move(f.Files.begin(), f.Files.end(), std::back_inserter(Files));
            std::move(f.NotRegular.begin(), f.NotRegular.end(), std::back_inserter(NotRegular));
        }
        std::sort(NotRegular.begin(), NotRegular.end());
    }
    // A folder's expanded path without its last delimiter.
    String FolderText(int Index) const { return rtl::ExcludeTrailingPathDelimiter(FFolders[size_t(Index)].Shown); }

private:
    struct TFolder {
        String Path;  // as listed
        String Shown; // expanded, with a delimiter at the end
        int Depth = 0;
    };
    // A sub-folder as its folder's listing found it.
    struct TSubDir {
        String Path, Shown;
        int Depth = 0;
        bool Link = false;
        dev_t Dev = 0;
        ino_t Ino = 0;
    };
    struct TOut {
        std::vector<TFile> Files;
        std::vector<String> NotRegular;
    };
    std::mutex FLock;
    std::condition_variable FWake;
    std::vector<TFolder> FFolders; // listed, being listed or to be listed (this level's)
    size_t FNext = 0;              // the next one to list
    int FBusy = 0;                 // folders being listed
    std::vector<TSubDir> FFound;   // the sub-folders this level's listings found so far
    std::set<std::pair<dev_t, ino_t>> FEntered; // every folder in FFolders
    std::atomic<bool> FHalted{false}; // also read by a listing thread without the lock

    bool Done() const { return FHalted || (FNext == FFolders.size() && FBusy == 0); }
    void Halt() {
        std::lock_guard lock(FLock);
        FHalted = true;
        FWake.notify_all();
    }

    // The level's folders are listed: the next level is the sub-folders found not entered before.
    void NextLevel() {
        std::sort(FFound.begin(), FFound.end(), [](const TSubDir& a, const TSubDir& b) {
            return a.Link != b.Link ? b.Link : a.Shown < b.Shown;
        });
        for (TSubDir& d : FFound)
            if (FEntered.insert({d.Dev, d.Ino}).second)
                FFolders.push_back({std::move(d.Path), std::move(d.Shown), d.Depth});
        FFound.clear();
    }

    template <class T> void Work(T& Take, TOut& Out) {
        std::vector<TSubDir> subDirs;
        std::unique_lock lock(FLock);
        for (;;) {
            FWake.wait(lock, [this] { return Done() || FNext < FFolders.size(); });
            if (FHalted || FNext == FFolders.size()) return; // the waiting thread is woken by the last one
            const int index = int(FNext++);
            const TFolder folder = FFolders[size_t(index)];
            ++FBusy;
            lock.unlock();
            subDirs.clear();
            List(folder, index, Take, Out, subDirs);
            lock.lock();
            --FBusy;
            if (folder.Depth < 20) std::move(subDirs.begin(), subDirs.end(), std::back_inserter(FFound));
            if (FNext == FFolders.size() && FBusy == 0) NextLevel();
            FWake.notify_all();
        }
    }

    template <class T>
    void List(const TFolder& Folder, int Index, T& Take, TOut& Out, std::vector<TSubDir>& SubDirs) {
        DIR* dir = ::opendir(rtl::Native(Folder.Path).constData());
        if (!dir) return;
        const String prefix = Folder.Path.endsWith(u'/') ? Folder.Path : Folder.Path + u'/';
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
            if (FHalted) break; // read without the lock: a late look only lists a little more
            String name = rtl::FromNative(e->d_name);
            struct stat st {};
            const bool known = e->d_type == DT_DIR || e->d_type == DT_REG;
            bool looked = false;
            if (e->d_type == DT_DIR || !known) {
                // A folder for its device and inode; anything else the listing leaves open for its kind.
                // An entry that cannot be looked at (a dangling link) is nothing to add.
                if (::fstatat(::dirfd(dir), e->d_name, &st, 0) != 0) continue;
                looked = true;
            }
            if (looked && S_ISDIR(st.st_mode)) {
                struct stat own {};
                const bool link = e->d_type == DT_LNK ||
                                  (e->d_type == DT_UNKNOWN && ::fstatat(::dirfd(dir), e->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 &&
                                   S_ISLNK(own.st_mode));
                SubDirs.push_back({prefix + name, Folder.Shown + name + u'/', Folder.Depth + 1, link, st.st_dev, st.st_ino});
                continue;
            }
            if (!Take(name)) continue;
            // A file gone since the listing is no file to add; one replaced by a folder is left alone.
            if (!looked && ::fstatat(::dirfd(dir), e->d_name, &st, 0) != 0) continue;
            if (S_ISDIR(st.st_mode)) continue;
            if (!S_ISREG(st.st_mode)) {
                Out.NotRegular.push_back(Folder.Shown + name);
                continue;
            }
            Out.Files.push_back({Folder.Shown + name, std::move(name), Index, int64_t(st.st_size)});
        }
        ::closedir(dir);
    }
};

// Items 0 to Count - 1 made on up to Workers threads, Batch at a time (Work(First, Results) makes the
// items from First on, one a slot of Results, none left null), and handed over in their order by Take.
// The workers run at most a few batches ahead of the taker, so that only a few results wait at any time
// (an analysed file's record is large). Tools the workers start run aside (not the program's running
// child). Work must not throw. The destruction stops the workers after the batches they have begun.
template <class R> class TOrderedWork {
public:
    using TWork = std::function<void(size_t First, std::vector<std::unique_ptr<R>>& Results)>;
    TOrderedWork(size_t Count, unsigned Workers, size_t Batch, TWork Work)
        : FWork(std::move(Work)), FResults(Count), FBatch(std::max<size_t>(Batch, 1)),
          FAhead(size_t(Workers) * std::max<size_t>(4, 2 * FBatch)) {
        try {
            for (unsigned i = 0; i < Workers; ++i) FThreads.emplace_back([this] { Run(); });
        } catch (...) {
            if (FThreads.empty()) throw; // with fewer threads than asked for, they do the work
        }
    }
    ~TOrderedWork() { Stop(); }
    TOrderedWork(const TOrderedWork&) = delete;
    TOrderedWork& operator=(const TOrderedWork&) = delete;

    // Result Index (each taken once, in order), waiting at most Wait for it; null while it is not ready.
    std::unique_ptr<R> Take(size_t Index, std::chrono::milliseconds Wait) {
        std::unique_lock lock(FLock);
        if (!FReady.wait_for(lock, Wait, [&] { return FResults[Index] != nullptr; })) return nullptr;
        FTaken = Index + 1;
        FRoom.notify_all();
        return std::move(FResults[Index]);
    }

private:
    void Stop() {
        {
            std::lock_guard lock(FLock);
            FHalted = true;
            FRoom.notify_all();
        }
        for (std::thread& t : FThreads) t.join();
        FThreads.clear();
    }
    void Run() {
        engine::TConsoleAside aside;
        std::unique_lock lock(FLock);
        for (;;) {
            FRoom.wait(lock, [&] { return FHalted || FNext >= FResults.size() || FNext < FTaken + FAhead; });
            if (FHalted || FNext >= FResults.size()) return;
            const size_t first = FNext;
            std::vector<std::unique_ptr<R>> results(std::min(FBatch, FResults.size() - first));
            FNext += results.size();
            lock.unlock();
            FWork(first, results);
            lock.lock();
            for (size_t k = 0; k < results.size(); ++k) FResults[first + k] = std::move(results[k]);
            FReady.notify_all();
        }
    }

    TWork FWork;
    std::mutex FLock;
    std::condition_variable FReady, FRoom;
    std::vector<std::unique_ptr<R>> FResults;
    size_t FBatch, FAhead;
    size_t FNext = 0, FTaken = 0;
    bool FHalted = false;
    std::vector<std::thread> FThreads;
};

} // namespace

// ---- cell texts ---------------------------------------------------------------------------------------

String TFormMain::CellDrawText(int Col, int, const String& Stored) const {
    int64_t v = 0;
    switch (Col) {
    case colNo:
        return ToInt64(Stored, v) ? Grouped(v) : Stored;
    case colChapterCount:
    case colChapterNo:
    case colAudioBitrate:
    case colAudioChannels:
    case colAudioSampling:
        if (!ToInt64(Stored, v)) return Stored;
        return v > 0 ? Grouped(v) : String();
    case colSize:
    case colAudioStreamSize:
        if (!ToInt64(Stored, v)) return Stored;
        return v > 0 ? base::FormatFileSizeText(v, QStringLiteral(" bytes")).trimmed() : String();
    case colDuration: {
        double ms = 0;
        if (!rtl::TryStrToFloat(Stored, ms)) return Stored;
        return std::llround(ms) > 0 ? base::MsToClockText(std::llround(ms), true) : String();
    }
    case colChapterStart:
    case colChapterEnd:
        if (!ToInt64(Stored, v)) return Stored;
        return v >= 0 ? base::MsToClockText(v, true) : String();
    case colMenu:
        if (!ToInt64(Stored, v)) return Stored;
        return v > 0 ? Strings()->Main.Yes : String();
    case colFullFileName:
    case colFileName:
    case colDirectory:
        // As the file dialogs show names, and a line break shown as one, not dropped into another name.
        return engine::ShownFileName(Stored);
    case colStatus:
        return rtl::ShownText(Stored); // a failure's reason in the system's words
    default:
        return Stored;
    }
}

// ---- row helpers --------------------------------------------------------------------------------------

bool TFormMain::IsValidRowIndex(int Row) const { return Row >= 0 && Row < ng->RowCount(); }

bool TFormMain::IsChapterRow(int Row) const {
    return IsValidRowIndex(Row) && ng->GetCell(colFileType, Row)->AsInteger() == 1;
}

int TFormMain::GetNgCheckedCount() const {
    int n = 0;
    for (int r = 0; r < ng->RowCount(); ++r) n += ng->GetCell(colActive, r)->AsBoolean() ? 1 : 0;
    return n;
}

String TFormMain::GetNgDirectory(int Row) const {
    return IsValidRowIndex(Row) ? ng->GetCell(colDirectory, Row)->AsString() : String();
}

String TFormMain::GetNgFullFileName(int Row) const {
    if (!IsValidRowIndex(Row)) return String();
    // The stored full name exactly (a name may begin or end with blanks); a chapter row's behind its indent.
    const String full = ng->GetCell(colFullFileName, Row)->AsString();
    return IsChapterRow(Row) && full.startsWith(ChapterIndent) ? full.mid(ChapterIndent.size()) : full;
}

void TFormMain::GetGridInfo(engine::TGridInfo& Info) const {
    Info = engine::TGridInfo();
    Info.RowCount = ng->RowCount();
    for (int r = 0; r < Info.RowCount; ++r) {
        const bool checked = ng->GetCell(colActive, r)->AsBoolean();
        const bool selected = ng->GetSelected(r);
        ++(checked ? Info.CheckedCount : Info.UncheckedCount);
        if (selected) {
            ++Info.SelectedCount;
            ++(checked ? Info.SelectedCheckedCount : Info.SelectedUncheckedCount);
        }
    }
}

void TFormMain::RenumNg() {
    TUpdates updates(ng);
    for (int r = 0; r < ng->RowCount(); ++r) ng->GetCell(colNo, r)->SetAsInteger(r + 1);
}

void TFormMain::ClearFooter() {
    for (int c : {colNo, colActive, colSize, colDuration, colAudioStreamSize, colAudioBitrate})
        ng->Columns()->Item(c)->Footer()->SetCaption(String());
}

void TFormMain::CalcFooter() {
    ClearFooter();
    const int rows = ng->RowCount();
    if (rows == 0) return;
    auto footer = [&](int Col, const String& Text) { ng->Columns()->Item(Col)->Footer()->SetCaption(Text); };
    // A count shows its digits grouped where that fits the footer cell, and plain where only they do.
    auto count = [&](int Col, int Value) {
        grid::TRgCustomColumn* column = ng->Columns()->Item(Col);
        const String grouped = Grouped(Value);
        vcl::TBitmap measure;
        measure.Canvas()->Font()->Assign(column->Font());
        const vcl::TAlignment align = column->Footer()->Alignment();
        const int room = column->Width() - 1 -
                         (align == vcl::taLeftJustify ? 2 : align == vcl::taRightJustify ? column->Padding() : 0);
        footer(Col, measure.Canvas()->TextWidth(grouped) <= room ? grouped : QString::number(Value));
    };
    count(colNo, rows);
    int64_t size = 0, streams = 0, bitrates = 0;
    double duration = 0;
    int checked = 0, counted = 0;
    // The number columns hold numbers: read as numbers, not as texts made and parsed again; a cell the
    // grid has not made yet holds none.
    auto number = [&](int Col, int Row) -> int64_t {
        return ng->CellMade(Col, Row) ? int64_t(std::llround(ng->GetCell(Col, Row)->AsFloat())) : 0;
    };
    for (int r = 0; r < rows; ++r) {
        if (!ng->GetCell(colActive, r)->AsBoolean()) continue;
        ++checked;
        size += number(colSize, r);
        if (ng->CellMade(colDuration, r)) duration += ng->GetCell(colDuration, r)->AsFloat();
        if (const int64_t v = number(colAudioStreamSize, r); v > 0) streams += v;
        if (const int64_t v = number(colAudioBitrate, r); v > 0) {
            bitrates += v;
            ++counted;
        }
    }
    count(colActive, checked);
    if (size > 0) footer(colSize, CellDrawText(colSize, -1, QString::number(size)));
    if (duration > 0) footer(colDuration, CellDrawText(colDuration, -1, QString::number(duration, 'f', 0)));
    if (streams > 0) footer(colAudioStreamSize, CellDrawText(colAudioStreamSize, -1, QString::number(streams)));
    if (counted > 0 && bitrates > 0)
        footer(colAudioBitrate,
               rtl::FormatFloat(u'"' + Strings()->Main.AverageShort + QStringLiteral("\"  0.00"), double(bitrates) / counted));
}

// ---- adding ---------------------------------------------------------------------------------------------

void TFormMain::NoteNotAdded(const String& FileName, TAddResult Result, const String& ListFile) {
    if (Result == arAdded) return;
    // A file named once more is converted once all the same; every other one is not converted at all.
    if (Result != arListed) ++NamedNotAdded;
    const TMainModuleStrings& m = Strings()->Main;
    const String why[] = {String(), m.NotAdded_NotAccepted, m.NotAdded_Listed, String(), m.NotAdded_NotRegular};
    // The name is the note's own part; the rest is shared by the notes of a list that end alike.
    String tail = QStringLiteral(": ") +
                  (Result == arMissing ? NotFoundReason(FileName, m.NotAdded_NotFound, m.NotAdded_Folder, m.NotAdded_NotUtf8) : why[Result]);
    if (!ListFile.isEmpty()) tail += u' ' + engine::FillRunText(m.NotAdded_NamedIn, ListFile);
    NotAddedNotes.Add(FileName, tail);
}

bool TFormMain::IsFileOnList(const String& fName) const {
    // File names differ by letter case here: only the exact path is the same file.
    if (FListedRows != ng->RowCount()) {
        FListed.clear();
        for (int r = 0; r < ng->RowCount(); ++r) FListed.insert(GetNgFullFileName(r));
        FListedRows = ng->RowCount();
    }
    return FListed.contains(fName);
}

void TFormMain::FillNewFileRow(int Row, const String& Full, const String& Name, const String& Dir, bool Checked) {
    ng->GetCell(colChapterStart, Row)->SetAsInteger(-1);
    ng->GetCell(colChapterEnd, Row)->SetAsInteger(-1);
    ng->GetCell(colChapterNo, Row)->SetAsInteger(-1);
    ng->GetCell(colNo, Row)->SetAsInteger(Row + 1);
    ng->GetCell(colFullFileName, Row)->SetAsString(Full);
    ng->GetCell(colFileName, Row)->SetAsString(Name);
    ng->GetCell(colDirectory, Row)->SetAsString(Dir);
    ng->GetCell(colActive, Row)->SetAsBoolean(Checked);
}

TAddResult TFormMain::AddToList(const String& fName, bool Checked) { return AddToList(fName, Checked, -1); }

// What reading a new file needs: the analysis mode, the tools (looked up once, on the window's thread)
// and the hooks; Read is safe on a worker thread unless hooks are set that are not.
struct TFormMain::TFileReader {
    bool Analyse = false;
    bool FullAnalysis = false;
    bool SplitChapters = false;
    String MediaInfoDll, FFmpeg, FFprobe;
    std::function<void(const String&, engine::TVideoFileInfo&, engine::TTagRec&)> AnalyseForRow;
    std::function<void(const String&, engine::TVideoFileInfo&)> ReadChapters;
    bool HooksOnWorkers = true;

    // AddToList's steps 5 to 8 and the chapters of step 11.
    void Read(const String& Full, TNewFileFacts& Facts) const {
        if (!Analyse) return;
        std::unique_ptr<engine::TPendingMediaInfo> library;
        if (Look(Full, Facts, library)) {
            *Facts.Info = engine::GetVideoFileInfo(Full, FFmpeg, *library);
            Facts.FullAnalysis = true;
        }
        Close(Full, Facts);
    }

    // Read for several files (Facts[i] for Fulls[i]), the full analyses of those that need one in one
    // run of the encoder (GetVideoFileInfos): each file's facts are what Read gives it. What fails for a
    // file is its facts' Error.
    void ReadSeveral(const std::vector<String>& Fulls, const std::vector<TNewFileFacts*>& Facts) const {
        auto guarded = [&](size_t i, auto&& Step) {
            if (Facts[i]->Error) return;
            try {
                Step();
            } catch (...) {
                Facts[i]->Error = std::current_exception();
            }
        };
        if (!Analyse) return;
        std::vector<std::unique_ptr<engine::TPendingMediaInfo>> libraries(Fulls.size());
        std::vector<String> full;
        std::vector<engine::TPendingMediaInfo*> libs;
        std::vector<size_t> which;
        for (size_t i = 0; i < Fulls.size(); ++i)
            guarded(i, [&] {
                if (!Look(Fulls[i], *Facts[i], libraries[i])) return;
                full.push_back(Fulls[i]);
                libs.push_back(libraries[i].get());
                which.push_back(i);
            });
        if (!full.empty()) {
            try {
                std::vector<engine::TVideoFileInfo> infos = engine::GetVideoFileInfos(full, FFmpeg, libs);
                for (size_t k = 0; k < which.size(); ++k) {
                    *Facts[which[k]]->Info = std::move(infos[k]);
                    Facts[which[k]]->FullAnalysis = true;
                }
            } catch (...) {
                for (size_t i : which) Facts[i]->Error = std::current_exception();
            }
        }
        for (size_t i = 0; i < Fulls.size(); ++i) guarded(i, [&] { Close(Fulls[i], *Facts[i]); });
    }

private:
    // Steps 5 to 7: the library's values and the tags; true when the full analysis is still to come
    // (Library then holds the library's reading of the file, which it takes again).
    bool Look(const String& Full, TNewFileFacts& Facts, std::unique_ptr<engine::TPendingMediaInfo>& Library) const {
        Facts.Info = std::make_unique<engine::TVideoFileInfo>();
        engine::TVideoFileInfo& info = *Facts.Info;
        info.SetFileName(Full);
        if (AnalyseForRow) {
            // The hook stands for the whole analysis: its record is the full one where the library's
            // values would have called for that.
            AnalyseForRow(Full, info, Facts.Tags);
            Facts.FullAnalysis = NeedsFullAnalysis(info);
            return false;
        }
        // The library reads the file once; the full analysis takes the same values again.
        Library = std::make_unique<engine::TPendingMediaInfo>(Full, MediaInfoDll, false);
        Library->Apply(info);
        engine::ReadTagsFromFile(Full, Facts.Tags);
        return NeedsFullAnalysis(info);
    }

    bool NeedsFullAnalysis(const engine::TVideoFileInfo& Info) const {
        const bool videoGap = Info.NumberOfVideoStreams > 0 &&
                              (Info.VideoStreams[0].Bitrate < 1 || !(Info.VideoStreams[0].FPS > 0));
        return FullAnalysis && (Info.Duration == 0 || videoGap);
    }

    // Step 8's size and step 11's chapters.
    void Close(const String& Full, TNewFileFacts& Facts) const {
        engine::TVideoFileInfo& info = *Facts.Info;
        LookAtFile(Full, Facts.Size); // its size after the analysis, as the row shows the file then
        if (!info.MenuExists || !SplitChapters) return;
        Facts.ChaptersRead = true;
        if (ReadChapters)
            ReadChapters(Full, info);
        else
            engine::GetMediaChapters(Full, FFprobe, info);
    }
};

TFormMain::TFileReader TFormMain::NewFileReader() const {
    engine::TAppParams& p = engine::AppParams;
    TFileReader r;
    r.Analyse = p.FileAnalysis != engine::faNone;
    if (!r.Analyse) return r;
    r.FullAnalysis = p.FileAnalysis == engine::faFull;
    r.SplitChapters = p.SplitChapters;
    r.MediaInfoDll = p.MediaInfoDll;
    r.FFmpeg = engine::GetFFmpegExe(p);
    r.FFprobe = engine::GetFFprobeExe(p);
    r.AnalyseForRow = AnalyseForRow;
    r.ReadChapters = ReadChapters;
    r.HooksOnWorkers = (!AnalyseForRow && !ReadChapters) || AnalysisHooksOnWorkers;
    return r;
}

TAddResult TFormMain::CheckNewFile(const String& fName, String& Full, int64_t& Size) const {
    if (!ExtAccepted(fName)) return arNotAccepted;
    Full = rtl::ExpandFileName(fName);
    if (IsFileOnList(Full)) return arListed;
    return Size < 0 ? LookAtFile(Full, Size) : arAdded;
}

int TFormMain::AddNewFileRow(const String& Full, bool Checked) {
    const int row = ng->AddRow();
    if (FListedRows == row) {
        FListed.insert(Full);
        FListedRows = row + 1;
    }
    ng->GetCell(colIcon, row)->SetAsInteger(-1);
    ng->GetCell(colFileType, row)->SetAsInteger(0);
    FillNewFileRow(row, Full, rtl::ExtractFileName(Full), rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(Full)),
                   Checked);
    return row;
}

TAddResult TFormMain::AddToList(const String& fName, bool Checked, int64_t KnownSize) {
    TAddLoop loop(*this);
    String full;
    int64_t size = KnownSize;
    if (const TAddResult r = CheckNewFile(fName, full, size); r != arAdded) return r;
    const int row = AddNewFileRow(full, Checked);
    // The record is large (every stream and chapter slot): only an analysed row makes one.
    TNewFileFacts facts;
    facts.Size = size;
    NewFileReader().Read(full, facts);
    // The analysis pumps the queue: the row may be gone (cleared list) by now.
    if (row >= ng->RowCount() || ng->GetCell(colFullFileName, row)->AsString() != full) return arAdded;
    WriteNewFileRow(row, full, facts);
    // A file added alone refreshes the controls now; inside a loop (this call counts as one) the loop's
    // pump points and its end do, so that a long add does not walk every row once per file.
    if (AddLoopDepth <= 1) InitControls();
    return arAdded;
}

void TFormMain::WriteNewFileRow(int row, const String& full, const TNewFileFacts& Facts) {
    if (const engine::TVideoFileInfo* info = Facts.Info.get()) {
        const engine::TTagRec& tags = Facts.Tags;
        ng->GetCell(colDuration, row)->SetAsFloat(info->Duration);
        ng->GetCell(colTagTitle, row)->SetAsString(tags.Title);
        ng->GetCell(colTagArtist, row)->SetAsString(tags.Artist);
        ng->GetCell(colTagAlbum, row)->SetAsString(tags.Album);
        ng->GetCell(colTagYear, row)->SetAsString(tags.Year);
        ng->GetCell(colTagGenre, row)->SetAsString(tags.Genre);
        String track = tags.TrackNo;
        if (!tags.TrackNo.isEmpty() && !tags.TrackCount.isEmpty()) track += QStringLiteral(" / ") + tags.TrackCount;
        ng->GetCell(colTagTrackNo, row)->SetAsString(track);
        if (info->NumberOfVideoStreams > 0) {
            const engine::TVideoStreamInfo& v = info->VideoStreams[0];
            String text = v.Codec;
            const String rate = Grouped(std::max(v.Bitrate, 0));
            if (rate != QStringLiteral("0")) text += QStringLiteral(", ") + rate + QStringLiteral(" kbit/s");
            if (v.Width > 0 && v.Height > 0)
                text += QStringLiteral(", ") + Grouped(v.Width) + QStringLiteral(" x ") + Grouped(v.Height);
            ng->GetCell(colVideo, row)->SetAsString(text);
        }
        if (info->NumberOfAudioStreams > 0) {
            const engine::TAudioStreamInfo& a = info->AudioStreams[0];
            String codec = String(a.Codec).remove(QStringLiteral("(Windows Media Audio)")).trimmed();
            if ((codec.contains(QStringLiteral("MPEG Audio - Version 1")) && a.Profile == QStringLiteral("Layer 3")) ||
                codec.contains(QStringLiteral("(MP3)")))
                codec = QStringLiteral("MP3");
            ng->GetCell(colAudioCodecID, row)->SetAsString(a.CodecID);
            ng->GetCell(colAudioProfile, row)->SetAsString(a.Profile);
            String text;
            if (!codec.isEmpty()) {
                text = codec;
                ng->GetCell(colAudioCodec, row)->SetAsString(codec);
            }
            const String rate = Grouped(a.Bitrate);
            if (rate != QStringLiteral("0")) {
                text += QStringLiteral(", ") + rate + QStringLiteral(" kbit/s");
                if (!a.BitrateMode.isEmpty()) text += u' ' + a.BitrateMode;
            }
            if (a.Channels != 0)
                text += QStringLiteral(", ") + Strings()->FileInfo.lblChannels + u' ' + QString::number(a.Channels);
            if (text.startsWith(QStringLiteral(", "))) text.remove(0, 2);
            if (text.endsWith(QStringLiteral(", "))) text.chop(2);
            ng->GetCell(colAudio, row)->SetAsString(text);
            ng->GetCell(colAudioBitrate, row)->SetAsInteger(a.Bitrate);
            ng->GetCell(colAudioChannels, row)->SetAsInteger(a.Channels);
            ng->GetCell(colAudioSampling, row)->SetAsInteger(a.SamplingRate);
            ng->GetCell(colAudioStreamSize, row)->SetAsString(QString::number(a.StreamSize));
        }
    }
    ng->GetCell(colSize, row)->SetAsString(QString::number(Facts.Size));
    // A file the analysis found no sound in says so at once (the run fails it with the same reason).
    const String noAudio = Facts.Info ? engine::NoAudioReason(*Facts.Info, Facts.FullAnalysis, GetNoAudioTexts(*Strings())) : String();
    ng->GetCell(colStatus, row)->SetAsString(noAudio.isEmpty() ? Strings()->Main.Ready : noAudio);
    if (FileIcons) ng->GetCell(colIcon, row)->SetAsInteger(FileIcons->GetFileIconIndex(full));
    if (Facts.ChaptersRead && Facts.Info->ChapterCount > 1) AddChapterRows(row, full, *Facts.Info);
}

void TFormMain::AddFiles(const std::vector<TNewFile>& Files, std::vector<TAddResult>* Results, bool Counted) {
    TAddLoop loop(*this);
    TUpdates updates(ng);
    TPumpClock pumps;
    if (!Counted) AddProgress.Total += int(Files.size());
    auto breathe = [&] {
        updates.Breathe([&] {
            ShowAddProgress();
            Pump();
            if (ng->RowCount() > 0) ng->ScrollToRow(ng->RowCount() - 1);
            RefreshAtPumpPoint();
        });
    };
    const TFileReader reader = NewFileReader();
    unsigned workers = 1;
    if (reader.Analyse && reader.HooksOnWorkers && Files.size() > 1)
        workers = unsigned(std::min<size_t>(AddWorkers ? AddWorkers : base::UsableCoreCount(),
                                            Files.size()));
    if (workers <= 1) {
        // One at a time, the queue looked at every ten files.
        for (size_t i = 0; i < Files.size() && !bStopAdding; ++i) {
            if (i % 10 == 0 && pumps.Due()) breathe();
            if (bStopAdding) break;
            const TAddResult r = AddToList(Files[i].Path, true, Files[i].Size);
            ++AddProgress.Done;
            if (Results) Results->push_back(r);
        }
        return;
    }

    // The files AddToList would add, in order (a file named twice is added once), then read on the workers
    // while this thread writes their rows in the same order and pumps the queue.
    struct TJob {
        String Full;
        int64_t Size;
        size_t File; // its index in Files
    };
    std::vector<TJob> jobs;
    jobs.reserve(Files.size());
    QSet<String> taken;
    const size_t firstResult = Results ? Results->size() : 0;
    for (size_t i = 0; i < Files.size(); ++i) {
        String full;
        int64_t size = Files[i].Size;
        TAddResult r = CheckNewFile(Files[i].Path, full, size);
        if (r == arAdded && taken.contains(full)) r = arListed;
        if (Results) Results->push_back(r);
        if (r != arAdded) continue;
        taken.insert(full);
        jobs.push_back({full, size, i});
    }
    taken = {};
    AddProgress.Done += int(Files.size() - jobs.size()); // those need no reading
    // A worker reads a few files in one go (one start of the encoder for all of them), fewer when there
    // are few files, so that every worker has some.
    const size_t batch = AddBatch ? AddBatch : std::clamp<size_t>(jobs.size() / (size_t(workers) * 4), 1, 8);
    TOrderedWork<TNewFileFacts> work(jobs.size(), workers, batch,
                                     [&jobs, &reader](size_t First, std::vector<std::unique_ptr<TNewFileFacts>>& Out) {
                                         std::vector<String> fulls;
                                         std::vector<TNewFileFacts*> facts;
                                         for (size_t k = 0; k < Out.size(); ++k) {
                                             Out[k] = std::make_unique<TNewFileFacts>();
                                             Out[k]->Size = jobs[First + k].Size;
                                             fulls.push_back(jobs[First + k].Full);
                                             facts.push_back(Out[k].get());
                                         }
                                         reader.ReadSeveral(fulls, facts);
                                     });
    size_t next = 0;
    while (next < jobs.size()) {
        if (pumps.Due()) {
            breathe();
            pumps.Restart();
        }
        if (bStopAdding) break;
        // Every row that is ready, then a look at the queue again.
        for (std::unique_ptr<TNewFileFacts> facts = work.Take(next, std::chrono::milliseconds(10)); facts;
             facts = next < jobs.size() ? work.Take(next, std::chrono::milliseconds(0)) : nullptr) {
            const TJob& job = jobs[next++];
            ++AddProgress.Done;
            // Another add while this one pumped may have listed it meanwhile.
            if (IsFileOnList(job.Full)) {
                if (Results) (*Results)[firstResult + job.File] = arListed;
                continue;
            }
            const int row = AddNewFileRow(job.Full, true);
            if (facts->Error) std::rethrow_exception(facts->Error);
            WriteNewFileRow(row, job.Full, *facts);
        }
    }
    // After a stop, the files not reached were not tried.
    if (Results && next < jobs.size()) Results->resize(firstResult + jobs[next].File);
}

void TFormMain::AddChosenFiles(const std::vector<TNewFile>& Files) {
    std::vector<TAddResult> results;
    AddFiles(Files, &results);
    // The rest is skipped without a word, as it always was: the dialog's filter, or a drop of mixed files.
    for (size_t i = 0; i < results.size(); ++i)
        if (results[i] == arNotRegular) NoteNotAdded(Files[i].Path, arNotRegular);
}

// Inside the add's loop: the window says it is adding until the box is read, and a Convert asked for
// meanwhile waits for that too.
void TFormMain::ShowNotAdded(qsizetype From) {
    if (NotAddedNotes.size() <= From) return;
    // A box that still fits the screen: the first notes, one a line whatever the names hold (without a
    // display the box is written on standard error), and how many more there are.
    constexpr qsizetype Shown = 20;
    const qsizetype count = NotAddedNotes.size() - From;
    QStringList lines;
    for (const String& note : NotAddedNotes.mid(From, Shown)) lines << engine::EscapeControlChars(note);
    NotAddedNotes.resize(From);
    const TMainModuleStrings& m = Strings()->Main;
    String text = m.NotAdded + QStringLiteral("\n\n") + lines.join(u'\n');
    if (count > Shown) text += u'\n' + engine::FillRunText(m.NotAdded_More, QString::number(count - Shown));
    vcl::Application->MessageBox(text, String::fromUtf16(engine::AppShortName), MB_OK | MB_ICONWARNING);
}

void TFormMain::AddStartFiles() {
    std::vector<TStartFile> start;
    start.swap(FStartFiles);
    // Closed while it came up: nothing is added to a window that has shut down.
    if (FClosed) AddProgress = {};
    if (start.empty() || FClosed) return;
    // The window said it was adding since its creation; it stops saying so at the end of this.
    TAddLoop loop(*this);
    // Every file in argument order, a list's lines in its place; each with the list that named it.
    std::vector<std::optional<TFileList>> lists(start.size());
    int total = 0;
    for (size_t i = 0; i < start.size(); ++i) {
        if (!start[i].List) {
            ++total;
            continue;
        }
        try {
            lists[i].emplace(ReadListLines(start[i].Path));
            total += int(lists[i]->Count());
        } catch (const rtl::Exception& e) {
            // Told under the program's name, as every other message of the add; the other arguments
            // still count.
            ++NamedNotAdded;
            String message = e.Message();
            if (!message.isEmpty() && message.back() > u'.') message += u'.';
            vcl::Application->MessageBox(message, String::fromUtf16(engine::AppShortName), MB_OK | MB_ICONSTOP);
        } catch (...) {
            ++NamedNotAdded;
            vcl::Application->HandleException(this);
        }
    }
    AddProgress.Total += total;
    // Not cleared here: an Escape or a close while the window came up has stopped these already.
    std::vector<TNewFile> files;
    std::vector<size_t> namedIn; // the list's index in start, or start.size() for none
    auto add = [&] {
        std::vector<TAddResult> results;
        AddFiles(files, &results, true);
        for (size_t i = 0; i < results.size(); ++i)
            NoteNotAdded(files[i].Path, results[i], namedIn[i] < start.size() ? start[namedIn[i]].Path : String());
        files.clear();
        namedIn.clear();
    };
    for (size_t i = 0; i < start.size() && !bStopAdding; ++i) {
        if (!start[i].List) {
            files.push_back({start[i].Path, -1});
            namedIn.push_back(start.size());
        } else if (lists[i]) {
            // Relative lines: against the current folder, as from the command line.
            String line;
            for (qsizetype pos = 0; !bStopAdding && lists[i]->Next(pos, line);) {
                files.push_back({FileListLinePath(line), -1});
                namedIn.push_back(i);
                if (files.size() >= AddChunk) add();
            }
            lists[i].reset();
        }
        if (files.size() >= AddChunk) add();
    }
    if (!bStopAdding && !files.empty()) add();
    RenumNg();
    CalcFooter();
    ng->Invalidate();
    InitControls();
    // An unattended run writes the notes out itself; the window shows them in one box.
    if (!engine::AppParams.RunParams.bAutoConvert) ShowNotAdded(0);
}

void TFormMain::AddChapterRows(int FileRow, const String& FullName, const engine::TVideoFileInfo& Info) {
    ng->GetCell(colMenu, FileRow)->SetAsInteger(1);
    ng->GetCell(colActive, FileRow)->SetAsBoolean(false);
    ng->GetCell(colChapterCount, FileRow)->SetAsInteger(Info.ChapterCount);
    const double fileMs = Info.Duration;
    int64_t fileSize = 0;
    ToInt64(ng->GetCell(colSize, FileRow)->AsString(), fileSize);
    const String dir = ng->GetCell(colDirectory, FileRow)->AsString();
    for (int n = 0; n < engine::MaxChapters; ++n) {
        const engine::TMediaChapter& c = Info.Chapters[size_t(n)];
        if (!c.Exists) break;
        const int row = ng->AddRow();
        if (FListedRows == row) FListedRows = row + 1; // its file's path is in the set already
        ng->GetCell(colFileType, row)->SetAsInteger(1);
        ng->GetCell(colNo, row)->SetAsInteger(ng->RowCount());
        ng->GetCell(colActive, row)->SetAsBoolean(true);
        ng->GetCell(colFileName, row)->SetAsString(ChapterIndent + rtl::ExtractFileName(FullName));
        ng->GetCell(colFullFileName, row)->SetAsString(ChapterIndent + FullName);
        ng->GetCell(colDirectory, row)->SetAsString(dir);
        ng->GetCell(colChapterTitle, row)->SetAsString(c.Title);
        ng->GetCell(colChapterNo, row)->SetAsInteger(n + 1);
        ng->GetCell(colDuration, row)->SetAsInteger(c.DurationMs);
        ng->GetCell(colChapterStart, row)->SetAsInteger(c.StartTimeMs);
        ng->GetCell(colChapterEnd, row)->SetAsInteger(c.EndTimeMs);
        ng->GetCell(colIcon, row)->SetAsInteger(ChapterIconIndex);
        if (fileMs > 0 && c.DurationMs > 0 && c.DurationMs < fileMs && fileSize > 0) {
            const double share = c.DurationMs * 100.0 / fileMs;
            ng->GetCell(colSize, row)->SetAsString(QString::number(int64_t(std::nearbyint(share * double(fileSize) / 100))));
        }
        ng->GetCell(colStatus, row)->SetAsString(ng->GetCell(colStatus, FileRow)->AsString()); // its file's
    }
    // The chapters past the cap are not split: the file is named with them, as a file not added is.
    if (Info.ChaptersInFile > Info.ChapterCount)
        NotAddedNotes << engine::FillRunText(Strings()->Main.ChaptersLeftOut, FullName,
                                             QStringLiteral("%1-%2").arg(Info.ChapterCount + 1).arg(Info.ChaptersInFile));
}

void TFormMain::Pump() { vcl::Application->ProcessMessages(); }

void TFormMain::RefreshAtPumpPoint() {
    // The controls and the footer walk every row: the walks may take a tenth of a long add's time at most
    // (and come 100 ms apart at least), which keeps the add linear in its files.
    if (FRefreshClock.isValid() && FRefreshClock.elapsed() < FRefreshGapMs) return;
    QElapsedTimer walk;
    walk.start();
    InitControls();
    FRefreshGapMs = std::max<int64_t>(100, walk.elapsed() * 10);
    FRefreshClock.start();
}

void TFormMain::UpdateInitialFolders(const String& Dir) {
    dlgOpen->SetInitialDir(Dir);
    FolderDialogDir = Dir;
    dlgSaveBAT->SetInitialDir(Dir);
    dlgOpenFileList->SetInitialDir(Dir);
    dlgSaveFileList->SetInitialDir(Dir);
}

void TFormMain::actAddFilesExecute(rtl::TObject*) {
    if (!dlgOpen->Execute()) return;
    const qsizetype notes = NotAddedNotes.size();
    TAddLoop loop(*this);
    rtl::TStrings* files = dlgOpen->Files();
    if (files->Count() > 0) UpdateInitialFolders(rtl::ExtractFileDir(files->Strings(0)));
    bStopAdding = false;
    std::vector<TNewFile> paths;
    paths.reserve(size_t(files->Count()));
    for (int i = 0; i < files->Count(); ++i) paths.push_back({files->Strings(i), -1});
    AddChosenFiles(paths);
    CalcFooter();
    ng->Invalidate();
    InitControls();
    ShowNotAdded(notes);
}

void TFormMain::AddFolder(const String& Folder, bool SuspendUpdates) {
    TAddLoop loop(*this);
    TUpdates updates(ng, SuspendUpdates);
    // Every file down to 20 levels of sub-folders (links followed; hidden entries too), the queue pumped
    // meanwhile. The listing tells files from folders; only the files taken are looked at, for their
    // sizes, and the size read then is the size the row shows.
    // Every path is the folder's followed by plain names (no "." or ".."), so the folder's expanded path
    // followed by the rest is the file's expanded path.
    const String base =
        rtl::IncludeTrailingPathDelimiter(rtl::ExcludeTrailingPathDelimiter(rtl::ExpandFileName(Folder)));
    TPumpClock pumps;
    TFolderWalk walk;
    const bool acceptAll = engine::AppParams.AcceptAllMediaFiles;
    walk.Walk(
        Folder, base, [acceptAll](const String& Name) { return ExtAccepted(Name, acceptAll); },
        [&] {
            if (pumps.Due()) Pump();
            return !bStopAdding;
        });
    // A FIFO, socket or device named like a media file is named, not opened.
    for (const String& special : walk.NotRegular) NoteNotAdded(special, arNotRegular);
    std::vector<TFolderWalk::TFile>& paths = walk.Files;
    // Every path begins with the folder's own: the order is that of the rest.
    const qsizetype common = base.size();
    std::sort(paths.begin(), paths.end(), [common](const TFolderWalk::TFile& a, const TFolderWalk::TFile& b) {
        return QStringView(a.Path).mid(common) < QStringView(b.Path).mid(common);
    });
    // The rows go in ten at a time, the queue looked at before each ten. Without an analysis a row is its
    // name, folder and size only: the rows between two looks are added at once and only the cells that
    // differ from a new row's are written.
    std::vector<String> dirs; // each folder's column text, made once and shared
    std::vector<const TFolderWalk::TFile*> taken;
    String iconExt;
    int icon = -1;
    bool iconKnown = false;
    bool reserved = false;
    for (size_t i = 0, step = 10; i < paths.size(); i += step) {
        if (bStopAdding) break;
        if (pumps.Due())
            updates.Breathe([&] {
                ShowAddProgress();
                Pump();
                if (ng->RowCount() > 0) ng->ScrollToRow(ng->RowCount() - 1);
                RefreshAtPumpPoint();
                iconKnown = false; // the icons may have changed meanwhile
            });
        if (bStopAdding) break;
        if (engine::AppParams.FileAnalysis != engine::faNone) {
            // The analysed files are read several at once; the rows still come in this order.
            std::vector<TNewFile> files;
            files.reserve(paths.size() - i);
            for (size_t k = i; k < paths.size(); ++k) files.push_back({paths[k].Path, paths[k].Size});
            updates.Breathe([&] { AddFiles(files); });
            break;
        }
        // Without an analysis nothing pumps between the pump points: a few hundred rows are as quick.
        if (i == 0) AddProgress.Total += int(paths.size());
        step = 250;
        const size_t end = std::min(paths.size(), i + step);
        AddProgress.Done += int(end - i);
        taken.clear();
        for (size_t k = i; k < end; ++k) {
            if (IsFileOnList(paths[k].Path)) continue;
            if (!reserved) FListed.reserve(FListed.size() + qsizetype(paths.size() - k));
            reserved = true;
            FListed.insert(paths[k].Path); // its row comes below, with the others
            taken.push_back(&paths[k]);
        }
        if (taken.empty()) continue;
        const int first = ng->AddRow(int(taken.size())) + 1 - int(taken.size());
        FListedRows = ng->RowCount();
        for (size_t n = 0; n < taken.size(); ++n) {
            const int row = first + int(n);
            const TFolderWalk::TFile& file = *taken[n];
            const String& full = file.Path;
            const size_t folder = size_t(file.Folder);
            if (folder >= dirs.size()) dirs.resize(folder + 1);
            if (dirs[folder].isNull()) dirs[folder] = walk.FolderText(file.Folder);
            // The icon goes by the extension: asked again only when it changes.
            const qsizetype dot = file.Name.lastIndexOf(u'.');
            const QStringView ext = dot >= 0 ? QStringView(file.Name).mid(dot) : QStringView();
            if (!iconKnown || ext != iconExt) {
                icon = FileIcons ? FileIcons->GetFileIconIndex(full) : -1;
                iconExt = ext.toString();
                iconKnown = true;
            }
            ng->GetCell(colIcon, row)->SetAsInteger(icon);
            FillNewFileRow(row, full, file.Name, dirs[folder], true);
            ng->GetCell(colSize, row)->SetAsFloat(double(file.Size)); // a number column: the number itself
            ng->GetCell(colStatus, row)->SetAsString(Strings()->Main.Ready);
        }
    }
}

void TFormMain::actAddFolderExecute(rtl::TObject*) {
    String folder = FolderDialogDir;
    if (!ChooseFolder || !ChooseFolder(folder)) return;
    bStopAdding = false;
    UpdateInitialFolders(folder);
    if (folder.isEmpty()) return;
    const qsizetype notes = NotAddedNotes.size();
    TAddLoop loop(*this);
    AddFolder(folder, true);
    ng->Invalidate();
    CalcFooter();
    InitControls();
    ShowNotAdded(notes);
}

void TFormMain::actLoadFileListExecute(rtl::TObject*) {
    if (!dlgOpenFileList->Execute()) return;
    const String list = dlgOpenFileList->FileName();
    UpdateInitialFolders(rtl::ExtractFileDir(list));
    const qsizetype notes = NotAddedNotes.size();
    TAddLoop loop(*this);
    LoadFileList(list);
    InitControls();
    ShowNotAdded(notes);
}

void TFormMain::LoadFileList(const String& LstFile, bool FromCommandLine) {
    TAddLoop loop(*this);
    const TFileList list = ReadListLines(LstFile);
    AddProgress.Total += int(list.Count());
    // Relative lines: against the list's own folder, except from the command line (the current folder).
    const String base = FromCommandLine ? String() : rtl::ExtractFilePath(rtl::ExpandFileName(LstFile));
    std::vector<TNewFile> files;
    String line;
    for (qsizetype pos = 0; !bStopAdding;) {
        files.clear();
        while (files.size() < AddChunk && list.Next(pos, line)) {
            String path = FileListLinePath(line);
            if (!base.isEmpty() && !path.startsWith(u'/')) path = base + path;
            files.push_back({path, -1});
        }
        if (files.empty()) break;
        std::vector<TAddResult> results;
        AddFiles(files, &results, true);
        // A list loaded again in the window is no news: its lines already listed are not named there.
        for (size_t i = 0; i < results.size(); ++i)
            if (FromCommandLine || results[i] != arListed) NoteNotAdded(files[i].Path, results[i], LstFile);
    }
    // A list read on its own leaves the controls as its rows have them (inside a drop, the drop does).
    if (AddLoopDepth <= 1) InitControls();
}

void TFormMain::DropFiles(const QStringList& Files) {
    // A drop during a run would start an analysis child beside the encoder.
    if (bConverting) return;
    const qsizetype notes = NotAddedNotes.size();
    TAddLoop loop(*this);
    bStopAdding = false;
    QStringList paths;
    for (const String& f : Files)
        if (!f.isEmpty()) paths << f;
    paths.sort();
    // Dropped files go in together between the lists and folders (read several at once with an
    // analysis); lists and folders show their rows at their own pump points.
    {
        TUpdates updates(ng);
        std::vector<TNewFile> files;
        auto addFiles = [&] {
            if (!files.empty()) updates.Breathe([&] { AddChosenFiles(files); });
            files.clear();
        };
        for (const String& path : paths) {
            if (bStopAdding) break;
            if (rtl::ExtractFileExt(path).toUpper() == QStringLiteral(".LST")) {
                addFiles();
                if (!bStopAdding) updates.Breathe([&] { LoadFileList(path); });
            } else if (rtl::DirectoryExists(path) && engine::AppParams.DragAcceptDirectories) {
                addFiles();
                UpdateInitialFolders(path);
                if (!bStopAdding) updates.Breathe([&] { AddFolder(path, true); });
            } else {
                files.push_back({path, -1});
                UpdateInitialFolders(rtl::ExtractFileDir(path));
            }
        }
        addFiles();
    }
    RenumNg();
    CalcFooter();
    InitControls();
    ShowNotAdded(notes);
}

void TFormMain::FormDropFiles(rtl::TObject*, const QStringList& Files, vcl::TPoint) { DropFiles(Files); }

// ---- check and remove --------------------------------------------------------------------------------

void TFormMain::SetCheckAll(int Mode, bool SelectedOnly) {
    {
        TUpdates updates(ng);
        for (int r = 0; r < ng->RowCount(); ++r) {
            if (SelectedOnly && !ng->GetSelected(r)) continue;
            grid::TCell* c = ng->GetCell(colActive, r);
            c->SetAsBoolean(Mode == 2 ? !c->AsBoolean() : Mode == 1);
        }
    }
    InitControls();
}

void TFormMain::actCheckAllExecute(rtl::TObject*) { SetCheckAll(1, false); }
void TFormMain::actUncheckAllExecute(rtl::TObject*) { SetCheckAll(0, false); }
void TFormMain::actInvertSelectionExecute(rtl::TObject*) { SetCheckAll(2, false); }
void TFormMain::actCheckSelectedExecute(rtl::TObject*) { SetCheckAll(1, true); }
void TFormMain::actUncheckSelectedExecute(rtl::TObject*) { SetCheckAll(0, true); }

void TFormMain::actRemoveCheckedExecute(rtl::TObject*) {
    if (GetNgCheckedCount() == ng->RowCount()) {
        ng->ClearRows();
    } else {
        // In one pass: row by row, each removal would move every row below it.
        TUpdates updates(ng);
        ng->DeleteRows([this](int Row) { return ng->GetCell(colActive, Row)->AsBoolean(); });
    }
    InitControls();
    RenumNg();
}

void TFormMain::actClearFileListExecute(rtl::TObject*) {
    ng->ClearRows();
    FListed = {}; // the names go with their rows
    FListedRows = 0;
    InitControls();
}

void TFormMain::SetGridFont(const String& Name, int Size) {
    shell::SetGridFont(ng, Name, Size);
    ng->SetHeaderSize(Size < 14 ? 22 : 34);
}

// ---- grid events ------------------------------------------------------------------------------------------

void TFormMain::ngSelectCell(rtl::TObject*, int, int ARow) {
    LastSelectedRow = ARow;
    tmUpdateLastSelectedRow->Restart();
}

void TFormMain::ngClick(rtl::TObject*) { InitControls(); }

// A check box clicked or typed, a key that moved the selection, a sort: the counts and actions follow.
void TFormMain::ngKeyUp(rtl::TObject*, WORD&, vcl::TShiftState) { InitControls(); }

void TFormMain::ngAfterSort(rtl::TObject*, int) { InitControls(); }

void TFormMain::ngAfterEdit(rtl::TObject*, int, int, const String&) { InitControls(); }

// The selection's colour depends on whether the grid has the focus.
void TFormMain::ngFocusChanged(rtl::TObject*) { ng->Invalidate(); }

void TFormMain::ngCellClick(rtl::TObject*, int ACol, int ARow) {
    if (ACol != colIcon || !engine::AppParams.OpenFileAfterIconClick || !IsValidRowIndex(ARow)) return;
    const String file = GetNgFullFileName(ARow);
    if (rtl::FileExists(file)) engine::ShellOpen(file, Handle());
}

void TFormMain::tmUpdateLastSelectedRowTimer(rtl::TObject*) {
    tmUpdateLastSelectedRow->SetEnabled(false);
    ngUpdateRowFileInfo(LastSelectedRow);
}

void TFormMain::ngUpdateRowFileInfo(int Row) {
    // During a run the refresh would start an analysis child beside the encoder.
    if (bConverting || !IsValidRowIndex(Row)) return;
    const String full = GetNgFullFileName(Row);
    SetCaption(String::fromUtf16(MainCaption) + QStringLiteral(" - ") + engine::ShownFileName(full));
    UpdateCbAudioTrackNo();
    actPlay->SetEnabled(ng->RowCount() > 0);
    const bool cmdShown = FormCmdLine && FormCmdLine->Visible();
    const bool infoShown = FormFileInfo && FormFileInfo->Visible();
    if (cmdShown) actShowCmdLineExecute(ng);
    const String explore = FormatLangStr(Strings()->Main.actExploreDirectory, engine::ShownFileName(GetNgDirectory(Row)));
    actExploreDirectory->SetCaption(explore);
    if (!infoShown) return;
    const engine::TVideoFileInfo info = AnalyseSelected(full);
    FormFileInfo->SetCaption(Strings()->FileInfo.Caption + QStringLiteral("   ::   ") + engine::ShownFileName(info.FileName) +
                             QStringLiteral("   ::   ") + CellDrawText(colSize, -1, QString::number(info.FileSize)));
    FormFileInfo->UpdateList(info, 0);
}

void TFormMain::UpdateCbAudioTrackNo() {
    const int row = ng->SelectedRow() >= 0 ? ng->SelectedRow() : LastSelectedRow;
    if (!IsValidRowIndex(row)) return;
    bUpdatingControls = true;
    const TMainModuleStrings& m = Strings()->Main;
    const int old = EncoderPanel.cbAudioTrackNo.ItemIndex();
    const engine::TVideoFileInfo info = AnalyseSelected(GetNgFullFileName(row));
    QStringList items;
    for (int i = 0; i < info.NumberOfAudioStreams; ++i) {
        const engine::TAudioStreamInfo& a = info.AudioStreams[size_t(i)];
        const String codec = a.Codec.contains(QStringLiteral("(MP3)")) ? QStringLiteral("MP3") : a.Codec;
        const String lang = a.Language.isEmpty() ? m.AudioLanguageUndefined : a.Language;
        String item = QString::number(i + 1) + QStringLiteral(": ") + codec + QStringLiteral(" - ") +
                      QString::number(a.Bitrate) + QStringLiteral(" kbit/s - ") + m.AudioChannels + u' ' +
                      QString::number(a.Channels) + QStringLiteral(" - ") + m.AudioLanguage + u' ' + lang;
        item = base::ReplaceFirstText(item, QStringLiteral(" - 0 kbit/s"), String(), false);
        items << item;
    }
    EncoderPanel.SetAudioTrackItems(items);
    EncoderPanel.cbAudioTrackNo.SetItemIndex(old >= EncoderPanel.cbAudioTrackNo.Count() ? 0 : old);
    bUpdatingControls = false;
}

void TFormMain::ngCellColoring(rtl::TObject*, int, int ARow, vcl::TColor& CellColor, vcl::TColor&,
                               grid::TCellState CellState) {
    if (!IsValidRowIndex(ARow)) return;
    const engine::TStyleColorScheme scheme = engine::GetStyleColors(engine::AppParams.StyleName);
    const int percent = engine::AppParams.DarkStyle ? 26 : 10;
    auto darker = [percent](vcl::TColor c) {
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        auto d = [percent](int v) { return v - v * percent / 100; };
        return vcl::TColor(d(r) | (d(g) << 8) | (d(b) << 16));
    };
    if (CellState.Contains(grid::csSelected)) {
        const bool focused = ng->Focused() && ActiveControl() == ng;
        if (focused) {
            if (ng->SelectedCount() > 1) CellColor = darker(scheme.GridSelectionColor);
        } else {
            CellColor = darker(scheme.GridInactiveSelectionColor);
        }
        return;
    }
    if (!ng->GetCell(colActive, ARow)->AsBoolean()) CellColor = scheme.Spare12;
}

void TFormMain::ngCellFormating(rtl::TObject*, int ACol, int ARow, vcl::TColor& TextColor, vcl::TFontStyles& Style,
                                grid::TCellState CellState) {
    if (!IsValidRowIndex(ARow)) return;
    if (!CellState.Contains(grid::csSelected)) {
        if (!ng->GetCell(colActive, ARow)->AsBoolean())
            TextColor = engine::AppParams.DarkStyle ? vcl::TColor(0x828282) : vcl::clInactiveCaptionText;
        else
            TextColor = ng->Font()->Color();
    }
    if ((ACol == colFileName || ACol == colFullFileName) && IsChapterRow(ARow)) Style = vcl::TFontStyles{};
}

} // namespace shell
