/*
 * Checks the registry of styles, the switching between them and what they draw. The fixture
 * registers the shipped styles through TStyleManager and puts the system style back after each
 * test, because the active style is shared by the whole process and also decides what GetSysColor
 * returns. Drawing is judged by pixels: an element state is rendered on a blue ground in a small
 * 32-bit bitmap, then compared with another state or probed for a known colour. Other tests follow
 * the change message through a small tree of windows, or compare sizes, margins and colours with
 * fixed values and system metrics.
 */
#include "vcl/Messages.h"
#include "vcl/StyleFile.h"
#include "vcl/Themes.h"

#include "rtl/Files.h"
#include "tests/support/TempDir.h"

#include <QBuffer>
#include <QDir>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sys/stat.h>
#include <memory>
#include <vector>

using namespace vcl;

namespace {

QString StylesDir() {
    // The variable wins when it is set, even to an empty string; the path built in at compile time
    // is used when it is not set at all.
    return qEnvironmentVariable("TW_SOURCE_DIR", QStringLiteral(TW_VCL_TEST_DIR "/../../..")) +
           QStringLiteral("/data/styles");
}

// The shipped styles, registered once for the whole run (registered styles stay for the process).
void LoadShippedStyles() {
    // A static local is initialised on the first call and skipped afterwards. That matters because
    // registering a name a second time throws. Should a load throw, the static stays uninitialised
    // and the next call runs the lambda again.
    static const bool loaded = [] {
        // Sorted by name, so the order of registration does not depend on how the folder happens
        // to list its files.
        for (const QString& f : QDir(StylesDir()).entryList({QStringLiteral("*.vsf")}, QDir::Files, QDir::Name))
            TStyleManager::LoadFromFile(QDir(StylesDir()).filePath(f));
        return true;
    }();
    (void)loaded;
}

// Tests that need the registered styles or change the active one belong in this fixture. SetUp is
// cheap after the first test, since the loading happens once.
class StyleManagerTest : public ::testing::Test {
protected:
    void SetUp() override { LoadShippedStyles(); }
    // Runs after a failed ASSERT too, so a test that stops halfway does not hand its style to the
    // next one.
    void TearDown() override { TStyleManager::SetStyle(TStyleManager::SystemStyle()); }
};

TEST_F(StyleManagerTest, ShipsTheStylesByTheirNamesWithWindowsFirst) {
    const auto names = TStyleManager::StyleNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), QStringLiteral("Windows"));
    // The list names styles that must be present; further registered styles do not fail the test.
    const struct {
        const char* name;
        bool dark;
    } expected[] = {{"Auric", true},          {"Carbon", true},           {"Charcoal Dark Slate", true},
                    {"Cobalt XEMedia", true}, {"Glossy", true},           {"Jet", true},
                    {"TabletDark", true},     {"Iceberg Classico", false}, {"Luna", false},
                    {"Silver", false},        {"Slate Classico", false},
                    // the names under which the program gives its buttons a style's colour map
                    {"Auric Mod", true},      {"Charcoal Dark Slate Mod", true}, {"Luna Mod", false},
                    {"Slate Classico Mod", false}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        // The cast gives null both for a name that is not registered and for a style of another
        // class, so the one assertion below covers both.
        auto* style = dynamic_cast<TCustomStyle*>(TStyleManager::Style(QString::fromLatin1(e.name)));
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->IsDark(), e.dark);
        // Dark styles have light text on a dark window, light styles the other way round.
        const int window = style->GetSystemColor(clWindow) & 0xFF, text = style->GetSystemColor(clWindowText) & 0xFF;
        // The low byte is the red part, which is enough to tell light from dark in these styles.
        // Carbon's window is 0x191919, so 0x19 has to be less than the red part of its text.
        EXPECT_EQ(window < text, e.dark);
    }
    // Names are found without regard to case, and the style answers with its own spelling.
    EXPECT_EQ(TStyleManager::Style(QStringLiteral("carbon"))->Name(), QStringLiteral("Carbon"));
    EXPECT_EQ(TStyleManager::Style(QStringLiteral("Nonesuch")), nullptr);
}

