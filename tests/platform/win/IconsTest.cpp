// Icons, .ico files and image lists.
#include "Canvas.h"

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

using wintest::Canvas;

namespace {

// A 32-bit colour DIB with alpha and a blank monochrome mask: an alpha icon as the program builds it.
HICON AlphaIcon(int w, int h, uint32_t argb) {
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The loop can treat the pixels as one run of w * h values because 32-bit rows need no
    // padding. A positive height stores rows bottom-up, which makes no difference when each pixel
    // has the same value.
    for (int i = 0; i < w * h; ++i) static_cast<uint32_t*>(bits)[i] = argb;
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    // With fIcon TRUE the two hotspot zeros are ignored, since an icon's hotspot is its centre.
    ICONINFO ii{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(color); // the icon keeps copies
    DeleteObject(mask);
    return icon;
}

TEST(Icons, AlphaIconBlendsOverTheBackground) {
    HICON icon = AlphaIcon(2, 2, 0x80FF0000); // half-transparent red, straight alpha
    ASSERT_TRUE(icon);
    Canvas c(4, 4, RGB(0, 0, 255));
    // Zero width and height without DI_DEFAULTSIZE mean the icon's own size, so this paints the
    // 2×2 block from (1, 1) to (2, 2).
    ASSERT_TRUE(DrawIconEx(c.dc, 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
    // Alpha 128 gives red 128 and blue 127. The added 127 rounds the division by 255 to nearest.
    EXPECT_EQ(c.At(1, 1), RGB((255 * 128 + 127) / 255, 0, (255 * 127 + 127) / 255));
    // This pixel and (3, 3) touch the painted block diagonally at opposite corners, so an offset
    // or size error of one pixel would show.
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(c.At(3, 3), RGB(0, 0, 255));
    EXPECT_TRUE(DestroyIcon(icon));
    // The first call ended the handle's life, so a second one must report failure.
    EXPECT_FALSE(DestroyIcon(icon));
}

// Into a 32-bit bitmap the icon's alpha goes with its colour, layered over the bitmap's own (here 0),
// so a picture read back from the bitmap keeps its transparency.
TEST(Icons, AlphaIconLeavesItsAlphaInA32BitBitmap) {
    HICON icon = AlphaIcon(1, 1, 0xC80000FF); // blue at alpha 200
    BITMAPINFO bmi{};
    // The negative height makes the rows run top-down, and the bitmap is one pixel wider than the
    // icon so that px[1] can show where painting stops.
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    const auto* px = static_cast<const uint32_t*>(bits);
    // The blue byte is stored already multiplied by alpha, so the whole pixel is 0xC80000C8.
    EXPECT_EQ(px[0], 0xC8u << 24 | 0xC8u);  // alpha 200, blue 255 at 200/255 over black
    EXPECT_EQ(px[1], 0u);                   // outside the icon: untouched
    // A bitmap cannot be deleted while a DC holds it, so the old one goes back first. px points
    // into the target's memory and is not valid after DeleteObject.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);
    DestroyIcon(icon);
}

TEST(Icons, MaskedIconLeavesMaskedPixelsAndReturnsCopiesOfItsBitmaps) {
    Canvas colour(2, 1, RGB(0, 255, 0));
    // The leftmost pixel is the highest bit: 0x40 is 01 followed by zeros, so pixel 0 is opaque
    // and pixel 1 masked. CreateBitmap takes rows padded to 16 bits, hence the second byte.
    const BYTE maskRows[2] = {0x40, 0}; // second pixel transparent
    HBITMAP mask = CreateBitmap(2, 1, 1, 1, maskRows);
    ICONINFO ii{TRUE, 0, 0, mask, colour.bm};
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(mask);
    Canvas c(2, 1, RGB(9, 9, 9));
    DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(c.At(0, 0), RGB(0, 255, 0));
    // The colour bitmap is green here too, so only the mask can have kept the background.
    EXPECT_EQ(c.At(1, 0), RGB(9, 9, 9));
    ICONINFO out{};
    ASSERT_TRUE(GetIconInfo(icon, &out));
    EXPECT_TRUE(out.fIcon);
    BITMAP bm{};
    GetObjectW(out.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_TRUE(DeleteObject(out.hbmColor)); // the caller owns both
    EXPECT_TRUE(DeleteObject(out.hbmMask));
    // Flags of 0 leave the source icon alive, so the stretched copy is a second handle and both
    // are destroyed below.
    HICON big = static_cast<HICON>(CopyImage(icon, IMAGE_ICON, 4, 2, 0));
    Canvas c2(4, 2, RGB(9, 9, 9));
    DrawIconEx(c2.dc, 0, 0, big, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(c2.At(0, 0), RGB(0, 255, 0));
    DestroyIcon(big);
    DestroyIcon(icon);
}

// A one-image .ico file: a 2×2 32-bit DIB with its AND mask.
QByteArray IcoFile(uint32_t argb) {
    QByteArray dib;
    // An icon's DIB header counts the colour rows and the mask rows together, so a 2-pixel-high
    // image states a height of 4.
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 2, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dib.append(reinterpret_cast<const char*>(&h), sizeof h);
    for (int i = 0; i < 4; ++i) dib.append(reinterpret_cast<const char*>(&argb), 4);
    // Two mask pixels need 2 bits, padded to 4 bytes a row, and two rows make 8. Zero bits mark
    // each pixel as opaque.
    dib.append(QByteArray(8, '\0')); // mask rows of 4 bytes
    QByteArray file;
    // Reserved word, type 1 for icons, and an image count of 1.
    const uint16_t head[3] = {0, 1, 1};
    file.append(reinterpret_cast<const char*>(head), 6);
    // Width, height, palette size and a reserved byte, then two little-endian words: 1 plane and
    // 32 bits per pixel.
    const uint8_t entry[8] = {2, 2, 0, 0, 1, 0, 32, 0};
    file.append(reinterpret_cast<const char*>(entry), 8);
    // The image follows the 6-byte header and one 16-byte entry, so it starts at 22. Its size is
    // 40 + 16 + 8 = 64 bytes.
    const uint32_t size = uint32_t(dib.size()), offset = 22;
    file.append(reinterpret_cast<const char*>(&size), 4);
    file.append(reinterpret_cast<const char*>(&offset), 4);
    return file + dib;
}

TEST(Icons, LoadsIcoFilesAndRejectsTruncatedOnes) {
    const std::string dir = testing::TempDir();
    const QString bad = QString::fromStdString(dir + "bad.ico");
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // Thirty bytes keep the whole directory but only 8 bytes of the image, while the entry still
    // promises 64.
    b.write(IcoFile(0xFF00FF00).left(30));
    b.close();
    // A file is opened by its name's bytes: a byte that is not UTF-8 (Latin-1 here) is the lone surrogate
    // U+DC00 + the byte in the name.
    const std::pair<std::string, QString> goods[] = {
        {dir + "good.ico", QString::fromStdString(dir + "good.ico")},
        {dir + "caf\xe9.ico", QString::fromStdString(dir + "caf") + QChar(0xDCE9) + QStringLiteral(".ico")},
    };
    for (const auto& [bytes, name] : goods) {
        SCOPED_TRACE(bytes);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is loaded.
        std::ofstream(bytes, std::ios::binary) << IcoFile(0xFF00FF00).toStdString();
        HICON icon = static_cast<HICON>(
            LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(name.utf16()), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
        ::unlink(bytes.c_str());
        // The file is already unlinked at this point, so a failed assertion does not leave it
        // behind.
        ASSERT_TRUE(icon);
        Canvas c(2, 2);
        DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        EXPECT_EQ(c.At(1, 1), RGB(0, 255, 0));
        DestroyIcon(icon);
    }
    EXPECT_EQ(LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(bad.utf16()), IMAGE_ICON, 0, 0, LR_LOADFROMFILE),
              nullptr);
    EXPECT_EQ(LoadImageW(nullptr, u"/nonexistent.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST(Icons, SystemIconsComeInTheWantedSize) {
    HICON small = static_cast<HICON>(LoadImageW(nullptr, IDI_INFORMATION, IMAGE_ICON, 16, 16, 0));
    ASSERT_TRUE(small);
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(small, &ii));
    BITMAP bm{};
    GetObjectW(ii.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 16);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    Canvas c(16, 16);
    DrawIconEx(c.dc, 0, 0, small, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(c.At(0, 0), RGB(255, 255, 255)); // transparent corner
    EXPECT_NE(c.At(8, 3), RGB(255, 255, 255));
    EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0), nullptr);
    DestroyIcon(small);
}

TEST(ImageLists, AddReplaceRemoveKeepIndexes) {
    HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR32 | ILC_MASK, 0, 4);
    ASSERT_TRUE(list);
    HICON red = AlphaIcon(2, 2, 0xFFFF0000), blue = AlphaIcon(4, 4, 0xFF0000FF);
    EXPECT_EQ(ImageList_AddIcon(list, red), 0);
    EXPECT_EQ(ImageList_AddIcon(list, blue), 1); // scaled to the list's size
    DestroyIcon(red);                            // the list keeps its own copy
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, 2);
    Canvas c(4, 2);
    // Image 0 fills columns 0 and 1 and image 1 columns 2 and 3, so the pixels checked below are
    // the lower right one of each.
    ASSERT_TRUE(ImageList_Draw(list, 0, c.dc, 0, 0, ILD_NORMAL));
    ASSERT_TRUE(ImageList_Draw(list, 1, c.dc, 2, 0, ILD_TRANSPARENT));
    EXPECT_EQ(c.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(c.At(3, 1), RGB(0, 0, 255));
    // Index 2 is one past the last image.
    EXPECT_FALSE(ImageList_Draw(list, 2, c.dc, 0, 0, ILD_NORMAL));
    // Replacing an existing index returns that index; -1 would append instead. This second use is
    // why blue outlives red.
    EXPECT_EQ(ImageList_ReplaceIcon(list, 0, blue), 0);
    HICON got = ImageList_GetIcon(list, 0, ILD_NORMAL);
    Canvas c2(2, 2);
    DrawIconEx(c2.dc, 0, 0, got, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(c2.At(0, 0), RGB(0, 0, 255));
    DestroyIcon(got);
    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    EXPECT_TRUE(ImageList_RemoveAll(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    DestroyIcon(blue);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
}

TEST(ImageLists, MaskedAddAndSelectedBlend) {
    HIMAGELIST list = ImageList_Create(2, 1, ILC_COLOR24 | ILC_MASK, 0, 1);
    Canvas strip(4, 1, RGB(255, 0, 255));
    SetPixel(strip.dc, 1, 0, RGB(0, 0, 0));
    SetPixel(strip.dc, 3, 0, RGB(0, 200, 0));
    SelectObject(strip.dc, strip.old); // a bitmap is read while selected nowhere
    // The strip holds key, black, key, green. Cut at the list's width of 2, it gives image 0 as
    // key and black and image 1 as key and green; the return value is the index of the first.
    EXPECT_EQ(ImageList_AddMasked(list, strip.bm, RGB(255, 0, 255)), 0); // two images from one strip
    // Selecting the strip again returns the bitmap it displaces, so strip.old holds what it held
    // before the swap.
    strip.old = SelectObject(strip.dc, strip.bm);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    Canvas c(2, 1, RGB(50, 50, 50));
    ImageList_Draw(list, 1, c.dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(c.At(0, 0), RGB(50, 50, 50));
    EXPECT_EQ(c.At(1, 0), RGB(0, 200, 0));
    // Zero extents mean the full image size. Half of green 200 and half of blue 200 give 0, 100,
    // 100.
    ImageList_DrawEx(list, 1, c.dc, 0, 0, 0, 0, CLR_NONE, RGB(0, 0, 200), ILD_BLEND50);
    EXPECT_EQ(c.At(1, 0), RGB(0, 100, 100));
    ImageList_Destroy(list);
}

} // namespace
