// base/BinaryProcs.cpp
#include "base/BinaryProcs.h"

#include "rtl/Files.h"
#include <QFile>

#include <sys/stat.h>

namespace base {

// Only a regular file has a size to read, and stat reads it without opening the file: opening a FIFO
// would wait for a writer for ever.
int64_t GetFileSizeOrZero(const rtl::String& FileName) {
    struct stat St {};
    if (::stat(rtl::Native(FileName).constData(), &St) != 0 || !S_ISREG(St.st_mode)) return 0;
    return int64_t(St.st_size);
}

} // namespace base
