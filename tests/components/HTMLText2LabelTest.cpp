// tests/components/HTMLText2LabelTest.cpp: the mark-up label as a control: sizing, alignment, painting
// of borders and images, link hover and clicks, and the PNG collection it takes images from.
#include "components/HTMLText2.h"

#include "ShellRecorder.h"
#include "rtl/Files.h"
#include "tests/support/TempDir.h"
#include "tests/support/windows/FormHarness.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

using namespace components;
using components_test::ShellRecorder;
using testing_support::FormHarness;

namespace {

// Fixes the geometry that the pixel checks below rely on: the label is 400 x 200, so its last
// column is 399 and its last row 199. Form and label are both white, which lets a test take a
// pixel of another colour as something the label painted. The form is the label's owner and frees
// it.
class MarkupForm : public vcl::TForm {
public:
    explicit MarkupForm(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
        SetBounds(0, 0, 500, 300);
        SetColor(vcl::clWhite);
        label = new THqHTMLText2(this);
        label->SetParent(this);
        label->SetBounds(10, 10, 400, 200);
        label->SetColor(vcl::clWhite);
    }
    THqHTMLText2* label;
};

// Builds an opaque 8-bit RGB image in one colour, owned by the caller. Tests read it back as
// 0xBBGGRR, so SolidPng(6, 4, 255, 0, 0) shows up as 0x0000FF.
std::unique_ptr<vcl::TPngImage> SolidPng(int W, int H, uint8_t R, uint8_t G, uint8_t B) {
    auto png = std::make_unique<vcl::TPngImage>();
    png->CreateBlank(vcl::COLOR_RGB, 8, W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // A pixel takes three bytes in the scanline, blue first.
            uint8_t* px = png->Scanline(y) + 3 * x;
            px[0] = B, px[1] = G, px[2] = R;
        }
    return png;
}

class MarkupLabel : public ::testing::Test {
protected:
    void SetUp() override {
        form = H.Show<MarkupForm>();
        label = form->label;
    }
    // A pixel of the label as 0xBBGGRR, read from the form.
    vcl::TColor At(int X, int Y) {
        // The form's pixels are addressed in form coordinates, so the label's position is added.
        // QRgb keeps red in the high colour byte and TColor in the low one, so the channels are
        // repacked and alpha is dropped.
        const QRgb rgb = H.App().Pixel(form->Handle(), label->Left() + X, label->Top() + Y);
        return vcl::TColor(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16);
    }
    // Rows of the label holding a pixel that is not the background.
    std::pair<int, int> InkRows() {
        // Pending paints have to be carried out before pixels are read. The result is {-1, -1}
        // when nothing was painted, which the image tests use as their sign of an empty label.
        H.Pump();
        int first = -1, last = -1;
        for (int y = 0; y < label->Height(); ++y)
            for (int x = 0; x < label->Width(); ++x)
                if (At(x, y) != vcl::clWhite) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
        return {first, last};
    }
    // Finds the first piece whose text matches exactly, or nullptr. The piece belongs to the
    // label, so the pointer is good only as long as the label keeps it; tests that change the text
    // or font look the word up again.
    const THqHWord* Word(const char* Text) const {
        for (const auto& w : label->Words())
            if (w->Text == QString::fromUtf8(Text)) return w.get();
        return nullptr;
    }
    // The middle of a laid-out word, in the label's client coordinates.
    POINT Over(const char* Text, int Dx = 0) const {
        const THqHWord* w = Word(Text);
        EXPECT_NE(w, nullptr) << Text;
        return POINT{(w->Rect.Left + w->Rect.Right) / 2 + Dx, (w->Rect.Top + w->Rect.Bottom) / 2};
    }
    // The second that passes after the click keeps two clicks in a row from counting as a double
    // click. Inside this body the parameter At hides the pixel reader of the same name.
    void Click(POINT At) {
        H.Click(label, At);
        H.Advance(std::chrono::milliseconds(1000));
    }

    FormHarness H;
    ShellRecorder shell;
    MarkupForm* form = nullptr;
    THqHTMLText2* label = nullptr;
};

} // namespace

