// tests/components/HTMLText2Test.cpp
#include "components/HTMLText2.h"

#include "Paper.h"

#include <gtest/gtest.h>

#include <random>

using namespace components;
using vcl::TColor;

namespace {

// The tokens in a compact form: words as they are, a blank as "_", "<?>" for rejected pieces, and
// tags as [kind/ text value].
std::string Dump(const String& Text) {
    TListToken l;
    Tokenize(Text, l);
    std::string out;
    for (int i = 0; i < l.Count(); ++i) {
        const TToken& t = *l.Item(i);
        if (!out.empty()) out += ' ';
        switch (t.Kind) {
        case ttText: out += t.Text.toStdString(); break;
        case ttSpace: out += '_'; break;
        case ttInvalid: out += "<?>"; break;
        // Tags are printed by the number of their kind, so renumbering the kinds changes the
        // expected strings below. A closing tag gets a slash directly after the number, as in
        // [1/].
        default:
            out += '[' + std::to_string(t.Kind) + (t.TagClose ? "/" : "");
            if (!t.Text.isEmpty()) out += ' ' + t.Text.toStdString();
            // A value of 0 is left out, so a bare tag and one whose value came out as 0 look
            // alike: <hr> and <hr:x> both print as [18].
            if (t.Value) out += ' ' + std::to_string(t.Value);
            out += ']';
        }
    }
    return out;
}

// One row of the table: markup as UTF-8 and the Dump string expected for it. Single blanks in
// Tokens only separate tokens; a blank in the markup itself shows as "_".
struct TokenCase {
    const char* Text;
    const char* Tokens;
};

} // namespace

class Tokenizer : public ::testing::TestWithParam<TokenCase> {};

// The markup is repeated in the failure message because the generated test name holds only the
// row's index.
TEST_P(Tokenizer, CutsTheTextIntoTokens) {
    EXPECT_EQ(Dump(QString::fromUtf8(GetParam().Text)), GetParam().Tokens) << GetParam().Text;
}

// The rows are named by their index since markup holds characters that are not allowed in a test
// name. Inserting a row in the middle therefore renames the ones after it. Colours appear as
// decimal TColor values with red in the low byte: <lc:#00F> is pure blue, 0xFF0000, and prints as
// 16711680.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tokenizer,
    ::testing::Values(
        TokenCase{"", ""}, TokenCase{"<b>x</B>", "[1] x [1/]"},
        // closing forms: a parameter is refused; some tags have no closing form at all
        TokenCase{"</b:1>", "<?>"}, TokenCase{"</fs:12></a:x></hr:5></li:*>", "<?> <?> <?> <?>"}, TokenCase{"<fs:0><fs:abc><fs:12></fs>", "<?> <?> [6 12] [6/]"},
        // a font no larger than the largest a label can show a line of
        TokenCase{"<fs:72><fs:73><fs:20000>", "[6 72] [6 72] [6 72]"},
        TokenCase{"<t:40></t><br></br>", "[9 40] <?> [12] <?>"}, TokenCase{"<b >", "<?>"},
        TokenCase{"<b:x><u:><i>", "<?> <?> [2]"},
        // stray brackets and unknown tags
        TokenCase{"a > b", "a _ <?> _ b"}, TokenCase{"a < b", "a _ <?> _ b"}, TokenCase{"x <y z> w", "x _ <?> _ w"},
        TokenCase{"<<b>", "<?>"}, TokenCase{"<zz>", "<?>"},
        // only the first colon separates name and parameter
        TokenCase{"<a:C:\\notes.txt>", "[14 C:\\notes.txt]"}, TokenCase{"<a><a:></a>", "[14] <?> [14/]"},
        TokenCase{"C:\\dir/file", "C: \\ dir / file"},
        TokenCase{"<ln></ln><ln:><ln:nope>", "[29] [29/] [29] <?>"}, TokenCase{"</lc></bbc><lc:#00F>", "<?> <?> [22 16711680]"},
        TokenCase{"<hr><hr:-10></hr><hr:x>", "[18] [18 -10] [18/] [18]"},
        TokenCase{"<li><li:*></li><li2:->", "[23] [23 *] [23/] [24 -]"},
        TokenCase{"<img><img:></img><img:3>", "[25] <?> [25/] [25 3]"},
        TokenCase{"<h1:x></h2><sub:1></sup>", "[19] [20/] [27] [28/]"},
        TokenCase{"<fn:Arial></fn><fn:>", "[5 Arial] [5/] <?>"},
        TokenCase{"<fc:clRed><fc:bad></fc><bc:#0F0>", "[7 255] <?> [7/] [8 65280]"},
        TokenCase{"<l></L><c><r:1>", "[15] [15/] [16] <?>"}, TokenCase{"<tf:20><tf:-3>", "[10 20] <?>"},
        // CR LF is a break, also inside a tag's parameter; a lone CR or LF stays in the word
        TokenCase{"a\r\nb", "a [12] b"}, TokenCase{"<fn:a\r\nb>", "[5 a<BR] b <?>"},
        // entities are words' business: after cutting, never tags
        TokenCase{"&lt;b&gt;", "<b>"}, TokenCase{"&amp;lt; &amp;copy; &COPY;", "&lt; _ \u00A9 _ &COPY;"}),
    [](const auto& Info) { return std::to_string(Info.index); });

