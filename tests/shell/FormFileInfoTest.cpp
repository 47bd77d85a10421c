// The file information window: a real file's values, stream lines, prober tree and report; the audio
// stream chooser; the report's checksum limit and a vanished file; the saved page; the row colours.
#include "app/shell/FormFileInfo.h"

#include <gtest/gtest.h>

#include <array>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "app/engine/Analysis.h"
#include "app/engine/MediaInfoDll.h"
#include "app/engine/Procs.h"
#include "app/engine/StyleColors.h"
#include "app/shell/AppStrings.h"
#include "base/Colors.h"
#include "base/HashCRC32.h"
#include "base/MemIniFile.h"
#include "base/Strings.h"
#include "rtl/Encoding.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"
#include "vcl/Clipbrd.h"
#include "win/comdlg32/commdlg.h"

namespace {

using shell::String;
using testing_support::EFixture;
using testing_support::FormHarness;
using testing_support::TempDir;

TEST(FileInfoWindow, StreamLinesSplitAtTheSecondColon) {
    struct {
        const char *Line, *No, *Details;
    } cases[] = {
        {"Stream #0:1(eng): Audio: aac (LC), 44100 Hz", "Stream #0:1(eng)", "Audio: aac (LC), 44100 Hz"},
        {"  Stream #0:0: Video: vp9, yuv420p  ", "Stream #0:0", "Video: vp9, yuv420p"},
        {"Stream #0:2: Data", "Stream #0:2", "Data"},
        {"only: one colon", "", "only: one colon"},
        {":0:1: Data", ":0", "1: Data"}, // a colon first counts as the first
        {"none", "", "none"},
    };
    for (const auto& c : cases) {
        String no = QStringLiteral("stale"), details;
        shell::SplitStreamLine(QString::fromLatin1(c.Line), no, details);
        EXPECT_EQ(no, QString::fromLatin1(c.No)) << c.Line;
        EXPECT_EQ(details, QString::fromLatin1(c.Details)) << c.Line;
    }
}

TEST(FileInfoWindow, ClassColoursByStyleBrightness) {
    EXPECT_EQ(shell::FileInfoClassColor(1, false), RGB(255, 250, 205));
    EXPECT_EQ(shell::FileInfoClassColor(2, true), RGB(45, 72, 52));
    EXPECT_EQ(shell::FileInfoClassColor(3, false), RGB(255, 221, 221));
    EXPECT_EQ(shell::FileInfoClassColor(4, true), RGB(44, 55, 73));
    EXPECT_EQ(shell::FileInfoClassColor(5, false), RGB(235, 223, 236));
    for (int other : {-1, 0, 6}) EXPECT_EQ(shell::FileInfoClassColor(other, false), vcl::clNone) << other;
}

// A window over a test-owned copy of the settings, with the real tools when they are there.
struct TFileInfoTest : ::testing::Test {
    FormHarness h;
    TempDir dir;
    engine::TAppParams params;
    shell::TFormFileInfo* form = nullptr;
    String savedLibrary = engine::AppParams.MediaInfoDll;

