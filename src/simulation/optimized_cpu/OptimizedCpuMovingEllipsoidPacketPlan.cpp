/*
 * Flattens a moving collision tree into fixed arrays of nodes, lanes and operations that can be
 * replayed in order. TryBuild fills a local candidate through the recursive AppendTree, classifies
 * its layout with ComputeIsDirectLaneStar, and copies it over this object only on success. The
 * plan keeps raw pointers into the tree, so it is usable only while those trees and surfaces live.
 */
#include "simulation/optimized_cpu/OptimizedCpuMovingEllipsoidPacketPlan.h"

#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/rendering/tree/CPlugTree.h"

#include <cmath>

namespace optimized_cpu_moving_ellipsoid_packet_plan_detail {

bool IsUsableRadius(float radius)
{
    return radius > 0.0f && std::isfinite(radius);
}

}  // namespace optimized_cpu_moving_ellipsoid_packet_plan_detail

bool OptimizedCpuMovingEllipsoidPacketPlan::TryBuild(const CPlugTree& root) noexcept
{
    OptimizedCpuMovingEllipsoidPacketPlan candidate;
    candidate.sourceRoot_ = &root;
    u32 visitCounter = 0;
    const AppendResult result = candidate.AppendTree(root, NoParent, &visitCounter);
    if (result != AppendResult::Appended || candidate.laneCount_ < 2) {
        // Clear must come first, since it also resets packetRuledOutRoot_. A complete walk that
        // found fewer than two lanes lands here too and marks the root as ruled out.
        Clear();
        if (result != AppendResult::PlanDeclines) {
            packetRuledOutRoot_ = &root;
        }
        return false;
    }
    candidate.directLaneStar_ = candidate.ComputeIsDirectLaneStar();
    *this = candidate;
    return true;
}

void OptimizedCpuMovingEllipsoidPacketPlan::Clear() noexcept
{
    sourceRoot_ = nullptr;
    packetRuledOutRoot_ = nullptr;
    // Zeroing the counts is enough: old array entries remain but lie beyond them.
    nodeCount_ = 0;
    laneCount_ = 0;
    operationCount_ = 0;
    directLaneStar_ = false;
}

// The walk matches the packet's lane walk node for node, so NoPacket is
// that walk's decline too. PlanDeclines is the plan's own limit (size,
// radii, a null child that the lane walk skips): the lane walk may still
// find a packet.
OptimizedCpuMovingEllipsoidPacketPlan::AppendResult OptimizedCpuMovingEllipsoidPacketPlan::AppendTree(
    const CPlugTree& tree, u8 parentNodeIndex, u32* visitCounter) noexcept
{
    using optimized_cpu_moving_ellipsoid_packet_plan_detail::IsUsableRadius;
    // Every visited tree takes an ordinal, as in the detection's own walk.
    const u32 ordinal = (*visitCounter)++;
    // The whole subtree is skipped, so this tree has used an ordinal but its descendants take
    // none.
    if (!tree.HasWorldBox()) {
        return AppendResult::Appended;
    }
    if (nodeCount_ >= MaxNodeCount || operationCount_ >= MaxOperationCount) {
        return AppendResult::PlanDeclines;
    }
    const u8 nodeIndex = static_cast<u8>(nodeCount_++);
    nodes_[nodeIndex] = Node{&tree, parentNodeIndex, tree.HasLocalTransform()};
    operations_[operationCount_++] = Operation{OperationKind::ComposeNode, nodeIndex};

    const u32 childCount = tree.GetChildCount();
    for (u32 i = 0; i < childCount; ++i) {
        const CPlugTree* child = tree.GetChild(i);
        if (child == nullptr) {
            return AppendResult::PlanDeclines;
        }
        if (const AppendResult result = AppendTree(*child, nodeIndex, visitCounter); result != AppendResult::Appended) {
            return result;
        }
    }

    // The surface is handled after the children, so lanes are in post-order while ordinals are
    // pre-order. An ellipsoid root with two childless ellipsoid children gets lane 2 and ordinal
    // 0; the children get lanes 0 and 1, ordinals 1 and 2.
    const CPlugSurface* surface = CPlugSurface::Of(tree.Surface());
    if (surface == nullptr) {
        return AppendResult::Appended;
    }
    const GmSurf* geometry = surface->Geometry();
    if (!GmSurf::IsExactly<GmSurfEllipsoid>(geometry) || surface->UsesSphereContactBuffer() == 0
        || laneCount_ >= MaxLaneCount) {
        return AppendResult::NoPacket;
    }
    if (operationCount_ >= MaxOperationCount) {
        return AppendResult::PlanDeclines;
    }
    const GmVec3& radii = static_cast<const GmSurfEllipsoid*>(geometry)->radii;
    if (!IsUsableRadius(radii.x) || !IsUsableRadius(radii.y) || !IsUsableRadius(radii.z)) {
        return AppendResult::PlanDeclines;
    }
    const u8 laneIndex = static_cast<u8>(laneCount_++);
    lanes_[laneIndex] = Lane{&tree, surface, nodeIndex, ordinal};
    operations_[operationCount_++] = Operation{OperationKind::EmitLane, laneIndex};
    return AppendResult::Appended;
}

bool OptimizedCpuMovingEllipsoidPacketPlan::ComputeIsDirectLaneStar() const noexcept
{
    // Beyond the root's compose, each lane brings one node and two operations: three lanes need
    // four nodes and seven operations.
    if (sourceRoot_ == nullptr || laneCount_ < 2 || nodeCount_ != laneCount_ + 1
        || operationCount_ != 2 * laneCount_ + 1) {
        return false;
    }
    if (nodes_[0].tree != sourceRoot_ || nodes_[0].parentNodeIndex != NoParent
        || operations_[0].kind != OperationKind::ComposeNode || operations_[0].index != 0) {
        return false;
    }
    // The counts alone would also admit a chain of root, child and grandchild, so each step is
    // checked. For i = 1, operations 3 and 4 must compose node 2 and emit lane 1.
    for (std::size_t i = 0; i < laneCount_; ++i) {
        const Node& node = nodes_[i + 1];
        const Lane& lane = lanes_[i];
        const Operation& compose = operations_[2 * i + 1];
        const Operation& emit = operations_[2 * i + 2];
        if (node.parentNodeIndex != 0 || lane.nodeIndex != i + 1 || lane.tree != node.tree
            || compose.kind != OperationKind::ComposeNode || compose.index != i + 1
            || emit.kind != OperationKind::EmitLane || emit.index != i) {
            return false;
        }
    }
    return true;
}
