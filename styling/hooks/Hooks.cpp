// styling/hooks/Hooks.cpp
#include "styling/hooks/Hooks.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "styling/hooking/CodeHooks.h"
#include "styling/hooks/GlyphFont.h"
#include "styling/hooks/StyleGraphics.h"
#include "styling/hooks/StyleMisc.h"
#include "styling/hooks/SysControls.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"

namespace styling {

using namespace vcl;

namespace {

using TGetSysColor = DWORD (*)(int);
using TGetSysColorBrush = HBRUSH (*)(int);
using TFillRect = int (*)(HDC, const RECT*, HBRUSH);
using TDrawEdge = BOOL (*)(HDC, LPRECT, UINT, UINT);
using TDrawFrameControl = BOOL (*)(HDC, LPRECT, UINT, UINT);
using TLoadIconW = HICON (*)(HINSTANCE, LPCWSTR);
using TLoadImageW = HANDLE (*)(HINSTANCE, LPCWSTR, UINT, int, int, UINT);
using TSetStyle = void (*)(TCustomStyleServices*);
using TSetWindowTheme = HRESULT (*)(HWND, LPCWSTR, LPCWSTR);

// Redirects a group of user32 functions, SetWindowTheme and TStyleManager::SetStyle, so that
// system colours, brushes, edges, frame controls and some icons and bitmaps come from the active
// style. Each trampoline variable holds the way to the function behind its detour, and the drawing
// and loading detours forward there when styling is off or they have no replacement.
// InstallApiDetours makes the brush cache and then places the hooks in one transaction;
// RemoveApiDetours takes the hooks out before it frees the cache. StyleSysColor,
// FrameControlElement and DialogIconGlyph hold the mappings the detours rely on.
TGetSysColor TrampolineGetSysColor = nullptr;
TGetSysColorBrush TrampolineGetSysColorBrush = nullptr;
TFillRect TrampolineFillRect = nullptr;
TDrawEdge TrampolineDrawEdge = nullptr;
TDrawFrameControl TrampolineDrawFrameControl = nullptr;
TLoadIconW TrampolineLoadIconW = nullptr;
TLoadImageW TrampolineLoadImageW = nullptr;
TSetStyle TrampolineSetStyle = nullptr;
TSetWindowTheme TrampolineSetWindowTheme = nullptr;
bool Installed = false;
// Remembers whether LoadImageW was hooked, so that removal undoes only what installation did.
bool LoadImageIntercepted = false;
bool HoldThreads = true; // see SetPatchingHoldsThreads

// The brushes of each style by name, made on first request and kept until the end.
std::recursive_mutex BrushCacheLock;
// Owns the brushes of one style. DetourGetSysColorBrush hands these same handles to its callers,
// so they stay valid only until RemoveApiDetours destroys the cache.
struct TListStyleBrush {
    std::map<int, HBRUSH> Brushes;
    ~TListStyleBrush() {
        for (auto& [index, brush] : Brushes)
            if (brush) DeleteObject(brush);
    }
};
// Keyed by style name, so returning to an earlier style finds its brushes again. Null before
// installation and after removal, which DetourGetSysColorBrush answers by forwarding.
std::unique_ptr<std::map<rtl::String, std::unique_ptr<TListStyleBrush>>> StyleBrushes;

TCustomStyleServices* Active() { return TStyleManager::ActiveStyle(); }

TColor StyleOf(TColor SystemColor) { return Active()->GetSystemColor(SystemColor); }

COLORREF Rgb(TColor Color) { return COLORREF(ColorToRGB(Color)) & 0xFFFFFF; }

void OSVersion(DWORD& Major, DWORD& Minor) {
    DWORD build = 0;
    GetOSVersion(Major, Minor, build);
}

// The minor number counts only when the major ones are equal: 10.0 passes a test for 6.2, while
// 6.1 does not.
bool AtLeast(DWORD Major, DWORD Minor) {
    DWORD major = 0, minor = 0;
    OSVersion(major, minor);
    return major > Major || (major == Major && minor >= Minor);
}

// Resource names can carry a number in the pointer value itself, which must then never be read as
// a string. Null counts as a number here too.
bool IsIntResource(LPCWSTR Name) { return reinterpret_cast<uintptr_t>(Name) <= 0xFFFF; }

// ---- detours ----------------------------------------------------------------------------------------

DWORD DetourGetSysColor(int nIndex) {
    if (!StylingActive()) return TrampolineGetSysColor(nIndex);
    if (auto c = StyleSysColor(nIndex)) return DWORD(*c);
    return TrampolineGetSysColor(nIndex);
}

// Unstyled, the call forwards before the lock: the lock guards the cache, which that path does not touch,
// and taking it there would cost more than the call itself.
HBRUSH DetourGetSysColorBrush(int nIndex) {
    if (!StylingActive()) return TrampolineGetSysColorBrush(nIndex);
    std::lock_guard<std::recursive_mutex> lock(BrushCacheLock);
    if (!StyleBrushes) return TrampolineGetSysColorBrush(nIndex);
    auto& list = (*StyleBrushes)[Active()->Name()];
    if (!list) list = std::make_unique<TListStyleBrush>();
    auto it = list->Brushes.find(nIndex);
    if (it != list->Brushes.end()) return it->second;
    const auto c = StyleSysColor(nIndex);
    // The system's own brush is returned without being cached, because the cache deletes every
    // brush it holds.
    if (!c) return TrampolineGetSysColorBrush(nIndex);
    HBRUSH brush = CreateSolidBrush(Rgb(*c));
    list->Brushes[nIndex] = brush;
    return brush;
}

// Passing hbr on unchanged would let the system resolve the index to its own colour. The value 6,
// for example, becomes index 5, and GetSysColorBrush, being intercepted as well, answers with the
// style's brush.
int DetourFillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(hbr);
    // A system colour index plus one, as window classes give their background.
    if (StylingActive() && value >= 1 && value <= 30) return TrampolineFillRect(hdc, lprc, GetSysColorBrush(int(value) - 1));
    return TrampolineFillRect(hdc, lprc, hbr);
}

BOOL DetourDrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) {
    // Edge values 3 and 12 go to the system even when styled, as does a null rectangle, which the
    // code below would dereference.
    if (!StylingActive() || edge == 3 || edge == 12 || !qrc) return TrampolineDrawEdge(hdc, qrc, edge, grfFlags);
    const int saved = SaveDC(hdc);
    TRect content;
    const bool adjust = grfFlags & BF_ADJUST;
    try {
        // BF_ADJUST is taken out of the flags and expressed by the content pointer instead, which
        // is null when the caller did not ask for the inner rectangle.
        Active()->DrawEdge(hdc, Active()->GetElementDetails(tbPushButtonNormal), TRect(*qrc), EdgeToElementEdges(edge),
                           FlagsToElementEdgeFlags(grfFlags & ~UINT(BF_ADJUST)), adjust ? &content : nullptr);
    } catch (...) {
        RestoreDC(hdc, saved);
        throw;
    }
    RestoreDC(hdc, saved);
    // Written only after the drawing succeeded, so an exception leaves the caller's rectangle as
    // it was.
    if (adjust) *qrc = content;
    return BOOL(-1);
}

