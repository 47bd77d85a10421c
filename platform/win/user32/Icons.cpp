// Icons: creation from bitmaps, drawing, copying, and loading .ico files.
#include "win/user32/Icons.h"
#include "win/user32/twicons.h"
#include "win/kernel32/winbase.h"
#include "win/kernel32/winres.h"
#include "win/kernel32/Utf8.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winuser {

namespace {

// Keeps icons and cursors as plain pixel images in a process-wide table and hands out handles to
// them. The load, create and copy calls decode or read a source into an IconImage, scale it where
// a size was asked for, and register it as a new handle. The drawing and query calls look the
// handle up again and work from the stored pixels. Pictures from a module's resources are
// rewrapped as one-entry icon files, so they share a decoder with .ico files. An icon lives until
// DestroyIcon removes it from the table.
struct Icon {
    IconImage image;
    bool isIcon = true;
    DWORD hotX = 0, hotY = 0;
};

// The table owns the icons. Holding them through unique_ptr means an Icon stays at its address
// when the map grows, so a pointer from LookupIcon lasts until that icon is erased.
struct IconTable {
    std::unordered_map<uintptr_t, std::unique_ptr<Icon>> icons;
    uintptr_t next = 0x7F000000; // apart from GDI handles
};

// The table is created on first use and never deleted, so handles still resolve while static
// objects are being destroyed at exit.
IconTable& Icons() {
    static IconTable* t = new IconTable;
    return *t;
}

// Null for a handle that was never issued or is already destroyed; callers test for that instead
// of trusting the handle. The pointer is borrowed and dies with DestroyIcon.
Icon* LookupIcon(HICON h) {
    auto& t = Icons();
    auto it = t.icons.find(reinterpret_cast<uintptr_t>(h));
    return it == t.icons.end() ? nullptr : it->second.get();
}

// Takes ownership and issues the next number. Numbers only go up (0x7F000000, 0x7F000004, ...), so
// a destroyed icon's handle is not given to a later icon and a stale one finds nothing.
HICON AddIcon(std::unique_ptr<Icon> icon) {
    auto& t = Icons();
    const uintptr_t h = t.next;
    t.next += 4;
    t.icons.emplace(h, std::move(icon));
    return reinterpret_cast<HICON>(h);
}

// A 32-bit top-down DIB section holding the image's colours (alpha kept).
HBITMAP ColorBitmap(const IconImage& img) {
    BITMAPINFO bmi{};
    // The negative height makes the rows top-down, the order argb is stored in, so the copy below
    // can use a single index for both.
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), img.width, -img.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bm) return nullptr;
    auto* p = static_cast<uint32_t*>(bits);
    // Images without alpha hold 0xFF in the top byte of opaque pixels. It is cleared here because
    // ImageFromBitmaps takes a nonzero top byte in a 32-bit bitmap to mean real alpha, and would
    // then stop deriving opacity from the mask.
    for (size_t i = 0; i < img.argb.size(); ++i) p[i] = img.hasAlpha ? img.argb[i] : (img.argb[i] & 0xFFFFFF);
    return bm;
}

// White marks a transparent pixel and black an opaque one, the sense ImageFromBitmaps reads back.
HBITMAP MaskBitmap(const IconImage& img) {
    HBITMAP bm = CreateBitmap(img.width, img.height, 1, 1, nullptr);
    wingdi::Bitmap* b = wingdi::GetBitmap(bm);
    if (!b) return bm;
    wingdi::PixelTarget t = wingdi::TargetOf(*b);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            t.Set(x, y, img.transparent[size_t(y) * size_t(img.width) + size_t(x)] ? 0xFFFFFF : 0);
    return bm;
}

