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
// still counts and is reported rather than dropped. A record without room
// for the stunts themselves logs only their number: the score does not read
// them, and the log fills up at the same stunt either way.
namespace vantorel::simulation::gpu_kernels {

// The parts of a race record the stunt rules read and write.
struct CandidateStunts {
    // Null events: only the number of the scored stunts is logged.
    VANTOREL_HOST_DEVICE CandidateStunts(CudaStuntState& run, u32& scoredCount, ReplayStuntEvent* events,
                                         const ReplayRaceProgress& raceProgress)
        : state(run), loggedCount(scoredCount), loggedEvents(events), progress(raceProgress)
    {
    }
    VANTOREL_HOST_DEVICE CandidateStunts(CudaStuntState& run,
                                         CudaFixedArray<ReplayStuntEvent, CudaStuntEventCapacity>& events,
                                         const ReplayRaceProgress& raceProgress)
        : CandidateStunts(run, events.count, events.values, raceProgress)
    {
    }

    CudaStuntState& state;
    u32& loggedCount;
    ReplayStuntEvent* loggedEvents;
    const ReplayRaceProgress& progress;
};

// Where a run keeps the stunt records its state does not hold; a null run
// keeps none.
struct CandidateStuntStorage {
    CudaStuntState* run = nullptr;
    u32* loggedCount = nullptr;
    // Null: only the number of the scored stunts is kept.
    ReplayStuntEvent* loggedEvents = nullptr;
};

namespace candidate_stunt_rules_detail {

struct FixedStuntLog {
    u32& count;
    ReplayStuntEvent* events;

    // The unused entries are zero, as the record's encoding leaves them.
    VANTOREL_HOST_DEVICE void Clear()
    {
        if (events != nullptr) {
            for (u32 i = 0; i < count; ++i) {
                events[i] = ReplayStuntEvent{};
            }
        }
        count = 0;
    }
    VANTOREL_HOST_DEVICE bool Record(const ReplayStuntEvent& event)
    {
        if (count == CudaStuntEventCapacity) {
            return false;
        }
        if (events != nullptr) {
            events[count] = event;
        }
        ++count;
        return true;
    }
};

VANTOREL_HOST_DEVICE inline FixedStuntLog LogOf(const CandidateStunts& stunts)
{
    return {stunts.loggedCount, stunts.loggedEvents};
}

}  // namespace candidate_stunt_rules_detail

VANTOREL_HOST_DEVICE inline void SetCandidateStuntRecord(const CandidateStunts& stunts,
                                                         const ReplayStuntSimulationState& record)
{
    candidate_stunt_rules_detail::FixedStuntLog log = candidate_stunt_rules_detail::LogOf(stunts);
    replay_stunt_run_rules::SetRecord(stunts.state, log, record);
}

// False when a scored stunt finds the log full.
VANTOREL_HOST_DEVICE inline bool UpdateCandidateStunts(const CandidateStunts& stunts)
{
    candidate_stunt_rules_detail::FixedStuntLog log = candidate_stunt_rules_detail::LogOf(stunts);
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
