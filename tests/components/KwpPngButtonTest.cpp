// tests/components/KwpPngButtonTest.cpp: the PNG button's layout, its appearance and change chain, its
// painted states read from the window, the colour maps and the choice of a map by style name.
#include "components/KwpPngButton.h"

#include "tests/support/windows/FormHarness.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace components;
using testing_support::FormHarness;
using vcl::TColor;
using vcl::TPoint;

namespace {

// The caller owns the image. The default type has an alpha channel, which the painting tests fill
// through AlphaScanline; PaletteGlyphWithGamma asks for the palette type instead.
std::unique_ptr<vcl::TPngImage> Glyph(int W, int H, unsigned Type = vcl::COLOR_RGBALPHA) {
    auto png = std::make_unique<vcl::TPngImage>();
    png->CreateBlank(Type, 8, W, H);
    return png;
}

// ---- layout ----

struct LayoutCase {
    // Also becomes the test's name suffix, so it has to stay distinct after the name generator has
    // replaced spaces and punctuation.
    const char* name;
    vcl::TButtonLayout layout;
    // In pixels; -1 asks for an automatic value.
    int margin, spacing;
    bool glyph;
    UINT flags;
    // Expected positions from the caption's measured width tw and height th (client 100 x 30).
    std::function<TPoint(int tw, int th)> glyphAt, textAt;
};

// Each LayoutCase runs as a test of its own, so one wrong placement does not hide the others.
class Layout : public ::testing::TestWithParam<LayoutCase> {};

// The caption is measured on the same canvas that is handed to CalcPngButtonLayout. The expected
// positions are computed from that width and height, so the cases do not depend on which font is
// installed.
TEST_P(Layout, PlacesGlyphAndCaption) {
    const LayoutCase& c = GetParam();
    vcl::TBitmap bmp;
    bmp.SetSize(100, 30);
    const rtl::String caption = QStringLiteral("Convert");
    const int tw = bmp.Canvas()->TextWidth(caption), th = bmp.Canvas()->TextHeight(caption);
    auto png = Glyph(16, 16);
    TPoint g, t;
    // A case without a glyph passes a null image, which the layout treats as a glyph of size zero.
    CalcPngButtonLayout(bmp.Canvas(), c.glyph ? png.get() : nullptr, vcl::TRect(0, 0, 100, 30), false, false, caption,
                        c.layout, c.margin, c.spacing, g, t, c.flags);
    EXPECT_EQ(g, c.glyphAt(tw, th)) << c.name;
    EXPECT_EQ(t, c.textAt(tw, th)) << c.name;
}

// Worked with a caption 42 pixels wide: "auto" leaves 100 - 16 - 42 = 42, so three gaps of 14 put
// the glyph at 14 and the caption at 44. "centred" treats 16 + 4 + 42 = 62 as one group starting
// at 19, with the caption at 39. With margin 3 on the right the glyph starts at 81, and the 39
// pixels left over halve to a gap of 19, so the caption starts at 20. A 16 pixel glyph centred in
// 30 rows starts at 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    ::testing::Values(
        // Margin and spacing both automatic: three equal gaps.
        LayoutCase{"auto", vcl::blGlyphLeft, -1, -1, true, 0,
                   [](int tw, int) { return TPoint((100 - 16 - tw) / 3, 7); },
                   [](int tw, int th) { return TPoint(2 * ((100 - 16 - tw) / 3) + 16, (30 - th) / 2); }},
        // The forms' defaults centre glyph and caption together, 4 pixels apart.
        LayoutCase{"centred", vcl::blGlyphLeft, -1, 4, true, 0,
                   [](int tw, int) { return TPoint((100 - 20 - tw) / 2, 7); },
                   [](int tw, int th) { return TPoint((100 - 20 - tw) / 2 + 20, (30 - th) / 2); }},
        // No glyph: no spacing either.
        LayoutCase{"caption only", vcl::blGlyphLeft, -1, 4, false, 0,
                   [](int tw, int) { return TPoint((100 - tw) / 2, 15); },
                   [](int tw, int th) { return TPoint((100 - tw) / 2, (30 - th) / 2); }},
        // Right-to-left flags turn a left glyph into a right one.
        LayoutCase{"right to left", vcl::blGlyphLeft, 5, 4, true, DT_RIGHT,
                   [](int, int) { return TPoint(100 - 5 - 16, 7); },
                   [](int tw, int th) { return TPoint(100 - 5 - 16 - 4 - tw, (30 - th) / 2); }},
        LayoutCase{"margin given, spacing automatic", vcl::blGlyphRight, 3, -1, true, 0,
                   [](int, int) { return TPoint(100 - 3 - 16, 7); },
                   [](int tw, int th) { return TPoint(100 - 3 - 16 - (100 - 3 - 16 - tw) / 2 - tw, (30 - th) / 2); }},
        LayoutCase{"glyph on top", vcl::blGlyphTop, 1, 2, true, 0, [](int, int) { return TPoint(42, 1); },
                   [](int tw, int) { return TPoint((100 - tw) / 2, 1 + 16 + 2); }},
        LayoutCase{"glyph below", vcl::blGlyphBottom, 1, 2, true, 0, [](int, int) { return TPoint(42, 30 - 1 - 16); },
                   [](int tw, int th) { return TPoint((100 - tw) / 2, 30 - 1 - 16 - 2 - th); }}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter name, so "caption
        // only" becomes "caption_only". The cast matters because isalnum is undefined for negative
        // char values.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(LayoutShift, PressedMovesBothOnePixelAndTheClientOriginCounts) {
    vcl::TBitmap bmp;
    bmp.SetSize(100, 30);
    auto png = Glyph(16, 16);
    TPoint g0, t0, g1, t1;
    CalcPngButtonLayout(bmp.Canvas(), png.get(), vcl::TRect(0, 0, 100, 30), false, false, QStringLiteral("A"),
                        vcl::blGlyphLeft, -1, 4, g0, t0, 0);
    // The rectangle has the same 100 x 30 size as before but starts at (10, 20). Centring
    // therefore gives the same offsets, and the difference is the origin plus the one pressed
    // pixel: 10 + 1 and 20 + 1. A different size would mix a centring change into the result.
    CalcPngButtonLayout(bmp.Canvas(), png.get(), vcl::TRect(10, 20, 110, 50), true, false, QStringLiteral("A"),
                        vcl::blGlyphLeft, -1, 4, g1, t1, 0);
    EXPECT_EQ(g1, TPoint(g0.X + 11, g0.Y + 21));
    EXPECT_EQ(t1, TPoint(t0.X + 11, t0.Y + 21));
}

