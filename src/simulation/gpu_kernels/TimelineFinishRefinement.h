#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CandidateFinishRefinement.h"
#include "simulation/gpu_kernels/CandidateScratch.h"
#include "simulation/gpu_kernels/CandidateSetup.h"
#include "simulation/gpu_kernels/CandidateSimulationTick.h"
#include "simulation/gpu_kernels/CandidateTickStages.h"
#include "simulation/gpu_kernels/TimelineCandidateRun.h"
#include "simulation/gpu_kernels/TimelineKernelRecords.h"

// One thread of the timeline finish refinement: a flagged candidate, one
// whose run completed the race without a finish estimate, run again in
// place from its initial state up to the tick that completes the race, and
// that tick's finish instant found as the reference finds it. What it
// leaves per candidate: the refinement, resolved with its estimate, or
// failed where the run or the tick gives none; nothing for a candidate not
// flagged.
namespace vantorel::simulation::gpu_kernels {

template <typename Facts>
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE void RefineTimelineFinishTime(
    const Facts& facts, const cuda_timeline_detail::RefineFinishTimesParameters& p, u32 candidate)
{
    if (p.refinementFlags[candidate] == 0) {
        return;
    }
    cuda::finish::Refinement& refinement = p.refinements[candidate];
    refinement = {};
    refinement.failed = true;
    CudaCandidateState& state = p.states[candidate];
    if (!TimelineLayoutsMatch(facts, state)) {
        return;
    }
    const cuda_timeline_detail::DeviceTimelineDescriptor& descriptor = p.descriptors[candidate];
    const CandidateSession session = ReadCandidateSession(facts);
    const CandidateTickWork work = TimelineCandidateTickWork(p.collisionScratch, session.scene,
                                                             session.forces.vehicle.tuning, session.shapes.shapes,
                                                             session.shapes.count, candidate);
    CandidateTickStages stages{session.forces, session.shapes.shapes, session.responseScene};
    const TimelineRefinementRecords records = TimelineCandidateRefinementRecords(p.collisionScratch, candidate);

    for (u32 t = 0; t < descriptor.tickCount; ++t) {
        const CudaControlTick& tick = p.ticks[descriptor.firstTick + t];
        const bool completedBefore = state.race.progress.raceCompleted;
        *records.preTick = state;
        if (SimulateCandidateTick(state, tick, stages, work).status != CandidateTickStatus::Success) {
            return;
        }
        if (completedBefore || !state.race.progress.raceCompleted) {
            continue;
        }
        // The tick again from its start. Its physics is all a substep reads;
        // what else the tick changed (the presented frames a reset puts
        // back, the stunt records) does not reach the finish, so the stunt
        // rules after the step stay out of the rerun.
        static_cast<CudaCandidatePhysicsState&>(state) = *records.preTick;
        state.stuntsEnabled = 0;
        const FinishBisection finish = RefineCandidateFinish(state, *records.substepStart, tick, stages, work);
        refinement.resolved = finish.found;
        refinement.failed = !finish.found;
        refinement.estimate = finish.estimate;
        return;
    }
}

}  // namespace vantorel::simulation::gpu_kernels
