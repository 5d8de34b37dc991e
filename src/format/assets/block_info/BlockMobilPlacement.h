#pragma once

#include "engine/core/Types.h"

namespace DodoFormat {

// Which slot a mobil fills: family kinds 0 air, 1 ground, 2 ground helper,
// 3 air helper, 4 common helper, 5-7 pylon sources (first, middle, last).
struct BlockMobilPlacement {
    u32 familyKind = 0;
    u32 variant = 0;
    u32 index = 0;

    friend bool operator==(const BlockMobilPlacement&, const BlockMobilPlacement&) = default;
};

inline constexpr u32 AirMobilFamilyKind = 0;
inline constexpr u32 GroundMobilFamilyKind = 1;
inline constexpr u32 GroundHelperMobilKind = 2;
inline constexpr u32 AirHelperMobilKind = 3;
inline constexpr u32 CommonHelperMobilKind = 4;
inline constexpr u32 FirstPylonMobilKind = 5;

}  // namespace DodoFormat
