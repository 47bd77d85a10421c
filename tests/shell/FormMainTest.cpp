// The main window headless: start-up order, closing (refused while converting, waiting for an add loop,
// -AUTOCLOSE), the settings file, adding files and chapter rows, the list's cells, footer and actions,
// the deferred row refresh, and Convert through the window with the stand-in encoder.
#include "app/shell/FormMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <fstream>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/engine/Analysis.h"
#include "app/engine/FormProgress.h"
#include "app/engine/ConRun.h"
#include "app/engine/MediaInfoReport.h"
#include "app/engine/Metadata.h"
#include "app/engine/Procs.h"
#include "app/engine/Profiles.h"
#include "app/shell/AppStrings.h"
#include "app/shell/CmdLine.h"
#include "app/shell/FormAbout.h"
#include "app/shell/FormCmdLine.h"
#include "app/shell/FormErrors.h"
#include "app/shell/FormFileInfo.h"
#include "app/shell/FormMainLang.h"
#include "base/MemIniFile.h"
#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "skins/SkItem.h"
#include "tests/shell/OneSecondOfOpus.h"
#include "tests/shell/ScreenPicture.h"
#include "tests/shell/NonRegularEntries.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Locales.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"
#include "win/comdlg32/commdlg.h"
#include "win/kernel32/winbase.h"
#include "win/shell32/shellapi.h"
#include "win/shell32/shlobj.h"

namespace {

using namespace shell;
using testing_support::FormHarness;
using testing_support::TempDir;

// The program's folder is a temporary one, so the settings file and profiles are the test's own.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SetProgramDirOverride(Program.QPath());
        engine::ForgetMissingTools();
    }
    void TearDown() override {
        H.reset();
        engine::SetProgramDirOverride({});
        StartArgs.reset();
        FormProgress = nullptr;
        FormErrors = nullptr;
        FormFileInfo = nullptr;
        FormCmdLine = nullptr;
        PowerOffWindows = nullptr;
        TwSetShellLauncher(nullptr);
        bConverting = false;
    }

    TFormMain* Create(const QStringList& Args = {}) {
        StartArgs = Args;
        H.reset(); // first: a harness made while the last one lives would lose the box handler with it
        H = std::make_unique<FormHarness>();
        TFormMain* w = H->Create<TFormMain>();
        if (RealAnalysis) return w;
        // Rows from fixed facts: no tools run.
        w->AnalyseForRow = [this](const String& FileName, engine::TVideoFileInfo& Info, engine::TTagRec& Tags) {
            ++Analysed;
            if (OnAnalyse) OnAnalyse(FileName);
            Info.Duration = 60000;
            Info.MenuExists = Chapters > 0;
            Info.NumberOfAudioStreams = AudioStreams;
            Info.AudioStreams[0] = Audio;
            Info.NumberOfVideoStreams = WithVideo ? 1 : 0;
            Info.VideoStreams[0].Codec = QStringLiteral("VP9");
            Info.VideoStreams[0].Bitrate = 1250;
            Info.VideoStreams[0].Width = 1920;
            Info.VideoStreams[0].Height = 1080;
            Tags.Title = QStringLiteral("A title");
            Tags.TrackNo = QStringLiteral("3");
            Tags.TrackCount = QStringLiteral("12");
        };
        w->ReadChapters = [this](const String&, engine::TVideoFileInfo& Info) {
            Info.ChapterCount = Chapters;
            for (int i = 0; i < std::min(Chapters, engine::MaxChapters); ++i) {
                engine::TMediaChapter& c = Info.Chapters[size_t(i)];
                c.Exists = true;
                c.Title = QStringLiteral("Part %1").arg(i + 1);
                c.StartTimeMs = i * 1000;
                c.EndTimeMs = (i + 1) * 1000;
                c.DurationMs = 1000;
            }
        };
        w->AnalyseSelected = [this](const String& FileName) {
            Selected << FileName;
            return engine::TVideoFileInfo();
        };
        return w;
    }
    QString Media(const QString& Name, const QByteArray& Bytes = QByteArray(1000, 'm')) {
        QDir(Dir.QPath()).mkpath(QFileInfo(Name).path());
        return Dir.Write(Name, Bytes);
    }
    QString Cell(TFormMain* W, int Col, int Row) { return W->ng->GetCell(Col, Row)->AsString(); }
    // Every row as its cells' texts joined by "|".
    QStringList Rows(TFormMain* W) {
        QStringList all;
        for (int r = 0; r < W->ng->RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < W->ng->Columns()->Count(); ++c) cells << Cell(W, c, r);
            all << cells.join('|');
        }
        return all;
    }
    QString Shown(TFormMain* W, int Col, int Row) { return W->ng->GetDrawText(Col, Row); }
    void WriteIni(const QByteArray& Text) { testing_support::WriteFileBytes(Program.QFile("TunewrightApp.ini"), Text); }

    TempDir Program, Dir;
    std::unique_ptr<FormHarness> H;
    int Analysed = 0, Chapters = 0, AudioStreams = 1;
    bool WithVideo = false;
    bool RealAnalysis = false; // the window's own analysis through the real tools
    engine::TAudioStreamInfo Audio = [] {
        engine::TAudioStreamInfo a;
        a.Exists = true;
        a.Codec = QStringLiteral("AAC");
        a.Bitrate = 128;
        a.BitrateMode = QStringLiteral("VBR");
        a.Channels = 2;
        a.SamplingRate = 48000;
        a.StreamSize = 960000;
        return a;
    }();
    std::function<void(const String&)> OnAnalyse;
    QStringList Selected;
};

// ---- adding ----------------------------------------------------------------------------------------

TEST_F(MainWindow, AddingAcceptsByExtensionExactPathAndExistence) {
    TFormMain* w = Create();
    const QString webm = Media("a.webm");
    const QString upper = Media("A.webm");
    const QString mp3 = Media("song.mp3");
    QDir(Dir.QPath()).mkpath("folder.webm");
    const QString blanks = Media(" blank name .webm");
    struct Case {
        QString file;
        bool acceptAll;
        TAddResult result;
    } cases[] = {
        {webm, false, arAdded},
        {webm, false, arListed},
        {Dir.QFile("sub/../a.webm"), false, arListed}, // the same file by another spelling
        {upper, false, arAdded},                        // another file here
        {mp3, false, arNotAccepted},
        {mp3, true, arAdded},
        {Dir.QFile("folder.webm"), false, arMissing},
        {Dir.QFile("gone.webm"), false, arMissing},
        {blanks, false, arAdded},
    };
    for (const Case& c : cases) {
        engine::AppParams.AcceptAllMediaFiles = c.acceptAll;
        EXPECT_EQ(w->AddToList(c.file, true), c.result) << c.file.toStdString();
    }
    ASSERT_EQ(w->ng->RowCount(), 4);
    // The outer blanks stay: the row names the file that exists.
    EXPECT_EQ(w->GetNgFullFileName(3), blanks);
    EXPECT_EQ(Cell(w, colFileName, 3), " blank name .webm");
}

TEST_F(MainWindow, ARowCarriesTheAnalysisTagsAndTexts) {
    WithVideo = true;
    TFormMain* w = Create();
    const QString f = Media("clip.webm", QByteArray(4321, 'x'));
    ASSERT_EQ(w->AddToList(f, true), arAdded);
    EXPECT_EQ(Cell(w, colNo, 0), "1");
    EXPECT_EQ(Cell(w, colDirectory, 0), Dir.QPath());
    EXPECT_EQ(Cell(w, colSize, 0), "4321");
    EXPECT_EQ(Cell(w, colDuration, 0), "60000");
    EXPECT_EQ(Cell(w, colTagTitle, 0), "A title");
    EXPECT_EQ(Cell(w, colTagTrackNo, 0), "3 / 12");
    EXPECT_EQ(Cell(w, colVideo, 0), "VP9, 1 250 kbit/s, 1 920 x 1 080");
    EXPECT_EQ(Cell(w, colAudio, 0), "AAC, 128 kbit/s VBR, Channels: 2");
    EXPECT_EQ(Cell(w, colAudioCodec, 0), "AAC");
    EXPECT_EQ(Cell(w, colStatus, 0), "Ready");
    EXPECT_EQ(Cell(w, colFileType, 0), "0");

    // No analysis: name, folder, size and status only.
    engine::AppParams.FileAnalysis = engine::faNone;
    const QString g = Media("plain.webm");
    w->AddToList(g, true);
    EXPECT_EQ(Analysed, 1);
    EXPECT_EQ(Cell(w, colAudio, 1), "");
    EXPECT_EQ(Shown(w, colDuration, 1), "");

    // A file without sound: its audio cells stay empty, not zeros.
    engine::AppParams.FileAnalysis = engine::faQuick;
    AudioStreams = 0;
    w->AddToList(Media("silent.webm"), true);
    for (int col : {colAudio, colAudioCodec, colAudioCodecID, colAudioProfile}) EXPECT_EQ(Cell(w, col, 2), "") << col;
    EXPECT_EQ(Cell(w, colStatus, 2), "No audio stream");
    EXPECT_EQ(Cell(w, colVideo, 2), "VP9, 1 250 kbit/s, 1 920 x 1 080");
}

TEST_F(MainWindow, ChapterRowsFollowTheirFileAtMost256) {
    struct Case {
        int chapters, rows;
    } cases[] = {{1, 1}, {3, 4}, {300, 257}};
    for (const Case& c : cases) {
        Chapters = c.chapters;
        TFormMain* w = Create();
        const QString f = Media("talk.webm", QByteArray(60000, 'x'));
        w->AddToList(f, true);
        ASSERT_EQ(w->ng->RowCount(), c.rows) << c.chapters;
        if (c.rows == 1) {
            EXPECT_TRUE(w->ng->GetCell(colActive, 0)->AsBoolean());
            continue;
        }
        EXPECT_FALSE(w->ng->GetCell(colActive, 0)->AsBoolean());
        EXPECT_EQ(Cell(w, colChapterCount, 0), QString::number(c.chapters));
        EXPECT_TRUE(w->IsChapterRow(1));
        EXPECT_TRUE(w->ng->GetCell(colActive, 1)->AsBoolean());
        EXPECT_EQ(Cell(w, colFileName, 1), "        talk.webm");
        EXPECT_EQ(w->GetNgFullFileName(1), f);
        EXPECT_EQ(Cell(w, colChapterTitle, 2), "Part 2");
        // 1 s of 60 s of 60000 bytes.
        EXPECT_EQ(Cell(w, colSize, 1), "1000");
        EXPECT_EQ(Shown(w, colChapterStart, 1), "00:00:00");
        EXPECT_EQ(Cell(w, colStatus, 1), "Ready");
    }
    // The chapters of a file without sound say so, as their file does.
    Chapters = 3;
    AudioStreams = 0;
    WithVideo = true;
    TFormMain* w = Create();
    w->AddToList(Media("video.webm"), true);
    ASSERT_EQ(w->ng->RowCount(), 4);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Cell(w, colStatus, r), "No audio stream") << r;
}

// The window's own analysis against the prober's and the library's command-line reports.
TEST_F(MainWindow, RowsMatchTheProberAndTheLibraryChaptersToo) {
    TW_REQUIRE_FIXTURES();
    TW_REQUIRE_TOOL("ffprobe");
    TW_REQUIRE_TOOL("mediainfo");
    RealAnalysis = true;
    TFormMain* w = Create();
    engine::AppParams.FileAnalysis = engine::faFull;
    engine::AppParams.SplitChapters = true;
    for (auto id : {testing_support::EFixture::WebmVp9Opus, testing_support::EFixture::Chapters}) {
        const QString file = testing_support::Fixture(id);
        w->actClearFileList->Execute();
        ASSERT_EQ(w->AddToList(file, true), arAdded);
        const QJsonObject probe = testing_support::FfprobeJson(file).object();
        const auto mi = testing_support::RunProgram("mediainfo", {"--Output=JSON", file});
        ASSERT_TRUE(mi.Ok()) << mi.Describe();
        QJsonObject general, audio, video;
        for (const QJsonValue t : QJsonDocument::fromJson(mi.Out).object()["media"].toObject()["track"].toArray()) {
            const QString type = t.toObject()["@type"].toString();
            if (type == "General") general = t.toObject();
            if (type == "Audio") audio = t.toObject();
            if (type == "Video") video = t.toObject();
        }
        // A video stream without a bit rate sends full analysis to the encoder's report, in hundredths.
        EXPECT_NEAR(Cell(w, colDuration, 0).toDouble(), probe["format"].toObject()["duration"].toString().toDouble() * 1000, 10)
            << file.toStdString();
        EXPECT_EQ(Cell(w, colAudioCodec, 0), audio["Format"].toString());
        QJsonObject probeAudio;
        for (const QJsonValue st : probe["streams"].toArray())
            if (st.toObject()["codec_type"] == "audio") probeAudio = st.toObject();
        EXPECT_EQ(Cell(w, colAudioChannels, 0).toInt(), probeAudio["channels"].toInt());
        EXPECT_EQ(Cell(w, colAudioSampling, 0), probeAudio["sample_rate"].toString());
        EXPECT_TRUE(Cell(w, colVideo, 0).startsWith(video["Format"].toString())) << Cell(w, colVideo, 0).toStdString();
        EXPECT_TRUE(Cell(w, colVideo, 0).endsWith(video["Width"].toString() + " x " + video["Height"].toString()));
        EXPECT_EQ(Cell(w, colSize, 0), general["FileSize"].toString());

        const QJsonArray chapters = probe["chapters"].toArray();
        ASSERT_EQ(w->ng->RowCount(), chapters.size() > 1 ? 1 + chapters.size() : 1);
        for (int i = 0; i < chapters.size() && chapters.size() > 1; ++i) {
            const QJsonObject c = chapters[i].toObject();
            EXPECT_EQ(Cell(w, colChapterTitle, i + 1), c["tags"].toObject()["title"].toString());
            EXPECT_EQ(Cell(w, colChapterStart, i + 1).toLongLong(), std::llround(c["start_time"].toString().toDouble() * 1000));
            EXPECT_EQ(Cell(w, colChapterEnd, i + 1).toLongLong(), std::llround(c["end_time"].toString().toDouble() * 1000));
        }
    }
}

// File lists as another program writes them, in every encoding the reader takes, and a saved list read
// back by that program.
TEST_F(MainWindow, FileListsInEveryEncodingAndASavedListReadBack) {
    TW_REQUIRE_TOOL("python3");
    TFormMain* w = Create();
    const QString accented = Media(QString::fromUtf8("caf\xC3\xA9 song.webm"));
    const QString cyrillic = Media(QString::fromUtf8("\xD0\x96 song.webm"));
    struct Case {
        const char* codec; // Python's name
        bool bothNames;    // Windows-1252 has no Cyrillic
    } cases[] = {{"utf-16", true}, {"utf-16-be", true}, {"utf-8-sig", true}, {"utf-8", true}, {"cp1252", false}};
    for (const Case& c : cases) {
        w->actClearFileList->Execute();
        const QString list = Dir.QFile(QString("list-%1.lst").arg(c.codec));
        const QString names = c.bothNames ? accented + "\r\n" + cyrillic : accented;
        // UTF-16 big-endian: Python writes no byte-order mark for it, so the test puts one first.
        const QString script = QString("import sys; t = sys.argv[2]; c = sys.argv[1]; "
                                       "b = ('\\ufeff' + t if c == 'utf-16-be' else t).encode(c); "
                                       "open(sys.argv[3], 'wb').write(b)");
        const auto r = testing_support::RunProgram("python3", {"-c", script, c.codec, names, list});
        ASSERT_TRUE(r.Ok()) << r.Describe();
        w->LoadFileList(list);
        ASSERT_EQ(w->ng->RowCount(), c.bothNames ? 2 : 1) << c.codec;
        EXPECT_EQ(w->GetNgFullFileName(0), accented) << c.codec;
        if (c.bothNames) {
            EXPECT_EQ(w->GetNgFullFileName(1), cyrillic) << c.codec;
        }
    }
    const QString saved = Dir.QFile("saved.lst");
    w->SaveFileList(saved);
    const auto r = testing_support::RunProgram(
        "python3", {"-c", "import sys; print('|'.join(open(sys.argv[1], encoding='utf-8-sig').read().splitlines()))", saved});
    ASSERT_TRUE(r.Ok()) << r.Describe();
    EXPECT_EQ(QString::fromUtf8(r.Out).trimmed(), accented);
}

