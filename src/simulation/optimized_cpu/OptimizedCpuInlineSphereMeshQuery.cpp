#include "simulation/optimized_cpu/OptimizedCpuInlineSphereMeshQuery.h"

#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/collision/LocatedGmSurf.h"
#include "engine/physics/collision/MeshCollisionQueries.h"
#include "engine/physics/collision/SHmsSphereBufferContact.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/GmSurfSphere.h"
#include "simulation/optimized_cpu/OptimizedCpuFourLanes.h"
#include "simulation/optimized_cpu/OptimizedCpuInlinePackedIso.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineSurfacePairCollision.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSpanMemo.h"

#include <bit>
#include <type_traits>
#include <vector>

// Out of the query's loop: inlined there it costs more than the call.
[[gnu::noinline]] int CollideInlineStaticTriangle(const SInlineSphereMeshCollide& test,
                                                  const OptimizedCpuStaticMeshTriangleData& triangle)
{
    return CollideStoredTriangle(test, triangle);
}

namespace {

// A sphere buffer as the triangle test's sink, without the buffer's virtual
// calls.
struct SphereBufferSink {
    SHmsSphereBufferContact* buffer;

    SHmsPhysicalCollision* Add() { return &buffer->AddPhysicalCollision(); }
};

using SSphereBufferTriangleTest = SphereTriangleQuery<SphereBufferSink, GmLocalMaterialIndex, NativeBinary32TriangleRoots>;

// The stored-triangle test into a sphere buffer, out of the loop as above.
[[gnu::noinline]] int CollideInlineStaticTriangle(const SSphereBufferTriangleTest& test,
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
    return SphereBufferSink{&buffer};
}

// The query's body, also inlined into the cached sphere pairs below: those
// are what detection runs for nearly every contact.
template <typename Buffer, typename Sink = CGmCollisionBuffer>
[[gnu::always_inline]] inline int QuerySphereAgainstMesh(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                                         const GmIso4* meshInverse,
                                                         const OptimizedCpuStaticMeshTriangleSidecar* staticTriangles,
                                                         Buffer& collisionBuffer,
                                                         OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans)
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
        const Test test{sink, center, r, material, stored.normal, stored.material};
        hit |= CollideInlineStaticTriangle(test, stored);
    };

    // A direct span may name leaves under cells the walk would skip unless
    // every cell's box holds its children's; without that, walk.
    OptimizedCpuStaticUniformGrid::CandidateSpan span;
    if (staticTriangles != nullptr && staticTriangles->HasNestedCellBounds()
        && (triangleSpans != nullptr ? triangleSpans->CandidateSpan(*staticTriangles, sphereBox, &span)
                                     : staticTriangles->DirectCandidateTriangleSpan(sphereBox, &span))) {
        for (std::size_t k = 0; k < span.size; ++k) {
            const OptimizedCpuStaticMeshDirectTrianglePosting& posting = staticTriangles->DirectTriangleAt(span.data[k]);
            if (NativeBinary32BoundsIntersect(sphereBox, posting.bounds)) {
                triangleStep(posting.triangleIndex);
            }
        }
    } else {
        const std::span<const SMeshOctreeCell> cells = shape.OctreeCells();
        const u32 cellCount = static_cast<u32>(cells.size());
        u32 i = 0;
        while (i < cellCount) {
            const SMeshOctreeCell& cell = cells[i];
            if (!NativeBinary32BoundsIntersect(sphereBox, cell.Bounds())) {
                i += cell.SubtreeEntryCount();
                continue;
            }
            ++i;
            if (cell.ContainsTriangle()) {
                triangleStep(cell.TriangleIndex());
            }
        }
    }
    if (hit != 0) {
        // The mesh's transform, even when the mesh is not enabled.
        const u32 count = collisionBuffer.GetCurrentCount();
        for (u32 i = firstNew; i < count; ++i) {
            optimized_cpu_inline_packed_iso::MoveContactToWorld(collisionBuffer.GetCollision(i), mesh.Iso());
        }
    }
    return hit;
}


#if VANTOREL_FOUR_LANES

namespace packet = optimized_cpu_four_lanes;

// One sphere of a packet against the mesh: what its own steps need, and
// the candidate list it walks.
struct SpherePacketLane {
    SphereBufferSink sink;
    GmVec3 center;
    GmBoxAligned box;
    float radius;
    GmLocalMaterialIndex material;
    u32 firstNew;
    OptimizedCpuStaticUniformGrid::CandidateSpan span;
};