// Picks the .ico entry nearest the wanted size (then the deepest) and decodes it.
bool DecodeIco(const QByteArray& data, int cx, int cy, IconImage& out) {
    // Little-endian reads with no bounds check of their own: each use has to come after a test
    // that the data reaches that far. `out` should arrive empty, since the PNG branch appends to
    // it.
    auto u16 = [&](qsizetype off) { return uint16_t(uint8_t(data[off]) | uint8_t(data[off + 1]) << 8); };
    auto u32 = [&](qsizetype off) { return uint32_t(u16(off)) | uint32_t(u16(off + 2)) << 16; };
    if (data.size() < 6 || u16(0) != 0 || (u16(2) != 1 && u16(2) != 2)) return false;
    const int count = u16(4);
    // The whole directory must be present, 6 bytes plus 16 per entry, before the loop reads any of
    // it.
    if (count == 0 || data.size() < 6 + qsizetype(count) * 16) return false;
    int best = -1;
    long bestScore = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype e = 6 + qsizetype(i) * 16;
        // A size byte of 0 stands for 256, which does not fit in a byte.
        const int w = uint8_t(data[e]) ? uint8_t(data[e]) : 256,
                  h = uint8_t(data[e + 1]) ? uint8_t(data[e + 1]) : 256;
        const int bpp = u16(e + 6);
        // Lower is better. The factor of 1000 lets size outweigh depth: for a wanted 32x32, a
        // 32x32 entry scores -32 at 32 bits and -8 at 8 bits, while a 48x48 one at 32 bits scores
        // 31968. On a tie the earlier entry stays.
        const long score = long(std::abs(w - cx) + std::abs(h - cy)) * 1000 - bpp;
        if (best < 0 || score < bestScore) best = i, bestScore = score;
    }
    const qsizetype e = 6 + qsizetype(best) * 16;
    const uint32_t size = u32(e + 8), offset = u32(e + 12);
    // The offset is tested first so that the subtraction after it cannot wrap. The minimum of 8
    // bytes leaves room for a PNG signature.
    if (offset > uint64_t(data.size()) || size > uint64_t(data.size()) - offset || size < 8) return false;
    const QByteArray entry = data.mid(qsizetype(offset), qsizetype(size));
    // An entry may be a complete PNG file instead of a DIB, told apart by its first bytes. Its
    // transparency comes from the alpha channel, as it carries no AND mask.
    if (entry.startsWith("\x89PNG")) {
        QImage png = QImage::fromData(entry, "PNG").convertToFormat(QImage::Format_ARGB32);
        if (png.isNull()) return false;
        out.width = png.width();
        out.height = png.height();
        out.hasAlpha = true;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                const uint32_t p = png.pixel(x, y);
                out.argb.push_back(p);
                out.transparent.push_back((p >> 24) == 0);
            }
        return true;
    }
    // A DIB: header, colour table, XOR image, then the AND mask, both bottom-up; the height counts both.
    if (entry.size() < qsizetype(sizeof(BITMAPINFOHEADER))) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, entry.constData(), sizeof h);
    // The limits keep the size sums below small. The height may be twice the width's limit because
    // it covers both the XOR image and the mask. Top-down (negative height) and compressed DIBs
    // are refused.
    if (h.biSize < sizeof h || h.biSize > uint64_t(entry.size()) || h.biWidth <= 0 || h.biWidth > 1024 ||
        h.biHeight <= 0 || h.biHeight > 2048 || h.biCompression != BI_RGB)
        return false;
    const int w = h.biWidth, ht = h.biHeight / 2, bpp = h.biBitCount;
    if (ht <= 0 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) return false;
    // A count of 0 means a full table, and a larger one is cut to what the depth can index: at 4
    // bits, 0 and 300 both give 16. Deeper images are read as having no table.
    const uint64_t colors =
        bpp <= 8 ? (h.biClrUsed ? std::min<uint32_t>(h.biClrUsed, 1u << bpp) : (1u << bpp)) : 0;
    // Rows are padded to 4 bytes. A 17-pixel row at 4 bits is 68 bits, so 12 bytes, and its mask
    // row is 17 bits, so 4 bytes.
    const uint64_t stride = ((uint64_t(w) * bpp + 31) / 32) * 4, maskStride = ((uint64_t(w) + 31) / 32) * 4;
    // One test covers each read in the pixel loop. A 32x32 image at 32 bits needs 40 + 0 + 4096 +
    // 128 = 4264 bytes.
    const uint64_t need = h.biSize + colors * 4 + stride * ht + maskStride * ht;
    if (need > uint64_t(entry.size())) return false;
    const auto* base = reinterpret_cast<const uint8_t*>(entry.constData());
    const uint8_t* table = base + h.biSize;
    const uint8_t* xorBits = table + colors * 4;
    const uint8_t* andBits = xorBits + stride * ht;
    out.width = w;
    out.height = ht;
    out.argb.assign(size_t(w) * size_t(ht), 0);
    out.transparent.assign(out.argb.size(), 0);
    bool anyAlpha = false;
    for (int y = 0; y < ht; ++y) {
        // The file's last row is the top of the picture, so counting back from ht - 1 turns it
        // into top-down order.
        const uint8_t* row = xorBits + stride * uint64_t(ht - 1 - y);
        const uint8_t* mrow = andBits + maskStride * uint64_t(ht - 1 - y);
        for (int x = 0; x < w; ++x) {
            uint32_t v = 0;
            // Table entries are blue, green, red and a spare byte. The spare is dropped, leaving
            // the top byte 0, and an index beyond a shortened table gives black instead of reading
            // into the pixels.
            auto fromTable = [&](unsigned idx) {
                if (idx >= colors) return 0u;
                const uint8_t* q = table + idx * 4;
                return uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16;
            };
            switch (bpp) {
            case 32:
                std::memcpy(&v, row + 4 * x, 4);
                break;
            case 24:
                v = uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
                break;
            case 8:
                v = fromTable(row[x]);
                break;
            case 4:
                // Two pixels share a byte with the left one in the high half: x = 2 takes the high
                // four bits of row[1], x = 3 the low four.
                v = fromTable((row[x / 2] >> ((x & 1) ? 0 : 4)) & 15);
                break;
            default:
                v = fromTable((row[x / 8] >> (7 - x % 8)) & 1);
                break;
            }
            // A 32-bit image whose top bytes are all 0 counts as having no alpha; taken literally
            // it would be wholly invisible.
            if (bpp == 32 && (v >> 24)) anyAlpha = true;
            const size_t k = size_t(y) * size_t(w) + size_t(x);
            out.argb[k] = v;
            out.transparent[k] = (mrow[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    out.hasAlpha = anyAlpha;
    // Without alpha the mask decides: opaque pixels get 0xFF and transparent ones 0. The colour
    // under a transparent pixel is kept, because DrawImage shows it when asked for DI_IMAGE alone.
    if (!anyAlpha)
        for (size_t k = 0; k < out.argb.size(); ++k)
            out.argb[k] = (out.argb[k] & 0xFFFFFF) | (out.transparent[k] ? 0 : 0xFF000000u);
    return true;
}

// ---- images from a module's resources ----------------------------------------------------------

// A resource's bytes (valid for the life of the process); false with the last error when missing.
bool ResourceBytes(HINSTANCE module, LPCWSTR name, LPCWSTR type, const uint8_t*& data, DWORD& size) {
    HRSRC info = FindResourceW(module, name, type);
    if (!info) return false;
    data = static_cast<const uint8_t*>(LockResource(LoadResource(module, info)));
    size = SizeofResource(module, info);
    return data != nullptr;
}

// A resource bitmap: the module keeps the DIB without its file header, so the header is put back
// for the image reader, its pixel offset worked out from the DIB header. Asked for a DIB section, a
// 24-bit resource keeps its 24 bits; every other load gives 32 bits, as a display of that depth does.
HBITMAP ResourceBitmap(HINSTANCE module, LPCWSTR name, int cx, int cy, UINT flags) {
    const uint8_t* dib = nullptr;
    DWORD size = 0;
    if (!ResourceBytes(module, name, RT_BITMAP, dib, size)) return nullptr;
    auto fail = [] { SetLastError(ERROR_BAD_FORMAT); return nullptr; };
    // The smallest DIB header is 12 bytes; this makes the reads of the header size and of the
    // 12-byte form's depth stay inside the resource.
    if (size < 12) return fail();
    uint32_t headerSize;
    std::memcpy(&headerSize, dib, 4);
    // Past this test a header that is not 12 bytes long has at least 40 bytes present, which
    // covers the fields read up to offset 35.
    if (headerSize != 12 && (headerSize < 40 || headerSize > size)) return fail();
    uint64_t colors = 0;
    int bpp = 0;
    // `colors` counts bytes, not entries. The 12-byte header has no used-colours field and its
    // table has 3-byte entries, so 8 bits always means 768 bytes.
    if (headerSize == 12) {
        bpp = dib[10] | dib[11] << 8;
        colors = bpp <= 8 ? (uint64_t(1) << bpp) * 3 : 0;
    } else {
        bpp = dib[14] | dib[15] << 8;
        uint32_t compression, used;
        std::memcpy(&compression, dib + 16, 4);
        std::memcpy(&used, dib + 32, 4);
        // Entries are 4 bytes here: an 8-bit image using 16 colours has 64 bytes of table, and one
        // giving 0 has the full 1024. Above 8 bits a table is there only if the header counts one,
        // and it still has to be skipped.
        if (bpp <= 8) colors = (used && used < (1u << bpp) ? used : (1u << bpp)) * 4;
        else colors = used * uint64_t(4);
        // With a 40-byte header the three 4-byte channel masks follow the header and push the
        // pixels back; longer headers hold the masks within themselves.
        if (compression == BI_BITFIELDS && headerSize == 40) colors += 12;
    }
    // For an 8-bit image with a 40-byte header and full table this is 14 + 40 + 1024 = 1078. The
    // sum is 64-bit so a huge colour count fails the next test instead of wrapping past it.
    const uint64_t offBits = 14 + uint64_t(headerSize) + colors;
    if (offBits > 14 + uint64_t(size)) return fail();
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    const uint32_t fileSize = 14 + size, off = uint32_t(offBits);
    std::memcpy(file.data() + 2, &fileSize, 4);
    std::memcpy(file.data() + 10, &off, 4);
    file.append(reinterpret_cast<const char*>(dib), qsizetype(size));
    QImage q = QImage::fromData(file, "BMP");
    if (q.isNull()) return fail();
    // A dimension of 0 keeps the picture's own, so giving only one stretches the picture in that
    // direction alone.
    if (cx || cy) q = q.scaled(cx ? cx : q.width(), cy ? cy : q.height());
    const bool keep24 = (flags & LR_CREATEDIBSECTION) && bpp == 24;
    // Qt's BGR888 lays out a pixel as a 24-bit DIB does.
    q = q.convertToFormat(keep24 ? QImage::Format_BGR888 : QImage::Format_ARGB32);
    const int depth = keep24 ? 24 : 32;
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), q.width(), -q.height(), 1, WORD(depth), BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bm) return nullptr;
    // Copying goes row by row because of the padding: 5 pixels at 24 bits are 15 bytes in a
    // 16-byte row. Only the pixel bytes are copied, so Qt's own row padding does not matter.
    const ptrdiff_t stride = ((ptrdiff_t(q.width()) * depth + 31) / 32) * 4;
    for (int y = 0; y < q.height(); ++y)
        std::memcpy(static_cast<uint8_t*>(bits) + y * stride, q.constScanLine(y), size_t(q.width()) * size_t(depth / 8));
    return bm;
}

// The whole of a file of at most Limit bytes, opened by its name's bytes (a byte that is not UTF-8 is
// the lone surrogate that carries it); false for a file that is missing, no file, or larger.
bool ReadSmallFile(LPCWSTR name, qint64 Limit, QByteArray& Data) {
    const auto* wide = reinterpret_cast<const char16_t*>(name);
    const int fd = ::open(winkernel::Utf16ToUtf8(wide, std::char_traits<char16_t>::length(wide)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Directories, devices and pipes are refused here, as is a file already over the limit, before
    // anything is read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= Limit;
    Data.clear();
    char buffer[1 << 16];
    // The file can grow after fstat, so the loop stops once the limit is passed and the size is
    // tested again at the end. At most one buffer beyond the limit is held.
    while (ok && Data.size() <= Limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal has not failed and is tried again. Below, 0 is the normal
        // end of the file and a negative count an error.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        Data.append(buffer, qsizetype(n));
    }
    ::close(fd);
    return ok && Data.size() <= Limit;
}

} // namespace

// Works in two steps: the group resource lists the pictures, and the chosen entry names a second
// resource holding the pixels. cx and cy only steer the choice; the picture comes back at its own
// size and the caller scales it. `out` and `hotspot` are written only on success.
bool ResourceIcon(HINSTANCE module, LPCWSTR name, bool cursor, int cx, int cy, IconImage& out, POINT* hotspot) {
    const uint8_t* group = nullptr;
    DWORD size = 0;
    if (!ResourceBytes(module, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, group, size)) return false;
    // The group directory: a 6-byte header, then 14 bytes per picture naming its RT_ICON/RT_CURSOR id.
    auto u16 = [](const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); };
    const int count = size >= 6 ? u16(group + 4) : 0;
    // A zero count is caught first, which also covers a resource under 6 bytes, so the subtraction
    // cannot wrap. The rest checks that the entries fit and that the group is of the wanted kind,
    // 1 for icons and 2 for cursors.
    if (count == 0 || (size - 6) / 14 < uint32_t(count) || u16(group + 2) != (cursor ? 2 : 1)) {
        SetLastError(ERROR_BAD_FORMAT);
        return false;
    }
    int best = -1;
    long bestScore = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = group + 6 + i * 14;
        int w, h;
        if (cursor) {
            // Cursor entries hold 16-bit sizes, with a height that counts image and mask together:
            // 64 stands for a 32-pixel cursor.
            w = u16(e), h = u16(e + 2) / 2;
        } else {
            w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        }
        // Same weighting as in DecodeIco: nearest size first, then the greater depth.
        const long score = long(std::abs(w - cx) + std::abs(h - cy)) * 1000 - u16(e + 6);
        if (best < 0 || score < bestScore) best = i, bestScore = score;
    }
    const uint8_t* picture = nullptr;
    DWORD pictureSize = 0;
    // The first 12 bytes of a group entry match an .ico entry, but then comes a 2-byte resource id
    // where the file has a 4-byte offset.
    const WORD id = u16(group + 6 + best * 14 + 12);
    if (!ResourceBytes(module, MAKEINTRESOURCEW(id), cursor ? RT_CURSOR : RT_ICON, picture, pictureSize))
        return false;
    POINT hot{0, 0};
    // A cursor picture starts with its hotspot as two 16-bit numbers. They must be taken off,
    // since the decoder expects the image header at the very start.
    if (cursor) {
        if (pictureSize < 4) {
            SetLastError(ERROR_BAD_FORMAT);
            return false;
        }
        hot = POINT{u16(picture), u16(picture + 2)};
        picture += 4;
        pictureSize -= 4;
    }
    // One picture is an .ico of one entry: the file decoder does the rest.
    QByteArray ico(22, '\0');
    // The 22 bytes are a 6-byte file header and one 16-byte entry, typed as an icon with a count
    // of 1. The entry's size bytes stay 0 and so read as 256x256, which does no harm: with a
    // single entry there is no choice to make, and the real size comes from the picture.
    ico[2] = 1;
    ico[4] = 1;
    const uint32_t offset = 22;
    std::memcpy(ico.data() + 6 + 8, &pictureSize, 4);
    std::memcpy(ico.data() + 6 + 12, &offset, 4);
    ico.append(reinterpret_cast<const char*>(picture), qsizetype(pictureSize));
    IconImage img;
    if (!DecodeIco(ico, cx, cy, img)) {
        SetLastError(ERROR_BAD_FORMAT);
        return false;
    }
    out = std::move(img);
    if (hotspot) *hotspot = hot;
    return true;
}

