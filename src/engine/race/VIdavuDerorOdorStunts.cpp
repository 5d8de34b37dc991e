/*
 * Passes the race's stunt calls on to the functions of replay_stunt_run_rules, which work on
 * state_.stunts. Configuring, setting the record and updating also hand over a StuntLog, a wrapper
 * built on the stack for that one call around state_.stuntEvents. The two penalties get no log, so
 * they change the record alone.
 */
#include "engine/race/VIdavuDerorOdor.h"

#include "engine/race/ReplayStuntRunRules.h"

#include <new>
#include <vector>

namespace idavu_deror_odor_stunts_detail {

// The race's log of scored stunts.
struct StuntLog {
    // A reference, so a StuntLog must not outlive the list it wraps.
    std::vector<ReplayStuntEvent>& events;

    void Clear() { events.clear(); }
    bool Record(const ReplayStuntEvent& event)
    {
        // A push_back that runs out of memory leaves the list as it was.
        try {
            events.push_back(event);
        } catch (const std::bad_alloc&) {
            // The points count; only the log misses the stunt.
        }
        return true;
    }
};

}  // namespace idavu_deror_odor_stunts_detail

void VIdavuDerorOdor::ConfigureReplayStuntsSimulation(bool enabled, u32 timeLimitMs)
{
    idavu_deror_odor_stunts_detail::StuntLog log{state_.stuntEvents};
    replay_stunt_run_rules::Configure(state_.stunts, log, enabled, timeLimitMs);
}

void VIdavuDerorOdor::SetReplayStuntSimulationState(const ReplayStuntSimulationState& state)
{
    idavu_deror_odor_stunts_detail::StuntLog log{state_.stuntEvents};
    replay_stunt_run_rules::SetRecord(state_.stunts, log, state);
}

void VIdavuDerorOdor::UpdateStunts()
{
    idavu_deror_odor_stunts_detail::StuntLog log{state_.stuntEvents};
    replay_stunt_run_rules::Update(state_.stunts, log, state_.progress.raceCompleted);
}

void VIdavuDerorOdor::ApplyReplayStuntRespawnPenalty(u32 /*timeMs*/)
{
    replay_stunt_run_rules::ApplyRespawnPenalty(state_.stunts);
}

void VIdavuDerorOdor::ApplyReplayStuntTimePenalty(u32 overtimeMs)
{
    replay_stunt_run_rules::ApplyTimePenalty(state_.stunts, overtimeMs);
}