// Link ids count from 0 in text order. The handlers append to one list, so the test checks the
// order of the events as well as their number.
TEST_F(MarkupLabel, HoverEntersTheLinkUnderTheMouseAndLeavesOnlyToNoLink) {
    label->SetCursor(vcl::crCross);  // from outside: restored when the mouse leaves a link
    label->SetText(QStringLiteral("plain <a:one>first</a> <a:two>second link</a>"));
    std::vector<std::string> events;
    label->OnLinkEnter = [&](rtl::TObject*, int32_t Id, THqHLinkData* Data) {
        events.push_back("enter " + std::to_string(Id) + " " + Data->Target.toStdString());
    };
    label->OnLinkLeave = [&](rtl::TObject*, int32_t Id, THqHLinkData*) { events.push_back("leave " + std::to_string(Id)); };

    H.MoveTo(label, Over("plain"));
    EXPECT_TRUE(events.empty());
    H.MoveTo(label, Over("first"));
    EXPECT_EQ(label->Cursor(), vcl::crHandPoint);
    H.MoveTo(label, Over("second"));
    H.Pump();
    H.App().SaveScreenshot(form->Handle(), QStringLiteral("markup-label-hover.png"));
    // Every piece of the hovered link switches together.
    EXPECT_TRUE(Word("second")->Hover);
    EXPECT_TRUE(Word("link")->Hover);
    EXPECT_FALSE(Word("first")->Hover);
    H.MoveTo(label, Over("plain"));
    // Going straight from the first link to the second reports no "leave 0"; a leave comes when
    // the mouse reaches a place without a link.
    EXPECT_EQ(events, (std::vector<std::string>{"enter 0 one", "enter 1 two", "leave 1"}));
    EXPECT_EQ(label->Cursor(), vcl::crCross);
    EXPECT_EQ(label->SelectedLinkID(), -1);

    // Leaving the control counts as a move to nowhere.
    H.MoveTo(label, Over("first"));
    // The mouse is over "first" at this point, so the last event has to be a leave for id 0 even
    // though no other word was reached.
    H.MouseOut();
    EXPECT_EQ(events.back(), "leave 0");
    EXPECT_FALSE(label->IsLinkHover());
}

TEST_F(MarkupLabel, HoveredLinksTakeTheHoverStyle) {
    label->SetText(QStringLiteral("<a:x>WWWW</a>"));
    label->StyleLinkHover()->SetBackColor(0x00FF00);
    H.Pump();
    const POINT p = Over("WWWW");
    // The same piece is read before and after the hover, so the test also counts on hovering to
    // restyle the pieces without rebuilding them.
    const THqHWord* w = Word("WWWW");
    // One pixel inside the corner of the word's rectangle shows its background, which takes the
    // hover colour only once the mouse is over the link.
    EXPECT_NE(At(w->Rect.Left + 1, w->Rect.Top + 1), 0x00FF00);
    H.MoveTo(label, p);
    H.Pump();
    EXPECT_EQ(At(w->Rect.Left + 1, w->Rect.Top + 1), 0x00FF00);
}

// Covers three ways a click on a link can end: opened by the label, taken by a handler, or ignored
// because automatic opening is off. OnClick runs in addition to the link handling.
TEST_F(MarkupLabel, AClickOpensTheLinkUnlessAHandlerTookIt) {
    label->SetText(QStringLiteral("outside <a:https://tunewright.example/>site</a>"));
    int clicks = 0;
    label->OnClick = [&](rtl::TObject*) { ++clicks; };
    Click(Over("site"));
    EXPECT_EQ(shell.Launched(), QStringList({"https://tunewright.example/"}));
    EXPECT_EQ(clicks, 1);

    int handled = 0;
    label->OnLinkClick = [&](rtl::TObject*, int32_t Id, THqHLinkData* Data, bool& Handled) {
        EXPECT_EQ(Id, 0);
        EXPECT_EQ(Data->Text, "site");
        // Setting this flag is what keeps the label from opening the target, so the list of
        // launches stays at one entry.
        Handled = true;
        ++handled;
    };
    Click(Over("site"));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(shell.Launched().size(), 1);
    Click(Over("outside"));
    EXPECT_EQ(handled, 1);
    // The three are the opened link, the handled link and the plain word: OnClick fires whether or
    // not a link was hit or handled.
    EXPECT_EQ(clicks, 3);

    label->OnLinkClick = nullptr;
    // With no handler and automatic opening off, a click on the link launches nothing further.
    label->SetAutoOpenLink(false);
    Click(Over("site"));
    EXPECT_EQ(shell.Launched().size(), 1);
}

