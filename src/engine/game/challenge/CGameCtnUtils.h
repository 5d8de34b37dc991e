#pragma once

#include "engine/core/math/GmNat3.h"
#include "engine/resources/catalog/ECardinalDir.h"

// Direction and grid arithmetic of the map, in u32 like the game's.
class CGameCtnUtils {
public:
    // (a - b) modulo 4.
    static ECardinalDir SubDirs(ECardinalDir a, ECardinalDir b);
    static ECardinalDir GetOpposedDir(ECardinalDir direction);
    // North is z + 1, West x - 1, South z - 1, East x + 1; wraps at the u32 ends.
    static GmNat3 GetNeighbourCoord(const GmNat3& coord, ECardinalDir direction);
};