BOOL DetourDrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState) {
    if (!StylingActive() || !lprc) return TrampolineDrawFrameControl(hdc, lprc, uType, uState);
    const auto details = FrameControlElement(uType, uState);
    // No element means the style does not cover this kind or flag combination, and the system
    // draws the control.
    if (!details) return TrampolineDrawFrameControl(hdc, lprc, uType, uState);
    DrawStyleElement(hdc, *details, TRect(*lprc), true);
    return BOOL(-1);
}

// Measures an icon through its bitmaps and gives 0 x 0 on failure. GetIconInfo creates new bitmaps
// for the caller, so both are deleted here.
SIZE IconSize(HICON Icon) {
    ICONINFO info{};
    SIZE size{0, 0};
    if (!GetIconInfo(Icon, &info)) return size;
    BITMAP bm{};
    // Without a colour bitmap the mask holds two images one above the other, hence the halving: a
    // 32 x 64 mask belongs to a 32 x 32 icon.
    if (info.hbmColor && GetObjectW(info.hbmColor, sizeof(bm), &bm)) size = SIZE{bm.bmWidth, bm.bmHeight};
    else if (info.hbmMask && GetObjectW(info.hbmMask, sizeof(bm), &bm)) size = SIZE{bm.bmWidth, bm.bmHeight / (info.hbmColor ? 1 : 2)};
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return size;
}