// A folder: only accepted files, sorted, and a close in the middle stops it and then closes.
TEST_F(MainWindow, ACloseDuringAnAddLoopWaitsForItAndStops) {
    TFormMain* w = Create();
    w->Show();
    for (const char* n : {"c.webm", "a.webm", "b.webm", "notes.txt"}) Media(QString("in/") + n);
    OnAnalyse = [&](const String&) {
        if (Analysed == 1) w->Close();
    };
    w->AddFolder(Dir.QFile("in"), true);
    // The first file was being analysed when the close came: the loop stopped after it, the window
    // stayed, and nothing the loop used was freed under it.
    EXPECT_EQ(w->ng->RowCount(), 1);
    EXPECT_EQ(Cell(w, colFileName, 0), "a.webm");
    EXPECT_TRUE(w->Visible());
    EXPECT_FALSE(QFile::exists(Program.QFile("TunewrightApp.ini")));
    H->Advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(w->Visible());
    EXPECT_TRUE(QFile::exists(Program.QFile("TunewrightApp.ini")));
}

// While files are added the caption says so and counts them; a Convert pressed meanwhile waits for the
// whole list, and Escape stops the adding without closing the window.
TEST_F(MainWindow, WhileAddingTheCaptionCountsAConvertWaitsAndEscapeStops) {
    TFormMain* w = Create();
    w->Show();
    engine::AppParams.ffmpeg = QStringLiteral(TW_FAKE_ENCODER);
    w->RunAnalyse = [](const String& FileName, const String&) { return shell_test::OneSecondOfOpus(FileName); };
    QStringList lines;
    for (int i = 0; i < 12; ++i) lines << Media(QString("in/%1.webm").arg(i));
    const QString list = Dir.Write("in.lst", lines.join("\n").toUtf8());
    // One file listed already, so that Convert is there to press.
    w->AddToList(lines[0], true);
    const QString plain = w->Caption();
    QString during;
    OnAnalyse = [&](const String&) {
        if (Analysed != 3) return;
        during = w->Caption();
        w->actConvert->Execute();
        EXPECT_FALSE(w->HasRun);
    };
    w->LoadFileList(list);
    EXPECT_TRUE(QRegularExpression(QRegularExpression::escape(plain) + "  -  Adding files \\d+ / 12").match(during).hasMatch())
        << during.toStdString();
    EXPECT_EQ(w->Caption(), plain);
    EXPECT_EQ(w->ng->RowCount(), 12);
    EXPECT_FALSE(w->HasRun);
    H->Advance(std::chrono::milliseconds(10));
    ASSERT_TRUE(w->HasRun);
    EXPECT_EQ(w->LastRun.Checked, 12);

    // Escape while adding: the add stops after the file being read, the window stays, and Escape is
    // left as the settings have it (off).
    w->actClearFileListExecute(nullptr);
    OnAnalyse = [&](const String&) {
        if (Analysed == 3) H->Keys(VK_ESCAPE);
    };
    Analysed = 0;
    w->SetFocus();
    w->LoadFileList(list);
    EXPECT_EQ(w->ng->RowCount(), 3);
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->Caption(), plain);
    EXPECT_FALSE(w->actEsc->Enabled());
    // The stop ended with that add: a list loaded again adds the rest.
    OnAnalyse = nullptr;
    w->HasRun = false;
    w->LoadFileList(list);
    EXPECT_EQ(w->ng->RowCount(), 12);
    H->Advance(std::chrono::milliseconds(10));
    EXPECT_FALSE(w->HasRun) << "adds without a Convert pressed convert nothing";
}

// A long list is added a few thousand lines at a time: its files come in order across the parts, one named
// again in a later part is listed once, every line that adds nothing is named, and the caption counts the
// whole list from the start. A stop in one part adds nothing of the next.
TEST_F(MainWindow, AListOfManyPartsAddsAndNamesEveryLine) {
    const QString a = Media("in/a.webm"), b = Media("in/b.webm");
    QStringList lines;
    for (int i = 0; i < 9000; ++i) lines << Dir.QFile(QString("in/gone%1.webm").arg(i));
    lines[0] = a;
    lines[5000] = b;
    lines[8999] = a;
    const QString list = Dir.Write("many.lst", lines.join('\n').toUtf8());
    TFormMain* w = Create({list, "-AUTOCONVERT"});
    QString caption;
    OnAnalyse = [&](const String& FileName) {
        if (FileName == b) caption = w->Caption();
    };
    w->AddStartFiles();
    ASSERT_EQ(w->ng->RowCount(), 2);
    EXPECT_EQ(w->GetNgFullFileName(0), a);
    EXPECT_EQ(w->GetNgFullFileName(1), b);
    EXPECT_TRUE(QRegularExpression("Adding files \\d+ / 9000$").match(caption).hasMatch()) << caption.toStdString();
    const QString namedIn = " (named in " + list + ")";
    QStringList notes;
    for (int i = 1; i < 8999; ++i)
        if (i != 5000) notes << lines[i] + ": not found" + namedIn;
    notes << a + ": already listed" + namedIn;
    EXPECT_EQ(w->NotAddedNotes.toList(), notes);

    // The window's own Load file list: its lines already listed are not named there.
    w = Create();
    w->Show();
    w->AddToList(a, true);
    w->LoadFileList(list);
    EXPECT_EQ(w->ng->RowCount(), 2);
    notes.removeLast();
    EXPECT_EQ(w->NotAddedNotes.toList(), notes);

    w->actClearFileListExecute(nullptr);
    w->NotAddedNotes.clear();
    OnAnalyse = [&](const String& FileName) {
        if (FileName == a) H->Keys(VK_ESCAPE);
    };
    w->SetFocus();
    w->LoadFileList(list);
    EXPECT_EQ(w->ng->RowCount(), 1);
    EXPECT_FALSE(w->NotAddedNotes.join('\n').contains(lines[8998])) << w->NotAddedNotes.size();
}

// A folder's walk: sub-folders, links followed (a dangling one skipped), hidden files, a folder named
// like a file; the sizes the rows show are the files' own, also when a large folder is read by several
// threads at once.
TEST_F(MainWindow, AFolderListsItsFilesWithTheirOwnSizes) {
    TFormMain* w = Create();
    engine::AppParams.FileAnalysis = engine::faNone;
    const QString in = Dir.QFile("tree");
    QStringList expected;
    for (int i = 0; i < 1900; ++i)
        expected << Media(QString("tree/d%1/f%2.webm").arg(i % 7).arg(i, 4, 10, QChar('0')), QByteArray(i % 97, 'x'));
    expected << Media("tree/.hidden.webm", QByteArray(5, 'h'));
    Media("tree/folder.webm/inner.webm", QByteArray(3, 'i'));
    expected << Dir.QFile("tree/folder.webm/inner.webm");
    const QString target = Media("elsewhere/target.webm", QByteArray(42, 't'));
    ASSERT_TRUE(QFile::link(target, Dir.QFile("tree/link.webm")));
    ASSERT_TRUE(QFile::link(Dir.QFile("elsewhere"), Dir.QFile("tree/linked dir")));
    ASSERT_TRUE(QFile::link(Dir.QFile("gone.webm"), Dir.QFile("tree/dangling.webm")));
    expected << Dir.QFile("tree/link.webm") << Dir.QFile("tree/linked dir/target.webm");
    expected.sort();

    w->AddFolder(in, true);
    ASSERT_EQ(w->ng->RowCount(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(w->GetNgFullFileName(r), expected[r]) << r;
        ASSERT_EQ(Cell(w, colSize, r).toLongLong(), QFileInfo(expected[r]).size()) << expected[r].toStdString();
    }
}

// A folder added without an analysis makes the rows its files make added one by one, cell for cell, also
// when the folder is named with "." and ".." and a trailing "/"; a file already listed is not added again.
TEST_F(MainWindow, AFolderMakesTheRowsItsFilesMakeOneByOne) {
    TFormMain* w = Create();
    engine::AppParams.FileAnalysis = engine::faNone;
    const QStringList files = {Media("f/a.webm", QByteArray(7, 'a')), Media("f/b c/ d .mp4", QByteArray(3, 'b')),
                               Media("f/b c/e.webm", QByteArray(0, 'e')), Media("f/b c/x/y.MP4")};
    Media("f/notes.txt");
    auto rows = [&] { return Rows(w); };
    for (const QString& f : files) ASSERT_EQ(w->AddToList(f, true), arAdded);
    const QStringList oneByOne = rows();
    w->actClearFileListExecute(nullptr);

    w->AddToList(files[2], true);
    w->AddFolder(Dir.QFile("f/b c/./../"), true);
    w->AddFolder(Dir.QFile("f"), true);
    QStringList expected = oneByOne;
    expected.move(2, 0); // the one listed first
    for (int r = 0; r < expected.size(); ++r) expected[r].replace(QRegularExpression("^\\d+"), QString::number(r + 1));
    EXPECT_EQ(rows(), expected);
}

// A FIFO, a socket, a device and links to them are no files to add: none is read (a FIFO would wait for
// a writer for ever, the device never ends), and each is named in one box at the end of the add, whether
// it was chosen, dropped, found in a folder or named by a list. A list's missing and unaccepted lines are
// named there too; one already listed is not.
TEST_F(MainWindow, SpecialFilesAndAListsBadLinesAreNamedInOneBox) {
    TFormMain* w = Create();
    QDir(Dir.QPath()).mkpath("in");
    const QStringList specials = shell_test::MakeSpecialFiles(Dir.QFile("in"));
    const QString good = Media("in/good.webm");
    Media("in/notes.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Dir.QFile("in/pipe.txt")).constData(), 0644), 0); // not taken by its name
    for (const QString& s : specials) EXPECT_EQ(w->AddToList(s, true), arNotRegular) << s.toStdString();
    EXPECT_EQ(Analysed, 0);
    EXPECT_EQ(w->ng->RowCount(), 0);
    auto named = [&](const QString& Box, const QStringList& Files, const QString& Why) {
        for (const QString& f : Files) EXPECT_TRUE(Box.contains(f + ": " + Why)) << f.toStdString() << " not in:\n" << Box.toStdString();
    };

    // A folder: its file, and the special entries with a media file's name.
    w->FolderDialogDir = Dir.QFile("in");
    H->Script({FormHarness::Answer(IDOK), FormHarness::Answer(IDOK)});
    w->actAddFolder->Execute();
    ASSERT_EQ(H->Dialogs().size(), 2u);
    QString box = H->Dialogs()[1].text;
    named(box, specials, "not a regular file");
    EXPECT_FALSE(box.contains("pipe.txt")) << box.toStdString();
    EXPECT_EQ(w->ng->RowCount(), 1);
    EXPECT_EQ(w->GetNgFullFileName(0), good);
    EXPECT_EQ(Analysed, 1);
    EXPECT_TRUE(w->NotAddedNotes.isEmpty());

    // A list loaded in the window: every line that adds nothing but the one already listed.
    const QString other = Media("other.webm"), missing = Dir.QFile("missing.webm"), text = Media("notes.txt");
    const QString list = Dir.Write("files.lst", (QStringList{good, other, missing, text, "/dev/zero"} + specials).join("\n").toUtf8());
    auto pickList = FormHarness::Answer(IDOK, [&](const FormHarness::Dialog& d) {
        SetDlgItemTextW(d.window, edt1, reinterpret_cast<LPCWSTR>(list.utf16()));
    });
    H->Script({pickList, FormHarness::Answer(IDOK)});
    w->actLoadFileList->Execute();
    ASSERT_EQ(H->Dialogs().size(), 4u);
    box = H->Dialogs()[3].text;
    named(box, {missing}, "not found (named in " + list + ")");
    named(box, {text, "/dev/zero"}, "not an accepted file type (named in " + list + ")");
    named(box, specials, "not a regular file (named in " + list + ")");
    EXPECT_FALSE(box.contains(good)) << box.toStdString();
    EXPECT_EQ(w->ng->RowCount(), 2);
    EXPECT_EQ(w->GetNgFullFileName(1), other);

    // Dropped among other files: the specials are named; a dropped text file is skipped as always.
    const QString third = Media("third.webm");
    H->Script({FormHarness::Answer(IDOK)});
    w->DropFiles(QStringList{third, Dir.QFile("notes.txt")} + specials);
    ASSERT_EQ(H->Dialogs().size(), 5u);
    box = H->Dialogs()[4].text;
    named(box, specials, "not a regular file");
    EXPECT_FALSE(box.contains("notes.txt")) << box.toStdString();
    EXPECT_EQ(w->ng->RowCount(), 3);
    EXPECT_EQ(Analysed, 3);

    // Nothing to name, no box; a list that is itself a FIFO is refused, not waited on.
    w->DropFiles({third});
    EXPECT_EQ(H->Dialogs().size(), 5u);
    const QString fifoList = Dir.QFile("fifo.lst");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoList).constData(), 0644), 0);
    EXPECT_THROW(w->LoadFileList(fifoList), rtl::EFOpenError);
}

// Ctrl+O: a file chosen is added, Cancel adds nothing. (The dialog itself refuses a FIFO, which it does not
// count as a file.)
TEST_F(MainWindow, TheAddFilesDialogAddsTheFileChosenAndCancelAddsNothing) {
    TFormMain* w = Create();
    const QString good = Media("in/good.webm");
    auto pick = [](const QString& Name) {
        return FormHarness::Answer(IDOK, [Name](const FormHarness::Dialog& d) {
            SetDlgItemTextW(d.window, edt1, reinterpret_cast<LPCWSTR>(Name.utf16()));
        });
    };
    H->Script({pick(good)});
    w->actAddFiles->Execute();
    ASSERT_EQ(w->ng->RowCount(), 1);
    EXPECT_EQ(w->GetNgFullFileName(0), good);
    w->actClearFileListExecute(nullptr);
    H->Script({FormHarness::Answer(IDCANCEL)});
    w->actAddFiles->Execute();
    EXPECT_EQ(H->Dialogs().size(), 2u);
    EXPECT_EQ(w->ng->RowCount(), 0);
    EXPECT_EQ(Analysed, 1);
}

// The command line's files and list lines that add nothing are named in the same box once the window has
// them (the first twenty, and how many more); an unattended run keeps them for standard error instead.
TEST_F(MainWindow, TheCommandLinesFilesNotAddedAreNamedOnceTheWindowHasThem) {
    QDir(Dir.QPath()).mkpath("in");
    const QString fifo = shell_test::MakeSpecialFiles(Dir.QFile("in"))[0];
    const QString good = Media("in/good.webm"), missing = Dir.QFile("in/miss\ning.webm");
    QStringList gone;
    for (int i = 0; i < 24; ++i) gone << Dir.QFile(QString("in/gone%1.webm").arg(i));
    const QString list = Dir.Write("gone.lst", gone.join('\n').toUtf8());
    TFormMain* w = Create({fifo, missing, good, list});
    H->Script({FormHarness::Answer(IDOK)});
    w->AddStartFiles();
    ASSERT_EQ(H->Dialogs().size(), 1u);
    const QString box = H->Dialogs()[0].text;
    // One note a line: a line break in a name is written escaped.
    QStringList shown{Dir.QFile("in/miss\\ning.webm") + ": not found", fifo + ": not a regular file"};
    for (int i = 0; i < 18; ++i) shown << gone[i] + ": not found (named in " + list + ")";
    EXPECT_EQ(box, "Not added:\n\n" + shown.join('\n') + "\n... and 6 more");
    EXPECT_EQ(H->Dialogs()[0].caption, "Tunewright");
    EXPECT_EQ(w->ng->RowCount(), 1);
    EXPECT_TRUE(w->NotAddedNotes.isEmpty());

    TFormMain* unattended = Create({fifo, good, "-AUTOCONVERT"});
    unattended->AddStartFiles();
    EXPECT_TRUE(H->Dialogs().empty());
    EXPECT_EQ(unattended->NotAddedNotes.toList(), QStringList{fifo + ": not a regular file"});
}

