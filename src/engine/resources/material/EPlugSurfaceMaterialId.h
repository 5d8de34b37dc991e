/*
 * Numbers the surface materials in a single byte. The values are written out because contacts and
 * records store them: renumbering an entry would change what stored bytes mean.
 */
#pragma once

#include "engine/core/Types.h"

// Surface (contact) materials; stored in one byte in contacts and records.
enum EPlugSurfaceMaterialId : u8 {
    EPlugSurfaceMaterialId_Concrete = 0,
    EPlugSurfaceMaterialId_Pavement = 1,
    EPlugSurfaceMaterialId_Grass = 2,
    EPlugSurfaceMaterialId_Ice = 3,
    EPlugSurfaceMaterialId_Metal = 4,
    EPlugSurfaceMaterialId_Sand = 5,
    EPlugSurfaceMaterialId_Dirt = 6,
    EPlugSurfaceMaterialId_Turbo = 7,
    EPlugSurfaceMaterialId_DirtRoad = 8,
    EPlugSurfaceMaterialId_Rubber = 9,
    EPlugSurfaceMaterialId_SlidingRubber = 10,
    EPlugSurfaceMaterialId_Test = 11,
    EPlugSurfaceMaterialId_Rock = 12,
    EPlugSurfaceMaterialId_Water = 13,
    EPlugSurfaceMaterialId_Wood = 14,
    EPlugSurfaceMaterialId_Danger = 15,
    EPlugSurfaceMaterialId_Asphalt = 16,
    EPlugSurfaceMaterialId_WetDirtRoad = 17,
    EPlugSurfaceMaterialId_WetAsphalt = 18,
    EPlugSurfaceMaterialId_WetPavement = 19,
    EPlugSurfaceMaterialId_WetGrass = 20,
    EPlugSurfaceMaterialId_Snow = 21,
    EPlugSurfaceMaterialId_ResonantMetal = 22,
    EPlugSurfaceMaterialId_GolfBall = 23,
    EPlugSurfaceMaterialId_GolfWall = 24,
    EPlugSurfaceMaterialId_GolfGround = 25,
    EPlugSurfaceMaterialId_Turbo2 = 26,
    EPlugSurfaceMaterialId_Bumper = 27,
    EPlugSurfaceMaterialId_NotCollidable = 28,
    EPlugSurfaceMaterialId_FreeWheeling = 29,
    EPlugSurfaceMaterialId_TurboRoulette = 30,
    // One past the last material, not a material itself: valid ids run from 0 to 30. A new id
    // takes the value 31 and moves this to 32.
    EPlugSurfaceMaterialId_Count = 31,
};

// Stops the build if the underlying type is widened, as an id would then no longer fit its stored
// byte.
static_assert(sizeof(EPlugSurfaceMaterialId) == 1);
