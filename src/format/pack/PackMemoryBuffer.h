#pragma once

#include "engine/core/Types.h"

#include <cstddef>
#include <vector>

namespace DodoFormat {

// The bytes of one extracted pack file: a data pointer (null when empty) and a size.
struct PackMemoryBuffer {
    std::vector<u8> bytes;

    const u8* Data() const { return bytes.empty() ? nullptr : bytes.data(); }
    std::size_t Size() const { return bytes.size(); }
    bool Empty() const { return bytes.empty(); }
    void Clear() { bytes.clear(); }
};

}  // namespace DodoFormat