// Under the shipped German the box of files not added speaks German, every reason and the list that
// named a file too, and the shipped extraction profile is listed in the language's words.
TEST_F(MainWindow, UnderGermanTheNotAddedBoxAndTheExtractionProfileSpeakIt) {
    for (const char* folder : {"lang", "profiles"}) QDir(Program.QPath()).mkpath(folder);
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(TW_GERMAN_INI), Program.QFile("lang/German.ini")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TW_PROFILES_DIR "/EXTRACT.ini"), Program.QFile("profiles/EXTRACT.ini")));
    WriteIni("[MAIN]\r\nLanguageIni=German.ini\r\n");
    TAppStrings german;
    german.LoadFromFile(QString::fromUtf8(TW_GERMAN_INI));
    const TMainModuleStrings& de = german.Main;

    QDir(Dir.QPath()).mkpath("in/folder.webm");
    const QString good = Media("in/good.webm");
    // A list's lines: a folder, then files that are not there.
    QStringList lines{Dir.QFile("in/folder.webm")};
    for (int i = 0; i < 17; ++i) lines << Dir.QFile(QString("in/gone%1.webm").arg(i));
    const QString list = Dir.Write("gone.lst", lines.join('\n').toUtf8());
    const std::pair<QString, QString> named[] = {
        {Dir.QFile("in/missing.webm"), de.NotAdded_NotFound},
        {Dir.QFile("in/folder.webm"), de.NotAdded_FolderArgument},
        {shell_test::MakeSpecialFiles(Dir.QFile("in"))[0], de.NotAdded_NotRegular},
        {Media("in/notes.txt"), de.NotAdded_NotAccepted},
        {good, de.NotAdded_Listed},
    };
    QStringList args{good}, notes;
    for (const auto& [path, why] : named) {
        args << path;
        notes << path + ": " + why;
    }
    for (const QString& line : lines)
        notes << line + ": " + (line == lines[0] ? de.NotAdded_Folder : de.NotAdded_NotFound) + ' ' +
                     engine::FillRunText(de.NotAdded_NamedIn, list);
    TFormMain* w = Create(args << list);
    H->Script({FormHarness::Answer(IDOK)});
    w->AddStartFiles();
    ASSERT_EQ(H->Dialogs().size(), 1u);
    EXPECT_EQ(H->Dialogs()[0].text.toStdString(),
              (de.NotAdded + "\n\n" + notes.mid(0, 20).join('\n') + '\n' + engine::FillRunText(de.NotAdded_More, "3"))
                  .toStdString());

    const int extract = engine::FindProfileItem(w->Profiles, "EXTRACT.ini");
    ASSERT_GE(extract, 2);
    const engine::TAppParams& p = engine::AppParams;
    const engine::TProfileItemLook look = engine::GetProfileItemLook(
        w->Profiles, extract, w->Profiles.Items[extract], false, true, p.StyleName, p.DarkStyle, w->EncoderPanel.Texts);
    EXPECT_EQ(look.Text.toStdString(), de.ExtractAudioStream.toStdString());
}

// Links back up the tree and to the folder itself, and two ways to one folder: each file is added once,
// by the way a person would expect (a real folder before a link to it, else the first in the rows' order).
TEST_F(MainWindow, AFoldersLinkLoopsAddEachFileOnce) {
    TFormMain* w = Create();
    engine::AppParams.FileAnalysis = engine::faNone;
    const QString a = Media("f2/a.mp4"), b = Media("f2/sub/b.mp4");
    ASSERT_TRUE(QFile::link("..", Dir.QFile("f2/sub/loop")));
    ASSERT_TRUE(QFile::link(Dir.QFile("f2"), Dir.QFile("f2/loop2")));
    w->AddFolder(Dir.QFile("f2"), true);
    ASSERT_EQ(w->ng->RowCount(), 2);
    EXPECT_EQ(w->GetNgFullFileName(0), a);
    EXPECT_EQ(w->GetNgFullFileName(1), b);

    w->actClearFileListExecute(nullptr);
    const QString c = Media("f3/real/c.webm"), d = Media("outside/d.webm");
    ASSERT_TRUE(QFile::link("real", Dir.QFile("f3/alias")));
    ASSERT_TRUE(QFile::link(Dir.QFile("outside"), Dir.QFile("f3/x2")));
    ASSERT_TRUE(QFile::link(Dir.QFile("outside"), Dir.QFile("f3/x1")));
    ASSERT_TRUE(QFile::link(Dir.QFile("f3"), Dir.QFile("f3/real/up")));
    w->AddFolder(Dir.QFile("f3"), true);
    ASSERT_EQ(w->ng->RowCount(), 2);
    EXPECT_EQ(w->GetNgFullFileName(0), c);
    EXPECT_EQ(w->GetNgFullFileName(1), Dir.QFile("f3/x1/d.webm"));
}

