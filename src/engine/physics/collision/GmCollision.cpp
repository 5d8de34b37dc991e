#include "engine/physics/collision/GmCollision.h"

#include "engine/core/math/GmMath.h"
#include "engine/physics/collision/LocatedGmSurf.h"

#include <utility>

void GmCollision::Neg()
{
    impulseNormal = GmMath::Negate(impulseNormal);
    separation = GmMath::Negate(separation);
    extraNegated = GmMath::Negate(extraNegated);
    std::swap(localMaterialA, localMaterialB);
    std::swap(materialA, materialB);
}

void GmCollision::FinalizePolygonCollisionForGmSurf(const LocatedGmSurf& polygon, int transformContactPoint)
{
    if (!polygon.enabled) {
        return;
    }
    const GmIso4& iso = polygon.Iso();
    if (transformContactPoint != 0) {
        contactPoint = GmMath::TransformPoint(iso, contactPoint);
    }
    impulseNormal = GmMath::TransformDirection(iso.rotation, impulseNormal);
    separation = GmMath::TransformDirection(iso.rotation, separation);
}

void GmCollision::FinishPolygonMaterialsForGmSurf(const LocatedGmSurf& sphere, const LocatedGmSurf& polygon)
{
    localMaterialA = sphere.LocalMaterial();
    localMaterialB = polygon.LocalMaterial();
}
