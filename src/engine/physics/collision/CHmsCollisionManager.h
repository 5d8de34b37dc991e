#pragma once

#include "engine/core/Types.h"

// The collision manager: the owner a collision zone names. Its nested types
// are defined in their own headers: the zone (CHmsCollisionZone.h), its
// groups (CHmsCollisionGroup.h) and the cells of a group's static tree
// (SColOctreeCell.h).
class CHmsCollisionManager {
public:
    class SZone;
    class SGroup;
    class SColOctreeCell;
};

// Groups of a collision zone, visited by index 0 to 4; group value v (an
// item's collision group 1 to 5) lives at index v - 1.
inline constexpr u32 CHmsCollisionManager_GroupCount = 5;

// The group indices the static scene of a map uses.
enum class CHmsReplayStaticCollisionGroupRole : u32 {
    StaticSource = 2,
    MapBaseGroundTarget = 3,
};
