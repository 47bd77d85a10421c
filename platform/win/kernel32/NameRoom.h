// platform/win/kernel32/NameRoom.h: a name made beside a file from its own name and a few bytes more (the
// temporary file of a save) must still be a name the folder takes, however long the file's name is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

namespace winkernel {

// The longest name Folder takes: NAME_MAX as the system gives it for that folder, else 255.
inline size_t FolderNameMax(const std::string& Folder) {
    const long max = ::pathconf(Folder.c_str(), _PC_NAME_MAX);
    return max > 0 ? size_t(max) : 255;
}

// Path with its last part cut so that it and Extra bytes more make a name its folder takes; the cut
// falls where a UTF-8 character begins.
inline std::string FitNameForExtra(const std::string& Path, size_t Extra) {
    const size_t slash = Path.rfind('/');
    const size_t leaf = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : Path.substr(0, slash);
    const size_t max = FolderNameMax(folder);
    const size_t room = max > Extra ? max - Extra : 0;
    if (Path.size() - leaf <= room) return Path;
    size_t end = leaf + room;
    // The first byte cut must begin a character: at most three bytes back.
    for (int back = 0; back < 3 && end > leaf && (uint8_t(Path[end]) & 0xC0) == 0x80; ++back) --end;
    return Path.substr(0, end);
}

} // namespace winkernel
