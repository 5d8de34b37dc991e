#pragma once

#include "engine/core/Types.h"
#include "engine/core/cmdbuffer/CMwCmdBufferCore.h"
#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/world/CHmsZoneDynamic.h"
#include "simulation/runtime/environment/ReplayEnvironment.h"
#include "simulation/runtime/world/ReplayPhysicsStepTable.h"

class CHmsCorpus;
class CSceneVehicleCar;
class ReplayMapScene;
class VIdavuDerorOdor;
enum class ReplayMapSceneResult : u32;
struct ReplayControlTick;

// The physics of one run: the dynamic zone the car's body moves in, the
// collision zone it collides against (its own, or the map scene's
// persistent one) and the command-buffer core whose clock the physics
// reads. The runtime is its only user.
class ReplayPhysicsWorld {
public:
    // The clock; the zones and the body travel in their own clones.
    struct RuntimeClone {
        u32 schemePeriodMs = 0;
        u32 tickTimeMs = 0;

        friend bool operator==(const RuntimeClone&, const RuntimeClone&) = default;
    };

    ReplayPhysicsWorld();
    ReplayPhysicsWorld(const ReplayPhysicsWorld&) = delete;
    ReplayPhysicsWorld& operator=(const ReplayPhysicsWorld&) = delete;

    ReplayMapSceneResult ConnectMapScene(ReplayMapScene& mapScene, CSceneVehicleCar* car, VIdavuDerorOdor& race);
    // Fields removed and damping set; the fields come back only with the flag.
    void InstallEnvironment(ReplayEnvironment& environment, const ReplayEnvironmentDefinition& definition,
                            bool vehicleForceCallbacksEnabled);
    // Binds the dynamic zone to the selected collision zone, then adds the
    // body, which the zone registers there too.
    void AddVehicleBody(CHmsCorpus& corpus);

    // The clock from the tick, installed as the thread's current one.
    void SetSimulationTime(const ReplayControlTick& tick);
    void InstallSimulationTimeAsCurrent() { commandBuffer_.InstallAsCurrent(); }

    // The table the paths below step on; the reference one until set. It
    // must outlive the world.
    void SetPhysicsSteps(const ReplayPhysicsStepTable& steps) { steps_ = &steps; }

    // One tick on each path; see ReplayPhysicsStepTable.
    void Step();
    void StepOptimizedCpu();
    void StepOptimizedCpuCached(const OptimizedCpuStaticSurfaceTransformCache& cache);
    void StepOptimizedCpuNativeBinary32(OptimizedCpuVehicleForceContext& forces);
    void StepOptimizedCpuNativeBinary32Cached(const OptimizedCpuStaticSurfaceTransformCache& cache,
                                              OptimizedCpuVehicleForceContext& forces);

    // One corpus's collisions into buffer, as the path's tick detects them
    // against the selected collision zone; see ReplayPhysicsStepTable.
    void DetectCorpus(ReplayPhysicsStepPath path, const ReplayPhysicsStepInputs& inputs, CHmsCollisionBuffer& buffer,
                      CHmsCorpus& corpus);

    CHmsZoneDynamic& Zone() { return zone_; }
    CHmsCollisionManager::SZone& CollisionZone() { return *collisionZone_; }
    const CHmsCollisionManager::SZone& CollisionZone() const { return *collisionZone_; }
    CHmsCollisionManager::SZone& LocalCollisionZone() { return localCollisionZone_; }

    RuntimeClone CaptureRuntimeClone() const;
    // Sets the clock without installing the core; the next SetSimulationTime
    // or InstallSimulationTimeAsCurrent does.
    void RestoreRuntimeClone(const RuntimeClone& clone);

private:
    void StepOn(ReplayPhysicsStepPath path, const ReplayPhysicsStepInputs& inputs);

    CHmsCollisionManager::SZone localCollisionZone_{0, nullptr};
    CHmsZoneDynamic zone_;
    CHmsCollisionManager::SZone* collisionZone_ = &localCollisionZone_;
    CMwCmdBufferCore commandBuffer_;
    const ReplayPhysicsStepTable* steps_ = &ReferencePhysicsSteps();
};