HICON DetourLoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
    if (!StylingActive() || !TSysStyleManager::ReplaceDialogIcons || !IsIntResource(lpIconName))
        return TrampolineLoadIconW(hInstance, lpIconName);
    // The standard icons are shared: the loaded one is measured, never destroyed, and a failed load
    // is answered as it came.
    const HICON loaded = TrampolineLoadIconW(hInstance, lpIconName);
    if (!loaded) return loaded;
    // A null instance means the system's standard icons, which lets DialogIconGlyph consider its
    // second set of identifiers.
    const uint16_t code = DialogIconGlyph(hInstance == nullptr, reinterpret_cast<uintptr_t>(lpIconName));
    TGlyphFont* font = GlyphFont();
    if (!code || !font) return loaded;
    // The replacement takes the size of the icon it stands in for, so the caller's layout holds.
    const SIZE size = IconSize(loaded);
    if (size.cx <= 0 || size.cy <= 0) return loaded;
    return font->GetIcon(code, size.cx, size.cy, GetAccentTextColor(), StyleOf(clBtnFace));
}

// The explorer frame's bitmaps, repainted in place with glyphs (32-bit bitmaps only).
void RepaintFrameBitmap(TBitmap* Bitmap, uintptr_t Name) {
    // May be null; the glyph lambda then draws nothing, and the bitmaps that are filled first end
    // up as plain background.
    TGlyphFont* font = GlyphFont();
    const TColor back = StyleOf(clWindow);
    const TRect full(0, 0, Bitmap->Width(), Bitmap->Height());
    auto fill = [&] { FillBitmapColor(Bitmap, 1, back); };
    // Runs after the glyphs, as text drawn by GDI does not keep the alpha bytes right.
    auto finish = [&] { SetBitmapAlpha(Bitmap, 255, back); };
    auto glyph = [&](uint16_t Code, TRect R, TColor Color) {
        if (font) font->DrawChar(Bitmap->Canvas()->Handle(), Code, R, Color);
    };
    auto shrunk = [](TRect R, int By) {
        R.Inflate(-By, -By);
        return R;
    };
    auto moved = [](TRect R, int DX) {
        R.Offset(DX, 0);
        return R;
    };
    if (AtLeast(6, 2)) {
        if (Name == 288) {
            const TColor c = StyleOf(clBtnText);
            fill();
            TRect r(0, 0, 16, 16);
            glyph(0xF061, r, c);
            r = moved(r, 16);
            glyph(0xF00D, r, c);
            r = moved(r, 16);
            glyph(0xF021, shrunk(r, 2), c);
            // The last step is 18, not 16, so the cells start at 0, 16, 32 and 50; shrunk by 2,
            // the fourth spans 52 to 64.
            r = moved(r, 18);
            glyph(0xF0D7, shrunk(r, 2), c);
            finish();
        } else {
            // The colours are removed first, so the highlight tint acts on grey alone and the
            // original hues do not mix in.
            GrayscaleBitmap(Bitmap);
            ApplyBitmapFilter(Bitmap, uint32_t(Rgb(StyleOf(clHighlight))), &ColorBurnFilter);
        }
        return;
    }
    DWORD major = 0, minor = 0;
    OSVersion(major, minor);
    // Versions from 6.2 on have returned above, so only 6.0 and 6.1 reach the identifiers below.
    if (major != 6 || minor > 1) return;
    // Four equal cells in a row: with a size and step of 21 they start at 0, 21, 42 and 63.
    auto arrows = [&](TColor C, int Size, int Step) {
        fill();
        TRect r(0, 0, Size, Size);
        glyph(0xF061, r, C);
        glyph(0xF00D, moved(r, Step), C);
        glyph(0xF021, moved(r, 2 * Step), C);
        glyph(0xF0D7, moved(r, 3 * Step), C);
        finish();
    };
    // Two arrows, each inset by 4 within its cell. With size 27 and step 31 they span 4 to 23 and
    // 35 to 54; the optional drop arrow has a fixed place at 60 to 72.
    auto backForward = [&](TColor C, int Size, int Step, bool Drop) {
        fill();
        const TRect r = shrunk(TRect(0, 0, Size, Size), 4);
        glyph(0xF060, r, C);
        glyph(0xF061, moved(r, Step), C);
        if (Drop) glyph(0xF0D7, TRect(60, 8, 72, 20), C);
        finish();
    };
    switch (Name) {
    case 280: {
        fill();
        // Four drop arrows 70 pixels apart, starting at 58, 128, 198 and 268; each assignment to r
        // moves the base for the next.
        TRect r = moved(TRect(0, 8, 12, 20), 58);
        glyph(0xF0D7, r, StyleOf(clGrayText));
        glyph(0xF0D7, r = moved(r, 70), StyleOf(clBtnText));
        glyph(0xF0D7, r = moved(r, 70), StyleOf(clHighlight));
        glyph(0xF0D7, moved(r, 70), StyleOf(clHighlight));
        finish();
        break;
    }
    case 281: fill(); break;
    case 288: arrows(StyleOf(clBtnText), 16, 16); break;
    case 289:
    case 290: arrows(StyleOf(clBtnText), 21, 21); break;
    case 577:
    case 581: backForward(StyleOf(clBtnText), 27, 31, false); break;
    case 578: backForward(StyleOf(clHighlight), 27, 31, false); break;
    case 579: backForward(StyleOf(clGrayText), 27, 31, false); break;
    case 582: backForward(StyleOf(clBtnText), 25, 29, true); break;
    case 583: backForward(StyleOf(clHighlight), 25, 29, true); break;
    case 584: backForward(StyleOf(clGrayText), 25, 29, true); break;
    default:
        // The range falls into three parts: up to 34568 one glyph in the highlight colour, 34569
        // to 34574 the other glyph in the window text colour, and 34575 to 34583 that glyph in the
        // highlight colour.
        if (Name >= 34560 && Name <= 34583) {
            fill();
            if (Name <= 34568) glyph(0xF002, full, StyleOf(clHighlight));
            else glyph(0xF00D, full, StyleOf(Name <= 34574 ? clWindowText : clHighlight));
            finish();
        }
        break;
    }
}

