// "Edit": typing (beyond the basic plane too), selection by keys and mouse, clipboard, undo, limits,
// styles, notifications, wrapping and scrolling of large texts.
#include "ControlsFixture.h"

using namespace user32_test;

namespace {

// Drives the EDIT control with injected keys and mouse input and with window messages, then reads
// back its text, selection, notifications, layout or pixels. The fixture's helper makes each edit
// a child of one top-level window, whose recorded WM_COMMANDs give the notifications, and moves
// the focus to it, because typed keys go to the focused window. A second edit therefore takes the
// typing away from the first, while messages sent by handle still reach either. Tests that compare
// notifications clear the record first, so that those from creation and focus don't count.
class EditTest : public WindowTest {
protected:
    HWND top = TopLevel();
    // The rectangle holds edges, not a size: the default 10, 10, 210, 34 gives an edit 200 wide
    // and 24 high.
    HWND Edit(DWORD style, RECT r = {10, 10, 210, 34}, const char16_t* text = u"") {
        HWND e = CreateWindowExW(WS_EX_CLIENTEDGE, u"EDIT", text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, top, reinterpret_cast<HMENU>(INT_PTR(5)), nullptr,
                                 nullptr);
        SetFocus(e);
        app.PumpUntilIdle();
        return e;
    }
    // Returns start and end, equal when there is only a caret. The positions come through the
    // pointers because the message's result has just 16 bits for each, too few for the
    // hundred-thousand-line memo.
    std::pair<DWORD, DWORD> Sel(HWND e) {
        DWORD a = 0, b = 0;
        SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }
    void Commit(const char16_t* text) {  // what an input method hands over
        // The text travels with the key-down; the key-up carries none.
        TwInputKey(0xE7, TRUE, FALSE, text, FALSE);  // VK_PACKET
        TwInputKey(0xE7, FALSE, FALSE, nullptr, FALSE);
        app.PumpUntilIdle();
    }
    void WithKey(UINT modifier, UINT vk) {
        app.KeyDown(modifier);
        app.Tap(vk);
        app.KeyUp(modifier);
    }
    std::vector<int> Notifications() {
        std::vector<int> out;
        for (auto [code, id] : Commands(rec, top)) out.push_back(code);
        return out;
    }
};

// The length leaves out the terminator, which GetWindowTextW still writes: for "ab" the buffer has
// 3 units and is cut back to 2.
std::u16string FullText(HWND e) {
    const int n = GetWindowTextLengthW(e);
    std::u16string s(size_t(n) + 1, u'\0');
    GetWindowTextW(e, s.data(), n + 1);
    s.resize(size_t(n));
    return s;
}

} // namespace

TEST_F(EditTest, TextBeyondTheBasicPlaneIsTypedMovedOverAndDeletedWhole) {
    HWND e = Edit(ES_AUTOHSCROLL);
    app.Type("a");
    Commit(u"\U0001F600");  // one character, two UTF-16 units
    app.Type("b");
    EXPECT_EQ(FullText(e), u"a\U0001F600b");
    // The units are a at 0, the pair at 1 and 2, b at 3. From the end at 4 the caret goes to 3,
    // then over the whole pair to 1.
    app.Tap(VK_LEFT);
    app.Tap(VK_LEFT);
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{1, 1}));  // never between the halves
    WithKey(VK_SHIFT, VK_RIGHT);
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{1, 3}));
    // Right drops the selection and leaves the caret at its end, 3, so Backspace takes both units
    // of the pair.
    app.Tap(VK_RIGHT);
    app.Tap(VK_BACK);
    EXPECT_EQ(FullText(e), u"ab");
}

