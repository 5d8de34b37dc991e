#pragma once

#include "engine/core/Types.h"
#include "format/assets/block_info/BlockMobilReader.h"

namespace DodoFormat {

class AssetGbxCursor;

// The scene-object list chunk of a scene mobil.
bool ReadSceneObjectList(AssetGbxCursor& cursor, BlockMobilReadContext& context, const BlockMobilPlacement& placement);
// One inline scene object whose class id was consumed.
bool ReadSceneObjectNode(AssetGbxCursor& cursor, BlockMobilReadContext& context, const BlockMobilPlacement& placement);
// Leaves the cursor on the child's location (or after a none reference).
bool ReadChildWithLocation(AssetGbxCursor& cursor, BlockMobilReadContext& context,
                           const BlockMobilPlacement& placement, bool requireChunkBoundary);
bool ReadNamedChildWithLocation(AssetGbxCursor& cursor, BlockMobilReadContext& context,
                                const BlockMobilPlacement& placement);
// The body of an inline solid node whose class id was consumed.
bool ReadSolidNode(AssetGbxCursor& cursor, BlockMobilReadContext& context, const BlockMobilPlacement& placement);
// Validates and skips a motion tree whose class id was consumed. The cursor
// moves only on success.
bool ReadMotionNode(AssetGbxCursor& cursor, u32 nodeIndex, u32 classId, bool& changesLocations,
                    bool& usesInitialTransform);

}  // namespace DodoFormat