TEST_F(MarkupLabel, AClickAfterARebuildDroppedTheHoveredLinkOpensNothing) {
    label->SetText(QStringLiteral("<a:https://tunewright.example/>site</a>"));
    // The text has a single link with id 0, so 1 is just past the end and -1 is the value that
    // stands for no link.
    EXPECT_EQ(label->GetLinkData(1), nullptr);
    EXPECT_EQ(label->GetLinkData(-1), nullptr);
    const POINT p = Over("site");
    H.MoveTo(label, p);
    ASSERT_TRUE(label->IsLinkHover());
    // Replacing the text while the mouse rests on the link removes the link that the hover state
    // referred to.
    label->SetText(QStringLiteral("no links now"));
    int clicks = 0;
    label->OnClick = [&](rtl::TObject*) { ++clicks; };
    // Click is called on the control directly, so no mouse move can refresh the hover state first.
    // The click must still reach OnClick without using the dropped link.
    label->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(shell.Launched().isEmpty());
}

TEST_F(MarkupLabel, InternalMarginsShiftTheTextAndTheHitTest) {
    label->SetText(QStringLiteral("<a:x>link</a>"));
    const THqHWord* w = Word("link");
    const int right = w->Rect.Right;
    label->InternalMargins()->SetEnabled(true);
    H.Pump();
    // The pieces keep their text-area coordinates; the mouse is tested 8 pixels further left.
    H.MoveTo(label, POINT{right + 8 - 1, 5});
    EXPECT_TRUE(label->IsLinkHover());
    H.MoveTo(label, POINT{4, 5});
    EXPECT_FALSE(label->IsLinkHover());
    EXPECT_EQ(InkRows().first >= 0, true);
    // The margin's eight columns must stay background, so text drawn without the shift would fail
    // here.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(At(x, y), vcl::clWhite) << x << "," << y;
}

// The height is checked first with a free width, then the width with a limit of 100, where the
// long text has to wrap. In both cases the control ends up exactly as large as the text it
// measured.
TEST_F(MarkupLabel, AutomaticSizeFollowsTheText) {
    label->SetAutoHeight(true);
    label->SetText(QStringLiteral("one"));
    const int oneLine = label->Height();
    EXPECT_EQ(oneLine, label->TextHeight());
    label->SetText(QStringLiteral("one<br>two<br>three"));
    EXPECT_EQ(label->Height(), label->TextHeight());
    EXPECT_EQ(label->Lines(), 3);
    EXPECT_GT(label->Height(), 2 * oneLine);

    label->SetMaxWidth(100);
    label->SetAutoWidth(true);
    label->SetText(QStringLiteral("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii"));
    EXPECT_LE(label->Width(), 100);
    EXPECT_EQ(label->Width(), label->TextWidth());
    // Wrapping must keep the pieces themselves within the limit, not just the control's outer
    // width.
    for (const auto& w : label->Words()) EXPECT_LE(w->Rect.Right, 100);
    EXPECT_GT(label->Lines(), 1);
}