HANDLE DetourLoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    if (!StylingActive()) return TrampolineLoadImageW(hInst, name, type, cx, cy, fuLoad);
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    const bool intName = IsIntResource(name);
    // Case A: the shell's small icons, on 6.2 and later.
    if (hInst && hInst != GetModuleHandleW(nullptr) && type == IMAGE_ICON && cx == 16 && cy == 16 && intName &&
        AtLeast(6, 2)) {
        // Only modules other than the program's own executable get here, so the program's 16 x 16
        // icons are left alone.
        TGlyphFont* font = GlyphFont();
        if (font && id == 5100)
            return font->GetIcon(0xF08D, 16, 16, 12, 12, StyleOf(clGrayText), StyleOf(clWindow),
                                 TGlyphOrientation::Horizontal, TGlyphAlignment::Right);
        if (font && (id == 16817 || id == 16818))
            return font->GetIcon(0xF062, cx, cy, StyleOf(id == 16817 ? clBtnText : clGrayText), StyleOf(clBtnFace),
                                 TGlyphOrientation::Horizontal, TGlyphAlignment::Left);
        return TrampolineLoadImageW(hInst, name, type, cx, cy, fuLoad);
    }
    // Case B: the explorer frame's bitmaps at their own size.
    const HMODULE frame = GetModuleHandleW(u"explorerframe.dll");
    // Zero for both sizes asks for the bitmap as stored. The fixed cell positions in
    // RepaintFrameBitmap depend on that, so scaled requests are forwarded.
    if (hInst && frame && hInst == frame && type == IMAGE_BITMAP && cx == 0 && cy == 0 && intName) {
        const HANDLE loaded = TrampolineLoadImageW(hInst, name, type, cx, cy, fuLoad);
        BITMAP info{};
        // A failed load or another colour depth is returned untouched, since the repainting works
        // on 32-bit pixels.
        if (!loaded || !GetObjectW(loaded, sizeof info, &info) || info.bmBitsPixel != 32) return loaded;
        // The pixels are changed under the handle the library gave: a bitmap object taking the handle
        // would copy a top-down or device bitmap into one of its own (and another depth into 32 bits).
        const int w = info.bmWidth, h = std::abs(info.bmHeight);
        auto bitmap = std::make_unique<TBitmap>(w, h);
        bitmap->SetPixelFormat(pf32bit);
        BITMAPINFO bmi{};
        bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};  // bottom-up, as the object's
        // In a bottom-up bitmap the last scan line lies lowest in memory, so its address is the
        // start of the whole pixel buffer.
        void* bits = bitmap->ScanLine(h - 1);
        const HDC dc = CreateCompatibleDC(nullptr);
        // Repaints only if every line was read; otherwise the loaded bitmap goes back unchanged.
        if (GetDIBits(dc, static_cast<HBITMAP>(loaded), 0, UINT(h), bits, &bmi, DIB_RGB_COLORS) == h) {
            RepaintFrameBitmap(bitmap.get(), id);
            // Writes into the handle that was loaded, so the caller receives and owns the same
            // bitmap as without the detour.
            SetDIBits(dc, static_cast<HBITMAP>(loaded), 0, UINT(h), bitmap->ScanLine(h - 1), &bmi, DIB_RGB_COLORS);
        }
        DeleteDC(dc);
        return loaded;
    }
    return TrampolineLoadImageW(hInst, name, type, cx, cy, fuLoad);
}