    void SetUp() override {
        h.Create<vcl::TForm>(); // the main window
        params.IniName = dir.QFile(QStringLiteral("settings.ini"));
    }
    void TearDown() override { engine::AppParams.MediaInfoDll = savedLibrary; }
    void Make() {
        form = h.Create<shell::TFormFileInfo>();
        form->Params = &params;
    }
    // Real encoder, prober and library; false (test skipped) when one is missing.
    bool UseTools() {
        if (!testing_support::RequireTool(QStringLiteral("ffprobe"))) return false;
        engine::TAppParams found;
        engine::InitAppParams(found);
        params.ffmpeg = engine::GetFFmpegExe(found);
        params.ffprobe = testing_support::FindTool(QStringLiteral("ffprobe"));
        const String library = engine::GetMediaInfoDll(found);
        if (params.ffmpeg.isEmpty() || library.isEmpty()) {
            ADD_FAILURE() << "ffmpeg or libmediainfo.so.0 cannot be located";
            return false;
        }
        engine::UnloadMediaInfoLib();
        engine::AppParams.MediaInfoDll = library;
        return true;
    }
    QStringList TreeTexts(int Level) {
        QStringList out;
        for (int r = 0; r < form->ngDetails->RowCount(); ++r)
            if (form->ngDetails->GetLevel(r) == Level) out << form->ngDetails->GetCell(0, r)->AsString();
        return out;
    }
};

TEST_F(TFileInfoTest, ARealFileFillsThePagesAndAStreamChoiceAnalysesAgain) {
    TW_REQUIRE_FIXTURES();
    if (!UseTools()) return;
    Make();
    const shell::TAppStrings english;
    form->SetLang(english);
    const QString file = testing_support::Fixture(EFixture::TwoAudioStreams);
    form->UpdateList(engine::GetVideoFileInfo(file, params.ffmpeg), -3);

    EXPECT_EQ(form->lblFileName->Caption(), QFileInfo(file).fileName());
    EXPECT_EQ(form->lblFileName->URL(), file);
    EXPECT_EQ(form->lblDirectory->URL(), QFileInfo(file).absolutePath());
    EXPECT_TRUE(form->lblFileSize->Caption().endsWith(
        QStringLiteral(" (%1 bytes)").arg(base::GroupDigits(QFileInfo(file).size(), u' '))))
        << form->lblFileSize->Caption().toStdString();
    EXPECT_EQ(form->lblNumberOfAudioStreams->Caption(), QStringLiteral("2"));
    ASSERT_EQ(form->cbAudioStreamNo->Items()->Count(), 2);
    EXPECT_TRUE(form->cbAudioStreamNo->Enabled());
    EXPECT_EQ(form->cbAudioStreamNo->ItemIndex(), 0); // a negative number counts as the first
    EXPECT_EQ(form->lblChannels->Caption(), QStringLiteral("2"));
    EXPECT_TRUE(form->lblAudioCodec->Caption().startsWith(QStringLiteral("Opus"))) << form->lblAudioCodec->Caption().toStdString();

    // the encoder's stream lines, split
    ASSERT_EQ(form->ngFFmpeg->RowCount(), 3);
    EXPECT_TRUE(form->ngFFmpeg->GetCell(0, 1)->AsString().startsWith(QStringLiteral("Stream #0:1")));
    EXPECT_TRUE(form->ngFFmpeg->GetCell(1, 1)->AsString().startsWith(QStringLiteral("Audio: opus")))
        << form->ngFFmpeg->GetCell(1, 1)->AsString().toStdString();
    EXPECT_FALSE(form->meMediaInfo->Lines()->Text().isEmpty());

    // the prober tree: roots, streams with type and codec, each stream's class on its rows
    EXPECT_EQ(TreeTexts(0), (QStringList{QStringLiteral("FORMAT - matroska,webm"), QStringLiteral("STREAMS (3)")}));
    EXPECT_EQ(TreeTexts(1).mid(2), (QStringList{QStringLiteral("Stream 1 - video - vp9"), QStringLiteral("Stream 2 - audio - opus"),
                                                QStringLiteral("Stream 3 - audio - opus")}))
        << TreeTexts(1).join(QLatin1Char('|')).toStdString();
    for (int r = 0; r < form->ngDetails->RowCount(); ++r) {
        const String text = form->ngDetails->GetCell(0, r)->AsString();
        if (text == QStringLiteral("codec_type: audio")) {
            EXPECT_EQ(form->ngDetails->GetCell(1, r)->AsInteger(), 2);
        }
        if (text == QStringLiteral("codec_type: video")) {
            EXPECT_EQ(form->ngDetails->GetCell(1, r)->AsInteger(), 3);
        }
        if (text == QStringLiteral("Disposition")) {
            EXPECT_FALSE(form->ngDetails->Expanded(r));
        }
    }

    // a row of class 2 takes the audio colour; selected, a shifted one
    vcl::TColor cell = vcl::clWhite, line = vcl::clWhite;
    form->ngFFmpegCellColoring(nullptr, 1, 1, cell, line, {});
    EXPECT_EQ(cell, RGB(213, 234, 220));
    EXPECT_EQ(line, base::ChangeColorByPercent(RGB(213, 234, 220), 15, false));
    form->ngFFmpegCellColoring(nullptr, 1, 1, cell, line, grid::TCellState{grid::csSelected});
    EXPECT_NE(cell, RGB(213, 234, 220));

    // choosing the second stream analyses again and shows the German mono stream
    form->cbAudioStreamNo->SetItemIndex(1);
    form->cbAudioStreamNoChange(form->cbAudioStreamNo);
    EXPECT_EQ(form->cbAudioStreamNo->ItemIndex(), 1);
    EXPECT_EQ(form->lblChannels->Caption(), QStringLiteral("1"));
    EXPECT_EQ(form->lblFileName->Caption(), QFileInfo(file).fileName());
    // but not while a conversion runs
    bool busy = true;
    form->Busy = &busy;
    form->cbAudioStreamNo->SetItemIndex(0);
    form->cbAudioStreamNoChange(form->cbAudioStreamNo);
    EXPECT_EQ(form->lblChannels->Caption(), QStringLiteral("1"));
    form->Busy = nullptr;

    // the report
    const String report = form->GetInfoAsText();
    const QStringList lines = report.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(report.endsWith(QStringLiteral("\r\n")));
    EXPECT_FALSE(report.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    EXPECT_EQ(lines[0], QStringLiteral("Tunewright 1.5  [64-bit] - File information report"));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("/products/tunewright/")));
    EXPECT_EQ(lines[3], QStringLiteral("File: ") + file);
    EXPECT_EQ(lines[5], String(71, u'-'));
    const String crc = QStringLiteral("CRC32: $%1").arg(base::CRC32OfFile(file), 8, 16, QLatin1Char('0')).toUpper();
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("File size: %1 bytes (").arg(base::GroupDigits(QFileInfo(file).size(), u' '))))
        << lines[8].toStdString();
    EXPECT_EQ(lines[9], crc);
    EXPECT_TRUE(report.contains(QStringLiteral("\r\nSamples:~ ")));
    EXPECT_EQ(report.count(QStringLiteral("AUDIO STREAM ")), 2);
    EXPECT_TRUE(lines.contains(QStringLiteral("AUDIO STREAM 2")));
    EXPECT_TRUE(lines.contains(QStringLiteral("DATA STREAMS:   (FFmpeg)")));
    EXPECT_TRUE(report.contains(QStringLiteral("\r\n   2: Stream #0:1")));
    for (const char* block : {"MediaInfo", "FFprobe", "TOOLS INFO"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(block))) << block;
    for (const auto& line : lines) {
        if (line.startsWith(form->lblAudioCodecDesc->Caption())) {
            EXPECT_FALSE(line.contains(QStringLiteral("(ID:"))) << line.toStdString();
        }
    }
}

