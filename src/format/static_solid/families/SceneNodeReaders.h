#pragma once

#include "engine/core/Types.h"

namespace DodoFormat {

struct ArchiveChunkContext;

// The scene class whose model-scene chunks place the solids of a map:
// each placement that leads to a solid becomes a model record.
bool ReadModelSceneChunk(ArchiveChunkContext& context, u32 chunkId);

// A node reference whose inline node may be of a class the stream does
// not know: then its bytes are stepped over up to the next chunk id of the
// enclosing scene-object node, found 52 bytes past the reference's end.
bool ReadNodeRefOrScan(ArchiveChunkContext& context);

}  // namespace DodoFormat