TEST_F(EditTest, EachChangeNotifiesOnceUpdateBeforeChange) {
    HWND e = Edit(ES_AUTOHSCROLL);
    rec.Clear();
    app.Type("ab");
    EXPECT_EQ(Notifications(), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    rec.Clear();
    SetWindowTextW(e, u"new");
    EXPECT_EQ(Notifications(), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
    // Typing had set the modified flag; setting the text from the program clears it.
    EXPECT_FALSE(SendMessageW(e, EM_GETMODIFY, 0, 0));
    rec.Clear();
    app.Tap(VK_LEFT);  // moving the caret changes nothing
    SendMessageW(e, EM_SETSEL, 0, -1);
    EXPECT_TRUE(Notifications().empty());
}

TEST_F(EditTest, UndoAfterPasteRestoresAndASecondUndoRedoes) {
    HWND e = Edit(ES_AUTOHSCROLL);
    app.Type("abc");
    SendMessageW(e, EM_SETSEL, 0, 3);
    SendMessageW(e, WM_COPY, 0, 0);
    SendMessageW(e, EM_SETSEL, 0, 0);  // away from the end, where the paste would join the typing
    SendMessageW(e, WM_PASTE, 0, 0);
    EXPECT_EQ(FullText(e), u"abcabc");
    EXPECT_TRUE(SendMessageW(e, EM_CANUNDO, 0, 0));
    SendMessageW(e, EM_UNDO, 0, 0);
    EXPECT_EQ(FullText(e), u"abc");
    // There is a single undo step, and undoing swaps it with its opposite, so the second undo
    // brings the paste back.
    SendMessageW(e, EM_UNDO, 0, 0);
    EXPECT_EQ(FullText(e), u"abcabc");
    // A run of typing is one step to undo.
    SetWindowTextW(e, u"");
    app.Type("xyz");
    app.Type("\x1a");  // Ctrl+Z arrives as its control character
    EXPECT_EQ(FullText(e), u"");
}

TEST_F(EditTest, SingleLinePasteStopsAtTheFirstLineBreak) {
    // A multiline edit is the source, so that the clipboard holds a real CR LF for the single-line
    // edit to stop at.
    HWND memo = Edit(ES_MULTILINE, {10, 40, 210, 140}, u"one\r\ntwo");
    SendMessageW(memo, EM_SETSEL, 0, -1);
    SendMessageW(memo, WM_COPY, 0, 0);
    HWND e = Edit(ES_AUTOHSCROLL);
    SendMessageW(e, WM_PASTE, 0, 0);
    EXPECT_EQ(FullText(e), u"one");
}

// The style is added to ES_AUTOHSCROLL; the expected text is what the window holds, not what it
// shows.
struct StyleCase {
    DWORD style;
    const char* typed;
    const char16_t* expected;
};

class EditStyles : public EditTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(EditStyles, TypingFollowsTheStyle) {
    HWND e = Edit(ES_AUTOHSCROLL | GetParam().style);
    app.Type(GetParam().typed);
    EXPECT_EQ(FullText(e), GetParam().expected);
}

// ES_NUMBER drops just the characters that aren't digits, so "1a2-3" leaves 123. A password still
// reads back in full, as the masking is only in the drawing.
INSTANTIATE_TEST_SUITE_P(Styles, EditStyles, ::testing::Values(
    StyleCase{0, "Mix 1", u"Mix 1"},
    StyleCase{ES_NUMBER, "1a2-3", u"123"},
    StyleCase{ES_UPPERCASE, "Mix", u"MIX"},
    StyleCase{ES_LOWERCASE, "Mix", u"mix"},
    StyleCase{ES_READONLY, "no", u""},
    StyleCase{ES_PASSWORD, "secret", u"secret"}));

TEST_F(EditTest, PasswordsAreNeitherShownNorCopied) {
    HWND e = Edit(ES_AUTOHSCROLL | ES_PASSWORD, {10, 10, 210, 34}, u"secret");
    EXPECT_EQ(SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0), u'*');
    // Emptied first, since text left by an earlier copy would look like a copied password. It is
    // closed again so that the edit could open it for WM_COPY.
    OpenClipboard(top);
    EmptyClipboard();
    CloseClipboard();
    SendMessageW(e, EM_SETSEL, 0, -1);
    SendMessageW(e, WM_COPY, 0, 0);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

TEST_F(EditTest, TheLimitStopsTypingAndSaysSo) {
    HWND e = Edit(ES_AUTOHSCROLL);
    SendMessageW(e, EM_LIMITTEXT, 3, 0);
    rec.Clear();
    app.Type("abcde");
    EXPECT_EQ(FullText(e), u"abc");
    const auto n = Notifications();
    // Of five characters a, b and c fit and give EN_CHANGE; d and e are refused, each with its own
    // EN_MAXTEXT.
    EXPECT_EQ(std::count(n.begin(), n.end(), EN_MAXTEXT), 2);
    EXPECT_EQ(std::count(n.begin(), n.end(), EN_CHANGE), 3);
}

TEST_F(EditTest, MouseSelectsByDragShiftClickAndDoubleClick) {
    HWND e = Edit(ES_AUTOHSCROLL, {10, 10, 310, 34}, u"alpha beta gamma");
    // Index 6 is the b of beta and 11 the g of gamma. The result packs x in the low word and y in
    // the high one.
    const LRESULT beta = SendMessageW(e, EM_POSFROMCHAR, 6, 0), gamma = SendMessageW(e, EM_POSFROMCHAR, 11, 0);
    const int y = GET_Y_LPARAM(beta) + 3;
    app.Drag(e, {GET_X_LPARAM(beta), y}, {GET_X_LPARAM(gamma), y});
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{6, 11}));
    // Shift keeps the drag's anchor at 6 and moves only the other end, to 0, which gives 0 to 6.
    app.KeyDown(VK_SHIFT);
    app.Click(e, {1, y});
    app.KeyUp(VK_SHIFT);
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{0, 6}));
    // Moves the clock on, so that the click before isn't counted into the double click.
    TwAdvanceClock(1000);
    app.DoubleClick(e, {GET_X_LPARAM(gamma) + 4, y});
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{11, 16}));
}

