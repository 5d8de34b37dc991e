#pragma once

#include "engine/core/math/GmIso4.h"

// The frames an ellipsoid-against-mesh query works in: mesh points into the
// ellipsoid's unit sphere, and unit-sphere contacts and normals back to the
// world. Every form of the query builds them with these same operations.
struct OptimizedCpuEllipsoidUnitFrames {
    GmIso4 meshToUnitSphere;
    GmIso4 unitContactToWorld;
    GmIso4 unitNormalToWorld;
};

inline OptimizedCpuEllipsoidUnitFrames EllipsoidUnitFramesOf(const GmIso4& ellipsoidToMesh, const GmVec3& radii,
                                                              const GmVec3& inverseRadii, const GmIso4& meshIso)
{
    GmIso4 meshToEllipsoid;
    meshToEllipsoid.SetInverse(ellipsoidToMesh);
    OptimizedCpuEllipsoidUnitFrames frames;
    frames.meshToUnitSphere = meshToEllipsoid;
    frames.meshToUnitSphere.ScaleRowsForGmSurf(inverseRadii);
    frames.unitContactToWorld.SetNUScaleTrans(radii, {});
    frames.unitContactToWorld.MultInverse(meshToEllipsoid);
    frames.unitContactToWorld.Mult(meshIso);
    frames.unitNormalToWorld.SetNUScaleTrans(inverseRadii, {});
    frames.unitNormalToWorld.MultInverse(meshToEllipsoid);
    frames.unitNormalToWorld.Mult(meshIso);
    return frames;
}
