#pragma once

#include "engine/resources/material/EPlugSurfaceMaterialId.h"

// How a surface material behaves in the impulse solver.
struct CPlugSurfaceMaterialData {
    float frictionCoef = 0.0f;
    float restitutionCoef = 0.0f;

    // Ids without a row of their own, those beyond the table included, get
    // friction 1 and restitution 0.5.
    static CPlugSurfaceMaterialData ForMaterial(EPlugSurfaceMaterialId id);
    // The product when both are positive; otherwise a non-positive one wins,
    // and when neither is positive their sum.
    float GetRestitutionCoefWith(const CPlugSurfaceMaterialData& other) const;
};
