#pragma once

#include "engine/core/Types.h"
#include "format/archive/ByteCursor.h"

#include <optional>

// Chunk rules shared by the replay, ghost and map readers. Every function
// that takes a cursor leaves it where it was when it fails.
namespace DodoFormat {

// The chunk number with the current form of its class.
u32 NormalizeReplayChunkId(u32 chunkId);

// After a chunk's id: a marked chunk whose payload is exactly one word.
bool ReadReplayValueChunk(ByteCursor& cursor, u32& value);

// The first end marker at or after the cursor, tried at every byte offset.
std::optional<u32> FindReplayEndMarker(const ByteCursor& cursor);

}  // namespace DodoFormat
