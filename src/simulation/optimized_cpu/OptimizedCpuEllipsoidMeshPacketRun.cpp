/*
 * Walks the cells of one static mesh for a prepared packet and appends the contacts found to the
 * buffers of its lanes. Run moves the ellipsoids into mesh space and derives transforms that make
 * each one the unit sphere about the origin. Walk narrows a lane mask from parent to child cells
 * and hands the surviving triangles to CollideTriangle, whose contacts pass through Emit.
 * PacketExecution carries the state between them; its world transforms and buffer counts are taken
 * at the first contact, before the first append, and RollBack depends on that order. The last two
 * functions offer the group test on plain arrays.
 */
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacketRun.h"

#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/collision/CGmCollisionBuffer.h"
#include "engine/physics/collision/GmCollision.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacketLanes.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"

namespace optimized_cpu_ellipsoid_mesh_packet_run_detail {

using namespace optimized_cpu_ellipsoid_mesh_packet_lanes;

// One walk's state, shared by the triangle test and the contact output.
struct PacketExecution {
    // Run fills the members up to activeBits by position, so their order is part of its
    // initialiser. The packet is referenced, not copied, and must outlive the walk.
    const OptimizedCpuPreparedEllipsoidMeshPacket& setup;
    // Takes mesh points to the space where the lane's ellipsoid is the unit sphere about the
    // origin; the triangle test works there.
    Iso3x8 meshToUnit;
    Iso3x8 meshToEllipsoid;
    Vec3x8 radii;
    Vec3x8 inverseRadii;
    // Kept as a pointer and broadcast only when a first contact needs it.
    const GmIso4* meshWorldSource;
    // The ellipsoids' boxes in mesh space, where they can be compared with the cell bounds
    // directly.
    Boxx8 meshBounds;
    // The same lanes as activeBits, in the form that the bounds test takes.
    __m256 packetMask;
    u32 activeBits;
    // Both output transforms are meaningless until outputTransformsReady is set.
    Iso3x8 contactToWorld{};
    Iso3x8 normalToWorld{};
    // Also tells RollBack whether firstNew has been filled.
    bool outputTransformsReady = false;
    u32 hitMask = 0;
    // Each active buffer's count before the run's first record, so a failed
    // append can take the run's records back out.
    u32 firstNew[OptimizedCpuPreparedEllipsoidMeshPacket::Width] = {};

