#pragma once

#include "engine/core/Types.h"

namespace DodoFormat {

// A borrowed run of bytes with a validity flag, so that "no bytes" and
// "empty bytes" stay apart. Consumers treat a span with null data as unusable.
struct ArchiveMemorySpan {
    const u8* data = nullptr;
    u32 size = 0;
    bool valid = false;

    // Valid and empty.
    static ArchiveMemorySpan Empty() { return {nullptr, 0, true}; }

    // Both zero gives Empty; a null pointer with a size is invalid.
    static ArchiveMemorySpan From(const u8* bytes, u32 count)
    {
        if (bytes == nullptr) {
            return count == 0 ? Empty() : ArchiveMemorySpan{};
        }
        return {bytes, count, true};
    }

    bool HasData() const { return valid && data != nullptr; }
};

}  // namespace DodoFormat
