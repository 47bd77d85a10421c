// Output file naming: folders, chapter names, the existing-file rules, -OUTFILE and -OUTDIR.
#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/engine/OutputNames.h"
#include "rtl/Files.h"
#include "tests/support/Locales.h"
#include "tests/support/TempDir.h"

using namespace engine;
using testing_support::TempDir;

namespace {

struct Named {
    String Name, Status, Err;
};

// Environment variables set for one test, given back at its end.
class ScopedEnv {
public:
    void Set(const char* Name, const QString& Value) {
        FSaved.emplace_back(Name,
                            qEnvironmentVariableIsSet(Name) ? std::optional(qgetenv(Name)) : std::nullopt);
        qputenv(Name, QFile::encodeName(Value));
    }
    ~ScopedEnv() {
        for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> FSaved;
};

class OutputNames : public ::testing::Test {
protected:
    Named Run(const TFileRowInfo& Row, const String& Ext = QStringLiteral(".mp3"), bool Batch = false) {
        if (!Namer || Batch != FBatch) NewNamer(Batch);
        Named n;
        n.Status = QStringLiteral("unchanged");
        n.Name = Namer->GetOutputFileName(Row, Ext, Row.bChapter, n.Status, n.Err);
        return n;
    }
    // A new run's naming.
    void NewNamer(bool Batch = false) {
        FBatch = Batch;
        Namer = std::make_unique<TOutputNamer>(Panel, RunParams, Batch);
        Namer->Hooks.OnSkip = [this](const String& Status, const String& FileName, bool ShowInRow) {
            Skips.push_back(Status + u'|' + FileName + (ShowInRow ? QStringLiteral("|row") : QString()));
        };
        Namer->Hooks.OnFolderError = [this](const String& Message) { FolderErrors.push_back(Message); };
    }
    TFileRowInfo Row(const QString& FileName) const { return TFileRowInfo{FileName, false, -1, -1, {}, {}}; }
    String Touch(const QString& Name) const { return Dir.Write(Name, "x"); }