    OPTIMIZED_CPU_PACKET_AVX2 void EnsureOutputTransforms();
    OPTIMIZED_CPU_PACKET_AVX2 void Emit(__m256 mask, const Vec3x8& normalUnit, const Vec3x8& separationUnit,
                                        const Vec3x8& contactUnit, const Vec3x8& extraUnit,
                                        GmLocalMaterialIndex triangleMaterial, bool primary);
    OPTIMIZED_CPU_PACKET_AVX2 void EmitFeature(__m256 terminalMask, const Vec3x8& featurePoint,
                                               __m256 minimumDistanceSquared, bool requireRadiusContainment,
                                               const Vec3x8& triangleNormal, GmLocalMaterialIndex triangleMaterial);
    OPTIMIZED_CPU_PACKET_AVX2 void EmitEndpoint(__m256 terminalMask, const Vec3x8& featurePoint,
                                                __m256 minimumDistance, const Vec3x8& triangleNormal,
                                                GmLocalMaterialIndex triangleMaterial);
    OPTIMIZED_CPU_PACKET_AVX2 void CollideTriangle(const OptimizedCpuStaticMeshTriangleData& triangle,
                                                   __m256 candidateMask);
    void RollBack() noexcept;
};

// Runs its body once per walk, at the first contact, so a packet that hits nothing does not pay
// for the world transforms.
void PacketExecution::EnsureOutputTransforms()
{
    if (outputTransformsReady) {
        return;
    }
    // Must come before any append of this walk; a later count would include new records, and
    // RollBack would leave them in the buffer.
    for (u32 lane = 0; lane < OptimizedCpuPreparedEllipsoidMeshPacket::Width; ++lane) {
        if ((activeBits >> lane & 1u) != 0) {
            firstNew[lane] = setup.buffers[lane]->GetCurrentCount();
        }
    }
    // Inverts the inverse again instead of reusing the ellipsoidToMesh of Run. The translation
    // passes through two rotations on the way and may differ in its last bits, so the two are not
    // interchangeable.
    const Iso3x8 ellipsoidToMesh = Inverse(meshToEllipsoid);
    const Iso3x8 meshWorld = BroadcastIso(*meshWorldSource);
    // Unit space to ellipsoid, to mesh, to world. With radii (2, 1, 1) the unit point (1, 0, 0)
    // first becomes (2, 0, 0).
    contactToWorld = Compose(Compose(DiagonalTransform(radii), ellipsoidToMesh), meshWorld);
    // Normals scale by the inverse radii to stay perpendicular to the stretched surface. With
    // radii (2, 1, 1) the unit normal (0.6, 0.8, 0) becomes (0.3, 0.8, 0), which is why Emit
    // normalises after the transform.
    normalToWorld = Compose(Compose(DiagonalTransform(inverseRadii), ellipsoidToMesh), meshWorld);
    outputTransformsReady = true;
}

// Lanes sharing a buffer were counted at the same size, so taking the
// lowest lane's count back for all of them is the same cut.
void PacketExecution::RollBack() noexcept
{
    // The transforms are made ready before the first append, so without them there is nothing to
    // take back.
    if (!outputTransformsReady) {
        return;
    }
    for (u32 lane = OptimizedCpuPreparedEllipsoidMeshPacket::Width; lane-- > 0;) {
        if ((activeBits >> lane & 1u) != 0) {
            setup.buffers[lane]->RemoveCollisionsFrom(firstNew[lane]);
        }
    }
}

// The array must start on a 32-byte boundary; a row is 32 bytes long, so the following rows are
// then aligned as well.
OPTIMIZED_CPU_PACKET_AVX2_INLINE void StoreVector(const Vec3x8& v, float (&out)[3][8])
{
    Store(v.x, out[0]);
    Store(v.y, out[1]);
    Store(v.z, out[2]);
}

void PacketExecution::Emit(__m256 mask, const Vec3x8& normalUnit, const Vec3x8& separationUnit,
                           const Vec3x8& contactUnit, const Vec3x8& extraUnit, GmLocalMaterialIndex triangleMaterial,
                           bool primary)
{
    const u32 bits = Bits(mask);
    // Leaving here keeps an empty mask from triggering the output transforms.
    if (bits == 0) {
        return;
    }
    EnsureOutputTransforms();
    const Vec3x8 contactWorld = TransformPoint(contactToWorld, contactUnit);
    const Vec3x8 normalWorld = Normalize(TransformDirection(normalToWorld.rotation, normalUnit), mask,
                                         Constant(PhysicsTolerance::SurfaceDirectionLengthSquared));
    // A displacement, not a normal: it takes the scale of the contact points, gets no translation
    // and keeps its length.
    const Vec3x8 separationWorld = TransformDirection(contactToWorld.rotation, separationUnit);
    alignas(32) float normal[3][8];
    alignas(32) float separation[3][8];
    alignas(32) float contact[3][8];
    alignas(32) float extra[3][8];
    StoreVector(normalWorld, normal);
    StoreVector(separationWorld, separation);
    StoreVector(contactWorld, contact);
    // Stored without a transform, so this vector stays in unit space while the other three are in
    // world space.
    StoreVector(extraUnit, extra);
    for (u32 lane = 0; lane < OptimizedCpuPreparedEllipsoidMeshPacket::Width; ++lane) {
        if ((bits >> lane & 1u) == 0) {
            continue;
        }
        // An append may throw when the buffer cannot grow. Lanes before this one then already have
        // their record, which is why Run rolls back the whole packet.
        GmCollision& record = setup.buffers[lane]->AddCollision();
        record.impulseNormal = {normal[0][lane], normal[1][lane], normal[2][lane]};
        record.separation = {separation[0][lane], separation[1][lane], separation[2][lane]};
        record.contactPoint = {contact[0][lane], contact[1][lane], contact[2][lane]};
        record.localMaterialA = setup.materials[lane];
        record.localMaterialB = triangleMaterial;
        // True for face contacts; vertex and edge contacts pass false.
        record.sphereMergePrimary = primary;
        record.extraNegated = {extra[0][lane], extra[1][lane], extra[2][lane]};
    }
    hitMask |= bits;
}

// Start vertex and edge interior: the squared distance is tested, then one
// root scales the normal and the penetration.
void PacketExecution::EmitFeature(__m256 terminalMask, const Vec3x8& featurePoint, __m256 minimumDistanceSquared,
                                  bool requireRadiusContainment, const Vec3x8& triangleNormal,
                                  GmLocalMaterialIndex triangleMaterial)
{
    if (Bits(terminalMask) == 0) {
        return;
    }
    const __m256 one = Constant(1.0f);
    const Vec3x8 featureToCenter = Subtract(ZeroVector(), featurePoint);
    const __m256 distanceSquared = Dot(featureToCenter, featureToCenter);
    // Drops a centre that is practically on the feature, where no direction can be derived, and a
    // NaN distance along with it.
    __m256 invalid = NotLess(minimumDistanceSquared, distanceSquared);
    // A start vertex can lie outside the sphere even though its edge line is within reach, so it
    // needs this test. An edge point does not: its squared distance is the plane and edge
    // distances squared, already bounded by edgeReach.
    if (requireRadiusContainment) {
        invalid = Or(invalid, Less(one, distanceSquared));
    }
    const __m256 valid = AndNot(invalid, terminalMask);
    if (Bits(valid) == 0) {
        return;
    }
    // Invalid lanes take the root of one, so neither the root nor the division below sees a zero
    // or a NaN from them.
    const __m256 distance = Sqrt(Select(valid, distanceSquared, one));
    const __m256 inverseDistance = _mm256_div_ps(one, distance);
    const Vec3x8 normal = Scale(featureToCenter, inverseDistance);
    // Negative inside the sphere, so the penetration points from the centre towards the feature.
    // At distance 0.5 the inverse is 2 and the factor (0.5 - 1) * 2 = -1, giving a penetration of
    // length 0.5.
    const __m256 penetrationScale = _mm256_mul_ps(_mm256_sub_ps(distance, one), inverseDistance);
    const Vec3x8 penetration = Scale(featureToCenter, penetrationScale);
    // Keeps just the part of the penetration along the triangle normal, so the separation has no
    // sideways component.
    const Vec3x8 separation = Scale(triangleNormal, Dot(penetration, triangleNormal));
    Emit(valid, normal, separation, featurePoint, triangleNormal, triangleMaterial, false);
}

// End vertex: the distance is tested, and the root of the distance (not of
// its square) scales the normal and the penetration, as the scalar form's.
void PacketExecution::EmitEndpoint(__m256 terminalMask, const Vec3x8& featurePoint, __m256 minimumDistance,
                                   const Vec3x8& triangleNormal, GmLocalMaterialIndex triangleMaterial)
{
    if (Bits(terminalMask) == 0) {
        return;
    }
    const __m256 one = Constant(1.0f);
    const Vec3x8 featureToCenter = Subtract(ZeroVector(), featurePoint);
    const __m256 distanceSquared = Dot(featureToCenter, featureToCenter);
    const __m256 distance = Sqrt(Select(terminalMask, distanceSquared, one));
    // Vertices beyond the sphere are dropped by the first test; the second also catches a NaN
    // distance, which the first lets pass.
    const __m256 invalid = Or(Less(one, distance), NotLess(minimumDistance, distance));
    const __m256 valid = AndNot(invalid, terminalMask);
    if (Bits(valid) == 0) {
        return;
    }
    const __m256 endpointDistance = Sqrt(Select(valid, distance, one));
    const __m256 inverse = _mm256_div_ps(one, endpointDistance);
    const Vec3x8 normal = Scale(featureToCenter, inverse);
    const __m256 penetrationScale = _mm256_mul_ps(_mm256_sub_ps(endpointDistance, one), inverse);
    const Vec3x8 penetration = Scale(featureToCenter, penetrationScale);
    const Vec3x8 separation = Scale(triangleNormal, Dot(penetration, triangleNormal));
    Emit(valid, normal, separation, featurePoint, triangleNormal, triangleMaterial, false);
}

// The one-ellipsoid per-triangle test for every lane at once: where it
// returns early, a lane leaves a mask and the others go on.
void PacketExecution::CollideTriangle(const OptimizedCpuStaticMeshTriangleData& triangle, __m256 candidateMask)
{
    if (Bits(candidateMask) == 0) {
        return;
    }
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = Constant(1.0f);
    const __m256 directionMinimum = Constant(PhysicsTolerance::SurfaceDirectionLengthSquared);
    // The vertices differ from lane to lane, because each lane sees the triangle in its own unit
    // space.
    const Vec3x8 vertex[3] = {TransformPoint(meshToUnit, Broadcast(triangle.vertices[0])),
                              TransformPoint(meshToUnit, Broadcast(triangle.vertices[1])),
                              TransformPoint(meshToUnit, Broadcast(triangle.vertices[2]))};
    const Vec3x8 e1 = Subtract(vertex[1], vertex[0]);
    const Vec3x8 e2 = Subtract(vertex[2], vertex[0]);
    // The cross product of e1 and e2 written out, with its own operand order instead of a call to
    // Cross. Edges (1, 0, 0) and (0, 1, 0) give (0, 0, 1), so the winding decides which side is
    // the front.
    const __m256 nx = _mm256_sub_ps(_mm256_mul_ps(e2.z, e1.y), _mm256_mul_ps(e2.y, e1.z));
    const __m256 ny = _mm256_sub_ps(_mm256_mul_ps(e1.z, e2.x), _mm256_mul_ps(e2.z, e1.x));
    const __m256 nz = _mm256_sub_ps(_mm256_mul_ps(e1.x, e2.y), _mm256_mul_ps(e2.x, e1.y));
    // The y term first, as the scalar test sums it.
    const __m256 normalLengthSquared =
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(ny, ny), _mm256_mul_ps(nx, nx)), _mm256_mul_ps(nz, nz));
    // Lanes in which the triangle is degenerate, or its normal is NaN, end here.
    const __m256 usableNormal = And(candidateMask, Less(directionMinimum, normalLengthSquared));
    if (Bits(usableNormal) == 0) {
        return;
    }
    const __m256 inverse = _mm256_div_ps(one, Sqrt(Select(usableNormal, normalLengthSquared, one)));
    const Vec3x8 triangleNormal{_mm256_mul_ps(nx, inverse), _mm256_mul_ps(ny, inverse), _mm256_mul_ps(nz, inverse)};
    // Signed distance of the sphere's centre from the plane, positive on the side the normal
    // points to. A first vertex at z = -0.6 with normal (0, 0, 1) gives 0.6.
    const __m256 planeDistance = Dot(Subtract(ZeroVector(), vertex[0]), triangleNormal);
    // Drops lanes whose centre is more than a radius away or behind the plane, which makes
    // triangles one-sided. A distance of exactly 0 or 1 stays.
    const __m256 planeReject = Or(Less(one, planeDistance), Less(planeDistance, zero));
    __m256 remaining = AndNot(planeReject, usableNormal);
    if (Bits(remaining) == 0) {
        return;
    }
    // Radius of the circle in which the sphere cuts the plane: at distance 0.6 it is the root of 1
    // - 0.36, so 0.8. Dropped lanes take zero, since theirs could be the root of a negative
    // number.
    const __m256 edgeReach =
        Sqrt(Select(remaining, _mm256_sub_ps(one, _mm256_mul_ps(planeDistance, planeDistance)), zero));
    // The centre dropped onto the plane. Adding to +0.0 is not idle: it turns a -0.0 component
    // into +0.0, which shows in the bits of the contact.
    const Vec3x8 projectedPoint = Add(ZeroVector(), Scale(triangleNormal, _mm256_xor_ps(planeDistance, Constant(-0.0f))));
    const GmLocalMaterialIndex material = triangle.material;
    for (u32 edgeIndex = 0; edgeIndex < 3; ++edgeIndex) {
        if (Bits(remaining) == 0) {
            break;
        }
        const Vec3x8& edgeStart = vertex[edgeIndex];
        // The third edge closes the triangle back to vertex 0.
        const Vec3x8& edgeEnd = vertex[edgeIndex == 2 ? 0 : edgeIndex + 1];
        const Vec3x8 edgeDirection = Normalize(Subtract(edgeEnd, edgeStart), remaining, directionMinimum);
        // Points out of the triangle in its plane: direction (1, 0, 0) with normal (0, 0, 1) gives
        // (0, -1, 0), away from a third vertex at positive y.
        const Vec3x8 edgeNormal = Cross(edgeDirection, triangleNormal);
        const __m256 edgeDistance = Dot(Subtract(projectedPoint, edgeStart), edgeNormal);
        // The whole cut circle lies beyond this edge, so the lane misses the triangle and leaves
        // without a contact.
        const __m256 rejected = And(remaining, Less(edgeReach, edgeDistance));
        remaining = AndNot(rejected, remaining);
        // The projected centre is beyond the edge but the circle still reaches it. Such a lane is
        // settled at this edge, by its start vertex, its interior or its end vertex.
        const __m256 outside = And(remaining, Less(zero, edgeDistance));
        if (Bits(outside) == 0) {
            continue;
        }
        const __m256 alongFromStart = Dot(Subtract(projectedPoint, edgeStart), edgeDirection);
        const __m256 startFeature = And(outside, Less(alongFromStart, zero));
        EmitFeature(startFeature, edgeStart, directionMinimum, true, triangleNormal, material);
        const __m256 afterStart = AndNot(startFeature, outside);
        const __m256 alongFromEnd = Dot(Subtract(projectedPoint, edgeEnd), edgeDirection);
        // At or before the end of the edge. Written as NotLess, so a NaN also goes here and not to
        // the end vertex.
        const __m256 edgeFeature = And(afterStart, NotLess(zero, alongFromEnd));
        // Steps back from the projected centre onto the edge line. With plane distance 0.6 and
        // edge distance 0.5 the point is about 0.78 from the centre, inside the sphere.
        const Vec3x8 featurePoint =
            Add(projectedPoint, Scale(edgeNormal, _mm256_xor_ps(edgeDistance, Constant(-0.0f))));
        EmitFeature(edgeFeature, featurePoint, Constant(PhysicsTolerance::CollisionDistance), false, triangleNormal,
                    material);
        EmitEndpoint(AndNot(edgeFeature, afterStart), edgeEnd, directionMinimum, triangleNormal, material);
        // Outside lanes leave even if their feature was found invalid, so a lane gets at most one
        // contact from a triangle and the first edge it is outside of decides.
        remaining = AndNot(outside, remaining);
    }
    // These lanes are inside all three edges. A centre exactly on the plane passed the plane test
    // above but gives no face contact.
    const __m256 face = And(remaining, Less(zero, planeDistance));
    // At plane distance 0.6 this is -0.4 times the normal, the depth by which the sphere passes
    // through the plane.
    const Vec3x8 separation = Scale(triangleNormal, _mm256_sub_ps(planeDistance, one));
    Emit(face, triangleNormal, separation, projectedPoint, triangleNormal, material, true);
}