// Glyphs start somewhere below the top of the text block, so the test compares how far the first
// inked row moves rather than where it is.
TEST_F(MarkupLabel, VerticalAlignmentPlacesTheTextBlock) {
    label->SetText(QStringLiteral("<b>Tunewright</b>"));
    const auto top = InkRows();
    label->SetVerticalAlignment(vaCenter);
    const auto centre = InkRows();
    // The two halves are rounded down separately. For a text height of 15 this gives 100 - 7 = 93,
    // while (200 - 15) / 2 would give 92.
    const int shift = 200 / 2 - label->TextHeight() / 2;
    EXPECT_EQ(centre.first, top.first + shift);
    label->SetVerticalAlignment(vaBottom);
    EXPECT_EQ(InkRows().first, top.first + 200 - label->TextHeight());
    // Higher than the control: from the top.
    label->SetHeight(5);
    H.Pump();
    EXPECT_EQ(InkRows().first, top.first);
}

TEST_F(MarkupLabel, BorderDrawsOneRingPerPenPixel) {
    label->Border()->Pen()->SetColor(0x0000FF);
    label->Border()->Pen()->SetWidth(3);
    label->Border()->SetVisible(true);
    H.Pump();
    // With a width of 3 the rings cover columns 0 to 2 and 397 to 399 and rows up from 199.
    // Columns 3 and 396 are the first ones inside and must be white.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(At(i, 100), 0x0000FF) << i;
        EXPECT_EQ(At(399 - i, 100), 0x0000FF) << i;
        EXPECT_EQ(At(200, 199 - i), 0x0000FF) << i;
    }
    EXPECT_EQ(At(3, 100), vcl::clWhite);
    EXPECT_EQ(At(396, 100), vcl::clWhite);
}

TEST_F(MarkupLabel, ImagesComeFromTheCollectionOrAFileAndAMissingOneDrawsNothing) {
    label->SetText(QStringLiteral("<img:0>"));
    H.Pump();
    EXPECT_EQ(InkRows().first, -1);  // no collection: nothing, and nothing breaks

    // The collection is a local of this test while the label lives on until the fixture is torn
    // down, so the label has to let go of it before the test ends.
    THqPngCollection pngs(form);
    auto red = SolidPng(6, 4, 255, 0, 0);
    EXPECT_EQ(pngs.AddPngImage(red.get()), 0);
    label->SetPngCollection(&pngs);
    label->Invalidate();
    H.Pump();
    EXPECT_EQ(At(0, 0), 0x0000FF);
    // The image is 6 x 4 and drawn unscaled at the origin: (5, 3) is its last pixel and (6, 0) the
    // first one beside it.
    EXPECT_EQ(At(5, 3), 0x0000FF);
    EXPECT_EQ(At(6, 0), vcl::clWhite);

    // An index outside the collection and a file that is not there both draw nothing.
    label->SetText(QStringLiteral("<img:5><img:/nonexistent/a.png>"));
    EXPECT_EQ(InkRows().first, -1);
    label->SetPngCollection(nullptr);
}

// No messages are pumped between the font change and the second measurement, so the new layout
// must be in place when SetSize returns. The word is looked up again because a new layout may
// replace the pieces.
TEST_F(MarkupLabel, HeaderFontChangesRelayAtOnce) {
    label->SetText(QStringLiteral("<h1>Title</h1>"));
    const int before = Word("Title")->Rect.Height();
    label->TagH1Params()->Font()->SetSize(30);
    EXPECT_GT(Word("Title")->Rect.Height(), before);
}

