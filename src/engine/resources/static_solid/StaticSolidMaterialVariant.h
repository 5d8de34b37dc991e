#pragma once

#include "engine/core/Types.h"

// The material variants a static solid asset holds one prototype for.
enum class StaticSolidMaterialVariant : u32 {
    Base = 0,
    BlockMobil = 1,
    Replacement = 2,
    DecorationSkin = 3,
    Warp = 4,
};

inline constexpr u32 StaticSolidMaterialVariantCount = 5;
