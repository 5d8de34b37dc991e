#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/surface/GmSurf.h"
#include "engine/physics/surface/GmSurfMeshTriangle.h"

#include <vector>

// The triangle-mesh collision shape. Copyable as a whole, which is how mesh
// surfaces are cloned.
class GmSurfMesh : public GmSurf {
public:
    enum class PlaneSource : u32 {
        Generated = 0,
        Archived = 1,
    };

    GmSurfMesh() = default;
    GmSurfMesh(const GmSurfMesh&) = default;
    GmSurfMesh& operator=(const GmSurfMesh&) = default;
    ~GmSurfMesh() override;

    void ComputeBoundingBox(GmBoxAligned& out) const override;

    // Installs the geometry, or changes nothing and returns false when a
    // triangle names a vertex that does not exist.
    bool SetGeometry(std::vector<GmVec3> vertices, std::vector<GmSurfMeshTriangle> triangles,
                     PlaneSource source = PlaneSource::Generated);
    void ClearGeometry();

    void ComputePlane(u32 triangleIndex);
    // Moves every vertex by t (which may scale), then refreshes the planes.
    void TransformByNOMat(const GmIso4& t);

    // Box of the vertices the triangles use; no box without triangles.
    void GetMeshBoundingBox(GmBoxAligned& out) const;

    u32 VertexCount() const { return static_cast<u32>(vertices_.size()); }
    u32 TriangleCount() const { return static_cast<u32>(triangles_.size()); }
    const GmVec3& Vertex(u32 index) const { return vertices_[index]; }
    const GmSurfMeshTriangle& Triangle(u32 index) const { return triangles_[index]; }

private:
    std::vector<GmVec3> vertices_;
    std::vector<GmSurfMeshTriangle> triangles_;
};