// Many files are read at once (hooks safe on workers here): the rows still come in the list's order,
// each with its own file's facts, a file named twice or missing adds nothing, and a close while the
// files are read stops the add and then closes.
TEST_F(MainWindow, FilesReadAtOnceKeepTheirOrderAndAStopEndsThem) {
    TFormMain* w = Create();
    w->Show();
    w->AnalysisHooksOnWorkers = true;
    w->AddWorkers = 4;
    std::mutex lock;
    int running = 0, most = 0;
    w->AnalyseForRow = [&](const String& FileName, engine::TVideoFileInfo& Info, engine::TTagRec& Tags) {
        {
            std::lock_guard guard(lock);
            most = std::max(most, ++running);
        }
        // Earlier files take longer, so later ones are done first.
        const int n = QFileInfo(FileName).completeBaseName().toInt();
        std::this_thread::sleep_for(std::chrono::milliseconds(n % 2 ? 1 : 15));
        Info.Duration = 1000.0 * n;
        Tags.Title = QFileInfo(FileName).fileName();
        std::lock_guard guard(lock);
        --running;
    };
    QStringList lines, expected;
    for (int i = 0; i < 40; ++i) {
        lines << Media(QString("in/%1.webm").arg(i));
        expected << lines.last();
        if (i == 5) lines << lines.last() << Dir.QFile("in/missing.webm") << Media("in/notes.txt");
    }
    const QString list = Dir.Write("in.lst", lines.join("\n").toUtf8());
    w->LoadFileList(list, true);
    ASSERT_EQ(w->ng->RowCount(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        EXPECT_EQ(w->GetNgFullFileName(r), expected[r]);
        EXPECT_EQ(Cell(w, colTagTitle, r), QFileInfo(expected[r]).fileName());
        EXPECT_EQ(Cell(w, colDuration, r).toDouble(), 1000.0 * r);
    }
    EXPECT_GT(most, 1);
    EXPECT_LE(most, 4);
    // The missing file is named (a list from the command line), the duplicate as listed.
    EXPECT_TRUE(w->NotAddedNotes.join('\n').contains(Dir.QFile("in/missing.webm") + ": not found")) << w->NotAddedNotes.join('\n').toStdString();
    EXPECT_TRUE(w->NotAddedNotes.join('\n').contains(expected[5] + ": already listed"));

    // A close that comes while the files are read: the add stops, the window closes after it. The lines
    // after the stop were not tried: a missing file among them is not named.
    w->actClearFileListExecute(nullptr);
    w->NotAddedNotes.clear();
    PostMessageW(w->Handle(), WM_CLOSE, 0, 0);
    w->LoadFileList(Dir.Write("stopped.lst", (lines.join("\n") + "\n" + Dir.QFile("in/gone.webm")).toUtf8()));
    EXPECT_LT(w->ng->RowCount(), expected.size());
    EXPECT_FALSE(w->NotAddedNotes.join('\n').contains("gone.webm")) << w->NotAddedNotes.join('\n').toStdString();
    EXPECT_TRUE(w->Visible());
    H->Advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(w->Visible());
}

// Files read several at once make exactly the rows they make read one at a time: a folder of mixed
// files through the real tools (library, encoder report, probing tool for chapters), cell for cell.
TEST_F(MainWindow, FilesReadAtOnceMakeTheRowsOfOneAtATime) {
    TW_REQUIRE_FIXTURES();
    TW_REQUIRE_TOOL("ffmpeg");
    TW_REQUIRE_TOOL("ffprobe");
    TW_REQUIRE_TOOL("mediainfo");
    RealAnalysis = true;
    TFormMain* w = Create();
    engine::AppParams.FileAnalysis = engine::faFull;
    engine::AppParams.SplitChapters = true;
    const QString mix = Dir.QFile("mix");
    QDir().mkpath(mix);
    using testing_support::EFixture;
    for (EFixture id : {EFixture::WebmVp9Opus, EFixture::Flv, EFixture::VideoOnly, EFixture::Tagged, EFixture::Chapters})
        testing_support::CopyFixture(id, mix);
    Media("mix/broken.webm", QByteArray(5000, 'x'));
    const QString meta = Dir.Write("chapters.txt", ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\ntitle=One\n"
                                                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1500\nEND=3000\ntitle=Two\n");
    const auto made = testing_support::RunProgram(
        "ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=d=3:s=64x48:r=10", "-f", "lavfi", "-i", "sine=d=3", "-i", meta,
                   "-map", "0", "-map", "1", "-map_metadata", "2", "-c:v", "mpeg4", "-c:a", "aac", "-shortest",
                   mix + "/chapters.mp4"});
    ASSERT_TRUE(made.Ok()) << made.Describe();
    auto rows = [&] { return Rows(w); };
    w->AddWorkers = 1;
    w->AddFolder(mix, true);
    const QStringList oneAtATime = rows();
    w->actClearFileListExecute(nullptr);
    w->AddWorkers = 4;
    w->AddFolder(mix, true);
    EXPECT_EQ(rows(), oneAtATime);
    // Read in one go by one worker: one run of the encoder for the files that need it, the broken file
    // (which stops that run) among the first.
    w->actClearFileListExecute(nullptr);
    w->AddWorkers = 2;
    w->AddBatch = 8;
    w->AddFolder(mix, true);
    EXPECT_EQ(rows(), oneAtATime);
    // Both chapter files made their chapter rows.
    EXPECT_EQ(oneAtATime.size(), 7 + 3 + 2) << oneAtATime.join('\n').toStdString();

    // The library's reading, taken once for both the first look and the full analysis, gives the rows of
    // a full analysis that reads the file afresh.
    w->actClearFileListExecute(nullptr);
    const QString library = engine::AppParams.MediaInfoDll, ffmpeg = engine::GetFFmpegExe(engine::AppParams);
    w->AnalyseForRow = [&](const String& File, engine::TVideoFileInfo& Info, engine::TTagRec& Tags) {
        engine::ReadMediaInfo(File, library, Info);
        engine::ReadTagsFromFile(File, Tags);
        const engine::TVideoStreamInfo& v = Info.VideoStreams[0];
        const bool gap = Info.NumberOfVideoStreams > 0 && (v.Bitrate < 1 || !(v.FPS > 0));
        if (Info.Duration == 0 || gap) Info = engine::GetVideoFileInfo(File, ffmpeg, library);
    };
    w->AddFolder(mix, true);
    EXPECT_EQ(rows(), oneAtATime);
}

// A file the analysis found no sound in says why in its row as soon as it is listed, read alone or with
// others in one run of the encoder; Convert still tries each such row and fails it with that reason.
TEST_F(MainWindow, ARowWithoutSoundSaysWhyAsItIsListed) {
    TW_REQUIRE_FIXTURES();
    TW_REQUIRE_TOOL("ffmpeg");
    TW_REQUIRE_TOOL("mediainfo");
    RealAnalysis = true;
    TFormMain* w = Create();
    engine::AppParams.FileAnalysis = engine::faFull;
    const QString folder = Dir.QFile("sound");
    QDir().mkpath(folder);
    using testing_support::EFixture;
    const QString files[] = {
        testing_support::CopyFixture(EFixture::VideoOnly, folder, "a video.webm"),
        Dir.Write("sound/b empty.webm", QByteArray()),
        Dir.Write("sound/c notes.webm", "hello, this is only text\n"),
        testing_support::CopyFixture(EFixture::Mono, folder, "d good.webm"),
    };
    const QStringList listed = {"No audio stream", "Empty file", "Not a media file", "Ready"};
    auto statuses = [&] {
        QStringList s;
        for (int r = 0; r < w->ng->RowCount(); ++r) s << Cell(w, colStatus, r);
        return s;
    };
    for (const QString& f : files) ASSERT_EQ(w->AddToList(f, true), arAdded);
    EXPECT_EQ(statuses(), listed);
    // Read on a worker, the four in one batch: one run of the encoder for those that need it.
    w->actClearFileListExecute(nullptr);
    w->AddWorkers = 2;
    w->AddBatch = 8;
    w->AddFolder(folder, true);
    EXPECT_EQ(statuses(), listed);
    // A quick analysis has only the library's reading: what it cannot read may still be media.
    w->actClearFileListExecute(nullptr);
    engine::AppParams.FileAnalysis = engine::faQuick;
    for (const QString& f : files) ASSERT_EQ(w->AddToList(f, true), arAdded);
    EXPECT_EQ(statuses(), QStringList({"No audio stream", "Ready", "Ready", "Ready"}));

    FormErrors = H->Create<TFormErrors>();
    w->EncoderPanel.cbOutputExists.SetItemIndex(1);
    w->actConvert->Execute();
    EXPECT_EQ(w->LastRun.Failed, 3);
    EXPECT_EQ(statuses(), QStringList({"Error (No audio stream)", "Error (Empty file)", "Error (Not a media file)", "Done"}));
}

// The audio track list names every stream of the selected file after the automatic choice: number,
// codec ("MP3" for an MPEG audio layer 3), rate (left out at 0), channels and language.
TEST_F(MainWindow, TheAudioTrackListNamesEveryStreamOfTheSelectedFile) {
    TFormMain* w = Create();
    ASSERT_EQ(w->AddToList(Media("two.webm"), true), arAdded);
    w->AnalyseSelected = [](const String& FileName) {
        engine::TVideoFileInfo info;
        info.SetFileName(FileName);
        info.NumberOfAudioStreams = 2;
        info.AudioStreams[0].Codec = QStringLiteral("MPEG Audio (MP3)");
        info.AudioStreams[0].Bitrate = 128;
        info.AudioStreams[0].Channels = 2;
        info.AudioStreams[0].Language = QStringLiteral("English");
        info.AudioStreams[1].Codec = QStringLiteral("Opus");
        info.AudioStreams[1].Channels = 1;
        return info;
    };
    w->ng->SetSelectedRow(0);
    w->UpdateCbAudioTrackNo();
    const auto& m = w->Strings()->Main;
    const QStringList items = w->EncoderPanel.cbAudioTrackNo.Items;
    ASSERT_EQ(items.size(), 3) << items.join('\n').toStdString();
    EXPECT_EQ(items[1], "1: MP3 - 128 kbit/s - " + m.AudioChannels + " 2 - " + m.AudioLanguage + " English");
    EXPECT_EQ(items[2], "2: Opus - " + m.AudioChannels + " 1 - " + m.AudioLanguage + u' ' + m.AudioLanguageUndefined);
    EXPECT_FALSE(bUpdatingControls); // the panel's handlers take the user's changes again
}

// The footer's counts show whole at the columns' default widths: grouped where that fits ("2 000" in the
// number column), plain where only the digits do (the narrow check-box column, which cut "2 000" short).
TEST_F(MainWindow, TheFooterShowsItsCountsWhole) {
    TFormMain* w = Create();
    struct Case {
        int rows;
        const char *number, *checked;
    } cases[] = {{12, "12", "12"}, {2000, "2 000", "2000"}};
    for (const Case& c : cases) {
        w->actClearFileListExecute(nullptr);
        const int first = w->ng->AddRow(c.rows) + 1 - c.rows;
        for (int r = first; r < first + c.rows; ++r) w->ng->GetCell(colActive, r)->SetAsBoolean(true);
        w->CalcFooter();
        EXPECT_EQ(w->ng->Columns()->Item(colNo)->Footer()->Caption(), c.number);
        EXPECT_EQ(w->ng->Columns()->Item(colActive)->Footer()->Caption(), c.checked);
    }
}

// The window takes drops from the desktop from its first window on, and again once it is made anew.
TEST_F(MainWindow, TheWindowAcceptsDroppedFilesEachTimeItIsMade) {
    TFormMain* w = Create();
    w->HandleNeeded();
    EXPECT_TRUE(GetWindowLongW(w->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    w->RecreateWnd();
    w->HandleNeeded();
    EXPECT_TRUE(GetWindowLongW(w->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(MainWindow, DropsSortLoadListsAndFoldersAndNothingWhileConverting) {
    TFormMain* w = Create();
    const QString b = Media("b.webm"), a = Media("a.webm");
    Media("dir/c.webm");
    const QString list = Dir.Write("files.LST", "\xEF\xBB\xBF" "sub/./d.webm\r\n");
    Media("sub/d.webm");
    bConverting = true;
    w->DropFiles({b, a});
    EXPECT_EQ(w->ng->RowCount(), 0);
    bConverting = false;

    engine::AppParams.DragAcceptDirectories = false;
    w->DropFiles({b, Dir.QFile("dir"), a, list});
    // Sorted: a, b, then the folder (refused), then the list, whose line is relative to its folder.
    ASSERT_EQ(w->ng->RowCount(), 3);
    EXPECT_EQ(w->GetNgFullFileName(0), a);
    EXPECT_EQ(w->GetNgFullFileName(1), b);
    EXPECT_EQ(w->GetNgFullFileName(2), Dir.QFile("sub/d.webm"));
    engine::AppParams.DragAcceptDirectories = true;
    w->DropFiles({Dir.QFile("dir")});
    EXPECT_EQ(w->GetNgFullFileName(3), Dir.QFile("dir/c.webm"));
    EXPECT_EQ(Cell(w, colNo, 3), "4");
    // The controls and the footer follow the whole drop.
    EXPECT_EQ(w->ng->Columns()->Item(colActive)->Footer()->Caption(), "4");
    EXPECT_TRUE(w->actRemoveChecked->Enabled());
    // A list that cannot be read reaches the error display with the grid's updates resumed.
    EXPECT_THROW(w->DropFiles({Dir.QFile("gone.lst")}), rtl::EFOpenError);
    EXPECT_EQ(w->ng->UpdateCount(), 0);
    // A folder whose name is not UTF-8 (Latin-1 here) is taken as a folder by its bytes: its files come in.
    ASSERT_TRUE(std::filesystem::create_directory(Dir.File("caf\xE9")));
    const String odd = rtl::FromNative(QByteArray::fromStdString(Dir.File("caf\xE9").string()));
    testing_support::WriteFileBytes(odd + "/e.webm", QByteArray(1000, 'm'));
    w->DropFiles({odd});
    ASSERT_EQ(w->ng->RowCount(), 5);
    EXPECT_EQ(w->GetNgFullFileName(4), odd + "/e.webm");
}

// The pictures the build wraps from the icon theme: the chapter rows' and the window's. A damaged file
// leaves them blank, and the window still starts.
TEST_F(MainWindow, ChapterRowsAndTheWindowTakeTheBuiltPictures) {
    const QString built = QFileInfo(QStringLiteral(TW_TUNEWRIGHT_EXE)).path() + "/data/icons/";
    if (!QFile::exists(built + "chapter.ico")) GTEST_SKIP() << "built without the icon theme";
    QDir(Program.QPath()).mkpath("data/icons");
    for (bool damaged : {false, true}) {
        for (const QString n : {"chapter.ico", "program.ico"}) {
            const QString to = Program.QFile("data/icons/" + n);
            QFile::remove(to);
            if (damaged)
                Program.Write("data/icons/" + n, QByteArray("\0\0\1\0\1\0garbage", 13));
            else
                ASSERT_TRUE(QFile::copy(built + n, to));
        }
        TFormMain* w = Create();
        EXPECT_EQ(w->Icon()->Empty(), damaged);
        vcl::TBitmap picture;
        // A blank picture is not listed: the chapter rows go without one.
        ASSERT_EQ(w->ilIcons->GetBitmap(ChapterIconIndex, &picture), !damaged) << ChapterIconIndex;
        if (damaged) continue;
        QSet<vcl::TColor> colours;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) colours.insert(picture.Canvas()->Pixels(x, y));
        EXPECT_GT(colours.size(), 4);
    }
}

// ---- the list ------------------------------------------------------------------------------------------

TEST_F(MainWindow, CellsShowTheirRulesAndTheFooterTotalsCheckedRows) {
    TFormMain* w = Create();
    struct Case {
        int col;
        QString stored, shown;
    } cases[] = {
        {colNo, "12345", "12 345"},         {colSize, "0", ""},
        {colSize, "512", "512 bytes"},      {colSize, "1572864", "1.50 MB"},
        {colDuration, "0", ""},             {colDuration, "3723499.6", "01:02:04"},
        {colChapterStart, "0", "00:00:00"}, {colChapterStart, "-1", ""},
        {colMenu, "1", "Yes"},              {colMenu, "0", ""},
        {colAudioBitrate, "0", ""},         {colAudioSampling, "44100", "44 100"},
    };
    for (const Case& c : cases) EXPECT_EQ(w->CellDrawText(c.col, 0, c.stored), c.shown) << c.col << " " << c.stored.toStdString();

    w->CalcFooter();
    EXPECT_EQ(w->ng->Columns()->Item(colNo)->Footer()->Caption(), "");
    for (int kbps : {128, 0, 192}) {
        Audio.Bitrate = kbps;
        w->AddToList(Media(QString("r%1.webm").arg(kbps)), true);
    }
    w->CalcFooter();
    EXPECT_EQ(w->ng->Columns()->Item(colAudioBitrate)->Footer()->Caption(), "AVG  160.00");
    EXPECT_EQ(w->ng->Columns()->Item(colActive)->Footer()->Caption(), "3");
    EXPECT_EQ(w->ng->Columns()->Item(colDuration)->Footer()->Caption(), "00:03:00");
}

TEST_F(MainWindow, ControlsFollowTheRowsAndRemoveChecked) {
    TFormMain* w = Create();
    auto enabled = [&] {
        QString s;
        for (vcl::TAction* a : {w->actConvert, w->actRemoveChecked, w->actSaveFileList, w->actShowHideFileInfo,
                                w->actPlay, w->actCheckAll, w->actUncheckAll})
            s += a->Enabled() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(enabled(), "0000000");
    for (const char* n : {"a.webm", "b.webm", "c.webm"}) w->AddToList(Media(n), true);
    EXPECT_EQ(enabled(), "1111101");
    w->ng->GetCell(colActive, 1)->SetAsBoolean(false);
    w->InitControls();
    EXPECT_EQ(enabled(), "1111111");
    w->actRemoveChecked->Execute();
    ASSERT_EQ(w->ng->RowCount(), 1);
    EXPECT_EQ(Cell(w, colFileName, 0), "b.webm");
    EXPECT_EQ(Cell(w, colNo, 0), "1");
    EXPECT_EQ(enabled(), "0011110");
    w->actCheckAll->Execute();
    w->actRemoveChecked->Execute();
    EXPECT_EQ(w->ng->RowCount(), 0);
    // A removed file can be added again.
    EXPECT_EQ(w->AddToList(Dir.QFile("b.webm"), true), arAdded);
    // A list read on its own sets the controls by the rows it adds.
    w->actRemoveChecked->Execute();
    ASSERT_EQ(enabled(), "0000000");
    w->LoadFileList(Dir.Write("two.lst", (Dir.QFile("a.webm") + '\n' + Dir.QFile("c.webm")).toUtf8()));
    ASSERT_EQ(w->ng->RowCount(), 2);
    EXPECT_EQ(enabled(), "1111101");
}

TEST_F(MainWindow, ASavedListHoldsTheFilePathOfEveryChapterRowAndReadsBack) {
    Chapters = 3;
    TFormMain* w = Create();
    const QString f = Media("Ünï talk.webm");
    w->AddToList(f, true);
    const QString list = Dir.QFile("saved.lst");
    w->SaveFileList(list);
    const QByteArray bytes = testing_support::ReadFileBytes(list);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), QString(f + "\r\n").repeated(4));
    w->actClearFileList->Execute();
    w->LoadFileList(list);
    EXPECT_EQ(w->ng->RowCount(), 4);
    // On a disk that takes no more the save raises and the saved list stays whole.
    w->actClearFileList->Execute();
    w->AddToList(Media("other.webm"), true);
    testing_support::WithFileSizeLimit(16, [&] { EXPECT_THROW(w->SaveFileList(list), rtl::EWriteError); });
    EXPECT_EQ(testing_support::ReadFileBytes(list), bytes);
}

// A row whose name is not UTF-8 is saved by its bytes, beside a UTF-8 one, and the list reads back the
// same files.
TEST_F(MainWindow, ASavedListKeepsTheBytesOfANameThatIsNotUtf8) {
    TFormMain* w = Create();
    testing_support::WriteFileBytes(Dir.QPath() + "/x", QByteArray(1000, 'm'));
    std::filesystem::rename(Dir.File("x"), Dir.File("caf\xE9.webm"));
    const String latin = rtl::FromNative(QByteArray::fromStdString(Dir.File("caf\xE9.webm").string()));
    const String utf8 = Media(QString::fromUtf8("caf\xC3\xA9.webm"));
    w->AddToList(latin, true);
    w->AddToList(utf8, true);
    ASSERT_EQ(w->ng->RowCount(), 2);
    const QString list = Dir.QFile("saved.lst");
    w->SaveFileList(list);
    EXPECT_EQ(testing_support::ReadFileBytes(list), "\xEF\xBB\xBF" + rtl::Native(latin) + "\r\n" + utf8.toUtf8() + "\r\n");
    w->actClearFileList->Execute();
    w->LoadFileList(list);
    ASSERT_EQ(w->ng->RowCount(), 2);
    EXPECT_EQ(w->GetNgFullFileName(0), latin);
    EXPECT_EQ(w->GetNgFullFileName(1), utf8);
}

// Names the file system holds that a line cannot hold as they are go through Save file list and back as
// the same files; every other name is written as it is (a backslash is part of a name). The grid shows a
// control character as the printed form writes it, not dropped into another name.
TEST_F(MainWindow, NamesWithLineBreaksGoThroughASavedListAndShowTheirBreak) {
    TFormMain* w = Create();
    const struct {
        QString name, line, shown;
    } cases[] = {
        {"new\nline.webm", R"(new\nline.webm)", R"(new\nline.webm)"},
        {"carriage\rreturn.webm", R"(carriage\rreturn.webm)", R"(carriage\rreturn.webm)"},
        {"both\r\n.webm", R"(both\r\n.webm)", R"(both\r\n.webm)"},
        {"break\nand back\\slash.webm", R"(break\nand back\\slash.webm)", R"(break\nand back\\slash.webm)"},
        {"back\\n slash.webm", R"(back\n slash.webm)", R"(back\n slash.webm)"},
        {"a\ttab.webm", "a\ttab.webm", R"(a\ttab.webm)"},
        {"esc\x1B and\nbreak.webm", R"(esc\x1B and\nbreak.webm)", R"(esc\x1B and\nbreak.webm)"},
    };
    QByteArray expected = "\xEF\xBB\xBF";
    for (const auto& c : cases) {
        ASSERT_EQ(w->AddToList(Media(c.name), true), arAdded) << c.line.toStdString();
        expected += (Dir.QFile(c.line) + "\r\n").toUtf8();
    }
    const QString list = Dir.QFile("saved.lst");
    w->SaveFileList(list);
    EXPECT_EQ(testing_support::ReadFileBytes(list), expected);
    w->actClearFileList->Execute();
    w->LoadFileList(list);
    EXPECT_TRUE(w->NotAddedNotes.isEmpty()) << w->NotAddedNotes.join('|').toStdString();
    ASSERT_EQ(w->ng->RowCount(), int(std::size(cases)));
    for (int r = 0; r < w->ng->RowCount(); ++r) {
        EXPECT_EQ(w->GetNgFullFileName(r), Dir.QFile(cases[r].name)) << cases[r].line.toStdString();
        EXPECT_EQ(Shown(w, colFileName, r), cases[r].shown);
        EXPECT_EQ(Shown(w, colFullFileName, r), Dir.QFile(cases[r].shown));
    }
    // The unattended run reads a list as the window does.
    QStringList names;
    for (const auto& c : cases) names << Dir.QFile(c.name);
    EXPECT_EQ(ReadFileListLines(list), names);
}

// A list line that names a file as it stands names that file, though its backslashes read as escapes
// would name another; a save whose escaped line would name such a file saves nothing and names the row.
TEST_F(MainWindow, AListLineNamesTheFileOfItsOwnTextAndASaveThatWouldNotReadBackRefuses) {
    TFormMain* w = Create();
    const QString plain = Media("a\\nb.webm"), broken = Media("a\nb.webm");
    Media("one\\slash.webm");
    // A line whose escapes give no line break is no line this program escaped: it names what it says.
    // Nor is one with a backslash before another letter.
    const QString doubled = Dir.QFile("one\\\\slash.webm"), other = Dir.QFile("gone\\qxy\\n.webm");
    const QString old = Dir.Write("old.lst", (plain + "\n" + doubled + "\n" + other + "\n").toUtf8());
    w->LoadFileList(old);
    ASSERT_EQ(w->ng->RowCount(), 1);
    EXPECT_EQ(w->GetNgFullFileName(0), plain);
    const QString namedIn = " (named in " + old + ")";
    EXPECT_EQ(w->NotAddedNotes.toList(), QStringList({doubled + ": not found" + namedIn, other + ": not found" + namedIn}));
    w->AddToList(broken, true);
    const QString list = Dir.Write("kept.lst", "old");
    try {
        w->SaveFileList(list);
        ADD_FAILURE() << "saved";
    } catch (const rtl::EFCreateError& e) {
        EXPECT_TRUE(e.Message().contains("row 2")) << e.Message().toStdString();
    }
    EXPECT_EQ(testing_support::ReadFileBytes(list), "old");
}

// In a locale of another charset a name in that charset shows in the grid, the caption and the file
// information's title as the file dialogs show it, and a reason the system gave in its status; the row
// keeps the name's bytes.
TEST_F(MainWindow, NamesAndTheSystemsWordsShowInTheLocalesCharset) {
    const struct {
        const char* locale;
        QByteArray folder, file;
        QString shownFolder, shownFile;
    } cases[] = {
        {"ru_RU.KOI8-R", "\xF0\xC1\xD0\xCB\xC1", "\xF0\xC5\xD3\xCE\xD1.webm", QString::fromUtf8("Папка"), QString::fromUtf8("Песня.webm")},
        {"ja_JP.EUC-JP", "\xB2\xCE", "\xC6\xFC\xCB\xDC.webm", QString::fromUtf8("歌"), QString::fromUtf8("日本.webm")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QString locPath = testing_support::MadeLocale(QString::fromLatin1(c.locale));
        if (locPath.isEmpty()) GTEST_SKIP() << "localedef cannot make " << c.locale;
        const QByteArray folder = QFile::encodeName(Dir.QPath()) + '/' + c.folder;
        ASSERT_TRUE(std::filesystem::create_directory(folder.toStdString()));
        testing_support::WriteFileBytes(Dir.QFile("x"), QByteArray(1000, 'm'));
        std::filesystem::rename(Dir.File("x"), (folder + '/' + c.file).toStdString());
        const String name = rtl::FromNative(folder + '/' + c.file);
        testing_support::TLocaleEnvironment locale(locPath, QString::fromLatin1(c.locale));
        TFormMain* w = Create();
        ASSERT_EQ(w->AddToList(name, true), arAdded);
        EXPECT_EQ(w->GetNgFullFileName(0), name);
        EXPECT_EQ(Shown(w, colFileName, 0), c.shownFile);
        EXPECT_EQ(Shown(w, colDirectory, 0), Dir.QFile(c.shownFolder));
        w->ngUpdateRowFileInfo(0);
        EXPECT_TRUE(w->Caption().endsWith(" - " + Dir.QFile(c.shownFolder + '/' + c.shownFile))) << w->Caption().toStdString();
        w->ng->GetCell(colStatus, 0)->SetAsString("Error (" + rtl::FromNative(c.file) + ")");
        EXPECT_EQ(Shown(w, colStatus, 0), "Error (" + c.shownFile + ")");
    }
}

TEST_F(MainWindow, HeldArrowMovesAnalyseOnlyTheLastRow400MsLaterAndNoneWhileConverting) {
    TFormMain* w = Create();
    for (int i = 0; i < 5; ++i) w->AddToList(Media(QString("f%1.webm").arg(i)), true);
    for (int i = 0; i < 100; ++i) {
        w->ng->OnSelectCell(w->ng, colFileName, i % 5);
        H->Advance(std::chrono::milliseconds(30));
    }
    EXPECT_TRUE(Selected.isEmpty());
    H->Advance(std::chrono::milliseconds(400));
    EXPECT_EQ(Selected, QStringList{w->GetNgFullFileName(99 % 5)});

    bConverting = true;
    w->ng->OnSelectCell(w->ng, colFileName, 1);
    H->Advance(std::chrono::milliseconds(500));
    EXPECT_EQ(Selected.size(), 1);
}

// ---- settings ------------------------------------------------------------------------------------------

TEST_F(MainWindow, SettingsAreReadWithTheirChecksAndSavedWithoutLosingUnwrittenKeys) {
    WriteIni("[MAIN]\r\nFileAnalysis=quick\r\nRowHeight=5\r\nListFontSize=40\r\nLeft=5000\r\nTop=-3\r\n"
             "colDirectory= 4, 220 ,1\r\ncolSize=4,220\r\nOutDirMode=custom\r\nEscExit=1\r\nToolsDir=/nowhere\r\n"
             "GridLines=0\r\n"
             "[MetaData_Comment]\r\nLine_001=first\r\nLine_002=second\r\n");
    TFormMain* w = Create();
    EXPECT_EQ(engine::AppParams.FileAnalysis, engine::faQuick);
    EXPECT_EQ(w->ng->RowSize(), 12);
    EXPECT_EQ(w->ng->Font()->Size(), 20);
    EXPECT_EQ(w->ng->HeaderSize(), 34);
    EXPECT_EQ(w->Left(), 0);
    EXPECT_EQ(w->Top(), 0);
    EXPECT_EQ(w->ng->Columns()->Item(colDirectory)->Position(), 4);
    EXPECT_EQ(w->ng->Columns()->Item(colDirectory)->Width(), 220);
    EXPECT_EQ(w->ng->Columns()->Item(colSize)->Width(), 70); // two numbers: ignored
    EXPECT_EQ(w->EncoderPanel.cbOutDirMode.ItemIndex(), 4);
    EXPECT_TRUE(w->actEsc->Enabled());
    EXPECT_FALSE(w->ng->Options().Contains(grid::goGrid));
    EXPECT_EQ(w->TagPanel.meTagComment, "first\r\nsecond");

    w->SetBounds(10, 20, 800, 600);
    w->SetWindowState(vcl::wsMaximized);
    w->Close();
    base::TKwpMemIniFile ini(engine::AppParams.IniName, rtl::TEncoding::UTF8());
    EXPECT_EQ(ini.ReadString("MAIN", "ToolsDir", ""), "/nowhere"); // never written, kept
    EXPECT_TRUE(ini.ReadBool("MAIN", "EscExit", false));
    EXPECT_EQ(ini.ReadString("MAIN", "FileAnalysis", ""), "quick"); // unchanged here: not written again
    EXPECT_TRUE(ini.ReadBool("MAIN", "Maximized", false));
    // Maximised, the normal bounds are saved: the next start restores to them.
    EXPECT_EQ(ini.ReadInteger("MAIN", "Left", -1), 10);
    EXPECT_EQ(ini.ReadInteger("MAIN", "Top", -1), 20);
    EXPECT_EQ(ini.ReadInteger("MAIN", "Width", -1), 800);
    EXPECT_EQ(ini.ReadInteger("MAIN", "Height", -1), 600);
    rtl::TStringList comment;
    ini.ReadStrings("MetaData_Comment", &comment, false);
    EXPECT_EQ(comment.Text(), "first\r\nsecond\r\n");
    EXPECT_FALSE(ini.ValueExists("MAIN", "colFileType"));
    EXPECT_TRUE(QFile::exists(engine::AppParams.LastProfileFile));
}

// Closed maximised and started again, the window is maximised, and restored it takes the normal place it
// had before it was maximised (not the screen's size at 0,0).
TEST_F(MainWindow, ARestartAfterClosingMaximisedIsMaximisedAndRestoresToTheNormalPlace) {
    WriteIni("[MAIN]\r\nLeft=30\r\nTop=40\r\nWidth=900\r\nHeight=650\r\n");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TFormMain* w = Create();
        w->Show();
        if (run == 0) {
            EXPECT_EQ(w->WindowState(), vcl::wsNormal);
            w->SetWindowState(vcl::wsMaximized);
            ASSERT_EQ(w->WindowState(), vcl::wsMaximized);
            w->Close();
            continue;
        }
        EXPECT_EQ(w->WindowState(), vcl::wsMaximized);
        w->SetWindowState(vcl::wsNormal);
        EXPECT_EQ(w->BoundsRect(), vcl::TRect(30, 40, 930, 690));
    }
}

TEST_F(MainWindow, ASavedPositionIsWhereTheWindowOpensAgainAndANewUsersWindowIsCentred) {
    {
        WriteIni("[MAIN]\r\nWidth=800\r\n"); // settings, but no position yet
        TFormMain* w = Create();
        w->SetBounds(3, 4, 800, 600); // moved before its first showing: the centring still wins
        w->Show();
        const vcl::TRect area = vcl::Screen->PrimaryMonitor()->WorkareaRect();
        EXPECT_EQ(w->Left(), area.Left + (area.Width() - 800) / 2);
        EXPECT_EQ(w->Top(), area.Top + (area.Height() - 600) / 2);
    }
    WriteIni("[MAIN]\r\nLeft=60\r\nTop=40\r\nWidth=700\r\nHeight=500\r\n");
    TFormMain* w = Create();
    w->Show();
    EXPECT_EQ(w->BoundsRect(), vcl::TRect(60, 40, 760, 540));
}

TEST_F(MainWindow, FileAnalysisIsReadInAnyCaseAndAnythingElseMeansFull) {
    struct Case {
        const char* text;
        engine::TFileAnalysis analysis;
    } cases[] = {{"none", engine::faNone}, {"QUICK", engine::faQuick}, {"Full", engine::faFull},
                 {"quick-ish", engine::faFull}, {"", engine::faFull}};
    for (const Case& c : cases) {
        engine::AppParams.FileAnalysis = engine::faNone;
        WriteIni(QByteArray("[MAIN]\r\nFileAnalysis=") + c.text + "\r\n");
        Create();
        EXPECT_EQ(engine::AppParams.FileAnalysis, c.analysis) << c.text;
    }
}

// The metadata choices and the list's font are written as words and read back as the same choices.
TEST_F(MainWindow, TheMetadataChoicesAndTheListFontComeBackAsTheyWereLeft) {
    const struct {
        engine::TTagMode mode;
        engine::TMP3TagsToWrite mp3;
        const char *modeText, *mp3Text;
    } cases[] = {{engine::tmAddCustom, engine::mtID3v1, "Add", "ID3v1"},
                 {engine::tmNone, engine::mtID3v2, "None", "ID3v2"},
                 {engine::tmCopyFromSource, engine::mtBoth, "Copy", "ID3v1+ID3v2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modeText);
        WriteIni("[MAIN]\r\nListFontName=DejaVu Serif\r\n");
        TFormMain* w = Create();
        EXPECT_EQ(w->ng->Font()->Name(), QStringLiteral("DejaVu Serif"));
        w->TagPanel.Mode = c.mode;
        w->TagPanel.cbMP3TagsToWrite = c.mp3;
        w->Close();
        {
            base::TKwpMemIniFile ini(engine::AppParams.IniName, rtl::TEncoding::UTF8());
            // A choice left as it was read (the defaults) is not written: the file reads back as it.
            EXPECT_EQ(ini.ReadString("MetaData", "TagSettings", "Copy"), c.modeText);
            EXPECT_EQ(ini.ReadString("MetaData", "MP3TagsToWrite", "ID3v1+ID3v2"), c.mp3Text);
        }
        w = Create();
        EXPECT_EQ(w->TagPanel.Mode, c.mode);
        EXPECT_EQ(w->TagPanel.cbMP3TagsToWrite, c.mp3);
    }
}

// Paste puts back the metadata Copy took, after the fields were changed; before any Copy it leaves them.
TEST_F(MainWindow, PasteBringsBackTheCopiedMetadataAndNothingBeforeACopy) {
    TFormMain* w = Create();
    engine::TTagPanel& t = w->TagPanel;
    t.Mode = engine::tmAddCustom;
    const auto fill = [&t](const QString& V) {
        t.edTagArtist = V + "artist", t.edTagAlbum = V + "album", t.edTagTitle = V + "title", t.cbTagGenres = V + "genre";
        t.cbTagYear = V + "year", t.meTagComment = V + "comment", t.edTagTrackNo = V + "3", t.edTagTrackNo2 = V + "12";
    };
    const auto fields = [&t] {
        return QStringList{t.edTagArtist, t.edTagAlbum, t.edTagTitle, t.cbTagGenres,
                           t.cbTagYear, t.meTagComment, t.edTagTrackNo, t.edTagTrackNo2};
    };
    fill("typed ");
    const QStringList typed = fields();
    w->actTagPasteExecute(nullptr); // nothing copied yet
    EXPECT_EQ(fields(), typed);
    w->actTagCopyExecute(nullptr);
    fill("changed ");
    w->actTagPasteExecute(nullptr);
    EXPECT_EQ(fields(), typed);
}

// The two choices take each of their items, the first and the last too, and nothing past them.
TEST_F(MainWindow, TheTwoChoicesTakeEveryItemAndNothingPastTheLast) {
    TFormMain* w = Create();
    const int last = w->EncoderPanel.cbOutputExists.Count() - 1;
    ASSERT_GE(last, 1);
    const struct {
        int outputExists, afterConversion; // written
        int expectOutputExists, expectAfterConversion;
    } cases[] = {{0, 0, 0, 0}, {last, 2, last, 2}, {last + 1, 3, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outputExists);
        w->EncoderPanel.cbOutputExists.SetItemIndex(1); // the current choices, kept for a value past the last
        w->AfterConversion = 1;
        WriteIni(QByteArray("[MAIN]\r\ncbOutputExists=") + QByteArray::number(c.outputExists) +
                 "\r\ncbAfterConversion=" + QByteArray::number(c.afterConversion) + "\r\n");
        w->LoadSettingsFromIni();
        EXPECT_EQ(w->EncoderPanel.cbOutputExists.ItemIndex(), c.expectOutputExists);
        EXPECT_EQ(w->AfterConversion, c.expectAfterConversion);
    }
}

// Tool paths and folders are taken where they exist; a missing tool is looked up again, a missing
// folder keeps the current one; a key that is not there is its default.
TEST_F(MainWindow, ToolsAndFoldersFromTheSettingsAreTakenOnlyWhereTheyExist) {
    const QString tools = Dir.QPath(), styles = Dir.QFile("styles");
    QDir().mkpath(styles);
    engine::AppParams.AcceptAllMediaFiles = true;
    WriteIni("[MAIN]\r\nffmpeg=" + QByteArray(TW_FAKE_ENCODER) + "\r\nffprobe=/nowhere/ffprobe\r\nToolsDir=" +
             tools.toUtf8() + "/\r\nStylesDir=" + styles.toUtf8() + "\r\n");
    Create();
    EXPECT_EQ(engine::AppParams.ffmpeg, QStringLiteral(TW_FAKE_ENCODER));
    EXPECT_NE(engine::AppParams.ffprobe, QStringLiteral("/nowhere/ffprobe"));
    EXPECT_EQ(engine::AppParams.ToolsDir, tools);
    EXPECT_EQ(engine::AppParams.StylesDir, styles);
    EXPECT_FALSE(engine::AppParams.AcceptAllMediaFiles);

    WriteIni("[MAIN]\r\nLeft=1\r\n");
    Create();
    const QString defaultTools = engine::AppParams.ToolsDir, defaultStyles = engine::AppParams.StylesDir;
    EXPECT_NE(defaultTools, tools);
    EXPECT_NE(defaultStyles, styles);
    WriteIni("[MAIN]\r\nToolsDir=/nowhere\r\nStylesDir=/nowhere\r\n");
    Create();
    EXPECT_EQ(engine::AppParams.ToolsDir, defaultTools);
    EXPECT_EQ(engine::AppParams.StylesDir, defaultStyles);
}

// One saved key of a position is enough for the window to open there rather than centred.
TEST_F(MainWindow, OneSavedKeyOfAPositionPlacesTheWindow) {
    for (const char* key : {"Left", "Top"}) {
        SCOPED_TRACE(key);
        WriteIni(QByteArray("[MAIN]\r\n") + key + "=30\r\nWidth=700\r\nHeight=500\r\n");
        TFormMain* w = Create();
        w->Show();
        EXPECT_EQ(std::string(key) == "Left" ? w->Left() : w->Top(), 30);
    }
}

// The internal columns are never shown, whatever the settings say of them. A key the file does not hold
// leaves its default: the right panel open, grid lines, the comment as it is; a last folder that exists
// is where the open dialog starts.
TEST_F(MainWindow, InternalColumnsStayHiddenAndMissingKeysKeepTheirDefaults) {
    bRightPanelCollapsed = true; // as a window before it left it
    const QString last = Dir.QPath();
    WriteIni("[MAIN]\r\ncolFileType=3,120,1\r\ncolStatusInt=4,90,1\r\ncolDirectory=4,220,1\r\nLastDir=" +
             last.toUtf8() + "\r\n");
    TFormMain* w = Create();
    EXPECT_FALSE(w->ng->Columns()->Item(colFileType)->Visible());
    EXPECT_FALSE(w->ng->Columns()->Item(colStatusInt)->Visible());
    EXPECT_EQ(w->ng->Columns()->Item(colDirectory)->Width(), 220);
    EXPECT_FALSE(bRightPanelCollapsed);
    EXPECT_TRUE(w->ng->Options().Contains(grid::goGrid));
    EXPECT_EQ(w->dlgOpen->InitialDir(), last);
    w->TagPanel.meTagComment = QStringLiteral("typed before");
    WriteIni("[MAIN]\r\nLastDir=/nowhere\r\n");
    w->LoadSettingsFromIni();
    EXPECT_EQ(w->TagPanel.meTagComment, QStringLiteral("typed before"));
    EXPECT_EQ(w->dlgOpen->InitialDir(), last);
    WriteIni("[MetaData_Comment]\r\nLine_001=\r\n"); // a comment saved empty
    w->LoadSettingsFromIni();
    EXPECT_EQ(w->TagPanel.meTagComment, QString());
    WriteIni("[MetaData_Comment]\r\nLine_002=second\r\n"); // its first line lost by hand: the rest is read
    w->LoadSettingsFromIni();
    EXPECT_EQ(w->TagPanel.meTagComment, QStringLiteral("second"));
    // No output-folder mode chosen is saved as the first.
    w->EncoderPanel.cbOutDirMode.SetItemIndex(-1);
    for (const auto& [analysis, word] : {std::pair{engine::faNone, "None"}, std::pair{engine::faFull, "Full"}}) {
        engine::AppParams.FileAnalysis = analysis;
        w->SaveSettingsToIni();
        base::TKwpMemIniFile ini(engine::AppParams.IniName, rtl::TEncoding::UTF8());
        EXPECT_EQ(ini.ReadString("MAIN", "OutDirMode", "THESAME"), "THESAME"); // as read: written only if changed
        EXPECT_EQ(ini.ReadString("MAIN", "FileAnalysis", ""), word);
    }
}

// Every key of the settings file, each section's, with one hostile value at a time: the window still
// comes up whole (its rows, its profiles, every column in place), lists the file it was started with and
// converts it; a value out of range keeps the default as one that does not parse does.
TEST_F(MainWindow, AHostileSettingsFileNeverStopsTheWindowOrTheRun) {
    QStringList main{"LanguageIni", "Maximized", "Left", "Top", "Width", "Height", "RightPanelCollapsed",
                     "cbOutputExists", "cbAfterConversion", "OutDirMode", "OutDir", "KeepFileDates", "GridLines",
                     "RowIndicator", "GridFooter", "RowHeight", "AllowRowMoving", "AllowColumnMoving", "ListFontName",
                     "ListFontSize", "FileAnalysis", "OpenFileAfterIconClick", "LastDir", "DragAcceptDirectories",
                     "StylesDir", "StyleName", "fpOutputExpanded", "fpProfileExpanded", "fpAudioExpanded",
                     "fpAdditionalExpanded", "fpTagExpanded", "SplitChapters", "EscExit", "AcceptAllMediaFiles",
                     "ffmpeg", "ffplay", "ffprobe", "MediaInfoDll", "ToolsDir"};
    {
        std::unique_ptr<FormHarness> names = std::make_unique<FormHarness>();
        StartArgs = QStringList();
        TFormMain* w = names->Create<TFormMain>();
        for (int c = 0; c < w->ng->Columns()->Count(); ++c)
            if (w->ng->Columns()->Item(c)->Tag() == 0) main << w->ng->Columns()->Item(c)->Name();
    }
    const QStringList progress{"CloseAfterConversion", "Left", "Top", "Width", "Height"};
    const QStringList metaData{"Artist", "Album", "Title", "Year", "Genre", "TrackNo", "TrackNo2", "AutoNumbering",
                               "AddEncoderInfo", "TagSettings", "MP3TagsToWrite"};
    const QStringList fileInfo{"Width", "Height", "ActiveTab"};
    const char* values[] = {"-1", "2147483647", "x", "", "99999,40,1", "-1,34,1", "1,2147483647,1"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        QByteArray text;
        auto section = [&](const char* Name, const QStringList& Keys) {
            text += QByteArray("[") + Name + "]\r\n";
            for (const QString& key : Keys) text += key.toUtf8() + "=" + value + "\r\n";
        };
        section("MAIN", main);
        section("PROGRESS", progress);
        section("MetaData", metaData);
        section("MetaData_Comment", {"Line_001"});
        section("FileInfo", fileInfo);
        WriteIni(text);
        const QString file = Media("started.webm");
        TFormMain* w = nullptr;
        ASSERT_NO_THROW(w = Create({file}));
        ASSERT_NO_THROW(w->AddStartFiles());
        auto* fileInfoForm = H->Create<TFormFileInfo>();
        auto* progressForm = H->Create<engine::TFormProgress>();
        FormProgress = progressForm;
        ASSERT_NO_THROW(w->Show());
        H->Pump();
        ASSERT_EQ(w->ng->RowCount(), 1);
        EXPECT_EQ(w->GetNgFullFileName(0), file);
        EXPECT_GE(w->cbProfileNew->Items()->Count(), 2);
        const vcl::TRect desktop = vcl::Screen->DesktopRect();
        EXPECT_GT(w->Width(), 0);
        EXPECT_LE(w->Width(), desktop.Width());
        EXPECT_LE(w->Height(), desktop.Height());
        for (vcl::TCustomForm* form : {static_cast<vcl::TCustomForm*>(fileInfoForm), static_cast<vcl::TCustomForm*>(progressForm)}) {
            EXPECT_LE(form->Width(), desktop.Width()) << form->Name().toStdString();
            EXPECT_LE(form->Height(), desktop.Height()) << form->Name().toStdString();
        }
        QList<int> positions;
        for (int c = 0; c < w->ng->Columns()->Count(); ++c) {
            positions << w->ng->Columns()->Item(c)->Position();
            EXPECT_LE(w->ng->Columns()->Item(c)->Width(), desktop.Width()) << c;
        }
        std::sort(positions.begin(), positions.end());
        for (int c = 0; c < positions.size(); ++c) EXPECT_EQ(positions[c], c);
        EXPECT_GE(w->EncoderPanel.cbOutputExists.ItemIndex(), 0);
        EXPECT_GE(w->AfterConversion, 0);
        EXPECT_LE(w->AfterConversion, 2);

        engine::AppParams.ffmpeg = QStringLiteral(TW_FAKE_ENCODER);
        w->RunAnalyse = [](const String& FileName, const String&) { return shell_test::OneSecondOfOpus(FileName); };
        w->AfterConversion = 0;
        ASSERT_NO_THROW(w->actConvert->Execute());
        EXPECT_EQ(w->LastRun.Converted, 1);
        EXPECT_EQ(w->LastRun.Failed, 0);
        FormProgress = nullptr;
    }
}

// The configuration folder's home is the one "~/" names on the command line: without HOME the password
// database's, never "/"; a relative XDG_CONFIG_HOME is ignored, as the base directory rules say.
TEST_F(MainWindow, AnUnwritableProgramFolderKeepsTheSettingsInTheConfigFolder) {
    TempDir config;
    const passwd* me = ::getpwuid(::getuid());
    ASSERT_TRUE(me && me->pw_dir && *me->pw_dir);
    const QString database = QString::fromLocal8Bit(me->pw_dir);
    const QByteArray savedHome = qgetenv("HOME");
    struct Case {
        QByteArray config, home; // empty: unset
        QString folder;
    } cases[] = {
        {config.QPath().toUtf8(), "/home/someone", config.QFile("tunewright")},
        {{}, "/home/someone", "/home/someone/.config/tunewright"},
        {"relative/config", "/home/someone", "/home/someone/.config/tunewright"},
        {{}, {}, database + "/.config/tunewright"},
        // A name that is not UTF-8 (Latin-1 "café") by its bytes: no folder of U+FFFD beside it is made.
        {config.QPath().toUtf8() + "/caf\xE9-cfg", "/home/someone", rtl::FromNative(config.QPath().toUtf8() + "/caf\xE9-cfg/tunewright")},
    };
    for (const Case& c : cases) {
        c.config.isEmpty() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", c.config);
        c.home.isEmpty() ? qunsetenv("HOME") : qputenv("HOME", c.home);
        // Not even root may create files in /proc.
        EXPECT_EQ(SettingsDir("/proc"), c.folder) << c.config.constData() << " " << c.home.constData();
    }
    qputenv("HOME", savedHome);
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsDir(Program.QPath()), Program.QPath());
    // A portable copy in a folder whose name is not UTF-8 is writable too.
    const QByteArray latin1 = Program.QPath().toUtf8() + "/caf\xE9";
    ASSERT_EQ(::mkdir(latin1.constData(), 0755), 0);
    EXPECT_EQ(SettingsDir(rtl::FromNative(latin1)), rtl::FromNative(latin1));
}

// A portable copy in a folder whose name is not UTF-8 (Latin-1 "café"): its settings are its own, its saved
// language is loaded, and the close writes the settings and the folder list beside it, a value's bytes kept.
TEST_F(MainWindow, AProgramFolderNotInUtf8KeepsItsSettingsLanguageAndBytes) {
    TempDir config;
    qputenv("XDG_CONFIG_HOME", config.QPath().toUtf8()); // where the settings would go if the folder were missed
    const QByteArray folder = Program.QPath().toUtf8() + "/caf\xE9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::mkdir(folder + "/lang", 0755), 0);
    auto write = [](const QByteArray& File, const QByteArray& Bytes) {
        const int fd = ::open(File.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, Bytes.constData(), size_t(Bytes.size())), Bytes.size());
        ::close(fd);
    };
    write(folder + "/lang/test.ini", "[MAIN]\r\nReady=Bereit\r\n");
    write(folder + "/TunewrightApp.ini", "[MAIN]\r\nFileAnalysis=None\r\nLanguageIni=test.ini\r\n[MetaData]\r\nArtist=Caf\xE9\r\n");
    engine::SetProgramDirOverride(rtl::FromNative(folder));
    TFormMain* w = Create({Media("cli.webm")});
    w->AddStartFiles();
    EXPECT_EQ(Cell(w, colStatus, 0), "Bereit");
    EXPECT_EQ(rtl::Native(engine::AppParams.IniName), folder + "/TunewrightApp.ini");
    w->Show();
    w->Close();
    qunsetenv("XDG_CONFIG_HOME");
    std::ifstream in((folder + "/TunewrightApp.ini").constData(), std::ios::binary);
    const QByteArray saved = QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_TRUE(saved.contains("LanguageIni=test.ini\r\n") && saved.contains("Artist=Caf\xE9\r\n")) << saved.constData();
    struct stat st {};
    EXPECT_EQ(::stat((folder + "/data/directories.ini").constData(), &st), 0);
    EXPECT_TRUE(QDir(config.QPath()).isEmpty());
}

TEST_F(MainWindow, StartOrderProfileThenSettingsThenTheCommandLine) {
    // The last session's profile says WAV, a named profile says extract: the command line wins.
    engine::TEncoderPanel panel;
    panel.cbOutputFormat.SetItemIndex(engine::ofWAV);
    QDir(Program.QPath()).mkpath("profiles");
    engine::SaveProfile(panel, Program.QFile("profiles/__Last.ini"), "last", "");
    panel.cbOutputFormat.SetItemIndex(engine::ofExtract);
    engine::SaveProfile(panel, Program.QFile("profiles/EXTRACT.ini"), "", "");
    WriteIni("[MAIN]\r\nFileAnalysis=None\r\nLanguageIni=test.ini\r\n");
    QDir(Program.QPath()).mkpath("lang");
    Program.Write("lang/test.ini", "[MAIN]\r\nReady=Bereit\r\n");

    vcl::Screen->MenuFont()->SetName(QStringLiteral("DejaVu Serif"));
    vcl::Screen->MenuFont()->SetSize(14);
    TFormMain* w = Create({"-PROFILE=EXTRACT", Media("cli.webm"), "-AUTOCLOSE"});
    w->AddStartFiles(); // what the entry does once the window shows
    // the program's menus write in the window's face at 9 points
    EXPECT_EQ(vcl::Screen->MenuFont()->Name(), w->Font()->Name());
    EXPECT_NE(w->Font()->Name(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(vcl::Screen->MenuFont()->Size(), 9);
    EXPECT_EQ(w->EncoderPanel.cbOutputFormat.ItemIndex(), engine::ofExtract);
    EXPECT_EQ(Cell(w, colStatus, 0), "Bereit"); // the saved language, read before the command line
    EXPECT_TRUE(engine::AppParams.RunParams.bAutoClose);

    TFormMain* again = Create();
    EXPECT_EQ(again->EncoderPanel.cbOutputFormat.ItemIndex(), engine::ofWAV);
}

TEST_F(MainWindow, AutoCloseWritesNoSettingsFile) {
    TFormMain* w = Create({"-AUTOCLOSE"});
    w->Show();
    w->Close();
    EXPECT_FALSE(w->Visible());
    EXPECT_FALSE(QFile::exists(engine::AppParams.IniName));
    EXPECT_FALSE(QFile::exists(engine::AppParams.LastProfileFile));
    EXPECT_FALSE(QFile::exists(engine::AppParams.ListFile_Directories));
}

TEST_F(MainWindow, ClosingIsRefusedWhileConverting) {
    TFormMain* w = Create();
    w->Show();
    bConverting = true;
    w->Close();
    EXPECT_TRUE(w->Visible());
    EXPECT_FALSE(QFile::exists(engine::AppParams.IniName));
    bConverting = false;
}

// A player runs (a real child that ignores its input): the close stops it, then closes 200 ms later with
// the full shut-down.
TEST_F(MainWindow, ClosingDuringAPreviewStopsThePlayerAndRetries) {
    TFormMain* w = Create();
    w->Show();
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    std::u16string cmd = u"sleep 30";
    ASSERT_TRUE(CreateProcessW(nullptr, reinterpret_cast<LPWSTR>(cmd.data()), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi));
    engine::ChildProcessInfo.hProcess = uint32_t(reinterpret_cast<uintptr_t>(pi.hProcess));
    w->Close();
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), WAIT_OBJECT_0); // terminated
    EXPECT_FALSE(QFile::exists(engine::AppParams.IniName));
    H->Advance(std::chrono::milliseconds(200));
    EXPECT_EQ(engine::ChildProcessInfo.hProcess, 0u);
    EXPECT_FALSE(w->Visible());
    EXPECT_TRUE(QFile::exists(engine::AppParams.IniName));
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

// Play keeps the window alive while the player runs (a stand-in printing a line every 50 ms for 3 s): a
// close posted once it plays is handled meanwhile, and stops the player and whatever it started.
TEST_F(MainWindow, PlayKeepsTheWindowAliveAndACloseStopsThePlayer) {
    TFormMain* w = Create();
    w->Show();
    const QString player = Dir.Write("player", "#!/bin/sh\ni=0\nwhile [ $i -lt 60 ]; do echo frame $i; sleep 0.05; "
                                               "i=$((i + 1)); done\necho played out\n");
    QFile::setPermissions(player, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    engine::AppParams.ffplay = player;
    w->AddToList(Media("a.webm"), true);
    const engine::TConsoleLineEvent pump = engine::OnConsoleLine;
    bool posted = false;
    engine::OnConsoleLine = [&](uint32_t Pid, const String& Line, bool HasLine) {
        if (!posted && Line.startsWith("frame")) posted = PostMessageW(w->Handle(), WM_CLOSE, 0, 0);
        pump(Pid, Line, HasLine);
    };
    w->actPlay->Execute();
    engine::OnConsoleLine = pump;
    EXPECT_TRUE(posted);
    EXPECT_FALSE(EncoderOutputList->Text().contains("played out")) << "the close waited for the player's end";
    EXPECT_EQ(engine::ChildProcessInfo.hProcess, 0u);
    H->Advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(w->Visible());
}

// What a stop signal does first: a box open now (the "Not added" one) ends as if cancelled, so that the
// stop does not wait for someone to close it; the window's own loop goes on.
TEST_F(MainWindow, EndingTheModalLoopsClosesAnOpenBox) {
    TFormMain* w = Create();
    w->Show();
    const TwMessageBoxProc saved = TwSetMessageBoxHandler(nullptr); // a real box with a loop of its own
    bool ended = false;
    H->WhenIdle([&] { // the box waits for its answer
        ended = true;
        vcl::Application->EndModalLoops();
    });
    const int answer = MessageBoxW(w->Handle(), u"Not added:", u"Tunewright", MB_OK | MB_ICONWARNING);
    TwSetMessageBoxHandler(saved);
    EXPECT_TRUE(ended);
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_FALSE(vcl::Application->Terminated());
}

// ---- actions ---------------------------------------------------------------------------------------------

// Info (F10) with no row chosen shows the first one, with a row chosen that row; without an encoder it
// names the missing tool in the program's own box, its placeholders filled.
TEST_F(MainWindow, InfoShowsTheChosenRowOrTheFirstAndAMissingEncoderIsNamed) {
    TFormMain* w = Create();
    auto* info = H->Create<TFormFileInfo>();
    FormFileInfo = info;
    const QString first = Media("first.webm"), second = Media("second.webm");
    w->AddToList(first, true);
    w->AddToList(second, true);
    w->ng->SetSelectedRow(-1);
    ASSERT_EQ(w->ng->SelectedCount(), 0);
    w->actShowHideFileInfo->Execute();
    EXPECT_TRUE(info->Visible());
    EXPECT_EQ(w->ng->SelectedRow(), 0);
    EXPECT_EQ(Selected, QStringList{first});
    w->actShowHideFileInfo->Execute();
    EXPECT_FALSE(info->Visible());
    w->ng->SetSelectedRow(1);
    w->actShowHideFileInfo->Execute();
    EXPECT_EQ(w->ng->SelectedRow(), 1);
    EXPECT_EQ(Selected, (QStringList{first, second}));
    w->actShowHideFileInfo->Execute();

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    engine::AppParams.ffmpeg = Dir.QFile("no-such-encoder");
    engine::ForgetMissingTools();
    H->Script({FormHarness::Answer(IDOK)});
    w->actShowHideFileInfo->Execute();
    qputenv("PATH", path);
    ASSERT_EQ(H->Dialogs().size(), 1u);
    const FormHarness::Dialog& box = H->Dialogs()[0];
    EXPECT_EQ(box.caption, "Tunewright");
    // What is true here: a package to install, tools looked up on the path; no archive to unpack.
    EXPECT_TRUE(box.text.contains("apt install ffmpeg")) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains("ZIP")) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains("%s")) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains("\\n")) << box.text.toStdString();
    EXPECT_TRUE(box.type & MB_TOPMOST);
    EXPECT_EQ(Selected.size(), 2); // nothing analysed without the encoder
}

std::vector<QStringList> Launched;
BOOL CALLBACK RecordLaunch(const LPCWSTR* argv, int argc, LPCWSTR, BOOL) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromUtf16(reinterpret_cast<const char16_t*>(argv[i]));
    Launched.push_back(args);
    return TRUE;
}

// "Open directory" shows the row's file selected in the file manager; a file gone opens its folder, a
// folder gone is named in a warning.
TEST_F(MainWindow, OpenDirectoryShowsTheFileSelectedInTheFileManager) {
    TFormMain* w = Create();
    const QString file = Media("sub dir/a song.webm");
    w->AddToList(file, true);
    w->ng->SetSelectedRow(0);
    w->InitControls(); // as the click that chose the row does
    TwSetShellLauncher(RecordLaunch);
    Launched.clear();
    w->actExploreDirectory->Execute();
    ASSERT_EQ(Launched.size(), 1u);
    EXPECT_TRUE(Launched[0].join(u' ').contains("FileManager1.ShowItems")) << Launched[0].join(u' ').toStdString();
    EXPECT_TRUE(Launched[0].contains("array:string:" + QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)))
        << Launched[0].join(u' ').toStdString();

    QFile::remove(file);
    w->actExploreDirectory->Execute();
    ASSERT_EQ(Launched.size(), 2u);
    EXPECT_EQ(Launched[1], (QStringList{"xdg-open", QFileInfo(file).path()}));

    QDir(QFileInfo(file).path()).removeRecursively();
    H->Script({FormHarness::Answer(IDOK)});
    w->actExploreDirectory->Execute();
    EXPECT_EQ(Launched.size(), 2u);
    ASSERT_EQ(H->Dialogs().size(), 1u);
    EXPECT_EQ(H->Dialogs()[0].text, "Directory \"" + QFileInfo(file).path() + "\" does not exists!");
}

