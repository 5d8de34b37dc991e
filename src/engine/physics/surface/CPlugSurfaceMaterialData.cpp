/*
 * Turns a material id into friction and restitution, and combines the restitution of two touching
 * materials.
 */
#include "engine/physics/surface/CPlugSurfaceMaterialData.h"

CPlugSurfaceMaterialData CPlugSurfaceMaterialData::ForMaterial(EPlugSurfaceMaterialId id)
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

float CPlugSurfaceMaterialData::GetRestitutionCoefWith(const CPlugSurfaceMaterialData& other) const
{
    const float own = restitutionCoef;
    const float theirs = other.restitutionCoef;
    const bool ownPositive = own > 0.0f;
    const bool theirsPositive = theirs > 0.0f;
    // Signs pick the case: a golf ball on a golf wall gives 0.95 * 0.8 = 0.76, sliding rubber on a
    // default material gives -0.5 rather than a product, and two sliding rubbers sum to -1.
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
