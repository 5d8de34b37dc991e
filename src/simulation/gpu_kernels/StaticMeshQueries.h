#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/MeshPairQueries.h"
#include "simulation/gpu_layouts/CudaSceneRecords.h"

// The car's spheres, ellipsoids and boxes against one static triangle mesh
// of the flat scene, through the engine's mesh queries.
namespace vantorel::simulation::gpu_kernels {

// One contact as the query leaves it: local material indices, world frame.
struct MeshContact {
    GmVec3 separation;
    GmVec3 impulseNormal;
    GmVec3 contactPoint;
    u16 localMaterialA = 0;
    u16 localMaterialB = 0;
    bool sphereMergePrimary = false;
    GmVec3 extraNegated;
};

// A fixed array of contacts; a full one refuses and says so.
struct MeshContactSink {
    MeshContact* contacts = nullptr;
    u32 capacity = 0;
    u32 count = 0;
    bool overflow = false;

    VANTOREL_HOST_DEVICE MeshContact* Add()
    {
        if (count == capacity) {
            overflow = true;
            return nullptr;
        }
        return &contacts[count++];
    }
    VANTOREL_HOST_DEVICE u32 Count() const { return count; }
    VANTOREL_HOST_DEVICE MeshContact& At(u32 index) { return contacts[index]; }
};

// The shared queries' sink over the raw contacts: each contact starts from
// the default record, as the engine's buffer hands it out.
struct FreshContactSink {
    MeshContactSink& sink;

    VANTOREL_HOST_DEVICE MeshContact* Add()
    {
        MeshContact* contact = sink.Add();
        if (contact != nullptr) {
            *contact = MeshContact{};
        }
        return contact;
    }
    VANTOREL_HOST_DEVICE u32 Count() const { return sink.Count(); }
    VANTOREL_HOST_DEVICE MeshContact& At(u32 index) { return sink.At(index); }
};

// One mesh surface of the flat scene: its arrays start at the surface's own
// first vertex, triangle and cell.
struct FlatStaticMesh {
    const GmVec3* vertices = nullptr;
    const CudaSceneTriangle* triangles = nullptr;
    const CudaSceneOctreeCell* cells = nullptr;
    u32 cellCount = 0;
    GmIso4 localToWorld;

    VANTOREL_HOST_DEVICE u32 CellCount() const { return cellCount; }
    VANTOREL_HOST_DEVICE const GmBoxAligned& CellBounds(u32 i) const { return cells[i].bounds; }
    VANTOREL_HOST_DEVICE u32 CellSubtreeEntryCount(u32 i) const { return cells[i].subtreeEntryCount; }
    VANTOREL_HOST_DEVICE bool CellHoldsTriangle(u32 i) const { return cells[i].containsTriangle != 0; }
    VANTOREL_HOST_DEVICE u32 CellTriangle(u32 i) const { return cells[i].triangleIndex; }
    VANTOREL_HOST_DEVICE const GmVec3& Vertex(u32 triangle, u32 k) const
    {
        return vertices[triangles[triangle].vertexIndices[k]];
    }
    VANTOREL_HOST_DEVICE const GmVec3& Normal(u32 triangle) const { return triangles[triangle].normal; }
    VANTOREL_HOST_DEVICE u16 Material(u32 triangle) const { return triangles[triangle].material; }
};

namespace static_mesh_queries_detail {

VANTOREL_HOST_DEVICE inline GmIso4 FrameIntoMesh(const GmIso4& shapeToWorld, const FlatStaticMesh& mesh)
{
    GmIso4 shapeToMesh = shapeToWorld;
    shapeToMesh.MultInverse(mesh.localToWorld);
    return shapeToMesh;
}

}  // namespace static_mesh_queries_detail

// The sphere of radius r at sphereToWorld against the mesh; 1 when it added
// a contact. The contacts are the reference's, in its order, until the sink
// is full.
VANTOREL_HOST_DEVICE inline int CollideSphereWithStaticMesh(const GmIso4& sphereToWorld, float r, u16 sphereMaterial,
                                                            const FlatStaticMesh& mesh, MeshContactSink& sink)
{
    return mesh_pair_queries::CollideSphereMesh(static_mesh_queries_detail::FrameIntoMesh(sphereToWorld, mesh), r,
                                                sphereMaterial, mesh, mesh.localToWorld,
                                                mesh_pair_queries::BoxesMeet{}, sink);
}

// The ellipsoid of the given radii at ellipsoidToWorld against the mesh;
// 1 when it added a contact, as the sphere.
VANTOREL_HOST_DEVICE inline int CollideEllipsoidWithStaticMesh(const GmIso4& ellipsoidToWorld, const GmVec3& radii,
                                                               u16 ellipsoidMaterial, const FlatStaticMesh& mesh,
                                                               MeshContactSink& sink)
{
    return mesh_pair_queries::CollideEllipsoidMesh(static_mesh_queries_detail::FrameIntoMesh(ellipsoidToWorld, mesh),
                                                   radii, ellipsoidMaterial, mesh, mesh.localToWorld,
                                                   mesh_pair_queries::BoxesMeet{}, sink);
}

// The box {center, halfExtents} at boxToWorld against the mesh: at most one
// contact; 1 when it added it.
VANTOREL_HOST_DEVICE inline int CollideBoxWithStaticMesh(const GmIso4& boxToWorld, const GmVec3& center,
                                                         const GmVec3& halfExtents, u16 boxMaterial,
                                                         const FlatStaticMesh& mesh, MeshContactSink& sink)
{
    FreshContactSink fresh{sink};
    return mesh_pair_queries::CollideBoxMesh(static_mesh_queries_detail::FrameIntoMesh(boxToWorld, mesh), center,
                                             halfExtents, boxMaterial, mesh, mesh.localToWorld,
                                             mesh_pair_queries::BoxesMeet{}, fresh);
}

}  // namespace vantorel::simulation::gpu_kernels