// An unchecked row's text is greyed unless it is selected; a checked row's is the grid's.
TEST_F(MainWindow, UncheckedRowsAreGreyedUnlessSelected) {
    TFormMain* w = Create();
    w->AddToList(Media("a.webm"), false);
    w->AddToList(Media("b.webm"), true);
    const vcl::TColor untouched = vcl::TColor(0x123456);
    auto color = [&](int Row, grid::TCellState State) {
        vcl::TColor c = untouched;
        vcl::TFontStyles style;
        w->ng->OnCellFormating(w->ng, colFileName, Row, c, style, State);
        return c;
    };
    EXPECT_EQ(color(0, grid::TCellState{}), vcl::clInactiveCaptionText);
    EXPECT_EQ(color(1, grid::TCellState{}), w->ng->Font()->Color());
    EXPECT_EQ(color(0, grid::TCellState{grid::csSelected}), untouched);
}

// A click on a row's icon opens its file when the settings ask for it and the file is still there.
TEST_F(MainWindow, AClickOnARowsIconOpensItsFile) {
    TFormMain* w = Create();
    const QString file = Media("a.webm");
    w->AddToList(file, true);
    TwSetShellLauncher(RecordLaunch);
    Launched.clear();
    engine::AppParams.OpenFileAfterIconClick = true;
    w->ng->OnCellClick(w->ng, colFileName, 0);
    EXPECT_TRUE(Launched.empty());
    w->ng->OnCellClick(w->ng, colIcon, 0);
    ASSERT_EQ(Launched.size(), 1u);
    EXPECT_EQ(Launched[0].first(), "xdg-open");
    EXPECT_TRUE(Launched[0].contains(file)) << Launched[0].join(u' ').toStdString();
    QFile::remove(file);
    w->ng->OnCellClick(w->ng, colIcon, 0);
    EXPECT_EQ(Launched.size(), 1u);
}