// Neither line end here forms a CR LF pair, since the LF comes first and a letter stands between
// them. The text must come back as a single word with both characters unchanged, which is compared
// directly rather than through Dump.
TEST(Tokenizer, LoneLineEndsStayInsideWords) {
    TListToken l;
    Tokenize(QStringLiteral("a\nb\rc"), l);
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l.Item(0)->Text, QStringLiteral("a\nb\rc"));
}

// The replacements run one entity after another over the whole text, so the order decides what a
// freshly made "&" can still form. "&amp;gt;" stays "&gt;" because gt had its turn before amp,
// while "&amp;reg;" first becomes "&reg;" and then the sign itself. Reordering the table would
// change both results.
TEST(Entities, AreReplacedInTableOrder) {
    struct Case {
        const char16_t* In;
        const char16_t* Out;
    };
    // "&amp;amp;" loses just one level, as the result of a replacement is not searched again for
    // the same entity. Numeric entities and &nbsp; pass through unchanged.
    for (const Case c : {Case{u"&euro;&cent;&pound;&yen;", u"\u20AC\u00A2\u00A3\u00A5"},
                         Case{u"&Gamma;&gamma;&Delta;&delta;", u"\u0393\u03B3\u0394\u03B4"},
                         Case{u"&Integral;&SmallCircle;&trade;&ndash;&bull;", u"\u222B\u2218\u2122\u2013\u2022"},
                         Case{u"&amp;gt;", u"&gt;"}, Case{u"&amp;amp;", u"&amp;"}, Case{u"&amp;reg;", u"\u00AE"},
                         Case{u"&#65;&nbsp;", u"&#65;&nbsp;"}})
        EXPECT_EQ(ReplaceEntities(QString::fromUtf16(c.In)), QString::fromUtf16(c.Out));
}

// Expected values are TColor numbers, laid out as blue, green, red from the high byte down.
// "#FF0000" names red first and so becomes 0x0000FF, whereas "$0000FF" is already a number in
// TColor order and is taken as it stands.
TEST(MarkupColor, ReadsHexRgbNamesAndNumbers) {
    struct Case {
        const char* Text;
        TColor Expected;
    };
    // Three hex digits are doubled, so "#F00" reads as "#FF0000", and blanks between hex digits
    // are skipped. A single number inside rgb() fills all three channels, giving 0x808080 for 128,
    // but a bare "128" is the colour number itself. Two channels, a channel outside 0 to 255, or a
    // blank after a comma yield clNone.
    for (const Case c : {Case{"#F00", 0x0000FF}, Case{"#FF0000", 0x0000FF}, Case{"#ff0000", 0x0000FF},
                         Case{"# 12 34 56", 0x563412}, Case{"$0000FF", 0x0000FF}, Case{"rgb(0,0,255)", 0xFF0000},
                         Case{"0 0 255", 0xFF0000}, Case{"rgb(128)", 0x808080}, Case{"RGB(1,2,3)", 0x030201},
                         Case{"128", 128}, Case{"clRed", vcl::clRed}, Case{"clBtnFace", vcl::clBtnFace},
                         Case{"rgb(0, 0, 255)", vcl::clNone}, Case{"rgb(300,0,0)", vcl::clNone},
                         Case{"rgb(1,2)", vcl::clNone}, Case{"#FF00", vcl::clNone}, Case{"#GG0000", vcl::clNone},
                         Case{"", vcl::clNone}, Case{"red", vcl::clNone}, Case{"rgb(-1,0,0)", vcl::clNone}})
        EXPECT_EQ(ParseMarkupColor(QString::fromUtf8(c.Text)), c.Expected) << c.Text;
}