TEST_F(TFileInfoTest, TheChecksumStopsAt300MiBAndAVanishedFileHasNone) {
    Make();
    struct {
        qint64 Size;
        bool Crc;
    } cases[] = {{314572800, true}, {314572801, false}};
    for (const auto& c : cases) {
        const QString file = dir.QFile(QStringLiteral("big%1.webm").arg(c.Size));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(c.Size)); // sparse
        }
        engine::TVideoFileInfo vfi;
        vfi.SetFileName(file);
        vfi.FileSize = c.Size;
        form->UpdateList(vfi, 1);
        const String report = form->GetInfoAsText();
        EXPECT_EQ(report.contains(QStringLiteral("\r\nCRC32: $")), c.Crc) << c.Size;
        QFile::remove(file);
    }
    // gone since it was shown: a zero size and no checksum of a file that is not there
    const String report = form->GetInfoAsText();
    EXPECT_TRUE(report.contains(QStringLiteral(" 0 bytes (")));
    EXPECT_FALSE(report.contains(QStringLiteral("\r\nCRC32: $"))) << report.toStdString();
}

TEST_F(TFileInfoTest, WithoutTheProberTheTreeHasOnlyItsRootsAndAZeroBitRateShowsNothing) {
    Make();
    params.ffprobe = QStringLiteral("/nonexistent/ffprobe");
    const QString file = dir.Write(QStringLiteral("clip.webm"), QByteArray("not media"));
    engine::TVideoFileInfo vfi;
    vfi.SetFileName(file);
    vfi.FileSize = 9;
    vfi.NumberOfAudioStreams = 1;
    vfi.AudioStreams[0].Bitrate = 0;
    vfi.AudioStreams[0].SamplingRate = 48000;
    vfi.AudioStreams[0].BitsPerSample = 24;
    vfi.AudioStreams[0].StreamSizeStr = QStringLiteral("0");
    vfi.AudioStreams[0].Frames = 1234567;
    vfi.AudioStreams[0].Codec = QStringLiteral("AAC");
    vfi.AudioStreams[0].CodecID = QStringLiteral("mp4a-40-2");
    vfi.MediaInfoFull = QStringLiteral("  General\r\nFormat      : WebM     x\r\n\r\n");
    vfi.Format = QStringLiteral("WebM");
    form->UpdateList(vfi, 1);
    EXPECT_EQ(form->lblAudioCodec->Caption(), QStringLiteral("AAC (ID: mp4a-40-2)")); // the window names the ID
    EXPECT_EQ(form->lblFormat->Caption(), QStringLiteral("WebM"));                    // no empty brackets
    // only the first run of five blanks of each line goes, a line without one stays whole
    EXPECT_EQ(form->meMediaInfo->Lines()->Count(), 2);
    EXPECT_EQ(form->meMediaInfo->Lines()->Strings(0), QStringLiteral("General"));
    EXPECT_EQ(form->meMediaInfo->Lines()->Strings(1), QStringLiteral("Format : WebM     x"));
    // the same with line feeds only; five blanks that open a line go too
    vfi.MediaInfoFull =
        QStringLiteral("  General\nFormat      : WebM     x\nSize      : 9\n      Note : y\n\n");
    form->UpdateList(vfi, 1);
    ASSERT_EQ(form->meMediaInfo->Lines()->Count(), 4);
    EXPECT_EQ(form->meMediaInfo->Lines()->Strings(1), QStringLiteral("Format : WebM     x"));
    EXPECT_EQ(form->meMediaInfo->Lines()->Strings(2), QStringLiteral("Size : 9"));
    EXPECT_EQ(form->meMediaInfo->Lines()->Strings(3), QStringLiteral(" Note : y"));
    vfi.MediaInfoFull = QStringLiteral("  General\r\nFormat      : WebM     x\r\n\r\n");
    form->UpdateList(vfi, 1);
    EXPECT_EQ(TreeTexts(0), (QStringList{QStringLiteral("FORMAT"), QStringLiteral("STREAMS (0)")}));
    // the MediaInfo text without its own trailing line break, then one empty line before the next block
    EXPECT_TRUE(form->GetInfoAsText().contains(QStringLiteral("Format : WebM     x\r\n\r\n") + String(71, u'-') +
                                               QStringLiteral("\r\nFFprobe\r\n\r\nFORMAT\r\n")))
        << form->GetInfoAsText().toStdString();
    // no stream lines, no block for them; the tools' text ends the report with one line break
    EXPECT_FALSE(form->GetInfoAsText().contains(QStringLiteral("   (FFmpeg)")));
    EXPECT_FALSE(form->GetInfoAsText().endsWith(QStringLiteral("\r\n\r\n")));
    EXPECT_EQ(form->lblAudioBitrate->Caption(), String());
    EXPECT_EQ(form->lblSamplingRate->Caption(), QStringLiteral("48 000 Hz"));
    EXPECT_EQ(form->lblBitsPerSample->Caption(), QStringLiteral("24"));
    EXPECT_EQ(form->lblAudioStreamSize->Caption(), String());
    EXPECT_EQ(form->lblAudioFrames->Caption(), QStringLiteral("~ 1 234 567"));
    EXPECT_FALSE(form->cbAudioStreamNo->Enabled());
    // a stream's size with its share, the format with its long name
    vfi.AudioStreams[0].StreamSizeStr = QStringLiteral("2.50 KiB");
    vfi.AudioStreams[0].StreamSizeInPercent = 12;
    vfi.FormatInfo = QStringLiteral("Matroska");
    form->UpdateList(vfi, 1);
    EXPECT_EQ(form->lblAudioStreamSize->Caption(), QStringLiteral("2.50 KiB (12%)"));
    EXPECT_EQ(form->lblFormat->Caption(), QStringLiteral("WebM (Matroska)"));
    // a stream number past the streams leaves the audio values empty
    form->UpdateList(vfi, 2);
    EXPECT_EQ(form->lblChannels->Caption(), String());
    EXPECT_EQ(form->lblSamplingRate->Caption(), String());
}