OPTIMIZED_CPU_PACKET_AVX2 Boxx8 LoadBoxes(const vantorel::simulation::OptimizedCpuStaticBoundsPacket8& boxes)
{
    // Unaligned loads, so the arrays need no particular alignment.
    return {{_mm256_loadu_ps(boxes.centerX), _mm256_loadu_ps(boxes.centerY), _mm256_loadu_ps(boxes.centerZ)},
            {_mm256_loadu_ps(boxes.extentX), _mm256_loadu_ps(boxes.extentY), _mm256_loadu_ps(boxes.extentZ)}};
}

// Cells in depth-first order; slot d holds the mask of the latest inner
// cell of depth d, which the certified depths make a parent's mask.
OPTIMIZED_CPU_PACKET_AVX2 bool Walk(PacketExecution& run, const OptimizedCpuStaticMeshTriangleSidecar& triangles,
                                    const OptimizedCpuStaticMeshTriangleHierarchyView& hierarchy,
                                    bool usePacketGroups, const PacketGroupQueryBounds& groupQueries)
{
    // Left uninitialised: a slot is written when an inner cell is entered, before the cells below
    // it read it.
    alignas(32) __m256 traversalMasks[PacketTraversalCapacity];
    // Without usable group bounds the mask turns all ordinals into 0, so the loop needs no second
    // test.
    const u32 packetGroupOrdinalMask = usePacketGroups ? 0xffffu : 0u;
    const OptimizedCpuStaticMeshPacketCell* cell = hierarchy.packetCells;
    const OptimizedCpuStaticMeshPacketCell* const end = cell + hierarchy.count;
    while (cell < end) {
        const u32 depth = cell->depth;
        const u32 ordinal = cell->packetGroupOrdinal & packetGroupOrdinalMask;
        // Ordinals count from one, and 0 means that no group starts at this cell.
        if (ordinal != 0) {
            const OptimizedCpuStaticMeshPacketGroup& group = hierarchy.packetGroups[ordinal - 1];
            if (PacketGroupRejectsAll(groupQueries, group)) {
                // Jumps over the entries the group covers, counted from this cell, before any
                // per-lane bounds work is done.
                cell += group.subtreeEntryCount;
                continue;
            }
        }
        const __m256 parentMask = depth == 0 ? run.packetMask : traversalMasks[depth - 1];
        const __m256 laneMask = BoundsMask(run.meshBounds, cell->bounds, parentMask);
        // No lane needs anything below this cell. The count includes the cell itself, so a leaf
        // moves on by at least one entry.
        if (Bits(laneMask) == 0) {
            cell += cell->subtreeEntryCount;
            continue;
        }
        if (!cell->ContainsTriangle()) {
            if (depth == PacketTraversalCapacity) {
                return false;
            }
            // Lanes lost here stay lost for the whole subtree, since the children start from this
            // mask.
            traversalMasks[depth] = laneMask;
            ++cell;
            continue;
        }
        const u32 triangleIndex = cell->triangleIndex;
        ++cell;
        run.CollideTriangle(triangles.TriangleAt(triangleIndex), laneMask);
    }
    return true;
}

