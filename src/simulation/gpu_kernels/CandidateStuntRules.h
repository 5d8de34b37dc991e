#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/race/ReplayRaceProgress.h"
#include "engine/race/ReplayStuntEvent.h"
#include "engine/race/ReplayStuntRunRules.h"
#include "engine/race/ReplayStuntSimulationState.h"
#include "simulation/gpu_layouts/CudaRaceStateRecords.h"

// The race's stunt rules over a candidate's race records. The log of scored
// stunts holds at most CudaStuntEventCapacity stunts; a stunt past that
// still counts and is reported rather than dropped.
namespace vantorel::simulation::gpu_kernels {

// The parts of a race record the stunt rules read and write.
struct CandidateStunts {
    CudaStuntState& state;
    CudaFixedArray<ReplayStuntEvent, CudaStuntEventCapacity>& events;
    const ReplayRaceProgress& progress;
};

namespace candidate_stunt_rules_detail {

struct FixedStuntLog {
    CudaFixedArray<ReplayStuntEvent, CudaStuntEventCapacity>& events;

    // The unused entries are zero, as the record's encoding leaves them.
    VANTOREL_HOST_DEVICE void Clear()
    {
        for (u32 i = 0; i < events.count; ++i) {
            events.values[i] = ReplayStuntEvent{};
        }
        events.count = 0;
    }
    VANTOREL_HOST_DEVICE bool Record(const ReplayStuntEvent& event)
    {
        if (events.count == CudaStuntEventCapacity) {
            return false;
        }
        events.values[events.count++] = event;
        return true;
    }
};

}  // namespace candidate_stunt_rules_detail

VANTOREL_HOST_DEVICE inline void SetCandidateStuntRecord(const CandidateStunts& stunts,
                                                         const ReplayStuntSimulationState& record)
{
    candidate_stunt_rules_detail::FixedStuntLog log{stunts.events};
    replay_stunt_run_rules::SetRecord(stunts.state, log, record);
}

// False when a scored stunt finds the log full.
VANTOREL_HOST_DEVICE inline bool UpdateCandidateStunts(const CandidateStunts& stunts)
{
    candidate_stunt_rules_detail::FixedStuntLog log{stunts.events};
    return replay_stunt_run_rules::Update(stunts.state, log, stunts.progress.raceCompleted);
}

VANTOREL_HOST_DEVICE inline void ApplyCandidateStuntRespawnPenalty(const CandidateStunts& stunts)
{
    replay_stunt_run_rules::ApplyRespawnPenalty(stunts.state);
}

VANTOREL_HOST_DEVICE inline void ApplyCandidateStuntTimePenalty(const CandidateStunts& stunts, u32 overtimeMs)
{
    replay_stunt_run_rules::ApplyTimePenalty(stunts.state, overtimeMs);
}

}  // namespace vantorel::simulation::gpu_kernels
