#pragma once

#include "engine/physics/surface/GmSurf.h"

// Sends a pair of located shapes to the routine for their two kinds, with
// self on side A. Pairs the table does not list (ellipsoid-ellipsoid,
// ellipsoid-box, box-polygon, polygon-polygon, polygon-mesh) add nothing.
int CollideByPairTable(GmSurf::EGmSurfType selfKind, const LocatedGmSurf& self, const LocatedGmSurf& other,
                       CGmCollisionBuffer& buffer);

// Turns every contact from firstNew on around, when the routine reported
// any (result non-zero); the routine's result as 0 or 1.
int FinishReversedCollision(int result, u32 firstNew, CGmCollisionBuffer& buffer);
