#pragma once

#include "engine/core/math/GmVec3.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/resources/material/GmLocalMaterialIndex.h"

// One contact as a shape query writes it. Side A is the first shape of the
// query: impulseNormal pushes A away from B, separation is the penetration
// as a vector. The surface materials are stamped afterwards by the plug
// surface from the local ones.
struct GmCollision {
    GmVec3 separation;
    GmVec3 impulseNormal;
    GmVec3 contactPoint;
    GmLocalMaterialIndex localMaterialA;
    GmLocalMaterialIndex localMaterialB;
    EPlugSurfaceMaterialId materialA = EPlugSurfaceMaterialId_Concrete;
    EPlugSurfaceMaterialId materialB = EPlugSurfaceMaterialId_Concrete;
    // Mesh-face contacts of sphere and ellipsoid queries, which the sphere
    // contact buffer keeps first when it merges.
    bool sphereMergePrimary = false;
    // The triangle normal of mesh contacts.
    GmVec3 extraNegated;

    // The same contact seen from B: vectors negated, materials swapped; the
    // contact point and the merge flag stay.
    void Neg();
};
