#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/collision/CGmCollisionBuffer.h"
#include "engine/physics/collision/LocatedGmSurf.h"
#include "engine/physics/collision/SHmsSphereBufferContact.h"
#include "engine/physics/collision/SphereTriangleQuery.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/resources/material/GmLocalMaterialIndex.h"
#include "simulation/optimized_cpu/OptimizedCpuInlinePackedIso.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineSphereMeshQuery.h"
#include "simulation/optimized_cpu/OptimizedCpuMeshCandidateTriangles.h"
#include "simulation/optimized_cpu/OptimizedCpuNativeBinary32MeshQueries.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleData.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSpanMemo.h"

#include <span>
#include <type_traits>

// The sphere-mesh query's body, for its entry points and for the cached walk
// that runs the sphere-buffer form inline: that form is what detection runs
// for nearly every contact, and a call would hand the located shapes, the
// placements and the triangle test over through memory. Internal linkage,
// so that each including file's compiler sees the one caller of its
// sphere-buffer triangle test and folds the test's steps into it.
namespace {

using ::CollideInlineStaticTriangle;

// A sphere buffer as the triangle test's sink, without the buffer's virtual
// calls.
struct SphereBufferSink {
    // Most triangle tests end in a miss or a clear edge, which then keep no frame.
    static constexpr bool WritesContactsOutOfLine = true;

    SHmsSphereBufferContact& buffer;

    SHmsPhysicalCollision* Add() { return &buffer.AddPhysicalCollision(); }
};

using SSphereBufferTriangleTest = SphereTriangleQuery<SphereBufferSink, GmLocalMaterialIndex, NativeBinary32TriangleRoots>;

// The stored-triangle test into a sphere buffer; out of line: inlined in the
// query's loop it costs more than the call.
[[gnu::noinline]] inline int CollideInlineStaticTriangle(const SSphereBufferTriangleTest& test,
                                                         const OptimizedCpuStaticMeshTriangleData& triangle)
{
    return CollideStoredTriangle(test, triangle);
}

// What the triangle test appends to: the buffer itself, or a sphere
// buffer's sink.
inline CGmCollisionBuffer& TriangleSinkOf(CGmCollisionBuffer& buffer, CGmCollisionBuffer*)
{
    return buffer;
}

inline SphereBufferSink TriangleSinkOf(SHmsSphereBufferContact& buffer, SphereBufferSink*)
{
    return SphereBufferSink{buffer};
}

// A buffer's contact as the query's finish step takes it: a sphere buffer's
// own record, or the plain buffer's contact.
inline SHmsPhysicalCollision& NewContactAt(SHmsSphereBufferContact& buffer, u32 index)
{
    return buffer.PhysicalCollisions()[index];
}

inline GmCollision& NewContactAt(CGmCollisionBuffer& buffer, u32 index)
{
    return buffer.GetCollision(index);
}

// A finish step that leaves the contacts as the query made them.
struct LeaveNewContacts {
    void operator()(GmCollision&) const {}
};

// finishContact(contact) sees each new contact once it is in the world, in
// the loop that moves it there.
template <typename Buffer, typename Sink = CGmCollisionBuffer, typename FinishContact = LeaveNewContacts>
[[gnu::always_inline]] inline int QuerySphereAgainstMesh(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                                         const GmIso4* meshInverse,
                                                         const OptimizedCpuStaticMeshTriangleSidecar* staticTriangles,
                                                         Buffer& collisionBuffer,
                                                         OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans,
                                                         const FinishContact& finishContact = {})
{
    using Test = SphereTriangleQuery<Sink, GmLocalMaterialIndex, NativeBinary32TriangleRoots>;
    decltype(auto) sink = TriangleSinkOf(collisionBuffer, static_cast<Sink*>(nullptr));
    const float r = sphere.SphereRadius();
    const GmLocalMaterialIndex material = sphere.LocalMaterial();
    GmVec3 center;
    GmBoxAligned sphereBox;
    optimized_cpu_inline_packed_iso::SphereFrame(
        optimized_cpu_inline_packed_iso::PlacementInMeshFrame(sphere, mesh, meshInverse), r, center, sphereBox);
    const u32 firstNew = collisionBuffer.GetCurrentCount();

    const GmSurfMesh& shape = mesh.Mesh();

    int hit = 0;
    // One test for every stored triangle, each taking only its own normal and
    // material: the test goes to the triangle step through memory.
    Test storedTest{sink, center, r, material, {}, {}};
    const auto triangleStep = [&](u32 triangleIndex) {
        // A sphere buffer's query always has the sidecar, so only the plain
        // buffer's has the mesh's own triangles to test.
        if constexpr (!std::is_same_v<Sink, SphereBufferSink>) {
            if (staticTriangles == nullptr) {
                const std::span<const GmVec3> vertices = shape.Vertices();
                const GmSurfMeshTriangle& triangle = shape.Triangles()[triangleIndex];
                const Test test{sink, center, r, material, triangle.normal, triangle.material};
                hit |= test.CollideTriangle(vertices[triangle.vertexIndex[0]], vertices[triangle.vertexIndex[1]],
                                            vertices[triangle.vertexIndex[2]]);
                return;
            }
        }
        const OptimizedCpuStaticMeshTriangleData& stored = staticTriangles->TriangleAt(triangleIndex);
        storedTest.triangleNormal = stored.normal;
        storedTest.triangleMaterial = stored.material;
        hit |= CollideInlineStaticTriangle(storedTest, stored);
    };

    ForEachCandidateTriangle(sphereBox, shape, staticTriangles, triangleSpans, triangleStep);
    if (hit != 0) {
        // The mesh's transform, even when the mesh is not enabled.
        const u32 count = collisionBuffer.GetCurrentCount();
        for (u32 i = firstNew; i < count; ++i) {
            auto& contact = NewContactAt(collisionBuffer, i);
            optimized_cpu_inline_packed_iso::MoveContactToWorld(contact, mesh.Iso());
            finishContact(contact);
        }
    }
    return hit;
}

// The cached walk's sphere against a static mesh with its sidecar, both
// located and enabled, staticMeshInverse the mesh's inverse placement bit
// for bit: the sphere-mesh query's contacts, in the world, appended to the
// sphere's own buffer without its virtual calls. finishContact(record) then
// names each new record's surface materials and actors.
template <typename FinishContact>
[[gnu::always_inline]] inline int CollideSphereWithStaticCachedMeshOptimizedCpuNativeBinary32(
    const LocatedGmSurf& sphere, const LocatedGmSurf& mesh, const GmIso4& staticMeshInverse,
    const OptimizedCpuStaticMeshTriangleSidecar& triangles, SHmsSphereBufferContact& buffer,
    OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans, const FinishContact& finishContact)
{
    return QuerySphereAgainstMesh<SHmsSphereBufferContact, SphereBufferSink>(
        sphere, mesh, &staticMeshInverse, &triangles, buffer, triangleSpans, finishContact);
}

}  // namespace