// Rounding down and up is meant as seen on the screen. A 16 pixel glyph in 17 rows starts at row
// 1, while a caption with one spare row starts at row 0, so the two halves are rounded in opposite
// directions.
TEST(LayoutShift, OddRoomRoundsTheGlyphDownAndTheCaptionUp) {
    vcl::TBitmap bmp;
    bmp.SetSize(100, 40);
    const rtl::String caption = QStringLiteral("A");
    const int th = bmp.Canvas()->TextHeight(caption);
    auto png = Glyph(16, 16);
    TPoint g, t;
    // One pixel to spare: the glyph takes it above itself, the caption below itself.
    CalcPngButtonLayout(bmp.Canvas(), png.get(), vcl::TRect(0, 0, 100, 17), false, false, QString(), vcl::blGlyphLeft,
                        -1, 4, g, t, 0);
    EXPECT_EQ(g.Y, 1);
    // The height is built from the measured caption height, which leaves exactly one spare row
    // whatever the font.
    CalcPngButtonLayout(bmp.Canvas(), nullptr, vcl::TRect(0, 0, 100, th + 1), false, false, caption, vcl::blGlyphLeft,
                        -1, 4, g, t, 0);
    EXPECT_EQ(t.Y, 0);
}

// ---- appearance ----

struct ChangeCounter : rtl::TObject {
    int count = 0;
    // The sender of the latest call only; earlier senders are overwritten.
    rtl::TObject* sender = nullptr;
    void Changed(rtl::TObject* Sender) {
        ++count;
        sender = Sender;
    }
    // The event is bound to this object and not to a copy, so a test can read count and sender
    // from its own counter after the calls.
    rtl::TNotifyEvent Event() { return rtl::TNotifyEvent(this, &ChangeCounter::Changed); }
};

TEST(ButtonAppearance, StartsWithTheAeroLook) {
    TKwpButtonAppearance a;
    // The hot border is 0xB17F3C, the value PaintsTheStateLookItIsIn reads from the frame. Halving
    // each byte and rounding halves up gives 177 to 89 (0x59), 127 to 64 (0x40) and 60 to 30
    // (0x1E).
    EXPECT_EQ(a.Down()->Border()->Color(), 0x59401E);  // Hot's border made 50 % darker
    EXPECT_EQ(a.Disabled()->Font()->Color(), 0xA0A0A0);
    EXPECT_EQ(a.Focused()->Color(), a.Normal()->Color());
    EXPECT_EQ(a.Focused()->Border()->Color(), 0xD0AA24);
    EXPECT_EQ(a.Focused()->BottomGradient()->ColorTo(), 0xCFCFCF);
    EXPECT_EQ(a.Hot()->UpperGradientPercent(), 46);
    EXPECT_EQ(a.Down()->UpperGradientPercent(), 52);
    EXPECT_EQ(a.Normal()->BorderToGradientMargin(), 2);
    EXPECT_EQ(a.FocusRect()->Pen()->Color(), 0xD0AA24);
    EXPECT_FALSE(a.DefaultDrawing());
    EXPECT_TRUE(a.ShowCaption());
    EXPECT_EQ(a.GlyphHotGammaFactor(), 130);
}