// The search runs backwards from the closing tag and stops at the opening one, so the "x " before
// the link is not collected. The bold and image tags in between add nothing, and the blank before
// </a> is kept.
TEST(LinkText, CollectsWordsAndBlanksBackToTheLinkStart) {
    TListToken l;
    Tokenize(QStringLiteral("x <a:t>Read <b>more</b><img:1> </a>"), l);
    // The closing </a> is the last token of this text. The kind is asserted first because the
    // collection is meant to start from a link token.
    const int end = l.Count() - 1;
    ASSERT_EQ(l.Item(end)->Kind, ttLink);
    EXPECT_EQ(l.GetLinkText(end), QStringLiteral("Read more "));
}

TEST(Tokenizer, RandomTextIsFullyAccountedFor) {
    // Any text tokenizes without trouble, and every character ends up in at most one token.
    std::mt19937 rng(7);
    // The array ends with the literal's terminating zero, which the index below leaves out by
    // taking the size less one. The characters favour tags, entities and line breaks, and the
    // fixed seed repeats the same texts on every run.
    const char16_t alphabet[] = u"<>/\\:ab &;#\r\nBIR1-";
    for (int round = 0; round < 200; ++round) {
        String text;
        const int n = int(rng() % 300);
        for (int i = 0; i < n; ++i) text += QChar(alphabet[rng() % (std::size(alphabet) - 1)]);
        TListToken l;
        Tokenize(text, l);
        // The text's length alone is not a sufficient bound, because a CR LF pair can stand as the
        // longer text <BR>, as the <fn:a...> case above shows. Each pair is therefore allowed
        // three tokens more.
        ASSERT_LE(l.Count(), text.size() + text.count(QStringLiteral("\r\n")) * 3);
    }
}

// ---- layout ----

namespace {

// Shared ground for the layout tests: a label 100 pixels wide in a 10 point font, and one result
// object that Run fills again. Many expected positions below are worked out from that width of
// 100.
class Layout : public ::testing::Test {
protected:
    // The bitmap serves only as a surface to measure text on. The line width comes from Lb.Width,
    // so 10 by 10 pixels are enough.
    void SetUp() override {
        Bmp = components_test::Paper(10, 10);
        Lb.Font->SetName(QStringLiteral("DejaVu Sans"));
        Lb.Font->SetSize(10);
        Lb.Width = 100;
    }
    // Settings changed on Lb before this call take effect in it. Pieces belong to Out, so fetch
    // them again with Word after another Run instead of keeping earlier pointers.
    void Run(const char* Text) {
        Lb.Text = QString::fromUtf8(Text);
        RebuildLayout(Lb, Bmp->Canvas(), Out);
    }
    // Width and height of a text in the label's font.
    vcl::TSize Measure(const char* Text, int Size = 10) {
        // The size is changed on a copy, so the label's own font keeps its size for the next Run.
        // The canvas font, however, is left at the measured one.
        vcl::TFont f;
        f.Assign(Lb.Font.get());
        f.SetSize(Size);
        Bmp->Canvas()->Font()->Assign(&f);
        return Bmp->Canvas()->TextExtent(QString::fromUtf8(Text));
    }
    // Gives the first piece in layout order whose text matches exactly, or nullptr if there is
    // none. A word that occurs twice in the markup can be looked up only at its first place.
    const THqHWord* Word(const char* Text) const {
        for (const auto& w : Out.LWords)
            if (w->Text == QString::fromUtf8(Text)) return w.get();
        return nullptr;
    }

    std::unique_ptr<vcl::TBitmap> Bmp;
    THqHLayoutSettings Lb;
    THqHLayout Out;
};

} // namespace

