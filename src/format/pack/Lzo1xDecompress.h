#pragma once

#include "engine/core/Types.h"

namespace DodoFormat {

// Decompresses one LZO1X block. *destinationLength holds the destination's
// capacity on entry and the number of bytes produced on return (also on
// failure). 0 when the block decompressed completely within both buffers;
// a negative code for a null argument, an empty source, malformed input, an
// overrun of either buffer or a missing end marker.
int Lzo1xDecompressSafe(const u8* source, u64 sourceLength, u8* destination, u64* destinationLength);

}  // namespace DodoFormat
