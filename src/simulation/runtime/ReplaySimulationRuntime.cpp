/*
 * Holds the runtime's construction, its handling of reusable caches for the optimized CPU steps,
 * and the read access to a running simulation. Everything lives in one State, which the methods
 * reach through state_. A static transform cache can be released by one runtime and adopted by
 * another; a prepare call then tries it once against the current collision zone and rebuilds it if
 * it does not fit. Steps get a cache only through CertifiedStaticTransforms, so it must also be
 * certified. The remaining methods read out the vehicle, body and race or gather their values for
 * the camera and stunts.
 */
#include "simulation/runtime/ReplaySimulationRuntime.h"

#include "simulation/runtime/ReplayBackend.h"
#include "simulation/runtime/ReplaySimulationRuntimeState.h"

#include <utility>

#include <new>

// Fields not assigned here keep the defaults of CHmsItem::Properties.
CHmsItem::Properties ReplayVehicleItemProperties()
{
    CHmsItem::Properties properties;
    properties.contactInterest = CHmsItem::EContactInterest_Local;
    properties.collisionGroup = CHmsItem::ECollisionGroup_Dynamic;
    properties.dynamicType = CHmsItem::EDynamicType_Normal;
    properties.active = true;
    properties.shadowTexCastedEnabled = true;
    properties.shadowFakeEnabled = true;
    properties.lightLensFlareEnabled = true;
    properties.shadowTexCastedCount = 1;
    properties.shadowCasterGroupMask = 2;
    properties.shadowReceiverGroupMask = 0xFF6;
    return properties;
}

// The vehicle and the race are built on the same rules object. The backend's leaf, its step
// refusal and its step table are taken over here, so the state is tied to one backend from the
// start.
ReplaySimulationRuntime::State::State(VIdavuDerorOdor& raceRules, const ReplayBackend& replayBackend)
    : vehicle(raceRules), race(raceRules), backend(replayBackend.Leaf()), hostStepRefusal(replayBackend.HostStepRefusal())
{
    world.SetPhysicsSteps(replayBackend.PhysicsSteps());
}

// The body runs before any member is destroyed, so the zone still exists and has no observer left
// while the members go down.
ReplaySimulationRuntime::State::~State()
{
    world.Zone().SetCollisionSubstepObserver(nullptr);
}

ReplaySimulationRuntime::ReplaySimulationRuntime(VIdavuDerorOdor& race, const ReplayBackend& backend)
    : state_(std::make_unique<State>(race, backend))
{
    // The setting is made on the caller's race object, outside State, and this class does not put
    // it back when it is destroyed.
    race.SetCurrentTransformCheckpointFreewheelClearEnabled(backend.ClearsCurrentTransformCheckpointFreewheel());
}

// Defaulted here because unique_ptr needs the complete State type to delete it.
ReplaySimulationRuntime::~ReplaySimulationRuntime() = default;

namespace replay_simulation_runtime_static_transforms_detail {

// True when a reused cache was certified on the way (only when asked to).
bool PrepareStaticTransforms(ReplaySimulationRuntime::State& state, bool certifyReused)
{
    // Before a start or during a step nothing changes: an adopted cache stays adopted and can be
    // tried by a later call.
    if (state.definition == nullptr || !state.StartedAndIdle()) {
        return false;
    }
    state.staticTransformsReused = false;
    // Only an adopted cache is tried for reuse, and only once, as the flag is cleared first. A
    // cache built by this runtime is rebuilt on each prepare.
    if (state.staticTransforms != nullptr && state.staticTransformsAdopted) {
        state.staticTransformsAdopted = false;
        const CHmsCollisionManager::SZone& zone = state.world.CollisionZone();
        const bool reused = certifyReused
            ? state.staticTransforms->TryReuseAndCertifyFor(zone, state.MovingCollisionTree())
            : state.staticTransforms->TryReuseFor(zone);
        if (reused) {
            state.staticTransformsReused = true;
            // The cache was reused in both cases; the result only says whether it was certified as
            // well. A plain prepare therefore returns false even after a successful reuse.
            return certifyReused;
        }
    }
    // The old cache goes before the new one is built, so the two never take up memory together,
    // and a failed rebuild leaves no outdated cache behind.
    state.staticTransforms.reset();
    // Without a cache the optimized steps run uncached, which gives the same
    // bits; so neither a failed allocation nor a failed build is an error.
    auto cache = std::unique_ptr<OptimizedCpuStaticSurfaceTransformCache>(
        new (std::nothrow) OptimizedCpuStaticSurfaceTransformCache());
    if (cache != nullptr && cache->TryRebuild(state.world.CollisionZone())) {
        state.staticTransforms = std::move(cache);
    }
    return false;
}

}  // namespace replay_simulation_runtime_static_transforms_detail

