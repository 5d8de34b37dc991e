#pragma once

#include "engine/core/HostDevice.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"

// How a surface material behaves in the impulse solver. Inline for the GPU
// kernels' contact response too.
struct CPlugSurfaceMaterialData {
    float frictionCoef = 0.0f;
    float restitutionCoef = 0.0f;

    // Ids without a row of their own, those beyond the table included, get
    // friction 1 and restitution 0.5.
    VANTOREL_HOST_DEVICE static CPlugSurfaceMaterialData ForMaterial(EPlugSurfaceMaterialId id)
    {
        switch (id) {
        case EPlugSurfaceMaterialId_Ice:
        case EPlugSurfaceMaterialId_Rubber:
        case EPlugSurfaceMaterialId_Test:
            return {0.0f, 0.0f};
        case EPlugSurfaceMaterialId_SlidingRubber:
            return {0.0f, -0.5f};
        case EPlugSurfaceMaterialId_GolfBall:
            return {1.0f, 0.95f};
        case EPlugSurfaceMaterialId_GolfWall:
        case EPlugSurfaceMaterialId_GolfGround:
            return {1.0f, 0.8f};
        default:
            return {1.0f, 0.5f};
        }
    }

    // The product when both are positive; otherwise a non-positive one wins,
    // and when neither is positive their sum.
    VANTOREL_HOST_DEVICE float GetRestitutionCoefWith(const CPlugSurfaceMaterialData& other) const
    {
        const float own = restitutionCoef;
        const float theirs = other.restitutionCoef;
        const bool ownPositive = own > 0.0f;
        const bool theirsPositive = theirs > 0.0f;
        if (ownPositive && theirsPositive) {
            return theirs * own;
        }
        if (ownPositive) {
            return theirs;
        }
        if (theirsPositive) {
            return own;
        }
        return theirs + own;
    }
};