TEST_F(MarkupLabel, PaintsBandsLinesRulesAndBullets) {
    label->SetText(QStringLiteral("<lc:clRed>band<br><ln:clBlue>lined<br><hr><br><li>item<br><bbc:clLime>rest"));
    H.Pump();
    // Markers such as bands, rules and bullets are pieces of their own in the word list, found
    // here by tag id; the first one wins.
    auto piece = [&](int TagID) -> const THqHWord* {
        for (const auto& w : label->Words())
            if (w->TagID == TagID) return w.get();
        return nullptr;
    };
    const THqHWord* band = piece(tagLineColor);
    ASSERT_NE(band, nullptr);
    // Column 390 lies far to the right of the short texts, so a colour found there comes from the
    // marker and not from a glyph.
    EXPECT_EQ(At(390, band->Rect.Top), 0x0000FF);              // to the area's right edge
    EXPECT_EQ(At(390, band->Rect.Bottom - 1), 0x0000FF);
    const THqHWord* line = piece(tagLine);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(At(390, line->Rect.Top), 0xFF0000);
    EXPECT_EQ(At(390, line->Rect.Top + 1), vcl::clWhite);     // one pixel high
    const THqHWord* rule = piece(tagHorizontalLine);
    ASSERT_NE(rule, nullptr);
    // The rule is drawn on the middle row of its piece. At the default height the row above stays
    // white; at a height of 3 the rows ruleRow - 1 to ruleRow + 1 are covered.
    const int ruleRow = rule->Rect.Top + rule->Rect.Height() / 2;
    EXPECT_NE(At(200, ruleRow), vcl::clWhite);
    EXPECT_EQ(At(200, ruleRow - 1), vcl::clWhite);
    label->TagHRParams()->SetLineHeight(3);                     // three rows centred on the rule
    H.Pump();
    EXPECT_NE(At(200, ruleRow - 1), vcl::clWhite);
    EXPECT_NE(At(200, ruleRow + 1), vcl::clWhite);
    // The bullet ends Spacing pixels left of the item's margin.
    const THqHWord* bullet = piece(tagListItem);
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->Rect.Left, 20);
    int inkRight = -1;
    // Columns are scanned from left to right, so the last one assigned is the rightmost with ink.
    // It must fall in 10 to 14, clear of the item text that begins at 20.
    for (int x = 0; x < 20; ++x)
        for (int y = bullet->Rect.Top; y < bullet->Rect.Bottom; ++y)
            if (At(x, y) != vcl::clWhite) inkRight = x;
    EXPECT_GE(inkRight, 10);
    EXPECT_LT(inkRight, 15);
    // The body colour from its line down, under the rest.
    const THqHWord* body = piece(tagBodyBackground);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(At(390, body->Rect.Top), 0x00FF00);
    // Row 199 is the label's last, so the body colour fills the area below the text too, while the
    // row above its start keeps the label's own colour.
    EXPECT_EQ(At(390, 199), 0x00FF00);
    EXPECT_EQ(At(390, body->Rect.Top - 1), vcl::clWhite);
    H.App().SaveScreenshot(form->Handle(), QStringLiteral("markup-label-markers.png"));
}

TEST_F(MarkupLabel, AnImageFileIsLoadedByItsPath) {
    testing_support::TempDir dir;
    auto blue = SolidPng(5, 5, 0, 0, 255);
    // The space in the file name shows that the tag's value runs on to the closing '>' and is not
    // cut at a blank.
    const QString path = dir.QFile(QStringLiteral("blue one.png"));
    blue->SaveToFile(path);
    label->SetText(QStringLiteral("<img:") + path + u'>');
    H.Pump();
    EXPECT_EQ(At(0, 0), 0xFF0000);
    EXPECT_EQ(At(4, 4), 0xFF0000);
    EXPECT_EQ(At(5, 0), vcl::clWhite);
    // A file that is not a PNG draws nothing.
    const QString bad = dir.Write(QStringLiteral("bad.png"), "not a picture");
    label->SetText(QStringLiteral("<img:") + bad + u'>');
    EXPECT_EQ(InkRows().first, -1);
}