TEST_F(EditTest, ASingleLineScrollsToKeepTheCaretInView) {
    HWND e = Edit(ES_AUTOHSCROLL, {10, 10, 70, 34});
    app.Type("the quick brown fox jumps over");
    RECT rc;
    GetClientRect(e, &rc);
    // The text has 30 characters, so 29 is the last one, just before the caret.
    const LRESULT at = SendMessageW(e, EM_POSFROMCHAR, 29, 0);
    EXPECT_GT(GET_X_LPARAM(at), 0);
    EXPECT_LT(GET_X_LPARAM(at), rc.right);
    EXPECT_GT(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);  // the first visible character
}

TEST_F(EditTest, AMemoWrapsAtSpacesAndCountsVisualLines) {
    // Without ES_AUTOHSCROLL a multiline edit wraps at its width, so there must be more lines than
    // the two the text itself has.
    HWND memo = Edit(ES_MULTILINE, {10, 10, 110, 200}, u"aaaa bbbb cccc dddd eeee ffff\r\nshort");
    const LRESULT lines = SendMessageW(memo, EM_GETLINECOUNT, 0, 0);
    EXPECT_GT(lines, 2);
    // Leaves out the first line, which has no character before it, and the last, which follows a
    // line break instead of a space.
    for (LRESULT i = 1; i < lines - 1; ++i) {
        const LRESULT start = SendMessageW(memo, EM_LINEINDEX, WPARAM(i), 0);
        WCHAR before = 0;
        std::u16string t = FullText(memo);
        before = t[size_t(start) - 1];
        EXPECT_TRUE(before == u' ') << "line " << i << " starts inside a word";
    }
    // EM_LINELENGTH takes a character position, not a line number, hence the inner EM_LINEINDEX;
    // "short" has 5 characters.
    EXPECT_EQ(SendMessageW(memo, EM_LINELENGTH, SendMessageW(memo, EM_LINEINDEX, WPARAM(lines - 1), 0), 0), 5);
}

