// The folder search (FindFirstFileW) over getdents64.
#include "win/kernel32/fileapi.h"
#include "win/kernel32/FileInfo.h"
#include "win/kernel32/winbase.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>


namespace {

char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Windows mask matching without case (ASCII letters; other letters compare exactly): '*' any run,
// '?' one character (one UTF-8 sequence).
bool Matches(const char* mask, const char* name) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*mask == '*') {
            star = mask++;
            resume = name;
        } else if (*mask == '?' || (*mask && Fold(*mask) == Fold(*name))) {
            if (*mask == '?')
                while ((uint8_t(name[1]) & 0xC0) == 0x80) ++name;
            ++mask;
            ++name;
        } else if (star) {
            mask = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*mask == '*') ++mask;
    return !*mask;
}

// A folder's entries are read straight from the kernel in large batches (no opendir: it would stat the
// folder once more), and each entry is described by one stat relative to the folder's descriptor.
struct Search : TwKernelObject {
    int fd = -1;
    std::string mask;
    bool everything = false;
    bool drained = false;
    size_t at = 0, filled = 0;
    alignas(dirent64) char batch[32768];
    Search() {} // leaves the batch uninitialised: make_shared would otherwise clear 32 KB per folder
    ~Search() override {
        if (fd >= 0) ::close(fd);
    }
    const dirent64* Read() {
        if (at >= filled) {
            if (drained) return nullptr;
            const ssize_t n = ::getdents64(fd, batch, sizeof batch);
            if (n <= 0) {
                drained = true;
                return nullptr;
            }
            at = 0;
            filled = size_t(n);
        }
        const auto* e = reinterpret_cast<const dirent64*>(batch + at);
        at += e->d_reclen;
        return e;
    }
    // The next entry that matches, described into data; false at the end.
    bool Next(WIN32_FIND_DATAW& data) {
        while (const dirent64* e = Read()) {
            const char* name = e->d_name;
            if (!e->d_ino || (!everything && !Matches(mask.c_str(), name))) continue; // d_ino 0: deleted
            struct stat st;
            int failed;
            if (name[0] == '.' && !name[1])
                failed = ::fstat(fd, &st);
            else if (e->d_type == DT_REG || e->d_type == DT_DIR) // no link to follow
                failed = ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW);
            else // a dangling link is listed as what it is: a link, described as a file
                failed = ::fstatat(fd, name, &st, 0) && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW);
            if (failed) continue; // gone since it was read
            uint64_t size;
            std::memset(&data, 0, sizeof data);
            winkernel::Describe(st, name, data.dwFileAttributes, data.ftCreationTime, data.ftLastAccessTime,
                                data.ftLastWriteTime, size);
            data.nFileSizeHigh = DWORD(size >> 32);
            data.nFileSizeLow = DWORD(size);
            // ASCII names (the most) go straight in; others through the decoder.
            size_t n = 0;
            while (name[n] && uint8_t(name[n]) < 0x80 && n < MAX_PATH - 1) {
                data.cFileName[n] = char16_t(name[n]);
                ++n;
            }
            if (name[n]) {
                const std::u16string wide = winkernel::WidePath(name);
                std::memcpy(data.cFileName, wide.data(), std::min<size_t>(wide.size(), MAX_PATH - 1) * sizeof(char16_t));
            }
            return true;
        }
        return false;
    }
};

} // namespace

extern "C" {

HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    if (!pattern || !*pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = winkernel::Utf8Path(pattern);
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    auto search = std::make_shared<Search>();
    search->mask = slash == std::string::npos ? path : path.substr(slash + 1);
    if (search->mask.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    search->everything = search->mask == "*" || search->mask == "*.*";
    search->fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (search->fd < 0) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : TwErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    if (!search->Next(*data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = TwNewHandle(search);
    return h ? h : INVALID_HANDLE_VALUE;
}

BOOL WINAPI FindNextFileW(HANDLE h, LPWIN32_FIND_DATAW data) {
    const auto object = TwLookupHandle(h);
    auto* search = dynamic_cast<Search*>(object.get()); // one lookup per entry: no second reference taken
    if (!search || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (search->Next(*data)) return TRUE;
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

BOOL WINAPI FindClose(HANDLE h) {
    if (!std::dynamic_pointer_cast<Search>(TwLookupHandle(h))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(h);
}

} // extern "C"
