#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/BranchControls.h"
#include "simulation/search_arithmetic/MutationDraws.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

// A candidate of the compact path, where every modifier steers at random:
// its own value for each compact input (the window's analog steering
// events inside some modifier's window). Each pass seeds its engine from
// its seed, the candidate id and its place in the pipeline and draws a new
// value for every compact input inside its own window, in input order, as
// the CPU's random steering does over the same list.
namespace vantorel::simulation::gpu_kernels {

// Whether a window input gets a value of each candidate's own: an analog
// steering event inside the window of some modifier (inclusive).
VANTOREL_HOST_DEVICE inline bool IsCompactSteeringInput(const CudaSearchInputEvent& event,
                                                        const CudaSearchModifierConfiguration* modifiers,
                                                        u32 modifierCount)
{
    if (SearchEventAction(event) != ReplayControlInputAction::Steer || event.valueKind != SearchAnalogValueKind) {
        return false;
    }
    for (u32 pass = 0; pass < modifierCount; ++pass) {
        const CudaSearchWindow& window = modifiers[pass].window;
        if (event.timeMs >= window.minimumTimeMs && event.timeMs <= window.maximumTimeMs) {
            return true;
        }
    }
    return false;
}

// Writes one value per compact input; modifier windows and window input
// times are relative to the mutable boundary. Returns how many values
// differ from the window's own: 0 means the candidate is the baseline.
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE inline u32 GenerateCompactSteering(const CudaSearchInputEvent* windowInputs,
                                                        const u32* compactIndices, u32 compactCount,
                                                        const CudaSearchModifierConfiguration* modifiers,
                                                        u32 modifierCount, u64 candidateId, s32* values)
{
    for (u32 c = 0; c < compactCount; ++c) {
        values[c] = windowInputs[compactIndices[c]].value;
    }
    for (u32 pass = 0; pass < modifierCount; ++pass) {
        const CudaSearchWindow& window = modifiers[pass].window;
        MutationTwister engine = SeedMutationTwister(window.seed, candidateId, pass);
        for (u32 c = 0; c < compactCount; ++c) {
            const s64 time = windowInputs[compactIndices[c]].timeMs;
            if (time >= window.minimumTimeMs && time <= window.maximumTimeMs) {
                values[c] = DrawNewSteeringValue(engine, values[c]);
            }
        }
    }
    u32 changed = 0;
    for (u32 c = 0; c < compactCount; ++c) {
        changed += values[c] != windowInputs[compactIndices[c]].value ? 1u : 0u;
    }
    return changed;
}

}  // namespace vantorel::simulation::gpu_kernels