    TempDir Dir;
    TEncoderPanel Panel;
    TRunParams RunParams;
    std::unique_ptr<TOutputNamer> Namer;
    std::vector<String> Skips, FolderErrors;

private:
    bool FBatch = false;
};

TEST(GetUniqueFileName, NumbersPastTheTakenNames) {
    TempDir dir;
    const String song = dir.QFile(QStringLiteral("song.mp3"));
    EXPECT_EQ(GetUniqueFileName(song, QStringLiteral("_"), 3), song);
    dir.Write(QStringLiteral("song.mp3"), "x");
    dir.Write(QStringLiteral("song_001.mp3"), "x");
    EXPECT_EQ(GetUniqueFileName(song, QStringLiteral("_"), 3), dir.QFile(QStringLiteral("song_002.mp3")));
    EXPECT_EQ(GetUniqueFileName(song, QStringLiteral("-"), 1), dir.QFile(QStringLiteral("song-1.mp3")));

    dir.Write(QStringLiteral("noext"), "x");
    EXPECT_EQ(GetUniqueFileName(dir.QFile(QStringLiteral("noext")), QStringLiteral("_"), 2), dir.QFile(QStringLiteral("noext_01")));
    // Every numbered name taken: nothing is left.
    EXPECT_EQ(GetUniqueFileName(song, QStringLiteral("_"), 3, [](const String&) { return true; }), String());
    // The last counter is still given.
    const String last = dir.QFile(QStringLiteral("song_100000.mp3"));
    EXPECT_EQ(
        GetUniqueFileName(song, QStringLiteral("_"), 3, [&](const String& Name) { return Name != last; }),
        last);
}

TEST_F(OutputNames, FollowsTheFolderMode) {
    // The user folders from the environment alone: no user-dirs.dirs where the configuration home points.
    ScopedEnv env;
    env.Set("XDG_CONFIG_HOME", Dir.QFile(QStringLiteral("no config")));
    env.Set("XDG_DESKTOP_DIR", QStringLiteral("/u/desk"));
    env.Set("XDG_MUSIC_DIR", QStringLiteral("/u/music"));
    env.Set("XDG_DOCUMENTS_DIR", QStringLiteral("/u/docs"));
    Panel.cbOutDir.SetText(QStringLiteral("  /x/out/. "));
    const String input = Dir.QFile(QStringLiteral("song.webm"));
    const struct {
        int mode;
        QString ext, expected;
    } cases[] = {{0, QStringLiteral(".mp3"), Dir.QFile(QStringLiteral("song.mp3"))},
                 {1, QStringLiteral(".mp3"), QStringLiteral("/u/desk/song.mp3")},
                 {2, QStringLiteral(".mp3"), QStringLiteral("/u/music/song.mp3")},
                 {3, QStringLiteral(".mp3"), QStringLiteral("/u/docs/song.mp3")},
                 {4, QStringLiteral(".wav"), QStringLiteral("/x/out/song.wav")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Panel.cbOutDirMode.SetItemIndex(c.mode);
        NewNamer();
        const Named n = Run(Row(input), c.ext);
        EXPECT_EQ(n.Name, c.expected);
        EXPECT_EQ(n.Status, QStringLiteral("unchanged"));
    }
}

TEST_F(OutputNames, NamesChaptersAfterTheirTitle) {
    struct Case { const char16_t* title; const char16_t* number; const char16_t* expected; };
    const Case cases[] = {
        {u"Intro", u"3", u"song - 03 - Intro.mp3"},
        {u"  ", u"3", u"song - 03 - Chapter 03.mp3"},
        {u"01 Prelude", u"1", u"song - 01 Prelude.mp3"},
        {u"  7 Seas ", u"4", u"song - 7 Seas.mp3"},
        {u"a:b/c\"d?e", u"12", u"song - 12 - a_b_c'd_e.mp3"},
    };
    for (const Case& c : cases) {
        const TFileRowInfo row{Dir.QFile(QStringLiteral("song.webm")), true, 0, 1000, QString::fromUtf16(c.title),
                               QString::fromUtf16(c.number)};
        EXPECT_EQ(Run(row).Name, Dir.QFile(QString::fromUtf16(c.expected)));
    }
}

TEST_F(OutputNames, AppliesTheExistingFileRule) {
    const String input = Dir.QFile(QStringLiteral("song.webm"));
    const String existing = Touch(QStringLiteral("song.mp3"));

    Named n = Run(Row(input));   // rename, the default
    EXPECT_EQ(n.Name, Dir.QFile(QStringLiteral("song_001.mp3")));
    EXPECT_EQ(n.Status, QStringLiteral("OK - Renamed"));

    Namer.reset();   // a new run
    Panel.cbOutputExists.SetItemIndex(1);
    n = Run(Row(input));
    EXPECT_EQ(n.Name, existing);
    EXPECT_EQ(n.Status, QStringLiteral("OK - Overwritten"));
    EXPECT_EQ(n.Err, String());

    Namer.reset();
    Panel.cbOutputExists.SetItemIndex(2);
    n = Run(Row(input));
    EXPECT_EQ(n.Name, existing);
    EXPECT_EQ(n.Err, QStringLiteral("skip"));
    EXPECT_EQ(n.Status, QStringLiteral("Skipped"));
    n = Run(Row(input), QStringLiteral(".mp3"), true);   // a batch script leaves the row's cell alone
    ASSERT_EQ(Skips.size(), 2u);
    EXPECT_EQ(Skips[0], QStringLiteral("Skipped|") + existing + QStringLiteral("|row"));
    EXPECT_EQ(Skips[1], QStringLiteral("Skipped|") + existing);

    // The command line's choice wins over the window's.
    Namer.reset();
    RunParams.bOverwriteParams = true;
    RunParams.Overwrite = opRename;
    EXPECT_EQ(Run(Row(input)).Name, Dir.QFile(QStringLiteral("song_001.mp3")));
}

TEST_F(OutputNames, OverwriteNeverReplacesTheInput) {
    const String input = Touch(QStringLiteral("take.wav"));
    Panel.cbOutputExists.SetItemIndex(1);
    Named n = Run(Row(input), QStringLiteral(".wav"));
    EXPECT_EQ(n.Name, Dir.QFile(QStringLiteral("take_001.wav")));
    EXPECT_EQ(n.Status, QStringLiteral("OK - Renamed"));   // nothing was overwritten

    // The same file reached through a linked folder is still the input.
    std::filesystem::create_directory(Dir.File("real"));
    std::filesystem::create_directory_symlink(Dir.File("real"), Dir.File("link"));
    Touch(QStringLiteral("real/clip.wav"));
    Namer.reset();
    Panel.cbOutDirMode.SetItemIndex(4);
    Panel.cbOutDir.SetText(Dir.QFile(QStringLiteral("real")));
    n = Run(Row(Dir.QFile(QStringLiteral("link/clip.wav"))), QStringLiteral(".wav"));
    EXPECT_EQ(n.Name, Dir.QFile(QStringLiteral("real/clip_001.wav")));

    // And a hard link too.
    std::filesystem::create_hard_link(Dir.File("real/clip.wav"), Dir.File("clip.wav"));
    Namer.reset();
    Panel.cbOutDir.SetText(Dir.QPath());
    n = Run(Row(Dir.QFile(QStringLiteral("real/clip.wav"))), QStringLiteral(".wav"));
    EXPECT_EQ(n.Name, Dir.QFile(QStringLiteral("clip_001.wav")));
    EXPECT_TRUE(IsSameFile(Dir.QFile(QStringLiteral("real/../real/none.wav")), Dir.QFile(QStringLiteral("link/none.wav"))));
    EXPECT_FALSE(IsSameFile(Dir.QFile(QStringLiteral("real/none.wav")), Dir.QFile(QStringLiteral("real/none2.wav"))));
}

// No name is ever an input of the run, whatever the rule: numbered as under rename, past inputs too;
// an input is known by its inode where it exists (a hard link), by its path where it does not.
TEST_F(OutputNames, NoNameIsAnInputOfTheRun) {
    const String wav = Touch(QStringLiteral("x.wav"));
    const String mp3 = Touch(QStringLiteral("x.mp3"));
    const String gone = Dir.QFile(QStringLiteral("x_001.mp3"));   // listed, missing
    std::filesystem::create_directory(Dir.File("sub"));
    const String linked = Touch(QStringLiteral("sub/h.mp3"));
    std::filesystem::create_hard_link(Dir.File("sub/h.mp3"), Dir.File("h.mp3"));
    struct Case {
        TOverwriteParams rule;
        const char* name;   // of x.wav's output, or "skip"
    } cases[] = {{opOverwrite, "x_002.mp3"}, {opRename, "x_002.mp3"}, {opSkip, "skip"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rule));
        RunParams.bOverwriteParams = true;
        RunParams.Overwrite = c.rule;
        NewNamer();
        Namer->ProtectInputs({wav, mp3, gone, linked});
        const Named x = Run(Row(wav));
        const Named h = Run(Row(Dir.QFile(QStringLiteral("h.webm"))));
        if (c.rule == opSkip) {
            EXPECT_EQ(x.Err, QStringLiteral("skip"));
            EXPECT_EQ(h.Err, QStringLiteral("skip"));
            continue;
        }
        EXPECT_EQ(x.Name, Dir.QFile(QString::fromUtf8(c.name)));
        EXPECT_EQ(x.Status, QStringLiteral("OK - Renamed"));
        EXPECT_EQ(h.Name, Dir.QFile(QStringLiteral("h_001.mp3")));
    }
    // A file that is no input follows the rule.
    RunParams.Overwrite = opOverwrite;
    NewNamer();
    Namer->ProtectInputs({wav});
    EXPECT_EQ(Run(Row(Dir.QFile(QStringLiteral("x.webm")))).Name, mp3);
}

// Two runs name one output at once, each finding it free. Nothing is put at the name before the whole
// output: the first to finish takes it, and for the other the rule decides again (rename: the next number;
// overwrite: replaced; skip: skipped, its file left to the caller). A batch script makes no file.
TEST_F(OutputNames, TwoRunsChoosingOneNameAtOnceMeetAtTheEnd) {
    struct Case {
        TOverwriteParams rule;
        TOutputNamer::TCommit second;
        const char* secondName; // under out/
        const char* status;
        QByteArray atTheName; // at out/song.mp3 in the end
    } cases[] = {
        {opRename, TOutputNamer::cmMoved, "song_001.mp3", "OK - Renamed", "first"},
        {opOverwrite, TOutputNamer::cmMoved, "song.mp3", "OK - Overwritten", "second"},
        {opSkip, TOutputNamer::cmSkipped, "song.mp3", "Skipped", "first"},
    };
    RunParams.bAutoConvert = true;
    RunParams.bOverwriteParams = true;
    RunParams.OutDir = Dir.QFile(QStringLiteral("out"));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rule));
        std::filesystem::remove_all(Dir.File("out"));
        RunParams.Overwrite = c.rule;
        TOutputNamer first(Panel, RunParams, false), second(Panel, RunParams, false);
        String status1 = QStringLiteral("unchanged"), status2 = status1, err;
        String name1 = first.GetOutputFileName(Row(QStringLiteral("/a/song.webm")), QStringLiteral(".mp3"), false, status1, err);
        String name2 = second.GetOutputFileName(Row(QStringLiteral("/b/song.webm")), QStringLiteral(".mp3"), false, status2, err);
        const String song = Dir.QFile(QStringLiteral("out/song.mp3"));
        ASSERT_EQ(name1, song);
        ASSERT_EQ(name2, song);
        ASSERT_TRUE(QFileInfo(Dir.QFile(QStringLiteral("out"))).isDir()); // made by the naming
        const auto hidden1 = first.MakeTemporary(name1, err);
        const auto hidden2 = second.MakeTemporary(name2, err);
        ASSERT_TRUE(hidden1 && hidden2);
        EXPECT_FALSE(QFileInfo::exists(song)) << "something stands at the name before the whole output";
        testing_support::WriteFileBytes(hidden1->FileName(), "first");
        testing_support::WriteFileBytes(hidden2->FileName(), "second");