// The library's report is read, not edited: typing changes nothing. The prober tree shows its text
// alone, across the grid (the rows' class numbers are not shown).
TEST_F(TFileInfoTest, TheReportTakesNoTypingAndTheTreeShowsOnlyItsText) {
    Make();
    params.ffprobe = QStringLiteral("/nonexistent/ffprobe");
    engine::TVideoFileInfo vfi;
    vfi.SetFileName(dir.Write(QStringLiteral("clip.webm"), QByteArray("not media")));
    vfi.MediaInfoFull = QStringLiteral("General\r\nComplete name : clip.webm\r\n");
    form->UpdateList(vfi, 1);
    form->Show();
    form->pc->SetActivePage(form->tsMediaInfo);
    h.Pump();
    const String before = form->meMediaInfo->Lines()->Text();
    h.Type(form->meMediaInfo, QStringLiteral("typed"));
    EXPECT_EQ(form->meMediaInfo->Lines()->Text(), before);

    form->pc->SetActivePage(form->tsFFprobe);
    h.Pump();
    ASSERT_GT(form->ngDetails->RowCount(), 0);
    EXPECT_GE(form->ngDetails->GetCellRect(0, 0).Right, form->ngDetails->ClientWidth() - 1);
}

// Made while the program speaks another language and names a fixed-pitch font, the window comes in that
// language, its library report in that font; a font of no name and no size leaves the report's own.
TEST_F(TFileInfoTest, AWindowMadeLaterTakesTheLanguageAndTheReportFont) {
    const engine::TFontParams savedFont = engine::AppParams.MonospaceFont;
    engine::AppParams.MonospaceFont = {};
    Make();
    const String ownName = form->meMediaInfo->Font()->Name();
    const int ownSize = form->meMediaInfo->Font()->Size();
    ASSERT_GT(ownSize, 0);
    ASSERT_NE(ownName, QStringLiteral("DejaVu Sans Mono"));
    ASSERT_NE(ownSize, 11);

    std::unique_ptr<shell::TAppStrings> saved = std::move(shell::AppStrings);
    shell::AppStrings = std::make_unique<shell::TAppStrings>();
    shell::AppStrings->FileInfo.Caption = QStringLiteral("Dateiinformationen");
    shell::AppStrings->FileInfo.btnCopy = QStringLiteral("Kopieren");
    engine::AppParams.MonospaceFont = {QStringLiteral("DejaVu Sans Mono"), 11};
    Make();
    shell::AppStrings = std::move(saved);
    engine::AppParams.MonospaceFont = savedFont;
    EXPECT_EQ(form->Caption(), QStringLiteral("Dateiinformationen"));
    EXPECT_EQ(form->btnCopy->Caption(), QStringLiteral("Kopieren"));
    EXPECT_EQ(form->meMediaInfo->Font()->Name(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(form->meMediaInfo->Font()->Size(), 11);
}

// A stream the prober reports without a disposition (a data stream, an older prober) still fills its
// branch, and the tree goes on after it.
TEST_F(TFileInfoTest, AStreamWithoutADispositionStillFillsTheTree) {
    Make();
    const QString prober = dir.Write(QStringLiteral("prober.sh"), QByteArray(R"(#!/bin/sh
case "$*" in
*-show_streams*) printf '[streams.stream.0]\nindex=0\ncodec_type=data\n\n[streams.stream.1]\nindex=1\ncodec_name=opus\ncodec_type=audio\n\n[streams.stream.1.disposition]\ndefault=1\n' ;;
esac
)"));
    ASSERT_TRUE(QFile::setPermissions(prober, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    params.ffprobe = prober;
    engine::TVideoFileInfo vfi;
    vfi.SetFileName(dir.Write(QStringLiteral("clip.webm"), QByteArray("not media")));
    form->UpdateList(vfi, 1);
    EXPECT_EQ(TreeTexts(1),
              (QStringList{QStringLiteral("Stream 1 - data"), QStringLiteral("Stream 2 - audio - opus")}));
    EXPECT_EQ(TreeTexts(2),
              (QStringList{QStringLiteral("Info"), QStringLiteral("Info"), QStringLiteral("Disposition")}));
}

// A file's chapters: a branch of the prober tree numbered from one, in the chapters' class colour.
TEST_F(TFileInfoTest, TheChaptersAreABranchOfTheTreeNumberedFromOne) {
    TW_REQUIRE_FIXTURES();
    if (!UseTools()) return;
    Make();
    const QString file = testing_support::Fixture(EFixture::Chapters);
    form->UpdateList(engine::GetVideoFileInfo(file, params.ffmpeg), 1);
    EXPECT_EQ(TreeTexts(0).last(), QStringLiteral("CHAPTERS 3"));
    QStringList chapters;
    for (int r = 0; r < form->ngDetails->RowCount(); ++r) {
        const String text = form->ngDetails->GetCell(0, r)->AsString();
        if (!text.startsWith(QStringLiteral("Chapter "))) continue;
        chapters << text;
        EXPECT_EQ(form->ngDetails->GetLevel(r), 1) << text.toStdString();
        EXPECT_EQ(form->ngDetails->GetCell(1, r)->AsInteger(), shell::ficChapters) << text.toStdString();
    }
    EXPECT_EQ(chapters, (QStringList{QStringLiteral("Chapter 1"), QStringLiteral("Chapter 2"),
                                     QStringLiteral("Chapter 3")}));
}

TEST_F(TFileInfoTest, SaveProposesTheInfoNameAndWritesUtf8WithAMarkAndCopyFillsTheClipboard) {
    Make();
    const shell::TAppStrings english;
    form->SetLang(english);
    params.ffprobe = QStringLiteral("/nonexistent/ffprobe");
    const QString file = dir.Write(QStringLiteral("Ünïcødé 日本.webm"), QByteArray("not media"));
    engine::TVideoFileInfo vfi;
    vfi.SetFileName(file);
    vfi.FileSize = 9;
    form->UpdateList(vfi, 1);
    const QString target = dir.QFile(QStringLiteral("report.txt"));
    h.Script({FormHarness::Answer(IDOK, [&](const FormHarness::Dialog& d) {
        EXPECT_EQ(d.commonKind, UINT(TW_DIALOG_SAVE_FILE));
        EXPECT_EQ(form->dlgSave->InitialDir(), dir.QPath());
        EXPECT_EQ(form->dlgSave->FileName(), QStringLiteral("Ünïcødé 日本.webm_info.txt"));
        SetDlgItemTextW(d.window, edt1, reinterpret_cast<LPCWSTR>(target.utf16()));
    })});
    form->actSave->Execute();
    EXPECT_EQ(form->dlgSave->FileName(), target);
    const QByteArray saved = testing_support::ReadFileBytes(target);
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(saved.contains((QStringLiteral("File: ") + file + QStringLiteral("\r\n")).toUtf8()));
    // A name that is not UTF-8 is saved by its bytes.
    const QString latin = dir.QFile(QStringLiteral("caf")) + QChar(0xDCE9) + QStringLiteral(".webm");
    testing_support::WriteFileBytes(latin, QByteArray("not media"));
    vfi.SetFileName(latin);
    form->UpdateList(vfi, 1);
    const QString second = dir.QFile(QStringLiteral("second.txt"));
    h.Script({FormHarness::Answer(IDOK, [&](const FormHarness::Dialog& d) {
        SetDlgItemTextW(d.window, edt1, reinterpret_cast<LPCWSTR>(second.utf16()));
    })});
    form->actSave->Execute();
    EXPECT_TRUE(testing_support::ReadFileBytes(second).contains("File: " + QFile::encodeName(dir.QPath()) + "/caf\xE9.webm\r\n"));

    form->actCopyToClipboard->Execute();
    EXPECT_TRUE(vcl::Clipboard()->AsText().startsWith(QStringLiteral("Tunewright 1.5  [64-bit]")));
}

TEST_F(TFileInfoTest, TheActivePageIsSavedOnCloseAndReadBack) {
    struct {
        const char *Stored, *Page;
    } cases[] = {{"FFPROBE", "FFprobe"}, {"mediainfo", "MediaInfo"}, {"Details", "Basic"}, {"", "Basic"}};
    // a window made over a settings file opens as it was left
    engine::TAppParams* const global = &engine::AppParams;
    const String savedIni = global->IniName;
    global->IniName = params.IniName;
    {
        base::TKwpMemIniFile ini(params.IniName, rtl::TEncoding::UTF8());
        ini.WriteString(QStringLiteral("FileInfo"), QStringLiteral("ActiveTab"), QStringLiteral("FFprobe"));
        ini.WriteInteger(QStringLiteral("FileInfo"), QStringLiteral("Width"), 720);
        ini.UpdateFile();
    }
    Make();
    global->IniName = savedIni;
    EXPECT_EQ(form->pc->ActivePage(), form->tsFFprobe);
    EXPECT_EQ(form->Width(), 720);
    for (const auto& c : cases) {
        {
            base::TKwpMemIniFile ini(params.IniName, rtl::TEncoding::UTF8());
            ini.WriteString(QStringLiteral("FileInfo"), QStringLiteral("ActiveTab"), QString::fromLatin1(c.Stored));
            ini.WriteInteger(QStringLiteral("FileInfo"), QStringLiteral("Width"), 700);
            ini.UpdateFile();
        }
        form->pc->SetActivePage(form->tsMediaInfo == form->pc->ActivePage() ? form->tsFFprobe : form->tsMediaInfo);
        form->LoadSettingsFromIni();
        EXPECT_EQ(form->Width(), 700);
        form->Show();
        h.Pump();
        h.Keys(VK_ESCAPE);
        EXPECT_FALSE(form->Visible());
        // The file reads back as the page left open (a value read and left as it was is not rewritten).
        base::TKwpMemIniFile ini(params.IniName, rtl::TEncoding::UTF8());
        const String stored = ini.ReadString(QStringLiteral("FileInfo"), QStringLiteral("ActiveTab"), String());
        const QString page = stored.compare(u"FFprobe", Qt::CaseInsensitive) == 0     ? QStringLiteral("FFprobe")
                             : stored.compare(u"MediaInfo", Qt::CaseInsensitive) == 0 ? QStringLiteral("MediaInfo")
                                                                                       : QStringLiteral("Basic");
        EXPECT_EQ(page, QString::fromLatin1(c.Page)) << c.Stored;
    }
}

// An unattended run's window closes as any other: the page changed here is written over the file, the
// rest of it left as it is (no mark added to a file without one); a close that changed nothing writes
// nothing.
TEST_F(TFileInfoTest, AnUnattendedRunsCloseSavesThePageChangedThere) {
    engine::TAppParams* const global = &engine::AppParams;
    const String savedIni = global->IniName;
    global->IniName = params.IniName;
    testing_support::WriteFileBytes(params.IniName, "; kept\r\n[FileInfo]\r\nActiveTab=Basic\r\n[MAIN]\r\nLeft=5\r\n");
    Make();
    global->IniName = savedIni;
    params.RunParams.bAutoClose = true;
    for (const bool change : {true, false}) {
        const QByteArray before = testing_support::ReadFileBytes(params.IniName);
        form->Show();
        h.Pump();
        if (change) form->pc->SetActivePage(form->tsFFprobe);
        h.Keys(VK_ESCAPE);
        ASSERT_FALSE(form->Visible());
        const QByteArray after = testing_support::ReadFileBytes(params.IniName);
        if (change)
            EXPECT_EQ(after, QByteArray("; kept\r\n[FileInfo]\r\nActiveTab=FFprobe\r\n[MAIN]\r\nLeft=5\r\n"));
        else
            EXPECT_EQ(after, before);
    }
}

// The three pages stay: the strip shows no close button and no tab list, and a click where the close
// button sits in a page control's default strip, or a tab dragged along it, changes nothing.
TEST_F(TFileInfoTest, ThePagesCanNeitherBeClosedNorMoved) {
    Make();
    form->SetBounds(0, 0, 640, 660);
    form->pc->SetActivePage(form->tsBasic);
    EXPECT_EQ(form->pc->VisibleButtons(), controls::TRgPageControlButtons{});
    const int y = form->pc->TabsHeight() / 2 + form->pc->TabsPadding()->Top();
    auto click = [&](int X0, int X1) {
        form->pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X0, y));
        form->pc->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(X1, y));
        form->pc->Perform(WM_LBUTTONUP, 0, MAKELPARAM(X1, y));
    };
    for (int x = form->pc->Width() - 40; x < form->pc->Width(); x += 4) click(x, x);
    click(20, 200); // "Basic info" dragged past the others
    const QList<controls::TRgPageSheet6*> pages{form->tsBasic, form->tsMediaInfo, form->tsFFprobe};
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i]->TabVisible()) << i;
        EXPECT_EQ(pages[i]->Index(), i);
    }
}

