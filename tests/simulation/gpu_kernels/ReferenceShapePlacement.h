#pragma once

#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/rendering/tree/CPlugTree.h"

#include <vector>

namespace gpu_kernels_test {

// What the engine's static walk computes for each shape of the tree, in
// the walk's order: children first, then the node.
struct ReferencePlacement {
    GmIso4 pose;
    GmBoxAligned box;
};

inline void WalkReference(const CPlugTree& tree, const GmIso4& parentIso, bool isRoot,
                          std::vector<ReferencePlacement>& out)
{
    GmIso4 pose;
    tree.ComposeCollisionIso(parentIso, pose);
    for (u32 i = 0; i < tree.GetChildCount(); ++i) {
        WalkReference(*tree.GetChild(i), pose, false, out);
    }
    if (!isRoot) {
        GmBoxAligned box;
        tree.GetTransformedCollisionBox(parentIso, box);
        out.push_back({pose, box});
    }
}

}  // namespace gpu_kernels_test