// The text file and the pictures of a folder whose name is not UTF-8 (Latin-1 here) are reached by their
// names' bytes: the text saved and read back, a picture drawn from its path and added to the collection.
TEST_F(MarkupLabel, FilesInAFolderWhoseNameIsNotUtf8) {
    testing_support::TempDir dir;
    // The byte 0xE9 is é in Latin-1 but an incomplete sequence in UTF-8. The folder is made with
    // mkdir from raw bytes, and FromNative supplies a string form that the file routines must turn
    // back into those same bytes.
    const QByteArray folder = QFile::encodeName(dir.QPath()) + "/caf\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QString odd = rtl::FromNative(folder);
    label->SetText(QStringLiteral("<b>Größe</b>"));
    EXPECT_NO_THROW(label->SaveToFile(odd + QStringLiteral("/text.htm")));
    // Emptying the text first means that the comparison below can succeed only if the file was
    // really read.
    label->SetText(QString());
    EXPECT_NO_THROW(label->LoadFromFile(odd + QStringLiteral("/text.htm")));
    EXPECT_EQ(label->Text(), QStringLiteral("<b>Größe</b>"));

    SolidPng(5, 5, 0, 0, 255)->SaveToFile(odd + QStringLiteral("/blue.png"));
    label->SetText(QStringLiteral("<img:") + odd + QStringLiteral("/blue.png>"));
    H.Pump();
    EXPECT_EQ(At(4, 4), 0xFF0000);
    THqPngCollection pngs(form);
    label->SetPngCollection(&pngs);
    EXPECT_EQ(label->AddPngImageFromFile(odd + QStringLiteral("/blue.png")), 0);
    // An image added from a file is named after the file without folder or extension.
    EXPECT_EQ(pngs.PngIndex(QStringLiteral("blue")), 0);
    label->SetPngCollection(nullptr);
}

TEST_F(MarkupLabel, ARightClickOnALinkReachesItsHandler) {
    label->SetText(QStringLiteral("<a:x>link</a> plain"));
    int right = 0;
    // The right button has its own handler. The second click, on plain text, must not reach it,
    // and neither click may open the link.
    label->OnLinkRightClick = [&](rtl::TObject*, int32_t Id, THqHLinkData*, bool&) {
        EXPECT_EQ(Id, 0);
        ++right;
    };
    H.Click(label, Over("link"), TW_BUTTON_RIGHT);
    EXPECT_EQ(right, 1);
    H.Click(label, Over("plain"), TW_BUTTON_RIGHT);
    EXPECT_EQ(right, 1);
    EXPECT_TRUE(shell.Launched().isEmpty());
}

// Values out of range are pulled to the nearest limit and not refused: line spacing is held
// between -5 and 10, and word spacing at no more than 5.
TEST_F(MarkupLabel, SpacingsStayInTheirRanges) {
    label->SetExtraLineSpacing(20);
    EXPECT_EQ(label->ExtraLineSpacing(), 10);
    label->SetExtraLineSpacing(-9);
    EXPECT_EQ(label->ExtraLineSpacing(), -5);
    label->SetExtraWordSpacing(9);
    EXPECT_EQ(label->ExtraWordSpacing(), 5);
}

TEST_F(MarkupLabel, ALabelNarrowerThanItsMarginsPaintsNothingAndKeepsWorking) {
    label->InternalMargins()->SetEnabled(true);
    label->SetText(QStringLiteral("<a:x>link</a> words"));
    // The left margin alone takes 8 of these 10 pixels, which leaves no usable text area. Painting
    // and hit-testing must both cope with that, and widening the label must bring the text back.
    label->SetWidth(10);
    H.Pump();
    EXPECT_EQ(At(5, 5), vcl::clWhite);
    H.MoveTo(label, POINT{5, 5});
    label->SetWidth(300);
    H.Pump();
    EXPECT_GT(label->Words().size(), 0u);
    EXPECT_NE(InkRows().first, -1);
}

TEST(PngCollection, NamesItemsAndAnswersNothingOutsideItsRange) {
    // With no owner given, the collection is freed simply by leaving the test's scope.
    THqPngCollection pngs(nullptr);
    auto png = SolidPng(3, 2, 1, 2, 3);
    pngs.AddPngImage(png.get());
    pngs.AddPngImage(png.get());
    EXPECT_EQ(pngs.Count(), 2);
    // An item added without a name gets "Png_" and its index.
    EXPECT_EQ(pngs.Items()->GetItem(1)->Name(), "Png_1");
    EXPECT_EQ(pngs.Items()->GetItem(1)->Width(), 3);
    EXPECT_EQ(pngs.Items()->GetItem(2), nullptr);
    EXPECT_EQ(pngs.Items()->GetItem(-1), nullptr);
    EXPECT_EQ(pngs.GetPngImage(2), nullptr);

    THqPngCollectionItem* first = pngs.Items()->GetItem(0);
    first->SetTag(7);
    first->SetDescription(QStringLiteral("kept apart"));
    THqPngCollectionItem* second = pngs.Items()->GetItem(1);
    // Assign takes over the name and the tag but leaves the description alone, so the second item
    // ends up with the same name as the first.
    second->Assign(first);
    EXPECT_EQ(second->Name(), "Png_0");
    EXPECT_EQ(second->Tag(), 7);
    EXPECT_EQ(second->Description(), "");
    // A new image resets the tag.
    second->SetPngImage(png.get());
    EXPECT_EQ(second->Tag(), 0);
}

