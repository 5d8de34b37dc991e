#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CGmCollisionBuffer.h"
#include "engine/physics/collision/LocatedGmSurf.h"

class SPlugSurfaceLocatedPair;

// Sphere and ellipsoid queries against a static mesh whose inverse location
// was computed once (SetInverse of the mesh's location). They give the
// reference queries' contacts, order and bits, without the per-query
// inversion and the status flags it would raise. Each returns 1 when it
// added a contact.
int GmCollision_Sphere_Mesh_OptimizedCpuWithMeshInverse(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                                        const GmIso4& meshInverse, CGmCollisionBuffer& buffer);
int GmCollision_Ellipsoid_Mesh_OptimizedCpuWithMeshInverse(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh,
                                                           const GmIso4& meshInverse, CGmCollisionBuffer& buffer);

// A sphere or ellipsoid (first) against a static mesh (second) through the
// queries above, with the contacts' surface materials named; every other
// pair goes to CPlugSurface::ComputeCollisionOptimizedCpu.
int ComputeCollisionOptimizedCpuWithStaticMeshInverse(const SPlugSurfaceLocatedPair& pair, const GmIso4& meshInverse,
                                                      CGmCollisionBuffer& buffer);
