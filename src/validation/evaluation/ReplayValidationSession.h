#pragma once

#include "engine/core/Types.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/runtime/session/ReplaySimulationTimelineResult.h"
#include "validation/evaluation/ReplayEvaluation.h"
#include "validation/evaluation/ReplayFileValidationResult.h"
#include "validation/evaluation/ReplayValidationExecutionResult.h"
#include "validation/planning/ReplayAssetRoute.h"
#include "vantorel/result/DiscriminatedResult.h"

#include <optional>

class ReplaySimulationSession;
struct ReplaySimulationDefinition;

namespace DodoFormat {
class ReplayFile;
class ReplayGhostTrajectory;
class ReplayInputTimeline;
}  // namespace DodoFormat

// One replay's run through a session, compared with its ghost and judged
// against what the replay claims.
namespace vantorel::detail {

using ReplayFileValidationBuild = DiscriminatedResult<ReplayFileValidationResult, ReplayValidationExecutionResult>;

// Borrowed from the decoded replay, which must outlive it.
struct ReplayEvaluationInput {
    const DodoFormat::ReplayInputTimeline& inputTimeline;
    const DodoFormat::ReplayGhostTrajectory& ghostTrajectory;
    std::optional<u32> stuntsTimeLimitMs;
};

ReplayEvaluationInput MakeReplayEvaluationInput(const DodoFormat::ReplayFile& replay);

// Checks the request against the ghost and lays the run's ticks, with an
// observation at each requested ghost sample.
ReplayValidationExecutionResult BuildReplayValidationControlPlan(const ReplayEvaluationInput& input,
                                                                 const ReplayEvaluationRequest& request,
                                                                 ReplayControlPlan* plan);

ReplayValidationExecutionResult MapReplaySimulationRunResult(ReplaySimulationRunResult result);

// Outside Race mode the replay's own inputs say whether and when the race
// ended; false when that finish does not fit the simulation clock.
bool ApplyReplayEvaluationExpectation(const ReplayEvaluationRequest& request, const ReplayInputTail& tail,
                                      ReplaySimulationTimelineResult& run);

SimulatedRaceSummary SummarizeSimulatedRace(const ReplayEvaluationRequest& request,
                                            const ReplaySimulationTimelineResult& run,
                                            std::optional<s32> observedFinishMs);

void EvaluateReplayRun(const ReplayEvaluationRequest& request, const ReplaySimulationTimelineResult& run,
                       ReplayValidationVerdict& validation, ReplayRaceOutcome& raceOutcome);

// Runs the whole replay once in the session; fills the records only on Success.
ReplayValidationExecutionResult RunReplayValidationTimeline(const ReplayEvaluationInput& input,
                                                            const ReplayEvaluationRequest& request,
                                                            ReplaySimulationSession& session,
                                                            const ReplaySimulationDefinition& definition,
                                                            ReplayValidationVerdict& validation,
                                                            ReplayRaceOutcome& raceOutcome);

// The session must hold the replay's map with its static scene active and
// no run yet; it is run once.
ReplayFileValidationBuild ValidateReplayFile(const DodoFormat::ReplayFile& replay, ReplayValidationMode validationMode,
                                             ReplaySimulationSession& session,
                                             const ReplaySimulationDefinition& definition,
                                             const ReplayValidationConfiguration& configuration);

}  // namespace vantorel::detail