void DetourSetStyle(TCustomStyleServices* Style) {
    // Read before forwarding, because afterwards the active style may already be the new one and
    // the change could not be noticed.
    TCustomStyleServices* before = TStyleManager::ActiveStyle();
    TrampolineSetStyle(Style);
    if (Style == before || !Screen) return;
    // The class library tells its top-level windows; parented forms it leaves out hear it here.
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        // Forms without a window are skipped, as there is no handle to send the message to.
        if (!form->HandleAllocated()) continue;
        const HWND h = form->Handle();
        if (GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) SendMessageW(h, WM_SYSCOLORCHANGE, 0, 0);
    }
}

HRESULT DetourSetWindowTheme(HWND hwnd, LPCWSTR pszSubAppName, LPCWSTR pszSubIdList) {
    // The month calendar it guards does not exist in the class library here: always the library's.
    return TrampolineSetWindowTheme(hwnd, pszSubAppName, pszSubIdList);
}

// The shared type T makes the compiler hold trampoline and detour to one signature, a check the
// casts through void* would otherwise lose.
template <class T> void Hook(T& Trampoline, const char* Module, const char* Name, T Detour) {
    Trampoline = reinterpret_cast<T>(HookModuleFunction(QString::fromLatin1(Module), Name, reinterpret_cast<void*>(Detour)));
}

template <class T> void Unhook(T& Trampoline) {
    UnhookFunctionIfSet(reinterpret_cast<void*>(Trampoline));
    // Clearing the trampoline is also what makes SysColorIntercepted() report false again.
    Trampoline = nullptr;
}

} // namespace

