#pragma once

#include "engine/core/Types.h"

#include <cstddef>

class CPlugSurface;
class CPlugTree;

// The walk over a moving collision tree that finds its ellipsoid surfaces,
// recorded once as nodes, lanes and an operation stream so the packet
// detection replays it without recursion or virtual calls. Only trees whose
// every collision surface is a valid ellipsoid, with two to eight of them,
// get a plan. Plain fixed storage: building and replaying never allocate.
class OptimizedCpuMovingEllipsoidPacketPlan {
public:
    static constexpr std::size_t MaxNodeCount = 32;
    static constexpr std::size_t MaxLaneCount = 8;
    static constexpr std::size_t MaxOperationCount = MaxNodeCount + MaxLaneCount;
    static constexpr u8 NoParent = 0xFF;

    struct Node {
        const CPlugTree* tree = nullptr;
        u8 parentNodeIndex = NoParent;
        // The tree had a local transform when the plan was built.
        bool usesLocalTransform = false;
    };

    struct Lane {
        const CPlugTree* tree = nullptr;
        const CPlugSurface* surface = nullptr;
        u8 nodeIndex = 0;
        // Pre-order visit index of the tree, collision-disabled trees
        // included, so it matches the recursive walk's slot ordinal.
        u32 temporalSlotOrdinal = 0;
    };

    enum class OperationKind : u8 {
        // Gives a node its world transform; its parent's is already composed.
        ComposeNode = 0,
        // Emits a lane; its node's transform is already composed.
        EmitLane = 1,
    };

    struct Operation {
        OperationKind kind = OperationKind::ComposeNode;
        // A node index for ComposeNode, a lane index for EmitLane.
        u8 index = 0;
    };

    // False, with the plan cleared, when the tree does not qualify.
    bool TryBuild(const CPlugTree& root) noexcept;
    void Clear() noexcept;
    bool IsFor(const CPlugTree* root) const noexcept { return root != nullptr && sourceRoot_ == root && laneCount_ >= 2; }
    // The last build declined this tree for a reason the packet's own lane
    // walk meets too (a surface other than a sphere-buffer ellipsoid, fewer
    // than two or more than eight lanes), so no packet can be had for it
    // while its topology, flags and surfaces stay as they were.
    bool RulesOutPacketFor(const CPlugTree* root) const noexcept
    {
        return root != nullptr && packetRuledOutRoot_ == root;
    }

    const Node* NodeData() const noexcept { return nodes_; }
    const Lane* LaneData() const noexcept { return lanes_; }
    const Operation* OperationData() const noexcept { return operations_; }
    std::size_t NodeCount() const noexcept { return nodeCount_; }
    std::size_t LaneCount() const noexcept { return laneCount_; }
    std::size_t OperationCount() const noexcept { return operationCount_; }
    // A root without a surface whose collision children are all childless
    // ellipsoid leaves, one lane each in child order: every lane can then be
    // transformed from the root's transform in one fixed-width step.
    bool IsDirectLaneStar() const noexcept { return directLaneStar_; }

private:
    enum class AppendResult : u8 { Appended, PlanDeclines, NoPacket };

    AppendResult AppendTree(const CPlugTree& tree, u8 parentNodeIndex, u32* visitCounter) noexcept;
    bool ComputeIsDirectLaneStar() const noexcept;

    const CPlugTree* sourceRoot_ = nullptr;
    const CPlugTree* packetRuledOutRoot_ = nullptr;
    Node nodes_[MaxNodeCount];
    Lane lanes_[MaxLaneCount];
    Operation operations_[MaxOperationCount];
    std::size_t nodeCount_ = 0;
    std::size_t laneCount_ = 0;
    std::size_t operationCount_ = 0;
    bool directLaneStar_ = false;
};
