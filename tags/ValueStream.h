// tags/ValueStream.h: the memory stream that holds one item value of a tag. The class library's memory
// stream keeps its room in blocks of 8 KB, even for a value of a few bytes; a tag of 50,000 values then
// takes 400 MB, and the allocator slows down with every block it hands out. A value stream keeps only the
// room its bytes need. Writes still grow it by a quarter at least, so appending stays linear.
#pragma once
#include "rtl/Streams.h"

#include <cstdlib>

namespace tags {

class TValueStream : public rtl::TMemoryStream {
protected:
    uint8_t* Realloc(int64_t& NewCapacity) override
    {
        if (NewCapacity == FCapacity) return FMemory;
        if (NewCapacity == 0) {
            std::free(FMemory);
            return nullptr;
        }
        void* block = std::realloc(FMemory, size_t(NewCapacity));
        if (block == nullptr) throw rtl::EOutOfMemory(QStringLiteral("Out of memory while expanding memory stream"));
        return static_cast<uint8_t*>(block);
    }
};

} // namespace tags
