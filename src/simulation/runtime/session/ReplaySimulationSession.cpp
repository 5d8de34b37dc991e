/*
 * Holds one map, its race and the current runtime behind Impl, and moves that state in and out.
 * The map side is filled by preloading, installing and activating, and shared with other sessions
 * through ClonePrepared; the running side is captured and restored as clones. A restore relies on
 * a preceding PrepareRuntimeCloneRestore that returned true. On the CUDA backend, installing and
 * activating a scene also prepare its GPU form, and the stunt penalty goes to the device instead
 * of the host runtime.
 */
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "format/replay/ReplayChallengeMetadata.h"
#include "simulation/backends/ReplayBackends.h"
#include "simulation/runtime/render_scene/StaticRenderScene.h"
#include "simulation/runtime/session/ReplaySimulationSessionImpl.h"

#include <new>
#include <utility>

// Ends the run but leaves the race alone. The respawn count and the random state go back to their
// initial values, so the next run does not inherit them.
void ReplaySimulationInstance::ResetRuntime()
{
    runtime.reset();
    incrementalRespawnCount = 0;
    randomState = dodo::simulation::GameRandomInitialState;
}

ReplaySimulationSession::Impl::Impl(vantorel::SimulationBackend sessionBackend)
    : backend(sessionBackend), replayBackend(vantorel::simulation::MakeReplayBackend(sessionBackend))
{
}

ReplaySimulationSession::ReplaySimulationSession(vantorel::SimulationBackend backend)
    : impl_(std::make_unique<Impl>(backend))
{
}

// The runtime refers to the race and the map scene, so it goes first.
ReplaySimulationSession::~ReplaySimulationSession()
{
    impl_->instance.ResetRuntime();
}

vantorel::SimulationBackend ReplaySimulationSession::Backend() const
{
    return impl_->backend;
}