TEST_F(StyleManagerTest, SwitchingChangesTheSystemColoursAndBack) {
    // Read while the system style is active, to be compared again once the test has switched back.
    const DWORD classicFace = GetSysColor(COLOR_BTNFACE), classicWindow = GetSysColor(COLOR_WINDOW);
    // Taken before any switch on purpose: callers may keep such a brush, so the same handle has to
    // follow the later colours.
    HBRUSH faceBrush = GetSysColorBrush(COLOR_BTNFACE);
    const struct {
        const char* name;
        TColor window, face;
    } cases[] = {{"Carbon", TColor(0x191919), TColor(0x2A2A2A)}, {"luna", TColor(0xFFFFFF), TColor(0xD8E9EC)}};
    // Runs from a dark style straight to a light one without the system style in between, so
    // colours left over from the first would show in the second. "luna" in lower case also has
    // SetStyle ignore case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStyleManager::SetStyle(QString::fromLatin1(c.name));
        EXPECT_TRUE(TStyleManager::IsCustomStyleActive());
        EXPECT_FALSE(StyleServices()->IsSystemStyle());
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), COLORREF(c.window));
        EXPECT_EQ(GetSysColor(COLOR_BTNFACE), COLORREF(c.face));
        EXPECT_EQ(StyleServices()->ColorToRGB(clBtnFace), c.face);
        // A brush handed out earlier paints in the style's colour too.
        TBitmap bmp(4, 4);
        RECT r{0, 0, 4, 4};
        FillRect(bmp.Canvas()->Handle(), &r, faceBrush);
        EXPECT_EQ(bmp.Canvas()->Pixels(1, 1), c.face);
    }
    TStyleManager::SetStyle(QStringLiteral("Windows"));
    EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
    EXPECT_TRUE(StyleServices()->IsSystemStyle());
    // The values have to be the ones read at the start, not merely different from Luna's.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), classicFace);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), classicWindow);
}

TEST_F(StyleManagerTest, EveryShippedStyleSetsItsSystemColoursAsTheFileGivesThem) {
    const auto names = TStyleManager::StyleNames();
    for (const rtl::String& name : names) {
        auto* style = dynamic_cast<TCustomStyle*>(TStyleManager::Style(name));
        if (!style) continue; // the system style
        SCOPED_TRACE(name.toStdString());
        TStyleManager::SetStyle(name);
        // Without a lower bound a style with an empty colour map would pass, as the loop below
        // would have nothing to check.
        EXPECT_GE(style->Data().SystemColors.size(), 20u);
        // The map's key is the COLOR_ index that GetSysColor takes, and the value is already in
        // COLORREF byte order, so a plain cast is enough.
        for (const auto& [index, color] : style->Data().SystemColors)
            EXPECT_EQ(GetSysColor(index), COLORREF(color)) << "system colour " << index;
    }
}

TEST_F(StyleManagerTest, UnknownNameLeavesTheActiveStyle) {
    TStyleManager::SetStyle(QStringLiteral("Jet"));
    // The two ways of switching differ in how they report an unknown name: TrySetStyle returns
    // false, SetStyle throws. Both have to leave Jet active.
    EXPECT_FALSE(TStyleManager::TrySetStyle(QStringLiteral("No Such Style"), false));
    EXPECT_THROW(TStyleManager::SetStyle(QStringLiteral("No Such Style")), EStyleEngineException);
    EXPECT_EQ(StyleServices()->Name(), QStringLiteral("Jet"));
    // The system style can be chosen by name like the others, again in any case.
    EXPECT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("WINDOWS"), false));
    EXPECT_TRUE(StyleServices()->IsSystemStyle());
}

