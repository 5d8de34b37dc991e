#pragma once

#include "search/evaluation/IterationEvaluator.h"
#include "search/gpu/CudaSearchSession.h"
#include "search/records/SearchExecutionContext.h"
#include "search/records/SearchResult.h"

#include <cstdint>

namespace quenwick {

// The brute-force search on the GPU, from a branch one tick before `earliestMs`:
// the baseline once, then batches of candidate ids of a fixed or calibrated
// size; each batch's winner becomes the best once its state is captured or
// replayed on the CPU reference. With promotion a winner becomes the next
// session's baseline. The sandbox is left where the run left it.
SearchResult RunCudaBasicBruteForce(const SearchExecutionContext& context, const CudaSearchDevice& device,
                                    const CudaSearchSettings& settings, const EvaluationPlan& plan,
                                    std::int64_t earliestMs, const vantorel::experimental::PhysicsSandboxState& branchState,
                                    const InputEventList& baseline, bool autoPromoteBest, std::int64_t startNs);

}  // namespace quenwick
