#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "simulation/runtime/session/ReplaySimulationSessionImpl.h"

std::optional<ReplaySimulationStateView> ReplaySimulationSession::CurrentState() const
{
    const ReplaySimulationRuntime* runtime = impl_->instance.runtime.get();
    if (runtime == nullptr) {
        return std::nullopt;
    }
    ReplaySimulationStateView view;
    view.frame = runtime->CurrentFrame();
    view.controls = runtime->CurrentControls();
    view.race = runtime->RaceProgress();
    view.finishTimeMs = runtime->FinishTimeMs();
    view.finishTime = runtime->FinishTime();
    view.stuntsScore = runtime->StuntsScore();
    view.respawnCount = impl_->instance.incrementalRespawnCount;

    const ReplayRaceCameraVehicleState camera = runtime->CurrentRaceCameraState();
    view.signedSpeed = camera.signedSpeed;
    view.turbo = camera.turbo;
    view.cameraFlightTransition = camera.cameraFlightTransition;
    view.burning = camera.burning;
    view.gearChanged = camera.gearChanged;
    view.wheelContact = camera.wheelContact;
    view.wheelHasSurface = camera.wheelHasSurface;
    view.cameraSupportUp = camera.cameraSupportUp;

    // The condition state's ground contact is written last, so it is the one
    // the view carries.
    const CSceneVehicleCar::SConditionState condition = runtime->CurrentConditionState();
    view.localSpeed = condition.localSpeed;
    view.freeWheeling = condition.freeWheeling;
    view.lateralContact = condition.lateralContact;
    view.sliding = condition.sliding;
    view.gear = condition.gear;
    view.rpm = condition.rpm;
    view.turningRate = condition.turningRate;
    view.turboType = condition.turboType;
    view.turboBoostFactor = condition.turboBoostFactor;
    view.wheelContact = condition.wheelGroundContact;
    view.wheelSliding = condition.wheelSliding;
    view.wheelSurface = condition.wheelSurface;
    return view;
}

vantorel::experimental::PhysicsSandboxRenderSceneHandle ReplaySimulationSession::StaticRenderScene() const
{
    return impl_->staticRenderScene;
}