// Looks up the style's colour for a GetSysColor index; an empty result tells the colour and brush
// detours to forward. Index 15 is looked up as clSystemColor | 15, while COLOR_HOTLIGHT borrows
// the highlight colour.
std::optional<TColor> StyleSysColor(int Index) {
    const TColor c = Index == COLOR_HOTLIGHT ? StyleOf(clHighlight) : StyleOf(TColor(clSystemColor | (Index & 0xFF)));
    // A system colour the style keeps as one is the platform's to answer.
    if ((c & clSystemColor) == clSystemColor) return std::nullopt;
    return c;
}

// Translates DrawFrameControl's type and state into a style element. The low byte of the state
// selects the control and the higher flags its condition; an empty result leaves the drawing to
// the system.
std::optional<TThemedElementDetails> FrameControlElement(UINT uType, UINT uState) {
    const UINT kind = uState & 0xFF;
    // Offsets in each element group: normal, hot, pressed, disabled.
    int offset = 0;
    // The order sets the precedence: an inactive control looks disabled even if it is also pushed
    // or hot, and pushed wins over hot.
    if (uState & DFCS_INACTIVE) offset = 3;
    else if (uState & DFCS_PUSHED) offset = 2;
    else if (uState & DFCS_HOT) offset = 1;
    TCustomStyleServices* s = Active();
    if (uType == DFC_SCROLL) {
        if (kind <= DFCS_SCROLLRIGHT) {
            if (uState & DFCS_TRANSPARENT) return std::nullopt;
            // Each arrow direction takes four consecutive elements. A pushed down arrow has kind 1
            // and offset 2, so it lies 1 * 4 + 2 = 6 past tsArrowBtnUpNormal.
            return s->GetElementDetails(TThemedScrollBar(tsArrowBtnUpNormal + int(kind) * 4 + offset));
        }
        if (kind == DFCS_SCROLLCOMBOBOX) return s->GetElementDetails(TThemedComboBox(tcDropDownButtonNormal + offset));
        return std::nullopt;
    }
    if (uType != DFC_BUTTON) return std::nullopt;
    switch (kind) {
    case DFCS_BUTTONCHECK:
        // 0x8000 selects "mixed" when the box is not checked.
        if (uState & DFCS_CHECKED) return s->GetElementDetails(TThemedButton(tbCheckBoxCheckedNormal + offset));
        if (uState & DFCS_MONO) return s->GetElementDetails(TThemedButton(tbCheckBoxMixedNormal + offset));
        return s->GetElementDetails(TThemedButton(tbCheckBoxUncheckedNormal + offset));
    case DFCS_BUTTONRADIO:
        if (uState & DFCS_CHECKED) return s->GetElementDetails(TThemedButton(tbRadioButtonCheckedNormal + offset));
        return s->GetElementDetails(TThemedButton(tbRadioButtonUncheckedNormal + offset));
    case DFCS_BUTTONPUSH:
        if (uState & (DFCS_TRANSPARENT | DFCS_FLAT)) return std::nullopt;
        // ... and "defaulted" for a push button in its normal state.
        if (offset == 0 && (uState & DFCS_MONO)) return s->GetElementDetails(tbPushButtonDefaulted);
        return s->GetElementDetails(TThemedButton(tbPushButtonNormal + offset));
    default: return std::nullopt;
    }
}

// Gives the glyph that replaces an icon, or 0 to keep the icon. The first identifiers count for
// any module; the second set counts only for the system's, since another module may use those
// numbers for icons of its own.
uint16_t DialogIconGlyph(bool SystemModule, uintptr_t Identifier) {
    switch (Identifier) {
    case 78: return 0xF132;
    case 81: return 0xF05A;
    case 84: return 0xF071;
    case 98: return 0xF056;
    case 99: return 0xF059;
    default: break;
    }
    if (!SystemModule) return 0;
    switch (Identifier) {
    case 32513: return 0xF056;
    case 32514: return 0xF059;
    case 32515: return 0xF071;
    case 32516: return 0xF05A;
    case 32517: return 0xF17A;
    case 32518: return 0xF132;
    default: return 0;
    }
}

