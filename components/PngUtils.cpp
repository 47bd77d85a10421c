// components/PngUtils.cpp
#include "components/PngUtils.h"

#include "components/Graphics.h"
#include "rtl/Math.h"
#include "win/kernel32/synchapi.h"

#include <memory>
#include <vector>

namespace components {

namespace {

void RequireDest(const void* Dest) {
    if (!Dest) throw rtl::EAssertionFailed(QStringLiteral("Dest is nil! (PngUtils)"));
}

// Reads colours through Pixels, so the source's palette or grey levels need no decoding here. The
// alpha is set, not scaled: Amount everywhere, except 0 where BitTransparent is set and the pixel
// equals TC.
void RebuildAsRgbAlpha(vcl::TPngImage* Png, uint8_t Amount, bool BitTransparent, vcl::TColor TC) {
    vcl::TPngImage rgba;
    rgba.CreateBlank(vcl::COLOR_RGB, 8, Png->Width(), Png->Height());
    rgba.CreateAlpha();
    for (int y = 0; y < Png->Height(); ++y) {
        uint8_t* alpha = rgba.AlphaScanline(y);
        for (int x = 0; x < Png->Width(); ++x) {
            const vcl::TColor c = Png->Pixels(x, y);
            rgba.SetPixels(x, y, c);
            alpha[x] = BitTransparent && c == TC ? 0 : Amount;
        }
    }
    Png->Assign(&rgba);
}

// The PNG takes a 24- or 32-bit copy of the bitmap.
void AssignColourBitmap(vcl::TBitmap* Bitmap, vcl::TPngImage* Dest) {
    if (Bitmap->PixelFormat() == vcl::pf24bit || Bitmap->PixelFormat() == vcl::pf32bit) {
        Dest->Assign(Bitmap);
        return;
    }
    // The conversion is done on a working copy, so the caller's bitmap keeps its own pixel format.
    vcl::TBitmap work;
    work.Assign(Bitmap);
    work.SetPixelFormat(vcl::pf24bit);
    Dest->Assign(&work);
}

// Dest must already hold its picture, since the loop takes its size from it. AlphaAt gets image
// coordinates, and its answer replaces whatever alpha the pixel had.
template <class F> void FillAlpha(vcl::TPngImage* Dest, F AlphaAt) {
    Dest->CreateAlpha();
    for (int y = 0; y < Dest->Height(); ++y) {
        uint8_t* alpha = Dest->AlphaScanline(y);
        for (int x = 0; x < Dest->Width(); ++x) alpha[x] = AlphaAt(x, y);
    }
}

// The colour bitmap's own alpha, read as a top-down 32-bit image; used only when some pixel has any,
// else the icon's mask stays.
void ReadIconAlpha(vcl::TBitmap& Colour, int W, int H, std::vector<uint8_t>& Mask) {
    if (W <= 0 || H <= 0) return;
    struct {
        BITMAPV4HEADER header;
        DWORD masks[3];
    } info{};
    info.header.bV4Size = sizeof(BITMAPV4HEADER);
    info.header.bV4Width = W;
    info.header.bV4Height = -H;
    info.header.bV4Planes = 1;
    info.header.bV4BitCount = 32;
    info.header.bV4V4Compression = BI_BITFIELDS;
    info.masks[0] = 0xFF0000;
    info.masks[1] = 0xFF00;
    info.masks[2] = 0xFF;
    std::vector<uint8_t> pixels(static_cast<size_t>(W) * H * 4, 0);
    HDC dc = Colour.Canvas()->Handle();
    const int rows = GetDIBits(dc, Colour.Handle(), 0, UINT(H), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    if (rows <= 0) return;
    bool any = false;
    // Alpha is the fourth byte of a pixel. If all those bytes are zero, using them would make the
    // whole icon invisible, so the mask built by the caller is kept.
    for (size_t i = 3; i < pixels.size() && !any; i += 4) any = pixels[i] != 0;
    if (!any) return;
    // Rows of 32-bit pixels have no padding, so both buffers run in step: with W = 16, pixel (2,
    // 1) is mask entry 18 and its alpha is byte 75. Mask must therefore hold W * H entries.
    for (size_t i = 0; i < Mask.size(); ++i) Mask[i] = pixels[4 * i + 3];
}

} // namespace

void ScalePngOpacity(vcl::TPngImage* Png, uint8_t Amount) {
    if (Png->Empty()) return;
    // Both values are read before CreateAlpha or the rebuild alters the picture, so that pixels
    // are still compared with the original transparent colour.
    const bool bitTransparent = Png->TransparencyMode() == vcl::ptmBit;
    const vcl::TColor tc = Png->TransparentColor();
    const uint8_t type = Png->Header().ColorType;
    if (type == vcl::COLOR_GRAYSCALE || type == vcl::COLOR_PALETTE) {
        RebuildAsRgbAlpha(Png, Amount, bitTransparent, tc);
        return;
    }
    if (type != vcl::COLOR_GRAYSCALEALPHA && type != vcl::COLOR_RGBALPHA) Png->CreateAlpha();
    for (int y = 0; y < Png->Height(); ++y) {
        uint8_t* alpha = Png->AlphaScanline(y);
        for (int x = 0; x < Png->Width(); ++x) {
            if (bitTransparent && Png->Pixels(x, y) == tc)
                alpha[x] = 0;
            else
                alpha[x] = static_cast<uint8_t>(rtl::Round(alpha[x] / 256.0 * (Amount + 1)));
        }
    }
    Png->SetModified(true);
}

void GrayscalePng(vcl::TPngImage* Png, uint8_t Amount) {
    if (Png->Empty()) return;
    const uint8_t type = Png->Header().ColorType;
    if (type == vcl::COLOR_GRAYSCALE || type == vcl::COLOR_GRAYSCALEALPHA) return;
    if (type == vcl::COLOR_PALETTE) {
        std::vector<vcl::TPngPaletteEntry> entries = Png->PaletteEntries();
        // Greying the entries changes the pixels that use them without touching their indexes. A
        // PNG palette holds at most 256 entries.
        if (entries.size() > 256) entries.resize(256);
        for (auto& e : entries) BlendPixelToGray(e.Red, e.Green, e.Blue, Amount);
        Png->SetPaletteEntries(entries);
        return;
    }
    // Only RGB pictures, with or without alpha, get this far. Scanline has three bytes per pixel
    // in blue, green, red order and alpha lies in a scanline of its own, so opacity is not
    // affected.
    for (int y = 0; y < Png->Height(); ++y) {
        uint8_t* row = Png->Scanline(y);
        for (int x = 0; x < Png->Width(); ++x) BlendPixelToGray(row[3 * x + 2], row[3 * x + 1], row[3 * x], Amount);
    }
    Png->SetModified(true);
}

void ApplyDisabledOptions(vcl::TPngImage* Png, TPngOptions Options) {
    // Fading comes first, so with both options a palette picture is already RGB with alpha when
    // GrayscalePng gets it, and is greyed pixel by pixel rather than through its palette.
    if (Options.Contains(pngBlendOnDisabled)) ScalePngOpacity(Png, 127);
    if (Options.Contains(pngGrayscaleOnDisabled)) GrayscalePng(Png, 255);
}

void DrawPng(vcl::TPngImage* Png, vcl::TCanvas* Canvas, const vcl::TRect& ARect, TPngOptions Options) {
    if (Options.Empty()) {
        Canvas->StretchDraw(ARect, Png);
        return;
    }
    // The options alter the picture itself, so they are applied to a copy; working on Png directly
    // would fade it further with each drawing.
    vcl::TPngImage copy;
    copy.Assign(Png);
    ApplyDisabledOptions(&copy, Options);
    Canvas->StretchDraw(ARect, &copy);
}

std::array<uint8_t, 3> ColorToTriple(vcl::TColor Color) {
    // TColor keeps red in its low byte, so the triple comes out as blue, green, red, the byte
    // order of a 24-bit scanline: 0x0000FF, pure red, gives {0, 0, 255}.
    return {static_cast<uint8_t>(Color >> 16), static_cast<uint8_t>(Color >> 8), static_cast<uint8_t>(Color)};
}

void ConvertToPng(vcl::TGraphic* Source, vcl::TPngImage* Dest) {
    RequireDest(Dest);
    if (auto* png = dynamic_cast<vcl::TPngImage*>(Source)) {
        Dest->Assign(png);
        return;
    }
    const int w = Source ? Source->Width() : 0, h = Source ? Source->Height() : 0;
    bool hasAlpha = false;
    // Pixels count as opaque until a branch below clears them. hasAlpha stays false when none is
    // cleared, and a plain bitmap then gets no alpha channel.
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 255);
    vcl::TBitmap work;
    work.SetPixelFormat(vcl::pf24bit);
    work.SetSize(w, h);
    if (auto* bitmap = dynamic_cast<vcl::TBitmap*>(Source)) {
        if (bitmap->Transparent()) {
            const vcl::TColor tc = bitmap->TransparentMode() == vcl::tmFixed
                                       ? bitmap->TransparentColor()
                                       : bitmap->Canvas()->Pixels(0, h - 1);
            // Pixels are copied one by one because drawing a transparent bitmap would leave out
            // those of the transparent colour. Without a fixed colour, the bottom left pixel
            // supplies it.
            for (int y = 0; y < h; ++y) {
                auto* row = static_cast<uint8_t*>(work.ScanLine(y));
                for (int x = 0; x < w; ++x) {
                    const vcl::TColor p = bitmap->Canvas()->Pixels(x, y);
                    if (p == tc) {
                        mask[static_cast<size_t>(y) * w + x] = 0;
                        hasAlpha = true;
                    }
                    const auto triple = ColorToTriple(p);
                    std::copy(triple.begin(), triple.end(), row + 3 * x);
                }
            }
        } else {
            work.Canvas()->Draw(0, 0, bitmap);
        }
    } else if (auto* icon = dynamic_cast<vcl::TIcon*>(Source)) {
        ICONINFO info{};
        if (!icon->Empty() && GetIconInfo(icon->Handle(), &info)) {
            // Both bitmaps are ours now; the wrappers free them on every path.
            vcl::TBitmap colour, iconMask;
            if (info.hbmColor) colour.SetHandle(info.hbmColor);
            if (info.hbmMask) iconMask.SetHandle(info.hbmMask);
            if (!colour.Empty()) work.Canvas()->Draw(0, 0, &colour);
            // White in an icon's mask means transparent. A monochrome icon has a mask of double
            // height with this part in the upper half, so the loop must stop at h.
            if (!iconMask.Empty())
                for (int y = 0; y < h && y < iconMask.Height(); ++y)
                    for (int x = 0; x < w && x < iconMask.Width(); ++x)
                        if (GetPixel(iconMask.Canvas()->Handle(), x, y) & 0xFFFFFF) {
                            mask[static_cast<size_t>(y) * w + x] = 0;
                            hasAlpha = true;
                        }
            if (!colour.Empty() && GetDeviceCaps(colour.Canvas()->Handle(), BITSPIXEL) == 32 && IsWindowsXPOrLater()) {
                hasAlpha = true;
                ReadIconAlpha(colour, w, h, mask);
            }
        }
    }
    Dest->Assign(&work);
    if (hasAlpha) FillAlpha(Dest, [&](int x, int y) { return mask[static_cast<size_t>(y) * w + x]; });
}

void CreatePngFromBitmapAndMask(vcl::TBitmap* Bitmap, vcl::TBitmap* Mask, vcl::TPngImage* Dest, bool InverseMask) {
    RequireDest(Dest);
    AssignColourBitmap(Bitmap, Dest);
    FillAlpha(Dest, [&](int x, int y) {
        // The low byte is the red part, which is enough for a grey mask. White is opaque by
        // default; InverseMask makes black opaque instead, so a mask value of 64 gives alpha 191.
        const uint8_t m = static_cast<uint8_t>(Mask->Canvas()->Pixels(x, y) & 0xFF);
        return InverseMask ? static_cast<uint8_t>(255 - m) : m;
    });
}

void CreatePngFromMaskedBitmap(vcl::TBitmap* Bitmap, vcl::TColor MaskColor, vcl::TPngImage* Dest) {
    RequireDest(Dest);
    AssignColourBitmap(Bitmap, Dest);
    // Colours are compared in the caller's bitmap and must match exactly, so a shade close to
    // MaskColor stays fully opaque.
    FillAlpha(Dest, [&](int x, int y) { return Bitmap->Canvas()->Pixels(x, y) == MaskColor ? 0 : 255; });
}

bool IsWindowsXPOrLater() {
    OSVERSIONINFOW info{};
    // GetVersionExW needs the structure's size filled in before the call, or it fails and the
    // answer is false.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info)) return false;
    // Version 5.0 is refused, while 5.1, 5.2 and everything from 6.0 on pass; the minor version
    // matters only when the major one is 5.
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT &&
           (info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion >= 1));
}

} // namespace components
