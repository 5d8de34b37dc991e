/*
 * Turns directions and steps from square to square on the map grid, treating a direction as a
 * number modulo 4.
 */
#include "engine/game/challenge/CGameCtnUtils.h"

#include "engine/core/Types.h"

ECardinalDir CGameCtnUtils::SubDirs(ECardinalDir a, ECardinalDir b)
{
    // The unsigned difference may wrap, yet the mask still gives the right remainder: 0 - 1
    // becomes 0xFFFFFFFF, and its low two bits are 3.
    return static_cast<ECardinalDir>((static_cast<u32>(a) - static_cast<u32>(b)) & 3u);
}

ECardinalDir CGameCtnUtils::GetOpposedDir(ECardinalDir direction)
{
    return static_cast<ECardinalDir>((static_cast<u32>(direction) + 2u) & 3u);
}

GmNat3 CGameCtnUtils::GetNeighbourCoord(const GmNat3& coord, ECardinalDir direction)
{
    GmNat3 result = coord;
    switch (direction) {
    case ECardinalDir::North:
        result.z = coord.z + 1u;
        break;
    case ECardinalDir::West:
        result.x = coord.x - 1u;
        break;
    case ECardinalDir::South:
        result.z = coord.z - 1u;
        break;
    case ECardinalDir::East:
        result.x = coord.x + 1u;
        break;
    // An unlisted direction gives back the coordinate unchanged.
    default:
        break;
    }
    return result;
}