OPTIMIZED_CPU_PACKET_AVX2 bool Run(const OptimizedCpuPreparedEllipsoidMeshPacket& packet, u32 activeMask,
                                   const GmIso4& meshIso, const GmIso4& meshInverse,
                                   const OptimizedCpuStaticMeshTriangleSidecar& triangles,
                                   const OptimizedCpuStaticMeshTriangleHierarchyView& hierarchy, u32* hitMask) noexcept
{
    // Checked before anything is appended, so this refusal leaves the buffers and hitMask
    // untouched.
    if (hierarchy.packetCells == nullptr || hierarchy.count == 0
        || hierarchy.maximumTraversalDepth > PacketTraversalCapacity) {
        return false;
    }
    const Iso3x8 ellipsoidWorld = LoadIso(packet);
    const Vec3x8 radii{Load(packet.radiiX), Load(packet.radiiY), Load(packet.radiiZ)};
    const Vec3x8 inverseRadii{Load(packet.inverseRadiiX), Load(packet.inverseRadiiY), Load(packet.inverseRadiiZ)};
    // Ellipsoid to world, then world to mesh. Cells and triangles can then be used as stored, and
    // only the packet is moved.
    const Iso3x8 ellipsoidToMesh = Compose(ellipsoidWorld, BroadcastIso(meshInverse));
    const Boxx8 meshBounds = TransformEllipsoidBox(ellipsoidToMesh, radii);
    // Inverts by transposing, so it relies on the rotations of the ellipsoids and of the mesh
    // inverse being orthonormal.
    const Iso3x8 meshToEllipsoid = Inverse(ellipsoidToMesh);
    // Read after the setup, so its flags count: the group skip may add
    // only inexact, and only once inexact is already raised.
    const unsigned mxcsr = _mm_getcsr();
    PacketGroupQueryBounds groupQueries{};
    // The first mask asks for the default control bits: exceptions masked, rounding to nearest, no
    // flushing of subnormals. Bit 0x20 is the inexact flag. Where a condition fails the walk just
    // runs without group skips, which costs time but changes no contact.
    const bool usePacketGroups = hierarchy.packetGroups != nullptr && hierarchy.packetGroupCount != 0
        && (mxcsr & 0xffc0u) == 0x1f80u && (mxcsr & 0x20u) != 0
        && BuildPacketGroupQueryBounds(meshBounds, activeMask, &groupQueries);
    PacketExecution run{packet,
                        ScaleRows(meshToEllipsoid, inverseRadii),
                        meshToEllipsoid,
                        radii,
                        inverseRadii,
                        &meshIso,
                        meshBounds,
                        MaskForBits(activeMask),
                        activeMask};
    // The function is noexcept, so an exception that got past this block would end the program.
    try {
        if (!Walk(run, triangles, hierarchy, usePacketGroups, groupQueries)) {
            return false;
        }
    } catch (...) {
        // A buffer that cannot grow: nothing of the run stays, and the
        // one-ellipsoid query meets the failure on its own road.
        run.RollBack();
        return false;
    }
    *hitMask = run.hitMask;
    return true;
}

}  // namespace optimized_cpu_ellipsoid_mesh_packet_run_detail