namespace {

// The message-box icons from the program's icon theme: the picture of the nearest size at or above the
// wanted one (else the largest), scaled. A null image when the theme is not installed.
QImage ThemeIcon(uintptr_t id, int size) {
    const char* name = id == 32513 ? "status/dialog-error"
                       : id == 32514 ? "apps/help-browser"
                       : id == 32515 ? "status/dialog-warning"
                       : id == 32516 ? "status/dialog-information"
                                     : nullptr;
    // Ids without a name here, such as the application icon and the shield, give a null image, and
    // SystemIcon draws them.
    if (!name) return {};
    QImage best;
    // Sizes are tried upwards and one that cannot be read is skipped. For a wanted 20 the 22-pixel
    // picture ends the search and is scaled down; for 48 the 32-pixel one is left at the end and
    // is scaled up.
    for (const int side : {16, 22, 24, 32}) {
        const QImage picture(QStringLiteral("/usr/share/icons/Tango/%1x%1/%2.png").arg(side).arg(QLatin1String(name)));
        if (picture.isNull()) continue;
        best = picture;
        if (side >= size) break;
    }
    if (best.isNull()) return {};
    if (best.width() != size || best.height() != size)
        best = best.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return best.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The system's standard icons (IDI_*) at the wanted size: the icon theme's where it has them, else drawn.
bool SystemIcon(uintptr_t id, int size, IconImage& out) {
    if (id < 32512 || id > 32518) return false;
    // Qt needs its application object before text can be painted, and the drawn signs below use
    // fonts.
    wingdi::EnsureGuiApplication();
    QImage img = ThemeIcon(id, size);
    if (img.isNull()) {
        img = QImage(size, size, QImage::Format_ARGB32);
        // A new QImage has undefined contents, so it is cleared before anything is drawn on it.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Shapes are placed as fractions of the size, so one drawing serves all sizes: at 32 the
        // disc runs from 0.96 to 31.04.
        const double s = size;
        // Shared by the question and information icons: a filled disc with a bold white character
        // in its centre. The pixel size is held to at least 1 because Qt does not accept 0.
        auto sign = [&](QColor disc, const QString& mark) {
            p.setPen(Qt::NoPen);
            p.setBrush(disc);
            p.drawEllipse(QRectF(s * 0.03, s * 0.03, s * 0.94, s * 0.94));
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setBold(true);
            f.setPixelSize(std::max(1, int(s * 0.6)));
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, mark);
        };
        switch (id) {
        case 32513: { // error: a white cross on red
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(232, 17, 35));
            p.drawEllipse(QRectF(s * 0.03, s * 0.03, s * 0.94, s * 0.94));
            p.setPen(QPen(Qt::white, std::max(1.0, s * 0.1)));
            p.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
            p.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
            break;
        }
        case 32514:
            sign(QColor(0, 99, 177), QStringLiteral("?"));
            break;
        case 32516:
            sign(QColor(0, 99, 177), QStringLiteral("i"));
            break;
        case 32515: { // warning: a black mark on a yellow triangle
            QPainterPath path;
            path.moveTo(s * 0.5, s * 0.05);
            path.lineTo(s * 0.97, s * 0.92);
            path.lineTo(s * 0.03, s * 0.92);
            path.closeSubpath();
            p.setPen(Qt::NoPen);
            p.fillPath(path, QColor(252, 225, 0));
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setBold(true);
            f.setPixelSize(std::max(1, int(s * 0.55)));
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(QRectF(0, s * 0.2, s, s * 0.72), Qt::AlignCenter, QStringLiteral("!"));
            break;
        }
        case 32518: { // shield
            QPainterPath path;
            path.moveTo(s * 0.5, s * 0.04);
            path.lineTo(s * 0.9, s * 0.18);
            path.quadTo(s * 0.9, s * 0.75, s * 0.5, s * 0.96);
            path.quadTo(s * 0.1, s * 0.75, s * 0.1, s * 0.18);
            path.closeSubpath();
            p.fillPath(path, QColor(0, 99, 177));
            p.fillRect(QRectF(s * 0.5, s * 0.18, s * 0.4, s * 0.32), QColor(252, 225, 0));
            break;
        }
        default: { // application and logo: a window
            p.fillRect(QRectF(s * 0.06, s * 0.12, s * 0.88, s * 0.76), Qt::white);
            p.fillRect(QRectF(s * 0.06, s * 0.12, s * 0.88, s * 0.16), QColor(0, 120, 215));
            p.setPen(QPen(QColor(96, 96, 96), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(s * 0.06, s * 0.12, s * 0.88, s * 0.76));
        }
        }
    }
    // The result is reset first because the loop appends pixels; anything left in `out` would
    // shift the picture.
    out = IconImage{};
    out.width = out.height = size;
    out.hasAlpha = true;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // QImage keeps straight alpha in ARGB32.
            const uint32_t px = img.pixel(x, y);
            out.argb.push_back(px);
            out.transparent.push_back((px >> 24) == 0);
        }
    return true;
}

