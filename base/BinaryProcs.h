// base/BinaryProcs.h: helpers of the executable readers.
#pragma once
#include <cstdint>

#include "rtl/System.h"

namespace base {

// The size of a regular file; 0 for anything else (a FIFO or device is never opened) and where none is read.
int64_t GetFileSizeOrZero(const rtl::String& FileName);

} // namespace base
