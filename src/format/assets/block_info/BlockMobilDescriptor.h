#pragma once

#include "engine/core/Types.h"
#include "format/assets/block_info/BlockMobilPlacement.h"

#include <array>
#include <string>

namespace DodoFormat {

// One mobil found in a block-info file, with what its scene mobil needs.
struct BlockMobilDescriptor {
    std::string blockPath;
    BlockMobilPlacement placement;
    u32 useFile = 0;
    bool hasItemProperties = false;
    std::array<u32, 3> itemWords{};
    bool isTrigger = false;
    bool motionChangesLocations = false;
    bool collisionUsesInitialTransform = false;
    // Attached under the mobil of its placement instead of filling it.
    bool isChild = false;
    bool hasRelativeLocation = false;
    std::array<float, 12> relativeLocation{};
    std::string refName;
    std::string refPath;
    // Hashed pack name of the solid; empty outside "\Media\Solid\".
    std::string solidName;
};

// The item words of a scene mobil, and whether it is a trigger.
struct BlockMobilTriggerRecord {
    bool present = false;
    std::array<u32, 3> words{};
    bool isTrigger = false;
};

}  // namespace DodoFormat
