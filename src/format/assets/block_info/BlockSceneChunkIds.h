#pragma once

#include "engine/core/Types.h"

namespace DodoFormat {

// Chunk ids of scene and solid nodes, shared with the static-solid archive.
// Old files number some scene and solid chunks under other class ids.
u32 RemapLegacySceneChunkId(u32 chunkId);
// The chunks of the scene-object base and of scene mobils, in two sets: those
// the mobil readers step over and those they read. Together they are the
// chunks the two classes know.
bool IsSceneObjectSkippedChunk(u32 chunkId);
bool IsSceneObjectReadChunk(u32 chunkId);
bool IsSceneMobilSkippedChunk(u32 chunkId);
bool IsSceneMobilReadChunk(u32 chunkId);
bool MatchesSceneObjectClassIds(u32 classId);
// The chunks a scene mobil reader reads (the two read sets, no remap).
bool IsSceneMobilChunkId(u32 chunkId);
u32 RemapLegacySolidChunkId(u32 chunkId);
bool IsSolidChunkId(u32 chunkId);

}  // namespace DodoFormat
