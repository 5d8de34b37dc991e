#pragma once

#include "engine/core/math/GmNat3.h"
#include "format/assets/block_info/BlockUnitDescriptor.h"
#include "format/assets/block_info/BlockUnitGrid.h"

#include <vector>

namespace DodoFormat {

class AssetGbxCursor;

// The chunks of one unit node whose class id was consumed, through its end
// marker. Without a descriptor the node is only validated.
bool ReadBlockUnitInfoBody(AssetGbxCursor& cursor, GmNat3& offset, BlockUnitDescriptor* descriptor);

// A node reference and the unit node that may follow it inline.
bool ReadBlockUnitRef(AssetGbxCursor& cursor, GmNat3& offset, bool& isInline, BlockUnitDescriptor* descriptor);

// A counted list of unit references; the list given is replaced.
bool ReadBlockUnitList(AssetGbxCursor& cursor, BlockUnitGrid* grid, std::vector<BlockUnitDescriptor>* list);

}  // namespace DodoFormat
