// tests/components/PngUtilsTest.cpp
#include "components/Graphics.h"
#include "components/PngUtils.h"

#include "Paper.h"
#include "tests/support/Peers.h"
#include "tests/support/TempDir.h"
#include "win/kernel32/synchapi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace components;
using vcl::TColor;
using vcl::TPngImage;

namespace {

// These tests run the PNG helper routines on a small glyph built afresh in each of five colour
// types, because the types store their pixels differently and take different paths through the
// routines. Many routines change the image in place, so a test takes Colours or SaveToBytes
// beforehand and compares afterwards. HasAlphaType tells whether a routine had to rebuild the
// image with an alpha channel. Further tests convert bitmaps and icons, pass the saved files to
// pngcheck and Python as independent judges, and set the reported Windows version.
constexpr uint8_t kTypes[] = {vcl::COLOR_GRAYSCALE, vcl::COLOR_RGB, vcl::COLOR_PALETTE, vcl::COLOR_GRAYSCALEALPHA,
                              vcl::COLOR_RGBALPHA};

// A 4 x 2 glyph of the colour type: white, black, a mid colour and a light one in each row, opaque.
std::unique_ptr<TPngImage> Glyph(uint8_t Type) {
    // Later expectations rest on these numbers. The two gray types take just the green byte, which
    // gives 255, 0, 100 and 160.
    static const uint8_t rgb[4][3] = {{255, 255, 255}, {0, 0, 0}, {200, 100, 50}, {30, 160, 220}};
    auto png = std::make_unique<TPngImage>();
    png->CreateBlank(Type, 8, 4, 2);
    if (Type == vcl::COLOR_PALETTE) {
        std::vector<vcl::TPngPaletteEntry> entries;
        // The entries keep the column order, so the row byte written below, x itself, selects the
        // colour of column x.
        for (const auto& c : rgb) entries.push_back({c[0], c[1], c[2]});
        png->SetPaletteEntries(entries);
    }
    for (int y = 0; y < 2; ++y) {
        uint8_t* row = png->Scanline(y);
        for (int x = 0; x < 4; ++x) {
            switch (Type) {
            case vcl::COLOR_GRAYSCALE:
            case vcl::COLOR_GRAYSCALEALPHA: row[x] = rgb[x][1]; break;
            case vcl::COLOR_PALETTE: row[x] = uint8_t(x); break;
            // True colour rows hold blue, green, red in that order, hence the reversed indexes.
            default: row[3 * x] = rgb[x][2]; row[3 * x + 1] = rgb[x][1]; row[3 * x + 2] = rgb[x][0];
            }
        }
        // AlphaScanline gives null for types without an alpha channel, so the fill is skipped for
        // them.
        if (uint8_t* alpha = png->AlphaScanline(y)) std::fill(alpha, alpha + 4, 255);
    }
    return png;
}

std::vector<TColor> Colours(TPngImage& Png) {
    std::vector<TColor> out;
    // Pixels go in row by row, so on a glyph index 0 is white, 1 is black and 4 starts the second
    // row.
    for (int y = 0; y < Png.Height(); ++y)
        for (int x = 0; x < Png.Width(); ++x) out.push_back(Png.Pixels(x, y));
    return out;
}

bool HasAlphaType(TPngImage& Png) {
    // Only a real alpha channel counts. An image with a single transparent colour still answers
    // false.
    return Png.Header().ColorType == vcl::COLOR_GRAYSCALEALPHA || Png.Header().ColorType == vcl::COLOR_RGBALPHA;
}

} // namespace