// The changes are made on nested objects such as borders, fonts and gradients. Each has to arrive
// exactly once, and with the appearance as sender instead of the nested object, so that a handler
// needs to know one sender only.
TEST(ButtonAppearance, EveryChangeInsideReachesOnChangeWithTheAppearanceAsSender) {
    TKwpButtonAppearance a;
    ChangeCounter counter;
    a.SetOnChange(counter.Event());
    EXPECT_EQ(counter.count, 1);  // a new handler is called at once
    const std::vector<std::function<void()>> changes = {
        [&] { a.Hot()->Border()->SetColor(0x123456); },
        [&] { a.Normal()->Font()->SetColor(0x00FF00); },
        [&] { a.Down()->UpperGradient()->SetColorFrom(0x0000FF); },
        [&] { a.FocusRect()->SetSpacing(3); },
        [&] { a.SetShowCaption(a.ShowCaption()); },  // the same value notifies too
        [&] { a.Disabled()->SetColor(a.Disabled()->Color()); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // Cleared for each change: setting the handler has already counted one call, and a stale
        // sender from the previous change would satisfy the check below.
        counter.count = 0;
        counter.sender = nullptr;
        changes[i]();
        EXPECT_EQ(counter.count, 1) << i;
        EXPECT_EQ(counter.sender, &a) << i;
    }
}

// The values are spread over every state, the focus rectangle and the default border, so a nested
// object left out of Assign shows up as one failing line.
TEST(ButtonAppearance, AssignCopiesValuesAndKeepsTheHandler) {
    TKwpButtonAppearance source, target;
    source.SetDefaultDrawing(true);
    source.SetMoveWhenDown(true);
    source.SetGlyphDisabledBlendFactor(40);
    source.FocusRect()->SetFocusType(frtCustom);
    source.FocusRect()->Pen()->SetWidth(2);
    source.BorderWhenDefault()->SetColor(0x010203);
    source.Focused()->SetTransparentFrame(true);
    source.Disabled()->BottomGradient()->SetColorTo(0x0A0B0C);
    source.Hot()->Font()->SetSize(14);
    // A negative margin is kept as it was set. It is given its meaning when the button is painted,
    // as GradientPercentAndMarginAreKeptInRange shows.
    source.Down()->SetBorderToGradientMargin(-3);
    ChangeCounter counter;
    target.SetOnChange(counter.Event());
    target.Assign(&source);
    // SetOnChange accounts for the first call, so anything above one comes from Assign itself.
    EXPECT_GT(counter.count, 1);
    EXPECT_TRUE(target.DefaultDrawing());
    EXPECT_TRUE(target.MoveWhenDown());
    EXPECT_EQ(target.GlyphDisabledBlendFactor(), 40);
    EXPECT_EQ(target.FocusRect()->FocusType(), frtCustom);
    EXPECT_EQ(target.FocusRect()->Pen()->Width(), 2);
    EXPECT_EQ(target.BorderWhenDefault()->Color(), 0x010203);
    EXPECT_TRUE(target.Focused()->TransparentFrame());
    EXPECT_EQ(target.Disabled()->BottomGradient()->ColorTo(), 0x0A0B0C);
    EXPECT_EQ(target.Hot()->Font()->Size(), 14);
    EXPECT_EQ(target.Down()->BorderToGradientMargin(), -3);
    // The source has no handler. If Assign copied that too, the change below would no longer be
    // counted.
    counter.count = 0;
    target.SetShowCaption(false);
    EXPECT_EQ(counter.count, 1);
}

// ---- the button on a form ----

class ButtonForm : public vcl::TForm {
public:
    // The form is the owner of both controls and frees them, so the pointers below are plain
    // references. SetParent is a separate step that places each control in the form's window. The
    // pixel positions in the tests rely on the button's 120 x 40 size, with (60, 20) as its
    // centre.
    explicit ButtonForm(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
        SetBounds(0, 0, 300, 200);
        button = new TKwpPngButton(this);
        button->SetParent(this);
        button->SetBounds(20, 20, 120, 40);
        // A second control that can hold the focus, so the button can be seen without it.
        other = new vcl::TButton(this);
        other->SetParent(this);
        other->SetBounds(20, 100, 80, 30);
    }
    TKwpPngButton* button;
    vcl::TButton* other;
};

class PngButton : public ::testing::Test {
protected:
    void SetUp() override {
        form = H.Show<ButtonForm>();
        button = form->button;
        other = form->other;
        // The focus is moved away first, so the tests start from the normal look and not the
        // focused one.
        other->SetFocus();
        H.Pump();
    }
    // A pixel of the button, read from its own window.
    TColor At(int X, int Y) {
        // The coordinates are relative to the button's window, not the form. QRgb keeps red in the
        // high colour byte and TColor keeps it in the low one, so the bytes are swapped: 0x3C7FB1
        // on the screen is returned as 0xB17F3C.
        const QRgb rgb = H.App().Pixel(button->Handle(), X, Y);
        return TColor(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16);
    }
    FormHarness H;
    ButtonForm* form = nullptr;
    TKwpPngButton* button = nullptr;
    vcl::TButton* other = nullptr;
};

TEST(PngButtonSize, ANewButtonHasTheButtonDefaultSize) {
    // Built without owner or parent, so the size can only come from the control's own
    // construction.
    TKwpPngButton button(nullptr);
    EXPECT_EQ(button.Width(), 75);
    EXPECT_EQ(button.Height(), 25);
}

TEST_F(PngButton, PaintsTheStateLookItIsIn) {
    // (1,1) lies inside the frame and outside the gradients; (10,0) on the frame.
    EXPECT_EQ(At(1, 1), 0xF3F3F3);
    // Colours are written blue, green, red from the high byte down, here and in all the expected
    // values below.
    EXPECT_EQ(At(10, 0), 0x707070);
    H.MoveTo(button);
    EXPECT_TRUE(button->MouseOver());
    EXPECT_EQ(At(1, 1), 0xFCF5E8);
    EXPECT_EQ(At(10, 0), 0xB17F3C);
    // Hovering a disabled button: the disabled look, never the hot one.
    button->SetEnabled(false);
    // The pointer has not moved since the hot check, so this shows which of the two states wins
    // when both apply.
    H.Pump();
    EXPECT_EQ(At(1, 1), 0xF4F4F4);
    EXPECT_EQ(At(10, 0), 0xB5B2AD);
    button->SetEnabled(true);
    // The pointer leaves before the focus is set, so the last check sees the focused frame without
    // a hover.
    H.MouseOut();
    H.Pump();
    EXPECT_FALSE(button->MouseOver());
    button->SetFocus();
    H.Pump();
    EXPECT_EQ(At(10, 0), 0xD0AA24);
}

TEST_F(PngButton, GradientPercentAndMarginAreKeptInRange) {
    TKwpItemStateParams* n = button->Appearance()->Normal();
    // Both ends of each gradient get the same colour. The areas become flat, and one pixel is
    // enough to tell which gradient covers it.
    n->UpperGradient()->SetColorFrom(0x0000FF);
    n->UpperGradient()->SetColorTo(0x0000FF);
    n->BottomGradient()->SetColorFrom(0xFF0000);
    n->BottomGradient()->SetColorTo(0xFF0000);
    H.Pump();
    EXPECT_EQ(At(60, 5), 0x0000FF);
    EXPECT_EQ(At(60, 35), 0xFF0000);
    // Above 100 percent the upper gradient reaches the bottom and the lower one is empty.
    n->SetUpperGradientPercent(150);
    H.Pump();
    // Row 35 belonged to the lower gradient a moment ago. The inner ring at (1, 1) keeps the face
    // colour, so the larger percentage does not spread past the margin.
    EXPECT_EQ(At(60, 35), 0x0000FF);
    EXPECT_EQ(At(1, 1), 0xF3F3F3);
    // A negative margin paints the gradients up to the client's edges (the frame covers the outer ring).
    n->SetBorderToGradientMargin(-5);
    H.Pump();
    // The default margin of 2 left this pixel to the face colour; now the gradient covers it.
    EXPECT_EQ(At(1, 1), 0x0000FF);
    EXPECT_EQ(At(10, 0), 0x707070);
}

TEST_F(PngButton, GlyphIsBrightenedWhenHotAndGreyedWhenDisabled) {
    auto glyph = Glyph(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // A scanline holds three bytes for each pixel, while alpha lies in a row of its own.
            // Hence the step of 3 here and the plain index for AlphaScanline.
            uint8_t* px = glyph->Scanline(y) + 3 * x;
            px[0] = 50, px[1] = 100, px[2] = 200;  // blue, green, red
            // Fully opaque, so the plain glyph shows its exact colour with nothing of the face
            // mixed in.
            glyph->AlphaScanline(y)[x] = 255;
        }
    button->SetPngImage(glyph.get());
    // Without a caption the glyph alone is centred: 8 x 8 in 120 x 40 covers columns 56 to 63 and
    // rows 16 to 23, which includes the pixel read below.
    button->SetCaption(QString());
    H.Pump();
    // The bytes 50, 100 and 200 written above are 0x32, 0x64 and 0xC8, in the same blue, green,
    // red order.
    EXPECT_EQ(At(60, 20), 0x3264C8);  // centred, as it is
    H.MoveTo(button);
    const TColor hot = At(60, 20);
    // The mask keeps the green byte in place, so it is compared with 100 shifted by eight bits,
    // 0x6400.
    EXPECT_GT(hot & 0xFF00, 0x6400u);    // brighter
    EXPECT_NE(hot, 0x3264C8);
    button->SetEnabled(false);
    H.Pump();
    const TColor off = At(60, 20);
    const int r = off & 0xFF, g = (off >> 8) & 0xFF, b = (off >> 16) & 0xFF;
    // The channels may differ by 2 because rounding in the grey conversion and the blend can
    // separate them slightly.
    EXPECT_NEAR(r, g, 2);                // grey
    EXPECT_NEAR(g, b, 2);
    // With the usual weights the glyph's grey would be about 0.299 * 200 + 0.587 * 100 + 0.114 *
    // 50 = 124. The limit is 144, so greying alone does not pass; the blend has to lighten it too.
    EXPECT_GT(r, 0x90);                  // and faded into the light face
}

TEST_F(PngButton, CustomFocusRectangleInsideTheFrame) {
    TKwpFocusRectParams* fr = button->Appearance()->FocusRect();
    fr->SetFocusType(frtCustom);
    fr->Pen()->SetColor(0x00FF00);
    fr->SetSpacing(2);
    // With the gradient off the focused face is one flat colour, so the pixels beside the focus
    // line have an exact expected value.
    button->Appearance()->Focused()->SetGradientEnabled(false);
    // The settings are in place but the button has no focus yet, so no rectangle may show.
    EXPECT_NE(At(3, 20), 0x00FF00);
    button->SetFocus();
    H.Pump();
    EXPECT_EQ(At(3, 20), 0x00FF00);   // frame 1 + spacing 2
    EXPECT_EQ(At(2, 20), 0xF3F3F3);
    fr->SetFocusType(frtNone);
    H.Pump();
    EXPECT_EQ(At(3, 20), 0xF3F3F3);
}

TEST_F(PngButton, MouseEventsFireOutsideStylesOnly) {
    // Separate counters, so that an entry reported twice cannot make up for a lost exit. One move
    // in and one move out must give one call each.
    ChangeCounter enter, leave;
    button->OnMouseEnter = enter.Event();
    button->OnMouseLeave = leave.Event();
    H.MoveTo(button);
    H.MouseOut();
    H.Pump();
    EXPECT_EQ(enter.count, 1);
    EXPECT_EQ(leave.count, 1);
    EXPECT_EQ(enter.sender, button);
}

TEST_F(PngButton, DefaultDrawingShowsTheSystemFace) {
    button->Appearance()->SetDefaultDrawing(true);
    H.Pump();
    // This point lies in the upper gradient when the button draws itself, so the system face here
    // shows that the gradients are skipped. ColorToRGB resolves the system colour to the value a
    // pixel can hold.
    EXPECT_EQ(At(60, 5), vcl::ColorToRGB(vcl::clBtnFace));
    H.Click(button);  // a click still works
}

// A palette PNG with a gAMA chunk after its header.
std::unique_ptr<vcl::TPngImage> PaletteGlyphWithGamma() {
    // A single palette entry is enough: the image only has to be a valid palette PNG that can be
    // saved and loaded again.
    auto png = Glyph(4, 4, vcl::COLOR_PALETTE);
    png->SetPaletteEntries({{10, 20, 30}});
    rtl::TMemoryStream stream;
    png->SaveToStream(&stream);
    const auto* bytes = static_cast<const uint8_t*>(stream.Memory());
    // The saved bytes are copied into a vector because a chunk has to be inserted in the middle.
    std::vector<uint8_t> data(bytes, bytes + stream.Size());
    // A PNG chunk starts with its data length, high byte first, and then its type. The four data
    // bytes hold 0xB18F = 45455, the gamma times 100000, which is 1/2.2.
    const uint8_t chunk[] = {0, 0, 0, 4, 'g', 'A', 'M', 'A', 0, 0, 0xB1, 0x8F};
    std::vector<uint8_t> gama(chunk, chunk + sizeof chunk);
    // The checksum covers the type and the data but not the length, so it starts 4 bytes in and
    // runs over 8. The inner call returns zlib's starting value.
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk + 4, 8);
    // PNG stores the checksum with its high byte first.
    for (int shift : {24, 16, 8, 0}) gama.push_back(uint8_t(crc >> shift));
    // The signature takes 8 bytes and IHDR 4 + 4 + 13 + 4 = 25, which makes 33. The gAMA chunk has
    // to come before the palette and the image data, so it cannot simply be appended.
    data.insert(data.begin() + 33, gama.begin(), gama.end());  // signature and IHDR come first
    rtl::TMemoryStream with;
    with.Write(data.data(), int64_t(data.size()));
    // Writing leaves the position at the end, and loading reads from the current position.
    with.Seek(0, rtl::soBeginning);
    auto result = std::make_unique<vcl::TPngImage>();
    result->LoadFromStream(&with);
    return result;
}

