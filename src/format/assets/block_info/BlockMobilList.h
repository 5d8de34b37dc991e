#pragma once

#include "engine/core/Types.h"
#include "format/assets/block_info/BlockMobilDescriptor.h"
#include "format/assets/block_info/BlockMobilPlacement.h"

#include <optional>
#include <vector>

namespace DodoFormat {

// The mobils of one block-info file in order of discovery, which node index
// filled which slot, and the slots that share one inline scene mobil.
struct BlockMobilList {
    struct Registration {
        u32 nodeIndex = 0;
        BlockMobilPlacement placement;
        bool inlineSceneMobil = false;
    };
    // The target slot receives the mobil of the source slot.
    struct Link {
        BlockMobilPlacement source;
        BlockMobilPlacement target;
    };

    std::vector<BlockMobilDescriptor> descriptors;
    std::vector<Registration> registrations;
    std::vector<Link> links;
};

// False when the index was registered before and is registered again as an
// inline scene mobil, or memory runs out.
bool RegisterMobilPlacement(BlockMobilList& mobils, u32 nodeIndex, const BlockMobilPlacement& placement,
                            bool inlineSceneMobil);
// The placement of an index registered exactly once, as an inline scene mobil.
std::optional<BlockMobilPlacement> FindMobilPlacement(const BlockMobilList& mobils, u32 nodeIndex);

}  // namespace DodoFormat
