#include "support/installed_game/SyntheticReplayRun.h"

#include "format/assets/vehicle/DefaultVehiclePackArchive.h"
#include "format/assets/vehicle/InstalledVehicleAssetGraph.h"
#include "format/pack/CPlugFilePack.h"
#include "format/pack/installed/InstalledPackAssetRepository.h"
#include "format/replay/ReplayFileReader.h"
#include "format/static_solid/vehicle/DefaultVehicleSolidArchive.h"
#include "simulation/control/BuildReplayControlPlan.h"
#include "simulation/control/ReplayControlPlanRequest.h"
#include "simulation/runtime/definition/BuildReplaySimulationDefinition.h"
#include "validation/planning/CGameCtnReplayChallengeMapPreload.h"

#include <string_view>
#include <utility>

namespace gametest {

namespace {

template <typename T>
T Fail(std::string* failure, std::string_view step, T none = {})
{
    if (failure != nullptr) {
        *failure = std::string(step);
    }
    return none;
}

}  // namespace

std::optional<DodoFormat::ReplayVehicleSourceBundle> LoadPackVehicle(const SyntheticInstalledGame& game,
                                                                     const char* packName)
{
    const std::vector<u8>& bytes =
        std::string_view(packName) == EnvironmentName ? game.EnvironmentPackBytes() : game.VehiclePackBytes();
    // As the validation state's vehicle step: the pack, its vehicle graph,
    // the pack data and the car solid.
    CPlugFilePack pack;
    if (bytes.empty() || !pack.OpenFromMemory(bytes.data(), bytes.size(), game.Keys(), packName)) {
        return std::nullopt;
    }
    std::optional<DodoFormat::InstalledVehicleAssetGraph> graph =
        DodoFormat::InstalledVehicleAssetGraph::ResolveFromPack(pack);
    if (!graph) {
        return std::nullopt;
    }
    std::optional<DodoFormat::DefaultVehiclePackData> data = DodoFormat::DefaultVehiclePackArchive::LoadFromPack(pack, *graph);
    std::optional<ReplayVehicleSolidDefinition> solid = DodoFormat::DefaultVehicleSolidArchive::LoadFromPack(pack, *graph);
    if (!data || !solid) {
        return std::nullopt;
    }
    DodoFormat::ReplayVehicleSourceBundle bundle;
    bundle.solid = std::move(*solid);
    bundle.tuning = std::move(data->tuning);
    bundle.vehicle = std::move(data->vehicle);
    if (!bundle.IsComplete()) {
        return std::nullopt;
    }
    return bundle;
}

std::optional<ReplaySimulationDefinition> PackVehicleDefinition(const SyntheticInstalledGame& game)
{
    const std::optional<DodoFormat::ReplayVehicleSourceBundle> vehicle = LoadPackVehicle(game);
    if (!vehicle) {
        return std::nullopt;
    }
    ReplaySimulationDefinitionBuild build = BuildReplaySimulationDefinition(*vehicle, std::nullopt);
    if (!build) {
        return std::nullopt;
    }
    return std::move(build).Value();
}

std::unique_ptr<ReplaySimulationSession> PrepareReplaySession(const SyntheticInstalledGame& game,
                                                              const DodoFormat::ReplayFile& replay,
                                                              vantorel::SimulationBackend backend,
                                                              std::string* failure)
{
    using Session = std::unique_ptr<ReplaySimulationSession>;
    std::unique_ptr<DodoFormat::InstalledPackAssetRepository> environment = game.OpenEnvironment();
    if (environment == nullptr || environment->LoadedPack() == nullptr) {
        return Fail<Session>(failure, "the environment pack does not open");
    }
    // As the validation prepares a replay's map: scene, challenge, water and
    // static scene, into the session.
    auto session = std::make_unique<ReplaySimulationSession>(backend);
    vantorel::detail::CGameCtnReplayChallengeMapPreload preload;
    using vantorel::detail::ReplayChallengePreloadResult;
    if (preload.Preload(replay.MapInput(), *environment, *session) != ReplayChallengePreloadResult::Success) {
        return Fail<Session>(failure, "the replay's map does not preload");
    }
    session->ActivateStaticScene();
    session->ConfigureReplayRace(replay.ChallengeMetadata());
    return session;
}

std::optional<ReplayControlPlan> ReplayRunControlPlan(const DodoFormat::ReplayFile& replay, u32 horizonMs)
{
    // As the sandbox builds its plan from a scenario's inputs.
    ReplayControlPlanRequest request(replay.InputTimeline());
    request.controlTickMs = ReplayRunTickMs;
    request.validationDurationMs = static_cast<s32>(horizonMs);
    request.validationPrestartMs = ReplayRunPrestartMs;
    request.inputTimeBaseMs = ReplayRunInputTimeBaseMs;
    request.enableRaceSimulationAfterMs = static_cast<s32>(ReplayRunPrestartMs);
    request.establishRaceSpawnAtMs = 0;
    ReplayControlPlan plan;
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
        return Fail<Run>(failure, "the replay does not decode");
    }
    std::optional<ReplaySimulationDefinition> definition = PackVehicleDefinition(game);
    if (!definition) {
        return Fail<Run>(failure, "the vehicle pack's car does not load");
    }
    run.definition = std::move(*definition);
    const DodoFormat::ReplayInputMetadata& inputs = run.replay.InputTimeline().Metadata();
    std::optional<ReplayControlPlan> plan = ReplayRunControlPlan(run.replay, inputs.durationMs + ReplayRunHorizonMarginMs);
    if (!plan) {
        return Fail<Run>(failure, "the replay's inputs make no control plan");
    }
    run.plan = std::move(*plan);
    run.validationSeed = inputs.validationSeed;
    run.session = PrepareReplaySession(game, run.replay, backend, failure);
    if (run.session == nullptr) {
        return std::nullopt;
    }
    return run;
}

}  // namespace gametest
