// tests/support/windows/SolidIcon.h: a 16x16 icon of one opaque colour, as a program hands the tray one.
#pragma once

#include "win/windows.h"

#include <cstdint>

namespace testing_support {

// `rgb` is 0xRRGGBB.
inline HICON SolidIcon(uint32_t rgb) {
    BYTE bits[16 * 16 * 4];
    for (int i = 0; i < 16 * 16; ++i) {
        bits[i * 4 + 0] = BYTE(rgb);
        bits[i * 4 + 1] = BYTE(rgb >> 8);
        bits[i * 4 + 2] = BYTE(rgb >> 16);
        bits[i * 4 + 3] = 255;
    }
    ICONINFO ii{};
    ii.fIcon = TRUE;
    ii.hbmColor = CreateBitmap(16, 16, 1, 32, bits);
    ii.hbmMask = CreateBitmap(16, 16, 1, 1, nullptr);
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return icon;
}

} // namespace testing_support
