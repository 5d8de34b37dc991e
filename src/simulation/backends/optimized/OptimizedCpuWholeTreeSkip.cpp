/*
 * Decides whether a moving tree can skip a whole static group because none of its boxes meets a
 * surface there. The entry function first checks the floating-point state and the arithmetic
 * bounds, then tests the root's box as a cheap way out, and only then has CheckSubtree confirm the
 * answer node by node. Every doubt ends in false, which leaves the ordinary walk to run.
 */
#include "simulation/backends/optimized/OptimizedCpuWholeTreeSkip.h"

#include "engine/core/math/GmBoxAligned.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"
#include "simulation/optimized_cpu/OptimizedCpuBoundedBroadPhase.h"
#include "simulation/optimized_cpu/OptimizedCpuDetectionDeclines.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformGroup.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace optimized_cpu_whole_tree_skip_detail {

using vantorel::simulation::CountOptimizedCpuDetectionDecline;
using vantorel::simulation::OptimizedCpuDetectionDecline;

// The sticky precision bit of MXCSR: once raised, it stays up until software clears it.
inline constexpr u32 InexactFlag = 0x20u;

// Clear lets the search go on; either of the others ends it at once. Unbounded means that no
// answer was reached, not that a box overlaps.
enum class NodeVerdict : u8 { Clear, Touches, Unbounded };

// The walk's boxes: each node with a world box and a surface, transformed by
// the iso its parent hands down. A node transform is composed only from
// bounded operands, so nothing here can underflow or overflow.
NodeVerdict CheckSubtree(const CPlugTree& node, const GmIso4& parentIso,
                         const OptimizedCpuStaticSurfaceTransformGroup& group)
{
    // Drops the children as well as the node itself.
    if (!node.HasWorldBox()) {
        return NodeVerdict::Clear;
    }
    const u32 childCount = node.GetChildCount();
    if (childCount != 0) {
        GmIso4 localIso;
        node.ComposeCollisionIso(parentIso, localIso);
        // Tested before the iso reaches any child, since every box and transform below is computed
        // from it.
        if (!optimized_cpu_bounded_broad_phase::IsBoundedIso(localIso)) {
            return NodeVerdict::Unbounded;
        }
        for (u32 i = 0; i < childCount; ++i) {
            const CPlugTree* child = node.GetChild(i);
            if (child == nullptr) {
                continue;
            }
            const NodeVerdict verdict = CheckSubtree(*child, localIso, group);
            if (verdict != NodeVerdict::Clear) {
                return verdict;
            }
        }
    }
    // Only the node's own box is left out here; its children have already been checked above.
    if (CPlugSurface::Of(node.Surface()) == nullptr) {
        return NodeVerdict::Clear;
    }
    GmBoxAligned box;
    // Takes the parent's iso, not localIso, which is meant for the children.
    node.GetTransformedCollisionBox(parentIso, box);
    return group.WholeTreeBoundsOverlapAnySurface(box) ? NodeVerdict::Touches : NodeVerdict::Clear;
}

}  // namespace optimized_cpu_whole_tree_skip_detail

bool TrySkipWholeTreeBoundsEmpty(const GmIso4& location, const CPlugTree& movingTree,
                                 const OptimizedCpuStaticSurfaceTransformGroup& group)
{
    namespace d = optimized_cpu_whole_tree_skip_detail;
    using vantorel::simulation::OptimizedCpuDetectionDecline;
#if defined(__SSE2__)
    const u32 csr = _mm_getcsr();
    if ((csr & vantorel::simulation::MxcsrControlMask) != vantorel::simulation::DeterministicMxcsrControl) {
        d::CountOptimizedCpuDetectionDecline(OptimizedCpuDetectionDecline::WholePassControlState);
        return false;
    }
    // Rounding in the tests below could raise this flag and leave a trace that the skipped walk
    // would not have left. With the flag already up, as in 0x1FA0 but not in 0x1F80, rounding
    // changes nothing.
    if ((csr & d::InexactFlag) == 0) {
        d::CountOptimizedCpuDetectionDecline(OptimizedCpuDetectionDecline::WholePassInexactClear);
        return false;
    }
#else
    d::CountOptimizedCpuDetectionDecline(OptimizedCpuDetectionDecline::WholePassControlState);
    return false;
#endif
    if (!group.BroadPhaseArithmeticIsBoundedFor(&movingTree, location)) {
        d::CountOptimizedCpuDetectionDecline(OptimizedCpuDetectionDecline::WholePassUnboundedArithmetic);
        return false;
    }
    GmBoxAligned rootBox;
    movingTree.GetTransformedCollisionBox(location, rootBox);
    // An overlap is an ordinary answer, so it is not counted as a decline; the same goes for a
    // Touches verdict below.
    if (group.WholeTreeBoundsOverlapAnySurface(rootBox)) {
        return false;
    }
    const d::NodeVerdict verdict = d::CheckSubtree(movingTree, location, group);
    if (verdict == d::NodeVerdict::Unbounded) {
        d::CountOptimizedCpuDetectionDecline(OptimizedCpuDetectionDecline::WholePassUnboundedArithmetic);
    }
    return verdict == d::NodeVerdict::Clear;
}