TEST_F(PngButton, TakesAGlyphWithoutItsGammaAndNilEmptiesIt) {
    auto png = PaletteGlyphWithGamma();
    // Checks the helper first: had the chunk been lost in loading, the check on the button's image
    // would pass without meaning anything.
    ASSERT_NE(png->Chunks().FindChunk("gAMA"), nullptr);
    button->SetPngImage(png.get());
    EXPECT_EQ(button->PngImage()->Chunks().FindChunk("gAMA"), nullptr);
    EXPECT_NE(png->Chunks().FindChunk("gAMA"), nullptr);  // the caller's image is left alone
    EXPECT_EQ(button->PngImage()->Width(), 4);
    button->SetPngImage(nullptr);
    // An empty glyph is an empty image and not a null pointer, so callers can ask PngImage() for
    // its size without a null check.
    ASSERT_NE(button->PngImage(), nullptr);
    EXPECT_TRUE(button->PngImage()->Empty());
    // Paints once with the empty image in place.
    H.Pump();
}

// ---- colour maps ----

TEST(ColorMaps, TheAeroMapIsTheNewAppearance) {
    TKwpPngButton button(nullptr);
    TKwpPngButtonColorMap current, aero;
    GetButtonColorMap(&button, current);
    GetPredefinedColorMap(cmtAero, aero);
    // The whole records are compared, so a single differing colour in any state is enough to fail.
    EXPECT_EQ(std::memcmp(&current, &aero, sizeof current), 0);
    button.SetColorMapType(cmtAero);
    TKwpPngButtonColorMap after;
    GetButtonColorMap(&button, after);
    EXPECT_EQ(std::memcmp(&current, &after, sizeof current), 0);
    EXPECT_EQ(button.ColorMapType(), cmtAero);
}