// Gives the caller its own copy of the pixels, which stays valid after the icon is destroyed.
// `out` is untouched when the handle is unknown.
bool ReadIcon(HICON h, IconImage& out) {
    Icon* icon = LookupIcon(h);
    if (!icon) return false;
    out = icon->image;
    return true;
}

// Registers a copy of the image with the hotspot in its middle, (16, 16) for 32x32. An empty image
// gives null, so a failed conversion does not become a handle.
HICON IconFromImage(const IconImage& img, bool isIcon) {
    if (img.Empty()) return nullptr;
    auto icon = std::make_unique<Icon>();
    icon->image = img;
    icon->isIcon = isIcon;
    icon->hotX = DWORD(img.width / 2);
    icon->hotY = DWORD(img.height / 2);
    return AddIcon(std::move(icon));
}

// Reads the pixels out of the two bitmaps and leaves both with the caller. Either may be missing;
// with neither, or with no usable size, the result is an empty image, which callers test for.
IconImage ImageFromBitmaps(HBITMAP color, HBITMAP mask) {
    IconImage img;
    wingdi::Bitmap* c = wingdi::GetBitmap(color);
    wingdi::Bitmap* m = wingdi::GetBitmap(mask);
    if (!c && !m) return img;
    // Without a colour bitmap the mask holds the AND mask above the XOR image.
    const bool monoIcon = !c;
    // The colour bitmap sets the size when there is one. A mask on its own is twice the icon's
    // height, so 32x64 makes a 32x32 icon with rows 0-31 as the AND mask and 32-63 as the XOR
    // image.
    img.width = c ? c->width : m->width;
    img.height = c ? c->height : m->height / 2;
    if (img.width <= 0 || img.height <= 0) return IconImage{};
    img.argb.assign(size_t(img.width) * size_t(img.height), 0);
    img.transparent.assign(img.argb.size(), 0);
    wingdi::PixelTarget ct, mt;
    if (c) ct = wingdi::TargetOf(*c);
    if (m) mt = wingdi::TargetOf(*m);
    bool anyAlpha = false;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const size_t k = size_t(y) * size_t(img.width) + size_t(x);
            uint32_t v = 0;
            if (c)
                v = ct.Get(x, y);
            else if (y + img.height < mt.height)
                v = mt.Get(x, y + img.height) & 0xFFFFFF;
            // Only a 32-bit colour bitmap can bring alpha, and only if some pixel has a nonzero
            // top byte. At other depths that byte is cleared.
            if (c && c->bpp == 32 && (v >> 24)) anyAlpha = true;
            if (!c || c->bpp != 32) v &= 0xFFFFFF;
            img.argb[k] = v;
            // Transparent means the mask pixel has the colour of palette entry 1. Where the mask
            // is smaller than the colour bitmap, the uncovered pixels stay opaque.
            if (m && x < mt.width && y < mt.height)
                img.transparent[k] = (mt.Get(x, y) & 0xFFFFFF) == (mt.palette[1] & 0xFFFFFF);
        }
    (void)monoIcon;
    img.hasAlpha = anyAlpha;
    // As in DecodeIco, the top byte is made from the mask when the bitmap has no alpha, so that
    // Scaled can smooth the edges.
    if (!anyAlpha)
        for (size_t k = 0; k < img.argb.size(); ++k)
            img.argb[k] = (img.argb[k] & 0xFFFFFF) | (img.transparent[k] ? 0 : 0xFF000000u);
    return img;
}

