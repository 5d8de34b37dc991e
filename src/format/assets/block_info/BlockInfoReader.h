#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/resources/catalog/EBlockType.h"
#include "format/assets/block_info/BlockInfoDescriptor.h"

#include <array>
#include <optional>
#include <utility>

namespace DodoFormat {

class AssetGbxCursor;

// Empty on any failure.
std::optional<BlockInfoDescriptor> ReadBlockInfoDescriptor(const BlockInfoReadRequest& request);
// The family sizes, from the unit offsets of the first main chunk.
bool ReadBlockInfoUnitGrids(const u8* bytes, u32 size, std::pair<BlockUnitGrid, BlockUnitGrid>& grids);
// The collector chunks that open every block-info body.
bool SkipCollectorPrefixChunks(AssetGbxCursor& cursor);
// Rows of the rotation, then the translation.
GmIso4 ArchiveBasisToGmIso4(const std::array<float, 12>& values);
// The catalog kind of a block-info subclass; none for other classes.
std::optional<EBlockType> BlockTypeForClassId(u32 classId);

}  // namespace DodoFormat
