/*
 * Prepares a replay simulation by loading the map into a new session and building the simulation
 * definition that goes with it. One overload first obtains the assets from the validation state
 * and then calls the other, which does the work on assets already prepared. The order is fixed:
 * the session must exist for the map preload, the preload supplies the water definition, and the
 * static scene is activated last. A failure at any step returns an error and discards the session
 * built so far.
 */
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

// The asset pointers for map, decoration and vehicle are dereferenced unchecked, so they must be
// set. failedStep may be null and is written only on failure, so its value means nothing after
// success.
Result<PreparedReplaySimulation> PrepareReplaySimulation(const PreparedAssets& assets,
                                                         const CGameCtnReplayMapInput& mapInput,
                                                         const ReplayAssetRoute& route, SimulationBackend backend,
                                                         const ReplayIdentity& identity,
                                                         ReplaySimulationPreparationStep* failedStep)
{
    using Prepared = Result<PreparedReplaySimulation>;
    const auto fail = [&](ReplaySimulationPreparationStep step, ValidationError error) {
        if (failedStep != nullptr) {
            *failedStep = step;
        }
        return Prepared::Failure(std::move(error));
    };
    PreparedReplaySimulation prepared;
    prepared.session = std::make_unique<ReplaySimulationSession>(backend);
    ReplaySimulationSession& session = *prepared.session;

    CGameCtnReplayChallengeMapPreload preload;
    const ReplayChallengePreloadResult preloaded =
        preload.Preload(mapInput, *assets.mapAssets, *assets.decorationAssets, session);
    if (preloaded != ReplayChallengePreloadResult::Success) {
        // The session is still alive here, which lets its CUDA diagnostic be added to the error
        // before prepared is destroyed.
        return fail(ReplaySimulationPreparationStep::MapPreload,
                    WithSessionDiagnostic(PreloadError(preloaded, identity, preload.Failure()), session));
    }
    // Needs the finished preload, because the water definition is taken from it.
    ReplaySimulationDefinitionBuild definition =
        BuildReplaySimulationDefinition(*assets.vehicleSources, preload.WaterDefinition());
    if (!definition) {
        return fail(ReplaySimulationPreparationStep::VehicleDefinition, DefinitionError(definition.Error(), identity));
    }
    prepared.definition = std::move(definition).Value();
    // Only the Vudiriz car is certified exact on the specialised paths.
    prepared.definition.optimizedCpuVudirizSpecializationsEnabled =
        route.vehicleModel == DodoFormat::ReplayVehicleModel::VudirizCar;
    // Comes after the last step that can return an error, so only a session with a complete
    // definition is activated.
    session.ActivateStaticScene();
    return Prepared::Success(std::move(prepared));
}

Result<PreparedReplaySimulation> PrepareReplaySimulation(ValidationState& state, const DodoFormat::ReplayFile& replay,
                                                         const ReplayAssetRoute& route, SimulationBackend backend,
                                                         const ReplayIdentity& identity)
{
    // A failure here carries no session diagnostic, since no session exists yet.
    Result<PreparedAssets> assets = PrepareAssets(state, route, identity);
    if (!assets) {
        return Result<PreparedReplaySimulation>::Failure(std::move(assets).Error());
    }
    return PrepareReplaySimulation(assets.Value(), replay.MapInput(), route, backend, identity);
}

ValidationError WithSessionDiagnostic(ValidationError error, const ReplaySimulationSession& session)
{
    // Only the diagnostic text is replaced; category, code and reason stay as they were. A CUDA
    // session with an empty initialization text, or another backend, returns the error unchanged.
    if (session.Backend() == SimulationBackend::Cuda && !session.CudaInitializationDiagnostic().empty()) {
        error.diagnostic = session.CudaInitializationDiagnostic();
    }
    return error;
}

}  // namespace vantorel::detail