// Returns the image unchanged when it is empty, when a wanted dimension is not positive, or when
// the size already matches, so callers need not test first.
IconImage Scaled(const IconImage& img, int width, int height) {
    if (img.Empty() || width <= 0 || height <= 0 || (width == img.width && height == img.height)) return img;
    QImage q(img.width, img.height, QImage::Format_ARGB32);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            q.setPixel(x, y, img.argb[size_t(y) * size_t(img.width) + size_t(x)]);
    const QImage s = q.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    IconImage out;
    out.width = width;
    out.height = height;
    out.hasAlpha = img.hasAlpha;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = s.pixel(x, y);
            out.argb.push_back(p);
            // Smoothing leaves partly covered pixels along edges, while the mask knows only two
            // states: an alpha of 127 becomes transparent, 128 opaque.
            out.transparent.push_back((p >> 24) < 128);
        }
    return out;
}

// Draws straight into the DC's pixels, scaling by picking the nearest source pixel. The corner is
// mapped to device space, while cx and cy are taken as device pixels. An empty image, a size that
// is not positive or a DC without a valid target draws nothing.
void DrawImage(HDC hdc, int x, int y, int cx, int cy, const IconImage& img, UINT flags) {
    wingdi::DC* dc = wingdi::GetDC(hdc);
    if (!dc || img.Empty() || cx <= 0 || cy <= 0) return;
    wingdi::PixelTarget t = dc->Target();
    if (!t.Valid()) return;
    const POINT a = dc->ToDevice(x, y);
    const POINT o = dc->deviceOrigin;
    const bool image = flags & DI_IMAGE, mask = flags & DI_MASK;
    // Walking only the spans of the clip that meet the rectangle keeps u and v inside the image,
    // so the lookups below need no range tests.
    dc->EffectiveClip()
        .Intersect(RECT{a.x, a.y, a.x + cx, a.y + cy})
        .ForEachSpan([&](int py, int x0, int x1) {
            // Samples at the pixel's centre. Shrinking 32 rows to 16 takes row 1 for the first and
            // 31 for the last; enlarging 16 to 32 takes rows 0 to 15. The doubled terms keep the
            // result below the image height, and 64 bits keep the product from overflowing.
            const int v = int((int64_t(py - a.y) * 2 + 1) * img.height / (int64_t(cy) * 2));
            for (int px = x0; px < x1; ++px) {
                const int u = int((int64_t(px - a.x) * 2 + 1) * img.width / (int64_t(cx) * 2));
                const size_t k = size_t(v) * size_t(img.width) + size_t(u);
                const uint32_t s = img.argb[k];
                const uint32_t d = t.Get(px + o.x, py + o.y);
                uint32_t out = d;
                if (image && mask && img.hasAlpha) {
                    // Blended over the target; the target's alpha becomes that of the two layered, as a
                    // blend with per-pixel alpha leaves it, so a 32-bit bitmap keeps the icon's alpha.
                    const uint32_t alpha = s >> 24;
                    // Adding 127 before dividing by 255 rounds to the nearest. A source alpha of
                    // 128 over an opaque target gives 128 + 127 = 255, so an opaque target stays
                    // opaque; a colour of 200 over 100 at that alpha gives 150.
                    out = (alpha + ((d >> 24) * (255 - alpha) + 127) / 255) << 24;
                    for (int sh = 0; sh < 24; sh += 8)
                        out |= ((((s >> sh) & 0xFF) * alpha + ((d >> sh) & 0xFF) * (255 - alpha) + 127) / 255)
                               << sh;
                    t.Set(px + o.x, py + o.y, out);
                    continue;
                } else if (image && mask) {
                    // The classic two steps in one: the AND mask keeps the target where
                    // transparent and blacks it out elsewhere, then the colour is XORed in. A
                    // transparent pixel's own colour is not used.
                    out = (img.transparent[k] ? d : 0) ^ (img.transparent[k] ? 0 : s);
                } else if (mask) {
                    out = img.transparent[k] ? d : 0;
                } else if (image) {
                    out = s;
                }
                t.Set(px + o.x, py + o.y, out & 0xFFFFFF);
            }
        });
}

} // namespace winuser

