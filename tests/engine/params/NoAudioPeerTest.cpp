// Files that give no sound, through a whole conversion run with the real encoder and analysis: a video
// without audio, an empty file and a text file named .webm fail with what the analysis found, each named
// in the error log, and the good file after them converts.
#include <gtest/gtest.h>

#include "app/engine/Analysis.h"
#include "app/engine/Conversion.h"
#include "app/engine/Procs.h"
#include "rtl/Files.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"

namespace {

using namespace engine;
using testing_support::EFixture;

TEST(NoAudio, FilesWithoutSoundFailWithWhatTheAnalysisFound) {
    TW_REQUIRE_FIXTURES();
    testing_support::TempDir dir;
    const struct {
        QString File;
        QString Reason; // empty: it converts
    } cases[] = {
        {testing_support::CopyFixture(EFixture::VideoOnly, dir.QPath(), QStringLiteral("video only.webm")),
         QStringLiteral("No audio stream")},
        {dir.Write(QStringLiteral("empty.webm"), QByteArray()), QStringLiteral("Empty file")},
        {dir.Write(QStringLiteral("notes.webm"), "hello, this is only text\n"), QStringLiteral("Not a media file")},
        {testing_support::CopyFixture(EFixture::Mono, dir.QPath(), QStringLiteral("good.webm")), QString()},
    };
    TAppParams params;
    InitAppParams(params);
    params.ffmpeg = testing_support::FfmpegPath();
    TEncoderPanel panel;
    TFileRows rows;
    for (const auto& c : cases) {
        TFileRow row;
        row.Info.FileName = c.File;
        rows.Rows.push_back(row);
    }
    TConversionView view;
    TConversionRun run(panel, rows, view, params);
    const TRunResult result = run.Execute();
    EXPECT_EQ(result.Failed, 3);
    EXPECT_EQ(result.Outputs, QStringList({rtl::ChangeFileExt(cases[3].File, QStringLiteral(".mp3"))}));
    const QString log = run.ErrorLog.Lines.Text();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.File.toStdString());
        EXPECT_EQ(rows.Rows[i].Status, c.Reason.isEmpty() ? QStringLiteral("Done") : QStringLiteral("Error (%1)").arg(c.Reason));
        EXPECT_EQ(log.contains(QStringLiteral("Input file: \"%1\"").arg(c.File)), !c.Reason.isEmpty()) << log.toStdString();
        // The full analysis of a file being added says the same.
        EXPECT_EQ(NoAudioReason(GetVideoFileInfo(c.File, params.ffmpeg), true), c.Reason);
    }
}

} // namespace