// The tab strip's own look: bold 12-pixel captions in wide tabs on an 18-pixel strip, kept when the
// window's font changes (a language switch).
TEST_F(TFileInfoTest, TheTabStripHasItsOwnLook) {
    Make();
    form->Font()->SetSize(11);
    const vcl::TFont* font = form->pc->TabFont();
    EXPECT_EQ(font->Name(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(font->Height(), -12);
    EXPECT_EQ(font->Style(), vcl::TFontStyles{vcl::fsBold});
    EXPECT_FALSE(form->pc->ParentTabFont());
    const vcl::TPadding* tab = form->pc->TabPadding();
    const vcl::TPadding* strip = form->pc->TabsPadding();
    EXPECT_EQ((std::array{tab->Left(), tab->Top(), tab->Right(), tab->Bottom()}), (std::array{20, 2, 20, 1}));
    EXPECT_EQ((std::array{strip->Left(), strip->Top(), strip->Right(), strip->Bottom()}), (std::array{8, 4, 8, 0}));
    EXPECT_EQ(form->pc->TabsHeight(), 18);
}

TEST_F(TFileInfoTest, StylesSetTheLabelColoursPageStyleAndStrip) {
    Make();
    struct {
        const char* Style;
        vcl::TColor Codec;
        bool Windows;
    } cases[] = {{"Windows", RGB(0, 128, 0), true}, {"", RGB(0, 128, 0), true}, {"Carbon", RGB(102, 255, 102), false},
                 {"Auric", RGB(102, 255, 102), false}, {"Cobalt XEMedia", RGB(102, 255, 102), false},
                 {"Jet", RGB(102, 255, 102), false}, {"Light", RGB(0, 128, 0), false}};
    for (const auto& c : cases) {
        form->SetStyleColors(QString::fromLatin1(c.Style));
        EXPECT_EQ(form->lblAudioCodec->Font()->Color(), c.Codec) << c.Style;
        EXPECT_EQ(form->pc->Style(), c.Windows ? controls::stUserDefined : controls::stNative) << c.Style;
        EXPECT_EQ(form->pnBottom->Appearance()->Borders()->Top()->Visible(), c.Windows) << c.Style;
    }
    shell::TAppStrings english;
    form->SetLang(english);
    EXPECT_EQ(form->lblDataStreams->Caption(), QStringLiteral("  Data streams   (FFmpeg)"));
    // The data streams' title strip wears the header colour of the style, right across the page.
    form->SetStyleColors(QStringLiteral("Carbon"));
    form->Show();
    h.Pump();
    vcl::TBitmap bmp;
    bmp.SetPixelFormat(vcl::pf24bit);
    bmp.SetSize(form->pnDataStreams->Width(), form->pnDataStreams->Height());
    form->pnDataStreams->PaintTo(bmp.Canvas()->Handle(), 0, 0);
    const vcl::TRect strip = form->lblDataStreams->BoundsRect();
    ASSERT_GT(strip.Height(), 2);
    EXPECT_EQ(bmp.Canvas()->Pixels(form->pnDataStreams->ClientWidth() - 3, strip.Top + 1),
              vcl::ColorToRGB(engine::GetStyleColors(QStringLiteral("Carbon")).HeaderPanelHeaderColor));
    EXPECT_EQ(form->tsBasic->Caption(), QStringLiteral("Basic info"));
    EXPECT_EQ(form->tsFFprobe->Caption(), QStringLiteral("FFprobe"));
    // the three actions take their caption and their hint from the language; the Copy button its own text
    english.FileInfo.actClose = QStringLiteral("Schließen");
    english.FileInfo.actSave = QStringLiteral("Speichern...");
    english.FileInfo.actCopy = QStringLiteral("In die Zwischenablage kopieren");
    english.FileInfo.btnCopy = QStringLiteral("Kopieren");
    form->SetLang(english);
    for (const auto& [action, text] : {std::pair{form->actClose, english.FileInfo.actClose},
                                       std::pair{form->actSave, english.FileInfo.actSave},
                                       std::pair{form->actCopyToClipboard, english.FileInfo.actCopy}}) {
        EXPECT_EQ(action->Caption(), text);
        EXPECT_EQ(action->Hint(), text);
    }
    EXPECT_EQ(form->btnCopy->Caption(), QStringLiteral("Kopieren"));
}

// The colours the grids ask for, row by row: a row of no class, or one the grid does not hold, keeps
// the colours it was given; under Auric a selected stream line's text is black (its selection colour is
// light), elsewhere the window's text colour.
TEST_F(TFileInfoTest, RowsOfNoClassKeepTheirColoursAndAuricBlackensSelectedStreamText) {
    Make();
    params.ffprobe = QStringLiteral("/nonexistent/ffprobe"); // the tree: FORMAT (format), STREAMS (0)
    engine::TVideoFileInfo vfi;
    vfi.SetFileName(dir.Write(QStringLiteral("clip.webm"), QByteArray("not media")));
    vfi.StreamsStr[0] = {true, QStringLiteral("Stream #0:0: Data: bin_data")};
    vfi.StreamsStr[1] = {true, QStringLiteral("Stream #0:1: Audio: opus, 48000 Hz")};
    form->UpdateList(vfi, 1);
    const vcl::TColor given = RGB(1, 2, 3);
    struct {
        const char* What;
        void (shell::TFormFileInfo::*Coloring)(rtl::TObject*, int, int, vcl::TColor&, vcl::TColor&,
                                               grid::TCellState);
        int Row;
        bool Changed;
    } rows[] = {{"tree: before the first row", &shell::TFormFileInfo::ngDetailsCellColoring, -1, false},
                {"tree: format", &shell::TFormFileInfo::ngDetailsCellColoring, 0, true},
                {"tree: streams root", &shell::TFormFileInfo::ngDetailsCellColoring, 1, false},
                {"tree: past the last row", &shell::TFormFileInfo::ngDetailsCellColoring, 2, false},
                {"lines: before the first row", &shell::TFormFileInfo::ngFFmpegCellColoring, -1, false},
                {"lines: data", &shell::TFormFileInfo::ngFFmpegCellColoring, 0, false},
                {"lines: audio", &shell::TFormFileInfo::ngFFmpegCellColoring, 1, true},
                {"lines: past the last row", &shell::TFormFileInfo::ngFFmpegCellColoring, 2, false}};
    for (const auto& r : rows) {
        vcl::TColor cell = given, line = given;
        (form->*r.Coloring)(nullptr, 0, r.Row, cell, line, {});
        EXPECT_EQ(cell != given, r.Changed) << r.What;
        EXPECT_EQ(line != given, r.Changed) << r.What;
    }

    struct {
        const char* Style;
        grid::TReportGrid* Grid;
        bool Selected;
        vcl::TColor Text;
    } texts[] = {{"Auric", form->ngFFmpeg, true, vcl::clBlack},
                 {"Auric", form->ngFFmpeg, false, vcl::clWindowText},
                 {"Auric", form->ngDetails, true, vcl::clWindowText},
                 {"Carbon", form->ngFFmpeg, true, vcl::clWindowText}};
    for (const auto& t : texts) {
        form->SetStyleColors(QString::fromLatin1(t.Style));
        vcl::TColor text = given;
        vcl::TFontStyles styles;
        form->GridCellFormating(t.Grid, 0, 0, text, styles,
                                t.Selected ? grid::TCellState{grid::csSelected} : grid::TCellState{});
        EXPECT_EQ(text, t.Text) << t.Style << (t.Grid == form->ngFFmpeg ? " lines " : " tree ") << t.Selected;
    }
}

// A file shown in the plain style, then a dark style chosen: each grid's rows take their class colours
// from the very first row, a row of no class the dark style's gray with darker lines (not the white it
// was made with), and the room below the last row is painted as the grid's background (the grid asks
// for the colours of rows that do not exist there).
TEST_F(TFileInfoTest, UnderADarkStyleEveryRowWearsItsClassColourAndTheRoomBelowIsPainted) {
    engine::InitStyleColorSchemes(engine::StyleColorSchemes);
    Make();
    form->SetStyleColors(QStringLiteral("Windows"));
    params.ffprobe = QStringLiteral("/nonexistent/ffprobe"); // the tree: FORMAT (format), STREAMS (0)
    const QString file = dir.Write(QStringLiteral("clip.webm"), QByteArray("not media"));
    engine::TVideoFileInfo vfi;
    vfi.SetFileName(file);
    vfi.FileSize = 9;
    vfi.StreamsStr[0] = {true, QStringLiteral("Stream #0:0: Video: vp9, yuv420p")};
    vfi.StreamsStr[1] = {true, QStringLiteral("Stream #0:1: Audio: opus, 48000 Hz")};
    form->UpdateList(vfi, 1);
    params.DarkStyle = true;
    form->SetStyleColors(QStringLiteral("Carbon"));
    form->Show();
    h.Pump();

    const vcl::TColor gray = RGB(120, 120, 120);
    const auto classColor = [](int Class) { return shell::FileInfoClassColor(Class, true); };
    struct {
        const char* Name;
        controls::TRgPageSheet6* Page;
        grid::TReportGrid* Grid;
        vcl::TColor Rows[2], RowLines[2];
    } cases[] = {
        {"prober tree", form->tsFFprobe, form->ngDetails, {classColor(1), gray},
         {base::ChangeColorByPercent(classColor(1), 22, false), base::ChangeColorByPercent(gray, 12, false)}},
        {"stream lines", form->tsBasic, form->ngFFmpeg, {classColor(3), classColor(2)},
         {base::ChangeColorByPercent(classColor(3), 22, false), base::ChangeColorByPercent(classColor(2), 22, false)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        form->pc->SetActivePage(c.Page);
        h.Pump();
        grid::TReportGrid* g = c.Grid;
        ASSERT_EQ(g->RowCount(), 2);
        vcl::TBitmap bmp;
        bmp.SetPixelFormat(vcl::pf24bit);
        bmp.SetSize(g->Width(), g->Height());
        bmp.Canvas()->Brush()->SetColor(RGB(255, 0, 255)); // what a paint that stops short leaves
        bmp.Canvas()->FillRect(vcl::TRect(0, 0, g->Width(), g->Height()));
        g->PaintTo(bmp.Canvas()->Handle(), 0, 0);
        const int col = g == form->ngDetails ? 0 : 1;
        for (int r = 0; r < 2; ++r) {
            const vcl::TRect cell = g->GetCellRect(col, r);
            EXPECT_EQ(bmp.Canvas()->Pixels(cell.Right - 4, cell.Top + 2), vcl::ColorToRGB(c.Rows[r])) << "row " << r;
            EXPECT_EQ(bmp.Canvas()->Pixels(cell.Right - 1, cell.Top + 2), vcl::ColorToRGB(c.RowLines[r])) << "row " << r;
        }
        // Tab goes on from the grid to the Copy button: the prober's text, kept behind the tree, takes no focus
        g->SetFocus();
        h.Pump();
        h.Keys(VK_TAB);
        EXPECT_EQ(GetFocus(), form->btnCopy->Handle());
        const vcl::TRect last = g->GetCellRect(col, 1);
        ASSERT_LT(last.Bottom + 8, g->ClientHeight());
        EXPECT_EQ(bmp.Canvas()->Pixels(last.Right - 4, last.Bottom + 6), vcl::ColorToRGB(g->Color()));
    }
}

} // namespace
