/*
 * Ranks the finished candidates of a batch and returns the index of the best one, or nothing when
 * no output succeeded. The selector walks the outputs once, holding the index of the best so far,
 * and ChallengerIsBetter compares each later success with it. That comparison is a chain of
 * tie-breakers: order stays 0 while the two are level, and the first rule that separates them
 * settles the result because each later rule runs only on 0.
 */
#include "simulation/gpu_layouts/CudaTimelineBatch.h"

#include <cmath>

namespace vantorel::simulation {

namespace cuda_timeline_winner_detail {

// The distance of the last observation that compared and gave a finite one.
std::optional<float> FinalComparisonDistance(const CudaCandidateTimelineOutput& output)
{
    for (auto it = output.observations.rbegin(); it != output.observations.rend(); ++it) {
        if (it->hasComparison != 0 && std::isfinite(it->comparisonDistance)) {
            return it->comparisonDistance;
        }
    }
    return std::nullopt;
}

// -1 when the challenger is better, 1 when the winner is, 0 when the rule
// does not separate them.
template <typename T>
int Prefer(bool larger, const T& challenger, const T& winner)
{
    // Equality is tested first, so the comparison below needs to tell only two outcomes apart.
    // With larger false, 1.5 against 2.0 gives (false == false), so -1 and the challenger wins.
    if (challenger == winner) {
        return 0;
    }
    return (challenger > winner) == larger ? -1 : 1;
}

bool ChallengerIsBetter(const CudaCandidateTimelineOutput& challengerOutput, const CudaCandidateTimelineOutput& winnerOutput)
{
    const CudaCandidateState& challenger = challengerOutput.finalState;
    const CudaCandidateState& winner = winnerOutput.finalState;
    const ReplayRaceProgress& c = challenger.race.progress;
    const ReplayRaceProgress& w = winner.race.progress;
    int order = 0;
    // The mode is read from the challenger alone, so the ranking relies on the outputs of a batch
    // sharing one mode.
    if (challenger.race.replayPlayMode == CudaStuntsPlayMode) {
        order = Prefer(true, challenger.stunts.stuntsScore, winner.stunts.stuntsScore);
    }
    if (order == 0) {
        order = Prefer(true, c.raceCompleted, w.raceCompleted);
    }
    if (order == 0) {
        order = Prefer(true, c.completedLapCount, w.completedLapCount);
    }
    if (order == 0) {
        order = Prefer(true, c.totalCheckpointEventCount, w.totalCheckpointEventCount);
    }
    // Reaching this with order 0 means both sides have the same raceCompleted, so testing c covers
    // w too. If either finish time is absent, the prepare time below decides instead.
    if (order == 0 && c.raceCompleted && challenger.finishTime.present != 0 && winner.finishTime.present != 0) {
        order = Prefer(false, challenger.finishTime.value.estimatedNs, winner.finishTime.value.estimatedNs);
    }
    if (order == 0 && c.raceCompleted) {
        order = Prefer(false, c.lastPrepareTimeMs, w.lastPrepareTimeMs);
    }
    if (order == 0) {
        const std::optional<float> challengerDistance = FinalComparisonDistance(challengerOutput);
        const std::optional<float> winnerDistance = FinalComparisonDistance(winnerOutput);
        // A candidate with a finite distance beats one without. When neither has one, order stays
        // 0 and the respawn count decides.
        if (challengerDistance.has_value() != winnerDistance.has_value()) {
            order = challengerDistance ? -1 : 1;
        } else if (challengerDistance) {
            order = Prefer(false, *challengerDistance, *winnerDistance);
        }
    }
    if (order == 0) {
        order = Prefer(false, challengerOutput.executedRespawnCount, winnerOutput.executedRespawnCount);
    }
    if (order == 0) {
        // The lower id wins, which makes the result independent of the order of the outputs as
        // long as the ids differ.
        order = Prefer(false, challenger.candidateId, winner.candidateId);
    }
    return order < 0;
}

}  // namespace cuda_timeline_winner_detail

std::optional<std::size_t> SelectCudaTimelineWinner(std::span<const CudaCandidateTimelineOutput> outputs) noexcept
{
    std::optional<std::size_t> winner;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].status != CudaTimelineStatus::Success) {
            continue;
        }
        // The first success is taken without a comparison. A full tie answers false, so the
        // earlier index stays.
        if (!winner || cuda_timeline_winner_detail::ChallengerIsBetter(outputs[i], outputs[*winner])) {
            winner = i;
        }
    }
    return winner;
}

}  // namespace vantorel::simulation