TEST(ColorMaps, SpotValuesOfTheStyleMaps) {
    struct Spot {
        TKwpPngButtonColorMapType map;
        // A spot names its colour through member pointers. Either top points at a colour of the
        // map itself, or state picks one of the five looks and field a colour within it.
        TColor TKwpPngButtonColorMap::*top = nullptr;
        TKwpPngButtonStateColors TKwpPngButtonColorMap::*state = nullptr;
        TColor TKwpPngButtonStateColors::*field = nullptr;
        TColor expected;
    };
    using M = TKwpPngButtonColorMap;
    using S = TKwpPngButtonStateColors;
    // One colour is checked for each listed map, varying the state and the field, so that
    // exchanged maps, states or fields are noticed without repeating the full tables.
    const Spot spots[] = {
        {cmtVclJet, nullptr, &M::Down, &S::BorderColor, 0x161616},
        {cmtVclCobaltXEMedia, nullptr, &M::Hot, &S::BottomGradientColorTo, 0x95451A},
        {cmtVclAuric, &M::BorderWhenDefaultColor, nullptr, nullptr, 0x000000},
        {cmtVclAquaLightSlate, &M::FocusRectColor, nullptr, nullptr, 0xB59E7A},
        {cmtVclSlateClassico, nullptr, &M::Disabled, &S::UpperGradientColorTo, 0xD4D4D4},
        {cmtVclLuna, nullptr, &M::Focused, &S::UpperGradientColorFrom, 0xD5F7FE},
        {cmtVclIcebergClassico, nullptr, &M::Normal, &S::UpperGradientColorFrom, 0xFDFDFD},
        {cmtVclCharcoalDarkSlate, nullptr, &M::Hot, &S::FontColor, 0xFFFFFF},
        {cmtVclGlossy, nullptr, &M::Down, &S::Color, 0x8D786B},
        {cmtVclCarbon, nullptr, &M::Focused, &S::Color, 0x7A6124},
        {cmtVclCoral, nullptr, &M::Normal, &S::Color, 0x006DD8},
        {cmtBlueVeryDark, nullptr, &M::Normal, &S::FontColor, 0xD7CDB9},
        {cmtVclRubyGraphite, nullptr, &M::Normal, &S::BorderColor, 0x04045C},
    };
    for (const Spot& s : spots) {
        M map{};
        GetPredefinedColorMap(s.map, map);
        // For the first row this reads map.Down and then its BorderColor, expected 0x161616. The
        // parentheses are needed because .* binds less tightly than the member access on s.
        const TColor got = s.top ? map.*(s.top) : (map.*(s.state)).*(s.field);
        EXPECT_EQ(got, s.expected) << int(s.map);
    }
}

