/*
 * Loads a file's version resource into memory and answers queries from that copy. Setting the file
 * name clears the old state and reads the resource at once, except at design time. The read fills
 * the fixed info and the translation pairs, then selects the first pair. That selection supplies
 * the language and code page for the name lookups and for the path of each string value, so
 * changing it changes what those return.
 */
#include "base/VersionInfo.h"

#include <algorithm>
#include <cstring>

#include "rtl/Files.h"
#include "win/kernel32/winnls.h"

namespace base {

namespace {
LPCWSTR W(const String& S) { return reinterpret_cast<LPCWSTR>(S.utf16()); }

// Each 32-bit half packs two numbers, high word first: MS 0x00010002 and LS 0x00030004 give 1, 2,
// 3, 4.
TKwVersionNumber Split(uint32_t MS, uint32_t LS) {
    return {uint16_t(MS >> 16), uint16_t(MS), uint16_t(LS >> 16), uint16_t(LS)};
}
} // namespace

// The empty name selects the program's own file. Virtual calls made during construction run this
// class's ClearInfo and ReadVersionInfo, not a descendant's overrides.
TKwVersionInfo::TKwVersionInfo(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) { SetFileName({}); }

void TKwVersionInfo::SetFileName(const String& Value) {
    if (ComponentState().Contains(rtl::csDesigning)) {
        fFileName = Value;
        return;
    }
    fFileName = Value.isEmpty() ? rtl::ParamStr(0) : Value;
    ClearInfo();
    ReadVersionInfo();
}

void TKwVersionInfo::ReadVersionInfo() {
    // Everything is reset before the first early return, so a failed read leaves no data from the
    // previous file.
    fHaveInfo = false;
    fFixedFileInfo = {};
    fNumTranslations = 0;
    fCurrentTranslation = -1;
    fPTransBuffer.clear();
    fPInfoBuffer.clear();
    DWORD Dummy = 0;
    DWORD Size = GetFileVersionInfoSizeW(W(fFileName), &Dummy);
    if (Size == 0) return;
    fPInfoBuffer.assign(Size, 0);
    if (!GetFileVersionInfoW(W(fFileName), 0, Size, fPInfoBuffer.data())) {
        fPInfoBuffer.clear();
        return;
    }
    fHaveInfo = true;
    LPVOID P = nullptr;
    UINT Len = 0;
    if (VerQueryValueW(fPInfoBuffer.data(), u"\\", &P, &Len))
        std::memcpy(&fFixedFileInfo, P, Len < sizeof fFixedFileInfo ? Len : sizeof fFixedFileInfo);
    if (VerQueryValueW(fPInfoBuffer.data(), u"\\VarFileInfo\\Translation", &P, &Len)) {
        // A translation value shorter than one pair holds no translation.
        fNumTranslations = int(Len / 4);
        fPTransBuffer.resize(size_t(fNumTranslations) * 2);
        if (fNumTranslations > 0) std::memcpy(fPTransBuffer.data(), P, size_t(fNumTranslations) * 4);
    }
    // Must follow the count above, which it checks against; with no pairs the selection becomes
    // -1.
    SetCurrentTranslation(0);
}

TKwVersionNumber TKwVersionInfo::FileVersionNumber() const {
    return Split(fFixedFileInfo.dwFileVersionMS, fFixedFileInfo.dwFileVersionLS);
}

TKwVersionNumber TKwVersionInfo::ProductVersionNumber() const {
    return Split(fFixedFileInfo.dwProductVersionMS, fFixedFileInfo.dwProductVersionLS);
}

void TKwVersionInfo::SetCurrentTranslation(int Value) {
    fCurrentTranslation = (Value >= 0 && Value < fNumTranslations) ? Value : -1;
}

uint16_t TKwVersionInfo::LanguageCode() const {
    int T = CurrentTranslation();
    // Pairs lie flat, so translation 1 has its language at index 2 and its code page at index 3.
    return T < 0 ? 0 : fPTransBuffer[size_t(T) * 2];
}

uint16_t TKwVersionInfo::CharSetCode() const {
    int T = CurrentTranslation();
    return T < 0 ? 0 : fPTransBuffer[size_t(T) * 2 + 1];
}

String TKwVersionInfo::CharSet() const {
    if (!fHaveInfo) return {};
    int Cp = CharSetCode();
    switch (Cp) {
    case 1200: return QString("%1 (Unicode UTF-16, little endian byte order)").arg(Cp);
    case 1201: return QString("%1 (Unicode UTF-16, big endian byte order)").arg(Cp);
    case 12000: return QString("%1 (Unicode UTF-32, little endian byte order)").arg(Cp);
    case 12001: return QString("%1 (Unicode UTF-32, big endian byte order)").arg(Cp);
    default: break;
    }
    CPINFOEXW Info{};
    if (GetCPInfoExW(UINT(Cp), 0, &Info)) return String::fromUtf16(Info.CodePageName);
    return QString("%1 (Unknown Code Page)").arg(Cp);
}

String TKwVersionInfo::Language() const {
    if (!fHaveInfo) return {};
    char16_t Name[256] = {};
    const DWORD Len = VerLanguageNameW(LanguageCode(), Name, 256);
    // A reported length beyond the buffer is cut to 255, which keeps the read inside Name.
    return String::fromUtf16(Name, int(std::min<DWORD>(Len, 255)));
}

String TKwVersionInfo::GetStringFileInfo(const String& Name) const {
    if (!fHaveInfo) return {};
    // Language 0x0409 with code page 1200 gives the key 040904b0; without a translation it is
    // 00000000.
    String Path = QString("\\StringFileInfo\\%1%2\\")
                      .arg(LanguageCode(), 4, 16, QChar('0'))
                      .arg(CharSetCode(), 4, 16, QChar('0')) +
                  Name;
    LPVOID P = nullptr;
    UINT Len = 0;
    if (!VerQueryValueW(fPInfoBuffer.data(), W(Path), &P, &Len) || Len == 0) return {};
    // Len counts 16-bit characters here, hence twice as many bytes in the copy.
    std::u16string Text(Len, u'\0');
    std::memcpy(Text.data(), P, size_t(Len) * 2);
    return String::fromUtf16(Text.c_str()); // up to the terminator
}

} // namespace base
