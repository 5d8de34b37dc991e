#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CGmCollisionBuffer.h"
#include "engine/physics/collision/GmCollisionBufferSink.h"
#include "engine/physics/collision/MeshPairQueries.h"
#include "engine/physics/collision/SphereTriangleQuery.h"
#include "engine/physics/geometry/SMeshOctreeCell.h"
#include "engine/physics/surface/GmSurfMesh.h"

#include <span>

// The pieces the sphere, ellipsoid and box queries against a mesh are made
// of, shared with the optimized paths that must reproduce them.

// The sphere test against one triangle, in the frame of the triangle's
// vertices, over a collision buffer (SphereTriangleQuery.h). Roots gives the
// square root; a faster path's must give the engine's bits and flags.
template <typename Roots>
using SSphereMeshCollideWith = SphereTriangleQuery<CGmCollisionBuffer, GmLocalMaterialIndex, Roots>;
using SSphereMeshCollide = SSphereMeshCollideWith<EngineTriangleRoots>;

// The octree cells of a mesh as the shared mesh queries walk them.
struct MeshOctreeCellsView {
    std::span<const SMeshOctreeCell> cells;

    u32 CellCount() const { return static_cast<u32>(cells.size()); }
    const GmBoxAligned& CellBounds(u32 i) const { return cells[i].Bounds(); }
    u32 CellSubtreeEntryCount(u32 i) const { return cells[i].SubtreeEntryCount(); }
    bool CellHoldsTriangle(u32 i) const { return cells[i].ContainsTriangle(); }
    u32 CellTriangle(u32 i) const { return cells[i].TriangleIndex(); }
};

// A mesh surface as the shared mesh queries read it.
struct GmSurfMeshView : MeshOctreeCellsView {
    const GmSurfMesh& shape;

    explicit GmSurfMeshView(const GmSurfMesh& mesh) : MeshOctreeCellsView{mesh.OctreeCells()}, shape(mesh) {}

    const GmVec3& Vertex(u32 triangle, u32 k) const { return shape.Vertex(shape.Triangle(triangle).vertexIndex[k]); }
    const GmVec3& Normal(u32 triangle) const { return shape.Triangle(triangle).normal; }
    GmLocalMaterialIndex Material(u32 triangle) const { return shape.Triangle(triangle).material; }
};

// Visits the triangle of every leaf whose cell meets the query box, in cell
// order; a missed cell skips its subtree. visit returns false to stop.
template <typename CellOverlap, typename Visit>
void WalkMeshOctree(std::span<const SMeshOctreeCell> cells, const GmBoxAligned& query, CellOverlap overlaps,
                    Visit visit)
{
    mesh_pair_queries::ForEachTriangleMet(MeshOctreeCellsView{cells}, query, overlaps, visit);
}

// Normal and separation rotated, contact point moved by the mesh's
// transform; extraNegated stays in the mesh's frame.
void TransformMeshCollisionsToWorldForGmSurf(CGmCollisionBuffer& buffer, u32 firstNew, const GmIso4& meshIso);
// Unit-sphere contacts back to the world: points and separations through
// contactIso, normals through normalIso and normalised again.
void TransformEllipsoidMeshCollisionsToWorldForGmSurf(CGmCollisionBuffer& buffer, u32 firstNew,
                                                      const GmIso4& contactIso, const GmIso4& normalIso);