// Raw room for the lanes: each is written whole before it is read.
union SpherePacketLanes {
    SpherePacketLanes() noexcept {}
    SpherePacketLane lanes[OptimizedCpuSpherePacketWidth];
};

// The lanes' spheres in the mesh frame; a lane outside the triangle's lanes
// holds a copy of one inside, so its arithmetic is that lane's.
struct SphereLanes {
    packet::Vec3x4 center;
    __m128 radius;
};

template <typename Step>
inline void ForEachLane(u32 bits, Step step)
{
    while (bits != 0) {
        step(static_cast<u32>(std::countr_zero(bits)));
        bits &= bits - 1;
    }
}

// step(std::integral_constant<int, lane>) for the first lane of bits.
template <typename Step>
inline void WithFirstLane(u32 bits, Step step)
{
    switch (std::countr_zero(bits)) {
    case 0: step(std::integral_constant<int, 0>{}); break;
    case 1: step(std::integral_constant<int, 1>{}); break;
    case 2: step(std::integral_constant<int, 2>{}); break;
    default: step(std::integral_constant<int, 3>{}); break;
    }
}

// Every lane outside keep takes the first kept lane's values.
template <typename... Values>
inline void CopyFirstKeptLane(u32 keep, Values&... values)
{
    WithFirstLane(keep, [&](auto lane) {
        const __m128 mask = packet::MaskOf(keep);
        ((values = packet::KeepOrCopy<decltype(lane)::value>(mask, values)), ...);
    });
}

inline SphereLanes SpheresOf(const SpherePacketLane* lanes, u32 bits)
{
    const SpherePacketLane& first = lanes[std::countr_zero(bits)];
    const SpherePacketLane& a = (bits & 1u) != 0 ? lanes[0] : first;
    const SpherePacketLane& b = (bits & 2u) != 0 ? lanes[1] : first;
    const SpherePacketLane& c = (bits & 4u) != 0 ? lanes[2] : first;
    const SpherePacketLane& d = (bits & 8u) != 0 ? lanes[3] : first;
    return {packet::Gather(a.center, b.center, c.center, d.center),
            _mm_setr_ps(a.radius, b.radius, c.radius, d.radius)};
}

// Whether some lane's root is the software one: NaN, or negative below -0.
inline bool AnyTakesSoftwareRoot(__m128 values)
{
    const __m128i bits = _mm_castps_si128(values);
    const __m128i signBit = _mm_set1_epi32(static_cast<int>(0x80000000u));
    // Unsigned above +infinity's bits.
    const __m128i above = _mm_cmpgt_epi32(_mm_xor_si128(bits, signBit),
                                          _mm_set1_epi32(static_cast<int>(0x7F800000u ^ 0x80000000u)));
    const __m128i negativeZero = _mm_cmpeq_epi32(bits, signBit);
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_andnot_si128(negativeZero, above))) != 0;
}

// The stored-triangle test of the spheres in bits, one per lane: each
// lane's decisions from its own bits, the packed operations being the ones
// its scalar test makes up to them. Where a lane's test decides, the lane
// leaves the lanes and its own steps carry on from the values it has (or,
// before the root, from the start: nothing is written by then); the lanes
// that left copy one still in play, so no lane computes what no scalar
// test would. Returns the lanes that got a contact.
// Every vector it reads is followed by more of the record.
static_assert(offsetof(OptimizedCpuStaticMeshTriangleData, normal) + sizeof(GmVec3)
              < sizeof(OptimizedCpuStaticMeshTriangleData));
