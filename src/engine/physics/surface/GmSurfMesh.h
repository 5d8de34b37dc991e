#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/geometry/SMeshOctreeCell.h"
#include "engine/physics/surface/GmSurf.h"
#include "engine/physics/surface/GmSurfMeshTriangle.h"

#include <span>
#include <vector>

// The triangle-mesh collision shape with its flat octree. Once geometry is
// installed every vertex index is in range, the octree is empty exactly when
// there are no triangles, and otherwise every triangle has exactly one leaf.
// Copyable as a whole, which is how mesh surfaces are cloned.
class GmSurfMesh : public GmSurf {
public:
    enum class PlaneSource : u32 {
        // Every triangle's normal and planeDistance computed from its vertices.
        Generated = 0,
        // The stored values kept.
        Archived = 1,
    };

    GmSurfMesh() = default;
    GmSurfMesh(const GmSurfMesh&) = default;
    GmSurfMesh& operator=(const GmSurfMesh&) = default;
    ~GmSurfMesh() override;

    void ComputeBoundingBox(GmBoxAligned& out) const override;
    int Collide(const LocatedGmSurf& self, const LocatedGmSurf& other, CGmCollisionBuffer& buffer) const override;

    // Installs complete geometry or changes nothing: false when a triangle
    // names a missing vertex or memory runs out. Stored cells are kept when
    // they validate as an octree of these triangles; otherwise one is built.
    bool SetGeometry(std::vector<GmVec3> vertices, std::vector<GmSurfMeshTriangle> triangles,
                     std::vector<SMeshOctreeCell> octreeCells = {}, PlaneSource source = PlaneSource::Generated);
    void ClearGeometry();

    void ComputePlane(u32 triangleIndex);
    void BuildOctree();
    // Every vertex with y above the threshold moves up by yDelta; planes and
    // octree are rebuilt.
    void TranslateVerticesAbove(float yThreshold, float yDelta);
    // Every vertex moves by t (which may scale); planes and octree are rebuilt.
    void TransformByNOMat(const GmIso4& t);

    // The octree root's box; without cells the box of the vertices the
    // triangles use; without triangles no box (half extents -1).
    void GetMeshBoundingBox(GmBoxAligned& out) const;

    u32 VertexCount() const { return static_cast<u32>(vertices_.size()); }
    u32 TriangleCount() const { return static_cast<u32>(triangles_.size()); }
    u32 OctreeCellCount() const { return static_cast<u32>(octreeCells_.size()); }
    const GmVec3& Vertex(u32 index) const { return vertices_[index]; }
    const GmSurfMeshTriangle& Triangle(u32 index) const { return triangles_[index]; }
    const SMeshOctreeCell& OctreeCell(u32 index) const { return octreeCells_[index]; }
    std::span<const GmVec3> Vertices() const { return vertices_; }
    std::span<const GmSurfMeshTriangle> Triangles() const { return triangles_; }
    std::span<const SMeshOctreeCell> OctreeCells() const { return octreeCells_; }

private:
    void RecomputeAllPlanes();
    void RefreshDerivedGeometry();

    std::vector<GmVec3> vertices_;
    std::vector<GmSurfMeshTriangle> triangles_;
    std::vector<SMeshOctreeCell> octreeCells_;
};
