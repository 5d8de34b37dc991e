/*
 * Builds replay files for a synthetic map in memory and drives their inputs through the
 * simulation, so tests can compare a ghost with a run made by the same code. A replay description
 * is encoded to bytes, decoded again, routed to its assets, prepared against the installed packs
 * and simulated over one timeline. The positions seen at compared samples then become the ghost of
 * a matching replay. A failed step on that path throws instead of returning a partial result.
 */
#include "support/validation/SimulatedGhostReplay.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "format/archive/ids/GameIds.h"
#include "format/replay/ReplayFile.h"
#include "format/replay/ReplayFileReader.h"
#include "simulation/backends/SimulationBackendRouting.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "support/replay/ChallengeWriter.h"
#include "support/replay/ReplayWriter.h"
#include "validation/api/ReplaySimulationPreparation.h"
#include "validation/api/ValidationContextImpl.h"
#include "validation/evaluation/ReplayEvaluation.h"
#include "validation/evaluation/ReplayValidationSession.h"
#include "vantorel/validation/AssetSource.h"
#include "vantorel/validation/ValidationContext.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace validationtest {

namespace simulated_ghost_replay_detail {

// The map as the synthetic game's own replays embed it.
std::vector<GmVec3> GhostPositions(const GhostReplay& replay)
{
    // Positions given by the caller are used as they are, with no check that their number fits the
    // race time.
    if (!replay.ghostPositions.empty()) {
        return replay.ghostPositions;
    }
    // One sample at time 0 plus one for each full period: 1230 ms at 100 ms gives 12 + 1 = 13
    // samples, the last at 1200 ms. A period of 0 gives a single sample and avoids dividing by
    // zero.
    const u32 samples = replay.samplePeriodMs == 0 ? 1 : replay.raceTimeMs / replay.samplePeriodMs + 1;
    return std::vector<GmVec3>(samples, GmVec3{0.0f, 0.0f, 0.0f});
}

void Require(bool condition, const std::string& what)
{
    // Callers build the message before the check runs, so its expression has to be valid on
    // success too.
    if (!condition) {
        throw std::runtime_error("simulated ghost: " + what);
    }
}

}  // namespace simulated_ghost_replay_detail

// The race time, respawn count and inputs are written as given. Nothing here checks that they
// agree, so a test can describe a ghost whose claims differ from its drive.
std::vector<u8> GhostReplayBytes(const GhostReplay& replay)
{
    replaytest::GhostStateSpec state;
    state.samplePeriodMs = replay.samplePeriodMs;
    state.positions = simulated_ghost_replay_detail::GhostPositions(replay);
    replaytest::GhostSpec ghost;
    ghost.chunks = {
        replaytest::Words({DodoFormat::GameIds::Ghost::Chunk(0x0C), 0}),
        replaytest::ValueChunk(DodoFormat::GameIds::Ghost::RaceTimeChunk, replay.raceTimeMs),
        replaytest::ValueChunk(DodoFormat::GameIds::Ghost::RespawnCountChunk, replay.respawnCount),
    };
    // Without a stunt score the chunk is left out altogether, which differs from writing a score
    // of 0.
    if (replay.stuntScore) {
        ghost.chunks.push_back(replaytest::ValueChunk(DodoFormat::GameIds::Ghost::StuntScoreChunk, *replay.stuntScore));
    }
    ghost.chunks.push_back(replaytest::VehicleChunk({"VudirizCar", gametest::EnvironmentName, gametest::MapAuthor}));
    ghost.chunks.push_back(replaytest::StateChunk(state));
    ghost.chunks.push_back(replaytest::InputChunk(replay.inputs));
    replaytest::GhostListSpec ghosts;
    ghosts.ghosts = {std::move(ghost)};
    replaytest::ReplaySpec spec;
    spec.container = replaytest::ReplayContainer();
    spec.body = {replaytest::MapChunk(replaytest::BuildChallengeFile(
                     gametest::SyntheticChallengeSpec(replay.map, replay.playMode, replay.decoration))),
                 replaytest::GhostsChunk(ghosts)};
    return replaytest::BuildReplayFile(spec);
}

