#pragma once

#include "engine/core/Types.h"
#include "format/archive/ByteCursor.h"

#include <optional>

// Chunk rules shared by the replay, ghost and map readers. Every function
// that takes a cursor leaves it where it was when it fails.

// The chunk number with the current form of its class.
u32 NormalizeReplayChunkId(u32 chunkId);

// At a chunk id: the id, the skip marker, the payload size and the payload.
bool SkipReplayChunk(DodoFormat::ByteCursor& cursor);

// At a chunk id: a skippable chunk whose payload is exactly one word.
bool ReadReplayValueChunk(DodoFormat::ByteCursor& cursor, u32& value);

// The first end marker at or after start, tried at every byte offset.
std::optional<u32> FindReplayEndMarker(const DodoFormat::ByteCursor& cursor, u32 start);
