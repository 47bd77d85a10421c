// Message sequences of the window model against the real platform: oracle/scenarios.h runs the same
// calls here and in a probe under Wine (scripts/make-message-oracle.sh), whose traces are committed in
// oracle/traces. Each scenario's trace must match once both sides are filtered. Where they differ, the
// model is fixed, or the message joins the filter below with the reason we keep the difference.
#include "tests/support/windows/HeadlessApp.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#define T(s) u##s
static void OracleSleep(DWORD ms) {
    // Time passes without pumping, as Sleep does: timers fall due and wait in the queue.
    TwAdvanceClock(ms);
}
static void OracleClick(int x, int y) {
    // Queued as the presentation queues a click; the scenario's pump delivers it.
    TwInputMouseMove(x, y);
    TwInputMouseButton(x, y, TW_BUTTON_LEFT, TRUE);
    TwInputMouseButton(x, y, TW_BUTTON_LEFT, FALSE);
}
static void OracleDrag(int x0, int y0, int x1, int y1) {
    TwInputMouseMove(x0, y0);
    TwInputMouseButton(x0, y0, TW_BUTTON_LEFT, TRUE);
    TwInputMouseMove(x1, y1);
    TwInputMouseButton(x1, y1, TW_BUTTON_LEFT, FALSE);
}
static void OracleKey(UINT vk, BOOL down) {
    TwInputKey(vk, down, FALSE, nullptr, FALSE);
}
#include "oracle/scenarios.h"
#undef T

