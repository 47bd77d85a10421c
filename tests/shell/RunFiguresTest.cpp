// The figures a run shows from row to row: each row's name appears beside its own number at 0 %, not beside
// the row before's 100 %, also for a row that fails before its encoder runs, and while a row is analysed
// (the prober's lines reach the run's line handler while its list still holds the row before's output).
#include "app/engine/Conversion.h"

#include <gtest/gtest.h>

#include <QFile>

#include "app/engine/ConRun.h"
#include "app/engine/Procs.h"
#include "tests/support/TempDir.h"
#include "tests/support/OpusAnalysis.h"

namespace {

using engine::String;
using testing_support::TempDir;

// The bar and caption as the progress window last got them, checked at each new input file.
class FiguresView : public engine::TConversionView {
public:
    QStringList Files, Wrong;
    void SetBarPosition(int Position) override { FBar = Position; }
    void SetProgressCaption(const String& Text) override { FCaption = Text; }
    void SetInputFile(const String& Text) override {
        const int no = int(Files.indexOf(Text)) + 1;
        const String want = QStringLiteral("Progress: 0% (%1 / %2)").arg(no).arg(Files.size());
        if (FBar != 0 || FCaption != want)
            Wrong << QStringLiteral("%1: bar %2, \"%3\"").arg(Text.section(u'/', -1)).arg(FBar).arg(FCaption);
    }
    void WaitUntil(std::chrono::steady_clock::time_point) override {}

private:
    int FBar = -1;
    String FCaption;
};

TEST(RunFigures, EachRowStartsAtItsOwnNumberAndNoPercent) {
    TempDir dir;
    engine::TAppParams params;
    engine::InitAppParams(params);
    params.ffmpeg = QStringLiteral(TW_FAKE_ENCODER);
    engine::TEncoderPanel panel;
    engine::TFileRows rows;
    FiguresView view;
    for (const char* name : {"one.webm", "gone.webm", "three.webm"}) {
        engine::TFileRow row;
        row.Info.FileName = dir.QFile(QString::fromLatin1(name));
        if (name[0] != 'g') dir.Write(QString::fromLatin1(name), "media"); // the second is missing
        rows.Rows.push_back(row);
        view.Files << row.Info.FileName;
    }
    engine::TConversionRun run(panel, rows, view, params);
    run.Analyse = [](const String& FileName, const String&) {
        // The real analysis runs the prober as a console child: each of its lines goes to the handler.
        if (engine::OnConsoleLine)
            engine::OnConsoleLine(0, QStringLiteral("  Duration: 00:00:40.00, bitrate: 96 kb/s"), true);
        return test_support::OpusAnalysis(FileName, 40);
    };
    run.ErrorOutput = [](const String&) {};
    run.Execute();
    EXPECT_EQ(rows.Rows[1].Status.left(5), "Error");
    EXPECT_TRUE(view.Wrong.isEmpty()) << view.Wrong.join(u'\n').toStdString();
}

} // namespace