// Brightness on a scale of 0 to 255000. The weights add up to 1000 and are left undivided to stay
// in whole numbers; red is the low byte of a TColor.
int Luma(TColor C) { return (C & 0xFF) * 299 + ((C >> 8) & 0xFF) * 587 + ((C >> 16) & 0xFF) * 114; }

// The distance in brightness between caption and face, whichever of the two is lighter.
int Contrast(const TKwpPngButtonStateColors& S) { return std::abs(Luma(S.FontColor) - Luma(S.Color)); }

TEST(ColorMaps, EveryStateOfEveryMapKeepsItsCaptionReadable) {
    for (int m = 1; m <= PredefinedColorMapCount; ++m) {
        TKwpPngButtonColorMap map{};
        GetPredefinedColorMap(TKwpPngButtonColorMapType(m), map);
        // Each state needs 60 % of the normal state's contrast, but no more than 30000, which is
        // 30 grey levels. A normal contrast of 243000 gives 145800 and is cut to 30000; one of
        // 40000 asks for 24000. The cap takes over from 50000 upwards.
        const int least = std::min(30000, Contrast(map.Normal) * 6 / 10);
        for (const TKwpPngButtonStateColors* s : {&map.Normal, &map.Hot, &map.Down, &map.Focused, &map.Disabled})
            EXPECT_GE(Contrast(*s), least) << "map " << m;
        // The record starts zeroed, so a map number without a table would leave all three colours
        // at 0.
        EXPECT_NE(map.Hot.Color | map.Hot.BorderColor | map.FocusRectColor, 0) << "map " << m;  // every map is filled
    }
}

TEST(ColorMaps, CustomAndUnknownTypesLeaveTheRecord) {
    TKwpPngButtonColorMap map{};
    // A marker that has to survive both calls, since neither type has a table to copy from.
    map.Hot.Color = 0x424242;
    GetPredefinedColorMap(cmtCustom, map);
    GetPredefinedColorMap(TKwpPngButtonColorMapType(37), map);
    EXPECT_EQ(map.Hot.Color, 0x424242);
}

