#pragma once

#include "engine/core/Types.h"
#include "engine/core/containers/CFastBuffer.h"

#include <memory>
#include <vector>

struct SPlugTreeOptimGroup;

// Owns the groups made during one optimisation walk.
class PlugTreeOptimizationBatch {
public:
    explicit PlugTreeOptimizationBatch(u32 expectedGroupCount);
    ~PlugTreeOptimizationBatch();
    PlugTreeOptimizationBatch(const PlugTreeOptimizationBatch&) = delete;
    PlugTreeOptimizationBatch& operator=(const PlugTreeOptimizationBatch&) = delete;
    PlugTreeOptimizationBatch(PlugTreeOptimizationBatch&&) = delete;
    PlugTreeOptimizationBatch& operator=(PlugTreeOptimizationBatch&&) = delete;

    // A new default group, kept here and listed in groups.
    SPlugTreeOptimGroup& CreateGroup(CFastBuffer<SPlugTreeOptimGroup*>& groups);

private:
    std::vector<std::unique_ptr<SPlugTreeOptimGroup>> groups_;
};