TEST(BlendPixelToGray, MovesTowardGrayWithItsRounding) {
    struct Case {
        uint8_t In[3], Amount, Out[3];
    };
    // Pure red has a gray value of about 0.299 * 255 = 76. Amount 128 goes about half the way
    // there: red drops from 255 to 165, green and blue rise from 0 to 38. White comes out as 254
    // even at amount 0, because the blend rounds down.
    for (const Case c : {Case{{255, 255, 255}, 255, {254, 254, 254}}, Case{{0, 0, 0}, 255, {0, 0, 0}},
                         Case{{255, 255, 255}, 0, {254, 254, 254}}, Case{{255, 0, 0}, 255, {76, 76, 76}},
                         Case{{255, 0, 0}, 128, {165, 38, 38}}}) {
        // The routine changes its arguments by reference, so it works on copies and the case stays
        // intact for the failure message.
        uint8_t r = c.In[0], g = c.In[1], b = c.In[2];
        BlendPixelToGray(r, g, b, c.Amount);
        EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{c.Out[0], c.Out[1], c.Out[2]}))
            << int(c.In[0]) << ',' << int(c.In[1]) << ',' << int(c.In[2]) << " by " << int(c.Amount);
    }
}

class PngTypes : public ::testing::TestWithParam<uint8_t> {};

TEST_P(PngTypes, ScalePngOpacityFadesAndKeepsTheColours) {
    for (const auto& [amount, expectedAlpha] : {std::pair{127, 128}, std::pair{190, 190}, std::pair{255, 255}}) {
        auto png = Glyph(GetParam());
        const auto before = Colours(*png);
        ScalePngOpacity(png.get(), uint8_t(amount));
        // This has to stop the test on failure, since the loop below indexes the alpha row and
        // would otherwise go through a null pointer.
        ASSERT_TRUE(HasAlphaType(*png)) << int(GetParam());
        EXPECT_EQ(Colours(*png), before);
        // Images without an alpha channel of their own get Amount itself; others scale 255.
        const int alpha = GetParam() == vcl::COLOR_GRAYSCALE || GetParam() == vcl::COLOR_PALETTE ? amount : expectedAlpha;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(png->AlphaScanline(y)[x], alpha) << "type " << int(GetParam()) << " amount " << amount;
    }
}

TEST_P(PngTypes, GrayscalePngGraysColourAndLeavesGrayAlone) {
    auto png = Glyph(GetParam());
    const auto before = Colours(*png);
    GrayscalePng(png.get(), 255);
    const auto after = Colours(*png);
    if (GetParam() == vcl::COLOR_GRAYSCALE || GetParam() == vcl::COLOR_GRAYSCALEALPHA) {
        EXPECT_EQ(after, before);
        return;
    }
    EXPECT_EQ(after[0], 0xFEFEFE); // white: 254 after the rounding of the blend
    EXPECT_EQ(after[1], 0);
    for (TColor c : after) {
        // The channels are rounded separately, so a gray pixel may have bytes that differ by one.
        EXPECT_LE(std::abs((c & 0xFF) - ((c >> 8) & 0xFF)), 1);
        EXPECT_LE(std::abs((c & 0xFF) - ((c >> 16) & 0xFF)), 1);
    }
    // Not every type reaching this point has alpha. Where there is some, graying must leave it as
    // it was.
    if (auto* alpha = png->AlphaScanline(0)) {
        EXPECT_EQ(alpha[2], 255);
    }
}

TEST_P(PngTypes, DrawPngDrawsAFadedGrayCopyAndLeavesTheSourceIntact) {
    auto png = Glyph(GetParam());
    // Comparing the saved bytes covers pixels, palette, header and alpha at once, so a change to
    // the source in any of them shows up.
    const auto bytes = png->SaveToBytes();
    auto paper = components_test::Paper(4, 2);
    // A white ground fixes the expected numbers: black at about half opacity over 255 gives about
    // 127. The tolerance of 2 leaves room for rounding in the fade and in the drawing.
    paper->Canvas()->Brush()->SetColor(vcl::clWhite);
    paper->Canvas()->FillRect(vcl::TRect(0, 0, 4, 2));
    DrawPng(png.get(), paper->Canvas(), vcl::TRect(0, 0, 4, 2), {pngBlendOnDisabled, pngGrayscaleOnDisabled});
    EXPECT_EQ(png->SaveToBytes(), bytes);
    const TColor black = paper->Canvas()->Pixels(1, 0);
    EXPECT_NEAR(black & 0xFF, 127, 2) << "half-transparent black over white";
    const TColor mid = paper->Canvas()->Pixels(2, 0);
    EXPECT_LE(std::abs((mid & 0xFF) - ((mid >> 16) & 0xFF)), 2) << "gray";
}