// Chooses a text colour that stands out on the button face. The highlight colour is used only when
// the face is dark and the highlight itself is light; in the other cases the button text colour
// serves.
TColor GetAccentTextColor() {
    if (IsLightColor(StyleOf(clBtnFace))) return StyleOf(clBtnText);
    const TColor highlight = StyleOf(clHighlight);
    if (IsLightColor(highlight)) return highlight;
    return StyleOf(clBtnText);
}

bool ApiDetoursInstalled() { return Installed; }
// Read when a transaction begins, so a change affects the next installation or removal and not
// hooks already in place.
void SetPatchingHoldsThreads(bool Value) { HoldThreads = Value; }
bool SysColorIntercepted() { return TrampolineGetSysColor != nullptr; }

void InstallApiDetours() {
    if (Installed) return;
    // Made before any hook is placed, so DetourGetSysColorBrush finds the cache from its first
    // call.
    StyleBrushes = std::make_unique<std::map<rtl::String, std::unique_ptr<TListStyleBrush>>>();
    // Returns with Installed still false, so a later call can try again once a style is available.
    if (!TStyleManager::ActiveStyle()->Available()) return;
    // The registration stays when the interceptions end: made once per process.
    static const bool registered = (TCustomStyleEngine::RegisterStyleHook<TProgressBar, TStyleHook>(), true);
    (void)registered;
    THookTransaction* transaction = BeginHookTransaction(HoldThreads ? toSuspendThreads : 0);
    Hook(TrampolineGetSysColor, "user32.dll", "GetSysColor", &DetourGetSysColor);
    Hook(TrampolineGetSysColorBrush, "user32.dll", "GetSysColorBrush", &DetourGetSysColorBrush);
    Hook(TrampolineFillRect, "user32.dll", "FillRect", &DetourFillRect);
    Hook(TrampolineDrawEdge, "user32.dll", "DrawEdge", &DetourDrawEdge);
    Hook(TrampolineDrawFrameControl, "user32.dll", "DrawFrameControl", &DetourDrawFrameControl);
    Hook(TrampolineLoadIconW, "user32.dll", "LoadIconW", &DetourLoadIconW);
    DWORD major = 0, minor = 0;
    OSVersion(major, minor);
    LoadImageIntercepted = major >= 6;
    if (LoadImageIntercepted) Hook(TrampolineLoadImageW, "user32.dll", "LoadImageW", &DetourLoadImageW);
    // Hooked by address, as this function belongs to the class library and not to a system module;
    // the static_cast selects the overload by its signature.
    TrampolineSetStyle = reinterpret_cast<TSetStyle>(
        HookFunction(reinterpret_cast<void*>(static_cast<TSetStyle>(&TStyleManager::SetStyle)),
                     reinterpret_cast<void*>(&DetourSetStyle)));
    Hook(TrampolineSetWindowTheme, "uxtheme.dll", "SetWindowTheme", &DetourSetWindowTheme);
    EndHookTransaction(transaction);
    Installed = true;
}

void RemoveApiDetours() {
    if (Installed) {
        THookTransaction* transaction = BeginHookTransaction(HoldThreads ? toSuspendThreads : 0);
        Unhook(TrampolineGetSysColor);
        Unhook(TrampolineGetSysColorBrush);
        Unhook(TrampolineFillRect);
        Unhook(TrampolineDrawEdge);
        Unhook(TrampolineDrawFrameControl);
        Unhook(TrampolineLoadIconW);
        if (LoadImageIntercepted) Unhook(TrampolineLoadImageW);
        Unhook(TrampolineSetStyle);
        Unhook(TrampolineSetWindowTheme);
        EndHookTransaction(transaction);
        Installed = false;
    }
    // Outside the test above, because InstallApiDetours may have made the cache and returned
    // without hooking. The lock waits for a call still using the cache, and the reset then deletes
    // every cached brush.
    std::lock_guard<std::recursive_mutex> lock(BrushCacheLock);
    StyleBrushes.reset();
}

} // namespace styling
