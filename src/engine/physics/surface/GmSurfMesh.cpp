/*
 * Stores mesh vertices and triangles and derives planes and an octree from them. New geometry is
 * checked, completed on a temporary mesh and then swapped in, so it arrives whole or not at all.
 * Vertex edits work in place and end by rebuilding both planes and octree. The bounding box is
 * read from the octree root where there is one, so it is only as current as the last build.
 */
#include "engine/physics/surface/GmSurfMesh.h"

#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/collision/GmSurfPairTable.h"
#include "engine/physics/geometry/ArchivedMeshOctree.h"
#include "engine/physics/geometry/GmOctree.h"

#include <new>
#include <stdexcept>
#include <utility>

namespace gm_surf_mesh_detail {

// Each component moves only when strictly beyond, so a NaN never enters.
void Grow(GmVec3& minimum, GmVec3& maximum, const GmVec3& v)
{
    if (v.x < minimum.x) minimum.x = v.x;
    if (maximum.x < v.x) maximum.x = v.x;
    if (v.y < minimum.y) minimum.y = v.y;
    if (maximum.y < v.y) maximum.y = v.y;
    if (v.z < minimum.z) minimum.z = v.z;
    if (maximum.z < v.z) maximum.z = v.z;
}

GmBoxAligned TriangleBox(const std::vector<GmVec3>& vertices, const GmSurfMeshTriangle& triangle)
{
    GmVec3 minimum = vertices[triangle.vertexIndex[0]];
    GmVec3 maximum = minimum;
    Grow(minimum, maximum, vertices[triangle.vertexIndex[1]]);
    Grow(minimum, maximum, vertices[triangle.vertexIndex[2]]);
    GmBoxAligned box;
    box.SetMinMax(minimum, maximum);
    return box;
}

}  // namespace gm_surf_mesh_detail

GmSurfMesh::~GmSurfMesh() = default;

void GmSurfMesh::ComputeBoundingBox(GmBoxAligned& out) const
{
    GetMeshBoundingBox(out);
}

int GmSurfMesh::Collide(const LocatedGmSurf& self, const LocatedGmSurf& other, CGmCollisionBuffer& buffer) const
{
    return CollideByPairTable(EGmSurfType::Mesh, self, other, buffer);
}

bool GmSurfMesh::SetGeometry(std::vector<GmVec3> vertices, std::vector<GmSurfMeshTriangle> triangles,
                             std::vector<SMeshOctreeCell> octreeCells, PlaneSource source)
{
    // This check comes before any plane or box is computed, because those steps index the vertices
    // without a bounds test.
    for (const GmSurfMeshTriangle& triangle : triangles) {
        for (u32 index : triangle.vertexIndex) {
            if (index >= vertices.size()) {
                return false;
            }
        }
    }
    try {
        // Work that can throw is done on this local mesh. The swaps at the end do not throw, so a
        // failed allocation leaves the current geometry whole. They also leave the inherited
        // material alone.
        GmSurfMesh candidate;
        candidate.vertices_ = std::move(vertices);
        candidate.triangles_ = std::move(triangles);
        if (source == PlaneSource::Generated) {
            candidate.RecomputeAllPlanes();
        }
        // With no triangles, any cells passed in are dropped, which keeps the octree empty for an
        // empty mesh.
        if (!candidate.triangles_.empty()) {
            if (IsValidArchivedMeshOctree(candidate.vertices_, candidate.triangles_, octreeCells)) {
                candidate.octreeCells_ = std::move(octreeCells);
            } else {
                candidate.BuildOctree();
            }
        }
        vertices_.swap(candidate.vertices_);
        triangles_.swap(candidate.triangles_);
        octreeCells_.swap(candidate.octreeCells_);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

void GmSurfMesh::ClearGeometry()
{
    vertices_.clear();
    triangles_.clear();
    octreeCells_.clear();
}

void GmSurfMesh::ComputePlane(u32 triangleIndex)
{
    GmSurfMeshTriangle& triangle = triangles_[triangleIndex];
    const GmVec3& v0 = vertices_[triangle.vertexIndex[0]];
    const GmVec3& v1 = vertices_[triangle.vertexIndex[1]];
    const GmVec3& v2 = vertices_[triangle.vertexIndex[2]];
    // The winding sets the side the normal points to: v0 (0, 2, 0), v1 (0, 2, 1), v2 (1, 2, 0)
    // give normal (0, 1, 0) and planeDistance -2. Swapping v1 and v2 flips both signs.
    const GmVec3 s = GmMath::Cross(GmMath::Subtract(v1, v0), GmMath::Subtract(v2, v0));
    const GmVec3 n = GmMath::NormalizeOr(s, s, PhysicsTolerance::SurfaceDirectionLengthSquared);
    triangle.normal = n;
    triangle.planeDistance = ((-n.x) * v0.x - n.y * v0.y) - n.z * v0.z;
}

void GmSurfMesh::RecomputeAllPlanes()
{
    for (u32 i = 0; i < TriangleCount(); ++i) {
        ComputePlane(i);
    }
}

void GmSurfMesh::BuildOctree()
{
    if (triangles_.empty()) {
        octreeCells_.clear();
        return;
    }
    std::vector<SMeshOctreeCell> leaves;
    leaves.reserve(triangles_.size());
    for (u32 i = 0; i < TriangleCount(); ++i) {
        // The leaf refers to its triangle by index, so reordering triangles_ makes the cells stale
        // until the next build.
        leaves.push_back(SMeshOctreeCell::Triangle(gm_surf_mesh_detail::TriangleBox(vertices_, triangles_[i]), i));
    }
    GmOctree<SMeshOctreeCell> octree;
    octree.Build(leaves, 1, 0, 0, 0.0f);
    octreeCells_ = octree.TakeCells();
}

void GmSurfMesh::RefreshDerivedGeometry()
{
    // Must follow every change to vertex positions; otherwise normals, plane distances and cell
    // boxes would still describe the old ones.
    RecomputeAllPlanes();
    BuildOctree();
}

void GmSurfMesh::TranslateVerticesAbove(float yThreshold, float yDelta)
{
    for (GmVec3& vertex : vertices_) {
        // The test is strict: with threshold 1 and delta 0.5, a vertex at y = 1 stays and one at
        // 1.2 goes to 1.7.
        if (vertex.y > yThreshold) {
            vertex.y = vertex.y + yDelta;
        }
    }
    RefreshDerivedGeometry();
}

void GmSurfMesh::TransformByNOMat(const GmIso4& t)
{
    for (GmVec3& vertex : vertices_) {
        vertex = GmMath::TransformPoint(t, vertex);
    }
    RefreshDerivedGeometry();
}

void GmSurfMesh::GetMeshBoundingBox(GmBoxAligned& out) const
{
    if (triangles_.empty()) {
        out.SetInvalidForPlugTree();
        return;
    }
    if (!octreeCells_.empty()) {
        out = octreeCells_.front().Bounds();
        return;
    }
    // The seed is a vertex that a triangle uses, not simply vertices_[0], since unused vertices
    // must not widen the box.
    GmVec3 minimum = vertices_[triangles_[0].vertexIndex[0]];
    GmVec3 maximum = minimum;
    for (const GmSurfMeshTriangle& triangle : triangles_) {
        for (u32 index : triangle.vertexIndex) {
            gm_surf_mesh_detail::Grow(minimum, maximum, vertices_[index]);
        }
    }
    out.SetMinMax(minimum, maximum);
}
