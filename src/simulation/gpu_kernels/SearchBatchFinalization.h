#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CandidateInputSource.h"
#include "simulation/gpu_kernels/CandidateScoring.h"
#include "simulation/gpu_kernels/SearchCandidateSample.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

// The batch's last kernel, one thread: the reduction's winner becomes the
// incumbent when it is one of the batch's candidates, and the summary the
// host reads back counts the batch.
namespace vantorel::simulation::gpu_kernels {

namespace search_batch_finalization_detail {

using cuda_search_detail::DeviceSample;
using cuda_search_detail::FinalizeSearchBatchParameters;

// SampleBefore without its last tie-break: an equal sample is no improvement.
VANTOREL_HOST_DEVICE inline bool Improves(bool maximise, const DeviceSample& sample, const DeviceSample& best)
{
    if (!sample.valid) {
        return false;
    }
    if (!best.valid) {
        return true;
    }
    if (sample.score != best.score) {
        return maximise ? sample.score > best.score : sample.score < best.score;
    }
    return sample.inputCount < best.inputCount;
}

// The incumbent inputs have room for W events.
VANTOREL_HOST_DEVICE inline u32 MaterializeInputs(const FinalizeSearchBatchParameters& p, u32 slot)
{
    return VisitCandidateInputs(CandidateInputEncodingOf(p), slot, [&](auto inputs) {
        u32 count = 0;
        for (; inputs.HasNext() && count < p.windowEventCapacity; inputs.Pop()) {
            p.incumbentInputs[count++] = inputs.Next();
        }
        return count;
    });
}

// The winner's sample as creation writes an incumbent's: first in every
// later reduction's ties, and in no slot.
VANTOREL_HOST_DEVICE inline void Promote(const FinalizeSearchBatchParameters& p, const DeviceSample& winner)
{
    DeviceSample incumbent = winner;
    incumbent.orderKey = 0;
    incumbent.slotIndex = ~u32{0};
    incumbent.mutation = !p.baseline;
    *p.incumbentSample = incumbent;
    if (p.captureBestState) {
        *p.incumbentState = *p.winnerState;
    }
    *p.incumbentInputCount = MaterializeInputs(p, winner.slotIndex);
    *p.incumbentMutationCount = p.candidateWordsB[winner.slotIndex];
}

}  // namespace search_batch_finalization_detail

VANTOREL_HOST_DEVICE inline void FinalizeSearchBatch(const cuda_search_detail::FinalizeSearchBatchParameters& parameters)
{
    namespace d = search_batch_finalization_detail;
    const cuda_search_detail::FinalizeSearchBatchParameters& p = parameters;
    constexpr u32 success = static_cast<u32>(CudaSearchStatus::Success);
    cuda_search_detail::DeviceBatchSummary summary;
    summary.status = static_cast<s32>(success);
    bool failed = false;
    cuda_search_detail::DeviceSample best = *p.incumbentSample;
    for (u32 slot = 0; slot < p.candidateCount; ++slot) {
        const cuda_search_detail::DeviceCandidateStatus word{p.candidateStatuses[slot]};
        const u32 status = word.Status();
        if (!failed && status != success) {
            summary.status = static_cast<s32>(status);
            failed = true;
        }
        summary.evaluatorCalls += word.EvaluatorCalls();
        summary.evaluatedCandidateCount += p.candidateFlags[slot] == 1 && status == success ? 1 : 0;
        // A slot the generation could not build wrote no mutations.
        summary.totalMutationCount += p.candidateWordsB[slot];
        const cuda_search_detail::DeviceSample& sample = p.candidateSamples[CandidateSampleIndex(slot)];
        if (d::Improves(p.maximise, sample, best)) {
            ++summary.mutationImprovementCount;
            best = sample;
        }
    }

    const cuda_search_detail::DeviceSample winner = *p.reductionOutput;
    if (winner.valid && winner.slotIndex < p.candidateCount) {
        d::Promote(p, winner);
        summary.bestChanged = true;
    }
    const cuda_search_detail::DeviceSample& incumbent = *p.incumbentSample;
    if (incumbent.valid) {
        summary.hasBest = true;
        summary.bestInputCount = *p.incumbentInputCount;
        summary.bestMutation = incumbent.mutation;
        summary.bestCandidateId = incumbent.candidateId;
        summary.bestMutationCount = *p.incumbentMutationCount;
    }
    *p.summary = summary;
}

}  // namespace vantorel::simulation::gpu_kernels