u32 CollideStoredTriangleInLanes(SpherePacketLane* lanes, u32 bits, const SphereLanes& spheres,
                                 const OptimizedCpuStaticMeshTriangleData& triangle)
{
    const auto scalar = [&](u32 lane) {
        SpherePacketLane& l = lanes[lane];
        return SSphereBufferTriangleTest{l.sink, l.center, l.radius, l.material, triangle.normal, triangle.material};
    };
    const packet::Vec3x4 n = packet::BroadcastFollowed(triangle.normal);
    packet::Vec3x4 c = spheres.center;
    __m128 r = spheres.radius;
    __m128 h = packet::Dot(packet::Subtract(c, packet::BroadcastFollowed(triangle.vertices[0])), n);
    // Where r < h holds, h is ordered and was an operand there: h < 0
    // raises nothing new.
    const __m128 zero = _mm_setzero_ps();
    u32 remaining = bits & ~packet::Bits(_mm_or_ps(_mm_cmplt_ps(r, h), _mm_cmplt_ps(h, zero)));
    if (remaining == 0) {
        return 0;
    }
    if (remaining != bits) {
        CopyFirstKeptLane(remaining, c.x, c.y, c.z, r, h);
    }
    const __m128 radicand = _mm_sub_ps(_mm_mul_ps(r, r), _mm_mul_ps(h, h));
    u32 hits = 0;
    if (AnyTakesSoftwareRoot(radicand)) {
        ForEachLane(remaining, [&](u32 lane) {
            hits |= static_cast<u32>(CollideInlineStaticTriangle(scalar(lane), triangle) != 0) << lane;
        });
        return hits;
    }
    __m128 reach = _mm_sqrt_ps(radicand);
    const __m128 minusH = packet::Negate(h);
    packet::Vec3x4 q{_mm_add_ps(c.x, _mm_mul_ps(n.x, minusH)), _mm_add_ps(c.y, _mm_mul_ps(n.y, minusH)),
                     _mm_add_ps(c.z, _mm_mul_ps(n.z, minusH))};
    alignas(16) float qx[4];
    alignas(16) float qy[4];
    alignas(16) float qz[4];
    alignas(16) float reaches[4];
    alignas(16) float heights[4];
    _mm_store_ps(qx, q.x);
    _mm_store_ps(qy, q.y);
    _mm_store_ps(qz, q.z);
    _mm_store_ps(reaches, reach);
    _mm_store_ps(heights, h);
    const auto projected = [&](u32 lane) { return GmVec3{qx[lane], qy[lane], qz[lane]}; };
    const StoredTriangleEdges edges{triangle};
    for (u32 i = 0; i < 3; ++i) {
        const GmVec3& start = triangle.vertices[i];
        const GmVec3& end = triangle.vertices[i == 2 ? 0 : i + 1];
        const __m128 s = packet::Dot(packet::Subtract(q, packet::BroadcastFollowed(start)),
                                     packet::BroadcastFollowed(triangle.edgeNormals[i]));
        const u32 beyond = packet::Bits(_mm_cmplt_ps(reach, s)) & remaining;
        // As above: where reach < s holds, 0 < s raises nothing new.
        const u32 outside = packet::Bits(_mm_cmplt_ps(zero, s)) & remaining & ~beyond;
        ForEachLane(outside, [&](u32 lane) {
            hits |= static_cast<u32>(scalar(lane).CollideEdge(i, start, end, projected(lane), reaches[lane], edges) == 1)
                 << lane;
        });
        const u32 settled = beyond | outside;
        if (settled != 0) {
            remaining &= ~settled;
            if (remaining == 0) {
                return hits;
            }
            if (i < 2) {
                CopyFirstKeptLane(remaining, q.x, q.y, q.z, reach);
            }
        }
    }
    ForEachLane(remaining, [&](u32 lane) {
        hits |= static_cast<u32>(scalar(lane).EmitFaceCollision(heights[lane], projected(lane)) == 1) << lane;
    });
    return hits;
}

#endif

}  // namespace

int RunInlineSphereMeshQuery(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh, const GmIso4* meshInverse,
                             const OptimizedCpuStaticMeshTriangleSidecar* staticTriangles,
                             CGmCollisionBuffer& collisionBuffer, OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans)
{
    return QuerySphereAgainstMesh(sphere, mesh, meshInverse, staticTriangles, collisionBuffer, triangleSpans);
}

int CollideSphereWithStaticCachedMeshOptimizedCpuNativeBinary32(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                                                const GmIso4& staticMeshInverse,
                                                                const OptimizedCpuStaticMeshTriangleSidecar& triangles,
                                                                SHmsSphereBufferContact& buffer,
                                                                OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans)
{
    return QuerySphereAgainstMesh<SHmsSphereBufferContact, SphereBufferSink>(sphere, mesh, &staticMeshInverse,
                                                                            &triangles, buffer, triangleSpans);
}

int GmCollision_Sphere_Mesh_InlineMathOptimizedCpuNativeBinary32(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                                                 CGmCollisionBuffer& collisionBuffer)
{
    return RunInlineSphereMeshQuery(sphere, mesh, nullptr, nullptr, collisionBuffer);
}

