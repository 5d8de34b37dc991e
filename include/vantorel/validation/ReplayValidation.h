#pragma once

#include "vantorel/finish_time/FinishTimeEstimate.h"
#include "vantorel/simulation/SimulationBackend.h"
#include "vantorel/validation/ValidationContext.h"
#include "vantorel/validation/ValidationError.h"
#include "vantorel/validation/ValidationTypes.h"

#include <cstdint>
#include <optional>
#include <vector>

// Does re-simulating a replay's recorded inputs reproduce the run its ghost
// recorded, and does the run end as the replay claims?
namespace vantorel {

// Every member must be set, and none may be 0.
struct ValidationOptions {
    // At most this many ghost samples are compared.
    std::uint32_t requestedSamples = 0;
    std::uint32_t controlTickMs = 0;
    // The pre-start simulated before the race clock starts.
    std::uint32_t validationPrestartMs = 0;
    SimulationBackend backend = SimulationBackend::Reference;
};

struct ReplayValidationRequest {
    ByteView replayBytes;
    ReplayIdentity identity;
};

enum class ValidationStatus : std::uint32_t {
    Valid = 0,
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
    // A run with scripted inputs is never valid, however well it matches.
    ScriptedReplay = 13,
};

enum class ValidationOutcome : std::uint32_t {
    Invalid = 0,
    Valid = 1,
    WrongSimulation = 2,
    Unavailable = 3,
    Error = 4,
};

enum class ObservationError : std::uint32_t {
    NonFiniteDistance = 0,
    ReplayMetadataUnavailable = 1,
};

enum class ReplayProvenance : std::uint8_t {
    Unmarked = 0,
    Scripted = 1,
};

// Whether a scripted replay's inputs reproduce its ghost.
enum class InputGhostMatch : std::uint8_t {
    Undetermined = 0,
    Match = 1,
    Mismatch = 2,
};

// The position comparison at one ghost sample.
struct ValidationDeviation {
    std::uint32_t comparisonOrdinal = 0;
    // On the race clock.
    std::uint32_t ghostTimeMs = 0;
    // The same instant on the simulation clock, pre-start included.
    std::uint32_t simulationTimeMs = 0;
    // Between writePosition and targetPosition, in metres.
    float distance = 0.0f;
    Vector3 simulatedPosition;
    Vector3 writePosition;
    Vector3 targetPosition;
};

struct ValidationReplayMetadata {
    MapEnvironment mapEnvironment = MapEnvironment::Unknown;
    VehicleModel vehicleModel = VehicleModel::Unknown;
    std::optional<PlayMode> playMode;
    std::optional<std::uint32_t> expectedStuntsScore;
    std::uint64_t sampleCount = 0;
    std::uint32_t samplePeriodMs = 0;
    std::uint64_t encodedGhostSampleByteCount = 0;
    std::uint64_t encodedGhostStateByteCount = 0;
    std::uint32_t inputDurationMs = 0;
    std::optional<std::int32_t> expectedRaceTimeMs;
    std::optional<std::int32_t> expectedRespawns;
    std::uint32_t requestedSamples = 0;
    std::uint64_t expectedSamples = 0;
    std::uint64_t actionCount = 0;
    std::uint64_t eventCount = 0;
    ReplayProvenance replayProvenance = ReplayProvenance::Unmarked;
};

struct ValidationSimulatedRace {
    std::optional<bool> raceCompleted;
    std::optional<std::int32_t> raceTimeMs;
    std::optional<FinishTimeEstimate> raceTime;
    std::optional<std::uint32_t> stuntsScore;
    std::uint32_t respawnCount = 0;
};

struct ValidationReport {
    ReplayIdentity replay;
    // Only for status Valid.
    bool valid = false;
    ValidationStatus status = ValidationStatus::Valid;
    ValidationOutcome outcome = ValidationOutcome::Valid;
    std::uint32_t measuredSamples = 0;
    std::uint32_t expectedSamples = 0;
    std::uint32_t comparedExactGhostStateCount = 0;
    bool wrongSimulation = false;
    std::optional<ValidationDeviation> firstDivergence;
    std::optional<ValidationDeviation> firstExactDeviation;
    float maxDeviation = 0.0f;
    std::optional<std::uint32_t> maxDeviationTimeMs;
    float maxDeviationDistance = 0.0f;
    std::optional<ObservationError> observationError;
    ValidationReplayMetadata metadata;
    ValidationSimulatedRace simulation;
    InputGhostMatch inputGhostMatch = InputGhostMatch::Undetermined;
};

// One attempt per request, in request order.
struct ReplayBatchReport {
    std::vector<Result<ValidationReport>> attempts;
};

// A replay that diverges or ends otherwise than it claims is a report, not
// an error; errors are failures to decode, route, prepare or simulate it.
Result<ValidationReport> ValidateReplay(ValidationContext& context, ByteView replayBytes,
                                        const ReplayIdentity& identity, const ValidationOptions& options) noexcept;
// Sequential, on one context whose caches serve every replay.
Result<ReplayBatchReport> ValidateReplayBatch(ValidationContext& context,
                                              const std::vector<ReplayValidationRequest>& requests,
                                              const ValidationOptions& options) noexcept;

}  // namespace vantorel