// GoogleTest needs unique names of letters, digits and underscores for the instances, so the
// number of the colour type is put after a word.
INSTANTIATE_TEST_SUITE_P(Types, PngTypes, ::testing::ValuesIn(kTypes),
                         [](const auto& Info) { return "Type" + std::to_string(Info.param); });

TEST(ScalePngOpacity, BitTransparentColourBecomesFullyTransparent) {
    for (uint8_t type : {vcl::COLOR_GRAYSCALE, vcl::COLOR_RGB, vcl::COLOR_PALETTE}) {
        auto png = Glyph(type);
        // White is column 0 of both rows in each of these types, so exactly that column must end
        // with alpha 0 although the fade gives the others a value above 0.
        png->SetTransparentColor(vcl::clWhite);
        ASSERT_EQ(png->TransparencyMode(), vcl::ptmBit);
        ScalePngOpacity(png.get(), 190);
        EXPECT_EQ(png->AlphaScanline(0)[0], 0) << int(type);
        EXPECT_EQ(png->AlphaScanline(1)[0], 0) << int(type);
        EXPECT_NE(png->AlphaScanline(0)[1], 0) << int(type);
    }
}

TEST(GrayscalePng, AmountZeroIsNotSkipped) {
    auto png = Glyph(vcl::COLOR_RGB);
    // The blend runs even for amount 0, and its rounding takes white from 255 to 254. The second
    // half shows the other routine returning early and leaving white alone.
    GrayscalePng(png.get(), 0);
    EXPECT_EQ(png->Pixels(0, 0), 0xFEFEFE);
    auto bmp = Glyph(vcl::COLOR_RGB);
    BlendPngToGray(bmp.get(), 0);
    EXPECT_EQ(bmp->Pixels(0, 0), vcl::clWhite); // BlendPngToGray skips amount 0
}

TEST(GammaCorrectPng, BrightensThroughItsTable) {
    auto png = Glyph(vcl::COLOR_RGBALPHA);
    // One alpha value unlike the rest makes it visible if the correction also went over the alpha
    // bytes.
    png->AlphaScanline(0)[2] = 77;
    const auto before = png->SaveToBytes();
    // A gamma of 1 changes nothing, so the routine answers false and the saved bytes stay
    // identical.
    EXPECT_FALSE(GammaCorrectPng(png.get(), 1.0f));
    EXPECT_EQ(png->SaveToBytes(), before);

    ASSERT_TRUE(GammaCorrectPng(png.get(), 2.0f));
    EXPECT_EQ(png->Pixels(0, 0), vcl::clWhite);                    // T[255] = 255
    EXPECT_EQ(png->Pixels(1, 0), vcl::clBlack);                    // T[0] = 0
    EXPECT_EQ(png->Pixels(2, 0) & 0xFF, 226);                      // 255 * (200/255)^0.5 = 225.8
    EXPECT_EQ(png->AlphaScanline(0)[2], 77);

    auto low = Glyph(vcl::COLOR_RGB), floor = Glyph(vcl::COLOR_RGB);
    // Gamma has a lower limit of 0.1. A value of 0.05 is raised to it, so both images must come
    // out the same.
    GammaCorrectPng(low.get(), 0.05f);
    GammaCorrectPng(floor.get(), 0.1f);
    EXPECT_EQ(Colours(*low), Colours(*floor));

    TPngImage empty;
    EXPECT_FALSE(GammaCorrectPng(&empty, 2.0f));
}

