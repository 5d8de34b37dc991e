#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/search_arithmetic/BoundedEventList.h"
#include "simulation/search_arithmetic/EventListMutators.h"
#include "simulation/search_arithmetic/MutationRecords.h"

// One candidate of the device's general path: the window inputs run through
// the modifier pipeline in list order, pass i drawing from the engine seeded
// with its seed, the candidate id and i, and the result normalised, as the
// CPU's pipeline builds the candidate of that iteration index.
namespace vantorel::simulation::gpu_kernels {

// A candidate's own memory: its inputs and two scratch arrays, each with
// room for `capacity` entries.
struct CandidateMutationBuffers {
    SearchInputEvent* inputs = nullptr;
    SearchInputEvent* scratch = nullptr;
    u32* indexScratch = nullptr;
    u32 capacity = 0;
};

struct CandidateMutationResult {
    // False when the candidate outgrew its capacity or a modifier's kind has
    // no device form; the inputs are then unusable.
    bool built = false;
    u32 inputCount = 0;
    // Changed positions against the window inputs, plus the length change;
    // 0 means the candidate is the baseline.
    u64 mutationCount = 0;
};

struct CandidateMutationSetup {
    const SearchInputEvent* windowInputs = nullptr;
    u32 windowInputCount = 0;
    const MutationModifier* modifiers = nullptr;
    u32 modifierCount = 0;
    // The smooth-steering taper weights, indexed from each modifier's offset.
    const double* smoothWeights = nullptr;
    BoundaryControls boundary;
    u32 tickMs = 0;
};

namespace candidate_mutation_detail {

// The weights tabled per tick of distance on the host.
struct TableTaper {
    const double* weights;
    u32 tickMs;
    VANTOREL_HOST_DEVICE double operator()(s64 distanceMs) const { return weights[distanceMs / tickMs]; }
};

// The existing-event modifier over the window's events, copied to
// `windowEvents`; the normalised window then replaces them. Merging only
// shrinks it, so the list keeps its room.
VANTOREL_HOST_DEVICE inline void MutateExistingEvents(const MutationPass& pass, const CandidateMutationSetup& setup,
                                                      CandidateEventList& list, SearchInputEvent* windowEvents,
                                                      u32* order)
{
    const MutationWindow& window = pass.modifier->window;
    const u32 first = FirstNotBefore(list, window.minimumTimeMs);
    const u32 last = FirstAfter(list, first, window.maximumTimeMs);
    u32 eligible = 0;
    for (u32 i = first; i < last; ++i) {
        if (IsPerturbationCandidate(list.events[i].action, list.events[i].valueKind, pass.modifier->optionFlags)) {
            order[eligible++] = i - first;
        }
    }
    if (eligible == 0) {
        return;
    }
    CandidateEventList working{windowEvents, last - first, last - first};
    CopyEvents(list.events + first, working.count, windowEvents);
    BoundedMutationList view(working, setup.boundary, setup.tickMs);
    PerturbExistingEvents(pass, view, order, eligible);

    const u32 removed = (last - first) - working.count;
    for (u32 i = last; i < list.count; ++i) {
        list.events[i - removed] = list.events[i];
    }
    CopyEvents(working.events, working.count, list.events + first);
    list.count -= removed;
}

}  // namespace candidate_mutation_detail

VANTOREL_HOST_DEVICE inline bool RunMutationPass(const MutationPass& pass, const CandidateMutationSetup& setup,
                                                 CandidateEventList& list, const CandidateMutationBuffers& buffers)
{
    using namespace candidate_mutation_detail;
    BoundedMutationList view(list, setup.boundary, setup.tickMs);
    switch (pass.modifier->kind) {
    case MutationModifierKind::RandomSteering:
        return MutateRandomSteering(pass, view);
    case MutationModifierKind::ExistingEvent:
        MutateExistingEvents(pass, setup, list, buffers.scratch, buffers.indexScratch);
        return true;
    case MutationModifierKind::SmoothSteering:
        return MutateSmoothSteering(pass, view,
                                    TableTaper{setup.smoothWeights + pass.modifier->weightOffset, setup.tickMs});
    case MutationModifierKind::InputInsertion: {
        // `scratch` has room for the list.
        CopyEvents(list.events, list.count, buffers.scratch);
        CandidateEventList before{buffers.scratch, list.count, list.count};
        return MutateInputInsertion(pass, view, BoundedMutationList(before, setup.boundary, setup.tickMs));
    }
    case MutationModifierKind::InputDeletion:
        return MutateInputDeletion(pass, view);
    }
    return false;
}

VANTOREL_HOST_DEVICE inline CandidateMutationResult MutateCandidateInputs(const CandidateMutationSetup& setup,
                                                                          u64 candidateId,
                                                                          const CandidateMutationBuffers& buffers)
{
    CandidateMutationResult result;
    if (setup.windowInputCount > buffers.capacity) {
        return result;
    }
    CandidateEventList list{buffers.inputs, setup.windowInputCount, buffers.capacity};
    CopyEvents(setup.windowInputs, setup.windowInputCount, list.events);
    for (u32 i = 0; i < setup.modifierCount; ++i) {
        const MutationPass pass{&setup.modifiers[i], setup.tickMs, candidateId, i};
        if (!RunMutationPass(pass, setup, list, buffers)) {
            return result;
        }
    }
    KeepSuffixNormalized(list, setup.tickMs);
    result.built = true;
    result.inputCount = list.count;
    result.mutationCount = CountEventChanges(setup.windowInputs, setup.windowInputCount, list.events, list.count);
    return result;
}

}  // namespace vantorel::simulation::gpu_kernels
