#pragma once

#include "engine/core/Types.h"
#include "engine/game/challenge/EChallengePlayMode.h"
#include "format/replay/ReplayInputTimeline.h"
#include "simulation/control/ReplayControlTick.h"
#include "validation/evaluation/ReplayFileValidationResult.h"
#include "validation/planning/ReplayAssetRoute.h"

#include <optional>
#include <vector>

namespace DodoFormat {
class ReplayFile;
class ReplayGhostTrajectory;
}  // namespace DodoFormat

// The steps of a replay's evaluation that read the replay and the run's
// summary only: what is expected of the run, and the verdict on it.
namespace vantorel::detail {

inline constexpr u32 ReplayInputTimeBaseMs = 100000;
// A ghost sample this far or farther from the run means the run diverged.
inline constexpr float ReplayDivergenceDistance = 0.1f;
// A race time within this many ms of the recorded one matches.
inline constexpr s64 ReplayRaceTimeToleranceMs = 10;
inline constexpr u32 ReplayRespawnCountCap = 999;

struct ReplayValidationConfiguration {
    u32 requestedSamples = 0;
    u32 controlTickMs = 0;
    u32 validationPrestartMs = 0;
    ReplayRaceTransitionActions baseActions;
    u32 inputTimeBaseMs = ReplayInputTimeBaseMs;

    bool IsValid() const { return requestedSamples != 0 && controlTickMs != 0 && validationPrestartMs != 0; }
};

struct ReplayEvaluationRequest {
    ReplayValidationMode validationMode = ReplayValidationMode::Race;
    u64 ghostSampleCount = 0;
    u32 ghostSamplePeriodMs = 0;
    u32 requestedSamples = 0;
    u64 expectedSamples = 0;
    u32 controlTickMs = 0;
    u32 validationPrestartMs = 0;
    ReplayRaceTransitionActions baseActions;
    u32 inputTimeBaseMs = ReplayInputTimeBaseMs;
    u32 validationSeed = 0;
    u32 inputDurationMs = 0;
    std::optional<s32> enableRaceSimulationAfterMs;
    std::optional<s32> establishRaceSpawnAtMs;
    std::optional<s32> expectedRaceTimeMs;
    std::optional<s32> expectedStuntsScore;
    std::optional<s32> expectedRespawns;
    EChallengePlayMode playMode = EChallengePlayMode::Race;
    bool isLapRace = false;
    u32 lapCount = 1;
};

// Samples up to the time, at most all of them; a negative time means all.
u64 GhostSampleCountForTime(const DodoFormat::ReplayGhostTrajectory& trajectory, s64 timeMs);
// The samples a full comparison needs: through the recorded race time, or
// through the input duration when the race time is recorded as -1.
u64 ExpectedGhostSampleCount(const DodoFormat::ReplayFile& replay);

ReplayValidationMetadata BuildReplayValidationMetadata(const DodoFormat::ReplayFile& replay,
                                                       const ReplayValidationConfiguration& configuration);
// Replays that cannot be validated at all; empty when validation goes on.
std::optional<ReplayFileValidationResult> ClassifyReplayCompatibility(
    const DodoFormat::ReplayFile& replay, const ReplayValidationConfiguration& configuration);
std::optional<ReplayFileValidationResult> ClassifyReplayInputAvailability(
    const DodoFormat::ReplayFile& replay, const ReplayValidationConfiguration& configuration);

ReplayEvaluationRequest BuildReplayEvaluationRequest(const DodoFormat::ReplayFile& replay,
                                                     ReplayValidationMode validationMode,
                                                     const ReplayValidationConfiguration& configuration);

// Respawns at or after the origin, and the final finish press as an offset from it.
ReplayInputTail SummarizeReplayInputTail(const std::vector<DodoFormat::ReplayInputEvent>& events, u32 originMs);

// Whether the completed run ended as the replay claims.
bool JudgeReplayExpectations(const ReplayEvaluationRequest& request, const SimulatedRaceSummary& summary);
// Gives a verdict that the ghost comparison left Valid its final status.
void ClassifyReplayRun(const ReplayEvaluationRequest& request, const SimulatedRaceSummary& summary,
                       ReplayValidationVerdict& verdict);

}  // namespace vantorel::detail
