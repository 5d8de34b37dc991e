#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "vantorel/finish_time/FinishTimeEstimate.h"

#include <optional>

// How a replay's re-simulated run compares with what the replay recorded.
namespace vantorel::detail {

enum class ReplayValidationStatus : u32 {
    Valid = 0,
    // Part of the vocabulary; nothing produces it.
    ValidPrefix = 1,
    WrongSimulation = 2,
    IncompleteStandaloneRun = 3,
    RaceCompletionUnavailable = 4,
    ExpectingCompletedRace = 5,
    RaceTimeMismatch = 6,
    StuntsScoreMismatch = 7,
    RespawnCountMismatch = 8,
    RespawnExpectationUnavailable = 9,
    ObservationError = 10,
    IncompatibleReplayVersion = 11,
    InputUnavailable = 12,
};

enum class ReplayValidationOutcome : u32 {
    Invalid = 0,
    Valid = 1,
    WrongSimulation = 2,
    Unavailable = 3,
    Error = 4,
};

enum class ReplayObservationError : u32 {
    NonFiniteDistance = 0,
    ReplayMetadataUnavailable = 1,
};

// The comparison at one ghost sample.
struct ReplayValidationDeviation {
    u32 comparisonOrdinal = 0;
    // On the race clock.
    u32 ghostTimeMs = 0;
    // The same instant with the pre-start.
    u32 simulationTimeMs = 0;
    float distance = 0.0f;
    GmVec3 simulatedPosition;
    GmVec3 writePosition;
    GmVec3 targetPosition;
};

struct ReplayValidationMetadata {
    u64 sampleCount = 0;
    u32 samplePeriodMs = 0;
    u64 encodedGhostSampleByteCount = 0;
    u64 encodedGhostStateByteCount = 0;
    u32 inputDurationMs = 0;
    std::optional<s32> expectedRaceTimeMs;
    std::optional<s32> expectedRespawns;
    u32 requestedSamples = 0;
    u64 expectedSamples = 0;
    u64 actionCount = 0;
    u64 eventCount = 0;
};

struct ReplayValidationVerdict {
    ReplayValidationStatus status = ReplayValidationStatus::Valid;
    ReplayValidationOutcome outcome = ReplayValidationOutcome::Valid;
    u32 measuredSamples = 0;
    u32 expectedSamples = 0;
    // Compared samples whose distance was finite.
    u32 comparedExactGhostStateCount = 0;
    bool wrongSimulation = false;
    std::optional<ReplayValidationDeviation> firstDivergence;
    std::optional<ReplayValidationDeviation> firstExactDeviation;
    float maxDeviation = 0.0f;
    std::optional<u32> maxDeviationTimeMs;
    float maxDeviationDistance = 0.0f;
    std::optional<ReplayObservationError> observationError;
};

struct ReplayRaceOutcome {
    std::optional<bool> raceCompleted;
    std::optional<s32> raceTimeMs;
    std::optional<FinishTimeEstimate> raceTime;
    std::optional<u32> stuntsScore;
    u32 respawnCount = 0;
};

struct ReplayFileValidationResult {
    ReplayValidationMetadata metadata;
    ReplayValidationVerdict validation;
    ReplayRaceOutcome raceOutcome;
};

// How the simulated race ended, on the race clock.
struct SimulatedRaceSummary {
    std::optional<bool> raceCompleted;
    std::optional<s32> raceTimeMs;
    std::optional<FinishTimeEstimate> raceTime;
    std::optional<s32> finishTimeMs;
    std::optional<s32> stuntsScore;
    std::optional<s32> respawnCount;
};

// The last recorded finish press and the respawns, from the replay's inputs.
struct ReplayInputTail {
    std::optional<s32> finishTimeMs;
    u32 respawnCount = 0;
};

}  // namespace vantorel::detail
