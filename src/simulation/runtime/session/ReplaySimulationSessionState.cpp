/*
 * Answers read-only queries about a session. The state and fingerprint queries go through the
 * session's runtime and return an empty optional while there is none, so callers must check before
 * use. The render scene handle is held by the session itself and needs no runtime.
 */
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "simulation/runtime/session/ReplaySimulationSessionImpl.h"

std::optional<OptimizedCpuStaticSceneFingerprint>
ReplaySimulationSession::CaptureOptimizedCpuStaticSceneFingerprintForTesting() const
{
    const ReplaySimulationRuntime* runtime = impl_->instance.runtime.get();
    if (runtime == nullptr) {
        return std::nullopt;
    }
    return runtime->CaptureOptimizedCpuStaticSceneFingerprintForTesting(
        impl_->mapScene.PersistentCollisionZoneForTesting());
}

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
    // This count comes from the session's instance, not from the runtime like the other fields, so
    // a change to how respawns are counted must keep that instance up to date.
    view.respawnCount = impl_->instance.incrementalRespawnCount;

    view.camera = runtime->CurrentRaceCameraState();
    view.condition = runtime->CurrentConditionState();
    return view;
}

vantorel::experimental::PhysicsSandboxRenderSceneHandle ReplaySimulationSession::StaticRenderScene() const
{
    return impl_->staticRenderScene;
}