std::unique_ptr<ReplaySimulationSession> ReplaySimulationSession::ClonePrepared() const
{
    try {
        auto clone = std::make_unique<ReplaySimulationSession>(impl_->backend);
        if (!clone->impl_->mapScene.ClonePreparedFrom(impl_->mapScene)) {
            return nullptr;
        }
        // Copying these pointers shares the triangles and the render scene rather than duplicating
        // them. The run and the GPU records are not carried over.
        clone->impl_->staticCollisionTriangles = impl_->staticCollisionTriangles;
        clone->impl_->staticRenderScene = impl_->staticRenderScene;
        clone->impl_->incrementalValidationSeed = impl_->incrementalValidationSeed;
        return clone;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ReplaySimulationSession::Reset()
{
    // The runtime goes before the map scene and the race are reset, because it refers to both.
    impl_->instance.ResetRuntime();
    impl_->runtimeCollisionSceneGeneration.reset();
    impl_->keptStaticTransforms.reset();
    impl_->keptStaticTransformsGeneration.reset();
    impl_->mapScene.Reset(impl_->instance.race);
    impl_->staticCollisionTriangles.reset();
    impl_->staticRenderScene.reset();
    impl_->cudaInitializationDiagnostic.clear();
    impl_->ResetCuda();
    impl_->incrementalValidationSeed = 0;
}

bool ReplaySimulationSession::PreloadChallenge(DEzadIzuVirazozorAreviderezuz& construction)
{
    try {
        return impl_->mapScene.PreloadChallenge(construction) == ReplayMapSceneResult::Ready;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool ReplaySimulationSession::InstallStaticScene(StaticSceneModelCollection models)
{
    try {
        // The GPU's packed scene is made from the models before they move.
        std::optional<vantorel::simulation::CudaHostScene> cudaScene;
        // The optional is filled only on the CUDA backend; on the others it stays empty and the
        // stored host scene is left alone below.
        if (impl_->backend == vantorel::SimulationBackend::Cuda &&
            !impl_->BuildCudaScene(models, cudaScene.emplace())) {
            return false;
        }
        std::vector<ReplayStaticCollisionTriangle> triangles;
        if (!BuildStaticCollisionTriangles(models, triangles)) {
            return false;
        }
        // Like the triangles, the render scene is read from the models, so both have to be built
        // before InstallModels takes the models by move.
        vantorel::experimental::PhysicsSandboxRenderSceneHandle renderScene = BuildStaticRenderScene(models);
        auto triangleList = std::make_shared<const std::vector<ReplayStaticCollisionTriangle>>(std::move(triangles));
        // The render scene is tested first, so a failed build stops here before the models are
        // moved into the map scene.
        if (!renderScene || impl_->mapScene.InstallModels(std::move(models)) != ReplayMapSceneResult::Ready) {
            return false;
        }
        // The session's own fields are assigned only after the last check, so an early return
        // leaves the previous triangles and render scene in place.
        impl_->staticCollisionTriangles = std::move(triangleList);
        impl_->staticRenderScene = std::move(renderScene);
        if (cudaScene) {
            impl_->cuda.hostScene = std::move(cudaScene);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void ReplaySimulationSession::ActivateStaticScene()
{
    impl_->mapScene.Activate();
    if (impl_->backend == vantorel::SimulationBackend::Cuda) {
        impl_->ActivateCudaScene();
    }
}

void ReplaySimulationSession::ConfigureReplayRace(EChallengePlayMode playMode, bool lapRace, u32 lapCount)
{
    impl_->instance.race.SetReplayChallengePlayMode(playMode);
    // A lap count given for a race without laps is ignored: false with 5 sets 1 lap, true with 5
    // sets 5.
    impl_->instance.race.InitNbLapsAndCheckpoints(lapRace ? lapCount : 1u);
}

void ReplaySimulationSession::ConfigureReplayRace(const DodoFormat::ReplayChallengeMetadata& map)
{
    ConfigureReplayRace(map.playMode.value_or(EChallengePlayMode::Race), map.isLapRace, map.lapCount);
}

std::shared_ptr<const ReplaySimulationInstanceClone> ReplaySimulationSession::CaptureRuntimeClone() const
{
    const ReplaySimulationInstance& instance = impl_->instance;
    // Outside the Idle phase the runtime is partway through its work, and a clone of it would not
    // be a state that a run can resume from.
    if (!instance.runtime || instance.runtime->CurrentPhase() != ReplaySimulationRuntime::Phase::Idle) {
        return nullptr;
    }
    try {
        auto clone = std::make_shared<ReplaySimulationInstanceClone>();
        if (!instance.runtime->CaptureRuntimeClone(clone->runtime)) {
            return nullptr;
        }
        instance.race.CaptureRuntimeClone(clone->race);
        clone->incrementalRespawnCount = instance.incrementalRespawnCount;
        clone->randomState = instance.randomState;
        return clone;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The race is asked first, and the runtime only if the race accepts. Without a runtime the answer
// is false, which is why the restore can use the runtime pointer without testing it.
bool ReplaySimulationSession::PrepareRuntimeCloneRestore(const ReplaySimulationInstanceClone& clone)
{
    ReplaySimulationInstance& instance = impl_->instance;
    return instance.runtime && instance.race.PrepareRuntimeCloneRestore(clone.race)
        && instance.runtime->PrepareRuntimeCloneRestore(clone.runtime);
}

// The clone is taken by value so that its runtime part can be moved in. Being noexcept, this has
// no way to report a failure, so whatever can be refused has to be refused in the preparation.
void ReplaySimulationSession::RestoreRuntimeClone(ReplaySimulationInstanceClone clone) noexcept
{
    ReplaySimulationInstance& instance = impl_->instance;
    instance.race.RestoreRuntimeClone(clone.race);
    instance.runtime->RestoreRuntimeClone(std::move(clone.runtime));
    instance.incrementalRespawnCount = clone.incrementalRespawnCount;
    instance.randomState = clone.randomState;
}

std::optional<u32> ReplaySimulationSession::ApplyReplayStuntTimePenalty(u32 overtimeMs)
{
    if (!impl_->instance.runtime) {
        return std::nullopt;
    }
    if (impl_->backend == vantorel::SimulationBackend::Cuda) {
        return ApplyCudaStuntTimePenalty(overtimeMs);
    }
    // A non-empty text is the backend's reason for refusing the host call; it is kept as the
    // session's diagnostic and the score is not touched. The CUDA backend has already returned
    // above.
    if (const std::string_view refusal = impl_->replayBackend->HostCallDiagnostic(); !refusal.empty()) {
        impl_->cudaInitializationDiagnostic = refusal;
        return std::nullopt;
    }
    return impl_->instance.runtime->ApplyReplayStuntTimePenalty(overtimeMs);
}

// The caller gets a share in the list, so it stays valid after a Reset or another install.
ReplaySimulationSession::StaticCollisionTriangleList ReplaySimulationSession::StaticCollisionTriangles() const
{
    return impl_->staticCollisionTriangles;
}

// The session keeps ownership: the pointer is null without a run and dangles once the runtime is
// reset.
const ReplaySimulationRuntime* ReplaySimulationSession::Runtime() const
{
    return impl_->instance.runtime.get();
}

const VIdavuDerorOdor& ReplaySimulationSession::Race() const
{
    return impl_->instance.race;
}

u32 ReplaySimulationSession::IncrementalRespawnCount() const
{
    return impl_->instance.incrementalRespawnCount;
}

// Refers to the session's own string, so its text changes with later messages and is cleared by
// Reset; copy it to keep it.
const std::string& ReplaySimulationSession::CudaInitializationDiagnostic() const
{
    return impl_->cudaInitializationDiagnostic;
}