TEST_F(StyleManagerTest, FileWithAnErrorIsRefusedAndChangesNothing) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("broken.vsf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The error sits on the fifth and last line, after a valid name and a valid system colour. By
    // then part of the style has been read, so this shows that none of it reaches the registry or
    // the active colours.
    f.write("tunewright-style 1\nname Broken\ndark no\nsystem clBtnFace #000000\nelement teButton 1 2 fill #12\n");
    // Closing writes out what is still buffered; the calls below open the file again by its path.
    f.close();
    TStyleManager::SetStyle(QStringLiteral("Silver"));
    const auto before = TStyleManager::StyleNames();
    // IsValidStyle answers with false where LoadFromFile throws for the same file.
    EXPECT_FALSE(TStyleManager::IsValidStyle(file));
    try {
        TStyleManager::LoadFromFile(file);
        ADD_FAILURE() << "loaded";
    } catch (const EStyleFileError& e) {
        EXPECT_EQ(e.Line(), 5);
    }
    EXPECT_EQ(TStyleManager::StyleNames(), before);
    EXPECT_EQ(StyleServices()->Name(), QStringLiteral("Silver"));
    EXPECT_EQ(TStyleManager::Style(QStringLiteral("Broken")), nullptr);

    // A valid file under a name already registered is refused as well.
    const QString dup = dir.filePath(QStringLiteral("dup.vsf"));
    TStyleFileData d;
    // Differs from the registered Carbon in case alone, which is enough to clash. IsValidStyle
    // still says yes below, because it judges the file and not whether the name is free.
    d.Name = QStringLiteral("CARBON");
    ASSERT_TRUE(WriteStyleFile(dup, d));
    EXPECT_TRUE(TStyleManager::IsValidStyle(dup));
    EXPECT_THROW(TStyleManager::LoadFromFile(dup), EStyleEngineException);
    EXPECT_EQ(TStyleManager::StyleNames(), before);
}

// A top-level window with a child that count the notifications; the top-level window switches
// style while it is created and while it closes, as the main window does.
struct Counting {
    // Static because a window procedure is a plain function and has no test object to reach. The
    // counts are kept by window handle and can still be read once the window is gone.
    static inline std::map<HWND, int> Changed;
    static inline bool SwitchOnCreate = false;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == CM_STYLECHANGED) ++Changed[hwnd];
        // Runs inside CreateWindowExW, before the caller has the handle. Starting from the system
        // style, Auric counts one change, the repeated Auric none and Luna a second.
        if (msg == WM_CREATE && SwitchOnCreate) {
            TStyleManager::SetStyle(QStringLiteral("Auric"));
            TStyleManager::SetStyle(QStringLiteral("Auric")); // the same style again: nothing to announce
            TStyleManager::TrySetStyle(QStringLiteral("Luna"), false);
        }
        // The switch comes before DestroyWindow so that the window still exists to be told of it.
        // Returning 0 ends the handling here, since the default procedure would destroy the window
        // itself.
        if (msg == WM_CLOSE) {
            TStyleManager::SetStyle(QStringLiteral("Carbon"));
            DestroyWindow(hwnd);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
};