// Ctrl+F opens the folder dialog at the last folder (cancelled, it adds nothing); the output folder's "..."
// at the folder typed.
TEST_F(MainWindow, BothFolderPickersOpenAtTheirFolders) {
    TFormMain* w = Create();
    Media("picked/one.webm");
    Media("picked/two.webm");
    w->FolderDialogDir = Dir.QFile("picked");
    H->Script({FormHarness::Answer(IDCANCEL)});
    w->actAddFolder->Execute();
    EXPECT_EQ(w->ng->RowCount(), 0);
    H->Script({FormHarness::Answer(IDOK)}); // OK on what the dialog opened with
    w->actAddFolder->Execute();
    EXPECT_EQ(w->ng->RowCount(), 2);
    EXPECT_EQ(w->FolderDialogDir, Dir.QFile("picked"));

    QDir(Dir.QPath()).mkpath("out");
    w->cbOutDirMode->SetItemIndex(4);
    w->PanelControlChange(w->cbOutDirMode);
    w->cbOutDir->SetText(Dir.QFile("out"));
    w->PanelControlChange(w->cbOutDir);
    H->Script({FormHarness::Answer(IDOK)});
    w->actBrowseOutDir->Execute();
    EXPECT_EQ(w->cbOutDir->Text(), Dir.QFile("out"));
    EXPECT_EQ(H->Dialogs().size(), 3u);
}

