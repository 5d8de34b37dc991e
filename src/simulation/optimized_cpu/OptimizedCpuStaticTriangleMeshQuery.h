#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CGmCollisionBuffer.h"
#include "engine/physics/collision/LocatedGmSurf.h"

class OptimizedCpuStaticMeshTriangleSidecar;
class SPlugSurfaceLocatedPair;

// A sphere against a static mesh through its triangle sidecar: candidate
// leaves from the sidecar's direct index (else the octree walk) and the
// cached edge data, giving the inverse sphere query's contacts whenever
// every cell above a passing leaf passes too. A sidecar that is not for
// this mesh sends the query to the inverse sphere query.
int GmCollision_Sphere_Mesh_OptimizedCpuWithStaticTriangleSidecar(const LocatedGmSurf& sphere,
                                                                  const LocatedGmSurf& mesh,
                                                                  const GmIso4& meshInverse,
                                                                  const OptimizedCpuStaticMeshTriangleSidecar& sidecar,
                                                                  CGmCollisionBuffer& buffer);

// A moving surface (first) against a static surface (second). The caller
// passes only a sidecar built for the second surface's mesh, or null; any
// pair but a sphere against a mesh with a sidecar takes the inverse path.
int ComputeCollisionOptimizedCpuWithStaticMeshTriangleSidecar(const SPlugSurfaceLocatedPair& pair,
                                                              const GmIso4& meshInverse,
                                                              const OptimizedCpuStaticMeshTriangleSidecar* sidecar,
                                                              CGmCollisionBuffer& buffer);
