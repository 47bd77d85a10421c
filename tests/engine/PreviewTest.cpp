// The Play action with a stand-in player that prints the arguments it got.
#include "app/engine/Preview.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/engine/Procs.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"

namespace {

using engine::String;
using testing_support::TempDir;

// The command is one text, so a path with a blank must carry quotes or the player's name would end
// at "my". A path that already has its quotes comes back unchanged instead of getting a second
// pair, and one without a blank stays bare.
TEST(PlayerCommand, QuotesAPathWithABlankOnce) {
    EXPECT_EQ(engine::PlayerCommand("/opt/my tools/ffplay"), "\"/opt/my tools/ffplay\"");
    EXPECT_EQ(engine::PlayerCommand("\"/opt/my tools/ffplay\""), "\"/opt/my tools/ffplay\"");
    EXPECT_EQ(engine::PlayerCommand("/usr/bin/ffplay"), "/usr/bin/ffplay");
}

class Play : public ::testing::Test {
protected:
    void SetUp() override {
        // The defaults go in first because InitAppParams writes the tool paths itself; called
        // after the next lines it would replace the script's path.
        engine::InitAppParams(Params);
        QDir(Dir.QPath()).mkpath("my tools");
        // The script prints each argument on a line of its own, so an argument with blanks still
        // comes back as one line. The blank in the folder name sends the run through the quoting
        // too.
        Params.ffplay = Dir.Write("my tools/ffplay", "#!/bin/sh\nfor a; do printf '%s\\n' \"$a\"; done\n");
        // Without the execute right the script could not be started and no arguments would come
        // back.
        QFile::setPermissions(Params.ffplay, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Params.ffmpeg = Params.ffplay; // only its existence matters: the analysis is a stand-in
    }
    // Runs the action on the fixture's members and returns the lines the script printed. Tests set
    // Rows, Selected, Panel and Params first and read Selected, Stops and Played afterwards.
    QStringList Execute() {
        rtl::TStringList out;
        engine::TPlayRequest r{Panel, Rows, Selected, Ep, Info, &out, Params, [this] { ++Stops; },
                               [](const String& FileName, const String&) {
                                   // The analysis gives 200 seconds for whatever file it is asked
                                   // about; this is where the length of a whole-file run comes
                                   // from.
                                   engine::TVideoFileInfo i;
                                   i.SetFileName(FileName);
                                   i.Seconds = 200;
                                   return i;
                               }};
        Played = engine::PlayExecute(r);
        QStringList lines;
        for (int i = 0; i < out.Count(); ++i)
            if (!out[i].isEmpty()) lines << out[i];
        return lines;
    }
    TempDir Dir;
    engine::TAppParams Params;
    engine::TEncoderPanel Panel;
    engine::TFileRows Rows;
    // -1 means no row is selected; the action writes the row it picks back here.
    int Selected = -1;
    engine::TEncodingParams Ep;
    engine::TVideoFileInfo Info;
    int Stops = 0;
    bool Played = false;
};

TEST_F(Play, RunsThePlayerOnTheFirstRowWithTheConversionsRange) {
    engine::TFileRow row;
    row.Info.FileName = Dir.Write("my song.webm", "x");
    // Both rows hold the same file, so the arguments could not tell them apart; Selected does,
    // going from -1 to 0.
    Rows.Rows = {row, row};
    Panel.chTimeStart = true;
    // The start is 15 s + 250 ms = 15.250 and the end is 25 s, so -t gets the length 25 - 15.250 =
    // 9.750, not the end time. Volume 150 is a percentage and becomes 1.50.
    Panel.spedTimeStartS.Value = 15;
    Panel.spedTimeStartMs.Value = 250;
    Panel.chTimeEnd = true;
    Panel.spedTimeEndS.Value = 25;
    Panel.tbAudioVolume.SetPosition(150);
    const QStringList args = Execute();
    EXPECT_TRUE(Played);
    EXPECT_EQ(Selected, 0);
    EXPECT_EQ(Stops, 1);
    EXPECT_EQ(args, QStringList({"-i", row.Info.FileName, "-ss", "0015.250", "-t", "0009.750", "-af", "volume=1.50",
                                 "-sn", "-alwaysontop", "-window_title", "Tunewright - my song.webm - Press Q to exit!"}));
}

TEST_F(Play, AWholeFileGetsItsLengthFromTheAnalysis) {
    engine::TFileRow row;
    row.Info.FileName = Dir.Write("a.webm", "x");
    Rows.Rows = {row};
    // With no range ticked there is no -ss, and -t holds the 200 seconds of the analysis. The
    // arguments after these four are left unchecked.
    EXPECT_EQ(Execute().mid(0, 4), QStringList({"-i", row.Info.FileName, "-t", "0200.000"}));
}

TEST_F(Play, NothingRunsWithoutARowOrAPlayer) {
    EXPECT_TRUE(Execute().isEmpty());
    EXPECT_FALSE(Played);
    EXPECT_EQ(Selected, -1); // an empty list has no first row to select
    engine::TFileRow row;
    row.Info.FileName = Dir.Write("a.webm", "x");
    Rows.Rows = {row};
    // Index 3 lies past the single row; the action does not fall back to the first row as it does
    // for -1.
    Selected = 3;
    Execute();
    EXPECT_FALSE(Played);
    Selected = 0;
    Params.ffplay = Dir.QFile("none");
    // The configured path and the tools folder both have to lead nowhere, and the PATH as well, or
    // an ffplay installed on the machine would be found and run.
    Params.ToolsDir = Dir.QFile("none");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    Execute();
    // The environment belongs to the whole process, so the PATH goes back before the check.
    qputenv("PATH", path);
    EXPECT_FALSE(Played);
}

} // namespace
