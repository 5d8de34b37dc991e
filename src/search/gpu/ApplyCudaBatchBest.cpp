/*
 * Carries the best candidate of a GPU batch into the run's best record. A winner is first
 * confirmed, from the state captured with the batch or by replaying its inputs through the
 * resolver, and only then copied field by field. Scores are not compared here: the batch's own
 * changed flag decides whether the record is replaced.
 */
#include "search/gpu/ApplyCudaBatchBest.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace quenwick {

namespace apply_cuda_batch_best_detail {

// Converts a tick counted from the plan's start into one counted from time zero: a start of 5000
// ms with 10 ms ticks and evaluation tick 3 gives 503. The tick duration must not be zero.
std::uint32_t WinnerTick(std::int64_t planStartMs, std::uint32_t tickDurationMs, std::uint32_t evaluationTick)
{
    const std::int64_t tick = planStartMs / static_cast<std::int64_t>(tickDurationMs) + evaluationTick;
    if (tick < 0 || tick > std::numeric_limits<std::uint32_t>::max()) {
        throw std::overflow_error("CUDA winner tick is out of range");
    }
    return static_cast<std::uint32_t>(tick);
}

SearchExecutionContext::ResolvedCudaWinner Confirmed(std::uint32_t tickDurationMs,
                                                     const SearchExecutionContext::CudaWinnerResolver& resolveWinner,
                                                     std::int64_t planStartMs,
                                                     const vantorel::experimental::PhysicsSandboxCudaSearchBatch& batch,
                                                     const CudaWinnerEvaluator& evaluator)
{
    if (batch.bestSnapshot) {
        return {batch.bestState, *batch.bestSnapshot};
    }
    if (!resolveWinner) {
        throw std::runtime_error("CUDA winner state was not captured");
    }
    SearchExecutionContext::ResolvedCudaWinner resolved =
        resolveWinner(batch.bestInputs, WinnerTick(planStartMs, tickDurationMs, batch.bestEvaluationTick));
    // Exact equality is intended: the replay's nanosecond estimate is widened to double, the type
    // the score is held in.
    if (evaluator.target == CudaWinnerTarget::FinishTime &&
        (!resolved.view.finishTime || static_cast<double>(resolved.view.finishTime->estimatedNs) != batch.bestScore)) {
        throw std::runtime_error("reference winner finish time does not match CUDA");
    }
    return resolved;
}

}  // namespace apply_cuda_batch_best_detail

void ApplyCudaBatchBest(SearchBestCandidate& record, std::uint32_t tickDurationMs,
                        const SearchExecutionContext::CudaWinnerResolver& resolveWinner, std::int64_t planStartMs,
                        vantorel::experimental::PhysicsSandboxCudaSearchBatch& batch,
                        const CudaWinnerEvaluator& evaluator)
{
    // An unchanged best is still taken while the record has no score.
    if (!batch.bestValid || (!batch.bestChanged && record.score)) {
        return;
    }
    // Everything that can refuse the winner runs before the first write to the record.
    auto resolved = apply_cuda_batch_best_detail::Confirmed(tickDurationMs, resolveWinner, planStartMs, batch, evaluator);
    const CudaWinnerScore winner{batch.bestScore, batch.bestTimeMs, batch.bestDetail0, batch.bestDetail1};
    record.score = IterationScore{batch.bestScore, batch.bestTimeMs,
                                  DescribeCudaWinner(evaluator.target, evaluator.projectedVelocity, winner)};
    record.fromIteration = batch.bestIsMutation;
    record.iterationIndex = batch.bestCandidateId;
    record.mutationCount = batch.bestMutationCount;
    record.evaluationTick = batch.bestEvaluationTick;
    record.detail0 = batch.bestDetail0;
    record.detail1 = batch.bestDetail1;
    record.view = std::move(resolved.view);
    record.state = std::move(resolved.state);
    // The inputs are moved out of the batch, so this must follow the resolver call, which reads
    // them.
    record.inputs = std::move(batch.bestInputs);
}

}  // namespace quenwick
