/*
 * Turns a replay and the Packs folder of a synthetic game into what a test needs to run the
 * simulation itself: a session, a definition, a tick plan and a seed. PrepareReplayRun is the full
 * path: it decodes the bytes, builds the control plan from the recorded inputs, then has
 * PrepareFromPacks open the packs and prepare the session. PrepareReplaySession takes a replay
 * that is already decoded and gives only the session, while ReplayRunControlPlan needs no packs at
 * all. Failures come back as an empty optional or a null pointer, and those that go through Fail
 * also name the step in the caller's string.
 */
#include "support/installed_game/SyntheticReplayRun.h"

#include "format/replay/ReplayChallengeMetadata.h"
#include "format/replay/ReplayFileReader.h"
#include "simulation/control/BuildReplayControlPlan.h"
#include "simulation/control/ReplayControlInputEvents.h"
#include "simulation/control/ReplayControlPlanRequest.h"
#include "validation/api/ReplaySimulationPreparation.h"
#include "validation/api/ValidationContextImpl.h"
#include "validation/planning/ReplayAssetRoute.h"
#include "vantorel/validation/AssetSource.h"
#include "vantorel/validation/ValidationContext.h"

#include <string_view>
#include <utility>

namespace gametest {

namespace synthetic_replay_run_detail {

// Lets a failing step be reported and returned in one statement. With T an optional, the defaulted
// none is an empty one, so Fail<Prepared>(failure, "...") returns no value. The string is written
// on failure only, so after a success it still holds whatever the caller had in it.
template <typename T>
T Fail(std::string* failure, std::string_view step, T none = {})
{
    if (failure != nullptr) {
        *failure = std::string(step);
    }
    return none;
}

// The library's own preparation of a replay's session and definition, over
// the game's Packs folder; the race configured from the map.
std::optional<vantorel::detail::PreparedReplaySimulation> PrepareFromPacks(
    const SyntheticInstalledGame& game, const DodoFormat::ReplayFile& replay, vantorel::SimulationBackend backend,
    std::string* failure)
{
    using Prepared = std::optional<vantorel::detail::PreparedReplaySimulation>;
    vantorel::detail::ReplayAssetRoute route;
    if (vantorel::detail::BuildReplayAssetRoute(replay, &route) != vantorel::detail::ReplayAssetRouteResult::Success) {
        return Fail<Prepared>(failure, "the replay has no asset route");
    }
    vantorel::Result<vantorel::AssetSource> source = vantorel::OpenInstalledPackDirectory(game.PacksDirectoryText());
    if (!source) {
        return Fail<Prepared>(failure, "the Packs folder does not open");
    }
    vantorel::Result<vantorel::ValidationContext> context =
        vantorel::CreateValidationContext(std::move(source).Value());
    // Value() is read only when the context was made; a failed creation and an absent state both
    // end as null and share the check below.
    vantorel::detail::ValidationState* state =
        context ? vantorel::detail::ValidationContextAccess::State(context.Value()) : nullptr;
    if (state == nullptr) {
        return Fail<Prepared>(failure, "no validation context");
    }
    vantorel::Result<vantorel::detail::PreparedReplaySimulation> prepared =
        vantorel::detail::PrepareReplaySimulation(*state, replay, route, backend, {"synthetic replay run"});
    if (!prepared) {
        return Fail<Prepared>(failure, "the replay's map or car does not prepare");
    }
    // Done here, before the session is handed out, so that both callers get one whose race is
    // already configured from the map.
    prepared.Value().session->ConfigureReplayRace(replay.ChallengeMetadata());
    return std::move(prepared).Value();
}

}  // namespace synthetic_replay_run_detail

std::unique_ptr<ReplaySimulationSession> PrepareReplaySession(const SyntheticInstalledGame& game,
                                                              const DodoFormat::ReplayFile& replay,
                                                              vantorel::SimulationBackend backend,
                                                              std::string* failure)
{
    std::optional<vantorel::detail::PreparedReplaySimulation> prepared =
        synthetic_replay_run_detail::PrepareFromPacks(game, replay, backend, failure);
    return prepared ? std::move(prepared->session) : nullptr;
}

// Gives no reason when it fails, so a caller that reports failures adds its own text. horizonMs is
// cast to a signed value and must not exceed 2147483647.
std::optional<ReplayControlPlan> ReplayRunControlPlan(const DodoFormat::ReplayFile& replay, u32 horizonMs)
{
    // As the sandbox builds its plan from a scenario's inputs.
    const std::vector<ReplayControlInputEvent> events = ControlInputEventsOf(replay.InputTimeline());
    ReplayControlPlanRequest request(events);
    request.controlTickMs = ReplayRunTickMs;
    request.validationDurationMs = static_cast<s32>(horizonMs);
    request.validationPrestartMs = ReplayRunPrestartMs;
    request.inputTimeBaseMs = ReplayRunInputTimeBaseMs;
    // The same constant as the pre-start length above: the spawn is established at 0 and race
    // simulation is enabled once the pre-start is over.
    request.enableRaceSimulationAfterMs = static_cast<s32>(ReplayRunPrestartMs);
    request.establishRaceSpawnAtMs = 0;
    // Stunt scoring on a stunts map, with the map's time limit.
    vantorel::detail::ReplayAssetRoute route;
    // The mode is read only after the route was built; a replay without a route counts as not
    // stunts here instead of failing. A stunts map that gives no limit gets the format's default,
    // and other maps get 0.
    const bool stunts =
        vantorel::detail::BuildReplayAssetRoute(replay, &route) == vantorel::detail::ReplayAssetRouteResult::Success &&
        route.validationMode == vantorel::detail::ReplayValidationMode::Stunts;
    request.baseActions.enableStuntsSimulation = stunts;
    request.baseActions.stuntsTimeLimitMs =
        stunts ? replay.ChallengeMetadata().stuntsTimeLimitMs.value_or(DodoFormat::DefaultChallengeStuntsTimeLimitMs) : 0;
    ReplayControlPlan plan;
    // A plan without ticks counts as a failure, so callers can rely on at least one tick.
    if (BuildReplayControlPlan(request, &plan) != ReplayControlPlanBuildResult::Success || plan.ticks.empty()) {
        return std::nullopt;
    }
    return plan;
}

std::optional<PreparedReplayRun> PrepareReplayRun(const SyntheticInstalledGame& game, const std::vector<u8>& replayBytes,
                                                  std::string* failure, vantorel::SimulationBackend backend)
{
    using Run = std::optional<PreparedReplayRun>;
    PreparedReplayRun run;
    if (DodoFormat::ReadReplayBytes(replayBytes.data(), replayBytes.size(), &run.replay) !=
        DodoFormat::ReplayFileReadError::Success) {
        return synthetic_replay_run_detail::Fail<Run>(failure, "the replay does not decode");
    }
    const DodoFormat::ReplayInputMetadata& inputs = run.replay.InputTimeline().Metadata();
    // The plan runs past the recorded inputs by the margin: inputs of 7000 ms give a horizon of
    // 7000 plus ReplayRunHorizonMarginMs. It is built before the packs are opened, so unusable
    // inputs are reported first.
    std::optional<ReplayControlPlan> plan = ReplayRunControlPlan(run.replay, inputs.durationMs + ReplayRunHorizonMarginMs);
    if (!plan) {
        return synthetic_replay_run_detail::Fail<Run>(failure, "the replay's inputs make no control plan");
    }
    run.plan = std::move(*plan);
    run.validationSeed = inputs.validationSeed;
    std::optional<vantorel::detail::PreparedReplaySimulation> prepared =
        synthetic_replay_run_detail::PrepareFromPacks(game, run.replay, backend, failure);
    // PrepareFromPacks has already written the reason, so it is not replaced here.
    if (!prepared) {
        return std::nullopt;
    }
    run.session = std::move(prepared->session);
    run.definition = std::move(prepared->definition);
    return run;
}

}  // namespace gametest
