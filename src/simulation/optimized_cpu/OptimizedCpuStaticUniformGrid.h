#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"

#include <cstddef>
#include <vector>

// A loose multi-level grid over fixed boxes. For a query box it names, from
// the one cell holding the query's centre, every box the single-precision
// overlap test could accept, in ascending source order; when it cannot give
// that guarantee it says so and the caller walks its own tree.
class OptimizedCpuStaticUniformGrid {
public:
    struct Entry {
        u32 sourceIndex = 0;
        GmBoxAligned bounds;
    };

    // Borrowed candidate list; valid until its owner is rebuilt, cleared or
    // destroyed. data is null whenever size is 0.
    struct CandidateSpan {
        const u32* data = nullptr;
        std::size_t size = 0;
    };

    static constexpr std::size_t LooseLevelCount = 6;

    // Rebuilds from scratch; false leaves the grid empty. Source indices must
    // be below sourceCount and strictly increasing; maximumCellCount bounds
    // the cells of every level.
    bool TryBuild(const std::vector<Entry>& entries, std::size_t sourceCount, u32 maximumCellCount) noexcept;
    void Clear() noexcept;
    bool IsBuilt() const noexcept { return !looseLevels_.empty(); }

    // True with the posting list of one cell (possibly empty); false, with
    // result untouched, when the caller must use its authoritative walk.
    bool DirectCandidateSpan(const GmBoxAligned& query, CandidateSpan* result) const noexcept;

private:
    struct LooseLevel {
        double cellSize = 0.0;
        double inverseCellSize = 0.0;
        u32 dimensionX = 1;
        u32 dimensionY = 1;
        u32 dimensionZ = 1;
        std::vector<u32> offsets;
        std::vector<u32> entries;
    };

    double originX_ = 0.0;
    double originY_ = 0.0;
    double originZ_ = 0.0;
    std::vector<LooseLevel> looseLevels_;
};
