#pragma once

#include "engine/core/Types.h"

// The collision manager: the owner a collision zone names. Its zone and
// group types are defined in CHmsCollisionZone.h.
class CHmsCollisionManager {
public:
    class SZone;
    class SGroup;
};

// Groups of a collision zone, visited by index 0 to 4; group value v (an
// item's collision group 1 to 5) lives at index v - 1.
inline constexpr u32 CHmsCollisionManager_GroupCount = 5;