void ReplaySimulationRuntime::PrepareOptimizedCpuStaticTransforms()
{
    replay_simulation_runtime_static_transforms_detail::PrepareStaticTransforms(*state_, false);
}

// Reuse can certify in the same pass, and the separate certification is then skipped. A rebuilt
// cache comes back uncertified and gets it here; with no cache the second call does nothing.
void ReplaySimulationRuntime::PrepareAndCertifyOptimizedCpuStaticTransforms()
{
    if (!replay_simulation_runtime_static_transforms_detail::PrepareStaticTransforms(*state_, true)) {
        CertifyOptimizedCpuStaticTransformsForAdvance();
    }
}

// Hands ownership to the caller and leaves this runtime without a cache, so its steps run uncached
// until the next prepare or adoption.
std::unique_ptr<OptimizedCpuStaticSurfaceTransformCache> ReplaySimulationRuntime::ReleaseOptimizedCpuStaticTransforms()
{
    State& state = *state_;
    state.staticTransformsAdopted = false;
    return std::move(state.staticTransforms);
}

// Adopting only marks the cache as a candidate; the next prepare decides whether it fits this
// runtime's zone. A null cache clears the mark, so nothing is tried.
void ReplaySimulationRuntime::AdoptOptimizedCpuStaticTransforms(
    std::unique_ptr<OptimizedCpuStaticSurfaceTransformCache> cache)
{
    State& state = *state_;
    state.staticTransforms = std::move(cache);
    state.staticTransformsAdopted = state.staticTransforms != nullptr;
}

bool ReplaySimulationRuntime::ReusedOptimizedCpuStaticTransformsForTesting() const
{
    return state_->staticTransformsReused;
}

// Covers both the static zone and the moving collision tree, so it has to be repeated when an
// advance starts with either of them changed.
void ReplaySimulationRuntime::CertifyOptimizedCpuStaticTransformsForAdvance()
{
    State& state = *state_;
    if (state.staticTransforms != nullptr) {
        state.staticTransforms->CertifyForRuntimeAdvance(state.world.CollisionZone(), state.MovingCollisionTree());
    }
}

std::optional<OptimizedCpuStaticSceneFingerprint> ReplaySimulationRuntime::CaptureOptimizedCpuStaticSceneFingerprintForTesting(
    const CHmsCollisionManager::SZone& expectedZone) const
{
    State& state = *state_;
    // The zone is compared by address: an equal zone of another runtime gives no fingerprint. The
    // cache must also have been built for that zone.
    if (!state.StartedAndIdle() || state.staticTransforms == nullptr || &state.world.CollisionZone() != &expectedZone
        || !state.staticTransforms->IsFor(expectedZone)) {
        return std::nullopt;
    }
    return state.staticTransforms->CaptureSourceFingerprintForTesting();
}

OptimizedCpuVehicleForceContext::Compilation ReplaySimulationRuntime::ReleaseOptimizedCpuVehicleCompilation()
{
    return state_->optimizedCpuVehicleForces.ReleaseCompilation();
}

void ReplaySimulationRuntime::AdoptOptimizedCpuVehicleCompilation(
    OptimizedCpuVehicleForceContext::Compilation compilation)
{
    state_->optimizedCpuVehicleForces.AdoptCompilation(std::move(compilation));
}

OptimizedCpuVehicleForceContext::Counts ReplaySimulationRuntime::OptimizedCpuVehicleForceCountsForTesting() const
{
    return state_->optimizedCpuVehicleForces.ForceComputationCounts();
}

// The gate between the cache and the steps: a cache that is present but not certified for the
// current zone counts as none. The pointer is borrowed and ends with the next reset, release or
// adoption.
const OptimizedCpuStaticSurfaceTransformCache* ReplaySimulationRuntime::State::CertifiedStaticTransforms()
{
    if (staticTransforms == nullptr || !staticTransforms->IsCertifiedFor(world.CollisionZone())) {
        return nullptr;
    }
    return staticTransforms.get();
}

std::optional<u32> ReplaySimulationRuntime::FinishTimeMs() const
{
    return state_->vehicle.FinishTimeMs();
}

