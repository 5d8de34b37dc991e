#pragma once

#include "engine/core/Types.h"
#include "engine/physics/collision/CGmCollisionBuffer.h"
#include "engine/physics/collision/LocatedGmSurf.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurf.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/GmSurfSphere.h"
#include "engine/physics/surface/SPlugSurfaceLocatedPair.h"

// The collision of two located surfaces, shared by the reference pair
// collision and the faster paths that swap in their own mesh queries.

// Names one contact's surface materials from its two surfaces' local ones.
template <typename Contact>
inline void StampSurfaceMaterials(const CPlugSurface& surfaceA, const CPlugSurface& surfaceB, Contact& contact)
{
    contact.materialA = surfaceA.SurfaceMaterialIdFromLocalIndex(contact.localMaterialA);
    contact.materialB = surfaceB.SurfaceMaterialIdFromLocalIndex(contact.localMaterialB);
}

// Names the surface materials of the contacts added from firstNew on.
inline void StampPairSurfaceMaterials(const SPlugSurfaceLocatedPair& pair, CGmCollisionBuffer& buffer, u32 firstNew)
{
    const CPlugSurface& surfaceA = pair.FirstSurface();
    const CPlugSurface& surfaceB = pair.SecondSurface();
    const u32 count = buffer.GetCurrentCount();
    for (u32 i = firstNew; i < count; ++i) {
        StampSurfaceMaterials(surfaceA, surfaceB, buffer.GetCollision(i));
    }
}

// Runs query(a, b) on the two located shapes, then names the surface
// materials of the contacts it added; 1 when it collided.
template <typename Query>
int CollideLocatedPairAndStamp(const SPlugSurfaceLocatedPair& pair, CGmCollisionBuffer& buffer, Query query)
{
    const u32 firstNew = buffer.GetCurrentCount();
    const LocatedGmSurf b{pair.SecondSurface().Geometry(), &pair.SecondLocation(), true};
    const LocatedGmSurf a{pair.FirstSurface().Geometry(), &pair.FirstLocation(), true};
    if (query(a, b) == 0) {
        return 0;
    }
    StampPairSurfaceMaterials(pair, buffer, firstNew);
    return 1;
}

// A sphere or an ellipsoid given first against a mesh goes to the given
// query; every other pair to the reference dispatch.
template <typename SphereMesh, typename EllipsoidMesh>
int CollideWithMeshQueries(const LocatedGmSurf& a, const LocatedGmSurf& b, CGmCollisionBuffer& buffer,
                           SphereMesh sphereMesh, EllipsoidMesh ellipsoidMesh)
{
    if (GmSurf::IsExactly<GmSurfMesh>(b.surf)) {
        if (GmSurf::IsExactly<GmSurfSphere>(a.surf)) {
            return sphereMesh(a, b);
        }
        if (GmSurf::IsExactly<GmSurfEllipsoid>(a.surf)) {
            return ellipsoidMesh(a, b);
        }
    }
    return GmSurf::ComputeCollision(a, b, buffer);
}
