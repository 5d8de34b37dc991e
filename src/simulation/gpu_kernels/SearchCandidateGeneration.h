#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/BranchControls.h"
#include "simulation/gpu_kernels/CompactSteeringGeneration.h"
#include "simulation/gpu_kernels/SearchCandidateSample.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_kernels/SparseEditEncoding.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "simulation/search_arithmetic/CandidateMutation.h"

// One thread of the candidate generation: the candidate of one slot, built
// from its id in the executor's encoding. What it leaves per slot:
//   candidate sample: unscored, with the candidate's identity;
//   status: Success, CapacityExceeded (the candidate outgrew the window
//     event capacity, or its sparse edits their row), Cancelled, or
//     UnsupportedConfiguration (a modifier without a device form);
//   words A: the candidate's window input count;
//   words B: its mutation count, saturated to 32 bits;
//   flag: 1 when the candidate is to be simulated (the baseline, or a
//     candidate that differs from it), else 0.
// Compact steering writes the slot's compact values; sparse events build
// the list in the slot's B rows (events B, with events A and counts B as
// the mutators' scratch) and write its edits into the A rows; the general
// and the coalesced paths materialise the candidate's inputs (slot × W on),
// which the edit encoding then reads.
namespace vantorel::simulation::gpu_kernels {

struct SearchGenerationInputs {
    const CudaSearchInputEvent* windowInputs = nullptr;
    u32 windowInputCount = 0;
    // The inputs after the window, which no candidate changes: the tail and
    // those the caller keeps past the horizon.
    u32 tailInputCount = 0;
    const CudaSearchModifierConfiguration* modifiers = nullptr;
    u32 modifierCount = 0;
    const double* smoothWeights = nullptr;
    const cuda_search_detail::DeviceControlState* branchControls = nullptr;
    u32 tickDurationMs = 0;
    u64 firstCandidateId = 0;
    u32 candidateCount = 0;
    bool baseline = false;
    cuda_search_detail::SearchInputFlags flags;
    // W.
    u32 windowEventCapacity = 0;
    const u32* compactIndices = nullptr;
    u32 compactInputCount = 0;
    const volatile u32* cancellation = nullptr;
};

struct SearchGenerationOutputs {
    s32* compactValues = nullptr;
    cuda_search_detail::DeviceSample* candidateSamples = nullptr;
    CudaSearchInputEvent* candidateInputs = nullptr;
    CudaSearchInputEvent* inputScratch = nullptr;
    u32* editIndexScratch = nullptr;
    u32* candidateWordsA = nullptr;
    u32* candidateWordsB = nullptr;
    u32* candidateStatuses = nullptr;
    u8* candidateFlags = nullptr;
    cuda::sparse_candidate_events::Storage sparseStorage;
};

namespace search_candidate_generation_detail {

VANTOREL_HOST_DEVICE inline u32 Saturated(u64 count)
{
    return count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(count);
}

VANTOREL_HOST_DEVICE inline void Finish(const SearchGenerationOutputs& out, u32 slot, CudaSearchStatus status,
                                        u32 inputCount, u64 mutationCount, bool simulate)
{
    out.candidateStatuses[slot] = static_cast<u32>(status);
    out.candidateWordsA[slot] = inputCount;
    out.candidateWordsB[slot] = Saturated(mutationCount);
    out.candidateFlags[slot] = simulate && status == CudaSearchStatus::Success ? 1 : 0;
}

VANTOREL_HOST_DEVICE inline bool DeviceFormsOnly(const SearchGenerationInputs& in)
{
    for (u32 i = 0; i < in.modifierCount; ++i) {
        if (static_cast<u32>(in.modifiers[i].kind) > static_cast<u32>(CudaSearchModifierKind::InputDeletion)) {
            return false;
        }
    }
    return true;
}

// The CPU counts a candidate's changes over its whole list: a window whose
// length changed shifts every input after it, and each then lands on an
// input it differs from, being later than the window and free of repeats.
VANTOREL_HOST_DEVICE inline u64 MutationCountOf(const SearchGenerationInputs& in, const CandidateMutationResult& result)
{
    return result.mutationCount + (result.inputCount != in.windowInputCount ? in.tailInputCount : 0u);
}

VANTOREL_HOST_DEVICE inline CandidateMutationSetup MutationSetup(const SearchGenerationInputs& in)
{
    return {in.windowInputs,  in.windowInputCount,                 in.modifiers,     in.modifierCount,
            in.smoothWeights, BoundaryControlsOf(in.branchControls), in.tickDurationMs};
}

// The sparse rows are W wide; the baseline is the window with no edits.
VANTOREL_HOST_DEVICE inline void GenerateSparseCandidate(const SearchGenerationInputs& in,
                                                         const SearchGenerationOutputs& out, u32 slot, u64 id)
{
    const cuda::sparse_candidate_events::Storage& sparse = out.sparseStorage;
    if (sparse.countsA == nullptr || sparse.countsB == nullptr || sparse.eventsA == nullptr ||
        sparse.eventsB == nullptr) {
        // Without its rows the slot has nowhere to build its candidate.
        Finish(out, slot, CudaSearchStatus::UnsupportedConfiguration, 0, 0, false);
        return;
    }
    const u32 capacity = sparse.windowCapacity;
    const u64 row = u64{slot} * capacity;
    u32* anchors = sparse.countsA + row;
    auto* edits = static_cast<CudaSearchInputEvent*>(sparse.eventsA) + row;
    if (in.baseline) {
        if (in.windowInputCount > capacity) {
            Finish(out, slot, CudaSearchStatus::CapacityExceeded, 0, 0, false);
            return;
        }
        if (capacity > 0) {
            anchors[0] = SparseRowEnd;
        }
        Finish(out, slot, CudaSearchStatus::Success, in.windowInputCount, 0, true);
        return;
    }
    if (!DeviceFormsOnly(in)) {
        Finish(out, slot, CudaSearchStatus::UnsupportedConfiguration, 0, 0, false);
        return;
    }
    // The edits go into the A rows only once the list stands.
    CudaSearchInputEvent* list = static_cast<CudaSearchInputEvent*>(sparse.eventsB) + row;
    const CandidateMutationBuffers buffers{list, edits, sparse.countsB + row, capacity};
    const CandidateMutationResult result = MutateCandidateInputs(MutationSetup(in), id, buffers);
    if (!result.built ||
        !WriteSparseEdits(in.windowInputs, in.windowInputCount, list, result.inputCount, anchors, edits, capacity)) {
        Finish(out, slot, CudaSearchStatus::CapacityExceeded, 0, 0, false);
        return;
    }
    Finish(out, slot, CudaSearchStatus::Success, result.inputCount, MutationCountOf(in, result),
           result.mutationCount > 0);
}

}  // namespace search_candidate_generation_detail

VANTOREL_HOST_DEVICE inline void GenerateSearchCandidate(const SearchGenerationInputs& in,
                                                         const SearchGenerationOutputs& out, u32 slot)
{
    using namespace search_candidate_generation_detail;
    out.candidateSamples[CandidateSampleIndex(slot)] = UnscoredSearchSample(in.firstCandidateId, slot);
    if (in.cancellation != nullptr && *in.cancellation != 0) {
        Finish(out, slot, CudaSearchStatus::Cancelled, 0, 0, false);
        return;
    }
    const u64 id = in.firstCandidateId + slot;
    const u64 row = u64{slot} * in.windowEventCapacity;

    if (in.flags.compactSteering) {
        s32* values = out.compactValues + u64{slot} * in.compactInputCount;
        u32 changed = 0;
        if (in.baseline) {
            for (u32 c = 0; c < in.compactInputCount; ++c) {
                values[c] = in.windowInputs[in.compactIndices[c]].value;
            }
        } else {
            changed = GenerateCompactSteering(in.windowInputs, in.compactIndices, in.compactInputCount, in.modifiers,
                                              in.modifierCount, id, values);
        }
        Finish(out, slot, CudaSearchStatus::Success, in.windowInputCount, changed, in.baseline || changed > 0);
        return;
    }
    if (in.flags.sparseEvents) {
        GenerateSparseCandidate(in, out, slot, id);
        return;
    }

    CudaSearchInputEvent* inputs = out.candidateInputs + row;
    if (in.baseline) {
        if (in.windowInputCount > in.windowEventCapacity) {
            Finish(out, slot, CudaSearchStatus::CapacityExceeded, 0, 0, false);
            return;
        }
        CopyEvents(in.windowInputs, in.windowInputCount, inputs);
        Finish(out, slot, CudaSearchStatus::Success, in.windowInputCount, 0, true);
        return;
    }
    if (!DeviceFormsOnly(in)) {
        Finish(out, slot, CudaSearchStatus::UnsupportedConfiguration, 0, 0, false);
        return;
    }
    const CandidateMutationBuffers buffers{inputs, out.inputScratch + row, out.editIndexScratch + row,
                                           in.windowEventCapacity};
    const CandidateMutationResult result = MutateCandidateInputs(MutationSetup(in), id, buffers);
    if (!result.built) {
        Finish(out, slot, CudaSearchStatus::CapacityExceeded, 0, 0, false);
        return;
    }
    Finish(out, slot, CudaSearchStatus::Success, result.inputCount, MutationCountOf(in, result),
           result.mutationCount > 0);
}

// The kernel's parameters as the generation reads and writes them.
VANTOREL_HOST_DEVICE inline void GenerateSearchCandidate(const cuda_search_detail::GenerateSearchCandidatesParameters& p,
                                                         u32 slot)
{
    const SearchGenerationInputs in{p.windowInputs,   p.windowInputCount, p.tailInputCount,   p.modifiers,
                                    p.modifierCount,  p.smoothWeights,    p.branchControls,   p.tickDurationMs,
                                    p.firstCandidateId, p.candidateCount, p.baseline,         p.flags,
                                    p.windowEventCapacity, p.compactIndices, p.compactInputCount, p.cancellation};
    const SearchGenerationOutputs out{p.compactValues,    p.candidateSamples, p.candidateInputs,
                                      p.inputScratchA,    p.editIndexScratch, p.candidateWordsA,
                                      p.candidateWordsB,  p.candidateStatuses, p.candidateFlags,
                                      p.sparseStorage};
    GenerateSearchCandidate(in, out, slot);
}

}  // namespace vantorel::simulation::gpu_kernels
