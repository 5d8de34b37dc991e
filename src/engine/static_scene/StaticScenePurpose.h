#pragma once

#include "engine/core/Types.h"

// The role of one piece of a map's static geometry.
enum class StaticScenePurpose : u32 {
    Environment = 0,
    PlacedBlock = 1,
    SubMobil = 2,
    Clip = 3,
    Helper = 4,
    CheckpointTrigger = 5,
    // A block's collision taken at its mobil's initial transform.
    DedicatedInitialCollision = 6,
    Pylon = 7,
    Decoration = 8,
    // A block placed by a terrain modifier.
    Terrain = 9,
    Generated = 10,
};