TEST_F(StyleManagerTest, SwitchNotifiesEveryWindowOnlyWhenTheStyleChanges) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Counting::Proc;
    wc.lpszClassName = u"TwStyleCounting";
    RegisterClassW(&wc);
    // The map outlives the test, and the system may hand out an old handle value again, so counts
    // from an earlier run must go.
    Counting::Changed.clear();
    Counting::SwitchOnCreate = true;
    HWND top = CreateWindowExW(0, u"TwStyleCounting", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // Turned off before the child windows are created; they use the same procedure and would
    // otherwise switch styles as well.
    Counting::SwitchOnCreate = false;
    ASSERT_TRUE(top);
    EXPECT_EQ(StyleServices()->Name(), QStringLiteral("Luna"));
    // Both switches reached the window being created; the repeated one did not.
    EXPECT_EQ(Counting::Changed[top], 2);
    HWND child = CreateWindowExW(0, u"TwStyleCounting", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    // Created without WS_VISIBLE: a hidden window two levels down has to be told as well.
    HWND grandchild = CreateWindowExW(0, u"TwStyleCounting", u"", WS_CHILD, 0, 0, 5, 5, child, nullptr, nullptr, nullptr);
    ASSERT_TRUE(child && grandchild);
    // Paint everything first, so that what is invalid afterwards is the switch's doing.
    UpdateWindow(top);
    UpdateWindow(child);
    RECT update{};
    // The starting point for the repaint checks: were the child still invalid here, they would
    // prove nothing about the switch.
    ASSERT_FALSE(GetUpdateRect(child, &update, FALSE));
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    // The top window had two changes from its creation and gets its third now. The children were
    // created after those two, so they stand at one.
    EXPECT_EQ(Counting::Changed[top], 3);
    EXPECT_EQ(Counting::Changed[child], 1);
    EXPECT_EQ(Counting::Changed[grandchild], 1);
    // The switch repaints the windows, children included.
    EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
    EXPECT_TRUE(GetUpdateRect(child, &update, FALSE));

    // SendMessageW returns after the procedure has finished, so the switch to Carbon and the
    // destruction are both done when the checks run.
    SendMessageW(top, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_EQ(StyleServices()->Name(), QStringLiteral("Carbon"));
    // The fourth change is the switch made while closing, from the system style to Carbon.
    EXPECT_EQ(Counting::Changed[top], 4);
}

// Renders one element state into a fresh bitmap on a blue ground.
std::unique_ptr<TBitmap> Render(TCustomStyleServices* Style, const TThemedElementDetails& D) {
    auto bmp = std::make_unique<TBitmap>(24, 20);
    // Four bytes a pixel, which SamePixels relies on when it works out the length of a row.
    bmp->SetPixelFormat(pf32bit);
    // TColor keeps blue in the high byte, so 0xFF0000 is blue.
    bmp->Canvas()->Brush()->SetColor(TColor(0xFF0000));
    bmp->Canvas()->FillRect(Rect(0, 0, 24, 20));
    // The element gets x 2 to 21 and y 2 to 17 of the 24 by 20 bitmap. The two-pixel rim around it
    // shows whether drawing stays inside its rectangle.
    Style->DrawElement(bmp->Canvas()->Handle(), D, Rect(2, 2, 22, 18));
    return bmp;
}

// Both 32-bit bitmaps of Render's size, compared row by row.
bool SamePixels(TBitmap& A, TBitmap& B) {
    // Both bitmaps must be 32-bit and of the same size, as B is read by A's measures and the sizes
    // are not compared. Going through ScanLine row by row, 24 * 4 = 96 bytes at a time, makes no
    // assumption about how rows follow each other in memory.
    for (int y = 0; y < A.Height(); ++y)
        if (std::memcmp(A.ScanLine(y), B.ScanLine(y), size_t(A.Width()) * 4) != 0) return false;
    return true;
}

TEST_F(StyleManagerTest, EveryStateDrawsDifferentlyFromTheStateBefore) {
    for (const char* name : {"Carbon", "Luna"}) {
        auto* style = dynamic_cast<TCustomStyle*>(TStyleManager::Style(QString::fromLatin1(name)));
        ASSERT_NE(style, nullptr);
        int compared = 0;
        for (const TStyleElementEntry& e : style->Data().Elements) {
            // State 0 stands for a line without a state, and state 1 has no state before it to
            // compare with.
            if (e.State < 2) continue;
            // The state before need not have an entry of its own: an entry for state 2 is compared
            // with whatever the style draws for state 1, be that its own look or a fallback.
            const TThemedElementDetails d{e.Element, e.Part, e.State}, before{e.Element, e.Part, e.State - 1};
            const auto a = Render(style, before), b = Render(style, d);
            EXPECT_FALSE(SamePixels(*a, *b)) << name << ' ' << ElementName(e.Element).toStdString() << ' ' << e.Part
                                             << ' ' << e.State;
            ++compared;
        }
        // Guards against a style whose element lines were lost, for which the loop would pass
        // without comparing much.
        EXPECT_GT(compared, 300) << name; // every state of every part the details list
    }
}

// The element states the program's controls and the styling of system windows draw, as runs of
// one part's consecutive states from the first to the last.
struct TStateRun {
    // Both ends have to be of the same element and part, since the loop that uses a run steps
    // through the state number alone. That loop's test asserts it.
    TThemedElementDetails first, last;
};

// One T for both arguments means that ends taken from different enumerations do not compile. The
// system style turns the names into element, part and state numbers, and these are then used to
// draw with the other styles too.
template <class T> TStateRun Run(T First, T Last) {
    TCustomStyleServices* s = TStyleManager::SystemStyle();
    return {s->GetElementDetails(First), s->GetElementDetails(Last)};
}

std::vector<TStateRun> ListedStateRuns() {
    // The last state is included. The two ends may carry different names as long as they share a
    // part, as with the popup check marks and bullets, which form one run. A run needs at least
    // two states, or there is nothing to compare.
    return {
        Run(tbPushButtonNormal, tbPushButtonDefaultedAnimating),
        Run(tbRadioButtonUncheckedNormal, tbRadioButtonCheckedDisabled),
        Run(tbCheckBoxUncheckedNormal, tbCheckBoxExcludedDisabled),
        Run(tbGroupBoxNormal, tbGroupBoxDisabled),
        Run(tbCommandLinkGlyphNormal, tbCommandLinkGlyphDefaulted),
        Run(teEditTextNormal, teEditTextAssist),
        Run(teEditBorderNoScrollNormal, teEditBorderNoScrollDisabled),
        Run(teEditBorderHScrollNormal, teEditBorderHScrollDisabled),
        Run(teEditBorderVScrollNormal, teEditBorderVScrollDisabled),
        Run(teEditBorderHVScrollNormal, teEditBorderHVScrollDisabled),
        Run(tcDropDownButtonNormal, tcDropDownButtonDisabled),
        Run(tcBorderNormal, tcBorderDisabled),
        Run(tsArrowBtnUpNormal, tsArrowBtnRightHover),
        Run(tsThumbBtnHorzNormal, tsThumbBtnHorzHover),
        Run(tsThumbBtnVertNormal, tsThumbBtnVertHover),
        Run(tsLowerTrackHorzNormal, tsLowerTrackHorzHover),
        Run(tsUpperTrackHorzNormal, tsUpperTrackHorzHover),
        Run(tsLowerTrackVertNormal, tsLowerTrackVertHover),
        Run(tsUpperTrackVertNormal, tsUpperTrackVertHover),
        Run(tsGripperHorzNormal, tsGripperHorzHover),
        Run(tsGripperVertNormal, tsGripperVertHover),
        Run(tsSizeBoxRightAlign, tsSizeBoxHalfTopLeftAlign),
        Run(tsUpNormal, tsUpDisabled),
        Run(tsDownNormal, tsDownDisabled),
        Run(tmMenuItemNormal, tmMenuItemDemoted),
        Run(tmMenuBarItemNormal, tmMenuBarItemDisabledPushed),
        Run(tmPopupCheckMarkNormal, tmPopupBulletDisabled),
        Run(tmPopupCheckBackgroundDisabled, tmPopupCheckBackgroundBitmap),
        Run(tmPopupItemNormal, tmPopupItemDisabledHot),
        Run(tmPopupSubMenuNormal, tmPopupSubMenuDisabled),
        Run(thHeaderItemNormal, thHeaderItemPressed),
        Run(thHeaderItemLeftNormal, thHeaderItemLeftPressed),
        Run(thHeaderItemRightNormal, thHeaderItemRightPressed),
        Run(ttbButtonNormal, ttbButtonCheckedHot),
        Run(ttbDropDownButtonNormal, ttbDropDownButtonCheckedHot),
        Run(ttbSplitButtonNormal, ttbSplitButtonCheckedHot),
        Run(ttbSplitButtonDropDownNormal, ttbSplitButtonDropDownCheckedHot),
        Run(ttbDropDownButtonGlyphNormal, ttbDropDownButtonGlyphDisabled),
        Run(ttTabItemNormal, ttTabItemFocused),
        Run(ttTabItemLeftEdgeNormal, ttTabItemLeftEdgeFocused),
        Run(ttTabItemRightEdgeNormal, ttTabItemRightEdgeFocused),
        Run(ttTabItemBothEdgeNormal, ttTabItemBothEdgeFocused),
        Run(ttbThumbNormal, ttbThumbDisabled),
        Run(ttbThumbBottomNormal, ttbThumbBottomDisabled),
        Run(ttbThumbTopNormal, ttbThumbTopDisabled),
        Run(ttbThumbVertNormal, ttbThumbVertDisabled),
        Run(ttbThumbLeftNormal, ttbThumbLeftDisabled),
        Run(ttbThumbRightNormal, ttbThumbRightDisabled),
        Run(tcpThemedChevronOpenedNormal, tcpThemedChevronOpenedPressed),
        Run(tcpThemedChevronClosedNormal, tcpThemedChevronClosedPressed),
        Run(tgCellNormal, tgCellRowSelectedRight),
        Run(tgFixedCellNormal, tgFixedCellPressed),
        Run(tlListItemNormal, tlListItemHotSelected),
        Run(ttlTextLabelNormal, ttlTextLabelDisabled),
        Run(twCaptionActive, twCaptionDisabled),
        Run(twSmallCaptionActive, twSmallCaptionDisabled),
        Run(twFrameLeftActive, twFrameLeftInactive),
        Run(twFrameRightActive, twFrameRightInactive),
        Run(twFrameBottomActive, twFrameBottomInactive),
        Run(twSmallFrameLeftActive, twSmallFrameLeftInactive),
        Run(twSmallFrameRightActive, twSmallFrameRightInactive),
        Run(twSmallFrameBottomActive, twSmallFrameBottomInactive),
        Run(twSysButtonNormal, twSysButtonDisabled),
        Run(twMinButtonNormal, twMinButtonDisabled),
        Run(twMaxButtonNormal, twMaxButtonDisabled),
        Run(twCloseButtonNormal, twCloseButtonDisabled),
        Run(twSmallCloseButtonNormal, twSmallCloseButtonDisabled),
        Run(twRestoreButtonNormal, twRestoreButtonDisabled),
        Run(twHelpButtonNormal, twHelpButtonDisabled),
    };
}

TEST_F(StyleManagerTest, EveryListedStateOfEveryShippedStyleDrawsDifferentlyFromTheStateBefore) {
    const auto runs = ListedStateRuns();
    // One bitmap for all drawings; each state's pixels are kept for the comparison with the next.
    TBitmap bmp(24, 20);
    bmp.SetPixelFormat(pf32bit);
    auto draw = [&](TCustomStyleServices* style, const TThemedElementDetails& d) {
        // The ground is painted anew before each drawing; otherwise pixels left by the previous
        // state would show through where an element does not cover its rectangle.
        bmp.Canvas()->Brush()->SetColor(TColor(0xFF0000));
        bmp.Canvas()->FillRect(Rect(0, 0, 24, 20));
        style->DrawElement(bmp.Canvas()->Handle(), d, Rect(2, 2, 22, 18));
        // Room for 24 * 20 = 480 pixels. They are copied out because the next drawing overwrites
        // the shared bitmap.
        std::vector<uint32_t> pixels(24 * 20);
        for (int y = 0; y < 20; ++y) std::memcpy(&pixels[size_t(y) * 24], bmp.ScanLine(y), 24 * 4);
        return pixels;
    };
    for (const rtl::String& name : TStyleManager::StyleNames()) {
        TCustomStyleServices* style = TStyleManager::Style(name);
        if (style->IsSystemStyle()) continue;
        for (const TStateRun& run : runs) {
            // Asserted before the loop, because a run across two parts would step through state
            // numbers that do not lead to its last element.
            ASSERT_EQ(run.first.Element, run.last.Element);
            ASSERT_EQ(run.first.Part, run.last.Part);
            auto before = draw(style, run.first);
            // States 1 to 4 give three comparisons: 2 with 1, 3 with 2 and 4 with 3. States
            // further apart are not compared, so 1 and 3 may look alike.
            for (int state = run.first.State + 1; state <= run.last.State; ++state) {
                auto now = draw(style, {run.first.Element, run.first.Part, state});
                EXPECT_NE(before, now) << name.toStdString() << ' ' << ElementName(run.first.Element).toStdString()
                                       << " part " << run.first.Part << " state " << state;
                // This state becomes the one before for the next round, so each state is drawn
                // once.
                before = std::move(now);
            }
        }
    }
}

TEST_F(StyleManagerTest, StateMarksAreDrawnInTheGlyphColour) {
    auto* style = TStyleManager::Style(QStringLiteral("Carbon"));
    TColor glyph = clNone;
    const auto checked = style->GetElementDetails(tbCheckBoxCheckedNormal);
    const auto unchecked = style->GetElementDetails(tbCheckBoxUncheckedNormal);
    // The colour is asked of the style itself, so the test does not depend on the value Carbon's
    // file gives it.
    ASSERT_TRUE(style->GetElementColor(checked, ecGlyphTextColor, glyph));
    auto count = [&](const TThemedElementDetails& d) {
        const auto bmp = Render(style, d);
        int n = 0;
        // Looks at x 3 to 20 and y 3 to 16, one pixel inside the element's rectangle, so that a
        // one-pixel border in the same colour is not taken for a mark.
        for (int y = 3; y < 17; ++y)
            for (int x = 3; x < 21; ++x) n += bmp->Canvas()->Pixels(x, y) == glyph;
        return n;
    };
    // The limits are low because the shape of the mark is not the point, just that it is there. An
    // unchecked box must have no such pixel at all, which also means that its fill differs from
    // the glyph colour.
    EXPECT_GT(count(checked), 5);
    EXPECT_EQ(count(unchecked), 0);
    // The arrow is counted against the glyph colour read from the check box.
    EXPECT_GT(count(style->GetElementDetails(tsArrowBtnDownNormal)), 3);
}

TEST_F(StyleManagerTest, ElementPictureIsDrawnStretchedOverTheElement) {
    QTemporaryDir dir;
    QImage red(2, 2, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("red.png")), "PNG"));
    QFile f(dir.filePath(QStringLiteral("pictured.vsf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Fill and picture have different colours, so a single pixel tells which of the two was drawn:
    // green for the fill, red for the picture.
    f.write("tunewright-style 1\nname Pictured\ndark no\nelement teButton 1 1 fill #00FF00 image red.png\n");
    f.close();
    TCustomStyleServices* style = TStyleManager::LoadFromFile(f.fileName());
    const auto bmp = Render(style, style->GetElementDetails(tbPushButtonNormal));
    EXPECT_EQ(bmp->Canvas()->Pixels(12, 10), clRed);
    // The last pixel inside the rectangle, whose right and bottom edges 22 and 18 are excluded.
    // Red here shows that the 2 by 2 picture was stretched to the far corner and not drawn at its
    // own size.
    EXPECT_EQ(bmp->Canvas()->Pixels(21, 17), clRed);
    EXPECT_EQ(bmp->Canvas()->Pixels(1, 1), TColor(0xFF0000)); // the ground around it stays
    // A picture gone since loading leaves the element's colours.
    QFile::remove(dir.filePath(QStringLiteral("red.png")));
    auto* fresh = dynamic_cast<TCustomStyle*>(style);
    ASSERT_NE(fresh, nullptr);
    // A new style built from the same data after the picture was removed, so it has to cope
    // without the file. clLime is the fill #00FF00 of the element line.
    TCustomStyle copy(fresh->Data());
    EXPECT_EQ(Render(&copy, copy.GetElementDetails(tbPushButtonNormal))->Canvas()->Pixels(12, 10), clLime);
}

// A style and its picture in a folder whose name is not UTF-8 (Latin-1 here): the style file is written
// and read back, and the picture drawn, by the names' bytes.
TEST_F(StyleManagerTest, AStyleInAFolderWhoseNameIsNotUtf8IsSavedReadAndDrawn) {
    testing_support::TempDir dir;
    // The byte E9 would begin a sequence of three bytes in UTF-8, and what follows it here does
    // not continue one, so the name cannot be decoded as UTF-8.
    const QByteArray folder = QFile::encodeName(dir.QPath()) + "/caf\xe9";
    // Made with the system call, which takes the bytes as they are.
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    QImage red(2, 2, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QBuffer png;
    // Encoded in memory first, so that writing the file can go through the helper that is given
    // the converted name.
    ASSERT_TRUE(png.open(QIODevice::WriteOnly) && red.save(&png, "PNG"));
    testing_support::WriteFileBytes(rtl::FromNative(folder + "/red.png"), png.data());
    TStyleFileData d;
    d.Name = QStringLiteral("Pictured");
    d.Folder = rtl::FromNative(folder);
    d.Elements = {{teButton, 1, 1, {clLime, clNone, clNone, clNone, QStringLiteral("red.png")}}};
    const QString file = rtl::FromNative(folder + "/caf\xe9.vsf");
    EXPECT_TRUE(WriteStyleFile(file, d));
    // Declared outside the macro so that the result is still there for the comparison.
    TStyleFileData back;
    EXPECT_NO_THROW(back = ReadStyleFile(file));
    EXPECT_EQ(back, d);
    TCustomStyle style(d);
    // Red means that the picture was found under the folder's name; the fill, clLime, would show
    // if it was not.
    EXPECT_EQ(Render(&style, style.GetElementDetails(tbPushButtonNormal))->Canvas()->Pixels(12, 10), clRed);
}

TEST_F(StyleManagerTest, ElementSizesColoursAndContentRects) {
    TCustomStyleServices* classic = TStyleManager::SystemStyle();
    TCustomStyleServices* carbon = TStyleManager::Style(QStringLiteral("Carbon"));
    const TRect bounds = Rect(10, 10, 110, 40);
    struct Case {
        TCustomStyleServices* style;
        TThemedElementDetails details;
        TRect content;
    };
    // The content is the bounds less the border on each side: 2 pixels for the classic button (10
    // + 2 = 12, 110 - 2 = 108), 1 for the classic pane and none for the panel background, which
    // gets the bounds back unchanged.
    const Case cases[] = {
        {classic, classic->GetElementDetails(tbPushButtonNormal), Rect(12, 12, 108, 38)},
        {classic, classic->GetElementDetails(tsPane), Rect(11, 11, 109, 39)},
        {classic, classic->GetElementDetails(tpPanelBackground), bounds},
        {carbon, carbon->GetElementDetails(tbPushButtonNormal), Rect(11, 11, 109, 39)}, // one-pixel border
        {carbon, carbon->GetElementDetails(teEditTextNormal), Rect(11, 11, 109, 39)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style->Name().toStdString() + " " + ElementName(c.details.Element).toStdString());
        TRect content;
        EXPECT_TRUE(c.style->GetElementContentRect(nullptr, c.details, bounds, content));
        EXPECT_EQ(content, c.content);
    }
    // Margins are the widths around that content.
    for (const auto& [style, width] : {std::pair{classic, 2}, std::pair{carbon, 1}}) {
        TElementMargins m{};
        EXPECT_TRUE(style->GetElementMargins(nullptr, style->GetElementDetails(tbPushButtonNormal), emContent, m));
        EXPECT_EQ(m.cxLeftWidth, width);
        EXPECT_EQ(m.cxRightWidth, width);
        EXPECT_EQ(m.cyTopHeight, width);
        EXPECT_EQ(m.cyBottomHeight, width);
        // There are no sizing margins to give for the caption, and both styles say so by returning
        // false.
        EXPECT_FALSE(style->GetElementMargins(nullptr, style->GetElementDetails(twCaptionActive), emSizing, m));
    }
    for (TCustomStyleServices* style : {classic, carbon}) {
        TSize size;
        EXPECT_TRUE(style->GetElementSize(nullptr, style->GetElementDetails(tbCheckBoxUncheckedNormal), esActual, size));
        EXPECT_EQ(size.cx, 13);
        EXPECT_EQ(size.cy, 13);
        // Unlike the check box with its fixed 13 by 13, the scroll arrow follows the system
        // metrics, so the expected size is asked for at run time.
        EXPECT_TRUE(style->GetElementSize(nullptr, style->GetElementDetails(tsArrowBtnUpNormal), esActual, size));
        EXPECT_EQ(size.cx, GetSystemMetrics(SM_CXVSCROLL));
        EXPECT_EQ(size.cy, GetSystemMetrics(SM_CYVSCROLL));
    }
    // The style's colours: its own where it gives them, its system colours where it does not.
    TColor text = clNone;
    EXPECT_TRUE(carbon->GetElementColor(carbon->GetElementDetails(tbPushButtonNormal), ecTextColor, text));
    EXPECT_EQ(text, TColor(0xDCDCDC));
    // Carbon's answer for the button's edge shadow is its system colour clBtnShadow, unlike the
    // text colour above, which is compared with a fixed value.
    EXPECT_TRUE(carbon->GetElementColor(carbon->GetElementDetails(tbPushButtonNormal), ecEdgeShadowColor, text));
    EXPECT_EQ(text, carbon->GetSystemColor(clBtnShadow));
    EXPECT_EQ(carbon->GetStyleColor(scWindow), TColor(0x191919));
    EXPECT_EQ(carbon->GetStyleColor(scTreeView), TColor(0x191919));
    EXPECT_EQ(carbon->GetStyleFontColor(sfButtonTextDisabled), carbon->GetSystemColor(clGrayText));
    EXPECT_FALSE(carbon->HasTransparentParts(carbon->GetElementDetails(tbCheckBoxUncheckedNormal)));
}

} // namespace