TEST(CopyPngImage, RefusesAnEmptySourceAndLeavesTheDestination) {
    TPngImage empty;
    auto dest = Glyph(vcl::COLOR_RGB);
    const auto bytes = dest->SaveToBytes();
    EXPECT_FALSE(CopyPngImage(&empty, dest.get()));
    // Null and an image without content are both refused, and the refusal comes before the
    // destination is touched.
    EXPECT_FALSE(CopyPngImage(nullptr, dest.get()));
    EXPECT_EQ(dest->SaveToBytes(), bytes);

    auto source = Glyph(vcl::COLOR_PALETTE);
    TPngImage copy;
    EXPECT_TRUE(CopyPngImage(source.get(), &copy));
    // The copy keeps the palette format and is not turned into true colour on the way.
    EXPECT_EQ(copy.Header().ColorType, vcl::COLOR_PALETTE);
    EXPECT_EQ(Colours(copy), Colours(*source));
}

TEST(ConvertToPng, BitmapsAndPngs) {
    auto bmp = components_test::Paper(3, 2);
    bmp->Canvas()->SetPixels(1, 0, vcl::clRed);
    TPngImage out;
    ConvertToPng(bmp.get(), &out);
    EXPECT_FALSE(HasAlphaType(out)); // not transparent: no alpha
    EXPECT_EQ(out.Pixels(1, 0), vcl::clRed);
    EXPECT_EQ(out.Pixels(0, 1), components_test::kPaper);

    bmp->SetTransparent(true); // the bottom-left pixel names the transparent colour
    // Pixel (0, 1) names the paper colour as transparent. (0, 0) has that colour and gets alpha 0,
    // while the red pixel at (1, 0) stays at 255. The same output object is used again, so its
    // former content has to be replaced.
    ConvertToPng(bmp.get(), &out);
    ASSERT_TRUE(HasAlphaType(out));
    EXPECT_EQ(out.AlphaScanline(0)[0], 0);
    EXPECT_EQ(out.AlphaScanline(0)[1], 255);

    auto glyph = Glyph(vcl::COLOR_PALETTE);
    // A source that is already a PNG keeps its colour type, here the palette.
    ConvertToPng(glyph.get(), &out);
    EXPECT_EQ(out.Header().ColorType, vcl::COLOR_PALETTE);
    EXPECT_THROW(ConvertToPng(glyph.get(), nullptr), rtl::EAssertionFailed);
}

// Icons keep what they show: a masked icon's mask becomes the alpha, a 32-bit icon's own alpha wins
// when it has any. The 4 x 2 icon: red, green, blue and grey in the top row; the second column and the
// bottom-right pixel transparent by the mask (or alpha 0), the rest opaque (or alpha 200).
struct IconCase {
    const char* Name;
    bool Alpha;  // a 32-bit colour bitmap with alpha rather than a mask
};

class ConvertIcon : public ::testing::TestWithParam<IconCase> {};