TEST_F(EditTest, AHundredThousandLineMemoIndexesAndScrollsToItsEnd) {
    std::u16string big;
    // Each of the 100000 lines ends in a break, and "last" follows the final one, which makes
    // 100001 lines with indexes 0 to 100000.
    for (int i = 0; i < 100000; ++i) big += u"line " + QString::number(i).toStdU16String() + u"\r\n";
    big += u"last";
    HWND memo = Edit(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL, {10, 10, 310, 210}, big.c_str());
    EXPECT_EQ(SendMessageW(memo, EM_GETLINECOUNT, 0, 0), 100001);
    const LRESULT idx = SendMessageW(memo, EM_LINEINDEX, 99999, 0);
    EXPECT_EQ(big.substr(size_t(idx), 10), u"line 99999");
    WithKey(VK_CONTROL, VK_END);
    EXPECT_EQ(Sel(memo), (std::pair<DWORD, DWORD>{DWORD(big.size()), DWORD(big.size())}));
    const LRESULT first = SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0);
    EXPECT_GT(first, 99980);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(memo, SB_VERT, &si);
    // The scroll bar counts in lines: its position is the first visible line and its maximum the
    // last line's index.
    EXPECT_EQ(si.nPos, first);
    EXPECT_EQ(si.nMax, 100000);
    app.Type("!");
    // The old end of the text still lies in the last line, which is now "last!", 5 characters
    // long.
    EXPECT_EQ(SendMessageW(memo, EM_LINELENGTH, WPARAM(big.size()), 0), 5);
}

TEST_F(EditTest, TheSelectionIsDrawnInHighlightColours) {
    HWND e = Edit(ES_AUTOHSCROLL, {10, 10, 210, 34}, u"WWWWWW");
    SendMessageW(e, EM_SETSEL, 0, 3);
    app.PumpUntilIdle();
    const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
    // A COLORREF has red in its low byte, a QRgb has blue there, so the parts are put together
    // anew, without alpha.
    const QRgb highlight = (QRgb(GetRValue(h)) << 16) | (GetGValue(h) << 8) | GetBValue(h);
    const int x3 = GET_X_LPARAM(SendMessageW(e, EM_POSFROMCHAR, 3, 0));
    // Despite its name this is a point 4 pixels into character 5, so the outside count stays over
    // unselected text.
    const int x6 = GET_X_LPARAM(SendMessageW(e, EM_POSFROMCHAR, 5, 0)) + 4;
    int inside = 0, outside = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 2; x < x3 - 1; ++x) inside += app.Pixel(e, x, y) == highlight;
        for (int x = x3 + 1; x < x6; ++x) outside += app.Pixel(e, x, y) == highlight;
    }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    // The edit lacks ES_NOHIDESEL, so losing the focus hides the highlight.
    SetFocus(top);  // without the focus the selection is not shown
    app.PumpUntilIdle();
    inside = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 2; x < x3 - 1; ++x) inside += app.Pixel(e, x, y) == highlight;
    EXPECT_EQ(inside, 0);
}

TEST_F(EditTest, LinesFoundAgainAroundAnEditMatchAFreshLayout) {
    HWND memo = Edit(ES_MULTILINE | ES_AUTOHSCROLL, {10, 10, 310, 210}, u"one\r\ntwo\r\nthree\nfour");
    // Replaces the characters from one position up to, not including, the other. Positions refer
    // to the text as the earlier steps left it, so the steps can't be reordered: the first deletes
    // the CR at 3 and the second puts it back.
    struct Step {
        int from, to;
        const char16_t* with;
    };
    // Edits that split, join and make line breaks, CR LF pairs cut in half included.
    for (const Step& st : {Step{3, 4, u""}, Step{3, 3, u"\r"}, Step{0, 0, u"x\r\n"}, Step{9, 11, u"\n\r\n"},
                           Step{2, 2, u"\n"}, Step{5, 12, u"joined"}, Step{0, 0, u""}}) {
        SendMessageW(memo, EM_SETSEL, WPARAM(st.from), LPARAM(st.to));
        SendMessageW(memo, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(st.with));
        const std::u16string now = FullText(memo);
        // A new edit given the whole text serves as the reference for the one edited in place. It
        // takes the focus, but the edits go to the memo by handle.
        HWND fresh = Edit(ES_MULTILINE | ES_AUTOHSCROLL, {10, 220, 310, 420}, now.c_str());
        const LRESULT lines = SendMessageW(fresh, EM_GETLINECOUNT, 0, 0);
        // Stops the test on a different count, since comparing the line starts one by one needs
        // equal counts.
        ASSERT_EQ(SendMessageW(memo, EM_GETLINECOUNT, 0, 0), lines) << QString::fromStdU16String(now).toStdString();
        for (LRESULT i = 0; i < lines; ++i)
            EXPECT_EQ(SendMessageW(memo, EM_LINEINDEX, WPARAM(i), 0), SendMessageW(fresh, EM_LINEINDEX, WPARAM(i), 0))
                << "line " << i << " of " << QString::fromStdU16String(now).toStdString();
        DestroyWindow(fresh);
    }
}