TEST_F(Layout, EmptyTextHasNoPiecesAndNoSize) {
    Lb.InternalMargins.Enabled = true;
    Run("");
    EXPECT_TRUE(Out.LWords.empty());
    // The width is nothing but margins, 8 on each side by default. The height stays 0, so no
    // margin is counted there.
    EXPECT_EQ(Out.TextWidth, 16);
    EXPECT_EQ(Out.TextHeight, 0);
    EXPECT_EQ(Out.Lines, 0);
}

TEST_F(Layout, BreaksMakeLinesAsHighAsTheirTallestPiece) {
    Run("a<fs:20>B</fs><br><br>b");
    // The first line is as high as its size 20 letter, not the small one beside it. The second
    // line holds nothing and takes the height of a blank in the label's font, so "b" starts at the
    // sum of the two.
    const int blank = Measure(" ").cy, tall = Measure("B", 20).cy, small = Measure("b").cy;
    ASSERT_NE(Word("b"), nullptr);
    EXPECT_EQ(Word("b")->Rect.Top, tall + blank);
    EXPECT_EQ(Out.TextHeight, tall + blank + small);
    EXPECT_EQ(Out.Lines, 3);
}

TEST_F(Layout, AnExtraClosingTagKeepsTheStartingStyle) {
    // The second </b> finds no open tag to undo. It must leave the starting style in place for "y"
    // instead of taking one style too many off.
    Run("<b>x</b></b>y");
    EXPECT_TRUE(Word("x")->Font->Style().Contains(vcl::fsBold));
    EXPECT_FALSE(Word("y")->Font->Style().Contains(vcl::fsBold));
}

TEST_F(Layout, WrapsBeforeTheFirstWordThatPassesTheRightEdgeAndDropsTheBlank) {
    Run("aaaa bbbb cccc dddd eeee ffff gggg hhhh");
    int lines = 0;
    for (const auto& w : Out.LWords) {
        EXPECT_LE(w->Rect.Right, 100) << w->Text.toStdString();
        // A left edge of 0 marks the start of a line, since the text is left-aligned and has no
        // margins here.
        if (w->Rect.Left == 0) {
            ++lines;
            EXPECT_FALSE(w->Space) << "a line starts with a blank";
        }
    }
    // Without this check a text that fitted on one line would pass the blank checks without
    // testing any wrap.
    EXPECT_GT(lines, 1);
    // Pieces are stored in reading order, so the one before a line start is the last piece of the
    // line above.
    for (size_t i = 1; i < Out.LWords.size(); ++i)
        if (Out.LWords[i]->Rect.Left == 0) {
            EXPECT_FALSE(Out.LWords[i - 1]->Space) << "a line ends with a blank";
        }
}

// Text in the item starts at 20 pixels or beyond, and wrapped lines return to 20 rather than to 0.
// The <br> ends the item, which is why "next" is left out of the loop and expected back at 0.
TEST_F(Layout, ListItemsHangTheirWrappedLines) {
    Run("<li>one two three four five six seven eight<br>next");
    int wrappedAtMargin = 0;
    for (const auto& w : Out.LWords)
        if (w->TagID == tagText && w->Text != QStringLiteral("next")) {
            EXPECT_GE(w->Rect.Left, 20) << w->Text.toStdString();
            if (w->Rect.Left == 20) ++wrappedAtMargin;
        }
    EXPECT_GE(wrappedAtMargin, 2); // the first line and at least one wrapped line
    EXPECT_EQ(Word("next")->Rect.Left, 0);
    EXPECT_EQ(Out.LWords.front()->TagID, tagListItem);
}

TEST_F(Layout, RightAlignedTextEndsAtTheTabStop) {
    // The tab stop at 150 would lie outside the usual width of 100. With 300 the test also tells
    // the tab stop from the label's right edge, where right-aligned text would otherwise end.
    Lb.Width = 300;
    Run("<r>Total:</r><t:150>9");
    EXPECT_EQ(Word("Total:")->Rect.Right, 150);
    EXPECT_EQ(Word("9")->Rect.Left, 150);
}