// Escape closes the program only when the settings ask for it, and a first start has no settings.
TEST_F(MainWindow, EscapeClosesOnlyWhenTheSettingsAskForIt) {
    const struct {
        const char* ini; // null: no settings file
        bool closes;
    } cases[] = {{nullptr, false}, {"[MAIN]\r\nLeft=10\r\n", false}, {"[MAIN]\r\nEscExit=0\r\n", false},
                 {"[MAIN]\r\nEscExit=1\r\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no settings file");
        QFile::remove(Program.QFile("TunewrightApp.ini"));
        if (c.ini) WriteIni(c.ini);
        TFormMain* w = Create({Media("listed.webm")});
        w->AddStartFiles(); // the end of an add sets Escape again
        EXPECT_EQ(w->actEsc->Enabled(), c.closes);
        w->Show();
        w->SetFocus();
        H->Pump();
        H->Keys(VK_ESCAPE);
        EXPECT_EQ(w->Visible(), !c.closes);
        H.reset();
    }
}

// The command-line window follows the chosen row without being hidden by the list's refresh.
TEST_F(MainWindow, ChoosingARowRefreshesTheShownCommandLine) {
    TFormMain* w = Create();
    auto* cmd = H->Create<TFormCmdLine>();
    FormCmdLine = cmd;
    w->AddToList(Media("first.webm"), true);
    w->AddToList(Media("second.webm"), true);
    w->ng->SetSelectedRow(0);
    w->actShowCmdLine->Execute();
    ASSERT_TRUE(cmd->Visible());
    EXPECT_TRUE(cmd->me->Lines()->Text().contains("first.webm"));
    w->ng->SetSelectedRow(1);
    w->ngUpdateRowFileInfo(1);
    EXPECT_TRUE(cmd->Visible());
    EXPECT_TRUE(cmd->me->Lines()->Text().contains("second.webm")) << cmd->me->Lines()->Text().toStdString();
    w->actShowCmdLine->Execute(); // the action itself still toggles
    EXPECT_FALSE(cmd->Visible());
}

// ---- Convert ---------------------------------------------------------------------------------------------

TEST_F(MainWindow, ConvertThroughTheWindowLogsTheFailureAndShowsTheLogWithoutTheAfterAction) {
    TFormMain* w = Create();
    w->Show();
    engine::AppParams.ffmpeg = QStringLiteral(TW_FAKE_ENCODER);
    auto* errors = H->Create<TFormErrors>();
    FormErrors = errors;
    int powerOffs = 0;
    PowerOffWindows = [&] { ++powerOffs; };
    w->AfterConversion = 2;
    w->RunAnalyse = [](const String& FileName, const String&) { return shell_test::OneSecondOfOpus(FileName); };
    w->AddToList(Media("fail.webm", "FAIL"), true);
    w->AddToList(Media("good.webm"), true);
    // The window's commands are as they were before the run.
    const auto commands = [w] {
        QStringList enabled;
        for (int i = 0; i < w->Actions->ActionCount(); ++i)
            if (auto* a = dynamic_cast<vcl::TAction*>(w->Actions->Actions(i)); a && a->Enabled()) enabled << a->Name();
        return enabled;
    };
    const QStringList before = commands();
    w->actConvert->Execute();
    EXPECT_EQ(commands(), before);
    EXPECT_EQ(w->LastRun.Failed, 1);
    EXPECT_TRUE(Cell(w, colStatus, 0).startsWith("Error"));
    EXPECT_EQ(Cell(w, colStatus, 1), "Done");
    EXPECT_TRUE(errors->Visible());
    EXPECT_EQ(errors->Caption(), "Errors (1)");
    EXPECT_TRUE(errors->me->Lines()->Text().contains("Error # 1"));
    EXPECT_EQ(powerOffs, 0);
    EXPECT_FALSE(bConverting);
    EXPECT_TRUE(w->actConvert->Enabled());

    // A clean run, started minimised: the log shows nothing of the run before, the progress window is
    // out of sight, and "Close Windows" closes the program (its settings saved) before the power-off.
    errors->Hide();
    auto* progress = H->Create<engine::TFormProgress>();
    FormProgress = progress;
    progress->chCloseAfterConversion->SetChecked(false);
    w->ng->GetCell(colActive, 0)->SetAsBoolean(false);
    w->EncoderPanel.cbOutputExists.SetItemIndex(1);
    w->SetWindowState(vcl::wsMinimized);
    bool closedFirst = false;
    PowerOffWindows = [&] {
        ++powerOffs;
        closedFirst = !w->Visible() && QFile::exists(engine::AppParams.IniName);
    };
    QFile::remove(engine::AppParams.IniName);
    w->actConvert->Execute();
    EXPECT_EQ(w->LastRun.Failed, 0);
    EXPECT_TRUE(errors->me->Lines()->Text().isEmpty()) << errors->me->Lines()->Text().toStdString();
    EXPECT_FALSE(progress->Visible());
    EXPECT_EQ(powerOffs, 1);
    EXPECT_TRUE(closedFirst);
}

// The run's boxes carry the program's name and stay above its windows.
TEST_F(MainWindow, TheRunsBoxesAreCaptionedWithTheProgramsName) {
    TFormMain* w = Create();
    w->AddToList(Media("a.webm"), true);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    engine::AppParams.ffmpeg = Dir.QFile("no-such-encoder");
    H->Script({FormHarness::Answer(IDOK)});
    w->actConvert->Execute();
    qputenv("PATH", path);
    ASSERT_EQ(H->Dialogs().size(), 1u);
    EXPECT_EQ(H->Dialogs()[0].caption, "Tunewright");
    EXPECT_TRUE(H->Dialogs()[0].type & MB_TOPMOST);
    EXPECT_TRUE(H->Dialogs()[0].text.contains("apt install ffmpeg"));
}

// -SILENT hides the progress of the run it converts unattended only: a Convert pressed later shows it.
TEST_F(MainWindow, AQuietStartHidesTheProgressOnlyOfItsUnattendedRun) {
    const struct {
        QStringList args;
        bool shown;
    } cases[] = {{{"-SILENT"}, true}, {{"-SILENT=2"}, true}, {{}, true}, {{"-SILENT", "-AUTOCONVERT"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        TFormMain* w = Create(c.args);
        w->Show();
        auto* progress = H->Create<engine::TFormProgress>();
        FormProgress = progress;
        progress->chCloseAfterConversion->SetChecked(false); // stays up after the run, to be seen
        engine::AppParams.ffmpeg = QStringLiteral(TW_FAKE_ENCODER);
        w->RunAnalyse = [](const String& FileName, const String&) { return shell_test::OneSecondOfOpus(FileName); };
        w->EncoderPanel.cbOutputExists.SetItemIndex(1);
        w->AddToList(Media("quiet.webm"), true);
        w->actConvert->Execute();
        EXPECT_EQ(w->LastRun.Converted, 1);
        EXPECT_EQ(progress->Visible(), c.shown);
        FormProgress = nullptr;
    }
}

// A progress window left up after the run goes out of sight with a minimised main window, which stays
// minimised; beside a main window in view it stays up (AQuietStartHidesTheProgressOnlyOfItsUnattendedRun).
TEST_F(MainWindow, TheProgressWindowGoesWithAMinimisedMainWindow) {
    TFormMain* w = Create();
    w->Show();
    auto* progress = H->Create<engine::TFormProgress>();
    FormProgress = progress;
    progress->chCloseAfterConversion->SetChecked(false);
    w->AfterConversion = 0;
    engine::AppParams.ffmpeg = QStringLiteral(TW_FAKE_ENCODER);
    w->AddToList(Media("a.webm"), true);
    w->SetWindowState(vcl::wsMinimized);
    bool shownDuringTheRun = false;
    w->RunAnalyse = [&](const String& FileName, const String&) {
        shownDuringTheRun = progress->Visible();
        return shell_test::OneSecondOfOpus(FileName);
    };
    w->actConvert->Execute();
    EXPECT_EQ(w->LastRun.Converted, 1);
    EXPECT_TRUE(shownDuringTheRun);
    EXPECT_FALSE(progress->Visible());
    EXPECT_EQ(w->WindowState(), vcl::wsMinimized);
    EXPECT_TRUE(w->Visible());
}

// The error log of a run nobody can see goes to standard error instead of a window: without a display,
// and with a display when the error-log window does not exist.
TEST_F(MainWindow, TheErrorLogWithoutADisplayOrWindowIsWrittenOnStandardError) {
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "no display" : "no error-log window");
        TFormMain* w = Create();
        w->Headless = headless;
        TFormErrors* errors = headless ? H->Create<TFormErrors>() : nullptr;
        FormErrors = errors;
        engine::AppParams.ffmpeg = QStringLiteral(TW_FAKE_ENCODER);
        w->RunAnalyse = [](const String& FileName, const String&) { return shell_test::OneSecondOfOpus(FileName); };
        w->AddToList(Media("fail.webm", "FAIL"), true);
        testing::internal::CaptureStderr();
        w->actConvert->Execute();
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(w->LastRun.Failed, 1);
        EXPECT_TRUE(err.contains("Errors (1)\n")) << err.toStdString();
        EXPECT_TRUE(err.contains("Error # 1")) << err.toStdString();
        EXPECT_TRUE(err.contains("Error while decoding stream #0:1: Invalid argument")) << err.toStdString();
        if (errors) {
            EXPECT_FALSE(errors->Visible());
        }
        FormErrors = nullptr;
    }
}

// A progress window whose Abort is pressed as soon as it shows the encoder's progress.
class AbortingProgress : public engine::TFormProgress {
public:
    using TFormProgress::TFormProgress;
    void ShowEncoderValues(const engine::TEncoderProgress& Values, const String& TimeText) override {
        TFormProgress::ShowEncoderValues(Values, TimeText);
        actAbort->Execute();
    }
};

// Abort in the window: the unfinished file is the encoder's own beside the output, and it goes without a
// question; no output is left.
TEST_F(MainWindow, AbortInTheWindowLeavesNoPartialFileAndAsksNothing) {
    TFormMain* w = Create();
    w->Show();
    FormProgress = H->Create<AbortingProgress>();
    engine::AppParams.ffmpeg = QStringLiteral(TW_FAKE_ENCODER); // it waits for its quit key
    w->RunAnalyse = [](const String& FileName, const String&) { return shell_test::OneSecondOfOpus(FileName); };
    w->AddToList(Media("abort.webm"), true);
    w->actConvert->Execute();
    EXPECT_TRUE(w->LastRun.Aborted);
    EXPECT_TRUE(H->Dialogs().empty());
    EXPECT_EQ(QDir(Dir.QPath()).entryList({"*.mp3", ".*.mp3"}, QDir::Files | QDir::Hidden), QStringList());
    FormProgress = nullptr;
}

// The Encoder and Help menus' windows and the profile's save: each opens what it names, a cancelled save
// writes nothing; "Uncheck selected" waits for a checked row to be chosen.
TEST_F(MainWindow, TheMenusOpenTheirWindowsAndSaveAndLoadTheProfileWhereTheUserSays) {
    TFormMain* w = Create();
    w->Show();
    w->AddToList(Media("a.webm"), true);
    w->AddToList(Media("b.webm"), true);
    w->InitControls();
    EXPECT_FALSE(w->actUncheckSelected->Enabled()) << "no row chosen";
    w->ng->SetSelectedRow(1);
    w->InitControls();
    EXPECT_TRUE(w->actUncheckSelected->Enabled());

    auto* progress = H->Create<engine::TFormProgress>();
    FormProgress = progress;
    auto* about = H->Create<TFormAbout>();
    FormAbout = about;
    w->actShowProgressWindow->Execute();
    EXPECT_TRUE(progress->Visible());
    w->actAbout->Execute();
    EXPECT_TRUE(about->Visible());
    FormAbout = nullptr;

    const QString profile = Dir.QFile("mine.ini");
    H->Script({FormHarness::Answer(IDCANCEL), FormHarness::Answer(IDOK, [&](const FormHarness::Dialog& d) {
                   SetDlgItemTextW(d.window, edt1, reinterpret_cast<LPCWSTR>(profile.utf16()));
               })});
    w->actSaveProfile->Execute();
    EXPECT_FALSE(QFile::exists(profile));
    w->actSaveProfile->Execute();
    EXPECT_TRUE(QFile::exists(profile));
    // Loaded back: a cancelled dialog leaves the controls as they are, the profile chosen sets them.
    const double volume = w->EncoderPanel.tbAudioVolume.Position;
    w->EncoderPanel.tbAudioVolume.SetPosition(volume + 20);
    H->Script({FormHarness::Answer(IDCANCEL), FormHarness::Answer(IDOK, [&](const FormHarness::Dialog& d) {
                   SetDlgItemTextW(d.window, edt1, reinterpret_cast<LPCWSTR>(profile.utf16()));
               })});
    w->actLoadProfile->Execute();
    EXPECT_EQ(w->EncoderPanel.tbAudioVolume.Position, volume + 20);
    w->actLoadProfile->Execute();
    EXPECT_EQ(w->EncoderPanel.tbAudioVolume.Position, volume);
}

