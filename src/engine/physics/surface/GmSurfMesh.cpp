#include "engine/physics/surface/GmSurfMesh.h"

#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"

#include <utility>

GmSurfMesh::~GmSurfMesh() = default;

void GmSurfMesh::ComputeBoundingBox(GmBoxAligned& out) const
{
    GetMeshBoundingBox(out);
}

bool GmSurfMesh::SetGeometry(std::vector<GmVec3> vertices, std::vector<GmSurfMeshTriangle> triangles,
                             PlaneSource source)
{
    for (const GmSurfMeshTriangle& triangle : triangles) {
        for (u32 index : triangle.vertexIndex) {
            if (index >= vertices.size()) {
                return false;
            }
        }
    }
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    if (source == PlaneSource::Generated) {
        for (u32 i = 0; i < TriangleCount(); ++i) {
            ComputePlane(i);
        }
    }
    return true;
}

void GmSurfMesh::ClearGeometry()
{
    vertices_.clear();
    triangles_.clear();
}

void GmSurfMesh::ComputePlane(u32 triangleIndex)
{
    GmSurfMeshTriangle& triangle = triangles_[triangleIndex];
    const GmVec3& v0 = vertices_[triangle.vertexIndex[0]];
    const GmVec3& v1 = vertices_[triangle.vertexIndex[1]];
    const GmVec3& v2 = vertices_[triangle.vertexIndex[2]];
    const GmVec3 s = GmMath::Cross(GmMath::Subtract(v1, v0), GmMath::Subtract(v2, v0));
    const GmVec3 n = GmMath::NormalizeOr(s, s, PhysicsTolerance::SurfaceDirectionLengthSquared);
    triangle.normal = n;
    triangle.planeDistance = ((-n.x) * v0.x - n.y * v0.y) - n.z * v0.z;
}

void GmSurfMesh::TransformByNOMat(const GmIso4& t)
{
    for (GmVec3& vertex : vertices_) {
        vertex = GmMath::TransformPoint(t, vertex);
    }
    for (u32 i = 0; i < TriangleCount(); ++i) {
        ComputePlane(i);
    }
}

void GmSurfMesh::GetMeshBoundingBox(GmBoxAligned& out) const
{
    if (triangles_.empty()) {
        out.SetInvalidForPlugTree();
        return;
    }
    GmVec3 minimum = vertices_[triangles_[0].vertexIndex[0]];
    GmVec3 maximum = minimum;
    for (const GmSurfMeshTriangle& triangle : triangles_) {
        for (u32 index : triangle.vertexIndex) {
            const GmVec3& v = vertices_[index];
            if (v.x < minimum.x) minimum.x = v.x;
            if (maximum.x < v.x) maximum.x = v.x;
            if (v.y < minimum.y) minimum.y = v.y;
            if (maximum.y < v.y) maximum.y = v.y;
            if (v.z < minimum.z) minimum.z = v.z;
            if (maximum.z < v.z) maximum.z = v.z;
        }
    }
    out.center = GmMath::Scale(GmMath::Add(maximum, minimum), 0.5f);
    out.halfExtents = GmMath::Scale(GmMath::Subtract(maximum, minimum), 0.5f);
}
