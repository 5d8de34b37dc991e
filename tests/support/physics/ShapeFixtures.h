#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/LocatedGmSurf.h"
#include "engine/physics/surface/GmSurfBox.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/GmSurfPolygon.h"
#include "engine/physics/surface/GmSurfSphere.h"

#include <vector>

// Small shapes, transforms and meshes for collision tests and benchmarks.
namespace physics_support {

GmIso4 Identity();
GmIso4 Translation(float x, float y, float z);
// A turn of `radians` about the y axis, then the translation.
GmIso4 TurnAboutY(float radians, const GmVec3& translation);
// An exact quarter turn about z (x goes to y), then the translation.
GmIso4 QuarterTurnAboutZ(const GmVec3& translation);

GmSurfSphere Sphere(float radius, u16 material = 0);
GmSurfEllipsoid Ellipsoid(const GmVec3& radii, u16 material = 0);
GmSurfBox Box(const GmVec3& center, const GmVec3& halfExtents, u16 material = 0);
// The polygon of the given vertices with its normal computed from them.
GmSurfPolygon Polygon(const std::vector<GmVec3>& vertices, bool backSide = false, u16 material = 0);

GmSurfMeshTriangle MeshTriangle(u32 a, u32 b, u32 c, u16 material = 0);
// One mesh from vertices and triangles, planes generated and octree built.
GmSurfMesh Mesh(std::vector<GmVec3> vertices, std::vector<GmSurfMeshTriangle> triangles);
// A flat grid in the plane y = height facing up: cellsX by cellsZ squares
// of the given size from the origin, two triangles each, materials cycling
// through materialCount values.
GmSurfMesh FlatGrid(u32 cellsX, u32 cellsZ, float cellSize, float height = 0.0f, u16 materialCount = 1);
// A grid whose heights ripple, so that its triangles are not coplanar.
GmSurfMesh RippledGrid(u32 cellsX, u32 cellsZ, float cellSize, u32 seed);

inline LocatedGmSurf Located(const GmSurf& shape, const GmIso4& iso, bool enabled = true)
{
    return {&shape, &iso, enabled};
}

}  // namespace physics_support