namespace {

// Differences kept out of the scenarios rather than filtered, and why:
// - A captioned top-level window gets its caption and frame from the desktop here, so its client area is
//   its whole rectangle and maximising fills the work area exactly; the scenarios that size and maximise
//   use a caption-less window with a sizing frame, whose border we draw as the real platform does.
// - The real move loop moves by arrow keys through the pointer, which keys posted ahead of it cannot
//   drive; cbt_movesize ends the loop at once, and WindowStateTest covers moving by keys.
// - The probe's display has no taskbar, so the test gives our model the same work area.
// - Minimising an owner leaves its owned popups shown on the real platform, and so it does here.
//
// Messages left out of both traces before comparing: the machinery of the real desktop, which the
// program neither sends nor relies on, and painting that the real platform does synchronously while a
// window is shown, sized or hidden, where ours only accumulates the update region for WM_PAINT (the
// program draws in WM_PAINT and through GetDC at any time, never counting on these). A filtered
// message takes the messages nested in it along.
const std::set<std::string> Filtered{
    "WM_GETICON", "WM_GETTEXT", "WM_GETTEXTLENGTH", "WM_GETOBJECT",  // taskbar and accessibility queries
    "WM_IME_SETCONTEXT", "WM_IME_NOTIFY", "0x0285",                  // input-method windows (WM_IME_SELECT)
    "WM_QUERYNEWPALETTE", "WM_DWMNCRENDERINGCHANGED",                 // palette and compositor
    "WM_NCPAINT", "WM_ERASEBKGND", "WM_SYNCPAINT",                    // synchronous painting (see above)
    "WM_NCHITTEST", "WM_SETCURSOR", "WM_MOUSEMOVE", "WM_NCMOUSEMOVE", // the pointer of the display
    "0x0009",                                                         // undocumented, after a move loop
};

// The probe's virtual display has no taskbar: its work area is the whole screen. It shows keyboard
// cues always (loop_uistate records the setting), so the UI state stays clear there.
int CALLBACK ProbeWorkArea(UINT action, UINT, PVOID pv, UINT) {
    if (!pv) return -1;
    if (action == SPI_GETKEYBOARDCUES) {
        *static_cast<BOOL*>(pv) = TRUE;
        return 1;
    }
    if (action != SPI_GETWORKAREA) return -1;
    *static_cast<RECT*>(pv) = RECT{0, 0, testing_support::HeadlessApp::ScreenWidth, testing_support::HeadlessApp::ScreenHeight};
    return 1;
}

// Differences of one scenario kept for now, and why: a window's message (with what it nests) left out
// of both traces there.
// - A child shown or hidden under a hidden parent hears only WM_SHOWWINDOW on the real platform; ours
//   still goes through SetWindowPos (WM_WINDOWPOSCHANGING/CHANGED). The class library's controls, built
//   inside forms before they are shown, depend on that pair today (their canvas and hint tests fail
//   without it); the model follows the real platform once they no longer do.
struct KeptDifference {
    const char* scenario;
    const char* window;
    const char* message;
};
// - WM_PRINT with PRF_CHILDREN: the real platform's probe leaves the children out; ours prints each
//   visible child too (WM_PRINT to it, with the same flags), as the documented flag says and as the
//   popup animations need, which capture a popup with its hosted controls.
// - UIS_INITIALIZE while keyboard cues are always shown: the probe's platform sends nothing, as the
//   state cannot change; ours passes the initialisation on to the window and its children (the state
//   stays clear, as there).
const KeptDifference Kept[] = {
    {"loop_print", "child", "WM_PRINT"},
    {"loop_uistate", "popup", "WM_UPDATEUISTATE"},
    {"show_child_hidden_parent", "child", "WM_WINDOWPOSCHANGING"},
    {"show_child_hidden_parent", "child", "WM_WINDOWPOSCHANGED"},
    {"setparent_frame", "bar", "WM_WINDOWPOSCHANGING"},  // the same: a shown child moved into a hidden frame
    {"setparent_frame", "bar", "WM_WINDOWPOSCHANGED"},
};

bool KeptOut(const std::string& scenario, const std::string& window, const std::string& message) {
    for (const KeptDifference& k : Kept)
        if (scenario == k.scenario && window == k.window && message == k.message) return true;
    return false;
}

std::vector<std::string> Filter(const std::string& trace, const std::string& scenario = {},
                                const std::set<std::string>& more = {}) {
    std::vector<std::string> out;
    std::istringstream in(trace);
    std::string s;
    int skipBelow = -1;  // dropping the lines nested deeper than this
    while (std::getline(in, s)) {
        if (!s.empty() && s.back() == '\r') s.pop_back();
        if (s.empty()) continue;
        size_t indent = s.find_first_not_of(' ');
        int depth = int(indent / 2);
        if (skipBelow >= 0 && depth > skipBelow) continue;
        skipBelow = -1;
        std::istringstream words(s.substr(indent));
        std::string window, message;
        words >> window >> message;
        bool machinery = window == "other" && message.rfind("CBT_", 0) == 0;  // the IME windows the real platform makes
        if (Filtered.count(message) || more.count(message) || machinery || KeptOut(scenario, window, message)) {
            skipBelow = depth;
            continue;
        }
        out.push_back(s);
    }
    return out;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

std::string ReadTrace(const std::string& name) {
    std::ifstream f(std::string(TW_USER32_TEST_DIR) + "/oracle/traces/" + name + ".txt", std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// TW_ORACLE_DUMP=<folder> keeps both filtered traces, for a side-by-side diff while fixing the model.
void Dump(const std::string& name, const std::string& ours, const std::string& real) {
    if (const char* dump = getenv("TW_ORACLE_DUMP")) {
        std::ofstream(std::string(dump) + "/" + name + ".ours.txt", std::ios::binary) << ours;
        std::ofstream(std::string(dump) + "/" + name + ".real.txt", std::ios::binary) << real;
    }
}

template <size_t N> std::vector<const char*> NamesOf(const OracleScenario (&table)[N]) {
    std::vector<const char*> names;
    for (const OracleScenario& s : table) names.push_back(s.name);
    return names;
}

std::string ParamName(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

class OracleTrace : public ::testing::TestWithParam<const char*> {};

TEST_P(OracleTrace, MatchesTheRealPlatform) {
    const std::string name = GetParam();
    const std::string expected = ReadTrace(name);
    ASSERT_FALSE(expected.empty()) << "no trace for " << name << "; run scripts/make-message-oracle.sh";
    std::string ours;
    {
        testing_support::HeadlessApp app;
        TwSetSystemParametersProvider(ProbeWorkArea);
        ASSERT_TRUE(OracleRun(name.c_str()));
        ours.assign(oracleLog, oracleLogLen);
        app.PumpUntilIdle();
    }
    Dump(name, Join(Filter(ours, name)), Join(Filter(expected, name)));
    EXPECT_EQ(Join(Filter(ours, name)), Join(Filter(expected, name)))
        << "left: our model, right: the real platform (" << name << ")";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, OracleTrace, ::testing::ValuesIn(NamesOf(oracleScenarios)), ParamName);

// The painting left out above, in the one scenario about it: a framed popup's frame and background
// painting in each step, in the real platform's order. The real platform paints both synchronously as the
// popup is shown, ours in the WM_PAINT that follows (BeginPaint), as both do for a repaint: where they
// arrive is not compared, only which comes first and how often.
TEST(OracleTracePainting, FramedPopupPaintsItsFrameBeforeItsBackground) {
    auto painting = [](const std::string& trace) {
        std::string out;
        std::istringstream in(trace);
        for (std::string s; std::getline(in, s);) {
            if (!s.empty() && s.back() == '\r') s.pop_back();
            const std::string line = s.substr(std::min(s.size(), s.find_first_not_of(' ')));
            if (line.rfind("> ", 0) == 0 || line.find(" WM_NCPAINT") != std::string::npos ||
                line.find(" WM_ERASEBKGND") != std::string::npos)
                out += line + "\n";
        }
        return out;
    };
    std::string ours;
    {
        testing_support::HeadlessApp app;
        TwSetSystemParametersProvider(ProbeWorkArea);
        ASSERT_TRUE(OracleRun("popup_frame_paint"));
        ours.assign(oracleLog, oracleLogLen);
        app.PumpUntilIdle();
    }
    EXPECT_EQ(painting(ours), painting(ReadTrace("popup_frame_paint")));
}
INSTANTIATE_TEST_SUITE_P(Mouse, OracleTrace, ::testing::ValuesIn(NamesOf(oracleMouseScenarios)), ParamName);
INSTANTIATE_TEST_SUITE_P(Loop, OracleTrace, ::testing::ValuesIn(NamesOf(oracleLoopScenarios)), ParamName);
INSTANTIATE_TEST_SUITE_P(Docking, OracleTrace, ::testing::ValuesIn(NamesOf(oracleDockScenarios)), ParamName);

} // namespace

namespace {

// The controls' scenarios (oracle/controls.h) compare what a parent or a dialog hears and the state the
// program reads back. Left out of both traces besides the messages above:
// - WM_CTLCOLOR*: asked whenever a control paints, which the real platform does synchronously on many
//   state changes and ours in WM_PAINT; ButtonTest and EditTest check what the answer does.
// - 0x0131, an undocumented message the real list box sends its parent while tracking a click.
// - The layout lines ("@") of the message boxes, compared by their relations in MessageBoxLayout below.
const std::set<std::string> ControlsFiltered{
    "WM_CTLCOLORMSGBOX", "WM_CTLCOLOREDIT", "WM_CTLCOLORLISTBOX", "WM_CTLCOLORBTN",
    "WM_CTLCOLORDLG",    "WM_CTLCOLORSCROLLBAR", "WM_CTLCOLORSTATIC", "0x0131",
};

// Differences kept for now, each a line of the real trace left out before comparing: in one scenario (or
// every one, "*"), within one step (or all, "*"). A kept line that the real trace no longer has fails
// the test, and so does one our controls start to produce (the traces then differ).
// - Undo (EM_UNDO, Ctrl+Z) tells the real parent EN_CHANGE twice; ours once, as the class library's
//   OnChange once per change expects.
// - A dialog created visible hears WM_NCACTIVATE 0 from the real platform while it is activated before
//   being shown; ours draws its caption active from the start (WM_NCACTIVATE 1), as for other windows.
// - A font set on an edit resets its margins to the font's own on the real platform; ours keeps them.
//   The class library gives every edit its font after creating it, so resetting would move the text of
//   every edit in the committed pictures; the grid's editors set their margins again after a font.
// - A bordered edit's formatting rectangle is a pixel further in, in client terms, on the real platform,
//   which draws the border inside the client area; ours has it outside. Both keep a pixel's gap inside
//   the border, so on the screen the text starts where it does there; the margins themselves, the
//   alignment within them and the children there agree.
// - The real combo box draws its field at once when the program selects an item; ours in WM_PAINT,
//   where the scenario's paint gives the one draw both have.
struct KeptLine {
    const char* scenario;
    const char* step;
    const char* line;
    const char* ours = nullptr;  // the line our trace has in its place, if any
};
const KeptLine KeptLines[] = {
    {"edit_program", "> EM_UNDO", "host WM_COMMAND id=1 EN_CHANGE from=edit"},
    {"edit_program", "> EM_UNDO after paste", "host WM_COMMAND id=1 EN_CHANGE from=edit"},
    {"edit_typing", "> Ctrl+Z", "host WM_COMMAND id=1 EN_CHANGE from=edit"},
    {"dialog_create", "> CreateDialogIndirectParamW", "dlg WM_NCACTIVATE 0", "dlg WM_NCACTIVATE 1"},
    {"edit_dialog", "> EM_SETMARGINS 5,7; WM_SETFONT; EM_SETMARGINS 3 left only", "< 0", "< 1"},
    {"edit_margins", "> WM_SETFONT the system font, EM_SETMARGINS 20,20",
     "= left margins=20,20 rect=22,128 first=22 last=46", "= left margins=20,20 rect=21,127 first=21 last=48"},
    {"edit_margins", "> WM_SETFONT the system font, EM_SETMARGINS 20,20",
     "= center margins=20,20 rect=22,128 first=63 last=87", "= center margins=20,20 rect=21,127 first=60 last=87"},
    {"edit_margins", "> WM_SETFONT the system font, EM_SETMARGINS 20,20",
     "= right margins=20,20 rect=22,128 first=104 last=128", "= right margins=20,20 rect=21,127 first=100 last=127"},
    {"combo_owner_list", "> CB_SETCURSEL 2, paint", "host WM_DRAWITEM id=1 item=2 action=0x1 state=0x1000"},
};

// The real trace without the kept lines of the scenario; `unused` collects the entries that matched
// nothing there.
std::vector<std::string> WithoutKept(const std::vector<std::string>& lines, const std::string& scenario,
                                     std::vector<std::string>& unused, bool oursSide = false) {
    std::vector<std::string> out;
    std::vector<int> hits(std::size(KeptLines), 0);
    std::string step;
    for (const std::string& l : lines) {
        if (l.rfind("> ", 0) == 0) step = l;
        bool drop = false;
        for (size_t i = 0; i < std::size(KeptLines) && !drop; ++i) {
            const KeptLine& k = KeptLines[i];
            const char* line = oursSide ? k.ours : k.line;
            if (!line || (std::string(k.scenario) != "*" && k.scenario != scenario) || l != line) continue;
            if (std::string(k.step) != "*" && step != k.step) continue;
            // A step's kept line goes once; the scenario-wide ones go everywhere.
            if (std::string(k.step) != "*" && hits[i]) continue;
            drop = true;
            ++hits[i];
        }
        if (!drop) out.push_back(l);
    }
    for (size_t i = 0; i < std::size(KeptLines); ++i) {
        const char* line = oursSide ? KeptLines[i].ours : KeptLines[i].line;
        if (line && !hits[i] && std::string(KeptLines[i].scenario) == scenario)
            unused.push_back(std::string(oursSide ? "ours " : "real ") + KeptLines[i].step + ": " + line);
    }
    return out;
}

std::string WithoutLayout(const std::string& trace) {
    std::istringstream in(trace);
    std::string s, out;
    while (std::getline(in, s))
        if (s.rfind("@", 0) != 0) out += s + "\n";
    return out;
}

std::string RunOurs(const char* name) {
    std::string ours;
    testing_support::HeadlessApp app;
    TwSetSystemParametersProvider(ProbeWorkArea);
    EXPECT_TRUE(OracleRun(name));
    ours.assign(oracleLog, oracleLogLen);
    app.PumpUntilIdle();
    return ours;
}

class ControlsOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(ControlsOracle, MatchesTheRealPlatform) {
    const std::string name = GetParam();
    const std::string expected = WithoutLayout(ReadTrace(name));
    ASSERT_FALSE(expected.empty()) << "no trace for " << name << "; run scripts/make-message-oracle.sh";
    const std::string ours = WithoutLayout(RunOurs(name.c_str()));
    std::vector<std::string> unused;
    const std::string real = Join(WithoutKept(Filter(expected, name, ControlsFiltered), name, unused));
    const std::string mine = Join(WithoutKept(Filter(ours, name, ControlsFiltered), name, unused, true));
    Dump(name, mine, real);
    EXPECT_EQ(mine, real) << "left: our controls, right: the real platform (" << name << ")";
    for (const std::string& u : unused) ADD_FAILURE() << "kept difference no longer in the trace: " << u;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ControlsOracle, ::testing::ValuesIn(NamesOf(oracleControlScenarios)), ParamName);
INSTANTIATE_TEST_SUITE_P(Editors, ControlsOracle, ::testing::ValuesIn(NamesOf(oracleEditorScenarios)), ParamName);

} // namespace

namespace {

// A message box's layout from the "@" lines of a trace: one box per MessageBoxW call.
struct BoxChild {
    std::string cls, text;
    int id = 0;
    RECT r{};
};
struct Box {
    int width = 0, height = 0, clientW = 0, clientH = 0, focus = 0;
    std::vector<BoxChild> children;
    const BoxChild* Text() const {
        for (const BoxChild& c : children)
            if (c.id == 0xFFFF) return &c;
        return nullptr;
    }
    std::vector<BoxChild> Buttons() const {
        std::vector<BoxChild> b;
        for (const BoxChild& c : children)
            if (c.cls == "Button") b.push_back(c);
        std::sort(b.begin(), b.end(), [](const BoxChild& x, const BoxChild& y) { return x.r.left < y.r.left; });
        return b;
    }
};

std::vector<Box> Boxes(const std::string& trace) {
    std::vector<Box> boxes;
    std::istringstream in(trace);
    std::string s;
    while (std::getline(in, s)) {
        if (!s.empty() && s.back() == '\r') s.pop_back();
        Box b;
        if (sscanf(s.c_str(), "@ box size=%d,%d client=%d,%d focus=%d", &b.width, &b.height, &b.clientW, &b.clientH,
                   &b.focus) == 5) {
            boxes.push_back(b);
            continue;
        }
        if (s.rfind("@ ", 0) != 0 || boxes.empty()) continue;
        BoxChild c;
        const size_t rect = s.rfind(" rect=");
        const size_t text = s.find(" text=");
        char cls[32] = {};
        if (rect == std::string::npos || text == std::string::npos ||
            sscanf(s.c_str(), "@ %31s id=%d", cls, &c.id) != 2 ||
            sscanf(s.c_str() + rect, " rect=%d,%d,%d,%d", &c.r.left, &c.r.top, &c.r.right, &c.r.bottom) != 4)
            continue;
        c.cls = cls;
        c.text = s.substr(text + 6, rect - text - 6);
        boxes.back().children.push_back(c);
    }
    return boxes;
}

// Fonts differ between the two platforms, so the boxes are compared by what a user sees of their
// arrangement, not by pixels: the same buttons in the same order with the same focus, the icon left of
// the text, a row of equal buttons under the text and centred in the box, a long text wrapped onto
// several lines inside a box narrower than the screen. The real icon is a static of id 1088 that is
// there (hidden) without an icon too; ours has id 0x14 and exists only with an icon.
void ExpectSameArrangement(const Box& ours, const Box& real, bool icon, const std::string& what) {
    SCOPED_TRACE(what);
    const std::vector<BoxChild> ob = ours.Buttons(), rb = real.Buttons();
    ASSERT_EQ(ob.size(), rb.size());
    for (size_t i = 0; i < ob.size(); ++i) {
        EXPECT_EQ(ob[i].id, rb[i].id) << "button " << i;
        EXPECT_EQ(ob[i].text, rb[i].text) << "button " << i;
    }
    EXPECT_EQ(ours.focus, real.focus);
    for (const Box* b : {&ours, &real}) {
        const char* side = b == &ours ? "ours" : "real";
        const BoxChild* t = b->Text();
        ASSERT_TRUE(t) << side;
        const std::vector<BoxChild> buttons = b->Buttons();
        for (const BoxChild& x : buttons) {
            EXPECT_GE(x.r.top, t->r.bottom) << side << ": a button above the text's end";
            EXPECT_EQ(x.r.top, buttons[0].r.top) << side;
            EXPECT_EQ(x.r.right - x.r.left, buttons[0].r.right - buttons[0].r.left) << side;
        }
        const int leftGap = buttons.front().r.left, rightGap = b->clientW - buttons.back().r.right;
        EXPECT_NEAR(leftGap, rightGap, 8) << side << ": the row of buttons is not centred";
        EXPECT_LE(t->r.right, b->clientW) << side;
        if (icon) {
            const BoxChild* image = nullptr;
            for (const BoxChild& c : b->children)
                if (c.cls == "Static" && c.id != 0xFFFF) image = &c;
            ASSERT_TRUE(image) << side << ": no icon";
            EXPECT_LE(image->r.right, t->r.left) << side << ": the icon is not left of the text";
            EXPECT_LT(image->r.top, buttons[0].r.top) << side;
        }
    }
}

TEST(MessageBoxLayout, ArrangedAsTheRealPlatformArrangesIt) {
    const std::vector<Box> realShort = Boxes(ReadTrace("messagebox_short")), realLong = Boxes(ReadTrace("messagebox_long"));
    const std::string shortTrace = RunOurs("messagebox_short"), longTrace = RunOurs("messagebox_long");
    Dump("messagebox", shortTrace + longTrace, ReadTrace("messagebox_short") + ReadTrace("messagebox_long"));
    const std::vector<Box> oursShort = Boxes(shortTrace), oursLong = Boxes(longTrace);
    ASSERT_EQ(realShort.size(), 2u);
    ASSERT_EQ(realLong.size(), 1u);
    ASSERT_EQ(oursShort.size(), 2u);
    ASSERT_EQ(oursLong.size(), 1u);
    ExpectSameArrangement(oursShort[0], realShort[0], false, "short, OK");
    ExpectSameArrangement(oursShort[1], realShort[1], true, "short, Yes No Cancel with a question");
    ExpectSameArrangement(oursLong[0], realLong[0], true, "long, OK Cancel with an exclamation");
    // The long text wraps onto several lines on both, at about the same width (the real one wraps between
    // 288 and 320 pixels on this screen, whatever the text).
    for (const auto& [s, l] : {std::pair{&oursShort[0], &oursLong[0]}, std::pair{&realShort[0], &realLong[0]}}) {
        const int line = s->Text()->r.bottom - s->Text()->r.top;
        EXPECT_GE(l->Text()->r.bottom - l->Text()->r.top, 5 * line);
    }
    const int realWidth = realLong[0].Text()->r.right - realLong[0].Text()->r.left;
    EXPECT_NEAR(oursLong[0].Text()->r.right - oursLong[0].Text()->r.left, realWidth, realWidth / 8);
}

} // namespace
