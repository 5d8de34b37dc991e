#pragma once

#include "search/gpu/CudaWinnerText.h"
#include "search/records/SearchExecutionContext.h"
#include "search/run/SearchBestCandidate.h"

#include "vantorel/experimental/PhysicsSandboxCudaSearchBatch.h"

#include <cstdint>

namespace quenwick {

// The GPU target a winner is described and checked by.
struct CudaWinnerEvaluator {
    CudaWinnerTarget target = CudaWinnerTarget::Velocity;
    bool projectedVelocity = false;
};

// Makes a batch's best the run's best record, when the batch has one that
// changed (or nothing was recorded yet). A winner without a captured state is
// replayed through the resolver; a finish-time winner must then finish at
// exactly the time the GPU reported. Throws when the winner cannot be
// confirmed; the record is then unchanged.
void ApplyCudaBatchBest(SearchBestCandidate& record, std::uint32_t tickDurationMs,
                        const SearchExecutionContext::CudaWinnerResolver& resolveWinner, std::int64_t planStartMs,
                        vantorel::experimental::PhysicsSandboxCudaSearchBatch& batch,
                        const CudaWinnerEvaluator& evaluator);

}  // namespace quenwick