TEST_P(ConvertIcon, KeepsTheIconsTransparencyAndColours) {
    const IconCase& c = GetParam();
    const uint32_t colours[2][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0x808080}, {0x102030, 0x405060, 0x708090, 0xA0B0C0}};
    // This is the expected transparency for both kinds of icon. It drives the construction below
    // and the checks at the end.
    const auto clear = [](int x, int y) { return x == 1 || (x == 3 && y == 1); };
    BITMAPINFO bmi{};
    // The negative height makes the bitmap top-down, so row 0 in memory is the top row and y * 4 +
    // x addresses the pixel directly.
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(colour);
    HBITMAP mask = CreateBitmap(4, 2, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, mask);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // A masked icon gets alpha 0 in all its pixels, which marks its alpha as unused. The
            // converter must then take the transparency from the mask and not treat the icon as
            // fully clear.
            const uint32_t alpha = c.Alpha ? (clear(x, y) ? 0u : 200u) : 0u;
            static_cast<uint32_t*>(bits)[y * 4 + x] = alpha << 24 | colours[y][x];
            // White in an icon mask means transparent. For the alpha icon the mask stays black
            // throughout, so any clear pixel in the result must come from its alpha.
            SetPixel(dc, x, y, !c.Alpha && clear(x, y) ? RGB(255, 255, 255) : RGB(0, 0, 0));
        }
    // The mask is taken out of the device context first, because a bitmap should not be used
    // elsewhere or deleted while it is selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    vcl::TIcon icon;
    icon.SetHandle(CreateIconIndirect(&info));
    // CreateIconIndirect copies both bitmaps, so the originals still belong to this test and must
    // be deleted here.
    DeleteObject(colour);
    DeleteObject(mask);
    ASSERT_FALSE(icon.Empty());

    TPngImage out;
    ConvertToPng(&icon, &out);
    ASSERT_EQ(out.Width(), 4);
    ASSERT_EQ(out.Height(), 2);
    ASSERT_TRUE(HasAlphaType(out));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(out.AlphaScanline(y)[x], clear(x, y) ? 0 : (c.Alpha ? 200 : 255));
            // The colour under a fully transparent pixel is never seen, so it is not compared.
            if (!clear(x, y)) {
                const uint32_t rgb = colours[y][x];
                // The table is written as 0xRRGGBB and TColor has red lowest: 0x102030 turns into
                // 0x302010.
                EXPECT_EQ(out.Pixels(x, y), TColor((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16));
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Icons, ConvertIcon, ::testing::Values(IconCase{"Masked", false}, IconCase{"Alpha", true}),
                         [](const auto& I) { return std::string(I.param.Name); });

TEST(CreatePngFromMaskedBitmap, MaskColourBecomesTransparent) {
    auto bmp = components_test::Paper(3, 1);
    bmp->Canvas()->SetPixels(2, 0, vcl::clLime);
    TPngImage out;
    CreatePngFromMaskedBitmap(bmp.get(), vcl::clLime, &out);
    EXPECT_EQ(out.AlphaScanline(0)[0], 255);
    EXPECT_EQ(out.AlphaScanline(0)[2], 0);

    auto mask = components_test::Paper(3, 1);
    mask->Canvas()->SetPixels(0, 0, 0x000040);
    CreatePngFromBitmapAndMask(bmp.get(), mask.get(), &out, true);
    // Alpha is 255 less the red byte of the mask: 0x40 is 64, which gives 191. The untouched mask
    // pixels hold the paper colour with red 0x56, or 86, which gives 169. A change to kPaper would
    // therefore change the next expectation.
    EXPECT_EQ(out.AlphaScanline(0)[0], 255 - 0x40);
    EXPECT_EQ(out.AlphaScanline(0)[1], 255 - 0x56); // the paper's red byte
}

// pngcheck accepts what the routines write, the gamma chunk survives a copy and is gone from an image
// rebuilt as true colour with alpha, and Python's zlib inflates the image data to whole rows.
TEST(PngRoutines, OutputPassesPngcheckAndInflates) {
    TW_REQUIRE_TOOL("pngcheck");
    TW_REQUIRE_TOOL("/usr/bin/python3", "import zlib, struct");
    testing_support::TempDir dir;
    // The palette glyph with a gAMA chunk of 1/2.2 inserted after IHDR by Python.
    const auto plainBytes = Glyph(vcl::COLOR_PALETTE)->SaveToBytes();
    const QString plain = dir.Write(QStringLiteral("plain.png"),
                                    QByteArray(reinterpret_cast<const char*>(plainBytes.data()), qsizetype(plainBytes.size())));
    const QString withGamma = dir.QFile(QStringLiteral("gamma.png"));
    // The new chunk goes in at byte 33: 8 bytes of signature plus 25 of IHDR, made of length 4,
    // type 4, data 13 and checksum 4. The value 45455 is 1/2.2 times 100000, and the checksum
    // covers type and data but not the length.
    const auto insert = testing_support::RunProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys,struct,zlib\n"
                        "d=open(sys.argv[1],'rb').read(); body=b'gAMA'+struct.pack('>I',45455)\n"
                        "c=struct.pack('>I',4)+body+struct.pack('>I',zlib.crc32(body))\n"
                        "open(sys.argv[2],'wb').write(d[:33]+c+d[33:])\n"),
         plain, withGamma});
    ASSERT_TRUE(insert.Ok()) << insert.Describe();

    auto save = [&](TPngImage& Png, const char* Name) {
        const QString path = dir.QFile(QString::fromUtf8(Name));
        Png.SaveToFile(path);
        return path;
    };
    TPngImage source;
    source.LoadFromFile(withGamma);
    TPngImage copy;
    ASSERT_TRUE(CopyPngImage(&source, &copy));
    const QString copied = save(copy, "copy.png");
    TPngImage faded;
    faded.Assign(&source);
    // The palette image has no room for alpha per pixel, so fading rebuilds it as true colour with
    // alpha, and the gamma chunk is lost in the process.
    ScalePngOpacity(&faded, 190);
    const QString rebuilt = save(faded, "faded.png");
    QStringList others;
    int n = 0;
    for (uint8_t type : kTypes) {
        auto png = Glyph(type);
        // Each type goes through graying, fading and gamma in turn, so the files checked below
        // carry the marks of several routines at once.
        ApplyDisabledOptions(png.get(), {pngBlendOnDisabled, pngGrayscaleOnDisabled});
        GammaCorrectPng(png.get(), 1.3f);
        others << save(*png, ("type" + std::to_string(n++) + ".png").c_str());
    }

    for (const QString& file : QStringList{copied, rebuilt} + others) {
        const auto check = testing_support::RunProgram(QStringLiteral("pngcheck"), {QStringLiteral("-v"), file});
        EXPECT_TRUE(check.Ok()) << file.toStdString() << "\n" << check.Out.toStdString();
        if (file == copied) {
            EXPECT_TRUE(check.Out.contains("chunk gAMA")) << check.Out.toStdString();
        }
        if (file == rebuilt) {
            EXPECT_FALSE(check.Out.contains("chunk gAMA")) << check.Out.toStdString();
            EXPECT_TRUE(check.Out.contains("RGB+alpha")) << check.Out.toStdString();
        }
        // The script joins the IDAT chunks, since a stream may be split over several, and steps 12
        // + n bytes per chunk for length, type, data and checksum. The inflated size must be one
        // filter byte plus the pixel bytes for each row: a 4 x 2 image with 8-bit RGBA gives 2 *
        // (1 + 16) = 34, a palette one 2 * (1 + 4) = 10.
        const auto inflate = testing_support::RunProgram(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys,struct,zlib\n"
                            "d=open(sys.argv[1],'rb').read(); p=8; idat=b''\n"
                            "while p<len(d):\n"
                            "  n,=struct.unpack('>I',d[p:p+4]); t=d[p+4:p+8]\n"
                            "  if t==b'IHDR': w,h,depth,ct=struct.unpack('>IIBB',d[p+8:p+18])\n"
                            "  if t==b'IDAT': idat+=d[p+8:p+8+n]\n"
                            "  p+=12+n\n"
                            "ch={0:1,2:3,3:1,4:2,6:4}[ct]\n"
                            "print(len(zlib.decompress(idat))==h*(1+(w*ch*depth+7)//8))\n"),
             file});
        EXPECT_EQ(inflate.Out.trimmed(), QByteArray("True")) << file.toStdString() << inflate.Describe();
    }
}

TEST(IsWindowsXPOrLater, FromVersionFivePointOne) {
    struct Case {
        DWORD Major, Minor;
        bool Expected;
    } cases[] = {{4, 0, false}, {5, 0, false}, {5, 1, true}, {5, 2, true}, {6, 0, true}, {10, 0, true}};
    // The pair must be compared as a whole: 6.0 counts as later than 5.1 although its minor number
    // is smaller. The checks do not stop the test, so the reset after the loop is reached even
    // when a case fails.
    for (const Case& c : cases) {
        TwSetVersion(c.Major, c.Minor, 1);
        EXPECT_EQ(IsWindowsXPOrLater(), c.Expected) << c.Major << "." << c.Minor;
    }
    TwSetVersion(0, 0, 0);
    // Version 0.0 would be below 5.1, so a true answer here shows that three zeros are not taken
    // as a version but end the override.
    EXPECT_TRUE(IsWindowsXPOrLater());
}
