// platform/win/kernel32/Utf8.h: UTF-16 text of the API to the UTF-8 bytes of POSIX calls, and back.
// A name is a byte string, not always UTF-8: each byte that is not part of a valid UTF-8 sequence is
// carried as the lone surrogate U+DC80..U+DCFF (U+DC00 + the byte) and written back as that byte, so
// every name read from the system reaches the system again unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace winkernel {

inline bool IsEscapedByte(uint32_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// A lone U+DC80..U+DCFF is the byte it carries; any other unpaired surrogate is encoded as it stands
// (three bytes) rather than replaced: such a name never came from the system.
inline std::string Utf16ToUtf8(const char16_t* s, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (IsEscapedByte(c)) {
            out += char(c - 0xDC00);
        } else if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += {char(0xC0 | c >> 6), char(0x80 | (c & 63))};
        } else if (c < 0x10000) {
            out += {char(0xE0 | c >> 12), char(0x80 | ((c >> 6) & 63)), char(0x80 | (c & 63))};
        } else {
            out += {char(0xF0 | c >> 18), char(0x80 | ((c >> 12) & 63)), char(0x80 | ((c >> 6) & 63)),
                    char(0x80 | (c & 63))};
        }
    }
    return out;
}

inline std::string Utf16ToUtf8(const std::u16string& s) { return Utf16ToUtf8(s.data(), s.size()); }

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF); every other byte becomes
// U+DC00 + the byte, so Utf16ToUtf8 gives back the very bytes.
inline std::u16string Utf8ToUtf16(const char* s, size_t n) {
    std::u16string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t len = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        uint32_t c = len == 1 ? b : b & (0xFF >> (len + 1));
        for (size_t k = 1; len > 1 && k < len; ++k) {
            const auto cb = i + k < n ? static_cast<unsigned char>(s[i + k]) : 0;
            if ((cb & 0xC0) != 0x80) len = 0;
            else c = (c << 6) | (cb & 0x3F);
        }
        if (len == 3 && (c < 0x800 || (c >= 0xD800 && c < 0xE000))) len = 0;
        if (len == 4 && (c < 0x10000 || c > 0x10FFFF)) len = 0;
        if (len == 0) {
            out += char16_t(0xDC00 + b);
            ++i;
            continue;
        }
        i += len;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

inline std::u16string Utf8ToUtf16(const std::string& s) { return Utf8ToUtf16(s.data(), s.size()); }

} // namespace winkernel
