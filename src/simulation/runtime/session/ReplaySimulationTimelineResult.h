#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "simulation/runtime/definition/ReplaySimulationRunResult.h"
#include "vantorel/finish_time/FinishTimeEstimate.h"

#include <optional>
#include <vector>

// How far the recorded position was from the tick's target.
struct ReplayTrajectoryDeviation {
    GmVec3 targetPosition;
    // The write position minus the target.
    GmVec3 delta;
    float distance = 0.0f;
};

// The car after one observed tick.
struct ReplayTrajectoryObservation {
    // The body's current frame.
    GmVec3 simulatedPosition;
    // The body's write state, the position the game records.
    GmVec3 writePosition;
    std::optional<ReplayTrajectoryDeviation> comparison;
    std::optional<u32> finishTickMs;
    std::optional<vantorel::FinishTimeEstimate> finishTime;
};

// The outcome of a run; on failure only the result (and the observations
// made before it) count.
struct ReplaySimulationTimelineResult {
    ReplaySimulationRunResult result = ReplaySimulationRunResult::InvalidControlTimeline;
    // Whole-timeline runs only, one per observed tick.
    std::vector<ReplayTrajectoryObservation> observations;
    bool raceCompleted = false;
    // The time of the tick that counted the finish.
    std::optional<u32> finishTimeMs;
    std::optional<vantorel::FinishTimeEstimate> finishTime;
    // Only when stunts are simulated.
    std::optional<u32> stuntsScore;
    // During this run, or since the incremental start.
    u32 executedRespawnCount = 0;
};
