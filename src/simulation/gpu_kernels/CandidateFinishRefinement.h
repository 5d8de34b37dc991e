#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CandidateSimulationTick.h"
#include "simulation/gpu_kernels/CandidateTickStages.h"
#include "simulation/gpu_kernels/FinishTimeBisection.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

// The finish instant of a tick that completed the race, as the reference
// estimates it: the tick run again from its start to find the substep in
// which the race became completed, then that substep probed from its start
// for partial durations.
namespace vantorel::simulation::gpu_kernels {

namespace candidate_finish_refinement_detail {

// Keeps the start of each substep until the one that completes the race.
struct FinishSubstepCapture {
    CudaCandidatePhysicsState& snapshot;
    bool found = false;
    bool completedBefore = false;
    double startSeconds = 0.0;
    float durationSeconds = 0.0f;

    template <typename State>
    VANTOREL_HOST_DEVICE void BeforeSubstep(const State& state, double elapsedSeconds)
    {
        if (found) {
            return;
        }
        snapshot = state;
        startSeconds = elapsedSeconds;
        completedBefore = state.race.progress.raceCompleted;
    }

    template <typename State>
    VANTOREL_HOST_DEVICE void AfterSubstep(const State& state, float seconds)
    {
        if (!found && !completedBefore && state.race.progress.raceCompleted) {
            found = true;
            durationSeconds = seconds;
        }
    }
};

}  // namespace candidate_finish_refinement_detail

// From state, the candidate as it stood before the tick that completed its
// race, and with snapshot as room for one physics record. Leaves state
// wherever the last probe left it.
template <typename State>
VANTOREL_HOST_DEVICE FinishBisection RefineCandidateFinish(State& state, CudaCandidatePhysicsState& snapshot,
                                                           const CudaControlTick& tick, CandidateTickStages& stages,
                                                           const CandidateTickWork& work)
{
    candidate_finish_refinement_detail::FinishSubstepCapture capture{snapshot};
    const CandidateTickOutcome rerun = SimulateCandidateTick(state, tick, stages, work, capture);
    if (rerun.status != CandidateTickStatus::Success || !capture.found) {
        return {};
    }
    return BisectFinishTime({tick.timeMs, capture.startSeconds, capture.durationSeconds}, [&](float seconds) {
        static_cast<CudaCandidatePhysicsState&>(state) = snapshot;
        return RunCandidateSubstep(state, stages, work, seconds, rerun.substeps).status ==
                   CandidateTickStatus::Success &&
               state.race.progress.raceCompleted;
    });
}

}  // namespace vantorel::simulation::gpu_kernels
