#include "validation/api/ReplaySimulationPreparation.h"

#include "format/replay/ReplayFile.h"
#include "simulation/runtime/definition/BuildReplaySimulationDefinition.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "validation/api/ReplayValidationErrors.h"
#include "validation/api/ValidationState.h"
#include "validation/planning/CGameCtnReplayChallengeMapPreload.h"

#include <utility>

namespace vantorel::detail {

PreparedReplaySimulation::PreparedReplaySimulation() = default;
PreparedReplaySimulation::PreparedReplaySimulation(PreparedReplaySimulation&&) noexcept = default;
PreparedReplaySimulation& PreparedReplaySimulation::operator=(PreparedReplaySimulation&&) noexcept = default;
PreparedReplaySimulation::~PreparedReplaySimulation() = default;

Result<PreparedReplaySimulation> PrepareReplaySimulation(ValidationState& state, const DodoFormat::ReplayFile& replay,
                                                         const ReplayAssetRoute& route, SimulationBackend backend,
                                                         const ReplayIdentity& identity)
{
    using Prepared = Result<PreparedReplaySimulation>;
    Result<PreparedAssets> assets = PrepareAssets(state, route, identity);
    if (!assets) {
        return Prepared::Failure(std::move(assets).Error());
    }
    PreparedReplaySimulation prepared;
    prepared.session = std::make_unique<ReplaySimulationSession>(backend);
    ReplaySimulationSession& session = *prepared.session;

    CGameCtnReplayChallengeMapPreload preload;
    const ReplayChallengePreloadResult preloaded = preload.Preload(
        replay.MapInput(), *assets.Value().mapAssets, *assets.Value().decorationAssets, session);
    if (preloaded != ReplayChallengePreloadResult::Success) {
        return Prepared::Failure(WithSessionDiagnostic(PreloadError(preloaded, identity), session));
    }
    ReplaySimulationDefinitionBuild definition =
        BuildReplaySimulationDefinition(*assets.Value().vehicleSources, preload.WaterDefinition());
    if (!definition) {
        return Prepared::Failure(DefinitionError(definition.Error(), identity));
    }
    prepared.definition = std::move(definition).Value();
    // Only the Vudiriz car is certified exact on the specialised paths.
    prepared.definition.optimizedCpuVudirizSpecializationsEnabled =
        route.vehicleModel == DodoFormat::ReplayVehicleModel::VudirizCar;
    session.ActivateStaticScene();
    return Prepared::Success(std::move(prepared));
}

ValidationError WithSessionDiagnostic(ValidationError error, const ReplaySimulationSession& session)
{
    if (session.Backend() == SimulationBackend::Cuda && !session.CudaInitializationDiagnostic().empty()) {
        error.diagnostic = session.CudaInitializationDiagnostic();
    }
    return error;
}

}  // namespace vantorel::detail
