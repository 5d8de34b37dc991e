#pragma once

#include "engine/core/Types.h"

#include <cstddef>
#include <vector>

namespace DodoFormat {

// Room handed to zlib per call. Pieces keep every size up to 2^32 - 1 within
// zlib's 32-bit counters.
inline constexpr std::size_t DefaultInflatePiece = std::size_t{1} << 20;

// Inflates a whole zlib stream that must produce exactly size bytes, with no
// input left over. The output grows as data arrives, so a stream that falls
// short of a large declared size never holds that size in memory. out is
// empty on failure.
bool InflateExactly(const u8* payload, std::size_t payloadSize, u32 size, std::vector<u8>& out,
    std::size_t piece = DefaultInflatePiece);

}  // namespace DodoFormat
