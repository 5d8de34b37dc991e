#pragma once

#include "engine/core/Types.h"

#include <cstddef>
#include <vector>

namespace DodoFormat {

// Growth of byte buffers that reports failure instead of throwing; after a
// failure the buffer holds what it held before.

// Appends size bytes from data. Appending nothing always succeeds, even from null.
bool TryAppendBytes(std::vector<u8>& buffer, const void* data, std::size_t size);

// Resizes to size bytes; new bytes are zero, shrinking drops the tail. A
// buffer that grows holds exactly size bytes of room afterwards, never the
// container's own doubling.
bool TryResizeBytes(std::vector<u8>& buffer, std::size_t size);

}  // namespace DodoFormat
