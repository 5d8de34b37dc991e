/*
 * Bundles one shape's pose, bounds and materials as plain values, which VehicleCollisionShapeEntry
 * pairs with a wheel role and a parent index.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/resources/material/GmLocalMaterialIndex.h"

// One collision shape of the car's solid.
struct VehicleCollisionShapeDefinition {
    u32 surfaceType = 1;
    GmIso4 localPose;
    GmBoxAligned localBounds;
    GmLocalMaterialIndex localMaterial;
    EPlugSurfaceMaterialId surfaceMaterial = EPlugSurfaceMaterialId_Concrete;
};