TEST(ColorMaps, ReadsSystemColoursAsRgbAndWritesThroughTheSetters) {
    TKwpPngButton button(nullptr);
    // A system colour is an index and not an RGB value. The record must hold the resolved colour,
    // as a map is a set of plain colours.
    button.Appearance()->Normal()->Font()->SetColor(vcl::clWindowText);
    TKwpPngButtonColorMap map;
    GetButtonColorMap(&button, map);
    EXPECT_EQ(map.Normal.FontColor, vcl::ColorToRGB(vcl::clWindowText));
    ChangeCounter counter;
    button.Appearance()->SetOnChange(counter.Event());
    // Setting the handler has just called it once, and that call must not count towards the map's
    // changes.
    counter.count = 0;
    map.Disabled.UpperGradientColorTo = 0x010101;
    map.BorderWhenDefaultColor = 0x020202;
    button.ApplyColorMap(map);
    EXPECT_EQ(button.Appearance()->Disabled()->UpperGradient()->ColorTo(), 0x010101);
    EXPECT_EQ(button.Appearance()->BorderWhenDefault()->Color(), 0x020202);
    // Two colours differ from the current ones, so at least two calls are due. There may be more,
    // because setters also notify when the value stays the same.
    EXPECT_GE(counter.count, 2);
    // A single colour changed afterwards keeps the recorded map.
    button.SetColorMapType(cmtVclJet);
    button.Appearance()->Hot()->SetColor(0);
    EXPECT_EQ(button.ColorMapType(), cmtVclJet);
}

struct StyleCase {
    // Written as a style name may arrive, with stray spaces and mixed case.
    const char* name;
    // True where the button is expected to leave its painting to the system.
    bool defaultDrawing;
    TKwpPngButtonColorMapType map;  // cmtCustom: the colours stay
};

class StyleChoice : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleChoice, PicksTheLookByTheStyleName) {
    const StyleCase& c = GetParam();
    TKwpPngButton button(nullptr);
    button.Appearance()->Hot()->SetColor(0x111111);  // a colour no map has
    ApplyColorMapForStyle(&button, QString::fromUtf8(c.name));
    EXPECT_EQ(button.Appearance()->DefaultDrawing(), c.defaultDrawing);
    // The two settings go together: a button that draws itself gives up its style elements, and
    // one with default drawing keeps them.
    EXPECT_EQ(button.StyleElements().Empty(), !c.defaultDrawing);
    EXPECT_EQ(button.ColorMapType(), c.map);
    // Covers two outcomes: the Windows names, which switch to default drawing, and unknown names,
    // which keep the button's own drawing. Both must leave the colours alone, which the marker
    // colour shows.
    if (c.map == cmtCustom) {
        EXPECT_EQ(button.Appearance()->Hot()->Color(), 0x111111);
    } else {
        TKwpPngButtonColorMap expected;
        GetPredefinedColorMap(c.map, expected);
        EXPECT_EQ(button.Appearance()->Hot()->Color(), expected.Hot.Color);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, StyleChoice,
                         ::testing::Values(StyleCase{"  charcoal Dark slate ", false, cmtVclCharcoalDarkSlate},
                                           StyleCase{"Windows", true, cmtCustom},
                                           StyleCase{" w I n d o w s ", true, cmtCustom},
                                           StyleCase{"", true, cmtCustom},
                                           StyleCase{"Jet Black", false, cmtVclJet},
                                           StyleCase{"Aqua Light Slate", false, cmtVclAquaLightSlate},
                                           StyleCase{"Cobalt XEMedia", false, cmtVclCobaltXEMedia},
                                           StyleCase{"Iceberg Classico", false, cmtVclIcebergClassico},
                                           StyleCase{"Sapphire Kamri", false, cmtCustom},
                                           StyleCase{"Windows10", false, cmtCustom}));

TEST(ButtonFonts, NameAndSizeGoToTheButtonAndItsFiveStates) {
    TKwpPngButton button(nullptr);
    SetButtonFonts(&button, QStringLiteral("DejaVu Serif"), 13);
    TKwpButtonAppearance* a = button.Appearance();
    // Every state has a font of its own, so changing the button's font alone would not reach the
    // painted caption in all looks.
    for (vcl::TFont* f : {button.Font(), a->Normal()->Font(), a->Hot()->Font(), a->Down()->Font(), a->Focused()->Font(),
                          a->Disabled()->Font()}) {
        EXPECT_EQ(f->Name(), "DejaVu Serif");
        EXPECT_EQ(f->Size(), 13);
    }
}

} // namespace

