#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticUniformGrid.h"

#include <cstddef>
#include <vector>

// A bounding-volume hierarchy over fixed boxes tagged with the caller's
// source index. Answers come sorted by source index, so callers visit them
// in the order of the flattened-tree walk they replace, whatever the tree's
// shape. Queries reuse scratch storage: one thread at a time.
class OptimizedCpuStaticBvh {
public:
    struct Entry {
        u32 sourceIndex = 0;
        GmBoxAligned bounds;
    };

    static constexpr u32 BinCount = 32;
    static constexpr u32 LeafPrimitiveCount = 4;
    static constexpr u32 MaximumBuildDepth = 64;

    // Rebuilds from scratch; false leaves the hierarchy empty. Source indices
    // must be below sourceCount and strictly increasing.
    bool TryBuild(const std::vector<Entry>& entries, std::size_t sourceCount) noexcept;
    void Clear() noexcept;
    bool IsAvailable() const noexcept { return !nodes_.empty(); }

    // True with the ascending source indices of the overlapping boxes
    // (possibly none); the span lives until the next CandidateSpanFor,
    // TryBuild or Clear. False, result untouched, sends the caller to its
    // own walk.
    bool CandidateSpanFor(const GmBoxAligned& query, OptimizedCpuStaticUniformGrid::CandidateSpan* result) const noexcept;

private:
    struct Primitive {
        u32 sourceIndex = 0;
        GmBoxAligned bounds;
    };

    struct Node {
        GmBoxAligned bounds;
        u32 left = 0;
        u32 right = 0;
        u32 begin = 0;
        // 0 for an interior node.
        u32 count = 0;
    };

    friend struct OptimizedCpuStaticBvhBuilder;

    std::vector<Primitive> primitives_;
    std::vector<Node> nodes_;
    mutable std::vector<u32> candidateIndices_;
    mutable std::vector<u32> traversalStack_;
};
