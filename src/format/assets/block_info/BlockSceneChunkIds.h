#pragma once

#include "engine/core/Types.h"

namespace DodoFormat {

// Chunk ids of scene and solid nodes, shared with the static-solid archive.
// Old files number some scene and solid chunks under other class ids.
u32 RemapLegacySceneChunkId(u32 chunkId);
bool IsClass0A005000ChunkKind1(u32 chunkId);
bool IsClass0A005000ChunkKind3(u32 chunkId);
bool IsClass0A011000ChunkKind1(u32 chunkId);
bool IsClass0A011000ChunkKind3(u32 chunkId);
bool MatchesSceneObjectClassIds(u32 classId);
bool IsSceneMobilChunkId(u32 chunkId);
u32 RemapLegacySolidChunkId(u32 chunkId);
bool IsSolidChunkId(u32 chunkId);

}  // namespace DodoFormat