// A stored estimate, separate from the whole milliseconds that FinishTimeMs takes from the
// vehicle.
std::optional<vantorel::FinishTimeEstimate> ReplaySimulationRuntime::FinishTime() const
{
    return state_->finishTime;
}

// An empty result means stunts are off, which differs from a score of 0.
std::optional<u32> ReplaySimulationRuntime::StuntsScore() const
{
    if (!state_->stuntsEnabled) {
        return std::nullopt;
    }
    return state_->race.StuntsScore();
}

ReplayDynaFrameState ReplaySimulationRuntime::CurrentFrame() const
{
    return state_->body.CaptureCurrentFrame();
}

ReplayVehicleControlState ReplaySimulationRuntime::CurrentControls() const
{
    const CSceneVehicleCar::SControlInput input = state_->vehicle.Car().ControlInput();
    return {input.lowSpeedGateA, input.lowSpeedGateB, input.steering};
}

ReplayRaceCameraVehicleState ReplaySimulationRuntime::CurrentRaceCameraState() const
{
    const CSceneVehicleCar& car = state_->vehicle.Car();
    const CSceneVehicleCar::SVehicleCarState& carState = car.ReplayPhysicsState();
    ReplayRaceCameraVehicleState camera;
    camera.signedSpeed = carState.forwardSpeed;
    camera.turbo = carState.turboActive != 0 ? 1.0f : 0.0f;
    camera.gearChanged = carState.engineControlState == CSceneVehicleCarEngineControlState_GearShift;
    // The camera state is filled for at most four wheels: a car with six gives indices 0 to 3, one
    // with two gives 0 and 1, and the other entries keep their defaults.
    const u32 wheels = car.WheelGetCount() < 4 ? car.WheelGetCount() : 4;
    for (u32 index = 0; index < wheels; ++index) {
        const auto& wheel = car.WheelAt(index);
        // The two flags come from different wheel states, the current physics state and the async
        // state, so they can differ for the same wheel.
        camera.wheelContact[index] = wheel.currentPhysicsState.contactPresent;
        camera.wheelHasSurface[index] = wheel.asyncState.contactPresent;
    }
    return camera;
}

CSceneVehicleCar::SConditionState ReplaySimulationRuntime::CurrentConditionState() const
{
    return state_->vehicle.Car().ConditionState();
}

const ReplayRaceProgress& ReplaySimulationRuntime::RaceProgress() const
{
    return state_->race.Progress();
}

ReplaySimulationRuntime::Phase ReplaySimulationRuntime::CurrentPhase() const
{
    return state_->phase;
}

vantorel::SimulationBackend ReplaySimulationRuntime::Backend() const
{
    return state_->backend;
}

std::optional<u32> ReplaySimulationRuntime::ApplyReplayStuntTimePenalty(u32 overtimeMs)
{
    if (!state_->stuntsEnabled) {
        return std::nullopt;
    }
    // The rewind base is dropped before the penalty changes the race, so no base from before the
    // change is kept. With stunts off neither is touched.
    state_->ForgetRewindBase();
    state_->race.ApplyReplayStuntTimePenalty(overtimeMs);
    return state_->race.StuntsScore();
}

// Merges three sources: times, actions and input from the tick, the location from the frame the
// step wrote, and speeds and contacts from the car. Nothing checks that they belong together, so
// the caller must pass the car state and tick of the same step.
ReplayStuntSimulationState BuildReplayStuntSimulationState(const ReplaySimulationStepExecution& execution,
                                                           const CSceneVehicleCar::SVehicleCarState& carState,
                                                           const ReplayControlTick& tick)
{
    ReplayStuntSimulationState state;
    state.tickTimeMs = tick.timeMs;
    // The offset is the tick's whole period: a 10 ms tick gives an offset of 10.
    state.inputQueryTimeOffsetMs = tick.periodMs;
    state.raceStart = tick.actions.resetAtRaceStart;
    state.finishRace = tick.actions.finishRace;
    state.vehicleLocation = execution.writeFrame.Location();
    state.forwardSpeed = carState.forwardSpeed;
    state.sideSpeed = carState.sideSpeed;
    state.hasWheelContact = carState.hasWheelContact;
    state.hasBodyContact = carState.hasBodyContact;
    state.bodyContactVerticalAngle = carState.bodyContactVerticalAngle;
    state.bodyContactHorizontalAngle = carState.bodyContactHorizontalAngle;
    state.noGroundFrictionGuard = carState.noGroundFrictionGuard;
    state.inputLastChangeTimeMs = tick.stuntsInput.lastChangeTimeMs;
    return state;
}