SimulatedGhost SimulateGhost(const gametest::SyntheticInstalledGame& game, const GhostReplay& replay,
                             const vantorel::ValidationOptions& options)
{
    using namespace vantorel;
    // Going through bytes and the reader gives the run the data a replay file would give, not the
    // fields of the description.
    const std::vector<u8> bytes = GhostReplayBytes(replay);
    DodoFormat::ReplayFile decoded;
    simulated_ghost_replay_detail::Require(
        DodoFormat::ReadReplayBytes(bytes.data(), bytes.size(), &decoded) == DodoFormat::ReplayFileReadError::Success,
        "the replay does not decode");
    detail::ReplayAssetRoute route;
    simulated_ghost_replay_detail::Require(
        detail::BuildReplayAssetRoute(decoded, &route) == detail::ReplayAssetRouteResult::Success,
        "the replay has no route");

    Result<AssetSource> source = OpenInstalledPackDirectory(game.PacksDirectoryText());
    simulated_ghost_replay_detail::Require(static_cast<bool>(source), "the packs do not open");
    Result<ValidationContext> context = CreateValidationContext(std::move(source).Value());
    simulated_ghost_replay_detail::Require(static_cast<bool>(context), "no validation context");
    // The state is a raw pointer obtained from the context, so the context stays in scope until
    // the function returns.
    detail::ValidationState* state = detail::ValidationContextAccess::State(context.Value());
    simulated_ghost_replay_detail::Require(state != nullptr, "no validation state");

    // The scope is opened before preparation and restored only after the results are read, so the
    // preparation and the whole run lie inside it.
    dodo::simulation::DeterministicExecutionScope scope;
    simulated_ghost_replay_detail::Require(scope.Established(), "no deterministic scope");
    Result<detail::PreparedReplaySimulation> prepared = detail::PrepareReplaySimulation(
        *state, decoded, route, simulation::ResolveLeafBackend(options.backend), {"simulated ghost"});
    // Error() is read only when preparation failed, because this argument is evaluated on success
    // as well.
    simulated_ghost_replay_detail::Require(static_cast<bool>(prepared), prepared ? "" : prepared.Error().diagnostic);

    // These three options shape the request and the control plan; the backend option has already
    // been used in the preparation above.
    detail::ReplayValidationConfiguration configuration;
    configuration.requestedSamples = options.requestedSamples;
    configuration.controlTickMs = options.controlTickMs;
    configuration.validationPrestartMs = options.validationPrestartMs;
    const detail::ReplayEvaluationRequest request =
        detail::BuildReplayEvaluationRequest(decoded, route.validationMode, configuration);
    ReplayControlPlan plan;
    simulated_ghost_replay_detail::Require(
        detail::BuildReplayValidationControlPlan(detail::MakeReplayEvaluationInput(decoded), request, &plan) ==
            detail::ReplayValidationExecutionResult::Success,
        "no control plan");

    // The session is borrowed from the prepared result, which must outlive the run.
    ReplaySimulationSession& session = *prepared.Value().session;
    // The race rules come from the request and are set before the timeline starts.
    session.ConfigureReplayRace(request.playMode, request.isLapRace, request.lapCount);
    const ReplaySimulationTimelineResult run =
        session.SimulateTimeline(prepared.Value().definition, plan.ticks, request.validationSeed);
    simulated_ghost_replay_detail::Require(run.result == ReplaySimulationRunResult::Success, "the run failed");

    SimulatedGhost ghost;
    for (const ReplayTrajectoryObservation& observation : run.observations) {
        // Observations without a comparison belong to no ghost sample. Skipping them keeps the
        // positions in step with the compared samples, in run order.
        if (observation.comparison) {
            ghost.positions.push_back(observation.writePosition);
        }
    }
    // The run's clock includes the prestart, so it is taken off: a finish at 3230 with a prestart
    // of 2000 gives 1230. A finish before the prestart ends would go below zero, so it leaves the
    // race time empty, as a run without a finish does.
    if (run.finishTimeMs && *run.finishTimeMs >= options.validationPrestartMs) {
        ghost.raceTimeMs = *run.finishTimeMs - options.validationPrestartMs;
    }
    simulated_ghost_replay_detail::Require(scope.Restore(), "the deterministic scope was not restored");
    return ghost;
}

GhostReplay MatchingGhostReplay(const gametest::SyntheticInstalledGame& game, GhostReplay replay,
                                const vantorel::ValidationOptions& options)
{
    // The first run uses whatever positions the replay came with, zeros by default, and its
    // results replace them all. The race time is not touched, even when the simulated car finishes
    // at another time.
    replay.ghostPositions = SimulateGhost(game, replay, options).positions;
    return replay;
}

}  // namespace validationtest