int GmCollision_Sphere_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
    const LocatedGmSurf& sphere, const LocatedGmSurf& mesh, const GmIso4& meshInverse,
    const OptimizedCpuStaticMeshTriangleSidecar& triangles, CGmCollisionBuffer& collisionBuffer)
{
    const OptimizedCpuStaticMeshTriangleSidecar* sidecar = triangles.IsFor(mesh.Mesh()) ? &triangles : nullptr;
    return RunInlineSphereMeshQuery(sphere, mesh, &meshInverse, sidecar, collisionBuffer);
}

#if VANTOREL_FOUR_LANES

namespace {

// step(i) for each lane of bits; with Fixed lanes known when compiling, the
// loop unrolls.
template <u32 Fixed, typename Step>
[[gnu::always_inline]] inline void ForLanes(u32 bits, Step step)
{
    if constexpr (Fixed != 0) {
        (void)bits;
#pragma GCC unroll 4
        for (u32 i = 0; i < OptimizedCpuSpherePacketWidth; ++i) {
            if ((Fixed >> i & 1u) != 0) {
                step(i);
            }
        }
    } else {
        ForEachLane(bits, step);
    }
}

// The lanes' postings, each lane's in its own list's order, and their
// triangles; Fixed when the lanes are known when compiling. Returns the
// lanes that got contacts.
template <u32 Fixed>
[[gnu::always_inline]] inline u32 WalkLanePostings(SpherePacketLane* packed, u32 inLanes,
                                                   const OptimizedCpuStaticMeshTriangleSidecar& triangles)
{
    u32 spheresFor = 0;
    SphereLanes spheres;
    u32 hits = 0;
    // The triangle of a posting, for the lanes in testing.
    const auto collidePosting = [&](const OptimizedCpuStaticMeshDirectTrianglePosting& posting, u32 testing) {
        const OptimizedCpuStaticMeshTriangleData& triangle = triangles.TriangleAt(posting.triangleIndex);
        if ((testing & (testing - 1)) == 0) {
            const u32 i = static_cast<u32>(std::countr_zero(testing));
            SpherePacketLane& own = packed[i];
            const SSphereBufferTriangleTest test{own.sink, own.center, own.radius, own.material, triangle.normal,
                                                 triangle.material};
            hits |= static_cast<u32>(CollideInlineStaticTriangle(test, triangle) != 0) << i;
            return;
        }
        if (testing != spheresFor) {
            spheres = SpheresOf(packed, testing);
            spheresFor = testing;
        }
        hits |= CollideStoredTriangleInLanes(packed, testing, spheres, triangle);
    };
    // Lanes whose lists are one list, as neighbouring spheres' mostly are,
    // walk it in step.
    const u32 first = static_cast<u32>(std::countr_zero(inLanes));
    const OptimizedCpuStaticUniformGrid::CandidateSpan& firsts = packed[first].span;
    bool oneList = true;
    ForLanes<Fixed>(inLanes, [&](u32 i) {
        const OptimizedCpuStaticUniformGrid::CandidateSpan& own = packed[i].span;
        if (own.size != firsts.size) {
            oneList = false;
            return;
        }
        if (own.data != firsts.data) {
            for (std::size_t k = 0; k < own.size; ++k) {
                if (own.data[k] != firsts.data[k]) {
                    oneList = false;
                    return;
                }
            }
        }
    });
    if (oneList) {
        for (std::size_t k = 0; k < firsts.size; ++k) {
            const OptimizedCpuStaticMeshDirectTrianglePosting& posting = triangles.DirectTriangleAt(firsts.data[k]);
            u32 testing = 0;
            ForLanes<Fixed>(inLanes, [&](u32 i) {
                testing |= static_cast<u32>(NativeBinary32BoundsIntersect(packed[i].box, posting.bounds)) << i;
            });
            if (testing != 0) {
                collidePosting(posting, testing);
            }
        }
        return hits;
    }
    // The next posting is the least head, tested by the lanes standing at it.
    std::size_t heads[OptimizedCpuSpherePacketWidth] = {};
    for (;;) {
        u32 next = 0;
        bool found = false;
        ForLanes<Fixed>(inLanes, [&](u32 i) {
            const SpherePacketLane& own = packed[i];
            if (heads[i] < own.span.size && (!found || own.span.data[heads[i]] < next)) {
                next = own.span.data[heads[i]];
                found = true;
            }
        });
        if (!found) {
            return hits;
        }
        const OptimizedCpuStaticMeshDirectTrianglePosting& posting = triangles.DirectTriangleAt(next);
        u32 testing = 0;
        ForLanes<Fixed>(inLanes, [&](u32 i) {
            const SpherePacketLane& own = packed[i];
            if (heads[i] < own.span.size && own.span.data[heads[i]] == next) {
                ++heads[i];
                testing |= static_cast<u32>(NativeBinary32BoundsIntersect(own.box, posting.bounds)) << i;
            }
        });
        if (testing != 0) {
            collidePosting(posting, testing);
        }
    }
}

template <u32 Fixed>
[[gnu::always_inline]] inline bool RunSpherePacket(const OptimizedCpuSpherePacketLane* lanes, u32 laneMask,
                                                   const LocatedGmSurf& mesh, const GmIso4& staticMeshInverse,
                                                   const OptimizedCpuStaticMeshTriangleSidecar& triangles,
                                                   u32* hitMask)
{
    SpherePacketLanes room;
    SpherePacketLane* packed = room.lanes;
    u32 inLanes = 0;
    u32 hits = 0;
    const optimized_cpu_inline_packed_iso::HeldIso inverse = optimized_cpu_inline_packed_iso::Hold(staticMeshInverse);
    ForLanes<Fixed>(laneMask, [&](u32 i) {
        const OptimizedCpuSpherePacketLane& lane = lanes[i];
        SpherePacketLane& own = packed[i];
        own.sink = SphereBufferSink{lane.buffer};
        own.radius = lane.sphere->radius;
        own.material = lane.sphere->material;
        optimized_cpu_inline_packed_iso::SphereFrame(optimized_cpu_inline_packed_iso::Composed(*lane.placement, inverse),
                                                     own.radius, own.center, own.box);
        own.firstNew = lane.buffer->GetCurrentCount();
        // Only a list the memo keeps outlives the next lane's ask; any other
        // may be the hierarchy's scratch. Such a lane is queried on its own,
        // now, and its query's ask repeats this one's steps.
        if (!lane.triangleSpans->CandidateSpan(triangles, own.box, &own.span) || !lane.triangleSpans->kept) {
            const LocatedGmSurf sphere{lane.sphere, lane.placement, true};
            hits |= static_cast<u32>(QuerySphereAgainstMesh<SHmsSphereBufferContact, SphereBufferSink>(
                                         sphere, mesh, &staticMeshInverse, &triangles, *lane.buffer,
                                         lane.triangleSpans)
                                     != 0)
                 << i;
            return;
        }
        inLanes |= 1u << i;
    });
    u32 inLanesHit = 0;
    if (inLanes == laneMask) {
        inLanesHit = WalkLanePostings<Fixed>(packed, inLanes, triangles);
    } else if (inLanes != 0) {
        inLanesHit = WalkLanePostings<0>(packed, inLanes, triangles);
    }
    if (inLanesHit != 0) {
        // The mesh's transform, held once for every lane's contacts.
        const optimized_cpu_inline_packed_iso::HeldIso toWorld = optimized_cpu_inline_packed_iso::Hold(mesh.Iso());
        ForEachLane(inLanesHit, [&](u32 i) {
            SHmsSphereBufferContact& buffer = *lanes[i].buffer;
            const u32 count = buffer.GetCurrentCount();
            for (u32 k = packed[i].firstNew; k < count; ++k) {
                optimized_cpu_inline_packed_iso::MoveContactToWorld(buffer.GetCollision(k), toWorld);
            }
        });
    }
    *hitMask = hits | inLanesHit;
    return true;
}

}  // namespace

#endif

bool CollideSpherePacketWithStaticCachedMeshOptimizedCpuNativeBinary32(const OptimizedCpuSpherePacketLane* lanes,
                                                                      u32 laneMask, const LocatedGmSurf& mesh,
                                                                      const GmIso4& staticMeshInverse,
                                                                      const OptimizedCpuStaticMeshTriangleSidecar& triangles,
                                                                      u32* hitMask)
{
#if VANTOREL_FOUR_LANES
    if (lanes == nullptr || hitMask == nullptr || laneMask > 0xFu || (laneMask & (laneMask - 1)) == 0
        || !mesh.enabled || !triangles.HasNestedCellBounds()) {
        return false;
    }
    if (laneMask == 0xFu) {
        return RunSpherePacket<0xFu>(lanes, laneMask, mesh, staticMeshInverse, triangles, hitMask);
    }
    return RunSpherePacket<0>(lanes, laneMask, mesh, staticMeshInverse, triangles, hitMask);
#else
    (void)lanes;
    (void)laneMask;
    (void)mesh;
    (void)staticMeshInverse;
    (void)triangles;
    (void)hitMask;
    return false;
#endif
}
