// The command-line action against a view that records what it is told: the action toggles a shown
// window, the file list's refresh never hides it, a selected row is analysed and shown with its input,
// no row shows the placeholders.
#include "app/engine/Preview.h"

#include <gtest/gtest.h>

#include "app/engine/Procs.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"

namespace {

using engine::String;
using testing_support::TempDir;

// Stands in for the window and keeps what it was told. A test sets Visible directly to choose the
// starting state, which leaves both counters at zero, so they count only the action's own calls.
class RecordedView : public engine::TCmdLineView {
public:
    bool CmdLineVisible() const override { return Visible; }
    void ShowCmdLine() override {
        Visible = true;
        ++Shown;
    }
    void HideCmdLine() override {
        Visible = false;
        ++Hidden;
    }
    void SetCmdLineCaption(const String& Text) override { Caption = Text; }
    // Keeps the three texts in the order given, so an empty Lines means the memo was never filled.
    void SetMemoText(const String& ffmpeg, const String& Params, const String& fOut) override {
        Lines = {ffmpeg, Params, fOut};
    }
    bool Visible = false;
    int Shown = 0, Hidden = 0;
    String Caption;
    QStringList Lines;
};

// One run of the action: the first four fields set it up, the last three are what must come out.
// The rows are filled by position, so the field order matters.
struct Case {
    const char* Name;
    bool FromFileList;
    bool VisibleBefore;
    int Selected;  // -1 none; 0 the list's only row; 3 no such row
    bool Returns;
    bool VisibleAfter;
    bool Analysed;  // the row's input on the second line
};

TEST(CmdLineAction, TogglesFromTheActionRefreshesFromTheListAndShowsTheSelectedRow) {
    const Case cases[] = {
        {"the action on a hidden window shows it", false, false, -1, true, true, false},
        {"the action on a shown window hides it and fills nothing", false, true, 0, false, false, false},
        {"the list's refresh of a shown window keeps it shown", true, true, 0, true, true, true},
        {"the list's refresh of a hidden window shows it", true, false, -1, true, true, false},
        {"a row that is not in the list is not analysed", false, false, 3, true, true, false},
        {"the selected row", false, false, 0, true, true, true},
    };
    // Everything is built anew for each case, so no count or record carries over from the one
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        engine::TAppParams params;
        engine::InitAppParams(params);
        params.ffmpeg = dir.Write("ffmpeg", "#!/bin/sh\n");
        engine::TEncoderPanel panel;
        panel.Texts.CommandLineInfo = QStringLiteral("The encoder's line");
        engine::TFileRows rows;
        engine::TFileRow row;
        // The blank in the name makes the quotes around the input matter in the check of the
        // second line.
        row.Info.FileName = dir.Write("my song.webm", "x");
        rows.Rows = {row};
        engine::TEncodingParams ep;
        engine::TVideoFileInfo info;
        // A leftover name tells three results apart: kept when the window is hidden, emptied when
        // no row is analysed, replaced by the row's name otherwise.
        info.SetFileName(QStringLiteral("/stale/analysis.webm"));
        RecordedView view;
        view.Visible = c.VisibleBefore;
        int analysed = 0, waited = 0;
        // The analysis is faked and the wait only adds up its milliseconds, so no tool runs and no
        // time passes.
        engine::TCmdLineRequest r{panel, rows, c.Selected, ep, info, view, params, c.FromFileList,
                                  [&](const String& FileName, const String&) {
                                      ++analysed;
                                      engine::TVideoFileInfo i;
                                      i.SetFileName(FileName);
                                      i.Seconds = 300;
                                      return i;
                                  },
                                  [&](int Ms) { waited += Ms; }};
        EXPECT_EQ(engine::ShowCmdLineExecute(r), c.Returns);
        EXPECT_EQ(view.Visible, c.VisibleAfter);
        EXPECT_EQ(analysed, c.Analysed ? 1 : 0);
        // This is the sum of all waits: one of 150 or several adding up to it would both pass.
        EXPECT_EQ(waited, c.Analysed ? 150 : 0);
        if (!c.Returns) {
            EXPECT_EQ(view.Hidden, 1);
            EXPECT_TRUE(view.Lines.isEmpty());
            EXPECT_EQ(info.FileName, "/stale/analysis.webm"); // nothing rebuilt
            continue;
        }
        // Holds for the window that was already visible too: the refresh calls ShowCmdLine again.
        EXPECT_EQ(view.Shown, 1);
        EXPECT_EQ(view.Caption, "The encoder's line");
        // Ends the whole test if it fails, since the indexes below need three lines.
        ASSERT_EQ(view.Lines.size(), 3);
        EXPECT_EQ(view.Lines[0], u'"' + params.ffmpeg + u'"');
        EXPECT_TRUE(view.Lines[1].contains(c.Analysed ? "-i \"" + row.Info.FileName + "\"" : QStringLiteral("-i \"<input_file>\"")))
            << view.Lines[1].toStdString();
        EXPECT_EQ(view.Lines[2], "\"output_file.mp3\"");
        EXPECT_EQ(info.FileName, c.Analysed ? row.Info.FileName : String()); // the global record: cleared, or the row's
        EXPECT_EQ(ep.fIn, c.Analysed ? row.Info.FileName : QStringLiteral("<input_file>"));
        // The record keeps the placeholder even for an analysed row, while the memo's third line
        // shows "output_file.mp3".
        EXPECT_EQ(ep.fOut, "<output_file>");
    }
}

} // namespace