TEST_F(EditTest, MarginsMoveTheTextAndTheCaretInward) {
    HWND e = Edit(ES_AUTOHSCROLL);
    app.Type("a");
    POINT plain{};
    GetCaretPos(&plain);
    const int before = LOWORD(SendMessageW(e, EM_GETMARGINS, 0, 0));
    SendMessageW(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(20, 7));
    EXPECT_EQ(SendMessageW(e, EM_GETMARGINS, 0, 0), MAKELRESULT(20, 7));
    // The caret stands after the "a" both times, so its shift is just the change of the left
    // margin: 20 less the old value.
    app.Tap(VK_END);
    POINT moved{};
    GetCaretPos(&moved);
    EXPECT_EQ(moved.x - plain.x, 20 - before);
}

// Inside a plain border the text keeps a pixel's gap, on top only where a single line has room for both
// gaps, as the real platform places it (its border lies in the client area, so its rectangle reads a
// pixel further in); a client edge or no border leaves none.
TEST_F(EditTest, ABorderedEditsTextKeepsAPixelFromTheBorder) {
    // Creates the window directly because the extended style varies. The margins are fixed at 4
    // and 6, and both rectangles are read before the window goes.
    auto formatRect = [&](DWORD style, DWORD exStyle, int height) {
        HWND e = CreateWindowExW(exStyle, u"EDIT", u"abc", WS_CHILD | WS_VISIBLE | style, 10, 10, 150, height, top,
                                 nullptr, nullptr, nullptr);
        SendMessageW(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(4, 6));
        RECT r{}, client{};
        SendMessageW(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
        GetClientRect(e, &client);
        DestroyWindow(e);
        return std::pair{r, client};
    };
    // A single-line edit's text rectangle is one line high even in a window of 60, so this
    // measures the font's line height for the cases below.
    const int line = [&] {
        const RECT r = formatRect(ES_AUTOHSCROLL, 0, 60).first;
        return int(r.bottom - r.top);
    }();
    // The border takes a pixel above and below: line + 4 leaves room for both gaps, line + 3 for
    // one, so the single line then starts at 0 while the multiline edit still starts at 1.
    const struct {
        DWORD style, exStyle;
        int height, gap, top;
    } cases[] = {
        {ES_AUTOHSCROLL | WS_BORDER, 0, line + 4, 1, 1},
        {ES_AUTOHSCROLL | WS_BORDER, 0, line + 3, 1, 0},
        {ES_MULTILINE | WS_BORDER, 0, line + 3, 1, 1},
        {ES_AUTOHSCROLL, 0, line + 4, 0, 0},
        {ES_AUTOHSCROLL | WS_BORDER, WS_EX_CLIENTEDGE, line + 8, 0, 0},
    };
    for (const auto& c : cases) {
        const auto [r, client] = formatRect(c.style, c.exStyle, c.height);
        SCOPED_TRACE(testing::Message() << std::hex << c.style << ' ' << c.exStyle << std::dec << " height "
                                        << c.height);
        // Margin and gap add up: 5 inside a plain border, 4 otherwise.
        EXPECT_EQ(r.left, 4 + c.gap);
        EXPECT_EQ(r.right, client.right - 6 - c.gap);
        EXPECT_EQ(r.top, c.top);
    }
}