TEST_F(Layout, CentredTextMovesByHalfTheFreeSpace) {
    Run("<c>Title</c>");
    // The free space is halved with integer division, so an odd pixel stays on the right: a title
    // 31 wide starts at 69 / 2 = 34.
    const int w = Measure("Title").cx;
    EXPECT_EQ(Word("Title")->Rect.Left, (100 - w) / 2);
}

TEST_F(Layout, RulesSpanTheAreaOrEndBeforeItsEdge) {
    // One rule of each form: no value reaches the full width of 100, a negative value counts back
    // from the right edge to 90, and a positive one is the width itself, 40.
    Run("<hr>x<br><hr:-10><br><hr:40>");
    std::vector<const THqHWord*> rules;
    for (const auto& w : Out.LWords)
        if (w->TagID == tagHorizontalLine) rules.push_back(w.get());
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0]->Rect.Left, 0);
    EXPECT_EQ(rules[0]->Rect.Right, 100);
    EXPECT_EQ(rules[1]->Rect.Right, 90);
    EXPECT_EQ(rules[2]->Rect.Right, 40);
    EXPECT_EQ(Word("x")->Rect.Left, 0); // a rule takes no room on its line
    Lb.InternalMargins.Enabled = true;
    Lb.InternalMargins.Right = 5;
    Run("<hr:-10>");
    // With a left margin of 8 and a right one of 5, 87 of the 100 pixels remain. The rule's
    // expected end works out to 80.
    EXPECT_EQ(Out.LWords.front()->Rect.Right, 87 - 10 + 8 - 5); // the area is 87 wide
}

// 2147483647 is the largest int, so adding even a margin or a word's width to it unchecked would
// overflow, which is undefined behaviour for signed numbers. The margins are switched on to bring
// such an addition into play.
TEST_F(Layout, HugeTagValuesGiveOrderedRectanglesAndNoOverflow) {
    Lb.InternalMargins.Enabled = true;
    const char* texts[] = {"<t:2147483647>x y z", "<tf:2147483647>x<br>y", "<hr:2147483647><hr:-2147483647>x",
                           "<fs:2147483647>x<br>y", "<li><t:2147483647>x"};
    for (const char* text : texts) {
        Run(text);
        for (const auto& w : Out.LWords)
            if (w->TagID == tagText) {
                // Only text pieces are held to ordered edges; the rules with extreme values are
                // passed over.
                EXPECT_LE(w->Rect.Left, w->Rect.Right) << text;
                EXPECT_LE(w->Rect.Top, w->Rect.Bottom) << text;
            }
        EXPECT_GE(Out.TextHeight, 0) << text;
    }
    Lb.InternalMargins.Enabled = false;
    Lb.AutoWidth = true; // no edge to wrap at
    Run("<t:2147483647>x");
    // The limit is a loose one on purpose of the check: it asks for a far position without tying
    // the test to the exact largest value.
    EXPECT_GT(Word("x")->Rect.Left, 1000000); // far right, still to the right of the start
    EXPECT_GE(Out.TextWidth, Word("x")->Rect.Left);
    // Pictures after a far tab each reach back to the line's start; aligning the line sums them.
    std::string pictures = "<r><t:2147483647>";
    for (int i = 0; i < 8; ++i) pictures += "<img:a>";
    // The joined string is a temporary that lives until the call returns, which is long enough
    // because Run converts it to a QString first.
    Run((pictures + "x<br>").c_str());
    EXPECT_GT(Word("x")->Rect.Left, 1000000);
    EXPECT_LE(Word("x")->Rect.Left, Word("x")->Rect.Right);
    Lb.AutoWidth = false;
    Run("<t:40>x<hr:60>");                    // in range: as given
    EXPECT_EQ(Word("x")->Rect.Left, 40);
    EXPECT_EQ(Out.LWords.back()->Rect.Right, 60);
}