namespace {

// The label's text in and out of files, its picture, and images added to its collection.
TEST_F(MarkupLabel, TextFilesAndPicturesAndImagesAddedToTheCollection) {
    testing_support::TempDir dir;
    label->SetText(QStringLiteral("<b>Größe</b> <i>ok</i>"));
    label->SaveToFile(dir.QFile(QStringLiteral("text.htm")));
    label->SetText(QString());
    label->LoadFromFile(dir.QFile(QStringLiteral("text.htm")));
    EXPECT_EQ(label->Text(), QStringLiteral("<b>Größe</b> <i>ok</i>"));
    // A failed load raises an exception and leaves the current text as it was.
    EXPECT_THROW(label->LoadFromFile(dir.QFile(QStringLiteral("missing.htm"))), rtl::EFOpenError);
    EXPECT_EQ(label->Text(), QStringLiteral("<b>Größe</b> <i>ok</i>"));
    EXPECT_THROW(label->SaveToFile(dir.QFile(QStringLiteral("no/such/folder/text.htm"))), rtl::EFCreateError);

    // Without a collection nothing is added; with one, a copy and a file each take the next index.
    auto red = SolidPng(6, 4, 255, 0, 0);
    EXPECT_EQ(label->AddPngImage(red.get()), -1);
    THqPngCollection pngs(form);
    label->SetPngCollection(&pngs);
    EXPECT_EQ(label->AddPngImage(red.get()), 0);
    EXPECT_EQ(label->AddPngImage(nullptr), -1);
    red->SaveToFile(dir.QFile(QStringLiteral("red.png")));
    // The index continues after the copy added above. The null image in between returned -1 and
    // used up no index.
    EXPECT_EQ(label->AddPngImageFromFile(dir.QFile(QStringLiteral("red.png"))), 1);
    EXPECT_EQ(label->AddPngImageFromFile(dir.QFile(QStringLiteral("gone.png"))), -1);
    EXPECT_EQ(pngs.Count(), 2);

    // The picture is the label as painted: the image from the collection at the top-left.
    label->SetText(QStringLiteral("<img:1>"));
    vcl::TBitmap picture;
    label->SaveToBitmap(&picture);
    EXPECT_EQ(picture.Width(), label->Width());
    EXPECT_EQ(picture.Height(), label->Height());
    EXPECT_EQ(picture.Canvas()->Pixels(2, 2), vcl::clRed);
    EXPECT_EQ(picture.Canvas()->Pixels(20, 20), vcl::clWhite);
    label->SaveToBitmap(nullptr);  // nothing to draw into: nothing happens
    const QString bmp = dir.QFile(QStringLiteral("label.bmp"));
    // Reading the file back into a second bitmap checks what was written, not just that writing
    // raised no error.
    label->SaveToBitmapFile(bmp);
    vcl::TBitmap back;
    back.LoadFromFile(bmp);
    EXPECT_EQ(back.Canvas()->Pixels(2, 2), vcl::clRed);
    EXPECT_THROW(label->SaveToBitmapFile(dir.QFile(QStringLiteral("no/such/folder/label.bmp"))), rtl::EFCreateError);
    label->SetPngCollection(nullptr);
}

TEST(PngCollection, FindsEnablesClearsAndAddsFromFiles) {
    testing_support::TempDir dir;
    THqPngCollection pngs(nullptr);
    auto png = SolidPng(3, 2, 1, 2, 3);
    // After the image come the name, the description, the enabled state and the tag, as the checks
    // below read them back.
    EXPECT_EQ(pngs.AddPngImage(png.get(), QStringLiteral("Play"), QStringLiteral("the play button"), false, 9), 0);
    EXPECT_EQ(pngs.AddPngImage(png.get()), 1);
    EXPECT_EQ(pngs.AddPngImage(nullptr), -1);
    const THqPngCollectionItem* play = pngs.Items()->GetItem(0);
    EXPECT_EQ(play->Description(), "the play button");
    EXPECT_FALSE(play->Enabled());
    EXPECT_EQ(play->Tag(), 9);

    EXPECT_EQ(pngs.PngIndex(QStringLiteral("play")), 0);
    // Names are matched without regard to case unless the second argument is false, so "play" then
    // no longer finds "Play".
    EXPECT_EQ(pngs.PngIndex(QStringLiteral("play"), false), -1);
    EXPECT_EQ(pngs.PngIndex(QStringLiteral("Png_1")), 1);
    EXPECT_EQ(pngs.PngIndex(QStringLiteral("Stop")), -1);
    // The lookup by name returns the very image the collection holds, not a copy, so the pointers
    // are equal.
    EXPECT_EQ(pngs.GetPngImageByName(QStringLiteral("PLAY")), pngs.GetPngImage(0));
    EXPECT_EQ(pngs.GetPngImageByName(QStringLiteral("Stop")), nullptr);
    for (const auto& [index, valid] : std::vector<std::pair<int, bool>>{{-1, false}, {0, true}, {1, true}, {2, false}})
        EXPECT_EQ(pngs.IsValidIndex(index), valid) << index;

    pngs.EnableAll();
    EXPECT_TRUE(pngs.Items()->GetItem(0)->Enabled() && pngs.Items()->GetItem(1)->Enabled());
    pngs.DisableAll();
    EXPECT_FALSE(pngs.Items()->GetItem(0)->Enabled() || pngs.Items()->GetItem(1)->Enabled());
    // The report has one line per item with index, name, size and state, and no line break after
    // the last.
    EXPECT_EQ(pngs.ReportStr(), QStringLiteral("0: Play (3 x 2), disabled\n1: Png_1 (3 x 2), disabled"));

    // The item list: an item inserted in front, one set from another, and nothing outside the list.
    THqPngCollectionItem* front = pngs.Items()->Insert(0);
    EXPECT_EQ(pngs.Items()->GetItem(1)->Name(), "Play");
    // SetItem copies the contents into the item already at that place. The pointer front therefore
    // stays valid, and two items are now called "Play".
    pngs.Items()->SetItem(0, pngs.Items()->GetItem(1));
    EXPECT_EQ(front->Name(), "Play");
    EXPECT_EQ(front->Width(), 3);
    // An index outside the list is ignored: the count stays at three, the new front item and the
    // two from before.
    pngs.Items()->SetItem(7, front);
    EXPECT_EQ(pngs.Count(), 3);

    png->SaveToFile(dir.QFile(QStringLiteral("stop.png")));
    EXPECT_EQ(pngs.AddPngImageFromFile(dir.QFile(QStringLiteral("stop.png"))), 3);
    EXPECT_EQ(pngs.PngIndex(QStringLiteral("stop")), 3);
    dir.Write(QStringLiteral("broken.png"), QByteArray("not a picture"));
    // A file that can't be decoded must not leave an empty item behind; the count of 4 below
    // confirms this for the broken and the missing file alike.
    EXPECT_EQ(pngs.AddPngImageFromFile(dir.QFile(QStringLiteral("broken.png"))), -1);
    EXPECT_EQ(pngs.AddPngImageFromFile(dir.QFile(QStringLiteral("missing.png"))), -1);
    EXPECT_EQ(pngs.Count(), 4);

    pngs.Clear();
    EXPECT_EQ(pngs.Count(), 0);
    EXPECT_EQ(pngs.GetPngImage(0), nullptr);
}

} // namespace
