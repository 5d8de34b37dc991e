/*
 * Holds the settings of one tree optimisation: limits on merging, and the work asked for on the
 * merged result. It only stores and reports them; the optimisation code reads them through the
 * query methods. The defaults set no merge or box limit and ask for no extra work.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/rendering/tree/PlugVisualOptimizationMode.h"

#include <optional>

// What a tree optimisation may merge and what it does to the result.
struct SPlugTreeOptimCriteria {
    bool copyGroupProperties = false;
    // Empty means no limit, which differs from a limit of 0.
    std::optional<u32> mergedVertexLimit;
    std::optional<float> boxExtentLimit;
    bool markGroupedVisualDirty = false;
    bool selfWeld = false;
    bool providerOptimization = false;
    PlugVisualOptimizationMode providerOptimizationMode = PlugVisualOptimizationMode::Default;
    float selfWeldAngle = 0.0f;
    float selfWeldDistance = 0.0f;
    float selfWeldPrecision = 0.0f;
    float selfWeldTolerance = 0.0f;
    PlugVisualWeldOptions selfWeldOptions = PlugVisualWeldOptions::None;
    // A plain number with no empty state, so unlike the two limits above it has no query for
    // whether it applies.
    u32 standaloneVertexLimit = 0;

    bool CopiesGroupProperties() const { return copyGroupProperties; }
    bool EnforcesMergedVertexLimit() const { return mergedVertexLimit.has_value(); }
    bool EnforcesBoxExtentLimit() const { return boxExtentLimit.has_value(); }
    bool MarksGroupedVisualDirty() const { return markGroupedVisualDirty; }
    bool WantsSelfWeld() const { return selfWeld; }
    bool WantsProviderOptimization() const { return providerOptimization; }
    // True when at least one of the two steps is wanted, so callers can skip both with one test.
    bool NeedsProviderPostProcess() const { return selfWeld || providerOptimization; }
    // Gives 0 both for a missing limit and for a limit of 0, so ask EnforcesMergedVertexLimit
    // first; BoxExtentLimit works the same way.
    u32 MergedVertexLimit() const { return mergedVertexLimit.value_or(0); }
    float BoxExtentLimit() const { return boxExtentLimit.value_or(0.0f); }
    u32 StandaloneVertexLimit() const { return standaloneVertexLimit; }
    u32 ProviderOptimizeMode() const { return static_cast<u32>(providerOptimizationMode); }
    u32 SelfWeldFlags() const { return static_cast<u32>(selfWeldOptions); }
    float SelfWeldAngle() const { return selfWeldAngle; }
    float SelfWeldDistance() const { return selfWeldDistance; }
    float SelfWeldPrecision() const { return selfWeldPrecision; }
    float SelfWeldTolerance() const { return selfWeldTolerance; }
};
