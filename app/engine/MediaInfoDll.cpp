// The media-analysis library binding.
#include "app/engine/MediaInfoDll.h"

#include "rtl/Files.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include <QList>

#include <cwchar>
#include <mutex>
#include <string>

namespace engine {

TMediaInfoEntryPoints MediaInfoLib;
void* MediaInfoLibHandle = nullptr;

namespace {

template <typename T> void*& SlotOf(T& Field) {
    return reinterpret_cast<void*&>(Field);
}

void BindAll() {
    TMediaInfoEntryPoints& L = MediaInfoLib;
    BindProcAddress("MediaInfo_New", SlotOf(L.MediaInfo_New));
    BindProcAddress("MediaInfo_Delete", SlotOf(L.MediaInfo_Delete));
    BindProcAddress("MediaInfo_Open", SlotOf(L.MediaInfo_Open));
    BindProcAddress("MediaInfo_Close", SlotOf(L.MediaInfo_Close));
    BindProcAddress("MediaInfo_Inform", SlotOf(L.MediaInfo_Inform));
    BindProcAddress("MediaInfo_GetI", SlotOf(L.MediaInfo_GetI));
    BindProcAddress("MediaInfo_Get", SlotOf(L.MediaInfo_Get));
    BindProcAddress("MediaInfo_Option", SlotOf(L.MediaInfo_Option));
    BindProcAddress("MediaInfo_State_Get", SlotOf(L.MediaInfo_State_Get));
    BindProcAddress("MediaInfo_Count_Get", SlotOf(L.MediaInfo_Count_Get));
    BindProcAddress("MediaInfoA_New", L.MediaInfoA_New);
    BindProcAddress("MediaInfoA_Delete", L.MediaInfoA_Delete);
    BindProcAddress("MediaInfoA_Open", L.MediaInfoA_Open);
    BindProcAddress("MediaInfoA_Close", L.MediaInfoA_Close);
    BindProcAddress("MediaInfoA_Inform", L.MediaInfoA_Inform);
    BindProcAddress("MediaInfoA_GetI", L.MediaInfoA_GetI);
    BindProcAddress("MediaInfoA_Get", L.MediaInfoA_Get);
    BindProcAddress("MediaInfoA_Option", L.MediaInfoA_Option);
    BindProcAddress("MediaInfoA_State_Get", L.MediaInfoA_State_Get);
    BindProcAddress("MediaInfoA_Count_Get", L.MediaInfoA_Count_Get);
}

bool HasCalledEntryPoints() {
    const TMediaInfoEntryPoints& L = MediaInfoLib;
    return L.MediaInfo_New && L.MediaInfo_Open && L.MediaInfo_Option && L.MediaInfo_Inform &&
           L.MediaInfo_Get && L.MediaInfo_Close;
}

// UTF-16 in, the library's UTF-32 wchar_t out (unpaired surrogates become U+FFFD).
std::wstring ToWide(const String& S) {
    const QList<uint> Text = S.toUcs4();
    return std::wstring(Text.begin(), Text.end());
}

// Copies a text the library owns; it may be overwritten by the next call.
String FromWide(const wchar_t* W) {
    if (!W) return String();
    return String::fromWCharArray(W, static_cast<qsizetype>(std::wcslen(W)));
}

// The library turns wide file names into multibyte ones with the C library's current LC_CTYPE. A
// program that never called setlocale has the "C" locale, in which a name outside ASCII cannot be
// converted; file names here are UTF-8, so the calls that take a name run under a UTF-8 LC_CTYPE.
class TUtf8CTypeScope {
public:
    TUtf8CTypeScope() {
        static locale_t Utf8 = [] {
            locale_t L = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
            if (!L) L = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
            return L;
        }();
        if (Utf8) FPrevious = uselocale(Utf8);
    }
    ~TUtf8CTypeScope() {
        if (FPrevious) uselocale(FPrevious);
    }
    TUtf8CTypeScope(const TUtf8CTypeScope&) = delete;
    TUtf8CTypeScope& operator=(const TUtf8CTypeScope&) = delete;

private:
    locale_t FPrevious = static_cast<locale_t>(nullptr);
};

} // namespace

bool BindProcAddress(const char* Name, void*& Slot) {
    Slot = MediaInfoLibHandle ? dlsym(MediaInfoLibHandle, Name) : nullptr;
    return Slot != nullptr;
}

bool LoadMediaInfoLib(const String& LibPath) {
    // Files are analysed on several threads at once: one of them loads and binds.
    static std::mutex Lock;
    std::lock_guard guard(Lock);
    if (!MediaInfoLibHandle) {
        if (LibPath.isEmpty()) return false;
        // Kept mapped even if a test unloads it: the library's static state must never run twice.
        MediaInfoLibHandle = dlopen(rtl::Native(LibPath).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!MediaInfoLibHandle) return false;
        // Bound once: an analysis reading on a thread of its own calls through the table meanwhile.
        BindAll();
    }
    if (!HasCalledEntryPoints()) {
        // The callers call these unconditionally: a library without them counts as not loaded.
        UnloadMediaInfoLib();
        return false;
    }
    return true;
}

String MediaInfoLibProblem(const String& LibPath) {
    // Loaded as LoadMediaInfoLib loads it, and kept mapped as it keeps it: the library's static state
    // must never run twice, and a load of this path later finds this module.
    void* module = dlopen(rtl::Native(LibPath).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) {
        String why = rtl::FromNative(dlerror());
        // The loader names the file first: the reason alone.
        if (const String named = LibPath + QStringLiteral(": "); why.startsWith(named)) why = why.mid(named.size());
        return why;
    }
    const char* missing = nullptr;
    for (const char* name : {"MediaInfo_New", "MediaInfo_Open", "MediaInfo_Option", "MediaInfo_Inform", "MediaInfo_Get",
                             "MediaInfo_Close"})
        if (!missing && !dlsym(module, name)) missing = name;
    dlclose(module);
    if (!missing) return String();
    return QStringLiteral("not the media analysis library (it has no %1)").arg(QLatin1String(missing));
}

void UnloadMediaInfoLib() {
    if (MediaInfoLibHandle) dlclose(MediaInfoLibHandle);
    MediaInfoLibHandle = nullptr;
    MediaInfoLib = TMediaInfoEntryPoints();
}

TMediaInfoHandle MediaInfoNew() {
    return MediaInfoLib.MediaInfo_New ? MediaInfoLib.MediaInfo_New() : nullptr;
}

void MediaInfoDelete(TMediaInfoHandle Handle) {
    if (Handle && MediaInfoLib.MediaInfo_Delete) MediaInfoLib.MediaInfo_Delete(Handle);
}

size_t MediaInfoOpen(TMediaInfoHandle Handle, const String& FileName, String* OpenedAs) {
    if (OpenedAs) OpenedAs->clear();
    if (!Handle || !MediaInfoLib.MediaInfo_Open) return 0;
    TUtf8CTypeScope Utf8;
    // The library makes the name multibyte in UTF-8 (the scope above), so a name whose bytes are not
    // UTF-8 would reach it as another name. Such a file is opened here by its bytes, and the library gets
    // the path of the open descriptor: a path in ASCII, which every locale converts.
    if (rtl::QtTakesName(FileName)) return MediaInfoLib.MediaInfo_Open(Handle, ToWide(FileName).c_str());
    const int Fd = ::open(rtl::Native(FileName).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0) return 0;
    const String Alias = QStringLiteral("/proc/self/fd/%1").arg(Fd);
    // The library has read what it needs when the call returns, and holds the file no longer.
    const size_t Opened = MediaInfoLib.MediaInfo_Open(Handle, ToWide(Alias).c_str());
    ::close(Fd);
    if (OpenedAs && Opened) *OpenedAs = Alias;
    return Opened;
}

void MediaInfoClose(TMediaInfoHandle Handle) {
    if (Handle && MediaInfoLib.MediaInfo_Close) MediaInfoLib.MediaInfo_Close(Handle);
}

String MediaInfoInform(TMediaInfoHandle Handle) {
    if (!Handle || !MediaInfoLib.MediaInfo_Inform) return String();
    TUtf8CTypeScope Utf8; // the report holds the file's name
    return FromWide(MediaInfoLib.MediaInfo_Inform(Handle, 0));
}

String MediaInfoGet(TMediaInfoHandle Handle, int StreamKind, int StreamNumber, const String& Parameter) {
    if (!Handle || !MediaInfoLib.MediaInfo_Get || StreamNumber < 0) return String();
    const std::wstring Name = ToWide(Parameter);
    TUtf8CTypeScope Utf8;
    return FromWide(MediaInfoLib.MediaInfo_Get(Handle, StreamKind, static_cast<size_t>(StreamNumber),
                                               Name.c_str(), 1 /* text */, 0 /* by name */));
}

String MediaInfoOption(TMediaInfoHandle Handle, const String& Option, const String& Value) {
    if (!MediaInfoLib.MediaInfo_Option) return String();
    const std::wstring O = ToWide(Option), V = ToWide(Value);
    return FromWide(MediaInfoLib.MediaInfo_Option(Handle, O.c_str(), V.c_str()));
}

TMediaInfoFile::~TMediaInfoFile() {
    if (!FHandle) return;
    MediaInfoClose(FHandle);
    MediaInfoDelete(FHandle);
}

bool TMediaInfoFile::Open(const String& FileName) {
    FFileName = FileName;
    return FHandle && MediaInfoOpen(FHandle, FileName, &FOpenedAs) != 0;
}

String TMediaInfoFile::Inform() const {
    String Report = MediaInfoInform(FHandle);
    if (FOpenedAs.isEmpty()) return Report;
    // The report names the file by the path the library was given: its own name instead.
    for (qsizetype At = 0; (At = Report.indexOf(FOpenedAs, At)) >= 0;) {
        const qsizetype End = At + FOpenedAs.size();
        if (End < Report.size() && Report[End].isDigit()) { // another descriptor's path
            At = End;
            continue;
        }
        Report.replace(At, FOpenedAs.size(), FFileName);
        At += FFileName.size();
    }
    return Report;
}

} // namespace engine