// Built without the AVX2 target, so baseline code can call it; the availability check must already
// have passed.
bool RunPacketAvx2(const OptimizedCpuPreparedEllipsoidMeshPacket& packet, u32 activeMask, const GmIso4& meshIso,
                   const GmIso4& meshInverse, const OptimizedCpuStaticMeshTriangleSidecar& triangles,
                   const OptimizedCpuStaticMeshTriangleHierarchyView& hierarchy, u32* hitMask) noexcept
{
    return optimized_cpu_ellipsoid_mesh_packet_run_detail::Run(packet, activeMask, meshIso, meshInverse, triangles,
                                                               hierarchy, hitMask);
}

OPTIMIZED_CPU_PACKET_AVX2 bool BuildOptimizedCpuPacketGroupQueryBounds(
    const vantorel::simulation::OptimizedCpuStaticBoundsPacket8& queries, u32 activeMask,
    OptimizedCpuPacketGroupQueryBounds* result) noexcept
{
    namespace d = optimized_cpu_ellipsoid_mesh_packet_run_detail;
    d::PacketGroupQueryBounds bounds;
    // The null test comes first, and the result is written only after the bounds were accepted.
    if (result == nullptr || !d::BuildPacketGroupQueryBounds(d::LoadBoxes(queries), activeMask, &bounds)) {
        return false;
    }
    // Aligned stores: the arrays of the result must lie on 16-byte boundaries.
    _mm_store_ps(result->minimumCenter, bounds.minimumCenter);
    _mm_store_ps(result->maximumCenter, bounds.maximumCenter);
    _mm_store_ps(result->maximumHalfExtents, bounds.maximumHalfExtents);
    return true;
}

OPTIMIZED_CPU_PACKET_AVX2 bool OptimizedCpuPacketGroupRejectsAll(const OptimizedCpuPacketGroupQueryBounds& queries,
                                                                 const OptimizedCpuStaticMeshPacketGroup& group) noexcept
{
    namespace d = optimized_cpu_ellipsoid_mesh_packet_run_detail;
    // Rebuilds the vector form from the stored arrays, so the answer comes from the same test that
    // Walk uses.
    const d::PacketGroupQueryBounds bounds{_mm_load_ps(queries.minimumCenter), _mm_load_ps(queries.maximumCenter),
                                           _mm_load_ps(queries.maximumHalfExtents)};
    return d::PacketGroupRejectsAll(bounds, group);
}
