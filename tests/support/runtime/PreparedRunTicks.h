#pragma once

// Tick-by-tick looks at a prepared replay run, shared by the end-to-end
// tests that hold one backend against another.

#include "engine/core/Types.h"
#include "simulation/runtime/session/ReplaySimulationInstanceClone.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace prepared_run_ticks {

// One replay prepared on the reference and on the optimized backend; a run
// that could not be prepared has no value, with its step in failure.
struct RunsOnBothBackends {
    std::optional<gametest::PreparedReplayRun> reference;
    std::optional<gametest::PreparedReplayRun> optimized;
    std::string failure;
};

inline RunsOnBothBackends PrepareOnBothBackends(const gametest::SyntheticInstalledGame& game,
                                                const std::vector<u8>& replayBytes)
{
    RunsOnBothBackends runs;
    runs.reference = gametest::PrepareReplayRun(game, replayBytes, &runs.failure);
    runs.optimized =
        gametest::PrepareReplayRun(game, replayBytes, &runs.failure, vantorel::SimulationBackend::OptimizedCpu);
    return runs;
}

// The instance hash after every tick of the run's plan, or of the given
// plan over its map, to its horizon.
inline std::vector<u64> TickHashes(ReplaySimulationSession& session, const gametest::PreparedReplayRun& run,
                                   const std::vector<ReplayControlTick>& ticks)
{
    EXPECT_EQ(session.StartIncremental(run.definition, ticks.front(), run.validationSeed),
              ReplaySimulationRunResult::Success);
    std::vector<u64> hashes;
    hashes.reserve(ticks.size());
    for (std::size_t index = 0; index < ticks.size(); ++index) {
        EXPECT_EQ(session.AdvanceIncremental(ticks, index, 1).result, ReplaySimulationRunResult::Success);
        const std::shared_ptr<const ReplaySimulationInstanceClone> clone = session.CaptureRuntimeClone();
        EXPECT_NE(clone, nullptr);
        hashes.push_back(clone ? ReplaySimulationInstanceSemanticHash(*clone) : 0);
    }
    return hashes;
}

inline std::vector<u64> TickHashes(ReplaySimulationSession& session, const gametest::PreparedReplayRun& run)
{
    return TickHashes(session, run, run.plan.ticks);
}

// Each position of a whole timeline, as encodings.
inline std::vector<u32> ObservedBits(const ReplaySimulationTimelineResult& result)
{
    std::vector<u32> bits;
    for (const ReplayTrajectoryObservation& observation : result.observations) {
        for (const GmVec3& position : {observation.simulatedPosition, observation.writePosition}) {
            bits.push_back(std::bit_cast<u32>(position.x));
            bits.push_back(std::bit_cast<u32>(position.y));
            bits.push_back(std::bit_cast<u32>(position.z));
        }
    }
    return bits;
}

// Names the first tick where the two runs part.
inline void ExpectSameTickHashes(const std::vector<u64>& expected, const std::vector<u64>& hashes)
{
    ASSERT_EQ(hashes.size(), expected.size());
    for (std::size_t index = 0; index < hashes.size(); ++index) {
        ASSERT_EQ(hashes[index], expected[index]) << "tick " << index;
    }
}

// The race time of the tick that passes the first checkpoint, stepping the
// run from its start; no value if it never does.
inline std::optional<u32> FirstCheckpointRaceTimeMs(gametest::PreparedReplayRun& run)
{
    const std::vector<ReplayControlTick>& ticks = run.plan.ticks;
    EXPECT_EQ(run.session->StartIncremental(run.definition, ticks.front(), run.validationSeed),
              ReplaySimulationRunResult::Success);
    for (std::size_t index = 0; index < ticks.size(); ++index) {
        if (run.session->AdvanceIncremental(ticks, index, 1).result != ReplaySimulationRunResult::Success) {
            ADD_FAILURE() << "tick " << index << " failed";
            return std::nullopt;
        }
        if (run.session->Race().Progress().checkpointCount == 1) {
            return ticks[index].timeMs - gametest::ReplayRunPrestartMs;
        }
    }
    return std::nullopt;
}

// Whole timelines of both runs locate the finish to the same nanosecond.
inline void ExpectSameWholeRunFinish(gametest::PreparedReplayRun& reference, gametest::PreparedReplayRun& optimized)
{
    const ReplaySimulationTimelineResult referenceWhole =
        reference.session->SimulateTimeline(reference.definition, reference.plan.ticks, reference.validationSeed);
    const ReplaySimulationTimelineResult optimizedWhole =
        optimized.session->SimulateTimeline(optimized.definition, optimized.plan.ticks, optimized.validationSeed);
    ASSERT_EQ(optimizedWhole.result, ReplaySimulationRunResult::Success);
    ASSERT_TRUE(referenceWhole.finishTime.has_value());
    ASSERT_TRUE(optimizedWhole.finishTime.has_value());
    EXPECT_TRUE(optimizedWhole.finishTime->IsValid());
    EXPECT_EQ(optimizedWhole.finishTime->estimatedNs, referenceWhole.finishTime->estimatedNs);
    EXPECT_EQ(optimizedWhole.finishTimeMs, referenceWhole.finishTimeMs);
}

}  // namespace prepared_run_ticks