TEST_F(MainWindow, PlayWithNoRowChosenChoosesTheFirstAsItPlaysIt) {
    TFormMain* w = Create();
    w->AddToList(Media("a.webm"), true);
    w->AddToList(Media("b.webm"), true);
    ASSERT_EQ(w->ng->SelectedCount(), 0);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent"); // no player anywhere: nothing runs
    engine::AppParams.ffplay.clear();
    w->actPlay->Execute();
    qputenv("PATH", path);
    EXPECT_EQ(w->ng->SelectedRow(), 0);
    EXPECT_EQ(w->ng->SelectedCount(), 1);
    // A row the user chose stays the one played.
    w->ng->SetSelectedRow(1);
    w->actPlay->Execute();
    EXPECT_EQ(w->ng->SelectedRow(), 1);
}

// A language and back again: the rows' statuses follow both ways, a text the language file leaves empty
// keeps the English one, and texts the window took in English before have their own keys now.
TEST_F(MainWindow, ALanguageAndBackLeavesNoTextOfItAndAnEmptyTextKeepsTheEnglishOne) {
    QDir(Program.QPath()).mkpath("lang");
    Program.Write("lang/English.ini", "[INFO]\r\nLangName_InEnglish=English\r\nLangName_Native=English\r\n");
    Program.Write("lang/German.ini", "[INFO]\r\nLangName_InEnglish=German\r\nLangName_Native=Deutsch\r\n[MAIN]\r\n"
                                     "Ready=Bereit\r\nDone=Fertig\r\nError=Fehler\r\nSkipped=\xc3\x9c" "bersprungen\r\n"
                                     "cpOutput=\r\nactConvert=  \r\nactLoadSelectedProfile=<-- Laden\r\n"
                                     "BitrateMode_CBR=CBR - Konstante Bitrate\r\n"
                                     "dlgSaveBAT_Filter=Shell-Skripte (*.sh)\r\nactTagCopy=Metadaten kopieren\r\n");
    TFormMain* w = Create();
    for (const char* name : {"a.webm", "b.webm", "c.webm", "d.webm"}) w->AddToList(Media(name), true);
    const TMainModuleStrings english = w->Strings()->Main;
    EXPECT_EQ(w->actConvert->Caption(), "Convert checked files...");
    EXPECT_EQ(w->dlgSaveBAT->Filter(), "Shell scripts (*.sh)|*.sh");
    w->ng->GetCell(colStatus, 1)->SetAsString(english.Done);
    w->ng->GetCell(colStatus, 2)->SetAsString(english.Error + " (1)");
    w->ng->GetCell(colStatus, 3)->SetAsString("Done and more"); // not a status the program writes
    const QStringList englishStatuses{english.Ready, english.Done, english.Error + " (1)", "Done and more"};

    ASSERT_TRUE(SwitchLanguage("Deutsch"));
    QStringList statuses;
    for (int r = 0; r < 4; ++r) statuses << Cell(w, colStatus, r);
    EXPECT_EQ(statuses, QStringList({"Bereit", "Fertig", "Fehler (1)", "Done and more"}));
    EXPECT_EQ(w->fpOutput->Caption(), english.cpOutput) << "an empty text keeps the English one";
    EXPECT_EQ(w->actConvert->Caption(), english.actConvert) << "blanks only are empty too";
    EXPECT_EQ(w->btnLoadSelectedProfile->Caption(), "<-- Laden");
    EXPECT_EQ(w->cbBitrateMode->Items()->Strings(0), "CBR - Konstante Bitrate");
    EXPECT_EQ(w->dlgSaveBAT->Filter(), "Shell-Skripte (*.sh)|*.sh");
    for (components::TKwpPngButton* b : {w->btnTagCopy, w->btnTagPaste, w->btnTagClear})
        EXPECT_TRUE(b->Caption().isEmpty()) << b->Hint().toStdString();
    EXPECT_EQ(w->btnTagCopy->Hint(), "Metadaten kopieren");

    ASSERT_TRUE(SwitchLanguage("English"));
    statuses.clear();
    for (int r = 0; r < 4; ++r) statuses << Cell(w, colStatus, r);
    EXPECT_EQ(statuses, englishStatuses);
    EXPECT_EQ(w->btnLoadSelectedProfile->Caption(), "<-- Load");
    EXPECT_EQ(w->cbBitrateMode->Items()->Strings(0), "CBR - Constant bitrate");
    EXPECT_EQ(w->actConvert->Caption(), "Convert checked files...");
    EXPECT_EQ(w->dlgSaveBAT->Filter(), "Shell scripts (*.sh)|*.sh");
}

TEST_F(MainWindow, TheBatchModeIsClearedAfterAFailedRun) {
    TFormMain* w = Create();
    w->AddToList(Media("a.webm"), true);
    w->RunAnalyse = [](const String&, const String&) -> engine::TVideoFileInfo { throw rtl::Exception("analysis broke"); };
    engine::AppParams.ffmpeg = QStringLiteral(TW_FAKE_ENCODER);
    H->Script({FormHarness::Answer(IDOK, [&](const FormHarness::Dialog& d) {
        SetDlgItemTextW(d.window, edt1, reinterpret_cast<LPCWSTR>(Dir.QFile("run.sh").utf16()));
    })});
    EXPECT_THROW(w->actSaveBAT->Execute(), rtl::Exception);
    EXPECT_FALSE(w->bSaveAsBatch);
    EXPECT_FALSE(bConverting);
    EXPECT_TRUE(w->ng->Enabled());
    // A Convert that fails the same way does not leave the next one writing a script.
    EXPECT_THROW(w->actConvert->Execute(), rtl::Exception);
    EXPECT_FALSE(w->bSaveAsBatch);
}

} // namespace

namespace {

// The program folder of the main window's pictures: the built pictures, the window at 20,20, 1000 x 420.
void PictureProgram(TempDir& Program) {
    shell_test::CopyBuiltIcons(Program.QPath());
    engine::SetProgramDirOverride(Program.QPath());
    Program.Write("TunewrightApp.ini", "[MAIN]\r\nLeft=20\r\nTop=20\r\nWidth=1000\r\nHeight=420\r\n");
    StartArgs = QStringList();
}

// The main window as a person sees it on a real X server: a file with three chapter rows and a second
// file, the second selected.
TEST(MainWindowPicture, FileWithChapterRowsOnARealXServer) {
    if (!shell_test::OnXServer()) GTEST_SKIP() << "needs a real X server; ctest runs it as shell_xvfb_screenshot";
    TempDir program;
    // A fixed folder: the picture shows it.
    const QString dir = QStringLiteral("/tmp/tunewright-picture");
    QDir().mkpath(dir);
    auto write = [&](const char* Name, int Size) {
        const QString f = dir + u'/' + QString::fromLatin1(Name);
        testing_support::WriteFileBytes(f, QByteArray(Size, 'x'));
        return f;
    };
    PictureProgram(program);
    if (::testing::Test::IsSkipped()) return;
    FormHarness h;
    auto* w = h.Create<TFormMain>();
    w->SetBorderStyle(vcl::bsNone); // the picture is the window alone, without the desktop's frame
    w->AnalyseForRow = [](const String&, engine::TVideoFileInfo& Info, engine::TTagRec&) {
        Info.Duration = 3000;
        Info.MenuExists = true;
        Info.NumberOfAudioStreams = 1;
        Info.AudioStreams[0].Codec = QStringLiteral("Opus");
        Info.AudioStreams[0].Bitrate = 96;
        Info.AudioStreams[0].Channels = 2;
    };
    w->ReadChapters = [](const String&, engine::TVideoFileInfo& Info) {
        Info.ChapterCount = 3;
        for (int i = 0; i < 3; ++i) {
            engine::TMediaChapter& c = Info.Chapters[size_t(i)];
            c.Exists = true;
            c.Title = QStringLiteral("Chapter %1").arg(i + 1);
            c.StartTimeMs = i * 1000;
            c.EndTimeMs = (i + 1) * 1000;
            c.DurationMs = 1000;
        }
    };
    w->AddToList(write("talk.webm", 30000), true);
    engine::AppParams.SplitChapters = false;
    w->AddToList(write("music.webm", 50000), true);
    w->Show();
    w->ng->SetSelectedRow(4);
    w->ng->SetFocus();
    w->tmFixControlPosTimer(nullptr); // what the window does 100 ms after its start
    h.Pump();
    shell_test::ComparePicture(h, w, "mainwindow-chapters");
    engine::SetProgramDirOverride({});
    StartArgs.reset();
}

// The pointer resting on a toolbar button shows the button's hint, in the style's flat hint window.
TEST(MainWindowPicture, AHoveredToolbarButtonShowsItsHint) {
    if (!shell_test::OnXServer()) GTEST_SKIP() << "needs a real X server; ctest runs it as shell_xvfb_screenshot";
    TempDir program;
    PictureProgram(program);
    if (::testing::Test::IsSkipped()) return;
    FormHarness h;
    auto* w = h.Create<TFormMain>();
    w->SetBorderStyle(vcl::bsNone);
    w->Show();
    h.Pump();
    EXPECT_TRUE(w->tbMain->ShowHint());
    EXPECT_TRUE(w->tbNav->ShowHint());
    const vcl::TRect r = w->tbMain->View()->Find(w->btnAdd)->BoundsRect();
    const POINT at = testing_support::HeadlessApp::ToScreen(w->tbMain->Handle(), POINT{(r.Left + r.Right) / 2,
                                                                                        (r.Top + r.Bottom) / 2});
    if (!shell_test::Xdotool(h, {"mousemove", QString::number(at.x - 3), QString::number(at.y)}))
        GTEST_SKIP() << "xdotool is missing";
    shell_test::Xdotool(h, {"mousemove", QString::number(at.x), QString::number(at.y)});
    // The hint comes after the application's pause, on the program's own clock.
    h.Advance(std::chrono::milliseconds(600));
    vcl::THintWindow* hint = vcl::Application->HintWindow();
    if (hint && !(hint->Active() && hint->HandleAllocated() && IsWindowVisible(hint->Handle()))) hint = nullptr;
    ASSERT_NE(hint, nullptr) << "no hint over the Add button";
    EXPECT_NE(dynamic_cast<skins::TBitmapHint*>(hint), nullptr); // the bar item's own skinned hint
    EXPECT_EQ(w->actAddFiles->Hint(), w->Strings()->Main.actAddFiles);
    RECT hr{};
    GetWindowRect(hint->Handle(), &hr);
    // The window's area with the hint over it.
    const vcl::TRect area(w->Left(), w->Top(), w->Left() + w->Width(), hr.bottom + 2);
    QImage shot;
    const QString expected = qEnvironmentVariable("TW_SOURCE_DIR") + QStringLiteral("/tests/shell/expected/mainwindow-hint.png");
    const QImage want = QImage(expected).convertToFormat(QImage::Format_RGB32);
    for (QElapsedTimer t; !t.isValid() || t.elapsed() < 3000;) {
        if (!t.isValid()) t.start();
        h.Pump();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        shot = QGuiApplication::primaryScreen()
                   ->grabWindow(0, area.Left, area.Top, area.Width(), area.Height())
                   .toImage()
                   .convertToFormat(QImage::Format_RGB32);
        if (shot == want) break;
    }
    if (qEnvironmentVariableIsSet("TW_UPDATE_EXPECTED")) {
        ASSERT_TRUE(shot.save(expected, "PNG"));
    } else {
        ASSERT_FALSE(want.isNull()) << "missing " << expected.toStdString();
        if (shot != want) {
            const QString saved = h.App().SaveScreenshot(w->Handle(), QStringLiteral("mainwindow-hint-model.png"));
            shot.save(QFileInfo(saved).dir().filePath(QStringLiteral("mainwindow-hint-actual.png")));
            ADD_FAILURE() << "the screen differs from " << expected.toStdString() << "; saved beside " << saved.toStdString();
        }
    }
    engine::SetProgramDirOverride({});
    StartArgs.reset();
}

// Real keys and clicks on a real X server: F10 with no row chosen shows the first row; after "Uncheck
// all" a click on one check box counts it in the footer and enables Convert and Remove.
TEST(MainWindowPicture, F10AndACheckBoxClickedByAPerson) {
    if (!shell_test::OnXServer()) GTEST_SKIP() << "needs a real X server; ctest runs it as shell_xvfb_screenshot";
    TempDir program;
    const QString dir = QStringLiteral("/tmp/tunewright-picture");
    QDir().mkpath(dir);
    PictureProgram(program);
    if (::testing::Test::IsSkipped()) return;
    FormHarness h;
    auto* w = h.Create<TFormMain>();
    auto* info = h.Create<TFormFileInfo>();
    FormFileInfo = info;
    w->SetBorderStyle(vcl::bsNone);
    w->AnalyseForRow = [](const String&, engine::TVideoFileInfo& Info, engine::TTagRec&) { Info.Duration = 3000; };
    QStringList analysed;
    w->AnalyseSelected = [&](const String& FileName) {
        analysed << FileName;
        return engine::TVideoFileInfo();
    };
    QStringList files;
    for (const char* name : {"one.webm", "two.webm", "three.webm"}) {
        files << dir + u'/' + QString::fromLatin1(name);
        testing_support::WriteFileBytes(files.last(), QByteArray(20000, 'x'));
        w->AddToList(files.last(), true);
    }
    w->Show();
    w->ng->SetSelectedRow(-1);
    w->ng->SetFocus();
    w->tmFixControlPos->SetEnabled(false);
    w->FixControlPos();
    h.Pump();
    // Without a window manager the keys go to the window under the pointer: below the rows.
    const POINT empty = testing_support::HeadlessApp::ToScreen(w->ng->Handle(), POINT{300, w->ng->Height() - 40});
    if (!shell_test::Xdotool(h, {"mousemove", QString::number(empty.x), QString::number(empty.y)}))
        GTEST_SKIP() << "xdotool is missing";
    shell_test::Xdotool(h, {"key", "F10"});
    EXPECT_TRUE(info->Visible());
    EXPECT_EQ(w->ng->SelectedRow(), 0);
    EXPECT_EQ(analysed, QStringList{files[0]});
    info->Hide();

    w->actUncheckAll->Execute();
    EXPECT_EQ(w->ng->Columns()->Item(colActive)->Footer()->Caption(), "0");
    EXPECT_FALSE(w->actConvert->Enabled());
    const vcl::TRect box = w->ng->GetCellRect(colActive, 1);
    const POINT at = testing_support::HeadlessApp::ToScreen(w->ng->Handle(), POINT{(box.Left + box.Right) / 2,
                                                                                    (box.Top + box.Bottom) / 2});
    shell_test::Xdotool(h, {"mousemove", QString::number(at.x), QString::number(at.y)});
    shell_test::Xdotool(h, {"click", "1"});
    EXPECT_TRUE(w->ng->GetCell(colActive, 1)->AsBoolean());
    EXPECT_EQ(w->ng->Columns()->Item(colActive)->Footer()->Caption(), "1");
    EXPECT_TRUE(w->actConvert->Enabled());
    EXPECT_TRUE(w->actRemoveChecked->Enabled());
    EXPECT_TRUE(w->actSaveBAT->Enabled());
    // Whether the desktop gives the window back its activation once the information window is hidden
    // varies between runs: the picture is of the active window.
    SetActiveWindow(w->Handle());
    w->ng->SetFocus();
    h.Pump();
    shell_test::ComparePicture(h, w, "mainwindow-one-checked");
    FormFileInfo = nullptr;
    engine::SetProgramDirOverride({});
    StartArgs.reset();
}

} // namespace