using namespace winuser;

extern "C" {

// The mask is required, the colour bitmap optional. The pixels are copied, so the caller keeps
// both bitmaps and may delete them afterwards.
HICON WINAPI CreateIconIndirect(PICONINFO info) {
    if (!info || !info->hbmMask) return nullptr;
    IconImage img = ImageFromBitmaps(info->hbmColor, info->hbmMask);
    if (img.Empty()) return nullptr;
    auto icon = std::make_unique<Icon>();
    icon->image = std::move(img);
    icon->isIcon = info->fIcon != 0;
    // An icon's hotspot is its middle whatever the caller filled in; only a cursor uses the given
    // point.
    icon->hotX = info->fIcon ? DWORD(icon->image.width / 2) : info->xHotspot;
    icon->hotY = info->fIcon ? DWORD(icon->image.height / 2) : info->yHotspot;
    return AddIcon(std::move(icon));
}

BOOL WINAPI GetIconInfo(HICON h, PICONINFO info) {
    Icon* icon = LookupIcon(h);
    if (!icon || !info) return FALSE;
    // The caller owns both bitmaps.
    info->fIcon = icon->isIcon;
    // Both bitmaps below are newly made from the stored image on each call, so changing or
    // deleting them does not affect the icon.
    info->xHotspot = icon->hotX;
    info->yHotspot = icon->hotY;
    info->hbmColor = ColorBitmap(icon->image);
    info->hbmMask = MaskBitmap(icon->image);
    return TRUE;
}

// Counts the icons not yet destroyed; a number that keeps rising shows handles that are not being
// released.
int WINAPI TwIconCount(void) { return int(Icons().icons.size()); }

// Frees the icon and its pixels. A second call with the same handle finds nothing and returns
// FALSE.
BOOL WINAPI DestroyIcon(HICON h) {
    return Icons().icons.erase(reinterpret_cast<uintptr_t>(h)) ? TRUE : FALSE;
}

// Copies pixels, kind and hotspot into a separate icon with its own handle, so each of the two has
// to be destroyed.
HICON WINAPI CopyIcon(HICON h) {
    Icon* icon = LookupIcon(h);
    if (!icon) return nullptr;
    return AddIcon(std::make_unique<Icon>(*icon));
}

BOOL WINAPI DrawIconEx(HDC hdc, int x, int y, HICON h, int cx, int cy, UINT, HBRUSH flicker, UINT flags) {
    Icon* icon = LookupIcon(h);
    if (!icon || !wingdi::GetDC(hdc)) return FALSE;
    // A size of 0 means the system icon size with DI_DEFAULTSIZE and the picture's own size
    // without it, decided separately for width and height.
    if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->image.width;
    if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->image.height;
    // With neither the image nor the mask bit set, both are used; a single bit is respected and
    // draws just that part.
    if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
    // The brush paints the background directly on the target before the icon goes over it.
    if (flicker) {
        const RECT r{x, y, x + cx, y + cy};
        FillRect(hdc, &r, flicker);
    }
    DrawImage(hdc, x, y, cx, cy, icon->image, flags);
    return TRUE;
}

// The zero sizes together with DI_DEFAULTSIZE draw at the system icon size, not the picture's own.
BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON h) {
    return DrawIconEx(hdc, x, y, h, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

HANDLE WINAPI CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags) {
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        Icon* icon = LookupIcon(static_cast<HICON>(h));
        if (!icon) return nullptr;
        const int w = cx ? cx : ((flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->image.width);
        const int ht =
            cy ? cy : ((flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->image.height);
        // The caller gets the same handle back, not a second one, and LR_COPYDELETEORG is not
        // acted on, as it would destroy the very handle being returned.
        if ((flags & LR_COPYRETURNORG) && w == icon->image.width && ht == icon->image.height) return h;
        auto copy = std::make_unique<Icon>(*icon);
        copy->image = Scaled(icon->image, w, ht);
        HICON result = AddIcon(std::move(copy));
        // The original goes last: `icon` points into the table and is dangling after this.
        if (flags & LR_COPYDELETEORG) DestroyIcon(static_cast<HICON>(h));
        return result;
    }
    if (type == IMAGE_BITMAP) {
        wingdi::Bitmap* bm = wingdi::GetBitmap(h);
        if (!bm) return nullptr;
        const int w = cx ? cx : bm->width, ht = cy ? cy : bm->height;
        if ((flags & LR_COPYRETURNORG) && w == bm->width && ht == bm->height) return h;
        BITMAPINFO bmi{};
        // One-bit bitmaps stay one-bit and LR_MONOCHROME forces it; any other depth becomes 32
        // bits.
        const int bpp = (flags & LR_MONOCHROME) ? 1 : (bm->bpp == 1 ? 1 : 32);
        HBITMAP copy;
        if (bpp == 1) {
            copy = CreateBitmap(w, ht, 1, 1, nullptr);
        } else {
            bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -ht, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            void* bits = nullptr;
            // A DIB section is copied as a DIB section even without the flag, so its copy has
            // directly reachable bits too.
            copy = (flags & LR_CREATEDIBSECTION) || bm->dib
                       ? CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0)
                       : CreateBitmap(w, ht, 1, 32, nullptr);
        }
        if (!copy) return nullptr;
        HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
        // A bitmap can be selected into only one DC at a time, so selecting the source fails when
        // the program has it in a DC of its own.
        HGDIOBJ o1 = SelectObject(src, h), o2 = SelectObject(dst, copy);
        if (o1) {
            StretchBlt(dst, 0, 0, w, ht, src, 0, 0, bm->width, bm->height, SRCCOPY);
            SelectObject(src, o1);
        } else {
            // Selected elsewhere: copy the pixels directly.
            wingdi::PixelTarget s = wingdi::TargetOf(*bm), d = wingdi::TargetOf(*wingdi::GetBitmap(copy));
            // Nearest-pixel scaling: going from 10 columns to 5, x = 3 reads column 6.
            for (int y = 0; y < ht; ++y)
                for (int x = 0; x < w; ++x) d.Set(x, y, s.Get(x * bm->width / w, y * bm->height / ht));
        }
        // The copy must be out of the DC before it is returned, or the caller could not select it;
        // the source was likewise released before the DeleteObject below.
        SelectObject(dst, o2);
        DeleteDC(src);
        DeleteDC(dst);
        if (flags & LR_COPYDELETEORG) DeleteObject(h);
        return copy;
    }
    return nullptr;
}

// Tries three sources in turn: system icons for a null instance and a numeric name, then the
// module's resources, then a file when LR_LOADFROMFILE is set. The caller owns the result.
HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    if (!(flags & LR_LOADFROMFILE) && !instance && IS_INTRESOURCE(name) && (type == IMAGE_ICON)) {
        const int size =
            cx ? cx : ((flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : GetSystemMetrics(SM_CXICON));
        IconImage img;
        if (!SystemIcon(reinterpret_cast<uintptr_t>(name), size, img)) return nullptr;
        // The system icon is made square from the width, then stretched if a different height was
        // asked for.
        if (cy && cy != size) img = Scaled(img, size, cy);
        return IconFromImage(img);
    }
    // A module's own resources.
    if (!(flags & LR_LOADFROMFILE) && instance && name) {
        if (type == IMAGE_BITMAP) return ResourceBitmap(instance, name, cx, cy, flags);
        // Cursors are shown at their own size, so every cursor load goes where SetCursor knows it.
        if (type == IMAGE_CURSOR) return LoadCursorW(instance, name);
        if (type != IMAGE_ICON) return nullptr;
        // These sizes choose the picture even when the caller gave 0, so the one nearest the
        // system size is picked and may then keep its own dimensions.
        const int w = cx ? cx : GetSystemMetrics(SM_CXICON), h = cy ? cy : GetSystemMetrics(SM_CYICON);
        IconImage img;
        if (!ResourceIcon(instance, name, false, w, h, img, nullptr)) return nullptr;
        // A size of 0 keeps the picture's own, unless LR_DEFAULTSIZE asks for the system's.
        const bool byDefault = flags & LR_DEFAULTSIZE;
        // With cx and cy 0 and no flag, a module holding just a 48x48 picture gives 48x48; with
        // LR_DEFAULTSIZE it is scaled to the system size.
        img = Scaled(img, cx || byDefault ? w : img.width, cy || byDefault ? h : img.height);
        return IconFromImage(img);
    }
    // Only files are left from here on. A numeric name is refused because it is not a pointer to a
    // string and must not be read as a path.
    if (!(flags & LR_LOADFROMFILE) || !name || IS_INTRESOURCE(name)) return nullptr;
    // Icon files are small; refuse anything that could not be one before reading it all.
    QByteArray data;
    if (!ReadSmallFile(name, 16 * 1024 * 1024, data)) return nullptr;
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        // 0 here means no size was asked for. The decoder is still given the system size to choose
        // an entry by, and the picture it returns is then left unscaled.
        const int w = cx ? cx : ((flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : 0);
        const int h = cy ? cy : ((flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : 0);
        IconImage img;
        if (!DecodeIco(data, w ? w : GetSystemMetrics(SM_CXICON), h ? h : GetSystemMetrics(SM_CYICON), img))
            return nullptr;
        if (w && h) img = Scaled(img, w, h);
        return IconFromImage(img, type == IMAGE_ICON);
    }
    if (type == IMAGE_BITMAP) {
        // The image format is recognised from the contents, not from the file's name.
        QImage q = QImage::fromData(data);
        if (q.isNull()) return nullptr;
        if (cx || cy) q = q.scaled(cx ? cx : q.width(), cy ? cy : q.height());
        q = q.convertToFormat(QImage::Format_ARGB32);
        BITMAPINFO bmi{};
        bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), q.width(), -q.height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bm) return nullptr;
        // At 32 bits a row is exactly four bytes a pixel with no padding, so the row offset needs
        // no rounding.
        for (int y = 0; y < q.height(); ++y)
            std::memcpy(static_cast<uint8_t*>(bits) + ptrdiff_t(y) * q.width() * 4, q.constScanLine(y),
                        size_t(q.width()) * 4);
        return bm;
    }
    return nullptr;
}

// Zero sizes and flags give the bitmap at its own size in 32 bits. A null instance gives null,
// since the only built-in images LoadImageW knows are icons.
HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    return static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, 0));
}

} // extern "C"
