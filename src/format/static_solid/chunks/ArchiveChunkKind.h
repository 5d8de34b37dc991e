#pragma once

#include "engine/core/Types.h"

namespace DodoFormat {

// What a chunk is to the class of the node it appears in. Read as flags:
// bit 0 known, bit 4 a "SKIP" header (marker and size) in front of the body.
enum class ArchiveChunkKind : s32 {
    // The chunk id 0xFFFFFFFF: accepted without reading.
    None = -1,
    Unlisted = 0,
    Known = 0x01,
    KnownAfterSkipHeader = 0x11,
};

// A fixed table over the classes the stream reads; pure, any pair allowed.
ArchiveChunkKind ClassifyArchiveChunk(u32 classId, u32 chunkId);

}  // namespace DodoFormat