        EXPECT_EQ(first.Commit(*hidden1, name1, status1, err), TOutputNamer::cmMoved);
        EXPECT_EQ(name1, song);
        EXPECT_EQ(status1, QStringLiteral("unchanged"));
        EXPECT_EQ(second.Commit(*hidden2, name2, status2, err), c.second);
        EXPECT_EQ(err, String());
        EXPECT_EQ(name2, Dir.QFile(QStringLiteral("out/") + c.secondName));
        EXPECT_EQ(status2, QString::fromUtf8(c.status));
        EXPECT_EQ(testing_support::ReadFileBytes(song), c.atTheName);
        if (c.second == TOutputNamer::cmSkipped) {
            EXPECT_TRUE(QFileInfo::exists(hidden2->FileName())) << "the caller removes it";
            hidden2->Remove();
        } else {
            EXPECT_EQ(testing_support::ReadFileBytes(name2), "second");
        }
        EXPECT_EQ(QDir(Dir.QFile(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                  c.rule == opRename ? 2 : 1);
    }
    // A batch script makes no file.
    TOutputNamer batch(Panel, RunParams, true);
    String status, err;
    const String script = batch.GetOutputFileName(Row(QStringLiteral("/c/tune.webm")), QStringLiteral(".mp3"), false, status, err);
    EXPECT_EQ(batch.MakeTemporary(script, err), nullptr);
    EXPECT_EQ(err, String());
    EXPECT_FALSE(QFile::exists(script));
}

TEST_F(OutputNames, OutFileGoesToTheOutDirOrBesideTheInput) {
    RunParams.bAutoConvert = true;
    RunParams.OutFile = QStringLiteral("out.mp3");
    RunParams.OutDir = QStringLiteral("/x/dir/");
    EXPECT_EQ(Run(Row(QStringLiteral("/m/in.webm"))).Name, QStringLiteral("/x/dir/out.mp3"));
    Namer.reset();
    RunParams.OutDir.clear();
    EXPECT_EQ(Run(Row(QStringLiteral("/m/in.webm"))).Name, QStringLiteral("/m/out.mp3"));
    Namer.reset();
    RunParams.OutFile = QStringLiteral("/y/keep.ogg");   // a full path is taken whatever the format
    EXPECT_EQ(Run(Row(QStringLiteral("/m/in.webm")), QStringLiteral(".wav")).Name, QStringLiteral("/y/keep.ogg"));
}

TEST_F(OutputNames, ARunNeverOverwritesItsOwnOutput) {
    RunParams.bAutoConvert = true;
    RunParams.OutFile = QStringLiteral("out.mp3");
    RunParams.OutDir = Dir.QPath();
    RunParams.bOverwriteParams = true;
    for (TOverwriteParams rule : {opOverwrite, opRename, opSkip}) {
        SCOPED_TRACE(int(rule));
        Namer.reset();
        RunParams.Overwrite = rule;
        const Named first = Run(Row(QStringLiteral("/m/a.webm")));
        Touch(QStringLiteral("out.mp3"));   // the encoder wrote it
        const Named second = Run(Row(QStringLiteral("/m/b.webm")));
        const Named third = Run(Row(QStringLiteral("/m/c.webm")));
        EXPECT_EQ(first.Name, Dir.QFile(QStringLiteral("out.mp3")));
        if (rule == opSkip) {
            // The run's own name is skipped, never overwritten.
            for (const Named& later : {second, third}) {
                EXPECT_EQ(later.Status, QStringLiteral("Skipped"));
                EXPECT_EQ(later.Err, QStringLiteral("skip"));
            }
        } else {
            EXPECT_EQ(second.Name, Dir.QFile(QStringLiteral("out_001.mp3")));
            EXPECT_EQ(second.Err, String());
            EXPECT_EQ(third.Name, Dir.QFile(QStringLiteral("out_002.mp3")));   // out_001 was not written: still taken
            EXPECT_EQ(third.Status, QStringLiteral("OK - Renamed"));
        }
        std::filesystem::remove(Dir.File("out.mp3"));
    }
    // A file that was there before the run follows the rule.
    Namer.reset();
    Touch(QStringLiteral("out.mp3"));
    RunParams.Overwrite = opOverwrite;
    EXPECT_EQ(Run(Row(QStringLiteral("/m/a.webm"))).Name, Dir.QFile(QStringLiteral("out.mp3")));
}

// A folder that folds case as a FAT stick under a FUSE file system does: every spelling finds the one
// entry, which the listing shows by its own spelling, and each spelling has an inode number of its own.
int FoldingLookup(const QByteArray& Name, bool Follow, struct stat& St) {
    if ((Follow ? ::stat(Name.constData(), &St) : ::lstat(Name.constData(), &St)) == 0) return 0;
    const int slash = int(Name.lastIndexOf('/'));
    const QString leaf = QString::fromUtf8(Name.mid(slash + 1));
    const QDir folder(QString::fromUtf8(Name.left(slash)));
    for (const QString& entry : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (entry.compare(leaf, Qt::CaseInsensitive) == 0 &&
            ::lstat(QFile::encodeName(folder.filePath(entry)).constData(), &St) == 0) {
            St.st_ino += 1 + qHash(leaf) % 1000;
            return 0;
        }
    errno = ENOENT;
    return -1;
}

// On such a folder the run's own output, and a checked row's input, are known in every spelling: under
// overwrite a later row of another spelling is numbered, under skip skipped; a file that was there before
// the run is still written over.
TEST_F(OutputNames, TheRunsOwnOutputIsKnownInEverySpellingItsFolderFolds) {
    RunParams.bAutoConvert = true;
    RunParams.OutDir = Dir.QFile(QStringLiteral("o"));
    RunParams.bOverwriteParams = true;
    for (TOverwriteParams rule : {opOverwrite, opSkip}) {
        SCOPED_TRACE(int(rule));
        std::filesystem::remove_all(Dir.File("o"));
        RunParams.Overwrite = rule;
        NewNamer();
        Namer->Hooks.Lookup = FoldingLookup;
        const Named first = Run(Row(QStringLiteral("/m/Song.webm")));
        ASSERT_EQ(first.Name, Dir.QFile(QStringLiteral("o/Song.mp3")));
        Touch(QStringLiteral("o/Song.mp3")); // the encoder wrote it
        Namer->Claim(first.Name);           // and it took the name
        struct stat st {};
        ASSERT_EQ(FoldingLookup(QFile::encodeName(Dir.QFile(QStringLiteral("o/song.mp3"))), true, st), 0);
        const Named second = Run(Row(QStringLiteral("/m/song.webm")));
        if (rule == opSkip) {
            EXPECT_EQ(second.Status, QStringLiteral("Skipped"));
            EXPECT_EQ(second.Err, QStringLiteral("skip"));
        } else {
            EXPECT_EQ(second.Name, Dir.QFile(QStringLiteral("o/song_001.mp3")));
            EXPECT_EQ(second.Status, QStringLiteral("OK - Renamed"));
        }
    }
    // A checked row's input under another spelling.
    NewNamer();
    Namer->Hooks.Lookup = FoldingLookup;
    RunParams.Overwrite = opOverwrite;
    const QString input = Touch(QStringLiteral("o/Track.MP3"));
    Namer->ProtectInputs({input});
    EXPECT_EQ(Run(Row(QStringLiteral("/m/TRACK.webm"))).Name, Dir.QFile(QStringLiteral("o/TRACK_001.mp3")));
    // A file there before the run, in another spelling: the rule writes over it.
    const Named before = Run(Row(QStringLiteral("/m/song.webm")));
    EXPECT_EQ(before.Name, Dir.QFile(QStringLiteral("o/song.mp3")));
    EXPECT_EQ(before.Status, QStringLiteral("OK - Overwritten"));
}

TEST_F(OutputNames, OutDirIsCreatedOrReported) {
    RunParams.bAutoConvert = true;
    RunParams.OutDir = Dir.QFile(QStringLiteral("new/deeper"));
    EXPECT_EQ(Run(Row(QStringLiteral("/m/in.webm")), QStringLiteral(".wav")).Name, Dir.QFile(QStringLiteral("new/deeper/in.wav")));
    EXPECT_TRUE(std::filesystem::is_directory(Dir.File("new/deeper")));

    Touch(QStringLiteral("plain"));
    RunParams.OutDir = Dir.QFile(QStringLiteral("plain/sub"));
    const Named n = Run(Row(QStringLiteral("/m/in.webm")));
    EXPECT_EQ(n.Name, String());
    // The folder and the system's reason.
    EXPECT_EQ(n.Err, QStringLiteral("Couldn't create directory \"") + RunParams.OutDir + QStringLiteral("\" !\r\nNot a directory"));
    EXPECT_EQ(Namer->FolderProblem(), QStringLiteral("Not a directory"));
    EXPECT_EQ(FolderErrors, std::vector<String>{n.Err});

    // A language may put the folder first and break the line.
    TEngineTexts texts;
    texts.CantCreateDirectory = QStringLiteral("%s\\nis no folder");
    Panel.SetTexts(texts);
    EXPECT_EQ(Run(Row(QStringLiteral("/m/in.webm"))).Err, RunParams.OutDir + QStringLiteral("\r\nis no folder\r\nNot a directory"));

    RunParams.Silent = 2;   // nothing shown: the run's own folder check handles it
    EXPECT_EQ(Run(Row(QStringLiteral("/m/in.webm"))).Name, Dir.QFile(QStringLiteral("plain/sub/in.mp3")));
    EXPECT_EQ(FolderErrors.size(), 2u);
}

struct FitCase {
    const char* name;
    QString stem;
    int reserve;
    int keptUnits; // UTF-16 units of the stem that stay
};

class FitFileName : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitFileName, CutsTheStemAtACharacterSoTheNameFits255Bytes) {
    const auto& c = GetParam();
    const QString fitted = FitFileNameLength(QStringLiteral("/dir.d/") + c.stem + QStringLiteral(".mp3"), c.reserve);
    EXPECT_EQ(fitted, QStringLiteral("/dir.d/") + c.stem.left(c.keptUnits) + QStringLiteral(".mp3"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitFileName,
    ::testing::Values(FitCase{"shortStays", QString(10, u'a'), 0, 10},
                      FitCase{"exactlyFits", QString(251, u'a'), 0, 251},
                      FitCase{"oneByteOver", QString(252, u'a'), 0, 251},
                      FitCase{"asciiCut", QString(300, u'a'), 0, 251},
                      FitCase{"roomForACounter", QString(300, u'a'), 4, 247},
                      // 3 bytes each: 83 x 3 = 249 fit beside ".mp3", 84 would not
                      FitCase{"cjkCut", QString(90, QChar(0x6F22)), 0, 83},
                      // 4 bytes each (two UTF-16 units): 62 fit, the 63rd pair is not split
                      FitCase{"surrogatePairsStayWhole", QString::fromUcs4(std::u32string(70, U'\U0001F3B5').c_str()), 0, 124}),
    [](const auto& info) { return std::string(info.param.name); });

// A chapter part kept at the stem's end: the stem before it gives way first, and it keeps at least half
// the room (251 bytes beside ".mp3") when both are long.
TEST(FitFileName, KeepsTheTailBeforeTheStemGivesWay) {
    const struct {
        int head, tail, keptHead, keptTail;
    } cases[] = {{250, 13, 238, 13}, {4, 278, 4, 247}, {200, 200, 126, 125}, {10, 10, 10, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.head << "+" << c.tail);
        int kept = -1;
        const QString fitted = FitFileNameLength(QStringLiteral("/d/") + QString(c.head, u'a') + QString(c.tail, u'b') + QStringLiteral(".mp3"),
                                                 0, c.tail, &kept);
        EXPECT_EQ(fitted, QStringLiteral("/d/") + QString(c.keptHead, u'a') + QString(c.keptTail, u'b') + QStringLiteral(".mp3"));
        EXPECT_EQ(kept, c.keptTail);
    }
}

TEST_F(OutputNames, ALongChapterTitleGivesANameLinuxTakes) {
    TFileRowInfo row = Row(Dir.QFile(QStringLiteral("talk.webm")));
    row.bChapter = true;
    row.ChapterNo = QStringLiteral("1");
    row.ChapterTitle = QString(90, QChar(0x6F22));
    const Named first = Run(row);
    EXPECT_LE(rtl::ExtractFileName(first.Name).toUtf8().size(), 255);
    EXPECT_TRUE(first.Name.endsWith(QStringLiteral(".mp3")));
    ASSERT_TRUE(QFile(first.Name).open(QIODevice::WriteOnly)); // the file system takes it
    // The existing-file rule works on the cut name; the counter still fits.
    Namer.reset();
    const Named second = Run(row);
    EXPECT_NE(second.Name, first.Name);
    EXPECT_TRUE(second.Name.endsWith(QStringLiteral("_001.mp3")));
    EXPECT_LE(rtl::ExtractFileName(second.Name).toUtf8().size(), 255);
    EXPECT_EQ(second.Status, QStringLiteral("OK - Renamed"));
}

// A 250-byte input with chapters: each chapter's name keeps its number and title, and the stem before
// them gives way, cut between two characters of the name's own charset; the numbered name keeps them too.
struct LongStemCase {
    const char* name;
    const char* locale; // the charset the name's bytes are in, when they are not UTF-8
    QByteArray stem, kept, keptNumbered;
};

class LongStemChapter : public ::testing::TestWithParam<LongStemCase> {};

TEST_P(LongStemChapter, KeepsTheChaptersNumberAndTitle) {
    const LongStemCase& c = GetParam();
    ASSERT_EQ(c.stem.size(), 250);
    const QByteArray savedCType = ::setlocale(LC_CTYPE, nullptr);
    std::optional<testing_support::TLocaleEnvironment> locale;
    if (c.locale) {
        const QString path = testing_support::MadeLocale(QString::fromLatin1(c.locale));
        if (path.isEmpty()) GTEST_SKIP() << "localedef could not make " << c.locale;
        locale.emplace(path, QString::fromLatin1(c.locale));
        ASSERT_NE(::setlocale(LC_CTYPE, ""), nullptr);
    }
    struct RestoreCType {
        QByteArray Saved;
        ~RestoreCType() { ::setlocale(LC_CTYPE, Saved.constData()); }
    } restore{savedCType};
    TempDir dir;
    TEncoderPanel panel;
    TRunParams params;
    const String folder = dir.QPath() + u'/';
    const TFileRowInfo row{folder + rtl::FromNative(c.stem + ".webm"), true, 0, 1000, QStringLiteral("Intro"), QStringLiteral("1")};
    for (const auto& [kept, suffix] : {std::pair(c.kept, ""), std::pair(c.keptNumbered, "_001")}) {
        SCOPED_TRACE(suffix);
        TOutputNamer namer(panel, params, false);
        String status, err;
        const String name = namer.GetOutputFileName(row, QStringLiteral(".mp3"), true, status, err);
        EXPECT_EQ(err, String());
        EXPECT_EQ(rtl::Native(name), rtl::Native(folder) + kept + " - 01 - Intro" + suffix + ".mp3");
        const int fd = ::open(rtl::Native(name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        EXPECT_GE(fd, 0) << "the file system refused it";
        if (fd >= 0) ::close(fd);
    }
}

// 255 bytes less ".mp3" and " - 01 - Intro" leave the stem 238, and 234 beside "_001".
const QByteArray Kan = "\xE6\xBC\xA2"; // a letter of 3 bytes in UTF-8
const QByteArray EucA = "\xA4\xA2";     // a letter of 2 bytes in EUC-JP, no UTF-8
const QByteArray Big5One = "\xA4\x40", Big5Gong = "\xA5\x5C", GbkQi = "\x81\x40";

INSTANTIATE_TEST_SUITE_P(
    Cases, LongStemChapter,
    ::testing::Values(LongStemCase{"ascii", nullptr, QByteArray(250, 'a'), QByteArray(238, 'a'), QByteArray(234, 'a')},
                      LongStemCase{"threeByteLetters", nullptr, "a" + Kan.repeated(83), "a" + Kan.repeated(79), "a" + Kan.repeated(77)},
                      LongStemCase{"notUtf8", nullptr, QByteArray(250, '\xE9'), QByteArray(238, '\xE9'), QByteArray(234, '\xE9')},
                      LongStemCase{"eucJp", "ja_JP.EUC-JP", "a" + EucA.repeated(124) + "b", "a" + EucA.repeated(118),
                                   "a" + EucA.repeated(116)},
                      // A second byte that is ASCII: "一" (A4 40) and "功" (A5 5C) in Big5, "丂" (81 40) in GBK.
                      LongStemCase{"big5", "zh_TW.BIG5", "a" + Big5One.repeated(124) + "b", "a" + Big5One.repeated(118),
                                   "a" + Big5One.repeated(116)},
                      LongStemCase{"big5Backslash", "zh_TW.BIG5", "a" + Big5Gong.repeated(124) + "b",
                                   "a" + Big5Gong.repeated(118), "a" + Big5Gong.repeated(116)},
                      LongStemCase{"gbk", "zh_CN.GBK", "a" + GbkQi.repeated(124) + "b", "a" + GbkQi.repeated(118),
                                   "a" + GbkQi.repeated(116)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputNames, ManyRowsOfOneOutFileAreNumberedInOrder) {
    RunParams.bAutoConvert = true;
    RunParams.OutFile = QStringLiteral("all.mp3");
    RunParams.OutDir = Dir.QPath();
    Touch(QStringLiteral("all_002.mp3")); // there before the run
    QStringList got;
    for (int i = 0; i < 5; ++i) got << rtl::ExtractFileName(Run(Row(QStringLiteral("/m/in.webm"))).Name);
    EXPECT_EQ(got, QStringList({"all.mp3", "all_001.mp3", "all_003.mp3", "all_004.mp3", "all_005.mp3"}));
    // A number freed since is not given again: the outputs stay in the order of their rows.
    std::filesystem::remove(Dir.File("all_002.mp3"));
    EXPECT_EQ(rtl::ExtractFileName(Run(Row(QStringLiteral("/m/in.webm"))).Name),
              QStringLiteral("all_006.mp3"));
}

TEST_F(OutputNames, AClaimIsKnownUnderAnotherSpellingOfItsPath) {
    std::filesystem::create_directory(Dir.File("real"));
    std::filesystem::create_directory_symlink(Dir.File("real"), Dir.File("link"));
    TOutputNamer namer(Panel, RunParams, false);
    namer.Claim(Dir.QFile(QStringLiteral("real/a.mp3")));
    EXPECT_TRUE(namer.Claimed(Dir.QFile(QStringLiteral("link/a.mp3"))));
    EXPECT_TRUE(namer.Claimed(Dir.QFile(QStringLiteral("real/../real/a.mp3"))));
    EXPECT_FALSE(namer.Claimed(Dir.QFile(QStringLiteral("real/b.mp3"))));
    // An existing file claimed once is known by its inode, also through a hard link.
    const QString existing = Touch(QStringLiteral("real/c.mp3"));
    namer.Claim(existing);
    std::filesystem::create_hard_link(Dir.File("real/c.mp3"), Dir.File("hard.mp3"));
    EXPECT_TRUE(namer.Claimed(Dir.QFile(QStringLiteral("hard.mp3"))));
}

// What the row removes when it ends without an output is its hidden file, and only while it is the file
// the row made: never one put in its place, never what stands at the output's name.
TEST_F(OutputNames, TheRowRemovesOnlyItsOwnHiddenFile) {
    using Action = std::function<void(const QString&)>;
    const Action none = [](const QString&) {};
    const Action write = [](const QString& F) { testing_support::WriteFileBytes(F, "encoded"); };
    const Action replace = [](const QString& F) {
        testing_support::WriteFileBytes(F + ".part", "someone else's");
        std::filesystem::rename((F + ".part").toStdString(), F.toStdString());
    };
    struct Case {
        const char* name;
        Action meanwhile; // on the hidden file
        bool removed;
    } cases[] = {{"left empty", none, true}, {"written", write, true}, {"replaced by someone else", replace, false}};
    RunParams.bOverwriteParams = true;
    RunParams.Overwrite = opOverwrite;
    const String song = Dir.QFile(QStringLiteral("song.mp3"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::WriteFileBytes(song, "old");
        NewNamer();
        const String name = Run(Row(Dir.QFile(QStringLiteral("song.webm")))).Name;
        ASSERT_EQ(name, song);
        String err;
        const auto hidden = Namer->MakeTemporary(name, err);
        ASSERT_TRUE(hidden);
        c.meanwhile(hidden->FileName());
        testing_support::WriteFileBytes(song, "touched"); // a player's count, a tag editor
        hidden->Remove();
        EXPECT_EQ(QFileInfo::exists(hidden->FileName()), !c.removed);
        EXPECT_EQ(testing_support::ReadFileBytes(song), "touched");
        std::filesystem::remove(hidden->FileName().toStdString());
    }
}

// The encoder's own file beside the output, and its move into the output's place. A name chosen to be
// written over takes it whatever is there then (a link is replaced, its target untouched); a name that was
// free is never taken from someone who put a file or link there since (the next number, under rename). A
// FIFO is written in place; so is nothing in batch mode.
TEST_F(OutputNames, TheWholeFileTakesOnlyWhatTheRowMayReplace) {
    using Action = std::function<void(const QString&)>;
    const Action none = [](const QString&) {};
    const Action takeOver = [](const QString& F) {
        testing_support::WriteFileBytes(F + ".new", "someone else's");
        std::filesystem::rename((F + ".new").toStdString(), F.toStdString());
    };
    const Action link = [this](const QString& F) {
        std::filesystem::remove(F.toStdString());
        std::filesystem::create_symlink(Dir.File("target.mp3"), F.toStdString());
    };
    const Action dangling = [](const QString& F) { std::filesystem::create_symlink("gone.mp3", F.toStdString()); };
    struct Case {
        const char* name;
        bool overwrite;   // the name is taken as it is (else it was free)
        Action meanwhile; // after the hidden file is made, before the move
        const char* took; // the name the whole file took
        bool linked = false; // under overwrite the name is a link to target.mp3 when chosen
    } cases[] = {
        {"free", false, none, "song.mp3"},
        {"free, then someone else's file put there", false, takeOver, "song_001.mp3"},
        {"free, then a dangling link put there", false, dangling, "song_001.mp3"},
        {"overwrite", true, none, "song.mp3"},
        {"overwrite, another run's file there now", true, takeOver, "song.mp3"},
        {"overwrite, a link there now", true, link, "song.mp3"},
        {"overwrite, a link there from the start", true, none, "song.mp3", true},
    };
    RunParams.bOverwriteParams = true;
    const String song = Dir.QFile(QStringLiteral("song.mp3"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::WriteFileBytes(Dir.QFile(QStringLiteral("target.mp3")), "target");
        for (const char* f : {"song.mp3", "song_001.mp3"}) std::filesystem::remove(Dir.File(f));
        if (c.linked) {
            link(song);
        } else if (c.overwrite) {
            testing_support::WriteFileBytes(song, "old");
            ::chmod(QFile::encodeName(song).constData(), 0640);
        }
        RunParams.Overwrite = c.overwrite ? opOverwrite : opRename;
        NewNamer();
        String name = Run(Row(Dir.QFile(QStringLiteral("song.webm")))).Name, status = QStringLiteral("unchanged"), err;
        ASSERT_EQ(name, song);
        const auto hidden = Namer->MakeTemporary(name, err);
        ASSERT_TRUE(hidden) << err.toStdString();
        const String temporary = hidden->FileName();
        EXPECT_EQ(QFileInfo(temporary).path(), Dir.QPath());
        EXPECT_TRUE(QFileInfo(temporary).fileName().startsWith(QStringLiteral(".song-"))) << temporary.toStdString();
        EXPECT_TRUE(temporary.endsWith(QStringLiteral(".mp3")));
        // The mode of the file it is to replace.
        if (c.overwrite && !c.linked) EXPECT_EQ(QFileInfo(temporary).permissions() & 0x0777, 0x0640);
        testing_support::WriteFileBytes(hidden->Path(), "whole");
        c.meanwhile(name);
        EXPECT_EQ(Namer->Commit(*hidden, name, status, err), TOutputNamer::cmMoved);
        EXPECT_EQ(err, String());
        EXPECT_EQ(name, Dir.QFile(QString::fromUtf8(c.took)));
        EXPECT_EQ(status, name == song ? QStringLiteral("unchanged") : QStringLiteral("OK - Renamed"));
        EXPECT_EQ(testing_support::ReadFileBytes(name), "whole");
        EXPECT_FALSE(QFileInfo::exists(temporary));
        if (name != song) EXPECT_TRUE(QFileInfo(song).isSymLink() || testing_support::ReadFileBytes(song) == "someone else's");
        EXPECT_EQ(testing_support::ReadFileBytes(Dir.QFile(QStringLiteral("target.mp3"))), "target");
        // Moved, it is the row's own: a later row of the run numbers around it.
        const String next = Run(Row(Dir.QFile(QStringLiteral("song.webm")))).Name;
        EXPECT_NE(next, name);
        EXPECT_NE(next, song);
    }

    // Written in place: a FIFO (its reader takes the sound), and everything in batch mode.
    const String fifo = Dir.QFile(QStringLiteral("fifo.mp3"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    String err = QStringLiteral("unchanged");
    EXPECT_EQ(Namer->MakeTemporary(fifo, err), nullptr);
    EXPECT_EQ(err, String());
    // No folder to write in: the system's reason.
    EXPECT_EQ(Namer->MakeTemporary(Dir.QFile(QStringLiteral("nowhere/song.mp3")), err), nullptr);
    EXPECT_EQ(err, QStringLiteral("No such file or directory"));
    // A folder where no file may be made (a read-only file system where one may be mounted, else a folder
    // without write permission, which root ignores): the system's reason.
    const QString locked = Dir.QFile(QStringLiteral("locked"));
    QDir().mkpath(locked);
    const QByteArray lockedName = QFile::encodeName(locked);
    const bool mounted = ::mount("tw-ro", lockedName.constData(), "tmpfs", MS_RDONLY, "size=16k") == 0;
    if (!mounted) ::chmod(lockedName.constData(), 0555);
    if (mounted || ::geteuid() != 0) {
        EXPECT_EQ(Namer->MakeTemporary(locked + QStringLiteral("/song.mp3"), err), nullptr);
        EXPECT_EQ(err, mounted ? QStringLiteral("Read-only file system") : QStringLiteral("Permission denied"));
    } else {
        std::printf("[ SKIPPED  ] a folder where no file may be made: root, and nothing may be mounted here\n");
    }
    if (mounted) ::umount2(lockedName.constData(), MNT_DETACH);
    NewNamer(true);
    EXPECT_EQ(Namer->MakeTemporary(Dir.QFile(QStringLiteral("script.mp3")), err), nullptr);
    EXPECT_EQ(err, String());
}

// The output folder is a link, pointed elsewhere once the hidden file is made: the row goes on in the
// folder it opened, so the whole file takes its name there, beside where it was written, and the other
// folder gets nothing. Its own steps reach the hidden file through the folder it holds.
TEST_F(OutputNames, AFolderLinkSwappedMeanwhileLeavesTheOutputInTheFolderOpened) {
    std::filesystem::create_directory(Dir.File("a"));
    std::filesystem::create_directory(Dir.File("b"));
    std::filesystem::create_directory_symlink("a", Dir.File("out"));
    RunParams.bAutoConvert = true;
    RunParams.OutDir = Dir.QFile(QStringLiteral("out"));
    String name = Run(Row(QStringLiteral("/m/song.webm"))).Name, status, err;
    ASSERT_EQ(name, Dir.QFile(QStringLiteral("out/song.mp3")));
    const auto hidden = Namer->MakeTemporary(name, err);
    ASSERT_TRUE(hidden);
    testing_support::WriteFileBytes(hidden->FileName(), "whole"); // the encoder, by name, into a/
    std::filesystem::create_directory_symlink("b", Dir.File("out.new"));
    std::filesystem::rename(Dir.File("out.new"), Dir.File("out"));
    EXPECT_EQ(testing_support::ReadFileBytes(hidden->Path()), "whole");
    EXPECT_TRUE(hidden->Flush(err)) << err.toStdString();
    ASSERT_EQ(Namer->Commit(*hidden, name, status, err), TOutputNamer::cmMoved) << err.toStdString();
    EXPECT_EQ(testing_support::ReadFileBytes(Dir.QFile(QStringLiteral("a/song.mp3"))), "whole");
    EXPECT_EQ(QDir(Dir.QFile(QStringLiteral("a"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"song.mp3"});
    EXPECT_TRUE(QDir(Dir.QFile(QStringLiteral("b"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Started with standard input closed, the folder the row holds would get descriptor 0: it is held on
// another, and 0 stays closed.
TEST_F(OutputNames, TheHeldFolderStaysOffTheStandardDescriptors) {
    RunParams.bAutoConvert = true;
    RunParams.OutDir = Dir.QPath();
    const String name = Run(Row(QStringLiteral("/m/in.webm"))).Name;
    const int savedInput = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    ::close(0);
    String err;
    auto hidden = Namer->MakeTemporary(name, err);
    const bool zeroTaken = ::fcntl(0, F_GETFD) != -1;
    const int held = hidden ? hidden->Folder() : -1;
    hidden.reset();
    const bool heldLeftOpen = held >= 0 && ::fcntl(held, F_GETFD) != -1;
    if (savedInput >= 0) {
        ::dup2(savedInput, 0);
        ::close(savedInput);
    } else {
        ::close(0);
    }
    EXPECT_FALSE(zeroTaken);
    EXPECT_GT(held, 2);
    EXPECT_FALSE(heldLeftOpen);
    EXPECT_EQ(err, String());
}

} // namespace
