#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmNat3.h"
#include "format/archive/CMwIdArchiveCodec.h"

#include <array>
#include <string>

namespace DodoFormat {

// One block unit as read from its inline node.
struct BlockUnitDescriptor {
    GmNat3 offset;
    u32 helperMask = 0;
    u32 junctionMask = 0;
    bool underground = false;
    DodoFormat::CMwIdArchiveCodec::Record terrainModifier;
    std::string surfaceIdName;
    // Kept only for units with exactly four clips.
    std::array<std::string, 4> clipPaths;
};

}  // namespace DodoFormat