namespace {

TEST_F(PngButton, CompanionFollowsTheButtonAndIsLetGoWhenFreed) {
    auto* companion = new vcl::TButton(form);
    companion->SetParent(form);
    companion->SetBounds(0, 0, 30, 20);
    button->AnchoredControls()->Right()->SetControl(companion);
    button->SetBounds(30, 60, 120, 40);
    // The companion's left edge is the button's left plus its width plus the spacing, measured in
    // the form's coordinates.
    EXPECT_EQ(companion->Left(), 30 + 120 + button->AnchoredControls()->Right()->Spacing());
    // Freed while still attached. The link has to be cleared at that moment, or the next SetBounds
    // would move a deleted control.
    delete companion;
    EXPECT_EQ(button->AnchoredControls()->Right()->Control(), nullptr);
    button->SetBounds(40, 60, 120, 40);  // nothing left to move
}

TEST_F(PngButton, TakesTheActionsImageUnlessTheFormGaveOne) {
    auto* images = new vcl::TImageList(form);
    images->SetSize(8, 8);
    vcl::TBitmap bmp;
    bmp.SetPixelFormat(vcl::pf24bit);
    bmp.SetSize(8, 8);
    // The list holds one 8 x 8 image, and the glyph set later is 4 x 4, so the width alone tells
    // which of them the button shows.
    bmp.Canvas()->Brush()->SetColor(0x0000FF);
    bmp.Canvas()->FillRect(vcl::TRect(0, 0, 8, 8));
    images->Add(&bmp, nullptr);
    auto* actions = new vcl::TActionList(form);
    actions->SetImages(images);
    auto* action = new vcl::TAction(form);
    action->SetActionList(actions);
    action->SetImageIndex(0);
    button->SetAction(action);
    EXPECT_TRUE(button->ImageFromAction());
    EXPECT_EQ(button->PngImage()->Width(), 8);
    // A glyph set by the form stays when the action changes.
    auto own = Glyph(4, 4);
    button->SetPngImage(own.get());
    // A change of the action is passed on to its controls, and that is the moment when the
    // action's image could replace the form's glyph.
    action->SetCaption(QStringLiteral("Other"));
    EXPECT_FALSE(button->ImageFromAction());
    EXPECT_EQ(button->PngImage()->Width(), 4);
}

} // namespace

#include "PanelPaint.h"

namespace {

TEST_F(PngButton, UnderACustomStyleTheHookDrawsTheGlyph) {
    vcl::TCustomStyleServices* jet = components_test::ShippedStyle(QStringLiteral("Jet"));
    // The style comes from a folder named by an environment variable; without it there is nothing
    // to compare, so the test is skipped instead of failing.
    if (!jet) GTEST_SKIP() << "TW_SOURCE_DIR (set by CTest) names the shipped styles' folder";
    auto glyph = Glyph(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Byte 2 of each pixel is red, the last of the blue, green, red triple.
            glyph->Scanline(y)[3 * x + 2] = 255;
            glyph->AlphaScanline(y)[x] = 255;
        }
    button->SetPngImage(glyph.get());
    button->Appearance()->SetDefaultDrawing(true);
    vcl::TStyleManager::SetStyle(jet);
    button->Invalidate();
    H.Pump();
    // Both pixels are stored before the style is switched back, because the current style is
    // global and later tests must find the system style again.
    const TColor centre = At(60, 20), face = At(4, 20);
    vcl::TStyleManager::SetStyle(vcl::TStyleManager::SystemStyle());
    EXPECT_EQ(centre, 0x0000FF);  // the glyph, centred: no caption
    EXPECT_NE(face, vcl::ColorToRGB(vcl::clBtnFace));
}

// A button given a style's colour map leaves the client and the font out of its style elements, so it
// is drawn by its own code in the map's colours: under Jet it looks as the map says, not as the style's
// push button.
TEST_F(PngButton, UnderACustomStyleAColourMapReachesTheScreen) {
    vcl::TCustomStyleServices* jet = components_test::ShippedStyle(QStringLiteral("Jet"));
    if (!jet) GTEST_SKIP() << "TW_SOURCE_DIR (set by CTest) names the shipped styles' folder";
    button->SetCaption(QStringLiteral("Edit the directory list..."));
    ApplyColorMapForStyle(button, QStringLiteral("JET"));
    // Fatal, since the comparisons below have no meaning otherwise. It runs before the style
    // changes, so stopping here leaves the system style in force.
    ASSERT_TRUE(button->StyleElements().Empty());
    H.Pump();
    // Reference pixels under the system style: one of the inner ring and one of the frame.
    const TColor mapped = At(1, 1), frame = At(10, 0);  // as the map draws it without a style
    vcl::TStyleManager::SetStyle(jet);
    button->Invalidate();
    H.Pump();
    const TColor underJet = At(1, 1), frameUnderJet = At(10, 0);
    // Hands the client, font and border back to the style. This is the counter-check: without it,
    // equal pixels could also mean that Jet had no effect at all.
    button->SetStyleElements(vcl::TStyleElements{vcl::seFont, vcl::seClient, vcl::seBorder});
    button->Invalidate();
    H.Pump();
    const TColor styled = At(1, 1);
    vcl::TStyleManager::SetStyle(vcl::TStyleManager::SystemStyle());
    EXPECT_EQ(underJet, mapped);
    EXPECT_EQ(frameUnderJet, frame);
    EXPECT_NE(styled, mapped);  // with the client among its elements the style paints it
}

} // namespace
