/*
 * Turns a moving tree, or a plan compiled from it, into packet lanes, each with a world location,
 * a world box and the ordinal of its candidate slot. One collector walks the tree recursively, one
 * replays the plan's operations, and one handles a star, where each lane sits directly beneath the
 * root and eight boxes can be computed at once with AVX2. Throughout, a lane's box is placed with
 * its parent's location, while its surface uses the node's own. The remaining helpers load a lane
 * into a prepared packet, stamp materials on new contacts and expose the star's boxes for
 * comparison.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticGroupEllipsoidPacketLanes.h"

#include "engine/physics/collision/CGmCollisionBuffer.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/SurfacePairCollision.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacketLanes.h"
#include "simulation/optimized_cpu/OptimizedCpuMovingEllipsoidPacketPlan.h"

#include <cmath>

namespace optimized_cpu_static_group_ellipsoid_packet_lanes_detail {

using Plan = OptimizedCpuMovingEllipsoidPacketPlan;

// A node without a local transform takes its parent's location unchanged, which avoids a
// multiplication and its rounding.
GmIso4 Placed(const Plan::Node& node, const GmIso4& parentLocation)
{
    if (!node.usesLocalTransform) {
        return parentLocation;
    }
    GmIso4 location;
    location.SetMult(node.tree->LocalIso(), parentLocation);
    return location;
}

// Expects the parent's location, not the node's own; passing the latter would break the convention
// the recursive walk follows.
GmBoxAligned TransformedBox(const CPlugTree& tree, const GmIso4& parentLocation)
{
    GmBoxAligned box;
    tree.GetTransformedCollisionBox(parentLocation, box);
    return box;
}

// Node 0 of a star plan is the root, and its lanes' nodes follow from index 1.
GmIso4 DirectStarRootLocation(const GmIso4& rootIso, const Plan& plan)
{
    return Placed(plan.NodeData()[0], rootIso);
}

// A value is bounded when zero or of magnitude in [2^-60, 2^61).
OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256i DirectLaneBoundedValueMask(__m256 values)
{
    // Clearing the sign bit lets negative values share one range test and makes negative zero
    // count as zero.
    const __m256i magnitude = _mm256_and_si256(_mm256_castps_si256(values), _mm256_set1_epi32(0x7fffffff));
    const __m256i exponent = _mm256_srli_epi32(magnitude, 23);
    const __m256i zero = _mm256_cmpeq_epi32(magnitude, _mm256_setzero_si256());
    // The biased exponent must lie from 67 to 187, that is 2^-60 up to just below 2^61; 1.0 has
    // 127 and passes. Subnormals have 0, infinities and NaN 255, so they fail.
    const __m256i inRange = _mm256_and_si256(_mm256_cmpgt_epi32(exponent, _mm256_set1_epi32(66)),
                                             _mm256_cmpgt_epi32(_mm256_set1_epi32(188), exponent));
    return _mm256_or_si256(zero, inRange);
}

OPTIMIZED_CPU_PACKET_AVX2_INLINE bool DirectLaneBoxValuesAreBounded(const __m256 (&values)[6])
{
    __m256i bounded = _mm256_set1_epi32(-1);
    for (const __m256 v : values) {
        bounded = _mm256_and_si256(bounded, DirectLaneBoundedValueMask(v));
    }
    // One value out of range in any of the eight lanes rejects the whole set, since the boxes are
    // computed together.
    return _mm256_movemask_ps(_mm256_castsi256_ps(bounded)) == 0xff;
}

// Sums as (a * x + b * y) + c * z with separate multiplies and adds. Another grouping or a fused
// operation could round differently and no longer match the scalar result bit for bit.
OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 DirectLaneDot3(float a, float b, float c, __m256 x, __m256 y, __m256 z)
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(a), x), _mm256_mul_ps(_mm256_set1_ps(b), y)),
                         _mm256_mul_ps(_mm256_set1_ps(c), z));
}

// Absolute coefficients keep the rotated box enclosing: half extents 2 and 1 turned by 45 degrees
// reach about 0.707 * 2 + 0.707 * 1 = 2.12 along an axis, whatever the signs of the rotation.
OPTIMIZED_CPU_PACKET_AVX2_INLINE __m256 DirectLaneAbsoluteDot3(float a, float b, float c, __m256 x, __m256 y,
                                                               __m256 z)
{
    return DirectLaneDot3(std::fabs(a), std::fabs(b), std::fabs(c), x, y, z);
}

// The eight boxes of GmBoxAligned::SetMult under the root location, in its
// operation order, lane by lane.
OPTIMIZED_CPU_PACKET_AVX2 std::size_t CollectDirectLaneStarTraversalLanesAvx2(const GmIso4& rootLocation,
                                                                              const Plan& plan,
                                                                              EllipsoidPacketTraversalLanes& lanes)
{
    // Stored by component, so one register holds the same component of all eight boxes. The
    // aligned loads below require the 32-byte alignment.
    alignas(32) float gathered[6][EllipsoidPacketWidth];
    const Plan::Lane* planLanes = plan.LaneData();
    for (std::size_t i = 0; i < EllipsoidPacketWidth; ++i) {
        const GmBoxAligned& box = planLanes[i].tree->Box();
        gathered[0][i] = box.center.x;
        gathered[1][i] = box.center.y;
        gathered[2][i] = box.center.z;
        gathered[3][i] = box.halfExtents.x;
        gathered[4][i] = box.halfExtents.y;
        gathered[5][i] = box.halfExtents.z;
    }
    const __m256 values[6] = {_mm256_load_ps(gathered[0]), _mm256_load_ps(gathered[1]), _mm256_load_ps(gathered[2]),
                              _mm256_load_ps(gathered[3]), _mm256_load_ps(gathered[4]), _mm256_load_ps(gathered[5])};
    // Returning 0 makes the caller give up the packet before the arithmetic runs on values out of
    // range.
    if (!DirectLaneBoxValuesAreBounded(values)) {
        return 0;
    }
    const GmMat3& r = rootLocation.rotation;
    const GmVec3& t = rootLocation.translation;
    alignas(32) float boxes[6][EllipsoidPacketWidth];
    // World x takes the x component of each basis vector, and the translation is added last. The
    // two centre rows after it follow the same pattern with y and z.
    _mm256_store_ps(boxes[0], _mm256_add_ps(DirectLaneDot3(r.basisX.x, r.basisY.x, r.basisZ.x, values[0], values[1],
                                                           values[2]),
                                            _mm256_set1_ps(t.x)));
    _mm256_store_ps(boxes[1], _mm256_add_ps(DirectLaneDot3(r.basisX.y, r.basisY.y, r.basisZ.y, values[0], values[1],
                                                           values[2]),
                                            _mm256_set1_ps(t.y)));
    _mm256_store_ps(boxes[2], _mm256_add_ps(DirectLaneDot3(r.basisX.z, r.basisY.z, r.basisZ.z, values[0], values[1],
                                                           values[2]),
                                            _mm256_set1_ps(t.z)));
    // Half extents are lengths, so they are rotated but not translated.
    _mm256_store_ps(boxes[3],
                    DirectLaneAbsoluteDot3(r.basisX.x, r.basisY.x, r.basisZ.x, values[3], values[4], values[5]));
    _mm256_store_ps(boxes[4],
                    DirectLaneAbsoluteDot3(r.basisX.y, r.basisY.y, r.basisZ.y, values[3], values[4], values[5]));
    _mm256_store_ps(boxes[5],
                    DirectLaneAbsoluteDot3(r.basisX.z, r.basisY.z, r.basisZ.z, values[3], values[4], values[5]));
    for (std::size_t i = 0; i < EllipsoidPacketWidth; ++i) {
        const Plan::Lane& lane = planLanes[i];
        // Lane i belongs to node i + 1 because the root occupies node 0.
        lanes[i] = {lane.tree, lane.surface, Placed(plan.NodeData()[i + 1], rootLocation),
                    {{boxes[0][i], boxes[1][i], boxes[2][i]}, {boxes[3][i], boxes[4][i], boxes[5][i]}},
                    lane.temporalSlotOrdinal};
    }
    return EllipsoidPacketWidth;
}

}  // namespace optimized_cpu_static_group_ellipsoid_packet_lanes_detail

// Ordinals are given on the way down and lanes are added on the way back up. A root with a surface
// and two such children has ordinals 0, 1 and 2, but its lanes come out as first child, second
// child, root. False means the tree does not fit a packet, and the lanes written so far must be
// ignored.
bool CollectEllipsoidPacketTraversalLanes(const GmIso4& parentIso, const CPlugTree& node,
                                          EllipsoidPacketTraversalLanes& lanes, std::size_t* laneCount,
                                          u32* ordinalCounter) noexcept
{
    // Taken before the box test, so a node without a world box still uses up a number, although
    // its children are not visited.
    const u32 ordinal = (*ordinalCounter)++;
    if (!node.HasWorldBox()) {
        return true;
    }
    GmIso4 localIso;
    node.ComposeCollisionIso(parentIso, localIso);
    const u32 childCount = node.GetChildCount();
    for (u32 i = 0; i < childCount; ++i) {
        const CPlugTree* child = node.GetChild(i);
        // A null child is skipped without using an ordinal.
        if (child != nullptr && !CollectEllipsoidPacketTraversalLanes(localIso, *child, lanes, laneCount, ordinalCounter)) {
            return false;
        }
    }
    const CPlugSurface* surface = CPlugSurface::Of(node.Surface());
    if (surface == nullptr) {
        return true;
    }
    // One unsuitable surface, or a ninth suitable one, fails the whole walk; leaving it out would
    // silently lose its contacts.
    if (!GmSurf::IsExactly<GmSurfEllipsoid>(surface->Geometry()) || surface->UsesSphereContactBuffer() == 0
        || *laneCount >= EllipsoidPacketWidth) {
        return false;
    }
    GmBoxAligned bounds;
    node.GetTransformedCollisionBox(parentIso, bounds);
    lanes[(*laneCount)++] = {&node, surface, localIso, bounds, ordinal};
    return true;
}

// Replays the compiled operations in order. A compose step must come before the steps that read
// its location, both child nodes and lanes, because they take it straight from the array.
std::size_t CollectCompiledPlanTraversalLanes(const GmIso4& rootIso, const OptimizedCpuMovingEllipsoidPacketPlan& plan,
                                              EllipsoidPacketTraversalLanes& lanes) noexcept
{
    namespace d = optimized_cpu_static_group_ellipsoid_packet_lanes_detail;
    using Plan = OptimizedCpuMovingEllipsoidPacketPlan;
    GmIso4 locations[Plan::MaxNodeCount];
    // Returns a reference to the root placement or to an already composed entry, so no transform
    // is copied on lookup.
    const auto parentLocation = [&](const Plan::Node& node) -> const GmIso4& {
        return node.parentNodeIndex == Plan::NoParent ? rootIso : locations[node.parentNodeIndex];
    };
    std::size_t count = 0;
    for (std::size_t k = 0; k < plan.OperationCount(); ++k) {
        const Plan::Operation& operation = plan.OperationData()[k];
        if (operation.kind == Plan::OperationKind::ComposeNode) {
            const Plan::Node& node = plan.NodeData()[operation.index];
            locations[operation.index] = d::Placed(node, parentLocation(node));
            continue;
        }
        const Plan::Lane& lane = plan.LaneData()[operation.index];
        // The box needs the location above the lane's node, whereas the lane itself stores the
        // node's composed location.
        const GmIso4& parent = parentLocation(plan.NodeData()[lane.nodeIndex]);
        lanes[count++] = {lane.tree, lane.surface, locations[lane.nodeIndex], d::TransformedBox(*lane.tree, parent),
                          lane.temporalSlotOrdinal};
    }
    return count;
}

// The vector path needs a full packet, bounded arithmetic and processor support; otherwise the
// scalar loop produces the lanes one at a time. The vector path may still return 0 when a box
// value is out of range.
std::size_t CollectDirectLaneStarTraversalLanes(const GmIso4& rootIso, const OptimizedCpuMovingEllipsoidPacketPlan& plan,
                                                bool bounded, EllipsoidPacketTraversalLanes& lanes) noexcept
{
    namespace d = optimized_cpu_static_group_ellipsoid_packet_lanes_detail;
    const GmIso4 rootLocation = d::DirectStarRootLocation(rootIso, plan);
    const std::size_t laneCount = plan.LaneCount();
    if (bounded && laneCount == EllipsoidPacketWidth && OptimizedCpuEllipsoidMeshPacketAvailable()) {
        return d::CollectDirectLaneStarTraversalLanesAvx2(rootLocation, plan, lanes);
    }
    for (std::size_t i = 0; i < laneCount; ++i) {
        const OptimizedCpuMovingEllipsoidPacketPlan::Lane& lane = plan.LaneData()[i];
        lanes[i] = {lane.tree, lane.surface, d::Placed(plan.NodeData()[i + 1], rootLocation),
                    d::TransformedBox(*lane.tree, rootLocation), lane.temporalSlotOrdinal};
    }
    return laneCount;
}

// Writes one lane's column across the packet's arrays, turning the basis vectors into matrix rows:
// worldXy receives basisY.x, the share of the ellipsoid's y axis in world x.
void PopulateCertifiedPacketLane(OptimizedCpuPreparedEllipsoidMeshPacket& packet, std::size_t lane,
                                 const GmIso4& ellipsoidWorld, const GmSurfEllipsoid& ellipsoid,
                                 CGmCollisionBuffer* buffer) noexcept
{
    const GmMat3& r = ellipsoidWorld.rotation;
    packet.worldXx.values[lane] = r.basisX.x;
    packet.worldXy.values[lane] = r.basisY.x;
    packet.worldXz.values[lane] = r.basisZ.x;
    packet.worldYx.values[lane] = r.basisX.y;
    packet.worldYy.values[lane] = r.basisY.y;
    packet.worldYz.values[lane] = r.basisZ.y;
    packet.worldZx.values[lane] = r.basisX.z;
    packet.worldZy.values[lane] = r.basisY.z;
    packet.worldZz.values[lane] = r.basisZ.z;
    packet.worldTx.values[lane] = ellipsoidWorld.translation.x;
    packet.worldTy.values[lane] = ellipsoidWorld.translation.y;
    packet.worldTz.values[lane] = ellipsoidWorld.translation.z;
    const GmVec3& radii = ellipsoid.radii;
    packet.radiiX.values[lane] = radii.x;
    packet.radiiY.values[lane] = radii.y;
    packet.radiiZ.values[lane] = radii.z;
    // Stored once while the packet is filled, so the divisions are not repeated for each static
    // record. A zero radius would yield infinity here.
    packet.inverseRadiiX.values[lane] = 1.0f / radii.x;
    packet.inverseRadiiY.values[lane] = 1.0f / radii.y;
    packet.inverseRadiiZ.values[lane] = 1.0f / radii.z;
    packet.materials[lane] = ellipsoid.material;
    // Only the pointer is kept, so the buffer must outlive the queries made with this packet.
    packet.buffers[lane] = buffer;
}

// Stamps contacts from firstNew to the end. The caller has to read firstNew before the query; when
// nothing was added the loop does not run.
void CompletePacketCollisionMaterials(CGmCollisionBuffer& buffer, u32 firstNew, const CPlugSurface& movingSurface,
                                      const CPlugSurface& staticSurface)
{
    const u32 count = buffer.GetCurrentCount();
    for (u32 i = firstNew; i < count; ++i) {
        StampSurfaceMaterials(movingSurface, staticSurface, buffer.GetCollision(i));
    }
}

// Hands out the boxes of the vector path alone, so it refuses whatever would send the collector to
// its scalar loop. The boxes array must have room for eight, and it is not written when the result
// is false.
bool OptimizedCpuCollectDirectLaneStarBoundsForDifferential(const GmIso4& rootIso,
                                                            const OptimizedCpuMovingEllipsoidPacketPlan* plan,
                                                            bool bounded, GmBoxAligned* boxes) noexcept
{
    // The null test on the plan comes before its first use, and the order of these conditions
    // preserves that.
    if (boxes == nullptr || !bounded || plan == nullptr || !plan->IsDirectLaneStar()
        || plan->LaneCount() != EllipsoidPacketWidth || !OptimizedCpuEllipsoidMeshPacketAvailable()) {
        return false;
    }
    EllipsoidPacketTraversalLanes lanes;
    // A result of 0 is still possible here, when a lane's box holds a value outside the bounded
    // range.
    if (CollectDirectLaneStarTraversalLanes(rootIso, *plan, true, lanes) != EllipsoidPacketWidth) {
        return false;
    }
    for (std::size_t i = 0; i < EllipsoidPacketWidth; ++i) {
        boxes[i] = lanes[i].bounds;
    }
    return true;
}
