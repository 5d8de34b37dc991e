/*
 * Collides the ellipsoids of one moving tree with a group of static surfaces, using one packet
 * lane per ellipsoid. It first gathers the lanes, fetches candidate records and prepares the
 * packet, and each refusal happens in that stage, before a contact is written. It then visits the
 * candidate records in ascending order, builds a mask of the lanes whose boxes overlap, and
 * collides those lanes together or one by one. A certified packet of eight lanes shares one
 * candidate list fetched with the root's box, while other packets merge one list per lane. Buffers
 * that received contacts are queued at the very end.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticGroupEllipsoidPacket.h"

#include "engine/physics/collision/SHmsSphereBufferContact.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/SPlugSurfaceLocatedPair.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacket.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineSurfacePairCollision.h"
#include "simulation/optimized_cpu/OptimizedCpuMovingEllipsoidPacketPlan.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBounds.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticGroupEllipsoidPacketLanes.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformGroup.h"

#include <xmmintrin.h>

namespace optimized_cpu_static_group_ellipsoid_packet_detail {

using Group = OptimizedCpuStaticSurfaceTransformGroup;
using Plan = OptimizedCpuMovingEllipsoidPacketPlan;
using Record = Group::Record;

// Two lanes of one tree may share one remembered candidate list, and the
// second fetch would then refill the list the first lane's span points at.
bool TwoLanesShareATree(const EllipsoidPacketTraversalLanes& lanes, std::size_t laneCount)
{
    // Compares each pair once, at most 28 comparisons for eight lanes.
    for (std::size_t i = 0; i < laneCount; ++i) {
        for (std::size_t j = i + 1; j < laneCount; ++j) {
            if (lanes[i].tree == lanes[j].tree) {
                return true;
            }
        }
    }
    return false;
}

// Picks the collector that suits the plan, or walks the tree when there is none. A result of 0
// means the lanes cannot be used, and the caller's minimum of two turns it into a refusal.
std::size_t CollectLanes(const GmIso4& rootIso, const CPlugTree& rootTree, const Plan* plan, bool directLaneStar,
                         bool bounded, EllipsoidPacketTraversalLanes& lanes)
{
    if (plan != nullptr) {
        return directLaneStar ? CollectDirectLaneStarTraversalLanes(rootIso, *plan, bounded, lanes)
                              : CollectCompiledPlanTraversalLanes(rootIso, *plan, lanes);
    }
    std::size_t laneCount = 0;
    u32 ordinal = 0;
    if (!CollectEllipsoidPacketTraversalLanes(rootIso, rootTree, lanes, &laneCount, &ordinal)) {
        // The walk may have filled some lanes before failing; returning 0 discards them.
        return 0;
    }
    return laneCount;
}

// Each lane's own candidate span, walked in step: the next record is the
// smallest head, and only the lanes at that head test it.
struct LaneSpans {
    Group::TemporalCandidateSpan spans[EllipsoidPacketWidth];
    // Position of each lane's next unread candidate. Next leaves it alone; the caller advances it.
    std::size_t heads[EllipsoidPacketWidth] = {};
    std::size_t laneCount = 0;

    // Finds the smallest unread record index, which works because each span is ascending. With
    // lane 0 holding 3, 7 and lane 1 holding 3, 5, successive calls give 3 for both lanes, then 5
    // for lane 1 and 7 for lane 0. False means that all spans are used up.
    bool Next(u32* recordIndex) const
    {
        bool found = false;
        for (std::size_t i = 0; i < laneCount; ++i) {
            // The found test comes before the comparison, so the output is not read until this
            // call has written it.
            if (heads[i] < spans[i].size && (!found || spans[i].data[heads[i]] < *recordIndex)) {
                *recordIndex = spans[i].data[heads[i]];
                found = true;
            }
        }
        return found;
    }
};

}  // namespace optimized_cpu_static_group_ellipsoid_packet_detail

bool DetectEllipsoidPacketAgainstStaticGroup(CHmsCollisionManager::SZone& zone, const GmIso4& rootIso,
                                             const CPlugTree& rootTree,
                                             const OptimizedCpuMovingEllipsoidPacketPlan* plan,
                                             const OptimizedCpuStaticSurfaceTransformGroup& group)
{
    namespace d = optimized_cpu_static_group_ellipsoid_packet_detail;
    using vantorel::simulation::OptimizedCpuStaticBoundsOverlap;
    if (!OptimizedCpuEllipsoidMeshPacketAvailable()) {
        return false;
    }
    const bool directLaneStar = plan != nullptr && plan->IsDirectLaneStar();
    const bool fullPlan = directLaneStar && plan->LaneCount() == EllipsoidPacketWidth;
    const bool bounded = fullPlan && group.BroadPhaseArithmeticIsBoundedFor(&rootTree, rootIso);
    // A full star whose arithmetic is not bounded is refused outright, not sent down the slower
    // lane path.
    if (fullPlan && !bounded) {
        return false;
    }
    EllipsoidPacketTraversalLanes lanes;
    const std::size_t laneCount = d::CollectLanes(rootIso, rootTree, plan, directLaneStar, bounded, lanes);
    if (laneCount < 2) {
        return false;
    }
    // Eight lanes from a star have already passed the bounded test above, so certified implies
    // bounded.
    const bool certified = directLaneStar && laneCount == EllipsoidPacketWidth;

    OptimizedCpuStaticSurfaceTransformGroup::TemporalCandidateSpan sharedSpan;
    d::LaneSpans laneSpans;
    laneSpans.laneCount = laneCount;
    if (certified) {
        // The root carries no surface, so ordinal 0 is no lane's, and its
        // box holds every lane's.
        GmBoxAligned packetBox;
        rootTree.GetTransformedCollisionBox(rootIso, packetBox);
        if (!group.TemporalCandidateSpanFor(&rootTree, 0, packetBox, &sharedSpan)) {
            return false;
        }
    } else {
        // This has to precede the fetches, since all the spans must stay readable together through
        // the merge below.
        if (d::TwoLanesShareATree(lanes, laneCount)) {
            return false;
        }
        for (std::size_t i = 0; i < laneCount; ++i) {
            if (!group.TemporalCandidateSpanFor(lanes[i].tree, lanes[i].temporalSlotOrdinal, lanes[i].bounds,
                                                &laneSpans.spans[i])) {
                return false;
            }
        }
    }

    SHmsSphereBufferContact* sphereContacts[EllipsoidPacketWidth];
    // Declared outside the loop because packetLanes keeps pointers into it until the packet is
    // prepared.
    LocatedGmSurf located[EllipsoidPacketWidth];
    OptimizedCpuEllipsoidMeshPacketLane packetLanes[EllipsoidPacketWidth];
    vantorel::simulation::OptimizedCpuStaticBoundsPacket8 packedBoxes;
    OptimizedCpuPreparedEllipsoidMeshPacket packet;
    for (std::size_t i = 0; i < laneCount; ++i) {
        const EllipsoidPacketTraversalLane& lane = lanes[i];
        if (!certified && lane.surface->UsesSphereContactBuffer() == 0) {
            return false;
        }
        // The zone keys its buffers by node; it never changes the node.
        sphereContacts[i] = &zone.EnsureTreeSphereContact(const_cast<CPlugTree*>(lane.tree));
        located[i] = {lane.surface->Geometry(), &lane.location, true};
        if (certified) {
            packedBoxes.SetLane(static_cast<u32>(i), lane.bounds);
            PopulateCertifiedPacketLane(packet, i, lane.location,
                                        static_cast<const GmSurfEllipsoid&>(*lane.surface->Geometry()),
                                        sphereContacts[i]);
        } else {
            packetLanes[i] = {&located[i], sphereContacts[i]};
        }
    }
    // Two lanes give 0x3 and eight give 0xFF.
    const u32 allLanes = (1u << laneCount) - 1u;
    if (certified) {
        packet.laneCount = EllipsoidPacketWidth;
        packet.preparedMask = allLanes;
    } else if (!PrepareOptimizedCpuEllipsoidMeshPacket(packetLanes, laneCount, allLanes, &packet)) {
        return false;
    }

    // From here on the static part is done here. The packed test runs every
    // lane and axis: only where that can raise nothing but inexact, and
    // inexact is already raised.
    const bool useSimdBounds = certified && (_mm_getcsr() & 0x20u) != 0 && bounded;
    const d::Record* records = group.RecordData();
    u32 collided = 0;
    std::size_t sharedHead = 0;
    for (;;) {
        u32 recordIndex = 0;
        u32 mask = 0;
        if (certified) {
            if (sharedHead == sharedSpan.size) {
                break;
            }
            recordIndex = sharedSpan.data[sharedHead++];
            const GmBoxAligned& bounds = records[recordIndex].Bounds();
            if (useSimdBounds) {
                mask = vantorel::simulation::OptimizedCpuStaticBoundsOverlapPacket8(packedBoxes, bounds);
            } else {
                for (std::size_t i = 0; i < laneCount; ++i) {
                    // Bit i stands for lane i, so the overlap result must be 0 or 1; a larger
                    // value would spill into a neighbour's bit.
                    mask |= static_cast<u32>(OptimizedCpuStaticBoundsOverlap(lanes[i].bounds, bounds)) << i;
                }
            }
        } else {
            if (!laneSpans.Next(&recordIndex)) {
                break;
            }
            const GmBoxAligned& bounds = records[recordIndex].Bounds();
            for (std::size_t i = 0; i < laneCount; ++i) {
                const d::Group::TemporalCandidateSpan& span = laneSpans.spans[i];
                if (laneSpans.heads[i] < span.size && span.data[laneSpans.heads[i]] == recordIndex) {
                    // The head moves on even when the boxes turn out not to overlap; otherwise
                    // Next would return the same record forever.
                    ++laneSpans.heads[i];
                    mask |= static_cast<u32>(OptimizedCpuStaticBoundsOverlap(lanes[i].bounds, bounds)) << i;
                }
            }
        }
        if (mask == 0) {
            continue;
        }
        const d::Record& record = records[recordIndex];
        const d::Record::StaticSurface& target = record.SurfaceData();
        const OptimizedCpuStaticMeshTriangleSidecar* sidecar = group.TriangleSidecarAt(recordIndex);
        const OptimizedCpuCertifiedStaticMeshPacket* certifiedMesh = group.CertifiedMeshPacketAt(recordIndex);
        if (certifiedMesh != nullptr) {
            // Counts taken before the query mark where this record's contacts begin. If a buffer
            // goes from 5 to 7, contacts 5 and 6 get this record's materials and tag, and earlier
            // ones stay as they are.
            u32 firstNew[EllipsoidPacketWidth] = {};
            for (std::size_t i = 0; i < laneCount; ++i) {
                if ((mask >> i & 1u) != 0) {
                    firstNew[i] = sphereContacts[i]->GetCurrentCount();
                }
            }
            u32 hits = 0;
            // When the packet query returns false, control falls through to the lane-by-lane path
            // below, which handles the same mask.
            if (GmCollision_PreparedEllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithCertifiedStaticMesh(
                    packet, mask, *certifiedMesh, &hits)) {
                collided |= hits;
                for (std::size_t i = 0; i < laneCount; ++i) {
                    if ((hits >> i & 1u) != 0) {
                        // The packet query leaves the surface materials to be stamped here, for
                        // hit lanes alone, before the contacts are tagged.
                        CompletePacketCollisionMaterials(*sphereContacts[i], firstNew[i], *lanes[i].surface,
                                                         *target.surface);
                        zone.TagNewStaticCollisions(*sphereContacts[i], firstNew[i],
                                                    const_cast<CPlugTree*>(lanes[i].tree), record);
                    }
                }
                continue;
            }
        }
        for (std::size_t i = 0; i < laneCount; ++i) {
            if ((mask >> i & 1u) == 0) {
                continue;
            }
            // Read right before the lane's own collision call, so the tag covers just what that
            // call adds.
            const u32 firstNew = sphereContacts[i]->GetCurrentCount();
            const SPlugSurfaceLocatedPair pair(*lanes[i].surface, lanes[i].location, *target.surface, target.location);
            if (ComputePlugSurfaceCollisionInlineMathOptimizedCpuNativeBinary32WithStaticCache(
                    pair, group.InverseAt(recordIndex), sidecar, *sphereContacts[i])
                != 0) {
                zone.TagNewStaticCollisions(*sphereContacts[i], firstNew, const_cast<CPlugTree*>(lanes[i].tree),
                                            record);
                collided |= 1u << i;
            }
        }
    }
    // Queuing waits until all records are done and then follows lane order. Doing it inside the
    // loop would order the buffers by whichever record was hit first, and contacts are still being
    // added there.
    for (std::size_t i = 0; i < laneCount; ++i) {
        if ((collided >> i & 1u) != 0) {
            zone.AddSphereContactOnce(*sphereContacts[i]);
        }
    }
    // True means the static part is finished, even if nothing collided.
    return true;
}