TEST_F(Layout, LinksCarryTheirIndexAndCollectTheirText) {
    Run("<a:x>Read <b>more</b></a> after");
    ASSERT_EQ(Out.LLinkData.size(), 1u);
    EXPECT_EQ(Out.LLinkData[0]->Target, QStringLiteral("x"));
    EXPECT_EQ(Out.LLinkData[0]->Text, QStringLiteral("Read more"));
    // LinkID is the zero-based index into LLinkData, and -1 stands for no link. The blank found
    // here is the first one, inside the link; the blank after </a> has the same text but comes
    // later.
    for (const char* w : {"Read", " ", "more"}) EXPECT_EQ(Word(w)->LinkID, 0) << w;
    EXPECT_EQ(Word("after")->LinkID, -1);
    EXPECT_FALSE(Word("after")->Link);

    // Links do not nest as pairs: the first </a> ends the link opened last, number 1, which
    // receives "two". The second </a> gives link 0 no text, and "three" lies outside both.
    Run("<a:1>one <a:2>two</a></a>three");
    ASSERT_EQ(Out.LLinkData.size(), 2u);
    EXPECT_TRUE(Out.LLinkData[0]->Text.isEmpty()); // closed before it was closed: left empty
    EXPECT_EQ(Out.LLinkData[1]->Text, QStringLiteral("two"));
    EXPECT_EQ(Word("three")->LinkID, -1);
}

TEST_F(Layout, ImageMarkersTakeNoRoom) {
    Run("a<img:1>b");
    // The marker sits between the letters as a piece of its own but has no width, so "b" begins
    // exactly where "a" ends.
    EXPECT_EQ(Word("b")->Rect.Left, Word("a")->Rect.Right);
    EXPECT_EQ(Out.LWords[1]->TagID, tagImage);
}

TEST_F(Layout, RandomMarkupLaysOutOnePiecePerTokenAtMost) {
    // Tags of every kind thrown together in any order and balance: the pass stays within the text,
    // places at most one piece per token and keeps every piece's group and link index valid.
    std::mt19937 rng(5);
    // The entry "<li2:-" has no closing bracket, so whatever is drawn after it runs into the tag.
    // Closing tags also appear without an opening one, which puts the handling of unbalanced
    // styles to work.
    const char* parts[] = {"<b>", "</b>", "<sub>", "</sup>", "<sup>", "<h1>", "</h1>", "<h3>", "<li>", "<li2:-", "<t:30>",
                           "<tf:60>", "<r>", "<c>", "</c>", "<hr:-5>", "<a:x>", "</a>", "<fs:14>", "</fs>", "<img:1>",
                           "<lc:#F00>", "<ln>", "<bbc:1,2,3>", "<br>", " ", "word", "&amp;", "/", "<", ">", "longerword"};
    for (int round = 0; round < 50; ++round) {
        std::string text;
        const int n = int(rng() % 120);
        for (int i = 0; i < n; ++i) text += parts[rng() % std::size(parts)];
        Run(text.c_str());
        TListToken l;
        Tokenize(Lb.Text, l);
        // The token count is taken from the same text as the layout. Pieces can be fewer, since
        // style tags and dropped blanks place nothing.
        ASSERT_LE(Out.LWords.size(), size_t(l.Count())) << text;
        for (const auto& w : Out.LWords) {
            ASSERT_GE(w->Group, 0);
            // The size is cast to int because LinkID may be -1. Compared as unsigned, -1 would
            // turn into a huge number and the check would fail.
            ASSERT_LT(w->LinkID, int(Out.LLinkData.size()));
        }
        ASSERT_GE(Out.TextHeight, 0) << text;
    }
}

TEST_F(Layout, SubscriptShrinksTheRunOnceAndClosingRestoresTheSize) {
    // Three words in one subscript show that the size is reduced per tag and not per word: all are
    // 8, not 8, 6 and 4. The second <sub> starts from the restored 10 and also arrives at 8,
    // although it is left open.
    Run("a<sub>b c d</sub>e<sub>f");
    EXPECT_EQ(Word("a")->Font->Size(), 10);
    for (const char* w : {"b", "c", "d", "f"}) EXPECT_EQ(Word(w)->Font->Size(), 8) << w; // size 10: less 2
    EXPECT_EQ(Word("e")->Font->Size(), 10);
    // Size 10 has no table offset; half the height of "1" in the smaller font moves the piece down.
    EXPECT_EQ(Word("b")->Rect.Bottom - Word("b")->Rect.Top, Measure("b", 8).cy + Measure("1", 8).cy / 2);
}
